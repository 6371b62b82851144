// Software-server transaction counts and the served-I/O feedback on
// hand-built scenarios and hand-set solutions.
#include <gtest/gtest.h>

#include "model_run_fixture.h"

namespace {

using runtest::RunTest;

class Feedback : public RunTest {
  protected:
    // A server class on the node and its software server "<node>$<class>".
    CsClass *Server(CsNode *node, const char *name) {
        CsClass *c = Busy(node, name, 8, 0.0);
        c->class_def->model_type = 8;
        return c;
    }
    // The client calls the server `calls` times per transaction.
    CsNodeSserver *Calls(CsNode *node, CsClass *client, const char *server, double calls) {
        CsNode *owner = node;
        auto *u = static_cast<CsNodeSserver *>(
            LibAdd(&cur_list, &owner, nullptr, CsHead(&client->sservers), NODE_SSERVER_RECORD, server, 0, 0, nullptr));
        if (u) u->Call()->sync_visits = calls;
        Count();
        return u;
    }
};

TEST_F(Feedback, ServerTransactionsFollowTheirClients) {
    CsNode *a = Node("A", 11);
    CsNode *b = Node("B", 11);
    CsClass *client = Busy(a, "CLIENT", 1, 100.0);
    CsClass *front = Server(b, "FRONT");
    CsClass *back = Server(b, "BACK");
    CsClass *idle = Server(b, "IDLE");
    front->w.transactions = 10.0;
    front->w.cpu_time = 30.0;     // 300 ms measured in all
    front->w.think_time = 5.0;
    front->arrival_rate = 0.1;
    idle->w.transactions = 4.0;
    idle->w.cpu_time = 2.0;
    ASSERT_NE(Calls(a, client, "B$FRONT", 2.0), nullptr);
    // FRONT calls BACK, which stands after it in the list: its count
    // reaches BACK in the next sweep.
    ASSERT_NE(Calls(b, front, "B$BACK", 0.5), nullptr);
    CsNode *owner = b;
    LibAdd(&cur_list, &owner, nullptr, nullptr, SSERVER_RECORD, "B$IDLE", 0, 0, nullptr);
    CsFind(cur_list->sservers, "B$IDLE")->attach = idle;
    Count();
    CsSolverRecomputeSserverTxns(cur_list);
    EXPECT_DOUBLE_EQ(front->w.transactions, 200.0);
    EXPECT_DOUBLE_EQ(front->w.cpu_time, 300.0 / 200.0);
    EXPECT_DOUBLE_EQ(front->w.think_time, 50.0 / 200.0);
    EXPECT_DOUBLE_EQ(front->arrival_rate, 0.1 * 20.0);
    EXPECT_DOUBLE_EQ(back->w.transactions, 100.0);
    // Nobody calls IDLE: no transactions, its figures left as totals.
    EXPECT_DOUBLE_EQ(idle->w.transactions, 0.0);
    EXPECT_DOUBLE_EQ(idle->w.cpu_time, 8.0);
}

TEST_F(Feedback, SubclassCallsNameTheServerSubclass) {
    CsNode *a = Node("A", 11);
    LibAdd(&cur_list, nullptr, nullptr, nullptr, SUBCLASSDEF_RECORD, "S1", 0, 0, nullptr);
    LibAdd(&cur_list, nullptr, nullptr, nullptr, SUBCLASSDEF_RECORD, "S2", 0, 0, nullptr);
    CsClass *client = Busy(a, "CLIENT", 1, 100.0);
    CsClass *srv = Server(a, "SRV");
    for (CsClass *c : {client, srv})
        for (const char *s : {"S1", "S2"})
            LibAdd(&cur_list, nullptr, nullptr, reinterpret_cast<LibStorageRecord **>(&c->subclasses),
                   SUBCLASS_RECORD, s, 0, 0, nullptr);
    Calls(a, client, "A$SRV", 0.0);   // makes the server
    CsSubclass *c1 = CsFind(client->subclasses, "S1");
    c1->w.transactions = 40.0;
    CsNode *owner = a;
    auto *u = static_cast<CsNodeSserver *>(LibAdd(&cur_list, &owner, nullptr, CsHead(&c1->sservers),
                                                  NODE_SSERVER_RECORD, "A$SRV:S2", 0, 0, nullptr));
    ASSERT_NE(u, nullptr);
    u->Call()->sync_visits = 3.0;
    Count();
    ASSERT_GT(nworkload, 0);
    CsSolverRecomputeSserverTxns(cur_list);
    EXPECT_DOUBLE_EQ(CsFind(srv->subclasses, "S2")->w.transactions, 120.0);
    EXPECT_DOUBLE_EQ(CsFind(srv->subclasses, "S1")->w.transactions, 0.0);
}

TEST_F(Feedback, MscpCarriesTheServingCentresWork) {
    CsNode *n = Node("N1", 11);
    CsClass *mscp = Busy(n, "MSCP", 11, 10.0);
    CsClass *istack = Busy(n, "ISTACK", 10, 10.0);
    Decompose();
    const int b = CsModelClass(1, CsPositionOf(n->classes, mscp), 0);
    const int a = CsModelClass(1, CsPositionOf(n->classes, istack), 0);
    const int S = CsCentreServing(1), P = CsCentreProcessor(1);
    cl_arr_rate[b] = 0.5;
    cl_services[P][b] = 7.0;
    // No work served: the Mscp class keeps what it had.
    CsUpdateMscpParams(nullptr, cur_list);
    EXPECT_DOUBLE_EQ(cl_arr_rate[b], 0.5);
    EXPECT_DOUBLE_EQ(cl_services[P][b], 7.0);

    cl_tpt[S][0] = 0.04;
    cl_util[S][0] = 0.2;
    cl_tpt[S][a] = 0.01;
    cl_util[S][a] = 0.02;
    CsUpdateMscpParams(nullptr, cur_list);
    EXPECT_DOUBLE_EQ(cl_arr_rate[b], 0.03);
    EXPECT_DOUBLE_EQ(cl_visits[P][b], 1.0);
    EXPECT_DOUBLE_EQ(cl_services[P][b], 0.18 / 0.03);

    // The Istack class's share is at least the centre's: nothing is left,
    // and the service time stays the whole centre's.
    cl_tpt[S][a] = 0.05;
    CsUpdateMscpParams(nullptr, cur_list);
    EXPECT_DOUBLE_EQ(cl_arr_rate[b], 0.0);
    EXPECT_DOUBLE_EQ(cl_services[P][b], 0.2 / 0.04);
}

TEST_F(Feedback, ClientsCallAtTheServersResponseTime) {
    CsNode *a = Node("A", 11);
    CsClass *client = Busy(a, "CLIENT", 1, 100.0);
    CsClass *other = Busy(a, "OTHER", 1, 50.0);
    Server(a, "SRV")->w.transactions = 10.0;
    Calls(a, client, "A$SRV", 2.0);
    Calls(a, other, "A$SRV", 1.0);
    Decompose();
    const int i = CsModelClass(1, 1, 0), o = CsModelClass(1, 2, 0), m = CsModelClass(1, 3, 0);
    const int W = CsCentreSserver(1), P = CsCentreProcessor(1);
    cl_tpt[0][i] = 0.01;
    cl_tpt[0][o] = 0.02;
    // Before the server has a response time: its own demand.
    cl_services[P][m] = 4.0;
    cl_visits[P][m] = 2.0;
    cl_rt[m] = 0.0;
    CsUpdateSserverParams(nullptr, cur_list);
    EXPECT_DOUBLE_EQ(cl_services[W][i], 8.0);
    EXPECT_DOUBLE_EQ(cl_arr_rate[m], 0.01 * 2.0 + 0.02 * 1.0);
    // Then a quarter of the way to its response time, each solution.
    cl_rt[m] = 20.0;
    CsUpdateSserverParams(nullptr, cur_list);
    EXPECT_DOUBLE_EQ(cl_services[W][i], 0.75 * 8.0 + 0.25 * 20.0);
    EXPECT_DOUBLE_EQ(cl_arr_rate[m], 0.04);
}

}  // namespace
