// The lookups kept for OpenVMS data: processes and disk sets by name, the
// four-level sorted disk tree, per-process images, value series per image or
// user, and the split and build of OpenVMS device names.
#include <cstring>
#include <string>
#include <vector>

#include "di_cmdline.h"
#include "integrator_fixture.h"

namespace {

// Drives the model's lookup functions directly with literal names and checks what they return,
// which nodes and records they make and how the shared counters move. Most tests work on global
// trees and totals, which the base fixture resets before and after each test; the series test
// passes in trees of its own. A create flag of 1 lets a lookup add what it does not find, and the
// status tells a new entry from an old one or a refusal. The last two tests cover device names,
// first splitting and building keys, then filling a disk record whose fields the sorted disk tree
// uses.
class LookupsTest : public IntegratorTest {
  protected:
    // The platform is a global that the device-name test switches to 2 for its Unix rows. Putting
    // it back here, and not just at the end of that test, covers a body that returns early on a
    // fatal assertion.
    void TearDown() override {
        cmdline.platform = 0;
        IntegratorTest::TearDown();
    }
};

}  // namespace

// The totals are made nonzero first because SetUp has already run initDI; without that, the zeros
// checked afterwards would prove nothing. One value is set in each record, so a record the reset
// misses fails on its own line.
TEST_F(LookupsTest, ResetClearsTheOpenVmsRecordsAndTotals) {
    systotals.proc_io = 3.0;
    merg_IPC_rec.ipc_values[12] = 1.0;
    merg_OSI_session_rec.osis_list_b[31] = 2.0;
    merg_OSI_transport_rec.osit_values[16] = 3.0;
    merg_OSI_network_rec.osin_values[20] = 4.0;
    merg_OSI_data_link_rec.osidl_values[4] = 5.0;
    initDI();
    EXPECT_EQ(systotals.proc_io, 0.0);
    EXPECT_EQ(merg_IPC_rec.ipc_values[12], 0.0);
    EXPECT_EQ(merg_OSI_session_rec.osis_list_b[31], 0.0);
    EXPECT_EQ(merg_OSI_transport_rec.osit_values[16], 0.0);
    EXPECT_EQ(merg_OSI_network_rec.osin_values[20], 0.0);
    EXPECT_EQ(merg_OSI_data_link_rec.osidl_values[4], 0.0);
    // Not everything is reset to zero: initDI leaves this field at 512.
    EXPECT_EQ(merg_fid_rec.fid_format, 512);
}

// Records found by pid and records found by name draw on one counter. The pid record comes first,
// so SWAPPER gets number 1, NETACP gets 2, and n_process ends at 3.
TEST_F(LookupsTest, ProcessesByNameShareTheProcessNumbers) {
    MergProcRec *by_pid = nullptr;
    ASSERT_EQ(FindSrcPid(10, &by_pid, 1), LIB_TREE_CREATED);
    // A name node first, without a record; the record comes with the
    // name lookup and takes the next process number.
    Tnode *node = nullptr;
    ASSERT_EQ(FindSortedSrc("SWAPPER", &node, 1), LIB_TREE_CREATED);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->data, nullptr);
    Tnode *again = nullptr;
    // Asking to create a name that is already there gives back the same node, not a duplicate.
    EXPECT_EQ(FindSortedSrc("SWAPPER", &again, 1), LIB_TREE_OK);
    EXPECT_EQ(again, node);
    MergProcRec *process = nullptr;
    // The node exists but has no record yet, so without the create flag the answer is absent and
    // the pointer stays null.
    EXPECT_EQ(FindSrcNamePid("SWAPPER", &process, 0), LIB_TREE_ABSENT);
    EXPECT_EQ(process, nullptr);
    ASSERT_EQ(FindSrcNamePid("SWAPPER", &process, 1), LIB_TREE_CREATED);
    EXPECT_EQ(process->proc_number, 1);
    // The new record hangs on the node made earlier, so a node pointer held from before sees it.
    EXPECT_EQ(node->data, process);
    ASSERT_EQ(FindSrcNamePid("NETACP", &process, 1), LIB_TREE_CREATED);
    EXPECT_EQ(process->proc_number, 2);
    MergProcRec *found = nullptr;
    EXPECT_EQ(FindSrcNamePid("NETACP", &found, 1), LIB_TREE_OK);
    EXPECT_EQ(found, process);
    EXPECT_EQ(FindSrcNamePid("JOB_CONTROL", &found, 0), LIB_TREE_ABSENT);
    EXPECT_EQ(merg_fid_rec.n_process, 3);
    // The failed JOB_CONTROL lookup left no node behind, as its create flag was 0.
    EXPECT_EQ(KeysInOrder(&sorted_root), (std::vector<std::string>{"NETACP", "SWAPPER"}));

    // A process with per-disk and image records goes with the tree.
    MergPpdRec *ppd = nullptr;
    // At this point process is the NETACP record, the last one created by name.
    ASSERT_EQ(FindDestDisk(process, "DKA100", &ppd, 1), LIB_TREE_CREATED);
    MergProcRec *image = nullptr;
    ASSERT_EQ(FindImage(process, "NETACP.EXE", &image, 1), LIB_TREE_CREATED);
    // Pointers obtained from the lookups above must not be used after this call, which drops the
    // name tree and takes the process image count from 1 back to 0.
    initInfoDI(0);
    EXPECT_EQ(sorted_root, nullptr);
    EXPECT_EQ(PROCESS_IMAGE_COUNT, 0);
}

// The name lookups insert text keys into sorted_root. While that points at the pid tree they have
// to refuse, or names would be mixed in among pid keys.
TEST_F(LookupsTest, NamesAreRefusedWhileSortedRootIsThePidTree) {
    MergProcRec *process = nullptr;
    ASSERT_EQ(FindSrcNamePid("ERRFMT", &process, 1), LIB_TREE_CREATED);
    // A reduction ends by pointing sorted_root at the pid tree; the name
    // tree made before is still freed with the model.
    ASSERT_EQ(FindSrcPid(42, &process, 1), LIB_TREE_CREATED);
    sorted_root = root;
    EXPECT_EQ(FindSrcNamePid("OPCOM", &process, 1), LIB_TREE_ABSENT);
    // Before the refused call this pointed at the record of pid 42; a refusal overwrites the
    // caller's pointer with null instead of leaving a stale record in it.
    EXPECT_EQ(process, nullptr);
    Tnode *node = nullptr;
    EXPECT_EQ(FindSortedSrc("OPCOM", &node, 1), LIB_TREE_ABSENT);
    EXPECT_EQ(node, nullptr);
    // ERRFMT and pid 42 make two; the refused OPCOM used up no process number.
    EXPECT_EQ(merg_fid_rec.n_process, 2);
    initInfoDI(0);   // the leak sanitizer checks that both trees went
    EXPECT_EQ(root, nullptr);
    EXPECT_EQ(sorted_root, nullptr);
    // Names that do not fit the command room are refused.
    testing::internal::CaptureStderr();
    // The trees are gone by now, so the text of the message is what shows that this refusal comes
    // from the length and not from the shared root.
    const std::string long_name(300, 'P');
    EXPECT_EQ(FindSrcNamePid(long_name.c_str(), &process, 1), LIB_TREE_ABSENT);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("too long"), std::string::npos);
    EXPECT_EQ(FindSrcNamePid(nullptr, &process, 1), LIB_TREE_ABSENT);
}

TEST_F(LookupsTest, DisksAreSortedByNodeNumberControllerAndUnit) {
    struct Disk {
        const char *node;
        std::int64_t number;
        const char *controller;
        std::int64_t unit;
    };
    // Rows are out of order on purpose: VAXA's DKA units go in as 200 then 100, and the two disks
    // with an empty node name go in as DKB then DKA. A tree that kept insertion order would fail
    // the comparison below.
    const Disk disks[] = {
        {"VAXA", 0, "DKA", 200}, {"VAXA", 0, "DKA", 100}, {"", 1, "DKB", 0},
        {"VAXA", 0, "DUA", 3},   {"ALPHA", 0, "DKA", 0},  {"", 1, "DKA", 5},
    };
    // Sized up front because the tree nodes keep pointers to these elements; growing the vector
    // later could move them and leave the nodes dangling.
    std::vector<MergDiskRec> records(std::size(disks));
    for (std::size_t i = 0; i < std::size(disks); ++i) {
        MergDiskRec &disk = records[i];
        std::strcpy(disk.node_name, disks[i].node);
        disk.node_number = disks[i].number;
        std::strcpy(disk.controller, disks[i].controller);
        disk.unit_number = disks[i].unit;
        Tnode *unit = nullptr;
        ASSERT_EQ(FindSortedDisk(&disk, &unit), LIB_TREE_CREATED) << i;
        ASSERT_NE(unit, nullptr);
        unit->data = &disk;   // the caller hangs the disk; the tree never frees it
    }
    Tnode *unit = nullptr;
    // A record with the same four fields leads to the unit node made for it in the loop, which
    // still carries the disk hung on it there.
    ASSERT_EQ(FindSortedDisk(&records[1], &unit), LIB_TREE_OK);
    EXPECT_EQ(unit->data, &records[1]);
    EXPECT_EQ(FindSortedDisk(nullptr, &unit), LIB_TREE_ABSENT);
    EXPECT_EQ(unit, nullptr);

    // Walk the four levels in key order.
    std::vector<const MergDiskRec *> order;
    // On the upper three levels a node's data points to the root pointer of the next tree down, so
    // it is read through one more indirection. On the last level data is the disk itself, so this
    // must not be applied there.
    auto levels = [](Tnode *node, void *arg) {
        auto *tree = *static_cast<Tnode **>(node->data);   // the next level's tree
        auto *out = static_cast<std::vector<Tnode *> *>(arg);
        BtreeTraverse(
            &tree, [](Tnode *n, void *a) { static_cast<std::vector<Tnode *> *>(a)->push_back(n); return 1; }, out);
        return 1;
    };
    std::vector<Tnode *> level = {};
    BtreeTraverse(&sorted_disk, [](Tnode *n, void *a) { static_cast<std::vector<Tnode *> *>(a)->push_back(n); return 1; },
                  &level);
    // Three descents lead from the node names to the units. Each pass appends the subtrees in the
    // order of their parents, so the final list is sorted by all four keys together.
    for (int depth = 0; depth < 3; ++depth) {
        std::vector<Tnode *> next;
        for (Tnode *node : level) levels(node, &next);
        level = next;
    }
    for (Tnode *node : level) order.push_back(static_cast<const MergDiskRec *>(node->data));
    // The empty node name sorts first, and there DKA with unit 5 precedes DKB with unit 0, since
    // the controller outranks the unit. ALPHA follows, then VAXA with DKA 100, DKA 200 and DUA 3.
    const std::vector<const MergDiskRec *> expected = {&records[5], &records[2], &records[4],
                                                       &records[1], &records[0], &records[3]};
    EXPECT_EQ(order, expected);

    // Node and controller texts are read within their rooms only.
    MergDiskRec unterminated{};
    // Fills the whole array and leaves no terminating zero, so a lookup that treated it as an
    // ordinary C string would read on into the next field.
    std::memset(unterminated.node_name, 'N', sizeof unterminated.node_name);
    std::memset(unterminated.controller, 'C', sizeof unterminated.controller);
    ASSERT_EQ(FindSortedDisk(&unterminated, &unit), LIB_TREE_CREATED);
    initInfoDI(0);
    EXPECT_EQ(sorted_disk, nullptr);
}

// A disk set is just a key: creating one leaves the node's data null. A lookup without the create
// flag finds DSA1, but for DSA2 it returns absent, nulls the pointer and adds nothing to the tree.
TEST_F(LookupsTest, DisksetsAreNamesWithoutRecords) {
    Tnode *first = nullptr;
    ASSERT_EQ(FindSortedDiskset("DSA1", &first, 1), LIB_TREE_CREATED);
    EXPECT_EQ(first->data, nullptr);
    Tnode *again = nullptr;
    EXPECT_EQ(FindSortedDiskset("DSA1", &again, 0), LIB_TREE_OK);
    EXPECT_EQ(again, first);
    EXPECT_EQ(FindSortedDiskset("DSA2", &again, 0), LIB_TREE_ABSENT);
    EXPECT_EQ(again, nullptr);
    EXPECT_EQ(KeysInOrder(&diskset_root), std::vector<std::string>{"DSA1"});
}

// Each process has image records of its own, while the image number belongs to the trimmed name
// and is shared by all processes. PROCESS_IMAGE_COUNT therefore counts pairs of process and image,
// and n_image counts distinct names.
TEST_F(LookupsTest, ImagesOfAProcessAreTrimmedAndNumbered) {
    MergProcRec *process = nullptr;
    ASSERT_EQ(FindSrcPid(0x2040, &process, 1), LIB_TREE_CREATED);
    // Set by hand because the image records made below are expected to carry the same pid as their
    // process.
    process->pid = 0x2040;
    struct Case {
        const char *name;
        int status;
        std::int32_t number;
    };
    const Case cases[] = {
        {"/usr/sbin/sshd", LIB_TREE_CREATED, 1},
        {"  EDT.EXE;3 ", LIB_TREE_CREATED, 2},
        {"sshd", LIB_TREE_OK, 1},              // the directory part is no part of the name
        {"EDT.EXE;7", LIB_TREE_OK, 2},         // nor is the version
        {"/bin/", LIB_TREE_ABSENT, 0},         // nothing left of the name
    };
    for (const Case &c : cases) {
        MergProcRec *image = nullptr;
        EXPECT_EQ(FindImage(process, c.name, &image, 1), c.status) << c.name;
        if (c.status == LIB_TREE_ABSENT) {
            EXPECT_EQ(image, nullptr);
            continue;
        }
        ASSERT_NE(image, nullptr) << c.name;
        EXPECT_EQ(image->pid, 0x2040) << c.name;
        EXPECT_EQ(image->proc_number, c.number) << c.name;
    }
    EXPECT_EQ(PROCESS_IMAGE_COUNT, 2);
    EXPECT_EQ(merg_fid_rec.n_image, 2);
    // The shared tree holds the trimmed names, and upper case sorts before lower case.
    EXPECT_EQ(KeysInOrder(&image_root), (std::vector<std::string>{"EDT.EXE", "sshd"}));
    // The same image in a second process shares its number.
    MergProcRec *other = nullptr;
    ASSERT_EQ(FindSrcPid(7, &other, 1), LIB_TREE_CREATED);
    MergProcRec *image = nullptr;
    // Asks for a record 64 bytes larger than the struct. The new pair raises the image count from
    // 2 to 3, but sshd is already numbered, so n_image stays at 2.
    ASSERT_EQ(FindImage(other, "sshd", &image, 1, sizeof(MergProcRec) + 64), LIB_TREE_CREATED);
    EXPECT_EQ(image->proc_number, 1);
    EXPECT_EQ(PROCESS_IMAGE_COUNT, 3);
    EXPECT_EQ(FindImage(other, "cron", &image, 0), LIB_TREE_ABSENT);
    EXPECT_EQ(merg_fid_rec.n_image, 2);
    testing::internal::CaptureStderr();
    EXPECT_EQ(FindImage(other, std::string(100, 'i').c_str(), &image, 1), LIB_TREE_ABSENT);
    EXPECT_EQ(FindImage(nullptr, "sshd", &image, 1), LIB_TREE_ABSENT);
    testing::internal::GetCapturedStderr();
}

// The key is the first word of the command, less one leading '-' and any directory part:
// "/usr/bin/perl -w script.pl" becomes "perl". A command with nothing left after that is refused
// and its pointer is null.
TEST_F(LookupsTest, SeriesPerImageAndUserStartWithoutData) {
    struct Case {
        const char *command;
        const char *key;   // null: refused
    };
    const Case cases[] = {
        {"/usr/bin/perl -w script.pl", "perl"},
        {"-bash", "bash"},
        {"\t sshd: admin@pts/0", "sshd:"},
        {"--verbose", "-verbose"},   // one leading '-' only
        {"../bin/run\targ", "run"},
        {"", nullptr},
        {"   ", nullptr},
        {"/usr/bin/", nullptr},
        {"-", nullptr},
    };
    Tnode *tree = nullptr;
    for (const Case &c : cases) {
        MergSeriesRec *series = nullptr;
        // The size is in bytes, so this asks for three values.
        const int status = FindImageInTree(&tree, c.command, &series, 1, 3 * sizeof(float));
        if (!c.key) {
            EXPECT_EQ(status, LIB_TREE_ABSENT) << c.command;
            EXPECT_EQ(series, nullptr) << c.command;
            continue;
        }
        EXPECT_EQ(status, LIB_TREE_CREATED) << c.command;
        ASSERT_NE(series, nullptr);
        ASSERT_NE(series->series, nullptr);
        // New values start at -1 and not 0, which keeps "no data yet" apart from a measured zero.
        for (int i = 0; i < 3; ++i) EXPECT_EQ(series->series[i], -1.0F) << c.command;
        std::int16_t *number = nullptr;
        // The create flag is 0, so finding the name shows that FindImageInTree itself had
        // registered it as an image.
        EXPECT_EQ(FindImageID(c.key, &number, 0), LIB_TREE_OK) << c.key;   // registered
    }
    MergSeriesRec *again = nullptr;
    EXPECT_EQ(FindImageInTree(&tree, "perl other.pl", &again, 1, 3 * sizeof(float)), LIB_TREE_OK);
    // A marker: reading 5 back through "/opt/perl" shows that both commands reach one series, and
    // that finding it again does not reset the values.
    again->series[0] = 5.0F;
    EXPECT_EQ(FindImageInTree(&tree, "/opt/perl", &again, 0, 0), LIB_TREE_OK);
    EXPECT_EQ(again->series[0], 5.0F);
    EXPECT_EQ(FindImageInTree(&tree, "awk", &again, 0, 0), LIB_TREE_ABSENT);
    EXPECT_EQ(FindImageInTree(nullptr, "awk", &again, 1, 0), LIB_TREE_ABSENT);
    FreeSeriesTree(&tree);
    EXPECT_EQ(tree, nullptr);

    Tnode *users = nullptr;
    MergSeriesRec *user = nullptr;
    ASSERT_EQ(FindUserInTree(&users, "SYSTEM", &user, 1, 2 * sizeof(float)), LIB_TREE_CREATED);
    EXPECT_EQ(user->series[1], -1.0F);
    EXPECT_EQ(FindUserInTree(&users, "SYSTEM", &user, 1, 2 * sizeof(float)), LIB_TREE_OK);
    ASSERT_EQ(FindUserInTree(&users, "NOBODY", &user, 1, 0), LIB_TREE_CREATED);
    EXPECT_EQ(user->series, nullptr);   // no room asked, no series
    testing::internal::CaptureStderr();
    EXPECT_EQ(FindUserInTree(&users, std::string(32, 'u').c_str(), &user, 1, 4), LIB_TREE_ABSENT);
    testing::internal::GetCapturedStderr();
    // The five are perl, bash, "sshd:", "-verbose" and run. The failed lookups of awk registered
    // nothing.
    EXPECT_EQ(merg_fid_rec.n_image, 5);   // the five images above; users are none
    FreeSeriesTree(&users);
}

TEST_F(LookupsTest, DiskKeysAreBuiltAndSplit) {
    EXPECT_EQ(IsNumber('0'), 1);
    EXPECT_EQ(IsNumber('9'), 1);
    EXPECT_EQ(IsNumber('a'), 0);
    EXPECT_EQ(IsNumber('$'), 0);
    EXPECT_EQ(IsNumber(-1), 0);

    struct Build {
        int unit;
        std::int64_t number;
        const char *controller;
        const char *node;
        std::size_t room;
        int result;
        const char *key;
    };
    // A node number whose low byte is not zero replaces the node name in front of the '$'. The
    // room includes the terminating zero: "VAXA$DKA100" has 11 characters, so 11 bytes fail and 12
    // are enough.
    const Build builds[] = {
        {100, 0, "DKA", "VAXA", 65, 1, "VAXA$DKA100"},
        {3, 1, "DUA", "VAXA", 65, 1, "1$DUA3"},
        {3, 256, "DUA", "VAXA", 65, 1, "VAXA$DUA3"},   // only the low byte says "numbered"
        {7, 0, "DKB", "", 65, 1, "$DKB7"},
        {100, 0, "DKA", "VAXA", 11, 0, ""},            // needs 12 bytes
        {100, 0, "DKA", "VAXA", 12, 1, "VAXA$DKA100"},
    };
    for (const Build &b : builds) {
        // Starts with text in it, so a failed build is seen to empty the buffer and not merely
        // leave it alone.
        char key[65] = "junk";
        testing::internal::CaptureStderr();
        EXPECT_EQ(LibCreateDiskKey(b.unit, b.number, b.controller, b.node, key, b.room), b.result) << b.key;
        testing::internal::GetCapturedStderr();
        EXPECT_STREQ(key, b.key);
    }
    char key[65];
    EXPECT_EQ(LibCreateDiskKey(1, 0, nullptr, "N", key, sizeof key), 0);

    // The node name the split falls back on when a key has no '$', as in "DKA200".
    std::strcpy(merg_host_rec.node_name, "HOMER");
    struct Split {
        const char *key;
        int result;
        std::int16_t unit;
        std::int64_t number;
        const char *controller;
        const char *node;
    };
    // A failed split returns zeros and empty texts, never a partial result. The refused rows
    // overflow the 16-bit unit, the 64-bit number and the 16-byte node buffer in turn.
    const Split splits[] = {
        {"VAXA$DKA100", 1, 100, 0, "DKA", "VAXA"},
        {"$1$DUA3", 1, 3, 1, "DUA", ""},          // allocation class
        {"$12$DKB0", 1, 0, 12, "DKB", ""},
        {"DKA200", 1, 200, 0, "DKA", "HOMER"},    // no node: the model's own
        {"NODE$DKA", 1, 0, 0, "DKA", "NODE"},     // no unit
        {"A$B$MUA9", 1, 9, 0, "MUA", "A$B"},      // the controller follows the last '$'
        {"DKA99999", 0, 0, 0, "", ""},            // unit beyond 16 bits
        {"$99999999999999999999$DKA1", 0, 0, 0, "", ""},
        {"VERYLONGNODENAMETHATWILLNOTFITITSROOM$DKA1", 0, 0, 0, "", ""},
    };
    for (const Split &s : splits) {
        std::int16_t unit = -1;
        std::int64_t number = -1;
        char controller[16] = "x";
        char node[16] = "x";
        testing::internal::CaptureStderr();
        EXPECT_EQ(BreakdownDiskName(s.key, &unit, &number, controller, sizeof controller, node, sizeof node), s.result)
            << s.key;
        const std::string err = testing::internal::GetCapturedStderr();
        // Holds in both directions: a failure prints a message, and a success prints nothing.
        EXPECT_EQ(err.empty(), s.result == 1) << s.key;
        EXPECT_EQ(unit, s.unit) << s.key;
        EXPECT_EQ(number, s.number) << s.key;
        EXPECT_STREQ(controller, s.controller) << s.key;
        EXPECT_STREQ(node, s.node) << s.key;
    }
    // A split key builds back to itself.
    std::int16_t unit = 0;
    std::int64_t number = 0;
    char controller[33];
    char node[33];
    // Without a leading '$' the digit is read as a node name. The form LibCreateDiskKey writes for
    // a numbered disk, "1$DUA3", thus comes back with node "1", unlike "$1$DUA3", which gives
    // number 1 and an empty node.
    ASSERT_EQ(BreakdownDiskName("1$DUA3", &unit, &number, controller, sizeof controller, node, sizeof node), 1);
    EXPECT_STREQ(node, "1");
    ASSERT_EQ(BreakdownDiskName("VAXA$DKA100", &unit, &number, controller, sizeof controller, node, sizeof node), 1);
    ASSERT_EQ(LibCreateDiskKey(unit, number, controller, node, key, sizeof key), 1);
    EXPECT_STREQ(key, "VAXA$DKA100");
}

// Unlike BreakdownDiskName, this split takes a leading number with or without a '$' before it:
// "5$DUA12:" gives node number 5 and keeps the caller's node name. On platform 2 it also drops
// directories and takes a host before ':' as the node.
TEST_F(LookupsTest, DiskRecordsTakeNodeControllerAndUnitFromTheDeviceName) {
    struct Case {
        int platform;
        const char *device;
        int result;
        const char *node;
        std::int64_t number;
        const char *controller;
        std::int64_t unit;
    };
    // Kept in a named string because the table stores only a pointer; the text of a temporary
    // would be gone before the loop reads it.
    const std::string too_long_node = std::string(40, 'N') + "$DKA1";
    const Case cases[] = {
        {0, "VAXA$DKA100", 1, "VAXA", 0, "DKA", 100},
        {0, "5$DUA12:", 1, "HERE", 5, "DUA", 12},       // numeric part: node number, given node
        {0, "$1$DKB300", 1, "HERE", 1, "DKB", 300},     // allocation-class form
        {0, "DSA7$DKA1", 1, "HERE", 0, "DKA", 1},       // served disks keep the given node
        {0, "STA2$MKA0", 1, "HERE", 0, "MKA", 0},
        {0, "DKA400", 1, "HERE", 0, "DKA", 400},        // no '$'
        {0, "NODE$DKA", 1, "NODE", 0, "DKA", 0},
        {0, "sd0", 1, "HERE", 0, "sd", 0},
        {2, "sd12", 1, "HERE", 0, "sd", 12},            // no path on Unix: split as above
        {2, "/dev/sd12", 1, "HERE", 0, "sd", 12},
        {2, "/dev/dsk/c0t0d0", 1, "HERE", 0, "c0", 0},
        {2, "fileserver:/export/hd3", 1, "fileserver", 0, "hd", 3},
        {2, "fileserver:", 1, "fileserver", 0, "", 0},
        {2, "/x", 1, "HERE", 0, "x", 0},
        {0, "/dev/sd12", 1, "HERE", 0, "/dev/sd", 12},  // paths are Unix only
        {0, "VAXA$DKA99999999999999999999", 0, "", 0, "", 0},
        {0, too_long_node.c_str(), 0, "", 0, "", 0},
        {0, "VAXA$DKADKADKADKADKADKADKADKADKADKADKA1", 0, "", 0, "", 0},
    };
    for (const Case &c : cases) {
        cmdline.platform = c.platform;
        MergDiskRec disk{};
        // Stale values, so that each row shows the call overwriting the name and the unit, on
        // failure as well, where they must end up empty and 0.
        std::strcpy(disk.node_name, "old");
        disk.unit_number = 77;
        testing::internal::CaptureStderr();
        EXPECT_EQ(LibBreakDownDiskname(&disk, c.device, "HERE"), c.result) << c.device;
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(err.find("cannot be split") != std::string::npos, c.result == 0) << c.device;
        EXPECT_STREQ(disk.node_name, c.node) << c.device;
        EXPECT_EQ(disk.node_number, c.number) << c.device;
        EXPECT_STREQ(disk.controller, c.controller) << c.device;
        EXPECT_EQ(disk.unit_number, c.unit) << c.device;
    }
    cmdline.platform = 0;
    MergDiskRec disk{};
    EXPECT_EQ(LibBreakDownDiskname(&disk, "DKA1", nullptr), 1);   // no node given: none
    EXPECT_STREQ(disk.node_name, "");
    EXPECT_EQ(LibBreakDownDiskname(nullptr, "DKA1", "N"), 0);
    testing::internal::CaptureStderr();
    EXPECT_EQ(LibBreakDownDiskname(&disk, nullptr, "N"), 0);
    testing::internal::GetCapturedStderr();

    // The split fields file the disk in the sorted disk tree.
    ASSERT_EQ(LibBreakDownDiskname(&disk, "$1$DKB300", "HERE"), 1);
    Tnode *unit = nullptr;
    EXPECT_EQ(FindSortedDisk(&disk, &unit), LIB_TREE_CREATED);
    // The second lookup with unchanged fields finds the node the first one made, so the split
    // fields are enough to identify the disk.
    EXPECT_EQ(FindSortedDisk(&disk, &unit), LIB_TREE_OK);
}
