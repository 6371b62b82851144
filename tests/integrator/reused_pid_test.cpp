// Process ids are reused, within minutes on a busy machine: each process that
// had an id within the period is a process of its own in the MERG file, with
// its own command, CPU seconds and lifetime. The collector's process start
// tells them apart; where a record gives no start, its status does (a process
// first seen since the previous dump, or one after the record of an end). A
// process that ran another program after a dump wrote it is that program's.
#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "analyzer_run.h"
#include "zkd_fixture.h"

namespace {

constexpr int kDumps = 6;   // the first starts the intervals the reduction reads
constexpr int kSpacing = 10;
constexpr std::int64_t kStatusNew = 0, kStatusKnown = 1, kStatusEnded = 4;

// One process record of a dump: status, pid, command, CPU seconds, seconds
// lived in the interval and its start (microseconds since the epoch, 0 not
// said).
struct Written {
    std::int64_t status;
    int pid;
    const char *command;
    double cpu, lived;
    std::int64_t start_us;
};

// What the collector wrote, dump by dump (each dump's processes in the order
// the collector writes them: the table's record of an id before an account's).
std::vector<std::vector<Written>> Dumps(std::time_t first) {
    const std::int64_t alpha = (first - 100) * 1000000LL + 250000, beta = (first + 25) * 1000000LL + 130000;
    const std::int64_t steady = (first - 5000) * 1000000LL, forked = (first + 18) * 1000000LL + 470000;
    return {
        {{kStatusNew, 300, "steady", 1, 10, steady},
         {kStatusNew, 100, "alpha", 1, 10, alpha},
         {kStatusNew, 200, "gamma", 2, 10, 0},
         {kStatusNew, 400, "epsilon", 1, 10, 0}},
        {{kStatusKnown, 300, "steady", 1, 10, steady},
         {kStatusKnown, 100, "alpha", 1, 10, alpha},
         {kStatusKnown, 200, "gamma", 2, 10, 0},
         {kStatusKnown, 400, "epsilon", 1, 10, 0}},
        {{kStatusKnown, 300, "steady", 1, 10, steady},
         {kStatusKnown, 100, "alpha", 1, 10, alpha},
         {kStatusEnded, 200, "gamma", 1, 4, 0},
         {kStatusKnown, 400, "epsilon", 1, 10, 0},
         {kStatusNew, 500, "sh -c runner", 0.1, 2, forked}},
        // pid 100 passes from alpha, which ended, to beta in this interval
        // (written first); pid 400, whose records give no start, from
        // epsilon to zeta.
        {{kStatusKnown, 300, "steady", 1, 10, steady},
         {kStatusNew, 100, "beta", 1.5, 5, beta},
         {kStatusEnded, 100, "alpha", 0.5, 2, alpha},
         {kStatusEnded, 400, "epsilon", 0.5, 3, 0},
         {kStatusNew, 400, "zeta", 0.5, 4, 0},
         {kStatusKnown, 500, "/bin/runner -q", 1, 10, forked}},
        {{kStatusKnown, 300, "steady", 1, 10, steady},
         {kStatusKnown, 100, "beta", 2, 10, beta},
         {kStatusNew, 200, "delta", 1, 6, 0},
         {kStatusKnown, 400, "zeta", 1, 10, 0},
         {kStatusKnown, 500, "/bin/runner -q", 1, 10, forked}},
        {{kStatusKnown, 300, "steady", 1, 10, steady},
         {kStatusKnown, 100, "beta", 2, 10, beta},
         {kStatusKnown, 200, "delta", 1, 10, 0},
         {kStatusKnown, 400, "zeta", 1, 10, 0},
         {kStatusEnded, 500, "/bin/runner -q", 0.5, 4, forked}},
    };
}

std::string WriteSeries(const vtest::TempDir &dir) {
    vtest::ZkdFileBuilder f(ZKD_LITTLE_ENDIAN);
    vtest::SolarisHead(f, {.node = "reuse", .interval = kSpacing, .cpuCount = 1, .measuredProcesses = true});
    const vtest::ZkdClassLayout process = vtest::SolarisMeasuredProcessLayout();
    const std::time_t first = vtest::LocalTime(2026, 12, 1, 10, 1, 0);
    const auto dumps = Dumps(first);
    for (int i = 0; i < kDumps; ++i) {
        f.Data(vtest::SolarisLayout(7), {{701, static_cast<std::int64_t>(first + i * kSpacing)}});
        // The processor was busy for what the processes used, so that each
        // process's share of it is what it used.
        double busy = 0;
        for (const Written &w : dumps[static_cast<std::size_t>(i)]) busy += w.cpu;
        const auto ticks = static_cast<std::int64_t>(busy * 10);
        f.Data(vtest::SolarisLayout(6), {{601, 0}, {605, ticks}, {606, 0}, {607, 100 - ticks}});
        for (const Written &w : dumps[static_cast<std::size_t>(i)])
            f.Data(process, {{401, w.status},
                             {402, w.pid},
                             {410, static_cast<std::int64_t>(w.cpu * 1e9)},
                             {415, w.command},
                             {421, "batch"},
                             {422, 10},
                             {427, static_cast<std::int64_t>(w.lived * 1e6)},
                             {430, w.start_us}});
    }
    const std::string path = dir.file("wqhsx_reuse_2026Dec01.zkd-1");
    f.Save(path);
    return path;
}

}  // namespace

TEST(ReusedProcessIds, EachProcessOfAnIdIsAProcessOfItsOwn) {
    vtest::TempDir data, out;
    const std::string series = WriteSeries(data);
    DiMergFile merg;
    ASSERT_NO_FATAL_FAILURE(vtest::AnalyzeHour(series, out.file("reuse.merg"), merg));

    // (pid, command) -> CPU seconds and milliseconds lived, over the five
    // intervals after the first dump.
    std::map<std::pair<long long, std::string>, std::pair<double, double>> model;
    for (const DiMergRecord &r : merg.records) {
        if (r.type != 8) continue;
        const auto key = std::make_pair(r.integer(401), r.text(455));
        EXPECT_EQ(model.count(key), 0u) << key.first << " " << key.second << " twice";
        model[key] = {r.real(433), r.real(413)};
    }
    struct Expected {
        int pid;
        const char *command;
        double cpu, lived;
        const char *why;
    };
    const Expected expected[] = {
        {300, "steady", 5, 50000, "one process throughout"},
        {100, "alpha", 2.5, 22000, "its end's record, written after the next process's, is its own"},
        {100, "beta", 5.5, 25000, "another start: another process"},
        {200, "gamma", 3, 14000, "no start said: the one before the new one"},
        {200, "delta", 2, 16000, "no start said: first seen since the previous dump"},
        {400, "epsilon", 2.5, 23000, "no start said: its end, written before the next process of its id"},
        {400, "zeta", 2.5, 24000, "no start said: first seen since the previous dump, in the interval of the end"},
        {500, "/bin/runner -q", 2.6, 26000, "met between its fork and its exec: one process, of the program it then ran"},
    };
    for (const Expected &e : expected) {
        SCOPED_TRACE(e.why);
        const auto at = model.find({e.pid, e.command});
        ASSERT_NE(at, model.end()) << e.pid << " " << e.command;
        EXPECT_NEAR(at->second.first, e.cpu, 1e-6) << e.command;
        EXPECT_NEAR(at->second.second, e.lived, 1e-3) << e.command;
    }
    EXPECT_EQ(model.size(), std::size(expected));
}
