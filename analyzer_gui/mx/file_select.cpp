// The one file-selection dialog of a program, shared by every file choice.
#include <X11/IntrinsicP.h>
#include <Xm/FileSB.h>
#include <Xm/List.h>
#include <Xm/SelectioB.h>

#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

#include <string>

#include "lib_files.h"
#include "lib_memory.h"
#include "lib_message.h"
#include "mx_lib.h"

namespace {

// Fills one file selection dialog from a caller's request and hands the user's choice back through
// that same request. MxSelectFile creates the dialog or reuses the existing one, points
// select_current at the request and shows it. OK runs fileSelectCb, which stores the chosen folder
// and path in the request, checks them, sets its status and calls its function. The request must
// therefore stay valid for as long as the dialog can be answered. Every search or resize also
// queues a pass that evens out the two lists.
Widget select_dialog;
MxFileSelectData *select_current;

// Selector codes whose lists take several files.
constexpr int kSelectMultiA = 107;
constexpr int kSelectMultiB = 111;

// The copy comes from LibValloc, so it is released with LibVfree, as MxFileSelectDataFree does,
// and not with XtFree. The text must not be null.
char *select_copy(const char *text) {
    const std::size_t n = std::strlen(text);
    char *copy = static_cast<char *>(LibValloc(n + 1));
    std::memcpy(copy, text, n + 1);
    return copy;
}

bool select_is_model_or_output(const char *path) {
    for (const char *suffix : {".proc", ".merg", ".log", ".cls"})
        if (LibCheckFilenameSuffix(path, suffix)) return true;
    return false;
}

// The folder of a path when it is not an existing folder; empty otherwise.
std::string select_missing_folder(const char *path) {
    std::string p(path ? path : "");
    const auto first = p.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    // Blanks around a typed path are dropped first. "/data/run1/a.log" then gives the folder
    // "/data/run1", "/a.log" gives "/", and a bare "a.log" has no folder to test and returns
    // empty.
    p = p.substr(first, p.find_last_not_of(" \t") - first + 1);
    const auto slash = p.rfind('/');
    if (slash == std::string::npos) return {};
    const std::string folder = slash == 0 ? std::string("/") : p.substr(0, slash);
    struct stat status {};
    // A plain file in the folder's place counts as missing too, since only a directory passes.
    if (stat(folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) return {};
    return folder;
}

void select_forget(Widget w, XtPointer, XtPointer) {
    // A destroy can finish after a new dialog has been made, so the pointer is cleared only when
    // it still names the widget being destroyed.
    if (select_dialog == w) select_dialog = nullptr;
}

// The caller owns the result and frees it with XmStringFree.
XmString select_string(const char *text) { return XmStringCreateLocalized(const_cast<char *>(text)); }

constexpr Dimension kSelectWidth = 560, kSelectHeight = 440;

// The dialog lays its two lists out by what they held before each search: a
// folder of long names can leave the Directories list a sliver. Once a
// search or a resize is laid out, the two lists are given an even share of
// their row, their labels above them.
XmSearchProc select_file_search;

void select_even_lists(XtPointer, XtIntervalId *) {
    // The dialog may have been closed between queuing and running, so the pointer is read again
    // here rather than passed along.
    if (!select_dialog) return;
    Widget dirs = XmFileSelectionBoxGetChild(select_dialog, XmDIALOG_DIR_LIST);
    Widget files = XmFileSelectionBoxGetChild(select_dialog, XmDIALOG_LIST);
    Widget files_label = XmFileSelectionBoxGetChild(select_dialog, XmDIALOG_LIST_LABEL);
    if (!dirs || !files || !files_label) return;
    Widget left = XtParent(dirs), right = XtParent(files);
    // Without borders, a left list at x 10 of width 100 and a right one at x 120 of width 400 give
    // a gap of 10 and a room of 500. Each list becomes 250 wide and the right one moves to x 270.
    const int gap = right->core.x - (left->core.x + left->core.width + 2 * left->core.border_width);
    const int room = right->core.x + right->core.width + 2 * right->core.border_width - left->core.x - gap;
    const int half = room / 2 - 2 * left->core.border_width;
    // A difference of one pixel is left alone, so lists that are already even are not configured
    // again.
    if (gap < 0 || half < 1 || std::abs(half - left->core.width) <= 1) return;
    const int right_x = left->core.x + half + 2 * left->core.border_width + gap;
    XtConfigureWidget(left, left->core.x, left->core.y, static_cast<Dimension>(half), left->core.height,
                      left->core.border_width);
    XtConfigureWidget(right, static_cast<Position>(right_x), right->core.y,
                      static_cast<Dimension>(room - half - 2 * left->core.border_width - 2 * right->core.border_width),
                      right->core.height, right->core.border_width);
    XtMoveWidget(files_label, static_cast<Position>(right_x), files_label->core.y);
}

void select_even_later(Widget w) {
    // A delay of zero runs the pass from the event loop, after the current search or resize has
    // returned and its layout is in place.
    XtAppAddTimeOut(XtWidgetToApplicationContext(w), 0, select_even_lists, nullptr);
}

void select_search_then_even(Widget w, XtPointer search) {
    if (select_file_search) select_file_search(w, search);
    select_even_later(w);
}

void select_resized(Widget w, XtPointer, XEvent *event, Boolean *) {
    // StructureNotifyMask also delivers map, unmap and similar events, which leave the sizes
    // unchanged.
    if (event->type == ConfigureNotify) select_even_later(w);
}

}  // namespace

Widget MxFileSelectDialog() { return select_dialog; }

MxFileSelectData *MxFileSelectDataInit(MxFileSelectData *request) {
    if (!request) return nullptr;
    // Nothing is freed here, so a request that already holds strings goes through
    // MxFileSelectDataFree instead. The function and status fields keep their values.
    request->selector = nullptr;
    request->directory = request->selection = request->pattern = request->title = nullptr;
    return request;
}

MxFileSelectData *MxFileSelectDataFree(MxFileSelectData *request) {
    if (!request) return nullptr;
    LibVfree(&request->directory);
    LibVfree(&request->selection);
    LibVfree(&request->pattern);
    LibVfree(&request->title);
    return MxFileSelectDataInit(request);
}

char *MxSelectFileTitle(Widget button) {
    if (!button) return nullptr;
    char *label = MxGetLabelText(button);
    if (!label) return nullptr;
    std::string part(label);
    XtFree(label);
    // The label is cut at its first dot, so "Load Model..." gives "File Selection: Load Model".
    // MxHelpWindowName recognises the "File Selection:" prefix to find the help page, so the two
    // must agree. The caller owns the returned string.
    if (const auto dot = part.find('.'); dot != std::string::npos) part.resize(dot);
    return select_copy(("File Selection: " + part).c_str());
}

Widget MxSelectFile(Widget requester, MxFileSelectData *request, int) {
    if (!request || !requester) return requester;
    Arg args[12];
    Cardinal n = 0;
    XmString strings[4] = {};
    // OK leaves the dialog up, so a refused choice can be corrected; taking it down is left to
    // MxSelectFileClose or MxFileSelectUnmanage.
    XtSetArg(args[n], XmNautoUnmanage, False); ++n;
    XtSetArg(args[n], XmNdialogStyle, XmDIALOG_FULL_APPLICATION_MODAL); ++n;
    if (request->directory && *request->directory) {
        strings[0] = select_string(request->directory);
        XtSetArg(args[n], XmNdirectory, strings[0]); ++n;
    }
    if (request->selection && *request->selection) {
        strings[1] = select_string(request->selection);
        XtSetArg(args[n], XmNdirSpec, strings[1]); ++n;
    }
    if (request->pattern && *request->pattern) {
        strings[2] = select_string(request->pattern);
        XtSetArg(args[n], XmNpattern, strings[2]); ++n;
    }
    strings[3] = select_string(request->title && *request->title ? request->title : "File Selection");
    XtSetArg(args[n], XmNdialogTitle, strings[3]); ++n;

    if (select_dialog) {
        XtSetValues(select_dialog, args, n);
    } else {
        // Room for the full paths of collector files; the dialog keeps its
        // size whatever a folder holds.
        XtSetArg(args[n], XmNresizePolicy, XmRESIZE_NONE); ++n;
        XtSetArg(args[n], XmNwidth, kSelectWidth); ++n;
        XtSetArg(args[n], XmNheight, kSelectHeight); ++n;
        select_dialog = XmCreateFileSelectionDialog(requester, const_cast<char *>("FileSelection"), args, n);
        // The default search procedure is saved before it is replaced. In the other order the
        // wrapper would save itself and call itself without end.
        XtVaGetValues(select_dialog, XmNfileSearchProc, &select_file_search, nullptr);
        XtVaSetValues(select_dialog, XmNfileSearchProc, select_search_then_even, nullptr);
        XtAddEventHandler(select_dialog, StructureNotifyMask, False, select_resized, nullptr);
        // The callback gets the address of select_current, not its value, so a dialog reused for
        // another request reports to the newest one without adding the callback again.
        XtAddCallback(select_dialog, XmNokCallback, fileSelectCb, &select_current);
        XtAddCallback(select_dialog, XmNcancelCallback, MxSelectFileClose, nullptr);
        XtAddCallback(select_dialog, XmNhelpCallback, MxHelpWindowCb, select_dialog);
        XtAddCallback(select_dialog, XmNdestroyCallback, select_forget, nullptr);
    }
    const bool multi = request->selector && (*request->selector == kSelectMultiA || *request->selector == kSelectMultiB);
    Widget files = XmFileSelectionBoxGetChild(select_dialog, XmDIALOG_LIST);
    Widget dirs = XmFileSelectionBoxGetChild(select_dialog, XmDIALOG_DIR_LIST);
    if (files) {
        // The policy is set on every use because the dialog may last have served the other kind of
        // request. fileSelectIsSingle reads it back when OK is pressed.
        XtVaSetValues(files, XmNselectionPolicy, multi ? XmEXTENDED_SELECT : XmBROWSE_SELECT, nullptr);
        XmListSetPos(files, 1);
        XmListDeselectAllItems(files);
    }
    if (dirs) {
        XmListSetPos(dirs, 1);
        XmListDeselectAllItems(dirs);
    }
    select_current = request;
    MxManageChild(select_dialog);
    // Creating the dialog ran its first search before the wrapper was installed, so the lists are
    // evened once more here.
    select_even_later(select_dialog);
    // The widget keeps its own copies of these strings, and unused slots are null.
    for (XmString s : strings)
        if (s) XmStringFree(s);
    return requester;
}

void MxSelectFileClose(Widget dialog, XtPointer, XtPointer) {
    Widget w = dialog ? dialog : select_dialog;
    if (!w) return;
    MxUnmanageWidget(w);
    // The pointer is cleared before the destroy, which Xt may put off until the running callback
    // returns. A new request made meanwhile then creates a fresh dialog instead of reusing a dying
    // one.
    if (w == select_dialog) select_dialog = nullptr;
    // XmCreateFileSelectionDialog puts the box inside a dialog shell of its own. Destroying the
    // shell takes the box with it, while destroying the box alone would leave the shell behind.
    XtDestroyWidget(XtParent(w) && XtIsShell(XtParent(w)) ? XtParent(w) : w);
}

// Hides the dialog but keeps it, so the next MxSelectFile reuses it.
void MxFileSelectUnmanage() { MxUnmanageWidget(select_dialog); }

int fileSelectIsSingle(Widget w) {
    if (!w || !XmIsSelectionBox(w)) return 0;
    Widget files = XmSelectionBoxGetChild(w, XmDIALOG_LIST);
    if (!files) return 0;
    unsigned char policy = 0;
    XtVaGetValues(files, XmNselectionPolicy, &policy, nullptr);
    return policy == XmSINGLE_SELECT || policy == XmBROWSE_SELECT ? 1 : 0;
}

int MxDirStatus(const char *path, int write_check, int file_required) {
    if (!path) return 1;
    std::string copy(path, strnlen(path, 1023));
    const auto first = copy.find_first_not_of(" \t");
    copy = first == std::string::npos ? std::string() : copy.substr(first, copy.find_last_not_of(" \t") - first + 1);
    // Unreadable or unwritable choices are the caller's to judge; only a
    // folder where a file is wanted is refused here.
    int file_wanted = file_required;
    // file_wanted goes in as the demand for a file and is read back afterwards; a required file
    // whose flag comes back zero is refused. The problem text is only released.
    char *problem = LibDirPermission(copy.c_str(), write_check, &file_wanted);
    LibVfree(&problem);
    if (file_required && !file_wanted) {
        LibMessage("INVLD_FILE_SEL", path);
        return 0;
    }
    return 1;
}

void fileSelectCb(Widget dialog, XtPointer request_address, XtPointer call_data) {
    auto **address = static_cast<MxFileSelectData **>(request_address);
    MxFileSelectData *request = address ? *address : nullptr;
    if (!request) return;
    auto *cbs = static_cast<XmFileSelectionBoxCallbackStruct *>(call_data);
    if (cbs) {
        // The old strings go before the new ones are stored. Without call data the request keeps
        // its earlier selection, and that is what gets checked.
        LibVfree(&request->directory);
        LibVfree(&request->selection);
        char *dir = MxCvtXmStringToChar(cbs->dir);
        char *value = MxCvtXmStringToChar(cbs->value);
        request->directory = select_copy(dir ? dir : "");
        request->selection = select_copy(value ? value : "");
        // MxCvtXmStringToChar results are released with XtFree, while the request holds LibValloc
        // copies.
        XtFree(dir);
        XtFree(value);
    }
    if (!request->function) return;
    // Status starts as refused and turns 0 only when a check passes. The function is called either
    // way, so it must look at status before using the selection.
    request->status = 1;
    const int single = fileSelectIsSingle(dialog);
    const char *path = request->selection ? request->selection : "";
    if (const std::string folder = select_missing_folder(path); !folder.empty()) {
        // A typed folder that is not there can hold no file to read or write.
        LibMessage("INVLD_DIR", folder.c_str());
    } else if (select_is_model_or_output(path)) {
        // Output and model files: a folder never stands for the file.
        if (MxDirStatus(path, 1, 1)) request->status = 0;
    } else if (MxDirStatus(path, 0, single)) {
        request->status = 0;
    }
    request->function(dialog, request, call_data);
}
