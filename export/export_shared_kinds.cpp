// Record kinds several platforms share: network interfaces, host bus
// adapters and the system statistics with their peak.
#include <array>

#include "export_fields.h"

namespace {

// A named record of int64 counters (NIC: 7, HBA: 6).
template <std::size_t N>
struct SharedCounters {
    // Read ahead of the counters and written ahead of them too, so the CSV row keeps the order of
    // the record.
    std::string name;
    std::array<std::int64_t, N> counters{};
};

// Appends one record: the name, then N counters in stored order. N fixes both how many values are
// taken and the type kept in the list, so the reader and the writer of a kind must use the same N,
// 7 for the NIC pair and 6 for the HBA pair.
template <std::size_t N>
int shared_read_counters(ZkdExportContext *ctx, ZkdList &list) {
    ExportFields f(ctx);
    auto &rec = export_new_entry<SharedCounters<N>>(list);
    rec.name = f.text();
    for (auto &c : rec.counters) c = f.i64();
    return 1;
}

template <std::size_t N>
int shared_write_counters(ZkdExportContext *ctx, std::FILE *csv, const ZkdList &list, const char *tag) {
    // Worked out once before the loop, as the rows of one call belong to the same interval and
    // carry the same number and time.
    const std::string when = export_local_interval_text(ctx);
    return export_each<SharedCounters<N>>(ctx, list, [&](const SharedCounters<N> &rec) {
        ExportLine line;
        line.own(tag).num(ctx->interval_count).own(when).text(rec.name);
        for (std::int64_t c : rec.counters) line.num(c);
        line.write(csv);
    });
}

void shared_read_sysstat(ZkdExportContext *ctx, ZkdList &list) {
    ExportFields f(ctx);
    ExportSysstat &s = export_single_entry<ExportSysstat>(list);
    s.cpu_busy_ticks = f.i64();
    s.cpu_total_ticks = f.i64();
    s.runque = f.i64();
    s.io_rate = f.i64();
    s.pf_rate = f.i64();
    s.pfio_rate = f.i64();
    s.free_mem = f.i64();
    s.proc_count = f.i64();
}

// Returns 0 and writes nothing without a stored record or an interval. Format 1 gets derived
// figures, other formats the raw counters, in the column order that export_p730_sysstat_heading
// prints for the same format.
int shared_write_sysstat(ZkdExportContext *ctx, std::FILE *csv, const ZkdList &list, const char *tag, bool peak) {
    const ExportSysstat *s = export_first<ExportSysstat>(list);
    if (!s || !export_has_interval(ctx)) return 0;
    ExportLine line = export_line_head(ctx, tag, 10);
    if (ctx->format != 1) {
        for (std::int64_t v : {s->cpu_busy_ticks, s->cpu_total_ticks, s->runque, s->io_rate, s->pf_rate, s->pfio_rate,
                               s->free_mem, s->proc_count})
            line.num(v);
        line.write(csv);
        return 1;
    }
    const float util = export_sysstat_util(s);
    // With peak set the three rates are divided by 1 and stay as stored, otherwise by the interval
    // length. A stored 600 over a length of 300 becomes 2; as a peak it stays 600.
    const double per = peak ? 1.0 : ctx->interval_length;
    // Stays 0 when the memory or page size is not set, which also keeps the division from a zero
    // memory size. free_mem counts pages and memory_size megabytes: 131072 free pages of 4096
    // bytes are 512 MB, so a machine of 1024 MB is 50 percent used.
    double mem_util = 0;
    if (ctx->memory_size > 0.0 && ctx->page_size > 0.0)
        mem_util = (1.0 - static_cast<double>(s->free_mem) * ctx->page_size / 1048576.0 / ctx->memory_size) * 100.0;
    line.real(util)
        .real(static_cast<double>(s->runque) / 100.0)
        .real(export_ratio(static_cast<double>(s->io_rate), per))
        .real(export_ratio(static_cast<double>(s->pf_rate), per))
        .real(export_ratio(static_cast<double>(s->pfio_rate), per))
        .real(mem_util)
        .num(s->proc_count);
    line.write(csv);
    return 1;
}

}  // namespace

// Busy share in percent, 250 of 1000 ticks giving 25. A null record or a zero total gives 0, so
// callers may pass the result of export_first unchecked.
float export_sysstat_util(const ExportSysstat *s) {
    if (!s || s->cpu_total_ticks == 0) return 0.0f;
    return 100.0f * static_cast<float>(s->cpu_busy_ticks) / static_cast<float>(s->cpu_total_ticks);
}

int unix_read_nic_record_720(ZkdExportContext *ctx) { return shared_read_counters<7>(ctx, ctx->nic_list); }

int unix_export_nic_record(ZkdExportContext *ctx, std::FILE *csv) {
    return shared_write_counters<7>(ctx, csv, ctx->nic_list, "ZKD_NIC");
}

int read_hba_record(ZkdExportContext *ctx) { return shared_read_counters<6>(ctx, ctx->hba_list); }

int export_hba_record(ZkdExportContext *ctx, std::FILE *csv) {
    return shared_write_counters<6>(ctx, csv, ctx->hba_list, "ZKD_HBA");
}

int unix_p730_read_sysstat_record(ZkdExportContext *ctx) {
    shared_read_sysstat(ctx, ctx->sysstat_list);
    return 1;
}

int unix_p730_read_sysstat_peak_record(ZkdExportContext *ctx) {
    shared_read_sysstat(ctx, ctx->sysstat_peak_list);
    return 1;
}

int unix_p730_export_systat_record(ZkdExportContext *ctx, std::FILE *csv) {
    return shared_write_sysstat(ctx, csv, ctx->sysstat_list, "ZKD_SYSSTAT_AVE", false);
}

int unix_p730_export_systat_peak_record(ZkdExportContext *ctx, std::FILE *csv) {
    return shared_write_sysstat(ctx, csv, ctx->sysstat_peak_list, "ZKD_SYSSTAT_PEAK", true);
}
