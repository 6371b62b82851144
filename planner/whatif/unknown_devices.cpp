// The devices of a node whose type the measured data does not give: which
// are listed, how a chosen vendor and type are applied to the model, and
// the device type records appended to the node's MERG file.
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "cs_model.h"
#include "di_merg_layout.h"
#include "di_reduce.h"
#include "di_refdb.h"
#include "lib_message.h"
#include "lib_wholefile.h"
#include "pl_devices.h"

// Runs parallel to dev_const: the same index gives the class name and its code, so entries must be
// added or moved in both. "SCSIAdapter" is at index 6 and its code is 11. The null ends the search
// in unkdevClassCode.
const char *const dev_type[] = {"CPU",          "DISK",        "HSC",          "CIAdapter", "DSSIAdapter",
                                "ETHERNETAdapter", "SCSIAdapter", "MCAdapter", "FCAdapter", nullptr};
const int dev_const[] = {1, 3, 2, 5, 6, 9, 11, 10, 14, -1};

namespace {

// Selects the layout of the appended records and is written as the first field of each.
constexpr int kUnkdevRecordType = 36;

std::string unkdev_upper(std::string_view text) {
    std::string out(text);
    for (char &c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// An entry without its own name takes that of the record it links to, and an empty string when
// that has none either. Rows are listed under this name and found again by it, so both sides have
// to use this function.
const char *unkdev_name(const CsDeviceRecord *entry) {
    if (entry->name && *entry->name) return entry->name;
    const auto *top = static_cast<const CsDeviceRecord *>(entry->link);
    return top && top->name ? top->name : "";
}

// The list-level record of the node's entry named so, or null.
CsDeviceRecord *unkdev_device(CsDeviceRecord *entries, const std::string &name) {
    // The first match wins. The linked record is returned when there is one, because that is where
    // unkdevListDevices looks for the missing type.
    for (CsDeviceRecord *entry = entries; entry; entry = entry->Next())
        if (name == unkdev_name(entry)) return entry->link ? static_cast<CsDeviceRecord *>(entry->link) : entry;
    return nullptr;
}

// An adapter's bus is the type of the net it is attached to. 0 stands for no adapter, no
// attachment or one that is not a net; unkdevAdapterClass has no class for it.
int unkdev_bus_of(const CsDeviceRecord *adapter) {
    const auto *net = static_cast<const CsDeviceRecord *>(adapter ? adapter->attach : nullptr);
    return net && net->Net() ? net->Net()->net_type : 0;
}

template <std::size_t N>
void unkdev_copy(char (&room)[N], std::string_view text) {
    // The length is passed as precision because a view need not end in a null. Text longer than
    // the array is cut to N - 1 characters and terminated.
    std::snprintf(room, N, "%.*s", static_cast<int>(text.size()), text.data());
}

// The text as found first, else its upper-case form; 0 when neither is.
template <typename Lookup>
int unkdev_lookup(std::string &type, Lookup lookup) {
    // Lookups report success with a number above 0. On an upper-case match the caller's text is
    // changed too, so the spelling that was found is the one later stored and shown.
    if (const int found = lookup(type); found > 0) return found;
    const std::string upper = unkdev_upper(type);
    if (const int found = lookup(upper); found > 0) {
        type = upper;
        return found;
    }
    return 0;
}

}  // namespace

int unkdevClassCode(std::string_view device_class) {
    for (int i = 0; dev_type[i]; ++i)
        if (device_class == dev_type[i]) return dev_const[i];
    // Also the answer for a class that is not in the table, so callers have to test for a negative
    // code.
    return -1;
}

const char *unkdevAdapterClass(int net_type) {
    switch (net_type) {
    case 1: return "CIAdapter";
    case 2: return "DSSIAdapter";
    case 4:
    case 7: return "ETHERNETAdapter";
    case 6: return "SCSIAdapter";
    case 9: return "MCAdapter";
    case 11: return "FCAdapter";
    default: return nullptr;
    }
}

// Lists the CPU first, then servers, disks and adapters, each in list order. A null node gives an
// empty list.
std::vector<UnkdevRow> unkdevListDevices(const CsNode *node) {
    std::vector<UnkdevRow> rows;
    if (!node) return rows;
    if (node->cpu_model == 0) rows.push_back({node->name ? node->name : "", "CPU"});
    for (CsDeviceRecord *entry = node->servers; entry; entry = entry->Next()) {
        const auto *server = static_cast<const CsDeviceRecord *>(entry->link ? entry->link : entry);
        if (server->Server() && server->Server()->server_model[0] == '\0') rows.push_back({unkdev_name(entry), "HSC"});
    }
    for (CsDeviceRecord *entry = node->disks; entry; entry = entry->Next()) {
        const auto *disk = static_cast<const CsDeviceRecord *>(entry->link ? entry->link : entry);
        if (disk->Disk() && disk->Disk()->disk_type < 1) rows.push_back({unkdev_name(entry), "DISK"});
    }
    for (CsDeviceRecord *entry = node->adapters; entry; entry = entry->Next()) {
        const auto *adapter = static_cast<const CsDeviceRecord *>(entry->link ? entry->link : entry);
        const char *cls = unkdevAdapterClass(unkdev_bus_of(adapter));
        // Adapters on a bus without a class name are left out even if their type is missing, since
        // there would be no code to look one up with.
        if (cls && adapter->Adapter() && adapter->Adapter()->adapter_type < 1) rows.push_back({unkdev_name(entry), cls});
    }
    return rows;
}

// Gives the code of the one class the selected rows share. Rows outside the list are passed over.
// Nothing selected gives -1 silently, while a mix such as DISK, DISK, HSC gives the message at the
// third row and -1.
int unkdevSelectionCode(const std::vector<UnkdevRow> &rows, const std::vector<int> &selected) {
    std::string cls;
    for (const int row : selected) {
        if (row < 0 || row >= static_cast<int>(rows.size())) continue;
        const std::string &mine = rows[static_cast<std::size_t>(row)].device_class;
        if (cls.empty()) {
            cls = mine;
        } else if (mine != cls) {
            LibMessage("DEVICE_CLASS_SELECT");
            return -1;
        }
    }
    return cls.empty() ? -1 : unkdevClassCode(cls);
}

// Changes the model first and the row last, so a false return leaves the row's vendor and type as
// they were.
bool unkdevApplyType(CsNode *node, UnkdevRow &row, int code, std::string_view vendor, std::string_view chosen) {
    if (!node) return false;
    // List items may carry a description after " -- ": "X1 -- small" becomes "X1". Without the
    // separator the whole text is kept.
    std::string type(chosen.substr(0, chosen.find(" -- ")));
    const std::string vendor_text(vendor);
    switch (code) {
    case 1: {
        const int model = unkdev_lookup(type, [&](const std::string &t) {
            return LibGetCpuModel(node->os_version, t.c_str(), -1, node->name, node->os_type);
        });
        if (model < 1) {
            LibMessage("WQH_UNKNOWN_DEV", "CPU", type.c_str());
            return false;
        }
        // The CPU row stands for the node itself, so row.name is not looked up.
        CsChangeCpuModel(node, model);
        LibMessage("WQH_DEV_DEFINED", "CPU", node->name, vendor_text.c_str(), type.c_str());
        break;
    }
    case 2: {
        CsDeviceRecord *server = unkdev_device(node->servers, row.name);
        if (!server || !server->Server()) return false;
        // Server models are kept as text and not looked up in a database, so there is no unknown
        // device message in this case.
        unkdev_copy(server->Server()->server_model, type);
        unkdev_copy(server->Server()->vendor, vendor_text);
        LibMessage("WQH_DEV_DEFINED", "HSC", row.name.c_str(), vendor_text.c_str(), type.c_str());
        break;
    }
    case 3: {
        CsDeviceRecord *disk = unkdev_device(node->disks, row.name);
        if (!disk || !disk->Disk()) return false;
        const int model = unkdev_lookup(type, [](const std::string &t) { return LibGetDiskID(t.c_str()); });
        if (model < 1) {
            LibMessage("WQH_UNKNOWN_DEV", "Disk", type.c_str());
            return false;
        }
        // The database's own spelling of the model is what is shown and
        // written, whatever case it was typed in.
        if (const char *known = LibGetDiskType(model)) type = known;
        // The service value is read while the old type is still in place and internalized after
        // the new one is set. Moving either call past the type change would convert it under the
        // wrong type.
        const double service = CsGetDiskServ(disk, cur_list ? cur_list->disks : nullptr);
        disk->Disk()->disk_type = model;
        unkdev_copy(disk->Disk()->vendor, vendor_text);
        CsInternalizeDiskServ(service, disk);
        LibMessage("WQH_DEV_DEFINED", "DISK", row.name.c_str(), vendor_text.c_str(), type.c_str());
        break;
    }
    default: {
        // The second test is needed because an unknown class has code -1, which would equal a code
        // of -1. Adapter codes start above 3.
        if (unkdevClassCode(row.device_class) != code || code < 4) return false;
        CsDeviceRecord *adapter = unkdev_device(node->adapters, row.name);
        if (!adapter || !adapter->Adapter()) return false;
        // The type is looked up for the adapter's own bus, so a type that exists only for another
        // bus can be refused as unknown.
        const int bus = unkdev_bus_of(adapter);
        const int model = unkdev_lookup(type, [bus](const std::string &t) { return LibEncodeAdapterType(t.c_str(), bus); });
        if (model < 1) {
            LibMessage("WQH_UNKNOWN_DEV", "Adapter", type.c_str());
            return false;
        }
        adapter->Adapter()->adapter_type = model;
        unkdev_copy(adapter->Adapter()->vendor, vendor_text);
        LibMessage("WQH_DEV_DEFINED", "Adapter", row.name.c_str(), vendor_text.c_str(), type.c_str());
        break;
    }
    }
    row.vendor = vendor_text;
    row.type = type;
    return true;
}

// Writes the old text, the descriptor if asked for and one record per complete row through
// LibWholeFile, and commits only when every write succeeded. Returns 1 on success, or 0 after the
// NOWRITE message.
int unkdevAppendRecords(const std::string &path, const std::vector<UnkdevRow> &rows, bool declare) {
    const MergLayout *layout = MergLayoutOf(kUnkdevRecordType);
    std::ifstream in(path, std::ios::binary);
    struct stat info {};
    if (!layout || !in || ::stat(path.c_str(), &info) != 0) {
        LibMessage("NOWRITE", path.c_str());
        return 0;
    }
    std::ostringstream old;
    old << in.rdbuf();
    std::string text = old.str();
    // Without this the first appended record would run on from an unfinished last line.
    if (!text.empty() && text.back() != '\n') text += '\n';

    LibWholeFile out;
    // The file's present permission bits are handed on to the new one.
    bool ok = out.Open(path, static_cast<int>(info.st_mode & 07777)) && out.Write(text);
    if (ok && declare) {
        const std::vector<int> ids = layout->declared_ids();
        ok = ascWriteDescriptorRecord(out.file(), kUnkdevRecordType, ids.data(), static_cast<int>(ids.size())) == 1;
    }
    for (const UnkdevRow &row : rows) {
        if (!ok) break;
        // Rows still without a vendor or type, or whose type begins with "Unknown", are skipped
        // without failing the append.
        if (row.name.empty() || row.device_class.empty() || row.vendor.empty() || row.type.empty() ||
            row.type.compare(0, 7, "Unknown") == 0)
            continue;
        std::string line = std::to_string(kUnkdevRecordType);
        // Fields follow the declared order, the same ids the descriptor is written with. An id
        // with no value here still gets its separator, so later fields keep their place: ids 950,
        // 952, 954 would give 36~name~~type.
        for (const int id : layout->declared_ids()) {
            const std::string *value = id == 950   ? &row.name
                                       : id == 951 ? &row.device_class
                                       : id == 953 ? &row.vendor
                                       : id == 954 ? &row.type
                                                   : nullptr;
            line += '~';
            if (value) line += DiMergText(value->c_str());
        }
        ok = out.Write(line + "\n");
    }
    if (!ok || !out.Commit()) {
        LibMessage("NOWRITE", path.c_str());
        return 0;
    }
    LibMessage("UPDATED_MERG", path.c_str());
    return 1;
}
