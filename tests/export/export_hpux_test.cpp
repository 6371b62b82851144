// tezo_export on HP-UX collector series (big-endian) of both layouts.
#include <gtest/gtest.h>

#include "export_fixture.h"

using exporttest::Lines;
using exporttest::RunExport;
using exporttest::Tagged;

namespace {

const std::time_t kMar1 = vtest::LocalTime(2010, 3, 1, 0, 0, 0);
// Midnight as stored, and the same moment moved by the collector's offset of 3600 seconds.
const std::string kT0 = "Mon Mar  1 00:00:00 2010", kT1 = "Mon Mar  1 01:00:00 2010";

// Encodes a value in 8 bytes for the wide layout and 4 for the narrow one, in the byte order of f;
// nothing is added to the file. A narrow value must fit in 32 signed bits, as the time 1267401600
// does.
std::string Long(const vtest::ZkdFileBuilder &f, bool wide, std::int64_t v) {
    return wide ? f.I64(v) : f.I32(static_cast<std::int32_t>(v));
}

// Version record, configuration (collector one hour east of GMT) and an
// interval record.
void HpHead(vtest::ZkdFileBuilder &f, const std::string &version, bool wide) {
    vtest::HpuxHead(f, {.version = version, .node = "hp", .gmtOffset = 3600, .cpuCount = 2, .memoryKB = 8388608});
    f.Record(6, Long(f, wide, kMar1));
}

// Builds the body of a type 4 record field by field, so the order of the calls is the layout. The
// values differ so that the expected line shows where each one lands: 4 comes out before 3, and 6
// moves behind the pair 5 and 9. The 30 is exported ahead of user and also added to it, 120 + 30 =
// 150.
std::string Process(const vtest::ZkdFileBuilder &f, bool wide, std::int64_t user) {
    std::string p = f.I32(0) + f.I32(42) + f.I32(100) + f.I32(20) + f.I32(1);
    for (std::int64_t v : {user, std::int64_t{30}, std::int64_t{0}, std::int64_t{3}, std::int64_t{4},
                           std::int64_t{6}, std::int64_t{7}, std::int64_t{5}, std::int64_t{9}})
        p += Long(f, wide, v);
    return p + f.I32(0) + Long(f, wide, 154) + vtest::ZkdFileBuilder::Text("sh -c x") +
           vtest::ZkdFileBuilder::Text("root");
}

TEST(ExportHpux, LinesOfBothLayouts) {
    for (const bool wide : {false, true}) {
        const std::string version = wide ? "P720_64" : "P720";
        SCOPED_TRACE(version);
        vtest::TempDir dir;
        vtest::ZkdFileBuilder f(ZKD_BIG_ENDIAN);
        HpHead(f, version, wide);
        const auto L = [&](int type) { return vtest::HpuxLayout(type, version); };
        // The sums on the CPU lines come from these values: 10 + 5 = 15, and 15 + 80 = 95. The
        // wide layout keeps the sums on the CPU line and moves the 11 to a line of its own; the
        // narrow one does the reverse.
        f.Data(L(1), {{101, 10}, {102, 5}, {103, 80}, {104, 5}, {111, 11}, {113, 13}});
        // Exported as 20, 10, 70 and then the sums 20 + 10 = 30 and 30 + 70 = 100.
        f.Data(L(8), {{801, 3}, {802, 70}, {803, 20}, {805, 10}, {812, 1000}});
        // 5000000000 does not fit in 32 bits and must come out whole from both layouts.
        f.Data(L(3), {{301, std::int64_t{5000000000}}, {302, 2}, {305, 4096}, {324, 24}, {325, 25}});
        for (const char *disk : {"c0t0d0", "c0t1d0", "c1t0d0"}) f.Data(L(2), {{201, disk}, {202, 1}});
        f.Data(L(9), {{901, "/dev/vg00/lvol3"}, {902, "/"}, {903, 8192}});
        // Only the wide record has room for a value above 32 bits here, so the narrow one gets
        // 120.
        f.Record(4, Process(f, wide, wide ? std::int64_t{5000000000} : 120));
        // Field 747 opens the IP line and 755 is its seventh value; the 53 of field 753 does not
        // appear on that line. Field 765 is the last UDP value.
        f.Data(L(7), {{701, 1}, {746, 46}, {747, 47}, {753, 53}, {755, 55}, {765, 65}});
        f.Save(dir.file("wqhh_hp_2010Mar01.zkd-1"));
        const auto run = RunExport(dir, "hp", "01-Mar-2010:00:00", "01-Mar-2010:23:59");
        ASSERT_EQ(run.result.status, 0) << run.result.err;
        // The collector's offset moves the 32-bit time text, not the 64-bit one.
        const std::string t = wide ? kT0 : kT1;
        const auto lines = Lines(run.csv);
        ASSERT_GE(lines.size(), 6u) << run.result.out << run.result.err;
        EXPECT_EQ(lines[3], " ZKD_CONFIG, hp, 8388608, 2, 9000/800, UX, 11.11, hp.example.com, "
                            "Tezo Ruzidoz for HP-UX, " + version + ", 3600, 0, 500, 60");
        EXPECT_EQ(lines[4], " ZKD_INTERVAL, 1," + std::string(wide ? "" : " ") + t);
        if (wide) {
            EXPECT_EQ(lines[5], " ZKD_CPU   , 1, " + t + ", 10, 5, 80, 5, 15, 80, 95, 0, 13");
            EXPECT_EQ(lines[6], " ZKD_SYSCALLS, 1, " + t + ", 0, 11, 0, 0, 0, 0, 0");
        } else {
            EXPECT_EQ(lines[5], " ZKD_CPU       , 1, " + t + ", 10, 5, 80, 5, 0, 11, 0, 0, 0, 0, 0");
            EXPECT_EQ(lines[6], " ZKD_CPU_MISC, 1, " + t + ", 15, 80, 95, 0, 13");
        }
        // Comparing the whole vector also proves that there is exactly one such line.
        EXPECT_EQ(Tagged(run.csv, "ZKD_PROCESSOR"),
                  std::vector<std::string>{" ZKD_PROCESSOR" + std::string(wide ? "" : " ") + ", 1, " + t +
                                           ", 3, 20, 10, 70, 0, 0, 30, 100, 0, 0, 0, 0, 0, 1000"});
        EXPECT_EQ(Tagged(run.csv, "ZKD_MEMORY").at(0).rfind(
                      std::string(wide ? " ZKD_MEMORY, 1, " : " ZKD_MEMORY    , 1, ") + t + ", 5000000000, 0, 0, 4096,", 0),
                  0u)
            << run.csv;
        if (!wide) {
            EXPECT_EQ(Tagged(run.csv, "ZKD_CACHE"), std::vector<std::string>{" ZKD_CACHE, 1, " + t + ", 24, 25"});
        }
        const auto disks = Tagged(run.csv, "ZKD_DISK");
        ASSERT_EQ(disks.size(), 3u);
        // Disks come out in the reverse order of their records, so the last one written is the
        // first here.
        EXPECT_NE(disks[0].find(", c1t0d0, 1, 0, 0, 0, 0, 0.000, 0.000"), std::string::npos) << disks[0];
        EXPECT_NE(disks[2].find(", c0t0d0,"), std::string::npos);
        // idrss and isrss: 32-bit fields 13 and 14 are isrss and idrss.
        EXPECT_EQ(Tagged(run.csv, "ZKD_PROCESS"),
                  std::vector<std::string>{std::string(wide ? " ZKD_PROCESS" : " ZKD_PROCESS   ") + ", 1, " + t +
                                           ", 42, 100, 20, 1, root, sh -c x, 30, " +
                                           (wide ? "5000000000, 5000000030" : "120, 150") + ", 4, 3, 7, " +
                                           (wide ? "5, 9" : "9, 5") + ", 6, 154"});
        // HP-UX 10 network: 46 TCP, 12 IP and 5 UDP values, then three lines without values.
        const std::string sfx = wide ? "_10" : "";
        // A line with n values has n + 2 commas, because the tag, the interval number and the time
        // come first. The UDP line with its 5 values has 7.
        const auto count = [](const std::string &line) { return std::count(line.begin(), line.end(), ',') - 2; };
        EXPECT_EQ(count(Tagged(run.csv, "ZKD_TCP" + sfx).at(0)), 46);
        EXPECT_EQ(count(Tagged(run.csv, "ZKD_IP" + sfx).at(0)), 12);
        EXPECT_EQ(Tagged(run.csv, "ZKD_UDP" + sfx).at(0), " ZKD_UDP" + sfx + ", 1, " + t + ", 0, 0, 0, 0, 65");
        EXPECT_EQ(Tagged(run.csv, "ZKD_IP" + sfx).at(0), " ZKD_IP" + sfx + ", 1, " + t + ", 47, 0, 0, 0, 0, 0, 55, 0, 0, 0, 0, 0");
        // The value-less lines still end with the separator after the time, with one space in the
        // narrow layout and two in the wide one.
        const std::string s11 = wide ? "_11" : "", end = wide ? ",  " : ", ";
        // The three value-less lines close the file; the first and the last of them are checked.
        EXPECT_EQ(lines[lines.size() - 3], " " + std::string(wide ? "ZKD_IP_11 " : "ZKD_IP        ") + ", 1, " + t + end);
        EXPECT_EQ(lines.back(), " " + std::string(wide ? "ZKD_UDP_11" : "ZKD_UDP       ") + ", 1, " + t + end);
        // The 32-bit layout's value-less lines share their tags with the
        // lines of values: the check passes them over.
        EXPECT_EQ(exporttest::PythonCsvCheck(dir.file("out.csv"), !wide), "ok " + std::to_string(lines.size()) + "\n");
    }
}

}  // namespace
