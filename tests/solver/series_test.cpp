// A series of solutions (the steps of a growth run): the chains that share
// no queueing centre solved apart, each part from its last solution, and a
// part whose inputs did not change kept as it was.
#include <gtest/gtest.h>

#include <vector>

#include "cs_solver.h"
#include "solver_fixture.h"

namespace {

using solver_test::Centre;
using solver_test::Class;
using solver_test::Load;
using solver_test::Net;
using solver_test::RelErr;
using solver_test::Solve;
using solver_test::SolverTest;

// What a solution gives each model class: system throughput, response
// time, and per centre queue length and utilisation.
struct Figures {
    std::vector<double> values;
};
Figures FiguresOf(const std::vector<int> &classes) {
    Figures f;
    for (const int m : classes) {
        f.values.push_back(cl_tpt[0][m]);
        f.values.push_back(cl_rt[m]);
        for (int j = 1; j <= ncenter; ++j) {
            f.values.push_back(cl_qlen[j][m]);
            f.values.push_back(cl_util[j][m]);
        }
    }
    return f;
}

// A node of its own: a processor of four servers by priority, a disk and a
// single-server priority queue (centres `first` to `first` + 2 of a network
// of `centres`); two closed classes of two levels that think at the
// terminals (centre 1) and an open one.
void AddNode(int first, int centres, double scale, std::vector<Class> &closed, std::vector<Class> &open) {
    auto row = [&](double terminal, double processor, double disk, double queue) {
        std::vector<double> r(static_cast<std::size_t>(centres), 0.0);
        r[0] = terminal;
        r[static_cast<std::size_t>(first - 1)] = processor;
        r[static_cast<std::size_t>(first)] = disk;
        r[static_cast<std::size_t>(first + 1)] = queue;
        return r;
    };
    closed.push_back({CS_CLOSED, 6.0, 0.0, 2, row(1, 1, 3, 1), row(2000.0, 30.0 * scale, 8.0, 2.0 * scale)});
    closed.push_back({CS_CLOSED, 3.0, 0.0, 1, row(1, 1, 2, 0.5), row(1000.0, 50.0 * scale, 9.0, 4.0)});
    open.push_back({CS_OPEN, 0.0, 0.002, 1, row(0, 1, 1, 1), row(0, 40.0, 10.0 * scale, 3.0)});
}

// Nodes side by side: centre 1, then per node its processor, disk and
// priority queue; every closed class first, then the open ones.
Net Nodes(const std::vector<double> &scales, bool closed_everywhere = true) {
    Net net;
    net.centres.push_back({CS_DELAY});
    for (std::size_t n = 0; n < scales.size(); ++n) {
        net.centres.push_back({CS_MS, CS_PRIORITY, 4});
        net.centres.push_back({CS_LI, CS_FCFS, 1});
        net.centres.push_back({CS_LI, CS_PRIORITY, 1});
    }
    const int centres = static_cast<int>(net.centres.size());
    std::vector<Class> closed, open;
    for (std::size_t n = 0; n < scales.size(); ++n) {
        std::vector<Class> c, o;
        AddNode(2 + 3 * static_cast<int>(n), centres, scales[n], c, o);
        if (closed_everywhere || n == 0) closed.insert(closed.end(), c.begin(), c.end());
        open.insert(open.end(), o.begin(), o.end());
    }
    net.classes = closed;
    net.classes.insert(net.classes.end(), open.begin(), open.end());
    return net;
}

TEST_F(SolverTest, SeriesSolvesEachPartAsANetworkOfItsOwn) {
    // One node alone, and the same node beside a second that has only an
    // open class (the closed population, and so the tolerances, the same):
    // the first node's figures are the same to the bit.
    Load(Nodes({1.0}));
    CsSolutionSeriesBegin();
    ASSERT_TRUE(Solve().converged);
    const Figures alone = FiguresOf({1, 2, 3});
    const long alone_calls = cs_solver_stats.core_calls;

    const Net both = Nodes({1.0, 1.7}, false);   // classes: 2 closed, then node 1's open, node 2's open
    Load(both);
    CsSolutionSeriesBegin();
    ASSERT_TRUE(Solve().converged);
    const Figures beside = FiguresOf({1, 2, 3});
    // Each class's figures at centres 1 to 4 lead its figures in both.
    const std::size_t stride_alone = 2 + 2 * 4, stride_both = 2 + 2 * 7;
    for (int m = 0; m < 3; ++m) {
        for (std::size_t i = 0; i < stride_alone; ++i)
            EXPECT_EQ(alone.values[static_cast<std::size_t>(m) * stride_alone + i],
                      beside.values[static_cast<std::size_t>(m) * stride_both + i])
                << "class " << m + 1 << " figure " << i;
    }
    // Node 1's part and node 2's open part: the open part is one complete call.
    EXPECT_EQ(cs_solver_stats.core_calls, alone_calls + 1);

    // The network solved whole agrees within what either solution's
    // distance from the method's fixed point allows.
    const Figures parts = FiguresOf({1, 2, 3, 4});
    CsSolutionSeriesEnd();
    Load(both);
    ASSERT_TRUE(Solve().converged);
    const Figures whole = FiguresOf({1, 2, 3, 4});
    for (std::size_t i = 0; i < whole.values.size(); ++i)
        EXPECT_LT(RelErr(parts.values[i], whole.values[i]), 2e-3) << "figure " << i;
}

TEST_F(SolverTest, SeriesKeepsAnUnchangedPartAndStartsAChangedOneFromItsLast) {
    // Two nodes, each with closed classes: model classes 1, 2 (node 1) and
    // 3, 4 (node 2) closed, 5 and 6 open.
    const Net net = Nodes({1.0, 1.3});
    Load(net);
    CsSolutionSeriesBegin();
    ASSERT_TRUE(Solve().converged);
    const Figures first_node = FiguresOf({1, 2, 5});

    // Node 2's load grows; node 1's part is kept whole, node 2's is solved
    // from its last solution.
    cl_mpl[3] *= 1.01;
    cl_mpl[4] *= 1.01;
    cl_arr_rate[6] *= 1.01;
    const long calls = cs_solver_stats.core_calls;
    const long iterations = cs_solver_stats.core_iterations;
    ASSERT_TRUE(Solve().converged);
    EXPECT_EQ(cs_solver_stats.core_calls - calls, 3 + 2 * 2);
    const long warm_iterations = cs_solver_stats.core_iterations - iterations;
    const Figures kept = FiguresOf({1, 2, 5});
    EXPECT_EQ(kept.values, first_node.values);
    const Figures grown = FiguresOf({3, 4, 6});

    // Nothing changed: nothing is solved.
    const long before_same = cs_solver_stats.core_calls;
    ASSERT_TRUE(Solve().converged);
    EXPECT_EQ(cs_solver_stats.core_calls, before_same);
    EXPECT_EQ(FiguresOf({3, 4, 6}).values, grown.values);

    // The same grown network in a fresh series (from the usual start):
    // the figures agree, and the start from the last solution took fewer
    // iterations.
    CsSolutionSeriesEnd();
    Load(net);
    cl_mpl[3] *= 1.01;
    cl_mpl[4] *= 1.01;
    cl_arr_rate[6] *= 1.01;
    CsSolutionSeriesBegin();
    const long cold_start = cs_solver_stats.core_iterations;
    ASSERT_TRUE(Solve().converged);
    const Figures cold = FiguresOf({3, 4, 6});
    for (std::size_t i = 0; i < cold.values.size(); ++i)
        EXPECT_LT(RelErr(grown.values[i], cold.values[i]), 1e-6) << "figure " << i;
    // The cold solution also solved node 1's part.
    EXPECT_LT(warm_iterations, (cs_solver_stats.core_iterations - cold_start) / 2);
}

TEST_F(SolverTest, SeriesPartsTheNetworkAgainWhenWhatTheChainsVisitChanges) {
    // Two nodes, two parts; then a closed class of node 1 also visits node
    // 2's disk (centre 6), which joins the parts: solved in the same series,
    // the figures are those of a fresh series of the joined network, bit
    // for bit (both solve the one part from the usual start).
    const Net net = Nodes({1.0, 1.3});
    Load(net);
    CsSolutionSeriesBegin();
    ASSERT_TRUE(Solve().converged);
    const Figures apart = FiguresOf({1, 2, 3, 4, 5, 6});
    auto join = [] {
        cl_visits[6][1] = 2.0;
        cl_services[6][1] = 7.0;
    };
    join();
    ASSERT_TRUE(Solve().converged);
    const Figures joined = FiguresOf({1, 2, 3, 4, 5, 6});
    EXPECT_NE(joined.values, apart.values);

    CsSolutionSeriesEnd();
    Load(net);
    join();
    CsSolutionSeriesBegin();
    ASSERT_TRUE(Solve().converged);
    EXPECT_EQ(FiguresOf({1, 2, 3, 4, 5, 6}).values, joined.values);
    CsSolutionSeriesEnd();
}

TEST_F(SolverTest, SeriesEndsWithTheSolverState) {
    Load(Nodes({1.0, 1.2}));
    CsSolutionSeriesBegin();
    ASSERT_TRUE(Solve().converged);
    EXPECT_TRUE(CsSolutionSeriesOpen());
    CsSolverReset();
    EXPECT_FALSE(CsSolutionSeriesOpen());
}

}  // namespace
