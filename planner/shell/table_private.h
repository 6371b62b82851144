// The Table widget's class and instance records and the operations its
// files share. Only the widget's own sources include this header.
#pragma once

#include <Xm/ManagerP.h>

#include <string>
#include <vector>

#include "pl_table.h"

// The class part of its own carries nothing.
struct TableClassPart {
    XtPointer extension;
};

struct TableClassRec {
    CoreClassPart core_class;
    CompositeClassPart composite_class;
    ConstraintClassPart constraint_class;
    XmManagerClassPart manager_class;
    TableClassPart table_class;
};

extern TableClassRec tablewidgetclassrec;

// Automatic scrolling of a button-1 drag.
struct TableDragFlags {
    unsigned scroll_up : 1;
    unsigned scroll_down : 1;
    unsigned scroll_right : 1;
    unsigned scroll_left : 1;
    unsigned auto_scrolling : 1;
    unsigned content_shifted : 1;
    unsigned timer_armed : 1;
};

struct TableStateFlags {
    unsigned selecting : 1;
    unsigned row_selection : 1;
    unsigned column_selection : 1;
    unsigned displayed : 1;          // GCs, cursors and pixmap exist
    unsigned column_drag : 1;        // the pointer is at a column border of the header row, or drags it
    unsigned row_drag : 1;
    unsigned drawing_suspended : 1;  // cell changes are stored but not drawn
    unsigned help_pending : 1;
    unsigned corner_press : 1;
    unsigned slider_drag : 1;
    unsigned index_shown : 1;
    unsigned marquee : 1;
    unsigned expose_pending : 1;     // the next GraphicsExpose copies the whole pixmap
    unsigned colour_display : 1;     // PseudoColor or DirectColor: cell colours are honoured
};

struct TablePart {
    Widget work_area;
    Widget horizontal_bar;
    Widget vertical_bar;
    Widget vertical_index;
    Widget horizontal_index;
    XtCallbackList activate_callback;
    // (helpCallback is the manager's own list, manager.help_callback)
    XFontStruct *font;
    XFontStruct *bold_font;
    String font_name;
    GC text_gc;
    GC grid_gc;
    GC background_gc;
    GC invert_gc;
    GC cell_gc;
    GC drag_gc;
    TableColumn *columns;
    TableColumn *extent_column_node;
    TableColumn *current_column_node;
    TableColumn *drag_column;
    TableRow *rows;
    TableRow *extent_row_node;
    TableRow *current_row_node;
    TableRow *drag_row;
    TableCell *cells;
    TableCell *extent_cell;
    TableCell *current_cell;
    Display *display;
    Window window;
    Boolean vertical_scroll_bar;
    Boolean horizontal_scroll_bar;
    Boolean table_headers;
    Boolean table_gridlines;
    Boolean selection;
    Boolean hot_col_headers;
    Boolean hot_row_headers;
    short drag_x;
    short drag_y;
    short free_width;
    short free_height;
    unsigned short char_width;
    unsigned short char_height;
    short max_descent;
    unsigned short work_width;
    unsigned short work_height;
    short last_row;
    short last_column;
    short extent_column;
    short extent_row;
    short help_column;
    short help_row;
    short current_quadrant;
    short extent_quadrant;
    short active_row;
    short active_column;
    short active_x;
    short active_y;
    short active_width;
    short active_height;
    TableCell *active_cell;
    short marquee_x;
    short marquee_y;
    unsigned short marquee_width;
    unsigned short marquee_height;
    short anchor_row;
    short anchor_column;
    short current_row;
    short current_column;
    XtIntervalId scroll_timer;
    int scroll_interval;
    TableDragFlags drag_flags;
    Cursor column_cursor;
    Cursor row_cursor;
    Pixel foreground;
    Pixel background;
    Pixmap pixmap;
    TableStateFlags state;
};

struct TableRec {
    CorePart core;
    CompositePart composite;
    ConstraintPart constraint;
    XmManagerPart manager;
    TablePart table;
};

inline TablePart &table_part(Widget w) { return reinterpret_cast<TableRec *>(w)->table; }
inline TableRec *table_rec(Widget w) { return reinterpret_cast<TableRec *>(w); }

// ------------------------------------------------------------ walks

// The column node of `index` (the head for -1), null beyond the list.
TableColumn *TableColumnNode(const TablePart &t, int index);
TableRow *TableRowNode(const TablePart &t, int index);
// The cell of a column and row, null when either is hidden or beyond the grid.
TableCell *TableFindCell(const TablePart &t, int column, int row);
// Left (top) edge of a node: the edge of the node before it.
inline int TableLeftOf(const TableColumn *c) { return c->prev ? c->prev->right : 0; }
inline int TableTopOf(const TableRow *r) { return r->prev ? r->prev->bottom : 0; }
// A header cell: no left or no upper neighbour while headers are on.
inline bool TableIsHeaderCell(const TablePart &t, const TableCell *c) {
    return t.table_headers && (!c->left || !c->up);
}
// The next visible column node after `node` (null at the end).
TableColumn *TableNextVisible(const TableColumn *node);
// The first data index: 1 with headers, else 0.
inline int TableFirstData(const TablePart &t) { return t.table_headers ? 1 : 0; }

// Calls fn(cell, left-edge node, row node, column index, row index) for the
// cells of the range, passing over hidden columns and rows; the walk ends
// where the lists or the cells end, whatever the range says.
template <class Fn>
void TableForEachCell(const TablePart &t, int first_column, int first_row, int last_column, int last_row, Fn fn) {
    if (!t.columns || !t.rows) return;
    TableCell *row_cell = t.cells;
    int ri = 0;
    for (TableRow *r = t.rows->next; r && row_cell && ri <= last_row; r = r->next, ++ri) {
        if (!r->height) continue;
        if (ri >= first_row) {
            TableCell *c = row_cell;
            int ci = 0;
            for (TableColumn *cn = t.columns->next; cn && c && ci <= last_column; cn = cn->next, ++ci) {
                if (!cn->width) continue;
                if (ci >= first_column) fn(c, cn->prev, r, ci, ri);
                c = c->right;
            }
        }
        row_cell = row_cell->down;
    }
}

// The inside of a cell between its borders: what a selection inverts.
inline XRectangle TableCellInterior(int left, int top, int right, int bottom) {
    return {static_cast<short>(left + 1), static_cast<short>(top + 1),
            static_cast<unsigned short>(right - left - 1 > 0 ? right - left - 1 : 0),
            static_cast<unsigned short>(bottom - top - 1 > 0 ? bottom - top - 1 : 0)};
}

// ---------------------------------------------------- callbacks

// Calls activateCallback with the call data.
void TableCallActivate(Widget w, TableCallbackStruct *cb);
// Calls activateCallback with reason and a synthetic MapNotify event of the
// Table's window, `column` set to `value`.
void TableCallSynthetic(Widget w, int reason, int value);

// ---------------------------------------------------- lists and cells

TableCell *TableNewCell();
void TableFreeCells(TableCell *cell);
void TableFreeColumns(TablePart &t, TableColumn *node);
void TableFreeRows(TablePart &t, TableRow *node);
void TableTrimColumns(Widget w);
void TableTrimRows(Widget w);
void TableDisplayInitialize(Widget w);
void TableRefresh(Widget w, int reason, XEvent *event);
void TableProcessGraphicsExpose(Widget w, XtPointer client, XEvent *event, Boolean *continue_to_dispatch);
// The class-wide suspension that a Table adopts at its first display.
extern bool table_put_cell_suspended;

// Sets drawing_suspended for its lifetime and restores the old state.
class TableSuspend {
  public:
    explicit TableSuspend(TablePart &t) : t_(t), was_(t.state.drawing_suspended) { t.state.drawing_suspended = 1; }
    ~TableSuspend() { t_.state.drawing_suspended = was_; }
    TableSuspend(const TableSuspend &) = delete;
    TableSuspend &operator=(const TableSuspend &) = delete;

  private:
    TablePart &t_;
    unsigned was_;
};

// ---------------------------------------------------- drawing

void TableXDrawLine(Widget w, GC gc, short x1, short y1, short x2, short y2, Boolean to_window);
void TableXFillRectangle(Widget w, GC gc, short x, short y, unsigned short width, unsigned short height,
                         Boolean to_window);
void TableXFillRectangles(Widget w, GC gc, XRectangle *rects, int count, Boolean to_window);
void TableXDrawSegments(Widget w, GC gc, XSegment *segments, int count, Boolean to_window);
void TableXDrawRectangles(Widget w, GC gc, XRectangle *rects, int count, Boolean to_window);
void TableXDrawString(Widget w, GC gc, short x, short y, const char *text, int length, Boolean to_window);
void TableXCopyArea(Widget w, short src_x, short src_y, unsigned short width, unsigned short height, short dest_x,
                    short dest_y);
// Copies a rectangle of the pixmap to the window.
void TableCopyToWindow(Widget w, int x, int y, int width, int height);

void TableDrawGrid(Widget w, int x, int y, int width, int height, Boolean to_window);
void TableDrawCells(Widget w, int first_column, int first_row, int last_column, int last_row, Boolean to_window);
void TableDrawStrings(Widget w, int first_column, int first_row, int last_column, int last_row, Boolean to_window);
void TableDrawSelections(Widget w, int first_column, int first_row, int last_column, int last_row,
                         Boolean to_window);
void TableDrawActiveCell(Widget w);
void TablePositionString(Widget w, TableCell *cell, TableColumn *column, TableRow *row, Boolean invert,
                         Boolean to_window);
void TableSearchBackwards(Widget w, TableCell *cell, TableColumn *column, TableRow *row, int mode,
                          TableCell **found, TableColumn **found_node, Boolean to_window);
void TableClearCellContents(Widget w, TableCell *cell, TableColumn *column, TableRow *row, Boolean to_window);
void TableDrawTallMark(Widget w, TableColumn *column, TableRow *row, GC gc);
void TableDrawClipMark(Widget w, int x, TableRow *row, GC gc, const XFontStruct *font);
// The colour a cell's background shows in: its own on a colour display,
// else the table background.
Pixel TableCellFill(const TablePart &t, const TableCell *cell);

// Where a cell's text goes, computed from the lists alone (no display).
struct TableTextLayout {
    bool drawn = false;          // false: the column or row is hidden, or no alignment flag
    bool tall = false;           // the font is taller than the row: the down mark instead of the text
    int left = 0, right = 0, top = 0, bottom = 0;
    int x = 0;                   // start of the drawn text
    int baseline = 0;
    int limit = 0;               // right bound of the text
    int copy_right = 0;          // the edge that set the limit: the window copy reaches it
    std::string text;            // the characters drawn (a fill text repeated)
    std::vector<int> clip_marks; // x of each diamond
    // Grid lines the text runs over: the x of the edge and the cell whose
    // background the line is drawn over in.
    struct Erase {
        int x;
        const TableCell *colour_of;
    };
    std::vector<Erase> erased;
    // Cells whose interior is inverted around the drawing (selected or marked).
    struct Inverted {
        const TableCell *cell;
        int left, top, right, bottom;
    };
    std::vector<Inverted> inverted;
};
TableTextLayout TableLayoutString(const TableCell *cell, const TableColumn *column, const TableRow *row);

// ---------------------------------------------------- fonts

void TableSetupFont(Widget w);
void TableChangeFont(Widget old_widget, Widget new_widget);

// ---------------------------------------------------- input

void TableProcessButtonEvent(Widget w, XEvent *event, String *params, Cardinal *count);
void TableProcessKeyEvent(Widget w, XEvent *event, String *params, Cardinal *count);
void TableProcessMotion(Widget w, XEvent *event, String *params, Cardinal *count);
void TableProcessMB1Motion(Widget w, XEvent *event, String *params, Cardinal *count);
void TableDragHeaders(Widget w, int x, int y);
void TableScrollBarCb(Widget bar, XtPointer client, XtPointer call);

// ---------------------------------------------------- selection

// `value` within the first data index and `last`.
short TableClampIndex(const TablePart &t, int value, int last);
// The nodes and cell of the current (extent) column and row, from their
// indexes: the node reached after that many steps from the list head (the
// one carrying the left or top edge) and the cell there.
void TableLocateCurrent(Widget w);
void TableLocateExtent(Widget w);
// Redraws the selection drag from the drawn extent to the current cell.
void TableExtendSelection(Widget w);
// Turns the marked cells of the range into selected ones.
void TableCommitRange(Widget w, int first_column, int first_row, int last_column, int last_row);
// The quadrants of the current cell against the anchor: 1 above and right,
// 2 above and left, 3 below and left, 4 below and right (the anchor's own
// row counts as below, its own column as right).
int TableQuadrant(int row, int column, int anchor_row, int anchor_column);
// Quadrant markers: give `marked` the value `mark` in the cells of the
// rectangle between the anchor and corner A that are not in the rectangle
// between the anchor and corner B; `clamp` keeps the corners within the
// data indexes (the anchor always is).
void TableMarkUpRight(Widget w, int a_row, int a_column, int b_row, int b_column, bool mark, bool clamp);
void TableMarkUpLeft(Widget w, int a_row, int a_column, int b_row, int b_column, bool mark, bool clamp);
void TableMarkDownLeft(Widget w, int a_row, int a_column, int b_row, int b_column, bool mark, bool clamp);
void TableMarkDownRight(Widget w, int a_row, int a_column, int b_row, int b_column, bool mark, bool clamp);
// The marker of a quadrant (1 to 4).
void TableMarkQuadrant(Widget w, int quadrant, int a_row, int a_column, int b_row, int b_column, bool mark,
                       bool clamp);
// Band markers: whole columns (rows) first..last, walked in the direction
// named, header cells and their border lines included.
void TableMarkColumnsLeftward(Widget w, int first, int last, bool mark);
void TableMarkColumnsRightward(Widget w, int first, int last, bool mark);
void TableMarkRowsDownward(Widget w, int first, int last, bool mark);
void TableMarkRowsUpward(Widget w, int first, int last, bool mark);

// ---------------------------------------------------- pointer

// The step interval of automatic scrolling in milliseconds, for a pointer
// `across` pixels beyond the left or right limit and `down` pixels beyond
// the top or bottom one (0: not beyond that way): 1000 / (d / 12 + 1)
// across and 1000 / (d / 10 + 1) down, their mean when both, never below 80.
int TableScrollInterval(int across, int down);
// The automatic scroll step, an Xt timer procedure; the client is the Table.
void TableAutoScroll(XtPointer client, XtIntervalId *id);
// Spans the marquee over the anchor and the current cell.
void TableTrackMarquee(Widget w);
// The marquee outline on the window: erase the stored rectangle, draw the
// given one, or move from the stored one to the given one.
enum TableMarqueeMode { TABLE_MARQUEE_ERASE, TABLE_MARQUEE_DRAW, TABLE_MARQUEE_MOVE };
void TableDrawMarquee(Widget w, int x, int y, int width, int height, TableMarqueeMode mode);
