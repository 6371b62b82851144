// The installed planner run as a user runs it: in an empty folder, on the
// MERG file the analyzer writes from the shipped sample.
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "program_fixture.h"

namespace {

std::string Login() {
    const passwd *entry = getpwuid(geteuid());
    return entry && entry->pw_name ? entry->pw_name : "user";
}

std::string MemoryName() { return "vantrel_" + Login() + ".memory"; }

using vtest::SampleMerg;

class PlanProgram : public stest::PlanProgramTest {};

TEST_F(PlanProgram, UnknownOptionPrintsUsageAndFails) {
    const auto run = Plan({"-Z", "x.txt"});
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.err.find("tezo_planner: command line qualifier unknown! (-Z)\n"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("% plan  [flag] ... file ..\n"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("     -g          Run Growth Analaysis\n"), std::string::npos);
    EXPECT_NE(run.err.find("     -LOG file   output log filename\n"), std::string::npos);

    const auto missing = Plan({"-R", "a.memory", "-LOG"});
    EXPECT_NE(missing.status, 0);
    EXPECT_NE(missing.err.find("requires an argument! (-LOG)"), std::string::npos) << missing.err;
}

TEST_F(PlanProgram, NoModeWritesTheMemoryFileAndSucceeds) {
    const auto run = Plan({"-R", "none.memory", "-LOG", "r.log"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(vtest::ReadFile(File(MemoryName())),
              "WQH_MEMORY_VERSION  1\nWQH_WORKLOAD_DEFINITIONS\n0\n; --------------------------------------\n");
    EXPECT_NE(vtest::ReadFile(File("r.log")).find("Tezo Plan"), std::string::npos);

    // -nevu: no memory file on exit.
    std::filesystem::remove(File(MemoryName()));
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
    EXPECT_FALSE(Has("_cluster.base"));
    EXPECT_EQ(run.out + run.err, "");
    // The memory file keeps the node and its files for the next session.
    const std::string memory = vtest::ReadFile(File(MemoryName()));
    EXPECT_NE(memory.find("WQH_WORKLOAD_DEFINITIONS\n1\nsaturn\nsaturn.merg\nsaturn.clas\n"), std::string::npos)
        << memory;
    EXPECT_NE(memory.find("class_name                  1 \""), std::string::npos) << memory;
}

TEST_F(PlanProgram, AnalyseBuildsTheBaseModelAndItsReports) {
    CopySample();
    const auto run = Plan({"saturn.merg", "-LOG", "r.log"});
    const std::string log = vtest::ReadFile(File("r.log"));
    EXPECT_EQ(run.out + run.err, "");
    for (const char *name : {"saturn.usr", "saturn.pred", "_cluster.wand", "_cluster.vald", "_cluster.pred",
                             "_saturn.pred"})
        EXPECT_TRUE(Has(name)) << name << "\n" << log;
    if (log.find("is not part of this build") != std::string::npos)
        GTEST_SKIP() << "the model run and the base model files are not in this build:\n" << log;
    EXPECT_EQ(run.status, 0) << log;
    ASSERT_TRUE(Has("_cluster.base"));
    const std::string base = vtest::ReadFile(File("_cluster.base"));
    EXPECT_NE(base.find("CPU:NAME=saturn:"), std::string::npos);
    EXPECT_NE(base.find("NCPU=4:"), std::string::npos);
    EXPECT_NE(base.find("WORKLOAD:CPU=saturn:CLASS="), std::string::npos);
    EXPECT_EQ(log.find("-ERROR"), std::string::npos) << log;

    const auto again = Plan({"_cluster.base", "-MS", "m.pred", "-LOG", "m.log"});
    EXPECT_EQ(again.status, 0) << vtest::ReadFile(File("m.log"));
    EXPECT_EQ(vtest::ReadFile(File("m.log")).find("-ERROR"), std::string::npos) << vtest::ReadFile(File("m.log"));
    EXPECT_TRUE(Has("m.pred"));
    EXPECT_TRUE(Has("saturn.pred"));
    // The system statistics give the period measured (four hours less the
    // first interval) both times: the base file keeps it.
    for (const char *name : {"_cluster.pred", "m.pred"}) {
        const std::string report = vtest::ReadFile(File(name));
        const std::size_t row = report.find("\nsaturn   ", report.find("Hostname            Util%"));
        ASSERT_NE(row, std::string::npos) << name << "\n" << report;
        EXPECT_EQ(report.substr(report.find('\n', row + 1) - 7, 7), "  14100") << name;
    }
}

TEST_F(PlanProgram, ReportNamesFollowTheOptions) {
    CopySample();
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
    EXPECT_EQ(vtest::DirNames(other.path()), (std::vector<std::string>{"central.base", "r.log", "saturn.merg"}));
}

TEST_F(PlanProgram, SaturationOfTheSampleBaseModel) {
    CopySample();
    ASSERT_EQ(Plan({"saturn.merg", "-LOG", "r.log"}).status, 0) << vtest::ReadFile(File("r.log"));
    ASSERT_TRUE(Has("_cluster.base"));
    const auto run = Plan({"-s", "-step", "25", "-maxstep", "100", "-satfile", "sat", "_cluster.base", "-LOG", "s.log"});
    const std::string log = vtest::ReadFile(File("s.log"));
    EXPECT_EQ(run.status, 0) << log;
    for (const char *name : {"sat.rpt_00000", "sat.rpt_M00025", "sat.rpt_M00050", "sat.rpt_M00075", "sat.rpt_00025",
                             "sat.csv"})
        EXPECT_TRUE(Has(name)) << name << "\n" << log;
    const std::string csv = vtest::ReadFile(File("sat.csv"));
    EXPECT_NE(csv.find(",Percent Growth,Resp,"), std::string::npos) << csv;
    EXPECT_NE(csv.find(",-75"), std::string::npos) << csv;

    // For the central server: the plan file only.
    vtest::TempDir other;
    std::filesystem::copy_file(File("_cluster.base"), other.file("_cluster.base"));
    const auto central = vtest::Run({vtest::BuiltProgram("tezo_planner"), "-s", "-nevu", "site", "-hrth", "2.5",
                                     "_cluster.base"},
                                    {}, {"HOME=" + home_.path()}, other.path());
    EXPECT_EQ(central.status, 0) << central.out << central.err;
    EXPECT_EQ(vtest::DirNames(other.path()), (std::vector<std::string>{"_cluster.base", "site.plan"}));
    const std::string plan = vtest::ReadFile(other.file("site.plan"));
    EXPECT_EQ(plan.rfind("ISSUEDTO,VANTREL\nPLANNER-VERSION V1.0\nDATA_START\n200,-75.0000,", 0), 0u) << plan;
    EXPECT_NE(plan.find("\n901,95,80,80,80,80,80,90\nDATA_END\n"), std::string::npos) << plan;
}

TEST_F(PlanProgram, MissingInputFails) {
    EXPECT_NE(Plan({"nothere.merg", "-LOG", "r.log"}).status, 0);
    EXPECT_NE(Plan({"nothere.clas", "-LOG", "r.log"}).status, 0);
    EXPECT_NE(Plan({"nothere.base", "-LOG", "r.log"}).status, 0);
    EXPECT_NE(Plan({"-SCR", "nothere.scr", "-LOG", "r.log"}).status, 0);
    EXPECT_NE(vtest::ReadFile(File("r.log")).find("nothere.scr"), std::string::npos);

    // A script that stops at an error fails the run; one that ends succeeds.
    vtest::WriteFile(File("t.scr"), "! a comment\n\nmodify node nowhere ncpu 2\n");
    EXPECT_NE(Plan({"-SCR", "t.scr", "-LOG", "s.log"}).status, 0);
    EXPECT_NE(vtest::ReadFile(File("s.log")).find("Node nowhere is not in the model"), std::string::npos);
    vtest::WriteFile(File("ok.scr"), "! nothing to do\nexit\n");
    EXPECT_EQ(Plan({"-SCR", "ok.scr", "-LOG", "s.log"}).status, 0);

    // Without its device databases the planner stops with a failure.
    vtest::TempDir empty_root;
    std::vector<std::string> argv{vtest::BuiltProgram("tezo_planner"), "-R", "x.memory"};
    const auto run = vtest::Run(argv, {}, {"HOME=" + home_.path(), "VANTREL_LIBRARY=" + empty_root.path()}, dir_.path());
    EXPECT_NE(run.status, 0);
}

}  // namespace
