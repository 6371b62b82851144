// Process lookup over the platform layer's process list.
#include "findproc.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "sol_platform.h"

namespace {

// Answers two questions from the psinfo records of processes: does a given pid still run a given
// program, and which pid runs a program of a given name. Both look only at the caller's zone and
// pass over ended processes. findproc reads the pid's own record first and falls back to a scan of
// the whole list, while the two lookups by name share one scan. The hooks are shared state: each
// lookup raises privileges before its first read and drops them on every return, so a new return
// needs its own priv_off.
int findproc_no_priv() { return 0; }
void findproc_no_log(const char *) {}

// No member is ever null: it starts with the defaults and FindprocSetHooks puts them back for null
// members, so the calls need no test.
FindprocHooks findproc_hooks{findproc_no_priv, findproc_no_priv, findproc_no_log};

void findproc_log(const char *format, ...) __attribute__((format(printf, 1, 2)));
void findproc_log(const char *format, ...) {
    // vsnprintf cuts a longer message to 2047 characters and still terminates it.
    char text[2048];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    findprocWriteLog(text);
}

// The name as the system keeps it: at most 15 characters.
std::string_view findproc_kept_name(const char *name) {
    // A null name becomes empty. The cut lets a long name match its record: "tezo_ruzidoz_kmem"
    // has 17 characters and is compared as "tezo_ruzidoz_km".
    std::string_view kept(name ? name : "");
    return kept.substr(0, PRFNSZ - 1);
}

// A process that has ended but not yet been reaped is not running.
bool findproc_ended(const psinfo_t &info) { return info.pr_lwp.pr_sname == 'Z'; }

bool findproc_same_program(const psinfo_t &info, const char *name, zoneid_t zone, int pid) {
    return info.pr_zoneid == zone && info.pr_pid == pid && !findproc_ended(info) &&
           findproc_kept_name(name) == info.pr_fname;
}

std::string findproc_psinfo_path(int pid) { return "/proc/" + std::to_string(pid) + "/psinfo"; }

// Scan for a process named exactly `name`, other than `skip_pid` (-1: none
// skipped).
int findproc_by_name(const char *name, int skip_pid, int verbose) {
    const zoneid_t zone = getzoneid();
    findproc_hooks.priv_on();
    std::vector<pid_t> pids;
    if (sol_list_pids(pids) != 0) {
        // The error text is taken before priv_off runs, since the hook may change errno.
        if (verbose) findproc_log("ERROR: findproc: Unable to open /proc : %s\n", std::strerror(errno));
        findproc_hooks.priv_off();
        return -1;
    }
    for (const pid_t pid : pids) {
        psinfo_t info{};
        if (sol_read_psinfo(pid, &info) != 0) {
            // ENOENT means the process ended between the listing and this read, which is normal,
            // so it is passed over silently.
            if (errno != ENOENT && verbose)
                findproc_log("findproc :  unable to read from %s, %s\n", findproc_psinfo_path(pid).c_str(),
                             std::strerror(errno));
            continue;
        }
        // The null test must stand before strcmp.
        if (info.pr_zoneid != zone || !name || std::strcmp(info.pr_fname, name) != 0 || findproc_ended(info)) continue;
        if (skip_pid >= 0 && info.pr_pid == skip_pid) continue;
        if (verbose) findproc_log("findproc : found  %s:%d\n", info.pr_fname, static_cast<int>(info.pr_pid));
        findproc_hooks.priv_off();
        return static_cast<int>(info.pr_pid);
    }
    findproc_hooks.priv_off();
    return -1;
}

}  // namespace

void FindprocSetHooks(const FindprocHooks &hooks) {
    findproc_hooks.priv_on = hooks.priv_on ? hooks.priv_on : findproc_no_priv;
    findproc_hooks.priv_off = hooks.priv_off ? hooks.priv_off : findproc_no_priv;
    findproc_hooks.write_log = hooks.write_log ? hooks.write_log : findproc_no_log;
}

void findprocWriteLog(const char *text) { findproc_hooks.write_log(text ? text : ""); }

int findproc(const char *name, int pid, int verbose) {
    const zoneid_t zone = getzoneid();
    // A refusal does not stop the lookup. It is remembered because it decides what a failed search
    // means at the end.
    const bool priv_failed = findproc_hooks.priv_on() < 0;
    const std::string direct = findproc_psinfo_path(pid);

    psinfo_t info{};
    // A record that does not match, or is gone, is no final answer yet; the scan below still runs.
    if (sol_read_psinfo(pid, &info) == 0) {
        if (findproc_same_program(info, name, zone, pid)) {
            if (verbose == 1)
                findproc_log("findproc : match %s:%d  to  %s:%d\n", name, pid, info.pr_fname,
                             static_cast<int>(info.pr_pid));
            findproc_hooks.priv_off();
            return 1;
        }
    } else if (errno == ENOENT) {
        if (verbose) findproc_log("findproc: failed to open %s : %s, %d\n", direct.c_str(), std::strerror(errno), errno);
    } else if (verbose == 1) {
        findproc_log("findproc: failed to read  %s : %s, %d\n", direct.c_str(), std::strerror(errno), errno);
        findproc_hooks.priv_off();
        return -1;
    }

    std::vector<pid_t> pids;
    if (sol_list_pids(pids) != 0) {
        findproc_log("findproc: Unable to open /proc : %s\n", std::strerror(errno));
        findproc_hooks.priv_off();
        return -1;
    }
    bool matched = false;
    for (const pid_t each : pids) {
        psinfo_t record{};
        if (sol_read_psinfo(each, &record) != 0) {
            if (errno != ENOENT && verbose == 1)
                findproc_log("findproc: failed to read  %s : %s, %d\n", findproc_psinfo_path(each).c_str(),
                             std::strerror(errno), errno);
            continue;
        }
        if (findproc_same_program(record, name, zone, pid)) {
            if (verbose == 1)
                findproc_log("findproc : match %s:%d  to  %s:%d\n", name, pid, record.pr_fname,
                             static_cast<int>(record.pr_pid));
            matched = true;
            break;
        }
    }
    findproc_hooks.priv_off();
    // A match counts even without privileges. Without a match, 0 would claim that the process is
    // not there, so refused privileges turn it into -1, and status_confirm then reports the state
    // as unknown.
    if (matched) return 1;
    return priv_failed ? -1 : 0;
}

int find_process_by_name(const char *name, int own_pid, int verbose) { return findproc_by_name(name, own_pid, verbose); }

int findproc_nopid(const char *name, int verbose) { return findproc_by_name(name, -1, verbose); }
