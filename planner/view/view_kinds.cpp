// The object kinds of the views: one row per kind with its row band,
// drawing mode, icon literal, model list and bar colour, and the maps
// between the model's net types and the drawn kinds.
#include <array>

#include "cs_model.h"
#include "lib_codes.h"
#include "pl_view.h"

namespace {

// Which scenario list holds the records of a kind.
enum class KindList { nodes, nets, servers, disks, brouters, sservers, none };

// Adding a kind means adding a row to kKinds and raising VW_KINDS. The lookups below take their
// answers from the row and hold no kind numbers of their own, so they need no change.
struct KindRow {
    // Orders the rows of a view from the top: view_objects.cpp puts lower bands above higher ones
    // and ranks 0 as 1000, below them all. Kinds may share a band, as 1, 2, 3, 14 and 22 share 4.
    int band;              // 0: none
    int mode;
    const char *literal;   // icon literal of the UID files
    KindList list;
    const char *colour;    // bar or ring colour (null: not drawn as one)
};

// The answers for a kind outside the table. The literal is empty rather than null, so it can be
// read as a string unchecked, and the list is nodes, so an unknown kind is looked up among the
// nodes.
constexpr KindRow kKindNone{0, VW_MODE_NONE, "", KindList::nodes, nullptr};

// Kinds 1 to 28 (index 0 unused).
constexpr std::array<KindRow, VW_KINDS + 1> kKinds = {{
    kKindNone,
    {4, VW_MODE_ICON, "mfpixmap", KindList::nodes, nullptr},
    {4, VW_MODE_ICON, "wspixmap", KindList::nodes, nullptr},
    {4, VW_MODE_ICON, "pcpixmap", KindList::nodes, nullptr},
    {3, VW_MODE_BUS, "ethernetpixmap", KindList::nets, "Dark Goldenrod"},
    {5, VW_MODE_BUS, "systembuspixmap", KindList::nets, "#00000000ffff"},
    {3, VW_MODE_BUS, "", KindList::nets, "Dark Goldenrod"},
    {5, VW_MODE_BUS, "dssibuspixmap", KindList::nets, "Brown"},
    {2, VW_MODE_RING, "fddibuspixmap", KindList::nets, "Purple"},
    {7, VW_MODE_ICON, "hscpixmap", KindList::servers, nullptr},
    {11, VW_MODE_NONE, "", KindList::nodes, nullptr},
    {12, VW_MODE_ICON, "diskpixmap", KindList::disks, nullptr},
    {12, VW_MODE_ICON, "tapepixmap", KindList::disks, nullptr},
    {13, VW_MODE_NONE, "", KindList::nodes, nullptr},
    {4, VW_MODE_ICON, "clusterpixmap", KindList::nodes, nullptr},
    {6, VW_MODE_NONE, "Abridgepixmap", KindList::nodes, nullptr},
    {1, VW_MODE_ICON, "Abridgepixmap", KindList::brouters, nullptr},
    {9, VW_MODE_IO_BUS, "iobuspixmap", KindList::none, "Brown"},
    {10, VW_MODE_ICON, "verticalpixmap", KindList::none, "Brown"},
    {0, VW_MODE_NONE, "processpixmap", KindList::sservers, nullptr},
    {0, VW_MODE_NONE, "", KindList::nodes, nullptr},
    {9, VW_MODE_BUS, "scsibuspixmap", KindList::nets, "forestgreen"},
    {4, VW_MODE_ICON, "pcgrouppixmap", KindList::nodes, nullptr},
    {5, VW_MODE_BUS, "mcbuspixmap", KindList::nets, "lightsalmon"},
    {3, VW_MODE_ICON, "", KindList::nodes, "Brown"},
    {2, VW_MODE_RING, "tokenringpixmap", KindList::nets, "#EBEBE8E80000"},
    {3, VW_MODE_BUS, "wanbuspixmap", KindList::nets, "Red"},
    {5, VW_MODE_BUS, "gsmibuspixmap", KindList::nets, "Yellow"},
    {9, VW_MODE_BUS, "fcbuspixmap", KindList::nets, "darkred"},
}};

// The check keeps the array index valid for any int: 1 to VW_KINDS read the table, while 0,
// negative and larger values get kKindNone.
const KindRow &kinds_row(int kind) {
    return kind >= 1 && kind <= VW_KINDS ? kKinds[static_cast<std::size_t>(kind)] : kKindNone;
}

}  // namespace

int VwGetPriorityNumber(int kind) { return kinds_row(kind).band; }

int VwObjMode(int kind) { return kinds_row(kind).mode; }

// Not null for any kind, but empty for a kind without a literal, such as 6 or 24.
const char *VwIconLiteral(int kind) { return kinds_row(kind).literal; }

// The bar or ring colour of a kind, null for kinds that are no bar or ring.
const char *VwKindColour(int kind) { return kinds_row(kind).colour; }

int VwMapOstrelNetToGUI(int net_type) {
    switch (net_type) {
    case LIB_NET_CI: return VW_CI;
    case LIB_NET_DSSI: return VW_DSSI;
    case LIB_NET_FDDI: return VW_FDDI;
    case LIB_NET_ETHERNET: return VW_ETHERNET;
    case LIB_NET_SCSI: return VW_SCSI;
    case LIB_NET_TOKENRING: return VW_TOKEN_RING;
    case LIB_NET_POINT: return VW_WAN;
    case LIB_NET_MC: return VW_MC;
    case LIB_NET_GSMI: return VW_GSMI;
    case LIB_NET_FC: return VW_FC;
    // A plain value like the 'H' below, and neither has a way back: 17 gives VW_PC_GROUP, but
    // VwMapGUINetToOstrel turns VW_PC_GROUP into 0.
    case 17: return VW_PC_GROUP;
    case 'H': return VW_HSC;
    default: return 0;
    }
}

int VwMapGUINetToOstrel(int kind) {
    switch (kind) {
    // Two drawn kinds share one net type. The way back gives VW_ETHERNET, so the library kind does
    // not survive a round trip.
    case VW_LIBRARY_ETHERNET:
    case VW_ETHERNET: return LIB_NET_ETHERNET;
    case VW_CI: return LIB_NET_CI;
    case VW_DSSI: return LIB_NET_DSSI;
    case VW_FDDI: return LIB_NET_FDDI;
    case VW_SCSI: return LIB_NET_SCSI;
    case VW_MC: return LIB_NET_MC;
    case VW_TOKEN_RING: return LIB_NET_TOKENRING;
    case VW_WAN: return LIB_NET_POINT;
    case VW_GSMI: return LIB_NET_GSMI;
    case VW_FC: return LIB_NET_FC;
    default: return 0;
    }
}

// Returns the head of the whole list, not a selection by kind: 1, 2 and 3 all give the same nodes,
// so a caller that wants one kind must tell the records apart itself.
LibStorageRecord *VwGetModelListOfKind(int kind) {
    if (!cur_list) return nullptr;
    switch (kinds_row(kind).list) {
    case KindList::nets: return cur_list->nets;
    case KindList::servers: return cur_list->servers;
    case KindList::disks: return cur_list->disks;
    case KindList::brouters: return cur_list->brouters;
    case KindList::sservers: return cur_list->sservers;
    case KindList::none: return nullptr;
    // Leaves the switch so that the function ends in a return. Unknown kinds arrive here too,
    // through kKindNone.
    case KindList::nodes: break;
    }
    return cur_list->nodes;
}
