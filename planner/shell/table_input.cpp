// The Table's input: button presses and releases with their modifiers, key
// presses, the pointer over the header borders and the border drag line.
#include <algorithm>
#include <array>

#include "table_private.h"

namespace {

constexpr unsigned input_modifiers = ShiftMask | LockMask | ControlMask | Mod1Mask | Mod2Mask | Mod3Mask |
                                     Mod4Mask | Mod5Mask;

// The press reasons' modifier states, in the order of their offsets.
constexpr std::array<unsigned, 8> input_states = {
    0, ControlMask, ShiftMask, Mod1Mask, LockMask, ControlMask | LockMask, ShiftMask | LockMask, Mod1Mask | LockMask,
};

// The index of a column or row node (the head is -1).
template <class Node>
int input_index_of(const Node *head, const Node *node) {
    int i = -1;
    for (const Node *n = head; n && n != node; n = n->next) ++i;
    return i;
}

// The first border (a column's right or a row's bottom edge) less than 3
// pixels from `at`.
template <class Node>
Node *input_border_at(Node *first, int at, short Node::*edge) {
    for (Node *n = first; n; n = n->next)
        if (n->*edge - 3 < at && at < n->*edge + 3) return n;
    return nullptr;
}

void input_drag_line(Widget w, bool vertical, int at);

// The end of a border drag: the drag line goes and the pointer shape comes
// back; the call data gets the line's index and its new size, from its
// leading edge to the release limited to the region.
template <class Node>
void input_end_drag(Widget w, bool vertical, int drawn_at, int released, int work, const Node *head,
                    const Node *dragged, int lead, int reason, TableCallbackStruct &cb) {
    const TablePart &t = table_part(w);
    input_drag_line(w, vertical, drawn_at);
    XUndefineCursor(t.display, t.window);
    const int size = std::clamp(released, 0, work) - lead;
    cb.reason = reason;
    cb.column = input_index_of(head, dragged);
    cb.row = size > 0 ? size : 0;
}

void input_drag_line(Widget w, bool vertical, int at) {
    const TablePart &t = table_part(w);
    if (!t.state.displayed || !t.window) return;
    if (vertical)
        XDrawLine(t.display, t.window, t.drag_gc, at, 0, at, t.work_height);
    else
        XDrawLine(t.display, t.window, t.drag_gc, 0, at, t.work_width, at);
}

// Leaves a border drag that a press of another kind interrupts: the
// pointer shape goes back and no drag line is left behind.
void input_end_hover(Widget w) {
    TablePart &t = table_part(w);
    if (!t.state.column_drag && !t.state.row_drag) return;
    t.state.column_drag = t.state.row_drag = 0;
    if (t.window) XUndefineCursor(t.display, t.window);
}

}  // namespace

int TableButtonReason(unsigned button, unsigned state) {
    state &= input_modifiers;
    int base = 0;
    if (button == 1)
        base = TABLE_B1_PRESS;
    else if (button == 2)
        base = TABLE_B2_PRESS;
    else if (button == 3)
        base = TABLE_B3_PRESS;
    else
        return -1;
    for (std::size_t i = 0; i < input_states.size(); ++i)
        if (input_states[i] == state) return base + static_cast<int>(i);
    return -1;
}

void TableProcessButtonEvent(Widget w, XEvent *event, String *, Cardinal *) {
    TablePart &t = table_part(w);
    if (!t.state.displayed || !t.columns || !event) return;
    const XButtonEvent &b = event->xbutton;
    short column = 0, row = 0;
    TableLocateMouse(w, b.x, b.y, &column, &row);
    TableCallbackStruct cb{0, event, column, row, b.x_root, b.y_root, b.x, b.y};
    const unsigned state = b.state & input_modifiers;

    if (event->type == ButtonPress) {
        if (t.vertical_bar && t.horizontal_bar && (b.x >= t.work_width || b.y >= t.work_height)) {
            t.state.corner_press = 1;
            return;
        }
        if (b.button == 1 && (state == 0 || state == LockMask)) {
            if (t.state.column_drag) {
                input_drag_line(w, true, b.x);
                t.drag_x = static_cast<short>(b.x);
                return;
            }
            if (t.state.row_drag) {
                input_drag_line(w, false, b.y);
                t.drag_y = static_cast<short>(b.y);
                return;
            }
            cb.reason = state == 0 ? TABLE_B1_PRESS : TABLE_B1_PRESS + 4;
        } else if (b.button == 1 && (state == Mod5Mask || state == (Mod5Mask | LockMask))) {
            t.state.help_pending = 1;
            t.help_column = column;
            t.help_row = row;
            return;
        } else {
            cb.reason = TableButtonReason(b.button, state);
            if (cb.reason < 0) return;
            // A press of another kind is no border drag.
            if (b.button == 1) input_end_hover(w);
        }
        TableCallActivate(w, &cb);
        return;
    }
    if (event->type != ButtonRelease) return;
    if (t.state.corner_press) {
        t.state.corner_press = 0;
        return;
    }
    if (b.button == 2) {
        cb.reason = TABLE_B2_RELEASE;
    } else if (b.button == 3) {
        cb.reason = TABLE_B3_RELEASE;
    } else if (b.button != 1) {
        return;
    } else if (t.drag_flags.auto_scrolling) {
        t.drag_flags.auto_scrolling = 0;
        t.drag_flags.scroll_up = t.drag_flags.scroll_down = 0;
        t.drag_flags.scroll_left = t.drag_flags.scroll_right = 0;
        if (t.drag_flags.timer_armed) {
            XtRemoveTimeOut(t.scroll_timer);
            t.drag_flags.timer_armed = 0;
        }
        cb.reason = TABLE_B1_RELEASE;
    } else if (t.state.column_drag && t.drag_column) {
        t.state.column_drag = 0;
        input_end_drag(w, true, t.drag_x, b.x, t.work_width, t.columns, t.drag_column, TableLeftOf(t.drag_column),
                       TABLE_COLUMN_DRAGGED, cb);
    } else if (t.state.row_drag && t.drag_row) {
        t.state.row_drag = 0;
        input_end_drag(w, false, t.drag_y, b.y, t.work_height, t.rows, t.drag_row, TableTopOf(t.drag_row),
                       TABLE_ROW_DRAGGED, cb);
    } else if (t.state.help_pending) {
        t.state.help_pending = 0;
        TableCallbackStruct help{TABLE_HELP, event, TABLE_HELP_CELL, t.help_column, t.help_row, 0, 0, 0};
        XtCallCallbacks(w, XmNhelpCallback, &help);
        return;
    } else {
        cb.reason = TABLE_B1_RELEASE;
    }
    TableCallActivate(w, &cb);
}

void TableProcessKeyEvent(Widget w, XEvent *event, String *, Cardinal *) {
    // Bound to the work area, whose parent is the Table; a key that reaches
    // the Table's own window comes here with the Table itself.
    Widget table = XtIsSubclass(w, tablewidgetclass) ? w : XtParent(w);
    if (!table || !XtIsSubclass(table, tablewidgetclass)) return;
    TableCallbackStruct cb{TABLE_KEY, event, 0, 0, 0, 0, 0, 0};
    TableCallActivate(table, &cb);
}

void TableProcessMotion(Widget w, XEvent *event, String *, Cardinal *) {
    TablePart &t = table_part(w);
    if (!t.state.displayed || !t.table_headers || !t.columns || !event || t.last_column < 1 || t.last_row < 0)
        return;
    const int x = event->xmotion.x, y = event->xmotion.y;
    const TableColumn *c0 = t.columns->next;
    const TableRow *r0 = t.rows->next;
    const bool in_header_row = y <= r0->bottom, in_header_column = x <= c0->right;
    bool hit = false;
    if ((in_header_row || in_header_column) && x < t.work_width && y < t.work_height) {
        TableColumn *column = in_header_row && t.hot_col_headers
                                  ? input_border_at(t.columns->next, x, &TableColumn::right)
                                  : nullptr;
        TableRow *row = !column && in_header_column && t.hot_row_headers
                            ? input_border_at(t.rows->next, y, &TableRow::bottom)
                            : nullptr;
        hit = column || row;
        if (column && !t.state.column_drag) {
            t.state.row_drag = 0;
            t.state.column_drag = 1;
            t.drag_column = column;
            XDefineCursor(t.display, t.window, t.column_cursor);
        } else if (row && !t.state.row_drag) {
            t.state.column_drag = 0;
            t.state.row_drag = 1;
            t.drag_row = row;
            XDefineCursor(t.display, t.window, t.row_cursor);
        }
    }
    if (hit) return;
    if (t.state.column_drag) {
        XUndefineCursor(t.display, t.window);
        t.state.column_drag = 0;
    } else if (t.state.row_drag) {
        XUndefineCursor(t.display, t.window);
        t.state.row_drag = 0;
    }
}

void TableDragHeaders(Widget w, int x, int y) {
    TablePart &t = table_part(w);
    if (t.state.column_drag) {
        input_drag_line(w, true, t.drag_x);
        input_drag_line(w, true, x);
        t.drag_x = static_cast<short>(x);
    } else if (t.state.row_drag) {
        input_drag_line(w, false, t.drag_y);
        input_drag_line(w, false, y);
        t.drag_y = static_cast<short>(y);
    }
}
