// The view model without a display: the kinds' tables, insertion into a
// row table by band, the lookups, the chains of objects that show one
// record, and the network view built from the store (twice adds nothing).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <tuple>
#include <vector>

#include "cs_model.h"
#include "lib_codes.h"
#include "model_builders.h"
#include "pl_view.h"
#include "view_fixture.h"

namespace {

// Three tables are read for each kind. The band orders the rows of a view, with low numbers nearer
// the top and 0 for no band; the mode says how the kind is drawn; the last is the model's net
// type, 0 for anything that is not a net. Kinds 0 and 29 get the empty answer from all three.
TEST(ViewKinds, BandsModesAndNetTypes) {
    struct Case {
        int kind, band, mode, net_type;
    };
    const Case cases[] = {
        {VW_MAINFRAME, 4, VW_MODE_ICON, 0},         {VW_LIBRARY_ETHERNET, 3, VW_MODE_BUS, LIB_NET_ETHERNET},
        {VW_CI, 5, VW_MODE_BUS, LIB_NET_CI},         {VW_ETHERNET, 3, VW_MODE_BUS, LIB_NET_ETHERNET},
        {VW_FDDI, 2, VW_MODE_RING, LIB_NET_FDDI},    {VW_HSC, 7, VW_MODE_ICON, 0},
        {VW_KIND_10, 11, VW_MODE_NONE, 0},           {VW_DISK, 12, VW_MODE_ICON, 0},
        {VW_BRIDGE, 6, VW_MODE_NONE, 0},             {VW_BROUTER, 1, VW_MODE_ICON, 0},
        {VW_IO_BUS, 9, VW_MODE_IO_BUS, 0},           {VW_CHANNEL, 10, VW_MODE_ICON, 0},
        {VW_SSERVER, 0, VW_MODE_NONE, 0},            {VW_KIND_20, 0, VW_MODE_NONE, 0},
        {VW_SCSI, 9, VW_MODE_BUS, LIB_NET_SCSI},     {VW_PC_GROUP, 4, VW_MODE_ICON, 0},
        {VW_ADAPTER, 3, VW_MODE_ICON, 0},            {VW_TOKEN_RING, 2, VW_MODE_RING, LIB_NET_TOKENRING},
        {VW_WAN, 3, VW_MODE_BUS, LIB_NET_POINT},     {VW_GSMI, 5, VW_MODE_BUS, LIB_NET_GSMI},
        {VW_FC, 9, VW_MODE_BUS, LIB_NET_FC},         {0, 0, VW_MODE_NONE, 0},
        {29, 0, VW_MODE_NONE, 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(VwGetPriorityNumber(c.kind), c.band) << c.kind;
        EXPECT_EQ(VwObjMode(c.kind), c.mode) << c.kind;
        EXPECT_EQ(VwMapGUINetToOstrel(c.kind), c.net_type) << c.kind;
    }
    // The model's nets, an HSC's type letter and the PC group code.
    const std::pair<int, int> nets[] = {{LIB_NET_CI, VW_CI},     {LIB_NET_DSSI, VW_DSSI},     {LIB_NET_FDDI, VW_FDDI},
                                        {LIB_NET_ETHERNET, VW_ETHERNET}, {LIB_NET_SCSI, VW_SCSI},
                                        {LIB_NET_TOKENRING, VW_TOKEN_RING}, {LIB_NET_POINT, VW_WAN},
                                        {LIB_NET_MC, VW_MC},     {LIB_NET_GSMI, VW_GSMI},     {LIB_NET_FC, VW_FC},
                                        {17, VW_PC_GROUP},       {'H', VW_HSC},               {5, 0},
                                        {0, 0}};
    // The way back is not a full inverse: both VW_ETHERNET and VW_LIBRARY_ETHERNET map to
    // LIB_NET_ETHERNET, but that type leads back to VW_ETHERNET alone. Numbers without a kind,
    // such as 5, give 0.
    for (auto [net, kind] : nets) EXPECT_EQ(VwMapOstrelNetToGUI(net), kind) << net;
    EXPECT_STREQ(VwIconLiteral(VW_BROUTER), "Abridgepixmap");
    EXPECT_STREQ(VwIconLiteral(VW_BRIDGE), "Abridgepixmap");
    EXPECT_STREQ(VwIconLiteral(VW_ETHERNET), "");
}

// One insertion: the object, the column and row asked for, the row the
// insertion answers, and where the object is once every step is done.
struct InsertStep {
    int kind;
    const char *name;
    // Column 0 asks the insertion to choose the place itself. Only a column above 0 together with
    // a row forces the position.
    int column, row;
    // This is the row at the moment of insertion, or -1 if the object is refused. Later steps can
    // push the object further down, so it may differ from final_row.
    int answer;
    int final_column, final_row;
};
// The steps run in order on one table, which starts empty for each case.
struct InsertCase {
    const char *what;
    std::vector<InsertStep> steps;
    std::vector<std::string> rows;   // the names in rows 1, 2, ...
};

// The main path through insertion: find the row of the object's band, or open one where the band
// belongs and move the rows below down by one. Buses of one band do not share a row unless they
// are told to.
TEST(ViewRows, InsertionByBand) {
    // Traced for the case with a row between: b1 (band 1) takes row 1 and n1 (band 4) row 2. The
    // token ring, band 2, belongs between them, so it opens row 2 and n1 moves to row 3. The disk,
    // band 12, goes below everything, to row 4.
    const InsertCase cases[] = {
        {"the first object of an empty table goes to row 1 whatever its band",
         {{VW_HSC, "h1", 0, 0, 1, 0, 1}},
         {"h1"}},
        {"objects of one band share a row",
         {{VW_WORKSTATION, "n1", 0, 0, 1, 0, 1}, {VW_WORKSTATION, "n2", 0, 0, 1, 1, 1}, {VW_CLUSTER, "c1", 0, 0, 1, 2, 1}},
         {"n1 n2 c1"}},
        {"each bus of a band takes a row of its own, the newest on top; an adapter joins the top one",
         {{VW_ETHERNET, "e1", 0, 0, 1, 0, 2}, {VW_ETHERNET, "e2", 0, 0, 1, 0, 1}, {VW_ADAPTER, "a1", 0, 0, 1, 1, 1}},
         {"e2 a1", "e1"}},
        {"a band between two used rows opens a row between them",
         {{VW_BROUTER, "b1", 0, 0, 1, 0, 1},
          {VW_WORKSTATION, "n1", 0, 0, 2, 0, 3},
          {VW_TOKEN_RING, "t1", 0, 0, 2, 0, 2},
          {VW_DISK, "d1", 0, 0, 4, 0, 4}},
         {"b1", "t1", "n1", "d1"}},
        {"a band above every used row opens row 1",
         {{VW_WORKSTATION, "n1", 0, 0, 1, 0, 2}, {VW_BROUTER, "b1", 0, 0, 1, 0, 1}},
         {"b1", "n1"}},
        {"a row without a column: the band's row, the row kept in the object",
         {{VW_BROUTER, "b1", 0, 0, 1, 0, 1}, {VW_WORKSTATION, "n1", 0, 7, 2, 0, 7}},
         {"b1", "n1"}},
        {"a column and a row: that row and column",
         {{VW_BROUTER, "b1", 0, 0, 1, 0, 1}, {VW_WORKSTATION, "n1", 3, 5, 5, 3, 5}},
         {"b1", "", "", "", "n1"}},
        {"a bus given a row and column joins that row",
         {{VW_ETHERNET, "e1", 0, 0, 1, 0, 1}, {VW_ETHERNET, "e2", 1, 1, 1, 1, 1}},
         {"e1 e2"}},
        {"a name already in the table is refused",
         {{VW_WORKSTATION, "n1", 0, 0, 1, 0, 1}, {VW_MAINFRAME, "n1", 0, 0, -1, 0, 0}},
         {"n1"}},
        {"kinds without a band share a row below the banded ones",
         {{VW_WORKSTATION, "n1", 0, 0, 1, 0, 1}, {VW_SSERVER, "s1", 0, 0, 2, 0, 2}, {VW_SSERVER, "s2", 0, 0, 2, 1, 2}},
         {"n1", "s1 s2"}},
    };
    for (const InsertCase &c : cases) {
        SCOPED_TRACE(c.what);
        vwtest::Records records;
        vwtest::Table table;
        std::vector<VwObject *> objects;
        for (const InsertStep &s : c.steps) {
            VwObject *o = records.Make(s.kind, s.name);
            ASSERT_NE(o, nullptr);
            EXPECT_EQ(VwInsertObject(o, table.get(), s.column, s.row), s.answer) << s.name;
            // A refused object does not belong to the table, so whoever made it has to free it.
            if (s.answer < 0) {
                VwFreeObjectRecord(o);
                o = nullptr;
            }
            // A null is stored for a refused object too, which keeps the indexes in step with the
            // list of steps.
            objects.push_back(o);
        }
        // Checked only after the last step, because each insertion can still move the objects
        // placed before it.
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            if (!objects[i]) continue;
            EXPECT_EQ(objects[i]->column, c.steps[i].final_column) << c.steps[i].name;
            // The row in the object is not always its row in the table: with row 7 and column 0
            // asked for, n1 stands in table row 2 and keeps 7. That is why the rows are compared
            // separately below.
            EXPECT_EQ(objects[i]->row, c.steps[i].final_row) << c.steps[i].name;
        }
        // All rows are looked at, up to the last, so an object that landed somewhere unexpected is
        // found. Rows beyond the expected list must be empty.
        for (int r = 1; r <= VW_LAST_ROW; ++r) {
            const std::string expected = r <= static_cast<int>(c.rows.size()) ? c.rows[static_cast<std::size_t>(r - 1)] : "";
            EXPECT_EQ(table.Row(r), expected) << "row " << r;
        }
    }
}

// Grid marks are stored by row and column, apart from the objects. When an insertion opens a row,
// the marks have to move with the objects, or icons would later be kept out of free cells and let
// into taken ones.
TEST(ViewRows, MovedRowsTakeTheirGridCellsAlong) {
    vwtest::Records records;
    vwtest::Table table;
    VwObject *node = records.Make(VW_WORKSTATION, "n1");
    VwObject *ring = records.Make(VW_TOKEN_RING, "t1");
    ASSERT_EQ(VwInsertObject(node, table.get(), 0, 0), 1);
    // Computing the geometry is what marks the cell, here (1, 0). Insertion alone marks nothing.
    VwComputeGeometry(-1, node, 1, table.get());
    ASSERT_EQ(VwInsertObject(ring, table.get(), 0, 0), 1);   // band 2 above band 4: node to row 2
    VwComputeGeometry(-1, ring, 1, table.get());             // cells 0 and 1 of row 1
    VwObject *bridge = records.Make(VW_BROUTER, "b1");
    ASSERT_EQ(VwInsertObject(bridge, table.get(), 0, 0), 1);   // band 1: both move down
    auto marked = [&](int row, int column) {
        const VwGridMapEntry *e = VwFindGridmap(row, column, table.get());
        return e && e->mark == 'T';
    };
    // The node was moved twice, from row 1 to 2 for the ring and to 3 for the bridge, and its mark
    // with it.
    EXPECT_TRUE(marked(3, 0));    // the node's cell
    // The bridge now stands in row 1, but its geometry has not been computed, so any mark in that
    // row would be one left behind.
    EXPECT_FALSE(marked(1, 0));
    EXPECT_TRUE(marked(2, 0));    // the ring's cells
    EXPECT_TRUE(marked(2, 1));
    EXPECT_FALSE(marked(1, 1));
    EXPECT_EQ(node->row, 3);
    EXPECT_EQ(ring->row, 2);
}

// With every row in use, an insertion that needs a new row has to fail as a whole. Kinds whose
// band already has a row are still given that row.
TEST(ViewRows, AFullTableTakesNothingItHasNoRowFor) {
    vwtest::Records records;
    vwtest::Table table;
    for (int r = 1; r <= VW_LAST_ROW; ++r) {
        VwObject *o = records.Make(VW_WORKSTATION, "n" + std::to_string(r));
        // Column 1 with an explicit row puts one object in each row. With column 0 they would all
        // gather in the row of their band.
        ASSERT_EQ(VwInsertObject(o, table.get(), 1, r), r);
    }
    EXPECT_EQ(VwGetRowForKind(VW_BROUTER, table.get()), -1);   // would open a row
    EXPECT_EQ(VwGetRowForKind(VW_DISK, table.get()), -1);      // would take row 256
    // Several rows hold this band, and the topmost is the answer.
    EXPECT_EQ(VwGetRowForKind(VW_PC, table.get()), 1);         // its band's row is there
    VwObject *bus = records.Make(VW_ETHERNET, "e1");
    // Band 3 lies above the band of the workstations, so the bus would need a row of its own at
    // the top.
    EXPECT_EQ(VwInsertObject(bus, table.get(), 0, 0), -1);
    VwFreeObjectRecord(bus);
    // The refusal came before any row was moved: row 1 still holds its first object.
    EXPECT_EQ(table.Row(1), "n1");
}

// The lookups report a miss in different ways: VwFindObject and VwFindObjectInRow answer -1,
// VwFindObjectRowNumber 0 and FindRecord null. Rows count from 1 and positions within a row from
// 0.
TEST(ViewRows, Lookups) {
    vwtest::Records records;
    vwtest::Table table;
    for (const char *name : {"n1", "n2", "n3"}) VwInsertObject(records.Make(VW_WORKSTATION, name), table.get(), 0, 0);
    // Inserted last but of band 1, so it opens row 1 and the three nodes are found in row 2.
    VwInsertObject(records.Make(VW_BROUTER, "b1"), table.get(), 0, 0);
    int position = -1;
    EXPECT_EQ(VwFindObject("n3", table.get(), &position), 2);
    EXPECT_EQ(position, 2);
    EXPECT_EQ(VwFindObject("b1", table.get(), &position), 1);
    EXPECT_EQ(position, 0);
    EXPECT_EQ(VwFindObject("N3", table.get(), &position), -1);   // exact names only
    // A miss leaves the position alone: the 0 is still the one found for b1.
    EXPECT_EQ(position, 0);
    EXPECT_EQ(VwFindObjectRowNumber("n2", table.get()), 2);
    EXPECT_EQ(VwFindObjectRowNumber("zz", table.get()), 0);
    EXPECT_EQ(VwFindObjectInRow("n2", 2, table.get()), 1);
    EXPECT_EQ(VwFindObjectInRow("n2", 1, table.get()), -1);
    EXPECT_STREQ(FindRecord("n1", table.get())->Name(), "n1");
    // A null name or a null table is answered with null.
    EXPECT_EQ(FindRecord(nullptr, table.get()), nullptr);
    EXPECT_EQ(FindRecord("n1", nullptr), nullptr);
    // Objects without a record own their names.
    VwObject *channel = makeObj(VW_CHANNEL, nullptr, "h1$CH1");
    ASSERT_NE(channel, nullptr);
    VwInsertObject(channel, table.get(), 0, 0);
    // The name handed to makeObj is enough to find the object, though no record stands behind it.
    EXPECT_EQ(FindRecord("h1$CH1", table.get()), channel);
    // A workstation cannot exist without its record, even when a name is given. The cast chooses
    // the overload for nodes.
    EXPECT_EQ(makeObj(VW_WORKSTATION, static_cast<CsNode *>(nullptr), "n9"), nullptr);
    // Without a record the name is all that identifies the object, so a null name is refused as
    // well.
    EXPECT_EQ(makeObj(VW_IO_BUS, nullptr, nullptr), nullptr);
}

// The objects are first forced into rows that do not fit their bands: the disk on top and the
// bridge beside the node. Reordering places them again by band, 1, 4 and 12, and so gives each a
// row of its own.
TEST(ViewRows, ReorderingPutsEveryObjectInItsBand) {
    vwtest::Records records;
    vwtest::Table table;
    VwInsertObject(records.Make(VW_DISK, "d1"), table.get(), 1, 1);
    VwInsertObject(records.Make(VW_WORKSTATION, "n1"), table.get(), 1, 2);
    VwInsertObject(records.Make(VW_BROUTER, "b1"), table.get(), 2, 2);
    VwReorderObjects(table.get());
    EXPECT_EQ(table.Row(1), "b1");
    EXPECT_EQ(table.Row(2), "n1");
    EXPECT_EQ(table.Row(3), "d1");
}

using ViewStore = vwtest::StoreViewTest;

// One record can be shown by several objects. They form a chain through hier_next and hier_prev,
// and the record's view_object slot holds the first. Every removal has to clear or move the slot
// of the right record, which the names here make hard to tell apart.
TEST_F(ViewStore, ChainsFollowTheirRecordsAndFreeingClearsTheRecordsOwnSlot) {
    CsNode *saturn = vtest::AddNode("saturn", 11);
    CsServer *server = vtest::AddController(saturn);   // named like its node
    auto *sat = static_cast<CsServer *>(LibAdd(&cur_list, nullptr, nullptr, nullptr, SERVER_RECORD, "sat", 0, 0, nullptr));
    ASSERT_NE(sat, nullptr);
    // Three tables are needed because a table refuses a name it already holds, and three of the
    // objects are called saturn.
    vwtest::Table a, b, c;
    VwObject *node_object = makeObj(VW_WORKSTATION, saturn, nullptr);
    VwObject *second = makeObj(VW_WORKSTATION, saturn, nullptr);
    VwObject *server_object = makeObj(VW_HSC, server, nullptr);
    VwObject *sat_object = makeObj(VW_HSC, sat, nullptr);
    VwInsertObject(node_object, a.get(), 0, 0);
    VwInsertObject(sat_object, a.get(), 0, 0);
    VwInsertObject(second, b.get(), 0, 0);
    VwInsertObject(server_object, c.get(), 0, 0);
    // The call answers the head of the chain, which has to be stored back into the record. For an
    // empty slot that is the object itself.
    saturn->view_object = VwSetUpGUIHierarchy(node_object, saturn->view_object, saturn);
    saturn->view_object = VwSetUpGUIHierarchy(second, saturn->view_object, saturn);
    saturn->view_object = VwSetUpGUIHierarchy(second, saturn->view_object, saturn);   // already there
    server->view_object = VwSetUpGUIHierarchy(server_object, server->view_object, server);
    sat->view_object = VwSetUpGUIHierarchy(sat_object, sat->view_object, sat);
    EXPECT_EQ(saturn->view_object, node_object);
    EXPECT_EQ(node_object->hier_next, second);
    EXPECT_EQ(second->hier_prev, node_object);
    // Adding the second object twice must not link it to itself, or walking the chain would not
    // end.
    EXPECT_EQ(second->hier_next, nullptr);
    EXPECT_EQ(second->Node(), saturn);
    // The server's object has the same name as the node's, so the name alone cannot tell whose
    // slot is meant.
    EXPECT_STREQ(server_object->Name(), "saturn");

    // "sat" begins "saturn": still only the disk server's slot is cleared.
    VwRemoveFromGUIHierarchy(sat_object);
    EXPECT_EQ(sat->view_object, nullptr);
    EXPECT_EQ(saturn->view_object, node_object);
    // The server named like its node: its own slot.
    VwRemoveFromGUIHierarchy(server_object);
    EXPECT_EQ(server->view_object, nullptr);
    EXPECT_EQ(saturn->view_object, node_object);
    // The first of a chain: the slot moves on to the next object.
    VwRemoveFromGUIHierarchy(node_object);
    EXPECT_EQ(saturn->view_object, second);
    // The new first object must not point back to the one that was removed.
    EXPECT_EQ(second->hier_prev, nullptr);
    VwRemoveFromGUIHierarchy(second);
    // Removing the last object of the chain leaves the slot null and not pointing at an object
    // that no longer belongs to it.
    EXPECT_EQ(saturn->view_object, nullptr);
}

// Each kind is looked up in the list of the model it belongs to. All node kinds share one list, so
// a workstation's name is also taken for a PC.
TEST_F(ViewStore, NamesAndNumbersOfTheKindsLists) {
    vtest::AddNode("venus", 11);
    vtest::AddNode("mars", 11);
    EXPECT_EQ(VwReturnMaxId(VW_WORKSTATION), 2);
    // An I/O bus has no list in the model, and the list of disks is empty here; both give 0.
    EXPECT_EQ(VwReturnMaxId(VW_IO_BUS), 0);
    EXPECT_EQ(VwReturnMaxId(VW_DISK), 0);
    // Unlike the lookup by name in a view, this comparison ignores case.
    EXPECT_EQ(VwIsUniqueName(VW_PC, "VENUS"), 0);
    EXPECT_EQ(VwIsUniqueName(VW_PC, "jupiter"), 1);
    EXPECT_EQ(VwIsUniqueName(VW_ETHERNET, "venus"), 1);   // nets are another list
    EXPECT_EQ(VwIsUniqueName(VW_CHANNEL, "venus"), 1);
}

// The view is built from the store: one object for each record, placed by band and joined as the
// records are. Building it again has to find the existing objects and connections by name, since
// the view is redrawn from the same store.
TEST_F(ViewStore, TheNetworkViewOfAScenarioAndOnceMoreAddsNothing) {
    vwtest::BuildTwoNodes();
    VwDisplayConfiguration(cur_list);
    ASSERT_EQ(Objects(), 5);
    struct Shown {
        const char *name;
        int kind, row, column, connections;
    };
    // The five connections are br0 to lan0 and ring0, mars to both nets, and venus to lan0. Each
    // is counted at both ends, so the last column adds up to 10.
    const Shown shown[] = {
        {"br0", VW_BROUTER, 1, 0, 2}, {"ring0", VW_FDDI, 2, 0, 2}, {"lan0", VW_ETHERNET, 3, 0, 3},
        {"venus", 0, 4, 0, 1}, {"mars", 0, 4, 1, 2},   // 0: a node's kind
    };
    for (const Shown &s : shown) {
        VwObject *o = FindRecord(s.name, View());
        ASSERT_NE(o, nullptr) << s.name;
        if (s.kind) {
            EXPECT_EQ(o->kind, s.kind) << s.name;
        } else {
            // The builder's nodes may be shown as any node kind, so only the range is checked.
            EXPECT_TRUE(o->kind >= VW_MAINFRAME && o->kind <= VW_PC) << s.name << " " << o->kind;
        }
        EXPECT_EQ(VwFindObjectRowNumber(s.name, View()), s.row) << s.name;
        EXPECT_EQ(o->column, s.column) << s.name;
        EXPECT_EQ(o->conn_count, s.connections) << s.name;
    }
    // Each record keeps its object, each object its record.
    CsNode *venus = CsFind(cur_list->nodes, "venus");
    CsNet *lan = CsFind(cur_list->nets, "lan0");
    // The link is followed in both directions, because each side keeps its own pointer and one can
    // be right while the other is stale.
    EXPECT_EQ(venus->view_object, FindRecord("venus", View()));
    EXPECT_EQ(FindRecord("venus", View())->Node(), venus);
    EXPECT_EQ(lan->view_object, FindRecord("lan0", View()));
    EXPECT_EQ(FindRecord("lan0", View())->Device(), lan);
    EXPECT_TRUE(AlreadyConnected(FindRecord("mars", View()), FindRecord("ring0", View())));
    EXPECT_FALSE(AlreadyConnected(FindRecord("venus", View()), FindRecord("ring0", View())));

    // Built again: the same objects where they were, no new connection.
    std::vector<std::tuple<VwObject *, int, int, int, int>> before;
    for (const Shown &s : shown) {
        VwObject *o = FindRecord(s.name, View());
        // The pointer is part of the snapshot, so an object that was deleted and made again at the
        // same place would normally be noticed too.
        before.emplace_back(o, o->x, o->y, o->width, o->conn_count);
    }
    const VwPoolCounts pools = VwConnectionPoolCounts();
    VwDisplayConfiguration(cur_list);
    EXPECT_EQ(Objects(), 5);
    for (std::size_t i = 0; i < before.size(); ++i) {
        VwObject *o = FindRecord(shown[i].name, View());
        EXPECT_EQ(std::make_tuple(o, o->x, o->y, o->width, o->conn_count), before[i]) << shown[i].name;
    }
    // Equal free counts show that no connection was taken from the pools a second time, even one
    // that no object's count gives away.
    EXPECT_EQ(VwConnectionPoolCounts().free_records, pools.free_records);
    EXPECT_EQ(VwConnectionPoolCounts().free_elements, pools.free_elements);
}

// Deletion works from both sides here: a record deleted in the store takes its object out of the
// view, and an object taken out of the view clears the slot of a record that stays in the store.
TEST_F(ViewStore, ReleasedRecordsTakeTheirObjectsAlong) {
    vwtest::BuildTwoNodes();
    VwDisplayConfiguration(cur_list);
    ASSERT_EQ(Objects(), 5);
    // Taken with all five connections in use. The later checks add what each step gives back.
    const VwPoolCounts pools = VwConnectionPoolCounts();
    // The bridge goes: its object and its two connections go with it,
    // and so does its place in the selection.
    VwSelectionRemoveCb(nullptr);
    VwHighlightSelection(nullptr, FindRecord("venus", View()));
    VwHighlightSelection(nullptr, FindRecord("br0", View()));
    // Only the store is told. The object, its lines and its selection have to disappear as a
    // consequence.
    ASSERT_EQ(LibDeleteBridge("br0"), 1);
    EXPECT_EQ(Objects(), 4);
    EXPECT_EQ(VwSelectedCount(), 1);
    EXPECT_STREQ(VwGetSelObject(), "venus");
    EXPECT_EQ(FindRecord("br0", View()), nullptr);
    EXPECT_EQ(FindRecord("lan0", View())->conn_count, 2);
    EXPECT_EQ(FindRecord("ring0", View())->conn_count, 1);
    // The bridge had two connections, which return two records and, with one element at each end,
    // four elements.
    EXPECT_EQ(VwConnectionPoolCounts().free_records, pools.free_records + 2);
    EXPECT_EQ(VwConnectionPoolCounts().free_elements, pools.free_elements + 4);
    // One object taken out of its row: its lines go with it, the other
    // ends keep none to it; its record forgets it.
    VwObject *mars = FindRecord("mars", View());
    ASSERT_NE(mars, nullptr);
    ASSERT_EQ(VwReclaimListObject(mars), 1);
    EXPECT_EQ(Objects(), 3);
    EXPECT_EQ(FindRecord("mars", View()), nullptr);
    // The node itself is still in the store; only its link to the object is gone.
    EXPECT_EQ(CsFind(cur_list->nodes, "mars")->view_object, nullptr);
    EXPECT_EQ(FindRecord("lan0", View())->conn_count, 1);
    EXPECT_EQ(FindRecord("ring0", View())->conn_count, 0);
    // The list must be empty as well as the count, or ring0 would keep an element of a connection
    // that was freed.
    EXPECT_EQ(FindRecord("ring0", View())->connections, nullptr);
    // The two lines of mars come on top of the two of the bridge.
    EXPECT_EQ(VwConnectionPoolCounts().free_records, pools.free_records + 4);
    vwtest::Records records;
    VwObject *nowhere = records.Make(VW_WORKSTATION, "nowhere");
    EXPECT_EQ(VwReclaimListObject(nowhere), -1);   // in no view's row
    VwFreeObjectRecord(nowhere);
    // The whole store goes: nothing is left in the view or selected.
    CsModelReset();
    EXPECT_EQ(Objects(), 0);
    EXPECT_EQ(VwSelectedCount(), 0);
    // The reset has taken the scenario lists as well, so a new one is added and made current
    // before anything can be built.
    LibAdd(&global_list, nullptr, nullptr, nullptr, LIST_RECORD, "MEASURED", 0, 1, nullptr);
    cur_list = global_list;
    vwtest::BuildTwoNodes();
    VwDisplayConfiguration(cur_list);
    EXPECT_EQ(Objects(), 5);
}

// Objects are matched by name when a view is built. A view first built from one list therefore
// keeps its objects when another list becomes current, and they have to be tied to the new
// records.
TEST_F(ViewStore, AnObjectOfAnOlderListShowsTheCurrentRecord) {
    CsNode *old = vtest::AddNode("saturn", 11);
    VwDisplayConfiguration(cur_list);
    VwObject *shown = FindRecord("saturn", View());
    ASSERT_NE(shown, nullptr);
    ASSERT_EQ(shown->Node(), old);
    // A second list with a node of that name becomes current.
    CsScenarioList *measured = cur_list;
    auto *modeled = static_cast<CsScenarioList *>(
        LibAdd(&global_list, nullptr, nullptr, nullptr, LIST_RECORD, "MODELED", 0, 1, nullptr));
    ASSERT_NE(modeled, nullptr);
    cur_list = modeled;
    CsNode *current = vtest::AddNode("saturn", 11);
    // Two separate records of the same name, one in each list.
    ASSERT_NE(current, old);
    VwDisplayConfiguration(cur_list);
    EXPECT_EQ(FindRecord("saturn", View()), shown);
    EXPECT_EQ(shown->Node(), current);
    // Both slots have to change: the new record gets the object and the old one gives it up.
    // Otherwise releasing the old list would take an object away that shows the new one.
    EXPECT_EQ(current->view_object, shown);
    EXPECT_EQ(old->view_object, nullptr);
    cur_list = measured;
}

}  // namespace

namespace {

// The system view of one node: its system buses and HSCs, not its LAN.
TEST_F(ViewStore, TheSystemViewOfANode) {
    // The test supplies the row table of the system view itself and takes it away again at the
    // end.
    DrawLib[VW_SYSTEM_VIEW].rows = VwNewRowTable();
    VwRowTable *system = DrawLib[VW_SYSTEM_VIEW].rows.get();
    CsNode *venus = vtest::AddNode("venus", 11);
    // Adding an adapter also brings its net into the list when it is not there yet, which is why
    // ci0 can be looked up below.
    ASSERT_EQ(LibAddAdapter(venus, "venus$ci0", nullptr, "ci0", LIB_NET_CI), 1);
    ASSERT_EQ(LibAddAdapter(venus, "venus$scsi0", nullptr, "scsi0", LIB_NET_SCSI), 1);
    ASSERT_EQ(LibAddAdapter(venus, "venus$eth0", nullptr, "lan0", LIB_NET_ETHERNET), 1);
    auto *hsc = static_cast<CsServer *>(LibAdd(&cur_list, nullptr, nullptr, nullptr, SERVER_RECORD, "hsc0", 0, 0, nullptr));
    // The letter H is the code that VwMapOstrelNetToGUI turns into VW_HSC.
    std::snprintf(hsc->Server()->host_kind, sizeof hsc->Server()->host_kind, "HS");
    hsc->attach = CsFind(cur_list->nets, "ci0");
    ASSERT_NE(LibAddHSCToNode(venus, hsc), nullptr);
    // Without a node there is nothing to show, and the answer is 0.
    EXPECT_EQ(VwDisplaySCForObject(cur_list, nullptr), 0);
    EXPECT_EQ(VwDisplaySCForObject(cur_list, venus), 1);
    struct Shown {
        const char *name;
        int kind, row, connections;
    };
    // The rows follow the bands: the node in row 1, then CI with 5, HSC with 7 and SCSI with 9.
    // ci0 has two connections because both the node and the HSC are joined to it.
    for (const Shown &s : {Shown{"ci0", VW_CI, 2, 2}, Shown{"hsc0", VW_HSC, 3, 1}, Shown{"scsi0", VW_SCSI, 4, 1}}) {
        VwObject *o = FindRecord(s.name, system);
        ASSERT_NE(o, nullptr) << s.name;
        EXPECT_EQ(o->kind, s.kind) << s.name;
        EXPECT_EQ(VwFindObjectRowNumber(s.name, system), s.row) << s.name;
        EXPECT_EQ(o->conn_count, s.connections) << s.name;
    }
    EXPECT_EQ(VwFindObjectRowNumber("venus", system), 1);
    EXPECT_EQ(FindRecord("lan0", system), nullptr);
    // Shown in the system view only, the net's chain starts there.
    EXPECT_EQ(CsFind(cur_list->nets, "ci0")->view_object, FindRecord("ci0", system));
    // Again: nothing more.
    EXPECT_EQ(VwDisplaySCForObject(cur_list, venus), 1);
    EXPECT_EQ(FindRecord("ci0", system)->conn_count, 2);
    // The objects go first, while their table still exists; only then is the table itself
    // released.
    VwDeleteAll(nullptr, VW_SYSTEM_VIEW, system);
    DrawLib[VW_SYSTEM_VIEW].rows.reset();
}

// Software servers have no band, so they share one row in the order of the store. The second
// stands in column 1, at x 25 + 65 = 90.
TEST_F(ViewStore, SoftwareServersOfTheClientServerView) {
    for (const char *name : {"ss1", "ss2"})
        ASSERT_NE(LibAdd(&cur_list, nullptr, nullptr, nullptr, SSERVER_RECORD, name, 0, 0, nullptr), nullptr);
    vwtest::Table table;
    EXPECT_EQ(BringUpClientServerWindow(cur_list, table.get()), 1);
    EXPECT_EQ(table.Row(1), "ss1 ss2");
    EXPECT_EQ(FindRecord("ss2", table.get())->x, 90);
    EXPECT_EQ(FindRecord("ss2", table.get())->kind, VW_SSERVER);
    // Deletes the objects before the store's records and the local table go out of use.
    VwDeleteAll(nullptr, VW_CLIENT_SERVER_VIEW, table.get());
}

// FilterRemoteDisk answers 1 for a disk of the given node and 0 for one that belongs to another. A
// null disk also gives 1.
TEST_F(ViewStore, RemoteDisksAndHscChannels) {
    CsNode *venus = vtest::AddNode("venus", 11);
    CsNode *mars = vtest::AddNode("mars", 11);
    vtest::AddDiskOn(venus, "d1");
    CsDisk *disk = CsFind(cur_list->disks, "d1");
    ASSERT_NE(disk, nullptr);
    EXPECT_EQ(FilterRemoteDisk(disk, venus), 1);
    EXPECT_EQ(FilterRemoteDisk(disk, mars), 0);
    EXPECT_EQ(FilterRemoteDisk(CsFind(venus->disks, "d1"), mars), 0);   // the node's entry too
    EXPECT_EQ(FilterRemoteDisk(nullptr, mars), 1);

    struct Channels {
        const char *model;
        int channels;
    };
    // The model name is compared without regard to case. Only two of the names tried have a number
    // of their own, 6 and 8; the others, like an unknown name or null, get 3.
    for (const Channels &c : {Channels{"HSC50", 6}, Channels{"hsc70", 8}, Channels{"HSC40", 3}, Channels{"HSD05", 3},
                              Channels{"nothing", 3}})
        EXPECT_EQ(VwGetMaxChannelForHsc(c.model), c.channels) << c.model;
    EXPECT_EQ(VwGetMaxChannelForHsc(nullptr), 3);
}

}  // namespace
