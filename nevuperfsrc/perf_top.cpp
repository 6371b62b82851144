// Period totals of every entity and the top-N lists they order, and the
// rescaling of process CPU to the measured system CPU.
#include <cstdint>

#include "perf_builder.h"

namespace {

// The marker for a missing sample is a number too, so it has to be skipped or it would distort the
// total: 5, no sample, 7 gives 12. The series must hold at least `slots` values.
float top_plain_sum(const float *x, int slots) {
    float sum = 0.0f;
    for (int s = 0; s < slots; ++s)
        if (x[s] != PERF_NO_SAMPLE) sum += x[s];
    return sum;
}

// Process CPU as a share of the measured system CPU.
float top_normalised_cpu(const PerfSummaryContext *ctx, const float *x) {
    float sum = 0.0f;
    for (int s = 0; s < ctx->slot_count; ++s) {
        // Scales the share of the slot's process CPU to the measured busy value: x 20 of a total
        // of 80 with the system 40 busy adds 20 * 40 / 80 = 10. A slot whose process total is 0
        // adds nothing, which also avoids the division by zero.
        const float total = ctx->proc_cpu_total[s];
        if (x[s] != PERF_NO_SAMPLE && total > 0) sum += x[s] * ctx->sys_slots[s].cpu_busy / total;
    }
    return sum;
}

// Sum of `y` over the slots where the CPU series has data.
float top_sum_where_cpu(const PerfSummaryContext *ctx, const float *cpu, const float *y) {
    // Only the CPU series is tested for the missing-sample marker; `y` is added as it stands, so
    // both series must be filled for the same slots.
    float sum = 0.0f;
    for (int s = 0; s < ctx->slot_count; ++s)
        if (cpu[s] != PERF_NO_SAMPLE) sum += y[s];
    return sum;
}

// How a total is formed: the series as it is, scaled to the system CPU, or restricted to slots
// where the entity's own CPU series has a sample.
enum class TopTotal { Plain, Cpu, WhereCpu };

// One entry per entity of the tree that has the series, in ascending name
// order; `keep_non_positive` lists totals of 0 or less too.
void top_fill(const PerfSummaryContext *ctx, const PerfTree &tree, PerfTopList &list, int series, int n,
              TopTotal how, bool keep_non_positive, int extra = -1) {
    for (const auto &[name, entity] : tree) {
        if (!entity) continue;
        float *x = entity->at(series);
        // An entity without this series is left out altogether, even when totals of 0 are kept.
        if (!x) continue;
        float total = 0.0f;
        switch (how) {
        case TopTotal::Plain: total = top_plain_sum(x, ctx->slot_count); break;
        case TopTotal::Cpu: total = top_normalised_cpu(ctx, x); break;
        case TopTotal::WhereCpu: {
            const float *cpu = entity->at(PERF_USER_CPU);
            if (!cpu) continue;
            total = top_sum_where_cpu(ctx, cpu, x);
            break;
        }
        }
        // Written as a negated comparison so that a NaN total is dropped as well.
        if (!keep_non_positive && !(total > 0)) continue;
        PerfTopEntry entry;
        entry.name = name.c_str();
        entry.total = total;
        // The entry points at the entity's own array, not a copy. PerfAdjustCpu later rescales
        // through this pointer and so changes the values in the tree, which must outlive the list.
        entry.series = x;
        entry.extra = extra >= 0 ? entity->at(extra) : nullptr;
        InsertIntoTopList(list, entry, n);
    }
}

// Rescales one series to the system CPU busy value, slot by slot.
void top_adjust(const PerfSummaryContext *ctx, float *y) {
    // Applies in place the same scaling that top_normalised_cpu uses for its totals, so a second
    // run would scale again: 20 becomes 10, then 5. Slots without a sample keep their marker.
    if (!y) return;
    for (int s = 0; s < ctx->slot_count; ++s) {
        const float b = ctx->sys_slots[s].cpu_busy;
        const float total = ctx->proc_cpu_total[s];
        if (b != PERF_NO_SAMPLE && y[s] != PERF_NO_SAMPLE && total > 0) y[s] = b * y[s] / total;
    }
}

}  // namespace

// Keeps the list in descending order of total and at most n long. Returns -1 for the first entry
// of an empty list, 1 when inserted and 0 when the entry ranks below the limit.
int InsertIntoTopList(PerfTopList &list, const PerfTopEntry &entry, int n) {
    if (list.empty()) {
        list.push_back(entry);
        return -1;
    }
    // The strict comparison puts a new entry ahead of older ones with the same total. With n = 3,
    // adding 5 to 9, 5, 3 gives 9, new 5, old 5, and the 3 drops out.
    std::size_t place = 0;
    while (place < list.size() && list[place].total > entry.total) ++place;
    // A negative n is tested first, since the cast would turn it into a huge limit.
    if (n < 0 || place >= static_cast<std::size_t>(n)) return 0;
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(place), entry);
    if (list.size() > static_cast<std::size_t>(n)) list.pop_back();
    return 1;
}

// Returns 1 whether or not the series entered the list; a missing series or a total of 0 or less
// is no error.
int InsertTop(PerfTopList &list, float *series, const char *name, int n, int slot_count) {
    if (!series) return 1;
    const float total = top_plain_sum(series, slot_count);
    if (total > 0) {
        PerfTopEntry entry;
        entry.name = name;
        entry.total = total;
        entry.series = series;
        InsertIntoTopList(list, entry, n);
    }
    return 1;
}

// Ranks file systems by the sum of their used percentages over the period, so one that is full for
// longer ranks higher. The sum is kept in 64-bit integers and becomes a float only for the
// ranking.
int TotalAndGetTopFileSystemsUnix(PerfSummaryContext *ctx) {
    if (!ctx) return 0;
    for (const auto &fs : ctx->file_systems) {
        std::int64_t total = 0;
        // A file system may hold fewer slots than the period, so both lengths bound the loop.
        for (int s = 0; s < ctx->slot_count && static_cast<std::size_t>(s) < fs.slots.size(); ++s) {
            if (ctx->sys_slots[s].cpu_busy < 0) continue;
            const std::int64_t percent = fs.slots[s][PERF_FS_PERCENT_USED];
            // -1 stands for no value: 80, -1, 85 adds up to 165.
            if (percent != -1) total += percent;
        }
        if (total < 1) continue;
        PerfTopEntry entry;
        entry.name = fs.mount_point.c_str();
        entry.total = static_cast<float>(total);
        entry.file_system = &fs;
        InsertIntoTopList(ctx->top_file_systems, entry, ctx->top_disk_count);
    }
    return 1;
}

// Must run once, after the lists are filled: their CPU totals already include this scaling and
// would get it twice otherwise. The totals in the entries are not touched, and images or users
// outside the lists keep their raw values.
int PerfAdjustCpu(PerfSummaryContext *ctx, int platform) {
    if (!ctx) return 0;
    if (platform == PERF_ESX) {
        for (auto &e : ctx->top_guests_cpu) top_adjust(ctx, e.series);
        return 1;
    }
    for (auto &e : ctx->top_images_cpu) top_adjust(ctx, e.series);
    for (auto &e : ctx->top_users) top_adjust(ctx, e.series);
    for (auto &cls : ctx->class_data)
        if (cls.arrays[PERF_CLASS_CPU].size() >= static_cast<std::size_t>(ctx->slot_count))
            top_adjust(ctx, cls.arrays[PERF_CLASS_CPU].data());
    return 1;
}

void PerfComputeTopLists(PerfSummaryContext *ctx) {
    if (!ctx) return;
    const int procs = ctx->top_proc_count, disks = ctx->top_disk_count;
    top_fill(ctx, ctx->image_tree, ctx->top_images_cpu, PERF_USER_CPU, procs, TopTotal::Cpu, false);
    top_fill(ctx, ctx->image_tree, ctx->top_images_memory, PERF_USER_MEM, procs, TopTotal::WhereCpu, false);
    if (ctx->platform == PERF_TRU64 || ctx->platform == PERF_SOLARIS || ctx->platform == PERF_ESX)
        top_fill(ctx, ctx->image_tree, ctx->top_images_io, PERF_USER_IO, procs, TopTotal::WhereCpu, false);
    if (ctx->platform == PERF_ESX) {
        const std::pair<PerfTopList *, int> guests[] = {
            {&ctx->top_guests_cpu, PERF_GUEST_CPU_UTIL},   {&ctx->top_guests_mhz, PERF_GUEST_CPU_MHZ},
            {&ctx->top_guests_ready, PERF_GUEST_CPU_READY}, {&ctx->top_guests_swap_wait, PERF_GUEST_SWAP_WAIT},
            {&ctx->top_guests_balloon, PERF_GUEST_BALLOON},
        };
        for (const auto &[list, series] : guests)
            top_fill(ctx, ctx->guest_tree, *list, series, PERF_GUEST_TOP, TopTotal::Plain, true);
    }
    top_fill(ctx, ctx->user_tree, ctx->top_users, PERF_USER_CPU, procs, TopTotal::Cpu, false);
    // The response series rides along as the extra, so the ranking by rate can be shown with it.
    top_fill(ctx, ctx->disk_tree, ctx->top_disks_rate, PERF_DSK_IO_RATE, disks, TopTotal::Plain, false,
             PERF_DSK_RESPONSE);
    // Queue and utilisation keep totals of 0, so idle disks can fill the free places; the rate
    // lists drop them.
    top_fill(ctx, ctx->disk_tree, ctx->top_disks_queue, PERF_DSK_QUEUE, disks, TopTotal::Plain, true);
    top_fill(ctx, ctx->disk_tree, ctx->top_disks_util, PERF_DSK_UTIL, disks, TopTotal::Plain, true);
    for (const auto &[name, disk] : ctx->disk_tree)
        if (disk) InsertTop(ctx->top_disks_data_rate, disk->at(PERF_DSK_DATA_RATE), name.c_str(), disks, ctx->slot_count);

    // Packets total, sent, received; data total, sent, received.
    static const int net_series[PERF_TOP_NET_LISTS] = {PERF_NIC_PKTS_TOTAL, PERF_NIC_PKTS_OUT, PERF_NIC_PKTS_IN,
                                                       PERF_NIC_DATA_TOTAL, PERF_NIC_DATA_OUT, PERF_NIC_DATA_IN};
    // Read back below as the limit of the hba lists; the nic lists have their own constant.
    ctx->current_top_size = procs;
    for (int k = 0; k < PERF_TOP_NET_LISTS; ++k) {
        ctx->current_top_list = &ctx->top_nic[k];
        top_fill(ctx, ctx->nic_tree, ctx->top_nic[k], net_series[k], PERF_NIC_TOP, TopTotal::Plain, true);
    }
    for (int k = 0; k < PERF_TOP_NET_LISTS; ++k) {
        ctx->current_top_list = &ctx->top_hba[k];
        top_fill(ctx, ctx->hba_tree, ctx->top_hba[k], net_series[k], ctx->current_top_size, TopTotal::Plain, false);
    }
    ctx->current_top_list = nullptr;
    TotalAndGetTopFileSystemsUnix(ctx);
    // Comes after the fills above, which need the raw CPU series.
    PerfAdjustCpu(ctx, ctx->platform);
    perfFillDiskSpace(ctx);
}
