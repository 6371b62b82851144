// Reaching the cells of a planner Table from the tests: a cell's middle,
// an XTest press there, and the text a cell shows.
#pragma once

#include <gtest/gtest.h>

#include <X11/extensions/XTest.h>

#include <string>
#include <vector>

#include "mx_fixture.h"
#include "pl_table.h"
#include "pl_table_state.h"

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

// Every row title fits the row-title column and every column title each
// data column the Table shows, in the fonts the Table draws them in, with
// the 3 pixels it leaves on either side of a text.
inline testing::AssertionResult TitlesFit(Widget table, const MxTableState &s) {
    int columns = 0, rows = 0;
    TableGetSize(table, &columns, &rows);
    if (columns < 2) return testing::AssertionFailure() << "no data column shown";
    std::vector<int> widths(static_cast<std::size_t>(columns), 0);
    for (int k = 0; k < columns; ++k) TableGetColumnWidth(table, k, &widths[static_cast<std::size_t>(k)]);
    for (int r = 1; r <= s.row_count; ++r)
        if (const int w = TableTextWidth(table, s.row_titles[r], True); w + 6 > widths[0])
            return testing::AssertionFailure() << "row title " << s.row_titles[r] << " is " << w
                                               << " pixels wide, its column " << widths[0];
    for (int c = 1; c <= s.column_count; ++c)
        for (int k = 1; k < columns; ++k)
            if (const int w = TableTextWidth(table, s.column_titles[c], True);
                w + 6 > widths[static_cast<std::size_t>(k)])
                return testing::AssertionFailure() << "column title " << s.column_titles[c] << " is " << w
                                                   << " pixels wide, Table column " << k << " "
                                                   << widths[static_cast<std::size_t>(k)];
    return testing::AssertionSuccess();
}

}  // namespace pltest
