// The table editors' common answer to the Table's scroll reasons: the
// visible range of the editor's data moves and the editor refills the
// cells.
#include <algorithm>

#include "pl_table.h"
#include "pl_table_state.h"

namespace {

// One axis of the visible range: rows or columns.
struct ScrollAxis {
    // References into the editor's state: the axis is passed by value, yet the scroll helpers
    // change the state itself.
    int &first;
    int &last;
    int count;
    int shown;   // the Table's rows or columns, header included
};

// One line back (by -1) or forward (by 1); false when the range stays.
bool scroll_line(ScrollAxis a, int by) {
    // Lines count from 1. Both ends shift together, so the range keeps its length: 1 to 5 of 10
    // becomes 2 to 6, and a range ending at 10 stays.
    if (by < 0 ? a.first <= 1 : a.last >= a.count) return false;
    a.first += by;
    a.last += by;
    return true;
}

bool scroll_page_back(ScrollAxis a, bool from_first) {
    // With from_first a range already starting at 1 is still accepted and set again, so the caller
    // refills.
    if (from_first ? a.first < 1 : a.first <= 1) return false;
    // The page leaves out the header and one line more, so the old first line stays in view as the
    // last. With 12 shown h is 10, and a range starting at 21 becomes 11 to 21.
    const int h = std::max(a.shown - 2, 1);
    a.last = a.first;
    a.first = a.last - h;
    // Starting from 5 with h at 10 would give -5, so the range becomes 1 to 11.
    if (a.first < 1) {
        a.first = 1;
        a.last = h + 1;
    }
    return true;
}

bool scroll_page_forward(ScrollAxis a, bool from_first) {
    if (from_first ? a.last > a.count : a.last >= a.count) return false;
    const int h = std::max(a.shown - 2, 1);
    // The old last line becomes the first, the overlap of paging back in mirror image.
    a.first = a.last;
    a.last = a.first + h;
    // Past the end the range is set back from the last line: with 25 lines and h at 10, 21 to 31
    // becomes 15 to 25.
    if (a.last > a.count) {
        a.last = a.count;
        a.first = a.count - h;
    }
    // With 5 lines and h at 10 the first would be -5; this rule raises it to 1.
    if (from_first) a.first = std::max(a.first, 1);
    return true;
}

bool scroll_drag(Widget table, ScrollAxis a, int bar, int unit) {
    int value = 0;
    TableScrollBarGetSlider(table, bar, &value, nullptr, nullptr, nullptr, nullptr, nullptr);
    const int v = unit > 0 ? value / unit : value;
    if (v == 0 || v == a.first) return false;
    // The last line moves first, because the shift is measured from the old first line.
    a.last += v - a.first;
    a.first = v;
    return true;
}

void scroll_bars(Widget table, MxTableState *state) {
    MxTableFigureScrollPage(state);
    MxTableAdjustScrollBar(table, state, TABLE_HORIZONTAL_BAR);
    MxTableAdjustScrollBar(table, state, TABLE_VERTICAL_BAR);
}

}  // namespace

bool MxTableScrollReason(Widget table, MxTableState *state, const TableCallbackStruct *call,
                         void (*refill)(MxTableState *state), const MxTableScrollRules &rules) {
    // False means the reason was not handled here. A known reason returns true even if the range
    // could not move.
    if (!table || !state || !call) return false;
    int columns = 0, rows = 0;
    TableGetSize(table, &columns, &rows);
    const ScrollAxis down{state->first_visible_row, state->last_visible_row, state->row_count, rows};
    const ScrollAxis across{state->first_visible_column, state->last_visible_column, state->column_count, columns};
    bool moved = false;
    switch (call->reason) {
    case TABLE_V_DECREMENT:
    case TABLE_SCROLL_UP: moved = scroll_line(down, -1); break;
    case TABLE_V_INCREMENT:
    case TABLE_SCROLL_DOWN: moved = scroll_line(down, 1); break;
    case TABLE_V_PAGE_DECREMENT: moved = scroll_page_back(down, false); break;
    case TABLE_V_PAGE_INCREMENT: moved = scroll_page_forward(down, false); break;
    case TABLE_H_DECREMENT:
    case TABLE_SCROLL_LEFT: moved = scroll_line(across, -1); break;
    case TABLE_H_INCREMENT:
    case TABLE_SCROLL_RIGHT: moved = scroll_line(across, 1); break;
    case TABLE_H_PAGE_DECREMENT: moved = scroll_page_back(across, rules.pages_from_first); break;
    case TABLE_H_PAGE_INCREMENT: moved = scroll_page_forward(across, rules.pages_from_first); break;
    case TABLE_V_DRAG: moved = scroll_drag(table, down, TABLE_VERTICAL_BAR, state->row_unit); break;
    case TABLE_H_DRAG: moved = scroll_drag(table, across, TABLE_HORIZONTAL_BAR, state->column_unit); break;
    case TABLE_RESIZED: {
        // Before the range is set up there is nothing to adjust, unless the rules ask for resizing
        // always.
        if (!rules.resize_always && (state->last_visible_column <= 0 || state->last_visible_row <= 0)) return true;
        const int moved_columns = MxTableAdjustResizedCols(table, state);
        const int moved_rows = MxTableAdjustResizedRows(table, state);
        if ((moved_columns || moved_rows) && refill) refill(state);
        // The bars are updated even if no line moved, unlike after scrolling.
        scroll_bars(table, state);
        return true;
    }
    case TABLE_COLUMN_DRAGGED:
    case TABLE_ROW_DRAGGED: {
        const int pair[2] = {call->column, call->row};
        if (call->reason == TABLE_COLUMN_DRAGGED)
            TableSetColumnWidth(table, pair, 1);
        else
            TableSetRowHeight(table, pair, 1);
        return true;
    }
    default: return false;
    }
    if (moved && refill) {
        // The state already holds the new range when refill runs.
        refill(state);
        scroll_bars(table, state);
    }
    return true;
}

void MxTableTakeFocus(Widget table, bool &running) {
    // Taking the focus can lead back here through callbacks; the caller's flag ends such a nested
    // call at once.
    if (running || !table) return;
    running = true;
    TableTakeFocus(table);
    TableTakeFocus(table);
    running = false;
}
