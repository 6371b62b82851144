// The window manager's close of a window other than the main one closes
// that window only: the session console, the help window and a window of
// its own shell (the report chooser) go away and come back when asked for,
// and the program goes on.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "mx_lib.h"
#include "planner_fixture.h"
#include "pl_reports.h"

namespace {

// A program that ends while this is set ends with status 3 and says so: a
// close that ends the planner fails the test instead of passing silently.
bool close_guard_armed = false;
void close_guard_at_exit() {
    if (!close_guard_armed) return;
    std::fprintf(stderr, "the program ended on a window's close\n");
    std::fflush(stderr);
    ::_exit(3);
}

class WindowClose : public pltest::PlannerWindowTest {
  protected:
    void SetUp() override {
        PlannerWindowTest::SetUp();
        static const bool registered = std::atexit(close_guard_at_exit) == 0;
        ASSERT_TRUE(registered);
        close_guard_armed = true;
    }
    void TearDown() override {
        close_guard_armed = false;
        PlannerWindowTest::TearDown();
    }
    static Widget ShellOf(Widget w) {
        while (w && !XtIsShell(w)) w = XtParent(w);
        return w;
    }
    // Closes the shell as a window manager does; true when it is hidden
    // afterwards and the main window still shows.
    static bool ClosedByTheWindowManager(Widget shell) {
        if (!mxtest::PumpUntil([shell] { return mxtest::IsShown(shell); })) return false;
        mxtest::SendWmDelete(XtDisplay(shell), XtWindow(shell));
        return mxtest::PumpUntil([shell] { return !mxtest::IsShown(shell); }) &&
               mxtest::IsShown(component[0].shell);
    }
};

TEST_F(WindowClose, OtherWindowsCloseAloneAndOpenAgain) {
    struct Case {
        const char *what;
        std::function<Widget()> open;
    };
    const Case cases[] = {
        {"Session Messages",
         [] {
             MxActivateConsole(component[0].widget);
             return GetSessionShellWidget();
         }},
        {"Help Widget",
         [] {
             Widget glossary = pltest::Find("main_help_glossary");
             if (glossary) XtCallCallbacks(glossary, XmNactivateCallback, nullptr);
             return ShellOf(MxCreateHelpWindow(nullptr));
         }},
        {"ReportSpecifications",
         [] {
             static int chooser_tag = 2;   // as the UID file binds it
             RptCustomizeCb(component[0].widget, &chooser_tag, nullptr);
             Widget chooser = rpt_win_widgets ? rpt_win_widgets[RPT_WIN_CHOOSER] : nullptr;
             return ShellOf(chooser);
         }},
    };
    for (const Case &c : cases) {
        Widget shell = c.open();
        ASSERT_NE(shell, nullptr) << c.what;
        EXPECT_TRUE(ClosedByTheWindowManager(shell)) << c.what;
        // Asked for again, it shows again, and closes again.
        EXPECT_EQ(c.open(), shell) << c.what;
        EXPECT_TRUE(ClosedByTheWindowManager(shell)) << c.what;
    }
}

}  // namespace
