// The exporter's reader frame: the period's file series, platform, byte
// order, data version and layout of each file, the field readers, and the
// reading of records grouped into intervals.
#include <sys/stat.h>
#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "export_context.h"
#include "export_fields.h"
#include "lib_dates.h"
#include "lib_memory.h"
#include "lib_message.h"
#include "zkd_format.h"
#include "zkd_platform.h"

double read_bytes_total = 0;

namespace {

// ---- field readers -------------------------------------------------------------

// Copies `size` bytes at *pos into `out` (zeros for bytes beyond the body),
// reversed when `flip`, and advances the position.
void reader_copy(const ZkdRecord &rec, int *pos, int size, unsigned char *out, bool flip) {
    for (int i = 0; i < size; ++i) {
        const int at = *pos + i;
        const unsigned char b = at >= 0 && at < rec.length ? rec.bytes[static_cast<std::size_t>(at)] : 0;
        out[flip ? size - 1 - i : i] = b;
    }
    *pos += size;
}

template <typename T, bool Flip>
int reader_number(const ZkdRecord &rec, int *pos, int size, T *dest) {
    unsigned char b[sizeof(T)] = {};
    reader_copy(rec, pos, static_cast<int>(sizeof(T)), b, Flip);
    std::memcpy(dest, b, sizeof(T));
    (void)size;
    return 1;
}

// A length byte and that many bytes; texts are never swapped. A text that
// begins beyond the body is empty; one that runs past it is refused (-1).
int readChar(const ZkdRecord &rec, int *pos, int size, std::string *dest) {
    dest->clear();
    if (*pos >= rec.length) {
        *pos += size;
        return 1;
    }
    const int n = rec.bytes[static_cast<std::size_t>(*pos)];
    if (*pos + size + n > rec.length) return -1;
    dest->assign(reinterpret_cast<const char *>(rec.bytes.data()) + *pos + size, static_cast<std::size_t>(n));
    *pos += size + n;
    return 1;
}

int readInt(const ZkdRecord &r, int *p, int s, std::int32_t *d) {
    return reader_number<std::int32_t, false>(r, p, s, d);
}
int readIntFlip(const ZkdRecord &r, int *p, int s, std::int32_t *d) {
    return reader_number<std::int32_t, true>(r, p, s, d);
}
int readLongLong(const ZkdRecord &r, int *p, int s, std::int64_t *d) {
    return reader_number<std::int64_t, false>(r, p, s, d);
}
int readLongLongFlip(const ZkdRecord &r, int *p, int s, std::int64_t *d) {
    return reader_number<std::int64_t, true>(r, p, s, d);
}
int readDouble(const ZkdRecord &r, int *p, int s, double *d) { return reader_number<double, false>(r, p, s, d); }
int readDoubleFlip(const ZkdRecord &r, int *p, int s, double *d) { return reader_number<double, true>(r, p, s, d); }

// ---- file series ----------------------------------------------------------------

bool reader_exists(const std::string &name, std::string *why = nullptr) {
    struct stat st {};
    if (stat(name.c_str(), &st) != 0) {
        if (why) *why = std::strerror(errno);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        if (why) *why = "not a file";
        return false;
    }
    return true;
}

// Local noon of the day of `t`: stepping from noon by days never skips a
// date over a summer-time change.
std::time_t reader_noon(std::time_t t) {
    struct tm tm {};
    localtime_r(&t, &tm);
    tm.tm_hour = 12;
    tm.tm_min = tm.tm_sec = 0;
    tm.tm_isdst = -1;
    return mktime(&tm);
}

std::time_t reader_next_day(std::time_t noon) {
    struct tm tm {};
    localtime_r(&noon, &tm);
    tm.tm_mday += 1;
    tm.tm_hour = 12;
    tm.tm_isdst = -1;
    return mktime(&tm);
}

std::string reader_day_text(std::time_t t) {
    char *stamp = LibGetFileStr(t);
    std::string day = stamp ? std::string(stamp).substr(0, 9) : std::string();
    LibVfree(&stamp);
    return day;
}

void reader_set_up_entry(ZkdExportContext *ctx, ZkdFileEntry *entry) {
    ZkdDetermineDatafilePlatform(entry->name.c_str(), &entry->platform, &entry->byte_order);
    ZkdDetermineVariableSizes(&entry->readers);
    ZkdDetermineTimeZone(ctx);
    setup_endian(&entry->readers, ctx->host_byte_order, entry->byte_order);
    ZkdDetermineDatafileBits(ctx, entry);
    ZkdInitializeReaderRoutines(ctx, entry);
    ZkdInitializeExportRoutines(ctx, entry);
}

// ---- record framing -----------------------------------------------------------------

enum class ReadResult { Record, FileEnd, Damaged };

// The warning of a file whose last record is cut short, as the analyzer gives it.
void reader_torn_tail(const std::string &name, long offset) {
    LibMessage("ZKD_TORN_TAIL", name.c_str(), std::to_string(offset).c_str());
}

// Reads one record of `file` into `rec`: its type and body. `*offset` is the
// record's place in the file on entry and the next record's on return. A
// record cut short at the end of the file (a torn tail) ends the file with a
// warning; a length no record can have is damage.
ReadResult reader_frame(std::FILE *file, const ZkdFieldReaders &readers, const std::string &name, ZkdRecord *rec,
                        std::int32_t *type, long *offset) {
    ZkdRecord head;
    const std::size_t got = std::fread(head.bytes.data(), 1, 8, file);
    if (got == 0) return ReadResult::FileEnd;
    if (got < 8) {
        reader_torn_tail(name, *offset);
        return ReadResult::FileEnd;
    }
    head.length = 8;
    int pos = 0;
    std::int32_t length = 0;
    readers.read_int(head, &pos, 4, &length);
    readers.read_int(head, &pos, 4, type);
    if (length < 8 || length - 8 > ZKD_RECORD_ROOM) {
        std::fprintf(stderr, "%s: damaged record at offset %ld: length %d\n", name.c_str(), *offset,
                     static_cast<int>(length));
        return ReadResult::Damaged;
    }
    const long at = *offset;
    // The body goes into a zeroed record: nothing of an earlier record stays.
    rec->bytes.fill(0);
    rec->length = length - 8;
    if (std::fread(rec->bytes.data(), 1, static_cast<std::size_t>(rec->length), file) !=
        static_cast<std::size_t>(rec->length)) {
        reader_torn_tail(name, at);
        return ReadResult::FileEnd;
    }
    *offset = at + length;
    read_bytes_total += rec->length + 2 * readers.int_size;
    return ReadResult::Record;
}

// The open file's next record into the context; moves on to the next file
// only when `cross` is set.
ReadResult reader_next(ZkdExportContext *ctx, bool cross) {
    for (;;) {
        if (!ctx->file || ctx->file_ended) {
            if (!cross || !ZkdOpenNextFile(ctx)) return ReadResult::FileEnd;
        }
        ctx->record_type = 0;
        ctx->record_offset = ctx->next_offset;
        const ReadResult r = reader_frame(ctx->file, ctx->readers, ctx->current_file_name, &ctx->record,
                                          &ctx->record_type, &ctx->next_offset);
        if (r == ReadResult::Damaged) {
            ctx->damaged = true;
            return r;
        }
        if (r == ReadResult::FileEnd) {
            ctx->file_ended = true;
            if (!cross) return r;
            continue;
        }
        if (ctx->verbose)
            std::printf("read record %d,  size,  %d,    total, %f\n", ctx->record_type, ctx->record.length,
                        read_bytes_total);
        return r;
    }
}

int reader_interval_type(int platform) {
    switch (platform) {
        case EXPORT_HPUX:
        case EXPORT_AIX:
            return 6;
        case EXPORT_SOLARIS:
            return 7;
        case EXPORT_ESX:
            return 2;
        default:
            return 9;
    }
}

int reader_config_type(int platform) { return platform == EXPORT_ESX ? 1 : 5; }

}  // namespace

ZkdExportContext::~ZkdExportContext() {
    if (file) std::fclose(file);
}

// ---- platforms from the collector-platform table ----------------------------------------

// The exporter's code of a platform row.
int export_platform_code(const ZkdPlatform &row) {
    switch (row.family) {
    case ZKD_PLATFORM_HPUX: return EXPORT_HPUX;
    case ZKD_PLATFORM_AIX: return EXPORT_AIX;
    case ZKD_PLATFORM_SOLARIS: return EXPORT_SOLARIS;
    case ZKD_PLATFORM_LINUX: return EXPORT_LINUX;
    case ZKD_PLATFORM_ESX: return EXPORT_ESX;
    default: return EXPORT_TRU64;
    }
}

int ZkdDetermineDatafilePlatform(const char *name, int *platform, int *byte_order) {
    const ZkdPlatform *row = ZkdPlatformOfFile(name);
    *platform = row ? export_platform_code(*row) : EXPORT_TRU64;
    *byte_order = row && row->order == ZKD_BIG_ENDIAN ? 1 : 0;
    return 1;
}

int ZkdDetermineVariableSizes(ZkdFieldReaders *readers) {
    readers->char_size = 1;
    readers->short_size = 2;
    readers->int_size = 4;
    readers->long_size = 4;
    readers->long_long_size = 8;
    readers->float_size = 4;
    readers->double_size = 8;
    readers->long_is_64 = 0;
    return 1;
}

int ZkdDetermineTimeZone(ZkdExportContext *ctx) {
    const std::time_t now = std::time(nullptr);
    struct tm local {
    }, gmt{};
    if (!localtime_r(&now, &local) || !gmtime_r(&now, &gmt)) return 0;
    ctx->isdst = local.tm_isdst;
    gmt.tm_isdst = 0;
    ctx->gmt_offset = static_cast<std::int32_t>(now - mktime(&gmt));
    return 1;
}

int setup_endian(ZkdFieldReaders *readers, int host_byte_order, int file_byte_order) {
    const bool flip = host_byte_order != file_byte_order;
    readers->read_char = readChar;
    readers->read_int = flip ? readIntFlip : readInt;
    readers->read_long_long = flip ? readLongLongFlip : readLongLong;
    readers->read_double = flip ? readDoubleFlip : readDouble;
    readers->swapped = flip ? 1 : 0;
    return 1;
}

int read_collector_version(const ZkdFieldReaders *readers, const ZkdRecord &rec, std::string *text) {
    int pos = 0;
    return readers->read_char(rec, &pos, readers->char_size, text) > 0 ? 1 : 0;
}

// The Linux configuration record: memory size, platform, processor count,
// system name, then the collector version: its third text.
int read_collector_version_linux(const ZkdFieldReaders *readers, const ZkdRecord &rec, std::string *text) {
    int pos = 0;
    std::int32_t skip = 0;
    readers->read_int(rec, &pos, 4, &skip);
    if (readers->read_char(rec, &pos, readers->char_size, text) < 0) return 0;
    readers->read_int(rec, &pos, 4, &skip);
    if (readers->read_char(rec, &pos, readers->char_size, text) < 0) return 0;
    return readers->read_char(rec, &pos, readers->char_size, text) > 0 ? 1 : 0;
}

// The Tru64 configuration record: memory size, processor count, platform,
// system name, then the collector version.
int read_collector_version_tru64(const ZkdFieldReaders *readers, const ZkdRecord &rec, std::string *text) {
    int pos = 8;
    for (int i = 0; i < 2; ++i)
        if (readers->read_char(rec, &pos, readers->char_size, text) < 0) return 0;
    return readers->read_char(rec, &pos, readers->char_size, text) > 0 ? 1 : 0;
}

int export_version_of_text(std::string_view text, bool p730_is_720, bool p910) {
    int version = 720;
    if (text.find("P300") != std::string_view::npos) version = 300;
    if (text.find("P720") != std::string_view::npos) version = 720;
    if (text.find("P730") != std::string_view::npos) version = p730_is_720 ? 720 : 730;
    if (p910 && text.find("P910") != std::string_view::npos) version = 910;
    return version;
}

int ZkdDetermineDatafileBits(ZkdExportContext *ctx, ZkdFileEntry *entry) {
    (void)ctx;
    entry->version = 720;
    entry->is_64 = 0;
    if (entry->platform == EXPORT_ESX) {
        entry->version = 730;
        return 1;
    }
    std::FILE *file = std::fopen(entry->name.c_str(), "rb");
    if (!file) {
        if (entry->platform == EXPORT_HPUX) std::fprintf(stderr, "unable to open %s \n", entry->name.c_str());
        return 1;
    }
    ZkdRecord rec;
    std::int32_t type = 0;
    long offset = 0;
    std::string text;
    bool found = false;
    // AIX and HP-UX configuration records are placed by their class's header
    // list, as their readers place them.
    const bool unix_config = entry->platform == EXPORT_AIX || entry->platform == EXPORT_HPUX;
    std::vector<int> config_ids;
    while (reader_frame(file, entry->readers, entry->name, &rec, &type, &offset) == ReadResult::Record) {
        if (unix_config && type == 500) export_config_ids(entry->readers, rec, &config_ids);
        if (type != 5) continue;
        if (entry->platform == EXPORT_LINUX)
            read_collector_version_linux(&entry->readers, rec, &text);
        else if (entry->platform == EXPORT_TRU64)
            read_collector_version_tru64(&entry->readers, rec, &text);
        else if (unix_config)
            text = export_unix_config_version(entry->platform, entry->byte_order, config_ids, rec);
        else
            read_collector_version(&entry->readers, rec, &text);
        found = true;
        break;
    }
    std::fclose(file);
    if (!found) return 1;
    const bool p730_is_720 = entry->platform == EXPORT_HPUX || entry->platform == EXPORT_TRU64;
    entry->version = export_version_of_text(text, p730_is_720, entry->platform == EXPORT_AIX);
    const bool wide_platform =
        entry->platform == EXPORT_HPUX || entry->platform == EXPORT_AIX || entry->platform == EXPORT_LINUX;
    entry->is_64 = wide_platform && text.find("_64") != std::string::npos ? 1 : 0;
    return 1;
}

// ---- the context -----------------------------------------------------------------------

std::unique_ptr<ZkdExportContext> ZkdCreateContext(const char *path, const char *host, const char *begin,
                                                   const char *end, int verbose) {
    read_bytes_total = 0;
    auto ctx = std::make_unique<ZkdExportContext>();
    ctx->path = path ? path : "";
    ctx->host = host ? host : "";
    ctx->begin_time = LibStringToTimet(begin, "%d-%b-%Y:%R");
    ctx->end_time = LibStringToTimet(end, "%d-%b-%Y:%R");
    if (ctx->begin_time <= 0 || ctx->end_time <= 0) return nullptr;
    ctx->host_byte_order = test_byte_order();
    ZkdDetermineTimeZone(ctx.get());
    const std::time_t last = reader_noon(ctx->end_time);
    for (std::time_t day = reader_noon(ctx->begin_time); day <= last; day = reader_next_day(day)) {
        const std::string stamp = reader_day_text(day);
        // The first platform of the table with a file of the day; a name
        // that is there but is no file that can be read is kept with why.
        std::string chosen, unusable, why;
        for (int i = 0; chosen.empty() && ZkdPlatformAt(i); ++i) {
            const ZkdPlatform &row = *ZkdPlatformAt(i);
            for (const char *prefix : row.prefixes) {
                if (!prefix || !chosen.empty()) break;
                // The prefix and its upper-case twin.
                std::string upper = prefix;
                for (char &c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
                for (const std::string &p : {std::string(prefix), upper}) {
                    const std::string name = ctx->path + "/" + p + ctx->host + "_" + stamp + ".zkd-1";
                    std::string reason;
                    if (reader_exists(name, &reason)) {
                        chosen = name;
                        break;
                    }
                    if (unusable.empty() && reason != std::strerror(ENOENT)) unusable = name, why = reason;
                }
            }
        }
        if (chosen.empty()) {
            auto entry = std::make_unique<ZkdFileEntry>();
            const ZkdPlatform *plain = ZkdPlatformById(ZKD_PLATFORM_TRU64);
            const std::string prefix = plain ? ZkdPlatformStem(*plain) + "_" : std::string();
            entry->name = unusable.empty() ? ctx->path + "/" + prefix + ctx->host + "_" + stamp + ".zkd-1" : unusable;
            entry->why_not = unusable.empty() ? "not found" : why;
            ctx->file_list.push_back(std::move(entry));
            continue;
        }
        // Every file of the day in order: a collector restart starts .zkd-2.
        const std::string stem = chosen.substr(0, chosen.size() - 1);
        for (int n = 1; n == 1 || reader_exists(stem + std::to_string(n)); ++n) {
            auto entry = std::make_unique<ZkdFileEntry>();
            entry->name = stem + std::to_string(n);
            entry->found = true;
            reader_set_up_entry(ctx.get(), entry.get());
            ctx->file_list.push_back(std::move(entry));
        }
    }
    ctx->current_file = -1;
    ctx->verbose = verbose;
    return ctx;
}

int ZkdOpenContext(ZkdExportContext *ctx) {
    if (!ctx) return -1;
    if (ctx->file) return -2;
    return ZkdOpenNextFile(ctx);
}

int ZkdOpenNextFile(ZkdExportContext *ctx) {
    if (ctx->file) std::fclose(ctx->file);
    ctx->file = nullptr;
    ctx->file_ended = false;
    ctx->current_file_name.clear();
    ctx->file_kinds.clear();
    ctx->file_kinds_known = false;
    for (int i = ctx->current_file + 1; i < static_cast<int>(ctx->file_list.size()); ++i) {
        ZkdFileEntry &entry = *ctx->file_list[static_cast<std::size_t>(i)];
        ctx->current_file = i;
        if (!entry.found) continue;
        std::FILE *f = std::fopen(entry.name.c_str(), "rb");
        if (!f) {
            entry.why_not = std::strerror(errno);
            continue;
        }
        std::setvbuf(f, nullptr, _IOFBF, 1 << 18);
        ctx->file = f;
        ctx->next_offset = 0;
        ctx->current_file_name = entry.name;
        ctx->readers = entry.readers;
        ctx->reader_routines = entry.reader_routines.data();
        ctx->export_routines = entry.export_routines.data();
        return 1;
    }
    ctx->current_file = static_cast<int>(ctx->file_list.size());
    return 0;
}

std::string ZkdUnreadFiles(const ZkdExportContext *ctx) {
    std::string lines;
    for (const auto &entry : ctx->file_list)
        if (!entry->why_not.empty()) lines += "  " + entry->name + ": " + entry->why_not + "\n";
    return lines;
}

int ZkdGetNextRecord(ZkdExportContext *ctx) { return reader_next(ctx, true) == ReadResult::Record ? 1 : 0; }

int ZkdProcessRecord(ZkdExportContext *ctx) {
    if (ctx->record_type < 0) return 0;
    if (ctx->record_type < ZKD_READER_SLOTS && ctx->reader_routines) {
        if (ZkdReaderRoutine routine = ctx->reader_routines[ctx->record_type]) routine(ctx);
    }
    return 1;
}

int ZkdIsConfig(ZkdExportContext *ctx) {
    const ZkdFileEntry *f = ctx->current();
    return f && ctx->record_type == reader_config_type(f->platform) ? 1 : 0;
}

int ZkdIsInterval(ZkdExportContext *ctx) {
    const ZkdFileEntry *f = ctx->current();
    return f && ctx->record_type == reader_interval_type(f->platform) ? 1 : 0;
}

namespace {

// The record just read, kept for later.
void reader_hold(ZkdExportContext *ctx) {
    if (ctx->pending_count == ctx->pending.size()) ctx->pending.emplace_back();
    ZkdExportContext::PendingRecord &p = ctx->pending[ctx->pending_count++];
    p.type = ctx->record_type;
    p.offset = ctx->record_offset;
    p.body.assign(ctx->record.bytes.begin(), ctx->record.bytes.begin() + ctx->record.length);
}

// A kept record back as the record just read. The bytes past a record's
// body are zero (the framing clears them), so only those of the record
// before it that lie past this one's body are cleared.
void reader_restore(ZkdExportContext *ctx, const ZkdExportContext::PendingRecord &p) {
    auto &bytes = ctx->record.bytes;
    const std::size_t length = p.body.size();
    const auto before = static_cast<std::size_t>(std::clamp(ctx->record.length, 0, ZKD_RECORD_ROOM));
    if (before > length)
        std::fill(bytes.begin() + static_cast<long>(length), bytes.begin() + static_cast<long>(before), 0);
    std::copy(p.body.begin(), p.body.end(), bytes.begin());
    ctx->record.length = static_cast<int>(length);
    ctx->record_type = p.type;
    ctx->record_offset = p.offset;
}

// The kinds of data record in the held dump (neither its interval record
// nor a configuration record), sorted, each once.
std::vector<std::int32_t> reader_dump_kinds(const ZkdExportContext *ctx) {
    const ZkdFileEntry *f = ctx->current();
    std::vector<std::int32_t> kinds;
    for (std::size_t i = 1; i < ctx->pending_count; ++i) {
        const std::int32_t type = ctx->pending[i].type;
        if (!f || (type != reader_interval_type(f->platform) && type != reader_config_type(f->platform)))
            kinds.push_back(type);
    }
    std::sort(kinds.begin(), kinds.end());
    kinds.erase(std::unique(kinds.begin(), kinds.end()), kinds.end());
    return kinds;
}

// Whether the held dump, the last of its file, is whole: it holds every
// kind of record the file's earlier dumps held. A whole dump (and any dump
// that is not the last) narrows the kinds to those every dump held.
bool reader_dump_whole(ZkdExportContext *ctx, bool last_of_file) {
    const std::vector<std::int32_t> kinds = reader_dump_kinds(ctx);
    if (last_of_file && ctx->file_kinds_known &&
        !std::includes(kinds.begin(), kinds.end(), ctx->file_kinds.begin(), ctx->file_kinds.end())) {
        const std::string detail = std::to_string(kinds.size()) + " of its " + std::to_string(ctx->file_kinds.size()) +
                                   " kinds of records";
        LibMessage("ZKD_PARTIAL_DUMP", ctx->current_file_name.c_str(), detail.c_str());
        return false;
    }
    if (kinds.empty()) return true;   // the interval record alone is not a dump
    if (!ctx->file_kinds_known) {
        ctx->file_kinds = kinds;
        ctx->file_kinds_known = true;
    } else {
        std::vector<std::int32_t> common;
        std::set_intersection(ctx->file_kinds.begin(), ctx->file_kinds.end(), kinds.begin(), kinds.end(),
                              std::back_inserter(common));
        ctx->file_kinds.swap(common);
    }
    return true;
}

}  // namespace

// An interval is the interval record and the records after it up to the next
// interval record or the end of its file; records that stand before a file's
// first interval record (version, headers, configuration) join that first
// interval. The records of an interval are read whole before any is
// handed on: the last dump of a file that lacks a kind of record its
// file's earlier dumps held was cut short (its collector killed or out of
// disk space) and is left out with a warning, as the analyzer does.
int ZkdGetNextInterval(ZkdExportContext *ctx) {
    for (;;) {
        ZkdFreeLists(ctx);
        if (ctx->damaged) return 0;
        int handed = 0;
        if (ctx->held_interval) {
            ctx->held_interval = false;
            ctx->record = ctx->held_record;
            ctx->record_type = ctx->held_type;
            ctx->record_offset = ctx->held_offset;
        } else {
            // The head of the next file up to its first interval record.
            for (;;) {
                const ReadResult r = reader_next(ctx, true);
                if (r != ReadResult::Record) return 0;
                if (ZkdIsInterval(ctx)) break;
                ZkdProcessRecord(ctx);
                if (ctx->damaged) return 0;
                ++handed;
            }
        }
        // The interval record and the records of the interval, up to the
        // next interval record of the file.
        ctx->pending_count = 0;
        reader_hold(ctx);
        bool last_of_file = false;
        for (;;) {
            const ReadResult r = reader_next(ctx, false);
            if (r == ReadResult::Damaged) return 0;
            if (r == ReadResult::FileEnd) {
                last_of_file = true;
                break;
            }
            if (ZkdIsInterval(ctx)) {
                ctx->held_interval = true;
                ctx->held_record = ctx->record;
                ctx->held_type = ctx->record_type;
                ctx->held_offset = ctx->record_offset;
                break;
            }
            reader_hold(ctx);
        }
        if (!reader_dump_whole(ctx, last_of_file)) continue;
        for (std::size_t i = 0; i < ctx->pending_count; ++i) {
            reader_restore(ctx, ctx->pending[i]);
            ZkdProcessRecord(ctx);
            if (ctx->damaged) return 0;
            handed += i > 0;
        }
        if (ctx->verbose) std::printf("interval: %d:  processed %d  \n", ctx->interval_count, handed);
        return 1;
    }
}

int ZkdFreeLists(ZkdExportContext *ctx) {
    for (ZkdList *list : {&ctx->config_list, &ctx->sysstat_list, &ctx->cpu_list, &ctx->cpu_peak_list,
                          &ctx->processor_list, &ctx->processor_peak_list, &ctx->memory_list, &ctx->interval_list,
                          &ctx->process_list, &ctx->lpar_list, &ctx->network_list, &ctx->metric_list, &ctx->disk_list,
                          &ctx->device_list, &ctx->controller_list, &ctx->filesys_list, &ctx->nic_list, &ctx->hba_list})
        list->clear();
    return 1;
}

int ZkdCloseContext(ZkdExportContext *ctx) {
    if (!ctx) return -1;
    if (ctx->file) std::fclose(ctx->file);
    ctx->file = nullptr;
    ZkdFreeLists(ctx);
    ctx->sysstat_peak_list.clear();
    ctx->ip_list.clear();
    ctx->tcp_list.clear();
    ctx->udp_list.clear();
    return 1;
}

void export_record_damaged(ZkdExportContext *ctx, const char *what) {
    if (ctx->damaged) return;
    std::fprintf(stderr, "%s: damaged record of type %d at offset %ld: %s\n", ctx->current_file_name.c_str(),
                 ctx->record_type, ctx->record_offset, what);
    ctx->damaged = true;
}
