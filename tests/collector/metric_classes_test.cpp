// The CPU and memory classes on a fixture machine: the records of two dumps,
// counters that wrap, the system statistics fields and the peak scans.
#include <gtest/gtest.h>
#include <linux/sched.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>

#include "sol_machine.h"
#include "sol_platform.h"
#include "test_support.h"
#include "zkd_records.h"
#include "zkdu_file.h"
#include "zkdu_globals.h"
#include "zkdu_metric_classes.h"
#include "zkdu_sysstat.h"

namespace {

std::time_t class_now = 0;
std::time_t ClassClock() { return class_now; }

struct MetricClassFixture : ::testing::Test {
    vtest::TempDir root;
    vtest::TempDir machine_dir;
    vtest::SolarisMachine machine{machine_dir.path()};
    char base[DC_PATH_SIZE] = {};

    void SetUp() override {
        cmdline = dc_cmdline{};
        dc_init_command_line(&cmdline);
        dc_adjust_path_settings(&cmdline, root.path().c_str());
        std::strcpy(cmdline.hostname, "testhost");
        for (const char *d : {"data", "logs", "tmp", "settings"}) mkdir(root.file(d).c_str(), 0755);
        cmdline.lock = 0;
        cmdline.retain = 0;
        cmdline.write_rate = 10;
        cmdline.peak_rate = 1000;
        ZkduApplySettings(cmdline);
        class_now = 1797400000;
        ZkduSetClock(ClassClock);
        FirstPass = 1;
        current_sysstat = SysStatSample{};
        peak_sysstat = SysStatSample{};

        // Two processors; processor 0's user ticks 300 short of wrapping.
        machine.cpus = {{0, 4294967000ULL, 0, 100, 5000, 20}, {1, 200, 0, 80, 6000, 10}};
        machine.ctxt = 1000;
        machine.intr = 4294967290ULL;
        machine.running = 3;   // the reader and two waiting
        machine.vmstat = {{"pgpgin", 800}, {"pgpgout", 0}, {"pgfault", 1000}, {"pgmajfault", 30}};
        machine.loads[0] = 1.5;
        machine.loads[1] = 0.75;
        machine.loads[2] = 0.25;
        machine.Write();
        SolSetRoot(machine.root().c_str());
        SolResetStatistics();
        ZkduResetMetricClasses();
        GenerateFilename(&cmdline, base);
        ASSERT_EQ(OpenFile(&cmdline, base), 1);
    }
    void TearDown() override {
        CloseFile();
        ZkduSetClock(nullptr);
        SolSetRoot("");
        SolResetStatistics();
        ZkduResetMetricClasses();
        cmdline = dc_cmdline{};
    }
    // Ten seconds of work.
    void Advance() {
        class_now += 10;
        machine.uptime += 10;
        machine.cpus[0].user += 600;   // wraps
        machine.cpus[0].system += 50;
        machine.cpus[0].idle += 300;
        machine.cpus[0].iowait += 50;
        machine.cpus[1].user += 10;
        machine.cpus[1].idle += 990;
        machine.ctxt += 500;
        machine.intr += 16;   // wraps
        machine.vmstat["pgpgin"] += 400;
        machine.vmstat["pgfault"] += 100;
        machine.vmstat["pgmajfault"] += 10;
        machine.Write();
    }
    std::vector<ZkdRawRecord> DataRecords() {
        FlushData();
        auto records = ReadZkdRecords(cmdline.datafile);
        records.erase(records.begin(), records.begin() + static_cast<long>(ZkdHeadTypes().size()));
        return records;
    }

    // What the records written so far say of one process, summed.
    struct ProcessSums {
        int records = 0;
        std::int64_t cpu_ns = 0, read_bytes = 0, lived_us = 0;
    };
    ProcessSums WrittenOf(int pid) {
        ProcessSums sums;
        for (const auto &r : DataRecords()) {
            const ProcFields f = ParseProcess(r);
            if (f.pid != pid) continue;
            ++sums.records;
            sums.cpu_ns += f.user_ns + f.system_ns;
            sums.read_bytes += f.read_bytes;
            sums.lived_us += f.lived_us;
        }
        return sums;
    }
};

std::int64_t CpuField(const ZkdRawRecord &r, int id) { return r.Int64(static_cast<std::size_t>(id - 101) * 8); }

std::int64_t MetricField(const ZkdRawRecord &r, int id) {
    if (id <= 302) return r.Int(static_cast<std::size_t>(id - 301) * 4);
    if (id <= 338) return r.Int64(8 + static_cast<std::size_t>(id - 303) * 8);
    return r.Int64(id == 339 ? 296 : id == 340 ? 304 : 312);
}

TEST_F(MetricClassFixture, CpuRecordCoversTheTimeBetweenTwoDumps) {
    ASSERT_EQ(GetCPUClassInfo(), 1);
    EXPECT_TRUE(DataRecords().empty());   // the first dump only takes the baselines
    EXPECT_EQ(current_sysstat.values[SYSSTAT_BUSY_TICKS - 1], 0);

    Advance();
    FirstPass = 0;
    ASSERT_EQ(GetCPUClassInfo(), 1);
    const auto records = DataRecords();
    ASSERT_EQ(records.size(), 1u);
    ASSERT_EQ(records[0].type, 1);
    const ZkdRawRecord &cpu = records[0];
    EXPECT_EQ(CpuField(cpu, 101), 610);    // user ticks of both processors, one counter wrapped
    EXPECT_EQ(CpuField(cpu, 102), 50);
    EXPECT_EQ(CpuField(cpu, 103), 1290);
    EXPECT_EQ(CpuField(cpu, 109), 50);
    EXPECT_EQ(CpuField(cpu, 101) + CpuField(cpu, 102) + CpuField(cpu, 103) + CpuField(cpu, 109), 2000);   // 10 s x 2
    EXPECT_EQ(CpuField(cpu, 108), 0);      // Linux counts no system calls
    EXPECT_EQ(CpuField(cpu, 110), 20);     // two waiting for ten seconds
    EXPECT_EQ(CpuField(cpu, 111), 0);
    EXPECT_EQ(CpuField(cpu, 112), 150);
    EXPECT_EQ(CpuField(cpu, 113), 75);
    EXPECT_EQ(CpuField(cpu, 114), 25);
    EXPECT_EQ(current_sysstat.values[SYSSTAT_BUSY_TICKS - 1], 660);
    EXPECT_EQ(current_sysstat.values[SYSSTAT_TOTAL_TICKS - 1], 2000);
    EXPECT_EQ(current_sysstat.values[SYSSTAT_LOAD_AVERAGE - 1], 150);

    // A dump without work in between: all counts 0.
    class_now += 10;
    machine.uptime += 10;
    machine.running = 1;
    machine.Write();
    ASSERT_EQ(GetCPUClassInfo(), 1);
    const auto again = DataRecords();
    ASSERT_EQ(again.size(), 2u);
    for (int id = 101; id <= 111; ++id) EXPECT_EQ(CpuField(again[1], id), 0) << id;
}

TEST_F(MetricClassFixture, MetricRecordSumsProcessorsAndAveragesFreeMemory) {
    ASSERT_EQ(GetMetricClassInfo(), 1);
    EXPECT_TRUE(DataRecords().empty());
    Advance();
    FirstPass = 0;
    ASSERT_EQ(GetMetricClassInfo(), 1);
    const auto records = DataRecords();
    ASSERT_EQ(records.size(), 1u);
    ASSERT_EQ(records[0].type, 3);
    const ZkdRawRecord &m = records[0];
    EXPECT_EQ(m.payload.size(), 320u);
    EXPECT_EQ(MetricField(m, 301), 0);
    EXPECT_EQ(MetricField(m, 302), 0);
    EXPECT_EQ(MetricField(m, 303), 4096);      // page size
    EXPECT_EQ(MetricField(m, 310), 500);       // context switches
    EXPECT_EQ(MetricField(m, 312), 16);        // interrupts, across the wrap
    EXPECT_EQ(MetricField(m, 327), 100);       // 400 KB paged in: 100 pages
    EXPECT_EQ(MetricField(m, 329), 100);
    EXPECT_EQ(MetricField(m, 331), 10);        // major faults
    EXPECT_EQ(MetricField(m, 338), 90);        // minor faults
    EXPECT_EQ(MetricField(m, 341), 524288);    // 2 GB available, in 4 KB pages
    EXPECT_EQ(current_sysstat.values[SYSSTAT_FAULTS - 1], 100);
    EXPECT_EQ(current_sysstat.values[SYSSTAT_PAGING_OPS - 1], 100);
    EXPECT_EQ(current_sysstat.values[SYSSTAT_FREE_PAGES - 1], 524288);
}

TEST_F(MetricClassFixture, PeakScansTakeABaselineThenRaiseOnlyOnGreater) {
    ASSERT_EQ(ScanPeakCpu(), 1);
    ASSERT_EQ(ScanPeakMem(), 1);
    EXPECT_EQ(peak_sysstat.values[SYSSTAT_BUSY_TICKS - 1], 0);   // baseline only
    EXPECT_EQ(peak_sysstat.values[SYSSTAT_LOAD_AVERAGE - 1], 150);
    EXPECT_EQ(peak_sysstat.values[SYSSTAT_FAULTS - 1], 0);
    EXPECT_EQ(peak_sysstat.values[SYSSTAT_FREE_PAGES - 1], 0);

    const auto tick = [&](uint64_t user, uint64_t system, uint64_t idle, uint64_t faults) {
        class_now += 1;
        machine.uptime += 1;
        machine.cpus[0].user += user;
        machine.cpus[0].system += system;
        machine.cpus[0].idle += idle;
        machine.vmstat["pgfault"] += faults;
        machine.Write();
        ScanPeakCpu();
        ScanPeakMem();
    };
    tick(300, 10, 0, 20);   // the user ticks wrap: the growth still counts
    EXPECT_EQ(peak_sysstat.values[SYSSTAT_BUSY_TICKS - 1], 310);
    EXPECT_EQ(peak_sysstat.values[SYSSTAT_TOTAL_TICKS - 1], 310);
    EXPECT_EQ(peak_sysstat.values[SYSSTAT_FAULTS - 1], 20);
    EXPECT_EQ(peak_sysstat.values[SYSSTAT_FREE_PAGES - 1], 524288);
    tick(50, 50, 0, 10);    // fewer: kept
    tick(300, 10, 90, 20);  // as many busy ticks: kept, with the old total
    EXPECT_EQ(peak_sysstat.values[SYSSTAT_BUSY_TICKS - 1], 310);
    EXPECT_EQ(peak_sysstat.values[SYSSTAT_TOTAL_TICKS - 1], 310);
    EXPECT_EQ(peak_sysstat.values[SYSSTAT_FAULTS - 1], 20);
    tick(400, 0, 0, 30);
    EXPECT_EQ(peak_sysstat.values[SYSSTAT_BUSY_TICKS - 1], 400);
    EXPECT_EQ(peak_sysstat.values[SYSSTAT_FAULTS - 1], 30);
}

TEST_F(MetricClassFixture, NoStatisticsNoRecord) {
    ASSERT_EQ(GetCPUClassInfo(), 1);
    std::remove((machine.root() + "/proc/stat").c_str());
    FirstPass = 0;
    current_sysstat.values[SYSSTAT_BUSY_TICKS - 1] = 7;
    EXPECT_EQ(GetCPUClassInfo(), 0);
    EXPECT_EQ(GetMetricClassInfo(), 0);
    EXPECT_EQ(ScanPeakCpu(), 0);
    EXPECT_TRUE(DataRecords().empty());
    EXPECT_EQ(current_sysstat.values[SYSSTAT_BUSY_TICKS - 1], 7);   // kept from the previous dump
    EXPECT_NE(vtest::ReadFile(cmdline.logfile).find("GetCPU: kstat_open failed: "), std::string::npos);
}

}  // namespace

namespace {

// Fields of a machine record: two numbers, two texts, nine counters, the clock.
struct MachineFields {
    std::int32_t id = 0, state = 0, clock = 0;
    std::string fpu, type;
    std::int64_t counters[9] = {};   // 605 to 613 in table order: user, system, idle, 608-612, wait
};

MachineFields ParseMachine(const ZkdRawRecord &r) {
    MachineFields f;
    f.id = r.Int(0);
    f.state = r.Int(4);
    std::size_t at = 8;
    const auto text = [&](std::string &out) {
        const auto n = static_cast<unsigned char>(r.payload[at]);
        out = r.payload.substr(at + 1, n);
        at += 1 + n;
    };
    text(f.fpu);
    text(f.type);
    for (auto &c : f.counters) {
        c = r.Int64(at);
        at += 8;
    }
    f.clock = r.Int(at);
    return f;
}

TEST_F(MetricClassFixture, MachineRecordsPerProcessorWithTheirPeakTwins) {
    machine.cpus[0].mhz = 2400;
    machine.Write();
    ASSERT_EQ(GetMachineClassInfo(), 1);
    EXPECT_TRUE(DataRecords().empty());
    ASSERT_EQ(ScanPeakMachine(), 1);   // baseline
    const auto peak_tick = [&](uint64_t user0, uint64_t user1) {
        machine.cpus[0].user += user0;
        machine.cpus[0].idle += 100 - user0;
        machine.cpus[1].user += user1;
        machine.cpus[1].idle += 100 - user1;
        machine.Write();
        ScanPeakMachine();
    };
    peak_tick(30, 5);
    peak_tick(80, 0);   // processor 0's busiest interval; processor 1 never busier than 5
    peak_tick(10, 1);
    Advance();
    FirstPass = 0;
    ASSERT_EQ(GetMachineClassInfo(), 1);
    const auto records = DataRecords();
    ASSERT_EQ(ZkdTypes(records), (std::vector<int>{6, 23, 6, 23}));
    const MachineFields cpu0 = ParseMachine(records[0]);
    EXPECT_EQ(cpu0.id, 0);
    EXPECT_EQ(cpu0.state, P_ONLINE);
    EXPECT_EQ(cpu0.clock, 2400);
    EXPECT_EQ(cpu0.counters[0], 120 + 600);   // user ticks since the first dump, across the wrap
    EXPECT_EQ(cpu0.counters[1], 50);
    EXPECT_EQ(cpu0.counters[2], 180 + 300);
    EXPECT_EQ(cpu0.counters[8], 50);
    const MachineFields peak0 = ParseMachine(records[1]);
    EXPECT_EQ(peak0.counters[0], 80);
    EXPECT_EQ(peak0.counters[2], 20);
    EXPECT_EQ(peak0.clock, 2400);
    EXPECT_EQ(peak0.fpu, "");
    const MachineFields peak1 = ParseMachine(records[3]);
    EXPECT_EQ(peak1.id, 1);
    EXPECT_EQ(peak1.counters[0], 5);

    // The peak twins are cleared once written: a dump without peak work
    // writes processor id 0 and no ticks.
    Advance();
    ASSERT_EQ(GetMachineClassInfo(), 1);
    const auto next = DataRecords();
    ASSERT_EQ(next.size(), 8u);
    EXPECT_EQ(ParseMachine(next[7]).id, 0);
    EXPECT_EQ(ParseMachine(next[7]).counters[0], 0);
}

TEST_F(MetricClassFixture, AProcessorTheMachineDoesNotHaveTakesNoSlot) {
    std::filesystem::remove_all(machine.root() + "/sys/devices/system/cpu/cpu0");
    ASSERT_EQ(GetMachineClassInfo(), 1);
    Advance();
    std::filesystem::remove_all(machine.root() + "/sys/devices/system/cpu/cpu0");
    FirstPass = 0;
    ASSERT_EQ(GetMachineClassInfo(), 1);
    const auto records = DataRecords();
    ASSERT_EQ(ZkdTypes(records), (std::vector<int>{6, 23}));
    const MachineFields only = ParseMachine(records[0]);
    EXPECT_EQ(only.id, 1);
    EXPECT_EQ(only.counters[0], 10);
}

}  // namespace

namespace {

TEST_F(MetricClassFixture, DiskRecordsNamedByTheirDevicesAndAFreshStartOnACountChange) {
    cmdline.map_disknames = 1;
    machine.disks = {{"sda"}, {"sdb", "sd", false}};
    machine.disks[0].reads = 4294967290ULL;
    machine.disks[0].in_flight = 3;
    machine.Write();
    ASSERT_EQ(GetDiskClassInfo(), 1);
    EXPECT_TRUE(DataRecords().empty());
    EXPECT_NE(vtest::ReadFile(cmdline.logfile).find("GetDisk, diskcount changed  from 0  to 2, reallocating"),
              std::string::npos);
    ASSERT_EQ(ScanPeakDisk(), 0);   // baseline

    machine.disks[0].reads += 10;   // wraps
    machine.disks[0].writes += 5;
    machine.disks[0].sectors_read += 8;
    machine.disks[0].io_ms += 40;
    machine.disks[0].in_flight = 1;
    machine.disks[1].writes += 7;
    machine.Write();
    ScanPeakDisk();
    EXPECT_EQ(peak_sysstat.values[SYSSTAT_DISK_OPS - 1], 22);
    FirstPass = 0;
    ASSERT_EQ(GetDiskClassInfo(), 1);
    auto records = DataRecords();
    ASSERT_EQ(ZkdTypes(records), (std::vector<int>{2, 2}));
    const DiskFields sda = ParseDisk(records[0]);
    EXPECT_EQ(sda.name, "/dev/sda");
    EXPECT_EQ(sda.reads, 10);
    EXPECT_EQ(sda.writes, 5);
    EXPECT_EQ(sda.bytes_read, 8 * 512);
    EXPECT_EQ(sda.run_time, 40000000);
    EXPECT_EQ(sda.run_count, -2);   // the queue shrank
    const DiskFields sdb = ParseDisk(records[1]);
    EXPECT_EQ(sdb.name, "sd1");     // no device node: the statistics name
    EXPECT_EQ(sdb.writes, 7);
    EXPECT_EQ(current_sysstat.values[SYSSTAT_DISK_OPS - 1], 22);

    // A third disk: every record of that dump is zero and unnamed.
    machine.disks.push_back({"sdc"});
    machine.disks.back().reads = 50;
    machine.Write();
    ASSERT_EQ(GetDiskClassInfo(), 1);
    records = DataRecords();
    ASSERT_EQ(records.size(), 5u);
    for (std::size_t i = 2; i < 5; ++i) {
        EXPECT_EQ(ParseDisk(records[i]).name, "");
        EXPECT_EQ(ParseDisk(records[i]).reads, 0);
    }
    EXPECT_EQ(current_sysstat.values[SYSSTAT_DISK_OPS - 1], 0);

    // Names not mapped: the statistics names.
    cmdline.map_disknames = 0;
    machine.disks[2].reads += 4;
    machine.Write();
    ASSERT_EQ(GetDiskClassInfo(), 1);
    records = DataRecords();
    ASSERT_EQ(records.size(), 8u);
    EXPECT_EQ(ParseDisk(records[5]).name, "sd0");
    EXPECT_EQ(ParseDisk(records[7]).name, "sd2");
    EXPECT_EQ(ParseDisk(records[7]).reads, 4);
}

TEST_F(MetricClassFixture, DiskMapHoldsNoMoreThanItsEntries) {
    machine.disks = {{"sda"}, {"sdb"}, {"sdc"}};
    machine.Write();
    ASSERT_EQ(zkdu_alloc_mapdev(2), 1);
    std::strcpy(mapdev_list[0].name, "sd0");
    ASSERT_EQ(zkdu_get_mapdev(), 1);
    char out[256] = "untouched";
    EXPECT_EQ(zkdu_find_mapdev("sd1", 2, out), 1);
    EXPECT_STREQ(out, "/dev/sdb");
    std::strcpy(out, "untouched");
    EXPECT_EQ(zkdu_find_mapdev("sd2", 2, out), 0);   // no room for the third
    EXPECT_STREQ(out, "untouched");
    EXPECT_EQ(zkdu_find_mapdev("sd0", 0, out), 0);
    EXPECT_NE(vtest::ReadFile(cmdline.logfile).find("GetMapdev, more disks than map entries, sd2 not mapped"),
              std::string::npos);
    EXPECT_EQ(zkdu_alloc_mapdev(0), 0);
    EXPECT_EQ(mapdev_list, nullptr);
}

}  // namespace

namespace {

// The two texts and seven numbers of a file system or interface record.
struct TextRecord {
    std::vector<std::string> texts;
    std::vector<std::int64_t> values;
};

TextRecord ParseTexts(const ZkdRawRecord &r, int texts, int values) {
    TextRecord out;
    std::size_t at = 0;
    for (int i = 0; i < texts; ++i) {
        const auto n = static_cast<unsigned char>(r.payload[at]);
        out.texts.push_back(r.payload.substr(at + 1, n));
        at += 1 + n;
    }
    for (int i = 0; i < values; ++i, at += 8) out.values.push_back(r.Int64(at));
    return out;
}

vtest::FixtureMount FsMount(const std::string &mountp, const char *fstype, uint64_t blocks, const char *error = "") {
    vtest::FixtureMount m;
    m.special = "/dev/x" + std::to_string(blocks);
    m.mountp = mountp;
    m.fstype = fstype;
    m.blocks = blocks;
    m.bfree = blocks / 2;
    m.bavail = blocks / 4;
    m.files = 100;
    m.error = error;
    return m;
}

TEST(FileSystemExclusion, WholeItemsOnly) {
    EXPECT_TRUE(ZkduFsTypeExcluded("tmpfs,devfs,proc", "proc"));
    EXPECT_TRUE(ZkduFsTypeExcluded("tmpfs, nfs", "nfs"));
    EXPECT_FALSE(ZkduFsTypeExcluded("tmpfs,devfs,proc", "dev"));
    EXPECT_FALSE(ZkduFsTypeExcluded("nfs4,autofs", "nfs"));
    EXPECT_FALSE(ZkduFsTypeExcluded("", "ext4"));
    EXPECT_FALSE(ZkduFsTypeExcluded("tmpfs", ""));
}

TEST_F(MetricClassFixture, FileSystemRecordsAreSnapshots) {
    const std::string long_mount = "/" + std::string(80, 'm');
    machine.mounts = {FsMount("/", "ext4", 1000),  FsMount("/proc", "proc", 0), FsMount("/run", "tmpfs", 10),
                      FsMount("/dev", "dev", 5),    FsMount("/secret", "ext4", 9, "EACCES"),
                      FsMount(long_mount, "xfs", 7)};
    machine.Write();
    const char *exclude = "tmpfs,devfs,mntfs,lofs,ctfs,fd,proc,objfs";
    ASSERT_EQ(GetFsClassInfo(class_now, exclude), 1);
    EXPECT_TRUE(DataRecords().empty());
    FirstPass = 0;
    ASSERT_EQ(GetFsClassInfo(class_now, exclude), 1);
    const auto records = DataRecords();
    ASSERT_EQ(ZkdTypes(records), (std::vector<int>{12, 12, 12}));
    const TextRecord root_fs = ParseTexts(records[0], 2, 7);
    EXPECT_EQ(root_fs.texts, (std::vector<std::string>{"/", "/dev/x1000"}));
    EXPECT_EQ(root_fs.values, (std::vector<std::int64_t>{4096, 1000, 500, 250, 100, 0, 0}));
    EXPECT_EQ(ParseTexts(records[1], 2, 7).texts[0], "/dev");   // not excluded by "devfs"
    EXPECT_EQ(ParseTexts(records[2], 2, 7).texts[0], long_mount.substr(0, 63));
    const std::string log = vtest::ReadFile(cmdline.logfile);
    const std::string refused = "GetFS, statvfs() failed for /secret,  Permission denied";
    ASSERT_NE(log.find(refused), std::string::npos);
    EXPECT_EQ(log.find(refused, log.find(refused) + 1), std::string::npos);   // the first dump only
}

vtest::FixtureNic Nic(const char *name, const char *driver, bool loopback = false) {
    vtest::FixtureNic n;
    n.name = name;
    n.driver = driver;
    n.loopback = loopback;
    return n;
}

TEST_F(MetricClassFixture, InterfaceRecordsHoldTheGrowthOfTheirCounters) {
    machine.nics = {Nic("lo", "", true), Nic("eth0", "e1000"), Nic("docker0", ""), Nic("br-abc", "")};
    machine.nics[1].rx_bytes = 5000;
    machine.Write();
    ASSERT_EQ(GetNICdata(), 1);
    EXPECT_TRUE(DataRecords().empty());
    for (auto &n : machine.nics) {
        n.rx_bytes += 1000;
        n.rx_packets += 10;
        n.tx_bytes += 300;
        n.tx_packets += 3;
        n.rx_errs += 1;
    }
    machine.Write();
    FirstPass = 0;
    ASSERT_EQ(GetNICdata(), 1);
    auto records = DataRecords();
    ASSERT_EQ(ZkdTypes(records), (std::vector<int>{15, 15}));   // no loopback, no name without a number
    const TextRecord eth0 = ParseTexts(records[0], 1, 7);
    EXPECT_EQ(eth0.texts[0], "eth0");
    EXPECT_EQ(eth0.values, (std::vector<std::int64_t>{10, 1000, 1, 3, 300, 0, 0}));
    EXPECT_EQ(ParseTexts(records[1], 1, 7).texts[0], "docker0");

    // A driver reset: the counters fall, the record says so and the log tells.
    machine.nics[1].rx_bytes = 100;
    machine.Write();
    ASSERT_EQ(GetNICdata(), 1);
    records = DataRecords();
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(ParseTexts(records[2], 1, 7).values[1], 100 - 6000);
    EXPECT_NE(vtest::ReadFile(cmdline.logfile).find("GetNIC,  nic eth0  in_cur_raw 100  in_last_raw 6000"),
              std::string::npos);
}

}  // namespace

namespace {

std::int32_t NetField(const ZkdRawRecord &r, int id) { return r.Int(static_cast<std::size_t>(id - 801) * 4); }

TEST_F(MetricClassFixture, NetworkRecordFromTheProtocolStatistics) {
    have_kmem = 0;
    have_kstat_net = 1;
    machine.snmp = {{"Tcp.RtoAlgorithm", 1},  {"Tcp.RtoMin", 200},        {"Tcp.MaxConn", -1},
                    {"Tcp.CurrEstab", 5},     {"Tcp.InSegs", 4294967290LL}, {"Tcp.OutSegs", 100},
                    {"TcpExt.ListenDrops", 3}, {"TcpExt.DelayedACKs", 4},  {"Ip.Forwarding", 2},
                    {"Ip.InReceives", 1000},  {"Ip.OutRequests", 900},    {"Udp.InDatagrams", 50},
                    {"Udp.SndbufErrors", 2},  {"Icmp.InMsgs", 9}};
    machine.Write();
    ASSERT_EQ(GetNetClassInfo(), 1);
    EXPECT_TRUE(DataRecords().empty());
    machine.snmp["Tcp.InSegs"] += 16;   // past 2^32
    machine.snmp["Tcp.OutSegs"] += 10;
    machine.snmp["Tcp.CurrEstab"] = 7;
    machine.snmp["TcpExt.ListenDrops"] += 1;
    machine.snmp["TcpExt.DelayedACKs"] += 2;
    machine.snmp["Ip.InReceives"] += 100;
    machine.snmp["Ip.OutRequests"] += 90;
    machine.snmp["Udp.InDatagrams"] += 5;
    machine.snmp["Icmp.InMsgs"] += 3;
    machine.Write();
    FirstPass = 0;
    ASSERT_EQ(GetNetClassInfo(), 1);
    const auto records = DataRecords();
    ASSERT_EQ(ZkdTypes(records), (std::vector<int>{8}));
    const ZkdRawRecord &net = records[0];
    EXPECT_EQ(net.payload.size(), 120u * 4);
    const std::pair<int, std::int32_t> table[] = {
        {801, 1}, {802, 200}, {804, -1}, {809, 7},   // levels
        {810, 16}, {811, 10}, {818, 0}, {819, 2}, {849, 1}, {844, 0},
        {852, 2}, {854, 100}, {861, 90}, {884, 5}, {887, 0},
        {888, 0},   // no ICMP from the statistics
    };
    for (const auto &[id, value] : table) EXPECT_EQ(NetField(net, id), value) << id;

    have_kstat_net = 0;
    EXPECT_EQ(GetNetClassInfo(), 0);
    EXPECT_EQ(DataRecords().size(), 1u);
    have_kstat_net = 1;
}

}  // namespace

namespace {

vtest::FixtureProcess Proc(int pid, const char *name, char state, const char *cmdline) {
    vtest::FixtureProcess p;
    p.pid = pid;
    p.name = name;
    p.state = state;
    p.cmdline = cmdline;
    p.start_ticks = static_cast<std::uint64_t>(pid) * 100;
    return p;
}

TEST_F(MetricClassFixture, ProcessRecordsFollowProcessesAcrossDumps) {
    cmdline.process = 1;
    machine.processes = {Proc(1, "init", 'S', "/sbin/init"), Proc(42, "worker", 'R', "/bin/worker -x")};
    machine.processes[1].utime = 300;
    machine.processes[1].stime = 100;
    machine.processes[1].minflt = 1000;
    machine.processes[1].rss_kb = 2048;
    machine.processes[1].vsize_kb = 4096;
    machine.Write();
    ASSERT_EQ(GetProcessClassInfo(), 1);   // the table, no record
    EXPECT_TRUE(DataRecords().empty());
    ScanProcesses();

    // A process starts and another becomes a zombie before the first written dump.
    class_now += 10;
    machine.processes[1].utime += 200;
    machine.processes.push_back(Proc(77, "short", 'S', "short-lived"));
    machine.processes.push_back(Proc(88, "gone", 'Z', ""));
    machine.processes.back().utime = 40;
    machine.Write();
    ScanProcesses();
    FirstPass = 0;
    ASSERT_EQ(GetProcessClassInfo(), 1);
    auto records = DataRecords();
    ASSERT_EQ(records.size(), 4u);
    std::vector<ProcFields> dump1;
    for (const auto &r : records) dump1.push_back(ParseProcess(r));
    EXPECT_EQ(dump1[1].pid, 42);
    EXPECT_EQ(dump1[1].command, "/bin/worker -x");
    EXPECT_EQ(dump1[1].user, "root");
    EXPECT_EQ(dump1[1].status, 0);                 // the first written dump marks every process new
    EXPECT_EQ(dump1[1].user_ns, 5000000000LL);     // its whole past
    EXPECT_EQ(dump1[1].system_ns, 1000000000LL);
    EXPECT_EQ(dump1[1].minor, 1000);
    EXPECT_EQ(dump1[1].resident, 2048);
    EXPECT_EQ(dump1[1].scans, 2);
    EXPECT_EQ(dump1[2].pid, 77);
    EXPECT_EQ(dump1[2].user_ns, 0);                // seen by one scan, never refreshed before
    EXPECT_EQ(dump1[3].pid, 88);
    EXPECT_EQ(dump1[3].command, "gone");          // no argument list: the layer gives the name
    EXPECT_EQ(dump1[3].status, 4);                 // the zombie's one report
    EXPECT_EQ(dump1[3].user_ns, 400000000);        // met ended: its figures are final
    EXPECT_EQ(current_sysstat.values[SYSSTAT_PROCESSES - 1], 4);
    EXPECT_EQ(peak_sysstat.values[SYSSTAT_PROCESSES - 1], 4);

    // The short one ends; process id 42 comes back for another program.
    class_now += 10;
    machine.processes.erase(machine.processes.begin() + 2);
    machine.processes[1] = Proc(42, "other", 'S', "/bin/other");
    machine.processes[1].start_ticks = 99999;
    machine.processes[1].utime = 7;
    machine.Write();
    ScanProcesses();
    ASSERT_EQ(GetProcessClassInfo(), 1);
    records = DataRecords();
    std::vector<ProcFields> dump2;
    for (std::size_t i = 4; i < records.size(); ++i) dump2.push_back(ParseProcess(records[i]));
    ASSERT_EQ(dump2.size(), 4u);   // init, the old 42 a last time, the new 42, the ended 77; the zombie no more
    EXPECT_EQ(dump2[0].pid, 1);
    EXPECT_EQ(dump2[0].status, 1);
    EXPECT_EQ(dump2[1].command, "/bin/worker -x");
    EXPECT_EQ(dump2[1].user_ns, 0);                // not refreshed since: no growth
    EXPECT_EQ(dump2[2].command, "/bin/other");
    EXPECT_EQ(dump2[2].status, 0);
    EXPECT_EQ(dump2[2].user_ns, 0);                // first seen by the last scan: not refreshed yet
    EXPECT_EQ(dump2[3].pid, 77);
    EXPECT_EQ(current_sysstat.values[SYSSTAT_PROCESSES - 1], 3);

    class_now += 10;
    ScanProcesses();
    ASSERT_EQ(GetProcessClassInfo(), 1);
    records = DataRecords();
    ASSERT_EQ(records.size(), 8u + 2u);   // init and the new 42; the reported zombie stays silent
    EXPECT_EQ(ParseProcess(records[9]).command, "/bin/other");
    EXPECT_EQ(ParseProcess(records[9]).user_ns, 70000000);   // its own time, nothing of the old process
}

// A process that ends between two scans is written with what its last
// account says it did; one that lived and ended between two scans has a
// record of its own; each record says how long the process lived in the
// interval and its storage bytes. Its transfers: for a process a scan read,
// at the size its calls moved; for one known from its account alone, the
// waits for the disk its account counts, else its bytes at the disks' mean
// transfer size of the interval (never a page).
TEST_F(MetricClassFixture, EndedProcessesAreWrittenWholeFromTheirAccounts) {
    cmdline.process = 1;
    machine.OpenExitAccounting();
    vtest::FixtureProcess worker = Proc(42, "worker", 'R', "/bin/worker -x");
    worker.start_ticks = 90000;   // started 900 s after boot, the first pass is at 1000 s
    machine.processes = {Proc(1, "init", 'S', "/sbin/init"), worker};
    machine.disks = {{.device = "sda", .reads = 5000, .sectors_read = 800000, .writes = 700, .sectors_written = 9000}};
    machine.Write();
    ASSERT_EQ(GetProcessClassInfo(), 1);   // the table; the accounting opened
    ScanProcesses();

    // Ten seconds on: 20 reads of 64 KiB so far, two seconds of CPU.
    class_now += 10;
    machine.uptime += 10;
    machine.processes[1].utime = 200;
    machine.processes[1].rchar = machine.processes[1].read_bytes = 20 * 65536;
    machine.processes[1].syscr = 20;
    machine.Write();
    ScanProcesses();

    // It ends 5 s later, 115 s after its start, with 30 reads and 2.5 s
    // done (the account's call counts rounded down to thousands: 0). Two
    // processes live and end between the scans: one of the same program
    // whose account counts its 30 waits for the disk, one of a program
    // never seen whose account counts none. Over the interval the disk read
    // 32 KiB a transfer and wrote 8 KiB.
    vtest::FixtureExit end{.pid = 42, .ppid = 1, .name = "worker", .start_ticks = 90000, .life_us = 115000000,
                           .utime_us = 2500000, .minflt = 40, .rchar = 30 * 65536, .read_bytes = 30 * 65536};
    machine.disks[0].reads += 400;
    machine.disks[0].sectors_read += 400 * 64;
    machine.disks[0].writes += 50;
    machine.disks[0].sectors_written += 50 * 16;
    machine.End(end);
    machine.End({.pid = 77, .name = "worker", .start_ticks = 101200, .life_us = 100000, .utime_us = 30000,
                 .rchar = 30 * 65536, .read_bytes = 30 * 65536, .write_bytes = 8192, .blkio = 30});
    machine.End({.pid = 78, .name = "stranger", .start_ticks = 101300, .life_us = 200000, .utime_us = 40000,
                 .rchar = 4 * 65536, .read_bytes = 4 * 65536});
    class_now += 10;
    machine.uptime += 10;
    machine.Write();
    ScanProcesses();
    FirstPass = 0;
    ASSERT_EQ(GetProcessClassInfo(), 1);

    std::map<int, ProcFields> written;
    for (const auto &r : DataRecords()) {
        const ProcFields f = ParseProcess(r);
        EXPECT_EQ(written.count(f.pid), 0u) << f.pid;
        written[f.pid] = f;
    }
    ASSERT_EQ(written.size(), 4u);
    const ProcFields &w = written[42];
    EXPECT_EQ(w.command, "/bin/worker -x");
    EXPECT_EQ(w.user_ns, 2500000000LL);        // the account's, not the last scan's 2 s
    EXPECT_EQ(w.minor, 40);
    EXPECT_EQ(w.read_bytes, 30 * 65536);
    EXPECT_EQ(w.in_blocks, 30);                // at its own 64 KiB a call
    EXPECT_EQ(w.lived_us, 15000000);           // from the first pass to its end
    const ProcFields &twin = written[77];
    EXPECT_EQ(twin.command, "worker");         // its name: no argument list is left
    EXPECT_EQ(twin.status, 0);
    EXPECT_EQ(twin.user_ns, 30000000);
    EXPECT_EQ(twin.in_blocks, 30);             // its waits for the disk
    EXPECT_EQ(twin.written_bytes, 8192);
    EXPECT_EQ(twin.out_blocks, 1);             // no wait left for them: the disk's 8 KiB a write
    EXPECT_EQ(twin.lived_us, 100000);
    EXPECT_EQ(written[78].in_blocks, 8);       // the disk's 32 KiB a read
    EXPECT_EQ(written[1].lived_us, 20000000);  // the whole interval
    EXPECT_EQ(current_sysstat.values[SYSSTAT_PROCESSES - 1], 1);   // init alone runs

    // The next dump writes init alone: the ended ones are gone.
    class_now += 10;
    machine.uptime += 10;
    ScanProcesses();
    ASSERT_EQ(GetProcessClassInfo(), 1);
    auto records = DataRecords();
    ASSERT_EQ(records.size(), 5u);
    EXPECT_EQ(ParseProcess(records[4]).pid, 1);
}

// The account of a process that had an id before the one the table follows
// now is not that one's: the one that runs keeps its record; the account
// gets its own. What is left of an ended process is a zombie, silent.
TEST_F(MetricClassFixture, AnAccountIsOnlyTheEndedProcesssOwn) {
    cmdline.process = 1;
    machine.OpenExitAccounting();
    vtest::FixtureProcess runs = Proc(42, "runs", 'R', "/bin/runs");
    runs.start_ticks = 99990;
    runs.utime = 100;
    machine.processes = {runs};
    machine.Write();
    ASSERT_EQ(GetProcessClassInfo(), 1);
    ScanProcesses();
    // An account of an earlier process 42, ended a moment before this one
    // started (its start within the second of this one's).
    vtest::WriteFile(machine.root() + "/proc/exitacct",
                     "42 1 0 0 before 99950 30000 20000 0 0 0 0 0 0 0 0 0\n");
    // A zombie whose account came: reported once, then silent.
    vtest::FixtureProcess zombie = Proc(50, "gone", 'Z', "");
    zombie.start_ticks = 99000;
    machine.processes.push_back(zombie);
    class_now += 10;
    machine.uptime += 10;
    machine.processes[0].utime = 300;
    machine.Write();
    vtest::WriteFile(machine.root() + "/proc/exitacct", vtest::ReadFile(machine.root() + "/proc/exitacct") +
                                                          "50 1 0 0 gone 99000 900000 700000 0 0 0 0 0 0 0 0 0\n");
    ScanProcesses();
    FirstPass = 0;
    ASSERT_EQ(GetProcessClassInfo(), 1);
    std::map<int, std::vector<ProcFields>> written;
    for (const auto &r : DataRecords()) written[ParseProcess(r).pid].push_back(ParseProcess(r));
    ASSERT_EQ(written[42].size(), 2u);
    EXPECT_EQ(written[42][0].command, "/bin/runs");
    EXPECT_EQ(written[42][0].user_ns, 3000000000LL);
    EXPECT_EQ(written[42][1].command, "before");
    EXPECT_EQ(written[42][1].user_ns, 20000000);
    ASSERT_EQ(written[50].size(), 1u);
    EXPECT_EQ(written[50][0].user_ns, 700000000);

    class_now += 10;
    machine.uptime += 10;
    machine.processes[0].utime = 400;
    machine.Write();
    ScanProcesses();
    ASSERT_EQ(GetProcessClassInfo(), 1);
    const auto records = DataRecords();
    ASSERT_EQ(records.size(), 4u);   // the one that runs; the zombie stays silent
    EXPECT_EQ(ParseProcess(records[3]).pid, 42);
    EXPECT_EQ(ParseProcess(records[3]).user_ns, 1000000000LL);
}

// A process ends and another one is given its id while a scan is under
// way: the scan meets the new one before the ended one's account is read,
// and the new one ends too before either account is read. Each account
// joins the record of its own process, whose start, name and CPU it keeps:
// the first one's goes to the record the scans kept of it (the other
// process of the id started after it ended), not to the newer record.
TEST_F(MetricClassFixture, AnAccountReadAfterItsIdWasGivenAgainJoinsItsOwnProcess) {
    cmdline.process = 1;
    machine.OpenExitAccounting();
    vtest::FixtureProcess first = Proc(42, "first", 'R', "/bin/first");
    first.start_ticks = 100000;   // 1000.00 s after boot
    machine.processes = {first};
    machine.Write();
    ASSERT_EQ(GetProcessClassInfo(), 1);
    class_now += 1;
    machine.uptime = 1001.0;
    machine.processes[0].utime = 20;
    machine.Write();
    ScanProcesses();
    // It ended at 1001.30, after 0.3 s of CPU; the next one got id 42 at
    // 1001.32 and a scan met it.
    vtest::FixtureProcess next = Proc(42, "next", 'R', "/bin/next");
    next.start_ticks = 100132;
    machine.uptime = 1001.4;
    machine.processes = {next};
    machine.Write();
    ScanProcesses();
    machine.End({.pid = 42, .name = "first", .start_ticks = 100000, .life_us = 1300000, .utime_us = 300000,
                 .taken_us = 1001450000});
    machine.End({.pid = 42, .name = "next", .start_ticks = 100132, .life_us = 60000, .utime_us = 40000,
                 .taken_us = 1001450000});
    machine.uptime = 1001.5;
    machine.Write();
    ScanProcesses();
    FirstPass = 0;
    ASSERT_EQ(GetProcessClassInfo(), 1);
    const auto records = DataRecords();
    ASSERT_EQ(records.size(), 2u);
    const std::int64_t boot_us = static_cast<std::int64_t>(machine.btime) * 1000000;
    const ProcFields f = ParseProcess(records[0]), n = ParseProcess(records[1]);
    EXPECT_EQ(f.command, "/bin/first");
    EXPECT_EQ(f.start_us, boot_us + 1000000000);
    EXPECT_EQ(f.user_ns, 300000000);
    EXPECT_EQ(n.command, "/bin/next");
    EXPECT_EQ(n.start_us, boot_us + 1001320000);
    EXPECT_EQ(n.user_ns, 40000000);
}

// Two processes of one id end between two scans, the second one's zombie
// still there: each is written once, from its account, and the zombie is
// known for the second one's, not taken for a process of its own.
TEST_F(MetricClassFixture, TwoProcessesOfOneIdEndBetweenScans) {
    cmdline.process = 1;
    machine.OpenExitAccounting();
    vtest::FixtureProcess old = Proc(42, "old", 'S', "/bin/old");
    old.start_ticks = 90000;
    machine.processes = {old};
    machine.Write();
    ASSERT_EQ(GetProcessClassInfo(), 1);
    ScanProcesses();
    class_now += 10;
    machine.uptime += 10;
    machine.End({.pid = 42, .name = "old", .start_ticks = 90000, .life_us = 105000000, .utime_us = 1000000});
    vtest::FixtureProcess zombie = Proc(42, "new", 'Z', "");
    zombie.start_ticks = 100500;
    zombie.utime = 50;
    zombie.rchar = zombie.read_bytes = 30 * 65536;
    zombie.syscr = 30;
    machine.processes = {zombie};
    machine.Write();
    vtest::WriteFile(machine.root() + "/proc/exitacct",
                     vtest::ReadFile(machine.root() + "/proc/exitacct") +
                         "42 1 0 0 new 100500 200000 500000 0 0 0 1966080 0 0 0 1966080 0\n");
    ScanProcesses();
    FirstPass = 0;
    ASSERT_EQ(GetProcessClassInfo(), 1);
    auto records = DataRecords();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(ParseProcess(records[0]).command, "/bin/old");
    EXPECT_EQ(ParseProcess(records[0]).user_ns, 1000000000LL);
    EXPECT_EQ(ParseProcess(records[1]).command, "new");
    EXPECT_EQ(ParseProcess(records[1]).read_bytes, 30 * 65536);

    class_now += 10;
    machine.uptime += 10;
    ScanProcesses();
    ASSERT_EQ(GetProcessClassInfo(), 1);
    EXPECT_EQ(DataRecords().size(), 2u);   // the zombie stays silent
}

// Children met by a scan between their fork and their exec are written
// under the programs they then run: one that lives on as the next scan
// finds it, one that ends before that as its account says.
TEST_F(MetricClassFixture, AChildIsWrittenUnderTheProgramItRunsAfterItsFork) {
    cmdline.process = 1;
    machine.OpenExitAccounting();
    machine.processes = {Proc(1, "init", 'S', "/sbin/init")};
    machine.Write();
    ASSERT_EQ(GetProcessClassInfo(), 1);
    ScanProcesses();
    for (const int pid : {60, 61}) {
        machine.processes.push_back(Proc(pid, "sh", 'S', "sh -c work"));
        machine.processes.back().start_ticks = 100500;
    }
    class_now += 10;
    machine.uptime += 10;
    machine.Write();
    ScanProcesses();

    machine.processes[1].name = "worker";
    machine.processes[1].cmdline = "/bin/worker -x";
    machine.processes[1].utime = 100;
    machine.End({.pid = 61, .name = "quick", .start_ticks = 100500, .life_us = 5200000, .utime_us = 20000});
    class_now += 1;
    machine.uptime += 1;
    machine.Write();
    ScanProcesses();
    FirstPass = 0;
    ASSERT_EQ(GetProcessClassInfo(), 1);
    std::map<int, ProcFields> written;
    for (const auto &r : DataRecords()) written[ParseProcess(r).pid] = ParseProcess(r);
    ASSERT_EQ(written.size(), 3u);
    EXPECT_EQ(written[60].command, "/bin/worker -x");
    EXPECT_EQ(written[60].user_ns, 1000000000LL);
    EXPECT_EQ(written[61].command, "quick");   // the account names the program, no argument list
    EXPECT_EQ(written[61].user_ns, 20000000);
}

// A short process (0.2 s, 30 reads of 64 KiB) whose zombie its parent
// leaves for a while, its end met at each point of the collector's round:
// seen at work by a scan or never, its account read by a scan or by the
// dump, its zombie found by a scan before its account came. Whatever the
// order, the process is written with what it did, once, for the time it
// lived (to the scan that found it ended when that came before its
// account), and its zombie is never taken for a process of its own.
TEST_F(MetricClassFixture, AShortProcessIsCountedOnceWhateverTheOrderOfItsEnd) {
    enum class AccountBy { Scan, Dump, LaterDump };
    struct Case {
        const char *order;
        bool seen_at_work;
        AccountBy account;
        std::int64_t lived_us;
    };
    const Case cases[] = {
        {"ends after the last scan, account at the dump", false, AccountBy::Dump, 200000},
        {"ends between two scans, account at the scan", false, AccountBy::Scan, 200000},
        {"seen at work, ends after the last scan", true, AccountBy::Dump, 200000},
        {"seen at work, ends between two scans", true, AccountBy::Scan, 200000},
        {"seen at work, zombie scanned before its account", true, AccountBy::LaterDump, 300000},
        {"zombie scanned before its account", false, AccountBy::LaterDump, 300000},
    };
    const vtest::FixtureExit account{.pid = 77, .name = "short", .start_ticks = 101010, .life_us = 200000,
                                     .utime_us = 30000, .rchar = 30 * 65536, .read_bytes = 30 * 65536};
    vtest::FixtureProcess at_work = Proc(77, "short", 'S', "/bin/short -q");
    at_work.start_ticks = account.start_ticks;   // 1010.1 s after boot
    at_work.utime = 1;
    at_work.rchar = at_work.read_bytes = 10 * 65536;
    at_work.syscr = 10;
    vtest::FixtureProcess zombie = Proc(77, "short", 'Z', "");
    zombie.start_ticks = account.start_ticks;
    zombie.utime = 3;
    zombie.rchar = zombie.read_bytes = 30 * 65536;
    zombie.syscr = 30;
    auto at = [&](double uptime) {
        class_now = 1797400000 + static_cast<std::time_t>(uptime - 1000.0);
        machine.uptime = uptime;
        machine.Write();
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.order);
        if (&c != cases) {   // a fresh collector and file for each
            TearDown();
            SetUp();
        }
        cmdline.process = 1;
        machine.OpenExitAccounting();
        machine.processes = {Proc(1, "init", 'S', "/sbin/init")};
        at(1000.0);
        ASSERT_EQ(GetProcessClassInfo(), 1);
        ScanProcesses();
        at(1010.0);
        ScanProcesses();
        if (c.seen_at_work) {
            machine.processes.push_back(at_work);
            at(1010.2);
            ScanProcesses();
        }
        // It ends at 1010.3 s; its parent does not wait for it yet.
        if (c.account != AccountBy::LaterDump) machine.End(account);
        std::erase_if(machine.processes, [](const vtest::FixtureProcess &p) { return p.pid == 77; });
        machine.processes.push_back(zombie);
        if (c.account != AccountBy::Dump) {
            at(1010.4);
            ScanProcesses();
        }
        at(1020.0);
        FirstPass = 0;
        ASSERT_EQ(GetProcessClassInfo(), 1);
        if (c.account == AccountBy::LaterDump) {
            machine.End(account);
            machine.processes.push_back(zombie);
        }
        for (const double uptime : {1024.0, 1027.0}) {
            at(uptime);
            ScanProcesses();
        }
        at(1030.0);
        ASSERT_EQ(GetProcessClassInfo(), 1);
        // Its parent waits for it at last.
        machine.processes.pop_back();
        at(1035.0);
        ScanProcesses();
        at(1040.0);
        ASSERT_EQ(GetProcessClassInfo(), 1);

        EXPECT_EQ(WrittenOf(1).records, 3);
        const ProcessSums written = WrittenOf(77);
        EXPECT_EQ(written.cpu_ns, 30000000);
        EXPECT_EQ(written.read_bytes, 30 * 65536);
        EXPECT_NEAR(static_cast<double>(written.lived_us), static_cast<double>(c.lived_us), 10.0);
    }
}

// A process that starts after the last scan before a dump is in no record
// of that dump: the next one writes it with all it did since its start, its
// life included (0.5 s here, 0.2 s of it before that dump), as it writes
// its CPU and its bytes.
TEST_F(MetricClassFixture, AProcessStartedJustBeforeADumpIsWrittenForItsWholeLife) {
    cmdline.process = 1;
    machine.OpenExitAccounting();
    machine.processes = {Proc(1, "init", 'S', "/sbin/init")};
    auto at = [&](double uptime) {
        class_now = 1797400000 + static_cast<std::time_t>(uptime - 1000.0);
        machine.uptime = uptime;
        machine.Write();
    };
    at(1000.0);
    ASSERT_EQ(GetProcessClassInfo(), 1);
    ScanProcesses();
    at(1010.0);
    ScanProcesses();
    at(1019.9);
    ScanProcesses();
    // It starts at 1019.8 s: after the last scan, before the dump.
    at(1020.0);
    FirstPass = 0;
    ASSERT_EQ(GetProcessClassInfo(), 1);
    vtest::FixtureProcess short_one = Proc(77, "short", 'S', "/bin/short -q");
    short_one.start_ticks = 101980;
    short_one.utime = 1;
    machine.processes.push_back(short_one);
    at(1020.2);
    ScanProcesses();
    // It ends at 1020.3 s; its parent waits for it at once.
    machine.End({.pid = 77, .name = "short", .start_ticks = 101980, .life_us = 500000, .utime_us = 30000,
                 .rchar = 30 * 65536, .read_bytes = 30 * 65536});
    machine.processes.pop_back();
    at(1020.4);
    ScanProcesses();
    at(1030.0);
    ASSERT_EQ(GetProcessClassInfo(), 1);

    const ProcessSums written = WrittenOf(77);
    EXPECT_EQ(written.records, 1);
    EXPECT_EQ(written.cpu_ns, 30000000);
    EXPECT_EQ(written.read_bytes, 30 * 65536);
    EXPECT_NEAR(static_cast<double>(written.lived_us), 500000.0, 10.0);
}

}  // namespace

namespace {

TEST_F(MetricClassFixture, AdapterPortsFromFcHostAndAFailedPortWrittenAsZero) {
    EXPECT_EQ(GetHbaClassInfo(), 0);   // no Fibre Channel: no record, no call
    const std::string base = machine.root() + "/sys/class/fc_host/";
    std::filesystem::create_directories(base + "host3/statistics");
    std::filesystem::create_directories(base + "host5");
    vtest::WriteFile(base + "host3/port_name", "0x21000024ff000001\n");
    const auto counters = [&](int rx_frames, int tx_words) {
        vtest::WriteFile(base + "host3/statistics/rx_frames", "0x" + std::to_string(rx_frames) + "\n");
        vtest::WriteFile(base + "host3/statistics/tx_words", std::to_string(tx_words) + "\n");
    };
    counters(10, 1000);
    ASSERT_EQ(GetHbaClassInfo(), 1);
    EXPECT_TRUE(DataRecords().empty());
    counters(30, 1500);   // 0x30: 48 frames
    FirstPass = 0;
    ASSERT_EQ(GetHbaClassInfo(), 1);
    auto records = DataRecords();
    ASSERT_EQ(ZkdTypes(records), (std::vector<int>{13, 13}));
    const TextRecord port = ParseTexts(records[0], 1, 6);
    EXPECT_EQ(port.texts[0], "/dev/fc/fp0:0");
    EXPECT_EQ(port.values, (std::vector<std::int64_t>{0x30 - 0x10, 0, 0, 0, 500, 0}));
    const TextRecord failed = ParseTexts(records[1], 1, 6);
    EXPECT_EQ(failed.texts[0], "/dev/fc/fp1:0");
    EXPECT_EQ(failed.values, (std::vector<std::int64_t>(6, 0)));
    EXPECT_NE(vtest::ReadFile(cmdline.logfile).find("GetHBAdata: HBA_GetPortStatstics failed: for /dev/fc/fp1:0"),
              std::string::npos);

    // host3 fails once: 0, not the negative of its last reading; then its
    // growth since the last good reading.
    std::filesystem::remove_all(base + "host3/statistics");
    std::filesystem::remove(base + "host3/port_name");
    ASSERT_EQ(GetHbaClassInfo(), 1);
    std::filesystem::create_directories(base + "host3/statistics");
    vtest::WriteFile(base + "host3/port_name", "0x21000024ff000001\n");
    counters(40, 1600);
    ASSERT_EQ(GetHbaClassInfo(), 1);
    records = DataRecords();
    ASSERT_EQ(records.size(), 6u);
    EXPECT_EQ(ParseTexts(records[2], 1, 6).values, (std::vector<std::int64_t>(6, 0)));
    EXPECT_EQ(ParseTexts(records[4], 1, 6).values, (std::vector<std::int64_t>{0x40 - 0x30, 0, 0, 0, 100, 0}));
}

// `sleep <seconds>` started on this machine, at process id `at` where the
// system lets the test choose it (0: any), once it runs that program.
pid_t StartSleep(const char *seconds, pid_t at = 0) {
    pid_t pid = -1;
    if (at > 0) {
        clone_args args{};
        args.exit_signal = SIGCHLD;
        pid_t wanted = at;
        args.set_tid = reinterpret_cast<std::uint64_t>(&wanted);
        args.set_tid_size = 1;
        pid = static_cast<pid_t>(syscall(SYS_clone3, &args, sizeof args));
    }
    if (pid < 0) pid = fork();
    if (pid == 0) {
        execl("/bin/sleep", "sleep", seconds, static_cast<char *>(nullptr));
        _exit(127);
    }
    const std::string comm = "/proc/" + std::to_string(pid) + "/comm";
    for (int i = 0; i < 5000 && vtest::ReadFile(comm) != "sleep\n"; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return pid;
}

void StopSleep(pid_t &pid) {
    if (pid <= 0) return;
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    pid = 0;
}

// A `sleep` of the test's, ended with the test however it ends.
struct Sleeper {
    pid_t pid = 0;
    ~Sleeper() { StopSleep(pid); }
};

// On this machine, whose process files a scan keeps open: a process that
// ends between two scans is written a last time as itself, and so is a new
// process that was given its id (where the test can choose the id) and
// one that was given a new id; with the exit accounting where the machine
// gives it (which finds the ended process gone before the scan), and
// without it (the scan meets the new process where the ended one was).
TEST_F(MetricClassFixture, OnThisMachineEndedProcessesAndNewOnesOfTheirIdsAreWrittenAsThemselves) {
    SolSetRoot("");
    cmdline.process = 1;
    for (const bool accounting : {true, false}) {
        SCOPED_TRACE(accounting ? "exit accounting as the machine gives it" : "no exit accounting");
        ZkduResetProcessClass();
        FirstPass = 1;
        const std::size_t start = DataRecords().size();
        Sleeper reused{StartSleep("3600")}, freed{StartSleep("3602")}, fresh;
        ASSERT_GT(reused.pid, 0);
        ASSERT_GT(freed.pid, 0);
        ASSERT_EQ(GetProcessClassInfo(), 1);   // the table
        if (!accounting) sol_exitacct_close();
        ScanProcesses();
        class_now += 10;
        ScanProcesses();   // read through the descriptors kept by the first
        const pid_t old = reused.pid, ended = freed.pid;
        StopSleep(reused.pid);
        StopSleep(freed.pid);
        fresh.pid = StartSleep("3601", old);
        ASSERT_GT(fresh.pid, 0);
        if (fresh.pid != old) std::printf("the id could not be chosen here: the new process is %d\n", fresh.pid);
        class_now += 10;
        ScanProcesses();
        FirstPass = 0;
        ASSERT_EQ(GetProcessClassInfo(), 1);
        // The commands written for the three ids, in the order written.
        auto written = [&](std::size_t from) {
            std::map<std::int32_t, std::vector<std::string>> commands;
            const auto records = DataRecords();
            for (std::size_t i = from; i < records.size(); ++i) {
                const ProcFields f = ParseProcess(records[i]);
                if (f.pid == old || f.pid == ended || f.pid == fresh.pid) commands[f.pid].push_back(f.command);
            }
            return std::make_pair(commands, records.size());
        };
        const auto [first, count] = written(start);
        ASSERT_EQ(first.count(ended), 1u);
        EXPECT_EQ(first.at(ended), std::vector<std::string>{"sleep 3602"});
        if (fresh.pid == old) {
            EXPECT_EQ(first.at(old), (std::vector<std::string>{"sleep 3600", "sleep 3601"}));
        } else {
            EXPECT_EQ(first.at(old), std::vector<std::string>{"sleep 3600"});
            EXPECT_EQ(first.at(fresh.pid), std::vector<std::string>{"sleep 3601"});
        }

        // The next dump: the new process alone, as itself.
        class_now += 10;
        ScanProcesses();
        ASSERT_EQ(GetProcessClassInfo(), 1);
        const auto second = written(count).first;
        EXPECT_EQ(second.count(ended), fresh.pid == ended ? 1u : 0u);
        ASSERT_EQ(second.count(fresh.pid), 1u);
        EXPECT_EQ(second.at(fresh.pid), std::vector<std::string>{"sleep 3601"});
    }
}

}  // namespace
