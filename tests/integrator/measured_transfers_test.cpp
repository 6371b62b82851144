// A process whose transfers the collector measured keeps every one of them
// in the model, whatever its interval's disks showed: a write the page
// cache holds reaches a disk at a later interval, or never, so the disks may
// show no writes (or nothing at all) in an interval where their processes
// measured some. Such transfers go to the disks by what they moved in the
// interval, else by what they moved in the period so far, and the
// process's bytes are what it measured.
#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>
#include <map>
#include <string>

#include "analyzer_run.h"
#include "zkd_fixture.h"

namespace {

constexpr int kFlushSpacing = 10;
constexpr std::int64_t kFlushRead = 65536, kFlushWrite = 4096;   // the process's transfer sizes

// What each of two disks and the measured process did in an interval.
struct FlushInterval {
    std::int64_t sd0_reads, sd0_writes, sd1_reads, sd1_writes;
    std::int64_t reads, writes;   // the process's
};

// The first dump starts the intervals the reduction reads.
constexpr FlushInterval kFlushIntervals[] = {
    {0, 0, 0, 0, 0, 0},
    {100, 0, 300, 0, 10, 2},   // the disks read only: its writes follow their transfers
    {0, 0, 0, 0, 0, 3},        // the disks moved nothing: its writes follow the period's so far
    {0, 30, 0, 10, 4, 0},      // the disks wrote only: its reads follow their transfers
    {20, 20, 20, 60, 2, 2},    // the usual: reads as the disks' reads, writes as their writes
};

std::string WriteFlushSeries(const vtest::TempDir &dir) {
    vtest::ZkdFileBuilder f(ZKD_LITTLE_ENDIAN);
    vtest::SolarisHead(f, {.node = "flush", .interval = kFlushSpacing, .cpuCount = 1, .measuredProcesses = true});
    const vtest::ZkdClassLayout process = vtest::SolarisMeasuredProcessLayout();
    const std::time_t first = vtest::LocalTime(2026, 12, 1, 10, 1, 0);
    std::int64_t at = first;
    for (const FlushInterval &i : kFlushIntervals) {
        f.Data(vtest::SolarisLayout(7), {{701, at}});
        f.Data(vtest::SolarisLayout(6), {{601, 0}, {605, 50}, {606, 0}, {607, 50}});
        f.Data(vtest::SolarisLayout(2), {{201, "sd0"},
                                         {202, i.sd0_reads * 32768},
                                         {203, i.sd0_writes * 8192},
                                         {204, i.sd0_reads},
                                         {205, i.sd0_writes}});
        f.Data(vtest::SolarisLayout(2), {{201, "sd1"},
                                         {202, i.sd1_reads * 32768},
                                         {203, i.sd1_writes * 8192},
                                         {204, i.sd1_reads},
                                         {205, i.sd1_writes}});
        f.Data(process, {{401, 1},
                         {402, 100},
                         {410, std::int64_t{2000000000}},
                         {413, i.reads},
                         {414, i.writes},
                         {415, "app"},
                         {421, "batch"},
                         {422, 10},
                         {427, kFlushSpacing * 1000000},
                         {428, i.reads * kFlushRead},
                         {429, i.writes * kFlushWrite}});
        at += kFlushSpacing;
    }
    const std::string path = dir.file("wqhsx_flush_2026Dec01.zkd-1");
    f.Save(path);
    return path;
}

}  // namespace

TEST(MeasuredTransfers, EveryOneIsOnTheDisksWhateverTheDisksShowedInItsInterval) {
    vtest::TempDir data, out;
    const std::string series = WriteFlushSeries(data);
    DiMergFile merg;
    ASSERT_NO_FATAL_FAILURE(vtest::AnalyzeHour(series, out.file("flush.merg"), merg));

    std::map<long long, std::string> disk_names;   // by number
    for (const DiMergRecord &r : merg.records)
        if (r.type == 7) disk_names[r.integer(331)] = r.text(345);
    struct PerDisk {
        double transfers = 0, reads = 0, bytes = 0;
    };
    std::map<std::string, PerDisk> app;
    const DiMergRecord *process = nullptr, *in = nullptr;   // its record; the record its per-disk ones follow
    for (const DiMergRecord &r : merg.records) {
        if (r.type == 8) in = r.integer(401) == 100 ? &r : nullptr;
        if (in) process = in;
        if (r.type != 23 || !in) continue;
        PerDisk &on = app[disk_names[r.integer(478)]];
        on.transfers += r.real(471);
        on.reads += r.real(473);
        on.bytes += r.real(471) * r.real(475);
    }
    ASSERT_NE(process, nullptr);

    // Interval by interval, sd0's part of the process's transfers:
    //   reads 10 of 10 at 1/4 (its reads), writes 2 at 1/4 (its transfers);
    //   writes 3 at 1/4 (100 of the period's 400);
    //   reads 4 at 3/4 (its transfers, 30 of 40);
    //   reads 2 at 1/2, writes 2 at 1/4.
    struct Expected {
        const char *disk;
        double transfers, reads;
    };
    const Expected expected[] = {
        {"sd0", 3 + 0.75 + 3 + 1.5, 2.5 + 3 + 1},
        {"sd1", 9 + 2.25 + 1 + 2.5, 7.5 + 1 + 1},
    };
    double transfers = 0, bytes = 0;
    for (const Expected &e : expected) {
        SCOPED_TRACE(e.disk);
        ASSERT_EQ(app.count(e.disk), 1u);
        EXPECT_NEAR(app[e.disk].transfers, e.transfers, 1e-6);
        EXPECT_NEAR(app[e.disk].reads, e.reads, 1e-6);
        transfers += app[e.disk].transfers;
        bytes += app[e.disk].bytes;
    }
    // Every transfer it measured, and its bytes.
    double measured = 0, measured_bytes = 0;
    for (const FlushInterval &i : kFlushIntervals) {
        measured += static_cast<double>(i.reads + i.writes);
        measured_bytes += static_cast<double>(i.reads * kFlushRead + i.writes * kFlushWrite);
    }
    EXPECT_NEAR(transfers, measured, 1e-6);
    EXPECT_NEAR(process->real(416), measured, 1e-6);
    EXPECT_NEAR(bytes, measured_bytes, 1e-6 * measured_bytes);   // (rates are floats)
    EXPECT_NEAR(process->real(447), measured_bytes, 1e-6 * measured_bytes);
}
