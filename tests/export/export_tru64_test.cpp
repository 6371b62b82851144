// tezo_export on Tru64 collector series (the generic collector's wqh_ files,
// little-endian).
#include <gtest/gtest.h>

#include "export_fixture.h"
#include "zkd_fixture_unix.h"

using exporttest::Lines;
using exporttest::RunExport;
using exporttest::Tagged;

namespace {

// Writes Tru64 collector series through the dump helper, exports them and checks the rows by
// position, by tag and by order of kinds. The head options carry the version text the exporter
// reads, while the layout number decides how the test lays out the records, so the two have to
// agree. A callback adds the records of a dump to the builder that the helper returns for saving.
// The times start from this local midnight.
const std::time_t kMar1 = vtest::LocalTime(2010, 3, 1, 0, 0, 0);
// The printed form of kMar1; the two have to be changed together.
const std::string kT = "Mon Mar  1 00:00:00 2010";

TEST(ExportTru64, LinesOfEveryKindInOrder) {
    // Both layouts hold the same values and must give the same lines, apart from the version shown
    // in ZKD_CONFIG.
    for (const int layout : {300, 720}) {
        SCOPED_TRACE(layout);
        vtest::TempDir dir;
        vtest::Tru64HeadOptions o;
        o.version = layout == 300 ? "P300" : "P720";
        o.layoutVersion = layout;
        o.node = "alpha";
        const auto L = [&](int type) { return vtest::Tru64Layout(type, layout); };
        // The callback adds no interval record, yet ZKD_INTERVAL is expected as the second data
        // line, so the helper supplies it along with the head.
        auto f = vtest::Tru64Dumps(o, kMar1, 1, [&](vtest::ZkdFileBuilder &b, int) {
            // Here field 108 does count as busy, unlike the fourth share on Solaris: 10 + 5 + 5 =
            // 20, and 20 + 80 = 100. Field 107 follows after the totals.
            b.Data(L(1), {{101, 10}, {102, 5}, {103, 80}, {107, 7}, {108, 5}});
            for (int id : {0, 1, 2}) b.Data(L(8), {{801, id}, {804, 10}, {806, 5}, {807, 85}, {809, 500}});
            // Fields 333 and 334 come out in reverse, as 9 then 4 in ZKD_CACHE, and 8192 closes
            // the ZKD_METRIC row.
            b.Data(L(3), {{301, 100}, {302, 50}, {309, 8192}, {333, 4}, {334, 9}});
            b.Data(L(2), {{201, "dsk0"}, {202, 1}});
            b.Data(L(12), {{1201, "root_domain#root"}, {1202, "/"}, {1203, 8192}});
            // The times are in hundredths and change places: 25 prints first as 0.250, then 150 as
            // 1.500.
            b.Data(L(4), {{402, 42}, {405, 1}, {407, 150}, {408, 25}, {411, "ls -l"}, {418, "root"}, {420, 60}});
            b.Data(L(7), {{701, "rz0"}, {702, "RZ28"}, {703, "DEC"}});
            b.Data(L(7), {{701, "rz1"}, {702, "RZ29"}, {703, "DEC"}});
            // This kind has no line in the expected order below, so the exporter must pass over
            // the record without output or failure.
            b.Data(L(6), {{601, "scsi0"}, {602, "ISP1020"}});
            // One record supplies the network lines: 47 opens ZKD_IP, while 10 and 12 open
            // ZKD_UDP.
            b.Data(L(11), {{1101, 1}, {1147, 47}, {1168, 10}, {1177, 12}});
        });
        f.Save(dir.file("wqh_alpha_2010Mar01.zkd-1"));
        const auto run = RunExport(dir, "alpha", "01-Mar-2010:00:00", "01-Mar-2010:23:59");
        ASSERT_EQ(run.result.status, 0) << run.result.err;
        const auto lines = Lines(run.csv);
        ASSERT_GE(lines.size(), 6u) << run.result.out;
        EXPECT_EQ(lines[3], " ZKD_CONFIG, alpha, 4096000, 4, AlphaServer, OSF1, V5.1, alpha.example.com, "
                            "Tru64 collector, " + o.version + ", 0, 0, 0, 60");
        EXPECT_EQ(lines[4], " ZKD_INTERVAL, 1, " + kT);
        EXPECT_EQ(lines[5], " ZKD_CPU       , 1, " + kT + ", 10, 5, 80, 5, 20, 80, 100,   7, 0, 0, 0");
        EXPECT_EQ(Tagged(run.csv, "ZKD_PROCESSOR").at(0),
                  " ZKD_PROCESSOR , 1, " + kT + ", 2, 0, 0, 500, 10, 5, 0, 85, 0, 15, 100");
        EXPECT_EQ(Tagged(run.csv, "ZKD_PROCESSOR").size(), 3u);
        EXPECT_EQ(Tagged(run.csv, "ZKD_CACHE"), std::vector<std::string>{" ZKD_CACHE     , 1, " + kT + ", 9, 4, 0, 0"});
        EXPECT_EQ(Tagged(run.csv, "ZKD_METRIC").at(0), " ZKD_METRIC    , 1, " + kT + ", 0, 0, 0, 0, 0, 0, 8192");
        EXPECT_EQ(Tagged(run.csv, "ZKD_PROCESS"),
                  std::vector<std::string>{" ZKD_PROCESS   , 1, " + kT +
                                           ", 42, 1, 0, root, ls -l, 0.250, 1.500, 1, 0, 0, 0, 0, 0, 0, 0, 0, 60"});
        // Devices come newest first like the processors, but their rows bear no interval number or
        // time.
        EXPECT_EQ(Tagged(run.csv, "ZKD_DEVICE"),
                  (std::vector<std::string>{" ZKD_DEVICE, rz1, RZ29, DEC", " ZKD_DEVICE, rz0, RZ28, DEC"}));
        EXPECT_EQ(Tagged(run.csv, "ZKD_UDP").at(0), " ZKD_UDP       , 1, " + kT + ", 10, 12, 0, 0, 0, 0, 0, 0, 0, 0");
        // The first 49 characters end right after \"47,\": 15 for the padded tag, 5 for the
        // interval, 24 for the time and 5 for the value. Later columns are left open.
        EXPECT_EQ(Tagged(run.csv, "ZKD_IP").at(0).substr(0, 49), " ZKD_IP        , 1, " + kT + ", 47,");
        std::vector<std::string> tags;
        for (std::size_t i = 3; i < lines.size(); ++i) {
            std::string tag = lines[i].substr(1, lines[i].find(',') - 1);
            while (!tag.empty() && tag.back() == ' ') tag.pop_back();
            if (tags.empty() || tags.back() != tag) tags.push_back(tag);
        }
        EXPECT_EQ(tags, (std::vector<std::string>{"ZKD_CONFIG", "ZKD_INTERVAL", "ZKD_CPU", "ZKD_PROCESSOR", "ZKD_SWAP",
                                                  "ZKD_METRIC", "ZKD_MEMORY", "ZKD_FAULTS", "ZKD_PAGES", "ZKD_WIRED",
                                                  "ZKD_CACHE", "ZKD_DISK", "ZKD_FILESYS", "ZKD_PROCESS", "ZKD_DEVICE",
                                                  "ZKD_IP", "ZKD_TCP", "ZKD_UDP"}));
        EXPECT_EQ(exporttest::PythonCsvCheck(dir.file("out.csv")), "ok " + std::to_string(lines.size()) + "\n");
    }
}

}  // namespace

namespace {

// A collector version longer than its room: the line shows 9 characters,
// the data version still comes from the whole text.
TEST(ExportTru64, LongVersionTextIsCutButReadWhole) {
    vtest::TempDir dir;
    vtest::Tru64HeadOptions o;
    // The first 9 of its 12 characters are X-build-P, so the shown text loses the 720. Choosing
    // the layout from that shortened text would leave no version number to go by.
    o.version = "X-build-P720";
    o.node = "alpha";
    auto f = vtest::Tru64Dumps(o, kMar1, 1, [&](vtest::ZkdFileBuilder &b, int) {
        b.Data(vtest::Tru64Layout(4, 720), {{402, 42}, {411, "sh"}});
    });
    f.Save(dir.file("wqh_alpha_2010Mar01.zkd-1"));
    const auto run = RunExport(dir, "alpha", "01-Mar-2010:00:00", "01-Mar-2010:23:59");
    ASSERT_EQ(run.result.status, 0) << run.result.err;
    EXPECT_NE(run.csv.find(", X-build-P, 0, 0, 0, 60\n"), std::string::npos) << run.csv;
    // Read with the 720 process layout: the command comes first.
    EXPECT_EQ(Tagged(run.csv, "ZKD_PROCESS").at(0).rfind(" ZKD_PROCESS   , 1, " + kT + ", 42, 0, 0, , sh,", 0), 0u);
}

}  // namespace
