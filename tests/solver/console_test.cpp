// The solver console: commands, command files, model files and reports.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>

#include "cs_solver.h"
#include "solver_fixture.h"
#include "test_support.h"

namespace {

// The console with its replies read from `replies` and its output captured.
class ConsoleTest : public solver_test::SolverTest {
  protected:
    // The empty reply file means a command that prompts meets the end of its input instead of
    // waiting at a terminal.
    void SetUp() override {
        SolverTest::SetUp();
        CsQnsResetState();
        Replies("");
    }
    // The console lets go of the streams before they are closed, so it is not left holding closed
    // files.
    void TearDown() override {
        CsQnsSetStreams(nullptr, nullptr);
        if (in_) std::fclose(in_);
        if (out_) std::fclose(out_);
        SolverTest::TearDown();
    }
    // Replaces both streams, so output not yet collected by Output() is lost. Call it before the
    // commands whose prompts it answers. The console must be given the new pair last, because the
    // files it held have just been closed.
    void Replies(const std::string &text) {
        if (in_) std::fclose(in_);
        if (out_) std::fclose(out_);
        in_ = std::tmpfile();
        out_ = std::tmpfile();
        std::fputs(text.c_str(), in_);
        // Puts the position back at the first reply; C also requires a reposition between writing
        // and reading the same stream.
        std::rewind(in_);
        CsQnsSetStreams(in_, out_);
    }
    // Everything the console printed since the last call.
    std::string Output() {
        // The console leaves the position at the end of what it wrote, so the file is flushed and
        // rewound before it can be read.
        std::fflush(out_);
        std::rewind(out_);
        std::string text;
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, out_)) > 0) text.append(buffer, n);
        std::fclose(out_);
        // A fresh file makes the next call return only later text. The input stream is handed back
        // as it was, so replies not yet used are still there.
        out_ = std::tmpfile();
        CsQnsSetStreams(in_, out_);
        return text;
    }
    // Runs command lines as a command file.
    std::string Run(const std::string &commands) {
        // Each call overwrites the same command file. The read is expected to return 1 even when
        // commands in it are refused, so a refusal shows only in the returned text, which also
        // holds anything printed earlier and not yet collected.
        const std::string path = dir_.file("commands.txt");
        vtest::WriteFile(path, commands);
        EXPECT_EQ(CsQnsReadFile(path.c_str()), 1);
        return Output();
    }
    vtest::TempDir dir_;
    // Null until the first Replies(), which is why closing is guarded by a test.
    FILE *in_ = nullptr;
    FILE *out_ = nullptr;
};

TEST(QnsCommand, KeywordsMatchByPrefixOfTheirMinimumLength) {
    // Code -1 stands for no word at all and 999 for a word that is unknown, too short or too long.
    // The minimum differs by keyword: "cl" is enough for 3, but "cn" is refused and "cnt" gives 5.
    // Case does not matter.
    struct Case {
        const char *word;
        int code;
    } cases[] = {
        {"", -1},       {"q", 0},        {"QUIT", 0},    {"ex", 0},      {"EXIT", 0},     {"e", 999},
        {"r", 1},       {"w", 2},        {"c", 999},     {"cl", 3},      {"CLA", 3},      {"clt", 4},
        {"cnt", 5},     {"cn", 999},     {"ncl", 6},     {"nce", 7},     {"arr", 8},      {"use", 9},
        {"cen", 10},    {"ce", 999},     {"sch", 11},    {"ple", 12},    {"proc", 13},    {"pro", 999},
        {"load", 14},   {"perf", 15},    {"per", 999},   {"serv", 16},   {"visi", 17},    {"li", 18},
        {"eff", 24},    {"quitx", 999},  {"SERVICE_TIME", 16},           {"effective_rates", 24},
    };
    for (const Case &c : cases) EXPECT_EQ(CsQnsCommand(c.word), c.code) << '"' << c.word << '"';
    EXPECT_EQ(CsQnsCommand(nullptr), -1);
}

// Class 1 is closed with 5 users and class 2 is open with rate 0.02. Class 2 gets no loading at
// centre 1, and centre 2 gets no type, so defaults are exercised as well. The blank line in the
// middle must be skipped.
const char kNetwork[] =
    "nclass 2\n"
    "ncenter 3\n"
    "center 1\n"
    "cntype delay\n"
    "center 3\n"
    "processor 2\n"
    "class 1\n"
    "users 5\n"
    "plevel 2\n"
    "class 2\n"
    "arrival_rate 0.02\n"
    "\n"
    "class 1\n"
    "center 1\n"
    "service_time 40\n"
    "visit_ratio 1\n"
    "center 2\n"
    "service_time 2.5\n"
    "visit_ratio 3\n"
    "center 3\n"
    "service_time 6\n"
    "visit_ratio 1\n"
    "class 2\n"
    "center 2\n"
    "service_time 1.5\n"
    "visit_ratio 2\n"
    "center 3\n"
    "service_time 4\n"
    "visit_ratio 1\n";

// A line printed again from the numbers it holds, in the report's format.
std::string Reprint(const std::string &line, bool class_line) {
    // sscanf ignores spacing, so printing the numbers again and comparing the text is what checks
    // widths, decimals and the trailing space. A line that does not yield all its numbers gives an
    // empty string, so a malformed line with text in it cannot match.
    int a = 0, b = 0;
    double v[6] = {};
    char text[256] = "";
    if (class_line) {
        if (std::sscanf(line.c_str(), "%d %lf %lf", &a, &v[0], &v[1]) == 3)
            std::snprintf(text, sizeof text, " %2d      %8.4f      %8.4f ", a, v[0], v[1]);
    } else if (std::sscanf(line.c_str(), "%d %d %lf %lf %lf %lf %lf %lf", &a, &b, &v[0], &v[1], &v[2], &v[3], &v[4],
                           &v[5]) == 8) {
        std::snprintf(text, sizeof text, " %2d     %2d  %10.4f   %10.4f  %10.4f  %10.4f    %10.4f   %10.4f ", a, b,
                      v[0], v[1], v[2], v[3], v[4], v[5]);
    }
    return text;
}

// Report lines: the class table, then one line per class and centre.
void CheckReportLayout(const std::string &report, int classes, int centres) {
    std::istringstream lines(report);
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(line, "Class      mpl          arr_rate");
    std::getline(lines, line);
    EXPECT_EQ(line, "_____      ___          ________");
    for (int k = 1; k <= classes; ++k) {
        std::getline(lines, line);
        EXPECT_EQ(line, Reprint(line, true));
    }
    std::getline(lines, line);
    EXPECT_EQ(line, "");
    std::getline(lines, line);
    EXPECT_EQ(line, "");
    std::getline(lines, line);
    EXPECT_EQ(line, "Cl      Cn      V           S           R             U           Q          X   ");
    std::getline(lines, line);
    EXPECT_EQ(line, "--      ---    ------     ------      ------      ------      ------      ------");
    int rows = 0;
    // A stray empty line would equal the empty result of Reprint(), so the row count is what
    // catches it. For 2 classes and 3 centres it must be 6.
    while (std::getline(lines, line)) {
        EXPECT_EQ(line, Reprint(line, false));
        ++rows;
    }
    EXPECT_EQ(rows, classes * centres);
}

TEST_F(ConsoleTest, CommandFileWrittenReadBackAndSolved) {
    // The names also test the extensions: "net.draft" is written as net.mod, its extension
    // replaced, and "first" gets .RPT added.
    Run(kNetwork + std::string("write ") + dir_.file("net.draft") + "\nperformance " + dir_.file("first") + "\n");
    ASSERT_TRUE(vtest::FileExists(dir_.file("net.mod")));
    ASSERT_TRUE(vtest::FileExists(dir_.file("first.RPT")));
    const std::string first = vtest::ReadFile(dir_.file("first.RPT"));
    CheckReportLayout(first, 2, 3);

    // Figures: the closed class's queue and utilisation at the queues.
    EXPECT_GT(cl_util[2][1], 0.0);
    // The arrays are indexed by centre first and class second, so this is class 1 at centre 2.
    EXPECT_GT(cl_qlen[2][1], 0.0);
    EXPECT_GT(cl_tpt[3][1], 0.0);
    // Centre 0 holds the figure for the class as a whole. An open class in balance leaves at the
    // rate it arrives, here 0.02.
    EXPECT_NEAR(cl_tpt[0][2], 0.02, 1e-15);
    // Utilisation is arrival rate times visits times service time: 0.02 * 2 * 1.5 = 0.06.
    EXPECT_NEAR(cl_util[2][2], 0.02 * 2 * 1.5, 1e-12);
    // The commands never give centre 3 a type; "processor 2" made it MS. Centre 2 keeps the
    // default LI.
    EXPECT_EQ(center_type[3], CS_MS);
    EXPECT_EQ(center_type[2], CS_LI);
    // The row for class 1 at centre 2, with its visit ratio of 3 and service time of 2.5 in the
    // report's column widths.
    EXPECT_NE(first.find("  1      2      3.0000       2.5000"), std::string::npos) << first;

    // Read back into a fresh state, the same network gives the same report.
    CsSolverReset();
    CsQnsResetState();
    const std::string second_path = dir_.file("second.rpt");
    // Given both names, Driver reads the model, solves it and writes the report in one call.
    EXPECT_EQ(Driver(dir_.file("net.mod").c_str(), second_path.c_str()), 1);
    // Comparing the whole text means that nothing the solver needs may be lost or rounded on the
    // way through the model file.
    EXPECT_EQ(vtest::ReadFile(second_path), first);
    EXPECT_EQ(center_type[2], CS_LI);
    EXPECT_EQ(center_type[3], CS_MS);
    EXPECT_EQ(nproc[3], 2);
    EXPECT_EQ(cl_pri[1], 2);
}

TEST_F(ConsoleTest, ModelFileLayout) {
    // Class 2 and centre 2 are current when the loading is given, so only that pair gets one and
    // the other three are written as zeros. Setting 2 processors also makes centre 2 MS with rates
    // 1 and 2.
    Run("nclass 2\nncenter 2\ncenter 1\ncntype delay\ncenter 2\nprocessor 2\nsched pri\n"
        "class 1\nusers 3\nplevel 1\nclass 2\ncltype server_mt\nusers 1.5\ncltype server_mt\n"
        "center 2\nservice_time 2\nvisit_ratio 1.25\n");
    ASSERT_EQ(CsQnsWriteFile(dir_.file("m").c_str()), 1);
    EXPECT_EQ(Output(), "WRITE COMPLETE on " + dir_.file("m.mod") + "\n");
    EXPECT_EQ(vtest::ReadFile(dir_.file("m.mod")),
              "NCLASS 2\nNCENTER 2\n"
              "CENTER 1\nCNTYPE DELAY\nSCHED FCFS\nPROCESSOR 1\n"
              "CENTER 2\nCNTYPE MS\nSCHED PRIORITY\nPROCESSOR 2\nEFFECTIVE_RATES 1.000000 2.000000 \n"
              "CLASS 1\nPLEVEL 1\nCLTYPE CLOSED\nUSERS 3.000000\n"
              "CLASS 2\nPLEVEL 0\nCLTYPE SERVER_MT\nUSERS 1.500000\n"
              "CENTER 1\nCLASS 1\nSERVICE_TIME  0.000000\nVISIT_RATIO  0.000000\n"
              "CENTER 1\nCLASS 2\nSERVICE_TIME  0.000000\nVISIT_RATIO  0.000000\n"
              "CENTER 2\nCLASS 1\nSERVICE_TIME  0.000000\nVISIT_RATIO  0.000000\n"
              "CENTER 2\nCLASS 2\nSERVICE_TIME  2.000000\nVISIT_RATIO  1.250000\n");

    // Read back, the SERVER_MT class is CLOSED; zero loadings read cleanly.
    CsSolverReset();
    CsQnsResetState();
    EXPECT_EQ(Run("read " + dir_.file("m.mod") + "\n"), "");
    EXPECT_EQ(cl_type[2], CS_CLOSED);
    // The number of users need not be whole.
    EXPECT_EQ(cl_mpl[2], 1.5);
    EXPECT_EQ(qdisc[2], CS_PRIORITY);
    EXPECT_EQ(center_type[1], CS_DELAY);
    EXPECT_EQ(cl_visits[2][2], 1.25);
    // The serial weight has no line in the model file, so this 1 comes from the defaults.
    EXPECT_EQ(cl_serial[2][2], 1.0);
}

TEST_F(ConsoleTest, WholeClassAndCentreSettings) {
    // No class or centre has been selected yet, so each type command applies to all of them.
    Run("nclass 3\nncenter 2\ncltype open\ncntype ms\n");
    for (int k = 1; k <= 3; ++k) EXPECT_EQ(cl_type[k], CS_OPEN);
    for (int c = 1; c <= 2; ++c) EXPECT_EQ(center_type[c], CS_MS);
    // With a selection, the same commands change one class or centre only: class 1 stays open and
    // centre 2 stays MS. Without an argument, each prints the current value instead of setting it.
    EXPECT_EQ(Run("class 2\ncltype clo\ncltype\ncenter 1\ncntype li\ncntype\nclass\ncenter\n"),
              "Class Type is CLOSE\ncenter Type is LI\ncur_class is 2\ncur_center is 1\n");
    EXPECT_EQ(cl_type[1], CS_OPEN);
    EXPECT_EQ(cl_type[2], CS_CLOSED);
    EXPECT_EQ(center_type[2], CS_MS);
    // New classes and centres have their defaults and a serial weight of 1.
    Run("nclass 4\nncenter 3\n");
    // Setting every class to open earlier does not alter the default for classes added later.
    EXPECT_EQ(cl_type[4], CS_CLOSED);
    EXPECT_EQ(center_type[3], CS_LI);
    EXPECT_EQ(nproc[3], 1);
    for (int c = 1; c <= 3; ++c)
        for (int k = 1; k <= 4; ++k) EXPECT_EQ(cl_serial[c][k], 1.0) << c << "," << k;
    // Counts never shrink.
    Run("nclass 1\n");
    // A smaller count is ignored and the four classes stay.
    EXPECT_EQ(nclass, 4);
}

TEST_F(ConsoleTest, RefusalsLeaveTheStateAsItWas) {
    struct Case {
        const char *command;
        // The rows run in order on one state with no classes or centres, so each refusal must
        // leave it empty for the next. A missing argument is reported before a missing selection,
        // as "processor" and "processor 2" show. Blank lines and effective_rates print nothing.
        const char *message;
    } before_any[] = {
        {"cltype open", "ERROR: Classes not defined\n"},
        {"cntype li", "ERROR: Centers not defined\n"},
        {"users 3", "ERROR: Class Not Defined\n"},
        {"arrival_rate 3", "ERROR: Class Not Defined\n"},
        {"plevel 3", "ERROR: Class Not Defined\n"},
        {"class 1", "ERROR: Class Not Defined\n"},
        {"center 1", "ERROR: Center Not Defined\n"},
        {"schedule fcfs", "ERROR: No current center\n"},
        {"processor", "ERROR: Arguments missing\n"},
        {"processor 2", "ERROR: No Current Center\n"},
        {"loadings", "ERROR: Centers not defined\n"},
        {"service_time", "ERROR: Unknown or ambiguos arguments\n"},
        {"service_time 2", "ERROR: Class Not Defined\n"},
        {"e", "Unknown Command\n"},
        {"frobnicate 2", "Unknown Command\n"},
        {"", ""},
        {"   \t ", ""},
        {"effective_rates 1.0 2.0", ""},
    };
    for (const Case &c : before_any) EXPECT_EQ(Run(std::string(c.command) + "\n"), c.message) << c.command;

    // A class and a centre are selected, so the refusals below are caused by the arguments and not
    // by a missing selection. The values set here are the ones compared at the end.
    Run("nclass 2\nncenter 3\nclass 1\ncenter 2\nservice_time 4\nvisit_ratio 2\nusers 3\n");
    // Class and centre accept 0, which clears the selection, so their ranges start there. A number
    // too large for an int is reported as an unreadable parameter, not as out of range. Types must
    // be long enough to be told apart: "cltype o" is refused, while "clo" is accepted elsewhere.
    Case refused[] = {
        {"class 3", "ERROR: Class number must be in the range 0-2\n"},
        {"class -1", "ERROR: Class number must be in the range 0-2\n"},
        {"class 99999999999", "ERROR: Unknown or Ambiguous parameter\n"},
        {"class two", "ERROR: Unknown or Ambiguous parameter\n"},
        {"center 4", "ERROR: Center number must be in the range 0-3\n"},
        {"center 2x", "ERROR: Unknown or Ambiguous parameter\n"},
        {"nclass 100000", "ERROR: Number of classes must be in the range 1-128\n"},
        {"ncenter 5000", "ERROR: Number of centers must be in the range 1-1024\n"},
        {"nclass", "ERROR: Arguments missing\n"},
        {"processor 10", "ERROR: Number of processors must be in the range 1-9\n"},
        {"processor 0", "ERROR: Number of processors must be in the range 1-9\n"},
        {"service_time -1", "ERROR: Negative Service time found\n"},
        {"service_time nan", "ERROR: Unknown or ambiguos arguments\n"},
        {"visit_ratio -0.5", "ERROR: Negative visit ratio found\n"},
        {"users -2", "ERROR: Negative number of job found\n"},
        {"arrival_rate -2", "ERROR: Negative arrival rate found\n"},
        {"arrival_rate", "ERROR: Class type not transaction\n"},
        {"plevel -1", "ERROR: Negative priority  found\n"},
        {"plevel 33", "ERROR: Priority level must be in the range 0-32\n"},
        {"cltype bogus", "ERROR: Unknown or Ambiguous parameter\n"},
        {"cltype o", "ERROR: Unknown or Ambiguous parameter\n"},
        {"cntype m", "ERROR: Unknown or Ambiguous parameter\n"},
        {"schedule fc", "ERROR: Unknown or Ambiguous parameter\n"},
        {"read", "ERROR: Arguments missing\n"},
        {"write", "ERROR: Arguments missing\n"},
    };
    for (const Case &c : refused) EXPECT_EQ(Run(std::string(c.command) + "\n"), c.message) << c.command;
    EXPECT_EQ(nclass, 2);
    EXPECT_EQ(ncenter, 3);
    EXPECT_EQ(cl_services[2][1], 4.0);
    EXPECT_EQ(cl_visits[2][1], 2.0);
    EXPECT_EQ(cl_mpl[1], 3.0);
    EXPECT_EQ(cl_type[1], CS_CLOSED);
    EXPECT_EQ(cl_pri[1], 0);
    EXPECT_EQ(nproc[2], 1);
    EXPECT_EQ(center_type[2], CS_LI);
    // The selection must survive the refusals too, so class 1 and centre 2 are still current.
    EXPECT_EQ(Run("users\nclass\ncenter\n"), "CLASS 1  USERS = 3.000000 \n \ncur_class is 1\ncur_center is 2\n");
}

TEST_F(ConsoleTest, PromptsTakeNonEmptyReplies) {
    // "class 0" clears the selection, so a command without an argument then prompts for each class
    // in turn. Class 2 has no arrival rate and stays closed.
    Run("nclass 3\nncenter 1\nclass 1\narrival_rate 0.1\nclass 3\narrival_rate 0.2\nclass 0\n");
    // Replies for the two open classes: a new rate, then an empty line.
    Replies("0.5\n\n");
    vtest::WriteFile(dir_.file("c"), "arrival_rate\n");
    CsQnsReadFile(dir_.file("c").c_str());
    // The old value stands in brackets, and an empty reply keeps it. Class 2 is not asked, because
    // it is not open.
    EXPECT_EQ(Output(), "CLASS 1  ARRIVAL RATE = (0.100000) CLASS 3  ARRIVAL RATE = (0.200000) ");
    EXPECT_EQ(cl_arr_rate[1], 0.5);
    EXPECT_EQ(cl_arr_rate[3], 0.2);

    // One reply is used per class. A refused reply does not repeat the prompt: "-1" leaves class 2
    // at 0 and the command goes on to class 3.
    Replies("4\n-1\nx\n");
    vtest::WriteFile(dir_.file("c"), "plevel\n");
    CsQnsReadFile(dir_.file("c").c_str());
    EXPECT_EQ(Output(),
              "CLASS 1  PRIORITY LEVEL = (0) CLASS 2  PRIORITY LEVEL = (0) ERROR: Negative priority  found\n"
              "CLASS 3  PRIORITY LEVEL = (0) ERROR: Unknown or Ambiguous parameter\n");
    EXPECT_EQ(cl_pri[1], 4);
    EXPECT_EQ(cl_pri[2], 0);

    Replies("3.5\n\n");   // the input ends before the last reply
    vtest::WriteFile(dir_.file("c"), "class 2\ncenter 1\nloadings\n");
    CsQnsReadFile(dir_.file("c").c_str());
    // With both a class and a centre selected, only that pair is prompted for.
    EXPECT_EQ(Output(), "CENTER 1 CLASS 2\nSERVICES = (0.000000) VISIT COUNT = (0.000000) ");
    EXPECT_EQ(cl_services[1][2], 3.5);
    // The empty reply leaves the visit count at its old value.
    EXPECT_EQ(cl_visits[1][2], 0.0);
}

TEST_F(ConsoleTest, InteractivePromptUntilQuit) {
    // The line after "quit" must not run, so the class count ends at 1 and not 5.
    Replies("nclass 1\nncenter 2\nlist\nbogus\nquit\nnclass 5\n");
    // An empty model name, like a null one, makes Driver read commands from the console input.
    EXPECT_EQ(Driver("", nullptr), 1);
    // One prompt for each of the five lines read. Replies are not echoed, so the prompts of silent
    // commands run together.
    EXPECT_EQ(Output(),
              "QNS>  QNS>  QNS>  QUIT\t\tEXIT\t\tREAD\t\tWRITE\n"
              "CLASS\t\tCLTYPE\t\tCENTER\t\tCNTYPE\n"
              "NCLASS        NCENTER         ARRIVAL_RATE    USERS\n"
              "SCHEDULE\tPLEVEL\t\tPROCESSOR\tLOADINGS\n"
              "PERFORMANCE\tSERVICE_TIME\tVISIT_RATIO\tLIST\n"
              "EFFECTIVE_RATES\n"
              "QNS>  Unknown Command\nQNS>  ");
    EXPECT_EQ(nclass, 1);
    EXPECT_EQ(ncenter, 2);

    // The end of the input ends the console too.
    Replies("nclass 2\n");
    EXPECT_EQ(Driver(nullptr, nullptr), 1);
    EXPECT_EQ(nclass, 2);
}

TEST_F(ConsoleTest, FilesThatCannotBeOpened) {
    const std::string missing = dir_.file("no/such.mod");
    EXPECT_EQ(Driver(missing.c_str(), dir_.file("out").c_str()), 0);
    EXPECT_EQ(Output(), "ERROR:  cannot open file " + missing + "\n");
    // The model is opened first, so a failure there leaves no report file behind.
    EXPECT_FALSE(vtest::FileExists(dir_.file("out")));

    vtest::WriteFile(dir_.file("ok.mod"), "nclass 1\nncenter 2\n");
    // The directory "no" does not exist, so opening fails here although the model itself reads
    // well.
    const std::string bad_out = dir_.file("no/report");
    EXPECT_EQ(Driver(dir_.file("ok.mod").c_str(), bad_out.c_str()), 0);
    EXPECT_EQ(Output(), "ERROR: Cannot open file " + bad_out + " \n");

    EXPECT_EQ(CsQnsWriteFile(dir_.file("no/model.x").c_str()), 0);
    // The message names the file after its extension was replaced, model.mod and not model.x.
    EXPECT_EQ(Output(), "ERROR: Cannot open file " + dir_.file("no/model.mod") + " \n");

    // A command file that reads itself stops at the nesting limit.
    vtest::WriteFile(dir_.file("loop.mod"), "read " + dir_.file("loop.mod") + "\n");
    // The outermost read still returns 1, since its own file opened; the nesting error is only
    // printed.
    EXPECT_EQ(CsQnsReadFile(dir_.file("loop.mod").c_str()), 1);
    EXPECT_NE(Output().find("ERROR: Command files nested too deeply"), std::string::npos);
}

TEST_F(ConsoleTest, OverlongLinesAreCutNotSplit) {
    // The part of a line past 1023 characters is dropped, not run as the
    // next command.
    std::string line = "nclass 2 " + std::string(1100, ' ') + "ncenter 7\n";
    // The first line has 9 characters and 1100 spaces before "ncenter 7", which therefore starts
    // past the limit. Counts never shrink, so if the tail had run as a command, "ncenter 3" could
    // not bring the count down to 3.
    EXPECT_EQ(Run(line + "ncenter 3\n"), "");
    EXPECT_EQ(nclass, 2);
    EXPECT_EQ(ncenter, 3);
}

TEST_F(ConsoleTest, ReportGoesToTheConsoleWithoutAName) {
    vtest::WriteFile(dir_.file("net.mod"), kNetwork);
    // The name "TT:" sends the report to the console instead of a file, as does "performance"
    // without a name.
    EXPECT_EQ(Driver(dir_.file("net.mod").c_str(), "TT:"), 1);
    CheckReportLayout(Output(), 2, 3);
    // The layout was checked just above, so the start of the header is enough to show that a
    // report was printed.
    EXPECT_EQ(Run("performance\n").substr(0, 6), "Class ");
}

TEST_F(ConsoleTest, DevelopmentProgramWritesTheReport) {
    const std::string program = vtest::BuiltProgram("qns_driver");
    // Getting the bare name back means that no built program was found, so the test is skipped and
    // does not fail.
    if (program == "qns_driver") GTEST_SKIP() << "the development programs are not built";
    vtest::WriteFile(dir_.file("net.mod"), kNetwork);
    // Qualified because a plain Run here is the fixture's own, which feeds commands to the console
    // in this process.
    const auto run = vtest::Run({program, dir_.file("net.mod"), dir_.file("net.rpt")});
    EXPECT_EQ(run.status, 0) << run.err;
    CheckReportLayout(vtest::ReadFile(dir_.file("net.rpt")), 2, 3);
    const auto missing = vtest::Run({program, dir_.file("none.mod")});
    EXPECT_NE(missing.status, 0);
    // The program takes at most a model and a report name, so a third argument must give the usage
    // text on standard error.
    const auto usage = vtest::Run({program, "a", "b", "c"});
    EXPECT_NE(usage.status, 0);
    EXPECT_NE(usage.err.find("usage"), std::string::npos);
}

}  // namespace
