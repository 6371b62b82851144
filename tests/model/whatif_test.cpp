// What-if adjustments of disks and workloads.
#include <string>
#include <vector>

#include "di_refdb.h"
#include "model_fixture.h"

namespace {

using mtest::Messages;
using mtest::ModelTest;
using mtest::Reported;

TEST_F(ModelTest, ClassDiskIo) {
    CsNode *node = Node("alpha");
    ClassDef("Online");
    CsClass *cls = ClassOn(node, "Online");
    DiskOn(node, "d1");
    DiskOn(node, "d2");
    DiskOn(node, "d3");
    CsIoBlock *io = CsFind(cls->disks, "d1")->Io();
    // The second disk figure's paging part is left alone: of 6 + 2 = 8 I/Os, 0.75 are reads, 6 in
    // all. Taking the 2 page reads out leaves 4, which double to 8; with the 2 back that is 10
    // reads of 12 + 2 = 14 I/Os.
    io->io_visits = 6;
    io->pf_visits = 2;
    io->read_fraction = 0.75;
    // The old total comes first here and the new one second. Their ratio 20 / 10 scales the
    // class's visits, so the 10 need not equal the 6 visits set above.
    LibAdjustDiskVzt(node, cls, 10.0, 20.0);
    EXPECT_DOUBLE_EQ(io->io_visits, 12.0);
    EXPECT_DOUBLE_EQ(io->pf_visits, 2.0);
    EXPECT_DOUBLE_EQ(io->read_fraction, 10.0 / 14.0);

    // No I/O before: the new total spread over the node's three disks.
    ClassDef("Batch");
    CsClass *batch = ClassOn(node, "Batch");
    CsEqualizeDisks(&batch->disks, node->disks, 0, 1);
    // With an old total of 0 there is no ratio to scale by, so each disk gets 9 / 3 = 3 visits,
    // and also a transfer size of 4 and a read fraction of 1.
    LibAdjustDiskVzt(node, batch, 0.0, 9.0);
    for (CsNodeDisk *d = batch->disks; d; d = d->Next()) {
        EXPECT_DOUBLE_EQ(d->Io()->io_visits, 3.0);
        EXPECT_DOUBLE_EQ(d->Io()->io_size, 4.0);
        EXPECT_DOUBLE_EQ(d->Io()->read_fraction, 1.0);
    }
    // The argument order is the reverse of LibAdjustDiskVzt: new figure, then old. The paging
    // visits go from 2 to 2 * 4 / 2 = 4.
    LibAdjustPF(node, cls, 4.0, 2.0);
    EXPECT_DOUBLE_EQ(io->pf_visits, 4.0);
}

// A node's CPU model changed: between two rated models the normalised
// demands stay (the time goes by old rating / new rating); from UNKNOWN,
// or to a model without a rating, every figure's time on the node stays.
TEST_F(ModelTest, CpuModelChangesScaleOnlyBetweenRatedModels) {
    CsNode *node = Node("sol", 11);
    ClassDef("Online");
    CsClass *cls = ClassOn(node, "Online");
    CsSubclass *sub = vtest::AddSubclassOn(cls, "query");
    cls->w.cpu_time = 400.0;
    cls->w.system_load = 20.0;
    sub->w.cpu_time = 100.0;
    sub->w.system_load = 5.0;
    // The first change below must start from UNKNOWN, which is model 0; otherwise it would be
    // scaled and not declared.
    ASSERT_EQ(node->cpu_model, 0);
    const int slow = LibGetCpuDbCpuId(11, "Sun-Fire-V240"), fast = LibGetCpuDbCpuId(11, "Sun-Fire-X4100");
    ASSERT_TRUE(slow > 0 && fast > 0);
    ASSERT_TRUE(LibCpuModelRated(11, slow) && LibCpuModelRated(11, fast));
    // Neither 0 nor a number past the end of the system's table counts as a rated model.
    EXPECT_FALSE(LibCpuModelRated(11, 0));
    EXPECT_FALSE(LibCpuModelRated(11, cpu_db_count[11] + 1));
    double slow_rating = 0, fast_rating = 0;
    LibGetCpuDbData(11, slow, CPUDB_VALUE, &slow_rating);
    LibGetCpuDbData(11, fast, CPUDB_VALUE, &fast_rating);
    // Each figure's time on the node's processor.
    auto times = [&] {
        // Converts with the model the node has at the moment of the call, so the same lambda run
        // before and after a change shows whether the times moved, even where the stored
        // normalised figures were rewritten.
        return std::vector<double>{CsUnnormalizeCpu(node, cls, cls->w.cpu_time),
                                   CsUnnormalizeCpu(node, cls, cls->w.system_load),
                                   CsUnnormalizeCpu(node, cls, sub->w.cpu_time),
                                   CsUnnormalizeCpu(node, cls, sub->w.system_load)};
    };
    auto expect_times = [&](const std::vector<double> &want, const char *step) {
        const std::vector<double> got = times();
        // The tolerance is relative to the wanted value, since the four figures differ in size.
        for (std::size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-9 * want[i]) << step << " " << i;
    };
    // Taken while the model is still UNKNOWN; these are the times that declaring a model has to
    // preserve.
    const std::vector<double> measured = times();

    EXPECT_EQ(CsChangeCpuModel(node, slow), CsCpuModelChange::Declared);
    EXPECT_TRUE(Reported("CPU_MODEL_DECLARED", "sol"));
    EXPECT_EQ(node->cpu_model, slow);
    expect_times(measured, "declared");
    EXPECT_EQ(CsChangeCpuModel(node, slow), CsCpuModelChange::Unchanged);
    expect_times(measured, "again");

    // Drops the CPU_MODEL_DECLARED message, so that the empty check below speaks for the scaling
    // step alone.
    Messages().clear();
    EXPECT_EQ(CsChangeCpuModel(node, fast), CsCpuModelChange::Scaled);
    EXPECT_TRUE(Messages().empty());
    std::vector<double> faster;
    // A processor rated twice as high would halve each time.
    for (double t : measured) faster.push_back(t * slow_rating / fast_rating);
    expect_times(faster, "scaled");

    // Going back to UNKNOWN keeps the times of the model just left, not those measured at the
    // start.
    EXPECT_EQ(CsChangeCpuModel(node, 0), CsCpuModelChange::Kept);
    EXPECT_TRUE(Reported("CPU_MODEL_KEPT", "UNKNOWN"));
    expect_times(faster, "unknown again");
}

TEST_F(ModelTest, TransferSizes) {
    CsNode *a = Node("alpha");
    CsNode *b = Node("beta");
    ClassDef("Online");
    ClassOn(a, "Online");
    DiskOn(a, "d");
    DiskOn(b, "d");
    CsNodeDisk *ea = CsFind(a->disks, "d");
    CsNodeDisk *eb = CsFind(b->disks, "d");
    // The node's entry and the class's entry get different sizes, to show that each is scaled from
    // its own value: by 16 / 8, 8 becomes 16 and 6 becomes 12.
    ea->Io()->io_size = 8;
    CsFind(CsFind(a->classes, "Online")->disks, "d")->Io()->io_size = 6;
    LibAdjustIOSize(16, 8, "d");   // whole list: scaled
    EXPECT_DOUBLE_EQ(ea->Io()->io_size, 16.0);
    EXPECT_DOUBLE_EQ(CsFind(CsFind(a->classes, "Online")->disks, "d")->Io()->io_size, 12.0);
    EXPECT_DOUBLE_EQ(CsFind(cur_list->disks, "d")->Io()->io_size, 16.0);
    LibAdjustIOSize(5, 0, "d");    // no old size: set
    EXPECT_DOUBLE_EQ(ea->Io()->io_size, 5.0);
    EXPECT_DOUBLE_EQ(eb->Io()->io_size, 5.0);

    // Node scope: the list disk takes the I/O-weighted mean of the nodes.
    CpVglobalScope = 0;
    // In node scope the adjustment applies to the node that node_ptr selects, so alpha's entry
    // keeps its 5.
    node_ptr = b;
    // These visits are the weights of the mean: (5 * 1 + 9 * 3) / 4 = 8 for the list disk.
    ea->Io()->io_visits = 1;
    eb->Io()->io_visits = 3;
    LibAdjustIOSize(9, 5, "d");
    EXPECT_DOUBLE_EQ(eb->Io()->io_size, 9.0);
    EXPECT_DOUBLE_EQ(CsFind(cur_list->disks, "d")->Io()->io_size, (5.0 * 1 + 9.0 * 3) / 4.0);
    ea->Io()->io_visits = eb->Io()->io_visits = 0;
    // The requested 0.5 does not reach the list disk, because its mean is then 0 / 1 = 0.
    LibAdjustReadIO(0.5, 0.0, "d");
    // No I/O on the disk anywhere: the weights sum to 0, which counts as 1.
    EXPECT_DOUBLE_EQ(CsFind(cur_list->disks, "d")->Io()->read_fraction, 0.0);
}

TEST_F(ModelTest, DiskServiceTimes) {
    CsNode *a = Node("alpha");
    DiskOn(a, "d");
    CsSolverCalls calls{};
    calls.get_disk_serv = [](CsDeviceRecord *, CsDisk *) { return 20.0; };
    calls.internalize_disk_serv = [](double time, CsDisk *disk) { disk->Disk()->io.seek_time = time > 100 ? 0.0 : time; };
    CsSetSolverCalls(&calls);
    EXPECT_EQ(LibAdjustDiskServ(12.0, "d"), 1);
    EXPECT_DOUBLE_EQ(CsFind(a->disks, "d")->Io()->seek_time, 12.0);
    // The stub turns 500 into a seek time of 0, which is refused. The list disk ends at the 20
    // that get_disk_serv reports, and the node's entry keeps the 12 of the earlier call.
    EXPECT_EQ(LibAdjustDiskServ(500.0, "d"), 0);
    EXPECT_TRUE(mtest::Reported("MIN_DISK_SVT"));
    EXPECT_DOUBLE_EQ(CsFind(cur_list->disks, "d")->Disk()->io.seek_time, 20.0);
    EXPECT_DOUBLE_EQ(CsFind(a->disks, "d")->Io()->seek_time, 12.0);
    EXPECT_EQ(LibAdjustDiskServ(12.0, "nothing"), 0);
    EXPECT_TRUE(mtest::Reported("INVLD_DISK_SVT"));
    // Takes the stubs out again so that they do not stay set for later tests.
    CsSetSolverCalls(nullptr);
}

TEST_F(ModelTest, DiskBecomesADiskSet) {
    CsNode *a = Node("alpha");
    DiskOn(a, "dka0");
    node_ptr = a;
    CsDisk *disk = CsFind(cur_list->disks, "dka0");
    // Type 0 makes no set, and the call returns 0.
    EXPECT_EQ(LibAdjustDiskSetType(0, disk), 0);
    ASSERT_EQ(LibAdjustDiskSetType(4, disk), 1);
    // The existing record becomes the set under a new name, so pointers to it now mean the set.
    // The old name goes to another record, the member, which is attached to the set and carries
    // diskset_size -1.
    EXPECT_STREQ(disk->name, "DS_dka0");
    EXPECT_STREQ(CsFind(a->disks, "DS_dka0")->name, "DS_dka0");
    CsDisk *member = CsFind(cur_list->disks, "dka0");
    ASSERT_NE(member, nullptr);
    EXPECT_EQ(member->attach, disk);
    EXPECT_EQ(member->Disk()->diskset_size, -1);
    EXPECT_EQ(disk->Disk()->diskset_type, 4);
    EXPECT_EQ(LibAdjustDiskSetType(6, disk), 1);   // already a set: the type only
    EXPECT_EQ(disk->Disk()->diskset_type, 6);
}

TEST_F(ModelTest, DistributingAndMovingUsers) {
    CsNode *a = Node("alpha");
    CsNode *b = Node("beta");
    ClassDef("Online");
    ClassOn(a, "Online");
    CsClass *ca = CsFind(a->classes, "Online");
    // The class was put on alpha, yet beta has an entry for it too, with no users; the move below
    // fills that entry.
    CsClass *cb = CsFind(b->classes, "Online");
    ca->w.user_count = 4;
    ca->w.mpl = 2;
    ca->w.transactions = 100;
    ca->arrival_rate = 1;
    ca->w.cpu_time = 30;
    ca->w.mem_a = 7;
    // The node's user count and total class are set by hand to agree with the class figures
    // written directly above.
    a->node_users = 4;
    a->total_class->w.user_count = 4;
    a->total_class->w.transactions = 100;
    a->total_class->w.cpu_time = 30;

    EXPECT_EQ(CsDistributeUsers(a, 4), 1);   // the same number: nothing changes
    EXPECT_DOUBLE_EQ(ca->w.user_count, 4.0);
    EXPECT_DOUBLE_EQ(ca->w.transactions, 100.0);
    // The factor is 8 / 4 = 2. Users, mpl, transactions and arrival rate follow it.
    EXPECT_EQ(CsDistributeUsers(a, 8), 1);
    EXPECT_DOUBLE_EQ(ca->w.user_count, 8.0);
    EXPECT_DOUBLE_EQ(ca->w.mpl, 4.0);
    EXPECT_DOUBLE_EQ(ca->w.transactions, 200.0);
    EXPECT_DOUBLE_EQ(ca->arrival_rate, 2.0);
    EXPECT_DOUBLE_EQ(ca->w.cpu_time, 30.0);   // per transaction: unchanged
    EXPECT_DOUBLE_EQ(a->node_users, 8.0);
    // Beta has no users whose proportions could be scaled, so the call returns 0.
    EXPECT_EQ(CsDistributeUsers(b, 3), 0);

    // All users to a node whose class is empty: it takes the per-transaction
    // figures, and the from class keeps its own.
    ASSERT_EQ(CsMoveUser(a->number, b->number, ca->number, 20, 1), 1);
    EXPECT_DOUBLE_EQ(ca->w.user_count, 0.0);
    EXPECT_DOUBLE_EQ(ca->w.mpl, 0.0);
    EXPECT_DOUBLE_EQ(ca->w.transactions, 0.0);
    EXPECT_DOUBLE_EQ(ca->w.cpu_time, 30.0);
    EXPECT_DOUBLE_EQ(cb->w.user_count, 8.0);   // 20 asked, the 8 there are moved
    EXPECT_DOUBLE_EQ(cb->w.transactions, 200.0);
    EXPECT_DOUBLE_EQ(cb->w.cpu_time, 30.0);
    EXPECT_DOUBLE_EQ(cb->w.mem_a, 7.0);
    EXPECT_EQ(a->node_users, 0.0);
    // There is no node 99: the move returns 0 and reports it.
    EXPECT_EQ(CsMoveUser(a->number, 99, ca->number, 1, 1), 0);
    EXPECT_TRUE(mtest::Reported("FATBUG"));
}

}  // namespace

namespace {

// Two nodes whose class "Online" (10 transactions each, TOTAL_CLASS too)
// does the given I/O counts on disks d0, d1, d2.
class DiskLoadTest : public mtest::ModelTest {
  protected:
    // Visits are held per transaction, so a count is divided by the 10 transactions set here; 30
    // I/Os become 3.0 visits. Count() multiplies by the same 10, and the two must change together.
    void Build(const std::vector<double> &io) {
        CsNode *a = Node("alpha");
        ClassDef("Online");
        ClassOn(a, "Online");
        for (std::size_t i = 0; i < io.size(); ++i) DiskOn(a, ("d" + std::to_string(i)).c_str());
        CsClass *cls = CsFind(a->classes, "Online");
        cls->w.transactions = 10;
        a->total_class->w.transactions = 10;
        CsFind(cur_list->total_node_record->classes, "Online")->w.transactions = 10;
        cur_list->total_node_record->total_class->w.transactions = 10;
        for (std::size_t i = 0; i < io.size(); ++i) {
            const std::string name = "d" + std::to_string(i);
            // The same disk has separate entries under the class, the node and the total node's
            // class. All three, and the list disk below, must agree before a test moves load
            // between disks.
            for (CsNodeDisk *e : {CsFind(cls->disks, name.c_str()), CsFind(a->disks, name.c_str()),
                                  CsFind(CsFind(cur_list->total_node_record->classes, "Online")->disks, name.c_str())}) {
                e->Io()->io_visits = io[i] / 10.0;
                e->Io()->io_size = 8;
            }
            CsFind(cur_list->disks, name.c_str())->Io()->io_visits = io[i] / 10.0;
        }
        node = a;
        online = cls;
    }
    double Count(const char *disk) { return CsFind(online->disks, disk)->Io()->io_visits * 10.0; }

    // Both are null until Build() has run, and point into the model.
    CsNode *node = nullptr;
    CsClass *online = nullptr;
};

TEST_F(DiskLoadTest, BalancingEvensTheLoad) {
    Build({30, 0, 60});
    // The 30 + 0 + 60 = 90 I/Os give 30 a disk, including d1, which had none. The node's own entry
    // must follow the class's.
    _BalanceDisks(node, online->number, 0, {"d0", "d1", "d2"});
    for (const char *d : {"d0", "d1", "d2"}) EXPECT_NEAR(Count(d), 30.0, 1e-9) << d;
    EXPECT_NEAR(CsFind(node->disks, "d1")->Io()->io_visits * 10.0, 30.0, 1e-9);
}

TEST_F(DiskLoadTest, MovingAllOfADisk) {
    Build({40, 10});
    // Size 0 makes the merged size easy to trace: 40 I/Os of 8 and 10 of 0 average 320 / 50 = 6.4.
    CsFind(online->disks, "d1")->Io()->io_size = 0;
    double all = 1.0;
    ASSERT_EQ(CsMoveDisk("d0", "d1", online->number, 0, all, 0), 1);
    EXPECT_NEAR(Count("d0"), 0.0, 1e-9);
    EXPECT_NEAR(Count("d1"), 50.0, 1e-9);
    EXPECT_NEAR(CsFind(online->disks, "d1")->Io()->io_size, 40.0 * 8 / 50.0, 1e-9);
    EXPECT_NEAR(CsFind(node->disks, "d0")->Io()->io_visits, 0.0, 1e-9);
    double half = 0.5;
    EXPECT_EQ(CsMoveDisk("d0", "nothing", online->number, 0, half, 0), 0);
    EXPECT_TRUE(mtest::Reported("CANT_FIND_DISK"));
    EXPECT_EQ(CsMoveDisk("d0", "d1", 99, 0, half, 0), 0);
    EXPECT_TRUE(mtest::Reported("CANT_FIND_CLS"));
}

// I/Os moved to another disk are served as that disk serves: its seek and
// drive cache stay its own, and the utilisation the class brings it is the
// moved share at the disk's own time per I/O.
TEST_F(DiskLoadTest, MovedIoIsServedAtTheDiskItGoesTo) {
    Build({40, 10});
    CsSolverCalls calls{};
    // A disk's time per I/O: its seek figure.
    calls.get_disk_serv = [](CsDeviceRecord *record, CsDisk *disks) {
        const CsDisk *disk = CsFind(disks, record->name);
        return disk ? disk->Disk()->io.seek_time : 0.0;
    };
    CsSetSolverCalls(&calls);
    CsDisk *d0 = CsFind(cur_list->disks, "d0"), *d1 = CsFind(cur_list->disks, "d1");
    d0->Disk()->io.seek_time = 8.0;
    d1->Disk()->io.seek_time = 2.0;
    d0->Disk()->io.hda_cache = 0.3;
    d1->Disk()->io.hda_cache = 0.6;
    // The starting utilisations agree with the visits and the seek figures: 4.0 visits at 8 give
    // 32, and 1.0 at 2 gives 2.
    CsFind(online->disks, "d0")->stats[0] = 32.0;
    CsFind(online->disks, "d1")->stats[0] = 2.0;
    double half = 0.5;
    ASSERT_EQ(CsMoveDisk("d0", "d1", online->number, 0, half, 0), 1);
    CsSetSolverCalls(nullptr);
    EXPECT_NEAR(Count("d0"), 20.0, 1e-9);
    EXPECT_NEAR(Count("d1"), 30.0, 1e-9);
    EXPECT_DOUBLE_EQ(d0->Disk()->io.seek_time, 8.0);
    EXPECT_DOUBLE_EQ(d1->Disk()->io.seek_time, 2.0);
    EXPECT_DOUBLE_EQ(d0->Disk()->io.hda_cache, 0.3);
    EXPECT_DOUBLE_EQ(d1->Disk()->io.hda_cache, 0.6);
    // Half of 32 % leaves d0; at a quarter of the time per I/O it is 4 % on d1.
    EXPECT_NEAR(CsFind(online->disks, "d0")->stats[0], 16.0, 1e-9);
    EXPECT_NEAR(CsFind(online->disks, "d1")->stats[0], 2.0 + 4.0, 1e-9);
}

TEST_F(DiskLoadTest, NewDisksTakeTheirShare) {
    Build({40, 40, 40});
    // The 120 I/Os of three disks are spread over four, 30 each. The class gets an entry for the
    // new disk, which Count() looks up below.
    CsAddAndBalanceDisks({"dnew"});
    for (const char *d : {"d0", "d1", "d2"}) EXPECT_NEAR(Count(d), 30.0, 1e-4) << d;
    EXPECT_NEAR(Count("dnew"), 30.0, 1e-4);
    for (CsDisk *d = cur_list->disks; d; d = d->Next()) EXPECT_EQ(d->Io()->io_rate, 0.0);
}

}  // namespace

namespace {

using VirtualTest = mtest::ModelTest;

TEST_F(VirtualTest, VirtualMachineOnAHost) {
    CsNode *host = Node("esx1", 18);
    CsNode *guest = Node("vm1", 11);
    ClassDef("Online");
    ClassOn(host, "Online");
    CsClass *online = CsFind(guest->classes, "Online");
    online->w.cpu_time = 50.0;
    online->w.system_load = 2.0;
    ASSERT_EQ(CsVirtualize(guest, host, 2, 25.0, 1), 1);
    // The second class is vCPU_vm1, made on the host beside Online.
    EXPECT_EQ(nclass, 2);
    EXPECT_EQ(nsservers, 1);
    CsClass *vcpu = CsFind(host->classes, "vCPU_vm1");
    ASSERT_NE(vcpu, nullptr);
    EXPECT_EQ(vcpu->w.user_count, 2.0);
    const CsCpuNode cpu{host->os_type, host->cpu_model};
    // Rounded through float as the expected visits need it; a full double could differ by more
    // than the 1e-9 allowed below.
    const double f = static_cast<float>(LibNormalizeCpu(&cpu, 1.0));
    // The 0.75 is 1 - 25.0 / 100. The second call, with 0 as its last argument, leaves this load
    // at 0.
    EXPECT_NEAR(vcpu->w.system_load, 0.75 * LibNormalizeCpu(&cpu, 1.0), 1e-9);
    CsNodeSserver *entry = CsFind(online->sservers, "esx1$vCPU_vm1");
    ASSERT_NE(entry, nullptr);
    // The guest's processor time becomes calls to a server attached to the host's vCPU class: 50 /
    // f visits. A tiny remainder, 1e-11 of the time, stays on the guest instead of zero.
    EXPECT_NEAR(entry->Call()->sync_visits, 50.0 / f, 1e-9);
    EXPECT_NEAR(online->w.cpu_time, 50.0 * 1e-11, 1e-20);
    CsSserver *server = CsFind(cur_list->sservers, "esx1$vCPU_vm1");
    ASSERT_NE(server, nullptr);
    EXPECT_EQ(server->attach, vcpu);
    // Again: nothing new is made.
    ASSERT_EQ(CsVirtualize(guest, host, 2, 25.0, 0), 1);
    EXPECT_EQ(nclass, 2);
    EXPECT_EQ(nsservers, 1);
    EXPECT_EQ(LibCount(online->sservers), 1);
    EXPECT_EQ(vcpu->w.system_load, 0.0);
}

}  // namespace
