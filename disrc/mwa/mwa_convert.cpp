// The conversion run: a MeasureWare export file set over a period into one
// collector data file a day, and its place in the analyzer's driver.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "di_driver.h"
#include "di_wip.h"
#include "lib_memory.h"
#include "lib_message.h"
#include "lib_wholefile.h"
#include "mwa_convert.h"
#include "mwa_zkd.h"
#include "zkd_writer.h"

namespace {

// The files the last successful conversion wrote, one a day.
std::vector<std::string> convert_written;

void convert_push_head(MWA_RECORD_HEAD **heads) {
    auto *head = static_cast<MWA_RECORD_HEAD *>(LibValloc(sizeof(MWA_RECORD_HEAD)));
    head->next = *heads;
    *heads = head;
}

void convert_free_config(MWA_CONTEXT *ctx) {
    for (MWA_RECORD_HEAD *h = ctx->configHeads; h; h = h->next) {
        auto *records = static_cast<MWA_CONFIG_RECORD *>(h->records);
        MwaFreeConfig(&records);
        h->records = nullptr;
    }
    MwaFreeList(&ctx->configHeads);
}

// The run's files: the temporary file of the day being written is the
// context's; the days finished so far are removed again when a later step
// fails, so a failed run leaves no file.
class ConvertRun {
  public:
    ConvertRun(MWA_CONTEXT *ctx, std::string outputDir) : ctx_(ctx), outputDir_(std::move(outputDir)) {}
    ~ConvertRun() {
        if (!done_)
            for (const std::string &f : finished_) std::remove(f.c_str());
        ZkdSetWriteByteOrder(savedOrder_);
        MwaCloseContext(ctx_);
    }
    ConvertRun(const ConvertRun &) = delete;
    ConvertRun &operator=(const ConvertRun &) = delete;

    // Converts the day whose files are open; false after a message.
    bool Day() {
        const MWA_FILE_SET *set = ctx_->current;
        convert_free_config(ctx_);
        MwaCreateConfigRecord(ctx_);
        const auto *config = ctx_->configHeads ? static_cast<MWA_CONFIG_RECORD *>(ctx_->configHeads->records) : nullptr;
        if (!config) {
            LibMessage("MWA_NO_CONFIG", set->config);
            return false;
        }
        const int family = MwaFamilyOfSystem(config->cfg_06);
        if (!family) {
            LibMessage("MWA_UNKNOWN_OS", config->cfg_06, set->config);
            return false;
        }
        // What is written is bounded by what the export holds: a header
        // asking for more is refused before anything is written.
        if (const std::string refusal = MwaConfigRefusal(*config); !refusal.empty()) {
            LibMessage("MWA_BAD_CONFIG", set->config, refusal.c_str());
            return false;
        }
        char name[MWA_NAME_SIZE];
        const int n = std::snprintf(name, sizeof name, "%s/%s_%s_%s.zkd-1", outputDir_.c_str(), MwaFamilyPrefix(family),
                                    ctx_->host, set->day);
        if (n < 0 || n >= static_cast<int>(sizeof name)) {
            LibMessage("MWA_WRITE_FAILED", set->output, std::strerror(ENAMETOOLONG));
            return false;
        }
        ZkdSetWriteByteOrderForPath(name);
        FILE *out = ctx_->output->file();
        if (writeZKDHeaderAndConfigFromMWA(ctx_, out) != 1) return WriteFailed(name);
        // An interval is written when the export measured it: its global
        // line (the system's processor and memory figures every interval
        // record of the file rests on) was read whole. A window without
        // one would be made up from the configuration alone.
        int intervals = 0;
        while (ctx_->windowStart <= ctx_->periodEnd && ctx_->windowStart < set->nextDayStart) {
            MwaGetNextInterval(ctx_, ctx_->verbose);
            if (ctx_->globalHeads && ctx_->globalHeads->records) {
                if (writeZKDIntervalDataFromMWA(ctx_, out) != 1) return WriteFailed(name);
                ++intervals;
            }
            wip_.current = static_cast<std::time_t>(ctx_->windowEnd);
            DiUpdateWIP(&wip_);
            ctx_->windowStart = ctx_->windowEnd + 1;
            ctx_->windowEnd += MWA_INTERVAL;
        }
        if (intervals == 0) {
            empty_.push_back({set->global, set->day});
            ctx_->output->Discard();
            return true;
        }
        // The day's file is complete: it takes its name.
        if (!ctx_->output->Commit(name)) {
            LibMessage("MWA_WRITE_FAILED", name, ctx_->output->error_text());
            return false;
        }
        finished_.emplace_back(name);
        return true;
    }

    // Opens the next day's files; false after a message.
    bool Next() {
        if (MwaOpenNextFile(ctx_) <= 0) {
            std::fputs("Unable to open data collector context\n", stderr);
            return false;
        }
        if (!ctx_->output || !ctx_->output->is_open()) {
            std::fputs("Unable to open mwa binary file\n", stderr);
            return false;
        }
        return true;
    }

    bool Run(char *result, std::size_t resultSize) {
        if (!Next()) return false;
        wip_ = DiWipState{};
        std::snprintf(wip_.label, sizeof wip_.label, "%s", ctx_->current->output);
        std::snprintf(wip_.word, sizeof wip_.word, "%s", "Converting MWA to zkd-1 from: ");
        wip_.start = static_cast<std::time_t>(ctx_->periodStart);
        wip_.end = static_cast<std::time_t>(ctx_->periodEnd);
        DiCreateWIP(&wip_);
        bool ok = Day();
        while (ok && ctx_->windowStart <= ctx_->periodEnd) ok = Next() && Day();
        wip_.finished = 1;
        DiUpdateWIP(&wip_);
        if (!ok) return false;
        if (finished_.empty()) {
            LibMessage("MWA_NO_INTERVALS", ctx_->current->global);
            return false;
        }
        for (const auto &[global, day] : empty_) LibMessage("MWA_DAY_EMPTY", global.c_str(), day.c_str());
        if (!result || finished_.front().size() >= resultSize) {
            LibMessage("MWA_RESULT_ROOM", finished_.front().c_str());
            return false;
        }
        std::memcpy(result, finished_.front().c_str(), finished_.front().size() + 1);
        convert_written = finished_;
        done_ = true;
        return true;
    }

  private:
    bool WriteFailed(const char *name) {
        const char *why = ZkdWriterLastError();
        LibMessage("MWA_WRITE_FAILED", name, why && *why ? why : std::strerror(errno ? errno : EIO));
        return false;
    }

    MWA_CONTEXT *ctx_;
    std::string outputDir_;
    std::vector<std::string> finished_;
    std::vector<std::pair<std::string, std::string>> empty_;   // days without an interval: global file, day
    DiWipState wip_{};
    ZkdByteOrder savedOrder_ = ZkdGetWriteByteOrder();
    bool done_ = false;
};

int convert_hook(const char *exportPath, char *zkdPath, const char *host, const char *rootDir, const char *begin,
                 const char *end, char *outPath, std::size_t outSize, int verbose) {
    const int converted =
        ExtractMWAandCreateZkd(exportPath, zkdPath, host, rootDir, begin, end, outPath, outSize, verbose);
    // Every file written is named, not only the first day's.
    if (converted == 1)
        for (const std::string &file : convert_written) LibMessage("MWA_CONVERTED", file.c_str());
    return converted;
}

} // namespace

int MwaCreateConfigRecord(MWA_CONTEXT *ctx) {
    if (!ctx) return 0;
    convert_push_head(&ctx->configHeads);
    mwa_create_config_records(ctx);
    return 1;
}

int MwaGetNextInterval(MWA_CONTEXT *ctx, int verbose) {
    if (!ctx) return 0;
    MwaFreeLists(ctx);
    if (verbose) std::fputs("I-MWA: create global..\n", stdout);
    convert_push_head(&ctx->globalHeads);
    mwa_create_global_records(ctx);
    if (verbose) std::fputs("I-MWA:  mwa create process..\n", stdout);
    convert_push_head(&ctx->processHeads);
    mwa_create_process_records(ctx);
    convert_push_head(&ctx->diskHeads);
    mwa_create_disk_records(ctx);
    convert_push_head(&ctx->networkHeads);
    mwa_create_network_records(ctx);
    convert_push_head(&ctx->volumeHeads);
    mwa_create_volume_records(ctx);
    if (verbose) std::fputs("I-MWA:  read/create cpu records! \n", stdout);
    convert_push_head(&ctx->cpuHeads);
    mwa_create_cpu_records(ctx);
    if (verbose) std::fputs("I-MWA: MwaGetInterval: done\n", stdout);
    return 1;
}

int ExtractMWAandCreateZkd(const char *exportDir, const char *outputDir, const char *host, const char * /*unused*/,
                           const char *begin, const char *end, char *result, std::size_t resultSize, int verbose) {
    convert_written.clear();
    // The result buffer may hold the output directory.
    const std::string directory = outputDir && *outputDir ? outputDir : ".";
    // The output folder (<root>/mwa by default) is made at need.
    struct stat st {};
    if (::stat(directory.c_str(), &st) != 0 && ::mkdir(directory.c_str(), 0777) != 0 && errno != EEXIST) {
        LibMessage("MWA_WRITE_FAILED", directory.c_str(), std::strerror(errno));
        return 0;
    }
    // The export directory; the path of one of its files (the CFG file the
    // usage once asked for) names its folder.
    std::string exports = exportDir ? exportDir : "";
    if (::stat(exports.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        const auto slash = exports.rfind('/');
        exports = slash == std::string::npos ? "." : exports.substr(0, slash == 0 ? 1 : slash);
    }
    MWA_CONTEXT *ctx = nullptr;
    if (MwaCreateContext(&ctx, exports.c_str(), directory.c_str(), host ? host : "", begin, end, verbose) != 1) {
        std::fputs("error creating MWA_CONTEXT\n", stderr);
        return 0;
    }
    ctx->windowStart = ctx->periodStart;
    ctx->windowEnd = ctx->windowStart + MWA_INTERVAL;
    ConvertRun run(ctx, directory);
    return run.Run(result, resultSize) ? 1 : 0;
}

void DiRegisterMwa() { di_hooks.mwa_extract = convert_hook; }
