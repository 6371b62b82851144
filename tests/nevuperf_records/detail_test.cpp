// Image and disk details of every platform.
#include <gtest/gtest.h>

#include <tuple>

#include "records_fixture.h"

using perftest::Capture;
using perftest::DataContext;
using perftest::Summary;

namespace {

// ---- Image details -------------------------------------------------------------------

// Two processes of the image "ora" in slot 1: CPU 3 and 5 seconds of the 20
// that all processes used while the system was 50 % busy, so the image
// shows 20 %.
void TwoOracleProcesses(PerfSummaryContext &c, DataContext &data) {
    // The share is the system's busy figure times the image's part of the process CPU: 50 x (3 +
    // 5) / 20 = 20.
    c.sys_slots[1].cpu_busy = 50;
    c.proc_cpu_total[1] = 20;
    // This reference is used again after the second process has been added, so the builder has to
    // hand out references that stay valid while its list grows.
    ZkdCtxProc &a = data.process("ora_pmon");
    a.pid = 10;
    a.parentPid = 1;
    a.uid = 100;
    a.blockReadRate = 1;
    a.blockWriteRate = 2;
    a.minorFaultRate = 3;
    a.majorFaultRate = 4;
    a.residentSizeKB = 1000;
    a.virtualSizeKB = 2000;
    // The mean priority is (10 + 21) / 2 = 15.5, shown as 16. The Tru64 record shows 59 for the
    // same two processes, so its scale is another one.
    a.priority = 10;
    // The sums are 300 for data and 100 for text. AIX shows 400, these two together, where HP-UX
    // shows the resident size of 1500.
    a.dataResidentSize = 100;
    a.stackResidentSize = 10;
    a.textResidentSize = 50;
    a.ioCharRate = 7;
    ZkdCtxProc &b = data.process("ora_smon");
    b.pid = 11;
    b.parentPid = 1;
    b.uid = 100;
    b.blockReadRate = 1;
    b.blockWriteRate = 2;
    b.minorFaultRate = 3;
    b.majorFaultRate = 4;
    b.residentSizeKB = 500;
    b.virtualSizeKB = 1000;
    b.priority = 21;
    b.dataResidentSize = 200;
    b.stackResidentSize = 20;
    b.textResidentSize = 50;
    b.ioCharRate = 3;
    // The last argument is the CPU time of the process. The order of the two calls matters: sums
    // do not depend on it, but the command and process number shown are those of the process saved
    // last, ora_smon and 11.
    EXPECT_EQ(saveImageDetail(&c, &a, "ora", 1, 3), 1);
    EXPECT_EQ(saveImageDetail(&c, &b, "ora", 1, 5), 1);
}

struct ImageCase {
    int platform;
    // The complete line for slot 1. Code, choice of fields, their order and the number of decimals
    // differ by platform, so the text is compared as a whole.
    const char *expected;
};

class ImageDetail : public ::testing::TestWithParam<ImageCase> {};

TEST_P(ImageDetail, SumsOfTheSlotByImage) {
    Summary sum(GetParam().platform);
    DataContext data;
    TwoOracleProcesses(sum.c, data);
    EXPECT_EQ(Capture([&](FILE *f) { EXPECT_EQ(writeImageDetail(f, &sum.c, 1, "ora"), 1); }), GetParam().expected);
    // Another slot of the same image holds nothing.
    const std::string other = Capture([&](FILE *f) { writeImageDetail(f, &sum.c, 2, "ora"); });
    // A zero figure is searched for instead of a full line, because the layouts differ by
    // platform.
    EXPECT_NE(other.find("~0.000~"), std::string::npos);
}

// Last process's command and numbers; CPU 20 %; block input 2, output 4,
// faults 6 and 8, resident 1500, virtual 3000, priorities 31 over 2
// processes, data 300, stack 30, text 100, Solaris field 418 10.
const ImageCase kImageCases[] = {
    {PERF_TRU64, "4000~ora~ora_smon~~11~1~20.000~2.000~4.000~6.000~8.000~1500.000~3000.000~59~2\n"},
    {PERF_SOLARIS, "4002~ora~ora_smon~~11~1~20.000~10.000~2.000~4.000~6.000~8.000~0.000~1500.0~16~3000.0~2\n"},
    {PERF_HPUX,
     "4003~ora~ora_smon~~11~1~20.000~2.000~4.000~6.000~8.000~0.000~1500.000~300.000~30.000~100.000~16~2\n"},
    {PERF_AIX, "4004~ora~ora_smon~~11~1~20.000~2.000~4.000~6.000~8.000~0.000~400.000~0.000~30.000~100.000~16~2\n"},
    {PERF_LINUX, "4006~ora~ora_smon~~11~1~20.000~6.000~8.000~1500.000~3000.000~16~2\n"},
};

INSTANTIATE_TEST_SUITE_P(Platforms, ImageDetail, ::testing::ValuesIn(kImageCases),
                         [](const auto &info) { return std::to_string(info.param.platform); });

TEST(ImageDetail, MissingImageIsWrittenEmpty) {
    Summary sum(PERF_LINUX);
    // An unknown image still gets a line and a return value of 1. With a process count of 0 the
    // mean priority has no divisor and is shown as 0.
    EXPECT_EQ(Capture([&](FILE *f) { EXPECT_EQ(writeImageDetail(f, &sum.c, 0, "gone"), 1); }),
              "4006~gone~~~0~0~0.000~0.000~0.000~0.000~0.000~0~0\n");
    EXPECT_TRUE(sum.c.image_detail_tree.empty());   // the lookup creates nothing
}

TEST(ImageDetail, NoProcessCpuGivesNoShare) {
    Summary sum(PERF_LINUX);
    DataContext data;
    TwoOracleProcesses(sum.c, data);
    // The total is cleared after both processes were saved and the share still drops to 0, so the
    // share is worked out when the record is written, not when it is saved. The sums that do not
    // depend on the total stay as they were.
    sum.c.proc_cpu_total[1] = 0;
    EXPECT_EQ(Capture([&](FILE *f) { writeImageDetail(f, &sum.c, 1, "ora"); }),
              "4006~ora~ora_smon~~11~1~0.000~6.000~8.000~1500.000~3000.000~16~2\n");
}

// ---- Disk details --------------------------------------------------------------------

using DiskSaver = int (*)(FILE *, ZkdDataContext *, PerfSummaryContext *, int);

struct DiskCase {
    // Becomes the test's name. The platform number would not do here, since ESX has two cases.
    const char *label;
    int platform;
    DiskSaver save;
    std::function<void(DataContext &)> fill;
    // Used for the lookup after saving and as the entry in the system's disk list, so it must be
    // the name the saver files the disk under.
    const char *name;       // the disk's name in the tree
    const char *expected;   // its detail record
};

const DiskCase kDiskCases[] = {
    {"tru64", PERF_TRU64, saveDiskRecord_tru,
     [](DataContext &x) {
         // Bytes are shown as KB, 1024 / 1024 = 1, and the busy fraction as a percentage, 0.1 x
         // 100 = 10. The other figures pass through unchanged.
         ZkdCtxDsk &d = x.disk("dsk1");
         d.ioRate = 8;
         d.serviceTime = 12;
         d.responseTime = 30;
         d.queueLength = 0.2f;
         d.bytesRate = 1024;
         d.busyFraction = 0.1f;
     },
     "dsk1", "5100~dsk1~8.000~12.000~0.200~1.000~10.000~30.000\n"},
    {"solaris", PERF_SOLARIS, saveDiskRecord_sun,
     [](DataContext &x) {
         // No service time is given, so the last figure is derived from the busy time and the
         // transfers: 0.4 x 1000 / 10 = 40 ms.
         ZkdCtxDsk &d = x.disk("sd0");
         d.readRate = 3;
         d.writeRate = 7;
         d.ioRate = 10;
         d.readBytesRate = 2048;
         d.writeBytesRate = 1024;
         d.busyFraction = 0.4f;
         d.queueLength = 1.5f;
     },
     "sd0", "5102~sd0~10.000~3.000~7.000~2.000~1.000~3.000~40.000~1.500~40.000\n"},
    {"hpux", PERF_HPUX, saveDiskRecord_hpux,
     [](DataContext &x) {
         ZkdCtxDsk &d = x.disk("c0t0d0");
         d.ioRate = 20;
         d.readRate = 3;   // not shown on HP-UX
         d.bytesRate = 4096;
         d.busyFraction = 0.5f;
         d.queueLength = 1;
         d.serviceTime = 25;
         d.responseTime = 20;
     },
     "c0t0d0", "5103~c0t0d0~20.000~0.000~1.000~4.000~50.000~25.000\n"},
    {"aix", PERF_AIX, saveDiskRecord_aix,
     [](DataContext &x) {
         // The total rate is not set and comes from the parts, 4 + 1 = 5; likewise (4096 + 1024) /
         // 1024 = 5 KB. The last figure is the wait time given, 80, not one derived from the busy
         // fraction, which would be 0.25 x 1000 / 5 = 50.
         ZkdCtxDsk &d = x.disk("hdisk0");
         d.readRate = 4;
         d.writeRate = 1;
         d.readBytesRate = 4096;
         d.writeBytesRate = 1024;
         d.busyFraction = 0.25f;
         d.waitTime = 80;
         d.queueLength = 2;
     },
     "hdisk0", "5104~hdisk0~5.000~4.000~1.000~5.000~25.000~2.000~80.000\n"},
    {"linux", PERF_LINUX, saveDiskRecord_linux,
     [](DataContext &x) {
         // The byte rates are rounded up, 3000 to 3072 and 1000 to 1024, and stay in bytes, while
         // their total is in KB: 4096 / 1024 = 4. The limit of 100 holds for the utilisation
         // alone: the last figure uses the full fraction, 1.2 x 1000 / 10 = 120, and not the wait
         // time of 15.
         ZkdCtxDsk &d = x.disk("sda");
         d.readRate = 6;
         d.writeRate = 4;
         d.ioRate = 10;
         d.readBytesRate = 3000;
         d.writeBytesRate = 1000;
         d.busyFraction = 1.2f;   // utilisation stops at 100
         d.waitTime = 15;
         d.queueLength = 3;
     },
     "sda", "5106~sda~10.000~6.000~4.000~3072.000~1024.000~4.000~100.000~3.000~120.000\n"},
    {"esx 910", PERF_ESX, saveDiskRecord_esx,
     [](DataContext &x) {
         ZkdCtxDsk &d = x.disk("");
         d.readRate = 6;
         d.writeRate = 4;
         d.readBytesRate = 3000;
         d.writeBytesRate = 1000;
         // With this layout the queue length and response time are shown. The busy fraction of 0.9
         // is not: its place holds 0.
         d.layoutVersion = 910;
         d.responseTime = 7;
         d.queueLength = 0.5f;
         d.busyFraction = 0.9f;
     },
     "disk0", "5106~disk0~10.000~6.000~4.000~3072.000~1024.000~4.000~0.000~0.500~7.000\n"},
    {"esx 730", PERF_ESX, saveDiskRecord_esx,
     [](DataContext &x) {
         ZkdCtxDsk &d = x.disk("vmhba0");
         d.readRate = 1;
         // The same two figures are set as in the case before, but for this older layout both are
         // shown as 0.
         d.layoutVersion = 730;
         d.responseTime = 7;
         d.queueLength = 0.5f;
     },
     "vmhba0", "5106~vmhba0~1.000~1.000~0.000~0.000~0.000~0.000~0.000~0.000~0.000\n"},
};

class DiskDetail : public ::testing::TestWithParam<DiskCase> {};

TEST_P(DiskDetail, SavedAndWritten) {
    const DiskCase &tc = GetParam();
    Summary sum(tc.platform);
    // The disk is listed as inactive before the save, so that the check of the flag below can tell
    // that the saver set it.
    sum.c.system_disks.push_back({tc.name, 0});
    DataContext data;
    tc.fill(data);
    EXPECT_EQ(tc.save(nullptr, &data.d, &sum.c, 1), 1);
    auto it = sum.c.disk_tree.find(tc.name);
    ASSERT_NE(it, sum.c.disk_tree.end());
    EXPECT_EQ(Capture([&](FILE *f) { EXPECT_EQ(writeDiskDetail(f, &sum.c, 1, tc.name, it->second.get()), 1); }),
              tc.expected);
    EXPECT_EQ(sum.c.system_disks[0].active, 1);
    // With one disk, and no system rate set beforehand, the slot's rate must equal that disk's
    // rate, on Linux too.
    EXPECT_FLOAT_EQ(sum.c.sys_slots[1].io_rate, it->second->at(PERF_DSK_IO_RATE)[1]);
}

INSTANTIATE_TEST_SUITE_P(Platforms, DiskDetail, ::testing::ValuesIn(kDiskCases), [](const auto &info) {
    std::string name = info.param.label;
    // gtest accepts only letters, digits and underscores in these names, and the ESX labels
    // contain a space.
    for (char &ch : name)
        if (ch == ' ') ch = '_';
    return name;
});

TEST(DiskDetail, LinuxPartitionsAreNotDisks) {
    struct Case {
        const char *name;
        bool kept;
    };
    // A digit at the end does not decide it: sda1 and hdb3 are dropped, but dm-0, nvme0n1 and
    // cciss/c0d0 are whole disks and stay. For cciss the partition is marked by p1. The floppy fd0
    // is dropped as well.
    const Case cases[] = {
        {"sda", true},         {"sda1", false},      {"hdb3", false}, {"fd0", false},      {"cciss/c0d0p1", false},
        {"cciss/c0d0", true},  {"dm-0", true},       {"nvme0n1", true}, {"sdb", true},
    };
    Summary sum(PERF_LINUX);
    DataContext data;
    // With a rate of 1 for each name, the slot's rate counts the names kept: five of the nine,
    // hence the 5 below.
    for (const Case &tc : cases) data.disk(tc.name).ioRate = 1;
    saveDiskRecord_linux(nullptr, &data.d, &sum.c, 0);
    for (const Case &tc : cases) EXPECT_EQ(sum.c.disk_tree.count(tc.name), tc.kept ? 1u : 0u) << tc.name;
    EXPECT_FLOAT_EQ(sum.c.sys_slots[0].io_rate, 5);
}

TEST(DiskDetail, LinuxKeepsTheSystemIoRateOthersTakeTheDisks) {
    // On Linux a system rate that is already there stays at 99. Solaris overwrites it with the sum
    // of its disks, 4.
    const std::tuple<int, DiskSaver, float> cases[] = {{PERF_LINUX, saveDiskRecord_linux, 99.0f},
                                                       {PERF_SOLARIS, saveDiskRecord_sun, 4.0f}};
    for (const auto &[platform, save, expected] : cases) {
        Summary sum(platform);
        sum.c.sys_slots[0].io_rate = 99;
        DataContext data;
        data.disk("sdb").ioRate = 4;
        save(nullptr, &data.d, &sum.c, 0);
        EXPECT_FLOAT_EQ(sum.c.sys_slots[0].io_rate, expected);
    }
}

TEST(DiskDetail, DiskMetTwiceInOneIntervalCountsOnce) {
    Summary sum(PERF_SOLARIS);
    DataContext data;
    data.disk("sd0").ioRate = 15;   // the earlier dump
    data.disk("sd1").ioRate = 2;
    data.disk("sd0").ioRate = 10;   // the newer dump, first in the list
    EXPECT_EQ(saveDiskRecord_sun(nullptr, &data.d, &sum.c, 0), 1);
    // The first sd0 in the list counts and the later one is skipped: 10 + 2 = 12. Adding both
    // would give 27, and taking the older one 17.
    EXPECT_FLOAT_EQ(sum.c.sys_slots[0].io_rate, 12);
    EXPECT_FLOAT_EQ(sum.c.disk_tree.at("sd0")->at(PERF_DSK_IO_RATE)[0], 10);
}

TEST(DiskDetail, NoDiskRecords) {
    Summary sum(PERF_AIX);
    DataContext data;
    // Without records the saver returns 0 and must leave the tree empty.
    EXPECT_EQ(saveDiskRecord_aix(nullptr, &data.d, &sum.c, 0), 0);
    EXPECT_TRUE(sum.c.disk_tree.empty());
    // A disk that is not in the tree is written with zeros.
    EXPECT_EQ(Capture([&](FILE *f) { writeDiskDetail(f, &sum.c, 0, "hdisk9", nullptr); }),
              "5104~hdisk9~0.000~0.000~0.000~0.000~0.000~0.000~0.000\n");
}

}  // namespace
