// The fixture machine writer and the layer read each other right, and a
// machine that moves on between two readings gives the differences it should.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "sol_machine.h"
#include "sol_platform.h"
#include "test_support.h"

namespace {

// Fields not passed in keep the defaults of FixtureProcess; tests set the others afterwards
// through machine.processes.
vtest::FixtureProcess Process(int pid, const char *name, char state, const char *cmdline = "") {
    vtest::FixtureProcess p;
    p.pid = pid;
    p.name = name;
    p.state = state;
    p.cmdline = cmdline;
    return p;
}

vtest::FixtureMount Mount(const char *special, const char *mountp, const char *fstype, uint64_t blocks) {
    vtest::FixtureMount m;
    m.special = special;
    m.mountp = mountp;
    m.fstype = fstype;
    m.blocks = blocks;
    // Total, free and available blocks all differ, so that one cannot pass for another: 1000
    // blocks give 500 free and 250 available.
    m.bfree = blocks / 2;
    m.bavail = blocks / 4;
    return m;
}

// The machine member is only a description. A change to it reaches the layer once Write() has put
// it into the files, so each test changes fields, writes, and then reads again.
class MovingMachine : public testing::Test {
  protected:
    void SetUp() override {
        // The closing false takes processor 2 off line: the chain leaves it out, while
        // processor_info still knows it.
        machine.cpus = {{0, 100, 0, 50, 800, 10}, {1, 200, 0, 60, 700, 5}, {2, 0, 0, 0, 10, 0, 0, 0, 0, false}};
        machine.cpus[0].mhz = 3000;
        machine.disks = {{"sda"}, {"sdb", "sd", false}};
        machine.disks[0].reads = 4294967290ULL;   // six short of wrapping its 32 bits
        machine.nics = {{"lo", "", true}, {"eth0", "e1000", false, 100}};
        machine.snmp = {{"Tcp.InSegs", 100}, {"Tcp.CurrEstab", 3}, {"TcpExt.ListenDrops", 1}};
        machine.mounts = {Mount("/dev/sda1", "/", "ext4", 1000), Mount("proc", "/proc", "proc", 0)};
        machine.processes = {Process(1, "init", 'S'), Process(42, "worker", 'R', "/bin/worker -x")};
        // Tests reach the worker by its position, processes[1], so the order of this list matters.
        machine.processes[1].euid = 1000;
        machine.processes[1].utime = 300;
        machine.processes[1].vsize_kb = 8192;
        machine.processes[1].rss_kb = 1024;
        machine.Write();
        // The files are written before the root points at them, and the statistics are reset last,
        // so nothing from an earlier machine is carried over.
        SolSetRoot(machine.root().c_str());
        SolResetStatistics();
    }
    void TearDown() override {
        // The root is turned away from the directory here, while it still exists; the members are
        // destroyed only after TearDown.
        SolSetRoot("");
        SolResetStatistics();
    }
    // dir has to stay declared before machine, because members are initialised in that order and
    // machine takes its path from dir.
    vtest::TempDir dir;
    vtest::SolarisMachine machine{dir.path()};
};

TEST_F(MovingMachine, ReadingsFollowTheMachine) {
    kstat_ctl_t *kc = kstat_open();
    ASSERT_NE(kc, nullptr);
    cpu_stat_t cpu0{}, cpu1{};
    kstat_io_t sda{};
    // A null name leaves the match to module and instance alone.
    ASSERT_GT(kstat_read(kc, kstat_lookup(kc, "cpu_stat", 0, nullptr), &cpu0), 0);
    ASSERT_GT(kstat_read(kc, kstat_lookup(kc, "sd", 0, nullptr), &sda), 0);
    EXPECT_EQ(kstat_lookup(kc, "cpu_stat", 2, nullptr), nullptr);   // off line
    kstat_t *eth = kstat_lookup(kc, "e1000", 0, "eth0");
    ASSERT_NE(eth, nullptr);
    ASSERT_GT(kstat_read(kc, eth, nullptr), 0);
    // The fixture gives the speed as 100 and the layer reports it multiplied by a million.
    EXPECT_EQ(static_cast<kstat_named_t *>(kstat_data_lookup(eth, "ifspeed"))->value.ui64, 100000000u);

    // Ten seconds on: processor 0 works, processor 1 idles, sda reads 10.
    machine.uptime += 10;
    machine.cpus[0].user += 600;
    machine.cpus[0].idle += 400;
    machine.cpus[1].idle += 1000;
    machine.disks[0].reads += 10;
    machine.disks[0].io_ms += 250;
    machine.Write();
    // The next reads fill the same structures, so the old figures are put aside first.
    const uint32_t idle0 = cpu0.cpu_sysinfo.cpu[CPU_IDLE];
    const uint32_t user0 = cpu0.cpu_sysinfo.cpu[CPU_USER];
    const uint32_t reads0 = sda.reads;
    // The chain opened before the change is used again; a new kstat_read is enough to see the new
    // figures.
    ASSERT_GT(kstat_read(kc, kstat_lookup(kc, "cpu_stat", 0, nullptr), &cpu0), 0);
    ASSERT_GT(kstat_read(kc, kstat_lookup(kc, "cpu_stat", 1, nullptr), &cpu1), 0);
    ASSERT_GT(kstat_read(kc, kstat_lookup(kc, "sd", 0, nullptr), &sda), 0);
    EXPECT_EQ(cpu0.cpu_sysinfo.cpu[CPU_USER] - user0, 600u);
    EXPECT_EQ(cpu0.cpu_sysinfo.cpu[CPU_IDLE] - idle0, 400u);
    // 4294967290 + 10 is 4294967300, which leaves 4 in 32 bits. The unsigned difference 4 -
    // 4294967290 still comes to 10.
    EXPECT_EQ(static_cast<uint32_t>(sda.reads - reads0), 10u);   // across the wrap
    EXPECT_LT(sda.reads, reads0);
    // The busy time is in nanoseconds: 250 ms become 250000000.
    EXPECT_EQ(sda.rtime, 250000000LL);
    kstat_close(kc);

    processor_info_t info{};
    // processor_info needs no open chain; this one is closed already.
    ASSERT_EQ(processor_info(0, &info), 0);
    EXPECT_EQ(info.pi_clock, 3000);
    ASSERT_EQ(processor_info(2, &info), 0);
    EXPECT_EQ(info.pi_state, P_OFFLINE);
    char path[64];
    // Disks are numbered in list order, so sdb is sd1. A missing node does not make the call fail.
    ASSERT_EQ(sol_disk_path("sd1", path, sizeof path), 0);
    EXPECT_STREQ(path, "");   // sdb has no node
}

TEST_F(MovingMachine, ProcessesComeAndGo) {
    std::vector<pid_t> pids;
    ASSERT_EQ(sol_list_pids(pids), 0);
    EXPECT_EQ(pids.size(), 2u);
    psinfo_t info{};
    ASSERT_EQ(sol_read_psinfo(42, &info), 0);
    EXPECT_STREQ(info.pr_psargs, "/bin/worker -x");
    EXPECT_EQ(info.pr_euid, 1000u);
    EXPECT_EQ(info.pr_rssize, 1024u);
    EXPECT_EQ(info.pr_lwp.pr_sname, 'R');
    prusage_t usage{};
    ASSERT_EQ(sol_read_usage(42, &usage), 0);
    // 300 ticks at 100 a second are 3 seconds.
    EXPECT_EQ(usage.pr_utime.tv_sec, 3);

    // The worker ends and its process id comes back for a new program.
    machine.processes[1] = Process(42, "other", 'S');
    machine.processes[1].start_ticks = 90000;
    machine.processes.push_back(Process(77, "late", 'Z'));
    machine.Write();
    ASSERT_EQ(sol_list_pids(pids), 0);
    EXPECT_EQ(pids.size(), 3u);
    // The next read overwrites info, so the first start time is kept for comparison.
    const time_t first_start = info.pr_start.tv_sec;
    ASSERT_EQ(sol_read_psinfo(42, &info), 0);
    EXPECT_STREQ(info.pr_fname, "other");
    // 90000 ticks at 100 a second put the new start 900 seconds after the old one.
    EXPECT_EQ(info.pr_start.tv_sec, first_start + 900);   // a new start time tells it apart
    lwpsinfo_t lwp{};
    ASSERT_EQ(sol_read_lwpsinfo(77, 1, &lwp), 0);
    EXPECT_EQ(lwp.pr_state, SZOMB);

    machine.processes.pop_back();
    machine.Write();
    // Writing again must also take away the files of a process that has left the list, or this
    // read would still succeed.
    EXPECT_EQ(sol_read_psinfo(77, &info), -1);
}

TEST_F(MovingMachine, MountsAndSizes) {
    FILE *table = sol_open_mnttab();
    ASSERT_NE(table, nullptr);
    struct mnttab entry {};
    ASSERT_EQ(sol_getmntent(table, &entry), 0);
    EXPECT_STREQ(entry.mnt_mountp, "/");
    struct statvfs sizes {};
    // The size comes from the fixture's table, not from the root file system of the machine
    // running the test.
    ASSERT_EQ(sol_statvfs(entry.mnt_mountp, &sizes), 0);
    EXPECT_EQ(sizes.f_blocks, 1000u);
    ASSERT_EQ(sol_getmntent(table, &entry), 0);
    ASSERT_EQ(sol_statvfs(entry.mnt_mountp, &sizes), 0);
    EXPECT_EQ(sizes.f_blocks, 0u);   // /proc has no blocks
    // The table held two mounts, so the third read meets its end.
    EXPECT_EQ(sol_getmntent(table, &entry), -1);
    std::fclose(table);
}

}  // namespace
