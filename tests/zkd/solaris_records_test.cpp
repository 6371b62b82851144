// What each Solaris record puts into the data context, and how the table
// sets of the older collector versions decode their files.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "test_support.h"
#include "zkd_fixture.h"
#include "zkd_reader.h"

namespace {

using vtest::SolarisLayout;
using vtest::ZkdFileBuilder;

// Writes small synthetic collector files, reads them back through the zkdsol calls and compares
// the resulting data context with numbers worked out by hand. A test builds records with
// ZkdFileBuilder, saves them at Path(), then calls Read(), which scans the file, opens ctx_ and
// delivers the first interval. Later intervals come from calling zkdsolReadDataContext on the same
// ctx_, which replaces what the lists held. The file must be saved before Read(), and a test that
// reads a second file has to close the context, clear open_ and reset the reader first.
class SolarisRecordsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Both resets take no handle: the reader and the context records keep state outside the
        // fixture, which would otherwise reach from one test into the next.
        zkdsolResetReader();
        zkdResetAllDataCtx();
    }
    void TearDown() override {
        // The context is closed before the reader is reset. open_ is false when a test never
        // opened it or has already closed it, so it is not closed twice.
        if (open_) zkdsolCloseDataContext(&ctx_);
        zkdsolResetReader();
    }

    // Local time on the same day as the date in the file name of Path(), so expected times do not
    // depend on the time zone of the machine.
    static std::time_t At(int hour, int minute, int second = 0) { return vtest::LocalTime(2012, 2, 22, hour, minute, second); }
    // The name matters: a big-endian Solaris file is told by it, which agrees with the
    // ZKD_BIG_ENDIAN that the builders here use.
    std::string Path() const { return dir_.file("wqhs_node_2012Feb22.zkd-1"); }

    // Opens the series of Path() for 09:00 to 12:00 and reads `n` intervals.
    int Read(int n = 1) {
        // Keeps the reader's printed output out of the test log until GetCapturedStdout below. The
        // checks in between are EXPECT, since ASSERT cannot be used in a function that returns a
        // value and would leave the capture running.
        testing::internal::CaptureStdout();
        EXPECT_EQ(zkdsolGetFileDataAll(Path().c_str(), 1, nullptr, nullptr), 1);
        // Set at every call because reading moves intervalStart on to the delivered window: after
        // the first test's read it is 10:01, no longer 09:00.
        ctx_.intervalStart = At(9, 0);
        ctx_.intervalEnd = At(12, 0);
        EXPECT_EQ(zkdsolOpenDataContext(&ctx_), 1);
        open_ = true;
        int r = 0;
        // Only the last result is returned, so with n above 1 a failure in an earlier interval
        // does not show.
        for (int i = 0; i < n; ++i) r = zkdsolReadDataContext(&ctx_);
        testing::internal::GetCapturedStdout();
        return r;
    }

    // Declared before ctx_ and destroyed after TearDown, so the directory outlives the open
    // context.
    vtest::TempDir dir_;
    ZkdDataContext ctx_{};
    bool open_ = false;
};

// One dump of every class at 10:01:30 between two bare interval records; the
// first window (10:01 to 10:02, 60 s) delivers it.
TEST_F(SolarisRecordsTest, EveryClassOfAP730Dump) {
    ZkdFileBuilder f(ZKD_BIG_ENDIAN);
    // Memory is given in KB and expected in MB: 2097152 / 1024 = 2048.
    vtest::SolarisHead(f, {.node = "alpha", .cpuCount = 4, .memoryKB = 2097152});
    f.Data(SolarisLayout(7), {{701, At(10, 0, 30)}});
    f.Data(SolarisLayout(7), {{701, At(10, 1, 30)}});
    f.Version("P730");   // a version record anywhere is passed over
    // Counters cover the 60 s interval and come out per second: 101 gives 600 / 60 = 10 and 108
    // gives 6000 / 60 = 100. 112 is a level in hundredths instead, so 150 becomes 1.5 and not 150
    // / 60 = 2.5.
    f.Data(SolarisLayout(1), {{101, 600}, {102, 300}, {103, 1800}, {104, 120}, {108, 6000}, {110, 60}, {112, 150}});
    // Uses the field numbers of class 1 but must land in cpuPeakList: 1200 / 60 = 20, while
    // cpuList keeps its single record with 10.
    f.Data(SolarisLayout(17), {{101, 1200}});
    f.Data(SolarisLayout(6), {{601, 3}, {605, 100}, {606, 50}, {607, 400}, {613, 7}});
    f.Data(SolarisLayout(23), {{601, 3}, {605, 900}});
    f.Data(SolarisLayout(2), {{201, "sd0"}, {202, 6000}, {204, 60}, {205, 40}, {206, 1000000000}, {207, 6000000000},
                              {209, 3050000000}, {210, 12000000000}});
    // Busy time without a single transfer: the service and response times must come out as 0 and
    // not as a division by zero.
    f.Data(SolarisLayout(2), {{201, "sd1"}, {209, 5000000}});
    // The 3000000000 in 341 is above 2147483647, the largest signed 32-bit number, so a narrowing
    // on the way would show as a negative value.
    f.Data(SolarisLayout(3), {{301, 1000}, {302, 2000}, {303, 8192}, {327, 120}, {341, 3000000000}});
    f.Data(SolarisLayout(19), {{327, 600}});
    f.Data(SolarisLayout(4), {{421, "root"}, {415, "/usr/sbin/nscd"}, {402, 42}, {403, 7}, {404, 3}, {406, 1},
                              {410, 1500000000}, {411, 500000000}, {413, 600}, {416, 120}, {422, 5}, {423, 59},
                              {425, 2048}, {426, 4096}});
    // A field's slot is its number less 801, so 810 goes to slot 9 and 887 to slot 86. Whether it
    // is divided by the interval depends on the field: 810 gives 600 / 60 = 10, 813 stays 7.
    f.Data(SolarisLayout(8), {{801, 3}, {810, 600}, {813, 7}, {854, 90}, {887, 5}});
    f.Data(SolarisLayout(12), {{1201, "/"}, {1202, "/dev/dsk/c0t0d0s0"}, {1203, 8192}, {1204, 1000}});
    f.Data(SolarisLayout(15), {{1501, "hme0"}, {1502, 6000}});
    f.Data(SolarisLayout(13), {{1, "fc0"}, {2, 120}, {3, 5}});
    f.Data(SolarisLayout(16), {{1, 30}, {2, 120}, {3, 250}, {4, 600}, {7, 1000}});
    f.Data(SolarisLayout(7), {{701, At(10, 2, 30)}});
    f.Save(Path());

    ASSERT_EQ(Read(), 1);
    EXPECT_EQ(ctx_.intervalStart, At(10, 1));
    EXPECT_STREQ(ctx_.nodeName, "alpha");
    const std::string dump = vtest::ZkdDumpContext(ctx_);

    ASSERT_NE(ctx_.config, nullptr) << dump;
    EXPECT_STREQ(ctx_.config->collectorVersion, "P730");
    EXPECT_STREQ(ctx_.config->systemName, "SunOS");
    EXPECT_STREQ(ctx_.config->nodeName, "alpha");
    EXPECT_EQ(ctx_.config->cpuCount, 4);
    EXPECT_FLOAT_EQ(ctx_.config->memorySize, 2048);
    EXPECT_EQ(ctx_.config->pageSize, 8192);   // from the metric record
    EXPECT_FLOAT_EQ(ctx_.config->intervalLength, 60);
    EXPECT_EQ(ctx_.config->recordTime.seconds, At(10, 0, 30));
    // One interval of 60 s before the first interval record, that is 09:59:30.
    EXPECT_EQ(ctx_.config->timeOffset, At(10, 0, 30) - 60);

    ASSERT_NE(ctx_.cpuList, nullptr);
    EXPECT_EQ(ctx_.cpuList->next, nullptr);
    EXPECT_DOUBLE_EQ(ctx_.cpuList->userTime, 10);
    EXPECT_DOUBLE_EQ(ctx_.cpuList->idleTime, 30);
    EXPECT_FLOAT_EQ(ctx_.cpuList->readCallRate, 2);
    EXPECT_FLOAT_EQ(ctx_.cpuList->systemCallRate, 100);
    EXPECT_FLOAT_EQ(ctx_.cpuList->runQueueRate, 1);
    EXPECT_FLOAT_EQ(ctx_.cpuList->loadAverage1, 1.5);
    ASSERT_NE(ctx_.cpuPeakList, nullptr);
    EXPECT_DOUBLE_EQ(ctx_.cpuPeakList->userTime, 20);

    ASSERT_NE(ctx_.machineList, nullptr);
    EXPECT_EQ(ctx_.machineList->cpuId, 3);
    EXPECT_DOUBLE_EQ(ctx_.machineList->userTime, 100);   // not divided by the interval
    EXPECT_DOUBLE_EQ(ctx_.machineList->waitTime, 7);
    EXPECT_EQ(ctx_.machineList->recordTime.seconds, At(10, 1, 30));
    ASSERT_NE(ctx_.machinePeakList, nullptr);
    EXPECT_EQ(ctx_.machinePeakList->recordTime.seconds, 0);   // peaks carry no time

    ASSERT_NE(ctx_.diskList, nullptr);
    const ZkdCtxDsk *idle = ctx_.diskList, *busy = ctx_.diskList->next;   // newest first
    ASSERT_NE(busy, nullptr);
    EXPECT_STREQ(busy->diskName, "sd0");
    EXPECT_FLOAT_EQ(busy->readBytesRate, 100);
    EXPECT_NEAR(busy->ioRate, 100.0 / 60, 1e-5);
    // 3.05 s of 60 s is about 0.051; had 206 with its 1 s been used, the result would be about
    // 0.017.
    EXPECT_NEAR(busy->busyFraction, 3.05 / 60, 1e-6);   // 209 replaces 206
    EXPECT_NEAR(busy->serviceTime, 30.5, 1e-4);         // 3.05 s busy over 100 transfers
    EXPECT_NEAR(busy->responseTime, 30.5, 1e-4);
    // The 6 s of 207 and the 12 s of 210 together, over 60 s.
    EXPECT_NEAR(busy->queueLength, 0.3, 1e-6);
    EXPECT_EQ(busy->recordTime.seconds, At(10, 1, 30));
    EXPECT_STREQ(idle->diskName, "sd1");
    EXPECT_FLOAT_EQ(idle->serviceTime, 0);
    EXPECT_FLOAT_EQ(idle->responseTime, 0);

    ASSERT_NE(ctx_.metric, nullptr);
    EXPECT_DOUBLE_EQ(ctx_.metric->swapUsed, 1000);
    EXPECT_FLOAT_EQ(ctx_.metric->pageInRate, 2);   // the peak record left it alone
    EXPECT_DOUBLE_EQ(ctx_.metric->freeMemory, 3e9);   // not a negative 32-bit number
    ASSERT_NE(ctx_.metricPeak, nullptr);
    EXPECT_FLOAT_EQ(ctx_.metricPeak->pageInRate, 10);

    ASSERT_NE(ctx_.processList, nullptr);
    const ZkdCtxProc *p = ctx_.processList;
    EXPECT_EQ(p->pid, 42);
    EXPECT_EQ(p->uid, 7);
    EXPECT_EQ(p->parentPid, 1);
    EXPECT_STREQ(p->command, "/usr/sbin/nscd");
    EXPECT_STREQ(p->userName, "root");
    EXPECT_STREQ(p->projectText, "3");
    // CPU times turn from nanoseconds into seconds but stay totals of the interval, unlike the
    // counts below, which become rates.
    EXPECT_FLOAT_EQ(p->userCpuSeconds, 1.5);
    EXPECT_FLOAT_EQ(p->systemCpuSeconds, 0.5);
    EXPECT_FLOAT_EQ(p->blockReadRate, 10);
    EXPECT_FLOAT_EQ(p->minorFaultRate, 2);
    EXPECT_EQ(p->residentSizeKB, 2048u);   // KB as written
    EXPECT_EQ(p->virtualSizeKB, 4096u);
    EXPECT_FLOAT_EQ(p->intervalSeconds, 60);   // the configuration's interval
    EXPECT_EQ(p->priority, 59);
    EXPECT_EQ(p->recordTime.seconds, At(10, 1, 30));

    ASSERT_NE(ctx_.net, nullptr);
    EXPECT_FLOAT_EQ(ctx_.net->slots[0], 3);     // 801, a setting
    EXPECT_FLOAT_EQ(ctx_.net->slots[9], 10);    // 810 per second
    EXPECT_FLOAT_EQ(ctx_.net->slots[12], 7);    // 813, a level
    EXPECT_FLOAT_EQ(ctx_.net->slots[53], 1.5);  // 854: 90 in 60 s
    EXPECT_FLOAT_EQ(ctx_.net->slots[86], 5);    // 887, a level

    ASSERT_NE(ctx_.fileSysList, nullptr);
    // The collector writes the mount point in 1201 and the mounted resource in 1202.
    EXPECT_STREQ(ctx_.fileSysList->fileSystemName, "/dev/dsk/c0t0d0s0");
    EXPECT_STREQ(ctx_.fileSysList->mountPoint, "/");
    EXPECT_EQ(ctx_.fileSysList->blockSize, 8192);
    EXPECT_EQ(ctx_.fileSysList->totalBlocks, 1000);
    ASSERT_NE(ctx_.nicList, nullptr);
    EXPECT_STREQ(ctx_.nicList->nicName, "hme0");
    EXPECT_FLOAT_EQ(ctx_.nicList->inPacketRate, 100);
    ASSERT_NE(ctx_.hbaList, nullptr);
    EXPECT_FLOAT_EQ(ctx_.hbaList->hbaValue1, 2);
    EXPECT_FLOAT_EQ(ctx_.hbaList->hbaValue2, 5);
    ASSERT_NE(ctx_.sysStat, nullptr);
    EXPECT_FLOAT_EQ(ctx_.sysStat->cpuUtil, 25);
    EXPECT_FLOAT_EQ(ctx_.sysStat->ioRate, 10);
    // 1000 pages of 8192 bytes are 7.8125 MB, about 0.38 % of 2048 MB, which leaves about 99.62 %
    // in use. The sum needs the page size as well as the memory size of the configuration.
    EXPECT_NEAR(ctx_.sysStat->memUtil, (1 - 1000 * 8192 / 1048576.0 / 2048) * 100, 1e-4);
}

// A scale belongs to the class whose header gives it: class 4 is described with 100 and class 1
// with 1, so the two records of one dump are divided differently. The headers are written one by
// one here so that the scale can be passed.
TEST_F(SolarisRecordsTest, ScalesDivideWhereTheFileGivesThem) {
    ZkdFileBuilder f(ZKD_BIG_ENDIAN);
    f.Version("P730");
    for (int type : {5, 7}) f.Describe(SolarisLayout(type));
    f.Describe(SolarisLayout(4), 100);
    f.Describe(SolarisLayout(1), 1);
    f.Data(SolarisLayout(5), {{501, "P730"}, {503, 1048576}, {506, "node"}, {514, 60}});
    f.Data(SolarisLayout(7), {{701, At(10, 0, 30)}});
    f.Data(SolarisLayout(7), {{701, At(10, 1, 30)}});
    f.Data(SolarisLayout(4), {{402, 9}, {410, 1500000000}, {413, 600}, {425, 2048}});
    f.Data(SolarisLayout(1), {{101, 600}});
    f.Data(SolarisLayout(7), {{701, At(10, 2, 30)}});
    f.Save(Path());
    ASSERT_EQ(Read(), 1);
    ASSERT_NE(ctx_.processList, nullptr);
    EXPECT_FLOAT_EQ(ctx_.processList->userCpuSeconds, 0.015f);
    // Scale and interval both apply: 600 / 100 / 60 = 0.1.
    EXPECT_FLOAT_EQ(ctx_.processList->blockReadRate, 0.1f);
    // Sizes are whole numbers, so 2048 / 100 = 20.48 is cut to 20.
    EXPECT_EQ(ctx_.processList->residentSizeKB, 20u);
    EXPECT_DOUBLE_EQ(ctx_.cpuList->userTime, 10);   // scale 1 divides nothing
}

TEST_F(SolarisRecordsTest, RecycledProcessesCarryNothingOfTheirLastInterval) {
    ZkdFileBuilder f(ZKD_BIG_ENDIAN);
    vtest::SolarisHead(f);
    f.Data(SolarisLayout(7), {{701, At(10, 0, 30)}});
    f.Data(SolarisLayout(7), {{701, At(10, 1, 30)}});
    f.Data(SolarisLayout(4), {{402, 1}, {415, "long-command --with-arguments"}, {413, 600}, {423, 59}});
    f.Data(SolarisLayout(7), {{701, At(10, 2, 30)}});
    // Gives nothing but the id, so any command, rate or priority seen in the second interval could
    // only be left over from process 1.
    f.Data(SolarisLayout(4), {{402, 2}});
    f.Data(SolarisLayout(7), {{701, At(10, 3, 30)}});
    f.Save(Path());
    ASSERT_EQ(Read(), 1);
    ASSERT_NE(ctx_.processList, nullptr);
    EXPECT_STREQ(ctx_.processList->command, "long-command --with-arguments");
    ASSERT_EQ(zkdsolReadDataContext(&ctx_), 1);
    ASSERT_NE(ctx_.processList, nullptr);
    EXPECT_EQ(ctx_.processList->pid, 2);
    EXPECT_STREQ(ctx_.processList->command, "");
    EXPECT_FLOAT_EQ(ctx_.processList->blockReadRate, 0);
    EXPECT_EQ(ctx_.processList->priority, 0);
}

// A dump is as long as its spacing from the one before, or the configured
// interval where the spacing keeps within 1 % of it: the rates of each dump's
// records, and their interval, follow the spacing from dump to dump.
TEST_F(SolarisRecordsTest, EachDumpsRecordsTakeTheIntervalOfItsSpacing) {
    ZkdFileBuilder f(ZKD_BIG_ENDIAN);
    vtest::SolarisHead(f, {.interval = 300});
    f.Data(SolarisLayout(7), {{701, At(10, 0, 30)}});
    // 0.7 % long, 0.7 % short, 3.3 % long, even: each dump in a window of its own.
    const int spacings[] = {302, 298, 310, 300};
    std::time_t at = At(10, 0, 30);
    for (const int spacing : spacings) {
        // The dumps fall at 10:05:32, 10:10:30, 10:15:40 and 10:20:40, one in each five minutes of
        // the clock, so one read delivers one dump.
        at += spacing;
        f.Data(SolarisLayout(7), {{701, at}});
        // The spacing doubles as the process id, which lets the loop below tell which dump a read
        // delivered.
        f.Data(SolarisLayout(4), {{402, spacing}, {413, 600}});
    }
    f.Data(SolarisLayout(7), {{701, at + 300}});
    f.Save(Path());
    ASSERT_EQ(Read(), 1);
    for (const int spacing : spacings) {
        SCOPED_TRACE(spacing);
        ASSERT_NE(ctx_.processList, nullptr);
        EXPECT_EQ(ctx_.processList->pid, spacing);
        // 302 and 298 lie within 3 s of the configured 300 and count as 300, giving a rate of 600
        // / 300 = 2. 310 is outside and is used as it is: 600 / 310, about 1.94.
        const float interval = spacing == 310 ? 310 : 300;
        EXPECT_FLOAT_EQ(ctx_.processList->intervalSeconds, interval);
        EXPECT_FLOAT_EQ(ctx_.processList->blockReadRate, static_cast<float>(600.0 / interval));
        // Moves on to the next dump except after the last one; comparing by value works because
        // the spacings all differ.
        if (spacing != spacings[3]) {
            ASSERT_EQ(zkdsolReadDataContext(&ctx_), 1);
        }
    }
}

TEST_F(SolarisRecordsTest, AHeaderRecordOfTheTwinReplacesTheFieldOrder) {
    ZkdFileBuilder f(ZKD_BIG_ENDIAN);
    vtest::SolarisHead(f);
    vtest::ZkdClassLayout reordered{4, {{402, vtest::ZkdWidth::I32}, {415, vtest::ZkdWidth::Text}}};
    // A header under type 21 that describes the fields of class 4. It has to follow SolarisHead,
    // whose order it replaces, and the type 4 record below is written in the new order: read in
    // the old one, id and command would be taken from the wrong places.
    f.DescribeAs(21, reordered);
    f.Data(SolarisLayout(7), {{701, At(10, 0, 30)}});
    f.Data(SolarisLayout(7), {{701, At(10, 1, 30)}});
    f.Data(reordered, {{402, 77}, {415, "ls"}});
    f.Data(SolarisLayout(7), {{701, At(10, 2, 30)}});
    f.Save(Path());
    ASSERT_EQ(Read(), 1);
    ASSERT_NE(ctx_.processList, nullptr);
    EXPECT_EQ(ctx_.processList->pid, 77);
    EXPECT_STREQ(ctx_.processList->command, "ls");
}

// The records are written in the full layouts, which hold more than the P720 tables know. The
// known fields must still be stored, and 112 must leave loadAverage1 at 0 instead of 1.5.
TEST_F(SolarisRecordsTest, P720TablesPassOverFieldsTheyDoNotKnow) {
    ZkdFileBuilder f(ZKD_BIG_ENDIAN);
    f.Version("P720");
    for (int type : {5, 1, 2, 3, 4, 6, 7, 8, 12, 15}) f.Describe(SolarisLayout(type));
    f.Data(SolarisLayout(5), {{501, "P720"}, {506, "node"}, {514, 60}});
    f.Data(SolarisLayout(7), {{701, At(10, 0, 30)}});
    f.Data(SolarisLayout(7), {{701, At(10, 1, 30)}});
    f.Data(SolarisLayout(4), {{402, 5}, {410, 3000000000}});
    f.Data(SolarisLayout(1), {{101, 600}, {108, 120}, {112, 150}});   // 110 on: not in the P720 table
    f.Data(SolarisLayout(7), {{701, At(10, 2, 30)}});
    f.Save(Path());
    ASSERT_EQ(Read(), 1);
    ASSERT_NE(ctx_.cpuList, nullptr);
    EXPECT_DOUBLE_EQ(ctx_.cpuList->userTime, 10);
    EXPECT_FLOAT_EQ(ctx_.cpuList->systemCallRate, 2);
    EXPECT_FLOAT_EQ(ctx_.cpuList->loadAverage1, 0);
    ASSERT_NE(ctx_.processList, nullptr);
    EXPECT_FLOAT_EQ(ctx_.processList->userCpuSeconds, 3);   // nanoseconds from P720 on
}

// An unknown class ends the current read without losing what follows: the process record before it
// is delivered by the first read, the CPU record after it by the second.
TEST_F(SolarisRecordsTest, P300FileEndsAReadAtARecordItDoesNotKnow) {
    vtest::ZkdClassLayout proc300{4,
                                  {{401, vtest::ZkdWidth::I32}, {402, vtest::ZkdWidth::I32}, {410, vtest::ZkdWidth::I64},
                                   {415, vtest::ZkdWidth::Text}, {424, vtest::ZkdWidth::Text}}};
    ZkdFileBuilder f(ZKD_BIG_ENDIAN);
    f.Version("P300");
    for (int type : {5, 7, 1}) f.Describe(SolarisLayout(type));
    f.Describe(proc300);
    f.Data(SolarisLayout(5), {{501, "P300"}, {506, "old"}, {514, 60}});
    f.Data(SolarisLayout(7), {{701, At(10, 0, 30)}});
    f.Data(SolarisLayout(7), {{701, At(10, 1, 30)}});
    // A terminal longer than what the model keeps of it (15 characters).
    const std::string tty = "pts/1-0123456789abcdef";
    f.Data(proc300, {{402, 8}, {410, 12}, {415, "sh"}, {424, tty}});
    f.Data(SolarisLayout(15), {{1501, "hme0"}});   // no network-interface class in P300
    f.Data(SolarisLayout(1), {{101, 600}});
    f.Data(SolarisLayout(7), {{701, At(10, 2, 30)}});
    f.Save(Path());
    // Read for the dump (context records) and for the model (model process
    // records, the terminal cut to the model's room).
    for (const bool forModel : {false, true}) {
        SCOPED_TRACE(forModel ? "read for the model" : "read for the dump");
        // The old context is closed before ctx_ is overwritten, since closing works on what it
        // holds. forModel is set after the clearing and before Read() opens the context.
        if (open_) zkdsolCloseDataContext(&ctx_);
        open_ = false;
        zkdsolResetReader();
        ctx_ = ZkdDataContext{};
        ctx_.forModel = forModel;
        ASSERT_EQ(Read(), 1);
        // Generic because the two process lists have different record types. An ASSERT that fails
        // in here leaves only the lambda, not the test.
        const auto check = [&](const auto *process, std::size_t room) {
            ASSERT_NE(process, nullptr);
            EXPECT_FLOAT_EQ(process->userCpuSeconds, 12);   // seconds in P300
            EXPECT_EQ(std::string(process->ttyName), tty.substr(0, room));
            EXPECT_STREQ(process->command, "sh");
        };
        if (forModel) {
            EXPECT_EQ(ctx_.processList, nullptr);
            // One place is kept for the terminating zero, so the 22 characters of tty are cut to
            // 15: "pts/1-012345678".
            check(ctx_.modelProcessList, ZKD_MODEL_TTY_SIZE - 1);
        } else {
            EXPECT_EQ(ctx_.modelProcessList, nullptr);
            check(ctx_.processList, tty.size());
        }
        EXPECT_EQ(ctx_.cpuList, nullptr);   // the read ended at the unknown record
        ASSERT_EQ(zkdsolReadDataContext(&ctx_), 1);
        ASSERT_NE(ctx_.cpuList, nullptr);   // and goes on after it
        EXPECT_DOUBLE_EQ(ctx_.cpuList->userTime, 10);
    }
}

// Service times are computed in floating point from the disk's busy time and
// its transfers: whole milliseconds stay whole, fractions are kept.
TEST_F(SolarisRecordsTest, ServiceTimesAreNotTruncated) {
    for (const double ms : {1.0, 3.0, 12.0, 0.25}) {
        SCOPED_TRACE(ms);
        // Each turn saves a new file under the same path, so what the reader holds of the one
        // before has to go first.
        zkdsolResetReader();
        ZkdFileBuilder f(ZKD_BIG_ENDIAN);
        vtest::SolarisHead(f, {.node = "alpha", .cpuCount = 4, .memoryKB = 2097152});
        f.Data(SolarisLayout(7), {{701, At(10, 0, 30)}});
        f.Data(SolarisLayout(7), {{701, At(10, 1, 30)}});
        // 7 reads and 5 writes in the 60 s interval, each busy `ms`.
        f.Data(SolarisLayout(2), {{201, "sd0"}, {204, 7}, {205, 5},
                                  {209, static_cast<std::int64_t>(12 * ms * 1000000)}});
        f.Data(SolarisLayout(7), {{701, At(10, 2, 30)}});
        f.Save(Path());
        ASSERT_EQ(Read(), 1);
        ASSERT_NE(ctx_.diskList, nullptr);
        EXPECT_NEAR(ctx_.diskList->serviceTime, ms, 1e-4);
        // Closes before the next turn resets the reader. If an ASSERT above ends the test early,
        // open_ is still true and TearDown closes the context instead.
        zkdsolCloseDataContext(&ctx_);
        open_ = false;
    }
}

}  // namespace
