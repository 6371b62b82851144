// The tabular report's network pages: the section each collector gets, the
// rows' entries and formulas, totals and shares.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "di_driver.h"
#include "di_model.h"
#include "di_reports.h"
#include "report_model.h"
#include "lib_memory.h"
#include "test_support.h"
#include <unistd.h>

namespace {

// The network page written for a collector name, entries k set to k + 1
// unless the caller filled net_rpt itself.
std::string NetworkPage(int (*section)(std::FILE *), bool fill = true) {
    if (fill)
        for (int k = 0; k < DI_NET_SLOTS; ++k) net_rpt[k] = k + 1;
    vtest::TempDir dir;
    const std::string path = dir.file("net.txt");
    std::FILE *file = std::fopen(path.c_str(), "w");
    EXPECT_NE(nullptr, file);
    tr_line_no = 0;
    EXPECT_EQ(1, section(file));
    std::fclose(file);
    return vtest::ReadFile(path);
}

std::string Line(const std::string &label, const std::string &text, const std::string &share = "") {
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, "%-50s: %s %s\n", label.c_str(), text.c_str(), share.c_str());
    return buffer;
}

void ExpectNetGolden(const std::string &name, const std::string &actual) {
    vtest::ExpectGolden("tests/reports/golden/" + name, actual);
}

TEST(Network, EveryPlatformPageMatchesGolden) {
    struct Case {
        const char *name;
        int (*section)(std::FILE *);
    } cases[] = {
        {"net_windows.txt", tabreport_network_windows}, {"net_linux.txt", tabreport_network_linux},
        {"net_solaris.txt", tabreport_network_solaris}, {"net_hpux.txt", tabreport_network_hpux},
        {"net_aix.txt", tabreport_network_aix},         {"net_tru64.txt", tabreport_network_tru64},
    };
    for (const Case &c : cases) ExpectNetGolden(c.name, NetworkPage(c.section));
    EXPECT_EQ(0, tabreport_network_aix(nullptr));
}

TEST(Network, TotalsAndSharesOfShownValues) {
    rtest::ClearModel();
    net_rpt[9] = 123.4f;   // Solaris TCP received
    net_rpt[10] = 149.6f;  // TCP sent
    const std::string page = NetworkPage(tabreport_network_solaris, false);
    EXPECT_NE(std::string::npos, page.find(Line("TCP Packets Received", "  123.4 /sec", "( 45.2% of Total)")));
    EXPECT_NE(std::string::npos, page.find(Line("TCP Total Packets", "  273.0 /sec")));
    EXPECT_EQ(0u, page.find("\f========================== Network Statistics ="));
}

TEST(Network, ComputedRowsAndTheirLimits) {
    rtest::ClearModel();
    net_rpt[0] = 10;
    net_rpt[1] = 5;
    net_rpt[2] = 20;
    net_rpt[3] = 8;
    net_rpt[5] = 3;
    net_rpt[54] = 1;    // AIX: all IP received, below the three rows
    net_rpt[63] = 2;
    const std::string aix = NetworkPage(tabreport_network_aix, false);

    EXPECT_NE(std::string::npos, aix.find(Line("TCP Successful Connection Requests", "   15.0 /sec")));
    EXPECT_NE(std::string::npos, aix.find(Line("TCP Unsuccessful Connection Requests", "    0.0 /sec")));
    EXPECT_NE(std::string::npos, aix.find(Line("TCP Connections Closed", "   -5.0 /sec")));
    EXPECT_NE(std::string::npos, aix.find(Line("IP Packets Not Consumed", "   -1.0 /sec", "(-100.0% of Total)")));
    EXPECT_NE(std::string::npos, aix.find(Line("TCP Packets with Bad Header Offset Fields Received", "    0.0 /sec",
                                               "(  0.0% of Total)")));

    rtest::ClearModel();
    net_rpt[55] = 40;
    net_rpt[56] = 4;
    const std::string linux_page = NetworkPage(tabreport_network_linux, false);
    EXPECT_NE(std::string::npos, linux_page.find(Line("TCP Data Packets Sent", "   40.0 /sec", "(100.0% of Total)")));
    EXPECT_NE(std::string::npos, linux_page.find(Line("TCP Data Packets Retransmitted", "    4.0 /sec",
                                                      "( 10.0% of Total)")));
    EXPECT_NE(std::string::npos, linux_page.find(Line("TCP Total Packets Sent", "   40.0 /sec")));
    rtest::ClearModel();
}

// The page follows the platform row of the model's data, never the
// collector's name: the row of the reduction that made the model, else that
// of the data file the model names.
TEST(Network, DriverPicksTheSectionByPlatform) {
    struct Case {
        const char *collector;
        const char *data_file;
        int reduced;   // the row a reduction left, -1 none
        const char *title;
    } cases[] = {
        {"Tezo Ruzidoz for Solaris", "/data/wqhs_host1_20120201.zkd-1", -1, "Other UDP Statistics"},
        {"Tezo Ruzidoz for AIX", "/data/wqhl_host1_20120201.zkd-1", -1, "TCP Connection Attempt Failures"},
        {"Tezo Ruzidoz for Solaris", "/data/WQHA_host1_20120201.zkd-1", -1, "Average UDP Statistics"},
        {"Tezo Ruzidoz for Solaris", "/wqhs_dir/wqhh_host1_20120201.zkd-1", -1, "Average IP Statistics"},
        {"Tezo Ruzidoz for Solaris", "/data/Wqhs_host1_20120201.zkd-1", -1, "TCP Data Tranfer Rate"},
        {"Some Other Collector", "/data", ZKD_PLATFORM_SOLARIS, "Other UDP Statistics"},
        {"Tezo Ruzidoz for Solaris", "/data/wqhs_host1_20120201.zkd-1", ZKD_PLATFORM_HPUX, "Average IP Statistics"},
    };
    for (const Case &c : cases) {
        rtest::SolarisModel(c.collector);
        RTEST_SET(merg_dc[0].data_file, c.data_file);
        if (c.reduced >= 0) DiSetPlatform(ZkdPlatformById(c.reduced));
        vtest::TempDir dir;
        DiCmdLine cmd{};
        struct tm start {};
        start.tm_year = 112;
        start.tm_mday = 1;
        cmd.start_time = &start;
        cmd.tabrpt = 1;
        char old[4096];
        ASSERT_NE(nullptr, getcwd(old, sizeof old));
        ASSERT_EQ(0, chdir(dir.path().c_str()));
        EXPECT_EQ(1, ReportProc(&cmd));
        ASSERT_EQ(0, chdir(old));
        const std::string report = vtest::ReadFile(cmd.tabular_path);
        EXPECT_NE(std::string::npos, report.find(c.title)) << c.data_file;
        LibVfree(&cmd.tabular_path);
    }
    rtest::ClearModel();
}

}   // namespace

namespace {

// One table operation run on a context of its own.
std::string Operation(int (*operation)(TabTableCtx *)) {
    for (int k = 0; k < DI_NET_SLOTS; ++k) net_rpt[k] = k + 1;
    vtest::TempDir dir;
    const std::string path = dir.file("op.txt");
    std::FILE *file = std::fopen(path.c_str(), "w");
    TabTableCtx context{file, nullptr, nullptr, 0, 1};
    EXPECT_EQ(1, operation(&context));
    EXPECT_EQ(0, operation(nullptr));
    std::fclose(file);
    rtest::ClearModel();
    return vtest::ReadFile(path);
}

TEST(Network, TablesThatNoPagePrints) {
    EXPECT_EQ("", Operation(tabreport_tcp_datarate_linux));
    // The Tru64 sums undivided: 18 + 20 sent, 28 + 35 + 37 + 39 received.
    EXPECT_EQ(Line("TCP Data Sent", "   38.0 Kb/sec", "( 21.5% of Total)") +
                  Line("TCP Data Received", "  139.0 Kb/sec", "( 78.5% of Total)") +
                  Line("TCP Total Data transferred", "  177.0 Kb/sec") + "\n",
              Operation(tabreport_tcp_datarate_aix));
    // The HP-UX tables under Windows names: TCP row k shows entry k, IP from 51.
    const std::string tcp = Operation(tabreport_tcp_windows_other);
    EXPECT_EQ(0u, tcp.find(Line("TCP rtoalgorithm", "    1.0")));
    EXPECT_NE(std::string::npos, tcp.find(Line("TCP halfopendrop", "   51.0 /sec")));
    const std::string ip = Operation(tabreport_ip_windows_other);
    EXPECT_EQ(0u, ip.find(Line("IP forwarding", "   52.0")));
    EXPECT_NE(std::string::npos, ip.find(Line("IP raw ip in overflows", "   83.0 /sec")));
}


TEST(Network, TablesCalledOnTheirOwnWriteTheirRows) {
    // Entry k holds k + 1. Tru64 IP received: forwarded 56, not forwardable 57,
    // consumed 60, and of all 47 received nothing is left (raised to 0).
    EXPECT_EQ(Line("IP Packets Forwarded", "   56.0 /sec", "( 32.4% of Total)") +
                  Line("IP Packets not forwardable", "   57.0 /sec", "( 32.9% of Total)") +
                  Line("IP Packets Consumed", "   60.0 /sec", "( 34.7% of Total)") +
                  Line("IP Packets Not Consumed", "    0.0 /sec", "(  0.0% of Total)") +
                  Line("IP Total Packets Received", "  173.0 /sec") + "\n",
              Operation(tabreport_ip_rcvd_tru64));
    // AIX establishment: u = 1 + 2 - 3 = 0, s = 1.
    EXPECT_EQ(Line("TCP Successful Connection Requests", "    1.0 /sec") +
                  Line("TCP Unsuccessful Connection Requests", "    0.0 /sec") +
                  Line("TCP Connections Accepted", "    2.0 /sec") + "\n",
              Operation(tabreport_tcp_connestab_aix));
    // Solaris "Other UDP Statistics" ends with two empty lines.
    EXPECT_EQ(Line("UDP InErrors", "   85.0 /sec") + Line("UDP InChksumErrors", "   81.0 /sec") + "\n\n",
              Operation(tabreport_udp_solaris));
}
}   // namespace
