// The save commands of the chart and table windows on a private X server:
// the export tables of a chart and of a table, the file selector they ask
// through, and what a save leaves on disk.
#include <gtest/gtest.h>

#include <X11/IntrinsicP.h>
#include <Xm/CascadeB.h>
#include <Xm/FileSB.h>
#include <Xm/Form.h>
#include <Xm/PushB.h>
#include <Xm/RowColumn.h>
#include <Xm/TextF.h>

#include <cstdio>
#include <string>
#include <vector>

#include "di_export.h"
#include "message_capture.h"
#include "mx_fixture.h"
#include "test_support.h"
#include "xrt_graph.h"
#include "xrt_table.h"

namespace {

// XtVaGetValues hands out a copy of the label string and XmStringGetLtoR allocates the text, so
// both are released here once the result has been copied. A label without text in the default
// character set gives "" instead of building a string from a null pointer.
std::string Label(Widget w) {
    XmString s = nullptr;
    XtVaGetValues(w, XmNlabelString, &s, nullptr);
    char *text = nullptr;
    XmStringGetLtoR(s, const_cast<char *>(XmFONTLIST_DEFAULT_TAG), &text);
    std::string out = text ? text : "";
    XtFree(text);
    XmStringFree(s);
    return out;
}

// The whole table as CSV text, as the save writes it.
std::string Csv(Widget table) {
    int rows = 0, columns = 0;
    XtVaGetValues(table, xrtTblNumRows, &rows, xrtTblNumColumns, &columns, nullptr);
    char *text = nullptr;
    std::size_t size = 0;
    // The stream lives in memory and its buffer and size are settled by fclose, so the text must
    // not be read before the stream is closed. The string is built from the size, not up to a
    // terminator, and the buffer comes from malloc, hence std::free and not XtFree.
    std::FILE *memory = open_memstream(&text, &size);
    // The range is given by its first and last cell, both included: a table of 3 rows and 4
    // columns is written from 0, 0 to 2, 3.
    EXPECT_TRUE(XrtTblWriteAscii(table, memory, 0, 0, rows - 1, columns - 1, ','));
    std::fclose(memory);
    std::string out(text, size);
    std::free(text);
    return out;
}

void SetCell(Widget table, int row, int column, const char *text) {
    // The context names the cell that the value resource below applies to, so it has to be set
    // before XtVaSetValues.
    XrtTblSetContext(table, row, column);
    XmString s = XmStringCreateLtoR(const_cast<char *>(text), const_cast<char *>(XmFONTLIST_DEFAULT_TAG));
    XtVaSetValues(table, xrtTblCellValueContext, s, nullptr);
    XmStringFree(s);
}

// A window as the planner's chart and table windows are: a menu bar whose
// File pulldown holds the save commands, a chart "GraphWidget" and a table.
class SaveCommands : public mxtest::MotifTest {
  protected:
    void SetUp() override {
        mxtest::MotifTest::SetUp();
        // A fatal failure in the base SetUp returns from that function alone, so it is asked for
        // here before the display is used. TearDown still runs after such a stop and therefore
        // tests the pointers it releases.
        if (HasFatalFailure()) return;
        // Messages go to the capture from here on, and the list is emptied so that a report left
        // by an earlier test cannot satisfy vtest::Reported in this one.
        LibSetMessageRouter(vtest::Capture);
        vtest::Messages().clear();
        shell = XtVaAppCreateShell("chart_window", "ChartWindow", topLevelShellWidgetClass, display, XmNwidth, 500,
                                   XmNheight, 360, nullptr);
        Widget form = XtVaCreateManagedWidget("form", xmFormWidgetClass, shell, nullptr);
        Widget bar = XmCreateMenuBar(form, const_cast<char *>("menuBar"), nullptr, 0);
        Widget pulldown = XmCreatePulldownMenu(bar, const_cast<char *>("File_pulldown"), nullptr, 0);
        XtVaCreateManagedWidget("File", xmCascadeButtonWidgetClass, bar, XmNsubMenuId, pulldown, nullptr);
        // The tests pass this button to the save commands as the calling widget. It sits in the
        // pulldown, not beside the chart, so a command without a widget in its record has to find
        // the chart of the window from here.
        item = XtVaCreateManagedWidget("save_item", xmPushButtonWidgetClass, pulldown, nullptr);
        XtManageChild(bar);
        data = XrtMakeData(1, 2, 3, true);
        // All six values have exact binary fractions, so three decimals print them without
        // rounding: 3.25 becomes 3.250.
        const float a[] = {1.5f, 2.0f, 3.25f}, b[] = {4.0f, 0.5f, 6.0f};
        for (int p = 0; p < 3; ++p) {
            data->Set(0)[p] = a[p];
            data->Set(1)[p] = b[p];
        }
        graph = XtVaCreateManagedWidget("GraphWidget", xtXrtGraphWidgetClass, form, XmNtopAttachment, XmATTACH_WIDGET,
                                        XmNtopWidget, bar, XmNbottomAttachment, XmATTACH_FORM, XmNleftAttachment,
                                        XmATTACH_FORM, XmNrightAttachment, XmATTACH_FORM, XmNwidth, 480, XmNheight,
                                        300, xrtData, data, xrtType, XRT_TYPE_BAR, xrtSetLabels, set_labels,
                                        xrtPointLabels, point_labels, xrtHeaderStrings, header, nullptr);
        XtRealizeWidget(shell);
        // The commands are tried only once the chart is on the screen; the JPEG test compares its
        // picture with the size the widget has then.
        ASSERT_TRUE(mxtest::PumpUntil([&] { return mxtest::IsShown(graph); }));
    }
    void TearDown() override {
        // A test may end with its selector open, after a failed save for instance. It is taken
        // down before the window it belongs to.
        if (Widget dialog = diCurrentFileSelector()) diDestroyDialogCb(dialog, nullptr, nullptr);
        if (shell) XtDestroyWidget(shell);
        mxtest::PumpPending();
        // The chart was given this same pointer, so the data goes after the shell is destroyed and
        // the pending events have run. The router is reset last, which keeps messages of the
        // teardown in the capture.
        if (data) XrtDestroyData(data, true);
        LibSetMessageRouter(nullptr);
    }

    // Presses OK of the current selector with the name typed.
    static void Confirm(const std::string &path) {
        Widget dialog = diCurrentFileSelector();
        // A failed assertion leaves this helper but not the test that called it, which goes on
        // with its next line.
        ASSERT_NE(dialog, nullptr);
        mxtest::ConfirmFileSelection(dialog, path);
    }

    // The pointers start as null so that TearDown can tell what a SetUp that stopped early has
    // made.
    Widget shell = nullptr, item = nullptr, graph = nullptr;
    XrtData *data = nullptr;
    // The label and header lists end with a null entry, so two sets take three slots and three
    // points take four. They are members because the chart is given the arrays in SetUp and again
    // in the cases of the first test.
    char *set_labels[3] = {const_cast<char *>("A"), const_cast<char *>("B"), nullptr};
    char *point_labels[4] = {const_cast<char *>("x1"), const_cast<char *>("x2"), const_cast<char *>("x3"), nullptr};
    char *header[2] = {const_cast<char *>("Load"), nullptr};
};

TEST_F(SaveCommands, ChartExportTableHoldsLabelsCornerAndValues) {
    struct Case {
        const char *what;
        int type;
        bool labels;           // set and point labels given
        // Room for two header lines and the null that ends the list. A null first entry means that
        // no header is set at all.
        char *headers[3];
        const char *expected;
    };
    // The corner shows the header lines joined by a blank, and falls back on the y title "Busy"
    // when there are none. Values fill seven places with three decimals, as in "  1.500". Without
    // point labels a bar chart heads its columns 0.00, 1.00, 2.00, while a plot shows its x values
    // even though point labels are given.
    const Case cases[] = {
        {"the two-set example", XRT_TYPE_BAR, true, {header[0], nullptr, nullptr},
         "Load,x1,x2,x3\nA,  1.500,  2.000,  3.250\nB,  4.000,  0.500,  6.000\n"},
        {"two header lines", XRT_TYPE_BAR, true, {header[0], const_cast<char *>("Now"), nullptr},
         "Load Now,x1,x2,x3\nA,  1.500,  2.000,  3.250\nB,  4.000,  0.500,  6.000\n"},
        {"no labels, no header: the y title", XRT_TYPE_BAR, false, {nullptr},
         "Busy,0.00,1.00,2.00\n,  1.500,  2.000,  3.250\n,  4.000,  0.500,  6.000\n"},
        {"a plot: x values", XRT_TYPE_PLOT, true, {header[0], nullptr, nullptr},
         "Load,      0,      1,      2\nA,  1.500,  2.000,  3.250\nB,  4.000,  0.500,  6.000\n"},
    };
    for (const Case &c : cases) {
        // Each case sets the type, labels, header and y title anew, since all cases share one
        // chart and would otherwise inherit from the case before.
        XtVaSetValues(graph, xrtType, c.type, xrtSetLabels, c.labels ? set_labels : nullptr, xrtPointLabels,
                      c.labels ? point_labels : nullptr, xrtHeaderStrings, c.headers[0] ? c.headers : nullptr,
                      xrtYTitle, "Busy", nullptr);
        Widget table = diGraphToExportTable(graph, shell);
        ASSERT_NE(table, nullptr) << c.what;
        EXPECT_EQ(Csv(table), c.expected) << c.what;
        XtDestroyWidget(table);
    }
    // A chart without data has no table.
    XtVaSetValues(graph, xrtData, nullptr, nullptr);
    EXPECT_EQ(diGraphToExportTable(graph, shell), nullptr);
    // The member kept the pointer while the chart had no data, so the chart can be given it back.
    XtVaSetValues(graph, xrtData, data, nullptr);
}

TEST_F(SaveCommands, TableExportReadsTitleLabelsThenRows) {
    Widget source = XtVaCreateWidget("source", xtXrtTableWidgetClass, shell, xrtTblNumRows, 2, xrtTblNumColumns, 2,
                                     nullptr);
    SetCell(source, 0, 0, "12.5");
    SetCell(source, 0, 1, "3");
    SetCell(source, 1, 0, "40");
    SetCell(source, 1, 1, "a,b");
    Widget table = diCopyExportTable(source, shell, "Disk load", {"dsk0", "dsk1"}, {"Disk", "Util", "Queue"});
    ASSERT_NE(table, nullptr);
    // The 2 by 2 source grows to 4 rows and 3 columns: a title row padded with empty cells, the
    // column labels, and a leading column of row labels. The comma inside a cell is written as a
    // backslash and a comma, so "a,b" stays one field.
    EXPECT_EQ(Csv(table), "Disk load,,\nDisk,Util,Queue\ndsk0,12.5,3\ndsk1,40,a\\,b\n");
    XtDestroyWidget(table);
    // Without row labels the corner's label has no column.
    table = diCopyExportTable(source, shell, "", {}, {"Disk", "Util", "Queue"});
    // An empty title adds no row either, so the two data rows come out as three lines.
    EXPECT_EQ(Csv(table), "Util,Queue\n12.5,3\n40,a\\,b\n");
    XtDestroyWidget(table);
}

TEST_F(SaveCommands, SelectorAsksWithTheCommandsTitleAndButtons) {
    XrtTableSaveRec save;
    // The command is called as the toolkit would call it, with the record as client data. It fills
    // in the widget of a record that names none.
    save_asciiCB(item, &save, nullptr);
    Widget dialog = diCurrentFileSelector();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(save.widget, graph);   // kind 0: the window's chart
    EXPECT_EQ(XtName(dialog), std::string("Save Data to a CSV ASCII File"));
    EXPECT_EQ(mxtest::ShellTitle(XtParent(dialog)), "Save Data to a CSV ASCII File");
    EXPECT_EQ(Label(XmFileSelectionBoxGetChild(dialog, XmDIALOG_OK_BUTTON)), "Save");
    EXPECT_EQ(Label(XmFileSelectionBoxGetChild(dialog, XmDIALOG_CANCEL_BUTTON)), "Cancel");
    // The record of this command brings no help callback, so the button is hidden; the second
    // selector below has one and shows it.
    EXPECT_FALSE(XtIsManaged(XmFileSelectionBoxGetChild(dialog, XmDIALOG_HELP_BUTTON)));
    XmString pattern = nullptr;
    XtVaGetValues(dialog, XmNpattern, &pattern, nullptr);
    char *text = nullptr;
    XmStringGetLtoR(pattern, const_cast<char *>(XmFONTLIST_DEFAULT_TAG), &text);
    EXPECT_STREQ(text, "*.csv");
    XtFree(text);
    XmStringFree(pattern);
    // Cancel without a callback of its own destroys the dialog.
    XtCallCallbacks(dialog, XmNcancelCallback, nullptr);
    mxtest::PumpPending();
    EXPECT_EQ(diCurrentFileSelector(), nullptr);

    // A record's own Cancel and Help callbacks.
    static int cancelled = 0, helped = 0;
    DiFileSelectorRec record;
    record.ok_label = "Keep";
    record.pattern = "*.dat";
    record.cancel_callback = [](Widget, XtPointer, XtPointer) { ++cancelled; };
    record.help_callback = [](Widget, XtPointer, XtPointer) { ++helped; };
    // The call returns the parent it was given, not the dialog, which is fetched from
    // diCurrentFileSelector.
    EXPECT_EQ(CreateFileSelector(shell, "Keep this", &record), shell);
    dialog = diCurrentFileSelector();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(Label(XmFileSelectionBoxGetChild(dialog, XmDIALOG_OK_BUTTON)), "Keep");
    EXPECT_TRUE(XtIsManaged(XmFileSelectionBoxGetChild(dialog, XmDIALOG_HELP_BUTTON)));
    XtCallCallbacks(dialog, XmNhelpCallback, nullptr);
    XtCallCallbacks(dialog, XmNcancelCallback, nullptr);
    EXPECT_EQ(helped, 1);
    EXPECT_EQ(cancelled, 1);
    // A Cancel callback of the record takes the place of the default that destroys the dialog, so
    // the selector is still open here and TearDown removes it.
    EXPECT_EQ(diCurrentFileSelector(), dialog);
}

TEST_F(SaveCommands, CsvSaveKeepsTheOldFileAndAFailedSaveKeepsTheDialog) {
    vtest::TempDir dir;
    const std::string path = dir.file("load.csv");
    vtest::WriteFile(path, "earlier content\n");
    XrtTableSaveRec save;
    save_asciiCB(item, &save, nullptr);

    // OK without a name does nothing.
    Confirm("");
    EXPECT_NE(diCurrentFileSelector(), nullptr);
    EXPECT_EQ(vtest::ReadFile(path), "earlier content\n");

    Confirm(path);
    EXPECT_EQ(diCurrentFileSelector(), nullptr);
    EXPECT_EQ(vtest::ReadFile(path), "Load,x1,x2,x3\nA,  1.500,  2.000,  3.250\nB,  4.000,  0.500,  6.000\n");
    // The old content moves to the name with ".bak" added, and the message names that backup.
    EXPECT_EQ(vtest::ReadFile(path + ".bak"), "earlier content\n");
    EXPECT_TRUE(vtest::Reported("BACKUP_KEPT", path + ".bak"));

    // A folder that cannot hold the file: NOWRITE, and the dialog stays for
    // another name.
    vtest::WriteFile(dir.file("plain"), "a file, not a folder\n");
    save_asciiCB(item, &save, nullptr);
    Confirm(dir.file("plain/load.csv"));
    EXPECT_TRUE(vtest::Reported("NOWRITE", dir.file("plain/load.csv")));
    EXPECT_NE(diCurrentFileSelector(), nullptr);

    // A write that fails midway leaves the file and its backup as they were.
    vtest::Messages().clear();
    {
        // The CSV takes 66 bytes, 14 for the head line and 26 for each of two sets, so a limit of
        // 16 stops it partway. The block ends the limit before the results are read. The selector
        // is the one the failed save above left open.
        const vtest::FileSizeLimit limit(16);
        Confirm(path);
    }
    EXPECT_TRUE(vtest::Reported("NOWRITE", path));
    EXPECT_FALSE(vtest::Reported("BACKUP_KEPT"));
    // A backup made before the failed write would have put the "Load" table here in place of the
    // earlier content.
    EXPECT_EQ(vtest::ReadFile(path + ".bak"), "earlier content\n");
    EXPECT_EQ(vtest::ReadFile(path).substr(0, 5), "Load,");
}

TEST_F(SaveCommands, TableSavesAsCsvAndSylkAndTheChartAsJpeg) {
    Widget source = XtVaCreateWidget("source", xtXrtTableWidgetClass, shell, xrtTblNumRows, 1, xrtTblNumColumns, 2,
                                     nullptr);
    SetCell(source, 0, 0, "12.5");
    SetCell(source, 0, 1, "busy");
    XrtTableSaveRec save;
    // A record of kind 1 brings its own widget, title and labels. The first of the three column
    // labels belongs above the row labels, so two data columns need three.
    save.kind = 1;
    save.widget = source;
    save.title = "Disk load";
    save.row_labels = {"dsk0"};
    save.column_labels = {"Disk", "Util", "State"};
    vtest::TempDir dir;

    save_asciiCB(item, &save, nullptr);
    EXPECT_EQ(save.widget, source);   // a table's record keeps its table
    Confirm(dir.file("disks.csv"));
    EXPECT_EQ(vtest::ReadFile(dir.file("disks.csv")), "Disk load,,\nDisk,Util,State\ndsk0,12.5,busy\n");

    save_sylkCB(item, &save, nullptr);
    ASSERT_NE(diCurrentFileSelector(), nullptr);
    EXPECT_EQ(XtName(diCurrentFileSelector()), std::string("Save Data to a CSV SYLK File"));
    Confirm(dir.file("disks.slk"));
    const std::string sylk = vtest::ReadFile(dir.file("disks.slk"));
    // rfind from position 0 matches at the very start or not at all, so this asks for a prefix.
    EXPECT_EQ(sylk.rfind("ID;", 0), 0u) << sylk;
    EXPECT_NE(sylk.find("C;Y1;X1;K\"Disk load\""), std::string::npos) << sylk;
    // Rows and columns count from 1. The first data row is Y3, after the title and the column
    // labels, and its first value is X2, after the row label. Numbers stand bare where texts such
    // as the title are quoted.
    EXPECT_NE(sylk.find("C;Y3;X2;K12.5"), std::string::npos) << sylk;
    EXPECT_NE(sylk.find("\nE\n"), std::string::npos) << sylk;

    XrtTableSaveRec chart;
    save_jpgCB(item, &chart, nullptr);
    EXPECT_EQ(XtName(diCurrentFileSelector()), std::string("Save JPG File"));
    Confirm(dir.file("chart.jpg"));
    EXPECT_EQ(diCurrentFileSelector(), nullptr);
    // An outside program reads the picture back, so format and size are judged independently of
    // the code that wrote it. The size must be that of the chart widget.
    const vtest::RunResult identify =
        vtest::Run({vtest::FindInPath("identify"), "-format", "%m %wx%h", dir.file("chart.jpg")});
    EXPECT_EQ(identify.out, "JPEG " + std::to_string(graph->core.width) + "x" + std::to_string(graph->core.height))
        << identify.err;
    // A JPEG that cannot be written says so; so does one of a table.
    save_jpgCB(item, &chart, nullptr);
    Confirm(dir.file("none/chart.jpg"));
    EXPECT_TRUE(vtest::Reported("NOWRITE", dir.file("none/chart.jpg")));
    // The failed save left its selector open; it is removed so that the next Confirm meets the
    // dialog of the next command.
    diDestroyDialogCb(diCurrentFileSelector(), nullptr, nullptr);
    save_jpgCB(item, &save, nullptr);
    Confirm(dir.file("table.jpg"));
    EXPECT_TRUE(vtest::Reported("NOWRITE", dir.file("table.jpg")));
    EXPECT_FALSE(vtest::FileExists(dir.file("table.jpg")));
}

}  // namespace
