// The Table's column and row lists and its cell grid: walks, the requests
// for room, insertion, deletion, sizes, trimming and reset. Columns and
// rows are handled by the same code through an axis description: what a
// column does to the x, a row does to the y.
#include <algorithm>
#include <vector>

#include "table_private.h"

// Keeps a linked grid of cells in step with two node lists, one for columns and one for rows,
// while lines are added, removed, resized or cleared. Each list starts with a head node that
// counts as index -1; a node's edge is the edge before it plus its size, and a node of size 0 is
// hidden and has no cells. The grid hangs from t.cells, its first cell, so walks move through
// nodes and cells side by side and step the cell past visible nodes only. When a change leaves
// room, the activate callback asks the application for more lines, and the answer may come
// straight back into these functions.
bool table_put_cell_suspended = false;

// The walk starts at the head, so -1 answers the head itself, 0 takes one step to the first
// column, and an index past the end gives null.
TableColumn *TableColumnNode(const TablePart &t, int index) {
    TableColumn *c = t.columns;
    for (int i = -1; c && i < index; ++i) c = c->next;
    return c;
}

// Hidden rows count in the index, just as in last_row; the row found may therefore have height 0
// and no cells.
TableRow *TableRowNode(const TablePart &t, int index) {
    TableRow *r = t.rows;
    for (int i = -1; r && i < index; ++i) r = r->next;
    return r;
}

// Given the head, this finds the first visible column. A null node, or no visible column further
// on, gives null.
TableColumn *TableNextVisible(const TableColumn *node) {
    TableColumn *n = node ? node->next : nullptr;
    while (n && n->width == 0) n = n->next;
    return n;
}

TableCell *TableFindCell(const TablePart &t, int column, int row) {
    if (!t.cells || column < 0 || row < 0 || column > t.last_column || row > t.last_row) return nullptr;
    TableCell *cell = t.cells;
    TableColumn *c = t.columns->next;
    // The node moves on for each index, the cell only past visible columns. With widths 50, 0 and
    // 60, index 2 takes one step right from t.cells, not two.
    for (int i = 0; i < column && c; ++i, c = c->next)
        if (c->width && cell) cell = cell->right;
    TableRow *r = t.rows->next;
    for (int i = 0; i < row && r; ++i, r = r->next)
        if (r->height && cell) cell = cell->down;
    // A hidden line has no cell of its own, and the walk has by now landed on a neighbour's cell
    // or on null, so the answer has to be null here.
    if (!c || !r || !c->width || !r->height) return nullptr;
    return cell;
}

void TableCallActivate(Widget w, TableCallbackStruct *cb) { XtCallCallbacks(w, XmNactivateCallback, cb); }

// Calls the activate callback with no X event at hand: a MapNotify for the table's own window is
// made up, so that the callback finds an event to look at. The value travels in the column member,
// for row requests too. Event and call data live on this stack and are gone once the call returns.
void TableCallSynthetic(Widget w, int reason, int value) {
    XEvent event{};
    event.xmap.type = MapNotify;
    event.xmap.serial = 3;
    event.xmap.send_event = True;
    event.xmap.display = XtDisplay(w);
    event.xmap.event = XtWindow(w);
    event.xmap.window = XtWindow(w);
    event.xmap.override_redirect = True;
    TableCallbackStruct cb{reason, &event, value, 0, 0, 0, 0, 0};
    TableCallActivate(w, &cb);
}

void TableController(Widget w) {
    TablePart &t = table_part(w);
    // The index sent is that of the last line, -1 for an empty list. The callback may change the
    // table before it returns, so free_height is read after it.
    if (t.free_width > 0) TableCallSynthetic(w, TABLE_WANT_COLUMNS, t.last_column);
    if (t.free_height > 0) TableCallSynthetic(w, TABLE_WANT_ROWS, t.last_row);
}

void TableFreeCells(TableCell *cell) {
    // Goes right along the first line and down from each of its cells, which frees the given cell
    // and all that lies right of and below it. Links from cells that stay are not cut here; the
    // caller does that. Null frees nothing.
    for (TableCell *top = cell; top;) {
        TableCell *next = top->right;
        for (TableCell *c = top; c;) {
            TableCell *down = c->down;
            // XtFree accepts null, so a cell without a text needs no test.
            XtFree(c->text);
            XtFree(reinterpret_cast<char *>(c));
            c = down;
        }
        top = next;
    }
}

// Frees this node and those after it, taking one off last_column for each. The node in front still
// points at freed memory until the caller clears its next, and the cells of these columns have to
// be freed separately.
void TableFreeColumns(TablePart &t, TableColumn *node) {
    while (node) {
        TableColumn *next = node->next;
        XtFree(reinterpret_cast<char *>(node));
        --t.last_column;
        node = next;
    }
}

// The same for rows, counted off last_row; next is read before its node is freed.
void TableFreeRows(TablePart &t, TableRow *node) {
    while (node) {
        TableRow *next = node->next;
        XtFree(reinterpret_cast<char *>(node));
        --t.last_row;
        node = next;
    }
}

namespace {

// ------------------------------------------------------------ the two axes

// A column: its edge is an x, the cells of one column are linked down, the
// next column is to the right.
struct ColumnAxis {
    using Node = TableColumn;
    static constexpr bool column = true;
    static constexpr int want = TABLE_WANT_COLUMNS;
    static Node *head(const TablePart &t) { return t.columns; }
    // The accessors answer references, so the shared code can assign edges, sizes, room and the
    // active record through them.
    static short &edge(Node *n) { return n->right; }
    static unsigned short &size(Node *n) { return n->width; }
    // Room is the region's length less the last edge. It goes below zero when the last line is cut
    // off by the region's end: an edge of 320 in a region of 300 gives -20.
    static short &room(TablePart &t) { return t.free_width; }
    static int work(const TablePart &t) { return t.work_width; }
    static int across_work(const TablePart &t) { return t.work_height; }
    static short &last(TablePart &t) { return t.last_column; }
    static TableCell *&next(TableCell *c) { return c->right; }
    static TableCell *&prev(TableCell *c) { return c->left; }
    // along and against stay within one line of cells, while next and prev cross to the
    // neighbouring lines.
    static TableCell *&along(TableCell *c) { return c->down; }
    static TableCell *&against(TableCell *c) { return c->up; }
    static short &active(TablePart &t) { return t.active_column; }
    static short &active_at(TablePart &t) { return t.active_x; }
    static short &active_size(TablePart &t) { return t.active_width; }
    static void trim(Widget w) { TableTrimColumns(w); }
    // A rectangle given along this axis and across it.
    static XRectangle rect(int at, int length, int across_at, int across_length) {
        // Negative lengths become 0 before the cast, since -5 as an unsigned short would be 65531.
        // For a column, rect(101, 40, 0, 200) is x 101, y 0, width 40, height 200.
        return {static_cast<short>(at), static_cast<short>(across_at), static_cast<unsigned short>(std::max(0, length)),
                static_cast<unsigned short>(std::max(0, across_length))};
    }
};

// A row: its edge is a y, the cells of one row are linked to the right, the next row is below. It
// mirrors ColumnAxis member for member, and the shared templates use both, so a member they need
// has to exist in each.
struct RowAxis {
    using Node = TableRow;
    static constexpr bool column = false;
    static constexpr int want = TABLE_WANT_ROWS;
    static Node *head(const TablePart &t) { return t.rows; }
    static short &edge(Node *n) { return n->bottom; }
    static unsigned short &size(Node *n) { return n->height; }
    static short &room(TablePart &t) { return t.free_height; }
    static int work(const TablePart &t) { return t.work_height; }
    static int across_work(const TablePart &t) { return t.work_width; }
    static short &last(TablePart &t) { return t.last_row; }
    static TableCell *&next(TableCell *c) { return c->down; }
    static TableCell *&prev(TableCell *c) { return c->up; }
    static TableCell *&along(TableCell *c) { return c->right; }
    static TableCell *&against(TableCell *c) { return c->left; }
    static short &active(TablePart &t) { return t.active_row; }
    static short &active_at(TablePart &t) { return t.active_y; }
    static short &active_size(TablePart &t) { return t.active_height; }
    static void trim(Widget w) { TableTrimRows(w); }
    static XRectangle rect(int at, int length, int across_at, int across_length) {
        // For a row, rect(101, 40, 0, 200) is x 0, y 101, width 200, height 40.
        return {static_cast<short>(across_at), static_cast<short>(at),
                static_cast<unsigned short>(std::max(0, across_length)), static_cast<unsigned short>(std::max(0, length))};
    }
};

// The leading edge of a line is the edge of the node before it: widths 50 and 60 give edges 50 and
// 110, so the second column leads at 50. The head has no node before it and leads at 0.
template <class A>
int lists_lead(typename A::Node *n) {
    return n->prev ? A::edge(n->prev) : 0;
}

// The number of visible lines across (rows for a column), which is the
// length of a new line of cells.
template <class A>
int lists_across_visible(const TablePart &t) {
    int n = 0;
    if constexpr (A::column) {
        for (TableRow *r = t.rows->next; r; r = r->next)
            if (r->height) ++n;
    } else {
        for (TableColumn *c = t.columns->next; c; c = c->next)
            if (c->width) ++n;
    }
    return n;
}

// A new line of cells, one per visible line across, linked to each other;
// answers its first cell.
template <class A>
TableCell *lists_new_line(const TablePart &t) {
    // Stays null when no line across is visible. A column added before there are rows thus gets no
    // cells; each visible row added later brings one for it.
    TableCell *first = nullptr, *previous = nullptr;
    for (int i = lists_across_visible<A>(t); i > 0; --i) {
        TableCell *c = TableNewCell();
        if (previous) {
            A::along(previous) = c;
            A::against(c) = previous;
        } else {
            first = c;
        }
        previous = c;
    }
    return first;
}

// Links a new line between the lines of `before` and `after` (first cells,
// either may be null).
template <class A>
void lists_link_line(TablePart &t, TableCell *line, TableCell *before, TableCell *after) {
    if (!line) return;
    for (TableCell *c = line; c; c = A::along(c)) {
        // before and after advance together with the line, which works because each line holds one
        // cell per visible line across.
        A::prev(c) = before;
        A::next(c) = after;
        if (before) A::next(before) = c;
        if (after) A::prev(after) = c;
        before = before ? A::along(before) : nullptr;
        after = after ? A::along(after) : nullptr;
    }
    // before has run past its last cell by now, so the line's own back link tells whether a line
    // comes in front. If none does, the grid starts here.
    if (!A::prev(line)) t.cells = line;
}

// Takes a line out of the grid (its neighbours are linked to each other).
template <class A>
void lists_unlink_line(TablePart &t, TableCell *line) {
    if (!line) return;
    TableCell *after = A::next(line);
    for (TableCell *c = line; c; c = A::along(c)) {
        // The line's own links are left as they were, so it can still be walked along and freed
        // after it has left the grid.
        if (A::prev(c)) A::next(A::prev(c)) = A::next(c);
        if (A::next(c)) A::prev(A::next(c)) = A::prev(c);
    }
    if (t.cells == line) t.cells = after;
}

// Frees a line of cells with their texts.
template <class A>
void lists_free_line(TableCell *line) {
    while (line) {
        TableCell *next = A::along(line);
        XtFree(line->text);
        XtFree(reinterpret_cast<char *>(line));
        line = next;
    }
}

// The first cell of the last visible line before `index` (null when none).
template <class A>
TableCell *lists_line_before(const TablePart &t, int index) {
    TableCell *kept = nullptr;
    typename A::Node *n = A::head(t)->next;
    // Nodes up to, but not including, `index` are looked at. With widths 50, 0 and 60, index 2
    // answers column 0's first cell, and index 0 answers null.
    for (int i = 0; i < index && n; ++i, n = n->next)
        if (A::size(n)) kept = kept ? A::next(kept) : t.cells;
    return kept;
}

// The first cell of the visible line after `kept`. A null `kept` means that no visible line comes
// before, so the grid's first cell is the answer.
template <class A>
TableCell *lists_after(const TablePart &t, TableCell *kept) {
    return kept ? A::next(kept) : t.cells;
}

// Cuts the list after the first line whose edge reaches the end of the region, and frees the nodes
// and cells beyond it. The line that reaches the end stays, even if it is partly out of sight.
template <class A>
void lists_trim(Widget w) {
    TablePart &t = table_part(w);
    TableCell *kept = nullptr;
    typename A::Node *n = A::head(t)->next;
    for (; n; n = n->next) {
        // The cell is moved on before the test, so that a visible line which reaches the end
        // counts among the kept ones.
        if (A::size(n)) kept = lists_after<A>(t, kept);
        if (A::edge(n) >= A::work(t)) break;
    }
    // No line reaches the end: there is nothing to cut, and the room stays as the caller worked it
    // out.
    if (!n) return;
    if constexpr (A::column)
        TableFreeColumns(t, n->next);
    else
        TableFreeRows(t, n->next);
    n->next = nullptr;
    if (t.cells) {
        TableCell *beyond = lists_after<A>(t, kept);
        if (beyond) TableFreeCells(beyond);
        // The last kept line still points at the freed cells. With no visible line kept, the whole
        // grid is gone.
        if (kept)
            for (TableCell *c = kept; c; c = A::along(c)) A::next(c) = nullptr;
        else
            t.cells = nullptr;
    }
    // With a region of 300 and edges 100, 200, 320 and 380, the fourth line is freed and the room
    // becomes -20.
    A::room(t) = static_cast<short>(A::work(t) - A::edge(n));
}

// The picture of the line at `lead` moves on by `length` (an insertion).
template <class A>
void lists_shift_on(Widget w, int lead, int length) {
    TablePart &t = table_part(w);
    if (!t.cells) return;
    const int work = A::work(t), across = A::across_work(t);
    // Everything starts one pixel after the border line at `lead`. With lead 100, length 40 and a
    // region of 300, 199 pixels move from 101 to 141, and 101 to 140 are cleared for the new line.
    const XRectangle from = A::rect(lead + 1, work - lead - 1, 0, across);
    const XRectangle to = A::rect(lead + length + 1, 0, 0, 0);
    if (work - lead - 1 > 0) TableXCopyArea(w, from.x, from.y, from.width, from.height, to.x, to.y);
    const XRectangle gap = A::rect(lead + 1, length, 0, across);
    TableXFillRectangle(w, t.background_gc, gap.x, gap.y, gap.width, gap.height, True);
    t.state.expose_pending = 1;
}

// Repaints the last line from its lead to the end of the region: what a
// deletion uncovered there.
template <class A>
void lists_repaint_last(Widget w) {
    TablePart &t = table_part(w);
    typename A::Node *last = A::head(t);
    while (last->next) last = last->next;
    const int lead = lists_lead<A>(last) + 1;
    const XRectangle area = A::rect(lead, A::work(t) - lead, 0, A::across_work(t));
    // A hidden last line, or a list with nothing but its head, has no contents to draw, so
    // clearing the area is enough.
    if (!A::size(last) || last == A::head(t)) {
        TableXFillRectangle(w, t.background_gc, area.x, area.y, area.width, area.height, True);
        return;
    }
    // The deletion has already lowered the last index, so it matches the node found above.
    const int index = A::last(t);
    const bool active_here = t.active_cell && A::active(t) == index;
    if (active_here) TableDrawActiveCell(w);
    // The layers are drawn with False, background first and selections last, and a single
    // TableCopyToWindow then brings the finished area to the window.
    TableXFillRectangle(w, t.background_gc, area.x, area.y, area.width, area.height, False);
    const int fc = A::column ? index : 0, lc = A::column ? index : t.last_column;
    const int fr = A::column ? 0 : index, lr = A::column ? t.last_row : index;
    TableDrawCells(w, fc, fr, lc, lr, False);
    TableDrawGrid(w, area.x, area.y, area.width, area.height, False);
    TableDrawStrings(w, fc, fr, lc, lr, False);
    if constexpr (A::column) {
        // Texts that run in from the left.
        TableCell *cell = lists_line_before<A>(t, index + 1);
        TableRow *row = t.rows->next;
        for (; cell && row; row = row->next) {
            if (!row->height) continue;
            if (!cell->text) {
                TableCell *found = nullptr;
                TableColumn *found_node = nullptr;
                TableSearchBackwards(w, cell, last->prev, row, 3, &found, &found_node, False);
                if (found) TablePositionString(w, found, found_node, row, False, False);
            }
            cell = cell->down;
        }
    }
    TableDrawSelections(w, fc, fr, lc, lr, False);
    TableCopyToWindow(w, area.x, area.y, area.width, area.height);
    if (active_here) TableDrawActiveCell(w);
}

// The picture after the deleted line at `trail` moves back by `removed`.
template <class A>
void lists_shift_back(Widget w, int trail, int removed) {
    TablePart &t = table_part(w);
    if (!t.cells) return;
    const int work = A::work(t), across = A::across_work(t);
    // With the deleted line's old edge at 140, 40 removed and a region of 300, 159 pixels move
    // from 141 to 101. The stretch this leaves at the end is redrawn by lists_repaint_last.
    if (work - trail - 1 > 0) {
        const XRectangle from = A::rect(trail + 1, work - trail - 1, 0, across);
        const XRectangle to = A::rect(trail - removed + 1, 0, 0, 0);
        TableXCopyArea(w, from.x, from.y, from.width, from.height, to.x, to.y);
    }
    lists_repaint_last<A>(w);
}

// A solid line along a header's edge: where an inserted or deleted line
// meets a selected header cell.
template <class A>
void lists_header_edge(Widget w, int at) {
    TablePart &t = table_part(w);
    if constexpr (A::column) {
        const TableRow *r0 = t.rows->next;
        if (r0) TableXDrawLine(w, t.text_gc, at, 0, at, r0->bottom, True);
    } else {
        const TableColumn *c0 = t.columns->next;
        if (c0) TableXDrawLine(w, t.text_gc, 0, at, c0->right, at, True);
    }
}

// Redraws the texts that run into a new last column from the left.
void lists_run_in(Widget w, TableCell *line, TableColumn *left_edge) {
    TablePart &t = table_part(w);
    TableRow *row = t.rows->next;
    // The row advances each time, the cell only on visible rows; hidden rows have no cell in this
    // line.
    for (TableCell *c = line; c && row; row = row->next) {
        if (!row->height) continue;
        TableCell *found = nullptr;
        TableColumn *found_node = nullptr;
        TableSearchBackwards(w, c, left_edge, row, 1, &found, &found_node, False);
        if (found) TablePositionString(w, found, found_node, row, False, False);
        c = c->down;
    }
}

// The active cell's record after the grid changed: the cell now at its
// indexes (none when there is none), so no freed cell stays pointed at.
void lists_refind_active(TablePart &t) {
    // The old pointer may name a freed cell, so it is only tested for null and not followed. The
    // indexes, the lists and the last indexes must be up to date before this call.
    if (t.active_cell) t.active_cell = TableFindCell(t, t.active_column, t.active_row);
}

// A text that runs across a column edge, taken off while the columns there
// change and placed again afterwards.
struct ListsRunOn {
    // These point into the grid and the lists, so what they name has to outlive the change between
    // lifting and placing.
    TableCell *cell;
    TableColumn *node;
    TableRow *row;
};

// Takes off the texts that run from the left into the cells of `line`
// (a column's cells, its left edge at `left_edge`).
std::vector<ListsRunOn> lists_lift_run_ons(Widget w, TableCell *line, TableColumn *left_edge) {
    std::vector<ListsRunOn> lifted;
    TablePart &t = table_part(w);
    TableRow *row = t.rows->next;
    for (TableCell *c = line; c && row; row = row->next) {
        if (!row->height) continue;
        TableCell *found = nullptr;
        TableColumn *found_node = nullptr;
        TableSearchBackwards(w, c, left_edge, row, 3, &found, &found_node, True);
        if (found) lifted.push_back({found, found_node, row});
        c = c->down;
    }
    return lifted;
}

// To be called once nodes and edges have their final values, so that the texts are laid out over
// the new widths. An empty list does nothing.
void lists_place_run_ons(Widget w, const std::vector<ListsRunOn> &lifted) {
    for (const ListsRunOn &r : lifted) TablePositionString(w, r.cell, r.node, r.row, True, True);
}

// The line at `lead` where columns (rows) were moved apart or together:
// it is drawn again from the grid, so no piece of an edge that moved away
// stays behind.
template <class A>
void lists_mend_line(Widget w, int lead) {
    TablePart &t = table_part(w);
    // After an insertion or deletion near the end, the edge may lie outside the region, where
    // there is nothing to mend.
    if (!t.state.displayed || t.state.drawing_suspended || lead >= A::work(t)) return;
    const XRectangle line = A::rect(lead, 1, 0, A::across_work(t));
    TableXFillRectangle(w, t.background_gc, line.x, line.y, line.width, line.height, True);
    TableDrawGrid(w, line.x, line.y, line.width, line.height, True);
}

// Adds a line at `position`; last + 1 appends, and length 0 makes a hidden line without cells. A
// position out of range, or an append when no room is left, answers False and changes nothing.
// Inserting before an existing line needs no room, as the trim drops what is pushed past the end.
template <class A>
Boolean lists_insert(Widget w, int position, unsigned short length) {
    TablePart &t = table_part(w);
    short &last = A::last(t);
    short &room = A::room(t);
    if (position < 0 || position > last + 1) return False;
    const bool append = position == last + 1;
    if (append && room < 1) return False;
    if (length > 0) room = static_cast<short>(room - length);
    const bool displayed = t.state.displayed;
    const bool drawing = displayed && !t.state.drawing_suspended;
    // Noted before the new line is linked, because linking can itself start the grid.
    const bool had_cells = t.cells != nullptr;
    using Node = typename A::Node;

    if (append) {
        Node *tail = A::head(t);
        while (tail->next) tail = tail->next;
        const int lead = A::edge(tail);
        Node *n = XtNew(Node);
        *n = Node{};
        // The room has already been reduced, so this is the old edge plus the length: region 300,
        // room 100 and length 60 leave room 40 and put the edge at 260.
        A::edge(n) = static_cast<short>(A::work(t) - room);
        A::size(n) = length;
        n->prev = tail;
        tail->next = n;
        TableCell *line = nullptr;
        if (length > 0) {
            line = lists_new_line<A>(t);
            // The new node is already in the list here, but only nodes before `position` are
            // looked at, so its missing cells do not upset the walk.
            TableCell *before = lists_line_before<A>(t, position);
            lists_link_line<A>(t, line, before, nullptr);
        }
        if constexpr (A::column) {
            if (drawing && length > 0) {
                TableDrawGrid(w, lead, 0, A::work(t) - lead, t.work_height, False);
                if (had_cells) {
                    TableDrawActiveCell(w);
                    lists_run_in(w, line, tail);
                }
                const int from = std::max(0, lead - 15);
                TableCopyToWindow(w, from, 0, A::work(t) - from, t.work_height);
                if (had_cells) TableDrawActiveCell(w);
            }
        } else {
            if (drawing) TableDrawGrid(w, 0, lead, t.work_width, A::edge(n), True);
        }
    } else {
        Node *at = A::head(t);
        // position + 1 steps from the head reach the line that now holds this index; the range
        // test guarantees that it exists.
        for (int i = 0; i <= position; ++i) at = at->next;
        const int lead = lists_lead<A>(at);
        // Texts that run across the edge where the new column goes come off
        // first, with the active cell's frame.
        std::vector<ListsRunOn> lifted;
        bool frame = false;
        if constexpr (A::column) {
            if (drawing && length > 0 && had_cells) {
                // Hidden columns at the insertion point are passed over, so that `edge` is the
                // column just before the next visible one, whose cells are searched from.
                TableColumn *edge = at->prev;
                while (edge->next && !edge->next->width) edge = edge->next;
                TableCell *before = lists_line_before<A>(t, position);
                TableCell *after = lists_after<A>(t, before);
                if (edge->next && after && after->left) {
                    TableDrawActiveCell(w);
                    frame = true;
                    lifted = lists_lift_run_ons(w, after, edge);
                }
            }
        }
        // The active line moves on with its neighbours. An index of -1, for no active cell, is
        // below any position and stays.
        if (A::active(t) >= position) {
            ++A::active(t);
            A::active_at(t) = static_cast<short>(A::active_at(t) + length);
            // The active cell was pushed out of the region: an x of 281 plus 40 is 321, past 300.
            // Its record is dropped, since the trim below may free that line.
            if (A::active_at(t) > A::work(t)) {
                t.active_cell = nullptr;
                t.active_row = t.active_column = -1;
                t.active_width = 0;
            }
        }
        if (length > 0) {
            TableCell *line = lists_new_line<A>(t);
            // Looked up before the new node is linked, while indexes and cells still agree.
            TableCell *before = lists_line_before<A>(t, position);
            TableCell *after = lists_after<A>(t, before);
            if (before && t.table_headers && displayed && after && (after->selected || after->marked))
                lists_header_edge<A>(w, lead);
            lists_link_line<A>(t, line, before, after);
            if (displayed) lists_shift_on<A>(w, lead, length);
        }
        Node *n = XtNew(Node);
        *n = Node{};
        A::size(n) = length;
        A::edge(n) = static_cast<short>(lead + length);
        n->prev = at->prev;
        n->next = at;
        at->prev->next = n;
        at->prev = n;
        // The line that was here and those after it move on by the length. This has to come before
        // the trim, which picks the lines to free by their edges.
        for (Node *m = at; m; m = m->next) A::edge(m) = static_cast<short>(A::edge(m) + length);
        A::trim(w);
        if (length > 0 && displayed) {
            const XRectangle strip = A::rect(lead + 1, length, 0, A::across_work(t));
            TableDrawGrid(w, strip.x, strip.y, strip.width, strip.height, True);
            lists_mend_line<A>(w, lead);
        }
        lists_place_run_ons(w, lifted);
        if (frame) TableDrawActiveCell(w);
    }
    // The trim has already taken off the lines it freed; now the new one is counted. TableFindCell
    // checks against this number, so the active cell is looked up afterwards.
    ++last;
    lists_refind_active(t);
    if (displayed && (t.state.selecting || t.state.marquee)) t.drag_flags.content_shifted = 1;
    // Left to the very end: the application may add the next line from inside this call, and that
    // insertion asks again, until the room is used up.
    if (room > 0) TableCallSynthetic(w, A::want, last);
    return True;
}

// Removes one line. The order matters: texts are taken off and cleared while the old nodes and
// cells still stand, then the links are cut, the indexes and edges corrected, and the picture
// moved. An index out of range answers False and changes nothing.
template <class A>
Boolean lists_delete(Widget w, int index) {
    TablePart &t = table_part(w);
    short &last = A::last(t);
    if (index < 0 || index > last) return False;
    using Node = typename A::Node;
    Node *n = A::head(t);
    for (int i = 0; i <= index; ++i) n = n->next;
    const bool visible = A::size(n) > 0;
    // Taken while the node is still linked; they tell the drawing further down where the line was.
    const int lead = lists_lead<A>(n), trail = A::edge(n);
    const bool displayed = t.state.displayed;
    const bool drawing = displayed && !t.state.drawing_suspended;
    TableCell *line = nullptr;
    std::vector<ListsRunOn> lifted;
    bool frame = false;
    if (visible && t.cells) {
        TableCell *before = lists_line_before<A>(t, index);
        // The visible line after the last one before `index` is the line to delete, as its own
        // size is not 0.
        line = lists_after<A>(t, before);
        if constexpr (A::column) {
            // Texts from the left that run across the column come off, to be
            // placed again over the columns that take its place.
            if (drawing && line && line->left) {
                TableDrawActiveCell(w);
                frame = true;
                lifted = lists_lift_run_ons(w, line, n->prev);
            }
        }
        if (displayed && line) {
            if (t.table_headers && (line->selected || line->marked)) {
                TableCell *beyond = A::next(line);
                if (!beyond || !(beyond->selected || beyond->marked)) lists_header_edge<A>(w, lead);
            }
            if constexpr (A::column) {
                // Texts that ran on from this column go with it.
                bool frame = false;
                TableRow *row = t.rows->next;
                int r = 0;
                // r counts hidden rows too, to compare with active_row, while c moves on for
                // visible rows only.
                for (TableCell *c = line; c && row; row = row->next, ++r) {
                    if (!row->height) continue;
                    // Only filling texts, and left-aligned ones that are not confined to their
                    // cell, can reach into the columns to the right.
                    if (c->text && (c->fill || (c->align_left && !c->confine))) {
                        if (r == t.active_row && !frame) {
                            TableDrawActiveCell(w);
                            frame = true;
                        }
                        TableClearCellContents(w, c, n->prev, row, True);
                    }
                    c = c->down;
                }
                if (frame) TableDrawActiveCell(w);
            }
        }
        lists_unlink_line<A>(t, line);
    }
    n->prev->next = n->next;
    if (n->next) n->next->prev = n->prev;
    // The part of the line inside the region, which is how far the picture moves. A last line
    // leading at 250 with size 100 in a region of 300 takes away 50.
    const int removed = std::clamp(std::min<int>(A::size(n), A::work(t) - lead), 0, 32767);

    if (A::active(t) > index) {
        --A::active(t);
        A::active_at(t) = static_cast<short>(A::active_at(t) - removed);
    } else if (A::active(t) == index) {
        if constexpr (A::column) {
            // When the first column after the header column goes (column 0 without headers), the
            // active index steps back by one. For any other column it stays, and so names the
            // column that moves into its place.
            if (index == (t.table_headers ? 1 : 0)) {
                --A::active(t);
                A::active_size(t) = 0;
            }
        } else {
            t.active_row = t.active_column = 0;
            t.active_width = 0;
            t.active_cell = nullptr;
        }
    }
    lists_free_line<A>(line);
    // The full size is given back here, not just the visible part: in the same example the room
    // goes from -50 to 50, which is 300 less the leading edge of 250.
    A::room(t) = static_cast<short>(A::room(t) + A::size(n));
    // Lowered before lists_refind_active, so that an active index past the new end finds no cell.
    --last;
    lists_refind_active(t);
    for (Node *m = n->next; m; m = m->next) A::edge(m) = static_cast<short>(A::edge(m) - removed);

    if (displayed && visible) {
        if (n->next) {
            lists_shift_back<A>(w, trail, removed);
        } else {
            const XRectangle strip = A::rect(lead + 1, removed, 0, A::across_work(t));
            TableXFillRectangle(w, t.background_gc, strip.x, strip.y, strip.width, strip.height, True);
        }
        lists_mend_line<A>(w, lead);
    }
    lists_place_run_ons(w, lifted);
    if (frame) TableDrawActiveCell(w);
    // The node was needed up to here for its size and its next link. It goes before the request
    // below, during which the application may change the lists again.
    XtFree(reinterpret_cast<char *>(n));
    if (A::room(t) > 0) TableCallSynthetic(w, A::want, last);
    if constexpr (!A::column) {
        if (displayed && removed > 0) TableDrawGrid(w, 0, t.work_height - removed, t.work_width, removed, True);
    }
    if (displayed && (t.state.selecting || t.state.marquee)) t.drag_flags.content_shifted = 1;
    return True;
}

// Sets sizes from `count` pairs of index and size, in rising order of index; size 0 hides a line
// and frees its cells. Null, no pairs, or a first index out of range answers False and changes
// nothing.
template <class A>
Boolean lists_set_size(Widget w, const int *pairs, unsigned short count) {
    TablePart &t = table_part(w);
    if (!pairs || count == 0) return False;
    const int first = pairs[0];
    if (first < 0 || first > A::last(t)) return False;
    using Node = typename A::Node;
    Node *n = A::head(t)->next;
    for (int i = 0; i < first; ++i) n = n->next;
    TableCell *kept = lists_line_before<A>(t, first);
    short &room = A::room(t);
    // The room is measured afresh from the leading edge of the first changed line, as if nothing
    // followed. Each line passed in the loop then takes its size off again.
    room = static_cast<short>(A::work(t) - lists_lead<A>(n));
    int p = 0;
    // Stops once the region is full. Lines further on keep outdated edges, which does no harm
    // because the trim below frees them.
    for (int i = first; n && room > 0; n = n->next, ++i) {
        if (p < count && pairs[2 * p] == i) {
            const int length = std::clamp(pairs[2 * p + 1], 0, 32767);
            if (length > 0) room = static_cast<short>(room - length);
            // A hidden line that becomes visible needs cells of its own, linked in right after the
            // last visible line passed.
            if (A::size(n) == 0 && length > 0) {
                TableCell *line = lists_new_line<A>(t);
                lists_link_line<A>(t, line, kept, lists_after<A>(t, kept));
            } else if (A::size(n) > 0 && length == 0) {
                // The line after `kept` is the one being hidden, because `kept` has not yet moved
                // on to it.
                TableCell *line = lists_after<A>(t, kept);
                lists_unlink_line<A>(t, line);
                lists_free_line<A>(line);
            }
            A::size(n) = static_cast<unsigned short>(length);
            ++p;
        } else {
            room = static_cast<short>(room - A::size(n));
        }
        // With a region of 300, a lead of 100 and sizes 80 and 150, the room goes 200, 120, -30
        // and the edges become 180 and 330.
        A::edge(n) = static_cast<short>(A::work(t) - room);
        if (A::size(n)) kept = lists_after<A>(t, kept);
    }
    {
        // The block ends the suspension before the repaint further down.
        TableSuspend suspended(t);
        if (room < 1)
            A::trim(w);
        else
            TableController(w);
    }
    if (A::active(t) >= 0) {
        // The trim may have freed the active line, so the index is held to the last one left.
        A::active(t) = std::min(A::active(t), A::last(t));
        Node *a = A::head(t);
        for (int i = 0; i <= A::active(t) && a; ++i) a = a->next;
        if (A::active(t) >= 0 && a) {
            // The active area lies inside the borders: a line leading at 100 with size 50 gives
            // position 101 and size 48, and a hidden line gives 0.
            A::active_at(t) = static_cast<short>(lists_lead<A>(a) + 1);
            A::active_size(t) = static_cast<short>(A::size(a) ? A::size(a) - 2 : 0);
        }
    }
    lists_refind_active(t);
    if (t.state.displayed) {
        const int but_header = A::column ? TABLE_BUT_HEADER_COLUMN : TABLE_BUT_HEADER_ROW;
        // When the first changed line is not the header line itself, the header has kept its size
        // and is left out of the repaint.
        TableRepaintWork(w, first > 0 && t.table_headers ? but_header : TABLE_ALL);
    }
    return True;
}

}  // namespace

void TableTrimColumns(Widget w) { lists_trim<ColumnAxis>(w); }
void TableTrimRows(Widget w) { lists_trim<RowAxis>(w); }

Boolean TableInsertColumn(Widget w, int position, unsigned short width) {
    return lists_insert<ColumnAxis>(w, position, width);
}
Boolean TableInsertRow(Widget w, int position, unsigned short height) {
    return lists_insert<RowAxis>(w, position, height);
}
Boolean TableDeleteColumn(Widget w, int column) { return lists_delete<ColumnAxis>(w, column); }
Boolean TableDeleteRow(Widget w, int row) { return lists_delete<RowAxis>(w, row); }
Boolean TableSetColumnWidth(Widget w, const int *pairs, unsigned short count) {
    return lists_set_size<ColumnAxis>(w, pairs, count);
}
Boolean TableSetRowHeight(Widget w, const int *pairs, unsigned short count) {
    return lists_set_size<RowAxis>(w, pairs, count);
}

// Empties the table, wholly or up to its header row or column, and then asks the application to
// fill it again. The active cell is forgotten in each mode. Width and height matter only for a
// mode other than the three named below.
Boolean TableReset(Widget w, int mode, int width, int height) {
    TablePart &t = table_part(w);
    t.active_width = 0;
    t.active_cell = nullptr;
    t.active_row = t.active_column = -1;
    // Keeping the header row or column needs one with cells; a table
    // without it is emptied whole.
    const TableRow *r0 = t.rows->next;
    const TableColumn *c0 = t.columns->next;
    // The tests run from left to right, so r0 is not followed when there are no rows.
    if (mode == TABLE_BUT_HEADER_ROW && !(t.table_headers && t.cells && r0 && r0->height)) mode = TABLE_ALL;
    if (mode == TABLE_BUT_HEADER_COLUMN && !(t.table_headers && t.cells && c0 && c0->width)) mode = TABLE_ALL;
    XRectangle region{0, 0, 0, 0};
    if (mode == TABLE_ALL) {
        TableFreeCells(t.cells);
        t.cells = nullptr;
        TableFreeColumns(t, t.columns->next);
        TableFreeRows(t, t.rows->next);
        t.columns->next = nullptr;
        t.rows->next = nullptr;
        t.free_width = static_cast<short>(t.work_width);
        t.free_height = static_cast<short>(t.work_height);
        // The free functions have counted down already; this sets the empty state outright.
        t.last_column = t.last_row = -1;
        region = {0, 0, t.work_width, t.work_height};
    } else if (mode == TABLE_BUT_HEADER_ROW) {
        TableRow *head_row = t.rows->next;
        t.free_height = static_cast<short>(t.work_height - head_row->bottom);
        TableFreeRows(t, head_row->next);
        head_row->next = nullptr;
        // The second row's first cell leads to all that lies below the header; it is null when the
        // header stands alone, which frees nothing.
        TableFreeCells(t.cells->down);
        // The header's cells still point at the freed row, and later walks would follow those
        // links.
        for (TableCell *c = t.cells; c; c = c->right) c->down = nullptr;
        const int y = head_row->bottom + 1;
        region = {0, static_cast<short>(y), t.work_width, static_cast<unsigned short>(std::max(0, t.work_height - y))};
    } else if (mode == TABLE_BUT_HEADER_COLUMN) {
        TableColumn *head_column = t.columns->next;
        t.free_width = static_cast<short>(t.work_width - head_column->right);
        TableFreeColumns(t, head_column->next);
        head_column->next = nullptr;
        // Likewise, the second column's first cell leads to everything right of the header column.
        TableFreeCells(t.cells->right);
        for (TableCell *c = t.cells; c; c = c->down) c->right = nullptr;
        const int x = head_column->right + 1;
        region = {static_cast<short>(x), 0, static_cast<unsigned short>(std::max(0, t.work_width - x)), t.work_height};
    } else {
        // Any other mode keeps lists and cells as they are; the given size, not below 0, is the
        // area to clear from the top left corner.
        region = {0, 0, static_cast<unsigned short>(std::max(0, width)), static_cast<unsigned short>(std::max(0, height))};
    }
    {
        TableSuspend suspended(t);
        // Asks for columns and rows while drawing is suspended, so that the refilled table is
        // painted once below and not line by line.
        TableController(w);
    }
    if (t.state.displayed) {
        // Still true when the caller had suspended drawing itself: the emptied area is then just
        // cleared, with no contents drawn.
        if (t.state.drawing_suspended) {
            TableXFillRectangle(w, t.background_gc, region.x, region.y, region.width, region.height, False);
            TableCopyToWindow(w, region.x, region.y, region.width, region.height);
        } else {
            TableRepaintWork(w, t.table_headers ? mode : TABLE_ALL);
        }
    }
    return True;
}
