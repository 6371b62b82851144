// A table editor built the way the planner's are: 200 rows by 30 columns
// of generated values kept in an MxTableState and shown through a Table
// that holds only what fits. The editor answers the Table's reasons: it
// inserts columns and rows while room is left, refills the cells from the
// state's visible range on every scroll reason (scroll bars, automatic
// scrolling, movement keys, a resize), and makes the editors' calls on
// button presses and releases.
#pragma once

// The fixture's header first: it brings GoogleTest in before Xlib's macros.
#include "table_fixture.h"

#include <functional>
#include <string>
#include <vector>

#include "pl_table_state.h"

namespace pltest {

class TestEditor {
  public:
    static constexpr int kRows = 200;
    static constexpr int kColumns = 30;
    static constexpr int kColumnChars = 8;   // data column width in characters
    static constexpr int kHeaderChars = 5;

    TestEditor();
    ~TestEditor();
    TestEditor(const TestEditor &) = delete;
    TestEditor &operator=(const TestEditor &) = delete;

    // The editor's window: a shell with the Table at (0, 0), realized and
    // shown, its first page set.
    void Show(int width, int height);
    // The shell and the Table go (nothing when they are gone already).
    void Destroy();
    Widget table() const { return table_; }
    Widget shell() const { return shell_; }

    // The text of a data cell, a column title and a row title.
    static std::string Value(int data_row, int data_column);
    static std::string ColumnTitle(int data_column) { return "C" + std::to_string(data_column); }
    static std::string RowTitle(int data_row) { return "R" + std::to_string(data_row); }

    // Whether every cell of the Table shows what the visible range holds;
    // the first difference goes into `why`.
    bool ShowsVisibleRange(std::string *why) const;
    // Moves the visible range to start at these data lines and refills.
    void ScrollTo(int first_row, int first_column);

    MxTableState state{};
    std::vector<Call> calls;
    // Called after the editor's own answer to each reason.
    std::function<void(Widget, TableCallbackStruct *)> also;

  private:
    static void Activate(Widget w, XtPointer editor, XtPointer call);
    static void Gone(Widget w, XtPointer editor, XtPointer call);
    void Answer(Widget w, TableCallbackStruct *cb);
    void Refill();
    void FillColumn(int column);
    void FillRow(int row);
    void Put(int column, int row);
    void Bars();

    Widget shell_ = nullptr;
    Widget table_ = nullptr;
    int column_width_ = 60;
    int header_width_ = 40;
    int row_height_ = 20;
};

// The editors' calls on button 1: on a press (30, 34) the current cell,
// the active cell and a new selection there; with Shift (32, 36) the same
// without clearing the old one; with Mod1 (33, 37) a marquee; on the
// release (39) the end of the selection and of the marquee.
void EditorButtonCalls(Widget w, TableCallbackStruct *cb);

// Tests of a TestEditor: button 1 pressed and dragged on its cells with
// XTest, and the reasons it saw counted.
class EditorTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    int Count(int reason) const;
    // Button 1 goes down on a cell (with modifiers) and stays down.
    void Press(int column, int row, unsigned modifiers = 0);
    // The pointer to a cell with the button down; waits until the drag's
    // moving end is there.
    void DragTo(int column, int row);
    void Release();
    // Button 1 pressed and released on a cell.
    void ClickCell(int column, int row, unsigned modifiers = 0);
    // Lets the event loop run for `ms` milliseconds.
    static void RunFor(int ms);

    TestEditor editor;
};

}  // namespace pltest
