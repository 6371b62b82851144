// AIX records: configuration, interval, CPU, processor and its peak, metric,
// disk, file system, process and network in both layouts ("counters" of 4 or
// 8 bytes), and the logical-partition and memory records of data versions
// 730 and 910.
#include <array>
#include <string>

#include "export_fields.h"

namespace {

// Decides the counter size for readers and the line layout for exporters. With no current file the
// answer is the 32-bit layout.
bool aix_wide(const ZkdExportContext *ctx) {
    const ZkdFileEntry *f = ctx->current();
    return f && f->is_64;
}

int aix_pad(const ZkdExportContext *ctx) { return aix_wide(ctx) ? 10 : 14; }

// CPU of versions 300 and 720 (nine counters) and of 730 and 910 (seventeen).
struct AixCpu {
    std::array<std::int64_t, 17> v{};  // user, sys, idle, wait, sysread, syswrite, sysfork, sysexec, syscalls, runque,
                                       // -, load1, load5, load15, pswitch
};
// Indexes into AixCpu::v and, up to kRunque, into AixProcessor::v. The readers fill those arrays
// by position, so the order here must stay the order of the fields in the record. kC11 keeps the
// place of a value that is read but not exported.
enum {
    kUser,
    kSys,
    kIdle,
    kWait,
    kRead,
    kWrite,
    kFork,
    kExec,
    kCalls,
    kRunque,
    kC11,
    kLoad1,
    kLoad5,
    kLoad15,
    kSwitch
};

struct AixProcessor {
    std::int32_t id = 0;
    std::array<std::int64_t, 12> v{};  // user, sys, idle, wait, sysread, ..., syscalls, runque, -, -
};

struct AixMetric {
    // Ten fields, 4 bytes each in both layouts; the last one, small[9], is the page size.
    std::array<std::int32_t, 10> small{};  // freemem ... pagesize
    std::array<std::int64_t, 6> io{};      // bread, bwrite, lread, lwrite, phread, phwrite
};

struct AixDisk {
    std::string name;
    std::int64_t xfers = 0, timeactive = 0, readbytes = 0, writebytes = 0;
};

// The order of these members is not the record's order; the reader names each one in the order the
// record holds them.
struct AixProcess {
    std::int32_t pid = 0, ppid = 0, ttyd = 0, priority = 0;
    std::int64_t usercpu = 0, syscpu = 0, blockin = 0, blockout = 0, minfault = 0, majfault = 0, ixrss = 0, idrss = 0,
                 isrss = 0, swap = 0;
    std::string username, command;
};

struct AixNetwork {
    // One element more than there are counters, so that the index is the counter's number; c[0]
    // stays unused.
    std::array<std::int64_t, 98> c{};  // c[n] is counter n (1-97)
};

struct AixLpar {
    std::string name;
    std::int32_t mode_sharing = 0, mode_donating = 0, smt_threads = 0;
    // Elements 0 to 7 are not filled: the record's first seven fields are read into the members
    // above or skipped.
    std::array<std::int64_t, 48> c{};  // c[n] is field n (8-47)
};

struct AixMemory {
    std::array<std::int64_t, 26> v{};
};

// ---- readers ------------------------------------------------------------------------

int aix_read_config_record(ZkdExportContext *ctx) {
    ExportConfig &c = export_single_entry<ExportConfig>(ctx->config_list);
    // Only a configuration that was read in full is handed on to export_keep_config.
    if (!export_read_unix_config_record(ctx, &c)) return 0;
    export_keep_config(ctx, c);
    return 1;
}

int aix_read_interval_record(ZkdExportContext *ctx) { return export_read_interval(ctx, aix_wide(ctx)); }

int aix_read_cpu_record(ZkdExportContext *ctx) {
    ExportFields f(ctx);
    AixCpu &c = export_single_entry<AixCpu>(ctx->cpu_list);
    // Fills v[0] to v[8], kUser to kCalls. The run queue, loads and switches are not part of this
    // layout, and the exporter for it does not use them.
    for (int i = 0; i < 9; ++i) c.v[static_cast<std::size_t>(i)] = f.wide(aix_wide(ctx));
    return 1;
}

// Average and peak records have the same seventeen 8-byte fields, so they differ only in the list
// they go to.
int aix_read_p730_cpu(ZkdExportContext *ctx, ZkdList &list) {
    ExportFields f(ctx);
    AixCpu &c = export_single_entry<AixCpu>(list);
    for (auto &x : c.v) x = f.i64();
    return 1;
}

int aix64_p730_read_cpu_record(ZkdExportContext *ctx) { return aix_read_p730_cpu(ctx, ctx->cpu_list); }
int aix_p730_read_cpu_peak_record(ZkdExportContext *ctx) { return aix_read_p730_cpu(ctx, ctx->cpu_peak_list); }

int aix32_read_processor_record(ZkdExportContext *ctx) {
    ExportFields f(ctx);
    // Adds an entry for each record, because an interval brings one record per processor; the CPU
    // totals keep a single entry instead.
    AixProcessor &p = export_new_entry<AixProcessor>(ctx->processor_list);
    p.id = f.i32();
    // The 32-bit record ends after kCalls, so v[9] to v[11] get no value from it. The wide reader
    // below fills all twelve.
    for (int i = 0; i < 9; ++i) p.v[static_cast<std::size_t>(i)] = f.i32();
    return 1;
}

int aix_read_wide_processor(ZkdExportContext *ctx, ZkdList &list) {
    ExportFields f(ctx);
    AixProcessor &p = export_new_entry<AixProcessor>(list);
    p.id = f.i32();
    for (auto &x : p.v) x = f.i64();
    return 1;
}

int aix64_read_processor_record(ZkdExportContext *ctx) { return aix_read_wide_processor(ctx, ctx->processor_list); }
int aix64_p730_read_processor_peak_record(ZkdExportContext *ctx) {
    return aix_read_wide_processor(ctx, ctx->processor_peak_list);
}

int aix_read_metric_record(ZkdExportContext *ctx) {
    ExportFields f(ctx);
    AixMetric &m = export_single_entry<AixMetric>(ctx->metric_list);
    for (auto &x : m.small) x = f.i32();
    for (auto &x : m.io) x = f.wide(aix_wide(ctx));
    // The page size of the file's machine, for the memory utilisation.
    if (m.small[9] > 0) ctx->page_size = m.small[9];
    return 1;
}

int aix_read_disk_record(ZkdExportContext *ctx) {
    ExportFields f(ctx);
    AixDisk &d = export_new_entry<AixDisk>(ctx->disk_list);
    d.name = f.text(32);
    // The record has the active time second, whereas the CSV line puts it last. Changing this
    // order would mix up the counters without any error.
    for (std::int64_t *x : {&d.xfers, &d.timeactive, &d.readbytes, &d.writebytes}) *x = f.wide(aix_wide(ctx));
    return 1;
}

int aix_read_filesys_record(ZkdExportContext *ctx) {
    // The seven values are 4 bytes in both layouts, so aix_wide is not asked. The exporter uses
    // the same count of 7.
    return export_read_filesys<7>(ctx, [](ExportFields &f) { return f.i32(); });
}

int aix_read_process_record(ZkdExportContext *ctx) {
    ExportFields f(ctx);
    const bool wide = aix_wide(ctx);
    AixProcess &p = export_new_entry<AixProcess>(ctx->process_list);
    // Reads past a field that is not kept; without this step each later field would be taken from
    // the wrong place. The same holds for the second bare read further down.
    f.i32();
    p.pid = f.i32();
    p.ppid = f.i32();
    p.ttyd = f.i32();
    // These ten counters change size with the layout; the ids, the priority and the texts do not.
    for (std::int64_t *x : {&p.usercpu, &p.syscpu, &p.blockin, &p.blockout, &p.minfault, &p.majfault, &p.ixrss,
                            &p.idrss, &p.isrss, &p.swap})
        *x = f.wide(wide);
    f.i32();
    p.priority = f.i32();
    p.username = f.text(52);
    p.command = f.text(256);
    return 1;
}

int aix_read_network_record(ZkdExportContext *ctx) {
    ExportFields f(ctx);
    AixNetwork &n = export_single_entry<AixNetwork>(ctx->network_list);
    for (int i = 1; i <= 97; ++i) n.c[static_cast<std::size_t>(i)] = f.wide(aix_wide(ctx));
    return 1;
}

int aix64_p730_read_lpar_record(ZkdExportContext *ctx) {
    ExportFields f(ctx);
    AixLpar &l = export_single_entry<AixLpar>(ctx->lpar_list);
    l.name = f.text(256);
    // The bare reads keep the field numbers in step: the name is field 1, this one 2, sharing and
    // donating 3 and 4, two more skipped as 5 and 6, threads 7, so the loop starts at 8.
    f.i32();
    l.mode_sharing = f.i32();
    l.mode_donating = f.i32();
    f.i32(), f.i32();
    l.smt_threads = f.i32();
    for (int i = 8; i <= 47; ++i) l.c[static_cast<std::size_t>(i)] = f.i64();
    return 1;
}

int aix_910_read_memory_record(ZkdExportContext *ctx) {
    ExportFields f(ctx);
    AixMemory &m = export_single_entry<AixMemory>(ctx->memory_list);
    for (auto &x : m.v) x = f.i64();
    return 1;
}

// ---- exporters ---------------------------------------------------------------------------

int aix_export_config_record(ZkdExportContext *ctx, std::FILE *csv) {
    return export_config_line(ctx, csv, "ZKD_CONFIG");
}

int aix_export_interval_record(ZkdExportContext *ctx, std::FILE *csv) {
    // Without a current interval nothing is written and the answer is 0; the other exporters with
    // a single line make the same test.
    if (!export_has_interval(ctx)) return 0;
    ExportLine line;
    line.own("ZKD_INTERVAL")
        .own(std::to_string(ctx->interval_count) + (aix_wide(ctx) ? ",  " : ", ") + export_interval_text(ctx));
    line.write(csv);
    return 1;
}

// user, sys, idle and wait as shares of their sum, then busy.
void aix_shares(ExportLine &line, std::int64_t user, std::int64_t sys, std::int64_t idle, std::int64_t wait) {
    const double total = export_total({user, sys, idle, wait});
    for (std::int64_t x : {user, sys, idle, wait}) line.real(100.0 * export_ratio(static_cast<double>(x), total));
    // A sum of zero has to be caught here: 100 minus an idle share of 0 would report a processor
    // without any counts as fully busy.
    line.real(total != 0 ? 100.0 - 100.0 * export_ratio(static_cast<double>(idle), total) : 0);
}

int aix_export_cpu_record(ZkdExportContext *ctx, std::FILE *csv) {
    const AixCpu *c = export_first<AixCpu>(ctx->cpu_list);
    if (!c || !export_has_interval(ctx)) return 0;
    const auto &v = c->v;
    // The wide layout prints percentages in one line; the 32-bit layout prints raw counters and a
    // second line with sums.
    if (aix_wide(ctx)) {
        ExportLine line = export_line_head(ctx, "ZKD_CPU", 10);
        aix_shares(line, v[kUser], v[kSys], v[kIdle], v[kWait]);
        line.write(csv);
        return 1;
    }
    ExportLine line = export_line_head(ctx, "ZKD_CPU", 14);
    // The columns do not follow the stored order: the call total comes before the single kinds of
    // call.
    for (int i : {kUser, kSys, kIdle, kWait, kCalls, kRead, kWrite, kFork, kExec})
        line.num(v[static_cast<std::size_t>(i)]);
    line.write(csv);
    // Leaves out wait: user 30, sys 10 and idle 50 give 40, 50 and 90.
    export_line_head(ctx, "ZKD_CPU1", 14)
        .sum({v[kUser], v[kSys]})
        .num(v[kIdle])
        .sum({v[kUser], v[kSys], v[kIdle]})
        .write(csv);
    return 1;
}

int aix64_p730_export_cpu_record(ZkdExportContext *ctx, std::FILE *csv) {
    const AixCpu *c = export_first<AixCpu>(ctx->cpu_list);
    if (!c || !export_has_interval(ctx)) return 0;
    const auto &v = c->v;
    // Format 1 asks for shares and rates; each other format gets the counters as they were read.
    if (ctx->format != 1) {
        ExportLine line = export_line_head(ctx, "ZKD_CPU_RAW", 10);
        for (int i : {kUser, kSys, kIdle, kWait, kCalls, kRead, kWrite, kFork, kExec})
            line.num(v[static_cast<std::size_t>(i)]);
        line.write(csv);
        return 1;
    }
    ExportLine line = export_line_head(ctx, "ZKD_CPU_AVE", 10);
    aix_shares(line, v[kUser], v[kSys], v[kIdle], v[kWait]);
    // Counters become rates by dividing by the length of the interval: 600 calls over a length of
    // 60 give 10.
    for (int i : {kCalls, kRead, kWrite, kFork, kExec})
        line.real(export_ratio(static_cast<double>(v[static_cast<std::size_t>(i)]), ctx->interval_length));
    // The run queue is kept in hundredths, so 250 prints as 2.5.
    line.real(static_cast<double>(v[kRunque]) / 100.0);
    // Load averages are fixed-point numbers with 16 fraction bits: 98304 prints as 1.5.
    for (int i : {kLoad1, kLoad5, kLoad15}) line.real(static_cast<double>(v[static_cast<std::size_t>(i)]) / 65536.0);
    line.real(export_ratio(static_cast<double>(v[kSwitch]), ctx->interval_length));
    line.write(csv);
    return 1;
}

int aix_export_processor_record(ZkdExportContext *ctx, std::FILE *csv) {
    const bool wide = aix_wide(ctx);
    return export_each<AixProcessor>(ctx, ctx->processor_list, [&](const AixProcessor &p) {
        const auto &v = p.v;
        if (wide) {
            // The wide layout has the processor's id in the tag as well as in the first column, so
            // each processor has its own tag.
            ExportLine line = export_line_head(ctx, "ZKD_PROCESSOR_" + std::to_string(p.id), 10);
            line.num(p.id);
            aix_shares(line, v[kUser], v[kSys], v[kIdle], v[kWait]);
            line.write(csv);
            return;
        }
        ExportLine line = export_line_head(ctx, "ZKD_PROCESSOR", 14);
        line.num(p.id).num(v[kUser]).num(v[kSys]).num(v[kIdle]).num(v[kWait]);
        // Two sums, as in the ZKD_CPU1 line: user with sys, then the same with idle added.
        line.sum({v[kUser], v[kSys]}).sum({v[kUser], v[kSys], v[kIdle]});
        for (int i : {kRead, kWrite, kFork, kExec, kCalls}) line.num(v[static_cast<std::size_t>(i)]);
        line.write(csv);
    });
}

// Serves both processor lists; the flag chooses the tag and the columns, and must match the list
// passed in.
int aix_p730_write_processors(ZkdExportContext *ctx, std::FILE *csv, const ZkdList &list, bool peak) {
    return export_each<AixProcessor>(ctx, list, [&](const AixProcessor &p) {
        const auto &v = p.v;
        ExportLine line =
            export_line_head(ctx, (peak ? "ZKD_PROCESSOR_PEAK_" : "ZKD_PROCESSOR_AVE_") + std::to_string(p.id), 10);
        line.num(p.id);
        if (ctx->format == 1) {
            aix_shares(line, v[kUser], v[kSys], v[kIdle], v[kWait]);
            if (!peak) line.real(static_cast<double>(v[kRunque]));
        } else if (peak) {
            // Peak lines have the call total last and no run queue, while average lines have it
            // right after wait and end with the run queue. The two lists therefore cannot be
            // merged.
            for (int i : {kUser, kSys, kIdle, kWait, kRead, kWrite, kFork, kExec, kCalls})
                line.num(v[static_cast<std::size_t>(i)]);
        } else {
            for (int i : {kUser, kSys, kIdle, kWait, kCalls, kRead, kWrite, kFork, kExec, kRunque})
                line.num(v[static_cast<std::size_t>(i)]);
        }
        line.write(csv);
    });
}

int aix64_p730_export_processor_record(ZkdExportContext *ctx, std::FILE *csv) {
    return aix_p730_write_processors(ctx, csv, ctx->processor_list, false);
}

int aix64_p730_export_processor_peak_record(ZkdExportContext *ctx, std::FILE *csv) {
    return aix_p730_write_processors(ctx, csv, ctx->processor_peak_list, true);
}

int aix_export_metric_record(ZkdExportContext *ctx, std::FILE *csv) {
    const AixMetric *m = export_first<AixMetric>(ctx->metric_list);
    if (!m || !export_has_interval(ctx)) return 0;
    ExportLine memory = export_line_head(ctx, "ZKD_MEMORY", aix_pad(ctx));
    for (std::int32_t x : m->small) memory.num(x);
    // The wide layout continues the memory line with the six I/O counters; the 32-bit layout
    // closes it and puts them in a ZKD_METRIC line of their own.
    if (aix_wide(ctx)) {
        for (std::int64_t x : m->io) memory.num(x);
        memory.write(csv);
        return 1;
    }
    memory.write(csv);
    ExportLine metric = export_line_head(ctx, "ZKD_METRIC", 14);
    for (std::int64_t x : m->io) metric.num(x);
    metric.write(csv);
    return 1;
}

int aix_export_disk_record(ZkdExportContext *ctx, std::FILE *csv) {
    return export_each<AixDisk>(ctx, ctx->disk_list, [&](const AixDisk &d) {
        export_line_head(ctx, "ZKD_DISK", aix_pad(ctx))
            .text(d.name)
            .num(d.xfers)
            .num(d.readbytes)
            .num(d.writebytes)
            .num(d.timeactive)
            .write(csv);
    });
}

int aix_export_filesys_record(ZkdExportContext *ctx, std::FILE *csv) {
    return export_write_filesys<7>(ctx, csv, [&] { return export_line_head(ctx, "ZKD_FILESYS", aix_pad(ctx)); });
}

// The process line of versions 300 and 720: the 32-bit layout adds the sum
// of the two CPU counters.
int aix_export_process_record(ZkdExportContext *ctx, std::FILE *csv) {
    const bool wide = aix_wide(ctx);
    return export_each<AixProcess>(ctx, ctx->process_list, [&](const AixProcess &p) {
        ExportLine line = export_line_head(ctx, "ZKD_PROCESS", aix_pad(ctx));
        line.num(p.pid).num(p.ppid).num(p.ttyd).text(p.username).text(p.command).num(p.syscpu).num(p.usercpu);
        if (!wide) line.sum({p.usercpu, p.syscpu});
        // Major faults are printed before minor ones, the reverse of the order in which they are
        // read.
        for (std::int64_t x : {p.blockin, p.blockout, p.majfault, p.minfault, p.ixrss, p.idrss, p.isrss, p.swap})
            line.num(x);
        line.num(p.priority).write(csv);
    });
}

int aix64_p730_export_process_record(ZkdExportContext *ctx, std::FILE *csv) {
    if (ctx->format != 1) {
        return export_each<AixProcess>(ctx, ctx->process_list, [&](const AixProcess &p) {
            ExportLine line = export_line_head(ctx, "ZKD_PROCESS", 10);
            line.num(p.pid).num(p.ppid).text(p.username).text(p.command);
            for (std::int64_t x : {p.usercpu, p.syscpu, p.blockin, p.blockout, p.majfault, p.minfault, p.ixrss, p.idrss,
                                   p.isrss, p.swap})
                line.num(x);
            line.num(p.priority).write(csv);
        });
    }
    // Spreads the utilisation of the interval's sysstat entry over the processes by their CPU
    // time, so that record must be read before this runs. With a factor of 40 and a total of 200,
    // a process with user 30 and sys 10 gets 6, 2 and 8.
    const double factor = export_sysstat_util(export_first<ExportSysstat>(ctx->sysstat_list));
    double total = 0.0;
    // The total needs a pass of its own over all processes before the first line can be written.
    for (const ZkdListEntry &e : ctx->process_list)
        if (const AixProcess *p = export_entry<AixProcess>(e)) total += export_total({p->usercpu, p->syscpu});
    return export_each<AixProcess>(ctx, ctx->process_list, [&](const AixProcess &p) {
        const double cpu = export_total({p.usercpu, p.syscpu});
        // A process that used no CPU in the interval gets no line; it adds nothing to the total
        // either.
        if (!(cpu > 0.0)) return;
        ExportLine line;
        // Built piece by piece instead of with export_line_head, because the interval text here is
        // followed by ",pid ".
        line.padded("ZKD_PROCESS", 10).num(ctx->interval_count).own(export_interval_text(ctx), ",pid ");
        line.num(p.pid)
            .text(p.username)
            .text(p.command)
            .real(factor * export_ratio(static_cast<double>(p.usercpu), total))
            .real(factor * export_ratio(static_cast<double>(p.syscpu), total))
            .real(factor * export_ratio(cpu, total))
            .write(csv);
    });
}

int aix_export_network_record(ZkdExportContext *ctx, std::FILE *csv) {
    const AixNetwork *n = export_first<AixNetwork>(ctx->network_list);
    if (!n || !export_has_interval(ctx)) return 0;
    struct Group {
        const char *tag;
        int first, last;
    };
    // The three ranges join without a gap, 53, 35 and 9 counters, and so cover all 97 that the
    // reader stores.
    for (const Group &g : {Group{"ZKD_TCP", 1, 53}, Group{"ZKD_IP", 54, 88}, Group{"ZKD_UDP", 89, 97}}) {
        ExportLine line = export_line_head(ctx, g.tag, aix_pad(ctx));
        for (int i = g.first; i <= g.last; ++i) line.num(n->c[static_cast<std::size_t>(i)]);
        line.write(csv);
    }
    return 1;
}

int aix64_export_lpar_record(ZkdExportContext *ctx, std::FILE *csv) {
    const AixLpar *l = export_first<AixLpar>(ctx->lpar_list);
    if (!l || !export_has_interval(ctx)) return 0;
    ExportLine line = export_line_head(ctx, "ZKD_LPAR", 10);
    // Field 8 comes ahead of the modes, and fields 9 to 15 are read but not printed.
    line.text(l->name).num(l->c[8]).num(l->mode_sharing).num(l->mode_donating).num(l->smt_threads).num(l->c[16]);
    for (int i = 17; i <= 47; ++i)
        if (i != 29 && i != 30 && i != 43) line.num(l->c[static_cast<std::size_t>(i)]);
    line.write(csv);
    return 1;
}

int aix_export_memory_record(ZkdExportContext *ctx, std::FILE *csv) {
    const AixMemory *m = export_first<AixMemory>(ctx->memory_list);
    if (!m || !export_has_interval(ctx)) return 0;
    ExportLine line = export_line_head(ctx, "ZKD_MEMORY_VMM", 10);
    for (std::int64_t x : m->v) line.num(x);
    line.write(csv);
    return 1;
}

// The 32-bit files of versions 730 and 910 are grouped with the older ones, because they use the
// same CPU, process and processor routines. Only their 64-bit files have the newer layouts.
constexpr unsigned kAix32 = V300 | V720 | V730 | V910;
constexpr unsigned kAixOld64 = V300_64 | V720_64;
constexpr unsigned kAixNew64 = V730_64 | V910_64;
constexpr unsigned kAixAll = kAix32 | kAixOld64 | kAixNew64;

// Each row ties a record type and a set of versions to a reader, which stores the record in the
// context's lists, and an exporter, which writes lines from them. A type may have several rows if
// their version sets do not overlap, as type 8 has three. A null exporter means the record is read
// but gives no line of its own.
constexpr ExportRoutineRow kAixRows[] = {
    {1, kAix32 | kAixOld64, aix_read_cpu_record, aix_export_cpu_record},
    {1, kAixNew64, aix64_p730_read_cpu_record, aix64_p730_export_cpu_record},
    {2, kAixAll, aix_read_disk_record, aix_export_disk_record},
    {3, kAixAll, aix_read_metric_record, aix_export_metric_record},
    {4, kAix32 | kAixOld64, aix_read_process_record, aix_export_process_record},
    {4, kAixNew64, aix_read_process_record, aix64_p730_export_process_record},
    {5, kAixAll, aix_read_config_record, aix_export_config_record},
    {500, kAixAll, unix_read_config_header, nullptr},
    {6, kAixAll, aix_read_interval_record, aix_export_interval_record},
    {7, kAixAll, aix_read_network_record, aix_export_network_record},
    {8, kAix32, aix32_read_processor_record, aix_export_processor_record},
    {8, kAixOld64, aix64_read_processor_record, aix_export_processor_record},
    {8, kAixNew64, aix64_read_processor_record, aix64_p730_export_processor_record},
    {9, kAixAll, aix_read_filesys_record, aix_export_filesys_record},
    {12, V910 | V910_64, aix_910_read_memory_record, aix_export_memory_record},
    {14, kAixNew64, aix64_p730_read_lpar_record, aix64_export_lpar_record},
    {15, V720 | V720_64 | V730 | V730_64 | V910 | V910_64, unix_read_nic_record_720, unix_export_nic_record},
    {16, kAixNew64, unix_p730_read_sysstat_record, unix_p730_export_systat_record},
    {17, kAixNew64, aix_p730_read_cpu_peak_record, nullptr},
    {23, kAixNew64, aix64_p730_read_processor_peak_record, aix64_p730_export_processor_peak_record},
    {26, kAixNew64, unix_p730_read_sysstat_peak_record, unix_p730_export_systat_peak_record},
};

}  // namespace

// The rows are static, so they stay valid after the return. The second member is left empty for
// this platform.
ExportPlatformTable export_aix_table() { return {kAixRows, {}}; }
