// The statistics layer on this machine: the figures must be plausible.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <string>

#include "sol_platform.h"

namespace {

// The chain is opened afresh for each test, after the root and the statistics have been reset.
// Neither of those belongs to the fixture object, so TearDown resets the statistics again for the
// test that follows.
class LiveMachine : public testing::Test {
  protected:
    void SetUp() override {
        SolSetRoot("");
        SolResetStatistics();
        kc = kstat_open();
        ASSERT_NE(kc, nullptr);
    }
    void TearDown() override {
        // TearDown also runs when the assertion in SetUp has failed, and then there is no chain to
        // close.
        if (kc) kstat_close(kc);
        SolResetStatistics();
    }
    // Ticks of all processors together.
    uint64_t AllTicks() {
        // Each counter has 32 bits; the sum has 64, so that adding up many processors does not
        // wrap.
        uint64_t sum = 0;
        for (kstat_t *ks = kc->kc_chain; ks; ks = ks->ks_next) {
            // Only the first eight characters count, so names that go on after cpu_stat match too.
            if (std::strncmp(ks->ks_name, "cpu_stat", 8) != 0) continue;
            // A failed read is reported but does not end the loop. Starting from zero for each
            // processor keeps the last one's figures from being added twice.
            cpu_stat_t data{};
            EXPECT_GT(kstat_read(kc, ks, &data), 0) << ks->ks_name;
            // Idle ticks are added as well as busy ones, which makes the sum follow the elapsed
            // time and not the load.
            for (const uint32_t ticks : data.cpu_sysinfo.cpu) sum += ticks;
        }
        return sum;
    }
    kstat_ctl_t *kc = nullptr;
};

TEST_F(LiveMachine, ProcessorTicksGrowWithTime) {
    int processors = 0;
    for (kstat_t *ks = kc->kc_chain; ks; ks = ks->ks_next)
        if (std::strncmp(ks->ks_name, "cpu_stat", 8) == 0) {
            ++processors;
            processor_info_t info{};
            // The instance number of the statistic doubles as the processor id.
            EXPECT_EQ(processor_info(ks->ks_instance, &info), 0) << ks->ks_name;
            EXPECT_EQ(info.pi_state, P_ONLINE);
        }
    EXPECT_EQ(processors, sol_sysconf(_SC_NPROCESSORS_ONLN));
    const auto start = std::chrono::steady_clock::now();
    // The clock is read before the first sum and again after the second, so the measured time
    // encloses both readings.
    const uint64_t before = AllTicks();
    // Keep one processor busy for 0.5 s: every processor's clock runs on
    // meanwhile, 100 ticks a second, so the ticks of all processors add up
    // to the elapsed time times the processors.
    volatile unsigned long spin = 0;
    while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(500)) spin = spin + 1;
    const uint64_t after = AllTicks();
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    const double expected = elapsed.count() * 100.0 * processors;
    EXPECT_GT(after, before);
    // With 4 processors and 0.5 s the expected growth is 0.5 * 100 * 4 = 200 ticks, and the
    // tolerance is 200 * 0.25 + 2 * 4 = 58. The part per processor allows for ticks cut off at
    // either end.
    EXPECT_NEAR(static_cast<double>(after - before), expected, expected * 0.25 + 2.0 * processors);

    sysinfo_t sys{};
    ASSERT_GT(kstat_read(kc, kstat_lookup(kc, "unix", 0, "sysinfo"), &sys), 0);
    double uptime = 0;
    std::ifstream("/proc/uptime") >> uptime;
    // The update count is held against the uptime in seconds. The two are read one after the
    // other, hence the margin.
    EXPECT_NEAR(static_cast<double>(sys.updates), uptime, 2.0);
    // A load average cannot be negative, so a first entry left unwritten fails the check below.
    double loads[3] = {-1, -1, -1};
    EXPECT_EQ(sol_getloadavg(loads, 3), 3);
    EXPECT_GE(loads[0], 0.0);
}

TEST_F(LiveMachine, DisksInterfacesAndProtocols) {
    int disks = 0;
    bool loopback = false;
    for (kstat_t *ks = kc->kc_chain; ks; ks = ks->ks_next) {
        if (std::strcmp(ks->ks_class, "disk") == 0) {
            ++disks;
            kstat_io_t io{};
            EXPECT_GT(kstat_read(kc, ks, &io), 0) << ks->ks_name;
        } else if (std::strcmp(ks->ks_class, "net") == 0) {
            // Without a buffer the data stays with the kstat itself, where kstat_data_lookup finds
            // it by name. The read must therefore come first, and its failure ends the test.
            ASSERT_GT(kstat_read(kc, ks, nullptr), 0) << ks->ks_name;
            EXPECT_NE(kstat_data_lookup(ks, "rbytes64"), nullptr) << ks->ks_name;
            loopback = loopback || std::strcmp(ks->ks_module, "lo") == 0;
        }
    }
    EXPECT_TRUE(loopback);
    std::vector<SolDiskName> names;
    ASSERT_EQ(sol_disk_names(names), 0);
    // The name list and the chain must agree on the number of disks.
    EXPECT_EQ(static_cast<int>(names.size()), disks);
    for (const auto &disk : names) EXPECT_EQ(access(disk.path.c_str(), F_OK), 0) << disk.instance << " " << disk.path;

    kstat_t *tcp = kstat_lookup(kc, "tcp", 0, "tcp");
    ASSERT_NE(tcp, nullptr);
    ASSERT_GT(kstat_read(kc, tcp, nullptr), 0);
    EXPECT_NE(kstat_data_lookup(tcp, "currEstab"), nullptr);
    // Zero means the chain has not changed since SetUp opened it; a disk or interface that comes
    // or goes during the test would give another answer.
    EXPECT_EQ(kstat_chain_update(kc), 0);
}

TEST(LiveProcess, OwnRecordsAndTheMountTable) {
    SolSetRoot("");
    psinfo_t info{};
    ASSERT_EQ(sol_read_psinfo(getpid(), &info), 0);
    EXPECT_EQ(info.pr_pid, getpid());
    EXPECT_EQ(info.pr_ppid, getppid());
    EXPECT_EQ(info.pr_euid, geteuid());
    EXPECT_GT(info.pr_rssize, 0u);
    EXPECT_GE(info.pr_size, info.pr_rssize);
    EXPECT_EQ(info.pr_lwp.pr_state, SRUN);   // it is reading its own record
    EXPECT_LE(info.pr_start.tv_sec, time(nullptr));
    // The test process is young, so a lower bound of one day catches a start time that was not
    // moved from boot time to calendar time.
    EXPECT_GT(info.pr_start.tv_sec, time(nullptr) - 24 * 3600);
    prusage_t usage{};
    ASSERT_EQ(sol_read_usage(getpid(), &usage), 0);
    EXPECT_GT(usage.pr_ioch, 0u);
    EXPECT_GT(usage.pr_minf, 0u);

    FILE *table = sol_open_mnttab();
    ASSERT_NE(table, nullptr);
    struct mnttab entry {};
    bool root_found = false;
    int answer;
    // An answer of 0 means a filled entry and -1 the end of the table. Any other answer passes
    // over that entry and reads on.
    while ((answer = sol_getmntent(table, &entry)) != -1) {
        if (answer == 0 && std::strcmp(entry.mnt_mountp, "/") == 0) {
            root_found = true;
            struct statvfs sizes {};
            EXPECT_EQ(sol_statvfs("/", &sizes), 0);
            EXPECT_GT(sizes.f_blocks, 0u);
        }
    }
    std::fclose(table);
    EXPECT_TRUE(root_found);
}

}  // namespace
