// Disks of a slot: every disk record of the interval into the disk tree, the
// slot's I/O rate, page-fault figures and I/O split, and the disk detail
// records 5100-5106.
#include <set>
#include <string>
#include <string_view>

#include "perf_records.h"
#include "perf_records_util.h"

namespace {

// One disk's figures of the interval, in the order of the disk series.
struct DiskFigures {
    // Every figure starts at zero, and disk_figures fills in just those its platform's rule
    // supplies, so a figure the rule leaves out is stored as 0 rather than as a leftover from
    // another disk.
    float io_rate = 0, queue = 0, util = 0, response = 0, data_rate = 0, service = 0, seventh = 0;
    float reads = 0, writes = 0, read_data = 0, write_data = 0;
};

enum class DiskRule { Tru64, Solaris, HPUX, AIX, Linux, ESX };

// A rate of zero or less counts as not delivered, and the read and write rates stand in: ioRate 0
// with 30 reads and 12 writes gives 42.
float disk_io_rate(const ZkdCtxDsk &d) { return d.ioRate > 0 ? d.ioRate : d.readRate + d.writeRate; }

DiskFigures disk_figures(const ZkdCtxDsk &d, DiskRule rule) {
    DiskFigures f;
    f.io_rate = disk_io_rate(d);
    switch (rule) {
    case DiskRule::Solaris:
    case DiskRule::AIX:
    case DiskRule::Linux: {
        f.reads = d.readRate;
        f.writes = d.writeRate;
        // Linux divides the byte rates by 1000, Solaris and AIX by 1024: 2048 bytes become 2.048
        // on Linux and 2.0 on the other two.
        const float scale = rule == DiskRule::Linux ? 0.001f : 1.0f / 1024.0f;
        f.read_data = d.readBytesRate * scale;
        f.write_data = d.writeBytesRate * scale;
        f.util = d.busyFraction * 100.0f;
        // Only the stored percentage is capped. The service time below still works from the
        // uncapped busyFraction.
        if (rule == DiskRule::Linux && f.util > 100.0f) f.util = 100.0f;
        f.queue = d.queueLength;
        // Busy time per transfer, in thousandths: a disk busy for 0.5 of the time at 100 transfers
        // gives 0.5 / 100 * 1000 = 5. An idle disk gets 0 instead of a division by zero.
        f.service = f.io_rate > 0 ? d.busyFraction / f.io_rate * 1000.0f : 0.0f;
        f.seventh = d.waitTime;
        f.data_rate = f.read_data + f.write_data;
        // The reader's wait per transfer, or the service time when longer.
        f.response = d.waitTime > f.service ? d.waitTime : f.service;
        break;
    }
    case DiskRule::Tru64:
    case DiskRule::HPUX:
        // These two platforms take the data rate from one combined byte rate, so read_data and
        // write_data stay 0 for them.
        f.data_rate = d.bytesRate / 1024.0f;
        f.queue = d.queueLength;
        f.service = d.serviceTime;
        f.seventh = rule == DiskRule::Tru64 ? d.tru64Disk207 : d.waitTime;
        f.response = d.responseTime > d.serviceTime ? d.responseTime : d.serviceTime;
        f.util = d.busyFraction * 100.0f;
        if (rule == DiskRule::Tru64) {
            f.reads = d.readRate;
            f.writes = d.writeRate;
        }
        break;
    case DiskRule::ESX:
        f.reads = d.readRate;
        f.writes = d.writeRate;
        f.read_data = d.readBytesRate * 0.001f;
        f.write_data = d.writeBytesRate * 0.001f;
        f.data_rate = f.read_data + f.write_data;
        // For layouts below 910 the response and queue stay 0. Utilisation and service time are
        // left at 0 for every ESX disk.
        if (d.layoutVersion >= 910) {
            f.response = d.responseTime;
            f.queue = d.queueLength;
        }
        break;
    }
    return f;
}

// The empty test must come first, since back() on an empty view is undefined.
bool disk_ends_in_digit(std::string_view name) { return !name.empty() && name.back() >= '0' && name.back() <= '9'; }

// Linux partitions are not disks of their own.
bool disk_is_linux_partition(std::string_view name) {
    // Whole cciss disks end in a digit too, so the letter p decides here: c0d0 is kept and c0d0p1
    // is dropped. For the prefixes below a final digit is enough: sda is kept, sda1 is dropped,
    // and so is fd0.
    if (name.starts_with("cciss")) return name.find('p') != std::string_view::npos;
    return (name.starts_with("sd") || name.starts_with("hd") || name.starts_with("fd")) && disk_ends_in_digit(name);
}

int disk_kind(DiskRule rule) {
    switch (rule) {
    case DiskRule::Tru64: return PERF_KIND_DISK_TRU;
    case DiskRule::Solaris: return PERF_KIND_DISK_SUN;
    case DiskRule::HPUX: return PERF_KIND_DISK_HPUX;
    case DiskRule::AIX: return PERF_KIND_DISK_AIX;
    case DiskRule::Linux:
    case DiskRule::ESX: return PERF_KIND_DISK_LINUX;
    }
    return PERF_KIND_DISK_LINUX;
}

// Overwrites the slot's value in each series. A series that is absent or too short for the slot is
// skipped, and the others are still stored.
void disk_store(PerfDiskData *disk, int s, const DiskFigures &f) {
    // Position is the series index, so this order must match the PERF_DSK_ constants that
    // writeDiskDetail reads with.
    const float values[PERF_DISK_SERIES] = {f.io_rate, f.queue,   f.util,  f.response, f.data_rate,  f.service,
                                            f.seventh, f.reads,   f.writes, f.read_data, f.write_data};
    for (int k = 0; k < PERF_DISK_SERIES; ++k)
        if (float *series = disk->at(k); series && static_cast<std::size_t>(s) < disk->series[k].size())
            series[s] = values[k];
}

// Paging I/O (a) and swapping I/O (b) of the metric record.
struct DiskPaging {
    float paging, swapping;
};

// The first value is the sum of the swap rates, 0 on platforms outside with_swaps; the second is
// the sum of the page rates. The caller unpacks them by position, so their order matters.
DiskPaging disk_paging(const ZkdCtxMet &m, DiskRule rule) {
    const bool with_swaps = rule == DiskRule::Solaris || rule == DiskRule::HPUX || rule == DiskRule::Linux;
    return {with_swaps ? m.swapInRate + m.swapOutRate : 0.0f, m.pageInRate + m.pageOutRate};
}

// Shared body of the savers below, which differ only in the rule they pass. The slot is checked
// against sys_slots as well, because a reference into it is taken straight away.
int disk_save(ZkdDataContext *data, PerfSummaryContext *ctx, int s, DiskRule rule) {
    if (!data || !ctx || !ctx->slot_ok(s) || static_cast<std::size_t>(s) >= ctx->sys_slots.size()) return 0;
    PerfSysSlot &sys = ctx->sys_slots[s];
    float io_total = 0;
    // An interval that spans two dumps (the first of a file) holds a disk's
    // record twice: its newest record, first in the list, stands for it.
    std::set<std::string, std::less<>> seen;
    for (const ZkdCtxDsk *d = data->diskList; d; d = d->next) {
        std::string name = d->diskName ? d->diskName : "";
        // Skipped before anything is added to io_total, so a partition's transfers do not count on
        // top of its disk's.
        if (rule == DiskRule::Linux && disk_is_linux_partition(name)) continue;
        // The substitute name is set before the duplicate test, so a second unnamed record, or a
        // real disk0 later in the list, is taken as a repeat and ignored.
        if (name.empty() && (rule == DiskRule::Linux || rule == DiskRule::ESX)) name = "disk0";
        if (!seen.insert(name).second) continue;
        const DiskFigures f = disk_figures(*d, rule);
        io_total += f.io_rate;
        PerfDiskData *disk = nullptr;
        PerfFindInTree(ctx->disk_tree, name, &disk, 1, ctx->slot_count + 1, disk_kind(rule));
        // Without an entity the disk has no detail figures, but its I/O is already part of the
        // slot's total.
        if (!disk) continue;
        disk_store(disk, s, f);
        markDiskActive(ctx, name);
    }
    // On Linux a rate already in the slot wins: with 120 present and disks adding up to 95, it
    // stays 120. The split below uses the disks' 95 all the same.
    if (rule != DiskRule::Linux || sys.io_rate == 0) sys.io_rate = io_total;
    if (data->metric && rule != DiskRule::ESX) {
        const ZkdCtxMet &m = *data->metric;
        const auto [a, b] = disk_paging(m, rule);
        sys.fault_io_rate = b;
        // On HP-UX, or when the metric record has no positive fault rate, the slot keeps the value
        // it had.
        if (rule != DiskRule::HPUX && m.faultRate > 0) sys.fault_rate = m.faultRate;
        if (static_cast<std::size_t>(s) < ctx->mem_slots.size()) {
            PerfMemSlot &split = ctx->mem_slots[s];
            split.paging_io = a;
            split.total_paging_io = a + b;
            // What remains after paging: 100 in total with a = 10 and b = 25 leaves 65. Disk and
            // metric figures come from separate records, so the difference can fall below zero, as
            // with 20 - 35, hence the lower bound.
            split.user_io = static_cast<float>(PerfAtLeastZero(io_total - (a + b)));
        }
    }
    // Depends only on the list having a record, even if each one was filtered out above.
    return data->diskList ? 1 : 0;
}

}  // namespace

int saveDiskRecord_tru(FILE *, ZkdDataContext *data, PerfSummaryContext *ctx, int s) {
    return disk_save(data, ctx, s, DiskRule::Tru64);
}
int saveDiskRecord_sun(FILE *, ZkdDataContext *data, PerfSummaryContext *ctx, int s) {
    return disk_save(data, ctx, s, DiskRule::Solaris);
}
int saveDiskRecord_hpux(FILE *, ZkdDataContext *data, PerfSummaryContext *ctx, int s) {
    return disk_save(data, ctx, s, DiskRule::HPUX);
}
int saveDiskRecord_aix(FILE *, ZkdDataContext *data, PerfSummaryContext *ctx, int s) {
    return disk_save(data, ctx, s, DiskRule::AIX);
}
int saveDiskRecord_linux(FILE *, ZkdDataContext *data, PerfSummaryContext *ctx, int s) {
    return disk_save(data, ctx, s, DiskRule::Linux);
}
int saveDiskRecord_esx(FILE *, ZkdDataContext *data, PerfSummaryContext *ctx, int s) {
    return disk_save(data, ctx, s, DiskRule::ESX);
}

// The record code and columns follow ctx->platform, and a null disk still produces a full line,
// with zero values.
int writeDiskDetail(FILE *file, PerfSummaryContext *ctx, int s, std::string_view name, const PerfDiskData *disk) {
    if (!file || !ctx || !ctx->slot_ok(s)) return 0;
    auto v = [&](int k) -> double { return disk ? PerfValue(disk->at(k), s) : 0.0; };
    // A string_view need not end in a null character, which %s relies on, so the name is copied
    // first.
    const std::string text(name);
    const char *conv = "~%0.3f";
    switch (ctx->platform) {
    case PERF_TRU64:
        std::fprintf(file, "%d~%s", 5100, text.c_str());
        // The order of this list is the column order of the record; the same holds for the cases
        // below.
        for (int k : {PERF_DSK_IO_RATE, PERF_DSK_SERVICE, PERF_DSK_QUEUE, PERF_DSK_DATA_RATE, PERF_DSK_UTIL,
                      PERF_DSK_RESPONSE})
            std::fprintf(file, conv, v(k));
        break;
    case PERF_SOLARIS:
        std::fprintf(file, "%d~%s", 5102, text.c_str());
        for (int k : {PERF_DSK_IO_RATE, PERF_DSK_READS, PERF_DSK_WRITES, PERF_DSK_READ_DATA, PERF_DSK_WRITE_DATA,
                      PERF_DSK_DATA_RATE, PERF_DSK_UTIL, PERF_DSK_QUEUE, PERF_DSK_RESPONSE})
            std::fprintf(file, conv, v(k));
        break;
    case PERF_HPUX:
        std::fprintf(file, "%d~%s", 5103, text.c_str());
        for (int k : {PERF_DSK_IO_RATE, PERF_DSK_READS, PERF_DSK_QUEUE, PERF_DSK_DATA_RATE, PERF_DSK_UTIL,
                      PERF_DSK_RESPONSE})
            std::fprintf(file, conv, v(k));
        break;
    case PERF_AIX:
        std::fprintf(file, "%d~%s", 5104, text.c_str());
        for (int k : {PERF_DSK_IO_RATE, PERF_DSK_READS, PERF_DSK_WRITES, PERF_DSK_DATA_RATE, PERF_DSK_UTIL,
                      PERF_DSK_QUEUE, PERF_DSK_RESPONSE})
            std::fprintf(file, conv, v(k));
        break;
    case PERF_LINUX:
    case PERF_ESX:
        std::fprintf(file, "%d~%s", 5106, text.c_str());
        // Holds values instead of series indexes because the read and write data are multiplied by
        // 1024 on output, while the combined data rate is printed as stored.
        for (double value : {v(PERF_DSK_IO_RATE), v(PERF_DSK_READS), v(PERF_DSK_WRITES),
                             v(PERF_DSK_READ_DATA) * 1024.0, v(PERF_DSK_WRITE_DATA) * 1024.0, v(PERF_DSK_DATA_RATE),
                             v(PERF_DSK_UTIL), v(PERF_DSK_QUEUE), v(PERF_DSK_RESPONSE)})
            std::fprintf(file, conv, value);
        break;
    // Each case prints its own head, so leaving here, before the newline, writes nothing at all.
    default: return 0;
    }
    std::fputc('\n', file);
    return 1;
}
