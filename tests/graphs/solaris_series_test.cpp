// The Solaris graph-series builder on fixture series and on the shipped sample.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "di_classes.h"
#include "di_graphs.h"
#include "graph_fixture.h"
#include "graph_run.h"
#include "lib_dates.h"
#include "lib_memory.h"
#include "test_support.h"
#include "zkd_fixture.h"
#include "zkd_reader.h"

namespace {

class SolarisSeriesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        zkdsolResetReader();
        zkdResetAllDataCtx();
        DiResetGraphRun();
    }
    void TearDown() override {
        DiFreeCmdLine(&request_);
        zkdsolResetReader();
    }

    std::unique_ptr<DiGraphSet> Build(const std::string &path, const char *begin, const char *end) {
        const bool period = graphtest::Request(request_, path, begin, end);
        EXPECT_EQ(period, begin && end);
        testing::internal::CaptureStderr();
        auto set = zkdunixGetZKDSOLARISData(&request_);
        err_ = testing::internal::GetCapturedStderr();
        return set;
    }

    DiCmdLine request_{};
    std::string err_;
};

std::time_t At(int hour, int minute, int second = 0) { return vtest::LocalTime(2026, 12, 1, hour, minute, second); }

// One interval: two processors (the second given twice: the later record
// counts), a disk, memory, two processes, a file system and TCP counters.
void Interval(vtest::ZkdFileBuilder &f, std::time_t when, int user0 = 30) {
    using L = vtest::ZkdClassLayout;
    const L iv = vtest::SolarisLayout(7), mac = vtest::SolarisLayout(6), dsk = vtest::SolarisLayout(2),
            met = vtest::SolarisLayout(3), proc = vtest::SolarisLayout(4), net = vtest::SolarisLayout(8),
            fs = vtest::SolarisLayout(12);
    f.Data(iv, {{701, static_cast<std::int64_t>(when)}});
    f.Data(vtest::SolarisLayout(1), {{101, 2400}, {102, 1200}, {103, 8400}});
    f.Data(mac, {{601, 0}, {605, user0}, {606, 10}, {607, 100 - user0 - 10}});
    f.Data(mac, {{601, 1}, {605, 90}, {606, 10}, {607, 0}});
    f.Data(mac, {{601, 1}, {605, 10}, {606, 10}, {607, 80}});
    // 600 reads and 300 writes of 8 KB in 60 seconds, busy half the time.
    f.Data(dsk, {{201, "sd0"}, {202, 600 * 8192}, {203, 300 * 8192}, {204, 600}, {205, 300},
                 {209, static_cast<std::int64_t>(30000000000LL)}});
    f.Data(met, {{303, 8192}, {341, 1000}});
    f.Data(proc, {{402, 100}, {410, static_cast<std::int64_t>(3000000000LL)},
                  {411, static_cast<std::int64_t>(3000000000LL)}, {415, "img"}, {421, "user"}, {422, 60}});
    f.Data(proc, {{402, 200}, {410, static_cast<std::int64_t>(600000000LL)},
                  {411, static_cast<std::int64_t>(600000000LL)}, {415, "sh"}, {421, "root"}, {422, 60}});
    f.Data(fs, {{1201, "/export"}, {1202, "/dev/dsk/c0t0d0s7"}, {1204, 1000}, {1205, 400}, {1206, 300}});
    f.Data(fs, {{1201, "/empty"}, {1202, "/dev/dsk/c0t1d0s7"}, {1204, 1000}, {1205, 1000}, {1206, 1000}});
    // 600 data segments sent, 120 acknowledgements, 5 established connections.
    f.Data(net, {{815, 600}, {818, 120}, {809, 5}, {829, 300}});
    // 6000 packets and 600000 bytes in, half that out; "lo0"-like names
    // without a digit at the end are not graphed.
    const L nic = vtest::SolarisLayout(15);
    f.Data(nic, {{1501, "e1000g0"}, {1502, 6000}, {1503, 600000}, {1505, 3000}, {1506, 300000}, {1508, 60}});
    f.Data(nic, {{1501, "lo"}, {1502, 6000}});
}

std::string WriteSeries(const vtest::TempDir &dir) {
    vtest::ZkdFileBuilder f(ZKD_LITTLE_ENDIAN);
    vtest::SolarisHead(f, {.node = "saturn", .interval = 60, .cpuCount = 2});
    for (int m = 0; m <= 4; ++m) Interval(f, At(10, m));
    const std::string path = dir.file("wqhsx_saturn_2026Dec01.zkd-1");
    f.Save(path);
    return path;
}

// A set's value at a slot, the stacking undone by the next set.
float Value(const GraphDescriptor *d, int k, int slot) {
    const DiChartData *c = d->chart_data;
    const float v = c->Set(k)[slot];
    const float *next = c->Set(k + 1);
    return next ? v - next[slot] : v;
}

TEST_F(SolarisSeriesTest, SlotsAndValuesFollowTheIntervals) {
    vtest::TempDir dir;
    auto set = Build(WriteSeries(dir), "01-Dec-2026:10:00", "01-Dec-2026:11:00");
    ASSERT_NE(set, nullptr) << err_;
    GraphTree &t = *set->tree;
    EXPECT_EQ(set->intervals_count, 62);
    const GraphDescriptor *cpu = t.Item("CPU");
    ASSERT_EQ(cpu->chart_data->npoints, 63);
    EXPECT_EQ(set->chart_table[0], cpu->chart_data);
    EXPECT_EQ(set->chart_table[4304], nullptr);
    // The reader delivers the minutes after the first dump; the stacking
    // shows missing minutes as 0. Processor 0 is 40 % busy, processor 1 its
    // later record, 20 %.
    const float *c = cpu->chart_data->Set(0);
    EXPECT_EQ(c[1], 0.0f);
    for (int slot = 2; slot <= 4; ++slot) EXPECT_NEAR(c[slot], 30.0, 1e-4) << slot;
    EXPECT_EQ(c[5], 0.0f);
    const GraphDescriptor *mode = t.Item("CPUMD");
    EXPECT_NEAR(Value(mode, 0, 2), 20.0, 1e-4);   // user (30 + 10) / 2
    EXPECT_NEAR(Value(mode, 1, 2), 10.0, 1e-4);   // system
    const GraphDescriptor *pp = t.Item("CPUPP");
    EXPECT_EQ(pp->trace_names[0], "CPU-0");
    EXPECT_EQ(pp->trace_names[1], "CPU-1");
    EXPECT_EQ(pp->chart_data->nsets, 2);
    EXPECT_NEAR(Value(pp, 1, 2), 20.0, 1e-4);

    // Values of slot 3 (the reader's first interval takes in two dumps).
    // Disk: 10 reads and 5 writes a second, 120 KB/s, half busy.
    EXPECT_NEAR(Value(t.Item("DIO"), 0, 3), 15.0, 1e-3);
    GraphMenu &disk = t.disks[0];
    EXPECT_EQ(disk.code, "NDsk");
    EXPECT_EQ(disk.label, "sd0");
    EXPECT_TRUE(t.disks[1].code.empty());
    const GraphDescriptor *ops = disk.submenu[0].descriptor;
    EXPECT_EQ(ops->title, "I/O rate for sd0");
    EXPECT_EQ(ops->trace_names[0], "sd0 Reads");
    EXPECT_NEAR(Value(ops, 0, 3), 10.0, 1e-3);
    EXPECT_NEAR(Value(ops, 1, 3), 5.0, 1e-3);
    EXPECT_NEAR(Value(disk.submenu[3].descriptor, 0, 3), 50.0, 1e-3);
    EXPECT_EQ(disk.submenu[4].code, "WaitSrvT");

    // Memory: 1000 free pages of 8 KB out of 1024 MB.
    const GraphDescriptor *muse = t.Item("MUSE");
    EXPECT_NEAR(Value(muse, 0, 3), 7.8125, 1e-3);
    EXPECT_NEAR(Value(muse, 1, 3), 1024 - 7.8125, 1e-2);
    // TCP: 10 data segments + 2 acknowledgements a second sent.
    EXPECT_NEAR(Value(t.Item("TCPPCKTS"), 0, 3), 12.0, 1e-3);
    EXPECT_NEAR(Value(t.Item("TCPPCKTS"), 1, 3), 5.0, 1e-3);
    EXPECT_NEAR(Value(t.Item("TCPCONNESTBD"), 0, 3), 5.0, 1e-3);

    // Processes: 6 of 120 processor-seconds is 5 %, 1.2 is 1 %.
    const GraphDescriptor *img = t.Item("CPUTOP10IMG");
    EXPECT_EQ(img->trace_names[0], "#0  img");
    EXPECT_EQ(img->trace_names[1], "#1  sh");
    EXPECT_EQ(img->trace_names[2], "Others");
    EXPECT_EQ(img->chart_data->nsets, 3);
    EXPECT_NEAR(Value(img, 0, 3), 5.0, 1e-3);
    EXPECT_NEAR(Value(img, 2, 3), 24.0, 1e-3);
    const GraphDescriptor *usr = t.Item("CPUTOP10USR");
    EXPECT_EQ(usr->trace_names[0], "0. user");
    EXPECT_EQ(usr->trace_names[1], "1. root");
    EXPECT_EQ(t.Item("PRCCNT")->chart_data->Set(0)[3], 2.0f);
    // Workload classes: the built-in ones by name.
    EXPECT_EQ(t.Item("CPUWKLD")->trace_names[0], "daemons");

    // File systems numbered from 1; the unused one shows 0 %.
    const GraphDescriptor *fs = t.Item("DSKSPUTIL");
    ASSERT_EQ(fs->chart_data->nsets, 2);
    EXPECT_EQ(fs->trace_names[0], "#1  /dev/dsk/c0t0d0s7 on ( /export )");
    EXPECT_EQ(fs->trace_names[1], "#2  /dev/dsk/c0t1d0s7 on ( /empty )");
    EXPECT_EQ(fs->y_max, 200.0f);
    EXPECT_NEAR(Value(fs, 0, 3), 100 - 100.0 * 300 / 900, 1e-3);
    EXPECT_NEAR(Value(fs, 1, 3), 0.0, 1e-3);
    // One adapter: its slot, its summary pair and its graphs; the adapter's
    // name finds its "Packet Rates" graph.
    EXPECT_EQ(t.lan[1].code, "LAN");
    EXPECT_EQ(t.lan[1].label, "e1000g0");
    EXPECT_TRUE(t.lan[2].code.empty());
    const GraphDescriptor *ovr = t.Item("LANOVRPKTS");
    EXPECT_EQ(ovr->trace_names[0], "e1000g0 Inbound");
    EXPECT_EQ(ovr->trace_names[1], "e1000g0 Outbound");
    EXPECT_EQ(ovr->chart_data->nsets, 2);
    EXPECT_NEAR(Value(ovr, 0, 3), 100, 1e-3);
    EXPECT_NEAR(Value(t.Item("LANOVRDATA"), 1, 3), 5, 1e-3);   // 5000 bytes a second as thousands
    GraphDescriptor *packets = t.lan[1].submenu[0].descriptor;
    EXPECT_EQ(packets->title, "e1000g0");
    EXPECT_EQ(DiFindGraphByTitle(t.root, "e1000g0"), packets);
    EXPECT_NEAR(Value(packets, 1, 3), 50, 1e-3);
    EXPECT_NEAR(Value(t.lan[1].submenu[2].descriptor, 2, 3), 1, 1e-3);   // collisions
}

// The reader's first interval takes in two dumps (the records after the
// interval records at both ends of its window). Every graph shows the dump
// that closes the interval, once: the earlier dump here has three busy
// processes, a busier disk, a fuller file system and more packets.
TEST_F(SolarisSeriesTest, TheFirstIntervalCountsItsClosingDumpOnce) {
    vtest::TempDir dir;
    vtest::ZkdFileBuilder f(ZKD_LITTLE_ENDIAN);
    vtest::SolarisHead(f, {.node = "saturn", .interval = 60, .cpuCount = 2});
    using L = vtest::ZkdClassLayout;
    const L proc = vtest::SolarisLayout(4), dsk = vtest::SolarisLayout(2), fs = vtest::SolarisLayout(12),
            nic = vtest::SolarisLayout(15);
    for (int m = 0; m <= 4; ++m) {
        const bool early = m == 1;   // the first window holds the dumps of 10:01 and 10:02
        f.Data(vtest::SolarisLayout(7), {{701, static_cast<std::int64_t>(At(10, m))}});
        f.Data(vtest::SolarisLayout(6), {{601, 0}, {605, 30}, {606, 10}, {607, 60}});
        f.Data(vtest::SolarisLayout(6), {{601, 1}, {605, 30}, {606, 10}, {607, 60}});
        const int reads = early ? 1200 : 600;
        f.Data(dsk, {{201, "sd0"}, {202, reads * 8192}, {204, reads}, {209, static_cast<std::int64_t>(30000000000LL)}});
        for (int p = 0; p < (early ? 3 : 2); ++p)
            f.Data(proc, {{402, 100 + p + (early ? 10 : 0)}, {410, static_cast<std::int64_t>(3000000000LL)},
                          {415, p == 0 ? "img" : "sh"}, {421, "user"}, {422, 60}});
        f.Data(fs, {{1201, "/export"}, {1202, "/dev/dsk/c0t0d0s7"}, {1204, 1000}, {1205, early ? 100 : 400},
                    {1206, early ? 0 : 300}});
        f.Data(nic, {{1501, "e1000g0"}, {1502, early ? 12000 : 6000}, {1505, 3000}});
    }
    const std::string path = dir.file("wqhsx_saturn_2026Dec01.zkd-1");
    f.Save(path);
    auto set = Build(path, "01-Dec-2026:10:00", "01-Dec-2026:11:00");
    ASSERT_NE(set, nullptr) << err_;
    unstack_bymenus(set->menu_root);
    GraphTree &t = *set->tree;
    const float *cpu = t.Item("CPU")->chart_data->Set(0);
    ASSERT_GT(cpu[2], 0.0f);   // the first interval delivered
    ASSERT_EQ(cpu[1], 0.0f);
    auto at = [&](const char *key, int k, int slot) { return t.Item(key)->chart_data->Set(k)[slot]; };
    for (int slot = 2; slot <= 4; ++slot) {
        SCOPED_TRACE(slot);
        EXPECT_EQ(at("PRCCNT", 0, slot), 2.0f);
        float classes = 0;
        for (int k = 0; k < t.Item("PRCWKLD")->chart_data->nsets; ++k) classes += std::max(at("PRCWKLD", k, slot), 0.0f);
        EXPECT_EQ(classes, 2.0f);
        EXPECT_NEAR(at("DIO", 0, slot), 10.0, 1e-3);
        EXPECT_NEAR(at("DOP10", 0, slot), 10.0, 1e-3);                       // "#0  sd0"
        EXPECT_NEAR(at("CPUTOP10IMG", 0, slot), 2.5, 1e-3);                  // 3 of 120 processor-seconds
        EXPECT_NEAR(at("DSKSPUTIL", 0, slot), 100 - 100.0 * 300 / 900, 1e-3);
        EXPECT_NEAR(at("LANOVRPKTS", 0, slot), 100, 1e-3);
        EXPECT_NEAR(t.lan[1].submenu[0].descriptor->chart_data->Set(0)[slot], 100, 1e-3);
    }
    EXPECT_EQ(t.Item("DOP10")->trace_names[0], "#0  sd0");
}

// The shipped sample against the analyzer's report of it: "Active Processes
// : 12", every interval, the first one included, in the count and in the
// classes' counts.
TEST_F(SolarisSeriesTest, TheSampleCountsItsTwelveProcessesInEveryInterval) {
    auto set = Build(std::string(VANTREL_SOURCE_DIR) + "/data/sample/wqhsx_saturn_2026Dec01.zkd-1",
                     "01-Dec-2026:08:00", "01-Dec-2026:12:00");
    ASSERT_NE(set, nullptr) << err_;
    GraphTree &t = *set->tree;
    const float *cpu = t.Item("CPU")->chart_data->Set(0);
    const DiChartData *count = t.Item("PRCCNT")->chart_data;
    const DiChartData *classes = t.Item("PRCWKLD")->chart_data;   // stacked: set 0 is the total
    int filled = 0;
    for (int s = 0; s < set->intervals_count; ++s) {
        if (cpu[s] <= 0) continue;
        ++filled;
        EXPECT_EQ(count->Set(0)[s], 12.0f) << s;
        EXPECT_EQ(classes->Set(0)[s], 12.0f) << s;
    }
    EXPECT_GT(filled, 200);
}

TEST_F(SolarisSeriesTest, IntervalsTakeTheSlotOfTheirEndMinuteOnce) {
    vtest::TempDir dir;
    const std::string path = WriteSeries(dir);
    ASSERT_TRUE(graphtest::Request(request_, path, "01-Dec-2026:10:00", "01-Dec-2026:11:00"));
    digraph::GraphRun run(DiPlatform::Solaris, &request_);
    ASSERT_TRUE(run.Begin({}));
    EXPECT_EQ(run.intervals(), 62);
    EXPECT_EQ(run.Chart("CPU")->npoints, 63);
    EXPECT_FALSE(run.Accept(run.SlotOf(At(10, 0, 30))));   // slot 0
    EXPECT_TRUE(run.Accept(run.SlotOf(At(10, 1))));
    EXPECT_EQ(run.slot(), 1);
    EXPECT_FALSE(run.Accept(run.SlotOf(At(10, 1, 40))));   // the same minute again
    EXPECT_TRUE(run.Accept(run.SlotOf(At(11, 0))));
    EXPECT_TRUE(run.Accept(run.SlotOf(At(11, 1))));        // the last slot
    EXPECT_FALSE(run.Accept(run.SlotOf(At(11, 2))));       // past the period's slots
    zkdsolCloseDataContext(run.Context());
}

TEST(FileSystemUtilisation, IsTheUsedShareOfWhatUsersCanUse) {
    struct Case {
        std::int64_t total, free, available;
        double percent;
    };
    const Case cases[] = {
        {1000, 400, 300, 100 - 100.0 * 300 / 900}, {1000, 1000, 1000, 0}, {0, 0, 0, 0}, {1000, 0, -5, 100},
    };
    for (const Case &c : cases) {
        ZkdCtxFileSys fs{};
        fs.totalBlocks = c.total;
        fs.freeBlocks = c.free;
        fs.availableBlocks = c.available;
        EXPECT_NEAR(digraph::DiFileSystemUtilisation(fs), c.percent, 1e-9) << c.total << " " << c.free;
    }
}

TEST_F(SolarisSeriesTest, RequestsWithoutDataGiveNoSet) {
    vtest::TempDir dir;
    const std::string path = WriteSeries(dir);
    // No period end: refused, never read as 1970.
    EXPECT_EQ(Build(path, "01-Dec-2026:10:00", nullptr), nullptr);
    EXPECT_NE(err_.find("no data for the requested period"), std::string::npos) << err_;
    // A period the file does not cover, and a file that is not there.
    EXPECT_EQ(Build(path, "02-Dec-2026:10:00", "02-Dec-2026:11:00"), nullptr);
    EXPECT_NE(err_.find("no data for the requested period"), std::string::npos) << err_;
    EXPECT_EQ(Build(dir.file("wqhsx_none_2026Dec01.zkd-1"), "01-Dec-2026:10:00", "01-Dec-2026:11:00"), nullptr);
}

TEST_F(SolarisSeriesTest, TheShippedSampleFillsTheMainGraphs) {
    auto set = Build(std::string(VANTREL_SOURCE_DIR) + "/data/sample/wqhsx_saturn_2026Dec01.zkd-1",
                     "01-Dec-2026:08:00", "01-Dec-2026:12:00");
    ASSERT_NE(set, nullptr) << err_;
    GraphTree &t = *set->tree;
    auto filled = [&](const GraphDescriptor *d) {
        int n = 0;
        for (int k = 0; k < d->chart_data->nsets; ++k)
            for (int p = 0; p < d->chart_data->npoints; ++p) n += d->chart_data->Set(k)[p] > 0;
        return n;
    };
    EXPECT_GT(filled(t.Item("CPU")), 200);
    EXPECT_GT(filled(t.Item("CPUMD")), 200);
    EXPECT_GT(filled(t.Item("DIO")), 200);
    EXPECT_EQ(t.Item("CPUPP")->chart_data->nsets, 4);
    ASSERT_FALSE(t.disks[0].code.empty());
    EXPECT_GT(filled(t.disks[0].submenu[0].descriptor), 200);
}

}  // namespace
