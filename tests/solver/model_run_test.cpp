// The model run on small scenarios built through the model store.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "di_refdb.h"
#include "lib_codes.h"
#include "lib_settings.h"
#include "test_support.h"
#include "model_run_fixture.h"

namespace {

using runtest::RunTest;

// Builds small scenarios of nodes and classes in the model store, runs CsModel on them, and checks
// the run's statistics, its messages and the figures it writes back into the records. A scenario
// starts from Host, gets classes through Interactive, Batch or Busy, and has its remaining fields
// set by hand before the run. The second argument of CsModel is the calibration target: with
// nullptr, or with dirty_model at 0, the run is a plain single pass. The later Calibration tests
// skip the run: they number the classes with Decompose, put response times straight into the
// solver's arrays and call one calibration step at a time.
class ModelRun : public RunTest {
  protected:
    void SetUp() override {
        RunTest::SetUp();
        CsRegisterSolverCalls();
        // The setting is stored again before each test, since one test turns it off and
        // calibration then makes a single pass without any system load.
        LibPutResource("Model", "DelayCenter", 1);
    }
    void TearDown() override {
        RunTest::TearDown();
    }
    CsNode *Host(const char *name) {
        CsNode *n = Node(name, 11);
        // Busy divides transactions by 100 to get the arrival rate, so this length must stay at
        // 100 s for the counts and rates of a scenario to agree.
        n->elapsed_time = 100000.0;   // 100 seconds
        n->ncpu = 1;
        return n;
    }
    // A closed Interactive class: `users` users thinking `think` ms, `cpu` ms
    // of processor per transaction, `trans` transactions measured.
    CsClass *Interactive(CsNode *node, const char *name, double users, double think, double cpu, double trans) {
        CsClass *c = Busy(node, name, 1, trans);
        // Must follow Busy, which has just set model type 15 and an mpl of 2 for class type 1;
        // both are replaced here.
        c->class_def->model_type = 0;
        c->w.user_count = c->w.mpl = users;
        c->w.think_time = think;
        c->w.cpu_time = cpu;
        return c;
    }
    CsClass *Batch(CsNode *node, const char *name, double cpu, double trans) {
        // Class type 4 gets model type 16 and an mpl of 0 from Busy, and is solved as open work:
        // its throughput is its measured rate, not a result.
        CsClass *c = Busy(node, name, 4, trans);
        c->w.cpu_time = cpu;
        return c;
    }
    static int Said(const char *key) {
        int n = 0;
        for (const mtest::Message &m : mtest::Messages()) n += m.key == key;
        return n;
    }
};

TEST_F(ModelRun, WithoutFeedbackEachPassSolvesOnce) {
    CsNode *n = Host("N1");
    CsClass *a = Interactive(n, "INTER", 4.0, 1000.0, 50.0, 400.0);
    CsClass *b = Batch(n, "BATCH", 100.0, 200.0);
    // Cleared first so that the check for 1 after the run shows that the run itself sets it.
    CpVglobalScope = 0;
    EXPECT_EQ(CsModel(cur_list, nullptr), 1);
    EXPECT_EQ(cs_model_run_stats.passes, 1);
    EXPECT_EQ(cs_model_run_stats.solutions, std::vector<int>{1});
    EXPECT_FALSE(cs_model_run_stats.calibrated);
    EXPECT_EQ(Said("RUNNING_MODEL"), 1);
    EXPECT_EQ(Said("MODEL_COMPLETE"), 1);
    EXPECT_EQ(Said("BLDING_BASE"), 0);
    EXPECT_EQ(CpVglobalScope, 1);
    // The records agree with the solution and with each other.
    EXPECT_GT(a->response_time, 0.0);
    EXPECT_NEAR(b->arrival_rate, 2.0, 1e-9);   // open: its measured rate
    EXPECT_NEAR(b->cpu_util, 20.0, 1e-6);      // 2 per second x 100 ms
    EXPECT_NEAR(n->cpu_util, a->cpu_util + b->cpu_util, 1e-9);
    // Nodes and class positions count from 1 in the solver's numbering, so 1 is the only node
    // here.
    const int p = CsCentreProcessor(1);
    for (CsClass *c : {a, b}) {
        const int k = CsModelClass(1, CsPositionOf(n->classes, c), 0);
        // Throughput x visits x residence per visit is, by Little's law, the mean number of the
        // class's customers at the processor.
        EXPECT_NEAR(c->rate2, cl_tpt[0][k] * cl_visits[p][k] * cl_wait[p][k], 1e-9) << c->name;
    }
}

TEST_F(ModelRun, NoNodesNoRun) {
    // The return value is 0 here as it is for a run that does not settle; only the message and the
    // count of passes tell the two apart.
    EXPECT_EQ(CsModel(cur_list, nullptr), 0);
    EXPECT_EQ(Said("NO_DATA"), 1);
    EXPECT_EQ(cs_model_run_stats.passes, 0);
}

TEST_F(ModelRun, ClassesThatKeepZeroResultsNeverSettle) {
    CsNode *n = Host("N1");
    // Overrides the 100 s that Host has set.
    n->elapsed_time = 0.0;   // no rates at all
    CsClass *m = Busy(n, "MSCP", 11, 0.0);
    // Busy derived a rate of 0 from the 0 transactions, so the class is given a rate by hand.
    m->arrival_rate = 1.0;
    EXPECT_EQ(CsModel(cur_list, nullptr), 0);
    // One entry means one pass, which gave up after 301 solutions. MODEL_COMPLETE is still posted
    // after such a run, so that message alone does not mean success.
    EXPECT_EQ(cs_model_run_stats.solutions, std::vector<int>{301});
    EXPECT_EQ(Said("CONVERG_PROB"), 1);
    EXPECT_EQ(Said("MODEL_COMPLETE"), 1);
}

TEST_F(ModelRun, CalibrationPassesAndTheDelayCenterSwitch) {
    CsNode *n = Host("N1");
    n->node_state = CS_NODE_CHANGED;
    CsClass *a = Interactive(n, "INTER", 4.0, 1000.0, 50.0, 400.0);
    a->response_time = 300.0;
    dirty_model = 1;
    // With the delay centre off there is no system load to adjust, so calibration ends after one
    // pass instead of the six it takes with the centre on.
    LibPutResource("Model", "DelayCenter", 0);
    EXPECT_EQ(CsModel(cur_list, cur_list), 1);
    // Put back before the second run below, which should differ from a calibrating one only in
    // dirty_model.
    LibPutResource("Model", "DelayCenter", 1);
    EXPECT_TRUE(cs_model_run_stats.calibrated);
    EXPECT_EQ(cs_model_run_stats.passes, 1);
    EXPECT_DOUBLE_EQ(a->w.system_load, 0.0);
    EXPECT_EQ(Said("BLDING_BASE"), 1);
    // A calibrating run announces itself with BLDING_BASE and does not post MODEL_COMPLETE. Both
    // counts are taken before the second run, which could add messages.
    EXPECT_EQ(Said("MODEL_COMPLETE"), 0);

    // Without dirty data a target gives a plain one-pass run.
    dirty_model = 0;
    CpVdelayCenter = 1;
    EXPECT_EQ(CsModel(cur_list, cur_list), 1);
    EXPECT_FALSE(cs_model_run_stats.calibrated);
    EXPECT_EQ(cs_model_run_stats.passes, 1);
}

TEST_F(ModelRun, CalibrationBringsAFastModelToTheMeasuredResponseTime) {
    CsNode *n = Host("N1");
    n->node_state = CS_NODE_CHANGED;
    CsClass *a = Interactive(n, "INTER", 4.0, 1000.0, 50.0, 400.0);
    // Current list and target are the same list, so response_time is the measurement going in and
    // the figure checked afterwards; the constant keeps the measurement for that comparison. Four
    // users at 50 ms each spend at most 200 ms at the processor even when all queue there, so the
    // rest of the 400 ms has to come from system load.
    const double measured = 400.0;
    a->response_time = measured;
    dirty_model = 1;
    EXPECT_EQ(CsModel(cur_list, cur_list), 1);
    EXPECT_EQ(cs_model_run_stats.passes, 6);
    EXPECT_GT(a->w.system_load, 0.0);
    EXPECT_NEAR(a->response_time, measured, 0.05 * measured);
    // The software delay in the breakdown is the system load's.
    EXPECT_NEAR(a->breakdown[CS_RT_SOFTWARE_DELAY], CsUnnormalizeCpu(n, a, a->w.system_load) * a->w.locks, 1e-9);
    EXPECT_TRUE(cs_model_run_stats.calibration_misses.empty());
    EXPECT_EQ(Said("CALIB_MISSED"), 0);
}

// A class measured faster than its own processor time allows: calibration
// cannot reach it, and the run says so, naming the class, instead of
// handing on a model five times too slow in silence.
TEST_F(ModelRun, CalibrationThatCannotMeetAClassSaysSo) {
    CsNode *n = Host("N1");
    n->node_state = CS_NODE_CHANGED;
    CsClass *a = Interactive(n, "INTER", 4.0, 1000.0, 50.0, 400.0);
    // System load only adds delay and stops at 0, so the modelled time cannot fall below the 50 ms
    // of processor time, five times this measurement.
    a->response_time = 10.0;
    CsClass *b = Interactive(n, "QUICK", 2.0, 1000.0, 20.0, 100.0);
    b->response_time = 0.0;   // nothing measured: nothing to compare
    dirty_model = 1;
    EXPECT_EQ(CsModel(cur_list, cur_list), 1);
    // Fatal on failure, because the next line takes element 0.
    ASSERT_EQ(cs_model_run_stats.calibration_misses.size(), 1u);
    const CsCalibrationMiss &miss = cs_model_run_stats.calibration_misses[0];
    EXPECT_EQ(miss.cls, "INTER");
    EXPECT_EQ(miss.node, "N1");
    EXPECT_DOUBLE_EQ(miss.measured, 10.0);
    EXPECT_GT(miss.modelled, 50.0);
    EXPECT_EQ(Said("CALIB_MISSED"), 1);
}

// A guest's processor work moves to a class of its own, named with the prefix vCPU_, which the
// guest calls as a software server. The conversion changes the stored records, so a second run has
// to recognise it and not repeat it.
TEST_F(ModelRun, GuestsRunOnVirtualCpusOnce) {
    CsNode *host = Host("HOST");
    host->node_state = CS_NODE_CHANGED;
    Interactive(host, "INTER", 2.0, 1000.0, 20.0, 100.0);
    CsClass *guest = Busy(host, "GUEST", 6, 100.0);
    guest->class_def->virtual_cpus = 2;
    guest->w.user_count = 1.0;
    guest->w.cpu_time = 30.0;
    // No transactions and no users: a guest without activity gets no virtual processor class.
    Busy(host, "IDLEVM", 6, 0.0)->w.user_count = 0.0;
    dirty_model = 1;
    CsModel(cur_list, cur_list);
    CsClass *vcpu = CsFind(host->classes, "vCPU_GUEST");
    ASSERT_NE(vcpu, nullptr);
    EXPECT_EQ(CsFind(host->classes, "vCPU_IDLEVM"), nullptr);
    EXPECT_EQ(vcpu->class_def->class_type, 16);
    EXPECT_EQ(vcpu->class_def->model_type, 19);
    EXPECT_DOUBLE_EQ(vcpu->w.mpl, 2.0);
    // Its transactions are the guest's calls; their processor time is the
    // guest's measured time.
    EXPECT_DOUBLE_EQ(vcpu->w.transactions, 100.0 * 30.0);
    // 100 transactions of 30 ms become 3000 calls of 1 ms, so the total of 3000 ms is kept.
    EXPECT_DOUBLE_EQ(vcpu->w.cpu_time * vcpu->w.transactions, 30.0 * 100.0);
    CsSserver *server = CsFind(cur_list->sservers, "vCPU_GUEST");
    ASSERT_NE(server, nullptr);
    EXPECT_EQ(server->Call()->sserver_type, 3);
    EXPECT_EQ(server->attach, vcpu);
    ASSERT_NE(guest->sservers, nullptr);
    // One call for each millisecond of the guest's processor time, hence 30 per transaction.
    EXPECT_DOUBLE_EQ(guest->sservers->Call()->sync_visits, 30.0);
    // The guest keeps only a 1e-10 part of its time, since the work is now charged to the virtual
    // processor class; leaving it in place would count it twice.
    EXPECT_NEAR(guest->w.cpu_time, 30.0e-10, 1e-15);
    const int classes = nclass, servers = nsservers;

    // Both flags are set again so that the second run starts under the same conditions as the
    // first, this time on converted records.
    dirty_model = 1;
    host->node_state = CS_NODE_CHANGED;
    CsModel(cur_list, cur_list);
    EXPECT_EQ(nclass, classes);
    EXPECT_EQ(nsservers, servers);
    EXPECT_EQ(LibCount(guest->sservers), 1);
}

TEST_F(ModelRun, AServerOnAnotherNodeCarriesItsClientsCalls) {
    CsNode *a = Host("A");
    CsNode *b = Host("B");
    CsClass *client = Interactive(a, "CLIENT", 4.0, 2000.0, 20.0, 200.0);
    CsClass *srv = Busy(b, "SRV", 8, 0.0);
    srv->class_def->model_type = 8;
    srv->w.user_count = srv->w.mpl = 2.0;
    srv->w.cpu_time = 10.0;
    srv->w.transactions = 400.0;
    // Matches the client's measurements: 200 transactions in 100 s are 2 per second, and at 2
    // calls each the server sees 4 per second, or 400 in the interval.
    srv->arrival_rate = 4.0;
    CsNode *owner = a;
    auto *use = static_cast<CsNodeSserver *>(LibAdd(&cur_list, &owner, nullptr, CsHead(&client->sservers),
                                                    NODE_SSERVER_RECORD, "B$SRV", 0, 0, nullptr));
    ASSERT_NE(use, nullptr);
    use->Call()->sync_visits = 2.0;
    // Busy counted the records before the use was added, so nsservers is out of date. Adding the
    // use under the client also creates the server record in the current list, which the next
    // check relies on.
    RunTest::Count();
    ASSERT_EQ(nsservers, 1);
    EXPECT_EQ(CsModel(cur_list, nullptr), 1);
    ASSERT_GE(cs_model_run_stats.solutions.size(), 1u);
    // The server's load follows from the client's throughput, which is itself a result, so one
    // solution is not enough.
    EXPECT_GE(cs_model_run_stats.solutions[0], 2);
    // Guards the comparison below, which two zero rates would also satisfy.
    ASSERT_GT(client->arrival_rate, 0.0);
    EXPECT_NEAR(srv->arrival_rate, 2.0 * client->arrival_rate, 0.01 * srv->arrival_rate);
    CsSserver *server = cur_list->sservers;
    EXPECT_GT(server->stats[2], 0.0);
    EXPECT_GT(client->breakdown[CS_RT_SSERVER], 0.0);
}

TEST_F(ModelRun, DescribedNetworkTrafficIsChargedAlongItsRoute) {
    CsNode *a = Host("A");
    // B needs no class; it only receives the traffic.
    Host("B");
    CsNode *c = Host("C");
    CsClass *work = Batch(a, "WORK", 10.0, 100.0);
    // Has the same class name as the sender on A, but the traffic names A as its source, so
    // nothing may be charged to C, its adapter EC or LAN2.
    Batch(c, "WORK", 10.0, 100.0);
    ASSERT_EQ(CsReadDevData("ni", &dec_ni_adapter, &no_dec_ni), 1);
    vtest::TempDir dir;
    const std::string path = dir.file("net.cfg");
    vtest::WriteFile(path, "VERSION=V1.1\n"
                           "NET:NAME=LAN1:TYPE=ETHERNET:SPEED=10\n"
                           "NET:NAME=LAN2:TYPE=ETHERNET:SPEED=10\n"
                           "ADAP:NAME=EA:TYPE=HME:CPU=A:BUS=LAN1\n"
                           "ADAP:NAME=EB:TYPE=HME:CPU=B:BUS=LAN1\n"
                           "ADAP:NAME=EC:TYPE=HME:CPU=C:BUS=LAN2\n"
                           "WORK:SOUR=A:CLAS=WORK:DEST=B:PROTO=TCP:SIZ=1.5:PACK=300\n");
    ASSERT_EQ(CmdReadNet(path.c_str()), 1);
    ASSERT_NE(work->traffic, nullptr);
    EXPECT_DOUBLE_EQ(work->traffic->packets, 3.0);
    EXPECT_EQ(CsModel(cur_list, nullptr), 1);
    CsNet *lan1 = CsFind(cur_list->nets, "LAN1"), *lan2 = CsFind(cur_list->nets, "LAN2");
    EXPECT_GT(lan1->stats[0], 0.0);
    EXPECT_GT(lan1->stats[2], 0.0);
    EXPECT_DOUBLE_EQ(lan2->stats[0], 0.0);
    EXPECT_GT(CsFind(cur_list->adapters, "EA")->stats[0], 0.0);
    EXPECT_GT(CsFind(cur_list->adapters, "EB")->stats[0], 0.0);
    EXPECT_DOUBLE_EQ(CsFind(cur_list->adapters, "EC")->stats[0], 0.0);
    EXPECT_GT(work->breakdown[CS_RT_NET], 0.0);
    EXPECT_GT(work->breakdown[CS_RT_ADAPTER], 0.0);
    // The node's adapter entry shows its adapter's figures.
    EXPECT_DOUBLE_EQ(CsFind(a->adapters, "EA")->stats[0], CsFind(cur_list->adapters, "EA")->stats[0]);
}

TEST_F(ModelRun, TraceSwitchWritesTheRunsSteps) {
    CsNode *a = Host("A");
    a->node_state = CS_NODE_CHANGED;
    // The headings looked for come from two sides of the run: a class with a measured response
    // time for the calibration steps, and a software server for the server steps.
    CsClass *client = Interactive(a, "CLIENT", 2.0, 1000.0, 20.0, 100.0);
    client->response_time = 200.0;
    CsClass *srv = Busy(a, "SRV", 8, 100.0);
    srv->class_def->model_type = 8;
    srv->w.mpl = 1.0;
    CsNode *owner = a;
    auto *use = static_cast<CsNodeSserver *>(LibAdd(&cur_list, &owner, nullptr, CsHead(&client->sservers),
                                                    NODE_SSERVER_RECORD, "A$SRV", 0, 0, nullptr));
    use->Call()->sync_visits = 1.0;
    RunTest::Count();
    vtest::TempDir dir;
    // The trace goes to model.trace in the current directory, so the test moves into a temporary
    // one and returns before reading the file by its full path.
    const std::string here = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    dump_model = 1;
    dirty_model = 1;
    CsModel(cur_list, cur_list);
    dump_model = 0;
    std::filesystem::current_path(here);
    const std::string trace = vtest::ReadFile(dir.file("model.trace"));
    for (const char *heading : {"SOFTWARE SERVER UPDATE", "Software Server Throughputs",
                                "SYSTEMLOAD: COMPARE RESPONSE TIMES", "UPDATE DELAY CENTER"})
        EXPECT_NE(trace.find(heading), std::string::npos) << heading;
}

// --- Calibration steps on hand-set solutions ---------------------------------

class Calibration : public RunTest {};

TEST_F(Calibration, GapsAndPriorities) {
    CsNode *n = Node("N1", 11);
    struct Case {
        double measured, modelled;
        int pass;
        bool load_changes;
        double priority_after;
    };
    // A gap between -5 % and +1 % changes nothing; a model more than 10 %
    // slower gets a priority step in passes 0 and 1.
    const Case cases[] = {
        {100.0, 104.0, 2, false, 5.0}, {100.0, 99.5, 2, false, 5.0}, {100.0, 90.0, 2, true, 5.0},
        {100.0, 106.0, 2, true, 5.0},  {100.0, 109.0, 0, false, 5.0}, {100.0, 115.0, 1, false, 6.0},
        {100.0, 50.0, 0, false, 5.0},
    };
    CsClass *c = Busy(n, "INTER");
    Decompose();
    const int m = CsModelClass(1, 1, 0);
    for (const Case &k : cases) {
        // Reset for each case, because the step changes the stored load and priority in place.
        c->w.system_load = 10.0;
        c->w.priority = 5.0;
        c->response_time = k.measured;
        cl_rt[m] = k.modelled;
        CsSystemLoad(nullptr, cur_list, cur_list, k.pass);
        // The gap is (measured - modelled) / measured: 100 against 104 is -4 % and stays, 100
        // against 106 is -6 % and moves the load. In passes 0 and 1 the load stays put even at a
        // gap of 50 %; only the priority may move there.
        EXPECT_EQ(c->w.system_load != 10.0, k.load_changes) << k.measured << " " << k.modelled << " " << k.pass;
        EXPECT_DOUBLE_EQ(c->w.priority, k.priority_after) << k.modelled << " " << k.pass;
    }
    // A decrease beyond the load leaves 0.
    c->w.system_load = 1.0;
    // The measurement is still the 100 of the last case, so the model is ten times too slow and
    // the decrease far exceeds the load of 1.
    cl_rt[m] = 1000.0;
    CsSystemLoad(nullptr, cur_list, cur_list, 3);
    EXPECT_DOUBLE_EQ(c->w.system_load, 0.0);
}

// A class the solution left without a steady state has no modelled response
// time to bring to its measurement: calibration leaves its load and priority
// alone and does not name it as a miss (the run names it as saturated).
TEST_F(Calibration, SaturatedClassIsLeftAlone) {
    CsNode *n = Node("N1", 11);
    CsClass *c = Busy(n, "INTER");
    Decompose();
    const int m = CsModelClass(1, 1, 0);
    c->response_time = 1000.0;
    // Without the flag on the next line this would read as a model infinitely fast against 1000
    // ms, and pass 2 would raise the load.
    cl_rt[m] = 0.0;
    cl_sat[m] = 2;
    // Pass 0 can step priorities and pass 2 can change loads, so both kinds of adjustment are
    // covered.
    for (int pass : {0, 2}) {
        c->w.system_load = 10.0;
        c->w.priority = 5.0;
        CsSystemLoad(nullptr, cur_list, cur_list, pass);
        EXPECT_DOUBLE_EQ(c->w.system_load, 10.0) << pass;
        EXPECT_DOUBLE_EQ(c->w.priority, 5.0) << pass;
    }
    EXPECT_TRUE(CsCalibrationMisses(cur_list, cur_list).empty());
    // Only the flag changes, and the same figures now count as a miss, so it is the flag that
    // exempts the class.
    cl_sat[m] = 0;
    EXPECT_EQ(CsCalibrationMisses(cur_list, cur_list).size(), 1u);
}

TEST_F(Calibration, OnlyInteractiveAndBatchClassesMove) {
    CsNode *n = Node("N1", 11);
    CsClass *batch = Busy(n, "BATCH", 4);
    CsClass *other = Busy(n, "DETACHED", 3);
    Decompose();
    for (CsClass *c : {batch, other}) {
        c->response_time = 100.0;
        // Twice as slow as measured, well past the 10 % that brings a priority step.
        cl_rt[CsModelClass(1, CsPositionOf(n->classes, c), 0)] = 200.0;
    }
    // The switch decides whether a batch class takes priority steps: 0 leaves it at 0, 1 moves it
    // up by one. The class of type 3 stays put either way.
    CpVbatchClose = 0;
    CsSystemLoad(nullptr, cur_list, cur_list, 0);
    EXPECT_DOUBLE_EQ(batch->w.priority, 0.0);
    CpVbatchClose = 1;
    CsSystemLoad(nullptr, cur_list, cur_list, 0);
    EXPECT_DOUBLE_EQ(batch->w.priority, 1.0);
    CpVbatchClose = 0;
    // Now twice as fast as measured, in a pass that adjusts loads: the batch class gains system
    // load even with the switch back at 0.
    for (CsClass *c : {batch, other}) cl_rt[CsModelClass(1, CsPositionOf(n->classes, c), 0)] = 50.0;
    CsSystemLoad(nullptr, cur_list, cur_list, 2);
    EXPECT_GT(batch->w.system_load, 0.0);
    EXPECT_DOUBLE_EQ(other->w.system_load, 0.0);
    EXPECT_DOUBLE_EQ(other->w.priority, 0.0);
}

TEST_F(Calibration, DelayCentreTakesPrioritiesWithinRange) {
    CsNode *n = Node("N1", 11);
    const double priorities[] = {40.2, -3.0, 7.5};
    // Priorities are rounded to whole numbers and held between 0 and 32: 40.2 gives 32, -3 gives 0
    // and 7.5 rounds up to 8.
    const int expected[] = {32, 0, 8};
    for (int i = 0; i < 3; ++i) {
        CsClass *c = Busy(n, ("C" + std::to_string(i)).c_str());
        c->w.priority = priorities[i];
        c->w.system_load = 2.0;
        c->w.locks = 3.0;
    }
    // Has to come after the last class is added, since it hands out the model class numbers used
    // below.
    Decompose();
    CsUpdateDelayCenter(nullptr, cur_list);
    const int P = CsCentreSystemLoad();
    // Positions count from 1 while expected counts from 0; the list keeps the classes in the order
    // they were added.
    int j = 1;
    for (CsClass *c = n->classes; c; c = c->Next(), ++j) {
        const int m = CsModelClass(1, j, 0);
        EXPECT_EQ(cl_pri[m], expected[j - 1]);
        EXPECT_DOUBLE_EQ(cl_visits[P][m], 1.0);
        // The load applies per lock: one visit whose service is the load of 2, converted by
        // CsUnnormalizeCpu, times the 3 locks.
        EXPECT_DOUBLE_EQ(cl_services[P][m], CsUnnormalizeCpu(n, c, 2.0) * 3.0);
    }
}

}  // namespace
