// The planner's three message dialogs: a modeless Yes/No/Cancel question,
// an application-modal information box with one button that sets a flag,
// and an application-modal question with two buttons of the caller's.
#include <Xm/DialogS.h>
#include <Xm/MessageB.h>

#include <cstdint>
#include <string>

#include "cs_session.h"
#include "pl_dialogs.h"
#include "pl_shell.h"

namespace {

XmString msgdlg_string(const char *text) { return XmStringCreateLocalized(const_cast<char *>(text ? text : "")); }

XtPointer msgdlg_value(int value) { return reinterpret_cast<XtPointer>(static_cast<std::intptr_t>(value)); }

// Builds a dialog of the kind under the application shell: a managed one
// of the same name goes first, with its shell.
Widget msgdlg_create(const char *name, unsigned char kind, unsigned char style, const char *title,
                     const char *message) {
    Widget parent = component[0].main_window;
    if (!parent) return nullptr;
    Widget earlier = XtNameToWidget(parent, (std::string("*") + name).c_str());
    if (earlier && XtIsManaged(earlier)) DestroyMsgDialogBox(earlier);
    XmString title_string = msgdlg_string(title);
    XmString message_string = MxStringSegmentsCreate(message ? message : "", "^", MxGetCharSet());
    Arg args[6];
    Cardinal n = 0;
    XtSetArg(args[n], XmNdialogType, kind); ++n;
    XtSetArg(args[n], XmNdialogStyle, style); ++n;
    XtSetArg(args[n], XmNdialogTitle, title_string); ++n;
    XtSetArg(args[n], XmNmessageString, message_string); ++n;
    XtSetArg(args[n], XmNmessageAlignment, XmALIGNMENT_CENTER); ++n;
    XtSetArg(args[n], XmNautoUnmanage, False); ++n;
    Widget dialog = XmCreateMessageDialog(parent, const_cast<char *>(name), args, n);
    // The dialog shell keeps its child without a border: the frame is the
    // shell's.
    XtVaSetValues(XtParent(dialog), XmNborderWidth, 1, nullptr);
    XmStringFree(title_string);
    XmStringFree(message_string);
    return dialog;
}

void msgdlg_label(Widget dialog, unsigned char child, const char *label) {
    Widget button = XmMessageBoxGetChild(dialog, child);
    if (!button) return;
    XmString s = msgdlg_string(label);
    XtVaSetValues(button, XmNlabelString, s, nullptr);
    XmStringFree(s);
}

void msgdlg_hide(Widget dialog, unsigned char child) { MxUnmanageWidget(XmMessageBoxGetChild(dialog, child)); }

// The button calls the callback with the value; the button itself is the
// callback's widget, so the dialog is its parent.
void msgdlg_on_press(Widget dialog, unsigned char child, XtCallbackProc callback, XtPointer value) {
    Widget button = XmMessageBoxGetChild(dialog, child);
    if (button && callback) XtAddCallback(button, XmNactivateCallback, callback, value);
}

// Manages and pops the dialog up, then waits until it is on the screen.
Widget msgdlg_show(Widget dialog) {
    XtManageChild(dialog);
    XtPopup(XtParent(dialog), XtGrabNone);
    MxForceUpdate(dialog);
    return dialog;
}

}  // namespace

Widget CreateMsgDialogBox(XtCallbackProc callback, const char *title, const char *message, int no_value,
                          int yes_value) {
    Widget dialog = msgdlg_create(PL_MSG_DIALOG, XmDIALOG_QUESTION, XmDIALOG_MODELESS, title, message);
    if (!dialog) return nullptr;
    msgdlg_label(dialog, XmDIALOG_OK_BUTTON, "Yes");
    msgdlg_label(dialog, XmDIALOG_CANCEL_BUTTON, "No");
    msgdlg_label(dialog, XmDIALOG_HELP_BUTTON, "Cancel");
    msgdlg_on_press(dialog, XmDIALOG_OK_BUTTON, callback, msgdlg_value(yes_value));
    msgdlg_on_press(dialog, XmDIALOG_CANCEL_BUTTON, callback, msgdlg_value(no_value));
    msgdlg_on_press(dialog, XmDIALOG_HELP_BUTTON, callback, msgdlg_value(2));
    return msgdlg_show(dialog);
}

Widget CreateMsgDialogBox1Button(const char *title, const char *message, const char *label, int *flag) {
    if (flag) *flag = 0;
    Widget dialog =
        msgdlg_create(PL_MSG_DIALOG1, XmDIALOG_INFORMATION, XmDIALOG_FULL_APPLICATION_MODAL, title, message);
    if (!dialog) return nullptr;
    msgdlg_label(dialog, XmDIALOG_OK_BUTTON, label);
    msgdlg_hide(dialog, XmDIALOG_CANCEL_BUTTON);
    msgdlg_hide(dialog, XmDIALOG_HELP_BUTTON);
    msgdlg_on_press(dialog, XmDIALOG_OK_BUTTON, Msg1ButtonWinCb, flag);
    return msgdlg_show(dialog);
}

void Msg1ButtonWinCb(Widget w, XtPointer flag, XtPointer) {
    if (flag) *static_cast<int *>(flag) = 1;
    DestroyMsgDialogBox(w ? XtParent(w) : nullptr);
}

Widget CreateMsgDialogBox2Button(XtCallbackProc callback, const char *title, const char *message, const char *first,
                                 const char *second) {
    Widget dialog =
        msgdlg_create(PL_MSG_DIALOG2, XmDIALOG_QUESTION, XmDIALOG_FULL_APPLICATION_MODAL, title, message);
    if (!dialog) return nullptr;
    msgdlg_label(dialog, XmDIALOG_OK_BUTTON, first);
    msgdlg_label(dialog, XmDIALOG_CANCEL_BUTTON, second);
    msgdlg_hide(dialog, XmDIALOG_HELP_BUTTON);
    msgdlg_on_press(dialog, XmDIALOG_OK_BUTTON, callback, msgdlg_value(0));
    msgdlg_on_press(dialog, XmDIALOG_CANCEL_BUTTON, callback, msgdlg_value(1));
    return msgdlg_show(dialog);
}

int DestroyMsgDialogBox(Widget dialog) {
    if (!dialog) return 0;
    MxUnmanageWidget(dialog);
    Widget shell = XtParent(dialog);
    if (shell && XtIsShell(shell)) {
        XtPopdown(shell);
        XtDestroyWidget(shell);
    } else {
        XtDestroyWidget(dialog);
    }
    return 0;
}

void BuildModelMsgWinCb(Widget w, XtPointer answer, XtPointer) {
    if (static_cast<int>(reinterpret_cast<std::intptr_t>(answer)) == 1) {
        Widget top = MxFindTopLevelWidget(w);
        MxStartWatchCursor(top);
        CsBaseModel();
        MxStopWatchCursor(top);
    }
    DestroyMsgDialogBox(w ? XtParent(w) : nullptr);
}
