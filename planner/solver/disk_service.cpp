// Disk service times from each disk's mechanical description (seek value,
// drive-cache fraction, the disk type's latency and transfer rate) and the
// transfer sizes of its work; their calibration against the measured rate,
// queue and utilisation; and disk sets: a master's load spread onto its
// members and the members' figures summed back to the master.
//
// A disk whose type the reference database has no model for (UNKNOWN, as
// every disk of a node our collector measures) has no mechanics to move its
// service time: it is served at what was measured, its busy time per I/O,
// whatever the transfer size. Its description holds that time as its seek
// value, with no latency, transfer or drive cache. Model files written before
// that described such a disk by the default mechanics of its type; a disk
// read from one keeps them (`default_mechanics`) until it is calibrated
// again, so an older model gives the figures it always gave.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>
#include <unordered_set>

#include "cs_model_input.h"
#include "di_refdb.h"

namespace {

// The service time of a disk of the fixed type, whatever its transfer size or seek value.
inline constexpr double DISK_FIXED_TIME = 0.00001;
inline constexpr double DISK_REFERENCE_SEEK = 8.4;   // 0.3 x 28: the database's own seek
inline constexpr double DISK_SEEK_CAP = 84.0;        // three times the reference 28

// Set types grouped by how a request is shared among members. The raw code still matters within
// Mirror, where disk_spread_visits treats types 1 and 6 differently.
enum class DiskFamily { None, Mirror, Stripe, StripedMirror, Raid3, Raid5, Raid6, Unknown };

DiskFamily disk_family(int type) {
    switch (type) {
    case 0: return DiskFamily::None;
    case 1: case 2: case 6: case 7: return DiskFamily::Mirror;
    case 3: case 4: case 5: return DiskFamily::Stripe;
    case 8: case 9: return DiskFamily::StripedMirror;
    case 10: case 11: return DiskFamily::Raid3;
    case 12: case 13: return DiskFamily::Raid5;
    case 14: case 15: return DiskFamily::Raid6;
    default: return DiskFamily::Unknown;
    }
}

using DiskSeen = std::set<const void *>;

// Compares addresses and does not read through `record`, so it can test a link that may point to
// some other kind of record.
bool disk_in_chain(const CsDisk *first, const LibStorageRecord *record) {
    for (const CsDisk *d = first; d; d = d->Next())
        if (d == record) return true;
    return false;
}

// Every scenario list's disks while a model build or a calibration runs
// (none of them adds or deletes a disk); otherwise the chains are walked.
const CsDiskIndexScope *disk_index = nullptr;

bool disk_in_lists(const LibStorageRecord *record) {
    for (const CsScenarioList *list = global_list; list; list = list->Next())
        if (disk_in_chain(list->disks, record)) return true;
    return false;
}

// Whether a disk of any scenario list is a set with members.
bool disk_sets_in_lists() {
    for (const CsScenarioList *list = global_list; list; list = list->Next())
        for (const CsDisk *d = list->disks; d; d = d->Next())
            if (CsDiskMembers(d)) return true;
    return false;
}

// Utilisation (percent), queue length and I/O rate (per second) of a disk
// record or entry.
double &disk_busy(CsDeviceRecord *r) { return r->stats[0]; }
double &disk_queue(CsDeviceRecord *r) { return r->stats[1]; }
double disk_rate(const CsDeviceRecord *r) { return r->Io() ? r->Io()->io_rate : 0.0; }
// Writes the rate to both places that hold it. disk_rate reads the I/O block alone, so a record
// without one still reads as 0 after this.
void disk_set_rate(CsDeviceRecord *r, double rate) {
    r->stats[2] = rate;
    if (r->Io()) r->Io()->io_rate = rate;
}

int disk_type_of(const CsDisk *d) { return d && d->Disk() ? d->Disk()->disk_type : -1; }

// The seek divisor of a type, 1 where it has none.
double disk_seek_divisor(int type) {
    // Used for both the seek-to-time and the time-to-seek conversion, so that they cancel out.
    const double k = LibGetDiskSeek(type);
    return k > 0.0 ? k : 1.0;
}

// Counts cells, including those whose link is null, so the shares divide by the set's nominal size
// even when a member cannot be reached.
int disk_member_count(const CsDisk *d) {
    int n = 0;
    for (CsDeviceRecord *cell = CsDiskMembers(d); cell; cell = cell->Next()) ++n;
    return n;
}

CsDisk *disk_member(const CsDeviceRecord *cell) { return cell ? static_cast<CsDisk *>(cell->link) : nullptr; }

// Mean size over both kinds of visits, weighted by their counts: 30 of size 8 and 10 of size 16
// give 10. Without visits it is 0.
double disk_mean_size(const CsIoBlock &io) {
    const double v = io.io_visits + io.pf_visits;
    return v > 0.0 ? (io.io_visits * io.io_size + io.pf_visits * io.pf_io_size) / v : 0.0;
}

// The disk a master record stands for: itself at list level, else its disk.
CsDisk *disk_master_disk(CsDeviceRecord *master, bool list_level) {
    return list_level ? master : CsDiskOf(master);
}

// A member's figures cleared before the master's load is spread again.
void disk_clear_record(CsDeviceRecord *member, const CsDeviceRecord *master) {
    disk_set_rate(member, 0.0);
    disk_busy(member) = 0.0;
    // A master with a rate but no queue length has no queue to hand down, so its members keep
    // their own figure. Otherwise the member's queue is cleared, because disk_spread_load adds to
    // it.
    if (!(disk_queue(const_cast<CsDeviceRecord *>(master)) == 0.0 && disk_rate(master) != 0.0))
        disk_queue(member) = 0.0;
    CsIoBlock *io = member->Io();
    if (!io) return;
    io->io_visits = io->pf_visits = io->io_size = io->pf_io_size = 0.0;
    // Seek value and drive cache go too. Whoever clears a member must set them again, through
    // calibration or through disk_spread_visits, before its service time is used.
    io->seek_time = io->hda_cache = io->read_fraction = 0.0;
}

void disk_clear_members(CsDisk *master, DiskSeen &seen) {
    // Sets can contain sets. Handling each disk once ends the recursion even if the membership
    // loops back.
    if (!seen.insert(master).second) return;
    for (CsDeviceRecord *cell = CsDiskMembers(master); cell; cell = cell->Next()) {
        CsDisk *member = disk_member(cell);
        if (!member) continue;
        disk_clear_record(member, master);
        disk_clear_members(member, seen);
    }
}

// The entries named after the members of an entry's disk, in its sibling list.
void disk_clear_member_entries(CsDeviceRecord *entry, CsDeviceRecord *siblings) {
    // Goes one level down. Entries of nested sets are covered because the walk over the list calls
    // this for each entry, nested masters included.
    CsDisk *disk = CsDiskOf(entry);
    for (CsDeviceRecord *cell = CsDiskMembers(disk); cell; cell = cell->Next())
        if (CsDisk *member = disk_member(cell))
            if (CsDeviceRecord *r = CsFind(siblings, member->name)) disk_clear_record(r, entry);
}

// Flags the disks that get their load from a typed set, so that passes over all disks leave them
// to the set. Callers set -1, do their pass and set 0 again.
void disk_mark_typed_members(CsScenarioList *list, int mark) {
    for (CsDisk *d = list->disks; d; d = d->Next())
        if (d->Disk() && d->Disk()->diskset_type != 0)
            for (CsDeviceRecord *cell = CsDiskMembers(d); cell; cell = cell->Next())
                if (CsDisk *member = disk_member(cell); member && member->Io()) member->Io()->member_mark = mark;
}

bool disk_marked(const CsDisk *d) { return d && d->Io() && d->Io()->member_mark == -1; }

// Shares a list-level set's load among its member disks. `vs` scales visits, rate and queue, and
// `ps` scales the pf visits. Figures are added to what the member holds, so a disk in two sets
// accumulates both loads and members must be cleared beforehand.
void disk_spread_load(CsDisk *master, DiskSeen &seen) {
    if (!master || !master->Disk() || !seen.insert(master).second) return;
    const CsIoBlock &io = master->Disk()->io;
    const int n = std::max(disk_member_count(master), 1);
    const double X = disk_rate(master), Q = disk_queue(master), V = io.io_visits, P = io.pf_visits;
    double Z = io.io_size, Y = io.pf_io_size;
    double r = io.read_fraction;
    if (r > 1.0) r = 0.0;
    const double m = disk_mean_size(io), c = V + P;
    const int chunk = master->Disk()->chunk_size;
    // Requests are cut up only when their mean size exceeds the chunk; smaller ones go whole to
    // one member.
    const bool chunked = chunk > 0 && m > chunk;
    double vs = 1.0, ps = 1.0;
    auto scaled = [](double f) { return f > 0.0 ? f : 1.0; };
    switch (disk_family(master->Disk()->diskset_type)) {
    case DiskFamily::Mirror:
        // A read goes to one copy and a write to all of them. With r = 0.75 and two members each
        // gets 0.375 + 0.25 = 0.625 of the visits.
        vs = scaled(r / n + (1.0 - r));
        ps = 1.0 / n;
        break;
    case DiskFamily::Stripe:
        // A mean size of 64 with a chunk of 16 makes four pieces; over four members that is 1
        // visit each, of size 16. Unchunked, each member gets 1/4 of the visits at full size.
        vs = ps = chunked ? m / chunk / n : 1.0 / n;
        if (chunked) Z = Y = chunk;
        break;
    case DiskFamily::StripedMirror: {
        // Members work in pairs, so there are n / 2 ways to stripe over. Within a pair, reads are
        // halved and writes hit both: four members with r = 0.75 and no chunking get 0.5 x 0.625 =
        // 0.3125 each.
        const double s = chunked ? 2.0 * m / chunk / n : 2.0 / n;
        vs = s * scaled(r / 2.0 + (1.0 - r));
        ps = s * 0.5;
        if (chunked) Z = Y = chunk;
        break;
    }
    case DiskFamily::Raid3:
        // Each request occupies all members, so the visits stay whole and the size is divided.
        Z /= n;
        Y /= n;
        break;
    case DiskFamily::Raid5:
        // A write costs four member I/Os here and six for Raid6. With r = 0.75 and five members
        // the shares are 1.75 / 5 = 0.35 and 2.25 / 5 = 0.45.
        vs = scaled((r + 4.0 * (1.0 - r)) / n);
        ps = 1.0 / n;
        break;
    case DiskFamily::Raid6:
        vs = scaled((r + 6.0 * (1.0 - r)) / n);
        ps = 1.0 / n;
        break;
    default: break;
    }
    for (CsDeviceRecord *cell = CsDiskMembers(master); cell; cell = cell->Next()) {
        CsDisk *member = disk_member(cell);
        if (!member || !member->Io()) continue;
        CsIoBlock &mi = *member->Io();
        // The old figures are needed after the visits have been raised, as weights for the
        // averages below. A member with 10 visits of size 8 that takes on 30 of size 16 ends at
        // (80 + 480) / 40 = 14.
        const double V0 = mi.io_visits, P0 = mi.pf_visits, Z0 = mi.io_size, Y0 = mi.pf_io_size, r0 = mi.read_fraction;
        const double v_share = V * vs, p_share = P * ps;
        mi.io_visits += v_share;
        mi.pf_visits += p_share;
        if (v_share > 0.0 && V0 + v_share > 0.0) mi.io_size = (V0 * Z0 + v_share * Z) / (V0 + v_share);
        if (p_share > 0.0 && P0 + p_share > 0.0) mi.pf_io_size = (P0 * Y0 + p_share * Y) / (P0 + p_share);
        if (c > 0.0 && V0 + P0 + c > 0.0) mi.read_fraction = (r * c + r0 * (V0 + P0)) / (V0 + P0 + c);
        disk_queue(member) += Q * vs;
        disk_set_rate(member, disk_rate(member) + X * vs);
        // A member that is itself a set passes on what it has just received; for a plain disk the
        // call finds no members and ends.
        disk_spread_load(member, seen);
    }
}

// Whether a member's own controller equals the second controller the level
// names (a member on the master's host or controller).
bool disk_member_local(const CsDeviceRecord *cell, const CsDisk *member, const CsDeviceRecord *sibling, int level) {
    const LibStorageRecord *own = member->owner;
    const LibStorageRecord *other = nullptr;
    // Level 0 compares with the owner named by the member cell, or with the member's own owner
    // where the cell has none. Higher levels climb from the sibling entry: two owners for level 1,
    // three for level 2. A missing sibling or a short chain means not local.
    if (level == 0) {
        other = cell->owner ? cell->owner : member->owner;
    } else {
        const LibStorageRecord *up = sibling;
        for (int i = 0; i < level + 1 && up; ++i) up = static_cast<const CsDeviceRecord *>(up)->owner;
        other = up;
    }
    return own && other && CsSameName(own->name, other->name);
}

// The counterpart of disk_spread_load for entries: members are found by name in the master's own
// sibling list, and each also gets a serial weight. Visits are added, but sizes, read fraction and
// mechanics are overwritten, so entries must be cleared first or a second run doubles the visits.
void disk_spread_visits(CsDeviceRecord *master, CsDeviceRecord *siblings, int level, DiskSeen &seen) {
    CsDisk *disk = CsDiskOf(master);
    if (!disk || !disk->Disk() || !master->Io() || !CsDiskMembers(disk) || !seen.insert(master).second) return;
    const CsIoBlock &io = *master->Io();
    const double V = io.io_visits, P = io.pf_visits, Z = io.io_size, Y = io.pf_io_size, r = io.read_fraction;
    const double m = disk_mean_size(io);
    const int chunk = disk->Disk()->chunk_size;
    const bool chunked = chunk > 0 && m > chunk;
    const int n = disk_member_count(disk);
    const int type = disk->Disk()->diskset_type;
    // `g` counts the local members before any share is computed, because each local member's share
    // depends on how many there are.
    int g = 0;
    for (CsDeviceRecord *cell = CsDiskMembers(disk); cell; cell = cell->Next())
        if (CsDisk *member = disk_member(cell))
            g += disk_member_local(cell, member, CsFind(siblings, member->name), level) ? 1 : 0;
    for (CsDeviceRecord *cell = CsDiskMembers(disk); cell; cell = cell->Next()) {
        CsDisk *member = disk_member(cell);
        CsDeviceRecord *R = member ? CsFind(siblings, member->name) : nullptr;
        if (!R || !R->Io()) continue;
        double vs = V, ps = P, zs = Z, ys = Y, w = 1.0;
        const bool local = disk_member_local(cell, member, R, level);
        switch (disk_family(type)) {
        case DiskFamily::Mirror:
            // For these two types reads stay on the local members and the others see writes alone.
            // With V = 100, r = 0.75 and one local member of two, the local one gets 100 visits
            // and the other 25. With no local member, or with all of them local, the reads are
            // shared evenly below.
            if ((type == 1 || type == 6) && g > 0 && !(local && g == n)) {
                if (local) {
                    vs = (r / g + (1.0 - r)) * V;
                    ps = P / g;
                    // A write goes to n copies at once, so each copy carries 1/n of its serial
                    // weight; reads count in full. Here r = 0.75 and n = 2 give 0.875.
                    w = r + (1.0 - r) / n;
                } else {
                    vs = (1.0 - r) * V;
                    ps = 0.0;
                    w = (1.0 - r) / n;
                }
            } else {
                vs = (r / n + (1.0 - r)) * V;
                ps = P / n;
                w = r + (1.0 - r) / n;
            }
            break;
        case DiskFamily::Stripe:
        case DiskFamily::StripedMirror: {
            const double ways = disk_family(type) == DiskFamily::Stripe ? n : n / 2.0;
            vs = chunked ? V * m / chunk / ways : V / ways;
            ps = chunked ? P * m / chunk / ways : P / ways;
            if (chunked) zs = ys = chunk;
            // The pieces of one request are served side by side, so each counts for its part of
            // the request: a chunk of 16 in a mean of 64 weighs 0.25.
            w = chunked ? chunk / m : 1.0;
            if (disk_family(type) == DiskFamily::StripedMirror) {
                vs *= r / 2.0 + (1.0 - r);
                ps *= 0.5;
                // Reads keep the stripe's weight and writes, done on both halves of a pair, count
                // half: 0.75 x 0.25 + 0.25 x 0.125 = 0.219.
                w = r * w + (1.0 - r) * w / 2.0;
            }
            break;
        }
        case DiskFamily::Raid3:
            zs = Z / n;
            ys = Y / n;
            w = 1.0 / n;
            break;
        case DiskFamily::Raid5:
        case DiskFamily::Raid6: {
            const double k = disk_family(type) == DiskFamily::Raid5 ? 4.0 : 6.0;
            vs = (r + k * (1.0 - r)) * V / n;
            ps = P / n;
            w = r + 0.5 * (1.0 - r);
            break;
        }
        default: break;   // none, and a type code outside 0-15: the whole load, serial weight 1.0
        }
        CsIoBlock &ri = *R->Io();
        ri.io_visits += vs;
        ri.pf_visits += ps;
        ri.io_size = zs;
        ri.pf_io_size = ys;
        ri.read_fraction = r;
        // Mechanics come from the set's disk, not from the master entry, so the set must already
        // hold its members' figures, as CsDiskCalibrate stores them.
        ri.seek_time = disk->Disk()->io.seek_time;
        ri.hda_cache = disk->Disk()->io.hda_cache;
        ri.serial = w;
        // The nested master's entry has its visits and sizes by now, and they are what the next
        // level divides.
        if (CsDiskMembers(member)) disk_spread_visits(R, siblings, level, seen);
    }
}

// Sums the members' figures back to the master by `sum`, members that are
// masters first.
template <typename Sum>
void disk_sum_members(CsDeviceRecord *master, CsDeviceRecord *siblings, bool list_level, DiskSeen &seen, Sum sum) {
    CsDisk *disk = disk_master_disk(master, list_level);
    // `seen` holds master records. One met again returns without calling `sum`, so its figure is
    // computed once and a loop ends.
    if (!disk || !CsDiskMembers(disk) || !seen.insert(master).second) return;
    std::vector<CsDeviceRecord *> found;
    for (CsDeviceRecord *cell = CsDiskMembers(disk); cell; cell = cell->Next()) {
        CsDisk *member = disk_member(cell);
        CsDeviceRecord *R = member ? CsFind(siblings, member->name) : nullptr;
        if (!R) continue;
        // Nested sets are summed first because the parent's sum reads their totals.
        if (CsDiskMembers(member)) disk_sum_members(R, siblings, list_level, seen, sum);
        // Members without an entry in this list are left out of `found`, though the averaging sums
        // still divide by the full member count.
        found.push_back(R);
    }
    sum(master, disk, found);
}

// Passes each entry with the list it belongs to, since members are looked up there, and with the
// level disk_member_local needs to climb its owners: 0 for the node, 1 for a class, 2 for a
// subclass.
void disk_walk_entry_lists(CsNode *node, void (*each)(CsDeviceRecord *entry, CsDeviceRecord *siblings, int level)) {
    for (CsNodeDisk *e = node->disks; e; e = e->Next()) each(e, node->disks, 0);
    for (CsClass *cls = node->classes; cls; cls = cls->Next()) {
        for (CsNodeDisk *e = cls->disks; e; e = e->Next()) each(e, cls->disks, 1);
        for (CsSubclass *sub = cls->subclasses; sub; sub = sub->Next())
            for (CsNodeDisk *e = sub->disks; e; e = e->Next()) each(e, sub->disks, 2);
    }
}

// Entries named after each member of a master entry's disk, added where
// missing, with the master entry's parent and no load.
void disk_add_entry_members(CsScenarioList *list, CsDeviceRecord *entry, CsDeviceRecord **head) {
    CsDisk *disk = CsDiskOf(entry);
    for (CsDeviceRecord *cell = CsDiskMembers(disk); cell; cell = cell->Next()) {
        // Skips a member that already has an entry, and one whose name leads to a different disk
        // in this scenario's list, so an entry is not linked to a disk of another list.
        CsDisk *member = disk_member(cell);
        if (!member || !member->name || CsFind(*head, member->name) || CsFind(list->disks, member->name) != member)
            continue;
        CsScenarioList *holder = list;
        auto *added = static_cast<CsDeviceRecord *>(LibAdd(&holder, nullptr, CsHead(head), nullptr, NODE_DISK_RECORD,
                                                           member->name, 0, 0, nullptr));
        if (!added) continue;
        // The link lets CsDiskOf resolve the entry to its disk, and the owner lets
        // disk_member_local climb from it.
        added->link = member;
        added->owner = entry->owner;
    }
}

}  // namespace

// ---------------------------------------------------------------------------

CsDiskIndexScope::CsDiskIndexScope() {
    // An inner scope builds nothing and leaves the outer index in use. The index is a snapshot: a
    // disk added while it is active is not recognised, and a deleted one still is.
    if (disk_index) return;
    std::size_t count = 0;
    for (const CsScenarioList *list = global_list; list; list = list->Next())
        for (const CsDisk *d = list->disks; d; d = d->Next()) ++count;
    // A power of two, so that `mask_` can replace a division, and at least twice the number of
    // disks, so that a probe meets an empty slot. Twenty disks need 40 and get 64 slots.
    std::size_t size = 16;
    while (size < 2 * count) size *= 2;
    slots_.assign(size, nullptr);
    mask_ = size - 1;
    for (const CsScenarioList *list = global_list; list; list = list->Next())
        for (const CsDisk *d = list->disks; d; d = d->Next()) Insert(d);
    // Published last, when the slots are filled, because CsDiskOf relies on the index as soon as
    // it is set.
    disk_index = this;
}

CsDiskIndexScope::~CsDiskIndexScope() {
    // An inner scope did not install itself, so its end leaves the outer index active.
    if (disk_index == this) disk_index = nullptr;
}

namespace {

// A pointer's first slot: its address scrambled (Fibonacci hashing).
std::size_t disk_slot(const void *record, std::size_t mask) {
    const auto bits = reinterpret_cast<std::uintptr_t>(record);
    // The low four bits, which aligned addresses tend to share, are dropped first. The product is
    // formed before the shift by 20, so the slot comes from its better mixed upper bits.
    return static_cast<std::size_t>((bits >> 4) * 0x9E3779B97F4A7C15ULL >> 20) & mask;
}

}  // namespace

void CsDiskIndexScope::Insert(const void *record) {
    // Steps to the next slot on a collision and wraps at the end. The table is at most half full,
    // so the loop ends; a record already present is not stored twice.
    for (std::size_t i = disk_slot(record, mask_);; i = (i + 1) & mask_) {
        if (slots_[i] == record) return;
        if (!slots_[i]) {
            slots_[i] = record;
            return;
        }
    }
}

bool CsDiskIndexScope::Has(const void *record) const {
    // An inner scope has no slots at all, and masking into an empty table would read out of
    // bounds.
    if (!record || slots_.empty()) return false;
    // Stopping at the first empty slot is valid because entries are not removed from the table.
    for (std::size_t i = disk_slot(record, mask_); slots_[i]; i = (i + 1) & mask_)
        if (slots_[i] == record) return true;
    return false;
}

// The given list is looked at first, as it need not be one of the global lists; those are then
// searched as well.
bool CsDiskSetsIn(const CsScenarioList *list) {
    if (list)
        for (const CsDisk *d = list->disks; d; d = d->Next())
            if (CsDiskMembers(d)) return true;
    return disk_sets_in_lists();
}

// Resolves a record to its disk: a disk gives itself, an entry gives the disk it links to, and a
// link to anything else gives null. `disks` adds a list to the search when no index is active;
// with one, the index alone decides.
CsDisk *CsDiskOf(CsDeviceRecord *record, CsDisk *disks) {
    if (!record) return nullptr;
    auto is_disk = [&](const LibStorageRecord *r) {
        if (disk_index) return disk_index->Has(r);
        return (disks && disk_in_chain(disks, r)) || disk_in_lists(r);
    };
    if (is_disk(record)) return record;
    LibStorageRecord *link = record->link;
    return link && is_disk(link) ? static_cast<CsDisk *>(link) : nullptr;
}

double CsGetXferSize(CsDeviceRecord *record, CsScenarioList * /*list*/) {
    return record && record->Io() ? disk_mean_size(*record->Io()) : 0.0;
}

// Weighted visits, with `a` for reads, `b` for writes and `c` for pf visits. With 100 visits at r
// = 0.75, 20 pf visits and weights 1, 2 and 0.5 the result is 125 + 10 = 135.
double GetDiskVzt(CsDeviceRecord *record, CsDeviceRecord * /*entries*/, double a, double b, double c) {
    if (!record || !record->Io()) return 0.0;
    const CsIoBlock &io = *record->Io();
    return io.io_visits * (a * io.read_fraction + b * (1.0 - io.read_fraction)) + io.pf_visits * c;
}

double CsGetXferSizeWeighted(CsDeviceRecord *record, CsScenarioList * /*list*/, double a, double b, double c) {
    if (!record || !record->Io()) return 0.0;
    const CsIoBlock &io = *record->Io();
    const double v = io.io_visits * (a * io.read_fraction + b * (1.0 - io.read_fraction));
    const double p = io.pf_visits * c;
    // The divisor is the figure GetDiskVzt returns for the same weights, so the two must weigh
    // visits alike.
    return v + p > 0.0 ? (io.io_size * v + io.pf_io_size * p) / (v + p) : 0.0;
}

namespace {

// Service time for one transfer of `size`, by three rules in order: the fixed type, a disk served
// as measured, then the mechanics. A record that leads to no disk costs 0.
double disk_service(CsDeviceRecord *record, CsDisk *disks, double size) {
    const CsDisk *d = CsDiskOf(record, disks);
    if (!d || !d->Disk()) return 0.0;
    const int type = d->Disk()->disk_type;
    if (type == CS_DISK_FIXED_TYPE) return DISK_FIXED_TIME;
    if (CsDiskServedAsMeasured(*d->Disk())) {
        // `size` plays no part here. CsDiskInternalize multiplied the measured time by the same
        // divisor, so that time comes back unchanged.
        const double time = d->Disk()->io.seek_time / disk_seek_divisor(type) * (1.0 - d->Disk()->io.hda_cache);
        return time < 0.0 ? 0.0 : time;
    }
    const double s = d->Disk()->io.seek_time;
    const double k = LibGetDiskSeek(type);
    const double seek = k > 0.0 ? s / k : s;
    const double x = LibGetDiskXfer(type);
    const double transfer = x > 0.0 ? size * 0.512 / x : 0.0;
    // With neither a transfer size nor a seek value the disk counts as undescribed and costs
    // nothing, rather than its bare latency.
    if (size <= 0.0 && s <= 0.0) return 0.0;
    // The drive cache shortens the whole access, not just the seek. A seek of 4.2, latency of 3
    // and transfer of 2 with a cache fraction of 0.25 give 9.2 x 0.75 = 6.9.
    const double time = (seek + LibGetDiskLatency(type) + transfer) * (1.0 - d->Disk()->io.hda_cache);
    return time < 0.0 ? 0.0 : time;
}

}  // namespace

double CsDiskServ(CsDeviceRecord *record, CsDisk *disks) {
    return disk_service(record, disks, CsGetXferSize(record, nullptr));
}

double CsGetDiskServWeighted(CsDeviceRecord *record, CsDeviceRecord * /*entries*/, double a, double b, double c) {
    return disk_service(record, nullptr, CsGetXferSizeWeighted(record, nullptr, a, b, c));
}

double CsGetDiskServFromDatabase(CsDeviceRecord *record) {
    const CsDisk *d = CsDiskOf(record);
    if (!d || !d->Disk()) return 0.0;
    const int type = d->Disk()->disk_type;
    const double x = LibGetDiskXfer(type);
    const double transfer = x > 0.0 ? CsGetXferSize(record, nullptr) * 0.512 / x : 0.0;
    const double k = LibGetDiskSeek(type);
    // Uses the reference seek instead of the disk's own and leaves out the drive cache, so the
    // result does not depend on an earlier calibration. Without a divisor the seek counts as 1.
    return transfer + CsGetLatency(record) + (k > 0.0 ? DISK_REFERENCE_SEEK / k : 1.0);
}

double CsComputeDiskServ(double rate, double qlen) {
    // Turns the single-server relation q = u / (1 - u) round to get the utilisation. A queue of 1
    // means u = 0.5, and at 50 I/Os per second that is 10 ms each. No rate gives 0.
    const double u = qlen > 0.0 ? qlen / (1.0 + qlen) : 0.0;
    return rate > 0.0 ? u * 1000.0 / rate : 0.0;
}

// The inverse of disk_service: picks a seek value and cache fraction that give `time` back at the
// disk's present mean transfer size. That size must therefore be settled before the call.
void CsDiskInternalize(double time, CsDisk *disk) {
    if (!disk || !disk->Disk()) return;
    const int type = disk->Disk()->disk_type;
    // Without a seek divisor the seek value is the seek time itself, so the
    // divisor counts as 1 both ways.
    const double k = disk_seek_divisor(type);
    CsIoBlock &io = disk->Disk()->io;
    if (CsDiskUnmodelled(type)) {
        io.seek_time = std::max(time, 0.0) * k;
        io.hda_cache = 0.0;
        // Clearing the flag moves the disk from the default mechanics to being served as measured.
        disk->Disk()->default_mechanics = 0;
        return;
    }
    const double x = LibGetDiskXfer(type);
    const double transfer = x > 0.0 ? CsGetXferSize(disk, nullptr) * 0.512 / x : 0.0;
    const double latency = LibGetDiskLatency(type);
    if (transfer + latency < time) {
        // What latency and transfer leave over is put down to the seek. A time of 9 with transfer
        // 2, latency 3 and divisor 2 gives a seek value of 8, which disk_service turns back into 4
        // + 5. Above the cap the disk is served faster than measured.
        io.seek_time = std::min((time - transfer - latency) * k, DISK_SEEK_CAP);
        io.hda_cache = 0.0;
    } else {
        io.seek_time = DISK_REFERENCE_SEEK;
        // The time is too short for any seek, so the drive cache explains it. A time of 4 against
        // 2 + 3 + 4.2 = 9.2 gives a fraction of 0.565, and 9.2 x 0.435 is 4 again. A time of 0
        // leaves the reference mechanics uncached.
        io.hda_cache = time > 0.0 ? 1.0 - time / (transfer + latency + DISK_REFERENCE_SEEK / k) : 0.0;
    }
}

double CsGetReadRatio(CsDeviceRecord *record) {
    return record && record->Io() ? record->Io()->read_fraction : 0.0;
}

double CsDiskSeek(CsDisk *disk) {
    const CsDisk *d = CsDiskOf(disk);
    return d && d->Disk() ? d->Disk()->io.seek_time : 0.0;
}

double CsGetLatency(CsDeviceRecord *record) { return LibGetDiskLatency(disk_type_of(CsDiskOf(record))); }

namespace {

template <typename Field>
double disk_from_first_member(CsDisk *disk, Field field) {
    // Follows the first member of each nested set down to a plain disk, whose figure stands for
    // the whole set. A membership loop or a missing member ends the search with 0.
    DiskSeen seen;
    while (disk && disk->Disk() && seen.insert(disk).second) {
        CsDeviceRecord *first = CsDiskMembers(disk);
        if (!first) return field(*disk->Disk());
        disk = disk_member(first);
    }
    return 0.0;
}

}  // namespace

double CsGetSeekFromMember(CsDisk *disk) {
    return disk_from_first_member(disk, [](const CsDiskBlock &b) { return b.io.seek_time; });
}

double CsGetHdaCacheFromMember(CsDisk *disk) {
    return disk_from_first_member(disk, [](const CsDiskBlock &b) { return b.io.hda_cache; });
}

// Guards against repeats within this one call. Across calls the caller must clear the members
// first and leave out sets that are members themselves, as CsDiskCalibrate does with its marks.
void CsSpreadDiskSetLoad(CsDisk *master) {
    DiskSeen seen;
    disk_spread_load(master, seen);
}

void CsSpreadDiskSetVisits(CsDeviceRecord *master, CsDeviceRecord *siblings, int level) {
    DiskSeen seen;
    disk_spread_visits(master, siblings, level, seen);
}

// The fraction of a set's rate that one member sees. These are the `vs` factors of
// disk_spread_load, and CsAddMemberTpt divides by them to recover the set's rate, so a change in
// one place is needed in the other. An unknown type gives 0.
double CsMemberRateShare(int set_type, double read, double mean_size, int chunk, int members) {
    const double r = std::min(read, 1.0);
    const double n = std::max(members, 1);
    const bool chunked = chunk > 0 && mean_size > chunk;
    switch (disk_family(set_type)) {
    case DiskFamily::None: return 1.0;
    case DiskFamily::Mirror: return r / n + (1.0 - r);
    case DiskFamily::Stripe: return chunked ? mean_size / chunk / n : 1.0 / n;
    case DiskFamily::StripedMirror: return (chunked ? 2.0 * mean_size / chunk / n : 2.0 / n) * (r / 2.0 + (1.0 - r));
    case DiskFamily::Raid3: return 1.0;
    case DiskFamily::Raid5: return (r + 4.0 * (1.0 - r)) / n;
    case DiskFamily::Raid6: return (r + 6.0 * (1.0 - r)) / n;
    default: return 0.0;
    }
}

void CsAddMemberUtil(CsDeviceRecord *master, CsDeviceRecord *siblings, int list_level) {
    DiskSeen seen;
    disk_sum_members(master, siblings, list_level != 0, seen,
                     [](CsDeviceRecord *x, CsDisk *disk, const std::vector<CsDeviceRecord *> &found) {
                         const int n = std::max(disk_member_count(disk), 1);
                         double u = 0.0;
                         // An average over all members, so one without an entry counts as idle:
                         // two entries at 40 and 60 in a set of four give 25.
                         for (CsDeviceRecord *r : found) u += disk_busy(r) / n;
                         disk_busy(x) = u;
                     });
}

void CsAddMemberTpt(CsDeviceRecord *master, CsDeviceRecord *siblings, int list_level) {
    DiskSeen seen;
    disk_sum_members(master, siblings, list_level != 0, seen,
                     [](CsDeviceRecord *x, CsDisk *disk, const std::vector<CsDeviceRecord *> &found) {
                         const int n = std::max(disk_member_count(disk), 1);
                         const double read = x->Io() ? x->Io()->read_fraction : 0.0;
                         const double mean = x->Io() ? disk_mean_size(*x->Io()) : 0.0;
                         const double w = CsMemberRateShare(disk->Disk()->diskset_type, read, mean,
                                                            disk->Disk()->chunk_size, n);
                         double rate = 0.0;
                         if (w > 0.0)
                             for (CsDeviceRecord *r : found) rate += disk_rate(r) / w / n;
                         disk_set_rate(x, rate);
                     });
}

void CsMemberQlen(CsDeviceRecord *master, CsDeviceRecord *siblings, int list_level) {
    DiskSeen seen;
    disk_sum_members(master, siblings, list_level != 0, seen,
                     [](CsDeviceRecord *x, CsDisk *, const std::vector<CsDeviceRecord *> &found) {
                         double q = 0.0;
                         // Queues add up, with no division by the member count, because requests
                         // waiting at different members all wait within the set.
                         for (CsDeviceRecord *r : found) q += disk_queue(r);
                         disk_queue(x) = q;
                     });
}

// Gives set members an entry in each node, class and subclass list that names their set.
// disk_spread_visits finds members by name in those lists and passes over one that has no entry.
void CsAddMemberEntries(CsScenarioList *list) {
    if (!list) return;
    auto complete = [&](CsNodeDisk **head) {
        for (CsNodeDisk *e = *head; e; e = e->Next())
            if (CsDiskMembers(CsDiskOf(e, list->disks))) disk_add_entry_members(list, e, head);
    };
    for (CsNode *node = list->nodes; node; node = node->Next()) {
        complete(&node->disks);
        for (CsClass *cls = node->classes; cls; cls = cls->Next()) {
            complete(&cls->disks);
            for (CsSubclass *sub = cls->subclasses; sub; sub = sub->Next()) complete(&sub->disks);
        }
    }
}

// Turns measured figures in `list` into disk mechanics and copies them to `target`, or keeps them
// in `list` when there is no target. The order matters: members are cleared, set loads spread,
// plain disks calibrated from the result, and then sets filled in from their members. Returns the
// list used as target.
CsScenarioList *CsDiskCalibrate(CsScenarioList *target, CsScenarioList *list) {
    if (!list) return target;
    // Speeds up the many CsDiskOf calls below. It stays valid because this function adds entries
    // to nodes but no disks to the lists.
    const CsDiskIndexScope index;
    if (!target) target = list;
    auto prepare = [](CsScenarioList *l) {
        for (CsDisk *d = l->disks; d; d = d->Next()) {
            if (!CsDiskMembers(d)) continue;
            disk_busy(d) = 0.0;
            DiskSeen seen;
            // A fresh `seen` for each set, so a disk shared by two sets is cleared from both.
            disk_clear_members(d, seen);
            d->Disk()->diskset_size = disk_member_count(d);
        }
    };
    prepare(list);
    if (target != list) prepare(target);
    // A set inside another set gets its load through the outer one's recursion; spreading it from
    // this loop as well would count it twice.
    disk_mark_typed_members(list, -1);
    for (CsDisk *d = list->disks; d; d = d->Next())
        if (CsDiskMembers(d) && !disk_marked(d)) CsSpreadDiskSetLoad(d);
    disk_mark_typed_members(list, 0);

    // The two lists are paired by position, not by name, so their disks must be in the same order.
    // A shorter target just runs out.
    for (CsDisk *d = list->disks, *t = target->disks; d; d = d->Next(), t = t ? t->Next() : nullptr) {
        if (CsDiskMembers(d) || !d->Disk()) continue;
        const double rate = disk_rate(d), Q = disk_queue(d);
        int count = 0;
        double sum = 0.0;
        // Counts the nodes that saw this disk busy. With exactly one, its busy time is the disk's
        // whole busy time; with several, no single node's figure describes the disk.
        for (CsNode *node = list->nodes; node; node = node->Next())
            for (CsNodeDisk *e = node->disks; e; e = e->Next())
                if (CsSameName(e->name, d->name) && disk_busy(e) > 0.0) {
                    ++count;
                    sum += disk_busy(e);
                }
        double time = 0.0;
        // Busy percent times 10 is milliseconds per second, so 40 % at 50 I/Os per second gives 8
        // ms. Failing that, a disk with a rate but no queue takes the database time, and the rest
        // are worked out from the queue length.
        if (rate > 0.0 && count == 1 && sum > 0.0)
            time = sum * 10.0 / rate;
        else if (Q == 0.0 && rate > 0.0)
            time = CsGetDiskServFromDatabase(d);
        else
            time = CsComputeDiskServ(rate, Q);
        CsDiskInternalize(time, d);
        if (t && t != d && t->Disk()) {
            t->Disk()->io.seek_time = d->Disk()->io.seek_time;
            t->Disk()->io.hda_cache = d->Disk()->io.hda_cache;
            t->Disk()->default_mechanics = d->Disk()->default_mechanics;
        }
        // Recomputed from the stored mechanics, so that the utilisation agrees with the service
        // time the model will use even where the seek cap applied: 8 ms x 50 / 10 = 40 %.
        disk_busy(d) = CsDiskServ(d, list->disks) * rate / 10.0;
    }
    // A second pass, because a set can come before its members in the list and needs their
    // calibrated values.
    for (CsDisk *d = list->disks, *t = target->disks; d; d = d->Next(), t = t ? t->Next() : nullptr) {
        if (!CsDiskMembers(d)) continue;
        d->Disk()->io.seek_time = CsGetSeekFromMember(d);
        d->Disk()->io.hda_cache = CsGetHdaCacheFromMember(d);
        d->Disk()->default_mechanics =
            disk_from_first_member(d, [](const CsDiskBlock &b) { return double(b.default_mechanics); }) != 0.0;
        if (t && t != d && t->Disk()) {
            t->Disk()->io.seek_time = d->Disk()->io.seek_time;
            t->Disk()->io.hda_cache = d->Disk()->io.hda_cache;
            t->Disk()->default_mechanics = d->Disk()->default_mechanics;
        }
    }
    for (CsDisk *d = target->disks; d; d = d->Next())
        if (CsDiskMembers(d)) {
            CsAddMemberUtil(d, target->disks, 1);
            CsAddMemberTpt(d, target->disks, 1);
        }
    // The same sums for the nodes' own entries, where members are looked up among that node's
    // disks.
    for (CsNode *node = list->nodes; node; node = node->Next())
        for (CsNodeDisk *e = node->disks; e; e = e->Next())
            if (CsDiskMembers(CsDiskOf(e, list->disks))) {
                CsAddMemberUtil(e, node->disks, 0);
                CsAddMemberTpt(e, node->disks, 0);
            }
    CsAddMemberEntries(list);
    for (CsNode *node = list->nodes; node; node = node->Next()) LibCalcIoUtil(node);
    return target;
}

// Rebuilds the members' visits, sizes and serial weights from their sets, for the disks, the
// cluster total and the nodes. Spreading adds visits, so everything is cleared first and a
// repeated call does not pile up load.
void CsCalcDiskServVzt(CsScenarioList *list) {
    if (!list) return;
    for (CsDisk *d = list->disks; d; d = d->Next())
        if (CsDiskMembers(d)) {
            DiskSeen seen;
            disk_clear_members(d, seen);
        }
    // The cluster total's entries too: they are spread again below. An
    // entry's disk is one of the lists' disks (CsDiskOf): when none of them
    // is a set with members, there is nothing to clear.
    auto clear = [](CsDeviceRecord *e, CsDeviceRecord *siblings, int) {
        if (CsDiskMembers(CsDiskOf(e))) disk_clear_member_entries(e, siblings);
    };
    if (disk_sets_in_lists()) {
        for (CsNode *node = list->nodes; node; node = node->Next()) disk_walk_entry_lists(node, clear);
        if (list->total_node_record) disk_walk_entry_lists(list->total_node_record, clear);
    }
    disk_mark_typed_members(list, -1);
    for (CsDisk *d = list->disks; d; d = d->Next()) {
        // A marked disk gets its serial weight from its set; going on would replace that weight
        // with 1.0 or spread a nested set twice.
        if (disk_marked(d)) continue;
        if (CsDiskMembers(d))
            CsSpreadDiskSetVisits(d, list->disks, 0);
        else if (d->Io())
            d->Io()->serial = 1.0;
    }
    auto each = [](CsDeviceRecord *e, CsDeviceRecord *siblings, int level) {
        CsDisk *d = CsDiskOf(e);
        if (!d || disk_marked(d)) return;
        if (CsDiskMembers(d))
            CsSpreadDiskSetVisits(e, siblings, level);
        else if (e->Io())
            e->Io()->serial = 1.0;
    };
    // These class and subclass entries are spread at level 0, so locality is judged by the member
    // cell's owner instead of by climbing from the entry.
    if (CsNode *total = list->total_node_record)
        for (CsClass *cls = total->classes; cls; cls = cls->Next()) {
            for (CsNodeDisk *e = cls->disks; e; e = e->Next()) each(e, cls->disks, 0);
            for (CsSubclass *sub = cls->subclasses; sub; sub = sub->Next())
                for (CsNodeDisk *e = sub->disks; e; e = e->Next()) each(e, sub->disks, 0);
        }
    for (CsNode *node = list->nodes; node; node = node->Next()) disk_walk_entry_lists(node, each);
    // Marks left at -1 would make a later pass skip these disks.
    disk_mark_typed_members(list, 0);
}

// Both conditions are needed: a type with a database model goes through the mechanics whatever its
// flag says.
bool CsDiskServedAsMeasured(const CsDiskBlock &b) { return CsDiskUnmodelled(b.disk_type) && !b.default_mechanics; }
