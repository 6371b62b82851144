// Disks, disk servers and disk sets of the current list.
#include <algorithm>
#include <string>
#include <vector>

#include "cs_model.h"
#include "cs_model_internal.h"
#include "lib_memory.h"
#include "lib_message.h"

namespace {

// Bounds two walks: how deep disks_add follows sets inside sets, and how many links CsTopDisk
// follows. Both therefore end even when records refer back to each other.
inline constexpr int DISKS_MAX_NESTING = 32;

// True when either kind of visit is above zero. A null record or one without an I/O block counts
// as idle, so callers can pass the result of CsFind straight in.
bool disks_carries_load(const CsDeviceRecord *disk) {
    const CsIoBlock *io = disk ? disk->Io() : nullptr;
    return io && (io->io_visits > 0.0 || io->pf_visits > 0.0);
}

CsDeviceRecord *disks_cells(const CsDisk *set) { return CsDiskMembers(set); }

// The head comes by address because the entry removed may be the first one. A name that is not in
// the list changes nothing.
void disks_remove_entry(CsNodeDisk **head, const char *name) {
    if (CsNodeDisk *entry = CsFind(*head, name)) {
        LibDeleteItem(CsHead(head), entry, NODE_DISK_RECORD, 1);
        LibRenumber(*head);
    }
}

// Covers the class and subclass lists only. The node's own list is left to the caller, so
// LibDeleteDisk calls disks_remove_entry for that one itself.
void disks_remove_from_classes(CsClass *first, const char *name) {
    for (CsClass *cls = first; cls; cls = cls->Next()) {
        disks_remove_entry(&cls->disks, name);
        for (CsSubclass *sub = cls->subclasses; sub; sub = sub->Next()) disks_remove_entry(&sub->disks, name);
    }
}

// With a node given, the node's disk entries that point at the server entry lose their owner
// between unlinking and freeing, so none is left pointing at freed memory. Class and subclass
// callers pass null and skip that step.
void disks_remove_server_entry(CsNodeServer **head, const char *name, CsNode *node) {
    if (CsNodeServer *entry = CsFind(*head, name)) {
        LibDeleteItem(CsHead(head), entry, NODE_SERVER_RECORD, 0);
        if (node)
            for (CsNodeDisk *d = node->disks; d; d = d->Next())
                if (d->owner == entry) d->owner = nullptr;
        LibFreeRecord(entry, NODE_SERVER_RECORD);
        LibRenumber(*head);
    }
}

// Declared ahead because disks_add and disks_add_members call each other.
int disks_add(CsNode *node, const char *server_name, const char *name, int flag, int depth);

void disks_add_members(CsNode *node, const char *server_name, CsDisk *disk, int flag, int depth) {
    for (CsDeviceRecord *cell = disks_cells(disk); cell; cell = cell->Next()) {
        // A member cell that names no disk of the list is passed over.
        const auto *member = static_cast<const CsDisk *>(cell->link);
        // The lookup must return the very record the cell points to, so a record that merely
        // shares its name with a listed disk is passed over too.
        if (!member || !member->name || CsFind(cur_list->disks, member->name) != member) continue;
        disks_add(node, server_name, member->name, flag, depth + 1);
    }
}

// Puts a disk into the list if it is new, then gives the node an entry for it, then does the same
// for each member if the disk is a set. Without a node the work ends after the list part. Going
// too deep returns 1, so an overlong nesting ends quietly, while an unknown server is reported and
// returns 0. With `flag` set, a node that has no entry for the server gets one.
int disks_add(CsNode *node, const char *server_name, const char *name, int flag, int depth) {
    if (depth > DISKS_MAX_NESTING) return 1;
    LibStorageRecord *server = CsFind(cur_list->servers, server_name);
    // The name may belong to a record of `nets` instead; a server of the same name wins because it
    // is looked up first.
    if (!server) server = CsFind(cur_list->nets, server_name);
    if (!server) {
        const std::string text = std::string("Disk server ") + server_name + " could not be found";
        LibMessage("FATBUG", text.c_str());
        return 0;
    }
    CsNode *total = cur_list->total_node_record;
    CsDisk *disk = CsFind(cur_list->disks, name);
    if (!disk) {
        disk = static_cast<CsDisk *>(LibAdd(&cur_list, nullptr, nullptr, nullptr, DISK_RECORD, name, 0, 0, nullptr));
        disk->owner = server;
        if (total) {
            CsNode *owner = total;
            // The new disk's link is set to its entry under the total node, which is possible only
            // when the list has a total node.
            disk->link = LibAdd(&cur_list, &owner, CsHead(&total->disks), CsHead(&total->classes), NODE_DISK_RECORD,
                                name, 0, 0, nullptr);
        }
        ++max_clu_disk;
        ++cur_list->disk_count;
        // One more row and column than the counts, because disk_util is used from row 1 and its
        // columns run from 0 up to and including nclass.
        CsGrowDiskUtil(max_clu_drives + 1, nclass + 1);
        disk->Disk()->disk_type = 128;
        disk->Disk()->io.seek_time = 28.0;
        disk->Disk()->io.hda_cache = 0.0;
    }
    if (!node) return 1;
    // Has to be asked before CsAddEntry, after which the entry is there in either case. Only a new
    // entry gets its owner set below, so adding a disk twice keeps the owner it already has.
    const bool existed = CsFind(node->disks, name) != nullptr;
    auto *entry = static_cast<CsNodeDisk *>(CsAddEntry(node, &node->disks, CsHead(&node->classes), NODE_DISK_RECORD, name,
                                                        node->os_type, nullptr));
    if (!existed && entry) {
        node->disk_entry_count = LibCount(node->disks);
        CsNodeServer *se = CsFind(node->servers, server_name);
        if (!se && flag)
            se = CsAddEntry<CsNodeServer>(node, &node->servers, nullptr, NODE_SERVER_RECORD, server_name,
                                          node->os_type, nullptr);
        entry->owner = se;
        // A disk that joined the list through LibAddDisk without a server has no owner yet; it
        // takes the server behind the node's entry.
        if (se && !disk->owner) disk->owner = se->link;
        CsSyncAliases(cur_list);
    }
    // Runs for entries that existed before as well, so adding a set again brings in members the
    // node still lacks.
    disks_add_members(node, server_name, disk, flag, depth);
    return 1;
}

// An entry without a link, or whose disk has no disk block, does not count as logical. Otherwise
// the size kept on the linked disk decides, not one on the entry.
bool disks_node_scope_logical(const CsNodeDisk *entry) {
    const auto *disk = static_cast<const CsDisk *>(entry->link);
    return disk && disk->Disk() && disk->Disk()->diskset_size >= 0;
}

}  // namespace

// Follows `link` until a record has none or links to itself. If the bound is reached first, the
// record arrived at is returned; null gives null.
CsDisk *CsTopDisk(CsDeviceRecord *disk) {
    for (int i = 0; disk && i < DISKS_MAX_NESTING; ++i) {
        if (!disk->link || disk->link == disk) return disk;
        disk = static_cast<CsDeviceRecord *>(disk->link);
    }
    return disk;
}

// The table only grows: a request below the present size keeps the present size in that direction.
// The old dimensions are passed to LibDalloc, so the two globals may change only after the call.
void CsGrowDiskUtil(int rows, int cols) {
    rows = std::max(rows, disk_util_rows);
    cols = std::max(cols, disk_util_cols);
    LibDalloc(&disk_util, rows, cols, disk_util_rows, disk_util_cols);
    disk_util_rows = rows;
    disk_util_cols = cols;
}

// Without a server name the node's own name is used, so a disk added to node A with no server goes
// to a server called A. With neither, the disk joins the list alone and gets no node entries. Null
// input and an unknown node return 0; only the latter is reported.
int LibAddDisk(const char *node_name, const char *server_name, const char *disk, int make_server_entry) {
    if (!cur_list || !disk) return 0;
    CsNode *node = nullptr;
    if (node_name) {
        node = CsFind(cur_list->nodes, node_name);
        if (!node) {
            LibMessage("NODE_NOT_FOUND", node_name);
            return 0;
        }
    }
    if (!server_name) server_name = node ? node->name : nullptr;
    if (!server_name) {
        // A disk without node or server still joins the list.
        if (!CsFind(cur_list->disks, disk)) {
            LibAdd(&cur_list, nullptr, nullptr, nullptr, DISK_RECORD, disk, 0, 0, nullptr);
            ++max_clu_disk;
            ++cur_list->disk_count;
            CsGrowDiskUtil(max_clu_drives + 1, nclass + 1);
        }
        return 1;
    }
    return disks_add(node, server_name, disk, make_server_entry, 0);
}

// Counts the disks whose diskset_size is 0 or more. In global scope these come from the list,
// otherwise from the current node's entries; with no current node the result is 0.
int LibCountLogicalDisks() {
    if (!cur_list) return 0;
    int count = 0;
    if (CsGlobalScope()) {
        for (CsDisk *d = cur_list->disks; d; d = d->Next()) count += d->Disk()->diskset_size >= 0;
    } else if (node_ptr) {
        for (CsNodeDisk *d = node_ptr->disks; d; d = d->Next()) count += disks_node_scope_logical(d);
    }
    return count;
}

// Removes the disk from every node whatever node is passed, then closes its row in disk_util,
// detaches it from sets and drops the list record. It returns 1 even when the arguments are null
// or the name is unknown.
int LibDeleteDisk(const char * /*node*/, const char *disk) {
    if (!cur_list || !disk) return 1;
    const std::string name = disk;   // the text may belong to the disk itself
    for (CsNode *node = cur_list->nodes; node; node = node->Next()) {
        disks_remove_from_classes(node->classes, name.c_str());
        disks_remove_entry(&node->disks, name.c_str());
        // Recounted from the list rather than lowered by one, so nodes that never had the disk
        // stay correct.
        node->disk_entry_count = LibCount(node->disks);
    }
    if (CsNode *total = cur_list->total_node_record) disks_remove_from_classes(total->classes, name.c_str());
    if (CsDisk *record = CsFind(cur_list->disks, name.c_str())) {
        const int count = LibCountLogicalDisks();
        int row = 1;
        // The row is 1 plus the number of logical disks ahead of the record. In global scope with
        // three logical disks, deleting the second gives row 2 and count 3, so row 3 is copied
        // over row 2. Deleting the last one moves nothing.
        for (CsDisk *d = cur_list->disks; d && d != record; d = d->Next()) row += d->Disk()->diskset_size >= 0;
        if (disk_util && row > 0 && row < count && count < disk_util_rows)
            for (int r = row; r < count; ++r)
                for (int c = 0; c <= nclass && c < disk_util_cols; ++c) disk_util[r][c] = disk_util[r + 1][c];
        // Member cells and set links that name the disk go with it.
        for (CsDisk *d = cur_list->disks; d; d = d->Next()) {
            if (d == record) continue;
            if (d->attach == record) d->attach = nullptr;
            for (CsDeviceRecord *cell = disks_cells(d); cell;) {
                // Read before the cell may be deleted, since the walk could not go on from a freed
                // cell.
                CsDeviceRecord *next = cell->Next();
                if (cell->link == record) {
                    LibDeleteItem(&d->attach, cell, AUX_CELL_RECORD, 1);
                    // Held at 0 because a size below that would stop the set from counting as a
                    // logical disk.
                    d->Disk()->diskset_size = std::max(d->Disk()->diskset_size - 1, 0);
                }
                cell = next;
            }
            if (!d->attach) d->Disk()->has_members = 0;
            if (d->link == record) d->link = nullptr;
        }
        LibDeleteItem(CsHead(&cur_list->disks), record, DISK_RECORD, 1);
        max_clu_disk = std::max(max_clu_disk - 1, 0);
        // LibRenumber's result serves as the new drive count, so it must run after the record has
        // left the list.
        max_clu_drives = LibRenumber(cur_list->disks);
        cur_list->disk_count = max_clu_disk;
        cur_list->drive_count = max_clu_drives;
    }
    CsSyncAliases(cur_list);
    return 1;
}

// Gives the node an entry for the server, then entries for the listed disks which that server owns
// and the node lacks. Missing arguments or an empty current list return the node unchanged.
CsNode *LibAddHSCToNode(CsNode *node, CsServer *server) {
    if (!node || !server || !cur_list) return node;
    const bool existed = CsFind(node->servers, server->name) != nullptr;
    CsNodeServer *entry = CsAddEntry<CsNodeServer>(node, &node->servers, nullptr, NODE_SERVER_RECORD, server->name,
                                                   node->os_type, nullptr);
    // An entry that was there before keeps its owner.
    if (!existed) entry->owner = node;
    CsEqualizeClasses(node);
    CsSyncAliases(cur_list);
    std::vector<std::string> missing;
    for (CsDisk *disk = cur_list->disks; disk; disk = disk->Next()) {
        if (!disk->owner || !CsSameName(disk->owner->name, server->name)) continue;
        CsNodeDisk *have = CsFind(node->disks, disk->name);
        if (!have)
            missing.emplace_back(disk->name);
        else if (have->owner && CsSameName(have->owner->name, server->name))
            have->owner = entry;
    }
    // Done after the walk over the list, working from copied names. The flag is 0 because the
    // node's server entry was made above.
    for (const std::string &disk : missing) LibAddDisk(node->name, server->name, disk.c_str(), 0);
    return node;
}

// With a node name, only that node loses the server and the list record stays. With null, all
// nodes and the total node's classes are stripped and the server itself is deleted. An unknown
// server returns 0.
int LibDeleteServer(const char *node_name, const char *server_name) {
    CsServer *server = cur_list && server_name ? CsFind(cur_list->servers, server_name) : nullptr;
    if (!server) return 0;
    // Copied because the name is still needed after records that may hold its text are gone.
    const std::string name = server->name;
    auto strip = [&](CsNode *node) {
        CsNodeServer *entry = CsFind(node->servers, name.c_str());
        if (!entry) return;
        // Names are collected first, since LibDeleteDisk frees entries of the very list being
        // walked. It also removes each disk from the other nodes and from the list.
        std::vector<std::string> disks;
        for (CsNodeDisk *d = node->disks; d; d = d->Next())
            if (d->owner && CsSameName(d->owner->name, name.c_str())) disks.emplace_back(d->name);
        for (const std::string &d : disks) LibDeleteDisk(nullptr, d.c_str());
        disks_remove_server_entry(&node->servers, name.c_str(), node);
        node->server_entry_count = std::max(node->server_entry_count - 1, 0);
        for (CsClass *cls = node->classes; cls; cls = cls->Next()) {
            disks_remove_server_entry(&cls->servers, name.c_str(), nullptr);
            for (CsSubclass *sub = cls->subclasses; sub; sub = sub->Next())
                disks_remove_server_entry(&sub->servers, name.c_str(), nullptr);
        }
    };
    for (CsNode *node = cur_list->nodes; node; node = node->Next())
        if (!node_name || CsSameName(node->name, node_name)) strip(node);
    if (!node_name) {
        if (CsNode *total = cur_list->total_node_record)
            for (CsClass *cls = total->classes; cls; cls = cls->Next())
                disks_remove_server_entry(&cls->servers, name.c_str(), nullptr);
        // Compares the pointer, so it has to run before the server record is deleted.
        for (CsDisk *d = cur_list->disks; d; d = d->Next())
            if (d->owner == server) d->owner = nullptr;
        LibDeleteItem(CsHead(&cur_list->servers), server, SERVER_RECORD, 1);
        max_clu_server = std::max(max_clu_server - 1, 0);
        cur_list->server_count = max_clu_server;
    }
    LibRenumber(cur_list->servers);
    CsSyncAliases(cur_list);
    return 1;
}

// Acts only when no node is given: the server's attachment is then cleared. It returns 1 in all
// cases, also for an unknown server.
int LibDisconnectServerFromNet(const char *node, const char *server, const char * /*net*/) {
    if (node || !cur_list || !server) return 1;
    if (CsServer *record = CsFind(cur_list->servers, server)) record->attach = nullptr;
    return 1;
}

int LibCanServerDisconnect(const char * /*node*/, const char *server, const char * /*net*/) {
    return server && cur_list && CsFind(cur_list->servers, server) ? 1 : 0;
}

// Returns 1 at the first loaded disk of the server, looking at one node's entries or, without a
// node, at the list. Missing input and an unknown node also return 1, so LibCanDeleteServer
// refuses in those cases. `quiet` suppresses the message only.
int LoadOnServer(const char *node, const char *server, int quiet) {
    if (!cur_list || !server) return 1;
    CsDeviceRecord *first = cur_list->disks;
    if (node) {
        CsNode *record = CsFind(cur_list->nodes, node);
        if (!record) return 1;
        first = record->disks;
    }
    for (CsDeviceRecord *d = first; d; d = d->Next())
        if (d->owner && CsSameName(d->owner->name, server) && disks_carries_load(d)) {
            if (!quiet) LibMessage("NOSERVER_DELETE", server);
            return 1;
        }
    return 0;
}

int LibCanDeleteServer(const char *node, const char *server, int quiet) {
    return LoadOnServer(node, server, quiet) ? 0 : 1;
}

int LibCanDeleteSServer() { return 1; }

// Refuses, without a message, when the disk is the sole member of a loaded set, since the set's
// load would have no disk left. Otherwise an idle disk may go, and a loaded one is refused with
// the first node that uses it named in the message.
int LibCanDeleteDisk(const char *disk) {
    CsDisk *record = cur_list && disk ? CsFind(cur_list->disks, disk) : nullptr;
    if (!record) return 0;
    if (CsDisk *set = LibDisksetGetMaster(cur_list, record))
        if (set->Disk()->diskset_size == 1 && disks_carries_load(set)) return 0;
    if (!disks_carries_load(record)) return 1;
    for (CsNode *node = cur_list->nodes; node; node = node->Next())
        if (disks_carries_load(CsFind(node->disks, disk))) {
            LibMessage("NODISK_DELETE", disk, node->name);
            return 0;
        }
    LibMessage("INT_NODISK_DELETE", disk);
    return 0;
}

// Both arguments are first taken to their top records, so node entries may be passed as well as
// list disks. Null arguments, or a set given as its own member, change nothing and still return 1.
int LibDisksetAdd(CsDisk *set, CsDisk *member) {
    set = CsTopDisk(set);
    member = CsTopDisk(member);
    if (!set || !member || set == member) return 1;
    CsDeviceRecord *cell = disks_cells(set) ? CsFind(disks_cells(set), member->name) : nullptr;
    if (!cell) cell = CsAppendMemberCell(set, member);
    cell->link = member;
    // The cell shares the member's name pointer instead of holding a copy. LibDisksetGetMaster
    // compares these pointers, not the text.
    cell->name = member->name;
    ++set->Disk()->diskset_size;
    return 1;
}

// Returns the first set in list order with a cell for the disk, or null when no set holds it.
CsDisk *LibDisksetGetMaster(CsScenarioList *list, CsDeviceRecord *disk) {
    CsDisk *top = CsTopDisk(disk);
    if (!list || !top) return nullptr;
    for (CsDisk *d = list->disks; d; d = d->Next())
        for (CsDeviceRecord *cell = disks_cells(d); cell; cell = cell->Next())
            if (cell->name == top->name || cell->link == top) return d;
    return nullptr;
}

// Takes the member out and resets its disk data in the list and at node, class and subclass level.
// Removing the last member of a loaded set gives a message but goes ahead. It returns 0 when the
// member is not in the set.
int LibDisksetDelete(CsDisk *set, CsDisk *member) {
    set = CsTopDisk(set);
    member = CsTopDisk(member);
    if (!set || !member) return 0;
    if (set->Disk()->diskset_size == 1 && disks_carries_load(set)) LibMessage("DISK_HAS_LOAD", set->name);
    CsDeviceRecord *cell = nullptr;
    for (CsDeviceRecord *c = disks_cells(set); c && !cell; c = c->Next())
        if (c->link == member || CsSameName(c->name, member->name)) cell = c;
    if (!cell) return 0;
    member->Disk()->diskset_size = 0;
    // A set that loses its last member also loses its type, so LibDisksetIsMaster no longer
    // reports it.
    if (--set->Disk()->diskset_size <= 0) {
        set->Disk()->diskset_size = 0;
        set->Disk()->diskset_type = 0;
    }
    LibDeleteItem(&set->attach, cell, AUX_CELL_RECORD, 1);
    if (!set->attach) set->Disk()->has_members = 0;
    initDisk(member, DISK_RECORD);
    auto reset = [&](CsNode *node) {
        initDisk(CsFind(node->disks, member->name), NODE_DISK_RECORD);
        for (CsClass *cls = node->classes; cls; cls = cls->Next()) {
            initDisk(CsFind(cls->disks, member->name), NODE_DISK_RECORD);
            for (CsSubclass *sub = cls->subclasses; sub; sub = sub->Next())
                initDisk(CsFind(sub->disks, member->name), NODE_DISK_RECORD);
        }
    };
    if (cur_list) {
        for (CsNode *node = cur_list->nodes; node; node = node->Next()) reset(node);
        // The total node is reset separately from the walk over `nodes`.
        if (cur_list->total_node_record) reset(cur_list->total_node_record);
    }
    return 1;
}

int LibDisksetIsMaster(const CsDisk *disk) { return disk && disk->Disk() && disk->Disk()->diskset_type != 0; }

// Finds nesting one level down only; members of members are not looked at.
int LibDisksetAreMembersDisksets(const CsDisk *set) {
    for (CsDeviceRecord *cell = disks_cells(set); cell; cell = cell->Next())
        if (LibDisksetIsMaster(static_cast<const CsDisk *>(cell->link))) return 1;
    return 0;
}

int LibDisksetIsMasterByName(const char *disk) {
    CsDisk *record = cur_list && disk ? CsFind(cur_list->disks, disk) : nullptr;
    return record ? LibDisksetIsMaster(record) : 0;
}
