// The measurement as a new user would check it: a load of known shape on
// this machine, recorded by the collector at -poll 200 -dump 5 from a root
// of the test's own, reduced by the analyzer into a MERG file. The load's
// processes burn a fixed CPU time and make a fixed number of 64 KiB reads of
// a file of their own that bypass the page cache (O_DIRECT), some living
// several intervals, some 0.1 s (mostly between two scans) of a program that
// only ever runs short (nothing to learn a transfer size from), some of them
// given the id of one that ended a moment before. The MERG file must hold
// what they did: their CPU seconds, their reads and transfer size, each
// one's lifetime, and the time the dumps covered.
//
// It needs the kernel's exit accounting (taskstats over generic netlink,
// which asks for root), the kernel's delay accounting (without it the exit
// accounts give CPU times as the clock ticks sampled them, not exactly, and
// no count of a process's waits for the disk: the test turns it on while it
// runs and back off after) and a temporary folder on a disk; a process is
// given the id of one that ended through clone3 (else kernel.ns_last_pid),
// as root. Without them a test is skipped, saying why.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "sol_platform.h"
#include "delay_accounting.h"
#include "test_support.h"
#include "zkd_records.h"

namespace {

// What the load's processes are called: a name of this run's own, so that
// the load of another run of this test on the machine is not taken for it.
std::string LoadName() { return "vtfid_" + std::to_string(getpid()) + "_"; }
constexpr std::size_t kReadSize = 64 * 1024;
constexpr int kFileChunks = 32;                   // a file of 2 MiB, read round and round

std::string FidelityHost() {
    char host[256] = {};
    gethostname(host, sizeof host - 1);
    if (char *dot = std::strchr(host, '.')) *dot = '\0';
    return host;
}

double MonotonicSeconds() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// What one process of the load was asked to do, and what it reports back.
struct LoadShape {
    double cpu = 0;      // seconds of CPU
    int reads = 0;       // 64 KiB reads
    double life = 0;     // seconds it lives at least
    int bursts = 1;      // the CPU time is burnt in this many runs
};

double BootSeconds() {
    timespec t{};
    clock_gettime(CLOCK_BOOTTIME, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

struct LoadReport {
    pid_t pid = 0;
    char name[32] = {};  // the name it ran under
    double cpu = 0;      // CLOCK_PROCESS_CPUTIME_ID at its end
    double life = 0;     // from its first instruction to its end
    double ended = 0;    // CLOCK_BOOTTIME at its end
    double lifetime = 0; // from when the system made it to its end (the test's)
    int reads = 0;
    int failed = 0;
};

// The numbers of a process's stat file from field 3 on.
std::vector<unsigned long long> StatFields(pid_t pid) {
    const std::string stat = vtest::ReadFile("/proc/" + (pid ? std::to_string(pid) : std::string("self")) + "/stat");
    const std::size_t close = stat.rfind(')');
    std::vector<unsigned long long> fields;
    for (std::size_t at = close == std::string::npos ? stat.size() : close + 2; at < stat.size();) {
        const std::size_t end = std::min(stat.find(' ', at), stat.size());
        fields.push_back(std::strtoull(stat.c_str() + at, nullptr, 10));
        at = end + 1;
    }
    return fields;
}

// Where this process keeps its argument list (fields 48 and 49 of its stat
// file): a child of it has the list in the same place.
std::pair<char *, char *> ArgumentArea() {
    const std::vector<unsigned long long> fields = StatFields(0);
    if (fields.size() < 47) return {nullptr, nullptr};
    return {reinterpret_cast<char *>(fields[45]), reinterpret_cast<char *>(fields[46])};
}

// When a process was made, in seconds since boot (field 22 of its stat file).
double StartedSinceBoot(pid_t pid) {
    const std::vector<unsigned long long> fields = StatFields(pid);
    const long ticks = sysconf(_SC_CLK_TCK);
    return fields.size() < 20 || ticks <= 0 ? 0.0 : static_cast<double>(fields[19]) / static_cast<double>(ticks);
}

// The child's argument list becomes the load's name alone (the collector
// reads it as the process's command), and then so does its program name: a
// new program name tells the collector to read the arguments again, as after
// an exec, so they are whole by then. Nothing is read here: the load's only
// reads are its own.
void RenameArguments(std::pair<char *, char *> area, const std::string &name) {
    auto [begin, end] = area;
    if (begin && end > begin + name.size()) {
        std::memset(begin, 0, static_cast<std::size_t>(end - begin));
        std::memcpy(begin, name.data(), name.size());
    }
    prctl(PR_SET_NAME, name.c_str(), 0, 0, 0);
}

// The work of one process of the load; never returns.
[[noreturn]] void RunLoad(const LoadShape &shape, const std::string &file, int report_fd,
                          std::pair<char *, char *> arguments, const std::string &name) {
    const double started = MonotonicSeconds();
    RenameArguments(arguments, name);
    LoadReport report;
    report.pid = getpid();
    std::snprintf(report.name, sizeof report.name, "%s", name.c_str());
    void *buffer = nullptr;
    const int fd = shape.reads > 0 ? open(file.c_str(), O_RDONLY | O_DIRECT) : -1;
    if (shape.reads > 0 && (fd < 0 || posix_memalign(&buffer, 4096, kReadSize) != 0)) report.failed = 1;
    volatile double sink = 0;
    // The reads are spread over its life; the CPU time is burnt in runs of
    // tens of milliseconds at even steps (runs of a few milliseconds between
    // sleeps are what the kernel's clock ticks sample worst, and the
    // machine's CPU times are those ticks).
    const int steps = std::max(shape.reads, 1);
    const int per_burst = std::max(steps / std::max(shape.bursts, 1), 1);
    for (int i = 0; i < steps && !report.failed; ++i) {
        if (i % per_burst == 0) {
            const double cpu_target = shape.cpu * std::min(i / per_burst + 1, shape.bursts) / shape.bursts;
            while (CpuSeconds() < cpu_target)
                for (int k = 0; k < 200000; ++k) sink = sink + k * 0.5;
        }
        if (i < shape.reads) {
            const off_t at = static_cast<off_t>(i % kFileChunks) * static_cast<off_t>(kReadSize);
            if (pread(fd, buffer, kReadSize, at) != static_cast<ssize_t>(kReadSize)) report.failed = 1;
            else ++report.reads;
        }
        const double due = started + shape.life * (i + 1) / steps;
        const double rest = due - MonotonicSeconds();
        if (rest > 0) usleep(static_cast<useconds_t>(rest * 1e6));
    }
    report.cpu = CpuSeconds();
    report.life = MonotonicSeconds() - started;
    report.ended = BootSeconds();
    const ssize_t written = write(report_fd, &report, sizeof report);
    _exit(written == static_cast<ssize_t>(sizeof report) ? 0 : 1);
}

struct FidelityRoot {
    vtest::TempDir root;
    FidelityRoot() {
        for (const char *d : {"data", "logs", "tmp", "settings", "bin"}) mkdir(root.file(d).c_str(), 0755);
    }
    // FIDELITY_KEEP=<folder>: the root of a test that failed is copied there
    // (its collector file, log and MERG files), to be reduced again.
    ~FidelityRoot() {
        const char *keep = std::getenv("FIDELITY_KEEP");
        if (!keep || !*keep || !::testing::Test::HasFailure()) return;
        const std::filesystem::path to = std::filesystem::path(keep) /
            (std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "." +
             std::to_string(getpid()) + "." + std::to_string(std::time(nullptr)));
        std::error_code error;
        std::filesystem::create_directories(to, error);
        std::filesystem::copy(root.path(), to, std::filesystem::copy_options::recursive, error);
        std::fprintf(stderr, "fidelity root kept in %s%s%s\n", to.c_str(), error ? ": " : "",
                     error ? error.message().c_str() : "");
    }
    std::string Log() const { return LatestIn("logs", ".log"); }
    std::string DataFile() const { return LatestIn("data", ".zkd-1"); }
    std::vector<std::string> Args(const std::vector<std::string> &extra) const {
        std::vector<std::string> args{vtest::BuiltProgram("tezo_ruzidoz"), "-rootdir", root.path(), "-nofork",
                                      "-user", "root", "-retain", "0", "-hostname", FidelityHost()};
        args.insert(args.end(), extra.begin(), extra.end());
        return args;
    }

  private:
    std::string LatestIn(const char *folder, const std::string &suffix) const {
        std::string found;
        for (const std::string &name : vtest::DirNames(root.file(folder)))
            if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
                found = root.file(std::string(folder) + "/" + name);
        return found;
    }
};

// The times of the interval records of a data file.
std::vector<std::time_t> IntervalTimes(const std::string &path) {
    std::vector<std::time_t> times;
    if (path.empty() || !vtest::FileExists(path)) return times;
    for (const ZkdRawRecord &r : ReadZkdRecords(path))
        if (r.type == 7) times.push_back(r.Int(0));
    return times;
}

// Waits (bounded) until the file holds `n` interval records.
bool WaitForDumps(const FidelityRoot &r, std::size_t n, int seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < end) {
        if (IntervalTimes(r.DataFile()).size() >= n) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

// Waits (bounded) until the collector's first dump is written whole: its
// process records are in the file (the test's own among them), so that
// whatever ends from now on is written with a later dump, which the
// reduction reads (the first only starts its intervals).
bool WaitForFirstDump(const FidelityRoot &r, int seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < end) {
        bool interval = false;
        if (!r.DataFile().empty() && vtest::FileExists(r.DataFile()))
            for (const ZkdRawRecord &record : ReadZkdRecords(r.DataFile())) {
                if (record.type == 7) interval = true;
                if (interval && record.type == 4 && ParseProcess(record).pid == getpid()) return true;
            }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

// Why the test cannot run here, or "".
std::string FidelityUnavailable(const std::string &folder) {
    if (geteuid() != 0) return "the kernel's exit accounting needs root";
    if (sol_exitacct_open() != 0) return std::string("no exit accounting here: ") + std::strerror(errno);
    sol_exitacct_close();
    const std::string probe = folder + "/probe";
    vtest::WriteFile(probe, std::string(kReadSize, 'x'));
    const int fd = open(probe.c_str(), O_RDONLY | O_DIRECT);
    if (fd < 0) return std::string("reads past the page cache (O_DIRECT) refused here: ") + std::strerror(errno);
    // The read must reach a disk: the kernel counts its bytes as the
    // process's storage reads (not on a folder in memory).
    auto read_bytes = [] {
        const std::string io = vtest::ReadFile("/proc/self/io");
        const std::size_t at = io.find("read_bytes:");
        return at == std::string::npos ? 0ULL : std::strtoull(io.c_str() + at + 11, nullptr, 10);
    };
    const unsigned long long before = read_bytes();
    void *buffer = nullptr;
    bool read_ok = posix_memalign(&buffer, 4096, kReadSize) == 0 &&
                   pread(fd, buffer, kReadSize, 0) == static_cast<ssize_t>(kReadSize);
    std::free(buffer);
    close(fd);
    unlink(probe.c_str());
    if (read_ok && read_bytes() - before < kReadSize) return "the temporary folder is not on a disk";
    if (!read_ok) return "a read past the page cache failed here";
    return "";
}

// A MERG file as this test reads it: each data record's values by field id
// (the first appearance of an id), through the file's declarations.
struct MergRecord {
    int type = 0;
    std::map<int, std::string> values;
    double real(int id) const {
        const auto at = values.find(id);
        return at == values.end() ? 0.0 : std::strtod(at->second.c_str(), nullptr);
    }
    std::string text(int id) const {
        const auto at = values.find(id);
        return at == values.end() ? std::string() : at->second;
    }
};

std::vector<MergRecord> ReadMerg(const std::string &path) {
    // Continued lines joined, in one pass (a busy machine's file holds
    // hundreds of thousands of them).
    const std::string stored = vtest::ReadFile(path);
    std::string text;
    text.reserve(stored.size());
    for (std::size_t at = 0; at < stored.size();) {
        const std::size_t cut = stored.find("\\\n", at);
        text.append(stored, at, cut == std::string::npos ? std::string::npos : cut - at);
        if (cut == std::string::npos) break;
        at = cut + 2;
    }
    std::map<int, std::vector<int>> declared;
    std::vector<MergRecord> records;
    const std::vector<std::string> lines = vtest::Lines(text);
    for (std::size_t l = 1; l < lines.size(); ++l) {
        std::vector<std::string> words;
        for (std::size_t at = 0;;) {
            const std::size_t end = lines[l].find('~', at);
            words.push_back(lines[l].substr(at, end == std::string::npos ? std::string::npos : end - at));
            if (end == std::string::npos) break;
            at = end + 1;
        }
        if (words.size() < 2) continue;
        const int type = std::atoi(words[0].c_str());
        if (type == 21) {
            std::vector<int> &ids = declared[std::atoi(words[1].c_str())];
            for (std::size_t i = 2; i < words.size(); ++i) ids.push_back(std::atoi(words[i].c_str()));
            continue;
        }
        MergRecord record;
        record.type = type;
        const std::vector<int> &ids = declared[type];
        for (std::size_t i = 0; i < ids.size() && i + 1 < words.size(); ++i) record.values.emplace(ids[i], words[i + 1]);
        records.push_back(std::move(record));
    }
    return records;
}

// What the collector file says of the load's processes, dump by dump, what
// they reported and what the collector logged of its exit accounting:
// printed when the model disagrees with the load.
std::string LoadRecordsText(const std::string &path, const std::string &log, const std::string &name,
                            const std::map<std::pair<pid_t, std::string>, LoadReport> &reports) {
    std::string text;
    if (!log.empty())
        for (const std::string &said : vtest::Lines(vtest::ReadFile(log)))
            if (said.find("ccounting") != std::string::npos) text += "log: " + said + "\n";
    char line[320];
    std::map<pid_t, int> pids;
    for (const auto &[key, report] : reports) {
        std::snprintf(line, sizeof line, "load %d %s: lived %.3f s (at work %.3f s), cpu %.3f s, %d reads\n",
                      static_cast<int>(key.first), key.second.c_str(), report.lifetime, report.life, report.cpu,
                      report.reads);
        text += line;
        ++pids[key.first];
    }
    int dump = 0;
    for (const ZkdRawRecord &r : ReadZkdRecords(path)) {
        if (r.type == 7) {
            std::snprintf(line, sizeof line, "dump %d at %d\n", ++dump, r.Int(0));
            text += line;
        }
        if (r.type != 4) continue;
        const ProcFields f = ParseProcess(r);
        const bool named = f.command.find(name) != std::string::npos;
        if (!named && !pids.count(f.pid)) continue;
        std::snprintf(line, sizeof line,
                      "  pid %d status %d scans %d cpu %.3f s read %lld bytes in %lld transfers lived %.3f s "
                      "started %.6f as %s\n",
                      f.pid, f.status, f.scans, static_cast<double>(f.user_ns + f.system_ns) / 1e9,
                      static_cast<long long>(f.read_bytes), static_cast<long long>(f.in_blocks),
                      static_cast<double>(f.lived_us) / 1e6, static_cast<double>(f.start_us) / 1e6, f.command.c_str());
        text += line;
    }
    return text;
}

std::string MergTime(std::time_t t) {
    char text[32] = {};
    tm utc{};
    gmtime_r(&t, &utc);
    std::strftime(text, sizeof text, "%d-%b-%Y:%H:%M", &utc);
    return text;
}

// A file of 2 MiB of the root's for the load's reads, on the disk.
std::string LoadFile(const FidelityRoot &r, const std::string &name, char fill) {
    const std::string path = r.root.file(name);
    vtest::WriteFile(path, std::string(kReadSize * kFileChunks, fill));
    const int fd = open(path.c_str(), O_RDONLY);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
    return path;
}

// The next process made gets the id `pid`, unless another takes it first:
// the kernel's last given id becomes the one before it.
constexpr const char *kLastPid = "/proc/sys/kernel/ns_last_pid";

bool NextPidIs(pid_t pid) {
    const int fd = open(kLastPid, O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const std::string text = std::to_string(pid - 1);
    const bool done = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(fd);
    return done;
}

// A child of this process under the id `want` (fork's answers), or -1
// with errno: EEXIST when the id is taken, ENOSYS or EPERM where the kernel
// gives no choice of id (clone3 with set_tid, root). The id is chosen at
// once: choosing it through kernel.ns_last_pid races with every fork of a
// busy machine while the kernel copies this process.
pid_t ForkAs(pid_t want) {
    struct {
        std::uint64_t flags, pidfd, child_tid, parent_tid, exit_signal, stack, stack_size, tls, set_tid,
            set_tid_size;
    } args{};
    pid_t tid = want;
    args.exit_signal = SIGCHLD;
    args.set_tid = reinterpret_cast<std::uintptr_t>(&tid);
    args.set_tid_size = 1;
    return static_cast<pid_t>(syscall(SYS_clone3, &args, sizeof args));
}

// The processes of a load: each started as a child of the test, which runs
// RunLoad under the name it is given and reports back through a pipe.
class Load {
  public:
    Load() : arguments_(ArgumentArea()) {
        if (pipe(reports_) != 0) reports_[0] = reports_[1] = -1;
    }
    ~Load() {
        for (const pid_t child : running_) {
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
        }
        for (const int fd : reports_)
            if (fd >= 0) close(fd);
    }
    Load(const Load &) = delete;
    Load &operator=(const Load &) = delete;

    // Starts a process of `shape` named `name` (reading `file`). With
    // `want`, only under that id: -1 when it went to another process (the
    // one started then ends at once, having done nothing).
    pid_t Start(const LoadShape &shape, const std::string &file, const std::string &name, pid_t want = 0) {
        pid_t child = want > 0 ? ForkAs(want) : fork();
        // A process's id stays taken while anything holds its files in
        // /proc open (the collector keeps those of the processes it met
        // until a scan finds them gone): a little while (bounded), then.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (want > 0 && child < 0 && errno == EEXIST && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            child = ForkAs(want);
        }
        if (want > 0 && child < 0 && errno != EEXIST) child = NextPidIs(want) ? fork() : -1;
        if (child == 0) {
            if (want > 0 && getpid() != want) _exit(3);
            close(reports_[0]);
            RunLoad(shape, file, reports_[1], arguments_, name);
        }
        if (child < 0) return -1;
        if (want > 0 && child != want) {
            waitpid(child, nullptr, 0);
            return -1;
        }
        running_.push_back(child);
        // A process's lifetime runs from when the system made it, which on
        // a busy machine may be a good while before its first instruction.
        made_[{child, name}] = StartedSinceBoot(child);
        return child;
    }

    // Waits for a process of the load to end; whether it ended well.
    bool Reap(pid_t child) {
        int status = 0;
        const bool reaped = waitpid(child, &status, 0) == child;
        std::erase(running_, child);
        return reaped && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

    // Waits for all of them; what each reported, by id and name.
    std::map<std::pair<pid_t, std::string>, LoadReport> Finish() {
        while (!running_.empty()) EXPECT_TRUE(Reap(running_.front()));
        close(reports_[1]);
        reports_[1] = -1;
        std::map<std::pair<pid_t, std::string>, LoadReport> reports;
        for (LoadReport report; read(reports_[0], &report, sizeof report) == sizeof report;) {
            EXPECT_EQ(report.failed, 0) << report.pid << " " << report.name;
            const auto key = std::make_pair(report.pid, std::string(report.name));
            report.lifetime = made_[key] > 0 ? report.ended - made_[key] : report.life;
            reports[key] = report;
        }
        return reports;
    }

  private:
    int reports_[2] = {-1, -1};
    std::pair<char *, char *> arguments_;
    std::vector<pid_t> running_;
    std::map<std::pair<pid_t, std::string>, double> made_;
};

// Why a process cannot be given the id of one that ended here, or "".
std::string PidChoiceUnavailable() {
    if (geteuid() != 0) return "giving a process a chosen id asks for root";
    // Written with what it holds: the next id stays the one it was.
    std::string last;
    try {
        last = vtest::ReadFile(kLastPid);
    } catch (const std::exception &) {
        return "no kernel.ns_last_pid here";
    }
    const int fd = open(kLastPid, O_WRONLY | O_CLOEXEC);
    if (fd < 0) return std::string("kernel.ns_last_pid is not writable here: ") + std::strerror(errno);
    const bool written = write(fd, last.data(), last.size()) == static_cast<ssize_t>(last.size());
    const int error = errno;
    close(fd);
    if (!written) return std::string("kernel.ns_last_pid refused a write here: ") + std::strerror(error);
    return "";
}

// Two more dumps (the one that writes the last ended processes and one to
// close it), then the collector is stopped; its dumps' times.
std::vector<std::time_t> StopAfterTwoDumps(const FidelityRoot &r, vtest::Background &collector) {
    const std::size_t dumps_so_far = IntervalTimes(r.DataFile()).size();
    EXPECT_TRUE(WaitForDumps(r, dumps_so_far + 2, 30));
    kill(collector.pid(), SIGINT);
    EXPECT_EQ(collector.Wait(), 0);
    return IntervalTimes(r.DataFile());
}

// The analyzer's MERG file of what the collector of a root wrote; empty
// after a failure.
std::vector<MergRecord> ReduceRoot(const FidelityRoot &r, const std::vector<std::time_t> &dumps) {
    if (dumps.empty()) return {};
    const std::string merg = r.root.file("load.merg");
    const auto run = vtest::Run({vtest::BuiltProgram("tezo_rivovav"), "-zkdunix", r.DataFile(), "-begin",
                                 MergTime(dumps.front() - 60), "-end", MergTime(dumps.back() + 120), "-merg", merg},
                                {}, {"VANTREL_LIBRARY=" + vtest::StageRoot(), "TZ=UTC", "LC_ALL=C"});
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    if (run.status != 0 || !vtest::FileExists(merg)) return {};
    return ReadMerg(merg);
}

// What the MERG file holds of one process or a class of them.
struct ModelShare {
    double cpu = 0, lived = 0;                 // seconds
    double user = 0, system = 0;               // the CPU seconds of each kind
    double reads = 0, transfers = 0, bytes = 0;
    int processes = 0;
};

// The model's processes whose command passes `take`, by id and command.
template <typename Take>
std::map<std::pair<pid_t, std::string>, ModelShare> ModelProcesses(const std::vector<MergRecord> &model, Take take) {
    std::map<std::pair<pid_t, std::string>, ModelShare> found;
    ModelShare *process = nullptr;
    for (const MergRecord &record : model) {
        if (record.type == 8) {
            process = nullptr;
            if (!take(record.text(455))) continue;
            const auto pid = static_cast<pid_t>(std::atoll(record.text(401).c_str()));
            process = &found[{pid, record.text(455)}];
            ++process->processes;
            process->cpu += record.real(433);
            process->user += record.real(460);
            process->system += record.real(459);
            process->lived += record.real(413) / 1000.0;
        } else if (record.type == 23 && process) {
            process->reads += record.real(473);
            process->transfers += record.real(471);
            process->bytes += record.real(471) * record.real(475);
        }
    }
    return found;
}

ModelShare Sum(const std::map<std::pair<pid_t, std::string>, ModelShare> &processes) {
    ModelShare sum;
    for (const auto &[key, share] : processes) {
        sum.cpu += share.cpu;
        sum.user += share.user;
        sum.system += share.system;
        sum.lived += share.lived;
        sum.reads += share.reads;
        sum.transfers += share.transfers;
        sum.bytes += share.bytes;
        sum.processes += share.processes;
    }
    return sum;
}

// What the collector wrote of the processes whose command passes `take`,
// user and system seconds apart, in the intervals the model covers (those
// after the first dump, whose records count from each process's start).
struct WrittenSeconds {
    double user = 0, system = 0;
};

template <typename Take>
WrittenSeconds Written(const FidelityRoot &r, Take take) {
    WrittenSeconds written;
    int dumps = 0;
    for (const ZkdRawRecord &raw : ReadZkdRecords(r.DataFile())) {
        if (raw.type == 7) ++dumps;
        if (raw.type != 4 || dumps < 2) continue;
        const ProcFields f = ParseProcess(raw);
        if (!take(f.command)) continue;
        written.user += static_cast<double>(f.user_ns) / 1e9;
        written.system += static_cast<double>(f.system_ns) / 1e9;
    }
    return written;
}

// The model shares the machine's busy time among the processes in proportion
// to their own seconds, user and system time each apart: what it holds of
// every process over what the collector wrote of them, of each kind. The
// machine's busy time is the kernel's tick samples, split into user and
// system; its processes' seconds are their own. On a quiet machine the two
// agree within 2 %. They part where the processors run in short bursts (a
// tick finds few of them: a process that worked 50 us in every 250 us was
// sampled at 0.43 to 0.83 s of the 0.83 to 1.12 s it used), where the host
// takes the processors from the machine (beside 16 tests at once and seven
// fuzzers writing their corpora, the machine showed 0.84 of its processes'
// seconds), and where processes end in the middle of a turn on a processor
// (the kernel's account holds that turn only to its last tick): beside a
// storm of 1,600 processes a second that each wait once and are killed,
// the machine's system time was 1.25 of its processes' and its user time
// 0.97. A process's CPU in the model is then its own of each kind times
// that kind's ratio.
struct MachineShares {
    double user = 0, system = 0;   // of each kind
    double whole = 0;              // of both together
    double Of(const WrittenSeconds &w) const { return w.user * user + w.system * system; }
};

MachineShares MachineShareOfProcessSeconds(const FidelityRoot &r, const std::vector<MergRecord> &model) {
    const ModelShare held = Sum(ModelProcesses(model, [](const std::string &) { return true; }));
    const WrittenSeconds written = Written(r, [](const std::string &) { return true; });
    MachineShares shares;
    if (written.user > 0) shares.user = held.user / written.user;
    if (written.system > 0) shares.system = held.system / written.system;
    if (written.user + written.system > 0) shares.whole = held.cpu / (written.user + written.system);
    return shares;
}

// The kernel's own accounts of this process's children, heard beside the
// collector's: what each of them read from storage and how many times it
// waited for a disk's transfer.
class ChildAccounts {
  public:
    ChildAccounts() : open_(sol_exitacct_open() == 0) {}
    ~ChildAccounts() {
        if (open_) sol_exitacct_close();
    }
    ChildAccounts(const ChildAccounts &) = delete;
    ChildAccounts &operator=(const ChildAccounts &) = delete;
    bool open() const { return open_; }

    // The accounts of the children that ended so far, by id and name; `lost`
    // the accounts the socket dropped (any process's).
    std::map<std::pair<pid_t, std::string>, prexit_t> Take(int &lost) {
        std::vector<prexit_t> ended;
        lost = 0;
        if (open_) sol_exitacct_read(ended, &lost);
        for (const prexit_t &account : ended)
            if (account.info.pr_ppid == getpid()) taken_[{account.info.pr_pid, account.info.pr_fname}] = account;
        return taken_;
    }

  private:
    bool open_ = false;
    std::map<std::pair<pid_t, std::string>, prexit_t> taken_;
};

// The disks' mean read size (bytes a read, all disks together) of the dump
// that last wrote each process of a data file, by id; none for a process of
// a dump without disk records. A process whose account counted no wait for
// the disk has its bytes taken at that size, which is the machine's: beside
// other work on the disk it is not the load's 64 KiB.
std::map<pid_t, double> DumpDiskReadSizes(const std::string &path) {
    std::map<pid_t, double> sizes;
    std::vector<pid_t> pids;
    double reads = 0, bytes = 0;
    auto end_dump = [&] {
        for (const pid_t pid : pids)
            if (reads > 0 && bytes > 0) sizes[pid] = bytes / reads;
            else sizes.erase(pid);
        pids.clear();
        reads = bytes = 0;
    };
    for (const ZkdRawRecord &r : ReadZkdRecords(path)) {
        if (r.type == 7) end_dump();
        if (r.type == 2) {
            const DiskFields disk = ParseDisk(r);
            reads += static_cast<double>(static_cast<std::uint32_t>(disk.reads));
            bytes += static_cast<double>(disk.bytes_read);
        } else if (r.type == 4) {
            pids.push_back(ParseProcess(r).pid);
        }
    }
    end_dump();
    return sizes;
}

// The writes the collector wrote of the processes of `reports` (a process
// may dirty a page or two of the page cache beside its reads, which the
// kernel counts as its writes): transfers and bytes.
std::pair<double, double> CollectorWrites(const std::string &path,
                                          const std::map<std::pair<pid_t, std::string>, LoadReport> &reports) {
    double transfers = 0, bytes = 0;
    for (const ZkdRawRecord &r : ReadZkdRecords(path)) {
        if (r.type != 4) continue;
        const ProcFields f = ParseProcess(r);
        if (!reports.count({f.pid, f.command})) continue;
        transfers += static_cast<double>(f.out_blocks);
        bytes += static_cast<double>(f.written_bytes);
    }
    return {transfers, bytes};
}

// The reads of short processes of 64 KiB reads as the model holds them,
// beside the kernel's accounts of the processes: each one's bytes, and its
// reads its account's waits for the disk (a process the collector knows from
// its account alone) or its bytes at the size of the reads a scan of it read
// (one a scan met at work), within one for the share of each of two
// intervals; never one a page, none lost, none twice. The kernel counts a
// wait only where the process slept for the read: on processors all busy
// with other work a read may be done before its process waits for it and
// go uncounted. Where the accounts counted every read, the model holds the
// load's reads of 64 KiB; otherwise the shortfall is said, as the kernel's.
// A process whose account counted no wait has its bytes at the disks' mean
// read size of its dump (`disk_sizes`, from the data file). What a process
// wrote (`writes`, as the collector wrote it: most write nothing) is in the
// model beside its reads, whatever the disks showed in its interval.
void CheckShortReads(const std::map<std::pair<pid_t, std::string>, ModelShare> &model,
                     const std::map<std::pair<pid_t, std::string>, LoadReport> &reports,
                     const std::map<std::pair<pid_t, std::string>, prexit_t> &accounts, int lost,
                     const std::map<pid_t, double> &disk_sizes, std::pair<double, double> writes,
                     const std::string &shown) {
    double reads_done = 0, reads_heard = 0, waits = 0, heard = 0;
    for (const auto &[key, report] : reports) {
        SCOPED_TRACE(key.second + " " + std::to_string(key.first));
        reads_done += report.reads;
        const auto at = model.find(key);
        ASSERT_NE(at, model.end()) << "a process of the load missing from the model\n" << shown;
        const auto account = accounts.find(key);
        if (account == accounts.end()) continue;
        ++heard;
        reads_heard += report.reads;
        const double bytes = static_cast<double>(account->second.usage.pr_rbytes);
        const double moved = bytes + static_cast<double>(account->second.usage.pr_wbytes);
        const double counted = static_cast<double>(account->second.pr_blkio);
        waits += counted;
        // What it read and wrote. A process that also paged in from the
        // disk has its transfers there sized at the disk's mean transfer of
        // the interval, so its bytes follow that size (a few per cent off
        // 64 KiB on this disk); counting at the page size would be 16 times
        // off.
        EXPECT_NEAR(at->second.bytes, moved, 0.05 * moved) << shown;
        const double reads = at->second.reads;
        // Uncounted, at the disks' size (within a tenth: the collector takes
        // the disks a moment apart from their records).
        const auto disk_size = disk_sizes.find(key.first);
        const double at_disk_size = disk_size != disk_sizes.end() ? std::ceil(bytes / disk_size->second) : -10;
        EXPECT_TRUE((counted > 0 && std::abs(reads - counted) <= 1.0) || std::abs(reads - bytes / 65536.0) <= 1.0 ||
                    (counted == 0 && std::abs(reads - at_disk_size) <= std::max(1.0, 0.1 * at_disk_size)))
            << "the model holds " << reads << " reads; the kernel counted " << counted << " waits for " << bytes
            << " bytes (at the disks' mean read size of its dump " << at_disk_size << ")\n"
            << shown;
    }
    if (heard < static_cast<double>(reports.size()))
        std::printf("this test heard %.0f of the %zu accounts (%d lost by its socket)\n", heard, reports.size(), lost);
    ASSERT_GT(heard, 0) << lost << " accounts lost";
    ModelShare share;
    for (const auto &[key, report] : reports) {
        const ModelShare &one = model.at(key);
        share.reads += one.reads;
        share.transfers += one.transfers;
        share.bytes += one.bytes;
    }
    std::printf("the kernel's accounts counted %.0f waits for the disk for %.0f reads; the model holds %.0f reads, "
                "%.0f transfers of %.0f bytes for the load's %.0f reads and the %.0f writes of %.0f bytes the "
                "collector wrote\n",
                waits, reads_heard, share.reads, share.transfers, share.transfers > 0 ? share.bytes / share.transfers : 0.0,
                reads_done, writes.first, writes.second);
    if (waits >= 0.98 * reads_heard) {
        // The bytes are the load's; the reads and transfers its count, short
        // by what the kernel left uncounted (up to 2 %), so their mean size
        // is not held closer than that.
        EXPECT_NEAR(share.reads, reads_done, 0.02 * reads_done) << shown;
        EXPECT_NEAR(share.transfers, reads_done + writes.first, 0.02 * reads_done) << shown;
        EXPECT_NEAR(share.bytes, reads_done * 65536.0 + writes.second, 0.02 * reads_done * 65536.0) << shown;
    } else {
        std::printf("%.0f reads were done before their process waited for them, which the kernel does not count\n",
                    reads_heard - waits);
    }
}

}  // namespace

TEST(CollectorFidelity, TheModelHoldsWhatTheLoadDid) {
    FidelityRoot r;
    const std::string why = FidelityUnavailable(r.root.path());
    if (!why.empty()) GTEST_SKIP() << why;
    const vtest::DelayAccounting delays;
    if (!delays.on()) GTEST_SKIP() << "no delay accounting here: the exit accounts give CPU times in clock ticks only";
    // Without the choice of ids the short ones run as they come.
    const std::string no_reuse = PidChoiceUnavailable();
    if (!no_reuse.empty()) std::printf("no process is given an ended one's id: %s\n", no_reuse.c_str());

    // The load: three processes of several intervals (the class "l"), a
    // dozen of 0.1 s of a program of their own ("s"), every other one given
    // the id of the one before it ("t").
    const std::string load_name = LoadName();
    const LoadShape long_shape{1.2, 300, 11.0, 12}, short_shape{0.03, 30, 0.1, 1};
    std::vector<std::string> files;
    for (int i = 0; i < 15; ++i) files.push_back(LoadFile(r, "load" + std::to_string(i), static_cast<char>('a' + i)));

    vtest::Background collector(r.Args({"-poll", "200", "-dump", "5"}), {"TZ=UTC"});
    // The first dump only starts the intervals the reduction then reads.
    ASSERT_TRUE(WaitForFirstDump(r, 30)) << collector.out() << collector.err();
    ChildAccounts kernel;
    ASSERT_TRUE(kernel.open()) << std::strerror(errno);

    Load load;
    for (int i = 0; i < 3; ++i) ASSERT_GT(load.Start(long_shape, files[i], load_name + "l"), 0);
    // The short ones start once the long ones have been scanned at work, one
    // every 0.7 s; a twin, once the one before it has ended, under its id.
    int reused = 0;
    pid_t before = 0;
    for (int i = 3; i < 15; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        const std::string &file = files[static_cast<std::size_t>(i)];
        if (i % 2 == 0 && before > 0 && no_reuse.empty()) {
            EXPECT_TRUE(load.Reap(before));
            // (Another process of the machine may take the id first.)
            if (NextPidIs(before) && load.Start(short_shape, file, load_name + "t", before) == before) {
                ++reused;
                before = 0;
                continue;
            }
        }
        before = load.Start(short_shape, file, load_name + "s");
        ASSERT_GT(before, 0);
    }
    const auto reports = load.Finish();
    ASSERT_EQ(reports.size(), 15u);
    int lost = 0;
    const auto accounts = kernel.Take(lost);
    std::printf("%d of the short processes had the id of the one before\n", reused);
    // Whatever fails from here on, the records of the load are shown.
    struct ShowOnFailure {
        const FidelityRoot &root;
        const std::string &name;
        const std::map<std::pair<pid_t, std::string>, LoadReport> &reports;
        ~ShowOnFailure() {
            if (::testing::Test::HasFailure())
                std::fprintf(stderr, "%s", LoadRecordsText(root.DataFile(), root.Log(), name, reports).c_str());
        }
    } show_on_failure{r, load_name, reports};

    const std::vector<std::time_t> dumps = StopAfterTwoDumps(r, collector);
    const std::string log = vtest::ReadFile(r.Log());
    EXPECT_EQ(log.find("Exit accounting unavailable"), std::string::npos) << log;
    ASSERT_GE(dumps.size(), 4u);
    // The dumps keep their spacing on a machine at work.
    const double span = static_cast<double>(dumps.back() - dumps.front());
    EXPECT_NEAR(span, 5.0 * static_cast<double>(dumps.size() - 1), 1.0);

    const std::vector<MergRecord> model = ReduceRoot(r, dumps);
    ASSERT_FALSE(model.empty());
    // The period: the intervals after the first dump, as long as the dumps say.
    double elapsed = -1;
    for (const MergRecord &record : model)
        if (record.type == 1) elapsed = record.real(119);
    EXPECT_NEAR(elapsed, span, 0.01 * span);

    // The load's processes, each once, with its own lifetime.
    const auto processes =
        ModelProcesses(model, [&](const std::string &command) { return command.find(load_name) != std::string::npos; });
    for (const auto &[key, share] : processes) {
        EXPECT_TRUE(reports.count(key)) << "a process of the load the test did not start: " << key.first << " "
                                        << key.second;
        EXPECT_EQ(share.processes, 1) << key.first << " " << key.second;
    }
    double cpu_used = 0;
    for (const auto &[key, report] : reports) {
        cpu_used += report.cpu;
        const auto at = processes.find(key);
        ASSERT_NE(at, processes.end()) << "a process of the load missing from the model: " << key.first << " "
                                       << key.second;
        const auto account = accounts.find(key);
        EXPECT_NEAR(at->second.lived, report.lifetime, std::max(0.1 * report.lifetime, 0.2))
            << key.first << " " << key.second << ": the kernel's account says it lived "
            << (account != accounts.end() ? std::to_string(account->second.usage.pr_rtime.tv_sec +
                                                           account->second.usage.pr_rtime.tv_nsec / 1e9) + " s"
                                          : std::string("(none heard)"));
    }
    // What the collector wrote of each process is what it used, whatever
    // else the machine does: its own seconds, from the scans and the exit
    // accounts, dump by dump (the load started after the first dump).
    const WrittenSeconds load_written =
        Written(r, [&](const std::string &command) { return command.find(load_name) != std::string::npos; });
    const double collected = load_written.user + load_written.system;
    const ModelShare whole = Sum(processes);
    const MachineShares machine = MachineShareOfProcessSeconds(r, model);
    std::printf("the load used %.3f CPU s; the collector wrote %.3f s, the model holds %.3f s (the machine's busy "
                "time %.3f of its processes' seconds: user %.3f, system %.3f; the load's share %.3f s)\n",
                cpu_used, collected, whole.cpu, machine.whole, machine.user, machine.system,
                machine.Of(load_written));
    EXPECT_NEAR(collected, cpu_used, 0.02 * cpu_used);
    // The model then shares the machine's busy time among the processes in
    // proportion to those seconds, so a class also carries its share of the
    // busy time no process accounts for (interrupts, processes whose exit
    // accounts were lost). On a quiet machine that comes within 2 % of what
    // the load used (+0.2 to +1.9 % in 20 runs, bench/README.md), beside a
    // storm of short processes up to 3.4 %; on two cores beside a two-core
    // load of other work -4 to +5.2 %. Where the machine's busy time and its
    // processes' seconds part (MachineShareOfProcessSeconds), the load's
    // share is what the collector wrote of it, each kind times its ratio
    // (beside a storm of processes that end in their kernel work, the
    // machine's excess is system time, not the load's). The test holds 8 %
    // so that it stays steady on a loaded machine; the faults it guards
    // against were a third of the CPU. The ratio itself stays near 1: a
    // machine's busy time read twice, or half of it, would show here.
    EXPECT_GT(machine.whole, 0.6);
    EXPECT_LT(machine.whole, 1.4);
    EXPECT_NEAR(whole.cpu, machine.Of(load_written), 0.08 * cpu_used);

    // Each class's reads and their size. The long ones' come from the
    // scans, which read their calls exactly.
    auto check_class = [&](const char *what, const std::vector<std::string> &names, double tolerance) {
        SCOPED_TRACE(what);
        const ModelShare share = Sum(ModelProcesses(model, [&](const std::string &command) {
            return std::find(names.begin(), names.end(), command) != names.end();
        }));
        double used = 0, reads = 0;
        for (const auto &[key, report] : reports)
            if (std::find(names.begin(), names.end(), key.second) != names.end()) {
                used += report.cpu;
                reads += report.reads;
            }
        std::printf("the %s used %.3f CPU s, the model holds %.3f s; it read %.0f times, the model holds %.0f "
                    "transfers of %.0f bytes\n",
                    what, used, share.cpu, reads, share.transfers,
                    share.transfers > 0 ? share.bytes / share.transfers : 0.0);
        // Its reads, and beside them what the collector wrote of its writes
        // (a page or two of the page cache, if any).
        std::map<std::pair<pid_t, std::string>, LoadReport> of_class;
        for (const auto &[key, report] : reports)
            if (std::find(names.begin(), names.end(), key.second) != names.end()) of_class.emplace(key, report);
        const auto [writes, written] = CollectorWrites(r.DataFile(), of_class);
        EXPECT_NEAR(share.reads, reads, tolerance * reads);
        EXPECT_NEAR(share.transfers, reads + writes, tolerance * reads);
        ASSERT_GT(share.transfers, 0);
        EXPECT_NEAR(share.bytes / share.transfers, (reads * 65536.0 + written) / (reads + writes),
                    tolerance * 65536.0);
    };
    check_class("long class", {load_name + "l"}, 0.02);
    // The short ones: no scan of their program ever read a transfer size;
    // most are known from their exit accounts alone.
    std::map<std::pair<pid_t, std::string>, LoadReport> short_ones;
    for (const auto &[key, report] : reports)
        if (key.second != load_name + "l") short_ones.emplace(key, report);
    CheckShortReads(processes, short_ones, accounts, lost, DumpDiskReadSizes(r.DataFile()),
                    CollectorWrites(r.DataFile(), short_ones), LoadRecordsText(r.DataFile(), r.Log(), load_name, reports));
}

// Ten processes, one after the other, that each make 30 reads of 64 KiB
// past the page cache and end at once, between two scans of a collector at
// -poll 2000: the collector knows them from their exit accounts alone, which
// give their bytes and their waits for the disk, never the size of a
// transfer. The model holds what the kernel's accounts say of each: its
// bytes, and its waits as its reads (not one a page, none lost, none twice).
// The kernel counts a wait only where the process slept for the read: on
// processors all busy with other work a read may be done before its process
// waits for it, and it goes uncounted. Where the accounts counted them all,
// the model holds the load's 300 reads of 64 KiB.
TEST(CollectorFidelity, ShortProcessesReadsAreTheTransfersTheyMade) {
    FidelityRoot r;
    const std::string why = FidelityUnavailable(r.root.path());
    if (!why.empty()) GTEST_SKIP() << why;
    const vtest::DelayAccounting delays;
    if (!delays.on()) GTEST_SKIP() << "no delay accounting here: the exit accounts count no waits for the disk";
    const std::string file = LoadFile(r, "reads", 'r');
    const std::string name = "vtsr" + std::to_string(getpid());

    vtest::Background collector(r.Args({"-poll", "2000", "-dump", "5"}), {"TZ=UTC"});
    ASSERT_TRUE(WaitForFirstDump(r, 30)) << collector.out() << collector.err();
    ChildAccounts kernel;
    ASSERT_TRUE(kernel.open()) << std::strerror(errno);
    Load load;
    for (int i = 0; i < 10; ++i) {
        const pid_t child = load.Start({0, 30, 0, 1}, file, name);
        ASSERT_GT(child, 0);
        ASSERT_TRUE(load.Reap(child));
    }
    const auto reports = load.Finish();
    ASSERT_EQ(reports.size(), 10u);
    int lost = 0;
    const auto accounts = kernel.Take(lost);
    const std::vector<std::time_t> dumps = StopAfterTwoDumps(r, collector);
    const std::vector<MergRecord> model = ReduceRoot(r, dumps);
    ASSERT_FALSE(model.empty());
    const std::string shown = LoadRecordsText(r.DataFile(), r.Log(), name, reports);

    double reads_done = 0;
    for (const auto &[key, report] : reports) reads_done += report.reads;
    ASSERT_EQ(reads_done, 300.0);
    const auto processes =
        ModelProcesses(model, [&](const std::string &command) { return command.find(name) != std::string::npos; });
    EXPECT_EQ(Sum(processes).processes, 10) << shown;
    CheckShortReads(processes, reports, accounts, lost, DumpDiskReadSizes(r.DataFile()),
                    CollectorWrites(r.DataFile(), reports), shown);
}

// A process burns 0.3 s and ends; the next process made, of another name,
// gets its id and burns 1.0 s. The collector writes a record of each; the
// model holds two processes of that id, each with its own command, CPU
// seconds and lifetime.
TEST(CollectorFidelity, TwoProcessesOfOneIdAreTwoProcessesOfTheModel) {
    const std::string why = PidChoiceUnavailable();
    if (!why.empty()) GTEST_SKIP() << why;
    FidelityRoot r;
    if (sol_exitacct_open() != 0) GTEST_SKIP() << "no exit accounting here: " << std::strerror(errno);
    sol_exitacct_close();
    const vtest::DelayAccounting delays;   // exact CPU times where it can be had
    const std::string alpha = "vtpa" + std::to_string(getpid()), beta = "vtpb" + std::to_string(getpid());

    vtest::Background collector(r.Args({"-poll", "200", "-dump", "5"}), {"TZ=UTC"});
    ASSERT_TRUE(WaitForFirstDump(r, 30)) << collector.out() << collector.err();
    Load load;
    pid_t shared = 0;
    // Another process of the machine may take the id first: then again.
    for (int attempt = 0; attempt < 20 && shared == 0; ++attempt) {
        const pid_t first = load.Start({0.3, 0, 0, 1}, "", alpha);
        ASSERT_GT(first, 0);
        ASSERT_TRUE(load.Reap(first));
        if (NextPidIs(first) && load.Start({1.0, 0, 0, 1}, "", beta, first) == first) shared = first;
    }
    if (shared == 0) GTEST_SKIP() << "other processes took the id each time";
    const auto reports = load.Finish();
    const std::vector<std::time_t> dumps = StopAfterTwoDumps(r, collector);
    const std::vector<MergRecord> model = ReduceRoot(r, dumps);
    ASSERT_FALSE(model.empty());

    const auto processes = ModelProcesses(model, [&](const std::string &command) {
        return command.find(alpha) != std::string::npos || command.find(beta) != std::string::npos;
    });
    const std::string shown = LoadRecordsText(r.DataFile(), r.Log(), beta, reports);
    const MachineShares machine = MachineShareOfProcessSeconds(r, model);
    for (const std::string &name : {alpha, beta}) {
        SCOPED_TRACE(name);
        const auto report = reports.find({shared, name});
        ASSERT_NE(report, reports.end());
        const auto at = processes.find({shared, name});
        ASSERT_NE(at, processes.end()) << shown;
        EXPECT_EQ(at->second.processes, 1) << shown;
        // What the collector wrote of it is what it used; the model's share
        // of the machine's busy time is within 10 % of that (the two
        // together would be a third more than the second), each kind times
        // the machine's busy time of that kind over its processes' seconds.
        const WrittenSeconds written = Written(r, [&](const std::string &command) {
            return command.find(name) != std::string::npos;
        });
        EXPECT_NEAR(written.user + written.system, report->second.cpu, 0.1 * report->second.cpu + 0.02) << shown;
        EXPECT_NEAR(at->second.cpu, machine.Of(written), 0.1 * report->second.cpu + 0.02)
            << shown << "the machine's busy time was " << machine.whole << " of its processes' seconds (user "
            << machine.user << ", system " << machine.system << ")\n";
        EXPECT_NEAR(at->second.lived, report->second.lifetime, std::max(0.1 * report->second.lifetime, 0.2)) << shown;
    }
}

// The machine's count of tasks made since it started (forks and threads:
// "processes" in /proc/stat), and of those alive now.
long TasksMadeSinceBoot() {
    for (const std::string &line : vtest::Lines(vtest::ReadFile("/proc/stat")))
        if (line.rfind("processes ", 0) == 0) return std::atol(line.c_str() + 10);
    return -1;
}
long TasksAlive() {
    long alive = 0;
    std::error_code error;
    for (const auto &entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
        for (auto task = std::filesystem::directory_iterator(entry.path() / "task", error);
             !error && task != std::filesystem::directory_iterator(); task.increment(error))
            ++alive;
        error.clear();
    }
    return alive;
}

// Accounts that came faster than the collector took them are lost when the
// accounting's buffer is full (made small here, and the collector stopped
// while 400 threads end): the log says how many, once for the interval, and
// the collector goes on. The accounting is the whole machine's, so what is
// lost may be other programs' too: no more than the tasks alive when the
// collector stopped and those made until it was done.
TEST(CollectorFidelity, LostAccountsAreLoggedWithTheirNumber) {
    if (geteuid() != 0) GTEST_SKIP() << "the kernel's exit accounting needs root";
    if (sol_exitacct_open() != 0) GTEST_SKIP() << "no exit accounting here: " << std::strerror(errno);
    sol_exitacct_close();
    FidelityRoot r;
    vtest::Background collector(r.Args({"-poll", "200", "-dump", "2"}), {"TZ=UTC", "VANTREL_EXITACCT_BUFFER=65536"});
    ASSERT_TRUE(WaitForFirstDump(r, 30)) << collector.out() << collector.err();
    const long made_before = TasksMadeSinceBoot(), alive = TasksAlive();
    ASSERT_EQ(kill(collector.pid(), SIGSTOP), 0);
    for (int i = 0; i < 400; ++i) std::thread([] {}).join();
    ASSERT_EQ(kill(collector.pid(), SIGCONT), 0);
    StopAfterTwoDumps(r, collector);
    const long made = TasksMadeSinceBoot() - made_before;
    ASSERT_GE(made_before, 0);
    ASSERT_GE(made, 400);

    const std::string said = "accounts of ended processes were lost in this interval";
    std::vector<long> numbers;
    for (const std::string &line : vtest::Lines(vtest::ReadFile(r.Log())))
        if (const std::size_t at = line.find(said); at != std::string::npos) {
            const std::size_t colon = line.rfind(':', at);
            numbers.push_back(std::atol(line.c_str() + (colon == std::string::npos ? 0 : colon + 1)));
        }
    ASSERT_FALSE(numbers.empty()) << vtest::ReadFile(r.Log());
    EXPECT_GT(numbers.front(), 0);
    // Accounts, not bytes or times: an account is some hundreds of bytes.
    EXPECT_LE(numbers.front(), alive + made) << "alive " << alive << ", made " << made;
}

// Without the privilege the exit accounting asks for (here: root without
// CAP_NET_ADMIN; a collector started by another account lacks it anyway),
// the collector says so once in its log and collects its processes from
// the scans as before.
TEST(CollectorFidelity, WithoutTheExitAccountingTheCollectorSaysSoOnceAndCollects) {
    FidelityRoot r;
    std::vector<std::string> args = r.Args({"-poll", "200", "-dump", "1"});
    if (geteuid() == 0) {
        if (access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "no setpriv to drop the privilege";
        args.insert(args.begin(), {"/usr/bin/setpriv", "--bounding-set=-net_admin", "--"});
    } else {
        const passwd *pw = getpwuid(getuid());
        ASSERT_NE(pw, nullptr);
        std::replace(args.begin(), args.end(), std::string("root"), std::string(pw->pw_name));
    }
    vtest::Background collector(args, {"TZ=UTC"});
    ASSERT_TRUE(WaitForDumps(r, 4, 30)) << collector.out() << collector.err();
    kill(collector.pid(), SIGINT);
    EXPECT_EQ(collector.Wait(), 0);

    const std::string log = vtest::ReadFile(r.Log());
    const std::string said = "Exit accounting unavailable (";
    const std::size_t at = log.find(said);
    ASSERT_NE(at, std::string::npos) << log;
    EXPECT_EQ(log.find(said, at + 1), std::string::npos) << log;
    // Every dump after the first holds its processes, this test's among them.
    std::vector<int> processes_a_dump;
    bool finds_the_test = false;
    const std::string test_pid = std::to_string(getpid());
    for (const ZkdRawRecord &record : ReadZkdRecords(r.DataFile())) {
        if (record.type == 7) processes_a_dump.push_back(0);
        if (record.type == 4 && !processes_a_dump.empty()) {
            ++processes_a_dump.back();
            // After the user and command texts, the status and the process id.
            const std::size_t user = static_cast<unsigned char>(record.payload[0]);
            const std::size_t command = static_cast<unsigned char>(record.payload[1 + user]);
            if (std::to_string(record.Int(2 + user + command + 4)) == test_pid) finds_the_test = true;
        }
    }
    ASSERT_GE(processes_a_dump.size(), 4u);
    for (std::size_t i = 1; i < processes_a_dump.size(); ++i) EXPECT_GT(processes_a_dump[i], 0) << i;
    EXPECT_TRUE(finds_the_test);
}
