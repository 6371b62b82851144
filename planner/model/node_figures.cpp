// Workload and utilisation figures of a node: class and subclass CPU
// utilisations and arrival rates, the node's rates, every disk's I/O rate and
// the node's memory and I/O utilisation.
#include "cs_model.h"
#include "cs_model_internal.h"

namespace {

// An interval of zero or below gives a rate of 0, not a division by zero. The result is per unit
// of the interval passed in, so a caller holding milliseconds scales by 1000 itself.
double figures_per_second(double count, double seconds) { return seconds > 0.0 ? count / seconds : 0.0; }

// Physical I/O per transaction period of a disk entry: a node outside the
// VMS family has its reads filtered by the buffer cache and its writes
// aggregated.
double figures_physical_io(const CsNode *node, const CsNodeDisk *disk, double transactions) {
    const CsIoBlock *io = disk->Io();
    // An entry without an I/O block adds no load.
    if (!io) return 0.0;
    if (CsIsVms(node->os_type)) return (io->io_visits + io->pf_visits) * transactions;
    const double rf = io->read_fraction;
    // Reads shrink by the hit ratio and writes by the aggregation, each weighted by its part of
    // the mix. With a hit ratio of 0.5, an aggregation of 0.25 and a read fraction of 0.8 the
    // share is 0.5 * 0.8 + 0.75 * 0.2 = 0.55, so 10 visits cost 5.5 physical I/Os. Paging visits
    // are added unfiltered.
    const double share = (1.0 - node->read_hit_ratio) * rf + (1.0 - node->write_aggregation) * (1.0 - rf);
    return (io->io_visits * share + io->pf_visits) * transactions;
}

// The node's transaction count is that of its total class. Without a total class it is 0, and the
// disk rates built on it come out 0 as well.
double figures_transactions(const CsNode *node) { return node->total_class ? node->total_class->w.transactions : 0.0; }

// Works for classes and subclasses alike, since both carry `w`, `cpu_util` and `arrival_rate`.
// Both results are zeroed first, so a node without elapsed time leaves no stale figures behind.
template <typename R>
void figures_workload(const CsNode *node, const CsClass *cls, R *record, bool substitute) {
    record->cpu_util = 0.0;
    record->arrival_rate = 0.0;
    if (node->elapsed_time <= 0.0) return;
    double t = record->w.transactions;
    if (node->ncpu > 0) {
        // A class that used CPU but completed no transaction counts as one transaction, or its CPU
        // time would be multiplied by 0 and vanish. The substituted count also feeds the arrival
        // rate below, while the record's own count stays 0.
        if (substitute && t == 0.0 && record->w.cpu_time > 0.0) t = 1.0;
        const CsCpuNode cpu = CsCpuNodeOf(node);
        const CsCpuClass view = CsCpuClassOf(cls);
        const double u = LibUnnormalizeCpu(&cpu, &view, record->w.cpu_time * t);
        // Elapsed time is in milliseconds and the result is a percentage averaged over the
        // processors: 30000 ms of CPU on 2 processors in 60000 ms gives 30000 / 2 / 600 = 25.
        record->cpu_util = u / node->ncpu / (node->elapsed_time / 100.0);
    }
    record->arrival_rate = t / (node->elapsed_time / 1000.0);
}

}  // namespace

double CsUnnormalizeCpu(const CsNode *node, const CsClass *cls, double time) {
    const CsCpuNode cpu = CsCpuNodeOf(node);
    const CsCpuClass view = CsCpuClassOf(cls);
    return LibUnnormalizeCpu(node ? &cpu : nullptr, cls ? &view : nullptr, time);
}

// Adds the system working set, the buffer cache and each class's multiprogramming level times
// working set times overlap, as a percentage of total memory. The result is capped at 100, and a
// node without a memory size gets 0.
CsNode *LibCalcMemoryUtil(CsNode *node) {
    if (!node) return node;
    double w = 0.0;
    for (CsClass *cls = node->classes; cls; cls = cls->Next())
        w += cls->w.mpl * cls->w.working_set * cls->w.global_overlap;
    node->memory_util = node->total_memory > 0.0
                            ? (node->sys_ws + node->buffer_cache_size + w) * 100.0 / node->total_memory
                            : 0.0;
    if (node->memory_util > 100.0) node->memory_util = 100.0;
    return node;
}

int LibCalcWandOutput(CsScenarioList *list, CsNode *node) {
    if (!node) return 1;
    const double e = node->elapsed_time / 1000.0;
    CsClass *tc = node->total_class;
    const double x = figures_transactions(node);
    double t_sum = 0.0, r_sum = 0.0, k_sum = 0.0;
    for (CsClass *cls = node->classes; cls; cls = cls->Next()) {
        for (CsSubclass *sub = cls->subclasses; sub; sub = sub->Next()) figures_workload(node, cls, sub, false);
        figures_workload(node, cls, cls, true);
        // A class without a definition gets type 0 and so stays out of the three sums, which cover
        // types 1 and 17. Response and think times are weighted by transactions: 100 at 2 and 300
        // at 4 average 1400 / 400 = 3.5.
        const int type = cls->class_def ? cls->class_def->class_type : 0;
        if (type == 1 || type == 17) {
            t_sum += cls->w.transactions;
            r_sum += cls->response_time * cls->w.transactions;
            k_sum += cls->w.think_time * cls->w.transactions;
        }
    }
    node->arrival_rate = figures_per_second(t_sum, e);
    node->node_io_rate = node->paging_io_rate = node->soft_fault_rate = 0.0;
    if (tc && e > 0.0) {
        double share = 1.0;
        if (!CsIsVms(node->os_type))
            share = (1.0 - node->read_hit_ratio) * tc->w.read_share +
                    (1.0 - node->write_aggregation) * (1.0 - tc->w.read_share);
        node->node_io_rate = tc->w.total_io * x / e * share;
        node->paging_io_rate = tc->w.total_pf_io * x / e;
        // Faults that caused no paging I/O are what remains once the paging I/Os are taken off.
        node->soft_fault_rate = (tc->w.page_faults - tc->w.total_pf_io) * x / e;
    }
    LibCalcMemoryUtil(node);
    node->node_io_rate = 0.0;
    for (CsNodeDisk *d = node->disks; d; d = d->Next()) {
        if (!d->Io()) continue;
        // Elapsed time is in milliseconds, so the factor 1000 turns the quotient into I/Os per
        // second.
        d->Io()->io_rate = figures_per_second(1000.0 * figures_physical_io(node, d, x), node->elapsed_time);
        node->node_io_rate += d->Io()->io_rate;
    }
    // The disk rates summed above include paging visits. Paging has its own rate, so it is taken
    // off here and the two figures do not overlap.
    node->node_io_rate -= node->paging_io_rate;
    if (list)
        for (CsDisk *disk = list->disks; disk; disk = disk->Next()) {
            double rate = 0.0;
            for (CsNode *n = list->nodes; n; n = n->Next())
                if (CsNodeDisk *entry = CsFind(n->disks, disk->name); entry && entry != disk)
                    rate += figures_per_second(figures_physical_io(n, entry, figures_transactions(n)), n->elapsed_time);
            disk->Io()->io_rate = 1000.0 * rate;
        }
    if (tc) {
        // The node's `cpu_util` is passed on as it stands, since nothing in this function computes
        // it.
        tc->cpu_util = node->cpu_util;
        tc->arrival_rate = node->arrival_rate;
        // Without transactions in the counted classes there is no weight to divide by, and the
        // total class keeps its earlier response and think times.
        if (t_sum > 0.0) {
            tc->response_time = r_sum / t_sum;
            tc->w.think_time = k_sum / t_sum;
        }
    }
    return 1;
}

int LibCalcIoUtil(CsNode *node) {
    if (!node) return 1;
    const double x = figures_transactions(node);
    CsDisk *disks = cur_list ? cur_list->disks : nullptr;
    double a = 0.0, b = 0.0;
    for (CsNodeDisk *d = node->disks; d; d = d->Next()) {
        if (!d->Io()) continue;
        const double s = CsGetDiskServ(d, disks);
        a += d->Io()->io_visits * x * s;
        b += d->Io()->pf_visits * x * s;
        const auto *top = static_cast<const CsDisk *>(d->link);
        // A device with members has its members' load taken off. A member that is also an entry of
        // this node is added by its own turn of the outer loop, so the two cancel and the load is
        // counted once, through the device.
        for (CsDeviceRecord *cell = CsDiskMembers(top); cell; cell = cell->Next()) {
            CsNodeDisk *r = CsFind(node->disks, cell->name);
            if (!r || !r->Io()) continue;
            const double sr = CsGetDiskServ(r, disks);
            a -= r->Io()->io_visits * x * sr;
            b -= r->Io()->pf_visits * x * sr;
        }
    }
    // The subtraction can exceed what was added, so both sums are held at 0 or above.
    if (a < 0.0) a = 0.0;
    if (b < 0.0) b = 0.0;
    const double e = node->elapsed_time / 1000.0;
    // Busy time is spread over `max_clu_disk` disks and made a percentage: with service times in
    // milliseconds, 12000 ms on 4 disks in 60 seconds gives 12000 / 4 / 600 = 5.
    node->io_util = max_clu_disk >= 1 && e > 0.0 ? (a + b) / max_clu_disk / (e * 10.0) : 0.0;
    if (!CsIsVms(node->os_type)) node->io_util *= 1.0 - node->read_hit_ratio;
    return 1;
}
