// Process records and host bus adapters over fixture trees.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "hba_api.h"
#include "sol_platform.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;

// /proc/<pid>/stat with the given state letter: parent 1, terminal 34817,
// 1200 minor and 30 major faults, 250 user and 75 system ticks, priority 20,
// nice 0, three threads, started 12345 ticks after boot, 100 MB image,
// 2560 resident pages, last on processor 1.
std::string StatLine(int pid, const std::string &name, char state) {
    // The sizes agree with the status file below: 104857600 bytes are 102400 kB, and 2560 pages of
    // 4 kB are 10240 kB.
    return std::to_string(pid) + " (" + name + ") " + state +
           " 1 500 500 34817 500 4194304 1200 0 30 0 250 75 0 0 20 0 3 0 12345 104857600 2560"
           " 0 0 0 0 0 0 0 0 0 0 0 0 0 0 1\n";
}

// The tree holds a process with two thread directories and a kernel thread with nothing but a stat
// file. Tests rewrite or remove single files to get the case they need.
class ProcTree : public testing::Test {
  protected:
    void SetUp() override {
        root = dir.path();
        fs::create_directories(root + "/proc/500/task/500");
        // The second thread's id does not follow on from the first, so a thread id cannot be
        // mistaken for the small lwp numbers the layer hands out.
        fs::create_directories(root + "/proc/500/task/503");
        fs::create_directories(root + "/proc/2");
        // btime is the moment of boot in seconds since 1970. Start times in stat count from boot
        // and need it to become calendar time.
        vtest::WriteFile(root + "/proc/stat", "cpu0 1 0 1 1 0 0 0 0\nbtime 1700000000\n");
        vtest::WriteFile(root + "/proc/uptime", "200.00 100.00\n");
        vtest::WriteFile(root + "/proc/500/stat", StatLine(500, "worker", 'S'));
        vtest::WriteFile(root + "/proc/500/task/500/stat", StatLine(500, "worker", 'S'));
        vtest::WriteFile(root + "/proc/500/task/503/stat", StatLine(503, "helper", 'R'));
        // The first id on each line is the real one and the second the effective one. They differ
        // here so that a mix-up shows.
        vtest::WriteFile(root + "/proc/500/status",
                         "Name:\tworker\nUid:\t1000\t1001\t1001\t1001\nGid:\t100\t101\t101\t101\n"
                         "VmSize:\t  102400 kB\nVmRSS:\t   10240 kB\nvoluntary_ctxt_switches:\t40\n"
                         "nonvoluntary_ctxt_switches:\t3\n");
        vtest::WriteFile(root + "/proc/500/io",
                         "rchar: 1000\nwchar: 500\nsyscr: 10\nsyscw: 5\nread_bytes: 4096\nwrite_bytes: 1024\n"
                         "cancelled_write_bytes: 0\n");
        // The length is given because the arguments are separated by null bytes, and a plain C
        // string would stop at the first. 15 + 1 + 2 + 1 makes 19.
        vtest::WriteFile(root + "/proc/500/cmdline", std::string("/usr/bin/worker\0-v\0", 19));
        // This line ends after the resident pages, so it has no processor field; the record must
        // be readable all the same.
        vtest::WriteFile(root + "/proc/2/stat", "2 (kthreadd) S 0 0 0 0 -1 2129984 0 0 0 0 0 3 0 0 20 0 1 0 2 0 0\n");
        SolSetRoot(root.c_str());
    }
    void TearDown() override { SolSetRoot(""); }
    vtest::TempDir dir;
    std::string root;
};

TEST_F(ProcTree, InformationRecord) {
    psinfo_t info{};
    ASSERT_EQ(sol_read_psinfo(500, &info), 0);
    EXPECT_EQ(info.pr_ppid, 1);
    EXPECT_EQ(info.pr_uid, 1000u);
    EXPECT_EQ(info.pr_euid, 1001u);
    EXPECT_EQ(info.pr_gid, 100u);
    EXPECT_EQ(info.pr_egid, 101u);
    // The count comes from the stat line, which says three, although the tree has only two thread
    // directories.
    EXPECT_EQ(info.pr_nlwp, 3);
    EXPECT_EQ(info.pr_ttydev, static_cast<dev_t>(34817));
    EXPECT_EQ(info.pr_size, 102400u);
    EXPECT_EQ(info.pr_rssize, 10240u);
    EXPECT_STREQ(info.pr_psargs, "/usr/bin/worker -v");
    // 12345 ticks are 123.45 seconds after boot, which gives 1700000000 + 123 seconds and
    // 450000000 nanoseconds.
    EXPECT_EQ(info.pr_start.tv_sec, 1700000123);
    EXPECT_EQ(info.pr_start.tv_nsec, 450000000);
    // User and system time together: 250 + 75 = 325 ticks, or 3.25 seconds.
    EXPECT_EQ(info.pr_time.tv_sec, 3);
    EXPECT_EQ(info.pr_time.tv_nsec, 250000000);
    EXPECT_EQ(info.pr_lwp.pr_lwpid, 1);
    EXPECT_EQ(info.pr_lwp.pr_state, SSLEEP);
    EXPECT_EQ(info.pr_lwp.pr_sname, 'S');
    // The record holds nice values shifted up by 20, so nice 0 reads as 20; sol_getpriority gives
    // the value unshifted.
    EXPECT_EQ(info.pr_lwp.pr_nice, 20);
    EXPECT_EQ(info.pr_lwp.pr_onpro, 1);

    // A kernel thread: no status memory lines, no terminal, no arguments.
    ASSERT_EQ(sol_read_psinfo(2, &info), 0);
    // Terminal number 0 in stat stands for no terminal and becomes PRNODEV.
    EXPECT_EQ(info.pr_ttydev, PRNODEV);
    EXPECT_EQ(info.pr_size, 0u);
    EXPECT_EQ(info.pr_rssize, 0u);
    // With no cmdline file, the name from stat takes the place of the arguments.
    EXPECT_STREQ(info.pr_psargs, "kthreadd");
}

TEST_F(ProcTree, ThreadStates) {
    // Idle and uninterruptible threads count as sleeping, and both dead letters as zombies. The
    // last row is a letter the layer does not know, which gives state 0 and a question mark.
    const struct {
        char letter;
        char state;
        char sname;
    } table[] = {{'R', SRUN, 'R'},  {'S', SSLEEP, 'S'}, {'D', SSLEEP, 'S'}, {'I', SSLEEP, 'S'},
                 {'Z', SZOMB, 'Z'}, {'X', SZOMB, 'Z'},  {'T', SSTOP, 'T'},  {'t', SSTOP, 'T'},
                 {'K', 0, '?'}};
    for (const auto &row : table) {
        // Only the stat file of the process is rewritten, while task/500/stat stays at S. Lwp 1
        // must therefore be read from the process file, or the states would not change.
        vtest::WriteFile(root + "/proc/500/stat", StatLine(500, "worker", row.letter));
        lwpsinfo_t lwp{};
        ASSERT_EQ(sol_read_lwpsinfo(500, 1, &lwp), 0) << row.letter;
        EXPECT_EQ(lwp.pr_state, row.state) << row.letter;
        EXPECT_EQ(lwp.pr_sname, row.sname) << row.letter;
    }
    lwpsinfo_t second{};
    // Lwp numbers are positions among the threads: number 2 is thread 503, whose own stat file
    // gives the name and state.
    ASSERT_EQ(sol_read_lwpsinfo(500, 2, &second), 0);
    EXPECT_EQ(second.pr_lwpid, 2);
    EXPECT_EQ(second.pr_state, SRUN);
    EXPECT_STREQ(second.pr_name, "helper");
    // errno is cleared first, so the value checked below can only come from this call.
    errno = 0;
    // The stat line claims three threads, but no third directory exists, so the answer is the same
    // as for a missing process.
    EXPECT_EQ(sol_read_lwpsinfo(500, 3, &second), -1);
    EXPECT_EQ(errno, ENOENT);
    errno = 0;
    EXPECT_EQ(sol_read_lwpsinfo(501, 1, &second), -1);
    EXPECT_EQ(errno, ENOENT);
}

TEST_F(ProcTree, UsageRecord) {
    prusage_t usage{};
    ASSERT_EQ(sol_read_usage(500, &usage), 0);
    EXPECT_EQ(usage.pr_count, 3);
    // 250 ticks are 2.5 seconds; the 75 system ticks below are 0.75.
    EXPECT_EQ(usage.pr_utime.tv_sec, 2);
    EXPECT_EQ(usage.pr_utime.tv_nsec, 500000000);
    EXPECT_EQ(usage.pr_stime.tv_sec, 0);
    EXPECT_EQ(usage.pr_stime.tv_nsec, 750000000);
    EXPECT_EQ(usage.pr_ttime.tv_sec + usage.pr_ttime.tv_nsec, 0);
    EXPECT_EQ(usage.pr_minf, 1200u);
    EXPECT_EQ(usage.pr_majf, 30u);
    EXPECT_EQ(usage.pr_nswap, 0u);
    // Characters read and written are added up, 1000 + 500; the system calls on the next line
    // likewise, 10 + 5.
    EXPECT_EQ(usage.pr_ioch, 1500u);
    EXPECT_EQ(usage.pr_sysc, 15u);
    // Bytes become blocks of 512: 4096 / 512 = 8 read and 1024 / 512 = 2 written.
    EXPECT_EQ(usage.pr_inblk, 8u);
    EXPECT_EQ(usage.pr_oublk, 2u);
    EXPECT_EQ(usage.pr_vctx, 40u);
    EXPECT_EQ(usage.pr_ictx, 3u);
    // Times in this record count from boot, unlike pr_start in psinfo_t: now is 200 and the start
    // 123.45, so the process has run for 76.55 seconds.
    EXPECT_EQ(usage.pr_tstamp.tv_sec, 200);
    EXPECT_EQ(usage.pr_create.tv_sec, 123);
    EXPECT_EQ(usage.pr_rtime.tv_sec, 76);

    // Another user's process hides its io file: the record is still good.
    fs::remove(root + "/proc/500/io");
    ASSERT_EQ(sol_read_usage(500, &usage), 0);
    EXPECT_EQ(usage.pr_ioch, 0u);
    EXPECT_EQ(usage.pr_minf, 1200u);

    // 99 is no possible nice value, so it would show if nothing were written. The value comes back
    // through the pointer because -1, the error answer, is itself a valid nice value.
    int nice = 99;
    ASSERT_EQ(sol_getpriority(500, &nice), 0);
    EXPECT_EQ(nice, 0);
    vtest::WriteFile(root + "/proc/2/stat", "2 (kthreadd) S 0 0 0 0 -1 2129984 0 0 0 0 0 3 0 0 39 19 1 0 2 0 0\n");
    ASSERT_EQ(sol_getpriority(2, &nice), 0);
    EXPECT_EQ(nice, 19);
    EXPECT_EQ(sol_getpriority(501, &nice), -1);

    errno = 0;
    EXPECT_EQ(sol_read_usage(501, &usage), -1);
    EXPECT_EQ(errno, ENOENT);
    // The process exists but its line has no name in parentheses, so it cannot be taken apart.
    // That gives EIO, to tell it from a process that is gone.
    vtest::WriteFile(root + "/proc/500/stat", "500 no name\n");
    errno = 0;
    EXPECT_EQ(sol_read_usage(500, &usage), -1);
    EXPECT_EQ(errno, EIO);
}

TEST(HostBusAdapters, NoneWhereTheMachineHasNone) {
    vtest::TempDir dir;
    SolSetRoot(dir.path().c_str());
    // This holds only while no earlier test leaves the library loaded, which is why each test here
    // ends by freeing it.
    EXPECT_EQ(HBA_FreeLibrary(), HBA_STATUS_ERROR);   // not loaded
    EXPECT_EQ(std::string(HBA_ConfigurationPath()), dir.path() + "/sys/class/fc_host");
    // A missing fc_host directory is not an error: loading succeeds and finds no adapters.
    ASSERT_EQ(HBA_LoadLibrary(), HBA_STATUS_OK);
    EXPECT_EQ(HBA_GetNumberOfAdapters(), 0u);
    char name[256];
    EXPECT_EQ(HBA_GetAdapterName(0, name), HBA_STATUS_ERROR_ILLEGAL_INDEX);
    // Zero is the answer for an adapter that cannot be opened, and so is never a valid handle.
    EXPECT_EQ(HBA_OpenAdapter("host0"), 0u);
    EXPECT_EQ(HBA_FreeLibrary(), HBA_STATUS_OK);
    SolSetRoot("");
}

TEST(HostBusAdapters, PortsFromFcHost) {
    vtest::TempDir dir;
    const std::string base = dir.path() + "/sys/class/fc_host/";
    // Adapters must come back in the order of their numbers. Sorted as plain text, host10 would
    // stand before host3.
    for (const char *host : {"host10", "host3"}) {
        fs::create_directories(base + host + "/statistics");
        vtest::WriteFile(base + host + "/port_name", "0x21000024ff000001\n");
        vtest::WriteFile(base + host + "/port_state", "Online\n");
    }
    vtest::WriteFile(base + "host3/statistics/rx_frames", "0x1a\n");
    vtest::WriteFile(base + "host3/statistics/rx_words", "0x100\n");
    vtest::WriteFile(base + "host3/statistics/tx_frames", "0x20\n");
    vtest::WriteFile(base + "host3/statistics/tx_words", "0x200\n");
    vtest::WriteFile(base + "host3/statistics/error_frames", "0x2\n");
    vtest::WriteFile(base + "host3/statistics/dumped_frames", "0xffffffffffffffff\n");
    SolSetRoot(dir.path().c_str());

    ASSERT_EQ(HBA_LoadLibrary(), HBA_STATUS_OK);
    ASSERT_EQ(HBA_GetNumberOfAdapters(), 2u);
    char name[256];
    ASSERT_EQ(HBA_GetAdapterName(0, name), HBA_STATUS_OK);
    EXPECT_STREQ(name, "host3");
    ASSERT_EQ(HBA_GetAdapterName(1, name), HBA_STATUS_OK);
    EXPECT_STREQ(name, "host10");

    // Adapters are opened by name, and the ports of an open adapter are then asked for by index.
    const HBA_HANDLE handle = HBA_OpenAdapter("host3");
    ASSERT_NE(handle, 0u);
    HBA_ADAPTERATTRIBUTES adapter{};
    ASSERT_EQ(HBA_GetAdapterAttributes(handle, &adapter), HBA_STATUS_OK);
    EXPECT_EQ(adapter.NumberOfPorts, 1u);
    HBA_PORTATTRIBUTES port{};
    ASSERT_EQ(HBA_GetAdapterPortAttributes(handle, 0, &port), HBA_STATUS_OK);
    EXPECT_EQ(port.PortState, 2u);
    // The port name is stored with its highest byte first, so 0x21 lands in wwn[0] and the final
    // 01 in wwn[7].
    EXPECT_EQ(port.PortWWN.wwn[0], 0x21);
    EXPECT_EQ(port.PortWWN.wwn[7], 0x01);
    // Each host has a single port, so 0 is the only valid port index.
    EXPECT_EQ(HBA_GetAdapterPortAttributes(handle, 1, &port), HBA_STATUS_ERROR_ILLEGAL_INDEX);

    HBA_PORTSTATISTICS stats{};
    ASSERT_EQ(HBA_GetPortStatistics(handle, 0, &stats), HBA_STATUS_OK);
    // The counter files hold hexadecimal text: 0x1a is 26 frames.
    EXPECT_EQ(stats.RxFrames, 0x1a);
    EXPECT_EQ(stats.RxWords, 0x100);
    EXPECT_EQ(stats.TxFrames, 0x20);
    EXPECT_EQ(stats.TxWords, 0x200);
    EXPECT_EQ(stats.ErrorFrames, 2);
    // All 64 bits set read as -1 in a signed counter, the same value a missing file gives.
    EXPECT_EQ(stats.DumpedFrames, -1);   // the port does not keep it
    EXPECT_EQ(stats.LIPCount, -1);       // no such file
    EXPECT_EQ(HBA_GetPortStatistics(handle, 1, &stats), HBA_STATUS_ERROR_ILLEGAL_INDEX);

    // The adapter goes away under an open handle.
    fs::remove_all(base + "host3");
    // The handle itself is still valid here, so the answer is a general error; only after closing
    // does it become an invalid handle.
    EXPECT_EQ(HBA_GetPortStatistics(handle, 0, &stats), HBA_STATUS_ERROR);
    HBA_CloseAdapter(handle);
    EXPECT_EQ(HBA_GetPortStatistics(handle, 0, &stats), HBA_STATUS_ERROR_INVALID_HANDLE);
    EXPECT_EQ(HBA_FreeLibrary(), HBA_STATUS_OK);
    // Freeing the library also drops the adapter list, although host10 is still in the tree.
    EXPECT_EQ(HBA_GetNumberOfAdapters(), 0u);
    SolSetRoot("");
}

}  // namespace
