// The planner's main window: its three panes switched with the pointer, the
// actions that need data or are unknown, the console, the analyzer started
// beside the planner and reaped, and the flow diagram drawn by tag.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xutil.h>
#include <Xm/Form.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "cs_model.h"
#include "cs_model_counts.h"
#include "cs_session.h"
#include "lib_root.h"
#include "model_builders.h"
#include "planner_fixture.h"
#include "test_support.h"

namespace {

using pltest::Find;
using pltest::Messages;
using pltest::Reported;

// Press goes the way of a user, through the X server and the button's own callback; Act calls the
// main callback directly and so also reaches numbers that no button has.
class MainWindowTest : public pltest::PlannerWindowTest {
  protected:
    // Presses the main window's button with the pointer and waits until
    // the condition holds.
    bool Press(const char *name, const std::function<bool()> &done) {
        Widget button = Find(name);
        EXPECT_NE(button, nullptr) << name;
        // Leaves before the widget is used; the caller's ASSERT_TRUE then ends the test.
        if (!button) return false;
        // A click made with XTest goes to whatever window is on top at that point, and another
        // shell may lie over the main window.
        XRaiseWindow(display, XtWindow(component[0].shell));
        mxtest::Click(button);
        return mxtest::PumpUntil(done);
    }
    static void Act(int action, Widget w = nullptr) {
        // The action's number is passed by address, as a widget's client data would be. The
        // parameter lives until the callback returns. Pending events are handled before the caller
        // looks at the result.
        MainActivateCb(w ? w : pltest::MainWindow(), &action, nullptr);
        mxtest::PumpPending();
    }
};

TEST_F(MainWindowTest, ThePanesFollowTheirButtons) {
    mxtest::Snap(pltest::MainWindow(), "planner_main_pane");
    ASSERT_TRUE(Press("workload_button", [] { return pltest::ShownPane() == MAIN_PANE_WORKLOAD; }));
    // Exactly one pane may be managed at a time, so each switch is checked for the pane that came
    // and for those that had to go.
    EXPECT_FALSE(XtIsManaged(component[MAIN_PANE_MAIN].widget));
    EXPECT_FALSE(XtIsManaged(component[MAIN_PANE_MODEL].widget));
    EXPECT_TRUE(mxtest::IsShown(Find("workload_read_button")));
    mxtest::Snap(pltest::MainWindow(), "planner_workload_pane");

    ASSERT_TRUE(Press("workload_model_button", [] { return pltest::ShownPane() == MAIN_PANE_MODEL; }));
    EXPECT_FALSE(XtIsManaged(component[MAIN_PANE_WORKLOAD].widget));
    EXPECT_TRUE(mxtest::IsShown(Find("model_run_button")));
    mxtest::Snap(pltest::MainWindow(), "planner_model_pane");

    // Main Menu (100) hides the pane that holds it and shows the main one.
    ASSERT_TRUE(Press("model_main_button", [] { return pltest::ShownPane() == MAIN_PANE_MAIN; }));
    EXPECT_FALSE(XtIsManaged(component[MAIN_PANE_MODEL].widget));
    EXPECT_TRUE(mxtest::IsShown(Find("analyze_button")));
    ASSERT_TRUE(Press("model_button", [] { return pltest::ShownPane() == MAIN_PANE_MODEL; }));
    EXPECT_FALSE(XtIsManaged(component[MAIN_PANE_MAIN].widget));
    EXPECT_TRUE(Messages().empty());
}

TEST_F(MainWindowTest, ActionsNeedingDataSayWhatIsMissing) {
    // An empty session: no nodes.
    for (int action : {MAIN_REPORT_WINDOW, MAIN_GRAPH_WINDOW}) {
        Messages().clear();
        Act(action);
        // One message, not several: the action stops at the first thing it finds missing.
        ASSERT_EQ(Messages().size(), 1u) << action;
        EXPECT_EQ(Messages()[0].key, "NO_DATA") << action;
    }
    // A node without class definitions.
    vtest::AddNode("venus", 11);
    Messages().clear();
    // With a node present the check for data passes, and the missing class definitions are
    // reported instead.
    Act(MAIN_GRAPH_WINDOW);
    EXPECT_TRUE(Reported("NO_CLASSES"));
    EXPECT_EQ(Messages().size(), 1u);
}

TEST_F(MainWindowTest, TheGraphWindowWaitsForTheModelRun) {
    ASSERT_TRUE(pltest::LoadSample(true));
    ASSERT_STREQ(cur_list->name, "MODELED");
    // Static because the hook is a plain function pointer: a lambda that captures locals could not
    // be turned into one.
    static std::vector<Widget> opened;
    const MainGraphWindowCall old = MainSetGraphWindowCall([](Widget w, int flag) {
        EXPECT_EQ(flag, 0);
        opened.push_back(w);
        return 1;
    });
    // Modelled data may be graphed only after a model run, and this flag says whether there was
    // one. While it is 0 the hook must not be reached.
    report_model_ok = 0;
    Messages().clear();
    Act(MAIN_GRAPH_WINDOW);
    EXPECT_TRUE(Reported("RUN_MODEL"));
    EXPECT_TRUE(opened.empty());

    report_model_ok = 1;
    Widget button = Find("graphs_button");
    Messages().clear();
    Act(MAIN_GRAPH_WINDOW, button);
    EXPECT_TRUE(Messages().empty());
    // The pressed widget itself is handed to the hook, and the hook was called once.
    EXPECT_EQ(opened, std::vector<Widget>{button});

    // Until the graph window's part is there, it says so.
    MainSetGraphWindowCall(nullptr);
    Act(MAIN_GRAPH_WINDOW, button);
    EXPECT_TRUE(Reported("UNDEFINED", "CreateGraphWindow"));
    // The hook is global, so the former one goes back for the tests that follow.
    MainSetGraphWindowCall(old);
}

TEST_F(MainWindowTest, MeasuredDataOpensTheGraphWindowWithoutAModelRun) {
    ASSERT_TRUE(pltest::LoadSample());
    ASSERT_STREQ(cur_list->name, "MEASURED");
    ASSERT_GT(nhosts, 0);
    static int calls = 0;
    // Counts its calls in a static for the same reason as above: no captures in a function
    // pointer.
    const MainGraphWindowCall old = MainSetGraphWindowCall([](Widget, int) { return ++calls; });
    Act(MAIN_GRAPH_WINDOW);
    // Nothing here sets report_model_ok; measured data does not depend on a model run.
    EXPECT_EQ(calls, 1);
    MainSetGraphWindowCall(old);
    // The report window opens on the measured data too, and a second press
    // raises the same window.
    Messages().clear();
    Act(MAIN_REPORT_WINDOW);
    EXPECT_FALSE(Reported("UNDEFINED", "ReportWindow"));
    ASSERT_NE(component[7].shell, nullptr);
    ASSERT_TRUE(mxtest::PumpUntil([] { return mxtest::IsShown(component[7].shell); }));
    EXPECT_EQ(mxtest::ShellTitle(component[7].shell), "Tezo Capacity Planner - Tabular Report");
    // Kept to compare with the shell after the second press: an equal pointer means the window was
    // used again and not created anew.
    const Widget shell = component[7].shell;
    Act(MAIN_REPORT_WINDOW);
    EXPECT_EQ(component[7].shell, shell);
}

TEST_F(MainWindowTest, UnknownActionsAreRefusedAndTheQuietOnesDoNothing) {
    // 99 and 101 stand on either side of Main Menu's 100, so the test also shows that a
    // neighbouring number is not taken for it.
    for (int action : {0, 8, 9, 11, 12, 14, 99, 101, -1}) {
        Messages().clear();
        Act(action);
        ASSERT_EQ(Messages().size(), 1u) << action;
        EXPECT_EQ(Messages()[0].key, "INVALID_OPTION") << action;
    }
    Messages().clear();
    // 1 and 2 are accepted without a message, and the pane stays as it was.
    Act(1);
    Act(2);
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(pltest::ShownPane(), MAIN_PANE_MAIN);
}

TEST_F(MainWindowTest, SessionMessagesComesBack) {
    Widget console = GetSessionShellWidget();
    ASSERT_NE(console, nullptr);
    // Closing hides the shell and does not destroy it, so the button can bring the same widget
    // back.
    MxCloseShell(nullptr, console, nullptr);
    ASSERT_TRUE(mxtest::PumpUntil([console] { return !mxtest::IsShown(console); }));
    ASSERT_TRUE(Press("console_button", [console] { return mxtest::IsShown(console); }));
}

// The install root of the analyzer: a copy of the message catalogue and,
// when asked, a stand-in bin/tezo_rivovav that notes its arguments.
class AnalyzerRoot {
  public:
    // Members are made in the order of their declaration, so root_ already has its directory when
    // env_ points the variable at it. Swapping the two declarations would break this.
    explicit AnalyzerRoot(bool with_program) : env_("VANTREL_LIBRARY", root_.path().c_str()) {
        std::filesystem::create_directories(root_.file("db"));
        // Messages are looked up under the install root too, and without the catalogue the text
        // checked for NO_DI_UI would not be found.
        std::filesystem::copy_file(vtest::StageRoot() + "/db/vantrel_messages.msg", root_.file("db/vantrel_messages.msg"));
        if (with_program) {
            std::filesystem::create_directories(root_.file("bin"));
            // The script writes its path and arguments to started.tmp and then renames it, so
            // "started" appears with its whole content and a waiting test cannot read half a line.
            vtest::WriteFile(root_.file("bin/tezo_rivovav"),
                             "#!/bin/sh\necho \"$0 $*\" > \"$(dirname \"$0\")/started.tmp\"\n"
                             "mv \"$(dirname \"$0\")/started.tmp\" \"$(dirname \"$0\")/started\"\n");
            std::filesystem::permissions(root_.file("bin/tezo_rivovav"), std::filesystem::perms::owner_all);
        }
        // The root is remembered after the first lookup, so it has to be forgotten once the
        // variable has changed.
        LibResetRootCache();
    }
    // This runs before the members go, env_ first and then root_, so the next lookup starts afresh
    // and does not find the removed directory.
    ~AnalyzerRoot() { LibResetRootCache(); }
    std::string File(const std::string &name) const { return root_.file(name); }

  private:
    vtest::TempDir root_;
    vtest::ScopedEnv env_;
};

TEST_F(MainWindowTest, TheAnalyzerStartsBesideThePlannerAndIsReaped) {
    AnalyzerRoot root(true);
    ASSERT_TRUE(Press("analyze_button", [] { return !MainAnalyzerChildren().empty(); }));
    // A copy, because the planner's own list is emptied when the child is reaped and the process
    // number is still needed below.
    const std::vector<pid_t> children = MainAnalyzerChildren();
    ASSERT_EQ(children.size(), 1u);
    // Reaped from the event loop once it has ended: no zombie is left.
    ASSERT_TRUE(mxtest::PumpUntil([] { return MainAnalyzerChildren().empty(); }));
    errno = 0;
    // For a child already reaped waitpid gives -1 with ECHILD. A zombie would give its process
    // number and a running child 0.
    EXPECT_EQ(waitpid(children[0], nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
    // "$0 $*" is the full path and the arguments, and echo adds the newline.
    EXPECT_EQ(vtest::ReadFile(root.File("bin/started")), root.File("bin/tezo_rivovav") + " -motif\n");
    EXPECT_TRUE(Messages().empty());

    // Action 4 (the View menu's Analyzer) starts it too.
    std::filesystem::remove(root.File("bin/started"));
    Act(4);
    // The old note was removed, so the file can only come from a new start. Both conditions are
    // awaited, so that no child is left when the root is deleted.
    ASSERT_TRUE(mxtest::PumpUntil([&] { return MainAnalyzerChildren().empty() && vtest::FileExists(root.File("bin/started")); }));
}

TEST_F(MainWindowTest, WithoutTheAnalyzerUnderTheRootNothingStarts) {
    AnalyzerRoot root(false);
    Act(3);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0].key, "NO_DI_UI");
    // The message must name the path that was tried, which also shows that the new root was in
    // use.
    EXPECT_NE(Messages()[0].text.find(root.File("bin/tezo_rivovav")), std::string::npos) << Messages()[0].text;
    EXPECT_TRUE(MainAnalyzerChildren().empty());
}

TEST_F(MainWindowTest, TheFlowDiagramIsDrawnByTag) {
    // The table, as the areas ask for it.
    const MainFlowDrawing merge = MainFlowOf(12);
    // The fourth line ends at x = 65 and the arrowhead takes over from there; its tip is looked
    // for at x = 68 in the picture below.
    ASSERT_EQ(merge.lines.size(), 4u);
    EXPECT_EQ(merge.lines[3].x1, 35);
    EXPECT_EQ(merge.lines[3].y1, 90);
    EXPECT_EQ(merge.lines[3].x2, 65);
    ASSERT_EQ(merge.arrows.size(), 1u);
    EXPECT_EQ(merge.arrows[0].kind, 3);
    EXPECT_EQ(MainFlowOf(0).lines.size(), MainFlowOf(9).lines.size());
    EXPECT_TRUE(MainFlowOf(16).circle);
    // Tags without a drawing give empty lists and no error: 5 lies among the used ones, 17 just
    // after the last one checked, -2 and 100 well outside.
    for (int tag : {5, 17, -2, 100}) {
        EXPECT_TRUE(MainFlowOf(tag).lines.empty()) << tag;
        EXPECT_TRUE(MainFlowOf(tag).arrows.empty()) << tag;
    }
    const auto up = MainArrowPoints(2, 60, 5);
    // The points are reckoned from the position given, (60, 5): the first at 60 - 3 = 57 and 5 + 5
    // = 10, the second at height 5 - 5 = 0.
    EXPECT_EQ(up[0].x, 57);
    EXPECT_EQ(up[0].y, 10);
    EXPECT_EQ(up[1].y, 0);
    const auto left = MainArrowPoints(4, 10, 27);
    // Kind 4 points the other way along x: from 10, the second point is at 10 - 5 = 5 and the
    // fourth at 10 + 4 = 14.
    EXPECT_EQ(left[1].x, 5);
    EXPECT_EQ(left[3].x, 14);

    // What the merge area (tag 12) of the main pane shows.
    Widget area = Find("main_flow_12");
    ASSERT_NE(area, nullptr);
    ASSERT_TRUE(mxtest::PumpUntil([area] { return mxtest::IsShown(area); }));
    XClearArea(display, XtWindow(area), 0, 0, 0, 0, True);   // an expose
    // Waits until the server has dealt with the clearing. False keeps the queued events, so the
    // expose is still there for PumpPending, which does the drawing.
    XSync(display, False);
    mxtest::PumpPending();
    // XGetImage fails on a window that is not viewable, hence the wait above. 70 by 160 covers the
    // sampled points, the furthest being x = 68 and y = 155.
    XImage *image = XGetImage(display, XtWindow(area), 0, 0, 70, 160, AllPlanes, ZPixmap);
    ASSERT_NE(image, nullptr);
    Pixel background = 0;
    XtVaGetValues(area, XmNbackground, &background, nullptr);
    EXPECT_EQ(XGetPixel(image, 35, 100), blackpixel);    // the joining line
    EXPECT_EQ(XGetPixel(image, 20, 45), blackpixel);     // from the upper button
    EXPECT_EQ(XGetPixel(image, 20, 155), blackpixel);    // from the lower one
    EXPECT_EQ(XGetPixel(image, 68, 90), blackpixel);     // the arrowhead's tip
    // Two points between the lines must have kept the background, or an area filled with black
    // would pass as well.
    EXPECT_EQ(XGetPixel(image, 20, 100), background);
    EXPECT_EQ(XGetPixel(image, 50, 60), background);
    XDestroyImage(image);
}

TEST_F(MainWindowTest, ClosingCallbacksActOnTheirAncestors) {
    // A shell of its own, so that closing parts of it leaves the main window alone.
    Widget shell = XtVaAppCreateShell("closing_test", nullptr, applicationShellWidgetClass, display, XmNwidth, 200,
                                      XmNheight, 100, nullptr);
    Widget chain[5];
    Widget parent = shell;
    for (int i = 0; i < 5; ++i) {
        // Each form is the child of the one before: level0 is the outermost and level4 the
        // innermost.
        chain[i] = XtVaCreateManagedWidget(("level" + std::to_string(i)).c_str(), xmFormWidgetClass, parent, nullptr);
        parent = chain[i];
    }
    XtRealizeWidget(shell);
    ASSERT_TRUE(mxtest::PumpUntil([&] { return mxtest::IsShown(chain[4]); }));
    // UnmanageCb: the fourth ancestor of the pressed widget.
    UnmanageCb(chain[4], nullptr, nullptr);
    // Four steps up from chain[4] lead over 3, 2 and 1 to chain[0]. chain[1] is still managed
    // although it can no longer be seen, which shows that just the one widget was taken away.
    EXPECT_FALSE(XtIsManaged(chain[0]));
    EXPECT_TRUE(XtIsManaged(chain[1]));
    // Managed again so that the next check starts with the whole chain on the screen.
    XtManageChild(chain[0]);
    // CloseOneUpCb: the window of the widget's parent.
    CloseOneUpCb(chain[4], nullptr, nullptr);
    ASSERT_TRUE(mxtest::PumpUntil([&] { return !mxtest::IsShown(chain[3]); }));
    // Only the parent's window went; the form above it must still be shown.
    EXPECT_TRUE(mxtest::IsShown(chain[2]));
    UnmanageCb(shell, nullptr, nullptr);   // fewer than four ancestors: nothing
    XtDestroyWidget(shell);
}

}  // namespace
