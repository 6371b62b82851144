// The user load balancing dialog and its table window: each class's users
// per node as a bar chart (and a table), changed by percent, by value, by
// distributing between nodes or by balancing over them. Every change is a
// recorded action until Apply or Close hands the actions to the model.
#include <Xm/Form.h>
#include <Xm/Frame.h>
#include <Xm/Label.h>
#include <Xm/List.h>
#include <Xm/PushB.h>
#include <Xm/RowColumn.h>
#include <Xm/SelectioB.h>
#include <Xm/Separator.h>
#include <Xm/TextF.h>
#include <Xm/ToggleB.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "balance_widgets.h"
#include "cs_session.h"
#include "di_export.h"
#include "di_graph_tools.h"
#include "di_shared.h"
#include "lib_message.h"
#include "mx_lib.h"
#include "pl_balance.h"
#include "pl_graph.h"
#include "pl_shell.h"
#include "pl_whatif.h"
#include "xrt_graph.h"
#include "xrt_table.h"
#include "xrt_tools.h"

namespace {

// State of the one open dialog. Three layers hold the figures: the session's records, committed as
// copied from them and then changed step by step, and shown, the chart's copy that a drag or cell
// edit changes first. Comparing shown with committed yields the shifts that are recorded as
// actions, so both must agree again once a change is finished.
struct BUserState {
    Widget shell = nullptr;
    Widget graph = nullptr;
    Widget table = nullptr;       // the table window's, while it is open
    Widget view_table = nullptr;
    // Label with the percentage by which the dragged bar differs from its committed value.
    Widget last_change = nullptr;
    Widget node_list = nullptr, workload_list = nullptr;
    // Committed users [class][node] over every class with users and every node.
    std::vector<std::vector<float>> committed;
    // class_names and class_numbers run parallel to the rows of committed, node_names and
    // node_numbers to its columns. Classes without users go into excluded and get no row.
    std::vector<std::string> class_names, node_names, excluded;
    std::vector<int> node_numbers, class_numbers;
    // What the chart shows: indexes into the committed rows and columns.
    std::vector<int> shown_nodes, shown_classes;
    // Owned by this struct and null while nothing is charted. The chart holds the same pointer, so
    // it has to let go of the data before the data is destroyed.
    XrtData *shown = nullptr;
    // Chart position of the bar being changed. A negative pick_set means that no change is in
    // progress, which makes the drag, release and commit code return at once.
    int pick_set = -1, pick_point = -1;
    int operation = BUSER_ADD_PERCENT;
    // Changes in the order they were made, with node and class numbers instead of chart positions,
    // so a later Draw Graph with another selection doesn't affect them.
    std::vector<BalUserAction> actions;
    // Kept here instead of in local variables because the widgets are given pointers from List(),
    // which have to outlive the call that sets them.
    GraphTexts set_labels, point_labels, header, footer, row_labels, column_labels;
    XrtTableSaveRec save;

    // Frees the chart data. buser_close takes it off the graph widget before this runs.
    ~BUserState() {
        if (shown) XrtDestroyData(shown, true);
    }
};

// Non-null exactly while the dialog exists. The callbacks look it up here instead of receiving it
// as client data, so one that fires after closing finds null and returns.
std::unique_ptr<BUserState> buser_state;
bool buser_write_actions = false;
// Direction of the current distribute drag, reset on each bar press. A reversal splits the drag
// into separately committed parts.
enum { BUSER_NONE, BUSER_UP, BUSER_DOWN } buser_direction = BUSER_NONE;
std::vector<Widget> bal_user_widgets(64);

// Carries a small integer in the callback's client pointer itself, so nothing is allocated or
// freed; buser_int reverses it.
XtPointer buser_code(int code) { return reinterpret_cast<XtPointer>(static_cast<std::intptr_t>(code)); }
int buser_int(XtPointer p) { return static_cast<int>(reinterpret_cast<std::intptr_t>(p)); }

const char *kBUserMessage =
    "User Load Balancing is performed by Updating the View with desired Nodes\nand Workloads, then select a Workload "
    "Operation and select Workloads,\ndepicted by Bars in the Bar Graph, and drag them Up or Down.";

// Output longer than 63 characters is cut off by snprintf instead of running past the buffer.
std::string buser_format(const char *format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// ------------------------------------------------------------ figures

void buser_init_data(BUserState &st) {
    st.committed.clear();
    st.class_names.clear();
    st.class_numbers.clear();
    st.node_names.clear();
    st.node_numbers.clear();
    st.excluded.clear();
    for (CsNode *n = cur_list ? cur_list->nodes : nullptr; n; n = n->Next()) {
        st.node_names.emplace_back(n->name ? n->name : "");
        st.node_numbers.push_back(n->number);
    }
    // The first node's class list decides which classes are considered, and its order becomes the
    // row order.
    CsNode *first = cur_list ? cur_list->nodes : nullptr;
    for (CsClass *c = first ? first->classes : nullptr; c; c = c->Next()) {
        std::vector<float> row;
        double sum = 0;
        for (CsNode *n = cur_list->nodes; n; n = n->Next()) {
            // The same class is found on the other nodes by number, not by position. A node
            // lacking it contributes 0, so each row still has one entry per node.
            auto *same = static_cast<CsClass *>(LibFindRecord(n->classes, LIB_FIND_NUMBER, c->number));
            const float users = same ? static_cast<float>(same->w.user_count) : 0.0f;
            row.push_back(users);
            sum += users;
        }
        // A class with users on at least one node gets a row. For example 0, 5, 0 is kept with its
        // zeros, while 0, 0, 0 only adds a name to excluded.
        if (sum > 0) {
            st.committed.push_back(std::move(row));
            st.class_names.emplace_back(c->name ? c->name : "");
            st.class_numbers.push_back(c->number);
        } else {
            st.excluded.emplace_back(c->name ? c->name : "");
        }
    }
}

// Value in the chart's own copy. Set is the class and point the node, which are also the row and
// column of the table window, so the same indexes serve both.
float &buser_shown_value(BUserState &st, int set, int point) { return st.shown->Set(set)[point]; }
// Maps a chart position to the committed figures. With shown_nodes {0, 2}, point 1 is column 2 of
// committed, so chart indexes must not be used on committed directly.
float &buserBaseValue(BUserState &st, int set, int point) {
    return st.committed[st.shown_classes[set]][st.shown_nodes[point]];
}
void buserSetBaseValue(BUserState &st, int set, int point, double value) {
    buserBaseValue(st, set, point) = static_cast<float>(value);
}

// Turns a shift between chart points into an action with model numbers and logs it if Write
// Actions is on. Must run while shown_nodes and shown_classes still describe the chart the shift
// came from.
void buserRecordAction(BUserState &st, int set, const BalUserShift &shift) {
    BalUserAction a;
    a.from_node = st.node_numbers[st.shown_nodes[shift.from]];
    a.to_node = st.node_numbers[st.shown_nodes[shift.to]];
    a.class_number = st.class_numbers[st.shown_classes[set]];
    a.users = shift.users;
    // Counts as logged from the start; the one case below that postpones its message clears this.
    a.logged = true;
    if (buser_write_actions) {
        const std::string &cls = st.class_names[st.shown_classes[set]];
        const std::string &from = st.node_names[st.shown_nodes[shift.from]];
        const std::string &to = st.node_names[st.shown_nodes[shift.to]];
        const std::string users = buser_format("%.2f", std::fabs(shift.users));
        // Equal ends mean that users were added or removed on one node. The sign picks the
        // message, and the text shows the absolute amount.
        if (shift.from == shift.to) {
            LibMessage(shift.users > 0 ? "USERLOAD_ADD" : "USERLOAD_SUB", users.c_str(), from.c_str(), cls.c_str());
        } else if (st.operation == BUSER_BALANCE) {
            LibMessage("USERLOAD_MOVE", users.c_str(), from.c_str(), cls.c_str(), to.c_str());
        } else {
            // A move made by dragging is reported by buserReleaseCb once the button is up, so no
            // message is written in the middle of a drag.
            a.logged = false;
        }
    }
    st.actions.push_back(a);
}

// The committed values of the charted nodes only, in chart order, so they line up point by point
// with buser_shown_row.
std::vector<float> buser_committed_row(BUserState &st, int set) {
    std::vector<float> row;
    for (std::size_t p = 0; p < st.shown_nodes.size(); ++p) row.push_back(buserBaseValue(st, set, p));
    return row;
}
std::vector<float> buser_shown_row(BUserState &st, int set) {
    const float *v = st.shown->Set(set);
    return std::vector<float>(v, v + st.shown->npoints);
}
// Writes one class back to both layers. The two vectors need the same length, one entry per
// charted node.
void buser_store_rows(BUserState &st, int set, const std::vector<float> &committed, const std::vector<float> &shown) {
    for (std::size_t p = 0; p < committed.size(); ++p) {
        buserSetBaseValue(st, set, p, committed[p]);
        buser_shown_value(st, set, p) = shown[p];
    }
}

// Turns the difference between the chart and the committed figures of the picked class into
// actions. Does nothing without a picked bar, so callers set pick_set and pick_point first. The
// operation is a parameter because table edits commit as BUSER_ADD_VALUE whatever the option menu
// says.
void buserCommitDrag(BUserState &st, int operation) {
    if (!st.shown || st.pick_set < 0) return;
    std::vector<float> committed = buser_committed_row(st, st.pick_set);
    const std::vector<float> shown = buser_shown_row(st, st.pick_set);
    const std::vector<BalUserShift> shifts = buserCommitShifts(committed, shown, st.pick_point, operation);
    // buserCommitShifts works on the local copy of the committed row, so its result has to be
    // stored before the next commit compares against it.
    for (std::size_t p = 0; p < committed.size(); ++p) buserSetBaseValue(st, st.pick_set, p, committed[p]);
    for (const BalUserShift &s : shifts) buserRecordAction(st, st.pick_set, s);
}

// ------------------------------------------------------------ chart

void buser_set_axis(BUserState &st) {
    if (st.operation != BUSER_DISTRIBUTE || !st.shown) {
        XtVaSetValues(st.graph, xrtYAxisMaxUseDefault, 1, nullptr);
        return;
    }
    double largest = 0;
    for (int s = 0; s < st.shown->nsets; ++s) {
        double sum = 0;
        for (int p = 0; p < st.shown->npoints; ++p) sum += st.shown->Set(s)[p];
        largest = std::max(largest, sum);
    }
    XtVaSetValues(st.graph, xrtYAxisMaxUseDefault, 0, xrtYAxisMax, XrtFloatToArgVal(static_cast<float>(largest)),
                  nullptr);
}

// The values are changed in place, so the same data pointer is set again to make the chart take
// them up.
void buser_show(BUserState &st) {
    XtVaSetValues(st.graph, xrtData, st.shown, nullptr);
}

void buser_refresh_table(BUserState &st);

// Builds new chart data from the list selections and the committed figures, so changes made
// earlier are kept. It overwrites shown without freeing it: the caller must have detached and
// destroyed older data, as buserDrawGraphCb does.
void buserDrawGraph(BUserState &st) {
    const std::vector<std::string> nodes = MxListItemTexts(st.node_list, true);
    const std::vector<std::string> classes = MxListItemTexts(st.workload_list, true);
    if (nodes.empty()) {
        DisplayInfoDialog(st.shell, "Balance Userload Information", "Need to select Node(s)");
        return;
    }
    if (classes.empty()) {
        DisplayInfoDialog(st.shell, "Balance Userload Information", "Need to select Workload(s)");
        return;
    }
    st.shown_nodes.clear();
    st.shown_classes.clear();
    // Matching walks the full name lists, so the chart keeps the order of committed, whatever
    // order the lists return. Entries that share a selected name are all shown.
    for (std::size_t n = 0; n < st.node_names.size(); ++n)
        if (std::find(nodes.begin(), nodes.end(), st.node_names[n]) != nodes.end()) st.shown_nodes.push_back(n);
    for (std::size_t c = 0; c < st.class_names.size(); ++c)
        if (std::find(classes.begin(), classes.end(), st.class_names[c]) != classes.end())
            st.shown_classes.push_back(c);
    std::vector<std::string> set_labels, point_labels;
    for (int c : st.shown_classes) set_labels.push_back(st.class_names[c]);
    for (int n : st.shown_nodes) point_labels.push_back(st.node_names[n]);
    // Reached with a selection when the chosen workloads have no users at all: the list offers
    // them, but class_names doesn't contain them.
    if (st.shown_classes.empty() || st.shown_nodes.empty()) {
        st.shown_classes.clear();
        st.footer.Set({"No Data to Graph", "Make Another Selection..."});
        XtVaSetValues(st.graph, xrtFooterStrings, st.footer.List(), xrtSetLabels, nullptr, xrtPointLabels, nullptr,
                      nullptr);
    } else {
        // From here the data belongs to the state. One set per class and one point per node,
        // filled from committed below.
        st.shown = balMakeData(static_cast<int>(st.shown_classes.size()), static_cast<int>(st.shown_nodes.size()));
        for (std::size_t s = 0; s < st.shown_classes.size(); ++s)
            for (std::size_t p = 0; p < st.shown_nodes.size(); ++p) st.shown->Set(s)[p] = buserBaseValue(st, s, p);
        st.set_labels.Set(set_labels);
        st.point_labels.Set(point_labels);
        XtVaSetValues(st.graph, xrtSetLabels, st.set_labels.List(), xrtPointLabels, st.point_labels.List(),
                      xrtData, st.shown, nullptr);
        // Has to follow the filling, because the distribute axis is computed from the values in
        // shown.
        buser_set_axis(st);
    }
    // An open table window follows the new selection, including its change to a single blank cell
    // when there is nothing to chart.
    if (st.table) buser_refresh_table(st);
    XtVaSetValues(st.graph, xrtXAnnotationRotation, st.shown_nodes.size() > 4 ? 2 : 1, nullptr);
}

// ------------------------------------------------------------ the table window

std::string buser_cell(double v) { return buser_format("%.2f", v); }

// Copies one chart value into the table. Does nothing while the table window is closed, so the
// drag and balance code can call it unconditionally.
void buser_set_cell(BUserState &st, int row, int column) {
    if (!st.table) return;
    XmString s = XmStringCreateLocalized(const_cast<char *>(buser_cell(buser_shown_value(st, row, column)).c_str()));
    // The context resources act on the cell named here, so this has to come before the value is
    // set.
    XrtTblSetContext(st.table, row, column);
    XtVaSetValues(st.table, xrtTblCellValueContext, s, nullptr);
    XmStringFree(s);
}

// Texts for the whole table, row by row. With 3 nodes, class 1 on node 2 is entry 1 * 3 + 2 = 5.
XrtTblCellValueBlock buserCellValues(BUserState &st) {
    XrtTblCellValueBlock block;
    if (!st.shown) {
        // Never an empty table: one blank cell while the chart shows nothing.
        block.rows = block.columns = 1;
        block.texts = {""};
        return block;
    }
    block.rows = st.shown->nsets;
    block.columns = st.shown->npoints;
    for (int r = 0; r < block.rows; ++r)
        for (int c = 0; c < block.columns; ++c) block.texts.push_back(buser_cell(buser_shown_value(st, r, c)));
    return block;
}

// Gives each class row the colour of its bars, so the table also serves as a legend. On a one-bit
// screen, or where the style has no colour, the row is black on white.
void buserTableRowColours(BUserState &st) {
    if (!st.table || !st.shown) return;
    const bool mono = DefaultDepthOfScreen(XtScreen(st.table)) == 1;
    for (int r = 0; r < st.shown->nsets; ++r) {
        const XrtDataStyle *style = XrtGetNthDataStyle(st.graph, 1, r);
        const bool plain = mono || !style || !style->color;
        XrtTblSetContext(st.table, r, XRTTBL_ALL);
        // Light text on the chart's colours, dark on white.
        XtVaSetValues(st.table, xrtTblBackgroundContext, plain ? "white" : style->color, xrtTblForegroundContext,
                      plain ? "black" : "white", nullptr);
    }
}

// Fills the record used by the ASCII and SYLK export and the label lists of the table widget from
// the same names, so file and window agree.
void buser_fill_save(BUserState &st) {
    st.save = XrtTableSaveRec{};
    st.save.kind = 1;
    st.save.widget = st.table;
    st.save.title = "UserLoad Table";
    // The export needs a heading for the class name column too. With nodes A and B it gets
    // Classname, A, B.
    std::vector<std::string> rows, columns{"Classname"};
    if (st.shown) {
        for (int c : st.shown_classes) rows.push_back(st.class_names[c]);
        for (int n : st.shown_nodes) columns.push_back(st.node_names[n]);
    }
    st.save.row_labels = rows;
    st.save.column_labels = columns;
    st.row_labels.Set(rows);
    // The widget's column labels cover the value columns alone, so the leading Classname is
    // skipped.
    st.column_labels.Set(std::vector<std::string>(columns.begin() + 1, columns.end()));
}

// Brings the table in line with shown after its shape may have changed. Needs an open table
// window. Repainting is off until the end so that the intermediate states aren't drawn.
void buser_refresh_table(BUserState &st) {
    XtVaSetValues(st.table, xrtTblRepaint, 0, nullptr);
    XrtTblSetCellValues(st.table, buserCellValues(st));
    // Must precede the label resources below, which point at the lists this call fills.
    buser_fill_save(st);
    XtVaSetValues(st.table, xrtTblRowLabels, st.row_labels.List(), xrtTblColumnLabels, st.column_labels.List(),
                  nullptr);
    XrtTblSetContext(st.table, XRTTBL_ALLCELLS, XRTTBL_ALLCELLS);
    // The blank cell that stands in for missing data can't be edited, as there is no class or node
    // behind it.
    XtVaSetValues(st.table, xrtTblEditableContext, st.shown ? 1 : 0, nullptr);
    buserTableRowColours(st);
    XtVaSetValues(st.table, xrtTblRepaint, 1, nullptr);
}

// Takes the value texts off the bars, shows the changed data and writes the texts again, so they
// match the new heights.
void buser_show_after_change(BUserState &st) {
    graphValueTexts(st.graph, false);
    buser_show(st);
    graphValueTexts(st.graph, true);
}

// Checks an edited cell and, if it is accepted, commits it as a change by value. Clearing doit
// rejects the edit; a call that arrives with doit already cleared is left alone.
void buserValidateCellCb(Widget w, XtPointer, XtPointer call_data) {
    auto *cb = static_cast<XrtTblCallbackStruct *>(call_data);
    BUserState *st = buser_state.get();
    if (!st || !cb->doit) return;
    double value = 0;
    if (balCheckCellText(cb->value, 0, &value) != 0) {
        DisplayInfoDialog(w, "Input Information", "Enter a float value.");
        cb->doit = False;
        return;
    }
    // Tested before the indexes are used, since the blank cell shown without data has no entry in
    // shown.
    if (!st->shown || cb->row < 0 || cb->column < 0 || cb->row >= st->shown->nsets ||
        cb->column >= st->shown->npoints) {
        cb->doit = False;
        return;
    }
    // Users are never added where the class has none.
    if (buserBaseValue(*st, cb->row, cb->column) <= 0) value = 0;
    // The widget reads cb->value after this callback has returned, so the text needs static
    // storage.
    static std::string text;
    // The cell shows two decimals while shown keeps the typed number: 7.128 appears as 7.13 but is
    // committed as 7.128.
    text = buser_cell(value);
    cb->value = text.c_str();
    // Poses as a picked bar so that buserCommitDrag handles the edit; pick_set is cleared again
    // afterwards so that later mouse events find no drag to continue.
    st->pick_set = cb->row;
    st->pick_point = cb->column;
    buser_shown_value(*st, cb->row, cb->column) = static_cast<float>(value);
    buserCommitDrag(*st, BUSER_ADD_VALUE);
    st->pick_set = -1;
    buser_show_after_change(*st);
}

// Return in the cell editor goes to the cell that is already current, so the position in the table
// is kept.
void buserTableEnterCb(Widget, XtPointer, XtPointer) {
    BUserState *st = buser_state.get();
    if (!st || !st->table) return;
    int row = -1, column = -1;
    if (XrtTblGetCurrentCell(st->table, &row, &column)) XrtTblTraverseToCell(st->table, row, column);
}

// The selected cells as ranges with whole rows and columns spelled out.
std::vector<XrtTblRange> buser_ranges(BUserState &st) {
    std::vector<XrtTblRange> out;
    if (!st.table || !st.shown) return out;
    for (XrtTblRange r : XrtTblGetSelectedRanges(st.table)) {
        // A negative index stands for a whole line of cells. With 3 classes, a selected column
        // becomes rows 0 to 2.
        if (r.start_row < 0 || r.end_row < 0) r.start_row = 0, r.end_row = st.shown->nsets - 1;
        if (r.start_column < 0 || r.end_column < 0) r.start_column = 0, r.end_column = st.shown->npoints - 1;
        // A selection may have been drawn upwards or to the left, so the ends are put in order
        // before the loops in the callers rely on it.
        if (r.start_row > r.end_row) std::swap(r.start_row, r.end_row);
        if (r.start_column > r.end_column) std::swap(r.start_column, r.end_column);
        r.end_row = std::min(r.end_row, st.shown->nsets - 1);
        r.end_column = std::min(r.end_column, st.shown->npoints - 1);
        out.push_back(r);
    }
    return out;
}

// Applies one amount to each selected cell. Cells are committed one by one, so each change becomes
// a separate action, and the chart is redrawn once at the end.
void buser_amount(BUserState &st, int operation, double amount) {
    LibMessage(operation == BUSER_TBL_ADD_PERCENT || operation == BUSER_TBL_SUB_PERCENT ? "MSG_ADDSUBPERC"
                                                                                          : "MSG_ADDSUBVAL");
    const std::vector<XrtTblRange> ranges = buser_ranges(st);
    if (ranges.empty()) {
        DisplayInfoDialog(st.table, "Modify Table Info.", "Select a range first");
        return;
    }
    for (const XrtTblRange &r : ranges)
        for (int row = r.start_row; row <= r.end_row; ++row)
            for (int column = r.start_column; column <= r.end_column; ++column) {
                // A reference into shown: the assignment below changes the chart data itself,
                // which buser_set_cell and the commit then read.
                float &v = buser_shown_value(st, row, column);
                v = static_cast<float>(buserAmountResult(operation, amount, v));
                buser_set_cell(st, row, column);
                st.pick_set = row;
                st.pick_point = column;
                buserCommitDrag(st, BUSER_ADD_VALUE);
            }
    st.pick_set = -1;
    buser_show_after_change(st);
}

struct BUserPrompt {
    int operation;
};

// OK in the amount prompt. The dialog goes away when the amount was accepted; after unreadable
// input it stays open for correction.
void buser_prompt_ok(Widget w, XtPointer client, XtPointer) {
    const int operation = buser_int(client);
    Widget text = XmSelectionBoxGetChild(w, XmDIALOG_TEXT);
    // The string from the text field belongs to the caller and must be released with XtFree, hence
    // the custom deleter.
    std::unique_ptr<char, decltype(&XtFree)> typed(XmTextFieldGetString(text), XtFree);
    // The prompt box sits in its own dialog shell, so the parent is destroyed; destroying the box
    // alone would leave the shell behind.
    if (buserTableAmount(operation, typed ? typed.get() : "")) XtDestroyWidget(XtParent(w));
}

void buserAmountPromptCb(Widget w, XtPointer client, XtPointer) {
    BUserState *st = buser_state.get();
    if (!st || !st->table) return;
    // Indexed by operation, so the order has to follow the values of the BUSER_TBL_ codes. The
    // clamp below keeps the index inside the array.
    static const char *titles[] = {"Add Percentage", "Add Value", "Subtract Percentage", "Subtract Value"};
    const int operation = std::clamp(buser_int(client), 0, 3);
    Widget dialog = XmCreatePromptDialog(XrtGetShell(st->table), const_cast<char *>("amountPrompt"), nullptr, 0);
    XmString prompt = XmStringCreateLocalized(const_cast<char *>("Amount:"));
    // Without autoUnmanage off, Motif would take the box down on OK before buser_prompt_ok has
    // judged the input.
    XtVaSetValues(dialog, XmNselectionLabelString, prompt, XmNautoUnmanage, False, nullptr);
    XmStringFree(prompt);
    XtAddCallback(dialog, XmNhelpCallback, MxHelpWindowCb, nullptr);
    XtVaSetValues(XtParent(dialog), XmNtitle, titles[operation], nullptr);
    XtAddCallback(dialog, XmNokCallback, buser_prompt_ok, buser_code(operation));
    XtAddCallback(dialog, XmNcancelCallback, [](Widget d, XtPointer, XtPointer) { XtDestroyWidget(XtParent(d)); },
                  nullptr);
    XtManageChild(dialog);
    (void)w;
}

// Closes the table window but leaves the dialog and its recorded actions as they are. Calling it
// without an open table is harmless.
void buser_close_table(BUserState &st) {
    if (!st.table) return;
    // An edit still in progress is finished while st.table is set and the widget exists, so it can
    // pass through buserValidateCellCb and be recorded.
    XrtTblCommitEdit(st.table);
    Widget shell = XrtGetShell(st.table);
    // Cleared before the shell is destroyed, so code that checks st.table stops using the widget.
    // The export record goes too, as it holds the same pointer.
    st.table = nullptr;
    st.save = XrtTableSaveRec{};
    // The last False suppresses the value changed callback, which would otherwise call
    // buserViewTableCb and come back here.
    if (st.view_table) XmToggleButtonSetState(st.view_table, False, False);
    if (shell) XtDestroyWidget(shell);
}

// Adapts an Xt callback to the menu's untyped function signature. The callback is a template
// argument, so each one gets its own plain function and needs no extra data.
template <XtCallbackProc P>
void buser_entry(void *w, void *client, void *call) {
    P(static_cast<Widget>(w), client, call);
}

// Menu of the table window. The arrays are static because they point at each other and are used
// after this function returns; an empty entry ends each one.
GraphMenu *buser_table_menu() {
    // The export record is looked up when the item is chosen. The static entries outlive a dialog,
    // so they can't hold the address of one dialog's state.
    static GraphMenu save[] = {
        {"Save_ascii", "ASCII...", DiItemKind::Push,
         [](void *w, void *, void *call) {
             if (buser_state && buser_state->table) save_asciiCB(static_cast<Widget>(w), &buser_state->save, call);
         },
         nullptr, 0, 0, nullptr},
        {"Save_sylk", "SYLK...", DiItemKind::Push,
         [](void *w, void *, void *call) {
             if (buser_state && buser_state->table) save_sylkCB(static_cast<Widget>(w), &buser_state->save, call);
         },
         nullptr, 0, 0, nullptr},
        {},
    };
    // The numbers are the codes that buserTableMenuCb switches on: 3 prints, 5 applies and 4
    // closes.
    static GraphMenu file[] = {
        {"Save", "Save", DiItemKind::Push, nullptr, nullptr, 0, 0, save},
        {"Print", "Print...", DiItemKind::Push, buser_entry<buserTableMenuCb>, nullptr, 3, 0, nullptr},
        {"Apply", "Apply", DiItemKind::Push, buser_entry<buserTableMenuCb>, nullptr, 5, 0, nullptr},
        {"Close", "Close", DiItemKind::Push, buser_entry<buserTableMenuCb>, nullptr, 4, 0, nullptr},
        {},
    };
    // The BUSER_TBL_ code travels as client data through buserAmountPromptCb to the OK callback,
    // so one prompt serves four operations.
    static GraphMenu modify[] = {
        {"addPerc", "Add Percent...", DiItemKind::Push, buser_entry<buserAmountPromptCb>, nullptr,
         BUSER_TBL_ADD_PERCENT, 0, nullptr},
        {"addVal", "Add Value...", DiItemKind::Push, buser_entry<buserAmountPromptCb>, nullptr, BUSER_TBL_ADD_VALUE,
         0, nullptr},
        {"subPerc", "Sub Percent...", DiItemKind::Push, buser_entry<buserAmountPromptCb>, nullptr,
         BUSER_TBL_SUB_PERCENT, 0, nullptr},
        {"subVal", "Sub Value...", DiItemKind::Push, buser_entry<buserAmountPromptCb>, nullptr, BUSER_TBL_SUB_VALUE,
         0, nullptr},
        {"balance", "Balance", DiItemKind::Push, buser_entry<buserTableBalanceCb>, nullptr, 0, 0, nullptr},
        {},
    };
    static GraphMenu bar[] = {
        {"File", "File", DiItemKind::Push, nullptr, nullptr, 0, 0, file},
        {"Modify", "Modify", DiItemKind::Push, nullptr, nullptr, 0, 0, modify},
        {"Help", "Help", DiItemKind::Push, nullptr, nullptr, 0, 0, graphHelpMenu()},
        {},
    };
    return bar;
}

// Called back by XrtCreateShell to fill the table window; buser_state must exist. The first size
// comes from the current chart, and at most 15 rows and 6 columns are visible at once.
Widget buserTableWorkArea(Widget parent) {
    BUserState &st = *buser_state;
    const XrtTblCellValueBlock block = buserCellValues(st);
    st.table = XtVaCreateManagedWidget("buserTable", xtXrtTableWidgetClass, parent, xrtTblNumRows, block.rows,
                                       xrtTblNumColumns, block.columns, xrtTblSelectionPolicy,
                                       XRTTBL_SELECT_MULTIRANGE, xrtTblAllowCellResize, 0, xrtTblVisibleRows,
                                       std::min(block.rows, 15), xrtTblVisibleColumns, std::min(block.columns, 6),
                                       XmNtopAttachment, XmATTACH_FORM, XmNleftAttachment, XmATTACH_FORM,
                                       XmNrightAttachment, XmATTACH_FORM, XmNbottomAttachment, XmATTACH_FORM,
                                       nullptr);
    XrtTblSetContext(st.table, XRTTBL_ALL, XRTTBL_ALL);
    XtVaSetValues(st.table, xrtTblPixelWidthContext, 90, nullptr);
    XtAddCallback(st.table, xrtTblValidateCellCallback, buserValidateCellCb, nullptr);
    if (Widget text = XrtTblGetTextField(st.table)) XtAddCallback(text, XmNactivateCallback, buserTableEnterCb, nullptr);
    // Fills in texts, labels and colours. It works through st.table, so the assignment above has
    // to come first.
    buser_refresh_table(st);
    return st.table;
}

// Closing from the window frame acts like the Close item, so a pending edit is still committed.
void buser_table_wm_close(Widget w, XtPointer, XtPointer) { buserTableMenuCb(w, buser_code(4), nullptr); }

// ------------------------------------------------------------ the dialog

void buser_close() {
    mdlSetToggleValue(2, 0);
    // Emptying the global first makes callbacks fired during the teardown see a closed dialog. The
    // local owner keeps the state alive until this function returns.
    std::unique_ptr<BUserState> owned = std::move(buser_state);
    owned->table = nullptr;
    owned->actions.clear();
    // The chart must give up the data first: inside a callback Xt puts off the real destruction,
    // while the state and its data are freed as soon as this function ends.
    XtVaSetValues(owned->graph, xrtData, nullptr, nullptr);
    // The table window was created below this shell and goes with it.
    XtDestroyWidget(owned->shell);
}

// A cell still being edited is committed first, so that its change is among the actions handed
// over.
void buser_apply(BUserState &st) {
    DiWatchCursor watch(st.shell);
    if (st.table) XrtTblCommitEdit(st.table);
    buserApplyActions(st.actions);
}

// Starts a change on the bar under the pointer. A press beside the bars is ignored. With Balance
// the whole change happens here; for the other operations this prepares the drag.
void buserPressCb(Widget w, XtPointer, XEvent *event, Boolean *) {
    BUserState *st = buser_state.get();
    if (!st || !graphPickBar(w, event, st->shown, &st->pick_set, &st->pick_point)) return;
    buser_direction = BUSER_NONE;
    graphValueTexts(st->graph, false);
    // Moves the table to the cell of the picked bar, so both windows point at the same class and
    // node.
    if (st->table) {
        XrtTblClearSelection(st->table);
        XrtTblTraverseToCell(st->table, st->pick_set, st->pick_point);
    }
    if (st->operation == BUSER_BALANCE) {
        std::vector<float> committed = buser_committed_row(*st, st->pick_set);
        std::vector<float> shown = buser_shown_row(*st, st->pick_set);
        const std::vector<BalUserShift> shifts = buserBalanceShifts(committed, shown);
        // Both layers are stored after balancing, so chart and committed figures agree and no
        // later commit finds the same difference again.
        buser_store_rows(*st, st->pick_set, committed, shown);
        for (const BalUserShift &s : shifts) buserRecordAction(*st, st->pick_set, s);
        for (int p = 0; p < st->shown->npoints; ++p) buser_set_cell(*st, st->pick_set, p);
        buser_show(*st);
        // Balancing is finished with the press, so the motion and release that follow must not
        // treat it as a drag.
        st->pick_set = -1;
        graphValueTexts(st->graph, true);
        return;
    }
    // Freezes the axis at its present maximum. Rescaling during the drag would change the value
    // under a pointer that hasn't moved.
    if (st->operation == BUSER_ADD_PERCENT || st->operation == BUSER_ADD_VALUE) {
        float max = 0;
        XtVaGetValues(st->graph, xrtYAxisMax, &max, nullptr);
        XtVaSetValues(st->graph, xrtYAxisMaxUseDefault, 0, xrtYAxisMax, XrtFloatToArgVal(max), nullptr);
    }
}

// Follows the pointer with the picked bar. This changes shown; committed stays as it is until the
// release or, while distributing, a change of direction.
void buserDragCb(Widget w, XtPointer, XEvent *event, Boolean *) {
    BUserState *st = buser_state.get();
    if (!st || !st->shown || st->pick_set < 0 || event->type != MotionNotify) return;
    const double cur = buser_shown_value(*st, st->pick_set, st->pick_point);
    // A bar at zero can't be dragged, in line with the table, which refuses users where the class
    // has none.
    if (cur == 0) return;
    XrtMapResult map;
    // Outside the plotting area there is no value to read, so each motion event there raises the
    // bar by one percent, for example from 100 to 101. That lets it grow past the top of the axis.
    double value = cur * 1.01;
    if (XrtMap(w, 1, event->xmotion.x, event->xmotion.y, &map) == XRT_RGN_IN_GRAPH) value = map.y;
    if (value < 0) value = 0;
    const double d = value - cur;
    if (d == 0) return;
    const double committed = buserBaseValue(*st, st->pick_set, st->pick_point);
    // Measured from the committed value, not from the last motion: 50 committed and 60 under the
    // pointer show 20.0 %. A committed zero would divide by zero and gives 0.
    const double change = committed != 0 ? (value - committed) / committed * 100 : 0;
    MxSetLabelText(st->last_change, buser_format("%6.1f %%", change).c_str());
    std::vector<float> row = buser_shown_row(*st, st->pick_set);
    if (st->operation == BUSER_DISTRIBUTE) {
        const auto direction = d > 0 ? BUSER_UP : BUSER_DOWN;
        // On a reversal the part dragged so far is committed first. Going from 40 up to 45 and
        // then to 43 commits the state at 45 before the downward part begins.
        if (buser_direction != BUSER_NONE && direction != buser_direction) buserCommitDrag(*st, st->operation);
        buser_direction = direction;
        balSpreadDelta(row, st->pick_point, d);
    } else {
        buserDragRow(row, st->pick_point, value, st->operation);
        float max = 0;
        XtVaGetValues(st->graph, xrtYAxisMax, &max, nullptr);
        // Keeps about one percent of room above the bars. With a maximum of 100 and a bar of 99.5
        // the ratio is about 1.005, so the maximum becomes 101. Empty bars are skipped to avoid
        // dividing by zero.
        for (float v : row)
            if (v != 0 && max / v < 1.01) max *= 1.01f;
        XtVaSetValues(st->graph, xrtYAxisMax, XrtFloatToArgVal(max), nullptr);
    }
    // The whole row is copied back, as moving one bar can change the others of its class too.
    for (int p = 0; p < st->shown->npoints; ++p) {
        buser_shown_value(*st, st->pick_set, p) = row[p];
        buser_set_cell(*st, st->pick_set, p);
    }
    buser_show(*st);
}

// Ends a drag: commits what remains and writes the messages held back during it. After a balancing
// press pick_set is negative and this returns at once.
void buserReleaseCb(Widget, XtPointer, XEvent *event, Boolean *) {
    BUserState *st = buser_state.get();
    if (!st || st->pick_set < 0 || event->type != ButtonRelease) return;
    DiWatchCursor watch(st->shell);
    graphValueTexts(st->graph, true);
    buserCommitDrag(*st, st->operation);
    for (BalUserAction &a : st->actions) {
        if (a.logged) continue;
        if (buser_write_actions) {
            const std::string users = buser_format("%.2f", a.users);
            // Actions hold numbers, so names are looked up again for the message. An unknown
            // number gives an empty name.
            auto name_of = [&](int number) {
                for (std::size_t i = 0; i < st->node_numbers.size(); ++i)
                    if (st->node_numbers[i] == number) return st->node_names[i];
                return std::string();
            };
            std::string cls;
            for (std::size_t i = 0; i < st->class_numbers.size(); ++i)
                if (st->class_numbers[i] == a.class_number) cls = st->class_names[i];
            LibMessage("USERLOAD_MOVE", users.c_str(), name_of(a.from_node).c_str(), cls.c_str(),
                       name_of(a.to_node).c_str());
        }
        // Set even with Write Actions off, so switching it on later doesn't report older moves.
        a.logged = true;
    }
    st->pick_set = -1;
}

void buser_menu_cb(void *w, void *client, void *call) { buserFileMenuCb(static_cast<Widget>(w), client, call); }

GraphMenu *buser_menu() {
    // The numbers are the codes of buserFileMenuCb: 3 prints, 5 applies, 6 cancels and 7 applies
    // and closes.
    static GraphMenu file[] = {
        {"Print", "Print...", DiItemKind::Push, buser_menu_cb, nullptr, 3, 0, nullptr},
        {"Apply", "Apply", DiItemKind::Push, buser_menu_cb, nullptr, 5, 0, nullptr},
        {"Cancel", "Cancel", DiItemKind::Push, buser_menu_cb, nullptr, 6, 0, nullptr},
        {"Close", "Close", DiItemKind::Push, buser_menu_cb, nullptr, 7, 0, nullptr},
        {},
    };
    static GraphMenu options[] = {
        {"Properties", "Graph Properties...", DiItemKind::Push, graphPropertiesItem, nullptr, 0, 0, nullptr},
        {"Write_Actions", "Write Actions", DiItemKind::Toggle, buser_entry<buserWriteActionsCb>, nullptr, 0, 0,
         nullptr},
        {},
    };
    static GraphMenu update[] = {
        {"DrawGraph", "Draw Graph", DiItemKind::Push, buser_entry<buserDrawGraphCb>, nullptr, 0, 0, nullptr},
        {},
    };
    static GraphMenu bar[] = {
        {"File", "File", DiItemKind::Push, nullptr, nullptr, 0, 0, file},
        {"Options", "Options", DiItemKind::Push, nullptr, nullptr, 0, 0, options},
        {"Update", "Update", DiItemKind::Push, nullptr, nullptr, 0, 0, update},
        {"Help", "Help", DiItemKind::Push, nullptr, nullptr, 0, 0, graphHelpMenu()},
        {},
    };
    return bar;
}

// Called back by XrtCreateShell, so buser_state must already exist while st.shell isn't set yet.
// Stores the widgets that the rest of the code uses; the lists are filled later by
// createBalanceUsersDialog.
Widget buserCreateWorkArea(Widget parent) {
    BUserState &st = *buser_state;
    Widget form = XmCreateForm(parent, const_cast<char *>("buserForm"), nullptr, 0);
    Widget frame = XtVaCreateManagedWidget("buserFrame", xmFrameWidgetClass, form, XmNtopAttachment, XmATTACH_FORM,
                                           XmNleftAttachment, XmATTACH_FORM, XmNbottomAttachment, XmATTACH_FORM,
                                           nullptr);
    Widget column = XtVaCreateManagedWidget("buserRC", xmRowColumnWidgetClass, frame, nullptr);
    balLabel(column, "nodeLabel", "Nodes");
    Arg args[2];
    XtSetArg(args[0], XmNvisibleItemCount, 5);
    XtSetArg(args[1], XmNselectionPolicy, XmEXTENDED_SELECT);
    st.node_list = XmCreateScrolledList(column, const_cast<char *>("Nodelist"), args, 2);
    XtManageChild(st.node_list);
    balLabel(column, "workloadLabel", "Workloads");
    st.workload_list = XmCreateScrolledList(column, const_cast<char *>("Workloadlist"), args, 2);
    XtManageChild(st.workload_list);
    balLabel(column, "operationLabel", "Workload Operations");
    Widget data_frame = XtVaCreateManagedWidget("dataFrame", xmFrameWidgetClass, column, nullptr);
    Widget data_rc = XtVaCreateManagedWidget("dataRC", xmRowColumnWidgetClass, data_frame, nullptr);
    Widget pulldown = XmCreatePulldownMenu(data_rc, const_cast<char *>("optPulldown"), nullptr, 0);
    // The position of an entry is the operation code passed to buserOperationCb, so the order must
    // match the BUSER_ operation values and the message keys there.
    const std::pair<const char *, const char *> entries[] = {{"addByPercent", "Add/Sub by Percent"},
                                                             {"addByValue", "Add/Sub by Value"},
                                                             {"distribute", "Distribute"},
                                                             {"balance", "Balance"}};
    for (int i = 0; i < 4; ++i) {
        Widget b = XmCreatePushButton(pulldown, const_cast<char *>(entries[i].first), nullptr, 0);
        MxSetLabelText(b, entries[i].second);
        XtAddCallback(b, XmNactivateCallback, buserOperationCb, buser_code(i));
        XtManageChild(b);
    }
    Arg opt[1];
    XtSetArg(opt[0], XmNsubMenuId, pulldown);
    Widget menu = XmCreateOptionMenu(data_rc, const_cast<char *>("optMenu"), opt, 1);
    XtManageChild(menu);
    LibMessage("MSG_ADDSUBPERC");
    Widget label_rc = XtVaCreateManagedWidget("labelRC", xmRowColumnWidgetClass, data_rc, XmNorientation,
                                              XmHORIZONTAL, nullptr);
    balLabel(label_rc, "lastchgLabel", "Last Change:");
    st.last_change = balLabel(label_rc, "changeLabel", buser_format("%6.1f %%", 0).c_str());
    Widget tb_frame = XtVaCreateManagedWidget("tbFrame", xmFrameWidgetClass, data_rc, nullptr);
    Widget tb_rc = XtVaCreateManagedWidget("tbRC", xmRowColumnWidgetClass, tb_frame, nullptr);
    st.view_table = XmCreateToggleButton(tb_rc, const_cast<char *>("tableButton"), nullptr, 0);
    MxSetLabelText(st.view_table, "View Table");
    XtAddCallback(st.view_table, XmNvalueChangedCallback, buserViewTableCb, nullptr);
    XtManageChild(st.view_table);
    XtVaCreateManagedWidget("separator", xmSeparatorWidgetClass, column, XmNheight, 25, nullptr);
    Widget draw = XmCreatePushButton(column, const_cast<char *>("drawButton"), nullptr, 0);
    MxSetLabelText(draw, "Draw Graph");
    XtAddCallback(draw, XmNactivateCallback, buserDrawGraphCb, nullptr);
    XtManageChild(draw);

    Widget graph_frame = XtVaCreateManagedWidget("graphFrame", xmFrameWidgetClass, form, XmNtopAttachment,
                                                 XmATTACH_FORM, XmNleftAttachment, XmATTACH_WIDGET, XmNleftWidget,
                                                 frame, XmNrightAttachment, XmATTACH_FORM, XmNbottomAttachment,
                                                 XmATTACH_FORM, nullptr);
    st.header.Set({"Balance User Load"});
    st.graph = graphCreateChart(graph_frame, "GraphWidget");
    // The axis starts at zero, so bar heights can be compared as user counts.
    XtVaSetValues(st.graph, xrtType, XRT_TYPE_BAR, xrtYAxisMinUseDefault, 0, xrtYAxisMin, XrtFloatToArgVal(0.0f),
                  xrtHeaderStrings, st.header.List(), xrtYTitle, "Users", xrtXAnnotationMethod, XRT_ANNO_POINT_LABELS,
                  XmNwidth, 560, XmNheight, 420, nullptr);
    // The user chart starts with its values written on it.
    if (GraphWindowData *data = graphWindowDataOf(st.graph)) data->values_drawn = 1;
    graphDragHandlers(st.graph, buserPressCb, buserDragCb, buserReleaseCb, nullptr);
    // Managed last, so the form lays out its finished children once.
    XtManageChild(form);
    return form;
}

// Closing from the window frame counts as Cancel: recorded actions are dropped, with a message if
// there are any.
void buser_wm_close(Widget w, XtPointer, XtPointer) { buserFileMenuCb(w, buser_code(6), nullptr); }

}  // namespace

// Opens the dialog and returns 1, or returns 0 if none was created. The two list arguments are
// merely tested for null; the figures come from cur_list.
int createBalanceUsersDialog(Widget parent, const void *node_list, const void *class_list) {
    if (graphShellExists(parent, "wqhDialog_shell")) {
        LibMessage("CLOSE_TABLE", "Edit Class Profile");
        return 0;
    }
    if (graphShellExists(parent, "BDiskDialog_shell")) {
        LibMessage("CLOSE_TABLE", "Disk Load Balancing");
        return 0;
    }
    // A second request raises the existing dialog, since there is a single global state.
    if (buser_state) {
        XRaiseWindow(XtDisplay(buser_state->shell), XtWindow(buser_state->shell));
        return 0;
    }
    if (!node_list || !cur_list || !cur_list->nodes) {
        LibMessage("NO_NODES");
        return 0;
    }
    if (!class_list) {
        LibMessage("NO_CLASSES");
        return 0;
    }
    buser_write_actions = false;
    // Must exist before XrtCreateShell, whose work area function dereferences it.
    buser_state = std::make_unique<BUserState>();
    BUserState &st = *buser_state;
    st.shell = XrtCreateShell(parent, "BalUserDialog", "User Load Graph", buserCreateWorkArea, buser_menu(), nullptr,
                              1);
    XtVaSetValues(st.shell, XmNallowShellResize, True, nullptr);
    diDialogShellSetUp(st.shell, buser_wm_close, balIcon(st.shell));
    balSetMessage(st.shell, kBUserMessage);
    // The names have to be loaded before the node list is filled and the first chart is drawn from
    // them.
    buser_init_data(st);
    balFillList(st.node_list, st.node_names, true);
    std::vector<std::string> classes;
    // Offers all classes of the first node, including those without users, which buserDrawGraph
    // then leaves out.
    for (CsClass *c = cur_list->nodes->classes; c; c = c->Next()) classes.emplace_back(c->name ? c->name : "");
    balFillList(st.workload_list, classes, true);
    buserDrawGraph(st);
    if (st.shown) graphValueTexts(st.graph, true);
    balPopUp(st.shell);
    return 1;
}

// Replaces the chart by one for the current selection. Committed changes survive, as the new data
// is read from committed. Repainting is off meanwhile, so the empty chart doesn't flash up.
void buserDrawGraphCb(Widget, XtPointer, XtPointer) {
    BUserState *st = buser_state.get();
    if (!st) return;
    XtVaSetValues(st->graph, xrtRepaint, 0, nullptr);
    graphValueTexts(st->graph, false);
    // The chart drops its data and labels before the data is destroyed below, so it isn't left
    // with a dangling pointer.
    XtVaSetValues(st->graph, xrtData, nullptr, xrtFooterStrings, nullptr, xrtSetLabels, nullptr, xrtPointLabels,
                  nullptr, nullptr);
    if (st->shown) XrtDestroyData(st->shown, true);
    // If the selection turns out to be empty, buserDrawGraph returns early, and this null tells
    // the other code that nothing is charted.
    st->shown = nullptr;
    buserDrawGraph(*st);
    if (st->shown) graphValueTexts(st->graph, true);
    XtVaSetValues(st->graph, xrtRepaint, 1, nullptr);
}

void buserOperationCb(Widget, XtPointer operation, XtPointer) {
    BUserState *st = buser_state.get();
    if (!st) return;
    st->operation = std::clamp(buser_int(operation), 0, 3);
    // In the order of the operation codes; the clamp above keeps the index within these four.
    static const char *keys[] = {"MSG_ADDSUBPERC", "MSG_ADDSUBVAL", "MSG_DISTUSER", "MSG_BALUSER"};
    LibMessage(keys[st->operation]);
    // Widens the axis for distributing, or gives it back to the chart, which also ends the fixed
    // maximum left by an earlier drag.
    buser_set_axis(*st);
}

void buserWriteActionsCb(Widget w, XtPointer, XtPointer) { buser_write_actions = XmToggleButtonGetState(w); }

void buserFileMenuCb(Widget, XtPointer code, XtPointer) {
    BUserState *st = buser_state.get();
    if (!st || !st->graph) return;
    switch (buser_int(code)) {
    case 3: show_cp_graph_print_dialog(st->graph, "ps", "bal_user_graph.ps"); return;
    case 5:
        SetConfigModified(1);
        buser_apply(*st);
        return;
    case 7:
        SetConfigModified(1);
        buser_apply(*st);
        // Deletes the state that st points to, so nothing may use st after this call.
        buser_close();
        return;
    case 6:
        if (!st->actions.empty()) LibMessage("MSG_ACTIONS_QUIT");
        buser_close();
        return;
    default: return;
    }
}

// Opens or closes the table window according to the toggle. Closing it from its own menu resets
// the toggle without coming back here.
void buserViewTableCb(Widget w, XtPointer, XtPointer) {
    BUserState *st = buser_state.get();
    if (!st) return;
    if (!XmToggleButtonGetState(w)) {
        buser_close_table(*st);
        return;
    }
    if (st->table) return;
    DiWatchCursor watch(st->shell);
    // Created below the dialog's shell, so it disappears together with the dialog.
    Widget shell = XrtCreateShell(st->shell, "BalUserTable", "User Load Table", buserTableWorkArea,
                                  buser_table_menu(), nullptr, 0);
    diDialogShellSetUp(shell, buser_table_wm_close, balIcon(shell));
    balPopUp(shell);
}

void buserTableMenuCb(Widget, XtPointer code, XtPointer) {
    BUserState *st = buser_state.get();
    if (!st || !st->table) return;
    switch (buser_int(code)) {
    case 3: XrtShowTablePrintDialog(XrtGetShell(st->table), st->table); return;
    case 5:
        SetConfigModified(1);
        buser_apply(*st);
        return;
    case 4: buser_close_table(*st); return;
    default: return;
    }
}

// Returns false for unreadable text, which keeps the prompt open. An empty selection still returns
// true: buser_amount reports it and the prompt closes.
bool buserTableAmount(int operation, const char *text) {
    BUserState *st = buser_state.get();
    if (!st || !st->table) return false;
    double amount = 0;
    if (!buserParseAmount(text, &amount)) {
        DisplayInfoDialog(st->table, "Input Information", "Enter a float value.");
        return false;
    }
    buser_amount(*st, operation, amount);
    return true;
}

// Balances each selected row over its selected columns; nodes outside the range keep their users.
void buserTableBalanceCb(Widget, XtPointer, XtPointer) {
    BUserState *st = buser_state.get();
    if (!st || !st->table) return;
    const int previous = st->operation;
    // buserRecordAction looks at the operation to log balancing moves at once, so it is switched
    // for the duration and must be restored at the end.
    st->operation = BUSER_BALANCE;
    LibMessage("MSG_BALUSER");
    const std::vector<XrtTblRange> ranges = buser_ranges(*st);
    if (ranges.empty()) DisplayInfoDialog(st->table, "Modify Table Info.", "Select a range first");
    for (const XrtTblRange &r : ranges) {
        // Balancing needs at least two nodes, so a range one column wide is skipped.
        if (r.end_column - r.start_column < 1) continue;
        for (int row = r.start_row; row <= r.end_row; ++row) {
            std::vector<float> committed, shown;
            for (int c = r.start_column; c <= r.end_column; ++c) {
                committed.push_back(buserBaseValue(*st, row, c));
                shown.push_back(buser_shown_value(*st, row, c));
            }
            std::vector<BalUserShift> shifts = buserBalanceShifts(committed, shown);
            for (int c = r.start_column; c <= r.end_column; ++c) {
                buserSetBaseValue(*st, row, c, committed[c - r.start_column]);
                buser_shown_value(*st, row, c) = shown[c - r.start_column];
                buser_set_cell(*st, row, c);
            }
            // The shifts count from the start of the range. With columns 2 to 4 selected, a shift
            // from 0 to 2 becomes one from point 2 to point 4, as buserRecordAction expects.
            for (BalUserShift &s : shifts) {
                s.from += r.start_column;
                s.to += r.start_column;
                buserRecordAction(*st, row, s);
            }
        }
    }
    if (st->shown) buser_show_after_change(*st);
    st->operation = previous;
}

// Copies the dialog's present state into view and returns false, leaving view untouched, when no
// dialog is open. The shown pointer still belongs to the dialog and is invalid after the next Draw
// Graph or close.
bool buserDescribe(BalUserView *view) {
    BUserState *st = buser_state.get();
    if (!st) return false;
    view->shell = st->shell;
    view->graph = st->graph;
    view->table = st->table;
    view->node_list = st->node_list;
    view->workload_list = st->workload_list;
    view->last_change = st->last_change;
    view->view_table = st->view_table;
    view->operation = st->operation;
    view->actions = static_cast<int>(st->actions.size());
    view->shown = st->shown;
    view->shown_nodes = st->shown_nodes;
    view->shown_classes = st->shown_classes;
    return true;
}

// Stores a created widget under the slot its tag points to. A missing tag means slot 0, and slots
// outside the 64 entries are ignored.
void BalUserCreateCb(Widget w, XtPointer tag, XtPointer) {
    const int slot = tag ? *static_cast<int *>(tag) : 0;
    if (slot >= 0 && slot < static_cast<int>(bal_user_widgets.size())) bal_user_widgets[slot] = w;
}
void BalUserActivateCb(Widget, XtPointer, XtPointer) {}

// Ties callback names to functions, for the disk dialogs as well as this one.
void BalanceRegisterProcedures() {
    static const PlProcedure procedures[] = {
        {"BalUserCreateCb", BalUserCreateCb},         {"BalUserActivateCb", BalUserActivateCb},
        {"BalDiskCreateCb", BalDiskCreateCb},         {"BalDiskActivateCb", BalDiskActivateCb},
        {"DistribDiskCreateCb", DistribDiskCreateCb}, {"DistribDiskActivateCb", DistribDiskActivateCb},
    };
    PlFillProcedures(procedures);
}
