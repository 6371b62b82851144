// Nets, adapters, bus attachment and bridges/routers of the current list.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "cs_model.h"
#include "cs_model_internal.h"
#include "di_refdb.h"
#include "lib_codes.h"
#include "lib_message.h"

namespace {

// Ties a net type to its adapter model table, the node counter and the texts for messages. Table
// and count are held as addresses of the globals, so a lookup reads their present values even if
// they are filled after the static records are built.
struct BusKind {
    DevModelEntry **table;
    std::int64_t *count;
    int counter;      // index of CsNode::adapter_counts
    int selector;     // the CPU database's default-adapter selector
    const char *label;
    const char *file;
};

// Gives null for a net type that has no adapter table, and callers treat that as "no adapter
// here". The records are function statics, so the returned pointers stay valid and can be kept.
const BusKind *buses_kind(int net_type) {
    static const BusKind ci{&dec_ci_adapter, &no_dec_ci, CS_BUS_CI, 9, "CI adapter", "vantrel_ci.dba"};
    static const BusKind dssi{&dec_dssi_adapter, &no_dec_dssi, CS_BUS_DSSI, 11, "DSSI adapter", "vantrel_dssi.dba"};
    static const BusKind fddi{&dec_fddi_adapter, &no_dec_fddi, CS_BUS_FDDI, 13, "FDDI adapter", "vantrel_fddi.dba"};
    static const BusKind ni{&dec_ni_adapter, &no_dec_ni, CS_BUS_NI, 10, "NI adapter", "vantrel_ni.dba"};
    static const BusKind scsi{&dec_scsi_adapter, &no_dec_scsi, CS_BUS_SCSI, 12, "SCSI adapter", "vantrel_scsi.dba"};
    static const BusKind mc{&dec_mc_adapter, &no_dec_mc, CS_BUS_MC, 14, "MC adapter", "vantrel_mc.dba"};
    static const BusKind gsmi{&dec_gsmi_adapter, &no_dec_gsmi, CS_BUS_GSMI, 15, "GSMI adapter", "vantrel_gsmi.dba"};
    static const BusKind fc{&dec_fc_adapter, &no_dec_fc, CS_BUS_FC, 16, "FC adapter", "vantrel_fc.dba"};
    switch (net_type) {
    case LIB_NET_CI: return &ci;
    case LIB_NET_DSSI: return &dssi;
    case LIB_NET_FDDI: return &fddi;
    case LIB_NET_ETHERNET:
    // Token Ring shares the Ethernet record, so both draw on the same model table and the same
    // node counter: a node with one adapter of each has that counter at 2.
    case LIB_NET_TOKENRING: return &ni;
    case LIB_NET_SCSI: return &scsi;
    case LIB_NET_MC: return &mc;
    case LIB_NET_GSMI: return &gsmi;
    case LIB_NET_FC: return &fc;
    default: return nullptr;
    }
}

// A negative count is read as 0, which leaves just entry 0 within an inclusive 0-to-count search.
int buses_count(const BusKind &kind) { return static_cast<int>(std::max<std::int64_t>(*kind.count, 0)); }

// The list-level net of a net record or of a node's attachment.
CsNet *buses_top_net(const CsDeviceRecord *net) {
    // A node's attachment refers to the list's net through `link`; a record without a link is
    // taken to be the list's net itself. The result is null only for a null argument.
    if (!net) return nullptr;
    return static_cast<CsNet *>(net->link ? net->link : const_cast<CsDeviceRecord *>(net));
}

// Reads the type from the list-level net, so an attachment and its net give the same answer. 0
// stands for no net or no net data.
int buses_net_type(const CsDeviceRecord *net) {
    const CsNet *top = buses_top_net(net);
    return top && top->Net() ? top->Net()->net_type : 0;
}

// Compares names rather than addresses, so a list record and a node's entry for the same device
// match. A null record matches nothing.
bool buses_named(const LibStorageRecord *record, const char *name) {
    return record && CsSameName(record->name, name);
}

// A disk or server entry whose `owner` or `attach` points at a released
// entry loses that pointer, in the node and in its class and subclass lists.
void buses_forget_entry(CsNode *node, const LibStorageRecord *gone) {
    // Only the address of `gone` is compared and its fields are never read. Both pointers are
    // tested on each entry because one record can be the access path and the attachment at once.
    auto clear = [&](CsDeviceRecord *first) {
        for (CsDeviceRecord *e = first; e; e = e->Next()) {
            if (e->owner == gone) e->owner = nullptr;
            if (e->attach == gone) e->attach = nullptr;
        }
    };
    clear(node->disks);
    clear(node->servers);
    for (CsClass *cls = node->classes; cls; cls = cls->Next()) {
        clear(cls->disks);
        clear(cls->servers);
        for (CsSubclass *sub = cls->subclasses; sub; sub = sub->Next()) {
            clear(sub->disks);
            clear(sub->servers);
        }
    }
}

// The order matters: the entry leaves its chain, then the pointers to it are cleared, and only
// then is its memory released. Freeing it earlier would leave disks and servers with a dangling
// `owner` or `attach`.
void buses_release_entry(CsNode *node, CsDeviceRecord **head, CsDeviceRecord *entry, int kind) {
    LibDeleteItem(CsHead(head), entry, kind, 0);
    buses_forget_entry(node, entry);
    LibFreeRecord(entry, kind);
}

// Class, subclass and TOTAL_CLASS records follow the node's devices; the
// cluster total's class records too.
void buses_equalize_node(CsScenarioList *list, CsNode *node) {
    // The node's own classes come first, then the cluster total's, and the aliases are
    // synchronized last, once the chains have their new contents.
    CsEqualizeClasses(node);
    if (CsNode *total = list->total_node_record)
        for (CsClass *cls = total->classes; cls; cls = cls->Next()) {
            CsEqualizeServers(&cls->servers, node->servers, 0);
            CsEqualizeDisks(&cls->disks, node->disks, 0, 0);
        }
    CsSyncAliases(list);
}

// Finds or creates the node's entry for a server. Existence is tested before CsAddEntry because
// the returned pointer alone does not tell a found entry from a new one. `made` reports a new
// entry, and only that raises the node's count.
CsNodeServer *buses_server_entry(CsNode *node, const char *name, bool *made) {
    const bool existed = CsFind(node->servers, name) != nullptr;
    CsDeviceRecord *entry = CsAddEntry<CsNodeServer>(node, &node->servers, nullptr, NODE_SERVER_RECORD, name,
                                                     node_ptr ? node_ptr->os_type : node->os_type, nullptr);
    *made = entry && !existed;
    if (*made) ++node->server_entry_count;
    return entry;
}

// Disk counterpart of buses_server_entry. The three counters move together and only for a new
// entry, so repeated calls for the same disk leave them unchanged.
CsNodeDisk *buses_disk_entry(CsNode *node, const char *name, bool *made) {
    const bool existed = CsFind(node->disks, name) != nullptr;
    CsDeviceRecord *entry = CsAddEntry<CsNodeDisk>(node, &node->disks, nullptr, NODE_DISK_RECORD, name,
                                                   node_ptr ? node_ptr->os_type : node->os_type, nullptr);
    *made = entry && !existed;
    if (*made) {
        ++node->disk_counter_a;
        ++node->disk_counter_b;
        ++node->disk_entry_count;
    }
    return entry;
}

// The name look-ups of a bus's disks (step 2 of LibAddAllDevicesOnBus), made
// once a call instead of along the chains for every disk: an entry the node
// already has, with its disk in the current list, is what LibAdd would find
// and only link again. Anything else goes to LibAdd, which appends what it
// makes to the end of its chain; the index of that chain takes it (Add).
//
// The index of the list's disks may outlive the call (`list_disks`): the
// calls for every bus of every node share it while nothing else adds disks.
class BusesDiskLookups {
  public:
    // The list's index is held by reference, so a reset or an addition made here is seen by the
    // caller and by its later calls. The node's index belongs to this object and ends with it.
    BusesDiskLookups(CsNode *node, std::optional<LibNameIndex> &list_disks) : node_(node), list_disks_(list_disks) {}
    // buses_disk_entry(node, name, made).
    CsNodeDisk *Entry(const char *name, bool *made) {
        // These cases bypass the indexes. Both are dropped because the direct call may add records
        // that they would not know; the next ordinary name builds them again.
        if (!cur_list || !name || std::strchr(name, '=')) {
            node_disks_.reset();
            list_disks_.reset();
            return buses_disk_entry(node_, name, made);
        }
        // Built on first use, so a bus without disks costs no index. After a reset the same lines
        // rebuild them from the chains as they then stand.
        if (!node_disks_) node_disks_.emplace(node_->disks);
        if (!list_disks_) list_disks_.emplace(cur_list->disks);
        auto *entry = static_cast<CsNodeDisk *>(node_disks_->Find(name));
        auto *disk = static_cast<CsDisk *>(list_disks_->Find(name));
        // Both records must exist for the short way. If only one is found, the call below has to
        // make the other.
        if (entry && disk) {
            // What LibAdd does with a disk and an entry that it finds.
            disk->device_code = CS_DEV_DISK;
            entry->link = disk;
            CsSyncAliases(cur_list);
            *made = false;
            return entry;
        }
        CsNodeDisk *added = buses_disk_entry(node_, name, made);
        // The list had no such disk, so the call may have appended one. It is added to the index
        // only if it is the named tail of its chain; otherwise the index can't be relied on and is
        // dropped for a rebuild.
        if (!disk) {
            auto *appended = added ? static_cast<CsDisk *>(added->link) : nullptr;
            if (appended && !appended->next && appended->name) list_disks_->Add(appended);
            else list_disks_.reset();
        }
        // The same rule for the node's own chain, with the extra condition that the entry was
        // really new. An index dropped here costs a rebuild, while a stale one would miss entries.
        if (!entry) {
            if (added && *made && !added->next && added->name) node_disks_->Add(added);
            else node_disks_.reset();
        }
        return added;
    }

  private:
    CsNode *node_;
    std::optional<LibNameIndex> node_disks_;
    std::optional<LibNameIndex> &list_disks_;
};

// Tells whether a path is a server record whose model is exactly "VAX" or "ALPH". A node's entry
// is followed to the list's server first, as the model is read there.
bool buses_is_cpu_controller(const CsDeviceRecord *path) {
    if (!path || path->device_code != CS_DEV_SERVER) return false;
    const auto *server = static_cast<const CsServer *>(path->link ? path->link : path);
    if (!server->Server()) return false;
    const std::string model = server->Server()->server_model;
    return model == "VAX" || model == "ALPH";
}

// The access path a node gives a disk that another node serves it (step 3).
void buses_served_path(CsScenarioList *list, CsNode *node, CsNodeDisk *x, const CsNodeDisk *e, CsNodeServer *se) {
    // `x` is this node's entry for the disk, `e` the serving node's entry, and `se` this node's
    // server entry for the serving node. The caller has made sure that `e` has an owner.
    const auto *disk = static_cast<const CsDisk *>(e->link);
    const LibStorageRecord *disk_owner = disk ? disk->owner : nullptr;
    // The node already reaches the disk through the disk's own bus or server, so the direct path
    // is kept over a served one.
    if (x->owner && disk_owner && buses_named(x->owner, disk_owner->name)) return;
    // The disk sits behind a CPU on the serving side and this node already has a path. That path
    // stays if its owner names a node that is itself on the disk's bus.
    if (x->owner && buses_is_cpu_controller(static_cast<const CsDeviceRecord *>(e->owner))) {
        CsNode *via = CsFind(list->nodes, x->owner->name);
        const char *bus = nullptr;
        if (disk_owner) {
            const auto *owner_rec = static_cast<const CsDeviceRecord *>(disk_owner);
            // The disk's bus is its owner when that is a net, otherwise the net to which the
            // owning server is attached.
            bus = owner_rec->device_code == CS_DEV_NET ? owner_rec->name
                                                       : (owner_rec->attach ? owner_rec->attach->name : nullptr);
        }
        if (via && bus && CsFind(via->nets, bus)) return;
    }
    const auto *path = static_cast<const CsDeviceRecord *>(e->owner);
    // The serving node reaches the disk directly over a net. If this node is on the same net it
    // gets a direct path through its own attachment, otherwise it goes through the serving node.
    if (path && path->device_code == CS_DEV_NET) {
        CsNodeNet *att = CsFind(node->nets, path->name);
        x->owner = att ? static_cast<LibStorageRecord *>(att) : se;
        return;
    }
    if (path && path->device_code == CS_DEV_SERVER) {
        const auto *server = static_cast<const CsServer *>(path->link ? path->link : path);
        // The serving node goes through a disk server on a net. This node uses that server
        // directly only if it has both an attachment to the net and an entry for the server; with
        // either missing, it is served.
        if (server->attach) {
            CsNodeServer *own = CsFind(node->nets, server->attach->name) ? CsFind(node->servers, server->name)
                                                                         : nullptr;
            x->owner = own ? static_cast<LibStorageRecord *>(own) : se;
            return;
        }
    }
    // Applies when the serving node's path is neither a net nor a server with a net, such as a
    // disk local to that node.
    x->owner = se;
}

}  // namespace

// Writes `counter` only when the type is known, so the caller's value is untouched on a false
// result. `counter` may be null.
bool CsBusKind(int net_type, int *counter) {
    const BusKind *kind = buses_kind(net_type);
    if (kind && counter) *counter = kind->counter;
    return kind != nullptr;
}

// `last` is inclusive, since callers number models from 1 to the count: with a count of 5 and
// `first` 1, entries 1 to 5 are tried. -1 means not found, while 0 is a real match on entry 0.
// `exact` asks for an identical string instead of CsSameName's comparison.
int LibFindAdapterInDatabase(const char *text, const DevModelEntry *table, int first, int last, int exact) {
    if (!text || !table) return -1;
    for (int i = std::max(first, 0); i <= last; ++i) {
        const char *model = table[i].model;
        if (exact ? std::string(model) == text : CsSameName(model, text)) return i;
    }
    return -1;
}

int LibEncodeAdapterType(const char *model, int bus) {
    const BusKind *kind = buses_kind(bus);
    if (!kind) return 0;
    // A match on entry 0 and no match both end as 0. For DSSI the search starts at 1, so a later
    // entry of the same name as entry 0 can still be found; for other buses entry 0 would end the
    // search.
    const int found =
        LibFindAdapterInDatabase(model, *kind->table, bus == LIB_NET_DSSI ? 1 : 0, buses_count(*kind), 0);
    return found > 0 ? found : 0;
}

// Asks the CPU database for a model name, then turns that name into an index of the bus's table.
// Without a name, or with one the table lacks, it reports the valid range 1 to count and returns
// 0.
int LibGetDefaultAdapterType(int os_type, int cpu_model, int net_type) {
    const BusKind *kind = buses_kind(net_type);
    if (!kind) return 0;
    const char *name = nullptr;
    // The CPU database answers the CI, NI, DSSI, SCSI and FDDI selectors only.
    if (kind->selector <= CPUDB_DEFAULT_FDDI) LibGetCpuDbData(os_type, cpu_model, kind->selector, &name);
    const int found = name && *name ? LibFindAdapterInDatabase(name, *kind->table, 1, buses_count(*kind), 0) : -1;
    if (found > 0) return found;
    LibMessage("NO_DEF_TYPE", kind->label, 1, buses_count(*kind));
    return 0;
}

// Goes from the node's entry to the list's adapter and compares the name of its net, so `net` may
// be the list's net or a node's attachment. With several adapters on one net the first in the
// chain is returned.
CsNodeAdapter *LibFindAdapter(CsNode *node, const CsDeviceRecord *net) {
    if (!node || !net) return nullptr;
    for (CsNodeAdapter *entry = node->adapters; entry; entry = entry->Next()) {
        const auto *adapter = static_cast<const CsAdapter *>(entry->link);
        if (adapter && buses_named(adapter->attach, net->name)) return entry;
    }
    return nullptr;
}

// The net's type picks the counter, so `net` must still be linked to its list net when this is
// called. The result is kept at 0 or above: a count of 0 with a delta of -1 stays 0.
int LibModifyBusCountForNode(CsNode *node, const CsDeviceRecord *net, int delta) {
    if (!node || !net) return 0;
    const BusKind *kind = buses_kind(buses_net_type(net));
    if (!kind) return 0;
    node->adapter_counts[kind->counter] = std::max(node->adapter_counts[kind->counter] + delta, 0);
    return 1;
}

// Puts an adapter on a net, creating the node's attachment and adapter entry as needed, and then
// gathers the devices on that net. An adapter the node already has keeps its net and is not
// counted again; only its type is set anew.
int LibAddAdapter(CsNode *node, const char *adapter, const char *model, const char *net, int net_type) {
    const BusKind *kind = buses_kind(net_type);
    if (!kind || !node || !cur_list || !adapter || !net) return 0;
    CsNodeNet *att = CsFind(node->nets, net);
    if (!att) {
        att = CsAddEntry<CsNodeNet>(node, &node->nets, nullptr, NODE_NET_RECORD, net, node->os_type, nullptr);
        if (CsNet *top = buses_top_net(att)) top->Net()->net_type = net_type;
    }
    CsNet *top_net = buses_top_net(att);
    CsNodeAdapter *entry = CsFind(node->adapters, adapter);
    if (!entry) {
        entry = CsAddEntry<CsNodeAdapter>(node, &node->adapters, nullptr, NODE_ADAPTER_RECORD, adapter,
                                          node->os_type, nullptr);
        ++node->adapter_counts[kind->counter];
        // Two levels are kept apart: the node's entry points at the node's attachment, while the
        // list's adapter points at the list's net. LibFindAdapter and the pointer tests in
        // LibDeleteBus depend on this.
        entry->attach = att;
        entry->device_code = net_type;
        auto *list_adapter = static_cast<CsAdapter *>(entry->link);
        list_adapter->device_code = net_type;
        list_adapter->attach = top_net;
    }
    auto *list_adapter = static_cast<CsAdapter *>(entry->link);
    const int type = model ? LibFindAdapterInDatabase(model, *kind->table, 0, buses_count(*kind), 0)
                           : LibGetDefaultAdapterType(node->os_type, node->cpu_model, buses_net_type(top_net));
    list_adapter->Adapter()->adapter_type = type;
    // Must come after the attachment exists, because a node without an attachment to the bus takes
    // on no devices.
    LibAddAllDevicesOnBus(cur_list, att, node);
    return 1;
}

// Returns 0 only if the list has no such adapter. An unknown model gives a message and leaves the
// old type in place, but the result is still 1.
int LibModifyAdapterType(const char *adapter, const char *model, int net_type) {
    CsAdapter *list_adapter = cur_list && adapter ? CsFind(cur_list->adapters, adapter) : nullptr;
    if (!list_adapter) return 0;
    const BusKind *kind = buses_kind(net_type);
    if (!kind || !model) return 1;
    const int found = LibFindAdapterInDatabase(model, *kind->table, 1, buses_count(*kind), 0);
    if (found > 0)
        list_adapter->Adapter()->adapter_type = found;
    else
        LibMessage("DEV_TYPE_NOT_FOUND", kind->label, model, kind->file, 0);
    return 1;
}

// Gives each adapter on the net the default model of its own node for the new type, so two nodes
// with different CPUs can end up with different models. The net's own `net_type` is not written
// here.
int LibChangeBusType(CsNet *net, int net_type) {
    if (!net || !cur_list) return 1;
    for (CsNode *node = cur_list->nodes; node; node = node->Next())
        for (CsNodeAdapter *entry = node->adapters; entry; entry = entry->Next()) {
            auto *adapter = static_cast<CsAdapter *>(entry->link);
            if (adapter && buses_named(adapter->attach, net->name))
                adapter->Adapter()->adapter_type = LibGetDefaultAdapterType(node->os_type, node->cpu_model, net_type);
        }
    // A disk server on a DSSI net becomes an HSD40, both in its model and in its host kind. The
    // list's servers point at the list's net, so comparing addresses is enough.
    if (net_type == LIB_NET_DSSI)
        for (CsServer *server = cur_list->servers; server; server = server->Next())
            if (server->attach == net) {
                std::snprintf(server->Server()->server_model, sizeof server->Server()->server_model, "HSD40");
                std::snprintf(server->Server()->host_kind, sizeof server->Server()->host_kind, "HSD40");
            }
    return 1;
}

// Moves an existing adapter of the node to another net, creating the net if necessary. Devices are
// gathered only when the node was not yet attached to that net.
int LibModifyBus(CsNode *node, const char *adapter, const char *net, int net_type) {
    CsNodeAdapter *entry = node && adapter ? CsFind(node->adapters, adapter) : nullptr;
    if (!entry || !net || !cur_list) {
        const std::string text = std::string("Adapter ") + (adapter ? adapter : "") + " could not be found";
        LibMessage("FATBUG", text.c_str());
        return 0;
    }
    // Must be looked up before CsAddEntry, which may create the net. Only a newly made net
    // receives `net_type`; one that already existed keeps its type.
    const bool net_existed = CsFind(cur_list->nets, net) != nullptr;
    CsNodeNet *att = CsFind(node->nets, net);
    const bool made = att == nullptr;
    if (made) {
        att = CsAddEntry<CsNodeNet>(node, &node->nets, nullptr, NODE_NET_RECORD, net, node->os_type, nullptr);
        if (!net_existed) buses_top_net(att)->Net()->net_type = net_type;
    }
    entry->attach = att;
    if (entry->link) static_cast<CsAdapter *>(entry->link)->attach = buses_top_net(att);
    if (made) LibAddAllDevicesOnBus(cur_list, att, node);
    return 1;
}

// Removes an adapter in stages: access paths over its net, the node's entry, the list's adapter,
// the counter, and the attachment if no one else needs it. Disks that lost their path are then
// offered the remaining buses.
int LibDeleteAdapter(CsNode *node, const char *adapter) {
    CsNodeAdapter *entry = node && adapter && cur_list ? CsFind(node->adapters, adapter) : nullptr;
    if (!entry) return 0;
    // Both pointers are read now because the entry that holds them is deleted below.
    auto *list_adapter = static_cast<CsAdapter *>(entry->link);
    auto *att = static_cast<CsNodeNet *>(entry->attach);
    if (att) LibRemoveAllDevicesFromBus(cur_list, att, node);
    LibDeleteItem(CsHead(&node->adapters), entry, NODE_ADAPTER_RECORD, 1);
    if (list_adapter) {
        LibDeleteItem(CsHead(&cur_list->adapters), list_adapter, ADAPTER_RECORD, 1);
        // The count returned by LibRenumber goes to the global and to the list together, so that
        // the two stay equal.
        max_clu_adapter = cur_list->adapter_count = LibRenumber(cur_list->adapters);
    }
    LibRenumber(node->adapters);
    if (att) {
        // The counter is found through the attachment's net type, so this has to precede the
        // release of the attachment.
        LibModifyBusCountForNode(node, att, -1);
        // The attachment goes unless another adapter of the node still uses it.
        bool shared = false;
        // The deleted entry has already left the chain, so any match here is a different adapter
        // on the same net.
        for (CsNodeAdapter *other = node->adapters; other; other = other->Next()) shared |= other->attach == att;
        if (!shared) {
            buses_release_entry(node, &node->nets, att, NODE_NET_RECORD);
            LibRenumber(node->nets);
        }
    }
    // Two passes, because a served disk is passed over while the serving node's own entry has no
    // path. If node A comes before B and B serves A's disk, the first pass can restore B's path
    // and the second then gives A its own.
    for (int pass = 0; pass < 2; ++pass)
        for (CsNode *other = cur_list->nodes; other; other = other->Next()) {
            bool unreached = false;
            for (CsNodeDisk *disk = other->disks; disk; disk = disk->Next()) unreached |= disk->owner == nullptr;
            // Nodes whose disks all have a path are skipped. Others have each of their adapters'
            // nets gathered again, which fills empty paths.
            if (!unreached) continue;
            for (CsNodeAdapter *a = other->adapters; a; a = a->Next())
                if (a->attach) LibAddAllDevicesOnBus(cur_list, static_cast<CsDeviceRecord *>(a->attach), other);
        }
    CsSyncAliases(cur_list);
    return 1;
}

// Compares addresses, not names: `net` must be the very record the server points at, not another
// record of the same name.
int IsHscOnBus(const CsServer *server, const CsDeviceRecord *net) {
    return server && net && server->attach == net ? 1 : 0;
}

namespace {

// LibAddAllDevicesOnBus with the index of the list's disks given;
// `untracked` tells whether the call may have added disks the index did not
// take (the classes made equal to the node, a cluster's served disks).
int buses_attach(CsScenarioList *list, CsDeviceRecord *net, CsNode *node, std::optional<LibNameIndex> &list_disks,
                 bool *untracked) {
    *untracked = false;
    // `net` may be the list's net or a node's attachment, since only its name is used to find this
    // node's attachment. Without one nothing is added and the result is 0.
    if (!list || !net || !node) return 0;
    const std::string bus = CsNameOf(net);
    CsNodeNet *att = CsFind(node->nets, bus.c_str());
    if (!att) return 0;
    // New entries take their system type from `node_ptr`, so it is given a value before the first
    // one is made.
    if (!node_ptr) node_ptr = node;
    bool added = false;
    const bool cluster = CsIsClusterOs(node->os_type);

    // 1. Disk servers on the bus, local to the node, or served by a node of
    // its family on the bus.
    for (CsServer *server = list->servers; server; server = server->Next()) {
        bool made = false;
        // The order of the cases decides how a server is recorded: being on the bus comes first,
        // then belonging to the node. The last case covers a server named after another node,
        // which stands for that node serving its disks.
        if (buses_named(server->attach, bus.c_str())) {
            buses_server_entry(node, server->name, &made)->attach = net;
        } else if (buses_named(server->owner, node->name)) {
            buses_server_entry(node, server->name, &made)->owner = node;
        } else if (cluster) {
            CsNode *other = CsFind(list->nodes, server->name);
            if (other && other != node && CsFind(other->nets, bus.c_str()) &&
                CsSameFamily(other->os_type, node->os_type))
                buses_server_entry(node, server->name, &made);
        }
        added |= made;
    }
    // 2. Disks on the bus, or behind a disk server on it.
    BusesDiskLookups lookups(node, list_disks);
    // Runs after step 1 because a disk behind a server takes the node's entry for that server as
    // its path, and step 1 creates that entry.
    for (CsDisk *disk = list->disks; disk; disk = disk->Next()) {
        const auto *owner = static_cast<const CsDeviceRecord *>(disk->owner);
        if (!owner) continue;
        LibStorageRecord *path = nullptr;
        if (owner->device_code == CS_DEV_NET && buses_named(owner, bus.c_str()))
            path = att;
        else if (owner->device_code == CS_DEV_SERVER && buses_named(owner->attach, bus.c_str()))
            path = CsFind(node->servers, owner->name);
        else
            continue;
        bool made = false;
        CsNodeDisk *entry = lookups.Entry(disk->name, &made);
        // An existing path is kept; only a new entry or one without a path gets this one. Calling
        // again for the same bus therefore doesn't move a disk from one path to another.
        if (made || !entry->owner) entry->owner = path;
        added |= made;
    }
    // 3. Disks that nodes of the same family serve over the bus.
    if (cluster)
        for (CsNodeServer *se = node->servers; se; se = se->Next()) {
            // Server entries are matched to nodes by name, so disk servers that are not nodes drop
            // out here, as does a node that is not on this bus.
            CsNode *other = CsFind(list->nodes, se->name);
            if (!other || other == node || !CsSameFamily(other->os_type, node->os_type) ||
                !CsFind(other->nets, bus.c_str()))
                continue;
            for (CsNodeDisk *e = other->disks; e; e = e->Next()) {
                // A disk without a path can't be served on. One that the other node gets from this
                // node is left out too, or the two nodes would serve it to each other in a circle.
                if (!e->owner || buses_named(e->owner, node->name)) continue;
                bool made = false;
                CsNodeDisk *x = buses_disk_entry(node, e->name, &made);
                buses_served_path(list, node, x, e, se);
                added |= made;
            }
        }
    // 4, 5. Classes follow the node's devices.
    *untracked = cluster || added;
    if (added) buses_equalize_node(list, node);
    CsSyncAliases(list);
    // 6. The node serves its disks to every cluster node on the bus.
    if (cluster)
        for (CsNode *other = list->nodes; other; other = other->Next()) {
            if (other == node || !CsIsClusterOs(other->os_type) || !CsFind(other->nets, bus.c_str())) continue;
            bool gained = false;
            CsNodeServer *se = buses_server_entry(other, node->name, &gained);
            se->owner = node;
            for (CsNodeDisk *d = node->disks; d; d = d->Next()) {
                if (CsFind(other->disks, d->name)) continue;
                bool made = false;
                buses_disk_entry(other, d->name, &made)->owner = se;
                gained |= made;
            }
            // The classes of the other node are adjusted only if it gained something, which keeps
            // repeated calls from redoing that work.
            if (gained) buses_equalize_node(list, other);
        }
    return 1;
}

}  // namespace

// For a single bus. The index lives for this call only, so it can't go stale between calls.
int LibAddAllDevicesOnBus(CsScenarioList *list, CsDeviceRecord *net, CsNode *node) {
    std::optional<LibNameIndex> list_disks;
    bool untracked = false;
    return buses_attach(list, net, node, list_disks, &untracked);
}

// Covers each bus of each node and shares one index of the list's disks among the calls, rather
// than building one for every bus.
void LibAddAllDevicesOnNodeBuses(CsScenarioList *list) {
    if (!list) return;
    std::optional<LibNameIndex> list_disks;
    for (CsNode *node = list->nodes; node; node = node->Next())
        for (CsNodeNet *net = node->nets; net; net = net->Next()) {
            bool untracked = false;
            buses_attach(list, net, node, list_disks, &untracked);
            // An emptied index is rebuilt when the next bus first needs it. Keeping it would make
            // disks added outside the lookups look absent from the list.
            if (untracked) list_disks.reset();
        }
}

// Takes away access paths but not disk entries: disks reached over the bus stay in the node with a
// null `owner`, which LibAddAllDevicesOnBus can fill again. Server entries attached to the bus are
// released.
int LibRemoveAllDevicesFromBus(CsScenarioList *list, CsDeviceRecord *net, CsNode *node) {
    if (!list || !net || !node) return 1;
    const std::string bus = CsNameOf(net);
    for (CsNodeDisk *entry = node->disks; entry; entry = entry->Next()) {
        const auto *path = static_cast<const CsDeviceRecord *>(entry->owner);
        if (!path) continue;
        // A disk counts as being on the bus when its path is the bus itself or a server attached
        // to it. The attachment is read from the list's server behind the node's entry.
        const auto *server = path->device_code == CS_DEV_SERVER && path->link
                                 ? static_cast<const CsServer *>(path->link)
                                 : nullptr;
        if (buses_named(path, bus.c_str()) || (server && buses_named(server->attach, bus.c_str())))
            entry->owner = nullptr;
    }
    // Disks that other cluster nodes get through this node lose their path whatever the bus, since
    // the test is on the node's name. LibDeleteAdapter restores what is still reachable.
    if (CsIsClusterOs(node->os_type))
        for (CsNode *other = list->nodes; other; other = other->Next()) {
            if (other == node || !CsIsClusterOs(other->os_type)) continue;
            for (CsNodeDisk *entry = other->disks; entry; entry = entry->Next())
                if (buses_named(entry->owner, node->name)) entry->owner = nullptr;
        }
    for (CsNodeServer *entry = node->servers; entry;) {
        // Read before the entry can be released, as its `next` is gone afterwards.
        CsNodeServer *next = entry->Next();
        if (buses_named(entry->attach, bus.c_str())) {
            buses_release_entry(node, &node->servers, entry, NODE_SERVER_RECORD);
            node->server_entry_count = std::max(node->server_entry_count - 1, 0);
        }
        entry = next;
    }
    CsSyncAliases(list);
    return 1;
}

// With a node, only that node is detached, the net stays in the list and the result is 0. Without
// one, all nodes are detached and the net itself is deleted; only that gives 1.
int LibDeleteBus(CsNode *node, const char *net) {
    if (!cur_list || !net) return 0;
    auto detach = [&](CsNode *n) {
        CsNodeNet *att = CsFind(n->nets, net);
        if (!att) return;
        for (CsNodeServer *s = n->servers; s; s = s->Next())
            if (s->attach == att) s->attach = nullptr;
        for (CsNodeAdapter *a = n->adapters; a;) {
            // The successor is saved because the entry may be deleted in this turn.
            CsNodeAdapter *next = a->Next();
            if (a->attach == att) {
                auto *list_adapter = static_cast<CsAdapter *>(a->link);
                // Lowers the counter while the attachment still exists, since the net type is read
                // through it.
                LibModifyBusCountForNode(n, att, -1);
                LibDeleteItem(CsHead(&n->adapters), a, NODE_ADAPTER_RECORD, 1);
                if (list_adapter) LibDeleteItem(CsHead(&cur_list->adapters), list_adapter, ADAPTER_RECORD, 1);
            }
            a = next;
        }
        // Releasing the attachment also clears it from the node's disks and class lists, so disks
        // that were reached directly over the net are left without a path.
        buses_release_entry(n, &n->nets, att, NODE_NET_RECORD);
        LibRenumber(n->nets);
        LibRenumber(n->adapters);
    };
    if (node) {
        detach(node);
        max_clu_adapter = cur_list->adapter_count = LibRenumber(cur_list->adapters);
        return 0;
    }
    for (CsNode *n = cur_list->nodes; n; n = n->Next()) detach(n);
    max_clu_adapter = cur_list->adapter_count = LibRenumber(cur_list->adapters);
    CsNet *top = CsFind(cur_list->nets, net);
    if (!top) return 0;
    // Each turn has to remove the first connection or the loop would not end. When
    // DisConnectBrouterNet declines, for instance because the router isn't found by name, the link
    // is cut directly.
    while (top->connections) {
        int status = 0;
        auto *brouter = static_cast<CsBrouter *>(top->connections->peer);
        if (!DisConnectBrouterNet(brouter, top, &status)) {
            SPNDisConnect(top, &top->connections, brouter, brouter ? &brouter->connections : nullptr);
        }
    }
    // Nothing may keep pointing at the released net.
    for (CsAdapter *a = cur_list->adapters; a; a = a->Next())
        if (a->attach == top) a->attach = nullptr;
    for (CsServer *s = cur_list->servers; s; s = s->Next())
        if (s->attach == top) s->attach = nullptr;
    for (CsDisk *d = cur_list->disks; d; d = d->Next())
        if (d->owner == top) d->owner = nullptr;
    LibDeleteItem(CsHead(&cur_list->nets), top, NET_RECORD, 1);
    max_clu_net = cur_list->net_count = LibRenumber(cur_list->nets);
    CsSyncAliases(cur_list);
    return 1;
}

// A null `node` checks all nodes. Deletion is refused if a disk uses the node's attachment as its
// path or if a server on it may not be deleted. A node that isn't on the net raises no objection.
int LibCanDeleteBus(const char *node, const char *net) {
    if (!cur_list) return 1;
    for (CsNode *n = cur_list->nodes; n; n = n->Next()) {
        if (node && !CsSameName(n->name, node)) continue;
        CsNodeNet *att = CsFind(n->nets, net);
        if (!att) continue;
        for (CsNodeServer *s = n->servers; s; s = s->Next())
            if (s->attach == att && !LibCanDeleteServer(n->name, s->name, 1)) return 0;
        for (CsNodeDisk *d = n->disks; d; d = d->Next())
            if (d->owner == att) return 0;
    }
    return 1;
}

// Order matters: the nets are disconnected while the record is still in the list, because
// DisConnectBrouterNet looks it up there by name. Node entries that link to it go next, and the
// record goes last.
int LibDeleteBridge(const char *brouter) {
    CsBrouter *record = cur_list && brouter ? CsFind(cur_list->brouters, brouter) : nullptr;
    if (!record) return 0;
    while (record->connections) {
        int status = 0;
        auto *net = static_cast<CsNet *>(record->connections->peer);
        if (!DisConnectBrouterNet(record, net, &status))
            SPNDisConnect(record, &record->connections, net, net ? &net->connections : nullptr);
    }
    auto drop = [&](CsNode *n) {
        for (CsNodeBrouter *e = n->brouters; e;) {
            CsNodeBrouter *next = e->Next();
            if (e->link == record) LibDeleteItem(CsHead(&n->brouters), e, NODE_BROUTER_RECORD, 1);
            e = next;
        }
    };
    for (CsNode *n = cur_list->nodes; n; n = n->Next()) drop(n);
    LibDeleteItem(CsHead(&cur_list->brouters), record, BROUTER_RECORD, 1);
    max_brouters = LibRenumber(cur_list->brouters);
    CsSyncAliases(cur_list);
    return 1;
}

// No condition is checked, as LibDeleteBridge disconnects the nets and drops the node entries
// itself.
int LibCanDeleteBridge() { return 1; }

// Both records are looked up by name in the current list, and the records found there are the ones
// connected. On failure `status` is 2 for an unknown record, 3 if already connected and 4 at the
// limit; on success it is not written.
int ConnectBrouterNet(CsBrouter *brouter, CsNet *net, int *status) {
    CsBrouter *b = cur_list && brouter ? CsFind(cur_list->brouters, brouter->name) : nullptr;
    CsNet *n = cur_list && net ? CsFind(cur_list->nets, net->name) : nullptr;
    int ignored = 0;
    int &st = status ? *status : ignored;
    if (!b || !n) {
        st = 2;
        return 0;
    }
    if (SPNIsConnected(n, n->connections, b, b->connections)) {
        st = 3;
        return 0;
    }
    // The limit applies only once the router has a net. The count adds one for each net shared
    // with each other router, and one if the list's first router is on the new net. Sharing a net
    // with two routers, with the first router on the new net, gives 3.
    if (b->Brouter()->brouter_net_count >= 1) {
        int count = 0;
        CsBrouter *first = cur_list->brouters;
        if (SPNIsConnected(first, first->connections, n, n->connections)) count = 1;
        for (CsBrouter *s = cur_list->brouters; s; s = s->Next()) {
            if (s->number == b->number) continue;
            for (CsNet *m = cur_list->nets; m; m = m->Next())
                if (SPNIsConnected(b, b->connections, m, m->connections) &&
                    SPNIsConnected(s, s->connections, m, m->connections))
                    ++count;
        }
        if (count >= CS_BROUTER_NET_LIMIT) {
            st = 4;
            return 0;
        }
    }
    SPNConnect(n, &n->connections, b, &b->connections);
    // The cell records the net's number, by which DisConnectBrouterNet finds it again. Connection,
    // cell and count have to change together.
    LibStorageRecord *cell = LibAllocStorage(CsHead(&b->Brouter()->brouter_net_cells), BROUTER_NET_CELL_RECORD, 0, 0);
    cell->number = n->number;
    ++b->Brouter()->brouter_net_count;
    network_change = 1;
    return 1;
}

// Undoes ConnectBrouterNet. An unknown record sets `status` to 2, while a pair that is not
// connected returns 0 without touching it, so callers go by the result.
int DisConnectBrouterNet(CsBrouter *brouter, CsNet *net, int *status) {
    CsBrouter *b = cur_list && brouter ? CsFind(cur_list->brouters, brouter->name) : nullptr;
    CsNet *n = cur_list && net ? CsFind(cur_list->nets, net->name) : nullptr;
    if (!b || !n) {
        if (status) *status = 2;
        return 0;
    }
    if (!SPNIsConnected(n, n->connections, b, b->connections)) return 0;
    SPNDisConnect(n, &n->connections, b, &b->connections);
    auto **cells = CsHead(&b->Brouter()->brouter_net_cells);
    if (LibStorageRecord *cell = LibFindRecord(*cells, LIB_FIND_NUMBER, n->number))
        LibDeleteItem(cells, cell, BROUTER_NET_CELL_RECORD, 1);
    b->Brouter()->brouter_net_count = std::max(b->Brouter()->brouter_net_count - 1, 0);
    network_change = 1;
    return 1;
}

// Checks whether a net can serve as `net_type` and converts it when the change is allowed, so a
// result of 1 means the net now has that type. Failures give `status` 2 for an unknown net and 4
// for a type that can't be changed.
int ValidNet(CsNet *net, int net_type, int *status) {
    CsNet *n = cur_list && net ? CsFind(cur_list->nets, net->name) : nullptr;
    int ignored = 0;
    int &st = status ? *status : ignored;
    if (!n) {
        st = 2;
        return 0;
    }
    // A reference, so the assignment further down changes the net itself.
    int &type = n->Net()->net_type;
    if (type == net_type) return 1;
    const bool ring_fddi = (type == LIB_NET_TOKENRING && net_type == LIB_NET_FDDI) ||
                           (type == LIB_NET_FDDI && net_type == LIB_NET_TOKENRING);
    const bool point_eth = type == LIB_NET_POINT && net_type == LIB_NET_ETHERNET;
    bool eth_point = false;
    // Ethernet may become a point-to-point net only while no adapter in the list is attached to
    // it; its node count is then set to 0. The opposite change has no such condition.
    if (type == LIB_NET_ETHERNET && net_type == LIB_NET_POINT) {
        eth_point = true;
        for (CsAdapter *a = cur_list->adapters; a; a = a->Next())
            if (a->attach && a->attach->number == n->number) eth_point = false;
        if (eth_point) n->Net()->attached_nodes = 0;
    }
    if (ring_fddi || point_eth || eth_point) {
        type = net_type;
        return 1;
    }
    st = 4;
    return 0;
}

// Finds a net on which `b`, and also `a` when `use_a` is set, has an adapter. `a` may be null only
// if `use_a` is 0.
CsNet *findLAN(CsScenarioList *list, CsNode *b, CsNode *a, int use_a) {
    if (!list || !b || (use_a && !a)) return nullptr;
    CsNet *fc = nullptr, *fddi = nullptr, *eth = nullptr, *ring = nullptr;
    for (CsNet *net = list->nets; net; net = net->Next()) {
        const int type = net->Net()->net_type;
        if (type != LIB_NET_FC && type != LIB_NET_FDDI && type != LIB_NET_ETHERNET && type != LIB_NET_TOKENRING)
            continue;
        if (!LibFindAdapter(b, net) || (use_a && !LibFindAdapter(a, net))) continue;
        (type == LIB_NET_FC ? fc : type == LIB_NET_FDDI ? fddi : type == LIB_NET_ETHERNET ? eth : ring) = net;
    }
    // Preference runs Fibre Channel, FDDI, Ethernet, Token Ring, whatever the order in the list.
    // Among nets of one type the last in the list wins, because each match overwrites the one
    // before. Null means no common net.
    return fc ? fc : fddi ? fddi : eth ? eth : ring;
}

// Speeds are in megabits per second, hence the factor 8 on the byte rates: CI gives 8.75 * 8 = 70,
// DSSI 30 and SCSI 2560. A type without a default gives 0, which a caller must not divide by.
double CsDefaultNetSpeed(int net_type) {
    switch (net_type) {
    case LIB_NET_CI: return 8.75 * 8.0;      // 8.75 MB/s
    case LIB_NET_DSSI: return 3.75 * 8.0;    // 3.75 MB/s
    case LIB_NET_SCSI: return 320.0 * 8.0;   // Ultra320: 320 MB/s
    case LIB_NET_MC: return 6400.0;
    case LIB_NET_FC: return 1600.0;          // 2 Gbit/s Fibre Channel's 200 MB/s
    case LIB_NET_FDDI: return 100.0;
    case LIB_NET_ETHERNET: return 100.0;
    case LIB_NET_TOKENRING: return 4.0;
    default: return 0.0;
    }
}
