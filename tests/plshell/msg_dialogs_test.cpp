// The planner's message dialogs and its save question, in the planner's
// windows under Xvfb, pressed with the pointer. What ends the program (No
// and Yes of the save question) runs in planner_save_probe
// (save_exit_test.cpp).
#include <gtest/gtest.h>

#include <Xm/MessageB.h>

#include <cstdint>
#include <string>
#include <vector>

#include "cs_model.h"
#include "cs_session.h"
#include "pl_dialogs.h"
#include "planner_fixture.h"

namespace {

class PlannerMsgDialogs : public pltest::PlannerWindowTest {};

// The asterisk lets the name match at any depth below the main window. The result is null once the
// dialog is destroyed, which the tests wait for.
Widget DialogNamed(const char *name) {
    return XtNameToWidget(component[0].main_window, (std::string("*") + name).c_str());
}

struct SeenDialog {
    std::string title;
    int lines = 0;
    // The types must be those of the resources, because XtVaGetValues writes through their
    // addresses.
    unsigned char alignment = 0, style = 0;
    Dimension border = 0;
    std::string ok, cancel, help;   // labels of the buttons shown
};

// Empty for a button that is missing or unmanaged; a greyed button still counts as shown.
std::string ShownLabel(Widget dialog, unsigned char child) {
    Widget b = XmMessageBoxGetChild(dialog, child);
    return b && XtIsManaged(b) ? mxtest::LabelOf(b) : "";
}

// The border belongs to the dialog's shell, so it is asked of the parent, while the other values
// come from the message box itself. The message is a copy and is freed after counting.
SeenDialog Look(Widget d) {
    SeenDialog seen;
    seen.title = mxtest::ShellTitle(d);
    XmString m = nullptr;
    XtVaGetValues(d, XmNmessageString, &m, XmNmessageAlignment, &seen.alignment, XmNdialogStyle, &seen.style,
                  nullptr);
    XtVaGetValues(XtParent(d), XmNborderWidth, &seen.border, nullptr);
    seen.lines = m ? XmStringLineCount(m) : 0;
    XmStringFree(m);
    seen.ok = ShownLabel(d, XmDIALOG_OK_BUTTON);
    seen.cancel = ShownLabel(d, XmDIALOG_CANCEL_BUTTON);
    seen.help = ShownLabel(d, XmDIALOG_HELP_BUTTON);
    return seen;
}

// The shell is raised first because the pointer presses whatever window lies on top at that place.
void Press(Widget dialog, unsigned char child) {
    XRaiseWindow(display, XtWindow(XtParent(dialog)));
    mxtest::Click(XmMessageBoxGetChild(dialog, child));
}

// Shared by the callbacks, which have no access to a test's locals. Answers stay from one test to
// the next, so a test that counts them clears the list first.
std::vector<int> &Answers() {
    static std::vector<int> answers;
    return answers;
}

// The client data is the answer itself, packed into the pointer, and must not be followed.
void NoteAnswer(Widget w, XtPointer value, XtPointer) {
    Answers().push_back(static_cast<int>(reinterpret_cast<std::intptr_t>(value)));
}

// The widget passed in is the button, so its parent is the message box to destroy. The answer is
// noted before that.
void NoteAndClose(Widget w, XtPointer value, XtPointer call_data) {
    NoteAnswer(w, value, call_data);
    DestroyMsgDialogBox(XtParent(w));
}

// Here the client data does point at something: a bool in the test, which must outlive the widget
// it watches.
void NoteGone(Widget, XtPointer gone, XtPointer) { *static_cast<bool *>(gone) = true; }

TEST_F(PlannerMsgDialogs, QuitWithUnsavedWorkAsksWhetherToSaveAndCancelStays) {
    // Without a model a changed scenario offers the configuration; with a
    // built model the model data.
    for (const bool build_model : {false, true}) {
        SCOPED_TRACE(build_model ? "built model" : "changed scenario");
        if (build_model) {
            // As the workload panel leaves it after building the base model.
            ASSERT_TRUE(pltest::LoadSample(true));
            model_built = 1;
        }
        SetConfigModified(1);
        // Returns 0 with the question still open; the answer comes later through the event loop.
        EXPECT_EQ(CpQuit(0), 0);
        Widget q = DialogNamed(PL_MSG_DIALOG);
        ASSERT_NE(q, nullptr);
        ASSERT_TRUE(mxtest::IsShown(XtParent(q)));
        // The flag tells the two cases apart, 1 for the configuration and 0 for the model data,
        // while title and text are the same in both.
        EXPECT_EQ(save_config_flag, build_model ? 0 : 1);
        const SeenDialog seen = Look(q);
        EXPECT_EQ(seen.title, "Save configuration");
        EXPECT_EQ(seen.ok, "Yes");
        EXPECT_EQ(seen.cancel, "No");
        EXPECT_EQ(seen.help, "Cancel");
        EXPECT_EQ(seen.style, XmDIALOG_MODELESS);
        XmString m = nullptr;
        XtVaGetValues(q, XmNmessageString, &m, nullptr);
        char *text = MxCvtXmStringToChar(m);
        EXPECT_STREQ(text, "Save the configuration?");
        XtFree(text);
        XmStringFree(m);
        if (!build_model) mxtest::Snap(q, "planner_save_question");

        // The third button, Motif's help button, carries the label Cancel. The box's own cancel
        // button is labelled No, and pressing that would end the program.
        Press(q, XmDIALOG_HELP_BUTTON);
        ASSERT_TRUE(mxtest::PumpUntil([] { return DialogNamed(PL_MSG_DIALOG) == nullptr; }));
        EXPECT_TRUE(mxtest::IsShown(component[0].shell));
        // Cancel must not drop the unsaved work: at least one of its two marks is still set.
        EXPECT_TRUE(CsConfigModified() || model_built);
    }
}

TEST_F(PlannerMsgDialogs, ASecondQuestionReplacesTheFirstAndCaretsMakeCentredLines) {
    Widget first = CreateMsgDialogBox(NoteAnswer, "First", "One question", 0, 1);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(mxtest::IsShown(XtParent(first)));   // up when the call returns
    bool first_gone = false;
    // The name finds only the dialog now in place, so the end of the first one is noted by a
    // callback on its own shell.
    XtAddCallback(XtParent(first), XmNdestroyCallback, NoteGone, &first_gone);
    // A dialog of another kind is left alone.
    int flag = 7;
    Widget one = CreateMsgDialogBox1Button("Progress", "Working", "Stop", &flag);
    // 5 and 6 differ from each other and from the first question's 0 and 1, so each answer below
    // can be traced to its button.
    Widget second = CreateMsgDialogBox(NoteAnswer, "Second", "First line^Second line^Third line", 5, 6);
    ASSERT_NE(second, nullptr);
    // Lets a delayed destroy finish; before that the first shell's callback may not have run.
    mxtest::PumpPending();
    EXPECT_TRUE(first_gone);
    EXPECT_EQ(DialogNamed(PL_MSG_DIALOG), second);
    EXPECT_EQ(DialogNamed(PL_MSG_DIALOG1), one);

    const SeenDialog seen = Look(second);
    EXPECT_EQ(seen.title, "Second");
    EXPECT_EQ(seen.lines, 3);
    EXPECT_EQ(seen.alignment, XmALIGNMENT_CENTER);
    EXPECT_EQ(seen.border, 1);
    mxtest::Snap(second, "planner_question_lines");
    EXPECT_EQ(DestroyMsgDialogBox(one), 0);
    EXPECT_EQ(DestroyMsgDialogBox(nullptr), 0);

    // Its buttons answer with the values given; the question stays up.
    Answers().clear();
    // Each press waits for its answer before the next, which fixes the order of the list.
    Press(second, XmDIALOG_OK_BUTTON);
    ASSERT_TRUE(mxtest::PumpUntil([] { return Answers().size() == 1; }));
    Press(second, XmDIALOG_CANCEL_BUTTON);
    ASSERT_TRUE(mxtest::PumpUntil([] { return Answers().size() == 2; }));
    Press(second, XmDIALOG_HELP_BUTTON);
    ASSERT_TRUE(mxtest::PumpUntil([] { return Answers().size() == 3; }));
    // OK answers with the last argument, 6, and No with the one before it, 5. The help button's 2
    // is not among the arguments given.
    EXPECT_EQ(Answers(), (std::vector<int>{6, 5, 2}));
    EXPECT_TRUE(XtIsManaged(second));
    // NoteAnswer does not close the dialog, so the test has to.
    DestroyMsgDialogBox(second);
    mxtest::PumpPending();
    EXPECT_EQ(DialogNamed(PL_MSG_DIALOG), nullptr);
}

TEST_F(PlannerMsgDialogs, TheOneButtonDialogSetsItsFlagAndIsGoneAfterTheClick) {
    int flag = 7;
    Widget d = CreateMsgDialogBox1Button("Saturation Analysis", "Step 3 of 20^Press Stop to end the run", "Stop", &flag);
    ASSERT_NE(d, nullptr);
    // It was 7 before the call, so the dialog itself has cleared it. 0 means still running and 1
    // that the button was pressed.
    EXPECT_EQ(flag, 0);
    ASSERT_TRUE(mxtest::IsShown(XtParent(d)));
    const SeenDialog seen = Look(d);
    EXPECT_EQ(seen.title, "Saturation Analysis");
    EXPECT_EQ(seen.ok, "Stop");
    EXPECT_EQ(seen.cancel, "");
    EXPECT_EQ(seen.help, "");
    EXPECT_EQ(seen.lines, 2);
    EXPECT_EQ(seen.style, XmDIALOG_FULL_APPLICATION_MODAL);
    mxtest::Snap(d, "planner_one_button_dialog");

    // The caller works on, keeping the screen alive, until the flag is set.
    Press(d, XmDIALOG_OK_BUTTON);
    // Stands in for a long calculation that looks in on the dialog at each step. The flag is
    // tested first, so the dialog is no longer polled once the button has set it.
    ASSERT_TRUE(mxtest::PumpUntil([&] {
        if (flag == 0) CheckEventsMsgDialogBox(component[0].widget);
        return flag == 1;
    }));
    mxtest::PumpPending();
    EXPECT_EQ(DialogNamed(PL_MSG_DIALOG1), nullptr);
}

TEST_F(PlannerMsgDialogs, TheTwoButtonDialogsCallbackGetsZeroAndOne) {
    Answers().clear();
    for (const unsigned char button : {XmDIALOG_OK_BUTTON, XmDIALOG_CANCEL_BUTTON}) {
        const std::size_t before = Answers().size();
        // No values are passed: OK answers 0 and the cancel button 1. The callback has to close
        // the dialog itself, which NoteAndClose does.
        Widget d = CreateMsgDialogBox2Button(NoteAndClose, "Saturation Analysis", "Saturated at step 4^Go on?",
                                             "Continue", "Stop");
        ASSERT_NE(d, nullptr);
        ASSERT_TRUE(mxtest::IsShown(XtParent(d)));
        const SeenDialog seen = Look(d);
        EXPECT_EQ(seen.ok, "Continue");
        EXPECT_EQ(seen.cancel, "Stop");
        EXPECT_EQ(seen.help, "");
        EXPECT_EQ(seen.style, XmDIALOG_FULL_APPLICATION_MODAL);
        Press(d, button);
        // Counted from the size before the press, since the answer of the first round is still in
        // the list.
        ASSERT_TRUE(mxtest::PumpUntil([&] { return Answers().size() == before + 1; }));
        mxtest::PumpPending();
        EXPECT_EQ(DialogNamed(PL_MSG_DIALOG2), nullptr);
    }
    EXPECT_EQ(Answers(), (std::vector<int>{0, 1}));
}

TEST_F(PlannerMsgDialogs, TheBuildModelQuestionBuildsOnYesAndClosesEitherWay) {
    ASSERT_TRUE(pltest::LoadSample(false));
    // No comes first because it must leave the measured list current; after Yes the modeled one is
    // current, and a later No could not show that.
    for (const unsigned char button : {XmDIALOG_CANCEL_BUTTON, XmDIALOG_OK_BUTTON}) {
        // The values are 0 for No and 1 for Yes, and BuildModelMsgWinCb tells the buttons apart by
        // them.
        Widget d = CreateMsgDialogBox(BuildModelMsgWinCb, "Build model", "Build the base model?", 0, 1);
        ASSERT_NE(d, nullptr);
        Press(d, button);
        ASSERT_TRUE(mxtest::PumpUntil([] { return DialogNamed(PL_MSG_DIALOG) == nullptr; }));
        EXPECT_STREQ(cur_list->name, button == XmDIALOG_OK_BUTTON ? "MODELED" : "MEASURED");
    }
}

}  // namespace
