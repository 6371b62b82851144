// The collector file dump: kinds chosen by the -class text, the Solaris
// line layouts, and no dump of the other platforms.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <sstream>
#include <string>
#include <vector>

#include "di_cmdline.h"
#include "di_driver.h"
#include "di_readers.h"
#include "di_reports.h"
#include "lib_dates.h"
#include "test_support.h"
#include "zkd_fixture.h"
#include "zkd_fixture_unix.h"
#include "zkd_reader.h"

namespace {

// Writes one sample of the records the dump tests look at. Field numbers are the layout's number
// times 100 plus the field's place, so 605 belongs to layout 6. The time stamp is written first.
void DumpInterval(vtest::ZkdFileBuilder &f, std::time_t when) {
    f.Data(vtest::SolarisLayout(7), {{701, static_cast<std::int64_t>(when)}});
    f.Data(vtest::SolarisLayout(1), {{101, 2400}, {102, 1200}, {103, 8400}});
    f.Data(vtest::SolarisLayout(6), {{601, 0}, {605, 30}, {606, 10}, {607, 60}});
    f.Data(vtest::SolarisLayout(6), {{601, 1}});   // no times: no CPU line
    f.Data(vtest::SolarisLayout(2), {{201, "/dev/dsk/sd0"},
                                     {202, 600 * 8192},
                                     {203, 300 * 8192},
                                     {204, 600},
                                     {205, 300},
                                     {209, static_cast<std::int64_t>(30000000000LL)}});
    f.Data(vtest::SolarisLayout(3), {{303, 8192}, {341, 1000}});
    f.Data(vtest::SolarisLayout(4), {{401, 1}, {402, 100},
                                     {410, static_cast<std::int64_t>(3000000000LL)},
                                     {411, static_cast<std::int64_t>(3000000000LL)},
                                     {415, "oracle"},
                                     {421, "ora"},
                                     {422, 60}});
}

std::string WriteSeries(const vtest::TempDir &dir, const std::string &name, int interval = 60) {
    // The start of the name selects the byte order. The underscore counts: "wqhs_alpha" gives a
    // big-endian file, while "wqhsx_alpha" does not match and gives a little-endian one.
    vtest::ZkdFileBuilder f(name.rfind("wqhs_", 0) == 0 ? ZKD_BIG_ENDIAN : ZKD_LITTLE_ENDIAN);
    vtest::SolarisHead(f, {.node = "alpha", .interval = interval, .cpuCount = 2});
    const std::time_t first = vtest::LocalTime(2026, 12, 1, 10, 1, 0);
    // Four samples, one interval apart: with 60 seconds they are stamped 10:01, 10:02, 10:03 and
    // 10:04.
    for (int i = 0; i < 4; ++i) DumpInterval(f, first + static_cast<std::time_t>(i) * interval);
    const std::string path = dir.file(name);
    f.Save(path);
    return path;
}

// Runs one dump on construction and keeps its result. The request holds bare pointers to the
// strings and times stored here, so they are members and not locals of the constructor.
struct DumpRun {
    DiCmdLine request{};
    DiOptions options{};
    struct tm start {}, end {};
    std::string series, out, classes;
    int result = 0;

    DumpRun(const std::string &series_path, const std::string &out_path, const char *class_text, bool wide = false)
        : series(series_path), out(out_path), classes(class_text ? class_text : "") {
        DiRegisterReaders();
        // Years count from 1900 and months from 0, so this is 1 December 2026, 10:00, and the
        // window ends at 11:00 the same day.
        start.tm_year = 126, start.tm_mon = 11, start.tm_mday = 1, start.tm_hour = 10;
        end = start;
        end.tm_hour = 11;
        if (wide) --start.tm_year, ++end.tm_year;   // a year either side
        request.start_time = &start;
        request.end_time = &end;
        request.zkdunix_path = series.data();
        request.report_filename = out.data();
        // No class text must stay a null pointer; an empty string would be a different request.
        request.class_list = class_text ? classes.data() : nullptr;
        options.data_source = 5;
        result = diDump(&request, &options);
    }
};

// Counts the lines that start with the prefix. A kind's header line starts with the same tag as
// its data, so callers subtract 1 to get the data lines.
int CountPrefix(const std::string &text, const std::string &prefix) {
    std::istringstream in(text);
    std::string line;
    int n = 0;
    while (std::getline(in, line)) n += line.rfind(prefix, 0) == 0;
    return n;
}

TEST(Dump, SolarisLinesOfTheSelectedKinds) {
    vtest::TempDir dir;
    const std::string series = WriteSeries(dir, "wqhs_alpha_2026Dec01.zkd-1");
    DumpRun run(series, dir.file("dump.csv"), "sys,cpu,dsk,prc");
    ASSERT_EQ(1, run.result);
    const std::string dump = vtest::ReadFile(dir.file("dump.csv"));
    // Position 0 means that the dump opens with the system header, with nothing before it.
    EXPECT_EQ(0u, dump.find("ZKDSOLSYS,Time stamp,Overall CPU util,"));
    const int intervals = CountPrefix(dump, "ZKDSOLSYS,") - 1;
    ASSERT_GE(intervals, 1);
    // Processor 1 has no times and gets no line; the reader's first
    // interval may hold two samples of each record.
    EXPECT_GE(CountPrefix(dump, "ZKDSOLCPU,") - 1, intervals);
    EXPECT_LE(CountPrefix(dump, "ZKDSOLCPU,") - 1, intervals + 1);
    EXPECT_EQ(std::string::npos, dump.find("ZKDSOLCPU,01-Dec-2026 10:02:00,1,"));
    EXPECT_GE(CountPrefix(dump, "ZKDSOLDSK,") - 1, intervals);
    // The record holds "/dev/dsk/sd0", but the line gives the disk's name without its directory.
    EXPECT_NE(std::string::npos, dump.find(",\"sd0\","));
    EXPECT_NE(std::string::npos, dump.find(",\"oracle\",\"ora\","));
    EXPECT_EQ(0, CountPrefix(dump, "ZKDSOLNIC,"));
    EXPECT_EQ(0, CountPrefix(dump, "ZKDSOLFS,"));
}

TEST(Dump, ClassTextSelection) {
    vtest::TempDir dir;
    const std::string series = WriteSeries(dir, "wqhs_alpha_2026Dec01.zkd-1");
    // The cases cover a long class name, upper case, a short name and no text at all, which
    // selects as much as "ALL" does.
    struct Case {
        const char *classes;
        bool sys, dsk, prc;
    } cases[] = {
        {"system", true, false, false}, {"ALL", true, true, true}, {"prc", false, false, true},
        {nullptr, true, true, true},     {"DSK", false, true, false},
    };
    for (const Case &c : cases) {
        // The cases share one output file, so each run must also replace what the one before it
        // wrote.
        const std::string out = dir.file("sel.csv");
        DumpRun run(series, out, c.classes);
        const std::string dump = vtest::ReadFile(out);
        const char *label = c.classes ? c.classes : "(none)";
        // A header line is enough to count here: a kind that was not selected must leave not even
        // that.
        EXPECT_EQ(c.sys, CountPrefix(dump, "ZKDSOLSYS,") > 0) << label;
        EXPECT_EQ(c.dsk, CountPrefix(dump, "ZKDSOLDSK,") > 0) << label;
        EXPECT_EQ(c.prc, CountPrefix(dump, "ZKDSOLPRC,") > 0) << label;
    }
}

TEST(Dump, OurCollectorsFilesDumpAsSolarisByTheirBaseName) {
    vtest::TempDir dir;
    const std::string big = WriteSeries(dir, "wqhs_alpha_2026Dec01.zkd-1");
    const std::string x86 = WriteSeries(dir, "wqhsx_alpha_2026Dec01.zkd-1");
    // Both files hold the same samples, one in each byte order, so the two dumps must agree to the
    // last character.
    DumpRun sparc(big, dir.file("sparc.csv"), "all");
    DumpRun ours(x86, dir.file("x86.csv"), "all");
    EXPECT_EQ(1, ours.result);
    const std::string dump = vtest::ReadFile(dir.file("x86.csv"));
    EXPECT_EQ(0u, dump.find("ZKDSOLSYS,"));
    EXPECT_EQ(vtest::ReadFile(dir.file("sparc.csv")), dump);

    // A directory named like a prefix does not choose the layout: the file
    // is read as Tru64's, which has no dump, and none is written.
    ASSERT_EQ(0, ::mkdir(dir.file("wqhs_dir").c_str(), 0755));
    vtest::WriteFile(dir.file("wqhs_dir/alpha_2026Dec01.zkd-1"), vtest::ReadFile(x86));
    // The content is that of the file just dumped with success; the different result comes from
    // the base name, which lacks the prefix.
    DumpRun tru(dir.file("wqhs_dir/alpha_2026Dec01.zkd-1"), dir.file("tru.csv"), "all");
    EXPECT_EQ(0, tru.result);
    EXPECT_FALSE(vtest::FileExists(dir.file("tru.csv")));
}

TEST(Dump, OtherPlatformsAndSourcesGiveAnEmptyFile) {
    vtest::TempDir dir;

    DiCmdLine request{};
    std::string out = dir.file("host.csv");
    request.report_filename = out.data();
    DiOptions options{};
    options.data_source = 2;
    // The dump returns 0 for this source, yet the output file is there afterwards, with nothing in
    // it.
    EXPECT_EQ(0, diDump(&request, &options));
    EXPECT_EQ("", vtest::ReadFile(out));
}

}   // namespace

namespace {

// Counts commas and adds 1. Quotes are not looked at, so a comma inside a quoted name would count
// as well.
int CountFields(const std::string &line) {
    int n = 1;
    for (char c : line) n += c == ',';
    return n;
}

std::string FirstLine(const std::string &text, const std::string &prefix, int skip = 0) {
    std::istringstream in(text);
    std::string line;
    // The skip count goes down on matching lines alone, because the prefix is tested first. With
    // skip 0 the result is the header, with 1 the first data line, and with no such line an empty
    // string.
    while (std::getline(in, line))
        if (line.rfind(prefix, 0) == 0 && skip-- == 0) return line;
    return {};
}

// A process line ends with the interval in milliseconds: an interval of
// 3,000,000 seconds (beyond an int's range in milliseconds) comes out whole,
// not wrapped to a negative number.
TEST(Dump, ProcessIntervalBeyondAnIntComesOutWhole) {
    vtest::TempDir dir;
    // The samples lie nearly 35 days apart, outside the usual one-hour window, so the run below
    // asks for the wide one.
    const std::string series = WriteSeries(dir, "wqhs_alpha_2026Dec01.zkd-1", 3000000);
    DumpRun run(series, dir.file("dump.csv"), "prc", true);
    ASSERT_EQ(1, run.result);
    const std::string line = FirstLine(vtest::ReadFile(dir.file("dump.csv")), "ZKDSOLPRC,", 1);
    ASSERT_FALSE(line.empty());
    // 3,000,000 seconds times 1000 is 3,000,000,000, above an int's limit of 2,147,483,647. The
    // text from the last comma on is the line's final field.
    EXPECT_EQ(",3000000000", line.substr(line.rfind(',')));
}

TEST(Dump, WindowsNtLinesAndTheirHeaders) {
    // The reader keeps state between files, so it is reset before this file is read and again at
    // the end for the tests that follow.
    zkdNTResetReader();
    vtest::TempDir dir;
    const std::string path = vtest::WriteNtWinboxFile(dir.path());
    DumpRun run(path, dir.file("nt.csv"), "sys,prc,tcp,nic");
    ASSERT_EQ(1, run.result);
    const std::string dump = vtest::ReadFile(dir.file("nt.csv"));
    EXPECT_EQ(0u, dump.find("ZKDWINSYS,Time stamp,Number of CPUs,"));
    EXPECT_GE(CountPrefix(dump, "ZKDWINPRC,") - 1, 1);
    EXPECT_NE(std::string::npos, dump.find(",\"sqlservr\","));
    // The TCP header names the nine counters of its lines.
    const std::string header = FirstLine(dump, "ZKDWINTCP,");
    const std::string line = FirstLine(dump, "ZKDWINTCP,", 1);
    ASSERT_FALSE(line.empty());
    EXPECT_EQ(CountFields(header), CountFields(line));
    // The tag and the time stamp come before the nine counters, which makes 11 fields.
    EXPECT_EQ(2 + 9, CountFields(line));
    EXPECT_EQ(0, CountPrefix(dump, "ZKDWINNIC"));
    zkdNTResetReader();
}

TEST(Dump, SolarisNetworkLinesCarryTheirCounters) {
    vtest::TempDir dir;
    const std::string series = WriteSeries(dir, "wqhs_alpha_2026Dec01.zkd-1");
    // The text "tcpip" selects both the TCP and the IP lines. The series has no network records,
    // but each of the four kinds must still have a header and a line of matching length.
    DumpRun run(series, dir.file("net.csv"), "tcpip,udp,icmp");
    ASSERT_EQ(1, run.result);
    const std::string dump = vtest::ReadFile(dir.file("net.csv"));
    for (const char *tag : {"ZKDSOLTCP,", "ZKDSOLIP,", "ZKDSOLUDP,", "ZKDSOLICMP,"}) {
        const std::string header = FirstLine(dump, tag);
        ASSERT_FALSE(header.empty()) << tag;
        const std::string line = FirstLine(dump, tag, 1);
        ASSERT_FALSE(line.empty()) << tag;
        EXPECT_EQ(CountFields(header), CountFields(line)) << tag;
    }
}

}   // namespace

namespace {

// Splits at every comma, quoted or not. An empty field at the very end of a line is not returned.
std::vector<std::string> Fields(const std::string &line) {
    std::vector<std::string> fields;
    std::istringstream in(line);
    std::string field;
    while (std::getline(in, field, ',')) fields.push_back(field);
    return fields;
}

// The network record holds field 801 + k in slot k, the kernel's IP block
// (52 to 83 of the fields) with TCP "inErrs" and the UDP checksum errors
// and overflows inside it; each line takes its protocol's counters by name.
TEST(Dump, SolarisNetworkCountersComeFromTheirSlots) {
    vtest::TempDir dir;
    vtest::ZkdFileBuilder f(ZKD_BIG_ENDIAN);
    vtest::SolarisHead(f, {.node = "alpha", .interval = 60, .cpuCount = 2});
    const std::time_t first = vtest::LocalTime(2026, 12, 1, 10, 1, 0);
    for (int i = 0; i < 3; ++i) {
        DumpInterval(f, first + i * 60);
        // Counters are written as 60 times the expected rate, so over the 60-second interval 60 *
        // 7 comes out as 7.000000. Field 852 is a level and comes out undivided.
        f.Data(vtest::SolarisLayout(8), {{851, 60 * 2},    // halfopendrop
                                         {852, 1},         // forwarding, a level
                                         {875, 60 * 7},    // TCP inErrs
                                         {877, 60 * 4},    // IP inCksumErrs
                                         {881, 60 * 3},    // UDP inCksumErrs
                                         {883, 60 * 5},    // rawipInOverflows
                                         {884, 60 * 9},    // UDP inDatagrams
                                         {888, 60 * 6}});  // ICMP inMsgs
    }
    const std::string series = dir.file("wqhs_alpha_2026Dec01.zkd-1");
    f.Save(series);
    DumpRun run(series, dir.file("net.csv"), "tcpip,udp,icmp");
    ASSERT_EQ(1, run.result);
    const std::string dump = vtest::ReadFile(dir.file("net.csv"));
    const std::vector<std::string> tcp = Fields(FirstLine(dump, "ZKDSOLTCP,", 1));
    ASSERT_EQ(2u + 52u, tcp.size());
    // The 2 skips the tag and the time stamp. Field 851 sits in slot 50 and is also TCP's counter
    // 50, but counter 51 comes from field 875, well inside the IP block.
    EXPECT_EQ("2.000000", tcp[2 + 50]);
    EXPECT_EQ("7.000000", tcp[2 + 51]);
    const std::vector<std::string> ip = Fields(FirstLine(dump, "ZKDSOLIP,", 1));
    ASSERT_EQ(2u + 29u, ip.size());
    EXPECT_EQ("1.000000", ip[2 + 0]);
    // Field 877 is 25 places after 852, where the IP counters start, but TCP's field 875 lies
    // between and is left out, so it is IP counter 24.
    EXPECT_EQ("4.000000", ip[2 + 24]);
    EXPECT_EQ("5.000000", ip[2 + 28]);
    const std::vector<std::string> udp = Fields(FirstLine(dump, "ZKDSOLUDP,", 1));
    ASSERT_EQ(2u + 6u, udp.size());
    // UDP's first counter is field 881 from within the IP block, while its third, field 884, comes
    // from just after that block.
    EXPECT_EQ("3.000000", udp[2 + 0]);
    EXPECT_EQ("9.000000", udp[2 + 2]);
    const std::vector<std::string> icmp = Fields(FirstLine(dump, "ZKDSOLICMP,", 1));
    ASSERT_EQ(2u + 33u, icmp.size());
    EXPECT_EQ("6.000000", icmp[2 + 0]);
}

}   // namespace
