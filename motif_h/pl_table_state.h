// A table editor's state: the planner's table editors show data larger
// than their Table widget, which holds only the visible cells. The state
// records which data rows and columns are visible, where the active cell
// is, how far a page key moves, how the scroll bars are scaled, the titles
// and the editor's selection; the functions below keep it consistent with
// the widget. Whenever one reports that the visible range moved, the editor
// refills the Table's cells from its data.
//
// Every editor Table shows a header row and a header column: Table column
// k (k >= 1) shows data column first_visible_column + k - 1, Table row k
// data row first_visible_row + k - 1; data rows and columns count from 1.
//
// The arithmetic works on the Table's column and row counts alone (the
// ...With and MxTableFigure... functions), so it runs without a display.
#pragma once

#include <X11/Intrinsic.h>

#include "pl_table.h"

// The length of a title that MxTableAllocCol and MxTableAllocRow make.
inline constexpr int MX_TABLE_TITLE = 128;

struct MxTableState {
    int rows_per_page;            // rows a page key moves: last - first visible row - 1, at least 1
    int columns_per_page;         // columns a horizontal page key moves
    int row_unit;                 // scroll bar units per data row (the editors use 1)
    int column_unit;              // per data column (the editors use the column width in characters)
    int *column_types;            // column-count + 1 editor-defined column codes
    int active_column;            // Table column and row of the active cell (0: the header)
    int active_row;
    int first_visible_column;     // the data column and row in Table column and row 1
    int first_visible_row;
    int last_visible_column;      // the last data column and row counted as visible
    int last_visible_row;
    int row_count;                // data rows and columns
    int column_count;
    int text_length;              // length of the text in edit_text
    int mark_column;              // the active cell where the editor's selection began
    int mark_row;
    int selection_first_row;      // the data row and column where the editor's selection begins
    int selection_first_column;
    int selection_last_row;       // and where it ends (MxTableSetSelections)
    int selection_last_column;
    char *edit_text;              // the editor's buffer for the text typed into the active cell
    char **column_titles;         // column-count + 1 titles
    char **row_titles;            // row-count + 1 titles
    double **value_columns;       // the editor's data, one array per column
};

// The editors' states: assigned classes, class profiles, server loads,
// workload mix, and the balancing tables of disks and users.
extern MxTableState eac_table, wqh_table, esl_table, wm_table, bdisk_table, buser_table;

// The visible data columns and rows at the previous MxTableAdjustResizedCols
// and MxTableAdjustResizedRows, whichever editor called (0 at start).
extern int prev_cols, prev_rows;

// Recomputes columns_per_page and rows_per_page; answers the state.
MxTableState *MxTableFigureScrollPage(MxTableState *state);

// The first page of a Table with `columns` columns and `rows` rows (header
// column and row included): data column and row 1 first, the page sizes.
void MxTableFigureFirstPage(MxTableState *state, int columns, int rows);
// The first page, then both scroll bars (the horizontal one first).
void MxTableInitialize(Widget table, MxTableState *state);

// The six settings of a scroll bar.
struct MxTableSlider {
    int value;
    int minimum;
    int maximum;
    int slider_size;
    int increment;
    int page_increment;
};
// The settings of scroll bar `bar` (TABLE_VERTICAL_BAR or
// TABLE_HORIZONTAL_BAR) for a Table of `columns` by `rows`; false when
// that bar is left as it is (another identifier, or no slider to show).
bool MxTableFigureScrollBar(const MxTableState &state, int bar, int columns, int rows, MxTableSlider *slider);
// Sets that scroll bar from the state; nothing for other identifiers.
void MxTableAdjustScrollBar(Widget table, MxTableState *state, int bar);

// After the Table changed size (reason 20): the visible column (row) range
// for its new count of `columns` (`rows`), header included; 1 when the
// editor must refill. They keep prev_cols (prev_rows).
int MxTableAdjustResizedColsWith(MxTableState *state, int columns);
int MxTableAdjustResizedRowsWith(MxTableState *state, int rows);
int MxTableAdjustResizedCols(Widget table, MxTableState *state);
int MxTableAdjustResizedRows(Widget table, MxTableState *state);

// Key symbols of the movement keys.
inline constexpr KeySym MX_KEY_TAB = 0xFF09;
inline constexpr KeySym MX_KEY_LEFT = 0xFF51;
inline constexpr KeySym MX_KEY_UP = 0xFF52;
inline constexpr KeySym MX_KEY_RIGHT = 0xFF53;
inline constexpr KeySym MX_KEY_DOWN = 0xFF54;
inline constexpr KeySym MX_KEY_PRIOR = 0xFF55;
inline constexpr KeySym MX_KEY_NEXT = 0xFF56;
inline constexpr KeySym MX_KEY_KP_7 = 0xFFB7;   // pages left
inline constexpr KeySym MX_KEY_KP_8 = 0xFFB8;   // pages right

// What a movement key asks of the Table besides the state's numbers.
struct MxTableMove {
    int answer;         // 1: the visible range moved, the editor refills
    bool traverse;      // Tab: the keyboard focus goes to the Table
    bool set_active;    // the active cell moved within the Table
    bool highlight;     // the active cell's row is selected (MxTableHighLightRow)
};
// Interprets a movement key on the state alone. In the header column Left
// and Right page left and right: `key` then holds KP_7 or KP_8. `handled`
// becomes 0 for a key that is no movement key; `scrolled` 1 when the
// visible range moved (not for Next, nor for a page left or right while
// `highlight` is 1).
MxTableMove MxTableFigureMoveKey(MxTableState *state, KeySym *key, int highlight, int *handled, int *scrolled);
// The same, and what it asks of the Table; answers 1 when the visible range
// moved.
int MxTableProcessMoveKey(Widget table, MxTableState *state, KeySym *key, int highlight, int *handled,
                          int *scrolled);

// Makes the active cell the anchor and the current cell and runs a whole
// selection of it (a whole row when it is in the header column).
void MxTableHighLightRow(Widget table, MxTableState *state);
// The same, leaving the selection open.
void MxTableHighLightRow1(Widget table, MxTableState *state);

// The active cell's data column (row), at most the column (row) count.
int MxTableGetCol(const MxTableState *state);
int MxTableGetRow(const MxTableState *state);

// Titles and column codes, zero-filled through LibValloc: column_types
// (count + 1 codes) and column_titles (count + 1 titles of MX_TABLE_TITLE
// characters); row_titles likewise. A null *state gets a new state first.
void MxTableAllocCol(MxTableState **state, int count);
void MxTableAllocRow(MxTableState **state, int count);
// Frees column_types and titles 0 to count (those that exist) with their
// array; the fields become null. MxTableFreeRow frees the row titles.
void MxTableFreeCol(MxTableState *state, int count);
void MxTableFreeRow(MxTableState *state, int count);

// Records the end of the editor's selection from the call data of the
// button-1 release (Table column and row of the cell under it).
void MxTableSetSelections(MxTableState *state, const TableCallbackStruct *call);

// Rewrites the cell only when its text, with leading and trailing blanks
// left out, differs from `text`, which is trimmed in place; texts of any
// length.
void MxTableUpdateCell(Widget table, int column, int row, char *text);

// ------------------------------------------- the editors' scroll reasons

// How an editor's answer to the scroll reasons differs from the others'.
struct MxTableScrollRules {
    bool resize_always = false;      // reason 20 adjusts even before anything is visible
    bool pages_from_first = false;   // page left from column 1 shows columns 1 to w + 1; page
                                     // right never sets the first visible column below 1
};
// The editors' answer to the scroll reasons (rows and columns one at a
// time or a page at a time, slider drags, the widget's automatic scrolling,
// its resize, dragged borders): moves the visible range and calls `refill`
// whenever it moved. False for any other reason.
bool MxTableScrollReason(Widget table, MxTableState *state, const TableCallbackStruct *call,
                         void (*refill)(MxTableState *state), const MxTableScrollRules &rules = {});
// An editor dialog's focus callback: the keyboard focus to its Table
// (asked twice, as on opening), unless `running` says a move is under way;
// the move calls the callback again.
void MxTableTakeFocus(Widget table, bool &running);
