// The model pane: its buttons without data, the report window, base model
// files exported and imported (also in a fresh planner), Run Model after a
// change of the model, the customise dialogs, and the What-If Editing and
// What-If Parameters windows.
#include <gtest/gtest.h>

#include <Xm/FileSB.h>
#include <Xm/List.h>
#include <Xm/MessageB.h>
#include <Xm/PushB.h>
#include <Xm/Text.h>
#include <Xm/TextF.h>
#include <Xm/ToggleB.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "cs_model.h"
#include "cs_model_counts.h"
#include "cs_session.h"
#include "lib_settings.h"
#include "model_builders.h"
#include "model_panel_shared.h"
#include "pl_balance.h"
#include "pl_class_tables.h"
#include "xrt_table.h"
#include "pl_dialogs.h"
#include "pl_load_tables.h"
#include "pl_reports.h"
#include "pl_tables.h"
#include "pl_view.h"
#include "pl_whatif.h"
#include "planner_fixture.h"
#include "test_support.h"
#include "vw_geometry.h"

namespace {

namespace fs = std::filesystem;
using pltest::Find;
using pltest::Messages;
using pltest::Reported;

// Whether a window is up (an earlier test of the program may have made it
// and closed it).
bool Up(Widget w) { return w && mxtest::IsShown(w); }

// Drives the planner's model pane through its real callbacks. The helpers pump the event queue
// after acting, so a test can check results straight after a call. Those that use ASSERT macros
// return void, as gtest requires, and a failed ASSERT leaves just the helper, not the test that
// called it.
class ModelPanelTest : public pltest::PlannerWindowTest {
  protected:
    void SetUp() override {
        VwRegisterUidProcs();   // the network view, whose labels Run Model refreshes
        PlannerWindowTest::SetUp();
    }
    void TearDown() override {
        // Some tests end with the file selection still up, for example after opening an import or
        // after a failed one. It is closed here, and the events that follow are handled, while the
        // planner still exists.
        if (Widget dialog = MxFileSelectDialog()) MxSelectFileClose(dialog);
        mxtest::PumpPending();
        PlannerWindowTest::TearDown();
    }

    // The pane's button of that name, pressed as its activation does.
    static void Press(const char *name, int tag) {
        // The callback gets the address of the tag as its client data, as Mrm passes integer tags,
        // so the pointer is good only during the call. The tag travels apart from the button's
        // name: the same export button is pressed with MDL_EXPORT and with MDL_IMPEXP.
        Widget button = Find(name);
        ASSERT_NE(button, nullptr) << name;
        MdlPushbActivateCb(button, &tag, nullptr);
        mxtest::PumpPending();
    }
    static void Raise(Widget w) {
        // Climbs to the nearest shell, since it is the shell's window that the window manager
        // stacks. XtWindow is 0 until a shell is realised, and then nothing is raised.
        Widget shell = w;
        while (shell && !XtIsShell(shell)) shell = XtParent(shell);
        if (shell && XtWindow(shell)) XRaiseWindow(XtDisplay(shell), XtWindow(shell));
    }
    // Goes through a click on the screen instead of calling callbacks, so the widget has to be
    // uncovered and shown first. Use Activate where only the callback matters.
    static void ClickIn(Widget w) {
        Raise(w);
        ASSERT_TRUE(mxtest::PumpUntil([w] { return mxtest::IsShown(w); }));
        mxtest::Click(w);
        mxtest::PumpPending();
    }
    // A toggle set or cleared as a press of it does.
    static void Toggle(Widget toggle, bool on) {
        // The last True asks Motif to call the value-changed callbacks as well. With False the
        // toggle would change its look only, and no editor would open or close.
        XmToggleButtonSetState(toggle, on ? True : False, True);
        mxtest::PumpPending();
    }
    // A push button's activation, as its press calls it.
    static void Activate(Widget button) {
        ASSERT_NE(button, nullptr);
        // Zeroed apart from the reason, so a callback reached this way sees a null event.
        XmPushButtonCallbackStruct cbs{};
        cbs.reason = XmCR_ACTIVATE;
        XtCallCallbacks(button, XmNactivateCallback, &cbs);
        mxtest::PumpPending();
    }
    // One line for each message so far, meant to be streamed into a failed check to show what the
    // planner reported.
    static std::string Said() {
        std::string said;
        for (const auto &m : Messages()) said += m.key + ": " + m.text + "\n";
        return said;
    }
    // The sample loaded (and its base model built), its messages dropped.
    static bool Sample() {
        const bool loaded = pltest::LoadSample(true);
        // Loading may report messages of its own. Dropping them lets a test read an empty list, or
        // a count, as the result of its own actions.
        Messages().clear();
        return loaded;
    }

    // The import dialog in `folder` with these names selected, confirmed
    // with `typed` in its selection field.
    static void ImportSelected(const std::string &folder, const std::vector<std::string> &names,
                               const std::string &typed) {
        // The selected names and the typed path are separate inputs: names are relative to the
        // folder, while typed is a full path. Tests make them differ to see which one the import
        // follows.
        Press("model_import_button", MDL_IMPORT);
        Widget dialog = MxFileSelectDialog();
        ASSERT_NE(dialog, nullptr);
        pltest::SelectFiles(dialog, folder, names, typed);
    }

    // A base model file holding one node of that name with one class and
    // one disk, written from a store of its own.
    static std::string OneNodeFile(const std::string &folder, const char *node_name) {
        // The session is emptied before, so the file holds this node alone, and again after, so
        // nothing of it stays in memory to be mistaken for imported data. For "alpha" the result
        // is alpha.base in the folder, with a disk named alpha_d0. Any model loaded before the
        // call is lost.
        pltest::EmptySession();
        CsNode *node = vtest::AddNode(node_name, 3);
        // The damaged-file test searches the written file for "NCPU=2", so this count and that
        // search have to change together.
        node->ncpu = 2;
        vtest::AddClassDef("Web");
        vtest::AddClassOn(node, "Web");
        vtest::AddDiskOn(node, (std::string(node_name) + "_d0").c_str());
        const std::string path = folder + "/" + node_name + ".base";
        EXPECT_EQ(CsWriteBase(path.c_str(), cur_list), 1) << path;
        pltest::EmptySession();
        return path;
    }

    // Names come in the order of the scenario's node list, and the tests compare that order too.
    // Without a scenario the result is empty.
    static std::vector<std::string> NodeNames() {
        std::vector<std::string> names;
        for (CsNode *n = cur_list ? cur_list->nodes : nullptr; n; n = n->Next()) names.emplace_back(n->name);
        return names;
    }
};

TEST_F(ModelPanelTest, WithoutNodesTheButtonsSayNoDataAndOpenNothing) {
    int action = MAIN_MODEL_PANE;
    // The pane is switched through the main window's own callback, which takes the address of the
    // action. The change is then awaited, because the buttons below belong to the model pane.
    MainActivateCb(pltest::MainWindow(), &action, nullptr);
    ASSERT_TRUE(mxtest::PumpUntil([] { return pltest::ShownPane() == MAIN_PANE_MODEL; }));
    EXPECT_TRUE(mxtest::IsShown(Find("model_import_button")));
    mxtest::Snap(pltest::MainWindow(), "planner_model_panel");

    struct Case {
        const char *button;
        int tag;
        std::function<bool()> opened;
    };
    // Each case pairs a press with a probe of what it would have opened. Run Model opens no
    // window, so its probe looks at the solved flag instead.
    const Case cases[] = {
        {"model_whatif_button", MDL_WHATIF_EDITING, [] { return Up(model_components[MDL_COMPONENT_EDITING]); }},
        {"model_saturation_button", MDL_SATURATION, [] { return Up(saturation_widgets[SAT_DIALOG]); }},
        {"model_reports_button", MDL_REPORTS, [] { return Up(component[MAIN_REPORT_WINDOW].shell); }},
        {"model_export_button", MDL_EXPORT, [] { return Up(MxFileSelectDialog()); }},
        {"model_export_button", MDL_IMPEXP, [] { return Up(impexp_widgets[IMPEXP_DIALOG]); }},
        {"model_run_button", MDL_RUN_MODEL, [] { return report_model_ok != 0; }},
    };
    for (const Case &c : cases) {
        Messages().clear();
        Press(c.button, c.tag);
        // Exactly one message is wanted, so a second report of the same refusal fails too. The
        // check is fatal because the next line reads the first element.
        ASSERT_EQ(Messages().size(), 1u) << c.tag;
        EXPECT_EQ(Messages()[0].key, "NO_DATA") << c.tag;
        EXPECT_FALSE(c.opened()) << c.tag;
    }
    // Import needs no model: it opens the file selection for "*.base" files.
    Messages().clear();
    Press("model_import_button", MDL_IMPORT);
    ASSERT_NE(MxFileSelectDialog(), nullptr);
    EXPECT_EQ(mxtest::ShellTitle(MxFileSelectDialog()), "File Selection: Model File Import");
    EXPECT_EQ(mdl_file_code, MDL_IMPORT);
    EXPECT_TRUE(Messages().empty()) << Said();
}

TEST_F(ModelPanelTest, ReportsOpensTheReportWindowOnceAndSaturationItsWindow) {
    ASSERT_TRUE(Sample());
    Press("model_reports_button", MDL_REPORTS);
    Widget shell = component[MAIN_REPORT_WINDOW].shell;
    ASSERT_NE(shell, nullptr);
    ASSERT_TRUE(mxtest::PumpUntil([shell] { return mxtest::IsShown(shell); }));
    EXPECT_EQ(mxtest::ShellTitle(shell), "Tezo Capacity Planner - Tabular Report");
    Widget window = component[MAIN_REPORT_WINDOW].widget;
    // Pressed again while the window is up. The shell and the widget inside it must both keep
    // their addresses, which shows that the window is reused and not built a second time.
    Press("model_reports_button", MDL_REPORTS);
    EXPECT_EQ(component[MAIN_REPORT_WINDOW].shell, shell);
    EXPECT_EQ(component[MAIN_REPORT_WINDOW].widget, window);
    EXPECT_TRUE(mxtest::IsShown(shell));
    EXPECT_TRUE(Messages().empty()) << Said();

    // Saturation opens the Saturation Analysis window on the main window.
    Press("model_saturation_button", MDL_SATURATION);
    Widget saturation = saturation_widgets[SAT_DIALOG];
    ASSERT_NE(saturation, nullptr);
    EXPECT_TRUE(mxtest::PumpUntil([saturation] { return mxtest::IsShown(saturation); }));
    EXPECT_TRUE(Messages().empty()) << Said();
}

// The file list of the export box as it is when the box goes.
std::vector<std::string> export_listed;
// Runs as the list's destroy callback, the last moment at which its items can be read. It appends
// to a variable outside the test, because an Xt callback is a plain function and cannot capture
// locals; clear that variable before use.
void NoteListed(Widget list, XtPointer, XtPointer) {
    for (const std::string &item : MxListItemTexts(list)) export_listed.push_back(item);
}

// Solves the sample here, exports it through the file box, has a separate program import the file,
// and compares the utilisations from both processes. Values that live only in this process's
// memory and never reach the file would show up as a difference.
TEST_F(ModelPanelTest, AnExportedModelImportedInAFreshPlannerSolvesTheSame) {
    ASSERT_TRUE(Sample());
    Press("model_run_button", MDL_RUN_MODEL);
    // Kept as text right after the run, so the export that follows cannot alter the figures being
    // compared.
    const std::string here = pltest::SaturnFigures();
    ASSERT_FALSE(here.empty());
    vtest::TempDir folder;
    Press("model_export_button", MDL_EXPORT);
    Widget dialog = MxFileSelectDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(mxtest::ShellTitle(dialog), "File Selection Window");
    XmString dir = XmStringCreateLocalized(const_cast<char *>(folder.path().c_str()));
    XtVaSetValues(dialog, XmNdirectory, dir, nullptr);
    XmStringFree(dir);
    export_listed.clear();
    // Added before the confirmation, because the box may already be destroyed by the time that
    // call returns.
    XtAddCallback(XmFileSelectionBoxGetChild(dialog, XmDIALOG_LIST), XmNdestroyCallback, NoteListed, nullptr);
    mxtest::ConfirmFileSelection(dialog, folder.file("saturn.base"), folder.path().c_str());
    ASSERT_TRUE(fs::exists(folder.file("saturn.base")));
    EXPECT_GT(fs::file_size(folder.file("saturn.base")), 0u);
    // The box closed after the write, listing the new file of its folder.
    ASSERT_TRUE(mxtest::PumpUntil([] { return MxFileSelectDialog() == nullptr && !export_listed.empty(); }));
    EXPECT_NE(std::find(export_listed.begin(), export_listed.end(), folder.file("saturn.base")), export_listed.end());
    // A finished export leaves the base model marked as having no unsaved changes.
    EXPECT_EQ(basemodel_modified, 0);

    // The child gets the folder and the bare file name as arguments. DISPLAY points it at the
    // display the tests share, as it needs an X server too.
    const vtest::RunResult run =
        vtest::Run({vtest::BuiltProgram("model_import_probe"), folder.path(), "saturn.base"}, "",
                   {"DISPLAY=" + vtest::SharedDisplay().name(), pltest::ChildAsanOptions()}, folder.path());
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("scenario MODELED nodes 1\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("sensitive 1\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("read-data 0\n"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("said MODEL_FILE"), std::string::npos) << run.out;
    const auto mine = pltest::ParseFigures(here);
    // ParseFigures stops at the first line whose second word is not a number, so it has to start
    // at the cpu line. The search includes the preceding newline, and the + 1 steps over it. If
    // there is no such line, npos + 1 wraps to 0, parsing starts at the top of the output, and the
    // size check below catches the shortfall.
    const auto theirs = pltest::ParseFigures(run.out.substr(run.out.find("\ncpu ") + 1));
    ASSERT_EQ(theirs.size(), mine.size()) << run.out;
    // Two unsolved models would agree at zero, so a positive figure is required before the
    // comparison counts for anything.
    ASSERT_GT(mine.at("cpu"), 0.0);
    // Equal sizes together with every local name being found mean that both sides hold the same
    // set of disks, with none extra in the child.
    for (const auto &[name, value] : mine) {
        ASSERT_TRUE(theirs.count(name)) << name;
        // Utilisations in percent: within a tenth of a point.
        EXPECT_NEAR(theirs.at(name), value, 0.1) << name;
    }
}

TEST_F(ModelPanelTest, TheModelDataDialogWritesTheModelAndStaysUpAfterAFailedWrite) {
    ASSERT_TRUE(Sample());
    vtest::TempDir folder;
    Press("model_export_button", MDL_IMPEXP);
    ASSERT_NE(impexp_widgets[IMPEXP_DIALOG], nullptr);
    ASSERT_EQ(impexp_code, MDL_EXPORT);   // a model with measured hosts: export
    Widget text = XmFileSelectionBoxGetChild(impexp_widgets[IMPEXP_BOX], XmDIALOG_TEXT);
    // Types a path and applies it. Here the callback's client data is the number itself cast to a
    // pointer, unlike in Press, where it is the address of a tag.
    const auto apply = [](const std::string &path, Widget field) {
        XmTextSetString(field, const_cast<char *>(path.c_str()));
        ImpexpActivateCb(nullptr, reinterpret_cast<XtPointer>(IMPEXP_APPLY), nullptr);
        mxtest::PumpPending();
    };
    // The parent folder does not exist, so the file cannot be created. The dialog must stay
    // managed with a message reported, and its text field is used again for the second attempt.
    apply(folder.file("no-such-folder/model.base"), text);
    ASSERT_NE(impexp_widgets[IMPEXP_DIALOG], nullptr);
    EXPECT_TRUE(XtIsManaged(impexp_widgets[IMPEXP_DIALOG]));
    EXPECT_FALSE(Messages().empty());
    apply(folder.file("model.base"), text);
    // A successful write closes the dialog and clears its slot, so a null slot is the sign of
    // success here.
    EXPECT_EQ(impexp_widgets[IMPEXP_DIALOG], nullptr) << Said();
    EXPECT_GT(fs::file_size(folder.file("model.base")), 0u);
}

TEST_F(ModelPanelTest, AnImportReadsExactlyTheFilesSelectedNow) {
    vtest::TempDir folder;
    for (const char *name : {"alpha", "beta", "gamma"}) OneNodeFile(folder.path(), name);
    // Three files are selected while the field names only alpha. All three nodes must arrive,
    // which shows that the list's selection decides what is read and not the typed name.
    ImportSelected(folder.path(), {"alpha.base", "beta.base", "gamma.base"}, folder.file("alpha.base"));
    ASSERT_EQ(MxFileSelectDialog(), nullptr) << Said();
    EXPECT_EQ(mdl_selected_count, 3);
    EXPECT_EQ(NodeNames(), (std::vector<std::string>{"alpha", "beta", "gamma"}));

    // A second import with beta left out. Had the earlier selection been kept or added to, beta
    // would still be among the nodes or alpha would be listed twice in base_list.
    ImportSelected(folder.path(), {"alpha.base", "gamma.base"}, folder.file("alpha.base"));
    ASSERT_EQ(MxFileSelectDialog(), nullptr);
    EXPECT_EQ(base_list, (std::vector<std::string>{folder.file("alpha.base"), folder.file("gamma.base")}));
    EXPECT_EQ(NodeNames(), (std::vector<std::string>{"alpha", "gamma"}));
    EXPECT_STREQ(cur_list->name, "MODELED");
}

TEST_F(ModelPanelTest, AnImportThatReadsNothingOrFailsKeepsTheScenarioAndTheBox) {
    vtest::TempDir folder;
    OneNodeFile(folder.path(), "alpha");
    std::string damaged = vtest::ReadFile(folder.file("alpha.base"));
    ASSERT_NE(damaged.find("NCPU=2"), std::string::npos);
    // Swaps the six characters of "NCPU=2" for "NCPU=two", a count that is not a number, and
    // leaves the rest of the file as written.
    damaged.replace(damaged.find("NCPU=2"), 6, "NCPU=two");
    vtest::WriteFile(folder.file("damaged.base"), damaged);
    ImportSelected(folder.path(), {"alpha.base"}, folder.file("alpha.base"));
    ASSERT_EQ(NodeNames(), (std::vector<std::string>{"alpha"}));
    // The address is kept as well as the names: a scenario replaced by an equal copy would pass a
    // comparison of names but not one of pointers.
    CsScenarioList *const scenario = cur_list;
    const std::vector<std::string> files = base_list;
    // The successful import comes first and the panel is then made insensitive by hand. If a
    // failed import switched it on again, the last check of the test would see it.
    mdlSetPanelSensitive(0);

    // Nothing selected: the typed name is taken, nothing is read.
    Messages().clear();
    ImportSelected(folder.path(), {}, folder.file("typed.base"));
    EXPECT_EQ(mdl_selected_count, 0);
    EXPECT_STREQ(mdl_import_request.selection, folder.file("typed.base").c_str());
    ASSERT_NE(MxFileSelectDialog(), nullptr);
    EXPECT_TRUE(XtIsManaged(MxFileSelectDialog()));
    EXPECT_EQ(cur_list, scenario);
    EXPECT_TRUE(Messages().empty()) << Said();
    // The box stayed up because nothing was read. It is closed so that the next import begins with
    // a fresh press of the button.
    MxSelectFileClose(MxFileSelectDialog());

    // A damaged file: its message, the scenario and the panel as they were.
    ImportSelected(folder.path(), {"damaged.base"}, folder.file("damaged.base"));
    EXPECT_TRUE(Reported("MODEL_FILE_DAMAGED")) << Said();
    ASSERT_NE(MxFileSelectDialog(), nullptr);
    EXPECT_EQ(cur_list, scenario);
    EXPECT_EQ(NodeNames(), (std::vector<std::string>{"alpha"}));
    EXPECT_EQ(base_list, files);
    EXPECT_FALSE(XtIsSensitive(Find("model_run_button")));
}

TEST_F(ModelPanelTest, RunModelSolvesAndFollowsAChangeOfTheModel) {
    ASSERT_TRUE(Sample());
    CsNode *saturn = CsFind(cur_list->nodes, "saturn");
    ASSERT_NE(saturn, nullptr);
    // Reset before the run, so that a 1 afterwards comes from this run and not from an earlier
    // one.
    report_model_ok = 0;
    Press("model_run_button", MDL_RUN_MODEL);
    EXPECT_EQ(report_model_ok, 1);
    EXPECT_TRUE(Reported("MODEL_COMPLETE")) << Said();
    const double before = saturn->cpu_util;
    ASSERT_GT(before, 0.0);
    ASSERT_NE(saturn->view_object, nullptr);

    // Half the users: a lower processor utilisation, and saturn's label
    // leaves the saturation colours of a threshold between the two.
    const int saved = CpVcpuThreshold;
    // Puts the threshold between one and two points below the present figure, so saturn counts as
    // saturated. A utilisation of 42.7, for instance, gives 42 - 1 = 41.
    CpVcpuThreshold = static_cast<int>(std::floor(before)) - 1;
    Press("model_run_button", MDL_RUN_MODEL);
    Pixel background = 0;
    XtVaGetValues(saturn->view_object->label, XmNbackground, &background, nullptr);
    EXPECT_EQ(background, saturate_pix_bg);

    // The network view is open: its places are saved before the run.
    VwObject *drawn = saturn->view_object;
    // Moves the drawn object without telling the stored geometry. The stored x can match after the
    // run only if the run saved the view's places.
    drawn->x += 11;
    Press("model_run_button", MDL_RUN_MODEL);
    VwGuiGeometry *place = VwGetOstrelGuiGeometry(VW_NETWORK_VIEW, saturn);
    ASSERT_NE(place, nullptr);
    EXPECT_EQ(place->x, drawn->x);
    EXPECT_EQ(place->view_id, VW_NETWORK_VIEW);

    // saturn's statistics window is open while the model changes: the run
    // shows the new utilisation in it.
    VwDisplayObjectInfo(drawn, drawn->model, drawn->kind);
    // Reads the figure back from the text field of the open statistics window. It gives -1 when
    // there is no such field, a value no utilisation can match. XmTextFieldGetString returns a
    // copy, which the caller has to free.
    const auto shown_utilisation = [] {
        for (const VwStatsItem &item : stats_obj.items)
            if (item.attribute == 64 && item.item_type == VW_ITEM_TEXT && item.widget) {
                char *text = XmTextFieldGetString(item.widget);
                const double value = text ? std::atof(text) : -1.0;
                XtFree(text);
                return value;
            }
        return -1.0;
    };
    const double shown_before = shown_utilisation();
    // The field shows rounded text, so the tolerance has a fixed part and a relative one: at a
    // utilisation of 50 it is 0.01 + 0.05 = 0.06.
    EXPECT_NEAR(shown_before, before, 0.01 + 0.001 * before);

    ASSERT_EQ(CsDistributeUsers(saturn, saturn->node_users / 2), 1);
    report_model_ok = 0;
    Press("model_run_button", MDL_RUN_MODEL);
    EXPECT_EQ(report_model_ok, 1);
    const double after = saturn->cpu_util;
    EXPECT_LT(after, before);
    // The statistics window has not been reopened since the users were halved, so the new figure
    // in it must have been put there by the run.
    EXPECT_NEAR(shown_utilisation(), after, 0.01 + 0.001 * after);
    XtVaGetValues(saturn->view_object->label, XmNbackground, &background, nullptr);
    // The plain colour is due only below the threshold, so it is checked only when halving the
    // users brought the figure that far down. With 41 as the threshold, a drop from 42.7 to about
    // 21 qualifies.
    if (after < CpVcpuThreshold) {
        EXPECT_EQ(background, whitepixel);
    }
    // The threshold is shared by the whole program, so the tests that follow need the old value
    // back.
    CpVcpuThreshold = saved;
}

TEST_F(ModelPanelTest, RunModelAsksAboutPendingDiskMovesFirstAndRunsOnceAnswered) {
    ASSERT_TRUE(Sample());
    Press("model_whatif_button", MDL_WHATIF_EDITING);
    Toggle(mdlmodify_widgets[MDL_DISK_LOAD], true);
    BalDiskView view{};
    ASSERT_TRUE(bdiskDescribe(&view)) << Said();
    // Balancing only proposes moves. They stay pending in the dialog, and it is this pending state
    // that makes Run Model ask first.
    bdiskBalanceViewCb(nullptr, nullptr, nullptr);
    ASSERT_TRUE(bdiskDescribe(&view));
    ASSERT_GT(view.moves, 0);

    report_model_ok = 0;
    Messages().clear();
    Press("model_run_button", MDL_RUN_MODEL);
    // The question is looked up by name under the main shell. The same lookup returning null later
    // on means that it has been answered and destroyed.
    Widget question = XtNameToWidget(component[0].shell, "*savedialog");
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(report_model_ok, 0);   // nothing solved while the question is up
    EXPECT_FALSE(Reported("RUNNING_MODEL")) << Said();

    // Yes: the moves are applied, then the model runs and the dialog shows
    // the new figures with nothing pending.
    ASSERT_TRUE(mxtest::PumpUntil([question] { return mxtest::IsShown(question); }));
    // The message box sits inside a dialog shell of its own, so it is the parent's window that is
    // raised before the click.
    XRaiseWindow(XtDisplay(question), XtWindow(XtParent(question)));
    mxtest::Click(XmMessageBoxGetChild(question, XmDIALOG_OK_BUTTON));
    ASSERT_TRUE(mxtest::PumpUntil([] { return XtNameToWidget(component[0].shell, "*savedialog") == nullptr; }));
    EXPECT_TRUE(Reported("MSG_DISK_ACT_DONE")) << Said();
    EXPECT_EQ(report_model_ok, 1);
    EXPECT_TRUE(Reported("MODEL_COMPLETE")) << Said();
    // The view is read again after the answer, because the earlier copy still holds the moves from
    // before the run.
    ASSERT_TRUE(bdiskDescribe(&view));
    EXPECT_EQ(view.moves, 0);
    EXPECT_EQ(XtNameToWidget(component[0].shell, "*savedialog"), nullptr);
}

TEST_F(ModelPanelTest, TheCustomiseDialogsAreFetchedOnceAndShownAgain) {
    struct Case {
        const char *button;
        int tag;
        // Points at the global slot rather than holding its value, since the slot may be filled
        // only by the first press, after this table is built.
        Widget *slot;
    };
    const Case cases[] = {{"model_customize_button", MDL_CUSTOMIZE, &model_custom_widgets[0]},
                          {"model_satparams_button", MDL_CUSTOMIZE_SATURATE, &model_satur_widgets[0]}};
    for (const Case &c : cases) {
        Press(c.button, c.tag);
        Widget dialog = *c.slot;
        ASSERT_NE(dialog, nullptr) << c.tag;
        ASSERT_TRUE(mxtest::PumpUntil([dialog] { return mxtest::IsShown(dialog); })) << c.tag;
        // Its Close hides it; the button shows the same dialog again.
        Widget close = XtNameToWidget(dialog, c.tag == MDL_CUSTOMIZE ? "model_customize_close" : "satur_customize_close");
        ASSERT_NE(close, nullptr);
        ClickIn(close);
        ASSERT_TRUE(mxtest::PumpUntil([dialog] { return !XtIsManaged(dialog); })) << c.tag;
        Press(c.button, c.tag);
        EXPECT_EQ(*c.slot, dialog);
        EXPECT_TRUE(mxtest::PumpUntil([dialog] { return mxtest::IsShown(dialog); })) << c.tag;
    }
    // No sample was loaded in this test, so an empty message list also shows that these dialogs
    // need no model.
    EXPECT_TRUE(Messages().empty()) << Said();
}

TEST_F(ModelPanelTest, WhatIfEditingTogglesShowWhichEditorsAreOpen) {
    ASSERT_TRUE(Sample());
    // These two conditions explain the table of toggles below: no subclasses leaves Workload Mix
    // insensitive, and no software servers does the same to Server Load.
    ASSERT_EQ(nworkload, 0);
    ASSERT_EQ(cur_list->sservers, nullptr);
    Press("model_whatif_button", MDL_WHATIF_EDITING);
    ASSERT_NE(mdlmodify_widgets, nullptr);
    Widget window = mdlmodify_widgets[MDL_WHATIF_WINDOW];
    ASSERT_EQ(window, model_components[MDL_COMPONENT_EDITING]);
    ASSERT_TRUE(mxtest::PumpUntil([window] { return mxtest::IsShown(window); }));
    EXPECT_EQ(mxtest::ShellTitle(window), "What-If Editing");
    ASSERT_NE(mdl_selection_win, nullptr);
    EXPECT_EQ(mxtest::LabelOf(mdl_top_select.Widgets()->left_label), "Selected");
    EXPECT_EQ(mxtest::LabelOf(mdl_bottom_select.Widgets()->right_label), "Unselected");

    // Without subclass definitions or software servers two editors have
    // nothing to edit.
    const struct {
        int number;
        const char *label;
        bool sensitive;
    } toggles[] = {{MDL_CLASS_PROFILE, "Class Profile", true}, {MDL_USER_LOAD, "User Load", true},
                   {MDL_DISK_LOAD, "Disk Load", true},         {MDL_WORKLOAD_MIX, "Workload Mix", false},
                   {MDL_SERVER_LOAD, "Server Load", false}};
    for (const auto &t : toggles) {
        Widget toggle = mdlmodify_widgets[t.number];
        ASSERT_NE(toggle, nullptr) << t.label;
        EXPECT_EQ(mxtest::LabelOf(toggle), t.label);
        EXPECT_EQ(XtIsSensitive(toggle) == True, t.sensitive) << t.label;
        EXPECT_FALSE(XmToggleButtonGetState(toggle)) << t.label;
    }
    mxtest::Snap(window, "planner_whatif_editing");

    // An editor that opens keeps its toggle set; one cleared by hand is set
    // again; the editor's File-menu Cancel closes it and clears the toggle.
    Widget profile = mdlmodify_widgets[MDL_CLASS_PROFILE];
    {
        // Xbae leaks the rendition it gives the editor of the first cell.
        const mxtest::LeaksIgnored xbae;
        Toggle(profile, true);
    }
    EXPECT_TRUE(XmToggleButtonGetState(profile)) << Said();
    Messages().clear();
    {
        const mxtest::LeaksIgnored xbae;
        // A click on a set toggle clears it, yet its editor is still open, so the toggle's
        // callback has to set it again.
        ClickIn(profile);
    }
    EXPECT_TRUE(XmToggleButtonGetState(profile));
    wqhFileMenuCb(nullptr, reinterpret_cast<XtPointer>(static_cast<std::intptr_t>(TBL_CANCEL)), nullptr);
    mxtest::PumpPending();
    EXPECT_FALSE(XmToggleButtonGetState(profile));

    // Disk Load opens its dialog; User Load is refused meanwhile.
    Widget disk = mdlmodify_widgets[MDL_DISK_LOAD], user = mdlmodify_widgets[MDL_USER_LOAD];
    Messages().clear();
    Toggle(disk, true);
    BalDiskView view{};
    ASSERT_TRUE(bdiskDescribe(&view)) << Said();
    EXPECT_TRUE(XmToggleButtonGetState(disk));
    Messages().clear();
    // A refused editor must leave no trace: the message names the one that is open, the toggle
    // falls back to cleared, and buserDescribe finds no dialog to describe.
    Toggle(user, true);
    EXPECT_TRUE(Reported("CLOSE_TABLE", "Disk Load")) << Said();
    EXPECT_FALSE(XmToggleButtonGetState(user));
    BalUserView users{};
    EXPECT_FALSE(buserDescribe(&users));

    // Close closes the open editor through its File menu and hides the window.
    Activate(mdlmodify_widgets[MDL_WHATIF_CLOSE]);
    EXPECT_FALSE(bdiskDescribe(&view));
    EXPECT_FALSE(XtIsManaged(window));
    XtManageChild(window);
    for (const auto &t : toggles) EXPECT_FALSE(XmToggleButtonGetState(mdlmodify_widgets[t.number])) << t.label;
    // The next press shows the same window.
    Press("model_whatif_button", MDL_WHATIF_EDITING);
    EXPECT_EQ(mdlmodify_widgets[MDL_WHATIF_WINDOW], window);
}

// Without subclass definitions (Unix data) the Class Profile toggle's
// editor shows a row for each class of the node, as the table window does.
TEST_F(ModelPanelTest, TheClassProfileToggleShowsTheClassesWithoutSubclassDefinitions) {
    ASSERT_TRUE(Sample());
    ASSERT_EQ(nworkload, 0);
    Press("model_whatif_button", MDL_WHATIF_EDITING);
    ASSERT_NE(mdlmodify_widgets, nullptr);
    Widget profile = mdlmodify_widgets[MDL_CLASS_PROFILE];
    {
        // Xbae leaks the rendition it gives the editor of the first cell.
        const mxtest::LeaksIgnored xbae;
        ClickIn(profile);
        ASSERT_TRUE(mxtest::PumpUntil([profile] { return XmToggleButtonGetState(profile); })) << Said();
    }
    // The loose binding "*wqhTable" finds the table at whatever depth it sits under the main
    // shell, so the test does not depend on the widgets in between.
    Widget table = XtNameToWidget(component[0].shell, "*wqhTable");
    ASSERT_NE(table, nullptr);
    ASSERT_TRUE(mxtest::PumpUntil([table] { return mxtest::IsShown(table); }));
    std::vector<std::string> rows;
    for (int r = 0; r < wqh_table.row_count; ++r) rows.push_back(XrtTblCellText(table, r, XRTTBL_LABEL));
    EXPECT_EQ(rows, (std::vector<std::string>{"Oracle", "Web", "Batch", "Rest"}));
    mxtest::Snap(table, "planner_whatif_class_profile");
    // Cancel closes the editor, so that it is not left open for a later test.
    wqhFileMenuCb(nullptr, reinterpret_cast<XtPointer>(static_cast<std::intptr_t>(TBL_CANCEL)), nullptr);
    mxtest::PumpPending();
}

TEST_F(ModelPanelTest, WhatIfTableButtonsStandBesideTheirTogglesAndOpenTheirWindows) {
    ASSERT_TRUE(Sample());
    // Something for the load windows to show.
    LibAdd(&cur_list, nullptr, nullptr, nullptr, SUBCLASSDEF_RECORD, "query", 0, 0, nullptr);
    // The count is set by hand to match the one definition just added. With one subclass and one
    // server, the Workload Mix and Server Load tables below are each expected to have a single
    // column.
    nworkload = 1;
    vtest::AddSserverEverywhere("saturn$DB");
    Press("model_whatif_button", MDL_WHATIF_EDITING);
    ASSERT_NE(mdlmodify_widgets, nullptr);
    Widget window = mdlmodify_widgets[MDL_WHATIF_WINDOW];
    ASSERT_TRUE(mxtest::PumpUntil([window] { return mxtest::IsShown(window); }));

    const struct {
        int number;
        const char *row;
        std::function<bool()> shown;
    } tables[] = {
        {MDL_CLASS_PROFILE, "*row1.table_button",
         [] { return wqh_widgets[0] && mxtest::IsShown(wqh_widgets[0]) && wqh_table.row_count == 4; }},
        {MDL_WORKLOAD_MIX, "*row4.table_button",
         [] { return wm_widgets[1] && mxtest::IsShown(wm_widgets[1]) && wm_table.column_count == 1; }},
        {MDL_SERVER_LOAD, "*row5.table_button",
         [] { return esl_widgets[1] && mxtest::IsShown(esl_widgets[1]) && esl_table.column_count == 1; }},
    };
    // Starts at -1 for "not known yet": the first button sets the column and the later ones must
    // stand at the same x. Root coordinates are used so that positions in different rows can be
    // compared.
    Position table_x = -1;
    for (const auto &t : tables) {
        SCOPED_TRACE(t.row);
        Widget button = XtNameToWidget(window, t.row);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(mxtest::LabelOf(button), "Table...");
        // Beside its own toggle, in one column with the other buttons.
        Widget toggle = mdlmodify_widgets[t.number];
        EXPECT_EQ(XtParent(button), XtParent(toggle));
        Position toggle_x = 0, x = 0, y = 0;
        XtTranslateCoords(toggle, 0, 0, &toggle_x, &y);
        XtTranslateCoords(button, 0, 0, &x, &y);
        EXPECT_GT(x, toggle_x);
        if (table_x < 0) table_x = x;
        EXPECT_EQ(x, table_x);
        Activate(button);
        EXPECT_TRUE(mxtest::PumpUntil(t.shown)) << Said();
    }
    // Index 1 is the first title of real data in these arrays. A Server Load column joins server
    // and subclass with a colon, so "saturn$DB" and "query" give "saturn$DB:query".
    EXPECT_STREQ(wqh_table.row_titles[1], "Oracle");
    EXPECT_STREQ(wm_table.column_titles[1], "query");
    EXPECT_STREQ(esl_table.column_titles[1], "saturn$DB:query");
    // The rows without a Table window have no button.
    for (const char *row : {"*row2", "*row3"})
        EXPECT_EQ(XtNameToWidget(XtNameToWidget(window, row), "table_button"), nullptr) << row;

    // The window's Close hides the load windows too.
    Activate(mdlmodify_widgets[MDL_WHATIF_CLOSE]);
    EXPECT_TRUE(mxtest::PumpUntil([] { return !mxtest::IsShown(wm_widgets[1]) && !mxtest::IsShown(esl_widgets[1]); }));
}

TEST_F(ModelPanelTest, WhatIfParametersOpensSaturationSettingsAndIsRebuiltAfterClose) {
    ASSERT_TRUE(Sample());
    Press("model_params_button", MDL_WHATIF_PARAMS);
    Widget window = model_components[MDL_COMPONENT_PARAMS];
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(mxtest::PumpUntil([window] { return mxtest::IsShown(window); }));
    EXPECT_EQ(mxtest::ShellTitle(window), "What-If Parameters Editing");
    mxtest::Snap(window, "planner_whatif_parameters");

    ClickIn(XtNameToWidget(window, "*Saturation"));
    ASSERT_NE(ParamsWindow().dialog, nullptr);
    EXPECT_EQ(mxtest::ShellTitle(ParamsWindow().dialog), "Model Parameters");
    ParamsCloseCb(nullptr, nullptr, nullptr);

    // The number 9 matches no option of this callback, so it must be refused with a message.
    mdlWhatIfParamsCb(window, reinterpret_cast<XtPointer>(9), nullptr);
    EXPECT_TRUE(Reported("INVALID_OPTION"));

    Activate(XtNameToWidget(window, "*Close"));
    // Close empties this window's slot, whereas the What-If Editing window is kept and shown
    // again. The next press therefore builds a new one, and its widget has to be read from the
    // slot afresh.
    EXPECT_EQ(model_components[MDL_COMPONENT_PARAMS], nullptr);
    Press("model_params_button", MDL_WHATIF_PARAMS);
    ASSERT_NE(model_components[MDL_COMPONENT_PARAMS], nullptr);
    Widget again = model_components[MDL_COMPONENT_PARAMS];
    EXPECT_TRUE(mxtest::PumpUntil([again] { return mxtest::IsShown(again); }));
}

}  // namespace
