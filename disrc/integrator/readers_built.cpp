// The collector-file readers this build has, as the series walk uses them,
// and what a plain walk takes from each interval: the node and its data
// collector from the configuration record.
#include <algorithm>
#include <cstring>

#include "di_readers.h"
#include "di_reduce.h"
#include "lib_codes.h"
#include "lib_memory.h"
#include "reduce_steps.h"
#include "zkd_context.h"
#include "zkd_reader.h"

namespace {

ZkdDataContext *built_create(const char *path, std::int64_t start, std::int64_t end) {
    auto *context = static_cast<ZkdDataContext *>(LibValloc(sizeof(ZkdDataContext)));
    context->dataPath = static_cast<char *>(LibValloc(ZKD_CTX_PATH_SIZE));
    std::strncpy(context->dataPath, path, ZKD_CTX_PATH_SIZE - 1);
    context->intervalStart = static_cast<std::time_t>(start);
    context->intervalEnd = static_cast<std::time_t>(end);
    return context;
}

// The reader's close frees the context's records and buffers.
void built_destroy(ZkdDataContext *context) { LibVfree(&context); }

// The configuration record: node, system, processors, memory and the data
// collector; one sample more for the data collector.
void built_interval(ZkdDataContext *context, DiIntervalTotals *totals) {
    const ZkdCtxCfg *cfg = context->config;
    if (!cfg) return;
    merg_fid_rec.n_cpu = std::max(cfg->cpuCount, 1);
    if (cfg->systemName) DiReduceOsName(cfg->systemName, 0);
    DiReduceCopy(merg_host_rec.os_version, sizeof merg_host_rec.os_version, cfg->osRelease);
    DiReduceCopy(merg_host_rec.full_node_name, sizeof merg_host_rec.full_node_name, cfg->hostName);
    merg_host_rec.page_size = cfg->pageSize >= 1 ? cfg->pageSize : 8192;
    if (!DiReduceMemoryPages(static_cast<double>(cfg->memorySize) * 1048576.0 /
                                 static_cast<double>(merg_host_rec.page_size),
                             context->dataPath))
        return;
    if (cfg->collectorName && cfg->collectorVersion)
        DiReduceCopy(merg_dc[0].collector_name, sizeof merg_dc[0].collector_name, cfg->collectorName);
    DiReduceNodeIdentity(cfg, totals, context->dataPath);
}

std::int64_t built_current_time(ZkdDataContext *context) { return static_cast<std::int64_t>(context->intervalStart); }

}  // namespace

void DiRegisterBuiltReaders() {
    for (DiReaderOps &ops : di_readers) ops = DiReaderOps{};
    for (int i = 0; const ZkdPlatform *row = ZkdPlatformAt(i); ++i) {
        const ZkdReaderOps &r = row->reader;
        if (!r.open || !r.read || row->id < 0 || row->id >= DI_READER_COUNT) continue;
        DiReaderOps &ops = di_readers[row->id];
        if (ops.open) continue;   // the first row of an id holds its reader
        ops = DiReaderOps{row->name, r.check, built_create, r.open, r.read, r.close, built_destroy,
                          built_interval, built_current_time, row->perIntervalDisks};
    }
    di_nt_reader = DiNtReaderOps{zkdNTGetCtxDataBasic, zkdNTOpenDataContext, zkdNTReadDataContext,
                                 zkdNTCloseDataContext};
}
