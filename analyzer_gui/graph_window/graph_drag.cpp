// Dragging out a range on the graph with the first button: an XOR band
// follows the pointer and the release shows the range dragged over. A press
// on the footer and its release there show the whole period again.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "di_graph_window.h"
#include "xrt_geometry.h"
#include "xrt_graph.h"

namespace {

struct DragState {
    // The action's step names as quarks, filled in on the first action, so that each later event
    // compares integers instead of strings.
    XrmQuark start = 0, adjust = 0, end = 0;
    // last_x is the edge up to which the band is drawn at present; press_x is its fixed end.
    int press_x = 0, press_y = 0, last_x = 0;
    // Where the press fell, which decides what the later steps do. XRT_RGN_NOWHERE means that no
    // gesture is under way, and moves and releases are then ignored.
    int region = XRT_RGN_NOWHERE;
};
DragState drag_state;

// A release nearer its press than this is a click, not a range.
constexpr int drag_least_pixels = 5;

// Owned by this file: made by diCreateBandGC and released by diFreeBandGC. The display is kept
// beside it because freeing it needs one when no widget is at hand.
GC drag_gc = nullptr;
Display *drag_display = nullptr;

int drag_points() {
    const DiGraphSet *set = di_graph_win.set.get();
    return set && set->current && set->current->chart_data ? set->current->chart_data->npoints : 0;
}

}  // namespace

// Needs a realized graph, since the GC is created on its window. It can be called again after a
// colour change: the former GC is released first.
void diCreateBandGC(Widget graph) {
    if (!graph || !XtIsRealized(graph)) return;
    diFreeBandGC();
    const XrtDataStyle *style = XrtGetNthDataStyle(graph, 1, 0);
    char *background = nullptr;
    XtVaGetValues(graph, xrtGraphBackgroundColor, &background, nullptr);
    // A graph area without a background colour of its own falls back to the chart's.
    if (!background || !*background) XtVaGetValues(graph, xrtBackgroundColor, &background, nullptr);
    XGCValues values{};
    values.function = GXxor;
    const Pixel bg = background ? diColorPixel(graph, background) : BlackPixelOfScreen(XtScreen(graph));
    const Pixel fg = style && style->color ? diColorPixel(graph, style->color) : WhitePixelOfScreen(XtScreen(graph));
    // XOR with this value turns the background pixel into the trace colour, and a second pass
    // turns it back. With bg 0x0F and fg 0xF0 the value is 0xFF: 0x0F becomes 0xF0, then 0x0F
    // again.
    values.foreground = bg ^ fg;
    drag_display = XtDisplay(graph);
    drag_gc = XCreateGC(drag_display, XtWindow(graph), GCFunction | GCForeground, &values);
}

void diFreeBandGC() {
    if (drag_gc) XFreeGC(drag_display, drag_gc);
    drag_gc = nullptr;
    drag_display = nullptr;
}

void diDrawRangeBand(Widget graph, int new_x, int old_x) {
    // Only the strip between the old and new edge is inverted, which both extends and shrinks the
    // band. From a press at 100, moving to 150 fills 100 to 149; moving back to 130 inverts 130 to
    // 149 again and leaves 100 to 129.
    if (new_x == old_x || !drag_gc || !XtIsRealized(graph)) return;
    int gx = 0, gy = 0, gw = 0, gh = 0, border = 0, left = 0, right = 0, top = 0, bottom = 0;
    float y_min = 0, y_max = 0;
    XtVaGetValues(graph, xrtGraphX, &gx, xrtGraphY, &gy, xrtGraphWidth, &gw, xrtGraphHeight, &gh,
                  xrtGraphBorderWidth, &border, xrtYAxisMin, &y_min, xrtYAxisMax, &y_max, xrtGraphMarginLeft, &left,
                  xrtGraphMarginRight, &right, xrtGraphMarginTop, &top, xrtGraphMarginBottom, &bottom, nullptr);
    XRectangle clip;
    clip.x = static_cast<short>(std::max(gx + left, gx));
    clip.y = static_cast<short>(std::max(gy + top, gy));
    // Held at zero or more before the cast, because a negative width would wrap to a huge unsigned
    // one.
    clip.width = static_cast<unsigned short>(std::max(std::min(gw - left - right, gw) - border, 0));
    clip.height = static_cast<unsigned short>(std::max(std::min(gh - top - bottom, gh) - border, 0));
    XSetClipRectangles(drag_display, drag_gc, 0, 0, &clip, 1, Unsorted);
    XrtMapResult high, low;
    high.y = y_max;
    low.y = y_min;
    XrtUnmap(graph, 1, &high);
    XrtUnmap(graph, 1, &low);
    const int x0 = std::min(new_x, old_x);
    const int x1 = std::max(new_x, old_x);
    const int y0 = std::min(high.pix_y, low.pix_y);
    const int y1 = std::max(high.pix_y, low.pix_y);
    XFillRectangle(drag_display, XtWindow(graph), drag_gc, x0, y0, static_cast<unsigned>(x1 - x0),
                   static_cast<unsigned>(std::max(y1 - y0, 0)));
}

void diRangeAction(Widget graph, XEvent *event, String *params, Cardinal *count) {
    DragState &d = drag_state;
    if (!d.start) {
        d.start = XrmStringToQuark("Start");
        d.adjust = XrmStringToQuark("Adjust");
        d.end = XrmStringToQuark("End");
    }
    if (!event || !params || !count || *count < 1 || !di_graph_win.set) return;
    const XrmQuark step = XrmStringToQuark(params[0]);
    const int x = event->xbutton.x;
    const int y = event->xbutton.y;
    XrtMapResult map;
    if (step == d.start) {
        d.press_x = d.last_x = x;
        d.press_y = y;
        d.region = XrtMap(graph, 1, x, y, &map);
        if (d.region == XRT_RGN_IN_FOOTER) XtVaSetValues(graph, xrtFooterBorder, 0, nullptr);
    } else if (step == d.adjust) {
        // Leaving the footer cancels the gesture for good: coming back before the release does not
        // show the whole period.
        if (d.region == XRT_RGN_IN_FOOTER && XrtMap(graph, 1, x, y, &map) != XRT_RGN_IN_FOOTER) {
            XtVaSetValues(graph, xrtFooterBorder, 0, nullptr);
            d.region = XRT_RGN_NOWHERE;
        } else if (d.region == XRT_RGN_IN_GRAPH && x != d.last_x) {
            diDrawRangeBand(graph, x, d.last_x);
            d.last_x = x;
        }
    } else if (step == d.end) {
        GraphDescriptor *current = di_graph_win.set->current;
        // Measured from the press, whichever way the pointer went: 4 pixels is still a click, 5 is
        // a range.
        if (d.region == XRT_RGN_IN_GRAPH && std::abs(x - d.press_x) < drag_least_pixels) {
            // A click, or a drag of a few pixels, chooses nothing: its band goes.
            if (d.last_x != d.press_x) diDrawRangeBand(graph, d.press_x, d.last_x);
        } else if (d.region == XRT_RGN_IN_GRAPH) {
            if (x != d.last_x) diDrawRangeBand(graph, x, d.last_x);
            d.last_x = x;
            if (XrtMap(graph, 1, x, y, &map) == XRT_RGN_IN_GRAPH) {
                // Must be read before the next XrtMap call, which overwrites the same result with
                // the press position.
                const int x1 = static_cast<int>(map.x);
                XrtMap(graph, 1, d.press_x, d.press_y, &map);
                const int x0 = static_cast<int>(map.x);
                // A drag may run either way, but diShowRange takes a start and a length. From slot
                // 40 back to slot 12 it is given 12 and 28.
                if (x1 > x0) {
                    diShowRange(current, x0, x1 - x0);
                } else {
                    diShowRange(current, x1, x0 - x1);
                }
            }
        } else if (d.region == XRT_RGN_IN_FOOTER) {
            diShowRange(current, 0, drag_points());
            XtVaSetValues(graph, xrtFooterBorder, 0, nullptr);
        }
        d.region = XRT_RGN_NOWHERE;
    }
}
