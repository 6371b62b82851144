// The analyzer's output files are written whole or not at all: two runs
// writing the same MERG file, report, tabular report or dump at once each
// leave a whole file, and a run whose write fails (a file-size limit standing
// in for a full disk) fails and leaves no file, temporary or not.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "test_support.h"

namespace {

const std::string kSample = std::string(VANTREL_SOURCE_DIR) + "/data/sample/wqhsx_saturn_2026Dec01.zkd-1";

std::vector<std::string> Analyzer(const std::vector<std::string> &outputs) {
    std::vector<std::string> argv = {vtest::BuiltProgram("tezo_rivovav"), "-zkdunix", kSample, "-begin",
                                     "01-Dec-2026:08:00", "-end", "01-Dec-2026:12:00"};
    argv.insert(argv.end(), outputs.begin(), outputs.end());
    return argv;
}

// True when the line holds a time of day and a year ("03:40:07 2026"), as the
// page heads that carry the time of the run do.
bool HasClock(const std::string &line) {
    auto digit = [&](std::size_t i) { return i < line.size() && std::isdigit(static_cast<unsigned char>(line[i])); };
    for (std::size_t i = 0; i + 13 <= line.size(); ++i)
        if (digit(i) && digit(i + 1) && line[i + 2] == ':' && digit(i + 3) && digit(i + 4) && line[i + 5] == ':' &&
            digit(i + 6) && digit(i + 7) && line[i + 8] == ' ' && digit(i + 9) && digit(i + 10) && digit(i + 11) &&
            digit(i + 12))
            return true;
    return false;
}

// The file without the lines that carry a clock time.
std::string Content(const std::string &path) {
    std::istringstream in(vtest::ReadFile(path));
    std::string kept;
    for (std::string line; std::getline(in, line);)
        if (!HasClock(line)) kept += line + "\n";
    return kept;
}

std::vector<std::string> Env() { return {"VANTREL_LIBRARY=" + vtest::StageRoot(), "TZ=UTC", "LC_ALL=C"}; }

struct OutputKind {
    const char *label;
    std::vector<std::string> options;   // relative names: the runs work in their folder
};

const OutputKind kKinds[] = {
    {"MERG and report", {"-merg", "out.merg", "-report", "out.rpt"}},
    {"tabular report", {"-tabrpt"}},
    {"dump", {"-dump", "out.dump"}},
};

}  // namespace

TEST(WholeOutputs, RunsWritingTheSameFilesAtOnceEachLeaveWholeFiles) {
    for (const OutputKind &kind : kKinds) {
        SCOPED_TRACE(kind.label);
        vtest::TempDir alone, shared;
        const auto reference = vtest::Run(Analyzer(kind.options), {}, Env(), alone.path());
        ASSERT_EQ(reference.status, 0) << reference.err;
        const std::vector<std::string> names = vtest::DirNames(alone.path());
        ASSERT_FALSE(names.empty());
        for (int round = 0; round < 2; ++round) {
            const auto runs = vtest::RunTogether({Analyzer(kind.options), Analyzer(kind.options),
                                                  Analyzer(kind.options)},
                                                 Env(), shared.path());
            for (const auto &run : runs) EXPECT_EQ(run.status, 0) << run.err;
            ASSERT_EQ(vtest::DirNames(shared.path()), names);
            for (const std::string &name : names)
                EXPECT_TRUE(Content(shared.file(name)) == Content(alone.file(name))) << name;
        }
    }
}

TEST(WholeOutputs, FailedWritesLeaveNoFile) {
    for (const OutputKind &kind : kKinds) {
        SCOPED_TRACE(kind.label);
        vtest::TempDir dir;
        vtest::RunResult run;
        {
            vtest::FileSizeLimit limit(1024);
            run = vtest::Run(Analyzer(kind.options), {}, Env(), dir.path());
        }
        EXPECT_NE(run.status, 0);
        EXPECT_LT(run.status, 128) << "ended by a signal";
        EXPECT_NE(run.err.find("Cannot "), std::string::npos) << run.err;
        EXPECT_EQ(vtest::DirNames(dir.path()), std::vector<std::string>{});
    }
}

// A symlink planted at a name the writer could use for its temporary file
// (the fixed "<name>.tmp" of old, or any other) never redirects the output:
// the temporary file is made with mkstemp, which refuses a name that exists.
TEST(WholeOutputs, SymlinksAtTemporaryNamesRedirectNothing) {
    for (const OutputKind &kind : kKinds) {
        SCOPED_TRACE(kind.label);
        vtest::TempDir alone, dir;
        ASSERT_EQ(vtest::Run(Analyzer(kind.options), {}, Env(), alone.path()).status, 0);
        const std::vector<std::string> names = vtest::DirNames(alone.path());
        const std::string victim = dir.file("victim");
        vtest::WriteFile(victim, "must stay\n");
        for (const std::string &name : names)
            for (const char *suffix : {".tmp", ".XXXXXX", ".tmp.XXXXXX"})
                std::filesystem::create_symlink(victim, dir.file(name + suffix));
        const auto run = vtest::Run(Analyzer(kind.options), {}, Env(), dir.path());
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(vtest::ReadFile(victim), "must stay\n");
        for (const std::string &name : names) {
            EXPECT_FALSE(std::filesystem::is_symlink(dir.file(name))) << name;
            EXPECT_TRUE(Content(dir.file(name)) == Content(alone.file(name))) << name;
        }
    }
}

// Every output option of the analyzer, with the files it names (relative:
// the runs work in their folder; -tabrpt writes a name of its own).
const std::vector<std::vector<std::string>> kEveryOutput = {
    {"-merg", "n.merg"},
    {"-report", "n.rpt"},
    {"-merg", "n.merg", "-report", "n.rpt"},
    {"-tabrpt"},
    {"-dump", "d.dmp"},
    {"-csv_utilization", "u.csv"},
    {"-csv_per_processor", "p.csv"},
    {"-csv_memory_utilization", "m.csv"},
    {"-csv_memory_mode", "mm.csv"},
    {"-csv_page_fault", "pf.csv"},
    {"-csv_io", "io.csv"},
    {"-dump", "d.dmp", "-csv_io", "io.csv", "-csv_util", "u.csv"},
    {"-merg", "n.merg", "-dump", "d.dmp", "-csv_io", "io.csv", "-tabrpt"},
};

// A folder holding an earlier file under every name an output option takes,
// and a file of the user's own.
struct EarlierFiles {
    vtest::TempDir dir;
    std::vector<std::string> names = {"d.dmp", "io.csv", "m.csv", "mm.csv", "n.merg", "n.rpt",
                                      "notes.txt", "p.csv", "pf.csv", "u.csv"};
    EarlierFiles() {
        for (const std::string &name : names) vtest::WriteFile(dir.file(name), "earlier " + name + "\n");
    }
    // Every file is there as it was, and nothing else is.
    void ExpectUntouched() const {
        EXPECT_EQ(vtest::DirNames(dir.path()), names);
        for (const std::string &name : names) EXPECT_EQ(vtest::ReadFile(dir.file(name)), "earlier " + name + "\n");
    }
};

// A run that ends through a fatal exit (here a collector file of an unknown
// collector version) leaves the folder exactly as it found it, whatever it
// was asked to write: the files of earlier runs as they were, no temporary
// file, no output.
TEST(WholeOutputs, AFatalExitLeavesTheFolderAsItWas) {
    const std::string unknown = std::string(VANTREL_SOURCE_DIR) + "/tests/data/repro/wqhsx_node_2012Feb22.zkd-1";
    for (const auto &outputs : kEveryOutput) {
        SCOPED_TRACE(outputs[0] + (outputs.size() > 2 ? " ..." : ""));
        EarlierFiles earlier;
        std::vector<std::string> argv = {vtest::BuiltProgram("tezo_rivovav"), "-zkdunix", unknown, "-begin",
                                         "22-Feb-2012:00:00", "-end", "22-Feb-2012:23:59"};
        argv.insert(argv.end(), outputs.begin(), outputs.end());
        const auto run = vtest::Run(argv, {}, Env(), earlier.dir.path());
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_NE(run.err.find("Unrecognized data collector version"), std::string::npos) << run.err;
        earlier.ExpectUntouched();
    }
}

// A dump is laid out for Solaris and Windows NT collector files only. Asked
// of another platform's file (or of a name no platform's prefix begins, a
// file that need not exist), the run fails and says so before it makes a
// file: an earlier dump of that name stays as it was. It used to write an
// empty dump over it and exit 0.
TEST(WholeOutputs, ADumpOfAFileWithoutADumpLayoutFailsAndLeavesTheEarlierDump) {
    vtest::TempDir data;
    const std::string sample = vtest::ReadFile(kSample);
    for (const char *name : {"wqha_saturn_2026Dec01.zkd-1", "wqhh_saturn_2026Dec01.zkd-1",
                             "wqhl_saturn_2026Dec01.zkd-1", "saturn_2026Dec01.zkd-1"}) {
        SCOPED_TRACE(name);
        const std::string path = data.file(name);
        if (std::string(name) != "saturn_2026Dec01.zkd-1") vtest::WriteFile(path, sample);
        EarlierFiles earlier;
        const auto run = vtest::Run({vtest::BuiltProgram("tezo_rivovav"), "-zkdunix", path, "-begin",
                                     "01-Dec-2026:08:00", "-end", "01-Dec-2026:12:00", "-dump", "d.dmp"},
                                    {}, Env(), earlier.dir.path());
        EXPECT_EQ(run.status, 1) << run.out << run.err;
        EXPECT_NE(run.err.find("The data file " + path +
                               " has no dump layout (Solaris and Windows NT collector files have one): no dump "
                               "d.dmp is written"),
                  std::string::npos)
            << run.err;
        EXPECT_EQ(run.out.find("Finished writing the data"), std::string::npos) << run.out;
        earlier.ExpectUntouched();
    }
}
