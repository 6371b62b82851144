// The Solaris reader: basic data, the period's file list, interval stepping
// and its window rules, and what each record puts into the context.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "test_support.h"
#include "zkd_fixture.h"
#include "zkd_reader.h"
#include "zkd_reader_fixture.h"
#include "zkd_reader_framework.h"

namespace {

using vtest::SolarisLayout;
using vtest::ZkdFileBuilder;

// One interval as the caller sees it.
struct Delivered {
    // Copied from the context after a successful read: by then the reader has replaced the period
    // the caller asked for with the bounds of the interval delivered.
    std::time_t start, end;
    std::vector<double> users;   // CPU records' user rate, newest first
    // Equality compares the rates exactly, with no tolerance. That works because the counts
    // written divide evenly: 180 over 60 seconds is exactly 3.
    bool operator==(const Delivered &) const = default;
};

// Lets a failed EXPECT_EQ print an interval's bounds and rates. It stands in the namespace of
// Delivered so that argument-dependent lookup finds it from inside the test library.
std::ostream &operator<<(std::ostream &os, const Delivered &d) {
    os << "[" << d.start << "," << d.end << "]{";
    for (double u : d.users) os << u << " ";
    return os << "}";
}

constexpr vtest::ZkdReaderApi kSolarisApi{zkdsolGetFileDataAll, zkdsolOpenDataContext, zkdsolReadDataContext,
                                          zkdsolCloseDataContext, zkdsolResetReader, "wqhs_node_"};

class SolarisReaderTest : public vtest::ZkdReaderTest<kSolarisApi> {
  protected:
    // Files that differ just in day or number share the stem before the day and so form one
    // series, which the period's file list depends on. The defaults give the first file of 22
    // February.
    std::string Path(const char *day = "2012Feb22", int n = 1, const char *prefix = "wqhs_") const {
        return SeriesFile(std::string(prefix) + "node_" + day, n);
    }

    // A file of `count` dumps `step` seconds apart from `first`; dump i
    // carries a CPU record whose user count makes a user rate of i + 1 at
    // 60-second intervals.
    static void WriteDumps(const std::string &path, std::time_t first, int count, int step = 60,
                           vtest::SolarisHeadOptions head = {}, ZkdByteOrder order = ZKD_BIG_ENDIAN) {
        ZkdFileBuilder f(order);
        vtest::SolarisHead(f, head);
        // Each dump is an interval record, with its time in field 701, followed by the CPU record
        // the lambda adds. Dump 2 carries 180, which over 60 seconds gives a rate of 3. The count
        // doesn't depend on `step`, so another step changes the rates.
        vtest::AppendDumps(f, SolarisLayout(7), 701, first, count, step,
                           [](ZkdFileBuilder &b, int i) { b.Data(SolarisLayout(1), {{101, 60 * (i + 1)}}); });
        f.Save(path);
    }

    // Reads the period through the reader's whole calling sequence.
    std::vector<Delivered> ReadPeriod(const std::string &path, std::time_t from, std::time_t to, int *last = nullptr,
                                      int *count = nullptr) {
        std::vector<Delivered> got;
        // The basic read has to come first: it opens the series at this path. With 0 as second
        // argument and no series open, the same call answers ZKD_ERR_NOOPEN.
        EXPECT_EQ(zkdsolGetFileDataAll(path.c_str(), 1, nullptr, nullptr), 1);
        ZkdDataContext ctx{};
        // These two fields go both ways: they hold the whole period when the context is opened,
        // and each interval's own bounds after a successful read.
        ctx.intervalStart = from;
        ctx.intervalEnd = to;
        // A good answer is the number of files listed for the period, not a plain success flag.
        const int files = zkdsolOpenDataContext(&ctx);
        if (count) *count = files;
        int r;
        // An answer of 1 means an interval was delivered. ZKD_END and the error codes both end the
        // loop, so `last` is what tells a finished series from a failed one.
        while ((r = zkdsolReadDataContext(&ctx)) == 1) {
            Delivered d{ctx.intervalStart, ctx.intervalEnd, {}};
            // The list belongs to the current interval, so its rates are copied out before the
            // next read changes it.
            for (const ZkdCtxCpu *c = ctx.cpuList; c; c = c->next) d.users.push_back(c->userTime);
            got.push_back(d);
            // Stops a reader that never reaches an end. `r` is then still 1, so a test that
            // expects ZKD_END in `last` fails rather than hangs.
            if (got.size() > 10000) break;
        }
        if (last) *last = r;
        EXPECT_EQ(zkdsolCloseDataContext(&ctx), 1);
        return got;
    }
};

TEST_F(SolarisReaderTest, BasicDataOfAFile) {
    WriteDumps(Path(), At(10, 0, 30), 3, 60, {.node = "alpha", .peakRate = 15000});
    // Starts with other text, so the comparison below shows that the call wrote the node name.
    char node[1025] = "x";
    std::time_t first = 0;
    testing::internal::CaptureStdout();
    ASSERT_EQ(zkdsolGetFileDataBasic(Path().c_str(), node, &first), 1);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_STREQ(node, "alpha");
    EXPECT_EQ(first, At(10, 0, 30));
    EXPECT_EQ(out, "Reading data file " + Path() + " : Collector Version P730\n");
    const ZkdBasicData *b = zkdsolBasicData();
    EXPECT_EQ(b->interval, 60);
    // The head's peak rate of 15000 comes back as 15, a thousandth of it.
    EXPECT_EQ(b->peakInterval, 15);
    EXPECT_STREQ(b->version, "P730");
    // The two entry points report a null path differently: this one answers 0, the other a
    // negative-style error code of its own, ZKD_ERR_NOPATH.
    EXPECT_EQ(zkdsolGetFileDataBasic(nullptr, node, &first), 0);
    EXPECT_EQ(zkdsolGetFileDataAll(nullptr, 1, nullptr, nullptr), ZKD_ERR_NOPATH);
}

TEST_F(SolarisReaderTest, CollectorTimesAreShiftedByTheFilesOffset) {
    // A collector an hour east of this reader (TZ=UTC): its times read an hour later.
    WriteDumps(Path(), At(10, 0, 30), 8, 60, {.gmtOffset = 3600});
    char node[1025];
    std::time_t first = 0;
    testing::internal::CaptureStdout();
    ASSERT_EQ(zkdsolGetFileDataBasic(Path().c_str(), node, &first), 1);
    const auto got = ReadPeriod(Path(), At(9, 0), At(12, 0));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(first, At(11, 0, 30));
    ASSERT_FALSE(got.empty());
    // The dump written as 10:01:30 is shifted by 3600 seconds to 11:01:30. It falls in the first
    // window, 11:01 to 11:02, and as dump 1 it has rate 2.
    EXPECT_EQ(got[0], (Delivered{At(11, 1), At(11, 2), {2}}));
}

TEST_F(SolarisReaderTest, BasicReadFailures) {
    // An interval record before the configuration record.
    ZkdFileBuilder early(ZKD_BIG_ENDIAN);
    // The version text is present, so this file gets past the version check and fails on the order
    // of its records. The complete head appended next comes too late to help.
    early.Version("P730").Describe(SolarisLayout(7)).Data(SolarisLayout(7), {{701, At(10, 0)}});
    vtest::SolarisHead(early);
    early.Save(Path());
    // Headers only: no version text at all.
    ZkdFileBuilder bare(ZKD_BIG_ENDIAN);
    bare.Describe(SolarisLayout(1)).Describe(SolarisLayout(7));
    bare.Save(Path("2012Feb23"));

    testing::internal::CaptureStderr();
    EXPECT_EQ(zkdsolGetFileDataAll(Path().c_str(), 1, nullptr, nullptr), ZKD_ERR_BASIC);
    EXPECT_EQ(zkdsolGetFileDataAll(Path("2012Feb23").c_str(), 1, nullptr, nullptr), ZKD_ERR_VERSION);
    // No file was written for this day, so the open itself fails and the message carries the
    // system's reason.
    EXPECT_EQ(zkdsolGetFileDataAll(Path("2012Feb24").c_str(), 1, nullptr, nullptr), ZKD_ERR_NOOPEN);
    EXPECT_EQ(zkdsolGetFileDataAll(Path().c_str(), 0, nullptr, nullptr), ZKD_ERR_NOOPEN);   // no series open
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Cannot read the basic data of collector file " + Path()), std::string::npos) << err;
    EXPECT_NE(err.find("Unsupported collector data version ??? in file " + Path("2012Feb23")), std::string::npos);
    EXPECT_NE(err.find("Cannot open collector file " + Path("2012Feb24") + ": No such file or directory"),
              std::string::npos);
}

TEST_F(SolarisReaderTest, VersionTextSelectsByContent) {
    // The text merely contains P730, with a letter on either side, and is still accepted: this
    // reader doesn't ask for an exact match.
    WriteDumps(Path(), At(10, 0), 2, 60, {.version = "XP730Y"});
    testing::internal::CaptureStdout();
    EXPECT_EQ(zkdsolGetFileDataAll(Path().c_str(), 1, nullptr, nullptr), 1);
    testing::internal::GetCapturedStdout();
}

TEST_F(SolarisReaderTest, UnknownVersionEndsTheProgram) {
    WriteDumps(Path(), At(10, 0), 2, 60, {.version = "P721"});
    const std::string path = Path();
    // The death test runs the call in a child process, so the exit doesn't end the test program.
    // Its pattern is matched against standard error, so the message has to go there.
    EXPECT_EXIT(zkdsolGetFileDataAll(path.c_str(), 1, nullptr, nullptr), testing::ExitedWithCode(1),
                "\n Unrecognized data collector version P721\n");
}

TEST_F(SolarisReaderTest, PeriodFileListStopsAtTheFirstMissingNumberOfADay) {
    WriteDumps(Path("2012Feb21", 1), At(10, 0, 0, 21), 2);
    // Day 21 gets numbers 1 and 2, day 22 none, and day 23 numbers 1 and 3. A day without files
    // doesn't end the list, but the gap at number 2 of day 23 hides number 3.
    for (auto [day, n] : {std::pair{"2012Feb21", 2}, {"2012Feb23", 1}, {"2012Feb23", 3}})
        vtest::WriteFile(Path(day, n), "");
    // Another node's file on a day inside the period must not be counted.
    vtest::WriteFile(dir_.file("wqhs_other_2012Feb22.zkd-1"), "");
    testing::internal::CaptureStdout();
    ASSERT_EQ(zkdsolGetFileDataAll(Path("2012Feb21").c_str(), 1, nullptr, nullptr), 1);
    testing::internal::GetCapturedStdout();
    ZkdDataContext ctx{};
    ctx.intervalStart = At(0, 0, 0, 21);
    ctx.intervalEnd = At(23, 0, 0, 23);
    // Empty files count too: the list goes by names that exist, not by what the files hold.
    EXPECT_EQ(zkdsolOpenDataContext(&ctx), 3);
    zkdsolCloseDataContext(&ctx);
    // A path whose suffix holds only letters and digits gives no list.
    EXPECT_TRUE(ZkdPeriodFileList(dir_.file("x.zkd").c_str(), ctx.intervalStart, ctx.intervalEnd).empty());
    // No file exists for the day in this path. It supplies just the directory and the name's
    // pattern, while the days come from the period.
    const auto list = ZkdPeriodFileList(Path("2012Feb22").c_str(), At(0, 0, 0, 21), At(23, 0, 0, 23));
    EXPECT_EQ(list, (std::vector<std::string>{Path("2012Feb21", 1), Path("2012Feb21", 2), Path("2012Feb23", 1)}));
    // A name without a directory is a file of the current one.
    const std::string here = std::filesystem::current_path().string();
    // The working directory belongs to the whole process, so it is put back right after the call
    // and before the check.
    std::filesystem::current_path(dir_.path());
    const auto relative = ZkdPeriodFileList("wqhs_node_2012Feb21.zkd-1", At(0, 0, 0, 21), At(23, 0, 0, 21));
    std::filesystem::current_path(here);
    EXPECT_EQ(relative, (std::vector<std::string>{"wqhs_node_2012Feb21.zkd-1", "wqhs_node_2012Feb21.zkd-2"}));
}

TEST_F(SolarisReaderTest, FirstWindowStartsOneIntervalAfterTheFirstDump) {
    WriteDumps(Path(), At(10, 0, 30), 10);
    testing::internal::CaptureStdout();
    const auto got = ReadPeriod(Path(), At(9, 0), At(12, 0));
    testing::internal::GetCapturedStdout();
    ASSERT_GE(got.size(), 2u);
    // One interval after 10:00:30 is 10:01:30, which lies in the window 10:01 to 10:02. Dump 0,
    // with rate 1, comes before that window and is not delivered.
    EXPECT_EQ(got[0], (Delivered{At(10, 1), At(10, 2), {2}}));
    EXPECT_EQ(got[1], (Delivered{At(10, 2), At(10, 3), {3}}));
}

TEST_F(SolarisReaderTest, DumpsOnIntervalBoundariesFillTheFirstWindowTwice) {
    WriteDumps(Path(), At(10, 0), 4);
    testing::internal::CaptureStdout();
    const auto got = ReadPeriod(Path(), At(9, 0), At(12, 0));
    testing::internal::GetCapturedStdout();
    ASSERT_GE(got.size(), 2u);
    // The first window takes the dumps on both its edges, 10:01 with rate 2 and 10:02 with rate 3,
    // newest first. The next window finds 10:02 already used and gets just the dump at 10:03.
    EXPECT_EQ(got[0], (Delivered{At(10, 1), At(10, 2), {3, 2}}));
    EXPECT_EQ(got[1], (Delivered{At(10, 2), At(10, 3), {4}}));
}

TEST_F(SolarisReaderTest, LastIntervalEndsBeforeThePeriodEnd) {
    // The dumps run on to 13:59:30, so it is the period's end that stops the reading, not the end
    // of the data.
    WriteDumps(Path(), At(10, 0, 30), 240);
    int last = 0;
    testing::internal::CaptureStdout();
    const auto got = ReadPeriod(Path(), At(9, 0), At(12, 0), &last);
    testing::internal::GetCapturedStdout();
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.back().start, At(11, 58));
    EXPECT_EQ(got.back().end, At(11, 59));
    // Windows start each minute from 10:01 to 11:58, which makes 118. The one from 11:59 to 12:00
    // would end exactly at the period end and is not delivered.
    EXPECT_EQ(got.size(), 118u);
    EXPECT_EQ(last, ZKD_END);
}

TEST_F(SolarisReaderTest, LastDumpOfAFileIsDelivered) {
    WriteDumps(Path(), At(10, 0, 30), 6);
    int last = 0;
    testing::internal::CaptureStdout();
    const auto got = ReadPeriod(Path(), At(9, 0), At(12, 0), &last);
    testing::internal::GetCapturedStdout();
    std::vector<double> users;
    // Joins the intervals' rates, so the check is on which dumps arrive and in what order, not on
    // how they are split into windows. The last one, rate 6, has no later interval record after
    // it.
    for (const Delivered &d : got) users.insert(users.end(), d.users.begin(), d.users.end());
    EXPECT_EQ(users, (std::vector<double>{2, 3, 4, 5, 6}));
    EXPECT_EQ(last, ZKD_END);
}

TEST_F(SolarisReaderTest, SeriesContinuesInTheNextFile) {
    WriteDumps(Path("2012Feb22", 1), At(10, 0, 30), 3);
    WriteDumps(Path("2012Feb22", 2), At(11, 0, 30), 3);
    testing::internal::CaptureStdout();
    int count = 0;
    const auto got = ReadPeriod(Path("2012Feb22", 1), At(9, 0), At(12, 0), nullptr, &count);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(count, 2);
    std::vector<std::time_t> starts;
    for (const Delivered &d : got) starts.push_back(d.start);
    // The second file's first dump, at 11:00:30, is passed over like the first file's. The hour
    // between the files gives no empty intervals.
    EXPECT_EQ(starts, (std::vector<std::time_t>{At(10, 1), At(10, 2), At(11, 1), At(11, 2)}));
}

TEST_F(SolarisReaderTest, FileAfterThePeriodAnswersOutsideAgainAndAgain) {
    WriteDumps(Path(), At(10, 0, 30), 3);
    testing::internal::CaptureStdout();
    ASSERT_EQ(zkdsolGetFileDataAll(Path().c_str(), 1, nullptr, nullptr), 1);
    testing::internal::GetCapturedStdout();
    ZkdDataContext ctx{};
    ctx.intervalStart = At(9, 0);
    ctx.intervalEnd = At(10, 0, 30);   // the file's first time equals the period end
    ASSERT_EQ(zkdsolOpenDataContext(&ctx), 1);
    EXPECT_EQ(zkdsolReadDataContext(&ctx), ZKD_ERR_OUTSIDE);
    // The answer must not change to ZKD_END when the caller asks again.
    EXPECT_EQ(zkdsolReadDataContext(&ctx), ZKD_ERR_OUTSIDE);
    zkdsolCloseDataContext(&ctx);
}

TEST_F(SolarisReaderTest, DataBeforeTheWindowAnswersOutside) {
    WriteDumps(Path(), At(10, 0, 30), 3);
    testing::internal::CaptureStdout();
    ASSERT_EQ(zkdsolGetFileDataAll(Path().c_str(), 1, nullptr, nullptr), 1);
    testing::internal::GetCapturedStdout();
    ZkdDataContext ctx{};
    ctx.intervalStart = At(11, 0);
    ctx.intervalEnd = At(12, 0);
    ASSERT_EQ(zkdsolOpenDataContext(&ctx), 1);
    EXPECT_EQ(zkdsolReadDataContext(&ctx), ZKD_END);   // the only file ends before the window
    // The time of the file's last dump shows that the reader went through all three dumps before
    // it gave up.
    EXPECT_EQ(zkdsolBasicData()->recordTime, At(10, 2, 30));
    zkdsolCloseDataContext(&ctx);
}

TEST_F(SolarisReaderTest, EqualTimesAndAMissingIntervalFallBackTo120Seconds) {
    ZkdFileBuilder f(ZKD_BIG_ENDIAN);
    vtest::SolarisHead(f, {.interval = 0});
    // The first two times are equal, so their difference gives no interval length, and the
    // configuration's 0 gives none either. That leaves the 120 seconds.
    for (std::time_t t : {At(10, 0), At(10, 0), At(10, 2), At(10, 4), At(10, 6), At(10, 8)}) {
        f.Data(SolarisLayout(7), {{701, static_cast<std::int64_t>(t)}});
        f.Data(SolarisLayout(1), {{101, 1200}});
    }
    f.Save(Path());
    testing::internal::CaptureStdout();
    ASSERT_EQ(zkdsolGetFileDataAll(Path().c_str(), 1, nullptr, nullptr), 1);
    EXPECT_EQ(zkdsolBasicData()->interval, 120);   // configuration interval 0
    const auto got = ReadPeriod(Path(), At(9, 0), At(12, 0));
    testing::internal::GetCapturedStdout();
    ASSERT_FALSE(got.empty());
    // One fallback interval after the first dump at 10:00.
    EXPECT_EQ(got[0].start, At(10, 2));
    EXPECT_EQ(got[0].end, At(10, 4));
    EXPECT_EQ(got[0].users.front(), 10);   // 1200 over 120 seconds
}

// A file of the series that is not a collector file lies about its first
// record's length: damage, which fails the series there.
TEST_F(SolarisReaderTest, ForeignFileInTheSeriesFailsIt) {
    WriteDumps(Path("2012Feb22", 1), At(10, 0, 30), 3);
    vtest::WriteFile(Path("2012Feb22", 2), "not a collector file");
    // A sound file after the foreign one, with dumps inside the period: the reader must stop
    // before it rather than skip ahead.
    WriteDumps(Path("2012Feb22", 3), At(11, 0, 30), 3);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    int last = 0;
    const auto got = ReadPeriod(Path("2012Feb22", 1), At(9, 0), At(12, 0), &last);
    testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    std::vector<std::size_t> sizes;
    for (const Delivered &d : got) sizes.push_back(d.users.size());
    // Both intervals come from the first file, whose three dumps give two. What was read before
    // the damage is still delivered.
    EXPECT_EQ(sizes, (std::vector<std::size_t>{1, 1}));
    EXPECT_EQ(last, ZKD_ERR_DAMAGED);
    EXPECT_NE(err.find("Collector file " + Path("2012Feb22", 2) + " is damaged"), std::string::npos) << err;
}

}  // namespace

// Files converted from MeasureWare exports carry the bytes "P720" ahead of
// their first record; they read as the same file without them.
TEST(SolarisReaderMeasureWare, ALeadingP720IsSkipped) {
    // A plain TEST has no fixture to clear the reader's and the contexts' global state, so that is
    // done here.
    zkdsolResetReader();
    zkdResetAllDataCtx();
    vtest::TempDir dir;
    const std::time_t first = vtest::LocalTime(2012, 2, 22, 10, 0, 30);
    std::vector<std::vector<double>> delivered;
    for (const bool lead : {false, true}) {
        // The two names differ ahead of the day, so each file is a series of its own although they
        // share a directory.
        const std::string path = dir.file(std::string(lead ? "wqhs_lead_" : "wqhs_plain_") + "2012Feb22.zkd-1");
        ZkdFileBuilder f(ZKD_BIG_ENDIAN);
        // The bytes have to be written before the head, as they stand ahead of the first record.
        if (lead) f.Bytes("P720");
        vtest::SolarisHead(f);
        for (int i = 0; i < 5; ++i) {
            f.Data(SolarisLayout(7), {{701, static_cast<std::int64_t>(first + i * 60)}});
            f.Data(SolarisLayout(1), {{101, 60 * (i + 1)}});
        }
        f.Save(path);
        testing::internal::CaptureStdout();
        ASSERT_EQ(zkdsolGetFileDataAll(path.c_str(), 1, nullptr, nullptr), 1);
        ZkdDataContext ctx{};
        ctx.intervalStart = first - 3600;
        ctx.intervalEnd = first + 3600;
        zkdsolOpenDataContext(&ctx);
        std::vector<double> users;
        while (zkdsolReadDataContext(&ctx) == 1 && users.size() < 100)
            for (const ZkdCtxCpu *c = ctx.cpuList; c; c = c->next) users.push_back(c->userTime);
        zkdsolCloseDataContext(&ctx);
        testing::internal::GetCapturedStdout();
        delivered.push_back(users);
        // The next pass must start with no series open, or it would not be a fair comparison with
        // the first.
        zkdsolResetReader();
    }
    // Without this check two empty lists would compare equal and the test would pass with nothing
    // read.
    EXPECT_FALSE(delivered[0].empty());
    EXPECT_EQ(delivered[0], delivered[1]);
}
