// The export file set's readers: per interval, the lines of each file whose
// time falls in the window become records of the kind, linked in front of
// the kind's current chain (so a chain holds its lines newest first).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <string_view>

#include "lib_memory.h"
#include "lib_message.h"
#include "mwa_convert.h"
#include "mwa_lines.h"

namespace {

// The head the readers add to; one is pushed when the kind has none.
MWA_RECORD_HEAD *read_head(MWA_RECORD_HEAD **heads) {
    if (!*heads) *heads = static_cast<MWA_RECORD_HEAD *>(LibValloc(sizeof(MWA_RECORD_HEAD)));
    return *heads;
}

// Tokenizes the line into a new record and links it in front of the current
// chain: 1. A line of another tag adds nothing: 0. A line of the kind that
// the tokenizer refuses (fewer fields than its layout, a disk without a
// name) or that holds a value too large for its field adds nothing: -1.
template <typename R, typename Tokenize> int read_into(MWA_RECORD_HEAD **heads, Tokenize tokenize) {
    auto *record = static_cast<R *>(LibValloc(sizeof(R)));
    const int whole = tokenize(record);
    if (record->tag[0] == '\0') {
        LibVfree(&record);
        return 0;
    }
    if (whole != 1 || MwaTokenOverflow()) {
        LibVfree(&record);
        return -1;
    }
    MWA_RECORD_HEAD *head = read_head(heads);
    record->next = static_cast<R *>(head->records);
    head->records = record;
    return 1;
}

// Reads the lines of the window from the file (after its two heading lines).
// A line that cannot be read as its kind is left out with a warning naming
// the file and the line; it never becomes figures.
int read_window(MWA_CONTEXT *ctx, const MwaOpenFile &open, int (*reader)(MWA_CONTEXT *, const char *)) {
    FILE *file = open.stream;
    if (!ctx || !file) return 0;
    std::rewind(file);
    std::string line;
    long number = 0;
    for (int i = 0; i < 2 && MwaReadLine(file, line); ++i) ++number;
    int found = 0;
    const char *name = open.name ? open.name : "";
    // Every window reads the file again: a line without a time of its own
    // is warned of once per file of the conversion.
    static const MWA_CONTEXT *warned_for = nullptr;
    static std::map<std::string, std::set<long>> warned;
    if (warned_for != ctx) {
        warned_for = ctx;
        warned.clear();
    }
    std::set<long> &warned_lines = warned[name];
    while (MwaReadLine(file, line)) {
        ++number;
        const std::string where = std::to_string(number);
        if (MwaLineHasNul(line)) {
            if (warned_lines.insert(number).second)
                LibMessage("MWA_BAD_LINE", where.c_str(), name, "holds a NUL byte");
            continue;
        }
        if (!is_within_time(line.c_str(), ctx->windowStart, ctx->windowEnd)) continue;
        found = 1;
        if (reader(ctx, line.c_str()) < 0)
            LibMessage("MWA_BAD_LINE", where.c_str(), name,
                       MwaTokenOverflow() ? "holds a value too large for its field"
                                          : "lacks fields of its layout");
    }
    return found;
}

} // namespace

int is_within_time(const char *line, std::int64_t start, std::int64_t end) {
    std::int64_t stamp = 0;
    if (!line || !MwaLineStamp(line, &stamp)) return 0;
    const std::int64_t s = MwaStampToTime(stamp);
    return start <= s && s <= end ? 1 : 0;
}

int mwa_read_global_hp(MWA_CONTEXT *ctx, const char *line) {
    if (!ctx) return 0;
    return read_into<MWA_GLOBAL_RECORD>(&ctx->globalHeads,
                                        [&](MWA_GLOBAL_RECORD *r) { return mwa_tokenize_global_hp(ctx, line, r); });
}

int mwa_read_process_hp(MWA_CONTEXT *ctx, const char *line) {
    if (!ctx) return 0;
    return read_into<MWA_PROCESS_RECORD>(&ctx->processHeads, [&](MWA_PROCESS_RECORD *r) {
        if (ctx->platform == MWA_PLATFORM_SUN) return mwa_tokenize_process_sun(ctx, line, r);
        if (ctx->platform == MWA_PLATFORM_AIX) return mwa_tokenize_process_aix(ctx, line, r);
        return mwa_tokenize_process_hp(ctx, line, r);
    });
}

int mwa_read_disk_hp(MWA_CONTEXT *ctx, const char *line) {
    if (!ctx) return 0;
    return read_into<MWA_DISK_RECORD>(&ctx->diskHeads, [&](MWA_DISK_RECORD *r) {
        const int whole = mwa_tokenize_disk_hp(ctx, line, r, ctx->platform);
        if (char *blank = std::strchr(r->dsk_05, ' ')) *blank = '\0';
        return whole;
    });
}

int mwa_read_network_hp(MWA_CONTEXT *ctx, const char *line) {
    if (!ctx) return 0;
    return read_into<MWA_NETWORK_RECORD>(&ctx->networkHeads,
                                         [&](MWA_NETWORK_RECORD *r) { return mwa_tokenize_network_hp(ctx, line, r); });
}

// AIX volume lines have no layout: they give no record.
int mwa_read_volume_hp(MWA_CONTEXT *ctx, const char *line) {
    if (!ctx) return 0;
    return read_into<MWA_VOLUME_RECORD>(&ctx->volumeHeads, [&](MWA_VOLUME_RECORD *r) {
        if (ctx->platform == MWA_PLATFORM_HPUX) return mwa_tokenize_volume_hp(ctx, line, r);
        if (ctx->platform == MWA_PLATFORM_SUN) return mwa_tokenize_volume_sun(ctx, line, r);
        return 1;   // AIX volume lines have no layout: no record (no tag)
    });
}

int mwa_read_cpu_hp(MWA_CONTEXT *ctx, const char *line) {
    if (!ctx) return 0;
    return read_into<MWA_CPU_RECORD>(&ctx->cpuHeads, [&](MWA_CPU_RECORD *r) { return mwa_tokenize_cpu_hp(ctx, line, r); });
}

// The line decides the source system; a line read with another system's
// layout is read again with its own.
int mwa_read_config_hp(MWA_CONTEXT *ctx, const char *line) {
    if (!ctx) return 0;
    return read_into<MWA_CONFIG_RECORD>(&ctx->configHeads, [&](MWA_CONFIG_RECORD *r) {
        const std::int32_t before = ctx->platform;
        int whole = mwa_tokenize_config_hp(ctx, line, r);
        if (r->tag[0] == '\0') return whole;
        if (const int family = MwaFamilyOfSystem(r->cfg_06)) ctx->platform = family;
        if (ctx->platform != before) {
            *r = MWA_CONFIG_RECORD{};
            whole = mwa_tokenize_config_hp(ctx, line, r);
        }
        return whole;
    });
}

int mwa_create_global_records(MWA_CONTEXT *ctx) {
    return ctx ? read_window(ctx, ctx->global, mwa_read_global_hp) : 0;
}
int mwa_create_process_records(MWA_CONTEXT *ctx) {
    return ctx ? read_window(ctx, ctx->process, mwa_read_process_hp) : 0;
}
int mwa_create_disk_records(MWA_CONTEXT *ctx) { return ctx ? read_window(ctx, ctx->disk, mwa_read_disk_hp) : 0; }
int mwa_create_network_records(MWA_CONTEXT *ctx) {
    return ctx ? read_window(ctx, ctx->network, mwa_read_network_hp) : 0;
}
int mwa_create_volume_records(MWA_CONTEXT *ctx) {
    return ctx ? read_window(ctx, ctx->volume, mwa_read_volume_hp) : 0;
}
int mwa_create_cpu_records(MWA_CONTEXT *ctx) {
    return ctx ? read_window(ctx, ctx->processor, mwa_read_cpu_hp) : 0;
}

int mwa_create_config_records(MWA_CONTEXT *ctx) {
    if (!ctx || !ctx->config.stream) return 0;
    std::rewind(ctx->config.stream);
    std::string line;
    for (int i = 0; i < 3; ++i)
        if (!MwaReadLine(ctx->config.stream, line)) line.clear();
    mwa_read_config_hp(ctx, line.c_str());
    return 1;
}
