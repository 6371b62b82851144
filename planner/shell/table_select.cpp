// The Table's selection and active cell: the framed cell being edited, the
// rectangle (or the whole rows or columns) dragged between an anchor and
// the current cell, drawn step by step by inverting only the cells that
// enter or leave it, committing what a drag marked, and selecting or
// clearing any range. New cell records are made here too.
#include <algorithm>
#include <vector>

#include "table_private.h"

namespace {

// Rectangles inverted in batches. To the window as well, or into the
// pixmap alone with the bounding box copied to the window at the end; with
// `draw` false the batches are dropped (drawing is suspended).
class TselQueue {
  public:
    TselQueue(Widget w, std::size_t batch, bool to_window, bool draw = true)
        : w_(w), batch_(batch), to_window_(to_window), draw_(draw) {}
    TselQueue(const TselQueue &) = delete;
    TselQueue &operator=(const TselQueue &) = delete;

    void add(const XRectangle &r) {
        if (!r.width || !r.height) return;
        rects_.push_back(r);
        cover(r.x, r.y, r.x + r.width, r.y + r.height);
        if (rects_.size() >= batch_) flush();
    }
    // Takes an area into the bounding box.
    void cover(int x1, int y1, int x2, int y2) {
        left_ = std::min({left_, x1, x2});
        top_ = std::min({top_, y1, y2});
        right_ = std::max({right_, x1, x2});
        bottom_ = std::max({bottom_, y1, y2});
    }
    void flush() {
        if (draw_ && !rects_.empty())
            TableXFillRectangles(w_, table_part(w_).invert_gc, rects_.data(), static_cast<int>(rects_.size()),
                                 to_window_);
        rects_.clear();
    }
    // The last batch, and for a pixmap queue the copy of its bounding box
    // (widened by `widen` pixels on each side) to the window.
    void finish(int widen) {
        flush();
        if (draw_ && !to_window_ && right_ >= left_)
            TableCopyToWindow(w_, left_ - widen, top_ - widen, right_ - left_ + 1 + 2 * widen,
                              bottom_ - top_ + 1 + 2 * widen);
    }

  private:
    Widget w_;
    std::size_t batch_;
    bool to_window_;
    bool draw_;
    std::vector<XRectangle> rects_;
    int left_ = 1 << 20, top_ = 1 << 20, right_ = -(1 << 20), bottom_ = -(1 << 20);
};

// Segments drawn with one graphics context, in batches.
class TselSegments {
  public:
    TselSegments(Widget w, GC gc, std::size_t batch, bool to_window)
        : w_(w), gc_(gc), batch_(batch), to_window_(to_window) {}
    TselSegments(const TselSegments &) = delete;
    TselSegments &operator=(const TselSegments &) = delete;

    void add(int x1, int y1, int x2, int y2) {
        list_.push_back(
            {static_cast<short>(x1), static_cast<short>(y1), static_cast<short>(x2), static_cast<short>(y2)});
        if (list_.size() >= batch_) flush();
    }
    void flush() {
        if (!list_.empty()) TableXDrawSegments(w_, gc_, list_.data(), static_cast<int>(list_.size()), to_window_);
        list_.clear();
    }

  private:
    Widget w_;
    GC gc_;
    std::size_t batch_;
    bool to_window_;
    std::vector<XSegment> list_;
};

// The framed active cell: never inverted, never selected by a drag.
bool tsel_is_active(const TablePart &t, int column, int row) {
    return t.active_width != 0 && t.active_row == row && t.active_column == column;
}

// Whether a marker changes a cell: its mark differs, and it is neither the
// active cell nor a committed one (those keep their look through a drag).
bool tsel_changes(const TablePart &t, const TableCell *c, int column, int row, bool mark) {
    return static_cast<bool>(c->marked) != mark && !tsel_is_active(t, column, row) && !c->selected;
}

XRectangle tsel_interior(const TableColumn *left, const TableRow *row) {
    return TableCellInterior(left->right, TableTopOf(row), left->next->right, row->bottom);
}

// ------------------------------------------------------------ quadrants

// Rows r1..r2 and columns c1..c2 of a marker's pass (empty when reversed).
struct TselPass {
    int r1, r2, c1, c2;
};

// A marker's corners: the anchor (always kept within the data indexes) and
// corners A and B (kept so when asked).
struct TselCorners {
    int ar, ac, ra, ca, rb, cb;
};

TselCorners tsel_corners(const TablePart &t, int ra, int ca, int rb, int cb, bool clamp) {
    TselCorners k{TableClampIndex(t, t.anchor_row, t.last_row), TableClampIndex(t, t.anchor_column, t.last_column),
                    ra, ca, rb, cb};
    if (clamp) {
        k.ra = TableClampIndex(t, ra, t.last_row);
        k.rb = TableClampIndex(t, rb, t.last_row);
        k.ca = TableClampIndex(t, ca, t.last_column);
        k.cb = TableClampIndex(t, cb, t.last_column);
    }
    return k;
}

// Gives `marked` the value `mark` in the cells of the two passes that
// change; the inversions go into the pixmap in batches of 96, and their
// bounding box to the window.
void tsel_mark_passes(Widget w, const TselPass (&passes)[2], bool mark) {
    TablePart &t = table_part(w);
    TselQueue queue(w, 96, false);
    for (const TselPass &p : passes) {
        if (p.r2 < p.r1 || p.c2 < p.c1) continue;
        TableForEachCell(t, p.c1, p.r1, p.c2, p.r2,
                         [&](TableCell *c, TableColumn *left, TableRow *row, int ci, int ri) {
                             if (!tsel_changes(t, c, ci, ri, mark)) return;
                             queue.add(tsel_interior(left, row));
                             c->marked = mark;
                         });
    }
    queue.finish(0);
}

// ------------------------------------------------------------ bands

// A band marker: whole columns (or rows) from `first` to `last`, walked
// upwards (ascending) or downwards. Each line's header cell border is
// redrawn first: marking erases its three outer edges so the header opens
// into the band; unmarking draws two of them again and the third only where
// the neighbour on that side is not marked. Then every cell of the line,
// the header included, changes as in the quadrant markers.
void tsel_band(Widget w, bool columns, int first, int last, bool ascending, bool mark) {
    TablePart &t = table_part(w);
    const int end = columns ? t.last_column : t.last_row;
    first = TableClampIndex(t, first, end);
    last = TableClampIndex(t, last, end);
    if (last < first || !t.cells) return;
    TselQueue queue(w, 98, false);
    TselSegments edges(w, mark ? t.background_gc : t.text_gc, 390, false);
    // The header row (column) that a column's (row's) header cell lies in.
    const TableRow *header_row = t.rows->next;
    const TableColumn *header_column = t.columns->next;
    const bool headers = t.table_headers && (columns ? header_row && header_row->height
                                                     : header_column && header_column->width);
    for (int i = ascending ? first : last; ascending ? i <= last : i >= first; i += ascending ? 1 : -1) {
        if (columns) {
            const TableColumn *node = TableColumnNode(t, i);
            if (!node || !node->width) continue;
            const int left = TableLeftOf(node), right = node->right, bottom = headers ? header_row->bottom : 0;
            const TableCell *head = headers ? TableFindCell(t, i, 0) : nullptr;
            if (head) {
                // Leftward: right and bottom always, left beside an unmarked
                // neighbour; rightward the other way round.
                const bool left_edge = mark || (ascending ? true : head->left && !head->left->marked);
                const bool right_edge =
                    mark || (ascending ? (head->right ? !head->right->marked : t.free_width > 0) : true);
                if (left_edge) edges.add(left, 0, left, bottom);
                edges.add(left, bottom, right, bottom);
                if (right_edge) edges.add(right, 0, right, bottom);
                queue.cover(left, 0, right, bottom);
            }
            TableForEachCell(t, i, 0, i, t.last_row,
                             [&](TableCell *c, TableColumn *l, TableRow *row, int ci, int ri) {
                                 if (!tsel_changes(t, c, ci, ri, mark)) return;
                                 queue.add(tsel_interior(l, row));
                                 c->marked = mark;
                             });
        } else {
            const TableRow *node = TableRowNode(t, i);
            if (!node || !node->height) continue;
            const int top = TableTopOf(node), bottom = node->bottom, right = headers ? header_column->right : 0;
            const TableCell *head = headers ? TableFindCell(t, 0, i) : nullptr;
            if (head) {
                // Downward: top and right always, bottom above an unmarked
                // neighbour; upward the other way round.
                const bool top_edge = mark || (ascending ? true : head->up && !head->up->marked);
                const bool bottom_edge =
                    mark || (ascending ? (head->down ? !head->down->marked : t.free_height > 0) : true);
                if (top_edge) edges.add(0, top, right, top);
                edges.add(right, top, right, bottom);
                if (bottom_edge) edges.add(0, bottom, right, bottom);
                queue.cover(0, top, right, bottom);
            }
            TableForEachCell(t, 0, i, t.last_column, i,
                             [&](TableCell *c, TableColumn *l, TableRow *row, int ci, int ri) {
                                 if (!tsel_changes(t, c, ci, ri, mark)) return;
                                 queue.add(tsel_interior(l, row));
                                 c->marked = mark;
                             });
        }
    }
    edges.flush();
    queue.finish(1);
}

// ------------------------------------------------------------ extending

void tsel_extend_columns(TablePart &t, Widget w) {
    const int q = t.current_column >= t.anchor_column ? 1 : 2;
    if (t.extent_quadrant != 0 && q != t.extent_quadrant) {
        // The moving end crossed the anchor column: the old side goes.
        if (q == 1)
            TableMarkColumnsRightward(w, t.extent_column, t.anchor_column - 1, false);
        else if (t.anchor_column + 1 <= t.extent_column)
            TableMarkColumnsLeftward(w, t.anchor_column + 1, t.extent_column, false);
        t.extent_column = t.anchor_column;
    } else if (q == 1 && t.extent_column > t.current_column) {
        TableMarkColumnsLeftward(w, t.current_column + 1, t.extent_column, false);
    } else if (q == 2 && t.extent_column < t.current_column) {
        TableMarkColumnsRightward(w, t.extent_column, t.current_column - 1, false);
    }
    if (q == 1)
        TableMarkColumnsLeftward(w, t.extent_column + 1, t.current_column, true);
    else
        TableMarkColumnsRightward(w, t.current_column, t.extent_column - 1, true);
    t.current_quadrant = static_cast<short>(q);
    t.extent_column = t.current_column;
}

void tsel_extend_rows(TablePart &t, Widget w) {
    const int q = t.current_row >= t.anchor_row ? 4 : 1;
    if (t.extent_quadrant != 0 && q != t.extent_quadrant) {
        if (q == 4)
            TableMarkRowsDownward(w, t.extent_row, t.anchor_row - 1, false);
        else if (t.anchor_row + 1 <= t.extent_row)
            TableMarkRowsUpward(w, t.anchor_row + 1, t.extent_row, false);
        t.extent_row = t.anchor_row;
    } else if (q == 1 && t.extent_row < t.current_row) {
        TableMarkRowsDownward(w, t.extent_row, t.current_row - 1, false);
    } else if (q == 4 && t.extent_row > t.current_row) {
        TableMarkRowsUpward(w, t.current_row + 1, t.extent_row, false);
    }
    if (q == 1)
        TableMarkRowsDownward(w, t.current_row, t.extent_row - 1, true);
    else
        TableMarkRowsUpward(w, t.extent_row + 1, t.current_row, true);
    t.current_quadrant = static_cast<short>(q);
    t.extent_row = t.current_row;
}

void tsel_extend_cells(TablePart &t, Widget w) {
    const int q = TableQuadrant(t.current_row, t.current_column, t.anchor_row, t.anchor_column);
    const int er = t.extent_row, ec = t.extent_column, cr = t.current_row, cc = t.current_column;
    if (t.extent_quadrant != 0 && q != t.extent_quadrant) {
        // Into another quadrant: the whole drawn rectangle goes.
        TableMarkQuadrant(w, t.extent_quadrant, er, ec, t.anchor_row, t.anchor_column, false, true);
        t.extent_row = t.anchor_row;
        t.extent_column = t.anchor_column;
    } else {
        // What of the drawn rectangle lies beyond the new one goes.
        bool inside = false;
        switch (q) {
            case 1: inside = er < cr || ec > cc; break;
            case 2: inside = er < cr || ec < cc; break;
            case 3: inside = er > cr || ec < cc; break;
            default: inside = er > cr || ec > cc; break;
        }
        if (inside) TableMarkQuadrant(w, q, er, ec, cr, cc, false, true);
    }
    TableMarkQuadrant(w, q, cr, cc, t.extent_row, t.extent_column, true, true);
    t.current_quadrant = static_cast<short>(q);
    t.extent_row = t.current_row;
    t.extent_column = t.current_column;
}

// Clears every selected cell, the header row and column included, with
// the header borders drawn back.
void tsel_clear_all(Widget w) {
    const TablePart &t = table_part(w);
    TableInvertRange(w, 0, 0, t.last_column, t.last_row, False);
}

// After a drag's commit no cell stays marked: one the commit did not reach
// (the drag's lines moved under it, or an unframed active cell) shows plain
// again unless it is selected.
void tsel_unmark_rest(Widget w) {
    TablePart &t = table_part(w);
    TselQueue queue(w, 98, true, !t.state.drawing_suspended);
    TableForEachCell(t, 0, 0, t.last_column, t.last_row,
                     [&](TableCell *c, TableColumn *left, TableRow *row, int ci, int ri) {
                         if (!c->marked) return;
                         if (!c->selected && !tsel_is_active(t, ci, ri)) queue.add(tsel_interior(left, row));
                         c->marked = 0;
                     });
    queue.finish(0);
}

// Walks `steps` nodes from a list head (stopping where the list ends) and
// the cell along: one cell on for each visible node passed that has a
// neighbour on that side.
int tsel_size(const TableColumn *c) { return c->width; }
int tsel_size(const TableRow *r) { return r->height; }
TableCell *tsel_beyond(const TableCell *c, const TableColumn *) { return c->right; }
TableCell *tsel_beyond(const TableCell *c, const TableRow *) { return c->down; }

template <class Node>
Node *tsel_walk(Node *head, int steps, TableCell *&cell) {
    Node *n = head;
    for (int i = 0; i < steps && n && n->next; ++i) {
        n = n->next;
        TableCell *next = cell ? tsel_beyond(cell, n) : nullptr;
        if (tsel_size(n) && next) cell = next;
    }
    return n;
}

}  // namespace

// ------------------------------------------------------------ exported

TableCell *TableNewCell() {
    TableCell *c = XtNew(TableCell);
    *c = TableCell{};
    c->foreground = TABLE_FOREGROUND;
    c->background = TABLE_BACKGROUND;
    return c;
}

short TableClampIndex(const TablePart &t, int value, int last) {
    if (value > last) return static_cast<short>(last);
    if (value < TableFirstData(t)) return static_cast<short>(TableFirstData(t));
    return static_cast<short>(value);
}

int TableQuadrant(int row, int column, int anchor_row, int anchor_column) {
    if (row < anchor_row) return column >= anchor_column ? 1 : 2;
    return column < anchor_column ? 3 : 4;
}

void TableLocateCurrent(Widget w) {
    TablePart &t = table_part(w);
    TableCell *cell = t.cells;
    t.current_column_node =
        t.state.row_selection ? t.columns : tsel_walk(t.columns, t.current_column, cell);
    t.current_row_node = t.state.column_selection ? t.rows : tsel_walk(t.rows, t.current_row, cell);
    t.current_cell = cell;
}

void TableLocateExtent(Widget w) {
    TablePart &t = table_part(w);
    TableCell *cell = t.cells;
    t.extent_column_node = t.state.row_selection ? t.columns : tsel_walk(t.columns, t.extent_column, cell);
    t.extent_row_node = t.state.column_selection ? t.rows : tsel_walk(t.rows, t.extent_row, cell);
    t.extent_cell = cell;
}

void TableMarkUpRight(Widget w, int a_row, int a_column, int b_row, int b_column, bool mark, bool clamp) {
    const TselCorners k = tsel_corners(table_part(w), a_row, a_column, b_row, b_column, clamp);
    const TselPass passes[2] = {{k.ra, k.rb - 1, k.ac, k.ca}, {std::max(k.ra, k.rb), k.ar, k.cb + 1, k.ca}};
    tsel_mark_passes(w, passes, mark);
}

void TableMarkUpLeft(Widget w, int a_row, int a_column, int b_row, int b_column, bool mark, bool clamp) {
    const TselCorners k = tsel_corners(table_part(w), a_row, a_column, b_row, b_column, clamp);
    const TselPass passes[2] = {{k.ra, k.rb - 1, k.ca, k.ac}, {std::max(k.ra, k.rb), k.ar, k.ca, k.cb - 1}};
    tsel_mark_passes(w, passes, mark);
}

void TableMarkDownLeft(Widget w, int a_row, int a_column, int b_row, int b_column, bool mark, bool clamp) {
    const TselCorners k = tsel_corners(table_part(w), a_row, a_column, b_row, b_column, clamp);
    const TselPass passes[2] = {{k.rb + 1, k.ra, k.ca, k.ac}, {k.ar, std::min(k.ra, k.rb), k.ca, k.cb - 1}};
    tsel_mark_passes(w, passes, mark);
}

void TableMarkDownRight(Widget w, int a_row, int a_column, int b_row, int b_column, bool mark, bool clamp) {
    const TselCorners k = tsel_corners(table_part(w), a_row, a_column, b_row, b_column, clamp);
    const TselPass passes[2] = {{k.rb + 1, k.ra, k.ac, k.ca}, {k.ar, std::min(k.ra, k.rb), k.cb + 1, k.ca}};
    tsel_mark_passes(w, passes, mark);
}

void TableMarkQuadrant(Widget w, int quadrant, int a_row, int a_column, int b_row, int b_column, bool mark,
                       bool clamp) {
    switch (quadrant) {
        case 1: TableMarkUpRight(w, a_row, a_column, b_row, b_column, mark, clamp); break;
        case 2: TableMarkUpLeft(w, a_row, a_column, b_row, b_column, mark, clamp); break;
        case 3: TableMarkDownLeft(w, a_row, a_column, b_row, b_column, mark, clamp); break;
        case 4: TableMarkDownRight(w, a_row, a_column, b_row, b_column, mark, clamp); break;
        default: break;
    }
}

void TableMarkColumnsLeftward(Widget w, int first, int last, bool mark) {
    tsel_band(w, true, first, last, false, mark);
}
void TableMarkColumnsRightward(Widget w, int first, int last, bool mark) {
    tsel_band(w, true, first, last, true, mark);
}
void TableMarkRowsDownward(Widget w, int first, int last, bool mark) { tsel_band(w, false, first, last, true, mark); }
void TableMarkRowsUpward(Widget w, int first, int last, bool mark) { tsel_band(w, false, first, last, false, mark); }

void TableExtendSelection(Widget w) {
    TablePart &t = table_part(w);
    if (t.state.column_selection)
        tsel_extend_columns(t, w);
    else if (t.state.row_selection)
        tsel_extend_rows(t, w);
    else
        tsel_extend_cells(t, w);
    t.extent_quadrant = t.current_quadrant;
    t.extent_column_node = t.current_column_node;
    t.extent_row_node = t.current_row_node;
    t.extent_cell = t.current_cell;
}

void TableCommitRange(Widget w, int first_column, int first_row, int last_column, int last_row) {
    TablePart &t = table_part(w);
    TableForEachCell(t, first_column, first_row, last_column, last_row,
                     [&](TableCell *c, TableColumn *, TableRow *, int ci, int ri) {
                         if (!c->marked || (ri == t.active_row && ci == t.active_column)) return;
                         c->marked = 0;
                         c->selected = 1;
                     });
}

Boolean TableSetActiveCell(Widget w, int column, int row) {
    TablePart &t = table_part(w);
    if (!t.cells) return False;
    const bool drawing = t.state.displayed && !t.state.drawing_suspended;
    if (drawing) TableDrawActiveCell(w);   // the old frame goes
    auto drop = [&t] {
        t.active_width = t.active_height = 0;
        t.active_x = t.active_y = -1;
        t.active_cell = nullptr;
    };
    if (row > t.last_row || row < 0 || column > t.last_column || column < 0) {
        drop();
        return False;
    }
    const TableColumn *c = TableColumnNode(t, column);
    const TableRow *r = TableRowNode(t, row);
    if (!c || !r) {
        drop();
        return True;
    }
    t.active_x = static_cast<short>(TableLeftOf(c) + 1);
    t.active_y = static_cast<short>(TableTopOf(r) + 1);
    if (!c->width || !r->height) {
        t.active_width = t.active_height = 0;
        t.active_cell = nullptr;
        return True;
    }
    TableCell *cell = TableFindCell(t, column, row);
    if (!cell) {
        drop();
        return True;
    }
    t.active_height = static_cast<short>(r->height - 2);
    t.active_width = static_cast<short>(c->width - 2);
    t.active_cell = cell;
    if (drawing) {
        // A selected or marked cell shows plain once it is active.
        if (cell->selected || cell->marked) {
            cell->marked = 0;
            cell->selected = 1;
            TableInvertRange(w, column, row, column, row, False);
            cell->selected = 0;
        }
        TableDrawActiveCell(w);
    }
    t.active_row = static_cast<short>(row);
    t.active_column = static_cast<short>(column);
    return True;
}

Boolean TableSetCurrentCell(Widget w, int column, int row) {
    TablePart &t = table_part(w);
    if (!t.cells || !t.selection) return False;
    int r = row, c = column;
    if (r > t.last_row)
        r = t.last_row;
    else if (r < 0)
        r = t.state.selecting && t.state.column_selection && t.table_headers ? 0
            : t.table_headers || t.state.column_selection                 ? 1
                                                                           : 0;
    if (c > t.last_column)
        c = t.last_column;
    else if (c < 0)
        c = t.table_headers && t.state.selecting && t.state.row_selection ? 0
            : t.table_headers || t.state.row_selection                    ? 1
                                                                           : 0;
    t.current_row = static_cast<short>(r);
    t.current_column = static_cast<short>(c);
    if (t.state.selecting) {
        if (t.state.displayed) {
            TableLocateCurrent(w);
            TableExtendSelection(w);
        }
    } else {
        t.anchor_row = static_cast<short>(row);
        t.anchor_column = static_cast<short>(column);
        if (t.state.displayed) TableLocateCurrent(w);
    }
    return True;
}

Boolean TableBeginSelection(Widget w, Boolean clear) {
    TablePart &t = table_part(w);
    if (!t.selection || t.state.marquee || !t.cells) return False;
    // A drag still open ends first, so none of its marks stays behind.
    if (t.state.selecting && t.state.displayed) TableEndSelection(w);
    t.state.selecting = 1;
    if (!t.state.displayed) return True;
    if (clear) tsel_clear_all(w);
    t.extent_quadrant = 0;
    t.state.row_selection = t.state.column_selection = 0;
    if (t.table_headers) {
        if (t.anchor_row == 0 && t.anchor_column == 0) {
            // The header corner: every data cell, and no drag.
            TableInvertRange(w, 1, 1, t.last_column, t.last_row, True);
            TableEndSelection(w);
        } else if (t.anchor_column == 0) {
            t.state.row_selection = 1;
            TableInvertRange(w, 1, t.anchor_row, t.last_column, t.anchor_row, True);
            t.extent_quadrant = 4;
        } else if (t.anchor_row == 0) {
            t.state.column_selection = 1;
            TableInvertRange(w, t.anchor_column, 1, t.anchor_column, t.last_row, True);
            t.extent_quadrant = 1;
        }
    }
    t.extent_column_node = t.current_column_node;
    t.extent_row_node = t.current_row_node;
    t.extent_cell = t.current_cell;
    t.extent_row = t.anchor_row;
    t.extent_column = t.anchor_column;
    return True;
}

Boolean TableEndSelection(Widget w) {
    TablePart &t = table_part(w);
    const bool open = t.state.displayed && t.state.selecting && t.cells;
    t.state.selecting = 0;
    if (!open) return False;
    if (t.table_headers) {
        const TableCell *corner = TableFindCell(t, 0, 0);
        if (corner && corner->selected) {
            // Everything is selected already: nothing to commit.
            tsel_unmark_rest(w);
            return True;
        }
    }
    const int lc = t.last_column, lr = t.last_row;
    // Whole rows and columns take their header cells along, which the drag
    // marked with them.
    if (t.state.column_selection && t.extent_quadrant) {
        const int a = TableClampIndex(t, t.anchor_column, lc), e = TableClampIndex(t, t.extent_column, lc);
        TableCommitRange(w, std::min(a, e), 0, std::max(a, e), lr);
    } else if (t.state.row_selection && t.extent_quadrant) {
        const int a = TableClampIndex(t, t.anchor_row, lr), e = TableClampIndex(t, t.extent_row, lr);
        TableCommitRange(w, 0, std::min(a, e), lc, std::max(a, e));
    } else if (!t.state.column_selection && !t.state.row_selection && t.extent_quadrant) {
        const int ac = TableClampIndex(t, t.anchor_column, lc), ec = TableClampIndex(t, t.extent_column, lc);
        const int ar = TableClampIndex(t, t.anchor_row, lr), er = TableClampIndex(t, t.extent_row, lr);
        TableCommitRange(w, std::min(ac, ec), std::min(ar, er), std::max(ac, ec), std::max(ar, er));
    }
    tsel_unmark_rest(w);
    t.state.row_selection = t.state.column_selection = 0;
    return True;
}

Boolean TableInvertRange(Widget w, int column1, int row1, int column2, int row2, Boolean select) {
    TablePart &t = table_part(w);
    if (!t.state.displayed || !t.cells || column1 < 0 || row1 < 0 || column2 < 0 || row2 < 0 ||
        column1 > t.last_column || row1 > t.last_row || column2 < column1 || row2 < row1)
        return False;
    column2 = std::min<int>(column2, t.last_column);
    row2 = std::min<int>(row2, t.last_row);
    if (column1 == column2 && row1 == row2 && column1 == t.active_column && row1 == t.active_row) return True;
    const bool want = select != False;
    const bool draw = !t.state.drawing_suspended;
    TselQueue queue(w, 98, true, draw);
    TableForEachCell(t, column1, row1, column2, row2,
                     [&](TableCell *c, TableColumn *left, TableRow *row, int ci, int ri) {
                         if (static_cast<bool>(c->selected) == want || tsel_is_active(t, ci, ri)) return;
                         // A marked cell of the drag in progress shows inverted already.
                         if (!(t.state.selecting && c->marked)) queue.add(tsel_interior(left, row));
                         c->selected = want;
                     });
    queue.finish(0);
    if (!draw || !t.table_headers) return True;

    // The header cells of the range open into the selection, or close again.
    TselSegments edges(w, want ? t.background_gc : t.text_gc, 91, true);
    const TableRow *r0 = t.rows->next;
    const TableColumn *c0 = t.columns->next;
    if (row1 == 0 && r0 && r0->height)
        TableForEachCell(t, column1, 0, column2, 0, [&](TableCell *h, TableColumn *left, TableRow *, int, int) {
            const int l = left->right, r = left->next->right, b = r0->bottom;
            if (want || (h->left && !h->left->selected)) edges.add(l, 0, l, b);
            edges.add(l, b, r, b);
            if (want || !h->right || !h->right->selected) edges.add(r, 0, r, b);
        });
    if (column1 == 0 && c0 && c0->width)
        TableForEachCell(t, 0, row1, 0, row2, [&](TableCell *h, TableColumn *, TableRow *row, int, int) {
            const int top = TableTopOf(row), b = row->bottom, r = c0->right;
            if (want || (h->up && !h->up->selected)) edges.add(0, top, r, top);
            edges.add(r, top, r, b);
            if (want || !h->down || !h->down->selected) edges.add(0, b, r, b);
        });
    edges.flush();
    return True;
}

void TableGetCurrentColsRows(Widget w, int *column, int *row) {
    const TablePart &t = table_part(w);
    if (column) *column = t.last_column;
    if (row) *row = t.last_row;
    tsel_clear_all(w);
}

void TableSetCurrentColsRows(Widget w, int column, int row) {
    TablePart &t = table_part(w);
    // The walks go by these: never beyond the lists.
    int columns = 0, rows = 0;
    for (const TableColumn *c = t.columns ? t.columns->next : nullptr; c; c = c->next) ++columns;
    for (const TableRow *r = t.rows ? t.rows->next : nullptr; r; r = r->next) ++rows;
    t.last_column = static_cast<short>(std::clamp(column, -1, columns - 1));
    t.last_row = static_cast<short>(std::clamp(row, -1, rows - 1));
}
