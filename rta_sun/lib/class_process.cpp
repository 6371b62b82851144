// The process class: every process's identity, its share of the CPU and its
// counters over the last sampling interval; processes enter the table as a
// scan meets them and leave it (and the metric tree) when they end.
#include <pwd.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "rta_agent.h"
#include "rta_alerts.h"
#include "rta_classes.h"
#include "sol_platform.h"

// Keeps a table of running processes and reports what each one used since its last report.
// ScanProcesses clears the found marks, reads the process list, and adds or refreshes entries in
// rta_list::proc_list; PrintProcessInfo then reports the marked entries and retires the rest. An
// entry holds the latest cumulative record and a copy from the last report, and the report is a
// third, temporary copy that takes the differences. CPU shares rest on TotalCpuTime, which the
// scan adds to, so a data pass must scan before it prints.
CounterEntry ProcessCounters[] = {
    {1, offsetof(ProcessInfo, pid), "PID", RT_INT_KEY, "Process Id", 1, " ", 0},
    {1, offsetof(ProcessInfo, ppid), "ParentPID", RT_INT_KEY, "Parent PID", 1, " ", 0},
    {1, offsetof(ProcessInfo, user), "User Name", RT_STRING_KEY, "User Name", 1, " ", 0},
    {1, offsetof(ProcessInfo, tty), "tty name", RT_STRING_KEY, "Terminal", 1, " ", 0},
    {1, offsetof(ProcessInfo, pct_cpu), "% CPU Utilization", RT_DOUBLE, "% CPU Utilization", 1, "%", 1},
    {1, offsetof(ProcessInfo, user_cpu), "% user CPU", RT_DOUBLE, "User time", 1, "%", 1},
    {1, offsetof(ProcessInfo, sys_cpu), "% sys CPU", RT_DOUBLE, "Sys time", 1, "%", 1},
    {1, offsetof(ProcessInfo, trap_secs), "System Trap Time", RT_DOUBLE, "System Trap Time", 1, "/Sec", 1},
    {1, offsetof(ProcessInfo, inblk), "Blocks In", RT_LONG, "Block in", 1, "/Sec", 1},
    {1, offsetof(ProcessInfo, oublk), "Blocks Out", RT_LONG, "Block out", 1, "/Sec", 1},
    {1, offsetof(ProcessInfo, minf), "Minor Faults", RT_LONG, "Minor Faults", 1, "/Sec", 1},
    {1, offsetof(ProcessInfo, majf), "Major Faults", RT_LONG, "Major Faults", 1, "/Sec", 1},
    {1, offsetof(ProcessInfo, ioch), "IO Chars", RT_LONG, "IO Chars", 1, "/Sec", 1},
    {1, offsetof(ProcessInfo, sysc), "System calls", RT_LONG, "System Calls", 1, "/Sec", 1},
    {1, offsetof(ProcessInfo, nswap), "Swaps", RT_LONG, "Swaps", 1, "/Sec", 1},
    {1, offsetof(ProcessInfo, rss), "Rss (Kb)", RT_LONG, "Rss", 1, "Kb", 1},
    {1, offsetof(ProcessInfo, priority), "Priority", RT_INT, "Priority", 1, "#", 1},
    {0, 0, "", 0, "", 0, "", 0},
};

namespace {

// Makes the first header pass build the lists; RtaResetProcessClass clears it so that they are
// built again.
bool ProcessesCreated = false;

// The entry of a pid and start time in its list; null when none.
ProcListEntry *proc_find(int pid, long start) {
    // The bucket depends on the pid alone, so a reused pid falls in the same list and only the
    // start time tells the two processes apart.
    ItemList *bucket = rta_list::proc_list[rta_list::GetIndex(pid)];
    void *data = nullptr;
    for (int more = rta_list::GetFirstItem(bucket, &data); more && data; more = rta_list::GetNextItem(bucket, &data)) {
        auto *e = static_cast<ProcListEntry *>(data);
        if (e->record.pid == pid && e->record.start == start) return e;
    }
    return nullptr;
}

// 2 s and 500000000 ns become 2.5.
double proc_seconds(int64_t s, int64_t ns) { return static_cast<double>(s) + static_cast<double>(ns) * 1e-9; }

// The integer division drops everything below a millisecond: 1 s and 234567890 ns become 1.234.
double proc_trap(const ProcessInfo &r) {
    return static_cast<double>(r.ttime_s) + static_cast<double>(r.ttime_ns / 1000000) / 1000.0;
}

// The counters of a report: the record's less the previous report's.
void proc_counter_differences(ProcessInfo &report, const ProcessInfo &record, const ProcessInfo &previous) {
    report.inblk = record.inblk - previous.inblk;
    report.oublk = record.oublk - previous.oublk;
    report.minf = record.minf - previous.minf;
    report.majf = record.majf - previous.majf;
    report.ioch = record.ioch - previous.ioch;
    report.sysc = record.sysc - previous.sysc;
    report.nswap = record.nswap - previous.nswap;
}

void proc_data_lines(RtdcBuffers &buffers, const ProcessInfo &report) {
    if (!start_rtdc) return;
    // One table serves all processes, so the pid is passed to it just before the row it belongs to
    // is buffered.
    rtdc_ProcessFillIds(ProcessCounters, report.pid);
    rtdc_buffer_data(buffers, &report, ProcessCounters);
}

// Both blocks come from calloc, so they go back through free; the entry owns its previous record.
void proc_free(ProcListEntry *e) {
    std::free(e->previous);
    std::free(e);
}

}  // namespace

int PROC_FIELDS() { return static_cast<int>(sizeof ProcessCounters / sizeof ProcessCounters[0]); }

// Takes the first word, drops its directories and then one leading dash: "/usr/bin/ls -l" gives
// "ls" and "-ksh" gives "ksh". Blank arguments give an empty name, and a long one is cut to fit
// room.
const char *GetImageName(const char *args, char *name, std::size_t room) {
    const char *word = args + std::strspn(args, " \t");
    const std::size_t length = std::strcspn(word, " \t");
    std::string first(word, length);
    const std::size_t slash = first.rfind('/');
    if (slash != std::string::npos) first.erase(0, slash + 1);
    if (!first.empty() && first[0] == '-') first.erase(0, 1);
    std::snprintf(name, room, "%s", first.c_str());
    return name;
}

// Expects a zeroed record, because the user name and priority are left as they are when their
// look-ups fail.
void NewProcessInfo(ProcessInfo *r, const psinfo_t &ps, int header_pass, RtdcBuffers &buffers) {
    r->pid = ps.pr_pid;
    r->euid = static_cast<int>(ps.pr_euid);
    r->ppid = ps.pr_ppid;
    r->start = ps.pr_start.tv_sec;
    r->rss = static_cast<int64_t>(ps.pr_rssize);   // KB as the process file gives it
    r->tty[0] = '\0';
    if (ps.pr_psargs[0] == '\0') {
        const char *word;
        // Without arguments there is no name to take, so the state stands in for it, as in
        // "<zombie>".
        switch (ps.pr_lwp.pr_sname) {
        case 'O': word = "active"; break;
        case 'S': word = "sleeping"; break;
        case 'R': word = "runnable"; break;
        case 'Z': word = "zombie"; break;
        case 'T': word = "terminated"; break;
        default: word = "unknown"; break;
        }
        std::snprintf(r->image, sizeof r->image, "<%s>", word);
    } else {
        GetImageName(ps.pr_psargs, r->image, sizeof r->image);
    }
    // 3 marks a zombie still to be reported and 4 one that has been; proc_report_start makes that
    // step.
    r->state = ps.pr_lwp.pr_sname == 'Z' ? 3 : 0;
    passwd entry{}, *found = nullptr;
    char room[1024];
    if (getpwuid_r(ps.pr_euid, &entry, room, sizeof room, &found) == 0 && found)
        std::snprintf(r->user, sizeof r->user, "%s", found->pw_name);
    int nice = 0;
    if (sol_getpriority(ps.pr_pid, &nice) == 0) r->priority = nice;
    // A header pass enters the process in the tree, which is given the record's address. A data
    // pass buffers its headers at once, ahead of its first data row.
    if (header_pass) {
        AddProcessCounter(r->image, ProcessCounters, r, Metric_Tree, r->pid);
    } else if (start_rtdc) {
        rtdc_buffer_process_headers(buffers, ProcessCounters, r, r->pid, r->image);
    }
}

// Returns 0 and keeps the last known counts when the usage cannot be read, for instance because
// the process has just ended.
int UpdateProcessInfo(ProcListEntry *e, const psinfo_t &ps) {
    ProcessInfo &r = e->record;
    prusage_t usage{};
    if (sol_read_usage(r.pid, &usage) != 0) return 0;
    r.utime_s = usage.pr_utime.tv_sec;
    r.utime_ns = usage.pr_utime.tv_nsec;
    r.stime_s = usage.pr_stime.tv_sec;
    r.stime_ns = usage.pr_stime.tv_nsec;
    r.ttime_s = usage.pr_ttime.tv_sec;
    r.ttime_ns = usage.pr_ttime.tv_nsec;
    r.minf = usage.pr_minf;
    r.majf = usage.pr_majf;
    r.ioch = usage.pr_ioch;
    r.sysc = usage.pr_sysc;
    r.nswap = usage.pr_nswap;
    r.oublk = usage.pr_oublk;
    r.inblk = usage.pr_inblk;
    r.rss = static_cast<int64_t>(ps.pr_rssize);
    // In the record these two are seconds since the process began; PrintActiveProcessInfo puts
    // percentages in the report copy only.
    r.user_cpu = proc_seconds(r.utime_s, r.utime_ns);
    r.sys_cpu = proc_seconds(r.stime_s, r.stime_ns);
    // Going from 12.0 to 12.5 user seconds and from 3.0 to 3.25 system seconds adds 0.75 to the
    // total. A process without an earlier report has no base and adds nothing.
    if (e->previous) {
        r.cpu_secs = (r.user_cpu - e->previous->user_cpu) + (r.sys_cpu - e->previous->sys_cpu);
        TotalCpuTime += r.cpu_secs;
    }
    return 1;
}

// Adds a process met for the first time to its list; false when memory
// runs out.
bool proc_add(const psinfo_t &ps, int header_pass, RtdcBuffers &buffers) {
    // The zeroed memory supplies the null previous pointer and the empty strings that later steps
    // count on.
    auto *e = static_cast<ProcListEntry *>(std::calloc(1, sizeof(ProcListEntry)));
    if (!e) return false;
    NewProcessInfo(&e->record, ps, header_pass, buffers);
    e->found = 1;
    UpdateProcessInfo(e, ps);
    if (!rta_list::InsertInList(&rta_list::proc_list[rta_list::GetIndex(ps.pr_pid)], e, 1)) {
        proc_free(e);
        return false;
    }
    return true;
}

// Returns 0 when the pids cannot be listed or a new entry cannot be added. Entries that are not
// marked found by the end are what PrintProcessInfo takes for ended processes.
int ScanProcesses(int header_pass, RtdcBuffers &buffers) {
    for (ItemList *bucket : rta_list::proc_list) {
        void *data = nullptr;
        for (int more = rta_list::GetFirstItem(bucket, &data); more && data;
             more = rta_list::GetNextItem(bucket, &data))
            static_cast<ProcListEntry *>(data)->found = 0;
    }
    std::vector<pid_t> pids;
    if (sol_list_pids(pids) != 0) return 0;
    for (const pid_t pid : pids) {
        psinfo_t ps{};
        // A process may end between the listing and this read. It is passed over, and an entry it
        // already had stays unmarked.
        if (pid == 0 || sol_read_psinfo(pid, &ps) != 0 || ps.pr_pid == 0) continue;
        // A pid met with another start time is another process: the old one
        // is reported as ended, the new one gets a record of its own.
        ProcListEntry *e = proc_find(ps.pr_pid, ps.pr_start.tv_sec);
        if (!e) {
            if (!proc_add(ps, header_pass, buffers)) return 0;
            continue;
        }
        e->found = 1;
        // State 4 must not fall back to 3, or the same zombie would be reported on each pass.
        if (ps.pr_lwp.pr_sname == 'Z' && e->record.state != 4) e->record.state = 3;
        UpdateProcessInfo(e, ps);
    }
    return 1;
}

int CreateProcesses(int header_pass, RtdcBuffers &buffers) {
    // Only missing lists are made, so calling this again keeps the existing ones.
    for (ItemList *&bucket : rta_list::proc_list)
        if (!bucket && !rta_list::CreateList(&bucket)) return 0;
    return ScanProcesses(header_pass, buffers);
}

// The start of a report: none for a zombie already reported (a zombie met
// now is reported this once); the trap seconds; the report as the record.
bool proc_report_start(ProcessInfo &r, ProcessInfo &report) {
    if (r.state == 4) return false;
    if (r.state == 3) r.state = 4;
    // Worked out here because a scan stores only the raw seconds and nanoseconds; it precedes the
    // copy so that record and report both carry it.
    r.trap_secs = proc_trap(r);
    report = r;
    return true;
}

int PrintActiveProcessInfo(ProcListEntry *e, RtdcBuffers &buffers) {
    ProcessInfo &r = e->record;
    ProcessInfo report;
    if (!proc_report_start(r, report)) return 0;
    if (e->previous) {
        const ProcessInfo &p = *e->previous;
        // The total is 0 when no process with a base used any CPU, and the division has to be
        // avoided.
        if (TotalCpuTime != 0) {
            // The process's part of all CPU seconds, scaled by the machine's utilization: 0.75 of
            // 3.0 seconds at a CpuUtil of 40 gives 10%.
            r.pct_cpu = r.cpu_secs / TotalCpuTime * CpuUtil;
            report.pct_cpu = r.pct_cpu;
            // Goes into the report alone. The record has to keep its seconds, since it becomes the
            // base of the next report.
            report.user_cpu = (r.user_cpu - p.user_cpu) * CpuUtil / TotalCpuTime;
            report.sys_cpu = (r.sys_cpu - p.sys_cpu) * CpuUtil / TotalCpuTime;
        }
        report.trap_secs = r.trap_secs - p.trap_secs > 0 ? r.trap_secs - p.trap_secs : 0;
        proc_counter_differences(report, r, p);
    }
    proc_data_lines(buffers, report);
    // Copied only after the row is out, so the differences above still saw the old base. If calloc
    // fails, the entry goes on without a base and the next report tries again.
    if (!e->previous) e->previous = static_cast<ProcessInfo *>(std::calloc(1, sizeof(ProcessInfo)));
    if (e->previous) *e->previous = r;
    return 1;
}

// The latest scan did not refresh this entry, so the differences cover what an earlier scan added
// after the last report.
int PrintDeadProcessInfo(ProcListEntry *e, RtdcBuffers &buffers) {
    ProcessInfo &r = e->record;
    ProcessInfo report;
    if (!proc_report_start(r, report)) return 0;
    if (e->previous) {
        const ProcessInfo &p = *e->previous;
        auto above0 = [](double v) { return v > 0 ? v : 0; };
        report.user_cpu = above0(r.user_cpu - p.user_cpu);
        report.sys_cpu = above0(r.sys_cpu - p.sys_cpu);
        report.trap_secs = above0(r.trap_secs - p.trap_secs);
        proc_counter_differences(report, r, p);
    }
    proc_data_lines(buffers, report);
    std::free(e->previous);
    // Cleared so that proc_free does not free the same block again.
    e->previous = nullptr;
    return 1;
}

// Returns 0 only for a missing name. An image that is not in the tree counts as already removed.
int RemoveProcessFromTree(const char *image, int pid) {
    if (!image || !*image) {
        RTDCAppendLog("NULL name passed to remove process node: pid = %d\n", pid);
        return 0;
    }
    char path[300];
    std::snprintf(path, sizeof path, "Process->%s", image);
    char pid_text[16];
    std::snprintf(pid_text, sizeof pid_text, "%d", pid);
    // One hold of tree_mutex: the leaves lose the instance, definitions on a
    // leaf left without instances become final alerts, and the image's node
    // goes when no process of that name is left.
    std::lock_guard tree(tree_mutex);
    treeNode *node = nullptr;
    if (!SearchDescriptionLocked(path, Metric_Tree, &node)) return 1;
    bool any_left = false;
    for (treeNode *leaf = node->child; leaf; leaf = leaf->next) {
        if (!leaf->desc) {
            RTDCAppendLog("Child description NULL in Remove process\n");
            continue;
        }
        void *data = nullptr;
        for (int more = rta_list::GetFirstItem(leaf->desc->instances, &data); more && data;
             more = rta_list::GetNextItem(leaf->desc->instances, &data)) {
            // Instances are kept as text, so they are compared as numbers. The walk stops at the
            // match, because the item it stood on has just been freed.
            if (std::atoi(static_cast<MetricBase *>(data)->instance) == pid) {
                rta_list::RemoveFromList(leaf->desc->instances, data);
                std::free(data);
                break;
            }
        }
        // Processes with the same image share these leaves. If one of two ksh processes ends, each
        // leaf keeps the other's instance and the node stays; when the second ends, the leaves are
        // empty and the node can go.
        if (rta_list::GetListCount(leaf->desc->instances) == 0)
            RtaFinalAlertsFor(leaf->desc);
        else
            any_left = true;
    }
    if (!any_left) RemoveNodeLocked(node);
    return 1;
}

int PrintProcessInfo(RtdcBuffers &buffers) {
    for (ItemList *bucket : rta_list::proc_list) {
        void *data = nullptr;
        for (int more = rta_list::GetFirstItem(bucket, &data); more && data;
             more = rta_list::GetNextItem(bucket, &data)) {
            auto *e = static_cast<ProcListEntry *>(data);
            if (e->found) {
                PrintActiveProcessInfo(e, buffers);
                continue;
            }
            // The order matters: the report reads the entry, the tree removal needs its image and
            // pid, and only then may it be freed. The entry leaves its list first, so no later
            // scan can find it.
            PrintDeadProcessInfo(e, buffers);
            rta_list::RemoveFromList(bucket, e);
            RemoveProcessFromTree(e->record.image, e->record.pid);
            proc_free(e);
        }
    }
    return 1;
}

// Repeats the headers of all known processes on each header pass, not just of the new ones.
int GenProcessHeader(RtdcBuffers &buffers) {
    if (!start_rtdc) return 1;
    for (ItemList *bucket : rta_list::proc_list) {
        void *data = nullptr;
        for (int more = rta_list::GetFirstItem(bucket, &data); more && data;
             more = rta_list::GetNextItem(bucket, &data)) {
            const auto *e = static_cast<ProcListEntry *>(data);
            rtdc_buffer_process_headers(buffers, ProcessCounters, &e->record, e->record.pid, e->record.image);
        }
    }
    return 1;
}

int GetProcessClassInfo(RtdcBuffers &buffers, int header_pass, int) {
    if (header_pass && !ProcessesCreated) {
        ProcessesCreated = true;
        CreateProcesses(header_pass, buffers);
    }
    if (header_pass) GenProcessHeader(buffers);
    // Runs on header passes too, which keeps the table current; on a data pass it sets the found
    // marks and CPU total that printing reads.
    ScanProcesses(header_pass, buffers);
    if (!header_pass) PrintProcessInfo(buffers);
    return 1;
}

void RtaResetProcessClass() {
    for (ItemList *&bucket : rta_list::proc_list) {
        if (!bucket) continue;
        void *data = nullptr;
        for (int more = rta_list::GetFirstItem(bucket, &data); more && data;
             more = rta_list::GetNextItem(bucket, &data)) {
            auto *e = static_cast<ProcListEntry *>(data);
            // DestroyList frees the entries but not what they point to, so each previous record
            // has to go first.
            std::free(e->previous);
            e->previous = nullptr;
        }
        rta_list::DestroyList(bucket);   // frees the entries with their items
        // The null tells CreateProcesses to make this list again.
        bucket = nullptr;
    }
    ProcessesCreated = false;
}
