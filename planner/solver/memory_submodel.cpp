// The memory submodel: per class, paging coefficients fitted to the measured
// faults (how faults fall as the working set grows, which share reaches a
// disk as a function of the free memory per process, how well the buffer
// cache absorbs reads), applied in every model run; and the CPU cost that a
// node pays for the I/O it serves to others.
#include <algorithm>
#include <cmath>

#include "cs_model_input.h"

namespace {

// Bounds the working set in the exponential of both the fit and CsModelMemory, so the two must
// share it. At the cap the term is exp(-300), about 5e-131 and still positive; a working set of
// some millions without the cap would underflow to 0 and leave mem_a at 0.
inline constexpr double MEMORY_WS_CAP = 600000.0;
// These limits split free memory per process into a cubic, an exponential and a constant range.
// The literals exp(-0.3) and exp(-3.0) in memory_fit are exp(-0.01 * F) at 30 and 300, so changing
// a limit means changing them too.
inline constexpr double MEMORY_LOW = 30.0;
inline constexpr double MEMORY_HIGH = 300.0;
// Keeps the logarithm in memory_buffer_cache finite when the measured hit ratio is 1.
inline constexpr double MEMORY_FULL_HIT = 0.99999999999999;

bool memory_is_vms(int os) { return os == 1 || os == 4 || os == 17; }

// The least free memory the model lets a node have: two limits from the memory block where there
// is one on these systems, otherwise 2% of total memory, so 100000 gives 2000.
double memory_floor(const CsNode *node) {
    if (memory_is_vms(node->os_type) && node->memory_block)
        return node->memory_block[CS_MEM_MPW_LIMIT] + node->memory_block[CS_MEM_FREELIM];
    return 0.02 * node->total_memory;
}

double memory_total_mpl(const CsNode *node) { return node->total_class ? node->total_class->w.mpl : 0.0; }

// The fit of one class or subclass at free memory per process F, with the
// working set W of its class.
void memory_fit(CsWorkload &w, double W, double F) {
    // Solves faults = mem_a * exp(-0.0005 * W) for mem_a, so that an unchanged working set without
    // memory pressure reproduces the measured faults. With W = 2000 and 100 faults, x is 0.368 and
    // mem_a about 271.8.
    const double x = std::exp(-0.0005 * std::min(W, MEMORY_WS_CAP));
    w.mem_a = x > 0.0 ? w.page_faults / x : 0.0;
    // The measured share of faults that go to disk, taken as 0 when there are no faults to divide
    // by.
    const double e = w.page_faults > 0.0 ? w.total_pf_io / w.page_faults : 0.0;
    const double cube = MEMORY_LOW * MEMORY_LOW * MEMORY_LOW;
    // One measured point fixes the whole curve: the range holding F is solved for its coefficient,
    // and the others follow because neighbouring pieces must meet at 30 and 300. With F = 10 and e
    // = 0.5, mem_b is 500, mem_c about 0.025 and mem_d about 0.00124.
    if (F < MEMORY_LOW) {
        w.mem_b = F * F * F * e;
        w.mem_c = w.mem_b / cube / std::exp(-0.3);
        w.mem_d = w.mem_c * std::exp(-3.0);
    } else if (F < MEMORY_HIGH) {
        w.mem_c = e / std::exp(-0.01 * F);
        w.mem_b = w.mem_c * std::exp(-0.3) * cube;
        w.mem_d = w.mem_c * std::exp(-3.0);
    } else {
        w.mem_d = e;
        w.mem_c = e / std::exp(-3.0);
        w.mem_b = w.mem_c * std::exp(-0.3) * cube;
    }
}

void memory_fit_node(CsNode *node, double F) {
    for (CsClass *cls = node->classes; cls; cls = cls->Next()) {
        memory_fit(cls->w, cls->w.working_set, F);
        // Subclasses are fitted with the working set of their class, which is also the one
        // CsModelMemory puts into their exponential; the two must stay alike.
        for (CsSubclass *sub = cls->subclasses; sub; sub = sub->Next()) memory_fit(sub->w, cls->w.working_set, F);
    }
}

// The buffer-cache coefficient: the read-miss factor is
// exp(-BUFFER_CACHE_SIZE x MEMV).
void memory_buffer_cache(CsNode *node) {
    const double h = std::clamp(node->read_hit_ratio, 0.0, MEMORY_FULL_HIT);
    // Chosen so that the miss factor at the measured cache size equals 1 - h. A hit ratio of 0.9
    // at size 1000 gives k = 0.0023, and a cache of 2000 would then miss 0.01. Without a cache k
    // is 0.
    const double k = node->buffer_cache_size > 0.0 ? -std::log(1.0 - h) / node->buffer_cache_size : 0.0;
    for (CsClass *cls = node->classes; cls; cls = cls->Next()) {
        cls->w.mem_v = k;
        for (CsSubclass *sub = cls->subclasses; sub; sub = sub->Next()) sub->w.mem_v = k;
    }
}

double memory_used_by_overlap(const CsNode *node) {
    double used = 0.0;
    for (const CsClass *cls = node->classes; cls; cls = cls->Next())
        used += cls->w.mpl * cls->w.working_set * cls->w.global_overlap;
    return used;
}

// An overlap of 0 or less counts as unset and becomes 1, so the working sets are counted in full.
// It must run before memory_used_by_overlap, which would otherwise count such a class as using
// nothing.
void memory_default_overlap(CsNode *node) {
    for (CsClass *cls = node->classes; cls; cls = cls->Next())
        if (cls->w.global_overlap <= 0.0) cls->w.global_overlap = 1.0;
}

// Paging faults count as reads: an entry's data reads stay as they were
// while its paging visits change.
void memory_scale_entry(CsNodeDisk *e, double ratio) {
    CsIoBlock *io = e->Io();
    if (!io) return;
    // read_fraction covers data and paging visits together, so the paging part is taken out before
    // it is scaled. With 8 data visits, 2 paging visits and a fraction of 0.6, there are 4 data
    // reads; a ratio of 3 gives 6 paging visits and a fraction of 10/14.
    const double reads = io->read_fraction * (io->io_visits + io->pf_visits) - io->pf_visits;
    io->pf_visits *= ratio;
    const double all = io->io_visits + io->pf_visits;
    if (all > 0.0) io->read_fraction = (reads + io->pf_visits) / all;
}

void memory_set_entry(CsNodeDisk *e, double p) {
    CsIoBlock *io = e->Io();
    if (!io) return;
    io->pf_visits = p;
    io->pf_io_size = 4.0;
    // Used where there was no paging before, so the old fraction applies to the data visits alone:
    // 8 visits at 0.5 plus 2 paging visits give 6/10.
    if (io->io_visits + p > 0.0) io->read_fraction = (io->read_fraction * io->io_visits + p) / (io->io_visits + p);
}

int memory_entry_count(const CsNodeDisk *first) {
    int n = 0;
    for (const CsNodeDisk *e = first; e; e = e->Next()) ++n;
    return n;
}

}  // namespace

// Evaluates the curve that memory_fit laid down, using the same range limits. With no free memory
// every fault goes to disk. The cubic piece grows without bound as F falls, hence the cap: mem_b =
// 500 at F = 5 gives 4, returned as 1.
double CsDiskFaultFraction(const CsWorkload &w, double F) {
    double f = 1.0;
    if (F <= 0.0)
        f = 1.0;
    else if (F < MEMORY_LOW)
        f = w.mem_b / (F * F * F);
    else if (F < MEMORY_HIGH)
        f = w.mem_c * std::exp(-0.01 * F);
    else
        f = w.mem_d;
    return std::min(f, 1.0);
}

CsNode *CsFitMemoryCoeff(CsNode *node) {
    if (!node || node->total_memory <= 0.0) return node;
    // What is left for the processes once the system, the free and modified pages and the buffer
    // cache are taken off.
    double g = node->total_memory - node->sys_ws - node->free_pages - node->mod_pages - node->buffer_cache_size;
    const double W = node->total_class ? node->total_class->w.working_set : 0.0;
    if (g <= 0.0) {
        // The measured split is inconsistent: what the processes do not hold
        // goes a tenth to the system and the rest to the buffer cache.
        const double L = node->total_memory - node->free_pages - node->mod_pages;
        // With L = 900 and W = 600 the system gets 30 and the buffer cache 270, which leaves
        // exactly W for the processes. If W does not fit into L, the two get 1% and 9% of L and
        // the processes the remaining 90%.
        if (W < L) {
            node->sys_ws = 0.1 * (L - W);
            node->buffer_cache_size = 0.9 * (L - W);
            g = W;
        } else {
            node->sys_ws = 0.01 * L;
            node->buffer_cache_size = 0.09 * L;
            g = node->total_memory - node->sys_ws - node->free_pages - node->mod_pages - node->buffer_cache_size;
        }
    }
    // The share of the summed working sets that really occupies memory, at most 1: g = 600 against
    // W = 800 gives 0.75.
    node->gwso = W > 0.0 && g > 0.0 ? std::min(g / W, 1.0) : 0.0;
    double used = 0.0;
    for (CsClass *cls = node->classes; cls; cls = cls->Next()) used += cls->w.mpl * cls->w.working_set * node->gwso;
    node->sec_cache_size =
        std::max(node->total_memory - node->buffer_cache_size - node->sys_ws - used, memory_floor(node));
    const double mpl = memory_total_mpl(node);
    const double F = mpl > 0.0 ? node->sec_cache_size / mpl : 0.0;
    for (CsClass *cls = node->classes; cls; cls = cls->Next()) {
        cls->w.global_overlap = node->gwso;
        for (CsSubclass *sub = cls->subclasses; sub; sub = sub->Next()) sub->w.global_overlap = node->gwso;
    }
    memory_fit_node(node, F);
    // Must follow the split above, which may have replaced buffer_cache_size, the divisor of the
    // coefficient.
    memory_buffer_cache(node);
    return node;
}

// Fits again from the sizes and overlaps now in the node, without deriving the memory split anew.
// Free memory stops at 0 here, not at memory_floor, and the process count is the sum over the
// classes.
CsNode *CsRefitMemoryCoeff(CsNode *node) {
    if (!node || node->total_memory <= 0.0) return node;
    memory_default_overlap(node);
    double n = 0.0;
    for (CsClass *cls = node->classes; cls; cls = cls->Next()) n += cls->w.mpl;
    double F = std::max(node->total_memory - memory_used_by_overlap(node) - node->buffer_cache_size - node->sys_ws, 0.0);
    if (n > 0.0) F /= n;
    memory_fit_node(node, F);
    memory_buffer_cache(node);
    return node;
}

// Faults are computed afresh from mem_a, not from their previous value, so repeated runs do not
// compound. The coefficients must have been fitted first.
CsScenarioList *CsModelMemory(CsScenarioList *list) {
    if (!list) return list;
    for (CsNode *node = list->nodes; node; node = node->Next()) {
        if (node->total_memory <= 0.0) continue;
        memory_default_overlap(node);
        const double used = memory_used_by_overlap(node);
        double free = node->total_memory - used - node->sys_ws - node->buffer_cache_size;
        const double floor = memory_floor(node);
        double pressure = 1.0;
        if (free < floor && used > 0.0) {
            // The shortfall is taken from the working sets in proportion: 200 short with 1000 in
            // use gives a pressure of 0.8. The lower bound of 0.001 keeps the factor positive when
            // the shortfall exceeds all that is in use.
            pressure = 1.0 - (floor - free) / used;
            if (pressure <= 0.0) pressure = 0.001;
            free = floor;
        }
        const double mpl = memory_total_mpl(node);
        const double F = mpl > 0.0 ? free / mpl : free;
        LibCalcMemoryUtil(node);
        for (CsClass *cls = node->classes; cls; cls = cls->Next()) {
            const double ws = std::min(cls->w.working_set, MEMORY_WS_CAP);
            auto apply = [&](CsWorkload &w) {
                // Pressure below 1 shrinks the working set and so raises the faults: with mem_a =
                // 271.8 and ws = 2000, a pressure of 0.8 gives about 122 faults instead of 100.
                w.page_faults = w.mem_a * std::exp(-0.0005 * pressure * ws);
                const double old = w.total_pf_io;
                w.total_pf_io = CsDiskFaultFraction(w, F) * w.page_faults;
                return old;
            };
            const double old = apply(cls->w);
            const int entries = memory_entry_count(cls->disks);
            // Existing paging keeps its distribution over the disks and is scaled by new over old;
            // paging that is new to the class is spread evenly over its entries.
            if (old > 0.0) {
                for (CsNodeDisk *e = cls->disks; e; e = e->Next()) memory_scale_entry(e, cls->w.total_pf_io / old);
            } else if (cls->w.total_pf_io > 0.0 && entries > 0) {
                for (CsNodeDisk *e = cls->disks; e; e = e->Next()) memory_set_entry(e, cls->w.total_pf_io / entries);
            }
            for (CsSubclass *sub = cls->subclasses; sub; sub = sub->Next()) {
                apply(sub->w);
                double t = 0.0;
                // Subclasses scale against the sum of their own entries, so the entries add up to
                // the new total afterwards: visits of 3 and 1 with a new total of 8 become 6 and
                // 2.
                for (CsNodeDisk *e = sub->disks; e; e = e->Next()) t += e->Io() ? e->Io()->pf_visits : 0.0;
                const int n = memory_entry_count(sub->disks);
                if (t > 0.0) {
                    for (CsNodeDisk *e = sub->disks; e; e = e->Next()) memory_scale_entry(e, sub->w.total_pf_io / t);
                } else if (n > 0) {
                    for (CsNodeDisk *e = sub->disks; e; e = e->Next()) memory_set_entry(e, sub->w.total_pf_io / n);
                }
            }
        }
    }
    return list;
}

// Returns the CPU time per served I/O, or 0 with the cells untouched if the node has no class of
// type 11. Valid cells are added to, not set, so calls for several sources accumulate.
double CsModelMSCP(CsNode *node, double s, double v, double w, CsCells cells) {
    if (!node) return 0.0;
    const CsClass *mscp = nullptr;
    for (const CsClass *cls = node->classes; cls && !mscp; cls = cls->Next())
        if (cls->class_def && cls->class_def->class_type == 11) mscp = cls;
    if (!mscp) return 0.0;
    // The cost grows linearly with s: s = 0 gives about 2.17 and s = 4 about 3.83, before
    // conversion to this node's CPU.
    const double reference = (1.19471 + 0.228953 * s) * 0.159 * 11.4;
    const double cpu = CsUnnormalizeCpu(node, mscp, reference);
    if (cells.valid()) {
        *cells.svc += cpu * v;
        *cells.vis += v;
        *cells.ser += v * w;
    }
    return cpu;
}
