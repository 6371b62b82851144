// Scans of this machine's processes keep each process's files open from
// scan to scan: the figures must still move on, a process that ended must
// read as gone (and its descriptors be let go), and a new process must be
// read as itself, also when it was given the id of one that ended.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/sched.h>
#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "sol_platform.h"

namespace {

// A child that names itself, says it is ready (one byte written) and then,
// for every byte it is sent, writes 4 KiB to /dev/null and says so again:
// each order adds two write calls and 4097 bytes to its figures.
class Child {
  public:
    // At process id `at` where the system lets the test choose it (0: any).
    // With `threaded`, a second thread makes the writes while the first
    // waits for it.
    Child(const char *name, pid_t at = 0, bool threaded = false) : threaded_(threaded) {
        if (pipe(to_) != 0 || pipe(from_) != 0) return;
        pid_ = at > 0 ? CloneAt(at) : -1;
        if (pid_ < 0) pid_ = fork();
        if (pid_ == 0) Run(name);
        close(to_[0]);
        close(from_[1]);
        Wait();
    }
    ~Child() { End(); }
    Child(const Child &) = delete;
    Child &operator=(const Child &) = delete;

    pid_t pid() const { return pid_; }
    // Has it write 4 KiB and waits until it did.
    void Write() {
        const char go = 'w';
        ASSERT_EQ(write(to_[1], &go, 1), 1);
        Wait();
    }
    // Ends it and takes its exit status: its id is free from then on.
    void End() {
        if (pid_ <= 0) return;
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        close(to_[1]);
        close(from_[0]);
        pid_ = 0;
    }

  private:
    static pid_t CloneAt(pid_t at) {
        clone_args args{};
        args.exit_signal = SIGCHLD;
        pid_t wanted = at;
        args.set_tid = reinterpret_cast<std::uint64_t>(&wanted);
        args.set_tid_size = 1;
        return static_cast<pid_t>(syscall(SYS_clone3, &args, sizeof args));
    }
    [[noreturn]] void Run(const char *name) {
        prctl(PR_SET_NAME, name, 0, 0, 0);
        if (threaded_) {
            pthread_t worker{};
            if (pthread_create(&worker, nullptr, &Child::Serve, this) != 0) _exit(1);
            pthread_join(worker, nullptr);
        } else {
            Serve(this);
        }
        _exit(0);
    }
    static void *Serve(void *self) {
        const Child &child = *static_cast<const Child *>(self);
        static char block[4096];
        const char ready = 'r';
        if (write(child.from_[1], &ready, 1) != 1) _exit(1);
        char order = 0;
        while (read(child.to_[0], &order, 1) == 1) {
            const int null = open("/dev/null", O_WRONLY);
            if (null < 0 || write(null, block, sizeof block) != static_cast<ssize_t>(sizeof block)) _exit(1);
            close(null);
            if (write(child.from_[1], &ready, 1) != 1) _exit(1);
        }
        _exit(0);
    }
    // Waits for its "ready", then until each of its threads sleeps (in its
    // next read, or joining the worker): the kernel counts a write's call
    // and bytes after the write has woken the reader, so until then a scan
    // may find the figures of the calls before.
    void Wait() {
        char ready = 0;
        ASSERT_EQ(read(from_[0], &ready, 1), 1);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!Asleep()) {
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the child did not come back to its read";
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }
    // Whether every thread of the child is sleeping.
    bool Asleep() const {
        const std::string tasks = "/proc/" + std::to_string(pid_) + "/task";
        std::error_code error;
        int seen = 0;
        for (const auto &task : std::filesystem::directory_iterator(tasks, error)) {
            std::ifstream stat(task.path() / "stat");
            std::string line;
            if (!std::getline(stat, line)) return false;
            // pid (command) state ...: the command may hold spaces and ')'.
            const auto close = line.rfind(')');
            if (close == std::string::npos || close + 2 >= line.size() || line[close + 2] != 'S') return false;
            ++seen;
        }
        return !error && seen > 0;
    }
    bool threaded_ = false;
    int to_[2] = {-1, -1}, from_[2] = {-1, -1};
    pid_t pid_ = 0;
};

// How many of this process's descriptors are open on /proc/<pid>/ files.
int DescriptorsOn(pid_t pid) {
    const std::string prefix = "/proc/" + std::to_string(pid) + "/";
    int found = 0;
    std::error_code error;
    for (const auto &fd : std::filesystem::directory_iterator("/proc/self/fd", error)) {
        const std::string target = std::filesystem::read_symlink(fd.path(), error).string();
        if (!error && target.rfind(prefix, 0) == 0) ++found;
    }
    return found;
}

struct Figures {
    int read = -1;
    int error = 0;
    psinfo_t info{};
    prusage_t usage{};
};

// One scan that reads one process's figures (with `reuse_idle`, as a scan
// between dumps reads them).
Figures Scan(pid_t pid, bool reuse_idle = false) {
    Figures f;
    SolProcScanBegin(reuse_idle);
    f.read = sol_read_figures(pid, &f.info, &f.usage);
    f.error = errno;
    SolProcScanEnd();
    return f;
}

double Seconds(const timestruc_t &t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9; }

TEST(KeptProcessFiles, FiguresMoveOnAndAgreeWithTheRecords) {
    SolSetRoot("");
    Child child("vt_kept_moves");
    ASSERT_GT(child.pid(), 0);
    const Figures first = Scan(child.pid());
    ASSERT_EQ(first.read, 0) << std::strerror(first.error);
    EXPECT_GE(DescriptorsOn(child.pid()), 1);   // kept for the next scan
    EXPECT_STREQ(first.info.pr_fname, "vt_kept_moves");

    child.Write();
    child.Write();
    SolProcScanBegin();
    psinfo_t info{}, whole{};
    prusage_t usage{}, whole_usage{};
    ASSERT_EQ(sol_read_figures(child.pid(), &info, &usage), 0);
    ASSERT_EQ(sol_read_psinfo(child.pid(), &whole), 0);
    ASSERT_EQ(sol_read_usage(child.pid(), &whole_usage), 0);
    SolProcScanEnd();
    EXPECT_EQ(usage.pr_wchar - first.usage.pr_wchar, 2u * 4097);   // read afresh, not the first text again
    EXPECT_EQ(usage.pr_syscw - first.usage.pr_syscw, 4u);
    // What stat gives is what the records give.
    EXPECT_EQ(info.pr_size, whole.pr_size);
    EXPECT_EQ(info.pr_rssize, whole.pr_rssize);
    EXPECT_EQ(Seconds(info.pr_start), Seconds(whole.pr_start));
    EXPECT_EQ(info.pr_ppid, getpid());
    EXPECT_EQ(info.pr_lwp.pr_state, whole.pr_lwp.pr_state);
    EXPECT_EQ(usage.pr_wchar, whole_usage.pr_wchar);
    EXPECT_EQ(usage.pr_minf, whole_usage.pr_minf);
}

// A process whose files are kept ends between two scans; the next scan
// finds its id free, or given to a new process (where the test can choose
// the id, the same one), which must be read as itself.
TEST(KeptProcessFiles, AnEndedProcessAndANewOneOfItsId) {
    SolSetRoot("");
    struct Case {
        const char *what;
        bool reuse;
    };
    for (const Case &c : {Case{"ended, id free", false}, Case{"ended, id given again", true}}) {
        SCOPED_TRACE(c.what);
        auto old = std::make_unique<Child>("vt_kept_old");
        const pid_t pid = old->pid();
        ASSERT_GT(pid, 0);
        old->Write();
        old->Write();
        const Figures before = Scan(pid);
        ASSERT_EQ(before.read, 0);
        ASSERT_EQ(before.usage.pr_syscw, 5u);
        ASSERT_GE(DescriptorsOn(pid), 1);
        old->End();
        if (!c.reuse) {
            const Figures gone = Scan(pid);
            EXPECT_EQ(gone.read, -1);
            EXPECT_EQ(gone.error, ENOENT);
            EXPECT_EQ(DescriptorsOn(pid), 0);   // let go with its process
            continue;
        }
        Child fresh("vt_kept_new", pid);
        ASSERT_GT(fresh.pid(), 0);
        if (fresh.pid() != pid) std::printf("the id could not be chosen here: the new process is %d\n", fresh.pid());
        fresh.Write();
        const Figures now = Scan(fresh.pid());
        ASSERT_EQ(now.read, 0) << std::strerror(now.error);
        EXPECT_EQ(now.info.pr_pid, fresh.pid());
        EXPECT_STREQ(now.info.pr_fname, "vt_kept_new");
        EXPECT_GE(Seconds(now.info.pr_start), Seconds(before.info.pr_start));
        EXPECT_EQ(now.usage.pr_syscw, 3u);   // its own writes alone
        EXPECT_EQ(now.usage.pr_wchar, 4098u);
        // The old process's last figures went with it: once the new one ends,
        // nothing of either is kept.
        fresh.End();
        EXPECT_EQ(Scan(pid).read, -1);
        EXPECT_EQ(DescriptorsOn(pid), 0);
    }
}

// Scans between dumps may take a process that has not run since the scan
// before from that scan's reading: whatever a process did since must still
// show, done by its only thread or by one of several (the first of which
// waits meanwhile), and a new process given an ended one's id is read as
// itself.
TEST(KeptProcessFiles, ScansBetweenDumpsMissNothingAProcessDid) {
    SolSetRoot("");
    for (const bool threaded : {false, true}) {
        SCOPED_TRACE(threaded ? "two threads" : "one thread");
        Child child("vt_kept_idle", 0, threaded);
        ASSERT_GT(child.pid(), 0);
        // Whole scans first, as the first scans of a collector are.
        Figures last = Scan(child.pid());
        ASSERT_EQ(last.read, 0) << std::strerror(last.error);
        for (int round = 0; round < 3; ++round) {
            SCOPED_TRACE(round);
            // Idle: the same figures.
            const Figures idle = Scan(child.pid(), true);
            ASSERT_EQ(idle.read, 0) << std::strerror(idle.error);
            EXPECT_EQ(idle.usage.pr_wchar, last.usage.pr_wchar);
            EXPECT_EQ(idle.usage.pr_syscw, last.usage.pr_syscw);
            EXPECT_EQ(Seconds(idle.info.pr_start), Seconds(last.info.pr_start));
            // At work between two scans: each write shows.
            child.Write();
            const Figures worked = Scan(child.pid(), true);
            ASSERT_EQ(worked.read, 0) << std::strerror(worked.error);
            EXPECT_EQ(worked.usage.pr_wchar - last.usage.pr_wchar, 4097u);
            EXPECT_EQ(worked.usage.pr_syscw - last.usage.pr_syscw, 2u);
            EXPECT_GE(worked.usage.pr_minf, last.usage.pr_minf);
            last = worked;
        }
        // The same figures as a whole reading.
        const Figures whole = Scan(child.pid());
        EXPECT_EQ(whole.usage.pr_wchar, last.usage.pr_wchar);
        EXPECT_EQ(whole.usage.pr_syscw, last.usage.pr_syscw);
    }

    // An ended process's id given again between two such scans.
    auto old = std::make_unique<Child>("vt_kept_old");
    const pid_t pid = old->pid();
    ASSERT_GT(pid, 0);
    old->Write();
    for (const bool reuse : {false, false, true}) ASSERT_EQ(Scan(pid, reuse).read, 0);
    old->End();
    Child fresh("vt_kept_new", pid);
    ASSERT_GT(fresh.pid(), 0);
    if (fresh.pid() != pid) std::printf("the id could not be chosen here: the new process is %d\n", fresh.pid());
    const Figures now = Scan(fresh.pid(), true);
    ASSERT_EQ(now.read, 0) << std::strerror(now.error);
    EXPECT_STREQ(now.info.pr_fname, "vt_kept_new");
    EXPECT_EQ(now.usage.pr_syscw, 1u);   // its own write alone
    EXPECT_EQ(now.usage.pr_wchar, 1u);
    fresh.End();
    EXPECT_EQ(Scan(pid, true).read, -1);
    EXPECT_EQ(DescriptorsOn(pid), 0);
}

// How many descriptors this process has open.
int OpenDescriptors() {
    int open = 0;
    std::error_code error;
    for (auto it = std::filesystem::directory_iterator("/proc/self/fd", error);
         !error && it != std::filesystem::directory_iterator(); it.increment(error))
        ++open;
    return open;
}

// The time since boot in clock ticks, as /proc gives a process's start.
unsigned long long BootTicks() {
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    const auto hz = static_cast<unsigned long long>(sysconf(_SC_CLK_TCK));
    return static_cast<unsigned long long>(now.tv_sec) * hz +
           static_cast<unsigned long long>(now.tv_nsec) * hz / 1000000000ULL;
}

// Whether the process listed at `pid` (at `listed`, in ticks since boot) has
// ended: gone from /proc, a zombie waiting for its parent (its figures are
// no longer there to read), or ended and its id given to a process started
// since the listing (other tests choose the ids of their processes).
bool ProcessEnded(pid_t pid, unsigned long long listed) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    if (!stat || !std::getline(stat, text)) return true;
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos || close + 2 >= text.size()) return true;
    std::istringstream fields(text.substr(close + 2));
    char state = 0;
    fields >> state;
    if (state == 'Z' || state == 'X') return true;
    std::string skipped;
    for (int field = 4; field < 22; ++field) fields >> skipped;   // up to the start, field 22
    unsigned long long start = 0;
    if (!(fields >> start)) return false;
    return start >= listed;
}

// With a small limit on open files, scans keep no more descriptors than
// leave 256 free: every process is still read (past the cap by opening,
// reading and closing its files), and the program can still open files of
// its own.
TEST(KeptProcessFiles, ASmallFileLimitStillLeavesRoomForTheProgramsOwnFiles) {
    SolSetRoot("");
    std::vector<pid_t> pids;
    ASSERT_EQ(sol_list_pids(pids), 0);
    if (pids.size() < 60) GTEST_SKIP() << "too few processes here to fill the room: " << pids.size();
    const pid_t child = fork();
    if (child == 0) {
        // The hard limit too, so that the layer cannot raise the soft one.
        const rlimit small{320, 320};
        if (setrlimit(RLIMIT_NOFILE, &small) != 0) _exit(10);
        const int before = OpenDescriptors();
        for (int scan = 0; scan < 3; ++scan) {
            const unsigned long long listed = BootTicks();
            std::vector<pid_t> now;
            if (sol_list_pids(now) != 0) _exit(11);
            std::vector<pid_t> missed;
            SolProcScanBegin();
            for (const pid_t pid : now) {
                psinfo_t info{};
                prusage_t usage{};
                if (sol_read_figures(pid, &info, &usage) != 0) missed.push_back(pid);
            }
            SolProcScanEnd();
            // Beside other tests, processes end between the listing and
            // their reading, any number of them: only one still there
            // counts.
            for (const pid_t pid : missed)
                if (!ProcessEnded(pid, listed)) _exit(12);
            if (OpenDescriptors() - before > 320 - 256) _exit(13);   // the cap
        }
        std::vector<int> own;
        for (int i = 0; i < 200; ++i) {
            const int fd = open("/dev/null", O_RDONLY);
            if (fd < 0) _exit(14);
            own.push_back(fd);
        }
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "10 limit, 11 listing, 12 processes not read, 13 over the cap, 14 no room left";
}

}  // namespace
