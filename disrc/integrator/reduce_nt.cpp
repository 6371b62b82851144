// The Windows NT collector reduction: the collector's text files over the
// request's period become the analysis model. Processor, process and disk
// figures come as percentages and per-second rates; memory in kilobytes.
// Processes carry their own CPU seconds, so the interval's CPU is not shared
// out again.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "di_driver.h"
#include "di_readers.h"
#include "di_reduce.h"
#include "di_wip.h"
#include "lib_codes.h"
#include "lib_dates.h"
#include "lib_memory.h"
#include "lib_message.h"
#include "reduce_steps.h"
#include "zkd_context.h"
#include "zkd_format.h"

// Reads an NT collector file interval by interval, adds each interval to the global model records
// and turns the sums into means at the end. zkdunixProcessZKDNTData drives the reader through
// di_nt_reader, whose entries must be filled before it is called. In each interval the
// configuration goes first, because it sets the interval length and memory pages that the later
// steps calculate with. nt_end_of_period runs only when at least one interval was read and nothing
// was damaged.
DiNtReaderOps di_nt_reader;

namespace {

// 2^31 - 1, the limit nt_proc_rec holds the summed process sizes to: a sum above it goes back to
// 0.
constexpr double kNtMaxSize = 2147483647.0;

// False when the configuration is damaged (its message given).
bool nt_node_rec(const ZkdCtxCfg *cfg, DiIntervalTotals *t, const char *file_name) {
    // An interval without a configuration record is no damage; the page size and interval length
    // already set stay in force.
    if (!cfg) return true;
    merg_fid_rec.n_cpu = std::max(cfg->cpuCount, 1);
    // The record's own name only decides whether this is done; the name stored is fixed. It has to
    // come before the page size is chosen, since it sets the os_code read below.
    if (cfg->systemName) DiReduceOsName("INTNT", 0);
    DiReduceCopy(merg_host_rec.os_version, sizeof merg_host_rec.os_version, cfg->osRelease);
    DiReduceCopy(merg_host_rec.full_node_name, sizeof merg_host_rec.full_node_name, cfg->nodeName);
    const std::int64_t os = merg_host_rec.os_code;
    if (cfg->pageSize >= 1) merg_host_rec.page_size = cfg->pageSize;
    else merg_host_rec.page_size = (os == DI_OS_IBMAIX || os == DI_OS_HPUX || os == DI_OS_INTNT) ? 4096 : 8192;
    // Megabytes become pages: 1024 with a page size of 4096 gives 262144. A float holds 24 bits,
    // so counts above 16777216 may be rounded.
    const float pages = static_cast<float>(static_cast<double>(cfg->memorySize) * 1048576.0 /
                                           static_cast<double>(merg_host_rec.page_size));
    // Leaving here keeps a damaged record from being counted as a sample, which
    // DiReduceNodeIdentity does.
    if (!DiReduceMemoryPages(static_cast<double>(pages), file_name)) return false;
    DiReduceCopy(merg_dc[0].collector_name, sizeof merg_dc[0].collector_name, "Tezo Ruzidoz - Windows(Intel)");
    DiReduceConfigText(cfg);
    DiReduceNodeIdentity(cfg, t, file_name);
    return true;
}

// The list heads with the machine's total ("_Total"); the processors follow,
// newest first. Each fills the slot of its processor id.
void nt_cpu_rec(const ZkdCtxCpu *list, DiIntervalTotals *t) {
    if (!list) return;
    std::int64_t count = 0;
    for (const ZkdCtxCpu *r = list->next; r; r = r->next) {
        // The id is the index into merg_cpu_rec, so an id outside the table is passed over.
        if (r->cpuId < 0 || r->cpuId >= DI_MAX_CPUS) continue;
        MergCpuRec &slot = merg_cpu_rec[r->cpuId];
        slot.user += r->userTime;
        slot.system += r->systemTime;
        slot.interrupt += r->auxRateSum;
        slot.dpc += r->dpcTime;
        // With user 20, system 10 and auxRateSum 5 this adds 65. The slots hold sums over the
        // intervals, not the latest figure.
        slot.idle += 100.0 - (r->userTime + r->systemTime + r->auxRateSum);
        slot.cpu_id = r->cpuId;
        slot.cpu_zero_a = slot.cpu_zero_b = 0;
        // The highest id plus one, not the number of records: ids 0 and 3 give 4.
        count = std::max<std::int64_t>(count, r->cpuId + 1);
    }
    // Only ever raises the configured number, so processors missing from one interval do not lower
    // it.
    merg_fid_rec.n_cpu = std::max(merg_fid_rec.n_cpu, count);
    DiReduceCountCpuIntervals(t, 1);
}

void nt_disk_rec(const ZkdCtxDsk *list, const DiIntervalTotals *t) {
    const double s = t->interval_seconds;
    for (const ZkdCtxDsk *r = list; r; r = r->next) {
        if (!r->diskName) continue;
        MergDiskRec *disk = DiReduceDiskOf(r->diskName, r);
        if (!disk) continue;
        // Rates per second times the interval's seconds become counts, so the interval length must
        // be set by now.
        DiReduceAddTransfers(disk, DiReduceDiskCounts(r, s, r->bytesRate, false));
        disk->service_sum += r->serviceTime;
        disk->busy_sum += r->busyFraction;   // a mean fraction after averaging
    }
}

// Memory in kilobytes: pages of 4096 bytes are taken as 4 kilobytes.
void nt_metric_rec(const ZkdCtxMet *m, DiIntervalTotals *t) {
    if (!m) return;
    MergHostRec &h = merg_host_rec;
    const double P = static_cast<double>(h.mem_pages);
    const double available = m->freeMemory;
    const double wired = m->residentSystemPages;
    const double cache = m->cachePages;
    h.mem_free += available;
    h.mem_committed += m->committedPages;
    h.mem_committed_in_use += m->committedPercent;
    h.mem_inactive = 0;
    h.mem_buffer_cache += cache;
    h.mem_wired += wired;
    h.mem_paged_pool += m->pagedPoolPages;
    h.mem_nonpaged_pool += m->nonPagedPoolPages;
    // What is left of the memory pages after the three other parts: 1000 with 300 available, 200
    // wired and 100 cache adds 400.
    h.mem_active += P - (available + wired + cache);
    h.flt_cow += m->cowFaultRate;
    h.flt_cow_steal += m->transitionFaultRate;
    h.flt_zfod += m->zfodRate;
    h.flt_read += m->pageInRate;
    h.flt_cache += m->cacheFaultRate;
    h.flt_total += m->faultRate;
    // This is the divisor in nt_end_of_period, so only intervals that brought a metric record
    // count.
    t->metric_intervals += 1;
}

void nt_proc_rec(const ZkdCtxProc *list, DiIntervalTotals *t, DiProcessSequence &sequence) {
    int idle_seen = 0;
    for (const ZkdCtxProc *r = list; r; r = r->next) {
        bool created = false;
        MergProcRec *p = DiReduceProcessOf(r, t, "Idle", "warning more than 1 Kernel Idle Process per Interval\n",
                                           &idle_seen, &created, &sequence);
        if (!p) continue;
        // The seconds the rates are spread over: the record's own, else the interval's, at least 1
        // when neither is known and no more than a known interval length. In an interval of 300, a
        // record of 450 or of 0 gives 300 and one of 120 stays 120.
        double e = r->intervalSeconds > 0 ? r->intervalSeconds : t->interval_seconds;
        if (e <= 0) e = 1;
        if (t->interval_seconds > 0 && e > t->interval_seconds) e = t->interval_seconds;
        p->intervals += 1;
        p->priority_sum += r->priority;
        // The CPU fields are used as percentages: 25 over 300 seconds adds 75 CPU seconds.
        p->user_cpu += r->userCpuSeconds * e / 100.0;
        p->sys_cpu += r->systemCpuSeconds * e / 100.0;
        p->int_sys_cpu = r->systemCpuSeconds * e / 100.0;
        const double cpu = (static_cast<double>(r->userCpuSeconds) + r->systemCpuSeconds) * e / 100.0;
        p->cpu_seconds += cpu;
        p->cpu_time += cpu;
        p->elapsed_ms += static_cast<double>(r->intervalSeconds) * 1000.0;
        p->int_io = (static_cast<double>(r->blockReadRate) + r->blockWriteRate) * e;
        p->int_reads = r->blockReadRate * e;
        p->io_total += p->int_io;
        if (p->io_total < 0) p->io_total = 0;
        p->reads += p->int_reads;
        p->int_pf = r->majorFaultRate;
        p->pf_total += r->majorFaultRate;
        if (p->pf_total < 0) p->pf_total = 0;
        p->io_count = p->io_total;
        p->page_ins += r->majorFaultRate;
        p->page_outs += r->swapRate;
        p->bytes = (static_cast<double>(r->readBytesRate) + r->writeBytesRate) * e;
        p->faults += static_cast<double>(r->majorFaultRate) + r->minorFaultRate;
        if (p->faults < 0) p->pf_total = 0, p->faults = 0;
        p->vss += static_cast<double>(r->virtualSizeKB);
        p->rss += static_cast<double>(r->residentSizeKB);
        if (p->vss > kNtMaxSize) p->vss = 0;
        if (p->rss > kNtMaxSize) p->rss = 0;
    }
    // Comes after the whole list, so that the next interval's records are looked for in the order
    // of this one.
    sequence.NextInterval();
    // Raised last: a process created above took its first_seen from the intervals finished before
    // this one.
    t->proc_intervals += 1;
}

void nt_net_rec(const ZkdCtxNet *net) {
    if (!net) return;
    // Slots 0 to 30 are summed here and averaged over the same range in nt_end_of_period.
    for (int i = 0; i <= 30; ++i) net_rpt[i] += net->slots[i];
}

int nt_average_process(Tnode *node, void *) {
    auto *p = node ? static_cast<MergProcRec *>(node->data) : nullptr;
    if (!p) return 1;
    // At least 1, so a process without counted intervals is not divided by zero. CPU seconds and
    // transfers stay totals; only sizes and priority become means.
    const double d = p->intervals > 0 ? p->intervals : 1;
    p->vss /= d;
    p->rss /= d;
    p->priority_sum /= d;
    return 1;
}

void nt_end_of_period(DiIntervalTotals *t) {
    MergHostRec &h = merg_host_rec;
    // Guards the division; the network slots share this divisor, so they too stay undivided when
    // no metric record came.
    if (t->metric_intervals > 0) {
        DiReduceAverage({&h.mem_free, &h.mem_committed, &h.mem_committed_in_use, &h.mem_inactive, &h.mem_active,
                         &h.mem_buffer_cache, &h.mem_wired, &h.mem_unmapped, &h.mem_paged_pool, &h.mem_nonpaged_pool,
                         &h.flt_total, &h.flt_cow, &h.flt_cow_steal, &h.flt_zfod, &h.flt_kzfod, &h.flt_kernel,
                         &h.flt_read, &h.flt_cache, &h.flt_major, &h.flt_protection, &h.flt_software_lock,
                         &h.flt_kernel_as, &h.flt_hat, &h.flt_as},
                        t->metric_intervals);
        for (int i = 0; i <= 30; ++i) net_rpt[i] /= t->metric_intervals;
    }
    // NT keeps a write hit ratio below 0 as it comes.
    DiReduceClosePeriod(t, nt_average_process, false);
}

// The caller owns the context and gives it up through finish in zkdunixProcessZKDNTData.
ZkdDataContext *nt_new_context(const char *path) {
    auto *ctx = static_cast<ZkdDataContext *>(LibValloc(sizeof(ZkdDataContext)));
    ctx->dataPath = static_cast<char *>(LibValloc(ZKD_CTX_PATH_SIZE));
    std::strncpy(ctx->dataPath, path, ZKD_CTX_PATH_SIZE - 1);
    return ctx;
}

}  // namespace

// Returns 1 when the model was made and 0 otherwise. A close entry is optional, so the test for a
// usable reader leaves it out.
int zkdunixProcessZKDNTData(DiCmdLine *request) {
    if (!zkdunixProcessDataCheckInput(request)) return 0;
    if (!di_nt_reader.get_basic || !di_nt_reader.open || !di_nt_reader.read) {
        LibMessage("DI_NO_READER", request->zkdunix_path);
        return 0;
    }
    DiSetPlatform(ZkdPlatformById(ZKD_PLATFORM_NT));
    ZkdDataContext *ctx = nt_new_context(request->zkdunix_path);
    // Must precede DiReduceFreshTotals, which takes the period's length from the start and end set
    // here.
    DiReduceSetPeriod(request);
    DiIntervalTotals totals = DiReduceFreshTotals();
    const bool gui = (request->flags & DI_FLAG_GUI) != 0;
    // The reader closes before the context is freed, because close still works on it. Each way out
    // from here on calls this once.
    auto finish = [&ctx] {
        if (di_nt_reader.close) di_nt_reader.close(ctx);
        LibVfree(&ctx);
    };
    if (!gui && di_nt_reader.get_basic(request->zkdunix_path, ctx, nullptr, nullptr) != 1) {
        finish();
        LibMessage("NO_DATA_IN_INTERVAL");
        return 0;
    }
    const auto start = static_cast<std::time_t>(merg_fid_rec.period_start);
    const auto end = static_cast<std::time_t>(merg_fid_rec.period_end);
    ctx->intervalStart = start;
    ctx->intervalEnd = end;

    DiProcessSequence sequence;
    DiProcessOrder order;
    DiWipState progress{};
    long intervals = 0;
    int status = di_nt_reader.open(ctx);
    bool damaged = false;
    // The status never changes inside the loop, so it only tells whether the file opened; the
    // breaks end the walk. A failed open leaves intervals at 0 and gives the no-data message
    // below.
    while (status > 0) {
        if (const int read = di_nt_reader.read(ctx, start, end); read <= 0) {
            // Damage fails the reduction; the reader named the file and the offset.
            damaged = read == ZKD_ERR_DAMAGED;
            break;
        }
        ++intervals;
        DiZeroProcessFigures(order);
        // DiReduceAddTransfers adds to the disks' interval figures, so they are reset before this
        // interval's disk records arrive.
        BtreeTraverse(&disk_root, zeroDiskIntTotals, &totals);
        if (ctx->config && !nt_node_rec(ctx->config, &totals, ctx->dataPath)) {
            damaged = true;
            break;
        }
        if (ctx->machineList) nt_cpu_rec(ctx->machineList, &totals);
        if (ctx->diskList) nt_disk_rec(ctx->diskList, &totals);
        if (ctx->metric) nt_metric_rec(ctx->metric, &totals);
        if (ctx->processList) nt_proc_rec(ctx->processList, &totals, sequence);
        if (ctx->net) nt_net_rec(ctx->net);
        DiDistributeInterval(&totals, false, order);
        // The interval just read is already in the sums. After a stop the part read so far is
        // still averaged, and the function returns 1.
        if (gui && !DiReduceProgress(progress, intervals, ctx->dataPath, start, end, ctx->intervalStart)) {
            request->repeat_state = 0;   // stopped: the model is not kept for a repeat
            break;
        }
    }
    if (gui) DiReduceProgressDone(progress, intervals);
    DiSettlePerDiskFigures();   // the records are whole again, whatever comes next
    finish();
    if (damaged) return 0;
    if (intervals == 0) {
        LibMessage("NO_DATA_IN_INTERVAL");
        return 0;
    }
    nt_end_of_period(&totals);
    return 1;
}
