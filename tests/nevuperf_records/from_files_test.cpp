// Records from collector files read by the platform readers: the collector
// field numbers of the records meet the places where the readers keep them.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "records_fixture.h"
#include "test_support.h"
#include "zkd_fixture.h"
#include "zkd_reader.h"

using perftest::Capture;
using perftest::Line;
using perftest::Summary;
using vtest::ZkdFileBuilder;

namespace {

// The day matches the one in the names of the files built below. The samples lie a minute apart
// from 10:00 on.
std::time_t At(int hour, int minute) { return vtest::LocalTime(2012, 2, 22, hour, minute); }

// The four entry points of one platform's reader. They are filled in by position and share the
// reader's state, so all four must belong to the same platform.
struct Reader {
    int (*all)(const char *, int, std::tm *, std::tm *);
    int (*open)(ZkdDataContext *);
    int (*read)(ZkdDataContext *);
    int (*close)(ZkdDataContext *);
};

// Saves every interval of the file into its own slot and writes the slot's
// records; one text per interval.
std::vector<std::string> EachInterval(const Reader &reader, const std::string &path, int platform,
                                      const std::function<void(ZkdDataContext *, PerfSummaryContext *, int)> &save,
                                      const std::function<void(FILE *, PerfSummaryContext *, int)> &write) {
    // The order matters: clear what an earlier test left, load the file, set the time window,
    // open, read until there is no further interval, close.
    zkdResetAllDataCtx();
    // Whatever the reader prints while loading and opening is caught and thrown away, to keep it
    // out of the test's output.
    testing::internal::CaptureStdout();
    EXPECT_EQ(reader.all(path.c_str(), 1, nullptr, nullptr), 1);
    ZkdDataContext ctx{};
    // The window has to be set before the open and leaves room on both sides of the samples, which
    // start at 10:00.
    ctx.intervalStart = At(9, 0);
    ctx.intervalEnd = At(12, 0);
    reader.open(&ctx);
    testing::internal::GetCapturedStdout();
    Summary sum(platform, 10);
    std::vector<std::string> out;
    // The limit equals the number of slots the summary was made with. A read that returns anything
    // but 1 ends the loop early.
    for (int s = 0; s < 10 && reader.read(&ctx) == 1; ++s) {
        save(&ctx, &sum.c, s);
        // Each slot is written right after its save, so the text at position s belongs to the
        // interval in slot s.
        out.push_back(Capture([&](FILE *f) { write(f, &sum.c, s); }));
    }
    reader.close(&ctx);
    return out;
}

TEST(RecordsFromFiles, HpuxNetworkOfBothForms) {
    // The platform's reader keeps state of its own besides the shared contexts, so it is reset as
    // well.
    zkdhpuxResetReader();
    vtest::TempDir dir;
    const std::string path = dir.file("wqhh_node_2012Feb22.zkd-1");
    ZkdFileBuilder f(ZKD_BIG_ENDIAN);
    vtest::HpuxHead(f);
    // Odd minutes get the network record of the older form and even minutes that of release 11, so
    // a single file makes the reader and the saver handle both.
    for (int i = 0; i < 5; ++i) {
        f.Data(vtest::HpuxLayout(6), {{601, static_cast<std::int64_t>(At(10, i))}});
        // Counts over the 60-second interval.
        if (i % 2)
            f.Data(vtest::HpuxLayout(7), {{701, 600}, {702, 240}, {703, 360}, {747, -240}, {758, 300}, {760, 60}});
        else
            f.Data(vtest::HpuxLayout(11), {{1003, 540}, {1009, 240}, {1036, 60}, {1041, 180}, {1049, 420},
                                           {1064, 60}, {1065, 120}});
    }
    f.Save(path);
    const auto out = EachInterval({zkdhpuxGetFileDataAll, zkdhpuxOpenDataContext, zkdhpuxReadDataContext,
                                   zkdhpuxCloseDataContext},
                                  path, PERF_HPUX,
                                  [](ZkdDataContext *d, PerfSummaryContext *c, int s) {
                                      EXPECT_EQ(saveNetworkRecord_hpux(nullptr, d, c, s), 1);
                                  },
                                  [](FILE *file, PerfSummaryContext *c, int s) { writeNetworkRecord_hpux(file, c, s); });
    // The counts become rates per second: field 1003 gives 540 / 60 = 9, field 1009 240 / 60 = 4
    // and field 1049 420 / 60 = 7, which is shown in two places. Fields 1064 and 1065 are the 1
    // and 2 of record 1144.
    const std::string eleven = Line(1114, "%f", {9, 4, 4, 0, 0, 4, 0, 0}) +
                               Line(1124, "%f", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}) +
                               Line(1134, "%f", {3, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7, 7, 0}) +
                               Line(1144, "%f", {1, 2});
    // Field 703 gives 360 / 60 = 6 and field 758 300 / 60 = 5. This form has nothing for record
    // 1144, which is still written, with zeros.
    const std::string old = Line(1114, "%f", {0, 6, 5, 0, 0, 5, 0, 0}) +
                            Line(1124, "%f", {0, 0, 0, 0, 8, 2, 4, 0, 0, 0}) +
                            Line(1134, "%f", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}) +
                            Line(1144, "%f", {0, 0});
    // The test does not fix which intervals the reader returns. It asks that both forms occur and,
    // through the sum below, that no text is anything else, such as a mix of the two.
    int seen_eleven = 0, seen_old = 0;
    for (const std::string &text : out) {
        seen_eleven += text == eleven;
        seen_old += text == old;
    }
    EXPECT_GE(seen_eleven, 1);
    EXPECT_GE(seen_old, 1);
    EXPECT_EQ(seen_eleven + seen_old, static_cast<int>(out.size())) << ::testing::PrintToString(out);
}

TEST(RecordsFromFiles, AixNetworkAndPartition) {
    zkdaixResetReader();
    vtest::TempDir dir;
    const std::string path = dir.file("wqha_node_2012Feb22.zkd-1");
    ZkdFileBuilder f(ZKD_BIG_ENDIAN);
    vtest::AixHead(f);
    for (int i = 0; i < 4; ++i) {
        f.Data(vtest::AixLayout(6), {{601, static_cast<std::int64_t>(At(10, i))}});
        // Over 60 seconds the counts give 3000 / 60 = 50 and 1200 / 60 = 20, and record 1115 ends
        // with their difference, 30. In record 1135 the 85 is what remains of field 725 after
        // fields 726 and 728: 100 - 10 - 5.
        f.Data(vtest::AixLayout(7), {{754, 3000}, {767, 1200}, {724, 180}, {725, 6000}, {726, 600}, {728, 300},
                                     {789, 60}, {797, 120}});
        // The ticks are those of the capped partition in the partition tests, so record 7033 shows
        // the same percentages. Field 31 arrives in hundredths like field 15: 50 is an entitlement
        // of 0.5.
        f.Data(vtest::AixLayout(14), {{1, "lpar1"}, {3, 1}, {5, 2}, {15, 150}, {19, 40}, {20, 80}, {31, 50},
                                      {37, 60}, {38, 20}, {39, 15}, {40, 5}, {41, 30}, {42, 10}, {43, 40},
                                      {44, 20}, {50, 100}});
    }
    f.Save(path);
    const auto out = EachInterval({zkdaixGetFileDataAll, zkdaixOpenDataContext, zkdaixReadDataContext,
                                   zkdaixCloseDataContext},
                                  path, PERF_AIX,
                                  [](ZkdDataContext *d, PerfSummaryContext *c, int s) {
                                      EXPECT_EQ(saveNetworkRecord_aix(nullptr, d, c, s), 1);
                                      // Both savers fill the same slot from one interval, and the
                                      // writers below put the network records first, as in the
                                      // expected text.
                                      EXPECT_EQ(saveLparRecord(nullptr, d, c, s), 1);
                                  },
                                  [](FILE *file, PerfSummaryContext *c, int s) {
                                      writeNetworkRecord_aix(file, c, s);
                                      writeLparRecord(file, c, s);
                                  });
    // Stops the test here, because back() on an empty vector is undefined.
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.back(),
              Line(1115, "%f", {50, 0, 0, 0, 20, 0, 0, 30}) + Line(1125, "%f", {10, 0, 0, 0, 0, 0, 0, 0, 0, 0}) +
                  Line(1135, "%f", {3, 0, 0, 0, 0, 0, 0, 85, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0, 100}) +
                  Line(1145, "%f", {1, 2}) +
                  // Field 15 of 150 hundredths: 1.5, divided once (by the reader).
                  "7032~lpar1~0~0~2~1~0~0~0~40.0~0.0~80.0~1.5~0~0~0~0~0~0~0.5\n"
                  "7033~5.00~20.00~60.00~15.00~20.00~10.00~30.00~40.00~1.00~200.00~50.00~0.00~0.00~0.00\n");
}

}  // namespace
