/*
 * Builds collector series files record by record, runs the built nevuperf on them and takes the
 * resulting summary text apart for the tests. The writers share one pattern: head records first,
 * then for each dump an interval record with its time followed by that dump's data records, then a
 * save that returns the path. Tests give that path to RunPerf and pass the summary text it returns
 * to Lines, LinesWith and SlotCodes, which sort lines by the number they start with.
 */
#include "perf_fixture.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

namespace perftest {

std::string WriteSolaris(const vtest::TempDir &dir, const std::vector<Interval> &intervals, int interval,
                         const std::string &name) {
    vtest::ZkdFileBuilder f(ZKD_LITTLE_ENDIAN);
    vtest::SolarisHead(f, {.node = "alpha", .interval = interval, .cpuCount = 2});
    for (const Interval &iv : intervals) {
        f.Data(vtest::SolarisLayout(7), {{701, static_cast<std::int64_t>(iv.when)}});
        // Busy share of the interval, 3 runnable, 10 transfers, 1000 free pages, 42 processes.
        f.Data(vtest::SolarisLayout(16), {{1, iv.busy_percent}, {2, 100}, {3, 300}, {4, 600}, {5, 120},
                                          {6, 60}, {7, 1000}, {8, 42}});
        // The three time fields add up to 60 on each processor: 30 + 10 + 20 and 10 + 10 + 40. The
        // exact summary therefore shows field 607 as 33.333 and 66.667 percent in its 350 record.
        if (iv.machines) {
            f.Data(vtest::SolarisLayout(6), {{601, 0}, {605, 30}, {606, 10}, {607, 20}});
            f.Data(vtest::SolarisLayout(6), {{601, 1}, {605, 10}, {606, 10}, {607, 40}});
        }
        // These amounts don't scale with `interval`. Over 60 seconds, 600 + 300 transfers are 15 a
        // second, 900 x 8192 bytes are 120 KB a second and 30000000000 ns busy is 50 percent.
        f.Data(vtest::SolarisLayout(2), {{201, "sd0"}, {202, 600 * 8192}, {203, 300 * 8192}, {204, 600},
                                         {205, 300}, {209, static_cast<std::int64_t>(30000000000LL)}});
        // The summary's 66 percent for "/" comes from these fields: 1000 - 400 = 600, and 600 /
        // (600 + 300) is cut to 66.
        f.Data(vtest::SolarisLayout(12), {{1201, "/"}, {1202, "/dev/dsk/c0t0d0s0"}, {1203, 1000000},
                                          {1204, 1000}, {1205, 400}, {1206, 300}, {1207, 5000}, {1208, 4000}});
        f.Data(vtest::SolarisLayout(12), {{1201, "/export"}, {1202, "/dev/dsk/c0t0d0s7"}, {1203, 1000000},
                                          {1204, 2000}, {1205, 1000}, {1206, 1000}, {1207, 100}, {1208, 50}});
        for (const Proc &p : iv.procs) {
            // Half of the CPU time goes into each of fields 410 and 411, so 6 seconds become
            // 3000000000 ns twice.
            const auto ns = static_cast<std::int64_t>(p.cpu_seconds * 1e9 / 2);
            f.Data(vtest::SolarisLayout(4), {{402, p.pid}, {410, ns}, {411, ns}, {413, p.block_in},
                                             {414, p.block_out}, {415, p.command}, {421, p.user}, {422, interval}});
        }
    }
    const std::string path = dir.file(name);
    f.Save(path);
    return path;
}

// An out.perf already in the folder isn't removed first, so `exists` and `perf` can describe an
// earlier run's file. Callers that need a fresh answer delete it beforehand.
PerfRun RunPerf(const vtest::TempDir &dir, const std::string &data, const std::string &begin,
                const std::string &end, std::vector<std::string> extra) {
    const std::string out = dir.file("out.perf");
    std::vector<std::string> argv = {vtest::BuiltProgram("nevuperf"), "-zkdunix", data, "-begin", begin,
                                     "-end", end, "-perf", out};
    argv.insert(argv.end(), extra.begin(), extra.end());
    PerfRun run;
    run.result = vtest::Run(argv, {}, {"VANTREL_LIBRARY=" + vtest::StageRoot(), "TZ=UTC", "LC_ALL=C"});
    run.exists = vtest::FileExists(out);
    if (run.exists) run.perf = vtest::ReadFile(out);
    return run;
}

std::vector<std::string> Lines(const std::string &text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

namespace {
int CodeOf(const std::string &line) {
    // Reads "110~2" as 110, since atoi stops at the tilde. Head lines, DATA_END and an empty line
    // give 0. The cast keeps isdigit defined for negative char values.
    if (line.empty() || !std::isdigit(static_cast<unsigned char>(line[0]))) return 0;
    return std::atoi(line.c_str());
}
}  // namespace

std::vector<std::string> LinesWith(const std::string &text, const std::vector<int> &codes) {
    std::vector<std::string> kept;
    for (const std::string &line : Lines(text))
        if (std::find(codes.begin(), codes.end(), CodeOf(line)) != codes.end()) kept.push_back(line);
    return kept;
}

std::vector<int> SlotCodes(const std::string &text, int slot) {
    std::vector<int> codes;
    bool inside = false;
    // The whole line must match, so slot 1 is not taken for "110~11", and a hole line such as
    // "110~10~HOLE" opens no block. A hole or an absent slot gives an empty list.
    const std::string mark = "110~" + std::to_string(slot);
    for (const std::string &line : Lines(text)) {
        const int code = CodeOf(line);
        // Tested before `inside` is set below, so the slot's own 110 line neither ends the block
        // nor enters the list.
        if (inside && (code == 110 || code == 381 || code == 6001 || code == 0)) break;
        if (inside) codes.push_back(code);
        if (line == mark) inside = true;
    }
    return codes;
}

}  // namespace perftest

#include "zkd_fixture_esx.h"
#include "zkd_fixture_unix.h"

namespace perftest {

std::string WriteLinux(const vtest::TempDir &dir, int count) {
    vtest::ZkdFileBuilder f(ZKD_LITTLE_ENDIAN);
    vtest::LinuxHead(f, {.node = "lnode", .interval = 60, .cpuCount = 2});
    const std::time_t first = vtest::LocalTime(2026, 12, 1, 10, 1);
    for (int i = 0; i < count; ++i) {
        f.Data(vtest::LinuxLayout(9, 730, false), {{901, static_cast<std::int64_t>(first + i * 60)}});
        // Fields 101 and 103 are running totals that grow by 3000 and 1000 with each dump, while
        // 106 stays at 600.
        f.Data(vtest::LinuxLayout(1, 730, false), {{101, 3000 * (i + 1)}, {103, 1000 * (i + 1)}, {106, 600}});
        f.Data(vtest::LinuxLayout(8, 730, false), {{801, 0}, {802, 3000 * (i + 1)}});
        f.Data(vtest::LinuxLayout(8, 730, false), {{801, 1}, {802, 1000 * (i + 1)}});
        f.Data(vtest::LinuxLayout(4, 730, false), {{402, 77}, {412, "/usr/sbin/httpd -k"}, {413, "www"}});
    }
    const std::string path = dir.file("wqhl_lnode_2026Dec01.zkd-1");
    f.Save(path);
    return path;
}

std::string WriteEsx(const vtest::TempDir &dir, int count) {
    vtest::ZkdFileBuilder f(ZKD_LITTLE_ENDIAN);
    vtest::EsxHead(f, {.node = "esx1", .cpuCount = 1});
    const std::time_t first = vtest::LocalTime(2026, 12, 1, 10, 1);
    for (int i = 0; i < count; ++i) {
        f.Data(vtest::EsxLayout(2), {{1, static_cast<std::int64_t>(first + i * 60)}});
        f.Data(vtest::EsxLayout(4), {{1, 0}, {2, 600 * (i + 1)}, {3, 1200}});
        f.Data(vtest::EsxLayout(7), {{1, "vm-a"}, {2, 2500}, {11, 3}, {12, 4}});
        f.Data(vtest::EsxLayout(31), {{1, 5000}, {19, 10}, {23, 4}, {29, 3}});
    }
    const std::string path = dir.file("wqhv_esx1_2026Dec01.zkd-1");
    f.Save(path);
    return path;
}

}  // namespace perftest

namespace perftest {

std::string WriteUnix(const vtest::TempDir &dir, const std::string &prefix, int count) {
    // The prefix must be exactly one of the three names, because byte order, layouts, head records
    // and interval record type are each chosen from it separately.
    const bool tru64 = prefix == "wqh_";
    vtest::ZkdFileBuilder f(tru64 ? ZKD_LITTLE_ENDIAN : ZKD_BIG_ENDIAN);
    auto layout = [&](int type) {
        if (prefix == "wqha_") return vtest::AixLayout(type);
        if (prefix == "wqhh_") return vtest::HpuxLayout(type);
        return vtest::Tru64Layout(type, 720);
    };
    if (prefix == "wqha_") vtest::AixHead(f, {.node = "unode", .cpuCount = 2});
    else if (prefix == "wqhh_") vtest::HpuxHead(f, {.node = "unode", .cpuCount = 2});
    else vtest::Tru64Head(f, {.node = "unode", .cpuCount = 2});
    const int interval_type = tru64 ? 9 : 6;
    const std::time_t first = vtest::LocalTime(2026, 12, 1, 10, 1);
    for (int i = 0; i < count; ++i) {
        // The time field's number follows the record type: 9 gives 901 for Tru64, 6 gives 601 for
        // the other two.
        f.Data(layout(interval_type), {{interval_type * 100 + 1, static_cast<std::int64_t>(first + i * 60)}});
        for (int cpu = 0; cpu < 2; ++cpu) {
            // Tru64 processor times are ticks over a tick rate.
            if (tru64) f.Data(layout(8), {{801, cpu}, {804, 3000}, {807, 3000}, {809, 100}});
            else f.Data(layout(8), {{801, cpu}});
        }
    }
    const std::string path = dir.file(prefix + "unode_2026Dec01.zkd-1");
    f.Save(path);
    return path;
}

}  // namespace perftest
