// Model storage: the kind-aware allocator and releaser, the list operations,
// the connection cells between nets and bridges/routers, the state queries
// and the timer.
#include <initializer_list>
#include <algorithm>
#include <cstring>
#include <ctime>
#include <strings.h>

#include "cs_model.h"
#include "cs_model_internal.h"
#include "lib_memory.h"
#include "lib_message.h"
#include "lib_settings.h"
#include "vw_geometry.h"

namespace {

CsViewReleaseHook storage_view_release = nullptr;

// A record some view object shows tells the views before it goes.
void storage_release_views(LibStorageRecord *record, const VwObject *view_object) {
    if (view_object && storage_view_release) storage_view_release(record);
}

// Sizes of the separate block a device keeps in attributes. Zero means the kind has none, and
// LibAllocStorage then allocates nothing for it.
std::size_t storage_block_size(int kind) {
    switch (kind) {
    case NET_RECORD: return sizeof(CsNetBlock);
    case ADAPTER_RECORD: return sizeof(CsAdapterBlock);
    case SERVER_RECORD:
    case NODE_SERVER_RECORD: return sizeof(CsServerBlock);
    case DISK_RECORD: return sizeof(CsDiskBlock);
    case NODE_DISK_RECORD: return sizeof(CsIoBlock);
    case SSERVER_RECORD:
    case NODE_SSERVER_RECORD: return sizeof(CsCallBlock);
    case BROUTER_RECORD: return sizeof(CsBrouterBlock);
    case NODE_NET_RECORD:
    case NODE_ADAPTER_RECORD:
    case NODE_BROUTER_RECORD:
    case NETWORK_READER_RECORD: return sizeof(CsSmallBlock);
    default: return 0;
    }
}

// The first test needs the kinds from NET_RECORD to NODE_SSERVER_RECORD to stay contiguous; a kind
// added between them becomes a device and is allocated and released as a CsDeviceRecord.
bool storage_is_device(int kind) {
    return (kind >= NET_RECORD && kind <= NODE_SSERVER_RECORD) || kind == BROUTER_RECORD ||
           kind == NODE_BROUTER_RECORD || kind == NETWORK_READER_RECORD;
}

void storage_free_cells(SpnCell **head) {
    for (SpnCell *cell = *head; cell;) {
        SpnCell *next = cell->next;
        LibVfree(&cell);
        cell = next;
    }
    *head = nullptr;
}

// The successor is read first because LibFreeRecord destroys the record, and the links are cleared
// so that a release cannot reach its neighbours.
void storage_free_chain(LibStorageRecord *first, int kind) {
    while (first) {
        LibStorageRecord *next = first->next;
        first->next = first->prev = nullptr;
        LibFreeRecord(first, kind);
        first = next;
    }
}

void storage_free_device(CsDeviceRecord *device, int kind) {
    storage_release_views(device, device->view_object);
    // For a disk that is no set, attach may point back to the set it belongs to; walking it as
    // cells would free that set, hence the CsDiskMembers test. Only the cells go, their member
    // disks do not.
    if (kind == DISK_RECORD && CsDiskMembers(device)) storage_free_chain(device->attach, AUX_CELL_RECORD);
    if (kind == BROUTER_RECORD && device->Brouter())
        storage_free_chain(device->Brouter()->brouter_net_cells, BROUTER_NET_CELL_RECORD);
    if (kind == ADAPTER_RECORD) {
        storage_free_chain(device->routes, NET_CELL_RECORD);
        device->routes = nullptr;
    }
    if (kind == NET_RECORD && device->Net()) {
        LibVfree(&device->Net()->device_text);
        LibVfree(&device->Net()->node_names);
    }
    storage_free_cells(&device->connections);
    VwFreeGeometry(&device->geometry);
    // Names can be shared, as in a member cell, so only a record marked own_name frees its name.
    if (device->own_name) LibVfree(&device->name);
    LibVfree(&device->attributes);
}

void storage_free_class(CsClass *cls) {
    storage_free_chain(cls->subclasses, SUBCLASS_RECORD);
    storage_free_chain(cls->disks, NODE_DISK_RECORD);
    storage_free_chain(cls->servers, NODE_SERVER_RECORD);
    storage_free_chain(cls->sservers, NODE_SSERVER_RECORD);
    for (CsTraffic *t = cls->traffic; t;) {
        CsTraffic *next = t->next;
        LibVfree(&t->destination);
        LibVfree(&t);
        t = next;
    }
    LibVfree(&cls->client_counters);
    if (cls->owns_name) LibVfree(&cls->name);
}

void storage_free_list(CsScenarioList *list) {
    storage_free_chain(list->nodes, CPU_RECORD);
    // The total record's device lists are not its own to free, so false makes CsFreeNodeRecord
    // just drop those pointers; its classes, geometry and name still go.
    if (list->total_node_record) CsFreeNodeRecord(list->total_node_record, false);
    if (total_node == list->total_node_record) total_node = nullptr;
    storage_free_chain(list->class_defs, CLASSDEF_RECORD);
    storage_free_chain(list->subclass_defs, SUBCLASSDEF_RECORD);
    storage_free_chain(list->servers, SERVER_RECORD);
    storage_free_chain(list->disks, DISK_RECORD);
    storage_free_chain(list->adapters, ADAPTER_RECORD);
    storage_free_chain(list->nets, NET_RECORD);
    storage_free_chain(list->brouters, BROUTER_RECORD);
    storage_free_chain(list->sservers, SSERVER_RECORD);
    LibVfree(&list->name);
}

}  // namespace

CsViewReleaseHook CsSetViewReleaseHook(CsViewReleaseHook hook) {
    const CsViewReleaseHook old = storage_view_release;
    storage_view_release = hook;
    return old;
}

bool CsSameName(const char *a, const char *b) { return a && b && strcasecmp(a, b) == 0; }

// Room is a minimum size: with a 5-letter name, room 16 gives 16 bytes and room 0 gives 6. No
// terminator is written, so the text depends on LibValloc returning zero-filled memory. A null
// name gives an empty text.
char *CsNewName(const char *name, std::size_t room) {
    const std::size_t length = name ? std::strlen(name) : 0;
    auto *text = static_cast<char *>(LibValloc(std::max(room, length + 1)));
    if (length) std::memcpy(text, name, length);
    return text;
}

CsDeviceRecord *CsAppendMemberCell(CsDisk *set, CsDisk *member) {
    // A member's pointer back to its set is no list of cells: it gives way.
    if (!CsDiskMembers(set)) set->attach = nullptr;
    auto *cell = static_cast<CsDeviceRecord *>(LibAllocStorage(&set->attach, AUX_CELL_RECORD, 0, 0));
    cell->device_code = CS_DEV_MEMBER_CELL;
    cell->link = member;
    // The cell borrows the member's text and leaves own_name unset, so releasing the cell keeps
    // the name; the cell must not be read once that text is gone.
    cell->name = member->name;
    cell->number = LibCount(set->attach);
    set->Disk()->has_members = 1;
    return cell;
}

bool CsGlobalScope() { return CpVglobalScope != 0; }

// The least LibAllocStorage reserves for a kind. A larger record type not listed here would get a
// bare LibStorageRecord unless the caller passes its size, and its extra fields would lie outside
// the block.
std::size_t CsRecordSize(int kind) {
    switch (kind) {
    case CPU_RECORD: return sizeof(CsNode);
    case CLASSDEF_RECORD: return sizeof(CsClassDef);
    case CLASS_RECORD: return sizeof(CsClass);
    case LIST_RECORD: return sizeof(CsScenarioList);
    case SUBCLASS_RECORD: return sizeof(CsSubclass);
    case SUBCLASSDEF_RECORD: return sizeof(CsSubclassDef);
    case BROUTER_NET_CELL_RECORD: return sizeof(CsNetCell);
    default: return storage_is_device(kind) || kind == NET_CELL_RECORD || kind == AUX_CELL_RECORD
                        ? sizeof(CsDeviceRecord)
                        : sizeof(LibStorageRecord);
    }
}

// Appends at the tail, walking the whole list to get there. Apart from the chain links, the
// record's fields are left as LibValloc delivers them, so the code relies on zero-filled memory.
// The value argument matters for CPU_RECORD alone, where it becomes os_type.
LibStorageRecord *LibAllocStorage(LibStorageRecord **head, int kind, int value, std::size_t size) {
    if (!head) return nullptr;
    const std::size_t own = CsRecordSize(kind);
    auto *record = static_cast<LibStorageRecord *>(LibValloc(std::max(size, own)));
    if (!*head) {
        *head = record;
    } else {
        LibStorageRecord *last = *head;
        while (last->next) last = last->next;
        last->next = record;
        record->prev = last;
    }
    if (storage_is_device(kind)) {
        if (const std::size_t block = storage_block_size(kind))
            static_cast<CsDeviceRecord *>(record)->attributes = LibValloc(block);
    } else if (kind == CPU_RECORD) {
        auto *node = static_cast<CsNode *>(record);
        node->os_type = value;
        node->memory_block = static_cast<double *>(LibValloc(sizeof(double) * CS_MEMORY_BLOCK));
    }
    return record;
}

// Returns the match or appends a new record. The search text is not stored in it, so the caller
// has to name a new record before a search by name can find it. With a null head the result is
// null and created is 0.
LibStorageRecord *LibFindAndAllocate(LibStorageRecord **head, const char *text, int lookup, int kind, int value,
                                     std::size_t size, int *created) {
    if (LibStorageRecord *found = head ? LibFindRecord(*head, lookup, text) : nullptr) {
        if (created) *created = 0;
        return found;
    }
    if (created) *created = head ? 1 : 0;
    return LibAllocStorage(head, kind, value, size);
}

LibStorageRecord *LibFindAndAllocate(LibStorageRecord **head, int key, int lookup, int kind, int value,
                                     std::size_t size, int *created) {
    if (LibStorageRecord *found = head ? LibFindRecord(*head, lookup, key) : nullptr) {
        if (created) *created = 0;
        return found;
    }
    if (created) *created = head ? 1 : 0;
    LibStorageRecord *record = LibAllocStorage(head, kind, value, size);
    // Only for these two lookups does the key become the new record's number; after any other the
    // caller has to fill in the field it searched by.
    if (record && (lookup == LIB_FIND_NUMBER || lookup == LIB_FIND_POSITION)) record->number = key;
    return record;
}

// Does not unlink the node, which must already be out of its list. With owns_device_lists false
// the device lists are forgotten rather than freed, for a node whose lists belong elsewhere.
void CsFreeNodeRecord(CsNode *node, bool owns_device_lists) {
    if (!node) return;
    storage_release_views(node, node->view_object);
    if (owns_device_lists) {
        storage_free_chain(node->disks, NODE_DISK_RECORD);
        storage_free_chain(node->servers, NODE_SERVER_RECORD);
        storage_free_chain(node->adapters, NODE_ADAPTER_RECORD);
        storage_free_chain(node->nets, NODE_NET_RECORD);
        storage_free_chain(node->brouters, NODE_BROUTER_RECORD);
        storage_free_chain(node->sservers, NODE_SSERVER_RECORD);
    }
    node->disks = nullptr;
    node->servers = nullptr;
    node->adapters = nullptr;
    node->nets = nullptr;
    node->brouters = nullptr;
    node->sservers = nullptr;
    storage_free_chain(node->classes, CLASS_RECORD);
    node->classes = nullptr;
    LibDeleteTotalClass(&node->total_class);
    LibDeleteTotalClass(&node->swapper_class);
    LibVfree(&node->memory_block);
    VwFreeGeometry(&node->geometry);
    LibVfree(&node->name);
    LibVfree(&node);
}

// Frees the record and what it owns but does not unlink it: storage_free_chain and LibDeleteItem
// clear the links beforehand.
void LibFreeRecord(LibStorageRecord *record, int kind) {
    if (!record) return;
    if (storage_is_device(kind) || kind == NET_CELL_RECORD || kind == AUX_CELL_RECORD) {
        storage_free_device(static_cast<CsDeviceRecord *>(record), kind);
    } else {
        switch (kind) {
        case CPU_RECORD:
            CsFreeNodeRecord(static_cast<CsNode *>(record), true);
            // CsFreeNodeRecord has already freed the record itself, so going on to the final
            // LibVfree would free it twice.
            return;
        case CLASSDEF_RECORD: {
            auto *def = static_cast<CsClassDef *>(record);
            storage_free_chain(def->subclasses, SUBCLASS_RECORD);
            for (char **text : {&def->name, &def->users, &def->accounts, &def->images, &def->uics, &def->procnames,
                                &def->text_a, &def->text_b, &def->protocols, &def->uids, &def->gids,
                                &def->commands, &def->volumes, &def->node_names})
                LibVfree(text);
            break;
        }
        case CLASS_RECORD: storage_free_class(static_cast<CsClass *>(record)); break;
        case SUBCLASS_RECORD: {
            auto *sub = static_cast<CsSubclass *>(record);
            storage_free_chain(sub->disks, NODE_DISK_RECORD);
            storage_free_chain(sub->servers, NODE_SERVER_RECORD);
            storage_free_chain(sub->sservers, NODE_SSERVER_RECORD);
            break;
        }
        case SUBCLASSDEF_RECORD: {
            auto *def = static_cast<CsSubclassDef *>(record);
            // The inclusive loop needs an array of image_count + 1 entries: a count of 2 visits
            // entries 0, 1 and 2.
            if (def->images) {
                // Patterns run from 1 to image_count; entry 0 is freed too when set.
                for (int i = 0; i <= def->image_count; ++i) LibVfree(&def->images[i]);
                LibVfree(&def->images);
            }
            LibVfree(&def->name);
            break;
        }
        case LIST_RECORD: storage_free_list(static_cast<CsScenarioList *>(record)); break;
        case BROUTER_NET_CELL_RECORD: break;   // names nothing it owns
        default: LibVfree(&record->name); break;
        }
    }
    LibVfree(&record);
}

int LibFreeStorage(LibStorageRecord **head, int kind) {
    if (!head) return 0;
    // The caller's head is emptied before anything is freed, so it does not name a half-released
    // list.
    LibStorageRecord *first = *head;
    *head = nullptr;
    storage_free_chain(first, kind);
    return 1;
}

// The result is 1 only when the list already had records: the first record of an empty list is
// linked yet gives 0, as does a null argument. The before record is not checked and must be in
// this list; it is ignored when the list is empty.
int LibInsertItem(LibStorageRecord **head, LibStorageRecord *before, LibStorageRecord *record) {
    if (!head || !record) return 0;
    if (!*head) {
        *head = record;
        record->next = record->prev = nullptr;
        return 0;
    }
    if (!before) {
        LibStorageRecord *last = *head;
        while (last->next) last = last->next;
        last->next = record;
        record->prev = last;
        record->next = nullptr;
        return 1;
    }
    record->next = before;
    record->prev = before->prev;
    if (before->prev)
        before->prev->next = record;
    else
        *head = record;
    before->prev = record;
    return 1;
}

// Unlinks the record and, if release is set, frees it. With release 0 the record is left with null
// links, ready for LibInsertItem. Removing a net, adapter or bridge/router also raises
// network_change.
int LibDeleteItem(LibStorageRecord **head, LibStorageRecord *record, int kind, int release) {
    if (!head || !record) return 0;
    if (record->prev)
        record->prev->next = record->next;
    else if (*head == record)
        *head = record->next;
    if (record->next) record->next->prev = record->prev;
    record->next = record->prev = nullptr;
    if (kind == NET_RECORD || kind == ADAPTER_RECORD || kind == BROUTER_RECORD) network_change = 1;
    if (release) {
        if (kind == CPU_RECORD)
            LibDeleteNode(static_cast<CsNode *>(record));
        else
            LibFreeRecord(record, kind);
    }
    return 1;
}

int LibCount(const LibStorageRecord *first) {
    int n = 0;
    for (; first; first = first->next) ++n;
    return n;
}

// An empty list gives 0 and negative numbers never win, so one more than the result is a number no
// record in the list has.
int LibGetMaxId(const LibStorageRecord *first) {
    int id = 0;
    for (; first; first = first->next) id = std::max(id, static_cast<int>(first->number));
    return id;
}

int LibRenumber(LibStorageRecord *first) {
    int n = 0;
    for (; first; first = first->next) first->number = ++n;
    return n;
}

// Only unlinks; the cell itself stays allocated, and SPNDisConnect frees it afterwards.
void LibDeleteEntry(SpnCell **head, SpnCell *cell) {
    if (!head || !*head || !cell) return;
    if (cell->prev)
        cell->prev->next = cell->next;
    else if (*head == cell)
        *head = cell->next;
    if (cell->next) cell->next->prev = cell->prev;
    cell->next = cell->prev = nullptr;
}

// Moves records one at a time from rest to the end of a new chain. With a list A, B, C and the
// order C, X, A the result is C, A, B, numbered 1 to 3: X matches nothing and is passed over. A
// record once moved cannot match again.
void LibReorderGenericList(const LibStorageRecord *order, LibStorageRecord **head) {
    if (!head) return;
    LibStorageRecord *rest = *head;
    *head = nullptr;
    LibStorageRecord *last = nullptr;
    for (; order; order = order->next) {
        LibStorageRecord *found = LibFindRecord(rest, LIB_FIND_NAME, order->name);
        if (!found) continue;
        if (found->prev)
            found->prev->next = found->next;
        else
            rest = found->next;
        if (found->next) found->next->prev = found->prev;
        found->next = nullptr;
        found->prev = last;
        if (last)
            last->next = found;
        else
            *head = found;
        last = found;
    }
    // Callers name every record; one the order does not name is kept after
    // the named ones rather than lost.
    if (rest) {
        rest->prev = last;
        if (last)
            last->next = rest;
        else
            *head = rest;
    }
    LibRenumber(*head);
}

// --- Connection cells --------------------------------------------------------------

namespace {

void storage_append_cell(SpnCell **head, LibStorageRecord *peer) {
    auto *cell = static_cast<SpnCell *>(LibValloc(sizeof(SpnCell)));
    cell->peer = peer;
    if (!*head) {
        *head = cell;
        return;
    }
    SpnCell *last = *head;
    while (last->next) last = last->next;
    last->next = cell;
    cell->prev = last;
}

SpnCell *storage_find_cell(SpnCell *first, const LibStorageRecord *peer) {
    for (; first; first = first->next)
        if (first->peer == peer) return first;
    return nullptr;
}

}  // namespace

LibStorageRecord *SPNConnect(LibStorageRecord *a, SpnCell **a_head, LibStorageRecord *b, SpnCell **b_head) {
    // With both heads given, an existing connection is left alone and no second pair of cells is
    // made.
    if (a_head && b_head && SPNIsConnected(a, *a_head, b, *b_head) && (*a_head || *b_head)) return a;
    if (a_head) storage_append_cell(a_head, b);
    if (b_head) storage_append_cell(b_head, a);
    return a;
}

// An empty list is not held against the connection: the other one decides alone. If a lists b and
// b's list is empty the answer is 1; if b's list holds only other peers it is 0. Two empty lists
// give 0.
int SPNIsConnected(const LibStorageRecord *a, const SpnCell *a_first, const LibStorageRecord *b,
                   const SpnCell *b_first) {
    if (!a_first && !b_first) return 0;
    if (a_first && !storage_find_cell(const_cast<SpnCell *>(a_first), b)) return 0;
    if (!b_first) return 1;
    return storage_find_cell(const_cast<SpnCell *>(b_first), a) ? 1 : 0;
}

LibStorageRecord *SPNDisConnect(LibStorageRecord *a, SpnCell **a_head, LibStorageRecord *b, SpnCell **b_head) {
    SpnCell *ab = a_head ? storage_find_cell(*a_head, b) : nullptr;
    // A filled list without b ends the call, and b's list is not looked at. An empty or absent
    // list for a does not stop the search, so a cell held only by b can still go.
    if (a_head && *a_head && !ab) return a;
    if (ab) {
        LibDeleteEntry(a_head, ab);
        LibVfree(&ab);
    }
    if (b_head) {
        if (SpnCell *ba = storage_find_cell(*b_head, a)) {
            LibDeleteEntry(b_head, ba);
            LibVfree(&ba);
        }
    }
    return a;
}

// --- State queries ---------------------------------------------------------------------

CsScenarioList *LibHaveMeasuredData() {
    CsScenarioList *list = CsFind(global_list, "MEASURED");
    return list && list->nodes ? list : nullptr;
}

// Needs nhosts of at least 1, at least one node and none marked changed. The message comes only
// when a MODELED list exists but fails these tests; with no such list, 0 is returned silently.
int LibHaveBaseModel(int report) {
    CsScenarioList *list = CsFind(global_list, "MODELED");
    if (!list) return 0;
    bool ok = nhosts >= 1 && list->nodes;
    for (CsNode *node = list->nodes; ok && node; node = node->Next())
        if (node->node_state == CS_NODE_CHANGED) ok = false;
    if (ok) return 1;
    if (report) LibMessage("NO_BASE");
    return 0;
}

// Counting starts at slot 1 and ends at the first empty one, so names after a gap are not seen.
// With nhosts 3, three names give 1 and four give 0.
int LibHaveCluster() {
    if (nhosts < 1) return 0;
    int names = 0;
    for (int i = 1; *CsNodeInCluster(i); ++i) ++names;
    return names <= nhosts ? 1 : 0;
}

// One call starts the clock, the next reports whole seconds and stops it. The stamp must be zero
// at first: a stamp of 100 read at 107 reports 7 and returns to 0.
void LibTimer(const char *label, std::time_t *stamp) {
    if (!stamp) return;
    const std::time_t now = std::time(nullptr);
    if (*stamp > 0) {
        LibMessage("TIMER_ELAPSE", label ? label : "", static_cast<int>(now - *stamp));
        *stamp = 0;
    } else {
        *stamp = now;
    }
}
