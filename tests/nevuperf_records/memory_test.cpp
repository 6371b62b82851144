// Memory, paging and I/O split records of every platform.
#include <cctype>

#include <gtest/gtest.h>

#include "records_fixture.h"

using perftest::Capture;
using perftest::DataContext;
using perftest::Line;
using perftest::Summary;

namespace {

// Runs each platform's memory and disk savers on hand-made interval data, then compares the text
// writeMemoryRecord prints with lines worked out by hand. A table row goes the whole way: its fill
// function loads a fresh data context, SaveSlot moves that into slot 1 of a summary context, the
// writer prints the slot, and the system figures in the same slot are checked. The separate tests
// below cover what the rows leave out: older AIX releases, figures already present in the slot, an
// interval without a metric record, and calls the writer must refuse.
struct MemoryCase {
    const char *label;
    int platform;
    std::function<void(DataContext &)> fill;
    std::string expected;   // what writeMemoryRecord prints for slot 1
    float mem_util;         // the slot's memory in use afterwards
    // Where the value comes from depends on the platform: Tru64 and AIX take faultRate as it
    // stands (90 and 77), Solaris and HP-UX add up the single kinds of fault (1 + 2 + ... + 8 =
    // 36, and 4 + 5 + 6 = 15), and Linux gives its paging rate (3 + 4 = 7).
    float fault_rate;
    // Pages in plus pages out, without the swap rates: on HP-UX 4 + 5 = 9, although 1 + 2 swaps
    // are set as well.
    float fault_io_rate;
    float io_rate;
};

// Saves the interval into slot 1 with the platform's memory and disk savers.
void SaveSlot(PerfSummaryContext &c, DataContext &data, int s) {
    // Both savers are needed for a full slot: the I/O split record sets the paging rates against
    // the disk rate, and io_rate comes from the disks. There is no default branch, so a platform
    // not listed saves nothing and its row would fail on the expected text.
    switch (c.platform) {
    case PERF_TRU64:
        saveMemoryRecord_tru(nullptr, &data.d, &c, s);
        saveDiskRecord_tru(nullptr, &data.d, &c, s);
        break;
    case PERF_SOLARIS:
        saveMemoryRecord_sun(nullptr, &data.d, &c, s);
        saveDiskRecord_sun(nullptr, &data.d, &c, s);
        break;
    case PERF_HPUX:
        saveMemoryRecord_hpux(nullptr, &data.d, &c, s);
        saveDiskRecord_hpux(nullptr, &data.d, &c, s);
        break;
    case PERF_AIX:
        saveMemoryRecord_aix(nullptr, &data.d, &c, s);
        saveDiskRecord_aix(nullptr, &data.d, &c, s);
        break;
    case PERF_LINUX:
        saveMemoryRecord_linux(nullptr, &data.d, &c, s);
        saveDiskRecord_linux(nullptr, &data.d, &c, s);
        break;
    case PERF_ESX:
        saveMemoryRecord_esx(nullptr, &data.d, &c, s);
        saveDiskRecord_esx(nullptr, &data.d, &c, s);
        break;
    }
}

// The last three-value record of the rows before ESX (codes 1000 to 1006) splits the disk I/O:
// swapping, swapping plus paging, and the disk rate less that sum. HP-UX gives 1 + 2 = 3, then 3 +
// 4 + 5 = 12, then 20 - 12 = 8. Tru64 and AIX set no swap rates here, so theirs begins with 0.
const MemoryCase kMemoryCases[] = {
    {"tru64", PERF_TRU64,
     [](DataContext &x) {
         x.config(1000);
         ZkdCtxMet &m = x.metric();
         // The first value of record 450 is what the other parts leave of the memory: 1000 - 100 -
         // 50 - 20 - 200 = 630. Memory in use counts all but the free part, (1000 - 200) / 1000 =
         // 80 percent.
         m.cachePages = 100;       // m325
         m.hpuxMetric303 = 50;     // m311
         m.tru64Metric312 = 20;    // m312
         m.freeMemory = 200;       // m310
         // Record 500 begins with the faults that no other value explains: 90 - 30 - 10 = 50.
         m.faultRate = 90;         // m318
         m.cowFaultRate = 30;      // m319
         m.zfodRate = 10;          // m314
         m.pageInRate = 5;         // m334
         m.pageOutRate = 7;        // m333
         x.disk("dsk0").ioRate = 40;
     },
     Line(450, "%0.3f", {630, 0, 100, 20, 50, 200}) + Line(500, "%0.3f", {50, 0, 10, 0, 30, 0}) +
         Line(1000, "%0.3f", {0, 12, 28}),
     80, 90, 12, 40},
    {"solaris", PERF_SOLARIS,
     [](DataContext &x) {
         x.config(1000);
         ZkdCtxMet &m = x.metric();
         m.freeMemory = 250;   // m341
         m.majorFaultRate = 1;
         m.cowFaultRate = 2;
         m.protFaultRate = 3;
         m.softLockRate = 4;
         m.kernelAsFaultRate = 5;
         m.zfodRate = 6;
         m.hatFaultRate = 7;
         m.asFaultRate = 8;
         m.swapInRate = 1;   // m339
         m.swapOutRate = 1;  // m340
         m.pageInRate = 2;   // m327
         m.pageOutRate = 2;  // m328
         ZkdCtxDsk &d = x.disk("sd0");
         d.readRate = 3;
         d.writeRate = 7;
         d.ioRate = 10;
     },
     Line(452, "%0.3f", {250, 750}) + Line(502, "%0.3f", {1, 2, 3, 4, 5, 6, 7, 8}) + Line(1002, "%0.3f", {2, 6, 4}),
     75, 36, 4, 10},
    {"hpux", PERF_HPUX,
     [](DataContext &x) {
         x.config(1000);
         ZkdCtxMet &m = x.metric();
         m.freeMemory = 100;      // m301
         // The third value of record 453 is the remainder, 1000 - 100 - 300 = 600.
         m.hpuxMetric303 = 300;   // m303
         m.majorFaultRate = 4;    // m326
         m.cowFaultRate = 5;      // m327
         m.zfodRate = 6;          // m313
         m.swapInRate = 1;        // m310
         m.swapOutRate = 2;       // m311
         m.pageInRate = 4;        // m306
         m.pageOutRate = 5;       // m307
         m.faultRate = 99;        // not taken on HP-UX
         ZkdCtxDsk &d = x.disk("c0t0d0");
         d.ioRate = 20;
         d.bytesRate = 2048;
     },
     Line(453, "%0.3f", {100, 300, 600}) + Line(503, "%0.3f", {4, 5, 6}) + Line(1003, "%0.3f", {3, 12, 8}), 90, 15,
     9, 20},
    {"aix 5.3", PERF_AIX,
     [](DataContext &x) {
         x.config(1000);
         ZkdCtxMet &m = x.metric();
         m.freeMemory = 100;      // m301
         m.processMemory = 200;   // m302
         m.fileMemory = 300;      // m303
         m.zfodRate = 1;          // m307
         m.execFillRate = 2;      // m308
         m.otherFaultRate = 3;    // m309
         m.pageInRate = 4;        // m304
         m.pageOutRate = 6;       // m305
         m.faultRate = 77;        // m306
         // The vmm fields feed the additional records 520 to 528, which have two decimals where
         // the others have three. Mostly different numbers are used, so that a value printed in
         // the wrong place shows up.
         m.vmmSizeMb4 = 10;
         m.vmmSizeMb5 = 3;
         m.vmmSizeMb6 = 8;
         m.vmmSizeMb19 = 19;
         m.vmmSizeMb7 = 7;
         m.vmmSizeMb8 = 8;
         m.vmmRate12 = 12;
         m.vmmRate13 = 13;
         m.vmmRate14 = 14;
         m.vmmRate15 = 15;
         m.vmmSizeMb21 = 2;
         m.vmmSizeMb22 = 3;
         m.vmmSizeMb20 = 4;   // 4 - 2 - 3 is negative: 0
         m.vmmRate11 = 11;
         m.vmmRate18 = 18;
         m.vmmRate17 = 17;
         m.vmmRate16 = 16;
         x.disk("hdisk0").ioRate = 30;
     },
     Line(454, "%0.3f", {100, 200, 300}) + Line(504, "%0.3f", {1, 2, 3}) + Line(520, "%0.2f", {10, 3, 5}) +
         Line(521, "%0.2f", {19, 7, 8, 10}) + Line(522, "%0.2f", {12, 13}) + Line(523, "%0.2f", {14, 15}) +
         Line(524, "%0.2f", {2, 3, 0}) + Line(525, "%0.2f", {11}) + Line(526, "%0.2f", {18}) +
         Line(527, "%0.2f", {17}) + Line(528, "%0.2f", {16}) + Line(1004, "%0.3f", {0, 10, 20}),
     90, 77, 10, 30},
    {"linux", PERF_LINUX,
     [](DataContext &x) {
         x.config(1000);
         ZkdCtxMet &m = x.metric();
         // Linux amounts are divided by 1000, not 1024, to give MB: 100000 prints as 100. The
         // first value of record 456 is the rest, 1000 - 100 - 10 - 20 - 30 = 840.
         m.freeMemory = 100000;    // m302, KB
         m.sharedMemory = 10000;   // m303
         m.bufferMemory = 20000;   // m304
         m.cachedMemory = 30000;   // m305
         m.pageInRate = 3;         // m308
         m.pageOutRate = 4;        // m309
         m.swapInRate = 1;         // m310
         m.swapOutRate = 1;        // m311
         ZkdCtxDsk &d = x.disk("sda");
         // No ioRate is set for this disk, so the expected total of 10 has to come from reads plus
         // writes, 5 + 5.
         d.readRate = 5;
         d.writeRate = 5;
         x.disk("sda1").ioRate = 1000;   // a partition: not a disk of its own
     },
     Line(456, "%0.3f", {840, 100, 10, 20, 30}) + Line(506, "%0.3f", {7}) + Line(1006, "%0.3f", {2, 9, 1}), 90, 7, 7,
     10},
    {"linux short of memory", PERF_LINUX,
     [](DataContext &x) {
         // Free and cached memory together exceed the total: 100 - 60 - 50 would be -10, and the
         // first value is held at 0. Memory in use still comes from the free part alone, 40
         // percent.
         x.config(100);
         ZkdCtxMet &m = x.metric();
         m.freeMemory = 60000;
         m.cachedMemory = 50000;
     },
     Line(456, "%0.3f", {0, 60, 0, 0, 50}) + Line(506, "%0.3f", {0}) + Line(1006, "%0.3f", {0, 0, 0}), 40, 0, 0, 0},
    {"esx 910 host", PERF_ESX,
     [](DataContext &x) {
         ZkdCtxVMwareHost &h = x.host();
         h.hostLayoutVersion = 910;
         // Host amounts are divided by 1024. The fifth value is 8 - 2 - 1 = 5, and the sixth is
         // what remains of 16 after the five before it: 16 - (4 + 0 + 2 + 1 + 5) = 4. That makes
         // 12 of 16 in use, 75 percent.
         h.hostValue25 = 4096;
         h.hostValue29 = 2048;
         h.hostValue23 = 1024;
         h.hostValue19 = 8192;
         h.hostValue35 = 16384;
         x.metric().esxMetric4 = 999;   // the host record comes first
     },
     Line(457, "%0.3f", {4, 0, 2, 1, 5, 4}), 75, 0, 0, 0},
    {"esx 910 host with its own figure", PERF_ESX,
     [](DataContext &x) {
         ZkdCtxVMwareHost &h = x.host();
         h.hostLayoutVersion = 910;
         h.hostValue18 = 3300;   // x 0.01
         h.hostValue19 = 1024;
         h.hostValue35 = 512;    // less than what is counted: sixth value 0
     },
     Line(457, "%0.3f", {0, 0, 0, 0, 1, 0}), 33, 0, 0, 0},
    {"esx metric", PERF_ESX,
     [](DataContext &x) {
         ZkdCtxMet &m = x.metric();
         // Without a host record the metric record supplies the values, again divided by 1024.
         // This 8192 is not printed itself; it is the total for memory in use, 6 of 8 = 75
         // percent.
         m.esxMetric1 = 8192;
         m.esxMetric4 = 2048;
         m.esxMetric3 = 1024;
         m.esxMetric2 = 3072;
         m.esxMetric6 = 4096;
         m.esxMetric5 = 5120;
         m.esxMetric7 = 6144;
     },
     Line(457, "%0.3f", {2, 1, 3, 4, 5, 6}), 75, 0, 0, 0},
};

// GoogleTest registers the table's tests under Platforms/MemoryRecords, so the plain TESTs below
// can share the suite name without using this fixture. A filter of MemoryRecords.* therefore
// leaves the table rows out.
class MemoryRecords : public ::testing::TestWithParam<MemoryCase> {};

TEST_P(MemoryRecords, SaveAndWriteTheSlot) {
    const MemoryCase &tc = GetParam();
    Summary sum(tc.platform);
    DataContext data;
    tc.fill(data);
    SaveSlot(sum.c, data, 1);
    // The inner check covers the writer's return value, 1 for a slot written; the outer one
    // compares the whole text, so an extra or missing line fails too.
    EXPECT_EQ(Capture([&](FILE *f) { EXPECT_EQ(writeMemoryRecord(f, &sum.c, 1), 1); }), tc.expected);
    const PerfSysSlot &sys = sum.c.sys_slots[1];
    EXPECT_NEAR(sys.mem_util, tc.mem_util, 1e-3);
    EXPECT_FLOAT_EQ(sys.fault_rate, tc.fault_rate);
    EXPECT_FLOAT_EQ(sys.fault_io_rate, tc.fault_io_rate);
    EXPECT_FLOAT_EQ(sys.io_rate, tc.io_rate);
    // Other slots stay as they were.
    EXPECT_EQ(sum.c.sys_slots[0].cpu_busy, PERF_NO_SAMPLE);
    EXPECT_EQ(sum.c.sys_slots[0].mem_util, 0.0f);
}

// Test names may hold only letters, digits and underscores, so "aix 5.3" becomes aix_5_3. Labels
// must still differ after this replacement, since GoogleTest refuses duplicate names.
INSTANTIATE_TEST_SUITE_P(Platforms, MemoryRecords, ::testing::ValuesIn(kMemoryCases),
                         [](const auto &info) {
                             std::string name = info.param.label;
                             for (char &ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return name;
                         });

TEST(MemoryRecords, OlderAixReleasesWriteNoMemoryDetail) {
    for (const char *release : {"4.3", "5.0", "5.1", "5.2", "5.1 ML04"}) {
        Summary sum(PERF_AIX);
        sum.c.os_release = release;
        DataContext data;
        data.config(1000);
        // In the table's AIX row, which sets no release, a value like this brings out records 520
        // to 528. With these releases it must leave no trace, also when the release carries a
        // suffix as in "5.1 ML04", while the three basic records are still printed with zeros.
        data.metric().vmmSizeMb4 = 10;
        saveMemoryRecord_aix(nullptr, &data.d, &sum.c, 0);
        const std::string out = Capture([&](FILE *f) { writeMemoryRecord(f, &sum.c, 0); });
        EXPECT_EQ(out, Line(454, "%0.3f", {0, 0, 0}) + Line(504, "%0.3f", {0, 0, 0}) + Line(1004, "%0.3f", {0, 0, 0}))
            << release;
    }
}

TEST(MemoryRecords, SolarisAndLinuxKeepTheSystemFigures) {
    for (int platform : {PERF_SOLARIS, PERF_LINUX}) {
        Summary sum(platform);
        // Figures already in the slot win over those the memory record would give. Overwriting
        // would show: memory in use would come out near 99 percent, and the fault rate as 9 on
        // Solaris or 3 on Linux.
        sum.c.sys_slots[0].mem_util = 42;
        sum.c.sys_slots[0].fault_rate = 5;
        DataContext data;
        data.config(1000);
        data.metric().freeMemory = 10;
        data.metric().pageInRate = 3;
        data.metric().majorFaultRate = 9;
        if (platform == PERF_SOLARIS) saveMemoryRecord_sun(nullptr, &data.d, &sum.c, 0);
        else saveMemoryRecord_linux(nullptr, &data.d, &sum.c, 0);
        EXPECT_EQ(sum.c.sys_slots[0].mem_util, 42.0f);
        EXPECT_EQ(sum.c.sys_slots[0].fault_rate, 5.0f);
    }
}

TEST(MemoryRecords, NoMetricRecordChangesNothing) {
    using Saver = int (*)(FILE *, ZkdDataContext *, PerfSummaryContext *, int);
    const std::pair<int, Saver> savers[] = {
        {PERF_TRU64, saveMemoryRecord_tru}, {PERF_SOLARIS, saveMemoryRecord_sun}, {PERF_HPUX, saveMemoryRecord_hpux},
        {PERF_AIX, saveMemoryRecord_aix},   {PERF_LINUX, saveMemoryRecord_linux}, {PERF_ESX, saveMemoryRecord_esx},
    };
    for (const auto &[platform, save] : savers) {
        Summary sum(platform);
        DataContext data;
        // The memory size is known but the metric record is absent. A saver that went on with zero
        // free memory would report 100 percent in use, which the check for 0 below would catch.
        data.config(1000);
        EXPECT_EQ(save(nullptr, &data.d, &sum.c, 0), 0) << platform;
        EXPECT_EQ(sum.c.sys_slots[0].mem_util, 0.0f);
    }
}

TEST(MemoryRecords, WriterOfAnotherPlatformsRunWritesNothing) {
    // Platform 0 belongs to none of the record families, so the writer returns 0 and prints
    // nothing.
    Summary sum(0);
    EXPECT_EQ(Capture([&](FILE *f) { EXPECT_EQ(writeMemoryRecord(f, &sum.c, 0), 0); }), "");
    // The summary has three slots by default, 0 to 2, so slot 3 is just past the end and must be
    // refused.
    Summary linux(PERF_LINUX);
    EXPECT_EQ(Capture([&](FILE *f) { EXPECT_EQ(writeMemoryRecord(f, &linux.c, 3), 0); }), "");
}

}  // namespace
