/*
 * Builds a synthetic measurement file in memory and saves it at the end. A head describes the
 * node; 49 dumps follow, each opening with its time and going on to processor, disk, process and
 * network figures. One load curve drives them all, so the graphs move together. Nothing is random:
 * the figures repeat from run to run.
 */
#include "busy_node.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "zkd_fixture.h"

namespace vtest {

std::string WriteBusyNode(const std::string &dir, int cpus) {
    constexpr int interval = 300;
    ZkdFileBuilder f(ZKD_LITTLE_ENDIAN);
    SolarisHead(f, {.node = "jupiter", .interval = interval, .cpuCount = cpus, .memoryKB = 32LL * 1048576});
    const ZkdClassLayout iv = SolarisLayout(7), cpu = SolarisLayout(1), mac = SolarisLayout(6),
                         dsk = SolarisLayout(2), met = SolarisLayout(3), proc = SolarisLayout(4),
                         nic = SolarisLayout(15);
    struct Disk {
        const char *name;
        double ops;   // transfers a second at the peak
    };
    const Disk disks[] = {{"c1t0d0", 2400}, {"c1t1d0", 1300}, {"c2t0d0", 700}, {"c2t1d0", 150}};
    struct Proc {
        int pid;
        const char *command, *user;
        double share;   // of the busy time
    };
    // The shares add up to 1.00, so the processes together account for the whole busy time; a new
    // process needs its share taken from the others.
    const Proc procs[] = {{412, "oracle", "oracle", 0.30},      {413, "ora_dbw0_PROD", "oracle", 0.12},
                          {414, "ora_lgwr_PROD", "oracle", 0.08}, {520, "httpd", "webservd", 0.15},
                          {521, "httpd", "webservd", 0.10},       {730, "nightly_load", "batch", 0.10},
                          {731, "sort", "batch", 0.08},           {610, "cron", "root", 0.01},
                          {611, "inetd", "root", 0.01},           {612, "syslogd", "root", 0.01},
                          {840, "ksh", "alice", 0.02},            {841, "vi", "alice", 0.02}};
    const std::time_t first = LocalTime(2026, 12, 1, 8, 0);
    for (int i = 0; i <= 48; ++i) {
        // Five minutes are a twelfth of an hour, and 12.0 keeps the fraction. The load below is
        // about 0.30 at 8:00, 0.90 at 11:00 and 0.60 at 12:00.
        const double hour = 8 + i / 12.0;
        // A morning load rising towards eleven.
        const double load = 0.3 + 0.6 * std::exp(-std::pow((hour - 11.0) / 1.2, 2));
        f.Data(iv, {{701, static_cast<std::int64_t>(first + i * interval)}});
        const std::int64_t busy_all = static_cast<std::int64_t>(load * 1000);
        // Thousandths, split three to one. Whole-number division may lose one: 450 busy gives 337,
        // 112 and 550, together 999.
        f.Data(cpu, {{101, busy_all * 3 / 4}, {102, busy_all / 4}, {103, 1000 - busy_all}});
        for (int c = 0; c < cpus; ++c) {
            // The sine moves each processor between half the load and all of it, shifted by
            // processor and dump so that their traces differ.
            const double share = std::clamp(load * (0.75 + 0.5 * std::sin(c * 1.7 + i * 0.3) * 0.5), 0.02, 0.98);
            const std::int64_t busy = static_cast<std::int64_t>(share * 1000);
            f.Data(mac, {{601, c}, {605, busy * 3 / 4}, {606, busy / 4}, {607, 1000 - busy}});
        }
        for (const Disk &d : disks) {
            // Rates become counts over the interval: at load 0.5, c1t0d0 does 1200 a second, so
            // 216000 reads and 144000 writes in 300 seconds.
            const double ops = d.ops * load;
            const auto reads = static_cast<std::int64_t>(ops * 0.6 * interval);
            const auto writes = static_cast<std::int64_t>(ops * 0.4 * interval);
            f.Data(dsk, {{201, d.name},
                         {202, reads * 8192},
                         {203, writes * 8192},
                         {204, reads},
                         {205, writes},
                         {209, static_cast<std::int64_t>(std::min(0.95, load) * interval * 1e9)}});
        }
        f.Data(met, {{303, 8192}, {341, static_cast<std::int64_t>(2000000 * (1 - 0.5 * load))}});
        // Eight processors at load 0.5 give 1200 busy seconds; a share of 0.30 is then 360
        // seconds, stored in nanoseconds.
        const double busy_seconds = load * cpus * interval;
        for (const Proc &p : procs) {
            const auto ns = static_cast<std::int64_t>(busy_seconds * p.share * 1e9);
            f.Data(proc, {{401, 1}, {402, p.pid}, {410, ns * 3 / 4}, {411, ns / 4}, {415, p.command}, {421, p.user},
                          {422, interval}});
        }
        f.Data(nic, {{1501, "e1000g0"},
                     {1502, static_cast<std::int64_t>(9000 * load * interval)},
                     {1503, static_cast<std::int64_t>(9000000 * load * interval)},
                     {1505, static_cast<std::int64_t>(6000 * load * interval)},
                     {1506, static_cast<std::int64_t>(4000000 * load * interval)}});
    }
    // The name repeats the node and the date set above, so change them together.
    const std::string path = dir + "/wqhsx_jupiter_2026Dec01.zkd-1";
    f.Save(path);
    return path;
}

}  // namespace vtest
