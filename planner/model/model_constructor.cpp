// LibAdd: the one constructor that finds or makes a model record of a kind
// by name and wires it into the levels of the model.
#include <initializer_list>
#include <cstring>
#include <string>

#include "cs_model.h"
#include "cs_model_internal.h"
#include "lib_memory.h"
#include "lib_message.h"

namespace {

// Holds the arguments of one LibAdd call, so the add_ functions can share them and report back
// through created.
struct AddContext {
    CsScenarioList *list;
    // May be null. For most kinds this is the node that gets the record; for CLASS_RECORD it is
    // the first of a chain of nodes.
    CsNode *owner;
    // Address of the head of the entry list. When it is null, no entry is made and only the
    // list-level record results.
    LibStorageRecord **entries;
    // Its meaning depends on the kind: the head of a class list for disks and classes, of a
    // subclass list for subclasses, of a second entry list for software server entries, and for
    // SSERVER_RECORD the class being served.
    LibStorageRecord **second;
    const char *name;
    int value;
    // Starts at 0 and is copied to the caller's flag at the end of LibAdd.
    int created;
};

// Looks a record up by name in the list at head, or allocates it there. A new record is only
// allocated here: the caller must give it its name and number when made comes back true.
template <typename T>
T *add_find_or_make(T **head, const char *name, int kind, int value, bool *made) {
    int flag = 0;
    auto *record = static_cast<T *>(
        LibFindAndAllocate(CsHead(head), name, LIB_FIND_NAME, kind, value, 0, &flag));
    *made = flag != 0;
    return record;
}

// A new list-level record: its own name and the next number of its list.
void add_name_list_record(LibStorageRecord *record, LibStorageRecord *first, const char *name, std::size_t room) {
    // The record is already linked into the list when this runs, and the result is one above the
    // highest number there: with a highest number of 4 it becomes 5.
    record->number = LibGetMaxId(first) + 1;
    record->name = CsNewName(name, room);
}

// A new entry that stands for a list-level record: the shared name and the
// next number of the entry list.
void add_name_entry(CsDeviceRecord *entry, LibStorageRecord *first, const LibStorageRecord *top, int code) {
    entry->number = LibGetMaxId(first) + 1;
    // The entry takes over the name of the list-level record without setting own_name, so that
    // record must already be named and must outlive the entry.
    entry->name = top->name;
    entry->device_code = code;
}

// Makes a class that hangs on a slot of its own rather than in the node's class list. A filled
// slot is returned unchanged, so repeated calls are harmless, and the number is fixed by the
// caller instead of taken from a list.
CsClass *add_special_class(CsClass **slot, const char *name, int number, CsNode *home) {
    if (*slot) return *slot;
    CsClass *cls = nullptr;
    // The local head is null, so the new record starts a chain of its own and joins no existing
    // list.
    LibAllocStorage(CsHead(&cls), CLASS_RECORD, 0, 0);
    cls->name = CsNewName(name, CS_LIST_NAME_ROOM);
    cls->owns_name = 1;
    cls->number = number;
    cls->home_node = home;
    *slot = cls;
    return cls;
}

void add_node_special_classes(CsNode *node) {
    add_special_class(&node->swapper_class, "SWAPPER_CLASS", 1, nullptr);
    // The assignment after the call also sets home_node on a total class that already existed,
    // which add_special_class leaves alone.
    add_special_class(&node->total_class, "TOTAL_CLASS", 0, node)->home_node = node;
}

CsNode *add_node(AddContext &c) {
    bool made = false;
    CsNode *node = add_find_or_make(&c.list->nodes, c.name, CPU_RECORD, c.value, &made);
    if (made) {
        add_name_list_record(node, c.list->nodes, c.name, CS_DEVICE_NAME_ROOM);
        // For a node, the value passed to LibAdd is its operating system type.
        node->os_type = c.value;
        network_change = update_graphic = 1;
        c.created = 1;
    }
    // Runs for a node that was found as well, so one that lacks either special class gets it here.
    add_node_special_classes(node);
    return node;
}

// Finds or makes the entry in c.entries that stands for the list-level record top. Returns null
// when the caller gave no entry list, so callers must check before they touch the result.
CsDeviceRecord *add_entry_for(AddContext &c, CsDeviceRecord *top, int kind, int code) {
    if (!c.entries) return nullptr;
    bool made = false;
    auto *entry = add_find_or_make(reinterpret_cast<CsDeviceRecord **>(c.entries), c.name, kind, c.value, &made);
    // An entry without a name counts as new and is completed here. The list head is read after the
    // lookup, because adding the first record changes it.
    if (made || !entry->name) add_name_entry(entry, *c.entries, top, code);
    // Set on each call, so an entry that was found also points to the current top record.
    entry->link = top;
    return entry;
}

// Shared first step for nets, adapters, servers, disks and brouters: gets the list-level record
// and fills it in if it is new. The caller uses made to raise its own counters.
CsDeviceRecord *add_device(AddContext &c, CsDeviceRecord **head, int kind, int code, bool *made) {
    CsDeviceRecord *device = add_find_or_make(head, c.name, kind, c.value, made);
    // A record present but still unnamed is treated as new. Setting made to true makes the caller
    // count it, just as it counts a freshly allocated one.
    if (*made || !device->name) {
        *made = true;
        add_name_list_record(device, *head, c.name, CS_DEVICE_NAME_ROOM);
        device->own_name = 1;
        device->device_code = code;
        update_graphic = 1;
        c.created = 1;
    }
    return device;
}

LibStorageRecord *add_net(AddContext &c, int kind) {
    bool made = false;
    CsNet *net = add_device(c, &c.list->nets, NET_RECORD, CS_DEV_NET, &made);
    // The counters rise only for a new list-level net; a further entry for the same net leaves
    // them alone.
    if (made) {
        ++max_clu_net;
        ++c.list->net_count;
        network_change = 1;
    }
    if (kind == NET_RECORD) return net;
    CsDeviceRecord *entry = add_entry_for(c, net, NODE_NET_RECORD, CS_DEV_NET);
    // The first owner stays: a later call with another node does not replace it.
    if (entry && !entry->owner) entry->owner = c.owner;
    return entry;
}

LibStorageRecord *add_adapter(AddContext &c, int kind) {
    bool made = false;
    CsAdapter *adapter = add_device(c, &c.list->adapters, ADAPTER_RECORD, CS_DEV_ADAPTER, &made);
    if (made) {
        ++max_clu_adapter;
        ++c.list->adapter_count;
        network_change = 1;
    }
    // Unlike the owner of a net entry, the adapter's owner is replaced whenever the call names a
    // node.
    if (c.owner) adapter->owner = c.owner;
    if (kind == ADAPTER_RECORD) return adapter;
    // Must be worked out before add_entry_for, because afterwards the name would be found in
    // either case.
    bool entry_made = c.entries && !LibFindRecord(*c.entries, LIB_FIND_NAME, c.name);
    CsDeviceRecord *entry = add_entry_for(c, adapter, NODE_ADAPTER_RECORD, CS_DEV_ADAPTER);
    // Only a new entry gets its owner and attachment; one that was already there keeps both.
    if (entry && entry_made) entry->owner = entry->attach = c.owner;
    return entry;
}

LibStorageRecord *add_server(AddContext &c, int kind) {
    bool made = false;
    CsServer *server = add_device(c, &c.list->servers, SERVER_RECORD, CS_DEV_SERVER, &made);
    if (made) {
        ++max_clu_server;
        ++c.list->server_count;
    }
    if (kind == SERVER_RECORD) return server;
    return add_entry_for(c, server, NODE_SERVER_RECORD, CS_DEV_SERVER);
}

// Builds up to three levels: the disk in the list, the node's entry for it, and one entry in each
// class of the list at c.second.
LibStorageRecord *add_disk(AddContext &c, int kind) {
    bool made = false;
    CsDisk *disk = add_device(c, &c.list->disks, DISK_RECORD, CS_DEV_DISK, &made);
    if (made) {
        ++max_clu_drives;
        ++c.list->drive_count;
    }
    disk->device_code = CS_DEV_DISK;
    if (kind == DISK_RECORD) return disk;
    CsDeviceRecord *entry = add_entry_for(c, disk, NODE_DISK_RECORD, CS_DEV_DISK);
    // Class entries need the node's entry as their owner, so without it the classes are left
    // untouched.
    if (!entry || !c.second) return entry;
    // Each class numbers its own disk list, so the same disk can have number 3 in one class and 1
    // in the next.
    for (auto *cls = static_cast<CsClass *>(*c.second); cls; cls = cls->Next()) {
        bool entry_made = false;
        CsNodeDisk *class_entry = add_find_or_make(&cls->disks, c.name, NODE_DISK_RECORD, c.value, &entry_made);
        if (entry_made || !class_entry->name) {
            add_name_entry(class_entry, cls->disks, disk, CS_DEV_DISK);
            class_entry->link = disk;
            // From a class entry, link leads straight to the disk, while owner leads to the node's
            // entry for it.
            class_entry->owner = entry;
        }
    }
    return entry;
}

// Finds a software server by its full name or appends a new one. For a server that is found, owner
// and serves are ignored and its old links stay.
CsSserver *add_sserver_record(AddContext &c, const char *name, CsNode *owner, CsClass *serves) {
    CsSserver *server = CsFind(c.list->sservers, name);
    if (server) return server;
    LibAllocStorage(CsHead(&c.list->sservers), SSERVER_RECORD, c.value, 0);
    // The new record is taken to be the last of the list, so the walk to the end finds it.
    server = c.list->sservers;
    while (server->next) server = server->Next();
    add_name_list_record(server, c.list->sservers, name, CS_LIST_NAME_ROOM);
    server->own_name = 1;
    server->device_code = CS_DEV_SSERVER;
    server->owner = owner;
    server->attach = serves;
    server->Call()->sserver_type = 2;
    c.created = 1;
    return server;
}

// An entry of a software server in a list of entries, found by `key`.
CsNodeSserver *add_sserver_entry(CsNodeSserver **head, const char *key, CsSserver *server, bool own_name,
                                 int value, int *created) {
    // With key N1$C1, an entry named N1$C1:S1 is not matched here; for a node entry the search by
    // link below finds it and prevents a second entry for the same server.
    if (CsNodeSserver *found = CsFind(*head, key)) return found;
    // A node entry shares the server's name, which may carry the subclass
    // part that the key leaves off: it is found again by its server.
    if (!own_name)
        for (CsNodeSserver *entry = *head; entry; entry = entry->Next())
            if (entry->link == server) return entry;
    LibAllocStorage(CsHead(head), NODE_SSERVER_RECORD, value, 0);
    CsNodeSserver *entry = *head;
    while (entry->next) entry = entry->Next();
    entry->number = LibGetMaxId(*head) + 1;
    // An entry with its own name stores the key it was searched by, so the next lookup by name
    // finds it. Otherwise it shares the server's name.
    if (own_name) {
        entry->name = CsNewName(key, CS_LIST_NAME_ROOM);
        entry->own_name = 1;
    } else {
        entry->name = server->name;
    }
    entry->device_code = CS_DEV_SSERVER;
    entry->link = server;
    *created = 1;
    return entry;
}

// Splits a name of the form node$class:subclass and makes the server if needed, then its node
// entry and, when c.second is given, its class entry. The class entry is returned if there is one,
// otherwise the node entry.
LibStorageRecord *add_sserver_entries(AddContext &c) {
    c.created = 0;
    const std::string whole = c.name;
    // For N1$C1:S1 the key is N1$C1, node_part is N1 and class_part is C1. Without a colon the key
    // is the whole name, and without a dollar sign node_part is the whole key and class_part is
    // empty.
    const std::string key = whole.substr(0, whole.find(':'));
    const std::size_t dollar = key.find('$');
    const std::string node_part = key.substr(0, dollar);
    const std::string class_part = dollar == std::string::npos ? std::string() : key.substr(dollar + 1);
    CsNode *home = CsFind(c.list->nodes, node_part.c_str());
    // The node must already be in the model: it is not created on the fly, and nothing has been
    // added when this returns null.
    if (!home) {
        LibMessage("SSERVER_NO_NODE", whole.c_str(), node_part.c_str());
        return nullptr;
    }
    CsSserver *server = CsFind(c.list->sservers, whole.c_str());
    // The full name goes first, so a server of that exact subclass wins over one known only by
    // node and class.
    if (!server) server = CsFind(c.list->sservers, key.c_str());
    if (!server) {
        CsClass *serves = CsFind(home->classes, class_part.c_str());
        server = add_sserver_record(c, whole.c_str(), home, serves);
    }
    // The entry goes to the node the caller named, which may differ from the server's home node.
    CsNode *owner = c.owner ? c.owner : home;
    CsNodeSserver *node_entry = add_sserver_entry(&owner->sservers, key.c_str(), server, false, c.value, &c.created);
    if (!c.second) return node_entry;
    auto **class_head = reinterpret_cast<CsNodeSserver **>(c.second);
    // The class entry is searched and named by the whole name, so servers that differ only in
    // their subclass part stay separate here.
    return add_sserver_entry(class_head, whole.c_str(), server, true, c.value, &c.created);
}

// Finds or makes the class of a definition in one class list. The class shares the definition's
// name and number, so the definition must be complete first.
CsClass *add_class_in(CsClass **head, CsClassDef *def, const char *name, bool *made) {
    CsClass *cls = add_find_or_make(head, name, CLASS_RECORD, 0, made);
    if (*made) {
        cls->name = def->name;
        cls->number = def->number;
        cls->class_def = def;
    }
    return cls;
}

CsClassDef *add_class_def(AddContext &c) {
    bool made = false;
    CsClassDef *def = add_find_or_make(&c.list->class_defs, c.name, CLASSDEF_RECORD, c.value, &made);
    if (made) {
        add_name_list_record(def, c.list->class_defs, c.name, CS_LIST_NAME_ROOM);
        // Called once per definition, after its name and number are set.
        LibCreateClass(def);
        c.created = 1;
    }
    // The total node gets a class for the definition even if the definition was already there.
    if (CsNode *total = c.list->total_node_record) {
        bool class_made = false;
        add_class_in(&total->classes, def, c.name, &class_made);
        if (class_made) update_graphic = 1;
    }
    return def;
}

// Puts a class into the list at c.second and into c.owner and the nodes that follow it. The result
// is the class of the last node visited, or the one from c.second if there is no owner, or null if
// neither was given.
LibStorageRecord *add_class_record(AddContext &c) {
    const bool swapper = CsSameName(c.name, "SWAPPER_CLASS");
    const bool total = CsSameName(c.name, "TOTAL_CLASS");
    CsClassDef *def = nullptr;
    // The two special names have no definition, so def stays null for them and the branches below
    // must test for it.
    if (!swapper && !total) def = add_class_def(c);
    CsClass *last = nullptr;
    if (c.second) {
        auto **head = reinterpret_cast<CsClass **>(c.second);
        bool made = false;
        last = add_find_or_make(head, c.name, CLASS_RECORD, 0, &made);
        if (made) {
            c.created = 1;
            // This number lasts only for a special class; an ordinary one takes the number of its
            // definition just below, so it is the same in each list.
            last->number = LibGetMaxId(*head) + 1;
            if (def) {
                last->name = def->name;
                last->number = def->number;
                last->class_def = def;
            } else {
                last->name = CsNewName(c.name, CS_LIST_NAME_ROOM);
                last->owns_name = 1;
            }
        }
    }
    // The walk does not stop at the owner: with nodes A, B and C in a chain and B as owner, B and
    // C get the class.
    for (CsNode *node = c.owner; node; node = node->Next()) {
        if (swapper) {
            last = add_special_class(&node->swapper_class, "SWAPPER_CLASS", 1, nullptr);
        } else if (total) {
            last = add_special_class(&node->total_class, "TOTAL_CLASS", 0, node);
        } else {
            bool made = false;
            last = add_class_in(&node->classes, def, c.name, &made);
            if (made) c.created = 1;
        }
    }
    return last;
}

// Works on the caller's head rather than c.list, which is null before the first scenario exists.
LibStorageRecord *add_list(AddContext &c, CsScenarioList **head) {
    bool made = false;
    CsScenarioList *list = add_find_or_make(head, c.name, LIST_RECORD, c.value, &made);
    if (!list->name) {
        list->name = CsNewName(c.name, CS_LIST_NAME_ROOM);
        list->number = LibGetMaxId(*head) + 1;
        c.created = 1;
    }
    // The total node is kept apart from list->nodes, so walks over the nodes do not meet it and
    // CsSyncAliases handles it separately.
    if (!list->total_node_record) {
        CsNode *total = nullptr;
        LibAllocStorage(CsHead(&total), CPU_RECORD, c.value, 0);
        total->name = CsNewName("TOTAL_NODE", CS_LIST_NAME_ROOM);
        list->total_node_record = total;
    }
    add_node_special_classes(list->total_node_record);
    return list;
}

LibStorageRecord *add_subclass(AddContext &c, int kind) {
    bool made = false;
    CsSubclassDef *def = add_find_or_make(&c.list->subclass_defs, c.name, SUBCLASSDEF_RECORD, c.value, &made);
    if (made) {
        add_name_list_record(def, c.list->subclass_defs, c.name, CS_LIST_NAME_ROOM);
        c.created = 1;
    }
    // Finds or makes the subclass in one list, with the name and number of the definition, and
    // tells whether it was new.
    auto ensure = [&](CsSubclass **head) {
        bool sub_made = false;
        CsSubclass *sub = add_find_or_make(head, c.name, SUBCLASS_RECORD, 0, &sub_made);
        if (sub_made) {
            sub->name = def->name;
            sub->number = def->number;
            sub->subclass_def = def;
        }
        return std::pair{sub, sub_made};
    };
    // Every class of the total node gets the subclass, even if the caller asked only for the
    // definition. These additions do not set created.
    if (CsNode *total = c.list->total_node_record)
        for (CsClass *cls = total->classes; cls; cls = cls->Next()) ensure(&cls->subclasses);
    if (kind == SUBCLASSDEF_RECORD) return def;
    // The definition and the total node's subclasses exist by now, but without a target list there
    // is no subclass to return.
    if (!c.second) return nullptr;
    auto [sub, sub_made] = ensure(reinterpret_cast<CsSubclass **>(c.second));
    if (sub_made) c.created = 1;
    return sub;
}

LibStorageRecord *add_brouter(AddContext &c, int kind) {
    bool made = false;
    CsBrouter *brouter = add_device(c, &c.list->brouters, BROUTER_RECORD, CS_DEV_BROUTER, &made);
    if (made) {
        ++max_brouters;
        network_change = 1;
    }
    if (kind == BROUTER_RECORD) return brouter;
    return add_entry_for(c, brouter, NODE_BROUTER_RECORD, CS_DEV_BROUTER);
}

// Names of the model files' records hold neither "=" nor, but for disks
// (whose ":" the files write as "-") and software servers, ":": a name that
// cannot be read back never enters the model.
bool add_name_refused(int kind, const char *name) {
    if (std::strchr(name, '=')) return true;
    switch (kind) {
    case CPU_RECORD:
    case NET_RECORD:
    case NODE_NET_RECORD:
    case ADAPTER_RECORD:
    case NODE_ADAPTER_RECORD:
    case SERVER_RECORD:
    case NODE_SERVER_RECORD:
    case BROUTER_RECORD:
    case NODE_BROUTER_RECORD:
    case CLASSDEF_RECORD:
    case CLASS_RECORD:
    case SUBCLASS_RECORD:
    case SUBCLASSDEF_RECORD: return std::strchr(name, ':') != nullptr;
    default: return false;
    }
}

}  // namespace

// Points the total node, and each node's total class, at the very lists they sum up. The heads are
// shared and the records are not copied, so this must run again whenever a head changes, and the
// records must be freed through one head only.
void CsSyncAliases(CsScenarioList *list) {
    if (!list) return;
    if (CsNode *total = list->total_node_record) {
        total->disks = list->disks;
        total->servers = list->servers;
        total->adapters = list->adapters;
        total->nets = list->nets;
        total->brouters = list->brouters;
        if (total->total_class) {
            total->total_class->disks = list->disks;
            total->total_class->servers = list->servers;
            total->total_class->home_node = total;
        }
    }
    // A node's total class shows the disk and server entries of that node, not the list-level
    // records.
    for (CsNode *node = list->nodes; node; node = node->Next())
        if (CsClass *tc = node->total_class) {
            tc->disks = node->disks;
            tc->servers = node->servers;
            tc->home_node = node;
        }
}

// Checks the arguments, hands the work to the add_ function for the kind and then refreshes the
// shared heads. When it returns early for bad arguments, a refused name or an unknown kind, the
// caller's created flag is not written.
LibStorageRecord *LibAdd(CsScenarioList **list_head, CsNode **owner, LibStorageRecord **entries,
                         LibStorageRecord **second, int kind, const char *name, int /*unused*/, int value,
                         int *created) {
    if (!list_head || !name) return nullptr;
    AddContext c{*list_head, owner ? *owner : nullptr, entries, second, name, value, 0};
    // Handled before the test for a null list, because adding the first scenario starts from an
    // empty head.
    if (kind == LIST_RECORD) {
        LibStorageRecord *list = add_list(c, list_head);
        if (created) *created = c.created;
        return list;
    }
    if (!c.list) return nullptr;
    if (add_name_refused(kind, name)) {
        LibMessage("NAME_REFUSED", name);
        return nullptr;
    }
    LibStorageRecord *result = nullptr;
    switch (kind) {
    case CPU_RECORD: result = add_node(c); break;
    case NET_RECORD:
    case NODE_NET_RECORD: result = add_net(c, kind); break;
    case ADAPTER_RECORD:
    case NODE_ADAPTER_RECORD: result = add_adapter(c, kind); break;
    case SERVER_RECORD:
    case NODE_SERVER_RECORD: result = add_server(c, kind); break;
    case DISK_RECORD:
    case NODE_DISK_RECORD: result = add_disk(c, kind); break;
    case SSERVER_RECORD: {
        CsSserver *found = CsFind(c.list->sservers, name);
        // Kept so that the common write at the end puts back the caller's own value when the
        // server is found.
        const int before = created ? *created : 0;
        result = found ? found
                       : add_sserver_record(c, name, c.owner,
                                            second ? static_cast<CsClass *>(*second) : nullptr);
        if (found) c.created = before;   // a server found leaves the flag untouched
        break;
    }
    case NODE_SSERVER_RECORD: result = add_sserver_entries(c); break;
    case CLASSDEF_RECORD: result = add_class_def(c); break;
    case CLASS_RECORD: result = add_class_record(c); break;
    case SUBCLASS_RECORD:
    case SUBCLASSDEF_RECORD: result = add_subclass(c, kind); break;
    case BROUTER_RECORD:
    case NODE_BROUTER_RECORD: result = add_brouter(c, kind); break;
    default: return nullptr;
    }
    // Adding the first record of a list turns its head from null into that record, and the total
    // node would keep the old null without this call.
    CsSyncAliases(c.list);
    if (created) *created = c.created;
    return result;
}
