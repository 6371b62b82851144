// The process class: every process's CPU time, faults, I/O, system calls
// and size over each dump interval, kept up to date by scans of /proc
// between dumps.
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "sol_platform.h"
#include "zkd_samples.h"
#include "zkd_writer.h"
#include "zkdu_events.h"
#include "zkdu_file.h"
#include "zkdu_globals.h"
#include "zkdu_kernel.h"
#include "zkdu_log.h"
#include "zkdu_metric_classes.h"
#include "zkdu_sysstat.h"

std::int64_t event_total_cpu = 0;

namespace {

constexpr int kProcBuckets = 512;

struct ProcessRecord {
    ProcessSample_SUN sample{};   // in the table: cumulative counters and CPU ns
    std::time_t first_seen = 0;
    timestruc_t raw_user{}, raw_system{}, raw_trap{};
    timestruc_t start{};          // tells a reused process id from its old process
    std::unique_ptr<ProcessSample_SUN> previous;   // as written at the previous dump
};

struct ProcessEntry {
    ProcessRecord record;
    int seen = 0;
    bool replaced = false;   // its process id now belongs to a newer process
};

std::vector<std::list<ProcessEntry>> proc_table;
pid_t proc_own_pid = 0;
std::time_t proc_last_dump = 0;

const char *proc_state_name(int state) {
    static const char *const names[] = {"sleeping", "runnable", "zombie", "stopped", "idle", "onproc"};
    return state >= 1 && state <= 6 ? names[state - 1] : "unknown";
}

std::uint64_t proc_ns(const timestruc_t &t) {
    return static_cast<std::uint64_t>(static_cast<double>(t.tv_nsec) + static_cast<double>(t.tv_sec) * 1e9);
}

bool proc_same_time(const timestruc_t &a, const timestruc_t &b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

void proc_copy(char *dest, std::size_t room, const char *text) {
    std::snprintf(dest, room, "%.*s", static_cast<int>(room - 1), text ? text : "");
}

ProcessEntry *proc_find(pid_t pid) {
    for (ProcessEntry &e : proc_table[static_cast<std::size_t>(pid) % kProcBuckets])
        if (!e.replaced && e.record.sample.pid == pid) return &e;
    return nullptr;
}

std::string proc_path(pid_t pid, const char *file) { return "/proc/" + std::to_string(pid) + "/" + file; }

void NewProcessInfo(ProcessRecord &rec, const psinfo_t &info, const lwpsinfo_t &lwp) {
    ProcessSample_SUN &s = rec.sample;
    s = ProcessSample_SUN{};
    s.pid = info.pr_pid;
    s.euid = static_cast<std::int32_t>(info.pr_euid);
    s.egid = static_cast<std::int32_t>(info.pr_egid);
    s.gid = static_cast<std::int32_t>(info.pr_gid);
    s.ppid = info.pr_ppid;
    s.imageKB = info.pr_size;
    s.residentKB = info.pr_rssize;
    rec.first_seen = ZkduNow();
    s.firstSeen = static_cast<std::int32_t>(rec.first_seen);
    rec.start = info.pr_start;
    if (info.pr_psargs[0]) proc_copy(s.command, sizeof s.command, info.pr_psargs);
    else std::snprintf(s.command, sizeof s.command, "<%s>", proc_state_name(lwp.pr_state));
    s.status = lwp.pr_state == SZOMB ? 3 : 0;
    int nice = 0;
    s.priority = sol_getpriority(info.pr_pid, &nice) == 0 ? nice : 0;
    if (const passwd *pw = getpwuid(info.pr_euid)) proc_copy(s.user, sizeof s.user, pw->pw_name);
    else ZkduLog(1, "NewProcessInfo: Unable to get user with uid: %d\n", static_cast<int>(info.pr_euid));
}

int UpdateProcessInfo(ProcessRecord &rec, const psinfo_t &info, const prusage_t &usage) {
    rec.raw_user = usage.pr_utime;
    rec.raw_system = usage.pr_stime;
    rec.raw_trap = usage.pr_ttime;
    ProcessSample_SUN &s = rec.sample;
    s.inBlocks = usage.pr_inblk;
    s.outBlocks = usage.pr_oublk;
    s.minorFaults = usage.pr_minf;
    s.majorFaults = usage.pr_majf;
    s.swaps = usage.pr_nswap;
    s.ioChars = usage.pr_ioch;
    s.systemCalls = usage.pr_sysc;
    s.imageKB = info.pr_size;
    s.residentKB = info.pr_rssize;
    ++s.scans;
    return 1;
}

// Each process's files read once while the object lives.
struct ProcScan {
    ProcScan() { SolProcScanBegin(); }
    ~ProcScan() { SolProcScanEnd(); }
    ProcScan(const ProcScan &) = delete;
    ProcScan &operator=(const ProcScan &) = delete;
};

}  // namespace

int CreateProcesses() {
    proc_table.clear();
    proc_table.resize(kProcBuckets);
    std::vector<pid_t> pids;
    if (sol_list_pids(pids) != 0) {
        ZkduLog(1, "CreateProcess: Open /proc Directory Failed, %s \n", std::strerror(errno));
        return 0;
    }
    const ProcScan scan;
    for (const pid_t pid : pids) {
        psinfo_t info{};
        lwpsinfo_t lwp{};
        const char *failed = nullptr;
        if (sol_read_psinfo(pid, &info) != 0) failed = "psinfo";
        else if (sol_read_lwpsinfo(pid, 1, &lwp) != 0) failed = "lwp/1/lwpsinfo";
        if (failed) {
            // A process that ended meanwhile is no failure.
            if (errno != ENOENT)
                ZkduLog(1, "CreateProcess: failed to read  %s : %s\n", proc_path(pid, failed).c_str(), std::strerror(errno));
            continue;
        }
        auto &bucket = proc_table[static_cast<std::size_t>(pid) % kProcBuckets];
        bucket.emplace_back();
        NewProcessInfo(bucket.back().record, info, lwp);
        bucket.back().seen = 1;
    }
    return 1;
}

void ScanProcesses() {
    const bool keep = cmdline.process && !proc_table.empty();
    ZkduPrivInit();
    ZkduPrivOn();
    for (auto &bucket : proc_table)
        for (ProcessEntry &e : bucket) e.seen = 0;
    std::vector<pid_t> pids;
    if (sol_list_pids(pids) != 0) {
        ZkduLog(1, "ScanProcess: Open /proc Directory Failed, %s \n", std::strerror(errno));
        ZkduPrivOff();
        return;
    }
    std::int64_t count = 0;
    const ProcScan scan;
    for (const pid_t pid : pids) {
        psinfo_t info{};
        prusage_t usage{};
        lwpsinfo_t lwp{};
        // The argument list only matters to a process met for the first
        // time: it is read for those alone, below.
        if (sol_read_psinfo_noargs(pid, &info) != 0) {
            if (errno == EIO)
                ZkduLog(1, "CreateProcess: failed to read  %s : %s, %d\n", proc_path(pid, "psinfo").c_str(),
                        std::strerror(errno), errno);
            continue;
        }
        if (sol_read_usage(pid, &usage) != 0) {
            if (errno != ENOENT)
                ZkduLog(1, "CreateProcess: failed to read  %s : %s\n", proc_path(pid, "usage").c_str(), std::strerror(errno));
            continue;
        }
        if (sol_read_lwpsinfo(pid, 1, &lwp) != 0) continue;
        ++count;
        if (!keep) continue;
        ProcessEntry *entry = proc_find(pid);
        if (entry && !proc_same_time(entry->record.start, info.pr_start)) {
            // The process id came back for another process: the old one
            // ended and is written a last time; this one starts afresh.
            entry->replaced = true;
            entry->seen = 0;
            entry = nullptr;
        }
        if (entry) {
            entry->seen = 1;
            if (lwp.pr_state == SZOMB && entry->record.sample.status != 4) entry->record.sample.status = 3;
            UpdateProcessInfo(entry->record, info, usage);
        } else {
            sol_read_psargs(pid, &info);
            auto &bucket = proc_table[static_cast<std::size_t>(pid) % kProcBuckets];
            bucket.emplace_back();
            NewProcessInfo(bucket.back().record, info, lwp);
            bucket.back().seen = 1;
        }
    }
    if (peak_intvl > 0) SysStatRaisePeak(SYSSTAT_PROCESSES, count);
    ZkduPrivOff();
}

namespace {

void Calculate_TotalCPU() {
    // Taken from the times of the latest scan, so that the total covers the
    // interval the records are written for.
    std::uint64_t total = 0;
    for (const auto &bucket : proc_table)
        for (const ProcessEntry &e : bucket) {
            const ProcessRecord &r = e.record;
            if (!r.previous) continue;
            const std::uint64_t now = proc_ns(r.raw_user) + proc_ns(r.raw_system);
            const std::uint64_t before = r.previous->userCpuNs + r.previous->systemCpuNs;
            if (now > before) total += now - before;
        }
    event_total_cpu = static_cast<std::int64_t>(static_cast<double>(total) / 1e9);
    if (event_total_cpu == 0) event_total_cpu = 1;
}

void PrintProcessRecord(ProcessRecord &rec, int seen) {
    ProcessSample_SUN &s = rec.sample;
    if (s.status == 4) return;
    if (s.status == 3) s.status = 4;
    s.userCpuNs = proc_ns(rec.raw_user);
    s.systemCpuNs = proc_ns(rec.raw_system);
    s.trapCpuNs = proc_ns(rec.raw_trap);
    ProcessSample_SUN out = s;
    double cpu_seconds = 0.0;
    if (rec.previous) {
        const ProcessSample_SUN &p = *rec.previous;
        const auto less = [](std::uint64_t a, std::uint64_t b) { return a > b ? a - b : 0; };
        out.userCpuNs = less(s.userCpuNs, p.userCpuNs);
        out.systemCpuNs = less(s.systemCpuNs, p.systemCpuNs);
        out.trapCpuNs = less(s.trapCpuNs, p.trapCpuNs);
        out.minorFaults = less(s.minorFaults, p.minorFaults);
        out.majorFaults = less(s.majorFaults, p.majorFaults);
        out.ioChars = less(s.ioChars, p.ioChars);
        out.systemCalls = less(s.systemCalls, p.systemCalls);
        out.swaps = less(s.swaps, p.swaps);
        out.outBlocks = less(s.outBlocks, p.outBlocks);
        out.inBlocks = less(s.inBlocks, p.inBlocks);
        const double seconds = static_cast<double>(out.userCpuNs + out.systemCpuNs) / 1e9;
        if (event_flag) cpu_seconds = seconds;
        if (s.pid == proc_own_pid && maxCpu < 100 && maxCpu > 0 &&
            static_cast<float>(seconds) > static_cast<float>(maxCpu)) {
            scan_intvl = static_cast<std::int32_t>(scan_intvl * (seconds / maxCpu)) + 1;
            scan_rate_altered = 1;
            ZkduLog(1, "Adjust scan interval to %d \n ", scan_intvl * 100);
        }
    }
    if (s.status != 4) out.status = rec.first_seen <= proc_last_dump ? 1 : 0;
    if (event_flag && out.status != 0)
        Event_MatchMatricAndSendExceptions(out.command, cpu_seconds / static_cast<double>(event_total_cpu), ninterval,
                                           timestamp);
    ZkduWriteDataRecord(4, &out, ProcessClass_SUN);
    if (seen) {
        s.scans = 0;
        if (!rec.previous) rec.previous = std::make_unique<ProcessSample_SUN>();
        *rec.previous = s;
    } else {
        rec.previous.reset();
    }
}

void PrintProcessInfo() {
    SysStatSet(SYSSTAT_PROCESSES, 0);
    if (event_flag) Calculate_TotalCPU();
    std::int64_t count = 0;
    for (auto &bucket : proc_table) {
        for (auto it = bucket.begin(); it != bucket.end();) {
            PrintProcessRecord(it->record, it->seen);
            if (it->seen) {
                ++count;
                ++it;
            } else {
                it = bucket.erase(it);
            }
        }
    }
    SysStatSet(SYSSTAT_PROCESSES, count);
}

}  // namespace

int GetProcessClassInfo() {
    ZkduPrivInit();
    ZkduPrivOn();
    if (FirstPass) {
        CreateProcesses();
        proc_own_pid = getpid();
        ZkduPrivOff();
        return 1;
    }
    if (proc_table.empty()) CreateProcesses();
    PrintProcessInfo();
    proc_last_dump = ZkduNow();
    ZkduPrivOff();
    return 1;
}

int WriteProcessHeaderRecord(int id) { return ZkduWriteHeaderRecord(id, ProcessClass_SUN); }

int WriteProcessScaleRecord(int id) { return ZkduWriteScaleRecord(id, ProcessClass_SUN); }

void ZkduResetProcessClass() {
    proc_table.clear();
    proc_own_pid = 0;
    proc_last_dump = 0;
    event_total_cpu = 0;
}
