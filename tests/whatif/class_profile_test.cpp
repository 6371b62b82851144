// The class profile edit table on the sample's node saturn, without any
// window: the layout by OS type, the values loaded from the model, and the
// edits applied back with their messages and dependent figures.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "cs_model.h"
#include "cs_session.h"
#include "lib_settings.h"
#include "pl_class_tables.h"
#include "planner_fixture.h"

namespace {

using vtest::Messages;
using vtest::Reported;

// Drives the class profile table directly through its cells, standing in for the window that would
// normally fill and show it. SetUp loads the model and picks the node, and Setup lays out the rows
// and loads their cells. The tests that apply edits write a new figure through Cell and let
// WqhExtract carry it to the model; they then look at the message log, report_model_ok and the
// class records. A test that changes the model by hand must call Setup again before it edits, so
// that the cells start from the changed figures. The typing test stops short of WqhExtract and
// checks only how one cell moves the others in its row.
class ClassProfileTable : public pltest::PlannerWindowTest {
  protected:
    void SetUp() override {
        PlannerWindowTest::SetUp();
        ASSERT_TRUE(pltest::LoadSample());
        node = CsFind(cur_list->nodes, "saturn");
        ASSERT_NE(node, nullptr);
        ASSERT_NE(node->total_class, nullptr);
        node_ptr = node;
        saved_edit = CpVeditTransaction;
        CpVeditTransaction = 1;
        Setup({"Oracle", "Web", "Batch", "Rest"});
    }
    // The table setting is a global that outlives the fixture, so the value found in SetUp goes
    // back for whatever test runs next.
    void TearDown() override {
        WqhFreeTable(&table);
        CpVeditTransaction = saved_edit;
        PlannerWindowTest::TearDown();
    }

    // Builds the rows and loads them from the model, dropping edits not yet extracted. An empty
    // list gives a row for each class and, with nworkload at 1, for its subclasses, as the
    // subclass test relies on.
    void Setup(const std::vector<std::string> &classes) {
        WqhSetupTableFor(&table, classes, node->os_type);
        // No window sets the visible range here, so the whole table is declared visible, counting
        // from 1.
        table.first_visible_column = table.first_visible_row = 1;
        table.last_visible_column = table.column_count;
        table.last_visible_row = table.row_count;
        WqhFillTableData(&table);
        // The log is emptied and report_model_ok raised last, so what a test finds afterwards
        // comes from its own edit.
        Messages().clear();
        report_model_ok = 1;
    }

    // Data columns start at 1, because column 0 holds the row titles. That leaves 0 free as the
    // result for a missing type, which also fails the test.
    int Column(int type) const {
        for (int c = 1; c <= table.column_count; ++c)
            if (table.column_types[c] == type) return c;
        ADD_FAILURE() << "no column of type " << type;
        return 0;
    }
    int Row(const std::string &title) const {
        for (int r = 1; r <= table.row_count; ++r)
            if (title == table.row_titles[r]) return r;
        ADD_FAILURE() << "no row " << title;
        return 0;
    }
    // Hands out a reference into the table's own storage, so assigning to it is the same as
    // editing the cell.
    double &Cell(int type, const std::string &row) { return table.value_columns[Column(type)][Row(row)]; }
    // What the model holds now, as the table shows it.
    double Loaded(int type, const std::string &row) {
        // The refill overwrites the cells with the model's figures, so a value read back
        // afterwards has really reached the model.
        WqhFillTableData(&table);
        return Cell(type, row);
    }
    CsClass *Class(const char *name) const { return CsFind(node->classes, name); }

    CsNode *node = nullptr;
    // Value-initialised, because TearDown also runs when an assertion stops SetUp early, and the
    // table it frees is then still zeroed.
    MxTableState table{};
    int saved_edit = 0;
};

// OS type 2 shows RSS and BufCache Hit where the other two types show Working Set alone. With the
// transaction setting at 1, Trans and Resp come in between MPL and Arrival Rate.
TEST_F(ClassProfileTable, ColumnSetsFollowTheOsTypeAndTheTransactionSetting) {
    struct Case {
        int os_type;
        int edit_transaction;
        std::vector<std::string> titles;
    };
    const std::vector<Case> cases = {
        {4, 0, {"Classname", "Growth", "MPL", "Arrival Rate", "CPU/Trans", "Think/Trans", "IO/Trans", "SPF/Trans",
                "HPF/Trans", "Priority", "Working Set", "Lock/Trans", "Lock Delay"}},
        {2, 0, {"Classname", "Growth", "MPL", "Arrival Rate", "CPU/Trans", "Think/Trans", "IO/Trans", "SPF/Trans",
                "HPF/Trans", "Priority", "RSS", "BufCache Hit", "Lock/Trans", "Lock Delay"}},
        {17, 1, {"Classname", "Growth", "MPL", "Trans", "Resp", "Arrival Rate", "CPU/Trans", "Think/Trans",
                 "IO/Trans", "SPF/Trans", "HPF/Trans", "Priority", "Working Set", "Lock/Trans", "Lock Delay"}},
    };
    for (const Case &c : cases) {
        CpVeditTransaction = c.edit_transaction;
        WqhSetupTableFor(&table, {"Oracle", "Web"}, c.os_type);
        std::vector<std::string> titles;
        // Starts at 0 to take in the title column, so two rows of classes still give one title
        // more than column_count.
        for (int col = 0; col <= table.column_count; ++col) titles.emplace_back(table.column_titles[col]);
        EXPECT_EQ(titles, c.titles) << "OS type " << c.os_type;
        EXPECT_EQ(table.row_count, 2);
        EXPECT_STREQ(table.row_titles[2], "Web");
    }
}

TEST_F(ClassProfileTable, ChangesWithinThePrecisionAreNeitherAppliedNorLogged) {
    const double cpu = Class("Oracle")->w.cpu_time;
    // Each cell is rounded to four decimals and then moved by 0.00001. A loaded 0.123456 becomes
    // 0.1235 and then 0.12351: a different double, but too close to count as an edit.
    for (int type : {WQH_GROWTH, WQH_MPL, WQH_TRANS, WQH_RESP, WQH_ARRIVAL, WQH_CPU, WQH_THINK, WQH_IO, WQH_SPF,
                     WQH_HPF, WQH_CACHE_HIT, WQH_LOCKS, WQH_LOCK_DELAY})
        Cell(type, "Oracle") = std::floor(Cell(type, "Oracle") * 10000.0 + 0.5) / 10000.0 + 0.00001;
    Cell(WQH_PRIORITY, "Oracle") += 0.3;
    // The result is 1 even though nothing was applied; 0 is what a node without a total class
    // gives.
    EXPECT_EQ(WqhExtract(&table), 1);
    EXPECT_TRUE(Messages().empty()) << Messages().front().text;
    EXPECT_EQ(report_model_ok, 1);
    EXPECT_EQ(Class("Oracle")->w.cpu_time, cpu);
}

// The cases run one after another on the same model, so each starts from the figures the earlier
// ones left. Only the log and report_model_ok are reset between them.
TEST_F(ClassProfileTable, EachColumnLogsItsChangeAndTheModelTakesIt) {
    struct Case {
        int type;
        double new_value;
        const char *key;
        const char *text;   // empty: no message
    };
    const std::vector<Case> cases = {
        {WQH_GROWTH, 1.25, "", ""},
        {WQH_RESP, 0.75, "PROFILE_CHANGED", "Class Web: Response time changed from"},
        {WQH_CPU, 0.0625, "PROFILE_CHANGED", "Class Web: CPU changed from"},
        {WQH_THINK, 2.5, "PROFILE_CHANGED", "Class Web: Think time changed from"},
        {WQH_IO, 7.5, "PROFILE_CHANGED", "Class Web: IOs changed from"},
        {WQH_SPF, 12.0, "PROFILE_CHANGED", "Class Web: PFs changed from"},
        {WQH_HPF, 3.0, "PROFILE_CHANGED", "Class Web: Hard PFs changed from"},
        {WQH_PRIORITY, 3.0, "PROFILE_CHANGED", "Class Web: Priority changed from"},
        {WQH_WORKING_SET, 300.0, "PROFILE_CHANGED", "Class Web: Ave. Working Set changed from"},
        {WQH_LOCKS, 4.0, "PROFILE_CHANGED", "Class Web: Locks changed from"},
        {WQH_LOCK_DELAY, 0.125, "", ""},
        {WQH_CACHE_HIT, 0.5, "PROFILE_CHANGED", "Class Web: Cache Hit Ratio changed from"},
        {WQH_ARRIVAL, 0.5, "PROFILE_CHANGED", "Class Web: Arrival Rate changed from"},
        {WQH_TRANS, 900.0, "TRANSACTION_CHANGED", "Class Web: transaction count changed from"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        Messages().clear();
        report_model_ok = 1;
        Cell(c.type, "Web") = c.new_value;
        ASSERT_EQ(WqhExtract(&table), 1);
        if (*c.key) {
            ASSERT_EQ(Messages().size(), 1u);
            EXPECT_TRUE(Reported(c.key, c.text)) << Messages().front().text;
        } else {
            EXPECT_TRUE(Messages().empty());
        }
        // Growth alone leaves the solved model valid. Lock delay logs no message either, yet it
        // still clears the flag.
        EXPECT_EQ(report_model_ok, c.type == WQH_GROWTH ? 1 : 0);
        // Besides checking the stored value, this reloads the other cells, so the next case
        // differs from the model in its own column only.
        EXPECT_NEAR(Loaded(c.type, "Web"), c.new_value, 1e-9);
    }
}

TEST_F(ClassProfileTable, TransactionsAndMplMoveUsersAndNodeTotals) {
    CsClass *web = Class("Web");
    CsClass *total = node->total_class;
    // Trans on a class without users: one user, one more for the node.
    web->w.user_count = 0;
    double users = total->w.user_count;
    const double trans = total->w.transactions, web_trans = web->w.transactions;
    Cell(WQH_TRANS, "Web") = web_trans + 40;
    Cell(WQH_ARRIVAL, "Web") += 0.0;   // left as loaded: it must not set the count back
    WqhExtract(&table);
    EXPECT_EQ(web->w.user_count, 1.0);
    EXPECT_EQ(total->w.user_count, users + 1);
    EXPECT_NEAR(web->w.transactions, web_trans + 40, 1e-9);
    EXPECT_NEAR(total->w.transactions, trans + 40, 1e-9);

    // MPL from 2 to 4 doubles the users; the node gains the added ones.
    CsClass *oracle = Class("Oracle");
    oracle->w.mpl = 2;
    oracle->w.user_count = 3;
    users = total->w.user_count;
    // MPL was set in the model by hand, so the cells are loaded again; otherwise the edit would
    // not be seen as a change from 2.
    Setup({"Oracle", "Web", "Batch", "Rest"});
    Cell(WQH_MPL, "Oracle") = 4;
    WqhExtract(&table);
    EXPECT_TRUE(Reported("PROFILE_CHANGED", "Class Oracle: MPL changed from 2.000000 to 4.000000"));
    // Users scale with the MPL: 3 * 4 / 2 = 6, and the node's total rises by the 3 added.
    EXPECT_EQ(oracle->w.user_count, 6.0);
    EXPECT_EQ(total->w.user_count, users + 3);

    // CPU/Trans on a row without transactions: one transaction, and the
    // node's CPU is weighted by none.
    CsClass *batch = Class("Batch");
    // The class's share leaves the node total before its own count is cleared, which keeps the
    // total equal to what the classes add up to.
    total->w.transactions -= batch->w.transactions;
    batch->w.transactions = 0;
    batch->w.cpu_time = 0;
    Setup({"Oracle", "Web", "Batch", "Rest"});
    const double node_trans = total->w.transactions;
    Cell(WQH_CPU, "Batch") = 0.5;
    WqhExtract(&table);
    EXPECT_EQ(batch->w.transactions, 1.0);
    EXPECT_NEAR(total->w.transactions, node_trans + 1, 1e-9);
    EXPECT_GT(batch->w.cpu_time, 0.0);
    // CsAggregate adds the classes up again after the edits.
    EXPECT_NE(total->w.cpu_time, 0.0);
}

TEST_F(ClassProfileTable, AServerClassGetsItsSoftwareServerOnce) {
    // The model type of the class decides the type of its software server: 8 gives 1 and 7 gives
    // 2.
    for (const auto &[model_type, server_type] : {std::pair{8, 1}, std::pair{7, 2}}) {
        CsClass *batch = Class("Batch");
        batch->class_def->model_type = model_type;
        batch->w.mpl = 0;
        const std::string name = std::string(node->name) + "$Batch";
        // Both passes use the same server name, so the one made in the first pass has to go before
        // the second can show its own type.
        LibDeleteSServer(name.c_str());
        // Counted afresh from the list after the deletion, so that before is a true starting point
        // for the check of one added server.
        nsservers = LibCount(cur_list->sservers);
        const int before = nsservers;
        // Setting the MPL, clearing it and setting it again must still end with a single server,
        // not one for each positive value.
        for (double mpl : {5.0, 0.0, 3.0}) {
            Setup({"Oracle", "Web", "Batch", "Rest"});
            Cell(WQH_MPL, "Batch") = mpl;
            WqhExtract(&table);
        }
        int servers = 0;
        for (CsSserver *s = cur_list->sservers; s; s = s->Next())
            if (CsSameName(s->name, name.c_str())) {
                ++servers;
                EXPECT_EQ(s->Call()->sserver_type, server_type);
            }
        EXPECT_EQ(servers, 1);
        EXPECT_EQ(nsservers, before + 1);
    }
}

TEST_F(ClassProfileTable, SubclassRowsLogTheSubclassFormAndChangeTheirClass) {
    CsClass *oracle = Class("Oracle");
    LibAdd(&cur_list, nullptr, nullptr, CsHead(&oracle->subclasses), SUBCLASS_RECORD, "x", 0, 0, nullptr);
    ASSERT_NE(oracle->subclasses, nullptr);
    nworkload = 1;
    Setup({});
    EXPECT_STREQ(table.column_titles[0], "Class/Subclass");
    ASSERT_GE(table.row_count, 2);
    EXPECT_STREQ(table.row_titles[1], "Oracle");
    EXPECT_STREQ(table.row_titles[2], "Oracle:x");

    oracle->subclasses->w.transactions = 10;
    // Loads the 10 transactions just set, which the expected message then names as the old value.
    Setup({});
    Cell(WQH_CACHE_HIT, "Oracle:x") = 0.75;
    Cell(WQH_TRANS, "Oracle:x") = 20;
    Cell(WQH_MPL, "Oracle:x") = 9;   // class rows only
    WqhExtract(&table);
    EXPECT_TRUE(Reported("PROFILE_CHANGED", "Subclass Oracle:x: Cache Hit Ratio changed from"));
    EXPECT_TRUE(Reported("PROFILE_CHANGED", "Subclass Oracle:x: transaction count changed from 10.000000 to 20.000000"));
    EXPECT_FALSE(Reported("PROFILE_CHANGED", "MPL"));
    // The cache hit ratio typed in the subclass row lands on the class itself, while the
    // transaction count stays with the subclass.
    EXPECT_EQ(oracle->w.cache_hit_ratio, 0.75);
    EXPECT_EQ(oracle->subclasses->w.transactions, 20.0);
    // A row of a subclass the class lacks is added by a positive cell.
    nworkload = 0;
    Setup({"Oracle:y"});
    Cell(WQH_LOCKS, "Oracle:y") = 2;
    WqhExtract(&table);
    ASSERT_NE(CsFind(oracle->subclasses, "y"), nullptr);
    EXPECT_EQ(CsFind(oracle->subclasses, "y")->w.locks, 2.0);
}

TEST_F(ClassProfileTable, WithoutATotalClassNothingIsApplied) {
    CsClass *total = node->total_class;
    node->total_class = nullptr;
    Cell(WQH_CPU, "Web") = 99;
    EXPECT_EQ(WqhExtract(&table), 0);
    // Put back before the test ends, since the node belongs to the loaded model that teardown
    // still has to deal with.
    node->total_class = total;
    EXPECT_TRUE(Messages().empty());
}

TEST_F(ClassProfileTable, TypingDerivesTheRowFromItsValuesWhenTheEditBegan) {
    const int r = Row("Oracle");
    double *trans = &Cell(WQH_TRANS, "Oracle"), *rate = &Cell(WQH_ARRIVAL, "Oracle");
    double *cpu = &Cell(WQH_CPU, "Oracle"), *spf = &Cell(WQH_SPF, "Oracle"), *hpf = &Cell(WQH_HPF, "Oracle");
    double *ws = &Cell(WQH_WORKING_SET, "Oracle"), *priority = &Cell(WQH_PRIORITY, "Oracle");
    // Copies the row as it stands when an edit begins. The vector is indexed by column number, so
    // element 0 is unused.
    auto start = [&] {
        std::vector<double> values(static_cast<std::size_t>(table.column_count + 1));
        for (int c = 1; c <= table.column_count; ++c) values[static_cast<std::size_t>(c)] = table.value_columns[c][r];
        return values;
    };
    // Passes the field's whole text after each key, always with the same starting values, and
    // returns the result of the last key.
    auto type = [&](int type_code, const std::vector<std::string> &keys, const std::vector<double> &from) {
        bool dependents = false;
        for (const std::string &text : keys) dependents = WqhTypeValue(&table, Column(type_code), r, text.c_str(), from);
        return dependents;
    };
    *trans = 10, *rate = 0.5, *cpu = 0.2, *spf = 4, *hpf = 2, *priority = 7;
    std::vector<double> from = start();
    // Trans from 10 to 20 key by key: per-transaction figures halve, the
    // rate doubles, the priority stays; nothing typed counts as one.
    EXPECT_TRUE(type(WQH_TRANS, {"2", "20"}, from));
    // CPU per transaction is 0.2 * 10 / 20 = 0.1, worked out from the starting row and not from
    // the figures the first key "2" left.
    EXPECT_DOUBLE_EQ(*cpu, 0.1);
    EXPECT_DOUBLE_EQ(*rate, 1.0);
    EXPECT_DOUBLE_EQ(*spf, 2.0);
    EXPECT_DOUBLE_EQ(*priority, 7.0);
    type(WQH_TRANS, {""}, from);
    EXPECT_DOUBLE_EQ(*trans, 1.0);
    // An empty field counts as one transaction, so the starting CPU gives 0.2 * 10 / 1 = 2.
    EXPECT_DOUBLE_EQ(*cpu, 2.0);

    // "0.5" into soft page faults keeps the hard ones in proportion.
    *trans = 10, *spf = 4, *hpf = 2;
    from = start();
    EXPECT_TRUE(type(WQH_SPF, {"0", "0.", "0.5"}, from));
    EXPECT_DOUBLE_EQ(*spf, 0.5);
    // The first key makes soft faults 0, and a ratio taken from that row would be lost. From the
    // starting row it is 2 * 0.5 / 4 = 0.25.
    EXPECT_DOUBLE_EQ(*hpf, 0.25);

    // A working set of 0 gives the soft page faults the class's MEMA.
    Class("Oracle")->w.mem_a = 7;
    from = start();
    type(WQH_WORKING_SET, {"0"}, from);
    EXPECT_DOUBLE_EQ(*spf, 7.0);
    EXPECT_DOUBLE_EQ(*ws, 0.0);

    // A rate of 0 on a node without elapsed time stays 0.
    const double elapsed = node->elapsed_time;
    node->elapsed_time = 0;
    from = start();
    type(WQH_ARRIVAL, {"0"}, from);
    EXPECT_EQ(*rate, 0.0);
    EXPECT_EQ(*trans, 0.0);
    node->elapsed_time = elapsed;
}

}  // namespace
