// A Table's lists and cells built by hand, without a display: the record
// the widget's walks read, for tests of measures and text placement.
#pragma once

#include <deque>
#include <vector>

#include "table_private.h"

namespace pltest {

// A font of fixed 7 by 13 cells (ascent 10, descent 3) for codes 32 to 126,
// without per-character metrics.
inline XFontStruct FixedFont() {
    XFontStruct f{};
    f.min_char_or_byte2 = 32;
    f.max_char_or_byte2 = 126;
    f.min_bounds = XCharStruct{0, 7, 7, 10, 3, 0};
    f.max_bounds = f.min_bounds;
    f.ascent = 10;
    f.descent = 3;
    return f;
}

class Grid {
  public:
    // Columns and rows of the given sizes (0: hidden), a cell for every
    // visible pair, all in `font`.
    Grid(const std::vector<int> &widths, const std::vector<int> &heights, XFontStruct *font) {
        columns_.push_back(TableColumn{});
        for (int w : widths) {
            TableColumn &prev = columns_.back();
            columns_.push_back(TableColumn{static_cast<short>(prev.right + w), static_cast<unsigned short>(w),
                                           nullptr, &prev});
            prev.next = &columns_.back();
        }
        rows_.push_back(TableRow{});
        for (int h : heights) {
            TableRow &prev = rows_.back();
            rows_.push_back(
                TableRow{static_cast<short>(prev.bottom + h), static_cast<unsigned short>(h), nullptr, &prev});
            prev.next = &rows_.back();
        }
        std::vector<std::vector<TableCell *>> grid;
        for (int h : heights) {
            if (!h) continue;
            grid.emplace_back();
            for (int w : widths) {
                if (!w) continue;
                cells_.push_back(TableCell{});
                TableCell *c = &cells_.back();
                c->foreground = TABLE_FOREGROUND;
                c->background = TABLE_BACKGROUND;
                c->font = font;
                c->align_left = 1;
                grid.back().push_back(c);
            }
        }
        for (std::size_t r = 0; r < grid.size(); ++r)
            for (std::size_t c = 0; c < grid[r].size(); ++c) {
                TableCell *cell = grid[r][c];
                if (c + 1 < grid[r].size()) cell->right = grid[r][c + 1], grid[r][c + 1]->left = cell;
                if (r + 1 < grid.size()) cell->down = grid[r + 1][c], grid[r + 1][c]->up = cell;
            }
        TablePart &t = rec_.table;
        t.columns = &columns_.front();
        t.rows = &rows_.front();
        t.cells = grid.empty() || grid[0].empty() ? nullptr : grid[0][0];
        t.last_column = static_cast<short>(widths.size()) - 1;
        t.last_row = static_cast<short>(heights.size()) - 1;
        t.font = t.bold_font = font;
    }
    Grid(const Grid &) = delete;
    Grid &operator=(const Grid &) = delete;

    Widget widget() { return reinterpret_cast<Widget>(&rec_); }
    TablePart &part() { return rec_.table; }
    TableCell *cell(int column, int row) { return TableFindCell(rec_.table, column, row); }
    // The node of a column's left edge, and a row's own node.
    TableColumn *left_of(int column) { return TableColumnNode(rec_.table, column)->prev; }
    TableRow *row(int index) { return TableRowNode(rec_.table, index); }

  private:
    std::deque<TableColumn> columns_;
    std::deque<TableRow> rows_;
    std::deque<TableCell> cells_;
    TableRec rec_{};
};

}  // namespace pltest
