// The views' drawing primitives: their graphics contexts, buses and other
// bars drawn as coloured buttons with a name label, rings drawn as an
// ellipse around a small button, connection lines, the arrowhead and the
// rubber-band line.
#include <Xm/DrawnB.h>
#include <Xm/Label.h>

#include <map>
#include <string>

#include "di_shared.h"
#include "mx_lib.h"
#include "view_private.h"

namespace {

// Builds the label unmanaged, so the caller has to manage it before it shows. A null text gives an
// empty label. With label_fontlist set, all eight slots of args are used, so another resource
// needs a larger array.
Widget drawing_label(Widget parent, const char *name, const char *text, int x, int y) {
    XmString s = XmStringCreateLocalized(const_cast<char *>(text ? text : ""));
    Arg args[8];
    int n = 0;
    XtSetArg(args[n], XmNlabelString, s), ++n;
    XtSetArg(args[n], XmNbackground, whitepixel), ++n;
    XtSetArg(args[n], XmNforeground, blackpixel), ++n;
    XtSetArg(args[n], XmNx, x), ++n;
    XtSetArg(args[n], XmNy, y), ++n;
    XtSetArg(args[n], XmNalignment, XmALIGNMENT_BEGINNING), ++n;
    XtSetArg(args[n], XmNmarginHeight, 0), ++n;
    if (label_fontlist) XtSetArg(args[n], XmNfontList, label_fontlist), ++n;
    Widget label = XtCreateWidget(name, xmLabelWidgetClass, parent, args, static_cast<Cardinal>(n));
    // The label widget keeps its own copy of the compound string, so this one is released once the
    // widget exists.
    XmStringFree(s);
    return label;
}

// XtGetGC hands out a shared, read-only GC: callers must not change it with XChangeGC, and must
// give it back with XtReleaseGC rather than XFreeGC. The colours are read from the widget at this
// moment, so a later colour change does not reach the GC.
GC drawing_gc(Widget w, int function, int line_width, int line_style, bool set_width) {
    Pixel foreground = 0, background = 0;
    XtVaGetValues(w, XtNforeground, &foreground, XtNbackground, &background, nullptr);
    XGCValues values{};
    XtGCMask mask = GCForeground | GCBackground | GCFunction | GCLineStyle;
    values.function = function;
    // Under GXxor the drawn value is combined with the pixel already there. With foreground 5 and
    // background 3 the value is 6: 3 becomes 5 on the first drawing, and 5 becomes 3 again on the
    // second, which is how a repeated line erases itself.
    values.foreground = function == GXxor ? foreground ^ background : foreground;
    values.background = background;
    values.line_style = line_style;
    if (set_width) {
        values.line_width = line_width;
        mask |= GCLineWidth;
    }
    return XtGetGC(w, mask, &values);
}

}  // namespace

// Gives 0 without a text or a font list. A centred label then starts at the middle of its bar
// instead of being shifted left by half its width.
int VwTextWidth(const char *text) {
    if (!text || !label_fontlist) return 0;
    XmString s = XmStringCreateLocalized(const_cast<char *>(text));
    const Dimension width = XmStringWidth(label_fontlist, s);
    XmStringFree(s);
    return static_cast<int>(width);
}

Widget VwCreateLabel(Widget parent, const char *name, const char *text, int x, int y) {
    return drawing_label(parent, name, text, x, y);
}

bool VwCanDraw(Widget area) { return area && XtIsRealized(area); }

Pixel VwColourPixel(Display *dpy, const char *name) {
    // Each name is resolved once and its pixel kept for the life of the process. A name that
    // cannot be parsed or allocated is stored as black, so it is not tried again.
    static std::map<std::string, Pixel> pixels;
    if (!dpy || !name) return 0;
    if (auto it = pixels.find(name); it != pixels.end()) return it->second;
    const Colormap colours = DefaultColormap(dpy, DefaultScreen(dpy));
    XColor colour{};
    Pixel pixel = BlackPixel(dpy, DefaultScreen(dpy));
    if (XParseColor(dpy, colours, name, &colour) && XAllocColor(dpy, colours, &colour)) pixel = colour.pixel;
    pixels.emplace(name, pixel);
    return pixel;
}

// The state is cleared before the widget is tested, so a null widget still leaves null GCs behind.
// Coordinates and active_object are cleared as well and have to be filled in after this call.
Widget VwCreateVGC(Widget w, VwDrawState *state) {
    if (!state) return w;
    *state = VwDrawState{};
    if (!w) return w;
    state->line_gc = VwCreateLineGC(w, 2);
    state->line_xor_gc = VwCreateLineXORGC(w, 2);
    state->xor_gc = VwCreateXORGC(w, 1);
    return w;
}

GC VwCreateLineGC(Widget w, int line_width) { return drawing_gc(w, GXcopy, line_width, LineSolid, true); }

GC VwCreateLineXORGC(Widget w, int line_width) { return drawing_gc(w, GXxor, line_width, LineSolid, true); }

// The width is not applied: rubber bands are drawn as thin as the server
// draws them by default.
GC VwCreateXORGC(Widget w, int line_width) { return drawing_gc(w, GXxor, line_width, LineOnOffDash, false); }

// Turns the dragged rectangle into a bar along its longer side. A drag from (10,50) to (110,60) is
// 100 by 10, so the height becomes VW_BAR_THICKNESS and the bar lies flat; a square counts as flat
// too. x2 and y2 must not lie before x1 and y1, since the differences are cast to unsigned short.
Widget VwDrawEthernet(Widget parent, VwDrawState *state) {
    VwObject *o = state ? state->active_object : nullptr;
    if (!parent || !o || !VwKindColour(o->kind)) return parent;
    auto w = static_cast<unsigned short>(state->x2 - state->x1);
    auto h = static_cast<unsigned short>(state->y2 - state->y1);
    if (h <= w)
        h = VW_BAR_THICKNESS;
    else
        w = VW_BAR_THICKNESS;
    const Pixel colour = VwColourPixel(XtDisplay(parent), VwKindColour(o->kind));
    // A bar that already has its button is left as it is, so a repeated call creates no second
    // pair of widgets.
    if (o->icon) return parent;
    Widget button = XtVaCreateWidget("IconDrawnButton", xmDrawnButtonWidgetClass, parent, XmNx, state->x1, XmNy,
                                     state->y1, XmNwidth, w, XmNheight, h, XmNbackground, colour,
                                     XmNshadowThickness, 0, XmNhighlightThickness, 0, XmNmarginWidth, 0,
                                     XmNmarginHeight, 0, XmNpushButtonEnabled, True, XmNrecomputeSize, False,
                                     XmNlabelType, XmPIXMAP, nullptr);
    const bool centred = o->kind == VW_CHANNEL || o->kind == VW_ADAPTER;
    // Channel and adapter names are centred under the bar, the others start at its middle. With x1
    // 100, w 60 and a text 40 wide, that is 110 for the first and 130 for the second.
    const int label_x = state->x1 + w / 2 - (centred ? VwTextWidth(o->Name()) / 2 : 0);
    Widget label = drawing_label(parent, "Ethernetname", o->Name(), label_x, state->y1 + h);
    // The callback keeps the bare object pointer, so the object has to outlive its button.
    XtAddCallback(button, XmNexposeCallback, VwExposeEventCb, o);
    XtManageChild(button);
    XtManageChild(label);
    o->label = label;
    VwSetSaturationLabel(o->model, o, o->kind);
    // The stored corners are those of the finished bar, not of the drag, because one side was
    // replaced by the fixed thickness.
    o->x = state->x1;
    o->y = state->y1;
    o->x2 = state->x1 + w;
    o->y2 = state->y1 + h;
    o->width = w;
    o->height = h;
    o->icon = button;
    return parent;
}

// Widens the button's extent by 40 on each side and lays a 40 high box around its vertical middle;
// state->y2 is not used. For x1 100, x2 140, y1 200 and an object height of 20, the box runs from
// (60,190) to (180,230).
VwDrawState *VwComputeArc(VwDrawState *box, const VwDrawState *state) {
    if (!box || !state) return box;
    *box = *state;
    const int half = state->active_object ? state->active_object->height / 2 : 0;
    box->x1 = state->x1 - 40;
    box->x2 = state->x2 + 40;
    box->y1 = state->y1 + half - 20;
    box->y2 = box->y1 + 40;
    return box;
}

// Redraws the ellipse from the geometry stored in the object, since the outline is painted on the
// parent's window and is not a widget that repaints itself. Hidden rings are skipped, so no
// ellipse appears without its button.
void VwDrawRingOutline(VwObject *ring) {
    if (!ring || !ring->icon || (ring->kind != VW_FDDI && ring->kind != VW_TOKEN_RING)) return;
    Widget parent = XtParent(ring->icon);
    if (!VwCanDraw(parent) || !data.line_gc || !XtIsManaged(ring->icon)) return;
    VwDrawState state{};
    state.x1 = ring->x;
    state.y1 = ring->y;
    state.x2 = ring->x2;
    state.y2 = ring->y2;
    state.active_object = ring;
    VwDrawState box{};
    VwComputeArc(&box, &state);
    XArc arc{};
    // X measures arc angles in 64ths of a degree, so 360 * 64 is one full turn.
    VwSetArc(&arc, box.x1, box.y1, box.x2 - box.x1, box.y2 - box.y1, 0, 360 * 64);
    XDrawArcs(XtDisplay(parent), XtWindow(parent), data.line_gc, &arc, 1);
}

void VwRedrawTable(const VwRowTable *table) {
    if (!table) return;
    // Rows are counted from 1 to VW_LAST_ROW inclusive. A line whose two objects are both in the
    // table is visited from each end and drawn twice.
    for (int r = 1; r <= VW_LAST_ROW; ++r)
        for (VwObject *o = table->rows[static_cast<std::size_t>(r)]; o; o = o->next) {
            VwDrawRingOutline(o);
            VwDrawConnections(o);
        }
}

void VwRepaint(Widget area) {
    // Zero width and height reach to the window's far edges, and True asks for Expose events. The
    // lines and rings therefore come back when those events are handled, not before this call
    // returns.
    if (VwCanDraw(area)) XClearArea(XtDisplay(area), XtWindow(area), 0, 0, 0, 0, True);
}

// The first call creates the button and its label, later ones move the existing button and manage
// it again. The outline is painted directly and so needs a realized parent, while the widgets can
// be created before that.
Widget VwDrawRing(Widget parent, VwDrawState *state, int kind, int) {
    VwObject *o = state ? state->active_object : nullptr;
    if (!parent || !o || (kind != VW_FDDI && kind != VW_TOKEN_RING)) return parent;
    const Pixel colour = VwColourPixel(XtDisplay(parent), VwKindColour(kind));
    const int w = state->x2 - state->x1, h = state->y2 - state->y1;
    VwDrawState box{};
    // This uses the height the object had before the call; the height from the drag is stored at
    // the end.
    VwComputeArc(&box, state);
    if (VwCanDraw(parent) && data.line_gc) {
        XArc arc{};
        VwSetArc(&arc, box.x1, box.y1, box.x2 - box.x1, box.y2 - box.y1, 0, 360 * 64);
        XDrawArcs(XtDisplay(parent), XtWindow(parent), data.line_gc, &arc, 1);
    }
    const int x = state->x1, y = state->y1;
    if (!o->icon) {
        // An object without a size yet gets VW_ICON_SIZE by VW_BAR_THICKNESS, because a widget of
        // zero width or height cannot be realized.
        Widget button = XtVaCreateWidget(o->Name(), xmDrawnButtonWidgetClass, parent, XmNx, x, XmNy, y, XmNwidth,
                                         o->width > 0 ? o->width : VW_ICON_SIZE, XmNheight,
                                         o->height > 0 ? o->height : VW_BAR_THICKNESS, XmNbackground, colour,
                                         XmNshadowType, XmSHADOW_OUT, XmNshadowThickness, 2, XmNhighlightThickness,
                                         0, XmNpushButtonEnabled, True, XmNrecomputeSize, False, XmNlabelType,
                                         XmPIXMAP, nullptr);
        Widget label = drawing_label(parent, "tokenringname", o->Name(), x + o->width / 2, y + o->height - 3);
        XtAddCallback(button, XmNexposeCallback, VwExposeEventCb, o);
        XtManageChild(button);
        XtManageChild(label);
        o->label = label;
        o->kind = kind;
        o->icon = button;
        VwSetSaturationLabel(o->model, o, o->kind);
    } else {
        XtVaSetValues(o->icon, XmNx, x, XmNy, y, nullptr);
        XtManageChild(o->icon);
    }
    o->x = state->x1;
    o->y = state->y1;
    o->x2 = state->x2;
    o->y2 = state->y2;
    o->width = w;
    o->height = h;
    return parent;
}

// The connection's own GC comes first and data.line_gc is the fallback. The coordinates are
// relative to w, so w must be the drawing area that holds both icons.
Widget VwDrawLine(Widget w, const VwConnectionObj *connection) {
    if (!VwCanDraw(w) || !connection) return w;
    GC gc = connection->gc ? connection->gc : data.line_gc;
    if (!gc) return w;
    XDrawLine(XtDisplay(w), XtWindow(w), gc, connection->x, connection->y, connection->x2, connection->y2);
    return w;
}

void VwDrawConnections(VwObject *object) {
    if (!object || !object->icon) return;
    Widget parent = XtParent(object->icon);
    for (VwConnectionElement *e = object->connections; e; e = e->next) {
        const VwConnectionObj *c = e->connection;
        if (!c || !c->end_a || !c->end_b) continue;
        const Widget a = c->end_a->icon, b = c->end_b->icon;
        // A line is drawn when both of its ends have a managed icon; otherwise it would run to an
        // empty place.
        if (!a || !b || !XtIsManaged(a) || !XtIsManaged(b)) continue;
        // Works on a copy, so forcing the plain line GC for the redraw leaves the GC stored in the
        // connection as it was.
        VwConnectionObj line = *c;
        line.gc = data.line_gc;
        VwDrawLine(parent, &line);
    }
}

// A pixmap already present counts as success and is not fetched again, so the caller has to start
// with 0. On failure *pixmap stays 0 and a later call can try again.
int VwCreatePixmapForIcon(MrmHierarchy hierarchy, const char *name, Pixmap *pixmap, Screen *screen, Display *dpy,
                          Pixel foreground, Pixel background) {
    if (!pixmap) return 0;
    if (*pixmap) return 1;
    if (!hierarchy || !name || !*name || !screen || !dpy) return 0;
    Pixmap fetched = 0;
    if (MrmFetchIconLiteral(hierarchy, const_cast<char *>(name), screen, dpy, foreground, background, &fetched) !=
        MrmSUCCESS)
        return 0;
    *pixmap = fetched;
    return 1;
}

bool VwArrowPoints(int direction, int x, int y, std::array<XPoint, 5> *points) {
    struct Offsets {
        short p[4][2];
    };
    // Each row holds the first wing, the tip, the second wing and the notch as offsets from (x,
    // y), with y growing downwards. Directions 1 to 4 point down, up, right and left; 5 and 6 are
    // slanted and mirror each other vertically. Direction 1 at (100,50) gives (94,40), (100,60),
    // (106,40), (100,42) and then (94,40) again to close the outline.
    static constexpr Offsets kArrows[6] = {
        {{{-6, -10}, {0, 10}, {6, -10}, {0, -8}}},  {{{-6, 10}, {0, -10}, {6, 10}, {0, 8}}},
        {{{-10, 6}, {10, 0}, {-10, -6}, {-8, 0}}},  {{{10, 6}, {-10, 0}, {10, -6}, {8, 0}}},
        {{{6, 9}, {-7, -4}, {12, 0}, {7, 2}}},      {{{6, -9}, {-7, 4}, {12, 0}, {7, -2}}},
    };
    if (direction < 1 || direction > 6 || !points) return false;
    const Offsets &o = kArrows[direction - 1];
    for (std::size_t i = 0; i < 4; ++i) {
        (*points)[i].x = static_cast<short>(x + o.p[i][0]);
        (*points)[i].y = static_cast<short>(y + o.p[i][1]);
    }
    (*points)[4] = (*points)[0];
    return true;
}

Display *DrawArrow(Display *dpy, Drawable drawable, GC gc, int direction, int x, int y) {
    std::array<XPoint, 5> points{};
    if (!dpy || !drawable || !gc || !VwArrowPoints(direction, x, y, &points)) return dpy;
    // The notch makes the outline concave, so the shape hint must not be Convex.
    XFillPolygon(dpy, drawable, gc, points.data(), static_cast<int>(points.size()), Complex, CoordModeOrigin);
    return dpy;
}

namespace {

// Erases the rubber-band line, moves its second end by the pointer's
// movement since the last event and draws it again with `gc`.
void drawing_move_line(Widget w, VwObject *o, int pointer_x, int pointer_y, GC gc) {
    Display *dpy = XtDisplay(w);
    // Drawing the old line again with the XOR GC removes it. This has to come before the end
    // moves, or the old line would stay on the screen.
    XDrawLine(dpy, XtWindow(w), data.xor_gc, o->x, o->y, o->x2, o->y2);
    // The end moves by the pointer's step, not to the pointer, so a small gap between the two is
    // kept. With x2 120, move_x 118 and the pointer at 125, x2 becomes 127.
    o->x2 += pointer_x - o->move_x;
    o->y2 += pointer_y - o->move_y;
    o->move_x = pointer_x;
    o->move_y = pointer_y;
    XDrawLine(dpy, XtWindow(w), gc, o->x, o->y, o->x2, o->y2);
}

}  // namespace

// Expects the line to be on the screen in XOR already and move_x and move_y to hold the last
// pointer position. Otherwise the first erasing stroke would leave a stray line.
void VwTrackLineCb(Widget w, XtPointer client_data, XEvent *event, Boolean *) {
    auto *o = static_cast<VwObject *>(client_data);
    if (!o || !event || event->type != MotionNotify || !VwCanDraw(w) || !data.xor_gc) return;
    drawing_move_line(w, o, event->xmotion.x, event->xmotion.y, data.xor_gc);
}

// Draws the final position with the plain line GC, so the line stays. The handlers are removed
// even when drawing is impossible, which ends the tracking in either case.
void VwEndLineCb(Widget w, XtPointer client_data, XEvent *event, Boolean *) {
    auto *o = static_cast<VwObject *>(client_data);
    if (!o || !event || event->type != ButtonRelease) return;
    if (VwCanDraw(w) && data.xor_gc && data.line_gc)
        drawing_move_line(w, o, event->xbutton.x, event->xbutton.y, data.line_gc);
    // Xt finds a handler by procedure and client data together, so this must be the pointer it was
    // registered with.
    XtRemoveEventHandler(w, PointerMotionMask, False, VwTrackLineCb, client_data);
    XtRemoveEventHandler(w, ButtonReleaseMask, False, VwEndLineCb, client_data);
}
