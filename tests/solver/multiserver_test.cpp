// Multi-server and priority centres: the residence formulas alone, and the
// whole solution against exact MVA with load-dependent servers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <tuple>
#include <utility>
#include <vector>

#include "cs_solver.h"
#include "multiserver_grid.h"
#include "mva_core_lanes.h"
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

// A closed chain of `n` customers, `queue` of them at the centre, keeping
// `util` of each server busy.
CsMsChain Closed(double s, double n, double queue, double util, int pri = 0) {
    CsMsChain c;
    c.s = s;
    c.pri = pri;
    c.n = n;
    c.queue = queue;
    c.f = n > 0.0 ? queue / n : 0.0;
    c.util = util;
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
            // A closed customer alone beside them finds the open queue in
            // its time average: Erlang's response time too.
            if (m == 1) continue;
            std::vector<CsMsChain> mixed = {Open(u * 0.25, 2.0), Open(u * 0.75, 6.0), Closed(4.0, 1.0, 0.3, 0.01)};
            CsModel_MS(m, mixed.data(), 3, CsMsWhich::kClosed);
            EXPECT_NEAR(mixed[2].w, MmmResponse(u, 4.0, m), 1e-9 * mixed[2].w) << m << " " << u;
        }
    }
    // The open load alone fills the centre: no steady state, said.
    std::vector<CsMsChain> c = {Open(0.6, 2.0), Open(0.4, 2.0)};
    CsModel_MS(4, c.data(), 2, CsMsWhich::kOpen);
    EXPECT_TRUE(c[0].saturated);
    EXPECT_TRUE(c[1].saturated);
    EXPECT_TRUE(std::isfinite(c[0].w));
    // The closed customers beside it wait very long, but finitely.
    c.push_back(Closed(2.0, 3.0, 2.0, 0.1));
    CsModel_MS(4, c.data(), 3, CsMsWhich::kClosed);
    EXPECT_TRUE(std::isfinite(c[2].w));
    EXPECT_GT(c[2].w, 1000.0 * 2.0);
}

TEST(MultiServerCentre, ClosedResidenceRisesSmoothlyThroughSaturation) {
    for (int m : {2, 3, 4, 31, 32, 64, 100}) {
        // A customer alone is served at once; so is one of fewer customers
        // than servers, however busy they are.
        std::vector<CsMsChain> alone = {Closed(5.0, 1.0, 0.7, 0.7 / m)};
        CsModel_MS(m, alone.data(), 1, CsMsWhich::kClosed);
        EXPECT_DOUBLE_EQ(alone[0].w, 5.0);
        std::vector<CsMsChain> few = {Closed(5.0, m, 0.99 * m, 0.99)};
        CsModel_MS(m, few.data(), 1, CsMsWhich::kClosed);
        EXPECT_NEAR(few[0].w, 5.0, 1e-9) << m;

        // More customers than servers, ever more of them there and the
        // servers ever busier: the residence never falls, never jumps, and
        // with all of them there is the wait for the population ahead.
        const double n = 2 * m + 3;
        double last = 5.0;
        for (int step = 0; step <= 500; ++step) {
            const double f = step / 500.0;
            std::vector<CsMsChain> c = {Closed(5.0, n, n * f, std::min(n * f, 1.0 * m) / m)};
            CsModel_MS(m, c.data(), 1, CsMsWhich::kClosed);
            ASSERT_TRUE(std::isfinite(c[0].w));
            EXPECT_GE(c[0].w, last - 1e-9 * last) << m << " " << f;
            EXPECT_LT(c[0].w - last, 5.0 * n / m / 50) << m << " " << f;
            last = c[0].w;
        }
        EXPECT_NEAR(last, 5.0 / m * n, 1e-9 * last) << m;
    }
}

TEST(MultiServerCentre, FractionsOfCustomersAndManyCustomersAreContinuous) {
    // A population growing by hundredths, half of it there and the servers
    // as busy as that makes them, beside a second chain of 1.5 customers:
    // the residences rise without a jump, whole numbers or not.
    for (int m : {2, 4, 16}) {
        double last[2] = {0.0, 0.0};
        for (int step = 0; step <= 1200; ++step) {
            const double n = 0.01 * step;
            const double util = std::min(0.5 * n + 0.6, 0.95 * m) / m;
            std::vector<CsMsChain> c = {Closed(5.0, n, 0.5 * n, util * (n / (n + 1.5))),
                                        Closed(3.0, 1.5, 0.6, util * (1.5 / (n + 1.5)))};
            CsModel_MS(m, c.data(), 2, CsMsWhich::kClosed);
            for (int i = 0; i < 2; ++i) {
                ASSERT_TRUE(std::isfinite(c[i].w)) << m << " " << n;
                if (step > 0) {
                    EXPECT_GE(c[i].w, last[i] - 1e-9) << m << " " << n << " " << i;
                    EXPECT_LT(c[i].w - last[i], 0.02 * c[i].s) << m << " " << n << " " << i;
                }
                last[i] = c[i].w;
            }
        }
    }
    // Thousands of customers, light to saturated, with open work beside
    // them (5 % of each server): finite, and never below the service time
    // nor above the wait for everyone there and the open customers that
    // gather behind them.
    for (int m : {2, 8, 64}) {
        for (double n : {500.0, 3000.0}) {
            for (double f : {0.001, 0.05, 0.5, 0.9, 0.999, 1.0}) {
                const double util = std::min(n * f * 0.9, 0.9 * m) / m;
                std::vector<CsMsChain> c = {Closed(5.0, n, n * f, util), Open(0.05, 5.0)};
                CsModel_MS(m, c.data(), 2, CsMsWhich::kBoth);
                SCOPED_TRACE(testing::Message() << m << " servers, " << n << " customers, " << f << " there");
                ASSERT_TRUE(std::isfinite(c[0].w));
                EXPECT_GE(c[0].w, 5.0 * (1 - 1e-12));
                EXPECT_LE(c[0].w, 5.0 * (1.0 + (n + 1.0) / (0.95 * m)) * (1 + 1e-9));
            }
        }
    }
}

// What a closed arrival finds, summed straight from the product form of the
// centre with the rest of each chain's cycle as a delay: the customers there
// weighed by the servers' rates w(n), the closed ones each there with chance
// p = a / (a + customers elsewhere) (a fraction of a customer is one more
// with chance fraction · p), the open ones a Poisson number of mean m·u,
// one customer of the arriving chain taken out. Its residence from that.
double ProductFormResidence(int m, const std::vector<CsMsChain> &chains, int arriving) {
    double open = 0.0, closed = 0.0;
    for (const CsMsChain &c : chains) {
        if (c.open) open += c.util;
        else closed += c.n;
    }
    // The open customers' tail, far enough for their utilisations below.
    const int width = static_cast<int>(closed) + (open > 0.0 ? 600 : 2);
    std::vector<long double> g(width, 0.0L);
    const long double a = m * open;
    g[0] = std::exp(-a);
    for (int i = 1; i < width; ++i) g[i] = g[i - 1] * a / i;
    auto times = [&](long double p) {
        for (int j = width - 1; j > 0; --j) g[j] = (1 - p) * g[j] + p * g[j - 1];
        g[0] *= 1 - p;
    };
    for (int i = 0; i < static_cast<int>(chains.size()); ++i) {
        const CsMsChain &c = chains[static_cast<std::size_t>(i)];
        if (c.open) continue;
        const double ma = m * c.util, away = c.n - c.queue;
        const long double p = away > 0.0 ? ma / (ma + away) : 1.0;
        const double n = i == arriving ? c.n - 1.0 : c.n;
        const int whole = static_cast<int>(std::floor(std::max(n, 0.0) + 1e-12));
        for (int k = 0; k < whole; ++k) times(p);
        if (n - whole > 0.0) times((n - whole) * p);
    }
    long double norm = 0.0L, excess = 0.0L, weight = 1.0L;
    for (int j = 0; j < width; ++j) {
        if (j > m) weight *= static_cast<long double>(j) / m;
        norm += weight * g[j];
        if (j > m - 1) excess += (j - (m - 1)) * weight * g[j];
    }
    return chains[static_cast<std::size_t>(arriving)].s * static_cast<double>(1.0L + excess / norm / m);
}

TEST(MultiServerCentre, ClosedArrivalsFindTheProductFormDistribution) {
    // Chains with small and large chances (the division forward and
    // backward), whole and fractional populations, with and without open
    // work, at light load and near saturation, few customers and many (the
    // polynomial cut where the distribution fades).
    struct Case {
        int m;
        std::vector<CsMsChain> chains;
    };
    const std::vector<Case> cases = {
        {2, {Closed(20.0, 34.0, 2.0, 0.40), Closed(20.0, 1.0, 0.9, 0.45)}},
        {3, {Closed(20.0, 34.0, 4.5, 0.76), Closed(20.0, 1.0, 0.93, 0.18)}},
        {3, {Closed(20.0, 34.0, 4.5, 0.60), Closed(20.0, 2.0, 1.7, 0.30), Open(0.05, 20.0)}},
        {4, {Closed(5.0, 7.3, 2.1, 0.20), Closed(8.0, 2.5, 2.2, 0.35), Closed(3.0, 0.6, 0.1, 0.05), Open(0.3, 4.0)}},
        {8, {Closed(5.0, 40.0, 30.0, 0.85), Closed(5.0, 3.0, 2.9, 0.1), Open(0.02, 2.0)}},
        {32, {Closed(10.0, 60.0, 25.0, 0.70), Closed(10.0, 9.5, 2.0, 0.10), Open(0.15, 5.0)}},
        {2, {Closed(10.0, 12.0, 11.5, 0.55), Open(0.44, 3.0)}},
        // Chains alike but for their service times, which find the same.
        {4, {Closed(5.0, 3.2, 1.0, 0.2), Open(0.1, 2.0), Closed(9.0, 3.2, 1.0, 0.2), Closed(5.0, 3.2, 1.0, 0.2)}},
    };
    for (const Case &c : cases) {
        std::vector<CsMsChain> chains = c.chains;
        CsModel_MS(c.m, chains.data(), static_cast<int>(chains.size()), CsMsWhich::kClosed);
        for (int i = 0; i < static_cast<int>(chains.size()); ++i) {
            if (chains[static_cast<std::size_t>(i)].open) continue;
            const double want = ProductFormResidence(c.m, c.chains, i);
            EXPECT_NEAR(chains[static_cast<std::size_t>(i)].w, want, 1e-9 * want) << c.m << " servers, chain " << i;
        }
    }
}

TEST(MultiServerCentre, OnePriorityLevelIsFirstComeFirstServed) {
    std::vector<CsMsChain> fcfs = {Closed(3.0, 4.0, 2.4, 0.4), Closed(5.0, 3.5, 1.75, 0.3), Open(0.2, 2.0)};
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
    // urgent level leaves of each server, as on a centre of its own whose
    // service takes 1 / room as long.
    const CsMsChain urgent = Closed(4.0, 5.0, 3.0, 0.5, 20);
    std::vector<CsMsChain> one = {urgent};
    CsModel_MSPRI(2, one.data(), 1, CsMsWhich::kClosed);
    std::vector<CsMsChain> both = {urgent, Closed(4.0, 3.0, 1.5, 0.3, 5)};
    CsModel_MSPRI(2, both.data(), 2, CsMsWhich::kClosed);
    EXPECT_DOUBLE_EQ(both[0].w, one[0].w);
    std::vector<CsMsChain> lower = {Closed(4.0 / 0.5, 3.0, 1.5, 0.3 / 0.5)};
    CsModel_MS(2, lower.data(), 1, CsMsWhich::kClosed);
    EXPECT_NEAR(both[1].w, lower[0].w, 1e-12);
    EXPECT_GT(both[1].w, both[0].w);

    // An open chain below a level that takes every server has no steady
    // state.
    const CsMsChain full = Closed(4.0, 6.0, 6.0, 1.0, 20);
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

TEST_F(SolverTest, SmallNodesWithFewBatchStreamsAgreeWithExact) {
    // 2 to 4 processors, one or two batch streams beside 1 to 40
    // interactive users: what each class finds at the processor is far
    // from independent of the others, and the users take it through its
    // knee. Every case within the bounds; the worst printed.
    std::map<std::pair<int, int>, GridError> worst;
    for (const solver_test::SmallNodeCase &g : solver_test::SmallNodeGrid()) {
        const GridError err = solver_test::SolveAgainstExact(g.net);
        SCOPED_TRACE(testing::Message() << g.servers << " servers, " << g.batch << " batch, " << g.users
                                        << " users thinking " << g.think << " ms, exact utilisation "
                                        << err.exact_utilisation);
        EXPECT_LT(err.throughput, 0.05);
        EXPECT_LT(err.utilisation, 0.02);
        EXPECT_LT(err.response, 0.15);
        GridError &w = worst[{g.servers, g.batch}];
        w.throughput = std::max(w.throughput, err.throughput);
        w.utilisation = std::max(w.utilisation, err.utilisation);
        w.response = std::max(w.response, err.response);
    }
    for (const auto &[key, w] : worst)
        std::printf("%d servers, %d batch: throughput %.2f %%, utilisation %.2f points, response %.2f %%\n", key.first,
                    key.second, 100 * w.throughput, 100 * w.utilisation, 100 * w.response);
}

TEST_F(SolverTest, MultiServerCentreAmongDelaysIsExact) {
    // Where everything else a chain visits is a delay, what an arrival
    // finds at the multi-server centre is the exact product-form
    // distribution: the solution is exact MVA's, to the iteration's
    // tolerance, at any load.
    std::mt19937 rng(88);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int trial = 0; trial < 40; ++trial) {
        Net net;
        const int m = 2 + trial % 7;
        net.centres = {{CS_DELAY}, {CS_MS, trial % 2 ? CS_FCFS : CS_PRIORITY, m}, {CS_DELAY}};
        const int classes = 1 + trial % 3;
        for (int k = 0; k < classes; ++k) {
            Class c;
            c.population = 1 + static_cast<int>(unit(rng) * (classes == 3 ? 6 : 12));
            c.visits = {1.0, 1.0 + std::floor(unit(rng) * 40), 2.0};
            c.service = {unit(rng) < 0.3 ? 0.0 : 500.0 + 3000.0 * unit(rng), 20.0, 10.0 + 50.0 * unit(rng)};
            net.classes.push_back(c);
        }
        const exact::Result e = exact::Solve(solver_test::ToExact(net));
        Load(net);
        Solve();
        SCOPED_TRACE(testing::Message() << "trial " << trial << ", " << m << " servers, exact utilisation "
                                        << e.utilisation[0]);
        for (int k = 1; k <= classes; ++k) {
            EXPECT_LT(RelErr(cl_tpt[0][k], e.throughput[k - 1]), 1e-3) << k;
            EXPECT_LT(RelErr(cl_rt[k], e.response[k - 1]), 1e-3) << k;
        }
    }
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
        // The throughput the processors allow (to within the iteration's
        // tolerance), and the queue the rest makes.
        EXPECT_LE(cl_tpt[0][1], m / 1000.0 * (1 + 1e-6));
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

// Calls f(wide) on the core's loops of each vector width this processor
// runs (SSE2, and AVX2 where it has it), the widest chosen again after.
template <typename F>
void EachVectorWidth(F &&f) {
    const bool wide_here = CsCoreUseWideVectors(true);
    for (const bool wide : {false, true}) {
        if (wide && !wide_here) continue;
        CsCoreUseWideVectors(wide);
        f(wide);
    }
    CsCoreUseWideVectors(true);
}

// The level's polynomial times a group's binomial taps, as the loops of
// both vector widths take it (every output one sum over the taps, the
// polynomial between zeros), against the product taken a tap at a time
// into a cleared row: the same bits at every coefficient, for groups of 1
// to 19 taps, polynomials shorter and longer than a register's worth and
// coefficients spread over many orders of magnitude, subnormal and zero.
TEST(MultiServerCentre, PolynomialProductIsTheTapByTapProductBitForBit) {
    std::mt19937 rng(2026);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int trial = 0; trial < 400; ++trial) {
        const int width = trial % 19;
        const int top = (trial * 7) % 45;
        const int reach = std::min(top + width, top + (trial % 5 == 0 ? width / 2 : width));
        std::vector<double> taps(static_cast<std::size_t>(width) + 1), poly(static_cast<std::size_t>(top) + 1);
        for (double &t : taps) t = unit(rng);
        for (double &c : poly) c = std::ldexp(unit(rng), -static_cast<int>(unit(rng) * 1100.0));
        if (trial % 3 == 0) poly[static_cast<std::size_t>(top / 2)] = 0.0;
        if (trial % 7 == 0) taps[static_cast<std::size_t>(width / 2)] = 0.0;
        std::vector<double> expected(static_cast<std::size_t>(reach) + 1, 0.0);
        for (int k = 0; k <= width; ++k)
            for (int j = 0; j <= std::min(top, reach - k); ++j)
                expected[static_cast<std::size_t>(j + k)] += taps[static_cast<std::size_t>(k)] * poly[static_cast<std::size_t>(j)];
        std::vector<double> padded(static_cast<std::size_t>(width + reach) + 4, 0.0);
        std::copy(poly.begin(), poly.end(), padded.begin() + width);
        EachVectorWidth([&](bool wide) {
            std::vector<double> got(static_cast<std::size_t>(reach) + 1, -1.0);
            CoreLanesConvolve(taps.data(), width, padded.data() + width, reach, got.data());
            EXPECT_EQ(std::memcmp(got.data(), expected.data(), got.size() * sizeof(double)), 0)
                << "trial " << trial << ", " << width + 1 << " taps, degree " << top << ", up to " << reach
                << (wide ? ", AVX2" : ", SSE2");
        });
    }
}

// The forward pass of a level's arrivals on the loops of both vector
// widths, against the same recurrence one lane after another: the same
// bits in every lane, for one to four lanes (the rest zeros), ratios that
// the recurrence cuts to 0 and some that it keeps, and runs shorter and
// longer than a register.
TEST(MultiServerCentre, ArrivalLanesTogetherAreEachLaneAloneBitForBit) {
    std::mt19937 rng(1980);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int trial = 0; trial < 200; ++trial) {
        const int used = 1 + trial % kCoreArrivalLanes;
        const int to = 1 + (trial * 5) % 70;
        std::vector<double> down(static_cast<std::size_t>(to)), phi(down.size()), phi_found(down.size());
        for (int j = 0; j < to; ++j) {
            down[static_cast<std::size_t>(j)] = std::ldexp(unit(rng), static_cast<int>(unit(rng) * 40.0) - 20);
            phi[static_cast<std::size_t>(j)] = std::ldexp(unit(rng), -static_cast<int>(unit(rng) * 600.0));
            phi_found[static_cast<std::size_t>(j)] = phi[static_cast<std::size_t>(j)] * unit(rng) * 30.0;
        }
        CoreArrivalLanes start{};
        for (int l = 0; l < used; ++l) {
            const double p = trial % 9 == 0 && l == 0 ? 1e-300 : unit(rng);
            start.inv_q[l] = 1.0 / (1.0 - p);
            start.odds[l] = p / (1.0 - p);
            start.value[l] = start.inv_q[l];
            start.norm[l] = unit(rng);
            start.found[l] = unit(rng) * 3.0;
        }
        CoreArrivalLanes expected = start;
        for (int l = 0; l < kCoreArrivalLanes; ++l)
            for (int j = 1; j < to; ++j) {
                double &v = expected.value[l];
                v = std::max(expected.inv_q[l] - expected.odds[l] * down[static_cast<std::size_t>(j)] * v, 0.0);
                expected.norm[l] += phi[static_cast<std::size_t>(j)] * v;
                expected.found[l] += phi_found[static_cast<std::size_t>(j)] * v;
            }
        EachVectorWidth([&](bool wide) {
            CoreArrivalLanes got = start;
            CoreLanesArrivals(got, down.data(), phi.data(), phi_found.data(), 1, to);
            EXPECT_EQ(std::memcmp(&got, &expected, sizeof got), 0)
                << "trial " << trial << ", " << used << " lanes to " << to << (wide ? ", AVX2" : ", SSE2");
        });
    }
}

// The arrivals' backward pass, four lanes side by side, against the
// recurrence lane by lane: ratios the pass cuts to 0 and ratios it keeps,
// reciprocals of chances near 0 (odds of infinity), both widths.
TEST(MultiServerCentre, BackwardArrivalLanesTogetherAreEachLaneAloneBitForBit) {
    std::mt19937 rng(1981);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int trial = 0; trial < 200; ++trial) {
        const int used = 1 + trial % kCoreArrivalLanes;
        const int top = 2 + (trial * 7) % 70;   // up, shift and shift_found to top + 1
        std::vector<double> up(static_cast<std::size_t>(top) + 2), shift(up.size()), shift_found(up.size());
        for (std::size_t t = 0; t < up.size(); ++t) {
            up[t] = std::ldexp(unit(rng), static_cast<int>(unit(rng) * 40.0) - 20);
            shift[t] = std::ldexp(unit(rng), -static_cast<int>(unit(rng) * 600.0));
            shift_found[t] = shift[t] * unit(rng) * 30.0;
        }
        CoreArrivalLanes start{};
        for (int l = 0; l < used; ++l) {
            const double p = trial % 9 == 0 && l == 0 ? 0.0 : trial % 11 == 0 && l == 1 ? 1e-300 : unit(rng);
            start.inv_p[l] = p > 0.0 ? 1.0 / p : 0.0;
            start.inv_odds[l] = p > 0.0 ? (1.0 - p) / p : HUGE_VAL;
            start.value[l] = start.inv_p[l];
            start.norm[l] = unit(rng);
            start.found[l] = unit(rng) * 3.0;
        }
        const int from = top - 1, to = trial % 3 == 0 ? 0 : (trial * 3) % top;
        CoreArrivalLanes expected = start;
        for (int l = 0; l < used; ++l)
            for (int t = from; t >= to; --t) {
                double &v = expected.value[l];
                v = std::max(expected.inv_p[l] - up[static_cast<std::size_t>(t) + 2] * expected.inv_odds[l] * v, 0.0);
                expected.norm[l] += shift[static_cast<std::size_t>(t)] * v;
                expected.found[l] += shift_found[static_cast<std::size_t>(t)] * v;
            }
        EachVectorWidth([&](bool wide) {
            CoreArrivalLanes got = start;
            CoreLanesArrivalsBack(got, up.data(), shift.data(), shift_found.data(), from, to);
            for (int l = 0; l < used; ++l)
                for (const auto &[name, a, b] :
                     {std::tuple{"value", got.value[l], expected.value[l]}, std::tuple{"norm", got.norm[l], expected.norm[l]},
                      std::tuple{"found", got.found[l], expected.found[l]}})
                    EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0)
                        << name << " of lane " << l << ", trial " << trial << ", from " << from << " to " << to
                        << (wide ? ", AVX2" : ", SSE2");
        });
    }
}

}  // namespace
