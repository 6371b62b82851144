// Help in every window of the planner.
#include <gtest/gtest.h>

#include <Xm/FileSB.h>
#include <Xm/MessageB.h>
#include <Xm/SelectioB.h>
#include <Xm/Text.h>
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
#include "merg_edit.h"
#include "workload_fixture.h"
#include "xrt_table.h"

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
    "Device Statistics", "Saturation Parameters", "Save configuration", "Move Amount", "Distribute Amount To",
    "Logical device", "Move Disk Load", "Disk Type Selection", "Device type selection", "CPU Type Selection",
    "Hsc Type Selection", "Adapter Type Selection", "Server Type Selection", "Brouter Type Selection",
    "Read Multiple .merg Files", "Save Data", "Add Percentage", "Add Value", "Subtract Percentage", "Subtract Value",
};

using helpwalk::Step;

// Fixture for walking the planner's windows. A test hands Walk a list of steps in order; a step's
// open function fires the same callback a menu or button would, and returns either the window it
// means or null, which leaves Walk to find the newly shown shell. Windows opened by one step stay
// up for the next unless a step closes them, so later steps often lean on earlier ones and the
// lists cannot be reordered freely.
class HelpWalk : public pltest::PlannerWindowTest {
  protected:
    // This override hides the base SetUp from gtest, so it has to call it itself. The registration
    // runs before the base set-up and the resource defaults after it.
    void SetUp() override {
        VwRegisterUidProcs();
        PlannerWindowTest::SetUp();
        LibResourceDefaults();
    }
    // The callback gets the address of the local tag as its client data, so it may read the tag
    // during the call but must not keep the pointer. The pump afterwards lets what the callback
    // caused reach the screen before the caller looks.
    static void Press(Widget w, int tag, XtCallbackProc cb) {
        cb(w, &tag, nullptr);
        mxtest::PumpPending();
    }
    // The asterisk lets the item sit at any depth below top. A missing item fails the test but
    // returns only from this helper; the caller goes on, and Walk then also reports that nothing
    // opened.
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
            // Emptied for each step, so the text collected below can only come from this opening.
            Messages().clear();
            // By window: a widget freed meanwhile may come back at the same address.
            std::vector<Window> before;
            // Taken before the step opens anything; a shell whose window is not in this list
            // counts as opened by the step.
            for (Widget shell : mxtest::ShownShells()) before.push_back(XtWindow(shell));
            Widget window = step.open();
            mxtest::PumpPending();
            // A null result means the step does not know its window. A step whose window may be up
            // already has to return it, since a shell that was shown before is not found here.
            if (!window) {
                mxtest::PumpUntil([&] {
                    // If a step brings up more than one shell, the last new one in the list wins.
                    // A step that needs a particular one must return it itself.
                    for (Widget shell : mxtest::ShownShells())
                        if (std::find(before.begin(), before.end(), XtWindow(shell)) == before.end()) window = shell;
                    return window != nullptr;
                });
            }
            std::string said;
            for (const auto &m : Messages()) said += m.key + ": " + m.text + "; ";
            // Also catches the search above running out of time, as its result is not looked at.
            // The assertion leaves Walk, so the remaining steps, which may need this window, are
            // not tried.
            ASSERT_NE(window, nullptr) << "nothing opened; said " << said;
            ASSERT_TRUE(mxtest::PumpUntil([window] { return mxtest::IsShown(window); }));
            // Only the key for a missing label fails the step here; other messages are just quoted
            // when nothing opened.
            for (const auto &m : Messages())
                EXPECT_NE(m.key, "NO_LABEL_NO") << "opening said " << m.text;
            helpwalk::Target target{step.what, window, step.ask, step.heading, step.data};
            // An empty string means the help was as expected. Problems are added as a non-fatal
            // failure, so the walk goes on to the next window and one run can report several.
            const std::string problems = helpwalk::Check(target, kWindows);
            if (!problems.empty()) ADD_FAILURE() << problems;
        }
    }
    // Windows that wait for their answer before the call that opened them
    // returns: `open` makes the call, and while the first window waits,
    // the steps are walked (the first step answers that window), then
    // `answer` lets the call return.
    static void WalkWhileWaiting(const std::function<void()> &open, const std::vector<Step> &steps,
                                 const std::function<void()> &answer) {
        // The front step is used below without another check, so an empty list has to stop here.
        ASSERT_FALSE(steps.empty());
        // Both locals are captured by reference and are used while open() is still running, which
        // keeps them alive. The first widget found is kept, so the front step's open is not called
        // again once it has given one.
        Widget first = nullptr;
        bool walked = false;
        // Set up before open() is called, because open() does not come back until the window is
        // answered. The first function is the condition and the second the work to do once it
        // holds.
        mxtest::WhenReady(
            [&] {
                if (!first) first = steps.front().open();
                return first && mxtest::IsShown(first);
            },
            [&] {
                walked = true;
                std::vector<Step> rest = steps;
                // The window is already on screen, so Walk would not see it as new. The copied
                // front step therefore hands over the widget already found, and the later steps
                // open theirs as usual.
                rest.front().open = [first] { return first; };
                Walk(rest);
                // Runs even after a fatal failure in Walk, since that returns only from Walk.
                // Without the answer, open() would go on waiting.
                answer();
            });
        open();
        EXPECT_TRUE(walked) << "the window did not open";
    }
    // The workload mix editor's window, whose Options menu distributes.
    static Widget MixWindow() { return XtNameToWidget(component[0].shell, "*Workload Mix Window"); }
    // Looked up by name at each call, so null means that no such dialog exists now; the tests use
    // that to see that the question has gone.
    static Widget Question() { return XtNameToWidget(component[0].main_window, (std::string("*") + PL_MSG_DIALOG).c_str()); }
    // Switches the pane inside the main window, which is already shown, so the main window is
    // returned instead of leaving Walk to search for a new shell.
    static Widget Pane(int action) {
        Press(pltest::MainWindow(), action, MainActivateCb);
        return pltest::MainWindow();
    }
    // Fires an item found below the application shell and returns null, so Walk takes the shell
    // that appears.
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
        // A window lying over the button would get the click instead, so the shell is raised first
        // and the button must be on screen before the pointer is used.
        XRaiseWindow(XtDisplay(shell), XtWindow(shell));
        ASSERT_TRUE(mxtest::PumpUntil([button] { return mxtest::IsShown(button); }));
        mxtest::Click(button);
    }
    // The graph window, shown or raised (an earlier test may have left it open).
    static Widget GraphWindow() {
        Press(pltest::MainWindow(), MAIN_GRAPH_WINDOW, MainActivateCb);
        // Found by name, since a graph window that is already open would not count as new in Walk.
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
             // The close callback for the parameters windows runs before the next menu item is
             // fired, so this step follows on from the one that opened General Parameters.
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
        {"model data import",
         [] {
             Model(MDL_IMPEXP);
             // The import form comes up in the same dialog that the model data step showed, by way
             // of its read button. The dialog is returned explicitly because it may not be a new
             // shell.
             XtCallCallbacks(impexp_widgets[IMPEXP_READ_FILE], XmNactivateCallback, nullptr);
             return impexp_widgets[IMPEXP_DIALOG];
         },
         "Model Data Import"},
        {"saturation parameters",
         [] {
             BringUpSaturationParamsWindow(pltest::MainWindow());
             return mdl_param_widgets.form;
         },
         "Saturation Parameters"},
        {"save question",
         [] {
             CreateMsgWindow(1);
             return Question();
         },
         "Save configuration"},
    });
    // Cancel stays in the planner.
    Widget question = Question();
    ASSERT_NE(question, nullptr);
    // The message box's third button, which Motif calls the help button, carries Cancel in this
    // question.
    PressButton(XmMessageBoxGetChild(question, XmDIALOG_HELP_BUTTON));
    // Waits until the dialog can no longer be found by name, which is more than being hidden.
    EXPECT_TRUE(mxtest::PumpUntil([] { return !Question(); }));
}

TEST_F(HelpWalk, TheClassificationWindows) {
    // Here the code itself travels in the client data pointer, not the address of a variable as in
    // Press. Going through intptr_t keeps the conversion between int and pointer well defined in
    // size.
    const auto cls = [](int code) {
        ClassActivateCb(ClassWindow(), reinterpret_cast<XtPointer>(static_cast<std::intptr_t>(code)), nullptr);
        return Widget{nullptr};
    };
    const auto sub = [](int code) {
        SubClassActivateCb(SubclassWindow(), reinterpret_cast<XtPointer>(static_cast<std::intptr_t>(code)), nullptr);
        return Widget{nullptr};
    };
    // Fills the box's text field as if the name had been typed; the class and subclass callbacks
    // are then called with that name in place. The cast is needed because Motif takes a plain char
    // pointer.
    const auto type = [](Widget box, const char *name) {
        XmTextFieldSetString(XmSelectionBoxGetChild(box, XmDIALOG_TEXT), const_cast<char *>(name));
    };
    Walk({
        {"define classification", [] { return Workload(100); }, "Define Classification"},
        {"define classes",
         [&] {
             // The name goes in before the code is sent: with Online in the field code 4 opens
             // Define Classes, while an empty field makes code 3 below ask for a name.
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
    // Delete with no class named asks for the name, and waits for it.
    WalkWhileWaiting(
        [&] {
            // The empty name is what brings up the prompt. The call to cls(3) then stays inside
            // the callback until the prompt is answered.
            type(ClassSelectionBox(), "");
            cls(3);
        },
        {{"name definition", [] { return MxReturnDialogWidget(); }, "Name Definition", {"Selection"}}},
        [] {
            // The help it shows takes input while the name is awaited.
            Widget prompt = MxReturnDialogWidget();
            // Pressed with the pointer and not by calling the callback, so that a prompt which
            // kept input from other windows would show up here.
            PressButton(XmSelectionBoxGetChild(prompt, XmDIALOG_HELP_BUTTON));
            ASSERT_TRUE(mxtest::PumpUntil(helpwalk::HelpShown));
            Widget text = MxCreateHelpWindow(nullptr);
            // The cursor is put at 0 so that a click which gets through to the text moves it to a
            // higher position; if it is still 0 after the wait, the help window took no input.
            XmTextSetInsertionPosition(text, 0);
            PressButton(text);
            EXPECT_TRUE(mxtest::PumpUntil([text] { return XmTextGetInsertionPosition(text) > 0; }));
            helpwalk::HideHelp();
            // Cancel is the answer that lets the waiting delete call return, so it has to come
            // last.
            PressButton(XmSelectionBoxGetChild(prompt, XmDIALOG_CANCEL_BUTTON));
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
    // The last argument asks Motif to notify, so the toggle's value-changed callbacks run and open
    // the editor. With False only the button's state would change.
    const auto toggle = [](int which) {
        XmToggleButtonSetState(WcModifyToggle(which), True, True);
        return Widget{nullptr};
    };
    // Presses the table button of one row: for 3 it looks for row3 at any depth in the panel, then
    // for table_button directly under that row, so the same button name in other rows is not
    // picked up.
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
        {"move amount",
         [] {
             // A cell of the first class chosen, with transactions to move.
             wm_table.selection_first_row = wm_table.selection_last_row = 1;
             // The selection is written straight into the table's state. First and last are equal
             // for both rows and columns, so it covers one cell, and the 10.0 below goes to that
             // cell's index, column 1 and row 1 both being 1.
             wm_table.selection_first_column = wm_table.selection_last_column = 1;
             wm_table.value_columns[1][1] = 10.0;
             Item(MixWindow(), "Distribute");
             return Widget{nullptr};
         },
         "Move Amount"},
        {"distribute amount",
         [] {
             // Needs the Move Amount dialog left up by the step before; its OK button brings up
             // the next dialog.
             PressButton(XtNameToWidget(MixWindow(), "*Move Amount.OK"));
             return Widget{nullptr};
         },
         "Distribute Amount To"},
    });
    // A fatal failure in Walk returns only from Walk, so the test has to look for it before
    // touching dialogs that a skipped step would have opened.
    if (HasFatalFailure()) return;   // the windows below were not opened
    PressButton(XtNameToWidget(MixWindow(), "*Distribute Amount To*Close"));
    // Close closes the editors, which the model's own editors open anew.
    PressButton(XtNameToWidget(WcModifyPanel(), "*Close"));
    // The panel is kept and merely hidden or not yet hidden here, so the wait is for it to leave
    // the screen.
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
    // Like the workload test's toggle, but indexed by the model editor's own constants; notifying
    // is again what opens the window.
    const auto toggle = [](int which) {
        XmToggleButtonSetState(mdlmodify_widgets[which], True, True);
        return Widget{nullptr};
    };
    const auto in = [](Widget shell, const char *name) {
        XtCallCallbacks(XtNameToWidget(shell, name), XmNactivateCallback, nullptr);
        return Widget{nullptr};
    };
    // Finds a widget below the application shell by the given pattern, and gives null when there
    // is none; the steps use it to reach a window that an earlier step opened.
    const auto shell = [](const char *name) { return XtNameToWidget(component[0].shell, name); };
    // The question named, answered No with the pointer.
    const auto answer_no = [&](const char *name) {
        Widget question = shell(name);
        // The Cancel button carries No. If the question is not there the press is skipped and the
        // wait below ends at once, as the name already finds nothing.
        if (question) PressButton(XmMessageBoxGetChild(question, XmDIALOG_CANCEL_BUTTON));
        mxtest::PumpUntil([&] { return !shell(name); });
    };
    Walk({
        {"class profile editor", [&] { return toggle(MDL_CLASS_PROFILE); }, "Edit Class Profile", {"wqhTitle"}},
        {"class profile's save question",
         [] {
             // Another node chosen with changes not yet saved.
             staticDataChanged = 1;
             // The question is left unanswered on purpose so that its help can be checked; the
             // next step answers it.
             return wqhAskSaveNode("Save Data", "Save data for node:  saturn");
         },
         "Save Data", {"Message"}},
        {"server load editor",
         [&] {
             // Clears away the save question from the step before, so that it is gone before the
             // server load editor is asked for.
             answer_no("*questionbox");
             return toggle(MDL_SERVER_LOAD);
         },
         "Edit Server Load", {"eslTitle"}},
        {"workload mix editor", [&] { return toggle(MDL_WORKLOAD_MIX); }, "Workload Mix Window", {"message_label"}},
        {"disk load balancing",
         [&] {
             // Cancels the class profile editor through its File menu callback before the disk
             // balancing window is opened.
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
             // Fills the local view with the widgets of the open user load window, so its table
             // toggle can be set without looking it up by name. This works only after the user
             // load balancing step.
             buserDescribe(&view);
             XmToggleButtonSetState(view.view_table, True, True);
             return Widget{nullptr};
         },
         "User Load Table"},
        {"user load amount",
         [&] { return in(shell("*BalUserTable_shell"), "*addPerc_button"); },
         "Changing the user load by an amount"},
        {"user growth",
         [&] {
             buserFileMenuCb(shell("*BalUserDialog_shell"), reinterpret_cast<XtPointer>(6), nullptr);
             Model(MDL_WHATIF_PARAMS);
             // The User Growth button sits in the what-if parameters window, so the line above has
             // to open that window first.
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
    // A second node, for the second I/O view.
    vtest::AddDiskOn(vtest::AddNode("venus", 11), "venus_d0");
    // Drawn only after the second node has been added, so that both nodes are in the configuration
    // shown. The steps below need the nodes' view objects, which is why saturn's is asserted
    // before use.
    VwDisplayConfiguration(cur_list);
    mxtest::PumpPending();
    CsNode *saturn = CsFind(cur_list->nodes, "saturn");
    ASSERT_NE(saturn, nullptr);
    ASSERT_NE(saturn->view_object, nullptr);
    // Zooms into a node from the network view. The mode is stored both in the shared data and in
    // the view's own record before the zoom; in the steps below 23 gives the system view and 24
    // the I/O view.
    const auto zoom_into = [](CsNode *node, int mode) {
        data.mode = mode;
        DrawLib[VW_NETWORK_VIEW].zoom_mode = mode;
        ZoomIntoObject(node->view_object, VW_NETWORK_VIEW);
        return Widget{nullptr};
    };
    const auto zoom = [&](int mode) { return zoom_into(saturn, mode); };
    // The I/O view's disks selected in order, and the disk menu's entry
    // chosen for the last of them, as the menu posted on it does.
    const auto disk_menu = [](std::initializer_list<const char *> disks, const char *entry) {
        // Drops what an earlier step had selected, so the entry works on just the disks named
        // here.
        VwSelectionRemoveCb(nullptr);
        VwObject *last = nullptr;
        for (const char *name : disks) {
            // A disk that is not in the I/O view's rows ends the helper with nothing opened, which
            // Walk then reports for that step.
            last = FindRecord(name, DrawLib[VW_IO_VIEW].rows.get());
            if (!last) return Widget{nullptr};
            VwHighlightSelection(DrawLib[VW_IO_VIEW].view_area, last);
        }
        // The menu would be posted on a disk; firing its entry directly skips that, so the last
        // disk picked is made the master by hand before the callback runs.
        master = last;
        Widget item = XtNameToWidget(diskpopup, (std::string("*") + entry).c_str());
        if (item) XtCallCallbacks(item, XmNactivateCallback, nullptr);
        return Widget{nullptr};
    };
    // Views count from 1 and have eight widgets apiece in one flat array, the wanted one at offset
    // 4: view 1 gives index 4, view 2 gives 8 + 4 = 12.
    const auto area = [](int view) { return view_widgets[static_cast<std::size_t>(8 * (view - 1) + 4)]; };
    const auto library = [&](int view) {
        int code = 1;
        VwOptionCb(area(view), &code, nullptr);
        return Widget{nullptr};
    };
    const auto attributes = [](const char *item) {
        // Posting the menu would run its map callbacks. Firing an item directly skips them, so
        // they are run by hand first.
        XtCallCallbacks(XtNameToWidget(component[0].shell, "*main_cust_menu"), XmNmapCallback, nullptr);
        return Custom(item);
    };
    Walk({
        {"system view", [&] { return zoom(23); }, "The system view", {"Labelname", "Ethernetname"}},
        {"system library", [&] { return library(VW_SYSTEM_VIEW); }, "The icon library"},
        {"i/o view", [&] { return zoom(24); }, "The I/O view", {"Labelname", "Ethernetname"}},
        {"i/o library", [&] { return library(VW_IO_VIEW); }, "The icon library"},
        {"disk set members",
         [&] {
             // Two disks are joined first so that there is a set to open. saturn_sd0 is picked
             // last, and the new set is then found as DS$saturn_sd0. The later disk steps use
             // saturn_sd2, which is not in the set.
             disk_menu({"saturn_sd1", "saturn_sd0"}, "Create New Diskset");
             return disk_menu({"DS$saturn_sd0"}, "Display Members Of Diskset");
         },
         "Disk set members", {"Title"}},
        {"move disk load", [&] { return disk_menu({"saturn_sd2"}, "Move diskload to another disk"); },
         "Move Disk Load"},
        {"disk type selection", [&] { return disk_menu({"saturn_sd2"}, "Change disk type"); }, "Type selection",
         {"OptionButton"}},
        {"secondary i/o view", [&] { return zoom_into(CsFind(cur_list->nodes, "venus"), 24); }, "The I/O view",
         {"Labelname", "Ethernetname"}},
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

TEST_F(HelpWalk, TheWindowsOfReadingMergFiles) {
    const pltest::WorkingFolder folder;
    wctest::AddSampleClasses();
    Pane(MAIN_WORKLOAD_PANE);
    std::vector<std::string> names;
    for (int i = 0; i < WC_BACKGROUND_FILES; ++i) {
        // Starting at 10 gives h10, h11 and so on, so the host names keep the same width for up to
        // 90 files.
        const std::string host = "h" + std::to_string(10 + i);
        wctest::CopySample(folder.path(), host);
        // The leading slash makes the ending match a whole file name, so h10.merg cannot match a
        // longer name that merely ends the same way.
        names.push_back("/" + host + ".merg");
    }
    Walk({
        {"read progress",
         [&] {
             Workload(102);
             wctest::ReadFrom(folder.path());
             // Searches the folder again so that the list holds the copied files before they are
             // picked from it.
             XmFileSelectionDoSearch(ReadSelectionBox(), nullptr);
             wctest::SelectEnding(XmFileSelectionBoxGetChild(ReadSelectionBox(), XmDIALOG_LIST), names);
             ReadActivateCb(nullptr, reinterpret_cast<XtPointer>(4), nullptr);
             // One file read; the next waits for the loop to go idle.
             wctest::LoopUntil([] { return nhosts >= 1 && mxtest::IsShown(WcLoadState().progress_shell); });
             // Returned explicitly because this step also opens the import window, so a search for
             // a new shell could settle on the wrong one.
             return WcLoadState().progress_shell;
         },
         "Read Multiple .merg Files", {"path"}},
    });
    if (HasFatalFailure()) return;   // no read under way to wait for
    EXPECT_TRUE(wctest::LoopUntil([] { return !WcLoadState().running; }));
    // Every copied file must have ended up as one host once the background read has stopped.
    EXPECT_EQ(nhosts, WC_BACKGROUND_FILES);

    // A MERG file with a disk of no known model: the form waits until it
    // is answered.
    const std::string path = folder.path() + "/saturn.merg";
    // The sample is rewritten with one disk of an unknown model, which gives the form below a row
    // to show.
    vtest::WriteFile(path, wtest::SampleWithOneUnknownDisk(vtest::ReadFile(vtest::SampleMerg())));
    config_desc_exists = 0;
    ASSERT_EQ(CsReadCdm(path.c_str(), 0), 1);
    WalkWhileWaiting([&] { MxCreateUnknownDeviceForm(path.c_str()); },
                     {
                         {"unknown devices", [] { return MxUnknownDeviceForm(); }, "Device type selection",
                          {"message_area"}},
                         {"device type",
                          [] {
                              // The disk's row chosen, then Specify Type.
                              Widget table = XtNameToWidget(MxUnknownDeviceForm(), "*DeviceList");
                              XrtTblSelectRange(table, {1, 0, 1, 3}, true);
                              // The select callback is called by hand with a zeroed record holding
                              // just the fields set here: the end of a selection, on row 1, to be
                              // carried out. It names the same row as the range selected above.
                              XrtTblCallbackStruct cbs{};
                              cbs.reason = XRTTBL_REASON_SELECT_END;
                              cbs.row = 1;
                              cbs.doit = True;
                              XtCallCallbacks(table, xrtTblSelectCallback, &cbs);
                              PressButton(XtNameToWidget(MxUnknownDeviceForm(), "*SpecifyType"));
                              return Widget{nullptr};
                          },
                          "Type selection", {"OptionButton"}},
                     },
                     [] { PressButton(XtNameToWidget(MxUnknownDeviceForm(), "*Decline")); });
    // Declining closes the form for good, so the accessor gives null once the waiting call has
    // returned.
    EXPECT_EQ(MxUnknownDeviceForm(), nullptr);
}

}  // namespace
