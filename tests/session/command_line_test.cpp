// The batch command line: option abbreviations, file groups and the values
// the session keeps.
#include <string>
#include <vector>

#include "lib_settings.h"
#include "session_fixture.h"

namespace {

using stest::Parse;

// Adds nothing to the session fixture: it gives these tests a suite name of their own and the
// Reset they call between command lines.
class PlanCommandLine : public stest::SessionTest {};

// Calls the comparison directly, without the session fixture, since each row carries the whole
// input.
TEST(PlanOptionCompare, WordIsAPrefixOfTheKeyAtLeastTheMinimumLong) {
    struct Case {
        const char *word, *key;
        int min;
        int expected;
    };
    // The length and the prefix are checked separately. "-SC" is a prefix of "-SCR" but has 3
    // characters where 4 are asked for, while "-SCRX" is long enough but runs past the key. Case
    // counts too, so "-S" does not match "-s".
    const Case cases[] = {
        {"-SCR", "-SCR", 4, 1}, {"-SC", "-SCR", 4, 0}, {"-SCRX", "-SCR", 4, 0}, {"-scr", "-SCR", 4, 0},
        {"-s", "-s", 2, 1},     {"-st", "-step", 5, 0}, {"-step", "-step", 5, 1}, {"-S", "-s", 2, 0},
        {"mer", "merg", 3, 1},  {"me", "merg", 3, 0},   {"MERG", "MERG", 3, 1},
    };
    for (const Case &c : cases) EXPECT_EQ(LibOptionCompare(c.word, c.key, c.min), c.expected) << c.word << " " << c.key;
}

TEST_F(PlanCommandLine, ModeIsSetByTheLastWordThatSetsIt) {
    struct Case {
        std::vector<std::string> words;
        int mode;
    };
    // File groups set the mode as options do, so "-c" after the MERG files classifies, and before
    // them it gives way to analyse. A base file does not displace "-s", which is why both orders
    // saturate. The "-R" and "-U" words set no mode, and a log path that cannot be opened does not
    // fail the parse.
    const Case cases[] = {
        {{"a.merg", "b.merg", "-c"}, CS_MODE_CLASSIFY},
        {{"-c", "a.merg", "b.merg"}, CS_MODE_ANALYSE},
        {{"-s", "x.base"}, CS_MODE_SATURATE},
        {{"x.base", "-s"}, CS_MODE_SATURATE},
        {{"x.base"}, CS_MODE_MODEL},
        {{"-SCR", "t.scr", "-LOG", "/nonexistent-dir/l.log"}, CS_MODE_SCRIPT},
        {{"-R", "a.memory", "-U", "u.txt"}, CS_MODE_NONE},
        {{"u.clas"}, CS_MODE_ANALYSE},
    };
    for (const Case &c : cases) {
        // Without the reset a row would inherit the mode of the row before it, and the one
        // expecting CS_MODE_NONE follows a script row.
        Reset();
        EXPECT_EQ(Parse(c.words), 1);
        EXPECT_EQ(tavmi_cmdline.mode, c.mode) << c.words.front();
    }
}

TEST_F(PlanCommandLine, FileGroups) {
    ASSERT_EQ(Parse({"a.merg", "site.cfg", "a.base"}), 1);
    // The report names take the stem of the MERG file: a.merg gives a.vald and a.pred.
    EXPECT_EQ(valid_rep_fname, "a.vald");
    EXPECT_EQ(mdsum_rep_fname, "a.pred");
    EXPECT_EQ(base_fname, "a.base");
    EXPECT_EQ(clcfg_rep_fname, "site.cfg");
    EXPECT_EQ(force_class, 1);
    // Files in merg_list are counted from 1, unlike those of base_list, which start at entry 0.
    EXPECT_EQ(CsNodeEntry(merg_list, 1), "a.merg");

    Reset();
    ASSERT_EQ(Parse({"u.clas", "-c"}), 1);
    EXPECT_EQ(CsNodeEntry(clas_list, 1), "u.clas");
    // After a class file the word "-c" is stored as the group's second entry instead of being
    // obeyed, so the mode stays analyse.
    EXPECT_EQ(CsNodeEntry(clas_list, 2), "-c");
    EXPECT_EQ(tavmi_cmdline.mode, CS_MODE_ANALYSE);
    EXPECT_EQ(force_class, 0);

    // A .base group without -B is read from entry 0; with -B, after it.
    Reset();
    ASSERT_EQ(Parse({"x.base", "y.base", "-s"}), 1);
    EXPECT_EQ(satur_fname, "y");
    // An empty string closes the list after the last file.
    EXPECT_EQ(base_list, (std::vector<std::string>{"x.base", "y.base", ""}));
    Reset();
    ASSERT_EQ(Parse({"x.base", "-B", "first.base"}), 1);
    EXPECT_EQ(base_list, (std::vector<std::string>{"first.base", "x.base", ""}));

    // The file lists grow as far as the command line goes.
    Reset();
    std::vector<std::string> many;
    for (int i = 1; i <= 200; ++i) many.push_back("n" + std::to_string(i) + ".merg");
    ASSERT_EQ(Parse(many), 1);
    EXPECT_EQ(CsNodeEntry(merg_list, 200), "n200.merg");
    // Reading one entry past the last file gives an empty name.
    EXPECT_EQ(CsNodeEntry(merg_list, 201), "");

    // An option ends a group without a word about its extension; a file
    // word without one is reported.
    Reset();
    ASSERT_EQ(Parse({"a.merg", "-c", "noextension"}), 1);
    EXPECT_FALSE(stest::Reported("NOOPEN", "-c"));
    // The word is reported but not refused: the parse above still answered 1.
    EXPECT_TRUE(stest::Reported("NOOPEN", "noextension"));
    EXPECT_EQ(tavmi_cmdline.mode, CS_MODE_CLASSIFY);
}

TEST_F(PlanCommandLine, OptionValues) {
    // The parse writes straight into these globals, so their values are kept here and put back at
    // the end of the test.
    const int steps = CpVmaxSteps, size = CpVstepSize;
    ASSERT_EQ(Parse({"-CD", "detail.txt", "-MD", "m.out", "-hrth", "2.5", "-maxstep", "20", "-step", "5", "-nevu",
                     "central", "-satfile", "sat"}),
              1);
    // The extension of a report name is dropped: detail.txt becomes "detail".
    EXPECT_EQ(cldet_rep_fname, "detail");
    EXPECT_EQ(mddet_rep_fname, "m");
    EXPECT_FLOAT_EQ(hrth, 2.5f);
    EXPECT_EQ(CpVmaxSteps, 20);
    EXPECT_EQ(CpVstepSize, 5);
    EXPECT_EQ(nevu_fname, "central");
    EXPECT_EQ(satur_fname, "sat");
    // The resource file read later does not take them back.
    CpVmaxSteps = 100;
    // The 100 plays the value from the resource file. This call must come after that file is read,
    // and it puts back the 20 the parse kept.
    CsApplyCommandLineSettings();
    EXPECT_EQ(CpVmaxSteps, 20);
    // A negative step is a value of -step, not an option.
    ASSERT_EQ(Parse({"-step", "-25", "x.base"}), 1);
    EXPECT_EQ(CpVstepSize, -25);
    CpVmaxSteps = steps;
    CpVstepSize = size;
}

TEST_F(PlanCommandLine, RefusedWords) {
    // One capture spans all the refused command lines, so the messages are looked up together once
    // the last parse is done.
    testing::internal::CaptureStderr();
    EXPECT_EQ(Parse({"-Z", "x.txt"}), 0);
    EXPECT_EQ(Parse({"-U"}), 0);
    EXPECT_EQ(Parse({"-maxstep", "many"}), 0);
    // The C library's strtod accepts "nan" as a number, so this word needs a refusal of its own.
    EXPECT_EQ(Parse({"-hrth", "nan", "x.base"}), 0);
    EXPECT_EQ(Parse({"-satfile", "-LOG", "l.log", "x.base"}), 0);
    EXPECT_TRUE(satur_fname.empty() || satur_fname == "x") << "the next option is no value";
    // The word is 1100 + 5 = 1105 characters long, over the limit of 1023. It must also stay out
    // of merg_list, as the last check shows.
    EXPECT_EQ(Parse({std::string(1100, 'a') + ".merg"}), 0);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("tezo_planner: command line qualifier unknown! (-Z)\n% plan  [flag] ... file ..\n"),
              std::string::npos)
        << err;
    EXPECT_NE(err.find("requires an argument! (-U)"), std::string::npos) << err;
    EXPECT_NE(err.find("not a whole number! (-maxstep)"), std::string::npos) << err;
    EXPECT_NE(err.find("not a number! (-hrth)"), std::string::npos) << err;
    EXPECT_NE(err.find("requires an argument! (-satfile)"), std::string::npos) << err;
    EXPECT_NE(err.find("longer than 1023 characters"), std::string::npos) << err;
    EXPECT_EQ(CsNodeEntry(merg_list, 1), "");
}

}  // namespace
