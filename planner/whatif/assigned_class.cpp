// The Edit Assigned Class dialog ("EacWindow"): the current node's users in
// a Table, one row per user with its class and per-transaction figures, the
// edit fields of the current user and the class option menu. A class
// chosen changes the user's class number at once; OK and Apply reclassify
// the node.
#include <Xm/Form.h>
#include <Xm/PushB.h>
#include <Xm/RowColumn.h>
#include <Xm/TextF.h>

#include <X11/keysym.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "cs_classify.h"
#include "cs_measured.h"
#include "cs_model.h"
#include "lib_codes.h"
#include "lib_message.h"
#include "lib_text.h"
#include "pl_class_tables.h"
#include "pl_table.h"
#include "pl_whatif.h"
#include "table_cells.h"

// Filled by slot number in EacCreateCb, except for the table, which MtfEditAssignClass makes
// itself. A slot can be null, so each use tests it first.
Widget eac_widgets[EAC_WIDGETS] = {};
// Number of the user in the edit fields, counted from 1; 0 until the first one is shown. Callbacks
// are given its address, not its value, so they act on whoever is current when they run.
int current_user = 0;
// The class menu's buttons, indexed by class number, with the blank entry at 0. EacSetEditable
// relies on this to go from a user's class straight to its button.
std::vector<Widget> clswidgets;

namespace {

// Codes that EacActivateCb receives through its client data pointer.
enum : int { EAC_OK = 7, EAC_APPLY = 8, EAC_CANCEL = 9 };
// Places in eac_widgets; the tags handed to EacCreateCb must use the same numbers.
enum : int { EAC_DIALOG = 0, EAC_TABLE = 2, EAC_NAME = 3, EAC_NUMBER = 4, EAC_CLASSES = 5, EAC_TRANS = 6,
             EAC_NODE_LABEL = 16 };

// The type selects the figure in EacCellText and is independent of the column's position on the
// screen.
struct EacColumn {
    const char *title;
    int type;
};

// These codes get the long set of thirteen columns, all others the set of ten.
bool eac_vms(int os_type) { return os_type == 1 || os_type == 4 || os_type == 17; }

std::vector<EacColumn> eac_columns(int os_type) {
    if (eac_vms(os_type))
        return {{"User #", 1},    {"Class", 2},       {"Trans #", 3},     {"Resp.(sec)", 4}, {"Cpu/Trans", 5},
                {"IO/Trans", 6},  {"Think/Trans", 7}, {"HPF/Trans", 8},   {"SPF/Trans", 9},  {"Working Set", 10},
                {"Proc Type", 11}, {"Account", 12},   {"UIC", 13}};
    // Types are shared by both sets, not renumbered: Cpu/Trans is the fourth column here but keeps
    // type 5, and type 10 is headed RSS here and Working Set above.
    return {{"User #", 1},   {"Class", 2},     {"Trans #", 3},   {"Cpu/Trans", 5}, {"IO/Trans", 6},
            {"HPF/Trans", 8}, {"SPF/Trans", 9}, {"RSS", 10},     {"GID", 14},      {"Image Name", 15}};
}

std::string eac_format(const char *format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// An index outside the table gives an empty string instead of failing. The string is static
// because the result is returned by reference.
const std::string &eac_entry(const std::vector<std::string> &table, int u) {
    static const std::string empty;
    return u >= 0 && static_cast<std::size_t>(u) < table.size() ? table[static_cast<std::size_t>(u)] : empty;
}

// Entry 0 of cdm_procs is not a user. With five entries the valid numbers are 1 to 4; anything
// else gives null.
CdmProc *eac_proc(int u) {
    return u >= 1 && static_cast<std::size_t>(u) < cdm_procs.size() ? &cdm_procs[static_cast<std::size_t>(u)]
                                                                     : nullptr;
}

Widget eac_table_widget() { return eac_widgets[EAC_TABLE]; }

XtPointer eac_int(int value) { return reinterpret_cast<XtPointer>(static_cast<std::intptr_t>(value)); }

void eac_put(Widget table, int column, int row, const std::string &text) {
    TablePutCell(table, column, row, text.c_str(), TABLE_ALIGN_LEFT, TABLE_RUN_ON, False, 0, nullptr,
                 TABLE_FOREGROUND, TABLE_BACKGROUND);
}

void eac_close() {
    // Only unmanaged, so the table and the menu are there to be used again at the next opening.
    if (eac_widgets[EAC_DIALOG]) XtUnmanageChild(eac_widgets[EAC_DIALOG]);
    wcSetToggleValue(1, 0);
}

// The class option menu for the node's classes: a blank entry, then one
// button per class (rebuilt when the classes differ from those shown).
void eac_build_class_menu(CsNode *node) {
    Widget option = eac_widgets[EAC_CLASSES];
    if (!option) return;
    std::vector<std::string> names;
    for (CsClass *cls = node->classes; cls; cls = cls->Next()) names.emplace_back(cls->name ? cls->name : "");
    static std::vector<std::string> shown;
    // Rebuilding is skipped when the names and their order are unchanged. The order matters
    // because a class is known by its position in the node's list.
    if (!clswidgets.empty() && names == shown) return;
    Widget pulldown = nullptr;
    XtVaGetValues(option, XmNsubMenuId, &pulldown, nullptr);
    // The pulldown is made once; later rebuilds only replace the buttons in it.
    if (!pulldown) {
        Arg args[6];
        Cardinal n = 0;
        XtSetArg(args[n], XmNborderWidth, 0), ++n;
        XtSetArg(args[n], XmNmarginWidth, 0), ++n;
        XtSetArg(args[n], XmNmarginHeight, 0), ++n;
        XtSetArg(args[n], XmNorientation, XmHORIZONTAL), ++n;
        XtSetArg(args[n], XmNpacking, XmPACK_COLUMN), ++n;
        // In a horizontal RowColumn this resource counts rows, so the classes are spread over six
        // rows.
        XtSetArg(args[n], XmNnumColumns, 6), ++n;
        pulldown = XmCreatePulldownMenu(XtParent(option), const_cast<char *>("ClassNameMenu"), args, n);
    }
    for (Widget w : clswidgets) XtDestroyWidget(w);
    clswidgets.clear();
    auto add = [&](const char *label, int number) {
        XmString text = XmStringCreateLocalized(const_cast<char *>(label));
        Widget button = XtVaCreateManagedWidget(number ? label : "blank", xmPushButtonWidgetClass, pulldown,
                                                XmNlabelString, text, XmNuserData, eac_int(number), nullptr);
        // The button keeps its own copy of the label, so the string can be freed here.
        XmStringFree(text);
        // Every button shares this callback, which tells them apart by their label and finds the
        // user through current_user.
        XtAddCallback(button, XmNactivateCallback, EacSetUserClass, &current_user);
        clswidgets.push_back(button);
    };
    // The spaces give the blank entry some width. EacSetUserClass trims them to an empty name, so
    // choosing this entry changes nothing.
    add("          ", 0);
    int number = 0;
    // Numbers follow the class list from 1, which keeps each button at the index of its class.
    for (const std::string &name : names) add(name.c_str(), ++number);
    XtVaSetValues(option, XmNsubMenuId, pulldown, XmNmenuHistory, clswidgets[0], nullptr);
    shown = names;
}

// Lays out the columns for the node's operating system and returns to the top left of the table.
// Column 0 is headed by the node's name and holds the user names; the figures start at column 1.
void eac_layout(CsNode *node) {
    const std::vector<EacColumn> columns = eac_columns(node->os_type);
    MxTableState *state = &eac_table;
    MxTableFreeCol(state, 1 << 20);
    MxTableAllocCol(&state, 20);
    std::snprintf(eac_table.column_titles[0], MX_TABLE_TITLE, "%s", node->name ? node->name : "");
    eac_table.column_types[0] = 0;
    int c = 0;
    for (const EacColumn &column : columns) {
        ++c;
        std::snprintf(eac_table.column_titles[c], MX_TABLE_TITLE, "%s", column.title);
        eac_table.column_types[c] = column.type;
    }
    // Column 0 is counted too: ten figure columns make 11 and thirteen make 14, both within the 20
    // allocated above.
    eac_table.column_count = c + 1;
    eac_table.row_count = EacUserCount(node);
    eac_table.first_visible_row = eac_table.first_visible_column = 1;
    eac_table.active_column = 0;
    eac_table.active_row = 1;
}

Dimension eac_chars(Widget table, int chars, Boolean horizontal) {
    return static_cast<Dimension>(TableConvertUnits(table, 1, 0, static_cast<unsigned>(chars), horizontal, nullptr));
}

// Taking the focus can raise the focus callback again; this flag stops EacTableFocusCb from
// calling itself without end.
bool eac_focus_running = false;

}  // namespace

// ------------------------------------------------------------ figures

int EacUserCount(const CsNode *node) {
    if (!node) return 0;
    // The node's own count is held to the users really loaded, without entry 0: a count of 12 with
    // nine entries gives 8. With no entries at all the -1 is raised to 0.
    return std::max(0, std::min(node->process_count, static_cast<int>(cdm_procs.size()) - 1));
}

// Makes the text of one cell from the column's type and the user's number. An unknown user, a
// missing class or an unknown type gives a single space, which blanks the cell.
std::string EacCellText(const CsNode *node, int type, int u) {
    const CdmProc *p = eac_proc(u);
    if (!node || !p) return " ";
    const double t = p->transactions;
    // Totals become averages per transaction, and a user without transactions shows 0. A response
    // time of 6000 over 4 transactions is first divided by 1000 and then shown as 1.500.
    auto per = [&](double value) { return eac_format("%7.3f", t > 0.0 ? value / t : 0.0); };
    switch (type) {
    case 1: return eac_format("%3.0f", u);
    case 2: {
        // The class number is a position in the node's class list counted from 1; 0 means that the
        // user has no class.
        const auto *cls = p->class_number > 0
                              ? static_cast<const CsClass *>(LibFindRecord(node->classes, LIB_FIND_POSITION,
                                                                           p->class_number))
                              : nullptr;
        return cls && cls->name ? cls->name : " ";
    }
    case 3: return eac_format("%7.0f", t);
    case 4: return per(p->response_time / 1000.0);
    case 5: {
        const double cpu = CsUnnormalizeCpu(node, nullptr, p->cpu_time);
        // Unlike the other averages, this one shows the whole CPU time when there are no
        // transactions to divide by.
        return eac_format("%7.3f", t > 0.0 ? cpu / t : cpu);
    }
    case 6: return per(p->total_io);
    case 7: return per(p->think_time / 1000.0);
    case 8: return per(p->total_pf_io);
    // The faults left after those counted as I/O: 50 faults, 20 of them with I/O, over 10
    // transactions show 3.000.
    case 9: return per(p->page_faults - p->total_pf_io);
    case 10:
        // Pages are counted in units of 512 bytes and converted to the node's page size: 800 of
        // them on a node with pages of 4096 bytes show 100. An unknown page size gives 0 instead
        // of a division by zero.
        return eac_format("%7.0f", node->bytes_per_page > 0.0
                                       ? (p->private_pages + p->global_pages) * 512.0 / node->bytes_per_page
                                       : 0.0);
    case 11: {
        char name[64] = "";
        LibDecodeType(p->process_type, name);
        return name;
    }
    case 12: return eac_entry(account, u);
    case 13: return eac_entry(uic, u);
    case 14: return p->gid;
    // The entry at index 1 is the one shown, so a user needs at least two entries to have a name
    // here.
    case 15: return p->images.size() > 1 ? eac_entry(image_list, p->images[1].image) : std::string();
    default: return " ";
    }
}

// ------------------------------------------------------------ the dialog

void EacCreateCb(Widget w, XtPointer tag, XtPointer) {
    const int slot = tag ? *static_cast<int *>(tag) : -1;
    if (slot >= 0 && slot < EAC_WIDGETS) eac_widgets[slot] = w;
}

void EacActivateCb(Widget, XtPointer code, XtPointer) {
    const int button = code ? *static_cast<int *>(code) : -1;
    Widget dialog = eac_widgets[EAC_DIALOG];
    switch (button) {
    case EAC_OK:
        if (dialog) MxStartWatchCursor(dialog);
        LibMessage("RECLASS");
        // A count typed but not yet confirmed with Return is taken over first, so that the
        // reclassification works with it.
        EacSetTransactionCount(eac_widgets[EAC_TRANS], &current_user, nullptr);
        CsReclassify(node_ptr);
        SetConfigModified(1);
        if (dialog) MxStopWatchCursor(dialog);
        eac_close();
        break;
    case EAC_APPLY:
        if (dialog) MxStartWatchCursor(dialog);
        EacSetTransactionCount(eac_widgets[EAC_TRANS], &current_user, nullptr);
        EacFillTable(&eac_table);
        LibMessage("RECLASS");
        CsReclassify(node_ptr);
        if (dialog) MxStopWatchCursor(dialog);
        break;
    case EAC_CANCEL: eac_close(); break;
    default: break;
    }
}

// Takes the count from the edit field for the user that the client data points to. It serves as
// the field's own callback and is also called directly by OK and Apply.
void EacSetTransactionCount(Widget field, XtPointer user, XtPointer) {
    const int u = user ? *static_cast<int *>(user) : 0;
    if (u != 0 && field) {
        char *text = XmTextFieldGetString(field);
        double value = 0.0;
        const bool taken = tblCheckCell(field, "Edit Assigned Class", "Transactions of user " + std::to_string(u), text,
                                        kTblAmount, &value);
        XtFree(text);
        // The number is checked against the current node, which may have fewer users than the one
        // it was set for.
        CdmProc *p = u <= EacUserCount(node_ptr) ? eac_proc(u) : nullptr;
        // Only whole transactions are kept: 12.9 becomes 12.
        if (p && taken) p->transactions = std::trunc(value);
        // A refused text gives way to the count kept.
        if (!taken) EacSetEditable(u);
    }
    // Filling the table also loads the edit fields again from the active row, so the field shows
    // the count as it was stored.
    EacFillTable(&eac_table);
}

// Loads the edit fields and the class menu for one user and makes that user current. The number is
// first brought into range: 9 among five users becomes 5. With no users it becomes 1, and the
// fields show a count of 0.
void EacSetEditable(int user) {
    CsNode *node = node_ptr;
    const int users = EacUserCount(node);
    const int u = std::max(1, std::min(user, users));
    const CdmProc *p = eac_proc(u);
    if (eac_widgets[EAC_TRANS]) XmTextFieldSetString(eac_widgets[EAC_TRANS], const_cast<char *>(
                                    eac_format("%-7.0f", p ? p->transactions : 0.0).c_str()));
    if (eac_widgets[EAC_NAME])
        XmTextFieldSetString(eac_widgets[EAC_NAME], const_cast<char *>(eac_entry(username, u).c_str()));
    if (eac_widgets[EAC_NUMBER])
        XmTextFieldSetString(eac_widgets[EAC_NUMBER], const_cast<char *>(std::to_string(u).c_str()));
    // Set before the early return below, so the current user is right even while there is no class
    // menu.
    current_user = u;
    Widget option = eac_widgets[EAC_CLASSES];
    if (clswidgets.empty() || !option) return;
    const int number = p ? p->class_number : 0;
    // The number is also checked against the buttons, since it is used as an index into them.
    const bool has_class = number >= 1 && static_cast<std::size_t>(number) < clswidgets.size();
    // The blank entry is in the menu only while the user has no valid class to show.
    if (has_class)
        XtUnmanageChild(clswidgets[0]);
    else
        XtManageChild(clswidgets[0]);
    XtSetSensitive(option, has_class);
    XtVaSetValues(option, XmNmenuHistory, clswidgets[has_class ? static_cast<std::size_t>(number) : 0], nullptr);
}

// Writes the visible part of the table from the scroll position in the state, after bringing the
// edit fields in line with the active row. It is also the redraw function handed to the scrolling
// helper, so it must work from the state alone.
void EacFillTable(MxTableState *table) {
    Widget t = eac_table_widget();
    CsNode *node = node_ptr;
    if (!table || !t || !node) return;
    const int users = EacUserCount(node);
    table->row_count = users;
    // The active row counts from the top of the window, not from the first user. The fields are
    // left alone when no user lies under it.
    if (table->active_row >= 1 && table->first_visible_row + table->active_row - 1 <= users)
        EacSetEditable(table->first_visible_row + table->active_row - 1);
    TableSetActiveCell(t, 0, table->active_row);
    MxTableHighLightRow(t, table);
    // With synchronous mode off, Xlib buffers the requests for the many cells instead of waiting
    // for the server after each one.
    XSynchronize(XtDisplay(t), False);
    int columns = 0, rows = 0;
    TableGetSize(t, &columns, &rows);
    for (int k = 0; k < columns; ++k) {
        // Column 0 stays in place while the others scroll: with first visible column 4, screen
        // column 2 shows table column 5.
        const int c = k == 0 ? 0 : table->first_visible_column + k - 1;
        const bool titled = c == 0 || (c <= table->last_visible_column && c < table->column_count);
        eac_put(t, k, 0, titled && table->column_titles ? table->column_titles[c] : " ");
    }
    for (int k = 1; k < rows; ++k) {
        const int u = table->first_visible_row + k - 1;
        const bool user = u <= users && u <= table->last_visible_row;
        if (user) eac_put(t, 0, k, eac_entry(username, u));
        for (int j = 1; j < columns; ++j) {
            const int c = table->first_visible_column + j - 1;
            if (!user) continue;
            // A column past the last one gets type 0, for which EacCellText returns a space, so
            // the cell is blanked.
            const int type = c < table->column_count && c <= table->last_visible_column ? table->column_types[c] : 0;
            eac_put(t, j, k, EacCellText(node, type, u));
        }
    }
}

// ------------------------------------------------------------ the window

int MtfEditAssignClass(Widget parent) {
    CsNode *node = node_ptr;
    if (!node) {
        LibMessage("NO_DATA");
        return 0;
    }
    LibMessage("EDIT_ASGN_CLS");
    prev_rows = prev_cols = -1;
    Widget dialog = eac_widgets[EAC_DIALOG];
    if (!eac_widgets[EAC_TABLE]) {
        eac_table.first_visible_row = eac_table.first_visible_column = 1;
        // Starting at -1 lets the table callback add one for each row or column inserted, so the
        // value ends up as the index of the last one.
        eac_table.last_visible_row = eac_table.last_visible_column = -1;
        Widget t = Table(parent, "EACTable", static_cast<unsigned short>(font_dpi == 75 ? 750 : 795), 390, nullptr,
                         True, True, False, False, True, False, False, nullptr, nullptr);
        XtVaSetValues(t, XmNleftAttachment, XmATTACH_FORM, XmNleftOffset, 3, XmNtopAttachment, XmATTACH_FORM,
                      XmNtopOffset, 25, XmNrightAttachment, XmATTACH_FORM, XmNrightOffset, 5, XmNbottomAttachment,
                      XmATTACH_FORM, XmNbottomOffset, 100, XmNborderWidth, 2, nullptr);
        XtAddCallback(t, XmNactivateCallback, EacTableActivateCb, nullptr);
        if (dialog) XtAddCallback(dialog, XmNfocusCallback, EacTableFocusCb, nullptr);
        eac_widgets[EAC_TABLE] = t;
        // The layout comes before the table is managed, because the table's requests for columns
        // and rows are answered from the counts set here.
        eac_layout(node);
        if (eac_widgets[EAC_TRANS])
            XtAddCallback(eac_widgets[EAC_TRANS], XmNactivateCallback, EacSetTransactionCount, &current_user);
        // The menu has to be there before EacSetEditable, which otherwise leaves the class part
        // out.
        eac_build_class_menu(node);
        EacSetEditable(1);
        XtManageChild(t);
        if (dialog && !XtIsRealized(dialog)) XtRealizeWidget(dialog);
        if (font_dpi == 75) {
            if (eac_widgets[EAC_NAME]) XtVaSetValues(eac_widgets[EAC_NAME], XmNwidth, 120, nullptr);
            if (eac_widgets[EAC_NUMBER]) XtVaSetValues(eac_widgets[EAC_NUMBER], XmNwidth, 100, nullptr);
            if (eac_widgets[EAC_TRANS]) XtVaSetValues(eac_widgets[EAC_TRANS], XmNwidth, 102, XmNleftOffset, 20, nullptr);
        }
    } else {
        // Another node, or classes added since: the columns and the menu follow.
        eac_layout(node);
        eac_build_class_menu(node);
    }
    Widget t = eac_widgets[EAC_TABLE];
    MxTableFigureScrollPage(&eac_table);
    eac_table.row_count = EacUserCount(node);
    if (eac_widgets[EAC_NODE_LABEL]) MxSetLabelText(eac_widgets[EAC_NODE_LABEL], node->name ? node->name : "");
    if (dialog) {
        XmString title = XmStringCreateLocalized(const_cast<char *>("Edit Assigned Class"));
        XtVaSetValues(dialog, XmNdialogTitle, title, XmNwidth, font_dpi == 75 ? 758 : 800, XmNheight, 475, nullptr);
        // The dialog holds its own copy of the title.
        XmStringFree(title);
    }
    TableSetCurrentCell(t, 0, eac_table.active_row);
    TableSetActiveCell(t, 0, eac_table.active_row);
    TableBeginSelection(t, True);
    TableEndSelection(t);
    TableEndMarqueeSelection(t);
    EacFillTable(&eac_table);
    TableTakeFocus(t);
    TableTakeFocus(t);
    return 1;
}

void EacTableFocusCb(Widget, XtPointer, XtPointer) {
    if (eac_focus_running || !eac_table_widget()) return;
    eac_focus_running = true;
    TableTakeFocus(eac_table_widget());
    eac_focus_running = false;
}

void EacTableActivateCb(Widget t, XtPointer, XtPointer call_data) {
    auto *call = static_cast<TableCallbackStruct *>(call_data);
    if (!call) return;
    MxTableState *s = &eac_table;
    // Scrolling is dealt with by the shared helper, which redraws through EacFillTable; only the
    // other reasons go on to the switch.
    if (MxTableScrollReason(t, s, call, EacFillTable)) return;
    int columns = 0, rows = 0;
    TableGetSize(t, &columns, &rows);
    switch (call->reason) {
    case TABLE_B1_PRESS:
    case TABLE_B1_PRESS + 4: {
        // Row 0 holds the titles and cannot be chosen.
        if (call->row == 0) return;
        TableTakeFocus(t);
        TableSetCurrentCell(t, 0, call->row);
        TableSetActiveCell(t, 0, call->row);
        s->active_column = 0;
        s->active_row = call->row;
        // From screen row to user: with first visible row 11, a click on row 3 means user 13. A
        // click below the last user leaves the edit fields as they are.
        const int u = s->first_visible_row + call->row - 1;
        if (call->row <= s->row_count && u <= s->row_count) EacSetEditable(u);
        TableBeginSelection(t, True);
        TableEndSelection(t);
        TableEndMarqueeSelection(t);
        return;
    }
    case TABLE_KEY: {
        // XLookupString reads the event as a key event, so anything else has to be turned away
        // first.
        if (!call->event || call->event->type != KeyPress) return;
        char text[8];
        KeySym key = NoSymbol;
        XLookupString(&call->event->xkey, text, sizeof text, &key, nullptr);
        int handled = 0, scrolled = 0;
        if (MxTableProcessMoveKey(t, s, &key, 1, &handled, &scrolled) == 1) EacFillTable(s);
        // The edit fields follow the active row even when nothing had to be redrawn;
        // EacSetEditable brings a number past either end back into range.
        EacSetEditable(s->first_visible_row + s->active_row - 1);
        return;
    }
    case TABLE_WANT_COLUMNS: {
        // Returning without inserting anything declines the request, once all columns are there.
        if (columns >= s->column_count) return;
        // The first column holds the user names and is two characters wider than the rest.
        const int chars = columns == 0 ? (font_dpi != 100 ? 14 : 12) : (font_dpi != 100 ? 12 : 10);
        TableInsertColumn(t, columns, eac_chars(t, chars, True));
        // The last visible index must grow with each insertion before the page size and the scroll
        // bar are worked out from the state.
        ++s->last_visible_column;
        MxTableFigureScrollPage(s);
        MxTableAdjustScrollBar(t, s, TABLE_HORIZONTAL_BAR);
        EacFillTable(s);
        return;
    }
    case TABLE_WANT_ROWS: {
        if (rows >= s->row_count) return;
        TableInsertRow(t, rows, eac_chars(t, 1, False));
        ++s->last_visible_row;
        MxTableFigureScrollPage(s);
        MxTableAdjustScrollBar(t, s, TABLE_VERTICAL_BAR);
        EacFillTable(s);
        return;
    }
    default: return;
    }
}

// Gives the current user the class named on the button pressed. The blank entry, a name no longer
// in the node's list or a user out of range ends the call without a change.
void EacSetUserClass(Widget button, XtPointer user, XtPointer) {
    CsNode *node = node_ptr;
    const int u = user ? *static_cast<int *>(user) : 0;
    if (!node || !button) return;
    XmString label = nullptr;
    XtVaGetValues(button, XmNlabelString, &label, nullptr);
    char *text = label ? MxCvtXmStringToChar(label) : nullptr;
    XmStringFree(label);
    std::string name = text ? text : "";
    XtFree(text);
    LibTrim(name.data());
    // The trimming works inside the string's own buffer, so its length has to be brought back in
    // line with the new end.
    name.resize(std::char_traits<char>::length(name.c_str()));
    CsClass *chosen = name.empty() ? nullptr : CsFind(node->classes, name.c_str());
    CdmProc *p = u <= EacUserCount(node) ? eac_proc(u) : nullptr;
    if (!chosen || !p) return;
    int position = 0;
    // Users store their class as a position counted from 1, so the third class in the list is
    // stored as 3.
    for (CsClass *cls = node->classes; cls; cls = cls->Next()) {
        ++position;
        if (cls == chosen) break;
    }
    const auto *old = p->class_number > 0 ? static_cast<const CsClass *>(LibFindRecord(
                                                node->classes, LIB_FIND_POSITION, p->class_number))
                                          : nullptr;
    // The message names the old class as well, so it has to come before the number is overwritten.
    if (old)
        LibMessage("MSG_USER_CHANGE", eac_entry(username, u).c_str(), u, old->name ? old->name : "",
                   chosen->name ? chosen->name : "");
    else
        LibMessage("MSG_USER1_CHANGE", eac_entry(username, u).c_str(), u, chosen->name ? chosen->name : "");
    p->class_number = position;
    // The refill shows the new class in the user's row and sets the option menu to it.
    EacFillTable(&eac_table);
}
