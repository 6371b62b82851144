// The "Edit Class Profile" window on the chart kit's table: the workload
// profile of one node, one row per class (and subclass), one column per
// metric, kept in the class profile editor's state (wqh_table) that the
// Table-widget editor shares. An edit keeps the row's related metrics
// consistent at once; Apply and Close hand the edits to the model, a node
// switch asks whether to keep them first.
#include <Xm/MessageB.h>
#include <Xm/Protocols.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "cs_model.h"
#include "cs_model_counts.h"
#include "di_shared.h"
#include "lib_message.h"
#include "lib_settings.h"
#include "mx_lib.h"
#include "pl_class_tables.h"
#include "pl_graph.h"
#include "pl_table_state.h"
#include "pl_tables.h"
#include "pl_whatif.h"
#include "table_cells.h"
#include "xrt_tools.h"
#include "xrt_xm.h"

// Builds the profile table, checks each typed value and spreads it along its row, and moves the
// figures between the model and the window. createWqhTable sets up and fills wqh_table, and the
// table then reads it through wqhLabelCreate and wqhCellValue, which turn the table's zero-based
// cells into the state's one-based rows and columns. A typed value goes through wqhValidateCellCb
// and wqhPropagateEdit into wqh_table, and WqhExtract later takes the state's figures to the
// model. Setting up, filling, sizing the table, marking cells and refreshing must run in that
// order. One window exists at a time, held in wqh_window until the shell's destroy callback
// deletes it.
XrtTableSaveRec wqhSaveRec;
// Becomes 1 when wqhValidateCellCb accepts a changed value and goes back to 0 when the table is
// built or a node switch starts. wqhNodeMenuCb reads it to decide whether to ask about saving;
// wqhSwitchNode reads it to know that a question box may need destroying.
int staticDataChanged = 0;
// The node picked in the menu, kept by name because the switch may run later, from the question's
// Yes or No callback, which gets no client data.
std::string staticNodeName;

namespace {

// The window's widgets. class_selection is borrowed, not owned, and serves again when the table is
// set up for another node. question is set while the save question is up and cleared when
// wqhSwitchNode destroys it.
struct WqhWindow {
    Widget shell = nullptr;
    Widget table = nullptr;
    Widget title = nullptr;
    Widget question = nullptr;
    MxPairedSelection *class_selection = nullptr;
};
WqhWindow *wqh_window = nullptr;

bool wqh_is_vms(const CsNode *node) {
    return node && (node->os_type == 1 || node->os_type == 4 || node->os_type == 17);
}

// The state's metric kind of table column c (metric column c + 1).
int wqh_kind(int c) {
    // A column outside the state, or a state without types, gives -1, for which wqhCellValue shows
    // a blank.
    return c >= 0 && c < wqh_table.column_count && wqh_table.column_types ? wqh_table.column_types[c + 1] : -1;
}

// The metric column of a kind, or -1.
int wqh_column_of(int kind) {
    // The result is an index into the state, so callers use it directly in value_columns and test
    // it with > 0.
    for (int c = 1; c <= wqh_table.column_count; ++c)
        if (wqh_table.column_types[c] == kind) return c;
    return -1;
}

// Takes a one-based row. A row outside the state has an empty title and therefore an empty class
// name.
std::string wqh_row_title(int row) {
    return row >= 1 && row <= wqh_table.row_count && wqh_table.row_titles ? wqh_table.row_titles[row] : "";
}

// The class and subclass a row names ("class" or "class:subclass").
struct WqhRowNames {
    std::string cls, sub;
    bool subclass_row = false;
};
WqhRowNames wqh_names(int row) {
    const std::string title = wqh_row_title(row);
    // The first colon splits the title: "A:B" gives class A and subclass B, while "A:B:C" gives
    // class A and subclass "B:C".
    const std::size_t colon = title.find(':');
    if (colon == std::string::npos) return {title, {}, false};
    return {title.substr(0, colon), title.substr(colon + 1), true};
}

void wqh_file_item(void *w, void *action, void *call) { wqhFileMenuCb(static_cast<Widget>(w), action, call); }

GraphMenu *wqh_menu() {
    // Static, because the bar array points to this one and both are used after the function has
    // returned.
    static GraphMenu file[] = {graphMenuItem("Save", "Save", nullptr, 0, tblSaveMenu<&wqhSaveRec, false>()),
                               graphMenuItem("Print", "Print...", wqh_file_item, TBL_PRINT),
                               graphMenuItem("Apply", "Apply", wqh_file_item, TBL_APPLY),
                               graphMenuItem("Cancel", "Cancel", wqh_file_item, TBL_CANCEL),
                               graphMenuItem("Close", "Close", wqh_file_item, TBL_CLOSE), GraphMenu{}};
    static GraphMenu bar[] = {graphMenuItem("File", "File", nullptr, 0, file),
                              graphMenuItem("Help", "Help", nullptr, 0, graphHelpMenu()), GraphMenu{}};
    return bar;
}

// Closing from the window manager's frame counts as Cancel, so the edits are not extracted.
void wqh_wm_close(Widget w, XtPointer, XtPointer) { wqhFileMenuCb(w, tblCode(TBL_CANCEL), nullptr); }

void wqh_destroyed(Widget, XtPointer window, XtPointer) {
    // Takes back the ownership that createWqhTable released, so the record is deleted when this
    // callback ends. The save record is emptied too, because it holds the table widget that is
    // going away.
    std::unique_ptr<WqhWindow> owned(static_cast<WqhWindow *>(window));
    if (wqh_window == owned.get()) wqh_window = nullptr;
    wqhSaveRec = XrtTableSaveRec{};
}

// Shows every data row and column of the state.
void wqh_show_everything() {
    // These are state indices counted from 1, so WqhSetupTable must have set the counts first. An
    // empty state ends with last 0 below first 1.
    wqh_table.first_visible_column = wqh_table.first_visible_row = 1;
    wqh_table.last_visible_column = wqh_table.column_count;
    wqh_table.last_visible_row = wqh_table.row_count;
    wqh_table.active_column = wqh_table.active_row = 1;
}

// Copies the labels, so it must run again after each set-up, and only once wqh_window->table is
// known.
void wqh_fill_save(const std::string &title) {
    wqhSaveRec = XrtTableSaveRec{};
    wqhSaveRec.kind = 1;
    wqhSaveRec.widget = wqh_window ? wqh_window->table : nullptr;
    wqhSaveRec.title = title;
    for (int r = 1; r <= wqh_table.row_count; ++r) wqhSaveRec.row_labels.push_back(wqh_row_title(r));
    // Starts at 0, unlike the rows, because title 0 goes ahead of the metric titles: 20 metric
    // columns give 21 labels.
    for (int c = 0; c <= wqh_table.column_count; ++c) wqhSaveRec.column_labels.emplace_back(wqh_table.column_titles[c]);
}

// Puts the value function's text into every cell of a row (-1: all rows).
void wqh_refresh_cells(Widget table, int only_row) {
    int rows = 0, columns = 0;
    // The size comes from the table and not from the state, because after a node switch the table
    // can show fewer columns than the state holds.
    XtVaGetValues(table, xrtTblNumRows, &rows, xrtTblNumColumns, &columns, nullptr);
    for (int r = 0; r < rows; ++r) {
        if (only_row >= 0 && r != only_row) continue;
        for (int c = 0; c < columns; ++c) tblSetText(table, r, c, wqhCellValue(table, r, c));
    }
}

// Makes the cells that hold no value, and a subclass row's locked cells,
// non-traversable (the value function must not change the table while it
// is asked, so this is done after every set-up).
void wqh_mark_cells(Widget table) {
    int rows = 0, columns = 0;
    XtVaGetValues(table, xrtTblNumRows, &rows, xrtTblNumColumns, &columns, nullptr);
    // Every cell is made traversable first; otherwise cells barred for the former node would stay
    // barred after a switch.
    XrtTblSetContext(table, XRTTBL_ALLCELLS, XRTTBL_ALLCELLS);
    XtVaSetValues(table, xrtTblTraversableContext, 1, nullptr);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            if (wqhCellNotApplicable(r, c) || wqhSubclassCellLocked(r, c)) {
                XrtTblSetContext(table, r, c);
                XtVaSetValues(table, xrtTblTraversableContext, 0, nullptr);
            }
}

void wqh_node_menu(Widget shell) {
    Widget bar = XtNameToWidget(shell, "*menuBar");
    if (!bar) return;
    std::vector<std::string> names;
    for (CsNode *n = cur_list ? cur_list->nodes : nullptr; n; n = n->Next())
        if (n->name) names.emplace_back(n->name);
    Widget modify = XmCreatePulldownMenu(bar, const_cast<char *>("Modify_pulldown"), nullptr, 0);
    tblCascade(modify, "Node_button", "Node", tblNameMenu(modify, "Node_pulldown", names, wqhNodeMenuCb));
    tblCascade(bar, "Modify_button", "Modify", modify, 1);
}

// Ends the window for both Close and Cancel. Any extraction must be done before this call, since
// the state is freed first. The window record itself goes later, in wqh_destroyed, when Xt runs
// the shell's destroy callbacks.
void wqh_after_close() {
    WqhFreeTable(&wqh_table);
    wcSetToggleValue(2, 0);
    mdlSetToggleValue(1, 0);
    if (wqh_window) XtDestroyWidget(wqh_window->shell);
    // Without a base model, the output of each node and then the disk service calibration are
    // computed again from the current scenario.
    if (!LibHaveBaseModel(0)) {
        for (CsNode *n = cur_list ? cur_list->nodes : nullptr; n; n = n->Next()) LibCalcWandOutput(cur_list, n);
        CsCalibrateDiskServ(nullptr, cur_list);
    }
}

}  // namespace

// The table asks for a column heading with row XRTTBL_LABEL and for a row title with column
// XRTTBL_LABEL. The text sits in one static buffer, so a returned pointer is good only until the
// next call.
const char *wqhLabelCreate(Widget, int row, int column) {
    static std::string text;
    text.clear();
    if (row == XRTTBL_LABEL && column >= 0 && column < wqh_table.column_count && wqh_table.column_titles)
        text = wqh_table.column_titles[column + 1];
    else if (column == XRTTBL_LABEL && row >= 0)
        text = wqh_row_title(row + 1);
    return text.c_str();
}

bool wqhCellNotApplicable(int row, int column) {
    const WqhRowNames names = wqh_names(row + 1);
    const int kind = wqh_kind(column);
    const CsClass *cls = node_ptr ? CsFind(node_ptr->classes, names.cls.c_str()) : nullptr;
    // A class of model type 15 has no arrival figure, whether or not there are workloads.
    if (cls && cls->class_def && cls->class_def->model_type == 15 && kind == WQH_ARRIVAL) return true;
    // With workloads present, a class row that is not a subclass row keeps values only in kinds
    // outside 1 to 7 and 11 to 19, so kinds 8, 9, 10 and 20 still show.
    if (nworkload > 0 && !names.subclass_row) return (kind >= 1 && kind <= 7) || (kind >= 11 && kind <= 19);
    return false;
}

// Takes zero-based table positions, like wqhCellNotApplicable. The two tests are used together
// when showing, marking and entering cells, so a change to either affects all three.
bool wqhSubclassCellLocked(int row, int column) {
    if (nworkload <= 0 || !wqh_names(row + 1).subclass_row) return false;
    const int kind = wqh_kind(column);
    return kind == WQH_MPL || kind == WQH_PRIORITY || kind == WQH_WORKING_SET;
}

const char *wqhCellValue(Widget, int row, int column) {
    static std::string text;
    // A single blank stands for "no value" and is returned for unknown kinds, positions outside
    // the state, and cells that are not applicable or locked. The static buffer is overwritten by
    // the next call.
    text = " ";
    const int kind = wqh_kind(column);
    if (kind < 0 || row < 0 || row >= wqh_table.row_count || !wqh_table.value_columns) return text.c_str();
    if (wqhCellNotApplicable(row, column) || wqhSubclassCellLocked(row, column)) return text.c_str();
    const double value = wqh_table.value_columns[column + 1][row + 1];
    const char *format = nullptr;
    switch (kind) {
    case 1: case 2: case 3: case 5: case 6: case 7: case 9: case 11: case 12: case 13: case 14: case 19:
        format = "%.3f";
        break;
    case 4: format = "%.4f"; break;
    case 8: case 10: case 15: case 16: case 17: case 18: format = "%.0f"; break;
    case 20: format = "%.2f"; break;
    default: break;
    }
    if (format) text = tblFormat(format, value);
    return text.c_str();
}

// Adjusts the other cells of the row and returns the value to store, which may differ from the one
// typed. It does not store the edited cell itself: the caller does that afterwards, so the old
// value can still be read here. Row and column are one-based state indices. Kinds outside the five
// tested below have no related cells and return unchanged.
double wqhPropagateEdit(MxTableState *state, int row, int column, double value) {
    const int kind = state->column_types[column];
    if (kind != WQH_TRANS && kind != WQH_ARRIVAL && kind != WQH_HPF && kind != WQH_SPF && kind != WQH_WORKING_SET)
        return value;
    CsNode *node = node_ptr;
    if (!node) return value;
    const WqhRowNames names = wqh_names(row);
    CsClass *cls = CsFind(node->classes, names.cls.c_str());
    if (!cls) {
        CsNode *owner = node;
        // A class the node lacks is added to the model at once, then looked up again to get its
        // record. The working set case needs that record for its coefficient.
        LibAdd(&cur_list, &owner, nullptr, nullptr, CLASS_RECORD, names.cls.c_str(), 0, node->os_type, nullptr);
        cls = CsFind(node->classes, names.cls.c_str());
    }
    CsSubclass *sub = nullptr;
    if (cls && names.subclass_row) {
        sub = CsFind(cls->subclasses, names.sub.c_str());
        if (!sub)
            sub = static_cast<CsSubclass *>(LibAdd(&cur_list, nullptr, nullptr,
                                                   reinterpret_cast<LibStorageRecord **>(&cls->subclasses),
                                                   SUBCLASS_RECORD, names.sub.c_str(), 0, 0, nullptr));
    }
    const int trans = wqh_column_of(WQH_TRANS), soft = wqh_column_of(WQH_SPF), hard = wqh_column_of(WQH_HPF);
    auto cell = [&](int c) -> double & { return state->value_columns[c][row]; };
    const double old = cell(column);
    switch (kind) {
    case WQH_TRANS:
        // Zero or less becomes 1, because the new count is a divisor below.
        if (value <= 0) value = 1.0;
        if (old != 0 && value != 0) {
            for (int c = 1; c <= state->column_count; ++c) {
                if (c == column) continue;
                switch (state->column_types[c]) {
                // These kinds move against the transaction count, so count times figure stays the
                // same: going from 100 to 200 transactions turns 8 into 4, and the product remains
                // 800.
                case 2: case 3: case 5: case 6: case 7: case 11: case 13: case 15: case 16: case 18: case 19:
                    cell(c) *= old / value;
                    break;
                // Kind 4 moves with the count: from 100 to 200 transactions, 0.5 becomes 1.
                case 4: cell(c) *= value / old; break;
                default: break;
                }
            }
        }
        break;
    case WQH_ARRIVAL: {
        // Keeps the rate above zero, so the transaction count derived from it is above zero too
        // when the elapsed time is.
        if (value <= 0) value = 1e-10;
        // The measured time wins when there is one. It is in milliseconds, hence the division by
        // 1000: a rate of 2 over 3,600,000 ms gives 7200 transactions.
        const double elapsed_ms = node->measured_elapsed_time > 0 ? node->measured_elapsed_time : node->elapsed_time;
        if (trans > 0) cell(trans) = value * elapsed_ms / 1000.0;
        break;
    }
    case WQH_SPF:
        // Keeps the ratio of hard to soft faults: soft going from 10 to 15 takes hard from 4 to 6.
        // With an old soft value of 0 there is no ratio, and hard becomes 0.
        if (hard > 0) cell(hard) = old != 0 ? cell(hard) * value / old : 0.0;
        break;
    case WQH_WORKING_SET: {
        const double page = node->bytes_per_page > 0 ? node->bytes_per_page : 512.0;
        // Converts pages to 512-byte blocks, at most 60000. For example, 250 pages of 4096 bytes
        // are 2000 blocks.
        const double blocks = std::min(value * page / 512.0, 60000.0);
        const CsWorkload *w = sub ? &sub->w : cls ? &cls->w : nullptr;
        const double k = w ? w->mem_a : 0.0;
        if (soft > 0) {
            // Faults fall exponentially as memory grows. With a coefficient of 10 and 2000 blocks
            // the result is 10 * exp(-1), about 3.68. Without a class record the coefficient is 0,
            // and so are the faults.
            const double faults = k * std::exp(-0.0005 * blocks);
            // Must come before the soft cell is overwritten, because it scales hard faults by new
            // soft over old soft.
            if (hard > 0 && cell(soft) != 0) cell(hard) *= faults / cell(soft);
            cell(soft) = faults;
        }
        break;
    }
    default: break;
    }
    return value;
}

void wqhEnterCellCb(Widget, XtPointer, XtPointer call_data) {
    auto *cb = static_cast<XrtTblCallbackStruct *>(call_data);
    if (!cb || cb->reason != XRTTBL_REASON_ENTER_CELL) return;
    // Refusing entry through doit keeps the cursor out of the same cells that wqh_mark_cells makes
    // non-traversable.
    if (wqhCellNotApplicable(cb->row, cb->column) || wqhSubclassCellLocked(cb->row, cb->column)) cb->doit = False;
}

void wqhValidateCellCb(Widget table, XtPointer, XtPointer call_data) {
    auto *cb = static_cast<XrtTblCallbackStruct *>(call_data);
    if (!cb || !cb->doit || cb->row < 0 || cb->column < 0 || !wqh_table.value_columns) return;
    // Unchanged text is left alone, so merely passing through a cell neither rounds the stored
    // number to its displayed digits nor marks the data as changed.
    if (cb->old_value && cb->value && std::strcmp(cb->old_value, cb->value) == 0) return;
    // Sixteen characters pass, seventeen are refused. Setting doit to False rejects the edit and
    // leaves the state untouched.
    if (cb->value && std::strlen(cb->value) >= 17) {
        DisplayInfoDialog(table, "WQH Table Information", "Enter a float value with max. length of 16 char's.");
        cb->doit = False;
        return;
    }
    double value = 0;
    if (!tblCheckCell(table, "WQH Table Information", tblCellName(table, cb->row, cb->column), cb->value,
                      WqhColumnRange(wqh_table.column_types[cb->column + 1]), &value)) {
        cb->doit = False;
        return;
    }
    const DiWatchCursor watch(table);
    XtVaSetValues(table, xrtTblRepaint, 0, nullptr);
    // The related cells are adjusted before the new value is stored, since wqhPropagateEdit reads
    // the old value from this cell.
    value = wqhPropagateEdit(&wqh_table, cb->row + 1, cb->column + 1, value);
    wqh_table.value_columns[cb->column + 1][cb->row + 1] = value;
    wqh_refresh_cells(table, cb->row);
    static std::string text;
    // Hands the table the stored value in its column's format, because the value may have been
    // raised or reformatted. The buffer is static, so the pointer outlives this callback.
    text = wqhCellValue(table, cb->row, cb->column);
    cb->value = text.c_str();
    staticDataChanged = 1;
    XtVaSetValues(table, xrtTblRepaint, 1, nullptr);
}

// Runs inside XrtCreateShell, so wqh_window, node_ptr and a filled wqh_table must be in place
// beforehand. Repainting stays off from creation until the cells are marked, so the table is drawn
// once.
Widget wqhTableWorkArea(Widget parent) {
    Widget form = tblWorkForm(parent, "wqhForm");
    Widget table = XtVaCreateManagedWidget(
        "wqhTable", xtXrtTableWidgetClass, form, xrtTblRepaint, 0, xrtTblLabelFunction, wqhLabelCreate,
        xrtTblValueFunction, wqhCellValue, xrtTblNumRows, std::max(wqh_table.row_count, 0), xrtTblNumColumns,
        std::max(wqh_table.column_count, 0), xrtTblVisibleColumns, 7,
        xrtTblVisibleRows, std::min(std::max(wqh_table.row_count, 0), 15), xrtTblAllowCellResize, 0,
        XmNtopAttachment, XmATTACH_FORM, XmNleftAttachment, XmATTACH_FORM, XmNrightAttachment, XmATTACH_FORM,
        XmNbottomAttachment, XmATTACH_FORM, nullptr);
    wqh_window->table = table;
    XrtTblSetContext(table, XRTTBL_ALL, XRTTBL_ALL);
    XtVaSetValues(table, xrtTblAlignmentContext, 5, xrtTblPixelWidthContext, XRTTBL_VARIABLE,
                  xrtTblPixelHeightContext, XRTTBL_VARIABLE, nullptr);
    XtAddCallback(table, xrtTblValidateCellCallback, wqhValidateCellCb, nullptr);
    XtAddCallback(table, xrtTblEnterCellCallback, wqhEnterCellCb, nullptr);
    const std::string title = std::string("Class Profile Data for Node: ") + (node_ptr->name ? node_ptr->name : "");
    wqh_window->title = XrtTblCreateLabel(table, "wqhTitle", title.c_str(), 1, 5, 5);
    staticDataChanged = 0;
    // Needs wqh_window->table, which was set above, for the save record's widget.
    wqh_fill_save(title);
    wqh_mark_cells(table);
    XtVaSetValues(table, xrtTblRepaint, 1, nullptr);
    XtManageChild(form);
    return form;
}

// Returns 1 when the window opened and 0 when it was refused. A second window is refused silently;
// the other refusals show a message.
int createWqhTable(Widget parent, MxPairedSelection *node_list, MxPairedSelection *class_list) {
    if (!parent || wqh_window || graphShellExists(parent, "wqhDialog_shell")) return 0;
    if (graphShellExists(parent, "BDiskDialog_shell")) {
        LibMessage("CLOSE_TABLE", "Disk Load Balancing");
        return 0;
    }
    if (graphShellExists(parent, "BalUserDialog_shell")) {
        LibMessage("CLOSE_TABLE", "User Load Graph");
        return 0;
    }
    if (!node_list) {
        LibMessage("NO_NODES");
        return 0;
    }
    if (!node_ptr) {
        LibMessage("NO_DATA");
        return 0;
    }
    if (!class_list) {
        LibMessage("NO_CLASSES");
        return 0;
    }
    LibMessage("EDIT_CLS_PROF", node_ptr->name ? node_ptr->name : "");
    prev_cols = prev_rows = -1;
    WqhSetupTable(&wqh_table, node_list, class_list, node_ptr->os_type);
    wqh_show_everything();
    WqhFillTableData(&wqh_table);
    auto window = std::make_unique<WqhWindow>();
    // The global is set before the shell is made because the work area callback uses it. The
    // unique_ptr still owns the record, so a failed shell frees it on return, and the global has
    // to be cleared by hand.
    wqh_window = window.get();
    wqh_window->class_selection = class_list;
    Widget shell = XrtCreateShell(parent, "wqhDialog", "Edit Class Profile", wqhTableWorkArea, wqh_menu(), nullptr, 0);
    if (!shell) {
        wqh_window = nullptr;
        WqhFreeTable(&wqh_table);
        return 0;
    }
    wqh_window->shell = shell;
    // From here the destroy callback owns the record, and release keeps the unique_ptr from
    // deleting it as well.
    XtAddCallback(shell, XmNdestroyCallback, wqh_destroyed, window.release());
    wqh_node_menu(shell);
    XtVaSetValues(shell, XmNallowShellResize, True, nullptr);
    tblShowShell(shell, wqh_wm_close);
    XtVaSetValues(wqh_window->table, XmNuserData, class_list, nullptr);
    XrtTblTraverseToCell(wqh_window->table, 0, 0);
    return 1;
}

void wqhFileMenuCb(Widget, XtPointer action, XtPointer) {
    Widget table = component[0].shell ? XtNameToWidget(component[0].shell, "*wqhTable") : nullptr;
    if (!table && wqh_window) table = wqh_window->table;
    if (!table || !wqh_window) return;
    switch (tblInt(action)) {
    case TBL_PRINT: tblPrint(table); return;
    case TBL_APPLY: {
        const DiWatchCursor watch(table);
        SetConfigModified(1);
        // Finishes the cell still being typed, so that its value is in the state before WqhExtract
        // reads it. Close depends on the same order.
        XrtTblCommitEdit(table);
        WqhExtract(&wqh_table);
        return;
    }
    case TBL_CLOSE:
        SetConfigModified(1);
        XrtTblCommitEdit(table);
        WqhExtract(&wqh_table);
        wqh_after_close();
        return;
    case TBL_QUIT:
    // Leaves without extracting, so the edited figures go with the freed state.
    case TBL_CANCEL: wqh_after_close(); return;
    default: return;
    }
}

// Moves the window to the node in staticNodeName. With apply 1 the current figures go to the model
// first; with any other value they are dropped. The shell and the table widget stay, and only
// their contents change.
void wqhSwitchNode(int apply) {
    WqhWindow *win = wqh_window;
    if (!win) return;
    if (staticDataChanged == 1) {
        // The parent is destroyed because Motif puts a question dialog inside a dialog shell of
        // its own.
        if (win->question) XtDestroyWidget(XtParent(win->question));
        win->question = nullptr;
        staticDataChanged = 0;
    }
    CsNode *chosen = cur_list ? CsFind(cur_list->nodes, staticNodeName.c_str()) : nullptr;
    if (!chosen) return;
    const DiWatchCursor watch(win->table);
    // Must happen before the state is freed, and while node_ptr still names the node the figures
    // belong to.
    if (apply == 1) WqhExtract(&wqh_table);
    WqhFreeTable(&wqh_table);
    node_ptr = chosen;
    LibMessage("EDIT_CLS_PROF", chosen->name ? chosen->name : "");
    prev_cols = prev_rows = -1;
    WqhSetupTable(&wqh_table, nullptr, win->class_selection, chosen->os_type);
    wqh_show_everything();
    WqhFillTableData(&wqh_table);
    const std::string title = std::string("Class Profile Data for Node: ") + (chosen->name ? chosen->name : "");
    if (win->title) {
        XrtXmString s(title);
        XtVaSetValues(win->title, XmNlabelString, s.arg(), nullptr);
    }
    // For a node whose os_type is not 1, 4 or 17 the last three columns stay out of the table: 20
    // state columns give 17 shown.
    const int columns = wqh_is_vms(chosen) ? wqh_table.column_count : wqh_table.column_count - 3;
    XtVaSetValues(win->table, xrtTblRepaint, 0, nullptr);
    XtVaSetValues(win->table, xrtTblNumRows, std::max(wqh_table.row_count, 0), xrtTblNumColumns, std::max(columns, 0),
                  nullptr);
    // Marking and refreshing both ask the table for its size, so they come after the new row and
    // column counts are set.
    wqh_mark_cells(win->table);
    wqh_refresh_cells(win->table, -1);
    wqh_fill_save(title);
    XtVaSetValues(win->table, xrtTblRepaint, 1, nullptr);
    XrtTblTraverseToCell(win->table, 0, 0);
}

Widget wqhAskSaveNode(const char *title, const char *message) {
    WqhWindow *win = wqh_window;
    if (!win) return nullptr;
    XrtXmString text(message), caption(title), yes("Yes"), no("No");
    Arg args[] = {{XmNmessageString, text.arg()},        {XmNdialogTitle, caption.arg()},
                  {XmNokLabelString, yes.arg()},         {XmNcancelLabelString, no.arg()},
                  {XmNdialogStyle, XmDIALOG_FULL_APPLICATION_MODAL}};
    Widget box = XmCreateQuestionDialog(win->shell, const_cast<char *>("questionbox"), args, XtNumber(args));
    XtAddCallback(box, XmNhelpCallback, MxHelpWindowCb, nullptr);
    XtAddCallback(box, XmNokCallback, [](Widget, XtPointer, XtPointer) { wqhSwitchNode(1); }, nullptr);
    XtAddCallback(box, XmNcancelCallback, [](Widget, XtPointer, XtPointer) { wqhSwitchNode(0); }, nullptr);
    const Atom close = XmInternAtom(XtDisplay(box), const_cast<char *>("WM_DELETE_WINDOW"), False);
    // Motif must not dismiss the dialog by itself; the protocol callback below treats closing it
    // as No, and wqhSwitchNode destroys it.
    XtVaSetValues(XtParent(box), XmNdeleteResponse, XmDO_NOTHING, nullptr);
    XmAddWMProtocolCallback(XtParent(box), close, [](Widget, XtPointer, XtPointer) { wqhSwitchNode(0); }, nullptr);
    win->question = box;
    XtManageChild(box);
    return box;
}

void wqhNodeMenuCb(Widget, XtPointer node_name, XtPointer) {
    WqhWindow *win = wqh_window;
    if (!win || !node_name || !node_ptr) return;
    const char *name = static_cast<const char *>(node_name);
    // Picking the node already shown does nothing, so its edits stay in the window and no question
    // appears.
    if (node_ptr->name && CsSameName(node_ptr->name, name)) return;
    staticNodeName = name;
    // Runs before the flag is tested, so a value still being typed counts as a change.
    XrtTblCommitEdit(win->table);
    if (staticDataChanged == 1) {
        const std::string message = std::string("Save data for node:  ") + (node_ptr->name ? node_ptr->name : "");
        wqhAskSaveNode("Save Data", message.c_str());
    } else {
        wqhSwitchNode(0);
    }
}
