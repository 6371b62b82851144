// The views' widgets and their part of the planner's start-up: the UID
// creation callback, the network view's library shell and row table, the
// expose handling, freeing objects with their connections, and the
// registration with the shell and the model store.
#include <Xm/DialogS.h>
#include <Xm/DrawingA.h>
#include <Xm/DrawnB.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "cs_model.h"
#include "lib_root.h"
#include "pl_dialogs.h"
#include "pl_shell.h"
#include "view_private.h"
#include "view_stats_private.h"

namespace {

// The network view's drawing area is at least as large as the scrolled
// window it lies in; its connection lines come back after every expose.
void windows_network_expose(Widget w, XtPointer, XtPointer call_data) {
    // Motif puts a clip window between a scrolled window and its work area, so the scrolled window
    // is the grandparent of the drawing area, not its parent.
    Widget scrolled = XtParent(XtParent(w));
    Dimension width = 0, height = 0, scrolled_width = 0, scrolled_height = 0;
    XtVaGetValues(w, XmNwidth, &width, XmNheight, &height, nullptr);
    XtVaGetValues(scrolled, XmNwidth, &scrolled_width, XmNheight, &scrolled_height, nullptr);
    // The area only grows, and each side is settled separately: an area of 600 by 900 in a window
    // of 800 by 500 becomes 800 by 900. Testing first avoids asking for a new size on every
    // expose.
    if (width < scrolled_width || height < scrolled_height)
        XtVaSetValues(w, XmNwidth, std::max(width, scrolled_width), XmNheight, std::max(height, scrolled_height),
                      nullptr);
    const auto *cb = static_cast<const XmDrawingAreaCallbackStruct *>(call_data);
    // Expose events arrive in runs whose count tells how many are still to come. Only the last
    // one, with count 0, redraws the table, so a run costs one redraw. A call without an event
    // redraws at once.
    if (cb && cb->event && cb->event->type == Expose && cb->event->xexpose.count != 0) return;
    VwRedrawTable(DrawLib[VW_NETWORK_VIEW].rows.get());
}

// Steps 22 and 25 of the start-up.
void windows_create_gcs(Widget main_window) { VwCreateVGC(main_window, &data); }

void windows_build_network_view() {
    // The drawing area in slot 4 must exist by now, since it is the parent of the library shell.
    // Slots 5 to 7 receive the shell, the form and the library's own area.
    VwCreateLibrary(&view_widgets[5], view_widgets[4], &view_widgets[6], &view_widgets[7], "ViewLibrary", 675, 300);
    VwDrawLib &network = DrawLib[VW_NETWORK_VIEW];
    network.scope = VW_SCOPE_NETWORK | VW_SCOPE_SYSTEMS;
    network.library_area = view_widgets[7];
    network.view_area = view_widgets[4];
    network.rows = VwNewRowTable();
    VwUpdateLibrary(&network);
    VwCreateMenu(network.view_area);
    VwCreateWorkloadOptionMenu(network.view_area);
}

// Registered by address in VwRegisterUidProcs, so it has to stay in static storage.
const PlViewStartUp windows_startup{windows_create_gcs, windows_build_network_view, VwSaveOpenViewCoordinates};

void windows_display_hook(CsScenarioList *list) { VwShowConfiguration(list); }

void windows_unmanage(Widget w) {
    if (!w) return;
    XtUnmanageChild(w);
}

// Unlinks the object from its row of the table; false when it is in none.
bool windows_unlink(VwObject *object, VwRowTable *table) {
    // The walk holds the address of the link rather than the object, so the head of a row and an
    // object further along are taken out by the same assignment. The object's own next pointer is
    // left as it was, and VwFreeObjectIn can still return it afterwards. Rows count from 1.
    if (!table) return false;
    for (int r = 1; r <= VW_LAST_ROW; ++r)
        for (VwObject **link = &table->rows[static_cast<std::size_t>(r)]; *link; link = &(*link)->next)
            if (*link == object) {
                *link = object->next;
                return true;
            }
    return false;
}

}  // namespace

void VwCreateViewWidget(Widget w, XtPointer tag, XtPointer) {
    // The tag points to the slot number. A missing tag becomes -1 and is turned away by the range
    // test, as is a slot past the end of view_widgets.
    const int slot = tag ? *static_cast<const int *>(tag) : -1;
    if (slot < 0 || slot >= VW_VIEW_WIDGETS) return;
    view_widgets[static_cast<std::size_t>(slot)] = w;
    // Slot 4 is the network view's drawing area, the one widget that needs more than being stored:
    // it becomes the scrolled window's work window and gets the expose callback.
    if (slot != 4 || !w) return;
    Widget scrolled = XtParent(w) ? XtParent(XtParent(w)) : nullptr;
    if (scrolled) XtVaSetValues(scrolled, XmNworkWindow, w, nullptr);
    XtAddCallback(w, XmNexposeCallback, windows_network_expose, nullptr);
}

// Finds the view number from the top-level window above the widget, first by the shell itself and
// then by name. 0 means no view, so callers must test the result before using it as an index into
// DrawLib.
int VwReturnNetLibId(Widget w) {
    if (!w) return 0;
    Widget top = MxTraceParent(w);
    if (!top) return 0;
    if (top == component[0].shell) return VW_NETWORK_VIEW;
    const char *name = XtName(top);
    if (std::strcmp(name, sw_long_name) == 0 || std::strcmp(name, sw_full_name) == 0) return VW_NETWORK_VIEW;
    static const char *const kWindows[] = {"SystemWindow", "IoWindow", "ClientServer", "SecondaryIoWindow"};
    // The order of the names fixes the view numbers, which start at 2 here: "ClientServer" at
    // index 2 gives view 4. Reordering the list would send widgets to the wrong DrawLib entry.
    for (int i = 0; i < 4; ++i)
        if (std::strcmp(name, kWindows[i]) == 0) return i + 2;
    return 0;
}

// Creates the dialog shell, fetches the form into it and resets the DrawLib entry of the view it
// belongs to. The entry is chosen by the window above the area, not by the name passed in. A null
// return can come after the shell was made, so *shell may be set even then.
VwDrawLib *VwCreateLibrary(Widget *shell, Widget parent, Widget *form, Widget *area, const char *name, int x, int y) {
    if (!shell || !parent || !form || !area || !name) return nullptr;
    Arg args[3];
    XtSetArg(args[0], XmNx, x);
    XtSetArg(args[1], XmNy, y);
    // Closing the window from its frame only unmaps it; the widgets kept in view_widgets and
    // DrawLib stay valid for the next time it is shown.
    XtSetArg(args[2], XmNdeleteResponse, XmUNMAP);
    *shell = XmCreateDialogShell(parent, const_cast<char *>(name), args, 3);
    // The area is tested only after the fetch, because creation callbacks such as
    // VwCreateViewWidget fill in the widget slots while the form is being fetched.
    if (!MxFetchWidgetWithParent(name, form, *shell) || !*area) return nullptr;
    const int view = VwReturnNetLibId(*area);
    if (view < 1 || view > VW_VIEWS) return nullptr;
    VwDrawLib &lib = DrawLib[static_cast<std::size_t>(view)];
    lib.name = XtName(MxTraceParent(*area));
    Dimension width = 0;
    XtVaGetValues(*area, XmNwidth, &width, nullptr);
    // Whole cells only: an area 500 wide gives 5 columns of 85 and leaves 75 unused.
    lib.library_columns = width / 85;
    lib.cell_row = 0;
    lib.cell_column = 1;
    lib.library_rows = 5;
    lib.icon_lists = {};
    return &lib;
}

void VwExposeEventCb(Widget, XtPointer client_data, XtPointer call_data) {
    auto *o = static_cast<VwObject *>(client_data);
    if (!o) return;
    if ((o->kind == VW_FDDI || o->kind == VW_TOKEN_RING) && o->icon) {
        // Drawing a ring borrows the shared drawing state for its end points and active object.
        // The whole state is put back afterwards, so an expose in the middle of another operation
        // does not change what that operation sees.
        const VwDrawState saved = data;
        data.x1 = o->x;
        data.y1 = o->y;
        data.x2 = o->x2;
        data.y2 = o->y2;
        data.active_object = o;
        VwDrawRing(XtParent(o->icon), &data, o->kind, 0);
        data = saved;
    }
    const auto *cb = static_cast<const XmDrawnButtonCallbackStruct *>(call_data);
    // The lines wait for the last expose of a run, but are drawn at once when the call carries no
    // Expose event.
    if (!cb || !cb->event || cb->event->type != Expose || cb->event->xexpose.count == 0) VwDrawConnections(o);
}

bool VwUnlinkObject(VwObject *object, VwRowTable *table) { return windows_unlink(object, table); }

// Searches every row of every view that has a table. The object is compared by address only and
// never read. An object already unlinked is in no table and gives null, so callers that unlink
// must look up the table first.
VwRowTable *VwTableOf(const VwObject *object) {
    if (!object) return nullptr;
    for (int v = 1; v <= VW_VIEWS; ++v) {
        VwRowTable *table = DrawLib[static_cast<std::size_t>(v)].rows.get();
        if (!table) continue;
        for (int r = 1; r <= VW_LAST_ROW; ++r)
            for (const VwObject *o = table->rows[static_cast<std::size_t>(r)]; o; o = o->next)
                if (o == object) return table;
    }
    return nullptr;
}

// Takes away all connections of an object. Each pass must remove the first element from the
// object's list, because the loop always starts again from the head.
VwObject *VwReclaimConnections(VwObject *object) {
    if (!object) return object;
    Widget parent = object->icon ? XtParent(object->icon) : nullptr;
    const bool had_lines = object->connections != nullptr;
    while (VwConnectionElement *element = object->connections) {
        VwConnectionObj *c = element->connection;
        if (c) {
            // The far end is whichever end is not this object. A connection from the object to
            // itself has no far end to tidy up.
            VwObject *other = c->end_a == object ? c->end_b : c->end_a;
            if (other && other != object) {
                for (VwConnectionElement *e = other->connections; e; e = e->next)
                    if (e->connection == c) {
                        // The loop has to stop here: the element just freed may not be read for
                        // its next pointer.
                        VwFreeConnectionElement(e, other);
                        --other->conn_count;
                        break;
                    }
            }
        }
        VwFreeConnectionElement(element, object);
        // The record goes last, once the elements at both ends that point to it have been freed.
        if (c) VwFreeConnectionRecord(c);
    }
    // Lines are drawn over by clearing the area: drawing them once more
    // with an XOR would leave a trace on a background of another colour.
    if (had_lines) VwRepaint(parent);
    object->conn_count = 0;
    return object;
}

// Frees one object with its lines, grid cells, selection entry and widgets, and returns its
// successor so that a caller can walk a row while freeing it. The table is passed in because an
// object already unlinked can no longer be found by VwTableOf.
VwObject *VwFreeObjectIn(VwObject *object, VwRowTable *table) {
    if (!object) return nullptr;
    VwObject *next = object->next;
    // Its lines go with it: no other end keeps a connection to it.
    if (object->connections) VwReclaimConnections(object);
    VwRemoveFromGUIHierarchy(object);
    const int mode = VwObjMode(object->kind);
    if (mode == VW_MODE_RING && object->icon) VwRepaint(XtParent(object->icon));
    if (mode == VW_MODE_RING) {
        // A ring covers a range of cells, the last one excluded. With a first cell of 3, x in
        // column 4 and x2 in column 7, cells 3 to 6 are cleared.
        for (int c = std::min(object->ring_first_cell, object->x / VW_COLUMN_PITCH); c < object->x2 / VW_COLUMN_PITCH; ++c)
            VwUpdateGridMapEntry(0, object->row, c, table);
    } else if (mode == VW_MODE_ICON) {
        VwUpdateGridMapEntry(0, object->row, object->column, table);
    }
    // The shared state must not keep pointing at a record that is about to be freed.
    if (data.active_object == object) data.active_object = nullptr;
    if (data.target_object == object) data.target_object = nullptr;
    // A selected object leaves the selection (its label goes with it).
    if (LibRecordEntry *entry = LibFindRecordEntry(object, recordInfo.in_use)) {
        LibDeleteRecordEntry(entry, &recordInfo);
        LibFreeRecordEntry(entry, &recordInfo);
    }
    VwUpdateStatsObject(object);
    for (Widget w : {object->label, object->metric_label, object->icon}) {
        windows_unmanage(w);
        VwForgetObject(w, object);
    }
    // Inside a callback Xt puts off the real destruction until the dispatch ends, so a widget can
    // outlive the object's record. That is why all three are unmanaged and made to forget the
    // object before this loop.
    for (Widget w : {object->label, object->metric_label, object->icon})
        if (w) XtDestroyWidget(w);
    VwFreeObjectRecord(object);
    return next;
}

VwObject *VwFreeViewObject(VwObject *object) { return VwFreeObjectIn(object, VwTableOf(object)); }

int VwReclaimListObject(VwObject *object) {
    // The table is looked up before unlinking, since afterwards the object belongs to none. An
    // object found in no table is left alone and gives -1.
    VwRowTable *table = VwTableOf(object);
    if (!windows_unlink(object, table)) return -1;
    VwFreeObjectIn(object, table);
    return 1;
}

int VwDeleteAll(Widget area, int, VwRowTable *table) {
    if (!table) return 1;
    // Selected disks of the view still count for the disk-set actions
    // after it is rebuilt.
    for (int place = 0; VwObject *o = VwSelectedObject(place); ++place)
        if (o->kind == VW_DISK && VwTableOf(o) == table) {
            // One selected disk of this view is enough to need the list, and it has to be made
            // before the selection is emptied below.
            VwCreateDiskBackupList();
            break;
        }
    // The selection lets go of the objects about to be freed.
    for (LibRecordEntry *e = recordInfo.in_use; e;) {
        // The successor is read first because the entry may be freed in this pass. Entries for
        // objects of other views stay selected.
        LibRecordEntry *next = e->next;
        if (VwTableOf(static_cast<VwObject *>(e->record)) == table) {
            LibDeleteRecordEntry(e, &recordInfo);
            LibFreeRecordEntry(e, &recordInfo);
        }
        e = next;
    }
    for (int r = 1; r <= VW_LAST_ROW; ++r) {
        for (VwObject *o = table->rows[static_cast<std::size_t>(r)]; o;) {
            VwReclaimConnections(o);
            o = VwFreeObjectIn(o, table);
        }
        table->rows[static_cast<std::size_t>(r)] = nullptr;
    }
    if (area) XmUpdateDisplay(area);
    return 1;
}

void VwReleaseRecord(LibStorageRecord *record) {
    if (!record) return;
    VwStatsRecordReleased(record);
    for (int v = 1; v <= VW_VIEWS; ++v) {
        VwRowTable *table = DrawLib[static_cast<std::size_t>(v)].rows.get();
        if (!table) continue;
        // The objects are gathered first, because freeing them changes the very lists being
        // walked. One record may be shown by several objects, in one view or in many.
        std::vector<VwObject *> showing;
        for (int r = 1; r <= VW_LAST_ROW; ++r)
            for (VwObject *o = table->rows[static_cast<std::size_t>(r)]; o; o = o->next)
                if (o->model == record) showing.push_back(o);
        for (VwObject *o : showing) {
            VwReclaimConnections(o);
            windows_unlink(o, table);
            VwFreeObjectIn(o, table);
        }
    }
}

void VwRegisterUidProcs() {
    static const PlProcedure procedures[] = {
        {"VwCreateViewWidget", VwCreateViewWidget},
        {"VwStatsCreateCb", VwStatsCreateCb},
        {"VwOptionCb", VwOptionCb},
        {"VwPopupSoftwareServerWindowCb", VwPopupSoftwareServerWindowCb},
        {"VwViewCloseCb", VwViewCloseCb},
        {"VwStatsApplyCb", VwStatsApplyCb},
        {"VwStatsAccptCb", VwStatsAccptCb},
        {"VwStatsCloseCb", VwStatsCloseCb},
        {"VwDisplayAttributesCb", VwDisplayAttributesCb},
        {"CustomizeCb", CustomizeCb},
        {"VwCreateCustomizeButtonCb", VwCreateCustomizeButtonCb},
        {"VwPostCustomizeMenuCb", VwPostCustomizeMenuCb},
        {"VwCreateNodeMenuCb", VwCreateNodeMenuCb},
        {"VwUpdateCustomizeOptionCb", VwUpdateCustomizeOptionCb},
    };
    PlFillProcedures(procedures);
    for (int v = 1; v <= VW_VIEWS; ++v) VwInitCustomizeMask(v);
    PlSetViewStartUp(&windows_startup);
    CsSetDisplayConfigurationHook(windows_display_hook);
    CsSetViewReleaseHook(VwReleaseRecord);
    // An import refills the workload menus of the views that are open.
    PlSetWorkloadMenuRefresh([] {
        // A view without a drawing area has no menu to refill and is passed over.
        for (int v = 1; v <= VW_VIEWS; ++v)
            if (Widget area = DrawLib[static_cast<std::size_t>(v)].view_area) VwCreateWorkloadOptionMenu(area);
    });
    MxSetWatchCursorHook([](int busy) {
        if (busy)
            VwStartWatchCursor(watch_cursor);
        else
            VwStopWatchCursor(0);
    });
}
