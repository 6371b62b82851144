// tezo_graph on damaged collector files, run as a user would: a torn tail
// (the last record or line of a file cut short) warns with the file and the
// offset and the graph is drawn from the rest; any other damage fails the
// run with the file and the offset in its message and writes no graph.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_support.h"
#include "zkd_damaged_series.h"

namespace {

using vtest::SeriesDamage;

vtest::RunResult GraphOf(const std::string &data, const char *begin, const char *end, const char *item,
                         const std::string &csv) {
    return vtest::Run({vtest::BuiltProgram("tezo_graph"), "-zkdunix", data, "-begin", begin, "-end", end, "-item",
                       item, "-type", "csv", "-graph", csv},
                      {}, {"VANTREL_LIBRARY=" + vtest::StageRoot(), "TZ=UTC", "LC_ALL=C"});
}

std::string TornWarning(const std::string &file, long long offset) {
    return "Collector file " + file + " ends inside its last record (offset " + std::to_string(offset) + ")";
}

TEST(DamagedSeriesGraph, CollectorFilesTornOrDamaged) {
    struct Case {
        const char *what;
        SeriesDamage damage;
        bool torn;   // a torn tail: a warning and a graph
    };
    const Case cases[] = {
        {"the last file's last record cut short", SeriesDamage::TornLast, true},
        {"the first file's last record cut short", SeriesDamage::TornFirst, true},
        {"a text past its record's end", SeriesDamage::TextPastRecord, false},
        {"a record length of 4", SeriesDamage::Length4, false},
        {"a record length of 8", SeriesDamage::Length8, false},
        {"a 2 GB record length mid-file", SeriesDamage::Length2G, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        vtest::TempDir data, out;
        const vtest::DamagedSeries s = vtest::WriteDamagedSeries(data.path(), c.damage);
        const std::string csv = out.file("cpu.csv");
        const auto run = GraphOf(s.first, vtest::kDamagedSeriesBegin, vtest::kDamagedSeriesEnd, "Process Count", csv);
        const std::string said = run.out + run.err;
        if (c.torn) {
            EXPECT_EQ(run.status, 0) << said;
            const std::string &torn = c.damage == SeriesDamage::TornLast ? s.second : s.first;
            EXPECT_NE(said.find(TornWarning(torn, s.offset)), std::string::npos) << said;
            EXPECT_EQ(said.find("is damaged"), std::string::npos) << said;
            EXPECT_EQ(said.find("ERROR"), std::string::npos) << said;
            // Both files' dumps are graphed, one process each (a file's first
            // interval holds its first two dumps).
            const std::string text = vtest::ReadFile(csv);
            EXPECT_NE(text.find("Host Name: alpha,"), std::string::npos) << text;
            for (const char *minute : {"12/01/2026 23:42:00,    1.00", "12/02/2026 00:02:00,    1.00",
                                       "12/02/2026 00:19:00,    1.00"})
                EXPECT_NE(text.find(minute), std::string::npos) << minute << "\n" << text;
        } else {
            EXPECT_NE(run.status, 0) << said;
            EXPECT_LT(run.status, 128) << "ended by a signal";
            EXPECT_NE(said.find("Collector file " + s.first + " is damaged: "), std::string::npos) << said;
            EXPECT_NE(said.find("offset " + std::to_string(s.offset)), std::string::npos) << said;
            // The damage message alone: the data are not missing.
            EXPECT_EQ(said.find("Data not found."), std::string::npos) << said;
            EXPECT_EQ(vtest::DirNames(out.path()), std::vector<std::string>{});
        }
    }
}

TEST(DamagedSeriesGraph, NtTextFileWithATornLastLine) {
    const char *const kCpu = "Overall CPU Utilization";
    struct Case {
        const char *what;
        std::string torn;    // the file's end, its last line without its line end
        std::string whole;   // the same file without the torn line and what it cut short
    };
    const std::string fifth = "1~x~10~5~0\n2~238\n5~142~144~696~698\n4~0~12\n";
    const Case cases[] = {
        // The fifth interval lost its values: no sample.
        {"a torn value line", fifth + "6~360~1", "1~x~10~5~0\n"},
        // The fourth interval is whole; only the next mark is cut.
        {"a torn interval mark", "1~x~10~", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        vtest::TempDir torn_dir, whole_dir, out;
        const std::string name = std::string("/") + vtest::kNtSeriesName;
        const std::string torn_text = vtest::NtSeriesText(c.torn);
        vtest::WriteFile(torn_dir.path() + name, torn_text);
        vtest::WriteFile(whole_dir.path() + name, vtest::NtSeriesText(c.whole));
        const auto torn = GraphOf(torn_dir.path() + name, "01-Dec-2026:10:00", "01-Dec-2026:11:00", kCpu, out.file("t.csv"));
        const auto whole = GraphOf(whole_dir.path() + name, "01-Dec-2026:10:00", "01-Dec-2026:11:00", kCpu, out.file("w.csv"));
        ASSERT_EQ(whole.status, 0) << whole.out << whole.err;
        EXPECT_EQ(torn.status, 0) << torn.out << torn.err;
        const auto offset = static_cast<long long>(torn_text.rfind('\n') + 1);
        EXPECT_NE((torn.out + torn.err).find(TornWarning(torn_dir.path() + name, offset)), std::string::npos)
            << torn.out << torn.err;
        EXPECT_EQ((torn.out + torn.err).find("is damaged"), std::string::npos);
        EXPECT_EQ(vtest::ReadFile(out.file("t.csv")), vtest::ReadFile(out.file("w.csv")));
    }
}

// A line of no known kind inside an NT file is damage, not a torn tail.
TEST(DamagedSeriesGraph, NtTextFileWithALineOfAnUnknownKind) {
    vtest::TempDir data, out;
    const std::string head = vtest::NtSeriesText("1~x~10~5~0\n");
    const std::string path = data.path() + "/" + vtest::kNtSeriesName;
    vtest::WriteFile(path, head + "8~1\n2~238\n");
    const auto run = GraphOf(path, "01-Dec-2026:10:00", "01-Dec-2026:11:00", "Overall CPU Utilization",
                             out.file("g.csv"));
    const std::string said = run.out + run.err;
    EXPECT_NE(run.status, 0) << said;
    EXPECT_LT(run.status, 128) << "ended by a signal";
    EXPECT_NE(said.find("Collector file " + path + " is damaged: a line of an unknown kind (offset " +
                        std::to_string(head.size()) + ")"),
              std::string::npos)
        << said;
    EXPECT_EQ(said.find("Data not found."), std::string::npos) << said;
    EXPECT_EQ(vtest::DirNames(out.path()), std::vector<std::string>{});
}

}  // namespace
