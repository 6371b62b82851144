// The conversion run: export sets of each source system into collector data
// files that the readers and the analyzer read back with the export's
// figures; its failures leave no file.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "di_driver.h"
#include "di_model.h"
#include "di_wip.h"
#include "mwa_convert.h"
#include "mwa_fixture.h"
#include "test_support.h"
#include "zkd_reader.h"

namespace {

using mwatest::Family;

struct FamilyFacts {
    Family family;
    int intervalType, machineType;
    int userId, systemId, idleId;
    const char *version;
};

const FamilyFacts kFamilies[] = {
    {Family::Hp, 6, 8, 803, 805, 802, "P720_64"},
    {Family::Sun, 7, 6, 605, 606, 607, "P720"},
    {Family::Aix, 6, 8, 802, 803, 804, "P720_64"},
};

class ConvertTest : public ::testing::Test {
  protected:
    void SetUp() override {
        saved_ = {solaris, hpux, aix, is_linux};
        zkdResetAllDataCtx();
    }
    void TearDown() override { solaris = saved_[0], hpux = saved_[1], aix = saved_[2], is_linux = saved_[3]; }

    // Converts as the Motif analyzer does: the platform flags from the export's family.
    int Convert(Family f, const std::string &begin, const std::string &end, std::size_t room = 1024) {
        solaris = f == Family::Sun;
        aix = f == Family::Aix;
        hpux = f == Family::Hp;
        is_linux = 0;
        std::vector<char> result(room + 1, 'x');
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const int r = ExtractMWAandCreateZkd(export_.path().c_str(), out_.path().c_str(), "mwhost", nullptr,
                                             begin.c_str(), end.c_str(), result.data(), room, 0);
        stdout_ = testing::internal::GetCapturedStdout();
        stderr_ = testing::internal::GetCapturedStderr();
        result_ = r == 1 ? std::string(result.data()) : std::string();
        EXPECT_EQ(result[room], 'x'); // nothing written past the buffer
        return r;
    }

    // The export set a fuzzer found (one text, its files separated by
    // "FUZZ-NEXT-FILE"), as the day's Solaris export files.
    void WriteFoundSet(const std::string &found) const {
        std::size_t at = 0;
        for (const char *ext : {"cfg", "gbl", "prc", "dsk", "net"}) {
            const std::size_t next = found.find("FUZZ-NEXT-FILE", at);
            vtest::WriteFile(mwatest::ExportFile(export_.path(), Family::Sun, "mwhost", "2011Mar07", ext),
                             found.substr(at, next == std::string::npos ? std::string::npos : next - at));
            at = next == std::string::npos ? found.size() : next + 14;
        }
    }

    std::vector<std::string> OutputFiles() const {
        std::vector<std::string> names;
        for (const auto &e : std::filesystem::directory_iterator(out_.path())) names.push_back(e.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string Output(Family f, const std::string &day) const {
        return out_.file(std::string(mwatest::OutputPrefix(f)) + "_mwhost_" + day + ".zkd-1");
    }

    vtest::TempDir export_, out_;
    std::string stdout_, stderr_, result_;
    std::vector<int> saved_;
};

TEST_F(ConvertTest, ADayOfEachFamilyGivesTheExportFigures) {
    for (const FamilyFacts &ff : kFamilies) {
        SCOPED_TRACE(mwatest::OutputPrefix(ff.family));
        mwatest::WriteDay(export_.path(), {.family = ff.family, .cpus = 4});
        ASSERT_EQ(Convert(ff.family, "07-Mar-2011:00:00", "07-Mar-2011:23:59"), 1) << stderr_;
        const std::string path = Output(ff.family, "2011Mar07");
        EXPECT_EQ(result_, path);
        EXPECT_EQ(OutputFiles(), std::vector<std::string>{std::filesystem::path(path).filename()});

        const mwatest::ConvertedFile file = mwatest::ReadConverted(path, ff.family);
        ASSERT_EQ(file.error, "");
        EXPECT_TRUE(file.magic);
        ASSERT_FALSE(file.records.empty());
        EXPECT_EQ(file.records[0].type, 500);
        EXPECT_EQ(file.Count(ff.intervalType), 288);
        EXPECT_EQ(file.Count(5), 1);
        const mwatest::Record *config = file.First(5);
        ASSERT_NE(config, nullptr);
        EXPECT_EQ(config->fields.at(501).text, ff.version);

        // One GLOB line a window: fields 5, 10, 85 per cent become 1500,
        // 3000 and 25500 hundredths of the 300-second interval.
        const auto cpus = file.All(1);
        ASSERT_EQ(cpus.size(), 288u);
        for (const mwatest::Record *c : cpus) {
            EXPECT_EQ(c->fields.at(101).number, 3000);
            EXPECT_EQ(c->fields.at(102).number, 1500);
            EXPECT_EQ(c->fields.at(103).number, 25500);
        }
        // Without processor lines every configured processor gets the shares.
        const auto machines = file.All(ff.machineType);
        ASSERT_EQ(machines.size(), 288u * 4);
        EXPECT_EQ(machines[3]->fields.at(ff.userId).number, 3000);
        EXPECT_EQ(machines[3]->fields.at(ff.systemId).number, 1500);
        EXPECT_EQ(machines[3]->fields.at(ff.idleId).number, 25500);
        EXPECT_EQ(file.Count(4), 288 * 2);
        EXPECT_EQ(file.Count(2), 288);
        const auto disk = file.First(2);
        ASSERT_NE(disk, nullptr);
        EXPECT_EQ(disk->fields.at(201).text, "c0t0d0");
        std::filesystem::remove(path);
    }
}

TEST_F(ConvertTest, TheAnalyzerReadsAConvertedSolarisDay) {
    mwatest::WriteDay(export_.path(), {.family = Family::Sun, .cpus = 2});
    const std::string program = vtest::BuiltProgram("tezo_rivovav");
    const vtest::RunResult convert =
        vtest::Run({program, "-mwa_to_zkd", "-mwa", export_.path(), "-zkdunix", out_.path(), "-host", "mwhost",
                    "-begin", "07-Mar-2011:00:00", "-end", "07-Mar-2011:23:59"});
    ASSERT_EQ(convert.status, 0) << convert.err;
    EXPECT_NE(convert.out.find("MWA driver... \n"), std::string::npos);
    EXPECT_NE(convert.out.find("convert to zkd from MWA \n"), std::string::npos);
    const std::string path = Output(Family::Sun, "2011Mar07");
    EXPECT_NE(convert.out.find(path), std::string::npos);

    const std::string dump = out_.file("dump.csv");
    const vtest::RunResult run = vtest::Run(
        {program, "-zkdunix", path, "-begin", "07-Mar-2011:00:00", "-end", "07-Mar-2011:23:59", "-dump", dump});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string text = vtest::ReadFile(dump);
    // Each processor: 10 % user, 5 % system, 85 % idle.
    EXPECT_NE(text.find("ZKDSOLCPU,07-Mar-2011 12:00:00,1,10.000000,0.000000,5.000000,85.000000,"), std::string::npos);
    EXPECT_NE(text.find("ZKDSOLSYS,07-Mar-2011 12:00:00,15.000000,5.000000,10.000000,0.000000,85.000000,"),
              std::string::npos);
    EXPECT_NE(text.find("\"oracle\",\"dba\""), std::string::npos);
    EXPECT_NE(text.find("\"c0t0d0\""), std::string::npos);
}

TEST_F(ConvertTest, AFailedConversionFailsTheAnalyzerRun) {
    mwatest::WriteDay(export_.path(), {.family = Family::Sun, .withGlobal = false});
    const vtest::RunResult run =
        vtest::Run({vtest::BuiltProgram("tezo_rivovav"), "-mwa_to_zkd", "-mwa", export_.path(), "-zkdunix", out_.path(),
                    "-host", "mwhost", "-begin", "07-Mar-2011:00:00", "-end", "07-Mar-2011:23:59"});
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.out.find("Open Failed (" + export_.path() + "/wqhs_mwa_mwhost_2011Mar07.gbl)"), std::string::npos);
    EXPECT_NE(run.err.find("Unable to open data collector context\n"), std::string::npos);
    EXPECT_EQ(run.out.find("convert to zkd from MWA"), std::string::npos);
    EXPECT_TRUE(OutputFiles().empty());
}

// What a conversion writes is bounded by what the export holds: a
// configuration line asking for more processors than any real system runs
// (each of them a machine record every interval when no processor lines
// come) or a memory the file cannot carry is refused, and nothing is
// written. The first case is the set a fuzzer found: 2.7 KB asking for 9000
// processors. A large machine is converted whole, also past what the
// analyzer's model holds of it: every processor a machine record of every
// interval.
TEST_F(ConvertTest, AConfigurationAskingForMoreThanTheExportHoldsIsRefused) {
    const std::string found = vtest::ReadFile(std::string(VANTREL_SOURCE_DIR) + "/tests/data/repro/mwa_export_set");
    WriteFoundSet(found);
    ASSERT_EQ(Convert(Family::Sun, "07-Mar-2011:00:00", "07-Mar-2011:23:59"), 0);
    EXPECT_NE(stderr_.find("The configuration line of " +
                           mwatest::ExportFile(export_.path(), Family::Sun, "mwhost", "2011Mar07", "cfg") +
                           " gives 9000 processors; a system has 0 to 4096: the MeasureWare export cannot be "
                           "converted"),
              std::string::npos)
        << stderr_;
    EXPECT_TRUE(OutputFiles().empty());

    struct Case {
        std::int64_t cpus;
        std::int64_t memory;
        const char *refusal;   // null: converted
    };
    const Case cases[] = {{128, 1048576, nullptr},
                          {DI_MAX_CPUS + 1, 1048576, nullptr},
                          {MWA_MAX_PROCESSORS, 1048576, nullptr},
                          {MWA_MAX_PROCESSORS + 1, 1048576, "gives 4097 processors"},
                          {-1, 1048576, "gives -1 processors"},
                          {2, -5, "gives a memory of -5 KB"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.cpus);
        mwatest::WriteDay(export_.path(), {.family = Family::Sun, .cpus = 2});
        vtest::WriteFile(mwatest::ExportFile(export_.path(), Family::Sun, "mwhost", "2011Mar07", "cfg"),
                         "heading one\nheading two\n" +
                             mwatest::ConfLine(Family::Sun, mwatest::WallStamp(2011, 3, 7), "mwhost",
                                               static_cast<int>(c.cpus), c.memory) +
                             "\n");
        std::filesystem::remove_all(out_.path());
        std::filesystem::create_directory(out_.path());
        const int converted = Convert(Family::Sun, "07-Mar-2011:12:00", "07-Mar-2011:12:30");
        if (!c.refusal) {
            ASSERT_EQ(converted, 1) << stderr_;
            const mwatest::ConvertedFile file = mwatest::ReadConverted(result_, Family::Sun);
            const std::size_t intervals = file.All(7).size();
            EXPECT_GT(intervals, 0u);
            EXPECT_EQ(file.All(6).size(), intervals * static_cast<std::size_t>(c.cpus));
            continue;
        }
        EXPECT_EQ(converted, 0);
        EXPECT_NE(stderr_.find(c.refusal), std::string::npos) << stderr_;
        EXPECT_TRUE(OutputFiles().empty());
    }
}

// The analyzer as a user runs it: the fuzzer's set fails with the
// configuration's refusal and writes nothing; a machine of more processors
// than the analyzer's model holds converts whole (every processor a machine
// record of every interval), and its reduction says once that the load of
// the processors past the model is left out.
TEST_F(ConvertTest, TheAnalyzerRefusesTheFoundSetAndConvertsALargeMachineWhole) {
    const std::string program = vtest::BuiltProgram("tezo_rivovav");
    const std::vector<std::string> convert = {program,  "-mwa_to_zkd", "-mwa",   export_.path(),      "-zkdunix",
                                              out_.path(), "-host",    "mwhost", "-begin",            "07-Mar-2011:00:00",
                                              "-end",   "07-Mar-2011:23:59"};
    WriteFoundSet(vtest::ReadFile(std::string(VANTREL_SOURCE_DIR) + "/tests/data/repro/mwa_export_set"));
    const vtest::RunResult refused = vtest::Run(convert);
    EXPECT_EQ(refused.status, 1) << refused.err;
    EXPECT_NE(refused.err.find("gives 9000 processors; a system has 0 to 4096: the MeasureWare export cannot be "
                               "converted"),
              std::string::npos)
        << refused.err;
    EXPECT_EQ(refused.out.find("Finished writing the data"), std::string::npos) << refused.out;
    EXPECT_TRUE(OutputFiles().empty());

    for (const std::filesystem::path &e : std::filesystem::directory_iterator(export_.path()))
        std::filesystem::remove(e);
    const int cpus = DI_MAX_CPUS + 72;
    mwatest::WriteDay(export_.path(), {.family = Family::Sun, .cpus = cpus});
    const vtest::RunResult converted = vtest::Run(convert);
    ASSERT_EQ(converted.status, 0) << converted.err;
    const std::string path = Output(Family::Sun, "2011Mar07");
    {
        const mwatest::ConvertedFile file = mwatest::ReadConverted(path, Family::Sun);
        EXPECT_EQ(file.All(6).size(), file.All(7).size() * static_cast<std::size_t>(cpus));
        EXPECT_EQ(file.All(7).size(), 288u);
    }
    vtest::TempDir work;
    const vtest::RunResult reduced =
        vtest::Run({program, "-zkdunix", path, "-begin", "07-Mar-2011:00:00", "-end", "07-Mar-2011:23:59", "-merg",
                    work.file("m.merg")},
                   {}, {}, work.path());
    ASSERT_EQ(reduced.status, 0) << reduced.err;
    const std::string said = reduced.out + reduced.err;
    const std::string full = "The model holds at most 128 processors; the load of 72 more is left out";
    const std::size_t at = said.find(full);
    EXPECT_NE(at, std::string::npos) << said;
    EXPECT_EQ(said.find(full, at + 1), std::string::npos) << said;
}

// A conversion writes the intervals whose global lines the export holds
// whole, no more: the fuzzer's set asking for the most processors a node
// may have, all of whose global lines are broken, converts into nothing and
// says so; a day whose global lines cover an hour gives that hour.
TEST_F(ConvertTest, IntervalsAreTheOnesTheExportsGlobalLinesGive) {
    std::string found = vtest::ReadFile(std::string(VANTREL_SOURCE_DIR) + "/tests/data/repro/mwa_export_set");
    found.replace(found.find(",9000/800,"), 10, ",128,");
    WriteFoundSet(found);
    ASSERT_EQ(Convert(Family::Sun, "07-Mar-2011:00:00", "07-Mar-2011:23:59"), 0);
    EXPECT_NE(stderr_.find("The MeasureWare export " +
                           mwatest::ExportFile(export_.path(), Family::Sun, "mwhost", "2011Mar07", "gbl") +
                           " holds no usable global line in the period: nothing was converted"),
              std::string::npos)
        << stderr_;
    EXPECT_TRUE(OutputFiles().empty());

    // Global lines from 12:05 to 13:00 only: twelve intervals, each with its
    // processors.
    mwatest::WriteDay(export_.path(), {.family = Family::Sun, .cpus = 2});
    const std::string gbl = mwatest::ExportFile(export_.path(), Family::Sun, "mwhost", "2011Mar07", "gbl");
    const std::vector<std::string> lines = vtest::Lines(vtest::ReadFile(gbl));
    std::string hour = lines[0] + "\n" + lines[1] + "\n";
    for (std::size_t k = 2 + 144; k < 2 + 156; ++k) hour += lines[k] + "\n";
    vtest::WriteFile(gbl, hour);
    ASSERT_EQ(Convert(Family::Sun, "07-Mar-2011:00:00", "07-Mar-2011:23:59"), 1) << stderr_;
    const mwatest::ConvertedFile file = mwatest::ReadConverted(result_, Family::Sun);
    EXPECT_EQ(file.Count(7), 12);
    EXPECT_EQ(file.Count(6), 24);
}

// What the HP-UX and AIX readers deliver of a converted day.
struct ReaderFns {
    int (*all)(const char *, int, std::tm *, std::tm *);
    int (*open)(ZkdDataContext *);
    int (*read)(ZkdDataContext *);
    int (*close)(ZkdDataContext *);
    void (*reset)();
};

// One interval a reader delivered.
struct ReadInterval {
    std::time_t start;
    bool machines;
    double idleShare;
};

double IdleShare(const ZkdDataContext &ctx);

// The intervals of the period; `said` gets what the reader printed.
std::vector<ReadInterval> ReadBack(const ReaderFns &r, const std::string &path, std::time_t from, std::time_t to,
                                   std::string *said) {
    r.reset();
    zkdResetAllDataCtx();
    std::vector<ReadInterval> seen;
    testing::internal::CaptureStdout();
    if (r.all(path.c_str(), 1, nullptr, nullptr) == 1) {
        ZkdDataContext ctx{};
        ctx.intervalStart = from;
        ctx.intervalEnd = to;
        r.open(&ctx);
        while (r.read(&ctx) == 1 && seen.size() < 1000)
            seen.push_back({ctx.intervalStart, ctx.machineList != nullptr, IdleShare(ctx)});
        r.close(&ctx);
    }
    *said = testing::internal::GetCapturedStdout();
    r.reset();
    return seen;
}

double IdleShare(const ZkdDataContext &ctx) {
    double busy = 0, idle = 0;
    for (const ZkdCtxMac *m = ctx.machineList; m; m = m->next) {
        busy += m->userTime + m->systemTime;
        idle += m->idleTime;
    }
    return busy + idle > 0 ? idle / (busy + idle) : -1;
}

TEST_F(ConvertTest, TheHpuxAndAixReadersReadTheConvertedFiles) {
    const std::pair<Family, ReaderFns> readers[] = {
        {Family::Hp,
         {zkdhpuxGetFileDataAll, zkdhpuxOpenDataContext, zkdhpuxReadDataContext, zkdhpuxCloseDataContext,
          zkdhpuxResetReader}},
        {Family::Aix,
         {zkdaixGetFileDataAll, zkdaixOpenDataContext, zkdaixReadDataContext, zkdaixCloseDataContext,
          zkdaixResetReader}},
    };
    for (const auto &[family, fns] : readers) {
        SCOPED_TRACE(mwatest::OutputPrefix(family));
        mwatest::WriteDay(export_.path(), {.family = family, .cpus = 2});
        ASSERT_EQ(Convert(family, "07-Mar-2011:00:00", "07-Mar-2011:23:59"), 1) << stderr_;
        const std::time_t from = MwaCvtVMSTimeStr("07-Mar-2011:00:00"), to = MwaCvtVMSTimeStr("07-Mar-2011:23:59");
        std::string said;
        const std::vector<ReadInterval> seen = ReadBack(fns, result_, from, to, &said);
        SCOPED_TRACE(said);
        EXPECT_GE(seen.size(), 280u);
        int withMachines = 0;
        for (const ReadInterval &i : seen) {
            if (!i.machines) continue;
            ++withMachines;
            EXPECT_NEAR(i.idleShare, 0.85, 1e-6);
        }
        EXPECT_GE(withMachines, 280);
        std::filesystem::remove(result_);
    }
}

TEST_F(ConvertTest, MissingFilesGiveTheirMessagesAndNoOutput) {
    // No global file: the day cannot be opened.
    mwatest::WriteDay(export_.path(), {.family = Family::Sun, .withGlobal = false});
    EXPECT_EQ(Convert(Family::Sun, "07-Mar-2011:00:00", "07-Mar-2011:23:59"), 0);
    const std::string gbl = mwatest::ExportFile(export_.path(), Family::Sun, "mwhost", "2011Mar07", "gbl");
    EXPECT_NE(stdout_.find("Open Failed (" + gbl + ") No such file or directory\n"), std::string::npos);
    EXPECT_NE(stdout_.find("Open Failed, (" +
                           mwatest::ExportFile(export_.path(), Family::Sun, "mwhost", "2011Mar07", "cpu") + ")"),
              std::string::npos);
    EXPECT_NE(stderr_.find("Unable to open data collector context\n"), std::string::npos);
    EXPECT_TRUE(OutputFiles().empty());

    // No configuration: nothing can be written.
    mwatest::WriteDay(export_.path(), {.family = Family::Sun, .withConfig = false});
    EXPECT_EQ(Convert(Family::Sun, "07-Mar-2011:00:00", "07-Mar-2011:23:59"), 0);
    EXPECT_NE(stderr_.find("No configuration line in"), std::string::npos);
    EXPECT_TRUE(OutputFiles().empty());

    // A configuration of a system without a collector layout.
    mwatest::WriteDay(export_.path(), {.family = Family::Sun, .system_name = "Linux"});
    EXPECT_EQ(Convert(Family::Sun, "07-Mar-2011:00:00", "07-Mar-2011:23:59"), 0);
    EXPECT_NE(stderr_.find("The operating system Linux"), std::string::npos);
    EXPECT_TRUE(OutputFiles().empty());

    // No export at all for a period that ends before it starts.
    EXPECT_EQ(Convert(Family::Sun, "07-Mar-2011:10:00", "07-Mar-2011:09:00"), 0);
    EXPECT_NE(stderr_.find("Unable to open data collector context\n"), std::string::npos);
    EXPECT_EQ(Convert(Family::Sun, "7 March", "07-Mar-2011:09:00"), 0);
    EXPECT_NE(stderr_.find("error creating MWA_CONTEXT\n"), std::string::npos);
    EXPECT_TRUE(OutputFiles().empty());
}

TEST_F(ConvertTest, TheOutputIsNamedByTheFamilyWritten) {
    // An HP-UX export found under the Solaris prefix (as the analyzer's
    // command line looks for it) is written as an HP-UX file.
    mwatest::WriteDay(export_.path(), {.family = Family::Hp});
    for (const char *ext : {"cfg", "gbl", "prc", "dsk", "net", "vol"}) {
        const std::string hp = mwatest::ExportFile(export_.path(), Family::Hp, "mwhost", "2011Mar07", ext);
        if (vtest::FileExists(hp))
            std::filesystem::rename(hp, mwatest::ExportFile(export_.path(), Family::Sun, "mwhost", "2011Mar07", ext));
    }
    ASSERT_EQ(Convert(Family::Sun, "07-Mar-2011:00:00", "07-Mar-2011:23:59"), 1) << stderr_;
    EXPECT_EQ(result_, Output(Family::Hp, "2011Mar07"));
    EXPECT_EQ(OutputFiles(), std::vector<std::string>{"wqhh_mwhost_2011Mar07.zkd-1"});
    EXPECT_EQ(mwatest::ReadConverted(result_, Family::Hp).First(5)->fields.at(501).text, "P720_64");
}

TEST_F(ConvertTest, PeriodsAndTheirIntervals) {
    mwatest::WriteDay(export_.path(), {.family = Family::Aix});
    // The first window is closed at both ends: starting on a line's time it
    // takes that line and the next.
    struct Case {
        const char *begin, *end;
        int intervals, lines;
    };
    const Case cases[] = {
        {"07-Mar-2011:00:00", "07-Mar-2011:23:59:59", 288, 288}, // seconds are not read
        {"07-Mar-2011:12:00", "07-Mar-2011:12:00", 1, 2},        // one minute
        {"07-Mar-2011:12:00", "07-Mar-2011:12:59", 12, 13},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.begin + std::string(" ") + c.end);
        ASSERT_EQ(Convert(Family::Aix, c.begin, c.end), 1) << stderr_;
        const mwatest::ConvertedFile file = mwatest::ReadConverted(result_, Family::Aix);
        EXPECT_EQ(file.Count(6), c.intervals);
        EXPECT_EQ(file.Count(1), c.lines);
        // Interval times: the period start, then one second after every five-minute mark.
        const auto intervals = file.All(6);
        ASSERT_FALSE(intervals.empty());
        EXPECT_EQ(intervals[0]->fields.at(601).number, MwaCvtVMSTimeStr(c.begin));
        if (intervals.size() > 1) {
            EXPECT_EQ(intervals[1]->fields.at(601).number, MwaCvtVMSTimeStr(c.begin) + 301);
        }
    }
}

TEST_F(ConvertTest, EveryDayOfAPeriodIsConverted) {
    mwatest::WriteDay(export_.path(), {.family = Family::Hp, .user = 10, .system = 5, .idle = 85});
    mwatest::WriteDay(export_.path(), {.family = Family::Hp, .day = 8, .user = 20, .system = 10, .idle = 70});
    ASSERT_EQ(Convert(Family::Hp, "07-Mar-2011:10:00", "08-Mar-2011:09:00"), 1) << stderr_;
    EXPECT_EQ(result_, Output(Family::Hp, "2011Mar07"));
    const mwatest::ConvertedFile first = mwatest::ReadConverted(Output(Family::Hp, "2011Mar07"), Family::Hp);
    const mwatest::ConvertedFile second = mwatest::ReadConverted(Output(Family::Hp, "2011Mar08"), Family::Hp);
    ASSERT_EQ(first.error, "");
    ASSERT_EQ(second.error, "");
    // 10:00 to midnight, then midnight to 09:00, in 300-second windows.
    EXPECT_EQ(first.Count(6), 168);
    EXPECT_EQ(second.Count(6), 108);
    EXPECT_EQ(first.Count(500), 1);
    EXPECT_EQ(second.Count(500), 1);
    // Each day's figures come from that day's export.
    ASSERT_NE(second.First(1), nullptr);
    EXPECT_EQ(first.First(1)->fields.at(101).number, 3000);
    EXPECT_EQ(second.First(1)->fields.at(101).number, 6000);

    // A later day without its export fails the run, and no day is kept.
    std::filesystem::remove(mwatest::ExportFile(export_.path(), Family::Hp, "mwhost", "2011Mar08", "gbl"));
    std::filesystem::remove(Output(Family::Hp, "2011Mar07"));
    std::filesystem::remove(Output(Family::Hp, "2011Mar08"));
    EXPECT_EQ(Convert(Family::Hp, "07-Mar-2011:10:00", "08-Mar-2011:09:00"), 0);
    EXPECT_NE(stderr_.find("Unable to open data collector context\n"), std::string::npos);
    EXPECT_TRUE(OutputFiles().empty());
}

// The Motif analyzer's progress dialog follows the windows.
std::vector<DiWipState> wip_calls;

TEST_F(ConvertTest, TheProgressDialogFollowsTheWindows) {
    mwatest::WriteDay(export_.path(), {.family = Family::Sun});
    wip_calls.clear();
    DiSetWipHooks([](DiWipState *s) { wip_calls.push_back(*s); }, [](DiWipState *s) { wip_calls.push_back(*s); });
    const int r = Convert(Family::Sun, "07-Mar-2011:12:00", "07-Mar-2011:12:59");
    DiSetWipHooks(nullptr, nullptr);
    ASSERT_EQ(r, 1) << stderr_;
    ASSERT_EQ(wip_calls.size(), 1u + 12u + 1u);
    const std::time_t start = MwaCvtVMSTimeStr("07-Mar-2011:12:00");
    EXPECT_EQ(wip_calls[0].start, start);
    EXPECT_EQ(wip_calls[0].end, start + 59 * 60);
    EXPECT_EQ(wip_calls[0].finished, 0);
    EXPECT_NE(std::string(wip_calls[0].label).find("wqhs_mwhost_2011Mar07.zkd-1"), std::string::npos);
    EXPECT_STREQ(wip_calls[0].word, "Converting MWA to zkd-1 from: ");
    EXPECT_EQ(wip_calls[1].current, start + 300);
    EXPECT_EQ(wip_calls[12].current, start + 3600);
    EXPECT_EQ(wip_calls.back().finished, 1);
}

TEST_F(ConvertTest, TheResultBufferIsNotOverrun) {
    mwatest::WriteDay(export_.path(), {.family = Family::Sun});
    const std::size_t needed = Output(Family::Sun, "2011Mar07").size() + 1;
    EXPECT_EQ(Convert(Family::Sun, "07-Mar-2011:12:00", "07-Mar-2011:12:10", needed - 1), 0);
    EXPECT_NE(stderr_.find("longer than its buffer"), std::string::npos);
    EXPECT_TRUE(OutputFiles().empty());
    EXPECT_EQ(Convert(Family::Sun, "07-Mar-2011:12:00", "07-Mar-2011:12:10", needed), 1);
    EXPECT_EQ(result_, Output(Family::Sun, "2011Mar07"));
}

// A conversion in a process whose files may not grow past 64 KB: a day does
// not fit. Exits 0 when the conversion failed.
[[noreturn]] void ConvertWithSmallFiles(const std::string &exportDir, const std::string &outDir) {
    const rlimit limit{65536, 65536};
    setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, SIG_IGN);
    solaris = 1;
    char result[1024] = "";
    const int r = ExtractMWAandCreateZkd(exportDir.c_str(), outDir.c_str(), "mwhost", nullptr, "07-Mar-2011:00:00",
                                         "07-Mar-2011:23:59", result, sizeof result, 0);
    std::fflush(nullptr);
    std::_Exit(r == 0 ? 0 : 3);
}

TEST_F(ConvertTest, AWriteErrorFailsTheRunAndRemovesTheFile) {
    mwatest::WriteDay(export_.path(), {.family = Family::Sun});
    const std::string exportDir = export_.path(), outDir = out_.path();
    EXPECT_EXIT(ConvertWithSmallFiles(exportDir, outDir), ::testing::ExitedWithCode(0),
                "Cannot write the collector file");
    EXPECT_TRUE(OutputFiles().empty());
}

// Export stamps are the host's wall clock: a summer day converted in winter
// keeps each line in the window of its own time, and the readers put the
// intervals back at the period's local times.
TEST_F(ConvertTest, TimeZonesRoundTripThroughTheReaders) {
    struct ZoneReset {
        ~ZoneReset() { tzset(); }
    } reset;
    vtest::ScopedEnv zone("TZ", "EST5EDT,M3.2.0,M11.1.0");
    tzset();
    mwatest::WriteDay(export_.path(), {.family = Family::Hp, .month = 7, .cpus = 1});
    const int r = Convert(Family::Hp, "07-Jul-2011:00:00", "07-Jul-2011:23:59");
    ASSERT_EQ(r, 1) << stderr_;
    const mwatest::ConvertedFile file = mwatest::ReadConverted(result_, Family::Hp);
    EXPECT_EQ(file.Count(6), 288);
    EXPECT_EQ(file.Count(1), 288); // every window got its line
    EXPECT_EQ(file.First(6)->fields.at(601).number, mwatest::WallStamp(2011, 7, 7) + 4 * 3600);
    EXPECT_EQ(file.First(5)->fields.at(508).number, -18000);

    const std::time_t from = MwaCvtVMSTimeStr("07-Jul-2011:00:00"), to = MwaCvtVMSTimeStr("07-Jul-2011:23:59");
    std::string said;
    const std::vector<ReadInterval> seen =
        ReadBack({zkdhpuxGetFileDataAll, zkdhpuxOpenDataContext, zkdhpuxReadDataContext, zkdhpuxCloseDataContext,
                  zkdhpuxResetReader},
                 result_, from, to, &said);
    ASSERT_GE(seen.size(), 280u) << said;
    EXPECT_GE(seen.front().start, from);
    EXPECT_LT(seen.front().start, from + 900);
    EXPECT_NEAR(seen.front().idleShare, 0.85, 1e-9);
}

} // namespace

namespace {

// Inserts lines after the two heading lines of an export file.
void InsertLines(const std::string &path, const std::string &lines) {
    std::string text = vtest::ReadFile(path);
    const auto second = text.find('\n', text.find('\n') + 1);
    text.insert(second + 1, lines);
    vtest::WriteFile(path, text);
}

}  // namespace

// Broken export lines are refused with a warning naming file and line and
// never become figures: a line that begins with a NUL byte, a GLOB line cut
// after its seventh field (it once became 100 % system CPU), a value no
// float holds and a DISK line without a name. The day converts as it would
// without them.
TEST_F(ConvertTest, BrokenLinesAreRefusedWithAWarningEach) {
    mwatest::WriteDay(export_.path(), {.family = Family::Sun, .cpus = 2});
    ASSERT_EQ(Convert(Family::Sun, "07-Mar-2011:00:00", "07-Mar-2011:23:59"), 1) << stderr_;
    const std::string path = Output(Family::Sun, "2011Mar07");
    const std::string clean = vtest::ReadFile(path);
    std::filesystem::remove(path);

    const std::int64_t t = mwatest::WallStamp(2011, 3, 7, 0, 10);
    const std::string whole = mwatest::GlobLine(Family::Sun, t, 10, 5, 85);
    std::string cut;
    for (int commas = 0, i = 0; i < static_cast<int>(whole.size()); ++i) {
        if (whole[i] == ',' && ++commas == 7) break;
        cut += whole[i];
    }
    const std::string gbl = mwatest::ExportFile(export_.path(), Family::Sun, "mwhost", "2011Mar07", "gbl");
    const std::string dsk = mwatest::ExportFile(export_.path(), Family::Sun, "mwhost", "2011Mar07", "dsk");
    InsertLines(gbl, std::string(1, '\0') + whole + "\n" + cut + "\n" + mwatest::GlobLine(Family::Sun, t, 1e40, 5, 85) +
                         "\n");
    InsertLines(dsk, mwatest::DiskLine(Family::Sun, t, 7, "", 100) + "\n");

    ASSERT_EQ(Convert(Family::Sun, "07-Mar-2011:00:00", "07-Mar-2011:23:59"), 1) << stderr_;
    EXPECT_TRUE(vtest::ReadFile(path) == clean) << "the refused lines changed the figures";
    const std::string said = stdout_ + stderr_;
    for (const std::string &warning :
         {"Line 3 of the export file " + gbl + " holds a NUL byte", "Line 4 of the export file " + gbl + " lacks fields",
          "Line 5 of the export file " + gbl + " holds a value too large for its field",
          "Line 3 of the export file " + dsk + " lacks fields"}) {
        EXPECT_NE(said.find(warning), std::string::npos) << warning << "\n" << said;
        EXPECT_EQ(said.find(warning, said.find(warning) + 1), std::string::npos) << "warned twice: " << warning;
    }
}
