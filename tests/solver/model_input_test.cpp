// From a scenario list to the queueing network: the packet and frame
// models, the device submodels, disk service times and disk sets, the
// memory submodel, routes through bridges/routers, and the model input on
// small hand-built scenarios.
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "../model/model_fixture.h"
#include "cs_model_input.h"
#include "di_refdb.h"
#include "lib_codes.h"
#include "lib_memory.h"

namespace {

// --- Packet and frame models ------------------------------------------------

TEST(PacketModels, WorkedValues) {
    // TCP/IP, 3.0 kilobytes on an Ethernet: 3 request packets of mean
    // ((1.498 + 0.04) x 2 + L) / 3 and as many replies of 0.02.
    EXPECT_DOUBLE_EQ(getNetVzt(3.0, 1.0, 4, 0.0, 0.0, LIB_NET_ETHERNET), 3.0);
    // The expected 1.0674 fixes L: 3 x 1.0674 is about 3.202, less 2 x 1.538 = 3.076, leaves
    // 0.126. That is well above the 0.004 of payload left after two pieces of 1.498.
    EXPECT_NEAR(getAvePktSize(3.0, 1.0, 4, 0.0, 0.0, LIB_NET_ETHERNET), 1.0674, 1e-4);
    EXPECT_DOUBLE_EQ(getrNetVzt(3.0, 1.0, 4, 0.0, 0.0, LIB_NET_ETHERNET), 3.0);
    EXPECT_DOUBLE_EQ(getrAvePktSize(3.0, 1.0, 4, 0.0, 0.0, LIB_NET_ETHERNET), 0.02);
    // UDP/IP and LAT send no replies.
    EXPECT_EQ(getrNetVzt(3.0, 1.0, 5, 0.0, 0.0, LIB_NET_ETHERNET), 0.0);
    EXPECT_EQ(getrNetVzt(3.0, 1.0, 6, 0.0, 0.0, LIB_NET_ETHERNET), 0.0);
    // SCS, 8 blocks on an Ethernet: 4 data packets, 6 per message.
    EXPECT_DOUBLE_EQ(getNetVzt(4.096, 1.0, 1, 0.0, 1.0, LIB_NET_ETHERNET), 6.0);
    // The 0.26 is 0.065 for each of the four data packets, the same charge as the 0.065 x 20 in
    // the CI case below. The divisor is the full 6 packets, not the 4 that carry data, so the mean
    // is about 0.755.
    EXPECT_NEAR(getAvePktSize(4.096, 1.0, 1, 0.0, 1.0, LIB_NET_ETHERNET), (4.096 + 0.26 + 0.174) / 6.0, 1e-12);
    // SCS, 20 blocks on a CI: 20 data packets, 26 per message; the size adds
    // 0.06 x 5, counted from 26.
    EXPECT_DOUBLE_EQ(getNetVzt(20 * 0.512, 1.0, 1, 0.0, 1.0, LIB_NET_CI), 26.0);
    // The sum is 10.24 + 1.3 + 0.174 + 0.3 = 12.014, spread over 26 packets, so the mean of about
    // 0.462 lies below the 0.512 of a single block.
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

// The frame count covers the whole stream, not one message. One message of 3.0 becomes two frames
// of 1.498 and one of 0.004, hence 3 frames with a mean of 1.0.
TEST(PacketModels, EthernetFrames) {
    double frames = 0.0, mean = 0.0;
    CsSplitFrames(1.0, 3.0, 1.498, &frames, &mean);
    EXPECT_DOUBLE_EQ(frames, 3.0);
    EXPECT_NEAR(mean, 1.0, 1e-12);
    // Two messages of 1.0 both fit into one frame, so the count stays at the number of messages
    // and the mean at the message size. Small messages are not packed together.
    CsSplitFrames(2.0, 1.0, 1.498, &frames, &mean);
    EXPECT_DOUBLE_EQ(frames, 2.0);
    EXPECT_DOUBLE_EQ(mean, 1.0);
}

// A queue of 1 at 50 I/O per second means 20 ms in the disk for each I/O. Half of that is waiting
// behind the one already there, so the service time is 20 / (1 + 1) = 10 ms. A zero rate or a zero
// queue has to answer 0, not a division by zero.
TEST(DiskService, FromRateAndQueue) {
    EXPECT_DOUBLE_EQ(CsComputeDiskServ(50.0, 1.0), 10.0);
    EXPECT_EQ(CsComputeDiskServ(0.0, 1.0), 0.0);
    EXPECT_EQ(CsComputeDiskServ(50.0, 0.0), 0.0);
}

// --- Scenarios ----------------------------------------------------------------

class InputTest : public mtest::ModelTest {
  protected:
    // The model and the solver work on globals such as cur_list, cl_visits and nclass, so each
    // test begins with a solver reset. The base fixture goes first, and the solver calls are
    // registered after the reset.
    void SetUp() override {
        ModelTest::SetUp();
        CsSolverReset();
        CsRegisterSolverCalls();
    }
    // This undoes SetUp in the opposite order: the solver is reset while the base fixture still
    // stands.
    void TearDown() override {
        CsSolverReset();
        ModelTest::TearDown();
    }

    // DiskOn leaves two records under one name: the list's CsDisk, found here, and the node's
    // CsNodeDisk entry, found through node->disks. They hold separate figures, so a test must set
    // its load on the one that the tested code reads.
    CsDisk *ListDisk(const char *name) { return CsFind(cur_list->disks, name); }

    // A class of the node with a workload of its own kind.
    CsClass *Workload(CsNode *node, const char *name, int workload_type, int model_type, double trans) {
        // The definition is shared by name across nodes, so a second call for the same class on
        // another node reuses it. The two types are stored on that definition and a later call
        // overwrites them for both nodes; only the transactions belong to the node's own class.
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
    // The seek, visits and size that follow are far from zero, so the tiny constant cannot come
    // from an idle disk. The type alone decides the answer.
    disk->Disk()->disk_type = 58;
    disk->Disk()->io.seek_time = 30.0;
    disk->Disk()->io.io_visits = 10.0;
    disk->Disk()->io.io_size = 16.0;
    EXPECT_DOUBLE_EQ(CsGetDiskServ(disk, cur_list->disks), 0.00001);
    // An entry answers with its disk's description.
    EXPECT_DOUBLE_EQ(CsGetDiskServ(CsFind(node->disks, "d1"), cur_list->disks), 0.00001);
}

// While a disk index lives, CsDiskOf finds every list's disks (many of
// them) and, through its link, an entry's disk; a record that is no disk
// and has no disk link finds none, as without the index.
TEST_F(InputTest, DiskIndexFindsWhatTheListsHold) {
    CsNode *node = Node("alpha", 11);
    // With 300 names added in order, "d7" ends up at position 7 of the list, which the checks on
    // the answers below rely on.
    for (int i = 0; i < 300; ++i) DiskOn(node, ("d" + std::to_string(i)).c_str());
    CsNodeDisk *entry = CsFind(node->disks, "d7");
    ASSERT_NE(entry, nullptr);
    // This record is zeroed and sits in no list, so neither an address lookup nor a link can lead
    // from it to a disk.
    CsDeviceRecord stray{};
    // Both rounds must ask the same questions in the same order to be comparable. Answers 0 to 299
    // are the list's disks, 300 is the node's entry and 301 is the stray record.
    const auto answers = [&] {
        std::vector<const CsDisk *> found;
        for (CsDisk *d = cur_list->disks; d; d = d->Next()) found.push_back(CsDiskOf(d));
        found.push_back(CsDiskOf(entry));
        found.push_back(CsDiskOf(&stray));
        return found;
    };
    // The reference answers are collected before the index scope below opens, so they come from
    // the lookup without an index.
    const std::vector<const CsDisk *> without = answers();
    // This has to be an ASSERT, because the next checks read positions 300 and 301.
    ASSERT_EQ(without.size(), 302u);
    EXPECT_EQ(without[7], ListDisk("d7"));
    EXPECT_EQ(without[300], ListDisk("d7"));
    EXPECT_EQ(without[301], nullptr);
    // The index lives until the end of the test. No disk is added or removed while it does, so the
    // same questions must bring the same pointers, including the null for the stray record.
    const CsDiskIndexScope index;
    EXPECT_EQ(answers(), without);
}

// A service time internalised comes back. A disk the database has no model
// for (its UNKNOWN entry, or a type it does not hold) gives it back at any
// transfer size, however long it is: it is served at what was measured. A
// modelled disk gives it back at its own transfer size, takes longer for
// larger transfers, and keeps its seek within three times the database's.
TEST_F(InputTest, InternalizedTimeComesBack) {
    CsNode *node = Node("alpha", 11);
    DiskOn(node, "d1");
    CsDisk *disk = ListDisk("d1");
    // This is a reference into the disk's own block, so each change to io below is seen by the
    // next call on the disk.
    CsIoBlock &io = disk->Disk()->io;
    io.io_visits = 4.0;
    io.pf_visits = 1.0;
    io.pf_io_size = 8.0;
    for (int type : {0, -1, 999}) {
        disk->Disk()->disk_type = type;
        for (double t : {0.155, 7.0, 25.0, 500.0}) {
            // The size must be set again for each time, because the inner loop leaves it at 512.
            io.io_size = 16.0;
            CsInternalizeDiskServ(t, disk);
            for (double size : {1.0, 16.0, 128.0, 512.0}) {
                io.io_size = size;
                // The tolerance grows with the time. For 500 ms it is 5e-10, so a transfer part
                // creeping in at 512 blocks would show at once.
                EXPECT_NEAR(CsGetDiskServ(disk, cur_list->disks), t, 1e-12 * t) << type << " " << size;
            }
        }
    }
    // The type is looked up by name, so the test does not depend on the order of the database. The
    // ASSERT keeps a missing entry from turning this part into another test of an unknown disk.
    const int known = LibGetDiskID("ST39102LW");
    ASSERT_GT(known, 0);
    disk->Disk()->disk_type = known;
    io.io_size = 16.0;
    CsInternalizeDiskServ(7.0, disk);
    EXPECT_NEAR(CsGetDiskServ(disk, cur_list->disks), 7.0, 1e-9);
    io.io_size = 128.0;
    // Only the size has changed since 7.0 was internalised at 16 blocks, so the extra time is the
    // longer transfer.
    EXPECT_GT(CsGetDiskServ(disk, cur_list->disks), 7.5);
    io.io_size = 16.0;
    CsInternalizeDiskServ(500.0, disk);
    // The 500 ms cannot be reached here. The seek stops at 84.0, three times a database figure of
    // 28.0, unlike the unknown types above, which gave the 500 back.
    EXPECT_DOUBLE_EQ(io.seek_time, 84.0);
}

// The disk database gives media rates in KB per ms: a 64 KB transfer costs a
// shipped disk a few ms more than an 8 KB one, never tens of ms.
TEST_F(InputTest, TypedDisksMoveByTheirMediaRate) {
    CsNode *node = Node("alpha", 11);
    DiskOn(node, "d1");
    CsDisk *disk = ListDisk("d1");
    CsIoBlock &io = disk->Disk()->io;
    // Visits, seek, cache and paging stay the same for all types and both sizes. They cancel in
    // the difference taken below, which leaves the transfer alone.
    io.io_visits = 1.0;
    io.pf_visits = 0.0;
    io.seek_time = 28.0;
    io.hda_cache = 0.0;
    ASSERT_GT(LibGetDiskID("RZ28"), 0);
    // Without this check an almost empty database would let the loop pass with next to nothing
    // tested.
    ASSERT_GT(no_disks_indb, 1);
    for (int type = 1; type <= no_disks_indb; ++type) {
        SCOPED_TRACE(LibGetDiskType(type));
        disk->Disk()->disk_type = type;
        io.io_size = 16.0;
        const double small = CsGetDiskServ(disk, cur_list->disks);
        io.io_size = 128.0;
        const double more = CsGetDiskServ(disk, cur_list->disks) - small;
        // The step from 16 to 128 blocks is 112 x 0.512 = 57.344 KB. A disk that moves 10 KB per
        // ms must therefore take 5.73 ms longer.
        EXPECT_NEAR(more, (128.0 - 16.0) * 0.512 / LibGetDiskXfer(type), 1e-9);
        // Together the two bounds hold each shipped rate between about 5.7 and 143 KB per ms. A
        // rate entered in another unit would fall outside them even though the formula above still
        // agreed with itself.
        EXPECT_GT(more, 0.4);
        EXPECT_LT(more, 10.0);
    }
}

// A mirror of two members, READ 0.7, measured at 100 I/O per second.
TEST_F(InputTest, MirrorSpreadsAndSumsBack) {
    CsNode *node = Node("alpha", 11);
    for (const char *name : {"m", "a", "b"}) DiskOn(node, name);
    CsDisk *master = ListDisk("m");
    ASSERT_EQ(LibDisksetAdd(master, ListDisk("a")), 1);
    ASSERT_EQ(LibDisksetAdd(master, ListDisk("b")), 1);
    // The members are added before the set is given its type, and both are needed before the load
    // can be spread.
    master->Disk()->diskset_type = 1;
    CsIoBlock &io = master->Disk()->io;
    io.io_visits = 8.0;
    io.pf_visits = 2.0;
    io.io_size = 16.0;
    io.pf_io_size = 8.0;
    io.read_fraction = 0.7;
    io.io_rate = 100.0;
    master->stats[1] = 2.0;
    // Reads are shared and writes go to both members, so each member takes 0.7 / 2 + 0.3 = 0.65 of
    // the load: a rate of 65, 5.2 visits and a queue of 1.3. The paging visits are simply halved,
    // from 2.0 to 1.0, without the write share.
    CsSpreadDiskSetLoad(master);
    for (const char *name : {"a", "b"}) {
        const CsDisk *member = ListDisk(name);
        EXPECT_NEAR(member->Disk()->io.io_rate, 65.0, 1e-9) << name;
        EXPECT_NEAR(member->Disk()->io.io_visits, 8.0 * 0.65, 1e-9);
        EXPECT_NEAR(member->Disk()->io.pf_visits, 1.0, 1e-9);
        EXPECT_NEAR(member->stats[1], 1.3, 1e-9);
    }
    // The rate is cleared so that the 100 checked next can come only from the members and not from
    // the value set above.
    io.io_rate = 0.0;
    // One I/O to the mirror makes 0.7 + 2 x 0.3 = 1.3 member I/Os. The members' 65 + 65 = 130
    // therefore comes back as 130 / 1.3 = 100, not as the plain sum.
    CsAddMemberTpt(master, cur_list->disks, 1);
    EXPECT_NEAR(master->Disk()->io.io_rate, 100.0, 1e-9);
    // Queue lengths are added without that correction: 1.3 + 1.3 = 2.6. The trip out and back does
    // not return the 2.0 the master started with.
    CsAddMemberQlen(master, cur_list->disks, 1);
    EXPECT_NEAR(master->stats[1], 2.6, 1e-9);
}

// The result mapping takes the disk-set masters' walk only when a disk of
// the list or of a scenario list is a set with members.
TEST_F(InputTest, DiskSetsAreSeenWhileASetHasMembers) {
    CsNode *node = Node("alpha", 11);
    for (const char *name : {"m", "a", "b"}) DiskOn(node, name);
    EXPECT_FALSE(CsDiskSetsIn(cur_list));
    // A null list still has the scenario lists searched. It answers false here because they hold
    // no set yet, and true below once one has a member.
    EXPECT_FALSE(CsDiskSetsIn(nullptr));
    CsDisk *master = ListDisk("m");
    master->Disk()->diskset_type = 1;   // a type alone is no set with members
    EXPECT_FALSE(CsDiskSetsIn(cur_list));
    ASSERT_EQ(LibDisksetAdd(master, ListDisk("a")), 1);
    EXPECT_TRUE(CsDiskSetsIn(cur_list));
    EXPECT_TRUE(CsDiskSetsIn(nullptr));
    // Taking out the last member must turn the answer back although the disk keeps its set type,
    // so the answer has to follow the members and not a flag set once.
    ASSERT_EQ(LibDisksetDelete(master, ListDisk("a")), 1);
    EXPECT_FALSE(CsDiskSetsIn(cur_list));
}

// A set whose members are sets, one of which names the first: every walk
// ends.
TEST_F(InputTest, SetsOfSetsEndOnACycle) {
    CsNode *node = Node("alpha", 11);
    for (const char *name : {"top", "s1", "s2", "x"}) DiskOn(node, name);
    CsDisk *top = ListDisk("top");
    CsDisk *s1 = ListDisk("s1");
    // The load has to pass two levels, from top to s1 and from s1 to x, while s1 also leads back
    // to top.
    LibDisksetAdd(top, s1);
    LibDisksetAdd(s1, ListDisk("x"));
    LibDisksetAdd(s1, top);   // a cycle the records allow
    top->Disk()->diskset_type = 0;
    top->Disk()->io.io_visits = 4.0;
    top->Disk()->io.io_rate = 10.0;
    CsSpreadDiskSetLoad(top);
    // The cycle must not stop the spreading too early: the plain disk under the inner set still
    // has to receive some of top's four visits.
    EXPECT_GT(ListDisk("x")->Disk()->io.io_visits, 0.0);
    // For these calls, coming back at all is the test. A walk that followed s1 back to top each
    // time would never return, so no figures are compared.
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
    // A negative type is the dangerous kind of wrong value: used as an index it would read in
    // front of a table. The members must fall back to a serial weight of 1.0.
    set->Disk()->diskset_type = -1;
    CsNodeDisk *entry = CsFind(node->disks, "set");
    // The load is put on the node's entry for the set, and the results are read from the node's
    // entries for the members.
    entry->Io()->io_visits = 6.0;
    entry->Io()->read_fraction = 0.5;
    CsCalcDiskServVzt(cur_list);
    for (const char *name : {"a", "b"}) {
        const CsNodeDisk *member = CsFind(node->disks, name);
        ASSERT_NE(member, nullptr);
        EXPECT_DOUBLE_EQ(member->Io()->serial, 1.0) << name;
        // Each member takes all six visits. A stripe of two would have given each of them three.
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
    // Class a sends 50 of its 500 faults to disk, a fraction of 0.1, and class b all 80 of 80, a
    // fraction of exactly 1. The fit has to reproduce an ordinary value and the upper limit.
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
    // The node's total class is filled by hand. Its working set is the sum over processes, 10 x
    // 2000 + 5 x 4000 = 40000, and not a mean per process as in the single classes.
    node->total_class->w.mpl = mpl;
    node->total_class->w.working_set = ws;
    // The coefficients are fitted to the measured load first. CsModelMemory then works the faults
    // out again from them, so with an unchanged load it must land on the measured figures.
    CsGetMemoryCoeff(node);
    EXPECT_GT(node->gwso, 0.0);
    EXPECT_TRUE(std::isfinite(node->classes->w.mem_v));
    CsModelMemory(cur_list);
    for (const Figures &f : figures) {
        const CsClass *cls = CsFind(node->classes, f.name);
        EXPECT_NEAR(cls->w.page_faults, f.faults, 1e-9 * f.faults) << f.name;
        // The allowance is scaled by the page faults and not by the disk faults, because the disk
        // faults are a fraction of them and carry their rounding error.
        EXPECT_NEAR(cls->w.total_pf_io, f.disk_faults, 1e-9 * f.faults) << f.name;
    }
}

// The three coefficients differ, so each result shows which piece answered. The value 30 itself
// belongs to the middle piece, 0.5 x exp(-0.3) or about 0.37, and 300 itself to the last one,
// which gives mem_d unchanged.
TEST(MemoryPieces, BoundariesTakeTheUpperPiece) {
    CsWorkload w{};
    w.mem_b = 1.0;
    w.mem_c = 0.5;
    w.mem_d = 0.25;
    EXPECT_DOUBLE_EQ(CsDiskFaultFraction(w, 30.0), 0.5 * std::exp(-0.3));
    EXPECT_DOUBLE_EQ(CsDiskFaultFraction(w, 300.0), 0.25);
    EXPECT_DOUBLE_EQ(CsDiskFaultFraction(w, 10.0), 1.0 / 1000.0);
    // With nothing free each fault goes to disk. The fraction is 1 here, and the first piece must
    // not divide by this zero.
    EXPECT_DOUBLE_EQ(CsDiskFaultFraction(w, 0.0), 1.0);
    // A huge mem_b would push the first piece far above one. The result is held at 1, since no
    // more faults can go to disk than there are.
    w.mem_b = 1e9;
    EXPECT_DOUBLE_EQ(CsDiskFaultFraction(w, 10.0), 1.0);
}

TEST_F(InputTest, FullBufferCacheHitStaysFinite) {
    CsNode *node = Node("alpha", 11);
    node->total_memory = 1000.0;
    node->buffer_cache_size = 100.0;
    // A hit ratio of one leaves a miss ratio of zero, where a logarithm or a division would give
    // infinity. The fit has to come out finite and above zero all the same.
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
        // A node on Y is needed for the net itself: nets come into being here with the first
        // adapter put on them, and both bridges are about to be connected to Y.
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

// The names run from the first net crossed to the adapter of the destination, with bridges between
// the nets. The adapter the route starts from is not in the list, as it is the one that holds the
// route.
std::vector<std::string> PathOf(const CsNetRoute *route) {
    std::vector<std::string> names;
    for (const SpnCell *c = route->connections; c; c = c->next) names.push_back(c->peer->name);
    return names;
}

TEST_F(RouteTest, ThroughTwoBridges) {
    nclass = 0;
    CsModelDecompose(cur_list);
    // Bridges are numbered from 1, so the table needs one row and one column more than
    // max_brouters. It must be sized before the builder fills it.
    matrix.assign(static_cast<std::size_t>(max_brouters) + 1, std::vector<int>(static_cast<std::size_t>(max_brouters) + 1, 0));
    ASSERT_EQ(CsBuildBrouterMatrix(cur_list), 1);
    // The destination comes before the source. The route is stored on the source's adapter "ea"
    // and carries the destination's name.
    ASSERT_EQ(CsBuildBrouterRoute(cur_list, b_, a_), 1);
    const CsAdapter *adapter = CsFind(cur_list->adapters, "ea");
    ASSERT_NE(adapter->routes, nullptr);
    // The adapter keeps its routes behind an untyped pointer, so a reader has to cast to
    // CsNetRoute.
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
    // The call is made for the routes it leaves on the adapters. Classes are numbered from 1, so
    // the charges for index 0 belong to none of them.
    CsModelNetwork(cur_list, a_, d, 0, 4, 1.0, 3.0, 1.0, 0.0, 0.0, cl_services, cl_visits, cl_serial, 0.0);
    const auto *there = static_cast<const CsNetRoute *>(CsFind(cur_list->adapters, "ea")->routes);
    // One call on a shared net fills the routes of both ends, unlike the bridge route above, which
    // was built in one direction.
    const auto *back = static_cast<const CsNetRoute *>(CsFind(cur_list->adapters, "ed")->routes);
    ASSERT_NE(there, nullptr);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(there->number, 1);
    EXPECT_EQ(PathOf(there), (std::vector<std::string>{"X", "ed"}));
    EXPECT_EQ(PathOf(back), (std::vector<std::string>{"X", "ea"}));
    // A changed network drops them.
    network_change = 1;
    // This call empties the adapters' route lists, so there and back must not be read after it. It
    // also clears the flag, and a later model input can keep its routes until the network changes
    // again.
    CsModelIn(cur_list);
    EXPECT_EQ(CsFind(cur_list->adapters, "ea")->routes, nullptr);
    EXPECT_EQ(network_change, 0);
}

// --- Model input -------------------------------------------------------------------

TEST_F(InputTest, ClassInput) {
    CsNode *node = Node("alpha", 11);
    // A node without a CPU count must still get a processor centre with one server, as checked
    // below.
    node->ncpu = 0;
    node->elapsed_time = 1000.0;
    struct Case {
        const char *name;
        double priority;
        int pri;
    };
    // Priorities are rounded and held between 0 and 32: 7.5 becomes 8, 40.2 is cut to 32 and -3.0
    // is raised to 0.
    const Case cases[] = {{"p1", 40.2, 32}, {"p2", -3.0, 0}, {"p3", 7.5, 8}};
    for (const Case &c : cases) {
        CsClass *cls = Workload(node, c.name, 4, 16, 10.0);
        cls->w.priority = c.priority;
        cls->w.cpu_time = 100.0;
    }
    CsClass *half = Workload(node, "half", 1, 0, 4.0);
    // Half a process cannot circulate in a closed class, so the population is raised to 1, which
    // also enters the think time checked at the end.
    half->w.mpl = 0.5;
    half->w.think_time = 50.0;
    half->response_time = 100.0;
    ASSERT_EQ(CsModelDecompose(cur_list), 1);
    ASSERT_EQ(CsModelIn(cur_list), 1);
    EXPECT_EQ(center_type[CsCentreProcessor(1)], CS_LI);
    EXPECT_EQ(nproc[CsCentreProcessor(1)], 1);
    EXPECT_EQ(qdisc[CsCentreProcessor(1)], CS_PRIORITY);
    for (int j = 1; j <= 3; ++j) {
        // Nodes and classes count from 1 in the order they were added. The last argument is the
        // subclass, 0 for a class that is not split.
        const int m = cl_index(1, j, 0);
        EXPECT_EQ(cl_pri[m], cases[j - 1].pri) << cases[j - 1].name;
        EXPECT_EQ(cl_type[m], CS_OPEN);
        // Ten transactions in 1000 seconds arrive at 0.01 per second. The three classes differ
        // only in priority, so their rate, visits and service must be equal.
        EXPECT_DOUBLE_EQ(cl_arr_rate[m], 10.0 / 1000.0);
        EXPECT_DOUBLE_EQ(cl_visits[CsCentreProcessor(1)][m], 5.0);
        EXPECT_DOUBLE_EQ(cl_services[CsCentreProcessor(1)][m], 20.0);
    }
    const int m = cl_index(1, 4, 0);
    EXPECT_EQ(cl_type[m], CS_CLOSED);
    EXPECT_DOUBLE_EQ(cl_mpl[m], 1.0);
    // One process completing 4 transactions in 1000 has 250 for each. Less the response time of
    // 100, that leaves 150 at centre 1, so the think time follows from the measurement and the 50
    // given above is not used.
    EXPECT_DOUBLE_EQ(cl_services[1][m], (1000.0 - 100.0 * 4.0) / 4.0);
}

TEST_F(InputTest, DiskCentreKinds) {
    CsNode *node = Node("alpha", 11);
    for (const char *name : {"DGA1", "DGA2", "plain", "a"}) DiskOn(node, name);
    // The vendor text is enough to give this disk sixteen servers although its name is ordinary.
    std::snprintf(ListDisk("plain")->Disk()->vendor, CS_TEXT_ROOM, "%s", "EMC Symmetrix");
    ASSERT_EQ(LibDisksetAdd(ListDisk("DGA2"), ListDisk("a")), 1);
    // A name like that of DGA1 does not help a disk that is a set with members: it becomes an
    // ordinary centre with one server.
    ListDisk("DGA2")->Disk()->diskset_type = 3;
    CsModelDecompose(cur_list);
    CsModelIn(cur_list);
    // Centre numbers follow the disk's position in the list, so they are looked up afresh by name
    // and not written out.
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
    // 130 is just past 127, the largest value of a signed 8-bit number. A node number kept in one
    // would turn negative and lose the last three nodes.
    for (int i = 1; i <= 130; ++i) {
        const std::string name = "n" + std::to_string(i);
        CsNode *node = Node(name.c_str(), 11);
        node->elapsed_time = 1000.0;
        ClassOn(node, "work")->w.transactions = 1.0;
    }
    ASSERT_EQ(nhosts, 130);
    CsModelDecompose(cur_list);
    EXPECT_EQ(nmodelclass, 130);
    // With one class on each node, the index of the last class equals the number of its node.
    EXPECT_EQ(cl_index(130, 1, 0), 130);
    CsModelIn(cur_list);
    EXPECT_DOUBLE_EQ(cl_arr_rate[130], 0.001);
}

}  // namespace

namespace {

// Two nodes on nets joined by a bridge: "srv" has a controller with a disk
// and a stripe set of two disks, and serves them to "cli", whose class does
// I/O to the disk and the set.
class ServedTest : public InputTest {
  protected:
    void SetUp() override {
        InputTest::SetUp();
        srv_ = Node("srv", 11);
        cli_ = Node("cli", 11);
        for (CsNode *n : {srv_, cli_}) n->elapsed_time = 1000.0;
        ASSERT_EQ(LibAddAdapter(srv_, "esrv", nullptr, "LAN1", LIB_NET_ETHERNET), 1);
        ASSERT_EQ(LibAddAdapter(cli_, "ecli", nullptr, "LAN2", LIB_NET_ETHERNET), 1);
        LibAdd(&cur_list, nullptr, nullptr, nullptr, BROUTER_RECORD, "br", 0, 8, nullptr);
        int status = 0;
        ConnectBrouterNet(CsFind(cur_list->brouters, "br"), Net("LAN1"), &status);
        ConnectBrouterNet(CsFind(cur_list->brouters, "br"), Net("LAN2"), &status);
        auto *controller = static_cast<CsServer *>(
            LibAdd(&cur_list, nullptr, nullptr, nullptr, SERVER_RECORD, "srvctl", 0, 0, nullptr));
        // The controller is added without a node, so its owner is set by hand before disks are put
        // on it.
        controller->owner = srv_;
        for (const char *name : {"d1", "set", "m1", "m2"}) LibAddDisk("srv", "srvctl", name, 1);
        ASSERT_EQ(LibDisksetAdd(ListDisk("set"), ListDisk("m1")), 1);
        ASSERT_EQ(LibDisksetAdd(ListDisk("set"), ListDisk("m2")), 1);
        ListDisk("set")->Disk()->diskset_type = 3;
        // The server's own classes have no transactions. What is charged at the server's centres
        // can then be put down to the client's I/O.
        Workload(srv_, "work", 4, 16, 0.0);
        work_ = Workload(cli_, "work", 4, 16, 10.0);
        work_->w.cpu_time = 100.0;
        // The six I/Os match the visits given below: 2 to the single disk and 4 to the set.
        work_->w.total_io = 6.0;
        Workload(srv_, "mscp", 11, 11, 0.0);
        Workload(cli_, "mscp", 11, 11, 0.0);
        // The client reaches every disk through the serving node.
        for (const char *name : {"d1", "set", "m1", "m2"}) {
            CsNode *owner = cli_;
            // LibAdd receives the heads of both the node's disks and its classes, so the entry
            // appears on the classes as well. The client's classes must therefore exist before
            // this loop; the lookups in work_->disks afterwards depend on it.
            auto *entry = static_cast<CsNodeDisk *>(LibAdd(&cur_list, &owner, CsHead(&cli_->disks),
                                                           CsHead(&cli_->classes), NODE_DISK_RECORD, name, 0, 11,
                                                           nullptr));
            ASSERT_NE(entry, nullptr);
            // Naming srv_ as owner on the client's entry is what sends the I/O across the network
            // to the serving node.
            entry->owner = srv_;
        }
        CsNodeDisk *d1 = CsFind(work_->disks, "d1");
        CsNodeDisk *set = CsFind(work_->disks, "set");
        ASSERT_TRUE(d1 && set);
        d1->Io()->io_visits = 2.0;
        d1->Io()->io_size = 16.0;
        set->Io()->io_visits = 4.0;
        set->Io()->io_size = 16.0;
    }
    CsNode *srv_ = nullptr;
    CsNode *cli_ = nullptr;
    CsClass *work_ = nullptr;
};

TEST_F(ServedTest, EveryHopIsChargedAndNothingElse) {
    ASSERT_EQ(CsModelDecompose(cur_list), 1);
    ASSERT_EQ(CsModelIn(cur_list), 1);
    const int m = cl_index(2, 1, 0);
    ASSERT_GT(m, 0);
    auto disk = [&](const char *name) { return CsCentreDisk(CsPositionOf(cur_list->disks, ListDisk(name))); };
    auto adapter = [&](const char *name) {
        return CsCentreAdapter(CsPositionOf(cur_list->adapters, CsFind(cur_list->adapters, name)));
    };
    auto net = [&](const char *name) { return CsPositionOf(cur_list->nets, Net(name)); };
    // Each centre one client transaction passes is listed here. The server's own processor is
    // missing on purpose, because the CPU time of served I/O goes to its serving centre.
    const std::set<int> hops = {1,
                                CsCentreProcessor(2),
                                CsCentreSystemLoad(),
                                disk("d1"),
                                disk("m1"),
                                disk("m2"),
                                CsCentreChannel(1),
                                CsCentreDiskServer(CsPositionOf(cur_list->servers, CsFind(cur_list->servers, "srvctl"))),
                                CsCentreServing(1),
                                adapter("ecli"),
                                adapter("esrv"),
                                CsCentreNetFirst(net("LAN1")),
                                CsCentreNetDelay(net("LAN1")),
                                CsCentreNetFirst(net("LAN2")),
                                CsCentreNetDelay(net("LAN2")),
                                CsCentreBrouter(1)};
    // The loop runs over all the centres, so a charge in the wrong place fails just as a missing
    // one does.
    for (int c = 1; c <= ncenter; ++c) {
        if (hops.count(c))
            EXPECT_GT(cl_visits[c][m], 0.0) << "centre " << c;
        else
            EXPECT_EQ(cl_visits[c][m], 0.0) << "centre " << c;
    }
    // The stripe's two members share its four visits; the set itself is
    // charged nothing.
    EXPECT_DOUBLE_EQ(cl_visits[disk("m1")][m], 2.0);
    EXPECT_DOUBLE_EQ(cl_visits[disk("m2")][m], 2.0);
    EXPECT_DOUBLE_EQ(cl_visits[disk("set")][m], 0.0);
    // The serving node pays the CPU of each served I/O.
    EXPECT_DOUBLE_EQ(cl_visits[CsCentreServing(1)][m], 6.0);
    EXPECT_GT(cl_services[CsCentreServing(1)][m], 0.0);
    // The route to the serving node was cached on the client's adapter.
    const auto *route = static_cast<const CsNetRoute *>(CsFind(cur_list->adapters, "ecli")->routes);
    // The cached path starts at the client's own net, LAN2, crosses the bridge and ends at the
    // server's adapter.
    ASSERT_NE(route, nullptr);
    EXPECT_STREQ(route->name, "srv");
    EXPECT_EQ(PathOf(route), (std::vector<std::string>{"LAN2", "br", "LAN1", "esrv"}));
}

// A chain of serving nodes that leads back to the class's node ends.
TEST_F(ServedTest, ServingCycleEnds) {
    // The client's entry names the server for d1, and now the server's entry names the client.
    // Following owners from one to the other would go round for ever.
    CsFind(srv_->disks, "d1")->owner = cli_;
    ASSERT_EQ(CsModelDecompose(cur_list), 1);
    ASSERT_EQ(CsModelIn(cur_list), 1);
    // Ending the chain must not drop the hop already made: the server is still charged for
    // serving.
    EXPECT_GT(cl_visits[CsCentreServing(1)][cl_index(2, 1, 0)], 0.0);
}

}  // namespace

namespace {

// One model class at four centres: the cells the device tests charge.
struct Cells {
    // Each row holds service, visits and serial weight for one centre, starting at zero.
    double v[4][3] = {};
    // The returned CsCells points into v, so what the tested call adds is read back through svc,
    // vis and ser. The Cells object must outlive that call.
    CsCells at(int i) { return CsCells{&v[i][0], &v[i][1], &v[i][2]}; }
    double svc(int i) const { return v[i][0]; }
    double vis(int i) const { return v[i][1]; }
    double ser(int i) const { return v[i][2]; }
};

TEST_F(InputTest, BusKinds) {
    struct Case {
        const char *name;
        int type;
        double M, S;
        double speed_after, length_after;
        double visits, demand;   // demand < 0: only finite and positive
    };
    // This is the efficiency for a mean frame of 1.0, about 0.975: the 0.026 added to each frame
    // is time on the wire without payload.
    const double eth_e = 1.0 / (1.0 + 0.026 / 1.0);
    // The service cell holds the demand of all visits together. The rates in the formulas are the
    // speeds divided by 8, so the Ethernet's 100 becomes 12.5 KB per ms and its three frames cost
    // 3 / (12.5 x 0.975), about 0.246 ms.
    const Case cases[] = {
        {"ci", LIB_NET_CI, 2.0, 1.0, 70.0, 0.0, 2.0, 2.0 * (1.0 / 8.75 + 0.0008 + 0.02 / 8.75)},
        {"scsi", LIB_NET_SCSI, 2.0, 4.0, 2560.0, 0.0, 2.0, 2.0 * 4.0 / 320.0},   // Ultra320: 320 MB/s
        {"eth", LIB_NET_ETHERNET, 1.0, 3.0, 100.0, 2.5, 3.0, 3.0 * 1.0 / (12.5 * eth_e)},
        {"fddi", LIB_NET_FDDI, 1.0, 3.0, 100.0, 5.0, 1.0, -1.0},
        {"ring", LIB_NET_TOKENRING, 1.0, 3.0, 4.0, 5.0, 1.0, -1.0},
        {"gsmi", LIB_NET_GSMI, 2.0, 3.0, 0.0, 0.0, 2.0, 0.0},
    };
    for (const Case &c : cases) {
        CsNode *node = Node(c.name, 11);
        ASSERT_EQ(LibAddAdapter(node, (std::string("a") + c.name).c_str(), nullptr, c.name, c.type), 1);
        CsNet *net = Net(c.name);
        net->Net()->attached_nodes = 1;
        Cells cells;
        CsModelBus(net, c.M, c.S, 0.5, 1.0, cells.at(0), cells.at(1));
        EXPECT_DOUBLE_EQ(net->Net()->speed, c.speed_after) << c.name;
        EXPECT_DOUBLE_EQ(net->Net()->length, c.length_after) << c.name;
        EXPECT_DOUBLE_EQ(cells.vis(0), c.visits) << c.name;
        // The serial cell is the serial weight times the visits, not the weight alone, so charges
        // from several calls can be added up.
        EXPECT_DOUBLE_EQ(cells.ser(0), c.visits * 0.5) << c.name;
        if (c.demand >= 0.0)
            EXPECT_NEAR(cells.svc(0), c.demand, 1e-12) << c.name;
        else
            EXPECT_TRUE(std::isfinite(cells.svc(0)) && cells.svc(0) > 0.0) << c.name;
    }
    // The Ethernet's delay centre takes the stream before it is split.
    Cells eth;
    CsModelBus(Net("eth"), 1.0, 3.0, 1.0, 1.0, eth.at(0), eth.at(1));
    EXPECT_DOUBLE_EQ(eth.vis(1), 1.0);
    // The length of 2.5 left on the net by the first call gives 2.5 / 231, about 0.011 ms, charged
    // once for the message and not once for each of its three frames.
    EXPECT_NEAR(eth.svc(1), 2.5 / (0.77 * 300.0), 1e-15);
}

TEST_F(InputTest, LoadsThatWouldDivideByZero) {
    CsNode *node = Node("alpha", 11);
    ASSERT_EQ(LibAddAdapter(node, "ar", nullptr, "ring", LIB_NET_TOKENRING), 1);
    // This net is added as a record of its own because no adapter names it, and its type is set
    // afterwards.
    LibAdd(&cur_list, nullptr, nullptr, nullptr, NET_RECORD, "point", 0, 0, nullptr);
    Net("point")->Net()->net_type = LIB_NET_POINT;
    // A ring loaded past its efficiency, a point-to-point line without speed
    // to spare.
    CsNet *ring = Net("ring");
    ring->Net()->speed = 4.0;
    // Traffic equal to the speed leaves exactly zero capacity to spare. A waiting or service
    // formula that divides by the remainder would return infinity here.
    ring->Net()->traffic = 4.0;
    CsNet *point = Net("point");
    point->Net()->speed = 10.0;
    point->Net()->traffic = 10.0;
    for (CsNet *net : {ring, point}) {
        Cells cells;
        CsModelBus(net, 1.0, 3.0, 1.0, 1.0, cells.at(0), cells.at(1));
        for (int i = 0; i < 2; ++i)
            for (double x : cells.v[i]) EXPECT_TRUE(std::isfinite(x) && x >= 0.0) << net->name;
    }
}

TEST_F(InputTest, AdaptersAndControllers) {
    CsNode *node = Node("alpha", 11);
    ASSERT_EQ(LibAddAdapter(node, "af", nullptr, "fddi", LIB_NET_FDDI), 1);
    ASSERT_EQ(LibAddAdapter(node, "ag", nullptr, "gsmi", LIB_NET_GSMI), 1);
    Cells cells;
    CsModelAdapter(CsFind(node->adapters, "af"), 2.0, 1.0, 1.0, cells.at(0), 1, 0.0);
    const double o = 0.25 / 4.472, h = 0.0034;
    // Each visit costs the size plus 0.026 of overhead at o, about 0.0559, and the fixed h: 0.0574
    // + 0.0034 = 0.0608. Two visits make about 0.1215.
    EXPECT_NEAR(cells.svc(0), 2.0 * (o * (1.0 + 0.026) + h), 1e-12);
    EXPECT_DOUBLE_EQ(cells.vis(0), 2.0);
    CsModelAdapter(CsFind(node->adapters, "af"), 1.0, 9.0, 1.0, cells.at(1), 0, 1.0);
    EXPECT_DOUBLE_EQ(cells.vis(1), 3.0);   // two full frames and a partial one
    CsModelAdapter(CsFind(node->adapters, "ag"), 2.0, 1.0, 1.0, cells.at(2), 1, 0.0);
    EXPECT_DOUBLE_EQ(cells.vis(2), 2.0);
    // The visits are counted although they cost no time, as on the bus of the same kind.
    EXPECT_DOUBLE_EQ(cells.svc(2), 0.0);
    // A controller model in neither table costs nothing.
    auto *server = static_cast<CsServer *>(LibAdd(&cur_list, nullptr, nullptr, nullptr, SERVER_RECORD, "ctl", 0, 0, nullptr));
    // The name has to be one that neither table holds, so both lookups run to their end and fail.
    std::snprintf(server->Server()->server_model, sizeof server->Server()->server_model, "%s", "NOSUCH");
    EXPECT_EQ(CsModelChannel(server, 0, 16.0, 3.0, 1.0), 0.0);
    EXPECT_EQ(CsModelServer(server, 16.0), 0.0);
}

TEST_F(InputTest, BridgeSplitsByTheSecondNet) {
    CsNode *node = Node("alpha", 11);
    ASSERT_EQ(LibAddAdapter(node, "ae", nullptr, "eth", LIB_NET_ETHERNET), 1);
    ASSERT_EQ(LibAddAdapter(node, "af", nullptr, "fddi", LIB_NET_FDDI), 1);
    ASSERT_EQ(LibAddAdapter(node, "as", nullptr, "scsi", LIB_NET_SCSI), 1);
    auto *br = static_cast<CsBrouter *>(LibAdd(&cur_list, nullptr, nullptr, nullptr, BROUTER_RECORD, "br", 0, 8, nullptr));
    int status = 0;
    for (const char *net : {"eth", "fddi", "scsi"}) ConnectBrouterNet(br, Net(net), &status);
    // ModelBrouter takes the numbers of the nets, not their records, with the net the message
    // leaves for as the second.
    const int eth = Net("eth")->number, fddi = Net("fddi")->number, scsi = Net("scsi")->number;
    Cells cells;
    // 9.0 is chosen just above two frames of 4.478, which carry 8.956, so a third is needed. On
    // the Ethernet six frames of 1.498 carry 8.988, so the same message needs seven.
    ModelBrouter(br, eth, fddi, 1.0, 9.0, 1.0, 0.0, cells.at(0));
    EXPECT_DOUBLE_EQ(cells.vis(0), 3.0);   // frames of at most 4.478
    ModelBrouter(br, fddi, eth, 1.0, 9.0, 1.0, 0.0, cells.at(1));
    EXPECT_DOUBLE_EQ(cells.vis(1), 7.0);   // frames of at most 1.498
    ModelBrouter(br, eth, scsi, 1.0, 9.0, 1.0, 0.0, cells.at(2));
    EXPECT_DOUBLE_EQ(cells.vis(2), 1.0);   // another kind: no splitting
    ModelBrouter(br, eth, 99, 1.0, 9.0, 1.0, 0.0, cells.at(3));
    EXPECT_DOUBLE_EQ(cells.vis(3), 0.0);   // a net it does not join
}

TEST_F(InputTest, Interconnects) {
    CsNode *a = Node("a", 11);
    CsNode *b = Node("b", 11);
    for (CsNode *n : {a, b}) {
        // Adapters are looked up by name in one list for the whole scenario, so each gets its
        // node's name as part of its own.
        const std::string tag = n->name;
        ASSERT_EQ(LibAddAdapter(n, ("e" + tag).c_str(), nullptr, "eth", LIB_NET_ETHERNET), 1);
        ASSERT_EQ(LibAddAdapter(n, ("c" + tag).c_str(), nullptr, "ci", LIB_NET_CI), 1);
    }
    // Both nets join the two nodes. The CI is chosen although the Ethernet adapters were added
    // first, so the kind decides and not the order.
    EXPECT_EQ(LibFindInterconnect(cur_list, a, b), Net("ci"));
    CsNode *c = Node("c", 11);
    CsNode *d = Node("d", 11);
    for (CsNode *n : {c, d}) {
        const std::string tag = n->name;
        ASSERT_EQ(LibAddAdapter(n, ("r" + tag).c_str(), nullptr, "ring", LIB_NET_TOKENRING), 1);
        ASSERT_EQ(LibAddAdapter(n, ("f" + tag).c_str(), nullptr, "fc", LIB_NET_FC), 1);
    }
    // Sharing nets is not enough: the two nodes have a ring and an FC net in common, and neither
    // counts as an interconnect.
    EXPECT_EQ(LibFindInterconnect(cur_list, c, d), nullptr);
}

TEST_F(InputTest, CalibrationFromUtilisationOrDatabase) {
    CsNode *node = Node("alpha", 11);
    DiskOn(node, "busy");
    DiskOn(node, "idle");
    for (const char *name : {"busy", "idle"}) {
        CsDisk *disk = ListDisk(name);
        // A type without a database model is served at what was measured, so the calibrated time
        // can be read back directly.
        disk->Disk()->disk_type = -1;
        disk->Disk()->io.io_visits = 1.0;
        disk->Disk()->io.io_size = 16.0;
        disk->Disk()->io.io_rate = 50.0;
    }
    // The utilisation is given on the node's entry: 0.40 / 50 per second is 0.008 s. The queue of
    // 3.0 set on the list's disk next must not change that, since a measured utilisation goes
    // first.
    CsFind(node->disks, "busy")->stats[0] = 40.0;   // 40 % at 50 I/O per second: 8 ms
    ListDisk("busy")->stats[1] = 3.0;
    CsCalibrateDiskServ(nullptr, cur_list);
    EXPECT_NEAR(CsGetDiskServ(ListDisk("busy"), cur_list->disks), 8.0, 1e-9);
    // The list's disk had no utilisation of its own. The 40 it shows now was brought over from the
    // node's entry.
    EXPECT_NEAR(ListDisk("busy")->stats[0], 40.0, 1e-9);
    // No utilisation and no queue: the database's time (here the default
    // seek of 1 ms).
    EXPECT_NEAR(CsGetDiskServ(ListDisk("idle"), cur_list->disks), 1.0, 1e-9);
}

}  // namespace

namespace {

TEST_F(InputTest, ClassTypesByWorkloadAndModelType) {
    struct Case {
        const char *name;
        int workload, model;
        bool split;
        int batch_close;
        int type, pri;
    };
    // The pairs of rows show what switches a type: the same batch class becomes CS_SERVER_MT when
    // batch_close is set, and the same server class does when it has a subclass.
    const Case cases[] = {
        {"interactive", 1, 0, false, 0, CS_CLOSED, 5},  {"batch", 4, 0, false, 0, CS_OPEN, 5},
        {"batchclosed", 4, 0, false, 1, CS_SERVER_MT, 5}, {"server", 7, 0, false, 0, CS_OPEN, 5},
        {"serversplit", 7, 0, true, 0, CS_SERVER_MT, 5}, {"istack", 1, 10, false, 0, CS_OPEN, 32},
        {"closed", 16, 15, false, 0, CS_CLOSED, 5},       {"txn", 16, 9, false, 0, CS_SERVER_MT, 5},
    };
    // CpVbatchClose is a global that other tests read too, so its value is kept here and put back
    // after the loop.
    const int saved = CpVbatchClose;
    for (const Case &c : cases) {
        // The cases share one fixture, so each must begin with an empty model; otherwise node and
        // class numbers would run on from the case before. The scenario list is then added again
        // and cur_list pointed at it.
        CsModelReset();
        CsSolverReset();
        LibAdd(&global_list, nullptr, nullptr, nullptr, LIST_RECORD, "MEASURED", 0, 1, nullptr);
        cur_list = global_list;
        CpVbatchClose = c.batch_close;
        CsNode *node = Node("alpha", 11);
        node->elapsed_time = 2000.0;
        CsClass *cls = Workload(node, c.name, c.workload, c.model, 4.0);
        cls->w.priority = 5.0;
        cls->w.mpl = 2.0;
        if (c.split) {
            LibAdd(&cur_list, nullptr, nullptr, CsHead(&cls->subclasses), SUBCLASS_RECORD, "part", 0, 0, nullptr);
            // The count of subclasses is set by hand to match the one just added. The subclass
            // also needs its own transactions and priority, because the split class is modelled
            // through it.
            nworkload = 1;
            ASSERT_NE(cls->subclasses, nullptr);
            cls->subclasses->w.transactions = 4.0;
            cls->subclasses->w.priority = 5.0;
        }
        ASSERT_EQ(CsModelDecompose(cur_list), 1) << c.name;
        CsModelIn(cur_list);
        // An unsplit class is found under subclass 0, a split one under 1, the number of its first
        // subclass.
        const int m = cl_index(1, 1, c.split ? 1 : 0);
        ASSERT_GT(m, 0) << c.name;
        EXPECT_EQ(cl_type[m], c.type) << c.name;
        // The priority of 5 passes through for all rows but the one with model type 10, which is
        // raised to 32.
        EXPECT_EQ(cl_pri[m], c.pri) << c.name;
        EXPECT_DOUBLE_EQ(cl_arr_rate[m], 4.0 / 2000.0) << c.name;
        // An open class is driven by its arrival rate and has no population. The other types keep
        // the measured 2.0.
        EXPECT_DOUBLE_EQ(cl_mpl[m], c.type == CS_OPEN ? 0.0 : 2.0) << c.name;
    }
    CpVbatchClose = saved;
}

TEST_F(InputTest, GroupNodesAndSoftwareServers) {
    CsNode *home = Node("home", 11);
    CsNode *cli = Node("cli", 11);
    home->ncpu = 4;
    // A group node stands for many machines, so its processor and adapter become delay centres
    // without queueing. Its serving centre keeps its queue, as checked below.
    cli->group = 1;
    for (CsNode *n : {home, cli}) n->elapsed_time = 1000.0;
    ASSERT_EQ(LibAddAdapter(home, "eh", nullptr, "lan", LIB_NET_ETHERNET), 1);
    ASSERT_EQ(LibAddAdapter(cli, "ec", nullptr, "lan", LIB_NET_ETHERNET), 1);
    struct Server {
        const char *cls;
        int model;
        double mpl;
        int type, disc, servers, server_type;
    };
    // The model type and the population choose the centre: type 8 becomes a delay, type 19 a
    // single server with priorities, and for the last one a population of 2.5 needs 3 servers.
    const Server servers[] = {{"db", 8, 4.0, CS_DELAY, CS_FCFS, 1, 1},
                              {"vc", 19, 1.0, CS_LI, CS_PRIORITY, 1, 3},
                              {"st", 0, 2.5, CS_MS, CS_FCFS, 3, 2}};
    for (const Server &s : servers) {
        // The server class exists on both nodes but has no transactions, so it adds no load of its
        // own.
        Workload(home, s.cls, 16, s.model, 0.0)->w.mpl = s.mpl;
        Workload(cli, s.cls, 16, s.model, 0.0);
        CsNode *owner = home;
        // The name joins node and class with a dollar sign. No class list is passed, so this makes
        // the server known without making it a call of some class.
        LibAdd(&cur_list, &owner, nullptr, nullptr, NODE_SSERVER_RECORD, (std::string("home$") + s.cls).c_str(), 0,
               11, nullptr);
    }
    CsClass *work = Workload(cli, "work", 4, 16, 10.0);
    Workload(home, "work", 4, 16, 0.0);
    CsNode *owner = cli;
    // Passing the head of the class's own list makes this record a call from the class "work" to
    // the server on the other node.
    auto *call = static_cast<CsNodeSserver *>(LibAdd(&cur_list, &owner, nullptr, CsHead(&work->sservers),
                                                     NODE_SSERVER_RECORD, "home$st", 0, 11, nullptr));
    ASSERT_NE(call, nullptr);
    *call->Call() = CsCallBlock{2, 2.0, 1.0, 1.0, 3.0, 1.0, 0.5, 4, 0.0};
    // The number of servers is a global that is set here by hand, before the model is decomposed.
    nsservers = LibCount(cur_list->sservers);
    ASSERT_EQ(nsservers, 3);
    ASSERT_EQ(CsModelDecompose(cur_list), 1);
    ASSERT_EQ(CsModelIn(cur_list), 1);
    EXPECT_EQ(center_type[CsCentreProcessor(1)], CS_MS);
    EXPECT_EQ(nproc[CsCentreProcessor(1)], 4);
    EXPECT_EQ(center_type[CsCentreProcessor(2)], CS_DELAY);
    EXPECT_EQ(center_type[CsCentreServing(2)], CS_LI);
    EXPECT_EQ(center_type[CsCentreAdapter(CsPositionOf(cur_list->adapters, CsFind(cur_list->adapters, "ec")))],
              CS_DELAY);
    for (const Server &s : servers) {
        CsSserver *server = CsFind(cur_list->sservers, (std::string("home$") + s.cls).c_str());
        ASSERT_NE(server, nullptr) << s.cls;
        const int c = CsCentreSserver(CsPositionOf(cur_list->sservers, server));
        EXPECT_EQ(center_type[c], s.type) << s.cls;
        EXPECT_EQ(qdisc[c], s.disc) << s.cls;
        EXPECT_EQ(nproc[c], s.servers) << s.cls;
        EXPECT_EQ(server->Call()->sserver_type, s.server_type) << s.cls;
    }
    // The position is looked up because the three server classes were added to the node before
    // "work".
    const int m = cl_index(2, CsPositionOf(cli->classes, work), 0);
    const int st = CsCentreSserver(CsPositionOf(cur_list->sservers, CsFind(cur_list->sservers, "home$st")));
    EXPECT_DOUBLE_EQ(cl_visits[st][m], 3.0);
    // The 2.0 and 1.0 of the call block add up to the three visits, and 2.0 of those 3 are serial.
    EXPECT_DOUBLE_EQ(cl_serial[st][m], 2.0 / 3.0);
    // Calls to another node cross the LAN: 3 requests of 3.0 are 9 packets
    // and 9 replies; 3 of 0.5, 3 packets and 3 replies.
    const int lan = CsCentreNetFirst(CsPositionOf(cur_list->nets, Net("lan")));
    EXPECT_DOUBLE_EQ(cl_visits[lan][m], 9.0 + 9.0 + 3.0 + 3.0);
}

}  // namespace

namespace {

// Two nodes on an Ethernet and an FDDI: the stream goes over the FDDI.
TEST_F(InputTest, FddiPreferredOverEthernet) {
    CsNode *a = Node("a", 11);
    CsNode *b = Node("b", 11);
    for (CsNode *n : {a, b}) {
        const std::string tag = n->name;
        ASSERT_EQ(LibAddAdapter(n, ("e" + tag).c_str(), nullptr, "eth", LIB_NET_ETHERNET), 1);
        ASSERT_EQ(LibAddAdapter(n, ("f" + tag).c_str(), nullptr, "fddi", LIB_NET_FDDI), 1);
    }
    CsClassDef *def = ClassDef("work");
    def->class_type = 4;
    def->model_type = 16;
    ClassOn(a, "work")->w.transactions = 1.0;
    // The class is needed on the second node as well, without transactions, so that the load comes
    // from node a alone.
    ClassOn(b, "work");
    CsModelDecompose(cur_list);
    const int m = cl_index(1, 1, 0);
    // CsModelNetwork is called directly and not through CsModelIn, so this one message is all that
    // is charged to the class.
    CsModelNetwork(cur_list, a, b, m, 4, 1.0, 3.0, 1.0, 0.0, 0.0, cl_services, cl_visits, cl_serial, 0.0);
    auto adapter = [&](const char *name) {
        return CsCentreAdapter(CsPositionOf(cur_list->adapters, CsFind(cur_list->adapters, name)));
    };
    auto first = [&](const char *name) { return CsCentreNetFirst(CsPositionOf(cur_list->nets, Net(name))); };
    EXPECT_GT(cl_visits[first("fddi")][m], 0.0);
    EXPECT_GT(cl_visits[adapter("fa")][m], 0.0);
    EXPECT_GT(cl_visits[adapter("fb")][m], 0.0);
    // The zeros on the Ethernet and its two adapters show that the stream is not shared between
    // the nets the nodes have in common.
    EXPECT_EQ(cl_visits[first("eth")][m], 0.0);
    EXPECT_EQ(cl_visits[adapter("ea")][m], 0.0);
    EXPECT_EQ(cl_visits[adapter("eb")][m], 0.0);
    const auto *route = static_cast<const CsNetRoute *>(CsFind(cur_list->adapters, "fa")->routes);
    ASSERT_NE(route, nullptr);
    EXPECT_EQ(PathOf(route), (std::vector<std::string>{"fddi", "fb"}));
}

}  // namespace

namespace {

// Memory pressure: a node without memory is left alone; one short of free
// memory pages harder; a class that had no disk faults gets its new ones
// spread over its disks at 4 blocks each.
TEST_F(InputTest, MemoryPressure) {
    CsNode *none = Node("none", 11);
    CsClass *kept = Workload(none, "a", 4, 16, 1.0);
    kept->w.page_faults = 7.0;
    kept->w.total_pf_io = 3.0;
    // With a coefficient above zero, a node that was not skipped would get new fault figures here.
    kept->w.mem_a = 100.0;

    CsNode *node = Node("tight", 11);
    node->total_memory = 10000.0;
    node->buffer_cache_size = 1000.0;
    CsClass *cls = ClassOn(node, "a");
    cls->w.mpl = 1.0;
    cls->w.working_set = 2000.0;
    cls->w.page_faults = 100.0;
    // Without disk faults the fit has nothing to derive the disk coefficients from, which is why
    // they are set by hand below.
    cls->w.total_pf_io = 0.0;
    node->total_class->w.mpl = 1.0;
    node->total_class->w.working_set = 2000.0;
    DiskOn(node, "d1");
    DiskOn(node, "d2");
    for (const char *name : {"d1", "d2"}) {
        CsNodeDisk *e = CsFind(cls->disks, name);
        ASSERT_NE(e, nullptr);
        e->Io()->io_visits = 1.0;
        e->Io()->read_fraction = 0.5;
    }
    // The fit sees one process of 2000 on 10000 of memory, the state without pressure.
    CsGetMemoryCoeff(node);
    // These follow the fit, which could otherwise replace them. The same value for all three keeps
    // the limit between the pieces out of the test.
    cls->w.mem_b = cls->w.mem_c = cls->w.mem_d = 0.5;
    const double mema = cls->w.mem_a;
    cls->w.mpl = 6.0;   // 12000 of working sets on 10000 of memory
    CsModelMemory(cur_list);
    EXPECT_EQ(kept->w.page_faults, 7.0);
    EXPECT_EQ(kept->w.total_pf_io, 3.0);
    // The lower bound is the rate with the whole working set of 2000 in memory, exp(-1) or about
    // 0.37 of mem_a. The upper bound is mem_a itself, the rate with none of it there.
    EXPECT_GT(cls->w.page_faults, mema * std::exp(-0.0005 * 2000.0));
    EXPECT_LE(cls->w.page_faults, mema);
    // The free memory is taken at the floor (2 % of 10000), per process 200.
    EXPECT_NEAR(cls->w.total_pf_io, 0.5 * std::exp(-0.01 * 200.0) * cls->w.page_faults, 1e-9);
    for (const char *name : {"d1", "d2"}) {
        const CsNodeDisk *e = CsFind(cls->disks, name);
        // Both disks had the same I/O visits, so each takes half of the new faults.
        EXPECT_NEAR(e->Io()->pf_visits, cls->w.total_pf_io / 2.0, 1e-9) << name;
        EXPECT_DOUBLE_EQ(e->Io()->pf_io_size, 4.0) << name;
        const double p = e->Io()->pf_visits;
        // Faults are reads, so they raise the read share: one visit with half reads and p further
        // reads give (0.5 + p) / (1 + p), which is 0.75 for p = 1.
        EXPECT_NEAR(e->Io()->read_fraction, (0.5 + p) / (1.0 + p), 1e-12) << name;
    }
}

}  // namespace

namespace {

// A class split by subclass charges its network entries to its last
// subclass with transactions; an SCS entry is left to the disk path.
TEST_F(InputTest, TrafficGoesToTheLastSubclass) {
    CsNode *a = Node("a", 11);
    CsNode *b = Node("b", 11);
    for (CsNode *n : {a, b}) {
        n->elapsed_time = 1000.0;
        ASSERT_EQ(LibAddAdapter(n, (std::string("e") + n->name).c_str(), nullptr, "lan", LIB_NET_ETHERNET), 1);
    }
    // The class's three transactions are the 1 and 2 given to its subclasses below, which the
    // shares checked at the end rely on.
    CsClass *cls = Workload(a, "work", 4, 16, 3.0);
    Workload(b, "work", 4, 16, 0.0);
    for (const char *name : {"s1", "s2", "s3"})
        LibAdd(&cur_list, nullptr, nullptr, CsHead(&cls->subclasses), SUBCLASS_RECORD, name, 0, 0, nullptr);
    // The count covers all three subclasses, including the one that stays without transactions.
    nworkload = 3;
    CsSubclass *s1 = cls->subclasses;
    CsSubclass *s2 = s1->Next();
    s1->w.transactions = 1.0;
    s2->w.transactions = 2.0;   // s3 has none
    for (int protocol : {4, 1}) {
        auto *t = static_cast<CsTraffic *>(LibValloc(sizeof(CsTraffic)));
        // Two bytes hold the name "b" and its end. Only the first is written, so the test counts
        // on LibValloc returning cleared memory.
        t->destination = static_cast<char *>(LibValloc(2));
        t->destination[0] = 'b';
        t->protocol = protocol;
        t->packets = 2.0;
        t->size = 1.0;
        // Each record goes to the front, so the SCS entry comes first and has to be passed over
        // before the TCP/IP one is reached.
        t->next = cls->traffic;
        cls->traffic = t;
    }
    ASSERT_EQ(CsModelDecompose(cur_list), 1);
    ASSERT_EQ(CsModelIn(cur_list), 1);
    const int lan = CsCentreNetFirst(CsPositionOf(cur_list->nets, Net("lan")));
    // The traffic is charged to one subclass and not shared by transactions: the first gets
    // nothing although it has some.
    EXPECT_EQ(cl_visits[lan][cl_index(1, 1, 1)], 0.0);
    EXPECT_DOUBLE_EQ(cl_visits[lan][cl_index(1, 1, 2)], 2.0 + 2.0);   // TCP/IP: requests and replies
    // The frequency is the subclass's share of the class's transactions, 2 of 3.
    EXPECT_DOUBLE_EQ(tfreq[cl_index(1, 1, 2)], 2.0 / 3.0);
}

}  // namespace

namespace {

// A point-to-point line between two bridges: the request stream loads the
// side its neighbours' names choose, the other way round the other side.
TEST_F(InputTest, PointToPointSides) {
    CsNode *a = Node("a", 11);
    CsNode *b = Node("b", 11);
    ASSERT_EQ(LibAddAdapter(a, "ea", nullptr, "X", LIB_NET_ETHERNET), 1);
    ASSERT_EQ(LibAddAdapter(b, "eb", nullptr, "Y", LIB_NET_ETHERNET), 1);
    // No adapter sits on this line, so the net is added as a record and given its type by hand.
    LibAdd(&cur_list, nullptr, nullptr, nullptr, NET_RECORD, "P", 0, 0, nullptr);
    Net("P")->Net()->net_type = LIB_NET_POINT;
    for (const char *name : {"br1", "br2"}) LibAdd(&cur_list, nullptr, nullptr, nullptr, BROUTER_RECORD, name, 0, 8, nullptr);
    int status = 0;
    // The links make the chain X, br1, P, br2, Y, so a message between the nodes has no other way
    // than over P.
    const std::pair<const char *, const char *> links[] = {{"br1", "X"}, {"br1", "P"}, {"br2", "P"}, {"br2", "Y"}};
    for (const auto &[br, net] : links) ConnectBrouterNet(CsFind(cur_list->brouters, br), Net(net), &status);
    CsClassDef *def = ClassDef("work");
    def->class_type = 4;
    def->model_type = 16;
    ClassOn(a, "work")->w.transactions = 1.0;
    ClassOn(b, "work")->w.transactions = 1.0;
    ASSERT_EQ(CsModelDecompose(cur_list), 1);
    const int k = CsPositionOf(cur_list->nets, Net("P"));
    // Each direction is charged to its own class, so the two streams can be told apart at the same
    // centres.
    const int from_a = cl_index(1, 1, 0), from_b = cl_index(2, 1, 0);
    // UDP/IP: 3 request packets of a 3.0 message, no replies.
    CsModelNetwork(cur_list, a, b, from_a, 5, 1.0, 3.0, 1.0, 0.0, 0.0, cl_services, cl_visits, cl_serial, 0.0);
    // UDP/IP is used because it has no replies. With TCP/IP the replies would load the opposite
    // side, and neither side would stay at zero.
    CsModelNetwork(cur_list, b, a, from_b, 5, 1.0, 3.0, 1.0, 0.0, 0.0, cl_services, cl_visits, cl_serial, 0.0);
    EXPECT_DOUBLE_EQ(cl_visits[CsCentreNetFirst(k)][from_a], 3.0);
    // The two centres are the two directions of one line. A stream must leave the other side at
    // zero, or traffic both ways would queue as if the line were shared.
    EXPECT_DOUBLE_EQ(cl_visits[CsCentreNetSecond(k)][from_a], 0.0);
    EXPECT_DOUBLE_EQ(cl_visits[CsCentreNetFirst(k)][from_b], 0.0);
    EXPECT_DOUBLE_EQ(cl_visits[CsCentreNetSecond(k)][from_b], 3.0);
    // Both bridges are crossed each way.
    for (int m : {from_a, from_b})
        for (int br : {1, 2}) EXPECT_DOUBLE_EQ(cl_visits[CsCentreBrouter(br)][m], 3.0) << m << " " << br;
}

}  // namespace
