// The planner's Motif start-up: the display, the seven UID files, the
// registered names, the main window with its console, icon, graphics
// contexts and panes, the network view, the switch to the Motif message
// output and the event loop; and the console that follows the main window
// into and out of the iconic state.
#include <X11/Xatom.h>
#include <X11/cursorfont.h>
#include <Xm/Protocols.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "cs_session.h"
#include "di_shared.h"
#include "lib_message.h"
#include "lib_root.h"
#include "pl_dialogs.h"
#include "pl_shell.h"

CpAppResources app_res;
GC mainwin_gc;
MxDrawArea global_draw;
Pixel saturate_pix_bg, saturate_pix_fg;
VwWindowGeometry io_geom, io2_geom;
int iconic = -2;
int shadow;
Widget model_components[CP_MODEL_COMPONENTS];

const char *const cp_uid_files[CP_UID_FILES] = {
    "vantrel_main.uid",     "vantrel_report.uid", "vantrel_model.uid",   "vantrel_sys_stats.uid",
    "vantrel_systemview.uid", "vantrel_ioview.uid", "vantrel_topview.uid",
};

namespace {

const PlViewStartUp *startup_view_calls = nullptr;

// The UID paths handed to Mrm, kept for the process lifetime.
std::vector<std::string> startup_uid_paths;

constexpr int kStartupIconSize = 50;

// The icon: a queue of three jobs before a server, in a frame.
Pixmap startup_icon(Widget shell) {
    DiIconBits bits(kStartupIconSize);
    bits.Frame();
    for (int job = 0; job < 3; ++job)
        for (int x = 5 + job * 7; x < 10 + job * 7; ++x)
            for (int y = 20; y < 31; ++y)
                if (x == 5 + job * 7 || x == 9 + job * 7 || y == 20 || y == 30) bits.Set(x, y);
    for (int x = 26; x < 30; ++x) bits.Set(x, 25);
    for (int a = 0; a < 360; a += 2) {
        const double r = a * 3.14159265358979 / 180.0;
        bits.Set(37 + static_cast<int>(std::lround(8 * std::cos(r))), 25 + static_cast<int>(std::lround(8 * std::sin(r))));
    }
    for (int x = 45; x < 48; ++x) bits.Set(x, 25);
    return bits.Create(shell);
}

// The window manager's close of the main window leaves as Quit does.
void startup_wm_close(Widget, XtPointer, XtPointer) { CpQuit(0); }

void startup_close_help() { MxCloseHelpSystem(0); }

// What leaving asks of the windows: the save question when there is
// unsaved work, else closing the help system.
const CsMotifQuitCalls startup_quit_calls{CreateMsgWindow, startup_close_help};

// An error dialog's Exit ends the program: the session is saved first.
void startup_quit_hook(int) {
    if (nevu_fname.empty()) CsStore("");
}

XtResource startup_resources[] = {
    {const_cast<char *>(XmNfont), const_cast<char *>(XmCFont), const_cast<char *>(XmRFontStruct),
     sizeof(XFontStruct *), 0, const_cast<char *>(XmRString), const_cast<char *>("Fixed")},
};

[[noreturn]] void startup_fail() { std::exit(-1); }

}  // namespace

void PlSaveViewCoordinates() {
    if (startup_view_calls && startup_view_calls->save_coordinates) startup_view_calls->save_coordinates();
}

const PlViewStartUp *PlSetViewStartUp(const PlViewStartUp *calls) {
    const PlViewStartUp *old = startup_view_calls;
    startup_view_calls = calls;
    return old;
}

int InitAppl(const char *) {
    for (Widget &w : model_components) w = nullptr;
    prompt_dialog_box = nullptr;
    return 1;
}

int CpReadIconStyle() {
    shadow = 0;
    if (const char *style = std::getenv("ICON_STYLE")) {
        std::string upper = style;
        for (char &c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        shadow = upper == "PUSHBUTTON" ? 1 : 0;
    }
    return shadow;
}

int CreateMainWindowGC(Display *dpy, Window window, Widget shell) {
    XtVaGetValues(shell, XmNbackground, &whitepixel, XmNforeground, &blackpixel, nullptr);
    XGCValues values{};
    values.foreground = blackpixel;
    values.background = whitepixel;
    values.line_width = 1;
    values.line_style = LineSolid;
    values.cap_style = CapProjecting;
    values.join_style = JoinMiter;
    mainwin_gc = XCreateGC(dpy, window,
                           GCForeground | GCBackground | GCLineWidth | GCLineStyle | GCCapStyle | GCJoinStyle, &values);
    return 1;
}

void WmIconCb(Widget, XtPointer, XEvent *event, Boolean *) {
    if (!event || event->type != PropertyNotify) return;
    const Atom wm_state = XInternAtom(event->xproperty.display, "WM_STATE", True);
    if (wm_state == None || event->xproperty.atom != wm_state) return;
    if (iconic < 0) {
        ++iconic;
        return;
    }
    iconic = iconic ? 0 : 1;
    if (Widget console = GetSessionShellWidget()) XtVaSetValues(console, XmNiconic, iconic ? True : False, nullptr);
}

int DoMotifSetUp(const char *display_name, int argc, char **argv) {
    // 1. Everything said until the window is up goes to the terminal.
    char root_room[LIB_ROOT_SIZE] = {};
    LibGetLibrary64(root_room);
    const std::string root = root_room;
    LibSetUI(LIB_UI_TERMINAL);
    // 2 to 4. Icon style and the UID files.
    CpReadIconStyle();
    const std::string uid_folder = root + "gui/";
    startup_uid_paths.clear();
    for (const char *file : cp_uid_files) startup_uid_paths.push_back(uid_folder + file);
    // 5, 6.
    InitAppl(root.c_str());
    MrmInitialize();
    XtToolkitInitialize();
    app_context = XtCreateApplicationContext();
    // 7. The standard toolkit options of the command line are honoured;
    // an empty name leaves the display to them and to DISPLAY.
    display = XtOpenDisplay(app_context, display_name && *display_name ? display_name : nullptr, sw_long_name,
                            sw_short_name, nullptr, 0, &argc, argv);
    if (!display) {
        LibMessage("NO_DISPLAY", argc > 0 && argv && argv[0] ? argv[0] : "tezo_planner");
        startup_fail();
    }
    const int screen = DefaultScreen(display);
    blackpixel = BlackPixel(display, screen);
    whitepixel = WhitePixel(display, screen);
    // 8, 9. The application shell and its resources.
    Arg shell_args[1];
    XtSetArg(shell_args[0], XmNallowShellResize, True);
    Widget shell = XtAppCreateShell(sw_full_name, nullptr, applicationShellWidgetClass, display, shell_args, 1);
    component[0].shell = shell;
    component[0].main_window = shell;   // the parent of what is fetched from the UID files
    XtGetApplicationResources(shell, &app_res, startup_resources, XtNumber(startup_resources), nullptr, 0);
    // 10, 11. The hierarchy and the names it binds.
    std::vector<char *> paths;
    for (std::string &path : startup_uid_paths) paths.push_back(path.data());
    if (MrmOpenHierarchyPerDisplay(display, static_cast<MrmCount>(paths.size()), paths.data(), nullptr,
                                   &s_MrmHierarchy) != MrmSUCCESS) {
        LibMessage("FATBUG", "Cannot open widget hierarchy!");
        startup_fail();
    }
    PlRegisterNames();
    // 12. The saturation labels' colours.
    const Colormap colours = DefaultColormap(display, screen);
    if (MrmFetchColorLiteral(s_MrmHierarchy, const_cast<char *>("local_red"), display, colours, &saturate_pix_bg) !=
        MrmSUCCESS)
        LibMessage("UNDEFINED", "unable to fetch the saturation background color");
    if (MrmFetchColorLiteral(s_MrmHierarchy, const_cast<char *>("local_wheat"), display, colours,
                             &saturate_pix_fg) != MrmSUCCESS)
        LibMessage("UNDEFINED", "unable to fetch the saturation forground color");
    // 13, 14. The main window (its creation callbacks fill the widget
    // tables); without it there is nothing to show.
    if (!MxFetchWidget("MainWindow", &component[0].widget)) startup_fail();
    Widget main_window = component[0].widget;
    MxCopyGeometry(main_window, shell);
    // 15 to 18.
    diInitFonts();
    XtAddEventHandler(shell, PropertyChangeMask, False, WmIconCb, nullptr);
    MxActivateConsole(main_window);
    XtRealizeWidget(shell);
    XtManageChild(main_window);
    LibSetWindow(main_window);
    XtVaSetValues(shell, XmNdeleteResponse, XmDO_NOTHING, nullptr);
    XmAddWMProtocolCallback(shell, XmInternAtom(display, const_cast<char *>("WM_DELETE_WINDOW"), False),
                            startup_wm_close, nullptr);
    // 19, 20. The flow diagram's graphics context, then the drawing record
    // (it reads the colours the first set).
    CreateMainWindowGC(XtDisplay(shell), XtWindow(main_window), shell);
    global_draw = MxDrawArea{};
    MxSetupDrawArea(&global_draw, nullptr, &main_window);
    // 21 to 24.
    XtVaSetValues(shell, XmNiconPixmap, startup_icon(shell), nullptr);
    if (startup_view_calls && startup_view_calls->create_gcs) startup_view_calls->create_gcs(main_window);
    watch_cursor = XCreateFontCursor(display, XC_watch);
    MxUnmanageWidget(component[21].widget);
    MxUnmanageWidget(component[22].widget);
    // 25. The network view's library and menus.
    if (startup_view_calls && startup_view_calls->build_network_view) startup_view_calls->build_network_view();
    io_geom = VwWindowGeometry{170, 105, 600, 600};
    io2_geom = VwWindowGeometry{180, 110, 600, 600};
    // 26, 27. From here on messages reach dialogs and the console.
    LibSetUI(LIB_UI_MOTIF);
    MxInstallMessageRouting();
    LibSetMessageRouter(CpMessageRouter);
    MxSetQuitHook(startup_quit_hook);
    MxSetTitleName(sw_long_name);
    CsSetMotifQuitCalls(&startup_quit_calls);
    LibMessage("PLAN_BANNER", sw_full_name);
    // 28, 29.
    MxOpenHelpSystem(0);
    Atom wm_state = XInternAtom(display, "WM_STATE", True);
    if (wm_state != None) XmAddProtocols(shell, wm_state, &wm_state, 1);
    return 1;
}

int DoMotifRun(const char *display_name, int argc, char **argv) {
    if (!DoMotifSetUp(display_name, argc, argv)) return 0;
    XtAppMainLoop(app_context);
    return 0;
}
