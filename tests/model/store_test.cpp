// The model store's records, lists, connection cells and constructor.
#include <cstring>
#include <string>

#include "lib_memory.h"
#include "model_fixture.h"

namespace {

using mtest::ModelTest;

// Adds a record to the current list through LibAdd. LibAdd takes the owner by address, so it gets
// the address of a local copy, and a missing owner becomes a null address. For a CPU_RECORD the
// value ends up in os_type, as the test that passes 11 shows.
LibStorageRecord *Add(int kind, const char *name, CsNode *owner = nullptr, LibStorageRecord **entries = nullptr,
                      LibStorageRecord **second = nullptr, int *created = nullptr, int value = 1) {
    CsNode *cell = owner;
    return LibAdd(&cur_list, owner ? &cell : nullptr, entries, second, kind, name, 0, value, created);
}

// Runs the rows in order against one store, so later rows and the counts after the loop build on
// what earlier rows made. A row is added twice, the second time in upper case, and the second call
// must return the same record.
TEST_F(ModelTest, EveryKindIsMadeOnceAndFoundAgainByNameInAnyCase) {
    CsNode *node = Node("alpha");
    ASSERT_NE(node, nullptr);
    CsClass *cls = ClassOn(node, "Batch");
    ASSERT_NE(cls, nullptr);

    struct Case {
        int kind;
        const char *name;
        LibStorageRecord **entries;
        LibStorageRecord **second;
        int device_code;   // -1: not a device
    };
    // The cluster-wide kinds and their node forms use different names, such as lan0 and lan1, so
    // both rows of a pair make a new record. That is why the device maxima checked below come to
    // 2.
    const Case cases[] = {
        {NET_RECORD, "lan0", nullptr, nullptr, CS_DEV_NET},
        {NODE_NET_RECORD, "lan1", CsHead(&node->nets), nullptr, CS_DEV_NET},
        {ADAPTER_RECORD, "ewa0", nullptr, nullptr, CS_DEV_ADAPTER},
        {NODE_ADAPTER_RECORD, "ewb0", CsHead(&node->adapters), nullptr, CS_DEV_ADAPTER},
        {SERVER_RECORD, "hsc1", nullptr, nullptr, CS_DEV_SERVER},
        {NODE_SERVER_RECORD, "hsc2", CsHead(&node->servers), nullptr, CS_DEV_SERVER},
        {DISK_RECORD, "dka0", nullptr, nullptr, CS_DEV_DISK},
        {NODE_DISK_RECORD, "dka1", CsHead(&node->disks), CsHead(&node->classes), CS_DEV_DISK},
        {SSERVER_RECORD, "alpha$Batch", nullptr, nullptr, CS_DEV_SSERVER},
        {NODE_SSERVER_RECORD, "alpha$Online:fast", nullptr, CsHead(&cls->sservers), CS_DEV_SSERVER},
        {CLASSDEF_RECORD, "Online", nullptr, nullptr, -1},
        {CLASS_RECORD, "Online", nullptr, nullptr, -1},
        {SUBCLASSDEF_RECORD, "reports", nullptr, nullptr, -1},
        {SUBCLASS_RECORD, "queries", nullptr, CsHead(&cls->subclasses), -1},
        {BROUTER_RECORD, "rtr1", nullptr, nullptr, CS_DEV_BROUTER},
        {NODE_BROUTER_RECORD, "rtr2", CsHead(&node->brouters), nullptr, CS_DEV_BROUTER},
        {CPU_RECORD, "beta", nullptr, nullptr, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Starting from -1 tells a flag that LibAdd left alone from one it set to 0.
        int created = -1;
        CsNode *owner = c.kind == CLASS_RECORD ? node : node;
        LibStorageRecord *first = Add(c.kind, c.name, owner, c.entries, c.second, &created);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(created, 1);
        ASSERT_NE(first->name, nullptr);
        EXPECT_TRUE(CsSameName(first->name, c.name));
        EXPECT_GE(first->number, 1);
        if (c.device_code >= 0) {
            EXPECT_EQ(static_cast<CsDeviceRecord *>(first)->device_code, c.device_code);
        }
        std::string other = c.name;
        // The cast to unsigned char is needed because toupper is undefined for a negative char.
        for (char &ch : other) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        created = -1;
        LibStorageRecord *again = Add(c.kind, other.c_str(), owner, c.entries, c.second, &created);
        EXPECT_EQ(again, first);
        // A software server found leaves the flag as it was.
        EXPECT_EQ(created, c.kind == SSERVER_RECORD ? -1 : 0);
    }
    // Entries share the names of the records they stand for.
    CsNodeDisk *entry = CsFind(node->disks, "dka1");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->name, entry->link->name);
    CsNodeDisk *class_entry = CsFind(cls->disks, "dka1");
    ASSERT_NE(class_entry, nullptr);
    // The class entry hangs on the node's entry, not on a server or a bus, while both link
    // straight to the same disk record.
    EXPECT_EQ(class_entry->owner, entry);
    EXPECT_EQ(class_entry->link, entry->link);
    // The subclass definition gave TOTAL_NODE's class records a subclass each.
    for (CsClass *tc = cur_list->total_node_record->classes; tc; tc = tc->Next())
        EXPECT_NE(CsFind(tc->subclasses, "reports"), nullptr) << tc->name;
    // The software-server entry with a subclass made one server of the whole
    // name, found again by it; the node entry is keyed without the subclass.
    EXPECT_EQ(LibCount(cur_list->sservers), 2);
    EXPECT_NE(CsFind(cur_list->sservers, "alpha$Online:fast"), nullptr);
    ASSERT_EQ(LibCount(node->sservers), 1);
    EXPECT_EQ(node->sservers->link, CsFind(cur_list->sservers, "alpha$Online:fast"));
    EXPECT_NE(CsFind(cls->sservers, "alpha$Online:fast"), nullptr);
    // The upper-case repeats must not have raised these maxima: two distinct names of a kind give
    // 2, not 4.
    EXPECT_EQ(max_clu_net, 2);
    EXPECT_EQ(max_clu_adapter, 2);
    EXPECT_EQ(max_clu_server, 2);
    EXPECT_EQ(max_clu_drives, 2);
    EXPECT_EQ(max_brouters, 2);
    // A kind that LibAdd does not know yields null.
    EXPECT_EQ(Add(99, "nothing"), nullptr);
}

// Adding a node also makes its TOTAL_CLASS and swapper class. Finding the node again must hand
// back those same two records and not make a second pair.
TEST_F(ModelTest, NodeAddedTwiceInAnotherCaseIsTheFirstWithOneTotalClass) {
    int created = -1;
    CsNode *first = static_cast<CsNode *>(Add(CPU_RECORD, "Saturn", nullptr, nullptr, nullptr, &created, 11));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(created, 1);
    EXPECT_EQ(first->os_type, 11);
    CsClass *total = first->total_class;
    CsClass *swapper = first->swapper_class;
    ASSERT_NE(total, nullptr);
    ASSERT_NE(swapper, nullptr);
    EXPECT_STREQ(total->name, "TOTAL_CLASS");
    EXPECT_EQ(total->home_node, first);
    EXPECT_EQ(swapper->number, 1);

    CsNode *again = static_cast<CsNode *>(Add(CPU_RECORD, "SATURN", nullptr, nullptr, nullptr, &created, 11));
    EXPECT_EQ(again, first);
    EXPECT_EQ(created, 0);
    EXPECT_EQ(again->total_class, total);
    EXPECT_EQ(again->swapper_class, swapper);
    EXPECT_EQ(LibCount(cur_list->nodes), 1);
}

// TOTAL_NODE's nets pointer is the first net record itself, not a copy, so it must stay on ci0
// when ni0 joins the list.
TEST_F(ModelTest, TheFirstNetBecomesTotalNodesAndASecondLeavesIt) {
    CsNode *total = cur_list->total_node_record;
    ASSERT_NE(total, nullptr);
    EXPECT_EQ(total->nets, nullptr);
    auto *first = static_cast<CsNet *>(Add(NET_RECORD, "ci0"));
    EXPECT_EQ(total->nets, first);
    Add(NET_RECORD, "ni0");
    EXPECT_EQ(total->nets, first);
    EXPECT_EQ(network_change, 1);
}

// The part before the dollar sign names the node. With no node "nobody" in the list the add
// returns null, sets the flag from -1 to 0, reports, and leaves no half-made server behind.
TEST_F(ModelTest, SoftwareServerOfAnUnknownNodeIsRefused) {
    Node("alpha");
    int created = -1;
    EXPECT_EQ(Add(NODE_SSERVER_RECORD, "nobody$Batch", nullptr, nullptr, nullptr, &created), nullptr);
    EXPECT_EQ(created, 0);
    EXPECT_TRUE(mtest::Reported("SSERVER_NO_NODE"));
    EXPECT_EQ(cur_list->sservers, nullptr);
}

// 300 characters go well past any small fixed name buffer, so a cut or an overrun in the store
// would show here.
TEST_F(ModelTest, LongNamesAreKeptWhole) {
    const std::string name(300, 'n');
    CsNode *node = Node(name.c_str());
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(std::string(node->name), name);
    auto *disk = static_cast<CsDisk *>(Add(DISK_RECORD, (name + "d").c_str()));
    EXPECT_EQ(std::string(disk->name), name + "d");
}

// Copies the text into LibValloc memory, with one byte more for the terminator. The list test
// gives such copies to the records that the library deletes, while its stack records point at
// literals.
char *Name(const char *text) {
    auto *name = static_cast<char *>(LibValloc(std::strlen(text) + 1));
    std::strcpy(name, text);
    return name;
}

// Works on a private list, apart from the model, and follows three records a, b and c through
// insertion, numbering, reordering and deletion.
TEST_F(ModelTest, ListOperations) {
    LibStorageRecord *head = nullptr;
    EXPECT_EQ(LibGetMaxId(head), 0);
    EXPECT_EQ(LibRenumber(head), 0);
    auto *a = LibAllocStorage(&head, LIST_RECORD, 0, 0);
    a->name = Name("a");
    auto *b = LibAllocStorage(&head, LIST_RECORD, 0, 0);
    b->name = Name("b");
    // The record is given the full size of a CsScenarioList because it is later freed as a
    // LIST_RECORD like its neighbours.
    auto *c = static_cast<LibStorageRecord *>(LibValloc(sizeof(CsScenarioList)));
    c->name = Name("c");
    // The new record goes in front of the one named second, so c lands between a and b and both
    // neighbours' links must change.
    EXPECT_EQ(LibInsertItem(&head, b, c), 1);   // a c b
    EXPECT_EQ(head, a);
    EXPECT_EQ(a->next, c);
    EXPECT_EQ(c->next, b);
    EXPECT_EQ(b->prev, c);
    EXPECT_EQ(LibRenumber(head), 3);
    EXPECT_EQ(LibGetMaxId(head), 3);

    // Reordering by names gives their order; a record left unnamed stays last.
    LibStorageRecord order[2] = {};
    // The order records carry just a name and a link and do not enter the list. "B" finds b in any
    // case, so a c b becomes b a c, and c, which is not named, is renumbered 3.
    order[0].name = const_cast<char *>("B");
    order[1].name = const_cast<char *>("a");
    order[0].next = &order[1];
    LibReorderGenericList(order, &head);
    EXPECT_EQ(head, b);
    EXPECT_EQ(b->next, a);
    EXPECT_EQ(a->next, c);
    EXPECT_EQ(c->number, 3);

    // Deleting the head must move the caller's head pointer to a and clear a's back link.
    EXPECT_EQ(LibDeleteItem(&head, b, LIST_RECORD, 1), 1);
    EXPECT_EQ(head, a);
    EXPECT_EQ(a->prev, nullptr);
    // A null record deletes nothing and returns 0, so a and c are still there.
    EXPECT_EQ(LibDeleteItem(&head, nullptr, LIST_RECORD, 1), 0);
    EXPECT_EQ(LibCount(head), 2);
    EXPECT_EQ(LibFreeStorage(&head, LIST_RECORD), 1);
    EXPECT_EQ(head, nullptr);
    EXPECT_EQ(LibFreeStorage(nullptr, LIST_RECORD), 0);

    LibStorageRecord *empty = nullptr;
    auto *d = static_cast<LibStorageRecord *>(LibValloc(sizeof(LibStorageRecord)));
    EXPECT_EQ(LibInsertItem(&empty, nullptr, d), 0);   // the record is now the list
    EXPECT_EQ(empty, d);
    // Freed as a plain record, to match the bare LibStorageRecord allocated above.
    LibFreeStorage(&empty, PLAIN_RECORD);
}

// A connection is held as a cell on both records, so connecting and disconnecting take the address
// of both cell lists, and disconnecting must empty both.
TEST_F(ModelTest, ConnectionCells) {
    auto *net = static_cast<CsNet *>(Add(NET_RECORD, "fddi0"));
    auto *rtr = static_cast<CsBrouter *>(Add(BROUTER_RECORD, "rtr"));
    EXPECT_EQ(SPNIsConnected(net, net->connections, rtr, rtr->connections), 0);
    SPNConnect(net, &net->connections, rtr, &rtr->connections);
    SPNConnect(net, &net->connections, rtr, &rtr->connections);   // already connected: nothing more
    EXPECT_EQ(SPNIsConnected(net, net->connections, rtr, rtr->connections), 1);
    EXPECT_EQ(LibCount(reinterpret_cast<LibStorageRecord *>(0)), 0);
    int cells = 0;
    for (SpnCell *c = net->connections; c; c = c->next) ++cells;
    EXPECT_EQ(cells, 1);
    SPNDisConnect(net, &net->connections, rtr, &rtr->connections);
    EXPECT_EQ(net->connections, nullptr);
    EXPECT_EQ(rtr->connections, nullptr);
}

TEST_F(ModelTest, StateQueriesAndTheChangedFlag) {
    // A list without nodes does not count as measured data; one node is enough to change the
    // answer.
    EXPECT_EQ(LibHaveMeasuredData(), nullptr);
    Node("alpha");
    EXPECT_EQ(LibHaveMeasuredData(), cur_list);
    EXPECT_EQ(LibHaveBaseModel(1), 0);
    EXPECT_FALSE(mtest::Reported("NO_BASE"));   // no "MODELED" list to report on
    CsCopyModel(cur_list, 0);
    EXPECT_EQ(LibHaveBaseModel(1), 1);
    // A single node marked changed makes the base model unusable, and now that the copy has been
    // made there is something to report on.
    cur_list->nodes->node_state = CS_NODE_CHANGED;
    EXPECT_EQ(LibHaveBaseModel(1), 0);
    EXPECT_TRUE(mtest::Reported("NO_BASE"));

    EXPECT_EQ(LibHaveCluster(), 1);
    CsSetNodeInCluster(1, "alpha");
    // Two names in different clusters turn the answer from 1 to 0, though beta has no node record
    // here.
    CsSetNodeInCluster(2, "beta");
    EXPECT_EQ(LibHaveCluster(), 0);

    // Setting the modified flag also clears saturation_done, so an earlier saturation result no
    // longer counts. Clearing the flag leaves saturation_done as it is.
    saturation_done = 1;
    EXPECT_EQ(SetConfigModified(1), 1);
    EXPECT_EQ(CsConfigModified(), 1);
    EXPECT_EQ(saturation_done, 0);
    saturation_done = 1;
    SetConfigModified(0);
    EXPECT_EQ(CsConfigModified(), 0);
    EXPECT_EQ(saturation_done, 1);

    std::time_t stamp = 0;
    // The stamp holds the timer's state: a zero stamp is started, and a running one is reported
    // and set back to zero.
    LibTimer("load", &stamp);
    EXPECT_GT(stamp, 0);
    LibTimer("load", &stamp);
    EXPECT_EQ(stamp, 0);
    EXPECT_TRUE(mtest::Reported("TIMER_ELAPSE"));
}

TEST_F(ModelTest, SolverCallsDoNothingUntilRegistered) {
    EXPECT_EQ(CsGetDiskServ(nullptr, nullptr), 0.0);
    CsCalibrateDiskServ(nullptr, cur_list);
    // Static because a lambda that converts to a plain function pointer cannot capture a local
    // variable.
    static int calibrations = 0;
    CsSolverCalls calls{};
    calls.get_disk_serv = [](CsDeviceRecord *, CsDisk *) { return 12.5; };
    calls.calibrate_disk_serv = [](void *, CsScenarioList *) { ++calibrations; };
    CsSetSolverCalls(&calls);
    EXPECT_EQ(CsGetDiskServ(nullptr, nullptr), 12.5);
    CsCalibrateDiskServ(nullptr, cur_list);
    EXPECT_EQ(calibrations, 1);
    // Registration is withdrawn before calls goes out of scope and before another test runs; the
    // default of 0.0 must then be back.
    CsSetSolverCalls(nullptr);
    EXPECT_EQ(CsGetDiskServ(nullptr, nullptr), 0.0);
    VwDisplayConfiguration(cur_list);   // no views: nothing happens
    WCupdateFileList("x.merg");
}

// Several hundred records of every kind made, changed and freed: the
// sanitizer build sees any leak or use after free.
TEST_F(ModelTest, BuildModifyFreeCycle) {
    // A further round starts from a store that was filled and reset, so state that outlives
    // CsModelReset has a chance to show.
    for (int round = 0; round < 3; ++round) {
        ClassDef("Online");
        ClassDef("Batch");
        Add(SUBCLASSDEF_RECORD, "fast");
        Add(NET_RECORD, "ci0");
        for (int i = 0; i < 20; ++i) {
            const std::string node_name = "n" + std::to_string(i);
            CsNode *node = Node(node_name.c_str(), i % 2 ? 1 : 3);
            ClassOn(node, "Online");
            LibAddAdapter(node, ("ad" + std::to_string(i)).c_str(), nullptr, "ci0", 1);
            LibAddAdapter(node, ("ni" + std::to_string(i)).c_str(), nullptr, "lan0", 4);
            for (int d = 0; d < 5; ++d) DiskOn(node, (node_name + "_d" + std::to_string(d)).c_str());
            CsClass *cls = CsFind(node->classes, "Online");
            Add(SUBCLASS_RECORD, "fast", nullptr, nullptr, CsHead(&cls->subclasses));
            Add(NODE_SSERVER_RECORD, (node_name + "$Online:fast").c_str(), node, nullptr, CsHead(&cls->sservers));
            Add(BROUTER_RECORD, ("br" + std::to_string(i)).c_str());
        }
        int status = 0;
        // Every bridge joins the first net of the list, ci0, which was added before the nodes
        // brought in lan0.
        for (CsBrouter *b = cur_list->brouters; b; b = b->Next()) ConnectBrouterNet(b, cur_list->nets, &status);
        CsAggregate(cur_list);
        CsCopyModel(cur_list, 0);
        LibDeleteDisk(nullptr, "n3_d1");
        LibDeleteServer(nullptr, "n5");
        LibDeleteBridge("br4");
        LibDeleteBus(nullptr, "lan0");
        LibDeleteClass(cur_list, "Batch");
        LibDeleteSubClass(cur_list, "fast");
        CsNode *victim = CsFind(cur_list->nodes, "n7");
        // The victim pointer is dead after this call, so n8 is looked up afresh below.
        LibDeleteItem(CsHead(&cur_list->nodes), victim, CPU_RECORD, 1);
        CsNode *other = CsFind(cur_list->nodes, "n8");
        LibDeleteAdapter(other, "ad8");
        CsAggregate(cur_list);
        CsModelReset();
        // The reset discarded the list, so it is made again as SetUp does before the next round
        // adds to it.
        LibAdd(&global_list, nullptr, nullptr, nullptr, LIST_RECORD, "MEASURED", 0, 1, nullptr);
        cur_list = global_list;
    }
    SUCCEED();
}

}  // namespace
