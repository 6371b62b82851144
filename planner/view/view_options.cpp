// The view windows beyond the network view and the view menu: titles,
// opening, resetting and closing the system, I/O and client-server views,
// zooming from one view into the next, the scopes switched on and off, the
// saved coordinates of the objects, and writing the configuration file.
#include <Xm/DrawingA.h>
#include <Xm/Label.h>
#include <Xm/Protocols.h>

#include <array>
#include <cstdio>
#include <string>

#include "cs_model.h"
#include "cs_model_files.h"
#include "lib_message.h"
#include "lib_root.h"
#include "mx_lib.h"
#include "pl_shell.h"
#include "view_private.h"
#include "vw_geometry.h"

// Turns menu choices and zoom requests into view windows that are opened, refilled, raised and
// closed. DrawLib holds a view's state, and a non-null rows table there marks the view as open,
// which the other functions test. The shells stay in view_widgets, so a window is fetched once and
// afterwards mapped and unmapped, while VwOpenView makes its table anew. Closing a view stores its
// objects' coordinates before freeing them, and writing the configuration first stores those of
// the open views. VwOptionCb dispatches the menu codes, and ZoomIntoObject chooses the window to
// fill from data.mode.
std::array<Widget, VW_STATS_WIDGETS> sys_stats_widgets;

namespace {

struct OptionsWindow {
    // Name handed to MxFetchTopLevelWidget when VwOpenView finds no shell for the view yet.
    const char *window;
    // Name handed to VwCreateLibrary; VwOpenView creates no icon library for an entry whose name
    // is empty.
    const char *library;
};
// By view id.
constexpr OptionsWindow options_windows[VW_VIEWS + 1] = {
    {"", ""},
    {"", "ViewLibrary"},
    {"SystemWindow", "SystemLibrary"},
    {"IoWindow", "IoLibrary"},
    {"ClientServer", ""},
    {"SecondaryIoWindow", "SecondaryIoLibrary"},
};

// A view owns a block of eight slots, and view ids start at 1. View 3 with offset 4, for example,
// gives 8 * 2 + 4 = 20. Offset 8 is the title label that VwSetTitle fills.
std::size_t options_slot(int view, int offset) { return static_cast<std::size_t>(8 * (view - 1) + offset); }
// This accessor and the five below return references into view_widgets, so VwOpenView can pass
// their addresses to the calls that create the widgets and have the slots filled in place.
Widget &options_shell(int view) { return view_widgets[options_slot(view, 2)]; }
Widget &options_form(int view) { return view_widgets[options_slot(view, 3)]; }
Widget &options_area(int view) { return view_widgets[options_slot(view, 4)]; }
Widget &options_library_shell(int view) { return view_widgets[options_slot(view, 5)]; }
Widget &options_library_form(int view) { return view_widgets[options_slot(view, 6)]; }
Widget &options_library_area(int view) { return view_widgets[options_slot(view, 7)]; }

// Indexed by the view id itself, without the minus one that options_slot applies. Callers check
// the range first where the id comes from outside.
VwDrawLib &options_lib(int view) { return DrawLib[static_cast<std::size_t>(view)]; }

bool options_has_kind(int kind, std::initializer_list<int> kinds) {
    for (int k : kinds)
        if (k == kind) return true;
    return false;
}

// Frees every object of the rows whose first object is of one of the
// kinds, with its connections.
void options_delete_rows(VwRowTable *table, std::initializer_list<int> kinds) {
    if (!table) return;
    // Row 0 is left out of the deletion, although VwSaveCoordinates does walk it.
    for (int r = 1; r <= VW_LAST_ROW; ++r) {
        // A reference to the row's head, so that clearing it below empties the row in the table
        // itself. Just the first object's kind is tested: a matching head takes the whole row with
        // it, whatever kinds follow.
        VwObject *&first = table->rows[static_cast<std::size_t>(r)];
        if (!first || !options_has_kind(first->kind, kinds)) continue;
        // The object leaves the GUI hierarchy and loses its model link and connections before it
        // is freed. The loop goes on with what VwFreeObjectIn returns, because o can no longer be
        // read after that call.
        for (VwObject *o = first; o;) {
            VwRemoveFromGUIHierarchy(o);
            o->model = nullptr;
            o->model_type = VwModelType::none;
            VwReclaimConnections(o);
            o = VwFreeObjectIn(o, table);
        }
        // Without this the table would keep a pointer to the freed head.
        first = nullptr;
    }
}

// The view's drawing area redraws its lines and ring outlines after every
// expose series.
void options_expose(Widget, XtPointer client_data, XtPointer call_data) {
    const auto *cb = static_cast<const XmDrawingAreaCallbackStruct *>(call_data);
    // X sends a series of expose events with a falling count, and 0 marks the last one. Redrawing
    // on that one alone draws the lines once per series.
    if (cb && cb->event && cb->event->type == Expose && cb->event->xexpose.count != 0) return;
    // The view id travels inside the pointer value itself, as VwOpenView cast it when adding the
    // callback. It must not be dereferenced.
    const int view = static_cast<int>(reinterpret_cast<std::intptr_t>(client_data));
    VwRedrawTable(options_lib(view).rows.get());
}

// Passes the shell on to VwViewCloseCb, which finds the view from the widget and returns early if
// the view has no table.
void options_close_action(Widget w, XtPointer, XtPointer) { VwViewCloseCb(w, nullptr, nullptr); }

// An unrealized widget has no window to unmap, hence the test.
void options_unmap_action(Widget w, XtPointer, XtPointer) {
    if (w && XtIsRealized(w)) XtUnmapWidget(w);
}

// Maps before raising, since the window may have been unmapped by an earlier close. A shell that
// has not been realized is left alone.
void options_raise(int view) {
    Widget shell = options_shell(view);
    if (shell && XtIsRealized(shell)) {
        XtMapWidget(shell);
        XRaiseWindow(XtDisplay(shell), XtWindow(shell));
    }
}

// The window's title and icon name.
void options_set_window_title(int view, const std::string &title) {
    if (Widget shell = options_shell(view))
        XtVaSetValues(shell, XmNtitle, title.c_str(), XmNiconName, title.c_str(), nullptr);
}

// The icon library stands beside its view's window, on the right where
// the screen has room, else on the left, so that it covers none of the
// view it adds objects to.
void options_place_library(int view) {
    // Callers need not sort out the network view themselves: VwOptionCb calls this for whichever
    // view the menu belongs to.
    if (view < VW_SYSTEM_VIEW) return;   // the network view's stands where start-up put it
    Widget shell = options_shell(view), library = options_library_shell(view);
    Widget form = options_library_form(view);
    if (!shell || !library || !form) return;
    // Not centred over the view as a dialog would be.
    XtVaSetValues(form, XmNdefaultPosition, False, nullptr);
    // The position is read from the view's shell and the library's width from its form, while the
    // result is set on the library's shell.
    Position x = 0, y = 0;
    Dimension width = 0, height = 0, library_width = 0;
    XtVaGetValues(shell, XmNx, &x, XmNy, &y, XmNwidth, &width, XmNheight, &height, nullptr);
    XtVaGetValues(form, XmNwidth, &library_width, nullptr);
    constexpr int gap = 10;
    const int screen_width = WidthOfScreen(XtScreen(shell));
    int left = x + width + gap;
    // The left side is taken when the right overflows and the left has room. On a screen 1024
    // wide, a view at x 500 with width 500 and a library 200 wide gives 1010 on the right, which
    // ends at 1210, so the library goes to 500 - 10 - 200 = 290. If neither side fits, it stays on
    // the right.
    if (left + library_width > screen_width && x - gap - library_width >= 0) left = x - gap - library_width;
    XtVaSetValues(library, XmNx, static_cast<Position>(left), XmNy, y, nullptr);
}

// Frees the view's objects and its table.
void options_free_table(int view) {
    VwDrawLib &lib = options_lib(view);
    if (!lib.rows) return;
    // The objects must go while the table still exists, as VwDeleteAll works through it. Resetting
    // rows then marks the view as closed.
    VwDeleteAll(options_area(view), view, lib.rows.get());
    lib.rows.reset();
    // ZoomIntoObject compares this pointer to tell whether an object is already on show. Left set,
    // a closed secondary I/O view would still count as showing it.
    lib.zoomed_object = nullptr;
}

void options_keep_form_geometry(int view) {
    Widget form = options_form(view);
    // Just the two I/O views have a remembered geometry, which VwOpenView applies again at the
    // next opening.
    if (!form || (view != VW_IO_VIEW && view != VW_SECONDARY_IO_VIEW)) return;
    Position x = 0, y = 0;
    Dimension width = 0, height = 0;
    XtVaGetValues(form, XmNx, &x, XmNy, &y, XmNwidth, &width, XmNheight, &height, nullptr);
    VwWindowGeometry &geometry = view == VW_IO_VIEW ? io_geom : io2_geom;
    // The initializer is positional, with height before width, so it depends on the member order
    // of VwWindowGeometry.
    geometry = VwWindowGeometry{x, y, height, width};
}

// What the file selection of the view menu's "save" does with the name
// accepted.
void options_write_selected(Widget, MxFileSelectData *request, XtPointer) {
    // A status other than 0 means no name was accepted, and nothing is written.
    if (!request || request->status != 0) return;
    // A missing or empty selection falls back to current.cfg in the working directory.
    const std::string file = request->selection && *request->selection ? request->selection : "current.cfg";
    LibMessage("GENERAL_CONSOLE2", "Writing", file.c_str());
    // The file carries the places of the objects of the open views.
    VwSaveOpenViewCoordinates();
    // A failed write has reported itself (and left nothing behind).
    if (CsWriteCfg(file.c_str()) == 1) {
        const std::string done = "Configuration written to file " + file;
        LibMessage("GENERAL_CONSOLE", done.c_str());
    }
    // Reached after a failed write too, so the file selection goes away in either case.
    MxFileSelectUnmanage();
}

void options_save_configuration(Widget w) {
    // Static, so that the request outlives this call and is still there when the selection hands
    // it to options_write_selected. It is initialized on the first use, and the pattern and
    // function are set again on later ones.
    static MxFileSelectData request;
    static bool ready = false;
    if (!ready) {
        MxFileSelectDataInit(&request);
        ready = true;
    }
    static char pattern[] = "*.cfg";
    request.pattern = pattern;
    request.function = options_write_selected;
    Widget parent = w;
    // Climbs at most three levels and stops early at a widget without a parent, so the selection
    // hangs on an ancestor of the menu button.
    for (int i = 0; i < 3 && parent && XtParent(parent); ++i) parent = XtParent(parent);
    MxSelectFile(parent, &request);
}

// Switches a scope on (13) or off (14) in the view. False when refused.
bool options_scope(int view, int code) {
    VwDrawLib &lib = options_lib(view);
    // The scope before the change is kept, because the branches below act on the difference
    // between old and new. In the network view they add or remove the systems, in the system view
    // the I/O objects.
    const int old_scope = lib.scope;
    const int mask = 1 << view;
    if (code == 13)
        lib.scope |= mask;
    else if (lib.scope >> view)
        lib.scope ^= mask;
    const int scope = lib.scope;
    if (view == VW_NETWORK_VIEW) {
        if ((old_scope & VW_SCOPE_NETWORK) && (scope & VW_SCOPE_SYSTEMS)) {
            // The systems are not shown in both windows at once: while the system view is open the
            // request is refused, the mode cleared and the scope put back to the network alone.
            // The false result makes VwOptionCb skip the title and the library update.
            if (options_lib(VW_SYSTEM_VIEW).rows) {
                LibMessage("CANNOTADDSCOPS");
                data.mode = 0;
                lib.scope = VW_SCOPE_NETWORK;
                return false;
            }
            VwDisplaySystemConfiguration(cur_list);
        }
        if ((old_scope & VW_SCOPE_SYSTEMS) && !(scope & VW_SCOPE_SYSTEMS) && lib.rows) {
            // Stored before the deletion, since the places are read from the objects themselves.
            VwSaveCoordinates(lib.view_area);
            VwDeleteSystem(lib.rows.get());
        }
    } else if (view == VW_SYSTEM_VIEW) {
        if (!(old_scope & VW_SCOPE_IO) && (scope & VW_SCOPE_IO)) {
            // Same rule one level down: an open I/O view keeps the I/O scope out of the system
            // view.
            if (options_lib(VW_IO_VIEW).rows) {
                LibMessage("CANNOTADDSCOPI");
                data.mode = 0;
                lib.scope = VW_SCOPE_SYSTEMS;
                return false;
            }
            // The scope bit is already set at this point, so a failure to add the I/O objects has
            // to take it back.
            if (!VwAddIOScopeConfiguration(&lib)) {
                LibMessage("CANNOTADDSCOPH");
                data.mode = 0;
                lib.scope = VW_SCOPE_SYSTEMS;
                return false;
            }
        }
        if ((old_scope & VW_SCOPE_IO) && !(scope & VW_SCOPE_IO) && lib.rows) {
            VwSaveCoordinates(lib.view_area);
            VwDeleteIo(lib.rows.get());
        }
    }
    return true;
}

}  // namespace

// The scope a view has after opening, resetting or closing. The client-server view falls to the
// default 0, which does no harm to its title, because VwTitleText decides that one by view.
int VwInitialScope(int view) {
    switch (view) {
    case VW_NETWORK_VIEW: return VW_SCOPE_NETWORK | VW_SCOPE_SYSTEMS;
    case VW_SYSTEM_VIEW: return VW_SCOPE_SYSTEMS;
    case VW_IO_VIEW: case VW_SECONDARY_IO_VIEW: return VW_SCOPE_IO;
    default: return 0;
    }
}

// A view without a table is closed, and its coordinates were stored by VwViewCloseCb.
void VwSaveOpenViewCoordinates() {
    for (int view = VW_NETWORK_VIEW; view <= VW_VIEWS; ++view)
        if (options_lib(view).rows) VwSaveCoordinates(options_lib(view).view_area);
}

// Joins the pieces, drops the last character and trims the blanks. Network and systems give "
// Network/System /", which becomes "Network/System Configuration"; systems and I/O give "System /
// I/O Configuration". With no scope bit set, the result is " Configuration" with its leading
// blank.
std::string VwTitleText(int scope, int view) {
    if (view == VW_CLIENT_SERVER_VIEW) return "Client Server";
    std::string text;
    if (scope & VW_SCOPE_NETWORK) text += " Network/";
    if (scope & VW_SCOPE_SYSTEMS) text += "System /";
    if (scope & VW_SCOPE_IO) text += " I/O ";
    if (!text.empty()) text.pop_back();
    const auto first = text.find_first_not_of(' ');
    text = first == std::string::npos ? std::string() : text.substr(first, text.find_last_not_of(' ') - first + 1);
    return text + " Configuration";
}

// Hands the scope back unchanged, also when the view is out of range or has no title label yet.
int VwSetTitle(int scope, int view) {
    if (view < 1 || view > VW_VIEWS) return scope;
    Widget title = view_widgets[options_slot(view, 8)];
    if (!title) return scope;
    const std::string text = VwTitleText(scope, view);
    XmString label = XmStringCreateLocalized(const_cast<char *>(text.c_str()));
    XtVaSetValues(title, XmNlabelString, label, nullptr);
    // The label widget keeps its own copy of the compound string, so this one has to be freed
    // here.
    XmStringFree(label);
    return scope;
}

// The tag points to the slot number. A null tag becomes -1, which the range test drops along with
// numbers past the end of the array.
void VwStatsCreateCb(Widget w, XtPointer tag, XtPointer) {
    const int slot = tag ? *static_cast<const int *>(tag) : -1;
    if (slot >= 0 && slot < VW_STATS_WIDGETS) sys_stats_widgets[static_cast<std::size_t>(slot)] = w;
}

// Rows led by VW_SCSI or VW_FC are on this list and on VwDeleteIo's, so either call removes them.
int VwDeleteSystem(VwRowTable *table) {
    options_delete_rows(table, {VW_CI, VW_DSSI, VW_HSC, VW_SCSI, VW_MC, VW_GSMI, VW_FC});
    return 1;
}

int VwDeleteIo(VwRowTable *table) {
    options_delete_rows(table, {VW_DISK, VW_TAPE, VW_IO_BUS, VW_CHANNEL, VW_SCSI, VW_FC});
    // Lets the system view handle its pending exposures at once, so the removed objects vanish
    // before the caller goes on.
    if (options_lib(VW_SYSTEM_VIEW).view_area) XmUpdateDisplay(options_lib(VW_SYSTEM_VIEW).view_area);
    return 1;
}

// Finds the view from the widget, then copies place and size of its objects into the geometry
// records kept for that view. A null widget, an unknown view or a closed one changes nothing, and
// w is returned in each case.
Widget VwSaveCoordinates(Widget w) {
    const int view = w ? VwReturnNetLibId(w) : 0;
    if (view < 1) return w;
    VwRowTable *table = options_lib(view).rows.get();
    if (!table) return w;
    for (int r = 0; r <= VW_LAST_ROW; ++r)
        for (VwObject *o = table->rows[static_cast<std::size_t>(r)]; o; o = o->next) {
            // The record hangs on the model, a node or a device, and not on the view object. That
            // is how the place survives when the view object is freed. Objects with neither, or
            // without a record, are skipped.
            VwGuiGeometry *entry = nullptr;
            if (CsNode *node = o->Node()) entry = VwGetOstrelGuiGeometry(view, node);
            else if (CsDeviceRecord *device = o->Device()) entry = VwGetOstrelGuiGeometry(view, device);
            if (!entry) continue;
            entry->x = o->x;
            entry->y = o->y;
            entry->width = o->width;
            entry->height = o->height;
            entry->view_id = view;
        }
    return w;
}

// Covers the network and system views alone; VwSaveOpenViewCoordinates goes through the whole
// range. The argument is passed back untouched.
XtPointer VwSaveAllCoordinates(XtPointer any) {
    for (int view : {VW_NETWORK_VIEW, VW_SYSTEM_VIEW})
        if (options_lib(view).rows) VwSaveCoordinates(options_lib(view).view_area);
    return any;
}

// Repaints the area first, then calls the objects' expose routine directly, with null call data,
// so that they are drawn on top without waiting for events.
void VwRefresh(Widget area, VwRowTable *table) {
    VwRepaint(area);
    if (!table) return;
    for (int r = 1; r <= VW_LAST_ROW; ++r)
        for (VwObject *o = table->rows[static_cast<std::size_t>(r)]; o; o = o->next) VwExposeEventCb(o->icon, o, nullptr);
}

int VwCanBeZoomed(VwObject *object) {
    if (!object) return 0;
    // Directs later messages to the window the object is in, so a refusal by ZoomIntoObject
    // appears there.
    if (object->icon) LibSetWindow(MxTraceParent(object->icon));
    // The test for a null table matters: a closed view has null rows, and an object in no table
    // would otherwise match it.
    const VwRowTable *table = VwTableOf(object);
    const bool in_view = table && (table == options_lib(VW_NETWORK_VIEW).rows.get() ||
                                   table == options_lib(VW_SYSTEM_VIEW).rows.get());
    return in_view && options_has_kind(object->kind, {VW_MAINFRAME, VW_WORKSTATION, VW_PC, VW_HSC, VW_PC_GROUP}) ? 1
                                                                                                                : 0;
}

// Returns 1 when the view is ready to be filled, 0 on a bad id or a window that could not be
// fetched. It replaces the table without looking at the old one, so callers check first that the
// view is closed.
int VwOpenView(int view) {
    if (view < VW_SYSTEM_VIEW || view > VW_VIEWS) return 0;
    VwDrawLib &lib = options_lib(view);
    lib.rows = VwNewRowTable();
    Widget &shell = options_shell(view);
    if (!shell) {
        // The fetch fills both slots. On failure the table is dropped again, or the view would
        // count as open without a window.
        if (!MxFetchTopLevelWidget(options_windows[view].window, &options_form(view), &shell, 0)) {
            lib.rows.reset();
            return 0;
        }
        // Closing from the window manager must not destroy the shell, because its slot is used
        // again at the next opening. The two callbacks below do the unmapping and the cleaning up
        // instead.
        XtVaSetValues(shell, XmNdeleteResponse, XmDO_NOTHING, nullptr);
        XtManageChild(options_form(view));
        MxMapMainCloseCb(shell, options_unmap_action);
        MxMapMainCloseCb(shell, options_close_action);
        if (options_area(view))
            XtAddCallback(options_area(view), XmNexposeCallback, options_expose,
                          reinterpret_cast<XtPointer>(static_cast<std::intptr_t>(view)));
        if (!XtIsRealized(shell)) XtRealizeWidget(shell);
        // The I/O windows show the program's icon when iconified.
        if (view == VW_IO_VIEW || view == VW_SECONDARY_IO_VIEW) {
            Pixmap icon = 0;
            if (component[0].shell) XtVaGetValues(component[0].shell, XmNiconPixmap, &icon, nullptr);
            if (icon) XtVaSetValues(shell, XmNiconPixmap, icon, nullptr);
        }
    }
    // Applied at each opening, not just at the first, so an I/O window returns where
    // options_keep_form_geometry found it. The client-server view reads the secondary I/O
    // geometry.
    if (view == VW_IO_VIEW || view == VW_SECONDARY_IO_VIEW || view == VW_CLIENT_SERVER_VIEW) {
        const VwWindowGeometry &g = view == VW_IO_VIEW ? io_geom : io2_geom;
        XtVaSetValues(options_form(view), XmNheight, g.height, XmNwidth, g.width, XmNx, g.x, XmNy, g.y, nullptr);
    }
    // Named for what it shows (a zoom adds the object's name).
    if (view == VW_SYSTEM_VIEW || view == VW_CLIENT_SERVER_VIEW)
        options_set_window_title(view, VwTitleText(VwInitialScope(view), view));
    XtMapWidget(shell);
    // Created once and kept, like the shell. The x and y chosen here are a starting place, and
    // options_place_library then moves the library beside the view.
    if (!options_library_shell(view) && *options_windows[view].library) {
        Position x = 0, y = 0;
        if (view == VW_SYSTEM_VIEW) {
            x = 670;
            y = 420;
        } else {
            const VwWindowGeometry &g = view == VW_IO_VIEW ? io_geom : io2_geom;
            x = static_cast<Position>(g.x);
            y = static_cast<Position>(g.y);
        }
        VwCreateLibrary(&options_library_shell(view), options_area(view), &options_library_form(view),
                        &options_library_area(view), options_windows[view].library, x, y);
        options_place_library(view);
    }
    // The areas are entered before the menus are made, and the scope before the title and the
    // library, which are derived from it. VwCreateMenu returns the existing menu on a later
    // opening.
    lib.library_area = options_library_area(view);
    lib.view_area = options_area(view);
    if (lib.view_area) VwCreateMenu(lib.view_area);
    if (lib.view_area && view != VW_CLIENT_SERVER_VIEW) VwCreateDiskMenu(lib.view_area);
    lib.scope = VwInitialScope(view);
    VwSetTitle(lib.scope, view);
    VwUpdateLibrary(&lib);
    return 1;
}

// Empties the view but keeps its window on the screen, so ZoomIntoObject can fill it with another
// object. zoomed_object is not touched; that caller sets it afterwards.
int VwResetView(int view) {
    VwDrawLib &lib = options_lib(view);
    if (lib.rows) VwDeleteAll(options_area(view), view, lib.rows.get());
    lib.scope = VwInitialScope(view);
    if (view != VW_IO_VIEW && view != VW_SECONDARY_IO_VIEW) VwSetTitle(lib.scope, view);
    VwUpdateLibrary(&lib);
    lib.rows = VwNewRowTable();
    return 1;
}

// Ignores the network view, and a view whose table is gone, so a second close does nothing. Places
// and form geometry are read before the table is freed.
void VwViewCloseCb(Widget w, XtPointer, XtPointer) {
    const int view = w ? VwReturnNetLibId(w) : 0;
    if (view < VW_SYSTEM_VIEW || view > VW_VIEWS || !options_lib(view).rows) return;
    VwSaveCoordinates(options_area(view));
    // The first I/O view goes down with the system view. The secondary one is left open.
    if (view == VW_SYSTEM_VIEW && options_lib(VW_IO_VIEW).rows) {
        if (Widget io = options_shell(VW_IO_VIEW); io && XtIsRealized(io)) XtUnmapWidget(io);
        options_free_table(VW_IO_VIEW);
        options_lib(VW_IO_VIEW).scope = VW_SCOPE_IO;
        VwUpdateLibrary(&options_lib(VW_IO_VIEW));
    }
    options_keep_form_geometry(view);
    if (Widget shell = options_shell(view); shell && XtIsRealized(shell)) XtUnmapWidget(shell);
    if (Widget library = options_library_shell(view); library && XtIsRealized(library)) XtUnmapWidget(library);
    options_free_table(view);
    options_lib(view).scope = VwInitialScope(view);
    VwUpdateLibrary(&options_lib(view));
}

// Mode 23 shows the object in the system view, mode 24 in one of the I/O views. An object already
// on show is just raised. The object is returned in each case, so the result does not tell whether
// the zoom worked.
VwObject *ZoomIntoObject(VwObject *object, int view) {
    if (!VwCanBeZoomed(object)) {
        LibMessage("CANT_ZOOMIN");
        return object;
    }
    // An id out of range falls back to the network view, so there is a zoom_mode to clear.
    VwDrawLib &caller = options_lib(view >= 1 && view <= VW_VIEWS ? view : VW_NETWORK_VIEW);
    // A copy, so the name stays usable for the lookup and the window title once the view has been
    // reset.
    const std::string name = object->Name();
    if (data.mode == 23) {
        VwDrawLib &system = options_lib(VW_SYSTEM_VIEW);
        if (system.zoomed_object == object && system.rows) {
            options_raise(VW_SYSTEM_VIEW);
            data.mode = 0;
            caller.zoom_mode = 0;
            return object;
        }
        // An open system view is emptied and used again, a closed one is opened. If opening fails,
        // mode and zoom_mode stay as they were.
        if (system.rows)
            VwResetView(VW_SYSTEM_VIEW);
        else if (!VwOpenView(VW_SYSTEM_VIEW))
            return object;
        data.mode = 0;
        caller.zoom_mode = 0;
        // The lookup goes by name in the current list. Without a list or a match, the view stays
        // empty but is still titled and raised.
        if (CsNode *node = cur_list ? CsFind(cur_list->nodes, name.c_str()) : nullptr)
            VwDisplaySCForObject(cur_list, node);
        system.zoomed_object = object;
        options_set_window_title(VW_SYSTEM_VIEW, VwTitleText(VW_SCOPE_SYSTEMS, VW_SYSTEM_VIEW) + " - " + name);
        options_raise(VW_SYSTEM_VIEW);
        VwCreateWorkloadOptionMenu(options_area(VW_SYSTEM_VIEW));
    } else if (data.mode == 24) {
        VwDrawLib &io = options_lib(VW_IO_VIEW), &secondary = options_lib(VW_SECONDARY_IO_VIEW);
        if (io.zoomed_object == object && io.rows) {
            options_raise(VW_IO_VIEW);
            data.mode = 0;
            caller.zoom_mode = 0;
            return object;
        }
        if (secondary.zoomed_object == object) {
            if (secondary.rows) options_raise(VW_SECONDARY_IO_VIEW);
            data.mode = 0;
            caller.zoom_mode = 0;
            return object;
        }
        io.scope = VW_SCOPE_IO;
        // The first I/O view is taken when closed, otherwise the secondary one, which is emptied
        // if it is in use. So a third object replaces the second, while the first stays on show.
        int target = VW_IO_VIEW;
        if (!io.rows) {
            if (!VwOpenView(VW_IO_VIEW)) return object;
        } else if (!secondary.rows) {
            target = VW_SECONDARY_IO_VIEW;
            if (!VwOpenView(VW_SECONDARY_IO_VIEW)) return object;
        } else {
            target = VW_SECONDARY_IO_VIEW;
            VwResetView(VW_SECONDARY_IO_VIEW);
        }
        VwDisplayIOConfiguration(cur_list, name.c_str(), target);
        data.mode = 0;
        caller.zoom_mode = 0;
        options_lib(target).zoomed_object = object;
        VwCreateWorkloadOptionMenu(options_area(target));
        options_set_window_title(target, (target == VW_IO_VIEW ? "I/O Configuration - " : "Secondary I/O Configuration - ") + name);
        options_raise(target);
    }
    return object;
}

// client_data points to the menu code. A null one becomes -1 and, when the widget belongs to a
// view, ends in the default case as an invalid scope.
void VwOptionCb(Widget w, XtPointer client_data, XtPointer) {
    const int code = client_data ? *static_cast<const int *>(client_data) : -1;
    if (code == 31) {
        options_save_configuration(w);
        return;
    }
    // Every other entry lets go of the selection first.
    VwSelectionRemoveCb(w);
    const int view = w ? VwReturnNetLibId(w) : 0;
    if (view < 1 || view > VW_VIEWS) return;
    VwDrawLib &lib = options_lib(view);
    switch (code) {
    case 1: case 25: case 26: case 27:
        // Beside the view where it stands now.
        options_place_library(view);
        if (Widget form = options_library_form(view)) XtManageChild(form);
        if (Widget shell = options_library_shell(view)) {
            // Realized before drawing, since VwDrawLibrary needs a window to draw in, and mapped
            // last.
            if (!XtIsRealized(shell)) XtRealizeWidget(shell);
            VwDrawLibrary(&lib);
            XtMapWidget(shell);
        }
        return;
    case 2: return;
    case 3: {
        VwHighlightLibrarySelection(w, nullptr);
        Widget third = w;
        // The window to unmap is found by climbing up to three parents from the button.
        for (int i = 0; i < 3 && third && XtParent(third); ++i) third = XtParent(third);
        if (third && XtIsRealized(third)) XtUnmapWidget(third);
        return;
    }
    case 7: VwRefresh(lib.view_area, lib.rows.get()); return;
    case 13: case 14:
        // After a refusal the scope is back at its earlier setting, so title and library need no
        // update.
        if (!options_scope(view, code)) return;
        VwSetTitle(lib.scope, view);
        VwUpdateLibrary(&lib);
        if (Widget form = options_library_form(view); form && XtIsManaged(form)) VwDrawLibrary(&lib);
        return;
    default: {
        char text[64];
        std::snprintf(text, sizeof text, "Invalid view scope (%d) \n", code);
        LibMessage("FATBUG", text);
    }
    }
}

void VwPopupSoftwareServerWindowCb(Widget w, XtPointer client_data, XtPointer call_data) {
    if (w) LibSetWindow(MxTraceParent(w));
    // At least one class definition of type 7, 8 or 19 is required. An empty or missing list gives
    // no match and ends in the first message.
    bool servers = false;
    for (const CsClassDef *d = cur_list ? cur_list->class_defs : nullptr; d; d = d->Next())
        if (d->class_type == 7 || d->class_type == 8 || d->class_type == 19) servers = true;
    if (!servers) {
        LibMessage("SSERVERS_FIRST");
        return;
    }
    if (!cur_list || !cur_list->nodes) {
        LibMessage("NO_NODES");
        return;
    }
    // The client-server view opens here (no zoom leads to it) with the
    // scenario's software servers; the code then acts on that view.
    VwDrawLib &lib = options_lib(VW_CLIENT_SERVER_VIEW);
    // A view already open keeps its table, and BringUpClientServerWindow is called on it again.
    if (!lib.rows && !VwOpenView(VW_CLIENT_SERVER_VIEW)) return;
    BringUpClientServerWindow(cur_list, lib.rows.get());
    options_raise(VW_CLIENT_SERVER_VIEW);
    VwOptionCb(options_area(VW_CLIENT_SERVER_VIEW), client_data, call_data);
}
