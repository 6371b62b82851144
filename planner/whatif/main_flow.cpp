// The main window's flow diagram: the lines and arrowheads each drawing
// area shows between the buttons, by the area's tag.
#include "pl_shell.h"
#include "pl_whatif.h"

namespace {

// One drawing and the tags of the areas that show it. Several tags may share a row, as 0 and 9 do,
// and MainFlowOf takes the first row that lists the tag.
struct FlowRow {
    std::vector<int> tags;
    MainFlowDrawing drawing;
};

// Built on the first call and kept for later ones. Coordinates are pixels inside the drawing
// area's own window. In the row of tag -1 the line runs from (60, 40) down to (60, 55), and an
// arrowhead of kind 0 sits on that end point.
const std::vector<FlowRow> &flow_rows() {
    static const std::vector<FlowRow> rows = {
        {{-1}, {{{60, 40, 60, 55}}, {{0, 60, 55}}}},
        {{0, 9}, {{{40, 85, 40, 105}}, {{1, 40, 105}}}},
        {{1}, {{{4, 62, 25, 62}}, {{4, 4, 62}, {3, 25, 62}}}},
        {{2},
         {{{0, 62, 12, 62}, {12, 22, 12, 110}, {12, 22, 30, 22}, {12, 110, 30, 110}},
          {{3, 30, 22}, {3, 30, 110}}}},
        {{3}, {{{0, 22, 26, 22}, {0, 110, 26, 110}}, {{3, 26, 22}, {3, 26, 110}}}},
        {{4}, {{{40, 5, 85, 5}, {40, 5, 40, 40}, {0, 40, 85, 40}}, {{3, 85, 5}, {3, 85, 40}}}},
        {{6}, {{{10, 27, 40, 27}, {40, 27, 40, 87}, {0, 87, 70, 87}}, {{4, 10, 27}, {3, 70, 87}}}},
        {{7, 8}, {{{40, 0, 40, 12}}, {{0, 40, 12}}}},
        {{10, 11}, {{{0, 12, 35, 12}}, {{3, 35, 12}}}},
        {{12},
         {{{0, 45, 35, 45}, {35, 45, 35, 155}, {0, 155, 35, 155}, {35, 90, 65, 90}}, {{3, 65, 90}}}},
        {{13}, {{{60, 5, 60, 50}, {240, 5, 240, 50}}, {{2, 60, 5}, {2, 240, 5}}}},
        {{14}, {{{60, 0, 60, 14}, {240, 0, 240, 14}}, {{1, 60, 14}, {1, 240, 14}}}},
        {{15}, {{{0, 10, 35, 10}}, {{3, 35, 10}}}},
        {{16}, {{{0, 40, 15, 40}, {105, 40, 120, 40}}, {{3, 15, 40}, {3, 120, 40}}, true}},
    };
    return rows;
}

}  // namespace

// A tag that no row lists gets a drawing without lines or arrowheads, so an unknown area stays
// blank.
MainFlowDrawing MainFlowOf(int tag) {
    for (const FlowRow &row : flow_rows())
        for (int t : row.tags)
            if (t == tag) return row.drawing;
    return {};
}

// Corner, tip, corner, notch. Kinds 0 and 1 point down, 2 up, 3 right and 4 left. The tip lies
// beyond (x, y): kind 3 at (30, 22) gives (25, 25), (35, 22), (25, 19) and (26, 22).
std::array<XPoint, 4> MainArrowPoints(int kind, int x, int y) {
    auto p = [](int px, int py) { return XPoint{static_cast<short>(px), static_cast<short>(py)}; };
    switch (kind) {
    case 0: return {p(x - 3, y - 4), p(x, y + 4), p(x + 2, y - 4), p(x, y - 3)};
    case 1: return {p(x - 3, y - 5), p(x, y + 5), p(x + 3, y - 5), p(x, y - 4)};
    case 2: return {p(x - 3, y + 5), p(x, y - 5), p(x + 3, y + 5), p(x, y + 4)};
    case 3: return {p(x - 5, y + 3), p(x + 5, y), p(x - 5, y - 3), p(x - 4, y)};
    case 4: return {p(x + 5, y + 3), p(x - 5, y), p(x + 5, y - 3), p(x + 4, y)};
    // Four equal points enclose no area, and the array still has its full size.
    default: return {p(x, y), p(x, y), p(x, y), p(x, y)};
    }
}

// An area has no window until it is realized, and Xlib must not be handed a null window or
// graphics context.
void mainDrawLine(Widget area, int x1, int y1, int x2, int y2) {
    if (!area || !XtWindow(area) || !mainwin_gc) return;
    XDrawLine(XtDisplay(area), XtWindow(area), mainwin_gc, x1, y1, x2, y2);
}

void mainDrawArrow(Widget area, int kind, int x, int y) {
    if (!area || !XtWindow(area) || !mainwin_gc) return;
    std::array<XPoint, 4> points = MainArrowPoints(kind, x, y);
    // The notch makes the outline concave, so the Convex hint would not be valid here.
    XFillPolygon(XtDisplay(area), XtWindow(area), mainwin_gc, points.data(), static_cast<int>(points.size()), Complex,
                 CoordModeOrigin);
}

void MainExposeCb(Widget w, XtPointer tag, XtPointer) {
    if (!tag) return;
    const MainFlowDrawing drawing = MainFlowOf(*static_cast<const int *>(tag));
    for (const MainFlowLine &l : drawing.lines) mainDrawLine(w, l.x1, l.y1, l.x2, l.y2);
    // The arc's box starts at (27, 2) and is 74 wide and high, which centres the circle on (64,
    // 39). X counts angles in 64ths of a degree, hence 360 * 64 for a full turn.
    if (drawing.circle && w && XtWindow(w) && mainwin_gc)
        XDrawArc(XtDisplay(w), XtWindow(w), mainwin_gc, 27, 2, 74, 74, 0, 360 * 64);
    for (const MainFlowArrow &a : drawing.arrows) mainDrawArrow(w, a.kind, a.x, a.y);
}
