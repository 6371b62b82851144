// The balancing dialogs' rules without a display: a dragged bar's change
// spread over its row, the moves and actions a drag commits, the even
// split, the table's amount operations and its cell check.
#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

#include "pl_balance.h"

namespace {

using Row = std::vector<float>;

double Sum(const Row &row) { return std::accumulate(row.begin(), row.end(), 0.0); }

struct SpreadCase {
    const char *what;
    Row row;
    int pick;
    double d;
    Row expected;
};

TEST(BalanceRules, SpreadKeepsTheRowsTotal) {
    const SpreadCase cases[] = {
        {"one bar: nothing moves", {30}, 0, -10, {30}},
        {"no change", {30, 10}, 0, 0, {30, 10}},
        {"down: the others gain equal shares", {30, 10, 20}, 0, -10, {20, 15, 25}},
        {"down below 0 stops at 0", {4, 10, 20}, 0, -10, {0, 14, 20}},
        {"up: equal shares from the others", {10, 10, 20}, 0, 10, {20, 5, 15}},
        {"up: a small bar gives all it has", {10, 2, 20}, 0, 10, {20, 0, 12}},
        {"up by more than the others hold", {10, 3, 4}, 0, 50, {17, 0, 0}},
        {"up: bars at 0 give nothing", {10, 0, 6}, 0, 4, {14, 0, 2}},
    };
    for (const SpreadCase &c : cases) {
        Row row = c.row;
        balSpreadDelta(row, c.pick, c.d);
        ASSERT_EQ(row.size(), c.expected.size()) << c.what;
        for (std::size_t i = 0; i < row.size(); ++i) EXPECT_NEAR(row[i], c.expected[i], 1e-4) << c.what << " " << i;
        EXPECT_NEAR(Sum(row), Sum(c.row), 1e-4) << c.what;
    }
}

TEST(BalanceRules, ADiskDragCommitsFractionsOfWhatIsLeft) {
    // Disk 0 gave 20 of its 40: 10 to each other disk, in point order.
    Row committed{40, 10, 0};
    const Row shown{20, 20, 10};
    std::vector<BalShift> shifts = bdiskCommitShifts(committed, shown, 0);
    ASSERT_EQ(shifts.size(), 2u);
    EXPECT_EQ(shifts[0].from, 0);
    EXPECT_EQ(shifts[0].to, 1);
    EXPECT_DOUBLE_EQ(shifts[0].fraction, 10.0 / 40);
    EXPECT_DOUBLE_EQ(shifts[0].amount, 10);
    EXPECT_EQ(shifts[1].to, 2);
    EXPECT_DOUBLE_EQ(shifts[1].fraction, 10.0 / 30);   // of what disk 0 holds after the first move
    EXPECT_EQ(committed, shown);

    // Disk 2 took load: each other disk gives its loss as a share of its own.
    committed = {20, 20, 10};
    shifts = bdiskCommitShifts(committed, Row{15, 20, 15}, 2);
    ASSERT_EQ(shifts.size(), 1u);   // a disk that lost nothing records no move
    EXPECT_EQ(shifts[0].from, 0);
    EXPECT_EQ(shifts[0].to, 2);
    EXPECT_DOUBLE_EQ(shifts[0].fraction, 0.25);

    // A bar whose committed value is 0, or that did not change: nothing.
    committed = {0, 10};
    EXPECT_TRUE(bdiskCommitShifts(committed, Row{5, 5}, 0).empty());
    committed = {10, 10};
    EXPECT_TRUE(bdiskCommitShifts(committed, Row{10, 10}, 0).empty());
}

TEST(BalanceRules, BalanceViewMovesEverythingToTheFirstDiskThenSharesItOut) {
    const std::vector<BalShift> two = bdiskBalanceShifts(Row{30, 10});
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[0].from, 1);
    EXPECT_EQ(two[0].to, 0);
    EXPECT_DOUBLE_EQ(two[0].fraction, 1.0);
    EXPECT_DOUBLE_EQ(two[0].amount, 10);
    EXPECT_EQ(two[1].from, 0);
    EXPECT_EQ(two[1].to, 1);
    EXPECT_DOUBLE_EQ(two[1].fraction, 0.5);
    EXPECT_DOUBLE_EQ(two[1].amount, 20);

    // Played through, three disks end equal.
    Row load{30, 0, 15};
    for (const BalShift &s : bdiskBalanceShifts(load)) {
        const float moved = static_cast<float>(load[s.from] * s.fraction);
        load[s.from] -= moved;
        load[s.to] += moved;
    }
    for (float v : load) EXPECT_NEAR(v, 15, 1e-4);
    EXPECT_TRUE(bdiskBalanceShifts(Row{7}).empty());
}

// Disks of different speeds: the I/Os move, and each disk shows them at its
// own time per I/O (disk 1 twice as fast as disk 0, disk 2 four times).
TEST(BalanceRules, DisksOfDifferentSpeedsShowTheMovedIoAtTheirOwnCost) {
    const std::vector<double> costs{8.0, 4.0, 2.0};
    // The balanced level keeps the I/O count: 40/8 + 4/4 + 2/2 = 7 I/O units
    // over 1/8 + 1/4 + 1/2 of capacity.
    const Row load{40, 4, 2};
    const double level = bdiskBalancedLevel(load, costs);
    EXPECT_NEAR(level, 7.0 / 0.875, 1e-9);
    EXPECT_NEAR(bdiskBalancedLevel(load), 46.0 / 3, 1e-5);   // the mean when costs are alike
    // Played through on I/O counts, every disk ends at the level.
    std::vector<double> counts{40 / 8.0, 4 / 4.0, 2 / 2.0};
    for (const BalShift &s : bdiskBalanceShifts(load, costs)) {
        const double moved = counts[static_cast<std::size_t>(s.from)] * s.fraction;
        counts[static_cast<std::size_t>(s.from)] -= moved;
        counts[static_cast<std::size_t>(s.to)] += moved;
        if (s.from == 0) {
            EXPECT_NEAR(s.amount, level, 1e-9);
        }
    }
    for (std::size_t i = 0; i < counts.size(); ++i) EXPECT_NEAR(counts[i] * costs[i], level, 1e-9) << i;

    // A drag of disk 0 down by 8: one of its I/Os, half to each other disk,
    // shows there as 2 and 1.
    Row row{40, 4, 2};
    ASSERT_TRUE(balSpreadDelta(row, 0, -8, costs));
    EXPECT_NEAR(row[0], 32, 1e-5);
    EXPECT_NEAR(row[1], 6, 1e-5);
    EXPECT_NEAR(row[2], 3, 1e-5);
    // Committed: disk 0 gave a fifth of its I/Os, half of it to each.
    Row committed{40, 4, 2};
    const std::vector<BalShift> shifts = bdiskCommitShifts(committed, row, 0, costs);
    ASSERT_EQ(shifts.size(), 2u);
    EXPECT_NEAR(shifts[0].fraction, 0.5 / 5.0, 1e-6);
    EXPECT_NEAR(shifts[0].amount, 2, 1e-5);
    EXPECT_NEAR(shifts[1].fraction, 0.5 / 4.5, 1e-6);
    EXPECT_NEAR(shifts[1].amount, 1, 1e-5);
    EXPECT_EQ(committed, row);
}

TEST(BalanceRules, CellTexts) {
    struct Case {
        const char *text;
        std::size_t limit;
        int result;
        double value;
    } cases[] = {
        {"12.5", 16, 0, 12.5},         {"-3", 16, 0, 0.0},         {"12345678901234567", 16, 1, 0},
        {"1234567890123456", 16, 0, 1234567890123456.0},          {"12abc", 16, 2, 0},
        {"", 16, 2, 0},                {"  7 ", 0, 0, 7},          {"1e400", 0, 2, 0},
    };
    for (const Case &c : cases) {
        double value = -1;
        EXPECT_EQ(balCheckCellText(c.text, c.limit, &value), c.result) << c.text;
        if (c.result == 0) {
            EXPECT_DOUBLE_EQ(value, c.value) << c.text;
        }
    }
}

TEST(BalanceRules, UserDragsByValueAndByPercent) {
    // By value: +5 on every bar above 0; nodes without users stay at 0.
    Row row{10, 0, 4};
    buserDragRow(row, 0, 15, BUSER_ADD_VALUE);
    EXPECT_EQ(row, (Row{15, 0, 9}));
    buserDragRow(row, 2, 0, BUSER_ADD_VALUE);   // -9 everywhere, never below 0
    EXPECT_EQ(row, (Row{6, 0, 0}));
    // By percent: 10 to 12 raises the others by 20 %.
    row = {10, 5, 20};
    buserDragRow(row, 0, 12, BUSER_ADD_PERCENT);
    EXPECT_NEAR(row[0], 12, 1e-5);
    EXPECT_NEAR(row[1], 6, 1e-5);
    EXPECT_NEAR(row[2], 24, 1e-5);

    // Committing records one action per changed node, on that node alone.
    Row committed{10, 5, 20};
    const std::vector<BalUserShift> actions = buserCommitShifts(committed, row, 0, BUSER_ADD_PERCENT);
    ASSERT_EQ(actions.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(actions[i].from, actions[i].to);
    EXPECT_NEAR(actions[1].users, 1, 1e-5);
    EXPECT_EQ(committed, row);
}

TEST(BalanceRules, UserDistributeMovesBetweenThePickedNodeAndTheOthers) {
    Row committed{10, 10, 10};
    Row shown = committed;
    balSpreadDelta(shown, 1, 6);
    EXPECT_NEAR(Sum(shown), 30, 1e-4);
    const std::vector<BalUserShift> moves = buserCommitShifts(committed, shown, 1, BUSER_DISTRIBUTE);
    ASSERT_EQ(moves.size(), 2u);
    for (const BalUserShift &m : moves) {
        EXPECT_EQ(m.to, 1);
        EXPECT_NEAR(m.users, 3, 1e-4);
    }
    EXPECT_EQ(committed, shown);
}

TEST(BalanceRules, UserBalanceRecordsTheMovesThroughTheFirstNode) {
    Row committed{30, 0, 15};
    Row shown = committed;
    const std::vector<BalUserShift> moves = buserBalanceShifts(committed, shown);
    ASSERT_EQ(moves.size(), 3u);
    EXPECT_EQ(moves[0].from, 2);
    EXPECT_EQ(moves[0].to, 0);
    EXPECT_DOUBLE_EQ(moves[0].users, 15);
    for (int i : {1, 2}) {
        EXPECT_EQ(moves[i].from, 0);
        EXPECT_EQ(moves[i].to, i);
        EXPECT_DOUBLE_EQ(moves[i].users, 15);
    }
    EXPECT_EQ(shown, (Row{15, 15, 15}));
    EXPECT_EQ(committed, shown);
    // One node: nothing to balance.
    Row one{8}, one_shown{8};
    EXPECT_TRUE(buserBalanceShifts(one, one_shown).empty());
}

TEST(BalanceRules, TableAmounts) {
    struct Case {
        int operation;
        double amount, y, expected;
    } cases[] = {
        {BUSER_TBL_ADD_PERCENT, 50, 10, 15}, {BUSER_TBL_SUB_PERCENT, 150, 10, 0}, {BUSER_TBL_SUB_PERCENT, 25, 8, 6},
        {BUSER_TBL_ADD_VALUE, 3, 0, 0},      {BUSER_TBL_ADD_VALUE, 3, 2, 5},      {BUSER_TBL_SUB_VALUE, 5, 2, 0},
        {BUSER_TBL_SUB_VALUE, 5, 0, 0},
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(buserAmountResult(c.operation, c.amount, c.y), c.expected)
            << c.operation << " " << c.amount << " " << c.y;
    double amount = 0;
    EXPECT_TRUE(buserParseAmount(" 2.5 ", &amount));
    EXPECT_DOUBLE_EQ(amount, 2.5);
    EXPECT_FALSE(buserParseAmount("2.5%", &amount));
    EXPECT_FALSE(buserParseAmount(nullptr, &amount));
}

}  // namespace
