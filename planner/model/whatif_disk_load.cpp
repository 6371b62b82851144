// Moving and balancing disk load: a share of a class's (or subclass's) I/O
// on one disk sent to another at every level of the model, disks evened
// out, and new disks given their even share.
#include <string>
#include <vector>

#include "cs_model.h"
#include "cs_model_internal.h"
#include "di_refdb.h"
#include "lib_message.h"

namespace {

// One level at which a move is applied. load_levels lists them from the inside out: subclass if
// there is one, then class, then node. The visits in the entries are per transaction, and `t`
// turns them into counts that can be compared between levels.
struct LoadLevel {
    CsDeviceRecord *x;   // the from disk's entry
    CsDeviceRecord *y;   // the to disk's entry
    double t;            // transactions of the record holding them
};

// The zero result covers a disk whose whole load has moved away, where the remaining weight is 0.
double load_mean(double sum, double weight) { return weight > 0.0 ? sum / weight : 0.0; }

// The paging part of stats[0]; moveDiskLoad subtracts it to get the part due to other I/O.
double &load_pf_util(CsDeviceRecord *entry) { return entry->Io()->figures[0]; }

// Kind 1 counts paging visits, 2 the other I/O visits, and 0 both together.
double load_count(const CsIoBlock *io, int kind) {
    return kind == 1 ? io->pf_visits : kind == 2 ? io->io_visits : io->io_visits + io->pf_visits;
}

}  // namespace

// Carries an average, such as an I/O size, along with moved I/Os. `w` holds the counts before the
// move in pairs, from disk then to disk, inner level first; the moved count m is p times w[0]. If
// 100 I/Os of size 8 give half to a disk with 50 of size 4, the new size there is (4*50 + 8*50) /
// 100 = 6. x1 stays as it is, since taking a part of a load leaves its average alone. The outer
// pointers may be null.
int shiftDiskFigure(double *x1, double *y1, double *x2, double *y2, double *x3, double *y3, const double *w, double p,
                    bool shift_sources) {
    const double m = p * w[0];
    double g = *x1 * m;
    *y1 = load_mean(*y1 * w[1] + g, w[1] + m);
    // When the innermost figure is 0, the next level's figure stands in for the outer levels. The
    // inner to disk has been computed before this and is not affected.
    if (g == 0.0 && x2 && *x2 != 0.0) g = *x2 * m;
    if (y2) *y2 = load_mean(*y2 * w[3] + g, w[3] + m);
    if (y3) *y3 = load_mean(*y3 * w[5] + g, w[5] + m);
    if (!shift_sources) return 1;
    // The outer from disks hold other load too, so their average does change. 200 I/Os of size 6
    // that lose 50 of size 8 are left with (1200 - 400) / 150, about 5.33.
    if (x2) *x2 = load_mean(*x2 * w[2] - g, w[2] - m);
    if (x3) *x3 = load_mean(*x3 * w[4] - g, w[4] - m);
    return 1;
}

// `ratio`: the to disk's time per I/O over the from disk's; the moved I/Os
// busy the to disk that much more (or less) than they busied the from disk.
int moveDiskLoad(std::vector<LoadLevel> &levels, double p, int kind, double ratio) {
    if (levels.empty()) return 1;
    // Utilization is moved at the first level only; the outer levels get visits and averages.
    CsDeviceRecord *x1 = levels[0].x, *y1 = levels[0].y;
    const double all = x1->stats[0], paging = load_pf_util(x1);
    // Kind 0 takes the share from the whole utilization, 1 from the paging part, 2 from the rest.
    // With p 0.5, a utilization of 30 and a paging part of 10, these give 15, 5 and 10.
    const double u = p * (kind == 0 ? all : kind == 1 ? paging : all - paging);
    x1->stats[0] = std::max(x1->stats[0] - u, 0.0);
    y1->stats[0] += u * ratio;
    // A level without transactions has no counts: its visits stay as they are.
    std::vector<LoadLevel> live;
    for (const LoadLevel &level : levels)
        if (level.t > 0.0) live.push_back(level);
    // The shares below are counted from the first level. If that one has no transactions, no count
    // can be moved and only the utilization has changed.
    if (live.empty() || live[0].x != x1) return 1;
    for (LoadLevel &level : live)
        for (CsDeviceRecord *e : {level.x, level.y}) {
            // From here until the division at the end, the entries hold counts instead of visits
            // per transaction.
            e->Io()->io_visits *= level.t;
            e->Io()->pf_visits *= level.t;
        }
    double w[6] = {};
    for (std::size_t i = 0; i < live.size() && i < 3; ++i) {
        // Taken before any visits move, because the averages need the old counts.
        w[2 * i] = load_count(live[i].x->Io(), kind);
        w[2 * i + 1] = load_count(live[i].y->Io(), kind);
    }
    auto at = [&](std::size_t level, bool source, double CsIoBlock::*field) -> double * {
        // A level left out gives null, which shiftDiskFigure accepts for the outer levels; the
        // first level is known to exist here.
        if (level >= live.size()) return nullptr;
        return &((source ? live[level].x : live[level].y)->Io()->*field);
    };
    // The I/Os take their sizes and read share along. A disk's seek and
    // drive cache stay its own: the list disks are a level here, and what
    // they hold is how that disk (of its own type) serves every I/O.
    for (double CsIoBlock::*field : {&CsIoBlock::io_size, &CsIoBlock::pf_io_size, &CsIoBlock::read_fraction})
        shiftDiskFigure(at(0, true, field), at(0, false, field), at(1, true, field), at(1, false, field),
                        at(2, true, field), at(2, false, field), w, p, true);
    // Fixed before the loop, whose first pass changes x1. The same count leaves every level: 10
    // transactions with 4 visits are 40 I/Os, and p 0.25 moves 10. A class with 50 transactions
    // and 2 visits goes from 100 to 90 I/Os, or 1.8 visits.
    const double mp = p * x1->Io()->pf_visits, mi = p * x1->Io()->io_visits;
    for (LoadLevel &level : live) {
        if (kind == 0 || kind == 1) {
            level.x->Io()->pf_visits -= mp;
            level.y->Io()->pf_visits += mp;
        }
        if (kind == 0 || kind == 2) {
            level.x->Io()->io_visits -= mi;
            level.y->Io()->io_visits += mi;
        }
        for (CsDeviceRecord *e : {level.x, level.y}) {
            e->Io()->io_visits /= level.t;
            e->Io()->pf_visits /= level.t;
        }
    }
    return 1;
}

namespace {

CsClass *load_class(CsNode *node, int c) {
    return static_cast<CsClass *>(LibFindRecord(node->classes, LIB_FIND_NUMBER, c));
}

CsSubclass *load_subclass(CsClass *cls, int s) {
    return static_cast<CsSubclass *>(LibFindRecord(cls->subclasses, LIB_FIND_NUMBER, s));
}

// Brings the subclass's lists in line with the class's before load_levels searches them, as a disk
// missing from the subclass makes it give up.
void load_complete_subclass(CsClass *cls, CsSubclass *sub) {
    CsEqualizeServers(&sub->servers, cls->servers, 1);
    CsEqualizeDisks(&sub->disks, cls->disks, 0, 1);
}

// Makes the to disk reachable on a node: its node-level entry, its disk
// server's entry, and the class-level entries of both.
void load_reach(CsNode *node, CsDisk *to) {
    if (!CsFind(node->disks, to->name)) {
        CsAddEntry<CsNodeDisk>(node, &node->disks, nullptr, NODE_DISK_RECORD, to->name, node->os_type, nullptr);
        ++node->disk_entry_count;
    }
    CsNodeDisk *entry = CsFind(node->disks, to->name);
    const auto *server = static_cast<const CsDeviceRecord *>(to->owner);
    // A disk's owner can also be a record of another kind, or none; only a disk server gets an
    // entry on the node.
    if (server && server->device_code == CS_DEV_SERVER && server->name) {
        CsNodeServer *se = CsFind(node->servers, server->name);
        if (!se) {
            se = CsAddEntry<CsNodeServer>(node, &node->servers, nullptr, NODE_SERVER_RECORD, server->name,
                                          node->os_type, nullptr);
            ++node->server_entry_count;
            se->owner = node;
        }
        // An entry that already has an owner keeps it.
        if (!entry->owner) entry->owner = se;
    }
    // Comes after the node-level entries are in place, because the class-level entries are made
    // from them.
    CsEqualizeClasses(node);
    CsSyncAliases(cur_list);
}

struct LoadSide {
    std::vector<LoadLevel> levels;
};

// The to disk's time per I/O over the from disk's, 1 when either is unknown.
double load_service_ratio(CsDisk *from, CsDisk *to) {
    const double a = CsGetDiskServ(from, cur_list->disks), b = CsGetDiskServ(to, cur_list->disks);
    return a > 0.0 && b > 0.0 ? b / a : 1.0;
}

// The levels of one node (or TOTAL_NODE) for class c and subclass s; false
// when an entry is missing.
bool load_levels(CsNode *node, CsClass *cls, CsSubclass *sub, const char *from, const char *to, LoadSide &side) {
    // A false result can leave some levels filled in, so callers use `side` only after true.
    side.levels.clear();
    if (sub) {
        CsNodeDisk *x = CsFind(sub->disks, from), *y = CsFind(sub->disks, to);
        if (!x || !y) return false;
        side.levels.push_back({x, y, sub->w.transactions});
    }
    CsNodeDisk *x = CsFind(cls->disks, from), *y = CsFind(cls->disks, to);
    if (!x || !y) return false;
    side.levels.push_back({x, y, cls->w.transactions});
    CsNodeDisk *nx = CsFind(node->disks, from), *ny = CsFind(node->disks, to);
    if (!nx || !ny) return false;
    // Without a total class the node level gets 0 transactions, and moveDiskLoad then leaves its
    // visits alone.
    side.levels.push_back({nx, ny, node->total_class ? node->total_class->w.transactions : 0.0});
    return true;
}

}  // namespace

// Moves share p of one class's I/O, or of subclass s when that is not 0. In global scope p applies
// to each node that uses the from disk and to the total node. Otherwise the current node changes,
// and the total node gives up the matching number of I/Os. An unknown disk, class or subclass is
// reported and returns 0. p is read here but not written.
int CsMoveDisk(const char *from, const char *to, int c, int s, double &p, int kind) {
    CsDisk *from_disk = cur_list && from ? CsFind(cur_list->disks, from) : nullptr;
    CsDisk *to_disk = cur_list && to ? CsFind(cur_list->disks, to) : nullptr;
    if (!from_disk || !to_disk) {
        LibMessage("CANT_FIND_DISK", "", from_disk ? (to ? to : "") : (from ? from : ""));
        return 0;
    }
    // Kinds outside 0 to 2 are treated as 0, so all I/O is moved.
    if (kind < 0 || kind > 2) kind = 0;
    const double ratio = load_service_ratio(from_disk, to_disk);
    CsNode *total = cur_list->total_node_record;
    auto class_of = [&](CsNode *node, CsClass **cls, CsSubclass **sub, const char *missing_key) {
        *cls = node ? load_class(node, c) : nullptr;
        if (!*cls) {
            if (std::string(missing_key) == "UNKNOWN_CLASS")
                LibMessage("UNKNOWN_CLASS", std::to_string(c).c_str());
            else
                LibMessage("CANT_FIND_CLS", " ", c);
            return false;
        }
        *sub = nullptr;
        if (s != 0) {
            *sub = load_subclass(*cls, s);
            if (!*sub) {
                LibMessage("CANT_FIND_CLS", " ", s);
                return false;
            }
        }
        return true;
    };
    CsClass *tc = nullptr;
    CsSubclass *ts = nullptr;
    if (CsGlobalScope()) {
        // Every node is checked before any is changed.
        for (CsNode *node = cur_list->nodes; node; node = node->Next()) {
            CsClass *cls = nullptr;
            CsSubclass *sub = nullptr;
            if (!class_of(node, &cls, &sub, "CANT_FIND_CLS")) return 0;
        }
        if (!class_of(total, &tc, &ts, "CANT_FIND_CLS")) return 0;
        // Both disks must be in the total node's class before a node is touched; unlike the nodes,
        // the total node does not get a missing to disk added.
        for (const char *name : {from, to})
            if (!CsFind(tc->disks, name)) {
                LibMessage("CANT_FIND_DISK", name, "");
                return 0;
            }
        for (CsNode *node = cur_list->nodes; node; node = node->Next()) {
            // Neither lookup can fail here, since the first loop found the class and subclass on
            // every node.
            CsClass *cls = load_class(node, c);
            CsSubclass *sub = s ? load_subclass(cls, s) : nullptr;
            // A node whose class does not use the from disk has nothing to move and is skipped
            // without a message.
            if (!CsFind(cls->disks, from)) continue;
            if (!CsFind(cls->disks, to)) load_reach(node, to_disk);
            if (sub) load_complete_subclass(cls, sub);
            LoadSide side;
            if (!load_levels(node, cls, sub, from, to, side)) continue;
            moveDiskLoad(side.levels, p, kind, ratio);
        }
        if (ts) load_complete_subclass(tc, ts);
        LoadSide side;
        if (load_levels(total, tc, ts, from, to, side)) moveDiskLoad(side.levels, p, kind, ratio);
        return 1;
    }
    CsNode *node = node_ptr;
    CsClass *cls = nullptr;
    CsSubclass *sub = nullptr;
    if (!class_of(node, &cls, &sub, "CANT_FIND_CLS")) return 0;
    if (sub) load_complete_subclass(cls, sub);
    LoadSide side;
    // In node scope the to disk must already have its entries; load_reach is not used on this
    // path.
    for (const char *name : {from, to})
        if (!CsFind(cls->disks, name) || !CsFind(node->disks, name)) {
            LibMessage("CANT_FIND_DISK", "", name);
            return 0;
        }
    if (!class_of(total, &tc, &ts, "UNKNOWN_CLASS")) return 0;
    for (const char *name : {from, to})
        if (!CsFind(tc->disks, name)) {
            LibMessage("CANT_FIND_DISK", name, "");
            return 0;
        }
    if (!load_levels(node, cls, sub, from, to, side)) return 0;
    // The number of I/Os about to move, worked out first because moveDiskLoad lowers the visits it
    // is based on.
    const double q = p * load_count(side.levels[0].x->Io(), kind) * side.levels[0].t;
    moveDiskLoad(side.levels, p, kind, ratio);
    if (ts) load_complete_subclass(tc, ts);
    LoadSide cluster;
    if (!load_levels(total, tc, ts, from, to, cluster)) return 0;
    const double count = load_count(cluster.levels[0].x->Io(), kind) * cluster.levels[0].t;
    // Turns that number into a share of the total. With p 0.5, 4 visits and 100 transactions, q is
    // 200; if the total level holds 800, its share is 0.25. An idle total gives 0.
    const double share = count > 0.0 ? q / count : 0.0;
    moveDiskLoad(cluster.levels, share, kind, ratio);
    return 1;
}

// Gathers everything on the first disk, then hands it out from the last disk to the second. With
// three disks the shares are 1/3 of the whole and then 1/2 of the remaining 2/3, so each ends with
// a third. Fewer than two disks leave nothing to even out, and the early return also keeps `size()
// - 1` from wrapping on an empty list.
void _BalanceDisks(CsNode * /*node*/, int c, int s, const std::vector<std::string> &disks) {
    if (disks.size() < 2) return;
    for (std::size_t i = 1; i < disks.size(); ++i) {
        double all = 1.0;
        CsMoveDisk(disks[i].c_str(), disks[0].c_str(), c, s, all, 0);
    }
    for (std::size_t j = disks.size() - 1; j >= 1; --j) {
        double share = 1.0 / (1.0 + static_cast<double>(j));
        CsMoveDisk(disks[0].c_str(), disks[j].c_str(), c, s, share, 0);
    }
}

// A null node name selects all nodes, and class names a node lacks are skipped. A class with
// subclasses is balanced through them, since each subclass move changes the class level as well.
void CsBalanceDisks(const char *node_name, const std::vector<std::string> &classes,
                    const std::vector<std::string> &disks) {
    if (!cur_list) return;
    for (CsNode *node = cur_list->nodes; node; node = node->Next()) {
        if (node_name && !CsSameName(node->name, node_name)) continue;
        for (const std::string &name : classes) {
            CsClass *cls = CsFind(node->classes, name.c_str());
            if (!cls) continue;
            if (!cls->subclasses)
                _BalanceDisks(node, cls->number, 0, disks);
            else
                for (CsSubclass *sub = cls->subclasses; sub; sub = sub->Next()) _BalanceDisks(node, cls->number, sub->number, disks);
        }
    }
}

// Adds the new disks to all nodes and moves an even share of the existing load to them. io_rate
// serves as a scratch mark while choosing the existing disks, so its earlier values are lost: it
// is 0 on every listed disk after the choice.
void CsAddAndBalanceDisks(const std::vector<std::string> &new_disks) {
    if (!cur_list) return;
    for (CsDisk *d = cur_list->disks; d; d = d->Next()) d->Io()->io_rate = 0.0;
    for (CsDisk *d = cur_list->disks; d; d = d->Next())
        if (d->Disk()->diskset_type != 0)
            for (CsDeviceRecord *cell = CsDiskMembers(d); cell; cell = cell->Next())
                if (cell->link) static_cast<CsDisk *>(cell->link)->Io()->io_rate = -1.0;
    std::vector<std::string> candidates;
    // The list is built before the new disks are added, and stops at 4095 names.
    for (CsDisk *d = cur_list->disks; d && candidates.size() < 4095; d = d->Next()) {
        if (d->Io()->io_rate != 0.0) continue;
        const char *type = LibGetDiskName(d->Disk()->disk_type);
        const std::string type_name = type ? type : "";
        const std::string name = CsNameOf(d);
        bool skip = false;
        // Both word lists match anywhere in the text and distinguish upper and lower case.
        for (const char *word : {"CD", "floppy", "DVD"}) skip |= type_name.find(word) != std::string::npos;
        for (const char *word : {"_cdrom", "_cd", "dva0", "_fd"}) skip |= name.find(word) != std::string::npos;
        if (!skip) candidates.push_back(name);
    }
    for (CsDisk *d = cur_list->disks; d; d = d->Next()) d->Io()->io_rate = 0.0;
    if (new_disks.empty() || candidates.empty()) return;
    const auto j = static_cast<float>(new_disks.size());
    // The new disks' part of all disks: 2 new and 6 old give 0.25. If each old disk carries L,
    // each keeps 0.75 L and the new ones get 1.5 L together, again 0.75 L each.
    double f = static_cast<float>(j / (j + static_cast<float>(candidates.size())));
    for (const std::string &disk : new_disks) {
        for (CsNode *node = cur_list->nodes; node; node = node->Next())
            LibAddDisk(node->name, node->name, disk.c_str(), 1);
        if (CsDisk *made = CsFind(cur_list->disks, disk.c_str())) made->Disk()->disk_type = no_disks_indb;
    }
    CsNode *total = cur_list->total_node_record;
    if (!total) return;
    // Calls `move` once per subclass, or once with subclass 0 for a class that has none.
    auto each_level = [&](auto move) {
        for (CsClass *cls = total->classes; cls; cls = cls->Next()) {
            if (!cls->subclasses)
                move(cls->number, 0);
            else
                for (CsSubclass *sub = cls->subclasses; sub; sub = sub->Next()) move(cls->number, sub->number);
        }
    };
    // All shares go to the first new disk; the loop after this one spreads them over the others.
    for (const std::string &candidate : candidates)
        each_level([&](int c, int s) {
            // CsMoveDisk takes the share by reference, so each call gets its own variable.
            double share = f;
            CsMoveDisk(candidate.c_str(), new_disks[0].c_str(), c, s, share, 0);
        });
    // Uses the same falling shares as _BalanceDisks. With a single new disk the loop does not run,
    // and the check for an empty list above keeps the start value from wrapping.
    for (std::size_t m = new_disks.size() - 1; m >= 1; --m)
        each_level([&](int c, int s) {
            double share = 1.0 / (1.0 + static_cast<double>(m));
            CsMoveDisk(new_disks[0].c_str(), new_disks[m].c_str(), c, s, share, 0);
        });
}
