// What the record-kind routines share: a cursor over the record body, the
// list helpers, the CSV record line and the routine tables' rows.
#pragma once

#include <any>
#include <array>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "export_context.h"

// Reads the fields of the record last read, in file order, through the
// context's field readers.
class ExportFields {
  public:
    explicit ExportFields(ZkdExportContext *ctx) : ctx_(ctx) {}
    std::int32_t i32();
    std::int64_t i64();
    double f64();
    // A text cut to `room` - 1 characters (the rest is skipped).
    std::string text(std::size_t room = 256);
    // The layout's "long": 8 bytes in the 64-bit layout, 4 in the 32-bit one.
    std::int64_t wide(bool is_64) { return is_64 ? i64() : i32(); }
    void skip(int bytes) { pos_ += bytes; }
    int position() const { return pos_; }

  private:
    ZkdExportContext *ctx_;
    int pos_ = 0;
};

// A new entry in front of the list (multi-record kinds).
template <typename T>
T &export_new_entry(ZkdList &list) {
    list.emplace_front();
    return list.front().data.emplace<T>();
}

// The list's one entry, cleared (single-record kinds: the last record wins).
template <typename T>
T &export_single_entry(ZkdList &list) {
    if (list.empty()) list.emplace_front();
    return list.front().data.emplace<T>();
}

// The record of an entry, or null when it holds another kind.
template <typename T>
const T *export_entry(const ZkdListEntry &entry) {
    return std::any_cast<T>(&entry.data);
}

template <typename T>
const T *export_first(const ZkdList &list) {
    return list.empty() ? nullptr : export_entry<T>(list.front());
}

// One CSV record line: every value is a blank, the value and a separator
// ("," unless given); the last separator becomes the line end.
class ExportLine {
  public:
    // The program's own texts (tags, time texts), written as they are.
    ExportLine &own(std::string_view value, std::string_view sep = ",");
    // A tag padded with blanks to `width` characters.
    ExportLine &padded(std::string_view value, int width, std::string_view sep = ",");
    // A text from the data file: quoted when it holds a comma, a double
    // quote or a line end.
    ExportLine &text(std::string_view value, std::string_view sep = ",");
    ExportLine &num(long long value, std::string_view sep = ",");
    // The exact total of figures from a data file (counters a collector
    // wrote side by side): a total beyond 64 bits is written whole all the
    // same, never wrapped round.
    ExportLine &sum(std::initializer_list<std::int64_t> values, std::string_view sep = ",");
    ExportLine &real(double value, std::string_view sep = ",");
    // Writes the line with `end` in place of the last separator.
    void write(std::FILE *csv, std::string_view end = "\n");

  private:
    ExportLine &put(std::string_view value, std::string_view sep);
    std::string line_;
    std::size_t last_sep_ = 0;
};

// a / b, or 0 when b is 0 (or the quotient is not a finite number).
double export_ratio(double a, double b);
// The total of figures from a data file as a real number (no 64-bit sum
// that could wrap round on the way).
double export_total(std::initializer_list<std::int64_t> values);

// The ctime text of a time without its newline.
std::string export_time_text(std::time_t time);
// The interval's time text (the shifted time of the interval reader).
const std::string &export_interval_text(const ZkdExportContext *ctx);
// The interval's time text on the exporting machine's clock.
std::string export_local_interval_text(const ZkdExportContext *ctx);

// The tag, the interval number and the time text that open a record line.
ExportLine export_line_head(const ZkdExportContext *ctx, std::string_view tag, int pad = 0);

// Records of the interval and of the time shift that the interval readers
// keep.
struct ExportInterval {
    std::int64_t time = 0;         // after the shift
    std::int64_t record_time = 0;  // as read
};
// Reads one time field (`is_64`: 8 bytes), shifts it to the collector's
// clock, counts the interval and keeps it in the interval list.
int export_read_interval(ZkdExportContext *ctx, bool is_64);

// Whether an exporter has something to write: its list and the interval.
inline bool export_has_interval(const ZkdExportContext *ctx) { return !ctx->interval_list.empty(); }

// Calls `write` for every record of the list in list order (newest first):
// 0 without writing when the list or the interval record is missing.
template <typename T, typename Write>
int export_each(const ZkdExportContext *ctx, const ZkdList &list, Write write) {
    if (list.empty() || !export_has_interval(ctx)) return 0;
    for (const ZkdListEntry &entry : list)
        if (const T *rec = export_entry<T>(entry)) write(*rec);
    return 1;
}

// Bindings of record types to routines: the variants of data version and
// layout a row serves.
enum : unsigned {
    V300 = 1u << 0,
    V300_64 = 1u << 1,
    V720 = 1u << 2,
    V720_64 = 1u << 3,
    V730 = 1u << 4,
    V730_64 = 1u << 5,
    V910 = 1u << 6,
    V910_64 = 1u << 7,
};
unsigned export_variant(int version, int is_64);

struct ExportRoutineRow {
    int type;
    unsigned variants;
    ZkdReaderRoutine reader;
    ZkdExportRoutine exporter;
};

// A platform's rows and the order its exporters are called in per interval.
struct ExportPlatformTable {
    std::span<const ExportRoutineRow> rows;
    std::span<const int> order;
};
const ExportPlatformTable &export_platform_table(int platform);
// Each platform's own rows (one file per platform).
ExportPlatformTable export_solaris_table();
ExportPlatformTable export_linux_table();
ExportPlatformTable export_esx_table();
ExportPlatformTable export_aix_table();
ExportPlatformTable export_hpux_table();
ExportPlatformTable export_tru64_table();

// Record kinds shared by the platforms.
int unix_read_nic_record_720(ZkdExportContext *ctx);
int unix_export_nic_record(ZkdExportContext *ctx, std::FILE *csv);
int read_hba_record(ZkdExportContext *ctx);
int export_hba_record(ZkdExportContext *ctx, std::FILE *csv);
int unix_p730_read_sysstat_record(ZkdExportContext *ctx);
int unix_p730_read_sysstat_peak_record(ZkdExportContext *ctx);
int unix_p730_export_systat_record(ZkdExportContext *ctx, std::FILE *csv);
int unix_p730_export_systat_peak_record(ZkdExportContext *ctx, std::FILE *csv);
int export_p730_sysstat_heading(ZkdExportContext *ctx, std::FILE *csv);
int export_aix_p730_cpu_heading(ZkdExportContext *ctx, std::FILE *csv);
int aix64_p730_export_process_heading(ZkdExportContext *ctx, std::FILE *csv);

// The configuration as the platforms' configuration lines show it, and the
// context values every configuration reader sets.
struct ExportConfig {
    std::string sysname, platform, osname, osvers, netname, collname, collvers;
    std::int64_t memsize = 0;
    std::int32_t ncpus = 0, gmt = 0, isdst = 0, scan_rate = 0, dump_rate = 0, peak_rate = 0;
};
// GMT offset, OS name and release, network name, summer time, scan rate
// and dump rate: the end of every collector's configuration record.
void export_read_config_tail(ExportFields &f, ExportConfig &c);
// The configuration record of the Linux and ESX collectors: memory size
// (8 bytes when `wide_memory`), platform, processor count, system name,
// collector version and name, GMT offset, OS name and release, network name,
// summer time, scan rate and dump rate.
void export_read_linux_config(ExportFields &f, ExportConfig &c, bool wide_memory);
// The configuration record of the AIX and HP-UX collectors (`platform`
// EXPORT_AIX or EXPORT_HPUX), read as the platform's reader reads it:
// through that reader's field table for the collector version the record
// names, its fields in the order of the file's header list for the class
// (`ids`, ended by -9999), or in the order of their ids when the file gave
// none. False when a field runs past the record's end (`damage` says which).
bool export_read_unix_config(int platform, int byte_order, const std::vector<int> &ids, const ZkdRecord &rec,
                             ExportConfig *c, std::string *damage);
// The collector version text of such a record ("" when it has none).
std::string export_unix_config_version(int platform, int byte_order, const std::vector<int> &ids,
                                       const ZkdRecord &rec);
// export_read_unix_config on the record last read of the open file: 0 after
// reporting damage.
int export_read_unix_config_record(ZkdExportContext *ctx, ExportConfig *c);
// The field ids of a header record, ended by -9999; false (and `ids` as it
// was) when the record is not a whole number of fields.
bool export_config_ids(const ZkdFieldReaders &readers, const ZkdRecord &rec, std::vector<int> *ids);
// Keeps the header list of the configuration class (a type-500 record) for
// the open file; a list that is not a whole number of fields is damage.
int unix_read_config_header(ZkdExportContext *ctx);

// A file system: name, mount point and N numbers.
template <std::size_t N>
struct ExportFilesys {
    std::string name, mountpoint;
    std::array<std::int64_t, N> values{};
};

// Reads a file-system record whose numbers `value` reads.
template <std::size_t N, typename Value>
int export_read_filesys(ZkdExportContext *ctx, Value value) {
    ExportFields f(ctx);
    auto &fs = export_new_entry<ExportFilesys<N>>(ctx->filesys_list);
    fs.name = f.text(32);
    fs.mountpoint = f.text(32);
    for (auto &x : fs.values) x = value(f);
    return 1;
}

// One line per file system, opened by `head` (tag, number, time).
template <std::size_t N, typename Head>
int export_write_filesys(ZkdExportContext *ctx, std::FILE *csv, Head head) {
    return export_each<ExportFilesys<N>>(ctx, ctx->filesys_list, [&](const ExportFilesys<N> &fs) {
        ExportLine line = head();
        line.text(fs.name).text(fs.mountpoint);
        for (std::int64_t x : fs.values) line.num(x);
        line.write(csv);
    });
}
// Keeps the collector's clock, the memory size (`memsize` in KB) and the
// dump interval of the configuration in the context.
void export_keep_config(ZkdExportContext *ctx, const ExportConfig &c);
// The configuration line: the tag (none when null), then sysname to
// dump_rate. 0 without a configuration record in the interval.
int export_config_line(ZkdExportContext *ctx, std::FILE *csv, const char *tag);

// The system-statistics record as read.
struct ExportSysstat {
    std::int64_t cpu_busy_ticks = 0, cpu_total_ticks = 0, runque = 0, io_rate = 0, pf_rate = 0, pfio_rate = 0,
                 free_mem = 0, proc_count = 0;
};

// 100 x busy / total ticks of a system-statistics record, in single
// precision; 0 without a record or ticks.
float export_sysstat_util(const ExportSysstat *s);

// Routine tables and the export of one interval.
int ZkdInitializeReaderRoutines(ZkdExportContext *ctx, ZkdFileEntry *entry);
int ZkdInitializeExportRoutines(ZkdExportContext *ctx, ZkdFileEntry *entry);
int ZkdExportHeadings(ZkdExportContext *ctx, std::FILE *csv);
int ZkdExportInterval(ZkdExportContext *ctx, int interval, std::FILE *csv);
