// Where the planner's messages go: dialogs and the console while the window
// is up, the terminal or the -LOG file without it.
#include <gtest/gtest.h>

#include <Xm/MessageB.h>

#include <string>

#include "cs_session.h"
#include "lib_root.h"
#include "planner_fixture.h"
#include "test_support.h"

namespace {

class PlannerMessageOutput : public pltest::PlannerWindowTest {};

// Searches at any depth below the main window and gives null when no message dialog exists, which
// the tests use as proof that it has gone.
Widget MessageDialog() { return XtNameToWidget(component[0].main_window, "*MessageDialog"); }

struct SeenDialog {
    std::string title;
    int lines = 0;
    unsigned char type = 0;
    std::string ok, exit, help;   // labels of the buttons that can be pressed
};

// Gives empty text for a button that is missing, unmanaged or greyed, so a label in SeenDialog
// means that the user could press it.
std::string PressableLabel(Widget dialog, unsigned char child) {
    Widget b = XmMessageBoxGetChild(dialog, child);
    return b && XtIsManaged(b) && XtIsSensitive(b) ? mxtest::LabelOf(b) : "";
}

// Notes the next message dialog once it shows and presses `press` (a
// button child) with the pointer.
void AnswerNextDialog(SeenDialog *seen, unsigned char press, const std::string &snap = {}) {
    // MessageWithSeverity returns only after the dialog is answered, so the answer has to be
    // arranged before the call and runs from the event loop. By then this function has returned:
    // button and snapshot name are therefore captured by value, and the SeenDialog behind the
    // pointer must live on in the caller.
    mxtest::WhenReady([] { return MessageDialog() && mxtest::IsShown(XtParent(MessageDialog())); },
                      [seen, press, snap] {
                          Widget d = MessageDialog();
                          seen->title = mxtest::ShellTitle(d);
                          XmString m = nullptr;
                          // The message comes as a copy, which is freed once its lines are
                          // counted.
                          XtVaGetValues(d, XmNmessageString, &m, XmNdialogType, &seen->type, nullptr);
                          seen->lines = m ? XmStringLineCount(m) : 0;
                          XmStringFree(m);
                          seen->ok = PressableLabel(d, XmDIALOG_OK_BUTTON);
                          seen->exit = PressableLabel(d, XmDIALOG_CANCEL_BUTTON);
                          seen->help = PressableLabel(d, XmDIALOG_HELP_BUTTON);
                          // Taken before the press, since the click makes the dialog go away.
                          if (!snap.empty()) mxtest::Snap(d, snap);
                          XRaiseWindow(display, XtWindow(XtParent(d)));
                          mxtest::Click(XmMessageBoxGetChild(d, press));
                      });
}

TEST_F(PlannerMessageOutput, AnErrorWaitsInADialogThatBreaksItsLinesAndOffersOk) {
    pltest::PlannerMessages planner;
    SeenDialog seen;
    AnswerNextDialog(&seen, XmDIALOG_OK_BUTTON, "planner_error_dialog");
    // A writable array, because the call takes a char pointer and not a constant one. Two carets
    // make three lines.
    char text[] = "First line^Second line^Third line";
    EXPECT_EQ(MessageWithSeverity(text, "NOOPEN", LIB_SEV_ERROR), 1);
    // The call came back once OK was pressed, and the dialog is gone.
    EXPECT_EQ(seen.title, std::string(sw_long_name) + ": Error");
    EXPECT_EQ(seen.type, XmDIALOG_ERROR);
    EXPECT_EQ(seen.lines, 3);
    EXPECT_EQ(seen.ok, "OK");
    // Exit sits on the message box's cancel button. It is only looked at here, and OK is the
    // button pressed.
    EXPECT_EQ(seen.exit, "Exit");
    EXPECT_EQ(seen.help, "Help");
    EXPECT_EQ(MessageDialog(), nullptr);
    EXPECT_EQ(LibGetUI(), LIB_UI_MOTIF);
}

TEST_F(PlannerMessageOutput, WarningsAndInformationOpenTheirDialogs) {
    pltest::PlannerMessages planner;
    const struct {
        int severity;
        unsigned char type;
        const char *title_word;
    } cases[] = {{LIB_SEV_WARNING, XmDIALOG_WARNING, "Warning"}, {LIB_SEV_INFO, XmDIALOG_INFORMATION, "Message"}};
    for (const auto &c : cases) {
        // New in each round, so that what the first dialog left cannot satisfy the checks on the
        // second.
        SeenDialog seen;
        AnswerNextDialog(&seen, XmDIALOG_OK_BUTTON);
        char text[] = "One^Two";
        EXPECT_EQ(MessageWithSeverity(text, "K", c.severity), 1);
        EXPECT_EQ(seen.type, c.type);
        EXPECT_EQ(seen.title, std::string(sw_long_name) + ": " + c.title_word);
        EXPECT_EQ(seen.lines, 2);
        EXPECT_EQ(MessageDialog(), nullptr);
    }
}

TEST_F(PlannerMessageOutput, APlainMessageGoesToTheConsoleWithoutItsCarets) {
    pltest::PlannerMessages planner;
    // The console may already hold text, so the check is on what this message adds to it.
    const std::string before = pltest::ConsoleText();
    char text[] = "Reading^saturn.merg";
    EXPECT_EQ(MessageWithSeverity(text, "GENERAL_CONSOLE", LIB_SEV_PLAIN), 1);
    // The caret is dropped and no blank or line break takes its place: "Reading^saturn.merg"
    // becomes "Readingsaturn.merg".
    EXPECT_EQ(pltest::ConsoleText(), before + "Readingsaturn.merg\n");
    EXPECT_EQ(MessageDialog(), nullptr);
    // A null text is answered with 0, where the messages shown above gave 1.
    EXPECT_EQ(MessageWithSeverity(nullptr, "K", LIB_SEV_PLAIN), 0);
}

TEST_F(PlannerMessageOutput, WithoutTheWindowMessagesGoToTheTerminalOrTheLog) {
    pltest::PlannerMessages planner;
    // From here no dialog opens, so the calls return without anyone to answer them.
    LibSetUI(LIB_UI_TERMINAL);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    char info[] = "Two^phrases";
    char plain[] = "Plain^text";
    char warning[] = "Be^ware";
    char error[] = "Bad^thing";
    EXPECT_EQ(MessageWithSeverity(info, "K", LIB_SEV_INFO), 1);
    EXPECT_EQ(MessageWithSeverity(plain, "K", LIB_SEV_PLAIN), 1);
    EXPECT_EQ(MessageWithSeverity(warning, "K", LIB_SEV_WARNING), 1);
    EXPECT_EQ(MessageWithSeverity(error, "K", LIB_SEV_ERROR), 1);
    // Information and plain messages go to standard output, warnings and errors to standard error,
    // each stream in the order of the calls.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Twophrases\nPlaintext\n");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Beware\nBadthing\n");

    // With a -LOG file every message goes there and nothing to the terminal.
    vtest::TempDir dir;
    ASSERT_EQ(CsOpenBatchLog(dir.file("run.log")), 1);
    // Fetching the captured text ended the first capture, so a second one is started to show that
    // the terminal stays silent.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    char logged_error[] = "Bad^again";
    char logged_info[] = "Fine";
    MessageWithSeverity(logged_error, "K", LIB_SEV_ERROR);
    MessageWithSeverity(logged_info, "K", LIB_SEV_INFO);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // Closed before the file is read, so that text still held in a buffer has reached it.
    EXPECT_EQ(CsCloseBatchLog(), 1);
    EXPECT_EQ(vtest::ReadFile(dir.file("run.log")), "Badagain\nFine\n");
    // The choice of output holds for the whole process, so the window is put back for the tests
    // that follow.
    LibSetUI(LIB_UI_MOTIF);
    EXPECT_EQ(MessageDialog(), nullptr);
}

}  // namespace
