// Help in every window of the planner.
#include <gtest/gtest.h>

#include <Xm/SelectioB.h>
#include <Xm/TextF.h>
#include <Xm/ToggleB.h>
#include <Xm/Xm.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "cs_model.h"
#include "cs_session.h"
#include "model_builders.h"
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
    "Tezo Capacity Planner: Graph Window", "Define Classification", "Workload Data Import", "Define Subclasses",
    "Define Classes", "Images", "UIC", "Account", "UserName", "Processes", "Protocols", "User Name", "Group Name",
    "Command", "Define Transaction", "Alpha Migration", "Reorder Classes", "Reorder Subclasses",
    "Edit Assigned Class", "Edit Class Profile", "Workload Mix Window", "Workload Mix", "Edit Server Load Window",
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

TEST_F(HelpWalk, TheClassificationWindows) {
    const auto cls = [](int code) {
        ClassActivateCb(ClassWindow(), reinterpret_cast<XtPointer>(static_cast<std::intptr_t>(code)), nullptr);
        return Widget{nullptr};
    };
    const auto sub = [](int code) {
        SubClassActivateCb(SubclassWindow(), reinterpret_cast<XtPointer>(static_cast<std::intptr_t>(code)), nullptr);
        return Widget{nullptr};
    };
    const auto type = [](Widget box, const char *name) {
        XmTextFieldSetString(XmSelectionBoxGetChild(box, XmDIALOG_TEXT), const_cast<char *>(name));
    };
    Walk({
        {"define classification", [] { return Workload(100); }, "Define Classification"},
        {"define classes",
         [&] {
             type(ClassSelectionBox(), "Online");
             return cls(4);
         },
         "Define Classes"},
        {"filter list editor",
         [] {
             XtCallCallbacks(XtNameToWidget(mtf_defcls_widgets.dialog, "*Images"), XmNactivateCallback, nullptr);
             return DefClsFilterEditor();
         },
         "Class filter list"},
        {"define transaction",
         [] {
             MtfDefClsTransCb(mtf_defcls_widgets.dialog, nullptr, nullptr);
             return Widget{nullptr};
         },
         "Define Transaction"},
        {"alpha migration",
         [] {
             MtfDefClsMigrateCb(mtf_defcls_widgets.dialog, nullptr, nullptr);
             return Widget{nullptr};
         },
         "Alpha Migration"},
        {"reorder classes", [&] { return cls(9); }, "Reorder List"},
        {"define subclasses window", [&] { return cls(15); }, "Define Subclasses"},
        {"define subclasses",
         [&] {
             type(SubclassSelectionBox(), "query");
             return sub(4);
         },
         "Define Subclasses"},
        {"reorder subclasses", [&] { return sub(9); }, "Reorder List"},
    });
}

TEST_F(HelpWalk, TheWorkloadAnalysisWindows) {
    ASSERT_TRUE(pltest::LoadSample(false));
    // Something for the workload mix and server load windows to show.
    LibAdd(&cur_list, nullptr, nullptr, nullptr, SUBCLASSDEF_RECORD, "query", 0, 0, nullptr);
    nworkload = 1;
    vtest::AddSserverEverywhere("saturn$DB");
    Pane(MAIN_WORKLOAD_PANE);
    const auto toggle = [](int which) {
        XmToggleButtonSetState(WcModifyToggle(which), True, True);
        return Widget{nullptr};
    };
    const auto table = [](int which) {
        Widget row = XtNameToWidget(WcModifyPanel(), ("*row" + std::to_string(which)).c_str());
        XtCallCallbacks(XtNameToWidget(row, "table_button"), XmNactivateCallback, nullptr);
        return Widget{nullptr};
    };
    Walk({
        {"workload data import", [] { return Workload(102); }, "Workload Data Import"},
        {"wc editing", [] { return Workload(103); }, "What-If Editing"},
        {"assigned class", [&] { return toggle(1); }, "Edit Assigned Class", {"eacTitle"}},
        {"class profile", [&] { return toggle(2); }, "Edit Class Profile", {"wqhTitle"}},
        {"workload mix", [&] { return toggle(3); }, "Workload Mix Window", {"message_label"}},
        {"server load", [&] { return toggle(4); }, "Edit Server Load", {"eslTitle"}},
        {"assigned class table", [&] { return table(1); }, "Edit Assigned Class", {"eac_node", "OptionButton"}},
        {"class profile table", [&] { return table(2); }, "Edit Class Profile", {"wqh_node"}},
        {"workload mix table", [&] { return table(3); }, "Workload Mix", {"OptionButton"}},
        {"server load table", [&] { return table(4); }, "Edit Server Load", {"OptionButton"}},
    });
}

}  // namespace
