// Process information, thread and usage records from Linux /proc/<pid>
// (stat, statm, status, io, cmdline, task) below the layer's root.
#include "sol_platform.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/resource.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "sol_sources.h"

namespace {

// Reads the whole text of an open file from its start with one read where
// it fits: a read shorter than its room is the whole file (procfs gives a
// file's text in one piece; a plain file is short only at its end). The
// room grows, and the file is read again, while the text fills it. False
// with errno set.
bool procfs_pread(int fd, std::string &text) {
    std::size_t room = std::max<std::size_t>(text.capacity(), 1024);
    for (;;) {
        text.resize(room);
        const ssize_t n = ::pread(fd, text.data(), room, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            text.clear();
            return false;
        }
        if (static_cast<std::size_t>(n) < room) {
            text.resize(static_cast<std::size_t>(n));
            return true;
        }
        room *= 2;
    }
}

// Reads a whole small file; false with errno set when it cannot be opened.
bool procfs_slurp(const std::string &path, std::string &text) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool read = procfs_pread(fd, text);
    const int error = errno;
    ::close(fd);
    errno = error;
    return read;
}

bool procfs_all_digits(const char *text) {
    if (!text || !*text) return false;
    for (const char *c = text; *c; ++c)
        if (!std::isdigit(static_cast<unsigned char>(*c))) return false;
    return true;
}

bool procfs_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// The fields of /proc/<pid>/stat: the name is everything between the first
// '(' and the last ')', so names holding blanks or parentheses read right;
// field n of the file (from 1) is the word rest[n - 3] after the name. The
// words point into `text`, which the record keeps.
struct ProcfsStat {
    std::string text;
    std::string name;
    std::vector<const char *> rest;
    long long field(int n) const {
        const auto i = static_cast<std::size_t>(n - 3);
        return i < rest.size() ? std::strtoll(rest[i], nullptr, 10) : 0;
    }
    unsigned long long ufield(int n) const {
        const auto i = static_cast<std::size_t>(n - 3);
        return i < rest.size() ? std::strtoull(rest[i], nullptr, 10) : 0;
    }
    char state() const { return rest.empty() ? '?' : rest[0][0]; }
};

// Splits stat.text (read by the caller) into the name and the words after it.
bool procfs_parse_stat(ProcfsStat &stat) {
    const std::string &text = stat.text;
    const auto open = text.find('(');
    const auto close = text.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open) return false;
    stat.name.assign(text, open + 1, close - open - 1);
    stat.rest.clear();
    const char *c = text.c_str() + close + 1;
    for (;;) {
        while (*c && procfs_blank(*c)) ++c;
        if (!*c) break;
        stat.rest.push_back(c);
        while (*c && !procfs_blank(*c)) ++c;
    }
    return stat.rest.size() >= 2;   // state and parent at least
}

// The number at `index` of the "Key:\tvalue ..." line of /proc/<pid>/status
// (or "key: value" of io): the words after the colon that begin with a
// digit, up to the first that does not; `fallback` when the line or the
// number is not there.
unsigned long long procfs_key(std::string_view text, std::string_view key, std::size_t index,
                              unsigned long long fallback = 0) {
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        const std::string_view line = text.substr(at, end - at);
        at = end + 1;
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos || line.substr(0, colon) != key) continue;
        std::size_t i = colon + 1;
        for (std::size_t n = 0;; ++n) {
            while (i < line.size() && procfs_blank(line[i])) ++i;
            if (i >= line.size() || !std::isdigit(static_cast<unsigned char>(line[i]))) return fallback;
            unsigned long long value = 0;
            std::size_t j = i;
            // strtoull's value of the word's leading digits (saturating).
            for (; j < line.size() && std::isdigit(static_cast<unsigned char>(line[j])); ++j) {
                const unsigned digit = static_cast<unsigned>(line[j] - '0');
                value = value > (~0ULL - digit) / 10 ? ~0ULL : value * 10 + digit;
            }
            if (n == index) return value;
            while (j < line.size() && !procfs_blank(line[j])) ++j;
            i = j;
        }
    }
    return fallback;
}

// A process scan of the collector reads each process's stat and status once
// and the uptime once: between SolProcScanBegin and SolProcScanEnd the texts
// read last are kept for the same process id.
struct ProcfsScan {
    bool active = false;
    bool reuse = false;   // a process that has not run since its last whole reading is answered from it
    pid_t pid = -1;
    bool have_stat = false, have_status = false, have_uptime = false;
    bool parsed = false;
    ProcfsStat stat;
    std::string status;
    double uptime = 0.0;
};
thread_local ProcfsScan procfs_scan;

void procfs_scan_switch(pid_t pid) {
    if (procfs_scan.pid == pid) return;
    procfs_scan.pid = pid;
    procfs_scan.have_stat = procfs_scan.have_status = procfs_scan.parsed = false;
}

// Whether /proc below the layer's root is procfs (the running system)
// rather than a fixture tree of plain files.
bool procfs_live() {
    thread_local std::string root;
    thread_local bool known = false, live = false;
    if (!known || root != SolGetRoot()) {
        root = SolGetRoot();
        struct statfs fs {};
        live = ::statfs(SolPath("/proc").c_str(), &fs) == 0 && fs.f_type == PROC_SUPER_MAGIC;
        known = true;
    }
    return live;
}

// On the running system a scan keeps each process's stat and statm files,
// and the io files of its threads, open from scan to scan and reads them
// again from offset 0: procfs makes a file's text afresh at every read from
// its start. A descriptor stays bound to the process it was opened for:
// once that process is gone a read fails (ESRCH), and a new process given
// the same id is never read through it. Descriptors are kept up to a cap
// well below the soft limit on open files, so that the program always has
// descriptors for its own files and sockets; past the cap, and on a fixture
// tree (plain files its tests rewrite), a file is opened, read and closed.
struct ProcfsThreadFile {
    pid_t tid = 0;
    int fd = -1;                    // task/<tid>/io; -1 when not kept
};

// How much a process had run (its schedstat: nanoseconds on a processor and
// times it was put on one). The kernel moves both on whenever it puts the
// process on a processor and takes it off again.
struct ProcfsRun {
    unsigned long long ns = 0, runs = 0;
    bool operator==(const ProcfsRun &) const = default;
};

// A process's figures as its last whole reading found them, with what it
// had run as that reading began and the I/O of its ended threads it added.
struct ProcfsFigures {
    ProcfsRun run;
    psinfo_t info{};
    prusage_t usage{};
    solsrc::ThreadIo ended;
};

struct ProcfsKept {
    int stat = -1;
    int statm = -1;
    int schedstat = -1;                 // kept for a process of one thread
    std::vector<ProcfsThreadFile> io;   // the threads of the last listing, in its order
    unsigned long long scan = 0;        // the last scan that read it
    std::unique_ptr<ProcfsFigures> last;   // its last whole reading, where a later one may answer with it
};

constexpr std::size_t kProcfsKeptMost = 4096;    // each holds a page of the kernel's
constexpr rlim_t kProcfsFileLimit = 16384;      // the soft limit raised to, at most

struct ProcfsKeptTable {
    std::unordered_map<pid_t, ProcfsKept> processes;
    std::size_t open = 0;           // descriptors held
    std::size_t cap = 0;            // descriptors it may hold; 0 on a fixture tree
    std::string root;               // the layer's root the descriptors were opened below
    bool live = false;              // that root's /proc is procfs
    unsigned long long scan = 0;    // scans begun

    ProcfsKeptTable() = default;
    ProcfsKeptTable(const ProcfsKeptTable &) = delete;
    ProcfsKeptTable &operator=(const ProcfsKeptTable &) = delete;
    ~ProcfsKeptTable() { Clear(); }

    void Close(int &fd) {
        if (fd < 0) return;
        ::close(fd);
        fd = -1;
        --open;
    }
    void Close(ProcfsKept &files) {
        Close(files.stat);
        Close(files.statm);
        Close(files.schedstat);
        for (ProcfsThreadFile &thread : files.io) Close(thread.fd);
        files.io.clear();
        files.last.reset();
    }
    void Forget(pid_t pid) {
        const auto at = processes.find(pid);
        if (at == processes.end()) return;
        Close(at->second);
        processes.erase(at);
    }
    void Clear() {
        for (auto &[pid, files] : processes) Close(files);
        processes.clear();
    }
    bool Room() const { return procfs_scan.active && open < cap; }
    // The entry of a process, null when none is kept; the descriptors of
    // another root are let go first.
    ProcfsKept *Find(pid_t pid) {
        if (processes.empty()) return nullptr;
        if (root != SolGetRoot()) {
            Clear();
            return nullptr;
        }
        const auto at = processes.find(pid);
        return at == processes.end() ? nullptr : &at->second;
    }
};
thread_local ProcfsKeptTable procfs_kept;

// Raises the soft limit on open files towards the hard one, once.
void procfs_raise_file_limit() {
    static bool raised = false;
    if (raised) return;
    raised = true;
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return;
    const rlim_t want = limit.rlim_max == RLIM_INFINITY ? kProcfsFileLimit : std::min(limit.rlim_max, kProcfsFileLimit);
    if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < want) {
        limit.rlim_cur = want;
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
}

// At the start of a scan: whether descriptors can be kept below the root,
// and how many.
void procfs_kept_begin() {
    ProcfsKeptTable &kept = procfs_kept;
    if (kept.root != SolGetRoot() || kept.scan == 0) {
        kept.Clear();
        kept.root = SolGetRoot();
        kept.live = procfs_live();
        if (kept.live) procfs_raise_file_limit();
    }
    ++kept.scan;
    kept.cap = 0;
    rlimit limit{};
    if (kept.live && ::getrlimit(RLIMIT_NOFILE, &limit) == 0) {
        // A quarter of the limit, and at least 256, stays free.
        const rlim_t soft = limit.rlim_cur == RLIM_INFINITY ? kProcfsFileLimit : limit.rlim_cur;
        const rlim_t spare = std::max<rlim_t>(256, soft / 4);
        kept.cap = soft > spare ? std::min<std::size_t>(kProcfsKeptMost, static_cast<std::size_t>(soft - spare)) : 0;
    }
}

// At the end of a scan: the descriptors of processes it did not meet (gone
// from /proc) are closed.
void procfs_kept_end() {
    ProcfsKeptTable &kept = procfs_kept;
    for (auto at = kept.processes.begin(); at != kept.processes.end();) {
        if (at->second.scan == kept.scan) {
            ++at;
            continue;
        }
        kept.Close(at->second);
        at = kept.processes.erase(at);
    }
}

// The text of /proc/<pid>/stat: through the process's kept descriptor, or
// opened (and kept where there is room in a scan). False with errno set;
// ENOENT also when the kept descriptor's process is gone and no other has
// its id.
bool procfs_stat_text(pid_t pid, const std::string &dir, std::string &text) {
    ProcfsKeptTable &kept = procfs_kept;
    if (ProcfsKept *files = kept.Find(pid)) {
        if (procfs_pread(files->stat, text)) {
            files->scan = kept.scan;
            return true;
        }
        // Its process is gone: the id may be a new process's, opened anew.
        kept.Forget(pid);
    }
    const int fd = ::open((dir + "/stat").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool read = procfs_pread(fd, text);
    if (read && kept.Room() && kept.root == SolGetRoot()) {
        ProcfsKept &files = kept.processes[pid];
        files.stat = fd;
        files.scan = kept.scan;
        ++kept.open;
        return true;
    }
    const int error = errno;
    ::close(fd);
    errno = error;
    return read;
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

double procfs_seconds(const timestruc_t &t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9; }

timestruc_t procfs_seconds_time(double seconds) {
    timestruc_t t{};
    if (seconds < 0) seconds = 0;
    t.tv_sec = static_cast<time_t>(seconds);
    t.tv_nsec = static_cast<long>((seconds - static_cast<double>(t.tv_sec)) * 1e9);
    return t;
}

// Linux state letters as the thread states of the record.
void procfs_state(char c, lwpsinfo_t &lwp) {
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
    // A thread that is ending (PF_EXITING in the flags) has done its work
    // before Linux shows it as a zombie: it reads as one from then on.
    constexpr unsigned long long kProcfsExiting = 0x4;
    procfs_state((stat.ufield(9) & kProcfsExiting) ? 'Z' : stat.state(), lwp);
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
    if (!procfs_slurp(dir + "/stat", stat.text)) return -1;
    if (!procfs_parse_stat(stat)) {
        errno = EIO;
        return -1;
    }
    return 0;
}

// The stat record of a process (not of one of its threads): read once a scan.
int procfs_process_stat(pid_t pid, const std::string &dir, const ProcfsStat *&stat) {
    thread_local ProcfsStat single;
    if (!procfs_scan.active) {
        stat = &single;
        if (!procfs_stat_text(pid, dir, single.text)) return -1;
        if (procfs_parse_stat(single)) return 0;
        errno = EIO;
        return -1;
    }
    procfs_scan_switch(pid);
    stat = &procfs_scan.stat;
    if (procfs_scan.have_stat) {
        if (procfs_scan.parsed) return 0;
        errno = EIO;
        return -1;
    }
    if (!procfs_stat_text(pid, dir, procfs_scan.stat.text)) return -1;   // not kept: tried again
    procfs_scan.have_stat = true;
    procfs_scan.parsed = procfs_parse_stat(procfs_scan.stat);
    if (procfs_scan.parsed) return 0;
    errno = EIO;
    return -1;
}

// The status text of a process, read once a scan; null when unreadable.
const std::string *procfs_process_status(pid_t pid, const std::string &dir) {
    thread_local std::string single;
    if (!procfs_scan.active) return procfs_slurp(dir + "/status", single) ? &single : nullptr;
    procfs_scan_switch(pid);
    if (!procfs_scan.have_status) {
        if (!procfs_slurp(dir + "/status", procfs_scan.status)) return nullptr;
        procfs_scan.have_status = true;
    }
    return &procfs_scan.status;
}

bool procfs_uptime(double &seconds) {
    if (!procfs_scan.active) return solsrc::Uptime(seconds);
    if (!procfs_scan.have_uptime) {
        procfs_scan.uptime = 0.0;
        solsrc::Uptime(procfs_scan.uptime);
        procfs_scan.have_uptime = true;
    }
    seconds = procfs_scan.uptime;
    return true;
}

// The text of io files, kept from file to file.
thread_local std::string procfs_io_text;

// Adds the figures of an io file's text.
void procfs_add_io(std::string_view io, solsrc::ThreadIo &to) {
    to += {procfs_key(io, "rchar", 0), procfs_key(io, "wchar", 0), procfs_key(io, "syscr", 0),
           procfs_key(io, "syscw", 0), procfs_key(io, "read_bytes", 0), procfs_key(io, "write_bytes", 0)};
}

// Adds the figures of one io file; false when it cannot be read.
bool procfs_read_io(const std::string &path, solsrc::ThreadIo &to) {
    if (!procfs_slurp(path, procfs_io_text)) return false;
    procfs_add_io(procfs_io_text, to);
    return true;
}

// The io files of a process's threads through kept descriptors.
enum class ProcfsKeptIo {
    read,         // the figures of at least one thread were added
    unreadable,   // none may be read by this process (another's process)
    gone,         // the process is gone
    not_kept,     // no descriptor is kept for the process
};

// Reads a thread's io file into procfs_io_text: 1 read, 0 not ours to read
// (the check is made at every read, so the descriptor is kept), -1 the
// thread is gone or the file failed otherwise.
int procfs_thread_io(int fd) {
    if (procfs_pread(fd, procfs_io_text)) return 1;
    return errno == EACCES || errno == EPERM ? 0 : -1;
}

// The figures of the kept threads, when they are still the process's
// threads (as many as stat says it has, each still there); not_kept when
// they must be listed again.
ProcfsKeptIo procfs_kept_threads_io(const ProcfsKept &files, int threads, solsrc::ThreadIo &io) {
    if (files.io.size() != static_cast<std::size_t>(std::max(threads, 1))) return ProcfsKeptIo::not_kept;
    solsrc::ThreadIo sum;
    bool any = false;
    for (const ProcfsThreadFile &thread : files.io) {
        const int read = thread.fd < 0 ? -1 : procfs_thread_io(thread.fd);
        if (read < 0) return ProcfsKeptIo::not_kept;
        if (read > 0) {
            procfs_add_io(procfs_io_text, sum);
            any = true;
        }
    }
    io += sum;
    return any ? ProcfsKeptIo::read : ProcfsKeptIo::unreadable;
}

ProcfsKeptIo procfs_kept_io(pid_t pid, const std::string &tasks, int threads, solsrc::ThreadIo &io) {
    ProcfsKeptTable &kept = procfs_kept;
    ProcfsKept *files = kept.Find(pid);
    if (!files) return ProcfsKeptIo::not_kept;
    const ProcfsKeptIo known = procfs_kept_threads_io(*files, threads, io);
    if (known != ProcfsKeptIo::not_kept) return known;
    // The threads of now: one, else those of the task folder.
    std::vector<pid_t> tids;
    if (threads <= 1) {
        tids.push_back(pid);
    } else if (DIR *d = opendir(tasks.c_str())) {
        while (const dirent *entry = readdir(d))
            if (procfs_all_digits(entry->d_name)) tids.push_back(static_cast<pid_t>(std::atol(entry->d_name)));
        closedir(d);
    }
    std::vector<ProcfsThreadFile> now;
    now.reserve(tids.size());
    bool opened = false, any = false;
    solsrc::ThreadIo sum;
    for (const pid_t tid : tids) {
        ProcfsThreadFile file{tid, -1};
        const auto old = std::find_if(files->io.begin(), files->io.end(),
                                      [tid](const ProcfsThreadFile &t) { return t.tid == tid; });
        if (old != files->io.end()) std::swap(file.fd, old->fd);
        int read = file.fd < 0 ? -1 : procfs_thread_io(file.fd);
        if (read < 0) {
            kept.Close(file.fd);
            const int fd = ::open((tasks + std::to_string(tid) + "/io").c_str(), O_RDONLY | O_CLOEXEC);
            read = fd < 0 ? -1 : procfs_thread_io(fd);
            if (read >= 0 && kept.Room()) {
                file.fd = fd;
                ++kept.open;
            } else if (fd >= 0) {
                ::close(fd);
            }
            opened = opened || read >= 0;
        }
        if (read > 0) {
            procfs_add_io(procfs_io_text, sum);
            any = true;
        }
        now.push_back(file);
    }
    for (ProcfsThreadFile &thread : files->io) kept.Close(thread.fd);
    files->io = std::move(now);
    // Files opened by their paths are the kept process's while that process
    // still reads after the opening (its id is not given again while it is
    // there).
    thread_local std::string check;
    if ((opened || tids.empty()) && !procfs_pread(files->stat, check)) {
        kept.Forget(pid);
        return ProcfsKeptIo::gone;
    }
    io += sum;
    return any ? ProcfsKeptIo::read : ProcfsKeptIo::unreadable;
}

// What the live threads of a process read and wrote themselves. The io file
// of the process also holds what its ended threads did and everything its
// children did that it waited for; each thread's own file holds its own
// work only. A tree without thread folders (a fixture) gives the process's
// file as its own. Only the owner (or a privileged reader) may read io: the
// figures are 0 otherwise, and the record is still good. False when the
// process is gone (its kept descriptor says so).
bool procfs_own_io(pid_t pid, const std::string &dir, int threads, solsrc::ThreadIo &io) {
    const std::string tasks = dir + "/task/";
    switch (procfs_kept_io(pid, tasks, threads, io)) {
    case ProcfsKeptIo::read: return true;
    case ProcfsKeptIo::gone: return false;
    case ProcfsKeptIo::unreadable: return true;   // the process's own file is no more ours to read
    case ProcfsKeptIo::not_kept:
        if (threads <= 1) {
            if (procfs_read_io(tasks + std::to_string(pid) + "/io", io)) return true;
        } else if (DIR *d = opendir(tasks.c_str())) {
            bool any = false;
            while (const dirent *entry = readdir(d))
                if (procfs_all_digits(entry->d_name)) any = procfs_read_io(tasks + entry->d_name + "/io", io) || any;
            closedir(d);
            if (any) return true;
        }
        break;
    }
    io = solsrc::ThreadIo{};
    procfs_read_io(dir + "/io", io);
    return true;
}

// The image and resident sizes of a process on the running system from its
// statm, which the kernel makes as it makes the memory lines of status (stat
// gives the resident size from counters that may lag): 1 read, 0 not read,
// -1 the process is gone.
int procfs_statm_sizes(pid_t pid, const std::string &dir, psinfo_t &record) {
    ProcfsKeptTable &kept = procfs_kept;
    thread_local std::string text;
    ProcfsKept *files = kept.Find(pid);
    bool read = false;
    if (files && files->statm >= 0) {
        read = procfs_pread(files->statm, text);
        if (!read && errno == ESRCH) {
            kept.Forget(pid);
            return -1;
        }
        if (!read) kept.Close(files->statm);
    }
    if (!read) {
        const int fd = ::open((dir + "/statm").c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return 0;
        read = procfs_pread(fd, text);
        // Opened by its path: the kept process's while that process still
        // reads after the opening.
        thread_local std::string check;
        if (read && files && !procfs_pread(files->stat, check)) {
            ::close(fd);
            kept.Forget(pid);
            return -1;
        }
        if (read && files && kept.Room()) {
            files->statm = fd;
            ++kept.open;
        } else {
            ::close(fd);
        }
        if (!read) return 0;
    }
    char *end = nullptr;
    const unsigned long long size = std::strtoull(text.c_str(), &end, 10);
    if (end == text.c_str()) return 0;
    const char *at = end;
    const unsigned long long resident = std::strtoull(at, &end, 10);
    if (end == at) return 0;
    const auto page_kb = static_cast<unsigned long long>(std::max(1L, solsrc::PageSize() / 1024));
    record.pr_size = size * page_kb;
    record.pr_rssize = resident * page_kb;
    return 1;
}

// The parts of the information record that stat gives; the sizes as stat
// gives them (where status has no memory lines: kernel threads, zombies).
void procfs_info_from_stat(pid_t pid, const ProcfsStat &stat, psinfo_t &record) {
    record = psinfo_t{};
    record.pr_pid = pid;
    record.pr_zoneid = GLOBAL_ZONEID;
    std::snprintf(record.pr_fname, sizeof record.pr_fname, "%s", stat.name.c_str());
    record.pr_ppid = static_cast<pid_t>(stat.field(4));
    record.pr_nlwp = static_cast<int>(std::max(1LL, stat.field(20)));
    const long long tty = stat.field(7);
    record.pr_ttydev = tty == 0 ? PRNODEV : static_cast<dev_t>(tty);
    const auto page_kb = static_cast<unsigned long long>(std::max(1L, solsrc::PageSize() / 1024));
    record.pr_size = stat.ufield(23) / 1024;
    record.pr_rssize = stat.ufield(24) * page_kb;
    procfs_fill_lwp(stat, 1, procfs_boot_time(), record.pr_lwp);
    record.pr_start = record.pr_lwp.pr_start;
    record.pr_time = record.pr_lwp.pr_time;
}

// The parts of the usage record that stat gives.
void procfs_usage_from_stat(const ProcfsStat &stat, prusage_t &record) {
    record = prusage_t{};
    record.pr_count = static_cast<int>(std::max(1LL, stat.field(20)));
    record.pr_create = procfs_ticks_time(stat.ufield(22));
    record.pr_utime = procfs_ticks_time(stat.ufield(14));
    record.pr_stime = procfs_ticks_time(stat.ufield(15));
    record.pr_minf = stat.ufield(10);
    record.pr_majf = stat.ufield(12);
}

// The usage record's I/O: the threads' own, and what its ended threads did
// (also into *ended_io where asked). False when the process is gone.
bool procfs_usage_io(pid_t pid, const std::string &dir, prusage_t &record, solsrc::ThreadIo *ended_io = nullptr) {
    solsrc::ThreadIo io;
    if (!procfs_own_io(pid, dir, record.pr_count, io)) return false;
    solsrc::ThreadIo ended;
    if (solsrc::EndedThreadsIo(pid, ended)) io += ended;
    if (ended_io) *ended_io = ended;
    record.pr_rchar = io.rchar;
    record.pr_wchar = io.wchar;
    record.pr_syscr = io.syscr;
    record.pr_syscw = io.syscw;
    record.pr_rbytes = io.rbytes;
    record.pr_wbytes = io.wbytes;
    record.pr_ioch = io.rchar + io.wchar;
    record.pr_sysc = io.syscr + io.syscw;
    record.pr_inblk = io.rbytes / 512;
    record.pr_oublk = io.wbytes / 512;
    return true;
}

// A scan's reading of how much a process has run, through a descriptor
// kept beside its stat.
enum class ProcfsRunRead {
    read,      // read; its figures are read whole (it ran, or no reading may answer for it)
    opened,    // read through a descriptor opened now by its path
    idle,      // it has not run since its last whole reading, which answers
    unknown,   // not read: no descriptor is kept for it, or it has threads
};

bool procfs_parse_run(const std::string &text, ProcfsRun &run) {
    char *end = nullptr;
    run.ns = std::strtoull(text.c_str(), &end, 10);
    if (end == text.c_str()) return false;
    const char *at = end;
    std::strtoull(at, &end, 10);   // its waits for a processor
    if (end == at) return false;
    at = end;
    run.runs = std::strtoull(at, &end, 10);
    // A kernel that keeps no such figures gives zeros.
    return end != at && (run.ns > 0 || run.runs > 0);
}

// Whether the last whole reading of a process may stand for it while the
// process has not run: one thread (the schedstat of the process is that of
// its first thread) that was off the processors (the times of one that is
// on a processor move on when it is taken off; stat's are made afresh) and
// the same I/O of its ended threads.
bool procfs_may_stand(pid_t pid, const ProcfsFigures &last) {
    if (last.info.pr_nlwp != 1 || last.info.pr_lwp.pr_state == SRUN) return false;
    solsrc::ThreadIo ended;
    solsrc::EndedThreadsIo(pid, ended);
    return ended == last.ended;
}

ProcfsRunRead procfs_run_of(pid_t pid, ProcfsRun &run, ProcfsKept *&files) {
    ProcfsKeptTable &kept = procfs_kept;
    files = procfs_scan.active ? kept.Find(pid) : nullptr;
    if (!files) return ProcfsRunRead::unknown;
    thread_local std::string text;
    if (files->schedstat >= 0) {
        if (!procfs_pread(files->schedstat, text)) {
            // Its process is gone: the id may be a new process's, read whole.
            if (errno == ESRCH) kept.Forget(pid);
            files = nullptr;
            return ProcfsRunRead::unknown;
        }
        if (!procfs_parse_run(text, run)) return ProcfsRunRead::unknown;
        if (procfs_scan.reuse && files->last && files->last->run == run && procfs_may_stand(pid, *files->last)) {
            files->scan = kept.scan;
            return ProcfsRunRead::idle;
        }
        return ProcfsRunRead::read;
    }
    // Opened for a process of one thread at its last reading, where there is
    // room; it is the kept process's when its stat still reads after the
    // opening (which the whole reading that follows does).
    if (!files->last || files->last->info.pr_nlwp != 1 || !kept.Room()) return ProcfsRunRead::unknown;
    const int fd = ::open((SolPath("/proc/") + std::to_string(pid) + "/schedstat").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return ProcfsRunRead::unknown;
    if (!procfs_pread(fd, text) || !procfs_parse_run(text, run)) {
        ::close(fd);
        return ProcfsRunRead::unknown;
    }
    files->schedstat = fd;
    ++kept.open;
    return ProcfsRunRead::opened;
}

// Keeps a whole reading of a process whose files are kept, with what it had
// run as the reading began (not known: a reading of its own, so that the
// next one reads how much it ran first).
void procfs_remember(pid_t pid, const ProcfsRun &run, const psinfo_t &info, const prusage_t &usage,
                     const solsrc::ThreadIo &ended) {
    ProcfsKept *files = procfs_scan.active ? procfs_kept.Find(pid) : nullptr;
    if (!files) return;
    if (info.pr_nlwp != 1) procfs_kept.Close(files->schedstat);
    if (!files->last) files->last = std::make_unique<ProcfsFigures>();
    ProcfsFigures &last = *files->last;
    last.run = run;
    last.info = info;
    last.usage = usage;
    last.ended = ended;
}

}  // namespace

int sol_read_psinfo_noargs(pid_t pid, psinfo_t *info) {
    if (!info || pid < 0) {
        errno = EINVAL;
        return -1;
    }
    const std::string dir = SolPath("/proc/") + std::to_string(pid);
    const ProcfsStat *read = nullptr;
    if (procfs_process_stat(pid, dir, read) != 0) return -1;
    psinfo_t record;
    procfs_info_from_stat(pid, *read, record);
    const std::string *status_text = procfs_process_status(pid, dir);
    const std::string_view status = status_text ? std::string_view(*status_text) : std::string_view();
    record.pr_uid = static_cast<uid_t>(procfs_key(status, "Uid", 0));
    record.pr_euid = static_cast<uid_t>(procfs_key(status, "Uid", 1, record.pr_uid));
    record.pr_gid = static_cast<gid_t>(procfs_key(status, "Gid", 0));
    record.pr_egid = static_cast<gid_t>(procfs_key(status, "Gid", 1, record.pr_gid));
    // Kernel threads have no memory lines: the figures of stat then.
    record.pr_size = procfs_key(status, "VmSize", 0, record.pr_size);
    record.pr_rssize = procfs_key(status, "VmRSS", 0, record.pr_rssize);
    // Linux has no zones: every process is in the global zone. A fixture
    // tree may put a process in another zone with a file "zone".
    std::string zone;
    if (*SolGetRoot() && procfs_slurp(dir + "/zone", zone)) record.pr_zoneid = std::atoi(zone.c_str());
    *info = record;
    return 0;
}

int sol_read_psargs(pid_t pid, psinfo_t *info) {
    if (!info || pid < 0) {
        errno = EINVAL;
        return -1;
    }
    thread_local std::string args;   // kept from process to process
    if (procfs_slurp(SolPath("/proc/") + std::to_string(pid) + "/cmdline", args) && !args.empty()) {
        while (!args.empty() && args.back() == '\0') args.pop_back();
        for (char &c : args)
            if (c == '\0') c = ' ';
    } else {
        args = info->pr_fname;   // kernel threads and zombies have no argument list
    }
    std::snprintf(info->pr_psargs, sizeof info->pr_psargs, "%s", args.c_str());
    return 0;
}

int sol_read_psinfo(pid_t pid, psinfo_t *info) {
    if (sol_read_psinfo_noargs(pid, info) != 0) return -1;
    return sol_read_psargs(pid, info);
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
    if (lwpid == 1) {
        const ProcfsStat *stat = nullptr;
        if (procfs_process_stat(pid, dir, stat) != 0) return -1;
        procfs_fill_lwp(*stat, lwpid, procfs_boot_time(), *info);
        return 0;
    }
    thread_local ProcfsStat stat;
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
    const ProcfsStat *read = nullptr;
    if (procfs_process_stat(pid, dir, read) != 0) return -1;
    prusage_t record;
    procfs_usage_from_stat(*read, record);
    double up = 0;
    procfs_uptime(up);
    record.pr_tstamp = procfs_seconds_time(up);
    record.pr_rtime = procfs_seconds_time(up - procfs_seconds(record.pr_create));
    if (const std::string *status = procfs_process_status(pid, dir)) {
        record.pr_vctx = procfs_key(*status, "voluntary_ctxt_switches", 0);
        record.pr_ictx = procfs_key(*status, "nonvoluntary_ctxt_switches", 0);
    }
    if (!procfs_usage_io(pid, dir, record)) {
        errno = ENOENT;
        return -1;
    }
    *usage = record;
    return 0;
}

int sol_read_figures(pid_t pid, psinfo_t *info, prusage_t *usage) {
    if (!info || !usage || pid < 0) {
        errno = EINVAL;
        return -1;
    }
    // What the process had run is read before its figures: whatever it does
    // after this shows in the next reading's run.
    ProcfsRun run;
    ProcfsKept *files = nullptr;
    switch (procfs_run_of(pid, run, files)) {
    case ProcfsRunRead::idle:
        *info = files->last->info;
        *usage = files->last->usage;
        return 0;
    case ProcfsRunRead::read:
    case ProcfsRunRead::opened:
    case ProcfsRunRead::unknown: break;
    }
    const std::string dir = SolPath("/proc/") + std::to_string(pid);
    const ProcfsStat *read = nullptr;
    if (procfs_process_stat(pid, dir, read) != 0) return -1;
    psinfo_t figures;
    procfs_info_from_stat(pid, *read, figures);
    prusage_t used;
    procfs_usage_from_stat(*read, used);
    const int sizes = procfs_live() ? procfs_statm_sizes(pid, dir, figures) : 0;
    if (sizes < 0) {
        errno = ENOENT;
        return -1;
    }
    if (sizes == 0) {
        // A fixture tree's stat need not agree with its status: the sizes
        // are taken where the information record takes them.
        if (const std::string *status = procfs_process_status(pid, dir)) {
            figures.pr_size = procfs_key(*status, "VmSize", 0, figures.pr_size);
            figures.pr_rssize = procfs_key(*status, "VmRSS", 0, figures.pr_rssize);
        }
    }
    solsrc::ThreadIo ended;
    if (!procfs_usage_io(pid, dir, used, &ended)) {
        errno = ENOENT;
        return -1;
    }
    procfs_remember(pid, run, figures, used, ended);
    *info = figures;
    *usage = used;
    return 0;
}

int sol_getpriority(pid_t pid, int *nice) {
    if (!nice || pid < 0) {
        errno = EINVAL;
        return -1;
    }
    const ProcfsStat *stat = nullptr;
    if (procfs_process_stat(pid, SolPath("/proc/") + std::to_string(pid), stat) != 0) return -1;
    *nice = static_cast<int>(stat->field(19));
    return 0;
}

int sol_process_clock(timestruc_t *now) {
    if (!now) {
        errno = EFAULT;
        return -1;
    }
    // Start times are the boot time and the time since boot at the start:
    // now is the same boot time and the time since boot now.
    const auto boot = static_cast<time_t>(procfs_boot_time());
    if (*SolGetRoot()) {
        double up = 0;
        if (!solsrc::Uptime(up)) return -1;
        *now = procfs_seconds_time(up);
    } else if (clock_gettime(CLOCK_BOOTTIME, now) != 0) {
        return -1;
    }
    now->tv_sec += boot;
    return 0;
}

void SolProcScanBegin(bool reuse_idle) {
    procfs_scan = ProcfsScan{};
    procfs_scan.active = true;
    procfs_scan.reuse = reuse_idle;
    procfs_kept_begin();
}

void SolProcScanEnd() {
    if (procfs_scan.active) procfs_kept_end();
    procfs_scan.active = false;
    procfs_scan.pid = -1;
}

int sol_list_pids(std::vector<pid_t> &pids) {
    pids.clear();
    // The directory of /proc stays open from one list to the next (read
    // again from its start), while the layer's root stays the same.
    thread_local std::string open_path;
    thread_local DIR *dir = nullptr;
    const std::string proc = SolPath("/proc");
    if (dir && open_path == proc) {
        rewinddir(dir);
    } else {
        if (dir) closedir(dir);
        dir = opendir(proc.c_str());
        open_path = dir ? proc : std::string();
        if (!dir) return -1;
    }
    while (const dirent *entry = readdir(dir)) {
        if (procfs_all_digits(entry->d_name)) pids.push_back(static_cast<pid_t>(std::atol(entry->d_name)));
    }
    return 0;
}
