// A long period's totals, run as a user would: a process whose transfers over
// the period pass what a float holds exactly (2^24) shows them whole in the
// MERG file and in the process report, never rounded to a neighbouring
// number or wrapped.
#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>
#include <string>

#include "analyzer_run.h"
#include "zkd_fixture.h"

namespace {

// Reads per dump: 333,333 a second over 60 seconds, a rate a float holds
// exactly, so that only the period's total can lose digits.
constexpr std::int64_t kReadsPerDump = 19999980;
// Eight dumps; the period's figures are those of the seven intervals that
// follow the first.
constexpr int kDumps = 8;
// 139,999,860: beyond 2^27, where floats are 16 apart; the nearest float is
// 139,999,856.
constexpr std::int64_t kTotal = kReadsPerDump * (kDumps - 1);

// One disk whose reads are all the one process's.
std::string WriteBusySeries(const vtest::TempDir &dir) {
    vtest::ZkdFileBuilder f(ZKD_LITTLE_ENDIAN);
    vtest::SolarisHead(f, {.node = "bulk", .interval = 60, .cpuCount = 1});
    const std::time_t first = vtest::LocalTime(2026, 12, 1, 10, 1, 0);
    for (int i = 0; i < kDumps; ++i) {
        f.Data(vtest::SolarisLayout(7), {{701, static_cast<std::int64_t>(first + i * 60)}});
        f.Data(vtest::SolarisLayout(1), {{101, 2400}, {102, 1200}, {103, 8400}});
        f.Data(vtest::SolarisLayout(6), {{601, 0}, {605, 30}, {606, 10}, {607, 60}});
        f.Data(vtest::SolarisLayout(2), {{201, "sd0"}, {204, kReadsPerDump}, {205, 0}});
        f.Data(vtest::SolarisLayout(4), {{401, 1}, {402, 100},
                                         {410, static_cast<std::int64_t>(3000000000LL)},
                                         {411, static_cast<std::int64_t>(3000000000LL)},
                                         {413, kReadsPerDump},
                                         {414, 0},
                                         {415, "scan"},
                                         {421, "batch"},
                                         {422, 60}});
    }
    const std::string path = dir.file("wqhsx_bulk_2026Dec01.zkd-1");
    f.Save(path);
    return path;
}

}  // namespace

TEST(LongTotals, TransfersPastAFloatsRangePrintWholeInMergAndReport) {
    vtest::TempDir data, out;
    const std::string series = WriteBusySeries(data);
    DiMergFile merg;
    ASSERT_NO_FATAL_FAILURE(vtest::AnalyzeHour(series, out.file("bulk.merg"), merg, {"-report", out.file("bulk.rpt")}));
    const DiMergRecord *process = nullptr;
    for (const DiMergRecord &r : merg.records)
        if (r.type == 8 && r.integer(401) == 100) process = &r;
    ASSERT_NE(process, nullptr) << vtest::ReadFile(out.file("bulk.merg"));
    const std::string whole = std::to_string(kTotal) + ".000000";
    ASSERT_NE(process->value(416), nullptr);
    EXPECT_EQ(*process->value(416), whole);   // the transfers
    ASSERT_NE(process->value(446), nullptr);
    EXPECT_EQ(*process->value(446), whole);   // their count
    ASSERT_NE(process->value(449), nullptr);
    EXPECT_EQ(*process->value(449), whole);   // every read a cache miss

    // The process report's transfer column widens for the figure.
    const std::string report = vtest::ReadFile(out.file("bulk.rpt"));
    EXPECT_NE(report.find("|batch     |" + std::to_string(kTotal) + "|"), std::string::npos) << report;
}
