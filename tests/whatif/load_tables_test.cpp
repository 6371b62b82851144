// The Edit Server Load and Workload Mix Table windows under Xvfb on the
// two-node model of the report golden tests with the load tables' parts:
// titles, values matched by name, typing with XTest, OK, Cancel, node
// changes and the next solution.
#include <gtest/gtest.h>

#include <Xm/List.h>
#include <Xm/PushB.h>
#include <Xm/RowColumn.h>
#include <Xm/TextF.h>

#include <string>
#include <vector>

#include "cs_model.h"
#include "cs_model_counts.h"
#include "cs_model_run.h"
#include "lib_codes.h"
#include "lib_settings.h"
#include "two_node_model.h"
#include "pl_load_tables.h"
#include "planner_fixture.h"
#include "table_cells.h"

namespace {

using pltest::PressCell;

// A cell's text without its leading and trailing blanks.
std::string CellText(Widget table, int column, int row) {
    // Blanks at both ends go, so a padded "  512.0000" reads "512.0000". Blanks inside the text
    // stay. A cell holding nothing but blanks gives "", which lets the waits on a non-empty cell
    // tell a filled cell from a blank one.
    const std::string text = pltest::CellText(table, column, row);
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}
using vtest::Messages;
using vtest::Reported;

// A menu item chosen as the pointer does (menus are not driven by XTest).
void Choose(Widget menu, Widget button) {
    // XtCallCallbacks goes round Motif's own menu handling, which would otherwise record the
    // choice, so an option menu has its history set here first. Plain buttons such as OK and
    // Cancel pass a null menu.
    if (menu) XtVaSetValues(menu, XmNmenuHistory, button, nullptr);
    XmPushButtonCallbackStruct cbs{};
    cbs.reason = XmCR_ACTIVATE;
    XtCallCallbacks(button, XmNactivateCallback, &cbs);
}

// Without a wildcard in the name XtNameToWidget matches direct children only, so the caller must
// pass the widget that holds the button itself; null comes back when there is none.
Widget Child(Widget parent, const char *name) { return XtNameToWidget(parent, name); }

// The window under test keeps its state in the esl_ globals, which the helpers read directly.
// Titles, rows and columns count from 1; row 0 and column 0 of the Table hold the titles. CellText
// and PressCell take columns as they stand on the screen, while Column, EslGetValue and the titles
// use the numbers of the whole table, and the two differ once the Table has scrolled.
class ServerLoadWindow : public pltest::PlannerWindowTest {
  protected:
    void SetUp() override {
        PlannerWindowTest::SetUp();
        // This global outlives the test, so its value is kept for TearDown. With 0, OK does not
        // ask for the servers' transactions to be recomputed.
        saved_edit = CpVeditTransaction;
        CpVeditTransaction = 0;
        model = vtest::BuildTwoNodeModel();
        vtest::AddLoadTableParts(model);
        node_ptr = model.saturn;
        // Building the model may report messages of its own; a test should see only those it
        // causes.
        Messages().clear();
    }
    void TearDown() override {
        // A test may end with the window still up, after a failed assertion for example. Cancel
        // closes it without applying edits to a model about to be freed. The first check covers
        // tests that never opened it.
        if (esl_widgets[1] && mxtest::IsShown(esl_widgets[1])) Choose(nullptr, Child(esl_widgets[1], "Cancel"));
        mxtest::PumpPending();
        CpVeditTransaction = saved_edit;
        // Cleared before the model's tables are freed, so that the selected node does not go on
        // pointing into them.
        node_ptr = nullptr;
        vtest::FreeTwoNodeModelTables();
        PlannerWindowTest::TearDown();
    }
    // Opens the window for node_ptr and pumps events until the Table can be used. `columns` is the
    // last column that must be in view; tests with long server names pass fewer, as fewer fit. A
    // timeout is a non-fatal failure and the table is still returned, so callers check only for
    // null.
    Widget Open(int columns = 3) {
        BringUpEditServerLoadWindow(pltest::MainWindow());
        Widget table = esl_widgets[2];
        EXPECT_NE(table, nullptr);
        if (table) {
            // Shown, and the Table's room requests answered for a few columns.
            EXPECT_TRUE(mxtest::PumpUntil([&] {
                // Being mapped is not enough: cell (0, 1), the first row's title, shows that the
                // Table was filled, and last_visible_column shows that it has grown to its width.
                return mxtest::IsShown(table) && !CellText(table, 0, 1).empty() &&
                       esl_table.last_visible_column >= columns;
            }));
        }
        return table;
    }
    // Looks the number up by title, so the tests do not depend on the order of servers and
    // subclasses. A missing title is a non-fatal failure and gives 0, the column of the row
    // titles.
    int Column(const std::string &title) const {
        for (int c = 1; c <= esl_table.column_count; ++c)
            if (title == esl_table.column_titles[c]) return c;
        ADD_FAILURE() << "no column " << title;
        return 0;
    }
    // The same lookup for rows; "ONLINE:update" gives 2 on the two-node model. Here 0 stands for
    // the header row.
    int Row(const std::string &title) const {
        for (int r = 1; r <= esl_table.row_count; ++r)
            if (title == esl_table.row_titles[r]) return r;
        ADD_FAILURE() << "no row " << title;
        return 0;
    }
    // Finds the model's own entry, to compare with what the window shows or stores. With a
    // subclass the entry's name carries it too, "vms1$BATCH:browse"; a class's own entry goes by
    // the server's name alone. The result is null when a step finds nothing, and the callers use
    // it unchecked, so they must name entries that the model has.
    CsCallBlock *Entry(CsNode *node, const char *cls, const char *sub, const char *name) {
        CsClass *c = CsFind(node->classes, cls);
        CsNodeSserver *entries = c ? c->sservers : nullptr;
        // A subclass's list replaces the class's own one; the two are not searched together.
        if (c && sub) entries = CsFind(c->subclasses, sub) ? CsFind(c->subclasses, sub)->sservers : nullptr;
        CsNodeSserver *e = CsFind(entries, name);
        return e ? e->Call() : nullptr;
    }
    // The Data menu's buttons are stored from index 0 while their codes start at ESL_SYNC_VISITS,
    // hence the subtraction. Choosing one changes which value of each entry the Table shows and
    // edits.
    void Data(int code) { Choose(esl_widgets[4], growtheslwidgets[code - ESL_SYNC_VISITS]); }
    // The Table's arrows pressed until the column is in view; or, with
    // `past`, until it is out of view on the left.
    enum class Scroll { into_view, past };
    void ScrollTo(Widget table, int column, Scroll how = Scroll::into_view) {
        TableCallbackStruct call{};
        for (int guard = 0; guard < 100; ++guard) {
            // Read again on each pass, as the callback below moves the visible range. With columns
            // 1 to 3 in view and column 8 wanted, the right arrow is pressed until
            // last_visible_column reaches 8.
            const bool in_view =
                column >= esl_table.first_visible_column && column <= esl_table.last_visible_column;
            if (how == Scroll::into_view && in_view) return;
            if (how == Scroll::past && esl_table.first_visible_column > column) return;
            // `past` can only be reached by moving right; otherwise the side on which the column
            // lies decides.
            const bool right = how == Scroll::past || column > esl_table.last_visible_column;
            call.reason = right ? TABLE_H_INCREMENT : TABLE_H_DECREMENT;
            XtCallCallbacks(table, XmNactivateCallback, &call);
        }
        // Reached when 100 presses did not help, for instance when `past` is asked of a column
        // that the Table cannot scroll beyond. The limit keeps such a case from looping for ever.
        ADD_FAILURE() << "column " << column << " not reached";
    }
    // Digits typed into the cell, brought into view first.
    void Type(Widget table, int column, int row, const char *text) {
        ScrollTo(table, column);
        // The pointer needs the column's place on the screen: column 8 with column 6 first in view
        // is the third. The row is used as it is, which holds while the Table has not been
        // scrolled down.
        const int shown = column - esl_table.first_visible_column + 1;
        PressCell(table, shown, row);
        // XTest input arrives through the X server, so the cell must have become the active one
        // before keys are sent. A failed ASSERT leaves only this helper, not the test that called
        // it.
        ASSERT_TRUE(mxtest::PumpUntil([&] { return esl_table.active_column == shown && esl_table.active_row == row; }));
        mxtest::TypeText(text);
    }
    void Enter() {
        mxtest::PressKey("Return");
        // The Table's text_length drops to 0 when Return has ended the edit; waiting for it keeps
        // later steps from running in the middle of one.
        ASSERT_TRUE(mxtest::PumpUntil([&] { return esl_table.text_length == 0; }));
    }

    vtest::TwoNodeModel model;
    int saved_edit = 0;
};

TEST_F(ServerLoadWindow, TitlesFollowTheDefinitionsAndEntriesShowByName) {
    // Set before Open, which loads the table from the model. Two different values, neither of them
    // the model's own, show which entry landed in which cell.
    Entry(model.saturn, "ONLINE", "browse", "vms1$BATCH:browse")->sync_visits = 4.5;
    Entry(model.saturn, "BATCH", nullptr, "vms1$BATCH")->sync_visits = 2.25;
    Widget table = Open();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(mxtest::ShellTitle(esl_widgets[0]), "Edit Server Load Window");
    const std::vector<std::string> columns = {"dbsrv:query",       "dbsrv:update",      "dbsrv:report",
                                              "dbsrv:browse",      "vms1$BATCH:query",  "vms1$BATCH:update",
                                              "vms1$BATCH:report", "vms1$BATCH:browse"};
    // Two servers times four subclass definitions, server by server: 2 * 4 = 8.
    ASSERT_EQ(esl_table.column_count, 8);
    // The titles count from 1 and the vector from 0.
    for (int c = 1; c <= 8; ++c) EXPECT_EQ(esl_table.column_titles[c], columns[static_cast<std::size_t>(c - 1)]);
    // BATCH has no subclass records: its own entries in a row of its own.
    const std::vector<std::string> rows = {"ONLINE:query", "ONLINE:update", "ONLINE:report", "ONLINE:browse",
                                           "BATCH", ""};
    // Four rows for ONLINE's subclasses, one for BATCH and an empty one at the end: 4 + 1 + 1 = 6.
    // ONLINE:report has its row although saturn has no such subclass, because the rows come from
    // the definitions.
    ASSERT_EQ(esl_table.row_count, 6);
    for (int r = 1; r <= 6; ++r) EXPECT_EQ(esl_table.row_titles[r], rows[static_cast<std::size_t>(r - 1)]);
    EXPECT_EQ(CellText(table, 1, 0), "dbsrv:query");
    EXPECT_EQ(CellText(table, 0, 2), "ONLINE:update");
    EXPECT_TRUE(pltest::TitlesFit(table, esl_table));
    // The Node option menu, its entries made after the Data menu's, stands
    // as tall as the Data menu.
    Dimension data_height = 0, node_height = 0;
    XtVaGetValues(esl_widgets[4], XmNheight, &data_height, nullptr);
    XtVaGetValues(esl_widgets[5], XmNheight, &node_height, nullptr);
    EXPECT_EQ(node_height, data_height);
    // saturn's ONLINE holds query, update and browse: browse's entries in
    // browse's row, nothing in report's.
    EXPECT_EQ(EslGetValue(esl_metric, ESL_SYNC_VISITS, Column("vms1$BATCH:browse"), Row("ONLINE:browse")), 4.5);
    // browse is the third subclass on saturn but the fourth definition. Matching by position would
    // put its 4.5 in this row, where 0 belongs.
    EXPECT_EQ(EslGetValue(esl_metric, ESL_SYNC_VISITS, Column("vms1$BATCH:report"), Row("ONLINE:report")), 0.0);
    EXPECT_EQ(EslGetValue(esl_metric, ESL_SYNC_VISITS, Column("vms1$BATCH:update"), Row("ONLINE:update")), 1.0);
    // BATCH's entry is named by the server alone, so it has no subclass column of its own and
    // shows in the first of that server's columns.
    EXPECT_EQ(EslGetValue(esl_metric, ESL_SYNC_VISITS, Column("vms1$BATCH:query"), Row("BATCH")), 2.25);
    // Column 2 is in view before any scrolling, so its table number is also its place on the
    // screen. A zero shows with four decimals, not as a blank.
    EXPECT_EQ(CellText(table, Column("dbsrv:update"), Row("ONLINE:update")), "0.0000");
    ScrollTo(table, Column("vms1$BATCH:query"));
    // After the scroll the screen column has to be worked out from first_visible_column.
    EXPECT_EQ(CellText(table, Column("vms1$BATCH:query") - esl_table.first_visible_column + 1, Row("BATCH")),
              "2.2500");
    EXPECT_EQ(CellText(table, 1, 6), "") << "the last row stays empty";
    ScrollTo(table, 1);

    // After scrolling down the row titles move with the rows.
    XtCallCallbacks(table, XmNactivateCallback, nullptr);   // no call data: nothing happens
    TableCallbackStruct down{};
    down.reason = TABLE_V_INCREMENT;
    // When all rows fit there is nothing to scroll and this check is left out. Otherwise one step
    // makes row 2 the first one in view, so its title must stand in the title column's first cell.
    if (esl_table.last_visible_row < esl_table.row_count) {
        XtCallCallbacks(table, XmNactivateCallback, &down);
        EXPECT_EQ(CellText(table, 0, 1), "ONLINE:update");
    }

    // Button 3 on a column header shows its title beside the bar while it
    // is held, and takes it away when it is let go.
    Widget index = XtNameToWidget(table, "Horizontal Scroll Bar Index");
    ASSERT_NE(index, nullptr);
    int x = 0, y = 0;
    pltest::CellMiddle(table, 2, 0, &x, &y);
    mxtest::PointerAt(table, x, y);
    XTestFakeButtonEvent(XtDisplay(table), 3, True, CurrentTime);
    // XTest requests wait in Xlib's output buffer. The press is flushed on its own because the
    // button has to stay down while the title is awaited and the picture taken.
    XFlush(XtDisplay(table));
    EXPECT_TRUE(mxtest::PumpUntil([&] { return XtIsManaged(index); }));
    mxtest::PumpPending();
    mxtest::Snap(esl_widgets[1], "planner_server_load_table");
    XTestFakeButtonEvent(XtDisplay(table), 3, False, CurrentTime);
    XFlush(XtDisplay(table));
    EXPECT_TRUE(mxtest::PumpUntil([&] { return !XtIsManaged(index); }));

    // Opened again with a longer server name: the columns widen to it.
    Choose(nullptr, Child(esl_widgets[1], "Cancel"));
    int before = 0;
    ASSERT_TRUE(TableGetColumnWidth(table, 1, &before));
    vtest::AddSserverEverywhere("saturn$ACCOUNTS_RECEIVABLE");
    // The same widget must come back: the window is kept and filled again, not built a second
    // time. One visible column is enough to wait for, since the new titles are much wider.
    ASSERT_EQ(Open(1), table);
    // The third server brings four more columns, 3 * 4 = 12, and stands last, so column 12 is its
    // browse column.
    ASSERT_EQ(esl_table.column_count, 12);
    EXPECT_STREQ(esl_table.column_titles[12], "saturn$ACCOUNTS_RECEIVABLE:browse");
    EXPECT_TRUE(pltest::TitlesFit(table, esl_table));
    int after = 0;
    ASSERT_TRUE(TableGetColumnWidth(table, 1, &after));
    EXPECT_GT(after, before);
}

// Follows typed values on their whole way: each key updates the value kept in esl_metric, Return
// ends the edit, changing the data item or scrolling must lose nothing, and OK writes the values
// to the entries of the node shown.
TEST_F(ServerLoadWindow, TypedNumbersAndProtocolsStoreAndOkApplies) {
    // More servers than the Table shows at once.
    for (const char *server : {"saturn$MAIL", "vms1$FILE", "saturn$PRINT"}) vtest::AddSserverEverywhere(server);
    Widget table = Open(2);   // two columns of the longer titles fit
    ASSERT_NE(table, nullptr);
    const int update = Row("ONLINE:update"), batch = Column("vms1$BATCH:update");
    // Chosen before typing, as the text goes to the item that the Table shows at that moment.
    Data(ESL_TX_PACKETS);
    Type(table, batch, update, "12.5");
    // Worked out after Type, which may have scrolled. It stays right until the ScrollTo further
    // down, because typing into a column already in view does not scroll.
    const int shown = batch - esl_table.first_visible_column + 1;
    ASSERT_TRUE(mxtest::PumpUntil([&] { return CellText(table, shown, update) == "12.5"; }));
    // Stored before Return is pressed; a value left without Return would not be lost.
    EXPECT_EQ(EslGetValue(esl_metric, ESL_TX_PACKETS, batch, update), 12.5);
    Enter();
    EXPECT_EQ(CellText(table, shown, update), "12.5");
    EXPECT_EQ(EslGetValue(esl_metric, ESL_TX_PACKETS, batch, update), 12.5);
    // Letters do nothing outside Protocol.
    Type(table, batch, update, "x");
    // A refused key changes nothing that could be waited for, so the pending events are handled
    // first and the old value checked after.
    mxtest::PumpPending();
    EXPECT_EQ(EslGetValue(esl_metric, ESL_TX_PACKETS, batch, update), 12.5);

    // Protocol: the first letters store the protocol's code, the cell shows its name.
    Data(ESL_PROTOCOL_CODE);
    EXPECT_EQ(EslGetValue(esl_metric, ESL_TX_PACKETS, batch, update), 12.5) << "read back as shown";
    Type(table, batch, update, "tcp");
    char name[] = "TCP";
    // The expected code comes from the library and not from a fixed number. It must be above 0, or
    // the wait below could be met by an entry nobody set.
    const int tcp = LibEncodeProtocol(name);
    ASSERT_GT(tcp, 0);
    // Typed in small letters and still matched to the code for "TCP", so the case of the letters
    // does not count.
    ASSERT_TRUE(mxtest::PumpUntil([&] { return EslGetValue(esl_metric, ESL_PROTOCOL_CODE, batch, update) == tcp; }));
    // Going to another item and back fills the cell from the stored code, so the name read next is
    // the decoded one and not the letters just typed.
    Data(ESL_SYNC_VISITS);
    Data(ESL_PROTOCOL_CODE);
    char protocol[64] = "";
    EXPECT_EQ(CellText(table, shown, update), LibDecodeProtocol(tcp, protocol));

    // A value typed in a column then scrolled out of view is applied too.
    Data(ESL_SYNC_VISITS);
    Type(table, batch, update, "3");
    ASSERT_TRUE(mxtest::PumpUntil([&] { return EslGetValue(esl_metric, ESL_SYNC_VISITS, batch, update) == 3.0; }));
    Enter();
    ScrollTo(table, batch, Scroll::past);
    // Screen column 1 must carry the title of the first column in view, which shows that the
    // headers moved along with the cells.
    EXPECT_EQ(CellText(table, 1, 0), esl_table.column_titles[esl_table.first_visible_column]);
    Choose(nullptr, Child(esl_widgets[1], "OK"));
    EXPECT_EQ(CsConfigModified(), 1);
    const CsCallBlock *b = Entry(model.saturn, "ONLINE", "update", "vms1$BATCH:update");
    // The three values were typed under three different data items, and one OK applies them all,
    // including those of the items not shown at the time.
    EXPECT_EQ(b->tx_packets, 12.5);
    EXPECT_EQ(b->protocol, tcp);
    EXPECT_EQ(b->sync_visits, 3.0);
    EXPECT_EQ(Entry(model.vms, "ONLINE", "update", "vms1$BATCH:update")->tx_packets, 0.0) << "only the node shown";
}

TEST_F(ServerLoadWindow, CancelLeavesTheModelAndANodeChangeAppliesTheEditsBefore) {
    Widget table = Open();
    ASSERT_NE(table, nullptr);
    const int query = Row("ONLINE:query"), batch = Column("vms1$BATCH:query");
    // No Data call comes first: the window opens on ESL_SYNC_VISITS.
    Type(table, batch, query, "7");
    ASSERT_TRUE(mxtest::PumpUntil([&] { return EslGetValue(esl_metric, ESL_SYNC_VISITS, batch, query) == 7.0; }));
    // vms1: saturn's edits are applied first.
    ASSERT_EQ(esl_node_buttons.size(), 2u);
    Choose(esl_widgets[5], esl_node_buttons[1]);
    EXPECT_EQ(Entry(model.saturn, "ONLINE", "query", "vms1$BATCH:query")->sync_visits, 7.0);
    EXPECT_EQ(esl_node, model.vms);
    // The row and column numbers found on saturn still hold, because the titles come from the
    // definitions and not from the node.
    Type(table, batch, query, "9");
    ASSERT_TRUE(mxtest::PumpUntil([&] { return EslGetValue(esl_metric, ESL_SYNC_VISITS, batch, query) == 9.0; }));
    Choose(nullptr, Child(esl_widgets[1], "Cancel"));
    EXPECT_FALSE(mxtest::IsShown(esl_widgets[1]));
    // The 9 lived in esl_metric only and went with Cancel, so vms1 keeps its 0.
    EXPECT_EQ(Entry(model.vms, "ONLINE", "query", "vms1$BATCH:query")->sync_visits, 0.0);
}

TEST_F(ServerLoadWindow, AValueTypedOutOfViewChangesTheServersNextThroughput) {
    CsClass *online = CsFind(model.saturn->classes, "ONLINE");
    const CsSubclass *query = CsFind(online->subclasses, "query");
    const CsSubclass *update = CsFind(online->subclasses, "update");
    const CsSubclass *browse = CsFind(online->subclasses, "browse");
    const CsSserver *server = CsFind(cur_list->sservers, "vms1$BATCH");
    ASSERT_NE(server, nullptr);
    // A first solution gives the rates to compare with. CsModel returns 1 when it has solved the
    // model.
    ASSERT_EQ(CsModel(cur_list, nullptr), 1);
    // The server's throughput is its clients' call rates: one call per
    // transaction of each of saturn's ONLINE subclasses.
    const double before = server->stats[2];
    // With no browse transactions, tripling their calls would change nothing and the test would
    // prove nothing.
    ASSERT_GT(browse->arrival_rate, 0.0);
    EXPECT_NEAR(before, query->arrival_rate + update->arrival_rate + browse->arrival_rate, 1e-6 * before);

    Widget table = Open();
    ASSERT_NE(table, nullptr);
    const int row = Row("ONLINE:browse"), column = Column("vms1$BATCH:browse");
    EXPECT_GT(column, esl_table.last_visible_column) << "the column starts out of view";
    Type(table, column, row, "3");
    ASSERT_TRUE(mxtest::PumpUntil([&] { return EslGetValue(esl_metric, ESL_SYNC_VISITS, column, row) == 3.0; }));
    // Scrolled away again so that OK cannot take the 3 from a cell in view; it has to come from
    // the stored values.
    ScrollTo(table, 1);
    EXPECT_GT(column, esl_table.last_visible_column) << "and is out of view again";
    Choose(nullptr, Child(esl_widgets[1], "OK"));
    EXPECT_EQ(Entry(model.saturn, "ONLINE", "browse", "vms1$BATCH:browse")->sync_visits, 3.0);

    // Solves the same scenario again and updates the same objects, so the pointers taken at the
    // start now give the new rates.
    ASSERT_EQ(CsModel(cur_list, nullptr), 1);
    // Three calls per browse transaction now.
    const double after = server->stats[2];
    EXPECT_NEAR(after, query->arrival_rate + update->arrival_rate + 3.0 * browse->arrival_rate, 1e-6 * after);
    // One call becoming three adds twice the browse rate if the rates stay as they were. Asking
    // for more than one times the rate leaves room for them to shift with the extra load.
    EXPECT_GT(after, before + browse->arrival_rate);
}

// The solver's hook is a plain function without user data, so the count has to live outside the
// test.
int recomputed = 0;
void CountRecompute(CsScenarioList *) { ++recomputed; }

TEST_F(ServerLoadWindow, OkRecomputesTheServersTransactionsOnlyWhenAsked) {
    CsSolverCalls calls{};
    calls.recompute_sserver_txns = CountRecompute;
    // The hooks are global and `calls` is a local of this test, so the former set is kept and put
    // back at the end.
    const CsSolverCalls *before = CsSetSolverCalls(&calls);
    for (int edit : {0, 1}) {
        SCOPED_TRACE(edit);
        CpVeditTransaction = edit;
        recomputed = 0;
        ASSERT_NE(Open(), nullptr);
        Choose(nullptr, Child(esl_widgets[1], "OK"));
        // The flag doubles as the expected count: no call with 0, exactly one with 1. The counter
        // starts again from 0 in each round.
        EXPECT_EQ(recomputed, edit);
    }
    CsSetSolverCalls(before);
}

// Without subclass definitions the columns are the servers and the rows
// the classes, each showing the class's own entry.
TEST_F(ServerLoadWindow, WithoutSubclassDefinitionsColumnsAreTheServers) {
    // Drops the model that SetUp built, which has subclass definitions.
    pltest::EmptySession();
    CsNode *n1 = vtest::AddNode("n1", 11);
    vtest::AddClassDef("A");
    vtest::AddClassDef("B");
    for (const char *name : {"A", "B"}) vtest::AddClassOn(n1, name);
    for (const char *server : {"n1$S1", "n1$S2"}) vtest::AddSserverEverywhere(server);
    CsClass *b = CsFind(n1->classes, "B");
    CsFind(b->sservers, "n1$S2")->Call()->rx_size = 512.0;
    node_ptr = n1;
    MxTableState state{};
    // From here the functions behind the window are called directly on a local table state, with
    // no widgets. The titles are set up first because loading and applying go by them.
    EslSetupTable(&state, n1);
    ASSERT_EQ(state.column_count, 2);
    EXPECT_STREQ(state.column_titles[1], "n1$S1");
    EXPECT_STREQ(state.column_titles[2], "n1$S2");
    // A, B and the empty last row.
    ASSERT_EQ(state.row_count, 3);
    EXPECT_STREQ(state.row_titles[2], "B");
    EslLoadValues(&state, n1);
    // Cell (2, 2) is B on n1$S2. The text is ten characters wide and set to the right: two blanks
    // and then "512.0000".
    EXPECT_EQ(EslCellText(esl_metric, ESL_RX_SIZE, 2, 2), "  512.0000");
    EslStoreText(esl_metric, ESL_RX_SIZE, 2, 2, "1024.5");
    // Writes the stored number back to the node's entry; until then the model still holds 512.
    EslApplyValues(&state, n1);
    EXPECT_EQ(CsFind(b->sservers, "n1$S2")->Call()->rx_size, 1024.5);
    // esl_metric is a global and would otherwise carry these values into the next use of the
    // window.
    esl_metric.clear();
}

TEST_F(ServerLoadWindow, RefusesWithoutClassesOrServers) {
    pltest::EmptySession();
    // The classes are checked before the servers. This session has neither, and the message is
    // about the classes.
    BringUpEditServerLoadWindow(pltest::MainWindow());
    EXPECT_TRUE(Reported("NO_CLASSES"));
    vtest::AddNode("n1", 11);
    vtest::AddClassDef("A");
    // With a node and a class in place the first check passes, and the missing servers are what
    // stops it.
    BringUpEditServerLoadWindow(pltest::MainWindow());
    EXPECT_TRUE(Reported("SSERVERS_FIRST"));
}

// There is no SetUp here: each test builds its own model, since one of them alters it before
// opening the window. The window's state is in the wm_ globals, numbered from 1 like the server
// load table.
class WorkloadMixWindow : public pltest::PlannerWindowTest {
  protected:
    void TearDown() override {
        if (wm_widgets[1] && mxtest::IsShown(wm_widgets[1])) Choose(nullptr, Child(wm_widgets[1], "Cancel"));
        mxtest::PumpPending();
        node_ptr = nullptr;
        vtest::FreeTwoNodeModelTables();
        PlannerWindowTest::TearDown();
    }
    int Column(const std::string &title) const {
        for (int c = 1; c <= wm_table.column_count; ++c)
            if (title == wm_table.column_titles[c]) return c;
        ADD_FAILURE() << "no column " << title;
        return 0;
    }
    // Options > Distribute, the amount dialog's OK with the mode, then the
    // distribute box with `targets` moved into "Distribute To".
    void Distribute(const char *amount, const char *mode, const std::vector<std::string> &targets, bool ok) {
        // The callback takes a pointer to the item's number as its client data. The cells to move
        // from must be selected beforehand, or it reports a message instead.
        WmPushBtnCb(nullptr, &distribute_tag, nullptr);
        Widget dialog = wm_widgets[11];
        ASSERT_NE(dialog, nullptr);
        XmTextFieldSetString(Child(dialog, "txt"), const_cast<char *>(amount));
        Widget mode_menu = Child(dialog, "optmenu");
        Widget pulldown = nullptr;
        XtVaGetValues(mode_menu, XmNsubMenuId, &pulldown, nullptr);
        // Only the menu's history is set; the entry's own callback is not called. The mode in
        // force when OK is pressed is the one recorded here.
        XtVaSetValues(mode_menu, XmNmenuHistory, Child(pulldown, mode), nullptr);
        Choose(nullptr, Child(dialog, "OK"));
        // Without the list there is no distribute box to drive. The caller then looks at the
        // messages or values itself.
        if (!wm_distribute_lists[0]) return;
        for (const std::string &t : targets) {
            XmString item = XmStringCreateLocalized(const_cast<char *>(t.c_str()));
            // Position 0 appends at the end. The list keeps its own copy of the string, so the
            // item is freed once both lists have been changed.
            XmListAddItemUnselected(wm_distribute_lists[0], item, 0);
            XmListDeleteItem(wm_distribute_lists[1], item);
            XmStringFree(item);
        }
        // Motif may put other widgets between a list and its dialog, so the walk goes up to the
        // first ancestor that has the wanted button as a direct child.
        Widget box = XtParent(wm_distribute_lists[0]);
        while (box && !Child(box, ok ? "OK" : "Close")) box = XtParent(box);
        ASSERT_NE(box, nullptr);
        Choose(nullptr, Child(box, ok ? "OK" : "Close"));
        mxtest::PumpPending();
    }
    int distribute_tag = 3;
};

TEST_F(WorkloadMixWindow, DistributesWithinAClassAndOkFeedsTheNextSolution) {
    vtest::TwoNodeModel model = vtest::BuildTwoNodeModel();
    vtest::AddLoadTableParts(model);
    // saturn's ONLINE: query 900, update 600, browse 300 transactions.
    // Here it is an open class of workload type 4 that no software server
    // runs as: its throughput is then its transactions over the node's
    // elapsed time, which a move between its subclasses must keep (an
    // interactive class's throughput follows its response time, and with
    // it the mix of its subclasses).
    CsClass *online = CsFind(model.saturn->classes, "ONLINE");
    online->class_def->class_type = 4;
    CsFind(cur_list->sservers, "dbsrv")->attach = nullptr;
    // Gives saturn the elapsed time that the rates below are reckoned with, 3600.
    model.saturn->elapsed_time = clu_ave_elapse;
    const CsClass *batch = CsFind(model.saturn->classes, "BATCH");
    const CsSubclass *query = CsFind(online->subclasses, "query");
    const CsSubclass *update = CsFind(online->subclasses, "update");
    const CsSubclass *browse = CsFind(online->subclasses, "browse");
    const double total = online->w.transactions;
    ASSERT_EQ(query->w.transactions + update->w.transactions + browse->w.transactions, 1800.0);
    ASSERT_EQ(CsModel(cur_list, nullptr), 1);
    const double online_rate = online->arrival_rate, batch_rate = batch->arrival_rate;
    // 1800 transactions over 3600 give a rate of 0.5, the figure that the distribution must leave
    // alone.
    ASSERT_NEAR(online_rate, 1800.0 / 3600.0, 1e-9);
    ASSERT_GT(batch_rate, 0.0);
    ASSERT_GT(browse->arrival_rate, 0.0);
    // The class's rate is split by the transaction counts: 900 / 300 = 3 here and 600 / 300 = 2
    // for update.
    ASSERT_NEAR(query->arrival_rate / browse->arrival_rate, 3.0, 1e-6);
    ASSERT_NEAR(update->arrival_rate / browse->arrival_rate, 2.0, 1e-6);

    Messages().clear();
    ASSERT_EQ(BringUpWorkloadMixWindow(pltest::MainWindow(), model.saturn), 1);
    Widget table = wm_widgets[2];
    ASSERT_TRUE(mxtest::PumpUntil([&] { return mxtest::IsShown(table) && !CellText(table, 1, 0).empty(); }));
    EXPECT_TRUE(Reported("EDIT_WORKLOAD_MIX"));
    int online_row = 0;
    for (int r = 1; r <= wm_table.row_count; ++r)
        if (std::string(wm_table.row_titles[r]) == "ONLINE") online_row = r;
    ASSERT_GT(online_row, 0);
    // The selection is stretched over the next row further down, so ONLINE must not be the last
    // one.
    ASSERT_LT(online_row + 1, wm_table.row_count) << "another class's row follows";

    // Nothing selected; then a selection over two classes.
    WmPushBtnCb(nullptr, &distribute_tag, nullptr);
    EXPECT_TRUE(Reported("SELECT_TRANS"));
    PressCell(table, Column("query"), online_row);
    ASSERT_TRUE(mxtest::PumpUntil([&] { return wm_table.selection_first_row == online_row; }));
    // Set in the table's state directly in place of a drag with the pointer, and put back to the
    // single row once the refusal has been seen.
    wm_table.selection_last_row = online_row + 1;
    WmPushBtnCb(nullptr, &distribute_tag, nullptr);
    EXPECT_TRUE(Reported("CANT_DISTB_BETCLASS"));
    wm_table.selection_last_row = online_row;

    // Close moves nothing; an amount above the cells' sum is refused.
    const double q = wm_table.value_columns[Column("query")][online_row];
    ASSERT_EQ(q, 900.0);
    Distribute("20", "Percentage", {"update", "browse"}, false);
    EXPECT_EQ(wm_table.value_columns[Column("query")][online_row], q);
    Messages().clear();
    // Far above the 900 in the selected cell. The messages were cleared before, so the one found
    // belongs to this attempt.
    Distribute("1e9", "Actual", {"update"}, true);
    EXPECT_TRUE(Reported("CANT_DISTB_TRAN"));

    // 50 % to two targets: each gets a quarter of the queries.
    Distribute("50", "Percentage", {"update", "browse"}, true);
    // Half of 900 is 450, shared equally as 225 each: update goes from 600 to 825 and browse from
    // 300 to 525. The sum stays 450 + 825 + 525 = 1800.
    EXPECT_NEAR(wm_table.value_columns[Column("query")][online_row], 450.0, 1e-3);
    EXPECT_NEAR(wm_table.value_columns[Column("update")][online_row], 825.0, 1e-3);
    EXPECT_NEAR(wm_table.value_columns[Column("browse")][online_row], 525.0, 1e-3);
    mxtest::Snap(wm_widgets[1], "planner_workload_mix_table");
    Choose(nullptr, Child(wm_widgets[1], "OK"));
    EXPECT_FALSE(mxtest::IsShown(wm_widgets[1]));
    EXPECT_EQ(CsConfigModified(), 1);
    // Up to OK only the window's own columns had changed; now the subclasses in the model have the
    // new counts.
    EXPECT_NEAR(query->w.transactions, 450.0, 1e-3);
    EXPECT_NEAR(query->w.transactions + update->w.transactions + browse->w.transactions, 1800.0, 1e-3);
    // Compared exactly, unlike the sums: moving transactions inside a class must leave its total
    // untouched.
    EXPECT_EQ(online->w.transactions, total);

    ASSERT_EQ(CsModel(cur_list, nullptr), 1);
    // 450 / 825 / 525 now, and each class's throughput as before.
    EXPECT_NEAR(query->arrival_rate / browse->arrival_rate, 450.0 / 525.0, 1e-6);
    EXPECT_NEAR(update->arrival_rate / browse->arrival_rate, 825.0 / 525.0, 1e-6);
    // Neither the class's transactions nor the elapsed time changed, so the rate is still 0.5 and
    // only its split among the subclasses is new.
    EXPECT_NEAR(online->arrival_rate, online_rate, 1e-6 * online_rate);
    EXPECT_NEAR(query->arrival_rate + update->arrival_rate + browse->arrival_rate, online_rate, 1e-6 * online_rate);
    EXPECT_NEAR(batch->arrival_rate, batch_rate, 1e-6 * batch_rate);
}

TEST_F(WorkloadMixWindow, CancelAfterADistributionLeavesTheModel) {
    vtest::TwoNodeModel model = vtest::BuildTwoNodeModel();
    vtest::AddLoadTableParts(model);
    ASSERT_EQ(BringUpWorkloadMixWindow(pltest::MainWindow(), model.saturn), 1);
    Widget table = wm_widgets[2];
    ASSERT_TRUE(mxtest::PumpUntil([&] { return mxtest::IsShown(table) && !CellText(table, 1, 0).empty(); }));
    EXPECT_EQ(CellText(table, 0, 1), "ONLINE");
    EXPECT_EQ(CellText(table, Column("query"), 1), "900.0000");
    EXPECT_TRUE(pltest::TitlesFit(table, wm_table));
    // saturn's ONLINE has no report subclass (the column shows once the
    // Table has room for it).
    EXPECT_TRUE(mxtest::PumpUntil([&] { return CellText(table, Column("report"), 1) == "0.0000"; }));
    PressCell(table, Column("query"), 1);
    ASSERT_TRUE(mxtest::PumpUntil([&] { return wm_table.selection_first_row == 1; }));
    // An actual amount with a single target moves whole: browse goes from 300 to 400 in the
    // window, while the model keeps 300 after Cancel.
    Distribute("100", "Actual", {"browse"}, true);
    EXPECT_TRUE(mxtest::PumpUntil([&] { return CellText(table, Column("browse"), 1) == "400.0000"; }));
    Choose(nullptr, Child(wm_widgets[1], "Cancel"));
    EXPECT_EQ(CsFind(CsFind(model.saturn->classes, "ONLINE")->subclasses, "browse")->w.transactions, 300.0);
    // Opened again on vms1 through the node menu: its own counts.
    ASSERT_EQ(BringUpWorkloadMixWindow(pltest::MainWindow(), model.saturn), 1);
    Widget menu = wm_widgets[5];
    Widget pulldown = nullptr;
    XtVaGetValues(menu, XmNsubMenuId, &pulldown, nullptr);
    // The menu is passed as well, so its history changes together with the call. The same row then
    // shows vms1's 1500 queries in place of saturn's 900.
    Choose(menu, Child(pulldown, "vms1"));
    EXPECT_EQ(wm_node, model.vms);
    EXPECT_TRUE(mxtest::PumpUntil([&] { return CellText(table, Column("query"), 1) == "1500.0000"; }));
}

}  // namespace

