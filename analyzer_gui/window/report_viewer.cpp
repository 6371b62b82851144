// The report viewer: the tabular report of the last run with its name and
// period, a search through its text, Save, Save As and Close. A report a
// run wrote is deleted on closing unless it was kept.
#include <Xm/Protocols.h>
#include <Xm/Text.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <sstream>
#include <algorithm>
#include <string>

#include "di_shared.h"
#include "di_window.h"
#include "lib_dates.h"
#include "lib_message.h"
#include "lib_wholefile.h"
#include "mx_lib.h"

namespace {

Widget viewer_shell;
Widget viewer_window;
std::string viewer_current;     // the report on show
bool viewer_run_report;         // tabrpt_path was written by the last run and not kept

struct ViewerSearch {
    bool active = false;
    XmTextPosition start = 0;
    XmTextPosition end_mark = 0;
    XmTextPosition previous_end = 0;
    std::size_t length = 0;
};
ViewerSearch viewer_search;

Widget viewer_widget(int tag) { return di_win_widgets[tag]; }

void viewer_raise() {
    if (viewer_shell && XtWindow(viewer_shell)) XRaiseWindow(XtDisplay(viewer_shell), XtWindow(viewer_shell));
}

std::string viewer_time(const struct tm *time) {
    if (!time) return "Undefined";
    struct tm t = *time;
    t.tm_isdst = -1;
    std::mktime(&t);
    char text[64] = {};
    LibStrftime(text, sizeof text, "%a %b %d %X %Y", &t);
    return text;
}

void viewer_search_key(Widget w, XtPointer, XEvent *event, Boolean *) { diProcessEvents(w, 99, event); }

// Shows the match at `at`: scrolled to the top, highlighted, the cursor on it.
void viewer_show_match(Widget text, XmTextPosition at, std::size_t length) {
    XmTextSetTopCharacter(text, at);
    XmTextSetHighlight(text, at, at + static_cast<XmTextPosition>(length), XmHIGHLIGHT_SELECTED);
    XmTextSetInsertionPosition(text, at);
    viewer_search.start = at + 1;
}

bool viewer_same_file(const std::string &a, const std::string &b) {
    struct stat sa {}, sb {};
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

// Copies the report to `target` whole or not at all, with its permission
// bits and its access and modification times.
bool viewer_copy(const std::string &source, const std::string &target) {
    struct stat st {};
    std::ifstream in(source, std::ios::binary);
    if (!in || ::stat(source.c_str(), &st) != 0) return false;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    LibWholeFile out;
    if (!out.Open(target, static_cast<int>(st.st_mode & 07777)) || !out.Write(bytes.str()) || !out.Commit())
        return false;
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    return ::utimensat(AT_FDCWD, target.c_str(), times, 0) == 0;
}

}  // namespace

Widget diTabRptDialog() { return viewer_window; }

void diNoteRunReport() { viewer_run_report = !di_opt.tabrpt_path.empty(); }

int diDisplayTabRpt(Widget, const char *path, struct tm *start, struct tm *end) {
    struct stat st {};
    if (!path || ::stat(path, &st) != 0 || st.st_size <= 0) return 0;
    bool created = false;
    if (!viewer_window) {
        if (!MxFetchTopLevelWidget("di_tab_dialog", &viewer_window, &viewer_shell, 0)) return 0;
        created = true;
        if (report_fontlist && viewer_widget(97)) XtVaSetValues(viewer_widget(97), XmNfontList, report_fontlist, nullptr);
        if (Widget search = viewer_widget(99))
            XtAddEventHandler(search, KeyPressMask | KeyReleaseMask, False, viewer_search_key, nullptr);
        // The window manager's close is Close.
        XtVaSetValues(viewer_shell, XmNdeleteResponse, XmDO_NOTHING, nullptr);
        Atom wm_delete = XmInternAtom(XtDisplay(viewer_shell), const_cast<char *>("WM_DELETE_WINDOW"), False);
        XmAddWMProtocolCallback(viewer_shell, wm_delete, [](Widget, XtPointer, XtPointer) { diCloseTabRpt(91); },
                                nullptr);
    }
    XtVaSetValues(viewer_shell, XmNtitle, "Tezo Rivovav Report", nullptr);
    MxTextSetString(viewer_widget(96), path);
    const std::string period = "From: " + viewer_time(start) + "   To: " + viewer_time(end);
    MxSetLabelText(viewer_widget(95), period.c_str());
    MxTextSetString(viewer_widget(99), "");
    const int loaded = MxFileToWidget(path, viewer_widget(97));
    if (Widget text = viewer_widget(97)) {
        // A page break of the report is shown as the empty line it stands
        // for, not as a character the font has no glyph for.
        if (char *all = XmTextGetString(text)) {
            std::string shown(all);
            XtFree(all);
            if (shown.find('\f') != std::string::npos) {
                std::replace(shown.begin(), shown.end(), '\f', '\n');
                XmTextSetString(text, shown.data());
            }
        }
        XmTextSetInsertionPosition(text, 0);
        XmTextSetTopCharacter(text, 0);
    }
    if (MxIsManaged(viewer_window) && XtWindow(viewer_shell)) {
        viewer_raise();
    } else {
        MxManageChild(viewer_window);
        XtRealizeWidget(viewer_shell);
        XtMapWidget(viewer_shell);
        if (created) MxPlaceTopLevelWidget(viewer_shell, 2, 2);
    }
    diAddTabGroupChildren(viewer_window);
    if (Widget search = viewer_widget(99)) XmProcessTraversal(search, XmTRAVERSE_CURRENT);
    viewer_current = path;
    viewer_search = ViewerSearch{};
    return loaded;
}

void diTabRptSearchCb(Widget) {
    Widget text = viewer_widget(97);
    char *typed = MxTextGetString(viewer_widget(99));
    const std::string wanted = typed ? typed : "";
    XtFree(typed);
    if (!text) return;
    if (wanted.empty()) {
        char *label = MxGetLabelText(viewer_widget(98));
        LibMessage("INVLD_INPUT", label ? label : "Search");
        XtFree(label);
        viewer_raise();
        return;
    }
    ViewerSearch &s = viewer_search;
    if (s.active) {
        XmTextSetHighlight(text, s.start - 1, s.start - 1 + static_cast<XmTextPosition>(s.length), XmHIGHLIGHT_NORMAL);
    } else {
        s = ViewerSearch{};
        s.active = true;
    }
    s.length = wanted.size();
    char *needle = const_cast<char *>(wanted.c_str());
    XmTextPosition at = 0;
    bool found = XmTextFindString(text, s.start, needle, XmTEXT_FORWARD, &at);
    if (!found) {
        s.end_mark = XmTextGetLastPosition(text);
        found = XmTextFindString(text, s.end_mark, needle, XmTEXT_BACKWARD, &at);
    }
    if (!found) {
        s.end_mark = 0;
        LibMessage("NOT_FOUND", wanted.c_str());
        viewer_raise();
        return;
    }
    viewer_show_match(text, at, s.length);
    if (s.end_mark > 0 && s.end_mark == s.previous_end) {
        // After the last match shown twice: the bell, and the first again.
        XmTextSetHighlight(text, at, at + static_cast<XmTextPosition>(s.length), XmHIGHLIGHT_NORMAL);
        XBell(XtDisplay(text), 100);
        s.start = s.end_mark = s.previous_end = 0;
        if (XmTextFindString(text, 0, needle, XmTEXT_FORWARD, &at)) viewer_show_match(text, at, s.length);
    } else {
        s.previous_end = s.end_mark;
    }
}

int diCloseTabRpt(int tag) {
    if (viewer_window) {
        MxUnmanageWidget(viewer_window);
        if (viewer_shell && XtIsRealized(viewer_shell)) XtUnmapWidget(viewer_shell);
    }
    // Only the report the last run wrote, and nobody kept, is deleted; a
    // name chosen in the options dialog never is.
    if ((tag == 91 || tag == 94) && viewer_run_report && !viewer_current.empty() && !di_opt.tabrpt_path.empty())
        ::unlink(di_opt.tabrpt_path.c_str());
    di_opt.tabrpt_path.clear();
    viewer_run_report = false;
    viewer_current.clear();
    return tag;
}

int diSaveTabRpt(int, const char *path) {
    if (!path || !*path) return 0;
    LibMessage("FILE_WRITTEN", path);
    di_opt.tabrpt_path.clear();
    viewer_run_report = false;
    viewer_raise();
    return 1;
}

int diSaveAsTabRpt(int tag, const char *path) {
    if (!path || !*path) {
        LibMessage("NOOPEN", "");
        viewer_raise();
        return 0;
    }
    // Without a report on show there is nothing to copy or keep.
    if (viewer_current.empty()) return 0;
    if (!viewer_same_file(viewer_current, path) && !viewer_copy(viewer_current, path)) {
        // The report stays as it was: deleted on closing unless kept.
        LibMessage("NOWRITE", path);
        viewer_raise();
        return 0;
    }
    return diSaveTabRpt(tag, path);
}

void DiRegisterReportViewer() {
    DiWindowHooks hooks = DiGetWindowHooks();
    hooks.show_report = [](const char *path, struct tm *start, struct tm *end) {
        diNoteRunReport();
        diDisplayTabRpt(nullptr, path, start, end);
    };
    hooks.report_shown = diTabRptDialog;
    hooks.close_report = [] { diCloseTabRpt(94); };
    DiSetWindowHooks(hooks);
}

const std::string &diCurrentReport() { return viewer_current; }
