// Reaching the cells of a planner Table from the tests: a cell's middle,
// an XTest press there, and the text a cell shows.
#pragma once

#include <X11/extensions/XTest.h>

#include <string>

#include "mx_fixture.h"
#include "pl_table.h"

namespace pltest {

inline void CellMiddle(Widget table, int column, int row, int *x, int *y) {
    int left = 0, top = 0, width = 0, height = 0;
    for (int c = 0; c < column; ++c) {
        TableGetColumnWidth(table, c, &width);
        left += width;
    }
    for (int r = 0; r < row; ++r) {
        TableGetRowHeight(table, r, &height);
        top += height;
    }
    TableGetColumnWidth(table, column, &width);
    TableGetRowHeight(table, row, &height);
    *x = left + width / 2;
    *y = top + height / 2;
}

// A button press and release (button 1 unless told) on the cell.
inline void PressCell(Widget table, int column, int row, unsigned button = 1) {
    int x = 0, y = 0;
    CellMiddle(table, column, row, &x, &y);
    mxtest::PointerAt(table, x, y);
    Display *d = XtDisplay(table);
    XTestFakeButtonEvent(d, button, True, CurrentTime);
    XTestFakeButtonEvent(d, button, False, CurrentTime);
    XFlush(d);
}

inline std::string CellText(Widget table, int column, int row) {
    std::string text;
    TableGetCellText(table, column, row, &text);
    return text;
}

}  // namespace pltest
