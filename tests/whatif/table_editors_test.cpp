// The planner's table editors on a small model (two nodes, classes A, B
// with subclasses and the SERVER_MT class DB, a software server on each
// node, five measured users on node A), driven under Xvfb with XTest
// clicks and typing: the user growth window, the assigned class window
// and the server load window, their refusals, Close, Cancel, the window
// manager's close and File > Save > ASCII.
#include <gtest/gtest.h>

#include <X11/IntrinsicP.h>
#include <Xbae/MatrixP.h>
#include <Xm/MessageB.h>
#include <Xm/RowColumn.h>
#include <Xm/TextF.h>
#include <Xm/ToggleB.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cs_measured.h"
#include "cs_model.h"
#include "di_export.h"
#include "model_builders.h"
#include "lib_settings.h"
#include "pl_class_tables.h"
#include "pl_reports.h"
#include "pl_table_state.h"
#include "pl_tables.h"
#include "pl_whatif.h"
#include "planner_fixture.h"
#include "test_support.h"
#include "xrt_table.h"
#include "xrt_tools.h"

// After the planner's headers: XInput.h defines AddToList.
#include <X11/extensions/XTest.h>

namespace {

using pltest::Messages;
using pltest::Reported;

Widget Anywhere(const char *pattern) { return XtNameToWidget(component[0].shell, pattern); }

std::string Text(Widget table, int row, int column) { return XrtTblCellText(table, row, column); }

int Datum(Widget table, int row, int column) {
    XtPointer datum = nullptr;
    XrtTblSetContext(table, row, column);
    XtVaGetValues(table, xrtTblUserDataContext, &datum, nullptr);
    return static_cast<int>(reinterpret_cast<std::intptr_t>(datum));
}

std::string Format(const char *format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// The message of the open information dialog ("" when none is open); the
// dialog is closed.
std::string TakeNotice() {
    Widget box = Anywhere("*infobox");
    if (!box) return {};
    const std::string text = mxtest::LabelOf(XmMessageBoxGetChild(box, XmDIALOG_MESSAGE_LABEL));
    XtDestroyWidget(XtParent(box));
    mxtest::PumpPending();
    return text;
}

bool Editing(Widget table, int row, int column) {
    int r = -1, c = -1;
    Widget field = XrtTblGetTextField(table);
    return XrtTblGetCurrentCell(table, &r, &c) && r == row && c == column && field && XtIsManaged(field);
}

// A click of the first button inside cell (row, column); a row of -1 is
// the column label.
void ClickCell(Widget table, int row, int column) {
    // Scrolled to the cell first, as a user would.
    XbaeMatrixMakeCellVisible(table, row < 0 ? 0 : row, column);
    mxtest::PumpPending();
    int x = 0, y = 0;
    XbaeMatrixRowColToXY(table, row < 0 ? 0 : row, column, &x, &y);
    Widget cells = reinterpret_cast<XbaeMatrixWidget>(table)->matrix.center_clip;
    if (row < 0) {
        // The label row stands above the clip window of the cells.
        Window child = 0;
        int rx = 0, ry = 0;
        XTranslateCoordinates(XtDisplay(table), XtWindow(cells), XtWindow(table), x + 6, y - 6, &rx, &ry, &child);
        mxtest::PointerAt(table, rx, ry);
    } else {
        mxtest::PointerAt(cells, x + 6, y + 6);
    }
    XTestFakeButtonEvent(XtDisplay(table), 1, True, CurrentTime);
    XTestFakeButtonEvent(XtDisplay(table), 1, False, CurrentTime);
    XFlush(XtDisplay(table));
}

// Types the text into cell (row, column) and presses Return; answers once
// the cell shows `shown` or a notice is up.
// With `whole`, the text is put into the editor at once (the editor takes
// no more characters than its column is wide), then Return is pressed.
void Enter(Widget table, int row, int column, const std::string &text, const std::string &shown = {},
           bool whole = false) {
    {
        // Xbae leaks the rendition it makes each time it gives the cell
        // editor the table's font.
        const mxtest::LeaksIgnored xbae;
        ClickCell(table, row, column);
        ASSERT_TRUE(mxtest::PumpUntil([&] { return Editing(table, row, column); })) << row << "," << column;
    }
    mxtest::PumpPending();
    // What is typed replaces the editor's text.
    XtVaSetValues(XrtTblGetTextField(table), XmNvalue, whole ? text.c_str() : "", nullptr);
    if (!whole) mxtest::TypeText(text);
    mxtest::PressKey("Return");
    ASSERT_TRUE(mxtest::PumpUntil([&] {
        return Anywhere("*infobox") || (!shown.empty() && Text(table, row, column) == shown);
    })) << text << " -> " << Text(table, row, column);
}

// Ends a refused edit: its notice gone, the editor left with Escape.
std::string FieldText(Widget table) {
    char *value = nullptr;
    XtVaGetValues(XrtTblGetTextField(table), XmNvalue, &value, nullptr);
    std::string text = value ? value : "";
    XtFree(value);
    return text;
}

// Ends a refused edit with Escape: the editor shows the cell's text again.
void DropEdit(Widget table) {
    int row = -1, column = -1;
    XrtTblGetCurrentCell(table, &row, &column);
    mxtest::PressKey("Escape");
    EXPECT_TRUE(mxtest::PumpUntil([&] { return FieldText(table) == Text(table, row, column); }));
}

// Saves through a File > Save entry into a file of that name in a fresh
// folder; answers the file's bytes.
std::string SaveThrough(Widget shell, const char *button, const char *name) {
    const vtest::TempDir dir;
    const std::string path = dir.file(name);
    Widget save = XtNameToWidget(shell, button);
    EXPECT_NE(save, nullptr) << button;
    if (!save) return {};
    XtCallCallbacks(save, XmNactivateCallback, nullptr);
    mxtest::PumpPending();
    Widget selector = diCurrentFileSelector();
    EXPECT_NE(selector, nullptr);
    if (!selector) return {};
    mxtest::ConfirmFileSelection(selector, path);
    EXPECT_TRUE(mxtest::PumpUntil([&] { return std::filesystem::exists(path); })) << path;
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// File > Save > ASCII...: the file's lines.
std::vector<std::string> SaveAscii(Widget shell) {
    std::istringstream in(SaveThrough(shell, "*Save_ascii_button", "table.csv"));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Opens a window with its creation call (which may start editing a cell:
// see Enter for Xbae's leak).
int Open(int (*create)(Widget)) {
    const mxtest::LeaksIgnored xbae;
    return create(pltest::MainWindow());
}

void Press(Widget shell, const char *button) {
    Widget w = XtNameToWidget(shell, button);
    ASSERT_NE(w, nullptr) << button;
    XtCallCallbacks(w, XmIsToggleButton(w) ? XmNvalueChangedCallback : XmNactivateCallback, nullptr);
    mxtest::PumpPending();
}

class TableEditorsTest : public pltest::PlannerWindowTest {
  protected:
    CsNode *node_a = nullptr, *node_b = nullptr;

    void SetUp() override {
        PlannerWindowTest::SetUp();
        BuildModel(true);
        Messages().clear();
        SetConfigModified(0);
    }

    void BuildModel(bool servers) {
        node_a = vtest::AddNode("nodeA", 11);
        node_b = vtest::AddNode("nodeB", 11);
        vtest::AddClassDef("A");
        vtest::AddClassDef("B");
        vtest::AddClassDef("DB")->model_type = 7;
        for (const char *c : {"A", "B", "DB"}) vtest::AddClassOn(node_a, c);
        for (CsNode *n : {node_a, node_b}) {
            CsClass *b = CsFind(n->classes, "B");
            vtest::AddSubclassOn(b, "b1");
            vtest::AddSubclassOn(b, "b2");
        }
        if (servers) {
            vtest::AddSserver(node_a, "DB");
            vtest::AddSserver(node_b, "DB");
            CsNodeSserver *e = vtest::AddLoadEntry(node_a, &CsFind(node_a->classes, "A")->sservers, "nodeA$DB");
            e->Call()->sync_visits = 2.5;
            e->Call()->protocol = 4;
        }
        vtest::AddMeasuredUsers(node_a, {{"alice", 1, 10, 5000, 2000, 4, 30, 50, 10, 300, 100},
                                         {"bob", 2, 4, 2000, 800, 2, 12, 20, 8, 200, 56},
                                         {"carol", 1, 20, 9000, 1000, 6, 60, 90, 30, 100, 28},
                                         {"dave", 2, 8, 4000, 400, 1, 16, 10, 2, 50, 14},
                                         {"erin", 1, 0, 0, 0, 0, 0, 0, 0, 0, 0}});
        node_ptr = node_a;
    }

    static Widget Table(const char *name) { return Anywhere((std::string("*") + name).c_str()); }
};

// ------------------------------------------------------------ user growth

TEST_F(TableEditorsTest, UserGrowthWindowEditsTypesAndValues) {
    // The saturation analysis's "Advanced..." opens this window.
    const SaturationAdvancedCall advanced = SaturationSetAdvancedCall(nullptr);
    EXPECT_EQ(advanced, createEugTable);
    SaturationSetAdvancedCall(advanced);

    CsFind(node_a->classes, "B")->w.growth = 0.25;
    ASSERT_EQ(Open(createEugTable), 1);
    EXPECT_TRUE(Reported("EDIT_CLS_GROW"));
    EXPECT_EQ(Open(createEugTable), 0);   // at most one
    Widget table = Table("eugTable");
    ASSERT_NE(table, nullptr);
    Widget shell = XrtGetShell(table);
    EXPECT_EQ(mxtest::ShellTitle(shell), "User Growth Window");
    ASSERT_TRUE(mxtest::PumpUntil([&] { return mxtest::IsShown(table); }));
    const char *classes[] = {"A", "B", "DB"};
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(Text(table, r, XRTTBL_LABEL), classes[r]);
        EXPECT_EQ(Text(table, r, 1), " 0.00");
        EXPECT_EQ(std::string(XtName(XbaeMatrixGetCellWidget(table, r, 0))), "growthType");
    }

    // Values: any number, negatives too; the whole text must be one.
    struct Case {
        int row;
        const char *typed, *shown, *notice;
    } cases[] = {
        {0, "-5", "-5.00", ""},
        {1, "12abc", " 0.00", "Growth Value of B: \"12abc\" is not a number."},
        {1, "1e308", " 0.00", "Growth Value of B: 1e308 is out of range: enter a number from -1e+16 to 1e+16."},
        {1, "3", " 3.00", ""},
    };
    for (const Case &c : cases) {
        // A refused value leaves the cell as it was: wait for the notice.
        Enter(table, c.row, 1, c.typed, *c.notice ? "" : c.shown);
        EXPECT_EQ(TakeNotice(), c.notice) << c.typed;
        if (*c.notice) DropEdit(table);
        EXPECT_EQ(Text(table, c.row, 1), c.shown) << c.typed;
    }

    // "Compound" for class A.
    Widget menu = XbaeMatrixGetCellWidget(table, 0, 0);
    Widget pulldown = nullptr;
    XtVaGetValues(menu, XmNsubMenuId, &pulldown, nullptr);
    ASSERT_NE(pulldown, nullptr);
    Widget compound = XtNameToWidget(pulldown, "Compound");
    ASSERT_NE(compound, nullptr);
    XtVaSetValues(menu, XmNmenuHistory, compound, nullptr);   // what choosing it shows
    XtCallCallbacks(compound, XmNactivateCallback, nullptr);
    EXPECT_EQ(Datum(table, 0, 0), 1);
    mxtest::Snap(shell, "planner_user_growth");

    const std::vector<std::string> lines = SaveAscii(shell);
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], "Classname,Growth Type,Growth Value");
    EXPECT_EQ(lines[1], "A,Compound,-5.00");
    EXPECT_EQ(lines[2], "B,Linear, 3.00");

    eugFileMenuCb(table, reinterpret_cast<XtPointer>(TBL_CLOSE), nullptr);
    mxtest::PumpPending();
    EXPECT_EQ(Table("eugTable"), nullptr);
    EXPECT_EQ(CsConfigModified(), 1);
    const CsClassDef *a = CsFind(cur_list->class_defs, "A"), *b = CsFind(cur_list->class_defs, "B");
    EXPECT_EQ(a->growth_type, 1);
    EXPECT_DOUBLE_EQ(a->growth, -5.0);
    EXPECT_EQ(b->growth_type, 0);
    EXPECT_DOUBLE_EQ(b->growth, 3.0);
    // A class with subclasses gives its value to each subclass and keeps its own.
    for (CsNode *n : {node_a, node_b}) {
        EXPECT_DOUBLE_EQ(CsFind(n->classes, "A")->w.growth, -5.0) << n->name;
        const CsClass *cb = CsFind(n->classes, "B");
        EXPECT_DOUBLE_EQ(cb->w.growth, n == node_a ? 0.25 : 0.0) << n->name;
        for (const CsSubclass *s = cb->subclasses; s; s = s->Next()) EXPECT_DOUBLE_EQ(s->w.growth, 3.0) << s->name;
    }

    // Reopened, class A shows "Compound"; Cancel and the window manager's
    // close keep the definitions as they are.
    ASSERT_EQ(Open(createEugTable), 1);
    table = Table("eugTable");
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(Datum(table, 0, 0), 1);
    EXPECT_EQ(Datum(table, 1, 0), 0);
    Widget shown = nullptr;
    XtVaGetValues(XbaeMatrixGetCellWidget(table, 0, 0), XmNmenuHistory, &shown, nullptr);
    ASSERT_NE(shown, nullptr);
    EXPECT_STREQ(XtName(shown), "Compound");
    EXPECT_EQ(Text(table, 0, 1), "-5.00");
    Enter(table, 2, 1, "9", " 9.00");
    eugFileMenuCb(table, reinterpret_cast<XtPointer>(TBL_CANCEL), nullptr);
    mxtest::PumpPending();
    EXPECT_EQ(Table("eugTable"), nullptr);
    EXPECT_DOUBLE_EQ(CsFind(cur_list->class_defs, "DB")->growth, 0.0);

    ASSERT_EQ(Open(createEugTable), 1);
    table = Table("eugTable");
    ASSERT_NE(table, nullptr);
    mxtest::SendWmDelete(XtDisplay(table), XtWindow(XrtGetShell(table)));
    ASSERT_TRUE(mxtest::PumpUntil([] { return Table("eugTable") == nullptr; }));
    EXPECT_TRUE(eugSaveRec.row_labels.empty());
    EXPECT_EQ(CsFind(cur_list->class_defs, "A")->growth_type, 1);
}

// ---------------------------------------------------------- assigned class

TEST_F(TableEditorsTest, AssignedClassWindowEditsTransactionsAndClasses) {
    const pltest::WorkingFolder folder;
    ASSERT_EQ(Open(createEacTable), 1);
    EXPECT_TRUE(Reported("EDIT_ASGN_CLS"));
    Widget table = Table("eacTable");
    ASSERT_NE(table, nullptr);
    Widget shell = XrtGetShell(table);
    EXPECT_EQ(mxtest::ShellTitle(shell), "Edit Assigned Class");
    ASSERT_TRUE(mxtest::PumpUntil([&] { return mxtest::IsShown(table); }));
    // Users with transactions only; the Unix column set.
    int rows = 0, columns = 0;
    XtVaGetValues(table, xrtTblNumRows, &rows, xrtTblNumColumns, &columns, nullptr);
    ASSERT_EQ(rows, 4);
    EXPECT_EQ(columns, 12);
    EXPECT_EQ(Text(table, -1, 9), "RSS");
    EXPECT_EQ(Text(table, 0, 0), "alice");
    EXPECT_EQ(Text(table, 0, 1), "  1");
    EXPECT_EQ(Text(table, 0, 2), "A");
    EXPECT_EQ(Text(table, 1, 3), "      4");
    EXPECT_EQ(Datum(table, 3, 1), 4);

    const std::string alice_cpu = Format("%7.3f", CsUnnormalizeCpu(node_a, nullptr, 4));
    // Trans #: "-1" refused; "0" taken with zero figures but the whole CPU;
    // "2.6" shown as 3 with figures over 2.6.
    Enter(table, 0, 3, "-1");
    EXPECT_EQ(TakeNotice(), "Enter a Positive Integer value...");
    DropEdit(table);
    EXPECT_EQ(Text(table, 0, 3), "     10");
    Enter(table, 0, 3, "12abc");
    EXPECT_EQ(TakeNotice(), "Enter a Positive Integer value...");
    DropEdit(table);
    Enter(table, 0, 3, "0", "      0");
    EXPECT_EQ(TakeNotice(), "");
    for (int c = 4; c <= 8; ++c) EXPECT_EQ(Text(table, 0, c), c == 5 ? alice_cpu : "  0.000") << c;
    EXPECT_EQ(Text(table, 0, 9), Format("%7.0f", 400.0));   // RSS stays
    Enter(table, 1, 3, "2.6", "      3");
    EXPECT_EQ(Text(table, 1, 4), Format("%7.3f", 2000 / 1000.0 / 2.6));
    EXPECT_EQ(Text(table, 1, 6), Format("%7.3f", 12 / 2.6));
    EXPECT_EQ(Text(table, 1, 7), Format("%7.3f", 8 / 2.6));
    EXPECT_EQ(Text(table, 1, 8), Format("%7.3f", 12 / 2.6));

    // A class for a selection: not on the Trans # column alone.
    Widget to_b = XtNameToWidget(shell, "*Class_pulldown.B");
    ASSERT_NE(to_b, nullptr);
    XrtTblClearSelection(table);
    XtCallCallbacks(to_b, XmNactivateCallback, nullptr);
    EXPECT_EQ(TakeNotice(), "Select a range first");
    XrtTblSelectRange(table, {2, 3, 3, 3}, false);
    XtCallCallbacks(to_b, XmNactivateCallback, nullptr);
    EXPECT_EQ(TakeNotice(), "Can only change class on Class column");
    EXPECT_EQ(Text(table, 2, 2), "A");
    XrtTblSelectRange(table, {2, 0, 2, 5}, false);
    XtCallCallbacks(to_b, XmNactivateCallback, nullptr);
    EXPECT_EQ(TakeNotice(), "");
    EXPECT_EQ(Text(table, 2, 2), "B");
    EXPECT_EQ(Datum(table, 2, 2), 1);

    // Descending, then a click on "User #" sorts the rows.
    Widget descending = XtNameToWidget(shell, "*Descending_button");
    ASSERT_NE(descending, nullptr);
    XmToggleButtonSetState(descending, True, True);
    ClickCell(table, -1, 1);
    ASSERT_TRUE(mxtest::PumpUntil([&] { return Text(table, 0, 1) == "  4"; }));
    for (int r = 0; r < 4; ++r) {
        EXPECT_EQ(Text(table, r, 1), Format("%3.0f", 4 - r)) << r;
        EXPECT_EQ(Datum(table, r, 1), 4 - r) << r;
    }
    EXPECT_EQ(Text(table, 1, 2), "B");   // carol's new class moved with her row
    EXPECT_EQ(Text(table, 2, 3), "      3");
    mxtest::Snap(shell, "planner_assigned_class");

    const std::vector<std::string> lines = SaveAscii(shell);
    ASSERT_GE(lines.size(), 6u);
    EXPECT_EQ(lines[0].rfind("Process Data for Node: nodeA,", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1].rfind("Username,User #,Class,Trans #,Resp.(sec),Cpu/Trans,IO/Trans,HPF/Trans,SPF/Trans,RSS,GID,"
                             "Image Name",
                             0),
              0u)
        << lines[1];
    EXPECT_EQ(lines[2].rfind("dave,  4,B,      8,", 0), 0u) << lines[2];

    Messages().clear();
    eacFileMenuCb(table, reinterpret_cast<XtPointer>(TBL_CLOSE), nullptr);
    mxtest::PumpPending();
    EXPECT_EQ(Table("eacTable"), nullptr);
    EXPECT_TRUE(Reported("MSG_TRANS_CHANGE", "bob (2) transactions changed from 4 to 3"));
    EXPECT_TRUE(Reported("MSG_TRANS_CHANGE", "alice (1) transactions changed from 10 to 0"));
    EXPECT_TRUE(Reported("MSG_USER_CHANGE", "carol (3) moved from class A to class B"));
    EXPECT_TRUE(Reported("RECLASS"));
    // The nodes were built here, not read from MERG files of the session:
    // there is no class file of theirs to rewrite, and no nameless one is
    // left in the folder the program runs in.
    EXPECT_FALSE(vtest::FileExists(folder.path() + "/.clas"));
    EXPECT_EQ(CsConfigModified(), 1);
    EXPECT_DOUBLE_EQ(cdm_procs[2].transactions, 3.0);
    EXPECT_TRUE(eacSaveRec.title.empty());
}

TEST_F(TableEditorsTest, AssignedClassCancelAndWindowCloseKeepTheRecords) {
    const std::vector<CdmProc> before = cdm_procs;
    for (int way = 0; way < 2; ++way) {
        ASSERT_EQ(Open(createEacTable), 1);
        Widget table = Table("eacTable");
        ASSERT_NE(table, nullptr);
        ASSERT_TRUE(mxtest::PumpUntil([&] { return mxtest::IsShown(table); }));
        Enter(table, 0, 3, "7", "      7");
        XrtTblSelectRange(table, {1, -1, 1, -1}, false);
        XtCallCallbacks(XtNameToWidget(XrtGetShell(table), "*Class_pulldown.DB"), XmNactivateCallback, nullptr);
        EXPECT_EQ(Text(table, 1, 2), "DB");
        if (way == 0) {
            eacFileMenuCb(table, reinterpret_cast<XtPointer>(TBL_CANCEL), nullptr);
        } else {
            mxtest::SendWmDelete(XtDisplay(table), XtWindow(XrtGetShell(table)));
        }
        ASSERT_TRUE(mxtest::PumpUntil([] { return Table("eacTable") == nullptr; })) << way;
        for (std::size_t u = 1; u < before.size() && u < cdm_procs.size(); ++u) {
            EXPECT_DOUBLE_EQ(cdm_procs[u].transactions, before[u].transactions) << u;
            EXPECT_EQ(cdm_procs[u].class_number, before[u].class_number) << u;
        }
        EXPECT_EQ(CsConfigModified(), 0);
        EXPECT_FALSE(Reported("RECLASS"));
        EXPECT_TRUE(eacSaveRec.title.empty());
    }
    node_ptr = nullptr;
    EXPECT_EQ(Open(createEacTable), 0);
    EXPECT_TRUE(Reported("NO_DATA"));
}

// ------------------------------------------------------------ server load

TEST_F(TableEditorsTest, ServerLoadWindowAppliesEveryGrid) {
    ASSERT_EQ(Open(createEslTable), 1);
    Widget table = Table("eslTable");
    ASSERT_NE(table, nullptr);
    Widget shell = XrtGetShell(table);
    EXPECT_EQ(mxtest::ShellTitle(shell), "Edit Server Load Window");
    ASSERT_TRUE(mxtest::PumpUntil([&] { return mxtest::IsShown(table); }));
    // Rows: the classes, B as its subclasses; columns: the servers.
    const char *rows[] = {"A", "B:b1", "B:b2", "DB"};
    for (int r = 0; r < 4; ++r) EXPECT_EQ(Text(table, r, XRTTBL_LABEL), rows[r]);
    EXPECT_EQ(Text(table, XRTTBL_LABEL, 0), "nodeA$DB");
    EXPECT_EQ(Text(table, XRTTBL_LABEL, 1), "nodeB$DB");
    EXPECT_EQ(Text(table, 0, 0), "    2.5000");
    EXPECT_EQ(Text(table, 3, 1), "    0.0000");

    // Visits: numbers only, negatives as 0.
    Enter(table, 1, 0, "-3", "    0.0000");
    Enter(table, 1, 0, "x1");
    EXPECT_EQ(TakeNotice(), "nodeA$DB of B:b1: \"x1\" is not a number.");
    DropEdit(table);
    Enter(table, 3, 1, "1.5", "    1.5000");

    // Protocols: a name of the table, "OTHER" for what none matches.
    Press(shell, "*Protocol_button");
    EXPECT_EQ(Text(table, 0, 0), "TCP/IP");
    EXPECT_EQ(Text(table, 3, 1), "OTHER");
    Enter(table, 3, 0, "tcp", "TCP/IP");
    Enter(table, 2, 1, "xyz", "OTHER");
    EXPECT_EQ(TakeNotice(), "");

    // Node B's packets sent.
    Press(shell, "*Node_pulldown.nodeB");
    Press(shell, "*Packets_Sent_button");
    EXPECT_EQ(Text(table, 0, 0), "    0.0000");
    Enter(table, 0, 0, "7", "    7.0000");
    Enter(table, 3, 0, "0.5", "    0.5000");
    Enter(table, 3, 0, "0", "    0.0000");
    mxtest::Snap(shell, "planner_server_load");

    const std::vector<std::string> lines = SaveAscii(shell);
    ASSERT_GE(lines.size(), 6u);
    EXPECT_NE(lines[0].find("Server Load Data"), std::string::npos) << lines[0];
    const std::string all = [&] {
        std::string s;
        for (const std::string &l : lines) s += l + "\n";
        return s;
    }();
    EXPECT_NE(all.find("Node: nodeB  Data: Packets Sent"), std::string::npos) << all;
    EXPECT_NE(all.find("Subclassname,nodeA$DB,nodeB$DB"), std::string::npos) << all;
    EXPECT_NE(all.find("A,    7.0000,    0.0000"), std::string::npos) << all;

    // "JPG..." keeps a picture of the table.
    const std::string jpg = SaveThrough(shell, "*Save_jpg_button", "table.jpg");
    ASSERT_GT(jpg.size(), 100u);
    EXPECT_EQ(static_cast<unsigned char>(jpg[0]), 0xFF);
    EXPECT_EQ(static_cast<unsigned char>(jpg[1]), 0xD8);

    // Back to node A's visits: the edits are still there.
    Press(shell, "*Node_pulldown.nodeA");
    Press(shell, "*Synch_Visits_button");
    EXPECT_EQ(Text(table, 3, 1), "    1.5000");

    eslFileMenuCb(table, reinterpret_cast<XtPointer>(TBL_CLOSE), nullptr);
    mxtest::PumpPending();
    EXPECT_EQ(Table("eslTable"), nullptr);
    EXPECT_EQ(CsConfigModified(), 1);
    auto entry = [](CsNode *n, const char *cls, const char *server) {
        CsClass *c = CsFind(n->classes, cls);
        return c ? CsFind(c->sservers, server) : nullptr;
    };
    // Node A: A's entry kept; DB gains entries for the visits and the protocol.
    ASSERT_NE(entry(node_a, "A", "nodeA$DB"), nullptr);
    EXPECT_DOUBLE_EQ(entry(node_a, "A", "nodeA$DB")->Call()->sync_visits, 2.5);
    EXPECT_EQ(entry(node_a, "A", "nodeA$DB")->Call()->protocol, 4);
    ASSERT_NE(entry(node_a, "DB", "nodeB$DB"), nullptr);
    EXPECT_DOUBLE_EQ(entry(node_a, "DB", "nodeB$DB")->Call()->sync_visits, 1.5);
    ASSERT_NE(entry(node_a, "DB", "nodeA$DB"), nullptr);
    EXPECT_EQ(entry(node_a, "DB", "nodeA$DB")->Call()->protocol, 4);
    EXPECT_EQ(CsFind(node_a->classes, "B")->subclasses->sservers, nullptr);
    // Node B: A's packets sent added; DB's 0 adds nothing.
    ASSERT_NE(entry(node_b, "A", "nodeA$DB"), nullptr);
    EXPECT_DOUBLE_EQ(entry(node_b, "A", "nodeA$DB")->Call()->tx_packets, 7.0);
    EXPECT_EQ(CsFind(node_b->classes, "DB")->sservers, nullptr);
    EXPECT_TRUE(eslSaveRec.row_labels.empty());
}

TEST_F(TableEditorsTest, ServerLoadCancelKeepsTheModelAndNeedsServers) {
    ASSERT_EQ(Open(createEslTable), 1);
    EXPECT_EQ(Open(createEslTable), 0);
    Widget table = Table("eslTable");
    ASSERT_NE(table, nullptr);
    ASSERT_TRUE(mxtest::PumpUntil([&] { return mxtest::IsShown(table); }));
    Enter(table, 3, 0, "4", "    4.0000");
    mxtest::SendWmDelete(XtDisplay(table), XtWindow(XrtGetShell(table)));
    ASSERT_TRUE(mxtest::PumpUntil([] { return Table("eslTable") == nullptr; }));
    EXPECT_EQ(CsFind(node_a->classes, "DB")->sservers, nullptr);
    EXPECT_EQ(CsConfigModified(), 0);

    pltest::EmptySession();
    BuildModel(false);
    Messages().clear();
    EXPECT_EQ(Open(createEslTable), 0);
    EXPECT_TRUE(Reported("SSERVERS_FIRST"));
    EXPECT_EQ(Table("eslTable"), nullptr);
}

// ---------------------------------------------------------- class profile

// The state column (from 1) of a metric kind.
int StateColumn(int kind) {
    for (int c = 1; c <= wqh_table.column_count; ++c)
        if (wqh_table.column_types[c] == kind) return c;
    return -1;
}

TEST_F(TableEditorsTest, ClassProfileKeepsRowsConsistentAndAsksBeforeSwitching) {
    const int edit_transactions = CpVeditTransaction;
    CpVeditTransaction = 1;
    node_a->elapsed_time = node_a->measured_elapsed_time = 3600000;
    vtest::AddClassOn(node_a, "TOTAL_CLASS");   // both nodes' totals, which applying needs
    ASSERT_NE(node_b->total_class, nullptr);
    for (CsClass *c = node_a->classes; c; c = c->Next()) {
        std::vector<CsWorkload *> all{&c->w};
        for (CsSubclass *s = c->subclasses; s; s = s->Next()) all.push_back(&s->w);
        for (CsWorkload *w : all) {
            w->transactions = 1000;
            w->cpu_time = 2000;
            w->think_time = 5000;
            w->total_io = 40000;
            w->page_faults = 12000;
            w->total_pf_io = 4000;
            w->mpl = 2;
            w->priority = 4;
            w->working_set = 600;
            w->growth = 1.5;
            w->mem_a = 30;
        }
        c->response_time = 1200;
        for (CsSubclass *s = c->subclasses; s; s = s->Next()) s->response_time = 900;
    }
    MxPairedSelection selection{};
    ASSERT_EQ(Open([](Widget parent) { return createWqhTable(parent, nullptr, nullptr); }), 0);
    EXPECT_TRUE(Reported("NO_NODES"));
    static MxPairedSelection *chosen = &selection;
    ASSERT_EQ(Open([](Widget parent) { return createWqhTable(parent, chosen, chosen); }), 1);
    EXPECT_TRUE(Reported("EDIT_CLS_PROF", "nodeA"));
    Widget table = Table("wqhTable");
    ASSERT_NE(table, nullptr);
    Widget shell = XrtGetShell(table);
    EXPECT_EQ(mxtest::ShellTitle(shell), "Edit Class Profile");
    ASSERT_TRUE(mxtest::PumpUntil([&] { return mxtest::IsShown(table); }));
    const char *rows[] = {"A", "B", "B:b1", "B:b2", "DB"};
    for (int r = 0; r < 5; ++r) EXPECT_EQ(Text(table, r, XRTTBL_LABEL), rows[r]);
    const int trans = StateColumn(WQH_TRANS), cpu = StateColumn(WQH_CPU), mpl = StateColumn(WQH_MPL),
              growth = StateColumn(WQH_GROWTH), arrival = StateColumn(WQH_ARRIVAL),
              priority = StateColumn(WQH_PRIORITY), ws = StateColumn(WQH_WORKING_SET);
    ASSERT_GT(trans, 0);
    ASSERT_GT(arrival, 0);
    EXPECT_EQ(Text(table, XRTTBL_LABEL, trans - 1), "Trans");

    // With subclasses, class rows show Growth, MPL, Priority and the working
    // set only; their blanks and a subclass row's MPL, Priority and working
    // set cannot be entered.
    for (int c = 1; c <= wqh_table.column_count; ++c) {
        const int kind = wqh_table.column_types[c];
        const bool shown = kind == WQH_GROWTH || kind == WQH_MPL || kind == WQH_PRIORITY || kind == WQH_WORKING_SET;
        EXPECT_EQ(Text(table, 1, c - 1) == " ", !shown) << wqh_table.column_titles[c];
        const bool locked = kind == WQH_MPL || kind == WQH_PRIORITY || kind == WQH_WORKING_SET;
        EXPECT_EQ(Text(table, 2, c - 1) == " ", locked) << wqh_table.column_titles[c];
    }
    {
        const mxtest::LeaksIgnored xbae;
        EXPECT_FALSE(XrtTblTraverseToCell(table, 1, cpu - 1));
        for (int c : {mpl, priority, ws}) EXPECT_FALSE(XrtTblTraverseToCell(table, 2, c - 1)) << c;
    }

    // Doubling b1's transactions halves its per-transaction figures and its
    // response time, doubles its arrival rate and keeps the rest.
    const int b1 = 3;
    std::vector<double> before(static_cast<std::size_t>(wqh_table.column_count) + 1);
    for (int c = 1; c <= wqh_table.column_count; ++c) before[c] = wqh_table.value_columns[c][b1];
    ASSERT_GT(before[trans], 0);
    const std::string doubled = Format("%.3f", before[trans] * 2);
    Enter(table, b1 - 1, trans - 1, doubled, doubled);
    for (int c = 1; c <= wqh_table.column_count; ++c) {
        const int kind = wqh_table.column_types[c];
        const double now = wqh_table.value_columns[c][b1];
        double factor = 1;
        if (kind == WQH_TRANS || kind == WQH_ARRIVAL) factor = 2;
        else if (kind == WQH_CPU || kind == WQH_THINK || kind == WQH_IO || kind == WQH_SPF || kind == WQH_HPF ||
                 kind == WQH_LOCKS || kind == WQH_RESP)
            factor = 0.5;
        EXPECT_NEAR(now, before[c] * factor, 1e-6 * (1 + std::fabs(before[c]))) << wqh_table.column_titles[c];
    }
    EXPECT_EQ(staticDataChanged, 1);

    // Transactions of 0 or less are stored as 1; 17 characters are too many.
    struct Case {
        int column;
        const char *typed, *shown, *notice;
        double stored;
    } cases[] = {
        {trans, "0", "1.000", "", 1.0},
        {trans, "-4", "1.000", "", 1.0},
        {growth, "1234567890.123456", "", "Enter a float value with max. length of 16 char's.", 1.5},
        {growth, "123456789.123456", "123456789.12", "", 123456789.123456},
        {growth, "2x", "", "Growth of B:b1: \"2x\" is not a number.", 123456789.123456},
    };
    for (const Case &c : cases) {
        Enter(table, b1 - 1, c.column - 1, c.typed, c.shown, c.column == growth);
        const std::string notice = TakeNotice();
        EXPECT_EQ(notice, c.notice) << c.typed;
        if (!notice.empty()) DropEdit(table);
        EXPECT_DOUBLE_EQ(wqh_table.value_columns[c.column][b1], c.stored) << c.typed;
    }
    mxtest::Snap(shell, "planner_class_profile");

    const std::vector<std::string> lines = SaveAscii(shell);
    ASSERT_GE(lines.size(), 7u);
    EXPECT_EQ(lines[0].rfind("Class Profile Data for Node: nodeA,", 0), 0u) << lines[0];
    EXPECT_NE(lines[1].find(",Growth,MPL,Trans,Resp,Arrival Rate,CPU/Trans"), std::string::npos) << lines[1];
    EXPECT_EQ(lines[4].rfind("B:b1,123456789.12,", 0), 0u) << lines[4];

    // A switch with edits asks first; "No" drops them.
    const double b1_transactions = CsFind(CsFind(node_a->classes, "B")->subclasses, "b1")->w.transactions;
    Press(shell, "*Node_pulldown.nodeB");
    Widget question = Anywhere("*questionbox");
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(mxtest::ShellTitle(question), "Save Data");
    EXPECT_EQ(mxtest::LabelOf(XmMessageBoxGetChild(question, XmDIALOG_MESSAGE_LABEL)), "Save data for node:  nodeA");
    ASSERT_TRUE(mxtest::PumpUntil([question] { return mxtest::IsShown(question); }));
    XRaiseWindow(XtDisplay(question), XtWindow(XtParent(question)));
    mxtest::Click(XmMessageBoxGetChild(question, XmDIALOG_CANCEL_BUTTON));
    ASSERT_TRUE(mxtest::PumpUntil([] { return Anywhere("*questionbox") == nullptr; }));
    EXPECT_EQ(node_ptr, node_b);
    EXPECT_EQ(staticDataChanged, 0);
    EXPECT_EQ(Anywhere("*questionbox"), nullptr);
    EXPECT_EQ(mxtest::LabelOf(Anywhere("*wqhTitle")), "Class Profile Data for Node: nodeB");
    EXPECT_EQ(CsFind(CsFind(node_a->classes, "B")->subclasses, "b1")->w.transactions, b1_transactions);
    EXPECT_DOUBLE_EQ(CsFind(CsFind(node_a->classes, "B")->subclasses, "b1")->w.growth, 1.5);
    // Unix nodes show neither "BufCache Hit" nor the lock columns after a switch.
    int columns = 0;
    XtVaGetValues(table, xrtTblNumColumns, &columns, nullptr);
    EXPECT_EQ(columns, wqh_table.column_count - 3);
    // The same node again: nothing happens.
    Press(shell, "*Node_pulldown.nodeB");
    EXPECT_EQ(Anywhere("*questionbox"), nullptr);

    // Apply hands node B's edits to the model and the window stays.
    EXPECT_EQ(CsConfigModified(), 0);
    Enter(table, b1 - 1, growth - 1, "2.5", "2.50", true);
    wqhFileMenuCb(table, reinterpret_cast<XtPointer>(TBL_APPLY), nullptr);
    mxtest::PumpPending();
    EXPECT_EQ(Table("wqhTable"), table);
    EXPECT_DOUBLE_EQ(CsFind(CsFind(node_b->classes, "B")->subclasses, "b1")->w.growth, 2.5);
    EXPECT_EQ(CsConfigModified(), 1);

    wqhFileMenuCb(table, reinterpret_cast<XtPointer>(TBL_CANCEL), nullptr);
    mxtest::PumpPending();
    EXPECT_EQ(Table("wqhTable"), nullptr);
    EXPECT_EQ(wqh_table.column_count, -1);
    EXPECT_TRUE(wqhSaveRec.title.empty());
    CpVeditTransaction = edit_transactions;
}

}  // namespace
