// A collector file written by the record writer reads back to the same
// context in either byte order, the order being the one its prefix names.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "test_support.h"
#include "zkd_fixture.h"
#include "zkd_reader.h"
#include "zkd_samples.h"
#include "zkd_writer.h"

namespace {

// Dump stamps and the reader's window are both built from this local time, so they stay in step in
// any time zone. The day is the one in the file names, 2012Feb22.
std::time_t At(int hour, int minute, int second = 0) { return vtest::LocalTime(2012, 2, 22, hour, minute, second); }

// Writes a collector file as the Solaris collector does: version, headers,
// scales, configuration, then `dumps` dumps of every class.
void WriteCollectorFile(const std::string &path, int dumps) {
    // The path's name picks the byte order for the record writes that follow. The setting outlives
    // this call, so the order it replaces is kept and put back at the end. The function returns
    // void because ASSERT_* needs that.
    const ZkdByteOrder old = ZkdSetWriteByteOrderForPath(path.c_str());
    FILE *f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    struct Class {
        int type;
        const ClassFieldDef *table;
    };
    // Types 6 and 23 share one field table, as do 16 and 26; the dumps below write the same sample
    // under both types of each pair.
    const Class classes[] = {{5, ConfigClass_SUN},  {1, CPUClass_SUN},     {2, DiskClass_SUN},   {3, MetricClass_SUN},
                             {4, ProcessClass_SUN}, {6, MachineClass_SUN}, {7, IntervalClass_SUN}, {8, NetClass_SUN},
                             {12, FsStatClass_SUN}, {15, NICClass_UNIX},   {13, HBAClass_UNIX},  {16, SysStatClass},
                             {23, MachineClass_SUN}, {26, SysStatClass}};
    VersionSample_UNIX version{};
    std::strcpy(version.version, "P730");
    ASSERT_EQ(WriteDataRecord(99, &version, VersionClass_UNIX, 0, f, 0), 1);
    // A class's header record has 100 times its type and its scale record 10 times: the process
    // class, 4, gets 400 and 40.
    for (const Class &c : classes) ASSERT_EQ(WriteHeaderRecord(100 * c.type, c.table, 0, f), 1);
    for (const Class &c : classes) ASSERT_EQ(WriteScaleRecord(10 * c.type, c.table, 0, f), 1);
    ConfigSample_SUN cfg{};
    std::strcpy(cfg.version, "P730");
    std::strcpy(cfg.collectorName, "Tezo Ruzidoz for Solaris");
    cfg.memoryKB = 4194304;
    cfg.cpuCount = 2;
    std::strcpy(cfg.nodeName, "node");
    std::strcpy(cfg.osName, "SunOS");
    cfg.dumpRate = 60;
    ASSERT_EQ(WriteDataRecord(5, &cfg, ConfigClass_SUN, 0, f, 0), 1);
    for (int i = 0; i < dumps; ++i) {
        // Dumps are a minute apart, from 10:00:30, which matches the dumpRate of 60 and makes 60
        // the divisor of the rates.
        IntervalSample_SUN iv{static_cast<std::int32_t>(At(10, i, 30))};
        WriteDataRecord(7, &iv, IntervalClass_SUN, 0, f, 0);
        CpuSample_SUN cpu{};
        cpu.user = 600 + i;
        cpu.system = 300;
        // Too large for 32 bits, so the value needs its full width in both orders; over 60 seconds
        // it reads back as 50000000.
        cpu.idle = 3000000000LL;
        cpu.load1 = 125;
        WriteDataRecord(1, &cpu, CPUClass_SUN, 0, f, 0);
        for (int id = 0; id < 2; ++id) {
            MachineSample_SUN mac{};
            mac.cpuId = id;
            mac.user = 100 + id;
            mac.wait = 5;
            std::strcpy(mac.processorType, "sparcv9");
            WriteDataRecord(6, &mac, MachineClass_SUN, 0, f, 0);
            WriteDataRecord(23, &mac, MachineClass_SUN, 0, f, 0);
        }
        DiskSample_SUN disk{};
        std::strcpy(disk.name, "sd0");
        disk.bytesRead = 1 << 20;
        disk.reads = 60;
        disk.writes = 40;
        // 3.05 seconds busy in a 60-second interval give 0.0508333, and 3050 ms over the 100
        // transfers give 30.5 ms, which the expected "svc=30" matches as a prefix.
        disk.runTime = 3050000000LL;
        disk.runLenTime = 12000000000LL;
        WriteDataRecord(2, &disk, DiskClass_SUN, 0, f, 0);
        MetricSample_SUN met{};
        // A negative value shows that the sign survives either order.
        met.swapUsed = -5;
        met.counters[0] = 8192;
        met.counters[327 - 303] = 120;
        met.swapIn = 6;
        met.freeMemory = 70000;
        WriteDataRecord(3, &met, MetricClass_SUN, 0, f, 0);
        for (int p = 0; p < 2; ++p) {
            ProcessSample_SUN proc{};
            proc.pid = 100 + p;
            proc.ppid = 1;
            proc.userCpuNs = 2500000000ULL;
            proc.inBlocks = 60;
            proc.residentKB = 1024;
            proc.imageKB = 8192;
            std::snprintf(proc.command, sizeof proc.command, "worker-%d", p);
            std::strcpy(proc.user, "daemon");
            WriteDataRecord(4, &proc, ProcessClass_SUN, 0, f, 0);
        }
        NetSample_SUN net{};
        // Each field gets a value of its own, 1 to 120, so a word stored in the wrong place would
        // show. Field 802 reads back as 2, while 810 is a rate: 10 / 60 = 0.1666.
        for (int id = 801; id <= 920; ++id) net.words[ZkdNetSunWord(id)] = id - 800;
        WriteDataRecord(8, &net, NetClass_SUN, 0, f, 0);
        FsSample_SUN fs{};
        std::strcpy(fs.first, "/export");
        std::strcpy(fs.second, "/dev/md/dsk/d10");
        fs.values[0] = 1024;
        fs.values[1] = 500000;
        WriteDataRecord(12, &fs, FsStatClass_SUN, 0, f, 0);
        NICSample_UNIX nic{};
        std::strcpy(nic.name, "e1000g0");
        nic.values[1] = 60000;
        WriteDataRecord(15, &nic, NICClass_UNIX, 0, f, 0);
        HBASample_UNIX hba{};
        std::strcpy(hba.name, "fcp0");
        hba.values[0] = 600;
        WriteDataRecord(13, &hba, HBAClass_UNIX, 0, f, 0);
        SysStatSample ss{};
        ss.values[0] = 30;
        ss.values[1] = 120;
        ss.values[3] = 600;
        ss.values[7] = 57;
        WriteDataRecord(16, &ss, SysStatClass, 0, f, 0);
        WriteDataRecord(26, &ss, SysStatClass, 0, f, 0);
    }
    // Closing flushes the buffered records, which must be on disk before the reader opens the
    // path.
    std::fclose(f);
    ZkdSetWriteByteOrder(old);
}

// Renders each context as text at once, since the next read fills the same ctx. The answer that
// ended the loop goes to `last`, so the caller can tell a normal end from an error. The checks are
// EXPECT_* because ASSERT_* can't be used in a function that returns a value.
std::vector<std::string> ReadEveryInterval(const std::string &path, int *last) {
    zkdsolResetReader();
    std::vector<std::string> dumps;
    testing::internal::CaptureStdout();
    EXPECT_EQ(zkdsolGetFileDataAll(path.c_str(), 1, nullptr, nullptr), 1);
    ZkdDataContext ctx{};
    // The window from 9:00 to 12:00 takes in every dump the writer makes.
    ctx.intervalStart = At(9, 0);
    ctx.intervalEnd = At(12, 0);
    EXPECT_EQ(zkdsolOpenDataContext(&ctx), 1);
    while ((*last = zkdsolReadDataContext(&ctx)) == 1) dumps.push_back(vtest::ZkdDumpContext(ctx));
    zkdsolCloseDataContext(&ctx);
    testing::internal::GetCapturedStdout();
    return dumps;
}

TEST(ZkdByteOrder, BothOrdersReadBackToTheSameContext) {
    zkdResetAllDataCtx();
    vtest::TempDir little, big;
    // The two names differ in their prefix, wqhsx_ against wqhs_, and that alone makes the writer
    // use different orders.
    const std::string le = little.file("wqhsx_node_2012Feb22.zkd-1");
    const std::string be = big.file("wqhs_node_2012Feb22.zkd-1");
    WriteCollectorFile(le, 5);
    WriteCollectorFile(be, 5);
    const std::string leBytes = vtest::ReadFile(le), beBytes = vtest::ReadFile(be);
    ASSERT_EQ(leBytes.size(), beBytes.size());
    // Equal sizes with unequal bytes prove that the orders really differed; without this, two
    // files in the same order would pass the comparison below.
    EXPECT_NE(leBytes, beBytes);
    // The length 8 is given because the text holds zero bytes. 0x0d is the record's length, 13,
    // and 0x63 its type, 99.
    EXPECT_EQ(std::string(beBytes.data(), 8), std::string("\0\0\0\x0d\0\0\0\x63", 8));   // version record, big-endian

    int leLast = 0, beLast = 0;
    const auto fromLittle = ReadEveryInterval(le, &leLast);
    const auto fromBig = ReadEveryInterval(be, &beLast);
    // Five dumps bound four intervals. This has to be an ASSERT, as front() below needs a
    // non-empty vector.
    ASSERT_EQ(fromLittle.size(), 4u);
    EXPECT_EQ(fromLittle, fromBig);
    EXPECT_EQ(leLast, ZKD_END);
    EXPECT_EQ(beLast, ZKD_END);
    // The values went through intact.
    const std::string &d = fromBig.front();
    // Agreement between the two reads would not reveal an error common to both, so known values
    // are looked for too: 2500000000 ns as 2.5 seconds, a load of 125 as 1.25, 4194304 KB as 4096.
    for (const char *expected : {"name='sd0'", "busy=0.0508333", "svc=30", "cmd='worker-1'", "rss=1024",
                                 "ucpu=2.5", "idle=50000000", "ld1=1.25", "swapUsed=-5", "802=2", "810=0.1666",
                                 "name='e1000g0'", "mount='/export'", "cpu=25", "procs=57", "page=8192",
                                 "mem=4096"})
        EXPECT_NE(d.find(expected), std::string::npos) << expected << "\n" << d;
}

TEST(ZkdByteOrder, LittleEndianBytesUnderABigEndianNameAreRefused) {
    zkdResetAllDataCtx();
    vtest::TempDir dir;
    const std::string le = dir.file("wqhsx_node_2012Feb22.zkd-1");
    WriteCollectorFile(le, 2);
    const std::string renamed = dir.file("wqhs_node_2012Feb22.zkd-1");
    // The bytes are copied unchanged, so only the name contradicts them. Read as big-endian, the
    // first length, 13, becomes 218103808.
    vtest::WriteFile(renamed, vtest::ReadFile(le));
    zkdsolResetReader();
    testing::internal::CaptureStderr();
    // The refusal comes from the load itself, before any context is opened.
    EXPECT_EQ(zkdsolGetFileDataAll(renamed.c_str(), 1, nullptr, nullptr), ZKD_ERR_DAMAGED);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("is damaged"), std::string::npos);
}

}  // namespace
