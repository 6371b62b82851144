// The pointer over the Table: the cell under it, the button-1 drag action,
// and new cell records. The drag moves a border's drag line here; the
// selection drag and automatic scrolling it also drives are still to come
// (TableTrackSelectionDrag).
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

}  // namespace

Boolean TableLocateMouse(Widget w, int x, int y, short *column, short *row) {
    const TablePart &t = table_part(w);
    if (column) *column = pointer_index(t.columns, x, &TableColumn::right);
    if (row) *row = pointer_index(t.rows, y, &TableRow::bottom);
    return True;
}

Boolean TableTrackSelectionDrag(Widget, XEvent *) { return False; }

void TableProcessMB1Motion(Widget w, XEvent *event, String *, Cardinal *) {
    TablePart &t = table_part(w);
    if (!event || !t.state.displayed) return;
    if (t.state.column_drag || t.state.row_drag) TableDragHeaders(w, event->xmotion.x, event->xmotion.y);
    if (!t.state.selecting && !t.state.marquee) return;
    TableTrackSelectionDrag(w, event);
}

TableCell *TableNewCell() {
    TableCell *c = XtNew(TableCell);
    *c = TableCell{};
    c->foreground = TABLE_FOREGROUND;
    c->background = TABLE_BACKGROUND;
    return c;
}
