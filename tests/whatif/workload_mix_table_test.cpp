// The Workload Mix table without a window: the rule that moves transactions
// between the subclasses of one class, and the table of a node's subclass
// transactions loaded, distributed and written back by name.
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <optional>
#include <string>
#include <vector>

#include "cs_model.h"
#include "pl_load_tables.h"
#include "planner_fixture.h"
#include "two_node_model.h"

namespace {

using vtest::Messages;
using vtest::Reported;

// The unused index 0 is added too, which is harmless because the rows summed here hold 0 there.
double Sum(const std::vector<double> &row) { return std::accumulate(row.begin(), row.end(), 0.0); }

// Each case hands WmDistributeRow a copy of its row to change in place, then checks the columns,
// the kept total and all_moved. For the first case, 20 % of 100 is 20, divided between columns 3
// and 4, so column 1 ends at 80 and each target at 10.
TEST(WorkloadMixRule, MovesSharesFromEachSourceToEachTarget) {
    struct Case {
        const char *what;
        std::vector<double> row;   // index 0 unused
        int first, last;
        std::vector<int> targets;
        // A fraction of each source when percentage is set (0.2 is 20 %), otherwise a number of
        // transactions that each source gives, divided evenly among the targets.
        float amount;
        bool percentage;
        std::vector<double> expected;
        bool all_moved;
    };
    // With 10 for two targets the share is 5. A source of 7 gives 5 to the first target, keeps 2
    // and has nothing for the second, so all_moved is false. A source of 4.99996 reads 5.0000 at
    // four decimals and still gives one share.
    const std::vector<Case> cases = {
        {"20 % to two targets: each gets 10 % of the source, the source loses 20 %",
         {0, 100, 40, 0, 0}, 1, 1, {3, 4}, 0.2f, true, {0, 80, 40, 10, 10}, true},
        {"a percentage of two sources", {0, 100, 50, 0, 0}, 1, 2, {3, 4}, 0.2f, true, {0, 80, 40, 15, 15}, true},
        {"an amount of 10 to two targets: 5 from each source to each",
         {0, 20, 30, 1, 0}, 1, 2, {3, 4}, 10.0f, false, {0, 10, 20, 11, 10}, true},
        {"a source below its share gives nothing, the others still do",
         {0, 4, 30, 0, 0}, 1, 2, {3, 4}, 10.0f, false, {0, 4, 20, 5, 5}, false},
        {"a source that can give to the first target only", {0, 7, 0, 0}, 1, 1, {2, 3}, 10.0f, false, {0, 2, 5, 0},
         false},
        {"the comparison uses the shown four decimals", {0, 4.99996, 0, 0}, 1, 1, {2, 3}, 10.0f, false,
         {0, 0, 5, 0}, false},
        {"no amount moves nothing", {0, 10, 0}, 1, 1, {2}, 0.0f, false, {0, 10, 0}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<double> row = c.row;
        // Each column gets a value here, so no column is ruled out as a source; the next test
        // covers the empty ones.
        std::vector<std::optional<double>> sources(row.begin(), row.end());
        const double before = Sum(row);
        const WmDistribution d = WmDistributeRow(row, sources, c.first, c.last, c.targets, c.amount, c.percentage);
        ASSERT_EQ(row.size(), c.expected.size());
        // The tolerance covers the float amount and the 4.99996 source, which gives a share of 5
        // and is expected at 0.
        for (std::size_t i = 0; i < row.size(); ++i) EXPECT_NEAR(row[i], c.expected[i], 1e-4) << "column " << i;
        EXPECT_NEAR(Sum(row), before, 1e-4);
        EXPECT_EQ(d.all_moved, c.all_moved);
    }
}

// Column 1 is inside the selected range and the row holds 10 there, but its empty source value
// keeps it out. Half of column 2's 10 goes to column 3, and the single recorded move names source
// 2.
TEST(WorkloadMixRule, AColumnTheClassLacksIsNoSource) {
    std::vector<double> row = {0, 10, 10, 0};
    const std::vector<std::optional<double>> sources = {std::nullopt, std::nullopt, 10.0, 0.0};
    const WmDistribution d = WmDistributeRow(row, sources, 1, 2, {3}, 0.5f, true);
    EXPECT_EQ(row, (std::vector<double>{0, 10, 5, 5}));
    ASSERT_EQ(d.moves.size(), 1u);
    EXPECT_EQ(d.moves[0].source, 2);
}

TEST(WorkloadMixRule, RefusesSelectionsAndAmountsTheRowCannotGive) {
    // A zeroed state has no selection, which is the first thing refused.
    MxTableState s{};
    EXPECT_STREQ(WmSelectionProblem(&s), "SELECT_TRANS");
    s.selection_first_row = s.selection_last_row = 2;
    s.selection_first_column = 1;
    s.selection_last_column = 2;
    EXPECT_EQ(WmSelectionProblem(&s), nullptr);
    // Rows stand for classes, so a selection over rows 2 and 3 would move transactions from one
    // class to another.
    s.selection_last_row = 3;
    EXPECT_STREQ(WmSelectionProblem(&s), "CANT_DISTB_BETCLASS");

    // Columns 1 and 2 hold 3 + 4 = 7 together: an amount of exactly 7 passes and 7.5 is refused. A
    // percentage is not measured against that total, but it is refused for column 3, which holds
    // nothing.
    const std::vector<double> row = {0, 3, 4, 0};
    EXPECT_EQ(WmAmountProblem(row, 1, 2, 7.0f, false), nullptr);
    EXPECT_STREQ(WmAmountProblem(row, 1, 2, 7.5f, false), "CANT_DISTB_TRAN");
    EXPECT_EQ(WmAmountProblem(row, 1, 2, 5.0f, true), nullptr);
    EXPECT_STREQ(WmAmountProblem(row, 3, 3, 0.1f, true), "CANT_DISTB_TRAN");
}

// Fills the table from saturn without opening a window. The table calls take no node, so wm_node
// has to be set before them.
class WorkloadMixTable : public pltest::PlannerWindowTest {
  protected:
    void SetUp() override {
        PlannerWindowTest::SetUp();
        model = vtest::BuildTwoNodeModel();
        vtest::AddLoadTableParts(model);
        wm_node = model.saturn;
        WmSetupTable(&table);
        WmCreateMatrixData(&table);
        Messages().clear();
    }
    // The node pointer and the table are dropped before the model's tables are freed, so neither
    // is left pointing into freed records.
    void TearDown() override {
        wm_node = nullptr;
        table = {};
        vtest::FreeTwoNodeModelTables();
        PlannerWindowTest::TearDown();
    }
    // Columns count from 1 up to and including column_count. A missing name fails the test and
    // answers 0, the unused column, so the caller's indexing stays within the table.
    int Column(const std::string &name) const {
        for (int c = 1; c <= table.column_count; ++c)
            if (name == table.column_titles[c]) return c;
        ADD_FAILURE() << "no column " << name;
        return 0;
    }
    // Answers -1 when the class or subclass is missing, which no check can mistake for a count of
    // 0.
    double Transactions(const char *cls, const char *sub) const {
        CsClass *c = CsFind(model.saturn->classes, cls);
        CsSubclass *s = c ? CsFind(c->subclasses, sub) : nullptr;
        return s ? s->w.transactions : -1.0;
    }
    void Select(int row, int first, int last) {
        table.selection_first_row = table.selection_last_row = row;
        table.selection_first_column = first;
        table.selection_last_column = last;
    }

    vtest::TwoNodeModel model;
    MxTableState table{};
};

// 20 % of query's 900 is 180, so update and browse get 90 each: 720, 690 and 390, still 1800
// together. The new values stay in the table until WmExtract copies them to the model.
TEST_F(WorkloadMixTable, LoadsByNameAndWritesBackWhatWasDistributed) {
    // Asserted, not expected, because the checks below index the columns and rows directly.
    ASSERT_EQ(table.column_count, 4);
    ASSERT_EQ(table.row_count, 3);   // two classes and the empty row
    EXPECT_STREQ(table.row_titles[1], "ONLINE");
    // saturn's ONLINE holds query, update and browse, not report.
    EXPECT_EQ(table.value_columns[Column("query")][1], 900.0);
    EXPECT_EQ(table.value_columns[Column("update")][1], 600.0);
    EXPECT_EQ(table.value_columns[Column("report")][1], 0.0);
    EXPECT_EQ(table.value_columns[Column("browse")][1], 300.0);
    EXPECT_EQ(table.value_columns[Column("query")][2], 0.0);   // BATCH has no subclasses

    Select(1, Column("query"), Column("query"));
    const WmDistribution d = WmDistributeSelection(&table, {"update", "browse"}, 0.2f, true);
    EXPECT_TRUE(d.all_moved);
    EXPECT_TRUE(Reported("BALANCE_TRANS", "update"));
    EXPECT_TRUE(Reported("TRANSACTIONS_MOVE", "query"));
    EXPECT_EQ(Transactions("ONLINE", "query"), 900.0) << "the model changes only on write-back";
    WmExtract(&table, nullptr);
    EXPECT_NEAR(Transactions("ONLINE", "query"), 720.0, 1e-3);
    EXPECT_NEAR(Transactions("ONLINE", "update"), 690.0, 1e-3);
    EXPECT_NEAR(Transactions("ONLINE", "browse"), 390.0, 1e-3);
}

TEST_F(WorkloadMixTable, ASourceThatCannotGiveIsSkippedAndReported) {
    Select(1, Column("update"), Column("browse"));
    // The name "nosuch" matches no column, yet it counts in the division: 700 / 2 = 350. Update
    // falls from 600 to 250 and query rises from 900 to 1250.
    const WmDistribution d = WmDistributeSelection(&table, {"query", "nosuch"}, 700.0f, false);
    EXPECT_FALSE(d.all_moved);
    EXPECT_TRUE(Reported("NOT_ALLTRAN_DISTB"));
    // 350 from each source for each of the two names chosen: "report" is
    // no source (saturn's ONLINE lacks it), "browse" holds only 300 and
    // gives nothing.
    EXPECT_NEAR(table.value_columns[Column("update")][1], 250.0, 1e-4);
    EXPECT_NEAR(table.value_columns[Column("report")][1], 0.0, 1e-4);
    EXPECT_NEAR(table.value_columns[Column("browse")][1], 300.0, 1e-4);
    EXPECT_NEAR(table.value_columns[Column("query")][1], 1250.0, 1e-4);
}

}  // namespace
