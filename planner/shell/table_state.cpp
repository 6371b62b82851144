// The table editors' state: the visible range of their data, the page
// sizes, the scroll bars, the movement keys, the titles, the end of the
// editor's selection, and rewriting a cell only when its text changed.
#include <Xm/Xm.h>

#include <algorithm>
#include <string>

#include "lib_memory.h"
#include "lib_text.h"
#include "pl_table_state.h"

// Keeps the range of data rows and columns that a Table widget shows, and derives page sizes,
// slider positions, key movement and selection ends from it. Visible limits are 1-based data
// numbers, while the active cell counts from the visible edge with 0 as the header, so converting
// adds the first visible line and subtracts 1. The figuring functions work on the state and plain
// numbers, and thin wrappers read the widget's size or apply the result to it. Sliders are
// computed from the range, so the range has to be set before a bar is adjusted. Key movement
// changes the range but does not itself move the sliders.
MxTableState eac_table{}, wqh_table{}, esl_table{}, wm_table{}, bdisk_table{}, buser_table{};
// The visible line counts seen by the latest resize call, one per axis and shared by whichever
// states are passed in. They start at 0, so a first call with at least the header shown cannot
// take the narrower branch.
int prev_cols = 0, prev_rows = 0;

namespace {

// The Table's column and row counts, header column and row included.
void table_state_size(Widget table, int *columns, int *rows) {
    int c = 0, r = 0;
    TableGetSize(table, &c, &r);
    if (columns) *columns = c;
    if (rows) *rows = r;
}

// One axis of the resize rule: `first` and `last` visible, the data
// `count`, `shown` the Table's lines (header included), `previous` the
// visible lines seen last time.
int table_state_resized(int &first, int &last, int count, int shown, int &previous) {
    // One of the shown lines is the header, so shown 11 leaves 10 data lines. The branches below
    // are tested in order, and those after the first can rely on the view not having shrunk since
    // the previous call.
    const int visible = shown - 1;
    int changed = 0;
    if (visible < previous) {
        // Narrower: the first stays, the last comes in.
        last = first + visible - 1;
        changed = 1;
    } else if (visible >= count) {
        // Everything fits: back to the first data line.
        if (first > 1) {
            first = 1;
            changed = 1;
        }
        // Each end is tested separately, so a range that already covers 1 to count reports no
        // change.
        if (last < count) {
            last = count;
            changed = 1;
        }
    } else if (first == 1) {
        last = visible;
        changed = 1;
    } else if (last == count) {
        // shown - 2 equals visible - 1, so the range holds exactly the visible lines and ends at
        // count: count 20 and shown 11 give first 11.
        first = count - (shown - 2);
    } else if (last < count) {
        if (last + visible > count) {
            first = std::max(1, count - (shown - 2));
            last = count;
        } else {
            last += visible;
        }
        changed = 1;
    } else {
        // Here last lies beyond count, since the equal and smaller cases were taken above. The
        // range is pulled back to end at count, and first is kept from falling below 1.
        first = std::max(1, count - (shown - 2));
        last = count;
        changed = 1;
    }
    // Stored on every path, changed or not, because the next call detects a shrink by comparing
    // with it.
    previous = visible;
    return changed;
}

// A title array of count + 1 zeroed titles, ended by a null entry so that a
// count larger than the array never walks past it.
char **table_state_titles(int count) {
    // Titles run from index 0 to count, so 1-based line numbers index them directly. A count of 3
    // gives four titles and five pointers; the fifth stays null only because LibValloc returns
    // zeroed memory.
    const std::size_t n = static_cast<std::size_t>(count) + 1;
    auto **titles = static_cast<char **>(LibValloc(LibCheckedMul(n + 1, sizeof(char *))));
    for (std::size_t i = 0; i < n; ++i) titles[i] = static_cast<char *>(LibValloc(MX_TABLE_TITLE));
    return titles;
}

// Accepts an array that was never allocated. The walk ends at index count or at the null entry,
// whichever comes first, so a count smaller than the allocated one would leave the later titles
// unreleased.
void table_state_free_titles(char ***titles, int count) {
    if (!*titles) return;
    for (int i = 0; i <= count && (*titles)[i]; ++i) LibVfree(&(*titles)[i]);
    LibVfree(titles);
}

// Reuses the caller's state when there is one and allocates it otherwise, storing the pointer back
// through the argument so the caller owns it.
MxTableState *table_state_own(MxTableState **state) {
    if (!state) return nullptr;
    if (!*state) *state = static_cast<MxTableState *>(LibValloc(sizeof(MxTableState)));
    return *state;
}

}  // namespace

// A page is two lines shorter than the visible range, so paging keeps two lines in view: 1 to 10
// visible gives a page of 8. The floor of 1 keeps the page keys moving when very few lines fit. A
// null state is handed straight back.
MxTableState *MxTableFigureScrollPage(MxTableState *state) {
    if (!state) return state;
    state->columns_per_page = std::max(1, state->last_visible_column - state->first_visible_column - 1);
    state->rows_per_page = std::max(1, state->last_visible_row - state->first_visible_row - 1);
    return state;
}

// The counts include the header, so 11 rows show data rows 1 to 10. The page sizes are refreshed
// last because they are computed from the range just set.
void MxTableFigureFirstPage(MxTableState *state, int columns, int rows) {
    state->first_visible_column = 1;
    state->first_visible_row = 1;
    state->last_visible_column = columns - 1;
    state->last_visible_row = rows - 1;
    MxTableFigureScrollPage(state);
}

// The state's counts and units must be filled in beforehand, since the sliders are scaled by them.
// The range comes first because both bars take their position from it.
void MxTableInitialize(Widget table, MxTableState *state) {
    int columns = 0, rows = 0;
    table_state_size(table, &columns, &rows);
    MxTableFigureFirstPage(state, columns, rows);
    MxTableAdjustScrollBar(table, state, TABLE_HORIZONTAL_BAR);
    MxTableAdjustScrollBar(table, state, TABLE_VERTICAL_BAR);
}

// Scales line numbers into slider units, then reports whether the result can be used. For 50 rows
// of unit 10 with rows 11 to 20 visible and 11 Table rows, the maximum is 500, the value 100 and
// the slider 90. `slider` may be null when only the answer matters, and it is left untouched on
// false.
bool MxTableFigureScrollBar(const MxTableState &s, int bar, int columns, int rows, MxTableSlider *slider) {
    MxTableSlider out{};
    if (bar == TABLE_HORIZONTAL_BAR) {
        out.maximum = s.column_count * s.column_unit;
        out.value = (s.first_visible_column - 1) * s.column_unit;
        out.increment = s.column_unit;
        out.page_increment = (columns - 2) * s.column_unit;
        // One Table column is the header, so columns - 1 is what can hold data. When all data
        // fits, the slider fills the bar and its value is 0.
        if (columns - 1 < s.column_count) {
            out.slider_size = out.page_increment;
        } else {
            out.slider_size = out.maximum;
            out.value = 0;
        }
    } else if (bar == TABLE_VERTICAL_BAR) {
        out.maximum = s.row_count * s.row_unit;
        out.value = (s.first_visible_row - 1) * s.row_unit;
        out.increment = s.row_unit;
        out.page_increment = (s.last_visible_row - s.first_visible_row) * s.row_unit;
        if (rows - 1 < s.row_count) {
            out.slider_size = out.page_increment;
        } else {
            out.slider_size = out.maximum;
            out.value = 0;
        }
    } else {
        return false;
    }
    // A Table with only a header and one data line gives a page of 0 when there is more data, and
    // no slider can be drawn from that.
    if (out.slider_size <= 0) return false;
    // A scroll bar takes no slider larger than its range, nor a value
    // outside it.
    out.slider_size = std::min(out.slider_size, out.maximum);
    // The slider was capped at the maximum just before, so the upper bound cannot be negative,
    // which std::clamp needs. With maximum 500 and slider 90 the value may reach 410.
    out.value = std::clamp(out.value, 0, out.maximum - out.slider_size);
    if (slider) *slider = out;
    return true;
}

void MxTableAdjustScrollBar(Widget table, MxTableState *state, int bar) {
    if (!state) return;
    int columns = 0, rows = 0;
    table_state_size(table, &columns, &rows);
    MxTableSlider s{};
    // When no usable slider comes out, the widget's bar keeps the settings it had.
    if (!MxTableFigureScrollBar(*state, bar, columns, rows, &s)) return;
    TableScrollBarSetSlider(table, bar, s.value, s.minimum, s.maximum, s.slider_size, s.increment,
                            s.page_increment);
}

// Takes the column count as a number, so the rule can run without a widget; the range in the state
// is updated in place and the return value is the rule's changed flag.
int MxTableAdjustResizedColsWith(MxTableState *state, int columns) {
    return table_state_resized(state->first_visible_column, state->last_visible_column, state->column_count, columns,
                         prev_cols);
}

int MxTableAdjustResizedRowsWith(MxTableState *state, int rows) {
    return table_state_resized(state->first_visible_row, state->last_visible_row, state->row_count, rows, prev_rows);
}

int MxTableAdjustResizedCols(Widget table, MxTableState *state) {
    int columns = 0;
    table_state_size(table, &columns, nullptr);
    return MxTableAdjustResizedColsWith(state, columns);
}

int MxTableAdjustResizedRows(Widget table, MxTableState *state) {
    int rows = 0;
    table_state_size(table, nullptr, &rows);
    return MxTableAdjustResizedRowsWith(state, rows);
}

// Works out a key's effect on the state without touching the widget; MxTableProcessMoveKey carries
// out the returned move. A known key that has nowhere to go still counts as handled, with answer
// 0. `handled` and `scrolled` may be null.
MxTableMove MxTableFigureMoveKey(MxTableState *s, KeySym *key, int highlight, int *handled, int *scrolled) {
    MxTableMove move{0, false, false, false};
    int handled_flag = 1, scrolled_flag = 0;
    // Data numbers of the active cell: first visible column 5 with active column 3 is data column
    // 7.
    const int column = s->first_visible_column + s->active_column - 1;
    const int row = s->first_visible_row + s->active_row - 1;
    if (s->active_column == 0) {
        // The header column pages left and right.
        if (*key == MX_KEY_LEFT) *key = MX_KEY_KP_7;
        // The new key is written through the pointer, so the caller sees the replaced value after
        // the call.
        if (*key == MX_KEY_RIGHT) *key = MX_KEY_KP_8;
    }
    // Something other than Tab or nothing: the range moved (`scroll`) or
    // the active cell did.
    bool acted = false;
    // Both ends move by the same amount, which keeps the number of visible lines. Only this path
    // sets the answer to 1; moving the active cell leaves it at 0.
    auto scroll = [&](int &first, int &last, int by, bool flag) {
        first += by;
        last += by;
        move.answer = 1;
        scrolled_flag = flag ? 1 : 0;
        acted = true;
    };
    auto step = [&](int &active, int by) {
        active += by;
        move.set_active = true;
        acted = true;
    };
    switch (*key) {
        case MX_KEY_TAB: move.traverse = true; break;
        case MX_KEY_LEFT:
            // At data column 1 nothing moves. At the left visible edge the range scrolls under a
            // fixed active cell, and elsewhere the active cell itself steps.
            if (s->active_column == 1 && s->first_visible_column == 1) break;
            if (s->active_column == 1)
                scroll(s->first_visible_column, s->last_visible_column, -1, true);
            else
                step(s->active_column, -1);
            break;
        case MX_KEY_RIGHT:
            if (column == s->last_visible_column && column >= s->column_count) break;
            if (column == s->last_visible_column)
                scroll(s->first_visible_column, s->last_visible_column, 1, true);
            else
                step(s->active_column, 1);
            break;
        case MX_KEY_UP:
            if (s->active_row == 1 && s->first_visible_row == 1) break;
            if (s->active_row == 1)
                scroll(s->first_visible_row, s->last_visible_row, -1, true);
            else
                step(s->active_row, -1);
            break;
        case MX_KEY_DOWN:
            // Testing row_count as well as the visible edge stops the cursor at the last data row
            // when the Table is taller than its data: with 5 rows and 10 visible, Down on row 5
            // does nothing.
            if ((row == s->last_visible_row || row == s->row_count) && row >= s->row_count) break;
            if (row == s->last_visible_row || row == s->row_count)
                scroll(s->first_visible_row, s->last_visible_row, 1, true);
            else
                step(s->active_row, 1);
            break;
        case MX_KEY_PRIOR:
            if (s->first_visible_row <= 1) break;
            // The step is cut to the rows that remain above: first row 4 with a page of 8 moves by
            // 3 and lands on row 1.
            scroll(s->first_visible_row, s->last_visible_row,
                   -std::min(s->first_visible_row - 1, s->rows_per_page), true);
            break;
        case MX_KEY_NEXT:
            if (s->last_visible_row >= s->row_count) break;
            // With last row 45 of 50 and a page of 8, the range moves by 5 and ends on the last
            // row.
            scroll(s->first_visible_row, s->last_visible_row, std::min(s->row_count - s->last_visible_row,
                                                                       s->rows_per_page),
                   false);
            break;
        case MX_KEY_KP_7:
            if (s->first_visible_column <= 1) break;
            // Column paging reports itself as scrolled only when no highlight was asked for.
            scroll(s->first_visible_column, s->last_visible_column,
                   -std::min(s->first_visible_column - 1, s->columns_per_page), highlight == 0);
            break;
        case MX_KEY_KP_8:
            if (s->last_visible_column >= s->column_count) break;
            scroll(s->first_visible_column, s->last_visible_column,
                   std::min(s->column_count - s->last_visible_column, s->columns_per_page), highlight == 0);
            s->first_visible_column = std::min(s->first_visible_column, s->column_count);
            s->last_visible_column = std::min(s->last_visible_column, s->column_count);
            break;
        default: handled_flag = 0; break;
    }
    move.highlight = acted && highlight == 1;
    if (handled) *handled = handled_flag;
    if (scrolled) *scrolled = scrolled_flag;
    return move;
}

int MxTableProcessMoveKey(Widget table, MxTableState *state, KeySym *key, int highlight, int *handled,
                          int *scrolled) {
    const MxTableMove move = MxTableFigureMoveKey(state, key, highlight, handled, scrolled);
    // The active cell is set before the highlight, which starts its selection from the same
    // coordinates in the state.
    if (move.traverse) XmProcessTraversal(table, XmTRAVERSE_CURRENT);
    if (move.set_active) TableSetActiveCell(table, state->active_column, state->active_row);
    if (move.highlight) MxTableHighLightRow(table, state);
    return move.answer;
}

void MxTableHighLightRow(Widget table, MxTableState *state) {
    TableSetCurrentCell(table, state->active_column, state->active_row);
    TableBeginSelection(table, True);
    TableEndSelection(table);
    TableEndMarqueeSelection(table);
}

// Leaves the selection open: unlike MxTableHighLightRow, it does not end it.
void MxTableHighLightRow1(Widget table, MxTableState *state) {
    TableSetCurrentCell(table, state->active_column, state->active_row);
    TableBeginSelection(table, True);
}

// Capped at the data count, so an active cell past the last column yields that column; with no
// columns the result is 0.
int MxTableGetCol(const MxTableState *state) {
    return std::min(state->column_count, state->first_visible_column + state->active_column - 1);
}

int MxTableGetRow(const MxTableState *state) {
    return std::min(state->row_count, state->first_visible_row + state->active_row - 1);
}

// Entries 0 to count are allocated for types and titles. Arrays already in the state are replaced
// without being released, so MxTableFreeCol has to run before a second allocation. A negative
// count allocates no arrays, though the state itself may have been created by then.
void MxTableAllocCol(MxTableState **state, int count) {
    MxTableState *s = table_state_own(state);
    if (!s || count < 0) return;
    s->column_types = static_cast<int *>(
        LibValloc(LibCheckedMul(static_cast<std::size_t>(count) + 1, sizeof(int))));
    s->column_titles = table_state_titles(count);
}

void MxTableAllocRow(MxTableState **state, int count) {
    MxTableState *s = table_state_own(state);
    if (!s || count < 0) return;
    s->row_titles = table_state_titles(count);
}

// Releases the column arrays only; the state block remains with its owner. Pass the count used for
// the allocation.
void MxTableFreeCol(MxTableState *state, int count) {
    if (!state) return;
    LibVfree(&state->column_types);
    table_state_free_titles(&state->column_titles, count);
}

void MxTableFreeRow(MxTableState *state, int count) {
    if (!state) return;
    table_state_free_titles(&state->row_titles, count);
}

// A 0 in the callback means a header, and a header selects to the end of its axis: the corner
// selects everything, a row header all columns, a column header all rows. Other positions are
// relative to the view, so row 3 with first visible row 11 ends at 13.
void MxTableSetSelections(MxTableState *state, const TableCallbackStruct *call) {
    if (!state || !call) return;
    const int c = call->column, r = call->row;
    if (c == 0 && r == 0) {
        state->selection_last_row = state->row_count;
        state->selection_last_column = state->column_count;
    } else if (r > 0 && c > 0) {
        state->selection_last_column = c + state->first_visible_column - 1;
        state->selection_last_row = r + state->first_visible_row - 1;
    } else if (r > 0 && c == 0) {
        state->selection_last_row = r + state->first_visible_row - 1;
        state->selection_last_column = state->column_count;
    } else if (r == 0 && c > 0) {
        state->selection_last_row = state->row_count;
        state->selection_last_column = c + state->first_visible_column - 1;
    }
    // The Table can show more lines than there are data, so a position in the blank part is pulled
    // back to the last data line.
    state->selection_last_column = std::min(state->selection_last_column, state->column_count);
    state->selection_last_row = std::min(state->selection_last_row, state->row_count);
}

// Both texts are trimmed before comparing, so a difference in the blanks that LibTrim removes
// causes no rewrite. `text` is trimmed in place and must be writable. Null counts as empty and
// clears a cell that has text.
void MxTableUpdateCell(Widget table, int column, int row, char *text) {
    std::string cell;
    if (!TableGetCellText(table, column, row, &cell)) return;
    // LibTrim works on the raw buffer and returns the new length; without the resize the string
    // would keep its old size and compare unequal.
    cell.resize(static_cast<std::size_t>(LibTrim(cell.data())));
    std::string wanted;
    if (text) {
        LibTrim(text);
        wanted = text;
    }
    if (cell == wanted) return;
    TablePutCell(table, column, row, wanted.c_str(), TABLE_ALIGN_LEFT, TABLE_RUN_ON, False, 0, nullptr,
                 TABLE_FOREGROUND, TABLE_BACKGROUND);
}
