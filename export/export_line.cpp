// The field cursor, the CSV record line, the time texts and the interval
// readers' common step.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "export_fields.h"

// The reader gets pos_ by address, so each call goes on where the previous one stopped, and
// callers must read fields in record order. The width comes from the context, and v stays 0 if the
// reader stores nothing.
std::int32_t ExportFields::i32() {
    std::int32_t v = 0;
    ctx_->readers.read_int(ctx_->record, &pos_, ctx_->readers.int_size, &v);
    return v;
}

std::int64_t ExportFields::i64() {
    std::int64_t v = 0;
    ctx_->readers.read_long_long(ctx_->record, &pos_, ctx_->readers.long_long_size, &v);
    return v;
}

double ExportFields::f64() {
    double v = 0;
    ctx_->readers.read_double(ctx_->record, &pos_, ctx_->readers.double_size, &v);
    return v;
}

// room counts a terminator's place as a char array would: text(50) keeps at most 49 characters,
// and 0 means no limit. The cut comes after the read, so it does not move the cursor.
std::string ExportFields::text(std::size_t room) {
    std::string v;
    if (ctx_->readers.read_char(ctx_->record, &pos_, ctx_->readers.char_size, &v) < 0) {
        export_record_damaged(ctx_, "a text runs past the end of the record");
        // Later reads then start at the end of the record, not in the middle of the damaged text.
        pos_ = ctx_->record.length;
        v.clear();
    }
    if (room > 0 && v.size() > room - 1) v.resize(room - 1);
    return v;
}

// last_sep_ marks where the newest separator starts, so that write() can drop it. Putting "5" and
// then "7" with a comma gives " 5, 7," and last_sep_ 5.
ExportLine &ExportLine::put(std::string_view value, std::string_view sep) {
    line_ += ' ';
    line_ += value;
    last_sep_ = line_.size();
    line_ += sep;
    return *this;
}

// Adds the value without quoting, for text the program builds itself and whose commas are meant to
// separate columns.
ExportLine &ExportLine::own(std::string_view value, std::string_view sep) { return put(value, sep); }

ExportLine &ExportLine::padded(std::string_view value, int width, std::string_view sep) {
    std::string v(value);
    // Fills on the right only: "ZKD_CPU" at width 14 gets 7 spaces. A longer value passes uncut.
    if (static_cast<int>(v.size()) < width) v.append(static_cast<std::size_t>(width) - v.size(), ' ');
    return put(v, sep);
}

// Quotes a value only if it holds a comma, quote or line break, and doubles inner quotes: a"b
// becomes "a""b".
ExportLine &ExportLine::text(std::string_view value, std::string_view sep) {
    if (value.find_first_of(",\"\r\n") == std::string_view::npos) return put(value, sep);
    std::string quoted = "\"";
    for (char c : value) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    quoted += '"';
    return put(quoted, sep);
}

ExportLine &ExportLine::num(long long value, std::string_view sep) {
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    // to_chars writes no terminator, so the length comes from r.ptr.
    return put(std::string_view(buf, static_cast<std::size_t>(r.ptr - buf)), sep);
}

ExportLine &ExportLine::sum(std::initializer_list<std::int64_t> values, std::string_view sep) {
    // The 128-bit total cannot wrap when 64-bit counters are added. INT64_MAX plus 1 is written as
    // 9223372036854775808 by the digit loop below.
    __int128 total = 0;
    for (std::int64_t v : values) total += v;
    if (total >= INT64_MIN && total <= INT64_MAX) return num(static_cast<long long>(total), sep);
    // Digits from the last, of the magnitude.
    const bool negative = total < 0;
    // Negating as unsigned avoids signed overflow. The magnitude is never 0 here, since small
    // totals have already gone to num(), so the loop yields at least one digit.
    unsigned __int128 magnitude =
        negative ? -static_cast<unsigned __int128>(total) : static_cast<unsigned __int128>(total);
    std::string digits;
    for (; magnitude > 0; magnitude /= 10) digits.insert(digits.begin(), static_cast<char>('0' + magnitude % 10));
    if (negative) digits.insert(digits.begin(), '-');
    return put(digits, sep);
}

// Adds in floating point, so large counters lose low digits instead of overflowing; the result
// serves as a divisor for shares.
double export_total(std::initializer_list<std::int64_t> values) {
    double total = 0;
    for (std::int64_t v : values) total += static_cast<double>(v);
    return total;
}

ExportLine &ExportLine::real(double value, std::string_view sep) {
    // A NaN or an infinity would print as a word in a numeric column; it becomes 0.000.
    if (!std::isfinite(value)) value = 0;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%0.3f", value);
    return put(buf, sep);
}

// Replaces the last separator with the line end, so it must be the final call on a line.
void ExportLine::write(std::FILE *csv, std::string_view end) {
    line_.resize(last_sep_);
    line_ += end;
    std::fwrite(line_.data(), 1, line_.size(), csv);
}

// Gives 0 for a zero divisor or a quotient that is not finite, so callers may pass an empty total
// or interval length.
double export_ratio(double a, double b) {
    if (b == 0) return 0;
    const double q = a / b;
    return std::isfinite(q) ? q : 0;
}

std::string export_time_text(std::time_t time) {
    char buf[64] = {};
    if (!ctime_r(&time, buf)) return {};
    std::string text(buf);
    // ctime_r ends its text with a newline, which would break the CSV line.
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

const std::string &export_interval_text(const ZkdExportContext *ctx) { return ctx->interval_text; }

// Takes back the shift that export_read_interval added: with offsets 3600 apart, a stored 1003600
// becomes 1000000 again. With no interval entry, the context's time is used.
std::string export_local_interval_text(const ZkdExportContext *ctx) {
    const ExportInterval *iv = export_first<ExportInterval>(ctx->interval_list);
    const std::int64_t t = iv ? iv->time : ctx->interval_time;
    // The low 32 bits of the time, less the collector's shift.
    const auto low = static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(t)));
    return export_time_text(static_cast<std::time_t>(low) - (ctx->file_gmt_offset - ctx->gmt_offset));
}

// Starts a record line with tag, interval number and interval time; the caller adds its columns
// and calls write(). A pad of 0 leaves the tag at its own length.
ExportLine export_line_head(const ZkdExportContext *ctx, std::string_view tag, int pad) {
    ExportLine line;
    if (pad > 0)
        line.padded(tag, pad);
    else
        line.own(tag);
    line.num(ctx->interval_count).own(export_interval_text(ctx));
    return line;
}

// Keeps the raw time in record_time and the shifted one in time, then refreshes the count and text
// that export_line_head puts on every following line. It must therefore run before the interval's
// records are exported.
int export_read_interval(ZkdExportContext *ctx, bool is_64) {
    ExportFields f(ctx);
    ExportInterval &iv = export_single_entry<ExportInterval>(ctx->interval_list);
    iv.record_time = is_64 ? f.i64() : f.i32();
    iv.time = iv.record_time;
    ctx->interval_count += 1;
    // The file's offset is set by export_keep_config, so the configuration has to be read first
    // for this shift to be right.
    if (ctx->file_gmt_offset != ctx->gmt_offset) iv.time += ctx->file_gmt_offset - ctx->gmt_offset;
    ctx->interval_time = static_cast<std::time_t>(iv.time);
    ctx->interval_text = export_time_text(ctx->interval_time);
    return 1;
}

unsigned export_variant(int version, int is_64) {
    switch (version) {
        case 300:
            return is_64 ? V300_64 : V300;
        case 730:
            return is_64 ? V730_64 : V730;
        case 910:
            return is_64 ? V910_64 : V910;
        // Version 720 and every version not named above share these bits.
        default:
            return is_64 ? V720_64 : V720;
    }
}

// Copies what later steps need: the offset for interval times and the dump rate as the divisor for
// rates. A memsize of 2048 is kept as 2.0.
void export_keep_config(ZkdExportContext *ctx, const ExportConfig &c) {
    ctx->file_gmt_offset = c.gmt;
    ctx->file_isdst = c.isdst;
    ctx->memory_size = static_cast<double>(c.memsize) / 1024.0;
    ctx->interval_length = static_cast<double>(c.dump_rate);
}

int export_config_line(ZkdExportContext *ctx, std::FILE *csv, const char *tag) {
    const ExportConfig *cfg = export_first<ExportConfig>(ctx->config_list);
    if (!cfg) return 0;
    const ExportConfig &c = *cfg;
    ExportLine line;
    if (tag) line.own(tag);
    line.text(c.sysname)
        .num(c.memsize)
        .num(c.ncpus)
        .text(c.platform)
        .text(c.osname)
        .text(c.osvers)
        .text(c.netname)
        .text(c.collname)
        .text(c.collvers)
        .num(c.gmt)
        .num(c.isdst)
        .num(c.scan_rate)
        .num(c.dump_rate)
        .write(csv);
    return 1;
}

void export_read_config_tail(ExportFields &f, ExportConfig &c) {
    c.gmt = f.i32();
    c.osname = f.text(50);
    c.osvers = f.text(50);
    c.netname = f.text(56);
    c.isdst = f.i32();
    c.scan_rate = f.i32();
    c.dump_rate = f.i32();
}

// wide_memory affects only the first field, but a wrong width there would shift every field after
// it.
void export_read_linux_config(ExportFields &f, ExportConfig &c, bool wide_memory) {
    c.memsize = f.wide(wide_memory);
    c.platform = f.text(70);
    c.ncpus = f.i32();
    c.sysname = f.text(50);
    c.collvers = f.text(50);
    c.collname = f.text(50);
    export_read_config_tail(f, c);
}

