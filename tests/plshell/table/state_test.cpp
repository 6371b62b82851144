// The table editors' state on plain numbers, without a display: the page
// keys and arrow keys, the page sizes, the scroll bars, a resized Table,
// the end of a selection, the titles, and a cell rewritten only when its
// text changed; and the interval of the automatic scrolling.
#include <gtest/gtest.h>

#include <string>

#include "lib_memory.h"
#include "pl_table_state.h"
#include "table_records.h"

namespace {

// A state with a visible range of data rows and columns; page sizes as
// MxTableFigureScrollPage makes them.
MxTableState State(int rows, int columns, int first_row, int last_row, int first_column, int last_column) {
    MxTableState s{};
    s.row_count = rows;
    s.column_count = columns;
    s.first_visible_row = first_row;
    s.last_visible_row = last_row;
    s.first_visible_column = first_column;
    s.last_visible_column = last_column;
    s.active_row = 1;
    s.active_column = 1;
    MxTableFigureScrollPage(&s);
    return s;
}

const char *KeyName(KeySym key) {
    switch (key) {
        case MX_KEY_TAB: return "Tab";
        case MX_KEY_LEFT: return "Left";
        case MX_KEY_UP: return "Up";
        case MX_KEY_RIGHT: return "Right";
        case MX_KEY_DOWN: return "Down";
        case MX_KEY_PRIOR: return "Prior";
        case MX_KEY_NEXT: return "Next";
        case MX_KEY_KP_7: return "KP_7";
        case MX_KEY_KP_8: return "KP_8";
        default: return "other";
    }
}

TEST(TableState, PageKeysAtTheTopMiddleAndBottomOfTheData) {
    struct Case {
        const char *where;
        int rows, first, last, per_page;   // per_page 0: as figured
        KeySym key;
        int first_after, last_after, answer, scrolled;
    };
    const Case cases[] = {
        // 12 rows, 10 shown: a page is 8, Next shows the last 2 rows more.
        {"top", 12, 1, 10, 0, MX_KEY_NEXT, 3, 12, 1, 0},
        {"bottom", 12, 3, 12, 0, MX_KEY_NEXT, 3, 12, 0, 0},
        {"bottom", 12, 3, 12, 0, MX_KEY_PRIOR, 1, 10, 1, 1},
        {"top", 12, 1, 10, 0, MX_KEY_PRIOR, 1, 10, 0, 0},
        {"near the top, page of 5", 12, 3, 7, 5, MX_KEY_PRIOR, 1, 5, 1, 1},
        // 200 rows, 10 shown in the middle: a whole page each way.
        {"middle", 200, 50, 59, 0, MX_KEY_NEXT, 58, 67, 1, 0},
        {"middle", 200, 50, 59, 0, MX_KEY_PRIOR, 42, 51, 1, 1},
        {"a page from the end", 200, 189, 198, 0, MX_KEY_NEXT, 191, 200, 1, 0},
    };
    for (const Case &c : cases) {
        MxTableState s = State(c.rows, 30, c.first, c.last, 1, 5);
        if (c.per_page) s.rows_per_page = c.per_page;
        KeySym key = c.key;
        int handled = -1, scrolled = -1;
        const MxTableMove move = MxTableFigureMoveKey(&s, &key, 0, &handled, &scrolled);
        const std::string what = std::string(KeyName(c.key)) + " at the " + c.where;
        EXPECT_EQ(move.answer, c.answer) << what;
        EXPECT_EQ(s.first_visible_row, c.first_after) << what;
        EXPECT_EQ(s.last_visible_row, c.last_after) << what;
        EXPECT_EQ(scrolled, c.scrolled) << what;
        EXPECT_EQ(handled, 1) << what;
        EXPECT_FALSE(move.set_active) << what;
        EXPECT_EQ(key, c.key) << what;
    }
}

TEST(TableState, ArrowKeysAtTheHeaderColumnAndTheLastDataColumn) {
    struct Case {
        const char *where;
        int active_column, active_row, first_column, last_column, first_row, last_row;
        KeySym key;
        int highlight;
        KeySym key_after;
        int active_column_after, active_row_after, first_column_after, last_column_after, first_row_after;
        int answer, scrolled;
        bool set_active, highlighted;
    };
    // 200 rows by 30 columns, 5 columns and 10 rows shown.
    const Case cases[] = {
        // In the header column Left and Right page by columns_per_page (3).
        {"header column", 0, 4, 5, 9, 1, 10, MX_KEY_LEFT, 0, MX_KEY_KP_7, 0, 4, 2, 6, 1, 1, 1, false, false},
        {"header column", 0, 4, 5, 9, 1, 10, MX_KEY_RIGHT, 0, MX_KEY_KP_8, 0, 4, 8, 12, 1, 1, 1, false, false},
        {"header column, first page", 0, 4, 1, 5, 1, 10, MX_KEY_LEFT, 0, MX_KEY_KP_7, 0, 4, 1, 5, 1, 0, 0, false,
         false},
        {"header column, last page", 0, 4, 26, 30, 1, 10, MX_KEY_RIGHT, 0, MX_KEY_KP_8, 0, 4, 26, 30, 1, 0, 0,
         false, false},
        {"header column, near the end", 0, 4, 24, 28, 1, 10, MX_KEY_RIGHT, 0, MX_KEY_KP_8, 0, 4, 26, 30, 1, 1, 1,
         false, false},
        // Paging with the row highlighted is not reported as scrolled.
        {"header column, highlighting", 0, 4, 5, 9, 1, 10, MX_KEY_RIGHT, 1, MX_KEY_KP_8, 0, 4, 8, 12, 1, 1, 0,
         false, true},
        // The last data column: nothing; the last visible one short of it scrolls by one.
        {"last data column", 5, 4, 26, 30, 1, 10, MX_KEY_RIGHT, 0, MX_KEY_RIGHT, 5, 4, 26, 30, 1, 0, 0, false,
         false},
        {"last visible column", 5, 4, 20, 24, 1, 10, MX_KEY_RIGHT, 0, MX_KEY_RIGHT, 5, 4, 21, 25, 1, 1, 1, false,
         false},
        {"inside", 3, 4, 20, 24, 1, 10, MX_KEY_RIGHT, 0, MX_KEY_RIGHT, 4, 4, 20, 24, 1, 0, 0, true, false},
        {"inside, highlighting", 3, 4, 20, 24, 1, 10, MX_KEY_LEFT, 1, MX_KEY_LEFT, 2, 4, 20, 24, 1, 0, 0, true,
         true},
        {"first data column", 1, 4, 1, 5, 1, 10, MX_KEY_LEFT, 0, MX_KEY_LEFT, 1, 4, 1, 5, 1, 0, 0, false, false},
        {"first visible column", 1, 4, 7, 11, 1, 10, MX_KEY_LEFT, 0, MX_KEY_LEFT, 1, 4, 6, 10, 1, 1, 1, false,
         false},
        // Rows: Up at the first visible row scrolls, at the first data row does nothing.
        {"first data row", 2, 1, 1, 5, 1, 10, MX_KEY_UP, 0, MX_KEY_UP, 2, 1, 1, 5, 1, 0, 0, false, false},
        {"first visible row", 2, 1, 1, 5, 40, 49, MX_KEY_UP, 0, MX_KEY_UP, 2, 1, 1, 5, 39, 1, 1, false, false},
        {"last visible row", 2, 10, 1, 5, 40, 49, MX_KEY_DOWN, 0, MX_KEY_DOWN, 2, 10, 1, 5, 41, 1, 1, false, false},
        {"last data row", 2, 10, 1, 5, 191, 200, MX_KEY_DOWN, 0, MX_KEY_DOWN, 2, 10, 1, 5, 191, 0, 0, false, false},
        {"inside rows", 2, 5, 1, 5, 40, 49, MX_KEY_DOWN, 0, MX_KEY_DOWN, 2, 6, 1, 5, 40, 0, 0, true, false},
        {"Tab", 2, 5, 1, 5, 40, 49, MX_KEY_TAB, 1, MX_KEY_TAB, 2, 5, 1, 5, 40, 0, 0, false, false},
    };
    for (const Case &c : cases) {
        MxTableState s = State(200, 30, c.first_row, c.last_row, c.first_column, c.last_column);
        s.active_column = c.active_column;
        s.active_row = c.active_row;
        KeySym key = c.key;
        int handled = -1, scrolled = -1;
        const MxTableMove move = MxTableFigureMoveKey(&s, &key, c.highlight, &handled, &scrolled);
        const std::string what = std::string(KeyName(c.key)) + " at the " + c.where;
        EXPECT_EQ(key, c.key_after) << what;
        EXPECT_EQ(s.active_column, c.active_column_after) << what;
        EXPECT_EQ(s.active_row, c.active_row_after) << what;
        EXPECT_EQ(s.first_visible_column, c.first_column_after) << what;
        EXPECT_EQ(s.last_visible_column - s.first_visible_column, c.last_column - c.first_column) << what;
        EXPECT_EQ(s.last_visible_column, c.last_column_after) << what;
        EXPECT_EQ(s.first_visible_row, c.first_row_after) << what;
        EXPECT_EQ(handled, 1) << what;
        EXPECT_EQ(move.answer, c.answer) << what;
        EXPECT_EQ(scrolled, c.scrolled) << what;
        EXPECT_EQ(move.set_active, c.set_active) << what;
        EXPECT_EQ(move.highlight, c.highlighted) << what;
        EXPECT_EQ(move.traverse, c.key == MX_KEY_TAB) << what;
    }

    // Any other key is not handled and changes nothing.
    MxTableState s = State(200, 30, 40, 49, 1, 5);
    const MxTableState before = s;
    KeySym key = 'a';
    int handled = -1, scrolled = -1;
    EXPECT_EQ(MxTableFigureMoveKey(&s, &key, 1, &handled, &scrolled).answer, 0);
    EXPECT_EQ(handled, 0);
    EXPECT_EQ(scrolled, 0);
    EXPECT_EQ(s.first_visible_row, before.first_visible_row);
    EXPECT_EQ(s.active_row, before.active_row);
}

TEST(TableState, VisibleRangesAndTheirPages) {
    struct Case {
        int first, last, page;
    };
    const Case cases[] = {{5, 5, 1}, {5, 6, 1}, {5, 7, 1}, {5, 8, 2}, {1, 20, 18}, {3, 1, 1}};
    for (const Case &c : cases) {
        MxTableState s{};
        s.first_visible_row = c.first;
        s.last_visible_row = c.last;
        s.first_visible_column = c.first;
        s.last_visible_column = c.last;
        EXPECT_EQ(MxTableFigureScrollPage(&s), &s);
        EXPECT_EQ(s.rows_per_page, c.page) << c.first << ".." << c.last;
        EXPECT_EQ(s.columns_per_page, c.page) << c.first << ".." << c.last;
    }
    // The first page of a Table of 7 columns and 12 rows, headers included.
    MxTableState s{};
    MxTableFigureFirstPage(&s, 7, 12);
    EXPECT_EQ(s.first_visible_column, 1);
    EXPECT_EQ(s.last_visible_column, 6);
    EXPECT_EQ(s.first_visible_row, 1);
    EXPECT_EQ(s.last_visible_row, 11);
    EXPECT_EQ(s.columns_per_page, 4);
    EXPECT_EQ(s.rows_per_page, 9);
}

TEST(TableState, ScrollBars) {
    struct Case {
        const char *what;
        int bar, rows, columns, first_row, last_row, first_column, table_columns, table_rows;
        bool set;
        MxTableSlider slider;
    };
    const Case cases[] = {
        // All 8 rows fit the 11 rows shown: the slider takes the whole range.
        {"all rows fit", TABLE_VERTICAL_BAR, 8, 30, 1, 11, 1, 6, 12, true, {0, 0, 8, 8, 1, 10}},
        {"all rows fit, scrolled", TABLE_VERTICAL_BAR, 8, 30, 3, 13, 1, 6, 12, true, {0, 0, 8, 8, 1, 10}},
        {"rows in the middle", TABLE_VERTICAL_BAR, 200, 30, 50, 60, 1, 6, 12, true, {49, 0, 200, 10, 1, 10}},
        {"rows past the end", TABLE_VERTICAL_BAR, 200, 30, 195, 205, 1, 6, 12, true, {190, 0, 200, 10, 1, 10}},
        // Columns in units of 7 (the column width in characters).
        {"columns", TABLE_HORIZONTAL_BAR, 200, 30, 1, 11, 4, 6, 12, true, {21, 0, 210, 28, 7, 28}},
        {"all columns fit", TABLE_HORIZONTAL_BAR, 200, 4, 1, 11, 2, 6, 12, true, {0, 0, 28, 28, 7, 28}},
        {"no rows", TABLE_VERTICAL_BAR, 0, 30, 1, 11, 1, 6, 12, false, {}},
        {"another bar", 202, 200, 30, 1, 11, 1, 6, 12, false, {}},
    };
    for (const Case &c : cases) {
        MxTableState s = State(c.rows, c.columns, c.first_row, c.last_row, c.first_column, c.first_column + 4);
        s.row_unit = 1;
        s.column_unit = 7;
        MxTableSlider got{-1, -1, -1, -1, -1, -1};
        ASSERT_EQ(MxTableFigureScrollBar(s, c.bar, c.table_columns, c.table_rows, &got), c.set) << c.what;
        if (!c.set) continue;
        EXPECT_EQ(got.value, c.slider.value) << c.what;
        EXPECT_EQ(got.minimum, c.slider.minimum) << c.what;
        EXPECT_EQ(got.maximum, c.slider.maximum) << c.what;
        EXPECT_EQ(got.slider_size, c.slider.slider_size) << c.what;
        EXPECT_EQ(got.increment, c.slider.increment) << c.what;
        EXPECT_EQ(got.page_increment, c.slider.page_increment) << c.what;
    }
}

TEST(TableState, AResizedTableKeepsItsFirstVisibleLineOrGoesBackToTheFirst) {
    struct Case {
        const char *what;
        int count, first, last, previous, shown;   // shown: Table columns, header included
        int first_after, last_after, changed;
    };
    const Case cases[] = {
        {"narrowed", 30, 6, 15, 10, 6, 6, 10, 1},
        {"widened, all fit", 8, 3, 7, 5, 12, 1, 8, 1},
        {"widened at the first", 30, 1, 5, 5, 9, 1, 8, 1},
        {"widened at the end", 30, 21, 30, 10, 13, 19, 30, 0},
        {"widened in the middle", 30, 6, 10, 5, 9, 6, 18, 1},
        {"widened past the end", 30, 16, 25, 10, 13, 19, 30, 1},
        {"beyond the data", 30, 16, 35, 10, 13, 19, 30, 1},
    };
    for (const Case &c : cases) {
        MxTableState s = State(c.count, c.count, c.first, c.last, c.first, c.last);
        prev_cols = prev_rows = c.previous;
        EXPECT_EQ(MxTableAdjustResizedColsWith(&s, c.shown), c.changed) << c.what;
        EXPECT_EQ(s.first_visible_column, c.first_after) << c.what;
        EXPECT_EQ(s.last_visible_column, c.last_after) << c.what;
        EXPECT_EQ(prev_cols, c.shown - 1) << c.what;
        EXPECT_EQ(MxTableAdjustResizedRowsWith(&s, c.shown), c.changed) << c.what;
        EXPECT_EQ(s.first_visible_row, c.first_after) << c.what;
        EXPECT_EQ(s.last_visible_row, c.last_after) << c.what;
        EXPECT_EQ(prev_rows, c.shown - 1) << c.what;
    }
    prev_cols = prev_rows = 0;
}

TEST(TableState, TheActiveCellsDataAndTheEndOfASelection) {
    MxTableState s = State(200, 30, 195, 204, 26, 35);
    s.active_row = 4;
    s.active_column = 3;
    EXPECT_EQ(MxTableGetRow(&s), 198);
    EXPECT_EQ(MxTableGetCol(&s), 28);
    // Below the last data row and beyond the last data column.
    s.active_row = 10;
    s.active_column = 9;
    EXPECT_EQ(MxTableGetRow(&s), 200);
    EXPECT_EQ(MxTableGetCol(&s), 30);

    struct Case {
        int column, row, last_column, last_row;
    };
    const Case cases[] = {
        {0, 0, 30, 200},    // the header corner: everything
        {2, 3, 27, 197},    // a data cell
        {0, 3, 30, 197},    // the header column: whole rows
        {2, 0, 27, 200},    // the header row: whole columns
        {9, 8, 30, 200},    // beyond the data: its last row and column
    };
    for (const Case &c : cases) {
        TableCallbackStruct call{TABLE_B1_RELEASE, nullptr, c.column, c.row, 0, 0, 0, 0};
        s.selection_last_column = s.selection_last_row = -1;
        MxTableSetSelections(&s, &call);
        EXPECT_EQ(s.selection_last_column, c.last_column) << c.column << "," << c.row;
        EXPECT_EQ(s.selection_last_row, c.last_row) << c.column << "," << c.row;
    }
}

TEST(TableState, TitlesAreMadeZeroedAndFreedWithTheirArrays) {
    MxTableState *s = nullptr;
    MxTableAllocCol(&s, 3);
    ASSERT_NE(s, nullptr);   // a state made for a null pointer
    MxTableAllocRow(&s, 2);
    ASSERT_NE(s->column_types, nullptr);
    ASSERT_NE(s->column_titles, nullptr);
    ASSERT_NE(s->row_titles, nullptr);
    for (int i = 0; i <= 3; ++i) {
        EXPECT_EQ(s->column_types[i], 0);
        ASSERT_NE(s->column_titles[i], nullptr);
        EXPECT_EQ(std::string(s->column_titles[i], MX_TABLE_TITLE), std::string(MX_TABLE_TITLE, '\0'));
    }
    for (int i = 0; i <= 2; ++i)
        EXPECT_EQ(std::string(s->row_titles[i], MX_TABLE_TITLE), std::string(MX_TABLE_TITLE, '\0'));
    // A count larger than the titles made stops at their end.
    MxTableFreeCol(s, 40);
    MxTableFreeRow(s, 2);
    EXPECT_EQ(s->column_types, nullptr);
    EXPECT_EQ(s->column_titles, nullptr);
    EXPECT_EQ(s->row_titles, nullptr);
    MxTableFreeCol(s, 3);   // nothing left to free
    LibVfree(&s);

    // The editors' own states start empty.
    EXPECT_EQ(wqh_table.column_titles, nullptr);
    EXPECT_EQ(eac_table.row_count, 0);
}

// A cell is rewritten only when its text changed, trimmed, at any length.
TEST(TableState, ACellIsRewrittenOnlyWhenItsTextChanged) {
    XFontStruct font = pltest::FixedFont();
    pltest::Grid grid({40, 60, 60}, {20, 20}, &font);
    Widget w = grid.widget();
    const std::string long_text(3000, 'x');
    struct Case {
        const char *what;
        std::string cell, text;
        bool stored;
        std::string after;     // the cell's text afterwards
        std::string trimmed;   // the caller's text afterwards
    };
    const Case cases[] = {
        {"the same", "12.5", "12.5", false, "12.5", "12.5"},
        {"blanks around", "12.5", "  12.5\t \n", false, "12.5", "12.5"},
        {"blanks around the cell's", "  12.5 ", "12.5", false, "  12.5 ", "12.5"},
        {"another text", "12.5", " 13.5", true, "13.5", "13.5"},
        {"emptied", "12.5", "   ", true, "", ""},
        {"long, the same", long_text + "a", " " + long_text + "a", false, long_text + "a", long_text + "a"},
        {"long, differing at the end", long_text + "a", long_text + "b", true, long_text + "b", long_text + "b"},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(TablePutCell(w, 1, 1, c.cell.c_str(), TABLE_ALIGN_RIGHT, TABLE_CONFINE, False, 0, nullptr,
                                 TABLE_FOREGROUND, TABLE_BACKGROUND));
        std::string text = c.text;
        MxTableUpdateCell(w, 1, 1, text.data());
        // A stored text is put left-aligned, so the code tells whether it was.
        int horizontal = 0;
        ASSERT_TRUE(TableGetCell(w, 1, 1, nullptr, 0, nullptr, &horizontal, nullptr, nullptr, nullptr, nullptr,
                                 nullptr, nullptr));
        EXPECT_EQ(horizontal, c.stored ? TABLE_ALIGN_LEFT : TABLE_ALIGN_RIGHT) << c.what;
        std::string now;
        ASSERT_TRUE(TableGetCellText(w, 1, 1, &now));
        EXPECT_EQ(now, c.after) << c.what;
        EXPECT_EQ(std::string(text.c_str()), c.trimmed) << c.what;
    }
    // Beyond the cells nothing is read or put.
    char text[] = "x";
    MxTableUpdateCell(w, 5, 1, text);
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 2; ++r) XtFree(grid.cell(c, r)->text);
}

TEST(TableScrolling, TheIntervalGrowsWithTheDistanceAndNeverPassesTheFloor) {
    struct Case {
        int across, down, interval;
    };
    const Case cases[] = {
        {0, 0, 80},        // not beyond: the floor
        {1, 0, 1000},      // on the limit: once a second
        {11, 0, 1000},     // up to 10 pixels beyond
        {12, 0, 500},
        {31, 0, 333},      // 30 pixels left of the header column's edge
        {61, 0, 166},
        {201, 0, 80},      // 1000 / 17 = 58, raised to the floor
        {0, 9, 1000},      // vertically the step is 10 pixels
        {0, 10, 500},
        {0, 100, 90},
        {0, 200, 80},      // 47, raised
        {31, 10, 416},     // both: their mean
        {201, 200, 80},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TableScrollInterval(c.across, c.down), c.interval) << c.across << ", " << c.down;
}

}  // namespace
