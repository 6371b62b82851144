// Context help and message help: the user points at a part of a window.
// The pointer is moved and clicked through the XTest extension.
#include <gtest/gtest.h>

#include <X11/extensions/XTest.h>
#include <Xm/Form.h>
#include <Xm/PushB.h>
#include <Xm/Text.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "lib_message.h"
#include "lib_root.h"
#include "mx_fixture.h"
#include "test_support.h"

namespace {

using mxtest::IsShown;
using mxtest::PumpUntil;

// Clicks the middle of the widget once the pick has grabbed the pointer.
// The pick waits in a loop of its own, so the click comes from a child
// process with a connection of its own. Reap it with `finish_click`.
pid_t click_when_grabbed(Widget target) {
    Position x = 0, y = 0;
    Dimension w = 0, h = 0;
    XtVaGetValues(target, XmNwidth, &w, XmNheight, &h, nullptr);
    XtTranslateCoords(target, static_cast<Position>(w / 2), static_cast<Position>(h / 2), &x, &y);
    XFlush(display);
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    Display *other = XOpenDisplay(nullptr);
    if (!other) ::_exit(2);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        const int result = XGrabPointer(other, DefaultRootWindow(other), False, ButtonPressMask, GrabModeAsync,
                                        GrabModeAsync, None, None, CurrentTime);
        if (result == GrabSuccess) XUngrabPointer(other, CurrentTime);
        XSync(other, False);
        if (result == AlreadyGrabbed) {
            XTestFakeMotionEvent(other, -1, x, y, CurrentTime);
            XTestFakeButtonEvent(other, 1, True, CurrentTime);
            XTestFakeButtonEvent(other, 1, False, CurrentTime);
            XSync(other, False);
            ::_exit(0);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ::_exit(3);
}

int finish_click(pid_t pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string help_text() {
    Widget help = MxCreateHelpWindow(nullptr);
    char *all = MxTextGetString(help);
    std::string out = all ? all : "";
    XtFree(all);
    return out;
}

class HelpPick : public mxtest::MotifTest {
  protected:
    Widget NewWindow(const char *title) {
        Widget shell = XtVaAppCreateShell("pick", nullptr, applicationShellWidgetClass, display, XmNwidth, 300,
                                          XmNheight, 200, XmNx, 0, XmNy, 0, XmNtitle, title, nullptr);
        Widget form = XtVaCreateManagedWidget("form", xmFormWidgetClass, shell, XmNwidth, 300, XmNheight, 200,
                                              nullptr);
        XtRealizeWidget(shell);
        PumpUntil([&] { return IsShown(shell); });
        return form;
    }
};

TEST_F(HelpPick, ContextHelpShowsTheTopicOfThePickedLabel) {
    Widget form = NewWindow("Session Messages");
    Widget save = XtVaCreateManagedWidget("Save", xmPushButtonWidgetClass, form, XmNx, 20, XmNy, 20, XmNwidth, 120,
                                          XmNheight, 40, nullptr);
    PumpUntil([&] { return IsShown(save); });
    const pid_t clicker = click_when_grabbed(save);
    MxHelpContextCb(save, nullptr, nullptr);
    EXPECT_EQ(finish_click(clicker), 0);
    EXPECT_EQ(help_text().rfind(" Save\nWrites the session messages", 0), 0u) << help_text();
}

TEST_F(HelpPick, MessageHelpNeedsALabelledPick) {
    Widget form = NewWindow("Message host");
    Widget ok = XtVaCreateManagedWidget("OK", xmPushButtonWidgetClass, form, XmNx, 20, XmNy, 20, XmNwidth, 120,
                                        XmNheight, 40, nullptr);
    PumpUntil([&] { return IsShown(ok); });
    const pid_t clicker = click_when_grabbed(ok);
    MxHelpOnMessageCb(ok, const_cast<char *>("NOWRITE"), nullptr);
    EXPECT_EQ(finish_click(clicker), 0);
    EXPECT_EQ(help_text().rfind(" Cannot write file\n", 0), 0u) << help_text();

    // A click on the bare form finds no label.
    Widget blank = XtVaCreateManagedWidget("blank", xmFormWidgetClass, form, XmNx, 150, XmNy, 100, XmNwidth, 100,
                                           XmNheight, 80, nullptr);
    PumpUntil([&] { return IsShown(blank); });
    const pid_t blank_clicker = click_when_grabbed(blank);
    LibSetUI(LIB_UI_TERMINAL);
    testing::internal::CaptureStderr();
    MxHelpOnMessageCb(ok, const_cast<char *>("NOREAD"), nullptr);
    EXPECT_EQ(finish_click(blank_clicker), 0);
    const std::string err = testing::internal::GetCapturedStderr();
    LibSetUI(LIB_UI_MOTIF);
    EXPECT_NE(err.find("No help is available"), std::string::npos) << err;
    EXPECT_EQ(help_text().find("Cannot read file"), std::string::npos);
}

}  // namespace
