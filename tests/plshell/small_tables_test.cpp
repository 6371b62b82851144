// The planner library's small table and text functions, worked by hand.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pl_shell.h"

namespace {

// Checks the planner library's table totals, count parsing and code formatting against hand-worked
// results. The table functions work in place on flat row-major arrays whose index zero in each
// dimension is reserved for totals, so the dimensions passed count only the inner cells. Each test
// builds its own data and shares no state.
TEST(PlannerTables, TwoDimensionalTotalsGoToRowAndColumnZero) {
    // Two rows of three columns; the margins hold rubbish before.
    std::vector<int> table = {
        99, 99, 99, 99,   //
        99, 1,  2,  3,    //
        99, 4,  5,  6,    //
    };
    EXPECT_EQ(LibAdd2Int(table.data(), 2, 3), table.data());
    EXPECT_EQ(table, (std::vector<int>{21, 5, 7, 9, 6, 1, 2, 3, 15, 4, 5, 6}));

    std::vector<double> reals = {-1, -1, -1, -1, 1.5, 2.0};   // [0..1][0..2]
    // With one row, the column totals repeat it, and 1.5 + 2.0 = 3.5 fills both its row total and
    // the corner.
    LibAdd2(reals.data(), 1, 2);
    EXPECT_EQ(reals, (std::vector<double>{3.5, 1.5, 2.0, 3.5, 1.5, 2.0}));
    EXPECT_EQ(LibAdd2Int(nullptr, 2, 2), nullptr);
}

TEST(PlannerTables, ThreeDimensionalTotalsGoToEveryIndexZero) {
    // [0..1][0..2][0..2]: inner cells [1][j][k] = 10 j + k.
    constexpr int n1 = 1, n2 = 2, n3 = 2;
    // The 7.0 left in the margins would show up in any total that was added to instead of
    // assigned.
    std::vector<double> t((n1 + 1) * (n2 + 1) * (n3 + 1), 7.0);
    auto at = [&](int i, int j, int k) -> double & { return t[static_cast<std::size_t>((i * (n2 + 1) + j) * (n3 + 1) + k)]; };
    for (int j = 1; j <= n2; ++j)
        for (int k = 1; k <= n3; ++k) at(1, j, k) = 10 * j + k;
    LibAdd3(t.data(), n1, n2, n3);
    EXPECT_DOUBLE_EQ(at(1, 1, 0), 11 + 12);
    EXPECT_DOUBLE_EQ(at(1, 2, 0), 21 + 22);
    EXPECT_DOUBLE_EQ(at(1, 0, 1), 11 + 21);
    EXPECT_DOUBLE_EQ(at(1, 0, 0), 66);
    EXPECT_DOUBLE_EQ(at(0, 2, 1), 21);   // over the one first index
    EXPECT_DOUBLE_EQ(at(0, 1, 0), 23);
    EXPECT_DOUBLE_EQ(at(0, 0, 2), 34);
    EXPECT_DOUBLE_EQ(at(0, 0, 0), 66);
    EXPECT_DOUBLE_EQ(at(1, 2, 2), 22);   // inner cells stay
}

TEST(PlannerTables, CountsAreNumbersOrShares) {
    // With nearest set, a percentage moves half away from zero, 50 to 50.5, but a result of 0 goes
    // to -0.5. Plain numbers stay unrounded.
    const struct {
        const char *text, *base;
        int nearest;
        double count;
    } cases[] = {
        {"25%", "200", 1, 50.5}, {"25%", "200", 0, 50.0}, {" 10% ", "30", 0, 3.0}, {"-10%", "30", 1, -3.5},
        {"0%", "30", 1, -0.5},   {"42", "200", 1, 42.0},   {" 7.5 ", nullptr, 0, 7.5}, {"", "10", 1, 0.0},
    };
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(LibGetCount(c.text, c.base, c.nearest), c.count) << "'" << c.text << "' " << c.nearest;
}

TEST(PlannerTables, UserIdentificationCodesAreOctal) {
    std::vector<std::string> codes;
    // Writing at index 2 grows the empty vector to three entries.
    EXPECT_EQ(LibBuildUIC(codes, 8, 9, 2), 1);
    ASSERT_EQ(codes.size(), 3u);
    EXPECT_EQ(codes[2], "[10,11]");
    EXPECT_EQ(LibBuildUIC(codes, 65536 + 8, -1, 0), 1);   // each taken as 16 bits
    EXPECT_EQ(codes[0], "[10,177777]");
    // A negative index is refused with 0.
    EXPECT_EQ(LibBuildUIC(codes, 1, 1, -1), 0);
}

}  // namespace
