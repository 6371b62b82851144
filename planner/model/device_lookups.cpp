// Device model lookups: CPU models by name, variant or code with the default
// model, disk and adapter types, the n-th adapter of a bus kind, the cluster
// interconnect, the operating system behind a disk, disk-set types and a new
// disk on the current node.
#include <cctype>
#include <cstdlib>
#include <string>

#include "cs_model.h"
#include "cs_model_internal.h"
#include "di_refdb.h"
#include "lib_codes.h"
#include "lib_message.h"

namespace {

// Turns names and codes from model files and measurements into rows of the device tables, and
// answers questions about the records those rows describe. CPU lookups run from the exact name
// through spelling variants to the default taken from the environment, and tables not yet built
// are built on first use. The disk functions follow entry, path and owner links through the
// current scenario list. LibExpandNewDisk works on the globals node_ptr and cur_list, so both have
// to be set before the call.
inline constexpr int LOOKUPS_MAX_NESTING = 32;

// A system number outside 1 to DI_CPU_OS_COUNT - 1 falls back to row 1, which keeps the index into
// new_cpu_db in range.
int lookups_os_row(int os) { return os < 1 || os >= DI_CPU_OS_COUNT ? 1 : os; }

// Searches with a private copy, because LibFindCPU turns the text it is given into upper case in
// place.
int lookups_find(const std::string &text, int os) {
    std::string buffer = text;
    return LibFindCPU(buffer.data(), os);
}

// An unset or empty variable gives 0 without a message. A name the table lacks is reported and
// also gives 0, while a hit is announced so the user knows the CPU type was not measured.
int lookups_default_cpu(int os) {
    const char *value = std::getenv("WQH_DEFAULT_CPU");
    if (!value || !*value) return 0;
    const int index = lookups_find(value, os);
    if (index <= 0) {
        LibMessage("SET_UNKNOWN", "CPU");
        return 0;
    }
    const std::string text = std::string("CPU type set to ") + value;
    LibMessage("UNDEFINED", text.c_str());
    return index;
}

// For systems 4 and 17 the code carries an offset that has to come off before it is a column: 4097
// and 1025 both give 1. The larger offset is tested first, since codes above 4096 also pass the
// second test. A result of 0 sends the caller to the default CPU.
int lookups_column(int code, int os) {
    if (os == 4 || os == 17) {
        if (code > 4096) return code - 4096;
        if (code > 1024) return code - 1024;
        return 0;
    }
    return code;
}

// Gives the type to the members of a set and, through recursion, to members that are sets
// themselves; the set passed in keeps its own type. The depth limit ends the walk if sets contain
// each other.
void lookups_set_members(CsDeviceRecord *disk, int type, int depth) {
    if (depth > LOOKUPS_MAX_NESTING) return;
    for (CsDeviceRecord *cell = CsDiskMembers(CsTopDisk(disk)); cell; cell = cell->Next()) {
        auto *member = static_cast<CsDisk *>(cell->link);
        if (!member || !member->Disk()) continue;
        member->Disk()->disk_type = type;
        lookups_set_members(member, type, depth + 1);
    }
}

}  // namespace

int LibFindCpuInDatabase(const char *text, int /*unused*/, int os_type) {
    if (!text) return -1;
    return LibGetCpuDbCpuId(os_type == 0 ? 1 : os_type, text);
}

// Tries the name as given, then in upper case with a leading "V" unless it starts with D or V,
// then with "_T" added: "abc" is tried as "abc", "VABC" and "VABC_T". After a failed first try the
// caller's text stays in upper case. No match gives 0.
int LibFindCPU(char *text, int os_type) {
    if (!text) return 0;
    if (const int index = LibFindCpuInDatabase(text, 0, os_type); index > 0) return index;
    for (char *c = text; *c; ++c) *c = static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
    const std::string upper = text;
    const std::string variant = !upper.empty() && (upper[0] == 'D' || upper[0] == 'V') ? upper : "V" + upper;
    if (const int index = LibFindCpuInDatabase(variant.c_str(), 0, os_type); index > 0) return index;
    const int index = LibFindCpuInDatabase((variant + "_T").c_str(), 0, os_type);
    return index > 0 ? index : 0;
}

int LibGetCpuModel(const char *version, const char *model, int code, const char *alternative, int os_type) {
    const std::string text = model ? model : "";
    const std::string alt = alternative ? alternative : "";
    // Here the code is ignored and the name decides, with the alternative standing in for an empty
    // model. Testing version[0] first keeps version[1] inside the text.
    if (os_type == 1 && version && version[0] && version[1] == '4') {
        const std::string name = text.empty() ? alt : text;
        if (const int index = lookups_find(name, os_type); index > 0) return index;
        if (const int index = lookups_find("V" + name, os_type); index > 0) return index;
        return lookups_default_cpu(os_type);
    }
    // Without a usable code the lookup goes by name: the alternative text for system 1, the model
    // text for the others.
    if (code < 1) {
        const int index = lookups_find(os_type == 1 ? alt : text, os_type);
        return index > 0 ? index : lookups_default_cpu(os_type);
    }
    const int row = lookups_os_row(os_type);
    if (!new_cpu_db[row]) CsCreateCpuList(row);
    const int column = lookups_column(code, os_type);
    // Columns count from 1 to cpu_db_count inclusive. A column without a name, or named "UNKNOWN",
    // is treated like a code that was not found.
    if (new_cpu_db[row] && column > 0 && column <= cpu_db_count[row]) {
        const char *name = new_cpu_db[row][column].model;
        if (name && std::string(name) != "UNKNOWN") return column;
    }
    return lookups_default_cpu(os_type);
}

int LibFindDiskInDatabase(const char *text, int /*exact*/) {
    if (!text) return -1;
    if (!new_disk_db) CsCreateDiskDbList();
    return LibGetDiskID(text);
}

// The fixed type counts as modelled without a table lookup, and types of 0 or below count as
// unmodelled without building the table.
bool CsDiskUnmodelled(int type) {
    if (type == CS_DISK_FIXED_TYPE) return false;
    if (type > 0 && !new_disk_db) CsCreateDiskDbList();
    return type <= 0 || !CsGetDiskRecord(type);
}

// Finds the n-th adapter on a net of the given kind, with n = 0 read as 1. Bus 0 answers the head
// of the list whatever n is. Null means fewer than n adapters matched.
CsAdapter *LibGetAdapter(CsAdapter *adapters, int bus, int n) {
    if (bus == 0) return adapters;
    if (n == 0) n = 1;
    for (CsAdapter *a = adapters; a; a = a->Next()) {
        const auto *net = static_cast<const CsDeviceRecord *>(a->attach);
        // A node's adapter points at the node's attachment, whose link is the list's net, while a
        // list adapter points at the net directly. This step lets both kinds of list be searched.
        if (net && net->link) net = static_cast<const CsDeviceRecord *>(net->link);
        // The countdown stands last in the condition so that adapters of other kinds do not use up
        // n.
        if (net && net->Net() && net->device_code == CS_DEV_NET && net->Net()->net_type == bus && --n == 0) return a;
    }
    return nullptr;
}

// Answers 1 for CI, 2 for a network, 3 for both and 4 for no interconnect. A node with CI and NI
// adapters counts as a CI node, so 3 needs another node that has NI alone. Two nodes with neither
// still give 2; a single node with NI alone gives 4.
int LibGetInterConnect(CsNode *first) {
    int nodes = 0, ci_nodes = 0, ni_only = 0;
    for (CsNode *node = first; node; node = node->Next()) {
        ++nodes;
        if (node->adapter_counts[CS_BUS_CI] > 0)
            ++ci_nodes;
        else if (node->adapter_counts[CS_BUS_NI] > 0)
            ++ni_only;
    }
    // One NI-only node among two or more makes the cluster a network one.
    const bool flag = nodes >= 2 && ni_only > 0;
    if (nodes == 1 && ci_nodes == 0 && !flag) return 4;
    if (ci_nodes > 0 && flag) return 3;
    if (flag && ci_nodes == 0) return 2;
    if (ci_nodes > 0) return 1;
    if (nodes >= 2) return 2;
    return 4;
}

// Looks for a node of the current list by the name of the disk's server, then of the server's
// owner, then of what that owner is attached to. The first hit gives the system; -1 means none was
// found.
int LibGetOSIDFromDisk(CsDeviceRecord *disk) {
    if (!disk || !cur_list) return -1;
    const LibStorageRecord *top = disk->link ? disk->link : disk;
    const auto *server = static_cast<const CsDeviceRecord *>(static_cast<const CsDeviceRecord *>(top)->owner);
    if (!server) return -1;
    if (CsNode *node = CsFind(cur_list->nodes, server->name)) return node->os_type;
    const auto *owner = static_cast<const CsDeviceRecord *>(server->owner);
    if (!owner) return -1;
    if (CsNode *node = CsFind(cur_list->nodes, owner->name)) return node->os_type;
    // A server's owner may be a node, which has no attach field.
    for (CsScenarioList *list = global_list; list; list = list->Next())
        for (CsNode *node = list->nodes; node; node = node->Next())
            if (static_cast<const LibStorageRecord *>(node) == server->owner) return -1;
    // Reached once the scan of the scenario lists has shown that the owner is not a node record,
    // so the attach field can be read.
    if (!owner->attach) return -1;
    if (CsNode *node = CsFind(cur_list->nodes, owner->attach->name)) return node->os_type;
    return -1;
}

CsDeviceRecord *LibSetDiskTypeFromMaster(CsDeviceRecord *disk, int type) {
    lookups_set_members(disk, type, 0);
    return disk;
}

// Adds the disk to the current node, and to the scenario list when it is new there. The answer is
// 1 on each path, so it does not tell the caller whether a disk was added.
int LibExpandNewDisk(const char *name) {
    CsNode *node = node_ptr;
    if (!node || !cur_list || !name) return 1;
    // Both questions are asked before CsAddEntry, which would make the name present in the node's
    // list and hide that it was new.
    const bool new_to_list = CsFind(cur_list->disks, name) == nullptr;
    const bool existed = CsFind(node->disks, name) != nullptr;
    auto *entry = static_cast<CsNodeDisk *>(
        CsAddEntry(node, &node->disks, CsHead(&node->classes), NODE_DISK_RECORD, name, node->os_type, nullptr));
    if (!entry) return 1;
    if (!existed) {
        update_graphic = 1;
        node->disk_entry_count = LibCount(node->disks);
        auto *disk = static_cast<CsDisk *>(entry->link);
        if (new_to_list) {
            if (CsNode *total = cur_list->total_node_record)
                CsAddEntry(total, &total->disks, CsHead(&total->classes), NODE_DISK_RECORD, name, 0, nullptr);
            ++max_clu_disk;
            ++cur_list->disk_count;
            CsGrowDiskUtil(max_clu_drives + 1, nclass + 1);
            disk->Disk()->disk_type = node->os_type == 1 ? 64 : 128;
            disk->Disk()->io.seek_time = 28.0;
            disk->Disk()->io.hda_cache = 0.0;
            disk->owner = CsAddEntry<CsNodeServer>(node, &node->servers, nullptr, SERVER_RECORD, node->name,
                                                   node->os_type, nullptr);
        }
        // The node needs an entry of its own for the server that owns the disk, as the disk
        // entry's path must point at a record of this node.
        const char *server_name = CsNameOf(disk->owner);
        CsNodeServer *se = CsFind(node->servers, server_name);
        if (!se && *server_name) {
            se = CsAddEntry<CsNodeServer>(node, &node->servers, nullptr, NODE_SERVER_RECORD, server_name,
                                          node->os_type, nullptr);
            update_graphic = 1;
            // Starts the node's server entry with the settings the list already holds for that
            // server.
            if (const auto *server = static_cast<const CsServer *>(se->link); server && server->Server())
                *se->Server() = *server->Server();
            se->owner = node;
        }
        entry->owner = se;
        // The totals hold aliases of the node's and list's device lists, so they are pointed at
        // the current heads after the additions.
        CsSyncAliases(cur_list);
    }
    // This also runs for a disk the node already had. When its path is a server attached to a bus,
    // the devices of that bus are offered to each node of the list.
    auto *path = static_cast<CsDeviceRecord *>(entry->owner);
    if (path && path->device_code == CS_DEV_SERVER && path->attach)
        for (CsNode *n = cur_list->nodes; n; n = n->Next())
            LibAddAllDevicesOnBus(cur_list, static_cast<CsDeviceRecord *>(path->attach), n);
    return 1;
}
