// The reductions on fixture series, with expectations computed by hand, and
// the distribution of one interval's transfers and page-ins.
#include <algorithm>
#include <bit>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "di_driver.h"
#include "di_readers.h"
#include "di_reduce.h"
#include "reduce_steps.h"
#include "integrator_fixture.h"
#include "lib_dates.h"
#include "lib_memory.h"
#include "zkd_fixture.h"
#include "zkd_fixture_unix.h"
#include "zkd_reader.h"

namespace {

class ReduceTest : public IntegratorTest {
  protected:
    void SetUp() override {
        IntegratorTest::SetUp();
        zkdsolResetReader();
        DiRegisterReaders();
    }
    void TearDown() override {
        DiFreeCmdLine(&request_);
        zkdsolResetReader();
        di_nt_reader = DiNtReaderOps{};
        IntegratorTest::TearDown();
    }

    void Request(const std::string &path, const char *begin, const char *end) {
        DiFreeCmdLine(&request_);
        request_.platform = 2;
        request_.flags = DI_FLAG_ZKDUNIX;
        request_.zkdunix_path = Copy(path);
        request_.start_time_str = Copy(begin);
        request_.end_time_str = Copy(end);
        ASSERT_EQ(define_tm_time(&request_, LIB_TIME_DAY_MINUTES), 1);
    }

    int Reduce(int (*reduction)(DiCmdLine *)) {
        return Captured([&] { return reduction(&request_); }, out_, err_);
    }

    DiCmdLine request_{};
    std::string out_, err_;
};

// Every interval alike, so that averages do not depend on how many intervals
// the period holds: two processors, one disk, two processes, 60 seconds.
void SolarisInterval(vtest::ZkdFileBuilder &f, std::time_t when) {
    f.Data(vtest::SolarisLayout(7), {{701, static_cast<std::int64_t>(when)}});
    f.Data(vtest::SolarisLayout(1), {{101, 2400}, {102, 1200}, {103, 8400}});
    f.Data(vtest::SolarisLayout(6), {{601, 0}, {605, 30}, {606, 10}, {607, 60}});
    f.Data(vtest::SolarisLayout(6), {{601, 1}, {605, 10}, {606, 10}, {607, 80}});
    // 600 reads and 300 writes of 8 KB in the interval, busy 30 of 60 seconds.
    f.Data(vtest::SolarisLayout(2), {{201, "sd0"},
                                     {202, 600 * 8192},
                                     {203, 300 * 8192},
                                     {204, 600},
                                     {205, 300},
                                     {209, static_cast<std::int64_t>(30000000000LL)}});
    f.Data(vtest::SolarisLayout(3), {{303, 8192}, {341, 1000}});
    // The database reports 120 reads and 60 writes and 3 + 3 CPU seconds;
    // the shell reports no transfers and 1 + 1 CPU seconds.
    f.Data(vtest::SolarisLayout(4), {{401, 1}, {402, 100},
                                     {410, static_cast<std::int64_t>(3000000000LL)},
                                     {411, static_cast<std::int64_t>(3000000000LL)},
                                     {413, 120},
                                     {414, 60},
                                     {415, "ora~cle\\x"},
                                     {421, "ora"},
                                     {422, 60}});
    f.Data(vtest::SolarisLayout(4), {{401, 1}, {402, 200},
                                     {410, static_cast<std::int64_t>(1000000000LL)},
                                     {411, static_cast<std::int64_t>(1000000000LL)},
                                     {415, "sh"},
                                     {421, "root"},
                                     {422, 60}});
}

std::string WriteSolarisSeries(const vtest::TempDir &dir) {
    vtest::ZkdFileBuilder f(ZKD_LITTLE_ENDIAN);
    vtest::SolarisHead(f, {.node = "alpha.example.com", .interval = 60, .cpuCount = 2});
    const std::time_t first = vtest::LocalTime(2026, 12, 1, 10, 1, 0);
    for (int i = 0; i < 6; ++i) SolarisInterval(f, first + i * 60);
    const std::string path = dir.file("wqhsx_alpha_2026Dec01.zkd-1");
    f.Save(path);
    return path;
}

}  // namespace

TEST_F(ReduceTest, SolarisSeriesMatchesTheHandComputedModel) {
    vtest::TempDir dir;
    Request(WriteSolarisSeries(dir), "01-Dec-2026:10:00", "01-Dec-2026:11:00");
    ASSERT_EQ(Reduce(zkdunixProcessZKDUNIXData), 1) << err_;
    MergDiskRec *sd0 = Disk("sd0");
    ASSERT_NE(sd0, nullptr);
    // Dumps read (the reader's first interval holds two).
    const double n = sd0->samples;
    ASSERT_GE(n, 4);
    EXPECT_EQ(solaris, 1);
    EXPECT_STREQ(merg_host_rec.node_name, "alpha");
    // The disk's server: the node and its controller, named and of type LDC.
    MergServerRec *server = nullptr;
    FindServerByNumber(&server_root, sd0->server_number, &server, 0);
    ASSERT_NE(server, nullptr);
    EXPECT_STREQ(server->server_name, "alpha$scsi0");
    EXPECT_STREQ(server->server_type, "LDC");
    // The node server's type is the configuration's platform text cut to 16
    // characters; the data file the path the request names.
    EXPECT_STREQ(merg_fid_rec.os_type_text, "SUNW,Sun-Fire-V2");
    MergServerRec *node = nullptr;
    ASSERT_EQ(FindServer("alpha", &node, 0), LIB_TREE_OK);
    EXPECT_STREQ(node->server_type, "SUNW,Sun-Fire-V2");
    EXPECT_STREQ(merg_dc[0].data_file, request_.zkdunix_path);

    // Two processors from the machine records, their shares as seconds over
    // the time the data covers, not the hour asked for: five sets of
    // processor records of 60 s (the dumps of 10:02 to 10:06), so 30 % user
    // is 90 s.
    // (Slots in the order the processors were met.)
    ASSERT_EQ(merg_fid_rec.n_cpu, 2);
    const MergCpuRec &cpu0 = merg_cpu_rec[merg_cpu_rec[0].cpu_id == 0 ? 0 : 1];
    const MergCpuRec &cpu1 = merg_cpu_rec[merg_cpu_rec[0].cpu_id == 0 ? 1 : 0];
    EXPECT_EQ(cpu1.cpu_id, 1);
    EXPECT_NEAR(cpu0.user, 90, 1e-6);
    EXPECT_NEAR(cpu0.system, 30, 1e-6);
    EXPECT_NEAR(cpu0.idle, 180, 1e-6);
    EXPECT_NEAR(cpu1.user, 30, 1e-6);
    EXPECT_NEAR(cpu1.idle, 240, 1e-6);
    EXPECT_EQ(merg_fid_rec.elapsed, 300);
    // The processes share out exactly the node's busy seconds of that time.
    double busy = 0;
    for (const MergCpuRec *c : {&cpu0, &cpu1}) busy += c->user + c->system + c->nice + c->interrupt;
    ASSERT_NE(Process(100), nullptr);
    ASSERT_NE(Process(200), nullptr);
    EXPECT_NEAR((Process(100)->cpu_time + Process(200)->cpu_time) / busy, 1.0, 0.001);

    // The disk: every transfer counted, its mean size, busy as a fraction.
    EXPECT_NEAR(sd0->io_total, 900 * n, 1e-3);
    EXPECT_NEAR(sd0->reads_total, 600 * n, 1e-3);
    EXPECT_NEAR(sd0->xfer_size, 8192, 1e-6);
    EXPECT_NEAR(sd0->busy_sum, 0.5, 1e-6);

    // The database reported every transfer, so it is given all the disk's;
    // the machine's busy seconds (24 user and 12 system per interval, both
    // processors together) are shared 3 : 1.
    MergProcRec *db = Process(100);
    MergProcRec *sh = Process(200);
    ASSERT_NE(db, nullptr);
    ASSERT_NE(sh, nullptr);
    EXPECT_NEAR(db->io_total, 900 * n, 1e-2);
    EXPECT_NEAR(db->reads, 600 * n, 1e-2);
    EXPECT_NEAR(sh->io_total, 0, 1e-6);
    EXPECT_NEAR(db->cpu_time, 27 * n, 1e-3);
    EXPECT_NEAR(db->user_cpu, 18 * n, 1e-3);
    EXPECT_NEAR(db->sys_cpu, 9 * n, 1e-3);
    EXPECT_NEAR(sh->cpu_time, 9 * n, 1e-3);
    EXPECT_NEAR(db->cpu_fraction, 0.75, 1e-9);
    EXPECT_EQ(db->intervals, n);
    EXPECT_EQ(merg_dc[0].samples, n - 1);
    EXPECT_EQ(sh->first_seen, 0);
    MergPpdRec *ppd = nullptr;
    ASSERT_EQ(FindDestDisk(db, "sd0", &ppd, 0), LIB_TREE_OK);
    EXPECT_NEAR(ppd->reads, 600 * n, 1e-2);
    EXPECT_NEAR(ppd->io_count, 900 * n, 1e-2);

    // Memory: 1024 MB of 8 KB pages, 1000 free.
    EXPECT_EQ(merg_host_rec.mem_pages, 131072);
    EXPECT_NEAR(merg_host_rec.mem_free, 1000, 1e-6);
    EXPECT_NEAR(merg_host_rec.mem_unmapped, 130072, 1e-6);
    EXPECT_NEAR(merg_host_rec.read_hit_ratio, 0, 1e-9);
    EXPECT_NEAR(merg_host_rec.write_hit_ratio, 0, 1e-9);
    EXPECT_EQ(sorted_root, root);
}

TEST_F(ReduceTest, DataFileIsThePathGivenCutTo255) {
    const std::string path = "/data/" + std::string(300, 'x') + "/wqhs~a.zkd-1";
    Request(path, "01-Dec-2026:10:00", "01-Dec-2026:11:00");
    DiReduceSetPeriod(&request_);
    EXPECT_EQ(std::string(merg_dc[0].data_file), path.substr(0, 255));
    EXPECT_EQ(DiMergText("/d/wqhs~a\\b.zkd-1"), "/d/wqhs^a^b.zkd-1");
}

TEST_F(ReduceTest, SystemWideCpuRecordsCountEveryConfiguredProcessor) {
    vtest::TempDir dir;
    vtest::ZkdFileBuilder f(ZKD_LITTLE_ENDIAN);
    vtest::SolarisHead(f, {.node = "beta", .interval = 60, .cpuCount = 4});
    const std::time_t first = vtest::LocalTime(2026, 12, 1, 10, 1, 0);
    for (int i = 0; i < 3; ++i) {
        f.Data(vtest::SolarisLayout(7), {{701, static_cast<std::int64_t>(first + i * 60)}});
        f.Data(vtest::SolarisLayout(1), {{101, 4 * 60 * 25}, {102, 4 * 60 * 25}, {103, 4 * 60 * 50}});
        f.Data(vtest::SolarisLayout(4), {{401, 1}, {402, 7},
                                         {410, static_cast<std::int64_t>(1000000000LL)},
                                         {415, "loop"},
                                         {422, 60}});
    }
    const std::string path = dir.file("wqhsx_beta_2026Dec01.zkd-1");
    f.Save(path);
    Request(path, "01-Dec-2026:10:00", "01-Dec-2026:11:00");
    ASSERT_EQ(Reduce(zkdunixProcessZKDUNIXData), 1) << err_;
    const double n = Process(7)->intervals;
    ASSERT_EQ(merg_fid_rec.n_cpu, 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(merg_cpu_rec[i].cpu_id, i);
        EXPECT_NEAR(merg_cpu_rec[i].user, 25 * 1.2, 1e-6);   // of the 120 s covered
    }
    // A quarter of four processors for 60 seconds in user mode: 60 seconds a
    // dump, all the loop's (it reported no system time, so the machine's
    // system seconds go to no process).
    EXPECT_NEAR(Process(7)->cpu_time, 60 * n, 1e-3);
}

// A machine of more processors than the model holds (a large converted
// MeasureWare export) is reduced with the processors it has room for, and
// the run says once that the load of the others is left out: with a record
// per processor and with the system-wide records alone. Within the model
// nothing is said.
TEST_F(ReduceTest, ProcessorsPastTheModelAreSaidToBeLeftOutOnce) {
    struct Case {
        int cpus;
        bool perProcessor;
        const char *said;   // null: nothing
    };
    const Case cases[] = {{DI_MAX_CPUS, true, nullptr},
                          {DI_MAX_CPUS + 72, true, "the load of 72 more is left out"},
                          {DI_MAX_CPUS + 72, false, "the load of 72 more is left out"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.cpus) + (c.perProcessor ? " per processor" : " system-wide"));
        vtest::TempDir dir;
        vtest::ZkdFileBuilder f(ZKD_LITTLE_ENDIAN);
        vtest::SolarisHead(f, {.node = "wide", .interval = 60, .cpuCount = c.cpus});
        const std::time_t first = vtest::LocalTime(2026, 12, 1, 10, 1, 0);
        for (int i = 0; i < 3; ++i) {
            f.Data(vtest::SolarisLayout(7), {{701, static_cast<std::int64_t>(first + i * 60)}});
            f.Data(vtest::SolarisLayout(1), {{101, 60 * 25}, {102, 60 * 25}, {103, 60 * 50}});
            if (c.perProcessor)
                for (int cpu = 0; cpu < c.cpus; ++cpu)
                    f.Data(vtest::SolarisLayout(6), {{601, cpu}, {605, 25}, {606, 25}, {607, 50}});
        }
        const std::string path = dir.file("wqhsx_wide_2026Dec01.zkd-1");
        f.Save(path);
        Request(path, "01-Dec-2026:10:00", "01-Dec-2026:11:00");
        ASSERT_EQ(Reduce(zkdunixProcessZKDUNIXData), 1) << err_;
        EXPECT_EQ(merg_fid_rec.n_cpu, DI_MAX_CPUS);
        const std::string said = out_ + err_;
        const std::string full = "The model holds at most 128 processors; ";
        if (!c.said) {
            EXPECT_EQ(said.find(full), std::string::npos) << said;
            continue;
        }
        const std::size_t at = said.find(full + c.said);
        EXPECT_NE(at, std::string::npos) << said;
        EXPECT_EQ(said.find(full, at + 1), std::string::npos) << said;
    }
}

TEST_F(ReduceTest, EmptyPeriodsAndMissingReadersFail) {
    vtest::TempDir dir;
    Request(WriteSolarisSeries(dir), "02-Dec-2026:10:00", "02-Dec-2026:11:00");
    EXPECT_EQ(Reduce(zkdunixProcessZKDUNIXData), 0);
    EXPECT_NE(err_.find("no data for the requested period"), std::string::npos);
    Request(dir.file("wqha_aix_2026Dec01.zkd-1"), "01-Dec-2026:10:00", "01-Dec-2026:11:00");
    const DiReaderOps saved = di_readers[ZKD_PLATFORM_AIX];
    di_readers[ZKD_PLATFORM_AIX] = DiReaderOps{};
    EXPECT_EQ(Reduce(zkdunixProcessZKDUNIXData), 0);
    di_readers[ZKD_PLATFORM_AIX] = saved;
    EXPECT_NE(err_.find("No reader is available"), std::string::npos);
    // A Windows NT file that cannot be read, then no NT reader at all.
    Request(dir.file("wqh_node_2026Dec01_1.zkd"), "01-Dec-2026:10:00", "01-Dec-2026:11:00");
    EXPECT_EQ(Reduce(zkdunixProcessZKDNTData), 0);
    EXPECT_NE(err_.find("no data for the requested period"), std::string::npos);
    di_nt_reader = DiNtReaderOps{};
    EXPECT_EQ(Reduce(zkdunixProcessZKDNTData), 0);
    EXPECT_NE(err_.find("No reader is available"), std::string::npos);
}

// --- The distribution of one interval ------------------------------------------

void DiDistributeInterval(DiIntervalTotals *t, bool share_cpu);

TEST_F(ReduceTest, TransfersFollowCpuWhenNoProcessReportsAny) {
    MergDiskRec *disk = nullptr;
    ASSERT_EQ(FindDisk("d1", &disk, 1), LIB_TREE_CREATED);
    std::strcpy(disk->disk_name, "d1");
    disk->int_io = disk->io_total = 150;
    disk->int_reads = disk->reads_total = 100;
    MergProcRec *a = nullptr, *b = nullptr;
    FindSrcPid(1, &a, 1);
    FindSrcPid(2, &b, 1);
    a->int_sys_cpu = 3;
    b->int_sys_cpu = 1;
    DiIntervalTotals t{};
    DiDistributeInterval(&t, false);
    EXPECT_FLOAT_EQ(a->int_reads, 75);
    EXPECT_FLOAT_EQ(a->int_io - a->int_reads, 37.5f);
    EXPECT_FLOAT_EQ(b->int_reads, 25);
    EXPECT_FLOAT_EQ(b->int_io - b->int_reads, 12.5f);
    MergPpdRec *ppd = nullptr;
    ASSERT_EQ(FindDestDisk(a, "d1", &ppd, 0), LIB_TREE_OK);
    EXPECT_FLOAT_EQ(ppd->reads, 75);
    EXPECT_FLOAT_EQ(ppd->writes, 112.5f);

    // A process with neither system nor user CPU is assigned nothing.
    MergProcRec *c = nullptr;
    FindSrcPid(3, &c, 1);
    BtreeTraverse(&root, zeroProcIntTotals, nullptr);
    a->int_sys_cpu = 1;
    t = DiIntervalTotals{};
    DiDistributeInterval(&t, false);
    EXPECT_EQ(c->int_io, 0);
    EXPECT_EQ(c->io_total, 0);
}

TEST_F(ReduceTest, PageInsAreHeldToTheDisksReads) {
    MergDiskRec *disk = nullptr;
    FindDisk("d1", &disk, 1);
    std::strcpy(disk->disk_name, "d1");
    disk->int_io = disk->io_total = 100;
    disk->int_reads = disk->reads_total = 100;
    MergProcRec *a = nullptr, *b = nullptr;
    FindSrcPid(1, &a, 1);
    FindSrcPid(2, &b, 1);
    a->int_pf = a->pf_total = 150;
    b->int_pf = b->pf_total = 50;
    a->int_sys_cpu = b->int_sys_cpu = 1;
    DiIntervalTotals t{};
    DiDistributeInterval(&t, false);
    EXPECT_FLOAT_EQ(a->int_pf, 75);
    EXPECT_FLOAT_EQ(a->pf_total, 75);
    EXPECT_FLOAT_EQ(b->int_pf, 25);
    EXPECT_FLOAT_EQ(a->int_reads, 0);   // no reads left to distribute
    EXPECT_FLOAT_EQ(b->int_reads, 0);
    EXPECT_NEAR(disk->pf_io, 100, 1e-4);
}

TEST_F(ReduceTest, AveragesWithoutDataFallBack) {
    MergDiskRec *disk = nullptr;
    FindDisk("idle", &disk, 1);
    merg_host_rec.page_size = 4096;
    BtreeTraverse(&disk_root, averageDisk, nullptr);
    EXPECT_EQ(disk->xfer_size, 4096);
    DiIntervalTotals t{};
    t.period_seconds = 100;
    merg_fid_rec.n_cpu = 1;
    merg_cpu_rec[0].user = 40;
    averageCpuTimes(&t);   // no CPU interval: divides by 1
    EXPECT_EQ(t.cpu_intervals, 1);
    EXPECT_DOUBLE_EQ(merg_cpu_rec[0].user, 40);
}

// --- Windows NT ---------------------------------------------------------------------

namespace {

int nt_intervals_left;
std::vector<float> nt_elapsed;

ZkdCtxProc *NtProcess(ZkdCtxProc *next, int pid, const char *name, float user, float system, float elapsed) {
    auto *p = static_cast<ZkdCtxProc *>(zkdNewCtxRecord(ZKD_KIND_PROC, nullptr, nullptr));
    p->next = next;
    p->pid = pid;
    zkdCopyCtxText(p->command, name, std::strlen(name));
    p->userCpuSeconds = user;
    p->systemCpuSeconds = system;
    p->intervalSeconds = elapsed;
    return p;
}

ZkdCtxMac *NtProcessor(ZkdCtxMac *next, int id, double user) {
    auto *m = static_cast<ZkdCtxMac *>(zkdNewCtxRecord(ZKD_KIND_MAC, nullptr, nullptr));
    m->next = next;
    m->cpuId = id;
    m->userTime = user;
    m->systemTime = 10;
    return m;
}

void NtFreeIntervalRecords(ZkdDataContext *ctx) {
    zkdFreeCtxList(&ctx->processList, ZKD_KIND_PROC);
    zkdFreeCtxList(&ctx->machineList, ZKD_KIND_MAC);
}

const DiNtReaderOps kStubNtReader = {
    [](const char *, ZkdDataContext *ctx, char *, std::time_t *) {
        auto *cfg = static_cast<ZkdCtxCfg *>(zkdNewCtxRecord(ZKD_KIND_CFG, nullptr, nullptr));
        zkdCopyCtxText(cfg->nodeName, "winbox", 6);
        zkdCopyCtxText(cfg->systemName, "Windows", 7);
        cfg->cpuCount = 2;
        cfg->memorySize = 512;
        cfg->pageSize = 4096;
        cfg->intervalLength = 60;
        ctx->config = cfg;
        return 1;
    },
    [](ZkdDataContext *) { return 1; },
    [](ZkdDataContext *ctx, std::time_t, std::time_t) {
        NtFreeIntervalRecords(ctx);
        if (nt_intervals_left-- <= 0) return 0;
        // The machine's total heads the processors.
        ctx->machineList = NtProcessor(NtProcessor(NtProcessor(nullptr, 1, 30), 0, 20), 0, 25);
        ctx->processList = NtProcess(NtProcess(NtProcess(NtProcess(nullptr, 0, "Idle", 0, 0, 60), 0, "Idle", 0, 0, 60),
                                               10, "sqlservr", 50, 10, nt_elapsed[0]),
                                     11, "svchost", 50, 10, nt_elapsed[1]);
        return 1;
    },
    [](ZkdDataContext *ctx) {
        if (!ctx) return 0;
        NtFreeIntervalRecords(ctx);
        zkdFreeCtxRecord(&ctx->config, ZKD_KIND_CFG);
        LibVfree(&ctx->dataPath);
        return 1;
    },
};

}  // namespace

TEST_F(ReduceTest, WindowsNtPercentagesBecomeSeconds) {
    di_nt_reader = kStubNtReader;
    nt_intervals_left = 2;
    nt_elapsed = {0, 90};
    Request("/data/wqh_winbox_2026Dec01_1.zkd", "01-Dec-2026:10:00", "01-Dec-2026:11:00");
    ASSERT_EQ(Reduce(zkdunixProcessZKDNTData), 1) << err_;
    // 50 % user and 10 % system over 60 seconds, twice; an elapsed time of
    // 90 seconds is held to the interval.
    for (int pid : {10, 11}) {
        MergProcRec *p = Process(pid);
        ASSERT_NE(p, nullptr);
        EXPECT_NEAR(p->user_cpu, 60, 1e-4) << pid;
        EXPECT_NEAR(p->sys_cpu, 12, 1e-4) << pid;
        EXPECT_EQ(p->intervals, 2);
    }
    EXPECT_EQ(Process(0), nullptr);   // "Idle" never reaches the model
    EXPECT_NE(out_.find("warning more than 1 Kernel Idle Process per Interval\n"), std::string::npos);
    // Three processor records: the total is passed over, two slots used.
    EXPECT_EQ(merg_fid_rec.n_cpu, 2);
    EXPECT_EQ(merg_cpu_rec[0].cpu_id, 0);
    EXPECT_EQ(merg_cpu_rec[1].cpu_id, 1);
    // Over the two intervals of 60 s delivered.
    EXPECT_NEAR(merg_cpu_rec[0].user, 20 * 1.2, 1e-6);
    EXPECT_NEAR(merg_cpu_rec[1].user, 30 * 1.2, 1e-6);
    EXPECT_STREQ(merg_dc[0].collector_name, "Tezo Ruzidoz - Windows(Intel)");
    EXPECT_STREQ(merg_host_rec.os_name, "INTNT");
    EXPECT_NEAR(merg_host_rec.write_hit_ratio, 1, 1e-12);

    // No interval in the period: a failure, and the model is left alone.
    nt_intervals_left = 0;
    initInfoDI(1);
    initDI();
    EXPECT_EQ(Reduce(zkdunixProcessZKDNTData), 0);
    EXPECT_NE(err_.find("no data for the requested period"), std::string::npos);
}

// --- Linux ------------------------------------------------------------------------

TEST_F(ReduceTest, LinuxPartitionsAreLeftOut) {
    vtest::TempDir dir;
    vtest::ZkdFileBuilder f(ZKD_LITTLE_ENDIAN);
    vtest::LinuxHead(f, {.version = "P720", .versionRecord = "P720", .layoutVersion = 720, .node = "lin"});
    const std::time_t first = vtest::LocalTime(2026, 12, 1, 10, 1, 0);
    for (int i = 0; i < 4; ++i) {
        f.Data(vtest::LinuxLayout(9, 720, false), {{901, static_cast<std::int64_t>(first + i * 60)}});
        for (const char *name : {"sda", "sda1", "cciss/c0d0", "cciss/c0d0p1"})
            f.Data(vtest::LinuxLayout(2, 720, false), {{201, name}, {206, 600}, {210, 300}, {215, 30000}});
    }
    const std::string path = dir.file("wqhl_lin_2026Dec01.zkd-1");
    f.Save(path);
    Request(path, "01-Dec-2026:10:00", "01-Dec-2026:11:00");
    ASSERT_EQ(Reduce(zkdunixProcessZKDUNIXData), 1) << err_;
    EXPECT_EQ(is_linux, 1);
    EXPECT_EQ(Disk("sda1"), nullptr);
    EXPECT_EQ(Disk("cciss/c0d0p1"), nullptr);
    ASSERT_NE(Disk("cciss/c0d0"), nullptr);
    MergDiskRec *sda = Disk("sda");
    ASSERT_NE(sda, nullptr);
    // 10 reads and 5 writes a second over 60 seconds; busy half the time.
    EXPECT_NEAR(sda->io_total, 900 * sda->samples, 1e-3);
    EXPECT_NEAR(sda->reads_total, 600 * sda->samples, 1e-3);
    EXPECT_NEAR(sda->busy_sum, 0.5, 1e-6);
    EXPECT_EQ(merg_fid_rec.n_disk, 2);
}

TEST_F(ReduceTest, WindowsNtTextFileThroughItsReader) {
    zkdNTResetReader();
    vtest::TempDir dir;
    // 60-second intervals of 12 samples; one process at 50 % user and 10 %
    // system (its counters summed over the 12 samples).
    const std::string path = vtest::WriteNtWinboxFile(dir.path());
    Request(path, "01-Dec-2026:10:00", "01-Dec-2026:11:00");
    ASSERT_EQ(Reduce(zkdunixProcessZKDNTData), 1) << err_;
    MergProcRec *p = Process(10);
    ASSERT_NE(p, nullptr);
    ASSERT_GE(p->intervals, 1);
    EXPECT_NEAR(p->user_cpu, 30.0 * p->intervals, 1e-3);
    EXPECT_NEAR(p->sys_cpu, 6.0 * p->intervals, 1e-3);
    EXPECT_STREQ(merg_host_rec.node_name, "winbox");
    EXPECT_EQ(merg_fid_rec.n_cpu, 2);
    zkdNTResetReader();
}

// Processor records fill the slot of their processor's id: instance 0 at
// 60 % stays CPU 0, instance 1 at 20 % CPU 1, whatever the reader's order.
TEST_F(ReduceTest, WindowsNtProcessorsKeepTheirIds) {
    zkdNTResetReader();
    vtest::TempDir dir;
    auto mark = [](int minute) { return "1~x~10~" + std::to_string(minute) + "~0\n"; };
    std::string text = "<HEADER>~x~x~winbox~60~5000~x~2026~12~1~10~0~0\n<CONFIG>\n"
                       "<SYS>~winbox~Windows~5.2~x~x~x86~x~x~2~1023\n<ENDCONFIG>\n";
    for (int minute = 1; minute <= 4; ++minute)
        text += mark(minute) + "2~238~12\n5~6~142~144\n4~0~12\n6~720~720~0\n4~1~12\n6~240~240~0\n"
                               "4~_Total~12\n6~480~480~0\n3\n";
    text += mark(5);
    const std::string path = dir.file("wqh_winbox_2026Dec01_1.zkd");
    vtest::WriteFile(path, text);
    Request(path, "01-Dec-2026:10:00", "01-Dec-2026:11:00");
    ASSERT_EQ(Reduce(zkdunixProcessZKDNTData), 1) << err_;
    EXPECT_EQ(merg_fid_rec.n_cpu, 2);
    EXPECT_EQ(merg_cpu_rec[0].cpu_id, 0);
    EXPECT_EQ(merg_cpu_rec[1].cpu_id, 1);
    ASSERT_GT(merg_cpu_rec[1].user, 0);
    EXPECT_NEAR(merg_cpu_rec[0].user / merg_cpu_rec[1].user, 3.0, 1e-9);
    zkdNTResetReader();
}

namespace {

int tru64_stub_left;
int tru64_stub_v50;

}  // namespace

TEST_F(ReduceTest, Tru64V50DisksAreTakenPerInterval) {
    const DiReaderOps saved = di_readers[ZKD_PLATFORM_TRU64];
    di_readers[ZKD_PLATFORM_TRU64] = DiReaderOps{
        "stub",
        [](const char *, int, std::tm *, std::tm *) { return 1; },
        [](const char *, std::int64_t, std::int64_t) {
            tru64_stub_left = 2;
            auto *ctx = static_cast<ZkdDataContext *>(LibValloc(sizeof(ZkdDataContext)));
            auto *cfg = static_cast<ZkdCtxCfg *>(zkdNewCtxRecord(ZKD_KIND_CFG, nullptr, nullptr));
            zkdCopyCtxText(cfg->nodeName, "osf", 3);
            cfg->intervalLength = 60;
            ctx->config = cfg;
            return ctx;
        },
        [](ZkdDataContext *) { return 1; },
        [](ZkdDataContext *ctx) {
            zkdFreeCtxList(&ctx->diskList, ZKD_KIND_DSK);
            if (tru64_stub_left-- <= 0) return 0;
            auto *d = static_cast<ZkdCtxDsk *>(zkdNewCtxRecord(ZKD_KIND_DSK, nullptr, nullptr));
            zkdCopyCtxText(d->diskName, "dsk0", 4);
            d->ioRate = 10;
            d->bytesRate = 81920;
            ctx->diskList = d;
            return 1;
        },
        [](ZkdDataContext *ctx) {
            if (ctx) {
                zkdFreeCtxList(&ctx->diskList, ZKD_KIND_DSK);
                zkdFreeCtxRecord(&ctx->config, ZKD_KIND_CFG);
            }
            return 1;
        },
        [](ZkdDataContext *ctx) { LibVfree(&ctx); },
        nullptr,
        nullptr,
        &tru64_stub_v50,
    };
    for (int v50 : {0, 1}) {
        SCOPED_TRACE(v50);
        tru64_stub_v50 = v50;
        initInfoDI(1);
        initDI();
        Request("/data/osf_2026Dec01.zkd-1", "01-Dec-2026:10:00", "01-Dec-2026:11:00");
        ASSERT_EQ(Reduce(zkdunixProcessZKDUNIXData), 1) << err_;
        MergDiskRec *d = Disk("dsk0");
        ASSERT_NE(d, nullptr);
        // Two intervals of 10 transfers a second over 60 seconds, nine in ten
        // of them reads; on V5.0 the figures are the interval's own.
        const double scale = v50 ? 1 : 60;
        EXPECT_NEAR(d->io_total, 2 * 10 * scale, 1e-6);
        EXPECT_NEAR(d->reads_total, 2 * 9 * scale, 1e-6);
        EXPECT_NEAR(d->xfer_size, 8192, 1e-6);
    }
    di_readers[ZKD_PLATFORM_TRU64] = saved;
}

namespace {

int metric_stub_left;

// One node of 64 MB in 4096-byte pages (16384 pages) with the same metric
// record in each of two intervals, read through a stand-in reader.
DiReaderOps MetricStubReader() {
    return DiReaderOps{
        "stub",
        [](const char *, int, std::tm *, std::tm *) { return 1; },
        [](const char *, std::int64_t, std::int64_t) {
            metric_stub_left = 2;
            auto *ctx = static_cast<ZkdDataContext *>(LibValloc(sizeof(ZkdDataContext)));
            auto *cfg = static_cast<ZkdCtxCfg *>(zkdNewCtxRecord(ZKD_KIND_CFG, nullptr, nullptr));
            zkdCopyCtxText(cfg->nodeName, "node", 4);
            cfg->intervalLength = 60;
            cfg->memorySize = 64;
            cfg->pageSize = 4096;
            ctx->config = cfg;
            return ctx;
        },
        [](ZkdDataContext *) { return 1; },
        [](ZkdDataContext *ctx) {
            zkdFreeCtxRecord(&ctx->metric, ZKD_KIND_MET);
            if (metric_stub_left-- <= 0) return 0;
            auto *m = static_cast<ZkdCtxMet *>(zkdNewCtxRecord(ZKD_KIND_MET, nullptr, nullptr));
            m->freeMemory = 1000;
            m->sharedMemory = 100;
            m->bufferMemory = 200;
            m->cachedMemory = 300;
            m->processMemory = 400;
            m->fileMemory = 500;
            m->hpuxMetric303 = 600;         // active
            m->tru64Metric312 = 700;        // inactive
            m->cachePages = 800;            // buffer cache
            m->residentSystemPages = 900;   // wired
            m->pageInRate = 2;
            m->pageOutRate = 3;
            m->swapInRate = 4;
            m->swapOutRate = 5;
            ctx->metric = m;
            return 1;
        },
        [](ZkdDataContext *ctx) {
            if (ctx) {
                zkdFreeCtxRecord(&ctx->metric, ZKD_KIND_MET);
                zkdFreeCtxRecord(&ctx->config, ZKD_KIND_CFG);
            }
            return 1;
        },
        [](ZkdDataContext *ctx) { LibVfree(&ctx); },
        nullptr,
        nullptr,
        nullptr,
    };
}

}  // namespace

TEST_F(ReduceTest, MemoryOfTheMetricRecordByPlatform) {
    struct Case {
        int reader;
        const char *path;
        double free, active, inactive, buffer_cache, wired, unmapped, shared, buffers, procs, files;
    };
    // Linux counts kilobytes: a quarter of a 4096-byte page each; its active
    // memory is the rest of the node's 65536 KB.
    const Case cases[] = {
        {ZKD_PLATFORM_LINUX, "/d/wqhl_node_2026Dec01.zkd-1", 250, 0.25 * (65536 - 1600), 0, 75, 0, 0, 25, 50, 0, 0},
        {ZKD_PLATFORM_SOLARIS, "/d/wqhs_node_2026Dec01.zkd-1", 1000, 0, 0, 0, 0, 16384 - 1000, 0, 0, 0, 0},
        {ZKD_PLATFORM_HPUX, "/d/wqhh_node_2026Dec01.zkd-1", 1000, 600, 0, 0, 0, 16384 - 1600, 0, 0, 0, 0},
        {ZKD_PLATFORM_AIX, "/d/wqha_node_2026Dec01.zkd-1", 1000, 0, 0, 0, 0, 16384 - 1900, 0, 0, 400, 500},
        {ZKD_PLATFORM_TRU64, "/d/node_2026Dec01.zkd-1", 1000, 600, 700, 800, 900, 16384 - 4000, 0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        const DiReaderOps saved = di_readers[c.reader];
        di_readers[c.reader] = MetricStubReader();
        initInfoDI(1);
        initDI();
        Request(c.path, "01-Dec-2026:10:00", "01-Dec-2026:11:00");
        ASSERT_EQ(Reduce(zkdunixProcessZKDUNIXData), 1) << err_;
        di_readers[c.reader] = saved;
        const MergHostRec &h = merg_host_rec;
        EXPECT_EQ(h.mem_pages, 16384);
        EXPECT_NEAR(h.mem_free, c.free, 1e-6);
        EXPECT_NEAR(h.mem_active, c.active, 1e-6);
        EXPECT_NEAR(h.mem_inactive, c.inactive, 1e-6);
        EXPECT_NEAR(h.mem_buffer_cache, c.buffer_cache, 1e-6);
        EXPECT_NEAR(h.mem_wired, c.wired, 1e-6);
        EXPECT_NEAR(h.mem_unmapped, c.unmapped, 1e-6);
        EXPECT_NEAR(h.mem_shared, c.shared, 1e-6);
        EXPECT_NEAR(h.mem_system_buffers, c.buffers, 1e-6);
        EXPECT_NEAR(h.mem_procs, c.procs, 1e-6);
        EXPECT_NEAR(h.mem_files, c.files, 1e-6);
        // Rates of both intervals, averaged.
        EXPECT_NEAR(h.io_paging_rate, 5, 1e-6);
        EXPECT_NEAR(h.io_swap_rate, 9, 1e-6);
    }
}

// The process records of an interval are taken in the last interval's order
// where they come in it; whatever the order (processes gone, new, moved, one
// met twice), each collector record gets the one record of its pid, made
// once.
TEST_F(ReduceTest, ProcessesInAnyOrderFindTheirOneRecord) {
    const std::vector<std::vector<std::int32_t>> intervals = {
        {10, 20, 30, 40},        // first sight
        {10, 20, 30, 40},        // the same order
        {10, 30, 40},            // 20 gone
        {5, 10, 50, 30, 40},     // new ones before and between
        {40, 30, 10, 5, 50},     // moved
        {40, 40, 30, 20, 10},    // 40 twice, 20 back
    };
    char command[] = "prog";
    DiIntervalTotals totals{};
    DiProcessSequence sequence;
    std::vector<std::int32_t> made;
    for (std::size_t i = 0; i < intervals.size(); ++i) {
        SCOPED_TRACE(i);
        int idle_seen = 0;
        for (const std::int32_t pid : intervals[i]) {
            ZkdCtxProc r{};
            r.pid = pid;
            r.command = command;
            bool created = false;
            MergProcRec *p = DiReduceProcessOf(&r, &totals, "kernel idle", "", &idle_seen, &created, &sequence);
            ASSERT_NE(p, nullptr);
            const bool first = std::find(made.begin(), made.end(), pid) == made.end();
            EXPECT_EQ(created, first) << pid;
            if (first) made.push_back(pid);
            MergProcRec *in_tree = nullptr;
            ASSERT_EQ(FindSrcPid(pid, &in_tree, 0), LIB_TREE_OK);
            EXPECT_EQ(p, in_tree) << pid;
            EXPECT_EQ(p->pid, pid);
        }
        sequence.NextInterval();
    }
    EXPECT_EQ(merg_fid_rec.n_process, static_cast<std::int64_t>(made.size()));
}

// Finding a record in the last interval's order (taken in line) finds what
// the search of the tree finds without it, whatever the records say: the
// same process's next record, another start at the expected place (the id
// reused), a process first seen since the dump before, records after a
// process's end and a second end record, a start given late, a command
// changed (or a state in angle brackets), an exit account after a later
// process took the id, the idle process at the expected place, commands
// that differ only past their 16th and their 30th characters, and a process
// met twice in one interval whose second record changed its command and
// whose next record has the first command again; of context records and of
// model process records alike (their commands in buffers of a context
// text's size, with bytes past their ends; a model record's its own).
TEST_F(ReduceTest, TheLastIntervalsOrderFindsWhatTheSearchFinds) {
    struct Rec {
        std::int32_t pid;
        double start;
        int new_since_dump, end;
        const char *command;
    };
    const char *const long_a = "/opt/app/bin/server --config=/etc/app-one.conf";
    const char *const long_b = "/opt/app/bin/server --config=/etc/app-two.conf";
    const char *const short_31 = "/usr/lib/inet/in.mpathd -a -d 1";
    const std::vector<std::vector<Rec>> intervals = {
        {{10, 1000, 0, 0, "a"}, {20, 0, 1, 0, "b"}, {30, 0, 0, 0, "c"}, {40, 2000, 0, 0, "d"}, {50, 0, 1, 0, "f"},
         {60, 6000, 0, 0, long_a}, {65, 6500, 0, 0, short_31}},
        {{10, 1000, 0, 0, "a"}, {20, 0, -1, 0, "b"}, {30, 0, 0, 0, "c2"}, {40, 2000, 0, 0, "<defunct>"},
         {50, 0, -1, 0, "f"}, {50, 0, 1, 0, "g"}, {60, 6000, 0, 0, long_a}, {65, 6500, 0, 0, short_31},
         {70, 7000, 0, 0, "x"}, {70, 7000, 0, 0, "y"}},
        {{10, 1500, 0, 0, "a'"}, {20, 0, 1, 0, "b'"}, {30, 3000, 0, 0, "c2"}, {40, 2000, 0, 1, "d"}, {50, 0, -1, 0, "g"},
         {60, 6000, 0, 0, long_b}, {65, 6500, 0, 0, short_31}, {70, 7000, 0, 0, "x"}},
        {{10, 1000, 0, 0, "a"}, {10, 1500, 0, 0, "a'"}, {20, 0, -1, 1, "b'"}, {30, 3000, 0, 0, "c3"},
         {40, 2000, 0, 1, "d"}, {60, 6000, 0, 0, long_b}, {65, 6500, 0, 0, "/usr/lib/inet/in.mpathd -a -d 2"},
         {70, 7000, 0, 0, "x"}},
        {{10, 1500, 0, 0, "a'"}, {20, 0, -1, 0, "b''"}, {30, 3000, 0, 0, "kernel idle"}, {40, 4000, 0, 0, "e"}},
        {{10, 1500, 0, 0, "a'"}, {20, 0, 0, 0, "b''"}, {30, 3000.0004, 0, 0, "c3"}, {40, 4000, 0, 0, "e"}},
        {{10, 1000, 0, 0, "a"}, {20, 0, 0, 0, "b''"}, {30, 3000, 0, 0, "c3"}, {40, 2000, 0, 0, "d"}},
    };
    struct Outcome {
        std::vector<std::pair<int, bool>> taken;   // the record's process (in order of making), made
        std::vector<std::string> processes;        // each process as it ends
    };
    // Of context records (ZkdCtxProc) or of a read for the model's records
    // (ZkdModelProc), whose marks are small.
    const auto reduce = [&](auto record_type, bool with_sequence) {
        using R = typename decltype(record_type)::type;
        ResetAll();
        Outcome o;
        DiIntervalTotals totals{};
        DiProcessSequence sequence;
        std::vector<MergProcRec *> made;
        for (const std::vector<Rec> &interval : intervals) {
            int idle_seen = 0;
            for (const Rec &rec : interval) {
                // A buffer of a context text's size, as a model record's
                // command is, with bytes past the command's end.
                std::string command(ZKD_CTX_TEXT_SIZE, 'z');
                std::memcpy(command.data(), rec.command, std::strlen(rec.command) + 1);
                R r{};
                r.pid = rec.pid;
                r.startTime = rec.start;
                r.newSinceDump = static_cast<decltype(r.newSinceDump)>(rec.new_since_dump);
                r.endRecord = static_cast<decltype(r.endRecord)>(rec.end);
                if constexpr (std::is_array_v<decltype(r.command)>)
                    std::memcpy(r.command, command.data(), sizeof r.command);
                else
                    r.command = command.data();
                bool created = false;
                MergProcRec *p = DiReduceProcessOf(&r, &totals, "kernel idle", "", &idle_seen, &created,
                                                   with_sequence ? &sequence : nullptr);
                if (created) made.push_back(p);
                const auto at = std::find(made.begin(), made.end(), p);
                o.taken.push_back({p ? static_cast<int>(at - made.begin()) : -1, created});
            }
            sequence.NextInterval();
        }
        for (const MergProcRec *p : made)
            o.processes.push_back(std::to_string(p->pid) + " " + std::to_string(p->start_time) + " " +
                                  std::to_string(p->ended) + " " + std::to_string(p->superseded) + " " +
                                  p->command_full + "/" + p->command);
        return o;
    };
    const Outcome searched = reduce(std::type_identity<ZkdCtxProc>{}, false);
    for (const Outcome &expected :
         {reduce(std::type_identity<ZkdCtxProc>{}, true), reduce(std::type_identity<ZkdModelProc>{}, true),
          reduce(std::type_identity<ZkdModelProc>{}, false)}) {
        EXPECT_EQ(expected.taken, searched.taken);
        EXPECT_EQ(expected.processes, searched.processes);
    }
    // The cases meet what they are for: ids reused, ends and changed commands.
    EXPECT_EQ(searched.processes.size(), 13u) << ::testing::PrintToString(searched.processes);
    EXPECT_EQ(searched.processes.front(), "10 1000.000000 0 1 a/a");
}

// A model record's command is compared with the process's in blocks read
// whole: the answer is strncmp's over the model's width, whatever lies past
// either text's end, for commands that end or differ on each side of the
// blocks' edges, run to the model's width and past it.
TEST(ReduceCommandTest, AModelRecordsCommandComparesAsStrncmp) {
    const std::vector<std::size_t> lengths = {0, 1, 15, 16, 17, 22, 31, 32, 33, 47, 48, 64, 200, 254, 255, 256};
    const auto text = [](std::size_t length, char seed) {
        std::string t(length, ' ');
        for (std::size_t i = 0; i < length; ++i) t[i] = static_cast<char>('a' + (i * 7 + seed) % 26);
        return t;
    };
    int compared = 0, same = 0;
    for (std::size_t full_length : lengths) {
        for (std::size_t record_length : lengths) {
            // Where the record's command first differs from the process's
            // (none: the same text as far as the shorter goes).
            std::vector<std::size_t> differ_at = {std::string::npos, 0, 15, 16, 31, 32, 33, 254};
            for (std::size_t at : differ_at) {
                for (char past : {'\0', 'q', '\xff'}) {
                    MergProcRec p{};
                    ZkdModelProc r{};
                    std::memset(p.command_full, past, sizeof p.command_full);
                    std::memset(r.command, past == 'q' ? 'r' : past, sizeof r.command);
                    const std::string full = text(std::min(full_length, sizeof p.command_full - 1), 1);
                    std::string record = text(std::min(record_length, sizeof r.command - 1), 1);
                    if (at != std::string::npos && at < record.size()) record[at] = '#';
                    std::memcpy(p.command_full, full.c_str(), full.size() + 1);
                    std::memcpy(r.command, record.c_str(), record.size() + 1);
                    const bool expected =
                        std::strncmp(p.command_full, r.command, sizeof p.command_full - 1) == 0;
                    EXPECT_EQ(di_reduce_detail::SameCommand(p, r), expected)
                        << full_length << " " << record_length << " " << at << " " << int(past);
                    ++compared;
                    same += expected;
                }
            }
        }
    }
    // Both answers are met, long commands alike to the width among them.
    EXPECT_GT(same, 40);
    EXPECT_GT(compared - same, 1000);
}

// An interval's records are taken as the reader lists them, except that the
// records of an id met more than once come together where its latest stands,
// oldest first. Lists whose ids only rise or only fall hold no repeat.
TEST_F(ReduceTest, ProcessRecordsOfOneIdAreTakenTogether) {
    struct Case {
        std::vector<std::int32_t> listed;   // the reader's list, latest first
        std::vector<int> taken;             // places in `listed`, in the order taken
    };
    const std::vector<Case> cases = {
        {{}, {}},
        {{7}, {0}},
        {{1, 2, 3, 4}, {0, 1, 2, 3}},
        {{9, 6, 4, 1}, {0, 1, 2, 3}},
        {{3, 1, 4, 2}, {0, 1, 2, 3}},
        {{5, 9, 5, 3}, {2, 0, 1, 3}},
        {{1, 2, 3, 1}, {3, 0, 1, 2}},
        {{4, 3, 2, 4}, {3, 0, 1, 2}},
        {{8, 8}, {1, 0}},
        {{2, 7, 2, 7, 2}, {4, 2, 0, 3, 1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.listed));
        std::vector<ZkdCtxProc> records(c.listed.size());
        for (std::size_t i = 0; i < records.size(); ++i) {
            records[i].pid = c.listed[i];
            records[i].next = i + 1 < records.size() ? &records[i + 1] : nullptr;
        }
        std::vector<int> taken;
        for (const ZkdCtxProc *r : DiReduceProcessOrder(records.empty() ? nullptr : records.data()))
            taken.push_back(static_cast<int>(r - records.data()));
        EXPECT_EQ(taken, c.taken);
        // The same list of a read for the model, stored as a reader stores
        // it (the last listed first, each put at the head), with the ids
        // noted as they came: the order, and what the note says of the ids.
        ZkdDataContext ctx{};
        ZkdModelProcFreeList free;
        for (std::size_t i = c.listed.size(); i-- > 0;) {
            ZkdModelProc *r = zkdNewModelProcIn(&free, &ctx.modelProcessList);
            r->pid = c.listed[i];
            ZkdNoteModelProcId(&ctx, r);
        }
        std::vector<const ZkdModelProc *> listed;
        for (const ZkdModelProc *r = ctx.modelProcessList; r; r = r->next) listed.push_back(r);
        std::vector<int> model_taken;
        for (const ZkdModelProc *r : DiReduceProcessOrder(ctx.modelProcessList))
            model_taken.push_back(
                static_cast<int>(std::find(listed.begin(), listed.end(), r) - listed.begin()));
        EXPECT_EQ(model_taken, c.taken);
        EXPECT_EQ(ZkdModelProcIdsOneWay(&ctx), DiReduceIdsOneWay(ctx.modelProcessList));
        EXPECT_EQ(DiReduceIdsOneWay(ctx.modelProcessList),
                  DiReduceIdsOneWay(records.empty() ? nullptr : records.data()));
        zkdFreeModelProcList(&ctx.modelProcessList);
    }
}

// The interval walks run over the processes in the tree's order (by pid),
// taking in every process added since the last interval.
TEST_F(ReduceTest, TheProcessOrderFollowsTheTree) {
    DiProcessOrder order;
    EXPECT_TRUE(order.Processes().empty());
    std::vector<MergProcRec *> want;
    for (const std::vector<std::int64_t> &added : {std::vector<std::int64_t>{30, 10}, {20}, {}, {5, 40}}) {
        for (const std::int64_t pid : added) {
            MergProcRec *p = nullptr;
            ASSERT_EQ(FindSrcPid(pid, &p, 1), LIB_TREE_CREATED);
            p->pid = static_cast<std::int32_t>(pid);
        }
        std::vector<std::int32_t> pids;
        for (const MergProcRec *p : order.Processes()) pids.push_back(p->pid);
        std::vector<std::int32_t> in_tree;
        BtreeTraverse(
            &root,
            [](Tnode *node, void *arg) {
                static_cast<std::vector<std::int32_t> *>(arg)->push_back(static_cast<MergProcRec *>(node->data)->pid);
                return 1;
            },
            &in_tree);
        EXPECT_EQ(pids, in_tree);
    }
    EXPECT_EQ(order.Processes().size(), 5U);
}

// --- The interval walk against the distribution's steps one by one ----------

namespace {

// What one run of the distribution leaves in the model, bit for bit: every
// per-disk record's figures (by process and disk name), the disks' paging
// transfers and the processes' totals.
struct ReduceDistSnapshot {
    std::vector<std::string> keys;
    std::vector<double> values;
    // The transfers each interval assigned to the processes (reads, then
    // all), as the interval totals keep them.
    std::vector<double> assigned;

    void Add(const std::string &key, std::initializer_list<double> figures) {
        keys.push_back(key);
        values.insert(values.end(), figures);
    }
};

constexpr int reduce_dist_processes = 6;

// Disk names whose tree order ("ad", "ba", "cc", "zz", "ma") is not the
// order of their numbers; a process records a disk ahead of the others
// (its first disk, "zz" here, made by hand before the walk), so its records
// lie out of that order.
// Disks past these five are "d05", "d06", ...
const char *const reduce_dist_names[] = {"zz", "ba", "ma", "ad", "cc"};

// A run of the distribution: its disks and intervals, and how its disks come
// busy: the first at once, then all of them from the second interval
// (`coming` 0), or `coming` more with every interval, so that the processes'
// per-disk records grow interval after interval.
struct ReduceDistScenario {
    // What the processes report of their transfers: reads and writes; none
    // (the disks' are shared by CPU); writes only; reads only; or, as the
    // first, with one process's transfers measured by its collector.
    enum Reports { kReadsAndWrites, kNone, kNoReads, kNoWrites, kOneMeasured };

    int disks = 5;
    int intervals = 7;
    int coming = 0;
    Reports reports = kReadsAndWrites;
    // Every disk named "d00", "d01", ...: they come busy in the tree's
    // order, so a process's records lie on the table's columns in order as
    // they grow, and are shared through the table between the intervals
    // that make more.
    bool in_tree_order = false;
    // The disks write nothing at the fourth interval and move nothing at the
    // sixth while the processes report transfers (a page cache holds them).
    bool quiet_disks = false;
    // Most processes take no page-ins: the second takes some at the third
    // interval only (its records hold page-ins after it, and take the disks'
    // transfer sizes every interval), the fourth from the sixth interval on,
    // the sixth reports -0; the others none.
    bool pages_seldom = false;
    // No process reports system CPU seconds at the fourth interval, none
    // user seconds at the sixth.
    bool cpu_gaps = false;
    // Each disk is made at the interval it comes busy, not before the first:
    // the disk table grows in the middle of the period (at its end for
    // names in the tree's order, among the disks there for the others).
    bool disks_appear = false;
    // The second disk's transfers are infinite at the fifth interval (a
    // counter gone wrong): the interval's transfer fractions are not numbers.
    bool endless_disk = false;

    std::string Name(int d) const {
        if (d < 5 && !in_tree_order) return reduce_dist_names[d];
        char name[16];
        std::snprintf(name, sizeof name, "d%02d", d);
        return name;
    }
    bool Busy(int d, int k) const { return d == 0 || (coming == 0 ? k >= 1 : d < 1 + coming * k); }
};

// The interval's figures: disks come busy as the scenario says (the
// processes there from the start meet them out of the tree's order, the
// later ones in it); processes arrive late and one stays idle for an
// interval; page-ins at times exceed the disks' reads.
// The scenario's disk `d`, made.
MergDiskRec *ReduceDistMakeDisk(const ReduceDistScenario &run, int d) {
    MergDiskRec *disk = nullptr;
    const std::string name = run.Name(d);
    EXPECT_EQ(FindDisk(name.c_str(), &disk, 1), LIB_TREE_CREATED);
    std::snprintf(disk->disk_name, sizeof disk->disk_name, "%s", name.c_str());
    return disk;
}

void ReduceDistInterval(const ReduceDistScenario &run, int k, std::vector<MergDiskRec *> &disks,
                        std::vector<MergProcRec *> &processes) {
    for (int d = 0; d < run.disks; ++d) {
        MergDiskRec *&disk = disks[static_cast<std::size_t>(d)];
        if (!disk && !run.Busy(d, k)) continue;   // not there yet
        if (!disk) disk = ReduceDistMakeDisk(run, d);
        const bool busy = run.Busy(d, k) && !(run.quiet_disks && k == 5);
        disk->int_reads = busy ? 4.0 + 1.1 * d + 0.7 * (k % 3) : 0;
        disk->int_io = !busy ? 0 : run.quiet_disks && k == 3 ? disk->int_reads : 10.0 + 3.7 * d + 1.3 * k;
        if (run.endless_disk && d == 1 && k == 4) disk->int_io = std::numeric_limits<double>::infinity();
        disk->io_total += disk->int_io;
        disk->xfer_size += busy ? 4096.0 * (d + 1) + k : 0;
    }
    for (int i = 0; i < reduce_dist_processes; ++i) {
        if (i >= 2 + k) continue;   // not there yet
        if (static_cast<int>(processes.size()) <= i) {
            MergProcRec *p = nullptr;
            ASSERT_EQ(FindSrcPid(100 + i, &p, 1), LIB_TREE_CREATED);
            p->pid = 100 + i;
            if (i == 1) {
                MergPpdRec *ahead = nullptr;
                ASSERT_EQ(FindDestDisk(p, run.Name(0).c_str(), &ahead, 1), LIB_TREE_CREATED);
                ahead->disk = disks[0];
            }
            processes.push_back(p);
        }
        MergProcRec *p = processes[i];
        p->int_io = p->int_reads = p->int_pf = p->int_sys_cpu = p->int_user_cpu = 0;
        if (i == 3 && k == 4) continue;   // idle this interval
        p->int_io = i % 3 == 0 || run.reports == ReduceDistScenario::kNone ? 0 : 2.0 + 0.9 * i + 0.3 * k;
        p->int_reads = run.reports == ReduceDistScenario::kNoReads    ? 0
                       : run.reports == ReduceDistScenario::kNoWrites ? p->int_io
                                                                      : p->int_io / 3;
        if (run.reports == ReduceDistScenario::kOneMeasured && i == 2) {
            p->measured_io = 1;
            p->io_total += p->int_io;   // what the record handler adds
        }
        p->int_pf = 0.5 + 1.7 * i + (k == 2 ? 40.0 : 0);
        if (run.pages_seldom) p->int_pf = (i == 1 && k == 2) || (i == 3 && k >= 5) ? 3.0 + k : i == 5 ? -0.0 : 0;
        p->int_sys_cpu = run.cpu_gaps && k == 3 ? 0 : 0.2 + 0.05 * i * k;
        p->int_user_cpu = run.cpu_gaps && k == 5 ? 0 : 1.0 + 0.1 * i;
    }
}

ReduceDistSnapshot ReduceDistRun(bool walk, const ReduceDistScenario &run = {}) {
    std::vector<MergDiskRec *> disks(static_cast<std::size_t>(run.disks));
    for (int d = 0; d < run.disks && !run.disks_appear; ++d)
        disks[static_cast<std::size_t>(d)] = ReduceDistMakeDisk(run, d);
    std::vector<MergProcRec *> processes;
    DiProcessOrder order;
    DiIntervalTotals t{};
    t.int_sys_cpu = 30;
    t.int_user_cpu = 90;
    std::vector<double> assigned;
    for (int k = 0; k < run.intervals; ++k) {
        ReduceDistInterval(run, k, disks, processes);
        if (walk) {
            DiDistributeInterval(&t, true, order);
        } else {
            t.int_disk_io = t.int_disk_reads = t.int_disk_period_io = t.int_proc_io = t.int_proc_reads = t.int_proc_pf = 0;
            t.int_proc_user_cpu = t.int_proc_sys_cpu = t.int_assigned_io = t.int_assigned_reads = 0;
            for (int (*step)(Tnode *, void *) : {equalizeProcessDisk, getProcessIntTotals})
                BtreeTraverse(&root, step, &t);
            for (int (*step)(Tnode *, void *) : {getDiskIntTotals, computeDiskFractions})
                BtreeTraverse(&disk_root, step, &t);
            for (int (*step)(Tnode *, void *) : {distributeIntervalToPPD, redistCpu}) BtreeTraverse(&root, step, &t);
        }
        assigned.push_back(t.int_assigned_reads);
        assigned.push_back(t.int_assigned_io);
    }
    DiSettlePerDiskFigures();
    ReduceDistSnapshot snapshot;
    snapshot.assigned = assigned;
    for (MergDiskRec *disk : disks) {
        EXPECT_NE(disk, nullptr);   // every disk came busy
        if (disk) snapshot.Add(disk->disk_name, {disk->pf_io});
    }
    for (MergProcRec *p : processes) {
        snapshot.Add(std::to_string(p->pid), {p->io_total, p->reads, p->pf_total, p->cpu_time, p->int_io});
        for (int d = 0; d < run.disks; ++d) {
            MergPpdRec *ppd = nullptr;
            if (FindDestDisk(p, run.Name(d).c_str(), &ppd, 0) != LIB_TREE_OK || !ppd) continue;
            snapshot.Add(std::to_string(p->pid) + "/" + run.Name(d),
                         {ppd->pf_io, ppd->reads, ppd->writes, ppd->int_reads, ppd->xfer_size});
        }
        EXPECT_EQ(p->ppd_figures, nullptr);   // all put back
    }
    return snapshot;
}

// The same figures, bit for bit (a comparison of doubles would take -0 for 0).
void ReduceDistExpectSame(const std::vector<double> &walked, const std::vector<double> &stepped) {
    ASSERT_EQ(walked.size(), stepped.size());
    EXPECT_EQ(std::memcmp(walked.data(), stepped.data(), walked.size() * sizeof(double)), 0);
}

// Runs the distribution both ways from a fresh model, the walk and the steps
// one by one, and checks that they leave the same; what the walk left.
ReduceDistSnapshot ReduceDistBothWays(const ReduceDistScenario &run) {
    initInfoDI(1);
    initDI();
    ReduceDistSnapshot walked = ReduceDistRun(true, run);
    initInfoDI(1);
    initDI();
    const ReduceDistSnapshot stepped = ReduceDistRun(false, run);
    EXPECT_EQ(walked.keys, stepped.keys);
    ReduceDistExpectSame(walked.values, stepped.values);
    ReduceDistExpectSame(walked.assigned, stepped.assigned);
    return walked;
}

}  // namespace

// The interval walk keeps the per-disk figures apart and runs processes
// whose records follow the disk tree's order several records at a time: what
// it leaves is what the distribution's steps leave run one by one over the
// trees, to the last bit, for records in order, out of order and made late.
TEST_F(ReduceTest, TheIntervalWalkLeavesWhatTheStepsLeave) {
    const ReduceDistSnapshot walked = ReduceDistRun(true);
    initInfoDI(1);
    initDI();
    const ReduceDistSnapshot stepped = ReduceDistRun(false);
    ASSERT_EQ(walked.keys, stepped.keys);
    ASSERT_EQ(walked.values.size(), stepped.values.size());
    EXPECT_EQ(std::memcmp(walked.values.data(), stepped.values.data(), walked.values.size() * sizeof(double)), 0);
    // The figures are not trivial: every disk took page-ins, every record
    // of a process with transfers took writes.
    for (std::size_t i = 0, v = 0; i < walked.keys.size(); ++i) {
        const std::string &key = walked.keys[i];
        const bool ppd = key.find('/') != std::string::npos;
        const bool disk = !ppd && key.size() == 2;
        if (disk) {
            EXPECT_GT(walked.values[v], 0) << key;
        }
        if (ppd && key.compare(0, 3, "102") == 0) {
            EXPECT_GT(walked.values[v + 2], 0) << key;
        }
        v += disk ? 1 : 5;
    }
}

// The walk keeps a process's per-disk figures in arrays that grow as the
// process meets more disks: when its disks come busy a few at a time over
// the intervals, well past the arrays' first room, what it leaves is still
// what the steps leave, to the last bit; also when its records lie on the
// table's columns in order, so that the walk shares them through the table
// straight from its arrays until it meets more disks.
TEST_F(ReduceTest, TheIntervalWalkLeavesWhatTheStepsLeaveAsDisksComeBusy) {
    using R = ReduceDistScenario;
    const auto appearing = [](R run) {
        run.disks_appear = true;
        return run;
    };
    for (const R run : {R{20, 8, 3}, R{40, 9, 5}, R{20, 8, 3, R::kReadsAndWrites, true},
                        R{40, 9, 5, R::kOneMeasured, true}, appearing(R{20, 8, 3}),
                        appearing(R{20, 8, 3, R::kReadsAndWrites, true})}) {
        SCOPED_TRACE(testing::Message() << run.disks << " disks" << (run.in_tree_order ? ", in order" : "")
                                        << (run.disks_appear ? ", made as they come" : ""));
        const ReduceDistSnapshot walked = ReduceDistBothWays(run);
        // Every process there from the first interval met every disk, and
        // the page-ins the disks took are those their processes' records
        // took (both paths keep the records' figures alike, so this is what
        // tells figures lost as the arrays grew).
        std::size_t met = 0;
        double disks_pf = 0, records_pf = 0;
        for (std::size_t i = 0, v = 0; i < walked.keys.size(); ++i) {
            const std::string &key = walked.keys[i];
            const bool ppd = key.find('/') != std::string::npos;
            const bool disk = !ppd && !std::isdigit(static_cast<unsigned char>(key[0]));
            if (ppd) records_pf += walked.values[v];
            if (disk) disks_pf += walked.values[v];
            if (key.compare(0, 4, "100/") == 0) ++met;
            v += disk ? 1 : 5;
        }
        EXPECT_EQ(met, static_cast<std::size_t>(run.disks));
        EXPECT_GT(disks_pf, 0);
        EXPECT_NEAR(records_pf, disks_pf, 1e-9 * disks_pf);
    }
}

// A process without page-ins in an interval, whose records hold none, is
// shared out without them (its records' and the disks' page-ins would only
// take zeros); one whose records took page-ins once still takes the disks'
// transfer sizes every interval. Processes that page seldom, from the
// start, late or once, with their records on the table's columns in order
// or not, the disks coming busy a few at a time and made then or before the
// first interval: the walk leaves what the steps leave, to the last bit.
TEST_F(ReduceTest, TheIntervalWalkSharesProcessesWithoutPageInsAsTheSteps) {
    using R = ReduceDistScenario;
    struct Case {
        bool in_order;
        int coming;
        bool disks_appear;
        bool endless_disk = false;
    };
    for (const Case c : {Case{true, 0, false}, Case{true, 3, false}, Case{true, 3, true}, Case{false, 0, false},
                         Case{false, 3, false}, Case{false, 3, true}, Case{true, 0, false, true}}) {
        SCOPED_TRACE(testing::Message() << (c.in_order ? "in order" : "out of order") << ", coming " << c.coming
                                        << (c.disks_appear ? ", made as they come" : "")
                                        << (c.endless_disk ? ", an endless disk" : ""));
        R run{20, 9, c.coming, R::kReadsAndWrites, c.in_order};
        run.pages_seldom = true;
        run.disks_appear = c.disks_appear;
        run.endless_disk = c.endless_disk;
        const ReduceDistSnapshot walked = ReduceDistBothWays(run);
        // Fractions that are not numbers make every record's page-ins none.
        if (c.endless_disk) continue;
        // The page-ins went where they were taken: only the records of
        // the second and the fourth process hold any, and the disks'
        // are theirs.
        double disks_pf = 0, records_pf = 0;
        for (std::size_t i = 0, v = 0; i < walked.keys.size(); ++i) {
            const std::string &key = walked.keys[i];
            const bool ppd = key.find('/') != std::string::npos;
            const bool disk = !ppd && !std::isdigit(static_cast<unsigned char>(key[0]));
            if (ppd) {
                const bool pages = key.compare(0, 4, "101/") == 0 || key.compare(0, 4, "103/") == 0;
                if (!pages) {
                    EXPECT_EQ(std::bit_cast<std::uint64_t>(walked.values[v]), 0U) << key;
                }
                records_pf += walked.values[v];
            }
            if (disk) disks_pf += walked.values[v];
            v += disk ? 1 : 5;
        }
        EXPECT_GT(disks_pf, 0);
        EXPECT_NEAR(records_pf, disks_pf, 1e-9 * disks_pf);
    }
}

// The walk takes the interval totals it shares by once an interval, and adds
// up the transfers it assigns as it goes; the steps read and write the
// totals process by process. Whatever the processes report of their
// transfers and CPU seconds (each report takes its own way through the
// share-out; the walk asks once an interval whether the processes reported
// reads, writes and both kinds of CPU seconds), both leave the same figures
// and assign the same transfers, to the last bit.
TEST_F(ReduceTest, TheIntervalWalkSharesAsTheStepsWhateverTheProcessesReport) {
    using R = ReduceDistScenario;
    struct Case {
        R::Reports reports;
        bool quiet_disks;
        bool cpu_gaps = false;
    };
    for (const Case c : {Case{R::kReadsAndWrites, false}, Case{R::kNone, false}, Case{R::kNoReads, false},
                         Case{R::kNoWrites, false}, Case{R::kOneMeasured, false}, Case{R::kOneMeasured, true},
                         Case{R::kReadsAndWrites, false, true}, Case{R::kNone, false, true}}) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.reports) << (c.quiet_disks ? ", quiet disks" : "")
                                        << (c.cpu_gaps ? ", CPU gaps" : ""));
        R run;
        run.reports = c.reports;
        run.quiet_disks = c.quiet_disks;
        run.cpu_gaps = c.cpu_gaps;
        const ReduceDistSnapshot walked = ReduceDistBothWays(run);
        // Some transfers were assigned in every interval after the first
        // where the disks moved any.
        for (std::size_t k = 1; 2 * k + 1 < walked.assigned.size(); ++k) {
            if (c.quiet_disks && k == 5) continue;
            EXPECT_NE(walked.assigned[2 * k + 1], 0) << k;
        }
        // A process whose transfers were measured keeps what it reported:
        // 2.0 + 1.8 + 0.3 k in interval k, from the second (its first), and
        // its per-disk records hold them all, whatever the disks showed.
        if (c.reports == R::kOneMeasured) {
            const auto at = std::find(walked.keys.begin(), walked.keys.end(), "102");
            ASSERT_NE(at, walked.keys.end());
            std::size_t v = 0, process = 0;
            double on_disks = 0;   // the writes field of its records: every transfer
            for (auto key = walked.keys.begin(); key != walked.keys.end(); ++key) {
                if (key == at) process = v;
                if (key->compare(0, 4, "102/") == 0) on_disks += walked.values[v + 2];
                v += key->size() == 2 ? 1 : 5;
            }
            double reported = 0;
            for (int k = 1; k < run.intervals; ++k) reported += 2.0 + 0.9 * 2 + 0.3 * k;
            EXPECT_DOUBLE_EQ(walked.values[process], reported);
            EXPECT_NEAR(on_disks, reported, 1e-9 * reported);
        }
    }
}
