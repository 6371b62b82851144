// Attribute labels: beside every object of a view a small label with one
// attribute (utilisation, queue length, throughput, response or type) of
// all classes or of the class chosen in the view's workload menu, in the
// saturation colours when a device is over its threshold.
#include <Xm/DrawnB.h>
#include <Xm/PushB.h>
#include <Xm/RowColumn.h>
#include <Xm/Xm.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "cs_model.h"
#include "di_refdb.h"
#include "lib_codes.h"
#include "mx_lib.h"
#include "pl_shell.h"
#include "view_private.h"
#include "view_stats_private.h"

namespace {

// The position is the attribute number used throughout: 0 hides the labels, 1 is checked for
// saturation and 5 takes its text from labels_type_text. The texts must equal the menu's button
// labels, since GetSelectedAttribute compares them.
const char *const kAttributeNames[] = {"None", "Utilization", "Q Length", "Throughput", "Response", "Type"};

bool labels_in(int kind, std::initializer_list<int> kinds) {
    for (int k : kinds)
        if (k == kind) return true;
    return false;
}

// The option menu's pane children.
std::vector<Widget> labels_buttons(Widget option_menu) {
    Widget pane = nullptr;
    if (option_menu) XtVaGetValues(option_menu, XmNsubMenuId, &pane, nullptr);
    if (!pane) return {};
    WidgetList children = nullptr;
    Cardinal count = 0;
    XtVaGetValues(pane, XmNchildren, &children, XmNnumChildren, &count, nullptr);
    // Copied because Xt hands out the pane's own child array, which may move when
    // VwCreateWorkloadOptionMenu adds buttons to the pane.
    return std::vector<Widget>(children, children + count);
}

// Gives a pointer into the record, not a copy, so it holds only while the record lives. For a node
// it points at cpu_util, for a device at stats, and the caller reads the utilisation as element 0
// of either.
const double *labels_own_results(const VwObject *o) {
    if (const CsNode *node = o->Node()) return &node->cpu_util;
    if (const CsDeviceRecord *device = o->Device()) return device->stats;
    return nullptr;
}

// The results an object shows for the class text in the view.
const double *labels_results(const VwObject *o, int view, const std::string &class_name) {
    // Null means that there is nothing to show for this object and class; the label is still
    // drawn, with whatever text VwAttributeLabelText makes without results.
    if (!o->model) return nullptr;
    // The secondary I/O view ignores the chosen class and shows the object's own results.
    if (class_name == "Total" || view == VW_SECONDARY_IO_VIEW) return labels_own_results(o);
    const bool node_kind = labels_in(o->kind, {1, 2, 3, 14, 22});
    // In the network view a node has its own class records, so the class is looked up in the node
    // itself. In other views the lookup goes through the scenario's total node record.
    if (view == VW_NETWORK_VIEW && node_kind) {
        const CsNode *node = o->Node();
        const CsClass *cls = node ? CsFind(node->classes, class_name.c_str()) : nullptr;
        return cls ? &cls->cpu_util : nullptr;
    }
    const CsNode *total = cur_list ? cur_list->total_node_record : nullptr;
    const CsClass *cls = total ? CsFind(total->classes, class_name.c_str()) : nullptr;
    if (!cls) return nullptr;
    if (node_kind) return &cls->cpu_util;
    // Only HSC and disk objects have an entry per class here, found by name. A net with a class
    // chosen keeps the null entry and so has no results.
    const CsDeviceRecord *entry = nullptr;
    if (o->kind == VW_HSC)
        entry = CsFind(cls->servers, o->Name());
    else if (o->kind == VW_DISK)
        entry = CsFind(cls->disks, o->Name());
    return entry ? entry->stats : nullptr;
}

// The type text of an object (attribute 5).
std::string labels_type_text(const VwObject *o) {
    char buffer[256] = "";
    // Tested before the kinds, so an object whose model is a node shows its CPU model whatever its
    // kind.
    if (const CsNode *node = o->Node()) {
        const char *model = nullptr;
        LibGetCpuDbData(node->os_type, node->cpu_model, CPUDB_MODEL, &model);
        return model ? model : "";
    }
    CsDeviceRecord *device = o->Device();
    // These are exactly the kinds whose row in kKinds has the nets list; a new net kind must be
    // added here as well.
    if (labels_in(o->kind, {4, 5, 6, 7, 8, 21, 23, 25, 26, 27, 28}))
        return device ? VwStatsValueText(device, o->kind, 8) : "";
    if (o->kind == VW_HSC) return device ? VwStatsValueText(device, o->kind, 7) : "";
    if (o->kind == VW_DISK) return device ? VwStatsValueText(device, o->kind, 14) : "";
    if (o->kind == VW_BROUTER) return device ? VwStatsValueText(device, o->kind, 10) : "";
    if (o->kind == VW_CHANNEL || o->kind == VW_ADAPTER) {
        const CsAdapter *adapter = cur_list ? CsFind(cur_list->adapters, o->Name()) : nullptr;
        if (!adapter || !adapter->Adapter()) return "";
        const auto *net = static_cast<const CsDeviceRecord *>(adapter->attach);
        // The adapter's type is decoded together with the type of the net it is attached to. The
        // device code is checked before Net() is used, and 0 stands for no net.
        const int bus = net && net->device_code == CS_DEV_NET && net->Net() ? net->Net()->net_type : 0;
        LibDecodeAdapterType(adapter->Adapter()->adapter_type, bus, buffer);
        return buffer;
    }
    return "";
}

// The attribute label's left edge: just right of its object, but ending
// short of the next object to the right at its height, so that it covers
// no neighbour (it moves left over its own object's right part, no further
// than the object's left edge).
int labels_metric_x(const VwObject *object, int y, int width) {
    // The label starts 5 pixels inside the object's right edge. With x 100, x2 140, a width of 60
    // and a neighbour at 170, it would run from 135 to 195, so it moves to 170 - 2 - 60 = 108 and
    // ends at 168.
    int x = object->x2 - 5;
    if (VwObjMode(object->kind) == VW_MODE_BUS) return x;
    const VwRowTable *table = VwTableOf(object);
    if (!table) return x;
    int limit = -1;
    // All rows are searched, since a neighbour is judged by its height on the screen and not by
    // its row.
    for (int r = 1; r <= VW_LAST_ROW; ++r)
        for (const VwObject *o = table->rows[static_cast<std::size_t>(r)]; o; o = o->next) {
            if (o == object || !o->icon || VwObjMode(o->kind) == VW_MODE_BUS) continue;
            // The 20 is the label height set in VwDisplayObjAttributes; change both together.
            const bool level = o->y < y + 20 && y < o->y2;
            if (level && o->x >= object->x2 - 5 && (limit < 0 || o->x < limit)) limit = o->x;
        }
    if (limit >= 0 && x + width > limit - 2) x = std::max(object->x, limit - 2 - width);
    return x;
}

}  // namespace

// Each view has a pair of slots, attribute menu first: view 1 has 41 and 42, view 2 has 43 and 44.
// Views above VW_CLIENT_SERVER_VIEW share its pair, and 0 means no menu.
int VwAttributeMenuSlot(int view) {
    if (view < 1 || view > VW_VIEWS) return 0;
    return 41 + 2 * (std::min(view, static_cast<int>(VW_CLIENT_SERVER_VIEW)) - 1);
}

int VwWorkloadMenuSlot(int view) {
    const int slot = VwAttributeMenuSlot(view);
    return slot ? slot + 1 : 0;
}

// A missing menu or an unknown label counts as 0, which hides the labels.
int GetSelectedAttribute(int view) {
    const int slot = VwAttributeMenuSlot(view);
    Widget menu = slot ? view_widgets[static_cast<std::size_t>(slot)] : nullptr;
    if (!menu) return 0;
    const std::string label = VwGetOptSelection(menu);
    for (int i = 0; i < 6; ++i)
        if (label == kAttributeNames[i]) return i;
    return 0;
}

// The caller owns the returned string and releases it with XtFree; null means that the view has no
// workload menu.
char *VwGetSelectedAttributeClass(Widget w) {
    const int slot = VwWorkloadMenuSlot(w ? VwReturnNetLibId(w) : 0);
    Widget menu = slot ? view_widgets[static_cast<std::size_t>(slot)] : nullptr;
    if (!menu) return nullptr;
    return XtNewString(VwGetOptSelection(menu).c_str());
}

VwObject *VwDisplayObjAttributes(VwObject *object, const double *results, int index, int manage, int attribute) {
    if (!object) return object;
    // The label is only unmanaged, so the next attribute chosen can use the same widget again.
    if (attribute == 0) {
        if (object->metric_label && XtIsManaged(object->metric_label)) XtUnmanageChild(object->metric_label);
        return object;
    }
    if (!object->icon || !XtParent(object->icon)) return object;
    const std::string text = VwAttributeLabelText(results, attribute, attribute == 5 ? labels_type_text(object) : "");
    const bool saturated = attribute == 1 && results && VwUtilisationSaturated(results[0], object->kind);
    const int width = VwTextWidth(text.c_str()) + 10;
    int y = VwObjMode(object->kind) == VW_MODE_BUS ? object->y - 10 : object->y + object->height / 2;
    // Every second object of a row has its label one label height higher, so that neighbouring
    // labels do not collide. An object at y 100 with height 40 gets 120 for index 1 and 100 for
    // index 2.
    if (index % 2 == 0) y -= 20;
    const int x = labels_metric_x(object, y, width);
    Widget parent = XtParent(object->icon);
    // Created once and then updated. XmNrecomputeSize is off so that the widget keeps the size set
    // below instead of fitting itself to each new text.
    if (!object->metric_label)
        object->metric_label = XtVaCreateWidget("label", xmDrawnButtonWidgetClass, parent, XmNshadowThickness, 0,
                                                XmNmarginWidth, 0, XmNmarginHeight, 0, XmNpushButtonEnabled, False,
                                                XmNrecomputeSize, False, nullptr);
    Pixel foreground = 0, background = 0;
    XtVaGetValues(parent, XmNforeground, &foreground, XmNbackground, &background, nullptr);
    XmString label = XmStringCreateLocalized(const_cast<char *>(text.c_str()));
    // Outside saturation the parent's two colours are swapped, which sets the label off from the
    // drawing area. The widget copies the string, so it can be freed right after.
    XtVaSetValues(object->metric_label, XmNlabelString, label, XmNx, x, XmNy, y, XmNwidth, width,
                  XmNheight, 20, XmNbackground, saturated ? saturate_pix_bg : foreground, XmNforeground,
                  saturated ? saturate_pix_fg : background, nullptr);
    XmStringFree(label);
    if (manage) XtManageChild(object->metric_label);
    return object;
}

std::string VwMetricLabelText(const VwObject *object) {
    if (!object || !object->metric_label) return "";
    char *text = MxGetLabelText(object->metric_label);
    std::string value = text ? text : "";
    XtFree(text);
    return value;
}

void VwDisplayAttributesCb(Widget w, XtPointer, XtPointer) {
    const int view = w ? VwReturnNetLibId(w) : 0;
    if (view < 1) return;
    VwRowTable *table = DrawLib[static_cast<std::size_t>(view)].rows.get();
    if (!table) return;
    char *chosen = VwGetSelectedAttributeClass(w);
    // No menu or an empty choice counts as all classes. The string is copied here before XtFree
    // releases it.
    const std::string class_name = chosen && *chosen ? chosen : "Total";
    XtFree(chosen);
    const int attribute = GetSelectedAttribute(view);
    for (int r = 1; r <= VW_LAST_ROW; ++r) {
        int number = 0;
        for (VwObject *o = table->rows[static_cast<std::size_t>(r)]; o; o = o->next) {
            // Counted before the skip below, so buses and channels also take a number and the high
            // and low labels follow the place in the row.
            ++number;
            if (o->kind == VW_IO_BUS || o->kind == VW_CHANNEL) continue;
            VwDisplayObjAttributes(o, labels_results(o, view, class_name), number, 1, attribute);
        }
    }
}

Widget VwCreateWorkloadOptionMenu(Widget w) {
    const int slot = VwWorkloadMenuSlot(w ? std::max(VwReturnNetLibId(w), 0) : 0);
    Widget menu = slot ? view_widgets[static_cast<std::size_t>(slot)] : nullptr;
    const std::vector<Widget> buttons = labels_buttons(menu);
    if (buttons.empty()) return w;
    // The first button stays, and the menu is set back to it because the class chosen before may
    // no longer be on offer.
    for (std::size_t i = 1; i < buttons.size(); ++i) XtUnmanageChild(buttons[i]);
    XtVaSetValues(menu, XmNmenuHistory, buttons[0], nullptr);
    Widget pane = XtParent(buttons[0]);
    XmFontList font = nullptr;
    XtVaGetValues(buttons[0], XmNfontList, &font, nullptr);
    for (const CsClassDef *def = cur_list ? cur_list->class_defs : nullptr; def; def = def->Next()) {
        if (!def->name) continue;
        // No label is given, so Motif shows the widget name. The selection text is therefore the
        // class name that labels_results looks up.
        Widget b = XtVaCreateManagedWidget(def->name, xmPushButtonWidgetClass, pane, XmNfontList, font, nullptr);
        // Needs no client data: the callback reads the class and the attribute back from the
        // view's menus.
        XtAddCallback(b, XmNactivateCallback, VwDisplayAttributesCb, nullptr);
    }
    return w;
}
