// The collector-file readers this build has, as the series walk uses them,
// and what a plain walk takes from each interval: the node and its data
// collector from the configuration record.
#include <algorithm>
#include <cstring>
#include <string>

#include "di_readers.h"
#include "di_reduce.h"
#include "lib_codes.h"
#include "lib_memory.h"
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

void built_copy(char *dest, std::size_t room, const char *text) {
    if (!text) return;
    const std::size_t n = std::min(std::strlen(text), room - 1);
    std::memcpy(dest, text, n);
    dest[n] = '\0';
}

// The configuration record: node, system, processors, memory and the data
// collector; one sample more for the data collector.
void built_interval(ZkdDataContext *context, DiIntervalTotals *totals) {
    const ZkdCtxCfg *cfg = context->config;
    if (!cfg) return;
    merg_fid_rec.n_cpu = std::max(cfg->cpuCount, 1);
    if (cfg->systemName) {
        built_copy(merg_host_rec.os_name, sizeof merg_host_rec.os_name, cfg->systemName);
        merg_host_rec.os_code = LibEncodeOSName(cfg->systemName);
        char word[64] = {};
        LibDecodeOSName(static_cast<int>(merg_host_rec.os_code), word);
        built_copy(merg_fid_rec.os_word, sizeof merg_fid_rec.os_word, word);
    }
    built_copy(merg_host_rec.os_version, sizeof merg_host_rec.os_version, cfg->osRelease);
    built_copy(merg_host_rec.full_node_name, sizeof merg_host_rec.full_node_name, cfg->hostName);
    built_copy(merg_host_rec.ip_address, sizeof merg_host_rec.ip_address, cfg->ipAddress);
    merg_host_rec.page_size = cfg->pageSize >= 1 ? cfg->pageSize : 8192;
    merg_host_rec.mem_pages = static_cast<std::int64_t>(static_cast<double>(cfg->memorySize) * 1048576.0 /
                                                        merg_host_rec.page_size);
    if (cfg->collectorName && cfg->collectorVersion)
        built_copy(merg_dc[0].collector_name, sizeof merg_dc[0].collector_name, cfg->collectorName);
    totals->interval_seconds = static_cast<std::int32_t>(cfg->intervalLength);
    merg_host_rec.mem_paged = 0;
    merg_fid_rec.n_dc = 1;
    built_copy(merg_host_rec.node_name, sizeof merg_host_rec.node_name, cfg->nodeName ? cfg->nodeName : "");
    if (char *dot = std::strchr(merg_host_rec.node_name, '.')) *dot = '\0';
    MergServerRec *server = nullptr;
    if (FindServer(merg_host_rec.node_name, &server, 1) == 5) {
        built_copy(server->server_name, sizeof server->server_name, merg_host_rec.node_name);
        if (cfg->platform) built_copy(server->server_type, sizeof server->server_type, merg_fid_rec.os_type_text);
    }
    merg_dc[0].samples += 1;
    if (context->dataPath) {
        const std::string path = context->dataPath;
        const auto slash = path.rfind('/');
        built_copy(merg_dc[0].data_file, sizeof merg_dc[0].data_file,
                   (slash == std::string::npos ? path : path.substr(0, slash)).c_str());
    }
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
