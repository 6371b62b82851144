// What a table writes: ASCII and SYLK files, chart data into cells, and
// PostScript pages.
#include <X11/IntrinsicP.h>
#include <cstdio>  // before plot.h, which uses FILE
#include <plot.h>

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "xrt_table.h"

namespace {

// The range clipped to the table; false when nothing of it lies in it.
bool output_clip(Widget table, int &r0, int &c0, int &r1, int &c1) {
    // Both ends come in and go out through the references. On a table of 10 rows, rows -1 to 99
    // become 0 to 9; a table without rows gives an upper end of -1, so the result is false. The
    // lower ends never fall below 0, which keeps labels out of what is written.
    int rows = 0, cols = 0;
    XtVaGetValues(table, xrtTblNumRows, &rows, xrtTblNumColumns, &cols, nullptr);
    r0 = std::max(0, r0);
    c0 = std::max(0, c0);
    r1 = std::min(r1, rows - 1);
    c1 = std::min(c1, cols - 1);
    return r0 <= r1 && c0 <= c1;
}

bool output_put(std::FILE *f, std::string_view text) {
    // An empty text counts as written without a call, since its data pointer may be null.
    return text.empty() || std::fwrite(text.data(), 1, text.size(), f) == text.size();
}

// The flush runs whatever `ok` says, so that errors still held in the buffer show up here. The
// file stays open; closing it is left to the caller.
bool output_done(std::FILE *f, bool ok) { return std::fflush(f) == 0 && !std::ferror(f) && ok; }

// The text of an ASCII cell: "," as "\," and line ends as "\n".
std::string output_ascii_cell(std::string_view text) {
    std::string out;
    for (char ch : text) {
        if (ch == ',') out += "\\,";
        else if (ch == '\n') out += "\\n";
        else out += ch;
    }
    return out;
}

// A SYLK text: quoted, a ";" doubled, a line end as a blank.
std::string output_sylk_text(std::string_view text) {
    std::string out = "\"";
    for (char ch : text) {
        if (ch == ';') out += ";;";
        else if (ch == '\n' || ch == '\r') out += ' ';
        else out += ch;
    }
    return out + "\"";
}

}  // namespace

// Builds each row as one string and writes it whole, stopping at the first row that fails. With
// "," as delimiter the cells "a,b" and "c" give the line a\,b,c. A range wholly outside the table
// writes nothing and still succeeds if the flush does.
bool XrtTblWriteAscii(Widget table, FILE *file, int from_row, int from_column, int to_row, int to_column,
                      char delimiter) {
    if (!table || !file) return false;
    bool ok = true;
    if (output_clip(table, from_row, from_column, to_row, to_column)) {
        for (int r = from_row; r <= to_row && ok; ++r) {
            std::string line;
            for (int c = from_column; c <= to_column; ++c) {
                if (c > from_column) line += delimiter;
                line += output_ascii_cell(XrtTblCellText(table, r, c));
            }
            line += '\n';
            ok = output_put(file, line);
        }
    }
    return output_done(file, ok);
}

// Writes one C record per filled cell, between the header and the closing E record. Y and X count
// from 1 within the range, not within the table: with from_row 2 and from_column 1, cell (3, 1)
// becomes Y2;X1.
bool XrtTblWriteSylk(Widget table, FILE *file, int from_row, int from_column, int to_row, int to_column) {
    if (!table || !file) return false;
    bool ok = output_put(file, "ID;PVANTREL\n");
    if (output_clip(table, from_row, from_column, to_row, to_column)) {
        for (int r = from_row; r <= to_row && ok; ++r)
            for (int c = from_column; c <= to_column && ok; ++c) {
                std::string text = XrtTblCellText(table, r, c);
                if (text.empty()) continue;
                std::string v = output_sylk_text(text);
                // A number goes out unquoted and without the blanks around it, so " 12 " gives
                // K12. XrtTblIsFloat has already refused a text of blanks alone, so both searches
                // find a character.
                if (XrtTblIsFloat(text.c_str(), nullptr)) {
                    std::size_t b = text.find_first_not_of(" \t"), e = text.find_last_not_of(" \t");
                    v = text.substr(b, e - b + 1);
                }
                ok = output_put(file, "C;Y" + std::to_string(r - from_row + 1) + ";X" +
                                          std::to_string(c - from_column + 1) + ";K" + v + "\n");
            }
    }
    ok = ok && output_put(file, "E\n");
    return output_done(file, ok);
}

// Lays the chart out with x values in row 0 and set s in row s + 1, points starting at column 1;
// column 0 stays empty. Two sets of up to three points make a 3 by 4 block, where point 0 of set 1
// lands at index 2 * 4 + 0 + 1 = 9. The table takes on the block's size.
bool XrtTblGetGraphData(Widget table, const XrtData *data, const char *format) {
    if (!table || !data || data->nsets <= 0) return false;
    if (!format || !*format) format = "%g";
    int points = 0;
    for (int s = 0; s < data->nsets; ++s) points = std::max(points, data->Points(s));
    XrtTblCellValueBlock block;
    block.rows = data->nsets + 1;
    block.columns = points + 1;
    block.texts.resize(static_cast<std::size_t>(block.rows) * block.columns);
    // The first snprintf only measures; the second fills the string, its closing null falling on
    // the string's own terminator. `format` must consume exactly one double.
    auto text = [&](double v) {
        int n = std::snprintf(nullptr, 0, format, v);
        std::string out(n > 0 ? n : 0, '\0');
        if (n > 0) std::snprintf(out.data(), out.size() + 1, format, v);
        return out;
    };
    const float *xs = data->X(0);
    // The x values of set 0 serve for the whole table. Where it has none, or fewer than the
    // longest set, the point's index stands in.
    for (int p = 0; p < points; ++p) block.texts[p + 1] = text(xs && p < data->Points(0) ? xs[p] : p);
    for (int s = 0; s < data->nsets; ++s) {
        const float *ys = data->Set(s);
        // A hole or a set without values leaves its cells empty.
        for (int p = 0; ys && p < data->Points(s); ++p)
            if (ys[p] != data->hole) block.texts[(s + 1) * block.columns + p + 1] = text(ys[p]);
    }
    XrtTblSetCellValues(table, block);
    return true;
}

// ---- PostScript pages ------------------------------------------------------------------

namespace {

// In the units pl_fspace_r is given below: 612 by 792 points, the letter page. The character width
// is one flat allowance, 0.6 of the font size, although Helvetica's letters differ in width.
constexpr double kOutputPageWidth = 612, kOutputPageHeight = 792, kOutputMargin = 36, kOutputRowHeight = 18, kOutputFontSize = 9,
                 kOutputCharWidth = 5.4;

// The page's rows: a label row and as many cell rows as fit.
int output_rows_per_page() { return static_cast<int>((kOutputPageHeight - 2 * kOutputMargin) / kOutputRowHeight) - 1; }

// Draws only the first line of the text, a little in from the cell's lower left corner (x, y).
void output_text(plPlotter *pl, double x, double y, const std::string &text) {
    std::string line = text.substr(0, text.find('\n'));
    pl_fmove_r(pl, x + 2, y + 4);
    pl_alabel_r(pl, 'l', 'b', line.c_str());
}

}  // namespace

bool XrtTblWritePostScript(Widget table, const char *path) {
    if (!table || !path || !*path) return false;
    int rows = 0, cols = 0;
    XtVaGetValues(table, xrtTblNumRows, &rows, xrtTblNumColumns, &cols, nullptr);
    // Column widths from the widest text, the row labels first.
    std::vector<double> widths(cols + 1, 4 * kOutputCharWidth);
    // Index -1 stands for the labels, so column c keeps its width in widths[c + 1]; the corner
    // where both are -1 has no text. A longest text of 8 characters gives (8 + 1) * 5.4 = 48.6.
    for (int c = -1; c < cols; ++c)
        for (int r = -1; r < rows; ++r) {
            if (r < 0 && c < 0) continue;
            std::string t = XrtTblCellText(table, r, c);
            widths[c + 1] = std::max(widths[c + 1], static_cast<double>(t.substr(0, t.find('\n')).size() + 1) * kOutputCharWidth);
        }
    // The pointer closes the file on an early return.
    std::unique_ptr<std::FILE, int (*)(std::FILE *)> out(std::fopen(path, "w"), std::fclose);
    if (!out) return false;
    plPlotterParams *params = pl_newplparams();
    pl_setplparam(params, "PAGESIZE", const_cast<char *>("letter"));
    plPlotter *pl = pl_newpl_r("ps", nullptr, out.get(), stderr, params);
    bool ok = pl != nullptr;
    // (792 - 72) / 18 is 40 rows, less the label row 39.
    int per_page = std::max(1, output_rows_per_page());
    // 100 rows make pages starting at rows 0, 39 and 78. A table without rows still gets one page
    // with its column labels.
    for (int first = 0; ok && (first < rows || first == 0); first += per_page) {
        if (pl_openpl_r(pl) < 0) {
            ok = false;
            break;
        }
        pl_fspace_r(pl, 0, 0, kOutputPageWidth, kOutputPageHeight);
        pl_fontname_r(pl, "Helvetica");
        pl_ffontsize_r(pl, kOutputFontSize);
        pl_flinewidth_r(pl, 0.5);
        double top = kOutputPageHeight - kOutputMargin;
        int last = std::min(rows, first + per_page);
        // The pass at first - 1 draws the column labels, one row height below `top`; the page's
        // cell rows follow beneath.
        for (int r = first - 1; r < last; ++r) {
            double y = top - (r - first + 2) * kOutputRowHeight;
            double x = kOutputMargin;
            for (int c = -1; c < cols; ++c) {
                int row = r < first ? -1 : r;
                if (!(row < 0 && c < 0)) output_text(pl, x, y, XrtTblCellText(table, row, c));
                pl_fbox_r(pl, x, y, x + widths[c + 1], y + kOutputRowHeight);
                x += widths[c + 1];
            }
        }
        ok = pl_closepl_r(pl) >= 0;
        if (rows == 0) break;
    }
    // The plotter goes before the flush, as it may still write to the file while it is deleted. It
    // is deleted even after a failed page.
    if (pl) ok = pl_deletepl_r(pl) >= 0 && ok;
    pl_deleteplparams(params);
    ok = std::fflush(out.get()) == 0 && !std::ferror(out.get()) && ok;
    // Released first, so that the pointer does not close the file again and the result of the
    // close can be checked.
    return std::fclose(out.release()) == 0 && ok;
}
