// The tabular report: its column engine and its pages, checked against
// golden files written from model fixtures.
#include <gtest/gtest.h>

#include <cmath>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "di_cmdline.h"
#include "di_model.h"
#include "di_reports.h"
#include "lib_memory.h"
#include "report_model.h"
#include "test_support.h"

namespace {

// The report with its title line (the time of writing) replaced.
std::string Stable(const std::string &report) {
    // Only the second line is replaced, so the line count still takes part in the comparison. Each
    // line gets a newline back, even a last one that had none.
    std::istringstream in(report);
    std::string line, out;
    int n = 0;
    while (std::getline(in, line)) {
        if (++n == 2) line = "<title>";
        out += line + "\n";
    }
    return out;
}

void ExpectGolden(const std::string &name, const std::string &actual) {
    vtest::ExpectGolden("tests/reports/golden/" + name, actual);
}

// The report is written to the current directory, so this guard moves the process there and back
// when its scope ends. The directory belongs to the whole process, so guards must be nested, not
// overlapped.
class CwdGuard {
public:
    explicit CwdGuard(const std::string &dir) {
        char buffer[4096];
        // If the old directory cannot be read, "." makes the later return a change to wherever the
        // process then is.
        old_ = getcwd(buffer, sizeof buffer) ? buffer : ".";
        // A constructor cannot use the ASSERT macros, which return a value-less result from the
        // function, so the failure is recorded and the test goes on.
        if (chdir(dir.c_str()) != 0) ADD_FAILURE() << dir;
    }
    ~CwdGuard() { (void)!chdir(old_.c_str()); }

private:
    std::string old_;
};

// The command line points at the start time and host held in the same object. Pass it by
// reference: a copy would still point into the original.
struct Request {
    DiCmdLine cmd{};
    struct tm start {};
    char host[32] = "host1";
    Request() {
        // A struct tm counts years from 1900 and months from 0, so 112, 1, 1 is 1 February 2012,
        // the 2012Feb01 of the file names.
        start.tm_year = 112;
        start.tm_mon = 1;
        start.tm_mday = 1;
        cmd.start_time = &start;
        cmd.host = host;
        cmd.tabrpt = 1;
    }
    // The report call leaves an allocated path in the command line; it is released here, so a test
    // must read it while the request lives.
    ~Request() { LibVfree(&cmd.tabular_path); }
};

std::string WriteTabular(Request &request, const std::string &dir) {
    CwdGuard cwd(dir);
    EXPECT_EQ(1, ReportProc(&request.cmd));
    // A call that left no path gives an empty string instead of a read through null.
    if (!request.cmd.tabular_path) return {};
    return vtest::ReadFile(request.cmd.tabular_path);
}

std::string Format(const char *format, int width, const TabValue &value) {
    char out[128] = "";
    EXPECT_EQ(1, tabreportFormatData(&value, format, width, out));
    return out;
}

TEST(TabEngine, ValuesAndMissingMarks) {
    // -8888 is the number that marks a missing value, and "unknown" is its counterpart for text.
    // The mark takes the width and alignment of the format, as the next two cases show.
    EXPECT_EQ("***", Format("%d", 16, TabInt(-8888)));
    EXPECT_EQ("  ***", Format("%5.1f", 16, TabFloat(-8888.0f)));
    EXPECT_EQ("***       ", Format("%-10s", 16, TabText("unknown")));
    // Reals are not compared exactly with the marker: -8888.4 still counts as missing, while -8889
    // is an ordinary value.
    EXPECT_EQ("  ***", Format("%5.1f", 16, TabFloat(-8888.4f)));
    EXPECT_EQ("-8889.0", Format("%5.1f", 16, TabFloat(-8889.0f)));
    EXPECT_EQ(std::string(64, 'a'), Format("%s", 64, TabText(std::string(100, 'a').c_str())));
    // A number its field cannot hold shows the overflow mark, never a cut or
    // wrapped number; a real may lose decimals, not digits.
    EXPECT_EQ("***", Format("%d", 5, TabInt(1234567)));
    EXPECT_EQ("3000000000", Format("%d", 16, TabInt(3000000000LL)));
    EXPECT_EQ("  3000000000", Format("%12d", 16, TabWhole(3e9)));
    EXPECT_EQ("***", Format("%d", 16, TabWhole(1e30)));
    EXPECT_EQ("***", Format("%d", 16, TabWhole(std::nan(""))));
    // The format alone would give 10833.2002, ten characters. Giving up decimals brings it down to
    // the seven allowed; 1234567 in six characters has no decimals left to give up, so the mark
    // appears.
    EXPECT_EQ("10833.2", Format("%8.4f", 7, TabFloat(10833.2f)));
    EXPECT_EQ("   ***", Format("%6.1f", 6, TabFloat(1234567.0f)));
}

// Long-period totals past 2^31 print whole where their field holds them and
// as the overflow mark where it does not; never as a wrapped number.
TEST(TabReport, TotalsPast2To31PrintWholeOrAsTheOverflowMark) {
    rtest::SolarisModel();
    merg_fid_rec.n_process = 3000000000LL;
    // The model already holds pid 4242, so this returns the existing record and the lines below
    // overwrite it.
    MergProcRec *p = rtest::AddProcess(4242);
    RTEST_SET(p->user_name, "batch");
    RTEST_SET(p->command, "long_job");
    p->intervals = 10;
    // This total is 2147483653, which a signed 32-bit number would turn into -2147483643. The next
    // one, 2^32, would wrap to 0.
    p->io_count = 2147483648.0 + 5;
    p->faults = 4294967296.0;
    vtest::TempDir dir;
    Request request;
    const std::string report = WriteTabular(request, dir.path());
    EXPECT_NE(std::string::npos, report.find("Active Processes    : 3000000000\n")) << report;
    // The search starts at the performance heading, so a row for the same pid in an earlier table
    // cannot be picked up.
    const auto row = report.find("| 4242 ", report.find("= Performance Metrics ="));
    ASSERT_NE(std::string::npos, row) << report;
    const std::string line = report.substr(row, report.find('\n', row) - row);
    EXPECT_NE(std::string::npos, line.find("***")) << line;
    // The first pattern would betray a wrapped number, the second one cut off to fit its field.
    EXPECT_EQ(std::string::npos, line.find("-21474")) << line;
    EXPECT_EQ(std::string::npos, line.find("2147483")) << line;
}

// A label list of one column: the value and its units as the report shows them.
std::string WithUnits(const char *format, const char *units, int width, const TabValue &value) {
    // The row of null pointers ends the column table. The column width is the tested limit; the
    // list buffer is set up separately with a length of 32.
    TabColumnDef defs[] = {{"X", format, units, width}, {nullptr, nullptr, nullptr, 0}};
    tr_file_info = TabTableCtx{nullptr, defs, nullptr, 0, 1};
    tabreportInitDataList(nullptr, 32, 1);
    tabreportFormatDataToList(&value, 0, &tr_file_info);
    // The text is copied before the shared list is released, as the pointer would otherwise
    // dangle.
    std::string text = tr_data_list[0];
    LibStrListMemFree(&tr_data_list);
    return text;
}

TEST(TabEngine, UnitsWidenedAndCutToTheColumn) {
    // As a float 12.345 is stored slightly above its decimal value, so two decimals round up to
    // 12.35.
    EXPECT_EQ(" 12.35 %", WithUnits("%6.2f", "%", 16, TabFloat(12.345f)));
    EXPECT_EQ("  123.4 MBytes", WithUnits("%7.1f", "MBytes", 16, TabFloat(123.4f)));
    EXPECT_EQ("4096 MBytes", WithUnits("%d", "MBytes", 32, TabInt(4096)));
    EXPECT_EQ("123456  MBytes", WithUnits("%d", "MBytes", 32, TabInt(123456)));
    // A width of 7 is used up by the number, so the units vanish. With 10, a blank and two letters
    // remain, giving MB.
    EXPECT_EQ("  123.4", WithUnits("%7.1f", "MBytes", 7, TabFloat(123.4f)));
    EXPECT_EQ("  123.4 MB", WithUnits("%7.1f", "MBytes", 10, TabFloat(123.4f)));
}

TEST(TabEngine, SeparatorsAndTableLines) {
    vtest::TempDir dir;
    const std::string path = dir.file("t.txt");
    std::FILE *file = std::fopen(path.c_str(), "w");
    ASSERT_NE(nullptr, file);
    // The line counter is shared by the report's writers, so it is reset before being checked. A
    // separator counts as three lines although it writes two newlines.
    tr_line_no = 0;
    tabreportGroupSepar(file, 80, "CPU Performance Metrics", 1);
    EXPECT_EQ(3, tr_line_no);
    // The left rule stays at 26 characters. With " End: ", 47 letters and a blank the line reaches
    // exactly 80, so no right rule is left.
    tabreportGroupSepar(file, 80, std::string(47, 'T').c_str(), 1);
    std::fclose(file);
    const std::string text = vtest::ReadFile(path);
    EXPECT_EQ(std::string(26, '=') + " End: CPU Performance Metrics " + std::string(24, '=') + "\n\n" +
                  std::string(26, '=') + " End: " + std::string(47, 'T') + " \n\n",
              text);

    char a[] = "Disk Name", b[] = "  Pct";
    char *texts[] = {a, b, nullptr};
    const int widths[] = {10, 5, 0};
    char line[256];
    // The result is the length written: 2 + 10 + 2 + 5 + 2 = 21, including the final bar and
    // blank.
    EXPECT_EQ(21, tabreportTableLine(texts, widths, 2, line, sizeof line));
    EXPECT_STREQ("| Disk Name |   Pct| ", line);
}

TEST(TabReport, SolarisReportMatchesGolden) {
    rtest::SolarisModel();
    vtest::TempDir dir;
    Request request;
    const std::string report = WriteTabular(request, dir.path());
    ASSERT_NE(nullptr, request.cmd.tabular_path);
    EXPECT_EQ(dir.path() + "/host1_2012Feb01_0000.log", std::string(request.cmd.tabular_path));
    // 262144 pages of 8192 bytes are 2048 MB.
    EXPECT_NE(std::string::npos, report.find("Total Memory        : 2048 MBytes\n"));
    EXPECT_NE(std::string::npos, report.find("Page Size           : 8192 Bytes\n"));
    EXPECT_NE(std::string::npos,
              report.find("| Disk Name |   Pct|  Avg Q|    IOs| Kbytes|   Pcnt| SrvTim| RspTim| \n"));
    ExpectGolden("solaris.log", Stable(report));
    // The model records are global, so they are emptied before another test runs.
    rtest::ClearModel();
}

TEST(TabReport, MaskedCollectorFileReport) {
    rtest::SolarisModel();
    vtest::TempDir dir;
    Request request;
    request.cmd.flags = DI_FLAG_ZKDUNIX;
    const std::string report = WriteTabular(request, dir.path());
    ExpectGolden("solaris_masked.log", Stable(report));
    // A later report without the flag gets the plain columns again.
    Request plain;
    // Host and start time are the same in both requests, so the file names would be too; a second
    // directory keeps the reports apart.
    vtest::TempDir dir2;
    const std::string again = WriteTabular(plain, dir2.path());
    EXPECT_NE(std::string::npos, again.find("| Disk Name |   Pct|  Avg Q|"));
    rtest::ClearModel();
}

TEST(TabReport, WindowsReportMatchesGolden) {
    rtest::WindowsModel();
    RTEST_SET(merg_host_rec.os_name, "Windows NT");
    merg_host_rec.mem_committed_in_use = 42.5;
    // Memory in the reader's pages of 4096 bytes: 262144 pages are 1024 MB.
    merg_host_rec.mem_free = 262144;
    // At 4096 bytes a page, these five fields are 512, 256, 64, 32 and 16 MB.
    merg_host_rec.mem_committed = 131072;
    merg_host_rec.mem_buffer_cache = 65536;
    merg_host_rec.mem_paged_pool = 16384;
    merg_host_rec.mem_nonpaged_pool = 8192;
    merg_host_rec.mem_wired = 4096;
    merg_host_rec.flt_cache = 8;
    merg_host_rec.flt_cow_steal = 2;
    merg_cpu_rec[0].dpc = 3;
    vtest::TempDir dir;
    Request request;
    const std::string report = WriteTabular(request, dir.path());
    // The report opens with an empty line, which makes its title the second line, the one that
    // Stable replaces.
    EXPECT_EQ(0u, report.find("\nWINDOWS Report "));
    ExpectGolden("windows.log", Stable(report));
    rtest::ClearModel();
}

TEST(TabReport, HeadListFollowsTheDataCollectionRecords) {
    // A collector that wrote no name: its data file is still listed.
    rtest::SolarisModel("");
    vtest::TempDir dir;
    Request request;
    std::string report = WriteTabular(request, dir.path());
    EXPECT_NE(std::string::npos, report.find("Collector           : ***\n"));
    EXPECT_NE(std::string::npos, report.find("Data File(s)        : /data/wqhs_host1_20120201.zkd\n"));

    // Two records: the last one's collector; the second file after 22 blanks,
    // the whole value cut at 64 characters.
    rtest::SolarisModel();
    merg_fid_rec.n_dc = 2;
    RTEST_SET(merg_dc[1].collector_name, "Second Collector");
    RTEST_SET(merg_dc[1].data_file, "/data/wqhs_host1_20120202.zkd");
    report = WriteTabular(request, dir.path());
    EXPECT_NE(std::string::npos, report.find("Collector           : Second Collector\n"));
    // The first path has 29 characters and the gap 22, so 13 characters of the second path fit
    // within the 64: "/data/wqhs_ho".
    const std::string files = std::string("/data/wqhs_host1_20120201.zkd") + std::string(22, ' ') + "/data/wqhs_host1_20120202.zkd";
    EXPECT_NE(std::string::npos, report.find("Data File(s)        : " + files.substr(0, 64) + "\n"));
    rtest::ClearModel();
}

TEST(TabReport, NamesWithoutHostAndUnsafeHosts) {
    rtest::SolarisModel();
    vtest::TempDir dir;
    {
        Request request;
        // Without a host, the underscore that would follow it is left out too.
        request.cmd.host = nullptr;
        WriteTabular(request, dir.path());
        EXPECT_EQ(dir.path() + "/2012Feb01_0000.log", std::string(request.cmd.tabular_path));
    }
    {
        Request request;
        // The slash becomes an underscore while the dots stay, so the name is a single path
        // component and the file lands in the current directory.
        std::strcpy(request.host, "../evil");
        WriteTabular(request, dir.path());
        EXPECT_EQ(dir.path() + "/.._evil_2012Feb01_0000.log", std::string(request.cmd.tabular_path));
    }
    Request none;
    // A start time is required: without one the call returns 0 and leaves the path null.
    none.cmd.start_time = nullptr;
    EXPECT_EQ(0, ReportProc(&none.cmd));
    EXPECT_EQ(nullptr, none.cmd.tabular_path);
    rtest::ClearModel();
}

}   // namespace

namespace {

TEST(TabReport, ProcessTablesRepeatTheirHeaderAfter63Lines) {
    rtest::SolarisModel();
    // Processes without samples are not listed, so each of the 200 gets one interval. Together
    // with the model's own they fill more than two pages.
    for (int pid = 100; pid < 300; ++pid) rtest::AddProcess(pid)->intervals = 1;
    vtest::TempDir dir;
    Request request;
    const std::string report = WriteTabular(request, dir.path());
    const std::size_t page = report.find("\f========================== Process Metrics");
    ASSERT_NE(std::string::npos, page);
    // The first break: a rule of dashes, a form feed and the header again.
    const std::size_t brk = report.find("\f+", page);
    ASSERT_NE(std::string::npos, brk);
    EXPECT_EQ(0u, report.compare(brk - 76, 76, std::string(75, '-') + "\n"));
    EXPECT_EQ(0u, report.compare(brk + 1, 4, "+---"));
    // Lines of the first page: the separator (3 counted), the header (3) and
    // data lines up to the counter's 63.
    int lines = 0;
    for (std::size_t at = page; at < brk; ++at) lines += report[at] == '\n';
    // The counter reaches 63 as 3 + 3 + 57, but the separator has only two newlines in the text.
    // The closing rule adds the last one.
    EXPECT_EQ(2 + 3 + 57 + 1, lines);   // separator lines, header, data lines, the rule
    // The next page holds 60 data lines before its own break.
    const std::size_t next = report.find("\f+", brk + 1);
    ASSERT_NE(std::string::npos, next);
    int rows = 0;
    for (std::size_t at = brk; at < next; ++at) rows += report.compare(at, 3, "\n| ") == 0;
    // On this page 3 header lines and 60 data lines make 63. Only the header's title row begins
    // with a bar and a blank, so it adds one to the count.
    EXPECT_EQ(1 + 60, rows);   // the header row and the data lines
    rtest::ClearModel();
}

}   // namespace

namespace {

TEST(TabEngine, DataListsOfTheCallersOwn) {
    TabColumnDef defs[] = {{"A", "%7.1f", "MBytes", 16}, {"B", "%d", "", 4}, {nullptr, nullptr, nullptr, 0}};
    TabTableCtx context{nullptr, defs, nullptr, 0, 1};
    LibStrList list = nullptr;
    const int lengths[] = {16, 4};
    EXPECT_EQ(1, tabreportInitDataListWithList(&list, lengths, 2));
    ASSERT_EQ(2, LibStrListSize(list));
    // Each string starts as blanks one longer than its requested length: 17 for 16 and 5 for 4.
    EXPECT_EQ(std::string(17, ' '), list[0]);
    EXPECT_EQ(std::string(5, ' '), list[1]);
    const TabValue a = TabFloat(123.4f), b = TabInt(123456);
    EXPECT_EQ(1, tabreportFormatDataToListWithList(list, &a, 0, &context));
    EXPECT_EQ(1, tabreportFormatDataToListWithList(list, &b, 1, &context));
    EXPECT_STREQ("  123.4 MBytes", list[0]);
    EXPECT_STREQ("***", list[1]);   // 123456 does not fit four characters: never cut to 1234
    // Index 2 is the null row that ends the column table. It and a negative index are refused with
    // 0.
    EXPECT_EQ(0, tabreportFormatDataToListWithList(list, &b, 2, &context));
    EXPECT_EQ(0, tabreportFormatDataToListWithList(list, &b, -1, &context));
    LibStrListMemFree(&list);
}

TEST(TabReport, IoSubsystemPage) {
    rtest::SolarisModel();
    MergDiskRec *d = nullptr;
    FindDisk("c0t0d0", &d, 0);
    ASSERT_NE(nullptr, d);
    MergServerRec *server = nullptr;
    FindServer("host1$scsi0", &server, 1);
    RTEST_SET(server->server_name, "host1$scsi0");
    // A disk refers to its server by number, and the page resolves it to the name. Number 99 below
    // matches no server and is printed as "unknown: 99".
    d->server_number = server->server_number;
    MergDiskRec *e = nullptr;
    FindDisk("c1t12d0s6xyz", &e, 0);
    e->server_number = 99;
    vtest::TempDir dir;
    const std::string path = dir.file("subsys.txt");
    std::FILE *file = std::fopen(path.c_str(), "w");
    ASSERT_NE(nullptr, file);
    EXPECT_EQ(1, tabreportSubsys(file));
    EXPECT_EQ(0, tabreportSubsys(nullptr));
    std::fclose(file);
    const std::string page = vtest::ReadFile(path);
    // Three columns of a bar, a blank and 16 characters take 54 places and the closing bar one
    // more, so 53 dashes fit between the corners.
    const std::string rule = "+" + std::string(53, '-') + "+\n";
    const std::string bar = "|" + std::string(53, '-') + "|\n";
    auto row = [](const char *a, const char *b, const char *c) {
        char line[128];
        std::snprintf(line, sizeof line, "| %-16s| %-16s| %-16s| \n", a, b, c);
        return std::string(line);
    };
    // Both separators are 80 wide. The opening title leaves 26 signs on the right; " End:" takes
    // five more places and leaves 21.
    EXPECT_EQ("\f========================== IO Subsystem Configuration " + std::string(26, '=') + "\n\n" +
                  "Adapters:\n" + rule + row("Adapter", "Type", "Bus Name") + bar + row("ce0", "***", "NI") + rule +
                  "\nDisks:\n" + rule + "| Disk            | Type            | Adapter Attachme| \n" + bar +
                  row("c0t0d0", "***", "host1$scsi0") + row("c1t12d0s6xyz", "***", "unknown: 99") + rule + "\n" +
                  "========================== End: IO Subsystem Configuration " + std::string(21, '=') + "\n\n",
              page);
    rtest::ClearModel();
}

}   // namespace
