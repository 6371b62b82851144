// Multi-server and priority centres, alone and inside the chain solution.
#include <gtest/gtest.h>

#include <cmath>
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

// One centre (number 1) with chains of the given throughputs and service
// times, in the chain arrays.
class CentreTest : public SolverTest {
  protected:
    void Chains(const std::vector<double> &x, const std::vector<double> &s, const std::vector<int> &pri = {},
                const std::vector<double> &mpl = {}, const std::vector<int> &type = {}) {
        n_ = static_cast<int>(x.size());
        CsModelAlloc(1, n_, n_, 0, 0, 0);
        for (int c = 1; c <= n_; ++c) {
            ch_tpt[1][c] = x[c - 1];
            ch_services[1][c] = s[c - 1];
            ch_pri[c] = pri.empty() ? 0 : pri[c - 1];
            ch_mpl[c] = mpl.empty() ? 0.0 : mpl[c - 1];
            ch_type[c] = type.empty() ? CS_OPEN : type[c - 1];
            ch_wait[1][c] = -1.0;   // marks "not written"
        }
    }
    void Ms(int m) { CsModel_MS(1, m, n_, ch_tpt, ch_services, ch_wait, ch_util, ch_mpl, ch_type); }
    void MsPri(int m) { CsModel_MSPRI(1, m, n_, ch_pri, ch_tpt, ch_services, ch_wait, ch_util, ch_mpl); }
    double W(int c) { return ch_wait[1][c]; }
    double U(int c) { return ch_util[1][c]; }
    int n_ = 0;
};

// M/M/m response time.
double MmmResponse(double x, double s, int m) {
    const double rho = x * s / m;
    return s * (1.0 + CsComputePm(x, s, m) / (m * (1.0 - rho)));
}

TEST_F(CentreTest, FcfsMultiServerIsErlangC) {
    Chains({0.8}, {2.0});
    Ms(2);
    EXPECT_NEAR(W(1), 2.0 * (1.0 + (6.4 / 9.0) / (2 * 0.2)), 1e-12);
    EXPECT_NEAR(U(0), 0.8, 1e-12);

    // Two open chains see the whole load.
    Chains({0.3, 0.2}, {2.0, 4.0});
    Ms(3);
    const double u = (0.6 + 0.8) / 3;
    for (int c = 1; c <= 2; ++c) {
        const double s = ch_services[1][c];
        EXPECT_NEAR(W(c), s * (1.0 + CsComputePm(u * 3 / s, s, 3) / (3 * (1.0 - u))), 1e-12);
    }
}

TEST_F(CentreTest, ClosedCustomerDoesNotSeeItself) {
    Chains({0.2}, {2.0}, {}, {1.0}, {CS_CLOSED});
    Ms(2);
    EXPECT_DOUBLE_EQ(W(1), 2.0);
    Chains({0.2}, {2.0}, {}, {4.0}, {CS_CLOSED});
    Ms(2);
    const double seen = 0.2 - 0.2 / 4.0;
    EXPECT_DOUBLE_EQ(W(1), 2.0 * (1.0 + CsComputePm(seen * 2 / 2.0, 2.0, 2) / (2 * (1.0 - seen))));
}

TEST_F(CentreTest, ManyServersAreADelayAndNoneChangeNothing) {
    for (int m : {31, 40, 200}) {
        Chains({0.5, 2.0}, {3.0, 30.0});
        Ms(m);
        EXPECT_EQ(W(1), 3.0);
        EXPECT_EQ(W(2), 30.0);
    }
    Chains({0.5}, {3.0});
    Ms(0);
    EXPECT_EQ(W(1), -1.0);
    Ms(-2);
    EXPECT_EQ(W(1), -1.0);
}

TEST_F(CentreTest, SaturatedCentreGivesLongFiniteResidences) {
    // Exactly full counts as saturated.
    Chains({0.25, 0.25, 0.0}, {4.0, 4.0, 1.0});
    Ms(2);
    EXPECT_DOUBLE_EQ(U(0), 1.0);
    EXPECT_DOUBLE_EQ(U(1), 0.5);
    EXPECT_DOUBLE_EQ(W(1), 4000.0);
    EXPECT_DOUBLE_EQ(W(2), 4000.0);
    EXPECT_EQ(W(3), -1.0);   // no throughput: untouched

    // The less urgent level saturates the centre: its residence grows with
    // the population of both levels; the urgent level keeps its own.
    Chains({0.25, 0.5}, {4.0, 4.0}, {10, 5}, {3.0, 2.0});
    MsPri(2);
    EXPECT_DOUBLE_EQ(U(0), 1.0);
    EXPECT_DOUBLE_EQ(U(1), 0.5);
    EXPECT_DOUBLE_EQ(U(2), 1.0 / 1.5);
    EXPECT_NEAR(W(1), MmmResponse(0.25, 4.0, 2), 1e-12);
    EXPECT_DOUBLE_EQ(W(2), 4.0 * (5.0 - 1.0) / 2);
}

TEST_F(CentreTest, PriorityLevelsOfOneServerArePreemptiveMM1) {
    // Level 0 alone: M/M/1.
    Chains({0.1}, {4.0}, {20});
    MsPri(1);
    EXPECT_NEAR(W(1), 4.0 / (1.0 - 0.4), 1e-12);

    // Preemptive resume with exponential service: the urgent class sees an
    // M/M/1 of its own; the other waits for the residual work of both.
    Chains({0.1, 0.05}, {4.0, 6.0}, {20, 3});
    MsPri(1);
    const double s1 = 0.4, s2 = 0.7;
    const double residual = 0.1 * 16.0 + 0.05 * 36.0;
    EXPECT_NEAR(W(1), 4.0 / (1.0 - s1), 1e-12);
    EXPECT_NEAR(W(2), (6.0 * (1.0 - s2) + residual) / ((1.0 - s1) * (1.0 - s2)), 1e-9);
}

TEST_F(CentreTest, OnePriorityLevelIsTheMultiServerQueue) {
    Chains({0.3, 0.2}, {2.0, 2.0}, {7, 7});
    MsPri(3);
    for (int c = 1; c <= 2; ++c) EXPECT_NEAR(W(c), MmmResponse(0.5, 2.0, 3), 1e-12);
    EXPECT_NEAR(U(0), 1.0 / 3.0, 1e-12);

    // Beyond the Erlang table the combined waiting is not scaled: the
    // residence is the mean service time.
    Chains({0.3, 0.2}, {2.0, 2.0}, {7, 7});
    MsPri(65);
    EXPECT_NEAR(W(1), 2.0, 1e-12);
}

TEST_F(CentreTest, EmptyLevelsAndStrangePrioritiesAreLeftAlone) {
    // A level with no throughput: the bare service time; a priority outside
    // 0 to 32: untouched.
    Chains({0.1, 0.0, 0.2}, {4.0, 5.0, 1.0}, {30, 12, 40});
    MsPri(2);
    EXPECT_DOUBLE_EQ(W(2), 5.0);
    EXPECT_EQ(W(3), -1.0);
    EXPECT_EQ(U(3), 0.0);
    EXPECT_NEAR(W(1), MmmResponse(0.1, 4.0, 2), 1e-12);
}

// Exact MVA of one closed class with a think time, single-server queues and
// one multi-server centre (load-dependent rates min(n, m) / S).
double ExactMultiServerThroughput(int population, double think, const std::vector<double> &queues, double ms_demand,
                                  int m) {
    std::vector<double> q(queues.size(), 0.0);
    std::vector<double> p(1, 1.0);   // marginal probabilities at the multi-server centre
    double x = 0.0;
    for (int n = 1; n <= population; ++n) {
        double r = 0.0;
        std::vector<double> rq(queues.size());
        for (std::size_t j = 0; j < queues.size(); ++j) r += rq[j] = queues[j] * (1.0 + q[j]);
        double r_ms = 0.0;
        for (int i = 1; i <= n; ++i) r_ms += i * ms_demand / std::min(i, m) * p[i - 1];
        x = n / (think + r + r_ms);
        for (std::size_t j = 0; j < queues.size(); ++j) q[j] = x * rq[j];
        std::vector<double> next(n + 1, 0.0);
        double rest = 1.0;
        for (int i = 1; i <= n; ++i) {
            next[i] = x * ms_demand / std::min(i, m) * p[i - 1];
            rest -= next[i];
        }
        next[0] = rest;
        p = next;
    }
    return x;
}

TEST_F(SolverTest, ClosedChainAtMultiServerCentreSettles) {
    for (int m : {1, 2, 4}) {
        for (int n : {1, 3, 8, 20}) {
            Net net;
            net.centres = {{CS_DELAY}, {CS_LI}, {CS_MS, CS_FCFS, m}};
            net.classes = {{CS_CLOSED, double(n), 0.0, 0, {1, 2, 1}, {40.0, 1.0, 3.0 * m}}};
            Load(net);
            Solve();
            const double want = ExactMultiServerThroughput(n, 40.0, {2.0}, 3.0 * m, m);
            SCOPED_TRACE(testing::Message() << m << " servers, population " << n);
            EXPECT_LT(RelErr(cl_tpt[0][1], want), 0.05) << cl_tpt[0][1] << " vs " << want;
            EXPECT_GT(cs_solver_stats.transform_passes, 1);
            EXPECT_LT(cs_solver_stats.transform_passes, 102);
            EXPECT_EQ(center_type[3], CS_MS);
            EXPECT_DOUBLE_EQ(ch_services[3][1], 3.0 * m);
            EXPECT_LE(cl_util[3][0], 1.0);
            EXPECT_GT(cl_qlen[3][1], 0.0);
        }
    }
}

TEST_F(SolverTest, OpenChainsAtMultiServerCentreTakeOnePass) {
    Net net;
    net.centres = {{CS_DELAY}, {CS_LI}, {CS_MS, CS_FCFS, 3}};
    net.classes = {{CS_OPEN, 0.0, 0.2, 0, {0, 1, 1}, {0, 2.0, 6.0}}, {CS_OPEN, 0.0, 0.1, 0, {0, 0, 2}, {0, 0, 3.0}}};
    Load(net);
    Solve();
    EXPECT_EQ(cs_solver_stats.transform_passes, 1);
    const double u = (0.2 * 6.0 + 0.2 * 3.0) / 3;
    EXPECT_NEAR(cl_util[3][0], u, 1e-12);
    EXPECT_NEAR(cl_wait[3][1], 6.0 * (1.0 + CsComputePm(u * 3 / 6.0, 6.0, 3) / (3 * (1.0 - u))), 1e-9);
    EXPECT_EQ(center_type[3], CS_MS);

    // With a closed chain elsewhere the multi-server centre costs one more
    // pass.
    net.classes.insert(net.classes.begin(), Class{CS_CLOSED, 2.0, 0.0, 0, {1, 1, 0}, {10, 1.0, 0}});
    Load(net);
    Solve();
    EXPECT_EQ(cs_solver_stats.transform_passes, 2);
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
