// The planner's what-if windows: the main window's callbacks (its buttons,
// panes and flow diagram, the analyzer started from it) and the calls
// through which the report and graph windows plug into it.
#pragma once

#include <sys/types.h>

#include <Xm/Xm.h>

#include <array>
#include <vector>

#include "cs_model.h"
#include "mx_lib.h"
#include "pl_dialogs.h"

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

// ------------------------------------------------ the model control panel

// The panel's buttons (client data of MdlPushbActivateCb, pointed to).
enum : int {
    MDL_CUSTOMIZE = 2,          // "MODEL_CUSTOMIZE_DIALOG"
    MDL_CUSTOMIZE_SATURATE = 3, // "CUSTOMIZE_SATURATE_DIALOG"
    MDL_IMPEXP = 101,           // the Model Data import/export dialog
    MDL_WHATIF_EDITING = 102,
    MDL_WHATIF_PARAMS = 103,
    MDL_SATURATION = 104,
    MDL_RUN_MODEL = 105,
    MDL_REPORTS = 106,
    MDL_IMPORT = 107,
    MDL_EXPORT = 108,
};
// The What-If Editing window's slots in mdlmodify_widgets; a toggle's slot
// is its editor number.
enum : int {
    MDL_WHATIF_WINDOW = 0,
    MDL_CLASS_PROFILE = 1,
    MDL_USER_LOAD = 2,
    MDL_DISK_LOAD = 3,
    MDL_WORKLOAD_MIX = 4,
    MDL_SERVER_LOAD = 5,
    MDL_WHATIF_CLOSE = 7,
    MDL_WHATIF_HELP = 8,
    MDL_MODIFY_SLOTS = 11,
};
// model_components words of the two what-if windows.
enum : int { MDL_COMPONENT_EDITING = 11, MDL_COMPONENT_PARAMS = 15 };

inline constexpr int MDL_MAIN_SLOTS = 4, MDL_WIDGET_SLOTS = 16, MDL_CUSTOM_SLOTS = 4, MDL_SATUR_SLOTS = 8;
extern Widget model_main_widgets[MDL_MAIN_SLOTS];
extern Widget mdl_widgets[MDL_WIDGET_SLOTS];
extern Widget model_custom_widgets[MDL_CUSTOM_SLOTS];
extern Widget model_satur_widgets[MDL_SATUR_SLOTS];
// Null until the What-If Editing window is first built.
extern Widget *mdlmodify_widgets;
// The dual list dialog "Edit Class Profile Customization": nodes (or disks)
// above, classes below; the editors read the user's choices from it.
extern MxPairedListBox mdl_top_select, mdl_bottom_select;
extern Widget mdl_selection_win;
// The import (101, 107) and export (108) requests, the code cell both
// point to and the number of files selected at the last confirmed import.
extern MxFileSelectData mdl_import_request, mdl_export_request;
extern int mdl_file_code;
extern int mdl_selected_count;

// Creation callbacks: the widget goes to model_main_widgets (slot 0 is the
// parent of the customise dialogs) or mdl_widgets at the tag.
void MdlCreateWidgetCb(Widget w, XtPointer tag, XtPointer call_data);
void MDLCreateCb(Widget w, XtPointer tag, XtPointer call_data);
// The panel's buttons by tag (MDL_*); other tags do nothing. Run Model
// (105) is also called again by the disk balancing dialog once its
// question about unsaved edits is answered.
void MdlPushbActivateCb(Widget w, XtPointer tag, XtPointer call_data);
// OK of the import and export requests (and Apply of the import/export
// dialog): 107 reads the files selected in the box's list (none selected:
// the typed name only goes to the request, nothing is read), 108 writes
// the base model under the request's name. A read or write that worked
// closes the box; one that failed leaves it open and the panel as it was.
void mdlWriteFile(Widget box, MxFileSelectData *request, XtPointer call_data);
// The sensitivity of the main-window widgets of component entries 7, 11,
// 12, 14 and 15 (those that exist).
void mdlSetPanelSensitive(int flag);
// The first child of the parent of that widget class whose label is the
// text; null when none is.
Widget GetWidget(Widget parent, const char *label, const char *class_name);
// Hides mdl_widgets slot 2 and titles the window after slot 1, or closes
// the window when slot 2 is already hidden.
void MDLShrinkWindowCb(Widget w, XtPointer client_data, XtPointer call_data);

// One row "row<number>" of an editing panel's options: the editor's toggle
// (`toggled` with `client` on a change) and, when `table` is given, a
// "Table..." button beside it (`table` with `client`). Answers the toggle.
Widget PlEditorRow(Widget options, int number, const char *label, XtCallbackProc toggled, XtCallbackProc table,
                   XtPointer client);
// Makes an editor's toggle, and its row's "Table..." button with it,
// sensitive or not: an editor that has nothing to edit offers neither.
void PlSetEditorRowSensitive(Widget toggle, bool sensitive);

// The What-If Editing window under the parent (built once): the five
// editor toggles, Close and Help. Answers the form dialog.
Widget mdlCreateWhatIfWindow(Widget parent);
// A toggle's value change (client data: its editor number), or Close (7):
// a toggle set on opens its editor (off again when that fails); one set
// off by hand goes on again; Close closes every open editor and hides the
// window.
void mdlWhatIfToggleCb(Widget w, XtPointer number, XtPointer call_data);
// Opens an editor for the node selected in the views (else the first
// node); answers the editor's result (1 opened).
int mdlOpenWhatIfEditor(Widget w, int number);
// The What-If Parameters window under the parent: "User Growth",
// "Saturation", Close and Help. Answers the form dialog.
Widget mdlCreateWhatIfParamsWindow(Widget parent);
// 1 the user growth editor, 3 Close (the window is destroyed and built
// again by the next 103); any other code INVALID_OPTION.
void mdlWhatIfParamsCb(Widget w, XtPointer code, XtPointer call_data);
// Fills the panel's registered names and its toggle hook.
void MdlRegisterProcedures();

// Main window action 7, shared with the panel's Reports (106): the report
// window, fetched on first use and raised after (NO_DATA without nodes).
void MainOpenReportWindow();

// -------------------------------------------------- the what-if editors

// The editors on the chart kit's table (class profile, server load, user
// growth, assigned class) and their File menus are in pl_tables.h.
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
// What a MERG or class file read in the callback is followed by: the
// unknown-device form of its node by default; answers the call it replaces.
using WcDeviceFormCall = int (*)(const char *merg_path);
WcDeviceFormCall WcSetDeviceFormCall(WcDeviceFormCall call);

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

// The unknown-device form, the definition forms and the built-in
// definition sets are in pl_definitions.h.
// Sensitivity of the same windows' toggles by slot (the "Server Load"
// toggles once the scenario has software servers): the windows register
// how their slot `which` is made sensitive; until then the calls do nothing.
PlToggleHook PlSetWcSensitiveHook(PlToggleHook hook);
PlToggleHook PlSetMdlSensitiveHook(PlToggleHook hook);
void wcSetToggleSensitive(int which, int sensitive);
void mdlSetToggleSensitive(int which, int sensitive);
