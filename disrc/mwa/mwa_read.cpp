// The export file set's readers: per interval, the lines of each file whose
// time falls in the window become records of the kind, linked in front of
// the kind's current chain (so a chain holds its lines newest first).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "lib_memory.h"
#include "mwa_convert.h"
#include "mwa_lines.h"

namespace {

// The head the readers add to; one is pushed when the kind has none.
MWA_RECORD_HEAD *read_head(MWA_RECORD_HEAD **heads) {
    if (!*heads) *heads = static_cast<MWA_RECORD_HEAD *>(LibValloc(sizeof(MWA_RECORD_HEAD)));
    return *heads;
}

// Tokenizes the line into a new record and links it in front of the current
// chain; a line of another tag adds nothing.
template <typename R, typename Tokenize> int read_into(MWA_RECORD_HEAD **heads, Tokenize tokenize) {
    auto *record = static_cast<R *>(LibValloc(sizeof(R)));
    tokenize(record);
    if (record->tag[0] == '\0') {
        LibVfree(&record);
        return 0;
    }
    MWA_RECORD_HEAD *head = read_head(heads);
    record->next = static_cast<R *>(head->records);
    head->records = record;
    return 1;
}

// Reads the lines of the window from the file (after its two heading lines).
int read_window(MWA_CONTEXT *ctx, FILE *file, int (*reader)(MWA_CONTEXT *, const char *)) {
    if (!ctx || !file) return 0;
    std::rewind(file);
    std::string line;
    for (int i = 0; i < 2 && MwaReadLine(file, line); ++i) {
    }
    int found = 0;
    while (MwaReadLine(file, line)) {
        if (!is_within_time(line.c_str(), ctx->windowStart, ctx->windowEnd)) continue;
        found = 1;
        reader(ctx, line.c_str());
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
                                        [&](MWA_GLOBAL_RECORD *r) { mwa_tokenize_global_hp(ctx, line, r); });
}

int mwa_read_process_hp(MWA_CONTEXT *ctx, const char *line) {
    if (!ctx) return 0;
    return read_into<MWA_PROCESS_RECORD>(&ctx->processHeads, [&](MWA_PROCESS_RECORD *r) {
        if (ctx->platform == MWA_PLATFORM_SUN)
            mwa_tokenize_process_sun(ctx, line, r);
        else if (ctx->platform == MWA_PLATFORM_AIX)
            mwa_tokenize_process_aix(ctx, line, r);
        else
            mwa_tokenize_process_hp(ctx, line, r);
    });
}

int mwa_read_disk_hp(MWA_CONTEXT *ctx, const char *line) {
    if (!ctx) return 0;
    return read_into<MWA_DISK_RECORD>(&ctx->diskHeads, [&](MWA_DISK_RECORD *r) {
        mwa_tokenize_disk_hp(ctx, line, r, ctx->platform);
        if (char *blank = std::strchr(r->dsk_05, ' ')) *blank = '\0';
    });
}

int mwa_read_network_hp(MWA_CONTEXT *ctx, const char *line) {
    if (!ctx) return 0;
    return read_into<MWA_NETWORK_RECORD>(&ctx->networkHeads,
                                         [&](MWA_NETWORK_RECORD *r) { mwa_tokenize_network_hp(ctx, line, r); });
}

// AIX volume lines have no layout: they give no record.
int mwa_read_volume_hp(MWA_CONTEXT *ctx, const char *line) {
    if (!ctx) return 0;
    return read_into<MWA_VOLUME_RECORD>(&ctx->volumeHeads, [&](MWA_VOLUME_RECORD *r) {
        if (ctx->platform == MWA_PLATFORM_HPUX)
            mwa_tokenize_volume_hp(ctx, line, r);
        else if (ctx->platform == MWA_PLATFORM_SUN)
            mwa_tokenize_volume_sun(ctx, line, r);
    });
}

int mwa_read_cpu_hp(MWA_CONTEXT *ctx, const char *line) {
    if (!ctx) return 0;
    return read_into<MWA_CPU_RECORD>(&ctx->cpuHeads, [&](MWA_CPU_RECORD *r) { mwa_tokenize_cpu_hp(ctx, line, r); });
}

// The line decides the source system; a line read with another system's
// layout is read again with its own.
int mwa_read_config_hp(MWA_CONTEXT *ctx, const char *line) {
    if (!ctx) return 0;
    return read_into<MWA_CONFIG_RECORD>(&ctx->configHeads, [&](MWA_CONFIG_RECORD *r) {
        const std::int32_t before = ctx->platform;
        mwa_tokenize_config_hp(ctx, line, r);
        if (r->tag[0] == '\0') return;
        if (const int family = MwaFamilyOfSystem(r->cfg_06)) ctx->platform = family;
        if (ctx->platform != before) {
            *r = MWA_CONFIG_RECORD{};
            mwa_tokenize_config_hp(ctx, line, r);
        }
    });
}

int mwa_create_global_records(MWA_CONTEXT *ctx) {
    return ctx ? read_window(ctx, ctx->global.stream, mwa_read_global_hp) : 0;
}
int mwa_create_process_records(MWA_CONTEXT *ctx) {
    return ctx ? read_window(ctx, ctx->process.stream, mwa_read_process_hp) : 0;
}
int mwa_create_disk_records(MWA_CONTEXT *ctx) { return ctx ? read_window(ctx, ctx->disk.stream, mwa_read_disk_hp) : 0; }
int mwa_create_network_records(MWA_CONTEXT *ctx) {
    return ctx ? read_window(ctx, ctx->network.stream, mwa_read_network_hp) : 0;
}
int mwa_create_volume_records(MWA_CONTEXT *ctx) {
    return ctx ? read_window(ctx, ctx->volume.stream, mwa_read_volume_hp) : 0;
}
int mwa_create_cpu_records(MWA_CONTEXT *ctx) {
    return ctx ? read_window(ctx, ctx->processor.stream, mwa_read_cpu_hp) : 0;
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
