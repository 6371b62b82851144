// The "Edit Assigned Class" window: one row per user of the measured node
// node_ptr with the user's class, transaction count and per-transaction
// figures. A class chosen for selected rows and a new transaction count
// stay in the table until Close writes them into the user records and
// reclassifies the node; Cancel drops them.
#include <Xm/RowColumn.h>
#include <Xm/ToggleB.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "cs_classify.h"
#include "cs_measured.h"
#include "cs_model.h"
#include "lib_codes.h"
#include "lib_message.h"
#include "pl_graph.h"
#include "pl_tables.h"
#include "pl_whatif.h"
#include "table_cells.h"
#include "xrt_tools.h"
#include "xrt_xm.h"

// Shows one row per user who has transactions and a class, and edits only the table until Close.
// createEacTable sets eac_state, then builds the shell; eacTableWorkArea creates the table and
// eacFillTable loads it from cdm_procs. Each row carries its user number as the user datum of
// column 1, and an edited Class or Trans # cell carries datum 1. The validate and class callbacks
// set those marks, and eacFileMenuCb on Close reads them to decide which records to write before
// it reclassifies node_ptr. Destroying the shell frees the state, so one window exists at a time.
const char *columnLabelListVMS[15] = {"Username",  "User #",    "Class",       "Trans #",     "Resp.(sec)",
                                      "Cpu/Trans", "IO/Trans",  "Think/Trans", "HPF/Trans",   "SPF/Trans",
                                      "Working Set", "Proc Type", "Account",   "UIC",         nullptr};
// Runs parallel to columnLabelListVMS: entry i gives the kind of text eacCellText makes for column
// i. A column added here needs its label at the same index and a new count in eac_columns.
const int columnTypeVMS[14] = {EAC_USERNAME, EAC_USERNUM, EAC_CLASS, EAC_TRANS, EAC_RESP,     EAC_CPU,     EAC_IO,
                               EAC_THINK,    EAC_HPF,     EAC_SPF,   EAC_WS,    EAC_PROCTYPE, EAC_ACCOUNT, EAC_UIC};
// This layout has no Think/Trans column, so its per-transaction figures end at column 8 instead of
// 9. eacValidateCellCb relies on those two end positions.
const char *columnLabelListOSF[13] = {"Username",  "User #",   "Class",     "Trans #", "Resp.(sec)", "Cpu/Trans",
                                      "IO/Trans",  "HPF/Trans", "SPF/Trans", "RSS",     "GID",        "Image Name",
                                      nullptr};
const int columnTypeOSF[12] = {EAC_USERNAME, EAC_USERNUM, EAC_CLASS, EAC_TRANS, EAC_RESP, EAC_CPU,
                               EAC_IO,       EAC_HPF,     EAC_SPF,   EAC_WS,    EAC_GID,  EAC_IMAGE};
// Needs static storage because its address is a template argument of the Save menu entries. It is
// filled when the window opens and reset when the shell goes.
XrtTableSaveRec eacSaveRec;

namespace {

// Both layouts keep User #, Class and Trans # at columns 1, 2 and 3. The callbacks use these
// positions without asking which layout is shown.
constexpr int kEacClassColumn = 2;
constexpr int kEacTransColumn = 3;

// Created in createEacTable and owned by the shell's destroy callback once the shell exists. The
// vms flag is set by eacFillTable, so later callbacks use the layout that is on the screen.
struct EacState {
    Widget shell = nullptr;
    Widget table = nullptr;
    bool vms = false;
};
// Non-null while the window exists, which is also how createEacTable refuses a second one.
EacState *eac_state = nullptr;
// Kept at file scope because the compare functions receive two cell texts and nothing else.
int eac_sort_order = 0;   // 0 ascending, 1 descending

// Picks the column layout; a null node gets the shorter list.
bool eac_is_vms(const CsNode *node) {
    return node && (node->os_type == 1 || node->os_type == 4 || node->os_type == 17);
}
const int *eac_types(bool vms) { return vms ? columnTypeVMS : columnTypeOSF; }
int eac_columns(bool vms) { return vms ? 14 : 12; }

// The node's number of users, as far as the user records reach.
int eac_last_user(const CsNode *node) {
    // User numbers index cdm_procs and username directly and start at 1, so element 0 is not
    // counted. With 5 elements in each vector and a process_count of 10 the result is 4; with
    // fewer than two elements it is 0 and the fill loop does not run.
    const std::size_t rows = std::min(cdm_procs.size(), username.size());
    if (!node || rows < 2) return 0;
    return std::clamp(node->process_count, 0, static_cast<int>(rows - 1));
}

// Class numbers are one-based positions in the node's class list, so 0 or less means no class and
// gives null.
CsClass *eac_class_at(CsNode *node, int position) {
    if (!node || position < 1) return nullptr;
    return static_cast<CsClass *>(LibFindRecord(node->classes, LIB_FIND_POSITION, position));
}

// Returns a reference, so the text for an index out of range has to be a static empty string that
// outlives the call.
const std::string &eac_text(const std::vector<std::string> &texts, int user) {
    static const std::string none;
    return user >= 0 && static_cast<std::size_t>(user) < texts.size() ? texts[static_cast<std::size_t>(user)] : none;
}

// The menu tables take callbacks with untyped pointers; these two adapters restore the Widget type
// and pass the rest on.
void eac_file_item(void *w, void *action, void *call) { eacFileMenuCb(static_cast<Widget>(w), action, call); }
void eac_sort_item(void *w, void *order, void *call) { eacSortOrderCb(static_cast<Widget>(w), order, call); }

// The arrays are static because the menu entries point at one another and the caller receives a
// pointer to the bar. An empty GraphMenu ends each list.
GraphMenu *eac_menu() {
    static GraphMenu file[] = {graphMenuItem("Save", "Save", nullptr, 0, tblSaveMenu<&eacSaveRec, false>()),
                               graphMenuItem("Print", "Print...", eac_file_item, TBL_PRINT),
                               graphMenuItem("Cancel", "Cancel", eac_file_item, TBL_CANCEL),
                               graphMenuItem("Close", "Close", eac_file_item, TBL_CLOSE), GraphMenu{}};
    static GraphMenu sort[] = {{"Ascending", "Ascending", DiItemKind::Toggle, eac_sort_item, nullptr, 0, 3, nullptr},
                               {"Descending", "Descending", DiItemKind::Toggle, eac_sort_item, nullptr, 1, 3, nullptr},
                               GraphMenu{}};
    static GraphMenu bar[] = {graphMenuItem("File", "File", nullptr, 0, file),
                              graphMenuItem("Sort", "Sort", nullptr, 0, sort),
                              graphMenuItem("Help", "Help", nullptr, 0, graphHelpMenu()), GraphMenu{}};
    return bar;
}

// Closing from the window frame takes the Cancel path, so edits are dropped.
void eac_wm_close(Widget w, XtPointer, XtPointer) { eacFileMenuCb(w, tblCode(TBL_CANCEL), nullptr); }

// Takes back the ownership that createEacTable released, and frees the state on return. The save
// record is cleared too, since it holds the table widget that goes with the shell.
void eac_destroyed(Widget, XtPointer state, XtPointer) {
    std::unique_ptr<EacState> owned(static_cast<EacState *>(state));
    if (eac_state == owned.get()) eac_state = nullptr;
    eacSaveRec = XrtTableSaveRec{};
}

// "Modify" > "Class": one entry per class of the scenario's first node.
void eac_modify_menu(Widget shell) {
    Widget bar = XtNameToWidget(shell, "*menuBar");
    if (!bar) return;
    std::vector<std::string> names;
    // Close looks the chosen name up in this same list, so a name offered here can be turned back
    // into a position.
    for (CsClass *c = cur_list && cur_list->nodes ? cur_list->nodes->classes : nullptr; c; c = c->Next())
        if (c->name) names.emplace_back(c->name);
    Widget modify = XmCreatePulldownMenu(bar, const_cast<char *>("Modify_pulldown"), nullptr, 0);
    tblCascade(modify, "Class_button", "Class", tblNameMenu(modify, "Class_pulldown", names, eacSetClassCb));
    // Position 2 is the third place in the bar, after File and Sort.
    tblCascade(bar, "Modify_button", "Modify", modify, 2);
}

// The selected ranges with whole rows and columns spelled out.
std::vector<XrtTblRange> eac_ranges(Widget table) {
    int rows = 0, columns = 0;
    XtVaGetValues(table, xrtTblNumRows, &rows, xrtTblNumColumns, &columns, nullptr);
    std::vector<XrtTblRange> out;
    for (XrtTblRange r : XrtTblGetSelectedRanges(table)) {
        // A negative row or column stands for the whole extent: in a table of 20 rows, a range
        // with row -1 becomes rows 0 to 19.
        if (r.start_row < 0 || r.end_row < 0) r.start_row = 0, r.end_row = rows - 1;
        if (r.start_column < 0 || r.end_column < 0) r.start_column = 0, r.end_column = columns - 1;
        // The ends may come in either order, while the callers count upwards; a range from row 7
        // to row 3 becomes 3 to 7.
        if (r.start_row > r.end_row) std::swap(r.start_row, r.end_row);
        if (r.start_column > r.end_column) std::swap(r.start_column, r.end_column);
        r.end_row = std::min(r.end_row, rows - 1);
        out.push_back(r);
    }
    return out;
}

}  // namespace

// Divides by the transactions argument, not by the record's own count, so a newly typed count can
// be shown before it is stored. The EAC_TRANS text alone still comes from the record. class_name
// is read for EAC_CLASS only and may be null.
std::string eacCellText(int user, double transactions, int kind, const char *class_name) {
    if (user < 0 || static_cast<std::size_t>(user) >= cdm_procs.size()) return " ";
    const CdmProc &p = cdm_procs[static_cast<std::size_t>(user)];
    const double t = transactions;
    // A count of zero gives 0.000 instead of a division by zero. A total of 50 over 20
    // transactions gives 2.500.
    auto per = [&](double v) { return tblFormat("%7.3f", t > 0 ? v / t : 0.0); };
    switch (kind) {
    case EAC_USERNAME: return eac_text(username, user);
    case EAC_USERNUM: return tblFormat("%3.0f", user);
    case EAC_CLASS: return class_name ? class_name : "";
    case EAC_TRANS: return tblFormat("%7.0f", p.transactions);
    // The stored time is divided by 1000 to match the column's seconds: 30000 over 10 transactions
    // shows 3.000.
    case EAC_RESP: return per(p.response_time / 1000.0);
    // The CPU time is converted for node_ptr before it is divided. Unlike the other figures, a
    // zero count shows the whole CPU time here.
    case EAC_CPU: {
        const double cpu = CsUnnormalizeCpu(node_ptr, nullptr, p.cpu_time);
        return tblFormat("%7.3f", t > 0 ? cpu / t : cpu);
    }
    case EAC_IO: return per(p.total_io);
    case EAC_THINK: return per(p.think_time / 1000.0);
    case EAC_HPF: return per(p.total_pf_io);
    // Soft faults are the page faults left after total_pf_io is taken off, held at zero or above.
    // 100 faults less 30, over 10 transactions, gives 7.000.
    case EAC_SPF: return per(std::max(p.page_faults - p.total_pf_io, 0.0));
    case EAC_WS: {
        // The page counts are taken in 512-byte units and restated in the node's page size: 300
        // private and 100 global pages with 8192-byte pages show 25. Without a node page size the
        // count stays as it is.
        const double page = node_ptr && node_ptr->bytes_per_page > 0 ? node_ptr->bytes_per_page : 512.0;
        return tblFormat("%7.0f", (p.private_pages + p.global_pages) * 512.0 / page);
    }
    case EAC_PROCTYPE: {
        char name[64] = "";
        LibDecodeType(p.process_type, name);
        return name;
    }
    case EAC_ACCOUNT: return eac_text(account, user);
    case EAC_UIC: return eac_text(uic, user);
    case EAC_GID: return p.gid;
    case EAC_IMAGE: {
        // The name comes from the second image entry, so a process with fewer than two shows no
        // image. Index 0 and indexes beyond image_list also give empty text.
        if (p.images.size() < 2) return "";
        const int index = p.images[1].image;
        return index > 0 && static_cast<std::size_t>(index) < image_list.size()
                   ? image_list[static_cast<std::size_t>(index)]
                   : std::string();
    }
    default: return " ";
    }
}

// Also sets the column labels of eacSaveRec, so an export matches the layout chosen here.
void eacFillTable(Widget table) {
    EacState *st = eac_state;
    if (!st || !table) return;
    // Repainting stays off until the last call, so the table is not drawn with old labels over new
    // cells.
    XtVaSetValues(table, xrtTblRepaint, 0, nullptr);
    st->vms = eac_is_vms(node_ptr);
    const int *types = eac_types(st->vms);
    const int columns = eac_columns(st->vms);
    const char *const *labels = st->vms ? columnLabelListVMS : columnLabelListOSF;
    // The export's label row starts with the corner over the (absent) row
    // labels: an empty one keeps each label over its column.
    eacSaveRec.column_labels.assign(1, std::string());
    eacSaveRec.column_labels.insert(eacSaveRec.column_labels.end(), labels, labels + columns);

    // The texts go in row by row, columns entries for each user, and the row count is known only
    // after the loop.
    XrtTblCellValueBlock block;
    block.columns = columns;
    std::vector<int> users;
    for (int u = 1; u <= eac_last_user(node_ptr); ++u) {
        const CdmProc &p = cdm_procs[static_cast<std::size_t>(u)];
        // Users without transactions, without a class number or with a number that finds no class
        // get no row. Row numbers therefore differ from user numbers.
        if (p.transactions <= 0 || p.class_number < 1) continue;
        const CsClass *cls = eac_class_at(node_ptr, p.class_number);
        if (!cls) continue;
        for (int c = 0; c < columns; ++c) block.texts.push_back(eacCellText(u, p.transactions, types[c], cls->name));
        users.push_back(u);
    }
    block.rows = static_cast<int>(users.size());
    XrtTblSetCellValues(table, block);
    // Ties each row to its record: if users 1, 2 and 4 are shown, row 2 carries 4. The edit
    // callbacks and Close find the user through this datum.
    for (int r = 0; r < block.rows; ++r) tblSetDatum(table, r, 1, users[static_cast<std::size_t>(r)]);

    std::vector<char *> column_labels;
    for (int c = 0; c < columns; ++c) column_labels.push_back(const_cast<char *>(labels[c]));
    column_labels.push_back(nullptr);
    XtVaSetValues(table, xrtTblColumnLabels, column_labels.data(), xrtTblNumRows, block.rows, xrtTblNumColumns,
                  columns, xrtTblVisibleRows, std::min(block.rows, 18), xrtTblVisibleColumns, 8,
                  xrtTblAllowCellResize, 0, xrtTblSelectionPolicy, XRTTBL_SELECT_MULTIRANGE, nullptr);
    // The Context resources apply to the cells selected by the last XrtTblSetContext. All cells
    // are first made non-traversable, then the Trans # column is opened; in the other order the
    // general setting would undo the exception.
    XrtTblSetContext(table, XRTTBL_ALLCELLS, XRTTBL_ALLCELLS);
    XtVaSetValues(table, xrtTblPixelWidthContext, XRTTBL_VARIABLE, xrtTblPixelHeightContext, XRTTBL_VARIABLE,
                  xrtTblAlignmentContext, 5, xrtTblTraversableContext, 0, nullptr);
    if (block.rows > 0) {
        XrtTblSetContext(table, XRTTBL_ALL, kEacTransColumn);
        XtVaSetValues(table, xrtTblTraversableContext, 1, nullptr);
    }
    XtVaSetValues(table, xrtTblRepaint, 1, nullptr);
}

// Handed to XrtCreateShell as the builder of the window's contents. It needs eac_state to be set
// already, because it stores the table there and eacFillTable reads it.
Widget eacTableWorkArea(Widget parent) {
    Widget form = tblWorkForm(parent, "eacForm");
    Widget table = XtVaCreateManagedWidget("eacTable", xtXrtTableWidgetClass, form, XmNtopAttachment, XmATTACH_FORM,
                                           XmNleftAttachment, XmATTACH_FORM, XmNrightAttachment, XmATTACH_FORM,
                                           XmNbottomAttachment, XmATTACH_FORM, nullptr);
    eac_state->table = table;
    XtAddCallback(table, xrtTblSelectCallback, eacSelectCb, nullptr);
    XtAddCallback(table, xrtTblValidateCellCallback, eacValidateCellCb, nullptr);
    const std::string title = std::string("Process Data for Node: ") + (node_ptr && node_ptr->name ? node_ptr->name : "");
    XrtTblCreateLabel(table, "eacTitle", title.c_str(), 1, 5, 5);
    // The reset has to come before eacFillTable, which adds the column labels to this record.
    eacSaveRec = XrtTableSaveRec{};
    eacSaveRec.kind = 1;
    eacSaveRec.widget = table;
    eacSaveRec.title = title;
    eacFillTable(table);
    XtManageChild(form);
    return form;
}

// Returns 1 when the window opens, and 0 when there is no parent, no node, a window already or no
// shell.
int createEacTable(Widget parent) {
    if (!parent || eac_state) return 0;
    if (!node_ptr) {
        LibMessage("NO_DATA");
        return 0;
    }
    LibMessage("EDIT_ASGN_CLS");
    auto state = std::make_unique<EacState>();
    // Published before the shell is made because eacTableWorkArea uses it. If the shell fails, the
    // pointer is cleared and the unique_ptr frees the state.
    eac_state = state.get();
    Widget shell = XrtCreateShell(parent, "TableDialog", "Edit Assigned Class", eacTableWorkArea, eac_menu(), nullptr, 0);
    if (!shell) {
        eac_state = nullptr;
        return 0;
    }
    eac_state->shell = shell;
    // From here the destroy callback owns the state; release() keeps it alive after this function
    // returns.
    XtAddCallback(shell, XmNdestroyCallback, eac_destroyed, state.release());
    eac_modify_menu(shell);
    eac_sort_order = 0;
    tblShowShell(shell, eac_wm_close);
    XrtTblTraverseToCell(eac_state->table, 0, kEacTransColumn);
    return 1;
}

// Runs for a name in the Modify > Class menu, with that button's own copy of the name as client
// data. It changes table cells only.
void eacSetClassCb(Widget, XtPointer class_name, XtPointer) {
    EacState *st = eac_state;
    if (!st || !st->table || !class_name) return;
    const char *name = static_cast<const char *>(class_name);
    const std::vector<XrtTblRange> ranges = eac_ranges(st->table);
    if (ranges.empty()) {
        DisplayInfoDialog(st->table, "EAC Table Information", "Select a range first");
        return;
    }
    for (const XrtTblRange &r : ranges) {
        // A range within one column must be the Class column. A range of several columns, such as
        // a whole row, is accepted and only its Class cells change. A refused range does not stop
        // the ones after it.
        if (r.start_column == r.end_column && r.start_column != kEacClassColumn) {
            DisplayInfoDialog(st->table, "EAC Table Information", "Can only change class on Class column");
            continue;
        }
        for (int row = r.start_row; row <= r.end_row; ++row) {
            tblSetText(st->table, row, kEacClassColumn, name);
            // Marks the cell as edited; Close skips Class cells without this datum.
            tblSetDatum(st->table, row, kEacClassColumn, 1);
        }
    }
}

void eacSortOrderCb(Widget w, XtPointer order, XtPointer) {
    // A toggle also reports when it is switched off, as happens to the old choice when the other
    // is picked. Only the one now set may decide the order, which takes effect at the next click
    // on a column label.
    if (w && XmIsToggleButton(w) && !XmToggleButtonGetState(w)) return;
    eac_sort_order = tblInt(order) == 1 ? 1 : 0;
}

// Null or empty text counts as 0, and the padding in front of a number is skipped by atof.
// Descending order only flips the sign, so equal values still compare as 0.
int eacCompareNumbers(const char *a, const char *b) {
    const double x = std::atof(a ? a : ""), y = std::atof(b ? b : "");
    const int ascending = x < y ? -1 : x > y ? 1 : 0;
    return eac_sort_order == 1 ? -ascending : ascending;
}

int eacCompareStrings(const char *a, const char *b) {
    const bool none_a = !a || !*a, none_b = !b || !*b;
    if (none_a || none_b) {
        if (none_a && none_b) return 0;
        // A cell without text goes last in ascending order, first in descending.
        const int ascending = none_a ? 1 : -1;
        return eac_sort_order == 1 ? -ascending : ascending;
    }
    // Compares by character code, so capitals sort before small letters.
    const int ascending = std::strcmp(a, b);
    return eac_sort_order == 1 ? -ascending : ascending;
}

void eacSelectCb(Widget table, XtPointer, XtPointer call_data) {
    auto *cb = static_cast<XrtTblCallbackStruct *>(call_data);
    EacState *st = eac_state;
    if (!cb || !st) return;
    // A selection begun outside Trans # has its column set to -1, which eac_ranges reads as all
    // columns. Trans # is left alone because its cells are the ones that can be edited.
    if (cb->reason == XRTTBL_REASON_SELECT_BEGIN && cb->row >= 0 && cb->column >= 0 &&
        cb->column != kEacTransColumn) {
        cb->column = -1;
        return;
    }
    if (cb->reason == XRTTBL_REASON_SELECT_END && cb->row == -1 && cb->select_type == XRTTBL_SELECT_COLUMN_LABEL &&
        cb->column >= 0 && cb->column < eac_columns(st->vms)) {
        // A value still being typed is committed first, so it is checked and stored in its own row
        // before the rows move.
        XrtTblCommitEdit(table);
        const int kind = eac_types(st->vms)[cb->column];
        // Relies on the kinds of the numeric figures lying between EAC_TRANS and EAC_WS in the
        // enumeration.
        const bool numeric = kind >= EAC_TRANS && kind <= EAC_WS;
        XrtTblSortRows(table, cb->column, numeric ? eacCompareNumbers : eacCompareStrings);
        XrtTblTraverseToCell(table, 0, kEacTransColumn);
    }
}

void eacValidateCellCb(Widget table, XtPointer, XtPointer call_data) {
    auto *cb = static_cast<XrtTblCallbackStruct *>(call_data);
    EacState *st = eac_state;
    if (!cb || !st || !cb->doit || cb->column != kEacTransColumn || cb->row < 0) return;
    // Leaving a cell with its text unchanged must not mark it as edited, or Close would report and
    // reclassify for nothing.
    if (cb->old_value && cb->value && std::strcmp(cb->old_value, cb->value) == 0) return;
    double value = 0;
    if (!tblNumber(cb->value, &value) || value < 0) {
        DisplayInfoDialog(table, "Edit Assigned Class Information", "Enter a Positive Integer value...");
        cb->doit = False;
        return;
    }
    // The callback structure keeps a bare pointer to this text after the function returns, so the
    // string is static. The format drops decimals: 12.6 becomes 13.
    static std::string text;
    text = tblFormat("%7.0f", value);
    cb->value = text.c_str();
    tblSetDatum(table, cb->row, kEacTransColumn, 1);
    const int user = tblDatum(table, cb->row, 1);
    const int *types = eac_types(st->vms);
    // The columns after Trans # up to SPF/Trans depend on the count: 4 to 9 in the VMS layout, 4
    // to 8 in the other.
    const int last = st->vms ? 9 : 8;
    // Passes the typed value, since the record keeps its old count until Close. None of these
    // columns is the class, so no class name is needed.
    for (int c = kEacTransColumn + 1; c <= last; ++c)
        tblSetText(table, cb->row, c, eacCellText(user, value, types[c], nullptr));
}

void eacFileMenuCb(Widget, XtPointer action, XtPointer) {
    EacState *st = eac_state;
    if (!st || !st->table) return;
    const int code = tblInt(action);
    if (code == TBL_PRINT) {
        tblPrint(st->table);
        return;
    }
    if (code != TBL_CLOSE && code != TBL_CANCEL && code != TBL_QUIT) return;
    if (code == TBL_CLOSE && node_ptr) {
        // Brings in a cell that is still being edited, with its check and its mark, before the
        // marks are read.
        XrtTblCommitEdit(st->table);
        int rows = 0;
        XtVaGetValues(st->table, xrtTblNumRows, &rows, nullptr);
        CsClass *first = cur_list && cur_list->nodes ? cur_list->nodes->classes : nullptr;
        bool changed = false;
        for (int r = 0; r < rows; ++r) {
            const int user = tblDatum(st->table, r, 1);
            if (user < 1 || static_cast<std::size_t>(user) >= cdm_procs.size()) continue;
            CdmProc &p = cdm_procs[static_cast<std::size_t>(user)];
            const std::string &name = eac_text(username, user);
            if (tblDatum(st->table, r, kEacClassColumn) == 1) {
                const std::string chosen = XrtTblCellText(st->table, r, kEacClassColumn);
                int position = 0, n = 0;
                for (CsClass *c = first; c; c = c->Next()) {
                    // Counts unnamed classes as well, because the position found is stored as the
                    // class number and eac_class_at counts every record. A match on the third
                    // class gives 3.
                    ++n;
                    if (c->name && chosen == c->name) {
                        position = n;
                        break;
                    }
                }
                // A name that is not found leaves the user's class as it was.
                if (position > 0) {
                    const CsClass *old = eac_class_at(node_ptr, p.class_number);
                    LibMessage("MSG_USER_CHANGE", name.c_str(), user, old && old->name ? old->name : "",
                               chosen.c_str());
                    p.class_number = position;
                    changed = true;
                }
            }
            if (tblDatum(st->table, r, kEacTransColumn) == 1) {
                const double now = std::atof(XrtTblCellText(st->table, r, kEacTransColumn).c_str());
                LibMessage("MSG_TRANS_CHANGE", name.c_str(), user, p.transactions, now);
                p.transactions = now;
                changed = true;
            }
        }
        // Reclassifies once, after all users are written, and not at all when nothing was marked.
        if (changed) {
            LibMessage("RECLASS");
            CsReclassify(node_ptr);
            SetConfigModified(1);
        }
    }
    wcSetToggleValue(1, 0);
    // Leads to eac_destroyed, which frees st, so nothing may use it after this.
    XtDestroyWidget(st->shell);
}
