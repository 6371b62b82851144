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
    "Model Data Import", "What-If Editing", "WC Editing", "What-If Parameters Editing", "Saturation Analysis",
    "Model Customization", "Saturation Customization", "Tezo Capacity Planner - Tabular Report",
    "Tezo Capacity Planner: Graph Window", "Define Classification", "Workload Data Import", "Define Subclasses",
    "Define Classes", "Images", "UIC", "Account", "UserName", "Processes", "Protocols", "User Name", "Group Name",
    "Command", "Define Transaction", "Alpha Migration", "Reorder Classes", "Reorder Subclasses",
    "Edit Assigned Class", "Edit Class Profile", "Workload Mix Window", "Workload Mix", "Edit Server Load Window",
    "Disk Load Balancing", "Graph Properties", "User Load Graph", "User Load Table", "User Growth Window",
    "Open Model Data ASCII File", "Save Model Data to ASCII File", "Print Graph", "SystemWindow",
    "I/O Configuration", "Secondary I/O Configuration", "ClientServer", "SystemLibrary", "IoLibrary",
    "SecondaryIoLibrary", "Buses and Networks Selections", "Nodes Selections", "Storage Controllers Selections",
    "Bridges/Routers Selections", "Disks Selections", "Adapters Selections", "PC Groups Selections",
    "Device Statistics",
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
            // By window: a widget freed meanwhile may come back at the same address.
            std::vector<Window> before;
            for (Widget shell : helpwalk::ShownShells()) before.push_back(XtWindow(shell));
            Widget window = step.open();
            mxtest::PumpPending();
            if (!window) {
                mxtest::PumpUntil([&] {
                    for (Widget shell : helpwalk::ShownShells())
                        if (std::find(before.begin(), before.end(), XtWindow(shell)) == before.end()) window = shell;
                    return window != nullptr;
                });
            }
            std::string said;
            for (const auto &m : Messages()) said += m.key + ": " + m.text + "; ";
            ASSERT_NE(window, nullptr) << "nothing opened; said " << said;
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
    // Presses a button of a shown window with the pointer, the window in front.
    static void PressButton(Widget button) {
        ASSERT_NE(button, nullptr);
        Widget shell = button;
        while (!XtIsShell(shell)) shell = XtParent(shell);
        XRaiseWindow(XtDisplay(shell), XtWindow(shell));
        ASSERT_TRUE(mxtest::PumpUntil([button] { return mxtest::IsShown(button); }));
        mxtest::Click(button);
    }
    // The graph window, shown or raised (an earlier test may have left it open).
    static Widget GraphWindow() {
        Press(pltest::MainWindow(), MAIN_GRAPH_WINDOW, MainActivateCb);
        return XtNameToWidget(component[0].shell, "*GraphDialog_shell");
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
        {"graph window", [] { return GraphWindow(); }, "The planner's graph window", {"message_label"}},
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
    // Xbae keeps the rendition it gives each table's cell editor.
    const mxtest::LeaksIgnored xbae;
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
        {"wc editing", [] { return Workload(103); }, "WC Editing"},
        {"assigned class", [&] { return toggle(1); }, "Edit Assigned Class", {"eacTitle"}},
        {"class profile", [&] { return toggle(2); }, "Edit Class Profile", {"wqhTitle"}},
        {"workload mix", [&] { return toggle(3); }, "Workload Mix Window", {"message_label"}},
        {"server load", [&] { return toggle(4); }, "Edit Server Load", {"eslTitle"}},
        {"assigned class table", [&] { return table(1); }, "Edit Assigned Class", {"eac_node", "OptionButton"}},
        {"class profile table", [&] { return table(2); }, "Edit Class Profile", {"wqh_node"}},
        {"workload mix table", [&] { return table(3); }, "Workload Mix", {"OptionButton"}},
        {"server load table", [&] { return table(4); }, "Edit Server Load", {"OptionButton"}},
    });
    // Close closes the editors, which the model's own editors open anew.
    PressButton(XtNameToWidget(WcModifyPanel(), "*Close"));
    EXPECT_TRUE(mxtest::PumpUntil([] { return !mxtest::IsShown(WcModifyPanel()); }));
}

TEST_F(HelpWalk, TheModelsEditorsAndCharts) {
    // Xbae keeps 8 bytes of a matrix it makes past the matrix's end.
    const mxtest::LeaksIgnored xbae;
    ASSERT_TRUE(pltest::LoadSample(true));
    LibAdd(&cur_list, nullptr, nullptr, nullptr, SUBCLASSDEF_RECORD, "query", 0, 0, nullptr);
    nworkload = 1;
    vtest::AddSserverEverywhere("saturn$DB");
    Pane(MAIN_MODEL_PANE);
    Model(MDL_WHATIF_EDITING);
    const auto toggle = [](int which) {
        XmToggleButtonSetState(mdlmodify_widgets[which], True, True);
        return Widget{nullptr};
    };
    const auto in = [](Widget shell, const char *name) {
        XtCallCallbacks(XtNameToWidget(shell, name), XmNactivateCallback, nullptr);
        return Widget{nullptr};
    };
    const auto shell = [](const char *name) { return XtNameToWidget(component[0].shell, name); };
    Walk({
        {"class profile editor", [&] { return toggle(MDL_CLASS_PROFILE); }, "Edit Class Profile", {"wqhTitle"}},
        {"server load editor", [&] { return toggle(MDL_SERVER_LOAD); }, "Edit Server Load", {"eslTitle"}},
        {"workload mix editor", [&] { return toggle(MDL_WORKLOAD_MIX); }, "Workload Mix Window", {"message_label"}},
        {"disk load balancing",
         [&] {
             wqhFileMenuCb(nullptr, reinterpret_cast<XtPointer>(static_cast<std::intptr_t>(TBL_CANCEL)), nullptr);
             return toggle(MDL_DISK_LOAD);
         },
         "Disk Load Balancing", {"message_label"}},
        {"graph properties",
         [&] { return in(shell("*BDiskDialog_shell"), "*Properties_button"); },
         "Graph Properties"},
        {"user load balancing",
         [&] {
             bdiskFileMenuCb(shell("*BDiskDialog_shell"), reinterpret_cast<XtPointer>(6), nullptr);
             return toggle(MDL_USER_LOAD);
         },
         "Balance User Load", {"message_label", "changeLabel"}},
        {"user load table",
         [] {
             BalUserView view{};
             buserDescribe(&view);
             XmToggleButtonSetState(view.view_table, True, True);
             return Widget{nullptr};
         },
         "User Load Table"},
        {"user growth",
         [&] {
             buserFileMenuCb(shell("*BalUserDialog_shell"), reinterpret_cast<XtPointer>(6), nullptr);
             Model(MDL_WHATIF_PARAMS);
             return in(model_components[MDL_COMPONENT_PARAMS], "*User Growth");
         },
         "User Growth Window", {"OptionButton"}},
        {"graph window", [] { return GraphWindow(); }, "The planner's graph window", {"message_label"}},
        {"open model data", [&] { return in(shell("*GraphDialog_shell"), "*Open_button"); }, "Model data files"},
        {"print graph", [&] { return in(shell("*GraphDialog_shell"), "*Print_button"); }, "Print Graph"},
    });
}

TEST_F(HelpWalk, TheViewsAndTheirDialogs) {
    ASSERT_TRUE(pltest::LoadSample(true));
    VwDisplayConfiguration(cur_list);
    mxtest::PumpPending();
    CsNode *saturn = cur_list->nodes;
    ASSERT_NE(saturn->view_object, nullptr);
    const auto zoom = [saturn](int mode) {
        data.mode = mode;
        DrawLib[VW_NETWORK_VIEW].zoom_mode = mode;
        ZoomIntoObject(saturn->view_object, VW_NETWORK_VIEW);
        return Widget{nullptr};
    };
    const auto area = [](int view) { return view_widgets[static_cast<std::size_t>(8 * (view - 1) + 4)]; };
    const auto library = [&](int view) {
        int code = 1;
        VwOptionCb(area(view), &code, nullptr);
        return Widget{nullptr};
    };
    const auto attributes = [](const char *item) {
        XtCallCallbacks(XtNameToWidget(component[0].shell, "*main_cust_menu"), XmNmapCallback, nullptr);
        return Custom(item);
    };
    Walk({
        {"system view", [&] { return zoom(23); }, "The system view", {"Labelname", "Ethernetname"}},
        {"system library", [&] { return library(VW_SYSTEM_VIEW); }, "The icon library"},
        {"i/o view", [&] { return zoom(24); }, "The I/O view", {"Labelname", "Ethernetname"}},
        {"i/o library", [&] { return library(VW_IO_VIEW); }, "The icon library"},
        {"node attributes", [&] { return attributes("main_cust_group1"); }, "Attribute selection"},
        {"device statistics",
         [saturn] {
             VwDisplayObjectInfo(saturn->view_object, saturn->view_object->model, saturn->view_object->kind);
             return Widget{nullptr};
         },
         "Device Statistics", {"OptionButton"}},
        {"hot devices",
         [] {
             CpVcpuThreshold = 0;
             return Custom("main_cust_13");
         },
         "Hot Devices", {"hot"}},
    });
}

}  // namespace
