// The planner's load balancing dialogs: the disk load balancing dialog
// (a node's workloads over its disks, changed by dragging bars, by an even
// split or by editing the disk attributes in a table), the user load
// balancing dialog (each class's users per node) and its table window.
// Changes stay pending in the dialog until Apply or Close.
//
// The rules that turn a drag, an even split or a table operation into
// pending moves and actions are display-free (balance_rules.cpp) and work
// on plain rows of values; the dialogs (balance_disks.cpp, and
// balance_users.cpp with the table window) hold the widgets.
#pragma once

#include <X11/Intrinsic.h>

#include <string>
#include <string_view>
#include <vector>

#include "cs_model.h"
#include "xrt_geometry.h"

// ------------------------------------------------------ display-free rules

// Spreads a change d of the bar at `pick` over the other bars of one row:
// d < 0 gives every other bar |d|/(n-1) from the picked bar (never below 0);
// d > 0 takes the amount in equal shares, pass after pass, from the other
// bars above 0 (a bar holding less than its share gives all it has) and
// gives it to the picked bar. Nothing with fewer than two bars or d = 0.
// With `costs` (a place's cost of one unit of work: a disk's time per I/O)
// the work moves, not the figure: a share that leaves one bar shows on
// another as much larger as that place's cost is. True when a value changed.
bool balSpreadDelta(std::vector<float> &row, int pick, double d, const std::vector<double> &costs = {});

// One shift of load between two places of a row (points of a chart):
// the fraction of what `from` holds at that moment, and the amount in the
// row's unit (at the place it goes to).
struct BalShift {
    int from = 0;
    int to = 0;
    double fraction = 0;
    double amount = 0;
};

// The shifts that make the committed row follow the shown row after the bar
// at `pick` was dragged (values below 0 count as 0); the committed row takes
// the shown values. None when the picked bar's committed value is 0 or did
// not change. Shifts of nothing are left out. Fractions are of the work a
// place holds, its figure divided by its cost (`costs` as above).
std::vector<BalShift> bdiskCommitShifts(std::vector<float> &committed, const std::vector<float> &shown, int pick,
                                        const std::vector<double> &costs = {});
// The figure every place of a balanced row shows: the row's work spread so
// that every place is as busy (the mean when the places cost the same).
double bdiskBalancedLevel(const std::vector<float> &row, const std::vector<double> &costs = {});
// The shifts that balance a row: everything from each other place to the
// first, then from the first to place i, from the last down to the second,
// the fraction of what the first holds that gives place i the balanced
// level (1/(i+1) when the places cost the same).
std::vector<BalShift> bdiskBalanceShifts(const std::vector<float> &row, const std::vector<double> &costs = {});

// Checks the text of a table cell: 0 a number (a negative one gives 0), 1
// longer than `max_length` characters (0: no limit), 2 not a number.
int balCheckCellText(const char *text, std::size_t max_length, double *value);

// The user dialog's operations.
enum : int { BUSER_ADD_PERCENT = 0, BUSER_ADD_VALUE = 1, BUSER_DISTRIBUTE = 2, BUSER_BALANCE = 3 };

// One user action by row place: from == to changes one place by `users`
// (signed), else `users` move from one place to the other.
struct BalUserShift {
    int from = 0;
    int to = 0;
    double users = 0;
};
// The actions that make the committed row follow the shown row after the
// bar at `pick` changed under the operation; the committed row takes the
// shown values.
std::vector<BalUserShift> buserCommitShifts(std::vector<float> &committed, const std::vector<float> &shown, int pick,
                                            int operation);
// A drag of the bar at `pick` from its value to `value` under "Add/Sub by
// Value" (every bar above 0 changes by the same amount) or "Add/Sub by
// Percent" (every other bar by the same ratio); results below 0 become 0.
void buserDragRow(std::vector<float> &row, int pick, double value, int operation);
// Balances a row evenly: every value becomes the mean; the actions move
// every other place's committed users to the first place, then the mean from
// the first place to each other place. The committed row takes the mean.
std::vector<BalUserShift> buserBalanceShifts(std::vector<float> &committed, std::vector<float> &shown);

// The table window's amount operations.
enum : int { BUSER_TBL_ADD_PERCENT = 0, BUSER_TBL_ADD_VALUE = 1, BUSER_TBL_SUB_PERCENT = 2, BUSER_TBL_SUB_VALUE = 3 };
// The new value of a cell holding y (never below 0; a value operation
// leaves a 0 cell at 0).
double buserAmountResult(int operation, double amount, double y);
// The typed amount of a prompt; false when it is not a number.
bool buserParseAmount(const char *text, double *amount);

// ------------------------------------------------ pending disk changes

// Metrics of the disk dialog: 1, 2 chart, 3 to 7 table.
enum : int {
    BDISK_UTIL = 1,
    BDISK_PF_UTIL = 2,
    BDISK_VISIT = 3,
    BDISK_PF_VISIT = 4,
    BDISK_IO_SIZE = 5,
    BDISK_PF_SIZE = 6,
    BDISK_READ = 7,
};
// "% Disk Utilization" ... "Disk Read Ratio"; empty for other codes.
const char *bdiskMetricTitle(int metric);
// A disk entry's figure of a metric (0 without an entry).
double bdiskEntryValue(const CsNodeDisk *entry, int metric);
// The time per I/O (ms) that a workload's I/O costs the disk: its entry's
// own when it does I/O there, else the disk's; 1 when neither is known.
double bdiskServiceTime(CsNodeDisk *entry, std::string_view disk);

struct BalDiskMove {
    int node = 0;              // 0: "Global Scope"
    int from_disk = 0, to_disk = 0;
    int class_number = 0;
    int subclass_number = 0;
    int page_fault = 0;
    double fraction = 0;
    std::string from_name, to_name, workload;
    double amount = 0;
    bool logged = false;
};

struct BalDiskEdit {
    std::string node, workload;
    CsNodeDisk *entry = nullptr;
    int metric = 0;
    double value = 0;
};

// "Global Scope" stands for the scenario's total node.
inline constexpr std::string_view BDISK_GLOBAL = "Global Scope";
// The node of a name (the total node for "Global Scope"); null when unknown.
CsNode *bdiskFindNode(std::string_view name);
// The class and subclass records of a workload text ("class" or
// "class:subclass") on a node; false (after "FATBUG") when one is missing.
bool bdiskFindWorkload(CsNode *node, std::string_view workload, CsClass **cls, CsSubclass **sub);
// The disk entry of a workload for a disk, or null.
CsNodeDisk *bdiskFindEntry(CsNode *node, std::string_view workload, std::string_view disk);

// Records a pending move of a workload between two scenario disks on a
// node; a real node that lacks the target disk gets it at once, with an
// entry in every class and subclass. False (after "FATBUG") when the node,
// the workload or a disk does not resolve.
bool bdiskRecordMove(std::vector<BalDiskMove> &moves, std::string_view node, std::string_view workload,
                     std::string_view from_disk, std::string_view to_disk, int page_fault, double fraction,
                     double amount);
// Applies the moves in order through CsMoveDisk, once every node, class,
// subclass and disk of the list resolves; otherwise reports the first that
// does not ("FATBUG") and changes nothing. The list is empty afterwards.
// "MSG_DISK_ACT_DONE" once after moves were applied. Answers whether they were.
bool bdiskApplyMoves(std::vector<BalDiskMove> &moves);
// Drops the moves ("MSG_DISK_ACT_QUIT" once when there were any).
void bdiskDiscardMoves(std::vector<BalDiskMove> &moves);
// Records a table edit (one per entry and metric; a new value replaces the old).
void bdiskRecordEdit(std::vector<BalDiskEdit> &edits, std::string_view node, std::string_view workload,
                     CsNodeDisk *entry, int metric, double value);
// The pending edit of an entry and metric, or null.
const BalDiskEdit *bdiskFindEdit(const std::vector<BalDiskEdit> &edits, const CsNodeDisk *entry, int metric);
// Applies the edits: sizes first, then the others in order; a visit made
// positive where its size is not gets the size 4.0 first. Each change says
// "DISKLOAD_CHANGE". The list is empty afterwards; true when there were edits.
bool bdiskApplyEdits(std::vector<BalDiskEdit> &edits);

// ------------------------------------------------ pending user actions

struct BalUserAction {
    int from_node = 0;
    int to_node = 0;
    int class_number = 0;
    double users = 0;
    bool logged = false;
};
// Applies the actions in order through CsMoveUser ("MSG_ACTIONS_DONE"
// first when there are any); the list is empty afterwards.
void buserApplyActions(std::vector<BalUserAction> &actions);

// ------------------------------------------------------------ the dialogs

// Opens the disk load balancing dialog under the parent: 1, or 0 when it
// was refused or is open already (then raised).
int createBalanceDisksDialog(Widget parent);
// The disk dialog's word with a model run (see the dialog): with `refresh`
// it refreshes the dialog after a run and answers 1; without it, before a
// run, it asks to save pending changes when there are any (then `answer` is
// 1 and `callback` is called again with its arguments and 0 once answered).
using BalRunCallback = void (*)(Widget, XtPointer, XtPointer);
int sendtoDiskLoadWindow(Widget dialog, int refresh, unsigned char *answer, BalRunCallback callback, Widget w,
                         XtPointer client_data);
void bdiskFileMenuCb(Widget w, XtPointer code, XtPointer call_data);
void bdiskUpdateViewCb(Widget w, XtPointer client_data, XtPointer call_data);
void bdiskBalanceViewCb(Widget w, XtPointer client_data, XtPointer call_data);
void bdiskViewTableCb(Widget w, XtPointer client_data, XtPointer call_data);
void bdiskViewGraphCb(Widget w, XtPointer client_data, XtPointer call_data);
void bdiskTableMetricCb(Widget w, XtPointer metric, XtPointer call_data);
void bdiskGraphMetricCb(Widget w, XtPointer metric, XtPointer call_data);
void bdiskLogMessagesCb(Widget w, XtPointer client_data, XtPointer call_data);
void bdiskSaveCb(Widget w, XtPointer kind, XtPointer call_data);

// What a test or the model panel reads of the open disk dialog (null when
// none is open).
struct BalDiskView {
    Widget shell, graph, table, node_list, workload_list, disk_list;
    int view;                       // 0 chart, 1 table
    int moves, edits;               // pending
    const XrtData *shown;           // the chart's data (sets workloads, points disks)
    std::vector<std::string> workloads, disks;
    std::string node;
};
bool bdiskDescribe(BalDiskView *view);

// The UID windows' callbacks: "BalanceDiskWindow" records its widgets by
// tag; the others are never pressed.
void BalDiskCreateCb(Widget w, XtPointer tag, XtPointer call_data);
void BalDiskActivateCb(Widget w, XtPointer client_data, XtPointer call_data);
void DistribDiskCreateCb(Widget w, XtPointer tag, XtPointer call_data);
void DistribDiskActivateCb(Widget w, XtPointer client_data, XtPointer call_data);
void BalUserCreateCb(Widget w, XtPointer tag, XtPointer call_data);
void BalUserActivateCb(Widget w, XtPointer client_data, XtPointer call_data);
// Gives the balancing windows' registered names their procedures.
void BalanceRegisterProcedures();

// Opens the user load balancing dialog under the parent; the two list
// records need only be given. 1, or 0 when refused or open already.
int createBalanceUsersDialog(Widget parent, const void *node_list, const void *class_list);
void buserFileMenuCb(Widget w, XtPointer code, XtPointer call_data);
void buserDrawGraphCb(Widget w, XtPointer client_data, XtPointer call_data);
void buserOperationCb(Widget w, XtPointer operation, XtPointer call_data);
void buserWriteActionsCb(Widget w, XtPointer client_data, XtPointer call_data);
void buserViewTableCb(Widget w, XtPointer client_data, XtPointer call_data);
void buserTableMenuCb(Widget w, XtPointer code, XtPointer call_data);
void buserTableBalanceCb(Widget w, XtPointer client_data, XtPointer call_data);
// Runs an amount operation of the table window on its selection, as the
// prompt's OK does with the typed text; false when the text is no number.
bool buserTableAmount(int operation, const char *text);

struct BalUserView {
    Widget shell, graph, table, node_list, workload_list, last_change, view_table;
    int operation;
    int actions;
    const XrtData *shown;
    std::vector<int> shown_nodes, shown_classes;   // positions among all nodes and classes with users
};
bool buserDescribe(BalUserView *view);
