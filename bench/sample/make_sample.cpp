// make_sample: writes four hours of a Solaris x86-64 server, "saturn", as the
// collector writes them: one file of the collector's layout with a dump every
// five minutes from 08:00 to 12:00 UTC on 1 Dec 2026. Four processors, three
// disks, a database, a web server, batch jobs and the usual daemons, with a
// morning load that rises towards eleven. The figures come from a fixed
// pseudo-random sequence, so every run writes the same file.
//
//   make_sample <folder>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "zkd_writer.h"

namespace {

// The whole state of the sequence. Every figure depends on how many draws came before it, so
// adding, removing or moving one call to Noise changes all the figures after it.
std::uint64_t sample_state = 20261201;

// Uniform in [0, 1).
double Noise() {
    // Unsigned arithmetic wraps at 64 bits by definition, so the sequence is the same on every
    // machine.
    sample_state = sample_state * 6364136223846793005ULL + 1442695040888963407ULL;
    // Keeps the top 53 bits, as many as a double holds exactly, and divides by 2 to the 53rd. The
    // largest result is therefore just under 1.
    return static_cast<double>(sample_state >> 11) / 9007199254740992.0;
}

// Builds one record in memory from a field table and writes it. The bytes start at zero, so a
// field that is not set is written as zero. The setters return the record itself, which lets a
// whole record be filled and written in one expression.
class Record {
  public:
    explicit Record(const ClassFieldDef *table) : table_(table), bytes_(ZkdSampleSize(table), 0) {}
    Record &Int(int id, std::int64_t v) {
        ZkdSamplePutInt(bytes_.data(), table_, id, v);
        return *this;
    }
    Record &Text(int id, const char *t) {
        ZkdSamplePutText(bytes_.data(), table_, id, t);
        return *this;
    }
    // True only when the writer reports 1, so results can be chained with &&.
    bool Write(int type, std::time_t stamp, FILE *file) const {
        return WriteDataRecord(type, bytes_.data(), table_, stamp, file, 0) == 1;
    }

  private:
    const ClassFieldDef *table_;
    std::vector<char> bytes_;
};

// One process of the server. CPU, reads and writes are scaled by the load in each dump; the sizes
// and the priority stay the same all morning.
struct Proc {
    int pid, ppid, uid;
    const char *command;
    const char *user;
    const char *tty;
    double cpu;        // CPU seconds in an interval at full load
    double reads;      // blocks read in an interval at full load
    double writes;
    std::int64_t rss_kb, vsz_kb;
    int priority;
};

const Proc kProcs[] = {
    {412, 1, 100, "/u01/oracle/bin/oracle", "oracle", "?", 420, 9000, 3500, 812000, 1450000, 59},
    {413, 1, 100, "ora_dbw0_PROD", "oracle", "?", 60, 200, 6000, 620000, 1400000, 59},
    {414, 1, 100, "ora_lgwr_PROD", "oracle", "?", 35, 50, 4200, 610000, 1400000, 60},
    {520, 1, 80, "/opt/web/bin/httpd -k start", "webservd", "?", 110, 900, 120, 64000, 120000, 58},
    {521, 520, 80, "/opt/web/bin/httpd -k start", "webservd", "?", 80, 600, 90, 61000, 120000, 58},
    {610, 1, 0, "/usr/sbin/cron", "root", "?", 0.4, 2, 3, 2200, 4800, 59},
    {611, 1, 0, "/usr/lib/inet/inetd start", "root", "?", 0.2, 1, 0, 2600, 5200, 59},
    {612, 1, 0, "/usr/sbin/syslogd", "root", "?", 0.3, 0, 40, 2900, 6100, 59},
    {730, 610, 200, "sh /home/batch/nightly_load.sh", "batch", "?", 5, 40, 20, 1800, 3900, 50},
    {731, 730, 200, "/usr/bin/sort -T /var/tmp big.dat", "batch", "?", 140, 2600, 2500, 96000, 140000, 45},
    {840, 839, 1001, "-ksh", "alice", "pts/2", 1.5, 5, 3, 2100, 4400, 55},
    {841, 840, 1001, "vi /home/alice/report~draft.txt", "alice", "pts/2", 0.8, 3, 6, 3100, 6400, 55},
};

}  // namespace

// Writes the version, then all headers, all scales, the configuration and the dumps. The flag ok
// runs through it all: after the first failure the && chains skip every further write, and the end
// of the function reports it and removes the file.
int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_sample <folder>\n");
        return 2;
    }
    const std::string path = std::string(argv[1]) + "/wqhsx_saturn_2026Dec01.zkd-1";
    FILE *file = std::fopen(path.c_str(), "wb");
    if (!file) {
        std::perror(path.c_str());
        return 1;
    }
    // Set before the first record, since it governs how the records that follow are written.
    ZkdSetWriteByteOrderForPath(path.c_str());
    const int interval = 300;
    const int cpus = 4;
    const std::int64_t memory_kb = 16LL * 1024 * 1024;
    const int page = 4096;
    const std::time_t start = 1796112000;   // 1 Dec 2026 08:00 UTC
    bool ok = Record(VersionClass_UNIX).Text(1, "P730").Write(99, start, file);

    struct Class {
        int header, scale;
        const ClassFieldDef *table;
    };
    // In each row the header code is ten times the scale code, and the data records below use a
    // tenth of the scale code: 100, 10 and 1 for the processors. A record written below needs its
    // table listed here.
    const Class classes[] = {
        {500, 50, ConfigClass_SUN},    {100, 10, CPUClass_SUN},     {200, 20, DiskClass_SUN},
        {300, 30, MetricClass_SUN},    {400, 40, ProcessClass_SUN}, {600, 60, MachineClass_SUN},
        {700, 70, IntervalClass_SUN},  {800, 80, NetClass_SUN},     {1200, 120, FsStatClass_SUN},
        {1700, 170, CPUClass_SUN},     {1800, 180, DiskClass_SUN},  {1900, 190, MetricClass_SUN},
        {2100, 210, ProcessClass_SUN}, {2300, 230, MachineClass_SUN},
    };
    for (const Class &c : classes) ok = ok && WriteHeaderRecord(c.header, c.table, start, file) == 1;
    for (const Class &c : classes) ok = ok && WriteScaleRecord(c.scale, c.table, start, file) == 1;
    ok = ok && Record(ConfigClass_SUN)
                   .Text(501, "P730")
                   .Text(502, "Tezo Ruzidoz for Solaris")
                   .Int(503, memory_kb)
                   .Int(505, cpus)
                   .Text(504, "i86pc")
                   .Text(506, "saturn")
                   .Int(507, 0)
                   .Text(508, "SunOS")
                   .Text(509, "5.10 Generic_147148-26")
                   .Text(510, "saturn.example.com")
                   .Text(511, "192.0.2.40")
                   .Int(512, 0)
                   .Int(513, 500)
                   .Int(514, interval)
                   .Int(515, 0)
                   .Write(5, start, file);

    const char *disks[] = {"sd0", "sd1", "sd2"};
    // Each column adds up to 1, so the disks together carry exactly what the processes read and
    // wrote.
    const double disk_share[][2] = {{0.15, 0.20}, {0.70, 0.45}, {0.15, 0.35}};   // of reads, of writes
    // Both ends are included: 49 dumps, the last one 48 x 300 = 14,400 s after the start, at noon.
    for (int dump = 0; dump <= 48 && ok; ++dump) {
        const std::time_t now = start + static_cast<std::time_t>(dump) * interval;
        // The load rises from 35 % at eight to its peak near eleven.
        const double hour = 8.0 + dump * interval / 3600.0;
        // At eight the bell curve adds under 0.01; at eleven (dump 36) it adds its full 0.55,
        // giving 0.90. The noise adds less than 0.05, so the load stays below 0.95.
        const double load = 0.35 + 0.55 * std::exp(-std::pow((hour - 11.0) / 1.4, 2)) + 0.05 * Noise();
        ok = ok && Record(IntervalClass_SUN).Int(701, now).Write(7, now, file);

        // Processes first: the machine's figures follow from theirs.
        double user_s = 0, sys_s = 0, reads = 0, writes = 0;
        for (const Proc &p : kProcs) {
            // Each process varies by itself between 0.8 and 1.2 times the load, and its CPU, reads
            // and writes move together.
            const double f = load * (0.8 + 0.4 * Noise());
            const double cpu = p.cpu * f;
            const double r = p.reads * f, w = p.writes * f;
            // The same 80 to 20 split is used in the process record below; change both together or
            // the totals will no longer match.
            user_s += 0.8 * cpu;
            sys_s += 0.2 * cpu;
            reads += r;
            writes += w;
            // Each process was first seen in the first dump (0) and known
            // at every dump after it (1).
            ok = ok && Record(ProcessClass_SUN)
                           .Int(401, dump == 0 ? 0 : 1)
                           .Int(402, p.pid)
                           .Int(403, p.uid)
                           .Int(406, p.ppid)
                           .Int(410, static_cast<std::int64_t>(0.8 * cpu * 1e9))
                           .Int(411, static_cast<std::int64_t>(0.2 * cpu * 1e9))
                           .Int(413, static_cast<std::int64_t>(r))
                           .Int(414, static_cast<std::int64_t>(w))
                           .Text(415, p.command)
                           .Int(416, static_cast<std::int64_t>(40 * f * (1 + p.cpu)))
                           .Int(417, static_cast<std::int64_t>(r * 0.05))
                           .Text(421, p.user)
                           .Int(422, interval)
                           .Int(423, p.priority)
                           .Text(424, p.tty)
                           .Int(425, p.rss_kb)
                           .Int(426, p.vsz_kb)
                           .Write(4, now, file);
        }
        // Ticks of 100 a second; the processes' CPU plus a little kernel work.
        const double capacity = cpus * interval * 100.0;
        const double busy_user = user_s * 100.0, busy_sys = sys_s * 100.0 + 0.02 * capacity;
        const double wait = 0.03 * capacity * load;
        // The remainder, with no lower bound, so the process table must leave room. Its CPU adds
        // up to 853.2 s at full load; with a factor below 0.95 x 1.2 = 1.14 that is under 97,300
        // ticks, plus 2,400 of kernel work and at most 3,420 of waiting. Check this sum before
        // adding a busy process.
        const double idle = capacity - busy_user - busy_sys - wait;
        ok = ok && Record(CPUClass_SUN)
                       .Int(101, static_cast<std::int64_t>(busy_user))
                       .Int(102, static_cast<std::int64_t>(busy_sys))
                       .Int(103, static_cast<std::int64_t>(idle))
                       .Int(104, static_cast<std::int64_t>(wait))
                       .Int(108, static_cast<std::int64_t>(interval * 2400 * load))
                       .Write(1, now, file);
        for (int c = 0; c < cpus; ++c) {
            // Between 0.2125 and 0.2875 of the whole for each processor. The four shares are drawn
            // separately, so they add up to 1 only roughly.
            const double share = 1.0 / cpus * (0.85 + 0.3 * Noise());
            const double u = busy_user * share, s = busy_sys * share, wt = wait / cpus;
            ok = ok && Record(MachineClass_SUN)
                           .Int(601, c)
                           .Int(602, 1)
                           .Text(603, "i387 compatible")
                           .Text(604, "i386")
                           .Int(605, static_cast<std::int64_t>(u))
                           .Int(606, static_cast<std::int64_t>(s))
                           .Int(607, static_cast<std::int64_t>(std::max(0.0, interval * 100.0 - u - s - wt)))
                           .Int(613, static_cast<std::int64_t>(wt))
                           .Int(614, 2400)
                           .Write(6, now, file);
        }
        for (int d = 0; d < 3; ++d) {
            const double r = reads * disk_share[d][0], w = writes * disk_share[d][1];
            // Seconds busy, at 6 ms for a block read and 4 ms for one written: 10,000 reads and
            // 5,000 writes give 80 s. The cap of 285 s keeps a disk from being busy longer than
            // the interval.
            const double busy = std::min(0.95 * interval, (r * 0.006 + w * 0.004));
            // A block counts as 8,192 bytes here, and the times are turned from seconds into units
            // of 1e-9 s.
            ok = ok && Record(DiskClass_SUN)
                           .Text(201, disks[d])
                           .Int(202, static_cast<std::int64_t>(r * 8192))
                           .Int(203, static_cast<std::int64_t>(w * 8192))
                           .Int(204, static_cast<std::int64_t>(r))
                           .Int(205, static_cast<std::int64_t>(w))
                           .Int(207, static_cast<std::int64_t>(busy * 0.2 * 1e9))
                           .Int(209, static_cast<std::int64_t>(busy * 1e9))
                           .Int(210, static_cast<std::int64_t>(busy * 1.3 * 1e9))
                           .Write(2, now, file);
        }
        // Dividing by 4 turns kilobytes into pages of 4,096 bytes, 4,194,304 in all. At a load of
        // 0.9 the free part is 0.225, or about 943,700 pages.
        const std::int64_t free_pages = static_cast<std::int64_t>(memory_kb / 4 * (0.45 - 0.25 * load));
        // Uses the sums of reads and writes gathered from the processes, so it has to come after
        // their loop.
        ok = ok && Record(MetricClass_SUN)
                       .Int(301, 1200000)
                       .Int(302, 2900000)
                       .Int(303, page)
                       .Int(327, static_cast<std::int64_t>(reads * 0.05))
                       .Int(328, static_cast<std::int64_t>(writes * 0.01))
                       .Int(329, static_cast<std::int64_t>(reads * 0.08))
                       .Int(330, static_cast<std::int64_t>(writes * 0.02))
                       .Int(331, static_cast<std::int64_t>(reads * 0.05))
                       .Int(332, static_cast<std::int64_t>(interval * 30 * load))
                       .Int(336, static_cast<std::int64_t>(interval * 80 * load))
                       .Int(341, free_pages)
                       .Write(3, now, file);
    }
    // fclose stands first so that the file is closed even after an earlier failure. Buffered data
    // may reach the disk only here, so its result counts as well.
    ok = std::fclose(file) == 0 && ok;
    if (!ok) {
        std::fprintf(stderr, "make_sample: cannot write %s: %s\n", path.c_str(), ZkdWriterLastError());
        // A half-written file is removed, so that it cannot be taken for a complete sample.
        std::remove(path.c_str());
        return 1;
    }
    // The path goes to standard output and errors go to standard error, so a script can capture
    // the path alone.
    std::printf("%s\n", path.c_str());
    return 0;
}
