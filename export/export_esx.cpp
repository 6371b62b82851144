// ESX records: configuration, interval, CPU, processor, memory, disk,
// process and the IP, TCP and UDP counters. The ESX lines show the interval
// record's time as the collector wrote it, on the exporting machine's clock.
#include <array>
#include <string>
#include <vector>

#include "export_fields.h"

namespace {

// A record of numbered int64 values.
template <std::size_t N>
struct EsxValues {
    // N is part of the stored type, so a reader and its exporter must name the same N. With a
    // different N the cast in export_first answers null and the line is left out.
    std::array<std::int64_t, N> v{};
};

struct EsxProcessor {
    std::int32_t id = 0;
    std::int64_t v1 = 0, v2 = 0;
};

struct EsxDisk {
    std::string name;
    std::array<std::int64_t, 4> v{};
};

// Holds the fourteen leading values of a record in either layout; text2 stays empty when the
// layout has no second text.
struct EsxProcess {
    std::array<std::int64_t, 14> v{};
    std::string text1, text2;
};

// Besides filling the configuration entry, this sets context values that later routines depend on.
// The process reader picks its layout from the two text flags, so the configuration has to be read
// before the process records it describes.
int esx_read_config_record(ZkdExportContext *ctx) {
    ExportFields f(ctx);
    ExportConfig &c = export_single_entry<ExportConfig>(ctx->config_list);
    // True reads the memory size as 8 bytes. The peak rate lies behind the shared fields, so it
    // can be read only after this call has moved the cursor past them.
    export_read_linux_config(f, c, true);
    c.peak_rate = f.i32();
    ctx->file_gmt_offset = c.gmt;
    ctx->file_isdst = c.isdst;
    ctx->memory_size = static_cast<double>(c.memsize);
    ctx->interval_length = static_cast<double>(c.dump_rate);
    // The version is looked for anywhere in the text. P910 sets only esx_texts_first, P920 or P930
    // sets both flags, and a text with none of the three sets both to false, which also clears
    // what an earlier configuration left.
    const bool p920 = c.collvers.find("P920") != std::string::npos || c.collvers.find("P930") != std::string::npos;
    ctx->esx_texts_first = p920 || c.collvers.find("P910") != std::string::npos;
    ctx->esx_second_text = p920;
    return 1;
}

// The time field is read as 8 bytes without asking for the file's layout.
int esx_read_interval_record(ZkdExportContext *ctx) { return export_read_interval(ctx, true); }

// Reads N consecutive 8-byte numbers into the list's one entry, replacing the values of an earlier
// record of the same kind. When the body is shorter than 8 x N bytes, the numbers beyond its end
// read as 0.
template <std::size_t N>
int esx_read_values(ZkdExportContext *ctx, ZkdList &list) {
    ExportFields f(ctx);
    auto &r = export_single_entry<EsxValues<N>>(list);
    for (auto &x : r.v) x = f.i64();
    return 1;
}

int esx_read_cpu_record(ZkdExportContext *ctx) { return esx_read_values<6>(ctx, ctx->cpu_list); }
// The seven values go to metric_list, not memory_list, and the exporter writes them under the
// ZKD_MEMORY tag.
int esx_read_metric_record(ZkdExportContext *ctx) { return esx_read_values<7>(ctx, ctx->metric_list); }
int esx_read_net_ip_record(ZkdExportContext *ctx) { return esx_read_values<19>(ctx, ctx->ip_list); }
int esx_read_net_tcp_record(ZkdExportContext *ctx) { return esx_read_values<12>(ctx, ctx->tcp_list); }
int esx_read_net_udp_record(ZkdExportContext *ctx) { return esx_read_values<4>(ctx, ctx->udp_list); }

// A 4-byte id and two 8-byte values. Each record goes to the front of the list, so the lines come
// out in reverse order of reading.
int esx_read_processor_record(ZkdExportContext *ctx) {
    ExportFields f(ctx);
    EsxProcessor &p = export_new_entry<EsxProcessor>(ctx->processor_list);
    p.id = f.i32();
    p.v1 = f.i64();
    p.v2 = f.i64();
    return 1;
}

// Kept for the interval, but an ESX processor peak has no line.
int esx_read_processor_peak_record(ZkdExportContext *ctx) {
    export_new_entry<EsxProcessor>(ctx->processor_peak_list);
    return 1;
}

int esx_read_disk_record(ZkdExportContext *ctx) {
    ExportFields f(ctx);
    EsxDisk &d = export_new_entry<EsxDisk>(ctx->disk_list);
    // Keeps at most 127 characters; the cursor still moves past the whole text, so the four values
    // start at the right place.
    d.name = f.text(128);
    for (auto &x : d.v) x = f.i64();
    return 1;
}

// The two layouts differ in where the texts stand, and the record itself does not say which one it
// has; only the flags from the configuration tell.
int esx_read_process_record(ZkdExportContext *ctx) {
    ExportFields f(ctx);
    EsxProcess &p = export_new_entry<EsxProcess>(ctx->process_list);
    if (ctx->esx_texts_first) {
        // P910 and later: a text, thirty values, then (P920 on) two texts.
        p.text1 = f.text(256);
        for (auto &x : p.v) x = f.i64();
        if (ctx->esx_second_text) {
            // Fourteen of the thirty values are kept, so the other 16 x 8 = 128 bytes must be
            // passed over; otherwise text2 would be taken from the bytes of the numbers.
            f.skip(16 * 8);
            p.text2 = f.text(256);
        }
        return 1;
    }
    // The layout before P910: fourteen values first, then both texts.
    for (auto &x : p.v) x = f.i64();
    p.text1 = f.text(256);
    p.text2 = f.text(256);
    return 1;
}

// Stores nothing, but reading the two texts still marks the record damaged when one runs past the
// body.
int esx_read_filesys_record(ZkdExportContext *ctx) {
    ExportFields f(ctx);
    f.text(256);
    f.text(256);
    return 1;
}

// ---- exporters ------------------------------------------------------------------------

ExportLine esx_head(const ZkdExportContext *ctx, const std::string &tag) {
    // Opens a line with the tag, interval number and time, and returns it so that callers can
    // chain their own columns. ZKD_DISK, with 8 characters, gets two blanks to reach the width of
    // 10.
    ExportLine line;
    line.padded(tag, 10).num(ctx->interval_count).own(export_local_interval_text(ctx));
    return line;
}

int esx_export_config_record(ZkdExportContext *ctx, std::FILE *csv) {
    // Needs only the configuration entry, not an interval record, unlike the other exporters here.
    // The line has an empty column where the others carry the interval number.
    const ExportConfig *c = export_first<ExportConfig>(ctx->config_list);
    if (!c) return 0;
    ExportLine line;
    line.padded("ZKD_CONFIG", 10)
        .own("")
        .text(c->sysname)
        .num(c->ncpus)
        .num(c->memsize)
        .text(c->platform)
        .text(c->osname)
        .text(c->osvers)
        .text(c->collname)
        .text(c->collvers)
        .num(c->gmt)
        .num(c->isdst)
        .num(c->scan_rate)
        .num(c->peak_rate)
        .num(c->dump_rate)
        .write(csv);
    return 1;
}

int esx_export_interval_record(ZkdExportContext *ctx, std::FILE *csv) {
    if (!export_has_interval(ctx)) return 0;
    ExportLine line;
    // Number and time are joined into one value to get two blanks after the comma: interval 7
    // gives "7,  " and then the time text.
    line.own("ZKD_INTERVAL").own(std::to_string(ctx->interval_count) + ",  " + export_local_interval_text(ctx));
    line.write(csv);
    return 1;
}

// Counterpart of esx_read_values for the same N: one line with the values in file order, or 0 and
// no line when the record or the interval is missing.
template <std::size_t N>
int esx_write_values(ZkdExportContext *ctx, std::FILE *csv, const ZkdList &list, const char *tag) {
    const auto *r = export_first<EsxValues<N>>(list);
    if (!r || !export_has_interval(ctx)) return 0;
    ExportLine line = esx_head(ctx, tag);
    for (std::int64_t x : r->v) line.num(x);
    line.write(csv);
    return 1;
}

int esx_export_cpu_record(ZkdExportContext *ctx, std::FILE *csv) {
    return esx_write_values<6>(ctx, csv, ctx->cpu_list, "ZKD_CPU_RAW");
}
int esx_export_metric_record(ZkdExportContext *ctx, std::FILE *csv) {
    return esx_write_values<7>(ctx, csv, ctx->metric_list, "ZKD_MEMORY");
}
int esx_export_net_ip_record(ZkdExportContext *ctx, std::FILE *csv) {
    return esx_write_values<19>(ctx, csv, ctx->ip_list, "ZKD_IP");
}
int esx_export_net_tcp_record(ZkdExportContext *ctx, std::FILE *csv) {
    return esx_write_values<12>(ctx, csv, ctx->tcp_list, "ZKD_TCP");
}
int esx_export_net_udp_record(ZkdExportContext *ctx, std::FILE *csv) {
    return esx_write_values<4>(ctx, csv, ctx->udp_list, "ZKD_UDP");
}

int esx_export_processor_record(ZkdExportContext *ctx, std::FILE *csv) {
    return export_each<EsxProcessor>(ctx, ctx->processor_list, [&](const EsxProcessor &p) {
        // The id appears twice: processor 3 is tagged ZKD_PROCESSOR_3 and has 3 again as the first
        // column after the time.
        esx_head(ctx, "ZKD_PROCESSOR_" + std::to_string(p.id)).num(p.id).num(p.v1).num(p.v2).write(csv);
    });
}

int esx_export_disk_record(ZkdExportContext *ctx, std::FILE *csv) {
    return export_each<EsxDisk>(ctx, ctx->disk_list, [&](const EsxDisk &d) {
        ExportLine line = esx_head(ctx, "ZKD_DISK");
        line.text(d.name);
        for (std::int64_t x : d.v) line.num(x);
        line.write(csv);
    });
}

int esx_export_process_record(ZkdExportContext *ctx, std::FILE *csv) {
    return export_each<EsxProcess>(ctx, ctx->process_list, [&](const EsxProcess &p) {
        ExportLine line = esx_head(ctx, "ZKD_PROCESS");
        // The column order is not the file order: the first value, text2, text1, then values 1 to
        // 13. For P910 records the text2 column is empty.
        line.num(p.v[0]).text(p.text2).text(p.text1);
        for (std::size_t i = 1; i < p.v.size(); ++i) line.num(p.v[i]);
        line.write(csv);
    });
}

// File systems are read but have no line.
int esx_export_filesys_record(ZkdExportContext *, std::FILE *) { return 1; }

// The rows serve this one variant bit, so a file of another version or layout matches none of
// them.
constexpr unsigned kEsx = V730;

// Ties each record type number to its reader and exporter. A null exporter means that the kind is
// read but gets no line of its own.
constexpr ExportRoutineRow kEsxRows[] = {
    {1, kEsx, esx_read_config_record, esx_export_config_record},
    {2, kEsx, esx_read_interval_record, esx_export_interval_record},
    {3, kEsx, esx_read_cpu_record, esx_export_cpu_record},
    {4, kEsx, esx_read_processor_record, esx_export_processor_record},
    {5, kEsx, esx_read_metric_record, esx_export_metric_record},
    {6, kEsx, esx_read_disk_record, esx_export_disk_record},
    {7, kEsx, esx_read_process_record, esx_export_process_record},
    {8, kEsx, esx_read_net_ip_record, esx_export_net_ip_record},
    {9, kEsx, esx_read_net_tcp_record, esx_export_net_tcp_record},
    {11, kEsx, esx_read_net_udp_record, esx_export_net_udp_record},
    {12, kEsx, esx_read_filesys_record, esx_export_filesys_record},
    {13, kEsx, read_hba_record, nullptr},
    {15, kEsx, unix_read_nic_record_720, unix_export_nic_record},
    {16, kEsx, unix_p730_read_sysstat_record, unix_p730_export_systat_record},
    {23, kEsx, esx_read_processor_peak_record, nullptr},
    {26, kEsx, unix_p730_read_sysstat_peak_record, unix_p730_export_systat_peak_record},
};

}  // namespace

// The rows have static storage, so the returned span stays valid; the calling order is left empty.
ExportPlatformTable export_esx_table() { return {kEsxRows, {}}; }
