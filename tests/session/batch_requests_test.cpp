// The planner in batch as a user runs it, on requests it must refuse or
// carry out whole: hand-edited base files, command lines with a value or a
// mode missing, scripts, a run killed half-way, one class's growth from the
// memory file and a growth run with no room at its base load.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "program_fixture.h"

namespace {

// The sample's base model file, built once by the planner from its MERG file
// (-nevu: the base file only, named after it).
const std::string &SampleBase() {
    static vtest::TempDir dir;
    static const std::string path = [] {
        std::filesystem::copy_file(vtest::SampleMerg(), dir.file("saturn.merg"));
        const auto run = vtest::Run({vtest::BuiltProgram("tezo_planner"), "saturn.merg", "-nevu", "sample"}, {},
                                    {"HOME=" + dir.path()}, dir.path());
        EXPECT_EQ(run.status, 0) << run.out << run.err;
        return dir.file("sample.base");
    }();
    return path;
}

// The sample split into two classes by a memory file: "web" (the web
// server's processes) and the catch-all "rest"; `growth` is web's
// class_growth.
std::string TwoClassMemory(const std::string &growth) {
    return "WQH_MEMORY_VERSION  1\nWQH_WORKLOAD_DEFINITIONS\n0\n"
           "class_name                  1 \"web\"\n"
           "class_type                  1 \"Single-Threaded Server\"\n"
           "class_ptype                 1 \"Open\"\n"
           "class_user                  1 \"webservd\"\n"
           "class_growth                1 \"" +
           growth +
           "\"\n"
           "class_name                  2 \"rest\"\n"
           "class_type                  2 \"Single-Threaded Server\"\n"
           "class_ptype                 2 \"Open\"\n"
           "class_catch_all             2 \"1\"\n";
}

// One figure of a saturation run's DTR file: the column `column` (0 from the
// left) of the row of the class at the step.
double DtrFigure(const std::string &csv, const std::string &cls, int step, int column) {
    for (const std::string &line : vtest::Lines(csv)) {
        std::vector<std::string> cells;
        std::size_t start = 0;
        for (std::size_t comma; (comma = line.find(',', start)) != std::string::npos; start = comma + 1)
            cells.push_back(line.substr(start, comma - start));
        cells.push_back(line.substr(start));
        if (cells.size() > static_cast<std::size_t>(column) && cells[2] == cls &&
            std::atof(cells[3].c_str()) == step)
            return std::atof(cells[static_cast<std::size_t>(column)].c_str());
    }
    ADD_FAILURE() << "no row of " << cls << " at step " << step << " in\n" << csv;
    return 0.0;
}

class PlanBatch : public stest::PlanProgramTest {
  protected:
    // What the folder holds, without the session memory file every run
    // leaves (named after the login).
    std::vector<std::string> Names() const {
        std::vector<std::string> names = vtest::DirNames(dir_.path());
        std::erase_if(names, [](const std::string &name) { return name.ends_with(".memory"); });
        return names;
    }
    // The two-class base model of the sample, its web class growing by
    // `growth` percent a step.
    void TwoClassBase(const std::string &name, const std::string &growth) {
        vtest::TempDir work;
        std::filesystem::copy_file(vtest::SampleMerg(), work.file("saturn.merg"));
        vtest::WriteFile(work.file("two.memory"), TwoClassMemory(growth));
        const auto run = vtest::Run({vtest::BuiltProgram("tezo_planner"), "-R", "two.memory", "saturn.merg", "-nevu",
                                     "two", "-LOG", "a.log"},
                                    {}, {"HOME=" + work.path()}, work.path());
        ASSERT_EQ(run.status, 0) << vtest::ReadFile(work.file("a.log"));
        std::filesystem::copy_file(work.file("two.base"), File(name));
    }
};

// The text with the value of the first field KEY=... (at a line start or
// after a ":") replaced, or with the whole field removed for an empty
// value; `line` gets the field's line number.
std::string EditField(const std::string &text, const std::string &key, const std::string &value, long *line) {
    std::size_t at = std::string::npos;
    for (const char *before : {":", "\n"}) at = std::min(at, text.find(before + key + "="));
    if (at == std::string::npos) {
        ADD_FAILURE() << key << " is not in the base file";
        return text;
    }
    ++at;
    *line = static_cast<long>(std::count(text.begin(), text.begin() + static_cast<long>(at), '\n')) + 1;
    const std::size_t end = text.find_first_of(":\\\n", at);
    if (value.empty()) return text.substr(0, at) + text.substr(end + 1);   // the field and its ':'
    return text.substr(0, at) + key + "=" + value + text.substr(end);
}

// The line where the record holding `line` begins: the first of the lines
// before it that end with "\".
long RecordLine(const std::string &text, long line) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    while (line > 1 && lines[static_cast<std::size_t>(line - 2)].ends_with("\\")) --line;
    return line;
}

TEST_F(PlanBatch, BaseFileFiguresTheModelCannotUseAreRefused) {
    struct Case {
        const char *key, *value;
        bool damaged;   // not a number at all, or missing: the damage message
        const char *record = "";
    };
    const Case cases[] = {
        {"NCPU", "-4", false},        {"NCPU", "0", false},         {"NCPU", "2.5", false},
        {"NCPU", "", true, "CPU"},    {"CPU_TIME", "1e308", false}, {"CPU_TIME", "-1", false},
        {"CPU_TIME", "nan", true},    {"CPU_TIME", "", true, "WORKLOAD"}, {"THINK", "-1", false},
        {"USERS", "-3", false},       {"MPL", "-1", false},         {"ARRIVAL_RATE", "-5", false},
        {"IOSIZE", "-16", false},     {"IOVZT", "-2", false},       {"READ", "1.5", false},
        {"SEEK", "-8.4", false},      {"HDA_CACHE", "1.5", false},  {"THRESHOLD", "150", false},
        {"LOAD", "-5", false},
    };
    const std::string good = vtest::ReadFile(SampleBase());
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.value);
        std::filesystem::remove_all(dir_.path());
        std::filesystem::create_directory(dir_.path());
        long line = 0;
        vtest::WriteFile(File("bad.base"), EditField(good, c.key, c.value, &line));
        // A key that is missing is reported where its record begins.
        if (!*c.value) line = RecordLine(good, line);
        const auto run = Plan({"-s", "-satfile", "sat", "-MS", "m.pred", "bad.base", "-LOG", "r.log"});
        const std::string log = Read("r.log");
        EXPECT_NE(run.status, 0) << log;
        const std::string where =
            !*c.value  ? "bad.base is damaged at line " + std::to_string(line) + ": the " + c.record + " record has no " +
                             c.key
            : c.damaged ? "bad.base is damaged at line " + std::to_string(line) + ": " + c.key
                        : "bad.base, line " + std::to_string(line) + ": " + c.key + "=" + c.value + " is refused";
        EXPECT_NE(log.find("VANTREL-ERROR  "), std::string::npos) << log;
        EXPECT_NE(log.find(where), std::string::npos) << "wanted: " << where << "\n" << log;
        EXPECT_EQ(log.find("Running the model"), std::string::npos) << log;
        EXPECT_EQ(Names(), (std::vector<std::string>{"bad.base", "r.log"}));
    }
    // The file as the planner wrote it reads and solves.
    std::filesystem::copy_file(SampleBase(), File("good.base"));
    EXPECT_EQ(Plan({"good.base", "-MS", "m.pred", "-LOG", "g.log"}).status, 0) << Read("g.log");
}

TEST_F(PlanBatch, CommandLinesMissingAValueOrAModeAreRefused) {
    struct Case {
        std::vector<std::string> words;
        const char *says;
    };
    const Case cases[] = {
        {{"-s", "-satfile", "-LOG", "l", "x.base"}, "requires an argument! (-satfile)"},
        {{"x.base", "-MS", "-LOG", "l"}, "requires an argument! (-MS)"},
        {{"-s", "x.base", "-LOG"}, "requires an argument! (-LOG)"},
        {{"-s", "x.base", "-maxstep", "-LOG", "l"}, "requires an argument! (-maxstep)"},
        {{"-s", "x.base", "-step", "-LOG", "l"}, "requires an argument! (-step)"},
        {{"-s", "x.base", "-hrth", "-LOG", "l"}, "requires an argument! (-hrth)"},
        {{"-s", "x.base", "-step", "0", "-LOG", "l"}, "must not be 0! (-step)"},
        {{"-B", "x.base", "-MS", "x", "-LOG", "l"}, "needs a MERG, class or base model file, or -SCR! (-B)"},
        {{"-s", "-R", "x.memory", "-LOG", "l"}, "needs a base model file! (-s)"},
    };
    std::filesystem::copy_file(SampleBase(), File("x.base"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.words.front() + " ... " + c.words.back());
        const auto run = Plan(c.words);
        EXPECT_NE(run.status, 0);
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("% plan  [flag] ... file ..\n"), std::string::npos) << run.err;
        // Nothing run, nothing written: no log, no "-LOG.csv".
        EXPECT_EQ(vtest::DirNames(dir_.path()), std::vector<std::string>{"x.base"});
    }
    // A negative step is a value, not an option.
    const auto less = Plan({"-s", "-step", "-50", "-maxstep", "2", "-satfile", "less", "x.base", "-LOG", "l"});
    EXPECT_EQ(less.status, 0) << Read("l");
    EXPECT_TRUE(vtest::FileExists(File("less.rpt_M00050"))) << Read("l");
}

TEST_F(PlanBatch, ScriptsStopAtUnknownCommandsAndReadBasesAgain) {
    const std::string sample = vtest::ReadFile(SampleBase());
    std::string venus = sample;
    for (std::size_t at; (at = venus.find("saturn")) != std::string::npos;) venus.replace(at, 6, "venus");
    vtest::WriteFile(File("a.base"), sample);
    vtest::WriteFile(File("b.base"), venus);

    vtest::WriteFile(File("typo.scr"), "read base a.base\nmodfy users X 2\nwrite base t.base\n");
    EXPECT_NE(Plan({"-SCR", "typo.scr", "-LOG", "t.log"}).status, 0);
    EXPECT_NE(Read("t.log").find("VANTREL-ERROR  Unknown script command modfy, line 2, of typo.scr"),
              std::string::npos)
        << Read("t.log");
    EXPECT_FALSE(vtest::FileExists(File("t.base")));
    vtest::WriteFile(File("slip.scr"), "read base a.base\nmodify node saturn ncpus 8\nwrite base t.base\n");
    EXPECT_NE(Plan({"-SCR", "slip.scr", "-LOG", "t.log"}).status, 0);
    EXPECT_NE(Read("t.log").find("VANTREL-ERROR  Unknown node attribute ncpus, line 2, of slip.scr"),
              std::string::npos)
        << Read("t.log");
    EXPECT_FALSE(vtest::FileExists(File("t.base")));

    // A second read takes the place of the first model; one read of two
    // files holds both.
    vtest::WriteFile(File("two.scr"), "read base a.base\nmodify node saturn ncpu 8\nread base b.base\n"
                                      "write base c.base\nread base a.base b.base\nwrite base d.base\n");
    ASSERT_EQ(Plan({"-SCR", "two.scr", "-LOG", "s.log"}).status, 0) << Read("s.log");
    const std::string c = Read("c.base"), d = Read("d.base");
    EXPECT_NE(c.find("CPU:NAME=venus:"), std::string::npos) << c;
    EXPECT_EQ(c.find("saturn"), std::string::npos) << c;
    EXPECT_NE(d.find("CPU:NAME=saturn:"), std::string::npos) << d;
    EXPECT_NE(d.find("CPU:NAME=venus:"), std::string::npos) << d;
    EXPECT_NE(d.find("NCPU=4:"), std::string::npos) << "the first read's change went with its model";
}

// A run that fails writes nothing: no report, and the session memory file
// of the run before it stays as it was. The base file cut short anywhere and
// a MERG file whose number holds a NUL byte fail naming the line.
TEST_F(PlanBatch, AFailedRunWritesNothingNotEvenTheSessionMemory) {
    CopySample();
    ASSERT_EQ(Plan({"saturn.merg", "-MS", "first.pred"}).status, 0);
    std::vector<std::string> memory = vtest::DirNames(dir_.path());
    std::erase_if(memory, [](const std::string &name) { return !name.ends_with(".memory"); });
    ASSERT_EQ(memory.size(), 1u);
    const std::string remembered = Read(memory.front());
    ASSERT_NE(remembered.find("saturn"), std::string::npos) << remembered;
    const std::vector<std::string> before = vtest::DirNames(dir_.path());

    struct Case {
        std::string label, file, text, said;
    };
    std::vector<Case> cases;
    // A digit of the first real figure of a disk record (type 7) becomes a
    // NUL: the number would read as its first digits alone.
    std::string merg = Read("saturn.merg");
    const std::size_t disk = merg.find("\n7~");
    const std::size_t figure = merg.find('.', disk) - 1;
    ASSERT_NE(disk, std::string::npos);
    const long merg_line = static_cast<long>(std::count(merg.begin(), merg.begin() + static_cast<long>(disk), '\n')) + 2;
    merg[figure] = '\0';
    cases.push_back({"a NUL inside a MERG number", "nul.merg", merg,
                     "The MERG file nul.merg is damaged: line " + std::to_string(merg_line) + ", field "});
    const std::string base = vtest::ReadFile(std::string(VANTREL_SOURCE_DIR) + "/tests/data/repro/c3-one-batch.base");
    for (int tenth = 1; tenth <= 9; ++tenth) {
        const std::string cut = base.substr(0, base.size() * tenth / 10);
        const long line = static_cast<long>(std::count(cut.begin(), cut.end(), '\n')) + 1;
        cases.push_back({"the base file cut at " + std::to_string(tenth * 10) + " %", "cut.base", cut,
                         "The model file cut.base is damaged at line " + std::to_string(line) +
                             ": the file ends inside this line"});
    }
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        vtest::WriteFile(File(c.file), c.text);
        const auto run = Plan({c.file, "-MS", "failed.pred"});
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_NE(run.err.find("VANTREL-ERROR  " + c.said), std::string::npos) << run.err;
        std::filesystem::remove(File(c.file));
        EXPECT_EQ(vtest::DirNames(dir_.path()), before);
        EXPECT_EQ(Read(memory.front()), remembered);
    }
}

TEST_F(PlanBatch, ARunKilledHalfWayLeavesItsLog) {
    // The script is a FIFO nobody writes to: the run waits in its open.
    const std::string fifo = File("wait.scr"), log = File("r.log");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    vtest::Background run({vtest::BuiltProgram("tezo_planner"), "-SCR", fifo, "-LOG", log, "-nevu", "x"},
                          {"HOME=" + home_.path()});
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (vtest::ReadFile(log).find("Tezo Plan") == std::string::npos && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_NE(vtest::ReadFile(log).find("Tezo Plan"), std::string::npos) << run.err();
    ASSERT_EQ(kill(run.pid(), SIGKILL), 0);
    EXPECT_EQ(run.Wait(), 128 + SIGKILL);
    EXPECT_EQ(vtest::DirNames(dir_.path()), (std::vector<std::string>{"r.log", "wait.scr"}));
}

TEST_F(PlanBatch, MemoryFileGrowsOneClassOfABaseModel) {
    TwoClassBase("two.base", "0");
    ASSERT_EQ(Read("two.base").find("GROWTH=100"), std::string::npos);
    vtest::WriteFile(File("grow.memory"), "WQH_MEMORY_VERSION  1\nWQH_WORKLOAD_DEFINITIONS\n0\n"
                                          "class_name                  1 \"web\"\n"
                                          "class_growth                1 \"100\"\n");
    const auto run = Plan({"-R", "grow.memory", "-s", "-maxstep", "2", "-satfile", "grow", "two.base", "-LOG", "g.log"});
    ASSERT_EQ(run.status, 0) << Read("g.log");
    EXPECT_NE(Read("g.log").find("growth step 1"), std::string::npos) << Read("g.log");
    const std::string csv = Read("grow.csv");
    const int util = 5, throughput = 6;
    EXPECT_NEAR(DtrFigure(csv, "web", 1, util), 2.0 * DtrFigure(csv, "web", 0, util), 1e-3) << csv;
    EXPECT_NEAR(DtrFigure(csv, "web", 1, throughput), 2.0 * DtrFigure(csv, "web", 0, throughput), 1e-5) << csv;
    EXPECT_NEAR(DtrFigure(csv, "rest", 1, util), DtrFigure(csv, "rest", 0, util), 1e-3) << csv;
    EXPECT_GT(DtrFigure(csv, "rest", 0, util), 0.0);
    EXPECT_FALSE(vtest::FileExists(File("grow.rpt_00002")));

    // Without the memory file the run steps by percentages of all the load.
    const auto plain = Plan({"-s", "-maxstep", "2", "-satfile", "plain", "two.base", "-LOG", "p.log"});
    EXPECT_EQ(plain.status, 0) << Read("p.log");
    EXPECT_TRUE(vtest::FileExists(File("plain.rpt_00025"))) << Read("p.log");
}

TEST_F(PlanBatch, GrowthRunPastAThresholdAtItsBaseFails) {
    TwoClassBase("two.base", "100");
    ASSERT_NE(Read("two.base").find("GROWTH=100"), std::string::npos);
    // The sample's processors are half busy: a threshold of 40 percent is
    // passed at the base load.
    vtest::WriteFile(File(".cprc"), "Tezo.Model.CpuThreshold: 40\n");
    const auto run = Plan({"-s", "-maxstep", "5", "-satfile", "g", "two.base", "-LOG", "g.log"});
    const std::string log = Read("g.log");
    EXPECT_NE(run.status, 0) << log;
    EXPECT_NE(log.find("VANTREL-ERROR  At the base load the processor of node saturn is already over its "
                       "utilisation threshold"),
              std::string::npos)
        << log;
    EXPECT_TRUE(vtest::FileExists(File("g.rpt_00000")));
    EXPECT_FALSE(vtest::FileExists(File("g.rpt_00001")));
}

// The example of DEVELOPMENT.md runs as written: the fenced block that holds
// its first line, run by the shell in a folder with the sample's MERG file.
TEST_F(PlanBatch, DevelopmentNotesGrowthExampleRuns) {
    const std::string notes = vtest::ReadFile(std::string(VANTREL_SOURCE_DIR) + "/DEVELOPMENT.md");
    const std::size_t mark = notes.find("# Double one class of the sample in a growth run.");
    ASSERT_NE(mark, std::string::npos);
    const std::size_t open = notes.rfind("```sh\n", mark), close = notes.find("\n```", mark);
    ASSERT_NE(open, std::string::npos);
    ASSERT_NE(close, std::string::npos);
    const std::string script = notes.substr(open + 6, close + 1 - (open + 6));
    CopySample();
    const std::string planner_dir = std::filesystem::path(vtest::BuiltProgram("tezo_planner")).parent_path();
    const char *path = std::getenv("PATH");
    const auto run = vtest::Run({"/bin/bash", "-e", "-c", script}, {},
                                {"HOME=" + home_.path(), "PATH=" + planner_dir + ":" + (path ? path : "/usr/bin:/bin")},
                                dir_.path());
    ASSERT_EQ(run.status, 0) << run.out << run.err << Read("grow.log");
    const std::string csv = Read("grow.csv");
    EXPECT_NEAR(DtrFigure(csv, "web", 1, 5), 2.0 * DtrFigure(csv, "web", 0, 5), 1e-3) << csv;
    EXPECT_NEAR(DtrFigure(csv, "rest", 1, 5), DtrFigure(csv, "rest", 0, 5), 1e-3) << csv;
    EXPECT_NE(run.out.find("web"), std::string::npos) << run.out;
}

}  // namespace
