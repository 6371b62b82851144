// The Device Statistics window: one window shared by the views, rebuilt on
// every display from the items of the record shown; its Apply, OK and
// Close buttons; the adapter picked at a node's edge; the watch cursor on
// the views' work areas.
#include <X11/Shell.h>
#include <Xm/Frame.h>
#include <Xm/Label.h>
#include <Xm/Protocols.h>
#include <Xm/PushB.h>
#include <Xm/RowColumn.h>
#include <Xm/Separator.h>
#include <Xm/TextF.h>
#include <Xm/Xm.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "cs_model.h"
#include "lib_root.h"
#include "lib_settings.h"
#include "mx_lib.h"
#include "view_private.h"
#include "view_stats_private.h"

// The items built for the record on display. The widgets' callbacks hold pointers to the elements
// of its item list, so that list must not be rebuilt or resized while the widgets can still call
// back.
VwStatsObject stats_obj;
// Of this and current_ostrel a display sets one: the view object when the record has one, else the
// record itself. Both are null again once the record is released.
VwObject *current_object = nullptr;
LibStorageRecord *current_ostrel = nullptr;

namespace {

// The form pointer tells whether a window has been built, not whether it is visible. Position and
// size outlive stats_destroy, so the next window opens where the last one stood; a width of 0
// means nothing has been saved yet.
struct StatsWindow {
    Widget shell = nullptr;
    Widget form = nullptr;
    Position x = 0, y = 0;
    Dimension width = 0, height = 0;
    int view = 0;
};
StatsWindow win;

Widget stats_area() { return sys_stats_widgets[13]; }

// A closed window keeps its widgets, so the form's managed state is what tells a visible window
// from a hidden one.
bool stats_shown() {
    return win.form && XtIsManaged(win.form);
}

// An unrealized shell has no settled geometry, so the earlier values stay. Xt writes through these
// pointers by resource size, so the fields must remain Position and Dimension.
void stats_save_geometry() {
    if (!win.shell || !XtIsRealized(win.shell)) return;
    XtVaGetValues(win.shell, XmNx, &win.x, XmNy, &win.y, XmNwidth, &win.width, XmNheight, &win.height, nullptr);
}

// Closing only hides: the widgets and items stay until the next VwDisplayObjectInfo destroys them.
// The geometry is read first, while the shell is still up. Without a built window nothing happens.
void stats_close() {
    if (!win.form) return;
    stats_save_geometry();
    XtUnmanageChild(win.form);
    XtPopdown(win.shell);
}

// The shell is created with XmNdeleteResponse set to XmDO_NOTHING, so the window manager's close
// does nothing but call this, and the shell survives it.
void stats_wm_close(Widget, XtPointer, XtPointer) { stats_close(); }

// The application shell above a widget (or the main window's).
Widget stats_top(Widget w) {
    // Without a widget the climb starts at the first component's shell, or at view_widgets[4] when
    // there is none. The result is null only if that is null too.
    if (!w) w = component[0].shell ? component[0].shell : view_widgets[4];
    while (w && XtParent(w)) w = XtParent(w);
    return w;
}

// Destroying the shell takes its descendants with it, so the widget pointers kept outside, in the
// items and in slots 12 to 17, are cleared here as well. A stale one would pass the null tests
// elsewhere and be used after its widget is gone.
void stats_destroy() {
    VwResetStatsMenus();
    for (VwStatsItem &item : stats_obj.items) {
        item.widget = nullptr;
        item.label = nullptr;
    }
    if (win.shell) XtDestroyWidget(win.shell);
    win.shell = nullptr;
    win.form = nullptr;
    for (int tag : {12, 13, 14, 15, 16, 17}) sys_stats_widgets[static_cast<std::size_t>(tag)] = nullptr;
}

// The view object the window stands for (none for adapters).
VwObject *stats_object_of(LibStorageRecord *model, int kind) {
    // The kind alone decides the casts below, so it must match the real type of the record.
    if (kind == VW_ADAPTER || kind == VW_CHANNEL) return nullptr;
    // For this kind the object comes from the current list's first sservers entry; the record
    // passed in is not looked at.
    if (kind == VW_SSERVER) {
        return cur_list && cur_list->sservers ? cur_list->sservers->view_object : nullptr;
    }
    if (VwKindIsNode(kind)) return static_cast<CsNode *>(model)->view_object;
    return static_cast<CsDeviceRecord *>(model)->view_object;
}

// The label widget keeps its own copy of the compound string, so the local one is freed at once.
void stats_set_text(Widget w, const std::string &text) {
    XmString label = XmStringCreateLocalized(const_cast<char *>(text.c_str()));
    XtVaSetValues(w, XmNlabelString, label, nullptr);
    XmStringFree(label);
}

// The widgets of the items, in order, inside the item area.
void stats_build_widgets() {
    // The order of the items gives the nesting: a heading opens a framed group, a caption opens a
    // row in that group, and a value goes into the latest row. Heading, caption, text thus yields
    // one title and one row of two widgets. A caption before any heading, or a value before any
    // caption, gets no widget here.
    Widget area = stats_area();
    if (!area) return;
    // Created unmanaged and managed only after the loop, so that the column is laid out once and
    // not for every child. VwDisplayObjectInfo finds it again by the name "rcmain".
    Widget rcmain = XtVaCreateWidget("rcmain", xmRowColumnWidgetClass, area, XmNorientation, XmVERTICAL,
                                     XmNtopAttachment, XmATTACH_FORM, XmNleftAttachment, XmATTACH_FORM, nullptr);
    Widget group = nullptr;
    Widget pair = nullptr;
    // The loop must run by reference: the address of the item itself becomes the callback data.
    for (VwStatsItem &item : stats_obj.items) {
        switch (item.item_type) {
        case VW_ITEM_HEADING: {
            Widget heading = XtVaCreateManagedWidget("headername", xmLabelWidgetClass, rcmain, nullptr);
            stats_set_text(heading, item.text);
            item.widget = heading;
            Widget frame = XtVaCreateManagedWidget("frame", xmFrameWidgetClass, rcmain, nullptr);
            Widget inner = XtVaCreateManagedWidget("form", xmFrameWidgetClass, frame, nullptr);
            group = XtVaCreateManagedWidget("rcgroup", xmRowColumnWidgetClass, inner, XmNorientation, XmVERTICAL,
                                            nullptr);
            break;
        }
        case VW_ITEM_SEPARATOR:
            item.widget = XtVaCreateManagedWidget("separator", xmSeparatorWidgetClass, rcmain, nullptr);
            break;
        case VW_ITEM_CAPTION: {
            if (!group) break;
            pair = XtVaCreateManagedWidget("rcpair", xmRowColumnWidgetClass, group, XmNorientation, XmHORIZONTAL,
                                           nullptr);
            // The fixed width, with recomputing off, keeps the label at 150 whatever its text, so
            // the values of a group line up.
            Widget label = XtVaCreateManagedWidget("labelname", xmLabelWidgetClass, pair, XmNwidth, 150, XmNheight,
                                                   32, XmNrecomputeSize, False, XmNalignment, XmALIGNMENT_BEGINNING,
                                                   nullptr);
            stats_set_text(label, item.text);
            item.widget = label;
            break;
        }
        case VW_ITEM_TEXT: {
            if (!pair) break;
            // Only state 1 makes a field editable; in the other states it shows its text without
            // an insertion cursor.
            Widget text = XtVaCreateManagedWidget("textname", xmTextFieldWidgetClass, pair, XmNcolumns, 20,
                                                  XmNheight, 32, XmNeditable, item.state == 1 ? True : False,
                                                  XmNcursorPositionVisible, item.state == 1 ? True : False, nullptr);
            // Filled before the callbacks are added, since setting the string would otherwise fire
            // the value-changed callback and mark the item as edited.
            XmTextFieldSetString(text, const_cast<char *>(item.text.c_str()));
            if (attribute_table[static_cast<std::size_t>(item.attribute)].attr_kind == VW_ATTR_CLASS)
                XtSetSensitive(text, False);
            XtAddCallback(text, XmNvalueChangedCallback, VwStatsItemChanged, &item);
            XtAddCallback(text, XmNactivateCallback, VwStatsItemChanged, &item);
            item.widget = text;
            break;
        }
        case VW_ITEM_OPTION:
        case VW_ITEM_TYPE_BUTTON:
            if (pair) VwCreateStatsValueWidget(pair, &item);
            break;
        default: break;
        }
    }
    XtManageChild(rcmain);
    // Whatever building the widgets has marked, the items start as unchanged; from here on a set
    // flag stands for a later change.
    for (VwStatsItem &item : stats_obj.items) item.changed = false;
}

// The texts of the value widgets into the items.
void stats_read_widgets() {
    // Items without a widget keep their text, and so do kinds other than text fields and options.
    // The widget class is tested as well as the item type before the widget is read as such.
    for (VwStatsItem &item : stats_obj.items) {
        if (!item.widget) continue;
        if (item.item_type == VW_ITEM_TEXT && XmIsTextField(item.widget)) {
            // The returned string is allocated by Motif and belongs to the caller, hence the
            // XtFree after the copy.
            char *text = XmTextFieldGetString(item.widget);
            item.text = text ? text : "";
            XtFree(text);
        } else if (item.item_type == VW_ITEM_OPTION && XmIsRowColumn(item.widget)) {
            item.text = VwGetOptSelection(item.widget);
        }
    }
}

// Captions are passed over, so a CPU model caption alone does not count; another item with that
// attribute has to be there.
bool stats_has_cpu_model() {
    for (const VwStatsItem &item : stats_obj.items)
        if (item.item_type != VW_ITEM_CAPTION &&
            attribute_table[static_cast<std::size_t>(item.attribute)].attr_kind == VW_ATTR_CPU_MODEL)
            return true;
    return false;
}

// The widgets must be read into the items before VwApplyStatsItems, which is given only the items.
// The result is 0 when no record is held, and otherwise its answer, on which the OK button
// depends.
int stats_apply() {
    if (!stats_obj.record) return 0;
    if (win.shell) LibSetWindow(win.shell);
    stats_read_widgets();
    return VwApplyStatsItems(&stats_obj);
}

}  // namespace

// A window that was closed but not destroyed still reports its view; 0 means that none is built.
int VwStatsView() { return win.form ? win.view : 0; }

void VwStartWatchCursor(Cursor cursor) {
    for (int v = 1; v <= VW_VIEWS; ++v) {
        Widget area = DrawLib[static_cast<std::size_t>(v)].view_area;
        // XtWindow has no window to give before the area is realized, so such views are skipped.
        if (area && XtIsRealized(area)) XDefineCursor(XtDisplay(area), XtWindow(area), cursor);
    }
}

// The argument is ignored: the cursor is taken off all the views, as VwStartWatchCursor sets it on
// all.
void VwStopWatchCursor(int) {
    for (int v = 1; v <= VW_VIEWS; ++v) {
        Widget area = DrawLib[static_cast<std::size_t>(v)].view_area;
        if (area && XtIsRealized(area)) XUndefineCursor(XtDisplay(area), XtWindow(area));
    }
}

// Only the flag is set here; the new text is fetched from the widget when the items are applied.
void VwStatsItemChanged(Widget, XtPointer item, XtPointer) {
    if (item) static_cast<VwStatsItem *>(item)->changed = true;
}

void VwStatsApplyCb(Widget, XtPointer, XtPointer) { stats_apply(); }

// The window stays open when applying returns 0, so the entries remain on the screen.
void VwStatsAccptCb(Widget, XtPointer, XtPointer) {
    if (stats_apply()) stats_close();
}

void VwStatsCloseCb(Widget, XtPointer, XtPointer) { stats_close(); }

void VwDisplayObjectInfo(Widget w, LibStorageRecord *model, int kind) {
    if (!model || !VwHaveDisplay()) return;
    // The CPU model menus offer what the CPU Models window holds, the
    // models in use included.
    LoadSelectedCpuModels(nullptr);
    const bool again = win.form != nullptr;
    if (again) {
        // A hidden window had its geometry saved by stats_close, so only a visible one needs
        // saving before it is destroyed.
        if (stats_shown()) {
            stats_save_geometry();
            XtUnmanageChild(win.form);
            XtPopdown(win.shell);
        }
        stats_destroy();
    }
    Widget top = stats_top(w);
    Arg args[6];
    int n = 0;
    XtSetArg(args[n], XmNdeleteResponse, XmDO_NOTHING); ++n;
    // On the first display the width is still 0, and placement and size are left to the toolkit
    // and the window manager.
    if (win.width > 0) {
        XtSetArg(args[n], XmNx, win.x); ++n;
        XtSetArg(args[n], XmNy, win.y); ++n;
        XtSetArg(args[n], XmNwidth, win.width); ++n;
        XtSetArg(args[n], XmNheight, win.height); ++n;
    }
    win.shell = XtCreatePopupShell("Device Statistics", transientShellWidgetClass, top, args, static_cast<Cardinal>(n));
    Atom wm_delete = XmInternAtom(XtDisplay(win.shell), const_cast<char *>("WM_DELETE_WINDOW"), False);
    XmAddWMProtocolCallback(win.shell, wm_delete, stats_wm_close, nullptr);
    // On failure the shell goes too, so that no shell is left without a form; the functions above
    // take a null form as no window.
    if (!MxFetchWidgetWithParent("SYSTEM_STATS", &win.form, win.shell)) {
        XtDestroyWidget(win.shell);
        win.shell = nullptr;
        return;
    }
    XtVaSetValues(win.shell, XmNtitle, "Device Statistics", nullptr);

    // A missing widget, or one that belongs to no view, counts as the network view. The view must
    // be settled before VwStatsMask and before VwStatsView is asked.
    win.view = w ? VwReturnNetLibId(w) : 0;
    if (win.view < 1) win.view = VW_NETWORK_VIEW;
    current_object = stats_object_of(model, kind);
    current_ostrel = current_object ? nullptr : model;
    // Each display starts in global scope with no scope node. The model's variable, its resource
    // and the view's flag are set together, before the items are built.
    CpVglobalScope = 1;
    LibPutResource("Model", "GlobalScope", 1);
    vw_global_scope = 1;
    vw_scope_node = nullptr;
    VwBuildStatsItems(&stats_obj, VwStatsMask(win.view, kind), model, kind);
    stats_build_widgets();

    XtManageChild(win.form);
    XtPopup(win.shell, XtGrabNone);
    if (XtIsRealized(win.shell)) XRaiseWindow(XtDisplay(win.shell), XtWindow(win.shell));
    if (Widget area = stats_area()) {
        // The item column centred in the window.
        Widget column = XtNameToWidget(area, "rcmain");
        Dimension window_width = 0, column_width = 0;
        XtVaGetValues(area, XmNwidth, &window_width, nullptr);
        if (column) XtVaGetValues(column, XmNwidth, &column_width, nullptr);
        // Measured after the popup, when the sizes are settled. With an area 600 wide and a column
        // of 400 the offset is 200 / 2 - 10 = 90; with 300 and 290 it is -5, and the column stays
        // where it is.
        const int offset = (static_cast<int>(window_width) - static_cast<int>(column_width)) / 2 - 10;
        if (column && offset > 0) XtVaSetValues(column, XmNleftOffset, offset, nullptr);
    }
    if (Widget cpu = sys_stats_widgets[17]; cpu && !stats_has_cpu_model()) XtUnmanageChild(cpu);
    MxStopWatchCursor(win.shell);
}

void VwStatsRecordReleased(LibStorageRecord *record) {
    // The kind is tested before the cast to a device record, as only adapter and channel entries
    // are asked for their owner here.
    LibStorageRecord *shown = stats_obj.record;
    if (!record || !shown) return;
    // A node's adapter entry goes with its node.
    const bool entry_of = (stats_obj.kind == VW_ADAPTER || stats_obj.kind == VW_CHANNEL) &&
                          static_cast<CsDeviceRecord *>(shown)->owner == record;
    if (shown != record && !entry_of) return;
    stats_close();
    // With the record null stats_apply returns 0 and VwDisplayStatsWindow redisplays nothing, so
    // the hidden widgets can no longer lead to the released record.
    stats_obj.record = nullptr;
    current_ostrel = nullptr;
    current_object = nullptr;
}

// Matches by pointer: a call for an object other than the one shown leaves the window alone. The
// object is forgotten after closing, so a later refresh cannot reach it.
void VwUpdateStatsObject(VwObject *object) {
    if (!object || object != current_object) return;
    stats_close();
    current_object = nullptr;
}

int VwDisplayStatsWindow(Widget w) {
    // A visible window is rebuilt from its record by a full VwDisplayObjectInfo, so entries not
    // yet applied are lost.
    if (stats_shown() && stats_obj.record) {
        if (current_object) {
            VwDisplayObjectInfo(current_object->work_area, current_object->model, current_object->kind);
        } else if (current_ostrel) {
            VwDisplayObjectInfo(DrawLib[static_cast<std::size_t>(win.view)].view_area, current_ostrel, VW_ADAPTER);
        }
    }
    // The labels of the views that show them.
    const int view = w ? VwReturnNetLibId(w) : 0;
    if (view > 0 && DrawLib[static_cast<std::size_t>(view)].rows && GetSelectedAttribute(view) != 0)
        VwDisplayAttributesCb(w, nullptr, nullptr);
    // The two I/O views are refreshed as well, except the one just handled through the widget;
    // views without rows or without a selected attribute are skipped.
    for (int v : {VW_IO_VIEW, VW_SECONDARY_IO_VIEW}) {
        const VwDrawLib &lib = DrawLib[static_cast<std::size_t>(v)];
        if (v != view && lib.rows && lib.view_area && GetSelectedAttribute(v) != 0)
            VwDisplayAttributesCb(lib.view_area, nullptr, nullptr);
    }
    return 1;
}

VwConnectionObj *VwGetAdapter(VwObject *object, const XButtonEvent *event) {
    if (!object || !event || !VwKindIsNode(object->kind) || object->kind == VW_PC_GROUP) return nullptr;
    // The event is relative to the object's own window; adding the object's origin gives the
    // coordinates in which the connections are kept.
    const int x = event->x + object->x;
    const int y = event->y + object->y;
    enum Side { none, bottom, top, right, left } side = none;
    // The edge band is 10 wide and bottom and top are tested first, so a corner counts as bottom
    // or top. For an object from y 100 to 140, an event y of 35 gives 135, which is 5 from the
    // bottom; an event y of 12 gives 112, in neither band, and x decides.
    if (object->y2 - y < 10)
        side = bottom;
    else if (y - object->y < 10)
        side = top;
    else if (object->x2 - x < 10)
        side = right;
    else if (x - object->x < 10)
        side = left;
    if (side == none) return nullptr;
    VwConnectionObj *chosen = nullptr;
    int recorded = 0;
    bool first = true;
    for (VwConnectionElement *e = object->connections; e; e = e->next) {
        VwConnectionObj *c = e->connection;
        if (!c) continue;
        const bool mine_a = c->end_a == object;
        const VwObject *other = mine_a ? c->end_b : c->end_a;
        if (!other) continue;
        bool on_side = false;
        switch (side) {
        case bottom: on_side = other->y2 >= object->y; break;
        case top: on_side = other->y <= object->y2; break;
        case right: on_side = other->x2 >= object->x; break;
        case left: on_side = other->x2 <= object->x; break;
        default: break;
        }
        if (!on_side) continue;
        // The connection's end at this object: x and y when it is end_a, x2 and y2 when it is
        // end_b. Along the bottom or top edge x counts, along the sides y. With end_b at x2 = 120
        // and the pointer at x = 115 the distance is 5.
        const int at = side == bottom || side == top ? (mine_a ? c->x : c->x2) : (mine_a ? c->y : c->y2);
        const int distance = std::abs(at - (side == bottom || side == top ? x : y));
        if (first) {
            if (distance < 10) chosen = c;
            recorded = distance;
            first = false;
        } else if (distance < recorded) {
            chosen = c;
            recorded = distance;
        }
    }
    return chosen;
}

// A connection holds no adapter, so the adapter is found by the name of the network at the other
// end. The first match in the node's list is shown; without a match the window is left as it is.
void DisplayAdapterStatistics(Widget w, VwObject *object, VwConnectionObj *connection) {
    if (!object || !connection) return;
    CsNode *node = object->Node();
    const VwObject *other = connection->end_a == object ? connection->end_b : connection->end_a;
    if (!node || !other) return;
    for (CsNodeAdapter *a = node->adapters; a; a = a->Next()) {
        const auto *list_adapter = static_cast<const CsDeviceRecord *>(a->link);
        // The node adapter's own attachment goes first; that of the linked list record is used
        // only when it has none.
        const LibStorageRecord *net = a->attach ? a->attach : (list_adapter ? list_adapter->attach : nullptr);
        if (net && net->name && CsSameName(net->name, other->Name())) {
            VwDisplayObjectInfo(w, a, VW_ADAPTER);
            return;
        }
    }
}
