// The Workload Mix window: one node's subclass transactions by class in a
// Table; Options > Distribute moves a percentage or an amount of the
// selected cells of one class to other subclasses of that class. OK writes
// the table into the model, Cancel drops it.
#include <Xm/CascadeB.h>
#include <Xm/DialogS.h>
#include <Xm/Form.h>
#include <Xm/Label.h>
#include <Xm/List.h>
#include <Xm/PushB.h>
#include <Xm/RowColumn.h>
#include <Xm/Separator.h>
#include <Xm/TextF.h>

#include <X11/keysym.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "cs_model.h"
#include "cs_model_counts.h"
#include "lib_message.h"
#include "lib_settings.h"
#include "load_table_parts.h"
#include "mx_lib.h"
#include "pl_dialogs.h"
#include "pl_load_tables.h"
#include "pl_whatif.h"

// Builds and drives the window and its two helper dialogs around the shared wm_table and wm_node.
// BringUpWorkloadMixWindow picks the node, builds the main form once, lets MtfEditWorkloadMix bind
// and lay out the Table, then loads and draws the numbers. Distribute runs as a chain: the
// selection kept by WmTableActivateCb is checked, WmAmountWindowCb stores the amount and its mode,
// and WmDistributeCb reads the chosen targets, moves the transactions and redraws. Widgets are
// found again through numbered slots in wm_widgets, and a null slot means that the widget is not
// built yet.
Widget wm_widgets[WM_WIDGETS] = {};
// The left list holds the subclasses that receive, the right one those left alone; both are null
// again once the list window is destroyed.
Widget wm_distribute_lists[2] = {};

namespace {

// Each value is also the index of its entry in mixw_tags, so a new code needs an entry there at
// the same position.
enum : int { WM_OK = 0, WM_CANCEL = 2, WM_DISTRIBUTE = 3, WM_AMOUNT_OK = 4, WM_AMOUNT_CANCEL = 5 };
// These codes travel inside the callback pointer itself, unlike the ones above, which are read
// through a pointer into mixw_tags.
enum : int { WM_DISTRIBUTE_OK = 12, WM_DISTRIBUTE_CLOSE = 14 };
// Slots of wm_widgets; each must stay below WM_WIDGETS, the size of that array.
enum : int { WM_SHELL = 0, WM_DIALOG = 1, WM_TABLE = 2, WM_NODE_MENU = 5, WM_AMOUNT = 11, WM_AMOUNT_TEXT = 12,
             WM_MODE_MENU = 15, WM_MENU_BAR = 17 };

// Xt keeps only the address handed over as client data, so the tags need static storage that
// outlives the functions that register them.
int mixw_tags[] = {0, 1, 2, 3, 4, 5};
Widget mixw_node_pulldown = nullptr;
std::vector<Widget> mixw_node_buttons;
// The button index of the node on display, which lets WmChangeScopeCb ignore a choice of the same
// node.
int mixw_node_index = -1;
MxPairedListBox mixw_select{};
// The columns' widths for the titles of this opening.
load_tables::ColumnWidths mixw_widths;

std::string mixw_format(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%10.4f", value);
    return text;
}

// Only unmanages the form, so its widgets serve the next opening. The table's numbers need no
// reset here, because each opening loads them from the model again.
void mixw_hide() {
    if (wm_widgets[WM_DIALOG]) XtUnmanageChild(wm_widgets[WM_DIALOG]);
    wcSetToggleValue(3, 0);
    mdlSetToggleValue(4, 0);
}

// Makes a menu with a single item. The pulldown comes first because the cascade button needs it as
// its submenu, and tag must point at storage that lasts as long as the item.
Widget mixw_menu(Widget bar, const char *name, char mnemonic, const char *item, char item_mnemonic, int *tag) {
    Widget pulldown = XmCreatePulldownMenu(bar, const_cast<char *>(name), nullptr, 0);
    // The mnemonic is cast because a variable argument list does no conversion to KeySym; a plain
    // char would be passed as an int, which may be narrower than the value Xt reads.
    XtVaCreateManagedWidget(name, xmCascadeButtonWidgetClass, bar, XmNsubMenuId, pulldown, XmNmnemonic,
                            static_cast<KeySym>(mnemonic), nullptr);
    Widget b = XtVaCreateManagedWidget(item, xmPushButtonWidgetClass, pulldown, XmNmnemonic,
                                       static_cast<KeySym>(item_mnemonic), nullptr);
    XtAddCallback(b, XmNactivateCallback, WmPushBtnCb, tag);
    return b;
}

// Lays out everything but the Table, whose slot MtfEditWorkloadMix fills later. The form is filled
// from the bottom up, since each attachment needs its neighbour to exist: OK first, then the
// separator above it, then the node label and menu above that.
void mixw_build(Widget parent) {
    Widget dialog = XmCreateFormDialog(parent, const_cast<char *>("Workload Mix Window"), nullptr, 0);
    const bool low = font_dpi < 100;
    XmString title = XmStringCreateLocalized(const_cast<char *>("Workload Mix Window"));
    // With automatic unmanaging left on, a press of a button in the form, Help included, would
    // close the window; here mixw_hide decides that.
    XtVaSetValues(dialog, XmNautoUnmanage, False, XmNresizePolicy, XmRESIZE_NONE, XmNdialogTitle, title, XmNwidth,
                  low ? 787 : 780, XmNheight, low ? 467 : 473, nullptr);
    XmStringFree(title);
    XtVaSetValues(XtParent(dialog), XmNtitle, "Workload Mix Window", nullptr);
    wm_widgets[WM_SHELL] = XtParent(dialog);
    wm_widgets[WM_DIALOG] = dialog;

    Widget bar = XmCreateMenuBar(dialog, const_cast<char *>("menu"), nullptr, 0);
    XtVaSetValues(bar, XmNleftAttachment, XmATTACH_FORM, XmNrightAttachment, XmATTACH_FORM, XmNtopAttachment,
                  XmATTACH_FORM, nullptr);
    mixw_menu(bar, "File", 'F', "Cancel", 'C', &mixw_tags[WM_CANCEL]);
    mixw_menu(bar, "Options", 'E', "Distribute", 'D', &mixw_tags[WM_DISTRIBUTE]);
    XtManageChild(bar);
    wm_widgets[WM_MENU_BAR] = bar;

    Widget ok = load_tables::Button(dialog, "OK", WmPushBtnCb, &mixw_tags[WM_OK]);
    XtVaSetValues(ok, XmNleftAttachment, XmATTACH_FORM, XmNleftOffset, 25, XmNbottomAttachment, XmATTACH_FORM,
                  XmNbottomOffset, 10, nullptr);
    Widget cancel = load_tables::Button(dialog, "Cancel", WmPushBtnCb, &mixw_tags[WM_CANCEL]);
    XtVaSetValues(cancel, XmNleftAttachment, XmATTACH_WIDGET, XmNleftWidget, ok, XmNleftOffset, 25,
                  XmNbottomAttachment, XmATTACH_FORM, XmNbottomOffset, 10, nullptr);
    Widget help = load_tables::Button(dialog, "Help", MxHelpWindowCb, nullptr);
    XtVaSetValues(help, XmNrightAttachment, XmATTACH_FORM, XmNrightOffset, 25, XmNbottomAttachment, XmATTACH_FORM,
                  XmNbottomOffset, 10, nullptr);
    Widget sep = XtVaCreateManagedWidget("sep", xmSeparatorWidgetClass, dialog, XmNleftAttachment, XmATTACH_FORM,
                                         XmNleftOffset, 5, XmNrightAttachment, XmATTACH_FORM, XmNrightOffset, 5,
                                         XmNbottomAttachment, XmATTACH_WIDGET, XmNbottomWidget, ok,
                                         XmNbottomOffset, 10, nullptr);
    Widget label = XtVaCreateManagedWidget("Node", xmLabelWidgetClass, dialog, XmNleftAttachment, XmATTACH_FORM,
                                           XmNleftOffset, 25, XmNbottomAttachment, XmATTACH_WIDGET,
                                           XmNbottomWidget, sep, XmNbottomOffset, 10, nullptr);
    // The menu starts without a pulldown; the node buttons are made at each opening by
    // MtfEditWorkloadMix.
    Widget menu = XmCreateOptionMenu(dialog, const_cast<char *>("NodeOptions"), nullptr, 0);
    XtVaSetValues(menu, XmNleftAttachment, XmATTACH_WIDGET, XmNleftWidget, label, XmNbottomAttachment,
                  XmATTACH_WIDGET, XmNbottomWidget, sep, XmNbottomOffset, 5, nullptr);
    XtManageChild(menu);
    wm_widgets[WM_NODE_MENU] = menu;
}

// Runs once, on the first Distribute, so later uses show the text and mode that were left in the
// dialog.
void mixw_build_amount(Widget parent) {
    Widget dialog = XmCreateFormDialog(parent, const_cast<char *>("Move Amount"), nullptr, 0);
    XmString title = XmStringCreateLocalized(const_cast<char *>("Move Amount"));
    // Wide enough for OK, Help and Cancel side by side.
    XtVaSetValues(dialog, XmNautoUnmanage, False, XmNdialogTitle, title, XmNwidth, 360, XmNheight, 150, nullptr);
    XmStringFree(title);
    wm_widgets[WM_AMOUNT] = dialog;
    Widget label = XtVaCreateManagedWidget("Amount", xmLabelWidgetClass, dialog, XmNleftAttachment, XmATTACH_FORM,
                                           XmNleftOffset, 10, XmNtopAttachment, XmATTACH_FORM, XmNtopOffset, 15,
                                           nullptr);
    Widget text = XtVaCreateManagedWidget("txt", xmTextFieldWidgetClass, dialog, XmNleftAttachment, XmATTACH_WIDGET,
                                          XmNleftWidget, label, XmNleftOffset, 10, XmNtopAttachment, XmATTACH_FORM,
                                          XmNtopOffset, 10, XmNcolumns, 8, XmNvalue, "10.0", nullptr);
    wm_widgets[WM_AMOUNT_TEXT] = text;
    Widget pulldown = XmCreatePulldownMenu(dialog, const_cast<char *>("modes"), nullptr, 0);
    // The widget name matters beyond the label: WmAmountWindowCb tells the modes apart by its
    // first letter, so a renamed or translated entry would change the mode.
    Widget percentage = XtVaCreateManagedWidget("Percentage", xmPushButtonWidgetClass, pulldown, nullptr);
    XtVaCreateManagedWidget("Actual", xmPushButtonWidgetClass, pulldown, nullptr);
    Widget mode = XmCreateOptionMenu(dialog, const_cast<char *>("optmenu"), nullptr, 0);
    XtVaSetValues(mode, XmNsubMenuId, pulldown, XmNmenuHistory, percentage, XmNleftAttachment, XmATTACH_WIDGET,
                  XmNleftWidget, text, XmNtopAttachment, XmATTACH_FORM, XmNtopOffset, 8, nullptr);
    XtManageChild(mode);
    wm_widgets[WM_MODE_MENU] = mode;
    Widget ok = load_tables::Button(dialog, "OK", WmAmountWindowCb, &mixw_tags[WM_AMOUNT_OK]);
    XtVaSetValues(ok, XmNleftAttachment, XmATTACH_FORM, XmNleftOffset, 20, XmNbottomAttachment, XmATTACH_FORM,
                  XmNbottomOffset, 10, nullptr);
    Widget cancel = load_tables::Button(dialog, "Cancel", WmAmountWindowCb, &mixw_tags[WM_AMOUNT_CANCEL]);
    XtVaSetValues(cancel, XmNrightAttachment, XmATTACH_FORM, XmNrightOffset, 20, XmNbottomAttachment,
                  XmATTACH_FORM, XmNbottomOffset, 10, nullptr);
    Widget help = load_tables::Button(dialog, "Help", MxHelpWindowCb, nullptr);
    XtVaSetValues(help, XmNleftAttachment, XmATTACH_WIDGET, XmNleftWidget, ok, XmNleftOffset, 25,
                  XmNbottomAttachment, XmATTACH_FORM, XmNbottomOffset, 10, nullptr);
}

// Turns a column on the screen into a column of the data: with first_visible_column 4, screen
// column 2 is data column 5.
int mixw_abs_column(const MxTableState *s, int column) { return s->first_visible_column + column - 1; }
int mixw_abs_row(const MxTableState *s, int row) { return s->first_visible_row + row - 1; }

// Copies the table's numbers, not the model's, so earlier moves count. A row out of range leaves
// only zeros, which WmAmountProblem then refuses.
std::vector<double> mixw_selected_row(const MxTableState *s) {
    std::vector<double> row(static_cast<std::size_t>(s->column_count) + 1, 0.0);
    const int r = s->selection_first_row;
    if (r >= 1 && r <= s->row_count)
        for (int c = 1; c <= s->column_count; ++c) row[static_cast<std::size_t>(c)] = s->value_columns[c][r];
    return row;
}

}  // namespace

// Stores a widget in the slot its tag points at; a null tag or a slot outside the array is
// ignored.
void WmCreateCb(Widget w, XtPointer tag, XtPointer) {
    const int slot = tag ? *static_cast<int *>(tag) : -1;
    if (slot >= 0 && slot < WM_WIDGETS) wm_widgets[slot] = w;
}

// Returns 1 when the window exists and 0 when there are no subclass definitions, no nodes or no
// dialog. Without a given node it takes the first one in the model's list.
int BringUpWorkloadMixWindow(Widget parent, CsNode *node) {
    if (!cur_list || LibCount(cur_list->subclass_defs) <= 0) {
        LibMessage("NO_SUBCLASS");
        return 0;
    }
    if (LibCount(cur_list->nodes) == 0) {
        LibMessage("NO_DATA");
        return 0;
    }
    LibMessage("EDIT_WORKLOAD_MIX");
    Widget top = parent ? MxFindTopLevelWidgetorForm(parent) : nullptr;
    if (top) MxStartWatchCursor(top);
    // Must be set before the table setup below, which marks this node in the node menu.
    wm_node = node ? node : cur_list->nodes;
    if (!wm_widgets[WM_DIALOG] && top) mixw_build(top);
    Widget dialog = wm_widgets[WM_DIALOG];
    if (dialog && MtfEditWorkloadMix(dialog) == 1) {
        MxManageChild(dialog);
        MxRaiseWin(dialog);
    }
    // The numbers are loaded after MtfEditWorkloadMix because that call rebinds the matrix to the
    // current definitions, with zeros in it.
    WmCreateMatrixData(&wm_table);
    WmFillTable(&wm_table);
    if (top) MxStopWatchCursor(top);
    return dialog ? 1 : 0;
}

// Prepares the Table for one opening. The data is bound anew each time, as definitions may have
// been added or removed, while the Table widget is created only once.
int MtfEditWorkloadMix(Widget dialog) {
    prev_rows = prev_cols = -1;
    MxTableState *s = &wm_table;
    // Comes before the column measuring and the Table initialisation, which work from the titles
    // and counts bound here.
    WmSetupTable(s);
    if (!wm_widgets[WM_TABLE]) {
        s->first_visible_column = s->first_visible_row = 1;
        s->last_visible_column = s->last_visible_row = -1;
        Widget t = Table(dialog, "WMTable", 0, 0, nullptr, True, True, True, True, True, False, False, nullptr,
                         nullptr);
        XtVaSetValues(t, XmNleftAttachment, XmATTACH_FORM, XmNleftOffset, 3, XmNtopAttachment, XmATTACH_WIDGET,
                      XmNtopWidget, wm_widgets[WM_MENU_BAR], XmNtopOffset, 1, XmNrightAttachment, XmATTACH_FORM,
                      XmNrightOffset, 5, XmNbottomAttachment, XmATTACH_FORM, XmNbottomOffset, 120, nullptr);
        XtAddCallback(t, XmNactivateCallback, WmTableActivateCb, nullptr);
        wm_widgets[WM_TABLE] = t;
        XtManageChild(t);
        if (wm_widgets[WM_SHELL] && !XtIsRealized(wm_widgets[WM_SHELL])) XtRealizeWidget(wm_widgets[WM_SHELL]);
    }
    // The columns fit this opening's titles; the visible range follows the
    // Table as it is now, for the counts of this opening.
    mixw_widths = load_tables::MeasureColumns(wm_widgets[WM_TABLE], s);
    load_tables::ResizeColumns(wm_widgets[WM_TABLE], s, mixw_widths);
    MxTableInitialize(wm_widgets[WM_TABLE], s);
    mixw_node_index = load_tables::RebuildNodeButtons(wm_widgets[WM_NODE_MENU], &mixw_node_pulldown, mixw_node_buttons,
                                                    wm_node, WmChangeScopeCb);
    LibPutResource("Model", "GlobalScope", "0");
    MxTableFigureScrollPage(s);
    XmString title = XmStringCreateLocalized(const_cast<char *>("Workload Mix"));
    const bool low = font_dpi < 100;
    XtVaSetValues(dialog, XmNdialogTitle, title, XmNwidth, low ? 787 : 780, XmNheight, low ? 467 : 473, nullptr);
    XmStringFree(title);
    Widget t = wm_widgets[WM_TABLE];
    TableTakeFocus(t);
    s->active_column = s->active_row = 1;
    TableSetActiveCell(t, 1, 1);
    TableSetCurrentCell(t, 1, 1);
    // Zeros mean that nothing is selected, so WmSelectionProblem asks for a selection if
    // Distribute is chosen straight away.
    s->selection_first_row = s->selection_first_column = 0;
    s->selection_last_row = s->selection_last_column = 0;
    return 1;
}

// Draws the visible part of the matrix, with subclass names in screen row 0 and class names in
// screen column 0. Positions past the data or the visible range get a blank, since cells keep
// their old text after a scroll or a switch to fewer rows.
void WmFillTable(MxTableState *s) {
    Widget t = wm_widgets[WM_TABLE];
    if (!s || !t || !s->value_columns) return;
    TableSetActiveCell(t, s->active_column, s->active_row);
    int columns = 0, rows = 0;
    TableGetSize(t, &columns, &rows);
    for (int k = 1; k < columns; ++k) {
        const int c = mixw_abs_column(s, k);
        load_tables::Put(t, k, 0, c <= s->column_count && c <= s->last_visible_column ? s->column_titles[c] : " ");
    }
    for (int j = 1; j < rows; ++j) {
        const int r = mixw_abs_row(s, j);
        // The test against row_count here and the stricter one below differ by the empty last row,
        // which is in range but drawn blank.
        const bool within = r <= s->last_visible_row && r <= s->row_count;
        load_tables::Put(t, 0, j, within && r < s->row_count ? s->row_titles[r] : " ");
        for (int k = 1; k < columns; ++k) {
            const int c = mixw_abs_column(s, k);
            const bool shown = within && r < s->row_count && c <= s->column_count && c <= s->last_visible_column;
            load_tables::Put(t, k, j, shown ? mixw_format(s->value_columns[c][r]) : " ");
        }
    }
}

// Offers the event to the scroll and resize handlers first and stops when one of them takes it.
// What remains is selection and key movement; no case here changes a number.
void WmTableActivateCb(Widget t, XtPointer, XtPointer call_data) {
    auto *call = static_cast<TableCallbackStruct *>(call_data);
    MxTableState *s = &wm_table;
    if (!call || !s->value_columns) return;
    if (MxTableScrollReason(t, s, call, WmFillTable)) return;
    if (load_tables::AnswerRoom(t, s, call->reason, WmFillTable, mixw_widths)) return;
    // The call reports screen cells, while the selection is kept in data columns and rows so that
    // it still names the same cells after a scroll. The active cell stays in screen terms.
    const int column = mixw_abs_column(s, call->column), row = mixw_abs_row(s, call->row);
    switch (call->reason) {
    case TABLE_B1_PRESS:
    case TABLE_B1_PRESS + 4:
        // Title cells and the empty last row cannot start a selection, hence the row test with >=
        // where the column test has >.
        if (call->column < 1 || call->row < 1 || column > s->column_count || row >= s->row_count) return;
        TableTakeFocus(t);
        TableSetCurrentCell(t, call->column, call->row);
        s->active_column = call->column;
        s->active_row = call->row;
        TableSetActiveCell(t, call->column, call->row);
        TableBeginSelection(t, True);
        // Both ends are set at once, so a press without a drag already selects one cell.
        s->selection_first_column = s->selection_last_column = column;
        s->selection_first_row = s->selection_last_row = row;
        s->text_length = 0;
        if (s->edit_text) s->edit_text[0] = '\0';
        return;
    case TABLE_B1_PRESS + 2:
    case TABLE_B1_PRESS + 6: {
        TableInvertRange(t, s->active_column, s->active_row, s->active_column, s->active_row, False);
        TableSetCurrentCell(t, call->column, call->row);
        s->active_column = 1;
        s->active_row = std::max(call->row, 1);
        TableSetActiveCell(t, s->active_column, s->active_row);
        TableBeginSelection(t, False);
        // Starts at the first column on the screen, which is not data column 1 when the table is
        // scrolled; the release supplies the other end.
        s->selection_first_column = mixw_abs_column(s, 1);
        s->selection_first_row = mixw_abs_row(s, s->active_row);
        return;
    }
    case TABLE_B1_PRESS + 3:
    case TABLE_B1_PRESS + 7: TableBeginMarqueeSelection(t, call->column, call->row); return;
    case TABLE_B1_RELEASE:
        TableEndSelection(t);
        TableEndMarqueeSelection(t);
        // A release on a title keeps the end set before. A drag past the data is cut back to the
        // last column and row.
        if (call->column >= 1 && call->row >= 1) {
            s->selection_last_column = std::min(column, s->column_count);
            s->selection_last_row = std::min(row, s->row_count);
        }
        return;
    case TABLE_KEY: {
        if (!call->event || call->event->type != KeyPress) return;
        char chars[8] = "";
        KeySym key = NoSymbol;
        // One byte is held back because XLookupString does not terminate its text; only the key
        // symbol is used afterwards.
        XLookupString(&call->event->xkey, chars, sizeof chars - 1, &key, nullptr);
        int handled = 0, scrolled = 0;
        MxTableProcessMoveKey(t, s, &key, 0, &handled, &scrolled);
        return;
    }
    default: return;
    }
}

// A null tag becomes -1 and does nothing. Distribute leaves the window open, while the other two
// codes close it.
void WmPushBtnCb(Widget, XtPointer tag, XtPointer) {
    switch (tag ? *static_cast<int *>(tag) : -1) {
    case WM_OK:
        SetConfigModified(1);
        // Writes the node on display only, and must run while wm_node still names the node whose
        // numbers are in the table.
        WmExtract(&wm_table, nullptr);
        mixw_hide();
        break;
    case WM_CANCEL: mixw_hide(); break;
    case WM_DISTRIBUTE: WmSetupAmountWindow(); break;
    default: break;
    }
}

// Loads the table from the model for the new node, so moves on the former node that OK has not
// written are replaced.
void WmChangeScopeCb(Widget, XtPointer index, XtPointer) {
    const int i = static_cast<int>(reinterpret_cast<long>(index));
    // Returning early keeps the pending moves, which a reload of the same node would wipe out.
    if (i == mixw_node_index) return;
    wm_node = load_tables::ChooseNode(wm_widgets[WM_NODE_MENU], mixw_node_buttons, i);
    WmCreateMatrixData(&wm_table);
    WmFillTable(&wm_table);
    mixw_node_index = i;
}

// Checks the selection before showing the amount dialog, so a missing or multi-row selection is
// reported without asking for a number.
void WmSetupAmountWindow() {
    if (const char *problem = WmSelectionProblem(&wm_table)) {
        LibMessage(problem);
        return;
    }
    if (!wm_widgets[WM_AMOUNT]) mixw_build_amount(wm_widgets[WM_DIALOG]);
    MxManageChild(wm_widgets[WM_AMOUNT]);
    MxRaiseWin(wm_widgets[WM_AMOUNT]);
}

// Takes the dialog down for OK and Cancel alike; only OK reads the fields and goes on to the
// target lists.
void WmAmountWindowCb(Widget, XtPointer tag, XtPointer) {
    const int code = tag ? *static_cast<int *>(tag) : -1;
    if (wm_widgets[WM_AMOUNT]) XtUnmanageChild(wm_widgets[WM_AMOUNT]);
    if (code != WM_AMOUNT_OK) return;
    char *text = XmTextFieldGetString(wm_widgets[WM_AMOUNT_TEXT]);
    // Text that does not start with a number gives 0, and WmDistributeCb moves nothing for an
    // amount of 0.
    const float amount = text ? std::strtof(text, nullptr) : 0.0f;
    XtFree(text);
    Widget mode = nullptr;
    XtVaGetValues(wm_widgets[WM_MODE_MENU], XmNmenuHistory, &mode, nullptr);
    const char *name = mode ? XtName(mode) : "";
    const bool percentage = name[0] == 'P' || name[0] == 'p';
    // With the default text 10.0, Percentage stores 0.1 and Actual stores 10.
    wm_move_amount = percentage ? amount * 0.01f : amount;
    wm_move_flag = percentage ? 1 : 0;
    const int first = std::min(wm_table.selection_first_column, wm_table.selection_last_column);
    const int last = std::max(wm_table.selection_first_column, wm_table.selection_last_column);
    if (const char *problem = WmAmountProblem(mixw_selected_row(&wm_table), first, last, wm_move_amount, percentage)) {
        LibMessage(problem);
        return;
    }
    WmSetupDistributeWindow();
}

// Builds the list window anew for each distribution, because WmDistributeCb destroys it. Every
// subclass starts on the right, under Leave Alone, so nothing receives a share until it is put on
// the left.
void WmSetupDistributeWindow() {
    Widget form = MxPairedListBoxCreate(wm_widgets[WM_DIALOG], &mixw_select, "Distribute Amount To",
                                        "Distribute Amount To", "Distribute To", "Leave Alone", 0, 1, 1);
    MxPairedListBoxWidgets *w = mixw_select.Widgets();
    wm_distribute_lists[0] = w->left_list;
    wm_distribute_lists[1] = w->right_list;
    for (CsSubclassDef *d = cur_list ? cur_list->subclass_defs : nullptr; d; d = d->Next()) {
        XmString item = XmStringCreateLocalized(d->name ? d->name : const_cast<char *>(""));
        // Position 0 appends, which keeps the order of the definitions. The list makes its own
        // copy of the item, so the string can be freed at once.
        XmListAddItemUnselected(w->right_list, item, 0);
        XmStringFree(item);
    }
    XtAddCallback(w->ok, XmNactivateCallback, WmDistributeCb, reinterpret_cast<XtPointer>(WM_DISTRIBUTE_OK));
    XtAddCallback(w->close, XmNactivateCallback, WmDistributeCb, reinterpret_cast<XtPointer>(WM_DISTRIBUTE_CLOSE));
    XtManageChild(form);
}

// Serves both buttons: either one destroys the window, but only OK with a positive amount moves
// anything.
void WmDistributeCb(Widget, XtPointer code, XtPointer) {
    const int c = static_cast<int>(reinterpret_cast<long>(code));
    MxPairedListBoxWidgets *w = mixw_select.Widgets();
    // The names are copied out first, since the list they come from goes away with the form below.
    const std::vector<std::string> targets = w ? MxListItemTexts(w->left_list) : std::vector<std::string>{};
    if (w && w->form) {
        Widget form = w->form;
        // A form inside a dialog shell is destroyed through the shell, otherwise the empty shell
        // would stay behind.
        if (XtParent(form) && XmIsDialogShell(XtParent(form))) form = XtParent(form);
        XtDestroyWidget(form);
        wm_distribute_lists[0] = wm_distribute_lists[1] = nullptr;
    }
    if (c != WM_DISTRIBUTE_OK || wm_move_amount <= 0.0f) return;
    // Changes the table only; the model keeps its numbers until OK in the main window, so Cancel
    // there still drops the move.
    WmDistributeSelection(&wm_table, targets, wm_move_amount, wm_move_flag == 1);
    WmFillTable(&wm_table);
}
