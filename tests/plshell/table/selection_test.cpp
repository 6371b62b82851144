// The Table's selection under Xvfb, pressed and dragged with XTest as the
// editors answer the presses: the header corner, whole rows, rectangles
// across quadrants, a Shift drag over cells selected before, the active
// cell, the refusals, and the cell under the pointer at the borders. After
// every step each cell shows inverted, in the window and in the work
// pixmap alike, exactly when it is selected or marked and not active.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "test_editor.h"

namespace {

using pltest::CellMiddle;
using pltest::Part;
using pltest::PointerAt;
using pltest::TableWindowTest;

using Cells = std::set<std::pair<int, int>>;   // (column, row)

// The cells of the rectangle between two corners, `but` left out.
Cells Rect(int c1, int r1, int c2, int r2, const Cells &but = {}) {
    Cells out;
    for (int c = std::min(c1, c2); c <= std::max(c1, c2); ++c)
        for (int r = std::min(r1, r2); r <= std::max(r1, r2); ++r)
            if (!but.count({c, r})) out.insert({c, r});
    return out;
}

Cells Join(Cells a, const Cells &b) {
    a.insert(b.begin(), b.end());
    return a;
}

class TableSelection : public TableWindowTest {
  protected:
    void SetUp() override {
        TableWindowTest::SetUp();
        if (IsSkipped()) return;
        app.also = pltest::EditorButtonCalls;
    }
    void TearDown() override {
        pltest::ButtonUp(1);
        TableWindowTest::TearDown();
    }

    // Button 1 goes down on a cell (with modifiers) and stays down.
    void Press(int column, int row, unsigned modifiers = 0) {
        int x = 0, y = 0;
        CellMiddle(table, column, row, &x, &y);
        PointerAt(table, x, y);
        const std::size_t before = app.calls.size();
        pltest::ButtonDownWith(1, modifiers);
        ASSERT_TRUE(mxtest::PumpUntil([&] {
            for (std::size_t i = before; i < app.calls.size(); ++i)
                if (app.calls[i].reason >= TABLE_B1_PRESS && app.calls[i].reason < TABLE_B1_RELEASE) return true;
            return false;
        }, 5000)) << "press at " << column << "," << row;
    }
    // The pointer to a cell with the button down; waits until the drag's
    // moving end is there.
    void DragTo(int column, int row) {
        int x = 0, y = 0;
        CellMiddle(table, column, row, &x, &y);
        PointerAt(table, x, y);
        const TablePart &t = Part(table);
        ASSERT_TRUE(mxtest::PumpUntil([&] {
            if (t.state.row_selection) return t.current_row == row && t.extent_row == row;
            if (t.state.column_selection) return t.current_column == column && t.extent_column == column;
            return t.current_row == row && t.current_column == column && t.extent_row == row &&
                   t.extent_column == column;
        }, 5000)) << "drag to " << column << "," << row;
    }
    void Release() {
        const std::size_t before = app.Of(TABLE_B1_RELEASE).size();
        pltest::ButtonUp(1);
        ASSERT_TRUE(mxtest::PumpUntil([&] { return app.Of(TABLE_B1_RELEASE).size() > before; }, 5000));
    }

    Cells Marked() const { return Flagged(true); }
    Cells Selected() const { return Flagged(false); }
    Cells Flagged(bool marked) const {
        Cells out;
        TableForEachCell(Part(table), 0, 0, 1 << 14, 1 << 14,
                         [&](TableCell *c, TableColumn *, TableRow *, int ci, int ri) {
                             if (marked ? c->marked : c->selected) out.insert({ci, ri});
                         });
        return out;
    }

    // Every cell shows inverted exactly when it is selected or marked and
    // not the framed active cell, in the window and in the pixmap.
    void ExpectShown(const std::string &step) {
        XSync(display, False);
        mxtest::PumpPending();
        const TablePart &t = Part(table);
        const std::vector<unsigned long> window = pltest::Pixels(display, t.window, 0, 0, t.work_width, t.work_height);
        const std::vector<unsigned long> pixmap = pltest::Pixels(display, t.pixmap, 0, 0, t.work_width, t.work_height);
        ASSERT_EQ(window.size(), static_cast<std::size_t>(t.work_width) * t.work_height);
        int wrong = 0;
        TableForEachCell(t, 0, 0, 1 << 14, 1 << 14, [&](TableCell *c, TableColumn *left, TableRow *row, int ci,
                                                         int ri) {
            const int x = left->right + 3, y = TableTopOf(row) + 3;
            if (x >= t.work_width || y >= t.work_height) return;
            const bool active = t.active_width && ci == t.active_column && ri == t.active_row;
            const bool expected = (c->selected || c->marked) && !active;
            const unsigned long shown = window[static_cast<std::size_t>(y) * t.work_width + x];
            const unsigned long kept = pixmap[static_cast<std::size_t>(y) * t.work_width + x];
            if ((shown == t.foreground) != expected || shown != kept) {
                if (++wrong <= 5)
                    ADD_FAILURE() << step << ": cell " << ci << "," << ri << (expected ? " not" : "")
                                  << " inverted (window " << shown << ", pixmap " << kept << ")";
            }
        });
        if (wrong) mxtest::Snap(table, "pltable_selection_wrong");
    }
};

TEST_F(TableSelection, APressOnTheHeaderCornerSelectsEveryDataCell) {
    Show(400, 300);
    const TablePart &t = Part(table);
    Press(0, 0);
    // Selected at once, with no drag left open.
    EXPECT_FALSE(t.state.selecting);
    EXPECT_EQ(Selected(), Rect(1, 1, t.last_column, t.last_row));
    EXPECT_TRUE(Marked().empty());
    ExpectShown("corner pressed");
    Release();
    EXPECT_EQ(Selected(), Rect(1, 1, t.last_column, t.last_row));
    EXPECT_FALSE(TableEndSelection(table));   // no drag to end
    TableClearAndRefresh(table);
    ExpectShown("repainted");

    // A press elsewhere clears it all again.
    Press(2, 2);
    EXPECT_TRUE(Selected().empty());
    Release();
    ExpectShown("cleared");
}

TEST_F(TableSelection, AHeaderColumnPressSelectsTheRowAndDraggingBackUpClearsTheRowsBelow) {
    Show(400, 300);
    const TablePart &t = Part(table);
    const int lc = t.last_column;
    Press(0, 4);
    EXPECT_TRUE(t.state.selecting);
    EXPECT_TRUE(t.state.row_selection);
    EXPECT_EQ(Selected(), Rect(1, 4, lc, 4));
    ExpectShown("row pressed");

    // Down: whole rows below, their header cells with them (the anchor's is
    // the active cell).
    DragTo(2, 7);
    EXPECT_EQ(Marked(), Rect(0, 5, lc, 7));
    ExpectShown("dragged down");
    DragTo(3, 6);
    EXPECT_EQ(Marked(), Rect(0, 5, lc, 6));
    ExpectShown("back up a row");
    // Up past the anchor row: the rows below are cleared, those above marked.
    DragTo(2, 2);
    EXPECT_EQ(Marked(), Rect(0, 2, lc, 3));
    EXPECT_EQ(Selected(), Rect(1, 4, lc, 4));
    ExpectShown("up past the anchor");

    Release();
    EXPECT_FALSE(t.state.selecting);
    EXPECT_FALSE(t.state.row_selection);
    EXPECT_TRUE(Marked().empty());
    EXPECT_EQ(Selected(), Join(Rect(0, 2, lc, 3), Rect(1, 4, lc, 4)));
    ExpectShown("released");
    TableClearAndRefresh(table);
    ExpectShown("repainted");

    // A new press leaves nothing of it, header cells included.
    Press(3, 9);
    EXPECT_TRUE(Selected().empty());
    Release();
    ExpectShown("a press elsewhere");
}

TEST_F(TableSelection, ADragCrossingQuadrantsClearsTheOldRectangle) {
    Show(480, 300);
    const Cells anchor = {{3, 3}};   // the active cell: never marked
    struct Step {
        const char *what;
        int column, row;
        Cells marked;
    };
    const Step steps[] = {
        {"down and right", 5, 6, Rect(3, 3, 5, 6, anchor)},
        {"shrunk", 4, 4, Rect(3, 3, 4, 4, anchor)},
        {"into up and left", 1, 1, Rect(1, 1, 3, 3, anchor)},
        {"into up and right", 5, 1, Rect(3, 1, 5, 3, anchor)},
        {"into down and left", 1, 6, Rect(1, 3, 3, 6, anchor)},
        {"grown", 2, 7, Rect(2, 3, 3, 7, anchor)},
        {"onto the anchor's row", 5, 3, Rect(3, 3, 5, 3, anchor)},
    };
    Press(3, 3);
    ExpectShown("pressed");
    for (const Step &s : steps) {
        DragTo(s.column, s.row);
        EXPECT_EQ(Marked(), s.marked) << s.what;
        EXPECT_TRUE(Selected().empty()) << s.what;
        ExpectShown(s.what);
    }
    Release();
    EXPECT_TRUE(Marked().empty());
    EXPECT_EQ(Selected(), steps[std::size(steps) - 1].marked);
    ExpectShown("released");
    TableClearAndRefresh(table);
    ExpectShown("repainted");
}

TEST_F(TableSelection, ACellSelectedBeforeAShiftDragStaysInverted) {
    Show(520, 300);
    Press(5, 2);
    DragTo(6, 3);
    Release();
    const Cells before = Rect(5, 2, 6, 3, {{5, 2}});
    ASSERT_EQ(Selected(), before);

    Press(3, 1, ShiftMask);
    EXPECT_EQ(Selected(), before);   // Shift keeps what was selected
    DragTo(7, 4);
    EXPECT_EQ(Marked(), Rect(3, 1, 7, 4, Join(before, {{3, 1}})));
    EXPECT_EQ(Selected(), before);
    ExpectShown("the new rectangle over the old cells");
    DragTo(4, 2);
    EXPECT_EQ(Marked(), Rect(3, 1, 4, 2, {{3, 1}}));
    EXPECT_EQ(Selected(), before);
    ExpectShown("shrunk off them again");
    Release();
    EXPECT_EQ(Selected(), Join(before, Rect(3, 1, 4, 2, {{3, 1}})));
    ExpectShown("released");
}

TEST_F(TableSelection, TheActiveCellIsNeverInverted) {
    Show(400, 300);
    const TablePart &t = Part(table);
    ASSERT_TRUE(TableInvertRange(table, 1, 1, 4, 4, True));
    EXPECT_EQ(Selected(), Rect(1, 1, 4, 4));
    ExpectShown("a range selected");
    // Made active, a selected cell loses its selection and shows plain.
    ASSERT_TRUE(TableSetActiveCell(table, 2, 2));
    EXPECT_EQ(Selected(), Rect(1, 1, 4, 4, {{2, 2}}));
    ExpectShown("a selected cell made active");
    // Exactly the active cell: nothing changes.
    EXPECT_TRUE(TableInvertRange(table, 2, 2, 2, 2, True));
    EXPECT_EQ(Selected(), Rect(1, 1, 4, 4, {{2, 2}}));
    // A range over it selects the others only.
    EXPECT_TRUE(TableInvertRange(table, 1, 1, 4, 4, False));
    EXPECT_TRUE(TableInvertRange(table, 2, 1, 3, 3, True));
    EXPECT_EQ(Selected(), Rect(2, 1, 3, 3, {{2, 2}}));
    ExpectShown("a range over the active cell");
    EXPECT_EQ(t.active_column, 2);
    EXPECT_EQ(t.active_row, 2);
    TableClearAndRefresh(table);
    ExpectShown("repainted");
}

TEST_F(TableSelection, RefusedRangesAndActiveCells) {
    Show(400, 300);
    const TablePart &t = Part(table);
    struct Case {
        int c1, r1, c2, r2;
        bool ok;
    };
    const Case ranges[] = {
        {3, 1, 2, 2, false},                         // columns reversed
        {1, 3, 2, 2, false},                         // rows reversed
        {-1, 1, 2, 2, false},
        {1, 1, 2, -2, false},
        {t.last_column + 1, 1, t.last_column + 2, 2, false},
        {1, t.last_row + 1, 2, t.last_row + 1, false},
        {t.last_column, t.last_row, t.last_column + 5, t.last_row + 5, true},   // lowered to the last
    };
    for (const Case &c : ranges) {
        EXPECT_EQ(TableInvertRange(table, c.c1, c.r1, c.c2, c.r2, True) == True, c.ok)
            << c.c1 << "," << c.r1 << " " << c.c2 << "," << c.r2;
    }
    const Cells corner = {{t.last_column, t.last_row}};
    EXPECT_EQ(Selected(), corner);
    ExpectShown("ranges");

    // Beyond the last row: refused, the frame removed, the indexes kept.
    ASSERT_TRUE(TableSetActiveCell(table, 2, 2));
    int x = 0, y = 0;
    const TableColumn *c2 = TableColumnNode(t, 2);
    const TableRow *r2 = TableRowNode(t, 2);
    x = TableLeftOf(c2) + 1;
    y = TableTopOf(r2) + 1;
    auto frame_shown = [&] {
        XSync(display, False);
        return pltest::Pixels(display, t.window, x, y, 1, 1).at(0) == t.foreground;
    };
    EXPECT_TRUE(frame_shown());
    EXPECT_FALSE(TableSetActiveCell(table, 1, t.last_row + 1));
    EXPECT_EQ(t.active_width, 0);
    EXPECT_EQ(t.active_cell, nullptr);
    EXPECT_EQ(t.active_column, 2);
    EXPECT_EQ(t.active_row, 2);
    EXPECT_FALSE(frame_shown());
    EXPECT_FALSE(TableSetActiveCell(table, -1, 1));

    // A hidden column: accepted, with no frame.
    const int hide[] = {3, 0};
    ASSERT_TRUE(TableSetColumnWidth(table, hide, 1));
    EXPECT_TRUE(TableSetActiveCell(table, 3, 2));
    EXPECT_EQ(t.active_width, 0);
    EXPECT_EQ(t.active_cell, nullptr);
    ExpectShown("hidden column");

    // While drawing is suspended the bits change and nothing is drawn; the
    // picture follows when drawing resumes.
    const std::vector<unsigned long> before = pltest::Pixels(display, t.window, 0, 0, t.work_width, t.work_height);
    ASSERT_TRUE(TableEnablePutCell(table, False, 0, 0, 0));
    EXPECT_TRUE(TableInvertRange(table, 1, 1, 2, 2, True));
    EXPECT_EQ(Selected(), Join(Rect(1, 1, 2, 2), corner));
    XSync(display, False);
    EXPECT_EQ(pltest::Pixels(display, t.window, 0, 0, t.work_width, t.work_height), before);
    ASSERT_TRUE(TableEnablePutCell(table, True, 0, 0, t.last_row));
    ExpectShown("resumed");

    // The current cell outside a drag: a negative row gives the first data
    // row and an anchor of -1.
    EXPECT_TRUE(TableSetCurrentCell(table, 2, -1));
    EXPECT_EQ(t.current_row, 1);
    EXPECT_EQ(t.anchor_row, -1);
    EXPECT_EQ(t.current_column, 2);
    EXPECT_FALSE(TableEndSelection(table));
    EXPECT_FALSE(TableEndMarqueeSelection(table));

    // The counts the walks go by stay within the lists.
    int columns = 0, rows = 0;
    TableGetSize(table, &columns, &rows);
    TableSetCurrentColsRows(table, 999, 999);
    EXPECT_EQ(t.last_column, columns - 1);
    EXPECT_EQ(t.last_row, rows - 1);
    TableSetCurrentColsRows(table, 3, 4);
    EXPECT_EQ(t.last_column, 3);
    EXPECT_EQ(t.last_row, 4);
    // Column 3 is hidden, and (2, 2) is no longer framed.
    ASSERT_TRUE(TableInvertRange(table, 1, 1, 50, 50, True));
    EXPECT_EQ(Selected(), Join(Rect(1, 1, 2, 4), corner));
    int got_column = 0, got_row = 0;
    TableGetCurrentColsRows(table, &got_column, &got_row);
    EXPECT_EQ(got_column, 3);
    EXPECT_EQ(got_row, 4);
    EXPECT_EQ(Selected(), corner);   // cleared within those counts
    TableSetCurrentColsRows(table, -7, -7);
    EXPECT_EQ(t.last_column, -1);
    EXPECT_EQ(t.last_row, -1);
    EXPECT_FALSE(TableSetActiveCell(table, 0, 0));
    TableSetCurrentColsRows(table, columns - 1, rows - 1);
}

TEST_F(TableWindowTest, WithoutDisplayNothingIsDrawnOrRefused) {
    Create(400, 300);
    TableController(table);   // filled before it shows
    // Before the first display: ranges are refused, a drag starts but
    // cannot end.
    EXPECT_FALSE(TableInvertRange(table, 1, 1, 2, 2, True));
    EXPECT_TRUE(TableSetCurrentCell(table, 1, 1));
    EXPECT_TRUE(TableBeginSelection(table, True));
    EXPECT_FALSE(TableEndSelection(table));
    EXPECT_FALSE(Part(table).state.selecting);
    EXPECT_TRUE(TableSetActiveCell(table, 1, 1));
    EXPECT_EQ(Part(table).active_column, 1);
}

TEST_F(TableWindowTest, TheCellUnderThePointerAtAndAroundColumnBorders) {
    Show(400, 300);
    const TablePart &t = Part(table);
    const int right2 = TableColumnNode(t, 2)->right, bottom3 = TableRowNode(t, 3)->bottom;
    int columns = 0, rows = 0;
    TableGetSize(table, &columns, &rows);
    struct Case {
        int x, y;
        short column, row;
    };
    const Case cases[] = {
        {right2, 5, 2, 0},                   // on the border: the column on its left
        {right2 + 1, 5, 3, 0},               // one further: the next
        {right2 - 1, 5, 2, 0},
        {-3, -3, 0, 0},                      // before the first
        {0, 0, 0, 0},
        {5, bottom3, 0, 3},                  // rows alike
        {5, bottom3 + 1, 0, 4},
        {30000, 30000, static_cast<short>(columns - 1), static_cast<short>(rows - 1)},   // past the last
    };
    for (const Case &c : cases) {
        short column = -9, row = -9;
        EXPECT_TRUE(TableLocateMouse(table, c.x, c.y, &column, &row));
        EXPECT_EQ(column, c.column) << c.x << "," << c.y;
        EXPECT_EQ(row, c.row) << c.x << "," << c.y;
    }
    // A press on a border reports the column on its left.
    app.Clear();
    PointerAt(table, right2, TableRowNode(t, 3)->bottom - 5);
    pltest::Click(1);
    ASSERT_TRUE(mxtest::PumpUntil([&] { return !app.Of(TABLE_B1_PRESS).empty(); }, 5000));
    EXPECT_EQ(app.Of(TABLE_B1_PRESS)[0].column, 2);
    EXPECT_EQ(app.Of(TABLE_B1_PRESS)[0].row, 3);
}

TEST_F(TableWindowTest, ATableWithoutColumnsLocatesColumnMinusOne) {
    app.max_columns = 0;
    app.max_rows = 0;
    Show(300, 200);
    short column = 0, row = 0;
    EXPECT_TRUE(TableLocateMouse(table, 40, 40, &column, &row));
    EXPECT_EQ(column, -1);
    EXPECT_EQ(row, -1);
    EXPECT_TRUE(TableLocateMouse(table, -4, -4, &column, &row));
    EXPECT_EQ(column, 0);   // left of 0 is column 0, whatever the list holds
    // Without cells nothing can be selected, made active or marqueed.
    EXPECT_FALSE(TableSetCurrentCell(table, 1, 1));
    EXPECT_FALSE(TableBeginSelection(table, True));
    EXPECT_FALSE(TableSetActiveCell(table, 0, 0));
    EXPECT_FALSE(TableBeginMarqueeSelection(table, 1, 1));
}

}  // namespace
