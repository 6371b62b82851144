// The HP-UX and Tru64 graph-series builders: processor, memory and paging
// figures, per-disk menus, and the processes' share of the machine's CPU.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "di_graphs.h"
#include "graph_fixture.h"
#include "lib_dates.h"
#include "lib_memory.h"
#include "test_support.h"
#include "zkd_fixture.h"
#include "zkd_fixture_unix.h"
#include "zkd_reader.h"

namespace {

// The slots the builder filled. The reader's first interval takes in two
// dumps; it shows the one closing it, like every other interval.
std::vector<int> FilledSlots(const DiGraphSet &set) {
    // The CPU graph's trace 0 stands for the whole set: a slot counts as filled when its figure is
    // above zero. An interval with idle processors would be left out, so the tests need dumps that
    // keep them busy.
    const float *cpu = set.tree->Item("CPU")->chart_data->Set(0);
    std::vector<int> slots;
    for (int s = 0; s < set.intervals_count; ++s)
        if (cpu[s] > 0) slots.push_back(s);
    return slots;
}

// Trace k of the graph at one interval slot. Neither index is checked, so k must be a trace the
// graph has and slot must come from FilledSlots.
float At(const GraphDescriptor *d, int k, int slot) { return d->chart_data->Set(k)[slot]; }

// Builds the request's tree with the builder its file name chooses.
std::unique_ptr<DiGraphSet> Build(DiCmdLine &request, const std::string &path, DiGraphBuilder expected,
                                  DiPlatform platform) {
    // These checks are EXPECT ones because gtest's ASSERT macros return without a value, which a
    // function with a result cannot do.
    EXPECT_TRUE(graphtest::Request(request, path, "01-Dec-2026:10:00", "01-Dec-2026:11:00"));
    DiPlatform chosen{};
    // The choice rests on the file's name: the tests use "wqhh_" for HP-UX and "wqh_" for Tru64.
    EXPECT_EQ(DiGraphBuilderFor(path.c_str(), &chosen), expected);
    EXPECT_EQ(chosen, platform);
    // Whatever the builder prints is caught and dropped. Both captures must end before the
    // function returns, as gtest allows one capture per stream at a time.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    // The expected builder is called, not the looked-up one, so a wrong choice is reported above
    // and the figures are still checked.
    auto set = expected(&request, 0);
    testing::internal::GetCapturedStderr();
    testing::internal::GetCapturedStdout();
    // A null set goes back as it is, for the caller's ASSERT_NE to report.
    if (set) unstack_bymenus(set->menu_root);
    return set;
}

// Two processors, 60 % and 30 % busy: user 50 and 20, system 10 and 10.
TEST(HpuxSeries, ProcessorsMemoryDisksAndProcesses) {
    // The readers and the graph run keep state outside the test object, so it is cleared before
    // the first dump is read.
    zkdResetAllDataCtx();
    zkdhpuxResetReader();
    DiResetGraphRun();
    vtest::TempDir dir;
    const std::string path = dir.file("wqhh_hnode_2026Dec01.zkd-1");
    const auto L = [](int type) { return vtest::HpuxLayout(type); };
    vtest::HpuxDumps(
        path, vtest::LocalTime(2026, 12, 1, 10, 1), 6, {.node = "hnode", .cpuCount = 2},
        [&](vtest::ZkdFileBuilder &f, int) {
            // Fields 802, 803 and 805 of a processor add up to 6000 per interval: 3000 / 6000 is
            // the 50 % user, 600 / 6000 the 10 % system, and the 2400 left over are the 40 % not
            // busy.
            f.Data(L(8), {{801, 0}, {802, 2400}, {803, 3000}, {805, 600}, {812, 100}});
            f.Data(L(8), {{801, 1}, {802, 4200}, {803, 1200}, {805, 600}, {812, 100}});
            // 5000 free and 100000 active pages of 4 KB; per-interval fault
            // and paging counts.
            f.Data(L(3), {{301, 5000}, {303, 100000}, {305, 4096}, {306, 600}, {307, 300}, {313, 180},
                          {326, 120}, {327, 60}});
            // 600 operations over the 60 seconds of an interval are the 10 per second expected of
            // DIO and of the disk's own graph.
            f.Data(L(2), {{201, "c0t0d0"}, {202, 600}, {208, 3000}});
            f.Data(L(4), {{402, 7}, {406, 15}, {407, 3}, {417, "sh"}, {418, "root"}});
        },
        60);
    DiCmdLine request{};
    auto set = Build(request, path, zkdunixGetZKDHPUXData, DiPlatform::Hpux);
    ASSERT_NE(set, nullptr);
    GraphTree &t = *set->tree;
    const std::vector<int> slots = FilledSlots(*set);
    // Fatal, because an empty list would let the loop below pass without checking anything, and
    // slots[0] is read after it.
    ASSERT_GE(slots.size(), 3u);
    for (int s : slots) {
        SCOPED_TRACE(s);
        // The mean of the two processors: (60 + 30) / 2. The user and system traces are means as
        // well, (50 + 20) / 2 = 35 and (10 + 10) / 2 = 10.
        EXPECT_NEAR(At(t.Item("CPU"), 0, s), 45, 1e-3);
        EXPECT_NEAR(At(t.Item("CPUMD"), 0, s), 0, 1e-3);    // nice
        EXPECT_NEAR(At(t.Item("CPUMD"), 1, s), 35, 1e-3);   // user
        EXPECT_NEAR(At(t.Item("CPUMD"), 2, s), 10, 1e-3);   // system
        // 5000 pages of 4096 bytes are 20480000 bytes, or 19.53125 MB; the 100000 active pages
        // give 390.625 MB in the same way.
        EXPECT_NEAR(At(t.Item("MUSE"), 0, s), 19.53125, 1e-3);
        EXPECT_NEAR(At(t.Item("MUSE"), 1, s), 390.625, 1e-3);
        // The last trace is what the other two leave of 1024 MB, here 613.84375.
        EXPECT_NEAR(At(t.Item("MUSE"), 2, s), 1024 - 19.53125 - 390.625, 1e-2);
        // Counts become rates over 60 seconds: 120, 60 and 180 give 2, 1 and 3 per second, which
        // this graph shows as one sum and MPAGD as separate traces.
        EXPECT_NEAR(At(t.Item("MPAGE"), 0, s), 2 + 1 + 3, 1e-3);
        EXPECT_NEAR(At(t.Item("MPAGD"), 0, s), 2, 1e-3);
        EXPECT_NEAR(At(t.Item("MPAGD"), 2, s), 3, 1e-3);
        // (600 + 300) / 60, the two fault counts together.
        EXPECT_NEAR(At(t.Item("MPFIO"), 0, s), 15, 1e-3);
        EXPECT_NEAR(At(t.Item("DIO"), 0, s), 10, 1e-3);
        // The one process takes the machine's whole busy time.
        EXPECT_NEAR(At(t.Item("CPUTOP10IMG"), 0, s), 45, 1e-3);
    }
    EXPECT_EQ(t.Item("CPUPP")->trace_names[1], "CPU-1");
    // The image graph numbers its names "#0  ", the user graph "0. " and the disk graph "#0 " with
    // a single blank, and the checks hold to that spacing.
    EXPECT_EQ(t.Item("CPUTOP10IMG")->trace_names[0], "#0  sh");
    EXPECT_EQ(t.Item("CPUTOP10USR")->trace_names[0], "0. root");
    EXPECT_EQ(t.Item("DOP10")->trace_names[0], "#0 c0t0d0");
    // Per-disk graphs of single traces.
    ASSERT_EQ(t.disks[0].label, "c0t0d0");
    const GraphDescriptor *ops = t.disks[0].submenu[0].descriptor;
    EXPECT_EQ(ops->trace_names[0], "c0t0d0 Reads+Writes");
    EXPECT_EQ(ops->chart_data->nsets, 1);
    EXPECT_NEAR(At(ops, 0, slots[0]), 10, 1e-3);
    EXPECT_EQ(t.disks[0].submenu[1].descriptor->trace_names[0], "c0t0d0 ReadKB+WriteKB");
    DiFreeCmdLine(&request);
}

TEST(Tru64Series, ProcessorsMemoryAndUncoveredCpu) {
    zkdResetAllDataCtx();
    zkdunixResetReader();
    DiResetGraphRun();
    vtest::TempDir dir;
    vtest::Tru64HeadOptions o;
    o.node = "tnode";
    o.cpuCount = 2;
    const auto L = [](int type) { return vtest::Tru64Layout(type, 720); };
    auto f = vtest::Tru64Dumps(o, vtest::LocalTime(2026, 12, 1, 10, 1), 6, [&](vtest::ZkdFileBuilder &b, int) {
        // The same load as in the HP-UX test, under other field numbers: 3000, 600 and 2400 of
        // 6000 are 50 %, 10 % and the idle 40 %.
        b.Data(L(8), {{801, 0}, {804, 3000}, {806, 600}, {807, 2400}, {809, 100}});
        b.Data(L(8), {{801, 1}, {804, 1200}, {806, 600}, {807, 4200}, {809, 100}});
        // Pages of 8 KB; fault counts per interval: 600 in all, 60 COW, 120
        // ZFOD.
        b.Data(L(3), {{309, 8192}, {310, 1280}, {311, 2560}, {312, 640}, {313, 128}, {325, 256}, {318, 600},
                      {319, 60}, {314, 120}, {333, 60}, {334, 120}});
        // The disk is here for its name and its menu; none of its figures is checked.
        b.Data(L(2), {{201, "dsk0"}, {202, 1}});
        // 18 CPU seconds of the 54 busy ones.
        b.Data(L(4), {{402, 42}, {407, 15000000}, {408, 3000000}, {411, "ls"}, {418, "root"}});
    });
    const std::string path = dir.file("wqh_tnode_2026Dec01.zkd-1");
    // Tru64Dumps only builds the contents, so the file has to be saved before Build reads it,
    // whereas HpuxDumps takes the path itself.
    f.Save(path);
    DiCmdLine request{};
    auto set = Build(request, path, zkdunixGetZKDUNIXData, DiPlatform::Tru64);
    ASSERT_NE(set, nullptr);
    GraphTree &t = *set->tree;
    const std::vector<int> slots = FilledSlots(*set);
    ASSERT_GE(slots.size(), 3u);
    EXPECT_EQ(t.Item("CPUPP")->chart_data->nsets, 2);
    // CPU time that no process accounts for becomes an entry of its own and is ranked with the
    // others. Its 36 seconds exceed the 18 of "ls", so it comes first.
    EXPECT_EQ(t.Item("CPUTOP10IMG")->trace_names[0], "#0  <NoProc>");
    EXPECT_EQ(t.Item("CPUTOP10IMG")->trace_names[1], "#1  ls");
    EXPECT_EQ(t.Item("CPUTOP10USR")->trace_names[1], "1. root");
    for (int s : slots) {
        SCOPED_TRACE(s);
        EXPECT_NEAR(At(t.Item("CPU"), 0, s), 45, 1e-3);
        EXPECT_NEAR(At(t.Item("CPUMD"), 1, s), 35, 1e-3);
        // 54 busy seconds: 18 of "ls", 36 of no process, shared out of 45 %.
        EXPECT_NEAR(At(t.Item("CPUTOP10IMG"), 0, s), 30, 1e-3);
        // 45 * 18 / 54; the uncovered part above is 45 * 36 / 54 = 30, and the two add up to the
        // CPU graph's 45.
        EXPECT_NEAR(At(t.Item("CPUTOP10IMG"), 1, s), 15, 1e-3);
        const GraphDescriptor *muse = t.Item("MUSE");
        // 1280 pages of 8192 bytes are 10 MB. The traces do not follow the order of the fields:
        // inactive (640 pages, 5 MB) stands before active (2560 pages, 20 MB).
        EXPECT_NEAR(At(muse, 0, s), 10, 1e-3);   // free
        EXPECT_NEAR(At(muse, 1, s), 5, 1e-3);    // inactive
        EXPECT_NEAR(At(muse, 2, s), 20, 1e-3);   // active
        EXPECT_NEAR(At(muse, 3, s), 2, 1e-3);    // buffer cache
        EXPECT_NEAR(At(muse, 4, s), 1, 1e-3);    // wired
        EXPECT_NEAR(At(t.Item("MPAGE"), 0, s), 10, 1e-3);
        EXPECT_NEAR(At(t.Item("MPAGD"), 1, s), 1, 1e-3);   // COW
        EXPECT_NEAR(At(t.Item("MPAGD"), 3, s), 2, 1e-3);   // ZFOD
        // The 600 faults are 10 per second; less 1 COW and 2 ZFOD, 7 remain.
        EXPECT_NEAR(At(t.Item("MPAGD"), 5, s), 7, 1e-3);   // UBC: the rest
        EXPECT_NEAR(At(t.Item("MPFIO"), 0, s), 3, 1e-3);
    }
    // Per-disk menus carry the space graph.
    ASSERT_EQ(t.disks[0].label, "dsk0");
    bool space = false;
    // A menu is an array closed by an entry with an empty code; the loop also takes a disk without
    // a submenu.
    for (GraphMenu *m = t.disks[0].submenu; m && !m->code.empty(); ++m) space = space || m->code == "Space";
    EXPECT_TRUE(space);
    DiFreeCmdLine(&request);
}

TEST(UnixSeries, NoIntervalInThePeriodGivesNone) {
    zkdResetAllDataCtx();
    DiResetGraphRun();
    vtest::TempDir dir;
    const std::string path = dir.file("wqh_tnode_2026Dec01.zkd-1");
    // The dumps start at 14:01, three hours after the requested period ends, so the file can be
    // read but has nothing to show.
    vtest::Tru64Dumps({}, vtest::LocalTime(2026, 12, 1, 14, 1), 3, [](vtest::ZkdFileBuilder &, int) {}).Save(path);
    const std::string hp = dir.file("wqhh_hnode_2026Dec01.zkd-1");
    vtest::HpuxDumps(hp, vtest::LocalTime(2026, 12, 1, 14, 1), 3, {}, [](vtest::ZkdFileBuilder &, int) {}, 60);
    const std::pair<std::string, DiGraphBuilder> cases[] = {{path, zkdunixGetZKDUNIXData}, {hp, zkdunixGetZKDHPUXData}};
    for (const auto &[file, builder] : cases) {
        SCOPED_TRACE(file);
        DiCmdLine request{};
        ASSERT_TRUE(graphtest::Request(request, file, "01-Dec-2026:10:00", "01-Dec-2026:11:00"));
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        EXPECT_EQ(builder(&request, 0), nullptr);
        // Both streams are joined, so the check does not depend on which one carries the message.
        const std::string said = testing::internal::GetCapturedStderr() + testing::internal::GetCapturedStdout();
        EXPECT_NE(said.find("no data for the requested period"), std::string::npos) << said;
        DiFreeCmdLine(&request);
    }
}

}  // namespace
