// The "Edit Server Load Window": for one node and one kind of figure at a
// time, the load each class (or subclass) puts on each software server.
// The grids of every node and kind are kept while the planner switches
// between them; Close writes them all into the classes' software-server
// load entries (adding an entry for a new positive load) and recomputes
// the software-server transactions. Cancel drops them.
#include <Xm/BulletinB.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "cs_model.h"
#include "cs_model_counts.h"
#include "lib_codes.h"
#include "lib_message.h"
#include "lib_settings.h"
#include "pl_graph.h"
#include "pl_tables.h"
#include "pl_whatif.h"
#include "table_cells.h"
#include "xrt_tools.h"
#include "xrt_xm.h"

// Keeps one grid of cell texts per node and kind of figure, shows one of them at a time, and turns
// them back into numbers on Close. eslFillTable makes the rows, the columns and all the grids
// once, from the load entries. The Data and Node menus commit the current cell, save the shown
// grid under its old node and kind, then change the key and show the other grid. On Close,
// eslApplyData loads each grid into the table in turn and stores its cells in the entries. The
// rows, columns and grids live in the single EslWindow, which the shell's destroy callback
// deletes.
XrtTableSaveRec eslSaveRec;
// A nonzero value makes Close recompute the software-server transactions and then every node's
// output, after which it is set back to 0.
int recompute_wand_sstrans = 0;

namespace {

struct EslType {
    const char *name, *label;
};
// The position in this array is the kind's code, used by the Data menu and the title, so the order
// must match the ESL_ codes that esl_field and eslStoreValue switch on.
constexpr EslType esl_types[ESL_TYPES] = {
    {"Synch_Visits", "Synch. Visits"},       {"Asynch_Visits", "Asynch. Visits"},
    {"Packets_Sent", "Packets Sent"},        {"Sent_Packet_Size", "Sent Packet Size"},
    {"Packets_Received", "Packets Received"}, {"Received_Packet_Size", "Received Packet Size"},
    {"Protocol", "Protocol"},
};

// A row: a class, or a subclass of a class that has them.
struct EslRow {
    std::string cls, sub;
    // The "class:subclass" text is for display only; lookups use the two names separately.
    std::string Label() const { return sub.empty() ? cls : cls + ":" + sub; }
};

// What the window keeps beside the state: the rows, the columns and the
// shell, made once when the window opens.
struct EslWindow {
    // The table's callback and user data point into this member, so the record must stay at one
    // address while the table exists.
    EslEditState state;
    Widget shell = nullptr;
    std::vector<EslRow> rows;
    std::vector<std::string> columns;
};
EslWindow *esl_window = nullptr;

std::string esl_protocol_name(int code) {
    // Starts empty, so a code for which nothing is written gives an empty name.
    char name[64] = "";
    LibDecodeProtocol(code, name);
    return name;
}

std::string esl_cell(double value, int type) {
    // The grids hold text, not numbers: 2.5 becomes "2.5000" padded on the left to ten characters,
    // and a protocol code becomes its name.
    return type == ESL_PROTOCOL ? esl_protocol_name(static_cast<int>(value)) : tblFormat("%10.4f", value);
}

// An entry that is missing or has no call block reads as 0. The cases mirror those of
// eslStoreValue, so a new kind needs a case in both.
double esl_field(const CsNodeSserver *entry, int type) {
    const CsCallBlock *b = entry ? entry->Call() : nullptr;
    if (!b) return 0;
    switch (type) {
    case ESL_SYNCH_VISITS: return b->sync_visits;
    case ESL_ASYNCH_VISITS: return b->async_visits;
    case ESL_PACKETS_SENT: return b->tx_packets;
    case ESL_SENT_SIZE: return b->tx_size;
    case ESL_PACKETS_RECEIVED: return b->rx_packets;
    case ESL_RECEIVED_SIZE: return b->rx_size;
    case ESL_PROTOCOL: return b->protocol;
    default: return 0;
    }
}

// The load entry list of a row on a node (null when the node lacks the
// class or subclass).
CsNodeSserver **esl_entries(CsNode *node, const EslRow &row) {
    CsClass *cls = node ? CsFind(node->classes, row.cls.c_str()) : nullptr;
    if (!cls) return nullptr;
    if (row.sub.empty()) return &cls->sservers;
    CsSubclass *sub = CsFind(cls->subclasses, row.sub.c_str());
    return sub ? &sub->sservers : nullptr;
}

int esl_column_of(const EslWindow &win, const CsNodeSserver *entry) {
    // The entry's own name is tried against all columns before the name of the server it links to.
    // An entry that matches neither gives -1 and does not appear in the grid.
    for (std::size_t c = 0; c < win.columns.size(); ++c)
        if (entry->name && CsSameName(win.columns[c].c_str(), entry->name)) return static_cast<int>(c);
    const LibStorageRecord *server = entry->link;
    for (std::size_t c = 0; server && server->name && c < win.columns.size(); ++c)
        if (CsSameName(win.columns[c].c_str(), server->name)) return static_cast<int>(c);
    return -1;
}

// The node name and the kind together are the key. When two grids share a key, the one added first
// is found.
EslDataSet *esl_find(EslEditState *st, const std::string &node, int type) {
    for (EslDataSet *d = st ? st->first : nullptr; d; d = d->next)
        if (d->type == type && d->node == node) return d;
    return nullptr;
}

void esl_set_title(EslEditState *st) {
    // The clamp keeps a kind outside the range from indexing past the label array.
    const std::string text =
        "Server Load Data\nNode: " + st->node + "  Data: " + esl_types[std::clamp(st->type, 0, ESL_TYPES - 1)].label;
    if (st->title) {
        XrtXmString s(text);
        XtVaSetValues(st->title, XmNlabelString, s.arg(), nullptr);
    }
    // The save record gets the same title, so saved output names the node and kind on show.
    eslSaveRec.title = text;
}

void esl_file_item(void *w, void *action, void *call) { eslFileMenuCb(static_cast<Widget>(w), action, call); }
void esl_data_item(void *w, void *type, void *call) { eslDataMenuCb(static_cast<Widget>(w), type, call); }

GraphMenu *esl_menu() {
    static GraphMenu file[] = {graphMenuItem("Save", "Save", nullptr, 0, tblSaveMenu<&eslSaveRec, true>()),
                               graphMenuItem("Print", "Print...", esl_file_item, TBL_PRINT),
                               graphMenuItem("Cancel", "Cancel", esl_file_item, TBL_CANCEL),
                               graphMenuItem("Close", "Close", esl_file_item, TBL_CLOSE), GraphMenu{}};
    static GraphMenu data[] = {
        graphMenuItem(esl_types[0].name, esl_types[0].label, esl_data_item, 0),
        graphMenuItem(esl_types[1].name, esl_types[1].label, esl_data_item, 1),
        graphMenuItem(esl_types[2].name, esl_types[2].label, esl_data_item, 2),
        graphMenuItem(esl_types[3].name, esl_types[3].label, esl_data_item, 3),
        graphMenuItem(esl_types[4].name, esl_types[4].label, esl_data_item, 4),
        graphMenuItem(esl_types[5].name, esl_types[5].label, esl_data_item, 5),
        graphMenuItem(esl_types[6].name, esl_types[6].label, esl_data_item, 6),
        GraphMenu{}};
    static GraphMenu bar[] = {graphMenuItem("File", "File", nullptr, 0, file),
                              graphMenuItem("Data", "Data", nullptr, 0, data),
                              graphMenuItem("Help", "Help", nullptr, 0, graphHelpMenu()), GraphMenu{}};
    return bar;
}

// Closing from the window manager's frame counts as Cancel, so the edits are not written to the
// model.
void esl_wm_close(Widget w, XtPointer, XtPointer) { eslFileMenuCb(w, tblCode(TBL_CANCEL), nullptr); }

void esl_destroyed(Widget, XtPointer window, XtPointer) {
    // Takes over the record that createEslTable released; it is deleted when this callback
    // returns. The save record is emptied because it refers to the dying table widget.
    std::unique_ptr<EslWindow> owned(static_cast<EslWindow *>(window));
    eslFreeState(&owned->state);
    if (esl_window == owned.get()) esl_window = nullptr;
    eslSaveRec = XrtTableSaveRec{};
}

// "Node": one entry per node of the scenario.
void esl_node_menu(Widget shell) {
    Widget bar = XtNameToWidget(shell, "*menuBar");
    if (!bar) return;
    std::vector<std::string> names;
    for (CsNode *n = cur_list ? cur_list->nodes : nullptr; n; n = n->Next())
        if (n->name) names.emplace_back(n->name);
    tblCascade(bar, "Node_button", "Node", tblNameMenu(bar, "Node_pulldown", names, eslNodeMenuCb), 2);
}

}  // namespace

void eslStoreValue(CsNodeSserver *entry, double value, int type) {
    CsCallBlock *b = entry ? entry->Call() : nullptr;
    // An entry without a call block is skipped, so the value is not stored.
    if (!b) return;
    switch (type) {
    case ESL_SYNCH_VISITS: b->sync_visits = value; break;
    case ESL_ASYNCH_VISITS: b->async_visits = value; break;
    case ESL_PACKETS_SENT: b->tx_packets = value; break;
    case ESL_SENT_SIZE: b->tx_size = value; break;
    case ESL_PACKETS_RECEIVED: b->rx_packets = value; break;
    case ESL_RECEIVED_SIZE: b->rx_size = value; break;
    case ESL_PROTOCOL: b->protocol = static_cast<int>(value); break;
    default: break;
    }
}

// Reads the number back from the table's text, so the grid wanted must already be loaded in the
// table. A protocol name is encoded to its code; for other kinds, text that is no number gives 0.
double eslCellNumber(Widget table, int row, int column, int type) {
    std::string text = XrtTblCellText(table, row, column);
    if (type == ESL_PROTOCOL) return LibEncodeProtocol(text.data());
    return std::atof(text.c_str());
}

void eslFreeState(EslEditState *state) {
    if (!state) return;
    // first and last point at elements of grids, so they are cleared together with it. Calling
    // this again on an empty state changes nothing.
    state->first = state->last = nullptr;
    state->grids.clear();
}

// Expects a state without grids, because it appends to the list. It runs once per window, after
// the work area has set the table, the node and the kind.
void eslFillTable(EslEditState *st) {
    EslWindow *win = esl_window;
    if (!win || !st || !st->table) return;
    win->rows.clear();
    win->columns.clear();
    // The rows come from the first node's classes and serve every node, so all grids have the same
    // shape. A class missing on another node keeps its row there, filled with zero texts.
    CsNode *first = cur_list ? cur_list->nodes : nullptr;
    for (CsClass *c = first ? first->classes : nullptr; c; c = c->Next()) {
        if (!c->name) continue;
        // A class with subclasses gets no row of its own, only one for each named subclass.
        if (!c->subclasses) win->rows.push_back({c->name, {}});
        for (CsSubclass *s = c->subclasses; s; s = s->Next())
            if (s->name) win->rows.push_back({c->name, s->name});
    }
    for (CsSserver *s = cur_list ? cur_list->sservers : nullptr; s; s = s->Next()) {
        if (!s->name) continue;
        const auto *serves = static_cast<const CsClass *>(s->attach);
        // A server attached to a class with subclasses gets one column per named subclass: server
        // S with subclasses X and Y gives "S:X" and "S:Y". Any other named server gets a single
        // column.
        if (serves && serves->subclasses) {
            for (const CsSubclass *sub = serves->subclasses; sub; sub = sub->Next())
                if (sub->name) win->columns.push_back(std::string(s->name) + ":" + sub->name);
        } else {
            win->columns.emplace_back(s->name);
        }
    }
    const int rows = static_cast<int>(win->rows.size()), columns = static_cast<int>(win->columns.size());
    std::vector<std::string> row_labels;
    for (const EslRow &r : win->rows) row_labels.push_back(r.Label());
    // These lists borrow the characters of row_labels and win->columns, so neither may change
    // before the labels are passed to the table below. A null pointer ends each list.
    std::vector<char *> row_list, column_list;
    for (std::string &l : row_labels) row_list.push_back(l.data());
    row_list.push_back(nullptr);
    for (std::string &l : win->columns) column_list.push_back(l.data());
    column_list.push_back(nullptr);
    eslSaveRec.row_labels = row_labels;
    // The first label heads the row names, so the saved columns number one more than the table's.
    eslSaveRec.column_labels = {cur_list && cur_list->subclass_defs ? "Subclassname" : "Classname"};
    eslSaveRec.column_labels.insert(eslSaveRec.column_labels.end(), win->columns.begin(), win->columns.end());

    // Every node's grid of every kind, from the load entries of its rows.
    for (CsNode *node = first; node; node = node->Next()) {
        for (int type = 0; type < ESL_TYPES; ++type) {
            // Its address is kept in the linked list, so grids must be a container whose earlier
            // elements stay in place when one is appended. Three nodes with seven kinds make 21
            // grids.
            EslDataSet *set = &st->grids.emplace_back();
            set->type = type;
            set->node = node->name ? node->name : "";
            set->values.rows = rows;
            set->values.columns = columns;
            // Every cell starts as the text for 0, so a class and server without an entry still
            // show a value.
            set->values.texts.assign(static_cast<std::size_t>(rows) * columns, esl_cell(0, type));
            for (int r = 0; r < rows; ++r) {
                CsNodeSserver **entries = esl_entries(node, win->rows[static_cast<std::size_t>(r)]);
                for (CsNodeSserver *e = entries ? *entries : nullptr; e; e = e->Next()) {
                    const int c = esl_column_of(*win, e);
                    // Cells are stored row by row: with 5 columns, row 2 and column 3 land at 2 *
                    // 5 + 3 = 13. Entries without a matching column are passed over.
                    if (c >= 0) set->values.texts[static_cast<std::size_t>(r) * columns + c] = esl_cell(esl_field(e, type), type);
                }
            }
            if (st->last) st->last->next = set;
            else st->first = set;
            st->last = set;
        }
    }
    // If no grid matches the node and kind, the table gets an empty block of the right size.
    XrtTblSetCellValues(st->table, esl_find(st, st->node, st->type) ? esl_find(st, st->node, st->type)->values
                                                                       : XrtTblCellValueBlock{rows, columns, {}});
    XtVaSetValues(st->table, xrtTblRowLabels, row_list.data(), xrtTblColumnLabels, column_list.data(), xrtTblNumRows,
                  rows, xrtTblNumColumns, columns, xrtTblVisibleRows, std::min(rows, 10), xrtTblVisibleColumns,
                  std::min(columns, 5), xrtTblAllowCellResize, 0, nullptr);
    XrtTblSetContext(st->table, XRTTBL_ALL, XRTTBL_ALL);
    XtVaSetValues(st->table, xrtTblPixelWidthContext, XRTTBL_VARIABLE, xrtTblPixelHeightContext, XRTTBL_VARIABLE,
                  nullptr);
}

void eslShowData(EslEditState *st) {
    if (!st || !st->table) return;
    // Without a matching grid the table keeps its cells, but the title still changes to the new
    // node and kind.
    if (EslDataSet *set = esl_find(st, st->node, st->type)) XrtTblSetCellValues(st->table, set->values);
    esl_set_title(st);
}

// Copies the table's cells into the grid of the current node and kind. It must run before either
// of these changes, or the figures would be kept under the wrong key.
void eslSaveData(EslEditState *st) {
    if (!st || !st->table) return;
    if (EslDataSet *set = esl_find(st, st->node, st->type)) set->values = XrtTblGetCellValues(st->table);
}

// Uses up the list: each grid is loaded into the table, unlinked and emptied after its cells are
// on show. The table no longer holds the user's chosen grid afterwards, so this belongs just
// before closing.
void eslApplyData(EslEditState *st) {
    EslWindow *win = esl_window;
    if (!win || !st || !st->table) return;
    while (EslDataSet *set = st->first) {
        XrtTblSetCellValues(st->table, set->values);
        st->first = set->next;
        if (!st->first) st->last = nullptr;
        const int type = set->type;
        CsNode *node = cur_list ? CsFind(cur_list->nodes, set->node.c_str()) : nullptr;
        set->values = XrtTblCellValueBlock{};   // the saved copy goes
        // A node no longer found by name is skipped together with its grid.
        if (!node) continue;
        for (std::size_t r = 0; r < win->rows.size(); ++r) {
            for (std::size_t c = 0; c < win->columns.size(); ++c) {
                CsNodeSserver **entries = esl_entries(node, win->rows[r]);
                // The node lacks this row's class or subclass, so there is no list to store in.
                if (!entries) continue;
                const double value = eslCellNumber(st->table, static_cast<int>(r), static_cast<int>(c), type);
                const char *server = win->columns[c].c_str();
                CsNodeSserver *entry = CsFind(*entries, server);
                // An entry is created only for a value above 0, so empty cells add nothing to the
                // model. An existing entry does take a 0, which is how a load is cleared. The
                // first kind with a positive value creates the entry, and later kinds then find
                // it.
                if (!entry && value > 0) {
                    CsNode *owner = node;
                    entry = static_cast<CsNodeSserver *>(LibAdd(&cur_list, &owner, nullptr,
                                                                reinterpret_cast<LibStorageRecord **>(entries),
                                                                NODE_SSERVER_RECORD, server, 0, 0, nullptr));
                }
                if (entry) eslStoreValue(entry, value, type);
            }
        }
    }
}

void eslValidateCellCb(Widget table, XtPointer client, XtPointer call_data) {
    auto *cb = static_cast<XrtTblCallbackStruct *>(call_data);
    auto *st = static_cast<EslEditState *>(client);
    if (!cb || !st || !cb->doit) return;
    // Unchanged text is accepted as it stands, without a new check or reformatting.
    if (cb->old_value && cb->value && std::strcmp(cb->old_value, cb->value) == 0) return;
    static std::string text;
    if (st->type == ESL_PROTOCOL) {
        std::string typed = cb->value ? cb->value : "";
        // The typed name is encoded and decoded again, so the cell shows the name belonging to the
        // code that will be stored.
        text = esl_protocol_name(LibEncodeProtocol(typed.data()));
        cb->value = text.c_str();
        return;
    }
    double value = 0;
    if (!tblCheckCell(table, "Edit Server Load Information", tblCellName(table, cb->row, cb->column), cb->value,
                      kTblSigned, &value)) {
        cb->doit = False;
        return;
    }
    // The range check lets negative numbers through and this line raises them to 0: typing -3
    // leaves 0.0000 in the cell. The static buffer keeps the text alive after the callback
    // returns.
    text = tblFormat("%10.4f", std::max(value, 0.0));
    cb->value = text.c_str();
}

// Runs inside XrtCreateShell, so esl_window must already be set. Starts on the first kind and on
// the current node; without a named current node it takes the scenario's first node, and failing
// that an empty name.
Widget eslTableWorkArea(Widget parent) {
    EslEditState *st = &esl_window->state;
    st->type = 0;
    st->node = node_ptr && node_ptr->name ? node_ptr->name
               : cur_list && cur_list->nodes && cur_list->nodes->name ? cur_list->nodes->name
                                                                      : "";
    Widget form = tblWorkForm(parent, "eslForm");
    st->table = XtVaCreateManagedWidget("eslTable", xtXrtTableWidgetClass, form, XmNuserData, st, XmNtopAttachment,
                                        XmATTACH_FORM, XmNleftAttachment, XmATTACH_FORM, XmNrightAttachment,
                                        XmATTACH_FORM, XmNbottomAttachment, XmATTACH_FORM, nullptr);
    XrtTblSetContext(st->table, XRTTBL_ALLCELLS, XRTTBL_ALLCELLS);
    XtVaSetValues(st->table, xrtTblAlignmentContext, 5, nullptr);
    XtAddCallback(st->table, xrtTblValidateCellCallback, eslValidateCellCb, st);
    const std::string title = "Server Load Data\nNode: " + st->node + "  Data: Synch. Visits";
    st->title = XrtTblCreateLabel(st->table, "eslTitle", title.c_str(), 1, 5, 5);
    // Repainting stays off while the labels, sizes and cells go in, so the table is drawn once at
    // the end.
    XtVaSetValues(st->table, xrtTblRepaint, 0, nullptr);
    eslSaveRec = XrtTableSaveRec{};
    eslSaveRec.kind = 1;
    eslSaveRec.widget = st->table;
    eslSaveRec.title = title;
    eslFillTable(st);
    eslShowData(st);
    // eslFillTable moved the context to XRTTBL_ALL, so all cells are selected again before their
    // alignment is set.
    XrtTblSetContext(st->table, XRTTBL_ALLCELLS, XRTTBL_ALLCELLS);
    XtVaSetValues(st->table, xrtTblAlignmentContext, 5, nullptr);
    XtVaSetValues(st->table, xrtTblRepaint, 1, nullptr);
    XtManageChild(form);
    return form;
}

// Returns 1 when the window opened and 0 when it was refused. Class definitions and software
// servers must both exist, since they supply the rows and columns; an already open window is
// refused without a message.
int createEslTable(Widget parent) {
    if (!parent || esl_window || graphShellExists(parent, "eslDialog_shell")) return 0;
    if (!cur_list || !cur_list->class_defs) {
        LibMessage("NO_CLASSES");
        return 0;
    }
    if (!cur_list->sservers) {
        LibMessage("SSERVERS_FIRST");
        return 0;
    }
    if (XmIsBulletinBoard(parent)) {
        XrtXmString title("Edit Server Load Window");
        XtVaSetValues(parent, XmNdialogTitle, title.arg(), nullptr);
    }
    auto window = std::make_unique<EslWindow>();
    // The work area callback reads this global, so it is set before the shell is made. If that
    // fails it must be cleared, because the unique_ptr deletes the record on return.
    esl_window = window.get();
    Widget shell = XrtCreateShell(parent, "eslDialog", "Edit Server Load Window", eslTableWorkArea, esl_menu(),
                                  nullptr, 0);
    if (!shell) {
        eslFreeState(&window->state);
        esl_window = nullptr;
        return 0;
    }
    esl_window->shell = shell;
    // Ownership passes to the destroy callback here; the record keeps its address, so the pointers
    // the table holds stay valid.
    XtAddCallback(shell, XmNdestroyCallback, esl_destroyed, window.release());
    esl_node_menu(shell);
    XtVaSetValues(shell, XmNallowShellResize, True, nullptr);
    tblShowShell(shell, esl_wm_close);
    XrtTblTraverseToCell(esl_window->state.table, 0, 0);
    return 1;
}

void eslDataMenuCb(Widget, XtPointer type, XtPointer) {
    if (!esl_window) return;
    EslEditState *st = &esl_window->state;
    XrtTblCommitEdit(st->table);
    // Saves under the old kind, after the commit has brought in the cell being typed and before
    // st->type changes.
    eslSaveData(st);
    st->type = std::clamp(tblInt(type), 0, ESL_TYPES - 1);
    eslShowData(st);
}

void eslNodeMenuCb(Widget, XtPointer node_name, XtPointer) {
    if (!esl_window || !node_name) return;
    EslEditState *st = &esl_window->state;
    XrtTblCommitEdit(st->table);
    eslSaveData(st);
    // The node changes only after the shown grid has been saved under the former name.
    st->node = static_cast<const char *>(node_name);
    eslShowData(st);
}

void eslFileMenuCb(Widget, XtPointer action, XtPointer) {
    EslWindow *win = esl_window;
    if (!win || !win->state.table) return;
    EslEditState *st = &win->state;
    const int code = tblInt(action);
    if (code == TBL_PRINT) {
        tblPrint(st->table);
        return;
    }
    // An unknown code leaves the window open; the remaining ones all end it below.
    if (code != TBL_CLOSE && code != TBL_CANCEL && code != TBL_QUIT) return;
    if (code == TBL_CLOSE) {
        SetConfigModified(1);
        XrtTblCommitEdit(st->table);
        // eslApplyData puts one grid after another into the table, and with repainting off the
        // user does not see them pass.
        XtVaSetValues(st->table, xrtTblRepaint, 0, nullptr);
        // The shown grid may be newer than its kept copy, so it is saved before all the grids are
        // written to the model.
        eslSaveData(st);
        eslApplyData(st);
        // Runs after the new loads are stored, because the transactions are computed from the
        // model, and before the nodes' output is recalculated below.
        if (CpVeditTransaction || recompute_wand_sstrans) CsRecomputeSserverTxns(cur_list);
        if (recompute_wand_sstrans) {
            for (CsNode *n = cur_list ? cur_list->nodes : nullptr; n; n = n->Next()) LibCalcWandOutput(cur_list, n);
            recompute_wand_sstrans = 0;
        }
    }
    // Close and Cancel meet here. On Cancel the grids are dropped without having been applied.
    // Destroying the shell then leads to esl_destroyed, which deletes the window record.
    eslFreeState(st);
    wcSetToggleValue(4, 0);
    mdlSetToggleValue(5, 0);
    XtDestroyWidget(win->shell);
}
