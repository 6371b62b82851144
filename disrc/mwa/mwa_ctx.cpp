// The conversion context: the period and host, one file set per day, the
// open files of the day being converted, the per-interval record chains and
// the time values the readers use.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "di_driver.h"
#include "lib_memory.h"
#include "lib_wholefile.h"
#include "mwa_convert.h"
#include "zkd_format.h"
#include "zkd_platform.h"

namespace {

// Null and empty text both give an empty string of their own. Only the n characters are copied, so
// the terminator rests on LibValloc handing out zeroed memory. The copy is released with LibVfree.
char *ctx_copy(const char *text) {
    const std::size_t n = text ? std::strlen(text) : 0;
    auto *copy = static_cast<char *>(LibValloc(n + 1));
    if (n) std::memcpy(copy, text, n);
    return copy;
}

// The export and output prefixes of the family the platform flags choose.
struct CtxPrefixes {
    // The stem with _mwa added, used for the export files that are read.
    std::string exportPrefix;
    // The bare stem, used for the file that is written.
    std::string outputPrefix;
};

// Both prefixes come from one platform row, so input and output names cannot end up with different
// families.
CtxPrefixes ctx_prefixes() {
    // The first flag that is set wins, in this order, and HP-UX is what remains when none is.
    const int code = solaris ? MWA_PLATFORM_SUN : aix ? MWA_PLATFORM_AIX : is_linux ? MWA_PLATFORM_LINUX : MWA_PLATFORM_HPUX;
    const ZkdPlatform *row = ZkdPlatformByMwaCode(code);
    // Without a row the stem is empty: the export prefix is then just _mwa and the output prefix
    // is empty.
    const std::string stem = row ? ZkdPlatformStem(*row) : "";
    return {stem + "_mwa", stem};
}

// A name of the day's set; null when it does not fit the name buffer.
char *ctx_name(const char *dir, const char *prefix, const char *host, const char *day, const char *extension) {
    char name[MWA_NAME_SIZE];
    const int n = std::snprintf(name, sizeof name, "%s/%s_%s_%s.%s", dir, prefix, host, day, extension);
    // snprintf returns the length it needed, so a value equal to the buffer size already means a
    // cut name. Such a name is refused, because it could match a different file.
    if (n < 0 || n >= static_cast<int>(sizeof name)) return nullptr;
    return ctx_copy(name);
}

// The list has to cover every name that ctx_new_set allocates; a name added there must be added
// here or it leaks. Some may still be null, since a half-built set is dropped through this
// function too.
void ctx_free_set(MWA_FILE_SET *set) {
    for (char **name : {&set->global, &set->volume, &set->network, &set->disk, &set->process, &set->config,
                        &set->output, &set->processor, &set->gmt, &set->outputDir})
        LibVfree(name);
    LibVfree(&set);
}

void ctx_free_sets(MWA_CONTEXT *ctx) {
    while (MWA_FILE_SET *set = ctx->fileSets) {
        // The head moves on before the set is freed, because its next pointer is gone afterwards.
        ctx->fileSets = set->next;
        ctx_free_set(set);
    }
    // It pointed into the list just freed.
    ctx->current = nullptr;
}

// Local midnight of the day of `t`, and of `days` days later.
std::time_t ctx_midnight(std::time_t t, int days) {
    std::tm tm{};
    localtime_r(&t, &tm);
    tm.tm_hour = tm.tm_min = tm.tm_sec = 0;
    // mktime carries an overflowing day into the next month, so 31 January plus one day becomes 1
    // February.
    tm.tm_mday += days;
    // mktime decides about summer time for the new date. A local day can last 23 or 25 hours,
    // which adding 86400 seconds would get wrong.
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

// One day's set; null when a name does not fit.
MWA_FILE_SET *ctx_new_set(const MWA_CONTEXT *ctx, const char *outputDir, std::time_t dayStart) {
    // The set and its names belong to the caller, who links it into the context; ctx_free_sets
    // releases them.
    auto *set = static_cast<MWA_FILE_SET *>(LibValloc(sizeof(MWA_FILE_SET)));
    set->dayStart = dayStart;
    // An exclusive bound: the converter stops the day's windows when the start reaches it.
    set->nextDayStart = ctx_midnight(dayStart, 1);
    std::tm tm{};
    localtime_r(&dayStart, &tm);
    // Gives a form such as 2024Mar05. The month abbreviation follows the current locale.
    std::strftime(set->day, sizeof set->day, "%Y%b%d", &tm);
    set->outputDir = ctx_copy(outputDir);
    const CtxPrefixes p = ctx_prefixes();
    struct Slot {
        char **name;
        const char *extension;
    };
    // The eight inputs differ only in their extension; directory, prefix, host and day are shared.
    const Slot slots[] = {{&set->global, "gbl"},    {&set->process, "prc"}, {&set->disk, "dsk"},
                          {&set->network, "net"},   {&set->volume, "vol"},  {&set->config, "cfg"},
                          {&set->processor, "cpu"}, {&set->gmt, "gmt"}};
    // A failed name does not stop the loop. The result is judged once, after the output name has
    // been tried as well.
    bool ok = true;
    for (const Slot &s : slots) {
        *s.name = ctx_name(ctx->exportDir, p.exportPrefix.c_str(), ctx->host, set->day, s.extension);
        ok = ok && *s.name;
    }
    // Unlike the inputs, this lies in the output directory and carries the prefix without _mwa.
    set->output = ctx_name(outputDir, p.outputPrefix.c_str(), ctx->host, set->day, "zkd-1");
    if (!ok || !set->output) {
        ctx_free_set(set);
        return nullptr;
    }
    return set;
}

// The stream is cleared after closing, so the same entry can be closed again, as happens when the
// context is closed after its last file.
void ctx_close(MwaOpenFile &file) {
    if (file.stream) std::fclose(file.stream);
    file.stream = nullptr;
    LibVfree(&file.name);
}

// An output file that was not finished is removed.
void ctx_drop_output(MWA_CONTEXT *ctx) {
    // The output is a C++ object made with new, so it needs delete and not LibVfree. Deleting a
    // null pointer does nothing.
    delete ctx->output;
    ctx->output = nullptr;
}

// A file that does not open is reported and leaves the stream null; whether that matters is for
// the caller to decide. The entry must be closed beforehand, or its old stream would be lost.
void ctx_open(MwaOpenFile &file, const char *name, bool comma) {
    file.stream = name ? std::fopen(name, "r") : nullptr;
    if (file.stream) {
        file.name = ctx_copy(name);
        return;
    }
    std::printf(comma ? "Open Failed, (%s) %s\n" : "Open Failed (%s) %s\n", name ? name : "", std::strerror(errno));
}

// A temporary file beside the day's output (LibWholeFile).
void ctx_open_output(MWA_CONTEXT *ctx, const char *target) {
    // The pointer keeps ownership until the file is open. On failure the object lives just long
    // enough for its error text to be printed and ctx->output stays null, which the converter
    // tests for.
    auto output = std::make_unique<LibWholeFile>();
    if (target && output->Open(target)) {
        ctx->output = output.release();
        return;
    }
    std::printf("Open Failed, (%s) %s\n", target ? target : "", output->error_text());
}

// Frees every record from the given one on and leaves the caller's pointer null. It works for any
// record type with a next member.
template <typename R> void ctx_free_chain(R **chain) {
    if (!chain) return;
    while (R *r = *chain) {
        *chain = r->next;
        LibVfree(&r);
    }
}

// The heads hold their records untyped, so the type must be named here to follow the chain.
// MwaFreeList alone would free only the first record of each head.
template <typename R> void ctx_free_kind(MWA_RECORD_HEAD **heads) {
    if (!heads) return;
    for (MWA_RECORD_HEAD *h = *heads; h; h = h->next) {
        auto *records = static_cast<R *>(h->records);
        ctx_free_chain(&records);
        // Cleared so that MwaFreeList does not free the same records again.
        h->records = nullptr;
    }
    MwaFreeList(heads);
}

} // namespace

// Reads a form such as 05-Mar-2024:14:30 as local time. Null, empty or unmatched text gives -1;
// text after the minutes is ignored.
std::time_t MwaCvtVMSTimeStr(const char *text) {
    if (!text || !*text) return -1;
    std::tm tm{};
    const char *rest = strptime(text, "%d-%b-%Y:%H:%M", &tm);
    if (!rest) return -1;
    tm.tm_sec = 0;
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

// The stamp holds local wall-clock time counted as if it were UTC. It is split into fields as UTC
// and put together again as local time: 36000 means 10:00, which two hours east of UTC is really
// 28800.
std::int64_t MwaStampToTime(std::int64_t stamp) {
    const std::time_t wall = static_cast<std::time_t>(stamp);
    std::tm tm{};
    if (!gmtime_r(&wall, &tm)) return stamp;
    tm.tm_isdst = -1;
    const std::time_t t = std::mktime(&tm);
    // A time that cannot be converted is returned as it came, so the caller gets no separate error
    // value.
    return t == static_cast<std::time_t>(-1) ? stamp : static_cast<std::int64_t>(t);
}

// Both values describe the present moment and not the period being converted.
int MwaDetermineTimeZone(MWA_CONTEXT *ctx) {
    if (!ctx) return 0;
    const std::time_t now = std::time(nullptr);
    std::tm local{}, utc{};
    if (!localtime_r(&now, &local) || !gmtime_r(&now, &utc)) return 0;
    ctx->summerTime = local.tm_isdst > 0 ? 1 : 0;
    utc.tm_isdst = 0;
    // The UTC fields are read back as if they were local standard time, and the difference is the
    // offset in seconds. One hour east of UTC mktime returns a value 3600 too small, which gives
    // +3600. Summer time is kept out and held in summerTime.
    ctx->gmtOffset = static_cast<std::int32_t>(now - std::mktime(&utc));
    return 1;
}

// Builds the list of days and opens no file. On success the caller owns the context and ends it
// with MwaCloseContext; on failure 0 is returned and *out is left untouched.
int MwaCreateContext(MWA_CONTEXT **out, const char *exportDir, const char *outputDir, const char *host,
                     const char *start, const char *end, int verbose) {
    if (!out) return 0;
    if (verbose) {
        std::printf("Create MWA contxt Path: %s\n", exportDir ? exportDir : "");
        std::printf("Create MWA contxt Host: %s\n", host ? host : "");
    }
    const std::time_t from = MwaCvtVMSTimeStr(start), to = MwaCvtVMSTimeStr(end);
    // Tested before anything is allocated, so there is nothing to release.
    if (from == -1 || to == -1) return 0;
    auto *ctx = static_cast<MWA_CONTEXT *>(LibValloc(sizeof(MWA_CONTEXT)));
    ctx->verbose = verbose;
    ctx->exportDir = ctx_copy(exportDir ? exportDir : ".");
    ctx->host = ctx_copy(host);
    ctx->periodStart = from;
    ctx->periodEnd = to;
    ctx->byteOrder = test_byte_order();
    ctx->platform = MWA_PLATFORM_HPUX;
    MwaDetermineTimeZone(ctx);

    // Appending at the tail keeps the days in date order, which MwaOpenNextFile relies on.
    MWA_FILE_SET **tail = &ctx->fileSets;
    // One set for each calendar day the period touches: 5 March 22:00 to 7 March 01:00 gives
    // three. An end at exactly midnight still includes the day that begins there, and a start
    // after the end gives no set at all.
    for (std::time_t day = ctx_midnight(from, 0); from <= to && day <= to; day = ctx_midnight(day, 1)) {
        MWA_FILE_SET *set = ctx_new_set(ctx, outputDir ? outputDir : ".", day);
        if (!set) {
            // Also frees the sets linked so far, as each was added to the context at once.
            MwaCloseContext(ctx);
            return 0;
        }
        if (verbose) {
            std::printf("mwa gbl file:  %s\n", set->global);
            std::printf("mwa prc file:  %s \n", set->process);
            std::printf("mwa dsk file:  %s \n", set->disk);
            std::printf("mwa net file:  %s \n", set->network);
            std::printf("Create MWA contxt OutFile: %s\n", set->output);
        }
        *tail = set;
        tail = &set->next;
    }
    // Null means that no day has been opened, so the first MwaOpenNextFile takes the head of the
    // list.
    ctx->current = nullptr;
    *out = ctx;
    return 1;
}

// Returns -1 without a context and -2 when a global file is already open; otherwise the result is
// that of MwaOpenNextFile.
int MwaOpenContext(MWA_CONTEXT *ctx) {
    if (!ctx) return -1;
    if (ctx->global.stream) return -2;
    return MwaOpenNextFile(ctx);
}

// Moves to the next day and swaps the open files for that day's. It returns 1 when the global file
// is open and 0 when there is no further day or that file is missing.
int MwaOpenNextFile(MWA_CONTEXT *ctx) {
    if (!ctx) return 0;
    // After the last day current becomes null, the same state as before the first, so a caller
    // must stop at the first 0 or the list begins again.
    ctx->current = ctx->current ? ctx->current->next : ctx->fileSets;
    for (MwaOpenFile *f : {&ctx->global, &ctx->process, &ctx->volume, &ctx->disk, &ctx->config, &ctx->network,
                           &ctx->processor, &ctx->gmt})
        ctx_close(*f);
    // The converter has to commit a finished day before it asks for the next, because an output
    // still uncommitted is removed here.
    ctx_drop_output(ctx);
    const MWA_FILE_SET *set = ctx->current;
    if (!set) return 0;
    ctx_open(ctx->global, set->global, false);
    ctx_open(ctx->disk, set->disk, false);
    ctx_open(ctx->network, set->network, false);
    ctx_open(ctx->config, set->config, false);
    ctx_open(ctx->process, set->process, false);
    ctx_open(ctx->volume, set->volume, false);
    ctx_open(ctx->processor, set->processor, true);
    ctx_open_output(ctx, set->output);
    // Only the global file decides the result. The other inputs may be missing and then have a
    // null stream, and the output is checked by the caller.
    return ctx->global.stream ? 1 : 0;
}

// Releases everything the context owns and then the context itself. The pointer comes by value, so
// the caller's copy must not be used afterwards.
int MwaCloseContext(MWA_CONTEXT *ctx) {
    if (!ctx) return -1;
    for (MwaOpenFile *f : {&ctx->global, &ctx->process, &ctx->volume, &ctx->disk, &ctx->config, &ctx->network,
                           &ctx->processor, &ctx->gmt})
        ctx_close(*f);
    ctx_drop_output(ctx);
    MwaFreeContext(ctx);
    // The configuration has to be freed separately, because MwaFreeLists leaves it out.
    ctx_free_kind<MWA_CONFIG_RECORD>(&ctx->configHeads);
    ctx_free_sets(ctx);
    LibVfree(&ctx);
    return 1;
}

// Releases the names and the interval chains but neither the day sets nor the context itself,
// which MwaCloseContext handles afterwards.
int MwaFreeContext(MWA_CONTEXT *ctx) {
    if (!ctx) return 0;
    LibVfree(&ctx->host);
    LibVfree(&ctx->exportDir);
    MwaFreeLists(ctx);
    return 1;
}

// Runs before each new interval is read. The configuration chain is left alone on purpose of
// scope: it is read once a day and has to outlast the day's intervals.
int MwaFreeLists(MWA_CONTEXT *ctx) {
    if (!ctx) return 0;
    ctx_free_kind<MWA_GLOBAL_RECORD>(&ctx->globalHeads);
    ctx_free_kind<MWA_PROCESS_RECORD>(&ctx->processHeads);
    ctx_free_kind<MWA_DISK_RECORD>(&ctx->diskHeads);
    ctx_free_kind<MWA_VOLUME_RECORD>(&ctx->volumeHeads);
    ctx_free_kind<MWA_NETWORK_RECORD>(&ctx->networkHeads);
    ctx_free_kind<MWA_CPU_RECORD>(&ctx->cpuHeads);
    return 1;
}

// Frees each head with its records as one block. Records chained behind the first must have been
// freed before, as ctx_free_kind does.
void MwaFreeList(MWA_RECORD_HEAD **heads) {
    if (!heads) return;
    while (MWA_RECORD_HEAD *h = *heads) {
        *heads = h->next;
        LibVfree(&h->records);
        LibVfree(&h);
    }
}

// This and the six that follow free the whole chain from the given record on, not just that
// record.
void MwaFreeGlobal(MWA_GLOBAL_RECORD **chain) { ctx_free_chain(chain); }
void MwaFreeProcess(MWA_PROCESS_RECORD **chain) { ctx_free_chain(chain); }
void MwaFreeDisk(MWA_DISK_RECORD **chain) { ctx_free_chain(chain); }
void MwaFreeVolume(MWA_VOLUME_RECORD **chain) { ctx_free_chain(chain); }
void MwaFreeNetwork(MWA_NETWORK_RECORD **chain) { ctx_free_chain(chain); }
void MwaFreeCpu(MWA_CPU_RECORD **chain) { ctx_free_chain(chain); }
void MwaFreeConfig(MWA_CONFIG_RECORD **chain) { ctx_free_chain(chain); }

// ---- Offered operations ----------------------------------------------------------

int MwaAllocateEntry(MWA_RECORD_HEAD **entry, std::size_t recordSize) {
    if (!entry) return 0;
    *entry = static_cast<MWA_RECORD_HEAD *>(LibValloc(sizeof(MWA_RECORD_HEAD)));
    (*entry)->records = LibValloc(recordSize > 0 ? recordSize : 1);
    return 1;
}

int MwaIsInterval(MWA_CONTEXT *) { return 0; }

int MwaInitializeReaderRoutines(void **table, const std::int32_t *platform) {
    // The table needs room for three entries. For another platform, or a null argument, it is left
    // as it was and the result is still 1.
    if (table && platform && *platform == MWA_PLATFORM_HPUX) {
        // The order is global, disk, process. The entries are stored untyped and must be cast back
        // to their function type before a call.
        table[0] = reinterpret_cast<void *>(&mwa_read_global_hp);
        table[1] = reinterpret_cast<void *>(&mwa_read_disk_hp);
        table[2] = reinterpret_cast<void *>(&mwa_read_process_hp);
    }
    return 1;
}

int MwaDetermineDatafilePlatform(const char *fileName, std::int32_t *platform, std::int32_t *byteOrder) {
    // The platform row of the base name; the order is 1 for big-endian files.
    const ZkdPlatform *row = ZkdPlatformOfName(fileName);
    // A row without an MWA code counts as unknown, just like no row.
    const bool known = row && row->mwaCode != 0;
    if (platform) *platform = known ? row->mwaCode : 0;
    // An order of 0 stands for little-endian and for unknown alike; the platform value tells the
    // two apart.
    if (byteOrder) *byteOrder = known && row->order == ZKD_BIG_ENDIAN ? 1 : 0;
    return 1;
}

int MwaDetermineVariableSizes(std::int32_t *sizes) {
    if (!sizes) return 0;
    const std::int32_t values[] = {1, 2, 4, 4, 8, 4, 8, 0};
    // Eight 32-bit values are written, so the caller's array must have room for all of them.
    std::memcpy(sizes, values, sizeof values);
    return 1;
}

int MwaInitializeExportRoutines(MWA_CONTEXT *) { return 1; }

int MwaExportInterval(MWA_CONTEXT *ctx, FILE *stream) {
    // An open day is required even though its set is not read here; the output comes from the
    // chains alone.
    if (!ctx || !ctx->current || !stream) return 0;
    // Only the first head's records are printed. That covers the interval, since the converter
    // pushes one head of each kind after clearing the old ones.
    auto chain = [](MWA_RECORD_HEAD *heads) { return heads ? heads->records : nullptr; };
    for (auto *r = static_cast<MWA_GLOBAL_RECORD *>(chain(ctx->globalHeads)); r; r = r->next)
        std::fprintf(stream, "%s,%ld,%ld,%5.2f,%ld,%5.2f,%5.2f,%5.2f,%5.2f,%5.2f\n", r->tag,
                     static_cast<long>(r->stamp), static_cast<long>(r->gbl_03), r->gbl_04, static_cast<long>(r->gbl_05),
                     r->gbl_06, r->gbl_07, r->gbl_08, r->gbl_09, r->gbl_10);
    // Two blank lines end each block. They are written for an empty block as well, so the seven
    // blocks can be told apart by position.
    std::fputs("\n\n", stream);
    for (auto *r = static_cast<MWA_PROCESS_RECORD *>(chain(ctx->processHeads)); r; r = r->next)
        std::fprintf(stream, "%s,%ld,%ld,%ld,%ld\n", r->tag, static_cast<long>(r->stamp), static_cast<long>(r->prc_03),
                     static_cast<long>(r->prc_04), static_cast<long>(r->prc_05));
    std::fputs("\n\n", stream);
    for (auto *r = static_cast<MWA_DISK_RECORD *>(chain(ctx->diskHeads)); r; r = r->next)
        std::fprintf(stream, "%s,%ld,%ld,%ld,%s\n", r->tag, static_cast<long>(r->stamp), static_cast<long>(r->dsk_03),
                     static_cast<long>(r->dsk_04), r->dsk_05);
    std::fputs("\n\n", stream);
    for (auto *r = static_cast<MWA_VOLUME_RECORD *>(chain(ctx->volumeHeads)); r; r = r->next)
        std::fprintf(stream, "%s,%ld,%ld,%s,%s\n", r->tag, static_cast<long>(r->stamp), static_cast<long>(r->vol_03),
                     r->vol_04, r->vol_05);
    std::fputs("\n\n", stream);
    for (auto *r = static_cast<MWA_NETWORK_RECORD *>(chain(ctx->networkHeads)); r; r = r->next)
        std::fprintf(stream, "%s,%ld,%ld,%s,%ld\n", r->tag, static_cast<long>(r->stamp), static_cast<long>(r->net_03),
                     r->net_04, static_cast<long>(r->net_05));
    std::fputs("\n\n", stream);
    // These records come from the day's configuration and repeat unchanged for every interval
    // exported that day.
    for (auto *r = static_cast<MWA_CONFIG_RECORD *>(chain(ctx->configHeads)); r; r = r->next)
        std::fprintf(stream, "%s,%ld,%s,%s,%s\n", r->tag, static_cast<long>(r->stamp), r->cfg_03, r->cfg_04, r->cfg_06);
    std::fputs("\n\n", stream);
    for (auto *r = static_cast<MWA_CPU_RECORD *>(chain(ctx->cpuHeads)); r; r = r->next)
        std::fprintf(stream, "%s,%ld,%ld,%5.2f,%5.2f\n", r->tag, static_cast<long>(r->stamp),
                     static_cast<long>(r->cpu_03), r->cpu_05, r->cpu_06);
    std::fputs("\n\n", stream);
    return 1;
}
