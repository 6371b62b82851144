// Leaving the planner with unsaved work, answered with the pointer in
// planner_save_probe (the answers end the program): No, Yes with a
// configuration (written, or not writable), Yes with a built model (the
// import/export dialog, and the program ends only after it).
#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cs_model.h"
#include "cs_model_files.h"
#include "planner_fixture.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;

std::string MemoryName() {
    const passwd *entry = getpwuid(geteuid());
    return std::string("vantrel_") + (entry && entry->pw_name ? entry->pw_name : "user") + ".memory";
}

vtest::RunResult RunProbe(const std::string &mode, const std::string &folder) {
    return vtest::Run({vtest::BuiltProgram("planner_save_probe"), mode}, "",
                      {"DISPLAY=" + vtest::SharedDisplay().name(), pltest::ChildAsanOptions()}, folder);
}

class PlannerSaveOnExit : public pltest::PlannerWindowTest {
  protected:
    vtest::TempDir work_;
};

TEST_F(PlannerSaveOnExit, NoSavesTheMemoryFileAndLeaves) {
    const vtest::RunResult run = RunProbe("no", work_.path());
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("asked title=Save configuration flag=1"), std::string::npos) << run.out;
    EXPECT_TRUE(vtest::FileExists(work_.file(MemoryName())));
    EXPECT_FALSE(vtest::FileExists(work_.file("current.cfg")));
}

TEST_F(PlannerSaveOnExit, YesWritesAConfigurationThatReadsBackIntoTheSameScenario) {
    const vtest::RunResult run = RunProbe("yes-config", work_.path());
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("asked title=Save configuration flag=1"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("said GENERAL_CONSOLE2: Writing  current.cfg"), std::string::npos) << run.out;
    EXPECT_TRUE(vtest::FileExists(work_.file(MemoryName())));
    const std::string cfg = work_.file("current.cfg");
    ASSERT_TRUE(vtest::FileExists(cfg));
    // Where the user left the node's icon in the network view is kept.
    ASSERT_NE(run.out.find("moved saturn to 412,236"), std::string::npos) << run.out;
    EXPECT_NE(vtest::ReadFile(cfg).find("WIN=1:X=412:Y=236:"), std::string::npos) << vtest::ReadFile(cfg);

    // The same scenario here: reading the file back adds nothing.
    ASSERT_TRUE(pltest::LoadSample(false));
    auto counts = [] {
        return std::vector<int>{LibCount(cur_list->nodes),    LibCount(cur_list->nets),  LibCount(cur_list->servers),
                                LibCount(cur_list->disks),    LibCount(cur_list->adapters),
                                LibCount(cur_list->sservers), LibCount(cur_list->brouters)};
    };
    const std::vector<int> before = counts();
    EXPECT_GT(before[0], 0);
    EXPECT_EQ(CsReadCfg(cfg.c_str()), 1);
    EXPECT_EQ(counts(), before);
}

TEST_F(PlannerSaveOnExit, AYesThatCannotWriteIsReportedAndThePlannerStays) {
    // A folder the planner may not write in: the file cannot be made. A
    // full disk: the write fails. Either way the old file stays as it was.
    const struct {
        const char *mode;
        const char *key;
    } cases[] = {{"yes-locked", "NOOPEN"}, {"yes-full", "NOWRITE"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mode);
        vtest::TempDir dir;
        const std::string folder = dir.file("work");
        fs::create_directory(folder);
        vtest::WriteFile(folder + "/current.cfg", "! the configuration saved before\n");
        if (std::string(c.mode) == "yes-locked") ::chmod(folder.c_str(), 0555);
        const vtest::RunResult run = RunProbe(c.mode, folder);
        ::chmod(folder.c_str(), 0755);
        EXPECT_EQ(run.status, 3) << run.out << run.err;
        EXPECT_NE(run.out.find(std::string("said ") + c.key + ": "), std::string::npos) << run.out;
        EXPECT_NE(run.out.find("current.cfg"), std::string::npos) << run.out;
        EXPECT_NE(run.out.find("still up=1"), std::string::npos) << run.out;
        EXPECT_EQ(vtest::ReadFile(folder + "/current.cfg"), "! the configuration saved before\n");
        EXPECT_EQ(vtest::DirNames(folder), (std::vector<std::string>{"current.cfg"}));
    }
}

TEST_F(PlannerSaveOnExit, YesWithAModelLeavesOnlyOnceTheModelDataIsWritten) {
    const vtest::RunResult run = RunProbe("yes-model", work_.path());
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("asked title=Save configuration flag=0"), std::string::npos) << run.out;
    // Measured hosts are loaded: export, one file at a time.
    EXPECT_NE(run.out.find("impexp title=Model Data Export code=108 single=1"), std::string::npos) << run.out;
    // A write that failed kept the dialog and the program.
    EXPECT_NE(run.out.find("said NOOPEN: "), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("after the failed apply: up=1"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("writing"), std::string::npos) << run.out;
    EXPECT_TRUE(vtest::FileExists(work_.file("exported.base")));
    EXPECT_TRUE(vtest::FileExists(work_.file(MemoryName())));
}

TEST_F(PlannerSaveOnExit, YesWithAModelLeavesOnceTheDialogIsClosed) {
    const vtest::RunResult run = RunProbe("yes-close", work_.path());
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    const auto up = run.out.find("after the failed apply: up=1");
    const auto closing = run.out.find("closing");
    EXPECT_NE(up, std::string::npos) << run.out;
    EXPECT_NE(closing, std::string::npos) << run.out;
    EXPECT_FALSE(vtest::FileExists(work_.file("exported.base")));
    EXPECT_TRUE(vtest::FileExists(work_.file(MemoryName())));
}

}  // namespace
