// The Internet protocol records of every platform.
#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "records_fixture.h"

using perftest::Capture;
using perftest::DataContext;
using perftest::Line;
using perftest::Summary;

namespace {

// The four records of slot 0 after saving the interval.
std::string SaveAndWrite(int platform, DataContext &data) {
    Summary sum(platform);
    using Saver = int (*)(FILE *, ZkdDataContext *, PerfSummaryContext *, int);
    using Writer = int (*)(FILE *, PerfSummaryContext *, int);
    // Saver and writer are picked as a pair, because a writer prints nothing for a summary of
    // another platform. Whatever is not named in the switch is handled as Linux.
    Saver save = nullptr;
    Writer write = nullptr;
    switch (platform) {
    case PERF_TRU64: save = saveNetworkRecord_tru, write = writeNetworkRecord_tru; break;
    case PERF_SOLARIS: save = saveNetworkRecord_sun, write = writeNetworkRecord_sun; break;
    case PERF_HPUX: save = saveNetworkRecord_hpux, write = writeNetworkRecord_hpux; break;
    case PERF_AIX: save = saveNetworkRecord_aix, write = writeNetworkRecord_aix; break;
    default: save = saveNetworkRecord_linux, write = writeNetworkRecord_linux; break;
    }
    // The saver reports 1 only when the interval has a network record. The writer must return 1 in
    // both cases: a slot without network data is still printed, with zeros.
    EXPECT_EQ(save(nullptr, &data.d, &sum.c, 0), data.d.net ? 1 : 0);
    return Capture([&](FILE *f) { EXPECT_EQ(write(f, &sum.c, 0), 1); });
}

std::vector<std::string> Lines(const std::string &text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    // getline drops the line end, so it is put back to let the pieces compare equal to what Line()
    // builds. Empty text gives an empty vector, which is why the tests assert the size before they
    // index.
    for (std::string line; std::getline(in, line);) lines.push_back(line + "\n");
    return lines;
}

TEST(NetworkRecords, Linux) {
    DataContext data;
    // Slots are written as field number less the number of the first field, so 1103 - 1101 is slot
    // 2.
    data.set_net(1103 - 1101, 12);
    // The second value of record 1116 is the sum of this field and the next three: 2.5 + 3 + 2 + 2
    // = 9.5.
    data.set_net(1106 - 1101, 2.5f);
    data.set_net(1110 - 1101, 3);
    data.set_net(1111 - 1101, 2);
    data.set_net(1112 - 1101, 2);
    data.set_net(1155 - 1101, 4);
    data.set_net(1156 - 1101, 5);
    data.set_net(1154 - 1101, 6);
    data.set_net(1152 - 1101, 7);
    data.set_net(1153 - 1101, 8);
    data.set_net(1158 - 1101, 9);
    data.set_net(1161 - 1101, 10);
    EXPECT_EQ(SaveAndWrite(PERF_LINUX, data),
              "1116~12.000~9.500\n1126~4.000~5.000\n1136~6.000~7.000~8.000\n1146~9.000~10.000\n");
}

TEST(NetworkRecords, SlotWithoutNetworkRecordPrintsZeros) {
    DataContext data;
    EXPECT_EQ(SaveAndWrite(PERF_LINUX, data),
              "1116~0.000~0.000\n1126~0.000~0.000\n1136~0.000~0.000~0.000\n1146~0.000~0.000\n");
}

TEST(NetworkRecords, Tru64ClosedConnectionsNeverBelowZero) {
    struct Case {
        float f1103;
        double v8, v9, v10;
    };
    // The closed count is 1101 plus 1102 less 1103, held at 0: 5 + 3 - 10 gives 0, and 5 + 3 - 2
    // gives 6. The value printed before it is 1101 less that count, 5 - 0 = 5 and 5 - 6 = -1, so
    // that one may go below zero.
    for (const Case &tc : {Case{10, 3, 5, 0}, Case{2, 3, -1, 6}}) {
        DataContext data;
        data.set_net(0, 5);   // 1101
        data.set_net(1, 3);   // 1102
        data.set_net(2, tc.f1103);
        data.set_net(1147 - 1101, 20);
        data.set_net(1156 - 1101, 3);
        data.set_net(1161 - 1101, 4);
        data.set_net(1106 - 1101, 6);
        // The two byte counts are added and printed in thousands: (1000 + 500) / 1000 = 1.5 in
        // record 1120.
        data.set_net(1128 - 1101, 1000);
        data.set_net(1135 - 1101, 500);
        data.set_net(1168 - 1101, 11);
        data.set_net(1177 - 1101, 12);
        const auto lines = Lines(SaveAndWrite(PERF_TRU64, data));
        ASSERT_EQ(lines.size(), 4u);
        EXPECT_EQ(lines[0], Line(1110, "%f", {20, 7, 3, 4, 0, 3, 0, 20}));
        EXPECT_EQ(lines[1], Line(1120, "%f", {0, 0, 1.5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
        EXPECT_EQ(lines[2], Line(1130, "%f", {0, 0, 0, 0, 0, 0, 0, 3, tc.v9, tc.v10, 6, 0, 0}));
        EXPECT_EQ(lines[3], Line(1140, "%f", {11, 12}));
    }
}

TEST(NetworkRecords, Solaris) {
    DataContext data;
    data.set_net(854 - 801, 100);
    data.set_net(855 - 801, 10);
    for (int f = 856; f <= 859; ++f) data.set_net(f - 801, 1);
    data.set_net(861 - 801, 2);
    data.set_net(862 - 801, 3);
    data.set_net(821 - 801, 1);
    data.set_net(833 - 801, 2);
    data.set_net(812 - 801, 4);
    data.set_net(820 - 801, 5);
    data.set_net(816 - 801, 250);
    data.set_net(817 - 801, 750);
    data.set_net(827 - 801, 7);
    data.set_net(808 - 801, 8);
    data.set_net(884 - 801, 11);
    data.set_net(886 - 801, 12);
    const auto lines = Lines(SaveAndWrite(PERF_SOLARIS, data));
    ASSERT_EQ(lines.size(), 4u);
    // The second value is the sum of the two after it, 2 + 3 = 5. The last is what is left of the
    // first: 100 - 10 - 4 x 1 = 86.
    EXPECT_EQ(lines[0], Line(1113, "%0.3f", {100, 5, 2, 3, 10, 1, 1, 1, 1, 0, 86}));
    // The last two values are never filled.
    EXPECT_EQ(lines[1], Line(1123, "%0.3f", {3 + 7, 9, 0, 1, 5, 0, 0, 4, 0, 0}));
    EXPECT_EQ(lines[2], Line(1133, "%0.3f", {7, 0, 2, 0, 0, 0, 0, 0, 0, 8}));
    EXPECT_EQ(lines[3], Line(1143, "%0.3f", {11, 12}));
}

TEST(NetworkRecords, HpuxOldLayoutTakesNegativeCountsAsZero) {
    DataContext data;
    // The form flag decides how the slots are read, so the same slot number means another field in
    // the test below, which sets it to 0.
    ZkdSetNet1020Form(&data.net(), 1);
    data.set_net(747 - 701, -4);
    data.set_net(758 - 701, 5);
    data.set_net(759 - 701, 2);
    data.set_net(760 - 701, 1);
    data.set_net(701 - 701, 10);
    data.set_net(702 - 701, 4);
    data.set_net(703 - 701, 6);
    data.set_net(706 - 701, 9);
    data.set_net(704 - 701, 1);
    const auto lines = Lines(SaveAndWrite(PERF_HPUX, data));
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], Line(1114, "%f", {0, 6, 5, 0, 0, 5, 2, 0}));
    // The fifth value is 701 plus 702 less 703, 10 + 4 - 6 = 8, and the sixth is 701 less that, 10
    // - 8 = 2. The last is 706 less 704, 9 - 1 = 8.
    EXPECT_EQ(lines[1], Line(1124, "%f", {0, 0, 0, 0, 8, 2, 4, 1, 0, 8}));
    EXPECT_EQ(lines[3], Line(1144, "%f", {0, 0}));
    EXPECT_EQ(data.d.net->slots[747 - 701], 0.0f);   // the data context's value is cleared too
}

TEST(NetworkRecords, HpuxElevenLayout) {
    DataContext data;
    ZkdSetNet1020Form(&data.net(), 0);
    // Slot numbers are given directly because this layout has no constant offset: field 1003 is in
    // slot 69 (934 apart), but field 1065 is in slot 137 (928 apart).
    data.set_net(69, 9);    // 1003
    data.set_net(76, 4);    // 1009
    data.set_net(119, 7);   // 1049
    data.set_net(104, 1);   // 1036
    data.set_net(109, 3);   // 1041
    data.set_net(131, 1000);   // 1060: not in any record
    data.set_net(136, 1);   // 1064
    data.set_net(137, 2);   // 1065
    data.set_net(102, 500);   // 1035
    const auto lines = Lines(SaveAndWrite(PERF_HPUX, data));
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], Line(1114, "%f", {9, 4, 4, 0, 0, 4, 0, 0}));
    // The 0.5 is field 1035 in thousands, 500 / 1000. Had field 1060 been added, as its 1000 is
    // there to reveal, this would be 1.5.
    EXPECT_EQ(lines[1], Line(1124, "%f", {0, 0, 0, 0.5, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(lines[2], Line(1134, "%f", {3, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7, 7, 0}));
    EXPECT_EQ(lines[3], Line(1144, "%f", {1, 2}));
}

TEST(NetworkRecords, AixTcpRecordIsOneLineOfNineteen) {
    DataContext data;
    data.set_net(754 - 700, 50);
    data.set_net(767 - 700, 20);
    data.set_net(763 - 700, 4);
    data.set_net(768 - 700, 6);
    // The offset between field and slot changes along the AIX record: 701 for these first fields,
    // 700 for those from 724 to 768, and 699 for 789 and 797. A field added here needs the offset
    // of its own range.
    data.set_net(0, 1);    // 701
    data.set_net(1, 2);    // 702
    data.set_net(2, 10);   // 703
    data.set_net(724 - 700, 3);
    data.set_net(725 - 700, 100);
    data.set_net(726 - 700, 10);
    data.set_net(728 - 700, 5);
    data.set_net(789 - 699, 1);
    data.set_net(797 - 699, 2);
    const auto lines = Lines(SaveAndWrite(PERF_AIX, data));
    ASSERT_EQ(lines.size(), 4u);
    // The second value is the sum of the next two, 4 + 6 = 10, and the last is the first less the
    // fifth, 50 - 20 = 30.
    EXPECT_EQ(lines[0], Line(1115, "%f", {50, 10, 4, 6, 20, 4, 0, 30}));
    EXPECT_EQ(lines[1], Line(1125, "%f", {10, 0, 0, 0, 0, 8, 2, 0, 0, 0}));
    // The eighth value is the last one less two others, 100 - 10 - 5 = 85. The size check above
    // makes sure that these nineteen values stay on one line.
    EXPECT_EQ(lines[2], Line(1135, "%f", {3, 0, 0, 0, 0, 0, 0, 85, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0, 100}));
    EXPECT_EQ(lines[3], Line(1145, "%f", {1, 2}));
}

TEST(NetworkRecords, WritersOfOtherPlatformsWriteNothing) {
    Summary sum(PERF_ESX);
    DataContext data;
    data.set_net(2, 12);
    EXPECT_EQ(saveNetworkRecord_linux(nullptr, &data.d, &sum.c, 0), 1);   // ESX data is kept as Linux's
    // The Tru64 and AIX writers are tried on a slot that does hold data, so the empty text comes
    // from the platform check and not from a lack of values.
    EXPECT_EQ(Capture([&](FILE *f) {
                  EXPECT_EQ(writeNetworkRecord_tru(f, &sum.c, 0), 0);
                  EXPECT_EQ(writeNetworkRecord_aix(f, &sum.c, 0), 0);
              }),
              "");
    // The value was saved all the same: field 1103, slot 2 of the input, is the first value of the
    // Linux IP slot.
    EXPECT_DOUBLE_EQ(sum.c.linux_ip_slots.at(0)[0], 12);
}

}  // namespace
