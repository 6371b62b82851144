// The option menus and type buttons of the Device Statistics window: the
// node's OS, CPU model and count, the disk's set type, the scope of disk
// edits and the serving server; and the type-selection form in which a
// vendor and then a model of a reference database is picked.
#include <Xm/Form.h>
#include <Xm/LabelG.h>
#include <Xm/List.h>
#include <Xm/PushB.h>
#include <Xm/RowColumn.h>
#include <Xm/SelectioB.h>
#include <Xm/TextF.h>
#include <Xm/Xm.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "cs_model.h"
#include "di_refdb.h"
#include "lib_codes.h"
#include "lib_message.h"
#include "lib_root.h"
#include "lib_text.h"
#include "mx_lib.h"
#include "view_private.h"
#include "view_stats_private.h"

// Builds the widget for each value row that is picked from a menu or a form, and keeps dependent
// rows in step. VwCreateStatsValueWidget makes an option menu or a push button for an item and
// lets the filler for its attribute add the buttons. Button callbacks then find related rows in
// stats_obj.items and refill them: OS drives CPU model and count, and the scope drives the server
// menu through the variables below. Type buttons open a vendor form whose OK callback writes the
// model into the item. Callbacks hold raw pointers to items and choice records, so
// VwResetStatsMenus may run only once those buttons are out of use.
int vw_global_scope = 1;
// Null while the scope is global. VwSetOptGlobalNode and VwSetOptMenuNode set it together with
// vw_global_scope, and the server list is computed from the pair.
CsNode *vw_scope_node = nullptr;
// The record behind the server menu's selection: the first choice when the menu is filled, then
// whatever button is pressed.
LibStorageRecord *optserver = nullptr;

// VwCreateOptDiskSetList finds the current entry by comparing these strings with the text from
// LibDecodeDiskSetType, so a spelling changed here alone would leave the menu without its
// selection.
const std::array<const char *, 16> vw_diskset_menu_names = {
    "None",     "CBVS",     "HBVS",      "Stripe",    "RAID0/CB", "RAID0/HB", "RAID1/CB", "RAID1/HB",
    "RAID01/CB", "RAID01/HB", "RAID3/CB", "RAID3/HB", "RAID5/CB", "RAID5/HB", "RAID6/CB", "RAID6/HB"};

namespace {

// The OS whose CPU table is read for device kind 1. It has to be set through VwSetVendorCpuInfo
// before vendors or models of that kind are asked for; at 0 the table comes out empty.
int vendor_cpu_os = 0;
// Set when VwSetOptMenuNode moves to a different scope, and cleared once menus_node_cb has
// refilled the server menu.
int node_changed = 0;

// What a menu button stands for.
struct MenuChoice {
    VwStatsItem *item;
    // Null stands for the Global scope on a node button, and for "none" on a server button.
    LibStorageRecord *record;   // a node or a server
    Widget menu;                // the option menu
};
// Owns the records handed to Xt as client data. They are held by pointer so that their addresses
// stay put when the vector grows. Refilling a menu adds new records, and the old ones stay until
// VwResetStatsMenus.
std::vector<std::unique_ptr<MenuChoice>> choices;

// A vendor button of a type-selection form.
struct VendorChoice {
    int kind;
    std::string vendor;
    // The model list that is refilled when this vendor's button is pressed.
    Widget list;
};
std::vector<std::unique_ptr<VendorChoice>> vendor_choices;

// Returns a raw pointer for use as callback data; ownership stays with choices.
MenuChoice *menus_choice(VwStatsItem *item, LibStorageRecord *record, Widget menu) {
    choices.push_back(std::make_unique<MenuChoice>(MenuChoice{item, record, menu}));
    return choices.back().get();
}

// The cast holds only for node kinds, so the kind is tested first and callers get null for a
// window that shows anything else.
CsNode *menus_node() {
    return VwKindIsNode(stats_obj.kind) ? static_cast<CsNode *>(stats_obj.record) : nullptr;
}

// An option menu's buttons are children of its pulldown pane, not of the menu itself, so adding,
// counting and removing them goes through here.
Widget menus_pane(Widget option_menu) {
    Widget pane = nullptr;
    if (option_menu) XtVaGetValues(option_menu, XmNsubMenuId, &pane, nullptr);
    return pane;
}

// Removes every button of an option menu's pane.
void menus_clear(Widget option_menu) {
    Widget pane = menus_pane(option_menu);
    if (!pane) return;
    WidgetList children = nullptr;
    Cardinal count = 0;
    XtVaGetValues(pane, XmNchildren, &children, XmNnumChildren, &count, nullptr);
    // The children resource hands back the pane's own array, which changes as buttons are
    // destroyed, so the loop walks a copy.
    std::vector<Widget> old(children, children + count);
    for (Widget w : old) XtDestroyWidget(w);
}

// The common callback for value menu buttons; fillers whose choice affects other rows attach a
// second one to the button.
void menus_changed(Widget w, XtPointer item, XtPointer call) { VwStatsItemChanged(w, item, call); }

Widget menus_button(Widget option_menu, const char *label, VwStatsItem *item) {
    Widget b = MxCreateOptWidget(menus_pane(option_menu), label, menus_changed, item);
    return b;
}

// Setting the menu history changes the shown choice without running the button's activate
// callback, so code that selects this way must update dependent state itself.
void menus_select(Widget option_menu, Widget button) {
    if (option_menu && button) XtVaSetValues(option_menu, XmNmenuHistory, button, nullptr);
}

// The value item `places` after the item in the window's list.
VwStatsItem *menus_item_after(const VwStatsItem *item, int places) {
    for (auto it = stats_obj.items.begin(); it != stats_obj.items.end(); ++it)
        if (&*it == item) {
            for (int i = 0; i < places && it != stats_obj.items.end(); ++i) ++it;
            return it == stats_obj.items.end() ? nullptr : &*it;
        }
    return nullptr;
}

// The value item of a row (the window's), or none.
VwStatsItem *menus_row_item(int row) {
    // The type test passes over other items that carry the same attribute number, so the result is
    // the one whose widget holds the value.
    for (VwStatsItem &item : stats_obj.items)
        if (item.attribute == row && (item.item_type == VW_ITEM_OPTION || item.item_type == VW_ITEM_TEXT ||
                                      item.item_type == VW_ITEM_TYPE_BUTTON))
            return &item;
    return nullptr;
}

// CPU counts 1..n, `selected` chosen (n when it is outside 1..n).
void menus_fill_counts(Widget option_menu, VwStatsItem *item, int n, int selected = 0) {
    menus_clear(option_menu);
    Widget chosen = nullptr;
    for (int i = 1; i <= n; ++i) {
        char label[16];
        std::snprintf(label, sizeof label, "%10d", i);
        Widget button = menus_button(option_menu, label, item);
        // With n = 4, selected = 2 picks the second button and the last one leaves it alone;
        // selected = 0 or 7 matches nothing, so the last button, 4, is taken. With n = 0 no button
        // is made and nothing is selected.
        if (i == selected || (i == n && !chosen)) chosen = button;
    }
    menus_select(option_menu, chosen);
}

// The most CPUs a node of the model may have: the model's own maximum, or
// for UNKNOWN (or a name the database lacks) the largest of any model.
int menus_max_cpus(int os, const char *model) {
    const int index = model ? LibFindCpuInDatabase(model, 0, os) : 0;
    return CsCpuCountLimit(os, index > 0 ? index : 0);
}

// Declared ahead because the model filler attaches it to its buttons, while its body relies on
// helpers defined further down.
void menus_cpu_model_cb(Widget w, XtPointer client, XtPointer);

// The CPU model menu for the OS: every model of its database; the
// maximum CPU count of the first.
int menus_fill_cpu_models(Widget option_menu, VwStatsItem *item, int os) {
    menus_clear(option_menu);
    int maximum = 0;
    // The models the CPU Models window offers for the OS (its choice, and
    // the models the scenario's nodes of that OS use), in its order.
    if (os > 0 && os < DI_CPU_OS_COUNT && (new_cpu_db[os] || CsCreateCpuList(os))) {
        for (const std::string &name : VwCpuModelsOffered(os)) {
            if (name.empty() || LibGetCpuDbCpuId(os, name.c_str()) == 0 || MxGetOptMenuItem(option_menu, name.c_str()))
                continue;
            Widget b = menus_button(option_menu, name.c_str(), item);
            XtAddCallback(b, XmNactivateCallback, menus_cpu_model_cb, item);
            // The test is for zero, not for the first pass: if the first model's limit comes back
            // as 0, the next one supplies the maximum.
            if (maximum == 0) maximum = menus_max_cpus(os, name.c_str());
        }
    }
    WidgetList made = nullptr;
    Cardinal made_count = 0;
    XtVaGetValues(menus_pane(option_menu), XmNchildren, &made, XmNnumChildren, &made_count, nullptr);
    if (made_count == 0) menus_button(option_menu, "UNKNOWN", item);
    // Marked by hand, because the selection made below runs no callback that could do it.
    item->changed = true;
    WidgetList children = nullptr;
    Cardinal count = 0;
    XtVaGetValues(menus_pane(option_menu), XmNchildren, &children, XmNnumChildren, &count, nullptr);
    if (count > 0) menus_select(option_menu, children[0]);
    return maximum;
}

// The OS picked in the window wins over the one stored in the node, so the model and count menus
// follow a choice not yet written back. The stored type is used when the row has no menu or its
// text gives no positive code, and 0 when there is no node either.
int menus_shown_os(const CsNode *node) {
    if (VwStatsItem *os = menus_row_item(3); os && os->widget) {
        const int code = VwOsCodeOfName(VwGetOptSelection(os->widget).c_str());
        if (code > 0) return code;
    }
    return node ? node->os_type : 0;
}

void menus_cpu_model_cb(Widget, XtPointer client, XtPointer) {
    auto *item = static_cast<VwStatsItem *>(client);
    const CsNode *node = menus_node();
    // The count's value item is expected two places after the model's in the window's list.
    // Inserting an item between them would send the refill to the wrong widget.
    VwStatsItem *count = menus_item_after(item, 2);
    if (!count || !count->widget) return;
    const std::string model = VwGetOptSelection(item->widget);
    const int os = menus_shown_os(node);
    const int maximum = menus_max_cpus(os, model.c_str());
    // A known model offers its own count; without one the node keeps its count.
    const bool known = LibGetCpuDbCpuId(os, model.c_str()) > 0;
    // For a known model with a limit of 4 the menu offers 1 to 4 and selects 4. For an unknown one
    // on a node with 2 CPUs it selects 2, or the maximum if the node's count lies beyond it.
    menus_fill_counts(count->widget, count, maximum, known || !node ? maximum : node->ncpu);
    count->changed = true;
}

// An OS button: the CPU model menu for that OS, the counts for its first.
void menus_os_cb(Widget, XtPointer client, XtPointer) {
    auto *item = static_cast<VwStatsItem *>(client);
    // Found by row number rather than by distance from the OS item, so these numbers must follow
    // the attribute table. A row without a widget is left alone.
    VwStatsItem *model = menus_row_item(5);
    VwStatsItem *count = menus_row_item(6);
    const int os = VwOsCodeOfName(VwGetOptSelection(item->widget).c_str());
    // These defaults apply when the window has no model menu: a single count is offered. A
    // selected value of 0 lies outside the range, so menus_fill_counts falls back to the largest
    // count.
    int maximum = 1, selected = 0;
    if (model && model->widget) {
        maximum = menus_fill_cpu_models(model->widget, model, os);
        // Only UNKNOWN offered: any count the database knows, the node's kept.
        if (maximum < 1) {
            const CsNode *node = menus_node();
            maximum = CsCpuCountLimit(os, 0);
            selected = node ? node->ncpu : 0;
        }
    }
    if (count && count->widget) {
        menus_fill_counts(count->widget, count, maximum, selected);
        count->changed = true;
    }
}

void menus_fill_os(Widget option_menu, VwStatsItem *item) {
    const CsNode *node = menus_node();
    // Without a node the name for OS code 0 is looked up. If it matches no entry, nothing is
    // selected explicitly.
    const char *shown = VwOsMenuName(node ? node->os_type : 0);
    for (const char *name : vw_os_menu_names) {
        Widget b = menus_button(option_menu, name, item);
        XtAddCallback(b, XmNactivateCallback, menus_os_cb, item);
        if (std::strcmp(name, shown) == 0) menus_select(option_menu, b);
    }
}

}  // namespace

// Fills the menu from the node's stored OS, then moves the selection from the first model to the
// node's own. If the database has no name for that model, the first entry stays selected.
Widget VwCreateOptCpuModelList(Widget option_menu, VwStatsItem *item) {
    const CsNode *node = menus_node();
    if (!node) return option_menu;
    menus_fill_cpu_models(option_menu, item, node->os_type);
    const char *name = nullptr;
    LibGetCpuDbData(node->os_type, node->cpu_model, CPUDB_MODEL, &name);
    if (name && *name) {
        Widget b = MxGetOptMenuItem(option_menu, name);
        if (!b) {
            // The node's model need not be among those offered. It then gets a button of its own
            // with the same callbacks, so the menu can still show the present value.
            b = menus_button(option_menu, name, item);
            XtAddCallback(b, XmNactivateCallback, menus_cpu_model_cb, item);
        }
        menus_select(option_menu, b);
    }
    return option_menu;
}

Widget VwCreateOptDiskSetList(Widget option_menu, VwStatsItem *item) {
    const CsDiskBlock *block = VwStatsDisksetBlock(stats_obj.record, stats_obj.kind);
    const int type = block ? block->diskset_type : 0;
    char shown[32] = "";
    LibDecodeDiskSetType(type, shown);
    for (const char *name : vw_diskset_menu_names) {
        // A disk that already has a set type is not offered "None". With type 0 all names are
        // listed, but the menu is made insensitive below, so no type can be picked here.
        if (type != 0 && std::strcmp(name, "None") == 0) continue;
        Widget b = menus_button(option_menu, name, item);
        if (std::strcmp(name, shown) == 0) menus_select(option_menu, b);
    }
    XtSetSensitive(option_menu, type != 0);
    return option_menu;
}

namespace {

void menus_node_cb(Widget, XtPointer client, XtPointer) {
    auto *choice = static_cast<MenuChoice *>(client);
    if (choice->record)
        VwSetOptMenuNode(nullptr, static_cast<CsNode *>(choice->record));
    else
        VwSetOptGlobalNode(nullptr);
    // The "Mscp Servers" menu follows the scope.
    VwStatsItem *servers = menus_item_after(choice->item, 2);
    // Pressing the node that is already in scope leaves node_changed at 0, so the server menu and
    // the user's choice in it are kept. A different node, or Global, refills it. The server item
    // is expected two places after the scope item.
    if (choice->item->widget && servers && servers->widget && (node_changed || !choice->record)) {
        VwCreateOptServerList(servers->widget, servers);
        node_changed = 0;
    }
}

}  // namespace

// Offers Global and then each node that has a disk of the same name. The record's name is the key,
// so without one only Global is listed.
Widget VwCreateOptNodeList(Widget option_menu, VwStatsItem *item) {
    Widget global = menus_button(option_menu, "Global", item);
    XtAddCallback(global, XmNactivateCallback, menus_node_cb, menus_choice(item, nullptr, option_menu));
    const char *disk = stats_obj.record ? stats_obj.record->name : nullptr;
    for (CsNode *node = cur_list ? cur_list->nodes : nullptr; node && disk; node = node->Next()) {
        if (!CsFind(node->disks, disk)) continue;
        Widget b = menus_button(option_menu, node->name, item);
        XtAddCallback(b, XmNactivateCallback, menus_node_cb, menus_choice(item, node, option_menu));
    }
    // The scope variables are reset by hand, since selecting the Global button below does not run
    // its callback; otherwise the menu could show Global while an earlier node was still in
    // effect.
    VwSetOptGlobalNode(nullptr);
    menus_select(option_menu, global);
    return option_menu;
}

namespace {

void menus_server_cb(Widget w, XtPointer client, XtPointer) {
    VwSetOptMenuServer(w, static_cast<MenuChoice *>(client)->record);
}

}  // namespace

Widget VwCreateOptServerList(Widget option_menu, VwStatsItem *item) {
    // This also serves as the refill when the scope changes, so earlier buttons are removed first.
    menus_clear(option_menu);
    const char *disk = stats_obj.record ? stats_obj.record->name : "";
    const std::vector<LibStorageRecord *> servers = VwServerChoices(disk, vw_scope_node, vw_global_scope);
    Widget first = nullptr;
    for (LibStorageRecord *server : servers) {
        Widget b = menus_button(option_menu, server && server->name ? server->name : "none", item);
        XtAddCallback(b, XmNactivateCallback, menus_server_cb, menus_choice(item, server, option_menu));
        // The first choice is the default. optserver is set along with it, because a selection
        // made by the program never reaches menus_server_cb.
        if (!first) {
            first = b;
            optserver = server;
        }
    }
    menus_select(option_menu, first);
    // Under global scope the choices hold at most the disk's own owner, so there is nothing to
    // pick and the menu is greyed out.
    XtSetSensitive(option_menu, !vw_global_scope);
    return option_menu;
}

Widget VwCreateOptBrTypesList(Widget option_menu, VwStatsItem *item) {
    const CsDeviceRecord *top = VwStatsListRecord(stats_obj.record, stats_obj.kind);
    // Brouter() is reached only for a record whose device code says it is one. Otherwise type is
    // 0, which matches none of the codes below, and no button is selected.
    const int type = top && top->device_code == CS_DEV_BROUTER ? top->Brouter()->brouter_type : 0;
    const std::pair<const char *, int> types[] = {{"BRIDGE", 2}, {"ROUTER", 3}, {"BROUTER", 1}, {"SWITCH", 4}};
    for (auto [name, code] : types) {
        Widget b = menus_button(option_menu, name, item);
        if (code == type) menus_select(option_menu, b);
    }
    return option_menu;
}

namespace {

// ------------------------------------------------------------ type forms

struct TypeForm {
    Widget form = nullptr, vendor_menu = nullptr, list = nullptr;
};
// One slot for each opener: 0 disk, 1 disk server, 2 adapter, 3 brouter. The slots only remember
// widgets; clearing one destroys nothing.
TypeForm type_forms[4];

// Follows the adapter to the net it is attached to and turns the net's type into a table number
// for menus_device_table; LIB_NET_CI, for example, gives 5, which reads dec_ci_adapter. An
// unattached adapter or another net type gives 0, for which the form opens without vendors or
// models.
int menus_adapter_kind() {
    const CsDeviceRecord *adapter = VwStatsListRecord(stats_obj.record, stats_obj.kind);
    const auto *net = adapter ? static_cast<const CsDeviceRecord *>(adapter->attach) : nullptr;
    const int bus = net && net->device_code == CS_DEV_NET && net->Net() ? net->Net()->net_type : 0;
    switch (bus) {
    case LIB_NET_CI: return 5;
    case LIB_NET_DSSI: return 6;
    case LIB_NET_FDDI: return 7;
    case LIB_NET_ETHERNET: case LIB_NET_TOKENRING: return 8;
    case LIB_NET_SCSI: return 11;
    case LIB_NET_MC: return 10;
    case LIB_NET_GSMI: return 13;
    case LIB_NET_FC: return 14;
    default: return 0;
    }
}

void menus_open_form(Widget w, VwStatsItem *item, int slot, const char *title, int kind) {
    MxStartWatchCursor(w);
    TypeForm &f = type_forms[slot];
    // Cleared first because creation writes no outputs when it finds no shell; the test before
    // managing must then see null and not the widget of an earlier form.
    f = TypeForm{};
    VwCreateVendorTypeForm(&f.form, &f.vendor_menu, &f.list, item, title);
    // The lists are filled while the form is still unmanaged, so it appears complete.
    VwLoadDeviceVendorInfo(f.vendor_menu, f.list, &f.form, kind);
    if (f.form) XtManageChild(f.form);
    MxStopWatchCursor(w);
}

// These become widget names, which X resource settings match on, so renaming one changes which
// resources apply to the widget.
const char *menus_value_name(const VwStatsItem &item) {
    switch (attribute_table[static_cast<std::size_t>(item.attribute)].attr_kind) {
    case VW_ATTR_CPU_MODEL: return "ViewModel";
    case VW_ATTR_CPU_COUNT: return "ViewCpus";
    case VW_ATTR_CONTROLLER: return "ViewDiskServer";
    case VW_ATTR_BROUTER_TYPE: return "BrouterTypes";
    case VW_ATTR_BROUTER_MODEL: return "BrouterModels";
    case VW_ATTR_ADAPTER_MODEL: return "ViewAdapter";
    case VW_ATTR_DISKSET_TYPE: case VW_ATTR_OS: return "ViewOS";
    case VW_ATTR_DISK_TYPE: return "UNKNOWN";
    case VW_ATTR_NODE_VIEW: return "ViewNodes";
    case VW_ATTR_SERVING_SERVER: return "ViewServers";
    default: return "value";
    }
}

// The table of a device kind: its entries 0..n as (model, vendor, text).
struct DeviceEntry {
    std::string model, vendor, text;
};
std::vector<DeviceEntry> menus_device_table(int kind) {
    std::vector<DeviceEntry> rows;
    auto dev = [&](const DevModelEntry *table, std::int64_t count) {
        // The count is the index of the last entry, not the number of entries, hence the inclusive
        // bound: a count of 3 gives four rows. A null table gives none.
        for (std::int64_t i = 0; table && i <= count; ++i) rows.push_back({table[i].model, table[i].vendor, table[i].name});
    };
    switch (kind) {
    case 1:
        if (vendor_cpu_os > 0 && vendor_cpu_os < DI_CPU_OS_COUNT &&
            (new_cpu_db[vendor_cpu_os] || CsCreateCpuList(vendor_cpu_os)))
            for (int i = 0; new_cpu_db[vendor_cpu_os] && i <= cpu_db_count[vendor_cpu_os]; ++i) {
                const CpuDbEntry &e = new_cpu_db[vendor_cpu_os][i];
                // Null fields become empty strings, since a std::string must not be built from a
                // null pointer. The field named second is what the forms use as the vendor.
                rows.push_back({e.model ? e.model : "", e.second ? e.second : "", e.description ? e.description : ""});
            }
        break;
    case 2: dev(dec_hsc_info, no_dec_hsc); break;
    case 3:
        if (new_disk_db || CsCreateDiskDbList())
            for (int i = 0; new_disk_db && i <= no_disks_indb; ++i) {
                const DiskDbEntry &e = new_disk_db[i];
                rows.push_back({e.model ? e.model : "", e.vendor ? e.vendor : "", e.comment ? e.comment : ""});
            }
        break;
    case 5: dev(dec_ci_adapter, no_dec_ci); break;
    case 6: dev(dec_dssi_adapter, no_dec_dssi); break;
    case 7: dev(dec_fddi_adapter, no_dec_fddi); break;
    case 8: case 9: dev(dec_ni_adapter, no_dec_ni); break;
    case 10: dev(dec_mc_adapter, no_dec_mc); break;
    case 11: dev(dec_scsi_adapter, no_dec_scsi); break;
    case 12: dev(dec_brs_device, no_dec_brs); break;
    case 13: dev(dec_gsmi_adapter, no_dec_gsmi); break;
    case 14: dev(dec_fc_adapter, no_dec_fc); break;
    default: break;
    }
    return rows;
}

void menus_fill_list(Widget list, int kind, const std::string &vendor) {
    if (!list) return;
    // Unmanaged during the refill so that the form lays out once, not for each item added.
    XtUnmanageChild(list);
    XmListDeleteAllItems(list);
    for (const std::string &text : VwDeviceModels(kind, vendor)) {
        XmString s = XmStringCreateLocalized(const_cast<char *>(text.c_str()));
        // Position 0 appends at the end, which keeps the order of VwDeviceModels. The list keeps
        // its own copy of the string, so it is freed right away.
        XmListAddItemUnselected(list, s, 0);
        XmStringFree(s);
    }
    XtManageChild(list);
}

void menus_vendor_cb(Widget, XtPointer client, XtPointer) {
    const auto *choice = static_cast<VendorChoice *>(client);
    menus_fill_list(choice->list, choice->kind, choice->vendor);
}

std::string menus_upper(std::string text) {
    for (char &c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

Widget VwCreateOptNcpuList(Widget menu, VwStatsItem *item) {
    const CsNode *node = menus_node();
    // Every count the node's model allows, and the node's own.
    const int limit = node ? CsCpuCountLimit(node->os_type, node->cpu_model) : 0;
    // A node with more CPUs than its model allows still sees its own count: limit 4 and 6 CPUs
    // gives 1 to 6 with 6 selected, while limit 4 and 2 CPUs gives 1 to 4 with 2 selected. A node
    // with no CPUs gets an empty menu.
    const int shown = node && node->ncpu > 0 ? std::max(node->ncpu, limit) : 0;
    menus_fill_counts(menu, item, shown, node ? node->ncpu : 0);
    return menu;
}

// This and the next function give outside code an entry to the callbacks in the unnamed namespace.
void changeCpuModel(Widget w, XtPointer item, XtPointer call_data) { menus_os_cb(w, item, call_data); }
void VwOptCpuModelCb(Widget w, XtPointer item, XtPointer call_data) { menus_cpu_model_cb(w, item, call_data); }

void VwChangeDisktypeCb(Widget w, XtPointer item, XtPointer) {
    menus_open_form(w, static_cast<VwStatsItem *>(item), 0, "Disk", 3);
}
void VwCreateDiskServtypeCb(Widget w, XtPointer item, XtPointer) {
    menus_open_form(w, static_cast<VwStatsItem *>(item), 1, "Server", 2);
}
void VwChangeAdaptertypeCb(Widget w, XtPointer item, XtPointer) {
    // The kind is worked out at each press, so the form follows the net the adapter is attached to
    // at that moment.
    menus_open_form(w, static_cast<VwStatsItem *>(item), 2, "Adapter", menus_adapter_kind());
}
void VwCreateOptBrModelsList(Widget w, XtPointer item, XtPointer) {
    menus_open_form(w, static_cast<VwStatsItem *>(item), 3, "Brouter", 12);
}

// Climbs from the item's button to the nearest shell, which becomes the parent of the dialog.
// Without an item, a widget or a shell it returns null and leaves the outputs untouched.
Widget VwCreateVendorTypeForm(Widget *form, Widget *vendor_menu, Widget *list, VwStatsItem *item, const char *name) {
    Widget shell = item ? item->widget : nullptr;
    while (shell && !XtIsShell(shell)) shell = XtParent(shell);
    if (!shell) return nullptr;
    // The callback lists are copied by the selection box.
    XtCallbackRec ok[] = {{VwSelectDisktypeOKCb, item}, {nullptr, nullptr}};
    XtCallbackRec cancel[] = {{VwSelectDisktypeCancelCb, item}, {nullptr, nullptr}};
    // The last argument leaves the form unmanaged, so the caller can load the vendors before
    // showing it.
    return VwCreateVTypeForm(shell, form, vendor_menu, list, ok, cancel, name, 0);
}

// Reads the label of the button last chosen, or gives an empty string when there is no menu or no
// selection. The label is a copy that is freed here; XtFree accepts null.
std::string VwGetOptSelection(Widget option_menu) {
    Widget current = nullptr;
    if (option_menu) XtVaGetValues(option_menu, XmNmenuHistory, &current, nullptr);
    if (!current) return "";
    char *label = MxGetLabelText(current);
    std::string text = label ? label : "";
    XtFree(label);
    return text;
}

// Frees the records that button callbacks point to, so no button made from them may be pressed
// afterwards. The forms themselves are forgotten, not destroyed.
void VwResetStatsMenus() {
    choices.clear();
    vendor_choices.clear();
    for (TypeForm &f : type_forms) f = TypeForm{};
}

Widget VwCreateStatsValueWidget(Widget rcpair, VwStatsItem *item) {
    // An item gets one widget: a second call returns the existing one and does not add its
    // callbacks twice.
    if (!rcpair || !item || item->widget) return item ? item->widget : nullptr;
    const char *name = menus_value_name(*item);
    if (item->item_type == VW_ITEM_TYPE_BUTTON) {
        Widget rc = XtVaCreateManagedWidget("rc", xmRowColumnWidgetClass, rcpair, XmNmarginWidth, 0, XmNmarginHeight,
                                            0, XmNspacing, 0, nullptr);
        // The width is fixed and size recomputation is off, so the button keeps its size when OK
        // in the type form gives it a longer or shorter label.
        Widget button = XtVaCreateManagedWidget(name, xmPushButtonWidgetClass, rc, XmNwidth, 130, XmNrecomputeSize,
                                                False, XmNalignment, XmALIGNMENT_CENTER, nullptr);
        XmString label = XmStringCreateLocalized(const_cast<char *>(item->text.c_str()));
        XtVaSetValues(button, XmNlabelString, label, nullptr);
        XmStringFree(label);
        XtCallbackProc opener = nullptr;
        switch (attribute_table[static_cast<std::size_t>(item->attribute)].attr_kind) {
        case VW_ATTR_DISK_TYPE: opener = VwChangeDisktypeCb; break;
        case VW_ATTR_CONTROLLER: opener = VwCreateDiskServtypeCb; break;
        case VW_ATTR_ADAPTER_MODEL: opener = VwChangeAdaptertypeCb; break;
        case VW_ATTR_BROUTER_MODEL: opener = VwCreateOptBrModelsList; break;
        default: break;
        }
        // Attributes outside the switch get a button that shows the text but opens nothing.
        if (opener) XtAddCallback(button, XmNactivateCallback, opener, item);
        item->widget = button;
        return button;
    }
    Arg args[4];
    int n = 0;
    // With horizontal orientation and column packing, Motif reads this as the number of rows, so a
    // long menu grows sideways: 40 counts appear as 10 rows of 4.
    XtSetArg(args[n], XmNnumColumns, 10); ++n;
    XtSetArg(args[n], XmNorientation, XmHORIZONTAL); ++n;
    XtSetArg(args[n], XmNpacking, XmPACK_COLUMN); ++n;
    Widget pmenu = XmCreatePulldownMenu(rcpair, const_cast<char *>("pmenu"), args, static_cast<Cardinal>(n));
    n = 0;
    // The pane has to exist before the option menu, which takes it as its submenu when created.
    XtSetArg(args[n], XmNsubMenuId, pmenu); ++n;
    XtSetArg(args[n], XmNmarginWidth, 0); ++n;
    XtSetArg(args[n], XmNmarginHeight, 0); ++n;
    Widget menu = XmCreateOptionMenu(rcpair, const_cast<char *>(name), args, static_cast<Cardinal>(n));
    // The button callbacks reach the menu through this field, so it is set before any button is
    // added.
    item->widget = menu;
    switch (attribute_table[static_cast<std::size_t>(item->attribute)].attr_kind) {
    case VW_ATTR_OS: menus_fill_os(menu, item); break;
    case VW_ATTR_CPU_MODEL: VwCreateOptCpuModelList(menu, item); break;
    case VW_ATTR_CPU_COUNT: VwCreateOptNcpuList(menu, item); break;
    case VW_ATTR_DISKSET_TYPE: VwCreateOptDiskSetList(menu, item); break;
    case VW_ATTR_NODE_VIEW: VwCreateOptNodeList(menu, item); break;
    case VW_ATTR_SERVING_SERVER: VwCreateOptServerList(menu, item); break;
    case VW_ATTR_BROUTER_TYPE: VwCreateOptBrTypesList(menu, item); break;
    default: break;
    }
    XtManageChild(menu);
    return menu;
}

// ------------------------------------------------------------- checks

int CanChangeDisksetType(int type, int member_count) {
    if (type == -1) {
        LibMessage("INVALID_DISKTYPE");
        return 0;
    }
    if (member_count < 0) {
        LibMessage("ONLY_MASTER_TYPE");
        return 0;
    }
    if (member_count >= 1 && type == 0) {
        LibMessage("MASTER_TYPE_NONE");
        return 0;
    }
    return 1;
}

// Carries a node's new name over to the server record that shares its old one. The node must still
// be listed under old_name when this runs, or the first lookup fails and the server keeps its
// name.
void UpdateServerName(const char *old_name, const char *new_name) {
    if (!cur_list || !old_name || !new_name) return;
    if (!CsFind(cur_list->nodes, old_name)) return;
    if (CsServer *server = CsFind(cur_list->servers, old_name); server && server->name)
        LibCopyText(server->name, CS_DEVICE_NAME_ROOM, new_name);
}

void VwSetOptMenuServer(Widget, LibStorageRecord *server) { optserver = server; }

void VwSetOptGlobalNode(Widget) {
    vw_global_scope = 1;
    vw_scope_node = nullptr;
    CpVglobalScope = 1;
}

void VwSetOptMenuNode(Widget, CsNode *node) {
    CpVglobalScope = 0;
    node_ptr = node;
    // Choosing the same node again is no change, and clearing the flag keeps the server menu as it
    // is. Coming back to a node after Global does count as one, because vw_global_scope is then 1.
    if (node == vw_scope_node && !vw_global_scope) {
        node_changed = 0;
        return;
    }
    vw_global_scope = 0;
    vw_scope_node = node;
    node_changed = 1;
}

// Lists the servers offered for a disk, the default first. An unknown disk gives an empty list,
// while a null entry means no server and is shown as "none". With a node in scope this is more
// than a query, since it can add server records to that node.
std::vector<LibStorageRecord *> VwServerChoices(const char *disk_name, CsNode *node, int global) {
    std::vector<LibStorageRecord *> servers;
    CsDisk *disk = cur_list && disk_name ? CsFind(cur_list->disks, disk_name) : nullptr;
    if (!disk) return servers;
    LibStorageRecord *own = disk->owner;
    if (global || !node) {
        servers.push_back(own);
        return servers;
    }
    CsNodeDisk *entry = CsFind(node->disks, disk_name);
    LibStorageRecord *entry_server = entry ? entry->owner : nullptr;
    servers.push_back(entry_server);
    // If the node already reaches the disk through the server of the same name as the disk's
    // owner, no alternatives are offered and the search below is skipped.
    if (entry_server && own && CsSameName(entry_server->name, own->name)) return servers;
    // Drops nulls and repeats, so a server reached by two routes gets one button.
    auto offer = [&](LibStorageRecord *r) {
        if (r && std::find(servers.begin(), servers.end(), r) == servers.end()) servers.push_back(r);
    };
    if (own) {
        const auto *device = static_cast<const CsDeviceRecord *>(own);
        // The owner may be a net or a server. Comparing the address of the record found with the
        // owner tells which, where a matching name alone would not. A net is offered as the node's
        // net of that name; a server only if the node is also on the net the server is attached
        // to.
        if (CsFind(cur_list->nets, own->name) == own) {
            offer(CsFind(node->nets, own->name));
        } else if (CsFind(cur_list->servers, own->name) == own && device->attach && device->attach->name) {
            if (CsFind(node->nets, device->attach->name)) offer(CsFind(node->servers, own->name));
        }
    }
    // Nodes of a compatible OS sharing a net with the node.
    auto vms = [](int os) { return os == 1 || os == 4 || os == 17; };
    for (CsNode *m = cur_list->nodes; m; m = m->Next()) {
        if (m == node) continue;
        // Codes 1, 4 and 17 go with one another, and 3 only with itself: a node of type 1 may be
        // paired with one of type 17, but not with one of type 3.
        const bool compatible = (vms(m->os_type) && vms(node->os_type)) || (m->os_type == 3 && node->os_type == 3);
        if (!compatible) continue;
        bool shared = false;
        for (CsNodeNet *n = m->nets; n && !shared; n = n->Next()) shared = CsFind(node->nets, n->name) != nullptr;
        if (!shared) continue;
        int made = 0;
        // LibAdd takes the owner by address, so it gets a copy; node is still needed unchanged for
        // the class lists and the next round.
        CsNode *owner = node;
        LibStorageRecord *server = LibAdd(&cur_list, &owner, CsHead(&node->servers), nullptr, NODE_SERVER_RECORD,
                                          m->name, 0, m->os_type, &made);
        // Only a newly made server calls for the pass over the node's classes, each of which has a
        // server list of its own.
        if (made)
            for (CsClass *cls = node->classes; cls; cls = cls->Next()) CsEqualizeServers(&cls->servers, node->servers, 0);
        offer(server);
    }
    return servers;
}

// ------------------------------------------------------------ type forms

void VwSetVendorCpuInfo(int os_code) { vendor_cpu_os = os_code; }

std::vector<std::string> VwDeviceVendors(int kind) {
    std::vector<std::string> vendors;
    const std::vector<DeviceEntry> rows = menus_device_table(kind);
    // Row 0 is skipped: VwDeviceModels puts it at the head of the list for whichever vendor is
    // chosen. Vendors keep the order in which they first appear.
    for (std::size_t i = 1; i < rows.size(); ++i) {
        const DeviceEntry &e = rows[i];
        if (e.model == "UNKNOWN" || e.vendor.empty()) continue;
        if (std::find(vendors.begin(), vendors.end(), e.vendor) == vendors.end()) vendors.push_back(e.vendor);
    }
    return vendors;
}

std::vector<std::string> VwDeviceModels(int kind, const std::string &vendor) {
    const std::vector<DeviceEntry> rows = menus_device_table(kind);
    std::vector<std::string> texts;
    if (rows.empty()) return texts;
    texts.push_back(rows[0].model);
    for (std::size_t i = 1; i < rows.size(); ++i) {
        const DeviceEntry &e = rows[i];
        if (e.model == "UNKNOWN" || e.vendor != vendor) continue;
        // A model "A1" with text "fast" is listed as "A1 -- fast". VwSelectDisktypeOKCb cuts at
        // the same separator to get the model back, so the two must change together.
        const std::string text = e.text.empty() ? e.model : e.model + " -- " + e.text;
        if (std::find(texts.begin(), texts.end(), text) == texts.end()) texts.push_back(text);
    }
    return texts;
}

// Gives the index of the first text that begins with the typed characters, ignoring case, or -1.
// Typing "ra" against "UNKNOWN" and "RA1" gives 1. Empty input gives -1 and not a match with the
// first entry.
int VwFirstMatching(const std::vector<std::string> &texts, const char *typed) {
    const std::string prefix = menus_upper(typed ? typed : "");
    if (prefix.empty()) return -1;
    for (std::size_t i = 0; i < texts.size(); ++i)
        if (menus_upper(texts[i]).compare(0, prefix.size(), prefix) == 0) return static_cast<int>(i);
    return -1;
}

// Builds the dialog and returns its widgets through the output pointers, any of which may be null.
// The return value is the parent and says nothing about the form.
Widget VwCreateVTypeForm(Widget parent, Widget *form, Widget *vendor_menu, Widget *list, XtCallbackList ok,
                         XtCallbackList cancel, const char *name, int manage) {
    if (!parent) return parent;
    if (Widget old = XtNameToWidget(parent, "*VTypeForm")) {
        // One such form exists per parent. Its dialog shell is destroyed, which takes the form
        // along, since the later lookup by name must not find an old one.
        XtDestroyWidget(XtParent(old));
        XFlush(XtDisplay(parent));
    }
    char title[128];
    std::snprintf(title, sizeof title, "%s Type Selection", name ? name : "");
    Arg args[2];
    XtSetArg(args[0], XmNwidth, 350);
    Widget f = XmCreateFormDialog(parent, const_cast<char *>("VTypeForm"), args, 1);
    // The title belongs to the dialog shell that XmCreateFormDialog puts around the form, so it is
    // set on the parent.
    XtVaSetValues(XtParent(f), XmNtitle, title, nullptr);
    Widget rc = XtVaCreateManagedWidget("rc", xmRowColumnWidgetClass, f, XmNorientation, XmHORIZONTAL, XmNmarginWidth,
                                        0, XmNmarginHeight, 0, XmNspacing, 0, XmNleftAttachment, XmATTACH_FORM,
                                        XmNtopAttachment, XmATTACH_FORM, XmNleftOffset, 5, XmNtopOffset, 5, nullptr);
    XtVaCreateManagedWidget("Vendor", xmLabelGadgetClass, rc, nullptr);
    Widget pmenu = XmCreatePulldownMenu(rc, const_cast<char *>("pmenu"), nullptr, 0);
    XtSetArg(args[0], XmNsubMenuId, pmenu);
    Widget vendors = XmCreateOptionMenu(rc, const_cast<char *>("VendorOpt"), args, 1);
    XtManageChild(vendors);
    Widget box = XtVaCreateManagedWidget("selList", xmSelectionBoxWidgetClass, f, XmNtopAttachment, XmATTACH_WIDGET,
                                         XmNtopWidget, rc, XmNleftAttachment, XmATTACH_FORM, XmNrightAttachment,
                                         XmATTACH_FORM, XmNbottomAttachment, XmATTACH_FORM, nullptr);
    if (ok) XtAddCallbacks(box, XmNokCallback, ok);
    if (cancel) XtAddCallbacks(box, XmNcancelCallback, cancel);
    XtAddCallback(box, XmNhelpCallback, MxHelpWindowCb, nullptr);
    Widget box_list = XmSelectionBoxGetChild(box, XmDIALOG_LIST);
    // The list travels as client data, so typing in the text field moves the list's selection to
    // the first match.
    XtAddCallback(XmSelectionBoxGetChild(box, XmDIALOG_TEXT), XmNvalueChangedCallback, VwTypeModifyCb, box_list);
    XtUnmanageChild(XmSelectionBoxGetChild(box, XmDIALOG_APPLY_BUTTON));
    if (form) *form = f;
    if (vendor_menu) *vendor_menu = vendors;
    if (list) *list = box_list;
    if (manage) XtManageChild(f);
    return parent;
}

Widget VwLoadDeviceVendorInfo(Widget vendor_menu, Widget list, Widget *, int kind) {
    // Kind 4 has no table, and 0 comes from an adapter without a usable net. The test also covers
    // a form that could not be created, whose menu is null.
    if (kind < 1 || kind > 14 || kind == 4 || !vendor_menu) return vendor_menu;
    Widget chosen = nullptr;
    const VendorChoice *chosen_choice = nullptr;
    for (const std::string &vendor : VwDeviceVendors(kind)) {
        vendor_choices.push_back(std::make_unique<VendorChoice>(VendorChoice{kind, vendor, list}));
        VendorChoice *choice = vendor_choices.back().get();
        Widget b = MxCreateOptWidget(menus_pane(vendor_menu), vendor.c_str(), menus_vendor_cb, choice);
        // Each vendor replaces the one before until the name tested for is reached, which then
        // stays. With vendors A and B alone the last, B, is chosen; if the tested name stands
        // between them, it wins.
        if (!chosen_choice || chosen_choice->vendor != "Digital") {
            chosen = b;
            chosen_choice = choice;
        }
    }
    if (chosen) {
        XtVaSetValues(vendor_menu, XmNmenuHistory, chosen, nullptr);
        menus_fill_list(list, kind, chosen_choice->vendor);
    }
    return vendor_menu;
}

void VwTypeModifyCb(Widget w, XtPointer list, XtPointer) {
    auto *box_list = static_cast<Widget>(list);
    if (!box_list) return;
    char *typed = XmTextFieldGetString(w);
    const int found = VwFirstMatching(MxListItemTexts(box_list), typed);
    XtFree(typed);
    if (found < 0) return;
    // List positions start at 1 while found starts at 0. Passing False selects the entry without
    // running the list's selection callbacks.
    XmListSelectPos(box_list, found + 1, False);
    // Sets the top visible row, leaving two rows of context where possible: found = 5 is position
    // 6 and the top becomes 4. For found up to 2 the match itself becomes the top row.
    XmListSetPos(box_list, found <= 2 ? found + 1 : found - 1);
}

void VwSelectDisktypeOKCb(Widget w, XtPointer client, XtPointer) {
    auto *item = static_cast<VwStatsItem *>(client);
    Widget box_list = XmSelectionBoxGetChild(w, XmDIALOG_LIST);
    Widget form = XtParent(w);
    const std::vector<std::string> selected = MxListItemTexts(box_list, true);
    // The list's selection counts, not the typed text. With nothing selected the form stays open
    // and the item is unchanged.
    if (selected.empty()) {
        LibSetWindow(form);
        LibMessage("NO_SELECT");
        if (form && XtIsRealized(form)) XRaiseWindow(XtDisplay(form), XtWindow(XtParent(form)));
        return;
    }
    std::string value = selected.front();
    // Keeps only the model name. An entry without a description has no separator and is taken
    // whole.
    if (const auto cut = value.find(" -- "); cut != std::string::npos) value.erase(cut);
    if (item) {
        item->text = value;
        item->changed = true;
        if (item->widget) {
            XmString label = XmStringCreateLocalized(const_cast<char *>(value.c_str()));
            XtVaSetValues(item->widget, XmNlabelString, label, nullptr);
            XmStringFree(label);
        }
    }
    // Only hides the form; it is destroyed when VwCreateVTypeForm next builds one under the same
    // parent.
    XtUnmanageChild(form);
}

// Hides the form and leaves the item's text and changed flag as they were.
void VwSelectDisktypeCancelCb(Widget w, XtPointer, XtPointer) { XtUnmanageChild(XtParent(w)); }
