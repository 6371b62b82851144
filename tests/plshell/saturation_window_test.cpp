// The Saturation Analysis window under Xvfb with the shipped sample's base
// model: what it opens with, a run to saturation and its report, the base
// load returned or kept, a run halted with the pointer, and the device list.
#include <gtest/gtest.h>

#include <Xm/MessageB.h>
#include <Xm/Text.h>
#include <Xm/ToggleB.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <memory>
#include <string>
#include <vector>

#include "cs_model.h"
#include "cs_saturation.h"
#include "cs_session.h"
#include "lib_settings.h"
#include "pl_dialogs.h"
#include "pl_reports.h"
#include "pl_tables.h"
#include "planner_fixture.h"
#include "test_support.h"
#include "xrt_tools.h"

namespace {

// Runs the analysis inside the test process and judges it by the captured messages, the widgets'
// labels and sensitivity, and the report file written under the scenario name. The fixture loads
// the sample, builds its base model and installs a router that lets a test act while a run is
// under way, since Press returns only after the run's callback has. The device list, the widgets,
// the "Model" settings and the message hook are global, so setup and teardown put settings and
// hook back around each test. Fields are filled from the settings on opening, so a test types its
// own values after that.
int Setting(const char *key) {
    int value = 0;
    LibGetResource("Model", key, &value);
    return value;
}

// What a test does when a message is said during a run (key, text).
std::function<void(const std::string &, const std::string &)> &OnMessage() {
    // One hook serves the whole process and is handed out by reference: a test installs its action
    // by assignment and removes it with nullptr. Left set, it would fire on a later test's
    // messages.
    static std::function<void(const std::string &, const std::string &)> on;
    return on;
}

// The message is recorded before the action runs, so the action can already count it. The action
// runs inside the sender's call, which holds the run at that message until it returns. A null key
// or text becomes an empty string, because std::string may not be built from null.
int CaptureAndAct(void *parent, char *text, const char *key, LibMessageSeverity severity) {
    vtest::Capture(parent, text, key, severity);
    if (OnMessage()) OnMessage()(key ? key : "", text ? text : "");
    return 1;
}

// Whether `count` button releases have arrived, left in the queue; waits
// for them as long as a loaded machine needs.
bool QueuedReleases(int count) {
    // Returning False for every event makes XCheckIfEvent look through the whole queue and remove
    // nothing; the count leaves through the pointer argument. The clicks thus stay queued for the
    // run to dispatch.
    auto releases = [](Display *, XEvent *event, XPointer seen) {
        if (event->type == ButtonRelease) ++*reinterpret_cast<int *>(seen);
        return False;
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (std::chrono::steady_clock::now() < deadline) {
        // The round trip brings in what the server has sent so far; False keeps those events,
        // where True would discard them. The count below starts at 0 on each pass, so a release
        // still queued is not counted twice.
        XSync(display, False);
        int seen = 0;
        XEvent event;
        XCheckIfEvent(display, &event, releases, reinterpret_cast<XPointer>(&seen));
        if (seen >= count) return true;
    }
    return false;
}

class PlannerSaturation : public pltest::PlannerWindowTest {
  protected:
    // The router goes in last, so messages from loading the sample and building its base do not
    // reach the hook. A failed ASSERT here keeps the test body from running.
    void SetUp() override {
        pltest::PlannerWindowTest::SetUp();
        LibResourceDefaults();
        folder_ = std::make_unique<pltest::WorkingFolder>();
        ASSERT_TRUE(pltest::LoadSample(false));
        ASSERT_EQ(CsBaseModel(), 1);
        model_built = 1;
        LibSetMessageRouter(CaptureAndAct);
    }
    // The hook is cleared first so that nothing said during the cleanup can start a test's action.
    // The dialog is only unmanaged, not destroyed, and only if some test has created it.
    void TearDown() override {
        OnMessage() = nullptr;
        LibSetMessageRouter(vtest::Capture);
        if (saturation_widgets[SAT_DIALOG]) XtUnmanageChild(saturation_widgets[SAT_DIALOG]);
        folder_.reset();
        view_report = 0;
        LibResourceDefaults();
        pltest::PlannerWindowTest::TearDown();
    }
    // Mapping a window is asynchronous, hence the wait before its shell is raised; raised, it is
    // not covered where the pointer clicks. A failed ASSERT leaves this helper only, and the
    // calling test goes on.
    static void Open() {
        ASSERT_EQ(createSaturationWindow(pltest::MainWindow()), 1);
        ASSERT_TRUE(mxtest::PumpUntil([] { return mxtest::IsShown(saturation_widgets[SAT_DIALOG]); }));
        XRaiseWindow(display, XtWindow(XtParent(saturation_widgets[SAT_DIALOG])));
        mxtest::PumpPending();
    }
    // A run of 5 percent steps that thresholds of 100 let go on for long,
    // named `name`, ready in the open window.
    static void OpenLongRun(const char *name) {
        for (const char *key : {"CpuThreshold", "DiskThreshold", "HscThreshold", "SserverThreshold"})
            LibPutResource("Model", key, 100);
        LibPutResource("Model", "CompoundGrowth", 1);
        Open();
        Type(SAT_NAME, name);
        Type(SAT_STEP, "5");
        Type(SAT_MAX, "100");
    }
    static Widget W(int slot) { return saturation_widgets[slot]; }
    // The cast only satisfies Motif's non-const parameter; the widget keeps its own copy of the
    // text.
    static void Type(int slot, const char *text) { XmTextSetString(W(slot), const_cast<char *>(text)); }
    static std::string Text(int slot) {
        // Motif allocates this string for the caller, so it is copied before XtFree releases it.
        char *text = XmTextGetString(W(slot));
        std::string out = text ? text : "";
        XtFree(text);
        return out;
    }
    // Calls the activate callbacks directly, with no pointer event and no regard to whether the
    // button is sensitive. A run started this way is over when XtCallCallbacks returns. Tests that
    // need the real event path use mxtest::Click instead.
    static void Press(int button) {
        XmPushButtonCallbackStruct cbs{};
        cbs.reason = XmCR_ACTIVATE;
        XtCallCallbacks(W(button), XmNactivateCallback, &cbs);
        mxtest::PumpPending();
    }
    static std::vector<std::string> Column(int slot) {
        std::vector<std::string> out;
        WidgetList children = nullptr;
        Cardinal n = 0;
        // The children array belongs to the widget and must not be freed. Labels come in child
        // order, so the tests read entry i of the three columns as one device's row.
        XtVaGetValues(W(slot), XmNchildren, &children, XmNnumChildren, &n, nullptr);
        for (Cardinal i = 0; i < n; ++i) out.push_back(mxtest::LabelOf(children[i]));
        return out;
    }
    static int Count(const std::string &key, const std::string &part = {}) {
        int n = 0;
        // An empty `part` is found at position 0 of any text, so Count(key) counts every message
        // with that key. The leading blank in " 10 percent" keeps "110 percent" from matching.
        for (const auto &m : pltest::Messages()) n += m.key == key && m.text.find(part) != std::string::npos;
        return n;
    }
    // Looked up anew on each call, so no node pointer is held across a run.
    static const CsNode *Saturn() { return CsFind(cur_list->nodes, "saturn"); }

    std::unique_ptr<pltest::WorkingFolder> folder_;
};

TEST_F(PlannerSaturation, TheWindowOpensWithTheSettingsAndAnEmptyNameIsRefused) {
    // Stored before Open, because the fields take their text from the settings then. 7 differs
    // from the default of 100 steps, so the field cannot pass by showing the default.
    LibPutResource("Model", "StepSize", 10);
    LibPutResource("Model", "MaximumSteps", 7);
    Open();
    const std::vector<std::string> names = {
        "Saturation Analysis", "form", "namerc", "Scenario name", "SatName", "optrc", "Radio", "Keep Results",
        "Return Results", "Step Size", "TSS", "Maximum Steps", "TMaxStep", "rcxx", "Thresholds...", "Advanced...",
        "Sep1", "hotrc", "Saturated Devices", "hotlist", "scrlform", "rcz", "rc1", "rc2", "rc3", "cmdrc",
        "LabelStringForStatusOfModel", "LabelStringForAddtionalLoad", "Sep", "cmdrc", "Run", "Halt", "Close"};
    // The names stand in slot order and are indexed by slot below; a list shorter than SAT_WIDGETS
    // would be read past its end, so the sizes must agree first.
    ASSERT_EQ(names.size(), static_cast<std::size_t>(SAT_WIDGETS));
    for (int i = 0; i < SAT_WIDGETS; ++i) {
        ASSERT_NE(W(i), nullptr) << names[static_cast<std::size_t>(i)];
        EXPECT_EQ(XtName(W(i)), names[static_cast<std::size_t>(i)]);
    }
    EXPECT_EQ(mxtest::ShellTitle(W(SAT_DIALOG)), "Saturation Analysis");
    EXPECT_EQ(Text(SAT_STEP), "10");
    EXPECT_EQ(Text(SAT_MAX), "7");
    EXPECT_EQ(mxtest::LabelOf(W(SAT_STATUS)), "Model not run");
    EXPECT_TRUE(XmToggleButtonGetState(W(SAT_RETURN)));
    EXPECT_FALSE(XmToggleButtonGetState(W(SAT_KEEP)));
    EXPECT_FALSE(XtIsSensitive(W(SAT_HALT_BUTTON)));

    // A name of blanks alone counts as empty. The refusal comes before the base load is solved,
    // which is why MODEL_RUN_LOAD must be absent.
    Type(SAT_NAME, "   ");
    Press(SAT_RUN_BUTTON);
    EXPECT_TRUE(pltest::Reported("NAME_REQUIRED"));
    EXPECT_TRUE(XtIsSensitive(W(SAT_RUN_BUTTON)));
    EXPECT_TRUE(XtIsSensitive(W(SAT_CLOSE_BUTTON)));
    EXPECT_FALSE(XtIsSensitive(W(SAT_HALT_BUTTON)));
    EXPECT_EQ(mxtest::LabelOf(W(SAT_STATUS)), "Model not run");
    EXPECT_FALSE(pltest::Reported("MODEL_RUN_LOAD"));

    // Thresholds... opens the Parameters window on the saturation group;
    // Advanced... the user growth window (of the what-if windows).
    Press(SAT_THRESHOLDS);
    ASSERT_NE(ParamsWindow().dialog, nullptr);
    EXPECT_EQ(mxtest::ShellTitle(ParamsWindow().dialog), "Model Parameters");
    ParamsCloseCb(nullptr, nullptr, nullptr);
    Press(SAT_ADVANCED);
    EXPECT_FALSE(pltest::Reported("UNDEFINED", "createEugTable"));
    // The "*" finds the table at any depth below the dialog, so the same lookup can prove it
    // present here and gone after the cancel.
    Widget growth = XtNameToWidget(W(SAT_DIALOG), "*eugTable");
    ASSERT_NE(growth, nullptr);
    EXPECT_EQ(mxtest::ShellTitle(XrtGetShell(growth)), "User Growth Window");
    eugFileMenuCb(growth, reinterpret_cast<XtPointer>(TBL_CANCEL), nullptr);
    mxtest::PumpPending();
    EXPECT_EQ(XtNameToWidget(W(SAT_DIALOG), "*eugTable"), nullptr);
}

TEST_F(PlannerSaturation, ARunToSaturationReportsItsStepsAndReturnsOrKeepsTheLoad) {
    Open();
    const double base = Saturn()->cpu_util;
    Type(SAT_NAME, "growth");
    Type(SAT_STEP, "25");
    Type(SAT_MAX, "-5");   // refused: the setting's 100 steps are used
    Press(SAT_RUN_BUTTON);
    EXPECT_TRUE(pltest::Reported("UNDEFINED", "Invalid Maximum Steps"));
    EXPECT_TRUE(pltest::Reported("SATURATION_COMPLETE"));
    EXPECT_EQ(mxtest::LabelOf(W(SAT_STATUS)), "Completed");
    EXPECT_TRUE(XtIsSensitive(W(SAT_RUN_BUTTON)));
    EXPECT_FALSE(XtIsSensitive(W(SAT_HALT_BUTTON)));
    // The typed 25 is stored as the new setting, while the refused -5 leaves MaximumSteps at 100.
    EXPECT_EQ(Setting("StepSize"), 25);
    EXPECT_EQ(Setting("MaximumSteps"), 100);

    // The growth steps taken head the report's columns, the base first.
    int last = 0;
    // In "Running the model at 25 percent load growth" the number starts three characters after
    // the first "at ", and atoi stops at the blank behind it, giving 25. The maximum over all
    // steps is the growth of the last one.
    for (const auto &m : pltest::Messages())
        if (m.key == "RUN_ADD_LOAD") last = std::max(last, std::atoi(m.text.substr(m.text.find("at ") + 3).c_str()));
    ASSERT_GT(last, 0);
    // ASSERT_STREQ treats a null pointer as a mismatch, so an unset variable fails the test
    // instead of crashing it.
    ASSERT_STREQ(std::getenv("WQH_LAST_SATURATION_ANALYSIS"), "growth");
    const std::string report = vtest::ReadFile("growth");
    char heading[64];
    std::snprintf(heading, sizeof heading, "|NODE NAME      |   0.00%% |  25.00%% |");
    EXPECT_NE(report.find(heading), std::string::npos) << report;
    // Width 7 pads a last step of 75 to "  75.00% |"; the newline pins it to the end of the row,
    // so no further column may follow.
    std::snprintf(heading, sizeof heading, "%7.2f%% |\n", static_cast<double>(last));
    EXPECT_NE(report.find(heading), std::string::npos) << last << "\n" << report;
    EXPECT_NE(report.find("|saturn         |"), std::string::npos);
    EXPECT_NE(report.find("Saturation Analysis"), std::string::npos);
    EXPECT_NE(report.find("Disk Utilization (%)"), std::string::npos);

    // Every device listed is at or over its threshold.
    const auto names = Column(SAT_RC1), values = Column(SAT_RC2), types = Column(SAT_RC3);
    ASSERT_FALSE(names.empty());
    ASSERT_EQ(values.size(), names.size());
    ASSERT_EQ(types.size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i) EXPECT_GE(std::atof(values[i].c_str()), 80.0) << names[i];

    // Returned: saturn is as busy as at the base load.
    EXPECT_TRUE(pltest::Reported("RETURN_WORKLOAD"));
    EXPECT_NEAR(Saturn()->cpu_util, base, 1e-6);
    mxtest::Snap(W(SAT_DIALOG), "planner_saturation_window_after_run");

    // The report window shows the report under "Saturation".
    int action = MAIN_REPORT_WINDOW;
    MainActivateCb(pltest::MainWindow(), &action, nullptr);
    ASSERT_TRUE(mxtest::PumpUntil([] { return mxtest::IsShown(component[7].shell); }));
    EXPECT_TRUE(XtIsSensitive(rpt_buf_widgets[RPT_TYPE_SATURATION]));
    view_report = 1;
    int code = RPT_SATURATION;
    RptDisplayCb(rpt_win_widgets[0], &code, nullptr);
    char *shown = XmTextGetString(rpt_buf_widgets[0]);
    // The file's page break (a form feed before the first page) is no box in the window.
    ASSERT_EQ(report.rfind("\fSaturation Analysis", 0), 0u);
    EXPECT_EQ(std::string(shown ? shown : ""), report.substr(1));
    XtFree(shown);

    // Kept: the next run empties the list first and leaves the last step's load.
    pltest::Messages().clear();
    // The last True also runs the toggle's callbacks, as a user's click would.
    XmToggleButtonSetState(W(SAT_KEEP), True, True);
    Press(SAT_RUN_BUTTON);
    EXPECT_TRUE(pltest::Reported("RETAIN_WORKLOAD"));
    EXPECT_FALSE(pltest::Reported("RETURN_WORKLOAD"));
    EXPECT_GT(Saturn()->cpu_util, base + 10.0);
    // Equal to the first run's list, not that list twice over: the old rows were removed before
    // the new ones were added.
    EXPECT_EQ(Column(SAT_RC1), names);
    EXPECT_EQ(Setting("StepSize"), 25);
}

TEST_F(PlannerSaturation, HaltPressedWithThePointerStopsAfterTheStepInProgress) {
    OpenLongRun("halted");
    const double base = Saturn()->cpu_util;
    // While the 10 percent step solves, Halt and then Run are clicked; the
    // run takes them between steps.
    OnMessage() = [](const std::string &key, const std::string &text) {
        // Acts on one message only, so the clicks are made once, during the second growth step.
        if (key != "RUN_ADD_LOAD" || text.find(" 10 percent") == std::string::npos) return;
        mxtest::Click(W(SAT_HALT_BUTTON));
        mxtest::Click(W(SAT_RUN_BUTTON));
        // Both clicks wait in the queue (not dispatched here) before the
        // step solves, so the run meets them at its next dispatch.
        ASSERT_TRUE(QueuedReleases(2));
    };
    // The whole run, the hook's clicks included, takes place inside this call.
    Press(SAT_RUN_BUTTON);
    OnMessage() = nullptr;
    EXPECT_EQ(Count("RUN_ADD_LOAD", " 10 percent"), 1);
    EXPECT_EQ(Count("RUN_ADD_LOAD", " 15 percent"), 0);
    // The Run click queued behind Halt must not start a second analysis: one start and one
    // completion are said.
    EXPECT_EQ(Count("SATURATION_RUNNING"), 1);
    EXPECT_EQ(Count("SATURATION_COMPLETE"), 1);
    EXPECT_EQ(mxtest::LabelOf(W(SAT_STATUS)), "Completed");
    const std::string report = vtest::ReadFile("halted");
    EXPECT_NE(report.find("|   0.00% |   5.00% |  10.00% |\n"), std::string::npos) << report;
    EXPECT_NEAR(Saturn()->cpu_util, base, 1e-6);
    EXPECT_FALSE(XtIsSensitive(W(SAT_HALT_BUTTON)));
    EXPECT_TRUE(XtIsSensitive(W(SAT_RUN_BUTTON)));
}

// With the planner's own message output, as a user runs it: Run pressed
// with the pointer, the steps said in the session console (no box waits
// for OK), Halt pressed during the second step ends the run after it, and
// the steps taken stay in the report.
TEST_F(PlannerSaturation, StepsAreSaidInTheConsoleAndHaltAtTheSecondStepIsTaken) {
    OpenLongRun("console");
    const double base = Saturn()->cpu_util;
    // Taken beforehand so that the text already in the console can be cut off, leaving only what
    // this run said.
    const std::string console_before = pltest::ConsoleText();

    pltest::BoxesAnswered boxes;
    static int steps = 0;
    // Static, because the router is a plain function pointer and its lambda can capture nothing.
    // The initializer runs once per process, so a repeated test needs this explicit reset.
    steps = 0;
    LibSetMessageRouter([](void *parent, char *text, const char *key, LibMessageSeverity severity) {
        vtest::Capture(parent, text, key, severity);
        // The && order lets only growth messages raise the counter: 5 percent makes it 1, 10
        // percent makes it 2, and Halt is clicked then.
        if (key && std::string(key) == "RUN_ADD_LOAD" && ++steps == 2) {
            mxtest::Click(W(SAT_HALT_BUTTON));
            EXPECT_TRUE(QueuedReleases(1));
        }
        // Hands the message on to the planner's own router and returns its answer, where
        // CaptureAndAct ends with a fixed 1.
        return CpMessageRouter(parent, text, key, severity);
    });
    // The click is only queued here; PumpUntil dispatches it, so the run happens inside the wait,
    // which ends when the label reads "Completed".
    mxtest::Click(W(SAT_RUN_BUTTON));
    EXPECT_TRUE(mxtest::PumpUntil([] { return mxtest::LabelOf(W(SAT_STATUS)) == "Completed"; }, 120000));
    LibSetMessageRouter(CaptureAndAct);

    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(steps, 2);
    EXPECT_EQ(Count("RUN_ADD_LOAD", " 15 percent"), 0);
    const std::string console = pltest::ConsoleText().substr(console_before.size());
    for (const char *said : {"Running the model at the current load", "Running the model at 5 percent load growth",
                             "Running the model at 10 percent load growth", "The model is returned to its base load",
                             "The saturation analysis is complete"})
        EXPECT_NE(console.find(said), std::string::npos) << said << "\n" << console;
    const std::string report = vtest::ReadFile("console");
    EXPECT_NE(report.find("|   0.00% |   5.00% |  10.00% |\n"), std::string::npos) << report;
    EXPECT_NEAR(Saturn()->cpu_util, base, 1e-6);
    EXPECT_TRUE(XtIsSensitive(W(SAT_RUN_BUTTON)));
    EXPECT_FALSE(XtIsSensitive(W(SAT_HALT_BUTTON)));
}

TEST_F(PlannerSaturation, HaltDuringTheBaseStepTakesNoGrowthStep) {
    LibPutResource("Model", "CompoundGrowth", 1);
    Open();
    const double base = Saturn()->cpu_util;
    Type(SAT_NAME, "early");
    OnMessage() = [](const std::string &key, const std::string &) {
        // Press, not Click: the halt callback runs at once, nested in the run's own message call,
        // so the request stands before the first growth step is considered.
        if (key == "MODEL_RUN_LOAD") Press(SAT_HALT_BUTTON);
    };
    Press(SAT_RUN_BUTTON);
    OnMessage() = nullptr;
    EXPECT_EQ(Count("RUN_ADD_LOAD"), 0);
    EXPECT_EQ(Count("SATURATION_COMPLETE"), 1);
    EXPECT_NEAR(Saturn()->cpu_util, base, 1e-6);
    // The newline right after the 0.00% column shows that the report holds the base step alone.
    EXPECT_NE(vtest::ReadFile("early").find("|NODE NAME      |   0.00% |\n"), std::string::npos);
}

TEST_F(PlannerSaturation, DevicesOfUnknownTypesAreListedAsUnknown) {
    // Besides the ten named types the table tries 5, a gap within the range, and 0, -3 and 12,
    // which lie outside 1 to 11.
    const struct {
        int type;
        const char *name;
    } nets[] = {{4, "ETHERNET"}, {3, "FDDI"},  {7, "TOKENRING"}, {1, "CI"},     {2, "DSSI"},    {8, "POINT"},
                {6, "SCSI"},     {9, "MC"},    {11, "FC"},       {10, "GSMI"},  {5, "UNKNOWN"}, {0, "UNKNOWN"},
                {-3, "UNKNOWN"}, {12, "UNKNOWN"}};
    for (const auto &n : nets) EXPECT_STREQ(SaturationNetTypeName(n.type), n.name) << n.type;

    Open();
    CsDeviceRecord *disk = cur_list->disks;
    ASSERT_NE(disk, nullptr);
    disk->Disk()->disk_type = 1 << 20;   // beyond the disk database
    // 99 percent puts the disk over its threshold, so it is listed without a run.
    disk->stats[0] = 99.0;
    // Low enough for saturn to be listed at its base load. It takes effect although the window is
    // already open, since the thresholds are read when the list is loaded.
    LibPutResource("Model", "CpuThreshold", 10);
    CsDeviceRecord *net = cur_list->nets;
    if (net) {
        net->Net()->net_type = 77;
        net->stats[0] = 99.0;
    }
    loadHotDeviceWindow();
    const auto names = Column(SAT_RC1), types = Column(SAT_RC3);
    ASSERT_EQ(types.size(), names.size());
    // Finds a device's row in the name column and returns the same row's type. The separate "(not
    // listed)" keeps an absent device from being mistaken for one listed as UNKNOWN.
    auto type_of = [&](const char *name) {
        for (std::size_t i = 0; i < names.size(); ++i)
            if (names[i] == name) return types[i];
        return std::string("(not listed)");
    };
    EXPECT_EQ(type_of(disk->name), "UNKNOWN");
    if (net) {
        EXPECT_EQ(type_of(net->name), "UNKNOWN");
    }
    EXPECT_NE(type_of("saturn"), "(not listed)");
    clearHotDeviceWindow();
    EXPECT_TRUE(Column(SAT_RC1).empty());
}

}  // namespace
