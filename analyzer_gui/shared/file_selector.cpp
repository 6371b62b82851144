// The file-selection dialog of the save commands, and the output of a save:
// written whole, the replaced file kept as its ".bak".
#include <Xm/FileSB.h>
#include <Xm/TextF.h>

#include <string>

#include "di_export.h"
#include "lib_wholefile.h"
#include "mx_lib.h"
#include "xrt_tools.h"

namespace {

// Builds a modal file selection dialog from the caller's record, turns what the user chose into a
// path, and writes a file through a whole-file commit. CreateFileSelector notes the newest dialog
// in selector_current, and its destroy callback clears that again. Motif is told not to take the
// dialog down by itself, so a callback has to end it, usually through diDestroyDialogCb. A save's
// OK callback reads the path with diChosenPath, then hands diSaveFileWhole a function that fills
// the open file.
Widget selector_current = nullptr;

// The comparison matters when a second dialog was created before the first one died: the late
// destroy of the first must not clear the pointer to the second.
void selector_forget(Widget w, XtPointer, XtPointer) {
    if (w == selector_current) selector_current = nullptr;
}

// A compound string of the text, freed with the object.
struct SelectorString {
    explicit SelectorString(const char *text) : value(XmStringCreateLocalized(const_cast<char *>(text))) {}
    ~SelectorString() { XmStringFree(value); }
    SelectorString(const SelectorString &) = delete;
    SelectorString &operator=(const SelectorString &) = delete;
    XmString value;
};

// Blanks inside the text stay: "  a b.csv " starts at 2 and ends at 8, which gives the 7
// characters "a b.csv". Text of blanks alone comes back empty, so the callers' test for an empty
// path covers it.
std::string selector_trim(const std::string &text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace

// Answers the parent, not the dialog; the dialog is had from diCurrentFileSelector. The record is
// read during this call, but the client data it points to must live as long as the dialog.
Widget CreateFileSelector(Widget parent, const char *title, DiFileSelectorRec *record) {
    if (!parent || !record) return parent;
    const char *name = title && *title ? title : "FileSelector";
    Arg args[2];
    Cardinal n = 0;
    // The dialog stays up until its callback says it is done.
    XtSetArg(args[n], XmNautoUnmanage, False), ++n;
    Widget dialog = XmCreateFileSelectionDialog(parent, const_cast<char *>(name), args, n);
    selector_current = dialog;
    XtAddCallback(dialog, XmNdestroyCallback, selector_forget, nullptr);
    for (const char *list : {XmNokCallback, XmNcancelCallback, XmNhelpCallback}) XtRemoveAllCallbacks(dialog, list);

    // The title belongs to the dialog shell that Motif created around the selection box.
    XtVaSetValues(XtParent(dialog), XmNtitle, name, nullptr);
    const SelectorString pattern(record->pattern ? record->pattern : "*");
    const SelectorString ok(record->ok_label ? record->ok_label : "OK");
    const SelectorString cancel(record->cancel_label ? record->cancel_label : "Cancel");
    const SelectorString help(record->help_label ? record->help_label : "Help");
    // Wide enough for its title and for the paths in its lists: on its own it
    // would shrink to its buttons.
    XtVaSetValues(dialog, XmNdialogStyle, XmDIALOG_FULL_APPLICATION_MODAL, XmNpattern, pattern.value,
                  XmNhelpLabelString, help.value, XmNcancelLabelString, cancel.value, XmNokLabelString, ok.value,
                  XmNwidth, 480, nullptr);

    Widget help_button = XmFileSelectionBoxGetChild(dialog, XmDIALOG_HELP_BUTTON);
    if (record->help_callback) {
        if (help_button) XtManageChild(help_button);
        XtAddCallback(dialog, XmNhelpCallback, record->help_callback, record->help_data);
    } else if (help_button) {
        XtUnmanageChild(help_button);
    }
    if (record->cancel_callback) {
        XtAddCallback(dialog, XmNcancelCallback, record->cancel_callback, record->cancel_data);
    } else {
        // With automatic unmanaging off, Cancel would otherwise leave the dialog standing.
        XtAddCallback(dialog, XmNcancelCallback, diDestroyDialogCb, nullptr);
    }
    if (record->ok_callback) XtAddCallback(dialog, XmNokCallback, record->ok_callback, record->ok_data);
    XtManageChild(dialog);
    return parent;
}

Widget diCurrentFileSelector() { return selector_current; }

Widget diWindowShell(Widget w) {
    while (w && !XtIsWMShell(w)) w = XtParent(w);
    return w;
}

void diDestroyDialogCb(Widget w, XtPointer, XtPointer) {
    if (Widget shell = XrtGetShell(w)) XtDestroyWidget(shell);
}

std::string diChosenPath(Widget dialog, XtPointer call_data) {
    std::string path;
    const auto *cbs = static_cast<const XmFileSelectionBoxCallbackStruct *>(call_data);
    char *text = nullptr;
    // The callback's own value comes first; without one, the dialog's text field is read. If
    // neither gives text, the pointer stays null, which XtFree accepts, and the path is empty.
    if (cbs && cbs->value) {
        XmStringGetLtoR(cbs->value, const_cast<char *>(XmFONTLIST_DEFAULT_TAG), &text);
    } else if (Widget field = dialog ? XmFileSelectionBoxGetChild(dialog, XmDIALOG_TEXT) : nullptr) {
        text = XmTextFieldGetString(field);
    }
    if (text) path = text;
    XtFree(text);
    return selector_trim(path);
}

DiWatchCursor::DiWatchCursor(Widget w) : w_(w) {
    if (w_) MxStartWatchCursor(w_);
}

DiWatchCursor::~DiWatchCursor() {
    if (w_) MxStopWatchCursor(w_);
}

DiSaveResult diSaveFileWhole(const std::string &path, bool keep_backup, const std::function<bool(std::FILE *)> &write,
                             int mode) {
    DiSaveResult result;
    LibWholeFile out;
    // The order counts: the file is opened before the writer runs, and a writer that answers false
    // returns before either commit.
    if (path.empty() || !out.Open(path, mode < 0 ? LibWholeFile::kUmaskMode : mode) || !write || !write(out.file())) return result;
    result.written = keep_backup ? out.CommitKeepingBackup(path + ".bak", &result.backed_up) : out.Commit();
    // A backup counts as kept only together with a written file.
    if (!result.written) result.backed_up = false;
    return result;
}
