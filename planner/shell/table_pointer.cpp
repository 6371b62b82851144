// The pointer over the Table while button 1 is held: the cell under it,
// the drag action that moves a border's drag line, the moving end of a
// selection or the marquee, the automatic scrolling when the pointer leaves
// the cells towards hidden columns or rows (a timer whose rate grows with
// the distance), and the marquee outline itself.
#include <algorithm>

#include "table_private.h"

namespace {

// The index of the column (row) whose span holds `at`: a border belongs to
// the one on its left (above), before the first is 0, past the last is the
// last, and without any it is -1.
template <class Node>
short pointer_index(const Node *head, int at, short Node::*edge) {
    short i = 0;
    if (at < 0) return i;
    const Node *n = head ? head->next : nullptr;
    for (; n && n->*edge < at; n = n->next) ++i;
    return n ? i : static_cast<short>(i - 1);
}

// The edges of a column or row by index, the index kept within the list
// (0 for an empty one).
const TableColumn *pointer_column(const TablePart &t, int index) {
    const TableColumn *c = t.columns;
    for (int i = -1; i < index && c->next; ++i) c = c->next;
    return c;
}
const TableRow *pointer_row(const TablePart &t, int index) {
    const TableRow *r = t.rows;
    for (int i = -1; i < index && r->next; ++i) r = r->next;
    return r;
}

// Whether a widget outlives the callbacks it calls: an application may
// destroy the Table from inside one. Xt destroys it at once when no event
// is being dispatched (a timer's call) and later otherwise; either way
// nothing more may be done with it.
class PointerLife {
  public:
    explicit PointerLife(Widget w) : w_(w) { XtAddCallback(w_, XtNdestroyCallback, gone, &alive_); }
    ~PointerLife() {
        if (alive_) XtRemoveCallback(w_, XtNdestroyCallback, gone, &alive_);
    }
    PointerLife(const PointerLife &) = delete;
    PointerLife &operator=(const PointerLife &) = delete;
    bool alive() const { return alive_ && !w_->core.being_destroyed; }

  private:
    static void gone(Widget, XtPointer flag, XtPointer) { *static_cast<bool *>(flag) = false; }
    Widget w_;
    bool alive_ = true;
};

void pointer_stop_scrolling(TablePart &t) {
    TableDragFlags &f = t.drag_flags;
    f.auto_scrolling = 0;
    f.scroll_up = f.scroll_down = f.scroll_left = f.scroll_right = 0;
    if (f.timer_armed) {
        XtRemoveTimeOut(t.scroll_timer);
        f.timer_armed = 0;
    }
}

// Asks the application for one column or row at the scrolled edge
// (towards the first index when `back`). When it inserted or deleted lines
// meanwhile, the anchor and the extent follow the data by one line, and
// the moving end is at that edge. False when the Table went during the
// call.
bool pointer_scroll_step(Widget w, int reason, bool back, short &anchor, short &extent, short &current, int last) {
    TablePart &t = table_part(w);
    t.drag_flags.content_shifted = 0;
    PointerLife life(w);
    TableCallSynthetic(w, reason, 0);
    if (!life.alive()) return false;
    if (t.drag_flags.content_shifted) {
        const int first = TableFirstData(t);
        if (back) {
            ++anchor;
            if (extent < last) ++extent;
            current = static_cast<short>(first);
        } else {
            --anchor;
            if (extent > first) --extent;
            current = static_cast<short>(last);
        }
    }
    return true;
}

// The band at the scrolled edge is marked once more after a step: the
// lines there may be new.
void pointer_mark_edge(Widget w) {
    TablePart &t = table_part(w);
    const TableDragFlags &f = t.drag_flags;
    if (t.state.column_selection) {
        if (f.scroll_left && t.anchor_column <= t.current_column)
            TableMarkColumnsRightward(w, t.current_column, t.extent_column, true);
        else if (f.scroll_right && t.anchor_column >= t.current_column)
            TableMarkColumnsLeftward(w, t.current_column, t.extent_column, true);
        return;
    }
    if (t.state.row_selection) {
        if (f.scroll_up && t.anchor_row <= t.current_row)
            TableMarkRowsDownward(w, t.current_row, t.extent_row, true);
        else if (f.scroll_down && t.anchor_row >= t.current_row)
            TableMarkRowsUpward(w, t.current_row, t.extent_row, true);
        return;
    }
    const int q = t.current_quadrant, cr = t.current_row, cc = t.current_column;
    if (f.scroll_up && (q == 4 || q == 3))
        TableMarkQuadrant(w, q, cr, cc, t.extent_row - 1, t.extent_column, true, false);
    else if (f.scroll_down && (q == 2 || q == 1))
        TableMarkQuadrant(w, q, cr, cc, t.extent_row + 1, t.extent_column, true, false);
    if (f.scroll_right && (q == 2 || q == 3))
        TableMarkQuadrant(w, q, cr, cc, t.extent_row, t.extent_column + 1, true, false);
    else if (f.scroll_left && (q == 1 || q == 4))
        TableMarkQuadrant(w, q, cr, cc, t.extent_row, t.extent_column - 1, true, false);
}

}  // namespace

Boolean TableLocateMouse(Widget w, int x, int y, short *column, short *row) {
    const TablePart &t = table_part(w);
    if (column) *column = pointer_index(t.columns, x, &TableColumn::right);
    if (row) *row = pointer_index(t.rows, y, &TableRow::bottom);
    return True;
}

int TableScrollInterval(int across, int down) {
    const int h = across > 0 ? 1000 / (across / 12 + 1) : 0;
    const int v = down > 0 ? 1000 / (down / 10 + 1) : 0;
    int interval = 0;
    if (h && v)
        interval = (h + v) / 2;
    else
        interval = h ? h : v;
    return std::max(80, interval);
}

void TableProcessMB1Motion(Widget w, XEvent *event, String *, Cardinal *) {
    TablePart &t = table_part(w);
    if (!event || !t.state.displayed) return;
    const int x = event->xmotion.x, y = event->xmotion.y;
    if (t.state.column_drag || t.state.row_drag) TableDragHeaders(w, x, y);
    if (!t.state.selecting && !t.state.marquee) return;
    if (!t.columns->next || !t.rows->next) return;

    TableDragFlags &f = t.drag_flags;
    f.scroll_up = f.scroll_down = f.scroll_left = f.scroll_right = 0;
    short column = 0, row = 0;
    TableLocateMouse(w, x, y, &column, &row);
    // Whole rows and columns keep to the header's edges, cells too when
    // there are headers.
    const bool headers_limit = t.state.row_selection || t.state.column_selection || t.table_headers;
    const int left_limit = headers_limit ? t.columns->next->right : 0;
    const int top_limit = headers_limit ? t.rows->next->bottom : 0;
    if (t.state.row_selection) {
        if (y <= top_limit) {
            t.current_row = 1;
            f.scroll_up = 1;
        } else if (y >= t.work_height) {
            t.current_row = t.last_row;
            if (t.free_height <= 0) f.scroll_down = 1;
        } else {
            t.current_row = row;
        }
    } else if (t.state.column_selection) {
        if (x <= left_limit) {
            t.current_column = 1;
            f.scroll_left = 1;
        } else if (x >= t.work_width) {
            t.current_column = t.last_column;
            if (t.free_width <= 0) f.scroll_right = 1;
        } else {
            t.current_column = column;
        }
    } else {
        if (x <= left_limit)
            f.scroll_left = 1;
        else if (x >= t.work_width && t.free_width <= 0)
            f.scroll_right = 1;
        if (y <= top_limit)
            f.scroll_up = 1;
        else if (y >= t.work_height && t.free_height <= 0)
            f.scroll_down = 1;
        const short first = static_cast<short>(TableFirstData(t));
        t.current_column = column == 0 ? first : column;
        t.current_row = row == 0 ? first : row;
    }
    TableLocateCurrent(w);

    if (!f.scroll_up && !f.scroll_down && !f.scroll_left && !f.scroll_right) {
        // Back over the cells: the scrolling stops at once.
        pointer_stop_scrolling(t);
        const bool same = t.state.row_selection      ? t.extent_row == t.current_row
                          : t.state.column_selection ? t.extent_column == t.current_column
                                                     : t.extent_row == t.current_row &&
                                                           t.extent_column == t.current_column;
        if (same) return;
        if (t.state.selecting)
            TableExtendSelection(w);
        else
            TableTrackMarquee(w);
        return;
    }
    int across = 0, down = 0;
    if (f.scroll_left)
        across = left_limit - x + 1;
    else if (f.scroll_right)
        across = x - t.work_width + 1;
    if (f.scroll_up) {
        const short d = static_cast<short>(top_limit - y + 1);
        down = d > 0 ? d : 1;
    } else if (f.scroll_down) {
        down = y - t.work_height + 1;
    }
    t.scroll_interval = TableScrollInterval(across, down);
    // A running timer goes on and takes the new interval when it re-arms.
    if (f.auto_scrolling) return;
    f.auto_scrolling = 1;
    TableAutoScroll(w, nullptr);
}

void TableAutoScroll(XtPointer client, XtIntervalId *) {
    Widget w = static_cast<Widget>(client);
    TablePart &t = table_part(w);
    TableDragFlags &f = t.drag_flags;
    f.timer_armed = 0;
    if (!f.auto_scrolling) return;
    if (!t.state.selecting && !t.state.marquee) {
        pointer_stop_scrolling(t);
        return;
    }
    if (t.state.marquee) TableDrawMarquee(w, 0, 0, 0, 0, TABLE_MARQUEE_ERASE);
    if (f.scroll_left || f.scroll_right) {
        if (!pointer_scroll_step(w, f.scroll_left ? TABLE_SCROLL_LEFT : TABLE_SCROLL_RIGHT, f.scroll_left,
                                 t.anchor_column, t.extent_column, t.current_column, t.last_column))
            return;
    }
    if (f.scroll_up || f.scroll_down) {
        if (!pointer_scroll_step(w, f.scroll_up ? TABLE_SCROLL_UP : TABLE_SCROLL_DOWN, f.scroll_up, t.anchor_row,
                                 t.extent_row, t.current_row, t.last_row))
            return;
    }
    TableLocateExtent(w);
    TableLocateCurrent(w);
    if (t.state.selecting) {
        TableExtendSelection(w);
        pointer_mark_edge(w);
    } else if (t.state.marquee) {
        TableTrackMarquee(w);
    }
    // The application may have ended the drag during its calls.
    if (!f.auto_scrolling || (!t.state.selecting && !t.state.marquee)) {
        pointer_stop_scrolling(t);
        return;
    }
    t.scroll_timer = XtAppAddTimeOut(XtWidgetToApplicationContext(XtParent(w)),
                                     static_cast<unsigned long>(std::max(80, t.scroll_interval)), TableAutoScroll, w);
    f.timer_armed = 1;
}

// ------------------------------------------------------------ marquee

void TableDrawMarquee(Widget w, int x, int y, int width, int height, TableMarqueeMode mode) {
    TablePart &t = table_part(w);
    auto outline = [&t](int ox, int oy, int ow, int oh) {
        if (!t.state.displayed || !t.window) return;
        XRectangle r[2] = {
            {static_cast<short>(ox + 1), static_cast<short>(oy + 1), static_cast<unsigned short>(std::max(0, ow - 2)),
             static_cast<unsigned short>(std::max(0, oh - 2))},
            {static_cast<short>(ox - 1), static_cast<short>(oy - 1), static_cast<unsigned short>(ow + 2),
             static_cast<unsigned short>(oh + 2)},
        };
        XDrawRectangles(t.display, t.window, t.drag_gc, r, 2);
    };
    if (mode != TABLE_MARQUEE_DRAW) outline(t.marquee_x, t.marquee_y, t.marquee_width, t.marquee_height);
    if (mode == TABLE_MARQUEE_ERASE) return;
    outline(x, y, width, height);
    t.marquee_x = static_cast<short>(x);
    t.marquee_y = static_cast<short>(y);
    t.marquee_width = static_cast<unsigned short>(std::max(0, width));
    t.marquee_height = static_cast<unsigned short>(std::max(0, height));
}

void TableTrackMarquee(Widget w) {
    TablePart &t = table_part(w);
    int x = -5, y = -5, width = t.work_width + 10, height = t.work_height + 10;
    if (!t.state.column_selection) {
        const TableRow *from = nullptr, *to = nullptr;
        if (t.current_row < t.anchor_row) {
            from = pointer_row(t, t.current_row);
            to = pointer_row(t, std::min(t.anchor_row, t.last_row));
        } else {
            from = pointer_row(t, std::max<int>(t.anchor_row, 0));
            to = pointer_row(t, t.current_row);
        }
        y = TableTopOf(from);
        height = to->bottom - y;
    }
    if (!t.state.row_selection) {
        const TableColumn *from = nullptr, *to = nullptr;
        if (t.current_column < t.anchor_column) {
            from = pointer_column(t, t.current_column);
            to = pointer_column(t, std::min(t.anchor_column, t.last_column));
        } else {
            from = pointer_column(t, std::max<int>(t.anchor_column, 0));
            to = pointer_column(t, t.current_column);
        }
        x = TableLeftOf(from);
        width = to->right - x;
    }
    TableDrawMarquee(w, x, y, width, height, t.drag_flags.auto_scrolling ? TABLE_MARQUEE_DRAW : TABLE_MARQUEE_MOVE);
    t.extent_column = t.current_column;
    t.extent_row = t.current_row;
}

Boolean TableBeginMarqueeSelection(Widget w, int column, int row) {
    TablePart &t = table_part(w);
    if (t.state.selecting || !t.cells) return False;
    if (t.table_headers && column == 0 && row == 0) return True;
    if (column < 0 || row < 0 || column > t.last_column || row > t.last_row) return False;
    // A marquee still shown goes first.
    if (t.state.marquee) TableEndMarqueeSelection(w);
    t.anchor_column = static_cast<short>(column);
    t.anchor_row = static_cast<short>(row);
    t.state.row_selection = t.state.column_selection = 0;
    const TableColumn *c = pointer_column(t, column);
    const TableRow *r = pointer_row(t, row);
    int x = TableLeftOf(c), y = TableTopOf(r), width = c->width, height = r->height;
    if (t.table_headers && column == 0) {
        // A whole row: its sides lie outside the window.
        t.state.row_selection = 1;
        x = -5;
        width = t.work_width + 10;
    } else if (t.table_headers && row == 0) {
        t.state.column_selection = 1;
        y = -5;
        height = t.work_height + 10;
    }
    TableDrawMarquee(w, x, y, width, height, TABLE_MARQUEE_DRAW);
    t.state.marquee = 1;
    t.extent_column = static_cast<short>(column);
    t.extent_row = static_cast<short>(row);
    return True;
}

Boolean TableEndMarqueeSelection(Widget w) {
    TablePart &t = table_part(w);
    if (!t.state.marquee) return False;
    t.state.marquee = 0;
    TableDrawMarquee(w, 0, 0, 0, 0, TABLE_MARQUEE_ERASE);
    return True;
}
