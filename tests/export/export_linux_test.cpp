// tezo_export on Linux collector series (little-endian), both layouts, and a
// period that mixes a Solaris day with a Linux day.
#include <gtest/gtest.h>

#include "export_fixture.h"
#include "zkd_fixture_unix.h"

using exporttest::Lines;
using exporttest::RunExport;
using exporttest::Tagged;

namespace {

const std::time_t kMar1 = vtest::LocalTime(2010, 3, 1, 0, 0, 0);
const std::string kT1 = "Mon Mar  1 00:00:00 2010";

// Fills both version fields with the same text. The layout number and word size should be the ones
// the test passes to LinuxLayout, so that the head and the records describe one layout.
vtest::LinuxHeadOptions Head(const std::string &version, int layout, bool is64) {
    vtest::LinuxHeadOptions o;
    o.version = o.versionRecord = version;
    o.layoutVersion = layout;
    o.is64 = is64;
    o.node = "lx";
    return o;
}

TEST(ExportLinux, P720WideLayoutLines) {
    vtest::TempDir dir;
    const auto o = Head("P720_64", 720, true);
    const auto L = [](int type) { return vtest::LinuxLayout(type, 720, true); };
    // The function is called once for each dump, with the dump's index counted from 0, and adds
    // the records that belong to it.
    auto f = vtest::LinuxDumps(o, kMar1, 1, [&](vtest::ZkdFileBuilder &b, int) {
        // Exported in the order 101, 103, 102, 104, followed by the sum 5000000000 + 1 + 2 + 3 =
        // 5000000006. The first value is too large for 32 bits, so a cut anywhere on the way would
        // show.
        b.Data(L(1), {{101, std::int64_t{5000000000}}, {102, 1}, {103, 2}, {104, 3}});
        // Field 804 comes out before 803. The two sums are 10 + 1 + 5 = 16 and 16 + 80 = 96.
        b.Data(L(8), {{801, 0}, {802, 10}, {803, 1}, {804, 5}, {805, 80}});
        // Written second and exported first, with 0 for the fields left out.
        b.Data(L(8), {{801, 1}, {802, 20}});
        b.Data(L(3), {{301, 1000}, {311, 11}});
        // The exported order is 206, 210, 208, 212, which gives 4, 5, 40, 50.
        b.Data(L(2), {{201, "sda"}, {206, 4}, {208, 40}, {210, 5}, {212, 50}});
        // The two texts change places on the line: /dev/sda1 comes before the slash.
        b.Data(L(14), {{1401, "/"}, {1402, "/dev/sda1"}, {1403, 4096}, {1409, 9}});
        // Three pairs come out turned round: 408 before 407, 415 before 414 and 421 before 420.
        // The total is 7 + 5 = 12. The comma in the command forces quotes around it.
        b.Data(L(4), {{402, 10},
                      {405, 1},
                      {407, 5},
                      {408, 7},
                      {411, 20},
                      {412, "sh -c a,b"},
                      {413, "root"},
                      {414, 3},
                      {415, 4},
                      {420, 900},
                      {421, 800}});
        // A process without a user name leaves an empty field, so the columns after it keep their
        // places.
        b.Data(L(4), {{402, 30}, {412, "init"}});
        // The UDP line takes these as 1158, 1161, 1160, 1159.
        b.Data(L(11), {{1101, 1}, {1158, 58}, {1159, 59}, {1160, 60}, {1161, 61}});
        b.Data(L(13), {{1, "host0"}, {2, 2}});
        b.Data(L(15), {{1501, "eth0"}, {1502, 1}});
    });
    f.Save(dir.file("wqhl_lx_2010Mar01.zkd-1"));
    const auto run = RunExport(dir, "lx", "01-Mar-2010:00:00", "01-Mar-2010:23:59");
    ASSERT_EQ(run.result.status, 0) << run.result.err;
    const auto lines = Lines(run.csv);
    ASSERT_GE(lines.size(), 6u);
    // This line starts with the host name and has no tag, so PythonCsvCheck counts "lx" as the tag
    // of a single row.
    EXPECT_EQ(lines[3],
              " lx, 2097152, 2, x86_64, Linux, 5.10.0, lx.example.com, Linux collector, P720_64, 0, 0, 0, 60");
    EXPECT_EQ(lines[4], " ZKD_INTERVAL, 1, " + kT1);
    EXPECT_EQ(lines[5], " ZKD_CPU64 , 1, " + kT1 + ", 5000000000, 2, 1, 3, 5000000006");
    EXPECT_EQ(Tagged(run.csv, "ZKD_PROCESSOR"),
              (std::vector<std::string>{" ZKD_PROCESSOR, 1, " + kT1 + ", 1, 20, 0, 0, 0, 20, 20",
                                        " ZKD_PROCESSOR, 1, " + kT1 + ", 0, 10, 5, 1, 80, 16, 96"}));
    EXPECT_EQ(Tagged(run.csv, "ZKD_MEMORY"),
              std::vector<std::string>{" ZKD_MEMORY, 1, " + kT1 + ", 1000, 0, 0, 0, 0, 0, 0, 0, 0, 0, 11"});
    EXPECT_EQ(Tagged(run.csv, "ZKD_DISK"), std::vector<std::string>{" ZKD_DISK  , 1, " + kT1 + ", sda, 4, 5, 40, 50"});
    EXPECT_EQ(Tagged(run.csv, "ZKD_FILESYS"),
              std::vector<std::string>{" ZKD_FILESYS, 1, " + kT1 + ", /dev/sda1, /, 4096, 0, 0, 0, 0, 0, 9"});
    EXPECT_EQ(Tagged(run.csv, "ZKD_PROCESS"),
              (std::vector<std::string>{
                  " ZKD_PROCESS, 1, " + kT1 + ", 30, 0, 0, , init, 0, 0, 0, 0, 0, 0, 0, 0",
                  " ZKD_PROCESS, 1, " + kT1 + ", 10, 1, 0, root, \"sh -c a,b\", 7, 5, 12, 4, 3, 800, 900, 20"}));
    EXPECT_EQ(Tagged(run.csv, "ZKD_IP_IN").at(0), " ZKD_IP_IN , 1, " + kT1 + ", 1, 0, 0, 0, 0, 0, 0, 0, 0");
    EXPECT_EQ(Tagged(run.csv, "ZKD_UDP"), std::vector<std::string>{" ZKD_UDP, 1, " + kT1 + ", 58, 61, 60, 59"});
    EXPECT_EQ(Tagged(run.csv, "ZKD_HBA"),
              std::vector<std::string>{" ZKD_HBA, 1, " + kT1 + ", host0, 2, 0, 0, 0, 0, 0"});
    EXPECT_EQ(Tagged(run.csv, "ZKD_NIC").size(), 1u);
    EXPECT_EQ(exporttest::PythonCsvCheck(dir.file("out.csv")), "ok " + std::to_string(lines.size()) + "\n");
}

TEST(ExportLinux, P300NarrowLayoutReadsHbaButWritesNone) {
    vtest::TempDir dir;
    const auto o = Head("P300", 300, false);
    const auto L = [](int type) { return vtest::LinuxLayout(type, 300, false); };
    auto f = vtest::LinuxDumps(o, kMar1, 2, [&](vtest::ZkdFileBuilder &b, int i) {
        // The index makes the dumps differ: 10 and 11 give the sums 16 and 17, which shows that
        // each interval exports its own record.
        b.Data(L(1), {{101, 10 + i}, {102, 1}, {103, 2}, {104, 3}});
        b.Data(L(8), {{801, 0}, {802, 10}});
        // The body is built from the 730 layout and stored under type 13 as it is. It must neither
        // end the run nor disturb the records of the next dump, and it gives no line.
        b.Record(13, b.Payload(vtest::LinuxLayout(13, 730, false), {{1, "host0"}}));
    });
    f.Save(dir.file("wqhl_lx_2010Mar01.zkd-1"));
    const auto run = RunExport(dir, "lx", "01-Mar-2010:00:00", "01-Mar-2010:23:59");
    ASSERT_EQ(run.result.status, 0) << run.result.err;
    EXPECT_EQ(Tagged(run.csv, "ZKD_CPU"),
              (std::vector<std::string>{" ZKD_CPU       , 1, " + kT1 + ", 10, 2, 1, 3, 16",
                                        " ZKD_CPU       , 2, Mon Mar  1 00:01:00 2010, 11, 2, 1, 3, 17"}));
    // The narrow line begins with the 10 of field 802, where the wide one begins with the
    // processor number.
    EXPECT_EQ(Tagged(run.csv, "ZKD_PROCESSOR").at(0), " ZKD_PROCESSOR , 1, " + kT1 + ", 10, 0, 0, 0, 10, 10, 0");
    EXPECT_TRUE(Tagged(run.csv, "ZKD_HBA").empty());
}

TEST(ExportLinux, P730FormattedLines) {
    vtest::TempDir dir;
    const auto o = Head("P730_64", 730, true);
    const auto L = [](int type) { return vtest::LinuxLayout(type, 730, true); };
    auto f = vtest::LinuxDumps(o, kMar1, 1, [&](vtest::ZkdFileBuilder &b, int) {
        // With -format the average line shows 80 of 100 as 80.000, 150 / 100 as 1.500, and 600
        // over the 60 seconds of the interval as 10.000.
        b.Data(L(16), {{1, 80}, {2, 100}, {3, 150}, {4, 600}, {8, 7}});
        // The peak line shows 50 of 200 as 25.000. Its 600 stays 600.000, because a peak is not
        // divided by the length of the interval.
        b.DataAs(26, L(16), {{1, 50}, {2, 200}, {3, 150}, {4, 600}, {8, 7}});
        // Fields 101, 103, 104 and 105 add up to 100, so they come out unchanged as percentages,
        // and the busy share is 100 - 50 = 50. Field 102 is no part of that sum in this layout:
        // 120 over 60 seconds gives 2.000. Field 109 is divided by 100, from 250 to 2.500.
        b.Data(L(1), {{101, 30}, {102, 120}, {103, 10}, {104, 50}, {105, 10}, {109, 250}});
        // 20 + 20 + 60 = 100, so the values are already percentages and the busy share is 40.
        b.Data(L(8), {{801, 0}, {802, 20}, {804, 20}, {805, 60}});
        b.DataAs(23, L(8), {{801, 1}});
        // The processes used 20 + 10 + 10 = 40 in all, and the 80 percent of the type 16 record is
        // shared out over that, 2 percent for each unit. Process 1 gets 40 + 20 = 60 and process 2
        // gets 20. The busy share of 50 from the type 1 record is not used for this.
        b.Data(L(4), {{402, 1}, {407, 20}, {408, 10}, {412, "a"}});
        b.Data(L(4), {{402, 2}, {407, 10}, {412, "b"}});
        b.Data(L(4), {{402, 3}, {412, "idle"}});
    });
    f.Save(dir.file("wqhl_lx_2010Mar01.zkd-1"));
    const auto run = RunExport(dir, "lx", "01-Mar-2010:00:00", "01-Mar-2010:23:59", {"-format"});
    ASSERT_EQ(run.result.status, 0) << run.result.err;
    // No page size in a Linux file: the memory figure is 0.
    EXPECT_EQ(
        Tagged(run.csv, "ZKD_SYSSTAT_AVE"),
        std::vector<std::string>{" ZKD_SYSSTAT_AVE, 1, " + kT1 + ", 80.000, 1.500, 10.000, 0.000, 0.000, 0.000, 7"});
    EXPECT_EQ(
        Tagged(run.csv, "ZKD_SYSSTAT_PEAK"),
        std::vector<std::string>{" ZKD_SYSSTAT_PEAK, 1, " + kT1 + ", 25.000, 1.500, 600.000, 0.000, 0.000, 0.000, 7"});
    EXPECT_EQ(Tagged(run.csv, "ZKD_CPU_AVE"),
              std::vector<std::string>{" ZKD_CPU_AVE, 1, " + kT1 +
                                       ", 30.000, 10.000, 50.000, 10.000, 50.000, 2.000, 0.000, 0.000, 2.500"});
    EXPECT_EQ(Tagged(run.csv, "ZKD_PROCESSOR_AVE_0"),
              std::vector<std::string>{" ZKD_PROCESSOR_AVE_0, 1, " + kT1 +
                                       ", 0, 20.000, 20.000, 60.000, 0.000, 40.000, 0.000, 0.000, 0.000, 0.000"});
    // All parts 0: the sum counts as 1 and the processor is all busy.
    EXPECT_EQ(Tagged(run.csv, "ZKD_PROCESSOR_PEAK_1"),
              std::vector<std::string>{" ZKD_PROCESSOR_PEAK_1, 1, " + kT1 +
                                       ", 1, 0.000, 0.000, 0.000, 0.000, 100.000, 0.000, 0.000, 0.000, 0.000"});
    // Shares of the 80 % busy machine; the process without CPU gets no line.
    EXPECT_EQ(Tagged(run.csv, "ZKD_PROCESS"),
              (std::vector<std::string>{" ZKD_PROCESS, 1, " + kT1 + ", 2, , b, 20.000, 0.000, 20.000",
                                        " ZKD_PROCESS, 1, " + kT1 + ", 1, , a, 40.000, 20.000, 60.000"}));
}

TEST(ExportLinux, ASolarisDayAndALinuxDayEachWithTheirLines) {
    vtest::TempDir dir;
    vtest::ZkdFileBuilder sun(ZKD_LITTLE_ENDIAN);
    vtest::SolarisHeadOptions so;
    so.version = "P720";
    so.node = "mix";
    vtest::SolarisHead(sun, so);
    // In the Solaris file the time record is type 7, and it comes before the figures of its dump.
    sun.Data(vtest::SolarisLayout(7), {{701, static_cast<std::int64_t>(kMar1)}});
    sun.Data(vtest::SolarisLayout(1), {{101, 10}, {102, 5}, {103, 80}});
    sun.Save(dir.file("wqhsx_mix_2010Mar01.zkd-1"));
    auto o = Head("P300", 300, false);
    o.node = "mix";
    // The dump lies one day later, in agreement with the date in the name of the Linux file.
    auto lx = vtest::LinuxDumps(o, kMar1 + 86400, 1, [&](vtest::ZkdFileBuilder &b, int) {
        b.Data(vtest::LinuxLayout(1, 300, false), {{101, 7}});
    });
    lx.Save(dir.file("wqhl_mix_2010Mar02.zkd-1"));
    const auto run = RunExport(dir, "mix", "01-Mar-2010:00:00", "02-Mar-2010:23:59");
    ASSERT_EQ(run.result.status, 0) << run.result.err;
    // Each day keeps the form of its own platform. The Solaris line adds 10 + 5 = 15 and 15 + 80 =
    // 95, while the Linux line has a padded tag and fewer values. One tag therefore has two field
    // counts here, which PythonCsvCheck would report as a fault.
    EXPECT_EQ(Tagged(run.csv, "ZKD_CPU"),
              (std::vector<std::string>{" ZKD_CPU, 1, " + kT1 + ", 10, 5, 80, 0, 15, 80, 95",
                                        " ZKD_CPU       , 2, Tue Mar  2 00:00:00 2010, 7, 0, 0, 0, 7"}));
    // The interval number runs on across the files, so the Linux dump is 2 although it is the
    // first in its file. The Solaris line carries no number.
    EXPECT_EQ(Tagged(run.csv, "ZKD_INTERVAL"),
              (std::vector<std::string>{" ZKD_INTERVAL, " + kT1, " ZKD_INTERVAL, 2, Tue Mar  2 00:00:00 2010"}));
}

}  // namespace
