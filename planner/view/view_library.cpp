// The views' icon libraries: which icons a view offers for its scope, their
// cells (five to a column), showing and hiding their buttons, and the
// selection of an icon that starts the placing of a new object.
#include <X11/cursorfont.h>

#include <cstring>
#include <string_view>

#include "mx_lib.h"
#include "pl_shell.h"
#include "view_private.h"

namespace {

// The name is the key under which an icon is found again; the kind is given to it when it is first
// placed.
struct LibraryIcon {
    const char *name;
    int kind;
};

// The order of the entries is the order of the cells, as each placed icon takes the next one.
constexpr LibraryIcon library_network[] = {{"mf", VW_MAINFRAME},   {"dside", VW_WORKSTATION},
                                           {"dtop", VW_PC},         {"pcgroup", VW_PC_GROUP},
                                           {"ethernet", VW_LIBRARY_ETHERNET}, {"tokenring", VW_TOKEN_RING},
                                           {"fddi", VW_FDDI},       {"b/router", VW_BROUTER},
                                           {"wan", VW_WAN}};
constexpr LibraryIcon library_systems[] = {{"hs", VW_HSC},   {"ci", VW_CI}, {"dssi", VW_DSSI}, {"scsi", VW_SCSI},
                                           {"fc", VW_FC},    {"sm", VW_GSMI}, {"mc", VW_MC}};
// The scsi name also stands in library_systems, so both scopes use the same icon object.
constexpr LibraryIcon library_io[] = {{"scsi", VW_SCSI}, {"disk", VW_DISK}};
constexpr LibraryIcon library_client_server[] = {{"sserver", VW_SSERVER}};

// The library icon last pressed and the view it was pressed in.
VwObject *library_selected = nullptr;
Widget library_selected_widget = nullptr;
int library_selected_view = 0;

// The list must be the one that holds the icon, or its head would keep pointing at an icon that
// has left. Both links are cleared so that the icon can be appended elsewhere.
void library_unlink(VwDrawLib *lib, VwObject *icon, int list) {
    VwObject *&head = lib->icon_lists[static_cast<std::size_t>(list)];
    if (icon->prev) icon->prev->next = icon->next;
    if (icon->next) icon->next->prev = icon->prev;
    if (head == icon) head = icon->next;
    icon->next = icon->prev = nullptr;
}

// Appends the icon to the end of the list.
void library_append(VwDrawLib *lib, VwObject *icon, int list) {
    VwObject *&head = lib->icon_lists[static_cast<std::size_t>(list)];
    icon->next = icon->prev = nullptr;
    if (!head) {
        head = icon;
        return;
    }
    VwObject *last = head;
    while (last->next) last = last->next;
    last->next = icon;
    icon->prev = last;
}

bool library_in_list(const VwDrawLib *lib, const VwObject *icon, int list) {
    for (const VwObject *o = lib->icon_lists[static_cast<std::size_t>(list)]; o; o = o->next)
        if (o == icon) return true;
    return false;
}

void library_place(VwDrawLib *lib, const LibraryIcon &entry) {
    VwObject *icon = VwInsertIconInLibrary(lib, entry.name);
    // Kind 0 marks an icon just made. The kind is set before the pixmap is loaded, because
    // VwLoadPixmap is given nothing but the icon; a reused icon keeps both.
    if (icon && icon->kind == 0) {
        icon->kind = entry.kind;
        VwLoadPixmap(icon);
    }
}

template <std::size_t N>
void library_place_all(VwDrawLib *lib, const LibraryIcon (&entries)[N]) {
    for (const LibraryIcon &entry : entries) library_place(lib, entry);
}

// The cursor of a widget's window, when it has one.
void library_cursor(Widget w, unsigned shape) {
    // A widget has no X window until it is realized, and XDefineCursor needs one.
    if (!w || !XtIsRealized(w)) return;
    Display *dpy = XtDisplay(w);
    XDefineCursor(dpy, XtWindow(w), XCreateFontCursor(dpy, shape));
}

// The drawing areas a selection of view `view` changes the cursor of.
void library_cursor_areas(int view, unsigned shape) {
    // A selection in the network view concerns that view's area alone. One made in another view
    // changes the areas of all views from VW_SYSTEM_VIEW on that hold a row table.
    if (view == VW_NETWORK_VIEW) {
        library_cursor(DrawLib[VW_NETWORK_VIEW].view_area, shape);
        return;
    }
    for (int v = VW_SYSTEM_VIEW; v <= VW_VIEWS; ++v)
        if (DrawLib[static_cast<std::size_t>(v)].rows) library_cursor(DrawLib[static_cast<std::size_t>(v)].view_area, shape);
}

}  // namespace

void VwDefineCursor(Widget w, unsigned shape) { library_cursor(w, shape); }

// Searches all the lists, so an icon that is not on offer at the moment is found too and is not
// made twice.
VwObject *VwFindInLibrary(VwDrawLib *lib, const char *name) {
    if (!lib || !name) return nullptr;
    for (VwObject *list : lib->icon_lists)
        for (VwObject *o = list; o; o = o->next)
            if (o->own_name == name) return o;
    return nullptr;
}

// Moves to the next cell, down the column and then to the top of the next one. From row 0 and
// column 1 with five library rows, the first icon gets row 1, the fifth row 5, and the sixth row 1
// of column 2.
VwObject *VwUpdateRowColGridId(VwDrawLib *lib, VwObject *icon) {
    if (!lib || !icon) return icon;
    if (lib->cell_row == lib->library_rows) {
        lib->cell_row = 1;
        ++lib->cell_column;
    } else {
        ++lib->cell_row;
    }
    icon->row = lib->cell_row;
    icon->column = lib->cell_column;
    return icon;
}

VwObject *VwInsertIconInLibrary(VwDrawLib *lib, const char *name) {
    if (!lib || !name) return nullptr;
    VwObject *icon = VwFindInLibrary(lib, name);
    if (icon) {
        // List 1 holds the icons on offer and list 0 those set aside. An icon already in list 1
        // stays where it is.
        if (library_in_list(lib, icon, 0)) {
            library_unlink(lib, icon, 0);
            library_append(lib, icon, 1);
        }
    } else {
        // The library_icons vector owns the icon, while the lists hold plain pointers. These stay
        // valid when the vector grows, since the objects themselves do not move.
        auto made = std::make_unique<VwObject>();
        icon = made.get();
        icon->own_name = name;
        icon->owns_name = true;
        icon->work_area = lib->view_area;
        icon->activate_cb = VwLibrarySelectionCb;
        lib->library_icons.push_back(std::move(made));
        library_append(lib, icon, 1);
    }
    return VwUpdateRowColGridId(lib, icon);
}

// Changes the lists and cells but no widgets; VwDrawLibrary must follow to bring the screen into
// line.
int VwUpdateLibrary(VwDrawLib *lib) {
    if (!lib) return 0;
    // Row 0 lets the first icon step to row 1.
    lib->cell_row = 0;
    lib->cell_column = 1;
    // Everything is set aside first, and the placing below takes back what the scope needs. Icons
    // are thus reused with their widgets, and the loop ends because each pass removes the head.
    while (VwObject *icon = lib->icon_lists[1]) {
        library_unlink(lib, icon, 1);
        library_append(lib, icon, 0);
    }
    // The scopes are bits and may be combined, in which case their icons follow each other in this
    // order. A scope of 0 offers the client-server icon instead.
    if (lib->scope & VW_SCOPE_NETWORK) library_place_all(lib, library_network);
    if (lib->scope & VW_SCOPE_SYSTEMS) library_place_all(lib, library_systems);
    if (lib->scope & VW_SCOPE_IO) library_place_all(lib, library_io);
    if (lib->scope == 0) library_place_all(lib, library_client_server);
    return 0;
}

int VwDrawLibrary(VwDrawLib *lib) {
    if (!lib || !lib->library_area) return 0;
    // Icons set aside are hidden before the others are shown, so that they free their cells first.
    for (VwObject *o = lib->icon_lists[0]; o; o = o->next) {
        if (!o->shown) continue;
        for (Widget w : {o->icon, o->label})
            if (w) XtUnmanageChild(w);
        XmUpdateDisplay(lib->library_area);
        o->shown = 0;
    }
    for (VwObject *o = lib->icon_lists[1]; o; o = o->next) {
        // Cells are 70 pixels apart with a margin of 10: row 1, column 1 lies at 10, 10, and row
        // 2, column 3 at x 150, y 80.
        const int x = 70 * o->column - 60, y = 70 * o->row - 60;
        if (o->icon) {
            Position at_x = 0, at_y = 0;
            XtVaGetValues(o->icon, XmNx, &at_x, XmNy, &at_y, nullptr);
            // The icon's cell has changed. It is hidden while it moves, and shown is cleared so
            // that the block below manages it again at its new place.
            if (at_x != x || at_y != y) {
                XtUnmanageChild(o->icon);
                if (o->label) XtUnmanageChild(o->label);
                o->x = x;
                o->y = y;
                o->x2 = x + o->width;
                o->y2 = y + o->height;
                XtVaSetValues(o->icon, XmNx, x, XmNy, y, nullptr);
                VwUpdateLabels(o);
                o->shown = 0;
            }
            if (!o->shown) {
                XtManageChild(o->icon);
                if (o->label) XtManageChild(o->label);
                XmUpdateDisplay(lib->library_area);
                o->shown = 1;
            }
        } else {
            // The position is set before VwCreateIcon, which receives it through the object.
            o->x = x;
            o->y = y;
            o->x2 = x + o->width;
            o->y2 = y + o->height;
            o->icon = VwCreateIcon(lib->library_area, o);
            // The icon travels as client data, which VwLibrarySelectionCb casts back to a
            // VwObject.
            if (o->icon) XtAddCallback(o->icon, XmNactivateCallback, o->activate_cb, o);
            o->shown = 1;
        }
    }
    return 1;
}

// With an icon it starts a selection; with null it ends the current one, restoring the arrow
// cursors, cancelling the placement and setting the mode back to 0.
Widget VwHighlightLibrarySelection(Widget w, VwObject *icon) {
    VwObject *before = library_selected;
    if (icon) {
        library_selected_widget = w;
        library_selected_view = w ? VwReturnNetLibId(w) : 0;
        library_cursor(w, XC_hand1);
        library_cursor_areas(library_selected_view, XC_hand1);
        data.mode = 30;
    } else {
        if (!library_selected_widget) library_selected_widget = w;
        library_cursor(component[0].widget, XC_top_left_arrow);
        library_cursor(library_selected_widget, XC_top_left_arrow);
        // Uses the view remembered from the start of the selection, so the same areas get their
        // arrow back even if w belongs to another view.
        library_cursor_areas(library_selected_view, XC_top_left_arrow);
        VwCancelPlacement();
        data.drawing = 1;
        data.mode = 0;
    }
    // The old label is toggled before the new one, so picking the same icon again toggles its
    // label twice.
    if (before && before->label) MxToggleBackground(before->label);
    library_selected = icon;
    if (icon && icon->label) MxToggleBackground(icon->label);
    return w;
}

VwObject *VwLibrarySelection() { return library_selected; }

void VwLibrarySelectionCb(Widget w, XtPointer client_data, XtPointer) {
    auto *icon = static_cast<VwObject *>(client_data);
    if (!icon) return;
    // Comes first so that the mode, the cursors and the selection are set by the time the work
    // area is entered.
    VwHighlightLibrarySelection(w, icon);
    VwDrawInWorkArea(icon);
}
