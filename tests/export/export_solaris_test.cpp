// tezo_export on Solaris collector series written for the test, in either
// byte order.
#include <cstring>
#include <functional>

#include <gtest/gtest.h>

#include "export_fixture.h"

using exporttest::Lines;
using exporttest::RunExport;
using exporttest::Tagged;

namespace {

// Builds collector files record by record, saves them in a temporary directory, runs the export on
// that directory and compares the CSV rows, exit status and messages with expected text. The tests
// share one path: a head naming the collector version, then the dump's records, then Save under a
// name that carries node, date and sequence number, then RunExport with the node and a time range.
// The file name prefix and the builder's byte order have to be chosen together. Dump times count
// in seconds from this local midnight, which is also the start of the exported range.
const std::time_t kMar1 = vtest::LocalTime(2010, 3, 1, 0, 0, 0);

// Node h has to match the node passed to RunExport and the one inside the file names. The interval
// of 60 is the divisor behind the per-second figures of the formatted lines. A gmt value is in
// seconds and moves the printed times, as the 3600 case below shows.
vtest::SolarisHeadOptions Head(const std::string &version, int gmt = 0) {
    vtest::SolarisHeadOptions o;
    o.version = version;
    o.node = "h";
    o.gmtOffset = gmt;
    o.interval = 60;
    return o;
}

// A P300/P720 process record (the layout the older collectors wrote).
std::string OldProcess(const vtest::ZkdFileBuilder &f, int pid, double user, double sys, const std::string &command,
                       const std::string &username) {
    // The bit pattern of the double is copied into an integer and written through the same I64 as
    // the counters, so it follows the builder's treatment of 64-bit values. memcpy does this
    // without breaking the aliasing rules.
    auto dbl = [&](double v) {
        std::int64_t bits;
        std::memcpy(&bits, &v, 8);
        return f.I64(bits);
    };
    // The order of the fields is the whole format here, because nothing in the body names them.
    // The distinct numbers show where a field lands: the exported row gives sys before user, 0.250
    // then 1.500 with the sum 1.750, and writes 14 ahead of 13.
    std::string p = f.I32(0) + f.I32(pid) + f.I32(0) + f.I32(0) + f.I32(0) + f.I32(1) + f.I32(0) + f.I32(0) + f.I32(3) +
                    dbl(user) + dbl(sys) + dbl(0) + f.I64(11) + f.I64(12) + vtest::ZkdFileBuilder::Text(command) +
                    f.I64(13) + f.I64(14) + f.I64(0) + f.I64(0) + f.I64(15) + vtest::ZkdFileBuilder::Text(username) +
                    f.I32(0) + f.I32(60) + vtest::ZkdFileBuilder::Text("x");
    return p;
}

// The first series: configuration, a CPU record and an interval.
void WriteCpuSeries(const std::string &path, ZkdByteOrder order, int gmt = 0) {
    // The CPU record goes in ahead of the interval record, the reverse of the dumps in the later
    // tests. The expected ZKD_CPU row still bears interval 1 and that interval's time, so the
    // pairing must not hang on which of the two comes first.
    vtest::ZkdFileBuilder f(order);
    vtest::SolarisHead(f, Head("P720", gmt));
    f.Data(vtest::SolarisLayout(1), {{101, 10}, {102, 5}, {103, 80}, {109, 5}});
    f.Data(vtest::SolarisLayout(7), {{701, static_cast<std::int64_t>(kMar1)}});
    f.Save(path);
}

TEST(ExportSolaris, P720SeriesGivesTheLinesInEitherByteOrder) {
    // The whole CSV is compared, headings included. The CPU row ends in three derived figures: 10
    // + 5 = 15, then 80, then 15 + 80 = 95. The fourth input, 109 with its 5, is printed but stays
    // out of the sums.
    const std::string expected = std::string(exporttest::kRawHeadings) +
                                 " ZKD_CONFIG, h, 1048576, 2, \"SUNW,Sun-Fire-V240\", SunOS, 5.9 Generic, "
                                 "h.example.com, Tezo Ruzidoz for Solaris, P720, 0, 0, 500, 60\n"
                                 " ZKD_INTERVAL, Mon Mar  1 00:00:00 2010\n"
                                 " ZKD_CPU, 1, Mon Mar  1 00:00:00 2010, 10, 5, 80, 5, 15, 80, 95\n"
                                 " ZKD_SYSCALL, 0, 0, 0, 0, 0\n";
    // RunExport is told the node and the range but not the byte order, so the exporter has to work
    // that out from what it finds in the directory. The upper-case prefix covers the same
    // little-endian content under a differently written name.
    for (const char *name : {"wqhs_h_2010Mar01.zkd-1", "wqhsx_h_2010Mar01.zkd-1", "WQHSX_h_2010Mar01.zkd-1"}) {
        SCOPED_TRACE(name);
        vtest::TempDir dir;
        const std::string base = name;
        const bool little = base.starts_with("wqhsx_") || base.starts_with("WQHSX_");
        WriteCpuSeries(dir.file(name), little ? ZKD_LITTLE_ENDIAN : ZKD_BIG_ENDIAN);
        const auto run = RunExport(dir, "h", "01-Mar-2010:00:00", "01-Mar-2010:23:59");
        ASSERT_EQ(run.result.status, 0) << run.result.err;
        EXPECT_EQ(run.csv, expected);
        EXPECT_NE(run.result.out.find("Total records: 1 \n"), std::string::npos) << run.result.out;
    }
}

// Totals of counters are written whole: figures whose sum no 64-bit integer
// holds (a fuzzer's find) are not wrapped round.
TEST(ExportSolaris, TotalsOfHugeCountersAreWrittenWhole) {
    vtest::TempDir dir;
    vtest::ZkdFileBuilder f(ZKD_BIG_ENDIAN);
    vtest::SolarisHead(f, Head("P720"));
    // Adding 5 to INT64_MAX gives 9223372036854775812, which a signed 64-bit sum cannot hold, and
    // adding 80 more gives 9223372036854775892. Both totals are expected digit for digit, which
    // also rules out a detour through a double.
    f.Data(vtest::SolarisLayout(1), {{101, INT64_MAX}, {102, 5}, {103, 80}, {109, 5}});
    f.Data(vtest::SolarisLayout(7), {{701, static_cast<std::int64_t>(kMar1)}});
    f.Save(dir.file("wqhs_h_2010Mar01.zkd-1"));
    const auto run = RunExport(dir, "h", "01-Mar-2010:00:00", "01-Mar-2010:23:59");
    ASSERT_EQ(run.result.status, 0) << run.result.err;
    EXPECT_EQ(Tagged(run.csv, "ZKD_CPU"),
              std::vector<std::string>{" ZKD_CPU, 1, Mon Mar  1 00:00:00 2010, 9223372036854775807, 5, 80, 5, "
                                       "9223372036854775812, 80, 9223372036854775892"});
}

TEST(ExportSolaris, CollectorOffsetShiftsTheTimeText) {
    vtest::TempDir dir;
    // The interval record still says midnight; the 3600 seconds in the head alone move the text to
    // 01:00:00. The shifted time stays inside the requested day, so this test says nothing about
    // how the offset bears on the range limits.
    WriteCpuSeries(dir.file("wqhs_h_2010Mar01.zkd-1"), ZKD_BIG_ENDIAN, 3600);
    const auto run = RunExport(dir, "h", "01-Mar-2010:00:00", "01-Mar-2010:23:59");
    ASSERT_EQ(run.result.status, 0) << run.result.err;
    EXPECT_EQ(Tagged(run.csv, "ZKD_INTERVAL"), std::vector<std::string>{" ZKD_INTERVAL, Mon Mar  1 01:00:00 2010"});
}

// One P720 dump of every kind: processors, disks and processes newest first,
// the network and memory lines with their separators, texts quoted where
// they hold a comma.
TEST(ExportSolaris, P720DumpWritesEveryKindInOrder) {
    vtest::TempDir dir;
    vtest::ZkdFileBuilder f(ZKD_LITTLE_ENDIAN);
    vtest::SolarisHead(f, Head("P720"));
    f.Data(vtest::SolarisLayout(7), {{701, static_cast<std::int64_t>(kMar1)}});
    f.Data(vtest::SolarisLayout(1), {{101, 1}, {102, 2}, {103, 3}, {108, 9}});
    f.Data(vtest::SolarisLayout(6),
           {{601, 0}, {603, "sparc"}, {604, "v9"}, {605, 20}, {606, 20}, {607, 60}, {614, 1200}});
    // This processor has no texts and a single non-zero counter, so its row shows how absent
    // values print: empty places for the two texts and 0 for the numbers. Being written second, it
    // is expected ahead of processor 0.
    f.Data(vtest::SolarisLayout(6), {{601, 1}, {605, 1}});
    for (const char *disk : {"sd0", "sd1", "sd2"}) f.Data(vtest::SolarisLayout(2), {{201, disk}, {204, 7}});
    f.Data(vtest::SolarisLayout(12), {{1201, "/dev/dsk/c0t0d0s0"}, {1202, "/"}, {1203, 8192}});
    // The body is built by hand and passed to Record because this version keeps its process texts
    // in the middle of the fixed fields. The comma in the command forces quotes around that one
    // column.
    f.Record(4, OldProcess(f, 42, 1.5, 0.25, "/usr/bin/grep a,b", "root"));
    // The value 500 is expected in both ZKD_IP and ZKD_IP_IN, so one field can serve two lines.
    // The series has no separate TCP record, yet a ZKD_TCP line is expected as well.
    f.Data(vtest::SolarisLayout(8), {{852, 1}, {853, 64}, {854, 500}, {861, 400}});
    // One record of this kind feeds several lines: 8192 goes to ZKD_MEMORY, 100, 50, 6 and 7 to
    // ZKD_SWAP, 31 and 37 to ZKD_FAULTS. Distinct values make a swapped column visible.
    f.Data(vtest::SolarisLayout(3), {{301, 100}, {302, 50}, {303, 8192}, {340, 6}, {341, 7}, {331, 31}, {337, 37}});
    f.Data(vtest::SolarisLayout(15), {{1501, "hme0"}, {1502, 1}, {1508, 7}});
    f.Save(dir.file("wqhsx_h_2010Mar01.zkd-1"));

    const auto run = RunExport(dir, "h", "01-Mar-2010:00:00", "01-Mar-2010:23:59");
    ASSERT_EQ(run.result.status, 0) << run.result.err;
    const std::string t = "Mon Mar  1 00:00:00 2010";
    EXPECT_EQ(Tagged(run.csv, "ZKD_PROCESSOR"),
              (std::vector<std::string>{
                  " ZKD_PROCESSOR , 1, " + t + ", 1, 1, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0,  , , 0",
                  " ZKD_PROCESSOR , 1, " + t + ", 0, 20, 20, 60, 0, 40, 100, 0, 0, 0, 0, 0,  sparc, v9, 1200"}));
    const auto disks = Tagged(run.csv, "ZKD_DISK");
    // Stops the test here if the count is off, since the next checks index entries 0 and 2
    // directly.
    ASSERT_EQ(disks.size(), 3u);
    EXPECT_EQ(disks[0], " ZKD_DISK      , 1, " + t + ", sd2, 0, 0, 7, 0, 0, 0, 0, 0, 0, 0");
    EXPECT_NE(disks[2].find(" sd0,"), std::string::npos);
    EXPECT_EQ(Tagged(run.csv, "ZKD_FILESYS"),
              std::vector<std::string>{" ZKD_FILESYS   , 1, " + t + ", /dev/dsk/c0t0d0s0, /, 8192, 0, 0, 0, 0, 0, 0"});
    EXPECT_EQ(Tagged(run.csv, "ZKD_PROCESS"),
              std::vector<std::string>{" ZKD_PROCESS   , 1, " + t +
                                       ", 42, 1, 3, root, \"/usr/bin/grep a,b\", 0.250, 1.500, 1.750, 11, 12, 14, 13, "
                                       "15, 60"});
    EXPECT_EQ(Tagged(run.csv, "ZKD_IP"), std::vector<std::string>{" ZKD_IP, 1, " + t + ", 500, 400"});
    EXPECT_EQ(Tagged(run.csv, "ZKD_IP_IN"),
              std::vector<std::string>{" ZKD_IP_IN, 1, " + t + ", 500, 0, 0, 0, 0, 0, 0, 1 , 64"});
    EXPECT_EQ(Tagged(run.csv, "ZKD_TCP").size(), 1u);
    EXPECT_EQ(Tagged(run.csv, "ZKD_MEMORY"),
              std::vector<std::string>{" ZKD_MEMORY    , 1, " + t + ", 0 , 8192 , 0 , 0 , 0 , 0 , 0 , 0"});
    EXPECT_EQ(Tagged(run.csv, "ZKD_SWAP"), std::vector<std::string>{" ZKD_SWAP, 1, " + t + ", 100,  50,  6 , 7"});
    EXPECT_EQ(Tagged(run.csv, "ZKD_FAULTS"),
              std::vector<std::string>{" ZKD_FAULTS, 1, " + t + ", 31 , 0 , 37 , 0 , 0 , 0 , 0 , 0 , 0"});
    // The paging line ends in a blank after its last figure. Readers of the format may compare
    // whole lines, so trimming that blank counts as a change of output.
    EXPECT_EQ(Tagged(run.csv, "ZKD_PAGING").at(0).back(), ' ');
    EXPECT_EQ(Tagged(run.csv, "ZKD_NIC"),
              std::vector<std::string>{" ZKD_NIC, 1, " + t + ", hme0, 1, 0, 0, 0, 0, 0, 7"});

    // The kinds in the platform's order.
    std::vector<std::string> tags;
    const auto lines = Lines(run.csv);
    // Starts at 3 because the first three lines are headings. The tag is the text between the
    // leading blank and the first comma, with padding removed: \" ZKD_DISK      , 1\" gives
    // ZKD_DISK.
    for (std::size_t i = 3; i < lines.size(); ++i) {
        std::string tag = lines[i].substr(1, lines[i].find(',') - 1);
        while (!tag.empty() && tag.back() == ' ') tag.pop_back();
        // Only neighbouring repeats are folded, so the three disk rows count once, while a kind
        // that turned up again further down would appear twice and fail the comparison.
        if (tags.empty() || tags.back() != tag) tags.push_back(tag);
    }
    EXPECT_EQ(tags, (std::vector<std::string>{
                        "ZKD_CONFIG",  "ZKD_INTERVAL", "ZKD_CPU",      "ZKD_SYSCALL",  "ZKD_PROCESSOR", "ZKD_MEMORY",
                        "ZKD_SWAP",    "ZKD_MEM_MISC", "ZKD_PAGING",   "ZKD_FAULTS",   "ZKD_DISK",      "ZKD_FILESYS",
                        "ZKD_PROCESS", "ZKD_TCP",      "ZKD_TCP_CONN", "ZKD_TCP_OUT",  "ZKD_TCP_IN",    "ZKD_TCP_MISC",
                        "ZKD_IP",      "ZKD_IP_IN",    "ZKD_IP_OUT",   "ZKD_IP_FRAGS", "ZKD_IP_MISC",   "ZKD_UDP",
                        "ZKD_ICMP",    "ZKD_ICMP_IN",  "ZKD_ICMP_OUT", "ZKD_ICMP_ERR", "ZKD_NIC"}));
    // The reply has to carry the same row count as Lines finds, so the quoted comma in the process
    // command must not upset a CSV reader.
    EXPECT_EQ(exporttest::PythonCsvCheck(dir.file("out.csv")), "ok " + std::to_string(Lines(run.csv).size()) + "\n");
}

// A P730 series with -format: system statistics and their peak, the CPU,
// processor and process lines as shares. The third dump, like the second,
// has no system statistics: the second is not the last of its file, so it
// is not taken for a dump cut short.
TEST(ExportSolaris, P730FormattedLines) {
    vtest::TempDir dir;
    vtest::ZkdFileBuilder f(ZKD_LITTLE_ENDIAN);
    vtest::SolarisHead(f, Head("P730"));
    for (int i = 0; i < 3; ++i) {
        f.Data(vtest::SolarisLayout(7), {{701, static_cast<std::int64_t>(kMar1 + 60 * i)}});
        // The four shares 30, 10, 50 and 10 add up to 100, so they print unchanged. The other two
        // are scaled: 3600 over 60 seconds gives 60.000, and 150 hundredths give 1.500.
        f.Data(vtest::SolarisLayout(1), {{101, 30}, {102, 10}, {103, 50}, {109, 10}, {108, 3600}, {112, 150}});
        f.Data(vtest::SolarisLayout(6), {{601, 0}, {605, 20}, {606, 20}, {607, 60}});
        f.Data(vtest::SolarisLayout(6), {{601, 1}, {607, 100}});
        // Together with the memory size in the head, this page size is what makes the memory
        // percentage computable. The next test leaves the record out and expects 0.000.
        f.Data(vtest::SolarisLayout(3), {{303, 8192}});
        // The times of both processes add up to 3 + 1 + 1 + 3 = 8, and the machine is 50 % busy.
        // Process a therefore gets 3 / 8 of 50 = 18.750 and 1 / 8 of 50 = 6.250, together 25.000;
        // process b has the two the other way round.
        f.Data(vtest::SolarisLayout(4), {{402, 1}, {415, "a"}, {410, 3}, {411, 1}, {423, 59}});
        f.Data(vtest::SolarisLayout(4), {{402, 2}, {415, "b"}, {410, 1}, {411, 3}});
        if (i == 0) {
            // Busy share is field 1 over field 2: 50 / 100 gives 50.000 here, and 50 / 200 gives
            // 25.000 in the peak record below. Field 3 is divided by 100, and field 4 by the 60
            // seconds for the average: 600 becomes 10.000.
            f.Data(vtest::SolarisLayout(16), {{1, 50}, {2, 100}, {3, 150}, {4, 600}, {8, 7}});
            // DataAs stores the fields of layout 16 under record type 26, which comes out as the
            // peak line. There the 600 stays 600.000, since a peak is already a rate and not a
            // count over the interval.
            f.DataAs(26, vtest::SolarisLayout(16), {{1, 50}, {2, 200}, {3, 150}, {4, 600}, {8, 7}});
        }
    }
    f.Save(dir.file("wqhsx_h_2010Mar01.zkd-1"));
    const auto run = RunExport(dir, "h", "01-Mar-2010:00:00", "01-Mar-2010:23:59", {"-format"});
    ASSERT_EQ(run.result.status, 0) << run.result.err;
    const std::string t1 = "Mon Mar  1 00:00:00 2010", t2 = "Mon Mar  1 00:01:00 2010",
                      t3 = "Mon Mar  1 00:02:00 2010";
    // 1 GB of memory, nothing free: 100 % used.
    EXPECT_EQ(
        Tagged(run.csv, "ZKD_SYSSTAT_AVE"),
        std::vector<std::string>{" ZKD_SYSSTAT_AVE, 1, " + t1 + ", 50.000, 1.500, 10.000, 0.000, 0.000, 100.000, 7"});
    // The peak line repeats in later intervals and is not divided.
    EXPECT_EQ(Tagged(run.csv, "ZKD_SYSSTAT_PEAK"),
              (std::vector<std::string>{
                  " ZKD_SYSSTAT_PEAK, 1, " + t1 + ", 25.000, 1.500, 600.000, 0.000, 0.000, 100.000, 7",
                  " ZKD_SYSSTAT_PEAK, 2, " + t2 + ", 25.000, 1.500, 600.000, 0.000, 0.000, 100.000, 7",
                  " ZKD_SYSSTAT_PEAK, 3, " + t3 + ", 25.000, 1.500, 600.000, 0.000, 0.000, 100.000, 7"}));
    EXPECT_EQ(Tagged(run.csv, "ZKD_CPU_AVE").at(0),
              " ZKD_CPU_AVE, 1, " + t1 +
                  ", 30.000, 10.000, 50.000, 10.000, 60.000, 0.000, 0.000, 0.000, 0.000, 0.000, 1.500, 0.000, 0.000");
    EXPECT_EQ(Tagged(run.csv, "ZKD_PROCESSOR_AVE_1").at(0),
              " ZKD_PROCESSOR_AVE_1, 1, " + t1 + ", 1, 0.000, 0.000, 100.000, 0.000, 0.000");
    EXPECT_EQ(Tagged(run.csv, "ZKD_PROCESSOR_AVE_0").at(0),
              " ZKD_PROCESSOR_AVE_0, 1, " + t1 + ", 0, 20.000, 20.000, 60.000, 0.000, 40.000");
    // Shares of the 50 % busy machine; without a system-statistics record
    // in the second interval they are 0.
    EXPECT_EQ(
        Tagged(run.csv, "ZKD_PROCESS"),
        (std::vector<std::string>{" ZKD_PROCESS, 1, " + t1 + ", 2, 0, , b, 6.250, 18.750, 25.000, 0, 0, 0, 0, 0, 0",
                                  " ZKD_PROCESS, 1, " + t1 + ", 1, 0, , a, 18.750, 6.250, 25.000, 0, 0, 0, 0, 0, 59",
                                  " ZKD_PROCESS, 2, " + t2 + ", 2, 0, , b, 0.000, 0.000, 0.000, 0, 0, 0, 0, 0, 0",
                                  " ZKD_PROCESS, 2, " + t2 + ", 1, 0, , a, 0.000, 0.000, 0.000, 0, 0, 0, 0, 0, 59",
                                  " ZKD_PROCESS, 3, " + t3 + ", 2, 0, , b, 0.000, 0.000, 0.000, 0, 0, 0, 0, 0, 0",
                                  " ZKD_PROCESS, 3, " + t3 + ", 1, 0, , a, 0.000, 0.000, 0.000, 0, 0, 0, 0, 0, 59"}));
    EXPECT_NE(run.csv.find("ZKD_SYSSTAT_HEADER, interval, time, cpu_util,"), std::string::npos);
    // The total counts the three intervals, not the rows or the records, and shows that the last
    // dump was kept.
    EXPECT_NE(run.result.out.find("Total records: 3 \n"), std::string::npos);
}

TEST(ExportSolaris, P730RawLinesAndNoPageSizeMeansNoMemoryFigure) {
    vtest::TempDir dir;
    vtest::ZkdFileBuilder f(ZKD_BIG_ENDIAN);
    vtest::SolarisHead(f, Head("P730"));
    f.Data(vtest::SolarisLayout(7), {{701, static_cast<std::int64_t>(kMar1)}});
    f.Data(vtest::SolarisLayout(16), {{1, 50}, {2, 200}, {3, 150}, {4, 600}, {8, 7}});
    f.Data(vtest::SolarisLayout(1), {{101, 30}, {102, 10}, {103, 50}, {109, 10}, {108, 9}});
    // Type 23 with the layout of type 6 is a processor's peak. Its id 3 becomes part of the tag,
    // ZKD_PROCESSOR_PEAK_3, and is repeated as the first value of the row.
    f.DataAs(23, vtest::SolarisLayout(6), {{601, 3}, {603, "f"}, {604, "p"}, {612, 5}});
    f.Save(dir.file("wqhs_h_2010Mar01.zkd-1"));
    const std::string t = "Mon Mar  1 00:00:00 2010";
    {
        const auto run = RunExport(dir, "h", "01-Mar-2010:00:00", "01-Mar-2010:23:59", {"-format"});
        ASSERT_EQ(run.result.status, 0) << run.result.err;
        EXPECT_EQ(
            Tagged(run.csv, "ZKD_SYSSTAT_AVE"),
            std::vector<std::string>{" ZKD_SYSSTAT_AVE, 1, " + t + ", 25.000, 1.500, 10.000, 0.000, 0.000, 0.000, 7"});
    }
    // The same file is exported again without -format, so differences from the block above come
    // from that option alone: 50 and 200 now appear as stored instead of as 25.000.
    const auto run = RunExport(dir, "h", "01-Mar-2010:00:00", "01-Mar-2010:23:59");
    ASSERT_EQ(run.result.status, 0) << run.result.err;
    EXPECT_EQ(Tagged(run.csv, "ZKD_SYSSTAT_AVE"),
              std::vector<std::string>{" ZKD_SYSSTAT_AVE, 1, " + t + ", 50, 200, 150, 600, 0, 0, 0, 7"});
    // The raw P730 line has no derived sums, unlike the P720 one. After the four shares comes
    // field 108 with its 9.
    EXPECT_EQ(Tagged(run.csv, "ZKD_CPU"),
              std::vector<std::string>{" ZKD_CPU, 1, " + t + ", 30, 10, 50, 10, 9, 0, 0, 0, 0"});
    EXPECT_EQ(Tagged(run.csv, "ZKD_PROCESSOR_PEAK_3"),
              std::vector<std::string>{" ZKD_PROCESSOR_PEAK_3, 1, " + t + ", 3, 0, 0, 0, 0, 0, 0, 0, 0, 5,  f, p, 0"});
}

TEST(ExportSolaris, EveryFileOfADayInOrder) {
    vtest::TempDir dir;
    for (int n : {1, 2}) {
        vtest::ZkdFileBuilder f(ZKD_LITTLE_ENDIAN);
        vtest::SolarisHead(f, Head("P720"));
        // An hour between the files puts their intervals at 01:00 and 02:00, and the value n in
        // the CPU record tells which file a row came from.
        f.Data(vtest::SolarisLayout(7), {{701, static_cast<std::int64_t>(kMar1 + 3600 * n)}});
        f.Data(vtest::SolarisLayout(1), {{101, n}});
        f.Save(dir.file("wqhsx_h_2010Mar01.zkd-" + std::to_string(n)));
    }
    const auto run = RunExport(dir, "h", "01-Mar-2010:00:00", "01-Mar-2010:23:59");
    ASSERT_EQ(run.result.status, 0) << run.result.err;
    // Interval numbers run on across files: the first dump of the second file is number 2, not 1
    // again. The configuration line, in contrast, is written once for each file.
    EXPECT_EQ(Tagged(run.csv, "ZKD_CPU"),
              (std::vector<std::string>{" ZKD_CPU, 1, Mon Mar  1 01:00:00 2010, 1, 0, 0, 0, 1, 0, 1",
                                        " ZKD_CPU, 2, Mon Mar  1 02:00:00 2010, 2, 0, 0, 0, 2, 0, 2"}));
    EXPECT_EQ(Tagged(run.csv, "ZKD_CONFIG").size(), 2u);
}

// Damaged files fail the run and leave no CSV file; a torn tail is passed
// over with a warning and the rest is exported.
TEST(ExportSolaris, DamagedFilesAndTornTails) {
    // Each case appends one bad record to the same good beginning through spoil. The message is
    // looked for in the error output whatever the status, as a warning goes there too.
    struct Case {
        const char *what;
        std::function<void(vtest::ZkdFileBuilder &)> spoil;
        int status;
        const char *message;
    };
    // The first two declare lengths that do not fit the bodies, 4 for 8 bytes and 100000 for 64.
    // The third keeps the first byte of the encoded \"sd0\" but follows it with just two
    // characters, so the text claims more than the body has.
    const Case cases[] = {
        {"length 4", [](vtest::ZkdFileBuilder &f) { f.RecordWithLength(4, 1, std::string(8, '\0')); }, 1,
         "damaged record at offset"},
        {"length 100000", [](vtest::ZkdFileBuilder &f) { f.RecordWithLength(100000, 1, std::string(64, '\0')); }, 1,
         "length 100000"},
        {"text past the body",
         [](vtest::ZkdFileBuilder &f) { f.Record(2, vtest::ZkdFileBuilder::Text("sd0").substr(0, 1) + "sd"); }, 1,
         "a text runs past the end of the record"},
        {"torn tail",
         [](vtest::ZkdFileBuilder &f) {
             const std::size_t at = f.size();
             f.Data(vtest::SolarisLayout(1), {{101, 99}});
             // Leaves 20 bytes of the record just added, so the file ends inside it. Its value 99
             // must not reach the CSV.
             f.Truncate(at + 20);
         },
         0, "VANTREL-WARNING  Collector file "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        vtest::TempDir dir;
        vtest::ZkdFileBuilder f(ZKD_LITTLE_ENDIAN);
        vtest::SolarisHead(f, Head("P720"));
        f.Data(vtest::SolarisLayout(7), {{701, static_cast<std::int64_t>(kMar1)}});
        f.Data(vtest::SolarisLayout(1), {{101, 10}});
        // Taken before spoil runs, so it is the position where the bad record begins. That start,
        // and not the place where reading gave up, is what the messages have to quote.
        const long offset = static_cast<long>(f.size());
        c.spoil(f);
        f.Save(dir.file("wqhsx_h_2010Mar01.zkd-1"));
        const auto run = RunExport(dir, "h", "01-Mar-2010:00:00", "01-Mar-2010:23:59");
        EXPECT_EQ(run.result.status, c.status) << run.result.err;
        EXPECT_NE(run.result.err.find(c.message), std::string::npos) << run.result.err;
        EXPECT_NE(run.result.err.find("wqhsx_h_2010Mar01.zkd-1"), std::string::npos) << run.result.err;
        EXPECT_NE(run.result.err.find("offset " + std::to_string(offset)), std::string::npos) << run.result.err;
        if (c.status == 0) {
            EXPECT_NE(run.result.err.find(" ends inside its last record (offset " + std::to_string(offset) + ")"),
                      std::string::npos)
                << run.result.err;
        }
        EXPECT_EQ(run.written, c.status == 0);
        if (c.status == 0) {
            // The row shows 10 from the whole record, which proves that the torn one neither
            // replaced it nor added to it.
            EXPECT_EQ(Tagged(run.csv, "ZKD_CPU"),
                      std::vector<std::string>{" ZKD_CPU, 1, Mon Mar  1 00:00:00 2010, 10, 0, 0, 0, 10, 0, 10"});
        }
        // On failure the collector file is alone in the directory, so no temporary or half-written
        // output may remain. On success the CSV file is the second entry.
        EXPECT_EQ(exporttest::DirEntries(dir.path()).size(), c.status ? 1u : 2u);
    }
}

// A collector killed (or out of disk space) mid-dump leaves whole records but
// a last dump cut short: it is left out with the analyzer's warning, so the
// rows are those of the series without it, whether the series ends there or
// the collector's next file goes on.
TEST(ExportSolaris, ACutLastDumpIsLeftOut) {
    // `dumps` whole dumps from minute `first`, then with `cut` one holding
    // only its interval and metric records.
    auto write = [](const std::string &path, int first, int dumps, bool cut) {
        vtest::ZkdFileBuilder f(ZKD_LITTLE_ENDIAN);
        vtest::SolarisHead(f, Head("P720"));
        // With first 0, dumps 4 and cut set, i runs from 0 to 4: minutes 0 to 3 are whole, and
        // minute 4 ends at the break after two records.
        for (int i = first; i < first + dumps + (cut ? 1 : 0); ++i) {
            f.Data(vtest::SolarisLayout(7), {{701, static_cast<std::int64_t>(kMar1 + 60 * i)}});
            // The values change with i, so a row from the cut dump would differ from its
            // neighbours, for example 1004 after 1003, and could not pass for a repeat.
            f.Data(vtest::SolarisLayout(3), {{303, 8192}, {341, 1000 + i}});
            if (i == first + dumps) break;
            f.Data(vtest::SolarisLayout(1), {{101, 6 * (i + 1)}, {102, 3}});
            f.Data(vtest::SolarisLayout(4), {{402, 100}, {413, 10 + i}, {415, "db"}, {422, 60}});
        }
        f.Save(path);
    };
    for (const bool restarted : {false, true}) {
        SCOPED_TRACE(restarted ? "the series goes on" : "the end of the series");
        vtest::TempDir whole, cut;
        write(whole.file("wqhsx_h_2010Mar01.zkd-1"), 0, 4, false);
        write(cut.file("wqhsx_h_2010Mar01.zkd-1"), 0, 4, true);
        if (restarted) {
            // Starting at minute 10 keeps the second file later than both the whole and the cut
            // version of the first.
            write(whole.file("wqhsx_h_2010Mar01.zkd-2"), 10, 3, false);
            write(cut.file("wqhsx_h_2010Mar01.zkd-2"), 10, 3, false);
        }
        const auto expected = RunExport(whole, "h", "01-Mar-2010:00:00", "01-Mar-2010:23:59");
        const auto run = RunExport(cut, "h", "01-Mar-2010:00:00", "01-Mar-2010:23:59");
        ASSERT_EQ(expected.result.status, 0) << expected.result.err;
        ASSERT_EQ(run.result.status, 0) << run.result.err;
        EXPECT_EQ(expected.result.err.find("cut short"), std::string::npos) << expected.result.err;
        // The interval record is not counted as a kind. A whole dump has types 3, 1 and 4, the cut
        // one has type 3, hence 1 of 3.
        EXPECT_NE(run.result.err.find("VANTREL-WARNING  The last dump of collector file " +
                                      cut.file("wqhsx_h_2010Mar01.zkd-1") + " was cut short (1 of its 3 kinds of "
                                                                            "records); it is left out"),
                  std::string::npos)
            << run.result.err;
        // Four whole dumps, plus three when a second file follows; the cut dump adds no interval
        // line.
        EXPECT_EQ(Tagged(run.csv, "ZKD_INTERVAL").size(), restarted ? 7u : 4u);
        // Equality of the full text also covers the numbering: the next file has to go on with
        // interval 5, as if the cut dump had not taken a number.
        EXPECT_EQ(run.csv, expected.csv);
    }
}

}  // namespace
