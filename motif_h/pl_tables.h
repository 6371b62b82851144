// The planner's table editors on the chart kit's table: the assigned class
// of a measured node's users, the class profile of a node, the software
// server load of every class and the growth of each class. Edits stay in
// the grid until Close (or the profile's Apply) hands them to the model;
// Cancel and the window manager's close drop them.
#pragma once

#include <X11/Intrinsic.h>

#include <deque>
#include <string>

#include "cs_model.h"
#include "di_export.h"
#include "xrt_table.h"

// File menu actions shared by the table editors.
enum : int { TBL_PRINT = 3, TBL_QUIT = 4, TBL_APPLY = 5, TBL_CANCEL = 6, TBL_CLOSE = 7 };

// ------------------------------------------------------- assigned class

// Column kinds of the assigned class table, in the order of their labels.
enum : int {
    EAC_USERNAME = 0, EAC_USERNUM, EAC_CLASS, EAC_TRANS, EAC_RESP, EAC_CPU, EAC_IO, EAC_THINK, EAC_HPF, EAC_SPF,
    EAC_WS, EAC_PROCTYPE, EAC_ACCOUNT, EAC_UIC, EAC_GID, EAC_IMAGE,
};
extern const char *columnLabelListVMS[15];   // 14 labels, null-ended
extern const int columnTypeVMS[14];
extern const char *columnLabelListOSF[13];   // 12 labels, null-ended
extern const int columnTypeOSF[12];
extern XrtTableSaveRec eacSaveRec;

// Opens the "Edit Assigned Class" window for node_ptr; 1 when opened.
int createEacTable(Widget parent);
// 3 print, 4 and 6 cancel (also the window manager's close), 7 close with apply.
void eacFileMenuCb(Widget w, XtPointer action, XtPointer call_data);
Widget eacTableWorkArea(Widget parent);
void eacFillTable(Widget table);
// The text of a cell of user `user` with `transactions` for the column kind.
std::string eacCellText(int user, double transactions, int kind, const char *class_name);
// Modify > Class (client data: the class name).
void eacSetClassCb(Widget w, XtPointer class_name, XtPointer call_data);
// Sort toggles (client data 0 ascending, 1 descending).
void eacSortOrderCb(Widget w, XtPointer order, XtPointer call_data);
void eacSelectCb(Widget w, XtPointer client_data, XtPointer call_data);
void eacValidateCellCb(Widget w, XtPointer client_data, XtPointer call_data);
int eacCompareNumbers(const char *a, const char *b);
int eacCompareStrings(const char *a, const char *b);

// ------------------------------------------------------------ server load

// The seven kinds of figure the server load window edits.
enum : int {
    ESL_SYNCH_VISITS = 0, ESL_ASYNCH_VISITS, ESL_PACKETS_SENT, ESL_SENT_SIZE, ESL_PACKETS_RECEIVED,
    ESL_RECEIVED_SIZE, ESL_PROTOCOL, ESL_TYPES,
};

// One saved grid: a node's figures of one kind.
struct EslDataSet {
    EslDataSet *next = nullptr;
    XrtTblCellValueBlock values;
    int type = 0;
    std::string node;
};
// The window's state, the table's user data.
struct EslEditState {
    Widget table = nullptr;
    Widget title = nullptr;
    std::string node;   // the node shown
    int type = 0;       // the kind shown
    EslDataSet *first = nullptr, *last = nullptr;
    std::deque<EslDataSet> grids;   // holds the grids the list links
};
extern XrtTableSaveRec eslSaveRec;
// Set by the workload classification window before it opens the server
// load window: Close then recomputes the software-server transactions and
// every node's workload figures.
extern int recompute_wand_sstrans;

// Opens the "Edit Server Load Window"; 1 when opened.
int createEslTable(Widget parent);
// 3 print, 4 and 6 cancel (also the window manager's close), 7 close with apply.
void eslFileMenuCb(Widget w, XtPointer action, XtPointer call_data);
// Data menu (client data: the kind) and Node menu (client data: the node name).
void eslDataMenuCb(Widget w, XtPointer type, XtPointer call_data);
void eslNodeMenuCb(Widget w, XtPointer node_name, XtPointer call_data);
void eslValidateCellCb(Widget w, XtPointer state, XtPointer call_data);
Widget eslTableWorkArea(Widget parent);
void eslFillTable(EslEditState *state);
void eslShowData(EslEditState *state);
void eslSaveData(EslEditState *state);
void eslApplyData(EslEditState *state);
// Writes a value into the entry's field of the kind (the protocol as a code).
void eslStoreValue(CsNodeSserver *entry, double value, int type);
// A cell as a number: its value, or for the protocol its code.
double eslCellNumber(Widget table, int row, int column, int type);
void eslFreeState(EslEditState *state);

// ---------------------------------------------------------- class profile

struct MxTableState;
struct MxPairedSelection;
extern XrtTableSaveRec wqhSaveRec;
// 1 once a cell edit has been taken, 0 after opening and after a node switch.
extern int staticDataChanged;
// The node chosen in the Node menu.
extern std::string staticNodeName;

// Opens the "Edit Class Profile" window for node_ptr with the callers'
// node and class selection lists; 1 when opened.
int createWqhTable(Widget parent, MxPairedSelection *node_list, MxPairedSelection *class_list);
// 3 print, 5 apply, 4 and 6 cancel (also the window manager's close), 7 close with apply.
void wqhFileMenuCb(Widget w, XtPointer action, XtPointer call_data);
Widget wqhTableWorkArea(Widget parent);
// The table's label and value functions.
const char *wqhLabelCreate(Widget table, int row, int column);
const char *wqhCellValue(Widget table, int row, int column);
// Whether cell (row, column) of the table has no value to show or edit.
bool wqhCellNotApplicable(int row, int column);
// Whether it is a subclass row's MPL, priority or working-set cell (such
// cells are made non-traversable whenever the table is set up).
bool wqhSubclassCellLocked(int row, int column);
void wqhEnterCellCb(Widget w, XtPointer client_data, XtPointer call_data);
void wqhValidateCellCb(Widget w, XtPointer client_data, XtPointer call_data);
// Keeps the row's metrics consistent with a value entered in a state
// column (rows and columns of the state, from 1); answers the value to store.
double wqhPropagateEdit(MxTableState *state, int row, int column, double value);
// Node menu (client data: the node name); the save question and its answer.
void wqhNodeMenuCb(Widget w, XtPointer node_name, XtPointer call_data);
Widget wqhAskSaveNode(const char *title, const char *message);
void wqhSwitchNode(int apply);

// ------------------------------------------------------------ user growth

extern XrtTableSaveRec eugSaveRec;
struct GraphMenu;

// Opens the "User Growth Window" unless it is open; 1 when opened.
int createEugTable(Widget parent);
// 3 print, 4 and 6 cancel (also the window manager's close), 7 close with apply.
void eugFileMenuCb(Widget w, XtPointer action, XtPointer call_data);
Widget eugTableWorkArea(Widget parent);
// The growth type option menu `name` in the table; for a row of 0 or more
// it shows that class's type and marks the row's column-0 cell with it.
Widget eugCreateTypeMenu(Widget table, const char *name, int row, GraphMenu *entries);
// The growth type of a row's class definition (0 linear, 1 compound).
int eugClassGrowthType(int row);
void eugTypeSelectCb(Widget w, XtPointer type, XtPointer call_data);
void eugCreateWidgetCb(Widget w, XtPointer client_data, XtPointer call_data);
void eugValidateCellCb(Widget w, XtPointer client_data, XtPointer call_data);
void eugTextActivateCb(Widget w, XtPointer client_data, XtPointer call_data);
