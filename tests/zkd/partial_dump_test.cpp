// A collector killed or out of disk space mid-dump leaves whole records but
// a dump cut short at the end of its file: the reader leaves that dump out
// with a warning, so every interval delivered holds every kind of record.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_support.h"
#include "zkd_fixture.h"
#include "zkd_reader.h"

namespace {

using vtest::SolarisLayout;
using vtest::ZkdFileBuilder;

std::time_t At(int hour, int minute, int second = 0) { return vtest::LocalTime(2012, 2, 22, hour, minute, second); }

// `dumps` whole dumps from `first` (interval, metric, CPU and two processes),
// then, when `cut` is set, one more holding only its interval and metric
// records.
void WriteDumps(const std::string &path, int first, int dumps, bool cut, int second = 30) {
    ZkdFileBuilder f(ZKD_BIG_ENDIAN);
    vtest::SolarisHead(f);
    for (int i = first; i < first + dumps; ++i) {
        f.Data(SolarisLayout(7), {{701, At(10, i, second)}});
        f.Data(SolarisLayout(3), {{303, 8192}, {341, 1000 + i}});
        f.Data(SolarisLayout(1), {{101, 6 * (i + 1)}, {102, 3}});
        f.Data(SolarisLayout(4), {{402, 100}, {413, 10 + i}, {415, "db"}, {422, 60}});
        f.Data(SolarisLayout(4), {{402, 200}, {413, 20 + i}, {415, "sh"}, {422, 60}});
    }
    if (cut) {
        f.Data(SolarisLayout(7), {{701, At(10, first + dumps, second)}});
        f.Data(SolarisLayout(3), {{303, 8192}, {341, 9999}});
    }
    f.Save(path);
}

struct SeriesRead {
    std::vector<std::string> intervals;
    int last = 0;
    std::string err;
};

SeriesRead ReadSeries(const std::string &path) {
    SeriesRead got;
    zkdsolResetReader();
    zkdResetAllDataCtx();
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    ZkdDataContext ctx{};
    ctx.intervalStart = At(9, 0);
    ctx.intervalEnd = At(12, 0);
    if (zkdsolGetFileDataAll(path.c_str(), 1, nullptr, nullptr) == 1 && zkdsolOpenDataContext(&ctx) > 0) {
        while ((got.last = zkdsolReadDataContext(&ctx)) == 1) got.intervals.push_back(vtest::ZkdDumpContext(ctx));
        zkdsolCloseDataContext(&ctx);
    }
    testing::internal::GetCapturedStdout();
    got.err = testing::internal::GetCapturedStderr();
    zkdsolResetReader();
    return got;
}

TEST(PartialDumps, ACutLastDumpIsLeftOutWithAWarning) {
    struct Case {
        const char *name;
        bool restarted;   // the collector started the day's next file after the cut
    } cases[] = {{"end of the series", false}, {"end of a file, the series goes on", true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        vtest::TempDir whole_dir, cut_dir;
        const std::string whole = whole_dir.file("wqhs_node_2012Feb22.zkd-1");
        const std::string cut = cut_dir.file("wqhs_node_2012Feb22.zkd-1");
        WriteDumps(whole, 0, 4, false);
        WriteDumps(cut, 0, 4, true);
        if (c.restarted) {
            WriteDumps(whole_dir.file("wqhs_node_2012Feb22.zkd-2"), 10, 3, false);
            WriteDumps(cut_dir.file("wqhs_node_2012Feb22.zkd-2"), 10, 3, false);
        }
        const SeriesRead expected = ReadSeries(whole);
        const SeriesRead got = ReadSeries(cut);
        ASSERT_GE(expected.intervals.size(), 3u) << expected.err;
        EXPECT_EQ(got.intervals, expected.intervals);
        EXPECT_EQ(got.last, expected.last);
        EXPECT_EQ(expected.err.find("cut short"), std::string::npos) << expected.err;
        EXPECT_NE(got.err.find("The last dump of collector file " + cut + " was cut short (1 of its 3 kinds of "
                               "records); it is left out"),
                  std::string::npos)
            << got.err;
    }
}

// However few dumps come before it, a cut last dump is left out with the
// warning, and every whole interval before it is delivered: the file reads
// as it would without the cut dump. A dump only ever counts as cut against
// whole dumps of the file, also those before the period asked for; and a
// window that holds whole dumps besides the cut one (dumps on the minute
// mark) keeps them.
TEST(PartialDumps, FilesOfAnyLengthKeepEveryWholeIntervalBeforeTheCut) {
    for (const int second : {30, 0})
        for (int whole = 1; whole <= 4; ++whole) {
        SCOPED_TRACE(std::to_string(whole) + " whole dumps at second " + std::to_string(second) + ", then a cut one");
        vtest::TempDir whole_dir, cut_dir;
        const std::string uncut = whole_dir.file("wqhs_node_2012Feb22.zkd-1");
        const std::string cut = cut_dir.file("wqhs_node_2012Feb22.zkd-1");
        WriteDumps(uncut, 0, whole, false, second);
        WriteDumps(cut, 0, whole, true, second);
        const SeriesRead expected = ReadSeries(uncut);
        const SeriesRead got = ReadSeries(cut);
        if (second != 0 || whole == 1)
            EXPECT_EQ(expected.intervals.size(), static_cast<std::size_t>(whole - 1)) << expected.err;
        else
            EXPECT_FALSE(expected.intervals.empty()) << expected.err;
        EXPECT_EQ(got.intervals, expected.intervals);
        EXPECT_EQ(got.last, expected.last);
        EXPECT_NE(got.err.find("The last dump of collector file " + cut + " was cut short"), std::string::npos)
            << got.err;
    }
}

// A file whose only dump is short has nothing to compare it with, and a dump
// that lacks a kind an earlier dump held only sometimes is still whole.
TEST(PartialDumps, KindsThatEveryEarlierDumpHeld) {
    vtest::TempDir dir;
    const std::string path = dir.file("wqhs_node_2012Feb22.zkd-1");
    ZkdFileBuilder f(ZKD_BIG_ENDIAN);
    vtest::SolarisHead(f);
    f.Data(SolarisLayout(7), {{701, At(10, 0, 30)}});
    f.Data(SolarisLayout(1), {{101, 6}});
    f.Data(SolarisLayout(3), {{341, 1}});
    f.Data(SolarisLayout(7), {{701, At(10, 1, 30)}});
    f.Data(SolarisLayout(1), {{101, 12}});
    f.Data(SolarisLayout(7), {{701, At(10, 2, 30)}});
    f.Data(SolarisLayout(1), {{101, 18}});
    f.Save(path);
    const SeriesRead got = ReadSeries(path);
    EXPECT_EQ(got.err.find("cut short"), std::string::npos) << got.err;
    const SeriesRead again = ReadSeries(path);
    EXPECT_EQ(got.intervals.size(), again.intervals.size());
    ASSERT_GE(got.intervals.size(), 2u);
    EXPECT_NE(got.intervals.back().find("usr=0.3 "), std::string::npos) << got.intervals.back();   // 18 s of 60
}

}  // namespace
