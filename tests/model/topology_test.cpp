// Nets, adapters, bus attachment, bridges/routers, disks, disk servers, disk
// sets, nodes and classes.
#include <string>

#include "di_refdb.h"
#include "lib_codes.h"
#include "model_fixture.h"

namespace {

using mtest::ModelTest;

// Adds a bridge or router to the current list, or returns the one already there under that name.
CsBrouter *Brouter(const std::string &name) {
    return static_cast<CsBrouter *>(
        LibAdd(&cur_list, nullptr, nullptr, nullptr, BROUTER_RECORD, name.c_str(), 0, 0, nullptr));
}

// Adds or finds a net and sets its type afterwards, since LibAdd is not told the type. A net
// already in the list would have its type overwritten.
CsNet *Net(const char *name, int type) {
    auto *net = static_cast<CsNet *>(LibAdd(&cur_list, nullptr, nullptr, nullptr, NET_RECORD, name, 0, 0, nullptr));
    net->Net()->net_type = type;
    return net;
}

// The limit depends on how many other routers share a net with this one, not on its own few nets.
// 199 others on m1 still let "main" take n1, while 200 do not.
TEST_F(ModelTest, BrouterConnectionLimit) {
    CsBrouter *b = Brouter("main");
    CsNet *shared = Net("m1", LIB_NET_ETHERNET);
    CsNet *wanted = Net("n1", LIB_NET_ETHERNET);
    int status = 0;
    ASSERT_EQ(ConnectBrouterNet(b, shared, &status), 1);
    // A repeated connection is refused with status 3 and must not add a second cell.
    EXPECT_EQ(ConnectBrouterNet(b, shared, &status), 0);
    EXPECT_EQ(status, 3);
    // Adds s0 to s198, which with "main" makes 200 routers on m1.
    for (int i = 0; i < 199; ++i) ASSERT_EQ(ConnectBrouterNet(Brouter("s" + std::to_string(i)), shared, &status), 1);

    status = 0;
    EXPECT_EQ(ConnectBrouterNet(b, wanted, &status), 1);   // 199 shared nets: accepted
    EXPECT_EQ(status, 0);
    EXPECT_EQ(b->Brouter()->brouter_net_count, 2);
    ASSERT_NE(b->Brouter()->brouter_net_cells, nullptr);
    // The router's own cells hold net numbers in the order of connection, so the second cell is
    // n1.
    EXPECT_EQ(b->Brouter()->brouter_net_cells->next->number, wanted->number);

    // Taking n1 off again lets the same request be repeated once s199 has joined m1, so the one
    // thing that differs is the number of routers there.
    ASSERT_EQ(DisConnectBrouterNet(b, wanted, &status), 1);
    EXPECT_EQ(b->Brouter()->brouter_net_count, 1);
    EXPECT_EQ(DisConnectBrouterNet(b, wanted, &status), 0);
    ASSERT_EQ(ConnectBrouterNet(Brouter("s199"), shared, &status), 1);
    EXPECT_EQ(ConnectBrouterNet(b, wanted, &status), 0);   // the 200th: refused
    EXPECT_EQ(status, 4);

    CsBrouter stranger{};
    char name[] = "nowhere";
    // This router exists on the stack and not in the model list, which gives status 2. The name
    // sits in an array because the field is a writable char pointer.
    stranger.name = name;
    EXPECT_EQ(ConnectBrouterNet(&stranger, wanted, &status), 0);
    EXPECT_EQ(status, 2);

    EXPECT_EQ(LibDeleteBridge("main"), 1);
    // "main" was the first to connect to m1, so its cell headed the net's list. With it gone, s0
    // must come first.
    EXPECT_EQ(shared->connections->peer, CsFind(cur_list->brouters, "s0"));
    // 201 routers were made, "main" and s0 to s199, and one was deleted.
    EXPECT_EQ(max_brouters, 200);
    EXPECT_EQ(LibDeleteBus(nullptr, "m1"), 1);
    // Deleting the net must also remove the cells on the routers' side, or they would point at a
    // freed record.
    for (CsBrouter *s = cur_list->brouters; s; s = s->Next()) EXPECT_EQ(s->connections, nullptr);
}

// Adds the device tables to the model fixture. The tests built on it look up adapter models by
// name or need a default model for a node, and both come from those tables.
class TopologyTest : public ModelTest {
  protected:
    void SetUp() override {
        ModelTest::SetUp();
        // The tables are read after the base class has reset the model and set the message router,
        // so messages from reading are captured too.
        ASSERT_EQ(CsReadDB(), 1);
    }
    void TearDown() override {
        // Undoes the steps of SetUp in reverse order, with the tables going before the model and
        // the message router.
        LibResetDeviceTables();
        ModelTest::TearDown();
    }
};

// Follows three CI adapters on one node: one of the default model, one named, and one with an
// unknown model that is corrected later.
TEST_F(TopologyTest, AdaptersAttachNodesToNets) {
    CsNode *a = Node("alpha", 1);
    a->cpu_model = 1;   // VAX6000-510: default CI adapter CIXCD
    ASSERT_EQ(LibAddAdapter(a, "pa0", nullptr, "ci0", LIB_NET_CI), 1);
    ASSERT_EQ(LibAddAdapter(a, "pb0", "cibca", "ci0", LIB_NET_CI), 1);
    EXPECT_EQ(LibCount(a->nets), 1);   // one attachment for both
    EXPECT_EQ(a->adapter_counts[CS_BUS_CI], 2);
    CsAdapter *pa = CsFind(cur_list->adapters, "pa0");
    CsAdapter *pb = CsFind(cur_list->adapters, "pb0");
    // The 64-byte buffer is a temporary that lives until the whole comparison is done, which is
    // long enough for the decoded text.
    EXPECT_STREQ(LibDecodeAdapterType(pa->Adapter()->adapter_type, LIB_NET_CI, std::string(64, '\0').data()),
                 "CIXCD");
    EXPECT_EQ(pb->Adapter()->adapter_type, 1);
    EXPECT_EQ(pa->attach, CsFind(cur_list->nets, "ci0"));
    EXPECT_EQ(CsFind(cur_list->nets, "ci0")->Net()->net_type, LIB_NET_CI);

    // An unknown model does not stop the adapter from being added; it is stored with type -1.
    ASSERT_EQ(LibAddAdapter(a, "pc0", "NO-SUCH-MODEL", "ci0", LIB_NET_CI), 1);
    EXPECT_EQ(CsFind(cur_list->adapters, "pc0")->Adapter()->adapter_type, -1);
    EXPECT_EQ(LibModifyAdapterType("pc0", "CIXCD", LIB_NET_CI), 1);
    EXPECT_EQ(CsFind(cur_list->adapters, "pc0")->Adapter()->adapter_type, 2);
    // Changing to an unknown model also returns 1, but it reports the problem and keeps the
    // earlier type 2. The return value alone does not show that the type changed.
    EXPECT_EQ(LibModifyAdapterType("pc0", "NO-SUCH-MODEL", LIB_NET_CI), 1);
    EXPECT_TRUE(mtest::Reported("DEV_TYPE_NOT_FOUND"));
    EXPECT_EQ(CsFind(cur_list->adapters, "pc0")->Adapter()->adapter_type, 2);
    EXPECT_EQ(LibModifyAdapterType("nothing", "CIXCD", LIB_NET_CI), 0);

    // No adapter table for POINT nets; MC, GSMI and FC have no default.
    EXPECT_EQ(LibAddAdapter(a, "wan0", nullptr, "wan", LIB_NET_POINT), 0);
    EXPECT_EQ(LibGetDefaultAdapterType(1, 1, LIB_NET_FC), 0);
    EXPECT_TRUE(mtest::Reported("NO_DEF_TYPE"));
    // Encoding ignores case and gives 0 when the net type has no adapter table, unlike the -1
    // stored for an unknown model on a CI net.
    EXPECT_EQ(LibEncodeAdapterType("cixcd", LIB_NET_CI), 2);
    EXPECT_EQ(LibEncodeAdapterType("cixcd", LIB_NET_POINT), 0);
    EXPECT_EQ(LibEncodeAdapterType("cixcd", 5), 0);
    // The 2 is a position among the CI adapters, not a type: pb0 comes second in the list and has
    // type 1, while pa0 has type 2.
    EXPECT_EQ(LibGetAdapter(cur_list->adapters, LIB_NET_CI, 2), pb);
    EXPECT_EQ(LibGetAdapter(cur_list->adapters, LIB_NET_ETHERNET, 1), nullptr);

    EXPECT_EQ(LibDeleteAdapter(a, "pa0"), 1);
    // Three adapters were counted on the CI bus, pc0 with its unknown model among them, so one
    // deletion leaves 2.
    EXPECT_EQ(a->adapter_counts[CS_BUS_CI], 2);
    EXPECT_EQ(LibCount(a->nets), 1);   // still used by pb0 and pc0
    EXPECT_EQ(max_clu_adapter, 2);
    EXPECT_EQ(LibDeleteAdapter(a, "pa0"), 0);
}

// Attaching the second node to the bus must update both nodes, so that each gets a server entry
// for the other and entries for the other's disks.
TEST_F(TopologyTest, ClusterNodesOnOneBusServeEachOther) {
    CsNode *a = Node("alpha", 1);
    CsNode *b = Node("beta", 1);
    DiskOn(a, "dka");
    DiskOn(b, "dkb");
    ASSERT_EQ(LibAddAdapter(a, "pa0", nullptr, "ci0", LIB_NET_CI), 1);
    ASSERT_EQ(LibAddAdapter(b, "pb0", nullptr, "ci0", LIB_NET_CI), 1);

    CsNodeServer *beta_on_a = CsFind(a->servers, "beta");
    CsNodeServer *alpha_on_b = CsFind(b->servers, "alpha");
    ASSERT_NE(beta_on_a, nullptr);
    ASSERT_NE(alpha_on_b, nullptr);
    ASSERT_NE(CsFind(a->disks, "dkb"), nullptr);
    ASSERT_NE(CsFind(b->disks, "dka"), nullptr);
    // The owner of a disk entry is the access path: alpha reaches dkb through its own entry for
    // server beta, not through the cluster-wide server record.
    EXPECT_EQ(CsFind(a->disks, "dkb")->owner, beta_on_a);
    EXPECT_EQ(CsFind(b->disks, "dka")->owner, alpha_on_b);
    // The classes and TOTAL_CLASS follow the node's devices.
    EXPECT_EQ(a->total_class->disks, a->disks);

    // A Tru64 node on the bus is not served the VMS servers, but the disks
    // are served both ways.
    CsNode *c = Node("gamma", 3);
    DiskOn(c, "dkc");
    ASSERT_EQ(LibAddAdapter(c, "pc0", nullptr, "ci0", LIB_NET_CI), 1);
    EXPECT_EQ(CsFind(c->servers, "alpha"), nullptr);
    EXPECT_NE(CsFind(a->disks, "dkc"), nullptr);
    // The pass is asked for alpha's attachment, yet it is gamma's list that gains dka.
    LibAddAllDevicesOnBus(cur_list, CsFind(a->nets, "ci0"), a);
    EXPECT_NE(CsFind(c->disks, "dka"), nullptr);
    EXPECT_EQ(CsFind(c->disks, "dka")->owner, CsFind(c->servers, "alpha"));

    // The last adapter of beta goes: alpha loses its path to beta's disks.
    ASSERT_EQ(LibDeleteAdapter(b, "pb0"), 1);
    EXPECT_EQ(b->adapter_counts[CS_BUS_CI], 0);
    EXPECT_EQ(b->nets, nullptr);
    // Alpha's entry for dkb stays in the list and just loses its path, so code that walks disk
    // entries has to expect a null owner.
    EXPECT_EQ(CsFind(a->disks, "dkb")->owner, nullptr);

    // A disk on the bus itself is reached over the node's attachment; while
    // it is, the bus may not be deleted.
    EXPECT_EQ(LibCanDeleteBus(nullptr, "ci0"), 1);
    // With no node given and a bus named as the path, the disk goes into the cluster list alone.
    // The next call is what gives alpha an entry for it.
    ASSERT_EQ(LibAddDisk(nullptr, "ci0", "dkbus", 0), 1);
    LibAddAllDevicesOnBus(cur_list, CsFind(a->nets, "ci0"), a);
    EXPECT_EQ(CsFind(a->disks, "dkbus")->owner, CsFind(a->nets, "ci0"));
    EXPECT_EQ(LibCanDeleteBus("beta", "ci0"), 1);
    // The question for the whole model is refused because dkbus sits on the bus, while the same
    // question for beta, which has no attachment left, is not.
    EXPECT_EQ(LibCanDeleteBus(nullptr, "ci0"), 0);
}

// Every node's buses attached in one call, the list's disk index shared,
// leave the records as the calls made bus by bus leave them: nodes of a
// cluster system that serve each other's disks over a shared bus (whose
// additions the shared index does not follow), a node of another system
// with a bus of its own, disks added between two rounds, and an entry of a
// name of other case.
TEST_F(TopologyTest, EveryNodesBusesTogetherAsBusByBus) {
    // Builds the same small model for both ways of attaching: vms1 and vms2 share ci0, and sun has
    // scsi9 to itself. It returns the disk helper so that the second round can add more disks.
    const auto build = [&] {
        CsNode *vms1 = Node("vms1", 1);
        CsNode *vms2 = Node("vms2", 1);
        CsNode *sun = Node("sun", 11);
        ClassDef("ONLINE");
        for (CsNode *n : {vms1, vms2, sun}) ClassOn(n, "ONLINE");
        LibAddAdapter(vms1, "vms1_ci", nullptr, "ci0", LIB_NET_SCSI);
        LibAddAdapter(vms2, "vms2_ci", nullptr, "ci0", LIB_NET_SCSI);
        LibAddAdapter(sun, "sun_scsi", nullptr, "scsi9", LIB_NET_SCSI);
        // Puts a disk in the cluster list and names its bus, but makes no node entry, because
        // making those is the work of the calls being compared.
        auto list_disk = [](const char *name, const char *on) {
            auto *d =
                static_cast<CsDisk *>(LibAdd(&cur_list, nullptr, nullptr, nullptr, DISK_RECORD, name, 0, 0, nullptr));
            d->owner = CsFind(cur_list->nets, on);
            return d;
        };
        for (const char *name : {"dka0", "dka1", "dka2"}) list_disk(name, "ci0");
        for (const char *name : {"sd0", "sd1"}) list_disk(name, "scsi9");
        list_disk("loose", nullptr);
        // The list already has "sd1", so this entry under the name "SD1" must be recognised as the
        // same disk. Its path is cleared to give the attachment something to fill in.
        CsNodeDisk *mixed = DiskOn(sun, "SD1");
        if (mixed) mixed->owner = nullptr;
        return list_disk;
    };
    // Writes the disks, entries, paths, servers and class counts as text. The two models live in
    // different stores, so their pointers could not be compared, but names in list order can. A
    // dash stands for a missing link or path.
    const auto shape = [] {
        std::string text;
        for (CsDisk *d = cur_list->disks; d; d = d->Next()) text += std::string("disk ") + d->name + "\n";
        for (CsNode *n = cur_list->nodes; n; n = n->Next()) {
            for (CsNodeDisk *e = n->disks; e; e = e->Next())
                text += std::string(n->name) + " " + e->name + " -> " + (e->link ? e->link->name : "-") + " by " +
                        (e->owner ? e->owner->name : "-") + "\n";
            for (CsNodeServer *e = n->servers; e; e = e->Next())
                text += std::string(n->name) + " server " + e->name + "\n";
            for (CsClass *c = n->classes; c; c = c->Next())
                text += std::string(n->name) + " " + c->name + " " + std::to_string(LibCount(c->disks)) + "\n";
        }
        return text;
    };
    std::string apart, together;
    for (const bool shared : {false, true}) {
        // Both ways start from a fresh store. The hand-made calls stay balanced with the
        // framework's own SetUp before the body and TearDown after it, so the saved message router
        // and scope are restored properly.
        TearDown();
        SetUp();
        const auto list_disk = build();
        for (int round = 0; round < 2; ++round) {
            // The disks added between the rounds make the second pass meet old entries and new
            // disks together.
            if (round == 1) {
                list_disk("dka3", "ci0");
                list_disk("sd2", "scsi9");
            }
            if (shared) {
                LibAddAllDevicesOnNodeBuses(cur_list);
            } else {
                for (CsNode *node = cur_list->nodes; node; node = node->Next())
                    for (CsNodeNet *net = node->nets; net; net = net->Next()) LibAddAllDevicesOnBus(cur_list, net, node);
            }
            (shared ? together : apart) += shape() + "--\n";
        }
    }
    EXPECT_EQ(together, apart);
    // Two equal but empty results would also pass the comparison, so these lines make sure that
    // entries were really made, one over the shared bus and one for a disk of the second round.
    EXPECT_NE(apart.find("vms2 dka0"), std::string::npos) << apart;
    EXPECT_NE(apart.find("sun sd2 -> sd2"), std::string::npos) << apart;
}

// Runs the same attachment pass three times: on new disks, on a mix of old and new, and on entries
// that were disturbed by hand.
TEST_F(TopologyTest, BusAttachmentMakesEachEntryOnceAndLinksThoseThereAgain) {
    CsNode *a = Node("saturn", 11);
    ClassDef("ONLINE");
    ClassDef("BATCH");
    for (const char *name : {"ONLINE", "BATCH"}) ASSERT_NE(ClassOn(a, name), nullptr);
    ASSERT_EQ(LibAddAdapter(a, "saturn_scsi", nullptr, "scsi0", LIB_NET_SCSI), 1);
    CsNet *bus = CsFind(cur_list->nets, "scsi0");
    CsNodeNet *att = CsFind(a->nets, "scsi0");
    ASSERT_NE(bus, nullptr);
    ASSERT_NE(att, nullptr);
    auto list_disk = [](const char *name, CsNet *on) {
        auto *d = static_cast<CsDisk *>(LibAdd(&cur_list, nullptr, nullptr, nullptr, DISK_RECORD, name, 0, 0, nullptr));
        d->owner = on;
        return d;
    };
    // The node's entries are made in the list's order, each once, its
    // classes following: sd0 and sd2 first, then sd1 and sd3 between and
    // after them.
    CsDisk *sd0 = list_disk("sd0", bus);
    // sd1 is in the list but on no bus, so the first pass must skip it and make two entries.
    CsDisk *sd1 = list_disk("sd1", nullptr);
    CsDisk *sd2 = list_disk("sd2", bus);
    ASSERT_EQ(LibAddAllDevicesOnBus(cur_list, att, a), 1);
    ASSERT_EQ(LibCount(a->disks), 2);
    // Now sd1 is on the bus as well. Entries are appended, so the node's order becomes sd0, sd2,
    // sd1, sd3 although the cluster list has sd1 second.
    sd1->owner = bus;
    CsDisk *sd3 = list_disk("sd3", bus);
    const int counted = a->disk_entry_count;
    ASSERT_EQ(LibAddAllDevicesOnBus(cur_list, att, a), 1);
    EXPECT_EQ(LibCount(a->disks), 4);
    // Checked as a difference, because the pass must raise the count by the two new entries and
    // not count the old ones again.
    EXPECT_EQ(a->disk_entry_count, counted + 2);
    const char *order[] = {"sd0", "sd2", "sd1", "sd3"};
    int i = 0;
    for (CsNodeDisk *e = a->disks; e; e = e->Next(), ++i) {
        // Stops before order is read past its fourth name if the pass made too many entries.
        ASSERT_LT(i, 4);
        EXPECT_STREQ(e->name, order[i]);
        EXPECT_EQ(e->link, CsFind(cur_list->disks, order[i]));
        EXPECT_EQ(e->owner, att);
    }
    for (CsClass *cls = a->classes; cls; cls = cls->Next()) EXPECT_EQ(LibCount(cls->disks), 4) << cls->name;

    // An entry already there is linked to its disk again, gets the bus as
    // its path only when it has none, and the disk is a disk again; nothing
    // is made.
    CsNodeDisk *e0 = CsFind(a->disks, "sd0");
    CsNodeDisk *e3 = CsFind(a->disks, "SD3");
    CsNodeDisk *e2 = CsFind(a->disks, "sd2");
    // Four disturbances for one pass: sd0 loses its link and path, sd3 is linked to the wrong
    // disk, sd2 gets a path of its own, and the sd2 disk record gets a wrong device code.
    e0->link = nullptr;
    e0->owner = nullptr;
    e3->link = sd0;
    e2->owner = e3;
    sd2->device_code = CS_DEV_SERVER;
    ASSERT_EQ(LibAddAllDevicesOnBus(cur_list, att, a), 1);
    EXPECT_EQ(LibCount(a->disks), 4);
    EXPECT_EQ(a->disk_entry_count, counted + 2);
    EXPECT_EQ(e0->link, sd0);
    EXPECT_EQ(e0->owner, att);
    EXPECT_EQ(e3->link, sd3);
    // A path that is already set is kept, even an unusual one; the pass fills in the bus just
    // where the path is null, as for sd0.
    EXPECT_EQ(e2->owner, e3);
    EXPECT_EQ(sd2->device_code, CS_DEV_DISK);
    EXPECT_EQ(CsFind(a->disks, "sd1")->link, sd1);
    EXPECT_EQ(a->total_class->disks, a->disks);
}

// Both nodes sit on an Ethernet and a Fibre Channel net, so the choice findLAN makes between the
// two can be seen to change as attachments go away.
TEST_F(TopologyTest, NetTypesAndTheLanBetweenTwoNodes) {
    CsNode *a = Node("alpha", 11);
    CsNode *b = Node("beta", 11);
    for (CsNode *n : {a, b}) {
        LibAddAdapter(n, (std::string(n->name) + "_eth").c_str(), nullptr, "lan0", LIB_NET_ETHERNET);
        LibAddAdapter(n, (std::string(n->name) + "_fc").c_str(), nullptr, "fc0", LIB_NET_FC);
    }
    CsNet *fc = CsFind(cur_list->nets, "fc0");
    CsNet *lan = CsFind(cur_list->nets, "lan0");
    // fc0 wins although lan0 was added first, so the choice does not simply follow the order of
    // the list.
    EXPECT_EQ(findLAN(cur_list, b, a, 1), fc);
    EXPECT_EQ(LibFindAdapter(a, lan), CsFind(a->adapters, "alpha_eth"));

    CsNet *ring = Net("tr0", LIB_NET_TOKENRING);
    int status = 0;
    // ValidNet does more than check: on success it stores the new type in the net.
    EXPECT_EQ(ValidNet(ring, LIB_NET_FDDI, &status), 1);
    EXPECT_EQ(ring->Net()->net_type, LIB_NET_FDDI);
    EXPECT_EQ(ValidNet(lan, LIB_NET_POINT, &status), 0);   // adapters sit on it
    EXPECT_EQ(status, 4);
    CsNet *spare = Net("eth9", LIB_NET_ETHERNET);
    EXPECT_EQ(ValidNet(spare, LIB_NET_POINT, &status), 1);
    EXPECT_EQ(ValidNet(spare, LIB_NET_ETHERNET, &status), 1);

    // The return value is 0 although alpha does lose its attachment. Beta keeps its own, so fc0 is
    // still found when beta is asked about alone.
    EXPECT_EQ(LibDeleteBus(a, "fc0"), 0);   // from one node only
    EXPECT_EQ(findLAN(cur_list, b, a, 1), lan);
    EXPECT_EQ(findLAN(cur_list, b, nullptr, 0), fc);
    EXPECT_EQ(LibDeleteBus(nullptr, "fc0"), 1);
    EXPECT_EQ(findLAN(cur_list, b, nullptr, 0), lan);
    // lan0, tr0 and eth9 are left once fc0 is gone.
    EXPECT_EQ(max_clu_net, 3);
}

// The rows of disk_util go by disk number, so deleting a disk must move the rows after it up along
// with the renumbered disks.
TEST_F(ModelTest, DisksAndTheirUtilisationRows) {
    CsNode *a = Node("alpha");
    nclass = 1;
    for (const char *name : {"A", "B", "C"}) DiskOn(a, name);
    ASSERT_EQ(max_clu_disk, 3);
    ASSERT_GE(disk_util_rows, 4);
    // Rows start at 1, like the disk numbers, so three disks need at least four rows. They get 10,
    // 20 and 30 here.
    for (int r = 1; r <= 3; ++r) disk_util[r][0] = r * 10.0;
    EXPECT_EQ(CsFind(a->disks, "A")->owner, CsFind(a->servers, "alpha"));
    EXPECT_EQ(CsFind(cur_list->disks, "A")->Disk()->disk_type, 128);
    EXPECT_EQ(CsFind(cur_list->disks, "A")->Disk()->io.seek_time, 28.0);

    LibDeleteDisk(nullptr, "B");
    EXPECT_EQ(disk_util[1][0], 10.0);
    // B was number 2, so C's row moves from 3 to 2 and brings its 30 along.
    EXPECT_EQ(disk_util[2][0], 30.0);
    LibDeleteDisk(nullptr, "C");   // the last: nothing moves
    EXPECT_EQ(disk_util[2][0], 30.0);
    EXPECT_EQ(max_clu_disk, 1);
    EXPECT_EQ(LibCount(a->disks), 1);

    LibDeleteDisk(nullptr, "A");   // the first: TOTAL_NODE follows the list
    EXPECT_EQ(cur_list->total_node_record->disks, cur_list->disks);
    EXPECT_EQ(a->total_class->disks, a->disks);

    // No server entry on the node and the flag 0: no access path.
    CsNode *b = Node("beta");
    Controller(b);
    ASSERT_EQ(LibAddDisk("beta", "beta", "dx", 0), 1);
    EXPECT_EQ(CsFind(b->disks, "dx")->owner, nullptr);
    EXPECT_EQ(LibAddDisk("nobody", nullptr, "dy", 1), 0);
    EXPECT_TRUE(mtest::Reported("NODE_NOT_FOUND"));
    // An unknown server fails differently from an unknown node: both return 0, but the message is
    // FATBUG instead of NODE_NOT_FOUND.
    EXPECT_EQ(LibAddDisk("beta", "no-server", "dy", 1), 0);
    EXPECT_TRUE(mtest::Reported("FATBUG"));
}

// A disk set is a disk record with a non-zero diskset_type whose members hang on it as cells. The
// test builds one, spreads a type to its members, dissolves it and builds it again.
TEST_F(ModelTest, DiskSets) {
    CsNode *a = Node("alpha");
    Controller(a);
    LibAddDisk(nullptr, "alpha", "m1", 0);
    LibAddDisk(nullptr, "alpha", "m2", 0);
    LibAddDisk(nullptr, "alpha", "set", 0);
    CsDisk *set = CsFind(cur_list->disks, "set");
    CsDisk *m1 = CsFind(cur_list->disks, "m1");
    CsDisk *m2 = CsFind(cur_list->disks, "m2");
    // The type is set before members are added, here and again further down, because dissolving
    // the set puts it back to 0.
    set->Disk()->diskset_type = 1;
    LibDisksetAdd(set, m1);
    LibDisksetAdd(set, m2);
    EXPECT_EQ(set->Disk()->diskset_size, 2);
    EXPECT_EQ(LibDisksetGetMaster(cur_list, m2), set);
    EXPECT_EQ(LibDisksetIsMasterByName("set"), 1);
    EXPECT_EQ(LibDisksetAreMembersDisksets(set), 0);
    // The master's type is passed on to the members, so m1 takes 77 without being named in the
    // call.
    LibSetDiskTypeFromMaster(set, 77);
    EXPECT_EQ(m1->Disk()->disk_type, 77);

    // Adding the set to a node adds its members too.
    LibAddDisk("alpha", "alpha", "set", 1);
    EXPECT_NE(CsFind(a->disks, "m1"), nullptr);
    EXPECT_NE(CsFind(a->disks, "m2"), nullptr);

    // A one-member set with load: the deletion check refuses silently, the
    // dissolution reports and goes on.
    LibDisksetDelete(set, m2);
    set->Io()->io_visits = 3.0;
    // Earlier messages are dropped so that the check for silence sees what LibCanDeleteDisk
    // reports and nothing else.
    mtest::Messages().clear();
    EXPECT_EQ(LibCanDeleteDisk("m1"), 0);
    EXPECT_TRUE(mtest::Messages().empty());
    EXPECT_EQ(LibDisksetDelete(set, m1), 1);
    EXPECT_TRUE(mtest::Reported("DISK_HAS_LOAD"));
    // Removing the last member sets the type back to 0, so the same call made again finds no set
    // and returns 0.
    EXPECT_EQ(set->Disk()->diskset_type, 0);
    EXPECT_EQ(LibDisksetDelete(set, m1), 0);
    EXPECT_EQ(LibCanDeleteDisk("m1"), 1);

    // A member deleted from the list leaves no cell behind.
    set->Disk()->diskset_type = 1;
    LibDisksetAdd(set, m1);
    LibDeleteDisk(nullptr, "m1");
    EXPECT_EQ(set->attach, nullptr);
    EXPECT_EQ(set->Disk()->diskset_size, 0);
}

TEST_F(ModelTest, DiskServersAndTheirLoad) {
    CsNode *a = Node("alpha");
    CsNode *b = Node("beta");
    DiskOn(a, "d1");
    DiskOn(a, "d2");
    DiskOn(b, "d3");
    CsServer *hsc = static_cast<CsServer *>(
        LibAdd(&cur_list, nullptr, nullptr, nullptr, SERVER_RECORD, "hsc0", 0, 0, nullptr));
    LibAddDisk(nullptr, "hsc0", "d4", 0);
    // Connecting a node to a server brings the server's disks along: beta gets an entry for d4
    // whose path is beta's new entry for hsc0.
    LibAddHSCToNode(b, hsc);
    ASSERT_NE(CsFind(b->disks, "d4"), nullptr);
    EXPECT_EQ(CsFind(b->disks, "d4")->owner, CsFind(b->servers, "hsc0"));

    CsFind(a->disks, "d1")->Io()->io_visits = 1.0;
    // One visit on a single disk entry, d1 on alpha, is enough for the server to count as loaded.
    EXPECT_EQ(LoadOnServer("alpha", "alpha", 0), 1);
    EXPECT_TRUE(mtest::Reported("NOSERVER_DELETE"));
    EXPECT_EQ(LibCanDeleteServer("beta", "beta", 1), 1);
    // An unknown node also gives 1, so this result does not prove that there is load.
    EXPECT_EQ(LoadOnServer("nobody", "alpha", 1), 1);

    // Deleting alpha's controller from alpha takes its disks out of the model.
    EXPECT_EQ(LibDeleteServer("alpha", "alpha"), 1);
    EXPECT_EQ(CsFind(cur_list->disks, "d1"), nullptr);
    EXPECT_EQ(CsFind(cur_list->disks, "d2"), nullptr);
    EXPECT_NE(CsFind(cur_list->disks, "d3"), nullptr);
    EXPECT_EQ(CsFind(a->servers, "alpha"), nullptr);
    // Deleting the server from a node removes that node's entry and leaves the cluster-wide
    // record. The later call without a node removes that too, and a further one finds nothing and
    // returns 0.
    EXPECT_NE(CsFind(cur_list->servers, "alpha"), nullptr);
    EXPECT_EQ(LibDeleteServer(nullptr, "alpha"), 1);
    EXPECT_EQ(CsFind(cur_list->servers, "alpha"), nullptr);
    EXPECT_EQ(LibDeleteServer(nullptr, "alpha"), 0);
    EXPECT_EQ(LibCanServerDisconnect(nullptr, "hsc0", nullptr), 1);
}

// A server record points at its home node. When that node is deleted the pointer must move to a
// node that remains, or it would be left pointing at freed memory.
TEST_F(ModelTest, DeletingANodeRehomesItsDiskServers) {
    CsNode *a = Node("alpha");
    CsNode *b = Node("beta");
    DiskOn(b, "d1");
    CsServer *own = CsFind(cur_list->servers, "beta");
    ASSERT_EQ(own->owner, b);
    b->node_users = 3;
    // Users on the node count as load and block the deletion; setting them back to 0 lifts the
    // block.
    EXPECT_EQ(LibCanDeleteNode("beta"), 0);
    EXPECT_TRUE(mtest::Reported("NODE_HAS_LOAD"));
    b->node_users = 0;
    EXPECT_EQ(LibCanDeleteNode("beta"), 1);
    LibDeleteItem(CsHead(&cur_list->nodes), b, CPU_RECORD, 1);
    // Alpha is the one node left, so it takes over beta's server. The pointer b must not be used
    // after the deletion above.
    EXPECT_EQ(own->owner, a);
    EXPECT_EQ(nhosts, 1);
    EXPECT_EQ(network_change, 1);
    // The answer is 0 for a node that does not exist as well as for a loaded one.
    EXPECT_EQ(LibCanDeleteNode("beta"), 0);
}

// Expanding without an earlier node fills in built-in defaults; later expansions copy the current
// node. At least one class definition must exist first, since a new node gets a class for each
// definition.
TEST_F(ModelTest, ExpandingNodes) {
    EXPECT_EQ(LibExpandNewNode("early", 0), nullptr);
    EXPECT_TRUE(mtest::Reported("NO_CLASSES"));
    ClassDef("Online");
    CsClassDef *server_class = ClassDef("Servers");
    // This marks the class as a server class, which matters for the software-server check on the
    // copy below.
    server_class->model_type = 7;

    CsNode *vax = LibExpandNewNode("plain", 0);
    ASSERT_NE(vax, nullptr);
    EXPECT_STREQ(vax->os_name, "VAX/VMS");
    EXPECT_STREQ(vax->os_version, "V5.5-2");
    EXPECT_EQ(vax->os_type, 1);
    EXPECT_EQ(vax->ncpu, 1);
    EXPECT_EQ(vax->total_memory, 131072.0);
    EXPECT_EQ(vax->bytes_per_page, 512.0);
    EXPECT_EQ(vax->node_state, CS_NODE_EXPANDED);
    EXPECT_EQ(vax->node_origin, CS_NODE_EXPANDED);
    EXPECT_EQ(vax->elapsed_time, 1000.0);
    EXPECT_EQ(vax->mem_e, 1000.0);
    EXPECT_EQ(vax->memory_block[CS_MEM_FREELIM], 500.0);
    EXPECT_EQ(LibCount(vax->classes), 2);
    EXPECT_NE(CsFind(vax->servers, "plain"), nullptr);
    EXPECT_STREQ(CsFind(cur_list->servers, "plain")->Server()->server_model, "VAX");
    // The new node becomes the current one, which makes it the template for the next expansion.
    EXPECT_EQ(cur_node, vax->number);

    // From the template (the current node): the name cut to 32 characters.
    CsClass *servers = CsFind(vax->classes, "Servers");
    // Changed on the template before it is copied: with mpl at 0 the copy must come out without
    // software servers.
    servers->w.mpl = 0.0;
    const std::string forty(40, 'x');
    CsNode *copy = LibExpandNewNode(forty.c_str(), 0);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(std::string(copy->name), forty.substr(0, 32));
    EXPECT_EQ(copy->ncpu, 1);
    EXPECT_EQ(copy->node_users, 0.0);
    EXPECT_EQ(copy->sservers, nullptr);   // a server class with mpl 0 gets no entry
    CsNode *short_name = LibExpandNewNode("twenty-characters-ok", 0);
    // Twenty characters are below the limit of 32, so the name must come through unchanged.
    ASSERT_NE(short_name, nullptr);
    EXPECT_STREQ(short_name->name, "twenty-characters-ok");
    EXPECT_EQ(nhosts, 3);
}

// Goes through what makes a class take all processes on a given system type, then deletes a class
// and a subclass and checks what is left.
TEST_F(ModelTest, ClassesAndCatchAll) {
    CsNode *a = Node("alpha");
    CsClassDef *def = ClassDef("Everyone");
    def->class_type = 7;
    def->model_type = 1;
    // With no selection text at all the class catches everything; a UIC selection ends that for
    // system type 1.
    EXPECT_EQ(LibIsCatchallClass(def, 1), 1);
    std::snprintf(def->uics, CS_SELECTION_ROOM, "[200,*]");
    EXPECT_EQ(LibIsCatchallClass(def, 1), 0);
    EXPECT_EQ(LibIsCatchallClass(def, 11), 1);   // UICs matter on VMS only
    // A lone star selects every user, so it does not narrow the class.
    std::snprintf(def->uids, CS_SELECTION_ROOM, "*");
    EXPECT_EQ(LibIsCatchallClass(def, 11), 1);
    def->model_type = 10;
    EXPECT_EQ(LibIsCatchallClass(def, 11), 0);
    CsClassDef *blockio = ClassDef("BlockI/O daemons");
    blockio->catch_all = 1;
    // The catch_all flag does not help this class, whereas the same flag makes "Everyone" a
    // catch-all below even though its model_type of 10 had ruled it out.
    EXPECT_EQ(LibIsCatchallClass(blockio, 11), 0);
    def->catch_all = 1;
    EXPECT_EQ(LibIsCatchallClass(def, 11), 1);

    ClassOn(a, "Everyone");
    ClassOn(a, "BlockI/O daemons");
    LibAdd(&cur_list, nullptr, nullptr, nullptr, SUBCLASSDEF_RECORD, "fast", 0, 0, nullptr);
    CsClass *cls = CsFind(a->classes, "Everyone");
    // Puts the subclass under the node's class as well as among the definitions, so that deleting
    // the class has something nested to clear away.
    LibAdd(&cur_list, nullptr, nullptr, CsHead(&cls->subclasses), SUBCLASS_RECORD, "fast", 0, 0, nullptr);
    EXPECT_EQ(LibDeleteClass(cur_list, "Everyone"), 1);
    EXPECT_EQ(LibDeleteClass(cur_list, "Everyone"), 0);
    EXPECT_EQ(LibCount(a->classes), 1);
    // The class that remains moves up to number 1, so class numbers stay without gaps and must not
    // be kept across a deletion.
    EXPECT_EQ(a->classes->number, 1);
    EXPECT_EQ(cur_list->class_count, 1);
    // The class that held the subclass is already gone, yet its definition can still be deleted,
    // which empties the list of definitions.
    EXPECT_EQ(LibDeleteSubClass(cur_list, "fast"), 1);
    EXPECT_EQ(cur_list->subclass_defs, nullptr);
    EXPECT_EQ(nworkload, 0);
}

}  // namespace
