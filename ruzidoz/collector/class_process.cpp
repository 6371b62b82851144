// The process class: every process's CPU time, faults, I/O, system calls
// and size over each dump interval, kept up to date by scans of /proc
// between dumps. A process that ends between two scans is completed from
// its last account (the system's exit accounting, when it can be opened),
// and one that lived and ended between two scans is written from its
// account alone. Each record also says how long the process lived in the
// interval and how many bytes it read from and wrote to storage.
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>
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
constexpr double kProcStartSlack = 2.0;   // seconds an account's start may differ from the scans'
constexpr double kProcAccountSlack = 0.002;   // seconds: the rounding of an account's end less its life

// What a process's read and write calls moved and how much of it was storage.
struct ProcIo {
    std::uint64_t rchar = 0, wchar = 0, syscr = 0, syscw = 0, rbytes = 0, wbytes = 0;
};

struct ProcessRecord {
    ProcessSample_SUN sample{};   // in the table: cumulative counters and CPU ns
    std::int64_t first_dump = 0;  // the written dumps before it was first met
    timestruc_t raw_user{}, raw_system{}, raw_trap{};
    timestruc_t start{};          // tells a reused process id from its old process
    double began = 0;             // known from its account alone: its end less its life (0 not known)
    char name[PRFNSZ] = {};       // program name
    ProcIo io;                    // cumulative, as of the latest scan or the last account
    ProcIo io_written;            // io as the previous record was written
    bool calls_exact = true;      // io's call counts are exact (an account may round them)
    std::uint64_t blkio = 0;      // its account's count of its waits for disk transfers (0 none counted)
    double read_size = 0;         // bytes a read call, a write call, at the latest exact reading
    double write_size = 0;
    double seen_at = 0;           // process clock of the latest scan that found it
    double zombie_at = 0;         // process clock of the first scan that found it ended, its account not taken
    bool scanned = true;          // false: known from its last account only
    bool ended = false;           // its last account was taken
    double end_at = 0;            // process clock of its end (ended)
    double life = 0;              // its lifetime, seconds (known from its account only)
    std::unique_ptr<ProcessSample_SUN> previous;   // as written at the previous dump
};

struct ProcessEntry {
    ProcessRecord record;
    int seen = 0;
    bool replaced = false;   // its process id now belongs to a newer process
};

std::vector<std::list<ProcessEntry>> proc_table;
pid_t proc_own_pid = 0;
double proc_last_dump_at = 0;   // process clock of the previous dump (or of the first scan)
std::int64_t proc_dumps_written = 0;
bool proc_accounting_tried = false;
int proc_accounting_error = 0;      // errno of the failed opening, 0 when open
bool proc_accounting_logged = false;
std::int64_t proc_accounts_lost = 0;   // in the interval being written

const char *proc_state_name(int state) {
    static const char *const names[] = {"sleeping", "runnable", "zombie", "stopped", "idle", "onproc"};
    return state >= 1 && state <= 6 ? names[state - 1] : "unknown";
}

std::uint64_t proc_ns(const timestruc_t &t) {
    return static_cast<std::uint64_t>(static_cast<double>(t.tv_nsec) + static_cast<double>(t.tv_sec) * 1e9);
}

double proc_seconds(const timestruc_t &t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9; }

bool proc_same_time(const timestruc_t &a, const timestruc_t &b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

// Now on the clock the processes' start times are read on.
double proc_clock() {
    timestruc_t now{};
    if (sol_process_clock(&now) == 0) return proc_seconds(now);
    return static_cast<double>(ZkduNow());
}

double proc_page_size() {
    static const long page = sol_sysconf(_SC_PAGESIZE);
    return page > 0 ? static_cast<double>(page) : 4096.0;
}

void proc_copy(char *dest, std::size_t room, const char *text) {
    std::snprintf(dest, room, "%.*s", static_cast<int>(room - 1), text ? text : "");
}

// Calls `visit` with each entry of the id that no newer process replaced,
// until it answers true; that entry, or null.
template <typename Visit>
ProcessEntry *proc_find_if(pid_t pid, Visit visit) {
    for (ProcessEntry &e : proc_table[static_cast<std::size_t>(pid) % kProcBuckets])
        if (!e.replaced && e.record.sample.pid == pid && visit(e)) return &e;
    return nullptr;
}

// Whether a record is of the process that started at `start`: the same
// time as a scan read it, or close to it for a record made from an account
// (whose start is known to the second).
bool proc_same_process(const ProcessRecord &rec, const timestruc_t &start) {
    if (rec.scanned) return proc_same_time(rec.start, start);
    return std::abs(proc_seconds(rec.start) - proc_seconds(start)) <= kProcStartSlack;
}

std::string proc_path(pid_t pid, const char *file) { return "/proc/" + std::to_string(pid) + "/" + file; }

ProcIo proc_io_of(const prusage_t &usage) {
    return {usage.pr_rchar, usage.pr_wchar, usage.pr_syscr, usage.pr_syscw, usage.pr_rbytes, usage.pr_wbytes};
}

// The call sizes of an exact reading of a process.
void proc_learn_sizes(ProcessRecord &rec) {
    if (!rec.calls_exact) return;
    if (rec.io.syscr > 0) rec.read_size = static_cast<double>(rec.io.rchar) / static_cast<double>(rec.io.syscr);
    if (rec.io.syscw > 0) rec.write_size = static_cast<double>(rec.io.wchar) / static_cast<double>(rec.io.syscw);
}

// What the process is called: its program name and its command (the
// argument text, else its state in angle brackets).
void proc_take_names(ProcessRecord &rec, const psinfo_t &info, const lwpsinfo_t &lwp) {
    ProcessSample_SUN &s = rec.sample;
    proc_copy(rec.name, sizeof rec.name, info.pr_fname);
    if (info.pr_psargs[0]) proc_copy(s.command, sizeof s.command, info.pr_psargs);
    else std::snprintf(s.command, sizeof s.command, "<%s>", proc_state_name(lwp.pr_state));
}

// The name of a user, null when it has none: looked up once a dump interval
// (the user table is read for every lookup).
std::unordered_map<uid_t, std::string> proc_user_names;

const char *proc_user_name(uid_t uid) {
    const auto known = proc_user_names.find(uid);
    if (known != proc_user_names.end()) return known->second.c_str();
    const passwd *pw = getpwuid(uid);
    if (!pw) return nullptr;
    return proc_user_names.emplace(uid, pw->pw_name).first->second.c_str();
}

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
    s.firstSeen = static_cast<std::int32_t>(ZkduNow());
    rec.first_dump = proc_dumps_written;
    rec.start = info.pr_start;
    proc_take_names(rec, info, lwp);
    s.status = lwp.pr_state == SZOMB ? 3 : 0;
    int nice = 0;
    s.priority = sol_getpriority(info.pr_pid, &nice) == 0 ? nice : 0;
    if (const char *user = proc_user_name(info.pr_euid)) proc_copy(s.user, sizeof s.user, user);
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
    rec.io = proc_io_of(usage);
    proc_learn_sizes(rec);
    ++s.scans;
    return 1;
}

timestruc_t proc_time_of(std::uint64_t ns) {
    timestruc_t t{};
    t.tv_sec = static_cast<time_t>(ns / 1000000000);
    t.tv_nsec = static_cast<long>(ns % 1000000000);
    return t;
}

// The last account of a process the table holds: its figures are final.
// A scan read some of them exactly; an account gives the rest, some only
// rounded down (call counts in thousands), so each figure is the larger.
void proc_finish(ProcessRecord &rec, const prexit_t &account, double now) {
    const prusage_t &u = account.usage;
    bool grew = false;
    auto raise = [&grew](std::uint64_t &figure, std::uint64_t last) {
        if (last <= figure) return;
        figure = last;
        grew = true;
    };
    // CPU: the larger total, what it adds to the scan's shared as the account
    // shares its own (the two may split user and system time differently).
    const std::uint64_t scan_user = proc_ns(rec.raw_user), scan_system = proc_ns(rec.raw_system);
    const std::uint64_t last_user = proc_ns(u.pr_utime), last_system = proc_ns(u.pr_stime);
    if (last_user + last_system > scan_user + scan_system) {
        grew = true;
        const double extra = static_cast<double>(last_user + last_system - scan_user - scan_system);
        const double user_part = static_cast<double>(last_user) / static_cast<double>(last_user + last_system);
        const auto user_extra = static_cast<std::uint64_t>(std::llround(extra * user_part));
        rec.raw_user = proc_time_of(scan_user + user_extra);
        rec.raw_system = proc_time_of(scan_system + static_cast<std::uint64_t>(std::llround(extra)) - user_extra);
    }
    ProcessSample_SUN &s = rec.sample;
    raise(s.minorFaults, u.pr_minf);
    raise(s.majorFaults, u.pr_majf);
    const ProcIo last = proc_io_of(u);
    raise(rec.io.rchar, last.rchar);
    raise(rec.io.wchar, last.wchar);
    raise(rec.io.syscr, last.syscr);
    raise(rec.io.syscw, last.syscw);
    raise(rec.io.rbytes, last.rbytes);
    raise(rec.io.wbytes, last.wbytes);
    if (!account.pr_calls_exact) rec.calls_exact = false;
    rec.blkio = account.pr_blkio;
    // It ran another program since the last scan (a child that a scan met
    // between its fork and its exec): its work is that program's.
    if (account.info.pr_fname[0] && std::strncmp(rec.name, account.info.pr_fname, sizeof rec.name) != 0) {
        proc_copy(rec.name, sizeof rec.name, account.info.pr_fname);
        proc_copy(s.command, sizeof s.command, account.info.pr_psargs);
    }
    rec.ended = true;
    rec.life = proc_seconds(u.pr_rtime);
    rec.end_at = std::min(now, proc_seconds(rec.start) + rec.life);
    // A scan found it ended and a dump wrote it so before its account came
    // (the kernel sends the account a moment after the process shows as
    // ending): what the account adds is written at the next dump.
    if (s.status == 4 && grew) s.status = 3;
}

// A process that lived and ended between two scans: a record of its own,
// from its account.
void proc_add_ended(const prexit_t &account, double now) {
    auto &bucket = proc_table[static_cast<std::size_t>(account.info.pr_pid) % kProcBuckets];
    bucket.emplace_back();
    ProcessEntry &entry = bucket.back();
    ProcessRecord &rec = entry.record;
    NewProcessInfo(rec, account.info, lwpsinfo_t{});
    rec.scanned = false;
    rec.seen_at = now;
    const prusage_t &u = account.usage;
    rec.raw_user = u.pr_utime;
    rec.raw_system = u.pr_stime;
    rec.sample.minorFaults = u.pr_minf;
    rec.sample.majorFaults = u.pr_majf;
    rec.io = proc_io_of(u);
    rec.calls_exact = account.pr_calls_exact != 0;
    rec.blkio = account.pr_blkio;
    proc_learn_sizes(rec);
    rec.ended = true;
    rec.life = proc_seconds(u.pr_rtime);
    rec.end_at = now;
    // Its start as written: the account gives it to the second only, too
    // coarse to tell it from another process that had its id that second.
    if (account.pr_ended.tv_sec > 0) rec.began = proc_seconds(account.pr_ended) - rec.life;
    // What is left of it, a zombie its parent has not waited for yet, may
    // still be in /proc: the record stays (silent once written) until a scan
    // finds it gone, so that no scan takes the zombie for a process of its
    // own and counts what it did a second time.
    entry.seen = 1;
}

// Whether the process the record was made for still runs: its id is in
// /proc for a process of its start time that is not a zombie.
bool proc_still_runs(pid_t pid, const ProcessRecord &rec) {
    lwpsinfo_t lwp{};
    if (sol_read_lwpsinfo(pid, 1, &lwp) != 0) return false;
    return proc_same_time(lwp.pr_start, rec.start) && lwp.pr_state != SZOMB;
}

// Whether an account may be the one of the process a record was made for:
// the process started when the account says, to the second, and not after
// the account's end less its life. The account was taken after the process
// ended, so that is the latest its start can be; a process that had the id
// after it started after it ended.
bool proc_account_fits(const ProcessRecord &rec, const prexit_t &account) {
    const double start = proc_seconds(rec.start);
    if (std::abs(start - proc_seconds(account.info.pr_start)) > kProcStartSlack) return false;
    if (account.pr_ended.tv_sec <= 0) return true;
    return start <= proc_seconds(account.pr_ended) - proc_seconds(account.usage.pr_rtime) + kProcAccountSlack;
}

void proc_take_account(const prexit_t &account, double now) {
    const pid_t pid = account.info.pr_pid;
    if (pid <= 0 || pid == proc_own_pid) return;
    // The account is that of the table's first process of the id that has
    // not ended, fits it and runs no more (also where a newer process has
    // the id now: the accounts come in the order the processes of an id
    // ended, one after the other). Otherwise it is of a process no scan met.
    ProcessEntry *entry = nullptr;
    for (ProcessEntry &e : proc_table[static_cast<std::size_t>(pid) % kProcBuckets]) {
        if (e.record.sample.pid != pid || e.record.ended || !proc_account_fits(e.record, account) ||
            proc_still_runs(pid, e.record))
            continue;
        entry = &e;
        break;
    }
    if (entry) {
        proc_finish(entry->record, account, now);
        return;
    }
    // No record of it, or the table's record is of another process that
    // has the id now: the ended one gets a record of its own.
    proc_add_ended(account, now);
}

// The accounts of the processes that ended since the last look.
void proc_take_accounts() {
    if (proc_table.empty() || !sol_exitacct_is_open()) return;
    std::vector<prexit_t> ended;
    int lost = 0;
    // (A failed read keeps the accounts it read before it failed.)
    sol_exitacct_read(ended, &lost);
    proc_accounts_lost += lost;
    if (ended.empty()) return;
    const double now = proc_clock();
    for (const prexit_t &account : ended) proc_take_account(account, now);
}

// Each process's files read once while the object lives (with
// `reuse_idle`, not at all for a process that has not run since).
struct ProcScan {
    explicit ProcScan(bool reuse_idle = false) { SolProcScanBegin(reuse_idle); }
    ~ProcScan() { SolProcScanEnd(); }
    ProcScan(const ProcScan &) = delete;
    ProcScan &operator=(const ProcScan &) = delete;
};

}  // namespace

void ZkduOpenExitAccounting() {
    proc_accounting_tried = true;
    proc_accounting_error = sol_exitacct_open() == 0 ? 0 : (errno != 0 ? errno : ENOSYS);
}

int ZkduExitAccountsFd() { return cmdline.process ? sol_exitacct_fd() : -1; }

void ZkduTakeExitAccounts() {
    if (sol_exitacct_take() != 0 && errno != EBADF)
        ZkduVerbose(1, "Exit accounting: taking the accounts failed, %s\n", std::strerror(errno));
}

int CreateProcesses() {
    proc_table.clear();
    proc_table.resize(kProcBuckets);
    std::vector<pid_t> pids;
    if (sol_list_pids(pids) != 0) {
        ZkduLog(1, "CreateProcess: Open /proc Directory Failed, %s \n", std::strerror(errno));
        return 0;
    }
    const double now = proc_clock();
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
        bucket.back().record.seen_at = now;
        bucket.back().seen = 1;
    }
    return 1;
}

void ScanProcesses() {
    const bool keep = cmdline.process && !proc_table.empty();
    ZkduPrivInit();
    ZkduPrivOn();
    // Processes that ended since the last scan are finished first, so that
    // what is left of them (a zombie) is known for what it is.
    if (keep) proc_take_accounts();
    for (auto &bucket : proc_table)
        for (ProcessEntry &e : bucket) e.seen = 0;
    std::vector<pid_t> pids;
    if (sol_list_pids(pids) != 0) {
        ZkduLog(1, "ScanProcess: Open /proc Directory Failed, %s \n", std::strerror(errno));
        ZkduPrivOff();
        return;
    }
    std::int64_t count = 0;
    const double now = keep ? proc_clock() : 0;
    const ProcScan scan(scan_before_scan);
    for (const pid_t pid : pids) {
        psinfo_t info{};
        prusage_t usage{};
        // What changes from scan to scan; the ids and the argument list
        // only matter to a process met for the first time: they are read
        // for those alone, below.
        if (sol_read_figures(pid, &info, &usage) != 0) {
            if (errno == EIO)
                ZkduLog(1, "CreateProcess: failed to read  %s : %s, %d\n", proc_path(pid, "psinfo").c_str(),
                        std::strerror(errno), errno);
            else if (errno != ENOENT && errno != ESRCH)
                ZkduLog(1, "CreateProcess: failed to read  %s : %s\n", proc_path(pid, "usage").c_str(), std::strerror(errno));
            continue;
        }
        const lwpsinfo_t &lwp = info.pr_lwp;
        ++count;
        if (!keep) continue;
        // The record of this very process: of its start time, and, once
        // its account was taken, only while it is a zombie. The table's
        // other records of the id are of processes that had it before: they
        // ended and are written a last time.
        auto own_record = [&] {
            return proc_find_if(pid, [&](const ProcessEntry &e) {
                return proc_same_process(e.record, info.pr_start) && (!e.record.ended || lwp.pr_state == SZOMB);
            });
        };
        ProcessEntry *entry = own_record();
        // Another process has the id now: the kernel sent the account of
        // the one that had it before it gave the id again, so the account
        // waits to be read, and it is, before that one's record is left
        // behind (the scan may have begun before it ended).
        if (!entry && sol_exitacct_is_open() &&
            proc_find_if(pid, [](const ProcessEntry &e) { return !e.record.ended; })) {
            proc_take_accounts();
            entry = own_record();
        }
        proc_find_if(pid, [&](ProcessEntry &e) {
            if (&e != entry) e.replaced = true;
            return false;
        });
        if (entry && entry->record.ended) {
            // Ended, its account taken: what is left is its zombie.
            entry->seen = 1;
            continue;
        }
        if (entry) {
            entry->seen = 1;
            entry->record.seen_at = now;
            // Another program name: it ran another program since (it was met
            // between its fork and its exec) or renamed itself. What it does
            // from now on is done under its new name.
            if (std::strncmp(entry->record.name, info.pr_fname, sizeof entry->record.name) != 0) {
                sol_read_psargs(pid, &info);
                proc_take_names(entry->record, info, lwp);
            }
            if (lwp.pr_state == SZOMB && entry->record.sample.status != 4) entry->record.sample.status = 3;
            UpdateProcessInfo(entry->record, info, usage);
        } else {
            // Its ids and sizes as the information record gives them.
            if (sol_read_psinfo_noargs(pid, &info) != 0) continue;
            sol_read_psargs(pid, &info);
            auto &bucket = proc_table[static_cast<std::size_t>(pid) % kProcBuckets];
            bucket.emplace_back();
            entry = &bucket.back();
            NewProcessInfo(entry->record, info, lwp);
            entry->record.seen_at = now;
            entry->seen = 1;
            // Its counters wait for the next scan; the size of its calls so
            // far is known now (should it end before then, its account
            // gives its bytes but not how they were moved).
            const ProcIo io = proc_io_of(usage);
            if (io.syscr > 0) entry->record.read_size = static_cast<double>(io.rchar) / static_cast<double>(io.syscr);
            if (io.syscw > 0) entry->record.write_size = static_cast<double>(io.wchar) / static_cast<double>(io.syscw);
            // An ended process met for the first time: without the exit
            // accounting its figures now are all there is of it (with it,
            // its account gives them).
            if (lwp.pr_state == SZOMB && !sol_exitacct_is_open()) UpdateProcessInfo(entry->record, info, usage);
        }
        // Until its account comes, a process ends by the first scan that
        // finds it ended.
        if (lwp.pr_state == SZOMB && entry->record.zombie_at == 0) entry->record.zombie_at = now;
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

std::uint64_t proc_less(std::uint64_t a, std::uint64_t b) { return a > b ? a - b : 0; }

// What the whole disks moved: an account that counts no transfers of its
// own has its bytes taken at the disks' mean transfer size of the interval.
struct ProcDiskTotals {
    std::uint32_t reads = 0, writes = 0;   // as the statistics keep them (32 bits, wrapping)
    std::uint64_t read_bytes = 0, written_bytes = 0;
};

struct ProcDiskSums {
    double reads = 0, writes = 0, read_bytes = 0, written_bytes = 0;
};

ProcDiskTotals proc_disks_last;    // at the previous dump
ProcDiskSums proc_disks_seen;      // the intervals' sums since the first pass
ProcDiskSums proc_disks_interval;  // the interval being written

ProcDiskTotals proc_read_disks() {
    ProcDiskTotals t;
    kstat_ctl_t *kc = kstat_open();
    if (!kc) return t;
    for (kstat_t *ks = kc->kc_chain; ks; ks = ks->ks_next) {
        if (std::strcmp(ks->ks_class, "disk") != 0) continue;
        kstat_io_t io{};
        if (kstat_read(kc, ks, &io) == -1) continue;
        t.reads += io.reads;
        t.writes += io.writes;
        t.read_bytes += io.nread;
        t.written_bytes += io.nwritten;
    }
    kstat_close(kc);
    return t;
}

// The disks' transfers of the interval that ends now (at the first pass:
// the start).
void proc_take_disks(bool first) {
    const ProcDiskTotals now = proc_read_disks();
    const ProcDiskTotals was = proc_disks_last;
    proc_disks_last = now;
    if (first) {
        proc_disks_seen = proc_disks_interval = ProcDiskSums{};
        return;
    }
    // (A disk that went away leaves less than before: the bytes then count
    // as not known.)
    auto bytes = [](std::uint64_t a, std::uint64_t b) { return a >= b ? static_cast<double>(a - b) : 0.0; };
    proc_disks_interval = {static_cast<double>(static_cast<std::uint32_t>(now.reads - was.reads)),
                           static_cast<double>(static_cast<std::uint32_t>(now.writes - was.writes)),
                           bytes(now.read_bytes, was.read_bytes), bytes(now.written_bytes, was.written_bytes)};
    proc_disks_seen.reads += proc_disks_interval.reads;
    proc_disks_seen.writes += proc_disks_interval.writes;
    proc_disks_seen.read_bytes += proc_disks_interval.read_bytes;
    proc_disks_seen.written_bytes += proc_disks_interval.written_bytes;
}

// The disks' mean read (or write) size of the interval; where they moved
// nothing in it, since the collector started; 0 where never.
double proc_disk_size(bool read) {
    for (const ProcDiskSums *sums : {&proc_disks_interval, &proc_disks_seen}) {
        const double count = read ? sums->reads : sums->writes;
        const double bytes = read ? sums->read_bytes : sums->written_bytes;
        if (count > 0 && bytes > 0) return bytes / count;
    }
    return 0;
}

// Storage transfers of `bytes` moved by calls of `call_size` bytes: one a
// call, at least a page each. Linux counts bytes of storage per process but
// no transfers.
std::uint64_t proc_transfers(std::uint64_t bytes, double call_size) {
    if (bytes == 0) return 0;
    const double size = std::max(proc_page_size(), call_size);
    return static_cast<std::uint64_t>(std::ceil(static_cast<double>(bytes) / size - 1e-9));
}

// The bytes a call of the interval moved: from the interval's own counts
// when they are exact, else from what was last read exactly of the
// process; 0 when no scan read its calls exactly.
double proc_call_size(const ProcessRecord &rec, std::uint64_t chars, std::uint64_t calls, double own) {
    if (rec.calls_exact && calls > 0) return static_cast<double>(chars) / static_cast<double>(calls);
    return own;
}

// Seconds the process lived in the interval from `from` to `to` (process
// clock): from its start or the interval's, to its end (or the first scan
// that found it ended), the dump or the last scan that found it. A process
// first met since the last written dump that started before it (after the
// scan before that dump) is in no record of that dump: its life from its
// start is written here, as its counters are.
// Whether the process was first met since the last written dump (the
// first written dump counts every process so).
bool proc_met_since_dump(const ProcessRecord &rec) { return rec.first_dump == proc_dumps_written; }

double proc_lived(const ProcessRecord &rec, int seen, double from, double to) {
    const double interval = std::max(0.0, to - from);
    if (!rec.scanned) return std::min(rec.life, interval);
    const bool unwritten = proc_dumps_written > 0 && proc_met_since_dump(rec);
    const double begin = unwritten ? proc_seconds(rec.start) : std::max(proc_seconds(rec.start), from);
    const double end = rec.ended ? rec.end_at : rec.zombie_at > 0 ? rec.zombie_at : (seen ? to : rec.seen_at);
    return std::clamp(end - begin, 0.0, interval);
}

// Storage transfers of `bytes` where no scan read the calls that moved
// them exactly (a process known from its exit account, or that ended before
// a scan read what it did): its account's count of its waits for a disk's
// transfer, where it has one, taken as its reads first (a process waits for
// what it reads; what it writes mostly reaches the disk later, without it)
// and what is left as its writes; bytes that count does not cover are taken
// at the disks' mean transfer size of the interval. Never more transfers
// than 512-byte sectors, nor a transfer without bytes.
std::uint64_t proc_account_transfers(std::uint64_t bytes, std::uint64_t &waits, bool read) {
    if (bytes == 0) return 0;
    const std::uint64_t sectors = (bytes + 511) / 512;
    if (waits > 0) {
        const std::uint64_t taken = std::min(waits, sectors);
        waits -= taken;
        return taken;
    }
    // (A page a transfer only where no disk has moved anything since the
    // collector started.)
    const double size = proc_disk_size(read);
    if (size <= 0) return proc_transfers(bytes, 0);
    return std::min(sectors, static_cast<std::uint64_t>(std::ceil(static_cast<double>(bytes) / size - 1e-9)));
}

// The I/O of the interval into the record written.
void proc_interval_io(const ProcessRecord &rec, ProcessSample_SUN &out) {
    const ProcIo &now = rec.io;
    const ProcIo before = rec.previous ? rec.io_written : ProcIo{};
    const std::uint64_t rchar = proc_less(now.rchar, before.rchar), wchar = proc_less(now.wchar, before.wchar);
    const std::uint64_t syscr = proc_less(now.syscr, before.syscr), syscw = proc_less(now.syscw, before.syscw);
    out.readBytes = proc_less(now.rbytes, before.rbytes);
    out.writtenBytes = proc_less(now.wbytes, before.wbytes);
    out.ioChars = rchar + wchar;
    out.systemCalls = syscr + syscw;
    const double read_size = proc_call_size(rec, rchar, syscr, rec.read_size);
    const double write_size = proc_call_size(rec, wchar, syscw, rec.write_size);
    // The waits its account counted over its life: the interval's share of
    // them where earlier intervals were written (by its bytes).
    std::uint64_t waits = rec.blkio;
    const std::uint64_t life_bytes = now.rbytes + now.wbytes, bytes = out.readBytes + out.writtenBytes;
    if (waits > 0 && rec.previous && life_bytes > bytes)
        waits = static_cast<std::uint64_t>(std::llround(static_cast<double>(waits) * static_cast<double>(bytes) /
                                                        static_cast<double>(life_bytes)));
    if (read_size > 0) {
        out.inBlocks = proc_transfers(out.readBytes, read_size);
        waits -= std::min(waits, out.inBlocks);   // the reads' waits
    } else {
        out.inBlocks = proc_account_transfers(out.readBytes, waits, true);
    }
    out.outBlocks = write_size > 0 ? proc_transfers(out.writtenBytes, write_size)
                                   : proc_account_transfers(out.writtenBytes, waits, false);
}

void PrintProcessRecord(ProcessRecord &rec, int seen, double from, double to) {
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
        out.userCpuNs = proc_less(s.userCpuNs, p.userCpuNs);
        out.systemCpuNs = proc_less(s.systemCpuNs, p.systemCpuNs);
        out.trapCpuNs = proc_less(s.trapCpuNs, p.trapCpuNs);
        out.minorFaults = proc_less(s.minorFaults, p.minorFaults);
        out.majorFaults = proc_less(s.majorFaults, p.majorFaults);
        out.swaps = proc_less(s.swaps, p.swaps);
        const double seconds = static_cast<double>(out.userCpuNs + out.systemCpuNs) / 1e9;
        if (event_flag) cpu_seconds = seconds;
        if (s.pid == proc_own_pid && maxCpu < 100 && maxCpu > 0 &&
            static_cast<float>(seconds) > static_cast<float>(maxCpu)) {
            scan_intvl = static_cast<std::int32_t>(scan_intvl * (seconds / maxCpu)) + 1;
            scan_rate_altered = 1;
            ZkduLog(1, "Adjust scan interval to %d \n ", scan_intvl * 100);
        }
    }
    proc_interval_io(rec, out);
    // A process written at all lived in the interval: 0 would read as "not known".
    out.livedUs = std::max<std::int64_t>(1, std::llround(proc_lived(rec, seen, from, to) * 1e6));
    // New: first met since the previous written dump (the first written
    // dump marks every process new).
    if (s.status != 4) out.status = proc_met_since_dump(rec) ? 0 : 1;
    out.startUs = std::llround((rec.began > 0 ? rec.began : proc_seconds(rec.start)) * 1e6);
    if (event_flag && out.status != 0)
        Event_MatchMatricAndSendExceptions(out.command, cpu_seconds / static_cast<double>(event_total_cpu), ninterval,
                                           timestamp);
    ZkduWriteDataRecord(4, &out, ProcessClassMeasured_SUN);
    if (seen && !rec.ended) {
        s.scans = 0;
        if (!rec.previous) rec.previous = std::make_unique<ProcessSample_SUN>();
        *rec.previous = s;
        rec.io_written = rec.io;
    } else {
        rec.previous.reset();
    }
}

void PrintProcessInfo() {
    proc_take_accounts();
    const double now = proc_clock();
    proc_take_disks(false);
    SysStatSet(SYSSTAT_PROCESSES, 0);
    if (event_flag) Calculate_TotalCPU();
    std::int64_t count = 0;
    for (auto &bucket : proc_table) {
        for (auto it = bucket.begin(); it != bucket.end();) {
            ProcessRecord &rec = it->record;
            PrintProcessRecord(rec, it->seen, proc_last_dump_at, now);
            if (!it->seen) {
                it = bucket.erase(it);
                continue;
            }
            // An ended process whose zombie is still there stays silent
            // until it goes.
            if (rec.ended) rec.sample.status = 4;
            else ++count;
            ++it;
        }
    }
    proc_last_dump_at = now;
    ++proc_dumps_written;
    // Said once an interval, with their number: what those processes did
    // since the last scan that met them is missing from the interval.
    if (proc_accounts_lost > 0)
        ZkduLog(1, "Exit accounting: %lld accounts of ended processes were lost in this interval: they came "
                   "faster than they were read\n",
                static_cast<long long>(proc_accounts_lost));
    proc_accounts_lost = 0;
    proc_user_names.clear();
    SysStatSet(SYSSTAT_PROCESSES, count);
}

}  // namespace

int GetProcessClassInfo() {
    ZkduPrivInit();
    ZkduPrivOn();
    if (FirstPass) {
        if (!proc_accounting_tried) ZkduOpenExitAccounting();
        if (proc_accounting_error != 0 && !proc_accounting_logged) {
            ZkduLog(1, "Exit accounting unavailable (%s): a process that ends between two scans is written as "
                       "the scans saw it\n",
                    std::strerror(proc_accounting_error));
            proc_accounting_logged = true;
        }
        CreateProcesses();
        proc_own_pid = getpid();
        proc_last_dump_at = proc_clock();
        proc_take_disks(true);
        ZkduPrivOff();
        return 1;
    }
    if (proc_table.empty()) {
        CreateProcesses();
        proc_last_dump_at = proc_clock();
        proc_take_disks(true);
    }
    PrintProcessInfo();
    ZkduPrivOff();
    return 1;
}

int WriteProcessHeaderRecord(int id) { return ZkduWriteHeaderRecord(id, ProcessClassMeasured_SUN); }

int WriteProcessScaleRecord(int id) { return ZkduWriteScaleRecord(id, ProcessClassMeasured_SUN); }

void ZkduResetProcessClass() {
    proc_table.clear();
    proc_own_pid = 0;
    proc_last_dump_at = 0;
    proc_dumps_written = 0;
    proc_user_names.clear();
    sol_exitacct_close();
    proc_accounting_tried = false;
    proc_accounting_error = 0;
    proc_accounting_logged = false;
    proc_accounts_lost = 0;
    proc_disks_last = ProcDiskTotals{};
    proc_disks_seen = proc_disks_interval = ProcDiskSums{};
    event_total_cpu = 0;
}
