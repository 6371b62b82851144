// Message, monolog, work and prompt dialogs, information boxes and the
// browser for help pages.
#include <sys/wait.h>
#include <unistd.h>

#include <X11/IntrinsicP.h>
#include <Xm/DialogS.h>
#include <Xm/Form.h>
#include <Xm/Label.h>
#include <Xm/MessageB.h>
#include <Xm/RowColumn.h>
#include <Xm/SelectioB.h>
#include <Xm/Text.h>
#include <Xm/TextF.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "lib_dates.h"
#include "lib_memory.h"
#include "lib_message.h"
#include "lib_root.h"
#include "mx_lib.h"

// Shows the Motif dialogs of the program: blocking messages, messages the caller takes down, a
// progress dialog, one shared prompt and information boxes; it also starts a browser on help
// pages. Message and work dialogs are found again by widget name below their parent, so callers
// need not keep a handle, while the prompt lives in prompt_dialog_box. Message, prompt and
// information dialogs without a parent go on the window from LibGetWindow, which a destroy
// callback keeps from going stale. Dialogs that start the watch cursor on their parent have a
// matching remove function that stops it.
Widget prompt_dialog_box;

namespace {

// The minute count last handled by MxUpdateWorkDialog. There is one for the whole program, so it
// is reset whenever a work dialog is put up.
int dialog_last_minutes = 0;

// Copies at most room - 1 characters and terminates.
void dialog_copy(char *to, std::size_t room, const char *from) {
    // Without room not even the terminator can be written.
    if (!room) return;
    // strnlen stops at room - 1, so the source need not be terminated within that range. With room
    // 4, "abcdef" becomes "abc"; a null source gives an empty string.
    const std::size_t n = from ? strnlen(from, room - 1) : 0;
    if (n) std::memmove(to, from, n);
    to[n] = '\0';
}

// Destroys a dialog together with the dialog shell made for it.
void dialog_destroy(Widget dialog) {
    // Read before anything is destroyed. Destroying the shell takes the dialog with it; a parent
    // that is not a dialog shell is left alone.
    Widget shell = XtParent(dialog);
    MxUnmanageWidget(dialog);
    XtDestroyWidget(shell && XmIsDialogShell(shell) ? shell : dialog);
}

// Can still be null when no window has been set, so callers check the result.
Widget dialog_parent(Widget parent) { return parent ? parent : static_cast<Widget>(LibGetWindow()); }

// The windows given to LibSetWindow, each watched once while it lives.
std::set<Widget> &dialog_watched() {
    // Built on first use, because the watch is installed during static initialization and may be
    // called before other statics of this unit are ready.
    static std::set<Widget> watched;
    return watched;
}

// A window that message dialogs went on is destroyed (a dialog closed for
// good, its top level going): they go on its top level instead, or, when
// that goes too, on no window (the message then goes to the terminal).
// Kept, its address would be a widget freed, or another one made there.
void dialog_window_gone(Widget gone, XtPointer, XtPointer) {
    // Comes first, so that a new widget made at the same address counts as unwatched and gets its
    // own callback.
    dialog_watched().erase(gone);
    if (LibGetWindow() != gone) return;
    Widget top = gone;
    while (XtParent(top)) top = XtParent(top);
    // The top level is no use if it is the widget going away or is itself being destroyed. That
    // flag is in the private core part, which is why IntrinsicP.h is included.
    LibSetWindow(top != gone && !top->core.being_destroyed ? top : nullptr);
}

void dialog_watch_window(void *window) {
    auto w = static_cast<Widget>(window);
    // insert reports whether the widget was new, so naming the same window twice adds the callback
    // once.
    if (dialog_watched().insert(w).second) XtAddCallback(w, XmNdestroyCallback, dialog_window_gone, nullptr);
}

// Every Motif program links these dialogs: the watch is there before its
// first window is named.
const bool dialog_watch_set = (LibSetWindowWatch(dialog_watch_window), true);

// Kinds without a case of their own become a plain message dialog that gets its type afterwards,
// so other Motif dialog types work here too.
Widget dialog_create(Widget parent, const char *name, int kind, Arg *args, Cardinal n) {
    switch (kind) {
    case XmDIALOG_ERROR: return XmCreateErrorDialog(parent, const_cast<char *>(name), args, n);
    case XmDIALOG_WARNING: return XmCreateWarningDialog(parent, const_cast<char *>(name), args, n);
    case XmDIALOG_INFORMATION: return XmCreateInformationDialog(parent, const_cast<char *>(name), args, n);
    default: {
        Widget w = XmCreateMessageDialog(parent, const_cast<char *>(name), args, n);
        XtVaSetValues(w, XmNdialogType, kind, nullptr);
        return w;
    }
    }
}

const char *dialog_kind_word(int kind) {
    if (kind == XmDIALOG_ERROR) return "Error";
    if (kind == XmDIALOG_WARNING) return "Warning";
    return "Message";
}

// The answer of one modal message dialog.
struct DialogAnswer {
    // -1 while the dialog is open, 1 after OK, 0 when it was destroyed without OK. The loop in
    // MxPopMsgDialog runs as long as this is negative.
    int value = -1;
    // A copy, so the pointer handed on by dialog_help_cb is good for as long as the answer exists.
    std::string help_key;
};

// The value is set before the destroy, so dialog_gone_cb finds it settled and does not turn it
// into 0.
void dialog_ok_cb(Widget w, XtPointer answer, XtPointer) {
    static_cast<DialogAnswer *>(answer)->value = 1;
    dialog_destroy(w);
}

void dialog_exit_cb(Widget, XtPointer, XtPointer) { MxQuit(1); }

// Ends the wait when the dialog is destroyed by some other route than OK, for example together
// with its parent; otherwise the loop would go on without a dialog.
void dialog_gone_cb(Widget, XtPointer answer, XtPointer) {
    auto *a = static_cast<DialogAnswer *>(answer);
    if (a->value < 0) a->value = 0;
}

void dialog_help_cb(Widget w, XtPointer answer, XtPointer call_data) {
    auto *a = static_cast<DialogAnswer *>(answer);
    MxHelpOnMessageCb(w, const_cast<char *>(a->help_key.c_str()), call_data);
}

XmString dialog_message(const char *text) {
    XmString s = (text && *text) ? MxStringSegmentsCreate(text, "^", MxGetCharSet()) : nullptr;
    // Text that is missing or empty gives the "Not implemented yet" notice, while text that could
    // not be converted gives an empty message. The caller frees the result.
    if (!s) s = XmStringCreateLocalized(const_cast<char *>(text && *text ? "" : "Not implemented yet"));
    return s;
}

Widget dialog_find(Widget parent, const char *pattern) {
    // The patterns used here start with "*", which matches at any depth. XtNameToWidget also looks
    // through popup children, where the dialog shells are.
    return parent ? XtNameToWidget(parent, pattern) : nullptr;
}

const char *dialog_title_name = nullptr;

}  // namespace

const char *MxTitleName() {
    if (dialog_title_name) return dialog_title_name;
    return di_long_name ? di_long_name : "";
}

// Keeps the pointer and not a copy, so the string must outlive its use as a title. Null brings
// back di_long_name.
void MxSetTitleName(const char *name) { dialog_title_name = name; }

// Blocks until the dialog is answered or destroyed, and returns the parent it was shown on, not
// the answer. Without any window it returns null at once and shows nothing.
Widget MxPopMsgDialog(Widget parent, const char *text, int kind, const char *help_key) {
    parent = dialog_parent(parent);
    if (!parent) return parent;
    XmString message = (text && *text) ? MxStringSegmentsCreate(text, "^", MxGetCharSet()) : nullptr;
    if (!message) message = XmStringCreateLocalized(const_cast<char *>("Not implemented yet"));
    // Done before the new dialog is created, since that one has the same name and would match the
    // pattern too.
    MxRemoveNameToDialog(parent, "*MessageDialog");

    const std::string title_text = std::string(MxTitleName()) + ": " + dialog_kind_word(kind);
    XmString title = XmStringCreateLocalized(const_cast<char *>(title_text.c_str()));
    XmString exit_label = XmStringCreateLocalized(const_cast<char *>("Exit"));
    // The six settings below fill the array exactly; another one needs a larger array.
    Arg args[6];
    Cardinal n = 0;
    XtSetArg(args[n], XmNborderWidth, 1); ++n;
    XtSetArg(args[n], XmNmessageString, message); ++n;
    XtSetArg(args[n], XmNdialogTitle, title); ++n;
    XtSetArg(args[n], XmNdialogStyle, XmDIALOG_FULL_APPLICATION_MODAL); ++n;
    XtSetArg(args[n], XmNmessageAlignment, XmALIGNMENT_CENTER); ++n;
    XtSetArg(args[n], XmNcancelLabelString, exit_label); ++n;
    Widget dialog = dialog_create(parent, "MessageDialog", kind, args, n);
    // The widget made its own copies when it was created, so these can go.
    XmStringFree(message);
    XmStringFree(title);
    XmStringFree(exit_label);

    // Lives on the stack and is shared with the callbacks by address, which works because this
    // function does not return while the dialog is open.
    DialogAnswer answer;
    answer.help_key = help_key ? help_key : "";
    XtAddCallback(dialog, XmNcancelCallback, dialog_exit_cb, &answer);
    XtAddCallback(dialog, XmNokCallback, dialog_ok_cb, &answer);
    XtAddCallback(dialog, XmNhelpCallback, dialog_help_cb, &answer);
    XtAddCallback(dialog, XmNdestroyCallback, dialog_gone_cb, &answer);
    // An error leaves Exit, which quits the program through dialog_exit_cb, and disables OK. For
    // the other kinds it is the reverse: OK goes on and Exit is disabled.
    Widget insensitive = XmMessageBoxGetChild(
        dialog, kind == XmDIALOG_ERROR ? XmDIALOG_OK_BUTTON : XmDIALOG_CANCEL_BUTTON);
    if (insensitive) XtSetSensitive(insensitive, False);
    XtManageChild(dialog);

    XtAppContext context = XtWidgetToApplicationContext(parent);
    // A nested event loop. A destroy requested by a callback is completed before XtDispatchEvent
    // returns, so dialog_gone_cb has run by the time answer goes out of scope.
    while (answer.value < 0) {
        XEvent event;
        XtAppNextEvent(context, &event);
        XtDispatchEvent(&event);
    }
    return parent;
}

// Returns with the dialog still up, or null if there is no request or window. MxRemoveMsgGenDialog
// takes it down and stops the watch cursor started here.
Widget MxPopMsgGenDialog(Widget parent, MxMsgDialogData *request) {
    if (!request) return nullptr;
    parent = dialog_parent(parent);
    if (!parent) return nullptr;
    MxRemoveNameToDialog(parent, "*MessageDialog");

    // The copies are cut to the size of the request's own fields and are terminated even if those
    // fields are not.
    char title_room[sizeof request->title];
    dialog_copy(title_room, sizeof title_room, request->title);
    std::string title_text = title_room;
    if (title_text.empty()) title_text = std::string(MxTitleName()) + ": Message";
    char message_room[sizeof request->message];
    dialog_copy(message_room, sizeof message_room, request->message);

    XmString message = dialog_message(message_room);
    XmString title = XmStringCreateLocalized(const_cast<char *>(title_text.c_str()));
    // One row ties a button's resources and child to the matching fields of the request, so the
    // loops below handle the three buttons alike. label points into the caller's request.
    struct ButtonSpec {
        const char *label_resource;
        const char *callback;
        unsigned char child;
        char *label;
        XtCallbackProc function;
        XtPointer data;
    } buttons[] = {
        {XmNokLabelString, XmNokCallback, XmDIALOG_OK_BUTTON, request->ok_label, request->ok_function,
         request->ok_data},
        {XmNcancelLabelString, XmNcancelCallback, XmDIALOG_CANCEL_BUTTON, request->cancel_label,
         request->cancel_function, request->cancel_data},
        {XmNhelpLabelString, XmNhelpCallback, XmDIALOG_HELP_BUTTON, request->help_label, request->help_function,
         request->help_data},
    };
    // Four fixed settings and up to three labels make seven.
    Arg args[7];
    Cardinal n = 0;
    XmString labels[3] = {};
    XtSetArg(args[n], XmNmessageString, message); ++n;
    XtSetArg(args[n], XmNdialogTitle, title); ++n;
    XtSetArg(args[n], XmNdialogStyle, XmDIALOG_FULL_APPLICATION_MODAL); ++n;
    XtSetArg(args[n], XmNmessageAlignment, XmALIGNMENT_CENTER); ++n;
    for (int i = 0; i < 3; ++i) {
        // Writes into the caller's request and cuts a label at 131 characters, so the label fields
        // must hold at least 132.
        buttons[i].label[131] = '\0';
        // An empty label means the button is not wanted; it is hidden further down.
        if (!buttons[i].label[0]) continue;
        labels[i] = XmStringCreateLocalized(buttons[i].label);
        XtSetArg(args[n], const_cast<char *>(buttons[i].label_resource), labels[i]); ++n;
    }
    Widget dialog = dialog_create(parent, "MessageDialog", request->kind, args, n);
    XmStringFree(message);
    XmStringFree(title);
    for (XmString l : labels)
        if (l) XmStringFree(l);

    for (const auto &b : buttons) {
        if (b.label[0]) {
            // A labelled button without a function of its own closes the dialog, so it still does
            // something when pressed.
            if (b.function)
                XtAddCallback(dialog, b.callback, b.function, b.data);
            else
                XtAddCallback(dialog, b.callback, MxRemoveMsgGenDialogCb, dialog);
        } else {
            MxUnmanageWidget(XmMessageBoxGetChild(dialog, b.child));
        }
    }
    MxUnmanageWidget(XmMessageBoxGetChild(dialog, XmDIALOG_SEPARATOR));
    XtManageChild(dialog);
    XtPopup(XtParent(dialog), XtGrabNone);
    // The caller may go straight on working without returning to the event loop, so the drawing is
    // pushed out now.
    XFlush(XtDisplay(dialog));
    XmUpdateDisplay(dialog);
    MxForceUpdate(dialog);
    MxStartWatchCursor(parent);
    return dialog;
}

// Undoes MxPopMsgGenDialog. The dialog must not be used afterwards; null is accepted and gives 0.
int MxRemoveMsgGenDialog(Widget dialog) {
    if (!dialog) return 0;
    Widget shell = XtParent(dialog);
    // The shell's parent is the widget the dialog was put on, and there the watch cursor was
    // started.
    MxStopWatchCursor(shell ? XtParent(shell) : nullptr);
    MxUnmanageWidget(dialog);
    if (shell && XtIsShell(shell)) XtPopdown(shell);
    dialog_destroy(dialog);
    return 1;
}

// The dialog comes as client data; the widget argument is ignored.
void MxRemoveMsgGenDialogCb(Widget, XtPointer dialog, XtPointer) { MxRemoveMsgGenDialog(static_cast<Widget>(dialog)); }

Widget MxPopMsgMonolog(Widget parent, const char *title, const char *text) {
    // The zeroed request has no labels, so all three buttons are hidden and the dialog stays until
    // code removes it, as MxRemoveMsgMonolog does. Title and text are cut to the size of their
    // fields.
    MxMsgDialogData request{};
    dialog_copy(request.title, sizeof request.title, title);
    dialog_copy(request.message, sizeof request.message, text);
    return MxPopMsgGenDialog(parent, &request);
}

Widget MxPopMsgMonologTop(const char *title, const char *text) {
    return MxPopMsgMonolog(component[0].main_window, title, text);
}

Widget MxRemoveMsgMonolog(Widget parent) {
    // Finds the dialog by name, so the parent must be the widget it was put on or one above it.
    Widget dialog = dialog_find(parent, "*MessageDialog");
    if (dialog) MxRemoveMsgGenDialog(dialog);
    return parent;
}

XtPointer MxRemoveMsgMonologTop(XtPointer value) {
    // Uses the same window as MxPopMsgMonologTop, so the two belong together. The argument is
    // handed back unchanged.
    MxRemoveMsgMonolog(component[0].main_window);
    return value;
}

namespace {

// Labels of the work dialog by index.
const char *const kWorkLabelNames[] = {"WorkingDialog_label_proc",     "WorkingDialog_label_comp",
                                       "WorkingDialog_label_time",     "WorkingDialog_label_val",
                                       "WorkingDialog_label_time_val", "WorkingDialog_label_instr"};

// The index follows kWorkLabelNames: 3 is the percentage figure and 4 the minutes figure, the two
// that MxUpdateWorkDialog changes.
Widget dialog_work_label(Widget dialog, int index) {
    const std::string pattern = std::string("*") + kWorkLabelNames[index];
    return XtNameToWidget(dialog, pattern.c_str());
}

Widget dialog_make_label(Widget parent, int index, const char *text) {
    XmString s = MxStringSegmentsCreate(text, "^", MxGetCharSet());
    if (!s) s = XmStringCreateLocalized(const_cast<char *>(""));
    Widget w = XtVaCreateManagedWidget(kWorkLabelNames[index], xmLabelWidgetClass, parent, XmNalignment,
                                       XmALIGNMENT_CENTER, XmNlabelString, s, nullptr);
    XmStringFree(s);
    return w;
}

// A row that is not managed still exists with its children, so it can be looked up by name but
// takes no space.
Widget dialog_row(const char *name, Widget parent, unsigned char orientation, bool managed) {
    Widget w = XtVaCreateWidget(name, xmRowColumnWidgetClass, parent, XmNmarginWidth, 0, XmNmarginHeight, 0,
                                XmNspacing, 0, XmNentryAlignment, XmALIGNMENT_CENTER, XmNorientation, orientation,
                                nullptr);
    if (managed) XtManageChild(w);
    return w;
}

Dimension dialog_width(Widget w) {
    // Must be a Dimension, since XtVaGetValues writes through the pointer in the size of the
    // resource.
    Dimension width = 0;
    XtVaGetValues(w, XmNwidth, &width, nullptr);
    return width;
}

}  // namespace

// Shows the progress dialog and returns while the work goes on. Unlike the message dialogs it
// needs a parent: null gives 0. Without a stop function the figures and the button are hidden and
// the text asks the user to wait.
int MxPopWorkDialog(Widget parent, const char *text, XtCallbackProc stop) {
    if (!parent || !text) return 0;
    // Removing an old dialog ends with stopping the watch cursor on this parent, so it has to
    // happen before the cursor is started for the new one.
    if (dialog_find(parent, "*WorkingDialog")) MxRemoveWorkDialog(parent);
    MxStartWatchCursor(parent);

    XmString title = XmStringCreateLocalized(const_cast<char *>("Work in Progress"));
    Arg args[3];
    Cardinal n = 0;
    XtSetArg(args[n], XmNdialogTitle, title); ++n;
    // Pressing Stop does not take the dialog down; it stays until MxRemoveWorkDialog is called.
    XtSetArg(args[n], XmNautoUnmanage, False); ++n;
    XtSetArg(args[n], XmNdialogStyle, XmDIALOG_FULL_APPLICATION_MODAL); ++n;
    Widget dialog = XmCreateWorkingDialog(parent, const_cast<char *>("WorkingDialog"), args, n);
    XmStringFree(title);

    Widget form = XtVaCreateManagedWidget("WorkingDialog_form", xmFormWidgetClass, dialog, nullptr);
    Widget rc = XtVaCreateManagedWidget(
        "WorkingDialog_rc", xmRowColumnWidgetClass, form, XmNmarginWidth, 0, XmNmarginHeight, 0, XmNspacing, 10,
        XmNentryAlignment, XmALIGNMENT_CENTER, XmNtopAttachment, XmATTACH_FORM, XmNbottomAttachment, XmATTACH_FORM,
        XmNleftAttachment, XmATTACH_FORM, XmNrightAttachment, XmATTACH_FORM, nullptr);
    const bool with_stop = stop != nullptr;
    Widget proc = dialog_make_label(rc, 0, text);
    Widget val_rc = dialog_row("WorkingDialog_val_rc", rc, XmVERTICAL, with_stop);
    Widget val1 = dialog_row("WorkingDialog_val1_rc", val_rc, XmHORIZONTAL, with_stop);
    Widget val2 = dialog_row("WorkingDialog_val2_rc", val_rc, XmHORIZONTAL, with_stop);
    Widget comp = dialog_make_label(val1, 1, "Completed (%):");
    Widget time = dialog_make_label(val2, 2, "Elapsed Time (min):");
    dialog_make_label(val1, 3, "0");
    dialog_make_label(val2, 4, "0");
    dialog_make_label(rc, 5, with_stop ? "Press 'Stop' to cancel." : "Please wait.");

    // Line the two value rows up under each other.
    const Dimension comp_w = dialog_width(comp), time_w = dialog_width(time);
    // The row with the narrower caption gets the difference as margin: captions of 90 and 120
    // pixels give the first row a margin of 30.
    if (comp_w < time_w)
        XtVaSetValues(val1, XmNmarginWidth, time_w - comp_w, nullptr);
    else if (time_w < comp_w)
        XtVaSetValues(val2, XmNmarginWidth, comp_w - time_w, nullptr);
    // Set after the margins, so the rows keep this width when a figure grows from "0" to "100".
    XtVaSetValues(val1, XmNresizeWidth, False, nullptr);
    XtVaSetValues(val2, XmNresizeWidth, False, nullptr);
    const Dimension val1_w = dialog_width(val1), proc_w = dialog_width(proc);
    // Moves the figures towards the middle of a wider text: with the text 300 wide and the row
    // 200, the margin is 50.
    if (val1_w < proc_w) XtVaSetValues(val_rc, XmNmarginWidth, (proc_w - val1_w) / 2, nullptr);

    // The form above takes the place of the standard message label. Of the standard buttons only
    // Cancel may remain, as Stop.
    MxUnmanageWidget(XmMessageBoxGetChild(dialog, XmDIALOG_MESSAGE_LABEL));
    MxUnmanageWidget(XmMessageBoxGetChild(dialog, XmDIALOG_OK_BUTTON));
    MxUnmanageWidget(XmMessageBoxGetChild(dialog, XmDIALOG_HELP_BUTTON));
    Widget cancel = XmMessageBoxGetChild(dialog, XmDIALOG_CANCEL_BUTTON);
    if (with_stop) {
        MxSetLabelText(cancel, "Stop");
        XtVaSetValues(dialog, XmNdefaultButton, cancel, nullptr);
        XtAddCallback(dialog, XmNcancelCallback, stop, nullptr);
    } else {
        MxUnmanageWidget(cancel);
        MxUnmanageWidget(XmMessageBoxGetChild(dialog, XmDIALOG_SEPARATOR));
    }
    XtManageChild(dialog);
    // Comes after managing the dialog, since an unmanaged widget cannot take the keyboard focus.
    if (with_stop) XmProcessTraversal(dialog, XmTRAVERSE_HOME);
    XtPopup(XtParent(dialog), XtGrabNone);
    XFlush(XtDisplay(dialog));
    XmUpdateDisplay(dialog);
    MxForceUpdate(dialog);
    LibDateTimeElapsed(1, 0);
    // Without this, minutes left from a longer earlier job would keep the new dialog from showing
    // its own until they were exceeded.
    dialog_last_minutes = 0;
    return 1;
}

// Meant to be called repeatedly during the work. With refresh it updates the figures; without it,
// it only looks at events once more than the given seconds have passed. 0 means there is no dialog
// on this parent.
int MxUpdateWorkDialog(Widget parent, int percent, int refresh, int seconds) {
    Widget dialog = dialog_find(parent, "*WorkingDialog");
    if (!dialog) return 0;
    if (refresh) {
        char figure[16];
        Widget percent_label = dialog_work_label(dialog, 3);
        // Without a Stop button the rows were left unmanaged, so the check on the label's parent
        // skips the figures.
        if (MxIsManaged(percent_label) && MxIsManaged(XtParent(percent_label))) {
            std::snprintf(figure, sizeof figure, "%d", percent);
            MxSetLabelText(percent_label, figure);
        }
        const int minutes = static_cast<int>(LibDateTimeElapsed(0, 1));
        // The label is written only when the minute count rises: after 2, another 2 changes
        // nothing and 3 is shown. Below one minute it keeps its initial "0".
        if (minutes < 1) {
            dialog_last_minutes = minutes;
        } else if (minutes > dialog_last_minutes) {
            dialog_last_minutes = minutes;
            Widget minutes_label = dialog_work_label(dialog, 4);
            if (MxIsManaged(minutes_label) && MxIsManaged(XtParent(minutes_label))) {
                std::snprintf(figure, sizeof figure, "%d", minutes);
                MxSetLabelText(minutes_label, figure);
            }
        }
        XFlush(XtDisplay(dialog));
        XmUpdateDisplay(dialog);
        CheckEventsMsgDialogBox(dialog);
    } else if (seconds > 0 && LibDateTimeElapsed(0, 0) > seconds) {
        CheckEventsMsgDialogBox(dialog);
    }
    return 1;
}

// Takes down what MxPopWorkDialog put up, including the watch cursor. Returns 0 and leaves the
// cursor alone if there is no dialog.
int MxRemoveWorkDialog(Widget parent) {
    Widget dialog = dialog_find(parent, "*WorkingDialog");
    if (!dialog) return 0;
    MxUnmanageWidget(dialog);
    Widget shell = XtParent(dialog);
    if (shell && XtIsShell(shell)) XtPopdown(shell);
    dialog_destroy(dialog);
    // The dialog is gone by now, so the parent is used to flush and to redraw what it covered.
    XFlush(XtDisplay(parent));
    XmUpdateDisplay(parent);
    MxStopWatchCursor(parent);
    return 1;
}

namespace {

void dialog_prompt_hide_cb(Widget, XtPointer, XtPointer) { MxHidePromptDialog(nullptr); }

void dialog_prompt_forget_cb(Widget w, XtPointer, XtPointer) {
    // Compares first, because a destroy can finish after a new prompt has been stored, and that
    // one must not be forgotten.
    if (prompt_dialog_box == w) prompt_dialog_box = nullptr;
}

// The help the prompt's Help shows takes input while the prompt waits for
// its answer: the help window joins the prompt's grab, and leaves it with
// the prompt (removing a grab removes those added after it).
void dialog_prompt_help_reach_cb(Widget, XtPointer, XtPointer) {
    // The caller's help function runs before this one and may have closed the prompt; then there
    // is no grab to join.
    if (!prompt_dialog_box || !XtIsManaged(prompt_dialog_box)) return;
    Widget shell = MxCreateHelpWindow(nullptr);
    while (shell && !XtIsShell(shell)) shell = XtParent(shell);
    // The grab is not exclusive, so the prompt keeps taking input next to the help window.
    if (shell) XtAddGrab(shell, False, False);
}

}  // namespace

// There is one prompt at a time: a box that is still up is given the new text and callbacks, and
// parent is then ignored. Returns null only when a box is needed and no window is known.
Widget MxCreatePromptDialog(Widget parent, const char *prompt, XtPointer client_data, XtCallbackProc ok,
                            XtCallbackProc cancel, XtCallbackProc help) {
    if (!prompt) prompt = "Enter input";
    XmString label = XmStringCreateLocalized(const_cast<char *>(prompt));
    if (!prompt_dialog_box) {
        if (!parent) parent = dialog_parent(parent);
        if (!parent) {
            XmStringFree(label);
            return nullptr;
        }
        XmString title = XmStringCreateLocalized(const_cast<char *>("Name Definition"));
        Arg args[3];
        Cardinal n = 0;
        XtSetArg(args[n], XmNselectionLabelString, label); ++n;
        // Closing is left to dialog_prompt_hide_cb, which also removes the grab.
        XtSetArg(args[n], XmNautoUnmanage, False); ++n;
        XtSetArg(args[n], XmNdialogTitle, title); ++n;
        prompt_dialog_box = XmCreatePromptDialog(parent, const_cast<char *>("input"), args, n);
        XmStringFree(title);
        XtAddCallback(prompt_dialog_box, XmNdestroyCallback, dialog_prompt_forget_cb, nullptr);
    } else {
        // The functions of the previous caller go, so they do not run for the new question. The
        // destroy callback stays, as it belongs to the box.
        XtRemoveAllCallbacks(prompt_dialog_box, XmNokCallback);
        XtRemoveAllCallbacks(prompt_dialog_box, XmNcancelCallback);
        XtRemoveAllCallbacks(prompt_dialog_box, XmNhelpCallback);
        XtRemoveAllCallbacks(prompt_dialog_box, XmNapplyCallback);
        XtVaSetValues(prompt_dialog_box, XmNselectionLabelString, label, nullptr);
    }
    XmStringFree(label);
    // The order matters: the caller's function runs first and can still read the text with
    // MxReturnPromptInput. After the hide callback there is no box, and that call would give 0.
    if (ok) XtAddCallback(prompt_dialog_box, XmNokCallback, ok, client_data);
    XtAddCallback(prompt_dialog_box, XmNokCallback, dialog_prompt_hide_cb, nullptr);
    if (cancel) XtAddCallback(prompt_dialog_box, XmNcancelCallback, cancel, client_data);
    XtAddCallback(prompt_dialog_box, XmNcancelCallback, dialog_prompt_hide_cb, nullptr);
    Widget help_button = XmSelectionBoxGetChild(prompt_dialog_box, XmDIALOG_HELP_BUTTON);
    if (help) {
        // Unlike ok and cancel, help gets null and not client_data.
        XtAddCallback(prompt_dialog_box, XmNhelpCallback, help, nullptr);
        XtAddCallback(prompt_dialog_box, XmNhelpCallback, dialog_prompt_help_reach_cb, nullptr);
        MxManageChild(help_button);
    } else {
        MxUnmanageWidget(help_button);
    }
    // The grab is added only when the box goes up, so reusing a visible prompt does not stack a
    // second one that MxHidePromptDialog would not remove.
    const bool already = XtIsManaged(prompt_dialog_box);
    XtManageChild(prompt_dialog_box);
    if (!already) XtAddGrab(XtParent(prompt_dialog_box), True, False);
    return prompt_dialog_box;
}

XtPointer MxHidePromptDialog(XtPointer value) {
    if (!prompt_dialog_box) return value;
    Widget dialog = prompt_dialog_box;
    // Cleared before the destroy, so code running meanwhile sees no prompt, and a second call
    // returns at once.
    prompt_dialog_box = nullptr;
    if (XtIsManaged(dialog)) XtRemoveGrab(XtParent(dialog));
    dialog_destroy(dialog);
    return value;
}

// Gives 1 only if something was typed; otherwise the buffer is left as it was. Longer input is cut
// to room - 1 characters.
int MxReturnPromptInput(char *buffer, std::size_t room) {
    if (!prompt_dialog_box || !buffer || !room) return 0;
    Widget field = XmSelectionBoxGetChild(prompt_dialog_box, XmDIALOG_TEXT);
    char *text = MxTextGetString(field);
    const bool typed = text && *text;
    if (typed) dialog_copy(buffer, room, text);
    XtFree(text);
    return typed ? 1 : 0;
}

Widget MxReturnDialogWidget() { return prompt_dialog_box; }

namespace {

// The box is returned unmanaged, so the caller decides when it shows. A null text gives an empty
// message, but title_text must not be null.
Widget dialog_info(Widget parent, const char *name, const char *text, const char *title_text) {
    parent = dialog_parent(parent);
    if (!parent) return nullptr;
    XmString message = XmStringCreateLocalized(const_cast<char *>(text ? text : ""));
    XmString title = XmStringCreateLocalized(const_cast<char *>(title_text));
    Arg args[2];
    XtSetArg(args[0], XmNmessageString, message);
    XtSetArg(args[1], XmNdialogTitle, title);
    Widget box = XmCreateInformationDialog(parent, const_cast<char *>(name), args, 2);
    XmStringFree(message);
    XmStringFree(title);
    return box;
}

// Starts the browser without a shell and without waiting: the middle child
// exits at once and is reaped here, the browser is left to init.
bool dialog_start_browser(const char *browser, const std::string &address) {
    const pid_t middle = ::fork();
    if (middle < 0) return false;
    if (middle == 0) {
        // Both children leave through _exit, which skips the exit handlers and stdio buffers
        // copied from the GUI process.
        const pid_t browser_pid = ::fork();
        if (browser_pid == 0) {
            ::execl(browser, browser, address.c_str(), static_cast<char *>(nullptr));
            ::_exit(127);
        }
        ::_exit(browser_pid < 0 ? 1 : 0);
    }
    int status = 0;
    // A signal can interrupt the wait; trying again makes sure the middle child is reaped.
    while (::waitpid(middle, &status, 0) < 0 && errno == EINTR) {
    }
    // True says that the second fork worked, not that the browser ran: a failed execl ends in the
    // grandchild, which nobody here waits for.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

Widget MxCreateInfoBox(Widget parent, const char *text) { return dialog_info(parent, "infobox", text, "Information"); }

int MxInfoBox(const char *text) {
    Widget box = MxCreateInfoBox(nullptr, text);
    if (box) XtManageChild(box);
    return 1;
}

Widget MxCreateTabInfoBox(Widget parent) {
    return dialog_info(parent, "tabinfo", "2 Tabs must be pressed to give the spreadsheet focus!",
                       "Spreadsheet Information");
}

// Looks up the page for a label and opens it in the browser. Returns 0 if there is no page, no
// browser is set or no process could be started.
int MxDisplayHTML(Widget w, const char *label_key, const char *label_text) {
    char page[1024] = {};
    if (!MxLabelHTML(label_key, label_text, page, sizeof page)) {
        MxStopWatchCursor(w);
        return 0;
    }
    std::string page_text(page);
    while (!page_text.empty() && (page_text.back() == ' ' || page_text.back() == '\t')) page_text.pop_back();
    // For a page of blanks the loop above has already emptied the string; erase then gets npos as
    // its length and has nothing to remove.
    page_text.erase(0, page_text.find_first_not_of(" \t"));
    const char *browser = std::getenv("WQH_BROWSER");
    // An empty value counts as unset. execl does not search PATH, which is why the full path is
    // asked for.
    if (!browser || !*browser) {
        Widget box = MxCreateInfoBox(w, "Please set the WQH_BROWSER to browser's full path");
        if (box) XtManageChild(box);
        return 0;
    }
    char root[LIB_ROOT_SIZE] = {};
    LibGetLibrary64(root);
    // No separator is added, so the root must end with a slash and the page must start with one to
    // give a usable path.
    const std::string address = std::string(root) + "html" + page_text;
    return dialog_start_browser(browser, address) ? 1 : 0;
}
