// A converted export read back through the collector-file reader of its
// family, record kind by record kind: every value of the export lines must
// arrive in the context member its field id and scale name. A value written
// under the wrong id or in the wrong unit would otherwise pass unseen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "di_driver.h"
#include "mwa_convert.h"
#include "mwa_fixture.h"
#include "test_support.h"
#include "zkd_reader.h"

namespace {

using mwatest::Family;

struct ReaderFns {
    int (*all)(const char *, int, std::tm *, std::tm *);
    int (*open)(ZkdDataContext *);
    int (*read)(ZkdDataContext *);
    int (*close)(ZkdDataContext *);
    void (*reset)();
};

// What one family's reader must deliver for an interval of the export that
// readback_export() writes (interval of 300 seconds).
struct Expected {
    Family family;
    ReaderFns fns;
    int pageSize;
    double freePages;                   // metric: configured pages x 50 % in use
    double diskIoRate;                  // transfers a second
    double diskReadRate;
    bool uid;                           // the family carries the user id
    int netSlots[3];                    // slots of net_05, net_06, net_07 (-1 none)
    const char *mount;                  // file-system mount point; null: no records
};

const Expected kExpected[] = {
    // HP-UX: 202 = dsk_12 + dsk_13 = 30 + 1 transfers; 1003, 1009, 1005.
    {Family::Hp,
     {zkdhpuxGetFileDataAll, zkdhpuxOpenDataContext, zkdhpuxReadDataContext, zkdhpuxCloseDataContext,
      zkdhpuxResetReader},
     4096, 1048576.0 / 4096 * 0.5 * 1024, 31.0 / 300, 0, true, {69, 76, 71}, "/home"},
    // Solaris: 204 = dsk_09 reads; 854, 861, 856.
    {Family::Sun,
     {zkdsolGetFileDataAll, zkdsolOpenDataContext, zkdsolReadDataContext, zkdsolCloseDataContext, zkdsolResetReader},
     8192, 1048576.0 / 8192 * 0.5 * 1024, 30.0 / 300, 30.0 / 300, true, {53, 60, 55}, "/export"},
    // AIX: 202 = dsk_09 transfers; 767, 777 (779 has no slot); no volume layout.
    {Family::Aix,
     {zkdaixGetFileDataAll, zkdaixOpenDataContext, zkdaixReadDataContext, zkdaixCloseDataContext, zkdaixResetReader},
     4096, 1048576.0 / 4096 * 0.5 * 1024, 30.0 / 300, 0, false, {67, 78, -1}, nullptr},
};

// The day of WriteDay (GLOB 10/5/85 %, 50 % memory in use; PROC oracle 1234
// with user 2 s, system 1 s, faults 3 and 4, resident 8192 KB, parent 100,
// priority 20; DISK c0t0d0 with 30 reads; CONF of 2 processors and 1048576
// KB) plus network and volume lines.
std::string readback_export(const std::string &dir, Family f) {
    mwatest::WriteDay(dir, {.family = f, .cpus = 2});
    const std::string day = "2011Mar07";
    const std::int64_t t0 = mwatest::WallStamp(2011, 3, 7);
    std::string net = "h1\nh2\n", vol = "h1\nh2\n";
    for (int k = 1; k <= 288; ++k) {
        const std::string t = std::to_string(t0 + 300 * k);
        net += "NETS," + t + ",0,lan0,500,600,700,800\n";
        vol += f == Family::Hp ? "VOLS," + t + ",0,/home,/dev/vg00/lvol4,0,0,30\n" : "VOLS," + t + ",0,/export,30\n";
    }
    vtest::WriteFile(mwatest::ExportFile(dir, f, "mwhost", day, "net"), net);
    vtest::WriteFile(mwatest::ExportFile(dir, f, "mwhost", day, "vol"), vol);
    return day;
}

const ZkdCtxProc *readback_process(const ZkdCtxProc *list, int pid) {
    for (const ZkdCtxProc *p = list; p; p = p->next)
        if (p->pid == pid) return p;
    return nullptr;
}

class MwaReadBack : public ::testing::Test {
  protected:
    void SetUp() override { saved_ = {solaris, hpux, aix, is_linux}; }
    void TearDown() override { solaris = saved_[0], hpux = saved_[1], aix = saved_[2], is_linux = saved_[3]; }

    std::string Convert(Family f) {
        solaris = f == Family::Sun;
        aix = f == Family::Aix;
        hpux = f == Family::Hp;
        is_linux = 0;
        char result[1024] = "";
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const int r = ExtractMWAandCreateZkd(export_.path().c_str(), out_.path().c_str(), "mwhost", nullptr,
                                             "07-Mar-2011:12:00", "07-Mar-2011:12:59", result, sizeof result, 0);
        testing::internal::GetCapturedStdout();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(r, 1) << err;
        return result;
    }

    vtest::TempDir export_, out_;
    std::vector<int> saved_;
};

TEST_F(MwaReadBack, EveryRecordKindArrivesUnderItsFieldAndScale) {
    for (const Expected &e : kExpected) {
        SCOPED_TRACE(mwatest::OutputPrefix(e.family));
        readback_export(export_.path(), e.family);
        const std::string path = Convert(e.family);
        ASSERT_FALSE(path.empty());

        e.fns.reset();
        zkdResetAllDataCtx();
        testing::internal::CaptureStdout();
        ASSERT_EQ(e.fns.all(path.c_str(), 1, nullptr, nullptr), 1);
        ZkdDataContext ctx{};
        ctx.intervalStart = MwaCvtVMSTimeStr("07-Mar-2011:12:00");
        ctx.intervalEnd = MwaCvtVMSTimeStr("07-Mar-2011:12:59");
        e.fns.open(&ctx);
        // The third interval: one line of every kind, well inside the period.
        int read = 0;
        while (read < 3 && e.fns.read(&ctx) == 1) ++read;
        const std::string said = testing::internal::GetCapturedStdout();
        ASSERT_EQ(read, 3) << said;

        // Configuration.
        ASSERT_NE(ctx.config, nullptr);
        EXPECT_EQ(ctx.config->cpuCount, 2);
        EXPECT_FLOAT_EQ(ctx.config->memorySize, 1024.0f); // 1048576 KB in MB
        EXPECT_STREQ(ctx.config->nodeName, "mwhost");
        EXPECT_STREQ(ctx.config->systemName, mwatest::SystemName(e.family));
        EXPECT_FLOAT_EQ(ctx.config->intervalLength, 300.0f);
        EXPECT_EQ(ctx.config->pageSize, e.pageSize);

        // System-wide CPU: hundredths of the interval's seconds per second,
        // that is the export's percentages.
        ASSERT_NE(ctx.cpuList, nullptr);
        EXPECT_NEAR(ctx.cpuList->userTime, 10, 1e-4);
        EXPECT_NEAR(ctx.cpuList->systemTime, 5, 1e-4);
        EXPECT_NEAR(ctx.cpuList->idleTime, 85, 1e-4);

        // One machine record per configured processor with the same shares.
        int machines = 0;
        for (const ZkdCtxMac *m = ctx.machineList; m; m = m->next, ++machines) {
            const double sum = m->userTime + m->systemTime + m->idleTime + m->waitTime;
            ASSERT_GT(sum, 0);
            EXPECT_NEAR(m->userTime / sum, 0.10, 1e-6);
            EXPECT_NEAR(m->systemTime / sum, 0.05, 1e-6);
            EXPECT_NEAR(m->idleTime / sum, 0.85, 1e-6);
        }
        EXPECT_EQ(machines, 2);

        // Memory in pages of the family's size; the processes' faults a second.
        ASSERT_NE(ctx.metric, nullptr);
        EXPECT_DOUBLE_EQ(ctx.metric->freeMemory, e.freePages);
        const double faults = e.family == Family::Aix ? ctx.metric->faultRate : ctx.metric->majorFaultRate;
        EXPECT_NEAR(faults, 2 * (3 + 4) / 300.0, 1e-6);

        // Disk.
        ASSERT_NE(ctx.diskList, nullptr);
        EXPECT_STREQ(ctx.diskList->diskName, "c0t0d0");
        EXPECT_NEAR(ctx.diskList->ioRate, e.diskIoRate, 1e-6);
        EXPECT_NEAR(ctx.diskList->readRate, e.diskReadRate, 1e-6);

        // Process: identities, CPU seconds, sizes in KB and fault rates.
        const ZkdCtxProc *p = readback_process(ctx.processList, 1234);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->parentPid, 100);
        EXPECT_EQ(p->priority, 20);
        if (e.uid) {
            EXPECT_EQ(p->uid, 1);
        }
        EXPECT_FLOAT_EQ(p->userCpuSeconds, 2.0f);
        EXPECT_FLOAT_EQ(p->systemCpuSeconds, 1.0f);
        EXPECT_EQ(p->residentSizeKB, 8192u);
        EXPECT_NEAR(p->minorFaultRate, 3 / 300.0, 1e-6);
        EXPECT_NEAR(p->majorFaultRate, 4 / 300.0, 1e-6);
        EXPECT_STREQ(p->command, "oracle");
        EXPECT_STREQ(p->userName, "dba");
        EXPECT_NE(readback_process(ctx.processList, 77), nullptr);

        // Network counters a second, in the slots their field ids name.
        ASSERT_NE(ctx.net, nullptr);
        const double counts[] = {500, 600, 700};
        for (int i = 0; i < 3; ++i) {
            if (e.netSlots[i] >= 0) {
                EXPECT_NEAR(ctx.net->slots[e.netSlots[i]], counts[i] / 300, 1e-5) << i;
            }
        }

        // File systems: block size 8192, the free share.
        if (e.mount) {
            ASSERT_NE(ctx.fileSysList, nullptr);
            EXPECT_STREQ(ctx.fileSysList->mountPoint, e.mount);
            EXPECT_EQ(ctx.fileSysList->blockSize, 8192);
            EXPECT_EQ(ctx.fileSysList->freeBlocks, 70);
        } else {
            EXPECT_EQ(ctx.fileSysList, nullptr);
        }

        e.fns.close(&ctx);
        e.fns.reset();
        std::remove(path.c_str());
    }
}

// The analyzer reduces a converted HP-UX and AIX hour: each processor's
// CPU seconds of the time the converted intervals cover (3000 s of the
// 3540 s asked for) are the export's shares, 85 % idle, 5 % system, 10 % user.
TEST_F(MwaReadBack, TheAnalyzerReducesConvertedHpuxAndAixFiles) {
    for (Family f : {Family::Hp, Family::Aix}) {
        SCOPED_TRACE(mwatest::OutputPrefix(f));
        readback_export(export_.path(), f);
        const std::string path = Convert(f);
        const std::string merg = out_.file("hour.merg");
        const vtest::RunResult run = vtest::Run({vtest::BuiltProgram("tezo_rivovav"), "-zkdunix", path, "-begin",
                                                 "07-Mar-2011:12:00", "-end", "07-Mar-2011:12:59", "-merg", merg},
                                                {}, {}, out_.path());
        ASSERT_EQ(run.status, 0) << run.err;
        // The processor record of CPU 0, continuation lines joined.
        std::string text = vtest::ReadFile(merg);
        for (std::size_t at; (at = text.find("\\\n")) != std::string::npos;) text.erase(at, 2);
        const std::size_t at = text.find("\n4~0~");
        ASSERT_NE(at, std::string::npos) << text;
        std::vector<double> fields;
        std::size_t p = at + 1;
        const std::size_t end = text.find('\n', p);
        while (p < end) {
            const std::size_t tilde = std::min(text.find('~', p), end);
            fields.push_back(std::atof(text.substr(p, tilde - p).c_str()));
            p = tilde + 1;
        }
        ASSERT_GT(fields.size(), 9u);
        const double seconds = 3000 / 100.0;
        EXPECT_NEAR(fields[2], 85 * seconds, 0.01); // idle
        EXPECT_NEAR(fields[4], 5 * seconds, 0.01);  // system
        EXPECT_NEAR(fields[9], 10 * seconds, 0.01); // user
        std::remove(path.c_str());
        std::remove(merg.c_str());
    }
}

} // namespace
