// Help in every window of the planner.
#include <gtest/gtest.h>

#include <Xm/Xm.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "cs_model.h"
#include "cs_session.h"
#include "help_walk.h"
#include "lib_settings.h"
#include "pl_balance.h"
#include "pl_class_tables.h"
#include "pl_definitions.h"
#include "pl_dialogs.h"
#include "pl_graph.h"
#include "pl_load_tables.h"
#include "pl_reports.h"
#include "pl_tables.h"
#include "pl_view.h"
#include "pl_whatif.h"
#include "planner_fixture.h"
#include "test_support.h"

namespace {

using pltest::Find;
using pltest::Messages;

// Every window name of the planner, for finding where a window's section of
// the label catalogue ends.
const std::set<std::string> kWindows = {
    "Main Window", "Model Menu", "Workload Analysis Menu", "Session Messages", "Help Widget", "File Selection",
    "File Selection Window", "Name Definition", "Work in Progress", "Node Selection", "Version",
    "General Parameters", "Characterization Parameters", "Model Parameters", "Supported Benchmark Information",
    "CPU Models List", "Find Disk", "Hot Devices", "ViewLibrary", "ClientServer", "Model Data Export",
    "Model Data Import", "What-If Editing", "What-If Parameters Editing", "Saturation Analysis",
    "Model Customization", "Saturation Customization", "Tezo Capacity Planner - Tabular Report",
    "Tezo Capacity Planner: Graph Window", "Define Classification", "Workload Data Import",
};

// One window of the walk: how to open it (answering the window, or null
// for the window it shows last) and what its help must show.
struct Step {
    const char *what;
    std::function<Widget()> open;
    const char *heading;
    std::set<std::string> data = {};
    std::function<void()> ask = nullptr;
};

class HelpWalk : public pltest::PlannerWindowTest {
  protected:
    void SetUp() override {
        VwRegisterUidProcs();
        PlannerWindowTest::SetUp();
        LibResourceDefaults();
    }
    static void Press(Widget w, int tag, XtCallbackProc cb) {
        cb(w, &tag, nullptr);
        mxtest::PumpPending();
    }
    static void Item(Widget top, const char *name) {
        Widget item = XtNameToWidget(top, (std::string("*") + name).c_str());
        ASSERT_NE(item, nullptr) << name;
        XtCallCallbacks(item, XmNactivateCallback, nullptr);
        mxtest::PumpPending();
    }
    // Opens each window in turn: its first opening says nothing, and its
    // help and context help show its topics.
    static void Walk(const std::vector<Step> &steps) {
        for (const Step &step : steps) {
            SCOPED_TRACE(step.what);
            Messages().clear();
            const std::vector<Widget> before = helpwalk::ShownShells();
            Widget window = step.open();
            mxtest::PumpPending();
            if (!window) {
                for (Widget shell : helpwalk::ShownShells())
                    if (std::find(before.begin(), before.end(), shell) == before.end()) window = shell;
            }
            ASSERT_NE(window, nullptr) << "nothing opened";
            ASSERT_TRUE(mxtest::PumpUntil([window] { return mxtest::IsShown(window); }));
            for (const auto &m : Messages())
                EXPECT_NE(m.key, "NO_LABEL_NO") << "opening said " << m.text;
            helpwalk::Target target{step.what, window, step.ask, step.heading, step.data};
            const std::string problems = helpwalk::Check(target, kWindows);
            if (!problems.empty()) ADD_FAILURE() << problems;
        }
    }
    static Widget Pane(int action) {
        Press(pltest::MainWindow(), action, MainActivateCb);
        return pltest::MainWindow();
    }
    static Widget Custom(const char *item) {
        Item(component[0].shell, item);
        return nullptr;
    }
    static Widget Model(int tag) {
        Press(pltest::MainWindow(), tag, MdlPushbActivateCb);
        return nullptr;
    }
    static Widget Workload(int tag) {
        Press(pltest::MainWindow(), tag, WCActivateCb);
        return nullptr;
    }
};

TEST_F(HelpWalk, TheMainWindowAndTheCustomizeMenu) {
    ASSERT_TRUE(pltest::LoadSample(true));
    const std::set<std::string> node = {"Labelname"};
    Walk({
        {"main pane", [] { return Pane(MAIN_MAIN_PANE); }, "The planner's main window", node},
        {"model pane", [] { return Pane(MAIN_MODEL_PANE); }, "The Model menu", node},
        {"workload pane", [] { return Pane(MAIN_WORKLOAD_PANE); }, "The Workload Analysis menu", node},
        {"general parameters", [] { return Custom("main_cust_1"); }, "General Parameters"},
        {"characterization parameters",
         [] {
             ParamsCloseCb(nullptr, nullptr, nullptr);
             return Custom("main_cust_3");
         },
         "Characterization Parameters"},
        {"model parameters",
         [] {
             ParamsCloseCb(nullptr, nullptr, nullptr);
             return Custom("main_cust_4");
         },
         "Model Parameters"},
        {"benchmarks", [] { return Custom("main_cust_9"); }, "Benchmarks", {"OptionButton"}},
        {"cpu models", [] { return Custom("main_cust_11"); }, "CPU Models List"},
        {"find disk", [] { return Custom("main_cust_12"); }, "Find Disk"},
        {"icon library", [] { return Custom("main_view_library"); }, "The icon library"},
        {"client server view", [] { return Custom("main_view_client_server"); }, "The client-server view"},
    });
}

TEST_F(HelpWalk, TheModelMenusWindows) {
    ASSERT_TRUE(pltest::LoadSample(true));
    Pane(MAIN_MODEL_PANE);
    Walk({
        {"report window", [] { return Model(MDL_REPORTS); }, "The report window", {"OptionButton", "TipLabel"}},
        {"graph window", [] { return Pane(MAIN_GRAPH_WINDOW), nullptr; }, "The planner's graph window", {"message_label"}},
        {"model data", [] { return Model(MDL_IMPEXP); }, "Model Data"},
        {"what-if editing", [] { return Model(MDL_WHATIF_EDITING); }, "What-If Editing"},
        {"what-if parameters", [] { return Model(MDL_WHATIF_PARAMS); }, "What-If Parameters"},
        {"saturation analysis", [] { return Model(MDL_SATURATION); }, "Saturation Analysis",
         {"LabelStringForStatusOfModel", "LabelStringForAddtionalLoad"}},
        {"model customization", [] { return Model(MDL_CUSTOMIZE); }, "Model Customization"},
        {"saturation customization", [] { return Model(MDL_CUSTOMIZE_SATURATE); }, "Saturation Customization"},
    });
}

}  // namespace
