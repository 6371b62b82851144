// The export tables of the save commands: a chart's data, or a copy of a
// table with its title and labels, in a table widget that is never shown.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "di_export.h"
#include "xrt_graph.h"
#include "xrt_table.h"

namespace {

// The texts of a null-ended list; none for null.
std::vector<std::string> tables_list(char **list) {
    std::vector<std::string> texts;
    for (int i = 0; list && list[i]; ++i) texts.emplace_back(list[i]);
    return texts;
}

// Cells lie row after row: with 4 columns, row 2 column 1 is index 2 * 4 + 1 = 9. Nothing is
// checked here, so callers must stay within the block.
std::string &tables_cell(XrtTblCellValueBlock &block, int row, int column) {
    return block.texts[static_cast<std::size_t>(row) * static_cast<std::size_t>(block.columns) +
                       static_cast<std::size_t>(column)];
}

// XtVaCreateWidget leaves the table unmanaged, which is what keeps it off the screen.
Widget tables_make(Widget parent, const XrtTblCellValueBlock &block) {
    Widget table = XtVaCreateWidget("table", xtXrtTableWidgetClass, parent, xrtTblNumRows, block.rows,
                                    xrtTblNumColumns, block.columns, nullptr);
    XrtTblSetCellValues(table, block);
    return table;
}

}  // namespace

std::string diFormatNumber(const char *format, double value) {
    // A first pass with no buffer only measures the text. The second may write one character more
    // than the size, because the terminator falls on the string's own. The format must take
    // exactly one double.
    const int n = std::snprintf(nullptr, 0, format, value);
    if (n <= 0) return {};
    std::string text(static_cast<std::size_t>(n), '\0');
    std::snprintf(text.data(), text.size() + 1, format, value);
    return text;
}

// Lays the chart out with one row for each set and one column for each point, below a heading row
// and beside a label column. Null means there was nothing to export or the conversion failed.
Widget diGraphToExportTable(Widget graph, Widget parent) {
    if (!graph || !parent) return nullptr;
    XrtData *data = nullptr;
    int type = XRT_TYPE_PLOT;
    char *y_title = nullptr;
    char **headers = nullptr, **set_labels = nullptr, **point_labels = nullptr;
    XtVaGetValues(graph, xrtData, &data, xrtType, &type, xrtYTitle, &y_title, xrtHeaderStrings, &headers,
                  xrtSetLabels, &set_labels, xrtPointLabels, &point_labels, nullptr);
    // Refused before a widget is made, so there is nothing to destroy on this path.
    if (!data || data->nsets <= 0 || !data->Set(0) || data->Points(0) <= 0) return nullptr;
    const std::vector<std::string> sets = tables_list(set_labels), points = tables_list(point_labels);

    XrtTblCellValueBlock block;
    Widget table = nullptr;
    if (type == XRT_TYPE_PLOT) {
        // Each set over x values of its own: the first set's give the columns.
        const int n = data->Points(0);
        // One row more for the x values and one column more for the set labels: 2 sets of 5 points
        // make 3 rows by 6 columns.
        block.rows = data->nsets + 1;
        block.columns = n + 1;
        block.texts.assign(static_cast<std::size_t>(block.rows) * static_cast<std::size_t>(block.columns), {});
        const float *xs = data->X(0);
        // Without x values the point's index stands in, counting from 0.
        for (int p = 0; p < n; ++p) tables_cell(block, 0, p + 1) = diFormatNumber("%7.0f", xs ? xs[p] : p);
        for (int s = 0; s < data->nsets; ++s) {
            if (static_cast<std::size_t>(s) < sets.size()) tables_cell(block, s + 1, 0) = sets[static_cast<std::size_t>(s)];
            const float *ys = data->Set(s);
            // A set with fewer points than the first leaves the rest blank.
            for (int p = 0; ys && p < std::min(n, data->Points(s)); ++p)
                tables_cell(block, s + 1, p + 1) = diFormatNumber("%7.3f", ys[p]);
        }
        table = XtVaCreateWidget("table", xtXrtTableWidgetClass, parent, nullptr);
    } else {
        // All sets over one point list: the kit's conversion, then the
        // labels and every value in the export's own format.
        table = XtVaCreateWidget("table", xtXrtTableWidgetClass, parent, nullptr);
        if (!XrtTblGetGraphData(table, data, "%.2f")) {
            // The table already exists here and would otherwise stay behind as a child of the
            // parent.
            XtDestroyWidget(table);
            return nullptr;
        }
        // The block now has the size the conversion chose, so the value loop below is bounded by
        // the block as well as by the data.
        block = XrtTblGetCellValues(table);
        if (!sets.empty()) {
            for (int s = 0; s < data->nsets && static_cast<std::size_t>(s) < sets.size(); ++s)
                tables_cell(block, s + 1, 0) = sets[static_cast<std::size_t>(s)];
        } else {
            // The y title takes the corner only when there are no set labels; point labels or a
            // header replace it further down.
            tables_cell(block, 0, 0) = y_title ? y_title : "";
        }
        if (!points.empty()) {
            tables_cell(block, 0, 0).clear();
            // Columns beyond the last point label are blanked, so no converted heading is left
            // among the labels.
            for (int p = 0; p + 1 < block.columns; ++p)
                tables_cell(block, 0, p + 1) = static_cast<std::size_t>(p) < points.size() ? points[static_cast<std::size_t>(p)] : "";
        }
        // Replaces the conversion's two decimals with three, padded to width 7: 1.5 becomes two
        // blanks and "1.500", as in the plot branch.
        for (int s = 0; s < data->nsets && s + 1 < block.rows; ++s) {
            const float *ys = data->Set(s);
            for (int p = 0; ys && p < data->Points(s) && p + 1 < block.columns; ++p)
                tables_cell(block, s + 1, p + 1) = diFormatNumber("%7.3f", ys[p]);
        }
    }
    const std::vector<std::string> header = tables_list(headers);
    // Written last so that it wins the corner in both branches. The first two header lines are
    // joined by a blank; further ones are not used.
    if (!header.empty()) tables_cell(block, 0, 0) = header.size() > 1 ? header[0] + " " + header[1] : header[0];
    XrtTblSetCellValues(table, block);
    return table;
}

// From the top, the copy has an optional title row, an optional row of column labels, then the
// source rows, shifted right by one when there are row labels. A source of 3 by 4 with all of them
// becomes 5 by 5.
Widget diCopyExportTable(Widget table, Widget parent, const std::string &title,
                         const std::vector<std::string> &row_labels, const std::vector<std::string> &column_labels) {
    if (!table || !parent) return nullptr;
    // Has to come before the values are read, so that an edit it commits is part of the copy.
    XrtTblCommitEdit(table);
    const XrtTblCellValueBlock source = XrtTblGetCellValues(table);
    const int label_column = row_labels.empty() ? 0 : 1;
    const int label_row = column_labels.empty() ? 0 : 1;
    const int title_row = title.empty() ? 0 : 1;
    XrtTblCellValueBlock block;
    block.rows = source.rows + label_row + title_row;
    // title_row is 0 or 1, so a titled copy has at least one column for its title even when the
    // source has none.
    block.columns = std::max(source.columns + label_column, title_row);
    block.texts.assign(static_cast<std::size_t>(block.rows) * static_cast<std::size_t>(block.columns), {});
    const int top = label_row + title_row;
    for (int r = 0; r < source.rows; ++r) {
        // Too few row labels leave the remaining label cells blank, and surplus ones are ignored.
        if (label_column && static_cast<std::size_t>(r) < row_labels.size())
            tables_cell(block, top + r, 0) = row_labels[static_cast<std::size_t>(r)];
        for (int c = 0; c < source.columns; ++c)
            tables_cell(block, top + r, label_column + c) =
                source.texts[static_cast<std::size_t>(r) * static_cast<std::size_t>(source.columns) +
                             static_cast<std::size_t>(c)];
    }
    if (label_row) {
        // The first label is the corner's: over the row labels, or left out
        // when the table has none.
        for (int c = 0; c < block.columns; ++c) {
            // With row labels, from equals c and label 0 lands in the corner. Without them it is c
            // + 1, so column 0 gets label 1 and label 0 is dropped.
            const std::size_t from = static_cast<std::size_t>(c + 1 - label_column);
            if (from < column_labels.size()) tables_cell(block, title_row, c) = column_labels[from];
        }
    }
    // The label row sits at index title_row, which is 1 when there is a title, so the two never
    // share a cell.
    if (title_row) tables_cell(block, 0, 0) = title;
    return tables_make(parent, block);
}
