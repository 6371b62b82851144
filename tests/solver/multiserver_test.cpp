// Multi-server and priority centres: the residence formulas alone, and the
// whole solution against exact MVA with load-dependent servers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <vector>

#include "cs_solver.h"
#include "multiserver_grid.h"
#include "solver_fixture.h"

namespace {

using solver_test::Centre;
using solver_test::Class;
using solver_test::GridError;
using solver_test::Load;
using solver_test::Net;
using solver_test::RelErr;
using solver_test::Solve;
using solver_test::SolverTest;

// M/M/m response time.
double MmmResponse(double u, double s, int m) { return s * (1.0 + CsErlangC(u * m, m) / (m * (1.0 - u))); }

CsMsChain Open(double util, double s, int pri = 0) {
    CsMsChain c;
    c.open = true;
    c.util = util;
    c.s = s;
    c.pri = pri;
    return c;
}

// A closed chain of `n` customers with fraction f at the centre, finding
// `found` customers (F and D already folded in).
CsMsChain Closed(double s, double n, double f, double found, int pri = 0) {
    CsMsChain c;
    c.s = s;
    c.pri = pri;
    c.n = n;
    c.f = f;
    c.fixed = found - n * f + f;   // what the level's Σ N·F less its own F leaves to be found
    return c;
}

TEST(MultiServerCentre, OpenArrivalsSeeErlangC) {
    for (int m : {1, 2, 3, 8, 64, 200}) {
        for (double u : {0.1, 0.5, 0.9, 0.99}) {
            std::vector<CsMsChain> c = {Open(u * 0.25, 2.0), Open(u * 0.75, 6.0)};
            CsModel_MS(m, c.data(), 2, CsMsWhich::kBoth);
            EXPECT_NEAR(c[0].w, MmmResponse(u, 2.0, m), 1e-9 * c[0].w) << m << " " << u;
            EXPECT_NEAR(c[1].w, MmmResponse(u, 6.0, m), 1e-9 * c[1].w) << m << " " << u;
            EXPECT_FALSE(c[0].saturated);
        }
    }
    // The open load alone fills the centre: no steady state, said.
    std::vector<CsMsChain> c = {Open(0.6, 2.0), Open(0.4, 2.0)};
    CsModel_MS(4, c.data(), 2, CsMsWhich::kOpen);
    EXPECT_TRUE(c[0].saturated);
    EXPECT_TRUE(c[1].saturated);
    EXPECT_TRUE(std::isfinite(c[0].w));
}

TEST(MultiServerCentre, ClosedResidenceRisesSmoothlyThroughSaturation) {
    for (int m : {2, 4, 31, 32, 64, 100}) {
        // A customer alone is served at once; so is one of fewer customers
        // than servers, however busy they are.
        std::vector<CsMsChain> alone = {Closed(5.0, 1.0, 0.7, 0.0)};
        CsModel_MS(m, alone.data(), 1, CsMsWhich::kClosed);
        EXPECT_DOUBLE_EQ(alone[0].w, 5.0);
        std::vector<CsMsChain> few = {Closed(5.0, m, 0.99, (m - 1) * 0.99)};
        CsModel_MS(m, few.data(), 1, CsMsWhich::kClosed);
        EXPECT_NEAR(few[0].w, 5.0, 1e-9) << m;

        // More customers than servers, ever more of them there: the
        // residence never falls, never jumps, and with all of them there
        // is the wait for the population ahead.
        const double n = 2 * m + 3;
        double last = 5.0;
        for (int step = 0; step <= 500; ++step) {
            const double f = step / 500.0;
            std::vector<CsMsChain> c = {Closed(5.0, n, f, (n - 1) * f)};
            CsModel_MS(m, c.data(), 1, CsMsWhich::kClosed);
            ASSERT_TRUE(std::isfinite(c[0].w));
            EXPECT_GE(c[0].w, last - 1e-9 * last) << m << " " << f;
            EXPECT_LT(c[0].w - last, 5.0 * n / m / 50) << m << " " << f;
            last = c[0].w;
        }
        EXPECT_NEAR(last, 5.0 / m * n, 1e-9 * last) << m;
    }
}

TEST(MultiServerCentre, OnePriorityLevelIsFirstComeFirstServed) {
    std::vector<CsMsChain> fcfs = {Closed(3.0, 4.0, 0.6, 2.2), Closed(5.0, 3.5, 0.5, 3.0), Open(0.2, 2.0)};
    fcfs[0].util = 0.4;
    fcfs[1].util = 0.3;
    std::vector<CsMsChain> pri = fcfs;
    for (CsMsChain &c : pri) c.pri = 7;
    CsModel_MS(3, fcfs.data(), 3, CsMsWhich::kClosed);
    CsModel_MS(3, fcfs.data(), 3, CsMsWhich::kOpen);
    CsModel_MSPRI(3, pri.data(), 3, CsMsWhich::kBoth);
    for (int i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(pri[i].w, fcfs[i].w) << i;
    EXPECT_GT(fcfs[0].w, 3.0);
}

TEST(MultiServerCentre, UrgentLevelsTakeTheirShareFirst) {
    // The urgent chain alone, and with a less urgent one beside it: its
    // residence does not change; the less urgent one is served on what the
    // urgent level leaves of each server.
    CsMsChain urgent = Closed(4.0, 5.0, 0.6, 2.4, 20);
    urgent.util = 0.5;
    std::vector<CsMsChain> one = {urgent};
    CsModel_MSPRI(2, one.data(), 1, CsMsWhich::kClosed);
    std::vector<CsMsChain> both = {urgent, Closed(4.0, 3.0, 0.5, 1.0, 5)};
    both[1].util = 0.3;
    CsModel_MSPRI(2, both.data(), 2, CsMsWhich::kClosed);
    EXPECT_DOUBLE_EQ(both[0].w, one[0].w);
    std::vector<CsMsChain> lower = {both[1]};
    lower[0].pri = 0;
    CsModel_MS(2, lower.data(), 1, CsMsWhich::kClosed);
    EXPECT_NEAR(both[1].w, lower[0].w / 0.5, 1e-12);
    EXPECT_GT(both[1].w, both[0].w);

    // An open chain below a level that takes every server has no steady
    // state.
    CsMsChain full = Closed(4.0, 6.0, 1.0, 5.0, 20);
    full.util = 1.0;
    std::vector<CsMsChain> starved = {full, Open(0.1, 2.0, 5)};
    CsModel_MSPRI(2, starved.data(), 2, CsMsWhich::kOpen);
    EXPECT_TRUE(starved[1].saturated);
}

// The network of the first reproducer: a node of four processors, an
// interactive class (20 users thinking 5 s, 400 ms of processor) and a
// batch class (6 streams, 1.2 s of processor) on three disks.
Net FourProcessorNode(int servers) {
    Net net;
    net.centres = {{CS_DELAY}, {CS_MS, CS_PRIORITY, servers}, {CS_LI}, {CS_LI}, {CS_LI}};
    const double disk = 23.44;
    net.classes = {{CS_CLOSED, 20.0, 0.0, 0, {1, 20, 2, 1, 1}, {5000.0, 20.0, disk, disk, disk}},
                   {CS_CLOSED, 6.0, 0.0, 0, {1, 60, 4, 4, 2}, {0.0, 20.0, disk, disk, disk}}};
    return net;
}

TEST_F(SolverTest, FourProcessorNodeNearSaturationAgreesWithExact) {
    const Net net = FourProcessorNode(4);
    const exact::Result e = exact::Solve(solver_test::ToExact(net));
    Load(net);
    const CsConvergence done = Solve();
    EXPECT_TRUE(done.converged);
    EXPECT_EQ(cs_solver_stats.transform_passes, 1);
    EXPECT_GT(e.utilisation[0], 0.99);
    EXPECT_NEAR(cl_util[2][0], e.utilisation[0], 0.02);
    EXPECT_LT(RelErr(cl_tpt[0][2], e.throughput[1]), 0.05) << cl_tpt[0][2] * 1000 << "/s";
    EXPECT_LT(RelErr(cl_rt[1], e.response[0]), 0.15) << cl_rt[1] << " ms";
    EXPECT_EQ(center_type[2], CS_MS);
    EXPECT_EQ(center_xform[2], 1);
}

TEST_F(SolverTest, MultiServerGridAgreesWithExact) {
    // Every case of the grid within the bounds; the worst per server count
    // printed (bench/README.md keeps them).
    std::map<int, GridError> worst;
    int cases = 0;
    for (const solver_test::GridCase &g : solver_test::MultiServerGrid()) {
        const GridError err = solver_test::SolveAgainstExact(g.net);
        if (err.exact_utilisation < 0.10 || err.exact_utilisation > 0.99) continue;
        ++cases;
        SCOPED_TRACE(testing::Message() << g.servers << " servers, " << g.classes << " classes, think x"
                                        << g.think_scale << ", exact utilisation " << err.exact_utilisation);
        EXPECT_LT(err.throughput, 0.05);
        EXPECT_LT(err.utilisation, 0.02);
        EXPECT_LT(err.response, 0.15);
        EXPECT_LE(cl_util[2][0], 1.0);
        GridError &w = worst[g.servers];
        w.throughput = std::max(w.throughput, err.throughput);
        w.utilisation = std::max(w.utilisation, err.utilisation);
        w.response = std::max(w.response, err.response);
    }
    EXPECT_GE(cases, 70);
    for (const auto &[servers, w] : worst)
        std::printf("%2d servers: throughput %.2f %%, utilisation %.2f points, response %.2f %%\n", servers,
                    100 * w.throughput, 100 * w.utilisation, 100 * w.response);
}

TEST_F(SolverTest, ManyProcessorsSaturate) {
    // 32 and 64 processors are queues like any other: with more work than
    // they can do they are full, never over.
    for (int m : {32, 64}) {
        Net net;
        net.centres = {{CS_DELAY}, {CS_MS, CS_PRIORITY, m}, {CS_LI}};
        net.classes = {{CS_CLOSED, 3.0 * m, 0.0, 0, {1, 50, 1}, {100.0, 20.0, 1.0}}};
        Load(net);
        Solve();
        SCOPED_TRACE(m);
        EXPECT_GT(cl_util[2][0], 0.98);
        EXPECT_LE(cl_util[2][0], 1.0);
        // The throughput the processors allow, and the queue the rest makes.
        EXPECT_LE(cl_tpt[0][1], m / 1000.0 * (1 + 1e-9));
        EXPECT_GT(cl_rt[1], 1000.0 * 3.0 - 100.0 - 50.0);
    }
}

TEST_F(SolverTest, OpenChainsAtMultiServerCentreAreErlangC) {
    Net net;
    net.centres = {{CS_DELAY}, {CS_LI}, {CS_MS, CS_FCFS, 3}};
    net.classes = {{CS_OPEN, 0.0, 0.2, 0, {0, 1, 1}, {0, 2.0, 6.0}}, {CS_OPEN, 0.0, 0.1, 0, {0, 0, 2}, {0, 0, 3.0}}};
    Load(net);
    Solve();
    EXPECT_EQ(cs_solver_stats.transform_passes, 1);
    const double u = (0.2 * 6.0 + 0.2 * 3.0) / 3;
    EXPECT_NEAR(cl_util[3][0], u, 1e-12);
    EXPECT_NEAR(cl_wait[3][1], MmmResponse(u, 6.0, 3), 1e-9);
    EXPECT_NEAR(cl_wait[3][2], MmmResponse(u, 3.0, 3), 1e-9);
    EXPECT_EQ(center_type[3], CS_MS);

    // A closed chain beside them is solved in the same single pass.
    net.classes.insert(net.classes.begin(), Class{CS_CLOSED, 2.0, 0.0, 0, {1, 1, 1}, {10, 1.0, 2.0}});
    Load(net);
    Solve();
    EXPECT_EQ(cs_solver_stats.transform_passes, 1);
    EXPECT_GT(cl_wait[3][2], MmmResponse(u, 6.0, 3));   // the closed customers are found too
}

TEST_F(SolverTest, PriorityMultiServerCentreFavoursTheUrgentClass) {
    Net net;
    net.centres = {{CS_DELAY}, {CS_MS, CS_PRIORITY, 2}, {CS_LI}};
    net.classes = {{CS_CLOSED, 6.0, 0.0, 20, {1, 1, 1}, {20, 3.0, 1.0}},
                   {CS_CLOSED, 6.0, 0.0, 5, {1, 1, 1}, {20, 3.0, 1.0}}};
    Load(net);
    Solve();
    EXPECT_EQ(center_type[2], CS_MS);
    EXPECT_LT(cl_wait[2][1], cl_wait[2][2]);
    EXPECT_GT(cl_tpt[0][1], cl_tpt[0][2]);
    EXPECT_LE(cl_util[2][0], 1.0 + 1e-12);
}

}  // namespace
