// The pointer in a view's drawing area: placing a new object picked in the
// icon library (an outline for icons, a rubber band for bus lines and
// channels, an ellipse for rings), clicking objects to select them or to
// open their statistics, dragging them to other cells, stretching bars and
// rings by an end, and the view's popup menu.
#include <X11/cursorfont.h>
#include <Xm/PushB.h>
#include <Xm/RowColumn.h>
#include <Xm/Separator.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "lib_message.h"
#include "lib_root.h"
#include "lib_settings.h"
#include "cs_session.h"
#include "mx_lib.h"
#include "pl_shell.h"
#include "view_private.h"

// Turns pointer events in a drawing area into changes of its row table, grid map and widgets. A
// placement holds its object in placing, tracks it with three handlers on the area and at the
// release gives it to the table or drops it. Objects already placed carry their own handlers for
// clicking, moving and stretching. data.mode keeps these apart: 0 is idle, 4 a move, 8 a stretch
// and 30 a placement. The outlines are drawn with exclusive-or, so the same outline has to be
// drawn a second time to erase it. The popup menu works on the selection that clicks build up.
std::array<std::array<VwMenuItem, VW_MENU_ITEMS>, VW_VIEWS + 1> menu_items{};
// The menu code for a refresh. menu_refresh passes its address to VwOptionCb, which reads the int
// behind client_data, so it needs to be a variable.
int refreshvalue = 7;

namespace {

// What the pointer did last on an object.
struct Interaction {
    // Where button 1 went down, in the object widget's own coordinates. VwButtonReleaseCb compares
    // it with the release to tell a click from a drag.
    int pressed_x = 0, pressed_y = 0;
    // The last button pressed on an object, 0 once the press has been dealt with.
    unsigned pressed_button = 0;
    // The time of a click that a second one would make a double click; none
    // after a double click or a forgotten press. The server's times count
    // from its host's start, so no value of them can stand for "none".
    std::optional<Time> last_click_time;
    // 1 while no move is under way. The first motion event clears it, and pointer_end_move sets it
    // again.
    int move_ready = 1;
    // The same for a stretch, set again by VwResizeCb.
    int resize_ready = 1;
    GC move_gc = nullptr;
    // The object's place when the move began. The offsets of the drag are added to it, so rounding
    // or lost events do not add up.
    int move_x = 0, move_y = 0;
    // Offset of the pointer since the stretch began. Both at 0 is taken to mean that no outline is
    // on the screen.
    int stretch_dx = 0, stretch_dy = 0;
    // The bar's left, top, right and bottom at the start of the stretch.
    int stretch_box[4] = {};
};
// One record is enough for the views together, as a display has one pointer in use at a time.
Interaction ix;

// The placement in progress: its object (not yet in any view) and the
// handlers installed on `data.event_area`.
std::unique_ptr<VwObject> placing;
// Kept as a set, because Xt removes a handler just when it is named again with the same procedure
// and data.
struct PlacementHandlers {
    XtEventHandler press, motion, release;
};
// A null press member means that no placement handlers are installed.
PlacementHandlers installed{};

// Decides which handlers track a placement and how its release is turned into a box.
enum class Shape { none, icon, bus, channel, ring };

// A kind missing here gives none, and VwDrawInWorkArea then refuses to place it. The bus, channel
// and ring kinds are the same ones that pointer_stretchable lists, so a new bar kind belongs in
// both.
Shape pointer_shape(int kind) {
    switch (kind) {
    case 1: case 2: case 3: case 9: case 10: case 11: case 12: case 13: case 14: case 19: case 22:
    case 15: case 16: return Shape::icon;
    case 4: case 5: case 6: case 7: case 17: case 21: case 23: case 26: case 27: case 28: return Shape::bus;
    case 18: return Shape::channel;
    case 8: case 25: return Shape::ring;
    default: return Shape::none;
    }
}

int pointer_view_of(Widget area) { return area ? VwReturnNetLibId(area) : 0; }

// Null for an id outside 1 to VW_VIEWS, including the 0 that pointer_view_of gives for a null
// area.
VwDrawLib *pointer_lib(int view) {
    return view >= 1 && view <= VW_VIEWS ? &DrawLib[static_cast<std::size_t>(view)] : nullptr;
}

void pointer_remove_handlers() {
    // The masks and the &data argument repeat those of pointer_install. Clearing installed makes a
    // second call harmless.
    if (!data.event_area || !installed.press) return;
    XtRemoveEventHandler(data.event_area, ButtonPressMask, False, installed.press, &data);
    XtRemoveEventHandler(data.event_area, Button1MotionMask, False, installed.motion, &data);
    XtRemoveEventHandler(data.event_area, ButtonReleaseMask, False, installed.release, &data);
    installed = {};
}

void pointer_install(Widget area, PlacementHandlers handlers) {
    // Handlers of an unfinished placement, perhaps in another view's area, go first. Otherwise
    // both would answer the next press.
    pointer_remove_handlers();
    data.event_area = area;
    installed = handlers;
    XtAddEventHandler(area, ButtonPressMask, False, handlers.press, &data);
    XtAddEventHandler(area, Button1MotionMask, False, handlers.motion, &data);
    XtAddEventHandler(area, ButtonReleaseMask, False, handlers.release, &data);
}

void pointer_band(Widget w, int x1, int y1, int x2, int y2) {
    // The parameters are copies, so ordering them for the drawing leaves the drag's own corners in
    // data as they are. The first one must stay at the press point.
    VwCheckPoints(&x1, &y1, &x2, &y2);
    VwDrawRectangle(w, data.xor_gc, x1, y1, x2, y2);
}

// The ellipse of a ring being drawn over the band (corners ordered).
void pointer_ellipse(Widget w, int x1, int y1, int x2, int y2) {
    if (!VwCanDraw(w) || !data.xor_gc) return;
    VwCheckPoints(&x1, &y1, &x2, &y2);
    // X measures arcs in 64ths of a degree, so 360 * 64 is the full ellipse. Width and height are
    // kept at 1 or more for a band that has just begun.
    XDrawArc(XtDisplay(w), XtWindow(w), data.xor_gc, x1, y1, static_cast<unsigned>(std::max(x2 - x1, 1)),
             static_cast<unsigned>(std::max(y2 - y1, 1)), 0, 360 * 64);
}

// Puts the object into row r of the table at column c (the placement's
// own cell, whatever band the row holds).
bool pointer_insert(VwObject *object, VwRowTable *table, int row, int column) {
    // Refuses a row outside 1 to VW_LAST_ROW and a name the table already holds. Nothing has been
    // changed at that point, so the caller can simply drop the object.
    if (!table || row < 1 || row > VW_LAST_ROW || FindRecord(object->Name(), table)) return false;
    // The object goes to the end of the row's chain, so its own link has to be null before it
    // becomes the tail.
    object->next = nullptr;
    VwObject **tail = &table->rows[static_cast<std::size_t>(row)];
    while (*tail) tail = &(*tail)->next;
    *tail = object;
    object->row = row;
    object->column = column;
    return true;
}

// A new object named for the view: the library icon's name made unique.
void pointer_name(VwObject *object, int view) {
    // own_name comes from the library icon and serves as the base. The name has to be unique in
    // the view before pointer_insert runs, since that refuses duplicates.
    object->own_name = VwNewObjectName(object->kind, object->own_name.c_str(), pointer_lib(view));
}

// The end of every placement: the arrow again, no mode, no handlers. A
// placed object's statistics open when the settings ask for it.
void pointer_end_placement(Widget area, VwObject *placed) {
    VwDefineCursor(area, XC_top_left_arrow);
    VwDefineCursor(component[0].widget, XC_top_left_arrow);
    data.mode = 0;
    // The handlers go and active_object is cleared before placing is reset, so nothing is left
    // pointing at a dropped object.
    pointer_remove_handlers();
    data.active_object = nullptr;
    placing.reset();   // nothing when the object was placed (released to its view)
    if (!placed) return;
    VwHighlightLibrarySelection(area, nullptr);
    // A channel's window opens whatever the setting says; for the other kinds CpVshowStatsAfterAdd
    // decides.
    if (placed->kind == VW_CHANNEL) {
        VwDisplayObjectInfo(placed, placed->model, placed->kind);
        return;
    }
    report_model_ok = 0;
    if (CpVshowStatsAfterAdd) {
        MxStartWatchCursor(area);
        VwDisplayObjectInfo(placed, placed->model, placed->kind);
        MxStopWatchCursor(area);
    }
}

// The object's place: its rectangle, size, row and column.
void pointer_set_box(VwObject *o, int x, int y, int x2, int y2, int row, int column) {
    // Sets both forms of the rectangle together, corners and size. Moving and stretching rely on
    // x2 = x + width and y2 = y + height.
    o->x = x;
    o->y = y;
    o->x2 = x2;
    o->y2 = y2;
    o->width = x2 - x;
    o->height = y2 - y;
    o->row = row;
    o->column = column;
}

// Takes an object that failed to be made out of its row again.
void pointer_unplace(VwObject *object, VwRowTable *table) {
    // Needed because pointer_finish frees an object that failed, and the table must not keep a
    // pointer to it. The cell is cleared just for icons and just if the object was really in the
    // row.
    if (VwUnlinkObject(object, table) && VwObjMode(object->kind) == VW_MODE_ICON)
        VwUpdateGridMapEntry(0, object->row, object->column, table);
}

// Enters the placed object into the row table, the model and the view.
int pointer_commit(Widget area, VwObject *object, int view, bool mark) {
    // The table comes first, then the model, then the grid and the drawing. Returns 1 when the
    // object is in the view; on 0 it is in no row and still belongs to placing.
    VwDrawLib *lib = pointer_lib(view);
    VwRowTable *table = lib ? lib->rows.get() : nullptr;
    if (!pointer_insert(object, table, object->row, object->column)) return 0;
    if (!VwAddDataObject(object, lib)) {
        pointer_unplace(object, table);
        return 0;
    }
    // VwProcessEndRec alone asks for the mark, as an icon takes one cell. Bars and channels leave
    // the grid free.
    if (mark) VwUpdateGridMapEntry(1, object->row, object->column, table);
    // A ring takes the cells from its column up to, but not including, the one its right edge lies
    // in. If the pitch were 100, column 2 with x2 at 525 would mark cells 2, 3 and 4.
    if (object->kind == VW_FDDI || object->kind == VW_TOKEN_RING)
        for (int c = object->column; c < object->x2 / VW_COLUMN_PITCH; ++c)
            VwUpdateGridMapEntry(1, object->row, c, table);
    object->ring_first_cell = object->column;
    VwDrawcfgObjects(area, object->row, table);
    return 1;
}

// Ends a placement after the release: places the object or drops it.
void pointer_finish(Widget area, int (*place)(Widget, VwDrawState *, int)) {
    const int view = pointer_view_of(area);
    // placing keeps ownership while the place function runs. That function finds the object
    // through data.active_object, which is why the slot is set again here.
    VwObject *object = placing.get();
    data.active_object = object;   // a click on an object meanwhile took the slot
    if (object && place(area, &data, view) == 1) {
        // Has to come before pointer_end_placement, which resets placing and would free an object
        // that the table now holds.
        placing.release();   // the view holds it now
        pointer_end_placement(area, object);
        return;
    }
    pointer_end_placement(area, nullptr);
}

// Asked at the release, not when the icon was picked, so it reflects the model as it is at that
// moment.
bool pointer_may_add() { return placing && VwCanAddDataObject(); }

int pointer_abs(int v) { return v < 0 ? -v : v; }

VwRowTable *pointer_table(const VwObject *object) { return VwTableOf(object); }

// Marks or clears the cells an icon or ring takes in its row.
void pointer_cells(VwObject *o, int set, VwRowTable *table) {
    const int mode = VwObjMode(o->kind);
    if (mode == VW_MODE_RING) {
        // The same range as in pointer_commit, since column * pitch + 25 + width is the ring's
        // right edge. pointer_end_move clears it with the old column and sets it with the new one.
        for (int c = o->column; c < (o->column * VW_COLUMN_PITCH + 25 + o->width) / VW_COLUMN_PITCH; ++c)
            VwUpdateGridMapEntry(set, o->row, c, table);
    } else if (mode == VW_MODE_ICON) {
        VwUpdateGridMapEntry(set, o->row, o->column, table);
    }
}

// The outline context of the button's colours (shared by Xt, kept).
GC pointer_move_gc(Widget button) {
    // With a null button the context of the previous move or stretch is returned.
    if (button) ix.move_gc = VwCreateXORGC(button, 1);
    return ix.move_gc;
}

// Whether VwResizeMotionCb may change the object's length. Icons have a fixed size and are
// refused.
bool pointer_stretchable(int kind) {
    switch (kind) {
    case 4: case 5: case 6: case 7: case 8: case 17: case 18: case 21: case 23: case 25: case 26: case 27: case 28:
        return true;
    default: return false;
    }
}

// The feedback of a stretch: the outline of the bar's new extent.
void pointer_stretch_feedback(VwObject *o) {
    if (!o->icon) return;
    // Works on ordered copies, because a bar pulled past its other end has its corners crossed
    // until VwResizeCb puts them right. The coordinates belong to the drawing area, so the outline
    // goes on the icon's parent.
    int x1 = o->x, y1 = o->y, x2 = o->x2, y2 = o->y2;
    VwCheckPoints(&x1, &y1, &x2, &y2);
    VwDrawRectangle(XtParent(o->icon), ix.move_gc, x1, y1, std::max(x2, x1 + 1), std::max(y2, y1 + 1));
}

// The four tests use the point where the stretch began, measured inside the widget, and not the
// present pointer. With a width of 200 and a slack of 4, a start at 197 is at the right end, as 3
// lies within the slack.
bool pointer_at_left(const VwObject *o) { return pointer_abs(o->press_x) <= VW_CLICK_SLACK; }
bool pointer_at_right(const VwObject *o) { return pointer_abs(o->press_x - o->width) <= VW_CLICK_SLACK; }
bool pointer_at_top(const VwObject *o) { return pointer_abs(o->press_y) <= VW_CLICK_SLACK; }
bool pointer_at_bottom(const VwObject *o) { return pointer_abs(o->press_y - o->height) <= VW_CLICK_SLACK; }
// Whether the stretch grabbed an end of the bar.
bool pointer_grabbed_end(const VwObject *o) {
    // The longer side tells which ends count: left and right for a wide bar, top and bottom
    // otherwise, also when both sides are equal.
    if (o->width > o->height) return pointer_at_left(o) || pointer_at_right(o);
    return pointer_at_top(o) || pointer_at_bottom(o);
}

// Adds or removes handlers that VwAddMoveHandler gave the object. A move takes the press and
// stretch handlers away while it lasts, a stretch the press and move handlers, so one drag is not
// handled twice. The release handler stays, as it ends both.
void pointer_object_handlers(Widget w, VwObject *o, bool press, bool move, bool stretch, bool add) {
    const auto apply = [&](EventMask mask, XtEventHandler handler) {
        if (add)
            XtAddEventHandler(w, mask, False, handler, o);
        else
            XtRemoveEventHandler(w, mask, False, handler, o);
    };
    // The masks have to match those in VwAddMoveHandler, or a part of the handler's mask would
    // remain installed.
    if (press) apply(ButtonPressMask, VwButtonPressCb);
    if (move) apply(Button1MotionMask, VwMoveIconCb);
    if (stretch) apply(Button1MotionMask | Button2MotionMask, VwResizeMotionCb);
}

}  // namespace

// ------------------------------------------------------------- placement

void VwCancelPlacement() {
    // Drops the waiting object without placing it. active_object is cleared just when it points to
    // that object, since a click may have put a different one there. The mode and the cursors are
    // left to the caller.
    pointer_remove_handlers();
    if (placing && data.active_object == placing.get()) data.active_object = nullptr;
    placing.reset();
}

void VwDrawRectangle(Widget w, GC gc, int x1, int y1, int x2, int y2) {
    if (!VwCanDraw(w) || !gc) return;
    // A negative difference would turn into a huge size when made unsigned, so it is held at 0.
    XDrawRectangle(XtDisplay(w), XtWindow(w), gc, x1, y1, static_cast<unsigned>(std::max(x2 - x1, 0)),
                   static_cast<unsigned>(std::max(y2 - y1, 0)));
}

// Starts a placement for a library icon and returns that icon. The new object is a separate one of
// the same kind, and it enters no table until the button is released.
VwObject *VwDrawInWorkArea(VwObject *icon) {
    if (!icon) return icon;
    Widget area = icon->work_area;
    if (area) LibSetWindow(MxTraceParent(area));
    VwDefineCursor(component[0].widget, XC_hand1);
    // While the mode is not 0, the move and stretch handlers of objects already in the view do not
    // start anything.
    data.mode = 30;
    const Shape shape = pointer_shape(icon->kind);
    if (shape == Shape::none) {
        LibMessage("FATBUG", "Unknown view object");
        return icon;
    }
    // Also frees the object of an earlier placement that was never finished.
    placing.reset(VwCreateObject(icon->kind, icon->own_name.c_str()));
    VwObject *object = placing.get();
    if (shape == Shape::icon) {
        // A brouter or bridge takes the common abdbg_pixmap when there is one, and the library
        // icon's own pixmap if not.
        object->pixmap = icon->kind == VW_BROUTER || icon->kind == VW_BRIDGE ? (abdbg_pixmap ? abdbg_pixmap : icon->pixmap)
                                                                             : icon->pixmap;
        object->icon_margin = icon->icon_margin;
        // The hot spot is the distance from the outline's top left to the pointer; x2 and y2 serve
        // for now as the distance from the pointer to its bottom right. The outline is thus 40 by
        // 40 with the pointer in the middle.
        data.hot_x = data.hot_y = 20;
        object->x2 = object->y2 = 20;
    }
    data.active_object = object;
    if (!area) return icon;
    switch (shape) {
    case Shape::icon: pointer_install(area, {VwCreateRecCb, VwTrackRecCb, VwEndRecCb}); break;
    case Shape::bus: pointer_install(area, {VwStartRubberbandRecCb, VwTrackRubberbandRecCb, VwEndRubberbandRecCb}); break;
    case Shape::channel:
        // Drawn like a bus, but with a release of its own, because a channel stands upright.
        pointer_install(area, {VwStartRubberbandRecCb, VwTrackRubberbandRecCb, VwEndRubberbandChannelCb});
        break;
    case Shape::ring: pointer_install(area, {VwStartTrBandCb, VwTrackTrBandCb, VwEndTrBandCb}); break;
    case Shape::none: break;
    }
    return icon;
}

void VwCreateRecCb(Widget w, XtPointer, XEvent *event, Boolean *) {
    if (!event || event->type != ButtonPress || event->xbutton.button != Button1 || !placing) return;
    // With the offsets of 20 set at the start, a press at (300, 200) draws the outline from (280,
    // 180) to (320, 220).
    data.x1 = event->xbutton.x - data.hot_x;
    data.y1 = event->xbutton.y - data.hot_y;
    data.x2 = placing->x2 + event->xbutton.x;
    data.y2 = placing->y2 + event->xbutton.y;
    VwDrawRectangle(w, data.xor_gc, data.x1, data.y1, data.x2, data.y2);
}

void VwTrackRecCb(Widget w, XtPointer, XEvent *event, Boolean *) {
    if (!event || event->type != MotionNotify || !placing) return;
    // Erases the old outline first, with the corners it was drawn with. The size is taken from
    // those corners and carried along, so just the position follows the pointer.
    VwDrawRectangle(w, data.xor_gc, data.x1, data.y1, data.x2, data.y2);
    const int width = data.x2 - data.x1, height = data.y2 - data.y1;
    data.x1 = event->xmotion.x - data.hot_x;
    data.y1 = event->xmotion.y - data.hot_y;
    data.x2 = data.x1 + width;
    data.y2 = data.y1 + height;
    VwDrawRectangle(w, data.xor_gc, data.x1, data.y1, data.x2, data.y2);
}

void VwEndRecCb(Widget w, XtPointer, XEvent *event, Boolean *) {
    if (!event || event->type != ButtonRelease || event->xbutton.button != Button1) return;
    if (!pointer_may_add()) {
        pointer_end_placement(w, nullptr);
        return;
    }
    VwDrawRectangle(w, data.xor_gc, data.x1, data.y1, data.x2, data.y2);
    // Named after the erasing and before VwProcessEndRec, which enters the object in the table by
    // its name.
    pointer_name(placing.get(), pointer_view_of(w));
    pointer_finish(w, VwProcessEndRec);
}

int VwProcessEndRec(Widget area, VwDrawState *state, int view) {
    VwObject *o = state ? state->active_object : nullptr;
    VwDrawLib *lib = pointer_lib(view);
    if (!o || !lib || !lib->rows) return 0;
    // The cell is that of the outline's top left corner; columns count from 0 and rows from 1. If
    // the pitches were 100 and 80, a corner at (280, 180) would give column 2 and row 3, and the
    // icon would stand at (225, 170).
    int c = std::max(state->x1, 0) / VW_COLUMN_PITCH, r = std::max(state->y1, 0) / VW_ROW_PITCH + 1;
    // If that cell does not suit, VwGetBestGrid may move r and c to another one. If it finds none,
    // the 0 makes pointer_finish drop the object.
    if (!VwCheckGridMapEntry(o, r, c, lib->rows.get()) && !VwGetBestGrid(o, &r, &c, lib->rows.get())) return 0;
    const int x = c * VW_COLUMN_PITCH + 25, y = (r - 1) * VW_ROW_PITCH + 10;
    pointer_set_box(o, x, y, x + VW_ICON_SIZE, y + VW_ICON_SIZE, r, c);
    return pointer_commit(area, o, view, true);
}

namespace {

using BandDraw = void (*)(Widget, int, int, int, int);

// A band's press: both corners at the pointer. Its motion: the second
// corner follows the pointer (the first stays at the press).
void pointer_band_press(Widget w, XEvent *event, BandDraw draw) {
    // The first drawing here is the one that the next motion event erases, so press and motion
    // have to be given the same draw function.
    if (!event || event->type != ButtonPress || event->xbutton.button != Button1 || !placing) return;
    data.x1 = data.x2 = event->xbutton.x;
    data.y1 = data.y2 = event->xbutton.y;
    draw(w, data.x1, data.y1, data.x2, data.y2);
}

void pointer_band_track(Widget w, XEvent *event, BandDraw draw) {
    if (!event || event->type != MotionNotify || !placing) return;
    // The old band is erased before the corner changes, and the new one drawn after it.
    draw(w, data.x1, data.y1, data.x2, data.y2);
    data.x2 = event->xmotion.x;
    data.y2 = event->xmotion.y;
    draw(w, data.x1, data.y1, data.x2, data.y2);
}

}  // namespace

void VwStartRubberbandRecCb(Widget w, XtPointer, XEvent *event, Boolean *) { pointer_band_press(w, event, pointer_band); }

void VwTrackRubberbandRecCb(Widget w, XtPointer, XEvent *event, Boolean *) { pointer_band_track(w, event, pointer_band); }

namespace {

// The release of a rubber band: the band erased, its corners ordered.
bool pointer_end_band(Widget w, XEvent *event) {
    if (!event || event->type != ButtonRelease || event->xbutton.button != Button1) return false;
    // The band is erased at its last drawn corners, before the release point replaces the second
    // one. Ordering comes last, so the place functions find x1, y1 at the top left whichever way
    // the band was dragged.
    pointer_band(w, data.x1, data.y1, data.x2, data.y2);
    data.x2 = event->xbutton.x;
    data.y2 = event->xbutton.y;
    VwCheckPoints(&data.x1, &data.y1, &data.x2, &data.y2);
    return true;
}

}  // namespace

void VwEndRubberbandRecCb(Widget w, XtPointer, XEvent *event, Boolean *) {
    if (!event || event->type != ButtonRelease || event->xbutton.button != Button1) return;
    if (!pointer_may_add()) {
        // Erased here just on the way out: in the other case pointer_end_band does it, and drawing
        // the band once more would bring it back.
        pointer_band(w, data.x1, data.y1, data.x2, data.y2);
        pointer_end_placement(w, nullptr);
        return;
    }
    pointer_end_band(w, event);
    pointer_name(placing.get(), pointer_view_of(w));
    pointer_finish(w, VwProcessEndRubberbandRec);
}

int VwProcessEndRubberbandRec(Widget area, VwDrawState *state, int view) {
    VwObject *o = state ? state->active_object : nullptr;
    if (!o) return 0;
    // The bar starts 25 into its column, and its right end is rounded up to a multiple of the
    // pitch. If the pitch were 100, a drag from 130 to 410 would give column 1, x1 at 125, an end
    // of 405 raised to 500, and a length of 375. A click without a drag still gives a bar, from
    // 125 to 200.
    const int c = std::max(state->x1, 0) / VW_COLUMN_PITCH, r = std::max(state->y1, 0) / VW_ROW_PITCH + 1;
    int length = state->x2 - state->x1;
    state->x1 = c * VW_COLUMN_PITCH + 25;
    state->x2 = state->x1 + length;
    if (state->x2 % VW_COLUMN_PITCH) state->x2 += VW_COLUMN_PITCH - state->x2 % VW_COLUMN_PITCH;
    length = state->x2 - state->x1;
    // A band that reaches the row's lower border is put 10 above that border; one that starts in
    // the top 10 is put 10 below the upper border. Anything between keeps its height on the
    // screen.
    if (state->y2 >= r * VW_ROW_PITCH) {
        state->y1 = r * VW_ROW_PITCH - 10;
        state->y2 = state->y1 + VW_BAR_THICKNESS;
    } else if (state->y1 <= (r - 1) * VW_ROW_PITCH + 10) {
        state->y1 = (r - 1) * VW_ROW_PITCH + 10;
        state->y2 = state->y1 + VW_BAR_THICKNESS;
    }
    pointer_set_box(o, state->x1, state->y1, state->x1 + length, state->y1 + VW_BAR_THICKNESS, r, c);
    return pointer_commit(area, o, view, false);
}

void VwEndRubberbandChannelCb(Widget w, XtPointer, XEvent *event, Boolean *) {
    // pointer_end_band is called first so the band is erased even when nothing is being placed. It
    // returns false for events other than a release of button 1, and those must not end the
    // placement.
    if (!pointer_end_band(w, event) || !placing) {
        if (event && event->type == ButtonRelease && event->xbutton.button == Button1) pointer_end_placement(w, nullptr);
        return;
    }
    pointer_name(placing.get(), pointer_view_of(w));
    pointer_finish(w, VwProcessEndChannelRec);
}

int VwProcessEndChannelRec(Widget area, VwDrawState *state, int view) {
    VwObject *o = state ? state->active_object : nullptr;
    if (!o) return 0;
    // Height follows the drag but is at least that of an icon, so a plain click still gives a
    // usable channel.
    int height = state->y2 - state->y1;
    if (height < VW_ICON_SIZE) {
        height = VW_ICON_SIZE;
        state->y2 = state->y1 + height;
    }
    const int c = std::max(state->x1, 0) / VW_COLUMN_PITCH;
    // The width is fixed at 10, from 25 to 35 within the column. The top stays where it was drawn
    // and is not moved to the row's edge.
    pointer_set_box(o, c * VW_COLUMN_PITCH + 25, state->y1, c * VW_COLUMN_PITCH + 35, state->y1 + height,
                    std::max(state->y1, 0) / VW_ROW_PITCH + 1, c);
    return pointer_commit(area, o, view, false);
}

// The ring uses the common band code with an ellipse in place of a rectangle, so the same corners
// in data are used.
void VwStartTrBandCb(Widget w, XtPointer, XEvent *event, Boolean *) { pointer_band_press(w, event, pointer_ellipse); }

void VwTrackTrBandCb(Widget w, XtPointer, XEvent *event, Boolean *) { pointer_band_track(w, event, pointer_ellipse); }

void VwEndTrBandCb(Widget w, XtPointer, XEvent *event, Boolean *) {
    if (!event || event->type != ButtonRelease || event->xbutton.button != Button1) return;
    // Erased before the allowed-to-add test, so both ways out leave the screen without the band.
    pointer_ellipse(w, data.x1, data.y1, data.x2, data.y2);
    data.x2 = event->xbutton.x;
    data.y2 = event->xbutton.y;
    VwCheckPoints(&data.x1, &data.y1, &data.x2, &data.y2);
    if (!pointer_may_add()) {
        pointer_end_placement(w, nullptr);
        return;
    }
    pointer_name(placing.get(), pointer_view_of(w));
    pointer_finish(w, VwProcessEndRingRec);
}

int VwProcessEndRingRec(Widget area, VwDrawState *state, int view) {
    VwObject *o = state ? state->active_object : nullptr;
    if (!o) return 0;
    const int c = std::max(state->x1, 0) / VW_COLUMN_PITCH, r = std::max(state->y1, 0) / VW_ROW_PITCH + 1;
    // The left edge and the top are moved to the cell, but the right edge stays where the pointer
    // was. If the pitch were 100, a drag from 240 to 470 would give x1 at 225 and a width of 245.
    // Narrower than an icon is widened to one.
    state->x1 = c * VW_COLUMN_PITCH + 25;
    state->y1 = (r - 1) * VW_ROW_PITCH + 10;
    int width = state->x2 - state->x1;
    if (width < VW_ICON_SIZE) {
        width = VW_ICON_SIZE;
        state->x2 = state->x1 + width;
    }
    // The drawn height is not used; a ring gets the fixed thickness.
    state->y2 = state->y1 + VW_BAR_THICKNESS;
    pointer_set_box(o, state->x1, state->y1, state->x2, state->y2, r, c);
    return pointer_commit(area, o, view, false);
}

// ------------------------------------------------------ objects' handlers

Widget VwAddMoveHandler(Widget w, VwObject *object) {
    if (!w || !object) return w;
    XtAddEventHandler(w, ButtonPressMask, False, VwButtonPressCb, object);
    XtAddEventHandler(w, Button1MotionMask, False, VwMoveIconCb, object);
    XtAddEventHandler(w, ButtonReleaseMask, False, VwButtonReleaseCb, object);
    // Two handlers hear button 1 motion. VwMoveIconCb turns a drag with Shift or Control away, and
    // this one wants button 2, or button 1 with both keys, so a drag suits one of them at most.
    XtAddEventHandler(w, Button1MotionMask | Button2MotionMask, False, VwResizeMotionCb, object);
    return w;
}

// Undoes VwAddMoveHandler with the same masks and data, so that no later event reaches the
// handlers with this object. It has to run before the object is freed if the widget lives on.
void VwForgetObject(Widget w, VwObject *object) {
    if (!w || !object) return;
    XtRemoveEventHandler(w, ButtonPressMask, False, VwButtonPressCb, object);
    XtRemoveEventHandler(w, Button1MotionMask, False, VwMoveIconCb, object);
    XtRemoveEventHandler(w, ButtonReleaseMask, False, VwButtonReleaseCb, object);
    XtRemoveEventHandler(w, Button1MotionMask | Button2MotionMask, False, VwResizeMotionCb, object);
    for (const char *list : {XmNexposeCallback, XmNactivateCallback})
        if (XtHasCallbacks(w, list) == XtCallbackHasSome) XtRemoveAllCallbacks(w, list);
}

void VwButtonPressCb(Widget, XtPointer client, XEvent *event, Boolean *) {
    if (!event || event->type != ButtonPress) return;
    // Just button 1 makes the object the active one; without that, the release counts neither as a
    // click nor as the end of a move.
    if (event->xbutton.button == Button1) {
        data.active_object = static_cast<VwObject *>(client);
        ix.pressed_x = event->xbutton.x;
        ix.pressed_y = event->xbutton.y;
    }
    ix.pressed_button = event->xbutton.button;
}

void VwDrawFig(Widget w, const VwObject *o, GC gc) {
    // XDrawRectangle paints one pixel more than the width and height given, so the minus 1 keeps
    // the outline inside the object's box.
    if (o) VwDrawRectangle(w, gc, o->x, o->y, o->x2 - 1, o->y2 - 1);
}

Widget VwUndrawConnectors(Widget w, VwObject *object) {
    if (!object) return w;
    for (VwConnectionElement *e = object->connections; e; e = e->next) {
        if (!e->connection) continue;
        // Drawn from a copy, so the exclusive-or context does not stay in the connection, which is
        // drawn again later with its own.
        VwConnectionObj line = *e->connection;
        line.gc = data.line_xor_gc;
        if (object->icon) VwDrawLine(XtParent(object->icon), &line);
    }
    // Pending exposures are handled now, before the caller starts drawing its outline.
    if (w) XmUpdateDisplay(w);
    return w;
}

void VwMoveIconCb(Widget w, XtPointer client, XEvent *event, Boolean *) {
    auto *o = static_cast<VwObject *>(client);
    if (!o || !event || event->type != MotionNotify) return;
    // With either key held the motion belongs to a stretch or to nothing.
    if (event->xmotion.state & (ShiftMask | ControlMask)) return;
    Widget parent = XtParent(w);
    // The first motion event just sets up the move and draws the outline in place. Mode 0 is
    // required, so a placement or a stretch in progress is not disturbed.
    if (ix.move_ready && data.mode == 0) {
        pointer_move_gc(w);
        data.mode = 4;
        data.active_object = o;
        o->press_x = event->xmotion.x;
        o->press_y = event->xmotion.y;
        ix.move_x = o->x;
        ix.move_y = o->y;
        o->x2 = o->x + o->width;
        o->y2 = o->y + o->height;
        ix.move_ready = 0;
        // The lines would otherwise point at the old place while the outline moves away.
        VwUndrawConnectors(parent, o);
        pointer_object_handlers(w, o, true, false, true, false);
        VwSelectionRemoveCb(parent);
        VwHighlightSelection(parent, o);
        VwDrawFig(parent, o, ix.move_gc);
        return;
    }
    if (data.mode != 4 || data.active_object != o) return;
    VwDrawFig(parent, o, ix.move_gc);
    // The widget itself stays put during the drag, so the event's coordinates keep the same
    // origin. An object that began at 225, gripped at 10 and now at 60, is outlined at 225 + (60 -
    // 10) = 275.
    o->x = ix.move_x + (event->xmotion.x - o->press_x);
    o->y = ix.move_y + (event->xmotion.y - o->press_y);
    o->x2 = o->x + o->width;
    o->y2 = o->y + o->height;
    VwDrawFig(parent, o, ix.move_gc);
}

namespace {

// Ends a move: the object snapped to the cell it was dropped on, or back
// to its own when that cell is taken or off the area.
void pointer_end_move(Widget w, VwObject *o) {
    Widget parent = XtParent(w);
    VwRowTable *table = pointer_table(o);
    // Takes the last outline off the screen, which must happen before x and y are changed.
    VwDrawFig(parent, o, ix.move_gc);
    const int c0 = o->x / VW_COLUMN_PITCH, r0 = o->y / VW_ROW_PITCH + 1;
    // The negative test comes first, because integer division would turn a small negative place
    // into column 0. On refusal, the place is rebuilt from the row and column, which still
    // describe the old cell.
    if (o->x < 0 || o->y < 0 || !VwCheckGridMapEntry(o, r0, c0, table)) {
        o->x = o->column * VW_COLUMN_PITCH + 25;
        o->y = (o->row - 1) * VW_ROW_PITCH + 10;
        o->x2 = o->x + o->width;
        o->y2 = o->y + o->height;
    }
    // The old cells are cleared while row and column still name them, and the new ones are set
    // below once both are updated.
    pointer_cells(o, 0, table);
    const int c = o->x / VW_COLUMN_PITCH, r = o->y / VW_ROW_PITCH + 1;
    o->x = c * VW_COLUMN_PITCH + 25;
    o->x2 = o->x + o->width;
    // An object reaching over the row's lower border is set to end on it; one in the top 10 is put
    // 10 below the upper border. If the pitch were 80, a height of 50 at y 45 in row 1 would reach
    // 95 and be moved to 30.
    if (o->y2 >= r * VW_ROW_PITCH)
        o->y = r * VW_ROW_PITCH - o->height;
    else if (o->y <= (r - 1) * VW_ROW_PITCH + 10)
        o->y = (r - 1) * VW_ROW_PITCH + 10;
    o->y2 = o->y + o->height;
    o->row = r;
    o->column = c;
    pointer_cells(o, 1, table);
    VwUpdateConnections(parent, o);
    const bool ring = VwObjMode(o->kind) == VW_MODE_RING;
    // A ring's widget sits inside its box. A ring 240 wide and 50 high has it 30 to the right and
    // 10 down.
    XtVaSetValues(w, XmNx, ring ? o->x + o->width / 8 : o->x, XmNy, ring ? o->y + o->height / 5 : o->y, nullptr);
    ix.move_ready = 1;
    VwUpdateLabels(o);
    // Gives back the press and stretch handlers that VwMoveIconCb took away.
    pointer_object_handlers(w, o, true, false, true, true);
    // The view drawn afresh: erasing the old lines by drawing them again
    // leaves stubs where an icon or a label covered them meanwhile.
    VwRefresh(parent, table);
    data.mode = 0;
}

// A click on the object: the selection changes, and a second click within
// the click interval opens the object's statistics.
void pointer_click(Widget w, VwObject *o, const XButtonEvent &release) {
    Widget parent = XtParent(w);
    // Control clears the selection, Shift adds the object to it, and a plain click selects this
    // object alone. The double-click test below runs in all three cases.
    if (release.state & ControlMask)
        VwSelectionRemoveCb(parent);
    else if (release.state & ShiftMask)
        VwHighlightSelection(parent, o);
    else
        VwSelectionOneCb(parent, o, nullptr);
    int interval = 0;
    LibGetResource("Main", "ClickInterval", &interval);
    // X times are in milliseconds. With an interval of 300, clicks at 5000 and 5200 open the
    // statistics. A negative setting counts as 0, so it cannot turn into a huge limit.
    if (!ix.last_click_time || release.time - *ix.last_click_time > static_cast<Time>(std::max(interval, 0))) {
        ix.last_click_time = release.time;
    } else {
        // On a node's edge the adapter of the connection there.
        if (VwConnectionObj *adapter = VwGetAdapter(o, &release))
            DisplayAdapterStatistics(w, o, adapter);
        else
            VwDisplayObjectInfo(o, o->model, o->kind);
        // Forgotten after a double click, so a third quick click starts a new pair and does not
        // open the window again.
        ix.last_click_time.reset();
    }
}

void pointer_forget_press() {
    // A drag must not serve as the first half of a double click.
    ix.last_click_time.reset();
    data.active_object = nullptr;
    ix.pressed_button = 0;
}

}  // namespace

// Ends a move, a stretch or a click, according to the mode. A release further from the press than
// the slack, after a move, goes no further; a shorter one counts as a click as well.
void VwButtonReleaseCb(Widget w, XtPointer client, XEvent *event, Boolean *) {
    auto *o = static_cast<VwObject *>(client);
    if (!o || !event || event->type != ButtonRelease) return;
    const XButtonEvent &release = event->xbutton;
    if (data.mode == 4) {
        if (ix.pressed_button == Button1 && !(release.state & (ShiftMask | ControlMask)) && data.active_object == o)
            pointer_end_move(w, o);
        if (pointer_abs(release.x - ix.pressed_x) > VW_CLICK_SLACK ||
            pointer_abs(release.y - ix.pressed_y) > VW_CLICK_SLACK) {
            pointer_forget_press();
            return;
        }
    } else if (data.mode == 8) {
        // VwResizeCb sets the final box and clears the mode. The labels follow after it because
        // they depend on that box.
        VwResizeCb(w, o, event);
        VwUpdateLabels(o);
        pointer_forget_press();
        return;
    } else if (release.button == Button3) {
        const int view = pointer_view_of(XtParent(w));
        // Button 3 posts the menu, so its release over an object takes a menu still showing down
        // again.
        if (VwDrawLib *lib = pointer_lib(view); lib && lib->popup_menu && XtIsManaged(lib->popup_menu))
            XtUnmanageChild(lib->popup_menu);
        ix.pressed_button = 0;
        return;
    }
    // active_object was set by the press on the same object, so a release whose press was
    // elsewhere does not select.
    if (release.button == Button1 && data.active_object == o) pointer_click(w, o, release);
    data.active_object = nullptr;
    data.mode = 0;
    ix.pressed_button = 0;
}

void VwResizeMotionCb(Widget w, XtPointer client, XEvent *event, Boolean *) {
    auto *o = static_cast<VwObject *>(client);
    if (!o || !event || event->type != MotionNotify || !pointer_stretchable(o->kind)) return;
    const unsigned state = event->xmotion.state;
    const bool button2 = state & Button2Mask;
    const bool chord = (state & Button1Mask) && (state & ShiftMask) && (state & ControlMask);
    if (!button2 && !chord) return;
    // The first motion event fixes the grip point and the starting box. Its zero offsets tell the
    // next event that there is no outline to erase yet.
    if (ix.resize_ready && data.mode == 0) {
        pointer_move_gc(w);
        data.mode = 8;
        data.active_object = o;
        o->press_x = event->xmotion.x;
        o->press_y = event->xmotion.y;
        ix.resize_ready = 0;
        ix.stretch_dx = ix.stretch_dy = 0;
        o->x2 = o->x + o->width;
        o->y2 = o->y + o->height;
        ix.stretch_box[0] = o->x;
        ix.stretch_box[1] = o->y;
        ix.stretch_box[2] = o->x2;
        ix.stretch_box[3] = o->y2;
        pointer_object_handlers(w, o, true, true, false, false);
        VwSelectionRemoveCb(XtParent(w));
        VwHighlightSelection(XtParent(w), o);
        return;
    }
    // A grip in the middle of the bar selects it but changes nothing.
    if (data.mode != 8 || data.active_object != o || !pointer_grabbed_end(o)) return;
    if (ix.stretch_dx || ix.stretch_dy) pointer_stretch_feedback(o);
    ix.stretch_dx = event->xmotion.x - o->press_x;
    ix.stretch_dy = event->xmotion.y - o->press_y;
    if (o->width > o->height) {
        // o->width keeps its old value during the drag, so the grip test gives the same end
        // throughout. For a bar from 100 to 300, an offset of 30 puts a gripped right end at 330,
        // or a gripped left end at 130.
        if (pointer_at_right(o))
            o->x2 = ix.stretch_box[0] + o->width + ix.stretch_dx;
        else
            o->x = ix.stretch_box[2] - o->width + ix.stretch_dx;
    } else {
        if (pointer_at_bottom(o))
            o->y2 = ix.stretch_box[1] + o->height + ix.stretch_dy;
        else
            o->y = ix.stretch_box[3] - o->height + ix.stretch_dy;
    }
    pointer_stretch_feedback(o);
}

Widget VwResizeCb(Widget w, VwObject *o, XEvent *) {
    if (!o) return w;
    Widget parent = XtParent(w);
    if (ix.stretch_dx || ix.stretch_dy) pointer_stretch_feedback(o);
    // Removes the lines drawn to the old box; VwUpdateConnections works out the new ones after the
    // box is final.
    VwUndrawConnectors(parent, o);
    if (pointer_grabbed_end(o)) {
        if (o->width > o->height) {
            // Puts crossed ends in order. A left end pulled to 350 past a right end at 300 gives x
            // 300 and a width of 50. A result under 20 is raised to 20, so the bar can still be
            // gripped.
            const int left = std::min(o->x, o->x2), right = std::max(o->x, o->x2);
            o->x = left;
            o->width = std::max(right - left, 20);
        } else {
            const int top = std::min(o->y, o->y2), bottom = std::max(o->y, o->y2);
            o->y = top;
            o->height = std::max(bottom - top, 20);
        }
        o->x2 = o->x + o->width;
        o->y2 = o->y + o->height;
        XtVaSetValues(w, XmNx, o->x, XmNy, o->y, XmNwidth, o->width, XmNheight, o->height, nullptr);
    } else {
        // No end was gripped, so the corners are simply brought back in line with the unchanged
        // size.
        o->x2 = o->x + o->width;
        o->y2 = o->y + o->height;
    }
    ix.resize_ready = 1;
    // The handlers taken away at the start return, and with resize_ready the object can be moved
    // or stretched again.
    pointer_object_handlers(w, o, true, true, false, true);
    VwUpdateConnections(parent, o);
    VwRefresh(parent, pointer_table(o));
    data.mode = 0;
    return w;
}

// ------------------------------------------------------------ popup menu

namespace {

struct MenuEntry {
    // Null makes the entry a separator.
    const char *label;
    // What VwPostMenuCb greys the entry by: 0 is left alone, 1 needs a single selected object, 2
    // needs exactly two, 3 at least one, and -1 is greyed at each posting.
    int item_class;
    XtCallbackProc callback;
};

void menu_refresh(Widget w, XtPointer menu, XtPointer) {
    // The menu is taken down before the redraw.
    if (menu) XtUnmanageChild(static_cast<Widget>(menu));
    VwOptionCb(w, &refreshvalue, nullptr);
}

// The menu's drawing area (its parent's child the menu was made on).
Widget menu_area(XtPointer menu) {
    Widget area = nullptr;
    // VwCreateMenu stored the area in the menu's user data, so a callback that gets just the menu
    // can find its view.
    if (menu) XtVaGetValues(static_cast<Widget>(menu), XmNuserData, &area, nullptr);
    return area;
}

// The common opening of the selection entries: messages are directed to the view's window, the
// menu is taken down and the area returned, null if no menu was given.
Widget menu_start(XtPointer menu) {
    Widget area = menu_area(menu);
    if (area) LibSetWindow(MxTraceParent(area));
    if (menu) XtUnmanageChild(static_cast<Widget>(menu));
    return area;
}

}  // namespace

Widget VwCreateMenu(Widget area) {
    const int view = pointer_view_of(area);
    VwDrawLib *lib = pointer_lib(view);
    if (!area || !lib) return nullptr;
    // One menu per view. Returning here also keeps the posting handler at the end from being made
    // for a second menu when the view is opened again.
    if (lib->popup_menu) return lib->popup_menu;
    Widget menu = XmCreatePopupMenu(area, const_cast<char *>("menu"), nullptr, 0);
    lib->popup_menu = menu;
    XtVaSetValues(menu, XmNuserData, area, nullptr);
    unsigned char map[8] = {};
    const int buttons = XGetPointerMapping(XtDisplay(area), map, 8);
    // The menu follows the last button of a two or three button pointer; with another count the
    // toolkit's default stays.
    if (buttons == 2)
        XtVaSetValues(menu, XmNwhichButton, 2, nullptr);
    else if (buttons == 3)
        XtVaSetValues(menu, XmNwhichButton, 3, nullptr);
    const bool io = view == VW_IO_VIEW || view == VW_SECONDARY_IO_VIEW;
    // Nine entries with the separators, stored below without a check of the index. VW_MENU_ITEMS
    // has to be at least that many when an entry is added.
    const MenuEntry entries[] = {
        {"Connect", 2, VwSelectionConnectCb}, {nullptr, 0, nullptr}, {"Disconnect", 2, VwSelectionDisconnectCb},
        {nullptr, 0, nullptr},                {"Delete", 3, VwSelectionDeleteCb}, {nullptr, 0, nullptr},
        {"Zoom In", io ? -1 : 1, VwZoominCb}, {nullptr, 0, nullptr}, {"Refresh", 0, menu_refresh},
    };
    auto &items = menu_items[static_cast<std::size_t>(view)];
    std::size_t i = 0;
    for (const MenuEntry &e : entries) {
        Widget item = e.label ? XtVaCreateWidget(e.label, xmPushButtonWidgetClass, menu, XmNwidth, 110, XmNheight, 5,
                                                 nullptr)
                              : XtVaCreateWidget("sep2", xmSeparatorWidgetClass, menu, XmNwidth, 110, nullptr);
        // The menu itself is the callback data, which menu_start relies on.
        if (e.callback) XtAddCallback(item, XmNactivateCallback, e.callback, menu);
        items[i++] = VwMenuItem{item, e.label ? e.item_class : 0};
        XtManageChild(item);
    }
    refreshvalue = 7;
    XtAddEventHandler(area, ButtonPressMask, False, VwPostMenuCb, menu);
    return menu;
}

// Makes the entries that can be greyed available again. VwPostMenuCb calls it before each posting,
// so the greying for an earlier selection does not remain.
Widget VwPopupUnmap(Widget area) {
    const int view = pointer_view_of(area);
    if (view < 1) return area;
    for (const VwMenuItem &item : menu_items[static_cast<std::size_t>(view)])
        if (item.widget && item.item_class != 0) XtSetSensitive(item.widget, True);
    return area;
}

void VwPostMenuCb(Widget area, XtPointer menu, XEvent *event, Boolean *) {
    if (!event || event->type != ButtonPress || !menu) return;
    const XButtonEvent &press = event->xbutton;
    const bool chord = press.button == Button2 && (press.state & ControlMask) && (press.state & ShiftMask);
    // A press of button 1 may be the target of a pending disk move. It is tested first, because
    // the line after this block drops presses of button 1.
    if (press.button == Button1 && data.mode == 30 && disk_move_pending == 1 && VwSelectedCount() > 0 &&
        pointer_view_of(area) != VW_NETWORK_VIEW) {
        VwMoveSelectedDisks(area, const_cast<XButtonEvent *>(&press));
        disk_move_pending = 0;
        return;
    }
    // Other presses are the placement's (the grab they make is kept, so a
    // band dragged over an object still ends in the drawing area).
    if (press.button != Button3 && !chord) return;
    const int view = pointer_view_of(area);
    VwDrawLib *lib = pointer_lib(view);
    if (!lib) return;
    if (VwRowTable *table = lib->rows.get()) {
        VwObject *under = nullptr;
        // The first object whose box holds the pointer is taken, with the edges themselves not
        // counted. It joins the selection unless it is already there, so the menu acts on what
        // lies under the pointer.
        for (int r = 0; r <= VW_LAST_ROW && !under; ++r)
            for (VwObject *o = table->rows[static_cast<std::size_t>(r)]; o && !under; o = o->next)
                if (o->x < press.x && press.x < o->x2 && o->y < press.y && press.y < o->y2) under = o;
        if (under && !LibFindRecordEntry(under, recordInfo.in_use)) VwHighlightSelection(area, under);
    }
    // A selection in another view's table is dropped, since the entries work on objects of this
    // view.
    if (const VwObject *newest = VwSelectedObject(0); newest && VwTableOf(newest) != lib->rows.get())
        VwSelectionRemoveCb(area);
    if (view != VW_NETWORK_VIEW && view != VW_CLIENT_SERVER_VIEW && diskpopup) {
        // Cleared first, so that a value found after the call comes from this press. If master is
        // set then, the disk menu has taken the press and the general menu stays down.
        master = nullptr;
        VwPostDiskMenu(area, diskpopup, const_cast<XButtonEvent *>(&press));
        if (master) return;
    }
    VwPopupUnmap(area);
    const int selected = VwSelectedCount();
    for (const VwMenuItem &item : menu_items[static_cast<std::size_t>(view)]) {
        if (!item.widget || item.item_class == 0) continue;
        bool off = item.item_class == -1;
        // With nothing selected the selection entries are off. One object leaves Delete and Zoom
        // In, two leave Connect, Disconnect and Delete, and three or more leave Delete alone.
        if (selected == 0) off = true;
        if (selected == 1) off = off || item.item_class == 2;
        if (selected == 2) off = off || item.item_class == 1;
        if (selected >= 3) off = off || item.item_class == 1 || item.item_class == 2;
        if (off) XtSetSensitive(item.widget, False);
    }
    // Placed at the pointer before it is managed, as managing a popup menu is what shows it.
    XmMenuPosition(static_cast<Widget>(menu), const_cast<XButtonPressedEvent *>(&press));
    XtManageChild(static_cast<Widget>(menu));
}

void VwSelectionConnectCb(Widget, XtPointer menu, XtPointer) { VwConnectSelection(menu_start(menu)); }

void VwSelectionDisconnectCb(Widget, XtPointer menu, XtPointer) { VwDisconnectSelection(menu_start(menu)); }

void VwSelectionDeleteCb(Widget, XtPointer menu, XtPointer) { VwDeleteSelection(menu_start(menu)); }

void VwZoominCb(Widget, XtPointer menu, XtPointer) {
    Widget area = menu_start(menu);
    const int view = pointer_view_of(area);
    VwDrawLib *lib = pointer_lib(view);
    // Fetched before the selection is cleared below, since afterwards it could not be found there.
    VwObject *object = VwSelectedObject(0);
    // The count is tested before the object's table is asked for, so an empty selection ends here.
    // The menu is already down by then.
    if (!lib || VwSelectedCount() != 1 || VwTableOf(object) != lib->rows.get()) return;
    MxStartWatchCursor(area);
    // The selection is let go before vwZoomIn, which gets the object directly.
    VwSelectionRemoveCb(area);
    vwZoomIn(object);
    MxStopWatchCursor(area);
}
