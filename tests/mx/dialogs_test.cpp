// Message routing and the dialogs, the session console and the exit of an
// error dialog, on a private X server.
#include <gtest/gtest.h>

#include <Xm/FileSB.h>
#include <Xm/Form.h>
#include <Xm/Label.h>
#include <Xm/MessageB.h>
#include <Xm/SelectioB.h>
#include <Xm/Text.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "lib_message.h"
#include "lib_root.h"
#include "mx_fixture.h"
#include "test_support.h"

namespace {

using mxtest::IsShown;
using mxtest::PumpUntil;
using mxtest::ShellTitle;

// What one dialog offered, copied while it was up, because it is gone by the time the call that
// opened it returns. The defaults are empty and false, so a dialog that never came fails the
// checks of its title or text.
struct SeenDialog {
    std::string title;
    std::string message;
    bool ok_sensitive = false;
    bool exit_sensitive = false;
    std::string exit_label;
};

// The message dialog on the main window or on its top level.
Widget find_message_dialog() {
    // The dialog may hang below the main window or below the top level, so the search starts at
    // the root of the widget tree; the star matches at any depth. The result is null when there is
    // none, which the tests use to show that a dialog is gone.
    Widget top = component[0].main_window;
    while (XtParent(top)) top = XtParent(top);
    return XtNameToWidget(top, "*MessageDialog");
}

// Answers the next message dialog once it shows, noting what it offered.
void answer_next_dialog(SeenDialog *seen, const std::string &snap) {
    // Has to be set up before the call that opens the dialog: the tests read seen right after that
    // call returns, so the answer must come while it is still waiting. seen must outlive that
    // wait, as only its pointer is kept.
    mxtest::WhenReady(
        [] {
            Widget d = find_message_dialog();
            return d && IsShown(XtParent(d));
        },
        [seen, snap] {
            Widget d = find_message_dialog();
            seen->title = ShellTitle(d);
            XmString m = nullptr;
            // Motif hands out a copy of the compound string here, so it is freed below, as is the
            // converted text.
            XtVaGetValues(d, XmNmessageString, &m, nullptr);
            char *text = MxCvtXmStringToChar(m);
            seen->message = text ? text : "";
            XtFree(text);
            XmStringFree(m);
            Widget ok = XmMessageBoxGetChild(d, XmDIALOG_OK_BUTTON);
            Widget exit = XmMessageBoxGetChild(d, XmDIALOG_CANCEL_BUTTON);
            seen->ok_sensitive = XtIsSensitive(ok);
            seen->exit_sensitive = XtIsSensitive(exit);
            seen->exit_label = mxtest::LabelOf(exit);
            if (!snap.empty()) mxtest::Snap(d, snap);
            // Pressing Exit would end the test program itself, so an error dialog is destroyed,
            // and the waiting call has to return from that as well.
            if (seen->ok_sensitive)
                XtCallCallbacks(d, XmNokCallback, nullptr);
            else
                XtDestroyWidget(d);  // an error offers only Exit: take it away instead
        });
}

class Dialogs : public mxtest::MotifTest {};

TEST_F(Dialogs, ErrorMessageOpensErrorDialogWithOnlyExit) {
    SeenDialog seen;
    answer_next_dialog(&seen, "error_dialog_in_process");
    EXPECT_EQ(LibMessage("NOOPEN", "/no/such/file"), 1);
    EXPECT_EQ(seen.title, std::string(di_long_name) + ": Error");
    EXPECT_EQ(seen.message, "Cannot open file /no/such/file");
    EXPECT_FALSE(seen.ok_sensitive);
    EXPECT_TRUE(seen.exit_sensitive);
    EXPECT_EQ(seen.exit_label, "Exit");
    EXPECT_EQ(find_message_dialog(), nullptr);
}

// Messages go on the window last named (LibSetWindow); when that window is
// destroyed, they go on its top level, and a message after still shows.
TEST_F(Dialogs, MessagesOfAWindowDestroyedGoOnItsTopLevel) {
    Widget top = main_window();
    while (XtParent(top)) top = XtParent(top);
    // Kept to be put back at the end, since the window named last is shared state that later tests
    // would otherwise inherit.
    void *before = LibGetWindow();
    Widget dialog = XmCreateFormDialog(main_window(), const_cast<char *>("gone"), nullptr, 0);
    XtManageChild(dialog);
    ASSERT_TRUE(mxtest::PumpUntil([dialog] { return mxtest::IsShown(dialog); }));
    LibSetWindow(dialog);
    LibSetWindow(dialog);   // named twice, watched once
    // XmCreateFormDialog returns the form; its parent is the dialog shell, so destroying that
    // takes both away.
    XtDestroyWidget(XtParent(dialog));
    mxtest::PumpPending();
    EXPECT_EQ(LibGetWindow(), static_cast<void *>(top));
    SeenDialog seen;
    answer_next_dialog(&seen, "");
    char text[] = "Still shown";
    MessageWithSeverity(text, nullptr, LIB_SEV_WARNING);
    EXPECT_EQ(seen.message, "Still shown");
    LibSetWindow(before);
}

TEST_F(Dialogs, WarningAndInformationOfferOnlyOkAndBreakLines) {
    SeenDialog warning;
    answer_next_dialog(&warning, "");
    // The caret marks a line break. In a dialog the two parts come back from the conversion with a
    // blank between them; printed messages drop the caret and join the parts directly.
    char text[] = "First part^Second part";
    MessageWithSeverity(text, "NOOPEN", LIB_SEV_WARNING);
    EXPECT_EQ(warning.title, std::string(di_long_name) + ": Warning");
    EXPECT_TRUE(warning.ok_sensitive);
    EXPECT_FALSE(warning.exit_sensitive);
    EXPECT_EQ(warning.message, "First part Second part");  // two lines joined by a blank

    SeenDialog info;
    answer_next_dialog(&info, "");
    char info_text[] = "Done";
    MessageWithSeverity(info_text, nullptr, LIB_SEV_INFO);
    EXPECT_EQ(info.title, std::string(di_long_name) + ": Message");

    SeenDialog empty;
    answer_next_dialog(&empty, "");
    MxPopMsgDialog(nullptr, "", XmDIALOG_WARNING, nullptr);
    EXPECT_EQ(empty.message, "Not implemented yet");
}

TEST_F(Dialogs, OutsideMotifModeMessagesArePrinted) {
    for (int mode : {LIB_UI_STARTUP, LIB_UI_TERMINAL}) {
        LibSetUI(mode);
        // Both streams are captured, since the severity picks between them: information goes to
        // standard output, errors to standard error. The null text returns 0 and adds nothing to
        // either, which the exact comparisons below prove.
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        char info[] = "Two^phrases";
        char error[] = "Bad^thing";
        EXPECT_EQ(MessageWithSeverity(info, "K", LIB_SEV_INFO), 1);
        EXPECT_EQ(MessageWithSeverity(error, "K", LIB_SEV_ERROR), 1);
        EXPECT_EQ(MessageWithSeverity(nullptr, "K", LIB_SEV_ERROR), 0);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "Twophrases\n");
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "Badthing\n");
    }
    LibSetUI(LIB_UI_MOTIF);
    EXPECT_EQ(find_message_dialog(), nullptr);
}

TEST_F(Dialogs, ExitOfAnErrorDialogEndsTheProgramWithStatus1) {
    // Exit ends the process, so this runs in a program of its own. Leak detection is off because a
    // leak report at exit could replace the status that is checked here.
    const auto run = vtest::Run({vtest::BuiltProgram("mx_exit_probe")}, {},
                                {"ASAN_OPTIONS=detect_leaks=0", "VANTREL_LIBRARY=" + vtest::StageRoot()});
    EXPECT_EQ(run.status, 1) << run.out << run.err;
    EXPECT_NE(run.out.find("title=" + std::string(di_long_name) + ": Error ok=0 exit=1"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("returned"), std::string::npos);
}

TEST_F(Dialogs, MonologIsReplacedByTheNextMessage) {
    // Unlike the message dialogs answered above, a monolog returns its widget at once and has no
    // OK button; it stays up until the next message or MxRemoveMsgMonolog takes it away.
    Widget monolog = MxPopMsgMonologTop("Working", "Reading files^please wait");
    ASSERT_NE(monolog, nullptr);
    EXPECT_EQ(ShellTitle(monolog), "Working");
    EXPECT_FALSE(XtIsManaged(XmMessageBoxGetChild(monolog, XmDIALOG_OK_BUTTON)));
    EXPECT_TRUE(IsShown(XtParent(monolog)));
    SeenDialog seen;
    answer_next_dialog(&seen, "");
    MxPopMsgDialog(nullptr, "Next", XmDIALOG_INFORMATION, nullptr);
    EXPECT_EQ(find_message_dialog(), nullptr);

    // Over-long titles and texts are cut to their room, not overrun.
    const std::string long_text(5000, 'x');
    Widget cut = MxPopMsgMonolog(component[0].main_window, long_text.c_str(), long_text.c_str());
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(ShellTitle(cut).size(), 512u);
    MxRemoveMsgMonolog(component[0].main_window);
    EXPECT_EQ(find_message_dialog(), nullptr);
}

TEST_F(Dialogs, GeneralDialogWithOnlyOkLabelRemovesItself) {
    // The braces zero the whole request, so the labels not set here are empty strings; the checks
    // below expect their buttons to be hidden.
    MxMsgDialogData request{};
    request.kind = XmDIALOG_INFORMATION;
    std::snprintf(request.ok_label, sizeof request.ok_label, "Fine");
    std::snprintf(request.message, sizeof request.message, "Hello");
    Widget d = MxPopMsgGenDialog(nullptr, &request);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(ShellTitle(d), std::string(di_long_name) + ": Message");
    EXPECT_FALSE(XtIsManaged(XmMessageBoxGetChild(d, XmDIALOG_CANCEL_BUTTON)));
    EXPECT_FALSE(XtIsManaged(XmMessageBoxGetChild(d, XmDIALOG_HELP_BUTTON)));
    EXPECT_EQ(mxtest::LabelOf(XmMessageBoxGetChild(d, XmDIALOG_OK_BUTTON)), "Fine");
    XtCallCallbacks(d, XmNokCallback, nullptr);
    mxtest::PumpPending();
    EXPECT_EQ(find_message_dialog(), nullptr);
}

// At file level because the callback is a plain function pointer: the lambda that counts can't
// capture a local.
int work_stops = 0;

TEST_F(Dialogs, WorkDialogWithAndWithoutStop) {
    Widget main = component[0].main_window;
    // A callback is what brings the Stop button: the dialog then shows the percentage and the line
    // about 'Stop'. With null, further down, it asks to wait and hides both.
    ASSERT_EQ(MxPopWorkDialog(main, "Reducing^the files", [](Widget, XtPointer, XtPointer) { ++work_stops; }), 1);
    Widget work = XtNameToWidget(main, "*WorkingDialog");
    ASSERT_NE(work, nullptr);
    EXPECT_EQ(ShellTitle(work), "Work in Progress");
    Widget percent = XtNameToWidget(work, "*WorkingDialog_label_val");
    EXPECT_TRUE(XtIsManaged(XtParent(percent)));
    EXPECT_EQ(mxtest::LabelOf(XtNameToWidget(work, "*WorkingDialog_label_instr")), "Press 'Stop' to cancel.");
    Widget stop = XmMessageBoxGetChild(work, XmDIALOG_CANCEL_BUTTON);
    EXPECT_EQ(mxtest::LabelOf(stop), "Stop");
    EXPECT_EQ(MxUpdateWorkDialog(main, 42, 1, 0), 1);
    EXPECT_EQ(mxtest::LabelOf(percent), "42");
    mxtest::Snap(work, "work_dialog");
    XtCallCallbacks(work, XmNcancelCallback, nullptr);
    EXPECT_EQ(work_stops, 1);
    EXPECT_NE(XtNameToWidget(main, "*WorkingDialog"), nullptr);  // Stop only tells the caller
    EXPECT_EQ(MxRemoveWorkDialog(main), 1);
    EXPECT_EQ(MxRemoveWorkDialog(main), 0);

    ASSERT_EQ(MxPopWorkDialog(main, "Saving", nullptr), 1);
    work = XtNameToWidget(main, "*WorkingDialog");
    EXPECT_FALSE(XtIsManaged(XtNameToWidget(work, "*WorkingDialog_val_rc")));
    EXPECT_EQ(mxtest::LabelOf(XtNameToWidget(work, "*WorkingDialog_label_instr")), "Please wait.");
    EXPECT_FALSE(XtIsManaged(XmMessageBoxGetChild(work, XmDIALOG_CANCEL_BUTTON)));
    EXPECT_EQ(MxUpdateWorkDialog(main, 10, 0, 0), 1);
    EXPECT_EQ(MxRemoveWorkDialog(main), 1);
    EXPECT_EQ(MxPopWorkDialog(nullptr, "x", nullptr), 0);

    // A text of any length is shown whole.
    const std::string long_text = std::string(3000, 'w') + "^" + std::string(3000, 'v');
    ASSERT_EQ(MxPopWorkDialog(main, long_text.c_str(), nullptr), 1);
    work = XtNameToWidget(main, "*WorkingDialog");
    EXPECT_EQ(mxtest::LabelOf(XtNameToWidget(work, "*WorkingDialog_label_proc")),
              std::string(3000, 'w') + " " + std::string(3000, 'v'));
    EXPECT_EQ(MxRemoveWorkDialog(main), 1);
}

TEST_F(Dialogs, PromptDialogReturnsTypedTextBoundedByTheBuffer) {
    Widget prompt = MxCreatePromptDialog(component[0].main_window, nullptr, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(prompt, nullptr);
    // There is one prompt, used again: the second call returns the same widget and changes its
    // label, even with a null parent. With nulls for the rest, the title is the default checked
    // next.
    EXPECT_EQ(MxCreatePromptDialog(nullptr, "Class name", nullptr, nullptr, nullptr, nullptr), prompt);
    EXPECT_EQ(ShellTitle(prompt), "Name Definition");
    EXPECT_EQ(mxtest::LabelOf(XmSelectionBoxGetChild(prompt, XmDIALOG_SELECTION_LABEL)), "Class name");
    EXPECT_FALSE(XtIsManaged(XmSelectionBoxGetChild(prompt, XmDIALOG_HELP_BUTTON)));
    char buffer[8] = "keep";
    // Nothing typed returns 0 and leaves the buffer as it was, so a caller must test the result
    // before it uses the text.
    EXPECT_EQ(MxReturnPromptInput(buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "keep");
    MxTextSetString(XmSelectionBoxGetChild(prompt, XmDIALOG_TEXT), "interactive users");
    // sizeof buffer is 8, so seven characters and the terminator fit: "interactive users" is cut
    // to "interac", and the result is still 1.
    EXPECT_EQ(MxReturnPromptInput(buffer, sizeof buffer), 1);
    EXPECT_STREQ(buffer, "interac");
    XtCallCallbacks(prompt, XmNokCallback, nullptr);
    EXPECT_EQ(MxReturnDialogWidget(), nullptr);
}

TEST_F(Dialogs, BrowserWithoutVariableShowsInformationBox) {
    vtest::ScopedEnv browser("WQH_BROWSER", nullptr);
    testing::internal::CaptureStderr();
    // In terminal mode the message is printed, so the call returns without a dialog that would
    // wait for an answer. The captured text is dropped; only the 0 counts here.
    LibSetUI(LIB_UI_TERMINAL);
    EXPECT_EQ(MxDisplayHTML(component[0].main_window, "MX_NO_SUCH_LABEL", "Nothing"), 0);
    LibSetUI(LIB_UI_MOTIF);
    testing::internal::GetCapturedStderr();
}

TEST_F(Dialogs, BrowserIsStartedWithoutAShell) {
    vtest::TempDir dir;
    const std::string marker = dir.file("started");
    const std::string script = dir.file("browser");
    vtest::WriteFile(script, "#!/bin/sh\nprintf %s \"$1\" > " + marker + "\n");
    ::chmod(script.c_str(), 0755);
    vtest::ScopedEnv browser("WQH_BROWSER", script.c_str());
    // A root of our own whose label catalogue names a help page.
    vtest::TempDir root_dir;
    ::mkdir(root_dir.file("db").c_str(), 0755);
    // The page name holds a semicolon and blanks. A shell would split it there into two commands;
    // the test wants it to reach the script as one argument.
    vtest::WriteFile(root_dir.file("db/vantrel_labels.msg"),
                     "MX_TEST_PAGE        \"Test Page\"  /guide; rm -rf x.html\n");
    vtest::WriteFile(root_dir.file("db/vantrel_messages.msg"),
                     vtest::ReadFile(vtest::StageRoot() + "/db/vantrel_messages.msg"));
    vtest::ScopedEnv root("VANTREL_LIBRARY", root_dir.path().c_str());
    // The root is cached, so the variable set above may go unnoticed until the cache is reset; the
    // reset at the end keeps the temporary folder from staying in it.
    LibResetRootCache();
    EXPECT_EQ(MxDisplayHTML(component[0].main_window, "MX_TEST_PAGE", "Test Page"), 1);
    // The browser runs beside the test. The shell creates the marker before printf fills it, so
    // existing isn't enough and the text is awaited as well.
    EXPECT_TRUE(PumpUntil([&] { return vtest::FileExists(marker) && !vtest::ReadFile(marker).empty(); }));
    EXPECT_EQ(vtest::ReadFile(marker), root_dir.path() + "/html/guide; rm -rf x.html");
    LibResetRootCache();
}

class Console : public mxtest::MotifTest {};

TEST_F(Console, OpensAsSessionMessagesAndSaves) {
    // Before the console exists plain messages go nowhere.
    char early[] = "lost^message";
    // The message is accepted with a 1 but must not turn up later: the first full comparison of
    // the console text below has no trace of it.
    EXPECT_EQ(MessageWithSeverity(early, nullptr, LIB_SEV_PLAIN), 1);

    Widget text = MxActivateConsole(component[0].main_window);
    ASSERT_NE(text, nullptr);
    Widget shell = GetSessionShellWidget();
    ASSERT_TRUE(PumpUntil([&] { return IsShown(shell); }));
    EXPECT_EQ(ShellTitle(shell), "Session Messages");
    Dimension width = 0, height = 0;
    Position x = 0, y = 0;
    XtVaGetValues(shell, XmNwidth, &width, XmNheight, &height, XmNx, &x, XmNy, &y, nullptr);
    EXPECT_EQ(width, 430);
    EXPECT_EQ(height, 250);
    // Written for a screen of 1280 by 1024: the left edge at 850 plus 430 touches the right side,
    // and the top at 724 plus 250 leaves 50 pixels below.
    EXPECT_EQ(x, 1280 - 430);
    EXPECT_EQ(y, 1024 - 300);

    char plain[] = "Model^built";
    MessageWithSeverity(plain, "SOME_KEY", LIB_SEV_PLAIN);
    char second[] = "Second line";
    MessageWithSeverity(second, nullptr, LIB_SEV_PLAIN);
    char *all = MxTextGetString(text);
    EXPECT_STREQ(all, "Modelbuilt\nSecond line\n");
    XtFree(all);
    mxtest::Snap(shell, "session_console");

    vtest::TempDir dir;
    char cwd[4096];
    ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
    // MxConsoleSave and MxConsoleRead use a file in the current folder, so the test moves into a
    // temporary one and has to go back before that is removed.
    ASSERT_EQ(::chdir(dir.path().c_str()), 0);
    LibSetUI(LIB_UI_TERMINAL);  // the notice goes to standard output here
    testing::internal::CaptureStdout();
    MxConsoleSave();
    const std::string said = testing::internal::GetCapturedStdout();
    LibSetUI(LIB_UI_MOTIF);
    EXPECT_EQ(vtest::ReadFile(dir.file("vantrel_session.log")), "Modelbuilt\nSecond line\n");
    EXPECT_NE(said.find("vantrel_session.log"), std::string::npos) << said;

    // Read appends a file after a line break.
    vtest::WriteFile(dir.file("vantrel_session.log"), "from file\n");
    // The text already ends with a line break and Read adds another, hence the blank line before
    // "from file".
    MxConsoleRead();
    all = MxTextGetString(text);
    EXPECT_STREQ(all, "Modelbuilt\nSecond line\n\nfrom file\n");
    XtFree(all);
    ASSERT_EQ(::chdir(cwd), 0);

    // Closing keeps the text; messages still arrive; opening shows them.
    MxCloseShell(nullptr, shell, nullptr);
    // No window means that the shell is unrealized, not destroyed; the shell and text widgets stay
    // valid and are used again below.
    EXPECT_EQ(XtWindow(shell), 0u);
    char while_closed[] = "while closed";
    MessageWithSeverity(while_closed, nullptr, LIB_SEV_PLAIN);
    MxActivateConsole(component[0].main_window);
    ASSERT_TRUE(PumpUntil([&] { return IsShown(shell); }));
    all = MxTextGetString(text);
    EXPECT_NE(std::string(all).find("while closed\n"), std::string::npos);
    XtFree(all);

    // Clear leaves it empty and editable.
    MxClearTextBuffer(text);
    XmTextSetEditable(text, True);
    EXPECT_EQ(XmTextGetLastPosition(text), 0);
}

// Confirms the shared file dialog with the file, as the user's OK would.
void confirm_file(const std::string &folder, const std::string &file) {
    Widget dialog = MxFileSelectDialog();
    // ASSERT needs a function that returns nothing, and when it fails it leaves only this helper;
    // the test that called it goes on.
    ASSERT_NE(dialog, nullptr);
    // Fields not set here are zero. The strings can be freed right after XtCallCallbacks because
    // it runs the callbacks before it returns.
    XmFileSelectionBoxCallbackStruct cbs{};
    cbs.reason = XmCR_OK;
    cbs.value = XmStringCreateLocalized(const_cast<char *>(file.c_str()));
    cbs.dir = XmStringCreateLocalized(const_cast<char *>(folder.c_str()));
    XtCallCallbacks(dialog, XmNokCallback, &cbs);
    XmStringFree(cbs.value);
    XmStringFree(cbs.dir);
}

TEST_F(Console, SaveAsChoosesTheFileOfLaterSavesButNotOfRead) {
    Widget text = MxActivateConsole(component[0].main_window);
    ASSERT_NE(text, nullptr);
    Widget shell = GetSessionShellWidget();
    ASSERT_TRUE(PumpUntil([&] { return IsShown(shell); }));
    MxClearTextBuffer(text);
    char first[] = "first line";
    MessageWithSeverity(first, nullptr, LIB_SEV_PLAIN);

    vtest::TempDir dir;
    char cwd[4096];
    ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(::chdir(dir.path().c_str()), 0);
    LibSetUI(LIB_UI_TERMINAL);  // the notices go to standard output here

    // File > Save As: the chosen file is written and the dialog goes.
    Widget save_as = XtNameToWidget(shell, "*Save As");
    ASSERT_NE(save_as, nullptr);
    XtCallCallbacks(save_as, XmNactivateCallback, nullptr);
    confirm_file(dir.path(), dir.file("chosen.log"));
    EXPECT_EQ(MxFileSelectDialog(), nullptr);
    EXPECT_EQ(vtest::ReadFile(dir.file("chosen.log")), "first line\n");
    EXPECT_FALSE(vtest::FileExists(dir.file("vantrel_session.log")));

    // File > Save writes to the same file again.
    char second[] = "second line";
    // The message has to go to the console and not to standard output, so Motif mode is set just
    // for it.
    LibSetUI(LIB_UI_MOTIF);
    MessageWithSeverity(second, nullptr, LIB_SEV_PLAIN);
    LibSetUI(LIB_UI_TERMINAL);
    // The name is matched whole, so this doesn't find "Save As".
    Widget save = XtNameToWidget(shell, "*Save");
    ASSERT_NE(save, nullptr);
    XtCallCallbacks(save, XmNactivateCallback, nullptr);
    EXPECT_EQ(vtest::ReadFile(dir.file("chosen.log")), "first line\nsecond line\n");
    EXPECT_FALSE(vtest::FileExists(dir.file("vantrel_session.log")));

    // Read keeps its own default file.
    vtest::WriteFile(dir.file("vantrel_session.log"), "read back\n");
    MxConsoleRead();
    char *all = MxTextGetString(text);
    EXPECT_STREQ(all, "first line\nsecond line\n\nread back\n");
    XtFree(all);

    // Save As the default name again, for whoever saves next.
    XtCallCallbacks(save_as, XmNactivateCallback, nullptr);
    // The chosen name outlives this test, so the default is put back. The name is relative and
    // confirming it saves, so this comes before the return to the old folder.
    confirm_file(dir.path(), "vantrel_session.log");
    LibSetUI(LIB_UI_MOTIF);
    ASSERT_EQ(::chdir(cwd), 0);
}

TEST_F(Console, UnwritableSaveIsReported) {
    Widget text = MxActivateConsole(component[0].main_window);
    ASSERT_NE(text, nullptr);
    // In terminal mode the failure is printed, so the path can be looked for in the captured text
    // and no dialog waits for an answer.
    LibSetUI(LIB_UI_TERMINAL);
    testing::internal::CaptureStderr();
    EXPECT_EQ(MxWriteFromBuffer("/no/such/folder/x.log", text), 0);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("/no/such/folder/x.log"), std::string::npos);
    LibSetUI(LIB_UI_MOTIF);
}

}  // namespace
