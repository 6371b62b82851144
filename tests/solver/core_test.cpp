// The mean-value core and Erlang-C.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "cs_solver.h"
#include "solver_fixture.h"

namespace {

using solver_test::SolverTest;

TEST(ComputePm, ErlangCValues) {
    struct Case {
        double rate, service;
        int m;
        double want;
    } cases[] = {
        {0.3, 1.0, 1, 0.3},          // one server: the utilisation
        {0.8, 0.5, 1, 0.4},
        {1.0, 1.0, 2, 1.0 / 3.0},    // two servers at 0.5
        {2.0, 1.0, 3, 4.0 / 9.0},    // offered load 2 on three servers
        {0.5, 1.0, 0, 0.0},          // no server
        {0.5, 1.0, -3, 0.0},
        {0.0, 1.0, 2, 0.0},          // idle
        {-1.0, 1.0, 2, 0.0},
        {2.0, 1.0, 2, 0.0},          // exactly saturated
        {2.4, 1.0, 2, 0.0},          // beyond saturation
        {1.0, 1.0, 1, 0.0},
    };
    for (const Case &c : cases)
        EXPECT_NEAR(CsComputePm(c.rate, c.service, c.m), c.want, 1e-12)
            << "rate " << c.rate << " service " << c.service << " m " << c.m;
    // Just below saturation it stays a probability, at any server count.
    for (int m : {64, 65, 200, 1000}) {
        const double p = CsComputePm(m - 0.1, 1.0, m);
        EXPECT_GT(p, 0.5) << m;
        EXPECT_LE(p, 1.0) << m;
    }
}

TEST(ComputePm, ErlangCRisesToOneAtFullLoad) {
    // Against the textbook sum for a few server counts, then continuous and
    // rising all the way to 1 where the load fills every server.
    for (int m : {1, 2, 5, 16, 31, 64}) {
        for (double rho : {0.05, 0.3, 0.7, 0.95}) {
            const double a = rho * m;
            double term = 1.0, sum = 0.0;
            for (int i = 0; i < m; ++i) {
                sum += term;
                term *= a / (i + 1);
            }
            const double top = term / (1.0 - rho);   // a^m / m! / (1 - rho)
            EXPECT_NEAR(CsErlangC(a, m), top / (sum + top), 1e-12) << m << " " << rho;
        }
        double last = 0.0;
        for (int step = 1; step <= 1000; ++step) {
            const double p = CsErlangC(m * step / 1000.0, m);
            EXPECT_GE(p, last) << m << " " << step;
            last = p;
        }
        EXPECT_EQ(CsErlangC(m, m), 1.0);
        EXPECT_NEAR(CsErlangC(m * (1.0 - 1e-9), m), 1.0, 1e-6) << m;
    }
    EXPECT_EQ(CsErlangC(0.0, 4), 0.0);
    EXPECT_EQ(CsErlangC(3.0, 0), 0.0);
}

// The core as the method states it, summing over every pair of chains, on
// copies of the arrays: the reference for the solver's hoisted core.
struct LiteralCore {
    std::vector<std::vector<double>> Q, F, W, X, U;
    std::vector<double> R;
    int iterations = 0;
};

LiteralCore RunLiteralCore(int nch, int ncl, int ncen, double tolerance) {
    LiteralCore s;
    auto table = [&](CsTable<double> &t) {
        std::vector<std::vector<double>> v(ncen + 1, std::vector<double>(nch + 1, 0.0));
        for (int j = 1; j <= ncen; ++j)
            for (int k = 1; k <= nch; ++k) v[j][k] = t[j][k];
        return v;
    };
    s.Q = table(ch_qlen);
    s.X = table(ch_tpt);
    s.U = table(ch_util);
    s.W = table(ch_wait);
    s.F = s.W;
    s.R.assign(nch + 1, 0.0);
    auto N = [](int k) { return ch_mpl[k]; };
    for (;;) {
        for (int j = 1; j <= ncen; ++j)
            for (int k = 1; k <= ncl; ++k) s.F[j][k] = N(k) > 0.0 ? s.Q[j][k] / N(k) : 0.0;
        for (int k = 1; k <= nch; ++k) s.R[k] = 0.0;
        double largest = 0.0;
        for (int j = 1; j <= ncen; ++j) {
            double uo = 0.0;
            for (int l = ncl + 1; l <= nch; ++l) uo += s.U[j][l];
            for (int k = 1; k <= ncl; ++k) {
                const double S = ch_services[j][k];
                double w;
                if (center_type[j] == CS_DELAY) {
                    w = S;
                } else if (qdisc[j] == CS_PRIORITY) {
                    double a = (N(k) - 1.0) * (s.F[j][k] + D(j, k, k)) * S;
                    double cap = 1.0;
                    for (int l = 1; l <= ncl; ++l) {
                        if (l != k && ch_pri[l] >= ch_pri[k])
                            a += N(l) * (s.F[j][l] + D(j, k, l)) * ch_services[j][l];
                        if (ch_pri[l] > ch_pri[k]) cap -= s.U[j][l];
                    }
                    for (int l = ncl + 1; l <= nch; ++l)
                        if (ch_pri[l] >= ch_pri[k]) cap -= s.U[j][l];
                    w = cap > 0.0 ? (S + a) / cap : 0.0;
                } else {
                    double b = (N(k) - 1.0) * (s.F[j][k] + D(j, k, k));
                    for (int l = 1; l <= ncl; ++l)
                        if (l != k) b += N(l) * (s.F[j][l] + D(j, k, l));
                    w = 1.0 - uo > 0.0 ? S * (1.0 + b) / (1.0 - uo) : 0.0;
                }
                s.W[j][k] = w;
                s.R[k] += ch_serial[j][k] * ch_visits[j][k] * w;
            }
        }
        for (int j = 1; j <= ncen; ++j) {
            for (int k = 1; k <= ncl; ++k) {
                const double q = s.R[k] > 0.0 ? N(k) * ch_visits[j][k] * s.W[j][k] / s.R[k] : 0.0;
                s.X[j][k] = s.W[j][k] > 0.0 ? q / s.W[j][k] : 0.0;
                s.U[j][k] = s.X[j][k] * ch_services[j][k];
                if (N(k) > 0.0) largest = std::max(largest, std::fabs(q - s.Q[j][k]) / N(k));
                s.Q[j][k] = q;
            }
        }
        for (int j = 1; j <= ncen; ++j) {
            double qc = 0.0, uo = 0.0;
            for (int l = 1; l <= ncl; ++l) qc += s.Q[j][l];
            for (int l = ncl + 1; l <= nch; ++l) uo += s.U[j][l];
            const double factor = 1.0 - uo > 0.0 ? (1.0 + qc) / (1.0 - uo) : 99.0;
            for (int k = ncl + 1; k <= nch; ++k) {
                const double S = ch_services[j][k];
                double w;
                if (center_type[j] == CS_DELAY) {
                    w = S;
                } else if (qdisc[j] == CS_PRIORITY) {
                    double a = 0.0, cap = 1.0;
                    for (int l = 1; l <= ncl; ++l) {
                        if (ch_pri[l] >= ch_pri[k]) a += s.Q[j][l] * ch_services[j][l];
                        if (ch_pri[l] > ch_pri[k]) cap -= s.U[j][l];
                    }
                    for (int l = ncl + 1; l <= nch; ++l)
                        if (ch_pri[l] >= ch_pri[k]) cap -= s.U[j][l];
                    w = cap > 0.0 ? (S + a) / cap : 0.0;
                } else {
                    w = S * factor;
                }
                s.W[j][k] = w;
                s.R[k] += ch_serial[j][k] * ch_visits[j][k] * w;
            }
        }
        for (int j = 1; j <= ncen; ++j)
            for (int k = 1; k <= nch; ++k) s.Q[j][k] = s.X[j][k] * s.W[j][k];
        const bool last = s.iterations > 1000;
        ++s.iterations;
        if (largest <= tolerance || last) break;
    }
    return s;
}

// Chain arrays of a random mixed network with deviations, as the Linearizer
// would hand them to the core; each chain visits a centre with probability
// `visit_share`.
void RandomChains(std::mt19937 &rng, int nch, int ncl, int ncen, double visit_share = 0.8) {
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    CsSolverReset();
    ncenter = ncen;
    nchain = nmodelclass = nch;
    nclosed = ncl;
    CsModelAlloc(ncen, nch, nch, 0, 0, 0);
    D.Grow(ncen + 1, ncl + 1, ncl + 1, true);   // deviations at every centre, for the whole-table core
    for (int j = 1; j <= ncen; ++j) {
        center_type[j] = j == 1 || unit(rng) < 0.2 ? CS_DELAY : CS_LI;
        qdisc[j] = unit(rng) < 0.4 ? CS_PRIORITY : CS_FCFS;
    }
    for (int k = 1; k <= nch; ++k) {
        ch_pri[k] = static_cast<int>(unit(rng) * 4);
        ch_mpl[k] = k <= ncl ? (k == ncl ? 0.0 : 1.0 + static_cast<int>(unit(rng) * 6)) : 0.0;
        ch_arr_rate[k] = k > ncl ? 0.01 + 0.02 * unit(rng) : 0.0;
        for (int j = 1; j <= ncen; ++j) {
            ch_visits[j][k] = unit(rng) < visit_share ? 0.5 + 2.0 * unit(rng) : 0.0;
            ch_services[j][k] = j == 1 ? 20.0 * unit(rng) : 0.5 + 3.0 * unit(rng);
            ch_serial[j][k] = unit(rng) < 0.8 ? 1.0 : 0.5;
        }
    }
    for (int j = 1; j <= ncen; ++j) {
        for (int k = ncl + 1; k <= nch; ++k) {
            ch_tpt[j][k] = ch_arr_rate[k] * ch_visits[j][k];
            ch_util[j][k] = ch_tpt[j][k] * ch_services[j][k];
        }
        for (int l = 1; l <= ncl; ++l) ch_qlen[j][l] = ch_mpl[l] / ncen;
        for (int c = 1; c <= ncl; ++c)
            for (int m = 1; m <= ncl; ++m) D(j, c, m) = 0.1 * (unit(rng) - 0.5);
    }
}

// Trials 12 on are larger networks whose chains visit few of the centres
// (the core then runs over each such chain's own centres).
TEST_F(SolverTest, CoreMatchesTheMethodSummedPairByPair) {
    std::mt19937 rng(20240611);
    for (int trial = 0; trial < 20; ++trial) {
        const bool sparse = trial >= 12;
        const int ncl = 1 + trial % 5;
        const int nch = ncl + trial % 3;
        const int ncen = sparse ? 12 + trial % 7 : 3 + trial % 6;
        RandomChains(rng, nch, ncl, ncen, sparse ? 0.3 : 0.8);
        const double tolerance = 1e-7;
        const LiteralCore want = RunLiteralCore(nch, ncl, ncen, tolerance);
        const CsConvergence done = CsCore(nch, ncl, ncen, ch_qlen.view(), tolerance);
        const long iterations = done.iterations;
        SCOPED_TRACE(testing::Message() << "trial " << trial);
        EXPECT_EQ(iterations, want.iterations);
        for (int j = 1; j <= ncen; ++j) {
            for (int k = 1; k <= nch; ++k) {
                EXPECT_NEAR(ch_qlen[j][k], want.Q[j][k], 1e-9 * (1.0 + std::fabs(want.Q[j][k])));
                EXPECT_NEAR(ch_wait[j][k], want.W[j][k], 1e-9 * (1.0 + std::fabs(want.W[j][k])));
                EXPECT_NEAR(ch_tpt[j][k], want.X[j][k], 1e-9 * (1.0 + std::fabs(want.X[j][k])));
                EXPECT_NEAR(ch_util[j][k], want.U[j][k], 1e-9);
                if (k <= ncl) {
                    EXPECT_NEAR(F[j][k], want.F[j][k], 1e-9);
                }
            }
        }
        for (int k = 1; k <= nch; ++k) EXPECT_NEAR(ch_rt[k], want.R[k], 1e-9 * (1.0 + want.R[k]));
    }
}

// The Linearizer written out on the core as CsCore gives it (every table
// at every centre, from estimates and deviations filled in at every
// centre): the reference for the Linearizer's calls, which lay the network
// out once, start from the spread estimate without filling it in, keep the
// deviations where chains visit and leave the tables off each chain's
// centres to the last call.
CsConvergence WholeTableLinearizer(int nch, int ncl, int ncen) {
    CsCube<double> reduced_q;   // [e][centre][chain]: chain e one customer short
    reduced_q.Grow(ncl + 1, ncen + 1, nch + 1);
    double population = 0.0;
    for (int k = 1; k <= ncl; ++k) population += ch_mpl[k];
    const double tolerances[2] = {1.0 / (4000.0 + 16.0 * population), 1.0 / (4000.0 + 16.0 * (population - 1.0))};
    for (int j = 1; j <= ncen; ++j) {
        ch_util[j][0] = 0.0;
        for (int k = ncl + 1; k <= nch; ++k) {
            ch_tpt[j][k] = ch_arr_rate[k] * ch_visits[j][k];
            ch_util[j][k] = ch_tpt[j][k] * ch_services[j][k];
            ch_util[j][0] += ch_util[j][k];
        }
        for (int l = 1; l <= ncl; ++l) ch_qlen[j][l] = ch_mpl[l] / ncen;
        for (int e = 1; e <= ncl; ++e)
            for (int l = 1; l <= ncl; ++l) reduced_q(e, j, l) = (e == l ? ch_mpl[l] - 1.0 : ch_mpl[l]) / ncen;
        for (int c = 1; c <= ncl; ++c)
            for (int m = 1; m <= ncl; ++m) D(j, c, m) = 0.0;
    }
    bool saturated = false;
    for (int j = 1; j <= ncen; ++j) {
        if (center_type[j] == CS_DELAY || ch_util[j][0] < 1.0) continue;
        for (int k = ncl + 1; k <= nch; ++k) ch_util[j][k] /= ch_util[j][0];
        ch_util[j][0] = 1.0;
        saturated = true;
    }
    if (!saturated)
        for (int j = 1; j <= ncen; ++j) ch_util[j][0] = 0.0;
    CsConvergence done;
    for (int pass = 1; pass <= 3; ++pass) {
        done += CsCore(nch, ncl, ncen, ch_qlen.view(), tolerances[0]);
        if (ncl == 0 || pass == 3) break;
        for (int c = 1; c <= ncl; ++c) {
            const double keep = ch_mpl[c];
            ch_mpl[c] = keep - 1.0;
            done += CsCore(nch, ncl, ncen, reduced_q[c], tolerances[1]);
            ch_mpl[c] = keep;
        }
        for (int j = 1; j <= ncen; ++j)
            for (int c = 1; c <= ncl; ++c)
                for (int m = 1; m <= ncl; ++m) {
                    const double reduced = c == m ? ch_mpl[m] - 1.0 : ch_mpl[m];
                    D(j, c, m) = (reduced > 0.0 ? reduced_q(c, j, m) / reduced : 0.0) -
                                 (ch_mpl[m] > 0.0 ? ch_qlen[j][m] / ch_mpl[m] : 0.0);
                }
    }
    for (int k = 1; k <= nch; ++k)
        if (ch_rt[k] > 0.0) ch_rt[k] -= ch_services[1][k] * ch_visits[1][k];
    return done;
}

// Every table of a solution, in order.
struct SolutionTables {
    std::vector<double> q, w, x, u, f, r;
};

SolutionTables KeepTables(int nch, int ncl, int ncen) {
    SolutionTables t;
    for (int j = 1; j <= ncen; ++j)
        for (int k = 0; k <= nch; ++k) {
            t.q.push_back(ch_qlen[j][k]);
            t.w.push_back(ch_wait[j][k]);
            t.x.push_back(ch_tpt[j][k]);
            t.u.push_back(ch_util[j][k]);
            if (k >= 1 && k <= ncl) t.f.push_back(F[j][k]);
        }
    for (int k = 1; k <= nch; ++k) t.r.push_back(ch_rt[k]);
    return t;
}

// The network `make` builds from a generator seeded `seed`, solved by the
// whole-table Linearizer and by the Linearizer: the same iterations and
// every figure equal.
template <typename Make>
void ExpectLinearizerMatchesWholeTables(unsigned seed, int nch, int ncl, int ncen, Make make) {
    std::mt19937 rng(seed);
    make(rng);
    const CsConvergence want = WholeTableLinearizer(nch, ncl, ncen);
    const SolutionTables whole = KeepTables(nch, ncl, ncen);

    std::mt19937 again(seed);
    make(again);
    const CsConvergence got = CsLinearizer(nullptr, nch, ncl, ncen);
    const SolutionTables linearizer = KeepTables(nch, ncl, ncen);

    EXPECT_EQ(got.iterations, want.iterations);
    EXPECT_EQ(got.converged, want.converged);
    EXPECT_EQ(linearizer.q, whole.q);
    EXPECT_EQ(linearizer.w, whole.w);
    EXPECT_EQ(linearizer.x, whole.x);
    EXPECT_EQ(linearizer.u, whole.u);
    EXPECT_EQ(linearizer.f, whole.f);
    EXPECT_EQ(linearizer.r, whole.r);
}

// Sparse and dense mixed networks, with priority queues, populations of 0
// and 1 and open chains: the same iterations and every figure equal.
TEST_F(SolverTest, LinearizerCallsMatchTheCoreCalledWhole) {
    for (int trial = 0; trial < 24; ++trial) {
        const int ncl = 1 + trial % 7;
        const int nch = ncl + trial % 4;
        const int ncen = 6 + 3 * (trial % 9);
        const double share = trial % 3 == 0 ? 0.8 : 0.25;
        SCOPED_TRACE(testing::Message() << "trial " << trial);
        ExpectLinearizerMatchesWholeTables(9100 + trial, nch, ncl, ncen, [&](std::mt19937 &r) {
            RandomChains(r, nch, ncl, ncen, share);
            for (int j = 1; j <= ncen && trial % 2 == 0; ++j)   // few priority queues
                if (j % 5 != 0) qdisc[j] = CS_FCFS;
            if (trial % 4 == 1)
                for (int k = 1; k <= ncl; ++k) ch_mpl[k] = 1.0;
        });
    }
}

// A cluster: nodes whose chains visit the terminals, their own node's
// centres and (some of them) one shared network queue, and nothing else;
// a node's first centre is a priority queue in some trials. Chains of
// different nodes share no centre but that network, or none at all.
struct Cluster {
    int nch = 0, ncl = 0, ncen = 0;
};

Cluster MakeCluster(std::mt19937 &rng, int nodes, int centres_per_node, int chains_per_node, bool network,
                    bool priority) {
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    Cluster c;
    c.ncen = 1 + nodes * centres_per_node + (network ? 1 : 0);
    c.nch = nodes * chains_per_node;
    c.ncl = c.nch - nodes;   // a node's last chain is open
    CsSolverReset();
    ncenter = c.ncen;
    nchain = nmodelclass = c.nch;
    nclosed = c.ncl;
    CsModelAlloc(c.ncen, c.nch, c.nch, 0, 0, 0);
    D.Grow(c.ncen + 1, c.ncl + 1, c.ncl + 1, true);
    center_type[1] = CS_DELAY;
    for (int j = 2; j <= c.ncen; ++j) {
        center_type[j] = CS_LI;
        qdisc[j] = priority && (j - 2) % centres_per_node == 0 && j < c.ncen ? CS_PRIORITY : CS_FCFS;
    }
    int closed = 0, open = c.ncl;
    for (int n = 0; n < nodes; ++n) {
        for (int i = 0; i < chains_per_node; ++i) {
            const bool is_open = i == chains_per_node - 1;
            const int k = is_open ? ++open : ++closed;
            ch_pri[k] = static_cast<int>(unit(rng) * 3);
            ch_mpl[k] = is_open ? 0.0 : 1.0 + static_cast<int>(unit(rng) * 5);
            ch_arr_rate[k] = is_open ? 0.005 + 0.01 * unit(rng) : 0.0;
            auto visit = [&](int j, double service) {
                ch_visits[j][k] = 0.5 + 2.0 * unit(rng);
                ch_services[j][k] = service;
                ch_serial[j][k] = 1.0;
            };
            if (!is_open) visit(1, 20.0 * unit(rng));
            for (int e = 0; e < centres_per_node; ++e)
                if (e == 0 || unit(rng) < 0.7) visit(2 + n * centres_per_node + e, 0.5 + 3.0 * unit(rng));
            if (network && unit(rng) < 0.5) visit(c.ncen, 0.2 + unit(rng));
        }
    }
    for (int j = 1; j <= c.ncen; ++j)
        for (int l = 1; l <= c.ncl; ++l) ch_qlen[j][l] = ch_mpl[l] / c.ncen;
    return c;
}

// Chains that share nothing: the Linearizer keeps its reduced-population
// queue lengths only at the centres each closed chain works on and its
// deviations only for the chains at each centre, and still gives every
// figure of the whole-table Linearizer, bit for bit.
TEST_F(SolverTest, ClusterChainsThatShareNothingSolveAsTheWholeTables) {
    for (int trial = 0; trial < 12; ++trial) {
        const int nodes = 2 + trial % 5;
        const int centres_per_node = 3 + trial % 4;
        const int chains_per_node = 2 + trial % 3;
        const bool network = trial % 3 != 0;
        const bool priority = trial % 2 == 1;
        SCOPED_TRACE(testing::Message() << "trial " << trial << ": " << nodes << " nodes, " << centres_per_node
                                        << " centres and " << chains_per_node << " chains each");
        std::mt19937 sizes(5300 + trial);
        const Cluster c = MakeCluster(sizes, nodes, centres_per_node, chains_per_node, network, priority);
        ExpectLinearizerMatchesWholeTables(5300 + trial, c.nch, c.ncl, c.ncen, [&](std::mt19937 &r) {
            MakeCluster(r, nodes, centres_per_node, chains_per_node, network, priority);
        });

        // The reduced-population planes hold each closed chain's centres:
        // those it visits and the priority queues, or every centre for a
        // chain that visits more than half of them.
        long packed = 0;
        for (int k = 1; k <= c.ncl; ++k) {
            int own = 0;
            for (int j = 1; j <= c.ncen; ++j)
                if (ch_visits[j][k] != 0.0 || (qdisc[j] == CS_PRIORITY && center_type[j] != CS_DELAY)) ++own;
            packed += 2 * own <= c.ncen ? own : c.ncen;
        }
        EXPECT_EQ(CsCorePackedSize(), packed);
        EXPECT_GE(lnzr_Lej.cols(), packed);
        EXPECT_LT(packed, static_cast<long>(c.ncl) * c.ncen);
    }
}

// The Linearizer on the core's AVX2 loops and on its SSE2 loops: the same
// iterations and every table the same bit for bit, on closed and mixed
// networks, dense and sparse, with up to 20 closed chains (more than one
// group of response sums) and centres that leave ends shorter than a
// vector.
TEST_F(SolverTest, WideVectorsMatchTheNarrowBitForBit) {
    auto solve = [](int trial, int nch, int ncl, int ncen, double share, bool wide) {
        CsCoreUseWideVectors(wide);
        std::mt19937 rng(4400 + trial);
        RandomChains(rng, nch, ncl, ncen, share);
        std::vector<double> all;
        const CsConvergence done = CsLinearizer(nullptr, nch, ncl, ncen);
        all.push_back(static_cast<double>(done.iterations));
        for (int j = 1; j <= ncen; ++j)
            for (int k = 1; k <= nch; ++k) {
                for (CsTable<double> *t : {&ch_qlen, &ch_wait, &ch_tpt, &ch_util}) all.push_back((*t)[j][k]);
                if (k <= ncl) all.push_back(F[j][k]);
            }
        for (int k = 1; k <= nch; ++k) all.push_back(ch_rt[k]);
        return all;
    };
    if (!CsCoreUseWideVectors(true)) GTEST_SKIP() << "this processor has no AVX2";
    for (int trial = 0; trial < 16; ++trial) {
        const int ncl = 1 + (trial * 7) % 20;
        const int nch = ncl + (trial % 3 == 0 ? 2 : 0);
        const int ncen = 5 + trial * 3;
        const double share = trial % 4 == 3 ? 0.3 : 0.9;
        SCOPED_TRACE(testing::Message() << "trial " << trial << ": " << ncl << " closed of " << nch << " chains, "
                                        << ncen << " centres");
        const std::vector<double> narrow = solve(trial, nch, ncl, ncen, share, false);
        const std::vector<double> wide = solve(trial, nch, ncl, ncen, share, true);
        ASSERT_EQ(wide.size(), narrow.size());
        EXPECT_EQ(std::memcmp(wide.data(), narrow.data(), wide.size() * sizeof(double)), 0);
    }
}

// A core call that cannot meet its tolerance stops at the cap and says so;
// the same network with a tolerance it meets says it converged.
TEST_F(SolverTest, CoreReportsWhetherItMetItsTolerance) {
    std::mt19937 rng(7);
    RandomChains(rng, 3, 2, 4);
    const CsConvergence met = CsCore(3, 2, 4, ch_qlen.view(), 1e-3);
    EXPECT_TRUE(met.converged);
    EXPECT_LT(met.iterations, 1002);
    EXPECT_EQ(cs_solver_stats.unconverged_cores, 0);

    RandomChains(rng, 3, 2, 4);
    const CsConvergence capped = CsCore(3, 2, 4, ch_qlen.view(), -1.0);   // no change is below -1
    EXPECT_FALSE(capped.converged);
    EXPECT_EQ(capped.iterations, 1002);
    EXPECT_EQ(cs_solver_stats.unconverged_cores, 1);

    CsConvergence both = met;
    both += capped;
    EXPECT_FALSE(both.converged);
    EXPECT_EQ(both.iterations, met.iterations + 1002);
}

TEST_F(SolverTest, OpenChainsAloneSettleInOneIteration) {
    ncenter = 3;
    nchain = 2;
    CsModelAlloc(3, 2, 2, 0, 0, 0);
    center_type[1] = CS_DELAY;
    center_type[2] = center_type[3] = CS_LI;
    const double rate[3] = {0, 0.1, 0.05};
    const double service[4][3] = {{}, {0, 5.0, 5.0}, {0, 2.0, 4.0}, {0, 3.0, 0.0}};
    for (int k = 1; k <= 2; ++k) {
        for (int j = 1; j <= 3; ++j) {
            ch_visits[j][k] = 1.0;
            ch_serial[j][k] = 1.0;
            ch_services[j][k] = service[j][k];
            ch_tpt[j][k] = rate[k];
            ch_util[j][k] = rate[k] * service[j][k];
        }
    }
    const CsConvergence done = CsCore(2, 0, 3, ch_qlen.view(), 1e-4);
    EXPECT_EQ(done.iterations, 1);
    EXPECT_TRUE(done.converged);
    for (int j = 2; j <= 3; ++j) {
        const double u = ch_util[j][1] + ch_util[j][2];
        for (int k = 1; k <= 2; ++k) {
            EXPECT_DOUBLE_EQ(ch_wait[j][k], service[j][k] / (1.0 - u));
            EXPECT_DOUBLE_EQ(ch_qlen[j][k], rate[k] * service[j][k] / (1.0 - u));
        }
    }
    EXPECT_DOUBLE_EQ(ch_wait[1][1], 5.0);
    EXPECT_DOUBLE_EQ(ch_rt[1], 5.0 + 2.0 / (1.0 - 0.4) + 3.0 / (1.0 - 0.3));
}

TEST_F(SolverTest, DelayOnlyChainFollowsLittlesLaw) {
    ncenter = 3;
    nchain = nclosed = 2;
    CsModelAlloc(3, 2, 2, 0, 0, 0);
    const double v[4] = {0, 1.0, 2.0, 0.5}, s[4] = {0, 10.0, 3.0, 8.0};
    for (int j = 1; j <= 3; ++j) {
        center_type[j] = CS_DELAY;
        ch_visits[j][1] = v[j];
        ch_services[j][1] = s[j];
        ch_serial[j][1] = 1.0;
        ch_qlen[j][1] = 7.0 / 3;
    }
    ch_mpl[1] = 7.0;
    ch_mpl[2] = 0.0;   // an empty chain
    CsCore(2, 2, 3, ch_qlen.view(), 1e-6);
    const double r = 1.0 * 10 + 2.0 * 3 + 0.5 * 8;
    EXPECT_DOUBLE_EQ(ch_rt[1], r);
    double total = 0.0;
    for (int j = 1; j <= 3; ++j) {
        EXPECT_DOUBLE_EQ(ch_qlen[j][1], 7.0 * v[j] * s[j] / r);
        EXPECT_DOUBLE_EQ(ch_tpt[j][1], 7.0 * v[j] / r);
        total += ch_qlen[j][1];
        EXPECT_EQ(ch_qlen[j][2], 0.0);
        EXPECT_EQ(F[j][2], 0.0);
    }
    EXPECT_NEAR(total, 7.0, 1e-12);
}

TEST_F(SolverTest, PriorityCentreServesTheUrgentChainFirst) {
    // Two closed chains at one priority queue; the urgent one (priority 5)
    // must not see the other's work, the other must see it.
    ncenter = 2;
    nchain = nclosed = 2;
    CsModelAlloc(2, 2, 2, 0, 0, 0);
    center_type[1] = CS_DELAY;
    center_type[2] = CS_LI;
    qdisc[2] = CS_PRIORITY;
    ch_pri[1] = 5;
    ch_pri[2] = 1;
    for (int k = 1; k <= 2; ++k) {
        ch_mpl[k] = 3.0;
        ch_visits[1][k] = ch_visits[2][k] = 1.0;
        ch_serial[1][k] = ch_serial[2][k] = 1.0;
        ch_services[1][k] = 50.0;
        ch_services[2][k] = 10.0;
        ch_qlen[1][k] = ch_qlen[2][k] = 1.5;
    }
    CsCore(2, 2, 2, ch_qlen.view(), 1e-7);
    // Alone with its own two other customers the urgent chain waits
    // (1 + 2·F)·S; the second chain waits behind both.
    EXPECT_LT(ch_wait[2][1], ch_wait[2][2]);
    const double seen_own = 2.0 * F[2][1];
    EXPECT_NEAR(ch_wait[2][1], 10.0 * (1.0 + seen_own), 1e-6);

    // At equal priority each sees the other's work in full: the residences
    // of the two identical chains are equal.
    ch_pri[2] = 5;
    for (int j = 1; j <= 2; ++j)
        for (int k = 1; k <= 2; ++k) {
            ch_qlen[j][k] = 1.5;
            ch_util[j][k] = 0.0;
        }
    CsCore(2, 2, 2, ch_qlen.view(), 1e-7);
    EXPECT_NEAR(ch_wait[2][1], ch_wait[2][2], 1e-9);
}

}  // namespace
