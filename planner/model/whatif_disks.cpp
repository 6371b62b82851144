// What-if adjustments of disks and workloads: a disk's service time,
// transfer sizes and read share, a class's or subclass's disk and paging
// I/O, and turning a disk into a disk set.
#include <string>
#include <vector>

#include "cs_model.h"
#include "cs_model_internal.h"
#include "lib_memory.h"
#include "lib_message.h"

namespace {

// Every class-level and subclass-level entry of a disk in a node.
template <typename F>
void whatif_each_class_entry(CsNode *node, const char *disk, F apply) {
    // A subclass entry is visited even when its class has no entry for the disk, since the two
    // lookups are independent.
    for (CsClass *cls = node->classes; cls; cls = cls->Next()) {
        if (CsNodeDisk *entry = CsFind(cls->disks, disk)) apply(entry);
        for (CsSubclass *sub = cls->subclasses; sub; sub = sub->Next())
            if (CsNodeDisk *entry = CsFind(sub->disks, disk)) apply(entry);
    }
}

// With a positive old value the field keeps its own level and moves in proportion: a field of 4
// with now 6 and before 2 becomes 12. With no old value there is no ratio to apply, so the field
// is set to the new value outright.
void whatif_scale(double &field, double now, double before) { field = before > 0.0 ? field * now / before : now; }

// The plain disks a node reaches (members of a disk set it reaches left out).
int whatif_plain_disks(CsNode *node) {
    // Members are gathered in a first pass because a member's entry may come before its set's
    // entry in the node list. For entries S, A and C, where S is a set holding A and B, the result
    // is 2: S and C.
    std::vector<CsDisk *> members;
    for (CsNodeDisk *entry = node->disks; entry; entry = entry->Next())
        for (CsDeviceRecord *cell = CsDiskMembers(static_cast<CsDisk *>(entry->link)); cell; cell = cell->Next())
            if (cell->link) members.push_back(static_cast<CsDisk *>(cell->link));
    int count = 0;
    for (CsNodeDisk *entry = node->disks; entry; entry = entry->Next()) {
        bool member = false;
        for (CsDisk *m : members) member |= m == entry->link;
        count += !member;
    }
    return count;
}

// Works on a class or a subclass, as it needs only a list of disks. A positive old figure scales
// the I/O already there; otherwise new I/O is spread over the entries with starting values. The
// result is 1 in every case, also for a null node or record.
template <typename R>
int whatif_adjust_io(CsNode *node, R *record, double before, double now, bool paging) {
    if (!node || !record) return 1;
    const int count = before > 0.0 ? 0 : whatif_plain_disks(node);
    for (CsNodeDisk *entry = record->disks; entry; entry = entry->Next()) {
        CsIoBlock *io = entry->Io();
        if (!io) continue;
        // Paging visits count as reads, so m is the number of ordinary reads. With 6 I/O visits, 4
        // paging visits and a read fraction of 0.7, m is 3. A fraction smaller than the paging
        // share would make it negative, hence the floor at zero.
        double m = io->read_fraction * (io->io_visits + io->pf_visits) - io->pf_visits;
        if (m < 0.0) m = 0.0;
        if (before > 0.0) {
            if (paging) {
                io->pf_visits *= now / before;
            } else {
                io->io_visits *= now / before;
                // Ordinary reads grow along with the I/O. Doubling 6 visits with 3 reads and 4
                // paging visits gives a fraction of (6 + 4) / 16 = 0.625. When paging is scaled, m
                // stays as it is and only the paging part of the sum changes.
                m *= now / before;
            }
            const double visits = io->io_visits + io->pf_visits;
            // Without visits there is nothing to divide by, and the old fraction stays.
            if (visits > 0.0) io->read_fraction = (m + io->pf_visits) / visits;
            continue;
        }
        // A node without plain disks has nowhere to put the new I/O.
        if (count == 0) continue;
        (paging ? io->pf_visits : io->io_visits) = now / count;
        // The new visits are the total divided by the node's plain disks, so 12 over 3 disks puts
        // 4 on an entry. The values below are starting points for an entry that had no I/O to
        // scale.
        io->io_size = 4.0;
        io->read_fraction = 1.0;
        io->seek_time = 28.0;
        io->hda_cache = 0.0;
        CsNodeDisk *node_entry = CsFind(node->disks, entry->name);
        const auto *disk = static_cast<const CsDisk *>(entry->link);
        if (!node_entry || !node_entry->Io()) continue;
        if (disk && disk->Disk() && disk->Disk()->io.seek_time > 0.0 && node_entry->Io()->seek_time == 0.0) {
            node_entry->Io()->seek_time = disk->Disk()->io.seek_time;
        } else {
            // Figures known at node level replace the starting values, so the class or subclass
            // agrees with its node about the disk.
            io->seek_time = node_entry->Io()->seek_time;
            io->hda_cache = node_entry->Io()->hda_cache;
        }
    }
    return 1;
}

// The member pointer picks which figure is changed, so one routine serves all the transfer size
// and read share calls. Global scope changes every node; otherwise only the current node changes
// and the list-level disk is worked out again from all nodes.
int whatif_adjust_field(double CsIoBlock::*field, double now, double before, const char *disk) {
    if (!cur_list || !disk) return 1;
    CsDisk *list_disk = CsFind(cur_list->disks, disk);
    auto adjust_node = [&](CsNode *node, bool set_node) {
        for (CsClass *cls = node->classes; cls; cls = cls->Next()) {
            // A class with subclasses is changed through them alone; its own entry is not touched
            // here.
            if (cls->subclasses) {
                for (CsSubclass *sub = cls->subclasses; sub; sub = sub->Next())
                    if (CsNodeDisk *e = CsFind(sub->disks, disk)) whatif_scale(e->Io()->*field, now, before);
            } else if (CsNodeDisk *e = CsFind(cls->disks, disk)) {
                whatif_scale(e->Io()->*field, now, before);
            }
        }
        if (CsNodeDisk *e = CsFind(node->disks, disk)) {
            // In single-node scope the node's entry becomes exactly the new value, while its
            // classes are scaled to keep their differences.
            if (set_node)
                e->Io()->*field = now;
            else
                whatif_scale(e->Io()->*field, now, before);
        }
    };
    if (CsGlobalScope()) {
        for (CsNode *node = cur_list->nodes; node; node = node->Next()) adjust_node(node, false);
        if (list_disk) list_disk->Io()->*field = now;
        return 1;
    }
    if (node_ptr) adjust_node(node_ptr, true);
    if (list_disk) {
        // The list-level figure is the mean over nodes, weighted by visits. A value of 4 with 30
        // visits and 8 with 10 visits gives 200 / 40 = 5. If no node has visits, the divisor 1
        // makes the result 0.
        double sum = 0.0, weight = 0.0;
        for (CsNode *node = cur_list->nodes; node; node = node->Next())
            if (CsNodeDisk *e = CsFind(node->disks, disk)) {
                const double w = e->Io()->io_visits + e->Io()->pf_visits;
                sum += e->Io()->*field * w;
                weight += w;
            }
        list_disk->Io()->*field = sum / (weight > 0.0 ? weight : 1.0);
    }
    return 1;
}

// Gives a list-level record a new name text, and every entry and member
// cell that shared the old text the new one.
void whatif_rename(CsDeviceRecord *record, const std::string &name) {
    // Sharing is tested by comparing pointers, not text, so an entry with equal text stored
    // elsewhere is left alone. The old pointer has to be kept until all the lists are walked.
    char *old = record->name;
    char *text = CsNewName(name.c_str(), CS_DEVICE_NAME_ROOM);
    auto follow = [&](CsDeviceRecord *first) {
        for (CsDeviceRecord *e = first; e; e = e->Next())
            if (e->name == old) e->name = text;
    };
    auto walk = [&](CsNode *node) {
        follow(node->disks);
        for (CsClass *cls = node->classes; cls; cls = cls->Next()) {
            follow(cls->disks);
            for (CsSubclass *sub = cls->subclasses; sub; sub = sub->Next()) follow(sub->disks);
        }
    };
    for (CsNode *node = cur_list->nodes; node; node = node->Next()) walk(node);
    if (CsNode *total = cur_list->total_node_record)
        for (CsClass *cls = total->classes; cls; cls = cls->Next()) {
            follow(cls->disks);
            for (CsSubclass *sub = cls->subclasses; sub; sub = sub->Next()) follow(sub->disks);
        }
    for (CsDisk *d = cur_list->disks; d; d = d->Next()) follow(CsDiskMembers(d));
    record->name = text;
    // The old text is freed only after the sharers point to the new one, and only if this record
    // owned it. From here on the record owns its text.
    if (record->own_name) LibVfree(&old);
    record->own_name = 1;
}

}  // namespace

// The disk must be on the list and, outside global scope, also be reached by the current node.
// Otherwise a message is issued, 0 is returned and nothing changes.
int LibAdjustDiskServ(double service, const char *disk) {
    CsDisk *list_disk = cur_list && disk ? CsFind(cur_list->disks, disk) : nullptr;
    if (!list_disk || (!CsGlobalScope() && (!node_ptr || !CsFind(node_ptr->disks, disk)))) {
        LibMessage("INVLD_DISK_SVT", disk ? disk : "");
        return 0;
    }
    CsDiskBlock *block = list_disk->Disk();
    // Kept so that a rejected service time can be undone.
    const double previous = CsGlobalScope() ? CsGetDiskServ(list_disk, cur_list->disks) : block->io.seek_time;
    CsInternalizeDiskServ(service, list_disk);
    // The check comes after the conversion because it is the converted seek time that must be
    // positive. No node or class entry has been changed yet, so restoring this one field is
    // enough.
    if (block->io.seek_time <= 0.0) {
        block->io.seek_time = previous;
        LibMessage("MIN_DISK_SVT", disk);
        return 0;
    }
    const double seek = block->io.seek_time;
    auto set = [&](CsNodeDisk *entry) { entry->Io()->seek_time = seek; };
    // The seek time goes to every node, even outside global scope.
    for (CsNode *node = cur_list->nodes; node; node = node->Next()) {
        whatif_each_class_entry(node, disk, set);
        if (CsNodeDisk *entry = CsFind(node->disks, disk); entry && entry != list_disk) set(entry);
    }
    if (CsNode *total = cur_list->total_node_record)
        for (CsClass *cls = total->classes; cls; cls = cls->Next())
            if (CsNodeDisk *entry = CsFind(cls->disks, disk)) set(entry);
    return 1;
}

int LibAdjustIOSize(double now, double before, const char *disk) {
    return whatif_adjust_field(&CsIoBlock::io_size, now, before, disk);
}
int LibAdjustPFIOSize(double now, double before, const char *disk) {
    return whatif_adjust_field(&CsIoBlock::pf_io_size, now, before, disk);
}
int LibAdjustReadIO(double now, double before, const char *disk) {
    return whatif_adjust_field(&CsIoBlock::read_fraction, now, before, disk);
}

int LibAdjustDiskVzt(CsNode *node, CsClass *cls, double before, double now) {
    return whatif_adjust_io(node, cls, before, now, false);
}
int LibAdjustSubclassDiskVzt(CsNode *node, CsSubclass *sub, double before, double now) {
    return whatif_adjust_io(node, sub, before, now, false);
}
// The paging calls take the new value first and the old one second, the reverse of the two Vzt
// calls above. Both arguments are doubles, so the compiler cannot catch a swap.
int LibAdjustPF(CsNode *node, CsClass *cls, double now, double before) {
    return whatif_adjust_io(node, cls, before, now, true);
}
int LibAdjustSubclassPF(CsNode *node, CsSubclass *sub, double now, double before) {
    return whatif_adjust_io(node, sub, before, now, true);
}

int LibAdjustDiskSetType(int type, CsDisk *disk) {
    if (type == 0 || !disk || !cur_list) return 0;
    // The work is done on the top disk. If that is already a set, only its type changes and no
    // member is made.
    CsDisk *set = CsTopDisk(disk);
    if (set->Disk()->diskset_type != 0) {
        set->Disk()->diskset_type = type;
        return 1;
    }
    // The name is copied because the rename may free the text it points to, and it is needed again
    // for the member.
    const std::string name = CsNameOf(set);
    // Renaming first makes the plain name available: disk D1 becomes the set DS_D1, and a new disk
    // D1 is then created as its member.
    whatif_rename(set, "DS_" + name);
    set->Disk()->diskset_type = type;
    set->Disk()->diskset_size = 1;
    if (CsFind(cur_list->disks, name.c_str()) || !LibExpandNewDisk(name.c_str()) ||
        !CsFind(cur_list->disks, name.c_str())) {
        LibMessage("DEV_EXISTS", "Disk", name.c_str());
        return 0;
    }
    CsDisk *member = CsFind(cur_list->disks, name.c_str());
    // The new member hangs below the set and takes over its owner, disk type and channel.
    member->attach = set;
    member->Disk()->has_members = 0;
    member->owner = set->owner;
    member->Disk()->disk_type = set->Disk()->disk_type;
    member->Disk()->channel = set->Disk()->channel;
    member->Disk()->diskset_size = -1;
    return 1;
}
