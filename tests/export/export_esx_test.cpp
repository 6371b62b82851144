// tezo_export on ESX collector series (little-endian).
#include <gtest/gtest.h>

#include "export_fixture.h"
#include "zkd_fixture_esx.h"

using exporttest::Lines;
using exporttest::RunExport;
using exporttest::Tagged;

namespace {

// RunExport starts the program with TZ=UTC and the expected texts show midnight, so this has to be
// a UTC midnight as well.
const std::time_t kMar1 = vtest::LocalTime(2010, 3, 1, 0, 0, 0);

// Three intervals of a collector one hour east of the exporting machine: the
// ESX lines keep the collector's stored time, the system-statistics line
// shows it shifted; the IP, TCP and UDP lines repeat their last values.
TEST(ExportEsx, LinesOfEveryKind) {
    for (const std::string version : {"P820", "P930"}) {
        SCOPED_TRACE(version);
        vtest::TempDir dir;
        vtest::ZkdFileBuilder f(ZKD_LITTLE_ENDIAN);
        vtest::EsxHeadOptions o;
        o.version = version;
        o.node = "esx1";
        o.gmtOffset = 3600;
        vtest::EsxHead(f, o);
        const auto L = [&](int type) { return vtest::EsxLayout(type, version); };
        // A type 2 record carries the time of a dump, and the records after it belong to that
        // dump. The loop further down writes two more, a minute apart.
        f.Data(L(2), {{1, static_cast<std::int64_t>(kMar1)}});
        f.Data(L(3), {{1, 11}, {6, 16}});
        // Processor 0 is written before processor 2 and comes out after it; the two disks turn
        // round in the same way.
        f.Data(L(4), {{1, 0}, {2, 6000}, {3, 7}});
        f.Data(L(4), {{1, 2}, {2, 100}});
        // Type 23 with the fields of type 4 gives processor 2 a second set of values. Its 99 may
        // reach no line: the processor line keeps 100 and no peak tag appears.
        f.DataAs(23, L(4), {{1, 2}, {2, 99}});
        f.Data(L(5), {{1, 1}, {7, 7}});
        f.Data(L(6), {{1, "diskA"}, {2, 1}});
        f.Data(L(6), {{1, "diskB"}, {5, 4}});
        // P930 puts the name first, which moves the numbers up by one field (1, 2, 14 become 2, 3,
        // 15), and the second text goes from 16 to 32. Both must give the same process line, with
        // the name quoted for its comma.
        if (version == "P820")
            f.Data(L(7), {{1, 101}, {2, 102}, {14, 114}, {15, "vm, one"}, {16, "guest"}});
        else
            f.Data(L(7), {{1, "vm, one"}, {2, 101}, {3, 102}, {15, 114}, {32, "guest"}});
        f.Data(L(8), {{1, 1}, {19, 19}});
        f.Data(L(9), {{12, 12}});
        f.Data(L(11), {{4, 4}});
        f.Data(L(12), {{1, "/vmfs"}, {2, "/vmfs/volumes"}});
        f.Data(L(13), {{1, "vmhba0"}});
        // Written last, yet exported as the first line after the interval.
        f.Data(L(16), {{1, 50}, {2, 100}});
        // Two more dumps with their processor times only.
        for (int i = 1; i <= 2; ++i) {
            f.Data(L(2), {{1, static_cast<std::int64_t>(kMar1 + 60 * i)}});
            f.Data(L(3), {{1, 11 + i}, {6, 16}});
        }
        f.Save(dir.file("wqhv_esx1_2010Mar01.zkd-1"));
        const auto run = RunExport(dir, "esx1", "01-Mar-2010:00:00", "01-Mar-2010:23:59");
        ASSERT_EQ(run.result.status, 0) << run.result.err;
        const std::string t = "Mon Mar  1 00:00:00 2010", t2 = "Mon Mar  1 00:01:00 2010";
        const auto lines = Lines(run.csv);
        ASSERT_GE(lines.size(), 5u);
        // Indexes 0 to 2 are the raw headings, so the exported data starts at 3.
        EXPECT_EQ(lines[3], " ZKD_CONFIG, , esx1, 4, 65536, x86_64, VMkernel, 5.5.0, Tezo Ruzidoz for ESX, " + version +
                                ", 3600, 0, 0, 0, 60");
        EXPECT_EQ(lines[4], " ZKD_INTERVAL, 1,  " + t);
        // 00:00:00 plus the offset of 3600 seconds gives 01:00:00 here.
        EXPECT_EQ(lines[5], " ZKD_SYSSTAT_AVE, 1, Mon Mar  1 01:00:00 2010, 50, 100, 0, 0, 0, 0, 0, 0");
        EXPECT_EQ(lines[6], " ZKD_CPU_RAW, 1, " + t + ", 11, 0, 0, 0, 0, 16");
        EXPECT_EQ(lines[7], " ZKD_PROCESSOR_2, 1, " + t + ", 2, 100, 0");
        EXPECT_EQ(lines[8], " ZKD_PROCESSOR_0, 1, " + t + ", 0, 6000, 7");
        EXPECT_EQ(lines[9], " ZKD_MEMORY, 1, " + t + ", 1, 0, 0, 0, 0, 0, 7");
        EXPECT_EQ(lines[10], " ZKD_DISK  , 1, " + t + ", diskB, 0, 0, 0, 4");
        EXPECT_EQ(lines[11], " ZKD_DISK  , 1, " + t + ", diskA, 1, 0, 0, 0");
        EXPECT_EQ(lines[12], " ZKD_IP    , 1, " + t + ", 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 19");
        EXPECT_EQ(lines[13], " ZKD_TCP   , 1, " + t + ", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 12");
        EXPECT_EQ(lines[14], " ZKD_UDP   , 1, " + t + ", 0, 0, 0, 4");
        EXPECT_EQ(lines[15],
                  " ZKD_PROCESS, 1, " + t + ", 101, guest, \"vm, one\", 102, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 114");
        EXPECT_EQ(lines[16], " ZKD_INTERVAL, 2,  " + t2);
        // One line for each of the three intervals, though only the first dump holds a type 11
        // record.
        EXPECT_EQ(Tagged(run.csv, "ZKD_UDP").size(), 3u);
        EXPECT_TRUE(Tagged(run.csv, "ZKD_HBA").empty());
        EXPECT_TRUE(Tagged(run.csv, "ZKD_PROCESSOR_PEAK_2").empty());
        EXPECT_EQ(exporttest::PythonCsvCheck(dir.file("out.csv")), "ok " + std::to_string(lines.size()) + "\n");
    }
}

}  // namespace
