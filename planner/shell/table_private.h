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
// The selection drag's share of button-1 motion: still to come, so it
// does nothing yet and answers False.
Boolean TableTrackSelectionDrag(Widget w, XEvent *event);
