// The Edit Server Load window ("Edit Server Load Window": for one node, the
// figures of the classes' software-server entries, one figure at a time)
// and the Workload Mix window ("Workload Mix Window": how each class's
// transactions divide among its subclasses, moved between subclasses of
// one class). Both sit on the planner's Table widget behind esl_table and
// wm_table. What needs no display (titles, loading, applying, the moving
// rule) is declared here too and works on the model and the tables alone.
// Rows, columns and values are matched to the model by name.
#pragma once

#include <Xm/Xm.h>

#include <optional>
#include <string>
#include <vector>

#include "pl_table_state.h"

struct CsNode;

// ------------------------------------------------------ the server load

// The Data option menu's codes: the figure a cell shows.
enum : int {
    ESL_SYNC_VISITS = 3,
    ESL_ASYNC_VISITS = 4,
    ESL_TX_PACKETS = 5,
    ESL_TX_SIZE = 6,
    ESL_RX_PACKETS = 7,
    ESL_RX_SIZE = 8,
    ESL_PROTOCOL_CODE = 9,
};
// The buttons' codes of EslSetEditableValues besides the data codes.
enum : int { ESL_OK = 0, ESL_CANCEL = 2 };

// The seven figures of one class (or subclass) on one software server.
struct EslCell {
    double figures[6];
    int protocol;
};
// The value array: [column][row], column and row 0 unused.
using EslMetric = std::vector<std::vector<EslCell>>;

// The window's widgets: 0 the shell, 1 the form dialog, 2 the Table, 4 the
// Data option menu, 5 the Node option menu.
inline constexpr int ESL_WIDGETS = 19;
extern Widget esl_widgets[ESL_WIDGETS];
extern EslMetric esl_metric;
// The data code shown (3 to 9).
extern int esl_data_type;
// The node whose values the array holds (the scenario's TOTAL_NODE record
// when the Node menu names no node).
extern CsNode *esl_node;

double EslGetValue(const EslMetric &metric, int type, int column, int row);
void EslSetValue(EslMetric &metric, int type, int column, int row, double value);
void EslClearValues(EslMetric &metric, const MxTableState *state);
// Column titles (servers, or server:subclass pairs), then row titles
// (classes, or class:subclass pairs, and a row of its own for a class of
// `node` that has no subclass records while subclass definitions exist),
// both from the current counts; a value array of those counts.
void EslSetupColumnTitles(MxTableState *state);
void EslSetupRowTitles(MxTableState *state, const CsNode *node);
void EslSetupTable(MxTableState *state, const CsNode *node);
// Loads the figures of `node`'s entries into the array, by name.
void EslLoadValues(MxTableState *state, const CsNode *node);
// Stores the array's figures of every column into `node`'s entries of the
// same names (no entry is added); recomputes the software servers'
// transactions when CpVeditTransaction is set.
void EslApplyValues(const MxTableState *state, CsNode *node);
// What a cell shows for the data code: the protocol's name or "%10.4f".
std::string EslCellText(const EslMetric &metric, int type, int column, int row);
// Stores a typed (or shown) text in the cell for the data code.
void EslStoreText(EslMetric &metric, int type, int column, int row, const std::string &text);

void BringUpEditServerLoadWindow(Widget widget);
int MtfEditServerLoad(Widget form);
void EslCreateDataMenu();
void EslCreateNodeMenu();
void EslReadVisibleCells(MxTableState *state);
void EslFillTable(MxTableState *state);
void EslTableActivateCb(Widget table, XtPointer client_data, XtPointer call_data);
void EslTableFocusCb(Widget w, XtPointer client_data, XtPointer call_data);
void EslSetEditableValues(Widget w, XtPointer code, XtPointer call_data);
void EslSetEditScopeValues(Widget w, XtPointer index, XtPointer call_data);
void EslCreateCb(Widget w, XtPointer tag, XtPointer call_data);
// The Node option menu's buttons (one per node, in list order).
extern std::vector<Widget> esl_node_buttons;
// The Data option menu's buttons, codes 3 to 9.
extern Widget growtheslwidgets[7];

// ------------------------------------------------------ the workload mix

// One move of the rule: `amount` transactions from column `source` to
// column `target` of the class's row.
struct WmMove {
    int source;
    int target;
    double amount;
};
struct WmDistribution {
    std::vector<WmMove> moves;
    bool all_moved = true;   // false when a source could not give its share
};
// Moves transactions within one class's row (`row` by column, index 0
// unused, as the table shows them) from the selected columns `first` to
// `last` to each target column. `sources` holds the model's transaction
// count by column, empty where the class has no such subclass (skipped).
// Each target takes from each source amount / n (n the targets' count), or
// for a percentage the source's model count times amount / n, both single
// precision; a source whose value, rounded to four decimals, is below its
// share gives nothing to that target. A class's total stays. `parts`, when
// positive, is n instead of the targets' count.
WmDistribution WmDistributeRow(std::vector<double> &row, const std::vector<std::optional<double>> &sources, int first,
                               int last, const std::vector<int> &targets, float amount, bool percentage,
                               int parts = 0);
// The message key that refuses a distribution, or null: no selection
// ("SELECT_TRANS"), one over several classes ("CANT_DISTB_BETCLASS").
const char *WmSelectionProblem(const MxTableState *state);
// The message key when the selected cells of the row cannot give the
// amount ("CANT_DISTB_TRAN"), or null.
const char *WmAmountProblem(const std::vector<double> &row, int first, int last, float amount, bool percentage);

inline constexpr int WM_WIDGETS = 19;
extern Widget wm_widgets[WM_WIDGETS];
// The node shown (remembered for the window).
extern CsNode *wm_node;
extern float wm_move_amount;
extern int wm_move_flag;   // 1 a percentage, 0 an actual amount

// Titles and value columns for the current counts: columns the subclass
// definitions, rows the class definitions and one empty row.
void WmSetupTable(MxTableState *state);
// Loads (writes back) the subclasses' transaction counts of wm_node, row i
// the class of the i-th class definition, column j the subclass of the
// j-th subclass definition, by name.
void WmCreateMatrixData(MxTableState *state);
void WmExtract(MxTableState *state, void *none);
// The distribution of the selection to the named target subclasses, on
// the table's values; reports each step and "NOT_ALLTRAN_DISTB" when a
// source could not give its share.
WmDistribution WmDistributeSelection(MxTableState *state, const std::vector<std::string> &targets, float amount,
                                     bool percentage);

int BringUpWorkloadMixWindow(Widget parent, CsNode *node);
int MtfEditWorkloadMix(Widget dialog);
void WmFillTable(MxTableState *state);
void WmTableActivateCb(Widget table, XtPointer client_data, XtPointer call_data);
void WmPushBtnCb(Widget w, XtPointer tag, XtPointer call_data);
void WmChangeScopeCb(Widget w, XtPointer index, XtPointer call_data);
void WmSetupAmountWindow();
void WmAmountWindowCb(Widget w, XtPointer tag, XtPointer call_data);
void WmSetupDistributeWindow();
void WmDistributeCb(Widget w, XtPointer code, XtPointer call_data);
void WmCreateCb(Widget w, XtPointer tag, XtPointer call_data);
// The distribute box's lists: "Distribute To" (targets) and "Leave Alone".
extern Widget wm_distribute_lists[2];

// Hides the Edit Server Load and Workload Mix windows where they are shown
// (the editing panels' Close); nothing is applied.
void LoadTablesHide();
