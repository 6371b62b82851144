// Tru64 records (files of the generic UNIX collector): configuration,
// interval, CPU, processor, the seven memory lines, disk, file system,
// process, network, device and controller.
#include <array>
#include <cmath>
#include <cstring>
#include <string>

#include "export_fields.h"

namespace {

// The position in the array is the meaning: the reader fills it in record order and
// tru_export_cpu_record picks by number, with nice last at 7 although it is written among the
// first columns.
struct TruCpu {
    // user, sys, idle, sysread, syswrite, sysfork, syscall, nice
    std::array<std::int32_t, 8> v{};
};

struct TruProcessor {
    std::int32_t id = 0, type = 0, subtype = 0, clockfreq = 0;
    std::int64_t user = 0, nice = 0, sys = 0, idle = 0, wait = 0;
};

struct TruMemory {
    // The two cache counts are fields 31 and 32 of the record. Being 32 bits wide they are kept
    // here, and slots 31 and 32 of the array stay unfilled.
    std::int32_t total_swap = 0, free_swap = 0, cache_hits = 0, cache_misses = 0;
    std::array<std::int64_t, 35> field{};   // field[n] for the int64 fields 3-30, 33 and 34
};

struct TruDisk {
    std::string name;
    std::array<std::int64_t, 6> v{};
};

// CPU seconds kept from a count of hundredths.
struct TruSeconds {
    // The exact value serves the separate user and system columns; whole is the same time cut to
    // full seconds, for the total column.
    double seconds = 0;
    std::int64_t whole = 0;
};

struct TruProcess {
    std::int32_t pid = 0, ppid = 0, ttyd = 0, priority = 0;
    TruSeconds usercpu, syscpu;
    std::int64_t blockin = 0, blockout = 0, minfault = 0, majfault = 0, ixrss = 0, idrss = 0, isrss = 0, swap = 0;
    std::string command, username;
};

struct TruNetwork {
    // Slot 0 has no field, so that index and field number stay equal.
    std::array<std::int32_t, 78> field{};   // field[n] is field n (1-77)
};

struct TruDevice {
    // A device fills the three texts; the controller record borrows the struct and fills the first
    // two.
    std::array<std::string, 3> texts;
};

// ---- readers ------------------------------------------------------------------------

int tru_read_config_record(ZkdExportContext *ctx) {
    ExportFields f(ctx);
    ExportConfig &c = export_single_entry<ExportConfig>(ctx->config_list);
    c.memsize = f.i32();
    c.ncpus = f.i32();
    c.platform = f.text(50);
    c.sysname = f.text(50);
    c.collvers = f.text(10);
    c.collname = f.text(50);
    // Goes on with the same reader object, so it must follow the six fields above and precede
    // export_keep_config, which gets the completed record.
    export_read_config_tail(f, c);
    export_keep_config(ctx, c);
    return 1;
}

int tru_read_interval_record(ZkdExportContext *ctx) { return export_read_interval(ctx, false); }

int tru_read_cpu_record(ZkdExportContext *ctx) {
    ExportFields f(ctx);
    TruCpu &c = export_single_entry<TruCpu>(ctx->cpu_list);
    for (auto &x : c.v) x = f.i32();
    return 1;
}

// Adds an entry for each record, since a machine may have several processors. The counters come
// with nice between user and sys, an order the exporter changes.
int tru_read_processor_record(ZkdExportContext *ctx) {
    ExportFields f(ctx);
    TruProcessor &p = export_new_entry<TruProcessor>(ctx->processor_list);
    p.id = f.i32();
    p.type = f.i32();
    p.subtype = f.i32();
    for (std::int64_t *x : {&p.user, &p.nice, &p.sys, &p.idle, &p.wait}) *x = f.i64();
    p.clockfreq = f.i32();
    return 1;
}

int tru_read_metric_record(ZkdExportContext *ctx) {
    ExportFields f(ctx);
    TruMemory &m = export_single_entry<TruMemory>(ctx->metric_list);
    m.total_swap = f.i32();
    m.free_swap = f.i32();
    // The loop and the four reads after it follow the record through two changes of width: 28
    // fields of 64 bits, the two 32-bit cache counts, then fields 33 and 34 in 64 bits again.
    // Taking the cache counts at another point would misread what follows.
    for (int i = 3; i <= 30; ++i) m.field[static_cast<std::size_t>(i)] = f.i64();
    m.cache_hits = f.i32();
    m.cache_misses = f.i32();
    m.field[33] = f.i64();
    m.field[34] = f.i64();
    return 1;
}

int tru_read_disk_record(ZkdExportContext *ctx) {
    ExportFields f(ctx);
    TruDisk &d = export_new_entry<TruDisk>(ctx->disk_list);
    d.name = f.text(32);
    for (auto &x : d.v) x = f.i64();
    return 1;
}

// Takes the fields itself, where Solaris goes through export_read_filesys: here the six values are
// 32-bit integers. The 6 must agree with the one in tru_export_filesys_record, as it is part of
// the entry's type.
int tru_read_filesys_record(ZkdExportContext *ctx) {
    ExportFields f(ctx);
    auto &fs = export_new_entry<ExportFilesys<6>>(ctx->filesys_list);
    fs.name = f.text(64);
    fs.mountpoint = f.text(64);
    for (auto &x : fs.values) x = f.i32();
    return 1;
}

// A count of hundredths of a second, moved as 8 bytes through the double
// slot and taken as a 64-bit integer.
TruSeconds tru_hundredths(ExportFields &f) {
    const double raw = f.f64();
    std::int64_t count = 0;
    // Copies the bits instead of converting the number. The bytes of a count of 12345 look like a
    // tiny double, which a cast would turn into 0; copied, they give back 12345 and so 123.45
    // seconds.
    std::memcpy(&count, &raw, sizeof count);
    TruSeconds s;
    s.seconds = static_cast<double>(count) / 100.0;
    // Cut, not rounded: 12399 hundredths are 123.99 seconds but 123 whole ones.
    s.whole = static_cast<std::int64_t>(std::trunc(s.seconds));
    return s;
}

// Version 300 layout, with the numbers first and the user name near the end. Reads without a
// target step over fields that are not kept; they must stay in number and width for the later
// fields to be found.
int tru_read_process_record(ZkdExportContext *ctx) {
    ExportFields f(ctx);
    TruProcess &p = export_new_entry<TruProcess>(ctx->process_list);
    f.i32();
    p.pid = f.i32();
    f.i32(), f.i32();
    p.ppid = f.i32();
    p.ttyd = f.i32();
    p.usercpu = tru_hundredths(f);
    p.syscpu = tru_hundredths(f);
    p.blockin = f.i64();
    p.blockout = f.i64();
    p.command = f.text(256);
    for (std::int64_t *x : {&p.minfault, &p.majfault, &p.ixrss, &p.idrss, &p.isrss, &p.swap}) *x = f.i64();
    p.username = f.text(52);
    f.i32();
    p.priority = f.i32();
    f.text(20);
    return 1;
}

// Versions 720 and 730 put the two texts and the CPU times ahead of the process numbers, and isrss
// is not among the fields taken. Both readers fill TruProcess, so one exporter serves them.
int tru_read_process_record_720(ZkdExportContext *ctx) {
    ExportFields f(ctx);
    TruProcess &p = export_new_entry<TruProcess>(ctx->process_list);
    p.command = f.text(256);
    p.username = f.text(52);
    p.usercpu = tru_hundredths(f);
    p.syscpu = tru_hundredths(f);
    for (std::int64_t *x : {&p.blockin, &p.blockout, &p.minfault, &p.majfault, &p.ixrss, &p.idrss, &p.swap})
        *x = f.i64();
    f.i32();
    p.pid = f.i32();
    f.i32(), f.i32();
    p.ppid = f.i32();
    p.ttyd = f.i32();
    f.i32();
    p.priority = f.i32();
    return 1;
}

int tru_read_network_record(ZkdExportContext *ctx) {
    ExportFields f(ctx);
    TruNetwork &n = export_single_entry<TruNetwork>(ctx->network_list);
    for (int i = 1; i <= 77; ++i) n.field[static_cast<std::size_t>(i)] = f.i32();
    return 1;
}

int tru_read_device_record(ZkdExportContext *ctx) {
    ExportFields f(ctx);
    TruDevice &d = export_new_entry<TruDevice>(ctx->device_list);
    for (auto &t : d.texts) t = f.text(50);
    return 1;
}

// Uses a single entry, where tru_read_device_record adds one per record.
int tru_read_controller_record(ZkdExportContext *ctx) {
    ExportFields f(ctx);
    TruDevice &d = export_single_entry<TruDevice>(ctx->controller_list);
    d.texts[0] = f.text(50);
    d.texts[1] = f.text(50);
    return 1;
}

// ---- exporters ---------------------------------------------------------------------------

ExportLine tru_head(const ZkdExportContext *ctx, const char *tag) { return export_line_head(ctx, tag, 14); }

int tru_export_config_record(ZkdExportContext *ctx, std::FILE *csv) {
    return export_config_line(ctx, csv, "ZKD_CONFIG");
}

// The number and the time are joined into one text with a comma and a blank between them, which
// makes two columns out of one call.
int tru_export_interval_record(ZkdExportContext *ctx, std::FILE *csv) {
    if (!export_has_interval(ctx)) return 0;
    ExportLine line;
    line.own("ZKD_INTERVAL").own(std::to_string(ctx->interval_count) + ", " + export_interval_text(ctx)).write(csv);
    return 1;
}

int tru_export_cpu_record(ZkdExportContext *ctx, std::FILE *csv) {
    const TruCpu *c = export_first<TruCpu>(ctx->cpu_list);
    if (!c || !export_has_interval(ctx)) return 0;
    const auto &v = c->v;  // user, sys, idle, sysread, syswrite, sysfork, syscall, nice
    // Busy is user, sys and nice. The first operand is widened so that the sum is made in 64 bits:
    // 2000000000 and 1000000000 fit 32 bits each, but their sum does not.
    const std::int64_t busy = static_cast<std::int64_t>(v[0]) + v[1] + v[7];
    tru_head(ctx, "ZKD_CPU")
        .num(v[0])
        .num(v[1])
        .num(v[2])
        .num(v[7])
        .num(busy)
        .num(v[2])
        .num(busy + v[2], ",  ")
        .num(v[6])
        .num(v[3])
        .num(v[4])
        .num(v[5])
        .write(csv);
    return 1;
}

// Columns are regrouped from record order: clockfreq moves ahead of the counters and nice behind
// sys. The sums are busy, with nice counted in, and busy plus idle; wait is in neither.
int tru_export_processor_record(ZkdExportContext *ctx, std::FILE *csv) {
    return export_each<TruProcessor>(ctx, ctx->processor_list, [&](const TruProcessor &p) {
        tru_head(ctx, "ZKD_PROCESSOR")
            .num(p.id)
            .num(p.type)
            .num(p.subtype)
            .num(p.clockfreq)
            .num(p.user)
            .num(p.sys)
            .num(p.nice)
            .num(p.idle)
            .num(p.wait)
            .sum({p.user, p.sys, p.nice})
            .sum({p.user, p.sys, p.nice, p.idle})
            .write(csv);
    });
}

int tru_export_metric_record(ZkdExportContext *ctx, std::FILE *csv) {
    const TruMemory *m = export_first<TruMemory>(ctx->metric_list);
    if (!m || !export_has_interval(ctx)) return 0;
    tru_head(ctx, "ZKD_SWAP").num(m->total_swap).num(m->free_swap).write(csv);
    // A line made of consecutive fields, with first and last both included.
    struct Run {
        const char *tag;
        int first, last;
    };
    // The five runs join up without a gap and cover fields 3 to 30; ZKD_METRIC, for example, gets
    // the seven fields 3 to 9. The swap and cache lines stand apart because they draw on the
    // 32-bit members.
    for (const Run &r : {Run{"ZKD_METRIC", 3, 9}, Run{"ZKD_MEMORY", 10, 17}, Run{"ZKD_FAULTS", 18, 21},
                         Run{"ZKD_PAGES", 22, 27}, Run{"ZKD_WIRED", 28, 30}}) {
        ExportLine line = tru_head(ctx, r.tag);
        for (int i = r.first; i <= r.last; ++i) line.num(m->field[static_cast<std::size_t>(i)]);
        line.write(csv);
    }
    // Field 34 goes before 33, and the cache counts, read earlier than both, come last.
    tru_head(ctx, "ZKD_CACHE").num(m->field[34]).num(m->field[33]).num(m->cache_hits).num(m->cache_misses).write(csv);
    return 1;
}

int tru_export_disk_record(ZkdExportContext *ctx, std::FILE *csv) {
    return export_each<TruDisk>(ctx, ctx->disk_list, [&](const TruDisk &d) {
        ExportLine line = tru_head(ctx, "ZKD_DISK");
        line.text(d.name);
        for (std::int64_t x : d.v) line.num(x);
        line.write(csv);
    });
}

int tru_export_filesys_record(ZkdExportContext *ctx, std::FILE *csv) {
    return export_write_filesys<6>(ctx, csv, [&] { return tru_head(ctx, "ZKD_FILESYS"); });
}

int tru_export_process_record(ZkdExportContext *ctx, std::FILE *csv) {
    return export_each<TruProcess>(ctx, ctx->process_list, [&](const TruProcess &p) {
        ExportLine line = tru_head(ctx, "ZKD_PROCESS");
        line.num(p.pid).num(p.ppid).num(p.ttyd).text(p.username).text(p.command);
        // The total adds the whole seconds, not the exact ones, so it can be lower than the two
        // columns before it suggest: 1.60 and 1.70 seconds are written as they are, but the total
        // is 1 + 1 = 2.
        line.real(p.syscpu.seconds).real(p.usercpu.seconds).num(p.usercpu.whole + p.syscpu.whole);
        for (std::int64_t x : {p.blockin, p.blockout, p.majfault, p.minfault, p.ixrss, p.idrss, p.isrss, p.swap})
            line.num(x);
        line.num(p.priority).write(csv);
    });
}

int tru_export_network_record(ZkdExportContext *ctx, std::FILE *csv) {
    const TruNetwork *n = export_first<TruNetwork>(ctx->network_list);
    if (!n || !export_has_interval(ctx)) return 0;
    // The parameter is auto because the callers pass both initializer lists and an array. The
    // numbers index the record's fields unchecked and must stay between 1 and 77.
    const auto put = [&](const char *tag, auto fields) {
        ExportLine line = tru_head(ctx, tag);
        for (int i : fields) line.num(n->field[static_cast<std::size_t>(i)]);
        line.write(csv);
    };
    // The list type is spelled out because a bare brace list can't be deduced for an auto
    // parameter. Field 47 leads, then 56 to 61 are moved ahead of 48 to 55.
    put("ZKD_IP", std::initializer_list<int>{47, 56, 57, 58, 59, 60, 61, 48, 49, 50, 51, 52, 53, 54, 55, 62, 63, 64,
                                             65, 66, 67});
    // The TCP line takes fields 1 to 46 in record order, so its list is counted up: slot 0 holds 1
    // and slot 45 holds 46.
    std::array<int, 46> tcp{};
    for (int i = 0; i < 46; ++i) tcp[static_cast<std::size_t>(i)] = i + 1;
    put("ZKD_TCP", tcp);
    // Field 77, the last of the record, is written second, ahead of 69 to 76.
    put("ZKD_UDP", std::initializer_list<int>{68, 77, 69, 70, 71, 72, 73, 74, 75, 76});
    return 1;
}

// Device lines carry no interval number and no time.
int tru_export_device_record(ZkdExportContext *ctx, std::FILE *csv) {
    // The list is the sole condition: there is no test for an interval, since the lines hold
    // nothing from one.
    if (ctx->device_list.empty()) return 0;
    for (const ZkdListEntry &e : ctx->device_list)
        if (const TruDevice *d = export_entry<TruDevice>(e)) {
            ExportLine line;
            line.own("ZKD_DEVICE").text(d->texts[0]).text(d->texts[1]).text(d->texts[2]).write(csv);
        }
    return 1;
}

// Controllers are read but have no line.
int tru_export_controller_record(ZkdExportContext *, std::FILE *) { return 1; }

constexpr unsigned kTruAll = V300 | V720 | V730;

// Type 4 has two readers for its two layouts and one exporter. Type 15 has no row for version 300.
// The export order of this platform also names 16, 23 and 26, which have no row here;
// ZkdExportInterval passes over such slots when they are null.
constexpr ExportRoutineRow kTru64Rows[] = {
    {1, kTruAll, tru_read_cpu_record, tru_export_cpu_record},
    {2, kTruAll, tru_read_disk_record, tru_export_disk_record},
    {3, kTruAll, tru_read_metric_record, tru_export_metric_record},
    {4, V300, tru_read_process_record, tru_export_process_record},
    {4, V720 | V730, tru_read_process_record_720, tru_export_process_record},
    {5, kTruAll, tru_read_config_record, tru_export_config_record},
    {6, kTruAll, tru_read_controller_record, tru_export_controller_record},
    {7, kTruAll, tru_read_device_record, tru_export_device_record},
    {8, kTruAll, tru_read_processor_record, tru_export_processor_record},
    {9, kTruAll, tru_read_interval_record, tru_export_interval_record},
    {11, kTruAll, tru_read_network_record, tru_export_network_record},
    {12, kTruAll, tru_read_filesys_record, tru_export_filesys_record},
    {15, V720 | V730, unix_read_nic_record_720, unix_export_nic_record},
};

}  // namespace

// Supplies the rows alone; tables_of adds the order of the lines.
ExportPlatformTable export_tru64_table() { return {kTru64Rows, {}}; }
