// The field tables of the suite's writers. The Solaris tables point into the
// collector's sample records (zkd_samples.h); the HP-UX and AIX tables lay
// their samples out themselves, field after field, each at its natural
// alignment.
#include <array>
#include <cstddef>

#include "zkd_samples.h"
#include "zkd_writer.h"

namespace {

// Builds at compile time the tables that say, for each field id of a sample, at which byte its
// value starts and how it is encoded. Solaris rows mostly take their place from offsetof, while
// the HP-UX and AIX tables start as short lists of id runs that tables_rows counts and tables_auto
// turns into placed rows. Each table closes with an all-zero row, because the pointers exported at
// the end carry no length and id 0 is what marks the end. Field ids have meaning only within their
// own table: 601 is a processor's id on Solaris but the interval on HP-UX and AIX.
constexpr int tables_int(std::size_t v) { return static_cast<int>(v); }

// The width matters for text only. A number keeps the default 1 although it takes 4 or 8 bytes,
// since its type already settles its size.
constexpr ClassFieldDef tables_row(int id, std::size_t place, int type, int width = 1) {
    return {id, 1, tables_int(place), type, width};
}

// A run of field ids of one encoding, for the tables that lay out their own
// samples.
struct TablesRun {
    // Both ends belong to the run, so a single field has first equal to last. The width is the
    // byte length of a text; for numbers it is not used.
    int first, last, type, width;
};

// Gives the row count without the closing row, as a constant that can size the array in
// tables_auto.
template <std::size_t R>
constexpr std::size_t tables_rows(const TablesRun (&runs)[R]) {
    std::size_t n = 0;
    // The + 1 counts the last id too: {509, 511} gives 3 rows, not 2.
    for (const TablesRun &r : runs) n += static_cast<std::size_t>(r.last - r.first + 1);
    return n;
}

// Walks the runs in the order they are listed and gives each field the next free place that suits
// its alignment. The order of the runs therefore is the layout of the sample: moving a run, or
// changing a type or width, shifts the fields after it. N has to be the count from tables_rows, so
// that exactly one row is left over at the end.
template <std::size_t N, std::size_t R>
constexpr std::array<ClassFieldDef, N + 1> tables_auto(const TablesRun (&runs)[R]) {
    // The braces zero every row; the one that the loop never reaches stays zero and ends the
    // table.
    std::array<ClassFieldDef, N + 1> t{};
    std::size_t place = 0, i = 0;
    for (const TablesRun &r : runs) {
        for (int id = r.first; id <= r.last; ++id) {
            std::size_t size = 1, align = 1;
            // A long takes the size it has on the platform this is built for, so tables with
            // ZKD_TYPE_LONG can have other places in a build with 4-byte longs. Text falls to the
            // default case: width bytes at alignment 1, with no padding before it.
            switch (r.type) {
            case ZKD_TYPE_INT32: size = align = 4; break;
            case ZKD_TYPE_LONG: size = align = sizeof(long); break;
            case ZKD_TYPE_REAL: size = align = sizeof(double); break;
            case ZKD_TYPE_INT64: size = align = 8; break;
            default: size = static_cast<std::size_t>(r.width); break;
            }
            // Rounds up to the next multiple of the alignment. After texts of 10 and 50 bytes the
            // place is 60; an 8-byte number then gives (60 + 7) / 8 * 8 = 64, leaving 4 bytes of
            // padding. A place that already fits does not move.
            place = (place + align - 1) / align * align;
            t[i++] = tables_row(id, place, r.type, r.type == ZKD_TYPE_TEXT ? r.width : 1);
            place += size;
        }
    }
    return t;
}

// N cannot be deduced from the arguments of tables_auto, and inside that function the parameter is
// no constant that could size the result. The macro therefore names the run list twice, which
// works only for a constexpr array.
#define TABLES_AUTO(runs) tables_auto<tables_rows(runs)>(runs)

constexpr int T0 = ZKD_TYPE_INT32, T1 = ZKD_TYPE_LONG, T3 = ZKD_TYPE_TEXT, T4 = ZKD_TYPE_INT64;

// ---- Solaris collector -------------------------------------------------------

constinit std::array<ClassFieldDef, 2> tables_version_unix{{tables_row(1, 0, T3, 64), {}}};

// The rows are not in id order: 505 stands before 504, so index 3 holds 505. The offsets do not
// depend on row order. offsetof ties only the place to the struct; type and width are written by
// hand, so a member that changes its type needs its row changed too. The array size is the 15
// fields plus the closing row and must grow with each new field.
constinit std::array<ClassFieldDef, 16> tables_config_sun{{
    tables_row(501, offsetof(ConfigSample_SUN, version), T3, 10),
    tables_row(502, offsetof(ConfigSample_SUN, collectorName), T3, 50),
    tables_row(503, offsetof(ConfigSample_SUN, memoryKB), T4),
    tables_row(505, offsetof(ConfigSample_SUN, cpuCount), T0),
    tables_row(504, offsetof(ConfigSample_SUN, platform), T3, 50),
    tables_row(506, offsetof(ConfigSample_SUN, nodeName), T3, 50),
    tables_row(507, offsetof(ConfigSample_SUN, gmtOffset), T0),
    tables_row(508, offsetof(ConfigSample_SUN, osName), T3, 50),
    tables_row(509, offsetof(ConfigSample_SUN, osRelease), T3, 50),
    tables_row(510, offsetof(ConfigSample_SUN, hostName), T3, 50),
    tables_row(511, offsetof(ConfigSample_SUN, ipAddress), T3, 50),
    tables_row(512, offsetof(ConfigSample_SUN, summerTime), T0),
    tables_row(513, offsetof(ConfigSample_SUN, scanRate), T0),
    tables_row(514, offsetof(ConfigSample_SUN, dumpRate), T0),
    tables_row(515, offsetof(ConfigSample_SUN, peakRate), T0),
    {},
}};

// The sample is one 32-bit number at offset 0, so there is no struct to take an offset from.
constinit std::array<ClassFieldDef, 2> tables_interval_sun{{tables_row(701, 0, T0), {}}};

constinit std::array<ClassFieldDef, 15> tables_machine_sun{{
    tables_row(601, offsetof(MachineSample_SUN, cpuId), T0),
    tables_row(602, offsetof(MachineSample_SUN, state), T0),
    tables_row(603, offsetof(MachineSample_SUN, fpuTypes), T3, 30),
    tables_row(604, offsetof(MachineSample_SUN, processorType), T3, 30),
    tables_row(605, offsetof(MachineSample_SUN, user), T4),
    tables_row(606, offsetof(MachineSample_SUN, system), T4),
    tables_row(607, offsetof(MachineSample_SUN, idle), T4),
    tables_row(608, offsetof(MachineSample_SUN, readCalls), T4),
    tables_row(609, offsetof(MachineSample_SUN, writeCalls), T4),
    tables_row(610, offsetof(MachineSample_SUN, forks), T4),
    tables_row(611, offsetof(MachineSample_SUN, execs), T4),
    tables_row(612, offsetof(MachineSample_SUN, systemCalls), T4),
    tables_row(613, offsetof(MachineSample_SUN, wait), T4),
    tables_row(614, offsetof(MachineSample_SUN, clockMhz), T0),
    {},
}};

constinit std::array<ClassFieldDef, 15> tables_cpu_sun{{
    tables_row(101, offsetof(CpuSample_SUN, user), T4),
    tables_row(102, offsetof(CpuSample_SUN, system), T4),
    tables_row(103, offsetof(CpuSample_SUN, idle), T4),
    tables_row(104, offsetof(CpuSample_SUN, readCalls), T4),
    tables_row(105, offsetof(CpuSample_SUN, writeCalls), T4),
    tables_row(106, offsetof(CpuSample_SUN, forks), T4),
    tables_row(107, offsetof(CpuSample_SUN, execs), T4),
    tables_row(108, offsetof(CpuSample_SUN, systemCalls), T4),
    tables_row(109, offsetof(CpuSample_SUN, field109), T4),
    tables_row(110, offsetof(CpuSample_SUN, runQueue), T4),
    tables_row(111, offsetof(CpuSample_SUN, processSwitches), T4),
    tables_row(112, offsetof(CpuSample_SUN, load1), T4),
    tables_row(113, offsetof(CpuSample_SUN, load5), T4),
    tables_row(114, offsetof(CpuSample_SUN, load15), T4),
    {},
}};

// Ids 301 to 341 run without a gap, so the index is id - 301 throughout; 41 rows and the closing
// row make 42.
constexpr std::array<ClassFieldDef, 42> tables_build_metric_sun() {
    std::array<ClassFieldDef, 42> t{};
    t[0] = tables_row(301, offsetof(MetricSample_SUN, swapUsed), T0);
    t[1] = tables_row(302, offsetof(MetricSample_SUN, swapFree), T0);
    // The 36 ids from 303 to 338 map to consecutive 8-byte elements of counters. Id 310, for
    // example, goes to index 9 and lies 8 * 7 = 56 bytes into the array; id 338 fills index 37, so
    // the fixed rows go on at 38.
    for (int id = 303; id <= 338; ++id)
        t[static_cast<std::size_t>(id - 301)] =
            tables_row(id, offsetof(MetricSample_SUN, counters) + 8 * static_cast<std::size_t>(id - 303), T4);
    t[38] = tables_row(339, offsetof(MetricSample_SUN, swapIn), T4);
    t[39] = tables_row(340, offsetof(MetricSample_SUN, swapOut), T4);
    t[40] = tables_row(341, offsetof(MetricSample_SUN, freeMemory), T4);
    return t;
}
constinit std::array<ClassFieldDef, 42> tables_metric_sun = tables_build_metric_sun();

// The operation and queue counts are 32-bit while the byte counts and times around them are
// 64-bit, so a new row has to take its type from the member, not from its neighbours.
constinit std::array<ClassFieldDef, 14> tables_disk_sun{{
    tables_row(201, offsetof(DiskSample_SUN, name), T3, 255),
    tables_row(202, offsetof(DiskSample_SUN, bytesRead), T4),
    tables_row(203, offsetof(DiskSample_SUN, bytesWritten), T4),
    tables_row(204, offsetof(DiskSample_SUN, reads), T0),
    tables_row(205, offsetof(DiskSample_SUN, writes), T0),
    tables_row(206, offsetof(DiskSample_SUN, waitTime), T4),
    tables_row(207, offsetof(DiskSample_SUN, waitLenTime), T4),
    tables_row(208, offsetof(DiskSample_SUN, waitLastUpdate), T4),
    tables_row(209, offsetof(DiskSample_SUN, runTime), T4),
    tables_row(210, offsetof(DiskSample_SUN, runLenTime), T4),
    tables_row(211, offsetof(DiskSample_SUN, runLastUpdate), T4),
    tables_row(212, offsetof(DiskSample_SUN, waitCount), T0),
    tables_row(213, offsetof(DiskSample_SUN, runCount), T0),
    {},
}};

// Kept as a constexpr array apart from the exported table, because the builder of the measured
// table reads these rows at compile time, which it could not do from a constinit array that is not
// const. A field added here reaches both process tables, and both array sizes have to grow with
// it.
constexpr std::array<ClassFieldDef, 24> tables_process_sun_rows{{
    tables_row(421, offsetof(ProcessSample_SUN, user), T3, 255),
    tables_row(415, offsetof(ProcessSample_SUN, command), T3, 255),
    tables_row(401, offsetof(ProcessSample_SUN, status), T0),
    tables_row(402, offsetof(ProcessSample_SUN, pid), T0),
    tables_row(403, offsetof(ProcessSample_SUN, euid), T0),
    tables_row(404, offsetof(ProcessSample_SUN, egid), T0),
    tables_row(405, offsetof(ProcessSample_SUN, gid), T0),
    tables_row(406, offsetof(ProcessSample_SUN, ppid), T0),
    tables_row(409, offsetof(ProcessSample_SUN, spare), T0),
    tables_row(423, offsetof(ProcessSample_SUN, priority), T0),
    tables_row(422, offsetof(ProcessSample_SUN, scans), T0),
    tables_row(410, offsetof(ProcessSample_SUN, userCpuNs), T4),
    tables_row(411, offsetof(ProcessSample_SUN, systemCpuNs), T4),
    tables_row(412, offsetof(ProcessSample_SUN, trapCpuNs), T4),
    tables_row(413, offsetof(ProcessSample_SUN, inBlocks), T4),
    tables_row(414, offsetof(ProcessSample_SUN, outBlocks), T4),
    tables_row(416, offsetof(ProcessSample_SUN, minorFaults), T4),
    tables_row(417, offsetof(ProcessSample_SUN, majorFaults), T4),
    tables_row(418, offsetof(ProcessSample_SUN, ioChars), T4),
    tables_row(419, offsetof(ProcessSample_SUN, systemCalls), T4),
    tables_row(420, offsetof(ProcessSample_SUN, swaps), T4),
    tables_row(425, offsetof(ProcessSample_SUN, residentKB), T4),
    tables_row(426, offsetof(ProcessSample_SUN, imageKB), T4),
    {},
}};
constinit std::array<ClassFieldDef, 24> tables_process_sun = tables_process_sun_rows;

// The collector's process record: the fields above, then what only it
// measures (427 the time a process lived in the interval, 428 and 429 the
// bytes it read from and wrote to storage, 430 when it started, which tells
// it from another process that had its id before). After the others, so
// that a reader that knows the fields above only reads them all.
constexpr std::array<ClassFieldDef, 28> tables_build_process_measured_sun() {
    // 23 shared rows, 4 more and the closing row make 28.
    std::array<ClassFieldDef, 28> t{};
    std::size_t i = 0;
    // Stops at the closing row without copying it, leaving i at 23, so that 427 takes the place of
    // the end mark. Were that row copied, a reader that stops at id 0 would not see the four
    // fields after it.
    for (; tables_process_sun_rows[i].fieldId != 0; ++i) t[i] = tables_process_sun_rows[i];
    t[i++] = tables_row(427, offsetof(ProcessSample_SUN, livedUs), T4);
    t[i++] = tables_row(428, offsetof(ProcessSample_SUN, readBytes), T4);
    t[i++] = tables_row(429, offsetof(ProcessSample_SUN, writtenBytes), T4);
    t[i++] = tables_row(430, offsetof(ProcessSample_SUN, startUs), T4);
    return t;
}
constinit std::array<ClassFieldDef, 28> tables_process_measured_sun = tables_build_process_measured_sun();

// The rows follow the ids 801 to 920, but the place comes from ZkdNetSunWord, which gives the
// index of the 4-byte word for an id. The call has to work at compile time, as the table is
// constinit.
constexpr std::array<ClassFieldDef, 121> tables_build_net_sun() {
    std::array<ClassFieldDef, 121> t{};
    for (int id = 801; id <= 920; ++id)
        t[static_cast<std::size_t>(id - 801)] =
            tables_row(id, offsetof(NetSample_SUN, words) + 4 * static_cast<std::size_t>(ZkdNetSunWord(id)), T0);
    return t;
}
constinit std::array<ClassFieldDef, 121> tables_net_sun = tables_build_net_sun();

// For samples made of one name and N 64-bit values: the name row, N rows with consecutive ids from
// firstId, and the closing row, hence N + 2. The values must lie next to each other, 8 bytes
// apart.
template <typename Sample, std::size_t N>
constexpr std::array<ClassFieldDef, N + 2> tables_named_values(int nameId, int width, int firstId, std::size_t name,
                                                               std::size_t values) {
    std::array<ClassFieldDef, N + 2> t{};
    t[0] = tables_row(nameId, name, T3, width);
    for (std::size_t i = 0; i < N; ++i) t[i + 1] = tables_row(firstId + tables_int(i), values + 8 * i, T4);
    return t;
}

// Two name fields come before the values here, which tables_named_values does not provide for. The
// seven values get the ids 1203 to 1209, at index 2 to 8, and index 9 ends the table.
constinit std::array<ClassFieldDef, 10> tables_fs_sun = [] {
    std::array<ClassFieldDef, 10> t{};
    t[0] = tables_row(1201, offsetof(FsSample_SUN, first), T3, 64);
    t[1] = tables_row(1202, offsetof(FsSample_SUN, second), T3, 64);
    for (std::size_t i = 0; i < 7; ++i)
        t[i + 2] = tables_row(1203 + tables_int(i), offsetof(FsSample_SUN, values) + 8 * i, T4);
    return t;
}();

// Seven values give the ids 1502 to 1508, the last one 48 bytes after the start of values.
constinit std::array<ClassFieldDef, 9> tables_nic_unix = tables_named_values<NICSample_UNIX, 7>(
    1501, 32, 1502, offsetof(NICSample_UNIX, name), offsetof(NICSample_UNIX, values));

constinit std::array<ClassFieldDef, 8> tables_hba_unix = tables_named_values<HBASample_UNIX, 6>(
    1, 128, 2, offsetof(HBASample_UNIX, name), offsetof(HBASample_UNIX, values));

// The sample is taken as eight 64-bit numbers from offset 0, so id 1 lies at 0 and id 8 at 56.
constinit std::array<ClassFieldDef, 9> tables_sysstat = [] {
    std::array<ClassFieldDef, 9> t{};
    for (std::size_t i = 0; i < 8; ++i) t[i] = tables_row(1 + tables_int(i), 8 * i, T4);
    return t;
}();

// ---- HP-UX (MeasureWare converter) ------------------------------------------

constexpr TablesRun kTablesConfigHpux[] = {{501, 501, T3, 10}, {502, 502, T3, 50}, {503, 503, T4, 1},
                                           {506, 506, T0, 1},  {504, 504, T3, 50}, {505, 505, T3, 20},
                                           {507, 507, T3, 50}, {508, 508, T0, 1},  {509, 511, T3, 50},
                                           {512, 515, T0, 1}};
constexpr TablesRun kTablesIntervalHpux[] = {{601, 601, T1, 1}};
constexpr TablesRun kTablesMachineHpux[] = {{801, 812, T0, 1}};
constexpr TablesRun kTablesCpuHpux[] = {{101, 116, T0, 1}};
// With 8-byte longs, 301 lies at 0, 302 at 8 and 303 at 16, after 4 bytes of padding. The 21 longs
// end at 184, where 324 and 325 follow, and 326 starts at 192.
constexpr TablesRun kTablesMetricHpux[] = {
    {301, 301, T4, 1}, {302, 302, T0, 1}, {303, 323, T1, 1}, {324, 325, T0, 1}, {326, 328, T1, 1}};
// The 30-byte name is followed by 2 bytes of padding, so 202 starts at 32.
constexpr TablesRun kTablesDiskHpux[] = {{201, 201, T3, 30}, {202, 204, T1, 1}, {205, 206, T4, 1}, {207, 208, T1, 1}};
constexpr TablesRun kTablesProcessHpux[] = {{401, 405, T0, 1}, {406, 414, T1, 1},   {415, 415, T0, 1},
                                            {416, 416, T1, 1}, {417, 417, T3, 256}, {418, 418, T3, 50}};
constexpr TablesRun kTablesNetHpux11[] = {{1001, 1100, T0, 1}};
constexpr TablesRun kTablesFsHpux[] = {{901, 902, T3, 32}, {903, 908, T0, 1}};

// The runs list 506 before 504, and that order sets the places: 503 lies at 64, 506 at 72, 504 at
// 76 and 505 at 126. Sorting the runs by id would move these fields.
constinit auto tables_config_hpux = TABLES_AUTO(kTablesConfigHpux);
constinit auto tables_interval_hpux = TABLES_AUTO(kTablesIntervalHpux);
constinit auto tables_machine_hpux = TABLES_AUTO(kTablesMachineHpux);
constinit auto tables_cpu_hpux = TABLES_AUTO(kTablesCpuHpux);
constinit auto tables_metric_hpux = TABLES_AUTO(kTablesMetricHpux);
constinit auto tables_disk_hpux = TABLES_AUTO(kTablesDiskHpux);
constinit auto tables_process_hpux = TABLES_AUTO(kTablesProcessHpux);
constinit auto tables_net_hpux11 = TABLES_AUTO(kTablesNetHpux11);
constinit auto tables_fs_hpux = TABLES_AUTO(kTablesFsHpux);

// ---- AIX (MeasureWare converter) --------------------------------------------

constexpr TablesRun kTablesConfigAix[] = {{501, 501, T3, 10}, {502, 502, T3, 50}, {503, 503, T1, 1},
                                          {506, 506, T0, 1},  {504, 504, T3, 50}, {505, 505, T3, 20},
                                          {507, 507, T3, 50}, {508, 508, T0, 1},  {509, 511, T3, 50},
                                          {512, 515, T0, 1}};
constexpr TablesRun kTablesIntervalAix[] = {{601, 601, T1, 1}};
// The first field is 32-bit and the rest are 64-bit, so 802 starts at 8 and not at 4.
constexpr TablesRun kTablesMachineAix[] = {{801, 801, T0, 1}, {802, 813, T4, 1}};
constexpr TablesRun kTablesCpuAix[] = {{101, 117, T4, 1}};
constexpr TablesRun kTablesMetricAix[] = {{301, 310, T0, 1}, {311, 316, T1, 1}};
constexpr TablesRun kTablesDiskAix[] = {{201, 201, T3, 30}, {202, 205, T1, 1}};
// The ids 403 and 404 are left out and take no room: 402 lies at 4 and 405 at 8. With 8-byte
// longs, 407 starts at 16 and the name text 419 at 104; 420 follows directly at 154, as text needs
// no alignment.
constexpr TablesRun kTablesProcessAix[] = {{401, 402, T0, 1}, {405, 406, T0, 1},  {407, 416, T1, 1},
                                           {417, 418, T0, 1}, {419, 419, T3, 50}, {420, 420, T3, 255}};
constexpr TablesRun kTablesNetAix[] = {{701, 797, T1, 1}};
constexpr TablesRun kTablesFsAix[] = {{901, 902, T3, 32}, {903, 909, T0, 1}};

// Differs from the HP-UX table in field 503, which is a long here and a 64-bit number there. The
// places agree where a long has 8 bytes; with 4-byte longs, 506 would move from 72 to 68.
constinit auto tables_config_aix = TABLES_AUTO(kTablesConfigAix);
constinit auto tables_interval_aix = TABLES_AUTO(kTablesIntervalAix);
constinit auto tables_machine_aix = TABLES_AUTO(kTablesMachineAix);
constinit auto tables_cpu_aix = TABLES_AUTO(kTablesCpuAix);
constinit auto tables_metric_aix = TABLES_AUTO(kTablesMetricAix);
constinit auto tables_disk_aix = TABLES_AUTO(kTablesDiskAix);
constinit auto tables_process_aix = TABLES_AUTO(kTablesProcessAix);
constinit auto tables_net_aix = TABLES_AUTO(kTablesNetAix);
constinit auto tables_fs_aix = TABLES_AUTO(kTablesFsAix);

#undef TABLES_AUTO

}  // namespace

// The pointers are const but the rows behind them are not, which is why the arrays are constinit
// and not constexpr. A const pointer at namespace scope stays private to its file unless an
// earlier declaration makes it extern, so a new table needs such a declaration in an included
// header before other files can use it.
ClassFieldDef *const VersionClass_UNIX = tables_version_unix.data();
ClassFieldDef *const ConfigClass_SUN = tables_config_sun.data();
ClassFieldDef *const IntervalClass_SUN = tables_interval_sun.data();
ClassFieldDef *const MachineClass_SUN = tables_machine_sun.data();
ClassFieldDef *const CPUClass_SUN = tables_cpu_sun.data();
ClassFieldDef *const MetricClass_SUN = tables_metric_sun.data();
ClassFieldDef *const DiskClass_SUN = tables_disk_sun.data();
ClassFieldDef *const ProcessClass_SUN = tables_process_sun.data();
ClassFieldDef *const ProcessClassMeasured_SUN = tables_process_measured_sun.data();
ClassFieldDef *const NetClass_SUN = tables_net_sun.data();
ClassFieldDef *const FsStatClass_SUN = tables_fs_sun.data();
ClassFieldDef *const NICClass_UNIX = tables_nic_unix.data();
ClassFieldDef *const HBAClass_UNIX = tables_hba_unix.data();
ClassFieldDef *const SysStatClass = tables_sysstat.data();

// The arrays have different lengths and so different types; data() reduces them all to the same
// pointer type, and the row count is lost on the way.
ClassFieldDef *const ConfigClass_HPUX = tables_config_hpux.data();
ClassFieldDef *const IntervalClass_HPUX = tables_interval_hpux.data();
ClassFieldDef *const MachineClass_HPUX = tables_machine_hpux.data();
ClassFieldDef *const CPUClass_HPUX = tables_cpu_hpux.data();
ClassFieldDef *const MetricClass_HPUX = tables_metric_hpux.data();
ClassFieldDef *const DiskClass_HPUX = tables_disk_hpux.data();
ClassFieldDef *const ProcessClass_HPUX = tables_process_hpux.data();
ClassFieldDef *const NetClass_HPUX11 = tables_net_hpux11.data();
ClassFieldDef *const FsStatClass_HPUX = tables_fs_hpux.data();

ClassFieldDef *const ConfigClass_AIX = tables_config_aix.data();
ClassFieldDef *const IntervalClass_AIX = tables_interval_aix.data();
ClassFieldDef *const MachineClass_AIX = tables_machine_aix.data();
ClassFieldDef *const CPUClass_AIX = tables_cpu_aix.data();
ClassFieldDef *const MetricClass_AIX = tables_metric_aix.data();
ClassFieldDef *const DiskClass_AIX = tables_disk_aix.data();
ClassFieldDef *const ProcessClass_AIX = tables_process_aix.data();
ClassFieldDef *const NetClass_AIX = tables_net_aix.data();
ClassFieldDef *const FsStatClass_AIX = tables_fs_aix.data();
