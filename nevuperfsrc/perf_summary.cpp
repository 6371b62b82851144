// The builder of one summary file: the first pass accumulates every interval
// of the period into its minute slot, the top-N lists and holes are settled
// between the passes, and the second pass writes one block per slot.
//
// The file is written under a temporary name in its own folder and renamed
// over the summary path only when it is complete, so a failed run never
// leaves a partial summary behind.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "lib_dates.h"
#include "lib_memory.h"
#include "lib_message.h"
#include "lib_root.h"
#include "lib_wholefile.h"
#include "perf_builder.h"
#include "zkd_format.h"

namespace {

std::string sum_host_name() {
    char name[HOST_NAME_MAX + 1] = {};
    if (gethostname(name, sizeof name - 1) != 0) name[0] = '\0';
    std::string host(name);
    if (const auto dot = host.find('.'); dot != std::string::npos) host.resize(dot);
    return host;
}

// The collector data context of the run; the reader's close frees its
// records, the context itself goes with the object.
struct SumData {
    ZkdDataContext *ctx = nullptr;
    const ZkdPlatform *platform = nullptr;
    bool opened = false;
    SumData(const char *path, std::time_t start, std::time_t end, const ZkdPlatform *p) : platform(p) {
        ctx = static_cast<ZkdDataContext *>(LibValloc(sizeof(ZkdDataContext)));
        ctx->dataPath = static_cast<char *>(LibValloc(ZKD_CTX_PATH_SIZE));
        std::snprintf(ctx->dataPath, ZKD_CTX_PATH_SIZE, "%s", path);
        ctx->intervalStart = start;
        ctx->intervalEnd = end;
    }
    ~SumData() { release(); }
    SumData(const SumData &) = delete;
    SumData &operator=(const SumData &) = delete;
    void release() {
        if (!ctx) return;
        if (opened) unixCloseDataContext(ctx, platform);
        opened = false;
        // What the reader's close leaves: the names, the configuration.
        zkdMemFreeDataContext(ctx, 1);
        LibVfree(&ctx);
    }
};

// Slot of a time: minutes since the minute of the period start.
long long sum_slot(std::time_t t, std::time_t start) {
    return static_cast<long long>(t / 60) - static_cast<long long>(start / 60);
}

// Whether the reader's interval holds any sample: a collector stopped before
// its second dump leaves a file of head records only, whose interval carries
// nothing to summarise (nor a processor count or an interval length).
bool sum_has_data(const ZkdDataContext *d) {
    return d->machineList || d->cpuList || d->diskList || d->metric || d->net || d->fileSysList || d->nicList ||
           d->hbaList || d->lparList || d->processList || d->guestList || d->sysStat || d->vmwareHostList;
}

// Reads the next interval that holds data; the reader's answer.
int sum_read_data(ZkdDataContext *d, const ZkdPlatform *platform) {
    int status = unixReadDataContext(d, platform);
    while (status >= 1 && !sum_has_data(d)) status = unixReadDataContext(d, platform);
    return status;
}

// Reports a failure of the run; the message line ends the text.
void sum_fail(std::string_view text) {
    while (!text.empty() && text.back() == '\n') text.remove_suffix(1);
    LibMessage("UNDEFINED", std::string(text).c_str());
}

}  // namespace

void PerfMarkHoles(PerfSummaryContext *ctx, long long last_slot, int interval) {
    if (!ctx) return;
    const long long hole = last_slot + 7;
    if (hole >= 0 && hole < ctx->slot_count) ctx->sys_slots[static_cast<std::size_t>(hole)].cpu_busy = PERF_HOLE;
    const long long zeros = hole + interval / 60;
    if (zeros >= 0 && zeros < ctx->slot_count) ZeroOutArrays(ctx, static_cast<int>(zeros));
    int count = 0;
    bool marked = false;
    for (auto &slot : ctx->sys_slots) {
        if (slot.cpu_busy != PERF_NO_SAMPLE) {
            count = 0;
            marked = false;
            continue;
        }
        if (++count > 7 && !marked) {
            slot.cpu_busy = PERF_HOLE;
            count = 0;
            marked = true;
        }
    }
}

int GetProcessorCount(const ZkdDataContext *data) {
    if (!data) return 1;
    // The processors the data show: the configured count, the reader's count
    // and the processor numbers of the machine records (an interval may hold
    // more than one record per processor).
    int count = std::max(data->processorCount, data->config ? data->config->cpuCount : 0);
    std::set<int> ids;
    for (const ZkdCtxMac *m = data->machineList; m; m = m->next) {
        ids.insert(m->cpuId);
        count = std::max(count, m->cpuId + 1);
    }
    return std::max({count, static_cast<int>(ids.size()), 1});
}

int unixCreatePerfFile(DiCmdLine *request, const ZkdPlatform *platform) {
    if (!request || !platform) return 0;
    const bool verbose = request->verbose != 0;
    const std::string start_text = request->start_time_str ? request->start_time_str : "";
    const std::string end_text = request->end_time_str ? request->end_time_str : "";
    const std::string host = sum_host_name();
    if (!request->start_time || !request->end_time) {
        sum_fail("CreatePerf: the period start or end cannot be read\n");
        return 0;
    }
    const std::time_t start = LibMktime(request->start_time);
    const std::time_t end = LibMktime(request->end_time);
    if (unixCheckArg(request, platform) < 1) {
        std::string text = std::string("CreatePerf: Unable to read .zkd file ") +
                           (request->zkdunix_path ? request->zkdunix_path : "") + "\n";
        sum_fail(text.c_str());
        return 0;
    }
    SumData data(request->zkdunix_path, start, end, platform);

    std::string perf_path;
    if (request->perf_dir && request->perf_dir[0]) {
        perf_path = request->perf_dir;
    } else {
        char root[LIB_ROOT_SIZE] = {};
        get_vantrel_root(root);
        perf_path = std::string(root) + "/default.perf";
    }
    std::string workload_path;
    if (request->memory_file && request->memory_file[0])
        workload_path = request->memory_file;
    else
        workload_path = std::string(request->root_dir ? request->root_dir : "") + "/settings/nevu_" + host + ".memory";

    PerfSummaryContext ctx;
    ctx.platform = platform->perfCode;
    ctx.host_name = host;
    if (verbose) {
        std::fputs("Processing Data file...\n", stdout);
        std::printf("host = %s\nstart= %s\nend  = %s\nwkld = %s\nperf = %s\n", host.c_str(), start_text.c_str(),
                    end_text.c_str(), workload_path.c_str(), perf_path.c_str());
    }
    if (unixOpenDataContext(data.ctx, platform) < 1) {
        if (verbose) std::fputs("OpenDataContext Failed!: Error opening data file!\n", stdout);
        sum_fail("CreatePerf: no data in specified interval\n");
        return 0;
    }
    data.opened = true;

    // The summary goes out in blocks of 1 MiB; the buffer outlives the file.
    std::vector<char> out_buffer(1 << 20);
    LibWholeFile out;
    if (!out.Open(perf_path)) {
        std::printf("unable to open %s \n", perf_path.c_str());
        LibMessage("NO_OPEN", perf_path.c_str());
        return 0;
    }
    FILE *file = out.file();
    std::setvbuf(file, out_buffer.data(), _IOFBF, out_buffer.size());

    const long long slots = sum_slot(end, 0) - sum_slot(start, 0) + 1;
    if (slots < 1 || slots > INT_MAX / 2) {
        sum_fail("CreatePerf: the period ends before it begins\n");
        return 0;
    }
    ctx.slot_count = static_cast<int>(slots);
    const int classes = PerfReadWorkloadFile(&ctx, workload_path.c_str(), verbose);

    // The interval length, processor count and page size come from the first
    // interval that holds data.
    int status = sum_read_data(data.ctx, platform);
    if (status < 1) {
        if (status != ZKD_ERR_DAMAGED)
            sum_fail(status == -1206 ? "CreatePerf: no data in specified interval\n"
                                     : "CreatePerf: Unable to read .zkd file\n");
        PerfCloseContext(&ctx);
        return 0;
    }
    const ZkdCtxCfg *cfg = data.ctx->config;
    const int f = cfg ? static_cast<int>(cfg->intervalLength) : 300;
    const int interval = f > 0 ? f : 300;
    const int fold = interval < 60 ? std::max(60 / interval, 1) : 1;
    if (!PerfCreateContext(&ctx, ctx.slot_count, classes, GetProcessorCount(data.ctx))) {
        sum_fail("CreatePerf: Unable allocate memory for data structures\n");
        PerfCloseContext(&ctx);
        return 0;
    }
    ctx.interval = interval;
    if (cfg) {
        ctx.page_size = cfg->pageSize;
        ctx.peak_interval = static_cast<float>(static_cast<long long>(static_cast<double>(cfg->peakRate) * 0.001));
        ctx.os_release = cfg->osRelease ? cfg->osRelease : "";
        ctx.memory_mb = cfg->memorySize;
        ctx.config_cpu_count = cfg->cpuCount;
    } else {
        ctx.page_size = 512;
    }
    if (verbose)
        std::printf("allproc = %d\nalldisk  = %d\ntopproc = %d\ntopdisk = %d\n", ctx.workload.all_process,
                    ctx.workload.all_disk, ctx.top_proc_count, ctx.top_disk_count);
    for (const char *line : {"PERF-VERSION V6.0", "HEADER_START", "HEADER_END", "CLASSIFICATION_START",
                             "CLASSIFICATION_END", "DATA_START"})
        std::fprintf(file, "%s\n", line);

    // First pass.
    if (verbose) std::fputs("reading data ...\n", stdout);
    bool config_written = false;
    long long last_accumulated = -1, last_seen = -1;
    int fold_counter = 0, count = 0;
    std::string file_read = data.ctx->dataPath ? data.ctx->dataPath : "";
    std::time_t previous_end = data.ctx->intervalStart;
    while (status >= 1) {
        const long long s = sum_slot(data.ctx->intervalStart, start);
        last_seen = s;
        // Dumps shorter than a minute are thinned to one a minute; the count
        // starts again with each file and after each gap, so that the first
        // dump after a restart is kept and no minute goes missing.
        const char *path = data.ctx->dataPath ? data.ctx->dataPath : "";
        if (file_read != path || data.ctx->intervalStart > previous_end) {
            file_read = path;
            fold_counter = 0;
        }
        previous_end = data.ctx->intervalEnd;
        if (s >= ctx.slot_count) break;
        bool counted = true;
        if (s < 0) {
            // Before the period start: nothing to keep.
        } else if (fold_counter != 0) {
            fold_counter = (fold_counter + 1) % fold;
        } else {
            const int slot = static_cast<int>(s);
            saveFileSystemRecord(file, data.ctx, &ctx, slot);
            if (!config_written && data.ctx->machineList) {
                writeTimeRecords(file, &ctx, request->start_time, request->end_time, data.ctx->gmtOffset);
                writeSystemConfig(file, &ctx, data.ctx);
                config_written = true;
            }
            if (s == last_accumulated) {
                if (verbose)
                    std::printf(" interval %d,   index same as previous %d, skipping...\n", count, slot);
                counted = false;
            } else {
                if (verbose) std::printf("interval %d max %d  index %d ...\n", count, ctx.slot_count, slot);
                saveRecords(file, data.ctx, &ctx, slot);
                last_accumulated = s;
                fold_counter = (fold_counter + 1) % fold;
            }
        }
        if (counted) ++count;
        status = sum_read_data(data.ctx, platform);
    }
    data.release();
    // Damage fails the run, with the reader's message; the
    // temporary file goes with `out`.
    if (status == ZKD_ERR_DAMAGED) {
        PerfCloseContext(&ctx);
        return 0;
    }
    if (verbose) std::printf("Compute top %d  process   %d disk...\n", ctx.top_proc_count, ctx.top_disk_count);

    // Between the passes.
    PerfComputeTopLists(&ctx);
    PerfMarkHoles(&ctx, last_seen, interval);
    const std::string selection = ctx.workload.selected_procs;
    TraverseBuildFavoriteImageNames(&ctx, ctx.workload.all_process < 1 && !selection.empty() ? selection.c_str()
                                                                                                : nullptr);
    if (verbose) std::printf("Writing perf file... %s\n", perf_path.c_str());
    addDiskToClass(&ctx);
    markActiveClassDisks(&ctx);

    // Second pass.
    for (int i = 0; i < ctx.slot_count; ++i) {
        const float marker = ctx.sys_slots[i].cpu_busy;
        if (marker == PERF_NO_SAMPLE) continue;
        if (marker == PERF_HOLE) {
            std::fprintf(file, "%d~%d~HOLE\n", 110, i);
            continue;
        }
        if (std::fprintf(file, "%d~%d\n", 110, i) < 1) {
            sum_fail("Error writing to perf file!\n");
            PerfCloseContext(&ctx);
            return 0;
        }
        writeRecords(file, &ctx, i);
    }
    writeClosingRecords(file, &ctx);
    std::fputs("DATA_END\n", file);
    PerfCloseContext(&ctx);
    if (!out.Commit()) {
        sum_fail("Error writing to perf file!\n");
        LibMessage("NO_OPEN", perf_path.c_str());
        return 0;
    }
    if (verbose) std::fputs("done\n", stdout);
    return 1;
}
