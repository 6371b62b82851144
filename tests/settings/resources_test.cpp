// The settings table, its file and its environment overrides.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "lib_root.h"
#include "lib_settings.h"
#include "test_support.h"

namespace {

// Exercises the settings table through its get and put calls, its file reader and writer, the
// environment overrides and the CpV variables that hold the values. The settings belong to the
// whole process, so the fixture clears the overriding variables, points HOME at an empty folder
// and resets the table before and after each test. Values come from the defaults, then from a
// file, and the environment has the last word. Several tests write a file, reset and read it back,
// so that what they find can only have come through the file.
const char *const kResourceEnvWords[] = {
    "ADD_SCOPE", "INSERT_MODE", "READ_ALL", "READ_EXECUTE", "STEP", "MAXSTEP", "COMPOUND_GROWTH",
    "DELAY_CENTER", "DIVIDE_TRANSIENT", "BATCH_CLOSE", "TRANSIENT_LAST", "DTR_FLAG", "EDIT_TRANS",
    "AUTO_CLASS", "SHOW_STATS_AFTER_ADD", "NAME", "STEPLABEL", "DTR_FILE", "DEFAULT", "SATURATE_CPU",
    "SATURATE_DISK", "SATURATE_HSC", "SATURATE_BUS", "SATURATE_BROUTER", "SATURATE_ADAPTER",
    "SATURATE_SSERVER", "DISK_VISIT", "DISK_PAGE_FAULT"};

class Resources : public ::testing::Test {
  protected:
    // The environment is settled before the reset, because the settings are filled at their next
    // use and must not pick up the user's own variables or home folder.
    void SetUp() override {
        for (const char *w : kResourceEnvWords)
            guards_.push_back(std::make_unique<vtest::ScopedEnv>((std::string("CP_") + w).c_str(), nullptr));
        guards_.push_back(std::make_unique<vtest::ScopedEnv>("HOME", home_.path().c_str()));
        guards_.push_back(std::make_unique<vtest::ScopedEnv>(".cprc", nullptr));
        LibResourceReset();
    }
    // Runs before the guards are destroyed, so the reset still happens under the test's
    // environment.
    void TearDown() override { LibResourceReset(); }

    // The newline that ends the file does not add an empty last entry, so the indexes used by the
    // tests are line positions.
    std::vector<std::string> lines(const std::string &path) {
        std::vector<std::string> out;
        std::istringstream in(vtest::ReadFile(path));
        for (std::string l; std::getline(in, l);) out.push_back(l);
        return out;
    }

    vtest::TempDir dir_;
    vtest::TempDir home_;
    std::vector<std::unique_ptr<vtest::ScopedEnv>> guards_;
};

TEST_F(Resources, DefaultsAreSetAtFirstUse) {
    // Starts at a value that is not the default, to show that the call stores something.
    int value = -1;
    // This first use after the reset fills the table, so the variables below must be read after it
    // and not before.
    LibGetResource("main", "ClickInterval", &value);
    EXPECT_EQ(value, 250);
    EXPECT_STREQ(CpVstudyName, sw_long_name);
    EXPECT_EQ(CpVautoClass, 1);
    EXPECT_EQ(CpVcpuThreshold, 95);
    EXPECT_EQ(CpVsserverThreshold, 90);
    EXPECT_EQ(CpVmodelInput, 10);
    EXPECT_STREQ(CpVdtrFileName, "_cp.dtr");
    EXPECT_STREQ(CpVstepLabel, "Step");
    EXPECT_EQ(CpVshowDelete, 1);
    EXPECT_EQ(CpVdiskTrueIO, 1);
    // A list nobody has set is null and not an empty text.
    EXPECT_EQ(CpVcpuvaxlist, nullptr);
}

TEST_F(Resources, WrittenFileStartsWithClickIntervalAndRoundTrips) {
    const std::string path = dir_.file("settings.cprc");
    // The puts are made in another order than the file is checked in: the file follows the table,
    // not the calls.
    LibPutResource("model", "CpuThreshold", 91);
    LibPutResource("main", "StudyName", "Quarterly study: east");
    LibPutResource("saturate", "CpuVaxList", "VAX 6000-410,VAX 6000-420");
    LibWriteResources(path.c_str());
    auto file = lines(path);
    ASSERT_FALSE(file.empty());
    EXPECT_EQ(file[0], "Cp.main.ClickInterval:\t250");
    // The value holds a colon itself, and only the one after the key separates.
    EXPECT_EQ(file[1], "Cp.main.StudyName:\tQuarterly study: east");
    EXPECT_EQ(file[2], "Cp.main.ReportDiskMember:\tFalse");
    // Switches are written as True and False, and a key may contain blanks.
    EXPECT_EQ(file[4], "Cp.main.Automatic Class Creation:\tTrue");
    // The open results file is a handle of this process and would mean nothing in a later one, so
    // it must not reach the file.
    for (const auto &l : file) EXPECT_EQ(l.find("DTRFilePtr"), std::string::npos);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);

    // Without the reset the values put above would still be in place and the read would prove
    // nothing.
    LibResourceReset();
    LibReadResources(path.c_str());
    EXPECT_EQ(CpVcpuThreshold, 91);
    EXPECT_STREQ(CpVstudyName, "Quarterly study: east");
    // Reading the same file again replaces the list instead of doubling it.
    LibReadResources(path.c_str());
    EXPECT_STREQ(CpVcpuvaxlist, "VAX 6000-410,VAX 6000-420");

    const std::string again = dir_.file("again.cprc");
    LibWriteResources(again.c_str());
    // Writing what was read must give the same bytes, which also covers the settings the test does
    // not look at.
    EXPECT_EQ(vtest::ReadFile(again), vtest::ReadFile(path));
}

TEST_F(Resources, LinesInAnyCaseAndForm) {
    const std::string path = dir_.file("lines.cprc");
    // Each line varies one thing: the case of group and key, blanks or none around the separators,
    // a missing group, another prefix, and several ways to write a switch. The last lines mix a
    // handle, an unknown key and a line without a colon with one more good line, which must still
    // be read.
    vtest::WriteFile(path,
                     "Cp.model.cputhreshold: 90\n"
                     "CP.MODEL.DISKTHRESHOLD:70\n"
                     "Cp.saturate.AutoValidate:\tFalse\n"
                     "Cp.BusThreshold: 60\n"
                     "Xx . report . ReportWidth :  132\n"
                     "Cp.main.EditTransaction: TRUE\n"
                     "Cp.main.ReportDiskMember: 1\n"
                     "Cp.workloadanalyzer.DivideTransient: yes\n"
                     "Cp.model.DTRFilePtr: 12345\n"
                     "Cp.model.NoSuchKey: 1\n"
                     "no colon here\n"
                     "Cp.model.DTRFile:\tC:/results/run.dtr\n");
    LibReadResources(path.c_str());
    EXPECT_EQ(CpVcpuThreshold, 90);
    EXPECT_EQ(CpVdiskThreshold, 70);
    EXPECT_EQ(CpVdelayCenter, 0);
    EXPECT_EQ(CpVbusThreshold, 60);
    EXPECT_EQ(CpVreportWidth, 132);
    // Both TRUE and 1 switch a setting on.
    EXPECT_EQ(CpVeditTransaction, 1);
    EXPECT_EQ(CpVdisplayDiskSet, 1);
    // "yes" is not a word for true: it turns off a switch whose default is on.
    EXPECT_EQ(CpVdivideTransient, 0);
    // A number in the file must not become a file pointer, so the handle stays null.
    EXPECT_EQ(CpVdtrFile, nullptr);
    EXPECT_STREQ(CpVdtrFileName, "C:/results/run.dtr");
}

TEST_F(Resources, LongListIsCutAtCommasAndJoinsBackWhole) {
    std::string list;
    // Ends with eleven names and 154 characters: ten names make 139, still below 150, and
    // ",AlphaServer-10" adds 15.
    for (int i = 0; list.size() < 150; ++i) list += (i ? "," : "") + std::string("AlphaServer-") + std::to_string(i);
    LibPutResource("saturate", "CpuAxpOsfList", list.c_str());
    std::string name;
    // Here a blank follows each comma, so joining the pieces must bring back the blanks as well as
    // the commas.
    for (int i = 0; name.size() < 120; ++i) name += (i ? ", " : "") + std::string("site") + std::to_string(i);
    LibPutResource("main", "StudyName", name.c_str());

    const std::string path = dir_.file("long.cprc");
    LibWriteResources(path.c_str());
    int pieces = 0;
    for (const auto &l : lines(path)) {
        // Pieces of a long text have two blanks after the colon, where a short value has a tab.
        const std::string head = "Cp.saturate.CpuAxpOsfList:  ";
        if (l.rfind(head, 0) != 0) continue;
        ++pieces;
        EXPECT_LE(l.size() - head.size(), 40u) << l;
    }
    // With at most 40 characters a piece, three pieces hold no more than 120 of the 154.
    EXPECT_GE(pieces, 4);

    LibResourceReset();
    LibReadResources(path.c_str());
    EXPECT_EQ(std::string(CpVcpuaxposflist), list);
    EXPECT_EQ(std::string(CpVstudyName), name);
}

TEST_F(Resources, StoreStringListWithoutCommasWritesOneLine) {
    const std::string path = dir_.file("pieces.txt");
    FILE *f = std::fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    // There is no comma to cut at, so 120 characters stay on one line although pieces are
    // otherwise held to 40.
    EXPECT_EQ(StoreStringList(f, "P:", std::string(120, 'a').c_str()), 1);
    EXPECT_EQ(StoreStringList(f, "P:", nullptr), 0);
    // Closed before the file is read back, since the text may still be in the stream's buffer.
    std::fclose(f);
    EXPECT_EQ(vtest::ReadFile(path), "P:" + std::string(120, 'a') + "\n");
}

TEST_F(Resources, EnvironmentBeatsTheFile) {
    vtest::ScopedEnv cpu("CP_SATURATE_CPU", "87.9");
    vtest::ScopedEnv step("CP_STEP", "-5x");
    vtest::ScopedEnv name("CP_NAME", "From the environment");
    const std::string path = dir_.file("env.cprc");
    vtest::WriteFile(path, "Cp.model.CpuThreshold:\t70\nCp.model.StepSize:\t10\n");
    LibReadResources(path.c_str());
    // The fraction of "87.9" is dropped, not rounded, and the 70 in the file loses to it.
    EXPECT_EQ(CpVcpuThreshold, 87);
    // Reading the number stops at the "x", which leaves -5.
    EXPECT_EQ(CpVstepSize, -5);
    EXPECT_STREQ(CpVstudyName, "From the environment");
}

TEST_F(Resources, OverridesAreBoundedAndUnusableDirectoryIsReported) {
    vtest::ScopedEnv huge("CP_SATURATE_DISK", "1e300");
    vtest::ScopedEnv label("CP_STEPLABEL", std::string(3000, 's').c_str());
    vtest::ScopedEnv dir("CP_DEFAULT", "/no/such/folder/anywhere");
    char cwd_before[4096];
    ASSERT_NE(::getcwd(cwd_before, sizeof cwd_before), nullptr);
    testing::internal::CaptureStderr();
    LibResourceDefaults();
    // The unusable folder is named on stderr, and the compare of working directories below shows
    // that the process stayed where it was.
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("/no/such/folder/anywhere"), std::string::npos) << err;
    char cwd_after[4096];
    ASSERT_NE(::getcwd(cwd_after, sizeof cwd_after), nullptr);
    EXPECT_STREQ(cwd_before, cwd_after);
    // 1e300 does not fit an int and is held at the largest one.
    EXPECT_EQ(CpVdiskThreshold, 2147483647);
    // The 3000 characters are cut to 1023, which with the closing NUL makes 1024 bytes.
    EXPECT_EQ(std::strlen(CpVstepLabel), 1023u);
}

TEST_F(Resources, SearchOrderHomeExpansionAndFolders) {
    // Not in the working directory: found below HOME.
    vtest::WriteFile(home_.file("found.cprc"), "Cp.model.StepSize:\t33\n");
    // Each place searched gets its own step size, 33, 44 and 55, so the value tells which file was
    // read.
    LibReadResources("found.cprc");
    EXPECT_EQ(CpVstepSize, 33);

    // "~/" means the home folder.
    vtest::WriteFile(home_.file("tilde.cprc"), "Cp.model.StepSize:\t44\n");
    LibReadResources("~/tilde.cprc");
    EXPECT_EQ(CpVstepSize, 44);

    // Below the install root as a last resort.
    const std::string root = vtest::StageRoot() + "/settings/root_only.cprc";
    // The install root is not the test's own folder, so the file is removed again once it has been
    // read.
    vtest::WriteFile(root, "Cp.model.StepSize:\t55\n");
    LibReadResources("settings/root_only.cprc");
    EXPECT_EQ(CpVstepSize, 55);
    ::unlink(root.c_str());

    // A folder is never taken for the file, and is not written over.
    ::mkdir(home_.file("folder.cprc").c_str(), 0755);
    // The 55 of the read before must survive, as a folder gives no settings.
    LibReadResources(home_.file("folder.cprc").c_str());
    EXPECT_EQ(CpVstepSize, 55);
    testing::internal::CaptureStderr();
    LibWriteResources(home_.file("folder.cprc").c_str());
    EXPECT_NE(testing::internal::GetCapturedStderr().find("folder.cprc"), std::string::npos);

    // A missing file keeps the settings.
    LibReadResources("no-such-file.cprc");
    EXPECT_EQ(CpVstepSize, 55);
}

TEST_F(Resources, UnwritableTargetReportsAndLeavesNothing) {
    testing::internal::CaptureStderr();
    LibWriteResources("/no/such/folder/x.cprc");
    EXPECT_NE(testing::internal::GetCapturedStderr().find("/no/such/folder/x.cprc"), std::string::npos);
}

TEST_F(Resources, TableGetAndPutByKind) {
    LibResourceEntry *entries = nullptr;
    // The count is returned and the entries come back through the pointer, so index 16 is the last
    // of the 17.
    EXPECT_EQ(LibGetResourceTable("saturate", &entries), 17);
    ASSERT_NE(entries, nullptr);
    EXPECT_STREQ(entries[16].key, "CpuAxpOsfList");
    EXPECT_EQ(entries[16].hidden, 1);
    // The group name must match in case here, whereas LibGetResource below accepts "Model" and
    // "globalscope".
    EXPECT_EQ(LibGetResourceTable("Saturate", &entries), 0);
    const int counts[] = {6, 2, 17, 9, 17};
    const char *names[] = {"main", "workloadanalyzer", "model", "report", "saturate"};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(LibGetResourceTable(names[i], &entries), counts[i]) << names[i];

    int number = 7;
    // An unknown key stores 0 instead of leaving the caller's 7 alone.
    LibGetResource("model", "NoSuchKey", &number);
    EXPECT_EQ(number, 0);
    LibGetResource("Model", "globalscope", &number);
    EXPECT_EQ(number, 1);
    LibGetResource(nullptr, "StepLabel", &number);  // a text asked for as a number
    EXPECT_EQ(number, 0);

    char *text = nullptr;
    LibGetResource("saturate", "StepLabel", &text);
    EXPECT_STREQ(text, "Step");

    // The saturate group's keys share the model group's variables.
    LibPutResource("saturate", "CpuThreshold", 66);
    LibGetResource("model", "CpuThreshold", &number);
    EXPECT_EQ(number, 66);

    char buffer[] = "results.dtr";
    LibPutResource("model", "DTRFile", buffer);
    // The table keeps its own copy of a text, so the caller may change or reuse the buffer after
    // the put.
    std::strcpy(buffer, "changed");
    EXPECT_STREQ(CpVdtrFileName, "results.dtr");

    FILE *handle = std::tmpfile();
    // From here the table is in charge of the stream: the override step below closes it, so the
    // test must neither close nor use it afterwards.
    LibPutResource("model", "DTRFilePtr", handle);
    FILE *got = nullptr;
    LibGetResource("model", "DTRFilePtr", &got);
    EXPECT_EQ(got, handle);
    LibPutResource("model", "DTRFile", 5);  // wrong kind: nothing
    EXPECT_STREQ(CpVdtrFileName, "results.dtr");
    {
        vtest::ScopedEnv flag("CP_DTR_FLAG", "1");
        LibResourceEnvOverrides();  // closes the open results file
    }
    EXPECT_EQ(CpVdtrFile, nullptr);
    EXPECT_EQ(CpVdtrFlag, 1);
}

TEST_F(Resources, WorkloadSwitchesAnswerToBothGroupNames) {
    // The analyzer asks under its own name of the group; the table and the
    // file keep "workloadanalyzer".
    int number = 7;
    LibGetResource("WorkloadRivovavr", "DivideTransient", &number);
    EXPECT_EQ(number, 1);
    LibPutResource("WorkloadRivovavr", "TransientLast", 1);
    EXPECT_EQ(CpVtransientLast, 1);
    LibGetResource("workloadanalyzer", "TransientLast", &number);
    EXPECT_EQ(number, 1);
    // Both names lead to the same entry, not to two entries with equal values, so a put under one
    // is seen under the other.
    EXPECT_EQ(LibFindResource("workloadrivovavr", "transientlast"),
              LibFindResource("WorkloadAnalyzer", "TransientLast"));
    // The other name is no way into the other groups.
    LibGetResource("WorkloadRivovavr", "CpuThreshold", &number);
    EXPECT_EQ(number, 0);
    LibResourceEntry *entries = nullptr;
    // The table call knows only the group's own name, even where the single get and put accept the
    // other.
    EXPECT_EQ(LibGetResourceTable("workloadrivovavr", &entries), 0);

    const std::string path = dir_.file("workload.cprc");
    vtest::WriteFile(path, "Cp.WorkloadRivovavr.DivideTransient:\tFalse\n");
    LibReadResources(path.c_str());
    EXPECT_EQ(CpVdivideTransient, 0);
    LibWriteResources(path.c_str());
    // The file was read under the other name but is written under the table's own. TransientLast,
    // which that file did not mention, is still True as put above.
    const std::string written = vtest::ReadFile(path);
    EXPECT_NE(written.find("Cp.workloadanalyzer.DivideTransient:\tFalse\n"), std::string::npos) << written;
    EXPECT_NE(written.find("Cp.workloadanalyzer.TransientLast:\tTrue\n"), std::string::npos) << written;
    EXPECT_EQ(written.find("Rivovavr"), std::string::npos) << written;
}

TEST_F(Resources, SplitLine) {
    // The splitter gets a writable array. Group and key come back in lower case and the prefix as
    // it was, with the blanks, the tab and the newline trimmed away.
    char line[] = "Cp. Model . CpuThreshold :\t 85 \n";
    LibResourceLine parts;
    ASSERT_EQ(LibSplitResourceLine(line, &parts), 1);
    EXPECT_STREQ(parts.prefix, "Cp");
    EXPECT_STREQ(parts.group, "model");
    EXPECT_STREQ(parts.key, "cputhreshold");
    EXPECT_STREQ(parts.value, "85");

    // With a single dot the first word counts as the prefix, whatever it says, so "model" is not
    // taken as the group.
    char one_dot[] = "model.CpuThreshold: 1";
    ASSERT_EQ(LibSplitResourceLine(one_dot, &parts), 1);
    EXPECT_EQ(parts.group, nullptr);
    EXPECT_STREQ(parts.key, "cputhreshold");

    char no_dot[] = "CpuThreshold: 1";
    EXPECT_EQ(LibSplitResourceLine(no_dot, &parts), 0);
    // A null group searches the whole table, while a named group does not find a key of another
    // one: ClickInterval belongs to "main".
    EXPECT_NE(LibFindResource(nullptr, "cputhreshold"), nullptr);
    EXPECT_EQ(LibFindResource("model", "ClickInterval"), nullptr);
}

TEST_F(Resources, GetEnv) {
    // Filled beforehand, to show that an unset variable empties the buffer as well as returning 0.
    char value[1024] = "x";
    EXPECT_EQ(LibGetEnv("CP_", "STEP", value), 0);
    EXPECT_STREQ(value, "");
    vtest::ScopedEnv step("CP_STEP", "12");
    EXPECT_EQ(LibGetEnv("CP_", "STEP", value), 1);
    EXPECT_STREQ(value, "12");
}

}  // namespace

namespace {

// Lines that cannot be taken (a NUL byte, longer than any setting is
// written, no "group.key:") give a message naming file and line and change
// nothing; the lines around them are read.
TEST_F(Resources, BadLinesGiveAMessageAndChangeNothing) {
    const std::string path = dir_.file("bad.cprc");
    vtest::WriteFile(path, std::string("Cp.model.cputhreshold: 80\n") + "Cp.model.diskthreshold: 7" +
                               std::string(1, '\0') + "5\n" + "Cp.model.busthreshold: " + std::string(20000, '9') +
                               "\n" + "no separator at all\n" + "Cp.model.delaycenter: 1\n");
    vtest::WriteFile(dir_.file("empty.cprc"), "");
    LibReadResources(dir_.file("empty.cprc").c_str());   // the defaults
    // Taken after a first read, so that these are settled values and not variables still waiting
    // for their defaults.
    const int disk = CpVdiskThreshold, bus = CpVbusThreshold;
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    LibReadResources(path.c_str());
    // Both streams are joined, so the check does not depend on which one carries a message.
    const std::string said = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    EXPECT_EQ(CpVcpuThreshold, 80);
    EXPECT_EQ(CpVdiskThreshold, disk);
    EXPECT_EQ(CpVbusThreshold, bus);
    // Comes from the last line, so reading went on after the three refused ones.
    EXPECT_EQ(CpVdelayCenter, 1);
    for (const char *line : {"Line 2 of ", "Line 3 of ", "Line 4 of "})
        EXPECT_NE(said.find(std::string(line) + path), std::string::npos) << line << "\n" << said;
}

}  // namespace
