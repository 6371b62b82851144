// The accounting of processes that end, answered from Linux taskstats over
// generic netlink (or, on a fixture tree, from the file proc/exitacct).
//
// The kernel sends one record when a thread ends; the last thread of a
// process marks its record (AGROUP). Each record holds what that thread did,
// so a process's last account is the sum of the records of its threads that
// ended while the accounting was open. The records of threads of a process
// that lives on are kept here until the process ends: sol_read_usage adds
// their I/O to what the live threads did.
#include "sol_platform.h"

#include <fcntl.h>
#include <linux/acct.h>
#include <linux/genetlink.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <linux/taskstats.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>
#include <sstream>
#include <string>
#include <unordered_map>

#include "sol_sources.h"

namespace {

// What the threads of one process did, summed.
struct ExitSums {
    uint64_t utime_us = 0, stime_us = 0, minflt = 0, majflt = 0, blkio = 0;
    solsrc::ThreadIo io;
    bool leader_seen = false;
    std::string leader_name;
    time_t leader_start = 0;
};

struct ExitState {
    std::mutex lock;
    bool open = false;
    bool fixture = false;
    int fd = -1;
    std::uint16_t family = 0;
    std::unordered_map<pid_t, ExitSums> threads;   // ended threads of live processes, by process
    std::vector<prexit_t> pending;   // accounts taken from the socket, not yet read
    int overflows = 0;               // times the socket said it dropped accounts, since the last read
    int pending_lost = 0;            // accounts dropped for want of room in `pending`, since the last read
    int reads = 0;
    std::uint32_t drops = 0;       // the socket's count of messages it dropped, at the last read
    bool drops_counted = false;    // the system tells that count
    // How the processors' busy ticks split into user and system time since
    // the previous drain that needed it (exit_machine_user_part).
    uint64_t machine_user = 0, machine_system = 0;   // the ticks at that drain
    double user_part = 1.0;
    bool user_part_taken = false;                    // taken in this drain
};

ExitState &exit_state() {
    static ExitState state;
    return state;
}

// The socket's buffer holds the accounts that come while the reader is away
// (an account takes about 2.4 KB of it; the kernel doubles what is asked):
// 32 MB hold some 27,000, twenty seconds of a machine that starts 1,400
// processes a second. VANTREL_EXITACCT_BUFFER (bytes, 4096 to 1 GB) sets
// another size.
constexpr int kExitRecvBuffer = 32 << 20;

int exit_buffer_size() {
    const char *text = std::getenv("VANTREL_EXITACCT_BUFFER");
    if (!text || !*text) return kExitRecvBuffer;
    char *end = nullptr;
    const long long size = std::strtoll(text, &end, 10);
    return *end == '\0' && size >= 4096 && size <= (1LL << 30) ? static_cast<int>(size) : kExitRecvBuffer;
}

// ---- Netlink messages -----------------------------------------------------------

struct ExitMessage {
    nlmsghdr header;
    genlmsghdr generic;
    char attributes[256];
};

nlattr *exit_attr_at(void *base) { return static_cast<nlattr *>(base); }

// Sends one generic netlink request with one attribute; 0 or -1 with errno.
int exit_send(int fd, std::uint16_t type, std::uint8_t command, std::uint16_t attr, const void *data,
              std::size_t length, std::uint16_t flags) {
    ExitMessage m{};
    m.header.nlmsg_len = NLMSG_LENGTH(GENL_HDRLEN);
    m.header.nlmsg_type = type;
    m.header.nlmsg_flags = static_cast<std::uint16_t>(NLM_F_REQUEST | flags);
    m.header.nlmsg_pid = 0;
    m.generic.cmd = command;
    m.generic.version = 1;
    if (NLA_HDRLEN + length > sizeof m.attributes) {
        errno = EINVAL;
        return -1;
    }
    nlattr *a = exit_attr_at(m.attributes);
    a->nla_type = attr;
    a->nla_len = static_cast<std::uint16_t>(NLA_HDRLEN + length);
    std::memcpy(reinterpret_cast<char *>(a) + NLA_HDRLEN, data, length);
    m.header.nlmsg_len += NLA_ALIGN(a->nla_len);
    sockaddr_nl to{};
    to.nl_family = AF_NETLINK;
    for (;;) {
        const ssize_t n = sendto(fd, &m, m.header.nlmsg_len, 0, reinterpret_cast<sockaddr *>(&to), sizeof to);
        if (n >= 0) return 0;
        if (errno != EINTR) return -1;
    }
}

// Receives the answer to a request: the family id of a CTRL_CMD_GETFAMILY
// (through *family), or the acknowledgement of a request sent with
// NLM_F_ACK. 0, or -1 with errno (the error the kernel answered).
int exit_answer(int fd, std::uint16_t *family) {
    alignas(nlmsghdr) char buffer[8192];
    for (;;) {
        const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        ssize_t left = n;
        for (auto *h = reinterpret_cast<nlmsghdr *>(buffer); NLMSG_OK(h, static_cast<unsigned>(left));
             h = NLMSG_NEXT(h, left)) {
            if (h->nlmsg_type == NLMSG_ERROR) {
                const auto *e = static_cast<const nlmsgerr *>(NLMSG_DATA(h));
                if (e->error == 0) return 0;
                errno = -e->error;
                return -1;
            }
            if (!family || h->nlmsg_type != GENL_ID_CTRL) continue;
            const int length = static_cast<int>(h->nlmsg_len) - static_cast<int>(NLMSG_LENGTH(GENL_HDRLEN));
            char *at = static_cast<char *>(NLMSG_DATA(h)) + GENL_HDRLEN;
            for (int left = length; left >= static_cast<int>(NLA_HDRLEN);) {
                const nlattr *a = exit_attr_at(at);
                if (a->nla_len < NLA_HDRLEN || a->nla_len > left) break;
                if (a->nla_type == CTRL_ATTR_FAMILY_ID && a->nla_len >= NLA_HDRLEN + sizeof(std::uint16_t)) {
                    std::memcpy(family, at + NLA_HDRLEN, sizeof *family);
                    return 0;
                }
                left -= NLA_ALIGN(a->nla_len);
                at += NLA_ALIGN(a->nla_len);
            }
        }
    }
}

// The processors the kernel reports on ("0-7"): the online ones.
std::string exit_online_cpus() {
    std::string line;
    if (solsrc::ReadFileAt("/sys/devices/system/cpu/online", line)) {
        line = line.substr(0, line.find('\n'));
        if (!line.empty()) return line;
    }
    const long n = ::sysconf(_SC_NPROCESSORS_ONLN);
    return "0-" + std::to_string(n > 1 ? n - 1 : 0);
}

// The socket's count of the messages it dropped for want of room (each an
// account of a thread that ended); false where the system does not tell it.
bool exit_socket_drops(int fd, std::uint32_t &drops) {
    std::uint32_t meminfo[SK_MEMINFO_VARS] = {};
    socklen_t length = sizeof meminfo;
    if (getsockopt(fd, SOL_SOCKET, SO_MEMINFO, meminfo, &length) != 0 ||
        length < (SK_MEMINFO_DROPS + 1) * sizeof(std::uint32_t))
        return false;
    drops = meminfo[SK_MEMINFO_DROPS];
    return true;
}

int exit_open_netlink(ExitState &s) {
    const int fd = socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_GENERIC);
    if (fd < 0) {
        if (errno == EAFNOSUPPORT || errno == EPROTONOSUPPORT) errno = ENOSYS;
        return -1;
    }
    auto fail = [fd](int error) {
        ::close(fd);
        errno = error;
        return -1;
    };
    // A larger buffer than the default holds the accounts of a busy
    // machine's scan interval; forcing it needs the privilege the
    // registration needs too.
    const int buffer = exit_buffer_size();
    if (setsockopt(fd, SOL_SOCKET, SO_RCVBUFFORCE, &buffer, sizeof buffer) != 0)
        setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
    // The answers to the requests below come at once; a bound on the wait
    // all the same.
    const timeval wait{2, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    sockaddr_nl local{};
    local.nl_family = AF_NETLINK;
    if (bind(fd, reinterpret_cast<sockaddr *>(&local), sizeof local) != 0) return fail(errno);
    const char name[] = TASKSTATS_GENL_NAME;
    std::uint16_t family = 0;
    if (exit_send(fd, GENL_ID_CTRL, CTRL_CMD_GETFAMILY, CTRL_ATTR_FAMILY_NAME, name, sizeof name, 0) != 0 ||
        exit_answer(fd, &family) != 0 || family == 0)
        return fail(errno == ENOENT || errno == 0 ? ENOSYS : errno);
    const std::string cpus = exit_online_cpus();
    if (exit_send(fd, family, TASKSTATS_CMD_GET, TASKSTATS_CMD_ATTR_REGISTER_CPUMASK, cpus.c_str(), cpus.size() + 1,
                  NLM_F_ACK) != 0 ||
        exit_answer(fd, nullptr) != 0)
        return fail(errno == EACCES ? EPERM : errno);
    s.fd = fd;
    s.family = family;
    s.drops = 0;
    s.drops_counted = exit_socket_drops(fd, s.drops);
    return 0;
}

// ---- Records ----------------------------------------------------------------------

timestruc_t exit_us_time(uint64_t us) {
    timestruc_t t{};
    t.tv_sec = static_cast<time_t>(us / 1000000);
    t.tv_nsec = static_cast<long>(us % 1000000) * 1000;
    return t;
}

// The account of a process from the sums of its threads.
prexit_t exit_account(pid_t pid, pid_t ppid, uid_t uid, gid_t gid, const std::string &name, time_t start,
                      uint64_t life_us, const ExitSums &sums, bool calls_exact) {
    prexit_t e{};
    psinfo_t &info = e.info;
    info.pr_pid = pid;
    info.pr_ppid = ppid;
    info.pr_uid = info.pr_euid = uid;
    info.pr_gid = info.pr_egid = gid;
    info.pr_zoneid = GLOBAL_ZONEID;
    info.pr_ttydev = PRNODEV;
    std::snprintf(info.pr_fname, sizeof info.pr_fname, "%s", name.c_str());
    std::snprintf(info.pr_psargs, sizeof info.pr_psargs, "%s", name.c_str());
    info.pr_start.tv_sec = start;
    prusage_t &u = e.usage;
    u.pr_count = 1;
    u.pr_rtime = exit_us_time(life_us);
    u.pr_utime = exit_us_time(sums.utime_us);
    u.pr_stime = exit_us_time(sums.stime_us);
    u.pr_minf = sums.minflt;
    u.pr_majf = sums.majflt;
    u.pr_rchar = sums.io.rchar;
    u.pr_wchar = sums.io.wchar;
    u.pr_syscr = sums.io.syscr;
    u.pr_syscw = sums.io.syscw;
    u.pr_rbytes = sums.io.rbytes;
    u.pr_wbytes = sums.io.wbytes;
    u.pr_ioch = sums.io.rchar + sums.io.wchar;
    u.pr_sysc = sums.io.syscr + sums.io.syscw;
    u.pr_inblk = sums.io.rbytes / 512;
    u.pr_oublk = sums.io.wbytes / 512;
    e.pr_calls_exact = calls_exact ? 1 : 0;
    e.pr_blkio = sums.blkio;
    return e;
}

// A thread's run time in nanoseconds, where delay accounting gives it (0
// otherwise). The kernel brings the run time up to date when the thread
// leaves a processor or a clock tick finds it running, not as it ends: its
// last turn on a processor is counted to its last tick, which a short
// process mostly never met. A thread that never waited for anything (no
// switch of its own: it was only ever ready to run, as most short processes
// are) ran all its life but for its waits for a processor, which delay
// accounting counts; its run is then that.
double exit_run_ns(const taskstats &ts) {
    double run = static_cast<double>(ts.cpu_run_virtual_total);
    if (ts.cpu_count > 0 && ts.nvcsw == 0) {
        const double life = static_cast<double>(ts.ac_etime) * 1000.0;
        const double waited = static_cast<double>(ts.cpu_delay_total);
        if (life > waited) run = std::max(run, life - waited);
    }
    return run;
}

// The processors' busy ticks: user and nice, and system and interrupts, as
// the machine's records count them. False where they cannot be read.
bool exit_machine_ticks(uint64_t &user, uint64_t &system) {
    solsrc::ProcStat stat;
    if (!solsrc::ReadProcStat(stat)) return false;
    user = system = 0;
    for (const solsrc::CpuTicks &cpu : stat.cpus) {
        user += cpu.user + cpu.nice;
        system += cpu.system + cpu.irq + cpu.softirq;
    }
    return true;
}

// The user part of the processors' busy ticks since the previous drain that
// asked (or the opening), read once a drain: the share of a run no tick
// sampled. A process too short for a tick mostly runs in the kernel (its
// fork, exec and end), which the processors' ticks see where such processes
// are many. The last share while the ticks stand.
double exit_machine_user_part(ExitState &s) {
    if (s.user_part_taken) return s.user_part;
    s.user_part_taken = true;
    uint64_t user = 0, system = 0;
    if (!exit_machine_ticks(user, system)) return s.user_part;
    if (user < s.machine_user || system < s.machine_system) s.machine_user = s.machine_system = 0;
    const uint64_t new_user = user - s.machine_user, new_system = system - s.machine_system;
    if (new_user + new_system > 0)
        s.user_part = static_cast<double>(new_user) / static_cast<double>(new_user + new_system);
    s.machine_user = user;
    s.machine_system = system;
    return s.user_part;
}

// Where that share starts, as the accounting opens: the ticks of now, and
// the share since boot until the processors have ticked again.
void exit_machine_ticks_begin(ExitState &s) {
    s.machine_user = s.machine_system = 0;
    s.user_part = 1.0;
    s.user_part_taken = false;
    exit_machine_user_part(s);
    s.user_part_taken = false;
}

// One thread's record: added to its process's sums; the last thread of a
// process gives the process's account.
void exit_take_record(ExitState &s, const taskstats &ts, pid_t attr_pid, pid_t attr_tgid,
                      const timestruc_t &arrived, std::vector<prexit_t> &ended) {
    const pid_t thread = ts.ac_pid ? static_cast<pid_t>(ts.ac_pid) : attr_pid;
    // Kernels before version 12 of the record do not name the process of a
    // thread: its own id stands for it then.
    pid_t process = ts.version >= 12 && ts.ac_tgid ? static_cast<pid_t>(ts.ac_tgid) : attr_tgid;
    if (process <= 0) process = thread;
    ExitSums &sums = s.threads[process];
    // The user and system times are what the clock ticks found the thread
    // doing. With delay accounting on, the kernel also gives the thread's
    // run time (exit_run_ns): then that, shared as the ticks share it, or,
    // where no tick found it, as the processors' ticks shared their busy
    // time meanwhile.
    uint64_t user = ts.ac_utime, system = ts.ac_stime;
    const double run_ns = exit_run_ns(ts);
    if (run_ns > 0) {
        const double run_us = run_ns / 1000.0;
        const double ticks = static_cast<double>(user) + static_cast<double>(system);
        const double user_part = ticks > 0 ? static_cast<double>(user) / ticks : exit_machine_user_part(s);
        user = static_cast<uint64_t>(std::llround(run_us * user_part));
        system = static_cast<uint64_t>(std::llround(run_us)) - std::min(user, static_cast<uint64_t>(std::llround(run_us)));
    }
    sums.utime_us += user;
    sums.stime_us += system;
    sums.minflt += ts.ac_minflt;
    sums.majflt += ts.ac_majflt;
    // Counted only while delay accounting is on (0 otherwise).
    sums.blkio += ts.blkio_count;
    sums.io += {ts.read_char, ts.write_char, ts.read_syscalls, ts.write_syscalls, ts.read_bytes, ts.write_bytes};
    const time_t begun = ts.version >= 10 && ts.ac_btime64 ? static_cast<time_t>(ts.ac_btime64)
                                                         : static_cast<time_t>(ts.ac_btime);
    if (thread == process) {
        sums.leader_seen = true;
        sums.leader_name.assign(ts.ac_comm, strnlen(ts.ac_comm, sizeof ts.ac_comm));
        sums.leader_start = begun;
    }
    if (!(ts.ac_flag & AGROUP)) return;
    const uint64_t life_us = ts.version >= 12 && ts.ac_tgetime ? ts.ac_tgetime : ts.ac_etime;
    // The process began its lifetime before this thread ended.
    const time_t end = begun + static_cast<time_t>(ts.ac_etime / 1000000);
    const time_t start = sums.leader_seen ? sums.leader_start : end - static_cast<time_t>(life_us / 1000000);
    const std::string name =
        sums.leader_seen ? sums.leader_name : std::string(ts.ac_comm, strnlen(ts.ac_comm, sizeof ts.ac_comm));
    ended.push_back(exit_account(process, static_cast<pid_t>(ts.ac_ppid), ts.ac_uid, ts.ac_gid, name, start, life_us,
                                 sums, false));
    ended.back().pr_ended = arrived;
    s.threads.erase(process);
}

// The nested record of an AGGR_PID or AGGR_TGID attribute.
void exit_take_aggregate(ExitState &s, const char *at, int length, const timestruc_t &arrived,
                         std::vector<prexit_t> &ended) {
    pid_t pid = 0, tgid = 0;
    const taskstats *found = nullptr;
    taskstats copy{};
    for (int left = length; left >= static_cast<int>(NLA_HDRLEN);) {
        const auto *a = reinterpret_cast<const nlattr *>(at);
        if (a->nla_len < NLA_HDRLEN || a->nla_len > left) break;
        const char *data = at + NLA_HDRLEN;
        const std::size_t size = a->nla_len - NLA_HDRLEN;
        if (a->nla_type == TASKSTATS_TYPE_PID && size >= sizeof(std::uint32_t)) {
            std::uint32_t v;
            std::memcpy(&v, data, sizeof v);
            pid = static_cast<pid_t>(v);
        } else if (a->nla_type == TASKSTATS_TYPE_TGID && size >= sizeof(std::uint32_t)) {
            std::uint32_t v;
            std::memcpy(&v, data, sizeof v);
            tgid = static_cast<pid_t>(v);
        } else if (a->nla_type == TASKSTATS_TYPE_STATS) {
            // An older kernel sends a shorter record: what it lacks reads 0,
            // but for the thread's own switches, which are then not known.
            std::memcpy(&copy, data, std::min(size, sizeof copy));
            if (size < offsetof(taskstats, nvcsw) + sizeof copy.nvcsw) copy.nvcsw = ~std::uint64_t{0};
            found = &copy;
        }
        left -= NLA_ALIGN(a->nla_len);
        at += NLA_ALIGN(a->nla_len);
    }
    // A process's whole record (AGGR_TGID) holds only delay figures: the
    // threads' records are summed instead.
    if (found && pid) exit_take_record(s, *found, pid, tgid, arrived, ended);
}

// The accounts lost since the last read: what the socket dropped, or, where
// it does not tell, one for each time it said that it dropped some.
int exit_count_lost(ExitState &s, int overflows) {
    std::uint32_t drops = 0;
    if (!s.drops_counted || !exit_socket_drops(s.fd, drops)) return overflows;
    const std::uint32_t lost = drops - s.drops;   // modulo 2^32, as the socket counts
    s.drops = drops;
    if (lost == 0) return overflows;
    constexpr auto most = static_cast<std::uint32_t>(std::numeric_limits<int>::max());
    return static_cast<int>(std::min(lost, most));
}

// What the accounts waiting to be read may hold: beyond it, accounts are
// dropped and counted as lost.
constexpr std::size_t kExitPendingMost = 1 << 18;

// Takes the accounts the socket holds into s.pending, each stamped with when
// it was taken: as many messages a call as there are rooms, so that the
// few a wait brings are one call.
constexpr unsigned kExitRooms = 16;
constexpr std::size_t kExitRoomBytes = 16384;   // an account is some 600 bytes, a thread group's 1,200

int exit_drain_netlink(ExitState &s) {
    alignas(nlmsghdr) static char rooms[kExitRooms][kExitRoomBytes];
    static iovec parts[kExitRooms];
    static mmsghdr messages[kExitRooms];
    static std::vector<prexit_t> taken;
    s.user_part_taken = false;
    for (;;) {
        for (unsigned i = 0; i < kExitRooms; ++i) {
            parts[i] = {rooms[i], sizeof rooms[i]};
            messages[i] = mmsghdr{};
            messages[i].msg_hdr.msg_iov = &parts[i];
            messages[i].msg_hdr.msg_iovlen = 1;
        }
        const int got = recvmmsg(s.fd, messages, kExitRooms, MSG_DONTWAIT, nullptr);
        if (got < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
            if (errno == ENOBUFS) {
                ++s.overflows;
                continue;
            }
            return -1;
        }
        timestruc_t arrived{};
        sol_process_clock(&arrived);
        taken.clear();
        for (int m = 0; m < got; ++m) {
            char *buffer = rooms[m];
            ssize_t left = static_cast<ssize_t>(messages[m].msg_len);
            for (auto *h = reinterpret_cast<nlmsghdr *>(buffer); NLMSG_OK(h, static_cast<unsigned>(left));
                 h = NLMSG_NEXT(h, left)) {
                if (h->nlmsg_type != s.family || h->nlmsg_len < NLMSG_LENGTH(GENL_HDRLEN)) continue;
                const auto *g = static_cast<const genlmsghdr *>(NLMSG_DATA(h));
                if (g->cmd != TASKSTATS_CMD_NEW) continue;
                const char *at = static_cast<const char *>(NLMSG_DATA(h)) + GENL_HDRLEN;
                int length = static_cast<int>(h->nlmsg_len - NLMSG_LENGTH(GENL_HDRLEN));
                while (length >= static_cast<int>(NLA_HDRLEN)) {
                    const auto *a = reinterpret_cast<const nlattr *>(at);
                    if (a->nla_len < NLA_HDRLEN || a->nla_len > length) break;
                    if (a->nla_type == TASKSTATS_TYPE_AGGR_PID)
                        exit_take_aggregate(s, at + NLA_HDRLEN, a->nla_len - NLA_HDRLEN, arrived, taken);
                    length -= NLA_ALIGN(a->nla_len);
                    at += NLA_ALIGN(a->nla_len);
                }
            }
        }
        for (const prexit_t &account : taken) {
            if (s.pending.size() < kExitPendingMost) s.pending.push_back(account);
            else ++s.pending_lost;
        }
        // Fewer than the rooms: the socket is empty (or holds an error, which
        // the next call answers; the wait wakes for it).
        if (static_cast<unsigned>(got) < kExitRooms) return 0;
    }
}

// ---- Fixture trees --------------------------------------------------------------

// proc/exitacct of a fixture tree: one ended process a line, "pid ppid uid
// gid name start_ticks life_us utime_us stime_us minflt majflt rchar wchar
// syscr syscw read_bytes write_bytes [blkio [taken_us]]"; read once, then
// emptied. Its call counts are taken as Linux gives them (rounded down to
// 1024s); taken_us, microseconds since boot, is when the account was taken
// (its `pr_ended`; not known where left out or 0).
int exit_read_fixture(std::vector<prexit_t> &ended) {
    const std::string path = SolPath("/proc/exitacct");
    std::string text;
    if (!solsrc::ReadFileAt(path, text)) return -1;
    const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd >= 0) ::close(fd);
    solsrc::ProcStat stat;
    const uint64_t btime = solsrc::ReadProcStat(stat) ? stat.btime : 0;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream in(line);
        long pid = 0, ppid = 0;
        unsigned long uid = 0, gid = 0;
        std::string name;
        uint64_t start_ticks = 0, life_us = 0;
        ExitSums sums;
        if (!(in >> pid >> ppid >> uid >> gid >> name >> start_ticks >> life_us >> sums.utime_us >> sums.stime_us >>
              sums.minflt >> sums.majflt >> sums.io.rchar >> sums.io.wchar >> sums.io.syscr >> sums.io.syscw >>
              sums.io.rbytes >> sums.io.wbytes))
            continue;
        if (!(in >> sums.blkio)) sums.blkio = 0;
        uint64_t taken_us = 0;
        if (!(in >> taken_us)) taken_us = 0;
        const auto start = static_cast<time_t>(btime + start_ticks / 100);
        ended.push_back(exit_account(static_cast<pid_t>(pid), static_cast<pid_t>(ppid), static_cast<uid_t>(uid),
                                     static_cast<gid_t>(gid), name, start, life_us, sums, false));
        if (taken_us > 0) {
            ended.back().pr_ended = exit_us_time(taken_us);
            ended.back().pr_ended.tv_sec += static_cast<time_t>(btime);
        }
    }
    return 0;
}

bool exit_process_exists(pid_t pid) {
    struct stat st {};
    return ::stat(SolPath(("/proc/" + std::to_string(pid)).c_str()).c_str(), &st) == 0;
}

}  // namespace

namespace solsrc {

bool EndedThreadsIo(pid_t pid, ThreadIo &io) {
    ExitState &s = exit_state();
    std::lock_guard<std::mutex> guard(s.lock);
    if (!s.open) return false;
    const auto at = s.threads.find(pid);
    if (at == s.threads.end()) return false;
    io = at->second.io;
    return true;
}

}  // namespace solsrc

int sol_exitacct_open() {
    ExitState &s = exit_state();
    std::lock_guard<std::mutex> guard(s.lock);
    if (s.open) return 0;
    s.threads.clear();
    s.reads = 0;
    if (*SolGetRoot()) {
        struct stat st {};
        if (::stat(SolPath("/proc/exitacct").c_str(), &st) != 0) {
            errno = ENOSYS;
            return -1;
        }
        s.fixture = true;
        s.open = true;
        return 0;
    }
    if (exit_open_netlink(s) != 0) return -1;
    s.fixture = false;
    s.open = true;
    exit_machine_ticks_begin(s);
    return 0;
}

int sol_exitacct_fd() {
    ExitState &s = exit_state();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.open && !s.fixture ? s.fd : -1;
}

int sol_exitacct_take() {
    ExitState &s = exit_state();
    std::lock_guard<std::mutex> guard(s.lock);
    if (!s.open) {
        errno = EBADF;
        return -1;
    }
    return s.fixture ? 0 : exit_drain_netlink(s);
}

bool sol_exitacct_is_open() {
    ExitState &s = exit_state();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.open;
}

int sol_exitacct_read(std::vector<prexit_t> &ended, int *lost) {
    if (lost) *lost = 0;
    ExitState &s = exit_state();
    std::lock_guard<std::mutex> guard(s.lock);
    if (!s.open) {
        errno = EBADF;
        return -1;
    }
    if (s.fixture) return exit_read_fixture(ended);
    const int result = exit_drain_netlink(s);
    ended.insert(ended.end(), s.pending.begin(), s.pending.end());
    s.pending.clear();
    const int overflowed = exit_count_lost(s, s.overflows) + s.pending_lost;
    s.overflows = s.pending_lost = 0;
    if (lost) *lost = overflowed;
    // The threads of a process whose last record was lost would stay here
    // for ever: now and then, and after a loss, those of processes that are
    // gone are let go.
    if ((++s.reads % 64 == 0 || overflowed > 0) && !s.threads.empty()) {
        for (auto it = s.threads.begin(); it != s.threads.end();)
            it = exit_process_exists(it->first) ? std::next(it) : s.threads.erase(it);
    }
    return result;
}

void sol_exitacct_close() {
    ExitState &s = exit_state();
    std::lock_guard<std::mutex> guard(s.lock);
    if (s.fd >= 0) {
        const std::string cpus = exit_online_cpus();
        exit_send(s.fd, s.family, TASKSTATS_CMD_GET, TASKSTATS_CMD_ATTR_DEREGISTER_CPUMASK, cpus.c_str(),
                  cpus.size() + 1, 0);
        ::close(s.fd);
    }
    s.fd = -1;
    s.family = 0;
    s.open = false;
    s.fixture = false;
    s.threads.clear();
    s.pending.clear();
    s.overflows = s.pending_lost = 0;
}
