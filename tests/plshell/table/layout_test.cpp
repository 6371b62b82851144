// Where a cell's text goes, on the layout the widget computes before it
// draws: every alignment's place in its cell, left text running on over
// empty cells up to the next text and its diamond, a right text too long
// for its cell keeping its last characters, fill text, and a font taller
// than its row. Columns are 50 pixels wide (edges 0, 50, 100, 150, 200),
// the font a fixed 7 by 13 one (ascent 10, descent 3).
#include <gtest/gtest.h>

#include <string>

#include "table_records.h"

namespace {

using pltest::FixedFont;
using pltest::Grid;

class TableLayout : public ::testing::Test {
  protected:
    XFontStruct font = FixedFont();
    Grid grid{{50, 50, 50, 50}, {20}, &font};

    TableCell *Put(int column, const char *text, bool confine = false) {
        TableCell *c = grid.cell(column, 0);
        c->text = const_cast<char *>(text);
        c->confine = confine;
        return c;
    }
    static void Align(TableCell *c, int code) {
        c->align_left = code == TABLE_ALIGN_LEFT;
        c->align_right = code == TABLE_ALIGN_RIGHT;
        c->align_centre = code == TABLE_ALIGN_CENTRE;
    }
    TableTextLayout Layout(int column) {
        return TableLayoutString(grid.cell(column, 0), grid.left_of(column), grid.row(0));
    }
};

TEST_F(TableLayout, EachAlignmentsPlaceInItsCell) {
    struct Case {
        int code;
        int x;   // worked from the cell's edges 50 and 100
    };
    const Case cases[] = {
        {TABLE_ALIGN_LEFT, 53},     // left + 3
        {TABLE_ALIGN_RIGHT, 76},    // ends at right - 3 = 97, 21 pixels wide
        {TABLE_ALIGN_CENTRE, 64},   // 53 + (44 - 21 + 0.5) / 2
    };
    for (const Case &c : cases) {
        Align(Put(1, "abc", true), c.code);
        const TableTextLayout lay = Layout(1);
        EXPECT_TRUE(lay.drawn);
        EXPECT_FALSE(lay.tall);
        EXPECT_EQ(lay.x, c.x) << c.code;
        EXPECT_EQ(lay.text, "abc");
        EXPECT_EQ(lay.baseline, 15);   // bottom 20 - 2 - descent 3
        EXPECT_TRUE(lay.clip_marks.empty());
        EXPECT_EQ(lay.copy_right, 100);
    }
}

TEST_F(TableLayout, LeftTextRunsOnUpToTheNextTextAndIsCutWithADiamond) {
    Put(1, "abcdefghijklmnop");   // 112 pixels from x 53
    Put(3, "x");
    const TableTextLayout lay = Layout(1);
    // The limit is 3 pixels before column 3 (at 150): 13 characters would
    // end at 144; the diamond needs 6 more, so 12 stay and it goes at 137.
    EXPECT_EQ(lay.limit, 147);
    EXPECT_EQ(lay.text, "abcdefghijkl");
    ASSERT_EQ(lay.clip_marks.size(), 1u);
    EXPECT_EQ(lay.clip_marks[0], 137);
    EXPECT_LE(lay.clip_marks[0] + 6, lay.limit);
    // The grid line at 100 that the text crosses is drawn over in the
    // background of the cell left of it; the window copy reaches column 3.
    ASSERT_EQ(lay.erased.size(), 1u);
    EXPECT_EQ(lay.erased[0].x, 100);
    EXPECT_EQ(lay.erased[0].colour_of, grid.cell(1, 0));
    EXPECT_EQ(lay.copy_right, 150);

    // Without a text to the right it runs to 3 pixels before the last
    // column's right edge, and fits whole.
    grid.cell(3, 0)->text = nullptr;
    const TableTextLayout free = Layout(1);
    EXPECT_EQ(free.limit, 197);
    EXPECT_EQ(free.text, "abcdefghijklmnop");
    EXPECT_TRUE(free.clip_marks.empty());
    ASSERT_EQ(free.erased.size(), 2u);
    EXPECT_EQ(free.erased[1].x, 150);
    EXPECT_EQ(free.erased[1].colour_of, grid.cell(2, 0));
}

TEST_F(TableLayout, ConfinedLeftTextStaysInItsCell) {
    Put(1, "abcdefghijklmnop", true);
    const TableTextLayout lay = Layout(1);
    // 6 characters would end at 95, within 97; with the diamond 5 stay.
    EXPECT_EQ(lay.text, "abcde");
    ASSERT_EQ(lay.clip_marks.size(), 1u);
    EXPECT_EQ(lay.clip_marks[0], 88);
    EXPECT_TRUE(lay.erased.empty());
    EXPECT_EQ(lay.copy_right, 100);
}

TEST_F(TableLayout, RightTextTooLongKeepsItsLastCharacters) {
    Align(Put(1, "0123456789ABC"), TABLE_ALIGN_RIGHT);
    const TableTextLayout lay = Layout(1);
    // Six fit from 97 down to 55; the diamond before them needs 6 pixels
    // after left + 3, so five stay, from 62, with the diamond at 56.
    EXPECT_EQ(lay.text, "89ABC");
    EXPECT_EQ(lay.x, 62);
    ASSERT_EQ(lay.clip_marks.size(), 1u);
    EXPECT_EQ(lay.clip_marks[0], 56);
    EXPECT_TRUE(lay.erased.empty());   // right-aligned text never runs on
}

TEST_F(TableLayout, CentredTextTooLongShowsItsMiddleBetweenTwoDiamonds) {
    Align(Put(1, "0123456789"), TABLE_ALIGN_CENTRE);   // 70 pixels in a room of 44
    const TableTextLayout lay = Layout(1);
    // Cut (70 - 32 + 0.5) / 2 = 19 at the front: three characters; then
    // from 59 while within 91: four.
    EXPECT_EQ(lay.x, 59);
    EXPECT_EQ(lay.text, "3456");
    ASSERT_EQ(lay.clip_marks.size(), 2u);
    EXPECT_EQ(lay.clip_marks[0], 53);
    EXPECT_EQ(lay.clip_marks[1], 87);

    // In a cell narrower than 18 pixels only the left diamond shows.
    Grid narrow({16}, {20}, &font);
    TableCell *c = narrow.cell(0, 0);
    c->text = const_cast<char *>("abc");
    Align(c, TABLE_ALIGN_CENTRE);
    const TableTextLayout tight = TableLayoutString(c, narrow.left_of(0), narrow.row(0));
    EXPECT_TRUE(tight.text.empty());
    ASSERT_EQ(tight.clip_marks.size(), 1u);
    EXPECT_EQ(tight.clip_marks[0], 3);
}

TEST_F(TableLayout, FillTextRepeatsOverTheEmptyFillCells) {
    TableCell *c = Put(1, "-");
    c->fill = 1;
    grid.cell(2, 0)->fill = 1;   // an empty fill cell: the dashes go on over it
    const TableTextLayout lay = Layout(1);
    EXPECT_EQ(lay.limit, 147);
    EXPECT_EQ(lay.text, std::string(13, '-'));   // 53 + 13 x 7 = 144
    ASSERT_EQ(lay.erased.size(), 1u);
    EXPECT_EQ(lay.erased[0].x, 100);
    EXPECT_EQ(lay.erased[0].colour_of, grid.cell(2, 0));
    EXPECT_EQ(lay.copy_right, 150);
}

TEST_F(TableLayout, AFontTallerThanItsRowGetsTheDownMark) {
    Grid low({50}, {12}, &font);   // baseline 7, ascent 10: above the row's top
    TableCell *c = low.cell(0, 0);
    c->text = const_cast<char *>("abc");
    const TableTextLayout lay = TableLayoutString(c, low.left_of(0), low.row(0));
    EXPECT_TRUE(lay.drawn);
    EXPECT_TRUE(lay.tall);

    Grid enough({50}, {16}, &font);   // baseline 11: the text's top at 1
    TableCell *d = enough.cell(0, 0);
    d->text = const_cast<char *>("abc");
    EXPECT_FALSE(TableLayoutString(d, enough.left_of(0), enough.row(0)).tall);
}

TEST_F(TableLayout, SelectedCellsAreInvertedAroundTheText) {
    Put(1, "abcdefghijklmnop");
    grid.cell(1, 0)->selected = 1;
    grid.cell(2, 0)->marked = 1;
    const TableTextLayout lay = Layout(1);
    ASSERT_EQ(lay.inverted.size(), 2u);
    EXPECT_EQ(lay.inverted[0].cell, grid.cell(1, 0));
    EXPECT_EQ(lay.inverted[1].cell, grid.cell(2, 0));
    EXPECT_EQ(lay.inverted[1].left, 100);
    EXPECT_EQ(lay.inverted[1].right, 150);
}

TEST_F(TableLayout, HiddenColumnsAreSteppedOver) {
    XFontStruct f = FixedFont();
    Grid hidden({50, 50, 0, 50, 50}, {20}, &f);
    TableCell *c = hidden.cell(1, 0);
    c->text = const_cast<char *>("abcdefghijklmnop");
    hidden.cell(4, 0)->text = const_cast<char *>("x");
    const TableTextLayout lay = TableLayoutString(c, hidden.left_of(1), hidden.row(0));
    EXPECT_EQ(lay.limit, 147);
    EXPECT_EQ(lay.text, "abcdefghijkl");
}

}  // namespace
