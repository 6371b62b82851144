// The table's writers: ASCII with its escapes, SYLK against a kept file,
// chart data into cells, and a write that fails is told.
#include <gtest/gtest.h>

#include <Xm/Xm.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "test_support.h"
#include "xrt_table.h"
#include "xrt_window.h"

namespace {

using xrttest::XrtWindow;

// Reads the whole file as bytes. Binary mode keeps line ends as they were written, so the exact
// comparisons below hold. A path that cannot be opened gives an empty string, not an error.
std::string slurp(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// XrtTblSetContext picks the cell that the next "...Context" resource applies to, so it has to
// come before XtVaSetValues. The string is freed here while the tests read the cell later, so they
// rely on the table holding its own copy.
void set_cell(Widget table, int row, int column, const char *text) {
    XrtTblSetContext(table, row, column);
    XmString s = XmStringCreateLtoR(const_cast<char *>(text), const_cast<char *>(XmFONTLIST_DEFAULT_TAG));
    XtVaSetValues(table, xrtTblCellValueContext, s, nullptr);
    XmStringFree(s);
}

class XrtTableWriters : public XrtWindow {
  protected:
    // A 3 by 3 table: a comma in one cell, two lines in another, numbers.
    Widget Table3x3() {
        // The table is created but neither managed nor realized: cell texts and the writers are
        // tested without a window.
        Widget table = XtVaCreateWidget("table", xtXrtTableWidgetClass, shell, xrtTblNumRows, 3, xrtTblNumColumns, 3,
                                        nullptr);
        const char *cells[3][3] = {{"Node", "a,b", "x\ny"}, {"saturn", "12.50", " 3 "}, {"", "-0.5", "q;r"}};
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) set_cell(table, r, c, cells[r][c]);
        return table;
    }
};

TEST_F(XrtTableWriters, AsciiEscapesCommasAndLineEnds) {
    Widget table = Table3x3();
    EXPECT_EQ(XrtTblCellText(table, 0, 2), "x\ny");
    vtest::TempDir dir;
    std::string path = dir.file("table.csv");
    std::FILE *f = std::fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    // Both corners are part of the range, so 0,0 to 2,2 is the whole 3 by 3 table.
    EXPECT_TRUE(XrtTblWriteAscii(table, f, 0, 0, 2, 2, ','));
    std::fclose(f);
    // The delimiter inside "a,b" gets a backslash, and the line end in "x\ny" becomes a backslash
    // and an n, so a table row stays one line of the file. Blanks and semicolons pass unchanged,
    // and the empty cell leaves nothing before its comma.
    EXPECT_EQ(slurp(path), "Node,a\\,b,x\\ny\nsaturn,12.50, 3 \n,-0.5,q;r\n");

    // A range inside the table, another delimiter; a range past the end is cut.
    f = std::fopen(path.c_str(), "w");
    EXPECT_TRUE(XrtTblWriteAscii(table, f, 1, 1, 9, 9, '\t'));
    std::fclose(f);
    EXPECT_EQ(slurp(path), "12.50\t 3 \n-0.5\tq;r\n");
}

TEST_F(XrtTableWriters, RowsAddedAndDeletedMoveTheirCells) {
    Widget table = Table3x3();
    char l0[] = "first", l1[] = "second", l2[] = "third";
    char *labels[] = {l0, l1, l2, nullptr};
    XtVaSetValues(table, xrtTblRowLabels, labels, nullptr);
    // The value 7 marks cell 1,1. Two rows inserted above must carry it to 3,1, together with the
    // row label "second".
    XrtTblSetContext(table, 1, 1);
    XtVaSetValues(table, xrtTblUserDataContext, reinterpret_cast<XtPointer>(7), nullptr);
    // Header lines inserted at the top with their text in column 0.
    const char *header[] = {"Vantrel Rivovav Graph", nullptr, nullptr, "Host: saturn", nullptr, nullptr};
    // The texts run row by row, three to a row: entries 0 to 2 fill the first new row and 3 to 5
    // the second. A null leaves its cell empty.
    XrtTblAddRows(table, 0, 2, header, 3);
    int rows = 0;
    XtVaGetValues(table, xrtTblNumRows, &rows, nullptr);
    EXPECT_EQ(rows, 5);
    XrtTblSetContext(table, 3, 1);
    XtPointer data = nullptr;
    XtVaGetValues(table, xrtTblUserDataContext, &data, nullptr);
    EXPECT_EQ(data, reinterpret_cast<XtPointer>(7));
    EXPECT_EQ(XrtTblCellText(table, 3, XRTTBL_LABEL), "second");
    EXPECT_EQ(XrtTblCellText(table, 0, XRTTBL_LABEL), "");
    // Row 2 is now the old "Node" row. Taking it out moves "second" from row 3 up to row 2 and
    // leaves four rows.
    XrtTblDeleteRows(table, 2, 1);
    EXPECT_EQ(XrtTblCellText(table, 2, XRTTBL_LABEL), "second");
    XrtTblAddRows(table, 99, 1, nullptr, 0);   // an empty row at the end
    vtest::TempDir dir;
    std::string path = dir.file("table.csv");
    std::FILE *f = std::fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(XrtTblWriteAscii(table, f, 0, 0, 99, 99, ','));
    std::fclose(f);
    EXPECT_EQ(slurp(path), "Vantrel Rivovav Graph,,\nHost: saturn,,\nsaturn,12.50, 3 \n,-0.5,q;r\n,,\n");
}

// The comparison is byte for byte, so an intended change in the SYLK output needs a new
// tests/data/xrt/table.slk too.
TEST_F(XrtTableWriters, SylkEqualsTheKeptFile) {
    Widget table = Table3x3();
    vtest::TempDir dir;
    std::string path = dir.file("table.slk");
    std::FILE *f = std::fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(XrtTblWriteSylk(table, f, 0, 0, 2, 2));
    std::fclose(f);
    EXPECT_EQ(slurp(path), slurp(std::string(VANTREL_SOURCE_DIR) + "/tests/data/xrt/table.slk"));
}

TEST_F(XrtTableWriters, AFailedWriteIsTold) {
    Widget table = Table3x3();
    // A long cell, so the writes overflow the stream's buffer.
    set_cell(table, 1, 1, std::string(100000, 'z').c_str());
    for (bool sylk : {false, true}) {
        // Opening /dev/full succeeds, but writing to it fails for lack of space. Data that still
        // fitted the buffer would fail only in fclose, after the writer had given its answer.
        std::FILE *f = std::fopen("/dev/full", "w");
        ASSERT_NE(f, nullptr);
        EXPECT_FALSE(sylk ? XrtTblWriteSylk(table, f, 0, 0, 2, 2) : XrtTblWriteAscii(table, f, 0, 0, 2, 2, ','));
        std::fclose(f);
    }
}

TEST_F(XrtTableWriters, ChartDataIntoCells) {
    // Two sets of three points. The deleter frees the data also when an ASSERT leaves the test
    // early.
    std::unique_ptr<XrtData, void (*)(XrtData *)> data(XrtMakeData(1, 2, 3, true),
                                                      [](XrtData *d) { XrtDestroyData(d, true); });
    const float values[2][3] = {{1.5f, 2.25f, 30}, {4, 0.125f, 6}};
    for (int s = 0; s < 2; ++s)
        for (int p = 0; p < 3; ++p) data->y[s][p] = values[s][p];
    // This replaces the 6 with the data's own hole value; the cell for it, at 2,3, must come out
    // empty.
    data->y[1][2] = data->hole;
    Widget table = XtVaCreateWidget("table", xtXrtTableWidgetClass, shell, nullptr);
    // The table was made without a size. The call gives it one row of point values plus one per
    // set, and one label column plus one per point: 3 by 4.
    ASSERT_TRUE(XrtTblGetGraphData(table, data.get(), "%.2f"));
    int rows = 0, columns = 0;
    XtVaGetValues(table, xrtTblNumRows, &rows, xrtTblNumColumns, &columns, nullptr);
    EXPECT_EQ(rows, 3);
    EXPECT_EQ(columns, 4);
    // The format applies to the top row as well as to the values. 0.125 is exact in binary, so
    // "%.2f" rounds the tie to the even digit and gives 0.12.
    const char *expect[3][4] = {{"", "0.00", "1.00", "2.00"}, {"", "1.50", "2.25", "30.00"}, {"", "4.00", "0.12", ""}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_EQ(XrtTblCellText(table, r, c), expect[r][c]) << r << "," << c;
    EXPECT_FALSE(XrtTblGetGraphData(table, nullptr, "%.2f"));
}

TEST(XrtTableFloatCheck, WholeTextIsANumber) {
    struct Case {
        const char *text;
        bool is_float;
        // Blanks around a number are allowed, but other text after it is not. "nan" is refused
        // although strtod would take it, and 1e999 is beyond the range of a double.
        double value;
    } cases[] = {{"12.5", true, 12.5}, {" -3 ", true, -3},  {"1e3", true, 1000}, {"12abc", false, 0},
                 {"", false, 0},       {"  ", false, 0},    {"abc", false, 0},  {"1.2.3", false, 0},
                 {"nan", false, 0},    {"1e999", false, 0}};
    for (const Case &c : cases) {
        double v = 0;
        EXPECT_EQ(XrtTblIsFloat(c.text, &v), c.is_float) << c.text;
        if (c.is_float) {
            EXPECT_DOUBLE_EQ(v, c.value) << c.text;
        }
    }
    EXPECT_FALSE(XrtTblIsFloat(nullptr, nullptr));
}

}  // namespace
