// Sizing of the solver state and the numbering of centres, chains and model
// classes.
#include <gtest/gtest.h>

#include "cs_solver.h"
#include "solver_fixture.h"

namespace {

using solver_test::SolverTest;

TEST_F(SolverTest, GrowingKeepsValuesAndZeroFillsTheRest) {
    nclosed = 2;
    CsModelAlloc(3, 2, 2, 0, 0, 0);
    ncenter = 3;
    nmodelclass = nchain = 2;
    CsRaiseHighWaterMarks();
    cl_visits[3][2] = 1.5;
    ch_services[2][1] = 7.0;
    cl_type[2] = CS_OPEN;
    center_type[3] = CS_MS;
    // No table of centres x chains x chains comes with the model's size:
    // the Linearizer sizes its own along what the chains visit.
    EXPECT_EQ(D.planes(), 0);
    EXPECT_EQ(lnzr_Lej.rows(), 0);

    nclosed = 4;
    EXPECT_EQ(CsModelAlloc(10, 6, 5, model_last_centers, last_nmodelclass, model_last_classes), 10);
    EXPECT_EQ(cl_visits[3][2], 1.5);
    EXPECT_EQ(ch_services[2][1], 7.0);
    EXPECT_EQ(cl_type[2], CS_OPEN);
    EXPECT_EQ(center_type[3], CS_MS);
    EXPECT_EQ(cl_visits[10][6], 0.0);
    EXPECT_EQ(cl_visits[3][6], 0.0);
    EXPECT_EQ(ch_wait[10][5], 0.0);
    EXPECT_EQ(speed.cols(), CS_SPEED_ENTRIES);
    EXPECT_EQ(D.planes(), 0);
    EXPECT_EQ(lnzr_Lej.rows(), 0);

    // A smaller model keeps the larger storage.
    EXPECT_EQ(CsModelAlloc(2, 1, 1, 10, 6, 5), 2);
    EXPECT_GE(cl_visits.rows(), 11);
    EXPECT_EQ(cl_visits[3][2], 1.5);

    // High-water marks set back to 0: fresh, zeroed arrays.
    CsModelAlloc(3, 2, 2, 0, 0, 0);
    EXPECT_EQ(cl_visits[3][2], 0.0);
    EXPECT_EQ(ch_services[2][1], 0.0);
    EXPECT_EQ(center_type[3], 0);
}

TEST_F(SolverTest, LinearizerTablesOnlyForClosedChains) {
    nclosed = 0;
    CsModelAlloc(5, 3, 3, 0, 0, 0);
    EXPECT_EQ(D.planes(), 0);
    EXPECT_EQ(lnzr_Lej.rows(), 0);
}

TEST(ClosedClass, RuleOfModelAndWorkloadTypes) {
    struct Case {
        int workload, model, batch_close, closed;
    } cases[] = {
        {16, 7, 0, 1},  {16, 9, 0, 1},  {16, 14, 0, 1}, {16, 15, 0, 1},   // closed model types
        {1, 8, 0, 0},   {1, 10, 0, 0},  {1, 11, 0, 0},  {1, 13, 0, 0},  {1, 16, 1, 0},
        {1, 12, 0, 1},  {4, 12, 0, 0},  {4, 12, 1, 1},  {9, 12, 1, 0},    // "All": by workload type
        {1, 3, 0, 1},   {4, 17, 1, 1},  {4, 19, 0, 0},  {6, 0, 0, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CsIsClosedClass(c.workload, c.model, c.batch_close), c.closed)
            << "TYPE " << c.workload << " ATTRIBUTE " << c.model << " BatchClose " << c.batch_close;
    EXPECT_EQ(CsDefaultTransactions(0.0, 2.0, 1), 1e-16);
    EXPECT_EQ(CsDefaultTransactions(0.0, 0.0, 10), 1.0);
    EXPECT_EQ(CsDefaultTransactions(0.0, 0.0, 11), 1.0);
    EXPECT_EQ(CsDefaultTransactions(0.0, 0.0, 1), 0.0);
    EXPECT_EQ(CsDefaultTransactions(5.0, 2.0, 10), 5.0);
}

CsDecomposeClass Cls(double trans, double mpl, int type, int attribute, std::vector<double> subclasses = {}) {
    CsDecomposeClass c;
    c.trans = trans;
    c.mpl = mpl;
    c.workload_type = type;
    c.model_type = attribute;
    c.subclass_trans = std::move(subclasses);
    return c;
}

TEST_F(SolverTest, DecomposeNumbersCentresChainsAndModelClasses) {
    nhosts = 2;
    nclass = 3;
    nworkload = 2;
    max_clu_adapter = 1;
    max_clu_net = 1;
    max_clu_server = 2;
    max_clu_drives = 4;
    nsservers = 1;
    max_brouters = 0;

    CsDecomposeInput in;
    // Node 1: an interactive class split in two subclasses, an open class,
    // and a class without work. Node 2: a class with a population and no
    // transactions, a batch class (open without BatchClose), and an Mscp class.
    in.nodes.push_back({{Cls(10, 2, 1, 12, {4, 6}), Cls(5, 0, 9, 16), Cls(0, 0, 1, 12)}});
    in.nodes.push_back({{Cls(0, 3, 1, 12, {0, 0}), Cls(8, 0, 4, 12), Cls(0, 0, 11, 11)}});
    // Two disks on server 1 port 2 share a channel; one on server 2 port 0;
    // one on a network server gets none.
    in.disks = {{1, 2, false}, {1, 2, false}, {2, 0, false}, {2, 3, true}};
    EXPECT_EQ(CsModelDecomposeFrom(in), 1);

    EXPECT_EQ(max_channel, 2);
    EXPECT_EQ(channel_index[1][2], 1);
    EXPECT_EQ(channel_index[2][0], 2);
    EXPECT_EQ(channel_index[2][3], 0);
    EXPECT_EQ(ncenter, 2 * 2 + 1 + 3 * 1 + 2 + 2 + 4 + 1 + 0 + 2);

    // Closed chains first: node 1 class 1 (two model classes), node 2
    // class 1 (whole class, its subclasses have no transactions).
    EXPECT_EQ(nclosed, 2);
    EXPECT_EQ(nchain, 5);
    EXPECT_EQ(nmodelclass, 6);
    EXPECT_EQ(cl_index(1, 1, 1), 1);
    EXPECT_EQ(cl_index(1, 1, 2), 2);
    EXPECT_EQ(cl_index(1, 1, 0), 0);
    EXPECT_EQ(cl_index(2, 1, 0), 3);
    EXPECT_EQ(cl_index(1, 2, 0), 4);   // open pass
    EXPECT_EQ(cl_index(2, 2, 0), 5);
    EXPECT_EQ(cl_index(2, 3, 0), 6);   // Mscp without transactions
    EXPECT_EQ(cl_index(1, 3, 0), 0);   // no work: not modelled
    const int chains[] = {0, 1, 1, 2, 3, 4, 5};
    for (int m = 1; m <= 6; ++m) EXPECT_EQ(ch_mem[m], chains[m]) << "model class " << m;
    EXPECT_EQ(model_last_centers, ncenter);
    EXPECT_EQ(last_nmodelclass, 6);
    EXPECT_EQ(model_last_classes, 5);
    EXPECT_EQ(last_nclosed, 2);
    EXPECT_GT(cl_visits.rows(), ncenter);

    // BatchClose makes the batch class a closed chain.
    in.batch_close = 1;
    CsModelDecomposeFrom(in);
    EXPECT_EQ(nclosed, 3);
    EXPECT_EQ(cl_index(2, 2, 0), 4);
}

TEST_F(SolverTest, DecomposeOfAnIdleScenarioHasNoChains) {
    nhosts = 1;
    nclass = 2;
    CsDecomposeInput in;
    in.nodes.push_back({{Cls(0, 0, 1, 12), Cls(0, 0, 16, 16)}});
    CsModelDecomposeFrom(in);
    EXPECT_EQ(nchain, 0);
    EXPECT_EQ(nclosed, 0);
    EXPECT_EQ(nmodelclass, 0);
    EXPECT_EQ(D.planes(), 0);
    EXPECT_EQ(lnzr_Lej.rows(), 0);
    EXPECT_EQ(ncenter, 4);
}

}  // namespace
