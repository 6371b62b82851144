// The planner's Table widget: a Motif manager that draws a grid of text
// cells with an optional header row and column, grid lines, two scroll bars
// with index windows, draggable borders and per-cell fonts, colours,
// alignment and edges. It holds only the cells that fit; it asks the
// application for columns and rows through its activateCallback, and the
// editors put other texts into the same cells when they scroll.
//
// Every operation takes the widget first and answers True or False. Column
// 0 and row 0 are the header column and row when headers are on.
#pragma once

#include <X11/Intrinsic.h>
#include <X11/Xlib.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// ------------------------------------------------------------ the class

extern WidgetClass tablewidgetclass;

// Resource names beyond the toolkit's own (activateCallback, helpCallback,
// width, height and font are the usual names).
inline constexpr char TableNhorizontalScrollBar[] = "horizontalScrollBar";
inline constexpr char TableNverticalScrollBar[] = "verticalScrollBar";
inline constexpr char TableNtableGridlines[] = "tableGridlines";
inline constexpr char TableNtableHeaders[] = "tableHeaders";
inline constexpr char TableNselection[] = "selection";
inline constexpr char TableNhotColHeaders[] = "hotColHeaders";
inline constexpr char TableNhotRowHeaders[] = "hotRowHeaders";

// The font a Table takes when none is named, and the two it falls back to.
inline constexpr char TABLE_DEFAULT_FONT[] = "-*-Courier-Medium-R-Normal--*-120-*-*-*-*-ISO8859-1";
inline constexpr char TABLE_FALLBACK_FONT[] = "-*-Times-Medium-R-Normal--*-140-*-*-P-*-ISO8859-1";
inline constexpr char TABLE_LAST_FONT[] = "Fixed";

// ---------------------------------------------------- columns, rows, cells

// A column of the list: the x of its right edge in cell-region pixels and
// its width. The list head has edge and width 0 and is no column itself.
struct TableColumn {
    short right;
    unsigned short width;
    TableColumn *next;
    TableColumn *prev;
};

// A row: the y of its bottom edge and its height.
struct TableRow {
    short bottom;
    unsigned short height;
    TableRow *next;
    TableRow *prev;
};

// Colours of a cell: a pixel, or one of these.
inline constexpr Pixel TABLE_FOREGROUND = static_cast<Pixel>(-1);   // text: the table foreground
inline constexpr Pixel TABLE_BACKGROUND = static_cast<Pixel>(-2);   // text in the table background; no cell fill

// One visible cell, linked to its neighbours in the grid.
struct TableCell {
    char *text;             // the cell's own copy, or null for an empty text
    TableCell *right;
    TableCell *down;
    TableCell *left;
    TableCell *up;
    XFontStruct *font;
    Pixel foreground;
    Pixel background;
    unsigned fill : 1;          // the text is repeated over the cell and the empty fill cells after it
    unsigned confine : 1;       // the text never runs on to the right
    unsigned left_edge : 1;     // solid edges
    unsigned right_edge : 1;
    unsigned top_edge : 1;
    unsigned bottom_edge : 1;
    unsigned align_left : 1;    // exactly one alignment is set by TablePutCell
    unsigned align_right : 1;
    unsigned align_centre : 1;
    unsigned selected : 1;      // in the committed selection
    unsigned marked : 1;        // covered by the selection drag in progress
};

// Codes of TablePutCell and TableGetCell.
inline constexpr int TABLE_ALIGN_LEFT = 230;     // also taken for any other horizontal code
inline constexpr int TABLE_ALIGN_RIGHT = 231;
inline constexpr int TABLE_ALIGN_CENTRE = 232;
inline constexpr int TABLE_CONFINE = 233;
inline constexpr int TABLE_RUN_ON = 234;         // (or any other) left-aligned text may run on
inline constexpr int TABLE_EDGE_TOP = 1;
inline constexpr int TABLE_EDGE_BOTTOM = 2;
inline constexpr int TABLE_EDGE_LEFT = 4;
inline constexpr int TABLE_EDGE_RIGHT = 8;

// Scroll bars and repaint and reset modes.
inline constexpr int TABLE_VERTICAL_BAR = 200;
inline constexpr int TABLE_HORIZONTAL_BAR = 201;
inline constexpr int TABLE_ALL = 210;
inline constexpr int TABLE_BUT_HEADER_ROW = 211;
inline constexpr int TABLE_BUT_HEADER_COLUMN = 212;

// ---------------------------------------------------------- call data

struct TableCallbackStruct {
    int reason;
    XEvent *event;
    int column;
    int row;
    int x_root;
    int y_root;
    int x;
    int y;
};

// Reasons on activateCallback. Scroll bar reasons carry the slider value in
// `column` and the scroll bar's pixel in `row`.
enum TableReason : int {
    TABLE_V_INCREMENT = 95,
    TABLE_V_DECREMENT = 0,
    TABLE_V_PAGE_INCREMENT = 3,
    TABLE_V_PAGE_DECREMENT = 2,
    TABLE_V_TO_TOP = 4,
    TABLE_V_VALUE_CHANGED = 5,
    TABLE_V_TO_BOTTOM = 6,
    TABLE_V_DRAG = 7,
    TABLE_H_INCREMENT = 8,
    TABLE_H_DECREMENT = 9,
    TABLE_H_PAGE_INCREMENT = 10,
    TABLE_H_PAGE_DECREMENT = 11,
    TABLE_H_TO_TOP = 12,
    TABLE_H_VALUE_CHANGED = 13,
    TABLE_H_TO_BOTTOM = 14,
    TABLE_H_DRAG = 15,
    TABLE_RESIZED = 20,             // the cell region changed size at an expose
    TABLE_B1_PRESS = 30,            // 30-37 by modifiers (TableButtonReason)
    TABLE_B1_RELEASE = 39,
    TABLE_B2_PRESS = 40,            // 40-47
    TABLE_B2_RELEASE = 48,
    TABLE_B3_PRESS = 49,            // 49-56
    TABLE_B3_RELEASE = 57,
    TABLE_KEY = 66,
    TABLE_WANT_COLUMNS = 80,        // `column` holds last_column
    TABLE_WANT_ROWS = 81,           // `column` holds last_row
    TABLE_COLUMN_DRAGGED = 136,     // `column` the column, `row` its new width
    TABLE_ROW_DRAGGED = 137,        // `column` the row, `row` its new height
    TABLE_SCROLL_LEFT = 150,
    TABLE_SCROLL_RIGHT = 151,
    TABLE_SCROLL_UP = 152,
    TABLE_SCROLL_DOWN = 153,
};

// On helpCallback: reason 1, with the help context in `column`: 180 a cell
// (its column in `row`, its row in `x_root`), 181 the vertical scroll bar,
// 182 the horizontal one.
inline constexpr int TABLE_HELP = 1;
inline constexpr int TABLE_HELP_CELL = 180;
inline constexpr int TABLE_HELP_VERTICAL_BAR = 181;
inline constexpr int TABLE_HELP_HORIZONTAL_BAR = 182;

// The press reason of a button (1 to 3) with the event's modifier state
// (button bits left out), or -1 when that state gives no callback. Button 1
// with Mod5 (and Lock) is a help click, also -1 here.
int TableButtonReason(unsigned button, unsigned state);

// ---------------------------------------------------------- creation

// A Table with these resources, unmanaged; width and height are passed only
// when they are not 0.
Widget Table(Widget parent, const char *name, unsigned short width, unsigned short height, const char *font_name,
             Boolean gridlines, Boolean headers, Boolean vertical_bar, Boolean horizontal_bar, Boolean selection,
             Boolean hot_col_headers, Boolean hot_row_headers, XtCallbackList activate, XtCallbackList help);
// A Table from an argument list; the creation procedure registered with Mrm.
Widget TableCreate(Widget parent, char *name, ArgList args, Cardinal count);
// Moves the keyboard focus to the Table (its work area takes the keys).
void TableTakeFocus(Widget w);
// Registers the class "Table" and its creation procedure "TableCreate"
// with Mrm; answers Mrm's status.
int TableRegisterClass();

// ---------------------------------------------------------- scroll bars

Boolean TableScrollBarSetSlider(Widget w, int bar, int value, int minimum, int maximum, int slider_size, int increment,
                                int page_increment);
Boolean TableScrollBarGetSlider(Widget w, int bar, int *value, int *minimum, int *maximum, int *slider_size,
                                int *increment, int *page_increment);
void TableSetSliderDrag(Widget w, Boolean on);
// Shows `text` in the bar's index window while a slider is dragged.
Boolean TableUpdateScrollIndex(Widget w, int bar, const char *text, XFontStruct *font, Boolean fit, short width);
// Takes the bar's index window away again.
void TableHideScrollIndex(Widget w, int bar);
void TablePlaceIndexWindows(Widget w, Widget index_window, unsigned short width, unsigned short height);
void TableProcessScrollBarHelp(Widget bar, XEvent *event, String *params, Cardinal *count);

// ---------------------------------------------------- columns and rows

Boolean TableInsertColumn(Widget w, int position, unsigned short width);
Boolean TableInsertRow(Widget w, int position, unsigned short height);
Boolean TableDeleteColumn(Widget w, int column);
Boolean TableDeleteRow(Widget w, int row);
// (column, width) pairs, ascending by column.
Boolean TableSetColumnWidth(Widget w, const int *pairs, unsigned short count);
Boolean TableSetRowHeight(Widget w, const int *pairs, unsigned short count);
Boolean TableReset(Widget w, int mode, int width, int height);
Boolean TableEnablePutCell(Widget w, Boolean enable, int column, int first_row, int last_row);
// Asks the application for columns and rows while room is left.
void TableController(Widget w);

// ---------------------------------------------------------- cells

Boolean TablePutCell(Widget w, int column, int row, const char *text, int horizontal, int confine, Boolean fill,
                     int edges, XFontStruct *font, Pixel foreground, Pixel background);
// Copies the cell out. The text goes into `text`, which has room for
// `room` bytes with the terminating zero; a longer text is cut to fit and
// `length` still tells its whole length. Every pointer after `length` may
// be null.
Boolean TableGetCell(Widget w, int column, int row, char *text, std::size_t room, int *length, int *horizontal,
                     int *confine, unsigned char *fill, int *edges, XFontStruct **font, Pixel *foreground,
                     Pixel *background);
// The cell's whole text; false as TableGetCell.
bool TableGetCellText(Widget w, int column, int row, std::string *text);

// ---------------------------------------------------------- drawing

void TableRepaintWork(Widget w, int mode);
void TableClearAndRefresh(Widget w);

// -------------------------------------------------- fonts, measures, units

int GetTextWidth(const XFontStruct *font, const char *character);
// The pixel width of `text` as the Table draws it: in the header cells'
// font (bold with headers on) when `header`, else in its cells' font.
int TableTextWidth(Widget w, std::string_view text, Boolean header);
// The bold variant's name of an X logical font name, or nothing when the
// font is its own bold one (bold already, or no name to derive one from).
std::optional<std::string> TableBoldFontName(std::string_view name);
void TableGetSize(Widget w, int *columns, int *rows);
void TableGetWorkSize(Widget w, int *width, int *height);
Boolean TableGetColumnWidth(Widget w, int column, int *width);
Boolean TableGetRowHeight(Widget w, int row, int *height);
// Direction 0: pixels to unit 1 (character cells); direction 1: character
// cells to unit 0 (pixels), 2 (inches) or 3 (tenths of a millimetre).
float TableConvertUnits(Widget w, int direction, int unit, unsigned value, Boolean horizontal,
                        const XFontStruct *font);

// What a conversion needs: the character cell and the screen's width in
// millimetres and pixels.
struct TableUnitMeasures {
    unsigned char_width;
    unsigned char_height;
    int screen_mm;
    int screen_pixels;
};
float TableConvertUnitsWith(const TableUnitMeasures &m, int direction, int unit, unsigned value, bool horizontal);

// ------------------------------------------- selection and active cell
//
// The active cell is the one being edited, shown with a double inverted
// frame and never inverted itself. The selection is a rectangle spanned
// between an anchor and the current cell (whole rows or columns when it
// starts in the header column or row), shown inverted. The editors call,
// on a button-1 press (reasons 30, 34) TableSetCurrentCell,
// TableSetActiveCell and TableBeginSelection(True); on a Shift press (32,
// 36) the same with False, so that the new rectangle adds to the
// selection; on the release (39) TableEndSelection and
// TableEndMarqueeSelection. The drag between them is the widget's own.

// Moves the active cell there and frames it; False without cells or for an
// index outside the lists (the frame is then removed).
Boolean TableSetActiveCell(Widget w, int column, int row);
// Sets the moving end of the selection (outside a drag also the anchor)
// and extends a running selection; False without cells or when the
// `selection` resource is False.
Boolean TableSetCurrentCell(Widget w, int column, int row);
// Starts a selection drag at the anchor, with `clear` removing the previous
// selection first; False when `selection` is False, a marquee is in
// progress or there are no cells.
Boolean TableBeginSelection(Widget w, Boolean clear);
// Ends the drag: what it marked becomes selected. False before the first
// display, without a drag or without cells.
Boolean TableEndSelection(Widget w);
// Selects (or clears) every cell of the range and inverts those that
// change; False before the first display, without cells, or for a range
// that is not one.
Boolean TableInvertRange(Widget w, int column1, int row1, int column2, int row2, Boolean select);
// Stores last_column and last_row, then clears the selection.
void TableGetCurrentColsRows(Widget w, int *column, int *row);
// Sets last_column and last_row, each kept within the column and row lists
// (-1 for an empty list).
void TableSetCurrentColsRows(Widget w, int column, int row);

// -------------------------------------------------- pointer and marquee

// The column and row under work-area pixel (x, y): a border belongs to the
// column on its left (the row above), before the first is 0, past the last
// is the last, -1 without any; always True.
Boolean TableLocateMouse(Widget w, int x, int y, short *column, short *row);
// Starts a marquee (a dashed outline the editors start with Mod1 and
// button 1) around the cell, or a whole row (column 0) or column (row 0)
// with headers on; nothing on the header corner. False during a selection
// drag, without cells or for an index outside the lists.
Boolean TableBeginMarqueeSelection(Widget w, int column, int row);
// Removes the marquee; False when none is in progress.
Boolean TableEndMarqueeSelection(Widget w);
