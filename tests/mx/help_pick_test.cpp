// Context help and message help: the user points at a part of a window
// (the pick is put in place by the test).
#include <gtest/gtest.h>

#include <Xm/Form.h>
#include <Xm/PushB.h>
#include <Xm/Text.h>

#include <string>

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

}  // namespace
