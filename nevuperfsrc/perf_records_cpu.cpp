// Processor records of a slot: the busy percentage of every processor (350,
// its peak 351; on AIX also the per-processor partition value 352 and its
// peak 353) and the processor summary 400-406.
#include <algorithm>
#include <vector>

#include "perf_records.h"
#include "perf_records_util.h"

namespace {

// What a per-processor row contributes to its record: the sum of shares, or
// its first value (the ESX used value, the AIX partition value).
enum class CpuBusy { NiceUserSystem, UserSystem, FirstValue };

double cpu_busy_of(const float *row, CpuBusy how) {
    switch (how) {
    case CpuBusy::NiceUserSystem: return row[PERF_CPU_NICE] + row[PERF_CPU_USER] + row[PERF_CPU_SYSTEM];
    case CpuBusy::UserSystem: return row[PERF_CPU_USER] + row[PERF_CPU_SYSTEM];
    case CpuBusy::FirstValue: return row[0];
    }
    return 0.0;
}

// Processors of the slot's records: the context's count, bounded by the table.
int cpu_rows(const PerfSummaryContext *ctx, const std::vector<PerfFloatSlots> &table) {
    const int n = ctx->cpu_count < static_cast<int>(table.size()) ? ctx->cpu_count : static_cast<int>(table.size());
    return n < 0 ? 0 : n;
}

// One busy value per processor. 0 when the code could not be written.
int cpu_write_busy(FILE *file, int code, const char *conv, const PerfSummaryContext *ctx,
                   const std::vector<PerfFloatSlots> &table, int s, CpuBusy how) {
    thread_local std::vector<double> busy;
    busy.clear();
    const int n = cpu_rows(ctx, table);
    for (int p = 0; p < n; ++p) {
        const float *row = PerfRow(table[p], s, how == CpuBusy::FirstValue ? 1 : PERF_CPU_SYSTEM + 1);
        busy.push_back(row ? cpu_busy_of(row, how) : 0.0);
    }
    return PerfWriteRow(file, code, conv, busy.data(), n);
}

// 350 and 351 of a platform; 0 when its tables are missing or 350's code
// could not be written.
int cpu_write_both(FILE *file, const PerfSummaryContext *ctx, int s, const char *conv,
                   const std::vector<PerfFloatSlots> &current, const std::vector<PerfFloatSlots> &peak,
                   CpuBusy current_how, CpuBusy peak_how) {
    if (!file || !ctx->slot_ok(s) || current.empty()) return 0;
    if (!cpu_write_busy(file, 350, conv, ctx, current, s, current_how)) return 0;
    cpu_write_busy(file, 351, conv, ctx, peak, s, peak_how);
    return 1;
}

// The processor summary: system %, user % and a third value.
int cpu_write_summary(FILE *file, int code, const char *conv, const PerfFloatSlots &table, int s, int third) {
    const float *row = PerfRow(table, s, std::max(third, static_cast<int>(PERF_CPU_SYSTEM)) + 1);
    if (!row) return 0;
    PerfWriteList(file, code, conv, {row[PERF_CPU_SYSTEM], row[PERF_CPU_USER], row[third]});
    return 1;
}

}  // namespace

int writeCpuRecord_tru(FILE *file, PerfSummaryContext *ctx, int s) {
    if (!ctx || !cpu_write_both(file, ctx, s, "~%0.3f", ctx->tru_per_cpu, ctx->tru_per_cpu_peak,
                                CpuBusy::NiceUserSystem, CpuBusy::UserSystem))
        return 0;
    return cpu_write_summary(file, 400, "~%0.3f", ctx->tru_cpu_slots, s, PERF_CPU_NICE);
}

int writeCpuRecord_sun(FILE *file, PerfSummaryContext *ctx, int s) {
    if (!ctx || !cpu_write_both(file, ctx, s, "~%0.3f", ctx->sun_per_cpu, ctx->sun_per_cpu_peak,
                                CpuBusy::NiceUserSystem, CpuBusy::UserSystem))
        return 0;
    return cpu_write_summary(file, 402, "~%0.3f", ctx->sun_cpu_slots, s, PERF_CPU_NICE);
}

int writeCpuRecord_hpux(FILE *file, PerfSummaryContext *ctx, int s) {
    if (!ctx || !cpu_write_both(file, ctx, s, "~%f", ctx->hpux_per_cpu, ctx->hpux_per_cpu_peak,
                                CpuBusy::NiceUserSystem, CpuBusy::UserSystem))
        return 0;
    return cpu_write_summary(file, 403, "~%f", ctx->hpux_cpu_slots, s, PERF_CPU_NICE);
}

int writeCpuRecord_aix(FILE *file, PerfSummaryContext *ctx, int s) {
    if (!ctx || !cpu_write_both(file, ctx, s, "~%0.3f", ctx->aix_per_cpu, ctx->aix_per_cpu_peak, CpuBusy::UserSystem,
                                CpuBusy::UserSystem))
        return 0;
    // 352 and 353: the partition value of every processor, current and peak.
    cpu_write_busy(file, 352, "~%0.3f", ctx, ctx->aix_entitled, s, CpuBusy::FirstValue);
    cpu_write_busy(file, 353, "~%0.3f", ctx, ctx->aix_entitled_peak, s, CpuBusy::FirstValue);
    return cpu_write_summary(file, 404, "~%0.3f", ctx->aix_cpu_slots, s, PERF_CPU_WAIT);
}

int writeCpuRecord_linux(FILE *file, PerfSummaryContext *ctx, int s) {
    if (!ctx || !cpu_write_both(file, ctx, s, "~%0.3f", ctx->linux_per_cpu, ctx->linux_per_cpu_peak,
                                CpuBusy::NiceUserSystem, CpuBusy::UserSystem))
        return 0;
    const float *row = PerfRow(ctx->linux_cpu_slots, s, PERF_CPU_WAIT + 1);
    if (!row) return 0;
    // The mean of the processors' wait share over the configured count.
    double wait = 0;
    const int n = cpu_rows(ctx, ctx->linux_per_cpu);
    for (int p = 0; p < n; ++p)
        if (const float *cpu = PerfRow(ctx->linux_per_cpu[p], s, PERF_CPU_WAIT + 1)) wait += cpu[PERF_CPU_WAIT];
    PerfWriteList(file, 406, "~%0.3f",
                  {row[PERF_CPU_SYSTEM], row[PERF_CPU_USER], row[PERF_CPU_NICE], PerfDiv(wait, ctx->cpu_count)});
    return 1;
}

int writeCpuRecord_esx(FILE *file, PerfSummaryContext *ctx, int s) {
    if (!ctx) return 0;
    static_assert(PERF_CPU_ESX_USED == 0, "the used value leads an ESX processor row");
    return cpu_write_both(file, ctx, s, "~%0.3f", ctx->esx_per_cpu, ctx->esx_per_cpu_peak, CpuBusy::FirstValue,
                          CpuBusy::FirstValue);
}
