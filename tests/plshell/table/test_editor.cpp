/*
 * Plays a whole table editor against the real widget and checks that the cells follow the state.
 * The Table reports a reason to Activate; Answer logs it, moves the visible range in `state` where
 * the reason asks for it, and Refill rewrites the cells from that range. editor_expected supplies
 * the texts both for writing and for the check in ShowsVisibleRange. Table lines count from 0 with
 * the titles at 0, while data lines count from 1. EditorTest sends XTest input and pumps events
 * until the awaited report or selection has arrived.
 */
#include "test_editor.h"

#include <X11/Shell.h>

#include <algorithm>
#include <cstdio>

namespace pltest {

TestEditor::TestEditor() {
    state.row_count = kRows;
    state.column_count = kColumns;
    // Scroll bar values count in these units, one per row and eight characters per column; Answer
    // divides by them to find the first visible line.
    state.row_unit = 1;
    state.column_unit = kColumnChars;
    state.first_visible_row = state.first_visible_column = 1;
    state.active_row = state.active_column = 1;
}

// The callbacks hold `this`, so the widgets must not outlive the editor.
TestEditor::~TestEditor() { Destroy(); }

void TestEditor::Show(int width, int height) {
    std::string error;
    if (!OpenDisplay(&error)) return;
    // Away from the screen's corner, so the pointer can go beyond every side.
    shell_ = XtVaAppCreateShell("pleditor", "PlEditor", applicationShellWidgetClass, display, XtNx, 100, XtNy, 100,
                                nullptr);
    XtAddCallback(shell_, XtNdestroyCallback, Gone, this);
    Arg args[] = {{const_cast<char *>(XmNwidth), width}, {const_cast<char *>(XmNheight), height}};
    table_ = TableCreate(shell_, const_cast<char *>("editor"), args, 2);
    // Columns sized in characters, as the editors size them.
    column_width_ = static_cast<int>(TableConvertUnits(table_, 1, 0, kColumnChars, True, nullptr));
    header_width_ = static_cast<int>(TableConvertUnits(table_, 1, 0, kHeaderChars, True, nullptr));
    row_height_ = static_cast<int>(TableConvertUnits(table_, 1, 0, 1, False, nullptr));
    XtAddCallback(table_, XmNactivateCallback, Activate, this);
    XtManageChild(table_);
    XtRealizeWidget(shell_);
    Widget t = table_;
    mxtest::PumpUntil([t] { return table_part(t).state.displayed && mxtest::IsShown(t); });
    XSync(display, False);
    mxtest::PumpPending();
    // Cells inserted while the table grew were filled from the state as it was then; Refill brings
    // them in line with the state after this call.
    MxTableInitialize(table_, &state);
    Refill();
}

void TestEditor::Destroy() {
    if (shell_) XtDestroyWidget(shell_);
    shell_ = table_ = nullptr;
}

// Also runs when the shell is destroyed from elsewhere, so that Destroy does not destroy it a
// second time.
void TestEditor::Gone(Widget, XtPointer editor, XtPointer) {
    auto *e = static_cast<TestEditor *>(editor);
    e->shell_ = e->table_ = nullptr;
}

// Row 12, column 5 gives "12.05".
std::string TestEditor::Value(int data_row, int data_column) {
    char text[32];
    std::snprintf(text, sizeof text, "%d.%02d", data_row, data_column);
    return text;
}

namespace {

// What a cell of the Table shows for the visible range.
std::string editor_expected(const MxTableState &s, int column, int row) {
    const int data_column = s.first_visible_column + column - 1, data_row = s.first_visible_row + row - 1;
    const bool column_in = data_column >= 1 && data_column <= s.column_count;
    const bool row_in = data_row >= 1 && data_row <= s.row_count;
    if (column == 0 && row == 0) return "";
    if (row == 0) return column_in ? TestEditor::ColumnTitle(data_column) : "";
    if (column == 0) return row_in ? TestEditor::RowTitle(data_row) : "";
    return column_in && row_in ? TestEditor::Value(data_row, data_column) : "";
}

}  // namespace

void TestEditor::Put(int column, int row) {
    std::string text = editor_expected(state, column, row);
    if (column == 0 || row == 0) {
        std::string now;
        // Titles are written only when they differ, so a scroll along the other axis leaves them
        // alone.
        if (TableGetCellText(table_, column, row, &now) && now != text)
            TablePutCell(table_, column, row, text.c_str(), TABLE_ALIGN_CENTRE, TABLE_CONFINE, False, 0, nullptr,
                         TABLE_FOREGROUND, TABLE_BACKGROUND);
        return;
    }
    MxTableUpdateCell(table_, column, row, text.data());
}

void TestEditor::FillColumn(int column) {
    int rows = 0;
    TableGetSize(table_, nullptr, &rows);
    for (int r = 0; r < rows; ++r) Put(column, r);
}

void TestEditor::FillRow(int row) {
    int columns = 0;
    TableGetSize(table_, &columns, nullptr);
    for (int c = 0; c < columns; ++c) Put(c, row);
}

void TestEditor::Refill() {
    if (!table_) return;
    int columns = 0, rows = 0;
    TableGetSize(table_, &columns, &rows);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) Put(c, r);
}

void TestEditor::Bars() {
    // Comes first because the bars are then adjusted from the same state.
    MxTableFigureScrollPage(&state);
    MxTableAdjustScrollBar(table_, &state, TABLE_HORIZONTAL_BAR);
    MxTableAdjustScrollBar(table_, &state, TABLE_VERTICAL_BAR);
}

void TestEditor::ScrollTo(int first_row, int first_column) {
    int columns = 0, rows = 0;
    TableGetSize(table_, &columns, &rows);
    state.first_visible_row = first_row;
    // `rows` includes the title row, hence the 2: with 11 rows and first_row 21 the last visible
    // row is 21 + 11 - 2 = 30. The range is not held to the data; lines beyond it show empty.
    state.last_visible_row = first_row + rows - 2;
    state.first_visible_column = first_column;
    state.last_visible_column = first_column + columns - 2;
    Refill();
    Bars();
}

// Compares the cells as they are now, so pending events should be handled first. It goes row by
// row, so `why`, which may be null, names the topmost difference.
bool TestEditor::ShowsVisibleRange(std::string *why) const {
    int columns = 0, rows = 0;
    TableGetSize(table_, &columns, &rows);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            std::string text;
            TableGetCellText(table_, c, r, &text);
            const std::string expected = editor_expected(state, c, r);
            if (text != expected) {
                if (why)
                    *why = "cell " + std::to_string(c) + "," + std::to_string(r) + " shows \"" + text +
                           "\", not \"" + expected + "\" (rows from " + std::to_string(state.first_visible_row) +
                           ", columns from " + std::to_string(state.first_visible_column) + ")";
                return false;
            }
        }
    return true;
}

void TestEditor::Activate(Widget w, XtPointer editor, XtPointer call) {
    static_cast<TestEditor *>(editor)->Answer(w, static_cast<TableCallbackStruct *>(call));
}

// The reason is logged before the widget calls below, and `also` runs last, when the editor's
// answer is complete.
void TestEditor::Answer(Widget w, TableCallbackStruct *cb) {
    calls.push_back(Call{cb->reason, cb->column, cb->row, cb->x, cb->y, cb->event ? cb->event->type : 0,
                         cb->event ? static_cast<bool>(cb->event->xany.send_event) : false});
    MxTableState &s = state;
    int columns = 0, rows = 0;
    TableGetSize(w, &columns, &rows);
    switch (cb->reason) {
        case TABLE_WANT_COLUMNS: {
            const int column = cb->column + 1;
            if (TableInsertColumn(w, column, static_cast<unsigned short>(column == 0 ? header_width_ : column_width_)))
                FillColumn(column);
            break;
        }
        case TABLE_WANT_ROWS: {
            const int row = cb->column + 1;
            if (TableInsertRow(w, row, static_cast<unsigned short>(row_height_))) FillRow(row);
            break;
        }
        case TABLE_RESIZED: {
            // Both adjustments run before the test; with the calls inside the `||`, moved columns
            // would skip the row adjustment.
            const int moved_columns = MxTableAdjustResizedCols(w, &s);
            const int moved_rows = MxTableAdjustResizedRows(w, &s);
            if (moved_columns || moved_rows) Refill();
            Bars();
            break;
        }
        case TABLE_V_INCREMENT:
        case TABLE_V_DECREMENT:
        case TABLE_V_PAGE_INCREMENT:
        case TABLE_V_PAGE_DECREMENT:
        case TABLE_V_TO_TOP:
        case TABLE_V_VALUE_CHANGED:
        case TABLE_V_TO_BOTTOM:
        case TABLE_V_DRAG:
            // For the scroll bar reasons cb->column is the bar's value, not a column. Value 20
            // with a row_unit of 1 makes row 21 the first.
            s.first_visible_row = cb->column / s.row_unit + 1;
            s.last_visible_row = s.first_visible_row + rows - 2;
            Refill();
            MxTableFigureScrollPage(&s);
            break;
        case TABLE_H_INCREMENT:
        case TABLE_H_DECREMENT:
        case TABLE_H_PAGE_INCREMENT:
        case TABLE_H_PAGE_DECREMENT:
        case TABLE_H_TO_TOP:
        case TABLE_H_VALUE_CHANGED:
        case TABLE_H_TO_BOTTOM:
        case TABLE_H_DRAG:
            // With a column_unit of 8, value 24 gives 24 / 8 + 1 = 4; value 30 gives 4 too, since
            // the division drops the part column.
            s.first_visible_column = cb->column / s.column_unit + 1;
            s.last_visible_column = s.first_visible_column + columns - 2;
            Refill();
            MxTableFigureScrollPage(&s);
            break;
        // The widget's automatic scrolling: one line at a time, as far as
        // the data goes.
        case TABLE_SCROLL_LEFT:
        case TABLE_SCROLL_RIGHT:
        case TABLE_SCROLL_UP:
        case TABLE_SCROLL_DOWN: {
            const bool across = cb->reason == TABLE_SCROLL_LEFT || cb->reason == TABLE_SCROLL_RIGHT;
            const int by = cb->reason == TABLE_SCROLL_RIGHT || cb->reason == TABLE_SCROLL_DOWN ? 1 : -1;
            // References into the state let the same code move either axis. Both ends move
            // together, which keeps the range's length.
            int &first = across ? s.first_visible_column : s.first_visible_row;
            int &last = across ? s.last_visible_column : s.last_visible_row;
            if (by < 0 ? first > 1 : last < (across ? s.column_count : s.row_count)) {
                first += by;
                last += by;
            }
            Refill();
            Bars();
            break;
        }
        case TABLE_KEY:
            if (cb->event && cb->event->type == KeyPress) {
                // Index 0 gives the key's unshifted keysym, whatever modifiers are held.
                KeySym key = XLookupKeysym(&cb->event->xkey, 0);
                int handled = 0, scrolled = 0;
                if (MxTableProcessMoveKey(w, &s, &key, 0, &handled, &scrolled)) {
                    Refill();
                    Bars();
                }
            }
            break;
        case TABLE_B1_PRESS:
        case TABLE_B1_PRESS + 4:
        case TABLE_B1_PRESS + 2:
        case TABLE_B1_PRESS + 6:
            EditorButtonCalls(w, cb);
            s.active_column = cb->column;
            s.active_row = cb->row;
            break;
        case TABLE_B1_RELEASE:
            EditorButtonCalls(w, cb);
            MxTableSetSelections(&s, cb);
            break;
        // A marquee press leaves the state's active cell where it was.
        case TABLE_B1_PRESS + 3:
        case TABLE_B1_PRESS + 7: EditorButtonCalls(w, cb); break;
        default: break;
    }
    if (also) also(w, cb);
}

void EditorButtonCalls(Widget w, TableCallbackStruct *cb) {
    switch (cb->reason) {
        case TABLE_B1_PRESS:
        case TABLE_B1_PRESS + 4:
        case TABLE_B1_PRESS + 2:
        case TABLE_B1_PRESS + 6: {
            const bool shift = cb->reason == TABLE_B1_PRESS + 2 || cb->reason == TABLE_B1_PRESS + 6;
            // The current and active cells are set first, so that the selection begins at the
            // pressed cell.
            TableSetCurrentCell(w, cb->column, cb->row);
            TableSetActiveCell(w, cb->column, cb->row);
            TableBeginSelection(w, shift ? False : True);
            break;
        }
        case TABLE_B1_PRESS + 3:
        case TABLE_B1_PRESS + 7: TableBeginMarqueeSelection(w, cb->column, cb->row); break;
        case TABLE_B1_RELEASE:
            // The release reason does not tell which kind of selection the press began, so both
            // are ended.
            TableEndSelection(w);
            TableEndMarqueeSelection(w);
            break;
        default: break;
    }
}

// ------------------------------------------------------------ the fixture

void EditorTest::SetUp() {
    std::string error;
    if (!OpenDisplay(&error)) GTEST_SKIP() << error;
}

void EditorTest::TearDown() {
    // A test that stopped between Press and Release would otherwise leave the button down on the
    // shared server for later tests.
    ButtonUp(1);
    XSync(display, False);
    mxtest::PumpPending();
}

int EditorTest::Count(int reason) const {
    return static_cast<int>(std::count_if(editor.calls.begin(), editor.calls.end(),
                                          [reason](const Call &c) { return c.reason == reason; }));
}

void EditorTest::Press(int column, int row, unsigned modifiers) {
    int x = 0, y = 0;
    CellMiddle(editor.table(), column, row, &x, &y);
    PointerAt(editor.table(), x, y);
    // Taken before the press, so that earlier presses in the log do not end the wait.
    const std::size_t before = editor.calls.size();
    ButtonDownWith(1, modifiers);
    // The range of reasons takes in the presses with modifiers as well as the plain one. A failed
    // ASSERT returns from this helper only; the test body goes on unless it checks for the
    // failure.
    ASSERT_TRUE(mxtest::PumpUntil([&] {
        for (std::size_t i = before; i < editor.calls.size(); ++i)
            if (editor.calls[i].reason >= TABLE_B1_PRESS && editor.calls[i].reason < TABLE_B1_RELEASE) return true;
        return false;
    }, 5000)) << "press at " << column << "," << row;
}

void EditorTest::DragTo(int column, int row) {
    int x = 0, y = 0;
    CellMiddle(editor.table(), column, row, &x, &y);
    PointerAt(editor.table(), x, y);
    const TablePart &t = table_part(editor.table());
    ASSERT_TRUE(mxtest::PumpUntil([&] {
        // In a row selection just the row is awaited, in a column selection just the column;
        // otherwise both must match.
        if (t.state.row_selection) return t.extent_row == row;
        if (t.state.column_selection) return t.extent_column == column;
        return t.extent_row == row && t.extent_column == column;
    }, 5000)) << "drag to " << column << "," << row;
}

void EditorTest::Release() {
    const int before = Count(TABLE_B1_RELEASE);
    ButtonUp(1);
    ASSERT_TRUE(mxtest::PumpUntil([&] { return Count(TABLE_B1_RELEASE) > before; }, 5000));
}

void EditorTest::ClickCell(int column, int row, unsigned modifiers) {
    int x = 0, y = 0;
    CellMiddle(editor.table(), column, row, &x, &y);
    PointerAt(editor.table(), x, y);
    // The release is sent after the press, so waiting for its report covers the whole click.
    const int before = Count(TABLE_B1_RELEASE);
    Click(1, modifiers);
    ASSERT_TRUE(mxtest::PumpUntil([&] { return Count(TABLE_B1_RELEASE) > before; }, 5000));
}

void EditorTest::RunFor(int ms) {
    bool over = false;
    // The timer writes to `over` in this stack frame, so it has to fire before the return; the
    // limit of ms + 5000 leaves it five seconds to spare.
    XtAppAddTimeOut(app_context, static_cast<unsigned long>(ms),
                    [](XtPointer flag, XtIntervalId *) { *static_cast<bool *>(flag) = true; }, &over);
    mxtest::PumpUntil([&] { return over; }, ms + 5000);
}

}  // namespace pltest
