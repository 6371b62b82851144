// The AIX graph-series builder: the machine record's CPU, the partition's
// graphs and the kernel's "wait" process left out.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "di_graphs.h"
#include "graph_fixture.h"
#include "lib_dates.h"
#include "lib_memory.h"
#include "test_support.h"
#include "zkd_fixture.h"
#include "zkd_reader.h"

namespace {

TEST(AixSeries, MachineCpuPartitionAndProcesses) {
    zkdResetAllDataCtx();
    DiResetGraphRun();
    vtest::TempDir dir;
    vtest::ZkdFileBuilder f(ZKD_BIG_ENDIAN);
    vtest::AixHead(f, {.node = "anode", .cpuCount = 2});
    const std::time_t first = vtest::LocalTime(2026, 12, 1, 10, 1);
    for (int i = 0; i < 5; ++i) {
        f.Data(vtest::AixLayout(6), {{601, static_cast<std::int64_t>(first + i * 60)}});
        f.Data(vtest::AixLayout(1), {{101, 3000}, {102, 1000}, {103, 5000}, {104, 1000}});
        for (int cpu = 0; cpu < 2; ++cpu) f.Data(vtest::AixLayout(8), {{801, cpu}, {802, 30}, {803, 10}, {804, 60}});
        // The partition used one processor of a pool of eight with half a
        // processor idle, entitled to 1.5.
        const std::int64_t tb = 1000000;
        f.Data(vtest::AixLayout(14), {{1, "lpar1"}, {5, 1}, {6, 1}, {7, 1}, {11, tb / 2}, {16, 4}, {28, 8},
                                      {31, 150}, {41, tb}, {50, tb}});
        f.Data(vtest::AixLayout(4), {{402, 7}, {407, 6000}, {419, "root"}, {420, "wait"}});
        f.Data(vtest::AixLayout(4), {{402, 8}, {407, 600}, {419, "oracle"}, {420, "db"}});
    }
    const std::string path = dir.file("wqha_anode_2026Dec01.zkd-1");
    f.Save(path);

    DiCmdLine request{};
    ASSERT_TRUE(graphtest::Request(request, path, "01-Dec-2026:10:00", "01-Dec-2026:11:00"));
    ASSERT_EQ(DiGraphBuilderFor(path.c_str()), zkdunixGetZKDAIXData);
    testing::internal::CaptureStderr();
    auto set = zkdunixGetZKDAIXData(&request);
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_NE(set, nullptr) << err;
    GraphTree &t = *set->tree;
    // Busy 40 % from the machine record: wait 10, user 30, system 10.
    const float *cpu = t.Item("CPU")->chart_data->Set(0);
    int filled = 0;
    for (int s = 0; s < set->intervals_count; ++s)
        if (cpu[s] > 0) {
            ++filled;
            EXPECT_NEAR(cpu[s], 40, 1e-3);
            const DiChartData *mode = t.Item("CPUMD")->chart_data;
            EXPECT_NEAR(mode->Set(0)[s] - mode->Set(1)[s], 10, 1e-3);   // wait, unstacked
            EXPECT_NEAR(mode->Set(2)[s], 10, 1e-3);                     // system
            // The process count leaves "wait" out; the reader's first
            // interval, which takes in two dumps, counts its last one.
            EXPECT_EQ(t.Item("PRCCNT")->chart_data->Set(0)[s], 1.0f) << s;
        }
    EXPECT_GE(filled, 3);
    const GraphDescriptor *pcpu = t.Item("PCPU");
    const GraphDescriptor *pool = t.Item("PPCPU");
    EXPECT_NEAR(pcpu->chart_data->Set(0)[3], 1.0, 1e-4);
    EXPECT_NEAR(pool->chart_data->Set(0)[3] - pool->chart_data->Set(1)[3], 6.5, 1e-4);   // other partitions
    EXPECT_NEAR(pool->chart_data->Set(1)[3] - pool->chart_data->Set(2)[3], 0.5, 1e-4);   // unused
    EXPECT_NEAR(pool->chart_data->Set(2)[3], 1.0, 1e-4);                                 // this partition
    EXPECT_EQ(pcpu->y_max, 4.0f);
    EXPECT_EQ(pool->y_max, 8.0f);
    EXPECT_NEAR(pcpu->companion->chart_data->Set(0)[3], 1.5, 1e-4);
    EXPECT_STREQ(pcpu->companion->trace_styles[0]->color, "Red");
    EXPECT_EQ(t.Item("CPUPP")->trace_names[0], "cpu0");
    for (int k = 0; k < t.Item("CPUTOP10IMG")->chart_data->nsets; ++k)
        EXPECT_EQ(t.Item("CPUTOP10IMG")->trace_names[k].find("wait"), std::string::npos);
    EXPECT_EQ(t.Item("CPUTOP10IMG")->trace_names[0], "#0 db");
    DiFreeCmdLine(&request);
}

}  // namespace
