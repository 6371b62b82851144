// From a scenario list to the queueing network: the packet and frame
// models, the device submodels, disk service times and disk sets, the
// memory submodel, routes through bridges/routers, and the model input on
// small hand-built scenarios.
#include <cmath>
#include <string>
#include <vector>

#include "../model/model_fixture.h"
#include "cs_model_input.h"
#include "lib_codes.h"

namespace {

// --- Packet and frame models ------------------------------------------------

TEST(PacketModels, WorkedValues) {
    // TCP/IP, 3.0 kilobytes on an Ethernet: 3 request packets of mean
    // ((1.498 + 0.04) x 2 + L) / 3 and as many replies of 0.02.
    EXPECT_DOUBLE_EQ(getNetVzt(3.0, 1.0, 4, 0.0, 0.0, LIB_NET_ETHERNET), 3.0);
    EXPECT_NEAR(getAvePktSize(3.0, 1.0, 4, 0.0, 0.0, LIB_NET_ETHERNET), 1.0674, 1e-4);
    EXPECT_DOUBLE_EQ(getrNetVzt(3.0, 1.0, 4, 0.0, 0.0, LIB_NET_ETHERNET), 3.0);
    EXPECT_DOUBLE_EQ(getrAvePktSize(3.0, 1.0, 4, 0.0, 0.0, LIB_NET_ETHERNET), 0.02);
    // UDP/IP and LAT send no replies.
    EXPECT_EQ(getrNetVzt(3.0, 1.0, 5, 0.0, 0.0, LIB_NET_ETHERNET), 0.0);
    EXPECT_EQ(getrNetVzt(3.0, 1.0, 6, 0.0, 0.0, LIB_NET_ETHERNET), 0.0);
    // SCS, 8 blocks on an Ethernet: 4 data packets, 6 per message.
    EXPECT_DOUBLE_EQ(getNetVzt(4.096, 1.0, 1, 0.0, 1.0, LIB_NET_ETHERNET), 6.0);
    EXPECT_NEAR(getAvePktSize(4.096, 1.0, 1, 0.0, 1.0, LIB_NET_ETHERNET), (4.096 + 0.26 + 0.174) / 6.0, 1e-12);
    // SCS, 20 blocks on a CI: 20 data packets, 26 per message; the size adds
    // 0.06 x 5, counted from 26.
    EXPECT_DOUBLE_EQ(getNetVzt(20 * 0.512, 1.0, 1, 0.0, 1.0, LIB_NET_CI), 26.0);
    EXPECT_NEAR(getAvePktSize(20 * 0.512, 1.0, 1, 0.0, 1.0, LIB_NET_CI),
                (10.24 + 0.065 * 20 + 0.174 + 0.3) / 26.0, 1e-12);
    // SCS on an FDDI: the payload is below 4.9, 2.5 blocks a packet.
    EXPECT_DOUBLE_EQ(getNetVzt(4.096, 1.0, 1, 2.0, 1.0, LIB_NET_FDDI), 6.0 + 2.0);
    // OTHER on a point-to-point net: one packet carries the message.
    EXPECT_DOUBLE_EQ(getNetVzt(7.0, 2.0, 0, 0.0, 0.0, LIB_NET_POINT), 2.0);
    EXPECT_DOUBLE_EQ(getAvePktSize(7.0, 2.0, 0, 0.0, 0.0, LIB_NET_POINT), 7.0);
    // Nothing to send, nothing counted.
    EXPECT_EQ(getAvePktSize(0.0, 1.0, 4, 0.0, 0.0, LIB_NET_ETHERNET), 0.0);
    EXPECT_EQ(getNetVzt(0.0, 1.0, 0, 0.0, 0.0, LIB_NET_POINT), 0.0);
}

TEST(PacketModels, EthernetFrames) {
    double frames = 0.0, mean = 0.0;
    CsSplitFrames(1.0, 3.0, 1.498, &frames, &mean);
    EXPECT_DOUBLE_EQ(frames, 3.0);
    EXPECT_NEAR(mean, 1.0, 1e-12);
    CsSplitFrames(2.0, 1.0, 1.498, &frames, &mean);
    EXPECT_DOUBLE_EQ(frames, 2.0);
    EXPECT_DOUBLE_EQ(mean, 1.0);
}

TEST(DiskService, FromRateAndQueue) {
    EXPECT_DOUBLE_EQ(CsComputeDiskServ(50.0, 1.0), 10.0);
    EXPECT_EQ(CsComputeDiskServ(0.0, 1.0), 0.0);
    EXPECT_EQ(CsComputeDiskServ(50.0, 0.0), 0.0);
}

// --- Scenarios ----------------------------------------------------------------

class InputTest : public mtest::ModelTest {
  protected:
    void SetUp() override {
        ModelTest::SetUp();
        CsSolverReset();
        CsRegisterSolverCalls();
    }
    void TearDown() override {
        CsSolverReset();
        ModelTest::TearDown();
    }

    CsDisk *ListDisk(const char *name) { return CsFind(cur_list->disks, name); }

    // A class of the node with a workload of its own kind.
    CsClass *Workload(CsNode *node, const char *name, int workload_type, int model_type, double trans) {
        CsClassDef *def = CsFind(cur_list->class_defs, name);
        if (!def) def = ClassDef(name);
        def->class_type = workload_type;
        def->model_type = model_type;
        CsClass *cls = ClassOn(node, name);
        cls->w.transactions = trans;
        return cls;
    }

    CsNet *Net(const char *name) { return CsFind(cur_list->nets, name); }
};

TEST_F(InputTest, DiskTypeFiftyEightIsFixed) {
    CsNode *node = Node("alpha", 11);
    DiskOn(node, "d1");
    CsDisk *disk = ListDisk("d1");
    ASSERT_NE(disk, nullptr);
    disk->Disk()->disk_type = 58;
    disk->Disk()->io.seek_time = 30.0;
    disk->Disk()->io.io_visits = 10.0;
    disk->Disk()->io.io_size = 16.0;
    EXPECT_DOUBLE_EQ(CsGetDiskServ(disk, cur_list->disks), 0.00001);
    // An entry answers with its disk's description.
    EXPECT_DOUBLE_EQ(CsGetDiskServ(CsFind(node->disks, "d1"), cur_list->disks), 0.00001);
}

TEST_F(InputTest, InternalizedTimeComesBack) {
    CsNode *node = Node("alpha", 11);
    DiskOn(node, "d1");
    CsDisk *disk = ListDisk("d1");
    disk->Disk()->disk_type = -1;   // not in the database: no divisor, latency or rate
    disk->Disk()->io.io_visits = 4.0;
    disk->Disk()->io.io_size = 16.0;
    for (double t : {0.5, 7.0, 25.0}) {
        CsInternalizeDiskServ(t, disk);
        EXPECT_NEAR(CsGetDiskServ(disk, cur_list->disks), t, 1e-9) << t;
    }
    CsInternalizeDiskServ(500.0, disk);
    EXPECT_DOUBLE_EQ(disk->Disk()->io.seek_time, 84.0);
}

// A mirror of two members, READ 0.7, measured at 100 I/O per second.
TEST_F(InputTest, MirrorSpreadsAndSumsBack) {
    CsNode *node = Node("alpha", 11);
    for (const char *name : {"m", "a", "b"}) DiskOn(node, name);
    CsDisk *master = ListDisk("m");
    ASSERT_EQ(LibDisksetAdd(master, ListDisk("a")), 1);
    ASSERT_EQ(LibDisksetAdd(master, ListDisk("b")), 1);
    master->Disk()->diskset_type = 1;
    CsIoBlock &io = master->Disk()->io;
    io.io_visits = 8.0;
    io.pf_visits = 2.0;
    io.io_size = 16.0;
    io.pf_io_size = 8.0;
    io.read_fraction = 0.7;
    io.io_rate = 100.0;
    master->stats[1] = 2.0;
    CsSpreadDiskSetLoad(master);
    for (const char *name : {"a", "b"}) {
        const CsDisk *member = ListDisk(name);
        EXPECT_NEAR(member->Disk()->io.io_rate, 65.0, 1e-9) << name;
        EXPECT_NEAR(member->Disk()->io.io_visits, 8.0 * 0.65, 1e-9);
        EXPECT_NEAR(member->Disk()->io.pf_visits, 1.0, 1e-9);
        EXPECT_NEAR(member->stats[1], 1.3, 1e-9);
    }
    io.io_rate = 0.0;
    CsAddMemberTpt(master, cur_list->disks, 1);
    EXPECT_NEAR(master->Disk()->io.io_rate, 100.0, 1e-9);
    CsAddMemberQlen(master, cur_list->disks, 1);
    EXPECT_NEAR(master->stats[1], 2.6, 1e-9);
}

// A set whose members are sets, one of which names the first: every walk
// ends.
TEST_F(InputTest, SetsOfSetsEndOnACycle) {
    CsNode *node = Node("alpha", 11);
    for (const char *name : {"top", "s1", "s2", "x"}) DiskOn(node, name);
    CsDisk *top = ListDisk("top");
    CsDisk *s1 = ListDisk("s1");
    LibDisksetAdd(top, s1);
    LibDisksetAdd(s1, ListDisk("x"));
    LibDisksetAdd(s1, top);   // a cycle the records allow
    top->Disk()->diskset_type = 0;
    top->Disk()->io.io_visits = 4.0;
    top->Disk()->io.io_rate = 10.0;
    CsSpreadDiskSetLoad(top);
    EXPECT_GT(ListDisk("x")->Disk()->io.io_visits, 0.0);
    CsAddMemberTpt(top, cur_list->disks, 1);
    CsAddMemberUtil(top, cur_list->disks, 1);
    CsCalcDiskServVzt(cur_list);
    EXPECT_GE(CsGetSeekFromMember(top), 0.0);
}

TEST_F(InputTest, OutOfTableSetTypesGiveSerialWeightOne) {
    CsNode *node = Node("alpha", 11);
    for (const char *name : {"set", "a", "b"}) DiskOn(node, name);
    CsDisk *set = ListDisk("set");
    ASSERT_EQ(LibDisksetAdd(set, ListDisk("a")), 1);
    ASSERT_EQ(LibDisksetAdd(set, ListDisk("b")), 1);
    set->Disk()->diskset_type = -1;
    CsNodeDisk *entry = CsFind(node->disks, "set");
    entry->Io()->io_visits = 6.0;
    entry->Io()->read_fraction = 0.5;
    CsCalcDiskServVzt(cur_list);
    for (const char *name : {"a", "b"}) {
        const CsNodeDisk *member = CsFind(node->disks, name);
        ASSERT_NE(member, nullptr);
        EXPECT_DOUBLE_EQ(member->Io()->serial, 1.0) << name;
        EXPECT_DOUBLE_EQ(member->Io()->io_visits, 6.0) << name;
    }
}

// --- Memory -----------------------------------------------------------------

TEST_F(InputTest, MemoryFitReproducesTheMeasuredFaults) {
    CsNode *node = Node("alpha", 11);
    node->total_memory = 100000.0;
    node->sys_ws = 10000.0;
    node->free_pages = 20000.0;
    node->buffer_cache_size = 10000.0;
    node->read_hit_ratio = 0.9;
    struct Figures {
        const char *name;
        double mpl, ws, faults, disk_faults;
    };
    const Figures figures[] = {{"a", 10.0, 2000.0, 500.0, 50.0}, {"b", 5.0, 4000.0, 80.0, 80.0}};
    double mpl = 0.0, ws = 0.0;
    for (const Figures &f : figures) {
        CsClass *cls = Workload(node, f.name, 4, 16, 10.0);
        cls->w.mpl = f.mpl;
        cls->w.working_set = f.ws;
        cls->w.page_faults = f.faults;
        cls->w.total_pf_io = f.disk_faults;
        mpl += f.mpl;
        ws += f.mpl * f.ws;
    }
    node->total_class->w.mpl = mpl;
    node->total_class->w.working_set = ws;
    CsGetMemoryCoeff(node);
    EXPECT_GT(node->gwso, 0.0);
    EXPECT_TRUE(std::isfinite(node->classes->w.mem_v));
    CsModelMemory(cur_list);
    for (const Figures &f : figures) {
        const CsClass *cls = CsFind(node->classes, f.name);
        EXPECT_NEAR(cls->w.page_faults, f.faults, 1e-9 * f.faults) << f.name;
        EXPECT_NEAR(cls->w.total_pf_io, f.disk_faults, 1e-9 * f.faults) << f.name;
    }
}

TEST(MemoryPieces, BoundariesTakeTheUpperPiece) {
    CsWorkload w{};
    w.mem_b = 1.0;
    w.mem_c = 0.5;
    w.mem_d = 0.25;
    EXPECT_DOUBLE_EQ(CsDiskFaultFraction(w, 30.0), 0.5 * std::exp(-0.3));
    EXPECT_DOUBLE_EQ(CsDiskFaultFraction(w, 300.0), 0.25);
    EXPECT_DOUBLE_EQ(CsDiskFaultFraction(w, 10.0), 1.0 / 1000.0);
    EXPECT_DOUBLE_EQ(CsDiskFaultFraction(w, 0.0), 1.0);
    w.mem_b = 1e9;
    EXPECT_DOUBLE_EQ(CsDiskFaultFraction(w, 10.0), 1.0);
}

TEST_F(InputTest, FullBufferCacheHitStaysFinite) {
    CsNode *node = Node("alpha", 11);
    node->total_memory = 1000.0;
    node->buffer_cache_size = 100.0;
    node->read_hit_ratio = 1.0;
    Workload(node, "a", 4, 16, 1.0)->w.mpl = 1.0;
    CsGetMemoryCoeff(node);
    EXPECT_TRUE(std::isfinite(node->classes->w.mem_v));
    EXPECT_GT(node->classes->w.mem_v, 0.0);
}

// --- Routes ---------------------------------------------------------------------

// Nodes on nets X and Z, joined by bridge/router 1 (X-Y) and 2 (Y-Z).
class RouteTest : public InputTest {
  protected:
    void SetUp() override {
        InputTest::SetUp();
        a_ = Node("nodea", 11);
        b_ = Node("nodeb", 11);
        ASSERT_EQ(LibAddAdapter(a_, "ea", nullptr, "X", LIB_NET_ETHERNET), 1);
        ASSERT_EQ(LibAddAdapter(b_, "eb", nullptr, "Z", LIB_NET_ETHERNET), 1);
        CsNode *c = Node("nodec", 11);
        ASSERT_EQ(LibAddAdapter(c, "ec", nullptr, "Y", LIB_NET_ETHERNET), 1);
        for (const char *name : {"br1", "br2"}) LibAdd(&cur_list, nullptr, nullptr, nullptr, BROUTER_RECORD, name, 0, 8, nullptr);
        int status = 0;
        ConnectBrouterNet(CsFind(cur_list->brouters, "br1"), Net("X"), &status);
        ConnectBrouterNet(CsFind(cur_list->brouters, "br1"), Net("Y"), &status);
        ConnectBrouterNet(CsFind(cur_list->brouters, "br2"), Net("Y"), &status);
        ConnectBrouterNet(CsFind(cur_list->brouters, "br2"), Net("Z"), &status);
    }
    CsNode *a_ = nullptr;
    CsNode *b_ = nullptr;
};

std::vector<std::string> PathOf(const CsNetRoute *route) {
    std::vector<std::string> names;
    for (const SpnCell *c = route->connections; c; c = c->next) names.push_back(c->peer->name);
    return names;
}

TEST_F(RouteTest, ThroughTwoBridges) {
    nclass = 0;
    CsModelDecompose(cur_list);
    matrix.assign(static_cast<std::size_t>(max_brouters) + 1, std::vector<int>(static_cast<std::size_t>(max_brouters) + 1, 0));
    ASSERT_EQ(CsBuildBrouterMatrix(cur_list), 1);
    ASSERT_EQ(CsBuildBrouterRoute(cur_list, b_, a_), 1);
    const CsAdapter *adapter = CsFind(cur_list->adapters, "ea");
    ASSERT_NE(adapter->routes, nullptr);
    const auto *route = static_cast<const CsNetRoute *>(adapter->routes);
    EXPECT_STREQ(route->name, "nodeb");
    EXPECT_EQ(route->number, 2);
    EXPECT_EQ(PathOf(route), (std::vector<std::string>{"X", "br1", "Y", "br2", "Z", "eb"}));
    // Nothing was built the other way.
    EXPECT_EQ(CsFind(cur_list->adapters, "eb")->routes, nullptr);
}

TEST_F(RouteTest, ACommonLanRoutesBothWays) {
    CsNode *d = Node("noded", 11);
    ASSERT_EQ(LibAddAdapter(d, "ed", nullptr, "X", LIB_NET_ETHERNET), 1);
    CsModelDecompose(cur_list);
    CsModelNetwork(cur_list, a_, d, 0, 4, 1.0, 3.0, 1.0, 0.0, 0.0, cl_services, cl_visits, cl_serial, 0.0);
    const auto *there = static_cast<const CsNetRoute *>(CsFind(cur_list->adapters, "ea")->routes);
    const auto *back = static_cast<const CsNetRoute *>(CsFind(cur_list->adapters, "ed")->routes);
    ASSERT_NE(there, nullptr);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(there->number, 1);
    EXPECT_EQ(PathOf(there), (std::vector<std::string>{"X", "ed"}));
    EXPECT_EQ(PathOf(back), (std::vector<std::string>{"X", "ea"}));
    // A changed network drops them.
    network_change = 1;
    CsModelIn(cur_list);
    EXPECT_EQ(CsFind(cur_list->adapters, "ea")->routes, nullptr);
    EXPECT_EQ(network_change, 0);
}

// --- Model input -------------------------------------------------------------------

TEST_F(InputTest, ClassInput) {
    CsNode *node = Node("alpha", 11);
    node->ncpu = 0;
    node->elapsed_time = 1000.0;
    struct Case {
        const char *name;
        double priority;
        int pri;
    };
    const Case cases[] = {{"p1", 40.2, 32}, {"p2", -3.0, 0}, {"p3", 7.5, 8}};
    for (const Case &c : cases) {
        CsClass *cls = Workload(node, c.name, 4, 16, 10.0);
        cls->w.priority = c.priority;
        cls->w.cpu_time = 100.0;
    }
    CsClass *half = Workload(node, "half", 1, 0, 4.0);
    half->w.mpl = 0.5;
    half->w.think_time = 50.0;
    half->response_time = 100.0;
    ASSERT_EQ(CsModelDecompose(cur_list), 1);
    ASSERT_EQ(CsModelIn(cur_list), 1);
    EXPECT_EQ(center_type[CsCentreProcessor(1)], CS_LI);
    EXPECT_EQ(nproc[CsCentreProcessor(1)], 1);
    EXPECT_EQ(qdisc[CsCentreProcessor(1)], CS_PRIORITY);
    for (int j = 1; j <= 3; ++j) {
        const int m = cl_index(1, j, 0);
        EXPECT_EQ(cl_pri[m], cases[j - 1].pri) << cases[j - 1].name;
        EXPECT_EQ(cl_type[m], CS_OPEN);
        EXPECT_DOUBLE_EQ(cl_arr_rate[m], 10.0 / 1000.0);
        EXPECT_DOUBLE_EQ(cl_visits[CsCentreProcessor(1)][m], 5.0);
        EXPECT_DOUBLE_EQ(cl_services[CsCentreProcessor(1)][m], 20.0);
    }
    const int m = cl_index(1, 4, 0);
    EXPECT_EQ(cl_type[m], CS_CLOSED);
    EXPECT_DOUBLE_EQ(cl_mpl[m], 1.0);
    EXPECT_DOUBLE_EQ(cl_services[1][m], (1000.0 - 100.0 * 4.0) / 4.0);
}

TEST_F(InputTest, DiskCentreKinds) {
    CsNode *node = Node("alpha", 11);
    for (const char *name : {"DGA1", "DGA2", "plain", "a"}) DiskOn(node, name);
    std::snprintf(ListDisk("plain")->Disk()->vendor, CS_TEXT_ROOM, "%s", "EMC Symmetrix");
    ASSERT_EQ(LibDisksetAdd(ListDisk("DGA2"), ListDisk("a")), 1);
    ListDisk("DGA2")->Disk()->diskset_type = 3;
    CsModelDecompose(cur_list);
    CsModelIn(cur_list);
    auto centre = [&](const char *name) { return CsCentreDisk(CsPositionOf(cur_list->disks, ListDisk(name))); };
    EXPECT_EQ(center_type[centre("DGA1")], CS_MS);
    EXPECT_EQ(nproc[centre("DGA1")], 16);
    EXPECT_EQ(center_type[centre("DGA2")], CS_LI);
    EXPECT_EQ(nproc[centre("DGA2")], 1);
    EXPECT_EQ(center_type[centre("plain")], CS_MS);
    EXPECT_EQ(nproc[centre("plain")], 16);
    EXPECT_EQ(center_type[centre("a")], CS_LI);
}

TEST_F(InputTest, MoreThan127NodesAreModelledWhole) {
    CsClassDef *def = ClassDef("work");
    def->class_type = 4;
    def->model_type = 16;
    for (int i = 1; i <= 130; ++i) {
        const std::string name = "n" + std::to_string(i);
        CsNode *node = Node(name.c_str(), 11);
        node->elapsed_time = 1000.0;
        ClassOn(node, "work")->w.transactions = 1.0;
    }
    ASSERT_EQ(nhosts, 130);
    CsModelDecompose(cur_list);
    EXPECT_EQ(nmodelclass, 130);
    EXPECT_EQ(cl_index(130, 1, 0), 130);
    CsModelIn(cur_list);
    EXPECT_DOUBLE_EQ(cl_arr_rate[130], 0.001);
}

}  // namespace
