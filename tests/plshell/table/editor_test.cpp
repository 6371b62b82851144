// The test editor under Xvfb: it pages through its 200 rows and 30 columns
// with the movement keys typed into the Table and always shows the data of
// its visible range; and pictures of a row selection, a rectangle, a
// marquee and the active cell's frame for a person to look at.
#include <gtest/gtest.h>

#include <Xm/Xm.h>

#include <algorithm>
#include <set>
#include <string>

#include "test_editor.h"

namespace {

using pltest::CellMiddle;
using pltest::PointerAt;
using pltest::TestEditor;

class TableEditor : public pltest::EditorTest {
  protected:
    // A key typed into the Table, waiting for the editor to have it.
    void Key(const char *name) {
        const int before = Count(TABLE_KEY);
        mxtest::PressKey(name);
        ASSERT_TRUE(mxtest::PumpUntil([&] { return Count(TABLE_KEY) > before; }, 5000)) << name;
        std::string why;
        EXPECT_TRUE(editor.ShowsVisibleRange(&why)) << name << ": " << why;
    }
};

TEST_F(TableEditor, PagesThroughItsRowsWithTheKeysAndShowsWhatItsRangeHolds) {
    editor.Show(420, 320);
    const MxTableState &s = editor.state;
    std::string why;
    ASSERT_TRUE(editor.ShowsVisibleRange(&why)) << why;
    int columns = 0, rows = 0;
    TableGetSize(editor.table(), &columns, &rows);
    const int shown = rows - 1;   // data rows the Table shows
    ASSERT_GT(shown, 3);
    EXPECT_EQ(s.first_visible_row, 1);
    EXPECT_EQ(s.last_visible_row, shown);
    const int page = shown - 2;   // last - first - 1
    EXPECT_EQ(s.rows_per_page, page);

    ClickCell(2, 2);
    // The keys reach the Table through its work area, which takes the focus.
    XmProcessTraversal(table_part(editor.table()).work_area, XmTRAVERSE_CURRENT);
    mxtest::PumpPending();
    EXPECT_EQ(s.active_column, 2);
    EXPECT_EQ(s.active_row, 2);
    // Down to the end a page at a time; the last page ends at row 200.
    int pages = 0;
    while (s.last_visible_row < TestEditor::kRows && pages < 100) {
        const int first = s.first_visible_row, last = s.last_visible_row;
        Key("Next");
        ++pages;
        EXPECT_EQ(s.first_visible_row - first, std::min(page, TestEditor::kRows - last));
        EXPECT_EQ(s.last_visible_row - s.first_visible_row, shown - 1);
    }
    EXPECT_EQ(s.last_visible_row, TestEditor::kRows);
    EXPECT_EQ(pages, (TestEditor::kRows - shown + page - 1) / page);
    Key("Next");   // nothing more
    EXPECT_EQ(s.last_visible_row, TestEditor::kRows);
    // And back to the top.
    while (s.first_visible_row > 1 && pages-- > -100) Key("Prior");
    EXPECT_EQ(s.first_visible_row, 1);

    // Down moves the active cell to the last visible row, then the rows.
    const TablePart &t = table_part(editor.table());
    for (int r = s.active_row; r < shown; ++r) Key("Down");
    EXPECT_EQ(s.active_row, shown);
    EXPECT_EQ(t.active_row, shown);
    EXPECT_EQ(s.first_visible_row, 1);
    Key("Down");
    EXPECT_EQ(s.first_visible_row, 2);
    EXPECT_EQ(MxTableGetRow(&s), shown + 1);
    Key("Up");
    EXPECT_EQ(s.active_row, shown - 1);

    // Right to the last visible column, then the columns; at the last data
    // column nothing moves.
    const int shown_columns = columns - 1;
    for (int c = s.active_column; c < shown_columns; ++c) Key("Right");
    EXPECT_EQ(t.active_column, shown_columns);
    Key("Right");
    EXPECT_EQ(s.first_visible_column, 2);
    while (s.last_visible_column < TestEditor::kColumns) Key("Right");
    const int at_end = s.first_visible_column;
    Key("Right");
    EXPECT_EQ(s.first_visible_column, at_end);
    EXPECT_EQ(MxTableGetCol(&s), TestEditor::kColumns);

    // In the header column Left and Right page by columns.
    ClickCell(0, 3);
    EXPECT_EQ(s.active_column, 0);
    Key("Left");
    EXPECT_EQ(s.first_visible_column, at_end - s.columns_per_page);
    Key("Right");
    EXPECT_EQ(s.first_visible_column, at_end);
    Key("Home");   // no movement key: nothing changes
    EXPECT_EQ(s.first_visible_column, at_end);
}

TEST_F(TableEditor, TheScrollBarsMoveTheVisibleRangeAndFollowIt) {
    editor.Show(420, 320);
    const TablePart &t = table_part(editor.table());
    const MxTableState &s = editor.state;
    int value = 0, minimum = 0, maximum = 0, size = 0, increment = 0, page = 0;
    ASSERT_TRUE(TableScrollBarGetSlider(editor.table(), TABLE_VERTICAL_BAR, &value, &minimum, &maximum, &size,
                                        &increment, &page));
    EXPECT_EQ(value, 0);
    EXPECT_EQ(maximum, TestEditor::kRows);
    EXPECT_EQ(size, s.last_visible_row - s.first_visible_row);
    ASSERT_TRUE(TableScrollBarGetSlider(editor.table(), TABLE_HORIZONTAL_BAR, &value, &minimum, &maximum, &size,
                                        &increment, &page));
    EXPECT_EQ(maximum, TestEditor::kColumns * TestEditor::kColumnChars);
    EXPECT_EQ(increment, TestEditor::kColumnChars);

    struct Case {
        const char *what;
        Widget bar;
        int x, y;
        int reason;
    };
    Widget v = t.vertical_bar, h = t.horizontal_bar;
    const Case cases[] = {
        {"down arrow", v, v->core.width / 2, v->core.height - 3, TABLE_V_INCREMENT},
        {"below the slider", v, v->core.width / 2, v->core.height - 30, TABLE_V_PAGE_INCREMENT},
        {"up arrow", v, v->core.width / 2, 3, TABLE_V_DECREMENT},
        {"right arrow", h, h->core.width - 3, h->core.height / 2, TABLE_H_INCREMENT},
        {"right of the slider", h, h->core.width - 30, h->core.height / 2, TABLE_H_PAGE_INCREMENT},
        {"left arrow", h, 3, h->core.height / 2, TABLE_H_DECREMENT},
    };
    for (const Case &c : cases) {
        const int before = Count(c.reason);
        PointerAt(c.bar, c.x, c.y);
        pltest::Click(1);
        ASSERT_TRUE(mxtest::PumpUntil([&] { return Count(c.reason) > before; }, 5000)) << c.what;
        std::string why;
        EXPECT_TRUE(editor.ShowsVisibleRange(&why)) << c.what << ": " << why;
        const bool vertical = c.bar == v;
        TableScrollBarGetSlider(editor.table(), vertical ? TABLE_VERTICAL_BAR : TABLE_HORIZONTAL_BAR, &value,
                                nullptr, nullptr, nullptr, nullptr, nullptr);
        EXPECT_EQ(value, vertical ? s.first_visible_row - 1 : (s.first_visible_column - 1) * s.column_unit)
            << c.what;
    }
    EXPECT_GT(s.first_visible_row, 1);
    EXPECT_GT(s.first_visible_column, 1);
}

// Editors that keep the active cell in the header column select its row
// as a whole after every move.
TEST_F(TableEditor, HighlightingSelectsTheActiveRowWhole) {
    editor.Show(420, 320);
    Widget w = editor.table();
    const TablePart &t = table_part(w);
    MxTableState &s = editor.state;
    auto selected_rows = [&t] {
        std::set<int> rows;
        TableForEachCell(t, 0, 0, t.last_column, t.last_row, [&](TableCell *c, TableColumn *, TableRow *, int, int r) {
            if (c->selected) rows.insert(r);
        });
        return rows;
    };
    s.active_column = 0;
    s.active_row = 5;
    ASSERT_TRUE(TableSetActiveCell(w, 0, 5));
    MxTableHighLightRow(w, &s);
    EXPECT_FALSE(t.state.selecting);
    EXPECT_EQ(selected_rows(), std::set<int>{5});
    EXPECT_FALSE(TableFindCell(t, 0, 5)->selected);   // the active header cell stays plain
    EXPECT_TRUE(TableFindCell(t, t.last_column, 5)->selected);

    // Down moves the active cell and the selection with it.
    KeySym key = MX_KEY_DOWN;
    int handled = 0, scrolled = 0;
    EXPECT_EQ(MxTableProcessMoveKey(w, &s, &key, 1, &handled, &scrolled), 0);
    EXPECT_EQ(s.active_row, 6);
    EXPECT_EQ(t.active_row, 6);
    EXPECT_EQ(selected_rows(), std::set<int>{6});
    // The open form leaves the drag running.
    MxTableHighLightRow1(w, &s);
    EXPECT_TRUE(t.state.selecting);
    EXPECT_TRUE(TableEndSelection(w));
}

TEST_F(TableEditor, SelectionsAndTheMarqueeForAPersonToLookAt) {
    editor.Show(620, 330);
    const TablePart &t = table_part(editor.table());
    ASSERT_GE(t.last_column, 6);
    ASSERT_GE(t.last_row, 10);
    // Rows 4 to 7 by their header cells.
    Press(0, 4);
    DragTo(0, 7);
    Release();
    mxtest::Snap(editor.table(), "pltable_row_selection");

    // A rectangle from (2, 2) to (5, 6): the active cell framed at its
    // corner, the other cells inverted.
    Press(2, 2);
    DragTo(5, 6);
    Release();
    EXPECT_EQ(t.active_column, 2);
    mxtest::Snap(editor.table(), "pltable_rectangle");

    // A marquee from (3, 3) to (5, 8) over that selection.
    Press(3, 3, Mod1Mask);
    DragTo(5, 8);
    ASSERT_TRUE(t.state.marquee);
    mxtest::Snap(editor.table(), "pltable_marquee");
    Release();

    // One cell active, nothing selected.
    ClickCell(4, 9);
    mxtest::Snap(editor.table(), "pltable_active_cell");
    EXPECT_EQ(t.active_row, 9);
}

}  // namespace
