// Editing the model from the views: a new object drawn from an icon
// library becomes a model record, two selected objects are joined or
// separated in the model, a selected object's record is deleted. Every
// accepted edit marks the scenario changed and makes the model's results
// stale; a refusal reports its reason and changes nothing.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "cs_session.h"
#include "di_refdb.h"
#include "lib_message.h"
#include "lib_root.h"
#include "lib_strings.h"
#include "mx_lib.h"
#include "view_private.h"

namespace {

// Null means that VwDisplayObjectInfo uses its default path.
VwObjectInfoHook object_info_hook = nullptr;

bool edit_is_node_kind(int kind) {
    return kind == VW_MAINFRAME || kind == VW_WORKSTATION || kind == VW_PC || kind == VW_PC_GROUP;
}

// The two ranges rely on the numeric order of the VW_ constants: a new constant placed inside one
// of them becomes a bus here, in the connection code and in the deletion code.
bool edit_is_bus_kind(int kind) {
    return (kind >= VW_LIBRARY_ETHERNET && kind <= VW_FDDI) || kind == VW_SCSI || kind == VW_MC ||
           (kind >= VW_TOKEN_RING && kind <= VW_FC);
}

// Buses a disk joins directly (DSSI, SCSI, FC).
bool edit_is_disk_bus_kind(int kind) { return kind == VW_DSSI || kind == VW_SCSI || kind == VW_FC; }

// The operating systems whose disks and channels the views model.
bool edit_channel_os(int os) { return os == 1 || os == 3 || os == 4 || os == 17; }

// The kinds a kind may be joined to (either order).
struct EditRule {
    int kind;
    std::initializer_list<int> others;
};
// One entry serves both orders of a pair, because edit_rule_allows tests each way round. The
// numbers on the right are kind values and have to be changed together with the VW_ constants.
const EditRule kConnectionRules[] = {
    {VW_MAINFRAME, {4, 21, 6, 26, 25, 8, 5, 23, 28, 27, 7, 17}},
    {VW_WORKSTATION, {4, 21, 28, 27, 6, 26, 25, 8, 5, 23, 7, 17}},
    {VW_PC, {4, 21, 28, 27, 6, 26, 25, 8, 5, 23, 7, 17}},
    {VW_PC_GROUP, {4, 6, 25, 8}},
    {VW_BROUTER, {4, 21, 28, 6, 26, 8, 25}},
    {VW_HSC, {5, 23, 7, 21, 28, 8, 17}},
    {VW_DISK, {18, 7, 21, 28}},
    {VW_TAPE, {18}},
    {VW_KIND_13, {18}},
    {VW_IO_BUS, {18}},
    {VW_SCSI, {18}},
    {VW_FC, {18}},
};

// A pair absent from the table is refused, so a new kind cannot be connected until it has an entry
// here.
bool edit_rule_allows(int a, int b) {
    for (const EditRule &r : kConnectionRules)
        for (int other : r.others)
            if ((r.kind == a && other == b) || (r.kind == b && other == a)) return true;
    return false;
}

// The message word of a kind's records ("CPU", "Net/Bus", ...).
const char *edit_word(int kind, bool existing) {
    if (edit_is_node_kind(kind)) return "CPU";
    if (edit_is_bus_kind(kind)) return "Net/Bus";
    switch (kind) {
    case VW_HSC: return "HSC";
    case VW_DISK: return "DISK";
    case VW_BROUTER: return "Bridge";
    case VW_SSERVER: return existing ? "Software server " : "Software server";
    default: return "";
    }
}

// 0 means that no record is made through this path. Nodes and disks also give 0, since
// VwAddDataObject has dealt with them before it asks.
int edit_record_kind(int kind) {
    if (edit_is_bus_kind(kind)) return NET_RECORD;
    switch (kind) {
    case VW_HSC: return SERVER_RECORD;
    case VW_BROUTER: return BROUTER_RECORD;
    case VW_SSERVER: return SSERVER_RECORD;
    default: return 0;
    }
}

// Each accepted edit: the scenario changed, its results stale.
void edit_changed() {
    SetConfigModified(1);
    report_model_ok = 0;
}

void edit_window(const VwObject *object) {
    // For an object that has no icon yet, the window set earlier stays in force.
    if (object && object->icon) LibSetWindow(MxTraceParent(object->icon));
}

// Binds a new object to the record it now shows.
template <typename Record>
void edit_bind(VwObject *object, Record *record) {
    // For the other kinds the object gives up its private name here, so callers copy Name()
    // beforehand.
    if (object->kind != VW_IO_BUS && object->kind != VW_CHANNEL && object->kind != VW_ADAPTER) {
        object->owns_name = false;
        object->own_name.clear();
    }
    // VwSetUpGUIHierarchy gets the record's current head of the object chain and returns the new
    // one. Dropping the result would leave the record pointing at the old head.
    record->view_object = VwSetUpGUIHierarchy(object, record->view_object, record);
}

// The default CPU model text of a new node by kind and operating system.
const char *edit_default_model(int kind, bool vms) {
    switch (kind) {
    case VW_MAINFRAME: return vms ? "V6610" : "DS5810";
    case VW_WORKSTATION: return vms ? "V3600" : "DS5500";
    case VW_PC: return vms ? "VS3600" : "DS5200";
    case VW_PC_GROUP: return vms ? "WindowsNT" : nullptr;
    default: return nullptr;
    }
}

// Checks the name, creates the node, gives it a default CPU model and binds the object to it. It
// returns 0 before the model is marked changed if the name is taken or no node could be made.
int edit_add_node(VwObject *object) {
    const std::string name = object->Name();
    if (!VwIsUniqueName(object->kind, name.c_str())) {
        LibMessage("NAME_DEV_EXISTS", "CPU", name.c_str());
        return 0;
    }
    CsNode *node = LibExpandNewNode(name.c_str(), nhosts + 1);
    if (!node) return 0;
    // Read before the PC group branch overwrites os_name, because the default model depends on the
    // system the node was created with.
    const bool vms = std::strcmp(node->os_name, "VMS") == 0;
    node->ncpu = 1;
    if (const char *model = edit_default_model(object->kind, vms)) node->cpu_model = LibGetCpuDbCpuId(vms ? 1 : 2, model);
    edit_bind(object, node);
    LibMessage("OBJECT_ADDED", "CPU", node->name);
    // A PC group gets a fixed operating system. Type 15 is not among those edit_channel_os
    // accepts, so edit_reach_disk passes such nodes by.
    if (object->kind == VW_PC_GROUP) {
        node->group = 1;
        std::snprintf(node->os_name, sizeof node->os_name, "%s", "INTNT");
        std::snprintf(node->os_version, sizeof node->os_version, "%s", "v4.0");
        node->os_type = 15;
    }
    node_ptr = node;
    dirty_model = 1;
    edit_changed();
    return 1;
}

// A new disk belongs to the node or disk server its view was zoomed from.
CsDisk *edit_add_disk(VwObject *object, const VwDrawLib *view) {
    const std::string name = object->Name();
    if (!VwIsUniqueName(VW_DISK, name.c_str())) {
        LibMessage("NAME_DEV_EXISTS", "DISK", name.c_str());
        return nullptr;
    }
    const char *host = view && view->zoomed_object ? view->zoomed_object->Name() : nullptr;
    // The zoomed object's name goes to LibAddDisk as the node if a node has that name, and
    // otherwise as the disk server. Without a zoomed object both arguments are null.
    const bool on_node = host && CsFind(cur_list->nodes, host);
    if (!LibAddDisk(on_node ? host : nullptr, on_node ? nullptr : host, name.c_str(), 1)) return nullptr;
    // LibAddDisk reports just success or failure, so the new record is looked up by name.
    return CsFind(cur_list->disks, name.c_str());
}

// Chooses by the record's device_code; the kind serves just to find the network type. It
// overwrites fields without looking at them, so it is meant for a record that was created a moment
// ago.
void edit_device_defaults(CsDeviceRecord *record, int kind) {
    switch (record->device_code) {
    case CS_DEV_SERVER: {
        CsServerBlock *s = record->Server();
        std::snprintf(s->server_model, sizeof s->server_model, "%s", "HS50");
        std::snprintf(s->host_kind, sizeof s->host_kind, "%s", "HS");
        const int found = dec_hsc_info && no_dec_hsc > 0
                              ? LibFindAdapterInDatabase("HS50", dec_hsc_info, 1, static_cast<int>(no_dec_hsc), 0)
                              : 0;
        // The search result is used as an index counted from 1. A value outside 1 to no_dec_hsc,
        // including the 0 used when there is no table, gives six channels.
        s->channels = found >= 1 && found <= no_dec_hsc ? dec_hsc_info[found].channels : 6;
        break;
    }
    case CS_DEV_NET: record->Net()->net_type = VwMapGUINetToOstrel(kind); break;
    case CS_DEV_SSERVER: {
        record->Call()->sserver_type = 2;
        CsSserver *before = nullptr;
        // Stops at the new record, so `before` is its predecessor in the list. With A, B and the
        // new one in that order, owner and class are taken from B.
        for (CsSserver *s = cur_list->sservers; s && s != record; s = s->Next()) before = s;
        if (before) {
            record->owner = before->owner;
            record->attach = before->attach;
        } else if (CsNode *first = cur_list->nodes) {
            record->owner = first;
            record->attach = nullptr;
            // The first software server goes to the first node and to that node's first class of
            // type 7, 8 or 19. If there is no such class, attach stays null.
            for (CsClass *cls = first->classes; cls; cls = cls->Next()) {
                const int type = cls->class_def ? cls->class_def->class_type : 0;
                if (type == 7 || type == 8 || type == 19) {
                    record->attach = cls;
                    break;
                }
            }
        }
        break;
    }
    case CS_DEV_BROUTER: {
        CsBrouter *before = nullptr;
        // As with software servers, a new bridge copies the settings of the one before it in the
        // list; the fixed values serve the first bridge.
        for (CsBrouter *b = cur_list->brouters; b && b != record; b = b->Next()) before = b;
        CsBrouterBlock *block = record->Brouter();
        if (before) {
            block->brouter_type = before->Brouter()->brouter_type;
            block->brouter_model = before->Brouter()->brouter_model;
            block->spare = before->Brouter()->spare;
        } else {
            block->brouter_type = 2;
            block->brouter_model = 1;
            block->spare = 8;
        }
        break;
    }
    default: break;
    }
}

CsNode *edit_node_of(const VwObject *o) { return o ? o->Node() : nullptr; }
// Gives null unless the record has the wanted code, so callers use it as type test and access in
// one.
CsDeviceRecord *edit_device_of(const VwObject *o, int code) {
    CsDeviceRecord *d = o ? o->Device() : nullptr;
    return d && d->device_code == code ? d : nullptr;
}

// The object of the pair of kind `kind` first (either order).
template <typename Pred>
bool edit_order(VwObject *&a, VwObject *&b, Pred first_is) {
    if (first_is(a)) return true;
    if (first_is(b)) {
        std::swap(a, b);
        return true;
    }
    return false;
}

// How a node reaches a device: its own entry of that name among `entries`,
// else its disk-server entry named after the first other node of the
// disk-modelling systems that has one (that node serves it).
template <typename Entries>
LibStorageRecord *edit_way(CsNode *node, const char *name, Entries entries) {
    LibStorageRecord *way = CsFind(entries(node), name);
    // Example: A has no entry for bus D, but B has one and A lists B among its servers; the way is
    // then A's entry for B. If A does not list B, the search goes on with the next node.
    for (CsNode *other = cur_list->nodes; other && !way; other = other->Next())
        if (other != node && edit_channel_os(other->os_type) && CsFind(entries(other), name))
            way = CsFind(node->servers, other->name);
    return way;
}

// Gives every node of the disk-modelling systems (or the named one) that
// reaches the device `name` its entry of the disk (added when missing, on
// the disk server `server` or else the node's own), whose `field` becomes
// that way.
template <typename Entries>
void edit_reach_disk(const char *node_name, CsDisk *disk, const char *name, const char *server, Entries entries,
                     LibStorageRecord *CsDeviceRecord::*field) {
    for (CsNode *node = cur_list->nodes; node; node = node->Next()) {
        // A null node_name stands for every node.
        if ((node_name && !CsSameName(node->name, node_name)) || !edit_channel_os(node->os_type)) continue;
        LibStorageRecord *way = edit_way(node, name, entries);
        if (!way) continue;
        CsNodeDisk *entry = CsFind(node->disks, disk->name);
        if (!entry) {
            LibAddDisk(node->name, server, disk->name, 1);
            // The entry is searched again after the call, and that search alone decides whether
            // there is something to fill in.
            entry = CsFind(node->disks, disk->name);
        }
        // `field` is a pointer to member, which lets one routine serve both cases: attach for a
        // disk on a bus, owner for a disk behind a server.
        if (entry) entry->*field = way;
    }
}

}  // namespace

// Returns the previous hook so that a caller can put it back later; a null hook restores the
// default display.
VwObjectInfoHook VwSetObjectInfoHook(VwObjectInfoHook hook) { return std::exchange(object_info_hook, hook); }

void VwDisplayObjectInfo(VwObject *object, LibStorageRecord *model, int kind) {
    if (object_info_hook)
        object_info_hook(object, model, kind);
    else
        VwDisplayObjectInfo(object ? object->work_area : nullptr, model, kind);
}

// New objects need at least one class definition in the current scenario, so VwAddDataObject asks
// here before it touches the model.
int VwCanAddDataObject() {
    if (cur_list && cur_list->class_defs) return 1;
    LibMessage("NO_CLASSES");
    return 0;
}

// The caller owns the returned object. It carries its own name until edit_bind ties it to a
// record, and a channel keeps that name while it has no record.
VwObject *VwCreateObject(int kind, const char *name) {
    auto object = std::make_unique<VwObject>();
    object->kind = kind;
    object->own_name = name ? name : "";
    object->owns_name = true;
    return object.release();
}

std::string VwHostOfName(const char *name) {
    const std::string text = name ? name : "";
    // Without a '$' find returns npos and the whole text is kept. "NODE1$CH2" gives "NODE1", and
    // "NODE1" gives itself.
    return text.substr(0, text.find('$'));
}

// Proposes a name but reserves nothing, so the adapter has to be added before the next name is
// asked for.
std::string VwNewAdapterName(const char *node) {
    if (!cur_list || !node) return {};
    LibRenumber(cur_list->adapters);
    // The search starts at the highest id, not below 1, and counts up past names in use. With
    // highest id 3 and "A$adpt3" taken, the result is "A$adpt4".
    for (int n = std::max(LibGetMaxId(cur_list->adapters), 1);; ++n) {
        std::string name = std::string(node) + "$adpt" + std::to_string(n);
        if (!CsFind(cur_list->adapters, name.c_str())) return name;
    }
}

// A channel in a zoomed view is named after its host, a channel elsewhere after the highest id of
// its kind. Other kinds get the first free number behind the icon's base name.
std::string VwNewObjectName(int kind, const char *icon_name, const VwDrawLib *view) {
    std::string base = icon_name ? icon_name : "";
    if (kind == VW_CHANNEL) {
        if (view && view->zoomed_object) {
            const std::string host = view->zoomed_object->Name();
            int k = 1;
            if (view->rows)
                for (int r = 1; r <= VW_LAST_ROW; ++r) {
                    const VwObject *first = view->rows->rows[static_cast<std::size_t>(r)];
                    if (!first || VwGetPriorityNumber(first->kind) != VwGetPriorityNumber(VW_CHANNEL)) continue;
                    // k starts one above the number of objects in the channel row, which is
                    // recognised by the priority of its first object. With two objects there the
                    // first name tried is $CH3; the loop below skips it if a channel already uses
                    // it, as can happen after a deletion.
                    for (const VwObject *o = first; o; o = o->next) ++k;
                    break;
                }
            for (;; ++k) {
                std::string name = host + "$CH" + std::to_string(k);
                if (!view->rows || !FindRecord(name.c_str(), view->rows.get())) return name;
            }
        }
        return base + std::to_string(VwReturnMaxId(kind) + 1);
    }
    if (VwObjMode(kind) == VW_MODE_BUS) {
        // Two bus icons use a different base for their objects, so the first bus drawn from
        // "nibus" is tried as "ethernet-1".
        if (base == "nibus") base = "ethernet-";
        if (base == "sbus") base = "CI-";
    }
    for (int n = 1;; ++n) {
        std::string name = base + std::to_string(n);
        // The view's table is searched as well as the model, because a drawn object may not have a
        // record yet.
        if (VwIsUniqueName(kind, name.c_str()) && (!view || !view->rows || !FindRecord(name.c_str(), view->rows.get())))
            return name;
    }
}

// Nodes, disks and the remaining devices take separate paths to a record; the last two meet again
// at edit_bind and edit_changed. A result of 0 means that the object has no record and the caller
// still has to deal with it.
int VwAddDataObject(VwObject *object, VwDrawLib *view) {
    if (!object) return 0;
    edit_window(object);
    if (!VwCanAddDataObject()) return 0;
    const int kind = object->kind;
    if (edit_is_node_kind(kind)) return edit_add_node(object);
    CsDeviceRecord *record = nullptr;
    bool made = false;
    if (kind == VW_DISK) {
        record = edit_add_disk(object, view);
        if (!record) return 0;
        made = record->view_object == nullptr;
    } else if (const int record_kind = edit_record_kind(kind)) {
        const std::string name = object->Name();
        if (!VwIsUniqueName(kind, name.c_str())) {
            LibMessage("NAME_DEV_EXISTS", edit_word(kind, true), name.c_str());
            return 0;
        }
        int created = 0;
        record = static_cast<CsDeviceRecord *>(
            LibAdd(&cur_list, nullptr, nullptr, nullptr, record_kind, name.c_str(), 0, 0, &created));
        if (!record) return 0;   // the store said why (a name it refuses)
        made = created != 0;
        // LibAdd can also hand back a record without setting `created`. Defaults and the message
        // are then left out, so the settings of an existing device are not overwritten.
        if (made) {
            edit_device_defaults(record, kind);
            LibMessage("OBJECT_ADDED", edit_word(kind, false), record->name);
        }
    } else {
        // The object's model stays null here, and ConnectTwoDataObjects later recognises a fresh
        // channel by just that.
        return 1;   // a channel waits for its connection
    }
    edit_bind(object, record);
    edit_changed();
    return 1;
}

// ----------------------------------------------------------- connections

int VwCanBeConnected(VwObject *a, VwObject *b) {
    if (!a || !b || a == b) return 0;
    edit_window(a);
    if (AlreadyConnected(a, b)) {
        LibMessage("NOMULTIPLE_CONNECTION", a->Name(), b->Name());
        return 0;
    }
    const auto pair = [&](int k1, int k2) { return (a->kind == k1 && b->kind == k2) || (a->kind == k2 && b->kind == k1); };
    if (pair(VW_SCSI, VW_CHANNEL)) {
        const VwObject *bus = a->kind == VW_SCSI ? a : b;
        // A SCSI bus takes one channel. ConnectTwoDataObjects depends on this, as it names the
        // channel with a fixed $CH1.
        for (const VwConnectionElement *e = bus->connections; e; e = e->next) {
            const VwConnectionObj *c = e->connection;
            const VwObject *other = c ? (c->end_a == bus ? c->end_b : c->end_a) : nullptr;
            if (other && other->kind == VW_CHANNEL) return 0;
        }
    }
    if (pair(VW_IO_BUS, VW_CHANNEL)) {
        const VwObject *bus = a->kind == VW_IO_BUS ? a : b;
        // An I/O bus carries its host's name before the '$'. The host is looked up in the bus's
        // own view, and if it is an HSC, the bus takes no further channel.
        const std::string host = VwHostOfName(bus->Name());
        const VwObject *found = FindRecord(host.c_str(), VwTableOf(bus));
        if (found && found->kind == VW_HSC) {
            LibMessage("CANT_CONNECT", a->Name(), b->Name());
            return 0;
        }
    }
    for (const VwObject *o : {a, b})
        if (o->kind == VW_DISK && LibDisksetIsMasterByName(o->Name())) {
            LibMessage("CANT_CONNECT", a->Name(), b->Name());
            return 0;
        }
    if (edit_rule_allows(a->kind, b->kind)) return 1;
    LibMessage("CANT_CONNECT", a->Name(), b->Name());
    return 0;
}

// Adds the net to the node and then an adapter for it. A null result can mean that the net was
// attached already, so ConnectTwoDataObjects looks the net up again to tell the cases apart.
CsAdapter *VwAddDeviceToNode(CsNode *node, CsNet *net) {
    if (!node || !net || !cur_list) return nullptr;
    if (CsFind(node->nets, net->name)) return nullptr;   // attached already
    // LibAdd takes the address of a node pointer. A separate variable keeps `node` unchanged for
    // the adapter that follows.
    CsNode *owner = node;
    LibAdd(&cur_list, &owner, CsHead(&node->nets), nullptr, NODE_NET_RECORD, net->name, 0, 0, nullptr);
    const std::string name = VwNewAdapterName(node->name);
    if (!LibAddAdapter(node, name.c_str(), nullptr, net->name, net->Net() ? net->Net()->net_type : 0)) return nullptr;
    return CsFind(cur_list->adapters, name.c_str());
}

int VwRemoveDeviceFromNode(CsNode *node, CsNet *net) {
    if (!node || !net) return 0;
    CsNodeAdapter *adapter = LibFindAdapter(node, net);
    if (!adapter) return 0;
    LibMessage("ADAPTER_DELETED", adapter->name, node->name);
    // The name is copied because the adapter record that holds it is about to be deleted.
    const std::string name = adapter->name;
    LibDeleteAdapter(node, name.c_str());
    network_change = 1;
    return 1;
}

// A server hangs on one net at a time: the drawn line to the old one is removed, the link is moved
// and the nodes' entries follow. A null node_name updates every node that has the new net.
int VwConnectServerToNet(const char *node_name, const char *server_name, const char *net_name) {
    if (!cur_list) return 0;
    CsNet *net = CsFind(cur_list->nets, net_name);
    CsServer *server = CsFind(cur_list->servers, server_name);
    if (!net || !server) return 0;
    auto *old = static_cast<CsNet *>(server->link);
    if (old && old != net && server->view_object && old->view_object)
        VwDisconnectObjects(nullptr, server->view_object, old->view_object);
    server->link = net;
    for (CsNode *node = cur_list->nodes; node; node = node->Next()) {
        if (node_name && !CsSameName(node->name, node_name)) continue;
        // A node without the net cannot reach the server through it and is skipped. If A has the
        // net and B does not, A's entry for the server is attached to A's entry for the net, and B
        // stays as it was.
        CsNodeNet *way = CsFind(node->nets, net->name);
        if (!way) continue;
        CsNodeServer *entry = CsFind(node->servers, server->name);
        if (!entry) {
            LibAddHSCToNode(node, server);
            entry = CsFind(node->servers, server->name);
        }
        if (entry) entry->attach = way;
    }
    return 1;
}

// Works as VwConnectServerToNet does for servers, but leaves the node entries to edit_reach_disk.
int VwConnectDiskToNet(const char *node_name, const char *disk_name, const char *net_name) {
    if (!cur_list) return 0;
    CsNet *net = CsFind(cur_list->nets, net_name);
    CsDisk *disk = CsFind(cur_list->disks, disk_name);
    if (!net || !disk) return 0;
    auto *old = static_cast<CsNet *>(disk->link);
    // link is not always a bus: it may hold the disk itself or another kind of record, so the
    // device code is tested before the old line is removed.
    if (old && old != disk && old != net && old->device_code == CS_DEV_NET && disk->view_object && old->view_object)
        VwDisconnectObjects(nullptr, disk->view_object, old->view_object);
    disk->link = net;
    edit_reach_disk(node_name, disk, net->name, nullptr, [](CsNode *n) { return n->nets; }, &CsDeviceRecord::attach);
    return 1;
}

// First finds or makes the server that stands behind the channel, then makes it the disk's owner
// and updates the nodes, and at the end sets or clears the channel number. Disconnecting runs
// through the same steps, which is why the disk still has a server afterwards.
int VwUpdateChannelRelations(VwObject *channel, CsDisk *disk, int connect) {
    if (!channel || !disk || !cur_list) return 0;
    // The full name is tried first, for a channel that has become a server record itself. Failing
    // that, the part before the '$' is used: "HSC1$CH3" leads to server HSC1.
    CsServer *host_server = CsFind(cur_list->servers, channel->Name());
    std::string host = host_server ? std::string(host_server->name) : VwHostOfName(channel->Name());
    if (host.empty()) {
        LibMessage("CANT_FIND_SERVER", disk->name);
        return 0;
    }
    if (!host_server) host_server = CsFind(cur_list->servers, host.c_str());
    auto *current = static_cast<CsServer *>(disk->owner && static_cast<CsDeviceRecord *>(disk->owner)->name
                                                ? CsFind(cur_list->servers, disk->owner->name)
                                                : nullptr);
    CsServer *server = host_server;
    // No server has the host's name, so the channel sits on a bus, as "SCSI1$CH1" does on SCSI1.
    // Disks are modelled behind a server, so one is made for the bus or the disk's present one is
    // moved to it.
    if (!host_server) {
        CsNet *net = CsFind(cur_list->nets, host.c_str());
        if (!net) return 0;
        const bool dssi = net->Net() && net->Net()->net_type == LIB_NET_DSSI;
        // A disk without a server gets one named after its own number, so disk 7 gives "Disk$C7"
        // and two disks do not share a name.
        std::string pseudo;
        if (current)
            pseudo = dssi ? "Disk$DSSI" + std::to_string(disk->number) : std::string(net->name);
        else
            pseudo = "Disk$C" + std::to_string(disk->number);
        CsServer *made = current;
        if (current) {
            current->link = net;
        } else {
            made = static_cast<CsServer *>(
                LibAdd(&cur_list, nullptr, nullptr, nullptr, SERVER_RECORD, pseudo.c_str(), 0, 0, nullptr));
            if (!made) return 0;
            std::snprintf(made->Server()->host_kind, sizeof made->Server()->host_kind, "%s", dssi ? "DSSI" : "SCSI");
            made->owner = cur_list->nodes;
            made->link = net;
        }
        // Each node on the bus gets a server entry that leads through its own bus entry.
        // edit_reach_disk needs these entries further down, since it looks for the server among
        // the node's servers.
        for (CsNode *node = cur_list->nodes; node; node = node->Next()) {
            CsNodeNet *way = CsFind(node->nets, net->name);
            if (!way) continue;
            CsNode *owner = node;
            auto *entry = static_cast<CsNodeServer *>(LibAdd(&cur_list, &owner, CsHead(&node->servers), nullptr,
                                                             NODE_SERVER_RECORD, pseudo.c_str(), 0, 0, nullptr));
            if (entry) entry->attach = way;
        }
        // Also covers a server that was reused and so did not get its host kind when it was
        // created. On other buses a reused server keeps its texts.
        if (dssi && made) {
            std::snprintf(made->Server()->server_model, sizeof made->Server()->server_model, "%s", "DSSI");
            std::snprintf(made->Server()->host_kind, sizeof made->Server()->host_kind, "%s", "DSSI");
        }
        server = made;
    }
    if (server) disk->owner = server;
    // The server's name is both the device to reach and the server to add the disk under, and the
    // way found becomes the entry's owner.
    if (server)
        edit_reach_disk(nullptr, disk, server->name, server->name, [](CsNode *n) { return n->servers; },
                        &CsDeviceRecord::owner);
    if (!connect) {
        // A disk off its channel names none.
        disk->Disk()->channel = -1;
        return 1;
    }
    // A channel of 0 or more means that the disk was on a channel before, so its drawn connections
    // are given up. The new line therefore has to be drawn after this call.
    if (disk->Disk()->channel >= 0 && disk->view_object && disk->view_object->connections)
        VwReclaimConnections(disk->view_object);
    // Channels are numbered from 1 in names and from 0 in the record: a suffix of 3 is stored as
    // 2, which leaves -1 free for no channel.
    disk->Disk()->channel = LibGetSuffixInteger(channel->Name()) - 1;
    return 1;
}

// The first matching case decides, in the order node, disk, object without record, server, bridge.
// The result is the first object as passed in, and *draw tells the caller whether a line between
// the two is still wanted.
VwObject *ConnectTwoDataObjects(VwObject *a, VwObject *b, int *draw) {
    VwObject *first = a;
    int line = 1;
    dirty_model = 1;
    edit_changed();
    // x and y are put in order by the cases below, while a and b keep the caller's order for the
    // return value and the last two cases.
    VwObject *x = a, *y = b;
    const auto is_node = [](const VwObject *o) { return edit_node_of(o) != nullptr; };
    const auto is_disk = [](const VwObject *o) { return edit_device_of(o, CS_DEV_DISK) != nullptr; };
    // A drawn channel (no record yet) and the bus it joins, whichever of
    // the two was selected last.
    const auto no_record = [](const VwObject *o) { return o->model == nullptr && o->kind != VW_IO_BUS; };
    if (edit_order(x, y, is_node)) {
        if (CsNet *net = edit_device_of(y, CS_DEV_NET)) {
            CsAdapter *adapter = VwAddDeviceToNode(edit_node_of(x), net);
            const int view = VwReturnNetLibId(x->work_area ? x->work_area : nullptr);
            // In the I/O views the new adapter becomes an object of its own between node and bus,
            // so no direct line is drawn.
            if (adapter && (view == VW_IO_VIEW || view == VW_SECONDARY_IO_VIEW)) {
                MakeAdapterInIOWindow(x->Name(), adapter->name, net->name, view);
                line = 0;
            }
            // No adapter was made although the node has the net, so the two were attached before
            // and the I/O views need no second line.
            if (!adapter && CsFind(edit_node_of(x)->nets, net->name) && (view == VW_IO_VIEW || view == VW_SECONDARY_IO_VIEW))
                line = 0;
        }
    } else if (edit_order(x, y, is_disk)) {
        CsDisk *disk = edit_device_of(x, CS_DEV_DISK);
        // A bus with a record becomes the disk's link; anything else is taken as a channel.
        if (edit_is_disk_bus_kind(y->kind) && y->model) {
            VwConnectDiskToNet(nullptr, disk->name, y->Name());
        } else {
            // VwUpdateChannelRelations works on disk->view_object, so it is pointed at the object
            // being connected, which may belong to another view than the present head.
            disk->view_object = x;
            VwUpdateChannelRelations(y, disk, 1);
        }
    } else if (edit_order(x, y, no_record)) {
        if (y->kind == VW_IO_BUS) {
            VwDrawLib *view = nullptr;
            // The channel has no record that could name its node, so the view is found by its
            // table and the node is the one that view was zoomed from.
            for (int v = 1; v <= VW_VIEWS; ++v)
                if (DrawLib[static_cast<std::size_t>(v)].rows.get() == VwTableOf(x))
                    view = &DrawLib[static_cast<std::size_t>(v)];
            CsNode *node = view ? edit_node_of(view->zoomed_object) : nullptr;
            // Joining the I/O bus turns the channel into a disk controller: the node gets a server
            // entry with the channel's name and the object is bound to that server. The name is
            // looked up first so that a second connection adds nothing.
            if (node && !CsFind(cur_list->servers, x->Name())) {
                CsNode *owner = node;
                auto *entry = static_cast<CsNodeServer *>(LibAdd(&cur_list, &owner, CsHead(&node->servers), nullptr,
                                                                 NODE_SERVER_RECORD, x->Name(), 0, 0, nullptr));
                if (CsServer *server = CsFind(cur_list->servers, x->Name())) {
                    server->owner = node;
                    std::snprintf(server->Server()->server_model, sizeof server->Server()->server_model, "%s", "KD");
                    std::snprintf(server->Server()->host_kind, sizeof server->Server()->host_kind, "%s", "KD");
                    server->view_object = VwSetUpGUIHierarchy(x, server->view_object, server);
                }
                (void)entry;
                if (CsNode *total = cur_list->total_node_record) {
                    CsNode *t = total;
                    LibAdd(&cur_list, &t, CsHead(&total->servers), nullptr, NODE_SERVER_RECORD, x->Name(), 0, 0,
                           nullptr);
                }
            }
        } else if (y->kind == VW_SCSI) {
            // The part before the '$' now names the bus, which is how VwUpdateChannelRelations
            // finds it when a disk is joined later.
            x->own_name = std::string(y->Name()) + "$CH1";
            x->owns_name = true;
            if (x->label) {
                XmString text = XmStringCreateLocalized(const_cast<char *>(x->own_name.c_str()));
                XtVaSetValues(x->label, XmNlabelString, text, nullptr);
                XmStringFree(text);
            }
        }
    } else if (CsServer *server = edit_device_of(a, CS_DEV_SERVER) ? edit_device_of(a, CS_DEV_SERVER)
                                                                   : edit_device_of(b, CS_DEV_SERVER)) {
        // The record tells which of the two objects is the server, and the other one is then
        // tested for being a net.
        VwObject *other = server == a->model ? b : a;
        if (CsNet *net = edit_device_of(other, CS_DEV_NET)) VwConnectServerToNet(nullptr, server->name, net->name);
    } else if (CsBrouter *brouter = edit_device_of(a, CS_DEV_BROUTER) ? edit_device_of(a, CS_DEV_BROUTER)
                                                                      : edit_device_of(b, CS_DEV_BROUTER)) {
        VwObject *other = brouter == a->model ? b : a;
        int status = 0;
        if (CsNet *net = edit_device_of(other, CS_DEV_NET)) ConnectBrouterNet(brouter, net, &status);
    }
    if (draw) *draw = line;
    return first;
}

// Makes and draws the line without touching the model, which is the work of ConnectTwoDataObjects.
// b must not be null once the connection has been allocated, and the line goes into the area that
// holds b's icon.
VwConnectionObj *VwConnectObjects(VwObject *a, VwObject *b) {
    VwConnectionObj *connection = VwAllocateConnectionObj(a, b);
    if (!connection) return nullptr;
    connection->gc = data.line_gc;
    VwComputeConnectionGeometry(connection, b, a);
    if (b->icon) VwDrawLine(XtParent(b->icon), connection);
    return connection;
}

// Tests the records in the order node, no record, server, then bridge or disk, and the first match
// answers. Two objects without records have nothing in the model to separate.
int CanBeDisconnected(VwObject *a, VwObject *b) {
    if (!a || !b) return 0;
    edit_window(a);
    if (!a->model && !b->model) return 0;
    if (!AlreadyConnected(a, b)) {
        LibMessage("WARN_CANT_FIND_CONNECT", a->Name(), b->Name());
        return 0;
    }
    for (auto [n, o] : {std::pair{a, b}, std::pair{b, a}})
        if (edit_node_of(n)) return o->kind == VW_IO_BUS ? 0 : 1;
    for (const VwObject *o : {a, b})
        if (!o->model) return o->kind == VW_IO_BUS ? 0 : 1;
    // A server may still be needed by what hangs on it, so the library decides with both names.
    for (auto [s, o] : {std::pair{a, b}, std::pair{b, a}})
        if (edit_device_of(s, CS_DEV_SERVER)) return LibCanServerDisconnect(nullptr, s->Name(), o->Name());
    for (const VwObject *o : {a, b})
        if (edit_device_of(o, CS_DEV_BROUTER) || edit_device_of(o, CS_DEV_DISK)) return 1;
    return 0;
}

VwObject *DisconnectTwoDataObjects(VwObject *a, VwObject *b) {
    dirty_model = 1;
    VwObject *x = a, *y = b;
    if (edit_order(x, y, [](const VwObject *o) { return edit_node_of(o) != nullptr; })) {
        if (CsNet *net = edit_device_of(y, CS_DEV_NET)) VwRemoveDeviceFromNode(edit_node_of(x), net);
    } else if (edit_order(x, y, [](const VwObject *o) { return o->model == nullptr || o->kind == VW_CHANNEL; })) {
        // A channel, also one that became a disk controller: the disk
        // keeps its server and loses the channel.
        if (CsDisk *disk = edit_device_of(y, CS_DEV_DISK)) {
            disk->view_object = y;
            VwUpdateChannelRelations(x, disk, 0);
        }
    } else if (edit_order(x, y, [](const VwObject *o) { return edit_device_of(o, CS_DEV_SERVER) != nullptr; })) {
        LibDisconnectServerFromNet(nullptr, x->Name(), y->Name());
    } else if (edit_order(x, y, [](const VwObject *o) { return edit_device_of(o, CS_DEV_BROUTER) != nullptr; })) {
        int status = 0;
        if (CsNet *net = edit_device_of(y, CS_DEV_NET)) DisConnectBrouterNet(edit_device_of(x, CS_DEV_BROUTER), net, &status);
    }
    return a;
}

// Removes the line between two objects from the views and leaves the model alone. If the two are
// not connected, nothing changes, so callers need not check first.
Widget VwDisconnectObjects(Widget w, VwObject *a, VwObject *b) {
    VwConnectionElement *ea = nullptr, *eb = nullptr;
    VwConnectionObj *c = VwFindConnectionElements(a, b, &ea, &eb);
    if (!c) return w;
    --a->conn_count;
    --b->conn_count;
    Widget parent = b->icon ? XtParent(b->icon) : a->icon ? XtParent(a->icon) : nullptr;
    // A connection is held by one element in each object's list. Both go before the record they
    // point to.
    VwFreeConnectionElement(ea, a);
    VwFreeConnectionElement(eb, b);
    VwFreeConnectionRecord(c);
    // The line is drawn over by clearing the area (an XOR trace would stay
    // on a background of another colour).
    VwRepaint(parent);
    return w;
}

// ------------------------------------------------------------- deleting

namespace {

// Whether a record is shown by an object of another view than the object.
bool edit_shown_elsewhere(const VwObject *object) {
    const VwRowTable *mine = VwTableOf(object);
    const VwObject *first = nullptr;
    if (const CsNode *n = object->Node()) first = n->view_object;
    if (const CsDeviceRecord *d = object->Device()) first = d->view_object;
    for (const VwObject *o = first; o; o = o->hier_next)
        if (o != object && VwTableOf(o) != mine) return true;
    return false;
}

void edit_delete_disk(CsDisk *disk) {
    CsDisk *master = LibDisksetGetMaster(cur_list, disk);
    // A member leaves its disk set before its record goes, so the set does not keep a pointer to a
    // deleted disk. A disk without a master, or one that is its own master, is deleted directly.
    if (master && master != disk) {
        LibDisksetDelete(master, disk);
        // The last member takes the master with it. The master's object is given up first, because
        // it is reached through the record that is then deleted.
        if (!CsDiskMembers(master)) {
            if (VwObject *shown = master->view_object) {
                VwReclaimConnections(shown);
                VwReclaimListObject(shown);
            }
            const std::string name = master->name;
            LibDeleteDisk(nullptr, name.c_str());
            LibMessage("OBJECT_DELETED", "Disk", name.c_str());
        }
    }
    // The name lies in the record being deleted, so the library gets a copy.
    const std::string name = disk->name;
    LibDeleteDisk(nullptr, name.c_str());
}

}  // namespace

int CanBeDeleted(VwObject *object) {
    if (!object) return 0;
    edit_window(object);
    const auto refuse_now = [&] {
        LibMessage("CANT_DELETE_NOW", object->Name());
        return 0;
    };
    // An object with a predecessor in its record's chain is refused: deleting is left to the head
    // of the chain.
    if (object->hier_prev) return refuse_now();
    const int kind = object->kind;
    if (edit_is_node_kind(kind)) {
        if (!LibCanDeleteNode(object->Name())) return 0;
        // The record could go as far as the library is concerned, but objects in other views would
        // still point to it.
        return edit_shown_elsewhere(object) ? refuse_now() : 1;
    }
    if (edit_is_bus_kind(kind)) {
        if (LibCanDeleteBus(nullptr, object->Name())) return 1;
        LibMessage("DBUS_WITH_LOAD", object->Name());
        return 0;
    }
    switch (kind) {
    case VW_HSC:
        if (!LibCanDeleteServer(nullptr, object->Name(), 0)) return 0;
        return edit_shown_elsewhere(object) ? refuse_now() : 1;
    case VW_DISK:
    case VW_TAPE: return LibCanDeleteDisk(object->Name());
    case VW_BROUTER: return LibCanDeleteBridge();
    // A channel goes when it has neither lines nor a record; with a record it is a disk controller
    // that the model still uses.
    case VW_CHANNEL: return !object->connections && !object->model ? 1 : 0;
    case VW_SSERVER:
        if (!LibCanDeleteSServer()) return refuse_now();
        return edit_shown_elsewhere(object) ? refuse_now() : 1;
    default: return 0;
    }
}

// Deletes the record and reports it. It makes no checks of its own, so CanBeDeleted has to be
// asked before. The result is 0 after a node and 1 in the other cases, so it does not tell success
// from failure.
int DeleteDataObject(Widget area, const char *name, int kind, LibStorageRecord *model) {
    if (area) LibSetWindow(MxTraceParent(area));
    if (!cur_list || !name) return 1;
    dirty_model = 1;
    edit_changed();
    // `name` may point into the record that is deleted here, and the message still needs it
    // afterwards.
    const std::string text = name;
    if (edit_is_node_kind(kind)) {
        if (CsNode *node = CsFind(cur_list->nodes, text.c_str()))
            LibDeleteItem(CsHead(&cur_list->nodes), node, CPU_RECORD, 1);
        // node_ptr may have pointed to the deleted node, so it is set to the last remaining one,
        // or to null if the list is empty.
        node_ptr = cur_list->nodes;
        while (node_ptr && node_ptr->next) node_ptr = node_ptr->Next();
        LibMessage("OBJECT_DELETED", "Node", text.c_str());
        return 0;
    }
    if (edit_is_bus_kind(kind)) {
        LibDeleteBus(nullptr, text.c_str());
        // Deleting a CI does not mark the network as changed; the other bus kinds do.
        if (kind != VW_CI) network_change = 1;
        LibMessage("OBJECT_DELETED", "Net/Bus", text.c_str());
        return 1;
    }
    switch (kind) {
    case VW_HSC:
        LibDeleteServer(nullptr, text.c_str());
        LibMessage("OBJECT_DELETED", "HSC", text.c_str());
        break;
    case VW_DISK:
        if (CsDisk *disk = CsFind(cur_list->disks, text.c_str())) edit_delete_disk(disk);
        LibMessage("OBJECT_DELETED", "Disk", text.c_str());
        break;
    case VW_BROUTER:
        LibDeleteBridge(text.c_str());
        network_change = 1;
        LibMessage("OBJECT_DELETED", "Bridge", text.c_str());
        break;
    case VW_SSERVER:
        // A software server the object showed goes with it.
        LibDeleteSServer(text.c_str());
        LibMessage("OBJECT_DELETED", "Software server", text.c_str());
        break;
    default: break;
    }
    (void)model;
    return 1;
}

// Takes the bus off every node that has it, then removes its object and at the end its record. The
// order matters, because the object and the node entries are found through the record.
int VwDeleteBus(const char *name) {
    if (!cur_list || !name) return 0;
    CsNet *net = CsFind(cur_list->nets, name);
    if (!net) return 0;
    VwObject *bus = net->view_object;
    for (CsNode *node = cur_list->nodes; node; node = node->Next()) {
        if (!CsFind(node->nets, net->name)) continue;
        LibRemoveAllDevicesFromBus(cur_list, net, node);
        if (bus && node->view_object) VwDisconnectObjects(nullptr, node->view_object, bus);
    }
    if (bus) {
        // The loop removed the lines to nodes; this clears what is left, such as lines to servers
        // or disks, before the object itself is given up.
        VwReclaimConnections(bus);
        VwReclaimListObject(bus);
    }
    // Copied because `name` may be the net's own name, which goes with the record.
    const std::string text = name;
    return LibDeleteBus(nullptr, text.c_str());
}

int VwDeleteDisk() { return 1; }
int VwDeleteAdapter() { return 1; }
