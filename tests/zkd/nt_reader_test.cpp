// The Windows NT text reader: the header and configuration, the period's file
// list, interval marks and the period's bounds, the objects it converts,
// corrupt and damaged files.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <string>
#include <vector>

#include "test_support.h"
#include "zkd_fixture.h"
#include "zkd_reader.h"

namespace {

// The header of the examples: node1, 60-second intervals sampled every 5 s
// (12 samples), 22 February 2012 10:00.
const char kHeader[] = "<HEADER>~x~x~node1~60~5000~x~2012~2~22~10~0~0\n";

std::string Mark(int hour, int minute) { return "1~x~" + std::to_string(hour) + "~" + std::to_string(minute) + "~0\n"; }

// A memory object whose fault count gives a fault rate of `faults` / 12.
std::string Memory(int faults) { return "2~4\n5~28~24\n6~" + std::to_string(faults) + "~49152\n3\n"; }

class NtReaderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        zkdNTResetReader();
        zkdResetAllDataCtx();
    }
    void TearDown() override { zkdNTResetReader(); }

    std::string Path(const char *day = "2012Feb22", int n = 1) const {
        return dir_.file(std::string("wqh_node1_") + day + "_" + std::to_string(n) + ".zkd");
    }

    static std::time_t At(int hour, int minute, int day = 22) { return vtest::LocalTime(2012, 2, day, hour, minute); }

  public:
    struct Interval {
        std::time_t start, end;
        float faults;   // the memory object's fault rate, -1 without one
        bool operator==(const Interval &) const = default;
    };

  protected:

    // Reads the period from the series of `path`; the last answer in *last.
    std::vector<Interval> ReadPeriod(const std::string &path, std::time_t from, std::time_t to, int *last = nullptr,
                                     int *count = nullptr) {
        std::vector<Interval> got;
        ZkdDataContext ctx{};
        EXPECT_EQ(zkdNTGetCtxDataBasic(path.c_str(), &ctx, nullptr, nullptr), 1);
        ctx.intervalStart = from;
        ctx.intervalEnd = to;
        const int files = zkdNTOpenDataContext(&ctx);
        if (count) *count = files;
        int r;
        while ((r = zkdNTReadDataContext(&ctx, from, to)) == 1 && got.size() < 1000)
            got.push_back({ctx.intervalStart, ctx.intervalEnd, ctx.metric ? ctx.metric->faultRate : -1.0f});
        if (last) *last = r;
        EXPECT_EQ(zkdNTCloseDataContext(&ctx), 1);
        return got;
    }

    vtest::TempDir dir_;
};

std::ostream &operator<<(std::ostream &os, const NtReaderTest::Interval &i) {
    return os << "[" << i.start << "," << i.end << "," << i.faults << "]";
}

TEST_F(NtReaderTest, HeaderGivesTheFirstIntervalAndTwelveSamples) {
    vtest::WriteFile(Path(), std::string(kHeader) + "<META>~a\n<x>~y\n<ENDMETA>\n<CONFIG>\n" +
                                 "<SYS>~node1~Windows~5.2~x~x~x86~x~x~2~1023\n<ENDCONFIG>\n" + Mark(10, 1) +
                                 Memory(120) + Mark(10, 2) + Memory(240) + Mark(10, 3));
    ZkdDataContext ctx{};
    char node[300] = "";
    std::time_t start = 0;
    ASSERT_EQ(zkdNTGetCtxDataBasic(Path().c_str(), &ctx, node, &start), 1);
    EXPECT_STREQ(node, "node1");
    EXPECT_EQ(start, At(10, 0));
    EXPECT_EQ(ctx.intervalStart, At(10, 0));
    EXPECT_EQ(ctx.intervalEnd, At(10, 1));
    ASSERT_NE(ctx.config, nullptr);
    EXPECT_FLOAT_EQ(ctx.config->memorySize, 1024.0f);
    EXPECT_EQ(ctx.config->cpuCount, 2);
    EXPECT_STREQ(ctx.config->osRelease, "5.2");
    EXPECT_STREQ(ctx.config->platform, "x86");
    EXPECT_FLOAT_EQ(ctx.config->intervalLength, 60.0f);
    zkdMemFreeDataContext(&ctx, 1);

    int last = 0;
    const auto got = ReadPeriod(Path(), At(9, 0), At(12, 0), &last);
    // A "2" line without a count divides by the 12 samples of an interval.
    const std::vector<Interval> want = {{At(10, 0), At(10, 1), 10.0f}, {At(10, 1), At(10, 2), 20.0f}};
    EXPECT_EQ(got, want);
    EXPECT_EQ(last, ZKD_END);
}

TEST_F(NtReaderTest, MemoryOfTheConfigurationLine) {
    for (auto [text, mb] : {std::pair{"1023", 1024.0f}, {"511", 512.0f}, {"2047", 2047.0f}}) {
        vtest::WriteFile(Path(), std::string(kHeader) + "<CONFIG>\n7~n~W~5~x~x~p~x~x~1~" + text + "\n<ENDCONFIG>\n" +
                                     Mark(10, 1));
        ZkdDataContext ctx{};
        ASSERT_EQ(zkdNTGetCtxDataBasic(Path().c_str(), &ctx, nullptr, nullptr), 1);
        ASSERT_NE(ctx.config, nullptr);
        EXPECT_FLOAT_EQ(ctx.config->memorySize, mb);
        zkdMemFreeDataContext(&ctx, 1);
    }
    // A file that ends inside a section has no first interval.
    vtest::WriteFile(Path(), std::string(kHeader) + "<CONFIG>\n7~n\n");
    EXPECT_EQ(zkdNTGetCtxDataBasic(Path().c_str(), nullptr, nullptr, nullptr), ZKD_END);
    EXPECT_EQ(zkdNTGetCtxDataBasic(Path("2012Feb23").c_str(), nullptr, nullptr, nullptr), ZKD_END);
}

TEST_F(NtReaderTest, PeriodFileListStopsAtTheFirstMissingNumberOfADay) {
    const std::string body = std::string(kHeader) + Mark(10, 1) + Memory(12) + Mark(10, 2);
    for (auto [day, n] : {std::pair{"2012Feb21", 1}, {"2012Feb21", 2}, {"2012Feb23", 1}, {"2012Feb23", 3}})
        vtest::WriteFile(Path(day, n), body);
    vtest::WriteFile(dir_.file("wqh_node2_2012Feb22_1.zkd"), body);
    ZkdDataContext ctx{};
    ASSERT_EQ(zkdNTGetCtxDataBasic(Path("2012Feb21", 1).c_str(), &ctx, nullptr, nullptr), 1);
    ctx.intervalStart = At(0, 0, 21);
    ctx.intervalEnd = At(23, 0, 23);
    EXPECT_EQ(zkdNTOpenDataContext(&ctx), 3);   // 21st _1 and _2, 23rd _1
    EXPECT_EQ(zkdNTCloseDataContext(&ctx), 1);
    EXPECT_EQ(zkdNTOpenDataContext(nullptr), 0);
    EXPECT_EQ(zkdNTCloseDataContext(nullptr), 0);
}

// The list takes an entry that lies inside a name it forms: a node name
// holding a listed file's path finds that file, once, not for every number
// of every day (the reader never ended).
TEST_F(NtReaderTest, ANodeNameHoldingAFilesPathListsThatFileOnce) {
    const std::string file = dir_.file("node_2012Feb22.zkd");
    vtest::WriteFile(file, "<HEADER>~x~x~" + file + "~60~5000~x~2012~2~22~10~0~0\n" + Mark(10, 1) + Memory(12) +
                               Mark(10, 2));
    ZkdDataContext ctx{};
    ASSERT_EQ(zkdNTGetCtxDataBasic(file.c_str(), &ctx, nullptr, nullptr), 1);
    ctx.intervalStart = At(0, 0, 21);
    ctx.intervalEnd = At(23, 0, 23);
    EXPECT_EQ(zkdNTOpenDataContext(&ctx), 1);
    EXPECT_EQ(zkdNTCloseDataContext(&ctx), 1);
}

// A header's date fields at the ends of their range are read without
// overflow; the file then holds no interval of 2012 (its data lie before the
// period, or it ends).
TEST_F(NtReaderTest, HeaderDatesAtTheEndsOfTheirRangeAreRead) {
    for (const char *date : {"2147483647~-2147483648~22", "-2147483648~2147483647~-2147483648"}) {
        SCOPED_TRACE(date);
        vtest::WriteFile(Path(), std::string("<HEADER>~x~x~node1~60~5000~x~") + date + "~10~0~0\n" + Mark(10, 1) +
                                     Memory(12) + Mark(10, 2));
        int last = 0;
        EXPECT_TRUE(ReadPeriod(Path(), At(0, 0, 21), At(23, 0, 23), &last).empty());
        EXPECT_TRUE(last == ZKD_END || last == ZKD_ERR_OUTSIDE) << last;
    }
}

TEST_F(NtReaderTest, EveryIntervalOfEveryFileIsDelivered) {
    vtest::WriteFile(Path("2012Feb22", 1), std::string(kHeader) + Mark(10, 1) + Memory(12) + Mark(10, 2) + Memory(24));
    vtest::WriteFile(Path("2012Feb22", 2), "<HEADER>~x~x~node1~60~5000~x~2012~2~22~11~0~0\n" + Mark(11, 1) +
                                               Memory(36) + Mark(11, 2) + Memory(48));
    int last = 0, files = 0;
    const auto got = ReadPeriod(Path(), At(9, 0), At(12, 0), &last, &files);
    EXPECT_EQ(files, 2);
    const std::vector<Interval> want = {{At(10, 0), At(10, 1), 1.0f},
                                        {At(10, 1), At(10, 2), 2.0f},
                                        {At(11, 0), At(11, 1), 3.0f},
                                        {At(11, 1), At(11, 2), 4.0f}};
    EXPECT_EQ(got, want);
    EXPECT_EQ(last, ZKD_END);
}

// A file that ends at an interval mark and one without a first interval
// give no empty intervals: the reading goes on with the next file.
TEST_F(NtReaderTest, FilesWithoutDataArePassedOver) {
    vtest::WriteFile(Path("2012Feb22", 1), std::string(kHeader) + Mark(10, 1) + Memory(12) + Mark(10, 2));
    vtest::WriteFile(Path("2012Feb22", 2), std::string(kHeader));
    vtest::WriteFile(Path("2012Feb22", 3), "<HEADER>~x~x~node1~60~5000~x~2012~2~22~11~0~0\n" + Mark(11, 1) + Memory(36));
    int last = 0, files = 0;
    const auto got = ReadPeriod(Path(), At(9, 0), At(12, 0), &last, &files);
    EXPECT_EQ(files, 3);
    const std::vector<Interval> want = {{At(10, 0), At(10, 1), 1.0f}, {At(11, 0), At(11, 1), 3.0f}};
    EXPECT_EQ(got, want);
    EXPECT_EQ(last, ZKD_END);
}

TEST_F(NtReaderTest, ThePeriodBoundsTheIntervals) {
    // Header 09:59, first mark 10:01.
    const std::string body = "<HEADER>~x~x~node1~60~5000~x~2012~2~22~9~59~0\n" + Mark(10, 1) + Memory(12) +
                             Mark(10, 2) + Memory(24) + Mark(10, 3) + Memory(36) + Mark(10, 4) + Memory(48) +
                             Mark(10, 5);
    vtest::WriteFile(Path(), body);
    int last = 0;
    auto got = ReadPeriod(Path(), At(10, 0), At(12, 0), &last);
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.front(), (Interval{At(10, 0), At(10, 1), 1.0f}));
    got = ReadPeriod(Path(), At(10, 1), At(10, 3), &last);
    const std::vector<Interval> want = {{At(10, 1), At(10, 2), 2.0f}, {At(10, 2), At(10, 3), 3.0f}};
    EXPECT_EQ(got, want);
    EXPECT_EQ(last, 0);
    got = ReadPeriod(Path(), At(8, 0), At(9, 0), &last);
    EXPECT_TRUE(got.empty());
    EXPECT_EQ(last, ZKD_ERR_OUTSIDE);
}

TEST_F(NtReaderTest, ObjectsOfAnInterval) {
    const std::string body = std::string(kHeader) + Mark(10, 1) +
                             // processor: instances '0', '1', '_Total'
                             "2~238~12\n5~6~142~144~696~698\n"
                             "4~0~12\n6~240~600~120~12~24\n4~1~12\n6~600~240~60\n4~_Total~12\n6~420~420~90\n3\n"
                             // physical disk
                             "2~234~12\n5~214~216~220~222~1400~1482\n"
                             "4~0 C:~12\n6~120~240~1200~2400~6000000~600\n4~_Total~12\n6~1~1~1~1~1~1\n"
                             "4~1 D:~0\n6~12~12~12~12~12~12\n3\n"
                             // process
                             "2~230~12\n5~6~174~684~784~1420\n"
                             "4~init~12\n6~120~1024.9~0~48~240\n4~idle~0\n6~120~1024~0~48~240\n4~_Total~12\n6~1~1~1~1~1\n3\n"
                             // TCP twice: the cumulative counters give their increase
                             "2~638~12\n5~640~644~646\n6~120~1200~240\n" + "9\n" + Mark(10, 2) +
                             "2~638~12\n5~640~644~646\n6~120~1320~300\n3\n2~546~12\n5~438~446\n6~24~36\n3\n" +
                             "2~658\n5~438~664~999\n6~12~24\n3\n" + Mark(10, 3);
    vtest::WriteFile(Path(), body);
    ZkdDataContext ctx{};
    ASSERT_EQ(zkdNTGetCtxDataBasic(Path().c_str(), &ctx, nullptr, nullptr), 1);
    ctx.intervalStart = At(9, 0);
    ctx.intervalEnd = At(12, 0);
    ASSERT_EQ(zkdNTOpenDataContext(&ctx), 1);
    ASSERT_EQ(zkdNTReadDataContext(&ctx, At(9, 0), At(12, 0)), 1);

    std::vector<int> cpus;
    for (const ZkdCtxMac *m = ctx.machineList; m; m = m->next) cpus.push_back(m->cpuId);
    EXPECT_EQ(cpus, (std::vector<int>{0, 1, 0}));   // "_Total" last in the file, first in the list
    const ZkdCtxMac *cpu0 = ctx.machineList->next->next;
    EXPECT_DOUBLE_EQ(cpu0->idleTime, 80.0);
    EXPECT_DOUBLE_EQ(cpu0->userTime, 50.0);
    EXPECT_DOUBLE_EQ(cpu0->systemTime, 10.0);
    EXPECT_DOUBLE_EQ(cpu0->dpcTime, 1.0);
    EXPECT_DOUBLE_EQ(cpu0->auxRateSum, 2.0);
    EXPECT_DOUBLE_EQ(ctx.machineList->next->dpcTime, 0.0);   // a counter without a value

    ASSERT_NE(ctx.diskList, nullptr);
    const ZkdCtxDsk *d1 = ctx.diskList, *d0 = ctx.diskList->next;
    ASSERT_NE(d0, nullptr);
    EXPECT_EQ(d0->next, nullptr);   // "_Total" is not stored
    EXPECT_STREQ(d0->diskName, "DISK0-C");
    EXPECT_STREQ(d1->diskName, "DISK1-D");
    EXPECT_FLOAT_EQ(d0->ioRate, 30.0f);
    EXPECT_FLOAT_EQ(d0->bytesRate, 300.0f);
    EXPECT_FLOAT_EQ(d0->queueLength, 0.05f);
    EXPECT_FLOAT_EQ(d0->busyFraction, 0.5f);
    EXPECT_FLOAT_EQ(d0->serviceTime, 0.5f * 1000 / 30);
    EXPECT_FLOAT_EQ(d0->waitTime, 0.05f * 1000 / 30);
    // A disk without samples: nothing divided by 0.
    EXPECT_FLOAT_EQ(d1->ioRate, 0.0f);
    EXPECT_FLOAT_EQ(d1->busyFraction, 0.0f);
    EXPECT_FLOAT_EQ(d1->serviceTime, 0.0f);

    ASSERT_NE(ctx.processList, nullptr);
    const ZkdCtxProc *idle = ctx.processList, *init = ctx.processList->next;
    ASSERT_NE(init, nullptr);
    EXPECT_EQ(init->next, nullptr);
    EXPECT_STREQ(idle->command, "idle");
    EXPECT_FLOAT_EQ(idle->cpuPercent, 0.0f);   // instance count 0: name only
    EXPECT_EQ(idle->pid, 0);
    EXPECT_STREQ(init->command, "init");
    EXPECT_FLOAT_EQ(init->cpuPercent, 10.0f);
    EXPECT_EQ(init->virtualSizeKB, 85u);
    EXPECT_FLOAT_EQ(init->intervalSeconds, 60.0f);
    EXPECT_EQ(init->pid, 4);
    EXPECT_FLOAT_EQ(init->writeBytesRate, 0.0f);   // no value for the fifth counter: 0
    EXPECT_FLOAT_EQ(init->readBytesRate, 20.0f);

    ASSERT_NE(ctx.net, nullptr);
    EXPECT_FLOAT_EQ(ctx.net->slots[17], 10.0f);
    EXPECT_FLOAT_EQ(ctx.net->slots[19], 0.0f);   // first value of a cumulative counter
    EXPECT_FLOAT_EQ(ctx.net->slots[20], 0.0f);

    ASSERT_EQ(zkdNTReadDataContext(&ctx, At(9, 0), At(12, 0)), 1);
    ASSERT_NE(ctx.net, nullptr);
    EXPECT_FLOAT_EQ(ctx.net->slots[19], 10.0f);   // (1320 - 1200) / 12
    EXPECT_FLOAT_EQ(ctx.net->slots[20], 5.0f);
    EXPECT_FLOAT_EQ(ctx.net->slots[0], 2.0f);
    EXPECT_FLOAT_EQ(ctx.net->slots[1], 3.0f);
    EXPECT_FLOAT_EQ(ctx.net->slots[26], 1.0f);    // UDP: a "2" line without a count takes the 12 samples
    EXPECT_FLOAT_EQ(ctx.net->slots[28], 2.0f);
    EXPECT_EQ(ctx.machineList, nullptr);          // records are the interval's own
    EXPECT_EQ(zkdNTCloseDataContext(&ctx), 1);

    // A new series counts its connections afresh.
    ASSERT_EQ(zkdNTGetCtxDataBasic(Path().c_str(), &ctx, nullptr, nullptr), 1);
    ctx.intervalStart = At(9, 0);
    ctx.intervalEnd = At(12, 0);
    zkdNTOpenDataContext(&ctx);
    ASSERT_EQ(zkdNTReadDataContext(&ctx, At(9, 0), At(12, 0)), 1);
    ASSERT_NE(ctx.net, nullptr);
    EXPECT_FLOAT_EQ(ctx.net->slots[19], 0.0f);
    zkdNTCloseDataContext(&ctx);
}

TEST_F(NtReaderTest, MemoryObject) {
    // Object count 2; sizes in bytes become 4096-byte pages.
    vtest::WriteFile(Path(), std::string(kHeader) + Mark(10, 1) +
                                 "2~4~2\n5~24~26~30~66~70~74~76~818~42~1406~68\n"
                                 "6~16384~8192~32768~8192~8192~8192~8192~16384~20~0~99\n3\n" +
                                 Mark(10, 2));
    ZkdDataContext ctx{};
    ASSERT_EQ(zkdNTGetCtxDataBasic(Path().c_str(), &ctx, nullptr, nullptr), 1);
    ctx.intervalStart = At(9, 0);
    ctx.intervalEnd = At(12, 0);
    zkdNTOpenDataContext(&ctx);
    ASSERT_EQ(zkdNTReadDataContext(&ctx, At(9, 0), At(12, 0)), 1);
    ASSERT_NE(ctx.metric, nullptr);
    const ZkdCtxMet &m = *ctx.metric;
    EXPECT_DOUBLE_EQ(m.freeMemory, 2.0);
    EXPECT_FLOAT_EQ(m.committedPages, 1.0f);
    EXPECT_FLOAT_EQ(m.commitLimitPages, 4.0f);
    EXPECT_DOUBLE_EQ(m.residentSystemPages, 4.0);   // 1 and the code, driver and cache pages
    EXPECT_DOUBLE_EQ(m.cachePages, 2.0);
    EXPECT_FLOAT_EQ(m.pageInRate, 10.0f);
    EXPECT_FLOAT_EQ(m.committedPercent, 25.0f);     // 0 given: committed / limit
    zkdNTCloseDataContext(&ctx);
}

// A header without a usable interval or sampling period, and counts of 0:
// nothing is divided by 0.
TEST_F(NtReaderTest, ZeroIntervalsAndCountsGiveNumbers) {
    vtest::WriteFile(Path(), "<HEADER>~x~x~node1~0~0~x~2012~2~22~10~0~0\n" + Mark(10, 1) +
                                 "2~4~0\n5~28~1406\n6~120~5\n3\n2~238~0\n5~6~142\n4~0~0\n6~100~50\n3\n" +
                                 "2~230~12\n5~684\n4~p~12\n6~1\n3\n" + Mark(10, 2));
    ZkdDataContext ctx{};
    ASSERT_EQ(zkdNTGetCtxDataBasic(Path().c_str(), &ctx, nullptr, nullptr), 1);
    ctx.intervalStart = At(9, 0);
    ctx.intervalEnd = At(12, 0);
    zkdNTOpenDataContext(&ctx);
    ASSERT_EQ(zkdNTReadDataContext(&ctx, At(9, 0), At(12, 0)), 1);
    EXPECT_GT(ctx.intervalEnd, ctx.intervalStart);
    ASSERT_NE(ctx.metric, nullptr);
    EXPECT_FLOAT_EQ(ctx.metric->faultRate, 0.0f);
    EXPECT_FLOAT_EQ(ctx.metric->committedPercent, 0.0f);
    ASSERT_NE(ctx.machineList, nullptr);
    EXPECT_TRUE(std::isfinite(ctx.machineList->idleTime));
    ASSERT_NE(ctx.processList, nullptr);
    EXPECT_TRUE(std::isfinite(ctx.processList->intervalSeconds));
    EXPECT_GT(ctx.processList->intervalSeconds, 0.0f);
    zkdNTCloseDataContext(&ctx);
}

// A line of an unknown kind between interval marks is damage: a message
// with the file and the line's offset, and the series answers damage from
// then on (the program goes on).
TEST_F(NtReaderTest, UnknownLineKindIsDamage) {
    const std::string before = std::string(kHeader) + Mark(10, 1) + Memory(12);
    vtest::WriteFile(Path(), before + "8~1\n" + Mark(10, 2));
    const std::string path = Path();
    ZkdDataContext ctx{};
    ASSERT_EQ(zkdNTGetCtxDataBasic(path.c_str(), &ctx, nullptr, nullptr), 1);
    ctx.intervalStart = At(9, 0);
    ctx.intervalEnd = At(12, 0);
    zkdNTOpenDataContext(&ctx);
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    EXPECT_EQ(zkdNTReadDataContext(&ctx, At(9, 0), At(12, 0)), ZKD_ERR_DAMAGED);
    EXPECT_EQ(zkdNTReadDataContext(&ctx, At(9, 0), At(12, 0)), ZKD_ERR_DAMAGED);
    const std::string said = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("Collector file " + path + " is damaged: a line of an unknown kind (offset " +
                        std::to_string(before.size()) + ")"),
              std::string::npos)
        << said;
    zkdNTCloseDataContext(&ctx);
}

// Every cut of a file ends the series cleanly; lines past the room of a line
// are dropped, not read as lines of their own.
TEST_F(NtReaderTest, CutAndOverlongFilesEndCleanly) {
    const std::string whole = std::string(kHeader) + Mark(10, 1) + Memory(12) + "2~238~12\n5~6\n4~0~12\n6~600\n3\n" +
                              Mark(10, 2) + Memory(24) + "\r\n\t\n" + Mark(10, 3) + "2~4\n5~28\n6~" +
                              std::string(3000, '7') + "8~1\n3\n";
    for (std::size_t cut = 0; cut <= whole.size(); cut += 3) {
        SCOPED_TRACE(cut);
        zkdNTResetReader();
        vtest::WriteFile(Path(), whole.substr(0, cut));
        ZkdDataContext ctx{};
        if (zkdNTGetCtxDataBasic(Path().c_str(), &ctx, nullptr, nullptr) != 1) {
            zkdMemFreeDataContext(&ctx, 1);
            continue;
        }
        ctx.intervalStart = At(9, 0);
        ctx.intervalEnd = At(12, 0);
        zkdNTOpenDataContext(&ctx);
        int r, n = 0;
        while ((r = zkdNTReadDataContext(&ctx, At(9, 0), At(12, 0))) == 1 && n < 10) ++n;
        EXPECT_EQ(r, ZKD_END);
        EXPECT_LE(n, 3);
        zkdNTCloseDataContext(&ctx);
    }
}

}  // namespace
