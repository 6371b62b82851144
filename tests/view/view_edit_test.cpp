// Editing the model from the views without a display: the record-entry
// pool, the names new objects take, the model records drawn objects
// become, the connection rules, connecting and disconnecting in the model
// and deleting the selection.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "cs_model.h"
#include "cs_session.h"
#include "di_refdb.h"
#include "lib_codes.h"
#include "model_builders.h"
#include "pl_view.h"
#include "view_fixture.h"

namespace {

// Works the pool at the edge of one block: 21 entries are taken from blocks of 20, one is given
// back and taken again, and an entry from outside is deleted. The counts on the in_use list and
// the number of blocks show which step moved what.
TEST(ViewEntryPool, SecondBlockWhenFullAndFreedEntryFirst) {
    // The block size is 20 times the entry size, so exactly 20 entries fit into a block and the
    // 21st needs another one.
    LibEntryPool pool{static_cast<int>(sizeof(LibRecordEntry)), 20 * static_cast<int>(sizeof(LibRecordEntry)),
                      nullptr, nullptr, {}};
    EXPECT_EQ(LibCountRecordEntries(pool.in_use), 0);
    // The ints only lend their addresses: an entry is looked up by the record pointer it holds, so
    // 21 distinct addresses are enough.
    int records[21] = {};
    EXPECT_EQ(LibFindRecordEntry(&records[0], pool.in_use), nullptr);
    std::vector<LibRecordEntry *> taken;
    for (int &r : records) {
        LibRecordEntry *entry = LibAllocRecordEntry(&pool);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->record, nullptr);
        // An entry arrives with a null record and can be found by LibFindRecordEntry only once the
        // caller has filled in the pointer.
        entry->record = &r;
        taken.push_back(entry);
        // taken already holds the new entry here, so sizes 1 to 20 expect one block and size 21
        // expects two.
        EXPECT_EQ(pool.blocks.size(), taken.size() <= 20 ? 1u : 2u) << taken.size();
    }
    EXPECT_EQ(LibCountRecordEntries(pool.in_use), 21);
    EXPECT_EQ(pool.in_use, taken.back());   // newest first
    EXPECT_EQ(LibFindRecordEntry(&records[5], pool.in_use), taken[5]);

    // An entry given back is the next one handed out, cleared.
    EXPECT_EQ(LibDeleteRecordEntry(taken[5], &pool), taken[5]);
    // Giving an entry back takes two steps: LibDeleteRecordEntry takes it off the in_use list and
    // returns it, then LibFreeRecordEntry hands it to the pool for reuse. The count falls from 21
    // to 20.
    LibFreeRecordEntry(taken[5], &pool);
    EXPECT_EQ(LibFindRecordEntry(&records[5], pool.in_use), nullptr);
    EXPECT_EQ(LibCountRecordEntries(pool.in_use), 20);
    LibRecordEntry *again = LibAllocRecordEntry(&pool);
    EXPECT_EQ(again, taken[5]);
    EXPECT_EQ(again->record, nullptr);
    // The reused entry brings the count back to 21 without a third block.
    EXPECT_EQ(pool.blocks.size(), 2u);

    // Deleting an entry that is not on the list changes nothing.
    LibRecordEntry stray{};
    // The count stays at 21: the 20 entries left after the deletion plus the one handed out again.
    LibDeleteRecordEntry(&stray, &pool);
    EXPECT_EQ(LibCountRecordEntries(pool.in_use), 21);

    // A pool without a block size takes blocks of 512 bytes.
    LibEntryPool small{static_cast<int>(sizeof(LibRecordEntry)), 0, nullptr, nullptr, {}};
    // The default is filled in by the first allocation, so the size is read after it; the entry
    // itself is not needed.
    LibAllocRecordEntry(&small);
    EXPECT_EQ(small.block_size, 512);
}

// The store with one class definition, the network view's table of its own.
class ViewEdit : public vwtest::StoreViewTest {
  protected:
    // The base set-up must run first, because it resets the model and creates the list that the
    // class definition goes into. The two flags are set last, so that nothing done during set-up
    // counts as a change in Changed().
    void SetUp() override {
        vwtest::StoreViewTest::SetUp();
        vtest::AddClassDef("batch");
        SetConfigModified(0);
        report_model_ok = 1;
    }
    // A new object as a drawing makes it, put into the network view.
    static VwObject *Drawn(int kind, const char *name) {
        // The object has no model record yet; VwAddDataObject makes one later for the kinds that
        // have one. Once inserted, the object belongs to the view's row table, which TearDown
        // empties, so tests do not free it. The check is an EXPECT because a gtest ASSERT cannot
        // be used in a function that returns a value.
        VwObject *object = VwCreateObject(kind, name);
        EXPECT_GE(VwInsertObject(object, View(), 0, 0), 1);
        return object;
    }
    // An object of the network view showing a record of the store.
    template <typename Record>
    static VwObject *Shown(int kind, Record *record) {
        // The name is passed as null because the record supplies it. The result of
        // VwSetUpGUIHierarchy must be stored back in view_object: that is the link from the record
        // to what shows it, and the record's previous value is handed in so that it is taken into
        // account.
        VwObject *object = makeObj(kind, record, nullptr);
        EXPECT_GE(VwInsertObject(object, View(), 0, 0), 1);
        record->view_object = VwSetUpGUIHierarchy(object, record->view_object, record);
        return object;
    }
    // An edit has to leave both marks: the configuration is flagged as modified and the last model
    // report is no longer valid. Tests that need a fresh answer set the flags back to 0 and 1
    // first.
    static bool Changed() { return CsConfigModified() == 1 && report_model_ok == 0; }
};

// Generated names are a stem and a number, raised until the name is free. The store is filled with
// names that collide, so that each expected number shows which names were looked at.
TEST_F(ViewEdit, GeneratedNamesSkipTakenOnes) {
    CsNode *saturn = vtest::AddNode("saturn", 1);
    vtest::AddDiskOn(saturn, "DISK1");
    LibAdd(&cur_list, nullptr, nullptr, nullptr, NET_RECORD, "ethernet-1", 0, 0, nullptr);
    // Three adapters, one of them saturn's third by name.
    ASSERT_EQ(LibAddAdapter(saturn, "saturn$adpt3", nullptr, "lan0", LIB_NET_ETHERNET), 1);
    ASSERT_EQ(LibAddAdapter(saturn, "other$a", nullptr, "lan0", LIB_NET_ETHERNET), 1);
    ASSERT_EQ(LibAddAdapter(saturn, "other$b", nullptr, "lan0", LIB_NET_ETHERNET), 1);

    // Only this view has a zoomed object, so its channels are named after the host saturn. The
    // view called plain has no host and falls back to the icon name as the stem.
    VwDrawLib zoomed;
    zoomed.rows = VwNewRowTable();
    VwObject *host = makeObj(VW_MAINFRAME, saturn, nullptr);
    zoomed.zoomed_object = host;
    VwDrawLib plain;

    struct Case {
        const char *what;
        int kind;
        const char *icon;
        const VwDrawLib *view;
        std::string name;
    };
    // For disk, node, fddi and the channel without a host, the stem is the icon name. The bus
    // lines use a stem of their own with a hyphen: "nibus" gives "ethernet-" and "sbus" gives
    // "CI-". As "ethernet-1" is already a net of the store, the next Ethernet is "ethernet-2".
    std::vector<Case> cases = {
        {"a disk skips a name taken in another letter case", VW_DISK, "disk", &plain, "disk2"},
        {"a node", VW_WORKSTATION, "node", &plain, "node1"},
        {"an Ethernet bus line", VW_LIBRARY_ETHERNET, "nibus", &plain, "ethernet-2"},
        {"a CI bus line", VW_CI, "sbus", &plain, "CI-1"},
        {"a ring", VW_FDDI, "fddi", &plain, "fddi1"},
        {"a channel of a zoomed view, first", VW_CHANNEL, "channel", &zoomed, "saturn$CH1"},
        {"a channel of a view zoomed from nothing", VW_CHANNEL, "channel", &plain, "channel1"},
    };
    for (const Case &c : cases) EXPECT_EQ(VwNewObjectName(c.kind, c.icon, c.view), c.name) << c.what;

    // With two channels in the channel row the next is the third.
    for (const char *name : {"saturn$CH1", "saturn$CH2"})
        ASSERT_GE(VwInsertObject(makeObj(VW_CHANNEL, nullptr, name), zoomed.rows.get(), 0, 0), 1);
    EXPECT_EQ(VwNewObjectName(VW_CHANNEL, "channel", &zoomed), "saturn$CH3");
    // The number follows the adapters of the whole model, not those of the named host: venus has
    // none and still gets 3, because three exist. For saturn the name with 3 is taken, so it gets
    // 4.
    EXPECT_EQ(VwNewAdapterName("saturn"), "saturn$adpt4");
    EXPECT_EQ(VwNewAdapterName("venus"), "venus$adpt3");
    // The host is the text before the dollar sign; a name without one is returned whole.
    EXPECT_EQ(VwHostOfName("saturn$IBUS"), "saturn");
    EXPECT_EQ(VwHostOfName("Disk$C4"), "Disk");
    EXPECT_EQ(VwHostOfName("plain"), "plain");

    // TearDown empties only the network view's table, so the channels in this local table are
    // deleted here. The host object was not put into any table and is freed on its own; its
    // record, saturn, stays with the store.
    VwDeleteAll(nullptr, 0, zoomed.rows.get());
    VwFreeObjectRecord(host);
}

// A new node starts from the node that cur_node points at, its template, and then takes the
// default model for its kind under the template's system. Each case sets up a template of its own
// and draws one node from it.
TEST_F(ViewEdit, NewNodesTakeTheDefaultsOfTheirKindAndSystem) {
    struct Case {
        const char *template_os;
        int kind;
        const char *model;   // none: no model given
        int os_code;         // the code the model is looked up with
    };
    // The last case has no default model: a PC group drawn from an OSF1 template keeps the
    // template's CPU model, which shows up as 999 below.
    const Case cases[] = {
        {"VMS", VW_MAINFRAME, "V6610", 1},   {"OSF1", VW_MAINFRAME, "DS5810", 2},
        {"VMS", VW_WORKSTATION, "V3600", 1}, {"OSF1", VW_WORKSTATION, "DS5500", 2},
        {"VMS", VW_PC, "VS3600", 1},         {"OSF1", VW_PC, "DS5200", 2},
        {"VMS", VW_PC_GROUP, "WindowsNT", 1}, {"OSF1", VW_PC_GROUP, nullptr, 2},
    };
    int n = 0;
    for (const Case &c : cases) {
        const std::string base = "t" + std::to_string(++n), name = "new" + std::to_string(n);
        CsNode *templ = vtest::AddNode(base.c_str(), 3);
        std::snprintf(templ->os_name, sizeof templ->os_name, "%s", c.template_os);
        // 999 is a marker: if it is still there in the new node, the model was copied from the
        // template and not looked up.
        templ->cpu_model = 999;
        // Nodes of earlier cases stay in the list, so the template has to be chosen anew by its
        // number in each round.
        cur_node = static_cast<std::int16_t>(templ->number);
        VwObject *object = Drawn(c.kind, name.c_str());
        // Cleared after the template and the drawing, so that Changed() answers for
        // VwAddDataObject alone.
        SetConfigModified(0);
        report_model_ok = 1;
        ASSERT_EQ(VwAddDataObject(object, nullptr), 1) << name;
        CsNode *node = CsFind(cur_list->nodes, name.c_str());
        ASSERT_NE(node, nullptr);
        // Object and record must point at each other, and the new node becomes the one being
        // edited through node_ptr.
        EXPECT_EQ(object->Node(), node);
        EXPECT_EQ(node->view_object, object);
        EXPECT_EQ(node_ptr, node);
        EXPECT_EQ(node->ncpu, 1);
        EXPECT_TRUE(Changed());
        EXPECT_TRUE(vtest::Reported("OBJECT_ADDED", name));
        EXPECT_EQ(node->cpu_model, c.model ? LibGetCpuDbCpuId(c.os_code, c.model) : 999) << name;
        // A PC group gets a system of its own, type 15, whatever the template runs. Its CPU model
        // was still looked up with the template's code, 1 for the VMS case.
        if (c.kind == VW_PC_GROUP) {
            EXPECT_EQ(node->os_type, 15);
            EXPECT_STREQ(node->os_name, "INTNT");
            EXPECT_STREQ(node->os_version, "v4.0");
            EXPECT_EQ(node->group, 1);
        } else {
            EXPECT_EQ(node->group, 0);
        }
    }
}

// A refusal by VwAddDataObject has to leave the lists as they were and report why. The drawing
// itself succeeds each time, so the object stays in the view without a record.
TEST_F(ViewEdit, RefusedObjectsAddNothing) {
    vtest::AddNode("venus", 11);
    const int nodes = LibCount(cur_list->nodes);
    // "VENUS" collides with "venus" because names are compared without regard to letter case.
    VwObject *twin = Drawn(VW_MAINFRAME, "VENUS");
    EXPECT_EQ(VwAddDataObject(twin, nullptr), 0);
    EXPECT_TRUE(vtest::Reported("NAME_DEV_EXISTS", "CPU"));
    EXPECT_EQ(twin->model, nullptr);

    // A name the model files cannot carry: the store says so, nothing is made.
    VwObject *odd = Drawn(VW_LIBRARY_ETHERNET, "lan=1");
    EXPECT_EQ(VwAddDataObject(odd, nullptr), 0);
    EXPECT_TRUE(vtest::Reported("NAME_REFUSED", "lan=1"));
    EXPECT_EQ(cur_list->nets, nullptr);
    EXPECT_EQ(LibCount(cur_list->nodes), nodes);
    EXPECT_FALSE(Changed());

    // Without a class definition nothing is drawn into the model.
    LibFreeStorage(CsHead(&cur_list->class_defs), CLASSDEF_RECORD);
    vtest::Messages().clear();
    EXPECT_EQ(VwCanAddDataObject(), 0);
    EXPECT_EQ(VwAddDataObject(Drawn(VW_HSC, "hsc1"), nullptr), 0);
    EXPECT_TRUE(vtest::Reported("NO_CLASSES"));
    EXPECT_EQ(cur_list->servers, nullptr);
}

// Draws one object of several kinds and checks the values their records start with. The order
// matters for the bridges, as br2 takes its values from the br1 already present.
TEST_F(ViewEdit, DevicesTakeTheirDefaults) {
    CsNode *first = vtest::AddNode("venus", 11);
    // The software server drawn below is attached to "db", the class given type 8, although
    // "batch" was put on the node before it.
    CsClassDef *def = vtest::AddClassDef("db", "");
    def->class_type = 8;
    vtest::AddClassOn(first, "batch");
    vtest::AddClassOn(first, "db");
    struct Case {
        int kind;
        const char *name;
    };
    for (const Case &c : {Case{VW_HSC, "hsc1"}, Case{VW_FDDI, "ring1"}, Case{VW_BROUTER, "br1"}, Case{VW_BROUTER, "br2"},
                          Case{VW_SSERVER, "ss1"}, Case{VW_CHANNEL, "ch1"}}) {
        VwObject *object = Drawn(c.kind, c.name);
        ASSERT_EQ(VwAddDataObject(object, nullptr), 1) << c.name;
        // Both sides must agree: the record is missing for the channel and present for every other
        // kind. Adding a channel still returns 1.
        EXPECT_EQ(object->model == nullptr, c.kind == VW_CHANNEL) << c.name;
    }
    CsServer *hsc = CsFind(cur_list->servers, "hsc1");
    ASSERT_NE(hsc, nullptr);
    EXPECT_STREQ(hsc->Server()->server_model, "HS50");
    EXPECT_STREQ(hsc->Server()->host_kind, "HS");
    EXPECT_EQ(hsc->Server()->channels, 6);   // "HS50" is no model of the staged controller table
    EXPECT_EQ(CsFind(cur_list->nets, "ring1")->Net()->net_type, LIB_NET_FDDI);
    CsBrouter *br1 = CsFind(cur_list->brouters, "br1");
    EXPECT_EQ(br1->Brouter()->brouter_type, 2);
    EXPECT_EQ(br1->Brouter()->brouter_model, 1);
    EXPECT_EQ(br1->Brouter()->spare, 8);
    br1->Brouter()->brouter_type = 3;
    CsSserver *ss = CsFind(cur_list->sservers, "ss1");
    ASSERT_NE(ss, nullptr);
    EXPECT_EQ(ss->Call()->sserver_type, 2);
    // No node is named when the server is drawn, so it goes to venus, the only node in the list.
    EXPECT_EQ(ss->owner, first);
    EXPECT_EQ(ss->attach, CsFind(first->classes, "db"));
    EXPECT_TRUE(vtest::Reported("OBJECT_ADDED", "Software server ss1"));
    // A channel has no record until it is connected.
    EXPECT_EQ(FindRecord("ch1", View())->model, nullptr);
    // The second bridge copies the first as it was when drawn.
    EXPECT_EQ(CsFind(cur_list->brouters, "br2")->Brouter()->brouter_model, 1);
    EXPECT_TRUE(Changed());
}

// Each pair is asked about in both orders, since the user may pick either end first and the answer
// must be the same.
TEST_F(ViewEdit, ConnectionRulesOfAPcGroup) {
    // These records are outside the store and are declared first, so they outlive the objects
    // pointing at them, which are freed at the end of the test.
    vwtest::Records records;
    VwObject *group = records.Make(VW_PC_GROUP, "pcs");
    struct Case {
        int kind;
        bool allowed;
    };
    const Case cases[] = {{VW_LIBRARY_ETHERNET, true}, {VW_ETHERNET, true}, {VW_TOKEN_RING, true}, {VW_FDDI, true},
                          {VW_CI, false},              {VW_DSSI, false},    {VW_SCSI, false},       {VW_WAN, false},
                          {VW_DISK, false}};
    std::vector<VwObject *> made;
    for (const Case &c : cases) {
        VwObject *bus = records.Make(c.kind, "bus" + std::to_string(c.kind));
        made.push_back(bus);
        // Without this, a CANT_CONNECT left by an earlier refused kind would be found again in the
        // next round.
        vtest::Messages().clear();
        EXPECT_EQ(VwCanBeConnected(group, bus), c.allowed ? 1 : 0) << c.kind;
        EXPECT_EQ(VwCanBeConnected(bus, group), c.allowed ? 1 : 0) << c.kind;
        EXPECT_EQ(vtest::Reported("CANT_CONNECT"), !c.allowed) << c.kind;
    }
    for (VwObject *o : made) VwFreeObjectRecord(o);
    VwFreeObjectRecord(group);
}

// Follows one connection from start to end. The model and the view are changed by separate calls,
// model first: ConnectTwoDataObjects with VwConnectObjects, and later DisconnectTwoDataObjects
// with VwDisconnectObjects.
TEST_F(ViewEdit, NodeJoinsABusOnceWithANewAdapter) {
    CsNode *venus = vtest::AddNode("venus", 11);
    // This adapter sits on another net and only uses up the name "venus$adpt1", so the one made
    // for lan1 must be "venus$adpt2".
    ASSERT_EQ(LibAddAdapter(venus, "venus$adpt1", nullptr, "lan0", LIB_NET_ETHERNET), 1);
    auto *lan1 = static_cast<CsNet *>(LibAdd(&cur_list, nullptr, nullptr, nullptr, NET_RECORD, "lan1", 0, 0, nullptr));
    lan1->Net()->net_type = LIB_NET_ETHERNET;
    VwObject *node = Shown(VW_MAINFRAME, venus);
    VwObject *bus = Shown(VW_ETHERNET, lan1);
    ASSERT_EQ(VwCanBeConnected(node, bus), 1);
    int draw = 0;
    // The call records the connection in the model and sets draw to 1, which tells the caller that
    // a line is still to be drawn. The line is made by VwConnectObjects below.
    EXPECT_EQ(ConnectTwoDataObjects(bus, node, &draw), bus);
    EXPECT_EQ(draw, 1);
    VwConnectObjects(bus, node);
    EXPECT_NE(CsFind(venus->nets, "lan1"), nullptr);
    CsAdapter *adapter = CsFind(cur_list->adapters, "venus$adpt2");
    ASSERT_NE(adapter, nullptr);
    EXPECT_NE(LibFindAdapter(venus, lan1), nullptr);
    EXPECT_TRUE(Changed());
    EXPECT_EQ(dirty_model, 1);

    // The pair passed this same check before it was joined; now the existing connection makes it
    // fail, with a message naming the node.
    EXPECT_EQ(VwCanBeConnected(node, bus), 0);
    EXPECT_TRUE(vtest::Reported("NOMULTIPLE_CONNECTION", "venus"));

    // Disconnecting takes the adapter away and the line with it.
    ASSERT_EQ(CanBeDisconnected(node, bus), 1);
    DisconnectTwoDataObjects(node, bus);
    VwDisconnectObjects(nullptr, node, bus);
    EXPECT_TRUE(vtest::Reported("ADAPTER_DELETED", "venus$adpt2"));
    EXPECT_EQ(CsFind(cur_list->adapters, "venus$adpt2"), nullptr);
    EXPECT_EQ(AlreadyConnected(node, bus), 0);
    EXPECT_EQ(node->conn_count, 0);
    // With the connection gone there is nothing left to undo, so the check that returned 1 above
    // now returns 0 and warns.
    EXPECT_EQ(CanBeDisconnected(node, bus), 0);
    EXPECT_TRUE(vtest::Reported("WARN_CANT_FIND_CONNECT"));
}

// The channel number in the name counts from 1 and the disk's field from 0: "saturn$CH3" is stored
// as 2 and "saturn$CH1" as 0. As 0 is a real channel, -1 stands for none. The second round also
// shows that a disconnected disk can be joined again.
TEST_F(ViewEdit, DiskTakesItsChannelFromTheNameAndLosesItOnDisconnect) {
    CsNode *saturn = vtest::AddNode("saturn", 1);
    vtest::AddDiskOn(saturn, "dka0");
    CsDisk *disk = CsFind(cur_list->disks, "dka0");
    ASSERT_NE(disk, nullptr);
    VwObject *disk_object = Shown(VW_DISK, disk);
    struct Case {
        const char *channel;
        int index;
    };
    for (const Case &c : {Case{"saturn$CH3", 2}, Case{"saturn$CH1", 0}}) {
        VwObject *channel = Drawn(VW_CHANNEL, c.channel);
        ASSERT_EQ(VwCanBeConnected(disk_object, channel), 1) << c.channel;
        int draw = 0;
        ConnectTwoDataObjects(disk_object, channel, &draw);
        VwConnectObjects(disk_object, channel);
        EXPECT_EQ(disk->Disk()->channel, c.index) << c.channel;
        EXPECT_STREQ(disk->owner->name, "saturn");
        // The objects are passed in the opposite order from the connection, so disconnecting must
        // work out for itself which one is the disk.
        ASSERT_EQ(CanBeDisconnected(channel, disk_object), 1);
        DisconnectTwoDataObjects(channel, disk_object);
        VwDisconnectObjects(nullptr, channel, disk_object);
        EXPECT_EQ(disk->Disk()->channel, -1) << c.channel;
    }
}

// A channel named after a bus (no disk server of that name): a disk
// without a server gets a pseudo-server on the bus that every node on the
// bus reaches; its texts follow the bus.
TEST_F(ViewEdit, ChannelOfABusGivesADiskAPseudoServer) {
    struct Case {
        const char *bus;
        int net_type;
        const char *host_kind, *model;
    };
    const Case cases[] = {{"dssi0", LIB_NET_DSSI, "DSSI", "DSSI"}, {"scsi0", LIB_NET_SCSI, "SCSI", ""}};
    CsNode *saturn = vtest::AddNode("saturn", 1);
    int n = 0;
    for (const Case &c : cases) {
        const std::string adapter = "saturn$a" + std::to_string(++n), disk_name = "dkb" + std::to_string(n);
        // Adding the adapter also creates the named net, so the bus exists before a channel refers
        // to it.
        ASSERT_EQ(LibAddAdapter(saturn, adapter.c_str(), nullptr, c.bus, c.net_type), 1);
        // The null arguments leave the disk without a server, which is the condition for getting a
        // pseudo-server.
        ASSERT_EQ(LibAddDisk(nullptr, nullptr, disk_name.c_str(), 1), 1);
        CsDisk *disk = CsFind(cur_list->disks, disk_name.c_str());
        ASSERT_NE(disk, nullptr);
        VwObject *disk_object = Shown(VW_DISK, disk);
        VwObject *channel = Drawn(VW_CHANNEL, (std::string(c.bus) + "$CH2").c_str());
        int draw = 0;
        // Only the model is examined here, so no VwConnectObjects follows and the draw flag is not
        // looked at.
        ConnectTwoDataObjects(disk_object, channel, &draw);
        // The pseudo-server's name carries the disk's number, not the channel's, so each disk gets
        // its own.
        const std::string pseudo = "Disk$C" + std::to_string(disk->number);
        CsServer *server = CsFind(cur_list->servers, pseudo.c_str());
        ASSERT_NE(server, nullptr) << c.bus;
        EXPECT_STREQ(server->Server()->host_kind, c.host_kind) << c.bus;
        EXPECT_STREQ(server->Server()->server_model, c.model) << c.bus;
        // The head of the node list, here the only node, becomes the owner; the link is what ties
        // the server to the bus.
        EXPECT_EQ(server->owner, cur_list->nodes) << c.bus;
        EXPECT_EQ(server->link, CsFind(cur_list->nets, c.bus)) << c.bus;
        // The node keeps its own entry for the server, attached to the node's own entry for the
        // bus and not to the net record itself.
        const CsNodeServer *entry = CsFind(saturn->servers, pseudo.c_str());
        ASSERT_NE(entry, nullptr) << c.bus;
        EXPECT_EQ(entry->attach, CsFind(saturn->nets, c.bus)) << c.bus;
        EXPECT_STREQ(disk->owner->name, pseudo.c_str()) << c.bus;
        EXPECT_EQ(disk->Disk()->channel, 1) << c.bus;
        ASSERT_NE(CsFind(saturn->disks, disk_name.c_str()), nullptr) << c.bus;
    }
    // A channel of no host at all is refused with its message.
    ASSERT_EQ(LibAddDisk(nullptr, nullptr, "dkc", 1), 1);
    // Nothing stands before the dollar sign, so the name leads to neither a server nor a bus.
    VwObject *stray = Drawn(VW_CHANNEL, "$CH1");
    EXPECT_EQ(VwUpdateChannelRelations(stray, CsFind(cur_list->disks, "dkc"), 1), 0);
    EXPECT_TRUE(vtest::Reported("CANT_FIND_SERVER", "dkc"));
}

// A disk that has a server keeps it when joined to a bus's channel: the
// server goes onto the bus, and every node on the bus reaches it by the
// pseudo-server name "Disk$DSSI<disk number>" on a DSSI bus, by the bus's
// own name on any other.
TEST_F(ViewEdit, ADiskWithAServerTakesItToTheBusOfItsChannel) {
    struct Case {
        const char *node, *bus;
        int net_type;
        bool dssi;
    };
    // Each case has its own node and bus, so the server moved in the first round cannot affect the
    // second.
    const Case cases[] = {{"saturn", "dssi0", LIB_NET_DSSI, true}, {"venus", "scsi0", LIB_NET_SCSI, false}};
    for (const Case &c : cases) {
        CsNode *node = vtest::AddNode(c.node, 1);
        ASSERT_EQ(LibAddAdapter(node, (std::string(c.node) + "$a").c_str(), nullptr, c.bus, c.net_type), 1);
        const std::string disk_name = std::string(c.node) + "_d";
        vtest::AddDiskOn(node, disk_name.c_str());
        CsDisk *disk = CsFind(cur_list->disks, disk_name.c_str());
        ASSERT_NE(disk, nullptr) << c.bus;
        // AddDiskOn has put the disk behind a server named after the node; this is the server that
        // must survive the connection.
        CsServer *server = CsFind(cur_list->servers, c.node);
        ASSERT_EQ(disk->owner, server) << c.bus;
        VwObject *disk_object = Shown(VW_DISK, disk);
        VwObject *channel = Drawn(VW_CHANNEL, (std::string(c.bus) + "$CH3").c_str());
        int draw = 0;
        ConnectTwoDataObjects(disk_object, channel, &draw);
        EXPECT_EQ(disk->owner, server) << c.bus;
        EXPECT_EQ(server->link, CsFind(cur_list->nets, c.bus)) << c.bus;
        EXPECT_EQ(disk->Disk()->channel, 2) << c.bus;
        const std::string pseudo = c.dssi ? "Disk$DSSI" + std::to_string(disk->number) : std::string(c.bus);
        // Only the node's entry goes by the pseudo name; the server record in the store keeps the
        // node's name.
        const CsNodeServer *entry = CsFind(node->servers, pseudo.c_str());
        ASSERT_NE(entry, nullptr) << pseudo;
        EXPECT_EQ(entry->attach, CsFind(node->nets, c.bus)) << pseudo;
        // On a SCSI bus the texts of an existing server stay empty, unlike those of a new
        // pseudo-server, whose host kind becomes "SCSI".
        EXPECT_STREQ(server->Server()->host_kind, c.dssi ? "DSSI" : "") << c.bus;
        EXPECT_STREQ(server->Server()->server_model, c.dssi ? "DSSI" : "") << c.bus;
        EXPECT_EQ(CsFind(cur_list->servers, ("Disk$C" + std::to_string(disk->number)).c_str()), nullptr) << c.bus;
    }
}

// Deleting a selection is all or nothing: one object that may not go keeps the others too.
TEST_F(ViewEdit, DeleteChecksEverySelectedObjectFirst) {
    vwtest::BuildTwoNodes();
    VwShowConfiguration(cur_list);
    CsNode *venus = CsFind(cur_list->nodes, "venus");
    // Users on the node count as load, and a node with load may not be deleted.
    venus->node_users = 5;
    VwObject *node = FindRecord("venus", View());
    VwObject *bridge = FindRecord("br0", View());
    ASSERT_NE(node, nullptr);
    ASSERT_NE(bridge, nullptr);
    VwSelectionRemoveCb(nullptr);
    // The bridge is selected before the loaded node on purpose: if objects were checked and
    // deleted one by one, it would be gone before the refusal.
    VwHighlightSelection(nullptr, bridge);
    VwHighlightSelection(nullptr, node);
    EXPECT_EQ(VwSelectedCount(), 2);
    // With two objects selected, the one added last is the one named.
    EXPECT_STREQ(VwGetSelObject(), "venus");
    EXPECT_EQ(VwDeleteSelection(nullptr), 0);
    EXPECT_TRUE(vtest::Reported("NODE_HAS_LOAD"));
    EXPECT_NE(CsFind(cur_list->brouters, "br0"), nullptr);
    EXPECT_EQ(FindRecord("br0", View()), bridge);
    EXPECT_EQ(VwSelectedCount(), 2);

    // Shift toggles one object out; the bridge alone goes.
    VwHighlightSelection(nullptr, node);
    ASSERT_EQ(VwSelectedCount(), 1);
    EXPECT_EQ(VwDeleteSelection(nullptr), 1);
    EXPECT_EQ(CsFind(cur_list->brouters, "br0"), nullptr);
    EXPECT_EQ(FindRecord("br0", View()), nullptr);
    EXPECT_EQ(VwSelectedCount(), 0);
    EXPECT_TRUE(vtest::Reported("OBJECT_DELETED", "br0"));
    EXPECT_TRUE(Changed());

    // A node without load goes from the list; the last node is the one edited.
    venus->node_users = 0;
    VwHighlightSelection(nullptr, node);
    EXPECT_EQ(VwDeleteSelection(nullptr), 1);
    EXPECT_EQ(CsFind(cur_list->nodes, "venus"), nullptr);
    EXPECT_EQ(LibCount(cur_list->nodes), 1);
    // node_ptr must not be left on the deleted node, so it moves to mars, the only one remaining.
    EXPECT_EQ(node_ptr, CsFind(cur_list->nodes, "mars"));
    EXPECT_EQ(FindRecord("venus", View()), nullptr);
    EXPECT_NE(FindRecord("mars", View()), nullptr);
}

// Adds a software server through the view and deletes it through the selection, so that record and
// object must both go.
TEST_F(ViewEdit, DeletedSoftwareServerLeavesTheModel) {
    vtest::AddNode("venus", 11);
    VwObject *server = Drawn(VW_SSERVER, "ss1");
    ASSERT_EQ(VwAddDataObject(server, nullptr), 1);
    ASSERT_NE(CsFind(cur_list->sservers, "ss1"), nullptr);
    VwSelectionRemoveCb(nullptr);
    VwInsertIntoSelection(server);
    // Inserting the same object again must not list it twice, as the deletion goes through the
    // selected objects.
    VwInsertIntoSelection(server);
    EXPECT_EQ(VwSelectedCount(), 1);
    EXPECT_EQ(VwDeleteSelection(nullptr), 1);
    EXPECT_EQ(CsFind(cur_list->sservers, "ss1"), nullptr);
    EXPECT_EQ(FindRecord("ss1", View()), nullptr);
}

// A disk set lives only as long as it has members. Deleting through DeleteDataObject has to notice
// when the last one goes and then remove the master as well.
TEST_F(ViewEdit, LastMemberOfADiskSetTakesItsMaster) {
    CsNode *saturn = vtest::AddNode("saturn", 1);
    for (const char *name : {"DS1", "dka0", "dka1"}) vtest::AddDiskOn(saturn, name);
    CsDisk *master = CsFind(cur_list->disks, "DS1");
    ASSERT_EQ(LibDisksetAdd(master, CsFind(cur_list->disks, "dka0")), 1);
    ASSERT_EQ(LibDisksetAdd(master, CsFind(cur_list->disks, "dka1")), 1);
    // Only the master is shown in the view; the members are deleted by name, kind and record
    // without having an object there.
    VwObject *shown = Shown(VW_DISK, master);
    ASSERT_NE(shown, nullptr);

    // One member goes: the set stays.
    EXPECT_EQ(DeleteDataObject(nullptr, "dka0", VW_DISK, CsFind(cur_list->disks, "dka0")), 1);
    EXPECT_EQ(CsFind(cur_list->disks, "dka0"), nullptr);
    ASSERT_NE(CsFind(cur_list->disks, "DS1"), nullptr);
    // The same object must still be there, not one drawn anew.
    EXPECT_EQ(FindRecord("DS1", View()), shown);
    // The last one takes the master, its object too.
    EXPECT_EQ(DeleteDataObject(nullptr, "dka1", VW_DISK, CsFind(cur_list->disks, "dka1")), 1);
    EXPECT_EQ(CsFind(cur_list->disks, "dka1"), nullptr);
    EXPECT_EQ(CsFind(cur_list->disks, "DS1"), nullptr);
    EXPECT_EQ(FindRecord("DS1", View()), nullptr);
    EXPECT_TRUE(vtest::Reported("OBJECT_DELETED", "DS1"));
}

}  // namespace
