// The installed help text in the help window: every topic fits the window's
// width, and context help on every labelled part of the console and of the
// library's dialogs shows a topic.
#include <gtest/gtest.h>

#include <Xm/FileSB.h>
#include <Xm/Form.h>
#include <Xm/LabelG.h>
#include <Xm/Label.h>
#include <Xm/Text.h>

#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "lib_message.h"
#include "lib_root.h"
#include "mx_fixture.h"
#include "test_support.h"

namespace {

using mxtest::IsShown;
using mxtest::PumpUntil;

// The widget the context help takes as the user's pick.
Widget topic_pick = nullptr;
Widget topic_picker(Widget) { return topic_pick; }

Widget topic_text() { return MxCreateHelpWindow(nullptr); }

std::string topic_shown() {
    char *all = MxTextGetString(topic_text());
    std::string out = all ? all : "";
    XtFree(all);
    return out;
}

// The room a line has in the help window's text: its width inside the
// margins and the shadow, in the text's own font.
int topic_room() {
    Dimension width = 0, margin = 0, shadow = 0;
    XtVaGetValues(topic_text(), XmNwidth, &width, XmNmarginWidth, &margin, XmNshadowThickness, &shadow, nullptr);
    return width - 2 * (margin + shadow);
}

int topic_line_width(const std::string &line) {
    XmRenderTable fonts = nullptr;
    XtVaGetValues(topic_text(), XmNrenderTable, &fonts, nullptr);
    XmString s = XmStringCreateLocalized(const_cast<char *>(line.c_str()));
    const int width = XmStringWidth(fonts, s);
    XmStringFree(s);
    return width;
}

// The lines of the shown topic that are wider than the help window.
std::string topic_too_wide() {
    std::istringstream lines(topic_shown());
    std::string out;
    const int room = topic_room();
    for (std::string line; std::getline(lines, line);) {
        if (line.find('\t') != std::string::npos) out += "tab in: " + line + "\n";
        const int width = topic_line_width(line);
        if (width > room) out += std::to_string(width) + " > " + std::to_string(room) + ": " + line + "\n";
    }
    return out;
}

// Every managed widget below `w` that shows a label string.
void topic_labelled(Widget w, std::vector<Widget> *out) {
    if (!XtIsManaged(w) && !XtIsShell(w)) return;
    // Motif's tool tip (made once a tip was shown, here by an earlier test
    // of the program) is gone before a pick can reach it.
    const std::string_view name = XtName(w);
    if (name == "TipShell" || name == "TipLabel") return;
    if (XmIsLabel(w) || XmIsLabelGadget(w)) {
        unsigned char type = XmSTRING;
        XtVaGetValues(w, XmNlabelType, &type, nullptr);
        char *label = MxGetLabelText(w);
        if (type == XmSTRING && label && *label) out->push_back(w);
        XtFree(label);
    }
    if (!XtIsComposite(w)) return;
    WidgetList children = nullptr;
    Cardinal count = 0;
    XtVaGetValues(w, XmNchildren, &children, XmNnumChildren, &count, nullptr);
    for (Cardinal i = 0; i < count; ++i) topic_labelled(children[i], out);
}

class HelpTopics : public mxtest::MotifTest {
  protected:
    void SetUp() override {
        mxtest::MotifTest::SetUp();
        LibResetRootCache();
        old_ = MxSetHelpPicker(topic_picker);
        LibSetUI(LIB_UI_TERMINAL);  // a message goes to stderr, never to a waiting box
    }
    void TearDown() override {
        MxSetHelpPicker(old_);
        LibSetUI(LIB_UI_MOTIF);
        LibResetRootCache();
    }
    std::string root_ = vtest::StageRoot();
    vtest::ScopedEnv env_{"VANTREL_LIBRARY", root_.c_str()};
    MxHelpPicker old_ = nullptr;

    Widget NewWindow(const char *title) {
        Widget shell = XtVaAppCreateShell("topics", nullptr, applicationShellWidgetClass, display, XmNwidth, 500,
                                          XmNheight, 400, XmNx, 0, XmNy, 0, XmNtitle, title, nullptr);
        Widget form = XtVaCreateManagedWidget("form", xmFormWidgetClass, shell, XmNwidth, 500, XmNheight, 400,
                                              nullptr);
        XtRealizeWidget(shell);
        PumpUntil([&] { return IsShown(shell); });
        return form;
    }

    // Context help on each labelled widget of the window: a topic shows,
    // and none of its lines is wider than the help window. `data` names
    // the labels that show the caller's text or a value, not a part of the
    // window.
    void AskOnEveryLabel(Widget window, const std::vector<std::string> &data) {
        PumpUntil([&] { return IsShown(window); });
        std::vector<Widget> labelled;
        topic_labelled(window, &labelled);
        EXPECT_FALSE(labelled.empty());
        for (Widget w : labelled) {
            char *text = MxGetLabelText(w);
            const std::string label = text ? text : "";
            XtFree(text);
            bool is_data = false;
            for (const std::string &d : data) is_data = is_data || d == XtName(w);
            if (is_data) continue;
            MxClearTextBuffer(topic_text());
            topic_pick = w;
            testing::internal::CaptureStderr();
            MxHelpContextCb(w, nullptr, nullptr);
            const std::string err = testing::internal::GetCapturedStderr();
            const std::string where = mxtest::ShellTitle(window) + " / " + label + " (" + XtName(w) + ")";
            EXPECT_EQ(err, "") << where;
            EXPECT_NE(topic_shown(), "") << where;
            EXPECT_EQ(topic_too_wide(), "") << where;
        }
    }
};

TEST_F(HelpTopics, EveryTopicFitsTheHelpWindow) {
    std::istringstream file(vtest::ReadFile(vtest::StageRoot() + "/db/vantrel_text.hlp"));
    int topics = 0;
    for (std::string line; std::getline(file, line);) {
        std::istringstream words(line);
        std::string first, key;
        if (!(words >> first >> key) || first != "CP_HELP") continue;
        ASSERT_EQ(MxShowHelpTopic(key.c_str()), 1) << key;
        ASSERT_TRUE(PumpUntil([] { return IsShown(topic_text()); })) << key;
        EXPECT_NE(topic_shown(), "") << key;
        EXPECT_EQ(topic_too_wide(), "") << key;
        ++topics;
    }
    EXPECT_GT(topics, 0);
}

TEST_F(HelpTopics, ContextHelpOnTheConsole) {
    Widget console = MxActivateConsole(main_window());
    ASSERT_NE(console, nullptr);
    AskOnEveryLabel(MxFindTopLevelWidget(MxConsoleText()), {});
}

TEST_F(HelpTopics, ContextHelpOnTheHelpWindow) {
    ASSERT_EQ(MxShowHelpTopic("MX_ON_HELP"), 1);
    AskOnEveryLabel(MxFindTopLevelWidget(topic_text()), {});
}

TEST_F(HelpTopics, ContextHelpOnTheFileSelection) {
    MxFileSelectData request{};
    MxFileSelectDataInit(&request);
    MxSelectFile(main_window(), &request);
    Widget dialog = MxFileSelectDialog();
    ASSERT_NE(dialog, nullptr);
    AskOnEveryLabel(dialog, {});
    MxSelectFileClose(dialog);
}

TEST_F(HelpTopics, ContextHelpOnTheWorkDialog) {
    for (XtCallbackProc stop : {XtCallbackProc{nullptr}, XtCallbackProc{[](Widget, XtPointer, XtPointer) {}}}) {
        ASSERT_EQ(MxPopWorkDialog(main_window(), "Reducing the files", stop), 1);
        Widget dialog = XtNameToWidget(main_window(), "*WorkingDialog");
        ASSERT_NE(dialog, nullptr);
        AskOnEveryLabel(dialog, {"WorkingDialog_label_proc", "WorkingDialog_label_val", "WorkingDialog_label_time_val",
                                 "Message"});
        EXPECT_EQ(MxRemoveWorkDialog(main_window()), 1);
    }
}

TEST_F(HelpTopics, ContextHelpOnThePromptDialog) {
    Widget prompt = MxCreatePromptDialog(main_window(), "Class name", nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(prompt, nullptr);
    XtManageChild(prompt);
    AskOnEveryLabel(prompt, {"Selection"});
    XtUnmanageChild(prompt);
}

TEST_F(HelpTopics, ContextHelpOnTheNodeSelection) {
    Widget form = NewWindow("Node Selection");
    CreateSelectionCb(form, nullptr, nullptr);
    ASSERT_NE(selection_widgets, nullptr);
    AskOnEveryLabel(form, {});
    XtDestroyWidget(XtParent(form));
}

TEST_F(HelpTopics, ContextHelpOnTheVersionBox) {
    Widget text = MxCreateVersionBox("Version", main_window());
    ASSERT_NE(text, nullptr);
    AskOnEveryLabel(XtParent(text), {});
}

}  // namespace
