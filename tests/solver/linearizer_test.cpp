// The chain solution and the Linearizer, checked against exact MVA.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "cs_solver.h"
#include "solver_fixture.h"
#include "test_support.h"

namespace {

using solver_test::Centre;
using solver_test::Class;
using solver_test::Load;
using solver_test::Net;
using solver_test::RelErr;
using solver_test::Solve;
using solver_test::SolverTest;

Net ChandyNeuse() {
    // Two closed classes of 8 and 1 customers; a delay of 8 visited by class
    // 1 only and an FCFS queue of 1 visited by both (centre 1, the terminal,
    // is not visited).
    Net net;
    net.centres = {{CS_DELAY}, {CS_DELAY}, {CS_LI}};
    net.classes = {{CS_CLOSED, 8.0, 0.0, 0, {0, 1, 1}, {0, 8, 1}}, {CS_CLOSED, 1.0, 0.0, 0, {0, 0, 1}, {0, 0, 1}}};
    return net;
}

TEST_F(SolverTest, ReproducesChandyAndNeusesExample) {
    const Net net = ChandyNeuse();
    const exact::Result e = exact::Solve(solver_test::ToExact(net));
    EXPECT_NEAR(e.queue[0][1], 2.773, 0.0005);

    Load(net);
    const CsConvergence solved = Solve();
    EXPECT_TRUE(solved.converged);
    EXPECT_EQ(solved.iterations, cs_solver_stats.core_iterations);
    EXPECT_EQ(cs_solver_stats.unconverged_solutions + cs_solver_stats.unconverged_cores, 0);
    EXPECT_NEAR(cl_qlen[3][1], 2.769, 0.002);
    EXPECT_LT(RelErr(cl_qlen[3][1], e.queue[0][1]), 0.005);
    EXPECT_LT(RelErr(cl_qlen[3][2], e.queue[1][1]), 0.01);
    EXPECT_LT(RelErr(cl_tpt[0][1], e.throughput[0]), 0.005);
    EXPECT_LT(RelErr(cl_tpt[0][2], e.throughput[1]), 0.01);
    EXPECT_EQ(cs_solver_stats.transform_passes, 1);
    EXPECT_EQ(cs_solver_stats.core_calls, 3 + 2 * 2);
}

// Random closed networks small enough to solve exactly: one think centre,
// a few queues and delays, one to three classes.
Net RandomClosed(std::mt19937 &rng, int classes, int max_population) {
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    Net net;
    const int centres = 2 + static_cast<int>(unit(rng) * 4);
    net.centres.push_back({CS_DELAY});
    for (int j = 0; j < centres; ++j) net.centres.push_back({unit(rng) < 0.2 ? CS_DELAY : CS_LI});
    for (int k = 0; k < classes; ++k) {
        Class c;
        c.population = 1 + static_cast<int>(unit(rng) * max_population);
        for (int j = 0; j <= centres; ++j) {
            const bool visits = j == 0 || unit(rng) < 0.85;
            c.visits.push_back(visits ? 0.5 + 3.0 * unit(rng) : 0.0);
            c.service.push_back(j == 0 ? 20.0 * unit(rng) : 0.2 + 2.0 * unit(rng));
        }
        net.classes.push_back(c);
    }
    return net;
}

struct Errors {
    double throughput = 0, response = 0, queue = 0;
};

Errors CompareWithExact(const Net &net) {
    const exact::Result e = exact::Solve(solver_test::ToExact(net));
    Load(net);
    Solve();
    Errors err;
    for (int k = 1; k <= nmodelclass; ++k) {
        err.throughput = std::max(err.throughput, RelErr(cl_tpt[0][k], e.throughput[k - 1]));
        err.response = std::max(err.response, RelErr(cl_rt[k], e.response[k - 1]));
        for (int j = 2; j <= ncenter; ++j) {
            // Queue lengths relative to the class's population.
            err.queue = std::max(err.queue, std::abs(cl_qlen[j][k] - e.queue[k - 1][j - 2]) / cl_mpl[k]);
        }
    }
    return err;
}

TEST_F(SolverTest, AgreesWithExactMvaOnSmallClosedNetworks) {
    std::mt19937 rng(7);
    double worst_x = 0, worst_r = 0, worst_q = 0, sum_x = 0;
    int runs = 0;
    for (int classes = 1; classes <= 3; ++classes) {
        for (int trial = 0; trial < 12; ++trial) {
            const Net net = RandomClosed(rng, classes, classes == 1 ? 30 : 8);
            const Errors err = CompareWithExact(net);
            SCOPED_TRACE(testing::Message() << classes << " classes, trial " << trial);
            // The method's own accuracy: throughputs within about 1 %,
            // response times within about 2 %.
            EXPECT_LT(err.throughput, 0.012);
            EXPECT_LT(err.response, 0.025);
            EXPECT_LT(err.queue, 0.02);
            worst_x = std::max(worst_x, err.throughput);
            worst_r = std::max(worst_r, err.response);
            worst_q = std::max(worst_q, err.queue);
            sum_x += err.throughput;
            ++runs;
        }
    }
    // Typical errors are far smaller than the worst.
    EXPECT_LT(sum_x / runs, 0.004);
    RecordProperty("worst_throughput_error", std::to_string(worst_x));
    RecordProperty("worst_response_error", std::to_string(worst_r));
    RecordProperty("worst_queue_error", std::to_string(worst_q));
}

TEST_F(SolverTest, SingleClassIsNearlyExact) {
    // One class at a saturated bottleneck, populations 1 to 40.
    for (int n : {1, 2, 5, 10, 40}) {
        Net net;
        net.centres = {{CS_DELAY}, {CS_LI}, {CS_LI}, {CS_DELAY}};
        net.classes = {{CS_CLOSED, double(n), 0.0, 0, {1, 4, 2, 1}, {30, 1.0, 0.8, 5}}};
        const Errors err = CompareWithExact(net);
        SCOPED_TRACE(testing::Message() << "population " << n);
        EXPECT_LT(err.throughput, 0.01);
        EXPECT_LT(err.response, 0.02);
        if (n == 1) {
            EXPECT_LT(err.throughput, 1e-6);
            EXPECT_LT(err.response, 1e-6);
        }
    }
}

TEST_F(SolverTest, MixedNetworkAgreesWithExactMva) {
    Net net;
    net.centres = {{CS_DELAY}, {CS_LI}, {CS_LI}, {CS_DELAY}};
    net.classes = {{CS_CLOSED, 4.0, 0.0, 0, {1, 3, 1, 1}, {40, 2.0, 5.0, 10}},
                   {CS_CLOSED, 2.0, 0.0, 0, {1, 1, 2, 0}, {10, 4.0, 1.0, 0}},
                   {CS_OPEN, 0.0, 0.02, 0, {0, 2, 1, 1}, {0, 3.0, 6.0, 2}}};
    const exact::Result e = exact::Solve(solver_test::ToExact(net));
    Load(net);
    Solve();
    for (int k = 1; k <= 2; ++k) {
        EXPECT_LT(RelErr(cl_tpt[0][k], e.throughput[k - 1]), 0.01) << "class " << k;
        EXPECT_LT(RelErr(cl_rt[k], e.response[k - 1]), 0.02) << "class " << k;
    }
    EXPECT_DOUBLE_EQ(cl_tpt[0][3], 0.02);
    EXPECT_LT(RelErr(cl_rt[3], e.open_response[0]), 0.02);
    for (int j = 2; j <= 4; ++j) EXPECT_NEAR(cl_tpt[j][3], 0.02 * net.classes[2].visits[j - 1], 1e-15);
}

TEST_F(SolverTest, OpenOnlyNetworkIsExact) {
    Net net;
    net.centres = {{CS_DELAY}, {CS_LI}, {CS_LI}, {CS_DELAY}};
    net.classes = {{CS_OPEN, 0.0, 0.05, 0, {0, 2, 1, 1}, {0, 3.0, 6.0, 2}},
                   {CS_OPEN, 0.0, 0.01, 0, {0, 1, 3, 0}, {0, 5.0, 4.0, 0}}};
    Load(net);
    Solve();
    EXPECT_EQ(cs_solver_stats.core_calls, 1);
    EXPECT_EQ(cs_solver_stats.core_iterations, 1);
    EXPECT_EQ(cs_solver_stats.transform_passes, 1);
    const double u2 = 0.05 * 6.0 + 0.01 * 5.0, u3 = 0.05 * 6.0 + 0.01 * 12.0;
    EXPECT_DOUBLE_EQ(cl_util[2][0], u2);
    EXPECT_DOUBLE_EQ(cl_wait[2][1], 3.0 / (1.0 - u2));
    EXPECT_DOUBLE_EQ(cl_wait[3][2], 4.0 / (1.0 - u3));
    EXPECT_DOUBLE_EQ(cl_rt[1], 2 * 3.0 / (1 - u2) + 6.0 / (1 - u3) + 2.0);
    EXPECT_DOUBLE_EQ(cl_qlen[2][1], 0.05 * 2 * 3.0 / (1 - u2));
}

TEST_F(SolverTest, DelayOnlyClosedChainObeysLittlesLaw) {
    Net net;
    net.centres = {{CS_DELAY}, {CS_DELAY}, {CS_DELAY}};
    net.classes = {{CS_CLOSED, 12.0, 0.0, 0, {1, 2, 3}, {100, 5, 7}}};
    Load(net);
    Solve();
    const double r = 2 * 5 + 3 * 7;
    const double x = 12.0 / (100 + r);
    EXPECT_DOUBLE_EQ(cl_rt[1], r);
    EXPECT_DOUBLE_EQ(cl_tpt[0][1], x);
    EXPECT_DOUBLE_EQ(cl_qlen[2][1], x * 2 * 5);
    EXPECT_DOUBLE_EQ(cl_qlen[3][1], x * 3 * 7);
    // The terminal centre keeps no class results.
    EXPECT_EQ(cl_tpt[1][1], 0.0);
    EXPECT_EQ(cl_qlen[1][1], 0.0);
    EXPECT_EQ(cl_util[1][1], 0.0);
}

TEST_F(SolverTest, ServerMtChainMeetsItsTarget) {
    Net net;
    net.centres = {{CS_DELAY}, {CS_LI}, {CS_LI}};
    const double target = 0.05;   // transactions per ms
    net.classes = {{CS_SERVER_MT, 5.0, target, 0, {1, 2, 1}, {0, 3.0, 4.0}},
                   {CS_CLOSED, 3.0, 0.0, 0, {1, 1, 1}, {50, 2.0, 2.0}}};
    Load(net);
    Solve();
    EXPECT_NEAR(cl_tpt[0][1], target, target * 0.005);
    EXPECT_EQ(cl_type[1], CS_SERVER_MT);
    EXPECT_EQ(ch_type[1], CS_SERVER_MT);
    EXPECT_GT(cs_solver_stats.transform_passes, 1);
    // Its think time makes up the rest of the cycle.
    EXPECT_NEAR(ch_services[1][1], 5.0 / target - ch_rt[1], 5.0 / target * 0.01);

    // Without a target it is shut out: the think time is effectively infinite.
    net.classes[0].rate = 0.0;
    Load(net);
    Solve();
    EXPECT_DOUBLE_EQ(ch_services[1][1], 1e16);
    EXPECT_LT(cl_tpt[0][1], 1e-12);
    EXPECT_EQ(cl_type[1], CS_SERVER_MT);
}

TEST_F(SolverTest, SaturatingOpenLoadIsReportedOnce) {
    Net net;
    net.centres = {{CS_DELAY}, {CS_LI}, {CS_LI}};
    net.classes = {{CS_CLOSED, 2.0, 0.0, 0, {1, 1, 1}, {10, 1.0, 1.0}},
                   {CS_OPEN, 0.0, 0.5, 0, {0, 1, 0}, {0, 2.0, 0}},
                   {CS_OPEN, 0.0, 0.5, 0, {0, 1, 0}, {0, 2.0, 0}}};
    Load(net);
    testing::internal::CaptureStderr();
    Solve();
    Solve();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(sat_flag, 1);
    EXPECT_NE(err.find("no steady state"), std::string::npos) << err;
    EXPECT_EQ(err.find("no steady state"), err.rfind("no steady state")) << "said twice: " << err;
    EXPECT_NEAR(ch_util[2][2] + ch_util[2][3], 1.0, 1e-12);
    EXPECT_NEAR(cl_util[2][0], 1.0, 1e-12);
    // The open classes are named saturated at the queue and served what it
    // can do: half a job per millisecond between them, not one. The closed
    // class waits in that queue for ever: saturated too, served nothing,
    // its customers all there.
    EXPECT_EQ(cl_sat[1], 2);
    EXPECT_EQ(cl_sat[2], 2);
    EXPECT_EQ(cl_sat[3], 2);
    EXPECT_NEAR(cl_tpt[0][2] + cl_tpt[0][3], 0.5, 1e-12);
    EXPECT_EQ(cl_tpt[0][1], 0.0);
    EXPECT_EQ(cl_qlen[2][1], 2.0);
    EXPECT_EQ(cl_util[3][1], 0.0);
    for (int k = 1; k <= 3; ++k) {
        EXPECT_TRUE(std::isfinite(cl_rt[k]));
        EXPECT_TRUE(std::isfinite(cl_qlen[2][k]));
    }
}

// A centre an open load fills has no steady state for whoever visits it,
// closed or open; the chains that do not visit it (or, at a priority centre,
// stand above the level that fills it) keep theirs, and see nothing of the
// work held there. A centre the open load passes after being held back at a
// tighter one is not full, and those who meet the open load there see what
// is served of it, not what is offered. A centre the share served fills as
// well as the tightest (two disks alike) is full too.
TEST_F(SolverTest, SaturatedCentreHoldsEveryoneWhoVisitsIt) {
    struct Case {
        const char *name;
        Net net;
        std::vector<int> saturated;   // per class: the centre, 0 for none
        int kept;                     // a closed class that keeps its steady state
        Net alone;                    // that class's network without the held work
    };
    const Class held{CS_CLOSED, 4.0, 0.0, 0, {1, 1, 2, 0}, {100, 3.0, 1.0, 0}};
    const Class kept{CS_CLOSED, 6.0, 0.0, 0, {1, 1, 0, 2}, {100, 3.0, 0, 2.0}};
    const Class open_disk{CS_OPEN, 0.0, 0.6, 0, {0, 0, 1, 0}, {0, 0, 2.0, 0}};
    const std::vector<Centre> cpu_two_disks{{CS_DELAY}, {CS_LI}, {CS_LI}, {CS_LI}};
    const std::vector<Centre> priority_cpu{{CS_DELAY}, {CS_LI, CS_PRIORITY}};
    Class urgent{CS_CLOSED, 3.0, 0.0, 5, {1, 1}, {200, 10.0}};
    const Class humble{CS_CLOSED, 3.0, 0.0, 0, {1, 1}, {200, 10.0}};
    const Class open_cpu{CS_OPEN, 0.0, 0.1, 0, {0, 1}, {0, 11.0}};
    // Held back at the second disk (offered 2.0), the open class brings the
    // first only 0.55 of the 1.1 it offers there.
    const Class open_both{CS_OPEN, 0.0, 0.1, 0, {0, 0, 1, 1}, {0, 0, 11.0, 20.0}};
    const Class first_disk{CS_CLOSED, 2.0, 0.0, 0, {1, 1, 1, 0}, {100, 1.0, 1.0, 0}};
    const Class second_disk{CS_CLOSED, 2.0, 0.0, 0, {1, 1, 0, 1}, {100, 1.0, 0, 1.0}};
    Class open_served = open_both;
    open_served.rate = 0.1 * 0.5;   // what the second disk lets through
    const Class open_alike{CS_OPEN, 0.0, 0.1, 0, {0, 0, 1, 1}, {0, 0, 12.0, 12.0}};
    const Class cpu_only{CS_CLOSED, 2.0, 0.0, 0, {1, 1, 0, 0}, {100, 1.0, 0, 0}};
    const Case cases[] = {
        {"a disk", {cpu_two_disks, {held, kept, open_disk}}, {3, 0, 3}, 2, {cpu_two_disks, {kept}}},
        {"a priority processor", {priority_cpu, {urgent, humble, open_cpu}}, {0, 2, 2}, 1, {priority_cpu, {urgent}}},
        {"the tighter of two disks",
         {cpu_two_disks, {first_disk, second_disk, open_both}},
         {0, 4, 4},
         1,
         {cpu_two_disks, {first_disk, open_served}}},
        {"two disks alike", {cpu_two_disks, {first_disk, second_disk, cpu_only, open_alike}}, {3, 4, 0, 3}, 3,
         {cpu_two_disks, {cpu_only}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Load(c.net);
        sat_flag = 0;
        Solve();
        EXPECT_EQ(sat_flag, 1);
        const int n = static_cast<int>(c.net.classes.size());
        for (int k = 1; k <= n; ++k) {
            EXPECT_EQ(cl_sat[k], c.saturated[static_cast<std::size_t>(k - 1)]) << "class " << k;
            const bool closed = c.net.classes[static_cast<std::size_t>(k - 1)].type == CS_CLOSED;
            if (cl_sat[k] && closed) {
                EXPECT_EQ(cl_tpt[0][k], 0.0) << "class " << k;
                EXPECT_EQ(cl_qlen[cl_sat[k]][k], c.net.classes[static_cast<std::size_t>(k - 1)].population);
            }
            EXPECT_GT(cl_tpt[0][k], closed && cl_sat[k] ? -1.0 : 0.0) << "class " << k;
        }
        // Every centre at most full; the one that holds the open work full.
        for (int j = 2; j <= ncenter; ++j) EXPECT_LE(cl_util[j][0], 1.0 + 1e-12) << "centre " << j;
        for (std::size_t k = 0; k < c.saturated.size(); ++k) {
            if (!c.saturated[k] || c.net.classes[k].type != CS_OPEN) continue;
            EXPECT_NEAR(cl_util[c.saturated[k]][0], 1.0, 1e-9) << "class " << k + 1;
        }
        if (c.alone.classes.empty()) continue;
        // The class that keeps its steady state is solved as if the held
        // work were not there (beside the open work it does not meet), to
        // the solution's tolerance.
        const int k = c.kept;
        const double x = cl_tpt[0][k], r = cl_rt[k];
        Load(c.alone);
        Solve();
        EXPECT_NEAR(x, cl_tpt[0][1], 1e-4 * cl_tpt[0][1]);
        EXPECT_NEAR(r, cl_rt[1], 1e-4 * cl_rt[1]);
    }
}

// Open work held back at one centre brings the others it passes only what
// it is served there: the open work it shares them with keeps its steady
// state where that leaves room, at a shared queue and below it at a
// priority processor, and is solved as if the held work arrived at the
// rate it is served.
TEST_F(SolverTest, OpenWorkHeldBackElsewhereLeavesRoomToOthers) {
    struct Case {
        const char *name;
        Net net;
        std::vector<int> saturated;   // per class: the centre, 0 for none
        double served;                // the first class's throughput
        Net alone;                    // the first class arriving at what it is served
    };
    const std::vector<Centre> cpu_disk{{CS_DELAY}, {CS_LI}, {CS_LI}};
    const std::vector<Centre> priority_cpu_disk{{CS_DELAY}, {CS_LI, CS_PRIORITY}, {CS_LI}};
    // Offered 0.6 of the processor and 2.0 of the disk: served half.
    const Class held{CS_OPEN, 0.0, 0.1, 0, {0, 1, 1}, {0, 6.0, 20.0}};
    Class urgent_held = held;
    urgent_held.priority = 5;
    const Class cpu_open{CS_OPEN, 0.0, 0.05, 0, {0, 1, 0}, {0, 10.0, 0}};
    const Class humble_open{CS_OPEN, 0.0, 0.1, 0, {0, 1, 0}, {0, 6.0, 0}};
    auto at_served = [](Class c) {
        c.rate *= 0.5;
        return c;
    };
    const Case cases[] = {
        {"a shared processor", {cpu_disk, {held, cpu_open}}, {3, 0}, 0.05, {cpu_disk, {at_served(held), cpu_open}}},
        {"below it at a priority processor",
         {priority_cpu_disk, {urgent_held, humble_open}},
         {3, 0},
         0.05,
         {priority_cpu_disk, {at_served(urgent_held), humble_open}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Load(c.net);
        Solve();
        for (std::size_t k = 0; k < c.saturated.size(); ++k)
            EXPECT_EQ(cl_sat[k + 1], c.saturated[k]) << "class " << k + 1;
        EXPECT_NEAR(cl_tpt[0][1], c.served, 1e-12);
        EXPECT_NEAR(cl_util[3][0], 1.0, 1e-9);
        const double x = cl_tpt[0][2], r = cl_rt[2], cpu = cl_util[2][0];
        EXPECT_GT(r, 0.0);
        Load(c.alone);
        Solve();
        EXPECT_EQ(cl_sat[2], 0);
        EXPECT_NEAR(x, cl_tpt[0][2], 1e-12);
        EXPECT_NEAR(r, cl_rt[2], 1e-6 * cl_rt[2]);
        EXPECT_NEAR(cpu, cl_util[2][0], 1e-6);
    }
}

// Random mixed networks, many of them past what a centre can do: whatever
// the sharing, no centre carries more open work than it can, and an open
// class not named saturated is served all of its arrivals.
TEST_F(SolverTest, OpenSharesNeverPassACentreAndServeTheUnheldWhole) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    int held = 0;
    for (int n = 0; n < 2000; ++n) {
        Net net;
        const int centres = 2 + static_cast<int>(unit(rng) * 5);
        net.centres.push_back({CS_DELAY});
        for (int j = 1; j < centres; ++j) net.centres.push_back({CS_LI, unit(rng) < 0.4 ? CS_PRIORITY : CS_FCFS});
        const int closed = static_cast<int>(unit(rng) * 2), open = 2 + static_cast<int>(unit(rng) * 5);
        for (int k = 0; k < closed + open; ++k) {
            const bool is_closed = k < closed;
            Class c{is_closed ? CS_CLOSED : CS_OPEN, is_closed ? 2.0 : 0.0, is_closed ? 0.0 : 0.1,
                    static_cast<int>(unit(rng) * 3), {is_closed ? 1.0 : 0.0}, {is_closed ? 100.0 : 0.0}};
            for (int j = 1; j < centres; ++j) {
                const bool visits = unit(rng) < 0.7;
                c.visits.push_back(visits ? 1 : 0);
                c.service.push_back(visits ? unit(rng) * 8 : 0);
            }
            net.classes.push_back(c);
        }
        SCOPED_TRACE(n);
        Load(net);
        Solve();
        for (int j = 2; j <= ncenter; ++j) {
            double open_util = 0;
            for (int k = closed + 1; k <= closed + open; ++k) open_util += cl_tpt[j][k] * cl_services[j][k];
            EXPECT_LE(open_util, 1.0 + 1e-9) << "centre " << j;
        }
        for (int k = closed + 1; k <= closed + open; ++k) {
            if (cl_sat[k]) {
                ++held;
                EXPECT_LE(cl_tpt[0][k], 0.1 + 1e-12) << "class " << k;
            } else {
                EXPECT_NEAR(cl_tpt[0][k], 0.1, 1e-12) << "class " << k;
            }
        }
    }
    EXPECT_GT(held, 0) << "no network was past capacity";
}

TEST_F(SolverTest, ClassWithoutVisitsHasNoThroughput) {
    Net net;
    net.centres = {{CS_DELAY}, {CS_LI}};
    net.classes = {{CS_CLOSED, 2.0, 0.0, 0, {1, 1}, {10, 1.0}},
                   {CS_CLOSED, 2.0, 0.0, 0, {1, 0}, {10, 0.0}},
                   {CS_OPEN, 0.0, 0.01, 0, {0, 0}, {0, 0}}};
    Load(net);
    Solve();
    EXPECT_GT(cl_tpt[0][1], 0.0);
    EXPECT_EQ(cl_tpt[0][2], 0.0);
    EXPECT_EQ(cl_rt[2], 0.0);
    EXPECT_DOUBLE_EQ(cl_tpt[0][3], 0.01);
}

// Solver arrays for `classes` model classes in `chains` closed chains
// (their members and figures still to be set) at a terminal delay and
// centres 2 to `centres`, single servers.
void SizeClosedNetwork(int centres, int classes, int chains) {
    CsSolverReset();
    ncenter = centres;
    nmodelclass = classes;
    nchain = nclosed = chains;
    CsModelAlloc(centres, classes, chains, 0, 0, 0);
    CsRaiseHighWaterMarks();
    ch_mem.Grow(classes + 1);
    center_type[1] = CS_DELAY;
    for (int j = 2; j <= centres; ++j) center_type[j] = CS_LI;
    for (int j = 1; j <= centres; ++j) nproc[j] = 1;
}

TEST_F(SolverTest, ModelClassesShareTheirChainsResults) {
    // Two model classes of one chain (60 % and 40 % of its transactions)
    // solve as the chain, and their shares add up to it.
    SizeClosedNetwork(3, 2, 1);
    const double share[3] = {0, 0.6, 0.4};
    const double sv[3][4] = {{}, {0, 20, 2.0, 1.0}, {0, 20, 1.0, 3.0}};
    for (int m = 1; m <= 2; ++m) {
        ch_mem[m] = 1;
        cl_type[m] = CS_CLOSED;
        cl_mpl[m] = m == 1 ? 3.0 : 2.0;
        tfreq[m] = share[m];
        for (int j = 1; j <= 3; ++j) {
            cl_visits[j][m] = 1.0;
            cl_services[j][m] = sv[m][j];
            cl_serial[j][m] = 1.0;
        }
    }
    Solve();
    EXPECT_DOUBLE_EQ(ch_mpl[1], 5.0);
    EXPECT_DOUBLE_EQ(ch_services[2][1], 0.6 * 2.0 + 0.4 * 1.0);
    for (int j = 2; j <= 3; ++j) {
        EXPECT_NEAR(cl_tpt[j][1] + cl_tpt[j][2], ch_tpt[j][1], 1e-12);
        EXPECT_NEAR(cl_qlen[j][1] + cl_qlen[j][2], ch_qlen[j][1], 1e-12);
        EXPECT_NEAR(cl_tpt[j][1] / cl_tpt[j][2], 1.5, 1e-12);
    }
}

// A closed model class of the small networks below: its chain, its
// population, its share of the chain's transactions, and at centres 1 to 4
// its visits, service times and serial weights.
struct ClosedClass {
    int chain;
    double population, share;
    double visits[5], services[5], serial[5];
};
void SetClosedClass(int m, const ClosedClass &c, int chain) {
    ch_mem[m] = chain;
    cl_type[m] = CS_CLOSED;
    cl_mpl[m] = c.population;
    tfreq[m] = c.share;
    for (int j = 1; j <= 4; ++j) {
        cl_visits[j][m] = c.visits[j];
        cl_services[j][m] = c.services[j];
        cl_serial[j][m] = c.serial[j];
    }
}

// Classes each their own chain: numbered as their chains (each chain's sums
// its one class's terms added to +0, along the rows at once) and numbered
// otherwise (the sums class by class), the chain demands are the same bits
// for each class's chain, zeros of either sign and the chain tables' cells
// soiled beforehand included.
TEST_F(SolverTest, ChainDemandsOfClassesOfTheirOwnChainsWhateverTheirNumbers) {
    const ClosedClass classes[] = {
        {0, 2.0, 1.0, {0, 1, 1, 0, 2}, {0, 20, 2.0, -0.0, 1.5}, {0, 1, 1, 0.5, 1}},
        {0, 1.0, 0.7, {0, 1, 0, 1, 1}, {0, 10, 0.0, 3.0, 0.25}, {0, 1, -0.0, 1, 1}},
        {0, 3.0, 0.3, {0, 1, 2, 1, -0.0}, {0, 30, 1.0, 2.0, 4.0}, {0, 1, 1, 1, 0}},
    };
    const int numbered[][3] = {{1, 2, 3}, {3, 1, 2}, {2, 3, 1}};
    std::vector<std::vector<double>> demands;
    for (const auto &chains : numbered) {
        SizeClosedNetwork(4, 3, 3);
        for (CsTable<double> *t : {&ch_services, &ch_visits, &ch_serial})
            for (int r = 0; r < t->rows(); ++r)
                for (int c = 0; c < t->cols(); ++c) (*t)[r][c] = -7.25;
        for (int m = 1; m <= 3; ++m) SetClosedClass(m, classes[m - 1], chains[m - 1]);
        Solve();
        std::vector<double> d;
        for (int m = 1; m <= 3; ++m)
            for (int j = 0; j <= 4; ++j)
                for (CsTable<double> *t : {&ch_services, &ch_visits, &ch_serial}) d.push_back((*t)[j][chains[m - 1]]);
        for (int j = 0; j <= 4; ++j)
            for (CsTable<double> *t : {&ch_services, &ch_visits, &ch_serial}) d.push_back((*t)[j][0]);
        demands.push_back(d);
    }
    for (std::size_t n = 1; n < demands.size(); ++n) {
        ASSERT_EQ(demands[n].size(), demands[0].size());
        EXPECT_EQ(std::memcmp(demands[n].data(), demands[0].data(), demands[0].size() * sizeof(double)), 0)
            << "numbering " << n;
    }
}

// A class's cells at a centre its chain visits but it does not, at one it
// holds only a serial weight at, and those of a class of no chain: whatever
// the class tables held before, these come out +0.0, every other cell
// shares out its chain's figures, and each class's response time and
// system throughput follow from its own cells.
TEST_F(SolverTest, ClassCellsOfCentresAClassDoesNotVisitComeOutZero) {
    SizeClosedNetwork(4, 5, 2);
    const ClosedClass classes[] = {
        {1, 2.0, 0.5, {0, 1, 1, 1, 0}, {0, 20, 2.0, 1.0, 0}, {0, 1, 1, 1, 0}},
        {1, 1.0, 0.3, {0, 1, 1, 0, 0}, {0, 20, 3.0, 0, 0}, {0, 1, 1, 0, 0}},   // not at centre 3
        {1, 1.0, 0.2, {0, 1, 0, 1, 0}, {0, 20, 0, 2.0, 0}, {0, 1, 0, 1, 0.5}},  // a serial weight alone at 4
        {2, 3.0, 1.0, {0, 1, 0, 0, 1}, {0, 10, 0, 0, 4.0}, {0, 1, 0, 0, 1}},
        {0, 1.0, 1.0, {0, 1, 1, 1, 1}, {0, 10, 1.0, 1.0, 1.0}, {0, 1, 1, 1, 1}},  // of no chain
    };
    for (int m = 1; m <= 5; ++m) SetClosedClass(m, classes[m - 1], classes[m - 1].chain);
    for (CsTable<double> *t : {&cl_util, &cl_tpt, &cl_qlen, &cl_wait})
        for (int r = 0; r < t->rows(); ++r)
            for (int c = 0; c < t->cols(); ++c) (*t)[r][c] = -7.25;
    Solve();
    const double zero = 0.0;
    auto is_zero = [&](double x) { return std::memcmp(&x, &zero, sizeof x) == 0; };
    for (int j = 2; j <= 4; ++j)
        for (int m = 1; m <= 5; ++m) {
            const bool visits = classes[m - 1].chain > 0 && classes[m - 1].visits[j] > 0.0;
            for (CsTable<double> *t : {&cl_util, &cl_tpt, &cl_qlen, &cl_wait})
                EXPECT_EQ(is_zero((*t)[j][m]), !visits) << "centre " << j << " class " << m << ": " << (*t)[j][m];
        }
    for (int j = 2; j <= 4; ++j)
        for (int chain = 1; chain <= 2; ++chain) {
            double tpt = 0.0, qlen = 0.0;
            for (int m = 1; m <= 5; ++m)
                if (classes[m - 1].chain == chain) {
                    tpt += cl_tpt[j][m];
                    qlen += cl_qlen[j][m];
                }
            EXPECT_NEAR(tpt, ch_tpt[j][chain], 1e-12 * ch_tpt[j][chain]) << "centre " << j << " chain " << chain;
            EXPECT_NEAR(qlen, ch_qlen[j][chain], 1e-12 * ch_qlen[j][chain]) << "centre " << j << " chain " << chain;
        }
    for (int m = 1; m <= 4; ++m) {
        double rt = 0.0;
        for (int j = 2; j <= 4; ++j) rt += cl_serial[j][m] * cl_wait[j][m] * cl_visits[j][m];
        EXPECT_DOUBLE_EQ(cl_rt[m], rt) << "class " << m;
        EXPECT_GT(cl_rt[m], 0.0) << "class " << m;
    }
    // The first centre with a demand gives the system throughput: centre 3
    // for the class that does not visit centre 2.
    EXPECT_DOUBLE_EQ(cl_tpt[0][3], cl_tpt[3][3] / cl_visits[3][3]);
    EXPECT_GT(cl_tpt[0][3], 0.0);
    EXPECT_DOUBLE_EQ(cl_tpt[0][4], cl_tpt[4][4] / cl_visits[4][4]);
    EXPECT_EQ(cl_tpt[0][5], 0.0);
    EXPECT_EQ(cl_rt[5], 0.0);
}

TEST_F(SolverTest, TraceTellsThePassesAndIterations) {
    Net net;
    net.centres = {{CS_DELAY}, {CS_MS, CS_FCFS, 2}, {CS_LI}};
    net.classes = {{CS_SERVER_MT, 3.0, 0.02, 0, {1, 1, 1}, {0, 4.0, 2.0}}};
    Load(net);
    FILE *trace = std::tmpfile();
    CsTransform(trace, nmodelclass, nchain, nclosed, ncenter);
    std::rewind(trace);
    std::string text;
    char line[256];
    while (std::fgets(line, sizeof line, trace)) text += line;
    std::fclose(trace);
    EXPECT_NE(text.find("Solution pass 0"), std::string::npos) << text;
    EXPECT_NE(text.find("Solution pass 1"), std::string::npos);
    EXPECT_NE(text.find("chain 1 think time"), std::string::npos);
    EXPECT_NE(text.find("centre 2 chain 1 throughput"), std::string::npos);
    EXPECT_NE(text.find("core iterations"), std::string::npos);
}

TEST_F(SolverTest, PlainNetworkTakesOnePass) {
    const Net net = ChandyNeuse();
    Load(net);
    Solve();
    EXPECT_EQ(cs_solver_stats.transform_passes, 1);
    EXPECT_EQ(cs_solver_stats.linearizer_calls, 1);
}

}  // namespace
