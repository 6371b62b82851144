// The "User Growth Window": one row per class definition with its growth
// type (an option menu in every row) and its growth value. Close writes
// both into the class definitions and gives the values to the nodes'
// class records; Cancel drops the edits.
#include <Xm/PushB.h>
#include <Xm/RowColumn.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "cs_model.h"
#include "cs_model_counts.h"
#include "cs_saturation.h"
#include "di_export.h"
#include "lib_message.h"
#include "pl_graph.h"
#include "pl_tables.h"
#include "pl_whatif.h"
#include "table_cells.h"
#include "xrt_tools.h"
#include "xrt_xm.h"

// Edits the growth of cur_list's class definitions in a table whose row order is the order of that
// list. createEugTable sets eug_state before the shell is built, and eugTableWorkArea fills the
// values and gives column 0 its option menus. A menu choice is kept as the user datum of the row's
// first cell, while a growth value is kept as cell text. eugFileMenuCb on Close walks the
// definitions and the rows in step and writes both back. The record here serves the Save menu and
// is cleared when the shell is destroyed.
XrtTableSaveRec eugSaveRec;

namespace {

struct EugState {
    Widget shell = nullptr;
    Widget table = nullptr;
};
// Non-null while the window exists; createEugTable uses it to refuse a second one.
EugState *eug_state = nullptr;

const char *const eug_type_names[] = {"Linear", "Compound"};

// Table rows count from 0 and list positions from 1, so row 0 asks for position 1. Gives null when
// there is no scenario.
CsClassDef *eug_def(int row) {
    return static_cast<CsClassDef *>(LibFindRecord(cur_list ? cur_list->class_defs : nullptr, LIB_FIND_POSITION,
                                                   row + 1));
}

// The codes 0 and 1 are the growth types themselves and also the indexes into eug_type_names, so
// the order of all three must agree.
GraphMenu *eug_type_entries() {
    static GraphMenu entries[] = {
        graphMenuItem("Linear", "Linear", [](void *w, void *c, void *d) { eugTypeSelectCb(static_cast<Widget>(w), c, d); },
                      0),
        graphMenuItem("Compound", "Compound",
                      [](void *w, void *c, void *d) { eugTypeSelectCb(static_cast<Widget>(w), c, d); }, 1),
        GraphMenu{}};
    return entries;
}

void eug_file_item(void *w, void *action, void *call) { eugFileMenuCb(static_cast<Widget>(w), action, call); }

GraphMenu *eug_menu() {
    static GraphMenu file[] = {graphMenuItem("Save", "Save", nullptr, 0, tblSaveMenu<&eugSaveRec, false>()),
                               graphMenuItem("Print", "Print...", eug_file_item, TBL_PRINT),
                               graphMenuItem("Cancel", "Cancel", eug_file_item, TBL_CANCEL),
                               graphMenuItem("Close", "Close", eug_file_item, TBL_CLOSE), GraphMenu{}};
    static GraphMenu bar[] = {graphMenuItem("File", "File", nullptr, 0, file),
                              graphMenuItem("Help", "Help", nullptr, 0, graphHelpMenu()), GraphMenu{}};
    return bar;
}

// Closing from the window frame drops the edits, as Cancel does.
void eug_wm_close(Widget w, XtPointer, XtPointer) { eugFileMenuCb(w, tblCode(TBL_CANCEL), nullptr); }

// The window's state and save record go with its shell, whichever way it closes.
void eug_destroyed(Widget, XtPointer state, XtPointer) {
    std::unique_ptr<EugState> owned(static_cast<EugState *>(state));
    if (eug_state == owned.get()) eug_state = nullptr;
    eugSaveRec = XrtTableSaveRec{};
}

// Gives the row's cell the type as user datum and as its text (for the
// exports; the option menu covers it on the screen).
void eug_mark_type(Widget table, int row, int type) {
    tblSetDatum(table, row, 0, type);
    // Any type other than 1 is shown as Linear, which also keeps the index inside the name list.
    tblSetText(table, row, 0, eug_type_names[type == 1 ? 1 : 0]);
}

}  // namespace

// Reads the stored definition, not the table; a missing definition counts as type 0.
int eugClassGrowthType(int row) {
    const CsClassDef *def = eug_def(row);
    return def && def->growth_type == 1 ? 1 : 0;
}

// Builds one option menu from a list that ends at an entry with an empty code. With row 0 or above
// it shows the stored type and marks the cell with it; row -1 makes a menu tied to no row.
Widget eugCreateTypeMenu(Widget table, const char *name, int row, GraphMenu *entries) {
    const std::string pulldown_name = std::string(name) + "_pulldown";
    Widget pulldown = XmCreatePulldownMenu(table, const_cast<char *>(pulldown_name.c_str()), nullptr, 0);
    std::vector<Widget> buttons;
    for (GraphMenu *e = entries; e && !e->code.empty(); ++e) {
        XrtXmString label(e->label);
        // The row is kept on the button itself, because all the rows share the same entries and
        // callback. eugTypeSelectCb reads it back from XmNuserData.
        Widget b = XtVaCreateManagedWidget(e->code.c_str(), xmPushButtonWidgetClass, pulldown, XmNlabelString,
                                           label.arg(), XmNuserData, tblCode(row), nullptr);
        // The callback gets the entry's type; the button knows its row.
        auto *callback = e->callback;
        if (callback) {
            // Carries the menu callback and the type through the single client data pointer that
            // Xt allows.
            struct Hook {
                DiMenuCallback callback;
                int type;
            };
            auto hook = std::make_unique<Hook>(Hook{callback, e->client_code});
            XtAddCallback(
                b, XmNactivateCallback,
                [](Widget w, XtPointer h, XtPointer call) {
                    auto *hk = static_cast<Hook *>(h);
                    hk->callback(w, tblCode(hk->type), call);
                },
                hook.get());
            // The hook lives as long as its button, so the pointer registered above stays valid
            // for every click.
            XrtFreeWithWidget(b, std::move(hook));
        }
        buttons.push_back(b);
    }
    Arg args[] = {{XmNsubMenuId, reinterpret_cast<XtArgVal>(pulldown)}};
    Widget menu = XmCreateOptionMenu(table, const_cast<char *>(name), args, XtNumber(args));
    if (row >= 0) {
        const int type = eugClassGrowthType(row);
        // An option menu starts on its first button, so only Compound has to be selected.
        if (type == 1 && buttons.size() > 1) XtVaSetValues(menu, XmNmenuHistory, buttons[1], nullptr);
        eug_mark_type(table, row, type);
    }
    return menu;
}

void eugTypeSelectCb(Widget w, XtPointer type, XtPointer) {
    if (!eug_state || !eug_state->table) return;
    XtPointer row = nullptr;
    XtVaGetValues(w, XmNuserData, &row, nullptr);
    const int r = tblInt(row);
    // Turns away the -1 of the menu made without a row, and rows beyond the class count.
    if (r < 0 || r >= nclass) return;
    eug_mark_type(eug_state->table, r, tblInt(type));
}

void eugCreateWidgetCb(Widget table, XtPointer, XtPointer call_data) {
    auto *cb = static_cast<XrtTblCallbackStruct *>(call_data);
    if (!cb || cb->reason != XRTTBL_REASON_CREATE_WIDGET || !cb->widget || cb->row < 0) return;
    // Acts only on widgets that are a RowColumn or carry that in their name, which covers option
    // menus.
    if (!XmIsRowColumn(cb->widget) && !std::strstr(XtName(cb->widget), "RowColumn")) return;
    // Replaces the widget offered for the cell with a menu that knows this row, so a choice marks
    // the right class.
    cb->widget = eugCreateTypeMenu(table, "growthType", cb->row, eug_type_entries());
}

void eugValidateCellCb(Widget w, XtPointer, XtPointer call_data) {
    auto *cb = static_cast<XrtTblCallbackStruct *>(call_data);
    if (!cb || !cb->doit) return;
    // Unchanged text is let through without being checked or reformatted.
    if (cb->old_value && cb->value && std::strcmp(cb->old_value, cb->value) == 0) return;
    double value = 0;
    // On refusal the notice has already been shown; clearing doit rejects the edit.
    if (!tblCheckCell(w, "User Growth Window Information", tblCellName(w, cb->row, cb->column), cb->value, kTblSigned,
                      &value)) {
        cb->doit = False;
        return;
    }
    // Static because cb->value points into it after the return. The value is rounded to two
    // decimals: 2.456 is stored as 2.46.
    static std::string text;
    text = tblFormat("%5.2f", value);
    cb->value = text.c_str();
}

// Enter in the text field moves to the cell that is already current, so the cursor does not leave
// it.
void eugTextActivateCb(Widget, XtPointer, XtPointer) {
    if (!eug_state || !eug_state->table) return;
    int row = -1, column = -1;
    if (XrtTblGetCurrentCell(eug_state->table, &row, &column)) XrtTblTraverseToCell(eug_state->table, row, column);
}

Widget eugTableWorkArea(Widget parent) {
    Widget form = tblWorkForm(parent, "eugForm");
    std::vector<std::string> names;
    for (CsClassDef *d = cur_list ? cur_list->class_defs : nullptr; d; d = d->Next()) names.emplace_back(d->name);
    std::vector<char *> row_labels;
    // The labels point into the strings of names, so this runs only after that vector is complete;
    // a later push_back could move them.
    for (std::string &n : names) row_labels.push_back(n.data());
    row_labels.push_back(nullptr);
    char growth_type[] = "Growth Type", growth_value[] = "Growth Value";
    char *column_labels[] = {growth_type, growth_value, nullptr};
    const int rows = static_cast<int>(names.size());
    // Created with repainting off; it is turned on once the values and menus are in place.
    Widget table = XtVaCreateManagedWidget(
        "eugTable", xtXrtTableWidgetClass, form, xrtTblRepaint, 0, xrtTblNumRows, rows, xrtTblNumColumns, 2,
        xrtTblColumnLabels, column_labels, xrtTblRowLabels, row_labels.data(), xrtTblVisibleRows, std::min(rows, 15),
        xrtTblVisibleColumns, 2, XmNtopAttachment, XmATTACH_FORM, XmNleftAttachment, XmATTACH_FORM,
        XmNrightAttachment, XmATTACH_FORM, XmNbottomAttachment, XmATTACH_FORM, nullptr);
    eug_state->table = table;
    XrtTblSetContext(table, XRTTBL_ALL, XRTTBL_ALL);
    XtVaSetValues(table, xrtTblPixelWidthContext, XRTTBL_VARIABLE, xrtTblPixelHeightContext, 35,
                  xrtTblAlignmentContext, 5, nullptr);
    XtAddCallback(table, xrtTblValidateCellCallback, eugValidateCellCb, nullptr);
    if (Widget text = XrtTblGetTextField(table)) XtAddCallback(text, XmNactivateCallback, eugTextActivateCb, nullptr);

    eugSaveRec = XrtTableSaveRec{};
    eugSaveRec.kind = 1;
    eugSaveRec.widget = table;
    eugSaveRec.row_labels = names;
    // Three labels for two table columns: the first heads the row labels, which hold the class
    // names.
    eugSaveRec.column_labels = {"Classname", "Growth Type", "Growth Value"};

    int row = 0;
    for (CsClassDef *d = cur_list ? cur_list->class_defs : nullptr; d; d = d->Next(), ++row)
        tblSetText(table, row, 1, tblFormat("%5.2f", d->growth));
    // Every row's column 0 holds a growth type menu of its own.
    XtAddCallback(table, xrtTblCreateWidgetCallback, eugCreateWidgetCb, nullptr);
    // The general menu for column 0. Its row of -1 keeps it from marking any cell.
    Widget menu = eugCreateTypeMenu(table, "growthType", -1, eug_type_entries());
    XrtTblSetContext(table, XRTTBL_ALL, 0);
    XtVaSetValues(table, xrtTblWidgetContext, menu, nullptr);
    XtVaSetValues(table, xrtTblRepaint, 1, nullptr);
    XtManageChild(form);
    return form;
}

// Returns 1 when the window opens, otherwise 0. Without classes it says so and builds nothing.
int createEugTable(Widget parent) {
    if (!parent || eug_state) return 0;
    if (nclass == 0 || !cur_list || !cur_list->class_defs) {
        LibMessage("NO_CLASSES");
        return 0;
    }
    LibMessage("EDIT_CLS_GROW");
    auto state = std::make_unique<EugState>();
    // Has to be set before XrtCreateShell, because eugTableWorkArea stores the table through it.
    eug_state = state.get();
    Widget shell = XrtCreateShell(parent, "EugTableDialog", "User Growth Window", eugTableWorkArea, eug_menu(),
                                  nullptr, 0);
    if (!shell) {
        eug_state = nullptr;
        return 0;
    }
    eug_state->shell = shell;
    // Hands the state to the destroy callback, which frees it however the window closes.
    XtAddCallback(shell, XmNdestroyCallback, eug_destroyed, state.release());
    XtVaSetValues(shell, XmNallowShellResize, True, nullptr);
    tblShowShell(shell, eug_wm_close);
    return 1;
}

void eugFileMenuCb(Widget, XtPointer action, XtPointer) {
    EugState *st = eug_state;
    if (!st || !st->table) return;
    switch (tblInt(action)) {
    case TBL_PRINT: tblPrint(st->table); return;
    case TBL_CLOSE: {
        // Close marks the configuration as modified even when no cell was changed.
        SetConfigModified(1);
        // Takes in a value still being typed before the cells are read.
        XrtTblCommitEdit(st->table);
        int row = 0;
        // Row and definition advance together, so this depends on the list keeping the order it
        // had when the table was filled.
        for (CsClassDef *d = cur_list ? cur_list->class_defs : nullptr; d; d = d->Next(), ++row) {
            d->growth_type = tblDatum(st->table, row, 0);
            d->growth = std::atof(XrtTblCellText(st->table, row, 1).c_str());
        }
        // Users cannot grow an open class: say how the classes given a
        // growth will grow.
        if (CsSpreadClassGrowth(cur_list)) CsSayClassGrowth(cur_list, true);
        // Comes last because eug_destroyed frees st along with the shell.
        XtDestroyWidget(st->shell);
        return;
    }
    case TBL_QUIT:
    case TBL_CANCEL: XtDestroyWidget(st->shell); return;
    default: return;
    }
}
