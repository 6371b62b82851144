// What the Table draws: cell colours on a server whose default visual has
// colour cells (PseudoColor) against a TrueColor one, and a filled table
// for a person to look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "table_fixture.h"
#include "xvfb_display.h"

// Once a second display is open, Motif no longer keeps the default font
// list it makes for each new shell (each shell's copy is lost when the
// shell goes); the leak checker of the sanitizer build is told so, and
// records whole stacks (Motif keeps no frame pointers) to see the function.
extern "C" const char *__lsan_default_suppressions() { return "leak:XmeGetDefaultRenderTable\n"; }
extern "C" const char *__asan_default_options() { return "fast_unwind_on_malloc=0"; }

namespace {

using pltest::Part;
using pltest::TableWindowTest;

// The pixels inside a cell (its edges left out).
std::set<unsigned long> CellPixels(Widget table, int column, int row) {
    const TablePart &t = Part(table);
    const TableColumn *c = TableColumnNode(t, column);
    const TableRow *r = TableRowNode(t, row);
    const int left = TableLeftOf(c) + 1, top = TableTopOf(r) + 1;
    const std::vector<unsigned long> all =
        pltest::Pixels(XtDisplay(table), XtWindow(table), left, top, c->right - left, r->bottom - top);
    return {all.begin(), all.end()};
}

Pixel Named(Display *d, const char *name) {
    XColor exact{}, shown{};
    XAllocNamedColor(d, DefaultColormap(d, DefaultScreen(d)), name, &shown, &exact);
    return shown.pixel;
}

class TableColours : public TableWindowTest {
  protected:
    // A table on the given display, filled and shown, with three cells of
    // special colours in row 1: red text, text in the table background,
    // and the table foreground on a blue cell.
    void ShowColours(Display *d) {
        shell = XtVaAppCreateShell("pltable", "PlTable", applicationShellWidgetClass, d, XtNx, 0, XtNy, 0, nullptr);
        Arg args[] = {{const_cast<char *>(XmNwidth), 400}, {const_cast<char *>(XmNheight), 200}};
        table = TableCreate(shell, const_cast<char *>("table"), args, 2);
        XtAddCallback(table, XmNactivateCallback, pltest::TableAppActivate, &app);
        XtManageChild(table);
        XtRealizeWidget(shell);
        Widget w = table;
        ASSERT_TRUE(mxtest::PumpUntil([w] { return Part(w).state.displayed && mxtest::IsShown(w); }));
        red = Named(d, "red");
        blue = Named(d, "blue");
        Put();
        XSync(d, False);
        mxtest::PumpPending();
    }
    void Put() {
        TablePutCell(table, 1, 1, "WWWW", TABLE_ALIGN_LEFT, TABLE_CONFINE, False, 0, nullptr, red, TABLE_BACKGROUND);
        TablePutCell(table, 2, 1, "WWWW", TABLE_ALIGN_LEFT, TABLE_CONFINE, False, 0, nullptr, TABLE_BACKGROUND,
                     TABLE_BACKGROUND);
        TablePutCell(table, 3, 1, "WWWW", TABLE_ALIGN_LEFT, TABLE_CONFINE, False, 0, nullptr, TABLE_FOREGROUND, blue);
    }
    Pixel red = 0, blue = 0;
};

TEST_F(TableColours, CellColoursShowOnAColourCellDisplay) {
    vtest::XvfbDisplay &x = vtest::SharedColourmapDisplay();
    if (!x.ok()) GTEST_SKIP() << x.error();
    // Open for the rest of the program, as the shared one is.
    static Display *d = [&x] {
        int count = 0;
        return XtOpenDisplay(app_context, x.name().c_str(), "pltable_test", "PlTableTest", nullptr, 0, &count,
                             nullptr);
    }();
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(DefaultVisual(d, DefaultScreen(d))->c_class, PseudoColor);
    ShowColours(d);
    const TablePart &t = Part(table);
    ASSERT_TRUE(t.state.colour_display);
    for (int pass = 0; pass < 2; ++pass) {
        // As put, then after a full repaint.
        const std::set<unsigned long> text = CellPixels(table, 1, 1);
        EXPECT_TRUE(text.count(red)) << pass;
        EXPECT_FALSE(text.count(t.foreground)) << pass;
        EXPECT_EQ(CellPixels(table, 2, 1), std::set<unsigned long>{t.background}) << pass;   // text in the background
        const std::set<unsigned long> on_blue = CellPixels(table, 3, 1);
        EXPECT_TRUE(on_blue.count(blue)) << pass;
        EXPECT_TRUE(on_blue.count(t.foreground)) << pass;
        EXPECT_FALSE(on_blue.count(t.background)) << pass;
        EXPECT_TRUE(CellPixels(table, 4, 1).count(t.foreground)) << pass;   // -1: the table foreground
        TableClearAndRefresh(table);
        XSync(d, False);
    }
    mxtest::PumpPending();
    XSync(d, False);
    x.Screenshot("pltable_colour_cells", XtWindow(shell));
}

TEST_F(TableColours, OnTrueColorEveryTextIsInTheTableForeground) {
    ASSERT_EQ(DefaultVisual(display, DefaultScreen(display))->c_class, TrueColor);
    ShowColours(display);
    const TablePart &t = Part(table);
    EXPECT_FALSE(t.state.colour_display);
    for (int pass = 0; pass < 2; ++pass) {
        const std::set<unsigned long> text = CellPixels(table, 1, 1);
        EXPECT_FALSE(text.count(red)) << pass;
        EXPECT_TRUE(text.count(t.foreground)) << pass;
        for (unsigned long p : text) EXPECT_TRUE(p == t.foreground || p == t.background) << pass;
        EXPECT_TRUE(CellPixels(table, 2, 1).count(t.foreground)) << pass;
        EXPECT_TRUE(CellPixels(table, 3, 1).count(t.foreground)) << pass;
        TableClearAndRefresh(table);
        XSync(display, False);
    }
}

// A 12 by 20 table with headers and grid, left texts running on over empty
// cells (one up to the next text, cut with its diamond), a right-aligned
// text cut at the left with its diamond, centred ones, a fill row of dashes
// and solid edges around a cell.
TEST_F(TableWindowTest, AFilledTableForAPersonToLookAt) {
    app.max_columns = 12;
    app.max_rows = 20;
    Create(200, 200);
    // Columns of 7 characters (5 for the header column) and rows of one,
    // as the editors size them, in a table that 12 columns and 20 rows fill.
    app.column_width = static_cast<int>(TableConvertUnits(table, 1, 0, 7, True, nullptr));
    app.first_column_width = static_cast<int>(TableConvertUnits(table, 1, 0, 5, True, nullptr));
    app.row_height = static_cast<int>(TableConvertUnits(table, 1, 0, 1, False, nullptr));
    const TablePart &t = Part(table);
    const int width = app.first_column_width + 11 * app.column_width - 10 + t.vertical_bar->core.width;
    const int height = 20 * app.row_height - 6 + t.horizontal_bar->core.height;
    // The region follows at the first exposure, which asks for the rest.
    XtVaSetValues(table, XmNwidth, width, XmNheight, height, nullptr);
    Realize();
    int columns = 0, rows = 0;
    TableGetSize(table, &columns, &rows);
    EXPECT_EQ(columns, 12);
    EXPECT_EQ(rows, 20);
    auto put = [this](int c, int r, const char *text, int align, int confine = TABLE_RUN_ON, bool fill = false,
                      int edges = 0) {
        EXPECT_TRUE(TablePutCell(table, c, r, text, align, confine, fill, edges, nullptr, TABLE_FOREGROUND,
                                 TABLE_BACKGROUND))
            << c << "," << r;
    };
    for (int c = 3; c <= 6; ++c) put(c, 4, "", TABLE_ALIGN_LEFT);
    put(2, 4, "A left text running on", TABLE_ALIGN_LEFT);
    put(3, 17, "", TABLE_ALIGN_LEFT);
    put(2, 17, "runs on up to the next text", TABLE_ALIGN_LEFT);
    put(7, 7, "1234567890123456", TABLE_ALIGN_RIGHT);
    put(4, 9, "centred", TABLE_ALIGN_CENTRE);
    put(5, 10, "A centred text too long", TABLE_ALIGN_CENTRE);
    for (int c = 1; c <= 11; ++c) put(c, 12, c == 1 ? "-" : "", TABLE_ALIGN_LEFT, TABLE_RUN_ON, true);
    put(2, 14, "confined and cut", TABLE_ALIGN_LEFT, TABLE_CONFINE);
    put(8, 16, "edged", TABLE_ALIGN_CENTRE, TABLE_RUN_ON, false,
        TABLE_EDGE_TOP | TABLE_EDGE_BOTTOM | TABLE_EDGE_LEFT | TABLE_EDGE_RIGHT);
    mxtest::Snap(table, "pltable_filled_12x20");
}

}  // namespace

namespace {

// Every change draws only what it changed, into the pixmap and the window:
// after each one the window shows what a full repaint shows.
class TableIncremental : public TableWindowTest {
  protected:
    std::vector<unsigned long> Window() {
        XSync(display, False);
        mxtest::PumpPending();
        const TablePart &t = Part(table);
        return pltest::Pixels(display, XtWindow(table), 0, 0, t.work_width, t.work_height);
    }
    // The window as drawn step by step against the window repainted whole.
    void ExpectAsRepainted(const std::string &step) {
        const std::vector<unsigned long> drawn = Window();
        TableClearAndRefresh(table);
        const std::vector<unsigned long> repainted = Window();
        ASSERT_EQ(drawn.size(), repainted.size());
        std::size_t differ = 0;
        const int width = Part(table).work_width;
        int left = width, top = 1 << 20, right = -1, bottom = -1;
        for (std::size_t i = 0; i < drawn.size(); ++i)
            if (drawn[i] != repainted[i]) {
                ++differ;
                const int x = static_cast<int>(i) % width, y = static_cast<int>(i) / width;
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
        EXPECT_EQ(differ, 0u) << step << ": within (" << left << ", " << top << ") to (" << right << ", " << bottom
                              << ")";
        if (differ) mxtest::Snap(table, "pltable_incremental_" + std::to_string(++failed));   // repainted
    }
    void Put(int c, int r, const char *text, int align, int confine = TABLE_RUN_ON, bool fill = false,
             int edges = 0) {
        ASSERT_TRUE(TablePutCell(table, c, r, text, align, confine, fill, edges, nullptr, TABLE_FOREGROUND,
                                 TABLE_BACKGROUND));
    }
    int failed = 0;
};

TEST_F(TableIncremental, EveryChangeLeavesTheWindowAsARepaintDrawsIt) {
    Show(520, 320);
    ExpectAsRepainted("shown");
    Put(3, 2, "", TABLE_ALIGN_LEFT);
    Put(4, 2, "", TABLE_ALIGN_LEFT);
    Put(2, 2, "a left text running on and on", TABLE_ALIGN_LEFT);
    ExpectAsRepainted("run-on text");
    Put(4, 2, "stop", TABLE_ALIGN_LEFT);
    ExpectAsRepainted("a text where it ran on");
    Put(4, 2, "", TABLE_ALIGN_LEFT);
    ExpectAsRepainted("that text taken away");
    Put(3, 3, "a right text much too long", TABLE_ALIGN_RIGHT);
    Put(2, 4, "boxed", TABLE_ALIGN_CENTRE, TABLE_RUN_ON, false,
        TABLE_EDGE_TOP | TABLE_EDGE_BOTTOM | TABLE_EDGE_LEFT | TABLE_EDGE_RIGHT);
    ExpectAsRepainted("a cut right text and a box");
    Put(2, 4, "open", TABLE_ALIGN_CENTRE, TABLE_RUN_ON, false, TABLE_EDGE_TOP);
    ExpectAsRepainted("edges cleared");
    for (int c = 2; c <= 5; ++c) Put(c, 5, c == 2 ? "=" : "", TABLE_ALIGN_LEFT, TABLE_RUN_ON, true);
    ExpectAsRepainted("fill");
    ASSERT_TRUE(TableDeleteColumn(table, 3));
    ExpectAsRepainted("column deleted");
    ASSERT_TRUE(TableInsertColumn(table, 2, 40));
    ExpectAsRepainted("column inserted");
    ASSERT_TRUE(TableDeleteRow(table, 2));
    ExpectAsRepainted("row deleted");
    ASSERT_TRUE(TableInsertRow(table, 1, 30));
    ExpectAsRepainted("row inserted");
    const int widths[] = {1, 90, 3, 0};
    ASSERT_TRUE(TableSetColumnWidth(table, widths, 2));
    ExpectAsRepainted("widths set");
    const int heights[] = {2, 12};
    ASSERT_TRUE(TableSetRowHeight(table, heights, 1));
    ExpectAsRepainted("height set");
    const int hidden[] = {3, 0, 5, 0};
    ASSERT_TRUE(TableSetRowHeight(table, hidden, 2));
    ExpectAsRepainted("rows hidden");
    const int shown[] = {3, 24, 5, 20};
    ASSERT_TRUE(TableSetRowHeight(table, shown, 2));
    ExpectAsRepainted("rows shown again");
    int last = 0;
    TableGetSize(table, &last, nullptr);
    app.max_columns = last - 1;   // the application has no more columns to give
    ASSERT_TRUE(TableDeleteColumn(table, last - 1));
    ExpectAsRepainted("last column deleted");
    ASSERT_TRUE(TableDeleteColumn(table, 1));
    ExpectAsRepainted("first data column deleted");
    app.max_columns = 1000;

    // Cells put while drawing is suspended show once it resumes, with
    // nothing left of what they held before.
    int columns = 0, rows = 0;
    TableGetSize(table, &columns, &rows);
    ASSERT_TRUE(TableEnablePutCell(table, False, 0, 0, 0));
    const std::vector<unsigned long> before = Window();
    for (int r = 1; r < rows; ++r)
        for (int c = 1; c < columns; ++c) TablePutCell(table, c, r, "x", TABLE_ALIGN_LEFT, TABLE_RUN_ON, False, 0,
                                                       nullptr, TABLE_FOREGROUND, TABLE_BACKGROUND);
    EXPECT_EQ(Window(), before);
    ASSERT_TRUE(TableEnablePutCell(table, True, 1, 1, rows - 1));
    ExpectAsRepainted("resumed");
    ASSERT_TRUE(TableReset(table, TABLE_BUT_HEADER_COLUMN, 0, 0));
    ExpectAsRepainted("reset but the header column");
}

}  // namespace

namespace {

// The active cell as the selection's calls set it: the old frame off, the
// indexes, frame and record of the new one.
void MakeActive(Widget table, int column, int row) {
    TablePart &t = Part(table);
    TableDrawActiveCell(table);
    const TableColumn *c = TableColumnNode(t, column);
    const TableRow *r = TableRowNode(t, row);
    t.active_column = static_cast<short>(column);
    t.active_row = static_cast<short>(row);
    t.active_x = static_cast<short>(TableLeftOf(c) + 1);
    t.active_y = static_cast<short>(TableTopOf(r) + 1);
    t.active_width = static_cast<short>(c->width - 2);
    t.active_height = static_cast<short>(r->height - 2);
    t.active_cell = TableFindCell(t, column, row);
    TableDrawActiveCell(table);
}

TEST_F(TableIncremental, TheActiveCellFollowsInsertionsAndDeletions) {
    Show(520, 320);
    const TablePart &t = Part(table);
    MakeActive(table, 3, 2);
    ExpectAsRepainted("framed");
    Put(3, 2, "edited", TABLE_ALIGN_LEFT);
    ExpectAsRepainted("a text put into the active cell");

    ASSERT_TRUE(TableInsertColumn(table, 1, 40));
    EXPECT_EQ(t.active_column, 4);
    EXPECT_EQ(t.active_x, TableLeftOf(TableColumnNode(t, 4)) + 1);
    EXPECT_EQ(t.active_cell, TableFindCell(t, 4, 2));
    ExpectAsRepainted("a column inserted before it");

    // Deleting the active column keeps its index: the cell that takes its
    // place is the active one.
    ASSERT_TRUE(TableDeleteColumn(table, 4));
    EXPECT_EQ(t.active_column, 4);
    EXPECT_EQ(t.active_cell, TableFindCell(t, 4, 2));
    ExpectAsRepainted("the active column deleted");

    // Deleting the first data column while it is active moves the index
    // onto the header column, without a frame.
    MakeActive(table, 1, 3);
    ASSERT_TRUE(TableDeleteColumn(table, 1));
    EXPECT_EQ(t.active_column, 0);
    EXPECT_EQ(t.active_width, 0);
    ExpectAsRepainted("the first data column deleted");

    // Deleting the active row drops the active cell to row 0, column 0.
    MakeActive(table, 2, 3);
    ExpectAsRepainted("framed again");
    ASSERT_TRUE(TableDeleteRow(table, 3));
    EXPECT_EQ(t.active_row, 0);
    EXPECT_EQ(t.active_column, 0);
    EXPECT_EQ(t.active_width, 0);
    EXPECT_EQ(t.active_cell, nullptr);
}

}  // namespace
