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

// Whether the current scenario has nodes and class definitions; NO_DATA or
// NO_CLASSES when it has not.
bool MainHasWorkload();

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

// ------------------- the workload panel, the import and classification windows

struct MxFileSelectData;

// The workload analysis pane's buttons and scales by tag (pointed to by the
// client data): 47, 48, 50 set the CPU, I/O and think-time coefficients
// from the scale (value / 10); 100 opens Define Classification; 101 builds
// the base model; 102 opens the Workload Data Import window; 103 the WC
// Editing panel; 110 restores the files the memory file names; 111, 112,
// 114 prepare the MERG, network description and class-file records (112
// also opens the file dialog).
void WCActivateCb(Widget w, XtPointer tag, XtPointer call_data);
// The panel's three file-selection records.
MxFileSelectData *WcMergRecord();
MxFileSelectData *WcClassFileRecord();
MxFileSelectData *WcBaseRecord();

// Selector codes of the loader: what each selected file is read as.
enum : int { WC_READ_MERG = 111, WC_READ_NET = 112, WC_READ_CLASS_FILE = 114, WC_READ_CONFIG = 115 };
// From this many selected files on the loader reads in the background.
inline constexpr int WC_BACKGROUND_FILES = 30;
// Reads the files selected in the box's file list by the record's selector:
// below WC_BACKGROUND_FILES in this call, else one per idle call with the
// progress window "Read Multiple .merg Files". Every file read is listed
// (WCupdateFileList). A second load while one runs is refused
// (LOAD_IN_PROGRESS).
void wcWriteFile(Widget box, MxFileSelectData *record, XtPointer call_data);
// One background step: reads the next file; True once the load is over.
Boolean wcWriteFileWorkProc(XtPointer record);
// The progress window's Cancel (client data 0): stops the load; the files
// read so far stay loaded and listed.
void MsgCb(Widget w, XtPointer client_data, XtPointer call_data);
void MsgExposeCb(Widget w, XtPointer client_data, XtPointer call_data);
// The state of the background load: whether one runs, the files it read
// and will read, its progress (0 to 1) and its progress window's shell.
struct WcLoadStatus {
    bool running;
    int next, count;
    float progress;
    Widget progress_shell;
};
WcLoadStatus WcLoadState();

// The WC Editing panel (built on first use under the parent) and its four
// toggles: 1 "Assigned Class", 2 "Class Profile", 3 "Workload Mix", 4
// "Server Load"; index 6 is its Close. Each toggle's row is a row-column
// of its own ("row1" .. "row4") that further buttons may join.
Widget wcCreateModifyPanel(Widget parent);
void wcModifyCb(Widget w, XtPointer index, XtPointer call_data);
// Opens the editor of toggle *index for the selected node (else the last
// node); 0 when it could not open.
int wcOpenEditor(Widget w, const int *index);
// The panel's form dialog and its toggles (null before it is built).
Widget WcModifyPanel();
Widget WcModifyToggle(int index);
// Set by the WC Editing panel before the server load table opens.
extern int recompute_wand_sstrans;

// The Workload Data Import window: with a record, shows it (building it on
// first use) for that record; without one, nothing.
Widget readDataWindow(Widget parent, MxFileSelectData *record);
// Its menu and Close: 3 Filter, 4 Apply, 5 Restore, 10 Close.
void ReadActivateCb(Widget w, XtPointer code, XtPointer call_data);
// The data-source toggles: 1 ".merg", 11 ".cls", 2 ".net", 12 ".cfg".
void readSourceToggleCb(Widget w, XtPointer code, XtPointer call_data);
// The window's form dialog, its list of files read and its file-selection
// box (null before it is built).
Widget ReadWindow();
Widget ReadFilesList();
Widget ReadSelectionBox();

// The Define Classification and Define Subclasses windows.
Widget CreateClassificationWindow(Widget parent);
void ClassActivateCb(Widget w, XtPointer code, XtPointer call_data);
Widget CreateSubclassWindow(Widget parent);
void SubClassActivateCb(Widget w, XtPointer code, XtPointer call_data);
// Key handler of both lists: the Delete keys delete ("CLS" classes, else
// subclasses).
void keyProcessClassCb(Widget w, XtPointer tag, XEvent *event, Boolean *continue_dispatch);
// The Reorder List dialog's OK (12) and Close (14).
void classReorderCb(Widget w, XtPointer code, XtPointer call_data);
void subclassReorderCb(Widget w, XtPointer code, XtPointer call_data);
// The memory-file records' callback: selector 1 saves, 0 imports.
void classMemoryFileCb(Widget box, MxFileSelectData *record, XtPointer call_data);
// The windows' form dialogs and selection boxes (null before they are built).
Widget ClassWindow();
Widget ClassSelectionBox();
Widget SubclassWindow();
Widget SubclassSelectionBox();
// The Reorder List dialog on show (null when none is).
Widget ClassReorderDialog();

// ------------------------------ editors and windows other parts provide

// The Edit Assigned Class, class profile and server load editors, their
// File menus (code 4 closes) and the unknown-device form after a MERG read.
int createEacTable(Widget parent);
struct MxPairedSelection;
int createWqhTable(Widget window, MxPairedSelection *upper, MxPairedSelection *lower);
int createEslTable(Widget w);
void eacFileMenuCb(Widget w, XtPointer code, XtPointer call_data);
void wqhFileMenuCb(Widget w, XtPointer code, XtPointer call_data);
void eslFileMenuCb(Widget w, XtPointer code, XtPointer call_data);
void MxCreateUnknownDeviceForm(const char *merg_path);
// The class and subclass definition forms, their reset, and the built-in
// definition sets (operating-system code 1 OpenVMS, 3 UNIX).
struct CsScenarioList;
void MtfDefClsCreate(const char *tag, Widget field);
void MtfSubClsCreate(const char *tag, Widget field);
void ResetDefClsValues(XtPointer unused);
int loadClassFromFile(CsScenarioList *list, int os_code);
int loadSubclsFromFile(CsScenarioList *list);
