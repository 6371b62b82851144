// Context help and message help: the user points at a part of a window,
// picked by the test or with the pointer through the XTest extension.
#include <gtest/gtest.h>

#include <X11/extensions/XTest.h>
#include <Xm/Form.h>
#include <Xm/PushB.h>
#include <Xm/Text.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <functional>
#include <string>
#include <thread>

#include <poll.h>
#include <unistd.h>

#include "lib_message.h"
#include "lib_root.h"
#include "mx_fixture.h"
#include "test_support.h"

namespace {

using mxtest::IsShown;
using mxtest::PumpUntil;

// The widget the user will point at next.
Widget next_pick = nullptr;
Widget picked_window = nullptr;

Widget test_picker(Widget window) {
    picked_window = window;
    return next_pick;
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
    void SetUp() override {
        mxtest::MotifTest::SetUp();
        old_ = MxSetHelpPicker(test_picker);
    }
    void TearDown() override { MxSetHelpPicker(old_); }
    MxHelpPicker old_ = nullptr;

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
    next_pick = save;
    MxHelpContextCb(save, nullptr, nullptr);
    EXPECT_EQ(picked_window, XtParent(form));
    EXPECT_EQ(help_text().rfind(" Save\nWrites the session messages", 0), 0u) << help_text();
}

TEST_F(HelpPick, MessageHelpNeedsALabelledPick) {
    Widget form = NewWindow("Message host");
    Widget ok = XtVaCreateManagedWidget("OK", xmPushButtonWidgetClass, form, XmNx, 20, XmNy, 20, XmNwidth, 120,
                                        XmNheight, 40, nullptr);
    next_pick = ok;
    MxHelpOnMessageCb(ok, const_cast<char *>("NOWRITE"), nullptr);
    EXPECT_EQ(help_text().rfind(" Cannot write file\n", 0), 0u) << help_text();

    // A click on the bare form finds no label.
    Widget blank = XtVaCreateManagedWidget("blank", xmFormWidgetClass, form, XmNx, 150, XmNy, 100, XmNwidth, 100,
                                           XmNheight, 80, nullptr);
    next_pick = blank;
    LibSetUI(LIB_UI_TERMINAL);
    testing::internal::CaptureStderr();
    MxHelpOnMessageCb(ok, const_cast<char *>("NOREAD"), nullptr);
    const std::string err = testing::internal::GetCapturedStderr();
    LibSetUI(LIB_UI_MOTIF);
    EXPECT_NE(err.find("No help is available"), std::string::npos) << err;
    EXPECT_EQ(help_text().find("Cannot read file"), std::string::npos);
}

// The user's pick with the real pointer. The question-arrow pick grabs the
// pointer and reads events in a loop of its own, so the clicks come from a
// thread with a display connection of its own. The pointer rests on the
// target before the pick starts; the thread watches the target for the
// crossing event that the grab causes and only then clicks (a click before
// the grab would make the grab fail for its time), again every half second
// until the pick has ended. Every wait is bounded; should the pick never
// end, the alarm ends the test program instead of leaving it waiting.
void pointer_pick_timed_out(int) {
    static const char text[] = "the pointer pick did not end\n";
    [[maybe_unused]] const auto n = ::write(2, text, sizeof text - 1);
    ::_exit(1);
}

// Waits up to `ms` for the connection's next event.
bool pointer_wait_event(Display *dpy, XEvent *event, int ms) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        if (XPending(dpy)) {
            XNextEvent(dpy, event);
            return true;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0) return false;
        pollfd p{ConnectionNumber(dpy), POLLIN, 0};
        ::poll(&p, 1, static_cast<int>(left < 20 ? left : 20));
    }
}

// Runs the help callback while the pointer clicks the target; answers the
// number of clicks it took.
int pick_with_pointer(Widget target, const std::function<void()> &help) {
    Dimension width = 0, height = 0;
    XtVaGetValues(target, XmNwidth, &width, XmNheight, &height, nullptr);
    Position x = 0, y = 0;
    XtTranslateCoords(target, static_cast<Position>(width / 2), static_cast<Position>(height / 2), &x, &y);
    XRaiseWindow(display, XtWindow(MxFindTopLevelWidgetorForm(target)));
    XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
    XSync(display, False);
    mxtest::PumpPending();

    std::atomic<bool> watching{false};
    std::atomic<bool> done{false};
    std::atomic<int> clicks{0};
    const std::string name = DisplayString(display);
    const Window target_window = XtWindow(target);
    std::thread clicker([&] {
        Display *own = XOpenDisplay(name.c_str());
        if (!own) {
            watching = true;
            return;
        }
        XSelectInput(own, target_window, LeaveWindowMask);
        XSync(own, False);
        watching = true;
        // The grab takes the pointer out of the target: a Leave of grab mode.
        bool grabbed = false;
        const auto wait_end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done && !grabbed && std::chrono::steady_clock::now() < wait_end) {
            XEvent event;
            if (pointer_wait_event(own, &event, 100))
                grabbed = event.type == LeaveNotify && event.xcrossing.mode == NotifyGrab;
        }
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done && std::chrono::steady_clock::now() < give_up) {
            XTestFakeMotionEvent(own, -1, x, y, CurrentTime);
            XTestFakeButtonEvent(own, 1, True, CurrentTime);
            XTestFakeButtonEvent(own, 1, False, CurrentTime);
            XSync(own, False);
            ++clicks;
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
        }
        XCloseDisplay(own);
    });
    const auto ready_end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!watching && std::chrono::steady_clock::now() < ready_end)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    auto old = std::signal(SIGALRM, pointer_pick_timed_out);
    ::alarm(60);
    help();
    ::alarm(0);
    std::signal(SIGALRM, old);
    done = true;
    clicker.join();
    // Clicks that came after the pick go to their widgets now, not to the
    // next pick.
    XSync(display, False);
    mxtest::PumpPending();
    return clicks;
}

class PointerPick : public mxtest::MotifTest {
  protected:
    void SetUp() override {
        mxtest::MotifTest::SetUp();
        old_ = MxSetHelpPicker(nullptr);
        int event_base = 0, error_base = 0, major = 0, minor = 0;
        if (!XTestQueryExtension(display, &event_base, &error_base, &major, &minor))
            GTEST_SKIP() << "the X server has no XTest extension";
    }
    void TearDown() override { MxSetHelpPicker(old_); }
    MxHelpPicker old_ = nullptr;
};

TEST_F(PointerPick, ContextHelpOfTheButtonUnderThePointer) {
    Widget shell = XtVaAppCreateShell("pointer_pick", nullptr, applicationShellWidgetClass, display, XmNwidth, 300,
                                      XmNheight, 200, XmNx, 600, XmNy, 400, XmNtitle, "Session Messages", nullptr);
    Widget form = XtVaCreateManagedWidget("form", xmFormWidgetClass, shell, XmNwidth, 300, XmNheight, 200, nullptr);
    Widget save = XtVaCreateManagedWidget("Save", xmPushButtonWidgetClass, form, XmNx, 20, XmNy, 20, XmNwidth, 120,
                                          XmNheight, 40, nullptr);
    Widget blank = XtVaCreateManagedWidget("blank", xmFormWidgetClass, form, XmNx, 150, XmNy, 100, XmNwidth, 100,
                                           XmNheight, 80, nullptr);
    XtRealizeWidget(shell);
    ASSERT_TRUE(PumpUntil([&] { return IsShown(save) && IsShown(blank); }));

    EXPECT_GE(pick_with_pointer(save, [&] { MxHelpContextCb(save, nullptr, nullptr); }), 1);
    EXPECT_EQ(help_text().rfind(" Save\nWrites the session messages", 0), 0u) << help_text();

    // A click on the bare form finds no label.
    LibSetUI(LIB_UI_TERMINAL);
    testing::internal::CaptureStderr();
    pick_with_pointer(blank, [&] { MxHelpContextCb(save, nullptr, nullptr); });
    const std::string err = testing::internal::GetCapturedStderr();
    LibSetUI(LIB_UI_MOTIF);
    EXPECT_NE(err.find("No help is available"), std::string::npos) << err;
    XtDestroyWidget(shell);
}

}  // namespace
