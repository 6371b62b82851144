// The network description file read into a measured list.
#include <gtest/gtest.h>

#include <string>

#include "../model/model_fixture.h"
#include "cs_model_run.h"
#include "lib_codes.h"
#include "test_support.h"

namespace {

// Each test writes a small network description as text, feeds it to CmdReadNet, and checks what
// the call returns, which messages it reports and what it leaves in cur_list. SetUp gives that
// list three nodes with two classes apiece, because adapter and work records attach to nodes and
// classes that are already there. Read rewrites one file in a temporary directory and passes back
// the reader's result, and Traffic picks a work entry out of a node's class. The reader works on
// shared globals such as cur_list and network_data, so a second Read in one test meets what the
// first left behind.
class NetFile : public mtest::ModelTest {
  protected:
    void SetUp() override {
        ModelTest::SetUp();
        // NODE1 and NODE2 share a prefix that OTHER lacks, so the work tests can tell selected
        // nodes from skipped ones.
        for (const char *name : {"NODE1", "NODE2", "OTHER"}) {
            CsNode *node = Node(name, 2);
            // Packets of a work record are stored per transaction, so this count is the divisor
            // the tests rely on: PACK=100 becomes 100 / 50 = 2.
            ClassOn(node, "BATCH_A")->w.transactions = 50.0;
            ClassOn(node, "INTER")->w.transactions = 10.0;
        }
        nclass = LibCount(cur_list->class_defs);
    }
    int Read(const std::string &text) {
        const std::string path = dir_.file("net.cfg");
        vtest::WriteFile(path, text);
        return CmdReadNet(path.c_str());
    }
    // The node and class must exist, as both lookups are dereferenced unchecked. The index n
    // counts from 0, and a list with n or fewer entries gives null, which the tests use to show
    // that no further record was added.
    static CsTraffic *Traffic(const char *node, const char *cls, int n = 0) {
        CsTraffic *t = CsFind(CsFind(cur_list->nodes, node)->classes, cls)->traffic;
        while (t && n-- > 0) t = t->next;
        return t;
    }
    vtest::TempDir dir_;
};

TEST_F(NetFile, VersionRecordDecides) {
    struct Case {
        const char *text;
        int result;
        const char *key;
    };
    const Case cases[] = {
        {"! comment\n\nVERSION=V1.1\n", 1, ""},
        {"version: v1.10\n", 1, ""},
        {"VERSION=V2.0\n", 0, "UNKN_BASE_VERS"},
        {"VERSION\n", 0, "UNKN_BASE_VERS"},
        {"NET:NAME=LAN1\n", 0, "NOREAD"},
    };
    for (const Case &c : cases) {
        // An accepted case leaves this at 1, so without the reset the refused cases that follow
        // would not read back as 0.
        network_data = 0;
        // Two cases expect the same key, so a message kept from the first would let the second
        // pass without reporting anything.
        mtest::Messages().clear();
        EXPECT_EQ(Read(c.text), c.result) << c.text;
        if (*c.key) {
            EXPECT_TRUE(mtest::Reported(c.key)) << c.text;
        }
        EXPECT_EQ(network_data, c.result) << c.text;
    }
}

TEST_F(NetFile, RefusalsAddNothing) {
    EXPECT_EQ(CmdReadNet(nullptr), 0);
    EXPECT_EQ(CmdReadNet(dir_.file("missing").c_str()), 0);
    EXPECT_TRUE(mtest::Reported("NOOPEN"));

    // This read has to succeed, since the refusal of LAN2 below depends on a network already being
    // loaded.
    ASSERT_EQ(Read("VERSION=V1.1\nNET:NAME=LAN1\n"), 1);
    EXPECT_EQ(Read("VERSION=V1.1\nNET:NAME=LAN2\n"), 0);
    EXPECT_TRUE(mtest::Reported("ALREADY_HAVE_NET"));
    EXPECT_EQ(CsFind(cur_list->nets, "LAN2"), nullptr);

    // The reset drops the network loaded above, and the new list has a name but no nodes. The same
    // text that was accepted before is now refused for a different reason, NO_MERG_READ.
    CsModelReset();
    LibAdd(&global_list, nullptr, nullptr, nullptr, LIST_RECORD, "MEASURED", 0, 1, nullptr);
    cur_list = global_list;
    EXPECT_EQ(Read("VERSION=V1.1\nNET:NAME=LAN1\n"), 0);
    EXPECT_TRUE(mtest::Reported("NO_MERG_READ"));
}

TEST_F(NetFile, NetRecordsWithContinuationAndAbbreviatedKeys) {
    // The escaped backslash before the line end joins the next line to LAN1's record. If the join
    // failed, SPEED, LOAD and the keys after them would not reach LAN1.
    ASSERT_EQ(Read("VERSION=V1.1\n"
                   "NET:NAME=LAN1:TYPE=ETHERNET:\\\n"
                   "SPEED=10:LOAD=20:THRES=60:NODES=3:LENGTH=100:VENDOR=ACME\n"
                   "NETWORK:NAME=X:LOAD=50:SPEED=100:THRE=5:threshold=7\n"
                   "NET:NAME=RING:TYPE=TOKEN\n"),
              1);
    CsNet *lan = CsFind(cur_list->nets, "LAN1");
    ASSERT_NE(lan, nullptr);
    EXPECT_EQ(lan->Net()->net_type, LIB_NET_ETHERNET);
    EXPECT_DOUBLE_EQ(lan->Net()->speed, 10.0);
    // LOAD is a percentage of the speed: 20 percent of 10 is 2.
    EXPECT_DOUBLE_EQ(lan->Net()->traffic, 2.0);
    EXPECT_DOUBLE_EQ(lan->Net()->threshold, 60.0);
    EXPECT_EQ(lan->Net()->attached_nodes, 3);
    EXPECT_DOUBLE_EQ(lan->Net()->length, 100.0);
    EXPECT_STREQ(lan->Net()->vendor, "ACME");
    // LOAD before SPEED takes the old speed (none yet: counted as 1, as the
    // base model file's reader does); THRE and threshold are no keys.
    CsNet *x = CsFind(cur_list->nets, "X");
    ASSERT_NE(x, nullptr);
    EXPECT_DOUBLE_EQ(x->Net()->traffic, 0.5);
    EXPECT_DOUBLE_EQ(x->Net()->threshold, 0.0);
    EXPECT_EQ(CsFind(cur_list->nets, "RING")->Net()->net_type, LIB_NET_TOKENRING);
    EXPECT_EQ(network_change, 1);
}

TEST_F(NetFile, AdaptersAttachToTheirNodes) {
    // Node and net names are given in lower case for EWA0 and must still find NODE1 and LAN1. The
    // nets come first, so they exist when the adapter records name them.
    ASSERT_EQ(Read("VERSION=V1.1\n"
                   "NET:NAME=LAN1:TYPE=ETHERNET:SPEED=10\n"
                   "NET:NAME=FIB:TYPE=FC\n"
                   "ADAP:NAME=EWA0:TYPE=XYZ:CPU=node1:BUS=lan1\n"
                   "ADAPTER:NAME=FC0:CPU=NODE2:\\\n"
                   "BUS=FIB:CLASS=whatever\n"
                   "ADAP:NAME=LOST:CPU=NOBODY:BUS=LAN1\n"),
              1);
    CsNode *n1 = CsFind(cur_list->nodes, "NODE1");
    CsNode *n2 = CsFind(cur_list->nodes, "NODE2");
    CsNodeAdapter *e = CsFind(n1->adapters, "EWA0");
    ASSERT_NE(e, nullptr);
    // An adapter has two entries, one in the list and one under its node, and the node's entry
    // links to the list's.
    EXPECT_EQ(e->link, CsFind(cur_list->adapters, "EWA0"));
    EXPECT_EQ(e->owner, n1);
    ASSERT_NE(e->attach, nullptr);
    // The attachment points to the node's own net entry, not the list's. The link checked next
    // leads from there to the shared LAN1.
    EXPECT_EQ(e->attach, CsFind(n1->nets, "LAN1"));
    EXPECT_EQ(CsFind(n1->nets, "LAN1")->link, CsFind(cur_list->nets, "LAN1"));
    // EWA0 is counted under NI although its TYPE is XYZ, and FC0 below is counted under FC with no
    // TYPE at all. Their nets are of type ETHERNET and FC.
    EXPECT_EQ(n1->adapter_counts[CS_BUS_NI], 1);
    ASSERT_NE(CsFind(n2->adapters, "FC0"), nullptr);
    EXPECT_EQ(n2->adapter_counts[CS_BUS_FC], 1);
    // An adapter whose CPU names no node gets no node entries.
    EXPECT_EQ(CsFind(cur_list->adapters, "LOST")->owner, nullptr);
    for (CsNode *n = cur_list->nodes; n; n = n->Next()) EXPECT_EQ(CsFind(n->adapters, "LOST"), nullptr);
}

TEST_F(NetFile, BridgesAndConnections) {
    // BR10 must come before BR1, because the test needs a longer name already listed when the
    // shorter one is read. The CONN record then says br1 and reaches BR10 by the same containment.
    ASSERT_EQ(Read("VERSION=V1.1\n"
                   "NET:NAME=LAN1\nNET:NAME=LAN2\n"
                   "BROUT:NAME=BR10:TYPE=BRIDGE:MODEL=NOSUCH\n"
                   "BROUT:NAME=BR1:MODEL=X\n"
                   "BROUT:NAME=RT\n"
                   "CONN:BROUT=br1:NET=lan1:NET=LAN2:NET=NONE\n"),
              1);
    // BR1 is taken as present: BR10 contains it.
    EXPECT_EQ(LibCount(cur_list->brouters), 2);
    CsBrouter *br = CsFind(cur_list->brouters, "BR10");
    ASSERT_NE(br, nullptr);
    EXPECT_EQ(br->Brouter()->brouter_model, 0);
    EXPECT_EQ(br->Brouter()->spare, 8);
    // LAN1 and LAN2 are counted; NET=NONE adds nothing.
    EXPECT_EQ(br->Brouter()->brouter_net_count, 2);
    CsNet *lan1 = CsFind(cur_list->nets, "LAN1");
    EXPECT_TRUE(SPNIsConnected(br, br->connections, lan1, lan1->connections));
}

TEST_F(NetFile, WorkRecordsCarryTheirValuesOver) {
    // SOUR and CLAS are prefixes: "node" selects NODE1 and NODE2 but not OTHER, and BATCH selects
    // BATCH_A but not INTER. The second record gives only DEST, so its source, class and packets
    // come from the first.
    ASSERT_EQ(Read("VERSION=V1.1\n"
                   "WORK:SOUR=node:CLAS=BATCH:DEST=srv1:PROTO=TCP:SIZ=1.5:PACK=100\n"
                   "WORK:DEST=SRV2\n"
                   "WORK:DEST=SRV3:RATE=4\n"
                   "WORK:PACK\n"),
              1);
    for (const char *node : {"NODE1", "NODE2"}) {
        CsTraffic *t = Traffic(node, "BATCH_A");
        ASSERT_NE(t, nullptr) << node;
        // The destination was written as srv1 and is stored in upper case.
        EXPECT_STREQ(t->destination, "SRV1");
        EXPECT_EQ(t->protocol, 4);
        EXPECT_DOUBLE_EQ(t->size, 1.5);
        EXPECT_DOUBLE_EQ(t->packets, 2.0);
        CsTraffic *second = Traffic(node, "BATCH_A", 1);
        ASSERT_NE(second, nullptr);
        EXPECT_STREQ(second->destination, "SRV2");
        // The carried value is the 100 packets of the first record, divided again by the 50
        // transactions. Carrying the quotient and dividing that would give 0.04.
        EXPECT_DOUBLE_EQ(second->packets, 2.0);
        // The record with RATE is dropped, and so is the key without a value.
        EXPECT_EQ(Traffic(node, "BATCH_A", 2), nullptr);
        EXPECT_EQ(Traffic(node, "INTER"), nullptr);
    }
    EXPECT_EQ(Traffic("OTHER", "BATCH_A"), nullptr);
}

TEST_F(NetFile, WorkRecordWithoutEarlierValuesAndALongDestination) {
    const std::string dest(80, 'D');
    // The bare WORK record puts an entry on both classes of every node, and the second record adds
    // one to INTER alone.
    ASSERT_EQ(Read("VERSION=V1.1\nWORK\nWORK:CLAS=INTER:DEST=" + dest + "\n"), 1);
    // An empty prefix matches every node and class; unset values are 0.
    for (CsNode *n = cur_list->nodes; n; n = n->Next()) {
        CsTraffic *t = CsFind(n->classes, "BATCH_A")->traffic;
        ASSERT_NE(t, nullptr);
        EXPECT_STREQ(t->destination, "");
        EXPECT_EQ(t->protocol, 0);
        EXPECT_DOUBLE_EQ(t->packets, 0.0);
        CsTraffic *inter = CsFind(n->classes, "INTER")->traffic;
        ASSERT_NE(inter, nullptr);
        // INTER's first entry comes from the bare record, so the long destination is in the one
        // after it. All 80 characters must survive, which a shorter fixed buffer would cut.
        ASSERT_NE(inter->next, nullptr);
        EXPECT_EQ(std::string(inter->next->destination), dest);
    }
}

}  // namespace
