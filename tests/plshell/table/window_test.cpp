// The Table widget under Xvfb: it asks the application for columns and
// rows until it is full, refuses to append beyond its region, keeps cell
// texts and attributes, reports presses, keys, the scroll bars' arrows and
// dragged borders, and reconciles its region at the first exposure.
#include <gtest/gtest.h>

#include <Mrm/MrmPublic.h>
#include <Xm/ScrollBar.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "table_fixture.h"

namespace {

using pltest::CellMiddle;
using pltest::CellText;
using pltest::Click;
using pltest::Part;
using pltest::PointerAt;
using pltest::TableWindowTest;

// The right edge of the last column and the bottom edge of the last row.
int LastRight(Widget w) {
    // The lookup takes the last index, columns - 1, so the table must already have a column; an
    // empty table would ask for column -1.
    int columns = 0;
    TableGetSize(w, &columns, nullptr);
    return TableColumnNode(Part(w), columns - 1)->right;
}
int LastBottom(Widget w) {
    int rows = 0;
    TableGetSize(w, nullptr, &rows);
    return TableRowNode(Part(w), rows - 1)->bottom;
}

// The requests start while the table is being shown, and the fixture's application answers each
// one with a column 60 pixels wide or a row 20 pixels high. The checks below are on the finished
// state and on the recorded calls.
TEST_F(TableWindowTest, AsksForColumnsAndRowsUntilFullAndTheApplicationFillsThem) {
    Show(400, 300);
    const TablePart &t = Part(table);
    int columns = 0, rows = 0;
    TableGetSize(table, &columns, &rows);
    // Full: the last column and row reach the region's edge, the ones
    // before them do not.
    EXPECT_GE(LastRight(table), t.work_width);
    // Only the last column may cross the edge. If the one before it already did, one request too
    // many was made.
    EXPECT_LT(TableColumnNode(t, columns - 2)->right, t.work_width);
    EXPECT_GE(LastBottom(table), t.work_height);
    EXPECT_LT(TableRowNode(t, rows - 2)->bottom, t.work_height);
    // The free width is the region's width less the right edge of the last column, so a column
    // that runs past the edge makes it negative.
    EXPECT_LE(t.free_width, 0);
    EXPECT_LE(t.free_height, 0);
    // This rounds the division up. A region 360 pixels wide takes 419 / 60 = 6 columns, and one of
    // 361 takes 420 / 60 = 7, the last mostly outside. Rows do the same with 20.
    EXPECT_EQ(columns, (t.work_width + 59) / 60);
    EXPECT_EQ(rows, (t.work_height + 19) / 20);

    // One request per column and row, each with the last index so far, on a
    // synthetic MapNotify event.
    const std::vector<pltest::Call> wanted_columns = app.Of(TABLE_WANT_COLUMNS);
    // A wrong count must stop the test here, because the loop below indexes the recorded calls up
    // to the column count.
    ASSERT_EQ(static_cast<int>(wanted_columns.size()), columns);
    for (int i = 0; i < columns; ++i) {
        // The first request comes with -1, as there is no column yet; the one that leads to column
        // 3 comes with 2.
        EXPECT_EQ(wanted_columns[i].column, i - 1);
        EXPECT_EQ(wanted_columns[i].event_type, MapNotify);
        EXPECT_TRUE(wanted_columns[i].synthetic);
    }
    const std::vector<pltest::Call> wanted_rows = app.Of(TABLE_WANT_ROWS);
    ASSERT_EQ(static_cast<int>(wanted_rows.size()), rows);
    // The struct's column field carries the last row index in a row request. The final request was
    // made when there were rows - 1 rows, so it shows rows - 2.
    EXPECT_EQ(wanted_rows.front().column, -1);
    EXPECT_EQ(wanted_rows.back().column, rows - 2);

    for (int c = 0; c < columns; ++c)
        for (int r = 0; r < rows; ++r) {
            std::string text;
            ASSERT_TRUE(TableGetCellText(table, c, r, &text));
            EXPECT_EQ(text, CellText(c, r)) << c << "," << r;
        }
}

// With 7 columns, 0 to 6, inserting at 1 moves the old 1 to 2 and the old 5 to 6, and the old 6
// drops out. The count therefore stays the same although a column was added.
TEST_F(TableWindowTest, AppendingIsRefusedWhenFullWhileInsertingPushesTheLastOut) {
    Show(400, 300);
    int columns = 0;
    TableGetSize(table, &columns, nullptr);
    // This text is kept before anything moves, to recognise the column when it turns up in the
    // last place.
    std::string last_but_one;
    ASSERT_TRUE(TableGetCellText(table, columns - 2, 0, &last_but_one));
    // The requests made while the table was filled are dropped, so that those found later come
    // from the insertion or the deletion.
    app.Clear();

    // An index equal to the count would append, and one above it would leave a gap. Both return
    // False in a full table and leave the count alone.
    EXPECT_FALSE(TableInsertColumn(table, columns, 60));
    EXPECT_FALSE(TableInsertColumn(table, columns + 1, 60));
    int now = 0;
    TableGetSize(table, &now, nullptr);
    EXPECT_EQ(now, columns);

    ASSERT_TRUE(TableInsertColumn(table, 1, 60));
    TableGetSize(table, &now, nullptr);
    EXPECT_EQ(now, columns);   // the last column went out of the region
    std::string text;
    ASSERT_TRUE(TableGetCellText(table, columns - 1, 0, &text));
    EXPECT_EQ(text, last_but_one);
    ASSERT_TRUE(TableGetCellText(table, 1, 0, &text));
    // The inserted column starts with empty cells; the application is not asked for their texts as
    // part of the insertion.
    EXPECT_EQ(text, "");
    ASSERT_TRUE(TableGetCellText(table, 2, 0, &text));
    EXPECT_EQ(text, "C1");
    EXPECT_LE(Part(table).free_width, 0);
    // The insertion leaves no room at the right, so there is nothing to ask the application for.
    EXPECT_TRUE(app.Of(TABLE_WANT_COLUMNS).empty());

    // Deleting a column leaves room, which the application is asked to fill.
    ASSERT_TRUE(TableDeleteColumn(table, 1));
    const std::vector<pltest::Call> asked = app.Of(TABLE_WANT_COLUMNS);
    ASSERT_EQ(asked.size(), 1u);
    // After the deletion columns - 1 columns are left, whose last index is columns - 2. The
    // request is answered within the call, so the count is back to its old value when it returns.
    EXPECT_EQ(asked[0].column, columns - 2);
    TableGetSize(table, &now, nullptr);
    EXPECT_EQ(now, columns);
    ASSERT_TRUE(TableGetCellText(table, 1, 0, &text));
    EXPECT_EQ(text, "C1");
    // Valid indexes end at columns - 1, so the count itself names no column to delete.
    EXPECT_FALSE(TableDeleteColumn(table, columns));
    mxtest::PumpPending();
}

TEST_F(TableWindowTest, CellsKeepTheirTextsAndAttributes) {
    Show(400, 300);
    // Any length; a caller's buffer is never overrun.
    const std::string long_text(3000, 'x');
    // The null font asks for the default of the cell's row, which for row 2 is the table's plain
    // font, as checked below.
    ASSERT_TRUE(TablePutCell(table, 2, 2, long_text.c_str(), TABLE_ALIGN_RIGHT, TABLE_CONFINE, True,
                             TABLE_EDGE_TOP | TABLE_EDGE_RIGHT, nullptr, TABLE_FOREGROUND, TABLE_BACKGROUND));
    std::string text;
    ASSERT_TRUE(TableGetCellText(table, 2, 2, &text));
    EXPECT_EQ(text, long_text);
    char buffer[16];
    // The marks show how far the table writes. The buffer has 16 bytes but the call is told 8, so
    // bytes 0 to 6 take text, byte 7 the terminator, and byte 8 must still be a mark.
    std::memset(buffer, '#', sizeof buffer);
    int length = 0, horizontal = 0, confine = 0, edges = 0;
    unsigned char fill = 0;
    XFontStruct *font = nullptr;
    Pixel fg = 0, bg = 0;
    ASSERT_TRUE(TableGetCell(table, 2, 2, buffer, 8, &length, &horizontal, &confine, &fill, &edges, &font, &fg, &bg));
    EXPECT_STREQ(buffer, "xxxxxxx");
    EXPECT_EQ(buffer[8], '#');
    // The length is that of the stored text, not of the part that fitted, so a caller can see that
    // its copy was cut short.
    EXPECT_EQ(length, 3000);
    EXPECT_EQ(horizontal, TABLE_ALIGN_RIGHT);
    EXPECT_EQ(confine, TABLE_CONFINE);
    EXPECT_EQ(fill, 1);
    EXPECT_EQ(edges, TABLE_EDGE_TOP | TABLE_EDGE_RIGHT);
    EXPECT_EQ(font, Part(table).font);
    EXPECT_EQ(fg, TABLE_FOREGROUND);
    EXPECT_EQ(bg, TABLE_BACKGROUND);

    // An empty text is no text; code 0 is left-aligned; any other confine
    // code lets the text run on; header cells get the bold font.
    ASSERT_TRUE(TablePutCell(table, 2, 2, "", 0, 0, False, 0, nullptr, TABLE_FOREGROUND, TABLE_BACKGROUND));
    std::memset(buffer, '#', sizeof buffer);
    ASSERT_TRUE(TableGetCell(table, 2, 2, buffer, sizeof buffer, &length, &horizontal, &confine, &fill, &edges,
                             nullptr, nullptr, nullptr));
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(length, 0);
    EXPECT_EQ(horizontal, TABLE_ALIGN_LEFT);
    EXPECT_EQ(confine, TABLE_RUN_ON);
    EXPECT_EQ(edges, 0);
    // A null pointer leaves out that result, and a null buffer goes with size 0. Here just the
    // length and the font are asked for, in header row 0.
    ASSERT_TRUE(TableGetCell(table, 2, 0, nullptr, 0, &length, nullptr, nullptr, nullptr, nullptr, &font, nullptr,
                             nullptr));
    EXPECT_EQ(font, Part(table).bold_font);
    // A font given by the caller wins over the row's default: row 3 would otherwise get the plain
    // font.
    ASSERT_TRUE(TablePutCell(table, 3, 3, "own", TABLE_ALIGN_CENTRE, TABLE_RUN_ON, False, 0, Part(table).bold_font,
                             TABLE_FOREGROUND, TABLE_BACKGROUND));
    ASSERT_TRUE(TableGetCell(table, 3, 3, nullptr, 0, nullptr, &horizontal, nullptr, nullptr, nullptr, &font,
                             nullptr, nullptr));
    EXPECT_EQ(horizontal, TABLE_ALIGN_CENTRE);
    EXPECT_EQ(font, Part(table).bold_font);

    // A hidden column has no cells: nothing is stored or read there, until
    // it has a width again (its cells then are new and empty).
    const int hide[] = {2, 0};
    ASSERT_TRUE(TableSetColumnWidth(table, hide, 1));
    EXPECT_FALSE(TablePutCell(table, 2, 1, "hidden", 0, 0, False, 0, nullptr, TABLE_FOREGROUND, TABLE_BACKGROUND));
    EXPECT_FALSE(TableGetCellText(table, 2, 1, &text));
    EXPECT_FALSE(TableGetCell(table, 2, 1, buffer, sizeof buffer, &length, nullptr, nullptr, nullptr, nullptr,
                              nullptr, nullptr, nullptr));
    // Hiding keeps the column in its place in the list, so column 3 is still found under index 3.
    ASSERT_TRUE(TableGetCellText(table, 3, 1, &text));
    EXPECT_EQ(text, CellText(3, 1));
    const int show[] = {2, 60};
    ASSERT_TRUE(TableSetColumnWidth(table, show, 1));
    ASSERT_TRUE(TableGetCellText(table, 2, 1, &text));
    // The application's text for this cell went with the hiding; showing the column again does not
    // bring it back.
    EXPECT_EQ(text, "");
    ASSERT_TRUE(TableGetCellText(table, 3, 1, &text));
    EXPECT_EQ(text, CellText(3, 1));

    // Beyond the lists.
    int columns = 0, rows = 0;
    TableGetSize(table, &columns, &rows);
    // Indexes run from 0 to one less than the count, so the counts themselves and -1 are the
    // nearest values that must be refused.
    EXPECT_FALSE(TablePutCell(table, columns, 1, "x", 0, 0, False, 0, nullptr, TABLE_FOREGROUND, TABLE_BACKGROUND));
    EXPECT_FALSE(TablePutCell(table, 1, rows, "x", 0, 0, False, 0, nullptr, TABLE_FOREGROUND, TABLE_BACKGROUND));
    EXPECT_FALSE(TablePutCell(table, -1, 1, "x", 0, 0, False, 0, nullptr, TABLE_FOREGROUND, TABLE_BACKGROUND));
}

TEST_F(TableWindowTest, ButtonPressesGiveTheReasonOfTheirModifierWithTheCell) {
    Show(400, 300);
    int x = 0, y = 0;
    // The point is kept in x and y because the reports must give back these same coordinates along
    // with the cell.
    CellMiddle(table, 2, 3, &x, &y);
    PointerAt(table, x, y);
    struct Case {
        unsigned button;
        unsigned modifiers;
        int press;
        int release;
    };
    // A press code is the button's base, 30, 40 or 49, plus 1 for Control, 2 for Shift or 3 for
    // Mod1, plus 4 with Lock. Button 3 with Shift and Lock gives 49 + 2 + 4 = 55. The release code
    // depends on the button alone.
    const Case cases[] = {
        {1, 0, 30, 39},
        {1, ControlMask, 31, 39},
        {1, ShiftMask, 32, 39},
        {1, Mod1Mask, 33, 39},
        {1, LockMask, 34, 39},
        {1, ControlMask | LockMask, 35, 39},
        {1, ShiftMask | LockMask, 36, 39},
        {1, Mod1Mask | LockMask, 37, 39},
        {2, 0, 40, 48},
        {2, ShiftMask, 42, 48},
        {2, Mod1Mask | LockMask, 47, 48},
        {3, 0, 49, 57},
        {3, ControlMask, 50, 57},
        {3, ShiftMask | LockMask, 55, 57},
    };
    // The modifier keys themselves are key presses in the table (66).
    auto buttons = [this] {
        // The list is built anew at every call, so the waits below see reports that arrived since
        // the last look.
        std::vector<pltest::Call> out;
        for (const pltest::Call &c : app.calls)
            if (c.reason != TABLE_KEY) out.push_back(c);
        return out;
    };
    for (const Case &c : cases) {
        app.Clear();
        Click(c.button, c.modifiers);
        // Waiting on the unfiltered calls would end too early, since pressing a modifier key
        // already records one. Two button reports mean that both press and release have come.
        ASSERT_TRUE(mxtest::PumpUntil([&] { return buttons().size() >= 2; }, 5000))
            << "button " << c.button << " modifiers " << c.modifiers;
        const std::vector<pltest::Call> seen = buttons();
        EXPECT_EQ(seen[0].reason, c.press) << c.button << " " << c.modifiers;
        EXPECT_EQ(seen[0].column, 2);
        EXPECT_EQ(seen[0].row, 3);
        EXPECT_EQ(seen[0].x, x);
        EXPECT_EQ(seen[0].y, y);
        EXPECT_EQ(seen[0].event_type, ButtonPress);
        EXPECT_EQ(seen[1].reason, c.release);
        EXPECT_EQ(seen[1].event_type, ButtonRelease);
    }

    // Shift and Control together are no press reason; the release still is.
    app.Clear();
    Click(1, ShiftMask | ControlMask);
    ASSERT_TRUE(mxtest::PumpUntil([&] { return !buttons().empty(); }, 5000));
    // A press report that came late would be missed by the wait above. The round trip to the
    // server and another pump bring in what is still under way before the count is checked.
    XSync(display, False);
    mxtest::PumpPending();
    ASSERT_EQ(buttons().size(), 1u);
    EXPECT_EQ(buttons()[0].reason, TABLE_B1_RELEASE);

    // Button 1 with Mod5 is a help click, reported on release to helpCallback.
    app.Clear();
    Click(1, Mod5Mask);
    ASSERT_TRUE(mxtest::PumpUntil([&] { return !app.help.empty(); }, 5000));
    EXPECT_TRUE(buttons().empty());
    EXPECT_EQ(app.help[0].reason, TABLE_HELP);
    EXPECT_EQ(app.help[0].column, TABLE_HELP_CELL);
    // In a cell's help report the column field says what kind of place was clicked, so the row
    // field holds the cell's column, here 2.
    EXPECT_EQ(app.help[0].row, 2);
    EXPECT_EQ(app.help[0].x, 0);   // the cell's row is in x_root, not kept here

    // A press in the corner beside the two bars, and its release, say nothing;
    // the next release elsewhere says 39 as usual.
    app.Clear();
    // Two pixels in from the lower right corner of the whole table lies outside both the region
    // and the bars.
    PointerAt(table, table->core.width - 2, table->core.height - 2);
    Click(3);
    Click(1);
    CellMiddle(table, 1, 1, &x, &y);
    PointerAt(table, x, y);
    Click(1);
    ASSERT_TRUE(mxtest::PumpUntil([&] { return app.calls.size() >= 2; }, 5000));
    // The first recorded call must be the press in cell (1, 1). Had either corner click been
    // reported, its call would stand here instead.
    EXPECT_EQ(app.calls[0].reason, TABLE_B1_PRESS);
    EXPECT_EQ(app.calls[1].reason, TABLE_B1_RELEASE);
}

TEST_F(TableWindowTest, AKeyPressIsReported) {
    Show(400, 300);
    int x = 0, y = 0;
    CellMiddle(table, 1, 1, &x, &y);
    PointerAt(table, x, y);
    // Key events go to the widget with the keyboard focus, so the work area needs it before the
    // key is tapped.
    XmProcessTraversal(Part(table).work_area, XmTRAVERSE_CURRENT);
    mxtest::PumpPending();
    app.Clear();
    pltest::TapKey("a");
    ASSERT_TRUE(mxtest::PumpUntil([&] { return !app.Of(TABLE_KEY).empty(); }, 5000));
    const pltest::Call key = app.Of(TABLE_KEY)[0];
    EXPECT_EQ(key.event_type, KeyPress);
    // A key report names no cell: both fields are 0 although the pointer is over cell (1, 1).
    EXPECT_EQ(key.column, 0);
    EXPECT_EQ(key.row, 0);
}

TEST_F(TableWindowTest, TheScrollBarsArrowsGiveTheirReasons) {
    Show(400, 300);
    // The numbers are value, minimum, maximum, slider size, increment and page. The increment of 0
    // is given on purpose, to be read back as 1 below.
    EXPECT_TRUE(TableScrollBarSetSlider(table, TABLE_VERTICAL_BAR, 50, 0, 100, 10, 0, 5));
    EXPECT_TRUE(TableScrollBarSetSlider(table, TABLE_HORIZONTAL_BAR, 50, 0, 100, 10, 1, 5));
    // Neither 202 nor 199 below is the number of a bar, and both calls say so by returning False.
    EXPECT_FALSE(TableScrollBarSetSlider(table, 202, 50, 0, 100, 10, 1, 5));
    int value = 0, minimum = 0, maximum = 0, size = 0, increment = 0, page = 0;
    ASSERT_TRUE(TableScrollBarGetSlider(table, TABLE_VERTICAL_BAR, &value, &minimum, &maximum, &size, &increment,
                                        &page));
    EXPECT_EQ(value, 50);
    EXPECT_EQ(maximum, 100);
    EXPECT_EQ(size, 10);
    EXPECT_EQ(increment, 1);   // below 1 is set as 1
    EXPECT_EQ(page, 5);
    EXPECT_FALSE(TableScrollBarGetSlider(table, 199, &value, nullptr, nullptr, nullptr, nullptr, nullptr));

    const TablePart &t = Part(table);
    Widget v = t.vertical_bar, h = t.horizontal_bar;
    struct Case {
        Widget bar;
        int x, y;
        int reason;
        int value;
    };
    // The points lie 3 pixels from an end of the bar, on its arrow, and halfway across it. The
    // order matters for the values: each bar starts at 50, its first arrow takes it to 49 and its
    // second back to 50.
    const Case cases[] = {
        {v, v->core.width / 2, 3, TABLE_V_DECREMENT, 49},
        {v, v->core.width / 2, v->core.height - 3, TABLE_V_INCREMENT, 50},
        {h, 3, h->core.height / 2, TABLE_H_DECREMENT, 49},
        {h, h->core.width - 3, h->core.height / 2, TABLE_H_INCREMENT, 50},
    };
    for (const Case &c : cases) {
        app.Clear();
        PointerAt(c.bar, c.x, c.y);
        Click(1);
        ASSERT_TRUE(mxtest::PumpUntil([&] { return !app.calls.empty(); }, 5000)) << c.reason;
        EXPECT_EQ(app.calls[0].reason, c.reason);
        // For a scroll bar's report the column field carries the slider's new value, after the
        // step.
        EXPECT_EQ(app.calls[0].column, c.value);
    }
}

TEST_F(TableWindowTest, DraggingAColumnBorderEndsWithItsNewWidth) {
    // This plays the application's part: the report brings the column in its column field and the
    // new width in its row field, and the handler passes them on as a pair.
    app.also = [](Widget w, TableCallbackStruct *cb) {
        if (cb->reason == TABLE_COLUMN_DRAGGED) {
            const int pair[] = {cb->column, cb->row};
            TableSetColumnWidth(w, pair, 1);
        }
    };
    Show(400, 300);
    const TablePart &t = Part(table);
    const TableColumn *c1 = TableColumnNode(t, 1);
    const int border = c1->right;
    int x = 0, y = 0;
    CellMiddle(table, 1, 0, &x, &y);
    // The pointer starts inside the cell so that the next step is a real motion up to the border.
    // The drag state is entered by that motion, before any button is down.
    PointerAt(table, x, y);
    PointerAt(table, border + 1, y);
    ASSERT_TRUE(mxtest::PumpUntil([&] { return t.state.column_drag; }, 5000));
    EXPECT_EQ(t.drag_column, c1);
    pltest::ButtonDown(1);
    // The movement down, by 30 and then 40 pixels, must not count for a column border.
    PointerAt(table, border + 10, y + 30);
    PointerAt(table, border + 25, y + 40);
    pltest::ButtonUp(1);
    ASSERT_TRUE(mxtest::PumpUntil([&] { return !app.Of(TABLE_COLUMN_DRAGGED).empty(); }, 5000));
    const pltest::Call drag = app.Of(TABLE_COLUMN_DRAGGED)[0];
    EXPECT_EQ(drag.column, 1);
    // The width is the final pointer position less the column's left edge. Column 1 began 60
    // pixels left of its border and the button went up 25 right of it, so it is 85, even though
    // the press was at border + 1.
    EXPECT_EQ(drag.row, 60 + 25);
    // The press and release that drag a border belong to the drag and must not reach the
    // application as clicks on a cell.
    EXPECT_TRUE(app.Of(TABLE_B1_PRESS).empty());
    EXPECT_TRUE(app.Of(TABLE_B1_RELEASE).empty());
    int width = 0;
    ASSERT_TRUE(TableGetColumnWidth(table, 1, &width));
    EXPECT_EQ(width, 85);
    EXPECT_FALSE(t.state.column_drag);

    // Dragged beyond the region the width ends at its edge; dragged left of
    // the column it is 0.
    app.Clear();
    // The border is read only now because widening column 1 by 25 has moved column 2 to the right.
    const int border2 = TableColumnNode(t, 2)->right;
    PointerAt(table, border2 - 8, y);
    // This time the pointer comes from inside the column and stops a pixel short of the border,
    // which takes hold of it as well as a pixel beyond did.
    PointerAt(table, border2 - 1, y);
    ASSERT_TRUE(mxtest::PumpUntil([&] { return t.state.column_drag; }, 5000));
    pltest::ButtonDown(1);
    PointerAt(table, t.work_width + 40, y);
    pltest::ButtonUp(1);
    ASSERT_TRUE(mxtest::PumpUntil([&] { return !app.Of(TABLE_COLUMN_DRAGGED).empty(); }, 5000));
    EXPECT_EQ(app.Of(TABLE_COLUMN_DRAGGED)[0].column, 2);
    // The pointer ended 40 pixels past the region, but the width is counted to the region's edge.
    // With the column's left edge at 145 in a region of 370, it would be 225.
    EXPECT_EQ(app.Of(TABLE_COLUMN_DRAGGED)[0].row, t.work_width - TableLeftOf(TableColumnNode(t, 2)));

    // Away from a border the pointer shape goes back.
    CellMiddle(table, 1, 0, &x, &y);
    PointerAt(table, x, y);
    ASSERT_TRUE(mxtest::PumpUntil([&] { return !t.state.column_drag; }, 5000));

    // A row border in the header column ends with 137 and the row's height.
    app.Clear();
    // Rows work the same way with bottom edges: the pointer enters from the middle of the header
    // cell and stops one pixel above the border.
    const int bottom = TableRowNode(t, 2)->bottom;
    CellMiddle(table, 0, 2, &x, &y);
    PointerAt(table, x, y);
    PointerAt(table, x, bottom - 1);
    ASSERT_TRUE(mxtest::PumpUntil([&] { return t.state.row_drag; }, 5000));
    EXPECT_EQ(t.drag_row, TableRowNode(t, 2));
    pltest::ButtonDown(1);
    PointerAt(table, x + 5, bottom + 4);
    PointerAt(table, x + 5, bottom + 11);
    pltest::ButtonUp(1);
    ASSERT_TRUE(mxtest::PumpUntil([&] { return !app.Of(TABLE_ROW_DRAGGED).empty(); }, 5000));
    EXPECT_EQ(app.Of(TABLE_ROW_DRAGGED)[0].column, 2);
    // Here the column field holds the row's index and the row field its new height: 20 pixels plus
    // the 11 the pointer went below the border. The handler above acts on column reports alone.
    EXPECT_EQ(app.Of(TABLE_ROW_DRAGGED)[0].row, 20 + 11);
    EXPECT_FALSE(t.state.row_drag);
}

TEST_F(TableWindowTest, TheFirstExposeReconcilesTheFreeWidth) {
    // The table is created but not yet realized, because the first column's width must be set from
    // the provisional region before any request is answered.
    Create(300, 200);
    // Columns that fill the provisional region exactly.
    const int provisional = Part(table).work_width;
    // Column 0 takes what the 60-pixel columns leave, and the 40 set aside keep it from becoming
    // too narrow. For 272 pixels, 232 / 60 gives 3 data columns and column 0 gets 272 - 180 = 92.
    const int data_columns = (provisional - 40) / 60;
    app.first_column_width = provisional - 60 * data_columns;
    Realize();
    const TablePart &t = Part(table);
    EXPECT_EQ(t.work_width, provisional + 2);   // the vertical bar's 2 pixels come back
    const std::vector<pltest::Call> asked = app.Of(TABLE_WANT_COLUMNS);
    // One request for each column, the last one after the region grew at the
    // first exposure (it found 2 pixels of room), and the region's change.
    ASSERT_EQ(static_cast<int>(asked.size()), data_columns + 2);
    EXPECT_EQ(asked.back().column, data_columns);
    int columns = 0;
    TableGetSize(table, &columns, nullptr);
    EXPECT_EQ(columns, data_columns + 2);
    // The columns ended at the provisional edge, 2 pixels short of the new one. The extra 60-pixel
    // column uses up that room and runs 58 pixels past.
    EXPECT_EQ(t.free_width, 2 - 60);
    EXPECT_FALSE(app.Of(TABLE_RESIZED).empty());
    EXPECT_EQ(app.Of(TABLE_RESIZED)[0].event_type, Expose);
}

TEST_F(TableWindowTest, TheIndexWindowShowsWhileASliderIsDragged) {
    Show(400, 300);
    const TablePart &t = Part(table);
    EXPECT_FALSE(TableUpdateScrollIndex(table, 202, "7", nullptr, True, 0));
    EXPECT_FALSE(TableUpdateScrollIndex(table, TABLE_VERTICAL_BAR, "7", nullptr, False, 0));
    EXPECT_TRUE(TableUpdateScrollIndex(table, TABLE_VERTICAL_BAR, "Row 42", nullptr, True, 0));
    EXPECT_FALSE(XtIsManaged(t.vertical_index));   // no slider drag: nothing shown

    // The callback struct is made by hand and passed straight to the bar's callbacks, so a slider
    // drag to value 42 needs no pointer movement.
    XmScrollBarCallbackStruct drag{XmCR_DRAG, nullptr, 42, 0};
    XtCallCallbacks(t.vertical_bar, XmNdragCallback, &drag);
    EXPECT_TRUE(t.state.slider_drag);
    ASSERT_EQ(app.Of(TABLE_V_DRAG).size(), 1u);
    EXPECT_EQ(app.Of(TABLE_V_DRAG)[0].column, 42);
    // The same call returned True before the drag without showing anything. The difference now is
    // the slider_drag state set by the callback.
    EXPECT_TRUE(TableUpdateScrollIndex(table, TABLE_VERTICAL_BAR, "Row 42", nullptr, True, 0));
    EXPECT_TRUE(XtIsManaged(t.vertical_index));
    // Fit: the text's width and 10; beside the bar, 6 pixels from the region's edge.
    int text = 0;
    // The expected width is summed over the characters in the bold font, and below in the plain
    // one, to check that the flag of TableTextWidth selects the font.
    for (const char *p = "Row 42"; *p; ++p) text += GetTextWidth(t.bold_font, p);
    EXPECT_EQ(TableTextWidth(table, "Row 42", True), text) << "the header cells' font";
    int plain = 0;
    for (const char *p = "Row 42"; *p; ++p) plain += GetTextWidth(t.font, p);
    EXPECT_EQ(TableTextWidth(table, "Row 42", False), plain);
    EXPECT_EQ(t.vertical_index->core.width, text + 10);
    // The x position is that of the window's left edge. A text 40 pixels wide gives a window of
    // 50, which starts 56 pixels left of the region's edge and ends 6 before it.
    EXPECT_EQ(t.vertical_index->core.x, t.work_width - (text + 10) - 6);
    mxtest::Snap(table, "pltable_index_window");

    // The bars' help goes to the table's help callback.
    XmAnyCallbackStruct help{XmCR_HELP, nullptr};
    XtCallCallbacks(t.horizontal_bar, XmNhelpCallback, &help);
    ASSERT_EQ(app.help.size(), 1u);
    EXPECT_EQ(app.help[0].reason, TABLE_HELP);
    EXPECT_EQ(app.help[0].column, TABLE_HELP_HORIZONTAL_BAR);

    // The value-changed callback ends the drag: it clears both states, takes the index window down
    // and still passes one report to the application.
    XmScrollBarCallbackStruct done{XmCR_VALUE_CHANGED, nullptr, 42, 0};
    XtCallCallbacks(t.vertical_bar, XmNvalueChangedCallback, &done);
    EXPECT_FALSE(t.state.slider_drag);
    EXPECT_FALSE(t.state.index_shown);
    EXPECT_FALSE(XtIsManaged(t.vertical_index));
    EXPECT_EQ(app.Of(TABLE_V_VALUE_CHANGED).size(), 1u);

    // Shown again, and taken away without a slider change.
    TableSetSliderDrag(table, True);
    EXPECT_TRUE(TableUpdateScrollIndex(table, TABLE_VERTICAL_BAR, "Row 7", nullptr, True, 0));
    TableSetSliderDrag(table, False);
    EXPECT_TRUE(XtIsManaged(t.vertical_index));
    TableHideScrollIndex(table, TABLE_VERTICAL_BAR);
    EXPECT_FALSE(t.state.index_shown);
    EXPECT_FALSE(XtIsManaged(t.vertical_index));
}

TEST_F(TableWindowTest, ANewFontReachesEveryCellThatHadTheOldOne) {
    Show(400, 300);
    // This font is loaded by the test, apart from the table's own two, to tell a cell with a font
    // of its own from cells that follow the table.
    XFontStruct *own = XLoadQueryFont(display, "fixed");
    ASSERT_NE(own, nullptr);
    ASSERT_TRUE(TablePutCell(table, 1, 1, "own", 0, 0, False, 0, own, TABLE_FOREGROUND, TABLE_BACKGROUND));
    const std::string name = "-*-Times-Medium-R-Normal--*-140-*-*-P-*-ISO8859-1";
    XtVaSetValues(table, XmNfont, name.c_str(), nullptr);
    const TablePart &t = Part(table);
    EXPECT_STREQ(t.font_name, name.c_str());
    EXPECT_NE(t.font, t.bold_font);
    XFontStruct *font = nullptr;
    ASSERT_TRUE(TableGetCell(table, 2, 2, nullptr, 0, nullptr, nullptr, nullptr, nullptr, nullptr, &font, nullptr,
                             nullptr));
    // Cell (2, 2) had the old plain font and must now have the new one, and the header cell the
    // new bold one. Cell (1, 1) keeps the caller's font.
    EXPECT_EQ(font, t.font);
    ASSERT_TRUE(TableGetCell(table, 2, 0, nullptr, 0, nullptr, nullptr, nullptr, nullptr, nullptr, &font, nullptr,
                             nullptr));
    EXPECT_EQ(font, t.bold_font);
    ASSERT_TRUE(TableGetCell(table, 1, 1, nullptr, 0, nullptr, nullptr, nullptr, nullptr, nullptr, &font, nullptr,
                             nullptr));
    EXPECT_EQ(font, own);
    // A name that does not load falls back.
    XtVaSetValues(table, XmNfont, "-nobody-nosuchfont-medium-r-normal--*-120-*-*-*-*-iso8859-1", nullptr);
    EXPECT_STREQ(t.font_name, TABLE_FALLBACK_FONT);
    XtVaSetValues(table, TableNtableGridlines, False, nullptr);
    mxtest::PumpPending();
    // Cell (1, 1) still refers to the test's font, so the table is destroyed before the font is
    // freed. The shell is gone after this, hence the null pointer.
    XtDestroyWidget(shell);
    shell = nullptr;
    XFreeFont(display, own);
}

TEST_F(TableWindowTest, TheConvenienceCreatorAndMrmRegistration) {
    // Mrm has to be initialized before a widget class can be registered with it.
    MrmInitialize();
    EXPECT_EQ(TableRegisterClass(), MrmSUCCESS);
    shell = XtVaAppCreateShell("pltable", "PlTable", applicationShellWidgetClass, display, nullptr);
    // Xt reads a callback list up to an entry whose procedure is null, so the second record is
    // needed.
    XtCallbackRec activate[] = {{pltest::TableAppActivate, &app}, {nullptr, nullptr}};
    table = Table(shell, "plain", 250, 0, nullptr, False, False, False, False, True, True, True, activate, nullptr);
    ASSERT_NE(table, nullptr);
    const TablePart &t = Part(table);
    EXPECT_EQ(table->core.width, 250);
    // The height was given as 0 and comes out as 200, while the given width of 250 is kept.
    EXPECT_EQ(table->core.height, 200);
    EXPECT_EQ(t.vertical_bar, nullptr);
    EXPECT_EQ(t.horizontal_bar, nullptr);
    EXPECT_EQ(t.vertical_index, nullptr);
    EXPECT_EQ(t.work_width, 250);   // no bars: the whole table is the region
    // With no bars and no index window these calls have nothing to work on and return False.
    EXPECT_FALSE(TableScrollBarSetSlider(table, TABLE_VERTICAL_BAR, 1, 0, 10, 1, 1, 1));
    EXPECT_FALSE(TableUpdateScrollIndex(table, TABLE_HORIZONTAL_BAR, "1", nullptr, True, 0));
    XtManageChild(table);
    XtRealizeWidget(shell);
    // The lambda takes a local copy, since a member of the fixture cannot be captured by its own
    // name.
    Widget w = table;
    ASSERT_TRUE(mxtest::PumpUntil([w] { return Part(w).state.displayed; }));
    EXPECT_EQ(t.work_area->core.x, 0);
    EXPECT_EQ(t.work_area->core.y, 0);
    EXPECT_FALSE(app.Of(TABLE_WANT_COLUMNS).empty());
    int columns = 0;
    TableGetSize(table, &columns, nullptr);
    // 309 / 60 gives 5 columns: four take 240 pixels and the fifth fills the last 10 and runs past
    // the edge.
    EXPECT_EQ(columns, (250 + 59) / 60);

    // Without headers there is no header row to keep: 211 empties the table
    // and it is filled again.
    app.Clear();
    EXPECT_TRUE(TableReset(table, TABLE_BUT_HEADER_ROW, 0, 0));
    EXPECT_FALSE(app.Of(TABLE_WANT_COLUMNS).empty());
    EXPECT_FALSE(app.Of(TABLE_WANT_ROWS).empty());
    // A first request with -1 shows that the columns were emptied too, not just the rows.
    EXPECT_EQ(app.Of(TABLE_WANT_COLUMNS)[0].column, -1);
    std::string text;
    ASSERT_TRUE(TableGetCellText(table, 1, 1, &text));
    EXPECT_EQ(text, CellText(1, 1));

    // A list set later takes the place of the first one.
    pltest::TableApp other;
    // The second application adds columns and rows but no texts. What matters is which of the two
    // is called.
    other.fill_texts = false;
    XtCallbackRec replaced[] = {{pltest::TableAppActivate, &other}, {nullptr, nullptr}};
    XtVaSetValues(table, XmNactivateCallback, replaced, nullptr);
    app.Clear();
    EXPECT_TRUE(TableReset(table, TABLE_ALL, 0, 0));
    // The first application hears nothing from this reset, so the new list replaced the old one
    // instead of being added to it.
    EXPECT_TRUE(app.calls.empty());
    EXPECT_FALSE(other.Of(TABLE_WANT_COLUMNS).empty());
}

TEST_F(TableWindowTest, ResetKeepsTheHeaderRowAndTheApplicationRefills) {
    Show(400, 300);
    int columns = 0, rows = 0;
    TableGetSize(table, &columns, &rows);
    app.Clear();
    // From here on the application leaves cells empty, so a text found after the reset can only be
    // one that was kept.
    app.fill_texts = false;
    EXPECT_TRUE(TableReset(table, TABLE_BUT_HEADER_ROW, 0, 0));
    int now_columns = 0, now_rows = 0;
    TableGetSize(table, &now_columns, &now_rows);
    EXPECT_EQ(now_columns, columns);
    EXPECT_EQ(now_rows, rows);
    EXPECT_TRUE(app.Of(TABLE_WANT_COLUMNS).empty());
    ASSERT_FALSE(app.Of(TABLE_WANT_ROWS).empty());
    // Row 0 was kept, so the first request already names 0 as the last row, where an empty table
    // would give -1. The columns stay as well and are not asked for.
    EXPECT_EQ(app.Of(TABLE_WANT_ROWS)[0].column, 0);
    std::string text;
    ASSERT_TRUE(TableGetCellText(table, 2, 0, &text));
    EXPECT_EQ(text, "C2");   // the header row stays
    ASSERT_TRUE(TableGetCellText(table, 2, 1, &text));
    EXPECT_EQ(text, "");     // new rows
}

}  // namespace
