// An interval is as long as its dumps' times say: a collector configured for
// 10 s whose dumps came 11 s apart gives a period, CPU seconds, transfers and
// faults of 11-second intervals. A process whose transfers the collector
// measured keeps them (and its own transfer size); one whose transfers were
// not measured gets its share of the disk's, at the disk's mean size.
#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>
#include <string>

#include "analyzer_run.h"
#include "zkd_fixture.h"

namespace {

constexpr int kDumps = 6;          // the first starts the intervals the reduction reads
constexpr int kSpacing = 11;       // seconds between dumps; the configuration says 10
constexpr std::int64_t kDiskReads = 1100;    // a dump
constexpr std::int64_t kOwnReads = 110;      // the process's, a dump
constexpr std::int64_t kFaults = 110;        // the process's minor faults, a dump

std::string WriteDriftingSeries(const vtest::TempDir &dir, bool measured) {
    vtest::ZkdFileBuilder f(ZKD_LITTLE_ENDIAN);
    vtest::SolarisHead(f, {.node = "drift", .interval = 10, .cpuCount = 1, .measuredProcesses = measured});
    const vtest::ZkdClassLayout process = measured ? vtest::SolarisMeasuredProcessLayout() : vtest::SolarisLayout(4);
    const std::time_t first = vtest::LocalTime(2026, 12, 1, 10, 1, 0);
    for (int i = 0; i < kDumps; ++i) {
        f.Data(vtest::SolarisLayout(7), {{701, static_cast<std::int64_t>(first + i * kSpacing)}});
        f.Data(vtest::SolarisLayout(6), {{601, 0}, {605, 50}, {606, 0}, {607, 50}});
        // The disk moves 32 KiB a transfer, the process 64 KiB: the rest is others'.
        f.Data(vtest::SolarisLayout(2), {{201, "sd0"}, {202, kDiskReads * 32768}, {204, kDiskReads}, {205, 0}});
        const bool last = i == kDumps - 1;
        const std::int64_t lived = last ? 5500000 : kSpacing * 1000000;   // it ended halfway through the last
        if (measured) {
            f.Data(process, {{401, 1}, {402, 100}, {410, static_cast<std::int64_t>(5000000000LL)}, {413, kOwnReads},
                             {414, 0}, {415, "app"}, {416, kFaults}, {421, "batch"}, {422, 10}, {427, lived},
                             {428, kOwnReads * 65536}});
            f.Data(process,
                   {{401, 1}, {402, 200}, {415, "idle-ish"}, {421, "batch"}, {422, 10}, {427, kSpacing * 1000000}});
        } else {
            f.Data(process, {{401, 1}, {402, 100}, {410, static_cast<std::int64_t>(5000000000LL)}, {413, kOwnReads},
                             {414, 0}, {415, "app"}, {416, kFaults}, {421, "batch"}, {422, 10}});
            f.Data(process, {{401, 1}, {402, 200}, {415, "idle-ish"}, {421, "batch"}, {422, 10}});
        }
    }
    const std::string path = dir.file("wqhsx_drift_2026Dec01.zkd-1");
    f.Save(path);
    return path;
}

const DiMergRecord *FindRecord(const DiMergFile &merg, int type, int id = 0, long long value = 0) {
    for (const DiMergRecord &r : merg.records)
        if (r.type == type && (id == 0 || r.integer(id) == value)) return &r;
    return nullptr;
}

}  // namespace

TEST(IntervalLength, DumpsElevenSecondsApartAreElevenSecondIntervals) {
    struct Case {
        bool measured;
        double own_reads, transfer_size;   // the process's on sd0
    };
    const Case cases[] = {
        {true, 5 * kOwnReads, 65536},      // what it did, at its own size
        {false, 5 * kDiskReads, 32768},    // the disk's, shared by what it reported, at the disk's size
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.measured ? "measured" : "not measured");
        vtest::TempDir data, out;
        const std::string series = WriteDriftingSeries(data, c.measured);
        DiMergFile merg;
        ASSERT_NO_FATAL_FAILURE(vtest::AnalyzeHour(series, out.file("drift.merg"), merg));

        // Five intervals after the first dump, of 11 seconds each.
        const DiMergRecord *fid = FindRecord(merg, 1);
        ASSERT_NE(fid, nullptr);
        EXPECT_EQ(fid->integer(119), 5 * kSpacing);
        // The processor's busy half of 55 seconds.
        const DiMergRecord *cpu = FindRecord(merg, 4);
        ASSERT_NE(cpu, nullptr);
        EXPECT_NEAR(cpu->real(259), 27.5, 1e-6);   // user seconds
        const DiMergRecord *disk = FindRecord(merg, 7);
        ASSERT_NE(disk, nullptr);
        EXPECT_NEAR(disk->real(321), 5 * kDiskReads, 1e-3);   // every transfer of the disk

        const DiMergRecord *app = FindRecord(merg, 8, 401, 100);
        ASSERT_NE(app, nullptr);
        EXPECT_NEAR(app->real(433), 27.5, 1e-6);              // the machine's user seconds, all its
        EXPECT_NEAR(app->real(435), 5 * kFaults, 1e-3);       // the faults the file holds, counted once
        EXPECT_NEAR(app->real(413), (c.measured ? 4 * 11000.0 + 5500.0 : 55000.0), 1e-3);
        double reads = 0, size = 0;
        for (std::size_t i = 0; i < merg.records.size(); ++i) {
            if (&merg.records[i] != app) continue;
            for (std::size_t j = i + 1; j < merg.records.size() && merg.records[j].type == 23; ++j) {
                reads += merg.records[j].real(473);
                size = merg.records[j].real(475);
            }
        }
        EXPECT_NEAR(reads, c.own_reads, 1e-3);
        EXPECT_NEAR(size, c.transfer_size, 1e-3);
        // The process that reported none: none measured is none done.
        const DiMergRecord *idle = FindRecord(merg, 8, 401, 200);
        ASSERT_NE(idle, nullptr);
        if (c.measured) {
            EXPECT_EQ(idle->real(416), 0);
        }
    }
}

// Dumps that drift unevenly under a steady load: each interval is as long
// as its own dump's spacing, so the period is the span from the first dump
// to the last and the load's totals are its rate over that span.
TEST(IntervalLength, UnevenDumpsAddUpToTheirSpan) {
    const int offsets[] = {0, 10, 22, 31, 41, 52, 63, 73};
    int previous = -10;
    vtest::TempDir data, out;
    vtest::ZkdFileBuilder f(ZKD_LITTLE_ENDIAN);
    vtest::SolarisHead(f, {.node = "uneven", .interval = 10, .cpuCount = 1});
    const std::time_t first = vtest::LocalTime(2026, 12, 1, 10, 1, 0);
    for (const int offset : offsets) {
        f.Data(vtest::SolarisLayout(7), {{701, static_cast<std::int64_t>(first + offset)}});
        f.Data(vtest::SolarisLayout(6), {{601, 0}, {605, 25}, {606, 0}, {607, 75}});
        f.Data(vtest::SolarisLayout(2), {{201, "sd0"}, {204, 100 * (offset - previous)}, {205, 0}});   // 100 a second
        previous = offset;
    }
    const std::string series = data.file("wqhsx_uneven_2026Dec01.zkd-1");
    f.Save(series);
    DiMergFile merg;
    ASSERT_NO_FATAL_FAILURE(vtest::AnalyzeHour(series, out.file("uneven.merg"), merg));
    const DiMergRecord *fid = FindRecord(merg, 1);
    ASSERT_NE(fid, nullptr);
    EXPECT_EQ(fid->integer(119), 73);   // all but the first dump, whose start is not in the file
    const DiMergRecord *disk = FindRecord(merg, 7);
    ASSERT_NE(disk, nullptr);
    EXPECT_NEAR(disk->real(321), 100 * 73, 1e-3);
    const DiMergRecord *cpu = FindRecord(merg, 4);
    ASSERT_NE(cpu, nullptr);
    EXPECT_NEAR(cpu->real(259), 0.25 * 73, 1e-6);   // a quarter of the span busy
}
