// The Table's first display (graphics contexts, border cursors, the work
// pixmap) and its exposures: the cell region's size is reconciled with the
// window there, and the window is served from the pixmap.
#include <Xm/Xm.h>

#include <algorithm>
#include <array>

#include "table_private.h"

namespace {

// The column border cursor: a double vertical bar with arrow heads to the
// left and right; the row cursor is its transpose. Hot spot (8, 8).
constexpr std::array<const char *, 16> display_column_shape = {
    "................", "................", ".......#.#......", ".......#.#......",
    ".......#.#......", ".......#.#......", "...#...#.#...#..", "..##...#.#...##.",
    ".#####.#.#.#####", "..##...#.#...##.", "...#...#.#...#..", ".......#.#......",
    ".......#.#......", ".......#.#......", ".......#.#......", "................",
};

using DisplayBits = std::array<std::array<bool, 16>, 16>;

// Reads the drawing by row and column and swaps the two for the row cursor: the mark in row 2,
// column 7 is stored at row 7, column 2.
DisplayBits display_shape(bool transpose) {
    DisplayBits bits{};
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const bool on = display_column_shape[y][x] == '#';
            if (transpose)
                bits[x][y] = on;
            else
                bits[y][x] = on;
        }
    return bits;
}

// The shape grown by one pixel each way: the mask that outlines it.
DisplayBits display_mask(const DisplayBits &shape) {
    DisplayBits mask{};
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    // Neighbours outside the 16 by 16 square are skipped. Diagonal ones count too,
                    // so the outline also closes around corners.
                    const int sy = y + dy, sx = x + dx;
                    if (sy >= 0 && sy < 16 && sx >= 0 && sx < 16 && shape[sy][sx]) mask[y][x] = true;
                }
    return mask;
}

// Packs the shape in X bitmap order: two bytes for each row, with the lowest bit leftmost. The
// pixel at x 9, y 2 goes to byte 5, bit 1. The caller owns the pixmap.
Pixmap display_bitmap(Display *d, Window window, const DisplayBits &bits) {
    std::array<char, 32> data{};
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            if (bits[y][x]) data[y * 2 + x / 8] = static_cast<char>(data[y * 2 + x / 8] | (1 << (x % 8)));
    return XCreateBitmapFromData(d, window, data.data(), 16, 16);
}

// The source and mask can be freed at once, as the server keeps what the cursor needs. The cursor
// itself stays with the widget until TableDestroy.
Cursor display_cursor(Display *d, Window window, bool transpose, XColor *fg, XColor *bg) {
    const DisplayBits shape = display_shape(transpose);
    Pixmap source = display_bitmap(d, window, shape);
    Pixmap mask = display_bitmap(d, window, display_mask(shape));
    Cursor cursor = XCreatePixmapCursor(d, source, mask, fg, bg, 8, 8);
    XFreePixmap(d, source);
    XFreePixmap(d, mask);
    return cursor;
}

// The depth must be that of the widget's window, or XCopyArea between the two would fail. X also
// refuses a zero size, hence the minimum of 1. The contents are undefined until something is
// drawn.
Pixmap display_pixmap(Widget w, int width, int height) {
    const TablePart &t = table_part(w);
    return XCreatePixmap(t.display, RootWindowOfScreen(XtScreen(w)), static_cast<unsigned>(std::max(1, width)),
                         static_cast<unsigned>(std::max(1, height)), w->core.depth);
}

// The right (bottom) edge of the last column (row).
int display_last_right(const TablePart &t) {
    const TableColumn *c = t.columns;
    while (c->next) c = c->next;
    return c->right;
}
int display_last_bottom(const TablePart &t) {
    const TableRow *r = t.rows;
    while (r->next) r = r->next;
    return r->bottom;
}

// The region's new extent along one axis: growth adds to the free room and
// asks the application for more; shrinking takes the free room from the
// last column's (row's) edge, also when none is cut, and trims what no
// longer fits.
void display_take(Widget w, unsigned short &work, short &room, int extent, int last_edge, void (*trim)(Widget)) {
    // Growth from 183 to 185 adds 2 to the free room. Shrinking to 150 with the last edge at 120
    // leaves 30; with the last edge at 170 it leaves -20, and the trim routine is then called. An
    // equal extent changes nothing. The new extent is stored before TableController or the trim
    // routine runs, so both see the new size.
    if (extent > work) {
        room = static_cast<short>(room + (extent - work));
        work = static_cast<unsigned short>(extent);
        TableController(w);
    } else if (extent < work) {
        work = static_cast<unsigned short>(extent);
        room = static_cast<short>(extent - last_edge);
        trim(w);
    }
}

}  // namespace

// Requires a realized widget and is run once, from the first TableRefresh, as it would otherwise
// overwrite resources already held. The colours are those of the work area.
void TableDisplayInitialize(Widget w) {
    TablePart &t = table_part(w);
    Display *d = t.display;
    t.window = XtWindow(w);
    XtVaGetValues(t.work_area, XmNforeground, &t.foreground, XmNbackground, &t.background, nullptr);

    // One value record serves several contexts and is changed step by step, while the mask of each
    // call decides which fields count. The order matters: the grid context needs the dashed style
    // set before it, and the inverting ones the function and plane mask.
    XGCValues v{};
    v.line_width = 0;
    v.foreground = t.background;
    v.background = t.foreground;
    t.background_gc = XCreateGC(d, t.window, GCForeground | GCBackground | GCLineWidth, &v);
    v.foreground = t.foreground;
    v.background = t.background;
    t.text_gc = XCreateGC(d, t.window, GCForeground | GCBackground | GCLineWidth, &v);
    static const char dashes[] = {1, 3, 1, 3};
    v.line_style = LineOnOffDash;
    t.grid_gc = XCreateGC(d, t.window, GCForeground | GCBackground | GCLineWidth | GCLineStyle, &v);
    XSetDashes(d, t.grid_gc, 0, dashes, 4);
    v.function = GXinvert;
    // Inverting only the planes in which the two colours differ turns one colour into the other.
    // With pixels 0 and 1 the mask is 1, so 0 becomes 1 and 1 becomes 0, and drawing a second time
    // restores the picture.
    v.plane_mask = t.foreground ^ t.background;
    t.drag_gc = XCreateGC(d, t.window,
                          GCFunction | GCPlaneMask | GCForeground | GCBackground | GCLineWidth | GCLineStyle, &v);
    XSetDashes(d, t.drag_gc, 0, dashes, 4);
    // The line style is missing from this mask, so the context keeps solid lines although the
    // record still holds the dashed style.
    t.invert_gc = XCreateGC(d, t.window, GCFunction | GCPlaneMask | GCForeground | GCBackground | GCLineWidth, &v);
    XGCValues plain{};
    plain.line_width = 0;
    t.cell_gc = XCreateGC(d, t.window, GCLineWidth, &plain);
    t.state.displayed = 1;

    XGCValues colours{};
    XGetGCValues(d, t.text_gc, GCForeground | GCBackground, &colours);
    XColor fg{}, bg{};
    fg.pixel = colours.foreground;
    bg.pixel = colours.background;
    Colormap map = w->core.colormap;
    // Cursors take red, green and blue values, not pixels, so both pixels are looked up in the
    // widget's colormap first.
    XQueryColor(d, map, &fg);
    XQueryColor(d, map, &bg);
    t.column_cursor = display_cursor(d, t.window, false, &fg, &bg);
    t.row_cursor = display_cursor(d, t.window, true, &fg, &bg);

    t.pixmap = display_pixmap(w, t.work_width, t.work_height);
    XFillRectangle(d, t.pixmap, t.background_gc, 0, 0, std::max(1, static_cast<int>(t.work_width)),
                   std::max(1, static_cast<int>(t.work_height)));
}

// The size is worked out again at each exposure and compared with the stored region. After
// TableInitialize, a 200 wide Table with a 15 wide bar holds 183 while 185 is found here, so its
// first display takes the growth path.
void TableRefresh(Widget w, int, XEvent *event) {
    TablePart &t = table_part(w);
    const int width = std::max(0, w->core.width - (t.vertical_bar ? t.vertical_bar->core.width : 0));
    const int height = std::max(0, w->core.height - (t.horizontal_bar ? t.horizontal_bar->core.height : 0));
    const bool first = !t.state.displayed;
    if (first) {
        TableDisplayInitialize(w);
        t.state.drawing_suspended = table_put_cell_suspended ? 1 : 0;
    }
    TableCallbackStruct resized{TABLE_RESIZED, event, 0, 0, 0, 0, 0, 0};

    // One axis growing is enough for this path, even if the other shrinks. The old pixmap is
    // dropped without a copy because everything is repainted.
    if (width > t.work_width || height > t.work_height) {
        XFreePixmap(t.display, t.pixmap);
        t.pixmap = display_pixmap(w, width, height);
        {
            // The inner block ends the suspension before TableRepaintWork, so that the changes to
            // both axes lead to one full repaint.
            TableSuspend suspended(t);
            display_take(w, t.work_width, t.free_width, width, display_last_right(t), TableTrimColumns);
            display_take(w, t.work_height, t.free_height, height, display_last_bottom(t), TableTrimRows);
        }
        TableRepaintWork(w, TABLE_ALL);
        TableCallActivate(w, &resized);
        return;
    }
    // Here neither axis has grown. The old picture is copied before display_take changes the
    // stored extents that the copy uses, and the smaller pixmap is in place before columns or rows
    // are trimmed.
    if (width < t.work_width || height < t.work_height) {
        Pixmap smaller = display_pixmap(w, width, height);
        XFillRectangle(t.display, smaller, t.background_gc, 0, 0, std::max(1, width), std::max(1, height));
        XCopyArea(t.display, t.pixmap, smaller, t.text_gc, 0, 0, std::max(1, static_cast<int>(t.work_width)),
                  std::max(1, static_cast<int>(t.work_height)), 0, 0);
        XFreePixmap(t.display, t.pixmap);
        t.pixmap = smaller;
        display_take(w, t.work_width, t.free_width, width, display_last_right(t), TableTrimColumns);
        display_take(w, t.work_height, t.free_height, height, display_last_bottom(t), TableTrimRows);
        TableCallActivate(w, &resized);
    }
    // The first display has to draw all cells into the pixmap. Later exposures only copy the
    // damaged rectangle from it.
    if (first) {
        TableRepaintWork(w, TABLE_ALL);
    } else if (event && event->type == Expose) {
        const XExposeEvent &e = event->xexpose;
        TableCopyToWindow(w, e.x, e.y, e.width, e.height);
    }
}

// A nonmaskable handler also receives other kinds of event, so the type is tested first. The whole
// region is copied, and clearing the flag makes later GraphicsExpose events pass without effect
// until it is set again.
void TableProcessGraphicsExpose(Widget, XtPointer client, XEvent *event, Boolean *) {
    Widget w = static_cast<Widget>(client);
    TablePart &t = table_part(w);
    if (event->type != GraphicsExpose || !t.state.expose_pending || !t.state.displayed) return;
    TableCopyToWindow(w, 0, 0, t.work_width, t.work_height);
    t.state.expose_pending = 0;
}
