// Hiding top-level windows and waiting for a dialog's answer.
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
