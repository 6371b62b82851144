// The cluster totals: TOTAL_NODE's configuration sums, its class records and
// TOTAL_CLASS, and every list-level disk's demand, rebuilt from the nodes.
#include <algorithm>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "cs_model.h"
#include "cs_model_internal.h"

namespace {

// The summed class figures, as members of CsWorkload, in one table.
constexpr double CsWorkload::*totals_summed[] = {
    &CsWorkload::user_count,   &CsWorkload::think_time,  &CsWorkload::cpu_time,     &CsWorkload::transactions,
    &CsWorkload::locks,        &CsWorkload::working_set, &CsWorkload::private_pages, &CsWorkload::global_pages,
    &CsWorkload::total_io,     &CsWorkload::total_pf_io, &CsWorkload::page_faults,  &CsWorkload::io_size,
    &CsWorkload::pf_io_size,   &CsWorkload::read_share,  &CsWorkload::priority,     &CsWorkload::base_priority,
    &CsWorkload::mpl,          &CsWorkload::memory_mpl,  &CsWorkload::memory_mpl_2, &CsWorkload::system_load,
    &CsWorkload::static_load,  &CsWorkload::mem_a,       &CsWorkload::mem_b,        &CsWorkload::mem_c,
    &CsWorkload::mem_d,        &CsWorkload::mem_v,       &CsWorkload::global_overlap, &CsWorkload::growth,
};

// The node figures summed into TOTAL_NODE.
constexpr double CsNodeConfig::*totals_node_sums[] = {
    &CsNodeConfig::total_memory, &CsNodeConfig::paged_memory, &CsNodeConfig::gwso,
    &CsNodeConfig::sys_ws,       &CsNodeConfig::free_pages,   &CsNodeConfig::mod_pages,
    &CsNodeConfig::quantum,      &CsNodeConfig::sec_cache_size, &CsNodeConfig::elapsed_time,
    &CsNodeConfig::node_users,
};

double totals_reciprocal(double x) { return x > 0.0 ? 1.0 / x : 0.0; }

void totals_renormalise(CsDeviceRecord *disk, double t) {
    CsIoBlock *io = disk ? disk->Io() : nullptr;
    if (!io) return;
    io->read_fraction *= totals_reciprocal(io->io_visits + io->pf_visits);
    io->io_size *= totals_reciprocal(io->io_visits);
    io->pf_io_size *= totals_reciprocal(io->pf_visits);
    io->io_visits *= t;
    io->pf_visits *= t;
}

void totals_clear_node(CsNode *total) {
    for (auto field : totals_node_sums) total->*field = 0.0;
    total->process_count = 0;
    if (total->memory_block) std::fill(total->memory_block, total->memory_block + CS_MEMORY_BLOCK, 0.0);
}

// The disk entries of the total classes by name: Find(place, name) is
// CsFind(the place-th class's disks, name). The classes' disk lists are
// most often the same names in the same order (each entry shares its
// disk's name): those are looked up in one index, at the same position
// along each list; a list that differs in any name gets an index of its
// own.
//
// The walk that makes it also clears each entry's figures (initDisk), so
// the totals walk the classes' entries once before they add into them.
class TotalsDiskIndex {
  public:
    explicit TotalsDiskIndex(CsClass *classes) {
        CsNodeDisk *pattern = classes ? classes->disks : nullptr;
        for (CsClass *tc = classes; tc; tc = tc->Next()) {
            List &list = lists_.emplace_back();
            // The same names by address, in the same order, as the first list.
            bool same = true;
            const CsNodeDisk *p = pattern;
            for (CsNodeDisk *d = tc->disks; d; d = d->Next()) {
                initDisk(d, NODE_DISK_RECORD);
                same = same && p && d->name == p->name;
                if (p) p = p->Next();
                list.entries.push_back(d);
            }
            if (!same || p) {
                list.entries.clear();
                list.own.emplace(tc->disks);
            }
        }
        if (pattern) shared_.emplace(pattern);
    }
    // The walk asks for each node's classes' entries in turn, most often in
    // the order they stand in the shared list: where the last was found is
    // kept for the next.
    CsNodeDisk *Find(std::size_t place, const char *name) const {
        if (place >= lists_.size()) return nullptr;
        const List &list = lists_[place];
        if (list.own) return static_cast<CsNodeDisk *>(list.own->Find(name));
        if (!shared_ || !shared_->FindFrom(name, &cursor_)) return nullptr;
        return list.entries[cursor_ - 1];
    }

  private:
    struct List {
        std::optional<LibNameIndex> own;
        std::vector<CsNodeDisk *> entries;
    };
    std::vector<List> lists_;
    std::optional<LibNameIndex> shared_;
    mutable std::size_t cursor_ = 0;   // just after the shared list's entry found last
};

}  // namespace

void initDisk(CsDeviceRecord *disk, int /*kind*/) {
    if (!disk) return;
    std::fill(std::begin(disk->stats), std::end(disk->stats), 0.0);
    if (CsIoBlock *io = disk->Io()) {
        io->io_visits = io->pf_visits = io->io_size = io->pf_io_size = io->read_fraction = 0.0;
    }
}

void clearClassFigures(CsClass *cls) {
    if (!cls) return;
    for (auto field : totals_summed) cls->w.*field = 0.0;
    cls->response_time = 0.0;
    cls->saturated = 0;
    cls->w.global_overlap = 1.0;
}

void addClassFigures(CsClass *target, const CsClass *source) {
    if (!target || !source) return;
    for (auto field : totals_summed) target->w.*field += source->w.*field;
    target->response_time += source->response_time;
    if (source->saturated) target->saturated = source->saturated;
}

void addDiskDemand(CsDeviceRecord *target, const CsDeviceRecord *source, double transactions) {
    CsIoBlock *a = target ? target->Io() : nullptr;
    const CsIoBlock *s = source ? source->Io() : nullptr;
    if (!a || !s) return;
    const double w = (s->io_visits + s->pf_visits) * transactions;
    a->io_visits += s->io_visits * transactions;
    a->pf_visits += s->pf_visits * transactions;
    a->read_fraction += s->read_fraction * w;
    a->io_size += s->io_size * s->io_visits * transactions;
    a->pf_io_size += s->pf_io_size * s->pf_visits * transactions;
    for (int i = 0; i < 5; ++i) target->stats[i] += source->stats[i];
}

int CsAggregate(CsScenarioList *list) {
    if (!list) return 1;
    if (!list->total_node_record) {
        CsNode *made = nullptr;
        LibAllocStorage(CsHead(&made), CPU_RECORD, 0, 0);
        made->name = CsNewName("TOTAL_NODE", CS_LIST_NAME_ROOM);
        list->total_node_record = made;
        LibAdd(&list, &made, nullptr, nullptr, CLASS_RECORD, "TOTAL_CLASS", 0, 0, nullptr);
        CsSyncAliases(list);
    }
    total_node = list->total_node_record;
    CsNode *total = total_node;
    for (CsDisk *disk = list->disks; disk; disk = disk->Next()) initDisk(disk, DISK_RECORD);
    for (CsClassDef *def = list->class_defs; def; def = def->Next()) def->user_total = 0.0;
    clearClassFigures(total->total_class);
    for (CsClass *cls = total->classes; cls; cls = cls->Next()) clearClassFigures(cls);
    totals_clear_node(total);

    // The total classes' disks by name, looked up for every class of every
    // node, their figures cleared.
    const TotalsDiskIndex total_disks(total->classes);

    double s = 0.0;
    for (CsNode *node = list->nodes; node; node = node->Next()) {
        const double node_trans = node->total_class ? node->total_class->w.transactions : 0.0;
        s += node_trans;
        for (auto field : totals_node_sums) total->*field += node->*field;
        total->process_count += node->process_count;
        if (total->memory_block && node->memory_block)
            for (int i = 0; i < CS_MEMORY_BLOCK; ++i) total->memory_block[i] += node->memory_block[i];
        std::fill(total->extra_figures + 3, total->extra_figures + 7, 0.0);

        CsClass *tc = total->classes;
        std::size_t place = 0;
        for (CsClass *cls = node->classes; cls && tc; cls = cls->Next(), tc = tc->Next(), ++place) {
            if (cls->class_def) cls->class_def->user_total += cls->w.user_count;
            addClassFigures(total->total_class, cls);
            addClassFigures(tc, cls);
            for (CsNodeDisk *d = cls->disks; d; d = d->Next())
                if (auto *target = total_disks.Find(place, d->name))
                    addDiskDemand(target, d, cls->w.transactions);
        }
        for (CsNodeDisk *d = node->disks; d; d = d->Next())
            if (d->link && d->link != d) addDiskDemand(static_cast<CsDisk *>(d->link), d, node_trans);
    }
    for (CsClass *cls = total->classes; cls; cls = cls->Next()) {
        const double t = cls->w.transactions != 0.0 ? 1.0 / cls->w.transactions : 0.0;
        for (CsNodeDisk *d = cls->disks; d; d = d->Next()) totals_renormalise(d, t);
    }
    const double t = totals_reciprocal(s);
    for (CsDisk *disk = list->disks; disk; disk = disk->Next()) totals_renormalise(disk, t);
    return 1;
}
