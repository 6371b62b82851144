// The batch saturation run on a small hand-built model whose solution is a
// stand-in: the node's CPU grows with its closed class's users, so the steps,
// stop rules, growth and plan file can be followed exactly.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "../model/model_fixture.h"
#include "cs_measured.h"
#include "cs_model_files.h"
#include "cs_saturation.h"
#include "cs_solver.h"
#include "lib_settings.h"
#include "test_support.h"

namespace {

// Drives saturation runs over one node, saturn, with three classes whose solution is computed by
// Solve() instead of the solver. A run changes the class loads and calls the solve hook. Solve()
// turns the closed class's users into a CPU figure, and the run's stop rules act on that figure
// and on sat_flag. The write_report hook collects report names in reports_, so a test can read
// back the exact order of steps. Settings, hooks and file names are globals, so SetUp() and
// TearDown() both put them into a known state, and tests change them only after SetUp().
class SaturationTest : public mtest::ModelTest {
  protected:
    void SetUp() override {
        ModelTest::SetUp();
        LibResourceDefaults();
        // Step reports take this path as their stem, giving names such as sat.rpt_00025. With
        // nevu_fname empty no plan file is written; tests that set it expect the plan file.
        satur_fname = dir_.path() + "/sat";
        nevu_fname.clear();
        node_ = Node("saturn");
        // The 10 users here match the divisor in Solve(), so an untouched model solves to exactly
        // base_util_.
        closed_ = Busy("Closed", 15, 10.0, 100.0);
        open_ = Busy("Open", 16, 0.0, 100.0);
        batch_ = Busy("Batch", 4, 5.0, 50.0);
        CsSaturationHooks hooks = RecordingHooks();
        hooks.hrth = [] { return 2.5; };
        CsRegisterSaturationHooks(std::move(hooks));
    }
    // Hooks that solve with Solve() and keep the base names of the step
    // reports asked for in reports_.
    CsSaturationHooks RecordingHooks() {
        CsSaturationHooks hooks;
        hooks.solve = [this] { return Solve(); };
        hooks.write_report = [this](const char *path, CsScenarioList *) {
            const std::string p = path;
            // Keeps what follows the last slash, so the expected names do not depend on the
            // temporary directory. Without a slash, npos + 1 wraps to 0 and the whole string is
            // kept.
            reports_.push_back(p.substr(p.rfind('/') + 1));
            return 1;
        };
        return hooks;
    }
    void TearDown() override {
        // The registered hooks capture this fixture by pointer, so they are dropped before the
        // fixture goes away.
        CsRegisterSaturationHooks({});
        satur_fname.clear();
        nevu_fname.clear();
        sat_flag = 0;
        LibResourceDefaults();
        ModelTest::TearDown();
    }

    CsClass *Busy(const char *name, int type, double users, double trans) {
        CsClass *c = ClassOn(node_, name);
        c->class_def = ClassDef(name);
        c->class_def->model_type = type;
        c->w.user_count = c->w.mpl = users;
        c->w.transactions = trans;
        return c;
    }

    // The stand-in solution: CPU utilisation base_util_ at the base load,
    // in proportion to the closed class's users; response time by resp_.
    int Solve() {
        // Cleared on every solution, so a saturated step cannot leave its mark on the next,
        // lighter one.
        sat_flag = 0;
        ++solutions_;
        // With base_util_ 50, 12.5 users give 62.5 and 20 users give 100. The open and batch loads
        // have no effect on it.
        const double u = base_util_ * closed_->w.user_count / 10.0;
        node_->cpu_util = u;
        // Strictly above 100: a step that lands on exactly 100 is busy but not saturated.
        if (u > 100.0) sat_flag = 1;
        // The batch class is left out, so it never gets a response time here; the plan file test
        // relies on that.
        for (CsClass *c : {closed_, open_}) {
            c->response_time = resp_(u);
            c->arrival_rate = c->w.transactions / 100.0;
            c->cpu_util = u / 2.0;
            c->breakdown[CS_RT_CPU] = c->response_time;
            c->breakdown[CS_RT_CPU_WAIT] = c->response_time / 2.0;
        }
        return 1;
    }
    static void Set(const char *key, int value) { LibPutResource("Model", key, value); }
    static int Get(const char *key) {
        // Starts at 0, so a key that the lookup does not fill in reads as 0.
        int value = 0;
        LibGetResource("Model", key, &value);
        return value;
    }

    vtest::TempDir dir_;
    CsNode *node_ = nullptr;
    CsClass *closed_ = nullptr, *open_ = nullptr, *batch_ = nullptr;
    double base_util_ = 50.0;
    // Rises as the CPU fills, for example 200 at 50 % and 400 at 75 %. From 100 % on, a fixed
    // large value avoids dividing by zero or going negative.
    std::function<double(double)> resp_ = [](double u) { return u < 100.0 ? 100.0 / (1.0 - u / 100.0) : 1e6; };
    std::vector<std::string> reports_;
    int solutions_ = 0;
};

int Count(const std::string &key) {
    int n = 0;
    for (const auto &m : mtest::Messages()) n += m.key == key;
    return n;
}

// One run's settings and what it must leave behind. The last two members have defaults, so only
// the row that expects a failure spells them out.
struct SaturCase {
    const char *what;
    int compound;
    double growth;
    double base_util;
    int max_steps;
    std::vector<std::string> reports;
    double users_after;   // the closed class's users: the last solved step's load
    int threshold_messages;
    int result = 1;           // a growth run with no room at its base fails
    int base_errors = 0;      // "GROWTH_BASE_EXCEEDS", one per device past its threshold
};

TEST_F(SaturationTest, StepsAndStopRules) {
    // The default step is 25 % of the base load and the CPU threshold 95. In the linear row the
    // users go 10, then 7.5, 5, 2.5, then 12.5, 15, 17.5, 20; the last gives 100 %, which ends the
    // run. In the compound row 1.25 cubed gives 19.53 users and 97.7 %. With growth rate 10, step
    // 9 sits at exactly 95 and goes on, and step 10 stops.
    const std::vector<SaturCase> cases = {
        {"linear: less load, then more until the CPU passes 95", 0, 0.0, 50.0, 100,
         {"sat.rpt_00000", "sat.rpt_M00025", "sat.rpt_M00050", "sat.rpt_M00075", "sat.rpt_00025", "sat.rpt_00050",
          "sat.rpt_00075", "sat.rpt_00100"},
         20.0, 1},
        {"compound: no reduced pass, each step times 1.25", 1, 0.0, 50.0, 100,
         {"sat.rpt_00000", "sat.rpt_00025", "sat.rpt_00050", "sat.rpt_00075"}, 10.0 * 1.25 * 1.25 * 1.25, 1},
        {"growth rate 10: steps numbered 1, 2, ...", 0, 10.0, 50.0, 100,
         {"sat.rpt_00000", "sat.rpt_00001", "sat.rpt_00002", "sat.rpt_00003", "sat.rpt_00004", "sat.rpt_00005",
          "sat.rpt_00006", "sat.rpt_00007", "sat.rpt_00008", "sat.rpt_00009", "sat.rpt_00010"},
         20.0, 1},
        {"above the threshold at the base: load taken away only", 0, 0.0, 96.0, 100,
         {"sat.rpt_00000", "sat.rpt_M00025", "sat.rpt_M00050", "sat.rpt_M00075"}, 2.5, 1},
        {"above the threshold at the base with growth rates: the base only, an error", 0, 10.0, 96.0, 100,
         {"sat.rpt_00000"}, 10.0, 0, 0, 1},
        {"exactly at the threshold does not stop", 0, 0.0, 95.0, 2,
         {"sat.rpt_00000", "sat.rpt_M00025", "sat.rpt_00025"}, 12.5, 1},
        {"maximum steps 1: the base only", 0, 0.0, 50.0, 1, {"sat.rpt_00000"}, 10.0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The framework has already called SetUp() before the test body, so each case tears that
        // down first and builds a new model. The framework's own TearDown() then closes the last
        // case. reports_ belongs to the fixture and is not emptied by SetUp(), so it is cleared by
        // hand.
        TearDown();
        reports_.clear();
        SetUp();
        Set("CompoundGrowth", c.compound);
        Set("MaximumSteps", c.max_steps);
        closed_->w.growth = c.growth;
        // Set after SetUp(), which does not touch base_util_, so every case must give its own
        // value.
        base_util_ = c.base_util;
        EXPECT_EQ(CsSaturationAnalysis(nullptr, nullptr, 0), c.result);
        EXPECT_EQ(Count("GROWTH_BASE_EXCEEDS"), c.base_errors);
        if (c.base_errors) {
            EXPECT_TRUE(mtest::Reported("GROWTH_BASE_EXCEEDS", node_->name));
        }
        EXPECT_EQ(reports_, c.reports);
        EXPECT_NEAR(closed_->w.user_count, c.users_after, 1e-9);
        EXPECT_NEAR(closed_->w.mpl, c.users_after, 1e-9);
        EXPECT_EQ(batch_->w.user_count, 5.0) << "a Batch class keeps its load";
        EXPECT_EQ(Count("CPU_EXCEED_THRES"), c.threshold_messages);
        EXPECT_EQ(Get("StepSize"), 25) << "the step size is put back";
        EXPECT_EQ(sat_history.stepIndex, 0) << "the history is freed";
        EXPECT_EQ(view_report, 0);
    }
}

// Three steps are the base and two of growth, each adding a share of the base load: 10, 11, 12
// users and 100, 120, 140 transactions. Compounding would give 12.1 and 144 instead. The batch
// class has no growth rate set and stays at 50.
TEST_F(SaturationTest, GrowthRateModeGrowsEachClassByItsOwnRate) {
    closed_->w.growth = 10.0;
    open_->w.growth = 20.0;
    Set("MaximumSteps", 3);
    ASSERT_EQ(CsSaturationAnalysis(nullptr, nullptr, 0), 1);
    EXPECT_EQ(Count("RUN_STEP_LOAD"), 2);
    EXPECT_EQ(Count("RUN_ADD_LOAD"), 0);
    EXPECT_NEAR(closed_->w.user_count, 12.0, 1e-9);
    EXPECT_NEAR(open_->w.transactions, 140.0, 1e-9);
    EXPECT_NEAR(batch_->w.transactions, 50.0, 1e-9);
    EXPECT_EQ(Get("StepSize"), 25);
}

TEST_F(SaturationTest, FailedSolutionEndsTheRunAndPutsTheSettingsBack) {
    closed_->w.growth = 10.0;
    view_report = 1;
    CsSaturationHooks failing;
    // The post-increment lets calls 1 and 2 succeed and call 3 fail, so the count ends at 3 if
    // nothing is solved after the failure.
    failing.solve = [this] { return solutions_++ < 2 ? 1 : 0; };
    CsRegisterSaturationHooks(std::move(failing));
    EXPECT_EQ(CsSaturationAnalysis(nullptr, nullptr, 0), 0);
    EXPECT_EQ(solutions_, 3);
    EXPECT_EQ(Get("StepSize"), 25);
    EXPECT_EQ(view_report, 1);
    EXPECT_EQ(sat_history.stepIndex, 0);
    view_report = 0;
}

// The setting is read back after a whole run, so a run that stored the name with its blank altered
// would fail here.
TEST_F(SaturationTest, StudyNameSettingKeepsItsBlanks) {
    LibPutResource("Main", "StudyName", "My Study");
    ASSERT_EQ(CsSaturationAnalysis(nullptr, nullptr, 0), 1);
    char *study = nullptr;
    LibGetResource("Main", "StudyName", &study);
    EXPECT_STREQ(study, "My Study");
}

TEST_F(SaturationTest, SaturatingStepIsReportedButNotPlanned) {
    // A threshold of 200 is out of reach, so only sat_flag can end the run. At 20 users the CPU is
    // exactly 100 and the step counts; at 22.5 it is 112.5 and saturates. The plan's loads
    // therefore end at 100 %, although the class keeps 22.5 users.
    Set("CpuThreshold", 200);
    nevu_fname = dir_.path() + "/site";
    ASSERT_EQ(CsSaturationAnalysis(nullptr, nullptr, 0), 1);
    EXPECT_TRUE(reports_.empty()) << "no step reports for the central server";
    EXPECT_NEAR(closed_->w.user_count, 22.5, 1e-9) << "the saturating step's load is kept";
    const std::string plan = vtest::ReadFile(nevu_fname + ".plan");
    // The 200 row gives the lowest and highest load first, then every load in rising order,
    // although the run solved the base before the reduced loads.
    EXPECT_EQ(plan.rfind("ISSUEDTO,VANTREL\nPLANNER-VERSION V1.0\nDATA_START\n"
                         "200,-75.0000,100.0000,-75.0000,-50.0000,-25.0000,0.0000,25.0000,50.0000,75.0000,"
                         "100.0000\n",
                         0),
              0u)
        << plan;
    EXPECT_NE(plan.find("\n300,saturn,Closed,1.0000,"), std::string::npos) << plan;
    // The first figure of the 901 row follows the CpuThreshold setting: 200 here, 95 where the
    // default is left alone.
    EXPECT_NE(plan.find("\n901,200,80,80,80,80,80,90\nDATA_END\n"), std::string::npos) << plan;
    EXPECT_EQ(plan.find("Batch"), std::string::npos) << "a class without response has no rows";
}

TEST_F(SaturationTest, PlanFileKneeAndHeadroom) {
    nevu_fname = dir_.path() + "/site";
    // Flat up to +50 %, then steep: the knee is at +50.
    resp_ = [](double u) { return u <= 75.0 ? 100.0 : 1000.0; };
    ASSERT_EQ(CsSaturationAnalysis(nullptr, nullptr, 0), 1);
    const std::string plan = vtest::ReadFile(nevu_fname + ".plan");
    // At +50 % the CPU is at 75, the last load with the flat response. The headroom is the knee as
    // a share of the load reached there: 50 / 150 = 33.3333 %.
    EXPECT_NE(plan.find("\n900,saturn,Closed,2.5000,50.0000,33.3333\n"), std::string::npos) << plan;
    // CPU figures start at the lowest load: 2.5 users give 12.5 and 5 users give 25.
    EXPECT_NE(plan.find("\n700,saturn,CPU,12.5000,25.0000,"), std::string::npos) << plan;
    EXPECT_NE(plan.find("\n901,95,80,80,80,80,80,90\n"), std::string::npos) << plan;
}

TEST_F(SaturationTest, PlanFileCutsAtAFallingResponseAndNeedsTheName) {
    // Response falls below 0.99 of the base from -25 % on: only -75 and -50 stay.
    nevu_fname = dir_.path() + "/site";
    resp_ = [](double u) { return u < 30.0 ? 100.0 : 50.0; };
    ASSERT_EQ(CsSaturationAnalysis(nullptr, nullptr, 0), 1);
    const std::string plan = vtest::ReadFile(nevu_fname + ".plan");
    // At -75 and -50 % the CPU is 12.5 and 25, below the switch at 30; at -25 % it is 37.5 and the
    // response halves. The first two figures are again the lowest and highest load kept.
    EXPECT_NE(plan.find("\n200,-75.0000,-50.0000,-75.0000,-50.0000\n"), std::string::npos) << plan;
    // Flat response: no knee, the last kept load gives the headroom; a knee
    // at or below 0 would give 0.
    EXPECT_NE(plan.find("\n900,saturn,Closed,2.5000,-50.0000,-100.0000\n"), std::string::npos) << plan;

    nevu_fname.clear();
    EXPECT_EQ(CsWritePlanFile(cur_list), 0);
}

}  // namespace

namespace {

TEST_F(SaturationTest, WindowRunWritesItsReportAndPutsTheBaseLoadBack) {
    const std::string name = dir_.path() + "/win";
    base_util_ = 20.0;
    Set("MaximumSteps", 8);
    // A second argument of 1 puts the base load back after the run; 0 leaves the last step's load
    // in the model.
    for (const int keep : {1, 0}) {
        SCOPED_TRACE(keep ? "Return Results" : "Keep Results");
        // Messages and report names pile up across runs, so both are cleared to make the counts
        // below belong to one pass.
        mtest::Messages().clear();
        reports_.clear();
        closed_->w.user_count = closed_->w.mpl = 10.0;
        ASSERT_EQ(CsSaturationRun(name.c_str(), keep), 1);
        // Eight steps are the base and seven of growth, up to 175 %: 27.5 users and 55 % CPU, so
        // the step limit ends the run and not the threshold. With the three reduced-load steps
        // that makes 11 reports.
        EXPECT_EQ(reports_.back(), "win.rpt_00175");
        EXPECT_EQ(reports_.size(), 11u);
        EXPECT_NEAR(closed_->w.user_count, keep ? 10.0 : 27.5, 1e-9);
        EXPECT_EQ(Count("RETURN_WORKLOAD"), keep);
        EXPECT_EQ(Count("RETAIN_WORKLOAD"), 1 - keep);
        const std::string report = vtest::ReadFile(name);
        EXPECT_NE(report.find("|NODE NAME      |   0.00% |  25.00% |"), std::string::npos) << report;
        EXPECT_NE(report.find(" 175.00% |"), std::string::npos) << report;
        EXPECT_EQ(report.find("200.00%"), std::string::npos) << report;
        // The base gives 20 % CPU, and 12.5 users give 25 %. The reduced loads have no columns in
        // this table.
        EXPECT_NE(report.find("|saturn         |  20.000 |  25.000 |"), std::string::npos) << report;
        EXPECT_EQ(Get("StepSize"), 25);
    }
}

TEST_F(SaturationTest, WindowRunHaltAndStepSizeZero) {
    const std::string name = dir_.path() + "/win";
    CsSaturationHooks hooks = RecordingHooks();
    // Halt pressed during the base step: the reduced-load pass still runs,
    // no growth step does.
    hooks.dispatch_events = [] { sat_stop_flag = 1; };
    CsRegisterSaturationHooks(hooks);
    ASSERT_EQ(CsSaturationRun(name.c_str(), 0), 1);
    EXPECT_EQ(reports_, (std::vector<std::string>{"win.rpt_00000", "win.rpt_M00025", "win.rpt_M00050", "win.rpt_M00075"}));
    // A halted run still writes its saturation report, with the base as the only column.
    EXPECT_NE(vtest::ReadFile(name).find("|NODE NAME      |   0.00% |\n"), std::string::npos);

    // Step size 0: every step solves the base load again.
    hooks.dispatch_events = {};
    CsRegisterSaturationHooks(hooks);
    reports_.clear();
    Set("StepSize", 0);
    Set("MaximumSteps", 3);
    ASSERT_EQ(CsSaturationRun(name.c_str(), 0), 1);
    EXPECT_EQ(reports_, (std::vector<std::string>{"win.rpt_00000", "win.rpt_M00000", "win.rpt_M00000"}));
    EXPECT_EQ(closed_->w.user_count, 10.0);
    // The setting comes back as the 0 chosen by the test, not as the default of 25.
    EXPECT_EQ(Get("StepSize"), 0);
}

}  // namespace

namespace {

TEST_F(SaturationTest, FailedWindowRunReturnsTheBaseLoadWhenAsked) {
    // Nothing recorded yet: nothing to put back, nothing solved.
    closed_->w.user_count = 7.0;
    // Called before any run, and must leave the load as it is. The 7 users differ from the
    // fixture's 10, so a stray restore would show. It must not solve either, because the failing
    // hook below counts on from solutions_.
    EXPECT_EQ(CsReturnBaseLoad(), 1);
    EXPECT_EQ(closed_->w.user_count, 7.0);
    EXPECT_EQ(solutions_, 0);

    closed_->w.user_count = 10.0;
    CsSaturationHooks failing;
    // Base, three reduced-load steps, the base again, one growth step; the
    // second growth step fails.
    failing.solve = [this] { return ++solutions_ <= 6 ? 1 : 0; };
    CsRegisterSaturationHooks(failing);
    // The failing step is the one at +50 %, so without the return the class would be left with
    // more than its 10 users.
    EXPECT_EQ(CsSaturationRun((dir_.path() + "/win").c_str(), 1), 0);
    EXPECT_EQ(closed_->w.user_count, 10.0) << "the base load is back";
    EXPECT_EQ(Get("StepSize"), 25);
    EXPECT_FALSE(vtest::FileExists(dir_.path() + "/win")) << "no saturation report for a failed run";
}

}  // namespace
