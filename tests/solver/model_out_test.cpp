// Result mapping from hand-set solver figures into the records.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cs_model_internal.h"
#include "di_refdb.h"
#include "lib_codes.h"
#include "model_run_fixture.h"

namespace {

using runtest::RunTest;

// These tests check how CsModelOut turns solver figures into records, without running the solver.
// A test builds nodes, classes and devices, calls Decompose, asks CsModelClass for class indexes,
// and writes utilisations, queue lengths and times straight into the cl_ arrays, partly through
// Cell. CsModelOut then reads those shared arrays and fills the classes, nodes, devices and the
// total node, which the expectations inspect. The order matters: indexes are taken after
// Decompose, and the figures must be in place before CsModelOut. Solver throughputs are per
// millisecond and utilisations are fractions, while the records hold rates per second and
// percentages.
class ModelOut : public RunTest {};

// Follows one class mapped whole from its solver cells to the class, its node and the total node,
// beside a class with no arrivals.
TEST_F(ModelOut, WholeClassFiguresAndBreakdown) {
    CsNode *n = Node("N1", 2);
    CsClass *a = Busy(n, "A");
    CsClass *idle = Busy(n, "IDLE");
    // With no arrivals this class gets no figures from the solver, so the leftovers planted in the
    // next two lines must be cleared by the mapping itself.
    idle->arrival_rate = 0.0;
    idle->response_time = 55.0;   // a previous run's
    idle->breakdown[CS_RT_CPU] = 3.0;
    Decompose();
    // A last argument of 0 asks for the class mapped as a whole; a subclass number there asks for
    // that subclass. The assertion on the result guards the array writes that follow.
    const int k = CsModelClass(1, a->number, 0);
    ASSERT_GT(k, 0);
    // Row 0 holds the throughput of the class as a whole; the other rows belong to single service
    // centres.
    cl_tpt[0][k] = 0.002;   // 2 per second
    cl_rt[k] = 400.0;
    const int p = CsCentreProcessor(1);
    // The expectations show how the values after the indexes are used: utilisation 0.3, queue
    // length 0.6, residence 150 and service 100 per visit, and 2 visits. Residence gives 150 x 2 =
    // 300 of processor time, of which (150 - 100) x 2 = 100 is waiting.
    Cell(p, k, 0.3, 0.6, 150.0, 100.0, 2.0);
    cl_tpt[p][k] = 0.004;
    // These are per transaction. At 2 transactions per second, the 4 faults that need I/O give a
    // paging rate of 8, and the remaining 10 - 4 = 6 give 12 soft faults per second.
    a->w.page_faults = 10.0;
    a->w.total_pf_io = 4.0;
    CsModelOut(cur_list);

    EXPECT_DOUBLE_EQ(a->response_time, 400.0);
    EXPECT_DOUBLE_EQ(a->arrival_rate, 2.0);
    EXPECT_DOUBLE_EQ(a->cpu_util, 30.0);
    EXPECT_DOUBLE_EQ(a->rate2, 0.6);
    EXPECT_DOUBLE_EQ(a->breakdown[CS_RT_CPU], 300.0);
    EXPECT_DOUBLE_EQ(a->breakdown[CS_RT_CPU_WAIT], 100.0);
    EXPECT_DOUBLE_EQ(a->stat5, 200.0);   // 400 - the demand 200
    // Interactive: into the node's TOTAL_CLASS and so the node.
    EXPECT_DOUBLE_EQ(n->total_class->arrival_rate, 2.0);
    EXPECT_DOUBLE_EQ(n->total_class->response_time, 400.0);
    EXPECT_DOUBLE_EQ(n->cpu_util, 30.0);
    EXPECT_DOUBLE_EQ(n->arrival_rate, 2.0);
    // Faults per second: 0.004 visits/ms over 2 visits = 2 per second.
    EXPECT_DOUBLE_EQ(n->soft_fault_rate, 12.0);
    EXPECT_DOUBLE_EQ(n->paging_io_rate, 8.0);
    // A class without arrivals keeps nothing of an earlier run.
    EXPECT_DOUBLE_EQ(idle->response_time, 0.0);
    EXPECT_DOUBLE_EQ(idle->breakdown[CS_RT_CPU], 0.0);
    CsClass *t = CsFind(cur_list->total_node_record->classes, "A");
    ASSERT_NE(t, nullptr);
    EXPECT_DOUBLE_EQ(t->cpu_util, 30.0);
    EXPECT_DOUBLE_EQ(cur_list->total_node_record->cpu_util, 30.0);
}

// Two classes share one server and one disk, so the test can tell apart the entries kept per
// class, per node and for the whole list.
TEST_F(ModelOut, ServerEntryQueueLengthsAndDiskShares) {
    CsNode *n = Node("N1", 2);
    CsClass *a = Busy(n, "A");
    CsClass *b = Busy(n, "B");
    DiskOn(n, "D1");
    // DiskOn was given just the node, yet the checks below look up disk and server entries under
    // each class, so this runs once both classes and the disk exist.
    CsEqualizeClasses(n);
    Decompose();
    CsServer *server = CsFind(cur_list->servers, "N1");
    CsDisk *disk = CsFind(cur_list->disks, "D1");
    ASSERT_NE(server, nullptr);
    ASSERT_NE(disk, nullptr);
    const int ka = CsModelClass(1, a->number, 0), kb = CsModelClass(1, b->number, 0);
    cl_tpt[0][ka] = cl_tpt[0][kb] = 0.001;
    // The two server cells differ in utilisation alone, 0.5 against 1.0, so any difference between
    // the class entries below must come from it.
    Cell(CsCentreDiskServer(server->number), ka, 0.5, 1.0, 2.0, 1.0);
    Cell(CsCentreDiskServer(server->number), kb, 1.0, 1.0, 2.0, 1.0);
    Cell(CsCentreDisk(disk->number), ka, 0.2, 0.25, 12.0, 10.0, 3.0);
    Cell(CsCentreDisk(disk->number), kb, 0.1, 0.125, 12.0, 10.0, 1.0);
    CsModelOut(cur_list);

    // Both cells carry a queue length of 1.0, so these entries do not copy it. They fit u / (1 -
    // u): 0.5 gives 1, and full utilisation gives a finite 99 where the plain formula would divide
    // by zero.
    EXPECT_DOUBLE_EQ(CsFind(a->servers, "N1")->stats[1], 1.0);
    EXPECT_DOUBLE_EQ(CsFind(b->servers, "N1")->stats[1], 99.0);
    // The node entry adds its classes, 50 + 100, and is not cut off at 100 percent.
    EXPECT_DOUBLE_EQ(CsFind(n->servers, "N1")->stats[0], 150.0);
    // The disk: the node entry sums its classes; each class's queue length
    // is its throughput times its residence.
    CsNodeDisk *da = CsFind(a->disks, "D1"), *nd = CsFind(n->disks, "D1");
    // One transaction per second with 3 visits makes 3 I/Os per second. The residence is 12 x 3 =
    // 36, and (12 - 10) x 3 = 6 of it is waiting.
    EXPECT_DOUBLE_EQ(da->stats[2], 3.0);
    EXPECT_DOUBLE_EQ(da->stats[3], 36.0);
    EXPECT_DOUBLE_EQ(a->breakdown[CS_RT_DISK], 36.0);
    EXPECT_DOUBLE_EQ(a->breakdown[CS_RT_DISK_WAIT], 6.0);
    EXPECT_DOUBLE_EQ(nd->stats[0], 30.0);
    EXPECT_DOUBLE_EQ(nd->stats[2], 4.0);
    // The list-level disk gets the node entries' sum from the aggregate, the
    // server its visit-weighted mean residence.
    EXPECT_DOUBLE_EQ(disk->stats[0], 30.0);
    EXPECT_DOUBLE_EQ(server->stats[0], 150.0);
    EXPECT_DOUBLE_EQ(server->stats[3], (2.0 * 0.001 + 2.0 * 0.001) * 1000.0 / server->stats[2]);
    // The node's true I/O rate and mean disk utilisation over one disk.
    EXPECT_DOUBLE_EQ(n->node_io_rate, 4.0);
    EXPECT_DOUBLE_EQ(n->io_util, 30.0 / max_clu_disk);
}

// The TOTAL_NODE classes' disk entries are their classes' sums after every
// mapping, the same from one mapping to the next, with no disk set (the
// entries are cleared only by the aggregate) and with a set whose master
// takes its members' figures before the aggregate.
TEST_F(ModelOut, TotalClassDiskEntriesAreTheirClassesSumsAtEveryMapping) {
    for (const bool with_set : {false, true}) {
        SCOPED_TRACE(with_set ? "a disk set" : "no disk set");
        // GoogleTest has already run SetUp once before the body, so each pass discards the current
        // state and builds a fresh one. The final SetUp is paired with the framework's own
        // TearDown.
        TearDown();
        SetUp();
        CsNode *n = Node("N1", 2);
        CsClass *a = Busy(n, "A");
        CsClass *b = Busy(n, "B");
        for (const char *name : {"D1", "D2", "S"}) DiskOn(n, name);
        if (with_set) {
            CsDisk *set = CsFind(cur_list->disks, "S");
            ASSERT_EQ(LibDisksetAdd(set, CsFind(cur_list->disks, "D1")), 1);
            ASSERT_EQ(LibDisksetAdd(set, CsFind(cur_list->disks, "D2")), 1);
        }
        CsEqualizeClasses(n);
        Decompose();
        const int ka = CsModelClass(1, a->number, 0), kb = CsModelClass(1, b->number, 0);
        cl_tpt[0][ka] = cl_tpt[0][kb] = 0.001;
        for (const char *name : {"D1", "D2"}) {
            const int c = CsCentreDisk(CsFind(cur_list->disks, name)->number);
            Cell(c, ka, 0.2, 0.25, 12.0, 10.0, 3.0);
            Cell(c, kb, 0.1, 0.125, 12.0, 10.0, 1.0);
        }
        std::vector<double> first;
        // The second mapping runs on records already filled by the first. Sums added onto
        // uncleared entries would come out doubled here.
        for (int mapping = 0; mapping < 2; ++mapping) {
            CsModelOut(cur_list);
            CsNode *total = cur_list->total_node_record;
            ASSERT_NE(total, nullptr);
            std::vector<double> figures;
            for (CsClass *cls : {a, b}) {
                CsClass *tc = CsFind(total->classes, cls->name);
                ASSERT_NE(tc, nullptr);
                for (CsNodeDisk *e = cls->disks; e; e = e->Next()) {
                    const CsNodeDisk *te = CsFind(tc->disks, e->name);
                    ASSERT_NE(te, nullptr) << e->name;
                    for (int f = 0; f < 5; ++f) {
                        EXPECT_DOUBLE_EQ(te->stats[f], e->stats[f]) << cls->name << " " << e->name << " " << f;
                        figures.push_back(te->stats[f]);
                    }
                }
            }
            if (mapping == 0)
                first = figures;
            else
                EXPECT_EQ(figures, first);
        }
        // Guards against an empty success: the comparisons above would also hold if every figure
        // were zero.
        EXPECT_GT(CsFind(a->disks, "D1")->stats[0], 0.0);
    }
}

// Covers how a net's centres combine into one utilisation, how background traffic is added, and
// which message key each net type raises.
TEST_F(ModelOut, NetworksTakeTheirLoadAndRaiseThresholdMessages) {
    CsNode *n = Node("N1", 2);
    CsClass *a = Busy(n, "A");
    for (int i = 1; i <= 12; ++i) {
        const std::string name = "NET" + std::to_string(i);
        auto *net = static_cast<CsNet *>(
            LibAdd(&cur_list, nullptr, nullptr, nullptr, NET_RECORD, name.c_str(), 0, 0, nullptr));
        net->Net()->net_type = i == 1 ? 7 : i == 2 ? 8 : 4;
        // A threshold of 0 means no limit, so NET12 raises nothing although it is as busy as
        // NET11.
        net->Net()->threshold = i == 12 ? 0.0 : 50.0;
    }
    CsNet *first = CsFind(cur_list->nets, "NET1");
    first->Net()->speed = 100.0;
    first->Net()->traffic = 20.0;
    Decompose();
    const int k = CsModelClass(1, a->number, 0);
    cl_tpt[0][k] = 0.001;
    for (CsNet *net = cur_list->nets; net; net = net->Next()) {
        Cell(CsCentreNetFirst(net->number), k, 0.4, 0.1, 1.0, 1.0);
        Cell(CsCentreNetDelay(net->number), k, 0.9, 0.1, 1.0, 1.0);   // the delay centre never counts
        // NET1 has its first centre busier (0.4 against 0.2) and the other nets their second (0.6
        // against 0.4), so both outcomes of taking the larger one are exercised.
        Cell(CsCentreNetSecond(net->number), k, net == first ? 0.2 : 0.6, 0.1, 1.0, 1.0);
    }
    CsModelOut(cur_list);

    // The larger centre gives 40 percent. Background traffic takes 20 of the speed of 100, and the
    // modelled load is scaled to the 80 left: 20 + 40 x 100 / 80 = 70.
    EXPECT_DOUBLE_EQ(first->stats[0], 70.0);
    // The queue length adds all three centres, 3 x 0.1, including the delay centre that is left
    // out of the utilisation. The sum is not exact in binary, hence the tolerance.
    EXPECT_NEAR(first->stats[1], 0.3, 1e-12);
    EXPECT_DOUBLE_EQ(CsFind(cur_list->nets, "NET5")->stats[0], 60.0);
    std::vector<std::string> keys;
    for (const mtest::Message &m : mtest::Messages())
        if (m.key.find("EXCEED") != std::string::npos) keys.push_back(m.key);
    // Eleven nets over their thresholds (the twelfth has none): ten
    // messages, then one for the rest.
    ASSERT_EQ(keys.size(), 11u);
    EXPECT_EQ(keys[0], "RING_EXCEED_THRES");
    EXPECT_EQ(keys[1], "LINK_EXCEED_THRES");
    EXPECT_EQ(keys[2], "BUS_EXCEED_THRES");
    EXPECT_EQ(keys[10], "MBUS_EXCEED_THRES");
    // Twelve nets with three centres each, at a residence of 1, make 36; the delay centres do
    // count towards response time.
    EXPECT_DOUBLE_EQ(a->breakdown[CS_RT_NET], 36.0);
}

// With all nets of one type, the cap on messages can be counted by key: ten single messages, then
// one that stands for both remaining nets.
TEST_F(ModelOut, TwelveNetsOverThresholdGiveTenMessagesAndOneMore) {
    CsNode *n = Node("N1", 2);
    CsClass *a = Busy(n, "A");
    for (int i = 1; i <= 12; ++i) {
        const std::string name = "LAN" + std::to_string(i);
        auto *net = static_cast<CsNet *>(
            LibAdd(&cur_list, nullptr, nullptr, nullptr, NET_RECORD, name.c_str(), 0, 0, nullptr));
        net->Net()->net_type = 4;
        net->Net()->threshold = 10.0;
        net->Net()->speed = 10.0;
        net->Net()->traffic = 5.0;
    }
    Decompose();
    const int k = CsModelClass(1, a->number, 0);
    for (CsNet *net = cur_list->nets; net; net = net->Next()) Cell(CsCentreNetFirst(net->number), k, 0.1, 0, 0, 0);
    CsModelOut(cur_list);
    int bus = 0, more = 0;
    for (const mtest::Message &m : mtest::Messages()) {
        bus += m.key == "BUS_EXCEED_THRES";
        more += m.key == "MBUS_EXCEED_THRES";
    }
    EXPECT_EQ(bus, 10);
    EXPECT_EQ(more, 1);
    // All twelve take their background load: 50 + 10 x 10 / 5.
    for (CsNet *net = cur_list->nets; net; net = net->Next()) EXPECT_DOUBLE_EQ(net->stats[0], 70.0);
}

// Each subclass has its own solver index here, and the class's figures have to be put together
// from its subclasses.
TEST_F(ModelOut, ClassMappedBySubclass) {
    CsNode *n = Node("N1", 2);
    LibAdd(&cur_list, nullptr, nullptr, nullptr, SUBCLASSDEF_RECORD, "S1", 0, 0, nullptr);
    LibAdd(&cur_list, nullptr, nullptr, nullptr, SUBCLASSDEF_RECORD, "S2", 0, 0, nullptr);
    CsClass *a = Busy(n, "A");
    for (const char *s : {"S1", "S2"}) {
        // LibAdd takes the head of the list to extend as a pointer to a base record pointer, so
        // the class's typed head is passed by address through a cast.
        auto **subs = reinterpret_cast<LibStorageRecord **>(&a->subclasses);
        LibAdd(&cur_list, nullptr, nullptr, subs, SUBCLASS_RECORD, s, 0, 0, nullptr);
    }
    CsSubclass *s1 = CsFind(a->subclasses, "S1"), *s2 = CsFind(a->subclasses, "S2");
    ASSERT_NE(s2, nullptr);
    // The 60 to 40 split differs on purpose from the 3 to 1 solver throughputs below. Weighting by
    // transactions would give a mean response time of 260, weighting by throughput gives 200.
    s1->w.transactions = 60.0;
    s2->w.transactions = 40.0;
    s1->arrival_rate = 0.6;
    s2->arrival_rate = 0.4;
    Decompose();
    const int k1 = CsModelClass(1, a->number, s1->number), k2 = CsModelClass(1, a->number, s2->number);
    ASSERT_GT(k1, 0);
    ASSERT_GT(k2, 0);
    cl_tpt[0][k1] = 0.003;
    cl_tpt[0][k2] = 0.001;
    cl_rt[k1] = 100.0;
    cl_rt[k2] = 500.0;
    Cell(CsCentreProcessor(1), k1, 0.3, 0.3, 50.0, 40.0, 2.0);
    Cell(CsCentreProcessor(1), k2, 0.1, 0.5, 50.0, 40.0, 2.0);
    CsModelOut(cur_list);

    EXPECT_DOUBLE_EQ(s1->arrival_rate, 3.0);
    EXPECT_DOUBLE_EQ(a->arrival_rate, 4.0);
    // The class's response time is its subclasses' throughput-weighted mean.
    EXPECT_DOUBLE_EQ(a->response_time, (100.0 * 3 + 500.0 * 1) / 4);
    EXPECT_DOUBLE_EQ(a->cpu_util, 40.0);
    // Both cells hold a residence of 50 over 2 visits. The subclass's processor figure is the 50
    // of one visit, while its wait covers both visits, (50 - 40) x 2 = 20; the class's processor
    // figure is 100.
    EXPECT_DOUBLE_EQ(s1->breakdown[CS_RT_CPU], 50.0);
    EXPECT_DOUBLE_EQ(s1->breakdown[CS_RT_CPU_WAIT], 20.0);
    EXPECT_DOUBLE_EQ(a->breakdown[CS_RT_CPU], 100.0);
    CsSubclass *t1 = CsFind(CsFind(cur_list->total_node_record->classes, "A")->subclasses, "S1");
    ASSERT_NE(t1, nullptr);
    EXPECT_DOUBLE_EQ(t1->arrival_rate, 3.0);
    EXPECT_DOUBLE_EQ(n->arrival_rate, 4.0);
}

// A cut-through switch shows no utilisation of classes mapped whole, but
// does of classes mapped per subclass; a Pc_Client class counts in its
// node's interactive throughput only when mapped whole.
TEST_F(ModelOut, CutThroughSwitchAndPcClients) {
    // The device table has to be loaded first, because the switch's model name is looked up
    // further down and its cut-through property is then asserted.
    ASSERT_EQ(CsReadDevData("brs", &dec_brs_device, &no_dec_brs), 1);
    CsNode *n = Node("N1", 2);
    LibAdd(&cur_list, nullptr, nullptr, nullptr, SUBCLASSDEF_RECORD, "S1", 0, 0, nullptr);
    CsClass *whole = Busy(n, "WHOLE", 17);
    CsClass *split = Busy(n, "SPLIT", 17);
    for (CsClass *c : {whole, split})
        LibAdd(&cur_list, nullptr, nullptr, reinterpret_cast<LibStorageRecord **>(&c->subclasses), SUBCLASS_RECORD,
               "S1", 0, 0, nullptr);
    CsSubclass *s1 = CsFind(split->subclasses, "S1");
    // Both classes own an S1, but only this one gets transactions and arrivals, and it is the one
    // mapped per subclass; the other is mapped whole.
    s1->w.transactions = 100.0;
    s1->arrival_rate = 1.0;
    auto *sw = static_cast<CsBrouter *>(
        LibAdd(&cur_list, nullptr, nullptr, nullptr, BROUTER_RECORD, "SW", 0, 0, nullptr));
    sw->Brouter()->brouter_model = LibMapBridgeRouterSwitch(0, nullptr, "C6509");
    ASSERT_EQ(LibGetBrsCutThru(sw->Brouter()->brouter_model), 1);
    Decompose();
    // The literal numbers rely on creation order: WHOLE is class 1 and SPLIT is class 2 of node 1.
    // The assertions fail if either is mapped the other way.
    const int kw = CsModelClass(1, 1, 0), ks = CsModelClass(1, 2, 1);
    ASSERT_GT(kw, 0);
    ASSERT_GT(ks, 0);
    cl_tpt[0][kw] = cl_tpt[0][ks] = 0.001;
    Cell(CsCentreBrouter(1), kw, 0.2, 0.1, 1.0, 1.0);
    Cell(CsCentreBrouter(1), ks, 0.3, 0.1, 1.0, 1.0);
    CsModelOut(cur_list);
    // Just the 30 percent of the split class shows; the whole class's 20 is left out. Queue length
    // and network time still include both classes.
    EXPECT_DOUBLE_EQ(sw->stats[0], 30.0);
    EXPECT_DOUBLE_EQ(sw->stats[1], 0.2);
    EXPECT_DOUBLE_EQ(whole->breakdown[CS_RT_NET], 1.0);
    EXPECT_DOUBLE_EQ(s1->breakdown[CS_RT_NET], 1.0);
    // The node counts 1 per second from the whole class and not 2, although the split class keeps
    // its own rate of 1.
    EXPECT_DOUBLE_EQ(n->arrival_rate, 1.0);
    EXPECT_DOUBLE_EQ(split->arrival_rate, 1.0);
}

}  // namespace
