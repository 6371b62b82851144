// Applying the Device Statistics window's edits to the model. Every changed
// item is checked before any is applied, so a refused value leaves the
// model as it was; then each is written into the record shown or through
// the model's operations, and the scenario is marked changed.
#include <Xm/Xm.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cs_classify.h"
#include "cs_model.h"
#include "cs_session.h"
#include "di_refdb.h"
#include "lib_codes.h"
#include "lib_message.h"
#include "lib_settings.h"
#include "lib_text.h"
#include "pl_view.h"
#include "view_stats_private.h"

namespace {

struct BrouterType {
    const char *name;
    int code;
};
// The order decides how short input is read, because VwBrouterTypeOfText takes the first name that
// begins with it: "B" and "BR" give BRIDGE, code 2, while "BRO" gives BROUTER, code 1. Moving a
// row changes what those prefixes mean.
constexpr BrouterType kBrouterTypes[] = {{"BRIDGE", 2}, {"ROUTER", 3}, {"BROUTER", 1}, {"SWITCH", 4}};

// Text made of blanks alone comes back empty, which VwApplyStatsItems then refuses as missing
// input.
std::string apply_trimmed(const std::string &text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return "";
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

std::string apply_upper(std::string text) {
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // a plain char above 127 can have.
    for (char &c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// The whole text is one real number.
bool apply_real(const std::string &text, double *value) {
    // For empty text strtod returns 0 and leaves end on the terminator, which would pass the test
    // below as a valid zero, so it is refused here. Trailing characters, infinities and NaN are
    // refused too, and *value is then left untouched.
    if (text.empty()) return false;
    char *end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (!end || *end != '\0' || !std::isfinite(v)) return false;
    *value = v;
    return true;
}

// Gives an empty string instead of null, so the result can go straight into messages and
// std::string.
const char *apply_name(const VwStatsObject *stats) {
    return stats->record && stats->record->name ? stats->record->name : "";
}

// The shown node's operating system when the apply began.
int apply_os_before = 0;

// The kind decides what the record pointer may be cast to: a node kind is a CsNode, and for the
// others this returns null and VwStatsListRecord gives the device record. Callers use one or the
// other.
CsNode *apply_node(const VwStatsObject *stats) {
    return VwKindIsNode(stats->kind) ? static_cast<CsNode *>(stats->record) : nullptr;
}

void apply_focus(const VwStatsItem &item) {
    if (item.widget && XtIsManaged(item.widget)) XmProcessTraversal(item.widget, XmTRAVERSE_CURRENT);
}

// The value item of the row, or none.
VwStatsItem *apply_row_item(VwStatsObject *stats, int row) {
    // A caption carries the same attribute number as its value and stands before it in the list,
    // and headings and separators carry 0, the number of the name row. Without the type tests the
    // search would return one of those instead of the value.
    for (VwStatsItem &item : stats->items)
        if (item.attribute == row && item.item_type != VW_ITEM_CAPTION && item.item_type != VW_ITEM_HEADING &&
            item.item_type != VW_ITEM_SEPARATOR)
            return &item;
    return nullptr;
}

// The OS the node will have after this apply, and its CPU model's name.
int apply_os(VwStatsObject *stats, const CsNode *node) {
    // A changed OS row counts before it is committed, so the CPU model and count are checked
    // against the system chosen in the same apply. A name without a code falls back to the node's
    // present system.
    if (const VwStatsItem *os = apply_row_item(stats, 3); os && os->changed) {
        const int code = VwOsCodeOfName(apply_trimmed(os->text).c_str());
        if (code > 0) return code;
    }
    return node->os_type;
}

// A model name of the OS's CPU database: its index, 0 for UNKNOWN (the
// database's entry 0), -1 when the database has no such model.
int apply_cpu_model_id(int os, const std::string &text) {
    if (const int id = LibGetCpuDbCpuId(os, text.c_str()); id > 0) return id;
    const char *unknown = nullptr;
    LibGetCpuDbData(os, 0, CPUDB_MODEL, &unknown);
    return unknown && text == unknown ? 0 : -1;
}

// Prefers the model typed in this apply. Otherwise the present model index is looked up under the
// node's present OS, because that index belongs to that system's database and not to a newly
// chosen one.
std::string apply_cpu_model(VwStatsObject *stats, const CsNode *node) {
    if (const VwStatsItem *model = apply_row_item(stats, 5); model && model->changed)
        return apply_trimmed(model->text);
    const char *name = nullptr;
    LibGetCpuDbData(node->os_type, node->cpu_model, CPUDB_MODEL, &name);
    return name ? name : "";
}

// A name already used by a net, node, disk server, bridge/router, disk or
// adapter of the scenario.
bool apply_name_used(const std::string &name) {
    if (!cur_list) return false;
    const char *text = name.c_str();
    return CsFind(cur_list->nets, text) || CsFind(cur_list->nodes, text) || CsFind(cur_list->servers, text) ||
           CsFind(cur_list->brouters, text) || CsFind(cur_list->disks, text) || CsFind(cur_list->adapters, text);
}

// The bus type of the adapter shown.
int apply_adapter_bus(VwStatsObject *stats) {
    // An adapter has no bus type of its own: it is read from the net it is attached to. Without
    // such a net the result is 0, and that value goes on to the adapter encoding.
    const CsDeviceRecord *adapter = VwStatsListRecord(stats->record, stats->kind);
    const auto *net = adapter ? static_cast<const CsDeviceRecord *>(adapter->attach) : nullptr;
    return net && net->device_code == CS_DEV_NET && net->Net() ? net->Net()->net_type : 0;
}

void apply_unknown_adapter(int bus) {
    const char *key = "UNKNOWN_ADAPTER";
    switch (bus) {
    case LIB_NET_CI: key = "UNKNOWN_CI_ADAPTER"; break;
    case LIB_NET_DSSI: key = "UNKNOWN_DSSI_ADAPTER"; break;
    case LIB_NET_FDDI: key = "UNKNOWN_FDDI_ADAPTER"; break;
    case LIB_NET_ETHERNET: key = "UNKNOWN_NI_ADAPTER"; break;
    case LIB_NET_SCSI: key = "UNKNOWN_SCSI_ADAPTER"; break;
    case LIB_NET_TOKENRING: key = "UNKNOWN_TOKENRING"; break;
    case LIB_NET_MC: key = "UNKNOWN_MC_ADAPTER"; break;
    case LIB_NET_GSMI: key = "UNKNOWN_GSMI_ADAPTER"; break;
    case LIB_NET_FC: key = "UNKNOWN_FC_ADAPTER"; break;
    default: break;
    }
    LibMessage(key, bus);
}

bool apply_table_has(const DevModelEntry *table, std::int64_t count, const std::string &model) {
    // The bound is inclusive: a count of 3 reads entries 0 to 3, so the table must hold count + 1
    // entries. A null table ends the loop at once and gives false.
    for (std::int64_t i = 0; table && i <= count; ++i)
        if (CsSameName(table[i].model, model.c_str())) return true;
    return false;
}

// Whether the value may be applied; reports why not.
bool apply_check(VwStatsObject *stats, VwStatsItem &item, const std::string &text) {
    const VwAttribute &attr = attribute_table[static_cast<std::size_t>(item.attribute)];
    const char *name = apply_name(stats);
    CsNode *node = apply_node(stats);
    CsDeviceRecord *top = VwStatsListRecord(stats->record, stats->kind);
    // The number checks get a writable, terminated copy, so the caller's text stays as it was
    // whatever they do with the buffer.
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back('\0');
    double value = 0.0;
    switch (attr.attr_kind) {
    case VW_ATTR_INTEGER:
    case VW_ATTR_CHUNK:
        // The upper limit keeps the value within an int, since apply_commit narrows the strtol
        // result. With a 64-bit long, 2147483647 passes and 2147483648 is refused.
        if (LibValidNumber(buffer.data()) && std::strtol(buffer.data(), nullptr, 10) <= 0x7fffffffL) return true;
        LibMessage("PINVDINP", name, attr.caption, "positive integer");
        return false;
    case VW_ATTR_REAL:
        if (LibValidFloat(buffer.data())) return true;
        LibMessage("PINVDINP", name, attr.caption, "positive float");
        return false;
    case VW_ATTR_NAME: {
        // Row 48 has this kind too. It is accepted without a check because apply_commit stores a
        // name for row 0 alone.
        if (item.attribute != 0) return true;
        const std::string upper = apply_upper(text);
        if (upper.empty()) {
            LibMessage("PINVDSTRING", attr.caption, "");
            return false;
        }
        // The room includes the terminating zero, so the longest name accepted is one character
        // shorter than the room.
        if (text.size() >= static_cast<std::size_t>(CS_DEVICE_NAME_ROOM)) {
            LibMessage("VW_TEXT_TOO_LONG", attr.caption, CS_DEVICE_NAME_ROOM - 1);
            return false;
        }
        // A change of case in the object's own name is let through, as from "disk1" to "Disk1".
        // The search would otherwise find the object itself and report the name as taken.
        if (upper != apply_upper(name) && apply_name_used(upper)) {
            LibMessage("DEV_EXISTS", "Object", text.c_str());
            return false;
        }
        return true;
    }
    case VW_ATTR_TEXT:
        if (item.attribute == 4 && text.size() >= sizeof(CsNodeConfig{}.os_version)) {
            LibMessage("VW_TEXT_TOO_LONG", attr.caption, static_cast<int>(sizeof(CsNodeConfig{}.os_version) - 1));
            return false;
        }
        return true;
    case VW_ATTR_OS:
        if (VwOsCodeOfName(text.c_str()) > 0) return true;
        LibMessage("UNKNOWN_OS", text.c_str());
        return false;
    case VW_ATTR_CPU_MODEL:
        // Both the model and the system may be new in this apply, so the lookup uses the OS from
        // apply_os and not the node's. A result of 0, the UNKNOWN entry, is accepted; -1 is
        // refused.
        if (!node || apply_cpu_model_id(apply_os(stats, node), text) >= 0) return true;
        LibMessage("UNKNOWN_CPUTYPE", text.c_str());
        return false;
    // The count is judged against the model and OS the node will have, not those it has now. No
    // message is posted on this path itself.
    case VW_ATTR_CPU_COUNT: {
        if (!node) return true;
        const std::string model = apply_cpu_model(stats, node);
        return LibValidMaxCpu(buffer.data(), model.c_str(), apply_os(stats, node)) != 0;
    }
    case VW_ATTR_CONTROLLER:
        if (text.size() >= sizeof(CsServerBlock{}.server_model)) {
            LibMessage("VW_TEXT_TOO_LONG", attr.caption, static_cast<int>(sizeof(CsServerBlock{}.server_model) - 1));
            return false;
        }
        // The word VAX is accepted by itself, in capitals, besides the models of the two tables.
        if (text == "VAX" || apply_table_has(dec_hsc_info, no_dec_hsc, text) ||
            apply_table_has(dec_disk_server, no_dec_disk_server, text))
            return true;
        LibMessage("UNKNOWN_SERVER_TYPE", text.c_str());
        return false;
    case VW_ATTR_BROUTER_TYPE:
        if (VwBrouterTypeOfText(text)) return true;
        LibMessage("UNKNOWN_BROUTER", text.c_str());
        return false;
    case VW_ATTR_BROUTER_MODEL:
        if (LibEncodeBrouter(text.c_str())) return true;
        LibMessage("UNKNOWN_BROUTER", text.c_str());
        return false;
    case VW_ATTR_ADAPTER_MODEL: {
        const int bus = apply_adapter_bus(stats);
        if (LibEncodeAdapterType(text.c_str(), bus)) return true;
        apply_unknown_adapter(bus);
        return false;
    }
    case VW_ATTR_SSERVER_TYPE:
        if (LibEncodeServerType(buffer.data())) return true;
        LibMessage("UNKNOWN_SSTYPE", text.c_str());
        return false;
    case VW_ATTR_DISKSET_TYPE: {
        const int type = LibEncodeDiskSetType(text.c_str());
        const CsDiskBlock *block = VwStatsDisksetBlock(stats->record, stats->kind);
        const CsDiskBlock *own = top && top->device_code == CS_DEV_DISK ? top->Disk() : nullptr;
        // Keeping the present type is accepted without asking CanChangeDisksetType.
        if (block && type == block->diskset_type) return true;
        // The member figure is -1 for a disk that belongs to another disk's set, 0 for a record
        // that is no disk, and otherwise the disk's own diskset_size.
        const int members = own ? (VwStatsDisksetMaster(top) ? -1 : own->diskset_size) : 0;
        return CanChangeDisksetType(type, members) != 0;
    }
    case VW_ATTR_NODE:
        if (cur_list && CsFind(cur_list->nodes, text.c_str())) return true;
        LibMessage("PINVDSTRING", name, attr.caption);
        return false;
    case VW_ATTR_DISK_TYPE:
        if (LibFindDiskInDatabase(text.c_str(), 0)) return true;
        LibMessage("UNKNOWN_DISK", text.c_str());
        return false;
    case VW_ATTR_SERVICE_TIME:
        // A service time must be above zero, while the transfer size and read fraction below may
        // be zero.
        if (apply_real(text, &value) && value > 0.0) return true;
        LibMessage("PINVDINP", name, attr.caption, "positive float");
        return false;
    case VW_ATTR_XFER_SIZE:
    case VW_ATTR_READ_FRACTION:
        // The upper limit holds for the read fraction alone: 0.25 and 1 pass and 1.5 is refused,
        // but a transfer size of 1.5 is fine.
        if (apply_real(text, &value) && value >= 0.0 &&
            (attr.attr_kind != VW_ATTR_READ_FRACTION || value <= 1.0))
            return true;
        LibMessage("PINVDINP", name, attr.caption, "positive float");
        return false;
    case VW_ATTR_USERS:
        if (!LibValidFloat(buffer.data())) {
            LibMessage("PINVDINP", name, attr.caption, "positive float");
            return false;
        }
        // A node that has no users at present is refused, so this row can change a user population
        // but not start one.
        if (node && node->node_users == 0.0) {
            LibMessage("CANT_ADD_USERS", name);
            return false;
        }
        return true;
    default: return true;
    }
}

// The field a real row of the record is stored in, or none.
double *apply_real_field(VwStatsObject *stats, int row) {
    // These rows must match the real rows that stats_row_stored in view_stats_items.cpp lets the
    // user edit. A row editable there but absent here would be accepted by apply_check and then
    // stored nowhere. Row 51 is an integer and is written in apply_commit.
    if (CsNode *node = apply_node(stats)) {
        switch (row) {
        case 32: return &node->total_memory;
        case 33: return &node->paged_memory;
        case 59: return &node->buffer_cache_size;
        default: return nullptr;
        }
    }
    CsDeviceRecord *top = VwStatsListRecord(stats->record, stats->kind);
    if (!top) return nullptr;
    if (top->device_code == CS_DEV_NET && top->Net()) {
        switch (row) {
        case 52: return &top->Net()->traffic;
        case 53: return &top->Net()->speed;
        case 54: return &top->Net()->threshold;
        case 62: return &top->Net()->length;
        default: return nullptr;
        }
    }
    if (top->device_code == CS_DEV_DISK && top->Disk() && row == 43) return &top->Disk()->io.pf_io_size;
    return nullptr;
}

// Renames the record and the objects showing it.
void apply_rename(VwStatsObject *stats, const std::string &text) {
    LibStorageRecord *record = stats->record;
    if (!record->name || text == record->name) return;
    // UpdateServerName needs the old name as well as the new one, so it runs before the copy
    // overwrites record->name.
    UpdateServerName(record->name, text.c_str());
    LibCopyText(record->name, CS_DEVICE_NAME_ROOM, text);
    VwObject *first = nullptr;
    if (VwKindIsNode(stats->kind))
        first = static_cast<CsNode *>(record)->view_object;
    else
        first = static_cast<CsDeviceRecord *>(record)->view_object;
    // One record can be drawn by several objects, chained through hier_next, and each one with a
    // label gets the new text. The label widget keeps its own copy of the string, so it is freed
    // right after the call.
    for (VwObject *o = first; o; o = o->hier_next)
        if (o->label) {
            XmString label = XmStringCreateLocalized(record->name);
            XtVaSetValues(o->label, XmNlabelString, label, nullptr);
            XmStringFree(label);
        }
}

// The serving server chosen in the menu for the disk.
void apply_serving_server(VwStatsObject *stats) {
    CsDeviceRecord *disk = VwStatsListRecord(stats->record, stats->kind);
    if (!disk || !optserver || !cur_list) return;
    // With the global scope, or no scope node, the choice is stored on the disk's own list record.
    // With a node in scope it is stored on that node's entry for the disk and points at that
    // node's entry for the server.
    if (vw_global_scope || !vw_scope_node) {
        disk->owner = optserver;
        return;
    }
    CsNode *node = vw_scope_node;
    int disk_made = 0, server_made = 0;
    CsNode *owner = node;
    auto *entry = static_cast<CsNodeDisk *>(LibAdd(&cur_list, &owner, CsHead(&node->disks), CsHead(&node->classes),
                                                   NODE_DISK_RECORD, disk->name, 0, node->os_type, &disk_made));
    // The first LibAdd got owner by address and may have changed it, so it is set again for the
    // second.
    owner = node;
    auto *server = static_cast<CsNodeServer *>(LibAdd(&cur_list, &owner, CsHead(&node->servers), nullptr,
                                                      NODE_SERVER_RECORD, optserver->name, 0, node->os_type,
                                                      &server_made));
    if (!entry || !server) return;
    // The node keeps the lengths of both lists in fields, which must follow whatever LibAdd has
    // just added.
    node->disk_entry_count = LibCount(node->disks);
    node->server_entry_count = LibCount(node->servers);
    if (disk_made && server_made)
        for (CsClass *cls = node->classes; cls; cls = cls->Next()) {
            CsEqualizeServers(&cls->servers, node->servers, 0);
            CsEqualizeDisks(&cls->disks, node->disks, 0, 0);
        }
    entry->owner = server;
}

// Expects text that apply_check has accepted: the numbers are converted here without a second
// test. Top and name are read again on each call, so a commit after a rename works with the new
// name.
void apply_commit(VwStatsObject *stats, VwStatsItem &item, const std::string &text) {
    const VwAttribute &attr = attribute_table[static_cast<std::size_t>(item.attribute)];
    CsNode *node = apply_node(stats);
    CsDeviceRecord *top = VwStatsListRecord(stats->record, stats->kind);
    const char *name = apply_name(stats);
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back('\0');
    SetConfigModified(1);
    report_model_ok = 0;
    switch (attr.attr_kind) {
    case VW_ATTR_INTEGER: {
        const int value = static_cast<int>(std::strtol(buffer.data(), nullptr, 10));
        if (item.attribute == 51 && top && top->device_code == CS_DEV_NET) top->Net()->attached_nodes = value;
        break;
    }
    case VW_ATTR_CHUNK:
        if (CsDiskBlock *block = VwStatsDisksetBlock(stats->record, stats->kind))
            block->chunk_size = static_cast<int>(std::strtol(buffer.data(), nullptr, 10));
        break;
    case VW_ATTR_REAL:
        if (double *field = apply_real_field(stats, item.attribute)) {
            double value = std::strtod(buffer.data(), nullptr);
            // Memory is shown divided by 2048 in VwStatsValueText, so it is multiplied here: 64
            // typed is stored as 131072 and shown as 64.000 again. The two factors must stay
            // equal.
            if (item.attribute == 32 || item.attribute == 33) value *= 2048.0;
            *field = value;
        }
        break;
    case VW_ATTR_NAME:
        if (item.attribute == 0) apply_rename(stats, text);
        break;
    case VW_ATTR_TEXT:
        if (item.attribute == 4 && node) LibCopyText(node->os_version, sizeof node->os_version, text);
        break;
    case VW_ATTR_OS: LibMotifValidOS(node, text.c_str()); break;
    case VW_ATTR_CPU_MODEL: {
        if (!node) break;
        // The OS row, applied before this one, may have changed the node's
        // system: the model it had belongs to the system it was measured on.
        const int os = node->os_type;
        // CsChangeCpuModel must see the node with the system its old model index belongs to, and
        // it gets the new system as an argument. The old code is therefore put back for the call,
        // and the new one is set again right after it.
        node->os_type = apply_os_before;
        const int model = apply_cpu_model_id(os, text);
        CsChangeCpuModel(node, model < 0 ? 0 : model, os);
        node->os_type = os;
        const int maximum = CsCpuCountLimit(os, model < 0 ? 0 : model);
        // A node with 8 CPUs whose new model allows 4 is cut to 4. A count the user typed is
        // applied after this, in its own row, and was already checked against the new model.
        if (node->ncpu > maximum) {
            node->ncpu = maximum;
            // The count shown follows unless the user chose one too.
            if (VwStatsItem *count = apply_row_item(stats, 6); count && !count->changed) {
                count->text = std::to_string(maximum);
            }
        }
        break;
    }
    case VW_ATTR_CPU_COUNT:
        // LibMotifValidMaxCpu finds its node through the global stats_obj, not through the stats
        // passed here, so the window being applied has to be that one. The same holds for
        // VwMotifValidateBrType below.
        if (node) LibMotifValidMaxCpu(&item, text.c_str());
        break;
    case VW_ATTR_CONTROLLER: {
        std::string server_name = top ? top->name : name;
        LibValidDiskServerType(server_name, text.c_str());
        break;
    }
    case VW_ATTR_BROUTER_TYPE: VwMotifValidateBrType(text.c_str(), &item); break;
    case VW_ATTR_BROUTER_MODEL:
        if (top && top->device_code == CS_DEV_BROUTER) top->Brouter()->brouter_model = LibEncodeBrouter(text.c_str());
        break;
    case VW_ATTR_ADAPTER_MODEL:
        if (top && top->device_code == CS_DEV_ADAPTER)
            top->Adapter()->adapter_type = LibEncodeAdapterType(text.c_str(), apply_adapter_bus(stats));
        break;
    case VW_ATTR_SSERVER_TYPE:
        if (top && top->device_code == CS_DEV_SSERVER) top->Call()->sserver_type = LibEncodeServerType(buffer.data());
        break;
    case VW_ATTR_DISKSET_TYPE:
        // For a member of a disk set the block returned is the master's, so the type changes for
        // the whole set.
        if (CsDiskBlock *block = VwStatsDisksetBlock(stats->record, stats->kind))
            block->diskset_type = LibEncodeDiskSetType(text.c_str());
        break;
    case VW_ATTR_DISK_TYPE: {
        if (!top || top->device_code != CS_DEV_DISK) break;
        const int type = LibFindDiskInDatabase(text.c_str(), 0);
        if (!LibHaveBaseModel(0)) {
            // Without a base model the service time is read while the old type is in place and
            // handed back once the new type is set. Swapping these steps would read the time under
            // the wrong type.
            const double time = CsGetDiskServ(top, cur_list ? cur_list->disks : nullptr);
            top->Disk()->disk_type = type;
            CsInternalizeDiskServ(time, top);
        } else {
            top->Disk()->disk_type = type;
        }
        // A disk that has members also hands its new type to LibSetDiskTypeFromMaster.
        if (CsDiskMembers(top)) LibSetDiskTypeFromMaster(top, type);
        break;
    }
    case VW_ATTR_SERVING_SERVER: apply_serving_server(stats); break;
    case VW_ATTR_SERVICE_TIME: LibAdjustDiskServ(std::strtod(buffer.data(), nullptr), name); break;
    case VW_ATTR_USERS:
        if (node) CsDistributeUsers(node, std::strtod(buffer.data(), nullptr));
        break;
    case VW_ATTR_XFER_SIZE:
        if (top && top->device_code == CS_DEV_DISK)
            LibAdjustIOSize(std::strtod(buffer.data(), nullptr), top->Io()->io_size, name);
        break;
    case VW_ATTR_READ_FRACTION:
        if (top && top->device_code == CS_DEV_DISK)
            LibAdjustReadIO(std::strtod(buffer.data(), nullptr), top->Io()->read_fraction, name);
        break;
    default: break;
    }
}

// State 1 is what VwBuildStatsItems gives to a value row that may be edited; captions, headings
// and separators have state 0 and are passed over.
bool apply_editable(const VwStatsItem &item) {
    return item.state == 1 &&
           (item.item_type == VW_ITEM_TEXT || item.item_type == VW_ITEM_OPTION || item.item_type == VW_ITEM_TYPE_BUTTON);
}

}  // namespace

// Case and outer blanks do not matter and a prefix is enough. Empty text is refused first, because
// a comparison over zero characters would match the first type.
int VwBrouterTypeOfText(const std::string &text) {
    const std::string upper = apply_upper(apply_trimmed(text));
    if (upper.empty()) return 0;
    for (const BrouterType &type : kBrouterTypes)
        if (std::strncmp(type.name, upper.c_str(), upper.size()) == 0) return type.code;
    return 0;
}

// With a null node this is a pure check. It sets the system alone; the CPU model is converted in
// the model row of apply_commit.
int LibMotifValidOS(CsNode *node, const char *text) {
    const int code = VwOsCodeOfName(text);
    if (code <= 0) {
        LibMessage("UNKNOWN_OS", text ? text : "");
        return 0;
    }
    if (node) node->os_type = code;
    return 1;
}

// Accepts everything; the length limit is kept by apply_check.
int LibMotifValidOSVersion(VwStatsItem *, const char *) { return 1; }

int LibMotifValidMaxCpu(VwStatsItem *item, const char *text) {
    CsNode *node = apply_node(&stats_obj);
    if (!node || !text) return 0;
    const char *model = nullptr;
    LibGetCpuDbData(node->os_type, node->cpu_model, CPUDB_MODEL, &model);
    std::vector<char> buffer(text, text + std::strlen(text) + 1);
    if (!LibValidMaxCpu(buffer.data(), model ? model : "", node->os_type)) return 0;
    node->ncpu = static_cast<int>(std::strtol(buffer.data(), nullptr, 10));
    // The item gets the number as stored, so an accepted "04" is then shown as "4".
    if (item) item->text = std::to_string(node->ncpu);
    return 1;
}

int VwMotifValidateBrType(const char *text, VwStatsItem *item) {
    CsDeviceRecord *record = VwStatsListRecord(stats_obj.record, stats_obj.kind);
    const int code = VwBrouterTypeOfText(text ? text : "");
    if (!code) {
        LibMessage("UNKNOWN_BROUTER", text ? text : "");
        return 0;
    }
    // The item shows the typed text in capitals, not the full type name: "bro" becomes "BRO". Text
    // cannot be null here, since null gave code 0 and returned above.
    if (item) item->text = apply_upper(apply_trimmed(text));
    if (record && cur_list && record->device_code == CS_DEV_BROUTER) {
        // Changing the type resets adapter_type to 0 on each adapter attached to this record.
        for (CsAdapter *a = cur_list->adapters; a; a = a->Next())
            if (a->attach == record && a->Adapter()) a->Adapter()->adapter_type = 0;
        record->Brouter()->brouter_type = code;
    }
    return 1;
}

int VwMotifValidateNetType(const char *text, VwStatsItem *item) {
    static const std::pair<const char *, int> types[] = {{"CI", LIB_NET_CI},     {"DSSI", LIB_NET_DSSI},
                                                         {"SCSI", LIB_NET_SCSI}, {"MC", LIB_NET_MC},
                                                         {"GSMI", LIB_NET_GSMI}, {"FC", LIB_NET_FC}};
    // The trimmed text has to equal a whole name, in any case: "scsi" is accepted and "SCS" is
    // not, unlike the prefixes of VwBrouterTypeOfText.
    const std::string upper = apply_upper(apply_trimmed(text ? text : ""));
    int type = 0;
    for (auto [name, code] : types)
        if (upper == name) type = code;
    if (!type) {
        LibMessage("UNKNOWN_NET_TYPE", text ? text : "");
        return 0;
    }
    CsDeviceRecord *net = VwStatsListRecord(stats_obj.record, stats_obj.kind);
    if (!net || net->device_code != CS_DEV_NET) return 0;
    // The bus change is made while net_type still holds the old type; the new one is written
    // afterwards.
    LibChangeBusType(net, type);
    net->Net()->net_type = type;
    // The drawn object's kind follows the net type, so it is mapped anew when the current object
    // shows this record.
    if (current_object && current_object->model == stats_obj.record) current_object->kind = VwMapOstrelNetToGUI(type);
    if (item) item->text = upper;
    return 1;
}

// Works in three passes: gather the changed texts, check each of them, then commit. A return of 0
// comes before the first commit; having nothing to change gives 1. The changed flags are not
// cleared here.
int VwApplyStatsItems(VwStatsObject *stats) {
    if (!stats || !stats->record) return 0;
    std::vector<std::pair<VwStatsItem *, std::string>> changes;
    for (VwStatsItem &item : stats->items) {
        if (!apply_editable(item) || !item.changed) continue;
        const std::string text = apply_trimmed(item.text);
        if (text.empty()) {
            apply_focus(item);
            LibMessage("INVLD_INPUT", text.c_str());
            return 0;
        }
        changes.emplace_back(&item, text);
    }
    for (auto &[item, text] : changes)
        if (!apply_check(stats, *item, text)) {
            apply_focus(*item);
            return 0;
        }
    const CsNode *node = apply_node(stats);
    // Must be saved before the commits, because the OS row overwrites os_type and the CPU model
    // row still needs the old value.
    apply_os_before = node ? node->os_type : 0;
    // Commits run in list order, which VwBuildStatsItems keeps by row: name, then OS (row 3), CPU
    // model (row 5) and CPU count (row 6). The model commit relies on the new OS being set, and
    // the count commit on the new model.
    for (auto &[item, text] : changes) apply_commit(stats, *item, text);
    return 1;
}
