// The planner's what-if windows: the main window's callbacks (its buttons,
// panes and flow diagram, the analyzer started from it) and the calls
// through which the report and graph windows plug into it.
#pragma once

#include <sys/types.h>

#include <Xm/Xm.h>

#include <array>
#include <vector>

// Gives the what-if windows' entries of the registered names their
// procedures (PlFillProcedures); the program calls it before DoMotif.
void WhatIfRegisterProcedures();

// ------------------------------------------------------- the main window

// Main window action numbers (client data of MainActivateCb).
enum : int {
    MAIN_START_ANALYZER = 3,     // 3 and 4
    MAIN_WORKLOAD_PANE = 5,
    MAIN_MODEL_PANE = 6,
    MAIN_REPORT_WINDOW = 7,
    MAIN_CONSOLE = 10,
    MAIN_GRAPH_WINDOW = 13,
    MAIN_MAIN_PANE = 100,
};
// The three panes of the main window's work area, by component entry.
enum : int { MAIN_PANE_MAIN = 20, MAIN_PANE_MODEL = 21, MAIN_PANE_WORKLOAD = 22 };

// The main window's buttons by action number (pointed to by the client
// data), under the watch cursor: 1, 2 nothing; 3, 4 start the analyzer with
// windows; 5, 6 and 100 show the workload, model and main pane; 7 the
// report window; 10 the session console; 13 the graph window; any other
// INVALID_OPTION.
void MainActivateCb(Widget w, XtPointer action, XtPointer call_data);
// Creation callback: the widget becomes component[tag].widget (the panes
// 20 to 22; entry 7 is the report window, so no main-window widget takes
// tag 7).
void MainCreateCb(Widget w, XtPointer tag, XtPointer call_data);
// Expose callback of the flow diagram's drawing areas: draws the lines and
// arrowheads of the area's tag with mainwin_gc.
void MainExposeCb(Widget w, XtPointer tag, XtPointer call_data);
// Unmaps the window of the widget's parent.
void CloseOneUpCb(Widget w, XtPointer client_data, XtPointer call_data);
// Unmanages the widget's fourth ancestor (the dialog that holds the button).
void UnmanageCb(Widget w, XtPointer client_data, XtPointer call_data);
// The report window's close by the window manager: it stays open.
void ReportWindowCloseCb(Widget w, XtPointer client_data, XtPointer call_data);

// Shows a pane (20, 21 or 22) in the main window's scrolled work area.
void MainShowPane(int entry);

// One line and one arrowhead of the flow diagram, in the drawing area's
// pixels; an arrowhead is a filled polygon of four points around its anchor.
struct MainFlowLine {
    short x1, y1, x2, y2;
};
struct MainFlowArrow {
    short kind, x, y;
};
// What one drawing area shows (empty for a tag that draws nothing).
struct MainFlowDrawing {
    std::vector<MainFlowLine> lines;
    std::vector<MainFlowArrow> arrows;
    bool circle = false;    // the full circle in the box at (27, 2), 74 by 74
};
MainFlowDrawing MainFlowOf(int tag);
std::array<XPoint, 4> MainArrowPoints(int kind, int x, int y);
void mainDrawLine(Widget area, int x1, int y1, int x2, int y2);
void mainDrawArrow(Widget area, int kind, int x, int y);

// Actions 3 and 4: starts "bin/tezo_rivovav -motif" of the install root
// beside the planner (NO_DI_UI when it is not there).
void MainStartAnalyzer();
// The analyzer processes started from the main window and not yet reaped
// (they are reaped from the event loop when they end).
std::vector<pid_t> MainAnalyzerChildren();

// ------------------------------------------ the report and graph windows

// What the main window's action 7 needs of the report window: its widget
// table (made once, before the window is first fetched), recording and
// showing the fetched window, and adding the nodes loaded since it was
// built to its node menu. Until they are filled action 7 says UNDEFINED.
struct MainReportWindowCalls {
    void (*alloc_widgets)(Widget parent);
    void (*activate_reporting)(Widget *window);
    void (*refresh_node_menu)();
};
const MainReportWindowCalls *MainSetReportWindowCalls(const MainReportWindowCalls *calls);
// The graph window (action 13): opens it for the pressed widget. Until it
// is filled action 13 says UNDEFINED.
using MainGraphWindowCall = int (*)(Widget w, int flag);
MainGraphWindowCall MainSetGraphWindowCall(MainGraphWindowCall call);

// ------------------------------------------ the windows' toggle buttons

// The workload classification window's and the model panel's toggles that
// open the workload mix graph: the windows that own them register a hook
// that sets toggle `which` to `value`; until then the calls do nothing.
using PlToggleHook = void (*)(int which, int value);
PlToggleHook PlSetWcToggleHook(PlToggleHook hook);
PlToggleHook PlSetMdlToggleHook(PlToggleHook hook);
void wcSetToggleValue(int which, int value);
void mdlSetToggleValue(int which, int value);

// Sensitivity of the same windows' toggles by slot (the "Server Load"
// toggles once the scenario has software servers): the windows register
// how their slot `which` is made sensitive; until then the calls do nothing.
PlToggleHook PlSetWcSensitiveHook(PlToggleHook hook);
PlToggleHook PlSetMdlSensitiveHook(PlToggleHook hook);
void wcSetToggleSensitive(int which, int sensitive);
void mdlSetToggleSensitive(int which, int sensitive);
