// Tables on the shared private X server: one application context for the
// test program (the Motif support library's `app_context` and `display`, so
// mxtest::PumpUntil and Snap serve), a shell per test, an application that
// fills the table when it asks for room, and pointer and keyboard input
// through XTest.
#pragma once

#include <gtest/gtest.h>

#include <X11/Intrinsic.h>

#include <functional>
#include <string>
#include <vector>

#include "mx_fixture.h"
#include "mx_lib.h"
#include "table_private.h"

namespace pltest {

// What the table reported, the event left out.
struct Call {
    int reason;
    int column;
    int row;
    int x;
    int y;
    int event_type;
    bool synthetic;
};

// The application side of a table: answers 80 and 81 by appending a column
// or a row (up to a limit) and putting texts into the new cells, and keeps
// what was reported.
struct TableApp {
    int column_width = 60;
    int first_column_width = 60;   // column 0's width
    int row_height = 20;
    int max_columns = 1000;
    int max_rows = 1000;
    bool fill_texts = true;
    std::vector<Call> calls;
    std::vector<Call> help;
    // Called after the answer to each report.
    std::function<void(Widget, TableCallbackStruct *)> also;

    std::vector<Call> Of(int reason) const;
    void Clear() { calls.clear(); help.clear(); }
};

// The text the application puts into a cell.
std::string CellText(int column, int row);

void TableAppActivate(Widget w, XtPointer app, XtPointer call);
void TableAppHelp(Widget w, XtPointer app, XtPointer call);

// Opens the display once per test program; false with the reason.
bool OpenDisplay(std::string *error);

class TableWindowTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // A table of this size in a new shell, realized and shown; the further
    // resources come after the fixture's. Waits for its first display.
    Widget Show(int width, int height, std::vector<Arg> args = {});
    // A table created and managed, not yet realized.
    Widget Create(int width, int height, std::vector<Arg> args = {});
    void Realize();

    TableApp app;
    Widget shell = nullptr;
    Widget table = nullptr;
};

// The table's record.
inline TablePart &Part(Widget w) { return table_part(w); }

// The middle of a cell in the table's window.
void CellMiddle(Widget table, int column, int row, int *x, int *y);

// XTest: the pointer to (x, y) of a widget's window; a click of a button
// with modifier masks held (Lock is toggled on and off around it).
void PointerAt(Widget w, int x, int y);
void Click(unsigned button, unsigned modifiers = 0);
void ButtonDown(unsigned button);
void ButtonUp(unsigned button);
// A press of a button with modifier masks held while it goes down; the
// button stays down, the modifiers come up again.
void ButtonDownWith(unsigned button, unsigned modifiers);
void TapKey(const char *keysym_name);

// Pixel values of a rectangle of a window.
std::vector<unsigned long> Pixels(Display *d, Window window, int x, int y, int width, int height);

}  // namespace pltest
