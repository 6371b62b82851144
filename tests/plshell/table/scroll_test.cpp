// The button-1 drag beyond the cells under Xvfb: the test editor scrolls
// one line per step while the pointer stays out and stops the moment it
// comes back; a Table destroyed by the application during the scrolling
// leaves no timer behind; and the marquee: kept apart from a selection
// drag, a whole row across the work width, a rectangle over cells, drawn
// on the window alone and gone without a trace.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "test_editor.h"

namespace {

using pltest::CellMiddle;
using pltest::PointerAt;
using pltest::TestEditor;

class TableDrag : public pltest::EditorTest {
  protected:
    // Pixels where the window differs from the work pixmap: what is drawn
    // on the window alone (the marquee).
    std::vector<std::pair<int, int>> WindowOnly() const {
        XSync(display, False);
        const TablePart &t = table_part(editor.table());
        const auto window = pltest::Pixels(display, t.window, 0, 0, t.work_width, t.work_height);
        const auto pixmap = pltest::Pixels(display, t.pixmap, 0, 0, t.work_width, t.work_height);
        std::vector<std::pair<int, int>> out;
        for (std::size_t i = 0; i < window.size() && i < pixmap.size(); ++i)
            if (window[i] != pixmap[i])
                out.push_back({static_cast<int>(i % t.work_width), static_cast<int>(i / t.work_width)});
        return out;
    }
};

TEST_F(TableDrag, BeyondTheCellsTheEditorScrollsUntilThePointerComesBack) {
    editor.Show(420, 320);
    editor.ScrollTo(50, 10);
    const TablePart &t = table_part(editor.table());
    const MxTableState &s = editor.state;
    Press(2, 3);
    ASSERT_TRUE(t.state.selecting);
    int middle_x = 0, middle_y = 0;
    CellMiddle(editor.table(), 2, 3, &middle_x, &middle_y);
    struct Case {
        const char *way;
        int x, y;
        int reason;
        const int *first;   // the visible range's first column or row
        int step;
    };
    const Case cases[] = {
        {"right", t.work_width + 100, middle_y, TABLE_SCROLL_RIGHT, &s.first_visible_column, 1},
        {"left", -90, middle_y, TABLE_SCROLL_LEFT, &s.first_visible_column, -1},
        {"down", middle_x, t.work_height + 100, TABLE_SCROLL_DOWN, &s.first_visible_row, 1},
        {"up", middle_x, -90, TABLE_SCROLL_UP, &s.first_visible_row, -1},
    };
    for (const Case &c : cases) {
        const int before = Count(c.reason), first = *c.first;
        PointerAt(editor.table(), c.x, c.y);
        ASSERT_TRUE(mxtest::PumpUntil([&] { return Count(c.reason) >= before + 3; }, 10000)) << c.way;
        EXPECT_TRUE(t.drag_flags.auto_scrolling) << c.way;
        EXPECT_GE((*c.first - first) * c.step, 3) << c.way << ": the editor's range moves a line per step";
        std::string why;
        EXPECT_TRUE(editor.ShowsVisibleRange(&why)) << c.way << ": " << why;
        // Back over the cells: the timer is gone with that motion.
        PointerAt(editor.table(), middle_x, middle_y);
        ASSERT_TRUE(mxtest::PumpUntil([&] { return !t.drag_flags.auto_scrolling; }, 5000)) << c.way;
        EXPECT_FALSE(t.drag_flags.timer_armed) << c.way;
        const int stopped = Count(c.reason);
        RunFor(400);
        EXPECT_EQ(Count(c.reason), stopped) << c.way;
        EXPECT_TRUE(t.state.selecting) << c.way;
    }
    // Only the one reason per way arrived.
    EXPECT_EQ(Count(TABLE_SCROLL_LEFT) + Count(TABLE_SCROLL_RIGHT) + Count(TABLE_SCROLL_UP) +
                  Count(TABLE_SCROLL_DOWN),
              static_cast<int>(std::count_if(editor.calls.begin(), editor.calls.end(), [](const pltest::Call &c) {
                  return c.reason >= TABLE_SCROLL_LEFT && c.reason <= TABLE_SCROLL_DOWN;
              })));

    // A release while scrolling stops it too.
    PointerAt(editor.table(), t.work_width + 100, middle_y);
    ASSERT_TRUE(mxtest::PumpUntil([&] { return t.drag_flags.auto_scrolling; }, 5000));
    Release();
    EXPECT_FALSE(t.drag_flags.auto_scrolling);
    EXPECT_FALSE(t.drag_flags.timer_armed);
    EXPECT_FALSE(t.state.selecting);
    const int stopped = Count(TABLE_SCROLL_RIGHT);
    RunFor(400);
    EXPECT_EQ(Count(TABLE_SCROLL_RIGHT), stopped);
}

// The application destroys the Table from its answer to a scroll reason:
// the first one (called from the pointer's motion) or a later one (called
// from the timer). No timer may fire into the destroyed widget; the
// sanitizer build sees it when one does.
TEST_F(TableDrag, DestroyingTheTableDuringAutomaticScrollingLeavesNoTimer) {
    for (const int at : {1, 3}) {
        TestEditor ed;
        ed.Show(420, 320);
        int seen = 0;
        ed.also = [&](Widget, TableCallbackStruct *cb) {
            if (cb->reason == TABLE_SCROLL_RIGHT && ++seen == at) ed.Destroy();
        };
        int x = 0, y = 0;
        CellMiddle(ed.table(), 2, 3, &x, &y);
        PointerAt(ed.table(), x, y);
        pltest::ButtonDown(1);
        ASSERT_TRUE(mxtest::PumpUntil([&] { return table_part(ed.table()).state.selecting; }, 5000)) << at;
        PointerAt(ed.table(), table_part(ed.table()).work_width + 100, y);
        ASSERT_TRUE(mxtest::PumpUntil([&] { return ed.table() == nullptr; }, 10000)) << at;
        RunFor(500);
        EXPECT_EQ(seen, at);
        pltest::ButtonUp(1);
        XSync(display, False);
        mxtest::PumpPending();
    }
}

TEST_F(TableDrag, AMarqueeAndASelectionDragExcludeEachOther) {
    editor.Show(420, 320);
    const TablePart &t = table_part(editor.table());
    Press(2, 2, Mod1Mask);
    EXPECT_TRUE(t.state.marquee);
    EXPECT_FALSE(TableBeginSelection(editor.table(), True));
    EXPECT_FALSE(t.state.selecting);
    Release();
    EXPECT_FALSE(t.state.marquee);
    EXPECT_TRUE(WindowOnly().empty());

    Press(3, 3);
    EXPECT_TRUE(t.state.selecting);
    EXPECT_FALSE(TableBeginMarqueeSelection(editor.table(), 2, 2));
    EXPECT_FALSE(t.state.marquee);
    Release();
    EXPECT_TRUE(WindowOnly().empty());
}

TEST_F(TableDrag, ARowMarqueeSpansTheWorkWidthAndACellMarqueeItsCells) {
    editor.Show(420, 320);
    const TablePart &t = table_part(editor.table());
    auto top = [&t](int row) { return TableTopOf(TableRowNode(t, row)); };
    auto bottom = [&t](int row) { return static_cast<int>(TableRowNode(t, row)->bottom); };
    auto left = [&t](int column) { return TableLeftOf(TableColumnNode(t, column)); };
    auto right = [&t](int column) { return static_cast<int>(TableColumnNode(t, column)->right); };

    // On the header corner: nothing drawn, no marquee, yet accepted.
    EXPECT_TRUE(TableBeginMarqueeSelection(editor.table(), 0, 0));
    EXPECT_FALSE(t.state.marquee);
    EXPECT_TRUE(WindowOnly().empty());

    Press(0, 3, Mod1Mask);
    ASSERT_TRUE(t.state.marquee);
    EXPECT_TRUE(t.state.row_selection);
    EXPECT_EQ(t.marquee_x, -5);
    EXPECT_EQ(t.marquee_width, t.work_width + 10);
    EXPECT_EQ(t.marquee_y, top(3));
    EXPECT_EQ(t.marquee_height, bottom(3) - top(3));
    // Dashed lines along the row from the left end of the window to the
    // right one, and no side edge inside it.
    std::vector<std::pair<int, int>> drawn = WindowOnly();
    ASSERT_FALSE(drawn.empty());
    int least = t.work_width, most = 0;
    for (const auto &[x, y] : drawn) {
        EXPECT_TRUE(y == top(3) + 1 || y == top(3) - 1 || y == bottom(3) - 1 || y == bottom(3) + 1)
            << x << "," << y;
        least = std::min(least, x);
        most = std::max(most, x);
    }
    EXPECT_LT(least, 4);
    EXPECT_GE(most, t.work_width - 4);

    // Dragged down, it spans the rows to the pointer's.
    DragTo(2, 6);
    EXPECT_EQ(t.marquee_y, top(3));
    EXPECT_EQ(t.marquee_height, bottom(6) - top(3));
    EXPECT_EQ(t.marquee_width, t.work_width + 10);
    Release();
    EXPECT_FALSE(t.state.marquee);
    EXPECT_TRUE(WindowOnly().empty());

    // A cell marquee spans the cells between the anchor and the pointer.
    Press(2, 2, Mod1Mask);
    EXPECT_EQ(t.marquee_x, left(2));
    EXPECT_EQ(t.marquee_width, right(2) - left(2));
    DragTo(4, 5);
    EXPECT_EQ(t.marquee_x, left(2));
    EXPECT_EQ(t.marquee_y, top(2));
    EXPECT_EQ(t.marquee_width, right(4) - left(2));
    EXPECT_EQ(t.marquee_height, bottom(5) - top(2));
    DragTo(1, 1);
    EXPECT_EQ(t.marquee_x, left(1));
    EXPECT_EQ(t.marquee_y, top(1));
    EXPECT_EQ(t.marquee_width, right(2) - left(1));
    EXPECT_EQ(t.marquee_height, bottom(2) - top(1));
    for (const auto &[x, y] : WindowOnly())
        EXPECT_TRUE(x <= right(2) + 1 && y <= bottom(2) + 1) << x << "," << y;
    Release();
    EXPECT_TRUE(WindowOnly().empty());
}

TEST_F(TableDrag, AMarqueeScrollingWithTheEditorLeavesNoTrace) {
    editor.Show(420, 320);
    const TablePart &t = table_part(editor.table());
    Press(2, 3, Mod1Mask);
    int x = 0, y = 0;
    CellMiddle(editor.table(), 3, 5, &x, &y);
    PointerAt(editor.table(), x, t.work_height + 100);
    ASSERT_TRUE(mxtest::PumpUntil([&] { return Count(TABLE_SCROLL_DOWN) >= 4; }, 10000));
    // The refilled cells were drawn with the outline off; it is back, once.
    XSync(display, False);
    mxtest::PumpPending();
    EXPECT_FALSE(WindowOnly().empty());
    EXPECT_EQ(t.marquee_y, TableTopOf(TableRowNode(t, 3)));
    EXPECT_EQ(t.marquee_height, TableRowNode(t, t.last_row)->bottom - t.marquee_y);
    PointerAt(editor.table(), x, y);
    ASSERT_TRUE(mxtest::PumpUntil([&] { return !t.drag_flags.auto_scrolling; }, 5000));
    Release();
    EXPECT_FALSE(t.state.marquee);
    EXPECT_TRUE(WindowOnly().empty());
    std::string why;
    EXPECT_TRUE(editor.ShowsVisibleRange(&why)) << why;
}

}  // namespace
