// Solaris records: configuration, interval, CPU, processor and its peak,
// disk, file system, process, network and memory, in data versions 300,
// 720 and 730.
#include <array>
#include <string>

#include "export_fields.h"

namespace {

// CPU of versions 300 and 720 (nine fields) and 730 (fourteen).
struct SunCpu {
    std::int64_t user = 0, sys = 0, idle = 0, sysread = 0, syswrite = 0, sysfork = 0, sysexec = 0, syscall = 0,
                 wait = 0, pswitch = 0, runque = 0, loadavg1 = 0, loadavg5 = 0, loadavg15 = 0;
};

struct SunProcessor {
    std::int32_t id = 0, state = 0, clockfreq = 0;
    std::string fpu, proctypes;
    std::int64_t user = 0, sys = 0, idle = 0, sysread = 0, syswrite = 0, sysfork = 0, sysexec = 0, syscall = 0,
                 wait = 0;
};

struct SunDisk {
    std::string name;
    std::int64_t readbytes = 0, writebytes = 0;
    std::int32_t reads = 0, writes = 0, wcnt = 0, rcnt = 0;
    std::array<std::int64_t, 6> times{};  // wtime, wlentime, wlastup, rtime, rlentime, rlastup
};

// Process of versions 300 and 720 (CPU as doubles) and 730 (CPU as int64).
struct SunProcess {
    std::int32_t pid = 0, ppid = 0, ttyd = 0, priority = 0;
    // Filled by sun32_read_process_record; the 730 reader fills the int64 pair below instead. Each
    // exporter uses its own pair, so kSolarisRows must join a reader with the exporter of the same
    // layout.
    double usercpu = 0, syscpu = 0;
    std::int64_t usercpu730 = 0, syscpu730 = 0;
    std::int64_t blockin = 0, blockout = 0, minfault = 0, majfault = 0, swap = 0;
    std::string command, username;
};

struct SunNetwork {
    // One slot more than there are fields, so the numbers in kSunNetLines index it directly. Slot
    // 0 has no field, which leaves 0 free as the end mark there.
    std::array<std::int32_t, 121> field{};  // field[n] is field n (1-120)
};

struct SunMemory {
    // Fields 1 and 2 of the record are 32 bits wide and stand outside the array, whose slots 0 to
    // 2 are not filled.
    std::int32_t total_swap = 0, free_swap = 0;
    std::array<std::int64_t, 43> field{};  // field[n] for the int64 fields 3-42
};

// ---- readers ------------------------------------------------------------------------

int sun32_read_config_record(ZkdExportContext *ctx) {
    // Fields come off the record in sequence, so the order, widths and text lengths of these calls
    // are the record's layout. Swapping two calls or dropping one shifts what is read after it.
    ExportFields f(ctx);
    ExportConfig &c = export_single_entry<ExportConfig>(ctx->config_list);
    c.collvers = f.text(50);
    c.collname = f.text(50);
    c.memsize = f.i64();
    c.ncpus = f.i32();
    c.platform = f.text(50);
    c.sysname = f.text(50);
    c.gmt = f.i32();
    c.osname = f.text(50);
    c.osvers = f.text(50);
    c.netname = f.text(56);
    // Taken and dropped: it has to be consumed for isdst to be read from its own place, and the
    // text does not enter the stored configuration.
    f.text(20);  // the address
    c.isdst = f.i32();
    c.scan_rate = f.i32();
    c.dump_rate = f.i32();
    // Called after the last field so that the context gets the finished configuration.
    export_keep_config(ctx, c);
    return 1;
}

int sun32_read_interval_record(ZkdExportContext *ctx) { return export_read_interval(ctx, false); }

// Both CPU layouts start with the same nine counters, so one routine serves them, and p730 tells
// whether five more follow.
void sun_read_cpu(ZkdExportContext *ctx, bool p730) {
    ExportFields f(ctx);
    SunCpu &c = export_single_entry<SunCpu>(ctx->cpu_list);
    for (std::int64_t *v :
         {&c.user, &c.sys, &c.idle, &c.sysread, &c.syswrite, &c.sysfork, &c.sysexec, &c.syscall, &c.wait})
        *v = f.i64();
    // A version 300 or 720 record has no further fields; reading on would take values that are not
    // part of it.
    if (!p730) return;
    for (std::int64_t *v : {&c.pswitch, &c.runque, &c.loadavg1, &c.loadavg5, &c.loadavg15}) *v = f.i64();
}

int sun32_read_cpu_record(ZkdExportContext *ctx) {
    sun_read_cpu(ctx, false);
    return 1;
}

int sun_p730_read_cpu_record(ZkdExportContext *ctx) {
    sun_read_cpu(ctx, true);
    return 1;
}

// Average and peak processors share this layout and differ just in the list they go to. The reads
// do not follow the struct: clockfreq comes after the nine counters.
void sun_read_processor(ZkdExportContext *ctx, ZkdList &list) {
    ExportFields f(ctx);
    SunProcessor &p = export_new_entry<SunProcessor>(list);
    p.id = f.i32();
    p.state = f.i32();
    p.fpu = f.text(32);
    p.proctypes = f.text(36);
    for (std::int64_t *v :
         {&p.user, &p.sys, &p.idle, &p.sysread, &p.syswrite, &p.sysfork, &p.sysexec, &p.syscall, &p.wait})
        *v = f.i64();
    p.clockfreq = f.i32();
}

int sun32_read_processor_record(ZkdExportContext *ctx) {
    sun_read_processor(ctx, ctx->processor_list);
    return 1;
}

int sun_p730_read_processor_peak_record(ZkdExportContext *ctx) {
    sun_read_processor(ctx, ctx->processor_peak_list);
    return 1;
}

int sun32_read_disk_record(ZkdExportContext *ctx) {
    ExportFields f(ctx);
    SunDisk &d = export_new_entry<SunDisk>(ctx->disk_list);
    d.name = f.text(32);
    d.readbytes = f.i64();
    d.writebytes = f.i64();
    d.reads = f.i32();
    d.writes = f.i32();
    // The six times sit between the operation counts and wcnt in the record, so this loop can't
    // move behind the two reads below it.
    for (auto &t : d.times) t = f.i64();
    d.wcnt = f.i32();
    d.rcnt = f.i32();
    return 1;
}

// The lambda tells the shared reader how to take each of the seven values, here as 64-bit
// integers.
int sun32_read_filesys_record(ZkdExportContext *ctx) {
    return export_read_filesys<7>(ctx, [](ExportFields &f) { return f.i64(); });
}

// Layout of versions 300 and 720. Calls whose result is not kept step over fields that are not
// exported; the comma operator runs them left to right, so a group skips exactly as many fields as
// it has calls.
int sun32_read_process_record(ZkdExportContext *ctx) {
    ExportFields f(ctx);
    SunProcess &p = export_new_entry<SunProcess>(ctx->process_list);
    f.i32();
    p.pid = f.i32();
    f.i32(), f.i32(), f.i32();
    p.ppid = f.i32();
    f.i32(), f.i32();
    p.ttyd = f.i32();
    p.usercpu = f.f64();
    p.syscpu = f.f64();
    // A third double is passed over; the exporter adds usercpu and syscpu itself for its total
    // column.
    f.f64();
    p.blockin = f.i64();
    p.blockout = f.i64();
    p.command = f.text(256);
    p.minfault = f.i64();
    p.majfault = f.i64();
    f.i64(), f.i64();
    p.swap = f.i64();
    p.username = f.text(256);
    f.i32();
    p.priority = f.i32();
    f.text(260);
    return 1;
}

// Version 730 puts the two texts first and holds CPU time as 64-bit integers, so it needs its own
// sequence of reads although it fills the same SunProcess. The fields kept are those of the older
// reader apart from the CPU pair.
int sun_p730_read_process_record(ZkdExportContext *ctx) {
    ExportFields f(ctx);
    SunProcess &p = export_new_entry<SunProcess>(ctx->process_list);
    p.username = f.text(256);
    p.command = f.text(256);
    f.i32();
    p.pid = f.i32();
    f.i32(), f.i32(), f.i32();
    p.ppid = f.i32();
    p.ttyd = f.i32();
    p.priority = f.i32();
    f.i32();
    p.usercpu730 = f.i64();
    p.syscpu730 = f.i64();
    f.i64();
    p.blockin = f.i64();
    p.blockout = f.i64();
    p.minfault = f.i64();
    p.majfault = f.i64();
    f.i64(), f.i64();
    p.swap = f.i64();
    return 1;
}

int sun32_read_network_record(ZkdExportContext *ctx) {
    ExportFields f(ctx);
    SunNetwork &n = export_single_entry<SunNetwork>(ctx->network_list);
    for (int i = 1; i <= 120; ++i) n.field[static_cast<std::size_t>(i)] = f.i32();
    return 1;
}

// Besides storing the memory fields, this sets the context's page size, which shared_write_sysstat
// needs for mem_util. A metric record must therefore be read before the system statistics are
// exported in format 1. A field 3 of zero or less leaves the earlier page size standing.
int sun32_read_metric_record(ZkdExportContext *ctx) {
    ExportFields f(ctx);
    SunMemory &m = export_single_entry<SunMemory>(ctx->metric_list);
    m.total_swap = f.i32();
    m.free_swap = f.i32();
    for (int i = 3; i <= 42; ++i) m.field[static_cast<std::size_t>(i)] = f.i64();
    // The page size of the file's machine, for the memory utilisation.
    if (m.field[3] > 0) ctx->page_size = static_cast<double>(m.field[3]);
    return 1;
}

// ---- exporters ------------------------------------------------------------------------

int sun_export_config_record(ZkdExportContext *ctx, std::FILE *csv) {
    return export_config_line(ctx, csv, "ZKD_CONFIG");
}

// The line has the time but not the interval number, which the Tru64 exporter puts in front of it.
int sun_export_interval_record(ZkdExportContext *ctx, std::FILE *csv) {
    if (!export_has_interval(ctx)) return 0;
    ExportLine line;
    line.own("ZKD_INTERVAL").own(export_interval_text(ctx)).write(csv);
    return 1;
}

// Writes two lines from one record. Busy is user plus sys, and the last total leaves out wait:
// user 30, sys 10, idle 50 and wait 10 give busy 40 and total 90. idle is written a second time
// between those two sums.
int sun_export_cpu_record(ZkdExportContext *ctx, std::FILE *csv) {
    const SunCpu *c = export_first<SunCpu>(ctx->cpu_list);
    if (!c || !export_has_interval(ctx)) return 0;
    export_line_head(ctx, "ZKD_CPU")
        .num(c->user)
        .num(c->sys)
        .num(c->idle)
        .num(c->wait)
        .sum({c->user, c->sys})
        .num(c->idle)
        .sum({c->user, c->sys, c->idle})
        .write(csv);
    // Built without export_line_head, so it is the tag and five counts alone and has to be matched
    // with the ZKD_CPU line written just before it.
    ExportLine calls;
    calls.own("ZKD_SYSCALL").num(c->syscall).num(c->sysread).num(c->syswrite).num(c->sysfork).num(c->sysexec);
    calls.write(csv);
    return 1;
}

// Format 1 turns the counters into percentages and rates under the tag ZKD_CPU_AVE; other formats
// write nine raw counters under ZKD_CPU. pswitch and the loadavg fields appear in format 1 alone.
int sun_p730_export_cpu_record(ZkdExportContext *ctx, std::FILE *csv) {
    const SunCpu *c = export_first<SunCpu>(ctx->cpu_list);
    if (!c || !export_has_interval(ctx)) return 0;
    if (ctx->format != 1) {
        export_line_head(ctx, "ZKD_CPU")
            .num(c->user)
            .num(c->sys)
            .num(c->idle)
            .num(c->wait)
            .num(c->syscall)
            .num(c->sysread)
            .num(c->syswrite)
            .num(c->sysfork)
            .num(c->sysexec)
            .write(csv);
        return 1;
    }
    // wait is part of this total, unlike in sun_export_cpu_record, so the four percentages add up
    // to 100: counts of 60, 20, 100 and 20 become 30, 10, 50 and 10.
    const double total = export_total({c->user, c->sys, c->idle, c->wait});
    const double rate = ctx->interval_length;
    ExportLine line = export_line_head(ctx, "ZKD_CPU_AVE");
    for (std::int64_t v : {c->user, c->sys, c->idle, c->wait})
        line.real(export_ratio(static_cast<double>(v), total) * 100);
    for (std::int64_t v : {c->syscall, c->sysread, c->syswrite, c->sysfork, c->sysexec, c->pswitch})
        line.real(export_ratio(static_cast<double>(v), rate));
    // Load averages are stored as hundredths, so 125 is written as 1.25.
    for (std::int64_t v : {c->loadavg1, c->loadavg5, c->loadavg15}) line.real(static_cast<double>(v) / 100.0);
    line.write(csv);
    return 1;
}

// The system calls, the processor's texts and its clock.
void sun_processor_calls(ExportLine &line, const SunProcessor &p) {
    // The second argument is the text put after the number: syscall is followed by a comma and a
    // blank, where the others take the default.
    line.num(p.sysread).num(p.syswrite).num(p.sysfork).num(p.sysexec).num(p.syscall, ", ");
    line.text(p.fpu).text(p.proctypes).num(p.clockfreq);
}

int sun_export_processor_record(ZkdExportContext *ctx, std::FILE *csv) {
    // The two sums are busy and busy plus idle; wait has its own column and is in neither.
    return export_each<SunProcessor>(ctx, ctx->processor_list, [&](const SunProcessor &p) {
        ExportLine line = export_line_head(ctx, "ZKD_PROCESSOR", 14);
        line.num(p.id)
            .num(p.user)
            .num(p.sys)
            .num(p.idle)
            .num(p.wait)
            .sum({p.user, p.sys})
            .sum({p.user, p.sys, p.idle});
        sun_processor_calls(line, p);
        line.write(csv);
    });
}

// Serves the average and the peak list, which differ in the tag's prefix. The tag ends in the
// processor's number, so id 3 gives ZKD_PROCESSOR_AVE_3, and the number is repeated as a column of
// its own.
int sun_p730_write_processors(ZkdExportContext *ctx, std::FILE *csv, const ZkdList &list, const char *prefix) {
    return export_each<SunProcessor>(ctx, list, [&](const SunProcessor &p) {
        ExportLine line = export_line_head(ctx, prefix + std::to_string(p.id), 10);
        line.num(p.id);
        if (ctx->format != 1) {
            line.num(p.user).num(p.sys).num(p.idle).num(p.wait);
            sun_processor_calls(line, p);
        } else {
            const double total = export_total({p.user, p.sys, p.idle, p.wait});
            for (std::int64_t v : {p.user, p.sys, p.idle, p.wait})
                line.real(export_ratio(static_cast<double>(v), total) * 100);
            // Busy is what is not idle, wait included: 30 user, 10 sys, 50 idle and 10 wait give
            // 50. The test on total gives a record without ticks a plain 0, where subtracting from
            // 100 could make it look fully busy.
            line.real(total != 0 ? 100 - export_ratio(static_cast<double>(p.idle), total) * 100 : 0);
        }
        line.write(csv);
    });
}

int sun_p730_export_processor_record(ZkdExportContext *ctx, std::FILE *csv) {
    return sun_p730_write_processors(ctx, csv, ctx->processor_list, "ZKD_PROCESSOR_AVE_");
}

int sun_p730_export_processor_peak_record(ZkdExportContext *ctx, std::FILE *csv) {
    return sun_p730_write_processors(ctx, csv, ctx->processor_peak_list, "ZKD_PROCESSOR_PEAK_");
}

int sun_export_disk_record(ZkdExportContext *ctx, std::FILE *csv) {
    return export_each<SunDisk>(ctx, ctx->disk_list, [&](const SunDisk &d) {
        ExportLine line = export_line_head(ctx, "ZKD_DISK", 14);
        line.text(d.name).num(d.readbytes).num(d.writebytes).num(d.reads).num(d.writes);
        for (std::int64_t t : d.times) line.num(t);
        line.write(csv);
    });
}

// The 7 has to match sun32_read_filesys_record, as the count is part of the type of the stored
// entry.
int sun_export_filesys_record(ZkdExportContext *ctx, std::FILE *csv) {
    return export_write_filesys<7>(ctx, csv, [&] { return export_line_head(ctx, "ZKD_FILESYS", 14); });
}

// CPU time comes from the double pair, with syscpu ahead of usercpu and their sum third.
int sun_export_process_record(ZkdExportContext *ctx, std::FILE *csv) {
    return export_each<SunProcess>(ctx, ctx->process_list, [&](const SunProcess &p) {
        export_line_head(ctx, "ZKD_PROCESS", 14)
            .num(p.pid)
            .num(p.ppid)
            .num(p.ttyd)
            .text(p.username)
            .text(p.command)
            .real(p.syscpu)
            .real(p.usercpu)
            .real(p.usercpu + p.syscpu)
            .num(p.blockin)
            .num(p.blockout)
            .num(p.majfault)
            .num(p.minfault)
            .num(p.swap)
            .num(p.priority)
            .write(csv);
    });
}

// In format 1 a process gets its share of the machine's CPU utilisation, and the sum over the
// whole list must be ready before the first line is written. With a sum of 1000 and a utilisation
// of 40, a process with 300 user and 100 system shows 12, 4 and 16. The total columns of the list
// then add up to 40.
int sun_p730_export_process_record(ZkdExportContext *ctx, std::FILE *csv) {
    if (ctx->process_list.empty() || !export_has_interval(ctx)) return 0;
    double util = 0.0, sum = 0.0;
    if (ctx->format == 1) {
        // Taken from the system statistics, record type 16. Without such a record the utilisation
        // is 0 and scales the CPU columns down to 0.
        util = export_sysstat_util(export_first<ExportSysstat>(ctx->sysstat_list));
        for (const ZkdListEntry &e : ctx->process_list)
            if (const SunProcess *p = export_entry<SunProcess>(e))
                sum += export_total({p->usercpu730, p->syscpu730});
    }
    return export_each<SunProcess>(ctx, ctx->process_list, [&](const SunProcess &p) {
        ExportLine line = export_line_head(ctx, "ZKD_PROCESS", 10);
        line.num(p.pid).num(p.ppid).text(p.username).text(p.command);
        if (ctx->format == 1) {
            line.real(export_ratio(static_cast<double>(p.usercpu730), sum) * util)
                .real(export_ratio(static_cast<double>(p.syscpu730), sum) * util)
                .real(export_ratio(export_total({p.usercpu730, p.syscpu730}), sum) * util);
        } else {
            line.num(p.usercpu730).num(p.syscpu730).sum({p.usercpu730, p.syscpu730});
        }
        line.num(p.blockin).num(p.blockout).num(p.majfault).num(p.minfault).num(p.swap).num(p.priority);
        line.write(csv);
    });
}

// The fifteen lines of a network record: tag and field numbers.
struct SunNetLine {
    const char *tag;
    // Sized for the longest line, ZKD_TCP_IN with 17 fields. That one has no closing 0 and stops
    // at the array's end; shorter lists are filled up with 0 by the initialisation.
    std::array<int, 17> fields;  // 0 ends the list
};

// The lists set the column order and may name a field twice: 54 and 61 form ZKD_IP and also lead
// ZKD_IP_IN and ZKD_IP_OUT. Numbers must lie between 1 and 120, as they index SunNetwork::field
// unchecked.
constexpr SunNetLine kSunNetLines[] = {
    {"ZKD_TCP", {10, 11}},
    {"ZKD_TCP_CONN", {4, 5, 6, 7, 8, 9, 12, 13, 1, 2, 3}},
    {"ZKD_TCP_OUT", {14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24}},
    {"ZKD_TCP_IN", {25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41}},
    {"ZKD_TCP_MISC", {42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 75}},
    {"ZKD_IP", {54, 61}},
    {"ZKD_IP_IN", {54, 57, 60, 55, 56, 58, 59, 52, 53}},
    {"ZKD_IP_OUT", {61, 62, 63, 64, 65, 66, 67}},
    {"ZKD_IP_FRAGS", {68, 69, 70, 71, 72, 73}},
    {"ZKD_IP_MISC", {74, 77, 78, 79, 80, 83}},
    {"ZKD_UDP", {84, 86, 76, 81, 82, 85, 87}},
    {"ZKD_ICMP", {88, 101}},
    {"ZKD_ICMP_IN", {89, 90, 91, 92, 93, 94, 95, 96, 97, 98, 99, 100}},
    {"ZKD_ICMP_OUT", {102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112, 113}},
    {"ZKD_ICMP_ERR", {114, 115, 116, 117, 118, 119, 120}},
};

int sun_export_network_record(ZkdExportContext *ctx, std::FILE *csv) {
    const SunNetwork *n = export_first<SunNetwork>(ctx->network_list);
    if (!n || !export_has_interval(ctx)) return 0;
    // Gives the first line's head another third argument than the heads of the lines that follow.
    bool first = true;
    for (const SunNetLine &l : kSunNetLines) {
        ExportLine line = export_line_head(ctx, l.tag, first ? 14 : 0);
        first = false;
        for (int field : l.fields) {
            if (field == 0) break;
            // The forwarding column of ZKD_IP_IN is followed by a blank.
            line.num(n->field[static_cast<std::size_t>(field)], field == 52 ? " ," : ",");
        }
        line.write(csv);
    }
    return 1;
}

// Spreads one record over five lines whose columns do not follow the field order: field 42 leads
// ZKD_MEMORY ahead of 3 to 9, 40 and 41 close ZKD_SWAP, and ZKD_FAULTS has 37 between 32 and 33.
// Separators vary by column as well, so a change to them alters the exact text of the file.
int sun_export_metric_record(ZkdExportContext *ctx, std::FILE *csv) {
    const SunMemory *m = export_first<SunMemory>(ctx->metric_list);
    if (!m || !export_has_interval(ctx)) return 0;
    const auto &v = m->field;
    ExportLine memory = export_line_head(ctx, "ZKD_MEMORY", 14);
    memory.num(v[42], " ,");
    for (int i = 3; i <= 9; ++i) memory.num(v[static_cast<std::size_t>(i)], " ,");
    memory.write(csv);

    ExportLine swap = export_line_head(ctx, "ZKD_SWAP");
    swap.num(m->total_swap, ", ").num(m->free_swap, ", ").num(v[40], " ,").num(v[41]);
    swap.write(csv);

    ExportLine misc = export_line_head(ctx, "ZKD_MEM_MISC");
    for (int i = 10; i <= 21; ++i) misc.num(v[static_cast<std::size_t>(i)], " ,");
    misc.write(csv);

    ExportLine paging = export_line_head(ctx, "ZKD_PAGING");
    for (int i = 23; i <= 30; ++i) paging.num(v[static_cast<std::size_t>(i)], " ,");
    // The one line of the five that hands write its own ending, with a blank before the line
    // break.
    paging.write(csv, " \n");

    ExportLine faults = export_line_head(ctx, "ZKD_FAULTS");
    for (int i : {31, 32, 37, 33, 34, 35, 36, 38, 39}) faults.num(v[static_cast<std::size_t>(i)], " ,");
    faults.write(csv);
    return 1;
}

// Covers version 720 as well as 300.
constexpr unsigned kSun300 = V300 | V720;
constexpr unsigned kSunAll = V300 | V720 | V730;

// A row joins a record type and the versions it serves with a reader and an exporter that agree on
// the stored struct. Both rows of type 6 use the same reader, as the processor layout is the same
// in 730 and just the lines differ; types 1 and 4 change the reader too. Type 15 starts with 720,
// and 16, 23 and 26 exist for 730 alone.
constexpr ExportRoutineRow kSolarisRows[] = {
    {1, kSun300, sun32_read_cpu_record, sun_export_cpu_record},
    {1, V730, sun_p730_read_cpu_record, sun_p730_export_cpu_record},
    {2, kSunAll, sun32_read_disk_record, sun_export_disk_record},
    {3, kSunAll, sun32_read_metric_record, sun_export_metric_record},
    {4, kSun300, sun32_read_process_record, sun_export_process_record},
    {4, V730, sun_p730_read_process_record, sun_p730_export_process_record},
    {5, kSunAll, sun32_read_config_record, sun_export_config_record},
    {6, kSun300, sun32_read_processor_record, sun_export_processor_record},
    {6, V730, sun32_read_processor_record, sun_p730_export_processor_record},
    {7, kSunAll, sun32_read_interval_record, sun_export_interval_record},
    {8, kSunAll, sun32_read_network_record, sun_export_network_record},
    {12, kSunAll, sun32_read_filesys_record, sun_export_filesys_record},
    {15, V720 | V730, unix_read_nic_record_720, unix_export_nic_record},
    {16, V730, unix_p730_read_sysstat_record, unix_p730_export_systat_record},
    {23, V730, sun_p730_read_processor_peak_record, sun_p730_export_processor_peak_record},
    {26, V730, unix_p730_read_sysstat_peak_record, unix_p730_export_systat_peak_record},
};

}  // namespace

// The empty second part is the export order, which tables_of fills in.
ExportPlatformTable export_solaris_table() { return {kSolarisRows, {}}; }
