// The start of the analyzer's windows and the leaving: the start-up record
// from the command line, the display and the UID hierarchy, the registered
// callback names, the main window with its icon, and the exit.
#include <Mrm/MrmAppl.h>
#include <Xm/Protocols.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "di_shared.h"
#include "di_window.h"
#include "lib_memory.h"
#include "lib_message.h"
#include "lib_root.h"
#include "lib_settings.h"
#include "mx_lib.h"
#include "window_internal.h"

namespace {

// Where the command line's data file and names wait for the window.
struct StartPresets {
    // Each of these stays empty when the command line did not give it, and DiApplyStartupPresets
    // then leaves the window's own value in place.
    std::string zkd_file;
    std::string merg_filename;
    std::string report_filename;
};
StartPresets start_presets;
// Holds its own copy of DISPLAY, so the pointer handed to DoMotif does not depend on the
// environment's storage.
std::string start_display_name;

constexpr int kStartIconSize = 50;

// The icon: a bar chart in a frame.
std::vector<unsigned char> start_icon_bits() {
    // Rows are padded to whole bytes: 50 pixels take (50 + 7) / 8 = 7 bytes, 350 for the icon.
    constexpr int row_bytes = (kStartIconSize + 7) / 8;
    std::vector<unsigned char> bits(static_cast<std::size_t>(row_bytes * kStartIconSize), 0);
    // The lowest bit is the leftmost pixel, the order XCreateBitmapFromData reads. Pixel (10, 2)
    // is bit 2 of byte 2 * 7 + 1 = 15.
    auto set = [&](int x, int y) { bits[static_cast<std::size_t>(y * row_bytes + x / 8)] |= 1u << (x % 8); };
    // The frame runs from pixel 2 to pixel 47 on each side.
    for (int i = 2; i < kStartIconSize - 2; ++i) {
        set(i, 2), set(i, kStartIconSize - 3), set(2, i), set(kStartIconSize - 3, i);
    }
    constexpr int heights[] = {14, 26, 20, 34, 10};
    // Bars are 5 pixels wide and start every 8, the first at x = 7 and the last ending at 43. They
    // stand on row 43 and grow upwards, so the one of height 34 begins at row 50 - 6 - 34 = 10.
    for (int b = 0; b < 5; ++b)
        for (int x = 7 + b * 8; x < 12 + b * 8; ++x)
            for (int y = kStartIconSize - 6 - heights[b]; y < kStartIconSize - 6; ++y) set(x, y);
    return bits;
}

// Errors of a request are shown in a box with OK: the window stays (the
// support library's error dialog offers only Exit).
int start_message_router(void *parent, char *text, const char *key, int severity) {
    // Errors raised before DiOpenWindow has set the main window, and those of other severities, go
    // on to MxMessageRouter.
    if (LibGetUI() == LIB_UI_MOTIF && severity == LIB_SEV_ERROR && text && component[0].main_window) {
        MxMsgDialogData request{};
        request.kind = XmDIALOG_ERROR;
        std::snprintf(request.title, sizeof request.title, "%s: Error", di_long_name ? di_long_name : "");
        // The text is passed as an argument, so percent signs in it print as they are; one longer
        // than the field is cut.
        std::snprintf(request.message, sizeof request.message, "%s", text);
        std::snprintf(request.ok_label, sizeof request.ok_label, "%s", "OK");
        // Help explains the message by its key; the box shown last is the
        // only one up, so one copy of its key serves.
        static std::string shown_key;
        shown_key = key ? key : "";
        std::snprintf(request.help_label, sizeof request.help_label, "%s", "Help");
        request.help_function = MxHelpOnMessageCb;
        request.help_data = shown_key.data();
        MxPopMsgGenDialog(parent ? static_cast<Widget>(parent) : component[0].main_window, &request);
        return 1;
    }
    return MxMessageRouter(parent, text, key, severity);
}

void start_wm_close(Widget, XtPointer, XtPointer) { diLeaveProgram(); }

// The window manager's close of the main window leaves as Exit does.
void start_take_wm_close(Widget shell) {
    // Without this Motif would act on the close itself and destroy the shell, besides running the
    // callback that leaves in order.
    XtVaSetValues(shell, XmNdeleteResponse, XmDO_NOTHING, nullptr);
    Atom wm_delete = XmInternAtom(XtDisplay(shell), const_cast<char *>("WM_DELETE_WINDOW"), False);
    XmAddWMProtocolCallback(shell, wm_delete, start_wm_close, nullptr);
}

}  // namespace

int InitAppl(const char *) { return 1; }

// Does not return. The help system is closed under the Motif interface alone, so this can also end
// a run that opened no window.
void CpQuit(Widget, XtPointer, XtPointer) {
    if (LibGetUI() == LIB_UI_MOTIF) MxCloseHelpSystem(0);
    std::exit(0);
}

// Mrm looks callback names up when it fetches a widget, so this must run before the first fetch. A
// callback named in the UID file needs its entry here or in MxRegisterNames.
void DiRegisterNames() {
    // The help callbacks (MxHelpContextCb to MxHelpGlossaryCb) are the
    // support library's, registered by MxRegisterNames.
    MxRegisterNames();
    static MrmRegisterArg names[] = {
        {const_cast<char *>("CloseCb"), reinterpret_cast<XtPointer>(CloseCb)},
        {const_cast<char *>("CpQuit"), reinterpret_cast<XtPointer>(CpQuit)},
        {const_cast<char *>("DiCreateWidgetCb"), reinterpret_cast<XtPointer>(DiCreateWidgetCb)},
        {const_cast<char *>("DiActivateCb"), reinterpret_cast<XtPointer>(DiActivateCb)},
        {const_cast<char *>("DiChangeDataSourceCb"), reinterpret_cast<XtPointer>(DiChangeDataSourceCb)},
        {const_cast<char *>("DiReduceOptionsCb"), reinterpret_cast<XtPointer>(DiReduceOptionsCb)},
        {const_cast<char *>("DiRivovavOptionsCb"), reinterpret_cast<XtPointer>(DiRivovavOptionsCb)},
    };
    MrmRegisterNames(names, static_cast<MrmCount>(std::size(names)));
}

// Starts both records afresh and copies each text, so the request may be freed afterwards. It must
// run before DiOpenWindow, which applies the result.
void DiTakeStartupRequest(const DiCmdLine &request) {
    di_initapp = DiWinOptions{};
    di_initapp.data_source = DI_SOURCE_ZKD;
    if (request.start_time_str) di_initapp.start_time_str = request.start_time_str;
    if (request.end_time_str) di_initapp.end_time_str = request.end_time_str;
    std::string root = request.root_dir ? request.root_dir : "";
    if (root.empty()) {
        char buffer[LIB_ROOT_SIZE] = {};
        LibGetLibrary64(buffer);
        root = buffer;
    }
    // One trailing slash is dropped, so "/opt/x/" becomes "/opt/x", while a bare "/" is kept.
    if (root.size() > 1 && root.back() == '/') root.pop_back();
    di_initapp.install_root = root;
    start_presets = StartPresets{};
    // A path without the flag is ignored.
    if ((request.flags & DI_FLAG_ZKDUNIX) && request.zkdunix_path) start_presets.zkd_file = request.zkdunix_path;
    if (request.merg_filename) start_presets.merg_filename = request.merg_filename;
    if (request.report_filename) start_presets.report_filename = request.report_filename;
}

void DiApplyStartupPresets() {
    // If the file is not accepted, the period and default names stay untouched, but output names
    // from the command line are still taken over below.
    if (!start_presets.zkd_file.empty() && diAcceptZkdFile(start_presets.zkd_file.c_str())) {
        diUpdateSensitivity(nullptr);
        // The command line's period wins over the file's day.
        struct tm given {};
        if (!di_initapp.start_time_str.empty()) {
            // DiSetTime works on a copy, which spares di_default_opt, and di_opt takes the copy as
            // the call left it.
            given = di_default_opt.start_time;
            DiSetTime(di_start_time, &given, 0);
            di_opt.start_time = given;
            di_opt.start_time_str = diComposeTime(&di_opt.start_time);
        }
        if (!di_initapp.end_time_str.empty()) {
            given = di_default_opt.end_time;
            DiSetTime(di_end_time, &given, 0);
            di_opt.end_time = given;
            di_opt.end_time_str = diComposeTime(&di_opt.end_time);
        }
        // Runs after the period is settled, because the default names are made from the start
        // time. Names given on the command line then replace them.
        diSetDefaultOutputNames(&di_opt, &di_opt.start_time, 1);
    }
    if (!start_presets.merg_filename.empty()) di_opt.merg_filename = start_presets.merg_filename;
    if (!start_presets.report_filename.empty()) di_opt.report_filename = start_presets.report_filename;
}

void motifmain(int argc, char **argv) {
    CpInitVersion();
    LibSetUI(LIB_UI_TERMINAL);
    LibSetUI(LIB_UI_STARTUP);
    const char *name = std::getenv("DISPLAY");
    start_display_name = name ? name : "";
    LibSetTerminalKind(2);
    if (LibTERMINAL() < 0) std::exit(-1);
    LibSetUI(LIB_UI_TERMINAL);
    LibReadResources("~/.wqhrc");
    LibSetUI(LIB_UI_STARTUP);
    LibSetUI(LIB_UI_MOTIF);
    // An unset DISPLAY goes on as null, not as an empty name, which lets XtOpenDisplay search for
    // the display itself, in the arguments too.
    DoMotif(name ? start_display_name.c_str() : nullptr, argc, argv);
}

void DoMotif(const char *display_name, int argc, char **argv) {
    DiOpenWindow(display_name, argc, argv);
    // The program normally ends inside this loop, through CpQuit.
    XtAppMainLoop(app_context);
    std::exit(0);
}

void DiOpenWindow(const char *display_name, int argc, char **argv) {
    // Until there is a window, failures have to be reported on the terminal.
    LibSetUI(LIB_UI_TERMINAL);
    char root[LIB_ROOT_SIZE] = {};
    LibGetLibrary64(root);
    // No slash is added, so the root has to end in one.
    const std::string uid = std::string(root) + "gui/vantrel_di.uid";
    InitAppl(root);

    // Mrm has to be initialized before the toolkit.
    MrmInitialize();
    XtToolkitInitialize();
    app_context = XtCreateApplicationContext();
    // Xt takes the options it knows out of argv and lowers argc to match.
    display = XtOpenDisplay(app_context, display_name, sw_long_name, sw_short_name, nullptr, 0, &argc, argv);
    if (!display) {
        char text[600];
        std::snprintf(text, sizeof text, "%s:  Can't open display\n", argc > 0 && argv[0] ? argv[0] : "");
        LibMessage("UNDEFINED", text);
        std::exit(-1);
    }
    char *files[] = {const_cast<char *>(uid.c_str())};
    if (MrmOpenHierarchyPerDisplay(display, 1, files, nullptr, &s_MrmHierarchy) != MrmSUCCESS) {
        LibMessage("UNDEFINED", "can't open hierarchy");
        std::exit(-1);
    }
    DiRegisterNames();
    const int screen = DefaultScreen(display);
    blackpixel = BlackPixel(display, screen);
    whitepixel = WhitePixel(display, screen);
    MxInstallMessageRouting();
    // Set after the general routing so that this router is the one in force; it passes on what it
    // does not show itself.
    LibSetMessageRouter(start_message_router);
    LibSetUI(LIB_UI_MOTIF);
    DiRegisterWip();
    DiRegisterDoneMessage();
    DiRegisterHotSpot();
    // The viewer adds its entries to a copy of the current hooks and stores that, so hooks set
    // earlier survive.
    DiRegisterReportViewer();

    int init_tag = 0;
    // Expected to fill component[3], which the check below relies on. The tag goes by address, as
    // client data does in a real callback.
    DiActivateCb(nullptr, &init_tag, nullptr);
    if (!component[3].shell || !component[3].widget) {
        LibSetUI(LIB_UI_TERMINAL);
        LibMessage("UNDEFINED", "can't fetch the window di_main_window");
        std::exit(-1);
    }
    diInitFonts();

    Widget shell = component[3].shell;
    component[3].main_window = component[3].widget;
    // Set before the presets are applied, so an error about the command line's file comes up in a
    // box over the main window.
    component[0].main_window = component[3].widget;
    // The command line's file and names are in place before the window
    // shows: what the user sees can be run at once.
    DiApplyStartupPresets();
    XtVaSetValues(shell, XmNtitle, di_full_name, XmNiconName, "Tezo Rivovav", nullptr);
    start_take_wm_close(shell);
    // Managed before the shell is realized, so the shell can take its size from its child.
    MxManageChild(component[3].widget);
    XtRealizeWidget(shell);
    MxPlaceTopLevelWidget(shell, 2, 2);
    component[0].shell = shell;
    component[0].main_window = component[3].widget;
    component[0].widget = component[3].widget;
    LibSetWindow(component[3].widget);
    MxForceUpdate(shell);
    MxOpenHelpSystem(0);

    const std::vector<unsigned char> bits = start_icon_bits();
    // The bits are copied into the pixmap, so the vector may go when the function ends.
    Pixmap icon = XCreateBitmapFromData(display, DefaultRootWindow(display),
                                        reinterpret_cast<const char *>(bits.data()), kStartIconSize, kStartIconSize);
    XtVaSetValues(shell, XmNiconPixmap, icon, nullptr);
    watch_cursor = XCreateFontCursor(display, 150);
}

// The clean-up has to come before CpQuit, which does not return. diCloseWindowParts also deletes
// the last run's report if nobody kept it; without that step the file would be left behind.
void diLeaveProgram() {
    diFreeSourcePeriods();
    diCloseWindowParts();
    diFreeFileSelections();
    CpQuit();
}
