// The Unix collector reduction: a collector file series over the request's
// period, read one interval at a time through the reader that the file's
// name selects, becomes the analysis model. One handler per record kind adds
// the interval to the model; the distribution visitors reconcile processes
// with disks and processors; the end of the period turns sums into averages.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "di_driver.h"
#include "di_readers.h"
#include "di_reduce.h"
#include "di_wip.h"
#include "lib_codes.h"
#include "lib_dates.h"
#include "lib_memory.h"
#include "lib_message.h"
#include "lib_text.h"
#include "reduce_steps.h"
#include "zkd_context.h"
#include "zkd_format.h"
#include "zkd_reader_framework.h"

namespace {

constexpr std::int64_t kUnixMaxSize = 2147483647;

// Processors of the period the model has no slot for (DI_MAX_CPUS): the
// largest configured count, and the ids of per-processor records that found
// no slot. Their load is left out of the model, which the run says once.
struct UnixCpusLeftOut {
    std::int64_t configured = 0;
    std::set<std::int64_t> ids;
};
UnixCpusLeftOut unix_left_out;

// --- Configuration -----------------------------------------------------------

// False when the configuration is damaged (its message given).
bool unix_node_rec(const ZkdCtxCfg *cfg, DiIntervalTotals *totals, const char *file_name) {
    if (!cfg) return true;
    merg_fid_rec.n_cpu = std::max(cfg->cpuCount, 1);
    unix_left_out.configured = std::max<std::int64_t>(unix_left_out.configured, cfg->cpuCount);
    // The planner knows an ESX node only by its code (its disks' busy is a
    // percentage there): an ESX file whose system name names no known system
    // is an ESX node all the same.
    if (cfg->systemName) DiReduceOsName(cfg->systemName, di_platform ? di_platform->osCode : 0);
    DiReduceCopy(merg_host_rec.os_version, sizeof merg_host_rec.os_version, cfg->osRelease);
    DiReduceCopy(merg_host_rec.full_node_name, sizeof merg_host_rec.full_node_name, cfg->hostName);
    // The CPU type: the configuration's platform text and the processor
    // count; none without a platform text (converted MeasureWare data).
    if (cfg->platform && cfg->platform[0]) {
        const char *p = cfg->platform;
        if (std::strncmp(p, "Digital", 7) == 0) p += 7;
        else if (std::strncmp(p, "Compaq", 6) == 0) p += 6;
        while (*p == ' ' || *p == '\t') ++p;
        std::snprintf(merg_host_rec.cpu_type, sizeof merg_host_rec.cpu_type, "%s-%d", p, cfg->cpuCount);
    }
    const std::int64_t os = merg_host_rec.os_code;
    if (cfg->pageSize >= 1) merg_host_rec.page_size = cfg->pageSize;
    else merg_host_rec.page_size = (os == DI_OS_IBMAIX || os == DI_OS_HPUX || os == DI_OS_LINUX) ? 4096 : 8192;
    const double divisor = merg_host_rec.page_size > 0 ? static_cast<double>(merg_host_rec.page_size) : 512.0;
    if (!DiReduceMemoryPages(static_cast<double>(cfg->memorySize) * 1048576.0 / divisor, file_name)) return false;
    if (cfg->collectorName && cfg->collectorVersion)
        DiReduceCopy(merg_dc[0].collector_name, sizeof merg_dc[0].collector_name, cfg->collectorName);
    DiReduceConfigText(cfg);
    DiReduceNodeIdentity(cfg, totals, file_name);
    return true;
}

// --- Processors ----------------------------------------------------------------

// The eight time categories of a processor record and their sum.
struct UnixCpuTimes {
    double user, user2, nice, system, idle1, idle2, interrupt, other;
    double total() const { return user + user2 + nice + system + idle1 + idle2 + interrupt + other; }
};

UnixCpuTimes unix_cpu_times(const ZkdCtxCpu *r) {
    return {r->userTime, r->usedTime, r->niceTime, r->systemTime, r->idleTime, r->waitTime, r->auxRateSum, r->auxRate3};
}

// The slot of a processor id: the one holding it, else the first free one.
MergCpuRec *unix_cpu_slot(std::int64_t id, bool *first_time) {
    MergCpuRec *free_slot = nullptr;
    for (MergCpuRec &slot : merg_cpu_rec) {
        if (slot.cpu_id == id) return &slot;
        if (!free_slot && slot.cpu_id == DI_CPU_FREE) free_slot = &slot;
    }
    if (free_slot) {
        free_slot->cpu_id = id;
        *first_time = true;
    }
    return free_slot;
}

// Adds one record's shares (percent) into a slot and its CPU seconds, times
// `weight` processors, into the interval totals.
void unix_add_cpu(MergCpuRec *slot, const ZkdCtxCpu *r, DiIntervalTotals *t, double weight) {
    const UnixCpuTimes times = unix_cpu_times(r);
    float total = static_cast<float>(times.total());
    double scale = 100.0 / total;
    if (total == 0) {
        scale = 1;
        total = 1;
    }
    if (slot) {
        slot->user += (times.user + times.user2) * scale;
        slot->nice += times.nice * scale;
        slot->system += times.system * scale;
        slot->idle += (times.idle1 + times.idle2) * scale;
        slot->interrupt += times.interrupt * scale;
        slot->cpu_other += times.other * scale;
        const double n = static_cast<double>(std::max<std::int64_t>(merg_fid_rec.n_cpu, 1));
        slot->cpu_stat_a += r->systemCallRate / n;
        slot->cpu_stat_b += r->processSwitchRate / n;
        slot->cpu_stat_c += r->cpuEventRate / n;
        slot->cpu_zero_a = slot->cpu_zero_b = 0;
    }
    t->int_user_cpu += weight * t->interval_seconds * (times.user + times.user2 + times.nice) / total;
    t->int_sys_cpu += weight * t->interval_seconds * times.system / total;
}

// Per-processor records: each fills the slot of its processor id.
void unix_cpu_rec(const ZkdCtxCpu *list, DiIntervalTotals *t) {
    t->int_sys_cpu = t->int_user_cpu = 0;
    bool seen[DI_MAX_CPUS] = {};
    long records = 0, distinct = 0;
    for (const ZkdCtxCpu *r = list; r; r = r->next) {
        bool first_time = false;
        MergCpuRec *slot = unix_cpu_slot(r->cpuId, &first_time);
        if (!slot) {   // no room for another processor
            unix_left_out.ids.insert(r->cpuId);
            continue;
        }
        const auto index = slot - merg_cpu_rec;
        if (!seen[index]) {
            seen[index] = true;
            ++distinct;
        }
        unix_add_cpu(slot, r, t, 1.0);
        ++records;
    }
    if (distinct > 0) DiReduceCountCpuIntervals(t, records / distinct);
}

// System-wide records only (the file has no per-processor records): every
// configured processor takes the machine's shares, and each record's CPU
// seconds are the machine's, all processors together.
void unix_cpu_system_rec(const ZkdCtxCpu *list, DiIntervalTotals *t) {
    t->int_sys_cpu = t->int_user_cpu = 0;
    const int n = static_cast<int>(std::clamp<std::int64_t>(merg_fid_rec.n_cpu, 1, DI_MAX_CPUS));
    long records = 0;
    for (const ZkdCtxCpu *r = list; r; r = r->next) ++records;
    if (records == 0) return;
    for (const ZkdCtxCpu *r = list; r; r = r->next) {
        for (int i = 0; i < n; ++i) {
            bool first_time = false;
            unix_add_cpu(unix_cpu_slot(i, &first_time), r, t, 0.0);
        }
        unix_add_cpu(nullptr, r, t, static_cast<double>(n));
    }
    DiReduceCountCpuIntervals(t, static_cast<double>(records));
}

// ESX: logical processors folded into the configured ones.
void unix_esx_cpu_rec(const ZkdDataContext *ctx, DiIntervalTotals *t) {
    t->int_sys_cpu = t->int_user_cpu = 0;
    const ZkdCtxCpu *list = ctx->machineList;
    if (!list || !ctx->config) return;
    int highest = -1;
    long records = 0;
    for (const ZkdCtxCpu *r = list; r; r = r->next) {
        highest = std::max(highest, r->cpuId);
        ++records;
    }
    if (records == 0 || highest < 0) return;
    const int configured = std::max(ctx->config->cpuCount, 1);
    int group = (highest + 1) / configured;
    if (group < 1) group = 1;   // more configured processors than logical ones
    for (const ZkdCtxCpu *r = list; r; r = r->next) {
        if (r->cpuId < 0) continue;
        const int index = r->cpuId / group;
        if (index >= DI_MAX_CPUS) continue;
        MergCpuRec &slot = merg_cpu_rec[index];
        const UnixCpuTimes times = unix_cpu_times(r);
        float total = static_cast<float>(times.total());
        // The logical processors of one configured processor share its slot
        // as their mean, so two threads at 80 % make 80 %, not 160 % and a
        // negative idle.
        double scale = 100.0 / total / group;
        if (total == 0) {
            scale = 1.0 / group;
            total = 1;
        }
        slot.user += times.user2 * scale;
        slot.system += times.system * scale;
        slot.cpu_id = index;
        t->int_user_cpu += t->interval_seconds * (times.user + times.user2 + times.nice) / total;
        t->int_sys_cpu += t->interval_seconds * times.system / total;
    }
    DiReduceCountCpuIntervals(t, records / (highest + 1));
    for (int i = 0; i < std::min(configured, DI_MAX_CPUS); ++i)
        merg_cpu_rec[i].idle = t->cpu_intervals * 100 - merg_cpu_rec[i].user;
}

// --- Disks ---------------------------------------------------------------------

bool unix_linux_partition(const std::string &key) {
    auto ends_in_digit = [&] { return !key.empty() && key.back() >= '0' && key.back() <= '9'; };
    if (key.rfind("cciss", 0) == 0 && key.find('p') != std::string::npos) return true;
    for (const char *prefix : {"sd", "hd", "fd"})
        if (key.rfind(prefix, 0) == 0 && ends_in_digit()) return true;
    return false;
}

void unix_disk_rec(const ZkdCtxDsk *list, DiIntervalTotals *t, bool per_interval) {
    const double s = t->interval_seconds;
    for (const ZkdCtxDsk *r = list; r; r = r->next) {
        if (!r->diskName) continue;
        char name[ZKD_CTX_TEXT_SIZE] = {};
        DiReduceCopy(name, sizeof name, r->diskName);
        LibTrim(name);
        const std::string key = name;
        if (is_linux && unix_linux_partition(key)) continue;
        MergDiskRec *disk = DiReduceDiskOf(key.c_str(), r);
        if (!disk) continue;
        merg_host_rec.io_user_rate += r->ioRate;

        const double bytes_total = r->bytesRate > 0 ? r->bytesRate : static_cast<double>(r->readBytesRate) + r->writeBytesRate;
        // Figures per interval (Tru64 V5.0) stand as they are.
        const DiDiskCounts counts = DiReduceDiskCounts(r, per_interval ? 1.0 : s, bytes_total, per_interval);
        DiReduceAddTransfers(disk, counts);
        disk->bytes_sum += counts.bytes;

        if (!is_esx) {
            disk->service_sum += r->serviceTime;
            disk->queue_sum += r->queueLength;
            disk->response_sum += r->responseTime;
            // A mean fraction of the interval (0.4 = 40 %) after averaging.
            disk->busy_sum += r->busyFraction;
        } else {
            const DiEsxDiskLatency latency = DiEsxDiskLatencies(r);
            const double iops = static_cast<double>(r->readRate) + r->writeRate;
            disk->service_sum += latency.latency * 0.001 * iops;
            disk->response_sum += latency.latency;
            const double w = iops > 0 ? (latency.write * r->writeRate + latency.read * r->readRate) / iops : 0;
            disk->queue_sum += w;
            // ESX: a percentage, the time the disk was busy: transfers a
            // second times their mean latency in seconds.
            disk->busy_sum += std::min(100.0, iops * w * 0.001 * 100.0);
        }
    }
}

// --- Memory and faults ---------------------------------------------------------

void unix_metric_rec(const ZkdCtxMet *m, DiIntervalTotals *t) {
    if (!m) return;
    MergHostRec &h = merg_host_rec;
    const double P = static_cast<double>(h.mem_pages);
    if (aix && h.mem_pages == 0) h.mem_pages = static_cast<std::int64_t>(m->freeMemory + m->processMemory + m->fileMemory);
    if (is_linux) {
        const float p = h.page_size != 0 ? static_cast<float>(h.page_size) : 512.0f;
        const double k = 1024.0 / p;
        h.mem_free += k * m->freeMemory;
        h.mem_shared += k * m->sharedMemory;
        h.mem_system_buffers += k * m->bufferMemory;
        h.mem_buffer_cache += k * m->cachedMemory;
        h.mem_active +=
            k * (P / (1048576.0 / p) * 1024.0 - m->freeMemory - m->sharedMemory - m->bufferMemory - m->cachedMemory);
    } else if (solaris) {
        h.mem_free += m->freeMemory;
        h.mem_unmapped += P - m->freeMemory;
    } else if (hpux) {
        h.mem_free += m->freeMemory;
        h.mem_active += m->hpuxMetric303;
        h.mem_unmapped += P - m->freeMemory - m->hpuxMetric303;
    } else if (aix) {
        h.mem_free += m->freeMemory;
        h.mem_procs += m->processMemory;
        h.mem_files += m->fileMemory;
        h.mem_unmapped += P - m->freeMemory - m->processMemory - m->fileMemory;
    } else {
        h.mem_free += m->freeMemory;
        h.mem_inactive += m->tru64Metric312;
        h.mem_active += m->hpuxMetric303;
        h.mem_buffer_cache += m->cachePages;
        h.mem_wired += m->residentSystemPages;
        h.mem_unmapped +=
            P - m->freeMemory - m->tru64Metric312 - m->hpuxMetric303 - m->cachePages - m->residentSystemPages;
    }
    h.io_paging_rate += static_cast<double>(m->pageInRate) + m->pageOutRate;
    h.io_swap_rate += static_cast<double>(m->swapInRate) + m->swapOutRate;
    if (h.mem_unmapped < 0) h.mem_unmapped = 0;
    if (!solaris) {
        h.flt_cow_steal += m->transitionFaultRate;
        h.flt_cache += static_cast<double>(m->faultRate) - m->cowFaultRate - m->transitionFaultRate - m->zfodRate;
        h.flt_total += m->faultRate;
    } else {
        h.flt_major += m->majorFaultRate;
        h.flt_protection += m->protFaultRate;
        h.flt_software_lock += m->softLockRate;
        h.flt_kernel_as += m->kernelAsFaultRate;
        h.flt_hat += m->hatFaultRate;
        h.flt_as += m->asFaultRate;
    }
    h.flt_zfod += m->zfodRate;
    h.flt_cow += m->cowFaultRate;
    t->metric_intervals += 1;
}

// --- Processes -------------------------------------------------------------------

// (A routine of its own, out of line: in the interval's step, which holds
// much else, the loop's process record and figures did not keep to
// registers. The record's figures are read once into locals: the stores
// into the model's record could be to them, for all the compiler knows.)
// `R` is the context's process record (ZkdCtxProc) or, where the reader
// stored them so for the model, the model process record (ZkdModelProc),
// whose list comes with what the reader saw of its ids (`one_way`, else
// null: the list is walked for it).
template <typename R>
[[gnu::noinline]] void unix_proc_rec(const R *list, const bool *one_way, DiIntervalTotals *t,
                                     DiProcessSequence &sequence) {
    int idle_seen = 0;
    const double interval_seconds = t->interval_seconds;
    const auto take = [&](const R *r) __attribute__((always_inline)) {
        bool created = false;
        MergProcRec *p = DiReduceProcessOf(r, t, "kernel idle", "More than 1 Kernel Idle Process per Interval\n",
                                           &idle_seen, &created, &sequence);
        if (!p) return;
        if (created) {
            p->uid = r->uid;
            p->gid = r->gid;
        }
        const float user = r->userCpuSeconds, system = r->systemCpuSeconds, trap = r->trapCpuSeconds;
        const float lived_seconds = r->livedSeconds, record_seconds = r->intervalSeconds;
        const float read_rate = r->blockReadRate, write_rate = r->blockWriteRate;
        const float major_rate = r->majorFaultRate, minor_rate = r->minorFaultRate, swap_rate = r->swapRate;
        const std::uint64_t virtual_kb = r->virtualSizeKB, resident_kb = r->residentSizeKB;
        const bool storage_measured = r->storageMeasured != 0;
        const float read_bytes_rate = r->readBytesRate, write_bytes_rate = r->writeBytesRate;
        p->intervals += 1;
        p->priority_sum += r->priority;

        // CPU seconds as the process reported them; redistCpu shares out the
        // machine's measured seconds in proportion.
        const double total_cpu = static_cast<double>(user) + system + trap;
        // Interval figures add up: a process met twice in one interval (two
        // dumps in the reader's first interval) keeps both.
        if (user != 0 || system != 0 || total_cpu <= 0) {
            p->int_user_cpu += user;
            p->int_sys_cpu += system;
        } else {
            p->int_user_cpu += 0.9 * total_cpu;
            p->int_sys_cpu += 0.1 * total_cpu;
        }
        if (p->user_cpu < 0) p->user_cpu = 0;
        if (p->cpu_seconds < 0) p->cpu_seconds = 0;
        // The time it lived in the interval where the collector says so,
        // else the whole interval.
        const double lived = lived_seconds > 0 ? lived_seconds : record_seconds;
        p->elapsed_ms += static_cast<double>(lived) * 1000.0;

        // The readers give per-second rates; the interval's counts are what
        // is compared with the disks' transfers.
        const double e = record_seconds > 0 ? record_seconds : interval_seconds;
        const double reads = static_cast<double>(read_rate) * e;
        const double writes = static_cast<double>(write_rate) * e;
        p->int_io += reads + writes;
        p->int_reads += reads;
        p->io_total += reads + writes;
        if (p->io_total < 0) p->io_total = 0;
        p->reads += reads;
        if (storage_measured) {
            p->measured_io = 1;
            p->storage_bytes += (static_cast<double>(read_bytes_rate) + write_bytes_rate) * e;
        }

        const double page_ins = static_cast<double>(major_rate) * e;
        p->int_pf += page_ins;
        p->pf_total += page_ins;
        if (p->pf_total < 0) p->pf_total = 0;
        p->io_count = p->io_total;
        p->page_ins += page_ins;
        p->page_outs += static_cast<double>(swap_rate) * e;
        p->bytes = 0;
        p->faults += page_ins + static_cast<double>(minor_rate) * e;
        if (p->faults < 0) p->pf_total = 0, p->faults = 0;

        const double vss = virtual_kb > static_cast<std::uint64_t>(kUnixMaxSize) ? 0 : static_cast<double>(virtual_kb);
        const double rss = resident_kb > static_cast<std::uint64_t>(kUnixMaxSize) ? 0 : static_cast<double>(resident_kb);
        p->vss += vss;
        p->rss += rss;
        if (p->vss > kUnixMaxSize) p->vss = 0;
        if (p->rss > kUnixMaxSize) p->rss = 0;
    };
    // The list as it stands where no id repeats in it (no array of its
    // records made), else in DiReduceProcessOrder's order.
    if (one_way ? *one_way : DiReduceIdsOneWay(list)) {
        for (const R *r = list; r; r = r->next) take(r);
    } else {
        for (const R *r : DiReduceProcessOrder(list)) take(r);
    }
    sequence.NextInterval();
    t->proc_intervals += 1;
}

// --- Network -------------------------------------------------------------------------

int unix_net_slots() { return di_platform ? di_platform->netSlots : ZkdPlatformById(ZKD_PLATFORM_TRU64)->netSlots; }

void unix_net_rec(const ZkdCtxNet *net) {
    if (!net) return;
    if (hpux) {
        for (int i = 0; i <= 52; ++i) net_rpt[i + 2] += net->slots[i];
        for (int i = 54; i <= 64; ++i) net_rpt[i + 2] += net->slots[i];
        return;
    }
    const int n = unix_net_slots();
    for (int i = 0; i < n; ++i) net_rpt[i] += net->slots[i];
}

// The readers give rates and levels, so every slot becomes the mean of its
// intervals; the Solaris byte counters are shown in kilobytes.
void unix_average_network(double intervals) {
    if (intervals <= 0) return;
    const int n = unix_net_slots();
    for (int i = 0; i < n; ++i) net_rpt[i] /= intervals;
    if (solaris)
        for (int i : {15, 16, 25, 29, 31, 33, 35, 37}) net_rpt[i] /= 1024.0;
}

int unix_average_process(Tnode *node, void *) {
    auto *p = node ? static_cast<MergProcRec *>(node->data) : nullptr;
    if (!p) return 1;
    const double d = p->intervals > 0 ? p->intervals : 1;
    p->vss /= d;
    p->rss /= d;
    return 1;
}

// Processors seen in the period; the configured count when none was.
void unix_adjust_cpu_count() {
    int used = 0;
    for (const MergCpuRec &slot : merg_cpu_rec)
        if (slot.cpu_id != DI_CPU_FREE) ++used;
    if (used > 0) {
        merg_fid_rec.n_cpu = used;
        return;
    }
    merg_fid_rec.n_cpu = std::clamp<std::int64_t>(merg_fid_rec.n_cpu, 1, DI_MAX_CPUS);
    for (int i = 0; i < merg_fid_rec.n_cpu; ++i) merg_cpu_rec[i].cpu_id = i;
}

void unix_end_of_period(DiIntervalTotals *t) {
    MergHostRec &h = merg_host_rec;
    if (t->metric_intervals > 0) {
        DiReduceAverage({&h.mem_free, &h.mem_inactive, &h.mem_active, &h.mem_buffer_cache, &h.mem_wired,
                         &h.mem_unmapped, &h.flt_total, &h.flt_cow, &h.flt_cow_steal, &h.flt_zfod, &h.flt_kzfod,
                         &h.flt_kernel, &h.flt_read, &h.flt_cache, &h.flt_major, &h.flt_protection,
                         &h.flt_software_lock, &h.flt_kernel_as, &h.flt_hat, &h.flt_as, &h.mem_shared,
                         &h.mem_system_buffers, &h.flt_spare, &h.mem_procs, &h.mem_files, &h.io_user_rate,
                         &h.io_paging_rate, &h.io_swap_rate},
                        t->metric_intervals);
        unix_average_network(t->metric_intervals);
    }
    unix_adjust_cpu_count();
    DiReduceClosePeriod(t, unix_average_process, true);
}

// Whether the series holds its basic data: the named file's answer, or,
// when the named file holds only its head records (a collector started just
// before midnight and stopped, or the day's file begun before its first
// dump), the first later file of the period that does. Damage answers at
// once.
int unix_series_basic(const DiReaderOps &ops, const char *path, std::int64_t start, std::int64_t end) {
    const int named = ops.get_file_data_all(path, 1, nullptr, nullptr);
    if (named != ZKD_HEAD_ONLY) return named;
    const std::vector<std::string> files =
        ZkdPeriodFileList(path, static_cast<std::time_t>(start), static_cast<std::time_t>(end));
    auto at = std::find(files.begin(), files.end(), std::string(path));
    if (at == files.end()) return named;
    for (++at; at != files.end(); ++at) {
        const int next = ops.get_file_data_all(at->c_str(), 1, nullptr, nullptr);
        if (next > 0 || next == ZKD_ERR_DAMAGED) return next;
    }
    return named;
}

}  // namespace

int zkdunixProcessDataCheckInput(const DiCmdLine *request) {
    return request && request->zkdunix_path && request->start_time_str && request->end_time_str &&
                   request->start_time && request->end_time
               ? 1
               : 0;
}

int zkdunixProcessZKDUNIXData(DiCmdLine *request) {
    if (!zkdunixProcessDataCheckInput(request)) return 0;
    const int reader = DiSetPlatformFlags(request->zkdunix_path);
    const DiReaderOps &ops = di_readers[reader];
    if (!ops.open || !ops.read || !ops.create || !ops.destroy) {
        LibMessage("DI_NO_READER", request->zkdunix_path);
        return 0;
    }
    const bool gui = (request->flags & DI_FLAG_GUI) != 0;
    DiReduceSetPeriod(request);
    if (!gui && ops.get_file_data_all) {
        const int basic = unix_series_basic(ops, request->zkdunix_path, merg_fid_rec.period_start,
                                            merg_fid_rec.period_end);
        if (basic <= 0) {
            if (ops.close) ops.close(nullptr);
            // A file that cannot be opened, is damaged or is
            // of no version the reader knows has had its message: only one
            // read to its end without data is said to hold none.
            if (basic == ZKD_END || basic == ZKD_ERR_OUTSIDE || basic == ZKD_HEAD_ONLY || basic == 0)
                LibMessage("NO_DATA_IN_INTERVAL");
            return 0;
        }
    }
    ZkdDataContext *ctx = ops.create(request->zkdunix_path, merg_fid_rec.period_start, merg_fid_rec.period_end);
    if (!ctx) return 0;
    // Read for the model: what only the dump and the reports read is not stored.
    ctx->forModel = true;

    for (MergCpuRec &cpu : merg_cpu_rec) cpu.cpu_id = DI_CPU_FREE;
    unix_left_out = {};
    DiIntervalTotals totals = DiReduceFreshTotals();
    const bool per_interval_disks = ops.per_interval_disks && *ops.per_interval_disks;

    DiProcessSequence sequence;
    DiProcessOrder order;
    DiWipState progress{};
    long intervals = 0;
    int status = ops.open(ctx);
    bool damaged = false;
    while (status > 0) {
        const int read = ops.read(ctx);
        if (read <= 0) {
            // Damage fails the reduction; its message was given. A torn
            // tail ended its file with a warning and is not seen here.
            damaged = read == ZKD_ERR_DAMAGED;
            break;
        }
        ++intervals;
        DiZeroProcessFigures(order);
        BtreeTraverse(&disk_root, zeroDiskIntTotals, &totals);
        if (!unix_node_rec(ctx->config, &totals, ctx->dataPath)) {
            damaged = true;
            break;
        }
        // The interval is as long as its dumps' times say (the reader took
        // the configured length where they keep to it within 1 %). The ESX
        // reader gives its configuration the dumps' spacing itself.
        if (!is_esx && ctx->dumpSeconds > 0) totals.interval_seconds = ctx->dumpSeconds;
        if (is_esx) unix_esx_cpu_rec(ctx, &totals);
        else if (ctx->machineList) unix_cpu_rec(ctx->machineList, &totals);
        else unix_cpu_system_rec(ctx->cpuList, &totals);
        unix_disk_rec(ctx->diskList, &totals, per_interval_disks);
        // ESX: the latest host record and the guests.
        if (is_esx) DiEsxProcessMemory(ctx->vmwareHostList, ctx->metric, &totals);
        else unix_metric_rec(ctx->metric, &totals);
        if (is_esx) zkdunixProcessGuestRec(ctx->guestList, &totals);
        else if (ctx->modelProcessList) {
            const bool one_way = ZkdModelProcIdsOneWay(ctx);
            unix_proc_rec(ctx->modelProcessList, &one_way, &totals, sequence);
        } else {
            unix_proc_rec(ctx->processList, nullptr, &totals, sequence);
        }
        unix_net_rec(ctx->net);
        DiDistributeInterval(&totals, true, order);
        if (gui) {
            std::optional<std::time_t> current;
            if (ops.current_time) current = static_cast<std::time_t>(ops.current_time(ctx));
            if (!DiReduceProgress(progress, intervals, ctx->dataPath ? ctx->dataPath : request->zkdunix_path,
                                  static_cast<std::time_t>(merg_fid_rec.period_start),
                                  static_cast<std::time_t>(merg_fid_rec.period_end), current)) {
                // Stopped by the user: the model of what was read is not
                // the model of the request, so it is not kept for a repeat.
                request->repeat_state = 0;
                break;
            }
        }
    }
    if (gui) DiReduceProgressDone(progress, intervals);
    DiSettlePerDiskFigures();   // the records are whole again, whatever comes next
    if (ops.close) ops.close(ctx);
    ops.destroy(ctx);
    if (damaged) return 0;
    if (intervals == 0) {
        LibMessage("NO_DATA_IN_INTERVAL");
        return 0;
    }
    const std::int64_t past = std::max(unix_left_out.configured - DI_MAX_CPUS,
                                       static_cast<std::int64_t>(unix_left_out.ids.size()));
    if (past > 0) {
        const std::string what = "the load of " + std::to_string(past) + " more";
        LibMessage("DI_MODEL_FULL", DI_MAX_CPUS, "processors", what.c_str());
    }
    unix_end_of_period(&totals);
    return 1;
}

void DiRegisterReductions() {
    if (!di_hooks.reduce_unix) di_hooks.reduce_unix = zkdunixProcessZKDUNIXData;
    if (!di_hooks.reduce_nt) di_hooks.reduce_nt = zkdunixProcessZKDNTData;
    if (!di_hooks.write_merg) di_hooks.write_merg = WriteAscMerg;
}
