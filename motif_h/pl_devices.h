// The devices of a measured node whose type the data does not give: the
// rows the device form lists, a chosen type applied to the model, and the
// device type records appended to the node's MERG file. No X here: the
// MERG layout's names meet Xlib's macros otherwise.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct CsNode;

// The device classes of the device type records and their kind codes, in
// table order; the names end with a null and the codes with -1.
extern const char *const dev_type[];
extern const int dev_const[];
// The kind code of a device class, -1 for a class not in the table.
int unkdevClassCode(std::string_view device_class);
// The adapter class of a bus kind ("SCSIAdapter" for 6), null for a bus
// whose adapters are not listed.
const char *unkdevAdapterClass(int net_type);

// One row of the device list: Name, Device Class, Vendor, Type.
struct UnkdevRow {
    std::string name, device_class;
    std::string vendor = "Unknown", type = "Unknown";
};
// The node's devices without a known type: the CPU, disk servers, disks,
// then adapters.
std::vector<UnkdevRow> unkdevListDevices(const CsNode *node);
// The kind code that selected rows share; -1 (after DEVICE_CLASS_SELECT)
// when their classes differ or nothing is selected.
int unkdevSelectionCode(const std::vector<UnkdevRow> &rows, const std::vector<int> &selected);
// Applies the chosen vendor and type (a type list item: the text before
// " -- ") to the device of the row on the node by the kind code. True when
// applied: the row then shows the vendor and the type found. False after
// WQH_UNKNOWN_DEV when the databases lack the type.
bool unkdevApplyType(CsNode *node, UnkdevRow &row, int code, std::string_view vendor, std::string_view type);
// Appends the rows whose four cells are filled and whose type is known to
// the MERG file as device type records, after the declaration when
// `declare` is set. The file is written anew, whole or not at all: 1 after
// UPDATED_MERG, 0 after NOWRITE with the file as it was.
int unkdevAppendRecords(const std::string &path, const std::vector<UnkdevRow> &rows, bool declare);
