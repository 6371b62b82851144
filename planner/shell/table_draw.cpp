// Drawing the Table: the pixmap-and-window primitives, the full repaint in
// its fixed order (background, cell backgrounds, grid, texts, selections,
// active-cell frame), the grid with its dashed lines and solid edges, and
// clearing a cell with the area its text ran over.
#include <algorithm>
#include <vector>

#include "table_private.h"

namespace {

// Every primitive below asks this first, so a caller may draw before the widget is shown or its
// pixmap exists and nothing happens.
bool draw_ready(const TablePart &t) { return t.state.displayed && t.pixmap; }

// Segments drawn in batches.
class DrawSegments {
  public:
    // The batch keeps only the handles. Its owner must flush before it goes out of scope, because
    // nothing is drawn on destruction.
    DrawSegments(Widget w, GC gc, Boolean to_window) : w_(w), gc_(gc), to_window_(to_window) {}
    void add(int x1, int y1, int x2, int y2) {
        // XSegment holds 16-bit coordinates, so the ints are narrowed here and must already fit.
        list_.push_back({static_cast<short>(x1), static_cast<short>(y1), static_cast<short>(x2),
                         static_cast<short>(y2)});
    }
    // Tested once per cell in TableDrawGrid, not once per segment. A cell adds at most four
    // segments to one list, so a list at 390 can reach 394 before it is flushed.
    bool full() const { return list_.size() > 390; }
    void flush() {
        // Clearing keeps the vector's capacity, so later batches need no new allocation.
        if (!list_.empty())
            TableXDrawSegments(w_, gc_, list_.data(), static_cast<int>(list_.size()), to_window_);
        list_.clear();
    }

  private:
    Widget w_;
    GC gc_;
    Boolean to_window_;
    std::vector<XSegment> list_;
};

}  // namespace

// ------------------------------------------------------------ primitives

void TableXDrawLine(Widget w, GC gc, short x1, short y1, short x2, short y2, Boolean to_window) {
    const TablePart &t = table_part(w);
    // The pixmap is always drawn and the window only on request. Content drawn with to_window
    // False shows up once TableCopyToWindow has copied the area.
    if (!draw_ready(t)) return;
    XDrawLine(t.display, t.pixmap, gc, x1, y1, x2, y2);
    if (to_window && t.window) XDrawLine(t.display, t.window, gc, x1, y1, x2, y2);
}

void TableXFillRectangle(Widget w, GC gc, short x, short y, unsigned short width, unsigned short height,
                         Boolean to_window) {
    const TablePart &t = table_part(w);
    // A zero size draws nothing. The sizes are unsigned, so callers clamp negative differences to
    // zero before the cast; -1 would arrive here as 65535.
    if (!draw_ready(t) || !width || !height) return;
    XFillRectangle(t.display, t.pixmap, gc, x, y, width, height);
    if (to_window && t.window) XFillRectangle(t.display, t.window, gc, x, y, width, height);
}

void TableXFillRectangles(Widget w, GC gc, XRectangle *rects, int count, Boolean to_window) {
    const TablePart &t = table_part(w);
    // A count of zero is allowed, so a caller can hand over an empty list without testing it.
    if (!draw_ready(t) || count <= 0) return;
    XFillRectangles(t.display, t.pixmap, gc, rects, count);
    if (to_window && t.window) XFillRectangles(t.display, t.window, gc, rects, count);
}

void TableXDrawSegments(Widget w, GC gc, XSegment *segments, int count, Boolean to_window) {
    const TablePart &t = table_part(w);
    if (!draw_ready(t) || count <= 0) return;
    XDrawSegments(t.display, t.pixmap, gc, segments, count);
    if (to_window && t.window) XDrawSegments(t.display, t.window, gc, segments, count);
}

void TableXDrawRectangles(Widget w, GC gc, XRectangle *rects, int count, Boolean to_window) {
    const TablePart &t = table_part(w);
    if (!draw_ready(t) || count <= 0) return;
    XDrawRectangles(t.display, t.pixmap, gc, rects, count);
    if (to_window && t.window) XDrawRectangles(t.display, t.window, gc, rects, count);
}

void TableXDrawString(Widget w, GC gc, short x, short y, const char *text, int length, Boolean to_window) {
    const TablePart &t = table_part(w);
    if (!draw_ready(t) || length <= 0) return;
    XDrawString(t.display, t.pixmap, gc, x, y, text, length);
    if (to_window && t.window) XDrawString(t.display, t.window, gc, x, y, text, length);
}

void TableXCopyArea(Widget w, short src_x, short src_y, unsigned short width, unsigned short height, short dest_x,
                    short dest_y) {
    const TablePart &t = table_part(w);
    if (!draw_ready(t) || !width || !height) return;
    // Pixmap and window each shift their own content, which keeps the two in step without a second
    // copy between them. XCopyArea copes with overlapping source and destination.
    XCopyArea(t.display, t.pixmap, t.pixmap, t.text_gc, src_x, src_y, width, height, dest_x, dest_y);
    if (t.window) XCopyArea(t.display, t.window, t.window, t.text_gc, src_x, src_y, width, height, dest_x, dest_y);
}

void TableCopyToWindow(Widget w, int x, int y, int width, int height) {
    const TablePart &t = table_part(w);
    if (!draw_ready(t) || !t.window) return;
    // Only what the pixmap holds.
    const int x2 = std::min<int>(x + width, t.work_width), y2 = std::min<int>(y + height, t.work_height);
    // The left and top are clamped only after the far edges are worked out. With x = -5 and width
    // 20 the far edge is 15, so 15 pixels are copied from 0; clamping first would have copied 20.
    x = std::max(0, x);
    y = std::max(0, y);
    if (x2 <= x || y2 <= y) return;
    XCopyArea(t.display, t.pixmap, t.window, t.text_gc, x, y, static_cast<unsigned>(x2 - x),
              static_cast<unsigned>(y2 - y), x, y);
}

Pixel TableCellFill(const TablePart &t, const TableCell *cell) {
    // A cell's own colour counts only on a colour display and when it is not TABLE_BACKGROUND. A
    // null cell gets the table's background.
    return cell && cell->background != TABLE_BACKGROUND && t.state.colour_display ? cell->background : t.background;
}

// ------------------------------------------------------------ repaint

void TableRepaintWork(Widget w, int mode) {
    TablePart &t = table_part(w);
    if (!draw_ready(t)) return;
    // With no header row or column in the lists, these zeros stand and the whole work area is
    // repainted.
    int x = 0, y = 0, first_column = 0, first_row = 0;
    if (mode == TABLE_ALL) {
    } else if (mode == TABLE_BUT_HEADER_ROW) {
        // The lists begin with a head node that is no row or column itself, so the header row is
        // the node after it. Painting starts one pixel below its bottom line, which therefore
        // stays as it is.
        if (const TableRow *r0 = t.rows->next) {
            y = r0->bottom + 1;
            first_row = 1;
        }
    } else if (const TableColumn *c0 = t.columns->next) {
        // Reached for every mode but the two above. With the header column's line at 80 and a work
        // width of 500, x is 81 and the width below comes to 419.
        x = c0->right + 1;
        first_column = 1;
    }
    // A header larger than the work area would give a negative size, which the unsigned casts
    // would turn into a huge one.
    const int width = std::max(0, t.work_width - x), height = std::max(0, t.work_height - y);
    // The fill also removes earlier inversion. Selections are drawn by inverting pixels, so
    // inverting over an old selection would make it vanish.
    TableXFillRectangle(w, t.background_gc, static_cast<short>(x), static_cast<short>(y),
                        static_cast<unsigned short>(width), static_cast<unsigned short>(height), False);
    TableDrawCells(w, first_column, first_row, t.last_column, t.last_row, False);
    TableDrawGrid(w, x, y, width, height, False);
    TableDrawStrings(w, first_column, first_row, t.last_column, t.last_row, False);
    TableDrawSelections(w, first_column, first_row, t.last_column, t.last_row, False);
    // Everything so far went to the pixmap only, so the window changes in one copy and the stages
    // in between are not seen.
    TableCopyToWindow(w, x, y, width, height);
    // The frame draws to pixmap and window itself, so it needs no copy after it.
    TableDrawActiveCell(w);
}

void TableClearAndRefresh(Widget w) {
    if (table_part(w).state.displayed) TableRepaintWork(w, TABLE_ALL);
}

void TableDrawCells(Widget w, int first_column, int first_row, int last_column, int last_row, Boolean to_window) {
    TablePart &t = table_part(w);
    // An inverted range is taken as empty. The drawing_suspended flag stops cells, grid, strings
    // and selections here, but not the primitives.
    if (!draw_ready(t) || last_column < first_column || last_row < first_row || t.state.drawing_suspended) return;
    TableForEachCell(t, first_column, first_row, last_column, last_row,
                   [&](TableCell *c, TableColumn *left, TableRow *row, int, int) {
                       if (c->background == TABLE_BACKGROUND) return;
                       // The callback gets the node left of the cell's column: left->right is the
                       // line on the cell's left and left->next the column itself. The colour is
                       // set for each cell because all of them share cell_gc.
                       XSetForeground(t.display, t.cell_gc, c->background);
                       TableXFillRectangle(w, t.cell_gc, static_cast<short>(left->right + 1),
                                           static_cast<short>(TableTopOf(row) + 1), left->next->width, row->height,
                                           to_window);
                   });
}

void TableDrawGrid(Widget w, int x, int y, int width, int height, Boolean to_window) {
    TablePart &t = table_part(w);
    // Both limits are inclusive: x = 81 with width 419 ends at 499.
    const int right_limit = x + width - 1, bottom_limit = y + height - 1;
    if (y >= t.work_height || x >= t.work_width || !draw_ready(t) || !t.columns->next || !t.rows->next ||
        !t.cells || t.state.drawing_suspended)
        return;
    // One list for each graphics context, since an X segment request draws with a single one.
    DrawSegments solid(w, t.text_gc, to_window), erased(w, t.background_gc, to_window),
        dashed(w, t.grid_gc, to_window);
    auto flush_all = [&] {
        // The order matters where lines share pixels: erased lines cover solid ones, and dashed
        // lines come last. Dashes are therefore left out further down wherever a solid edge takes
        // the same line.
        solid.flush();
        erased.flush();
        dashed.flush();
    };
    // The whole lists: a column or row being added is there before it is counted.
    constexpr int all = 1 << 30;
    TableForEachCell(t, 0, 0, all, all, [&](TableCell *c, TableColumn *left_node, TableRow *row, int, int) {
        const int left = left_node->right, right = left_node->next->right;
        const int top = TableTopOf(row), bottom = row->bottom;
        // Every cell is visited and those outside the area are dropped here. The comparisons are
        // strict, so a cell that only touches the area with a border line still gets drawn.
        if (right < x || bottom < y || left > right_limit || top > bottom_limit) return;
        // Vertical solid lines are cut to the area, while horizontal ones run the full width of
        // the cell.
        const int v_from = std::max(y, top), v_to = std::min(bottom, bottom_limit);
        if (TableIsHeaderCell(t, c)) {
            // A header cell draws only its right and bottom lines, in the background colour while
            // it is selected or marked.
            DrawSegments &list = c->selected || c->marked ? erased : solid;
            list.add(left, bottom, right, bottom);
            list.add(right, v_from, right, v_to);
        } else {
            bool right_solid = false, bottom_solid = false;
            if (c->left_edge) solid.add(left, v_from, left, v_to);
            if (c->right_edge && right <= right_limit) {
                solid.add(right, v_from, right, v_to);
                // Remembered so that the gridline part adds no dashes on top of this edge.
                right_solid = true;
            }
            if (c->top_edge) solid.add(left, top, right, top);
            if (c->bottom_edge) {
                solid.add(left, bottom, right, bottom);
                bottom_solid = true;
            }
            if (t.table_gridlines) {
                // The right neighbour's left edge lies on this same line, so it rules out the
                // dashes too. They stop two pixels short of the corners: top 20 and bottom 40 give
                // 22 to 38. They are not cut to the area, so the pattern starts at the same pixel
                // however little is repainted.
                if (!right_solid && !(c->right && c->right->left_edge) && right <= right_limit &&
                    top + 2 <= bottom_limit && y < bottom - 2)
                    dashed.add(right, top + 2, right, bottom - 2);
                if (!bottom_solid && !(c->down && c->down->top_edge)) dashed.add(left + 2, bottom, right - 2, bottom);
            }
        }
        // All three lists go out together even if only one is full, which keeps the drawing order
        // among them.
        if (solid.full() || erased.full() || dashed.full()) flush_all();
    });
    flush_all();
}

void TableDrawStrings(Widget w, int first_column, int first_row, int last_column, int last_row, Boolean to_window) {
    TablePart &t = table_part(w);
    if (!draw_ready(t) || last_column < first_column || last_row < first_row || t.state.drawing_suspended) return;
    TableForEachCell(t, first_column, first_row, last_column, last_row,
                   [&](TableCell *c, TableColumn *left, TableRow *row, int, int) {
                       // Cells without text are passed over; their background is already painted
                       // by TableDrawCells.
                       if (c->text) TablePositionString(w, c, left, row, False, to_window);
                   });
}

void TableDrawSelections(Widget w, int first_column, int first_row, int last_column, int last_row,
                         Boolean to_window) {
    TablePart &t = table_part(w);
    if (!draw_ready(t) || last_column < first_column || last_row < first_row || t.state.drawing_suspended) return;
    std::vector<XRectangle> rects;
    auto flush = [&] {
        // Also called with an empty list at the end, which the primitive ignores.
        TableXFillRectangles(w, t.invert_gc, rects.data(), static_cast<int>(rects.size()), to_window);
        rects.clear();
    };
    TableForEachCell(t, first_column, first_row, last_column, last_row,
                   [&](TableCell *c, TableColumn *left, TableRow *row, int ci, int ri) {
                       // While an active width is set, the active cell is left uninverted even if
                       // selected.
                       if (!c->selected || (t.active_width && ri == t.active_row && ci == t.active_column)) return;
                       rects.push_back(TableCellInterior(left->right, TableTopOf(row), left->next->right, row->bottom));
                       if (rects.size() >= 99) flush();
                   });
    flush();
}

void TableDrawActiveCell(Widget w) {
    TablePart &t = table_part(w);
    if (!draw_ready(t) || !t.active_width || !t.active_height || !t.active_cell) return;
    // Two nested outlines make a frame two pixels thick: the inner one starts a pixel further in
    // and is two smaller each way. An active width of 1 would give -1 for the inner one, hence the
    // clamp to zero.
    XRectangle frame[2] = {
        {t.active_x, t.active_y, static_cast<unsigned short>(std::max(0, static_cast<int>(t.active_width))),
         static_cast<unsigned short>(std::max(0, static_cast<int>(t.active_height)))},
        {static_cast<short>(t.active_x + 1), static_cast<short>(t.active_y + 1),
         static_cast<unsigned short>(std::max(0, t.active_width - 2)),
         static_cast<unsigned short>(std::max(0, t.active_height - 2))},
    };
    TableXDrawRectangles(w, t.invert_gc, frame, 2, True);
}

// ------------------------------------------------------------ clearing

namespace {

// Steps 2 to 5 of clearing one cell: its fill, grid and solid lines, and
// its interior on the inversion list.
void draw_clear_one(Widget w, TableCell *c, int left, int right, int top, int bottom,
                    std::vector<XRectangle> &inverted) {
    TablePart &t = table_part(w);
    // TableCellFill decides between the cell's own colour and the table background, so clearing
    // does not lose a coloured cell.
    XSetForeground(t.display, t.cell_gc, TableCellFill(t, c));
    // With left 80 and right 130 the fill covers 81 to 130. It wipes the cell's own right and
    // bottom lines but not the left and top ones, so only the former are restored below.
    TableXFillRectangle(w, t.cell_gc, static_cast<short>(left + 1), static_cast<short>(top + 1),
                        static_cast<unsigned short>(std::max(0, right - left)),
                        static_cast<unsigned short>(std::max(0, bottom - top)), False);
    if (t.table_gridlines) {
        // No test for solid edges is needed here, since the solid lines are drawn afterwards and
        // cover the dashes.
        TableXDrawLine(w, t.grid_gc, right, top + 2, right, bottom - 2, False);
        TableXDrawLine(w, t.grid_gc, left + 2, bottom, right - 2, bottom, False);
    }
    const bool header = TableIsHeaderCell(t, c);
    // A shared line may belong to the neighbour: its left edge was wiped with this cell's fill and
    // has to come back as well.
    if (c->right_edge || (c->right && c->right->left_edge) || header)
        TableXDrawLine(w, t.text_gc, right, top, right, bottom, False);
    if (c->bottom_edge || (c->down && c->down->top_edge) || header)
        TableXDrawLine(w, t.text_gc, left, bottom, right, bottom, False);
    // Only collected here. The caller inverts after the last fill, so that each cell is filled
    // before it is inverted.
    if (c->selected || c->marked) inverted.push_back(TableCellInterior(left, top, right, bottom));
}

}  // namespace

void TableClearCellContents(Widget w, TableCell *cell, TableColumn *column, TableRow *row, Boolean to_window) {
    TablePart &t = table_part(w);
    // The column argument is the node left of the cell's column, as in the drawing callbacks. The
    // cell itself must not be null; a hidden row or column, with size zero, has nothing to clear.
    TableColumn *own = column ? column->next : nullptr;
    if (!draw_ready(t) || !row || !row->height || !own || !own->width) return;
    const int left = column->right, top = TableTopOf(row), bottom = row->bottom;
    int right = own->right;
    std::vector<XRectangle> inverted;
    draw_clear_one(w, cell, left, right, top, bottom, inverted);

    // The area the text had run on over.
    if (cell->text && !cell->confine && (cell->fill || cell->align_left)) {
        // The text starts three pixels right of the cell's left line. With left 80 and glyph
        // widths adding up to 60, it reaches 143.
        const int reach = left + 3 + [&] {
            int sum = 0;
            for (const char *p = cell->text; *p; ++p) sum += GetTextWidth(cell->font, p);
            return sum;
        }();
        TableColumn *node = TableNextVisible(own);
        for (TableCell *c = cell->right; c && node; c = c->right, node = TableNextVisible(node)) {
            // A cell with text of its own ends the run, and is not cleared.
            if (c->text) break;
            const int c_left = node->prev->right;
            // A fill cell runs on through neighbours that are fill cells too, whatever the text's
            // length. A left-aligned one runs only as far as its text: with a reach of 143, a
            // neighbour starting at 130 is cleared and one at 180 is not.
            if (cell->fill ? !c->fill : c_left >= reach) break;
            draw_clear_one(w, c, c_left, node->right, top, bottom, inverted);
            // The right edge moves along, so the copy to the window includes every cleared
            // neighbour.
            right = node->right;
        }
    }
    TableXFillRectangles(w, t.invert_gc, inverted.data(), static_cast<int>(inverted.size()), False);
    // The lines at left and right both belong to the area, hence the extra pixel. The cell's text
    // is not drawn again here.
    if (to_window) TableCopyToWindow(w, left, top, right - left + 1, bottom - top + 1);
}

// Finds the nearest cell to the left with text and, if that text runs into this cell, clears it
// with its whole run. The cell and its node come back in found and found_node; both are null when
// nothing was cleared.
void TableSearchBackwards(Widget w, TableCell *cell, TableColumn *column, TableRow *row, int mode,
                          TableCell **found, TableColumn **found_node, Boolean to_window) {
    *found = nullptr;
    *found_node = nullptr;
    if (!row || !row->height || !column || !column->next || !column->next->width || !cell->left) return;
    // The node's right is the line on this cell's left. Text ending closer than three pixels to it
    // already counts as running in.
    const int reach = column->right - 3;
    // A fill run must be unbroken, so this cell and each empty cell passed on the way must be fill
    // cells.
    bool all_fill = cell->fill;
    // The left-edge node of the column of the cell left of `edge`.
    auto left_node_of = [](TableColumn *edge) {
        while (edge && edge->prev && edge->width == 0) edge = edge->prev;
        // Zero-width columns are skipped first, then one more step back gives the node on the left
        // of the visible column.
        return edge ? edge->prev : nullptr;
    };
    TableCell *c = cell->left;
    TableColumn *node = left_node_of(column);
    // Stops at the first text or at the row's left end. The flag is updated before stepping, so
    // the cell with the text is not included in it and is tested on its own below.
    while (!c->text && c->left && node) {
        if (!c->fill) all_fill = false;
        c = c->left;
        node = left_node_of(node);
    }
    if (!node || c->confine || !c->text) return;
    // Mode 1 leaves out the fill rule and mode 2 the left-aligned one. A fill cell judged here
    // returns either way and never reaches the width test.
    if (c->fill && mode != 1) {
        if (all_fill) {
            TableClearCellContents(w, c, node, row, to_window);
            *found = c;
            *found_node = node;
        }
        return;
    }
    if (c->align_left && mode != 2) {
        int width = 0;
        for (const char *p = c->text; *p; ++p) width += GetTextWidth(c->font, p);
        // With the text cell's left line at 20 and a width of 50 the text ends at 73. If this
        // cell's left line is at 75, reach is 72 and the text cell is cleared.
        if (static_cast<unsigned short>(node->right + 3 + width) > reach) {
            TableClearCellContents(w, c, node, row, to_window);
            *found = c;
            *found_node = node;
        }
    }
}
