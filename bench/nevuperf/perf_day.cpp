// perf_day: writes 24 hours of a Solaris x86-64 server, "mercury", with a
// dump every 60 seconds on 2 Dec 2026 (UTC), or as many days from then as
// asked, one file a day: eight processors, six disks,
// four file systems, two interfaces and 120 processes of 30 programs and 12
// users. The figures follow a fixed pseudo-random sequence. With --busy the
// server has 20 disks and 300 processes (the analyzer's busy day, about
// 80 MB).
//
//   perf_day [--busy] <folder> [days]
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "zkd_writer.h"

namespace {

// Shared by every draw and never reset between days, so a day's figures depend on the days written
// before it in the same run. Adding, removing or reordering a DayNoise call changes all the
// figures after it.
std::uint64_t day_state = 20261202;

// Steps a linear congruential generator that wraps modulo 2^64, then keeps the top 53 bits, since
// the low bits of such a generator repeat quickly. Dividing by 2^53 gives a value from 0 up to but
// not including 1.
double DayNoise() {
    day_state = day_state * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<double>(day_state >> 11) / 9007199254740992.0;
}

// One data record of a class, filled field by field.
class DayRecord {
  public:
    // The buffer starts zeroed, so a field that is not set is written as zero. The table is kept
    // by pointer and must outlive the record.
    explicit DayRecord(const ClassFieldDef *table) : table_(table), bytes_(ZkdSampleSize(table), 0) {}
    // Drops the fraction of the value, so 2.9 is stored as 2. Returning the record lets the calls
    // be chained.
    DayRecord &Int(int id, double v) {
        ZkdSamplePutInt(bytes_.data(), table_, id, static_cast<std::int64_t>(v));
        return *this;
    }
    DayRecord &Text(int id, const std::string &t) {
        ZkdSamplePutText(bytes_.data(), table_, id, t.c_str());
        return *this;
    }
    bool Put(int type, std::time_t stamp, FILE *file) const {
        return WriteDataRecord(type, bytes_.data(), table_, stamp, file, 0) == 1;
    }

  private:
    const ClassFieldDef *table_;
    std::vector<char> bytes_;
};

struct DaySize {
    int disks, procs;
};

// Writes day `index` (0: 2 Dec 2026) into `folder`; its path, "" on failure.
std::string day_write(const std::string &folder, int index, DaySize size) {
    char name[64];
    // Index 0 gives Dec02 and index 27 gives Dec29, which keeps the name inside December for the
    // 28 days main allows.
    std::snprintf(name, sizeof name, "/wqhsx_mercury_2026Dec%02d.zkd-1", 2 + index);
    const std::string path = folder + name;
    FILE *file = std::fopen(path.c_str(), "wb");
    if (!file) {
        std::perror(path.c_str());
        return "";
    }
    ZkdSetWriteByteOrderForPath(path.c_str());
    const int interval = 60, cpus = 8, disks = size.disks, procs = size.procs, programs = 30, users = 12;
    const std::time_t start = 1796169600 + index * 86400;   // 2 Dec 2026 00:00 UTC, then the next days
    bool ok = DayRecord(VersionClass_UNIX).Text(1, "P730").Put(99, start, file);
    // The header and scale numbers are 100 and 10 times the type given to Put: disks are 200, 20
    // and 2, file systems 1200, 120 and 12. CPUClass_SUN and NetClass_SUN are described here but
    // get no data records.
    const struct {
        int header, scale;
        const ClassFieldDef *table;
    } classes[] = {
        {500, 50, ConfigClass_SUN},    {100, 10, CPUClass_SUN},       {200, 20, DiskClass_SUN},
        {300, 30, MetricClass_SUN},    {400, 40, ProcessClass_SUN},   {600, 60, MachineClass_SUN},
        {700, 70, IntervalClass_SUN},  {800, 80, NetClass_SUN},       {1200, 120, FsStatClass_SUN},
        {1500, 150, NICClass_UNIX},    {1600, 160, SysStatClass},
    };
    // All headers go out before the first scale record, and both before the data. Once ok is false
    // the short circuit stops further writes.
    for (const auto &c : classes) ok = ok && WriteHeaderRecord(c.header, c.table, start, file) == 1;
    for (const auto &c : classes) ok = ok && WriteScaleRecord(c.scale, c.table, start, file) == 1;
    ok = ok && DayRecord(ConfigClass_SUN)
                   .Text(501, "P730").Text(502, "Tezo Ruzidoz for Solaris").Int(503, 64.0 * 1024 * 1024)
                   .Int(505, cpus).Text(504, "i86pc").Text(506, "mercury").Int(507, 0).Text(508, "SunOS")
                   .Text(509, "5.10 Generic_147148-26").Text(510, "mercury.example.com").Text(511, "192.0.2.41")
                   .Int(512, 0).Int(513, 500).Int(514, interval).Int(515, 0)
                   .Put(5, start, file);
    // 1440 dumps of 60 seconds fill the day exactly; the last is stamped 23:59.
    for (int dump = 0; dump < 1440 && ok; ++dump) {
        const std::time_t now = start + static_cast<std::time_t>(dump) * interval;
        const double hour = dump / 60.0;
        // A bell curve around 14:00 over a floor of 0.2, plus up to 0.1 of noise. Without the
        // noise it gives 0.8 at 14:00, about 0.42 at 10:00 and 18:00, and about 0.2 at midnight.
        // The other classes scale their figures by this one load, so they rise and fall together.
        const double load = 0.2 + 0.6 * std::exp(-std::pow((hour - 14.0) / 4.0, 2)) + 0.1 * DayNoise();
        ok = ok && DayRecord(IntervalClass_SUN).Int(701, static_cast<double>(now)).Put(7, now, file);
        ok = ok && DayRecord(SysStatClass).Int(1, load * 1000).Int(2, 1000).Int(3, 300 * load).Int(4, 30000 * load)
                       .Int(5, 9000 * load).Int(6, 600 * load).Int(7, 4000000 * (1 - load)).Int(8, procs)
                       .Put(16, now, file);
        for (int c = 0; c < cpus && ok; ++c) {
            // 60 seconds at 100 units a second make 6000 a processor, varied by 0.8 to 1.2. At
            // load 0.5 and factor 1.0 busy is 3000, split into 2100 for field 605 and 900 for 606.
            const double busy = interval * 100.0 * load * (0.8 + 0.4 * DayNoise());
            ok = DayRecord(MachineClass_SUN).Int(601, c).Int(605, busy * 0.7).Int(606, busy * 0.3)
                     .Int(607, interval * 100.0 - busy).Put(6, now, file);
        }
        for (int d = 0; d < disks && ok; ++d) {
            // Drawn once and reused, so counts, bytes and times of a disk agree: each operation
            // adds 8192 bytes, 1e6 to field 207 and 5e6 to field 209.
            const double r = 3000 * load * DayNoise(), w = 1500 * load * DayNoise();
            ok = DayRecord(DiskClass_SUN).Text(201, "sd" + std::to_string(d)).Int(202, r * 8192).Int(203, w * 8192)
                     .Int(204, r).Int(205, w).Int(207, (r + w) * 0.001 * 1e9).Int(209, (r + w) * 0.005 * 1e9)
                     .Put(2, now, file);
        }
        // Field 341 uses the same expression as field 7 of the SysStatClass record, so the two
        // agree in each dump; change them together.
        ok = ok && DayRecord(MetricClass_SUN).Int(303, 4096).Int(341, 4000000 * (1 - load)).Put(3, now, file);
        const char *mounts[] = {"/", "/var", "/u01", "/export/home"};
        // Usage creeps up by one a dump: field 1205 of /export/home goes from 303000 to 304439
        // over the day, and starts again in the next day's file.
        for (int m = 0; m < 4 && ok; ++m)
            ok = DayRecord(FsStatClass_SUN).Text(1201, mounts[m]).Text(1202, "/dev/dsk/c0t0d0s" + std::to_string(m))
                     .Int(1203, 8192).Int(1204, 1000000).Int(1205, 300000 + 1000 * m + dump)
                     .Int(1206, 250000 + dump).Int(1207, 500000).Int(1208, 400000).Put(12, now, file);
        // No noise is drawn here, so both interfaces carry identical figures in a dump.
        for (int n = 0; n < 2 && ok; ++n)
            ok = DayRecord(NICClass_UNIX).Text(1501, n ? "e1000g1" : "e1000g0").Int(1502, 60000 * load)
                     .Int(1503, 9e7 * load).Int(1505, 50000 * load).Int(1506, 4e7 * load).Put(15, now, file);
        for (int p = 0; p < procs && ok; ++p) {
            // Every thirtieth process is a heavy one, ten times the others before noise: with 120
            // processes these are 0, 30, 60 and 90, all running prog0. Program, user and field 402
            // come from p alone, so a process keeps its identity from dump to dump; p 42 is 1042,
            // prog12, user6.
            const double cpu = (p % programs == 0 ? 20.0 : 2.0) * load * DayNoise();
            // Each process is new in the first dump (401 0) and known after it (1).
            ok = DayRecord(ProcessClass_SUN).Int(401, dump == 0 ? 0 : 1).Int(402, 1000 + p).Int(406, 1)
                     .Int(410, cpu * 0.8e9).Int(411, cpu * 0.2e9)
                     .Int(413, 100 * DayNoise()).Int(414, 50 * DayNoise())
                     .Text(415, "/opt/app/bin/prog" + std::to_string(p % programs) + " -d")
                     .Text(421, "user" + std::to_string(p % users)).Int(422, interval).Int(423, 59)
                     .Int(425, 50000 + p).Int(426, 90000 + p).Put(4, now, file);
        }
    }
    // fclose stands first so that the file is closed even after a failed write, and so that an
    // error in flushing the last buffer counts as a failure too.
    ok = std::fclose(file) == 0 && ok;
    if (!ok) {
        std::fprintf(stderr, "perf_day: cannot write %s: %s\n", path.c_str(), ZkdWriterLastError());
        // A partial day is removed, so a file left in the folder by this run is a complete one.
        std::remove(path.c_str());
        return "";
    }
    return path;
}

}  // namespace

int main(int argc, char **argv) {
    DaySize size{6, 120};
    // Recognised only as the first argument; dropping it leaves the folder at argv[1] and the days
    // at argv[2] in both forms.
    if (argc > 1 && std::string(argv[1]) == "--busy") {
        size = {20, 300};
        --argc;
        ++argv;
    }
    // Text that is not a number becomes 0 here and is turned away by the range test below.
    const int days = argc == 3 ? std::atoi(argv[2]) : 1;
    if ((argc != 2 && argc != 3) || days < 1 || days > 28) {
        std::fprintf(stderr, "usage: perf_day [--busy] <folder> [days, 1 to 28]\n");
        return 2;
    }
    // Consecutive days, one file each; the first file's path is printed.
    std::string first;
    for (int d = 0; d < days; ++d) {
        const std::string path = day_write(argv[1], d, size);
        // Stops at the first day that fails; the files of earlier days stay, but no path is
        // printed.
        if (path.empty()) return 1;
        if (d == 0) first = path;
    }
    std::printf("%s\n", first.c_str());
    return 0;
}
