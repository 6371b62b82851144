// The Linux graph-series builder: partitions left out, unaccounted CPU
// booked to "<NoProc>".
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "di_graphs.h"
#include "graph_fixture.h"
#include "lib_dates.h"
#include "lib_memory.h"
#include "test_support.h"
#include "zkd_fixture.h"
#include "zkd_fixture_unix.h"
#include "zkd_reader.h"

namespace {

TEST(LinuxSeries, PartitionNames) {
    for (const char *name : {"sda1", "hdb2", "fd0", "cciss/c0d0p1"}) EXPECT_TRUE(DiLinuxPartitionName(name)) << name;
    // A digit at the end is not enough to make a partition: dm-0 and nvme0n1 are whole devices,
    // and so is cciss/c0d0, whose partitions add a "p" and a number.
    for (const char *name : {"sda", "hdb", "cciss/c0d0", "dm-0", "nvme0n1"}) EXPECT_FALSE(DiLinuxPartitionName(name)) << name;
}

TEST(LinuxSeries, DisksWithoutPartitionsAndUncoveredCpu) {
    zkdResetAllDataCtx();
    DiResetGraphRun();
    vtest::TempDir dir;
    vtest::ZkdFileBuilder f(ZKD_LITTLE_ENDIAN);
    vtest::LinuxHead(f, {.node = "lnode", .interval = 60, .cpuCount = 2});
    // Five dumps a minute apart, 10:01 to 10:05, matching the interval of 60 in the head and lying
    // inside the requested hour.
    const std::time_t first = vtest::LocalTime(2026, 12, 1, 10, 1);
    for (int i = 0; i < 5; ++i) {
        f.Data(vtest::LinuxLayout(9, 730, false), {{901, static_cast<std::int64_t>(first + i * 60)}});
        // Values multiplied by (i + 1) are running totals: 3000, 6000, 9000 and so on, so
        // neighbouring dumps differ by the same 3000. With equal values in each dump there would
        // be no busy time to find.
        f.Data(vtest::LinuxLayout(1, 730, false), {{101, 3000 * (i + 1)}, {103, 1000 * (i + 1)}, {106, 600}});
        f.Data(vtest::LinuxLayout(8, 730, false), {{801, 0}, {802, 3000 * (i + 1)}, {805, 3000 * (i + 1)}});
        f.Data(vtest::LinuxLayout(8, 730, false), {{801, 1}, {802, 1000 * (i + 1)}, {805, 5000 * (i + 1)}});
        f.Data(vtest::LinuxLayout(2, 730, false), {{201, "sda"}});
        f.Data(vtest::LinuxLayout(2, 730, false), {{201, "sda1"}});
        f.Data(vtest::LinuxLayout(4, 730, false), {{402, 77}, {412, "httpd"}, {413, "www"}});
    }
    const std::string path = dir.file("wqhl_lnode_2026Dec01.zkd-1");
    f.Save(path);

    DiCmdLine request{};
    ASSERT_TRUE(graphtest::Request(request, path, "01-Dec-2026:10:00", "01-Dec-2026:11:00"));
    DiPlatform platform{};
    // The builder is chosen from the file before it is called directly, so a wrong choice fails
    // here and not as odd series further down.
    ASSERT_EQ(DiGraphBuilderFor(path.c_str(), &platform), zkdunixGetZKDLINUXData);
    EXPECT_EQ(platform, DiPlatform::Linux);
    testing::internal::CaptureStderr();
    auto set = zkdunixGetZKDLINUXData(&request);
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_NE(set, nullptr) << err;
    GraphTree &t = *set->tree;
    EXPECT_EQ(t.disks[0].label, "sda");
    // sda1 was in each dump but got no entry: the slot after sda still has an empty code.
    EXPECT_TRUE(t.disks[1].code.empty());
    // The process used no CPU: the busy time goes to "<NoProc>".
    const GraphDescriptor *img = t.Item("CPUTOP10IMG");
    EXPECT_EQ(img->trace_names[0], "#0  <NoProc>");
    const float *cpu = t.Item("CPU")->chart_data->Set(0);
    // Slots of the hour without data are passed over, so the count is needed: without it the test
    // would pass even if no slot had any CPU.
    int busy = 0;
    for (int s = 0; s < set->intervals_count; ++s)
        if (cpu[s] > 0) {
            ++busy;
            EXPECT_NEAR(img->chart_data->Set(0)[s], cpu[s], 1e-3) << s;
        }
    EXPECT_GE(busy, 3);
    DiFreeCmdLine(&request);
}

}  // namespace
