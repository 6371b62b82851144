// Memory and paging records of a slot (450-457, 500-506, the AIX memory
// detail 520-528) and the I/O split 1000-1006.
//
// The savers keep each record's values in print order in the platform's
// memory and paging tables; the I/O split comes from the disk savers
// (mem_slots). Memory counts: pages on Tru64, Solaris, AIX and HP-UX (times
// MB per page), kilobytes on Linux (times 0.001) and ESX (divided by 1024 when
// written).
#include <cstring>
#include <string_view>

#include "perf_records.h"
#include "perf_records_util.h"

namespace {

// Indices of the AIX memory table: 454's three values, then 520 to 528.
enum : int {
    // Each constant is the offset at which a record starts in the row, and the distance to the
    // next one is its number of values: 520 has 6 - 3 = 3, 521 has 10 - 6 = 4. Adding a value
    // means moving the later offsets and the list in saveMemoryRecord_aix together.
    MEM_AIX_520 = 3,
    MEM_AIX_521 = 6,
    MEM_AIX_522 = 10,
    MEM_AIX_523 = 12,
    MEM_AIX_524 = 14,
    MEM_AIX_525 = 17,   // 525 to 528, one value each
    // Length of the whole row, which writeMemoryRecord asks for when it fetches it.
    MEM_AIX_END = 21,
};

// Releases whose collectors deliver no AIX memory detail.
bool mem_aix_without_detail(std::string_view release) {
    // Text after the first blank is dropped, so "5.2 x" is compared as "5.2". The comparison is
    // exact: "5.2.1" would not match and would count as a release with detail.
    const auto blank = release.find(' ');
    if (blank != std::string_view::npos) release = release.substr(0, blank);
    for (std::string_view old : {"4.3", "5.0", "5.1", "5.2"})
        if (release == old) return true;
    return false;
}

// Gate shared by the savers: null for a missing context, a slot that fails slot_ok or a slot
// beyond the system table. The savers turn null into a return of 0 before they store a row.
PerfSysSlot *mem_sys(PerfSummaryContext *ctx, int s) {
    return ctx && ctx->slot_ok(s) && static_cast<std::size_t>(s) < ctx->sys_slots.size() ? &ctx->sys_slots[s]
                                                                                          : nullptr;
}

// Adds up in double the floats of a row already stored; the Solaris and HP-UX savers use it to
// fill a missing fault rate.
double mem_row_sum(const float *row, int count) {
    double sum = 0;
    for (int k = 0; k < count; ++k) sum += row[k];
    return sum;
}

// The upper bound of s is tested here, its lower one by slot_ok in writeMemoryRecord. The callers
// ignore the result, so a slot without split figures does not fail the memory record.
int mem_write_split(FILE *file, int code, const PerfSummaryContext *ctx, int s) {
    if (static_cast<std::size_t>(s) >= ctx->mem_slots.size()) return 0;
    const PerfMemSlot &m = ctx->mem_slots[s];
    return PerfWriteList(file, code, "~%0.3f", {m.paging_io, m.total_paging_io, m.user_io});
}

}  // namespace

// Sets the slot's memory use and fault rate whatever they held before, unlike the savers that fill
// them just when empty. The first value of each row is a remainder: 100 faults with 10
// copy-on-write and 30 zero-fill leave 60. The 0.0 entries keep the printed positions.
int saveMemoryRecord_tru(FILE *, ZkdDataContext *data, PerfSummaryContext *ctx, int s) {
    PerfSysSlot *sys = mem_sys(ctx, s);
    if (!data || !data->metric || !sys) return 0;
    const ZkdCtxMet &m = *data->metric;
    // Page counts times k are megabytes, the same unit as M, so the two can be subtracted from
    // each other.
    const auto [k, M] = PerfMemoryConfigOf(data, ctx);
    // m325 cache, m311 and m312, m310 free (pages).
    PerfStoreRow(ctx->tru_memory_slots, s,
                 {M - (m.cachePages + m.hpuxMetric303 + m.tru64Metric312 + m.freeMemory) * k, 0.0, m.cachePages * k,
                  m.tru64Metric312 * k, m.hpuxMetric303 * k, m.freeMemory * k});
    // m318 faults, m319 copy-on-write, m314 zero-fill.
    PerfStoreRow(ctx->tru_paging_slots, s,
                 {m.faultRate - m.cowFaultRate - m.zfodRate, 0.0, m.zfodRate, 0.0, m.cowFaultRate, 0.0});
    sys->mem_util = static_cast<float>(PerfMemoryInUse(m.freeMemory * k, M));
    sys->fault_rate = m.faultRate;
    return 1;
}

// Stores free memory and the rest of M, then the eight fault rates. The system slot's figures are
// filled in just where they are still 0, so a value set earlier for the slot is kept.
int saveMemoryRecord_sun(FILE *, ZkdDataContext *data, PerfSummaryContext *ctx, int s) {
    PerfSysSlot *sys = mem_sys(ctx, s);
    if (!data || !data->metric || !sys) return 0;
    const ZkdCtxMet &m = *data->metric;
    const auto [k, M] = PerfMemoryConfigOf(data, ctx);
    const double free_mb = m.freeMemory * k;   // m341
    PerfStoreRow(ctx->sun_memory_slots, s, {free_mb, M - free_mb});
    // m331 to m338.
    PerfStoreRow(ctx->sun_paging_slots, s,
                 {m.majorFaultRate, m.cowFaultRate, m.protFaultRate, m.softLockRate, m.kernelAsFaultRate, m.zfodRate,
                  m.hatFaultRate, m.asFaultRate});
    if (sys->mem_util == 0) sys->mem_util = static_cast<float>(PerfMemoryInUse(free_mb, M));
    // The rate is summed from the stored row, so the row must be stored first. If the table gives
    // no row, the rate stays 0.
    if (sys->fault_rate == 0)
        if (const float *row = PerfRow(ctx->sun_paging_slots, s, 8))
            sys->fault_rate = static_cast<float>(mem_row_sum(row, 8));
    return 1;
}

// The third memory value is what remains of M: with M at 4096, free at 1024 and m303 at 512 it is
// 2560. Memory use is overwritten on each call, while the fault rate is summed from the paging row
// just when it is still 0.
int saveMemoryRecord_hpux(FILE *, ZkdDataContext *data, PerfSummaryContext *ctx, int s) {
    PerfSysSlot *sys = mem_sys(ctx, s);
    if (!data || !data->metric || !sys) return 0;
    const ZkdCtxMet &m = *data->metric;
    const auto [k, M] = PerfMemoryConfigOf(data, ctx);
    const double free_mb = m.freeMemory * k;   // m301
    const double m303 = m.hpuxMetric303 * k;
    PerfStoreRow(ctx->hpux_memory_slots, s, {free_mb, m303, M - m303 - free_mb});
    // m326, m327, m313.
    PerfStoreRow(ctx->hpux_paging_slots, s, {m.majorFaultRate, m.cowFaultRate, m.zfodRate});
    sys->mem_util = static_cast<float>(PerfMemoryInUse(free_mb, M));
    if (sys->fault_rate == 0)
        if (const float *row = PerfRow(ctx->hpux_paging_slots, s, 3))
            sys->fault_rate = static_cast<float>(mem_row_sum(row, 3));
    return 1;
}

// One row of 21 values serves records 454 and 520 to 528, so the order of the list must agree with
// the MEM_AIX offsets. The slot's fault rate is not touched here.
int saveMemoryRecord_aix(FILE *, ZkdDataContext *data, PerfSummaryContext *ctx, int s) {
    PerfSysSlot *sys = mem_sys(ctx, s);
    if (!data || !data->metric || !sys) return 0;
    const ZkdCtxMet &m = *data->metric;
    const auto [k, M] = PerfMemoryConfigOf(data, ctx);
    // The free, process and file counts are pages and need the factor k; the vmm values go into
    // the row without it. One of them, vmmSizeMb4, is stored twice, as the first value of 520 and
    // the last of 521.
    const double free_mb = m.freeMemory * k;   // m301
    // m301, m302, m303; then the memory record's fields a4 ... a22.
    PerfStoreRow(ctx->aix_memory_slots, s,
                 {free_mb, m.processMemory * k, m.fileMemory * k,
                  m.vmmSizeMb4, m.vmmSizeMb5, m.vmmSizeMb6 - m.vmmSizeMb5,                 // 520
                  m.vmmSizeMb19, m.vmmSizeMb7, m.vmmSizeMb8, m.vmmSizeMb4,                 // 521
                  m.vmmRate12, m.vmmRate13,                                                 // 522
                  m.vmmRate14, m.vmmRate15,                                                 // 523
                  m.vmmSizeMb21, m.vmmSizeMb22,
                  PerfAtLeastZero(m.vmmSizeMb20 - m.vmmSizeMb21 - m.vmmSizeMb22),           // 524
                  m.vmmRate11, m.vmmRate18, m.vmmRate17, m.vmmRate16});                     // 525-528
    // m307, m308, m309.
    PerfStoreRow(ctx->aix_paging_slots, s, {m.zfodRate, m.execFillRate, m.otherFaultRate});
    sys->mem_util = static_cast<float>(PerfMemoryInUse(free_mb, M));
    return 1;
}

// The first memory value is what the other four leave of M, not below 0: with M at 8000, free
// 2000, cached 3000, buffers 500 and shared 100 it is 2400.
int saveMemoryRecord_linux(FILE *, ZkdDataContext *data, PerfSummaryContext *ctx, int s) {
    PerfSysSlot *sys = mem_sys(ctx, s);
    if (!data || !data->metric || !sys) return 0;
    const ZkdCtxMet &m = *data->metric;
    const double M = PerfMemoryConfigOf(data, ctx).memory_mb;
    // m302 free, m303 shared, m304 buffers, m305 cached, in kilobytes.
    const double free_mb = m.freeMemory * 0.001;
    const double shared = m.sharedMemory * 0.001;
    const double buffers = m.bufferMemory * 0.001;
    const double cached = m.cachedMemory * 0.001;
    PerfStoreRow(ctx->linux_memory_slots, s,
                 {PerfAtLeastZero(M - free_mb - cached - buffers - shared), free_mb, shared, buffers, cached});
    const float paging = m.pageInRate + m.pageOutRate;   // m308 + m309
    PerfStoreRow(ctx->linux_paging_slots, s, {paging});
    // Written as !(x > 0) so that a negative value or a NaN is replaced as well as a 0; a test for
    // equality with 0 would keep those.
    if (!(sys->mem_util > 0)) sys->mem_util = static_cast<float>(PerfMemoryInUse(free_mb, M));
    // The paging rate, pages in plus pages out, stands in when the slot has no fault rate yet.
    if (!(sys->fault_rate > 0)) sys->fault_rate = paging;
    // Changes the value just when it is negative or a NaN, which becomes 0.
    if (!(sys->fault_io_rate > 0)) sys->fault_io_rate = 0;
    return 1;
}

// Takes the figures from the host record when its layout is 910 or later, otherwise from the
// metric record, and returns 0 without storing when there is neither. Both ways fill the same six
// positions, which writeMemoryRecord later divides by 1024.
int saveMemoryRecord_esx(FILE *, ZkdDataContext *data, PerfSummaryContext *ctx, int s) {
    PerfSysSlot *sys = mem_sys(ctx, s);
    if (!data || !sys) return 0;
    const ZkdCtxVMwareHost *h = data->vmwareHostList;
    double mem_util = 0;
    if (h && h->hostLayoutVersion >= 910) {
        const double first = h->hostValue25;
        const double third = h->hostValue29;
        const double fourth = h->hostValue23;
        // The fifth and sixth values are remainders held at 0 or above. With hostValue35 at 16000,
        // 25 at 4000, 29 at 1000, 23 at 2000 and 19 at 8000, the fifth is 8000 - 2000 - 1000 =
        // 5000 and the sixth 16000 - 4000 - 1000 - 2000 - 5000 = 4000.
        const double fifth = PerfAtLeastZero(h->hostValue19 - h->hostValue23 - h->hostValue29);
        const double sixth = PerfAtLeastZero(h->hostValue35 - first - third - fourth - fifth);
        PerfStoreRow(ctx->esx_memory_slots, s, {first, 0.0, third, fourth, fifth, sixth});
        // The value arrives in hundredths of a percent: 4250 becomes 42.5.
        mem_util = h->hostValue18 * 0.01;
        // Without that figure the use is worked out from hostValue25 and hostValue35: 4000 of
        // 16000 gives 100 - 25 = 75. A total that is not positive is replaced by 1 to avoid
        // dividing by zero.
        if (!(mem_util > 0)) {
            const double total = h->hostValue35 > 0 ? h->hostValue35 : 1.0;
            mem_util = PerfAtLeastZero(100.0 - h->hostValue25 / total * 100.0);
        }
    } else if (data->metric) {
        const ZkdCtxMet &m = *data->metric;
        PerfStoreRow(ctx->esx_memory_slots, s,
                     {m.esxMetric4, m.esxMetric3, m.esxMetric2, m.esxMetric6, m.esxMetric5, m.esxMetric7});
        // The same calculation on the metric record, with 0 as the result when esxMetric1 is not
        // positive.
        mem_util = m.esxMetric1 > 0 ? 100.0 - m.esxMetric4 / m.esxMetric1 * 100.0 : 0.0;
    } else {
        return 0;
    }
    if (!(sys->mem_util > 0)) sys->mem_util = static_cast<float>(mem_util);
    return 1;
}

// Each case fetches its rows and checks them before printing, so a missing row leaves no
// half-written group in the file. The lengths passed to PerfRow and PerfWriteRow have to match the
// number of values the platform's saver stores.
int writeMemoryRecord(FILE *file, PerfSummaryContext *ctx, int s) {
    if (!file || !ctx || !ctx->slot_ok(s)) return 0;
    switch (ctx->platform) {
    case PERF_TRU64: {
        const float *mem = PerfRow(ctx->tru_memory_slots, s, 6);
        const float *pag = PerfRow(ctx->tru_paging_slots, s, 6);
        if (!mem || !pag) return 0;
        PerfWriteRow(file, 450, "~%0.3f", mem, 6);
        PerfWriteRow(file, 500, "~%0.3f", pag, 6);
        mem_write_split(file, 1000, ctx, s);
        return 1;
    }
    case PERF_SOLARIS: {
        const float *mem = PerfRow(ctx->sun_memory_slots, s, 2);
        const float *pag = PerfRow(ctx->sun_paging_slots, s, 8);
        if (!mem || !pag) return 0;
        PerfWriteRow(file, 452, "~%0.3f", mem, 2);
        PerfWriteRow(file, 502, "~%0.3f", pag, 8);
        mem_write_split(file, 1002, ctx, s);
        return 1;
    }
    case PERF_HPUX: {
        const float *mem = PerfRow(ctx->hpux_memory_slots, s, 3);
        const float *pag = PerfRow(ctx->hpux_paging_slots, s, 3);
        if (!mem || !pag) return 0;
        PerfWriteRow(file, 453, "~%0.3f", mem, 3);
        PerfWriteRow(file, 503, "~%0.3f", pag, 3);
        mem_write_split(file, 1003, ctx, s);
        return 1;
    }
    case PERF_AIX: {
        const float *mem = PerfRow(ctx->aix_memory_slots, s, MEM_AIX_END);
        const float *pag = PerfRow(ctx->aix_paging_slots, s, 3);
        if (!mem || !pag) return 0;
        PerfWriteRow(file, 454, "~%0.3f", mem, 3);
        PerfWriteRow(file, 504, "~%0.3f", pag, 3);
        // The detail values are in the row for each release; whether 520 to 528 are printed is
        // decided here.
        if (!mem_aix_without_detail(ctx->os_release)) {
            PerfWriteRow(file, 520, "~%0.2f", mem + MEM_AIX_520, MEM_AIX_521 - MEM_AIX_520);
            PerfWriteRow(file, 521, "~%0.2f", mem + MEM_AIX_521, MEM_AIX_522 - MEM_AIX_521);
            PerfWriteRow(file, 522, "~%0.2f", mem + MEM_AIX_522, MEM_AIX_523 - MEM_AIX_522);
            PerfWriteRow(file, 523, "~%0.2f", mem + MEM_AIX_523, MEM_AIX_524 - MEM_AIX_523);
            PerfWriteRow(file, 524, "~%0.2f", mem + MEM_AIX_524, MEM_AIX_525 - MEM_AIX_524);
            // Code and offset advance together: 525 prints offset 17 and 528 prints offset 20.
            for (int code = 525, k = MEM_AIX_525; k < MEM_AIX_END; ++code, ++k)
                PerfWriteRow(file, code, "~%0.2f", mem + k, 1);
        }
        mem_write_split(file, 1004, ctx, s);
        return 1;
    }
    case PERF_LINUX: {
        const float *mem = PerfRow(ctx->linux_memory_slots, s, 5);
        const float *pag = PerfRow(ctx->linux_paging_slots, s, 1);
        if (!mem || !pag) return 0;
        PerfWriteRow(file, 456, "~%0.3f", mem, 5);
        PerfWriteRow(file, 506, "~%0.3f", pag, 1);
        mem_write_split(file, 1006, ctx, s);
        return 1;
    }
    case PERF_ESX: {
        const float *mem = PerfRow(ctx->esx_memory_slots, s, 6);
        if (!mem) return 0;
        // The row is scaled into a copy, so the stored values stay unscaled and a second write
        // gives the same output. ESX has neither a paging record nor an I/O split here.
        double values[6];
        for (int k = 0; k < 6; ++k) values[k] = mem[k] / 1024.0;
        PerfWriteRow(file, 457, "~%0.3f", values, 6);
        return 1;
    }
    default: return 0;
    }
}
