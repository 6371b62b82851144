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

// The class profile, server load and user growth editors: each opens its
// window for node_ptr and answers 1, or 0 when it did not open (open
// already, or its own message).
int createWqhTable(Widget window, MxPairedListBox *upper, MxPairedListBox *lower);
int createEslTable(Widget w);
int createEugTable(Widget w);
// File menus of the class profile and server load editors (6 closes
// without applying).
void wqhFileMenuCb(Widget w, XtPointer code, XtPointer call_data);
void eslFileMenuCb(Widget w, XtPointer code, XtPointer call_data);
// Adds the names of the scenario's disks that are not in the left list to
// the right list.
void LoadDiskList(Widget left, Widget right, CsDisk *disks);
