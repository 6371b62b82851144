// The summary builder's pieces in the process: platform choice, workload
// file, top-N lists, holes, detail selection, file systems and list writers.
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "lib_memory.h"
#include "perf_builder.h"
#include "test_support.h"

namespace {

TEST(PerfPlatform, PrefixOfTheBaseNameChooses) {
    // The whole prefix must be in one case, lower or upper: "WQHS_" gives PERF_SOLARIS while
    // "Wqhs_" gives 0. The "/wqh_dir/Wqhs_host.zkd-1" row makes sure that a folder with a good
    // prefix does not rescue a base name without one.
    const std::pair<const char *, int> cases[] = {
        {"/data/wqhsx_host_2012Feb22.zkd-1", PERF_SOLARIS},
        {"WQHS_host_2012Feb22.zkd-1", PERF_SOLARIS},
        {"wqhh_host.zkd-1", PERF_HPUX},
        {"wqha_host.zkd-1", PERF_AIX},
        {"WQHL_host.zkd-1", PERF_LINUX},
        {"wqhv_esx.zkd-1", PERF_ESX},
        {"wqh_alpha.zkd-1", PERF_TRU64},
        {"/wqha_files/wqhl_host_2012Feb22.zkd-1", PERF_LINUX},   // the folders do not count
        {"Wqhs_host.zkd-1", 0},
        {"/wqh_dir/Wqhs_host.zkd-1", 0},
        {"old_wqhs_host.zkd-1", 0},   // the prefix begins the name
        {"host.zkd-1", 0},
    };
    for (const auto &[name, platform] : cases) EXPECT_EQ(PerfPlatformOfName(name), platform) << name;
}

// Each test gets a fresh context and its own temporary folder. Read() writes the given text as a
// workload file and returns the reader's result, which the tests expect to be the number of
// classes; Names() then shows which classes the context holds, in order.
class PerfWorkload : public testing::Test {
  protected:
    // GoogleTest runs this after a fatal assertion too, so the context is closed even when a test
    // stops early.
    void TearDown() override { PerfCloseContext(&ctx_); }
    int Read(const std::string &text) {
        vtest::WriteFile(dir_.file("w.memory"), text);
        // Set before the file is read, because the class arrays get their length from the slot
        // count; the missing-file test checks this with 4 slots and arrays of 4.
        ctx_.slot_count = 3;
        return PerfReadWorkloadFile(&ctx_, dir_.file("w.memory").c_str(), 0);
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto &c : ctx_.class_data) names.push_back(c.def->name);
        return names;
    }
    vtest::TempDir dir_;
    PerfSummaryContext ctx_;
};

TEST_F(PerfWorkload, MissingFileGivesTheFiveDefaultClasses) {
    ctx_.slot_count = 4;
    EXPECT_EQ(PerfReadWorkloadFile(&ctx_, dir_.file("none.memory").c_str(), 0), 5);
    EXPECT_EQ(Names(), (std::vector<std::string>{"daemons", "cde", "dc", "root", "others"}));
    // The pointer stays null although "others", the last default class, has catch_all set to 1.
    // Code that uses the pointer must therefore expect null after the defaults are loaded.
    EXPECT_EQ(ctx_.workload.catch_all_class, nullptr);
    EXPECT_EQ(ctx_.top_proc_count, 10);
    EXPECT_STREQ(ctx_.class_data[3].def->uid, "root");
    EXPECT_STREQ(ctx_.class_data[2].def->command, "*zkdunix*");
    EXPECT_EQ(ctx_.class_data[4].def->catch_all, 1);
    EXPECT_EQ(ctx_.class_data[0].arrays[PERF_CLASS_CPU].size(), 4u);
    // A process that matches no class goes to the last one.
    EXPECT_EQ(DiAssignToClassUNIX(ctx_.workload.classes, nullptr, "joe", "/usr/bin/vi"), 4);
    // The result is the position in the class list: inetd falls to "daemons" at 0, where vi above
    // went to "others" at 4.
    EXPECT_EQ(DiAssignToClassUNIX(ctx_.workload.classes, nullptr, "joe", "/usr/sbin/inetd"), 0);
}

TEST_F(PerfWorkload, VersionOneValuesAndSettings) {
    // The lines mix good and odd input. "class_user" ahead of the first class adds no class and
    // does not show in Batch. "CLASS_NAME" works in capitals and "class_limi" still sets the
    // limit, but "class_nam" starts no class, so three classes come out.
    EXPECT_EQ(Read("WQH_MEMORY_VERSION  1\n"
                   "WQH_WORKLOAD_DEFINITIONS\n"
                   "class_user                  1 \"early\"\n"
                   "CLASS_NAME                  1 \"Batch\"\n"
                   "class_user                  1 \"root,adm\"\n"
                   "class_limi                  1 \"50\"\n"
                   "class_type                  1 \"bat\"\n"
                   "class_nam                   1 \"ignored\"\n"
                   "class_growth                1\n"
                   "no_disk                     1 \"c0t0d0, c0t1d0\"\n"
                   "no_disk                     0 \"c9t9d9\"\n"
                   "no_proc                     1 \"oracle\"\n"
                   "no_proc                     2 \"sh\"\n"
                   "allprocess                  2 \"\"\n"
                   "alldisk                     1 \"\"\n"
                   "topproc                    25 \"\"\n"
                   "topdisk                    -5 \"\"\n"
                   "; a comment\n"
                   "class_name                  1 \"Online\"\n"
                   "class_catch_all             1 \"1\"\n"
                   "class_name                  1 \"Rest\"\n"
                   "class_catch_all             1 \"2\"\n"),
              3);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Batch", "Online", "Rest"}));
    const UserClassDef *batch = ctx_.class_data[0].def;
    EXPECT_STREQ(batch->user, "root,adm");
    EXPECT_EQ(batch->limit, 50.0);
    EXPECT_EQ(batch->type, 4);
    // "class_growth" has no quoted value in the file and must end as 0 rather than spoil the
    // class.
    EXPECT_EQ(batch->growth, 0.0);
    // The blank after the comma is dropped, and the line numbered 0 adds nothing, so c9t9d9 is
    // missing. For no_proc below, the lines numbered 1 and 2 are joined with a comma.
    EXPECT_EQ(ctx_.workload.selected_disks, "c0t0d0,c0t1d0");
    EXPECT_EQ(ctx_.workload.selected_procs, "oracle,sh");
    // Just the number 1 switches this on in these tests: "allprocess 2" gives 0, while "alldisk 1"
    // gives 1.
    EXPECT_EQ(ctx_.workload.all_process, 0);
    EXPECT_EQ(ctx_.workload.all_disk, 1);
    EXPECT_EQ(ctx_.top_proc_count, 25);
    // A negative count is not taken: "topdisk -5" ends at 10, as "topproc 0" does in the
    // version-zero test.
    EXPECT_EQ(ctx_.top_disk_count, 10);
    EXPECT_EQ(ctx_.workload.catch_all_class, ctx_.class_data[2].def);   // the later one wins
    EXPECT_EQ(ctx_.class_data[2].def->number, 2);
}

TEST_F(PerfWorkload, VersionZeroTakesThirdWords) {
    // No version line: the first line is lost as one, the second skipped.
    EXPECT_EQ(Read("class_name 1 Lost\n"
                   "class_name 1 Skipped\n"
                   "class_name 1 Batch\n"
                   "class_uid 1 root\n"
                   "topproc 0\n"),
              1);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Batch"}));
    EXPECT_STREQ(ctx_.class_data[0].def->uid, "root");
    EXPECT_EQ(ctx_.top_proc_count, 10);
}

TEST_F(PerfWorkload, FileWithoutClassesKeepsItsSettings) {
    // Without a class in the file the five default classes are used, but the settings read on the
    // way must survive that fallback.
    EXPECT_EQ(Read("WQH_MEMORY_VERSION  1\nWQH_WORKLOAD_DEFINITIONS\nallprocess 1 \"\"\nno_proc 1 \"ksh\"\n"), 5);
    EXPECT_EQ(ctx_.workload.all_process, 1);
    EXPECT_EQ(ctx_.workload.selected_procs, "ksh");
    EXPECT_EQ(Names().back(), "others");
}

TEST(PerfTop, InsertKeepsTheLargestInDescendingOrder) {
    struct Case {
        std::vector<float> totals;
        int n;
        std::vector<float> expected;
    };
    // In the fourth case the list is full with 10, 9, 8 when 8.5 arrives: it beats the last entry,
    // so 8 drops out. In the fifth, each new value goes to the front and pushes out the smallest,
    // leaving 5 and 4.
    const Case cases[] = {
        {{5, 3}, 2, {5, 3}},
        {{3, 5}, 2, {5, 3}},
        {{10, 9, 8}, 3, {10, 9, 8}},
        {{10, 9, 8, 8.5f}, 3, {10, 9, 8.5f}},
        {{1, 2, 3, 4, 5}, 2, {5, 4}},
        {{7}, 0, {7}},   // an empty list takes the first entry whatever N
    };
    for (const Case &c : cases) {
        PerfTopList list;
        for (float t : c.totals) InsertIntoTopList(list, {nullptr, t, nullptr, nullptr, nullptr}, c.n);
        std::vector<float> got;
        for (const auto &e : list) got.push_back(e.total);
        EXPECT_EQ(got, c.expected);
    }
    // Equal totals: the later entry goes first and replaces the last of a full list.
    PerfTopList list;
    const char *a = "a", *b = "b", *c = "c";
    // The results differ by outcome: -1 for the first entry of an empty list, 1 for an entry
    // placed in a list with entries, 0 for one turned away. The list goes from a to b, a and then
    // to c, b; the final entry of 1 is below both 4s and a full list refuses it.
    EXPECT_EQ(InsertIntoTopList(list, {a, 4, nullptr, nullptr, nullptr}, 2), -1);
    EXPECT_EQ(InsertIntoTopList(list, {b, 4, nullptr, nullptr, nullptr}, 2), 1);
    EXPECT_EQ(InsertIntoTopList(list, {c, 4, nullptr, nullptr, nullptr}, 2), 1);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_STREQ(list[0].name, "c");
    EXPECT_STREQ(list[1].name, "b");
    EXPECT_EQ(InsertIntoTopList(list, {a, 1, nullptr, nullptr, nullptr}, 2), 0);
}

// A context of `slots` slots with the given busy values and process totals.
PerfSummaryContext MakeContext(std::vector<float> busy, std::vector<float> proc_total) {
    PerfSummaryContext ctx;
    ctx.platform = PERF_SOLARIS;
    // The slot count comes from busy alone, so proc_total must be at least as long; the loop below
    // reads both with the same index.
    PerfCreateContext(&ctx, static_cast<int>(busy.size()), 0, 2);
    for (std::size_t s = 0; s < busy.size(); ++s) {
        ctx.sys_slots[s].cpu_busy = busy[s];
        ctx.proc_cpu_total[s] = proc_total[s];
    }
    // The caller owns the returned context and has to pass it to PerfCloseContext.
    return ctx;
}

TEST(PerfTop, TotalsRescalingAndEntitiesThatStayOut) {
    PerfSummaryContext ctx = MakeContext({50, 40, -1}, {60, 0, 0});
    PerfEntity *img = nullptr, *idle = nullptr, *none = nullptr;
    // The first 1 asks for the entity to be created if the tree lacks it. The 4 is one more than
    // the three slots of this context, as in the other tests that create entities.
    PerfFindInTree(ctx.image_tree, "oracle", &img, 1, 4, PERF_KIND_USER);
    PerfFindInTree(ctx.image_tree, "idle", &idle, 1, 4, PERF_KIND_USER);
    PerfFindInTree(ctx.image_tree, "never", &none, 1, 4, PERF_KIND_USER);
    img->at(PERF_USER_CPU)[0] = 12;
    img->at(PERF_USER_CPU)[1] = 5;   // slot without process total: neither counted nor rescaled
    img->at(PERF_USER_MEM)[0] = 2048;
    img->at(PERF_USER_MEM)[2] = 999;   // CPU -1 there: not counted
    // "idle" has explicit zeros where "never" keeps what its creation gave it. Neither may enter a
    // list, which the sizes of 1 and the empty I/O list below confirm.
    idle->at(PERF_USER_CPU)[0] = 0;
    idle->at(PERF_USER_IO)[0] = 0;
    PerfDiskData *disk = nullptr;
    PerfFindInTree(ctx.disk_tree, "sd0", &disk, 1, 4, PERF_KIND_DISK_SUN);   // all zero
    PerfComputeTopLists(&ctx);
    ASSERT_EQ(ctx.top_images_cpu.size(), 1u);
    // The total is built from the rescaled 10, not from the stored 12, so rescaling has to come
    // before the sum or be part of it.
    EXPECT_FLOAT_EQ(ctx.top_images_cpu[0].total, 10.0f);
    EXPECT_FLOAT_EQ(img->at(PERF_USER_CPU)[0], 10.0f);   // 50 x 12 / 60
    EXPECT_FLOAT_EQ(img->at(PERF_USER_CPU)[1], 5.0f);
    ASSERT_EQ(ctx.top_images_memory.size(), 1u);
    EXPECT_FLOAT_EQ(ctx.top_images_memory[0].total, 2048.0f);
    EXPECT_TRUE(ctx.top_images_io.empty());
    // A disk of zeros is in the queue and utilisation lists, not in the rate list.
    EXPECT_TRUE(ctx.top_disks_rate.empty());
    EXPECT_EQ(ctx.top_disks_queue.size(), 1u);
    EXPECT_EQ(ctx.top_disks_util.size(), 1u);
    EXPECT_TRUE(ctx.top_disks_data_rate.empty());
    PerfCloseContext(&ctx);
}

TEST(PerfTop, ListWritersComputeOthers) {
    PerfSummaryContext ctx = MakeContext({40}, {1});
    PerfEntity *a = nullptr, *b = nullptr;
    PerfFindInTree(ctx.image_tree, "a", &a, 1, 2, PERF_KIND_USER);
    PerfFindInTree(ctx.image_tree, "b", &b, 1, 2, PERF_KIND_USER);
    a->at(0)[0] = 30;
    b->at(0)[0] = PERF_NO_SAMPLE;
    // The entries refer to the entities' own arrays. That is why changing b's value between the
    // calls alters the rows written next, while the totals of 30 and 15 stay as they are and are
    // not what the rows print.
    PerfTopList list = {{"a", 30, a->at(0), nullptr, nullptr}, {"b", 15, b->at(0), nullptr, nullptr}};
    vtest::TempDir dir;
    FILE *f = std::fopen(dir.file("t").c_str(), "w");
    writeTop(f, list, 0, 602, 40);     // 40 - 30: b's no-sample counts 0
    b->at(0)[0] = 15;
    writeTop(f, list, 0, 602, 40);     // 45 above 40: others 0
    writeTop(f, list, 0, 606, -1);     // no others
    // With an empty list the whole 2400 is unused. In the next call 40 less 45 gives -5, which is
    // written as it is.
    writeTopMHZ(f, {}, 0, 730, 2400);
    writeTopMHZ(f, list, 0, 730, 40);  // not held at 0
    // The divisor applies to the entries and not to the 100: 45 / 1024 is 0.044, so others is
    // 99.956, and a is 30 / 1024, or 0.029.
    writeTopWithDivisor(f, list, 0, 733, 100, 1024);
    // Closing flushes the buffered rows; the file is read back right after.
    std::fclose(f);
    EXPECT_EQ(vtest::ReadFile(dir.file("t")),
              "602~others~10.000\n602~a~30.000\n602~b~0.000\n"
              "602~others~0.000\n602~a~30.000\n602~b~15.000\n"
              "606~a~30.000\n606~b~15.000\n"
              "730~Unused MHZ~2400.0\n"
              "730~Unused MHZ~-5.0\n730~a~30.0\n730~b~15.0\n"
              "733~others~99.956\n733~a~0.029\n733~b~0.015\n");
    PerfCloseContext(&ctx);
}

TEST(PerfHoles, RunsOfEightEmptySlotsGetOneHole) {
    struct Case {
        std::vector<int> data;          // slots with data
        int slots;
        std::vector<int> holes;
    };
    // The end mark is kept out of the way (last slot beyond the period).
    const Case cases[] = {
        {{0, 8}, 9, {}},                 // seven empty: no hole
        {{0, 9}, 10, {8}},               // eight: on the eighth
        {{0, 21}, 22, {8}},              // twenty: one
        {{}, 17, {7}},                   // from the first slot: one, however long
    };
    for (const Case &c : cases) {
        // Slots start at -1, meaning empty, and the loop below fills in those with data.
        PerfSummaryContext ctx = MakeContext(std::vector<float>(static_cast<std::size_t>(c.slots), -1.0f),
                                             std::vector<float>(static_cast<std::size_t>(c.slots), 0.0f));
        for (int s : c.data) ctx.sys_slots[s].cpu_busy = 10;
        // The last slot lies 100 beyond the period, so that the marks for the end of the data,
        // tested separately below, do not mix with the run marks counted here.
        PerfMarkHoles(&ctx, c.slots + 100, 60);
        std::vector<int> holes;
        for (int s = 0; s < c.slots; ++s)
            if (ctx.sys_slots[s].cpu_busy == PERF_HOLE) holes.push_back(s);
        EXPECT_EQ(holes, c.holes) << c.slots;
        PerfCloseContext(&ctx);
    }
}

TEST(PerfHoles, EndOfTheData) {
    // Data ending at slot 40 of 120 with 300-second intervals.
    PerfSummaryContext ctx = MakeContext(std::vector<float>(120, -1.0f), std::vector<float>(120, 0.0f));
    // Samples lie five slots apart, leaving runs of four empty slots, too short for a hole of
    // their own.
    for (int s = 0; s <= 40; s += 5) ctx.sys_slots[s].cpu_busy = 20;
    PerfMarkHoles(&ctx, 40, 300);
    // The marks are expected 7, 12 and 20 slots after the last data at 40: a hole, a zero, and a
    // second hole. The first comes at 47, one slot before 48, the eighth empty slot, where the
    // rule for runs would put it.
    EXPECT_EQ(ctx.sys_slots[47].cpu_busy, PERF_HOLE);
    EXPECT_EQ(ctx.sys_slots[52].cpu_busy, 0.0f);
    EXPECT_EQ(ctx.sys_slots[60].cpu_busy, PERF_HOLE);
    EXPECT_EQ(ctx.sys_slots[59].cpu_busy, PERF_NO_SAMPLE);
    PerfCloseContext(&ctx);
}

TEST(PerfDetail, Selection) {
    struct Case {
        const char *selection;
        const char *name;
        bool selected;
    };
    // A null selection takes any name. List items must match whole, so "ab" is not found in "a,b".
    // The asterisk in a name matches the blank in "oracle db", but "oracledb" has no character
    // there and fails.
    const Case cases[] = {
        {nullptr, "anything", true},  {"a,b", "a", true},          {"a,b", "ab", false},
        {"a,b", "b", true},           {"x oracle db y", "oracle*db", true},
        {"oracledb", "oracle*db", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(OutputDetail(c.selection, c.name), c.selected) << (c.selection ? c.selection : "-") << " " << c.name;
}

TEST(PerfNames, ImageNames) {
    // Arguments and folders are both cut off, leaving "ksh". Below, the leading dash of a login
    // shell goes too, and a path ending in a slash leaves nothing, so it counts as unknown.
    EXPECT_EQ(PerfImageName("/usr/bin/ksh -c x"), "ksh");
    EXPECT_EQ(PerfImageName("-bash"), "bash");
    EXPECT_EQ(PerfImageName(""), "<unknown>");
    EXPECT_EQ(PerfImageName("/opt/"), "<unknown>");
}

TEST(PerfContext, CreationLookupAndClearing) {
    PerfSummaryContext ctx;
    ctx.platform = PERF_LINUX;
    PerfCreateContext(&ctx, 5, 0, 0);
    // The zeros passed to PerfCreateContext are replaced by defaults, here 32 CPUs and a top list
    // of 10.
    EXPECT_EQ(ctx.cpu_count, 32);
    EXPECT_EQ(ctx.linux_per_cpu.size(), 32u);
    EXPECT_EQ(ctx.top_proc_count, 10);
    EXPECT_EQ(ctx.sys_slots[3].cpu_busy, PERF_NO_SAMPLE);
    ZeroOutArrays(&ctx, 3);
    EXPECT_EQ(ctx.sys_slots[3].cpu_busy, 0.0f);
    ZeroOutArrays(&ctx, -1);   // ignored
    // Slot 5 is one past the last of the five slots. No check follows, so the test shows just that
    // the call returns.
    ZeroOutArrays(&ctx, 5);
    PerfEntity *e = nullptr;
    // The results tell the cases apart: 2 when the name is absent and creation was not asked for,
    // 5 when it was added, 1 when it was already there.
    EXPECT_EQ(PerfFindInTree(ctx.nic_tree, "eth0", &e, 0, 6, PERF_KIND_NIC), 2);
    EXPECT_EQ(e, nullptr);
    EXPECT_EQ(PerfFindInTree(ctx.nic_tree, "eth0", &e, 1, 6, PERF_KIND_NIC), 5);
    ASSERT_NE(e, nullptr);
    // A new entity does not start uniform: the packet total begins as no sample, the outgoing data
    // as 0.
    EXPECT_EQ(e->at(PERF_NIC_PKTS_TOTAL)[0], PERF_NO_SAMPLE);
    EXPECT_EQ(e->at(PERF_NIC_DATA_OUT)[0], 0.0f);
    EXPECT_EQ(PerfFindInTree(ctx.nic_tree, "eth0", &e, 0, 6, PERF_KIND_NIC), 1);
    // An unknown kind still returns 5 but sets the pointer to null, overwriting the eth0 entity
    // held before. Callers must test the pointer, not just the result.
    EXPECT_EQ(PerfFindInTree(ctx.nic_tree, "odd", &e, 1, 6, 12345), 5);
    EXPECT_EQ(e, nullptr);
    char text[128];
    struct tm t {};
    // struct tm counts years from 1900 and months from 0, so 112 and 1 are written as 2012 and 2;
    // the weekday and day of the year go out unchanged.
    t.tm_year = 112, t.tm_mon = 1, t.tm_mday = 22, t.tm_hour = 10, t.tm_wday = 3, t.tm_yday = 52;
    EXPECT_STREQ(perf_tmtostring(&t, text, sizeof text, -18000), "0~0~10~22~2~2012~3~52~0~-18000");
    PerfCloseContext(&ctx);
}

TEST(PerfFileSystems, PercentUsedAndExtremes) {
    PerfSummaryContext ctx = MakeContext({10, 10, 10, 10}, {0, 0, 0, 0});
    ZkdDataContext data{};
    char root[] = "/", dev[] = "/dev/a";
    ZkdCtxFileSys fs{};
    fs.mountPoint = root;
    fs.fileSystemName = dev;
    // A block of a million bytes makes block counts equal megabytes in the checks of size and
    // extremes below.
    fs.blockSize = 1000000;
    data.fileSysList = &fs;
    struct Case {
        std::int64_t total, free_blocks, avail, percent;
    };
    // In the first case 600 blocks are used, and 600 / (600 + 300) is 66.7 percent, cut to 66. The
    // last case has nothing used and nothing available, so the divisor would be 0 and the result
    // must be 0.
    const Case cases[] = {{1000, 400, 300, 66}, {0, 0, 0, 0}, {0, 30, 0, 70}, {1000, 1000, 0, 0}};
    for (int s = 0; s < 4; ++s) {
        fs.totalBlocks = cases[s].total, fs.freeBlocks = cases[s].free_blocks, fs.availableBlocks = cases[s].avail;
        EXPECT_EQ(saveFileSystemRecord(nullptr, &data, &ctx, s), 1);
        EXPECT_EQ(ctx.file_systems[0].slots[s][PERF_FS_PERCENT_USED], cases[s].percent) << s;
    }
    EXPECT_EQ(saveFileSystemRecord(nullptr, &data, &ctx, -1), 0);   // before the period
    // Four saves under the same mount point share one entry, and the refused slot -1 adds none.
    ASSERT_EQ(ctx.file_systems.size(), 1u);
    EXPECT_DOUBLE_EQ(ctx.file_systems[0].size_mb, 1000.0);
    EXPECT_DOUBLE_EQ(ctx.file_systems[0].avail_max, 300.0);
    // Total less free would reach 600 at most; 1000 fits total less available, from the last case,
    // where nothing is available.
    EXPECT_DOUBLE_EQ(ctx.file_systems[0].used_max, 1000.0);
    // Later slots without a positive value take the last positive one.
    perfFillDiskSpace(&ctx);
    // The percentages go from 66, 0, 70, 0 to 66, 66, 70, 70.
    EXPECT_EQ(ctx.file_systems[0].slots[1][PERF_FS_PERCENT_USED], 66);
    EXPECT_EQ(ctx.file_systems[0].slots[2][PERF_FS_PERCENT_USED], 70);
    EXPECT_EQ(ctx.file_systems[0].slots[3][PERF_FS_PERCENT_USED], 70);
    PerfCloseContext(&ctx);
}

}  // namespace
