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
    merg_host_rec.mem_pages = static_cast<std::int64_t>(static_cast<double>(cfg->memorySize) * 1048576.0 /
                                                        merg_host_rec.page_size);
    if (cfg->collectorName && cfg->collectorVersion)
        DiReduceCopy(merg_dc[0].collector_name, sizeof merg_dc[0].collector_name, cfg->collectorName);
    DiReduceNodeIdentity(cfg, totals, context->dataPath);
}

std::int64_t built_current_time(ZkdDataContext *context) { return static_cast<std::int64_t>(context->intervalStart); }

}  // namespace

void DiRegisterBuiltReaders() {
    di_readers[DI_READER_SOLARIS] = DiReaderOps{
        "Solaris",       zkdsolGetFileDataAll,  built_create,   zkdsolOpenDataContext,
        zkdsolReadDataContext, zkdsolCloseDataContext, built_destroy, built_interval, built_current_time, nullptr,
    };
    di_readers[DI_READER_HPUX] = DiReaderOps{
        "HP-UX",          zkdhpuxGetFileDataAll,  built_create,   zkdhpuxOpenDataContext,
        zkdhpuxReadDataContext, zkdhpuxCloseDataContext, built_destroy, built_interval, built_current_time, nullptr,
    };
    di_readers[DI_READER_AIX] = DiReaderOps{
        "AIX",           zkdaixGetFileDataAll,  built_create,   zkdaixOpenDataContext,
        zkdaixReadDataContext, zkdaixCloseDataContext, built_destroy, built_interval, built_current_time, nullptr,
    };
    di_readers[DI_READER_LINUX] = DiReaderOps{
        "Linux",           zkdlinuxGetFileDataAll,  built_create,   zkdlinuxOpenDataContext,
        zkdlinuxReadDataContext, zkdlinuxCloseDataContext, built_destroy, built_interval, built_current_time, nullptr,
    };
    di_readers[DI_READER_ESX] = DiReaderOps{
        "VMware ESX",    zkdesxGetFileDataAll,  built_create,   zkdesxOpenDataContext,
        zkdesxReadDataContext, zkdesxCloseDataContext, built_destroy, built_interval, built_current_time, nullptr,
    };
    // Tru64 V5.0 files give their disk figures per interval.
    di_readers[DI_READER_UNIX] = DiReaderOps{
        "Tru64",          zkdunixGetFileDataAll,  built_create,   zkdunixOpenDataContext,
        zkdunixReadDataContext, zkdunixCloseDataContext, built_destroy, built_interval, built_current_time, &tru64_50,
    };
    di_nt_reader = DiNtReaderOps{zkdNTGetCtxDataBasic, zkdNTOpenDataContext, zkdNTReadDataContext,
                                 zkdNTCloseDataContext};
}
