// HP-UX records: configuration, interval, CPU, processor, memory, disk, file
// system, process and the two network records (HP-UX 10 and 11) in both
// layouts ("long" fields of 4 or 8 bytes).
#include <array>
#include <string>

#include "export_fields.h"

namespace {

// The layout comes from the file now open, and is false when there is none. Readers use it for
// field sizes and exporters for tags and columns, so an interval must be written while its own
// file is still current.
bool hp_wide(const ZkdExportContext *ctx) {
    const ZkdFileEntry *f = ctx->current();
    return f && f->is_64;
}

// Width of the padded tags: 10 in the 64-bit layout, 14 in the 32-bit one.
int hp_pad(const ZkdExportContext *ctx) { return hp_wide(ctx) ? 10 : 14; }

// The time text of a line: the collector's clock in the 32-bit layout, the
// stored time on the exporting machine's clock in the 64-bit layout.
std::string hp_time(const ZkdExportContext *ctx) {
    return hp_wide(ctx) ? export_local_interval_text(ctx) : export_interval_text(ctx);
}

// Opens a line with tag, interval number and time. A pad of 0 writes the tag at its own length, as
// the second lines of a record do.
ExportLine hp_head(const ZkdExportContext *ctx, const char *tag, int pad) {
    ExportLine line;
    if (pad > 0)
        line.padded(tag, pad);
    else
        line.own(tag);
    line.num(ctx->interval_count).own(hp_time(ctx));
    return line;
}

struct HpCpu {
    // user, sys, idle, wait, sxbrk, sysread, syswrite, sysnami, sysiget, sysexec, syscall, runooc, runque
    std::array<std::int32_t, 13> v{};
};
// Positions in HpCpu::v, from kHpUser = 0 to kHpRunque = 12. The reader fills v by position, so
// this order has to stay the file's field order.
enum { kHpUser, kHpSys, kHpIdle, kHpWait, kHpSxbrk, kHpRead, kHpWrite, kHpNami, kHpIget, kHpExec, kHpCall, kHpRunooc, kHpRunque };

// The order differs from HpCpu: idle is 1, user 2, wait 3 and sys 4, so the kHp positions must not
// be used on this array.
struct HpProcessor {
    // id, idle, user, wait, sys, sxbrk, sysread, syswrite, sysexec, sysnami, sysiget, clock_freq
    std::array<std::int32_t, 12> v{};
};

// Two arrays, because the file has a field between them that is not kept. The 64-bit members take
// "long" fields of either size.
struct HpMemory {
    std::int64_t freemem = 0;
    std::int32_t jobdiskwait = 0, hits = 0, misses = 0;
    std::array<std::int64_t, 9> first{};    // activemem ... swapout
    std::array<std::int64_t, 11> second{};  // zfod ... phwrite
};

struct HpDisk {
    std::string name;
    std::int64_t xfers = 0, words = 0, seek = 0, qlen = 0, dktime = 0;
    double dkwait = 0, dkresp = 0;
};

struct HpProcess {
    std::int32_t pid = 0, uid = 0, gid = 0, ppid = 0;
    std::int64_t usercpu = 0, syscpu = 0, minfault = 0, majfault = 0, swap = 0, ixrss = 0, idrss = 0, isrss = 0,
                 priority = 0;
    std::string command, username;
};

// The network entry both network records fill: 100 slots.
struct HpNetwork {
    // Both network readers map their fields to the same slot numbers, so the exporter can pick
    // slots without knowing which record filled them. Slots not filled stay 0.
    std::array<std::int32_t, 100> slot{};
};

// ---- readers ------------------------------------------------------------------------

int hp_read_config_record(ZkdExportContext *ctx) {
    // Emptied before reading, so nothing of an earlier configuration is left in the entry.
    ExportConfig &c = export_single_entry<ExportConfig>(ctx->config_list);
    if (!export_read_unix_config_record(ctx, &c)) return 0;
    // The 64-bit layout's collector offset is not taken: its lines show the
    // stored time.
    const std::int32_t gmt = ctx->file_gmt_offset, isdst = ctx->file_isdst;
    // Overwrites the context's offset and summer time, so both had to be saved before this call to
    // be put back for the 64-bit layout. Memory size and dump interval are kept in both layouts.
    export_keep_config(ctx, c);
    if (hp_wide(ctx)) {
        ctx->file_gmt_offset = gmt;
        ctx->file_isdst = isdst;
    }
    return 1;
}

// The time field has 8 bytes in the 64-bit layout and 4 in the other.
int hp_read_interval_record(ZkdExportContext *ctx) { return export_read_interval(ctx, hp_wide(ctx)); }

int hp_read_cpu_record(ZkdExportContext *ctx) {
    ExportFields f(ctx);
    HpCpu &c = export_single_entry<HpCpu>(ctx->cpu_list);
    // Thirteen 4-byte fields in both layouts, 52 bytes in all.
    for (auto &x : c.v) x = f.i32();
    return 1;
}

int hp_read_processor_record(ZkdExportContext *ctx) {
    ExportFields f(ctx);
    HpProcessor &p = export_new_entry<HpProcessor>(ctx->processor_list);
    for (auto &x : p.v) x = f.i32();
    return 1;
}

// Only the "long" fields change size with the layout. The record takes 8 + 4 + 9x4 + 4 + 11x4 + 8
// = 104 bytes in the 32-bit layout and 8 + 4 + 9x8 + 8 + 11x8 + 8 = 188 in the 64-bit one.
int hp_read_metric_record(ZkdExportContext *ctx) {
    ExportFields f(ctx);
    const bool wide = hp_wide(ctx);
    HpMemory &m = export_single_entry<HpMemory>(ctx->metric_list);
    // Free memory has 8 bytes even in the 32-bit layout, so it is not read with wide().
    m.freemem = f.i64();
    m.jobdiskwait = f.i32();
    for (auto &x : m.first) x = f.wide(wide);
    // Read and dropped to move the cursor; without it each value of the second array would come
    // from the field before its own.
    f.wide(wide);
    for (auto &x : m.second) x = f.wide(wide);
    m.hits = f.i32();
    m.misses = f.i32();
    return 1;
}

// The two doubles stand between the "long" fields and keep their 8 bytes in both layouts, so the
// reads must stay in this order.
int hp_read_disk_record(ZkdExportContext *ctx) {
    ExportFields f(ctx);
    const bool wide = hp_wide(ctx);
    HpDisk &d = export_new_entry<HpDisk>(ctx->disk_list);
    d.name = f.text(32);
    d.xfers = f.wide(wide);
    d.words = f.wide(wide);
    d.seek = f.wide(wide);
    d.dkwait = f.f64();
    d.dkresp = f.f64();
    d.qlen = f.wide(wide);
    d.dktime = f.wide(wide);
    return 1;
}

int hp_read_filesys_record(ZkdExportContext *ctx) {
    // Six 4-byte numbers in both layouts, widened to 64 bits when stored.
    return export_read_filesys<6>(ctx, [](ExportFields &f) { return f.i32(); });
}

int hp_read_process_record(ZkdExportContext *ctx) {
    ExportFields f(ctx);
    const bool wide = hp_wide(ctx);
    HpProcess &p = export_new_entry<HpProcess>(ctx->process_list);
    // The first field is not kept, but it must be read for pid to come from the second.
    f.i32();
    p.pid = f.i32();
    p.uid = f.i32();
    p.gid = f.i32();
    p.ppid = f.i32();
    p.usercpu = f.wide(wide);
    p.syscpu = f.wide(wide);
    // Another field without a member, between the system time and the minor faults.
    f.wide(wide);
    p.minfault = f.wide(wide);
    p.majfault = f.wide(wide);
    p.swap = f.wide(wide);
    p.ixrss = f.wide(wide);
    // The two resident sizes come in the other order in the 64-bit layout.
    std::int64_t &first = wide ? p.idrss : p.isrss, &second = wide ? p.isrss : p.idrss;
    // The references hide the swap: the first number read goes to idrss in the 64-bit layout and
    // to isrss in the 32-bit one, while the cursor moves the same way.
    first = f.wide(wide);
    second = f.wide(wide);
    // A 4-byte field passed over before the priority, which is a "long".
    f.i32();
    p.priority = f.wide(wide);
    // At most 255 characters of the command and 55 of the user name are kept.
    p.command = f.text(256);
    p.username = f.text(56);
    return 1;
}

// The network entry of the interval: kept when a second network record
// comes, so slots only the first filled keep its values.
HpNetwork &hp_network(ZkdExportContext *ctx) {
    // The pointer form of any_cast gives null for another type instead of throwing. In that case,
    // or with an empty list, a fresh entry of zeros is made below.
    if (!ctx->network_list.empty())
        if (auto *n = std::any_cast<HpNetwork>(&ctx->network_list.front().data)) return *n;
    return export_single_entry<HpNetwork>(ctx->network_list);
}

int hp32_read_network10_record(ZkdExportContext *ctx) {
    ExportFields f(ctx);
    HpNetwork &n = hp_network(ctx);
    // Spreads 65 fields over the 100 slots: 1-46 go to 0-45, 47-52 to 54-59, 53 and 54 to 88 and
    // 89, 55-60 to 60-65, 61-63 to 91-93, 64 to 96 and 65 to 99. The exporter relies on these
    // positions; slots 88 and 89 appear in none of its lines.
    for (int field = 1; field <= 65; ++field) {
        int slot;
        if (field <= 46)
            slot = field - 1;
        else if (field <= 52)
            slot = field + 7;
        else if (field == 53)
            slot = 88;
        else if (field == 54)
            slot = 89;
        else if (field <= 60)
            slot = field + 5;
        else if (field <= 63)
            slot = field + 30;
        else
            slot = field == 64 ? 96 : 99;
        n.slot[static_cast<std::size_t>(slot)] = f.i32();
    }
    return 1;
}

int hp_read_network11_record(ZkdExportContext *ctx) {
    ExportFields f(ctx);
    HpNetwork &n = hp_network(ctx);
    // Field 67 belongs in slot 23, so fields 24-66 keep their own number as slot, while fields
    // 1-23 and 68-100 go one lower. Each of the 100 slots is filled once, so this record replaces
    // whatever a type-7 record left before it.
    for (int field = 1; field <= 100; ++field) {
        const int slot = field <= 23 ? field - 1 : field <= 66 ? field : field == 67 ? 23 : field - 1;
        n.slot[static_cast<std::size_t>(slot)] = f.i32();
    }
    return 1;
}

// ---- exporters ---------------------------------------------------------------------------

int hp_export_config_record(ZkdExportContext *ctx, std::FILE *csv) {
    return export_config_line(ctx, csv, "ZKD_CONFIG");
}

int hp_export_interval_record(ZkdExportContext *ctx, std::FILE *csv) {
    if (!export_has_interval(ctx)) return 0;
    ExportLine line;
    // Number and time form one value, since the blank after the comma depends on the layout:
    // interval 7 starts "7," in the 64-bit layout and "7, " in the 32-bit one.
    line.own("ZKD_INTERVAL")
        .own(std::to_string(ctx->interval_count) + (hp_wide(ctx) ? "," : ", ") + hp_time(ctx))
        .write(csv);
    return 1;
}

// Writes two lines from one record. The layouts show the same figures but divide them differently:
// the busy, idle, total and run queue group closes the first line in the 64-bit layout and forms
// the second in the 32-bit one.
int hp_export_cpu_record(ZkdExportContext *ctx, std::FILE *csv) {
    const HpCpu *c = export_first<HpCpu>(ctx->cpu_list);
    if (!c || !export_has_interval(ctx)) return 0;
    const auto &v = c->v;
    auto num = [&](ExportLine &line, std::initializer_list<int> fields) {
        for (int i : fields) line.num(v[static_cast<std::size_t>(i)]);
    };
    // Widened before adding, because two 32-bit counts of 2,000,000,000 would overflow an int. The
    // total used below is busy plus idle without wait: user 30, sys 20, idle 45 and wait 5 give
    // busy 50 and total 95.
    const std::int64_t busy = static_cast<std::int64_t>(v[kHpUser]) + v[kHpSys];
    ExportLine first = hp_head(ctx, "ZKD_CPU", hp_pad(ctx));
    ExportLine second;
    if (hp_wide(ctx)) {
        num(first, {kHpUser, kHpSys, kHpIdle, kHpWait});
        first.num(busy).num(v[kHpIdle]).num(busy + v[kHpIdle]).num(v[kHpRunooc]).num(v[kHpRunque]);
        second = hp_head(ctx, "ZKD_SYSCALLS", 0);
        num(second, {kHpSxbrk, kHpCall, kHpRead, kHpWrite, kHpNami, kHpIget, kHpExec});
    } else {
        num(first, {kHpUser, kHpSys, kHpIdle, kHpWait, kHpSxbrk, kHpCall, kHpRead, kHpWrite, kHpNami, kHpIget, kHpExec});
        second = hp_head(ctx, "ZKD_CPU_MISC", 0);
        second.num(busy).num(v[kHpIdle]).num(busy + v[kHpIdle]).num(v[kHpRunooc]).num(v[kHpRunque]);
    }
    first.write(csv);
    second.write(csv);
    return 1;
}

int hp_export_processor_record(ZkdExportContext *ctx, std::FILE *csv) {
    return export_each<HpProcessor>(ctx, ctx->processor_list, [&](const HpProcessor &p) {
        const auto &v = p.v;  // id, idle, user, wait, sys, sxbrk, sysread, syswrite, sysexec, sysnami, sysiget, clock
        const std::int64_t busy = static_cast<std::int64_t>(v[2]) + v[4];
        ExportLine line = hp_head(ctx, "ZKD_PROCESSOR", hp_pad(ctx));
        // Columns: id, user, sys, idle, wait, sxbrk, busy, and busy plus idle. The remaining six
        // fields follow in file order.
        line.num(v[0]).num(v[2]).num(v[4]).num(v[1]).num(v[3]).num(v[5]).num(busy).num(busy + v[1]);
        for (int i : {6, 7, 8, 9, 10, 11}) line.num(v[static_cast<std::size_t>(i)]);
        line.write(csv);
    });
}

int hp_export_metric_record(ZkdExportContext *ctx, std::FILE *csv) {
    const HpMemory *m = export_first<HpMemory>(ctx->metric_list);
    if (!m || !export_has_interval(ctx)) return 0;
    ExportLine first = hp_head(ctx, "ZKD_MEMORY", hp_pad(ctx));
    first.num(m->freemem);
    for (std::int64_t x : m->first) first.num(x);
    // The job disk wait count is read second but closes the line.
    first.num(m->jobdiskwait).write(csv);
    ExportLine second = hp_head(ctx, hp_wide(ctx) ? "ZKD_METRIC1" : "ZKD_MEMORY1", 0);
    for (std::int64_t x : m->second) second.num(x);
    second.write(csv);
    // Hits and misses are read in both layouts but written only for the 32-bit one.
    if (!hp_wide(ctx)) hp_head(ctx, "ZKD_CACHE", 0).num(m->hits).num(m->misses).write(csv);
    return 1;
}

int hp_export_disk_record(ZkdExportContext *ctx, std::FILE *csv) {
    return export_each<HpDisk>(ctx, ctx->disk_list, [&](const HpDisk &d) {
        // The two doubles come last, after queue length and disk time, although the file has them
        // before those fields.
        hp_head(ctx, "ZKD_DISK", hp_pad(ctx))
            .text(d.name)
            .num(d.xfers)
            .num(d.words)
            .num(d.seek)
            .num(d.qlen)
            .num(d.dktime)
            .real(d.dkwait)
            .real(d.dkresp)
            .write(csv);
    });
}

int hp_export_filesys_record(ZkdExportContext *ctx, std::FILE *csv) {
    // The head is passed as a callable because each file system needs a line of its own, opened
    // afresh.
    return export_write_filesys<6>(ctx, csv, [&] { return hp_head(ctx, "ZKD_FILESYS", hp_pad(ctx)); });
}

int hp_export_process_record(ZkdExportContext *ctx, std::FILE *csv) {
    return export_each<HpProcess>(ctx, ctx->process_list, [&](const HpProcess &p) {
        // The columns do not follow the file: user name comes before command, system time before
        // user time, and major faults before minor ones.
        hp_head(ctx, "ZKD_PROCESS", hp_pad(ctx))
            .num(p.pid)
            .num(p.uid)
            .num(p.gid)
            .num(p.ppid)
            .text(p.username)
            .text(p.command)
            .num(p.syscpu)
            .num(p.usercpu)
            .num(p.usercpu + p.syscpu)
            .num(p.majfault)
            .num(p.minfault)
            .num(p.ixrss)
            .num(p.idrss)
            .num(p.isrss)
            .num(p.swap)
            .num(p.priority)
            .write(csv);
    });
}

// The network entry's TCP, IP and UDP slots.
int hp_export_network10_record(ZkdExportContext *ctx, std::FILE *csv) {
    // Writes whatever the shared entry holds, whichever network record filled it; slots outside
    // the ranges below get no column.
    const HpNetwork *n = export_first<HpNetwork>(ctx->network_list);
    if (!n || !export_has_interval(ctx)) return 0;
    const bool wide = hp_wide(ctx);
    ExportLine tcp = hp_head(ctx, wide ? "ZKD_TCP_10" : "ZKD_TCP", 0);
    // Slots 0 to 45 give 46 TCP columns, and 54 to 65 below give 12 for IP.
    for (int s = 0; s <= 45; ++s) tcp.num(n->slot[static_cast<std::size_t>(s)]);
    tcp.write(csv);
    ExportLine ip = hp_head(ctx, wide ? "ZKD_IP_10" : "ZKD_IP", 0);
    for (int s = 54; s <= 65; ++s) ip.num(n->slot[static_cast<std::size_t>(s)]);
    ip.write(csv);
    ExportLine udp = hp_head(ctx, wide ? "ZKD_UDP_10" : "ZKD_UDP", 0);
    // The five UDP slots are not contiguous, so they are listed one by one.
    for (int s : {91, 92, 93, 96, 99}) udp.num(n->slot[static_cast<std::size_t>(s)]);
    udp.write(csv);
    return 1;
}

// Three lines without values.
int hp_export_network11_record(ZkdExportContext *ctx, std::FILE *csv) {
    // Only the presence of an entry counts here; its slots are not looked at.
    if (ctx->network_list.empty() || !export_has_interval(ctx)) return 0;
    const bool wide = hp_wide(ctx);
    for (const char *tag : {"ZKD_IP", "ZKD_TCP", "ZKD_UDP"}) {
        // The suffix sets these lines apart from the _10 lines in the 64-bit layout. In the 32-bit
        // layout both network exporters use the plain tags.
        const std::string name = std::string(tag) + (wide ? "_11" : "");
        hp_head(ctx, name.c_str(), hp_pad(ctx)).own(wide ? " " : "").write(csv);
    }
    return 1;
}

// Sets of variant bits, one per layout; a row serves a file whose variant is in its set.
constexpr unsigned kHp32 = V300 | V720;
constexpr unsigned kHp64 = V300_64 | V720_64;
constexpr unsigned kHpAll = kHp32 | kHp64;

// Row 500 keeps the header list that gives the row 5 reader its field order. Types 7 and 11 share
// network_list, and the row for type 15 leaves out the V300 variants.
constexpr ExportRoutineRow kHpuxRows[] = {
    {1, kHpAll, hp_read_cpu_record, hp_export_cpu_record},
    {2, kHpAll, hp_read_disk_record, hp_export_disk_record},
    {3, kHpAll, hp_read_metric_record, hp_export_metric_record},
    {4, kHpAll, hp_read_process_record, hp_export_process_record},
    {5, kHpAll, hp_read_config_record, hp_export_config_record},
    {500, kHpAll, unix_read_config_header, nullptr},
    {6, kHpAll, hp_read_interval_record, hp_export_interval_record},
    {7, kHpAll, hp32_read_network10_record, hp_export_network10_record},
    {8, kHpAll, hp_read_processor_record, hp_export_processor_record},
    {9, kHpAll, hp_read_filesys_record, hp_export_filesys_record},
    {11, kHpAll, hp_read_network11_record, hp_export_network11_record},
    {15, V720 | V720_64, unix_read_nic_record_720, unix_export_nic_record},
};

}  // namespace

// The span points at the static rows and so outlives this call; no calling order is given.
ExportPlatformTable export_hpux_table() { return {kHpuxRows, {}}; }
