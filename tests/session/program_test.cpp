// The installed planner run as a user runs it: in an empty folder, on the
// MERG file the analyzer writes from the shipped sample.
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <regex>
#include <string>
#include <vector>

#include "program_fixture.h"

namespace {

// Runs the planner binary as a child process and judges it by exit status, by what it prints and
// by the files it leaves. GoogleTest builds a new fixture for each test, so tests share nothing,
// but successive runs inside one test share a folder and see each other's files. Where a test
// checks the exact contents of a folder or needs its own environment, it bypasses the fixture's
// helper and starts the program directly with the same home folder. Later checks often depend on a
// file from an earlier run, so the earlier run has to come first.
std::string Login() {
    const passwd *entry = getpwuid(geteuid());
    // A user id without a password entry, as can happen in a container, falls back to "user"; the
    // expected file name then uses that word.
    return entry && entry->pw_name ? entry->pw_name : "user";
}

// For the login "ann" this gives "vantrel_ann.memory", which the tests look for in the folder the
// planner ran in.
std::string MemoryName() { return "vantrel_" + Login() + ".memory"; }

// How often `part` stands in `text`.
std::size_t Count(const std::string &text, const std::string &part) {
    std::size_t n = 0;
    // The search resumes one character after each hit, so overlapping hits count too: "aa" stands
    // twice in "aaa".
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

using vtest::SampleMerg;

// Adds nothing to the fixture; it gives the tests in this file a suite name of their own.
class PlanProgram : public stest::PlanProgramTest {};

TEST_F(PlanProgram, UnknownOptionPrintsUsageAndFails) {
    const auto run = Plan({"-Z", "x.txt"});
    EXPECT_NE(run.status, 0);
    // The message must repeat the rejected option in brackets and end its line there.
    EXPECT_NE(run.err.find("tezo_planner: command line qualifier unknown! (-Z)\n"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("% plan  [flag] ... file ..\n"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("     -g          Run Growth Analaysis\n"), std::string::npos);
    EXPECT_NE(run.err.find("     -LOG file   output log filename\n"), std::string::npos);

    // -LOG is the last word, so nothing is left to serve as its argument, and the error must name
    // that option.
    const auto missing = Plan({"-R", "a.memory", "-LOG"});
    EXPECT_NE(missing.status, 0);
    EXPECT_NE(missing.err.find("requires an argument! (-LOG)"), std::string::npos) << missing.err;
}

TEST_F(PlanProgram, NoModeWritesTheMemoryFileAndSucceeds) {
    // none.memory does not exist in the fresh folder, yet the run must succeed and print nothing.
    const auto run = Plan({"-R", "none.memory", "-LOG", "r.log"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
    // The whole file is compared, so an extra line would fail. The 0 is the number of nodes held;
    // after a run on the sample the same place holds 1.
    EXPECT_EQ(vtest::ReadFile(File(MemoryName())),
              "WQH_MEMORY_VERSION  1\nWQH_WORKLOAD_DEFINITIONS\n0\n; --------------------------------------\n");
    EXPECT_NE(vtest::ReadFile(File("r.log")).find("Tezo Plan"), std::string::npos);

    // -nevu: no memory file on exit.
    std::filesystem::remove(File(MemoryName()));
    // The first run left a memory file in this same folder. It is removed beforehand, or the next
    // check would find the old one.
    EXPECT_EQ(Plan({"-nevu", "central", "-LOG", "r.log"}).status, 0);
    EXPECT_FALSE(Has(MemoryName()));
}

TEST_F(PlanProgram, ClassifyOnly) {
    CopySample();
    const auto run = Plan({"saturn.merg", "-c", "-LOG", "r.log"});
    EXPECT_EQ(run.status, 0) << run.err << vtest::ReadFile(File("r.log"));
    EXPECT_TRUE(Has("saturn.clas"));
    EXPECT_TRUE(Has("saturn.usr"));
    EXPECT_TRUE(Has("saturn.pred"));
    EXPECT_TRUE(Has("_cluster.wand"));
    // Classification stops short of the model, so the class file and its reports exist but no base
    // model does.
    EXPECT_FALSE(Has("_cluster.base"));
    // Joining both streams checks in one step that neither carried any text.
    EXPECT_EQ(run.out + run.err, "");
    // The memory file keeps the node and its files for the next session.
    const std::string memory = vtest::ReadFile(File(MemoryName()));
    // The count of 1 is followed by the node, its MERG file and the class file made in this run,
    // in that order.
    EXPECT_NE(memory.find("WQH_WORKLOAD_DEFINITIONS\n1\nsaturn\nsaturn.merg\nsaturn.clas\n"), std::string::npos)
        << memory;
    // The pattern ends at the opening quote, so the first class may have any name.
    EXPECT_NE(memory.find("class_name                  1 \""), std::string::npos) << memory;
}

TEST_F(PlanProgram, AnalyseBuildsTheBaseModelAndItsReports) {
    CopySample();
    const auto run = Plan({"saturn.merg", "-LOG", "r.log"});
    const std::string log = vtest::ReadFile(File("r.log"));
    EXPECT_EQ(run.out + run.err, "");
    // These reports are expected even from a build that cannot run the model, so they are checked
    // before the test may skip.
    for (const char *name : {"saturn.usr", "saturn.pred", "_cluster.wand", "_cluster.vald", "_cluster.pred",
                             "_saturn.pred"})
        EXPECT_TRUE(Has(name)) << name << "\n" << log;
    // GTEST_SKIP leaves the test here. The exit status is checked only afterwards, so such a build
    // is skipped and not failed.
    if (log.find("is not part of this build") != std::string::npos)
        GTEST_SKIP() << "the model run and the base model files are not in this build:\n" << log;
    EXPECT_EQ(run.status, 0) << log;
    ASSERT_TRUE(Has("_cluster.base"));
    const std::string base = vtest::ReadFile(File("_cluster.base"));
    EXPECT_NE(base.find("CPU:NAME=saturn:"), std::string::npos);
    EXPECT_NE(base.find("NCPU=4:"), std::string::npos);
    EXPECT_NE(base.find("WORKLOAD:CPU=saturn:CLASS="), std::string::npos);
    EXPECT_EQ(log.find("-ERROR"), std::string::npos) << log;

    // The second run starts from the base file and not from the MERG file, and -MS gives its
    // system report another name so that both can be compared below.
    const auto again = Plan({"_cluster.base", "-MS", "m.pred", "-LOG", "m.log"});
    EXPECT_EQ(again.status, 0) << vtest::ReadFile(File("m.log"));
    EXPECT_EQ(vtest::ReadFile(File("m.log")).find("-ERROR"), std::string::npos) << vtest::ReadFile(File("m.log"));
    EXPECT_TRUE(Has("m.pred"));
    EXPECT_TRUE(Has("saturn.pred"));
    // The system statistics give the period measured (four hours less the
    // first interval) both times: the base file keeps it.
    for (const char *name : {"_cluster.pred", "m.pred"}) {
        const std::string report = vtest::ReadFile(File(name));
        // The inner search finds the heading of the utilization table and the outer one the first
        // saturn row after it. If the heading is absent, the outer search starts at npos and fails
        // too, so the assertion below catches both cases.
        const std::size_t row = report.find("\nsaturn   ", report.find("Hostname            Util%"));
        ASSERT_NE(row, std::string::npos) << name << "\n" << report;
        // Takes the last seven characters of the row, just before its newline. Four hours are
        // 14400 seconds, and 14100 leaves out a first interval of 300.
        EXPECT_EQ(report.substr(report.find('\n', row + 1) - 7, 7), "  14100") << name;
        // The sample's collector writes the Solaris code 10, which the
        // configuration names as the MERG reader does.
        const std::size_t config = report.find("\nsaturn     ", report.find("Hostname   CPU Type"));
        ASSERT_NE(config, std::string::npos) << name << "\n" << report;
        // Only 80 characters from the row's start are searched, so the system name further down
        // the report cannot satisfy the check.
        EXPECT_NE(report.substr(config, 80).find(" SunOS "), std::string::npos) << report.substr(config, 80);
    }
}

TEST_F(PlanProgram, ReportNamesFollowTheOptions) {
    CopySample();
    // The names for -U, -CD and -MD serve as stems: the node is added and the extension replaced,
    // so users.txt becomes users_saturn.usr. The names for -CS, -V, -MS and -B are used as given.
    const auto run = Plan({"saturn.merg", "-U", "users.txt", "-CD", "detail.txt", "-MD", "model.txt", "-CS", "cs.txt",
                           "-V", "v.txt", "-MS", "ms.txt", "-B", "b.base", "-LOG", "r.log"});
    EXPECT_EQ(run.status, 0) << vtest::ReadFile(File("r.log"));
    for (const char *name : {"users_saturn.usr", "detail_saturn.wand", "model_saturn.pred", "cs.txt", "v.txt",
                             "ms.txt", "b.base"})
        EXPECT_TRUE(Has(name)) << name;

    // With -nevu only the base model file is written, named after it.
    vtest::TempDir other;
    std::filesystem::copy_file(SampleMerg(), other.file("saturn.merg"));
    const auto central = vtest::Run({vtest::BuiltProgram("tezo_planner"), "saturn.merg", "-nevu", "central", "-LOG",
                                     "r.log"},
                                    {}, {"HOME=" + home_.path()}, other.path());
    EXPECT_EQ(central.status, 0) << vtest::ReadFile(other.file("r.log"));
    // An exact list, so a report or a memory file left behind would fail it. This is why the run
    // has a folder of its own.
    EXPECT_EQ(vtest::DirNames(other.path()), (std::vector<std::string>{"central.base", "r.log", "saturn.merg"}));
}

TEST_F(PlanProgram, SaturationOfTheSampleBaseModel) {
    CopySample();
    // Stops the test on failure, since the saturation runs below take their input from this run.
    ASSERT_EQ(Plan({"saturn.merg", "-LOG", "r.log"}).status, 0) << vtest::ReadFile(File("r.log"));
    ASSERT_TRUE(Has("_cluster.base"));
    const auto run = Plan({"-s", "-step", "25", "-maxstep", "100", "-satfile", "sat", "_cluster.base", "-LOG", "s.log"});
    const std::string log = vtest::ReadFile(File("s.log"));
    EXPECT_EQ(run.status, 0) << log;
    // An M in the suffix marks negative growth: M00075 is the step shown as -75 in the CSV file,
    // and 00000 is the unchanged load.
    for (const char *name : {"sat.rpt_00000", "sat.rpt_M00025", "sat.rpt_M00050", "sat.rpt_M00075", "sat.rpt_00025",
                             "sat.csv"})
        EXPECT_TRUE(Has(name)) << name << "\n" << log;
    const std::string csv = vtest::ReadFile(File("sat.csv"));
    EXPECT_NE(csv.find(",Percent Growth,Resp,"), std::string::npos) << csv;
    EXPECT_NE(csv.find(",-75"), std::string::npos) << csv;

    // For the central server: the plan file only.
    vtest::TempDir other;
    std::filesystem::copy_file(File("_cluster.base"), other.file("_cluster.base"));
    // No -LOG is given, so the folder must hold just the input and the plan, and a failure shows
    // the program's own output.
    const auto central = vtest::Run({vtest::BuiltProgram("tezo_planner"), "-s", "-nevu", "site", "-hrth", "2.5",
                                     "_cluster.base"},
                                    {}, {"HOME=" + home_.path()}, other.path());
    EXPECT_EQ(central.status, 0) << central.out << central.err;
    EXPECT_EQ(vtest::DirNames(other.path()), (std::vector<std::string>{"_cluster.base", "site.plan"}));
    const std::string plan = vtest::ReadFile(other.file("site.plan"));
    // rfind with position 0 can match only at the start, so this tests that the plan begins with
    // this header and that its first data row is for -75 percent.
    EXPECT_EQ(plan.rfind("ISSUEDTO,VANTREL\nPLANNER-VERSION V1.0\nDATA_START\n200,-75.0000,", 0), 0u) << plan;
    EXPECT_NE(plan.find("\n901,95,80,80,80,80,80,90\nDATA_END\n"), std::string::npos) << plan;
}

TEST_F(PlanProgram, MissingInputFails) {
    EXPECT_NE(Plan({"nothere.merg", "-LOG", "r.log"}).status, 0);
    EXPECT_NE(Plan({"nothere.clas", "-LOG", "r.log"}).status, 0);
    EXPECT_NE(Plan({"nothere.base", "-LOG", "r.log"}).status, 0);
    EXPECT_NE(Plan({"-SCR", "nothere.scr", "-LOG", "r.log"}).status, 0);
    // All four runs log to r.log, and the script run came last, so its missing file must be named
    // there.
    EXPECT_NE(vtest::ReadFile(File("r.log")).find("nothere.scr"), std::string::npos);

    // A script that stops at an error fails the run; one that ends succeeds.
    vtest::WriteFile(File("t.scr"), "! a comment\n\nmodify node nowhere ncpu 2\n");
    // No model was loaded before the script, so the node it modifies cannot be found, and the
    // error must reach the exit status.
    EXPECT_NE(Plan({"-SCR", "t.scr", "-LOG", "s.log"}).status, 0);
    EXPECT_NE(vtest::ReadFile(File("s.log")).find("Node nowhere is not in the model"), std::string::npos);
    vtest::WriteFile(File("ok.scr"), "! nothing to do\nexit\n");
    EXPECT_EQ(Plan({"-SCR", "ok.scr", "-LOG", "s.log"}).status, 0);

    // Without its device databases the planner stops with a failure.
    vtest::TempDir empty_root;
    std::vector<std::string> argv{vtest::BuiltProgram("tezo_planner"), "-R", "x.memory"};
    // Started directly because the fixture's helper passes only HOME, while this run must also
    // point VANTREL_LIBRARY at an empty folder.
    const auto run = vtest::Run(argv, {}, {"HOME=" + home_.path(), "VANTREL_LIBRARY=" + empty_root.path()}, dir_.path());
    EXPECT_NE(run.status, 0);
}

// A damaged MERG file fails the run with the file, the line and the field,
// and nothing is written but the log: no class file, report or base model.
TEST_F(PlanProgram, DamagedMergFilesFailWithTheirPlace) {
    const std::string sample = vtest::ReadFile(SampleMerg());
    std::vector<std::string> lines;
    // Splits the sample into lines without their newlines. It relies on the last line ending in a
    // newline too, because end + 1 is where the next search begins.
    for (std::size_t at = 0; at < sample.size();) {
        const std::size_t end = sample.find('\n', at);
        lines.push_back(sample.substr(at, end - at));
        at = end + 1;
    }
    // Gives the zero-based index of the first line from `from` on that starts with `head`. The
    // tilde in the head keeps "1~" from matching a record of type 10 or 11. Expected line numbers
    // add 1 to these indices.
    auto first = [&](const std::string &head, std::size_t from = 0) {
        for (std::size_t i = from; i < lines.size(); ++i)
            if (lines[i].rfind(head, 0) == 0) return i;
        ADD_FAILURE() << "no line begins with " << head;
        return lines.size();
    };
    auto join = [](const std::vector<std::string> &kept) {
        std::string text;
        for (const std::string &l : kept) text += l + "\n";
        return text;
    };
    const std::size_t counters = first("1~"), process = first("8~"), per_disk = first("23~");
    // Starting one past the first process finds the next one, which marks where the first
    // process's records end.
    const std::size_t second_process = first("8~", process + 1);
    ASSERT_EQ(per_disk, first("23~", process));   // the first process has per-disk records

    struct Case {
        std::string label, text, where;
    };
    std::vector<Case> cases;
    // Keeps everything before the second process, so each remaining line is intact. The damage is
    // reported at the first "1~" record, not at the end of the file.
    cases.push_back({"cut at a line end after a whole process",
                     join({lines.begin(), lines.begin() + static_cast<long>(second_process)}),
                     "line " + std::to_string(counters + 1) + ", field 111: "});
    std::vector<std::string> garbage = lines;
    // Replaces the line and does not insert one, so the other lines keep their numbers.
    garbage[per_disk] = "garbage line ~~ 17";
    cases.push_back({"a garbage line", join(garbage), "line " + std::to_string(per_disk + 1) + ", the record type: "});
    std::vector<std::string> fewer = lines;
    fewer.erase(fewer.begin() + static_cast<long>(per_disk));
    // With one line removed no single line is malformed, so the place reported is the process
    // record that the missing line belonged to.
    cases.push_back({"a per-disk record short", join(fewer), "line " + std::to_string(process + 1) + ", field 405: "});
    std::vector<std::string> letter = lines;
    // Position 3 is just past "23~". The inner search finds the tilde after the next field, the
    // outer one the tilde after the field following it, and the last + 1 steps onto the third. In
    // "23~5~7~9~" these are 4, 6 and 7, so the 9 would be overwritten.
    const std::size_t third = letter[per_disk].find('~', letter[per_disk].find('~', 3) + 1) + 1;   // field 471
    letter[per_disk][third] = 'x';
    cases.push_back({"a letter in a number", join(letter), "line " + std::to_string(per_disk + 1) + ", field 471: "});

    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        // A new folder for each case, so the listing at the end shows only what this run left.
        vtest::TempDir work;
        vtest::WriteFile(work.file("saturn.merg"), c.text);
        std::vector<std::string> argv{vtest::BuiltProgram("tezo_planner"), "saturn.merg", "-LOG", "r.log"};
        const auto run = vtest::Run(argv, {}, {"HOME=" + home_.path()}, work.path());
        const std::string log = vtest::ReadFile(work.file("r.log"));
        EXPECT_EQ(run.status, 1) << log;
        // The expected place ends in a colon and a space, so a longer field number with the same
        // first digits would not match.
        EXPECT_NE(log.find("VANTREL-ERROR  The MERG file saturn.merg is damaged: " + c.where), std::string::npos)
            << log;
        // The failed run writes nothing, no session memory file either.
        const std::vector<std::string> left = vtest::DirNames(work.path());
        EXPECT_EQ(left, (std::vector<std::string>{"r.log", "saturn.merg"}));
    }
}

// A reference database the run needs (the device databases) fails it with
// its name; one it can do without (the disk and CPU model databases) gives
// one warning naming it and what is assumed, and the run's figures are
// those of the default model, never a 0 from a database that was not read.
TEST_F(PlanProgram, MissingReferenceDatabases) {
    const std::string sample = std::string(VANTREL_SOURCE_DIR) + "/data/sample/wqhsx_saturn_2026Dec01.zkd-1";
    // Runs the analyzer on the raw sample and then the planner on the resulting MERG file, both in
    // `dir` and both reading their databases from `root`.
    auto run_both = [&](const std::string &root, const std::string &dir, vtest::RunResult *analyzer,
                        vtest::RunResult *planner) {
        // The fixed time zone and locale keep the -begin and -end hours and the system's "No such
        // file or directory" text the same on every machine.
        const std::vector<std::string> env{"HOME=" + home_.path(), "VANTREL_LIBRARY=" + root, "TZ=UTC", "LC_ALL=C"};
        *analyzer = vtest::Run({vtest::BuiltProgram("tezo_rivovav"), "-zkdunix", sample, "-begin",
                                "01-Dec-2026:08:00", "-end", "01-Dec-2026:12:00", "-merg", "saturn.merg"},
                               {}, env, dir);
        // An analyzer that failed may leave no MERG file. The shipped one then takes its place, so
        // the planner is tested on the missing database and not on a missing input.
        if (!vtest::FileExists(dir + "/saturn.merg"))
            std::filesystem::copy_file(SampleMerg(), dir + "/saturn.merg");
        *planner = vtest::Run({vtest::BuiltProgram("tezo_planner"), "saturn.merg", "-LOG", "r.log"}, {}, env, dir);
    };
    vtest::TempDir whole;
    vtest::RunResult analyzer, planner;
    // The run with all databases present supplies the MERG file and base model that the cases
    // below are compared with.
    run_both(vtest::StageRoot(), whole.path(), &analyzer, &planner);
    ASSERT_EQ(planner.status, 0) << vtest::ReadFile(whole.file("r.log"));
    const std::string base = vtest::ReadFile(whole.file("_cluster.base"));
    // The disk the database has no model for keeps its measured time per
    // I/O (4.75 ms) as its seek, with no drive cache.
    ASSERT_TRUE(std::regex_search(base, std::regex("DISK:NAME=saturn_sd0:TYPE=UNKNOWN:SEEK=4\\.7[0-9]*:HDA_CACHE=0\\.0+:")))
        << base;

    struct Case {
        const char *database;
        bool needed;
        // The end of the expected warning, saying what is used instead. It is null for a needed
        // database, whose branch leaves the loop body before reading it.
        const char *assumed;
    };
    const Case cases[] = {
        {"vantrel_scsi.dba", true, nullptr},
        {"vantrel_disk.dba", false, "every disk is taken as the default disk model UNKNOWN"},
        {"vantrel_sunsolariscpu.dba", false, "every processor of its system is taken as the default model UNKNOWN"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.database);
        vtest::TempDir root, work;
        // Each case works on a full copy of the staged tree with one database removed, so the
        // staged tree stays whole and the missing file is the only difference.
        std::filesystem::copy(vtest::StageRoot(), root.path(), std::filesystem::copy_options::recursive);
        std::filesystem::remove(root.file(std::string("db/") + c.database));
        const std::string path = root.path() + "/db/" + c.database;
        run_both(root.path(), work.path(), &analyzer, &planner);
        const std::string log = vtest::ReadFile(work.file("r.log"));
        if (c.needed) {
            const std::string said = "Cannot read the reference database " + path + ": No such file or directory";
            EXPECT_EQ(analyzer.status, 1) << analyzer.err;
            EXPECT_NE(analyzer.err.find(said), std::string::npos) << analyzer.err;
            EXPECT_NE(planner.status, 0);
            // The planner may report this in its log or on its error stream, so both are searched
            // together.
            EXPECT_NE((log + planner.err).find(said), std::string::npos) << log << planner.err;
            EXPECT_FALSE(vtest::FileExists(work.file("_cluster.base")));
            continue;
        }
        // The analyzer names the disk types of its report from the disk
        // model database; it reads no CPU model database.
        const std::string said = "VANTREL-WARNING  The reference database " + path +
                                 " cannot be read (No such file or directory): " + c.assumed;
        EXPECT_EQ(analyzer.status, 0) << analyzer.err;
        EXPECT_EQ(analyzer.err.find("-ERROR"), std::string::npos) << analyzer.err;
        // At most one, not exactly one: the analyzer does not read every database, so it may have
        // nothing to warn about.
        EXPECT_LE(Count(analyzer.err, said), 1u) << analyzer.err;
        // The warning contains the file name once, so equal counts mean that no other message
        // mentions the database.
        EXPECT_EQ(Count(analyzer.err, c.database), Count(analyzer.err, said)) << analyzer.err;
        // The analyzer's MERG output must not change by a byte when one of these databases is
        // missing.
        EXPECT_EQ(vtest::ReadFile(work.file("saturn.merg")), vtest::ReadFile(whole.file("saturn.merg")));
        EXPECT_EQ(planner.status, 0) << log;
        // The planner, unlike the analyzer, must warn exactly once, and the next check rules out
        // any other mention of the file.
        EXPECT_EQ(Count(log, said), 1u) << log;
        EXPECT_EQ(Count(log, c.database), 1u) << log;
        EXPECT_EQ(log.find("-ERROR"), std::string::npos) << log;
        // The sample's disks and processor are of models no database lists:
        // the default model gives the same base model.
        EXPECT_EQ(vtest::ReadFile(work.file("_cluster.base")), base);
    }
}

}  // namespace
