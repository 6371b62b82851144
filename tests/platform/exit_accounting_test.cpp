// The accounts of processes that end, a process's own I/O and the clock of
// process start times: over fixture trees, and on the running system where
// the kernel lets the test (the exit accounting needs root).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <csignal>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "delay_accounting.h"
#include "sol_platform.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;

double Seconds(const timestruc_t &t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9; }

class ExitTree : public testing::Test {
  protected:
    void SetUp() override {
        root = dir.path();
        fs::create_directories(root + "/proc/600/task/600");
        fs::create_directories(root + "/proc/600/task/601");
        vtest::WriteFile(root + "/proc/stat", "cpu0 1 0 1 1 0 0 0 0\nbtime 1700000000\n");
        vtest::WriteFile(root + "/proc/uptime", "250.50 100.00\n");
        SolSetRoot(root.c_str());
    }
    void TearDown() override {
        sol_exitacct_close();
        SolSetRoot("");
    }
    // /proc/600/stat of a two-thread process in `state` with the kernel's
    // flags `flags`, started 12345 ticks after boot.
    void Process(char state, unsigned long flags) {
        const std::string stat = "600 (mover) " + std::string(1, state) + " 1 600 600 0 -1 " + std::to_string(flags) +
                                 " 10 0 0 0 80 20 0 0 20 0 2 0 12345 1048576 100 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n";
        vtest::WriteFile(root + "/proc/600/stat", stat);
        vtest::WriteFile(root + "/proc/600/status", "Name:\tmover\nUid:\t0\t0\t0\t0\nGid:\t0\t0\t0\t0\n");
    }
    vtest::TempDir dir;
    std::string root;
};

TEST_F(ExitTree, AccountsAreReadOnceAndTheirFieldsMapped) {
    errno = 0;
    EXPECT_EQ(sol_exitacct_open(), -1);   // a tree without proc/exitacct has no accounting
    EXPECT_EQ(errno, ENOSYS);
    EXPECT_FALSE(sol_exitacct_is_open());
    std::vector<prexit_t> ended;
    errno = 0;
    EXPECT_EQ(sol_exitacct_read(ended, nullptr), -1);
    EXPECT_EQ(errno, EBADF);

    vtest::WriteFile(root + "/proc/exitacct",
                     "700 1 1000 100 short 20000 150000 120000 30000 50 2 65536 1024 0 0 65536 4096 12\n"
                     "701 700 0 0 other 20010 1000 0 0 0 0 0 0 0 0 0 0\n"
                     "not an account\n");
    ASSERT_EQ(sol_exitacct_open(), 0);
    int lost = -1;
    ASSERT_EQ(sol_exitacct_read(ended, &lost), 0);
    EXPECT_EQ(lost, 0);
    ASSERT_EQ(ended.size(), 2u);
    const prexit_t &e = ended[0];
    EXPECT_EQ(e.info.pr_pid, 700);
    EXPECT_EQ(e.info.pr_ppid, 1);
    EXPECT_EQ(e.info.pr_uid, 1000u);
    EXPECT_EQ(e.info.pr_euid, 1000u);
    EXPECT_EQ(e.info.pr_egid, 100u);
    EXPECT_STREQ(e.info.pr_fname, "short");
    EXPECT_STREQ(e.info.pr_psargs, "short");
    EXPECT_EQ(e.info.pr_start.tv_sec, 1700000000 + 200);   // boot time and 20000 ticks
    EXPECT_DOUBLE_EQ(Seconds(e.usage.pr_rtime), 0.15);
    EXPECT_DOUBLE_EQ(Seconds(e.usage.pr_utime), 0.12);
    EXPECT_DOUBLE_EQ(Seconds(e.usage.pr_stime), 0.03);
    EXPECT_EQ(e.usage.pr_minf, 50u);
    EXPECT_EQ(e.usage.pr_majf, 2u);
    EXPECT_EQ(e.usage.pr_rchar, 65536u);
    EXPECT_EQ(e.usage.pr_ioch, 65536u + 1024u);
    EXPECT_EQ(e.usage.pr_rbytes, 65536u);
    EXPECT_EQ(e.usage.pr_wbytes, 4096u);
    EXPECT_EQ(e.usage.pr_inblk, 128u);
    EXPECT_EQ(e.pr_calls_exact, 0);   // as Linux gives them
    EXPECT_EQ(e.pr_blkio, 12u);       // its waits for the disk
    EXPECT_EQ(ended[1].info.pr_ppid, 700);
    EXPECT_EQ(ended[1].pr_blkio, 0u);   // none counted

    ended.clear();
    ASSERT_EQ(sol_exitacct_read(ended), 0);   // read once
    EXPECT_TRUE(ended.empty());
    EXPECT_EQ(vtest::ReadFile(root + "/proc/exitacct"), "");
}

// A process's I/O is what its own threads did: each thread's io file, not
// the process's (which also holds its waited-for children's); a tree
// without thread files gives the process's.
TEST_F(ExitTree, OwnIoIsTheThreadsAndAnEndingProcessReadsAsAZombie) {
    Process('R', 0);
    vtest::WriteFile(root + "/proc/600/io", "rchar: 999999\nwchar: 0\nsyscr: 99\nsyscw: 0\nread_bytes: 999999\n");
    vtest::WriteFile(root + "/proc/600/task/600/io", "rchar: 1000\nwchar: 10\nsyscr: 2\nsyscw: 1\nread_bytes: 4096\n"
                                                     "write_bytes: 0\n");
    vtest::WriteFile(root + "/proc/600/task/601/io", "rchar: 500\nwchar: 0\nsyscr: 1\nsyscw: 0\nread_bytes: 8192\n"
                                                     "write_bytes: 512\n");
    prusage_t usage{};
    ASSERT_EQ(sol_read_usage(600, &usage), 0);
    EXPECT_EQ(usage.pr_rchar, 1500u);
    EXPECT_EQ(usage.pr_syscr, 3u);
    EXPECT_EQ(usage.pr_syscw, 1u);
    EXPECT_EQ(usage.pr_rbytes, 12288u);
    EXPECT_EQ(usage.pr_wbytes, 512u);
    EXPECT_EQ(usage.pr_ioch, 1510u);
    EXPECT_EQ(usage.pr_sysc, 4u);
    EXPECT_EQ(usage.pr_inblk, 24u);
    fs::remove(root + "/proc/600/task/600/io");
    fs::remove(root + "/proc/600/task/601/io");
    ASSERT_EQ(sol_read_usage(600, &usage), 0);
    EXPECT_EQ(usage.pr_rchar, 999999u);

    psinfo_t info{};
    ASSERT_EQ(sol_read_psinfo(600, &info), 0);
    EXPECT_EQ(info.pr_lwp.pr_state, SRUN);
    Process('R', 0x4);   // PF_EXITING: its work is done
    ASSERT_EQ(sol_read_psinfo(600, &info), 0);
    EXPECT_EQ(info.pr_lwp.pr_state, SZOMB);
    EXPECT_EQ(info.pr_lwp.pr_sname, 'Z');
}

// The process clock is the clock start times are read on.
TEST_F(ExitTree, ProcessClockIsBootTimeAndUptime) {
    timestruc_t now{};
    ASSERT_EQ(sol_process_clock(&now), 0);
    EXPECT_DOUBLE_EQ(Seconds(now), 1700000000 + 250.5);
}

}  // namespace

// ---- The running system -----------------------------------------------------------

namespace {

// A child that reads `bytes` bytes of the file with read(2), then ends.
pid_t ChildReading(const std::string &file, std::size_t bytes) {
    const pid_t child = fork();
    if (child != 0) return child;
    const int fd = open(file.c_str(), O_RDONLY);
    std::vector<char> buffer(bytes);
    const ssize_t n = fd >= 0 ? read(fd, buffer.data(), bytes) : -1;
    _exit(n == static_cast<ssize_t>(bytes) ? 0 : 1);
}

}  // namespace

// The children a process waits for are not its I/O here, though Linux adds
// them to its io file.
TEST(LiveProcesses, AProcessIsNotCreditedWithItsChildrensIo) {
    vtest::TempDir dir;
    const std::string file = dir.file("data");
    vtest::WriteFile(file, std::string(1 << 20, 'x'));
    auto whole_rchar = [] {
        const std::string io = vtest::ReadFile("/proc/self/io");
        return std::strtoull(io.c_str() + io.find("rchar:") + 6, nullptr, 10);
    };
    const unsigned long long whole_before = whole_rchar();
    prusage_t before{};
    ASSERT_EQ(sol_read_usage(getpid(), &before), 0);
    const pid_t child = ChildReading(file, 1 << 20);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    prusage_t after{};
    ASSERT_EQ(sol_read_usage(getpid(), &after), 0);
    EXPECT_LT(after.pr_rchar - before.pr_rchar, 1u << 19);   // not the child's 1 MiB
    EXPECT_GE(whole_rchar() - whole_before, 1u << 20);       // which the process's io file took in
}

TEST(LiveProcesses, StartTimesAreOnTheProcessClock) {
    timestruc_t before{};
    ASSERT_EQ(sol_process_clock(&before), 0);
    const pid_t child = fork();
    if (child == 0) {
        pause();
        _exit(0);
    }
    psinfo_t info{};
    const int read = sol_read_psinfo(child, &info);
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    ASSERT_EQ(read, 0);
    EXPECT_NEAR(Seconds(info.pr_start), Seconds(before), 0.05);   // to the clock tick
}

// The last account of a child with two threads, each of which reads 64 KiB:
// its id, parent, name and lifetime, and both threads' work.
TEST(LiveProcesses, TheAccountOfAnEndedProcessSumsItsThreads) {
    if (geteuid() != 0) GTEST_SKIP() << "the kernel's exit accounting needs root";
    if (sol_exitacct_open() != 0) GTEST_SKIP() << "no exit accounting here: " << std::strerror(errno);
    vtest::TempDir dir;
    const std::string file = dir.file("data");
    vtest::WriteFile(file, std::string(1 << 17, 'x'));
    std::vector<prexit_t> ended;
    sol_exitacct_read(ended);   // what ended before
    timestruc_t born{};
    ASSERT_EQ(sol_process_clock(&born), 0);
    const pid_t child = fork();
    if (child == 0) {
        prctl(PR_SET_NAME, "vt_two_threads", 0, 0, 0);
        auto reader = [&file] {
            const int fd = open(file.c_str(), O_RDONLY);
            std::vector<char> buffer(65536);
            if (fd < 0 || read(fd, buffer.data(), buffer.size()) != 65536) _exit(1);
            close(fd);
        };
        std::thread other(reader);
        reader();
        other.join();
        usleep(100000);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::optional<prexit_t> account;
    for (int i = 0; i < 100 && !account; ++i) {
        ended.clear();
        ASSERT_EQ(sol_exitacct_read(ended), 0);
        for (const prexit_t &e : ended)
            if (e.info.pr_pid == child) account = e;
        if (!account) usleep(20000);
    }
    sol_exitacct_close();
    ASSERT_TRUE(account.has_value());
    EXPECT_EQ(account->info.pr_ppid, getpid());
    EXPECT_STREQ(account->info.pr_fname, "vt_two_threads");
    EXPECT_GE(Seconds(account->usage.pr_rtime), 0.1);
    EXPECT_LT(Seconds(account->usage.pr_rtime), 10);
    EXPECT_GE(account->usage.pr_rchar, 2u * 65536u);   // both threads'
    EXPECT_LT(account->usage.pr_rchar, 2u * 65536u + 8192u);
    // When it was taken, less the life, is the start: the account gives the
    // start to the second only. (Taken a little after the end; the test
    // looks every 20 ms.)
    const double start = Seconds(account->pr_ended) - Seconds(account->usage.pr_rtime);
    EXPECT_GE(start, Seconds(born) - 0.05);
    EXPECT_LT(start, Seconds(born) + 1.0);
}

// Processes too short to leave a processor before they end (most short
// processes, here true(1)): their accounts hold the whole of what they ran,
// which the kernel gives their parent as it reaps them (the load's own
// accounting), not what it had counted of it as they ended (mostly
// nothing).
TEST(LiveProcesses, ShortProcessesAccountsHoldWhatTheyRan) {
    if (geteuid() != 0) GTEST_SKIP() << "the kernel's exit accounting needs root";
    const vtest::DelayAccounting delays;
    if (!delays.on()) GTEST_SKIP() << "no delay accounting here: run times are the clock ticks'";
    if (sol_exitacct_open() != 0) GTEST_SKIP() << "no exit accounting here: " << std::strerror(errno);
    std::vector<prexit_t> ended;
    sol_exitacct_read(ended);   // what ended before
    auto children_seconds = [] {
        rusage used{};
        getrusage(RUSAGE_CHILDREN, &used);
        return static_cast<double>(used.ru_utime.tv_sec + used.ru_stime.tv_sec) +
               static_cast<double>(used.ru_utime.tv_usec + used.ru_stime.tv_usec) / 1e6;
    };
    const double before = children_seconds();
    constexpr int kChildren = 300;
    std::vector<pid_t> children;
    for (int i = 0; i < kChildren; ++i) {
        const pid_t child = fork();
        if (child == 0) {
            execl("/bin/true", "true", static_cast<char *>(nullptr));
            _exit(127);
        }
        ASSERT_GT(child, 0);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        children.push_back(child);
    }
    const double ran = children_seconds() - before;
    double accounted = 0;
    int found = 0;
    for (int i = 0; i < 100 && found < kChildren; ++i) {
        ended.clear();
        ASSERT_EQ(sol_exitacct_read(ended), 0);
        for (const prexit_t &e : ended)
            if (e.info.pr_ppid == getpid() &&
                std::find(children.begin(), children.end(), e.info.pr_pid) != children.end()) {
                accounted += Seconds(e.usage.pr_utime) + Seconds(e.usage.pr_stime);
                ++found;
            }
        if (found < kChildren) usleep(20000);
    }
    sol_exitacct_close();
    ASSERT_EQ(found, kChildren);
    ASSERT_GT(ran, 0);
    std::printf("the accounts hold %.4f s of the %.4f s the children ran (%.2f)\n", accounted, ran, accounted / ran);
    // The kernel's figure at the reaping also holds the end of each child
    // after its account was taken (its memory let go): the accounts hold
    // 0.91 to 0.96 of it, also on two processors beside a load of four.
    // Before, they held a tenth, a fifth to a third under that load.
    EXPECT_GT(accounted, 0.7 * ran) << accounted << " s accounted of " << ran << " s";
    EXPECT_LT(accounted, 1.1 * ran + 0.005) << accounted << " s accounted of " << ran << " s";
}

// Accounts that come faster than they are taken are lost when the socket's
// buffer is full: their number is told once, by the next read. (The buffer
// made small here: a thread that ends sends an account.)
TEST(LiveProcesses, AccountsLostToAFullBufferAreCounted) {
    if (geteuid() != 0) GTEST_SKIP() << "the kernel's exit accounting needs root";
    const vtest::ScopedEnv small("VANTREL_EXITACCT_BUFFER", "65536");
    if (sol_exitacct_open() != 0) GTEST_SKIP() << "no exit accounting here: " << std::strerror(errno);
    ASSERT_GE(sol_exitacct_fd(), 0);
    std::vector<prexit_t> ended;
    sol_exitacct_read(ended);   // what ended before
    constexpr int kThreads = 400;   // some 1 MB of accounts
    for (int i = 0; i < kThreads; ++i) std::thread([] {}).join();
    int lost = 0;
    ASSERT_EQ(sol_exitacct_read(ended, &lost), 0);
    EXPECT_GT(lost, 0);
    EXPECT_LT(lost, kThreads + 1000);   // accounts, not bytes (others' processes end too)
    ASSERT_EQ(sol_exitacct_read(ended, &lost), 0);
    EXPECT_LT(lost, kThreads / 2);   // told once
    sol_exitacct_close();
}
