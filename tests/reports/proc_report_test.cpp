// The ASCII process report against golden files from model fixtures.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <limits>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "di_cmdline.h"
#include "di_model.h"
#include "di_reports.h"
#include "lib_memory.h"
#include "report_model.h"
#include "test_support.h"

namespace {

// The report with the time of writing on its page titles masked.
std::string StableProc(const std::string &report) {
    std::istringstream in(report);
    std::string line, out;
    while (std::getline(in, line)) {
        // Only page title lines carry the changing time, and they are told apart by the text "
        // Page ", so a body line holding that text would be masked too.
        const std::size_t title = line.find("   Page ");
        if (title != std::string::npos) {
            // A title that starts a new page has the form feed as its first character. The mask
            // then starts at column 1, which keeps the page break in the golden text. The 24
            // characters replaced are the fixed width of the time.
            const std::size_t feed = line[0] == '\f' ? 1 : 0;
            line.replace(feed, 24, "<time>");
        }
        // getline drops the newline, so it is put back; a report whose last line had none gains
        // one.
        out += line + "\n";
    }
    return out;
}

void ExpectProcGolden(const std::string &name, const std::string &actual) {
    vtest::ExpectGolden("tests/reports/golden/" + name, actual);
}

// A request whose command line points into the object itself: start_time at start, report_filename
// at name. It must outlive each use of cmd and must not be copied, as the copy's pointers would
// still lead to the first object.
struct ProcRequest {
    DiCmdLine cmd{};
    struct tm start {};
    char name[64] = "";
    ProcRequest() {
        // tm counts years from 1900 and months from 0, so 112, 1, 1 is 1 February 2012. The hour
        // and minute stay zero, which gives the "2012Feb01_0000" in the expected file names.
        start.tm_year = 112;
        start.tm_mon = 1;
        start.tm_mday = 1;
        cmd.start_time = &start;
        // The tests write their file name into this buffer after construction and cmd sees it
        // through the pointer. Left empty, the report is named from the node and the start time.
        cmd.report_filename = name;
        cmd.platform = 2;
        cmd.gui_mode = 1;
    }
};

// Runs the report inside `dir`, because it is written to the working directory, and returns its
// text. EXPECT is used throughout since ASSERT cannot return from a function with a value; a
// report that is missing under the expected name fails the test and comes back as an empty string.
std::string WriteProc(ProcRequest &request, const std::string &dir, const std::string &expected_name) {
    char old[4096];
    EXPECT_NE(nullptr, getcwd(old, sizeof old));
    EXPECT_EQ(0, chdir(dir.c_str()));
    const int result = ReportProc(&request.cmd);
    // Goes back before the result is checked, so a failed report does not leave later tests in the
    // temporary directory.
    EXPECT_EQ(0, chdir(old));
    EXPECT_EQ(1, result);
    const std::string path = dir + "/" + expected_name;
    EXPECT_TRUE(vtest::FileExists(path)) << path;
    return vtest::FileExists(path) ? vtest::ReadFile(path) : std::string();
}

TEST(ProcReport, UnixReportMatchesGolden) {
    rtest::SolarisModel();
    // The file name takes the node only up to the first dot: "host1.example" gives "host1".
    RTEST_SET(merg_host_rec.node_name, "host1.example");
    merg_fid_rec.n_dc = 1;
    merg_dc[0].samples = 60;
    vtest::TempDir dir;
    ProcRequest request;
    const std::string report = WriteProc(request, dir.path(), "host1_2012Feb01_0000.proc");
    EXPECT_EQ(std::string::npos, report.find('\f' + std::string("<")));
    EXPECT_NE(std::string::npos, report.find("System Wide Statistics"));
    EXPECT_NE(std::string::npos, report.find("|     1|   1|root      |  12.5000|"));
    ExpectProcGolden("unix.proc", StableProc(report));
    rtest::ClearModel();
}

TEST(ProcReport, WindowsVariantHasTwoTitlesAndNoSystemWideFigures) {
    rtest::WindowsModel();
    vtest::TempDir dir;
    ProcRequest request;
    std::strcpy(request.name, "out.txt");
    const std::string report = WriteProc(request, dir.path(), "out.txt");
    EXPECT_EQ(std::string::npos, report.find("System Wide Statistics"));
    EXPECT_NE(std::string::npos, report.find("Page   1"));
    EXPECT_NE(std::string::npos, report.find("Page   2"));
    ExpectProcGolden("windows.proc", StableProc(report));
    rtest::ClearModel();
}

TEST(ProcReport, LongProcessTableBreaksThePage) {
    rtest::SolarisModel();
    // Sixty more processes exceed the 54 rows of one page, so the CPU table has to break.
    for (int pid = 100; pid < 160; ++pid) rtest::AddProcess(pid)->intervals = 1;
    vtest::TempDir dir;
    ProcRequest request;
    // A name that is nothing but the extension counts as no name: the file is again named from the
    // node and the start time.
    std::strcpy(request.name, ".proc");
    const std::string report = StableProc(WriteProc(request, dir.path(), "host1_2012Feb01_0000.proc"));
    // The CPU table's first page holds 54 rows; the next starts after the
    // closing rule, a form feed, a new title and the header.
    const std::size_t table = report.find("Process CPU & Paging Information");
    // The search starts at the table's heading, so form feeds of earlier pages are passed over.
    const std::size_t brk = report.find("\f", table);
    ASSERT_NE(std::string::npos, brk);
    const std::string first_page = report.substr(table, brk - table);
    int rows = 0;
    // Counts the lines that begin with a bar. The rules begin with a plus sign and are left out,
    // while the two heading lines are counted, hence the 2 added below.
    for (std::size_t at = first_page.find("\n|"); at != std::string::npos; at = first_page.find("\n|", at + 1)) ++rows;
    EXPECT_EQ(54 + 2, rows);   // two heading lines
    // The rule is 80 characters and its newline, so the 81 characters just before the form feed
    // must be exactly the closing rule.
    EXPECT_EQ(0u, report.compare(brk - 81, 81,
                                 "+------+----+----------+---------+---------+---------+---------+-------+-------+\n"));
    EXPECT_EQ(0u, report.compare(brk + 1, 6, "<time>"));
    rtest::ClearModel();
}

TEST(ProcReport, NameFromNodeStaysInTheWorkingDirectory) {
    rtest::SolarisModel();
    // Both kinds of slash become underscores and the part after the dot is dropped, so the name
    // can't lead into another directory.
    RTEST_SET(merg_host_rec.node_name, "a/b\\c.example");
    ProcRequest request;
    EXPECT_EQ("a_b_c_2012Feb01_0000.proc", ProcReportName(&request.cmd));
    rtest::ClearModel();
}

}   // namespace

namespace {

// Process sizes: kilobytes from the Unix reductions, bytes from the Windows
// NT one, each size shown in K, M or G of 1024, as the tabular report does.
TEST(ProcReport, ProcessSizesInTheirOwnUnits) {
    // `shown` is the end of the process row, rss before vss. Worked through: 1536 KB / 1024 =
    // 1.5M, 2621440 KB / 1024 / 1024 = 2.5G, and 1023 KB stays in K as it is below 1024. The
    // Windows case gives the same sizes in bytes, so it must print the same text as the first.
    struct Case {
        bool windows;
        double rss, vss;
        const char *shown;
    } cases[] = {
        {false, 1536, 200, "   1.5M| 200.0K|"},
        {false, 200, 1536, " 200.0K|   1.5M|"},
        {false, 2621440, 1023, "   2.5G|1023.0K|"},
        {true, 1536 * 1024, 200 * 1024, "   1.5M| 200.0K|"},
    };
    for (const Case &c : cases) {
        if (c.windows) rtest::WindowsModel();
        else rtest::SolarisModel();
        MergProcRec *p = nullptr;
        FindSrcPid(1, &p, 0);
        ASSERT_NE(nullptr, p);
        p->rss = c.rss;
        p->vss = c.vss;
        vtest::TempDir dir;
        ProcRequest request;
        std::strcpy(request.name, "sizes.proc");
        const std::string report = WriteProc(request, dir.path(), "sizes.proc");
        EXPECT_NE(std::string::npos, report.find("|     1|   1|root      |  12.5000|       10|        6|        0|" +
                                                 std::string(c.shown) + "\n"))
            << c.shown;
    }
    rtest::ClearModel();
}

}   // namespace

namespace {

// Declared apart from its definition to carry the format attribute, which lets the compiler check
// the arguments against each format.
std::string Printed(const char *format, ...) __attribute__((format(printf, 1, 2)));
std::string Printed(const char *format, ...) {
    char line[2048];
    va_list args;
    va_start(args, format);
    // 1e300 alone prints as 301 digits, so the buffer is far wider than a table row normally
    // needs. A negative result, an error, gives an empty string.
    const int n = std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    return std::string(line, static_cast<std::size_t>(n > 0 ? n : 0));
}

// The process and disk table rows are put together without printf: each
// row as the printf format it stands for writes it, for figures at and
// around ties of their last decimal, signed zeros, values too wide for
// their column (and too large for the fast path), NaN and infinities, and
// names and numbers wider than their columns.
TEST(ProcReport, TableRowsAsPrintfWritesThem) {
    const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
    // Exact ties go to the even digit: 0.5 prints as 0 and 2.5 as 2. The value 0.49999999999999994
    // must print as 0, though adding 0.5 and cutting would give 1, and 3.4999999999999996 must
    // print as 3. Near 2^52 and 2^53 doubles run out of fraction bits, which 4503599627370495.5
    // and 0x1p53 + 2 probe.
    struct Case {
        int pid, ppid;
        const char *user, *group, *command;
        double cpu, faults, page_ins, page_outs, rss, vss, io, bytes, hits, priority;
    } cases[] = {
        {7, -1, "abcdefghijklmnop", "g", "a-command-longer-than-its-column", 0.00005, 0.5, 2.5, -0.0, 999.95, 0.05, 1e17,
         -1e-9, 123456789012.5, 1.5},
        {-12345678, 2147483647, "", "staffgroup12345", "", 12345.67895, nan, inf, 1e300, 1023.96, 0, 9.5, 0x1p53 + 2,
         -inf, -0.5},
        {3, 1, "u", "", "sh", -2.00005, 3.4999999999999996, 1e15 + 0.5, 4.5e-7, 0.04999999999999999, 1000.05, -9.5,
         99999999.5, 0.49999999999999994, 4503599627370495.5},
    };
    rtest::SolarisModel();
    std::vector<MergProcRec *> made;
    for (const Case &c : cases) {
        MergProcRec *p = rtest::AddProcess(c.pid);
        ASSERT_NE(nullptr, p);
        p->intervals = 1;
        p->ppid = c.ppid;
        RTEST_SET(p->user_name, c.user);
        RTEST_SET(p->group_name, c.group);
        RTEST_SET(p->command, c.command);
        // With no short command the row shows the full one, which the expected row below allows
        // for.
        if (!c.command[0]) RTEST_SET(p->command_full, "/usr/bin/full-command");
        p->cpu_time = c.cpu;
        p->faults = c.faults;
        p->page_ins = c.page_ins;
        p->page_outs = c.page_outs;
        p->rss = c.rss;
        p->vss = c.vss;
        p->io_count = c.io;
        p->bytes = c.bytes;
        p->read_hits = c.hits;
        p->priority_sum = c.priority;
        made.push_back(p);
    }
    // The row keeps the first 12 characters, "a-disk-name-". The transfer count 0.5 is a tie that
    // prints as 0, and 1e20 takes 21 digits in a column of 12.
    MergDiskRec *d = rtest::AddDisk("a-disk-name-past-twelve");
    ASSERT_NE(nullptr, d);
    d->io_total = 0.5;
    d->xfer_size = 1e20;

    vtest::TempDir dir;
    ProcRequest request;
    std::strcpy(request.name, "rows.proc");
    const std::string report = WriteProc(request, dir.path(), "rows.proc");
    for (std::size_t i = 0; i < made.size(); ++i) {
        const Case &c = cases[i];
        const MergProcRec &p = *made[i];
        // Names keep 12 characters, yet the user column is 10 wide and %-10s pads without cutting,
        // so a long name pushes the rest of the row to the right. A negative CPU time is expected
        // as 0.0000, while the other figures keep their sign, even that of -0.0.
        const std::string user = std::string(c.user).substr(0, 12), group = std::string(c.group).substr(0, 12);
        // rss and vss below 1024 K stay in K.
        const std::string rows[] = {
            Printed("|%6d|%4d|%-10s|%9.4f|%9.0f|%9.0f|%9.0f|%6.1f%c|%6.1f%c|\n", c.pid, p.proc_number + 1, user.c_str(),
                    c.cpu < 0 ? 0.0 : c.cpu, c.faults, c.page_ins, c.page_outs, c.rss, 'K', c.vss, 'K'),
            Printed("|%6d|%4d|%-10s|%7.0f|%8.0f|%10.0f|\n", c.pid, p.proc_number + 1, user.c_str(), c.io, c.bytes,
                    c.hits),
            Printed("|%6d|%4d|%-11s|%-10s|%8d|%8.0f|%-24s|\n", c.pid, p.proc_number + 1, group.c_str(), user.c_str(),
                    c.ppid, c.priority, c.command[0] ? c.command : "/usr/bin/full-command"),
        };
        // The newline in front and the one ending each row make the match cover a whole line, so
        // extra characters at either end would fail.
        for (const std::string &row : rows) EXPECT_NE(std::string::npos, report.find("\n" + row)) << row;
    }
    const std::string disk = Printed("|%-35s|%11.0f|%12.0f|\n", "a-disk-name-", 0.5, 1e20);
    EXPECT_NE(std::string::npos, report.find("\n" + disk)) << disk;
    rtest::ClearModel();
}

}   // namespace
