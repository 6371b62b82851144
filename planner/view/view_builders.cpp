// Building the views from the scenario: the network view with its systems
// scope, the system view of one node and the client-server view, and
// drawing a row table into its drawing area.
#include <Xm/DrawnB.h>

#include <cstring>
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "cs_model.h"
#include "di_refdb.h"
#include "lib_codes.h"
#include "view_private.h"

namespace {

// Disks of the saved selection drawn again by the builder at work; they
// join the selection once their labels exist, so that they show it.
std::vector<VwObject *> &builders_reselected() {
    // Filled by builders_show and builders_show_at, and emptied by builders_select_again after the
    // drawing. The list does not own the objects, so they must stay alive until then.
    static std::vector<VwObject *> objects;
    return objects;
}

void builders_select_again(Widget area) {
    // An object already in the selection is skipped, so that it is not selected twice. The list is
    // emptied in either case, which keeps its pointers from reaching the next build.
    for (VwObject *o : builders_reselected())
        if (!LibFindRecordEntry(o, recordInfo.in_use)) VwHighlightSelection(area, o);
    builders_reselected().clear();
}

// The overload is chosen by the record's type. Devices must also agree in device_code, so a disk
// and a net that share a name do not take over each other's object.
bool builders_same_record_kind(const VwObject *o, const CsNode *) { return o->model_type == VwModelType::node; }
bool builders_same_record_kind(const VwObject *o, const CsDeviceRecord *device) {
    return o->model_type == VwModelType::device && o->Device()->device_code == device->device_code;
}

// The object that shows the record in the table: the one of its name (an
// object of the name that shows an older record of the same kind takes the
// record instead), else a new one inserted by band and chained on the
// record. Null when the record cannot be shown.
template <typename Record>
VwObject *builders_show(int kind, Record *record, VwRowTable *table) {
    // A kind of 0 or less stands for a record that has no picture, and is refused before an object
    // is made.
    if (!record || !record->name || !table || kind <= 0) return nullptr;
    if (VwObject *shown = FindRecord(record->name, table)) {
        // The object leaves the old record's chain before it joins the new one's. An object of
        // another kind with the same name is returned as it is, still showing its own record.
        if (shown->model != record && builders_same_record_kind(shown, record)) {
            VwRemoveFromGUIHierarchy(shown);
            record->view_object = VwSetUpGUIHierarchy(shown, record->view_object, record);
        }
        return shown;
    }
    VwObject *object = makeObj(kind, record, nullptr);
    if (!object) return nullptr;
    // On failure the table has not taken the object, so it is freed here.
    if (VwInsertObject(object, table, 0, 0) < 0) {
        VwFreeObjectRecord(object);
        return nullptr;
    }
    // The record's current chain is passed in and the result becomes its new head, which lets one
    // record be shown by objects in several views.
    record->view_object = VwSetUpGUIHierarchy(object, record->view_object, record);
    // A disk selected before its view was rebuilt is selected again.
    if (kind == VW_DISK && VwDeleteFromBackupList(record->name)) builders_reselected().push_back(object);
    return object;
}

// Returns 0 for a null net or one without its data block, so callers can compare types without a
// check of their own.
int builders_net_type(const CsNet *net) { return net && net->Net() ? net->Net()->net_type : 0; }

// The kind of a node's object: from the CPU database of its operating
// system (a workstation when the database has no icon for it), or a PC
// group when the node is one.
int builders_node_kind(const CsNode *node, bool groups) {
    // Just the network view asks for groups; the system and I/O views draw the same node with its
    // own icon. The search stops at the first class of type 17, whose name must then equal the
    // node's.
    if (groups) {
        if (node->group) return VW_PC_GROUP;
        for (const CsClass *cls = node->classes; cls; cls = cls->Next())
            if (cls->class_def && cls->class_def->class_type == 17) {
                if (CsSameName(cls->name, node->name)) return VW_PC_GROUP;
                break;
            }
    }
    // Starting from 0 puts icon outside the accepted range, so a lookup that sets nothing ends as
    // a workstation.
    int icon = 0;
    LibGetCpuDbData(node->os_type, node->cpu_model, CPUDB_ICON, &icon);
    return icon >= VW_MAINFRAME && icon <= VW_PC ? icon : VW_WORKSTATION;
}

// The net a node's adapter sits on.
const CsNet *builders_adapter_net(const CsNodeAdapter *entry) {
    // The adapter's own attachment wins over the node's net entry. The result is null when neither
    // leads to a net, which callers must check.
    const auto *adapter = static_cast<const CsAdapter *>(entry->link);
    if (adapter && adapter->attach) return static_cast<const CsNet *>(adapter->attach);
    const auto *attachment = static_cast<const CsNodeNet *>(entry->attach);
    return attachment ? static_cast<const CsNet *>(attachment->link) : nullptr;
}

// Compares record addresses, not names, so node and net must come from the same scenario list.
bool builders_node_on(const CsNode *node, const CsNet *net) {
    for (const CsNodeNet *a = node->nets; a; a = a->Next())
        if (a->link == net) return true;
    return false;
}

// A node counts once, however many of its entries lead to the net.
int builders_nodes_on(const CsScenarioList *list, const CsNet *net) {
    int count = 0;
    for (const CsNode *node = list->nodes; node; node = node->Next()) count += builders_node_on(node, net);
    return count;
}

bool builders_is_hsc(const CsServer *server) {
    return server && server->Server() && std::strncmp(server->Server()->host_kind, "HS", 2) == 0;
}

bool builders_is_hsc_bus(const CsScenarioList *list, const CsNet *net) {
    for (const CsServer *s = list->servers; s; s = s->Next())
        if (builders_is_hsc(s) && s->attach == net) return true;
    return false;
}

bool builders_of_kinds(int kind, std::initializer_list<int> kinds) {
    for (int k : kinds)
        if (k == kind) return true;
    return false;
}

// An I/O bus hangs down over the rows below its own; each one takes, from
// its column on, the first column where it keeps a few pixels clear of
// every other object.
void builders_clear_io_buses(int view, VwRowTable *table) {
    // The bus's box is widened by this many pixels on all sides before the test. With the bus at x
    // 100, an object ending at x 96 still meets it and one ending at 95 does not. Objects without
    // a width are ignored.
    constexpr int kClearance = 5;
    const auto meets = [&](const VwObject *bus) {
        for (int r = 1; r <= VW_LAST_ROW; ++r)
            for (const VwObject *o = table->rows[static_cast<std::size_t>(r)]; o; o = o->next)
                if (o != bus && o->x2 > o->x && bus->x - kClearance < o->x2 && o->x < bus->x2 + kClearance &&
                    bus->y - kClearance < o->y2 && o->y < bus->y2 + kClearance)
                    return true;
        return false;
    };
    for (int r = 1; r <= VW_LAST_ROW; ++r)
        for (VwObject *o = table->rows[static_cast<std::size_t>(r)]; o; o = o->next) {
            if (o->kind != VW_IO_BUS) continue;
            // The geometry is recomputed after each step because the test reads pixel positions,
            // not columns. The bus stays in its row's chain, so the outer loops are not disturbed.
            // At the last column the search ends, even if the bus still meets something.
            while (meets(o) && o->column < VW_LAST_COLUMN) {
                ++o->column;
                VwComputeGeometry(view, o, r, table);
            }
        }
}

// Places the objects of the table (those of the kinds given, or all), then
// recomputes every connection line and draws the table.
void builders_place_and_draw(int view, VwRowTable *table, std::initializer_list<int> kinds = {}) {
    // An empty list of kinds means all objects. The steps that follow depend on one another:
    // positions first, then the buses that must avoid them, then the lines between the final
    // positions, then the drawing that creates the icons, and last the selection.
    for (int r = 1; r <= VW_LAST_ROW; ++r)
        for (VwObject *o = table->rows[static_cast<std::size_t>(r)]; o; o = o->next)
            if (kinds.size() == 0 || builders_of_kinds(o->kind, kinds)) VwComputeGeometry(view, o, r, table);
    builders_clear_io_buses(view, table);
    for (int r = 1; r <= VW_LAST_ROW; ++r)
        for (VwObject *o = table->rows[static_cast<std::size_t>(r)]; o; o = o->next) VwUpdateConnections(nullptr, o);
    drawConfiguration(DrawLib[static_cast<std::size_t>(view)].view_area, table);
    builders_select_again(DrawLib[static_cast<std::size_t>(view)].view_area);
}

}  // namespace

// The systems are added to the table that the network view has just filled, so the order of the
// two calls matters. A scope of 1 or less shows the network alone.
int VwShowConfiguration(CsScenarioList *list) {
    VwDisplayNetworkConfiguration(list);
    if (DrawLib[VW_NETWORK_VIEW].scope > 1) VwDisplaySystemConfiguration(list);
    return 1;
}

int VwDisplayNetworkConfiguration(CsScenarioList *list) {
    VwRowTable *table = DrawLib[VW_NETWORK_VIEW].rows.get();
    if (!list || !table) return 1;
    // Nets go in first, because the lines from nodes below refer to them by name. Buses of other
    // types are left to the systems scope.
    for (CsNet *net = list->nets; net; net = net->Next()) {
        const int type = builders_net_type(net);
        if (type == LIB_NET_FDDI || type == LIB_NET_ETHERNET || type == LIB_NET_TOKENRING || type == LIB_NET_POINT ||
            type == LIB_NET_FC)
            builders_show(VwMapOstrelNetToGUI(type), net, table);
    }
    for (CsBrouter *b = list->brouters; b; b = b->Next()) {
        // A brouter that cannot be shown gets no lines either; the same holds for the nodes below.
        if (!builders_show(VW_BROUTER, b, table)) continue;
        for (const SpnCell *cell = b->connections; cell; cell = cell->next)
            if (cell->peer && cell->peer->name) makeConnection(b->name, cell->peer->name, table);
    }
    for (CsNode *node = list->nodes; node; node = node->Next()) {
        if (!builders_show(builders_node_kind(node, true), node, table)) continue;
        // The lines follow the adapters, so a node with two adapters on two nets is joined to
        // both. An adapter that leads to no named net is passed over.
        for (const CsNodeAdapter *a = node->adapters; a; a = a->Next())
            if (const CsNet *net = builders_adapter_net(a); net && net->name)
                makeConnection(node->name, net->name, table);
    }
    builders_place_and_draw(VW_NETWORK_VIEW, table);
    return 1;
}

int VwDisplaySystemConfiguration(CsScenarioList *list) {
    // This is the network view's own table, so nodes that view has already placed are joined to
    // the buses here and not inserted again.
    VwRowTable *table = DrawLib[VW_NETWORK_VIEW].rows.get();
    if (!list || !table) return 1;
    for (CsNet *net = list->nets; net; net = net->Next()) {
        const int type = builders_net_type(net);
        const bool system_bus = type == LIB_NET_CI || type == LIB_NET_DSSI || type == LIB_NET_MC ||
                                type == LIB_NET_GSMI || type == LIB_NET_FC;
        // A SCSI bus is shown when at least two nodes are on it or an HSC is attached to it. A bus
        // private to one node is left to the I/O scope.
        const bool shared_scsi =
            type == LIB_NET_SCSI && (builders_nodes_on(list, net) > 1 || builders_is_hsc_bus(list, net));
        if (!system_bus && !shared_scsi) continue;
        if (!builders_show(VwMapOstrelNetToGUI(type), net, table)) continue;
        for (CsNode *node = list->nodes; node; node = node->Next())
            if (builders_node_on(node, net)) makeConnection(net->name, node->name, table);
    }
    for (CsServer *server = list->servers; server; server = server->Next()) {
        // The builders_show call is part of the test, so an HSC is inserted here and its line is
        // skipped if that fails.
        if (!builders_is_hsc(server) || !builders_show(VW_HSC, server, table)) continue;
        if (server->attach && server->attach->name) makeConnection(server->name, server->attach->name, table);
    }
    // Limited to the kinds this function adds, so nodes and local networks keep the positions they
    // already have.
    builders_place_and_draw(VW_NETWORK_VIEW, table, {VW_CI, VW_DSSI, VW_HSC, VW_SCSI, VW_MC, VW_GSMI, VW_FC});
    return 1;
}

// Returns 0 when nothing could be built. The node goes in first, since the buses are joined to it
// by name.
int VwDisplaySCForObject(CsScenarioList *list, CsNode *node) {
    VwRowTable *table = DrawLib[VW_SYSTEM_VIEW].rows.get();
    if (!list || !node || !table) return 0;
    if (!builders_show(builders_node_kind(node, false), node, table)) return 0;
    for (CsNodeNet *attachment = node->nets; attachment; attachment = attachment->Next()) {
        auto *net = static_cast<CsNet *>(attachment->link);
        // Local networks are left out; this view keeps to the buses that carry storage or join
        // systems.
        const int type = builders_net_type(net);
        if (type != LIB_NET_CI && type != LIB_NET_DSSI && type != LIB_NET_SCSI && type != LIB_NET_MC &&
            type != LIB_NET_GSMI && type != LIB_NET_FC)
            continue;
        if (builders_show(VwMapOstrelNetToGUI(type), net, table)) makeConnection(node->name, net->name, table);
    }
    for (CsNodeServer *entry = node->servers; entry; entry = entry->Next()) {
        auto *server = static_cast<CsServer *>(entry->link);
        // The line goes to the HSC's bus and not to the node, which reaches it through that bus.
        if (!builders_is_hsc(server) || !builders_show(VW_HSC, server, table)) continue;
        if (server->attach && server->attach->name) makeConnection(server->name, server->attach->name, table);
    }
    builders_place_and_draw(VW_SYSTEM_VIEW, table);
    return 1;
}

// The table comes from the caller, while the drawing area is the one of the client-server view.
// The servers have no lines between them and no disks are added, so neither connections nor the
// selection need updating.
int BringUpClientServerWindow(CsScenarioList *list, VwRowTable *table) {
    if (!list || !table) return 1;
    for (CsSserver *s = list->sservers; s; s = s->Next()) builders_show(VW_SSERVER, s, table);
    for (int r = 1; r <= VW_LAST_ROW; ++r)
        for (VwObject *o = table->rows[static_cast<std::size_t>(r)]; o; o = o->next)
            VwComputeGeometry(VW_CLIENT_SERVER_VIEW, o, r, table);
    drawConfiguration(DrawLib[VW_CLIENT_SERVER_VIEW].view_area, table);
    return 1;
}

// Works in two passes. The first moves and relabels the icons that exist; the second creates the
// missing ones row by row and draws the lines. Rebuilding a view therefore reuses its widgets.
void drawConfiguration(Widget area, VwRowTable *table) {
    if (!area || !table) return;
    for (int r = 1; r <= VW_LAST_ROW; ++r)
        for (VwObject *o = table->rows[static_cast<std::size_t>(r)]; o; o = o->next) {
            if (!o->icon) continue;
            VwSetSaturationLabel(o->model, o, o->kind);
            // Rings are not moved here, and an icon that is unmanaged at this point stays so; both
            // still get their saturation label.
            if (VwObjMode(o->kind) == VW_MODE_RING || !XtIsManaged(o->icon)) continue;
            // The icon is unmanaged while position and size change together. A size of 0 is raised
            // to 1, because an X window cannot have a zero width or height.
            XtUnmanageChild(o->icon);
            XtVaSetValues(o->icon, XmNx, o->x, XmNy, o->y, XmNwidth, o->width > 0 ? o->width : 1, XmNheight,
                          o->height > 0 ? o->height : 1, nullptr);
            XtManageChild(o->icon);
            VwUpdateLabels(o);
        }
    for (int r = 1; r <= VW_LAST_ROW; ++r) {
        VwDrawcfgObjects(area, r, table);
        for (VwObject *o = table->rows[static_cast<std::size_t>(r)]; o; o = o->next) VwDrawConnections(o);
    }
    XFlush(XtDisplay(area));
}

// Can be called again for a row that is already on screen: objects that have an icon are skipped,
// so just the new ones are handled.
void VwDrawcfgObjects(Widget area, int row, VwRowTable *table) {
    if (!area || !table || row < 1 || row > VW_LAST_ROW) return;
    for (VwObject *o = table->rows[static_cast<std::size_t>(row)]; o; o = o->next) {
        if (o->icon) continue;
        o->work_area = area;
        switch (o->kind) {
        case VW_LIBRARY_ETHERNET: case VW_CI: case VW_ETHERNET: case VW_DSSI: case VW_IO_BUS: case VW_CHANNEL:
        case VW_SCSI: case VW_MC: case VW_ADAPTER: case VW_WAN: case VW_GSMI: case VW_FC:
        case VW_FDDI: case VW_TOKEN_RING: {
            // The shared data record hands the box and the object to the drawing routine.
            // active_object is cleared afterwards so that it does not keep pointing at an object
            // that may later be freed.
            data.x1 = o->x;
            data.y1 = o->y;
            data.x2 = o->x2;
            data.y2 = o->y2;
            data.active_object = o;
            if (VwObjMode(o->kind) == VW_MODE_RING)
                VwDrawRing(area, &data, o->kind, 0);
            else
                VwDrawEthernet(area, &data);
            data.active_object = nullptr;
            break;
        }
        default:
            o->icon = VwCreateIcon(area, o);
            // Leaves just the switch; the move handler below is then skipped by its own test, but
            // the area is still grown.
            if (!o->icon) break;
            XtAddCallback(o->icon, XmNexposeCallback, VwExposeEventCb, o);
            XtManageChild(o->icon);
            XmUpdateDisplay(area);
            break;
        }
        if (o->icon) VwAddMoveHandler(o->icon, o);
        // The drawing area grows to hold the object.
        Position x = 0, y = 0;
        Dimension width = 0, height = 0;
        XtVaGetValues(area, XmNx, &x, XmNy, &y, XmNwidth, &width, XmNheight, &height, nullptr);
        // The area is enlarged just when the object reaches past its edge, with 40 pixels to
        // spare. At x 0 and width 500, an object ending at 620 makes it 660 wide.
        if (x + width < o->x2) XtVaSetValues(area, XmNwidth, static_cast<Dimension>(o->x2 - x + 40), nullptr);
        if (y + height < o->y2) XtVaSetValues(area, XmNheight, static_cast<Dimension>(o->y2 - y + 40), nullptr);
    }
}

// ------------------------------------------------------------- I/O views

namespace {

// Objects without a record are found again by name alone, so these three helpers must be the one
// source of such names. A host A has the I/O bus "A$IBUS".
std::string builders_io_bus_name(const char *host) { return std::string(host ? host : "") + "$IBUS"; }
// A k of 0 gives the unnumbered name used for the single channel of a net: "A$CH", against "A$CH1"
// for k = 1.
std::string builders_channel_name(const char *host, int k) {
    return std::string(host ? host : "") + "$CH" + (k > 0 ? std::to_string(k) : std::string());
}
std::string builders_unknown_channel_name(const char *host) { return std::string(host ? host : "") + "$UNKNOWN"; }

// An object without a record (I/O bus, channel, adapter) of the name,
// inserted at column and row (0, 0: by band) unless the table has it.
VwObject *builders_named(int kind, const std::string &name, VwRowTable *table, int column = 0, int row = 0) {
    // An object of that name is returned whatever its kind, column or row, so the position counts
    // just for a new one.
    if (VwObject *shown = FindRecord(name.c_str(), table)) return shown;
    VwObject *object = makeObj(kind, nullptr, name.c_str());
    if (!object) return nullptr;
    if (VwInsertObject(object, table, column, row) < 0) {
        VwFreeObjectRecord(object);
        return nullptr;
    }
    return object;
}

// A record's object at column and row, unless the table has one.
template <typename Record>
VwObject *builders_show_at(int kind, Record *record, VwRowTable *table, int column, int row) {
    // Unlike builders_show, this leaves an existing object with the record it shows, even when the
    // record passed in is another one.
    if (!record || !record->name || !table) return nullptr;
    if (VwObject *shown = FindRecord(record->name, table)) return shown;
    VwObject *object = makeObj(kind, record, nullptr);
    if (!object) return nullptr;
    if (VwInsertObject(object, table, column, row) < 0) {
        VwFreeObjectRecord(object);
        return nullptr;
    }
    record->view_object = VwSetUpGUIHierarchy(object, record->view_object, record);
    // A disk selected before its view was rebuilt is selected again.
    if (kind == VW_DISK && VwDeleteFromBackupList(record->name)) builders_reselected().push_back(object);
    return object;
}

// The disk server a list-level disk is reached through (by the node entry
// that owns it), or none.
CsServer *builders_disk_server(const CsScenarioList *list, const CsDisk *disk) {
    // The owner is looked up by name among the servers, so a disk owned by a net or a node gives
    // null unless a server bears the same name.
    const auto *owner = disk ? static_cast<const CsDeviceRecord *>(disk->owner) : nullptr;
    return owner && owner->name ? CsFind(list->servers, owner->name) : nullptr;
}

// The channel a disk of an HSC with c channels is drawn on: channel k + 1
// for a 0-based index k below c, else the unknown channel. The disk's
// record keeps its index as the model holds it.
std::string builders_disk_channel(const CsServer *server, const CsDisk *disk, int channels) {
    // With 8 channels, index 0 is drawn on channel 1, index 7 on channel 8, and index 8 or a
    // missing disk block on the unknown channel.
    const int index = disk->Disk() ? disk->Disk()->channel : -1;
    if (index < 0 || index >= channels) return builders_unknown_channel_name(server->name);
    return builders_channel_name(server->name, index + 1);
}

// The HSC's channels 1 to c and its unknown channel joined to its I/O bus;
// with rows given, channel k at row + 2k - 1 and the unknown one below.
void builders_hsc_channels(CsServer *server, VwRowTable *table, int row, int channels) {
    const std::string bus = builders_io_bus_name(server->name);
    // The extra turn of the loop adds the unknown channel. From row 1 with two channels, the rows
    // are 2 and 4, and 6 for the unknown one. A row of 0 lets the table choose the place.
    for (int k = 1; k <= channels + 1; ++k) {
        const std::string name =
            k <= channels ? builders_channel_name(server->name, k) : builders_unknown_channel_name(server->name);
        if (builders_named(VW_CHANNEL, name, table, row ? 1 : 0, row ? row + 2 * k - 1 : 0))
            makeConnection(bus.c_str(), name.c_str(), table);
    }
}

// A local disk controller: its model or type text begins with "KD".
bool builders_is_kd(const CsServer *server) {
    // A server without its data block is not taken for a controller.
    const CsServerBlock *b = server ? server->Server() : nullptr;
    return b && (std::strncmp(b->server_model, "KD", 2) == 0 || std::strncmp(b->host_kind, "KD", 2) == 0);
}

// VwAddIOScopeConfiguration uses this count to refuse a node with too many HSCs.
int builders_hsc_count(const CsNode *node) {
    int count = 0;
    for (const CsNodeServer *entry = node->servers; entry; entry = entry->Next())
        if (builders_is_hsc(static_cast<const CsServer *>(entry->link))) ++count;
    return count;
}

// The disks of the scenario reached through the server, in list order.
std::vector<CsDisk *> builders_server_disks(CsScenarioList *list, const CsServer *server) {
    // Disk-set masters are left out because builders_place_masters gives them their own columns.
    // The server must not be null: a disk without a server would match it.
    std::vector<CsDisk *> disks;
    for (CsDisk *d = list->disks; d; d = d->Next())
        if (!LibDisksetIsMaster(d) && builders_disk_server(list, d) == server) disks.push_back(d);
    return disks;
}

// The scenario's disk-set masters in a column of their own from `column`:
// rows 2, 4, ... while the row stays below `below` (at least one row per
// column), then the next column. Leaves the counters at the next master's
// place.
void builders_place_masters(CsScenarioList *list, VwRowTable *table, int column, int below) {
    // With below at 7 the masters take rows 2, 4 and 6, and the fourth one starts the next column.
    // Masters already in the table use up no place.
    int row = 2;
    for (CsDisk *d = list->disks; d; d = d->Next()) {
        if (!LibDisksetIsMaster(d) || FindRecord(d->name, table)) continue;
        builders_show_at(VW_DISK, d, table, column, row);
        row += 2;
        if (row >= below) {
            row = 2;
            ++column;
        }
    }
    diskset_master_i = row;
    diskset_master_j = column;
}

}  // namespace

// Place of the next disk-set master, as row and column, and the row extent of the last I/O view
// built: the last row counter for a node, twice the channel count for an HSC.
int diskset_master_i = 0, diskset_master_j = 0, diskset_master_n = 0;

// Adds the I/O scope to the system view of the zoomed node, read from the current scenario. It
// returns 0 and leaves the table alone when the node is gone or has five or more HSCs.
int VwAddIOScopeConfiguration(VwDrawLib *lib) {
    if (!lib || !lib->rows || !lib->zoomed_object || !cur_list) return 0;
    CsNode *node = CsFind(cur_list->nodes, lib->zoomed_object->Name());
    if (!node || builders_hsc_count(node) >= 5) return 0;
    VwRowTable *table = lib->rows.get();
    const std::string io_bus = builders_io_bus_name(node->name);
    if (builders_named(VW_IO_BUS, io_bus, table)) makeConnection(node->name, io_bus.c_str(), table);
    // Collects the records whose disks belong in this view: the node, its buses and its
    // controllers. The two loops below must have filled it before the disk loop asks hosted.
    std::vector<const LibStorageRecord *> hosts{node};
    for (CsNodeNet *attachment = node->nets; attachment; attachment = attachment->Next()) {
        auto *net = static_cast<CsNet *>(attachment->link);
        const int kind = VwMapOstrelNetToGUI(builders_net_type(net));
        // A CI bus is not taken here, since its disks are added further down through the HSCs.
        if (!builders_of_kinds(kind, {VW_DSSI, VW_SCSI, VW_MC, VW_GSMI, VW_FC})) continue;
        if (!builders_show(kind, net, table)) continue;
        makeConnection(node->name, net->name, table);
        // The net gets one unnumbered channel, and its disks hang from that channel and not from
        // the net itself.
        const std::string channel = builders_channel_name(net->name, 0);
        if (builders_named(VW_CHANNEL, channel, table)) makeConnection(net->name, channel.c_str(), table);
        hosts.push_back(net);
    }
    // Local disk controllers, each a channel of the node's I/O bus.
    for (CsNodeServer *entry = node->servers; entry; entry = entry->Next()) {
        auto *server = static_cast<CsServer *>(entry->link);
        if (!builders_is_kd(server)) continue;
        if (builders_named(VW_CHANNEL, entry->name, table)) makeConnection(io_bus.c_str(), entry->name, table);
        hosts.push_back(server);
    }
    // The node's disks on those buses and controllers, and disks of a VAX
    // server of type 58 on the node's channel 1.
    const auto hosted = [&](const LibStorageRecord *r) {
        return r && std::find(hosts.begin(), hosts.end(), r) != hosts.end();
    };
    for (CsNodeDisk *entry = node->disks; entry; entry = entry->Next()) {
        auto *disk = static_cast<CsDisk *>(entry->link);
        if (!disk || LibDisksetIsMaster(disk)) continue;
        const auto *through = static_cast<const CsDeviceRecord *>(disk->owner);
        const CsServer *server = builders_disk_server(cur_list, disk);
        // The owner itself when it is a listed host and not a server, else the bus the disk's
        // server is attached to, else null.
        const LibStorageRecord *bus = hosted(through) && !server ? through : server ? server->attach : nullptr;
        std::string to;
        if (bus && hosted(bus) && bus != server) {
            to = builders_channel_name(bus->name, 0);
        } else if (server && hosted(server)) {
            // The controller's channel was added above under the controller's name, so that name
            // is the end of the line.
            to = server->name;
        } else if (server && server->Server() && std::strncmp(server->Server()->host_kind, "VAX", 3) == 0 &&
                   disk->Disk()->disk_type == 58) {
            to = builders_channel_name(node->name, 1);
            // The channel is made when the first such disk turns up, and the lookup before it
            // keeps the line to the I/O bus from being made again.
            if (!FindRecord(to.c_str(), table) && builders_named(VW_CHANNEL, to, table))
                makeConnection(io_bus.c_str(), to.c_str(), table);
        } else {
            // A disk reached in none of these ways is left out here; if it sits behind an HSC, the
            // next loop adds it.
            continue;
        }
        if (builders_show(VW_DISK, disk, table)) makeConnection(to.c_str(), disk->name, table);
    }
    for (CsNodeServer *entry = node->servers; entry; entry = entry->Next()) {
        auto *server = static_cast<CsServer *>(entry->link);
        if (!builders_is_hsc(server)) continue;
        // An HSC gets an I/O bus of its own, named after it, with its channels below and its disks
        // on them.
        const std::string bus = builders_io_bus_name(server->name);
        if (builders_named(VW_IO_BUS, bus, table)) makeConnection(server->name, bus.c_str(), table);
        const int channels = VwGetMaxChannelForHsc(server->Server()->server_model);
        // The channels have to exist before the disks are joined to them by name. Row 0 leaves
        // their placing to the table.
        builders_hsc_channels(server, table, 0, channels);
        for (CsDisk *disk : builders_server_disks(cur_list, server))
            if (builders_show(VW_DISK, disk, table))
                makeConnection(builders_disk_channel(server, disk, channels).c_str(), disk->name, table);
    }
    builders_place_and_draw(VW_SYSTEM_VIEW, table);
    return 1;
}

// Lays out the I/O view of one node or one HSC by explicit rows and columns: devices are placed
// first, then the geometry is computed, the I/O bus is stretched over the rows used, and lines and
// icons are drawn. Returns 0 for an unknown name or another view.
int VwDisplayIOConfiguration(CsScenarioList *list, const char *name, int view) {
    if (!list || !name || (view != VW_IO_VIEW && view != VW_SECONDARY_IO_VIEW)) return 0;
    VwRowTable *table = DrawLib[static_cast<std::size_t>(view)].rows.get();
    if (!table) return 0;
    // Number of rows the I/O bus has to span, set by whichever branch runs.
    int rows = 0;
    VwObject *io_bus = nullptr;
    // Nodes are searched before servers, so a node wins when both bear the name.
    if (CsNode *node = CsFind(list->nodes, name)) {
        VwObject *shown = FindRecord(node->name, table);
        VwObject *object = builders_show(builders_node_kind(node, false), node, table);
        if (!object) return 0;
        // r is the row being filled from here on. A node just inserted in row 1 gives 2, and the
        // step after the I/O bus makes it 3; a node already in the table starts from 1.
        int r = shown ? 1 : object->row + 1;
        const std::string bus = builders_io_bus_name(node->name);
        io_bus = builders_named(VW_IO_BUS, bus, table);
        if (io_bus) makeConnection(node->name, bus.c_str(), table);
        ++r;
        // Column limit for the local disks and the start of the masters' column. It grows with the
        // longest row of devices but stays at 4 or more.
        int width = 4;
        // Its nets pass by pass, each on a row of its own after its adapter,
        // with the disks and HSCs on it.
        struct Pass {
            std::initializer_list<int> kinds;
            // disks_first gives the order of the two groups on a net; disks and servers tell which
            // groups are drawn at all.
            bool disks_first, disks, servers;
        };
        // The order of the passes is the order of the nets from top to bottom.
        const Pass passes[] = {{{VW_ETHERNET, VW_FDDI, VW_TOKEN_RING}, true, true, true},
                               {{VW_GSMI}, false, false, true},
                               {{VW_FC}, false, true, true},
                               {{VW_MC}, false, false, true},
                               {{VW_CI}, false, false, true},
                               {{VW_DSSI}, true, true, true},
                               {{VW_SCSI}, true, true, false}};
        for (const Pass &pass : passes) {
            // An FC net may take several rows for its devices, which changes the column and row
            // steps below.
            const bool fc = *pass.kinds.begin() == VW_FC;
            for (CsNet *net = list->nets; net; net = net->Next()) {
                const int kind = VwMapOstrelNetToGUI(builders_net_type(net));
                if (!builders_of_kinds(kind, pass.kinds)) continue;
                CsNodeAdapter *adapter = nullptr;
                // The first adapter on the net stands for the node's connection; a net the node
                // has no adapter on is skipped.
                for (CsNodeAdapter *a = node->adapters; a && !adapter; a = a->Next())
                    if (builders_adapter_net(a) == net) adapter = a;
                if (!adapter) continue;
                if (!FindRecord(adapter->name, table)) {
                    // The linked adapter record is used when there is one, otherwise the node's
                    // own entry takes its place.
                    auto *record = static_cast<CsAdapter *>(adapter->link ? adapter->link : adapter);
                    if (VwObject *a = builders_named(VW_ADAPTER, adapter->name, table, 1, r)) {
                        // The object was made from a name alone, so it is chained to the record
                        // here, as builders_show does for objects made from one.
                        a->model = nullptr;
                        record->view_object = VwSetUpGUIHierarchy(a, record->view_object, record);
                        a->owns_name = true;
                    }
                    makeConnection(bus.c_str(), adapter->name, table);
                }
                // A net already in the table keeps the devices it was given. For FC the row still
                // advances, so that the next adapter does not land on the same row.
                if (FindRecord(net->name, table)) {
                    if (fc) ++r;
                    continue;
                }
                // The net sits beside its adapter in column 2 and its devices start in column 2 of
                // the next row. A net in row 3 has its devices in row 4, and the next net follows
                // in row 5.
                builders_show_at(kind, net, table, 2, r);
                makeConnection(adapter->name, net->name, table);
                ++r;
                int column = 2;
                bool server_placed = false;
                // Puts one disk or HSC in the next free column and joins it to the net. A device
                // already in the table takes no column and gets no second line.
                const auto place = [&](auto *record, int device_kind) {
                    if (FindRecord(record->name, table)) return;
                    // FC devices fill columns 2 to 8, seven in a row, before they continue on the
                    // next row.
                    if (fc && column > 8) {
                        column = 2;
                        ++r;
                    }
                    if (builders_show_at(device_kind, record, table, column, r)) {
                        makeConnection(net->name, record->name, table);
                        ++column;
                        width = std::max(width, fc ? column + 2 : column);
                    }
                };
                const auto place_disks = [&] {
                    // FC disks begin on a fresh row when HSCs were placed before them.
                    if (fc && server_placed) {
                        column = 2;
                        ++r;
                    }
                    // Takes disks owned directly by the net; those behind an HSC are not drawn in
                    // a node's view of it.
                    for (CsDisk *d = list->disks; d; d = d->Next())
                        if (!LibDisksetIsMaster(d) && d->owner == net) place(d, VW_DISK);
                };
                const auto place_servers = [&] {
                    for (CsServer *sv = list->servers; sv; sv = sv->Next())
                        if (builders_is_hsc(sv) && sv->attach == net) {
                            place(sv, VW_HSC);
                            server_placed = true;
                        }
                };
                if (pass.disks_first) {
                    if (pass.disks) place_disks();
                    if (pass.servers) place_servers();
                } else {
                    if (pass.servers) place_servers();
                    if (pass.disks) place_disks();
                }
                ++r;
            }
        }
        // Its own disk controllers (KD, UD or "$PU" in the name), each on a
        // row with its disks.
        for (CsServer *server = list->servers; server; server = server->Next()) {
            const CsServerBlock *b = server->Server();
            // The controller must be owned by this very node record; the model, kind or name then
            // has to match one of the patterns.
            const bool controller = server->owner == node && server->name &&
                                    ((b && (std::strncmp(b->server_model, "KD", 2) == 0 ||
                                            std::strncmp(b->server_model, "UD", 2) == 0 ||
                                            std::strncmp(b->host_kind, "KD", 2) == 0 ||
                                            std::strncmp(b->host_kind, "UD", 2) == 0)) ||
                                     std::string_view(server->name).find("$PU") != std::string_view::npos);
            if (!controller) continue;
            // Stepping before and after the controller leaves an empty row between it and the next
            // one.
            ++r;
            if (!FindRecord(server->name, table) && builders_named(VW_ADAPTER, server->name, table, 1, r))
                makeConnection(bus.c_str(), server->name, table);
            int column = 2;
            for (CsDisk *d : builders_server_disks(list, server)) {
                if (FindRecord(d->name, table)) continue;
                if (builders_show_at(VW_DISK, d, table, column, r)) {
                    makeConnection(server->name, d->name, table);
                    // ++column is evaluated whichever value is larger, so it is also the step to
                    // the next disk's column.
                    width = std::max(width, ++column);
                }
            }
            ++r;
        }
        // Its local disks, row after row up to the widest column.
        const std::string prefix = std::string(node->name) + "$";
        // Local disks start one row below r, and extra counts the rows they take.
        int column = 1, extra = 1;
        for (CsNodeDisk *entry = node->disks; entry; entry = entry->Next()) {
            auto *disk = static_cast<CsDisk *>(entry->link);
            if (!disk || LibDisksetIsMaster(disk)) continue;
            const auto *through = static_cast<const LibStorageRecord *>(disk->owner);
            // Through nothing, the node itself (or its controller of its
            // name), or one of its own devices ("node$...").
            const bool local = !through || through == node ||
                               (through->name && (CsSameName(through->name, node->name) ||
                                                  std::string_view(through->name).starts_with(prefix)));
            if (!local) continue;
            if (builders_show_at(VW_DISK, disk, table, column, r + extra)) {
                makeConnection(bus.c_str(), disk->name, table);
                // With width 4 the disks fill columns 1 to 3 and then move down a row.
                if (++column >= width) {
                    column = 1;
                    ++extra;
                }
            }
        }
        rows = r + extra;
        // The masters stand to the right of everything placed so far, in rows that stay above the
        // local disks.
        builders_place_masters(list, table, width + 1, r - 1);
        diskset_master_n = r;
    } else if (CsServer *server = CsFind(list->servers, name)) {
        // A server found by name is drawn as an HSC without a test of its kind.
        VwObject *object = builders_show(VW_HSC, server, table);
        if (!object) return 0;
        const int r = object->row;
        const std::string bus = builders_io_bus_name(server->name);
        io_bus = builders_named(VW_IO_BUS, bus, table);
        if (io_bus) makeConnection(server->name, bus.c_str(), table);
        const int channels = VwGetMaxChannelForHsc(server->Server() ? server->Server()->server_model : nullptr);
        // The object's row is passed on, so the channels get fixed rows and the disks below can be
        // lined up with them.
        builders_hsc_channels(server, table, r, channels);
        int width = 4;
        for (CsDisk *disk : builders_server_disks(list, server)) {
            const std::string channel_name = builders_disk_channel(server, disk, channels);
            VwObject *channel = FindRecord(channel_name.c_str(), table);
            // A disk whose channel could not be inserted has nothing to hang from and is left out.
            if (!channel) continue;
            // The channel's connection count picks the column: with one connection the disk goes
            // to column 3. The count is read before the new line is made, and again afterwards for
            // the width.
            if (!FindRecord(disk->name, table)) builders_show_at(VW_DISK, disk, table, channel->conn_count + 2, channel->row);
            makeConnection(channel_name.c_str(), disk->name, table);
            width = std::max(width, channel->conn_count + 1);
        }
        // With 4 channels the masters use rows 2, 4, 6 and 8 before they start another column.
        builders_place_masters(list, table, width + 2, 2 * channels + 1);
        diskset_master_n = 2 * channels;
        rows = r + 2 * channels;
    } else {
        return 0;
    }
    // Unlike the system view, I/O buses are not shifted aside here, since the columns were
    // assigned above.
    for (int r = 1; r <= VW_LAST_ROW; ++r)
        for (VwObject *o = table->rows[static_cast<std::size_t>(r)]; o; o = o->next) VwComputeGeometry(view, o, r, table);
    if (io_bus) {
        // Done after the geometry pass, so that the height covers the rows in use, and before the
        // connections, which are worked out from the final boxes. y2 must follow height.
        io_bus->height = rows * VW_ROW_PITCH;
        io_bus->y2 = io_bus->y + io_bus->height;
    }
    for (int r = 1; r <= VW_LAST_ROW; ++r)
        for (VwObject *o = table->rows[static_cast<std::size_t>(r)]; o; o = o->next) VwUpdateConnections(nullptr, o);
    drawConfiguration(DrawLib[static_cast<std::size_t>(view)].view_area, table);
    // Comes after the drawing, because a disk shows its selection on labels that exist just then.
    builders_select_again(DrawLib[static_cast<std::size_t>(view)].view_area);
    return 1;
}

// Adds one adapter to an I/O view already on screen, without a rebuild. The node name is returned
// in all cases, so the result does not tell whether the adapter was added.
const char *MakeAdapterInIOWindow(const char *node, const char *adapter, const char *bus, int view) {
    if (!node || !adapter || !bus || (view != VW_IO_VIEW && view != VW_SECONDARY_IO_VIEW) || !cur_list) return node;
    VwRowTable *table = DrawLib[static_cast<std::size_t>(view)].rows.get();
    VwObject *bus_object = table ? FindRecord(bus, table) : nullptr;
    // The bus must be in the view, because the adapter's row and box are taken from it. An adapter
    // already there is left alone.
    if (!bus_object || FindRecord(adapter, table)) return node;
    // May be null: the adapter is then still drawn, but as an object without a record.
    CsAdapter *record = CsFind(cur_list->adapters, adapter);
    VwObject *object = makeObj(VW_ADAPTER, nullptr, adapter);
    if (!object) return node;
    const int row = bus_object->row;
    if (VwInsertObject(object, table, 1, row) < 0) {
        VwFreeObjectRecord(object);
        return node;
    }
    if (record) {
        // An object made from a name alone is tied to its record here, so that the record's chain
        // of view objects includes it.
        object->model = record;
        object->model_type = VwModelType::device;
        object->owns_name = true;
        record->view_object = VwSetUpGUIHierarchy(object, record->view_object, record);
    }
    // The box is derived from the bus: one from x 300 to 500 gives the adapter 200 to 410, at the
    // same height.
    object->x = bus_object->x - 100;
    object->x2 = bus_object->x2 - 90;
    object->y = bus_object->y;
    object->y2 = bus_object->y2;
    // The adapter links the node's I/O bus to the given bus. Both lines are made before the
    // connections are recomputed.
    makeConnection(builders_io_bus_name(node).c_str(), adapter, table);
    makeConnection(adapter, bus, table);
    VwComputeGeometry(-1, object, row, table);
    VwUpdateConnections(nullptr, object);
    // Just the bus's row is drawn; objects in it that have an icon are skipped, so the others on
    // it are not created twice.
    VwDrawcfgObjects(DrawLib[static_cast<std::size_t>(view)].view_area, row, table);
    return node;
}
