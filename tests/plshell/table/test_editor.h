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

}  // namespace pltest
