// Start-up state, the save question on leaving a Motif session, and the
// base-model build of the batch runs, in process.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "cs_classify.h"
#include "di_refdb.h"
#include "lib_codes.h"
#include "lib_message.h"
#include "lib_root.h"
#include "sample_files.h"
#include "session_fixture.h"
#include "test_support.h"

namespace {

// Drives process-wide session globals through start-up, quitting and the base-model build, each
// test beginning from the fixture's reset. The build tests share one order: CsReadDB, then
// CsClassLoad on the sample file, then CsBaseModel, which turns the global list from MEASURED to
// MODELED. Settings and hooks that a test replaces are saved in locals and put back by hand.
class PlanSession : public stest::SessionTest {};

// The quit hook is a plain function pointer, so its lambda cannot capture; the flags live in a
// function static that the test clears before use.
std::vector<int> &QuestionFlags() {
    static std::vector<int> flags;
    return flags;
}

TEST_F(PlanSession, StartUpState) {
    ASSERT_NE(global_list, nullptr);
    EXPECT_STREQ(global_list->name, "MEASURED");
    EXPECT_EQ(measlist, global_list);
    EXPECT_EQ(maplist, measlist);
    EXPECT_EQ(current_benchmark, 8);
    EXPECT_EQ(std::string(HOR_LINE), "+" + std::string(94, '-') + "+");
    EXPECT_EQ(CsReportSpecOf(6)->mask, &CpVmodelValidation);
    // A non-zero start value makes the 0 below proof that the call cleared it.
    tavmi_cmdline.mode = 7;
    CsInitCommandLine();
    EXPECT_EQ(tavmi_cmdline.mode, 0);
}

TEST_F(PlanSession, LeavingAMotifSessionWithUnsavedWorkAsks) {
    static const CsMotifQuitCalls calls{[](int flag) { QuestionFlags().push_back(flag); }, [] {}};
    const CsMotifQuitCalls *old = CsSetMotifQuitCalls(&calls);
    const LibUiMode mode = LibSetUI(LIB_UI_MOTIF);
    QuestionFlags().clear();
    model_built = 1;
    EXPECT_EQ(CpQuit(0), 0);   // the question is open: the program goes on
    model_built = 0;
    SetConfigModified(1);
    EXPECT_EQ(CpQuit(0), 0);
    SetConfigModified(0);
    // Exactly one flag for each CpQuit, in call order: 0 for the built model, 1 for the modified
    // configuration.
    EXPECT_EQ(QuestionFlags(), (std::vector<int>{0, 1}));
    LibSetUI(mode);
    CsSetMotifQuitCalls(old);
}

TEST_F(PlanSession, BaseModelIsBuiltOnce) {
    vtest::TempDir dir;
    std::filesystem::copy_file(vtest::SampleMerg(), dir.file("saturn.merg"));
    ASSERT_EQ(CsReadDB(), 1);
    const auto cwd = std::filesystem::current_path();
    // The file is loaded by its bare name, so the working directory must be the one that holds it.
    // Both it and CpVautoClass are restored before the ASSERT, which returns from the test on
    // failure.
    std::filesystem::current_path(dir.path());
    nevu_fname = "central";   // no class file, no reports
    const int auto_class = CpVautoClass;
    CpVautoClass = 1;
    std::string merg = "saturn.merg";
    const int loaded = CsClassLoad(merg, 0);
    CpVautoClass = auto_class;
    std::filesystem::current_path(cwd);
    ASSERT_EQ(loaded, 1) << (stest::Messages().empty() ? "" : stest::Messages().back().text);

    // The build's message waits for the user's OK for half a minute: its
    // time is no part of the build's.
    struct Waiting {
        static double Clock() { return Now(); }
        // A local class cannot have static data members, hence the statics inside functions.
        static double &Now() {
            static double now = 1000.0;
            return now;
        }
        static LibMessageRouter &Next() {
            static LibMessageRouter next = nullptr;
            return next;
        }
        static int Route(void *parent, char *text, const char *key, LibMessageSeverity severity) {
            // Only this key moves the clock, from 1000 to 1030; the message then goes on to the
            // earlier router, so Reported still finds it.
            if (key && std::string(key) == "BLDING_BASE") Now() += 30.0;
            return Next() ? Next()(parent, text, key, severity) : 1;
        }
    };
    const LibMessageClock clock = LibSetMessageClock(Waiting::Clock);
    Waiting::Next() = LibSetMessageRouter(Waiting::Route);
    const int built = CsBaseModel();
    LibSetMessageRouter(Waiting::Next());
    LibSetMessageClock(clock);
    EXPECT_EQ(built, 1);
    EXPECT_TRUE(stest::Reported("BLDING_BASE"));
    // Counting the wait would give 30 seconds here.
    EXPECT_TRUE(stest::Reported("BASE_MODEL_BLT", "Base model built in 0 seconds"));
    EXPECT_STREQ(global_list->name, "MODELED");
    EXPECT_EQ(cur_list, global_list);
    EXPECT_EQ(report_model_ok, 1);
    EXPECT_EQ(global_list->nodes->node_state, CS_NODE_MODELED);
    EXPECT_TRUE(stest::Reported("BASE_MODEL_BLT"));
    EXPECT_EQ(CsBaseModel(), 0);
    EXPECT_TRUE(stest::Reported("HAS_BASE_MODEL"));
    LibResetDeviceTables();
    CsResetCpuDb();
}

// The base model built from the sample, written, read back into a fresh
// session and solved: the same processor and disk utilisations.
TEST_F(PlanSession, BaseModelReadBackSolvesAlike) {
    vtest::TempDir dir;
    std::filesystem::copy_file(vtest::SampleMerg(), dir.file("saturn.merg"));
    ASSERT_EQ(CsReadDB(), 1);
    nevu_fname = "central";
    const int auto_class = CpVautoClass;
    CpVautoClass = 1;
    std::string merg = dir.file("saturn.merg");
    ASSERT_EQ(CsClassLoad(merg, 0), 1);
    CpVautoClass = auto_class;
    ASSERT_EQ(CsBaseModel(), 1);
    // The build can return 1 without a model run, and then there are no solved figures to compare.
    if (stest::Reported("PLAN_PART_MISSING")) GTEST_SKIP() << "the model run is not in this build";

    struct Figures {
        double cpu = 0;
        std::vector<double> disks;
    };
    // Looks up cur_list at each call, so it serves both sessions; the figures are copied out
    // because Reset comes between.
    auto figures = [] {
        Figures f;
        CsNode *node = CsFind(cur_list->nodes, "saturn");
        if (!node) return f;
        f.cpu = node->cpu_util;
        for (CsNodeDisk *disk = node->disks; disk; disk = disk->Next()) f.disks.push_back(disk->stats[0]);
        return f;
    };
    const Figures built = figures();
    EXPECT_GT(built.cpu, 0.0);
    ASSERT_EQ(CsPutBase(dir.file("_cluster.base")), 1);

    Reset();
    ASSERT_NE(CsReadBaseFiles({dir.file("_cluster.base"), ""}), nullptr);
    CsRunAnalyticalModel();
    const Figures again = figures();
    EXPECT_NEAR(again.cpu, built.cpu, built.cpu * 0.001);
    // Must stop the test on a mismatch, since the loop indexes both vectors by the first one's
    // size.
    ASSERT_EQ(again.disks.size(), built.disks.size());
    // The tolerance is 0.1 %, so 20 allows 0.02; the 1e-9 floor covers idle disks, whose relative
    // tolerance would be 0.
    for (std::size_t i = 0; i < built.disks.size(); ++i)
        EXPECT_NEAR(again.disks[i], built.disks[i], std::max(built.disks[i] * 0.001, 1e-9)) << i;
    LibResetDeviceTables();
    CsResetCpuDb();
}

// After start-up the list is already named MEASURED, but with nothing loaded the build still
// refuses.
TEST_F(PlanSession, BaseModelNeedsMeasuredData) {
    EXPECT_EQ(CsBaseModel(), 0);
    EXPECT_TRUE(stest::Reported("NO_MERG_READ"));
}

}  // namespace
