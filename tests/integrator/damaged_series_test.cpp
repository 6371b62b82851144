// DECISIONS 28 through whole runs: a torn tail (the last record of a file cut
// short) is not damage, anything else is. tezo_rivovav with every output
// kind and nevuperf read a two-file series damaged each way: a torn tail of
// either file ends that file with a warning and the run writes its outputs;
// every other damage fails the run with the file and the offset in its
// message and leaves no output file.
#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "test_support.h"
#include "zkd_fixture.h"

namespace {

using vtest::SolarisLayout;
using vtest::ZkdFileBuilder;

const char *const kBegin = "01-Dec-2026:23:40";
const char *const kEnd = "02-Dec-2026:00:40";

std::time_t At(int day, int hour, int minute, int second = 30) {
    return vtest::LocalTime(2026, 12, day, hour, minute, second);
}

// One dump; *last (when given) the offset of its last record.
void Dump(ZkdFileBuilder &f, std::time_t when, int i, std::int64_t *last = nullptr) {
    f.Data(SolarisLayout(7), {{701, static_cast<std::int64_t>(when)}});
    f.Data(SolarisLayout(1), {{101, 60 * (i + 1)}, {102, 3}});
    f.Data(SolarisLayout(3), {{303, 8192}, {341, 1000 + i}});
    if (last) *last = static_cast<std::int64_t>(f.size());
    f.Data(SolarisLayout(4), {{402, 100}, {413, 10 + i}, {415, "db"}, {421, "ora"}, {422, 60}});
}

// How a series is damaged.
enum class Damage { None, TornLast, TornFirst, TextPastRecord, Length4, Length8, Length2G };

struct Series {
    std::string first, second;
    std::int64_t offset = -1;   // of the damaged record, when there is one
};

// A process record whose command text states more characters than its
// record holds.
std::string LyingTextRecord(const ZkdFileBuilder &f) {
    std::string payload = f.Payload(SolarisLayout(4), {{402, 300}, {415, "xy"}, {421, "ora"}});
    const auto at = payload.find(std::string("\x02xy", 3));
    payload[at] = static_cast<char>(200);
    return payload;
}

Series WriteSeries(const std::string &dir, Damage damage) {
    Series s;
    s.first = dir + "/wqhsx_alpha_2026Dec01.zkd-1";
    s.second = dir + "/wqhsx_alpha_2026Dec02.zkd-1";
    ZkdFileBuilder a(ZKD_LITTLE_ENDIAN);
    vtest::SolarisHead(a, {.node = "alpha", .interval = 60, .cpuCount = 2});
    for (int i = 0; i < 19; ++i) {
        if (i == 10) {
            s.offset = static_cast<std::int64_t>(a.size());
            switch (damage) {
            case Damage::TextPastRecord: a.Record(4, LyingTextRecord(a)); break;
            case Damage::Length4: a.RecordWithLength(4, 1, ""); break;
            case Damage::Length8: a.RecordWithLength(8, 1, ""); break;
            case Damage::Length2G: a.RecordWithLength(0x7fffffff, 1, a.I64(5) + a.I64(6)); break;
            default: s.offset = -1; break;
            }
        }
        Dump(a, At(1, 23, 40 + i), i);
    }
    ZkdFileBuilder b(ZKD_LITTLE_ENDIAN);
    vtest::SolarisHead(b, {.node = "alpha", .interval = 60, .cpuCount = 2});
    for (int i = 0; i < 20; ++i) Dump(b, At(2, 0, i), i);
    // The last record of a file cut short: the collector stopped while
    // writing it.
    if (damage == Damage::TornFirst) {
        Dump(a, At(1, 23, 59), 19, &s.offset);
        a.Truncate(a.size() - 5);
    }
    if (damage == Damage::TornLast) {
        Dump(b, At(2, 0, 20), 20, &s.offset);
        b.Truncate(b.size() - 5);
    }
    a.Save(s.first);
    b.Save(s.second);
    return s;
}

struct Output {
    const char *label;
    bool summary;                      // nevuperf instead of tezo_rivovav
    std::vector<std::string> options;  // relative names: runs work in the output folder
};

const Output kOutputs[] = {
    {"MERG and report", false, {"-merg", "out.merg", "-report", "out.rpt"}},
    {"tabular report", false, {"-tabrpt"}},
    {"dump", false, {"-dump", "out.dump"}},
    {"CSV", false, {"-csv_io", "out.csv"}},
    {"summary", true, {"-perf", "out.perf"}},
};

vtest::RunResult RunOn(const Output &output, const std::string &data, const std::string &cwd) {
    std::vector<std::string> argv = {vtest::BuiltProgram(output.summary ? "nevuperf" : "tezo_rivovav"), "-zkdunix",
                                     data, "-begin", kBegin, "-end", kEnd};
    argv.insert(argv.end(), output.options.begin(), output.options.end());
    return vtest::Run(argv, {}, {"VANTREL_LIBRARY=" + vtest::StageRoot(), "TZ=UTC", "LC_ALL=C"}, cwd);
}

}  // namespace

TEST(DamagedSeries, TornTailsAreReadUpToTheirLastWholeRecord) {
    for (const Damage damage : {Damage::TornLast, Damage::TornFirst}) {
        vtest::TempDir data;
        const Series s = WriteSeries(data.path(), damage);
        const std::string &torn = damage == Damage::TornLast ? s.second : s.first;
        for (const Output &output : kOutputs) {
            SCOPED_TRACE(std::string(output.label) + (damage == Damage::TornLast ? ", last file torn" : ", first torn"));
            vtest::TempDir out;
            const auto run = RunOn(output, s.first, out.path());
            EXPECT_EQ(run.status, 0) << run.out << run.err;
            const std::string said = run.out + run.err;
            EXPECT_NE(said.find("Collector file " + torn + " ends inside its last record (offset " +
                                std::to_string(s.offset) + ")"),
                      std::string::npos)
                << said;
            EXPECT_EQ(said.find("is damaged"), std::string::npos) << said;
            EXPECT_EQ(said.find("ERROR"), std::string::npos) << said;
            EXPECT_FALSE(vtest::DirNames(out.path()).empty());
        }
    }
}

TEST(DamagedSeries, EveryOtherDamageFailsTheRunAndLeavesNoOutput) {
    struct Case {
        const char *what;
        Damage damage;
    };
    const Case cases[] = {
        {"a text past its record's end", Damage::TextPastRecord},
        {"a record length of 4", Damage::Length4},
        {"a record length of 8", Damage::Length8},
        {"a 2 GB record length mid-file", Damage::Length2G},
    };
    for (const Case &c : cases) {
        vtest::TempDir data;
        const Series s = WriteSeries(data.path(), c.damage);
        for (const Output &output : kOutputs) {
            SCOPED_TRACE(std::string(output.label) + ", " + c.what);
            vtest::TempDir out;
            const auto run = RunOn(output, s.first, out.path());
            EXPECT_NE(run.status, 0) << run.out << run.err;
            EXPECT_LT(run.status, 128) << "ended by a signal";
            const std::string said = run.out + run.err;
            EXPECT_NE(said.find("Collector file " + s.first + " is damaged: "), std::string::npos) << said;
            EXPECT_NE(said.find("offset " + std::to_string(s.offset)), std::string::npos) << said;
            EXPECT_EQ(said.find("Finished writing the data"), std::string::npos) << said;
            EXPECT_EQ(vtest::DirNames(out.path()), std::vector<std::string>{});
        }
    }
}

TEST(DamagedSeries, UndamagedSeriesWritesEveryOutput) {
    vtest::TempDir data;
    const Series s = WriteSeries(data.path(), Damage::None);
    for (const Output &output : kOutputs) {
        SCOPED_TRACE(output.label);
        vtest::TempDir out;
        const auto run = RunOn(output, s.first, out.path());
        EXPECT_EQ(run.status, 0) << run.out << run.err;
        EXPECT_EQ((run.out + run.err).find("ERROR"), std::string::npos) << run.out << run.err;
        EXPECT_FALSE(vtest::DirNames(out.path()).empty());
    }
}

namespace {

// A collector started just before midnight: the day's file holds its head
// records only; the next day's file has the dumps. Written and read under
// the time zone given.
vtest::RunResult RunHeadOnlySeries(const char *tz, const std::string &dir, const std::string &merg) {
    vtest::ScopedEnv zone("TZ", tz);
    tzset();
    // The collector writes the zone's offset from GMT into its head.
    const std::time_t midnight = At(2, 0, 0, 0);
    std::tm local{};
    localtime_r(&midnight, &local);
    const int gmt = static_cast<int>(local.tm_gmtoff);
    ZkdFileBuilder head(ZKD_LITTLE_ENDIAN);
    vtest::SolarisHead(head, {.node = "alpha", .gmtOffset = gmt, .interval = 60, .cpuCount = 2});
    head.Save(dir + "/wqhsx_alpha_2026Dec01.zkd-1");
    ZkdFileBuilder next(ZKD_LITTLE_ENDIAN);
    vtest::SolarisHead(next, {.node = "alpha", .gmtOffset = gmt, .interval = 60, .cpuCount = 2});
    for (int i = 0; i < 15; ++i) Dump(next, At(2, 0, i), i);
    next.Save(dir + "/wqhsx_alpha_2026Dec02.zkd-1");
    auto run = vtest::Run({vtest::BuiltProgram("tezo_rivovav"), "-zkdunix", dir + "/wqhsx_alpha_2026Dec01.zkd-1",
                           "-begin", "01-Dec-2026:23:50", "-end", "02-Dec-2026:00:10", "-merg", merg},
                          {}, {"VANTREL_LIBRARY=" + vtest::StageRoot(), std::string("TZ=") + tz, "LC_ALL=C"});
    return run;
}

}  // namespace

TEST(HeadOnlyFiles, ASeriesBegunByAHeadOnlyFileReadsTheSameInEveryTimeZone) {
    std::vector<std::string> mergs;
    for (const char *tz : {"UTC", "America/New_York"}) {
        SCOPED_TRACE(tz);
        vtest::TempDir dir;
        const std::string merg = dir.file("alpha.merg");
        const auto run = RunHeadOnlySeries(tz, dir.path(), merg);
        EXPECT_EQ(run.status, 0) << run.out << run.err;
        EXPECT_EQ((run.out + run.err).find("ERROR"), std::string::npos) << run.out << run.err;
        // The data file's folder differs from run to run.
        std::string text = vtest::ReadFile(merg);
        for (auto at = text.find(dir.path()); at != std::string::npos; at = text.find(dir.path()))
            text.replace(at, dir.path().size(), "DIR");
        mergs.push_back(text);
    }
    tzset();   // back to the test's own zone
    ASSERT_EQ(mergs.size(), 2u);
    EXPECT_FALSE(mergs[0].empty());
    EXPECT_EQ(mergs[0], mergs[1]);
}
