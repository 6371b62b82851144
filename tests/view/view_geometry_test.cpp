// Connections, placement and the grid map without a display: the pools'
// growth and reuse, bars, channels and rings placed for their row and
// column, the end points of connection lines, ring points, the nearest
// free grid cell, arrowheads, itoa and the saturation threshold.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "lib_settings.h"
#include "pl_view.h"
#include "view_fixture.h"

namespace {

// Each connection takes one record from one pool and two elements, one per end, from another, and
// the two pools grow apart from each other. The counts come from the whole program's pools, so the
// test starts from whatever they hold and does not expect them to be empty.
TEST(ViewConnections, ThePoolsGrowABlockAtATimeAndReuseTheLastFreed) {
    vwtest::Records records;
    vwtest::Table table;
    VwObject *a = records.Make(VW_WORKSTATION, "a");
    VwObject *b = records.Make(VW_ETHERNET, "b");
    VwInsertObject(a, table.get(), 0, 0);
    VwInsertObject(b, table.get(), 0, 0);
    // Use up what the pools hold, then one record and one element pair more.
    const VwPoolCounts start = VwConnectionPoolCounts();
    std::vector<VwConnectionObj *> made;
    const int records_left = start.free_records, element_pairs_left = start.free_elements / 2;
    // One more than the larger of the two makes both pools grow whichever runs out first. With 3
    // free records and 10 free elements, 5 pairs are left and 6 connections are made: the records
    // run out at the fourth and the elements at the sixth.
    const int wanted = std::max(records_left, element_pairs_left) + 1;
    for (int i = 0; i < wanted; ++i) {
        const VwPoolCounts before = VwConnectionPoolCounts();
        // The same two objects are joined over and over: this call does not look for an existing
        // connection, which is left to makeConnection.
        made.push_back(VwAllocateConnectionObj(a, b));
        const VwPoolCounts after = VwConnectionPoolCounts();
        if (before.free_records == 0) {
            EXPECT_EQ(after.record_blocks, before.record_blocks + 1);
            // The new block has already given one record away to the connection just made.
            EXPECT_EQ(after.free_records, VW_RECORDS_PER_BLOCK - 1);
        } else {
            EXPECT_EQ(after.record_blocks, before.record_blocks);
        }
        // Two elements are needed at once, so a single one left over also calls for a new block.
        if (before.free_elements < 2)
            EXPECT_EQ(after.element_blocks, before.element_blocks + 1);
        else
            EXPECT_EQ(after.element_blocks, before.element_blocks);
    }
    const VwPoolCounts grown = VwConnectionPoolCounts();
    EXPECT_GT(grown.record_blocks, start.record_blocks);
    EXPECT_GT(grown.element_blocks, start.element_blocks);
    EXPECT_EQ(a->conn_count, wanted);
    EXPECT_EQ(b->conn_count, wanted);
    // Elements keep the order the connections were made in, on both ends.
    int i = 0;
    for (VwConnectionElement *e = a->connections; e; e = e->next, ++i) EXPECT_EQ(e->connection, made[i]);
    // Without this count a list that ends too early would pass, since the loop above compares only
    // the elements it meets.
    EXPECT_EQ(i, wanted);

    // A record freed is the next one handed out.
    VwConnectionElement *ea = nullptr, *eb = nullptr;
    // With many connections between the same pair, the lookup answers the one made first and hands
    // back the element of each end through the two pointers.
    VwConnectionObj *first = VwFindConnectionElements(a, b, &ea, &eb);
    ASSERT_EQ(first, made[0]);
    EXPECT_EQ(ea, a->connections);
    EXPECT_EQ(eb, b->connections);
    // Read before the head is freed, because its next pointer cannot be relied on afterwards.
    VwConnectionElement *second = a->connections->next;
    VwFreeConnectionElement(ea, a);
    VwFreeConnectionElement(eb, b);
    // The counts are lowered by hand to match the shortened lists, as in the other tests that free
    // elements directly.
    --a->conn_count;
    --b->conn_count;
    EXPECT_EQ(a->connections, second);   // the second element became the head
    VwFreeConnectionRecord(first);
    // The last record freed comes back first, so the same address is expected. The checks below
    // make sure that it names its ends again and has no gc and no old end point.
    EXPECT_EQ(VwAllocateConnectionObj(a, b), first);
    EXPECT_EQ(first->end_a, a);
    EXPECT_EQ(first->end_b, b);
    EXPECT_EQ(first->gc, nullptr);
    EXPECT_EQ(first->x2, 0);
}

// The list head must become null when its one element goes. The two ends are taken apart by hand
// in the order the pointers allow: one element, then the record, then the element through which
// the record was still reached.
TEST(ViewConnections, FreeingTheOnlyElementEmptiesTheList) {
    vwtest::Records records;
    vwtest::Table table;
    VwObject *a = records.Make(VW_WORKSTATION, "a");
    VwObject *b = records.Make(VW_WORKSTATION, "b");
    VwObject *c = records.Make(VW_WORKSTATION, "c");
    for (VwObject *o : {a, b, c}) VwInsertObject(o, table.get(), 0, 0);
    VwAllocateConnectionObj(a, b);
    VwConnectionElement *ea = nullptr, *ec = nullptr;
    // For objects that are not joined the lookup answers null and leaves the element pointer of
    // the second object as it was, here null.
    EXPECT_EQ(VwFindConnectionElements(a, c, &ea, &ec), nullptr);   // not joined
    EXPECT_EQ(ec, nullptr);
    VwConnectionElement *eb = nullptr;
    ASSERT_NE(VwFindConnectionElements(a, b, &ea, &eb), nullptr);
    VwFreeConnectionElement(eb, b);
    EXPECT_EQ(b->connections, nullptr);
    b->conn_count = 0;
    // What the table frees at its end no longer names b.
    VwFreeConnectionRecord(ea->connection);
    // This element has to outlive the line above, which reads the record through it.
    VwFreeConnectionElement(ea, a);
    a->conn_count = 0;
    EXPECT_EQ(a->connections, nullptr);
    EXPECT_EQ(VwAllowMultipleConnection(a, b), 0);
}

// makeConnection finds both objects by name and, unlike VwAllocateConnectionObj, keeps a pair down
// to one connection. The order of the names makes no difference to that.
TEST(ViewConnections, JoiningByNameOnlyOnce) {
    vwtest::Records records;
    vwtest::Table table;
    VwInsertObject(records.Make(VW_WORKSTATION, "n1"), table.get(), 0, 0);
    VwInsertObject(records.Make(VW_ETHERNET, "lan"), table.get(), 0, 0);
    // The answer is the first of the two names given.
    EXPECT_STREQ(makeConnection("n1", "lan", table.get()), "n1");
    makeConnection("lan", "n1", table.get());
    // A name without an object in the table adds nothing, so n1 still has one connection below.
    makeConnection("n1", "nowhere", table.get());
    EXPECT_EQ(FindRecord("n1", table.get())->conn_count, 1);
    EXPECT_EQ(FindRecord("lan", table.get())->conn_count, 1);
    // Asked with the ends the other way round from the joining call.
    EXPECT_TRUE(AlreadyConnected(FindRecord("lan", table.get()), FindRecord("n1", table.get())));
}

// One object placed: its kind, column, row, the connections it has to
// objects at the given places of another row, and the rectangle expected.
struct PlaceCase {
    const char *what;
    // The column is written into the object before its geometry is computed; the row is handed to
    // VwComputeGeometry.
    int kind, column, row;
    std::vector<int> joined;   // places in their row of the nodes it is joined to
    int x, y, width, height;
    // The column can change: a token ring asked for in column 0 ends in column 1, at x 90.
    int final_column, final_row;
};

// The expected numbers follow a grid of 65 by 50 pixels. A column starts at x 25 + 65 * column, so
// column 2 is at 155, and an icon of row 4 lies at y 50 * 4 - 40 = 160. Shapes 10 high lie 15
// lower, at 175, the middle of the icon's 40 pixels. An I/O bus is 10 wide and shifted right by 15
// in the same way, to 170.
TEST(ViewGeometry, ObjectsPlacedForTheirRowAndColumn) {
    // A bus reaches as far as the furthest object it is joined to, whatever the order of joining:
    // places 0, 4 and 2 give (4 + 1) * 65 = 325. It is never shorter than two columns here, so a
    // bus joined to place 0 alone stays at 130.
    const PlaceCase cases[] = {
        {"a bus without connections is two columns long", VW_ETHERNET, 0, 3, {}, 25, 125, 130, 10, 0, 3},
        {"a bus joined to the first object of a row", VW_CI, 1, 3, {0}, 90, 125, 130, 10, 1, 3},
        {"a bus joined to the fifth object of a row", VW_SCSI, 0, 3, {0, 4, 2}, 25, 125, 325, 10, 0, 3},
        {"an FDDI ring is placed as a bus", VW_FDDI, 0, 2, {}, 25, 75, 130, 10, 0, 2},
        {"an I/O bus without connections", VW_IO_BUS, 2, 2, {}, 170, 60, 10, 100, 2, 2},
        {"an I/O bus with one connection", VW_IO_BUS, 2, 2, {0}, 170, 60, 10, 100, 2, 2},
        {"an I/O bus with three connections", VW_IO_BUS, 2, 2, {0, 1, 2}, 170, 60, 10, 200, 2, 2},
        {"a channel", VW_CHANNEL, 3, 4, {}, 220, 175, 40, 10, 3, 4},
        {"an adapter", VW_ADAPTER, 1, 4, {}, 90, 175, 40, 10, 1, 4},
        {"a token ring first in its row", VW_TOKEN_RING, 0, 2, {}, 90, 75, 40, 10, 1, 2},
        {"a disk", VW_DISK, 2, 5, {}, 155, 210, 40, 40, 2, 5},
        {"a node", VW_WORKSTATION, 1, 4, {}, 90, 160, 40, 40, 1, 4},
        {"a bridge/router", VW_BROUTER, 0, 1, {}, 25, 10, 40, 40, 0, 1},
    };
    for (const PlaceCase &c : cases) {
        SCOPED_TRACE(c.what);
        vwtest::Records records;
        vwtest::Table table;
        // Five nodes share a row, at places 0 to 4.
        for (int place = 0; place < 5; ++place)
            VwInsertObject(records.Make(VW_WORKSTATION, "node" + std::to_string(place)), table.get(), 0, 0);
        VwObject *o = records.Make(c.kind, "it");
        ASSERT_NE(o, nullptr);
        ASSERT_GE(VwInsertObject(o, table.get(), 0, 0), 1);
        // Set after the insertion, which chooses a column itself when it is asked for column 0.
        o->column = c.column;
        // The connections have to exist before the geometry is computed, since the length of a bus
        // and the height of an I/O bus depend on them.
        for (int place : c.joined) makeConnection("it", ("node" + std::to_string(place)).c_str(), table.get());
        // The row given here decides y and is stored in the object, even where the insertion put
        // the object in another row of the table.
        VwComputeGeometry(-1, o, c.row, table.get());
        EXPECT_EQ(o->x, c.x);
        EXPECT_EQ(o->y, c.y);
        EXPECT_EQ(o->width, c.width);
        EXPECT_EQ(o->height, c.height);
        EXPECT_EQ(o->x2, c.x + c.width);
        EXPECT_EQ(o->y2, c.y + c.height);
        EXPECT_EQ(o->column, c.final_column);
        EXPECT_EQ(o->row, c.final_row);
    }
}

// A ring is drawn wider than its stored rectangle, so it takes more than one cell of its row. The
// marks keep icons from being placed on top of it.
TEST(ViewGeometry, GridCellsOfIconsAndRings) {
    vwtest::Records records;
    vwtest::Table table;
    VwObject *ring = records.Make(VW_TOKEN_RING, "t1");
    VwInsertObject(ring, table.get(), 0, 2);
    VwComputeGeometry(-1, ring, 2, table.get());
    auto marked = [&](int row, int column) {
        // A cell that was never marked has no entry, and the lookup answers null for it.
        const VwGridMapEntry *e = VwFindGridmap(row, column, table.get());
        return e && e->mark == 'T';
    };
    EXPECT_TRUE(marked(2, 0));
    EXPECT_TRUE(marked(2, 1));
    EXPECT_FALSE(marked(2, 2));
    // A second ring after an object ending at x 200.
    VwObject *node = records.Make(VW_WORKSTATION, "n1");
    VwInsertObject(node, table.get(), 1, 3);
    // Only the right edge of the object before the ring matters, so it is set by hand and the
    // node's own geometry is left out. The ring then starts 155 to the right of it, at 200 + 155 =
    // 355.
    node->x2 = 200;
    VwObject *second = records.Make(VW_TOKEN_RING, "t2");
    VwInsertObject(second, table.get(), 2, 3);
    VwComputeGeometry(-1, second, 3, table.get());
    EXPECT_EQ(second->x, 355);
    // The ring's column follows from its x and not from the column asked for: 355 / 65 is 5 in
    // whole numbers, where 2 was requested.
    EXPECT_EQ(second->column, 355 / 65);
    // The ring ends at 355 + 40 = 395, and 395 / 65 - 1 = 5, so cells 2 to 5 are checked.
    for (int c = 2; c <= 395 / 65 - 1; ++c) EXPECT_TRUE(marked(3, c)) << c;
    // Icons mark their own cell; a lookup adds no cell.
    VwObject *disk = records.Make(VW_DISK, "d1");
    VwInsertObject(disk, table.get(), 4, 6);
    VwComputeGeometry(-1, disk, 6, table.get());
    EXPECT_TRUE(marked(6, 4));
    const std::size_t cells = table.get()->gridmap.size();
    EXPECT_EQ(VwFindGridmap(100, 100, table.get()), nullptr);
    EXPECT_EQ(table.get()->gridmap.size(), cells);
    // Freeing the disk clears its cell.
    EXPECT_EQ(VwDeleteAll(nullptr, 0, table.get()), 1);
    EXPECT_FALSE(marked(6, 4));
    // VwDeleteAll takes every object of the table, so the ring's cells are cleared as well.
    EXPECT_FALSE(marked(2, 0));
}

// A bus in column 3 of row 3 is moved from its usual y of 125 down to 131, and the first object of
// the row is set to y 115, so the two do not lie at the same height. The bus's x depends on what
// comes first: 25 + 3 * 65 = 220 after an icon, the left edge at 25 after another bus.
TEST(ViewGeometry, ABusInColumnThreeRaisesTheFirstObjectOfItsRow) {
    struct Case {
        const char *what;
        int first_kind;
        int bus_x;
    };
    for (const Case &c : {Case{"after an icon", VW_WORKSTATION, 220}, Case{"after a bus", VW_CI, 25}}) {
        SCOPED_TRACE(c.what);
        vwtest::Records records;
        vwtest::Table table;
        VwObject *first = records.Make(c.first_kind, "first");
        // Asking for column 0 would send the object to its band's row and not to row 3, so it goes
        // in at column 1 and its column is set to 0 afterwards.
        VwInsertObject(first, table.get(), 1, 3);
        first->column = 0;
        VwComputeGeometry(-1, first, 3, table.get());
        VwObject *bus = records.Make(VW_ETHERNET, "bus");
        VwInsertObject(bus, table.get(), 3, 3);
        VwComputeGeometry(-1, bus, 3, table.get());
        EXPECT_EQ(bus->y, 131);
        EXPECT_EQ(bus->x, c.bus_x);
        EXPECT_EQ(first->y, 115);
        // Only the position changes. The lower edge has to follow it, with the height kept.
        EXPECT_EQ(first->y2, 115 + first->height);
    }
}

// Rectangles are written by hand so that the lines depend on nothing but these numbers. A line
// starts or ends at an icon's centre, 20 in from its edges, and on a bus at the middle of its
// height, y 130.
TEST(ViewGeometry, ConnectionLinesBetweenShapes) {
    vwtest::Records records;
    vwtest::Table table;
    // A bus at x 25..285 in row 3 (y 125..135) and icons in row 4 (y 160).
    VwObject *bus = records.Make(VW_ETHERNET, "bus");
    VwInsertObject(bus, table.get(), 0, 3);
    bus->x = 25, bus->y = 125, bus->width = 260, bus->height = 10, bus->x2 = 285, bus->y2 = 135;
    auto icon = [&](const char *name, int x) {
        VwObject *o = records.Make(VW_WORKSTATION, name);
        VwInsertObject(o, table.get(), 0, 4);
        o->x = x, o->y = 160, o->width = 40, o->height = 40, o->x2 = x + 40, o->y2 = 200;
        return o;
    };
    VwObject *under = icon("under", 90);
    VwObject *left = icon("left", 0);
    VwObject *right = icon("right", 300);
    struct Case {
        const char *what;
        VwObject *a;
        VwObject *b;
        int x, y, x2, y2;
    };
    std::vector<VwConnectionObj *> lines;
    auto join = [&](VwObject *a, VwObject *b) {
        VwConnectionObj *k = VwAllocateConnectionObj(a, b);
        // The objects are handed over in the opposite order from the allocation. The start of the
        // line still belongs to the end named first in the record, so the argument order does not
        // turn it round.
        VwComputeConnectionGeometry(k, b, a);
        return k;
    };
    // Straight down from an icon whose centre lies over the bus; to a bus
    // end from icons beside it.
    const Case cases[] = {
        {"icon over the bus", under, bus, 110, 180, 110, 130},
        {"icon left of the bus", left, bus, 20, 180, 25, 130},
        {"icon right of the bus", right, bus, 320, 180, 285, 130},
        {"bus to an icon left of it", bus, left, 25, 130, 20, 180},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        VwConnectionObj *k = join(c.a, c.b);
        EXPECT_EQ(k->x, c.x);
        EXPECT_EQ(k->y, c.y);
        EXPECT_EQ(k->x2, c.x2);
        EXPECT_EQ(k->y2, c.y2);
    }
    // The later connections of an icon over a bus are moved right by 5 for
    // each place in its list, at most half its width: 10, 15, 20, 20.
    VwObject *more = records.Make(VW_ETHERNET, "more");
    VwInsertObject(more, table.get(), 0, 2);
    more->x = 25, more->y = 75, more->width = 260, more->height = 10, more->x2 = 285, more->y2 = 85;
    std::vector<VwObject *> buses = {more};
    for (int i = 0; i < 3; ++i) {
        VwObject *extra = records.Make(VW_ETHERNET, "extra" + std::to_string(i));
        VwInsertObject(extra, table.get(), 0, 5 + i);
        extra->x = 25, extra->y = 250 + 50 * i, extra->width = 260, extra->height = 10, extra->x2 = 285;
        extra->y2 = extra->y + 10;
        buses.push_back(extra);
    }
    std::vector<VwConnectionObj *> made;
    for (VwObject *b : buses) made.push_back(VwAllocateConnectionObj(under, b));
    // None of the four new lines has been computed yet. This one call goes through the icon's
    // whole list and sets them all.
    VwUpdateConnections(nullptr, under);
    // Four new connections and the one to the first bus, which was made in the cases above.
    EXPECT_EQ(under->conn_count, 5);
    // Counting the first bus as place 1, places 2 to 5 give 5 * 2 = 10, 15, 20 and 25. The last is
    // cut to 20, half of the icon's width of 40.
    const int shifts[] = {10, 15, 20, 20};
    for (std::size_t i = 0; i < made.size(); ++i) {
        EXPECT_EQ(made[i]->x, 110 + shifts[i]) << i;
        // Both ends move by the same amount, so the line stays upright.
        EXPECT_EQ(made[i]->x2, 110 + shifts[i]) << i;
    }
    // The first connection of the icon keeps its line.
    EXPECT_EQ(under->connections->connection->x, 110);
}

// An I/O bus stands upright, so its lines end at the middle of its width, x 105. An icon whose
// centre lies between y 60 and 260 gets a level line, as at 120; one centred at y 20 is above the
// bus and is led to its top at 60.
TEST(ViewGeometry, LinesToIOBusesAndBetweenIcons) {
    vwtest::Records records;
    vwtest::Table table;
    VwObject *io = records.Make(VW_IO_BUS, "h$IBUS");
    VwInsertObject(io, table.get(), 0, 2);
    io->x = 100, io->y = 60, io->width = 10, io->height = 200, io->x2 = 110, io->y2 = 260;
    VwObject *disk = records.Make(VW_DISK, "d1");
    VwInsertObject(disk, table.get(), 0, 3);
    disk->x = 200, disk->y = 100, disk->width = 40, disk->height = 40, disk->x2 = 240, disk->y2 = 140;
    VwObject *high = records.Make(VW_DISK, "d2");
    VwInsertObject(high, table.get(), 0, 3);
    high->x = 200, high->y = 0, high->width = 40, high->height = 40, high->x2 = 240, high->y2 = 40;
    VwObject *node = records.Make(VW_WORKSTATION, "n1");
    VwInsertObject(node, table.get(), 0, 4);
    node->x = 300, node->y = 100, node->width = 40, node->height = 40, node->x2 = 340, node->y2 = 140;
    struct Case {
        const char *what;
        VwObject *a;
        VwObject *b;
        int x, y, x2, y2;
    };
    const Case cases[] = {
        {"icon beside an I/O bus: a level line", disk, io, 220, 120, 105, 120},
        {"icon above an I/O bus: to its top", high, io, 220, 20, 105, 60},
        {"I/O bus to an icon beside it", io, disk, 105, 120, 220, 120},
        {"icon to icon: centre to centre", disk, node, 220, 120, 320, 120},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        VwConnectionObj *k = VwAllocateConnectionObj(c.a, c.b);
        VwComputeConnectionGeometry(k, c.a, c.b);
        EXPECT_EQ(std::vector<int>({k->x, k->y, k->x2, k->y2}), std::vector<int>({c.x, c.y, c.x2, c.y2}));
        // The connection is taken apart after each case, so every line is computed while it is the
        // only connection of both objects.
        VwConnectionElement *ea = nullptr, *eb = nullptr;
        VwFindConnectionElements(c.a, c.b, &ea, &eb);
        VwFreeConnectionElement(ea, c.a);
        VwFreeConnectionElement(eb, c.b);
        --c.a->conn_count;
        --c.b->conn_count;
        VwFreeConnectionRecord(k);
    }
}

// VwFindPoint takes its aim from the global data: with a target set, the point is where the line
// from (data.x1, data.y1) to the ring's centre meets the drawn ellipse. The ellipse is larger than
// the stored rectangle, by 40 on the left and right and 15 above and below.
TEST(ViewGeometry, RingPointsLieOnTheEllipse) {
    vwtest::Records records;
    VwObject *ring = records.Make(VW_TOKEN_RING, "t1");
    // Centred at (130, 80): 120 wide (a = 60 + 40 = 100), 10 high.
    ring->x = 70, ring->x2 = 190, ring->y = 75, ring->y2 = 85, ring->width = 120, ring->height = 10;
    VwObject *aim = records.Make(VW_WORKSTATION, "n1");
    // The global state is shared with the other tests and is put back once the ring has been
    // checked.
    const VwDrawState saved = data;
    int x = 0, y = 0;
    data.target_object = nullptr;
    VwFindPoint(ring, 0, 0, &x, &y);
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(130, 80));   // no target: the centre
    // The target only has to be set; its own position is never filled in here, and the aim comes
    // from data.x1 and data.y1.
    data.target_object = aim;
    struct Case {
        int from_x, from_y;
    };
    for (const Case &c : {Case{0, 0}, Case{130, 300}, Case{400, 80}, Case{131, 81}}) {
        data.x1 = c.from_x;
        data.y1 = c.from_y;
        VwFindPoint(ring, 0, 0, &x, &y);
        const double dx = x - 130.0, dy = y - 80.0;
        // This sum is 1 on the outline. The points are cut to whole pixels, and one pixel in
        // height already gives (19 / 20)^2 = 0.9025, hence the tolerance of 0.1.
        const double on = (dx / 100.0) * (dx / 100.0) + (dy / 20.0) * (dy / 20.0);
        EXPECT_NEAR(on, 1.0, 0.1) << c.from_x << "," << c.from_y << " gave " << x << "," << y;
        // On the side it was aimed from.
        if (c.from_x != 130) {
            EXPECT_EQ(dx > 0, c.from_x > 130);
        }
    }
    // Aimed at the centre itself: a point of the outline, not a division by 0.
    data.x1 = 130;
    data.y1 = 80;
    VwFindPoint(ring, 0, 0, &x, &y);
    // The answer is the top of the ellipse, 80 - 20 = 60, straight above the centre.
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(130, 60));
    data = saved;
    // A bus: its top or bottom edge by the side of its middle.
    VwObject *bus = records.Make(VW_ETHERNET, "b");
    bus->x = 25, bus->y = 125, bus->width = 130, bus->height = 10, bus->x2 = 155, bus->y2 = 135;
    // The numbers given are offsets from the bus's left edge. 100 is beyond the middle at 65 and
    // gives the lower edge at x 25 + 100 = 125; 20 is before it and gives the upper edge at x 45.
    VwFindPoint(bus, 100, 0, &x, &y);
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(125, 135));
    VwFindPoint(bus, 20, 0, &x, &y);
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(45, 125));
    // An icon: the nearest edge, left first on a tie.
    VwObject *icon = records.Make(VW_WORKSTATION, "i");
    icon->x = 100, icon->y = 100, icon->width = 40, icon->height = 40;
    // Each offset is compared with the four sides. (2, 20) is 2 from the left, 20 from the top and
    // bottom and 38 from the right, so the point moves to the left edge at x 100 and keeps its
    // height, y 120.
    const std::pair<std::pair<int, int>, std::pair<int, int>> edges[] = {
        {{2, 20}, {100, 120}}, {{20, 3}, {120, 100}}, {{38, 20}, {140, 120}}, {{20, 39}, {120, 140}}, {{0, 0}, {100, 100}},
    };
    for (const auto &[in, out] : edges) {
        VwFindPoint(icon, in.first, in.second, &x, &y);
        EXPECT_EQ(std::make_pair(x, y), out) << in.first << "," << in.second;
    }
    // These objects were never put in a table, so no table frees them.
    for (VwObject *o : {ring, aim, bus, icon}) VwFreeObjectRecord(o);
}

TEST(ViewGeometry, RingBoxAndConnectionsToRings) {
    vwtest::Records records;
    vwtest::Table table;
    VwObject *ring = records.Make(VW_TOKEN_RING, "t1");
    VwInsertObject(ring, table.get(), 0, 2);
    VwComputeGeometry(-1, ring, 2, table.get());   // x 90, y 75, 40 x 10
    VwDrawState state{};
    // VwComputeArc turns the ring's rectangle into the box of its ellipse: 90 - 40 = 50 and 130 +
    // 40 = 170 across, 75 - 15 = 60 and 85 + 15 = 100 down.
    state.x1 = ring->x, state.y1 = ring->y, state.x2 = ring->x2, state.y2 = ring->y2;
    state.active_object = ring;
    VwDrawState box{};
    VwComputeArc(&box, &state);
    EXPECT_EQ(std::vector<int>({box.x1, box.y1, box.x2, box.y2}), std::vector<int>({50, 60, 170, 100}));
    EXPECT_EQ(box.active_object, ring);
    // An icon below the ring: the line ends on the ellipse towards it.
    VwObject *node = records.Make(VW_WORKSTATION, "n1");
    VwInsertObject(node, table.get(), 0, 0);
    VwComputeGeometry(-1, node, 4, table.get());   // x 25, y 160: centre (45, 180)
    // Kept to compare with later, because computing a line to a ring goes through the target in
    // the global data.
    VwObject *const target = data.target_object;
    VwConnectionObj *k = VwAllocateConnectionObj(node, ring);
    VwComputeConnectionGeometry(k, ring, node);
    EXPECT_EQ(std::make_pair(k->x, k->y), std::make_pair(45, 180));
    // Ring centre (110, 80), a = 60, b = 20, aimed from (45, 180).
    const double t = 20.0 * 60.0 / std::sqrt(std::pow(60.0 * 100.0, 2) + std::pow(20.0 * -65.0, 2));
    // The cast cuts towards zero, so -12.7 becomes -12 and not -13. Rounding in another way would
    // miss the expected pixel.
    EXPECT_EQ(k->x2, 110 + static_cast<int>(-65.0 * t));
    EXPECT_EQ(k->y2, 80 + static_cast<int>(100.0 * t));
    EXPECT_EQ(data.target_object, target);   // put back after the call
    // A ring and a bus: centre to centre; two buses cannot be joined.
    VwObject *bus = records.Make(VW_ETHERNET, "b");
    VwInsertObject(bus, table.get(), 0, 3);
    VwComputeGeometry(-1, bus, 3, table.get());   // x 25..155, y 125..135
    VwConnectionObj *r = VwAllocateConnectionObj(ring, bus);
    VwComputeConnectionGeometry(r, ring, bus);
    // The bus's centre is (25 + 65, 125 + 5) = (90, 130). The ring's end is its centre here and
    // not a point of its outline, as it was for the icon.
    EXPECT_EQ(std::vector<int>({r->x, r->y, r->x2, r->y2}), std::vector<int>({110, 80, 90, 130}));
}

// A taken cell sends the search through the 3 x 3 square around it, row by row from the top left.
// Around (4, 3) that is rows 3 to 5 and columns 2 to 4, so (3, 2) comes first and (3, 4) follows
// once (3, 2) and (3, 3) are taken.
TEST(ViewGridMap, TheBestFreeCell) {
    vwtest::Records records;
    vwtest::Table table;
    VwObject *icon = records.Make(VW_WORKSTATION, "n1");
    // The icon's own cell lies well away from the squares of the other cases, so that exception
    // plays a part in the last case alone.
    icon->row = 9, icon->column = 9;
    struct Case {
        const char *what;
        std::vector<std::pair<int, int>> taken;
        int row, column;
        int answer_row, answer_column;
    };
    const Case cases[] = {
        {"a free cell answers itself", {}, 4, 3, 4, 3},
        {"a taken cell with free neighbours: the first cell of the 3 x 3 square", {{4, 3}}, 4, 3, 3, 2},
        {"the square's taken cells are passed over", {{4, 3}, {3, 2}, {3, 3}}, 4, 3, 3, 4},
        {"the grid's top row and first column bound the square", {{1, 0}}, 1, 0, 1, 1},
        {"the icon's own cell is accepted though marked", {{9, 9}}, 9, 9, 9, 9},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        vwtest::Table grid;
        // A first argument of 1 marks the cell and 0 clears it.
        for (auto [r, col] : c.taken) VwUpdateGridMapEntry(1, r, col, grid.get());
        // Row and column are read as the wish and overwritten with the answer, so each case works
        // on copies.
        int row = c.row, column = c.column;
        EXPECT_EQ(VwGetBestGrid(icon, &row, &column, grid.get()), 1);
        EXPECT_EQ(std::make_pair(row, column), std::make_pair(c.answer_row, c.answer_column));
    }
    // Buses take any cell; a cleared mark frees its cell.
    VwObject *bus = records.Make(VW_ETHERNET, "b");
    vwtest::Table grid;
    VwUpdateGridMapEntry(1, 2, 2, grid.get());
    EXPECT_EQ(VwCheckGridMapEntry(bus, 2, 2, grid.get()), 1);
    EXPECT_EQ(VwCheckGridMapEntry(icon, 2, 2, grid.get()), 0);
    VwUpdateGridMapEntry(0, 2, 2, grid.get());
    EXPECT_EQ(VwCheckGridMapEntry(icon, 2, 2, grid.get()), 1);
    // Clearing removes the entry itself, so the map holds no unmarked leftovers.
    EXPECT_TRUE(grid.get()->gridmap.empty());
    VwFreeObjectRecord(icon);
    VwFreeObjectRecord(bus);
}

// Five small helpers, checked on plain numbers. An arrow of direction 1 has its tip 10 below the
// given point, as y grows downwards; its back corners lie 6 to each side and 10 above, with a
// notch 8 above. The fifth point repeats the first to close the outline.
TEST(ViewDrawing, ArrowPointsItoaAndCheckPoints) {
    std::array<XPoint, 5> points{};
    ASSERT_TRUE(VwArrowPoints(1, 100, 50, &points));
    const int expected[5][2] = {{94, 40}, {100, 60}, {106, 40}, {100, 42}, {94, 40}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(points[static_cast<std::size_t>(i)].x, expected[i][0]) << i;
        EXPECT_EQ(points[static_cast<std::size_t>(i)].y, expected[i][1]) << i;
    }
    ASSERT_TRUE(VwArrowPoints(6, 0, 0, &points));
    EXPECT_EQ(points[2].x, 12);
    EXPECT_EQ(points[1].y, 4);
    // Directions run from 1 to 6, and numbers on either side are refused.
    for (int direction : {0, 7, -1}) EXPECT_FALSE(VwArrowPoints(direction, 1, 1, &points)) << direction;
    EXPECT_EQ(DrawArrow(nullptr, 0, nullptr, 9, 0, 0), nullptr);

    struct Text {
        int value;
        const char *text;
    };
    // INT_MIN is the hard one: its positive value does not fit in an int, so turning the sign
    // round first would overflow. Its 11 characters and the terminator fit in the 16 of the
    // buffer.
    for (const Text &t : {Text{0, "0"}, Text{-45, "-45"}, Text{7, "7"}, Text{1234567, "1234567"}, Text{INT_MAX, "2147483647"},
                          Text{INT_MIN, "-2147483648"}}) {
        // Filled beforehand, so a missing terminator would show up as trailing letters.
        char buffer[16] = "xxxxxxxxxxxxxxx";
        itoa(t.value, buffer);
        EXPECT_STREQ(buffer, t.text);
    }
    char word[] = "abc";
    EXPECT_STREQ(reverse(word), "cba");

    int x1 = 50, y1 = 40, x2 = 10, y2 = 80;
    // Each axis is sorted for itself: the x values 50 and 10 change places, while 40 and 80 are
    // already in order.
    EXPECT_EQ(VwCheckPoints(&x1, &y1, &x2, &y2), 1);
    EXPECT_EQ(std::vector<int>({x1, y1, x2, y2}), std::vector<int>({10, 40, 50, 80}));
    XArc arc{};
    // X11 counts angles in 64ths of a degree, so a full circle is 360 * 64 = 23040, which still
    // fits the short field.
    VwSetArc(&arc, -5, 7, 120, 40, 0, 360 * 64);
    EXPECT_EQ(arc.x, -5);
    EXPECT_EQ(arc.width, 120);
    EXPECT_EQ(arc.angle2, 23040);
}

// The five thresholds are globals. Each gets a different value, so a kind that read the wrong one
// would be noticed, and 60 is none of them: it is the fixed answer for kinds without a threshold
// of their own.
TEST(ViewSaturation, AUtilisationAtTheThresholdIsSaturated) {
    const int saved[] = {CpVcpuThreshold, CpVbusThreshold, CpVhscThreshold, CpVdiskThreshold, CpVbrouterThreshold};
    CpVcpuThreshold = 70;
    CpVbusThreshold = 50;
    CpVhscThreshold = 65;
    CpVdiskThreshold = 40;
    CpVbrouterThreshold = 30;
    struct Case {
        int kind, threshold;
    };
    const Case cases[] = {
        {VW_MAINFRAME, 70}, {VW_PC, 70},  {VW_ADAPTER, 70}, {VW_CI, 50},      {VW_ETHERNET, 50},
        {VW_FDDI, 50},      {VW_WAN, 50}, {VW_HSC, 65},     {VW_DISK, 40},    {VW_BROUTER, 30},
        {VW_BRIDGE, 30},    {VW_LIBRARY_ETHERNET, 60},      {VW_SCSI, 60},    {VW_SSERVER, 60},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(getSaturation(c.kind), c.threshold) << c.kind;
        EXPECT_TRUE(VwUtilisationSaturated(c.threshold, c.kind)) << c.kind;
        EXPECT_TRUE(VwUtilisationSaturated(c.threshold + 0.5, c.kind)) << c.kind;
        // Together with the check at the threshold itself this pins the comparison to greater or
        // equal.
        EXPECT_FALSE(VwUtilisationSaturated(c.threshold - 0.001, c.kind)) << c.kind;
    }
    // Comparisons with NaN are false, so an unknown utilisation does not count as saturated.
    EXPECT_FALSE(VwUtilisationSaturated(std::nan(""), VW_PC));
    // The record an object shows gives the utilisation.
    vwtest::Records records;
    VwObject *node = records.Make(VW_PC, "n1");
    // A node's figure is its cpu_util; a disk's is the first entry of its stats.
    node->Node()->cpu_util = 71.0;
    EXPECT_DOUBLE_EQ(VwModelUtilisation(node), 71.0);
    VwObject *disk = records.Make(VW_DISK, "d1");
    disk->Device()->stats[0] = 12.5;
    EXPECT_DOUBLE_EQ(VwModelUtilisation(disk), 12.5);
    VwFreeObjectRecord(node);
    VwFreeObjectRecord(disk);
    // Same order as in the saved array. The test uses only EXPECT checks, which do not leave the
    // function, so this is reached after a failure too.
    CpVcpuThreshold = saved[0];
    CpVbusThreshold = saved[1];
    CpVhscThreshold = saved[2];
    CpVdiskThreshold = saved[3];
    CpVbrouterThreshold = saved[4];
}

}  // namespace
