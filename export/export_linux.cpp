// Linux records: configuration, interval, CPU, processor and its peak,
// memory, disk, file system, process and network, in data versions 300,
// 720 and 730 and both layouts ("long" fields of 4 or 8 bytes).
//
// Fields are read in the order the Linux collector writes them; where a
// version's collector widened a record (the CPU, processor and disk records
// of version 720 carry 8-byte counters in both layouts) the reader follows
// the file.
#include <array>
#include <string>

#include "export_fields.h"

namespace {

// With no current file the narrow layout is assumed.
bool linux_wide(const ZkdExportContext *ctx) {
    const ZkdFileEntry *f = ctx->current();
    return f && f->is_64;
}

// With no current file this gives 720, which also makes linux_counter read 8-byte values.
int linux_version(const ZkdExportContext *ctx) {
    const ZkdFileEntry *f = ctx->current();
    return f ? f->version : 720;
}

// The tag of a line: padded to 14 characters in the 32-bit layout, to 10 in
// the 64-bit one.
int linux_pad(const ZkdExportContext *ctx) { return linux_wide(ctx) ? 10 : 14; }

// linux_read_cpu_record fills only user, nice, sys and idle; the version 730 reader fills all
// nine, in the order declared here.
struct LinuxCpu {
    std::int64_t user = 0, nice = 0, sys = 0, idle = 0, wait = 0, c6 = 0, c7 = 0, c8 = 0, c9 = 0;
};

// c5 is read in every version, c6 to c9 only in version 730. The same type serves the processor
// list and the peak list.
struct LinuxProcessor {
    std::int32_t id = 0;
    std::int64_t user = 0, nice = 0, sys = 0, idle = 0, c5 = 0, c6 = 0, c7 = 0, c8 = 0, c9 = 0;
};

struct LinuxMemory {
    std::array<std::int64_t, 11> values{};
};

struct LinuxDisk {
    std::string name;
    std::int64_t reads = 0, writes = 0, read_blocks = 0, write_blocks = 0;
};

// values keeps the record's order, and the exporter writes it in that order.
struct LinuxFilesys {
    std::string name, mountpoint;
    std::array<std::int64_t, 7> values{};
};

// Holds only the fields that are exported; the reader steps over the others in the record.
struct LinuxProcess {
    std::int32_t pid = 0, ppid = 0, ttyd = 0, priority = 0;
    std::int64_t usercpu = 0, syscpu = 0, minfault = 0, majfault = 0, vss = 0, rss = 0;
    std::string command, username;
};

struct LinuxNetwork {
    // Element 0 is unused, so that the exporter's group ranges can be field numbers without an
    // offset.
    std::array<std::int64_t, 62> field{};  // field[n] is field n (1-61)
};

// ---- readers ------------------------------------------------------------------------

int linux_read_config_record(ZkdExportContext *ctx) {
    ExportFields f(ctx);
    ExportConfig &c = export_single_entry<ExportConfig>(ctx->config_list);
    // The memory size is read narrow in both layouts, hence the fixed false.
    export_read_linux_config(f, c, false);
    // Must follow the read, because it copies the offset, memory size and dump rate out of c.
    export_keep_config(ctx, c);
    return 1;
}

int linux_read_interval_record(ZkdExportContext *ctx) { return export_read_interval(ctx, false); }
int linux64_read_interval_record(ZkdExportContext *ctx) { return export_read_interval(ctx, true); }

// The counters of the CPU, processor and disk records: 8 bytes in the 64-bit
// layout and in every layout of version 720.
std::int64_t linux_counter(ExportFields &f, const ZkdExportContext *ctx) {
    // For version 300 the layout alone decides. Version 730 CPU and processor records do not come
    // through here; their readers take 8 bytes directly.
    return f.wide(linux_wide(ctx) || linux_version(ctx) == 720);
}

int linux_read_cpu_record(ZkdExportContext *ctx) {
    ExportFields f(ctx);
    LinuxCpu &c = export_single_entry<LinuxCpu>(ctx->cpu_list);
    // This is the record's order, with nice before sys; the exporter writes sys before nice.
    // Reordering the pointers would swap the counters without any error.
    for (std::int64_t *v : {&c.user, &c.nice, &c.sys, &c.idle}) *v = linux_counter(f, ctx);
    return 1;
}

int linux_p730_read_cpu_record(ZkdExportContext *ctx) {
    ExportFields f(ctx);
    LinuxCpu &c = export_single_entry<LinuxCpu>(ctx->cpu_list);
    // Version 730 stores all nine counters in 8 bytes, whatever the layout, so linux_wide is not
    // asked.
    for (std::int64_t *v : {&c.user, &c.nice, &c.sys, &c.idle, &c.wait, &c.c6, &c.c7, &c.c8, &c.c9}) *v = f.i64();
    return 1;
}

// Reads one processor into a new entry of the given list, which lets the average and peak records
// share this code. p730 chooses both the counter width and whether c6 to c9 follow.
void linux_read_processor(ZkdExportContext *ctx, ZkdList &list, bool p730) {
    ExportFields f(ctx);
    LinuxProcessor &p = export_new_entry<LinuxProcessor>(list);
    // The id is a plain int in both layouts, so it does not go through linux_counter.
    p.id = f.i32();
    for (std::int64_t *v : {&p.user, &p.nice, &p.sys, &p.idle, &p.c5}) *v = p730 ? f.i64() : linux_counter(f, ctx);
    if (!p730) return;
    for (std::int64_t *v : {&p.c6, &p.c7, &p.c8, &p.c9}) *v = f.i64();
}

int linux_read_processor_record(ZkdExportContext *ctx) {
    linux_read_processor(ctx, ctx->processor_list, false);
    return 1;
}

int linux_p730_read_processor_record(ZkdExportContext *ctx) {
    linux_read_processor(ctx, ctx->processor_list, true);
    return 1;
}

int linux_p730_read_processor_peak_record(ZkdExportContext *ctx) {
    linux_read_processor(ctx, ctx->processor_peak_list, true);
    return 1;
}

int linux_read_metric_record(ZkdExportContext *ctx) {
    ExportFields f(ctx);
    LinuxMemory &m = export_single_entry<LinuxMemory>(ctx->metric_list);
    // Unlike the CPU counters, these follow the layout alone, even in version 720.
    for (auto &v : m.values) v = f.wide(linux_wide(ctx));
    return 1;
}

int linux_read_disk_record(ZkdExportContext *ctx) {
    ExportFields f(ctx);
    LinuxDisk &d = export_new_entry<LinuxDisk>(ctx->disk_list);
    d.name = f.text(200);
    // Version 300 has just four counters here, reads and writes before the block counts, with the
    // width set by the layout.
    if (linux_version(ctx) == 300) {
        for (std::int64_t *v : {&d.reads, &d.writes, &d.read_blocks, &d.write_blocks}) *v = f.wide(linux_wide(ctx));
        return 1;
    }
    // From version 720 on: reads, a second read count, read blocks, read
    // time, writes, a second write count, write blocks, write time, ...
    std::array<std::int64_t, 8> v{};
    // All eight are read to keep the positions right, though four are kept. A record of 5, 1, 40,
    // 3, 7, 2, 56, 4 gives reads 5, read_blocks 40, writes 7 and write_blocks 56.
    for (auto &x : v) x = f.i64();
    d.reads = v[0];
    d.read_blocks = v[2];
    d.writes = v[4];
    d.write_blocks = v[6];
    return 1;
}

int linux_read_filesys_record(ZkdExportContext *ctx) {
    ExportFields f(ctx);
    LinuxFilesys &fs = export_new_entry<LinuxFilesys>(ctx->filesys_list);
    // The record has the mount point before the name; the exported line has them the other way
    // round.
    fs.mountpoint = f.text(32);
    fs.name = f.text(32);
    for (auto &v : fs.values) v = f.wide(linux_wide(ctx));
    return 1;
}

int linux_read_process_record(ZkdExportContext *ctx) {
    ExportFields f(ctx);
    const bool wide = linux_wide(ctx);
    LinuxProcess &p = export_new_entry<LinuxProcess>(ctx->process_list);
    // Reads whose result is dropped still move the cursor past fields that are not exported.
    // Removing one would shift all the fields after it.
    f.i32();
    p.pid = f.i32();
    f.i32(), f.i32();
    p.ppid = f.i32();
    p.ttyd = f.i32();
    p.usercpu = f.wide(wide);
    p.syscpu = f.wide(wide);
    // Two skipped fields of the layout's width; they must use wide(), not i32(), or the 64-bit
    // layout would go out of step.
    f.wide(wide), f.wide(wide);
    p.priority = f.i32();
    p.command = f.text(256);
    p.username = f.text(256);
    p.minfault = f.wide(wide);
    p.majfault = f.wide(wide);
    // Three more skipped fields lie between the fault counts and the memory sizes.
    f.wide(wide), f.wide(wide), f.wide(wide);
    p.vss = f.wide(wide);
    p.rss = f.wide(wide);
    return 1;
}

int linux_read_network_record(ZkdExportContext *ctx) {
    ExportFields f(ctx);
    LinuxNetwork &n = export_single_entry<LinuxNetwork>(ctx->network_list);
    // Starts at 1 to match the field numbers used in linux_export_network_record.
    for (int i = 1; i <= 61; ++i) n.field[static_cast<std::size_t>(i)] = f.wide(linux_wide(ctx));
    return 1;
}

// ---- exporters ---------------------------------------------------------------------------

// The Linux configuration line has no tag: it begins with the system name.
int linux_export_config_record(ZkdExportContext *ctx, std::FILE *csv) { return export_config_line(ctx, csv, nullptr); }

int linux_export_interval_record(ZkdExportContext *ctx, std::FILE *csv) {
    if (!export_has_interval(ctx)) return 0;
    ExportLine line;
    // Number and time go in as one own() value, so the comma between them stays a column
    // separator; text() would put quotes around the pair.
    line.own("ZKD_INTERVAL").own(std::to_string(ctx->interval_count) + ", " + export_interval_text(ctx)).write(csv);
    return 1;
}

int linux_export_cpu_record(ZkdExportContext *ctx, std::FILE *csv) {
    const LinuxCpu *c = export_first<LinuxCpu>(ctx->cpu_list);
    // A line needs both a CPU entry and an interval for its head; otherwise nothing is written and
    // 0 is returned.
    if (!c || !export_has_interval(ctx)) return 0;
    export_line_head(ctx, linux_wide(ctx) ? "ZKD_CPU64" : "ZKD_CPU", linux_pad(ctx))
        .num(c->user)
        .num(c->sys)
        .num(c->nice)
        .num(c->idle)
        .sum({c->user, c->sys, c->nice, c->idle})
        .write(csv);
    return 1;
}

// The processor id comes right after the head in the 64-bit layout and last in the 32-bit one.
int linux_export_processor_record(ZkdExportContext *ctx, std::FILE *csv) {
    const bool wide = linux_wide(ctx);
    return export_each<LinuxProcessor>(ctx, ctx->processor_list, [&](const LinuxProcessor &p) {
        ExportLine line = export_line_head(ctx, "ZKD_PROCESSOR", linux_pad(ctx));
        if (wide) line.num(p.id);
        // The first sum is the busy time, the second adds idle: user 30, sys 10, nice 5 and idle
        // 55 give 45 and 100.
        line.num(p.user).num(p.sys).num(p.nice).num(p.idle).sum({p.user, p.sys, p.nice}).sum(
            {p.user, p.sys, p.nice, p.idle});
        if (!wide) line.num(p.id);
        line.write(csv);
    });
}

int linux_export_metric_record(ZkdExportContext *ctx, std::FILE *csv) {
    const LinuxMemory *m = export_first<LinuxMemory>(ctx->metric_list);
    if (!m || !export_has_interval(ctx)) return 0;
    ExportLine line = export_line_head(ctx, "ZKD_MEMORY", linux_pad(ctx));
    for (std::int64_t v : m->values) line.num(v);
    line.write(csv);
    return 1;
}

int linux_export_disk_record(ZkdExportContext *ctx, std::FILE *csv) {
    return export_each<LinuxDisk>(ctx, ctx->disk_list, [&](const LinuxDisk &d) {
        // The name comes from the file and may hold a comma, so it goes through text(). Both
        // counts come before both block totals.
        export_line_head(ctx, "ZKD_DISK", linux_pad(ctx))
            .text(d.name)
            .num(d.reads)
            .num(d.writes)
            .num(d.read_blocks)
            .num(d.write_blocks)
            .write(csv);
    });
}

int linux_export_filesys_record(ZkdExportContext *ctx, std::FILE *csv) {
    return export_each<LinuxFilesys>(ctx, ctx->filesys_list, [&](const LinuxFilesys &fs) {
        ExportLine line = export_line_head(ctx, "ZKD_FILESYS", linux_pad(ctx));
        line.text(fs.name).text(fs.mountpoint);
        for (std::int64_t v : fs.values) line.num(v);
        line.write(csv);
    });
}

// Writes one line per process with raw counters. System time comes before user time and major
// faults before minor ones, the reverse of the order in which they are read.
int linux_export_process_record(ZkdExportContext *ctx, std::FILE *csv) {
    return export_each<LinuxProcess>(ctx, ctx->process_list, [&](const LinuxProcess &p) {
        export_line_head(ctx, "ZKD_PROCESS", linux_pad(ctx))
            .num(p.pid)
            .num(p.ppid)
            .num(p.ttyd)
            .text(p.username)
            .text(p.command)
            .num(p.syscpu)
            .num(p.usercpu)
            .sum({p.usercpu, p.syscpu})
            .num(p.majfault)
            .num(p.minfault)
            .num(p.rss)
            .num(p.vss)
            .num(p.priority)
            .write(csv);
    });
}

int linux_export_network_record(ZkdExportContext *ctx, std::FILE *csv) {
    const LinuxNetwork *n = export_first<LinuxNetwork>(ctx->network_list);
    if (!n || !export_has_interval(ctx)) return 0;
    struct Group {
        const char *tag;
        int first, last;
    };
    // Both ends of a range are included. The groups cover fields 1 to 57 without a gap, and 58 to
    // 61 go to the UDP line below.
    static constexpr Group kGroups[] = {{"ZKD_IP_IN", 1, 9},
                                        {"ZKD_IP_OUT", 10, 19},
                                        {"ZKD_ICMP_IN", 20, 32},
                                        {"ZKD_ICMP_OUT", 33, 45},
                                        {"ZKD_TCP", 46, 57}};
    bool first = true;
    for (const Group &g : kGroups) {
        // Only the first line's tag is padded to the layout's width; the other groups pass 0 and
        // keep their tags as they are.
        ExportLine line = export_line_head(ctx, g.tag, first ? linux_pad(ctx) : 0);
        first = false;
        for (int i = g.first; i <= g.last; ++i) line.num(n->field[static_cast<std::size_t>(i)]);
        line.write(csv);
    }
    ExportLine udp = export_line_head(ctx, "ZKD_UDP");
    // The last three columns run backwards through the record, so this list cannot become a simple
    // range.
    for (int i : {58, 61, 60, 59}) udp.num(n->field[static_cast<std::size_t>(i)]);
    udp.write(csv);
    return 1;
}

// ---- version 730 ---------------------------------------------------------------------------

int linux_p730_export_cpu_record(ZkdExportContext *ctx, std::FILE *csv) {
    const LinuxCpu *c = export_first<LinuxCpu>(ctx->cpu_list);
    if (!c || !export_has_interval(ctx)) return 0;
    ExportLine line = export_line_head(ctx, "ZKD_CPU_AVE", 10);
    // Any format but 1 gets the raw counters, without c8. Format 1 gets shares and rates.
    if (ctx->format != 1) {
        for (std::int64_t v : {c->user, c->sys, c->nice, c->idle, c->wait, c->c6, c->c7, c->c9}) line.num(v);
        line.write(csv);
        return 1;
    }
    // nice is not part of this total; it is written below as a rate. With user 20, sys 10, idle 60
    // and wait 10, the columns are 20, 10, 60, 10 and then 40 for everything but idle.
    const double total = export_total({c->user, c->sys, c->idle, c->wait});
    const double idle = 100 * export_ratio(static_cast<double>(c->idle), total);
    for (std::int64_t v : {c->user, c->sys, c->idle, c->wait})
        line.real(100 * export_ratio(static_cast<double>(v), total));
    // With an empty total idle is 0, and 100 - idle would show a fully busy system; the test
    // writes 0 instead.
    line.real(total != 0 ? 100 - idle : 0);
    // Counts become rates over the configured interval length: 600 with a length of 60 gives
    // 10.000. A length of 0 gives 0.
    for (std::int64_t v : {c->nice, c->c6, c->c7})
        line.real(export_ratio(static_cast<double>(v), ctx->interval_length));
    // c9 is scaled by 100, not by the interval: 250 is written as 2.500.
    line.real(static_cast<double>(c->c9) / 100);
    line.write(csv);
    return 1;
}

int linux_p730_write_processors(ZkdExportContext *ctx, std::FILE *csv, const ZkdList &list, const char *prefix) {
    return export_each<LinuxProcessor>(ctx, list, [&](const LinuxProcessor &p) {
        // The id becomes part of the tag, as in ZKD_PROCESSOR_AVE_3, and is repeated as a column
        // of its own. These tags are longer than 10 characters, so the padding adds nothing.
        ExportLine line = export_line_head(ctx, prefix + std::to_string(p.id), 10);
        line.num(p.id);
        if (ctx->format != 1) {
            for (std::int64_t v : {p.user, p.sys, p.c6, p.idle, p.nice, p.c7, p.c8, p.c9, p.c5}) line.num(v);
        } else {
            // Unlike the CPU line, this total includes nice and c6. Each counter is converted
            // before adding, so the sum cannot overflow as an integer.
            double s = static_cast<double>(p.user) + static_cast<double>(p.sys) + static_cast<double>(p.idle) +
                       static_cast<double>(p.nice) + static_cast<double>(p.c6);
            // Keeps the divisor above 0 when no time was counted.
            if (s <= 0) s = 1;
            const double idle = 100 * static_cast<double>(p.idle) / s;
            // With user 25, sys 10, idle 50, c6 10 and nice 5, the columns are 25, 10, 50, 10, 50
            // and 5; the fifth is everything but idle.
            line.real(100 * static_cast<double>(p.user) / s)
                .real(100 * static_cast<double>(p.sys) / s)
                .real(idle)
                .real(100 * static_cast<double>(p.c6) / s)
                .real(100 - idle)
                .real(100 * static_cast<double>(p.nice) / s);
            for (std::int64_t v : {p.c7, p.c8, p.c9})
                line.real(export_ratio(static_cast<double>(v), ctx->interval_length));
        }
        line.write(csv);
    });
}

int linux_p730_export_processor_record(ZkdExportContext *ctx, std::FILE *csv) {
    return linux_p730_write_processors(ctx, csv, ctx->processor_list, "ZKD_PROCESSOR_AVE_");
}

int linux_p730_export_processor_peak_record(ZkdExportContext *ctx, std::FILE *csv) {
    return linux_p730_write_processors(ctx, csv, ctx->processor_peak_list, "ZKD_PROCESSOR_PEAK_");
}

// Has two forms. Any format but 1 writes raw counters, without the ttyd and summed CPU columns of
// linux_export_process_record; format 1 writes each process's share of the system's utilization.
int linux64_p730_export_process_record(ZkdExportContext *ctx, std::FILE *csv) {
    if (ctx->format != 1) {
        return export_each<LinuxProcess>(ctx, ctx->process_list, [&](const LinuxProcess &p) {
            export_line_head(ctx, "ZKD_PROCESS", 10)
                .num(p.pid)
                .num(p.ppid)
                .text(p.username)
                .text(p.command)
                .num(p.syscpu)
                .num(p.usercpu)
                .num(p.majfault)
                .num(p.minfault)
                .num(p.rss)
                .num(p.vss)
                .num(p.priority)
                .write(csv);
        });
    }
    // The CPU time of all processes must be known before the first line is written, so the list is
    // walked twice.
    double all = 0;
    for (const ZkdListEntry &e : ctx->process_list)
        if (const LinuxProcess *p = export_entry<LinuxProcess>(e)) all += export_total({p->usercpu, p->syscpu});
    // Scales the shares, so the system statistics must already be read. With util 40, a process
    // that used 30 of 120 in all gets 10.000.
    const double util = export_sysstat_util(export_first<ExportSysstat>(ctx->sysstat_list));
    return export_each<LinuxProcess>(ctx, ctx->process_list, [&](const LinuxProcess &p) {
        // Processes without CPU time get no line in this form; the raw form above lists them.
        if (export_total({p.usercpu, p.syscpu}) <= 0) return;
        export_line_head(ctx, "ZKD_PROCESS", 10)
            .num(p.pid)
            .text(p.username)
            .text(p.command)
            .real(util * export_ratio(static_cast<double>(p.usercpu), all))
            .real(util * export_ratio(static_cast<double>(p.syscpu), all))
            .real(util * export_ratio(export_total({p.usercpu, p.syscpu}), all))
            .write(csv);
    });
}

constexpr unsigned k32 = V300 | V720 | V730;
constexpr unsigned k64 = V300_64 | V720_64 | V730_64;

// Each row ties a record number and a set of variants to a reader and an exporter. Rows with the
// same number have no variant in common, so at most one fits a file; keep it so when adding a
// version. Record 9 picks its reader by layout, as the time's width differs. A null exporter, as
// for record 13 in version 300, means the record is read but has no line.
constexpr ExportRoutineRow kLinuxRows[] = {
    {1, V300 | V720 | V300_64 | V720_64, linux_read_cpu_record, linux_export_cpu_record},
    {1, V730 | V730_64, linux_p730_read_cpu_record, linux_p730_export_cpu_record},
    {2, k32 | k64, linux_read_disk_record, linux_export_disk_record},
    {3, k32 | k64, linux_read_metric_record, linux_export_metric_record},
    {4, k32 | V300_64 | V720_64, linux_read_process_record, linux_export_process_record},
    {4, V730_64, linux_read_process_record, linux64_p730_export_process_record},
    {5, k32 | k64, linux_read_config_record, linux_export_config_record},
    {8, V300 | V720 | V300_64 | V720_64, linux_read_processor_record, linux_export_processor_record},
    {8, V730 | V730_64, linux_p730_read_processor_record, linux_p730_export_processor_record},
    {9, k32, linux_read_interval_record, linux_export_interval_record},
    {9, k64, linux64_read_interval_record, linux_export_interval_record},
    {11, k32 | k64, linux_read_network_record, linux_export_network_record},
    {13, V300 | V300_64, read_hba_record, nullptr},
    {13, V720 | V720_64 | V730 | V730_64, read_hba_record, export_hba_record},
    {14, k32 | k64, linux_read_filesys_record, linux_export_filesys_record},
    {15, V720 | V720_64 | V730 | V730_64, unix_read_nic_record_720, unix_export_nic_record},
    {16, V730 | V730_64, unix_p730_read_sysstat_record, unix_p730_export_systat_record},
    {23, V730 | V730_64, linux_p730_read_processor_peak_record, linux_p730_export_processor_peak_record},
    {26, V730 | V730_64, unix_p730_read_sysstat_peak_record, unix_p730_export_systat_peak_record},
};

}  // namespace

// The rows are a namespace-scope constant and live as long as the program, so they can be referred
// to at any time. The table's second part is left empty for Linux.
ExportPlatformTable export_linux_table() { return {kLinuxRows, {}}; }
