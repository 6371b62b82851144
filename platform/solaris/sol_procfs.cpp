// Process information, thread and usage records from Linux /proc/<pid>
// (stat, status, io, cmdline, task) below the layer's root.
#include "sol_platform.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "sol_sources.h"

namespace {

// Reads a whole small file; false with errno set when it cannot be opened.
bool procfs_slurp(const std::string &path, std::string &text) {
    return solsrc::ReadFileAt(path, text);
}

bool procfs_all_digits(const char *text) {
    if (!text || !*text) return false;
    for (const char *c = text; *c; ++c)
        if (!std::isdigit(static_cast<unsigned char>(*c))) return false;
    return true;
}

// The fields of /proc/<pid>/stat: the name is everything between the first
// '(' and the last ')', so names holding blanks or parentheses read right;
// field n of the file (from 1) is rest[n - 3].
struct ProcfsStat {
    std::string name;
    std::vector<std::string> rest;
    long long field(int n) const {
        const auto i = static_cast<std::size_t>(n - 3);
        return i < rest.size() ? std::strtoll(rest[i].c_str(), nullptr, 10) : 0;
    }
    unsigned long long ufield(int n) const {
        const auto i = static_cast<std::size_t>(n - 3);
        return i < rest.size() ? std::strtoull(rest[i].c_str(), nullptr, 10) : 0;
    }
};

bool procfs_parse_stat(const std::string &text, ProcfsStat &stat) {
    const auto open = text.find('(');
    const auto close = text.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open) return false;
    stat.name = text.substr(open + 1, close - open - 1);
    std::istringstream rest(text.substr(close + 1));
    std::string word;
    stat.rest.clear();
    while (rest >> word) stat.rest.push_back(word);
    return stat.rest.size() >= 2;   // state and parent at least
}

// "Key:\tvalue ..." lines of /proc/<pid>/status and "key: value" of io.
std::map<std::string, std::vector<unsigned long long>> procfs_keyed(const std::string &text) {
    std::map<std::string, std::vector<unsigned long long>> keyed;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        const auto colon = line.find(':');
        if (colon == std::string::npos) continue;
        std::istringstream values(line.substr(colon + 1));
        std::vector<unsigned long long> numbers;
        std::string word;
        while (values >> word) {
            if (!std::isdigit(static_cast<unsigned char>(word[0]))) break;
            numbers.push_back(std::strtoull(word.c_str(), nullptr, 10));
        }
        keyed[line.substr(0, colon)] = numbers;
    }
    return keyed;
}

unsigned long long procfs_key(const std::map<std::string, std::vector<unsigned long long>> &keyed, const char *key,
                              std::size_t index, unsigned long long fallback = 0) {
    const auto found = keyed.find(key);
    if (found == keyed.end() || found->second.size() <= index) return fallback;
    return found->second[index];
}

long procfs_ticks_per_second() {
    if (*SolGetRoot()) return 100;   // fixture trees count 100 ticks a second
    const long ticks = ::sysconf(_SC_CLK_TCK);
    return ticks > 0 ? ticks : 100;
}

timestruc_t procfs_ticks_time(unsigned long long ticks) {
    const long hz = procfs_ticks_per_second();
    timestruc_t t{};
    t.tv_sec = static_cast<time_t>(ticks / static_cast<unsigned long long>(hz));
    t.tv_nsec = static_cast<long>((ticks % static_cast<unsigned long long>(hz)) * (1000000000LL / hz));
    return t;
}

timestruc_t procfs_seconds_time(double seconds) {
    timestruc_t t{};
    if (seconds < 0) seconds = 0;
    t.tv_sec = static_cast<time_t>(seconds);
    t.tv_nsec = static_cast<long>((seconds - static_cast<double>(t.tv_sec)) * 1e9);
    return t;
}

// Linux state letters as the thread states of the record.
void procfs_state(const std::string &letter, lwpsinfo_t &lwp) {
    const char c = letter.empty() ? '?' : letter[0];
    switch (c) {
    case 'R': lwp.pr_state = SRUN; lwp.pr_sname = 'R'; break;
    case 'S': case 'D': case 'I': case 'W': case 'P': lwp.pr_state = SSLEEP; lwp.pr_sname = 'S'; break;
    case 'Z': case 'X': case 'x': lwp.pr_state = SZOMB; lwp.pr_sname = 'Z'; break;
    case 'T': case 't': lwp.pr_state = SSTOP; lwp.pr_sname = 'T'; break;
    default: lwp.pr_state = 0; lwp.pr_sname = '?'; break;
    }
}

void procfs_fill_lwp(const ProcfsStat &stat, int lwpid, unsigned long long boot_time, lwpsinfo_t &lwp) {
    lwp = lwpsinfo_t{};
    lwp.pr_lwpid = lwpid;
    procfs_state(stat.rest[0], lwp);
    const long long nice = stat.field(19);
    const long long priority = stat.field(18);
    lwp.pr_nice = static_cast<int>(nice + 20);
    lwp.pr_pri = static_cast<int>(59 - priority);
    const unsigned long long start_ticks = stat.ufield(22);
    const long hz = procfs_ticks_per_second();
    lwp.pr_start.tv_sec = static_cast<time_t>(boot_time + start_ticks / static_cast<unsigned long long>(hz));
    lwp.pr_start.tv_nsec = static_cast<long>((start_ticks % static_cast<unsigned long long>(hz)) * (1000000000LL / hz));
    lwp.pr_time = procfs_ticks_time(stat.ufield(14) + stat.ufield(15));
    lwp.pr_onpro = static_cast<int>(stat.field(39));
    std::snprintf(lwp.pr_name, sizeof lwp.pr_name, "%s", stat.name.c_str());
}

// The boot time does not change while the machine runs: read it once per root.
unsigned long long procfs_boot_time() {
    static std::string known_root;
    static unsigned long long known_btime = 0;
    if (known_btime != 0 && known_root == SolGetRoot()) return known_btime;
    solsrc::ProcStat stat;
    if (!solsrc::ReadProcStat(stat)) return 0;
    known_root = SolGetRoot();
    known_btime = stat.btime;
    return known_btime;
}

// Reads and parses /proc/<pid>/stat; -1 with errno as the record readers answer.
int procfs_read_stat(const std::string &dir, ProcfsStat &stat) {
    std::string text;
    if (!procfs_slurp(dir + "/stat", text)) return -1;
    if (!procfs_parse_stat(text, stat)) {
        errno = EIO;
        return -1;
    }
    return 0;
}

}  // namespace

int sol_read_psinfo(pid_t pid, psinfo_t *info) {
    if (!info || pid < 0) {
        errno = EINVAL;
        return -1;
    }
    const std::string dir = SolPath("/proc/") + std::to_string(pid);
    ProcfsStat stat;
    if (procfs_read_stat(dir, stat) != 0) return -1;
    psinfo_t record{};
    record.pr_pid = pid;
    record.pr_zoneid = GLOBAL_ZONEID;
    std::snprintf(record.pr_fname, sizeof record.pr_fname, "%s", stat.name.c_str());
    record.pr_ppid = static_cast<pid_t>(stat.field(4));
    record.pr_nlwp = static_cast<int>(std::max(1LL, stat.field(20)));
    const long long tty = stat.field(7);
    record.pr_ttydev = tty == 0 ? PRNODEV : static_cast<dev_t>(tty);
    std::string status_text;
    const auto status = procfs_slurp(dir + "/status", status_text) ? procfs_keyed(status_text)
                                                                   : std::map<std::string, std::vector<unsigned long long>>{};
    record.pr_uid = static_cast<uid_t>(procfs_key(status, "Uid", 0));
    record.pr_euid = static_cast<uid_t>(procfs_key(status, "Uid", 1, record.pr_uid));
    record.pr_gid = static_cast<gid_t>(procfs_key(status, "Gid", 0));
    record.pr_egid = static_cast<gid_t>(procfs_key(status, "Gid", 1, record.pr_gid));
    // Kernel threads have no memory lines: the figures of stat then.
    const auto page_kb = static_cast<unsigned long long>(std::max(1L, solsrc::PageSize() / 1024));
    record.pr_size = procfs_key(status, "VmSize", 0, stat.ufield(23) / 1024);
    record.pr_rssize = procfs_key(status, "VmRSS", 0, stat.ufield(24) * page_kb);
    procfs_fill_lwp(stat, 1, procfs_boot_time(), record.pr_lwp);
    record.pr_start = record.pr_lwp.pr_start;
    record.pr_time = record.pr_lwp.pr_time;
    // Linux has no zones: every process is in the global zone. A fixture
    // tree may put a process in another zone with a file "zone".
    std::string zone;
    if (*SolGetRoot() && procfs_slurp(dir + "/zone", zone)) record.pr_zoneid = std::atoi(zone.c_str());
    std::string args;
    if (procfs_slurp(dir + "/cmdline", args) && !args.empty()) {
        while (!args.empty() && args.back() == '\0') args.pop_back();
        for (char &c : args)
            if (c == '\0') c = ' ';
    } else {
        args = record.pr_fname;   // kernel threads and zombies have no argument list
    }
    std::snprintf(record.pr_psargs, sizeof record.pr_psargs, "%s", args.c_str());
    *info = record;
    return 0;
}

int sol_read_lwpsinfo(pid_t pid, int lwpid, lwpsinfo_t *info) {
    if (!info || pid < 0 || lwpid < 1) {
        errno = EINVAL;
        return -1;
    }
    const std::string dir = SolPath("/proc/") + std::to_string(pid);
    std::string thread_dir = dir;
    if (lwpid > 1) {
        // Thread n is the n-th of the process's tasks in the order of their ids.
        std::vector<long> tasks;
        if (DIR *d = opendir((dir + "/task").c_str())) {
            while (const dirent *entry = readdir(d))
                if (procfs_all_digits(entry->d_name)) tasks.push_back(std::atol(entry->d_name));
            closedir(d);
        }
        std::sort(tasks.begin(), tasks.end());
        if (static_cast<std::size_t>(lwpid) > tasks.size()) {
            errno = ENOENT;
            return -1;
        }
        thread_dir = dir + "/task/" + std::to_string(tasks[static_cast<std::size_t>(lwpid - 1)]);
    }
    ProcfsStat stat;
    if (procfs_read_stat(thread_dir, stat) != 0) return -1;
    procfs_fill_lwp(stat, lwpid, procfs_boot_time(), *info);
    return 0;
}

int sol_read_usage(pid_t pid, prusage_t *usage) {
    if (!usage || pid < 0) {
        errno = EINVAL;
        return -1;
    }
    const std::string dir = SolPath("/proc/") + std::to_string(pid);
    ProcfsStat stat;
    if (procfs_read_stat(dir, stat) != 0) return -1;
    prusage_t record{};
    record.pr_count = static_cast<int>(std::max(1LL, stat.field(20)));
    double up = 0;
    solsrc::Uptime(up);
    const timestruc_t created = procfs_ticks_time(stat.ufield(22));
    record.pr_tstamp = procfs_seconds_time(up);
    record.pr_create = created;
    record.pr_rtime = procfs_seconds_time(up - (static_cast<double>(created.tv_sec) + created.tv_nsec / 1e9));
    record.pr_utime = procfs_ticks_time(stat.ufield(14));
    record.pr_stime = procfs_ticks_time(stat.ufield(15));
    record.pr_minf = stat.ufield(10);
    record.pr_majf = stat.ufield(12);
    std::string text;
    if (procfs_slurp(dir + "/status", text)) {
        const auto status = procfs_keyed(text);
        record.pr_vctx = procfs_key(status, "voluntary_ctxt_switches", 0);
        record.pr_ictx = procfs_key(status, "nonvoluntary_ctxt_switches", 0);
    }
    // Only the owner (or a privileged reader) may read io: its figures are
    // 0 otherwise, and the record is still good.
    if (procfs_slurp(dir + "/io", text)) {
        const auto io = procfs_keyed(text);
        record.pr_ioch = procfs_key(io, "rchar", 0) + procfs_key(io, "wchar", 0);
        record.pr_sysc = procfs_key(io, "syscr", 0) + procfs_key(io, "syscw", 0);
        record.pr_inblk = procfs_key(io, "read_bytes", 0) / 512;
        record.pr_oublk = procfs_key(io, "write_bytes", 0) / 512;
    }
    *usage = record;
    return 0;
}

int sol_getpriority(pid_t pid, int *nice) {
    if (!nice || pid < 0) {
        errno = EINVAL;
        return -1;
    }
    ProcfsStat stat;
    if (procfs_read_stat(SolPath("/proc/") + std::to_string(pid), stat) != 0) return -1;
    *nice = static_cast<int>(stat.field(19));
    return 0;
}

int sol_list_pids(std::vector<pid_t> &pids) {
    pids.clear();
    const std::string proc = SolPath("/proc");
    DIR *dir = opendir(proc.c_str());
    if (!dir) return -1;
    while (const dirent *entry = readdir(dir)) {
        if (procfs_all_digits(entry->d_name)) pids.push_back(static_cast<pid_t>(std::atol(entry->d_name)));
    }
    closedir(dir);
    return 0;
}
