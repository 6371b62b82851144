// Damaged series through whole runs: a torn tail (the last record of a file cut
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
#include "zkd_damaged_series.h"
#include "zkd_fixture.h"

namespace {

using vtest::ZkdFileBuilder;
using Damage = vtest::SeriesDamage;
using Series = vtest::DamagedSeries;

const char *const kBegin = vtest::kDamagedSeriesBegin;
const char *const kEnd = vtest::kDamagedSeriesEnd;

std::time_t At(int day, int hour, int minute, int second = 30) {
    return vtest::DamagedSeriesAt(day, hour, minute, second);
}

void Dump(ZkdFileBuilder &f, std::time_t when, int i) { vtest::DamagedSeriesDump(f, when, i); }

Series WriteSeries(const std::string &dir, Damage damage) { return vtest::WriteDamagedSeries(dir, damage); }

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

// A collector killed in its second or third dump leaves a file whose last
// dump holds only its interval and CPU records. The analyzer, the summary
// builder and the graph generator read it as they read the same file
// without that dump, with a warning: a file of one whole dump has no data
// either way, every whole interval of a longer one is kept. Dumps on the
// minute mark and between marks fall differently into the windows read.
TEST(DamagedSeries, ACutLastDumpIsReadAsIfItWereNotThere) {
    struct Program {
        const char *label;
        std::vector<std::string> words;   // after the data file, begin and end
        const char *output;
    };
    const Program programs[] = {
        {"analyzer", {"tezo_rivovav", "-dump", "out.dump"}, "out.dump"},
        {"summary builder", {"nevuperf", "-perf", "out.perf"}, "out.perf"},
        {"graph generator", {"tezo_graph", "-item", "Process Count", "-type", "csv", "-graph", "out.csv"}, "out.csv"},
    };
    for (const int dumps : {2, 3})
        for (const int second : {30, 0}) {
            vtest::TempDir whole_dir, cut_dir;
            const std::string name = "/wqhsx_alpha_2026Dec01.zkd-1";
            for (const bool cut : {false, true}) {
                ZkdFileBuilder f(ZKD_LITTLE_ENDIAN);
                vtest::SolarisHead(f, {.node = "alpha", .interval = 60, .cpuCount = 2});
                for (int i = 0; i + 1 < dumps; ++i) Dump(f, At(1, 23, 40 + i, second), i);
                if (cut) {
                    f.Data(vtest::SolarisLayout(7), {{701, static_cast<std::int64_t>(At(1, 23, 39 + dumps, second))}});
                    f.Data(vtest::SolarisLayout(1), {{101, 60 * dumps}, {102, 3}});
                }
                f.Save((cut ? cut_dir : whole_dir).path() + name);
            }
            for (const Program &program : programs) {
                SCOPED_TRACE(std::string(program.label) + ", " + std::to_string(dumps) + " dumps at second " +
                             std::to_string(second));
                vtest::RunResult runs[2];
                std::string outputs[2];
                for (const bool cut : {false, true}) {
                    vtest::TempDir out;
                    const std::string data = (cut ? cut_dir : whole_dir).path() + name;
                    std::vector<std::string> argv = {vtest::BuiltProgram(program.words.front()), "-zkdunix", data,
                                                     "-begin", kBegin, "-end", kEnd};
                    argv.insert(argv.end(), program.words.begin() + 1, program.words.end());
                    runs[cut] = vtest::Run(argv, {}, {"VANTREL_LIBRARY=" + vtest::StageRoot(), "TZ=UTC", "LC_ALL=C"},
                                           out.path());
                    outputs[cut] = vtest::ReadFile(out.file(program.output));
                    for (auto at = outputs[cut].find(data); at != std::string::npos; at = outputs[cut].find(data))
                        outputs[cut].replace(at, data.size(), "DATA");
                }
                const std::string said = runs[1].out + runs[1].err;
                EXPECT_EQ(runs[1].status, runs[0].status) << said << "\n---\n" << runs[0].out << runs[0].err;
                EXPECT_EQ(runs[0].status == 0, dumps == 3) << runs[0].out << runs[0].err;
                EXPECT_EQ(outputs[1], outputs[0]);
                EXPECT_NE(said.find("The last dump of collector file " + cut_dir.path() + name +
                                    " was cut short (1 of its 3 kinds of records); it is left out"),
                          std::string::npos)
                    << said;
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

// The Windows NT text file through the reduction and the dump: a last line
// cut short warns and the outputs are written; a line of an unknown kind
// fails the run with the file and the offset and leaves nothing.
TEST(DamagedSeries, NtTextFilesTornOrDamaged) {
    const std::string fifth = "1~x~10~5~0\n2~238\n";
    struct Case {
        const char *what;
        std::string tail;
        bool torn;
    };
    const Case cases[] = {
        {"a torn last line", fifth + "5~142~14", true},
        {"a line of an unknown kind", fifth + "8~1\n5~142~144~696~698\n", false},
    };
    for (const Case &c : cases) {
        vtest::TempDir data;
        const std::string path = data.path() + "/" + vtest::kNtSeriesName;
        const std::string text = vtest::NtSeriesText(c.tail);
        vtest::WriteFile(path, text);
        const std::string offset = std::to_string(c.torn ? text.rfind('\n') + 1 : text.find("8~1"));
        for (const Output &output : {kOutputs[0], kOutputs[2]}) {
            SCOPED_TRACE(std::string(output.label) + ", " + c.what);
            vtest::TempDir out;
            const auto run = vtest::Run({vtest::BuiltProgram("tezo_rivovav"), "-zkdunix", path, "-begin",
                                         "01-Dec-2026:10:00", "-end", "01-Dec-2026:11:00", output.options[0],
                                         output.options[1]},
                                        {}, {"VANTREL_LIBRARY=" + vtest::StageRoot(), "TZ=UTC", "LC_ALL=C"},
                                        out.path());
            const std::string said = run.out + run.err;
            if (c.torn) {
                EXPECT_EQ(run.status, 0) << said;
                EXPECT_NE(said.find("Collector file " + path + " ends inside its last record (offset " + offset),
                          std::string::npos)
                    << said;
                EXPECT_FALSE(vtest::DirNames(out.path()).empty());
            } else {
                EXPECT_NE(run.status, 0) << said;
                EXPECT_LT(run.status, 128) << "ended by a signal";
                EXPECT_NE(said.find("Collector file " + path + " is damaged: a line of an unknown kind (offset " +
                                    offset + ")"),
                          std::string::npos)
                    << said;
                EXPECT_EQ(vtest::DirNames(out.path()), std::vector<std::string>{});
            }
        }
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

// A collector file that cannot be opened fails every output kind with the
// file and the reason, and nothing else: not "no data for the period".
TEST(DamagedSeries, AFileThatCannotBeOpenedSaysWhy) {
    vtest::TempDir data;
    const std::string loop = data.file("wqhsx_loop_2026Dec01.zkd-1");
    std::filesystem::create_symlink(loop, loop);
    struct Case {
        std::string path, reason;
    };
    const Case cases[] = {{data.file("wqhsx_none_2026Dec01.zkd-1"), "No such file or directory"},
                          {loop, "Too many levels of symbolic links"}};
    for (const Case &c : cases) {
        for (const Output &output : kOutputs) {
            SCOPED_TRACE(std::string(output.label) + ", " + c.reason);
            vtest::TempDir out;
            const auto run = RunOn(output, c.path, out.path());
            EXPECT_NE(run.status, 0);
            EXPECT_LT(run.status, 128);
            const std::string said = run.out + run.err;
            EXPECT_NE(said.find("Cannot open collector file " + c.path + ": " + c.reason), std::string::npos) << said;
            EXPECT_EQ(said.find("holds no data"), std::string::npos) << said;
            EXPECT_TRUE(vtest::DirNames(out.path()).empty());
        }
    }
}
