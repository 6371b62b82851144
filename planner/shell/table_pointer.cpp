// The pointer over the Table: the cell under it, the button-1 drag action,
// and new cell records. The drag moves a border's drag line here; the
// selection drag and automatic scrolling it also drives are still to come
// (TableTrackSelectionDrag).
#include "table_private.h"

Boolean TableLocateMouse(Widget w, int x, int y, short *column, short *row) {
    const TablePart &t = table_part(w);
    short c = 0, r = 0;
    if (x >= 0) {
        const TableColumn *n = t.columns ? t.columns->next : nullptr;
        while (n && n->right < x) {
            n = n->next;
            ++c;
        }
        if (!n) --c;
    }
    if (y >= 0) {
        const TableRow *n = t.rows ? t.rows->next : nullptr;
        while (n && n->bottom < y) {
            n = n->next;
            ++r;
        }
        if (!n) --r;
    }
    if (column) *column = c;
    if (row) *row = r;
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
