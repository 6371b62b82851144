// A Solaris series through the Unix reduction into the reports: the disk and
// process figures the reports show, worked out by hand from the series.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "di_cmdline.h"
#include "di_driver.h"
#include "di_model.h"
#include "di_readers.h"
#include "di_reduce.h"
#include "di_reports.h"
#include "lib_dates.h"
#include "lib_memory.h"
#include "report_model.h"
#include "test_support.h"
#include "zkd_fixture.h"
#include "zkd_fixture_unix.h"
#include "zkd_reader.h"

namespace {

// Every 60-second dump alike: the disk sd0 reads 600 and writes 300 blocks
// of 8 KB (15 transfers a second), is busy 30 s and holds a queue of 1.5 on
// the mean; the database reads 120 and writes 60 blocks, takes 600 minor
// faults and 120 page-ins and holds 8000 KB; the shell only uses CPU.
void ReadingInterval(vtest::ZkdFileBuilder &f, std::time_t when) {
    f.Data(vtest::SolarisLayout(7), {{701, static_cast<std::int64_t>(when)}});
    f.Data(vtest::SolarisLayout(1), {{101, 2400}, {102, 1200}, {103, 8400}});
    f.Data(vtest::SolarisLayout(6), {{601, 0}, {605, 30}, {606, 10}, {607, 60}});
    f.Data(vtest::SolarisLayout(2), {{201, "sd0"},
                                     {202, 600 * 8192},
                                     {203, 300 * 8192},
                                     {204, 600},
                                     {205, 300},
                                     {207, static_cast<std::int64_t>(60000000000LL)},
                                     {209, static_cast<std::int64_t>(30000000000LL)},
                                     {210, static_cast<std::int64_t>(30000000000LL)}});
    f.Data(vtest::SolarisLayout(3), {{303, 8192}, {341, 1000}});
    f.Data(vtest::SolarisLayout(4), {{401, 1}, {402, 100},
                                     {410, static_cast<std::int64_t>(3000000000LL)},
                                     {411, static_cast<std::int64_t>(3000000000LL)},
                                     {413, 120},
                                     {414, 60},
                                     {415, "oracle"},
                                     {416, 600},
                                     {417, 120},
                                     {421, "ora"},
                                     {422, 60},
                                     {425, 8000},         // resident KB
                                     {426, 20000}});      // image KB
    // The network record: field 801 + k in slot k of the model's network
    // averages; IP forwarding is a level, the rest counts of the minute.
    f.Data(vtest::SolarisLayout(8), {{810, 60 * 12},      // TCP inSegs
                                     {816, 60 * 2048},    // TCP outDataBytes
                                     {852, 1},            // IP forwarding
                                     {854, 60 * 20},      // IP inReceives
                                     {860, 60 * 18},      // IP inDelivers
                                     {881, 60 * 3},       // UDP inCksumErrs
                                     {884, 60 * 9},       // UDP inDatagrams
                                     {886, 60 * 4}});     // UDP outDatagrams
    f.Data(vtest::SolarisLayout(4), {{401, 1}, {402, 200},
                                     {410, static_cast<std::int64_t>(1000000000LL)},
                                     {411, static_cast<std::int64_t>(1000000000LL)},
                                     {415, "sh"},
                                     {421, "root"},
                                     {422, 60}});
}

char *Copy(const std::string &text) {
    auto *copy = static_cast<char *>(LibValloc(text.size() + 1));
    std::memcpy(copy, text.c_str(), text.size());
    return copy;
}

// The cells of the first table line that begins with `start`, trimmed.
std::vector<std::string> Cells(const std::string &report, const std::string &start) {
    std::istringstream in(report);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(start, 0) != 0) continue;
        std::vector<std::string> cells;
        std::istringstream parts(line);
        std::string cell;
        std::getline(parts, cell, '|');   // before the first separator
        while (std::getline(parts, cell, '|')) {
            const auto b = cell.find_first_not_of(' ');
            cells.push_back(b == std::string::npos ? "" : cell.substr(b, cell.find_last_not_of(' ') - b + 1));
        }
        if (!cells.empty() && cells.back().empty()) cells.pop_back();
        return cells;
    }
    return {};
}

class ModelReading : public ::testing::Test {
  protected:
    void SetUp() override {
        rtest::ClearModel();
        zkdsolResetReader();
        DiRegisterReaders();
        DiRegisterReductions();
        DiRegisterReports();
    }
    void TearDown() override {
        DiFreeCmdLine(&request_);
        zkdsolResetReader();
        rtest::ClearModel();
    }

    // Dumps every minute from 10:01, reduced over 10:02 to 10:06: the four
    // dumps of 10:03 to 10:06 (each closes the minute before it).
    void Reduce(const vtest::TempDir &dir) {
        vtest::ZkdFileBuilder f(ZKD_LITTLE_ENDIAN);
        vtest::SolarisHead(f, {.node = "alpha", .interval = 60, .cpuCount = 1});
        const std::time_t first = vtest::LocalTime(2026, 12, 1, 10, 1, 0);
        for (int i = 0; i < 12; ++i) ReadingInterval(f, first + i * 60);
        const std::string path = dir.file("wqhsx_alpha_2026Dec01.zkd-1");
        f.Save(path);
        request_.platform = 2;
        request_.flags = DI_FLAG_ZKDUNIX;
        request_.zkdunix_path = Copy(path);
        request_.start_time_str = Copy("01-Dec-2026:10:02");
        request_.end_time_str = Copy("01-Dec-2026:10:06");
        ASSERT_EQ(define_tm_time(&request_, LIB_TIME_DAY_MINUTES), 1);
        testing::internal::CaptureStdout();
        const int reduced = zkdunixProcessZKDUNIXData(&request_);
        testing::internal::GetCapturedStdout();
        ASSERT_EQ(1, reduced);
    }

    // The report the request asks for, written in `dir`.
    std::string Report(const vtest::TempDir &dir, bool tabular, std::uint64_t flags) {
        char old[4096];
        EXPECT_NE(nullptr, getcwd(old, sizeof old));
        EXPECT_EQ(0, chdir(dir.path().c_str()));
        request_.tabrpt = tabular ? 1 : 0;
        request_.flags = flags;
        testing::internal::CaptureStdout();
        const int written = ReportProc(&request_);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(0, chdir(old));
        EXPECT_EQ(1, written);
        if (tabular) return request_.tabular_path ? vtest::ReadFile(request_.tabular_path) : "";
        return vtest::ReadFile(dir.file("alpha_2026Dec01_1002.proc"));
    }

    DiCmdLine request_{};
};

TEST_F(ModelReading, DiskFiguresFromTheReduction) {
    vtest::TempDir dir;
    Reduce(dir);
    MergDiskRec *sd0 = nullptr;
    FindDisk("sd0", &sd0, 0);
    ASSERT_NE(nullptr, sd0);
    ASSERT_EQ(4, sd0->samples);
    // What the reduction leaves: transfers with the paging ones among them,
    // the mean busy fraction, the queue lengths summed over the dumps.
    EXPECT_NEAR(3600, sd0->io_total, 1e-6);
    EXPECT_NEAR(480, sd0->pf_io, 1e-3);
    EXPECT_NEAR(0.5, sd0->busy_sum, 1e-9);
    EXPECT_NEAR(6, sd0->queue_sum, 1e-6);

    // Over 240 s: 15 transfers a second of 8 KB (122.88 KB), two in three of
    // them reads, busy half the time, so 0.5 s / 15 = 33.3 ms each; a queue
    // of 1.5 gives 1.5 / 15 s = 100 ms (Little's law).
    const std::vector<std::string> disk = Cells(Report(dir, true, 0), "| sd0");
    EXPECT_EQ((std::vector<std::string>{"sd0", "50.00", "1.5", "15.0", "122.9", "66.7", "33.3", "100.0"}), disk);

    // Collector data is masked but for the transfer figures.
    const std::vector<std::string> masked = Cells(Report(dir, true, DI_FLAG_ZKDUNIX), "| sd0");
    EXPECT_EQ((std::vector<std::string>{"sd0", "***", "***", "15.0", "122.9", "66.7", "***", "***"}), masked);

    // The ASCII report: 3600 transfers of 8192 bytes.
    const std::string ascii = Report(dir, false, DI_FLAG_ZKDUNIX);
    const std::size_t table = ascii.find("Disk Information");
    ASSERT_NE(std::string::npos, table);
    EXPECT_EQ((std::vector<std::string>{"sd0", "3600", "8192"}), Cells(ascii.substr(table), "|sd0 "));
}

TEST_F(ModelReading, ProcessFaultsAndTerminal) {
    vtest::TempDir dir;
    Reduce(dir);
    const std::string report = Report(dir, true, DI_FLAG_ZKDUNIX);
    // Four dumps of 600 minor faults and 120 page-ins; the database's
    // transfers are the disk's 900 a dump less the 120 page-ins.
    const std::vector<std::string> perf = Cells(report, "| 100 ");
    ASSERT_EQ(8u, perf.size()) << report;
    EXPECT_EQ("3120", perf[3]);
    EXPECT_EQ("2400", perf[4]);
    EXPECT_EQ("480", perf[5]);
    // Sizes in KB: 8000 KB resident is 7.8 MB, 20000 KB virtual 19.5 MB.
    EXPECT_EQ("7.8M", perf[6]);
    EXPECT_EQ("19.5M", perf[7]);
    // The terminal's name ("*": the collector names none), whatever the
    // data source.
    const std::vector<std::string> proc = Cells(Report(dir, true, 0), "| ora ");
    ASSERT_EQ(5u, proc.size());
    EXPECT_EQ("*", proc[3]);
}

TEST_F(ModelReading, SolarisNetworkRowsFromTheRecordSlots) {
    vtest::TempDir dir;
    Reduce(dir);
    const std::string report = Report(dir, true, DI_FLAG_ZKDUNIX);
    auto line = [](const char *label, const char *text, const char *share = "") {
        char buffer[256];
        std::snprintf(buffer, sizeof buffer, "%-50s: %s %s\n", label, text, share);
        return std::string(buffer);
    };
    for (const std::string &expected :
         {line("TCP Packets Received", "   12.0 /sec", "(100.0% of Total)"),
          line("TCP Data Sent", "    2.0 /sec", "(100.0% of Total)"), line("IP forwarding", "    1.0"),
          line("IP Packets Received", "   38.0 /sec", "(100.0% of Total)"),
          line("IP in receives", "   20.0 /sec", "( 52.6% of Total)"),
          line("UDP Packets Received", "    9.0 /sec", "( 69.2% of Total)"),
          line("UDP Packets Sent", "    4.0 /sec", "( 30.8% of Total)"), line("UDP InChksumErrors", "    3.0 /sec")})
        EXPECT_NE(std::string::npos, report.find(expected)) << expected;
}

}   // namespace
