// Node figures, cluster totals, equalising, record copies and the switch to
// the modelled list.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "di_refdb.h"
#include "lib_memory.h"
#include "model_fixture.h"

namespace {

using mtest::ModelTest;

// Memory in use is the system's working set, the buffer cache, and each class's working set times
// its level of multiprogramming: 100 + 50 + 2 x 100 = 350 of 512, about 68.4 percent.
TEST_F(ModelTest, MemoryUtilisation) {
    CsNode *node = Node("alpha");
    CsClassDef *def = ClassDef("Online");
    (void)def;
    CsClass *cls = ClassOn(node, "Online");
    node->total_memory = 512;
    node->sys_ws = 100;
    node->buffer_cache_size = 50;
    cls->w.mpl = 2;
    cls->w.working_set = 100;
    cls->w.global_overlap = 1;
    LibCalcMemoryUtil(node);
    EXPECT_DOUBLE_EQ(node->memory_util, 350.0 * 100.0 / 512.0);
    // Now 100 + 50 + 2 x 250 = 650 exceeds the 512 available, and the result is held at 100.
    cls->w.working_set = 250;
    LibCalcMemoryUtil(node);
    EXPECT_DOUBLE_EQ(node->memory_util, 100.0);
    // Without a memory size there is nothing to divide by, and the utilisation is 0.
    node->total_memory = 0;
    LibCalcMemoryUtil(node);
    EXPECT_EQ(node->memory_util, 0.0);
}

TEST_F(ModelTest, NodeRatesAndPhysicalDiskIo) {
    struct Case {
        int os;
        double expected_rate;   // I/O per second on the disk
    };
    // A Unix node counts 0.5 x 0.75 + 0.8 x 0.25 = 0.575 of its plain I/O as
    // physical; a VMS node all of it.
    for (const Case c : {Case{11, 0.575}, Case{1, 1.0}}) {
        SCOPED_TRACE(c.os);
        // Each pass starts from an empty model, so the list has to be made again before nodes can
        // be added to it.
        CsModelReset();
        LibAdd(&global_list, nullptr, nullptr, nullptr, LIST_RECORD, "MEASURED", 0, 1, nullptr);
        cur_list = global_list;
        CsNode *node = Node("n", c.os);
        ClassDef("Online")->class_type = 1;
        CsClass *cls = ClassOn(node, "Online");
        CsNodeDisk *disk = DiskOn(node, "d");
        node->elapsed_time = 10000.0;
        node->ncpu = 1;
        node->read_hit_ratio = 0.5;
        // The share of writes merged away: 0.2 leaves 0.8 of them, and with 0.75 of the I/O being
        // reads, writes make up the remaining 0.25.
        node->write_aggregation = 0.2;
        node->total_class->w.transactions = 10.0;
        disk->Io()->io_visits = 1.0;
        disk->Io()->read_fraction = 0.75;
        cls->w.cpu_time = 2.0;          // no transactions recorded: one is assumed
        cls->response_time = 4.0;
        LibCalcWandOutput(cur_list, node);
        // Ten transactions of one visit each in 10 seconds make 1 I/O per second, which the
        // physical share then scales to 0.575 or leaves at 1.
        EXPECT_NEAR(disk->Io()->io_rate, c.expected_rate, 1e-12);
        // Only one node uses the disk, so the list-wide record must show the same rate as the
        // node's own entry.
        EXPECT_NEAR(CsFind(cur_list->disks, "d")->Io()->io_rate, c.expected_rate, 1e-12);
        // The assumed transaction is used for the calculation only and is not stored. It still
        // gives the class an arrival rate of 1 / 10 s = 0.1.
        EXPECT_EQ(cls->w.transactions, 0.0);
        EXPECT_DOUBLE_EQ(cls->arrival_rate, 0.1);
        EXPECT_EQ(node->total_class->arrival_rate, node->arrival_rate);
    }
}

// Every figure here is a quotient by elapsed time, which is left at 0. The other inputs are set
// above 0, so an unguarded division would give infinity instead of 0.
TEST_F(ModelTest, ZeroElapsedTimeGivesZeroRates) {
    CsNode *node = Node("idle", 11);
    ClassDef("Online");
    CsClass *cls = ClassOn(node, "Online");
    CsNodeDisk *disk = DiskOn(node, "d");
    cls->w.cpu_time = 5.0;
    cls->w.transactions = 3.0;
    node->ncpu = 2;
    node->total_class->w.transactions = 3.0;
    node->total_class->w.total_io = 4.0;
    disk->Io()->io_visits = 2.0;
    // With a disk count of 0 the I/O utilisation would be 0 anyway; 1 makes sure the elapsed time
    // is what is tested.
    max_clu_disk = 1;
    LibCalcWandOutput(cur_list, node);
    LibCalcIoUtil(node);
    for (double figure : {cls->cpu_util, cls->arrival_rate, node->arrival_rate, node->node_io_rate,
                          node->paging_io_rate, disk->Io()->io_rate, node->io_util}) {
        // Kept apart from the comparison below so that a 0 / 0 result is reported as such.
        EXPECT_FALSE(std::isnan(figure));
        EXPECT_EQ(figure, 0.0);
    }
}

TEST_F(ModelTest, IoUtilisationUsesTheSolversServiceTimes) {
    CsNode *node = Node("alpha", 1);
    DiskOn(node, "d")->Io()->io_visits = 2.0;
    node->total_class->w.transactions = 5.0;
    node->elapsed_time = 10000.0;
    CsSolverCalls calls{};
    // A fixed service time of 10 ms in place of the solver's own figure. The lambda captures
    // nothing, so it converts to a plain function pointer.
    calls.get_disk_serv = [](CsDeviceRecord *, CsDisk *) { return 10.0; };
    CsSetSolverCalls(&calls);
    LibCalcIoUtil(node);
    // Works out at 1 percent: 2 visits x 5 transactions x 10 ms is 100 ms of work in 10000 ms,
    // spread over one disk.
    EXPECT_DOUBLE_EQ(node->io_util, 2.0 * 5.0 * 10.0 / 1.0 / (10.0 * 10.0));
    node->os_type = 11;
    // For this system type, I/O served from the cache does not reach the disk, and the 1.0 above
    // falls to 0.5.
    node->read_hit_ratio = 0.5;
    LibCalcIoUtil(node);
    EXPECT_DOUBLE_EQ(node->io_util, 0.5);
    // No disks means no divisor; the result must be 0.
    max_clu_disk = 0;
    LibCalcIoUtil(node);
    EXPECT_EQ(node->io_util, 0.0);
    // The table is a local variable and the setting outlives the test, so it is taken out before
    // the function returns.
    CsSetSolverCalls(nullptr);
}

// Two nodes with unequal transaction counts show which totals are weighted and which are plain
// sums. Disk visits per transaction are weighted by transactions, while transactions, memory,
// processes and users are added up.
TEST_F(ModelTest, AggregationWeightsDiskDemandByTransactions) {
    CsNode *a = Node("alpha");
    CsNode *b = Node("beta");
    ClassDef("Online");
    ClassOn(a, "Online");   // on alpha and every node after it
    DiskOn(a, "d");
    DiskOn(b, "d");
    CsClass *ca = CsFind(a->classes, "Online");
    CsClass *cb = CsFind(b->classes, "Online");
    ca->w.transactions = 10;
    cb->w.transactions = 30;
    ca->w.global_overlap = 0.5;
    cb->w.global_overlap = 0.25;
    // A disk has an entry on the node and another on each class. Both are filled in, since the
    // class entries feed the total class and the node entries feed the list-wide disk.
    CsFind(ca->disks, "d")->Io()->io_visits = 2;
    CsFind(cb->disks, "d")->Io()->io_visits = 1;
    a->total_class->w.transactions = 10;
    b->total_class->w.transactions = 30;
    CsFind(a->disks, "d")->Io()->io_visits = 2;
    CsFind(b->disks, "d")->Io()->io_visits = 1;
    a->total_memory = 100;
    b->total_memory = 300;
    a->process_count = 4;
    b->process_count = 5;
    // A stale value that must be replaced by 2 + 3 = 5, not added to.
    CsFind(cur_list->class_defs, "Online")->user_total = 99;
    ca->w.user_count = 2;
    cb->w.user_count = 3;

    ASSERT_EQ(CsAggregate(cur_list), 1);
    CsNode *total = cur_list->total_node_record;
    ASSERT_EQ(total_node, total);
    CsClass *tc = CsFind(total->classes, "Online");
    ASSERT_NE(tc, nullptr);
    CsNodeDisk *entry = CsFind(tc->disks, "d");
    ASSERT_NE(entry, nullptr);
    // (20 + 30) / 40 = 1.25; an unweighted mean of 2 and 1 would be 1.5.
    EXPECT_DOUBLE_EQ(entry->Io()->io_visits, (2.0 * 10 + 1.0 * 30) / 40.0);
    EXPECT_DOUBLE_EQ(tc->w.transactions, 40.0);
    EXPECT_DOUBLE_EQ(tc->w.global_overlap, 1.75);
    EXPECT_DOUBLE_EQ(CsFind(cur_list->disks, "d")->Io()->io_visits, 1.25);
    EXPECT_DOUBLE_EQ(total->total_memory, 400.0);
    EXPECT_EQ(total->process_count, 9);
    EXPECT_DOUBLE_EQ(CsFind(cur_list->class_defs, "Online")->user_total, 5.0);

    // Rebuilt, not added to, on every call; a class without transactions
    // adds no disk demand.
    ca->w.transactions = 0;
    CsAggregate(cur_list);
    EXPECT_DOUBLE_EQ(CsFind(tc->disks, "d")->Io()->io_visits, 1.0);
}

// A list of two entries put in the other order.
void FiguresSwapTwo(CsNodeDisk **head) {
    CsNodeDisk *first = *head;
    ASSERT_TRUE(first && first->Next() && !first->Next()->Next());
    CsNodeDisk *second = first->Next();
    second->prev = nullptr;
    second->next = first;
    first->prev = second;
    first->next = nullptr;
    *head = second;
}

// Every total class entry starts again from 0 on each call, whether its
// class's list shares the first one's names or is looked up on its own: the
// figures and demand of a second call are those of the first.
TEST_F(ModelTest, AggregationStartsEveryTotalEntryAgain) {
    CsNode *a = Node("alpha");
    for (const char *name : {"Online", "Batch"}) {
        ClassDef(name);
        ClassOn(a, name);
    }
    DiskOn(a, "d1");
    DiskOn(a, "d2");
    int k = 0;
    for (CsClass *cls = a->classes; cls; cls = cls->Next()) {
        // Raises k once per class, so Online gets 1 and Batch 2, and the visits and statistics
        // below scale with it.
        cls->w.transactions = 10.0 * ++k;
        for (CsNodeDisk *d = cls->disks; d; d = d->Next()) {
            d->Io()->io_visits = k;
            d->stats[0] = 5.0 * k;
        }
    }
    ASSERT_EQ(CsAggregate(cur_list), 1);
    CsNode *total = cur_list->total_node_record;
    CsClass *t_batch = CsFind(total->classes, "Batch");
    ASSERT_NE(t_batch, nullptr);
    ASSERT_EQ(LibCount(t_batch->disks), 2);
    // Flattens all total entries into one list, class by class and d1 before d2 whatever the
    // chain's order, so that two calls can be compared whole. A missing entry shows as -1, which
    // cannot be mistaken for a cleared 0.
    const auto figures = [&] {
        std::vector<double> out;
        for (CsClass *tc = total->classes; tc; tc = tc->Next())
            for (const char *name : {"d1", "d2"}) {
                const CsNodeDisk *d = CsFind(tc->disks, name);
                out.push_back(d ? d->Io()->io_visits : -1.0);
                out.push_back(d ? d->stats[0] : -1.0);
            }
        return out;
    };
    const std::vector<double> first = figures();
    // One node means that a weighted mean equals the class's own figure: 1 and 5 for both Online
    // disks, 2 and 10 for both Batch disks.
    EXPECT_EQ(first, (std::vector<double>{1.0, 5.0, 1.0, 5.0, 2.0, 10.0, 2.0, 10.0}));
    ASSERT_EQ(CsAggregate(cur_list), 1);
    EXPECT_EQ(figures(), first) << "the same names in the same order";
    // Batch's total entries in the other order: a list of its own.
    FiguresSwapTwo(&t_batch->disks);
    // Called twice after the swap, so that anything the first pass failed to clear would show up
    // in the second.
    ASSERT_EQ(CsAggregate(cur_list), 1);
    ASSERT_EQ(CsAggregate(cur_list), 1);
    EXPECT_EQ(figures(), first) << "a list of its own";
}

// The four visit figures are all different, so a value added to the wrong class or the wrong disk
// cannot go unnoticed.
TEST_F(ModelTest, AggregationAddsEachClassToItsOwnTotalEntries) {
    CsNode *a = Node("alpha");
    ClassDef("Online");
    ClassDef("Batch");
    ClassOn(a, "Online");
    ClassOn(a, "Batch");
    DiskOn(a, "d1");
    DiskOn(a, "d2");
    CsClass *online = CsFind(a->classes, "Online");
    CsClass *batch = CsFind(a->classes, "Batch");
    ASSERT_NE(online, nullptr);
    ASSERT_NE(batch, nullptr);
    online->w.transactions = 10;
    batch->w.transactions = 20;
    CsFind(online->disks, "d1")->Io()->io_visits = 1;
    CsFind(online->disks, "d2")->Io()->io_visits = 2;
    CsFind(batch->disks, "d1")->Io()->io_visits = 3;
    CsFind(batch->disks, "d2")->Io()->io_visits = 4;
    ASSERT_EQ(CsAggregate(cur_list), 1);
    CsNode *total = cur_list->total_node_record;
    CsClass *t_online = CsFind(total->classes, "Online");
    CsClass *t_batch = CsFind(total->classes, "Batch");
    ASSERT_NE(t_online, nullptr);
    ASSERT_NE(t_batch, nullptr);
    ASSERT_EQ(LibCount(t_online->disks), 2);
    ASSERT_EQ(LibCount(t_batch->disks), 2);
    // Looks entries up by name through the same total class records each time, so it holds across
    // repeated aggregation and changes of order. The text tells which arrangement failed.
    auto expect = [&](const char *when) {
        EXPECT_DOUBLE_EQ(CsFind(t_online->disks, "d1")->Io()->io_visits, 1.0) << when;
        EXPECT_DOUBLE_EQ(CsFind(t_online->disks, "d2")->Io()->io_visits, 2.0) << when;
        EXPECT_DOUBLE_EQ(CsFind(t_batch->disks, "d1")->Io()->io_visits, 3.0) << when;
        EXPECT_DOUBLE_EQ(CsFind(t_batch->disks, "d2")->Io()->io_visits, 4.0) << when;
    };
    expect("the same disks in the same order");

    // Batch's total entries in the other order: still found by name.
    FiguresSwapTwo(&t_batch->disks);
    ASSERT_EQ(CsAggregate(cur_list), 1);
    expect("Batch's entries in the other order");

    // Online's first entry with a name of its own, of other case.
    std::string own = "D1";
    char *shared = t_online->disks->name;
    // The entry no longer shares its name's storage with others and differs in case, so it can be
    // matched neither by pointer nor by exact spelling.
    t_online->disks->name = own.data();
    ASSERT_EQ(CsAggregate(cur_list), 1);
    // Put back before the string goes out of scope; otherwise the record would keep a pointer to
    // freed memory.
    t_online->disks->name = shared;
    expect("an entry's name of its own");
}

// With no nodes to add up, aggregating still succeeds and the old figure of 7 is cleared to 0.
TEST_F(ModelTest, AggregatingAListWithoutNodesClearsTheTotals) {
    CsDisk *disk = static_cast<CsDisk *>(LibAdd(&cur_list, nullptr, nullptr, nullptr, DISK_RECORD, "d", 0, 0, nullptr));
    disk->Io()->io_visits = 7;
    EXPECT_EQ(CsAggregate(cur_list), 1);
    EXPECT_EQ(disk->Io()->io_visits, 0.0);

    // A list without TOTAL_NODE gets one.
    CsScenarioList *bare = nullptr;
    // Allocated directly instead of through LibAdd, which gives a list that has no total node yet.
    // It belongs to this test alone and is freed at the end.
    LibAllocStorage(CsHead(&bare), LIST_RECORD, 0, 0);
    EXPECT_EQ(CsAggregate(bare), 1);
    ASSERT_NE(bare->total_node_record, nullptr);
    EXPECT_NE(bare->total_node_record->total_class, nullptr);
    LibFreeStorage(CsHead(&bare), LIST_RECORD);
}

// Equalising into a chain that has entries already: one copy per name not
// there yet (names compared ignoring case), appended in the source's order,
// linked both ways and numbered on from the chain's highest number.
TEST_F(ModelTest, EqualisingAppendsTheMissingNamesNumberedOn) {
    CsNode *a = Node("alpha");
    for (int i = 0; i < 40; ++i) DiskOn(a, ("d" + std::to_string(i)).c_str());
    CsNodeDisk *target = nullptr;
    // Starting at the third entry leaves out d0 and d1, so the chain begins with 38 names.
    CsEqualizeDisks(&target, a->disks->Next()->Next(), 0, 1);   // d2 on
    for (CsNodeDisk *e = target; e; e = e->Next()) e->number = 3;
    // The highest number sits on the second entry, not the last. The new entry must get 51, which
    // shows that the whole chain is searched and not just its end.
    target->Next()->number = 50;
    char upper_d0[] = "D0";
    CsNodeDisk *kept = static_cast<CsNodeDisk *>(LibAllocStorage(CsHead(&target), NODE_DISK_RECORD, 0, 0));
    kept->name = upper_d0;   // d0's entry, by another case
    // D0 stands for d0, so only d1 is missing. The last argument is 0 here, and the added entry
    // has no owner; with 1, as in the next test, the owner is the source entry.
    CsEqualizeDisks(&target, a->disks, 0, 0);
    ASSERT_EQ(LibCount(target), 40);
    std::vector<std::string> names;
    const CsNodeDisk *previous = nullptr;
    for (const CsNodeDisk *e = target; e; previous = e, e = e->Next()) {
        names.emplace_back(e->name);
        // Walks the chain forwards while checking that each back pointer leads to the entry just
        // left, null for the first.
        EXPECT_EQ(static_cast<const void *>(e->prev), static_cast<const void *>(previous)) << e->name;
    }
    EXPECT_EQ(names[38], "D0");
    EXPECT_EQ(names[39], "d1");   // the one name missing, added last
    const CsNodeDisk *added = CsFind(target, "d1");
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->number, 51);
    EXPECT_EQ(added->owner, nullptr);
    EXPECT_EQ(added->link, CsFind(a->disks, "d1")->link);
    // The name is a local array and not the chain's to release, so it is detached first.
    kept->name = nullptr;
    LibFreeStorage(CsHead(&target), NODE_DISK_RECORD);
}

TEST_F(ModelTest, EqualisingAndCopies) {
    CsNode *a = Node("alpha");
    DiskOn(a, "d1");
    DiskOn(a, "d2");
    CsNodeDisk *target = nullptr;
    CsEqualizeDisks(&target, a->disks, 0, 1);
    ASSERT_EQ(LibCount(target), 2);
    // The copy shares the name's storage and the disk link with its source instead of having its
    // own.
    EXPECT_EQ(target->name, a->disks->name);
    EXPECT_EQ(target->link, a->disks->link);
    EXPECT_EQ(target->owner, a->disks);
    // Equalising again finds both names present and adds nothing.
    CsEqualizeDisks(&target, a->disks, 0, 1);
    EXPECT_EQ(LibCount(target), 2);
    LibFreeStorage(CsHead(&target), NODE_DISK_RECORD);

    char *name = static_cast<char *>(LibValloc(16));
    std::strcpy(name, "a-longer-name");
    char *before = name;
    copyRecordName("short", &name);
    // A name that fits is written into the existing buffer. The next one needs 31 bytes and the
    // buffer has 16, so the pointer may change and is passed by address.
    EXPECT_EQ(name, before);
    EXPECT_STREQ(name, "short");
    copyRecordName("a much longer name than before", &name);
    EXPECT_STREQ(name, "a much longer name than before");
    // A null source leaves the old name in place.
    copyRecordName(nullptr, &name);
    EXPECT_STREQ(name, "a much longer name than before");
    LibVfree(&name);

    CsNode *b = Node("beta");
    a->ncpu = 8;
    a->memory_block[CS_MEM_SCS_MAXMSG] = 7.0;
    a->cpu_util = 55;
    CsNode *b_total_class_owner = b;
    // Copies the figures but keeps what makes the target a record of its own: its name, its
    // separate memory block, and its total class's link back to it.
    LibCopyCpuRecord(b, a, 0);
    EXPECT_STREQ(b->name, "beta");
    EXPECT_EQ(b->ncpu, 8);
    EXPECT_EQ(b->cpu_util, 55);
    EXPECT_EQ(b->memory_block[CS_MEM_SCS_MAXMSG], 7.0);
    EXPECT_NE(b->memory_block, a->memory_block);
    EXPECT_EQ(b->total_class->home_node, b_total_class_owner);

    ClassDef("Online");
    ClassOn(a, "Online");
    CsClass *ca = CsFind(a->classes, "Online");
    CsClass *cb = CsFind(b->classes, "Online");
    ca->w.cpu_time = 3.5;
    ca->arrival_rate = 2;
    // With 1 the target keeps a name buffer of its own; with 0, further down, it points at the
    // source's name.
    copyClassRec(cb, ca, 1);
    EXPECT_EQ(cb->w.cpu_time, 3.5);
    EXPECT_EQ(cb->arrival_rate, 2);
    EXPECT_NE(cb->name, ca->name);
    EXPECT_STREQ(cb->name, "Online");
    copyClassRec(cb, ca, 0);
    EXPECT_EQ(cb->name, ca->name);
}

// Switching to the modelled list saves the measured figures in global tables. Some tables count
// nodes from 0, as meas_sys_stat does, while the class tables count nodes and classes from 1, so
// the same node appears under different indexes below.
TEST_F(ModelTest, CopyModelKeepsTheMeasuredFigures) {
    CsNode *a = Node("alpha");
    CsNode *b = Node("beta");
    ClassDef("Interactive")->class_type = 1;
    ClassDef("Batch")->class_type = 4;
    LibAdd(&cur_list, nullptr, nullptr, nullptr, SUBCLASSDEF_RECORD, "fast", 0, 0, nullptr);
    ClassOn(a, "Interactive");
    ClassOn(a, "Batch");
    CsClass *ia = CsFind(a->classes, "Interactive");
    CsClass *ba = CsFind(a->classes, "Batch");
    LibAdd(&cur_list, nullptr, nullptr, CsHead(&ia->subclasses), SUBCLASS_RECORD, "fast", 0, 0, nullptr);
    ia->subclasses->cpu_util = 4.5;
    a->cpu_util = 60;
    a->arrival_rate = 3;
    ia->cpu_util = 40;
    ia->arrival_rate = 2;
    ia->response_time = 1.5;
    ba->arrival_rate = 8;
    ba->response_time = 20;
    DiskOn(a, "d");
    CsFind(cur_list->disks, "d")->stats[0] = 0.3;
    CsFind(cur_list->disks, "d")->stats[2] = 12;

    ASSERT_EQ(CsCopyModel(cur_list, 0), 1);
    EXPECT_STREQ(global_list->name, "MODELED");
    EXPECT_EQ(cur_list->node_count, 2);
    EXPECT_EQ(cur_list->class_count, 2);
    EXPECT_EQ(cur_list->subclass_count, 1);
    EXPECT_FLOAT_EQ(meas_sys_stat[0][0], 60.0f);
    EXPECT_FLOAT_EQ(meas_sys_stat[0][1], 3.0f);
    EXPECT_FLOAT_EQ(meas_disk_stat[0][0], 0.3f);
    // Only some disk statistics are kept: stats[2] of the record lands in column 1 of the table.
    EXPECT_FLOAT_EQ(meas_disk_stat[0][1], 12.0f);
    EXPECT_DOUBLE_EQ(meas_cpu_cls[1][1], 40.0);
    EXPECT_DOUBLE_EQ(meas_thrpt_cls[1][2], 8.0);
    // The second index counts interactive classes from 0, so Batch's response time of 20 has no
    // column here, although its throughput is kept above.
    EXPECT_DOUBLE_EQ(meas_resp_cls[1][0], 1.5);   // the interactive classes only
    EXPECT_DOUBLE_EQ(meas_resp_cls[2][0], 0.0);   // beta's classes carry nothing
    EXPECT_DOUBLE_EQ(meas_cpu_subcls[1][1][1], 4.5);
    (void)b;
    ASSERT_EQ(CsCopyModel(cur_list, 0), 1);   // rebuilt, not leaked
}

// The class columns are the class numbers: a node without a record of one
// definition leaves that column 0 and the later classes in their own.
TEST_F(ModelTest, CopyModelColumnsFollowClassNumbers) {
    CsNode *a = Node("alpha");
    CsNode *b = Node("beta");
    for (const char *name : {"A", "B", "C"}) ClassDef(name);
    ClassOn(a, "A");   // alpha and beta
    ClassOn(b, "B");   // beta only
    ClassOn(a, "C");
    // Alpha holds records for A and C only. C is second in its chain but third by number, so
    // filling columns by position would put its 7 in B's column.
    ASSERT_EQ(LibCount(a->classes), 2);
    CsFind(a->classes, "C")->cpu_util = 7;
    CsFind(b->classes, "B")->cpu_util = 5;
    CsFind(b->classes, "C")->cpu_util = 9;
    ASSERT_EQ(CsCopyModel(cur_list, 0), 1);
    EXPECT_DOUBLE_EQ(meas_cpu_cls[1][2], 0.0);
    EXPECT_DOUBLE_EQ(meas_cpu_cls[1][3], 7.0);
    EXPECT_DOUBLE_EQ(meas_cpu_cls[2][2], 5.0);
    EXPECT_DOUBLE_EQ(meas_cpu_cls[2][3], 9.0);
}

// The store registers how a benchmark change rescales the scenario's CPU
// figures: out to the node's own seconds and back.
TEST_F(ModelTest, CpuRescaleIsRegistered) {
    // Setting a hook returns the previous one, so passing null is the way to read it. It is put
    // back at once because the rest of the program relies on it.
    CsScenarioRescaleHook hook = CsSetScenarioRescaleHook(nullptr);
    ASSERT_NE(hook, nullptr);
    CsSetScenarioRescaleHook(hook);
    CsNode *node = Node("alpha", 11);
    ClassDef("Online");
    CsClass *cls = ClassOn(node, "Online");
    cls->w.cpu_time = 2.0;
    // The two calls are a pair: 0 converts the figures out to the node's own seconds and 1
    // converts them back. The result is compared with a small tolerance since both steps round.
    hook(0);
    hook(1);
    EXPECT_NEAR(cls->w.cpu_time, 2.0, 1e-9);
}

}  // namespace
