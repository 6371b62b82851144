// tezo_export on AIX collector series (big-endian) of both layouts.
#include <gtest/gtest.h>

#include "export_fixture.h"

using exporttest::Lines;
using exporttest::RunExport;
using exporttest::Tagged;

namespace {

// The same moment twice: as a number for the interval record and as the text the export prints,
// where a one-digit day is padded with a blank.
const std::time_t kMar1 = vtest::LocalTime(2010, 3, 1, 0, 0, 0);
const std::string kT1 = "Mon Mar  1 00:00:00 2010";

// A counter of the layout.
std::string Counter(const vtest::ZkdFileBuilder &f, bool wide, std::int64_t v) {
    // The wide layouts hold counters of eight bytes, the narrow one of four, so a value for a
    // narrow file has to fit 32 bits.
    return wide ? f.I64(v) : f.I32(static_cast<std::int32_t>(v));
}

// The collector's head (version, header lists, configuration) and an
// interval record.
void AixHead(vtest::ZkdFileBuilder &f, const std::string &version, bool wide) {
    vtest::AixHead(f, {.version = version, .node = "ax", .cpuCount = 4, .memoryKB = 4194304});
    // The caller must keep version and width in step: a "_64" version goes with wide counters, as
    // the time written here has the width of a counter.
    f.Record(6, Counter(f, wide, kMar1));
}

std::string Process(const vtest::ZkdFileBuilder &f, bool wide, int pid, std::int64_t user, std::int64_t sys,
                    const std::string &command) {
    // Builds the record by hand in the order it has in the file: four plain integers, ten
    // counters, two integers, then the user and the command. The counters after user and system
    // time are 3 to 10, all different, so their order in an export line can be told: the exports
    // print 6 before 5.
    std::string p = f.I32(0) + f.I32(pid) + f.I32(1) + f.I32(2);
    for (std::int64_t v : {user, sys, std::int64_t{3}, std::int64_t{4}, std::int64_t{5}, std::int64_t{6},
                           std::int64_t{7}, std::int64_t{8}, std::int64_t{9}, std::int64_t{10}})
        p += Counter(f, wide, v);
    return p + f.I32(0) + f.I32(60) + vtest::ZkdFileBuilder::Text("user") + vtest::ZkdFileBuilder::Text(command);
}

std::string Repeat(const std::string &s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// The tags of the record lines, each once in a row.
std::vector<std::string> TagOrder(const std::string &csv) {
    std::vector<std::string> tags;
    const auto lines = Lines(csv);
    for (std::size_t i = 3; i < lines.size(); ++i) {
        // Takes the text between the leading blank and the first comma, then cuts the padding: "
        // ZKD_LPAR  , 1" gives "ZKD_LPAR".
        std::string tag = lines[i].substr(1, lines[i].find(',') - 1);
        while (!tag.empty() && tag.back() == ' ') tag.pop_back();
        // Only neighbours are merged, so a tag that comes back after another one is listed again
        // and breaks the expected order.
        if (tags.empty() || tags.back() != tag) tags.push_back(tag);
    }
    return tags;
}

TEST(ExportAix, WideP730AndP910LinesInOrder) {
    for (const std::string version : {"P730_64", "P910_64"}) {
        SCOPED_TRACE(version);
        vtest::TempDir dir;
        vtest::ZkdFileBuilder f(ZKD_BIG_ENDIAN);
        AixHead(f, version, true);
        const auto L = [&](int type) { return vtest::AixLayout(type, version); };
        // The partition record is written first and its line comes last, which shows that the
        // export orders the lines itself. Fields 17 and 47 hold their own numbers so that they can
        // be found in the line.
        f.Data(L(14), {{1, "lpar1"}, {3, 1}, {8, 42}, {17, 17}, {47, 47}});
        if (version == "P910_64") f.Data(L(12), {{1, 1}, {26, 26}});
        f.Data(L(1), {{101, 10}, {102, 20}, {103, 60}, {104, 10}, {109, 1200}, {110, 250}, {112, 131072}});
        // DataAs writes a record under one type with the layout of another, here type 17 with the
        // fields of type 1. Type 23 below does so with type 8 and gives the peak line of processor
        // 1.
        f.DataAs(17, L(1), {{101, 99}});
        f.Data(L(8), {{801, 0}, {802, 5}});
        f.Data(L(8), {{801, 1}, {802, 6}});
        f.DataAs(23, L(8), {{801, 1}, {802, 9}, {810, 8}});
        f.Data(L(3), {{301, 100}, {310, 4096}, {316, 16}});
        f.Data(L(2), {{201, "hdisk0"}, {202, 2}});
        f.Data(L(9), {{901, "/dev/hd4"}, {902, "/"}, {903, 4096}});
        // One record of type 7 gives three lines, TCP, IP and UDP; its last field ends the UDP
        // line.
        f.Data(L(7), {{701, 1}, {797, 97}});
        f.Record(4, Process(f, true, 4711, 3, 1, "ksh"));
        // A process without CPU time: the raw export has it, the formatted one leaves it out.
        f.Record(4, Process(f, true, 4712, 0, 0, "idle"));
        f.Data(L(15), {{1501, "en0"}});
        f.Data(L(16), {{1, 50}, {2, 200}});
        f.DataAs(26, L(16), {{1, 50}, {2, 200}});
        f.Save(dir.file("wqha_ax_2010Mar01.zkd-1"));

        const auto raw = RunExport(dir, "ax", "01-Mar-2010:00:00", "01-Mar-2010:23:59");
        ASSERT_EQ(raw.result.status, 0) << raw.result.err;
        // The processors were written as 0 and 1 and are expected as 1 and 0, with the averages
        // ahead of the peak.
        std::vector<std::string> order = {"ZKD_CONFIG",
                                          "ZKD_INTERVAL",
                                          "ZKD_SYSSTAT_AVE",
                                          "ZKD_SYSSTAT_PEAK",
                                          "ZKD_CPU_RAW",
                                          "ZKD_PROCESSOR_AVE_1",
                                          "ZKD_PROCESSOR_AVE_0",
                                          "ZKD_PROCESSOR_PEAK_1",
                                          "ZKD_MEMORY",
                                          "ZKD_DISK",
                                          "ZKD_FILESYS",
                                          "ZKD_TCP",
                                          "ZKD_IP",
                                          "ZKD_UDP",
                                          "ZKD_PROCESS",
                                          "ZKD_NIC",
                                          "ZKD_LPAR"};
        // The type 12 record was written for this version alone, and its line comes after all the
        // others.
        if (version == "P910_64") order.push_back("ZKD_MEMORY_VMM");
        EXPECT_EQ(TagOrder(raw.csv), order);
        if (version == "P730_64") {
            EXPECT_NE(raw.result.out.find("setup lpar export array \n"), std::string::npos);
        }
        EXPECT_EQ(Tagged(raw.csv, "ZKD_INTERVAL"), std::vector<std::string>{" ZKD_INTERVAL, 1,  " + kT1});
        EXPECT_EQ(Tagged(raw.csv, "ZKD_CPU_RAW").at(0),
                  " ZKD_CPU_RAW, 1, " + kT1 + ", 10, 20, 60, 10, 1200, 0, 0, 0, 0");
        EXPECT_EQ(Tagged(raw.csv, "ZKD_PROCESSOR_PEAK_1").at(0),
                  " ZKD_PROCESSOR_PEAK_1, 1, " + kT1 + ", 1, 9, 0, 0, 0, 0, 0, 0, 0, 8");
        // Field 8 is printed ahead of field 3, so 42 stands before 1. The 26 zeros are columns
        // whose fields the record leaves unset.
        EXPECT_EQ(Tagged(raw.csv, "ZKD_LPAR").at(0),
                  " ZKD_LPAR  , 1, " + kT1 + ", lpar1, 42, 1, 0, 0, 0, 17" + Repeat(", 0", 26) + ", 47");
        EXPECT_EQ(Tagged(raw.csv, "ZKD_PROCESS").at(1),
                  " ZKD_PROCESS, 1, " + kT1 + ", 4711, 1, user, ksh, 3, 1, 3, 4, 6, 5, 7, 8, 9, 10, 60");
        const auto udp = Tagged(raw.csv, "ZKD_UDP").at(0);
        EXPECT_EQ(udp.substr(udp.size() - 4), ", 97");
        // An independent CSV reader must count as many lines as Lines does. It reads the file of
        // the raw run, so it comes before the second run in the same directory.
        EXPECT_EQ(exporttest::PythonCsvCheck(dir.file("out.csv")),
                  "ok " + std::to_string(Lines(raw.csv).size()) + "\n");

        const auto fmt = RunExport(dir, "ax", "01-Mar-2010:00:00", "01-Mar-2010:23:59", {"-format"});
        ASSERT_EQ(fmt.result.status, 0) << fmt.result.err;
        // The four CPU times 10, 20, 60 and 10 add up to 100, so their percentages are the same
        // numbers.
        EXPECT_EQ(Tagged(fmt.csv, "ZKD_CPU_AVE"),
                  std::vector<std::string>{" ZKD_CPU_AVE, 1, " + kT1 +
                                           ", 10.000, 20.000, 60.000, 10.000, 40.000, 20.000, 0.000, 0.000, 0.000, "
                                           "0.000, 2.500, 2.000, 0.000, 0.000, 0.000"});
        // Only the process with CPU time; its share of the 25 % busy machine.
        EXPECT_EQ(Tagged(fmt.csv, "ZKD_PROCESS"),
                  std::vector<std::string>{" ZKD_PROCESS, 1, " + kT1 + ",pid  4711, user, ksh, 18.750, 6.250, 25.000"});
        // 4 GB of memory, none free, 4 KB pages from the metric record.
        EXPECT_EQ(Tagged(fmt.csv, "ZKD_SYSSTAT_AVE"),
                  std::vector<std::string>{" ZKD_SYSSTAT_AVE, 1, " + kT1 +
                                           ", 25.000, 0.000, 0.000, 0.000, 0.000, 100.000, 0"});
    }
}

TEST(ExportAix, NarrowP720Lines) {
    vtest::TempDir dir;
    vtest::ZkdFileBuilder f(ZKD_BIG_ENDIAN);
    AixHead(f, "P720", false);
    const auto L = [](int type) { return vtest::AixLayout(type, "P720"); };
    f.Data(L(1), {{101, 10}, {102, 20}, {103, 70}, {104, 5}, {109, 9}});
    f.Data(L(8), {{801, 0}, {802, 1}, {803, 2}, {804, 3}, {810, 4}});
    f.Data(L(3), {{301, 100}, {310, 4096}, {311, 11}, {316, 16}});
    f.Record(4, Process(f, false, 7, 5, 3, "a,b"));
    f.Save(dir.file("wqha_ax_2010Mar01.zkd-1"));
    const auto run = RunExport(dir, "ax", "01-Mar-2010:00:00", "01-Mar-2010:23:59");
    ASSERT_EQ(run.result.status, 0) << run.result.err;
    EXPECT_EQ(Tagged(run.csv, "ZKD_INTERVAL"), std::vector<std::string>{" ZKD_INTERVAL, 1, " + kT1});
    // One line is expected although ZKD_CPU1 starts with the same letters, so Tagged has to
    // compare whole tags.
    EXPECT_EQ(Tagged(run.csv, "ZKD_CPU"),
              std::vector<std::string>{" ZKD_CPU       , 1, " + kT1 + ", 10, 20, 70, 5, 9, 0, 0, 0, 0"});
    // The sums of the line before: 10 + 20 = 30, then 70, then 30 + 70 = 100. The 5 of field 104
    // is not part of the total.
    EXPECT_EQ(Tagged(run.csv, "ZKD_CPU1"), std::vector<std::string>{" ZKD_CPU1      , 1, " + kT1 + ", 30, 70, 100"});
    // Two derived columns follow the four times: 1 + 2 = 3, and with the next 3 the total of 6.
    // The 4 at the end is field 810.
    EXPECT_EQ(Tagged(run.csv, "ZKD_PROCESSOR"),
              std::vector<std::string>{" ZKD_PROCESSOR , 1, " + kT1 + ", 0, 1, 2, 3, 0, 3, 6, 0, 0, 0, 0, 4"});
    // A type 3 record is split over two lines in this layout: fields 301 to 310 here, 311 to 316
    // in the metric line below.
    EXPECT_EQ(Tagged(run.csv, "ZKD_MEMORY"),
              std::vector<std::string>{" ZKD_MEMORY    , 1, " + kT1 + ", 100, 0, 0, 0, 0, 0, 0, 0, 0, 4096"});
    EXPECT_EQ(Tagged(run.csv, "ZKD_METRIC"),
              std::vector<std::string>{" ZKD_METRIC    , 1, " + kT1 + ", 11, 0, 0, 0, 0, 16"});
    // The narrow line puts system time 3 before user time 5 and adds their sum 8. The command
    // holds a comma and is therefore quoted.
    EXPECT_EQ(Tagged(run.csv, "ZKD_PROCESS"),
              std::vector<std::string>{" ZKD_PROCESS   , 1, " + kT1 +
                                       ", 7, 1, 2, user, \"a,b\", 3, 5, 8, 3, 4, 6, 5, 7, 8, 9, 10, 60"});
    EXPECT_EQ(exporttest::PythonCsvCheck(dir.file("out.csv")), "ok " + std::to_string(Lines(run.csv).size()) + "\n");
}

}  // namespace

namespace {

// Texts longer than their rooms are cut without touching the fields after
// them; a network record shorter than its counters reads the rest as 0.
TEST(ExportAix, LongTextsAndShortRecords) {
    vtest::TempDir dir;
    vtest::ZkdFileBuilder f(ZKD_BIG_ENDIAN);
    AixHead(f, "P720_64", true);
    const std::string user(60, 'u'), disk(40, 'd');
    std::string p = Process(f, true, 4711, 3, 1, "ksh");
    // Cuts the two texts off the end, "ksh" with 3 characters and "user" with 4, one more byte for
    // each, nine in all. The long user name goes in with a fresh "ksh" behind it, which must still
    // be read correctly.
    p = p.substr(0, p.size() - 1 - 4 - 1 - 3) + vtest::ZkdFileBuilder::Text(user) + vtest::ZkdFileBuilder::Text("ksh");
    f.Record(4, p);
    f.Data(vtest::AixLayout(2, "P720_64"), {{201, disk}, {202, 7}, {203, 8}});
    std::string net;
    // Ten counters of eight bytes, 80 bytes in all, fewer than the layout of type 7 describes.
    for (int i = 1; i <= 10; ++i) net += f.I64(i);
    f.Record(7, net);
    f.Save(dir.file("wqha_ax_2010Mar01.zkd-1"));
    const auto run = RunExport(dir, "ax", "01-Mar-2010:00:00", "01-Mar-2010:23:59");
    ASSERT_EQ(run.result.status, 0) << run.result.err;
    // 51 of the 60 characters remain, and the command and the counters after them are unharmed.
    // The wide P720 line has system time 1 before user time 3.
    EXPECT_EQ(Tagged(run.csv, "ZKD_PROCESS").at(0),
              " ZKD_PROCESS, 1, " + kT1 + ", 4711, 1, 2, " + std::string(51, 'u') + ", ksh, 1, 3, 3, 4, 6, 5, 7, 8, 9, 10, 60");
    // 31 of the 40 characters remain. The 7 and the 8 behind them show that the cut name did not
    // run into the counters.
    EXPECT_EQ(Tagged(run.csv, "ZKD_DISK").at(0), " ZKD_DISK  , 1, " + kT1 + ", " + std::string(31, 'd') + ", 7, 0, 0, 8");
    const auto tcp = Tagged(run.csv, "ZKD_TCP").at(0);
    // The ten counters that were written fill the first ten columns and the rest are 0; the check
    // covers the start of the line up to two of those zeros.
    EXPECT_EQ(tcp.rfind(" ZKD_TCP   , 1, " + kT1 + ", 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0, 0,", 0), 0u) << tcp;
    EXPECT_EQ(Tagged(run.csv, "ZKD_UDP").at(0), " ZKD_UDP   , 1, " + kT1 + ", 0, 0, 0, 0, 0, 0, 0, 0, 0");
}

}  // namespace
