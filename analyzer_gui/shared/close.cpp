// Hiding top-level windows, waiting for a dialog's answer and reading a
// prompt's answer.
#include <Xm/SelectioB.h>

#include "di_shared.h"
#include "mx_lib.h"

void CloseCb(Widget w, XtPointer, XtPointer) {
    if (!w) return;
    // The window-manager shell that holds the widget (a menu's own shell
    // is passed over): the window, or the dialog, the widget lies in.
    Widget top = w;
    while (top && !XtIsWMShell(top)) top = XtParent(top);
    if (top && XtWindow(top)) XUnmapWindow(XtDisplay(w), XtWindow(top));
}

void diWaitForAnswer(int *answer) {
    if (!answer) return;
    XtAppContext context = app_context;
    while (!*answer && context) XtAppProcessEvent(context, XtIMAll);
}

std::string diPromptAnswer() {
    Widget dialog = MxReturnDialogWidget();
    Widget field = dialog ? XmSelectionBoxGetChild(dialog, XmDIALOG_TEXT) : nullptr;
    if (!field) return {};
    char *text = MxTextGetString(field);
    std::string answer = text ? text : "";
    XtFree(text);
    const auto first = answer.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    return answer.substr(first, answer.find_last_not_of(" \t\r\n") - first + 1);
}
