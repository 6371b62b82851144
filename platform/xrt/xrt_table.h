// The table widget of the Motif programs: the kit's resources, contexts,
// callbacks, writers and print dialog over Debian's Xbae Matrix.
#pragma once

#include <X11/Intrinsic.h>
#include <Xm/Xm.h>

#include <cstdio>
#include <string>
#include <vector>

#include "xrt_geometry.h"

extern WidgetClass xtXrtTableWidgetClass;

// Context values.
enum { XRTTBL_LABEL = -1, XRTTBL_ALLCELLS = -997, XRTTBL_ALL = -998 };
// A pixel width or height that sizes the column or row to its contents.
enum { XRTTBL_VARIABLE = 33001 };
// Selection policies.
enum { XRTTBL_SELECT_NONE = 0, XRTTBL_SELECT_SINGLE = 1, XRTTBL_SELECT_RANGE = 2, XRTTBL_SELECT_MULTIRANGE = 3 };
// What a select callback is about.
enum { XRTTBL_SELECT_CELLS = 0, XRTTBL_SELECT_ROW_LABEL = 1, XRTTBL_SELECT_COLUMN_LABEL = 2 };
// Callback reasons.
enum {
    XRTTBL_REASON_CREATE_WIDGET = 102,
    XRTTBL_REASON_ENTER_CELL = 108,
    XRTTBL_REASON_RESIZE = 126,
    XRTTBL_REASON_SELECT_BEGIN = 129,
    XRTTBL_REASON_SELECT_END = 130,
    XRTTBL_REASON_VALIDATE_CELL = 131,
};

// Asks the caller for a label (row or column XRTTBL_LABEL) or a cell's text;
// the answer is copied. Null gives an empty text.
using XrtTblTextFunc = const char *(*)(Widget table, int row, int column);
// Orders two texts of the sort column: below 0, 0, above 0.
using XrtTblCompareFunc = int (*)(const char *a, const char *b);

// Resources of the whole table.
inline char xrtTblNumRows[] = "xrtTblNumRows";
inline char xrtTblNumColumns[] = "xrtTblNumColumns";
inline char xrtTblVisibleRows[] = "xrtTblVisibleRows";
inline char xrtTblVisibleColumns[] = "xrtTblVisibleColumns";
inline char xrtTblRowLabels[] = "xrtTblRowLabels";
inline char xrtTblColumnLabels[] = "xrtTblColumnLabels";
inline char xrtTblRepaint[] = "xrtTblRepaint";
inline char xrtTblSelectionPolicy[] = "xrtTblSelectionPolicy";
inline char xrtTblAllowCellResize[] = "xrtTblAllowCellResize";
inline char xrtTblShowCellBorders[] = "xrtTblShowCellBorders";
inline char xrtTblLabelFunction[] = "xrtTblLabelFunction";
inline char xrtTblValueFunction[] = "xrtTblValueFunction";
// Context resources.
inline char xrtTblCellValueContext[] = "xrtTblCellValueContext";
inline char xrtTblUserDataContext[] = "xrtTblUserDataContext";
inline char xrtTblEditableContext[] = "xrtTblEditableContext";
inline char xrtTblTraversableContext[] = "xrtTblTraversableContext";
inline char xrtTblAlignmentContext[] = "xrtTblAlignmentContext";
inline char xrtTblPixelWidthContext[] = "xrtTblPixelWidthContext";
inline char xrtTblPixelHeightContext[] = "xrtTblPixelHeightContext";
inline char xrtTblBackgroundContext[] = "xrtTblBackgroundContext";
inline char xrtTblForegroundContext[] = "xrtTblForegroundContext";
inline char xrtTblFontListContext[] = "xrtTblFontListContext";
inline char xrtTblWidgetContext[] = "xrtTblWidgetContext";
// Callbacks.
inline char xrtTblCreateWidgetCallback[] = "xrtTblCreateWidgetCallback";
inline char xrtTblEnterCellCallback[] = "xrtTblEnterCellCallback";
inline char xrtTblResizeCallback[] = "xrtTblResizeCallback";
inline char xrtTblSelectCallback[] = "xrtTblSelectCallback";
inline char xrtTblValidateCellCallback[] = "xrtTblValidateCellCallback";
// Of an XRT/label: where it stands by its table.
inline char xrtTblLocation[] = "xrtTblLocation";

struct XrtTblCallbackStruct {
    int reason;
    XEvent *event;
    int row, column;
    const char *old_value;   // validate: the cell's text before the edit
    const char *value;       // validate: the new text; a callback may point it elsewhere (copied at once)
    Boolean doit;            // validate, enter: False refuses (a later callback sees it)
    Boolean valid;           // validate: True (the kit's own checks passed)
    int select_type;         // select: XRTTBL_SELECT_*
    Widget widget;           // create widget: the context's widget, or the callback's own
    Dimension width, height; // resize
};

// A selected range; -1 for a whole row's columns or a whole column's rows.
struct XrtTblRange {
    int start_row, start_column, end_row, end_column;
    bool operator==(const XrtTblRange &) const = default;
};

// Every cell's text, row by row.
struct XrtTblCellValueBlock {
    int rows = 0, columns = 0;
    std::vector<std::string> texts;
};

void XrtTblSetContext(Widget table, int row, int column);
// Inserts `count` rows at `position` (0 the top; the row count or more the
// end); `texts` holds `columns` texts per row (or is null for empty rows).
void XrtTblAddRows(Widget table, int position, int count, const char *const *texts, int columns);
void XrtTblDeleteRows(Widget table, int position, int count);
XrtTblCellValueBlock XrtTblGetCellValues(Widget table);
// Sets the table's size and every cell from the block.
void XrtTblSetCellValues(Widget table, const XrtTblCellValueBlock &block);
// The current cell; false (and -1, -1) when there is none.
bool XrtTblGetCurrentCell(Widget table, int *row, int *column);
// Makes a cell current and starts editing it; false (and nothing moves)
// when the pending edit is refused or the cell may not be entered.
bool XrtTblTraverseToCell(Widget table, int row, int column);
// Ends the edit in progress through the validate callback; false when refused.
bool XrtTblCommitEdit(Widget table);
// True when the whole text (blanks around it aside) is a number.
bool XrtTblIsFloat(const char *text, double *value);
// Sorts every row by the texts of `column`.
void XrtTblSortRows(Widget table, int column, XrtTblCompareFunc compare);
std::vector<XrtTblRange> XrtTblGetSelectedRanges(Widget table);
void XrtTblSelectRange(Widget table, const XrtTblRange &range, bool add);
void XrtTblClearSelection(Widget table);
Widget XrtTblGetTextField(Widget table);
// A label by the table in the table's form parent: location 1 above it
// (the table is attached below the label), any other below it.
Widget XrtTblCreateLabel(Widget table, const char *name, const char *text, int location, int top_offset,
                         int bottom_offset);
// The cell's text (labels with row or column XRTTBL_LABEL).
std::string XrtTblCellText(Widget table, int row, int column);

// Writers: true when every byte was written.
bool XrtTblWriteAscii(Widget table, FILE *file, int from_row, int from_column, int to_row, int to_column,
                      char delimiter);
bool XrtTblWriteSylk(Widget table, FILE *file, int from_row, int from_column, int to_row, int to_column);
// Fills the table from chart data (see README); false without data.
bool XrtTblGetGraphData(Widget table, const XrtData *data, const char *format);
// The table as PostScript pages; true when written.
bool XrtTblWritePostScript(Widget table, const char *path);
// The print dialog "XrtTablePrintDialog" of a table; answers its shell.
Widget XrtShowTablePrintDialog(Widget parent, Widget table);
