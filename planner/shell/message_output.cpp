// Where the planner's messages go: dialogs and the session console while
// the window is up, the -LOG file or the terminal otherwise.
//
// An error is shown in a dialog with OK beside Exit and Help: one failed
// request never leaves the user only the way out of the program.
#include <Xm/MessageB.h>

#include <cstdio>
#include <string>

#include "cs_session.h"
#include "lib_message.h"
#include "lib_root.h"
#include "pl_shell.h"

namespace {

// The answer of one error dialog.
struct OutputErrorAnswer {
    Widget dialog = nullptr;
    bool done = false;
    std::string key;
};

void output_error_ok(Widget, XtPointer answer, XtPointer) {
    auto *a = static_cast<OutputErrorAnswer *>(answer);
    Widget dialog = a->dialog;
    a->dialog = nullptr;
    a->done = true;
    if (dialog) MxRemoveMsgGenDialog(dialog);
}

void output_error_exit(Widget, XtPointer, XtPointer) { CpQuit(1); }

void output_error_help(Widget w, XtPointer answer, XtPointer call_data) {
    auto *a = static_cast<OutputErrorAnswer *>(answer);
    MxHelpOnMessageCb(w, const_cast<char *>(a->key.c_str()), call_data);
}

// Destroyed another way (a later message replaces it): the wait is over.
void output_error_gone(Widget, XtPointer answer, XtPointer) {
    auto *a = static_cast<OutputErrorAnswer *>(answer);
    a->dialog = nullptr;
    a->done = true;
}

// Shows the error and waits for its answer; false when there is no window
// to show it on.
bool output_error_dialog(void *parent, const char *text, const char *key) {
    OutputErrorAnswer answer;
    answer.key = key ? key : "";
    MxMsgDialogData request{};
    request.kind = XmDIALOG_ERROR;
    std::snprintf(request.title, sizeof request.title, "%s: Error", MxTitleName());
    std::snprintf(request.message, sizeof request.message, "%s", text);
    std::snprintf(request.ok_label, sizeof request.ok_label, "%s", "OK");
    request.ok_function = output_error_ok;
    request.ok_data = &answer;
    std::snprintf(request.cancel_label, sizeof request.cancel_label, "%s", "Exit");
    request.cancel_function = output_error_exit;
    std::snprintf(request.help_label, sizeof request.help_label, "%s", "Help");
    request.help_function = output_error_help;
    request.help_data = &answer;
    answer.dialog = MxPopMsgGenDialog(static_cast<Widget>(parent), &request);
    if (!answer.dialog) return false;
    XtAddCallback(answer.dialog, XmNdestroyCallback, output_error_gone, &answer);
    XtAppContext context = XtWidgetToApplicationContext(answer.dialog);
    while (!answer.done) XtAppProcessEvent(context, XtIMAll);
    return true;
}

// Open console scopes (PlConsoleMessages).
int output_console_scopes = 0;

}  // namespace

PlConsoleMessages::PlConsoleMessages() { ++output_console_scopes; }
PlConsoleMessages::~PlConsoleMessages() { --output_console_scopes; }

int CpMessageRouter(void *parent, char *text, const char *key, int severity) {
    if (!text) return 0;
    if (LibGetUI() != LIB_UI_MOTIF) return CsBatchMessageRouter(parent, text, key, severity);
    if (severity == LIB_SEV_ERROR) {
        if (output_error_dialog(parent, text, key)) return 1;
        return CsBatchMessageRouter(parent, text, key, severity);
    }
    if (output_console_scopes > 0 && (severity == LIB_SEV_INFO || severity == LIB_SEV_WARNING) && MxConsoleText()) {
        MessageFilterToken(text);
        MxConsoleMessage(text, LIB_SEV_PLAIN, key);
        return 1;
    }
    return MxMessageRouter(parent, text, key, severity);
}
