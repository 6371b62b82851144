// The Device Statistics window without its widgets: the attribute rows, the
// views' default masks, the mask a record is shown with, the items built
// from a mask and the texts each row shows for a record.
#include <cstdio>
#include <cstring>
#include <string>

#include "cs_model.h"
#include "cs_model_input.h"
#include "di_refdb.h"
#include "lib_codes.h"
#include "pl_view.h"
#include "view_stats_private.h"

namespace {

using V = VwValidator;

// Rows 0..95: caption, kind, validator.
constexpr std::array<VwAttribute, VW_ATTRIBUTES> make_attributes() {
    std::array<VwAttribute, VW_ATTRIBUTES> t{};
    // Rows without an entry below keep an empty caption and the real kind, so VwStatsValueText
    // shows them as "0.000" where it has no case for them.
    for (auto &a : t) a = {"", VW_ATTR_REAL, V::none};
    // The index is the row number used by the masks, by the switches of VwStatsValueText and by
    // the apply code, so a row cannot be moved here alone. The kind, not the caption, tells rows
    // apart: five rows are captioned "Type".
    t[0] = {"Name", VW_ATTR_NAME, V::none};
    t[2] = {"Comment", VW_ATTR_TEXT, V::none};
    t[3] = {"OS", VW_ATTR_OS, V::os};
    t[4] = {"OS Version", VW_ATTR_TEXT, V::os_version};
    t[5] = {"CPU Model", VW_ATTR_CPU_MODEL, V::none};
    t[6] = {"Number Of CPUs", VW_ATTR_CPU_COUNT, V::max_cpu};
    t[7] = {"Type", VW_ATTR_CONTROLLER, V::disk_server_type};
    t[8] = {"Type", VW_ATTR_NET_TYPE, V::none};
    t[9] = {"Type", VW_ATTR_BROUTER_TYPE, V::none};
    t[10] = {"Brouter Model", VW_ATTR_BROUTER_MODEL, V::none};
    t[11] = {"Adapter Model", VW_ATTR_ADAPTER_MODEL, V::none};
    t[12] = {"Type", VW_ATTR_SSERVER_TYPE, V::none};
    t[13] = {"Diskset Type", VW_ATTR_DISKSET_TYPE, V::none};
    t[14] = {"Type", VW_ATTR_DISK_TYPE, V::none};
    t[15] = {"Node View", VW_ATTR_NODE_VIEW, V::none};
    t[16] = {"Mscp Servers", VW_ATTR_SERVING_SERVER, V::none};
    t[17] = {"CPU Model", VW_ATTR_PC_MODEL, V::none};
    t[18] = {"Vendor", VW_ATTR_VENDOR, V::none};
    t[32] = {"Memory Size (MB)", VW_ATTR_REAL, V::none};
    t[33] = {"Paged Memory", VW_ATTR_REAL, V::none};
    t[34] = {"Number Of Users", VW_ATTR_USERS, V::none};
    t[35] = {"Server", VW_ATTR_REAL, V::none};
    t[36] = {"Sync Visits", VW_ATTR_REAL, V::none};
    t[37] = {"TX Packet Size (KB)", VW_ATTR_REAL, V::none};
    t[38] = {"Async Visits", VW_ATTR_REAL, V::none};
    t[39] = {"RX Packet Size (KB)", VW_ATTR_REAL, V::none};
    t[40] = {"Visit", VW_ATTR_REAL, V::none};
    t[41] = {"Pf Visit", VW_ATTR_REAL, V::none};
    t[42] = {"Xfer Size (blks)", VW_ATTR_XFER_SIZE, V::none};
    t[43] = {"Pf Xfer Size (blks)", VW_ATTR_REAL, V::none};
    t[44] = {"Cache Hit (%)", VW_ATTR_REAL, V::none};
    t[45] = {"Serv Time (ms)", VW_ATTR_SERVICE_TIME, V::none};
    t[46] = {"Read I/O Fraction", VW_ATTR_READ_FRACTION, V::none};
    t[47] = {"PF Util (%)", VW_ATTR_REAL, V::none};
    t[48] = {"Driver", VW_ATTR_NAME, V::none};
    t[49] = {"Packet Size (KB)", VW_ATTR_REAL, V::none};
    t[50] = {"Arr Rate (/sec)", VW_ATTR_REAL, V::none};
    t[51] = {"Total Nodes", VW_ATTR_INTEGER, V::none};
    t[52] = {"Base Load (Mb/sec)", VW_ATTR_REAL, V::none};
    t[53] = {"Bandwidth (Mb/sec)", VW_ATTR_REAL, V::none};
    t[54] = {"Threshold (%)", VW_ATTR_REAL, V::none};
    t[55] = {"Packet Rate (/sec)", VW_ATTR_REAL, V::none};
    t[56] = {"Mpl", VW_ATTR_REAL, V::none};
    t[57] = {"Class", VW_ATTR_CLASS, V::none};
    t[58] = {"Node", VW_ATTR_NODE, V::none};
    t[59] = {"Buffer Size (blks)", VW_ATTR_REAL, V::none};
    t[60] = {"Chunk Size (blks)", VW_ATTR_CHUNK, V::none};
    t[61] = {"Cache hit (%)", VW_ATTR_REAL, V::none};
    t[62] = {"Wire Length (km)", VW_ATTR_REAL, V::none};
    t[64] = {"Utilization (%)", VW_ATTR_REAL, V::none};
    t[65] = {"Q length", VW_ATTR_REAL, V::none};
    t[66] = {"Throughput (/sec)", VW_ATTR_REAL, V::none};
    t[67] = {"Response (ms)", VW_ATTR_REAL, V::none};
    t[68] = {"Wait (ms)", VW_ATTR_REAL, V::none};
    t[69] = {"IO_util", VW_ATTR_REAL, V::none};
    t[70] = {"True I/O Rate", VW_ATTR_REAL, V::none};
    t[71] = {"Hard Pf Rate", VW_ATTR_REAL, V::none};
    t[72] = {"Soft Pf Rate", VW_ATTR_REAL, V::none};
    t[73] = {"Memory Util (%)", VW_ATTR_REAL, V::none};
    t[74] = {"Channel Util (%)", VW_ATTR_REAL, V::none};
    t[75] = {"PF Util (%)", VW_ATTR_REAL, V::none};
    return t;
}

// A mask of rows and of row ranges (a pair {a, -b} stands for a..b).
constexpr VwMask rows(std::initializer_list<int> list) {
    // Row r is bit r % 32 of word r / 32. For {0, 3, -6} the entry 3 sets bit 3 and -6 then fills
    // 4 to 6, which gives 0x79 in the first word. Row 34 is bit 2 of the second word.
    VwMask m{};
    int last = -1;
    for (int r : list) {
        if (r < 0) {
            for (int i = last + 1; i <= -r; ++i) m[static_cast<std::size_t>(i / 32)] |= 1u << (i % 32);
        } else {
            m[static_cast<std::size_t>(r / 32)] |= 1u << (r % 32);
        }
        // Remembers the row last reached, so a negative entry starts just after the entry before
        // it. Row 0 cannot be the end of a range, because it has no negative form.
        last = r < 0 ? -r : r;
    }
    return m;
}

constexpr VwMask kNone{};
// Differs from kNetsSystem by row 54, the threshold, alone.
constexpr VwMask kNetsNetwork = rows({0, 8, 51, -54, 62, 64, -68});
constexpr VwMask kNetsSystem = rows({0, 8, 51, -53, 62, 64, -68});
constexpr VwMask kNetsIo = rows({0, 51, -53, 62});
constexpr VwMask kNodesNet = rows({0, 3, -6, 32, 34, 59, 64, -67, 73});
constexpr VwMask kNodesIo = rows({0, 3, -6, 69, -72});
constexpr VwMask kHscNetwork = rows({0, 7});
constexpr VwMask kHscOther = rows({0, 7, 64, -68});
constexpr VwMask kBrouters = rows({0, 10, 55});
constexpr VwMask kDisks = rows({0, 13, -16, 42, 43, 45, 46, 60, 64, -68, 74, 75});
constexpr VwMask kAdapters = rows({0, 11, 64, -67});
constexpr VwMask kPcGroups = rows({0, 17, 34, 66, 67});

// Compares addresses, not names, so a different record with the same name does not count as being
// in the list.
bool stats_in_list(const LibStorageRecord *record, const LibStorageRecord *first) {
    for (const LibStorageRecord *r = first; r; r = r->next)
        if (r == record) return true;
    return false;
}

// snprintf cuts a very long number to the 63 characters the buffer can hold instead of writing
// past it.
std::string stats_format(const char *format, double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

std::string stats_int(int value) { return std::to_string(value); }

}  // namespace

const std::array<VwAttribute, VW_ATTRIBUTES> attribute_table = make_attributes();

// Indexed by view number less one, then by mask group: nets 0, nodes 1, HSCs 2, bridges and
// routers 3, disks and tapes 4, adapters 5, PC groups 6. The order must agree with
// VwMaskGroupOfKind and stats_mask_rule. The fourth view shows no rows by default.
const std::array<std::array<VwMask, VW_MASK_GROUPS>, VW_VIEWS> buttonmask_table = {{
    {kNetsNetwork, kNodesNet, kHscNetwork, kBrouters, kNone, kNone, kPcGroups},
    {kNetsSystem, kNodesNet, kHscOther, rows({0}), kNone, kAdapters, kNone},
    {kNetsIo, kNodesIo, kHscOther, kNone, kDisks, kAdapters, kNone},
    {kNone, kNone, kNone, kNone, kNone, kNone, kNone},
    {kNetsIo, kNodesIo, kHscOther, kNone, kDisks, rows({0, 11}), kNone},
}};

// Each name here must also stand in kOsNames with the same spelling, because VwOsMenuName finds
// the menu text by turning these names into codes.
const std::array<const char *, 14> vw_os_menu_names = {
    "OpenVMS IA64", "OpenVMS Alpha",     "OpenVMS VAX",        "IBM AIX", "HP Tru64 UNIX",    "HP-UX",
    "Linux",        "ESX",               "Sun Solaris",        "Sequent DYNIX/ptx", "Pyramid/SNI DC/OSx",
    "IRIX",         "Windows NT Alpha",  "Windows NT Intel"};

namespace {

struct OsName {
    const char *name;
    int code;
};
// Several names may share a code: "Digital Unix" gives 3, and code 3 is then shown as "HP Tru64
// UNIX", the one name for it in the menu. The comparison is exact, which is why both "Linux" and
// "LINUX" are listed; "linux" is unknown.
constexpr OsName kOsNames[] = {
    {"Digital Unix", 3},  {"Compaq Tru64 UNIX", 3}, {"HP Tru64 UNIX", 3},       {"OpenVMS Alpha", 4},
    {"OpenVMS IA64", 17}, {"OpenVMS VAX", 1},       {"IBM AIX", 8},             {"Linux", 16},
    {"LINUX", 16},        {"HP-UX", 9},             {"Sun Solaris", 11},        {"SunOS", 11},
    {"Sequent DYNIX/ptx", 12}, {"Pyramid/SNI DC/OSx", 13}, {"IRIX", 14},        {"Windows NT Alpha", 5},
    {"Windows NT Intel", 15}, {"ESX", 18},
};

}  // namespace

// Null gives -1 and an unknown name 0, so callers test for a result above zero.
int VwOsCodeOfName(const char *name) {
    if (!name) return -1;
    for (const OsName &os : kOsNames)
        if (std::strcmp(os.name, name) == 0) return os.code;
    return 0;
}

// Code 10 has no name in kOsNames and is shown as "Sun Solaris"; choosing that name again stores
// 11. A code without a menu name is shown as "OpenVMS Alpha", so the text alone does not prove the
// node's code.
const char *VwOsMenuName(int os_code) {
    if (os_code == 10) return "Sun Solaris";
    for (const char *name : vw_os_menu_names)
        if (VwOsCodeOfName(name) == os_code) return name;
    return "OpenVMS Alpha";
}

// Decides how a record pointer is cast all through the statistics code: to CsNode when true, to
// CsDeviceRecord when false. A new node kind missing here would have its record read with the
// wrong layout.
bool VwKindIsNode(int kind) {
    return kind == VW_MAINFRAME || kind == VW_WORKSTATION || kind == VW_PC || kind == VW_CLUSTER ||
           kind == VW_PC_GROUP;
}

int VwMaskGroupOfKind(int kind) {
    switch (kind) {
    case 4: case 5: case 6: case 7: case 18: case 21: case 23: case 26: case 27: case 28: return 0;
    case VW_HSC: return 2;
    case VW_KIND_10: return 5;
    case VW_DISK: case VW_TAPE: return 4;
    case VW_BROUTER: return 3;
    default: return 1;
    }
}

// A null object falls in group 1, the same group as a kind without a case.
int VwGetMaskType(const VwObject *object) { return object ? VwMaskGroupOfKind(object->kind) : 1; }

void VwDefaultCustomizeMasks(int view) {
    if (view < 1 || view > VW_VIEWS) return;
    auto &masks = DrawLib[static_cast<std::size_t>(view)].customize_masks;
    // One mask with a bit set is enough to keep the view's masks as they are, so a user's choice
    // is not overwritten. A view whose masks are all empty gets the defaults again.
    for (const VwMask &m : masks)
        if (m != VwMask{}) return;
    masks = buttonmask_table[static_cast<std::size_t>(view - 1)];
}

namespace {

// The group a record kind is shown with, and the views whose mask of the
// group it is merged with (view, scope flag that must be on).
struct MaskRule {
    int group;
    std::array<std::pair<int, int>, 3> merges;   // unused entries {-1, 0}
};

// Gives the group and the conditions for extra rows: in the named view, and with the named scope
// flag on, VwStatsMask adds the next view's rows of the same group. For adapters and channels a
// view of 0 covers several views.
MaskRule stats_mask_rule(int kind) {
    switch (kind) {
    case 4: case 5: case 6: case 7: case 8: case 21: case 23: case 25: case 26: case 27: case 28:
        return {0, {{{VW_NETWORK_VIEW, VW_SCOPE_SYSTEMS}, {-1, 0}, {-1, 0}}}};
    case VW_HSC: return {2, {{{VW_NETWORK_VIEW, VW_SCOPE_SYSTEMS}, {VW_SYSTEM_VIEW, VW_SCOPE_IO}, {-1, 0}}}};
    case VW_DISK: case VW_TAPE: return {4, {{{VW_SYSTEM_VIEW, VW_SCOPE_IO}, {-1, 0}, {-1, 0}}}};
    case VW_BROUTER: return {3, {{{VW_NETWORK_VIEW, VW_SCOPE_SYSTEMS}, {-1, 0}, {-1, 0}}}};
    case VW_CHANNEL: case VW_ADAPTER:
        return {5, {{{VW_NETWORK_VIEW, VW_SCOPE_SYSTEMS}, {VW_SYSTEM_VIEW, VW_SCOPE_IO}, {0, VW_SCOPE_NETWORK}}}};
    case VW_SSERVER: return {7, {{{-1, 0}, {-1, 0}, {-1, 0}}}};
    case VW_PC_GROUP: return {6, {{{-1, 0}, {-1, 0}, {-1, 0}}}};
    default: return {1, {{{VW_NETWORK_VIEW, VW_SCOPE_SYSTEMS}, {-1, 0}, {-1, 0}}}};
    }
}

VwMask stats_view_mask(int view, int group) {
    // The group is tested as well as the view, because a rule may name a group the tables do not
    // have; the result is then an empty mask.
    if (view < 1 || view > VW_VIEWS || group >= VW_MASK_GROUPS) return {};
    // Fills in the defaults on first use, so a mask can be read before the user has customised
    // anything.
    VwDefaultCustomizeMasks(view);
    return DrawLib[static_cast<std::size_t>(view)].customize_masks[static_cast<std::size_t>(group)];
}

}  // namespace

VwMask VwStatsMask(int view, int kind) {
    const MaskRule rule = stats_mask_rule(kind);
    VwMask mask = stats_view_mask(view, rule.group);
    if (view < 1 || view > VW_VIEWS) return mask;
    const int scope = DrawLib[static_cast<std::size_t>(view)].scope;
    for (auto [from, flag] : rule.merges) {
        if (from < 0) continue;
        // 0: any view but the secondary I/O view.
        const bool applies = from == 0 ? view != VW_SECONDARY_IO_VIEW && view < VW_VIEWS : view == from;
        if (!applies || !(scope & flag)) continue;
        // Rows are added and not replaced: {0, 7} merged with {0, 7, 64 to 68} gives the second
        // set. The next mask comes from the view numbered one higher, with that view's own
        // customising.
        const VwMask next = stats_view_mask(view + 1, rule.group);
        for (std::size_t w = 0; w < 3; ++w) mask[w] |= next[w];
    }
    return mask;
}

// ------------------------------------------------------------ the records

CsDeviceRecord *VwStatsListRecord(LibStorageRecord *record, int kind) {
    if (!record || VwKindIsNode(kind)) return nullptr;
    auto *device = static_cast<CsDeviceRecord *>(record);
    const LibStorageRecord *list = kind == VW_ADAPTER || kind == VW_CHANNEL
                                       ? (cur_list ? cur_list->adapters : nullptr)
                                       : VwGetModelListOfKind(kind);
    // A record that is not in its model list stands for one that is, and its link leads there. The
    // list record holds the figures that are edited, so both the texts and the apply code go
    // through here. Without a link the record itself is returned; a null record or a node kind
    // gives null.
    if (stats_in_list(device, list) || !device->link) return device;
    return static_cast<CsDeviceRecord *>(device->link);
}

CsDisk *VwStatsDisksetMaster(CsDeviceRecord *disk) {
    if (!disk || !cur_list) return nullptr;
    for (CsDisk *d = cur_list->disks; d; d = d->Next())
        for (CsDeviceRecord *cell = CsDiskMembers(d); cell; cell = cell->Next())
            if (d != disk && (cell->link == disk || CsSameName(cell->name, disk->name))) return d;
    return nullptr;
}

// The disk block that holds a disk's set figures: its master's when it is a
// member, else its own list-level record's.
CsDiskBlock *VwStatsDisksetBlock(LibStorageRecord *record, int kind) {
    CsDeviceRecord *disk = VwStatsListRecord(record, kind);
    if (!disk || disk->device_code != CS_DEV_DISK || !disk->Disk()) return nullptr;
    // Set type and chunk size are kept once for a set, on its master, so showing or editing them
    // through a member works on the same block.
    if (CsDisk *master = VwStatsDisksetMaster(disk)) return master->Disk();
    return disk->Disk();
}

// Tells whether a row makes sense for this record: the chunk size needs a disk set type above
// zero, and the node view and serving server rows need a disk with an owner. Other rows are shown
// whenever their mask bit is set.
bool VwIsOstrelTypeExists(LibStorageRecord *record, int kind, int row) {
    const int attr = attribute_table[static_cast<std::size_t>(row)].attr_kind;
    if (attr == VW_ATTR_CHUNK) {
        const CsDiskBlock *block = VwStatsDisksetBlock(record, kind);
        return block && block->diskset_type > 0;
    }
    if (attr == VW_ATTR_NODE_VIEW || attr == VW_ATTR_SERVING_SERVER) {
        CsDeviceRecord *disk = VwStatsListRecord(record, kind);
        return disk && disk->owner;
    }
    return true;
}

// ---------------------------------------------------------------- items

namespace {

// Whether a row's value may be edited: never the net type, class or PC
// model; a number only when the record has a field to store it in (a
// figure the model keeps nowhere is shown read-only).
bool stats_row_stored(LibStorageRecord *record, int kind, int row) {
    const int attr = attribute_table[static_cast<std::size_t>(row)].attr_kind;
    if (attr == VW_ATTR_NET_TYPE || attr == VW_ATTR_CLASS || attr == VW_ATTR_PC_MODEL) return false;
    if (attr != VW_ATTR_INTEGER && attr != VW_ATTR_REAL) return true;
    // These row numbers have to match apply_real_field in view_stats_apply.cpp, with row 51
    // written in its apply_commit. A row added here alone could be edited, but its value would be
    // dropped.
    if (VwKindIsNode(kind)) return row == 32 || row == 33 || row == 59;
    const CsDeviceRecord *top = VwStatsListRecord(record, kind);
    if (!top) return false;
    if (top->device_code == CS_DEV_NET && top->Net()) return row == 51 || row == 52 || row == 53 || row == 54 || row == 62;
    if (top->device_code == CS_DEV_DISK && top->Disk()) return row == 43;
    return false;
}

}  // namespace

void VwBuildStatsItems(VwStatsObject *stats, const VwMask &mask, LibStorageRecord *record, int kind) {
    static const char *const headers[3] = {"Device Data", "Input Statistics", "Output Statistics"};
    stats->record = record;
    stats->kind = kind;
    // State -1 marks an item as not yet wanted. Each put gives its item a new state, and what
    // still has -1 at the end is removed, so items needed again keep their widgets from one record
    // to the next.
    for (VwStatsItem &item : stats->items) item.state = -1;
    // The item of the order, reused or added in its place.
    auto put = [&](int order, int type, int state, int attribute, const std::string &text) {
        // The list is kept sorted by order: the scan stops at the first item that is not smaller,
        // which is either the one to reuse or the place to insert before. An item removed and
        // later needed again thus returns to its old position.
        auto it = stats->items.begin();
        while (it != stats->items.end() && it->order < order) ++it;
        if (it == stats->items.end() || it->order != order) it = stats->items.insert(it, VwStatsItem{});
        it->order = order;
        // A widget built for another item type cannot serve this one, so the item lets go of it.
        if (it->item_type != type && it->widget) it->widget = nullptr;
        it->item_type = type;
        it->state = state;
        it->attribute = attribute;
        it->text = text;
        // Rebuilding replaces the text and clears the flag, so edits that were not applied are
        // lost.
        it->changed = false;
    };
    const bool disk = kind == VW_DISK || kind == VW_TAPE;
    for (int g = 0; g < 3; ++g) {
        const std::uint32_t word = mask[static_cast<std::size_t>(g)];
        if (word) {
            // Each group of 32 rows has 66 order numbers: the heading first, then a caption and a
            // value for each row, with the separator on the next multiple of 66. Row 3 gets 8 and
            // 9; row 32 gets 68 and 69 under heading 67.
            put(g * 66 + 1, VW_ITEM_HEADING, 0, 0, headers[g]);
            for (int j = 0; j < 32; ++j) {
                const int row = g * 32 + j;
                if (!(word & (1u << j)) || !VwIsOstrelTypeExists(record, kind, row)) continue;
                const int attr = attribute_table[static_cast<std::size_t>(row)].attr_kind;
                int type = VW_ITEM_TEXT;
                // The node view and serving server become menus for disks and tapes; for other
                // kinds they stay plain text.
                if (attr == VW_ATTR_CPU_MODEL || attr == VW_ATTR_CPU_COUNT || attr == VW_ATTR_BROUTER_TYPE ||
                    attr == VW_ATTR_DISKSET_TYPE || attr == VW_ATTR_OS ||
                    (disk && (attr == VW_ATTR_NODE_VIEW || attr == VW_ATTR_SERVING_SERVER)))
                    type = VW_ITEM_OPTION;
                else if (attr == VW_ATTR_CONTROLLER || attr == VW_ATTR_BROUTER_MODEL ||
                         attr == VW_ATTR_ADAPTER_MODEL || attr == VW_ATTR_DISK_TYPE)
                    type = VW_ITEM_TYPE_BUTTON;
                put(g * 66 + 2 * j + 2, VW_ITEM_CAPTION, 0, row, VwStatsCaption(record, kind, row));
                // Rows from 64 up are results and are read-only whatever stats_row_stored says.
                const bool editable = g != 2 && stats_row_stored(record, kind, row);
                put(g * 66 + 2 * j + 3, type, editable ? 1 : 0, row, VwStatsValueText(record, kind, row));
            }
        }
        // A separator is put only between groups that are shown. With rows in the first and third
        // groups and none in the second, the first pass adds none and the second adds one at 132,
        // which is why this test stands outside the one for word.
        if ((g == 0 && word && mask[1]) || (g == 1 && mask[2] && (word || mask[0])))
            put((g + 1) * 66, VW_ITEM_SEPARATOR, 0, 0, "");
    }
    stats->items.remove_if([](const VwStatsItem &item) { return item.state == -1; });
}

// ---------------------------------------------------------------- texts

std::string VwStatsCaption(LibStorageRecord *record, int kind, int row) {
    if (row == 34 && kind == VW_PC_GROUP) return "No of Clients";
    // The caption depends on the net's type as row 8 would print it, so the word compared must
    // stay the one LibDecodeNetTypeCode writes.
    if (row == 62 && VwStatsValueText(record, kind, 8) == "POINT") return "Propagation (ms)";
    return attribute_table[static_cast<std::size_t>(row)].caption;
}

std::string VwStatsValueText(LibStorageRecord *record, int kind, int row) {
    if (!record) return "";
    // The name belongs to the common record base, so it is read before the kind decides between
    // node and device.
    if (row == 0) return record->name ? record->name : "";
    char buffer[256] = "";
    if (VwKindIsNode(kind)) {
        auto *node = static_cast<CsNode *>(record);
        // The order is that of rows 64 to 68, since the value is picked with row - 64: row 64
        // shows cpu_util and row 66 arrival_rate.
        const double results[] = {node->cpu_util, node->rate2, node->arrival_rate, node->rate4, node->rate5};
        const char *model = nullptr;
        switch (row) {
        case 2: return "";
        case 3: return VwOsMenuName(node->os_type);
        // The array may be filled to its last byte without a terminating zero, so strnlen bounds
        // the read.
        case 4: return std::string(node->os_version, strnlen(node->os_version, sizeof node->os_version));
        case 5:
            LibGetCpuDbData(node->os_type, node->cpu_model, CPUDB_MODEL, &model);
            return model ? model : "UNKNOWN";
        case 6: return stats_int(node->ncpu);
        case 17: return "PC";
        // Undoes the factor 2048 that apply_commit multiplies by: a stored 131072 is shown as
        // 64.000.
        case 32: return stats_format("%6.3f", node->total_memory / 2048.0);
        case 33: return stats_format("%6.3f", node->paged_memory / 2048.0);
        case 34: return stats_format("%6.3f", node->node_users);
        case 59: return stats_format("%6.3f", node->buffer_cache_size);
        case 64: case 65: case 66: case 67: case 68:
            return stats_format("%6.3f", results[row - 64]);
        case 69: return stats_format("%6.3f", node->io_util);
        case 70: return stats_format("%6.3f", node->node_io_rate);
        case 71: return stats_format("%6.3f", node->paging_io_rate);
        case 72: return stats_format("%6.3f", node->soft_fault_rate);
        case 73: return stats_format("%6.3f", node->memory_util);
        default: return attribute_table[static_cast<std::size_t>(row)].attr_kind == VW_ATTR_REAL ? "0.000" : "";
        }
    }
    auto *device = static_cast<CsDeviceRecord *>(record);
    // Device is the record as passed and top is its list record. Configuration figures come from
    // top, where the apply code stores them, while rows 64 to 68 come from device, the record
    // actually shown.
    CsDeviceRecord *top = VwStatsListRecord(record, kind);
    const bool is_disk = top && top->device_code == CS_DEV_DISK && top->Disk();
    const bool is_net = top && top->device_code == CS_DEV_NET && top->Net();
    switch (row) {
    case 7:
        return top && top->device_code == CS_DEV_SERVER && top->Server()
                   ? std::string(top->Server()->server_model, strnlen(top->Server()->server_model, 9))
                   : "";
    case 8:
        if (!is_net) return "";
        LibDecodeNetTypeCode(top->Net()->net_type, buffer);
        return buffer;
    case 10:
        if (!top || top->device_code != CS_DEV_BROUTER || !top->Brouter()) return "";
        LibDecodeBrouter(top->Brouter()->brouter_model, buffer);
        return buffer;
    case 11: {
        if (!top || top->device_code != CS_DEV_ADAPTER || !top->Adapter()) return "";
        const auto *net = static_cast<const CsDeviceRecord *>(top->attach);
        // The adapter code is decoded together with the bus type of its net, the same pair
        // LibEncodeAdapterType gets when a model is applied. Without a net the bus is 0.
        const int bus = net && net->device_code == CS_DEV_NET && net->Net() ? net->Net()->net_type : 0;
        LibDecodeAdapterType(top->Adapter()->adapter_type, bus, buffer);
        return buffer;
    }
    case 13: {
        // A member shows its master's type, as the edit would change it there; without a block,
        // code 0 is decoded.
        const CsDiskBlock *block = VwStatsDisksetBlock(record, kind);
        LibDecodeDiskSetType(block ? block->diskset_type : 0, buffer);
        return buffer;
    }
    case 14: {
        const char *type = is_disk ? LibGetDiskType(top->Disk()->disk_type) : nullptr;
        return type ? type : "UNKNOWN";
    }
    case 15: return "Global";
    // The owner of the list record is shown, or "none" when there is no owner or it has no name.
    case 16: {
        const LibStorageRecord *server = top ? top->owner : nullptr;
        return server && server->name ? server->name : "none";
    }
    case 42: return is_disk ? stats_format("%6.2f", CsGetXferSize(top, cur_list)) : "";
    case 43: return is_disk ? stats_format("%6.3f", top->Disk()->io.pf_io_size) : "";
    case 45: return is_disk ? stats_format("%6.2f", CsGetDiskServ(top, cur_list ? cur_list->disks : nullptr)) : "";
    case 46: return is_disk ? stats_format("%6.2f", CsGetReadRatio(top)) : "";
    case 51: return is_net ? stats_int(top->Net()->attached_nodes) : "";
    case 52: return is_net ? stats_format("%6.3f", top->Net()->traffic) : "";
    case 53: return is_net ? stats_format("%6.3f", top->Net()->speed) : "";
    case 54: return is_net ? stats_format("%6.3f", top->Net()->threshold) : "";
    case 60: {
        const CsDiskBlock *block = VwStatsDisksetBlock(record, kind);
        return stats_int(block ? block->chunk_size : 0);
    }
    case 62: return is_net ? stats_format("%6.3f", top->Net()->length) : "";
    case 64: case 65: case 66: case 67: case 68: return stats_format("%6.3f", device->stats[row - 64]);
    // The two figures stand in the opposite order to the rows: row 74 reads figures[1] and row 75
    // reads figures[0].
    case 74: return is_disk ? stats_format("%6.3f", top->Disk()->io.figures[1]) : "0.000";
    case 75: return is_disk ? stats_format("%6.3f", top->Disk()->io.figures[0]) : "0.000";
    default: return attribute_table[static_cast<std::size_t>(row)].attr_kind == VW_ATTR_REAL ? "0.000" : "";
    }
}

// The attribute numbers 1 to 5 are this function's own and not rows of attribute_table. Null
// results give "0.00" for each of them, even for the type text of 5.
std::string VwAttributeLabelText(const double *results, int attribute, const std::string &type_text) {
    if (!results) return "0.00";
    auto number = [](double value) {
        char buffer[64];
        // The format pads on the right to nine characters and the loop cuts the blanks off again,
        // so 3.5 ends as "3.50" with the unit close behind it.
        std::snprintf(buffer, sizeof buffer, "%-9.2f", value);
        std::string text = buffer;
        while (!text.empty() && text.back() == ' ') text.pop_back();
        return text;
    };
    switch (attribute) {
    case 1: return number(results[0]) + " %";
    case 2: return number(results[1]);
    case 3: return number(results[2]) + " /s";
    // Times above 1000 ms are turned into seconds: 1500 gives "1.50 s", while exactly 1000 stays
    // "1000.00 ms".
    case 4: return results[3] > 1000.0 ? number(results[3] / 1000.0) + " s" : number(results[3]) + " ms";
    case 5: return type_text + " ";
    default: return "0.00";
    }
}
