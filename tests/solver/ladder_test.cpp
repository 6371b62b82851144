// The ladder networks of the solver benchmark (bench/solver/networks): every
// class's throughput and response time and the core iterations of the whole
// solution stay as stored, so that work on the solver's speed cannot change
// a result.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include "cs_solver.h"
#include "solver_fixture.h"

namespace {

struct Stored {
    long iterations = -1;
    std::vector<double> throughput, response;   // class 1 first
};

Stored ReadStored(const std::string &path) {
    Stored s;
    std::ifstream in(path);
    std::string word;
    if (!(in >> word >> s.iterations) || word != "iterations") return Stored{};
    int k = 0;
    double x = 0, r = 0;
    while (in >> k >> x >> r) {
        s.throughput.push_back(x);
        s.response.push_back(r);
    }
    return s;
}

std::string LadderStem(const char *name) { return std::string(VANTREL_SOURCE_DIR) + "/bench/solver/networks/" + name; }

// Reads the network of a console command file; false when it cannot.
bool LoadNetwork(const std::string &stem) {
    CsQnsResetState();
    FILE *quiet = std::tmpfile();
    CsQnsSetStreams(nullptr, quiet);
    const bool read = CsQnsReadFile((stem + ".RUN").c_str()) == 1;
    CsQnsSetStreams(nullptr, nullptr);
    if (quiet) std::fclose(quiet);
    if (read) CsQnsPrepareSolution();
    return read;
}

class LadderTest : public solver_test::SolverTest, public testing::WithParamInterface<const char *> {};

TEST_P(LadderTest, ResultsAndIterationsAsStored) {
    const std::string stem = LadderStem(GetParam());
    const Stored want = ReadStored(stem + ".expected");
    ASSERT_GT(want.iterations, 0) << stem;

    ASSERT_TRUE(LoadNetwork(stem));
    const CsConvergence solved = CsTransform(nullptr, nmodelclass, nchain, nclosed, ncenter);

    EXPECT_TRUE(solved.converged);
    EXPECT_EQ(solved.iterations, want.iterations);
    ASSERT_EQ(static_cast<std::size_t>(nmodelclass), want.throughput.size());
    for (int k = 1; k <= nmodelclass; ++k) {
        const double x = want.throughput[static_cast<std::size_t>(k - 1)];
        const double r = want.response[static_cast<std::size_t>(k - 1)];
        EXPECT_NEAR(cl_tpt[0][k], x, 1e-9 * std::fabs(x)) << "class " << k;
        EXPECT_NEAR(cl_rt[k], r, 1e-9 * std::fabs(r)) << "class " << k;
    }
}

// The core's loops on AVX2 and on SSE2 give the same bits: every class's
// figures and every chain's table, and the same iterations.
TEST_P(LadderTest, WideVectorsGiveTheSameBits) {
    struct Solution {
        long iterations = 0;
        std::vector<double> figures;
    };
    auto solve = [](const std::string &stem, bool wide) {
        Solution s;
        CsCoreUseWideVectors(wide);
        if (!LoadNetwork(stem)) return s;
        s.iterations = CsTransform(nullptr, nmodelclass, nchain, nclosed, ncenter).iterations;
        for (int k = 1; k <= nmodelclass; ++k) {
            s.figures.push_back(cl_tpt[0][k]);
            s.figures.push_back(cl_rt[k]);
        }
        for (int j = 1; j <= ncenter; ++j)
            for (int k = 1; k <= nchain; ++k)
                for (CsTable<double> *t : {&ch_qlen, &ch_wait, &ch_tpt, &ch_util}) s.figures.push_back((*t)[j][k]);
        return s;
    };
    const std::string stem = LadderStem(GetParam());
    const Solution narrow = solve(stem, false);
    const bool wide_here = CsCoreUseWideVectors(true);
    const Solution wide = solve(stem, true);
    if (!wide_here) GTEST_SKIP() << "this processor has no AVX2";
    ASSERT_GT(narrow.iterations, 0);
    EXPECT_EQ(wide.iterations, narrow.iterations);
    ASSERT_EQ(wide.figures.size(), narrow.figures.size());
    for (std::size_t i = 0; i < wide.figures.size(); ++i)
        ASSERT_EQ(std::memcmp(&wide.figures[i], &narrow.figures[i], sizeof(double)), 0) << "figure " << i;
}

// Every class and chain figure of a solution of the network (none when it
// cannot be read), each cell of the tables in `soiled` set first to a value
// no solution gives.
std::vector<double> FiguresOverSoiledTables(const std::string &stem, std::initializer_list<CsTable<double> *> soiled) {
    std::vector<double> figures;
    if (!LoadNetwork(stem)) return figures;
    for (CsTable<double> *t : soiled)
        for (int r = 0; r < t->rows(); ++r)
            for (int c = 0; c < t->cols(); ++c) (*t)[r][c] = -7.25;
    CsTransform(nullptr, nmodelclass, nchain, nclosed, ncenter);
    for (CsTable<double> *t : {&cl_util, &cl_tpt, &cl_qlen, &cl_wait})
        for (int u = 0; u <= ncenter; ++u)
            for (int m = 0; m <= nmodelclass; ++m) figures.push_back((*t)[u][m]);
    for (int m = 0; m <= nmodelclass; ++m) figures.push_back(cl_rt[m]);
    for (CsTable<double> *t : {&ch_services, &ch_visits, &ch_serial, &ch_util, &ch_tpt, &ch_qlen, &ch_wait})
        for (int j = 0; j <= ncenter; ++j)
            for (int k = 0; k <= nchain; ++k) figures.push_back((*t)[j][k]);
    return figures;
}

void ExpectSameBits(const std::vector<double> &clean, const std::vector<double> &soiled) {
    ASSERT_FALSE(clean.empty());
    ASSERT_EQ(soiled.size(), clean.size());
    for (std::size_t i = 0; i < clean.size(); ++i)
        ASSERT_EQ(std::memcmp(&soiled[i], &clean[i], sizeof(double)), 0) << "figure " << i;
}

// Every class figure of a solution is its own: whatever the class tables
// held before (here a value no solution gives), the same network gives the
// same bits in every cell.
TEST_P(LadderTest, ClassFiguresDoNotDependOnWhatTheTablesHeld) {
    const std::string stem = LadderStem(GetParam());
    const std::vector<double> clean = FiguresOverSoiledTables(stem, {});
    ExpectSameBits(clean, FiguresOverSoiledTables(stem, {&cl_util, &cl_tpt, &cl_qlen, &cl_wait}));
}

// The chain demands are summed from the class tables alone: whatever the
// chain tables held before, the same network gives the same bits in every
// chain cell and every class figure.
TEST_P(LadderTest, ChainDemandsDoNotDependOnWhatTheChainTablesHeld) {
    const std::string stem = LadderStem(GetParam());
    const std::vector<double> clean = FiguresOverSoiledTables(stem, {});
    ExpectSameBits(clean, FiguresOverSoiledTables(stem, {&ch_services, &ch_visits, &ch_serial, &ch_util, &ch_tpt,
                                                         &ch_qlen, &ch_wait}));
}

// The larger networks (200 per class) are the benchmark's; these solve in
// well under a second even in a sanitizer build. The sparse ladder's classes
// visit about a fifth of the queues each.
INSTANTIATE_TEST_SUITE_P(Ladder, LadderTest,
                         testing::Values("ladder_2x10x10", "ladder_5x20x5", "ladder_10x50x10", "ladder_10x50x50",
                                         "sparse_10x50x20"));

}  // namespace
