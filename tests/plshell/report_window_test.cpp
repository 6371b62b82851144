// The planner's report window under Xvfb with the shipped sample: the
// report types the loaded data allows, the node and section menus, reports
// shown in the window, in a window of their own and written to a file,
// Save and Open, and the section chooser.
#include <gtest/gtest.h>

#include <Xm/FileSB.h>
#include <Xm/SelectioB.h>
#include <Xm/Text.h>
#include <Xm/ToggleB.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <memory>
#include <string>
#include <vector>

#include "cs_model.h"
#include "cs_session.h"
#include "lib_memory.h"
#include "lib_root.h"
#include "lib_settings.h"
#include "pl_reports.h"
#include "planner_fixture.h"
#include "test_support.h"

namespace {

// The number itself travels as client data, widened through intptr_t so that the conversion to a
// pointer matches its size. RptTypeCb takes it this way, while MainActivateCb, RptDisplayCb and
// RptCustomizeCb are handed the address of an int.
XtPointer Value(int value) { return reinterpret_cast<XtPointer>(static_cast<std::intptr_t>(value)); }

// Reads a report's section mask, where a set bit leaves that section out and 0 keeps them all. The
// -1 start value is none of the masks the tests expect, so a key that yields nothing fails the
// comparison instead of passing as "all sections".
int Mask(const char *key) {
    int value = -1;
    LibGetResource("report", key, &value);
    return value;
}

// Drives the window through its widgets' callbacks rather than the pointer. The helpers build on
// each other: Load fills the session, Open shows the window and fills rpt_buf_widgets, and only
// then can Slot, Item, Choose and Text be used.
class PlannerReportWindow : public pltest::PlannerWindowTest {
  protected:
    // The default resources clear any section mask a previous test stored. The working folder is
    // entered last, so relative names such as "wqh_report.log" land in a folder of this test's
    // own.
    void SetUp() override {
        pltest::PlannerWindowTest::SetUp();
        LibResourceDefaults();
        folder_ = std::make_unique<pltest::WorkingFolder>();
    }
    void TearDown() override {
        // A test may end with the file dialog still up, as the refused "Save As" does. It is
        // closed first, so that it neither outlives the folder it lists nor is taken for the next
        // test's dialog.
        if (MxFileSelectDialog()) MxSelectFileClose(MxFileSelectDialog());
        folder_.reset();
        view_report = 0;
        LibResourceDefaults();
        pltest::PlannerWindowTest::TearDown();
    }
    // The sample loaded (and its base model built and solved).
    static void Load(bool model) {
        // An ASSERT needs a void function and leaves only this helper, so the caller's body goes
        // on after a failure here.
        ASSERT_TRUE(pltest::LoadSample(false));
        if (model) {
            // The model is built here and not by LoadSample, so that its result can be checked.
            // model_built is then set by hand, because calling CsBaseModel directly goes past the
            // workload panel, which sets it in the program.
            ASSERT_EQ(CsBaseModel(), 1);
            model_built = 1;
        }
    }
    // The main window's action 7.
    static void Open() {
        int action = MAIN_REPORT_WINDOW;
        MainActivateCb(pltest::MainWindow(), &action, nullptr);
        // The window appears only once X events have been handled, so the loop is pumped until it
        // is shown. The widget table is checked afterwards because the slot helpers index it
        // without a test of their own.
        ASSERT_TRUE(mxtest::PumpUntil([] { return mxtest::IsShown(component[7].shell); }));
        ASSERT_NE(rpt_buf_widgets, nullptr);
    }
    // The sample's model summary for "Global" in the window.
    static void ShowModelSummary() {
        // The data must be there before the window opens, since opening decides which report types
        // and scopes can be chosen.
        Load(true);
        Open();
        Choose(RPT_SLOT_NODE_MENU, "Global");
        Press(Named("rpt_show_here"));
    }
    // Slot 0 is the report window's text. The report codes index the same table for the texts of
    // the separate windows.
    static Widget Slot(int slot) { return rpt_buf_widgets[slot]; }
    static Widget Named(const char *name) {
        // The leading "*" matches the name at any depth below the report window. A name that is
        // not there gives null, which Press turns into a test failure.
        return XtNameToWidget(rpt_win_widgets[0], (std::string("*") + name).c_str());
    }
    // An option menu keeps its chosen item in XmNmenuHistory, so the label is read from there. An
    // empty string means that nothing is chosen.
    static std::string Current(int slot) {
        Widget current = nullptr;
        XtVaGetValues(Slot(slot), XmNmenuHistory, &current, nullptr);
        return current ? mxtest::LabelOf(current) : "";
    }
    static Widget Item(int slot, const char *label) { return MxGetOptMenuItem(Slot(slot), label); }
    // Chooses an item of an option menu as the pointer does.
    static void Choose(int slot, const char *label) {
        Widget item = Item(slot, label);
        ASSERT_NE(item, nullptr) << label;
        // Motif updates the menu history when the user picks an item, not when its callbacks are
        // called from code. It is set first, so that a callback reading the menu finds the new
        // choice.
        XtVaSetValues(Slot(slot), XmNmenuHistory, item, nullptr);
        XmPushButtonCallbackStruct cbs{};
        cbs.reason = XmCR_ACTIVATE;
        XtCallCallbacks(item, XmNactivateCallback, &cbs);
    }
    // XtCallCallbacks runs the callbacks even of an insensitive button, so a press here does not
    // show that a user could press it; tests check sensitivity separately. Pending events are
    // handled afterwards, so that the effects are in place when it returns.
    static void Press(Widget w) {
        ASSERT_NE(w, nullptr);
        XmPushButtonCallbackStruct cbs{};
        cbs.reason = XmCR_ACTIVATE;
        XtCallCallbacks(w, XmNactivateCallback, &cbs);
        mxtest::PumpPending();
    }
    static std::string Text(int slot) {
        // XmTextGetString hands over a copy that the caller must free; XtFree accepts null.
        char *text = XmTextGetString(Slot(slot));
        std::string out = text ? text : "";
        XtFree(text);
        return out;
    }
    // True only when the widget and all its ancestors are sensitive.
    static bool Sensitive(int slot) { return XtIsSensitive(Slot(slot)); }

    // Held by pointer so that the folder is entered and left inside SetUp and TearDown, between
    // the base fixture's own steps.
    std::unique_ptr<pltest::WorkingFolder> folder_;
};

TEST_F(PlannerReportWindow, ReportTypesAreOfferedExactlyWhenTheirDataExists) {
    Load(false);
    // Building the window shows the chosen kind with all its sections.
    LibPutResource("report", "UserSummary", 2);
    Open();
    // The 2 stored before opening has only bit 1 set, which hides section 1 ("Table 2"). Reading 0
    // now shows that opening the window cleared it.
    EXPECT_EQ(Mask("UserSummary"), 0);
    EXPECT_EQ(mxtest::ShellTitle(component[7].shell), "Tezo Capacity Planner - Tabular Report");
    struct Offer {
        bool user, measured, model, validation, saturation;
        // Lets one EXPECT_EQ compare all five flags, so a type offered too many fails just as one
        // that is missing.
        bool operator==(const Offer &) const = default;
    };
    auto offered = [] {
        return Offer{Sensitive(RPT_TYPE_USER), Sensitive(RPT_TYPE_MEASURED), Sensitive(RPT_TYPE_MODEL),
                     Sensitive(RPT_TYPE_VALIDATION), Sensitive(RPT_TYPE_SATURATION)};
    };
    // Measured data only: the user and measured reports, per node.
    EXPECT_EQ(offered(), (Offer{true, true, false, false, false}));
    EXPECT_EQ(Current(RPT_SLOT_TYPE_MENU), "User Report");
    EXPECT_FALSE(XtIsSensitive(Item(RPT_SLOT_NODE_MENU, "Global")));
    EXPECT_EQ(Current(RPT_SLOT_NODE_MENU), "saturn");

    // The base model built: the model reports and validation; opening the
    // window again takes the new data in.
    ASSERT_EQ(CsBaseModel(), 1);
    model_built = 1;
    Open();
    // The model reports replace the user and measured ones instead of joining them. The chosen
    // type has to move as well, because "User Report" can no longer be picked.
    EXPECT_EQ(offered(), (Offer{false, false, true, true, false}));
    EXPECT_EQ(Current(RPT_SLOT_TYPE_MENU), "Model Report");
    EXPECT_EQ(report_type, RPT_TYPE_MODEL);
}

TEST_F(PlannerReportWindow, TheModelSummaryForGlobalShowsTheSolvedCpuFigure) {
    ShowModelSummary();
    const std::string text = Text(0);
    EXPECT_TRUE(pltest::Reported("PRNT_MODEL_SUM"));
    EXPECT_NE(text.find("Model Summary"), std::string::npos) << text.substr(0, 400);
    // The expected figure comes from the solved record itself, so the test holds whatever value
    // the solver gives.
    const CsNode *saturn = CsFind(cur_list->nodes, "saturn");
    ASSERT_NE(saturn, nullptr);
    char figure[32];
    // A utilisation of 7.5 becomes "7.50" and the pattern saturn[^\n]*7\.50. The escaped dot
    // matches only a dot, and [^\n]* keeps the name and the figure on one line.
    std::snprintf(figure, sizeof figure, "%.2f", saturn->cpu_util);
    // The node's row of the CPU utilisation section holds the record's figure.
    const std::regex row("saturn[^\\n]*" + std::regex_replace(std::string(figure), std::regex("\\."), "\\."));
    EXPECT_TRUE(std::regex_search(text, row)) << figure << "\n" << text.substr(0, 3000);
    EXPECT_EQ(mxtest::ShellTitle(component[7].shell), "Tezo Capacity Planner - Tabular Report: Model Report");
    // Its pages are parted by a blank line, not a form feed the text would
    // draw as a box, and their headers name the product and its version apart.
    EXPECT_EQ(text.find('\f'), std::string::npos);
    // rfind with position 0 can match only at the start, so this asks whether the text begins with
    // the report name. The next check looks for a later page beginning after a blank line.
    EXPECT_EQ(text.rfind(pr_report_name, 0), 0u) << text.substr(0, 400);
    EXPECT_NE(text.find("\n\n" + pr_report_name), std::string::npos) << text.substr(0, 400);
    EXPECT_NE(text.find(std::string(sw_short_name) + " " + sw_version), std::string::npos) << text.substr(0, 400);
    EXPECT_EQ(view_report, 1);
    mxtest::Snap(rpt_win_widgets[0], "planner_report_window_model_summary");
}

TEST_F(PlannerReportWindow, ValidationAndUserReportChooseTheirScope) {
    Load(true);
    Open();
    // The callback is called without a widget and with the type as its value. It must then move
    // the scope by itself: validation is for "Global" only, the user report for a single node
    // only.
    RptTypeCb(nullptr, Value(RPT_TYPE_VALIDATION), nullptr);
    EXPECT_FALSE(XtIsSensitive(Item(RPT_SLOT_NODE_MENU, "saturn")));
    EXPECT_TRUE(XtIsSensitive(Item(RPT_SLOT_NODE_MENU, "Global")));
    EXPECT_EQ(Current(RPT_SLOT_NODE_MENU), "Global");
    RptTypeCb(nullptr, Value(RPT_TYPE_USER), nullptr);
    EXPECT_FALSE(XtIsSensitive(Item(RPT_SLOT_NODE_MENU, "Global")));
    EXPECT_EQ(Current(RPT_SLOT_NODE_MENU), "saturn");
    // Validation and saturation have no sections of their own.
    RptTypeCb(nullptr, Value(RPT_TYPE_SATURATION), nullptr);
    // XmNsubMenuId names the pulldown attached to the option menu. A type without sections must
    // get the shared one holding "All Sections", not keep the pulldown of the type before it.
    Widget pane = nullptr;
    XtVaGetValues(Slot(RPT_SLOT_SECTION_MENU), XmNsubMenuId, &pane, nullptr);
    EXPECT_EQ(pane, Slot(RPT_SLOT_SECTION_PULLDOWN));
    EXPECT_EQ(Current(RPT_SLOT_SECTION_MENU), "All Sections");
}

TEST_F(PlannerReportWindow, EachSectionItemKeepsOnlyItsSectionAndATypeChangeResetsTheMask) {
    Load(true);
    Open();
    const struct {
        int type;
        const char *scope, *item, *key;
        // The bit number of the section in the mask stored under the key.
        int section;
    } cases[] = {
        {RPT_TYPE_USER, "saturn", "Table 2", "UserSummary", 1},
        {RPT_TYPE_MEASURED, "saturn", "Class Memory Information", "ClassSummary", 14},
        {RPT_TYPE_MEASURED, "Global", "Response Time", "ClassSummary", 3},
        {RPT_TYPE_MODEL, "Global", "Response Time Breakdown", "ModelSummary", 19},
        {RPT_TYPE_MODEL, "saturn", "System Configuration", "ModelSummary", 25},
        {RPT_TYPE_MODEL, "saturn", "True & Page Fault Visits", "ModelSummary", 28},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.scope) + " " + c.item);
        // Type, scope and section are chosen in this order because each choice can change the
        // menus after it.
        RptTypeCb(nullptr, Value(c.type), nullptr);
        Choose(RPT_SLOT_NODE_MENU, c.scope);
        Choose(RPT_SLOT_SECTION_MENU, c.item);
        // Every bit but the section's own is set. For section 1, 1u << 1 is 2 and its complement
        // read as an int is -3; for section 14 it is -16385.
        EXPECT_EQ(Mask(c.key), static_cast<int>(~(1u << c.section)));
        Choose(RPT_SLOT_SECTION_MENU, "All Sections");
        EXPECT_EQ(Mask(c.key), 0);
        // The single section is chosen again so that the menu is off "All Sections" before the
        // scope changes; otherwise the check below would pass without any reset.
        Choose(RPT_SLOT_SECTION_MENU, c.item);
        // Another scope shows its own pulldown with all sections again.
        Choose(RPT_SLOT_NODE_MENU, std::string(c.scope) == "Global" ? "saturn" : "Global");
        EXPECT_EQ(Current(RPT_SLOT_SECTION_MENU), "All Sections");
    }
    // The model summary runs with the mask the model detail menu set.
    RptTypeCb(nullptr, Value(RPT_TYPE_MODEL), nullptr);
    Choose(RPT_SLOT_NODE_MENU, "saturn");
    Choose(RPT_SLOT_SECTION_MENU, "System Configuration");
    // With 1 the report goes to the window, as after "rpt_show_here". The mask now leaves only
    // section 25, so a "CPU Utilization" heading in the text would mean that the report ignored
    // it.
    view_report = 1;
    Press(Named("rpt_report_4"));
    EXPECT_EQ(Text(0).find("CPU Utilization"), std::string::npos);
}

TEST_F(PlannerReportWindow, TheChooserShowsEachSectionAndOnlyOkStoresTheMask) {
    Load(true);
    Open();
    Widget customize = rpt_win_widgets[RPT_WIN_CUSTOMIZE];
    ASSERT_NE(customize, nullptr);
    std::vector<std::string> kinds;
    WidgetList children = nullptr;
    Cardinal count = 0;
    XtVaGetValues(customize, XmNchildren, &children, XmNnumChildren, &count, nullptr);
    for (Cardinal i = 0; i < count; ++i) kinds.push_back(mxtest::LabelOf(children[i]));
    EXPECT_EQ(kinds, (std::vector<std::string>{"User Report...", "Measured Report...", "Model Report...",
                                               "Validation..."}));
    Widget model = nullptr;
    for (Cardinal i = 0; i < count; ++i)
        if (mxtest::LabelOf(children[i]) == "Model Report...") model = children[i];
    // Looked up afresh on each call, because OK and Cancel end the chooser and the next press
    // builds new toggles. XmNchildren gives the box's own array, which must not be freed, so it is
    // copied. Without a box the result is empty and the count check fails.
    auto toggles = [] {
        std::vector<Widget> out;
        Widget box = XtNameToWidget(rpt_win_widgets[RPT_WIN_CHOOSER], "*radiobox");
        WidgetList list = nullptr;
        Cardinal n = 0;
        if (box) XtVaGetValues(box, XmNchildren, &list, XmNnumChildren, &n, nullptr);
        out.assign(list, list + n);
        return out;
    };
    auto button = [](const char *name) {
        return XtNameToWidget(rpt_win_widgets[RPT_WIN_CHOOSER], (std::string("*") + name).c_str());
    };

    // "Report Specifications..." shows its window until a chooser takes the place.
    Press(Named("rpt_specifications"));
    ASSERT_NE(rpt_win_widgets[RPT_WIN_CHOOSER], nullptr);
    EXPECT_STREQ(XtName(rpt_win_widgets[RPT_WIN_CHOOSER]), "ReportSpecifications");
    // The shell is kept now because the next chooser takes over this slot, and the check that the
    // old window is gone needs it.
    Widget specifications = MxFindTopLevelWidget(rpt_win_widgets[RPT_WIN_CHOOSER]);
    ASSERT_TRUE(mxtest::PumpUntil([&] { return mxtest::IsShown(specifications); }));

    Press(model);
    ASSERT_NE(rpt_win_widgets[RPT_WIN_CHOOSER], nullptr);
    EXPECT_FALSE(mxtest::IsShown(specifications));
    EXPECT_EQ(mxtest::ShellTitle(rpt_win_widgets[RPT_WIN_CHOOSER]), "Model Report Included Components");
    // One toggle for each bit, 0 to 29, in order. An on toggle means a clear bit, so the mask of 0
    // shows them all on.
    ASSERT_EQ(toggles().size(), 30u);
    EXPECT_EQ(mxtest::LabelOf(toggles()[29]), "True & Fault Disk Visits");
    for (Widget t : toggles()) EXPECT_TRUE(XmToggleButtonGetState(t));
    mxtest::Snap(rpt_win_widgets[RPT_WIN_CHOOSER], "planner_report_chooser");
    // The last True makes Motif call the toggle's value-changed callbacks, as a click would.
    // Toggle 0 off sets bit 0, hence the mask of 1 after OK.
    XmToggleButtonSetState(toggles()[0], False, True);
    Press(button("OK"));
    EXPECT_EQ(rpt_win_widgets[RPT_WIN_CHOOSER], nullptr);
    EXPECT_EQ(Mask("ModelSummary"), 1);

    // Cancel stores nothing; Unselect All and Select All move every bit.
    Press(model);
    // The new chooser starts from the stored mask, so section 0 is still off.
    EXPECT_FALSE(XmToggleButtonGetState(toggles()[0]));
    Press(button("Unselect All"));
    for (Widget t : toggles()) EXPECT_FALSE(XmToggleButtonGetState(t));
    Press(button("Cancel"));
    EXPECT_EQ(Mask("ModelSummary"), 1);
    // The stored mask is 1 before this, so reading 0 at the end shows both that Select All cleared
    // the bit and that OK stored the result.
    Press(model);
    Press(button("Unselect All"));
    Press(button("Select All"));
    Press(button("OK"));
    EXPECT_EQ(Mask("ModelSummary"), 0);
}

TEST_F(PlannerReportWindow, SaveWritesTheShownTextAndOpenShowsItAgain) {
    ShowModelSummary();
    const std::string shown = Text(0);
    ASSERT_FALSE(shown.empty());
    // Older content in the file makes the comparison below tell replacing from appending. The
    // temporary stream is closed at the end of this statement, before Save opens the file.
    std::ofstream("wqh_report.log") << "an earlier report\n";
    Press(Named("rpt_save"));
    EXPECT_EQ(vtest::ReadFile("wqh_report.log"), shown);
    EXPECT_TRUE(pltest::Reported("MSG_WRITE_RPT", "wqh_report.log"));

    // The window is emptied first, so the text found after Open can only have come from the file.
    MxClearTextBuffer(Slot(0));
    pltest::Messages().clear();
    Press(Named("rpt_open"));
    ASSERT_NE(MxFileSelectDialog(), nullptr);
    EXPECT_EQ(mxtest::ShellTitle(MxFileSelectDialog()), "File Selection: Open");
    const std::string path = (std::filesystem::current_path() / "wqh_report.log").string();
    mxtest::ConfirmFileSelection(MxFileSelectDialog(), path, (std::filesystem::current_path().string() + "/").c_str());
    EXPECT_EQ(Text(0), shown);
    EXPECT_TRUE(pltest::Reported("MSG_READ_FILE", path));
    EXPECT_EQ(MxFileSelectDialog(), nullptr);

    // A folder chosen instead of a file: refused, nothing written, and the
    // dialog stays up for another choice.
    pltest::Messages().clear();
    Press(Named("rpt_save_as"));
    const std::string folder = std::filesystem::current_path().string() + "/";
    mxtest::ConfirmFileSelection(MxFileSelectDialog(), folder, folder.c_str());
    // Either key counts as the refusal; what matters is that one is said and that no success
    // message follows.
    EXPECT_TRUE(pltest::Reported("INVLD_FILE_SEL") || pltest::Reported("INVALD_FNAME"));
    EXPECT_FALSE(pltest::Reported("MSG_WRITE_RPT"));
    EXPECT_NE(MxFileSelectDialog(), nullptr);
}

TEST_F(PlannerReportWindow, SaveAndOpenThatFailSayNothingOfSuccess) {
    ShowModelSummary();
    // A folder where the log file would go: it cannot be replaced.
    std::filesystem::create_directory("wqh_report.log");
    // Clears what showing the summary reported, so that the checks below see only what Save says.
    pltest::Messages().clear();
    Press(Named("rpt_save"));
    EXPECT_TRUE(pltest::Reported("NOWRITE", "wqh_report.log"));
    EXPECT_FALSE(pltest::Reported("MSG_WRITE_RPT"));
    EXPECT_TRUE(std::filesystem::is_directory("wqh_report.log"));

    const std::string shown = Text(0);
    // A file that cannot be read gives 0 and a NOREAD message, without the message of a finished
    // read.
    EXPECT_EQ(RptLoadFile("no_such_report.txt", 0), 0);
    EXPECT_TRUE(pltest::Reported("NOREAD", "no_such_report.txt"));
    EXPECT_FALSE(pltest::Reported("MSG_READ_FILE"));
}

TEST_F(PlannerReportWindow, AReportToAFileIsTheBatchRunsReport) {
    Load(true);
    Open();
    Choose(RPT_SLOT_NODE_MENU, "Global");
    Press(Named("rpt_show_file"));
    EXPECT_EQ(view_report, 0);
    Widget dialog = MxFileSelectDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(mxtest::ShellTitle(dialog), "File Selection Window");
    EXPECT_FALSE(pltest::Reported("NO_LABEL_NO"));
    // Motif returns a copy of the pattern, so the string is freed here as well as the text
    // converted from it.
    XmString pattern = nullptr;
    XtVaGetValues(dialog, XmNpattern, &pattern, nullptr);
    char *text = MxCvtXmStringToChar(pattern);
    EXPECT_STREQ(text, "*.modsum");
    XtFree(text);
    XmStringFree(pattern);
    const std::string window = (std::filesystem::current_path() / "window.modsum").string();
    mxtest::ConfirmFileSelection(dialog, window);
    EXPECT_EQ(MxFileSelectDialog(), nullptr);
    // No viewer was filled for it.
    EXPECT_EQ(Text(0), "");
    // The request keeps its own texts for the next time.
    Press(Named("rpt_show_file"));
    // The dialog is asked for a second time because a request that lost its texts after the first
    // use would come up with another title or none.
    ASSERT_NE(MxFileSelectDialog(), nullptr);
    EXPECT_EQ(mxtest::ShellTitle(MxFileSelectDialog()), "File Selection Window");
    MxSelectFileClose(MxFileSelectDialog());

    const std::string batch = (std::filesystem::current_path() / "batch.modsum").string();
    ASSERT_EQ(CsPrintModelSummary(nullptr, batch.c_str(), nullptr), 1);
    // The same text but for the file's name and the time in each header.
    auto settled = [](const std::string &path) {
        // A header's "FILE: " and the rest of its line shrink to "FILE:", and a ctime-style stamp
        // becomes "DATE". The day is matched by [ 0-9]\d, because a single-digit day is padded
        // with a blank.
        std::string t = vtest::ReadFile(path);
        t = std::regex_replace(t, std::regex("FILE: [^\\n]*"), "FILE:");
        return std::regex_replace(t, std::regex("[A-Z][a-z][a-z] [A-Z][a-z][a-z] [ 0-9]\\d \\d\\d:\\d\\d:\\d\\d \\d{4}"),
                                  "DATE");
    };
    // Two empty files would also compare equal, so emptiness is ruled out first.
    EXPECT_FALSE(settled(window).empty());
    EXPECT_EQ(settled(window), settled(batch));
}

TEST_F(PlannerReportWindow, ASeparateWindowIsTitledWithTheTypeAndThePressedLabel) {
    Load(false);
    Open();
    RptTypeCb(nullptr, Value(RPT_TYPE_MEASURED), nullptr);
    // RptTypeCb called directly leaves the option menu's history alone, so it is set here. The
    // title expected below joins this menu's label, "Measured Report", with that of the pressed
    // button, "(Display In Window)".
    XtVaSetValues(Slot(RPT_SLOT_TYPE_MENU), XmNmenuHistory, Slot(RPT_TYPE_MEASURED), nullptr);
    Choose(RPT_SLOT_NODE_MENU, "saturn");
    Press(Named("rpt_show_apart"));
    ASSERT_NE(rpt_win_widgets[RPT_CLASS_DETAIL], nullptr);
    Widget shell = MxFindTopLevelWidget(rpt_win_widgets[RPT_CLASS_DETAIL]);
    ASSERT_TRUE(mxtest::PumpUntil([&] { return mxtest::IsShown(shell); }));
    EXPECT_EQ(mxtest::ShellTitle(shell),
              "Tezo Capacity Planner - Tabular Report: Measured Report(Display In Window)");
    // The report code is the index of the separate window and of its text. Slot 0 must stay empty,
    // which shows that the report did not also go to the report window.
    EXPECT_NE(Text(RPT_CLASS_DETAIL).find("saturn"), std::string::npos);
    EXPECT_EQ(Text(0), "");
    // Its Close hides it; the report window stays.
    Press(XtNameToWidget(rpt_win_widgets[RPT_CLASS_DETAIL], "*rpt_w2_close"));
    ASSERT_TRUE(mxtest::PumpUntil([&] { return !mxtest::IsShown(shell); }));
    EXPECT_TRUE(mxtest::IsShown(component[7].shell));
    // The report window's own Close hides it; action 7 brings it back.
    Press(Named("rpt_show_close"));
    ASSERT_TRUE(mxtest::PumpUntil([] { return !mxtest::IsShown(component[7].shell); }));
    Open();
    EXPECT_TRUE(XtIsManaged(rpt_win_widgets[0]));
}

// A model changed since its run has no figures to show: the separate
// window says what is missing instead of opening empty, and one showing an
// earlier report does not stay up emptied.
TEST_F(PlannerReportWindow, ASeparateWindowOnAModelNotSolvedSaysSoAndStaysShut) {
    Load(true);
    Open();
    Choose(RPT_SLOT_NODE_MENU, "Global");
    // The slot may still be null before the first separate window is made, which counts as not
    // shown. It is read again on each call, so a window made later is found.
    auto shown = [] {
        Widget w = rpt_win_widgets[RPT_MODEL_SUMMARY];
        Widget shell = w ? MxFindTopLevelWidget(w) : nullptr;
        return shell && mxtest::IsShown(shell);
    };
    // Stands for a model changed since its run, without having to change one.
    report_model_ok = 0;
    Press(Named("rpt_show_apart"));
    EXPECT_TRUE(pltest::Reported("RUN_MODEL"));
    EXPECT_FALSE(shown());

    report_model_ok = 1;
    Press(Named("rpt_show_apart"));
    ASSERT_TRUE(mxtest::PumpUntil(shown));
    EXPECT_NE(Text(RPT_MODEL_SUMMARY).find("Model Summary"), std::string::npos);

    report_model_ok = 0;
    // The first refusal already left RUN_MODEL among the messages; without this the check below
    // would pass on the old one.
    pltest::Messages().clear();
    Press(Named("rpt_show_apart"));
    EXPECT_TRUE(pltest::Reported("RUN_MODEL"));
    EXPECT_TRUE(mxtest::PumpUntil([&] { return !shown(); }));
    // Put back by hand, as this fixture's own TearDown does not touch it.
    report_model_ok = 1;
}

TEST_F(PlannerReportWindow, CodesAndLabelsOutsideTheTablesAreRefused) {
    const struct {
        const char *type, *scope;
        int code;
    } cases[] = {
        {"User Report", "saturn", RPT_USER},      {"Measured Report", "Global", RPT_CLASS_SUMMARY},
        {"Measured Report", "saturn", RPT_CLASS_DETAIL}, {"Model Report", "Global", RPT_MODEL_SUMMARY},
        {"Model Report", "saturn", RPT_MODEL_DETAIL},    {"Validation", "Global", RPT_VALIDATION},
        {"Saturation", "Global", RPT_SATURATION},        {"Summary", "Global", -1},
    };
    // The same type gives another code for another scope: "Measured Report" is the class summary
    // for "Global" and the class detail for a node. A label that is no report type, such as
    // "Summary", gives -1.
    for (const auto &c : cases) EXPECT_EQ(RptGetReportType(c.type, c.scope), c.code) << c.type << " " << c.scope;

    Load(true);
    Open();
    view_report = 1;
    int code = -1;
    RptDisplayCb(Named("rpt_show_here"), &code, nullptr);
    EXPECT_TRUE(pltest::Reported("UNDEFINED", "Unknown Report Option"));
    // The saturation report before any saturation run.
    code = RPT_SATURATION;
    RptDisplayCb(Named("rpt_report_23"), &code, nullptr);
    EXPECT_TRUE(pltest::Reported("RERUN_SATURATION", "Saturation Report is old"));
    // The chooser menu has four kinds, so 9 lies outside them and must be refused with a message
    // instead of opening a chooser.
    int tag = 9;
    RptCustomizeCb(nullptr, &tag, nullptr);
    EXPECT_TRUE(pltest::Reported("UNDEFINED", "Invalid id"));
}

TEST_F(PlannerReportWindow, ANodeNameFromThePromptKeepsAtMost31Characters) {
    Widget prompt = MxCreatePromptDialog(pltest::MainWindow(), "Node name", nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(prompt, nullptr);
    const std::string typed(40, 'n');
    XmTextSetString(XmSelectionBoxGetChild(prompt, XmDIALOG_TEXT), const_cast<char *>(typed.c_str()));
    char *name = nullptr;
    // The callback gets the address of the caller's pointer as client data and stores a new string
    // there. Of the 40 characters typed the first 31 are kept, and the caller frees the string
    // with LibVfree.
    NodenameOkCb(nullptr, &name, nullptr);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(std::string(name), typed.substr(0, 31));
    LibVfree(&name);
}

}  // namespace
