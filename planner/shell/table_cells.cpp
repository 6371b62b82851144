// The Table's cells: putting a text with its alignment, fill, edges, font
// and colours, getting it back, and suspending and resuming cell drawing.
#include <algorithm>
#include <cstring>
#include <vector>

#include "table_private.h"

namespace {

// Stores and reads the cells of a table widget and keeps its picture in step with them. The put
// and get functions find their cell through cells_place. TablePutCell updates the cell's record
// whenever there is one, but draws only while the table is displayed and drawing is not suspended;
// the edge helpers note the changed lines in CellEdgeLists, which are drawn afterwards in a fixed
// order. TableEnablePutCell switches that drawing off, and on resuming paints the given block
// afresh.
struct CellPlace {
    TableCell *cell = nullptr;
    TableColumn *left = nullptr;   // node of the column's left edge
    TableRow *row = nullptr;       // the row's node (its bottom edge)
};

// The cell of a column and row, or nothing when either is beyond the lists,
// hidden, or the table has no cells.
CellPlace cells_place(const TablePart &t, int column, int row) {
    CellPlace p;
    if (!t.cells || column < 0 || row < 0 || column > t.last_column || row > t.last_row) return p;
    TableColumn *c = TableColumnNode(t, column);
    TableRow *r = TableRowNode(t, row);
    // Zero width or height marks a hidden column or row; the place stays empty, so a put to it
    // returns False and stores nothing.
    if (!c || !r || !c->width || !r->height) return p;
    p.cell = TableFindCell(t, column, row);
    // A column's left edge is the right edge of the node before it: left->right is the left x and
    // left->next the column itself. Column 0 needs a node before it as well.
    p.left = c->prev;
    p.row = r;
    return p;
}

// Segments of the edges a put changes, in the order they are drawn.
struct CellEdgeLists {
    std::vector<XSegment> upper_colour;   // restored in the upper neighbour's background
    std::vector<XSegment> left_colour;    // in the left neighbour's background
    std::vector<XSegment> own_colour;     // in the cell's own background
    std::vector<XSegment> table_colour;   // in the table background
    std::vector<XSegment> grid;           // dashed
    std::vector<XSegment> solid;
};

XSegment cells_segment(int x1, int y1, int x2, int y2) {
    return {static_cast<short>(x1), static_cast<short>(y1), static_cast<short>(x2), static_cast<short>(y2)};
}

// Does a neighbour keep its own solid line on the shared edge, or is it a
// header whose line stays? Then a cleared edge is not restored.
bool cells_line_stays(const TablePart &t, const TableCell *neighbour, bool neighbour_edge) {
    return neighbour && (neighbour_edge || TableIsHeaderCell(t, neighbour));
}

// The top or left edge of a cell: the line lies on the neighbour's fill.
// `line` is the edge as a segment, `dash` its dashed part.
void cells_leading_edge(const TablePart &t, bool given, unsigned &flag, const TableCell *neighbour,
                        bool neighbour_edge, bool header, XSegment line, XSegment dash, std::vector<XSegment> &colour,
                        CellEdgeLists &lists) {
    if (given) {
        // An edge that is already solid needs no drawing: the cell's own fill starts one pixel
        // further in and has not touched this line.
        if (!flag) {
            flag = 1;
            lists.solid.push_back(line);
        }
        return;
    }
    if (!flag) return;
    // Cleared before the test below, since the cell gives up its edge even where the line stays
    // for the neighbour or a header.
    flag = 0;
    if (header || cells_line_stays(t, neighbour, neighbour_edge)) return;
    // A cell of the first visible row (column) has no neighbour there: its
    // line goes back to the table background, and no grid line lies there.
    if (neighbour && neighbour->background != TABLE_BACKGROUND && t.state.colour_display)
        colour.push_back(line);
    else
        lists.table_colour.push_back(line);
    if (neighbour && t.table_gridlines) lists.grid.push_back(dash);
}

// The bottom or right edge: the line lies on the cell's own fill.
void cells_trailing_edge(const TablePart &t, bool given, unsigned &flag, const TableCell *neighbour,
                         bool neighbour_edge, bool header, bool refilled, XSegment line, XSegment dash,
                         CellEdgeLists &lists) {
    const bool neighbour_solid = neighbour && neighbour_edge;
    if (given) {
        // A refill covers the bottom and right lines, unlike the top and left ones, so a solid
        // edge that was there before is drawn again.
        if (!flag || refilled) {
            flag = 1;
            lists.solid.push_back(line);
        }
        return;
    }
    if (flag) {
        flag = 0;
        if (header || neighbour_solid) return;
        lists.own_colour.push_back(line);
        if (t.table_gridlines) lists.grid.push_back(dash);
        return;
    }
    // The edge was clear and stays clear, so something is drawn only if the fill has wiped a
    // neighbour's line, a header's line or the dashes.
    if (!refilled) return;
    if (header || neighbour_solid)
        lists.solid.push_back(line);
    else if (t.table_gridlines)
        lists.grid.push_back(dash);
}

void cells_draw(Widget w, GC gc, std::vector<XSegment> &list) {
    TableXDrawSegments(w, gc, list.data(), static_cast<int>(list.size()), True);
}

void cells_draw_in(Widget w, std::vector<XSegment> &list, const TableCell *colour_of) {
    TablePart &t = table_part(w);
    // Returns before colour_of is used. A neighbour may be null, but then its list is empty,
    // because cells_leading_edge adds to it only for an existing neighbour.
    if (list.empty()) return;
    XSetForeground(t.display, t.cell_gc, TableCellFill(t, colour_of));
    cells_draw(w, t.cell_gc, list);
}

int cells_code_of(const TableCell *c) {
    if (c->align_left) return TABLE_ALIGN_LEFT;
    if (c->align_right) return TABLE_ALIGN_RIGHT;
    return TABLE_ALIGN_CENTRE;
}

}  // namespace

Boolean TablePutCell(Widget w, int column, int row, const char *text, int horizontal, int confine, Boolean fill,
                     int edges, XFontStruct *font, Pixel foreground, Pixel background) {
    TablePart &t = table_part(w);
    const CellPlace p = cells_place(t, column, row);
    TableCell *cell = p.cell;
    if (!cell) return False;
    const bool empty = !text || !*text;
    // Compared before the colours are overwritten; the new ones must be stored before any fill,
    // which takes its colour from the cell.
    const bool background_changes = cell->background != background;
    cell->foreground = foreground;
    cell->background = background;
    const bool draw = t.state.displayed && !t.state.drawing_suspended;
    // These are the lines around the cell, not its inside. With left 80 and right 140, the copy
    // below covers 81 to 140, with the right line, and the inversion 81 to 139, without it.
    const int left = p.left->right, right = p.left->next->right;
    const int top = TableTopOf(p.row), bottom = p.row->bottom;
    TableCell *found = nullptr;
    TableColumn *found_node = nullptr;
    bool refilled = false;
    if (draw) {
        if (row == t.active_row) TableDrawActiveCell(w);
        if (cell->text) {
            // Clearing comes while the record still has the old text and fill. If the new text is
            // empty, a text further left may now run into this cell, and the search returns it to
            // be drawn again below.
            TableClearCellContents(w, cell, p.left, p.row, True);
            refilled = true;
            cell->fill = fill ? 1 : 0;
            if (empty) TableSearchBackwards(w, cell, p.left, p.row, fill ? 3 : 1, &found, &found_node, True);
        } else {
            if (background_changes && t.state.colour_display) {
                XSetForeground(t.display, t.cell_gc, TableCellFill(t, cell));
                TableXFillRectangle(w, t.cell_gc, static_cast<short>(left + 1), static_cast<short>(top + 1),
                                    p.left->next->width, p.row->height, False);
                // The fill has wiped the inversion of a selected or marked cell, so it is applied
                // again.
                if (cell->selected || cell->marked)
                    TableXFillRectangle(w, t.invert_gc, static_cast<short>(left + 1), static_cast<short>(top + 1),
                                        static_cast<unsigned short>(std::max(0, right - left - 1)),
                                        static_cast<unsigned short>(std::max(0, bottom - top - 1)), False);
                TableCopyToWindow(w, left + 1, top + 1, right - left, bottom - top);
                refilled = true;
            }
            // The mode depends on what changes: an empty put with the same fill takes 3, one that
            // changes the fill takes 2, and a new text takes 3 or 1 by the old fill. Comparing as
            // bool lets any nonzero `fill` match a stored 1.
            int mode = 1;
            if (!empty) {
                mode = cell->fill ? 3 : 1;
            } else if (static_cast<bool>(cell->fill) == static_cast<bool>(fill)) {
                mode = 3;
            } else {
                // Turning the fill on is stored before the search and turning it off after it, so
                // in both cases the search sees the cell as filled.
                if (fill) cell->fill = 1;
                mode = 2;
            }
            TableSearchBackwards(w, cell, p.left, p.row, mode, &found, &found_node, True);
        }
    }
    cell->fill = fill ? 1 : 0;
    XtFree(cell->text);
    // The cell owns its text as an Xt allocation. An empty string is stored as null, which the
    // tests of cell->text take as no text.
    cell->text = empty ? nullptr : XtNewString(text);
    // A code that is neither right nor centre falls back to left, so exactly one of the three
    // flags is set.
    cell->align_left = horizontal != TABLE_ALIGN_RIGHT && horizontal != TABLE_ALIGN_CENTRE;
    cell->align_right = horizontal == TABLE_ALIGN_RIGHT;
    cell->align_centre = horizontal == TABLE_ALIGN_CENTRE;
    cell->confine = confine == TABLE_CONFINE;
    const bool header = TableIsHeaderCell(t, cell);
    cell->font = font ? font : (t.table_headers && (column == 0 || row == 0) ? t.bold_font : t.font);

    CellEdgeLists lists;
    unsigned flag = cell->top_edge;
    // The dashed part stops two pixels short of each end: a line from 80 to 140 has dashes from 82
    // to 138.
    cells_leading_edge(t, edges & TABLE_EDGE_TOP, flag, cell->up, cell->up && cell->up->bottom_edge, header,
                       cells_segment(left, top, right, top), cells_segment(left + 2, top, right - 2, top),
                       lists.upper_colour, lists);
    cell->top_edge = flag;
    flag = cell->left_edge;
    cells_leading_edge(t, edges & TABLE_EDGE_LEFT, flag, cell->left, cell->left && cell->left->right_edge, header,
                       cells_segment(left, top, left, bottom), cells_segment(left, top + 2, left, bottom - 2),
                       lists.left_colour, lists);
    cell->left_edge = flag;
    flag = cell->bottom_edge;
    cells_trailing_edge(t, edges & TABLE_EDGE_BOTTOM, flag, cell->down, cell->down && cell->down->top_edge, header,
                        refilled, cells_segment(left, bottom, right, bottom),
                        cells_segment(left + 2, bottom, right - 2, bottom), lists);
    cell->bottom_edge = flag;
    flag = cell->right_edge;
    cells_trailing_edge(t, edges & TABLE_EDGE_RIGHT, flag, cell->right, cell->right && cell->right->left_edge,
                        header, refilled, cells_segment(right, top, right, bottom),
                        cells_segment(right, top + 2, right, bottom - 2), lists);
    cell->right_edge = flag;

    if (draw) {
        // Restored lines come first, dashes next and solid lines last, so that neither of the
        // others cuts a solid one.
        cells_draw_in(w, lists.upper_colour, cell->up);
        cells_draw_in(w, lists.left_colour, cell->left);
        cells_draw_in(w, lists.own_colour, cell);
        cells_draw(w, t.background_gc, lists.table_colour);
        cells_draw(w, t.grid_gc, lists.grid);
        cells_draw(w, t.text_gc, lists.solid);
        // A restored line also crossed the corners, where other edges meet:
        // the cell's grid is drawn again over it.
        if (!lists.upper_colour.empty() || !lists.left_colour.empty() || !lists.own_colour.empty() ||
            !lists.table_colour.empty())
            TableDrawGrid(w, left, top, right - left + 1, bottom - top + 1, True);
        if (found) TablePositionString(w, found, found_node, p.row, True, True);
        if (cell->text) TablePositionString(w, cell, p.left, p.row, True, True);
        if (row == t.active_row) TableDrawActiveCell(w);
    }
    return True;
}

Boolean TableGetCell(Widget w, int column, int row, char *text, std::size_t room, int *length, int *horizontal,
                     int *confine, unsigned char *fill, int *edges, XFontStruct **font, Pixel *foreground,
                     Pixel *background) {
    const TablePart &t = table_part(w);
    const TableCell *cell = cells_place(t, column, row).cell;
    if (!cell) return False;
    // `length` reports the whole text even when the buffer is too small: "Quarter" with room 4
    // gives "Qua" and 7, so a caller can see the cut. With room 0 the buffer is not touched.
    const std::size_t size = cell->text ? std::strlen(cell->text) : 0;
    if (text && room > 0) {
        const std::size_t n = std::min(size, room - 1);
        if (n) std::memcpy(text, cell->text, n);
        text[n] = '\0';
    }
    if (length) *length = static_cast<int>(size);
    if (horizontal) *horizontal = cells_code_of(cell);
    if (confine) *confine = cell->confine ? TABLE_CONFINE : TABLE_RUN_ON;
    if (fill) *fill = cell->fill ? 1 : 0;
    if (edges)
        *edges = (cell->left_edge ? TABLE_EDGE_LEFT : 0) | (cell->right_edge ? TABLE_EDGE_RIGHT : 0) |
                 (cell->top_edge ? TABLE_EDGE_TOP : 0) | (cell->bottom_edge ? TABLE_EDGE_BOTTOM : 0);
    if (font) *font = cell->font;
    if (foreground) *foreground = cell->foreground;
    if (background) *background = cell->background;
    return True;
}

bool TableGetCellText(Widget w, int column, int row, std::string *text) {
    const TableCell *cell = cells_place(table_part(w), column, row).cell;
    // False means no visible cell and leaves *text alone; a cell without text gives true and an
    // empty string.
    if (!cell) return false;
    if (text) *text = cell->text ? cell->text : "";
    return true;
}

Boolean TableEnablePutCell(Widget w, Boolean enable, int column, int first_row, int last_row) {
    TablePart &t = table_part(w);
    if (!enable) {
        // Suspension is a flag and not a count: one enabling call ends any number of earlier
        // disabling ones.
        t.state.drawing_suspended = 1;
        table_put_cell_suspended = true;
        return True;
    }
    t.state.drawing_suspended = 0;
    table_put_cell_suspended = false;
    if (first_row > last_row || t.last_row < 0 || t.last_column < 0) return True;
    first_row = std::clamp(first_row, 0, static_cast<int>(t.last_row));
    last_row = std::min(last_row, static_cast<int>(t.last_row));
    const TableRow *first_node = TableRowNode(t, first_row), *last_node = TableRowNode(t, last_row);
    const int y = TableTopOf(first_node);
    // Both border lines belong to the block: a top of 40 and a bottom of 100 give 61. A negative
    // free_height then shortens a block that reaches the last row, so -6 leaves 55, except with
    // headers and a first row of 1.
    int height = last_node->bottom - y + 1;
    if (last_row == t.last_row && !(t.table_headers && first_row == 1) && t.free_height < 0)
        height += t.free_height;
    int x = 0;
    int fill_x = 0;   // where the cells of the block start
    if (column <= 0 || column > t.last_column) {
        column = 0;
    } else if (t.table_headers && column == 1) {
        x = t.columns->next->right;
        fill_x = x + 1;
    } else {
        const TableColumn *node = TableColumnNode(t, column);
        fill_x = TableLeftOf(node) + 1;
        // The grid and the copy start a little left of the column, the fill just inside it. With
        // the left line at 200 and a char_width of 8, x is 189 and fill_x 201.
        x = std::max(0, TableLeftOf(node) - t.char_width - 3);
    }
    const int width = t.work_width + 2 - x;
    if (!t.state.displayed || height <= 0) return True;
    // The block is drawn afresh: what the suspended puts left in the
    // picture goes first, then cells, grid, texts and selections, and the
    // texts that run into the block from the left.
    TableDrawActiveCell(w);
    TableXFillRectangle(w, t.background_gc, static_cast<short>(fill_x), static_cast<short>(y),
                        static_cast<unsigned short>(std::max(0, t.work_width - fill_x)),
                        static_cast<unsigned short>(height), False);
    // The steps from here to the copy pass False and work on the picture; the single
    // TableCopyToWindow then shows the finished block at once.
    TableDrawCells(w, column, first_row, t.last_column, last_row, False);
    TableDrawGrid(w, x, y, width, height, False);
    TableDrawStrings(w, column, first_row, t.last_column, last_row, False);
    if (column > 0) {
        const TableColumn *node = TableColumnNode(t, column);
        for (int r = first_row; r <= last_row; ++r) {
            TableRow *rn = TableRowNode(t, r);
            TableCell *cell = TableFindCell(t, column, r);
            // A first cell with its own text ends a run from the left, and a hidden column shows
            // none, so neither needs a search.
            if (!cell || cell->text || !node->width) continue;
            TableCell *found = nullptr;
            TableColumn *found_node = nullptr;
            TableSearchBackwards(w, cell, node->prev, rn, 3, &found, &found_node, False);
            if (found) TablePositionString(w, found, found_node, rn, False, False);
        }
    }
    TableDrawSelections(w, column, first_row, t.last_column, last_row, False);
    TableCopyToWindow(w, x, y, width, height);
    TableDrawActiveCell(w);
    return True;
}
