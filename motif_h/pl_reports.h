// The planner's report window and its Saturation Analysis window: the
// report-type, node and section menus, reports shown in a text, a window of
// their own or written to a file, saving and opening report texts, the
// section chooser; and the window that runs the saturation analysis of the
// current scenario with a progress line, a Halt button and the list of the
// devices at or over their thresholds.
#pragma once

#include <Xm/Xm.h>

#include "mx_lib.h"

// ------------------------------------------------------------ report window

// Report codes (what RptDisplayCb shows).
enum : int {
    RPT_NONE = -2,
    RPT_USER = 1,
    RPT_CLASS_SUMMARY = 2,
    RPT_CLASS_DETAIL = 3,
    RPT_MODEL_SUMMARY = 4,
    RPT_MODEL_DETAIL = 5,
    RPT_MODEL_INPUT = 6,
    RPT_VALIDATION = 7,
    RPT_SATURATION = 23,
};
// Type codes of the report-type menu and scope codes of the node menu.
enum : int {
    RPT_TYPE_USER = 19,
    RPT_TYPE_MEASURED = 20,
    RPT_TYPE_MODEL = 21,
    RPT_TYPE_VALIDATION = 22,
    RPT_TYPE_SATURATION = 26,
    RPT_SCOPE_GLOBAL = 24,
    RPT_SCOPE_NODE = 25,
};
// Slots of rpt_buf_widgets besides the report texts (0 the report window's,
// 1 to 7 and 23 those of the separate windows) and the type buttons (their
// type codes).
enum : int {
    RPT_SLOT_NODE_MENU = 12,
    RPT_SLOT_TYPE_MENU = 14,
    RPT_SLOT_SECTION_MENU = 16,
    RPT_SLOT_SECTION_PULLDOWN = 17,
    RPT_SLOTS = 27,
};
// Slots of rpt_win_widgets: 0 the report window, 1 to 7 and 23 the separate
// windows, 8 the "Customize Reports" pulldown, 11 the section chooser or the
// "ReportSpecifications" window.
enum : int { RPT_WIN_CUSTOMIZE = 8, RPT_WIN_CHOOSER = 11 };
// RptActivateCb's tags: Save, Save As, Open into the report window, Open into
// the saturation report's window, and Close (the calling window goes away).
enum : int { RPT_SAVE = 50, RPT_SAVE_AS = 51, RPT_OPEN = 52, RPT_OPEN_SATURATION = 53, RPT_CLOSE = 54 };

// Null until first allocated, then 27 slots each for the program's life.
extern Widget *rpt_buf_widgets;
extern Widget *rpt_win_widgets;
// The section pulldowns and the "All Sections" item of slot 17.
extern Widget rpt_user_section_pdm, rpt_wandet_section_pdm, rpt_wansum_section_pdm, rpt_modsum_section_pdm,
    rpt_moddet_section_pdm, rpt_all_sections;
extern int report_type, report_optnode_type, report_section, report_selected;
// The report font list is report_fontlist of di_shared.h.

// Sets the report types' sensitivity for the data loaded; answers `flag`.
int RptSetReportTypes(int flag);
void RptAllocWidgets();
// Records the window the holder holds in slot 0 (first use) and manages it.
void RptActivateReporting(Widget *holder);
// The report code of a type label under a node-menu label; -1 for others.
int RptGetReportType(const char *type_label, const char *scope_label);
// The pulldown, labels, item codes and buttons of a type under the current
// scope; outputs unchanged for a type without its own pulldown.
void getReportSectionWidgets(Widget section_menu, int type, Widget *pulldown, const char *const **labels,
                             const int **codes, Widget **buttons);
// Adds the nodes loaded since to the node menu (the main window's action 7
// when the window is already open).
void RptRefreshNodeMenu();
// Gives the report window's six registered names their procedures.
void RptRegisterProcedures();

// The registered callbacks (client data: the address of the tag).
void RptCreateWidgetCb(Widget w, XtPointer tag, XtPointer call_data);
void RptDisplayCb(Widget w, XtPointer tag, XtPointer call_data);
void RptCascadeCb(Widget w, XtPointer tag, XtPointer call_data);
void ReportNodeOptionCb(Widget w, XtPointer tag, XtPointer call_data);
void RptActivateCb(Widget w, XtPointer tag, XtPointer call_data);
void RptCustomizeCb(Widget w, XtPointer tag, XtPointer call_data);
// Callbacks installed by the window's code (client data: the value itself,
// or the ReportSpec for CustomizeReportCb).
void RptTypeCb(Widget w, XtPointer type, XtPointer call_data);
void RptScopeCb(Widget w, XtPointer scope, XtPointer call_data);
void RptSectionCb(Widget w, XtPointer code, XtPointer call_data);
void RptShowSectionMenu();
void RptFillNodeMenu();
int RptTypeNeedsDefault(int modelled);
void RptFileSelectedCb(Widget dialog, MxFileSelectData *request, XtPointer call_data);
void RptSaveOpenFileCb(Widget dialog, MxFileSelectData *request, XtPointer call_data);
// Reads a file into report text `slot`; MSG_READ_FILE when read.
int RptLoadFile(const char *path, int slot);
void CustomizeReportCb(Widget w, XtPointer spec, XtPointer call_data);
void CustomizeAddToggles(Widget check_box);
void CustomizeButtonCb(Widget w, XtPointer index, XtPointer call_data);
void ReportCloseCb(Widget w, XtPointer client_data, XtPointer call_data);
// Adds texts 1 to 7 of the array to the list as items 1 to 7.
void AddToList(Widget list, const char *const *texts);

// A report entry point of the session (CsPrintUserSummary ...).
using RptEntryPoint = int (*)(void *widget, const char *path, const char *node);
// Run an entry point into a report text: the text unmanaged, filled, scrolled
// to its top and managed again. The entry point's answer; 0 without a text
// or an entry point.
int CsPrintSummary2(Widget text, const char *path, RptEntryPoint entry);
int CsPrintSummary3(Widget text, const char *path, const char *node, RptEntryPoint entry);
// The shared prompt's node name: at most 31 characters, copied into storage
// of its own stored where client data points (a char *).
void NodenameOkCb(Widget w, XtPointer client_data, XtPointer call_data);
void NodenameCancelCb(Widget w, XtPointer client_data, XtPointer call_data);

// --------------------------------------------------- Saturation Analysis window

// The widgets of the window, in creation order (all 33 of them, the three
// command buttons included).
enum : int {
    SAT_DIALOG = 0,
    SAT_FORM,
    SAT_NAME_RC,
    SAT_NAME_LABEL,
    SAT_NAME,            // "SatName"
    SAT_OPT_RC,
    SAT_RADIO,
    SAT_KEEP,            // "Keep Results"
    SAT_RETURN,          // "Return Results"
    SAT_STEP_LABEL,
    SAT_STEP,            // "TSS"
    SAT_MAX_LABEL,
    SAT_MAX,             // "TMaxStep"
    SAT_RCXX,
    SAT_THRESHOLDS,      // "Thresholds..."
    SAT_ADVANCED,        // "Advanced..."
    SAT_SEP1,
    SAT_HOT_RC,
    SAT_HOT_LABEL,
    SAT_HOTLIST,
    SAT_SCRLFORM,
    SAT_RCZ,
    SAT_RC1,
    SAT_RC2,
    SAT_RC3,
    SAT_STATUS_RC,
    SAT_STATUS,          // "LabelStringForStatusOfModel"
    SAT_PROGRESS,        // "LabelStringForAddtionalLoad"
    SAT_SEP,
    SAT_CMD_RC,
    SAT_RUN_BUTTON,
    SAT_HALT_BUTTON,
    SAT_CLOSE_BUTTON,
    SAT_WIDGETS,
};
// The buttons' tags.
enum : int { SAT_CLOSE = 5, SAT_RUN = 6, SAT_HALT = 7, SAT_ADVANCED_TAG = 28, SAT_THRESHOLDS_TAG = 29 };

extern Widget saturation_widgets[SAT_WIDGETS];
// 1 while a run of the window is in progress.
int SaturationRunning();

// Builds and shows a new window under the parent; answers 1.
int createSaturationWindow(Widget parent);
// The buttons (client data: the tag's value).
void saturationCb(Widget w, XtPointer tag, XtPointer call_data);
// The status text in a colour ("blue", "green"), and the progress text.
void CsSetSaturationStatus(const char *text, const char *colour);
void CsSetSaturationProgress(const char *text);
// Fills the device list from the current list's results; empties it.
void loadHotDeviceWindow();
void clearHotDeviceWindow();
// "Advanced..." opens the User Growth window through this call (the table
// editors register it); until then it says UNDEFINED. Answers the old call.
using SaturationAdvancedCall = int (*)(Widget parent);
SaturationAdvancedCall SaturationSetAdvancedCall(SaturationAdvancedCall call);
// The type text of a network type code ("UNKNOWN" for one outside the table).
const char *SaturationNetTypeName(int type);
