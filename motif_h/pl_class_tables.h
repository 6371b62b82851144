// The editors of a measured node's workload on the planner's Table widget:
// the Edit Assigned Class dialog ("EacWindow": the node's users with their
// classes and per-transaction figures) and the class profile edit table
// ("WqhWindow": every class and class:subclass of the node with its
// workload parameters). The class profile operations (WqhSetupTable,
// WqhFillTableData, WqhExtract) need no display: they work on the table's
// values and the model, and the chart kit's class profile editor calls them
// too. The node edited is the store's current node, node_ptr.
#pragma once

#include <Xm/Xm.h>

#include <string>
#include <vector>

#include "mx_lib.h"
#include "pl_table_state.h"
#include "table_ranges.h"

struct CsNode;

// ------------------------------------------------ the class profile table

// Column type codes of the class profile table.
enum : int {
    WQH_TITLE = 0,
    WQH_TRANS = 1,
    WQH_CPU = 2,
    WQH_THINK = 3,
    WQH_ARRIVAL = 4,
    WQH_IO = 5,
    WQH_HPF = 6,
    WQH_SPF = 7,
    WQH_PRIORITY = 8,
    WQH_MPL = 9,
    WQH_WORKING_SET = 10,
    WQH_LOCKS = 11,
    WQH_LOCK_DELAY = 12,
    WQH_CACHE_HIT = 14,
    WQH_RESP = 19,
    WQH_GROWTH = 20,
};

// The dialog's widgets by the UID tag (0 the dialog, 2 the table, 16 the
// node's name label).
inline constexpr int WQH_WIDGETS = 20;
extern Widget wqh_widgets[WQH_WIDGETS];

// Lays out `table` for node_ptr: rows are the node's classes each followed
// by its subclasses (class:subclass) when subclass definitions exist, else
// the classes selected in the class selection (its right list); columns by
// the OS type (WqhSetupColumnTitles). The node selection is not used.
MxTableState *WqhSetupTable(MxTableState *table, MxPairedSelection *node_selection,
                            MxPairedSelection *class_selection, int os_type);
// The same with the selected class names given (used without subclass
// definitions).
MxTableState *WqhSetupTableFor(MxTableState *table, const std::vector<std::string> &classes, int os_type);
// Sets the column count; unless `count_only`, also the titles and type
// codes of columns 0 to the count. Answers the count.
int WqhSetupColumnTitles(MxTableState *table, int os_type, int count_only);
// The class names of the selection's right list, in list order.
std::vector<std::string> setup_class_titles(MxPairedSelection *class_selection);
// Loads the model's values into the cells of the visible range (at most
// the counts).
void WqhFillTableData(MxTableState *table);
// Applies the cells changed since they were filled to node_ptr, one logged
// message per change, then brings the dependent figures up to date. 1, or 0
// (nothing changed) when the node has no TOTAL_CLASS record.
int WqhExtract(MxTableState *table);
// Frees the value columns and titles; both counts become -1.
void WqhFreeTable(MxTableState *table);
// The text of a value in a cell of the column type (shown, or put into the
// edit text when `editing`).
std::string WqhCellText(int type, double value, bool editing);
// What a column of the type takes: growth may fall, transactions and rates
// of 0 or less take their defaults, the cache hit ratio is a percentage,
// everything else is an amount.
TblRange WqhColumnRange(int type);

// The UID dialog's callbacks: the widget into wqh_widgets[*tag]; the
// buttons 7 OK (scenario changed, apply, close), 8 Apply, 9 Cancel (close).
void WqhCreateCb(Widget w, XtPointer tag, XtPointer call_data);
void WqhActivateCb(Widget w, XtPointer code, XtPointer call_data);

// The class profile window in the dialog: parent is a form of "WqhWindow".
// 1, or 0 without a node selection, a current node or a class selection.
int MtfEditClassProfile(Widget parent, MxPairedSelection *node_selection, MxPairedSelection *class_selection);
void WqhTableFocusCb(Widget w, XtPointer client_data, XtPointer call_data);
void WqhTableActivateCb(Widget table, XtPointer client_data, XtPointer call_data);
void WqhFillTable(MxTableState *table);

// What typing `text` into the cell (column, row) of the class profile table
// does to that row, without a display: the cell takes the text's value and
// the dependent columns follow, derived from the row's values at the start
// of the edit (`start`, one per column). Answers whether other cells of the
// row changed.
bool WqhTypeValue(MxTableState *table, int column, int row, const char *text, const std::vector<double> &start);

// ------------------------------------------------ the assigned class dialog

// The dialog's widgets by the UID tag: 0 the dialog, 2 the user table, 3
// the user-name field, 4 the user-number field, 5 the class option menu, 6
// the transaction-count field, 16 the node's name label.
inline constexpr int EAC_WIDGETS = 20;
extern Widget eac_widgets[EAC_WIDGETS];
// The user shown in the edit fields (1 to the node's user count).
extern int current_user;
// The class option menu's buttons: 0 the blank entry, k the k-th class.
extern std::vector<Widget> clswidgets;

// The users of node_ptr (the measured process records it holds).
int EacUserCount(const CsNode *node);
// The text of a user table cell for the column type code (user u).
std::string EacCellText(const CsNode *node, int type, int user);

void EacCreateCb(Widget w, XtPointer tag, XtPointer call_data);
// 7 OK (reclassify, scenario changed, close), 8 Apply (reclassify, stay
// open), 9 Cancel.
void EacActivateCb(Widget w, XtPointer code, XtPointer call_data);
// Stores the field's number, its fraction dropped, as the transaction count
// of user *user (not 0); refreshes the table.
void EacSetTransactionCount(Widget field, XtPointer user, XtPointer call_data);
void EacFillTable(MxTableState *table);
void EacSetEditable(int user);

// The assigned class window in the dialog: parent is a form of "EacWindow".
// 1, or 0 without a current node.
int MtfEditAssignClass(Widget parent);
void EacTableFocusCb(Widget w, XtPointer client_data, XtPointer call_data);
void EacTableActivateCb(Widget table, XtPointer client_data, XtPointer call_data);
// The class option menu's buttons: the button's class becomes user *user's.
void EacSetUserClass(Widget button, XtPointer user, XtPointer call_data);

// Opens a Table window for node_ptr (or `node` when given): fetches the
// dialog ("EacWindow" for EAC_TABLE_WINDOW, "WqhWindow" for
// WQH_TABLE_WINDOW) when it is not there, fills it and shows it. The class
// profile takes the class selection (may be null with subclass
// definitions: every class of the node is shown then). 1 when shown.
enum : int { EAC_TABLE_WINDOW = 1, WQH_TABLE_WINDOW = 2 };
int PlOpenTableWindow(int which, CsNode *node, MxPairedSelection *class_selection);

// Gives the dialogs' UID names their procedures (PlFillProcedures).
void ClassTablesRegisterProcedures();
