// The ASCII process report against golden files from model fixtures.
#include <gtest/gtest.h>

#include <cstring>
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

// The report with the time of writing on its page titles masked.
std::string StableProc(const std::string &report) {
    std::istringstream in(report);
    std::string line, out;
    while (std::getline(in, line)) {
        const std::size_t title = line.find("   Page ");
        if (title != std::string::npos) {
            const std::size_t feed = line[0] == '\f' ? 1 : 0;
            line.replace(feed, 24, "<time>");
        }
        out += line + "\n";
    }
    return out;
}

void ExpectProcGolden(const std::string &name, const std::string &actual) {
    vtest::ExpectGolden("tests/reports/golden/" + name, actual);
}

struct ProcRequest {
    DiCmdLine cmd{};
    struct tm start {};
    char name[64] = "";
    ProcRequest() {
        start.tm_year = 112;
        start.tm_mon = 1;
        start.tm_mday = 1;
        cmd.start_time = &start;
        cmd.report_filename = name;
        cmd.platform = 2;
        cmd.gui_mode = 1;
    }
};

std::string WriteProc(ProcRequest &request, const std::string &dir, const std::string &expected_name) {
    char old[4096];
    EXPECT_NE(nullptr, getcwd(old, sizeof old));
    EXPECT_EQ(0, chdir(dir.c_str()));
    const int result = ReportProc(&request.cmd);
    EXPECT_EQ(0, chdir(old));
    EXPECT_EQ(1, result);
    const std::string path = dir + "/" + expected_name;
    EXPECT_TRUE(vtest::FileExists(path)) << path;
    return vtest::FileExists(path) ? vtest::ReadFile(path) : std::string();
}

TEST(ProcReport, UnixReportMatchesGolden) {
    rtest::SolarisModel();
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
    for (int pid = 100; pid < 160; ++pid) rtest::AddProcess(pid)->intervals = 1;
    vtest::TempDir dir;
    ProcRequest request;
    std::strcpy(request.name, ".proc");
    const std::string report = StableProc(WriteProc(request, dir.path(), "host1_2012Feb01_0000.proc"));
    // The CPU table's first page holds 54 rows; the next starts after the
    // closing rule, a form feed, a new title and the header.
    const std::size_t table = report.find("Process CPU & Paging Information");
    const std::size_t brk = report.find("\f", table);
    ASSERT_NE(std::string::npos, brk);
    const std::string first_page = report.substr(table, brk - table);
    int rows = 0;
    for (std::size_t at = first_page.find("\n|"); at != std::string::npos; at = first_page.find("\n|", at + 1)) ++rows;
    EXPECT_EQ(54 + 2, rows);   // two heading lines
    EXPECT_EQ(0u, report.compare(brk - 81, 81,
                                 "+------+----+----------+---------+---------+---------+---------+-------+-------+\n"));
    EXPECT_EQ(0u, report.compare(brk + 1, 6, "<time>"));
    rtest::ClearModel();
}

TEST(ProcReport, NameFromNodeStaysInTheWorkingDirectory) {
    rtest::SolarisModel();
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
