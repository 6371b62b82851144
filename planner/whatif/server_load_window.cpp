// The "Edit Server Load Window": one node's classes (or class:subclass
// pairs) against the software servers (or server:subclass pairs) in a
// Table, one figure at a time; numbers (or a protocol's name) typed into
// the cells; OK applies them to the node's entries, Cancel drops them.
#include <Xm/DialogS.h>
#include <Xm/Form.h>
#include <Xm/Label.h>
#include <Xm/PushB.h>
#include <Xm/RowColumn.h>
#include <Xm/Separator.h>

#include <X11/keysym.h>

#include <algorithm>
#include <string>
#include <vector>

#include "cs_model.h"
#include "lib_message.h"
#include "load_table_parts.h"
#include "mx_lib.h"
#include "pl_load_tables.h"
#include "pl_view.h"
#include "pl_whatif.h"

// Edits a grid of figures held in esl_metric, a working copy of one node's entries for which one
// type of figure is shown at a time. BringUpEditServerLoadWindow builds the dialog once, and
// MtfEditServerLoad then reloads menus, titles and figures at each opening. Table events arrive
// through EslTableActivateCb, where typed keys go into esl_metric, while the buttons and the two
// menus have callbacks of their own. The figures reach the node through EslApplyValues, on OK and
// before another node is chosen. Titles must be set up before figures are loaded, because they
// give esl_metric its size, and an empty esl_metric marks the window as closed.
Widget esl_widgets[ESL_WIDGETS] = {};
std::vector<Widget> esl_node_buttons;
Widget growtheslwidgets[7] = {};

namespace {

// Positions in esl_widgets; EslCreateCb can fill the same slots from a tag.
enum : int { ESL_SHELL = 0, ESL_DIALOG = 1, ESL_TABLE = 2, ESL_DATA_MENU = 4, ESL_NODE_MENU = 5 };

struct LoadwDataLabel {
    int code;
    const char *label;
};
// The order is the order of the menu's buttons. The first entry must stay the synchronous visits,
// because EslCreateDataMenu selects button 0 together with that type. The seven entries fill
// growtheslwidgets exactly, so another one needs a larger array there.
constexpr LoadwDataLabel loadw_data_labels[] = {
    {ESL_SYNC_VISITS, "Synch. Visits"},  {ESL_ASYNC_VISITS, "Asynch. Visits"},
    {ESL_TX_PACKETS, "Packets Sent"},    {ESL_TX_SIZE, "Sent Packet Size"},
    {ESL_RX_PACKETS, "Packets Received"}, {ESL_RX_SIZE, "Received Packet Size"},
    {ESL_PROTOCOL_CODE, "Protocol"},
};
// Entry i holds i, so &loadw_codes[code] gives a callback an address to read its code from. The
// array is static because the widgets keep these addresses as long as they live; a new code must
// stay below 10.
int loadw_codes[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};

Widget loadw_data_pulldown = nullptr;
Widget loadw_node_pulldown = nullptr;
// The menu position of the node whose figures are loaded; EslSetEditScopeValues uses it to ignore
// a choice of the same node.
int loadw_node_index = -1;
bool loadw_focus_running = false;
// The text typed into the active cell, of any length.
std::string loadw_text;
// The columns' widths for the titles of this opening.
load_tables::ColumnWidths loadw_widths;

Widget loadw_table_widget() { return esl_widgets[ESL_TABLE]; }
// Turns a position in the visible part into a grid column. Both count from 1, hence the minus one:
// first visible column 5 and active column 3 give column 7. An active column of 0, the row titles,
// gives a column left of the visible ones, so callers must test for it.
int loadw_abs_column(const MxTableState *s) { return s->first_visible_column + s->active_column - 1; }
int loadw_abs_row(const MxTableState *s) { return s->first_visible_row + s->active_row - 1; }

// Keeps the whole text in loadw_text and a copy cut to 31 characters in the table state. The
// length is taken from the copy, so text_length matches what edit_text really holds; edit_text
// must have room for 32 bytes.
void loadw_set_text(MxTableState *s, const std::string &text) {
    loadw_text = text;
    if (s->edit_text) {
        std::snprintf(s->edit_text, 32, "%s", loadw_text.c_str());
        s->text_length = static_cast<int>(std::strlen(s->edit_text));
    }
}

// The common end of OK, Cancel and LoadTablesHide. The dialog is only unmanaged, so its widgets
// serve the next opening.
void loadw_close() {
    if (esl_widgets[ESL_DIALOG]) XtUnmanageChild(esl_widgets[ESL_DIALOG]);
    // Figures not yet applied are dropped here. While the metric is empty, EslTableActivateCb and
    // EslReadVisibleCells return at once, so a late event cannot work on a closed window.
    esl_metric.clear();
    wcSetToggleValue(4, 0);
    mdlSetToggleValue(5, 0);
}

// Lays the form out from the bottom up: the buttons, the separator 50 above the edge, then the two
// option menus standing on it. The area above is left for the table, which MtfEditServerLoad
// attaches 120 above the bottom; moving the menus means changing that offset too. The form is not
// managed here, and the option menus get their entries later.
void loadw_build(Widget parent) {
    Widget form = XmCreateFormDialog(parent, const_cast<char *>("Edit Server Load Window"), nullptr, 0);
    XmString title = XmStringCreateLocalized(const_cast<char *>("Edit Server Load Window"));
    // With XmNautoUnmanage left True, Motif would take the form down at a press of any of its
    // buttons, Help included, without passing through loadw_close.
    XtVaSetValues(form, XmNautoUnmanage, False, XmNresizePolicy, XmRESIZE_NONE, XmNdialogTitle, title, XmNwidth, 450,
                  XmNheight, 400, nullptr);
    XmStringFree(title);
    // XmCreateFormDialog returns the form; the dialog shell around it is its parent.
    esl_widgets[ESL_SHELL] = XtParent(form);
    esl_widgets[ESL_DIALOG] = form;
    Widget ok = load_tables::Button(form, "OK", EslSetEditableValues, &loadw_codes[ESL_OK]);
    XtVaSetValues(ok, XmNleftAttachment, XmATTACH_FORM, XmNleftOffset, 25, XmNbottomAttachment, XmATTACH_FORM,
                  XmNbottomOffset, 10, nullptr);
    Widget cancel = load_tables::Button(form, "Cancel", EslSetEditableValues, &loadw_codes[ESL_CANCEL]);
    XtVaSetValues(cancel, XmNleftAttachment, XmATTACH_WIDGET, XmNleftWidget, ok, XmNleftOffset, 25,
                  XmNtopAttachment, XmATTACH_OPPOSITE_WIDGET, XmNtopWidget, ok, nullptr);
    Widget help = load_tables::Button(form, "Help", MxHelpWindowCb, nullptr);
    XtVaSetValues(help, XmNrightAttachment, XmATTACH_FORM, XmNrightOffset, 25, XmNtopAttachment,
                  XmATTACH_OPPOSITE_WIDGET, XmNtopWidget, ok, nullptr);
    Widget sep = XtVaCreateManagedWidget("sep", xmSeparatorWidgetClass, form, XmNwidth, 433, XmNheight, 18,
                                         XmNleftAttachment, XmATTACH_FORM, XmNleftOffset, 5, XmNrightAttachment,
                                         XmATTACH_FORM, XmNrightOffset, 5, XmNbottomAttachment, XmATTACH_FORM,
                                         XmNbottomOffset, 50, nullptr);
    Widget data = XtVaCreateManagedWidget("Data", xmLabelWidgetClass, form, XmNleftAttachment, XmATTACH_FORM,
                                          XmNleftOffset, 25, XmNbottomAttachment, XmATTACH_WIDGET, XmNbottomWidget,
                                          sep, XmNbottomOffset, 10, XmNborderWidth, 0, nullptr);
    Widget view = XmCreateOptionMenu(form, const_cast<char *>("ViewOpt"), nullptr, 0);
    XtVaSetValues(view, XmNleftAttachment, XmATTACH_WIDGET, XmNleftWidget, data, XmNbottomAttachment,
                  XmATTACH_WIDGET, XmNbottomWidget, sep, XmNbottomOffset, 5, XmNborderWidth, 0, nullptr);
    XtManageChild(view);
    esl_widgets[ESL_DATA_MENU] = view;
    Widget node = XtVaCreateManagedWidget("Node", xmLabelWidgetClass, form, XmNleftAttachment, XmATTACH_WIDGET,
                                          XmNleftWidget, view, XmNleftOffset, 50, XmNbottomAttachment,
                                          XmATTACH_WIDGET, XmNbottomWidget, sep, XmNbottomOffset, 10, XmNborderWidth,
                                          0, nullptr);
    Widget scope = XmCreateOptionMenu(form, const_cast<char *>("Scopeopt"), nullptr, 0);
    XtVaSetValues(scope, XmNleftAttachment, XmATTACH_WIDGET, XmNleftWidget, node, XmNbottomAttachment,
                  XmATTACH_WIDGET, XmNbottomWidget, sep, XmNbottomOffset, 5, XmNborderWidth, 0, nullptr);
    XtManageChild(scope);
    esl_widgets[ESL_NODE_MENU] = scope;
}

void loadw_show(Widget t, int column, int row, const std::string &text) { load_tables::Put(t, column, row, text); }

// Reason 49: the title of the pressed header cell beside the horizontal bar.
void loadw_show_title(Widget t, const MxTableState *s, const TableCallbackStruct *call) {
    std::string text;
    if (call->row == 0 && call->column > 0) {
        const int c = s->first_visible_column + call->column - 1;
        // The table can have more cells than the grid has columns left to show, and such a cell
        // has no title to look up.
        if (c > s->column_count) return;
        text = s->column_titles[c];
    } else if (call->column == 0 && call->row > 0) {
        const int r = s->first_visible_row + call->row - 1;
        if (r > s->row_count) return;
        text = s->row_titles[r];
    } else {
        // The corner and the cells of the body have no title to show.
        return;
    }
    TableSetSliderDrag(t, True);
    TableUpdateScrollIndex(t, TABLE_HORIZONTAL_BAR, text.c_str(), nullptr, True, 100);
    TableSetSliderDrag(t, False);
}

// A plain press makes the pressed cell active. An extending press puts the active cell into the
// title column of the pressed row and sets the mark there; with column 0 active, loadw_key stores
// nothing.
void loadw_press(Widget t, MxTableState *s, const TableCallbackStruct *call, bool extend) {
    const int column = s->first_visible_column + call->column - 1;
    const int row = s->first_visible_row + call->row - 1;
    if (!extend) {
        // The empty last row passes this test and can become active, but loadw_key does not store
        // into it.
        if (column > s->column_count || row > s->row_count) return;
        TableTakeFocus(t);
        TableSetCurrentCell(t, call->column, call->row);
        s->active_column = call->column;
        s->active_row = call->row;
        TableSetActiveCell(t, call->column, call->row);
        TableBeginSelection(t, True);
        // The next key starts a new text instead of adding to the figure in the cell. The stored
        // figure stays until a key is typed.
        loadw_set_text(s, "");
        return;
    }
    TableInvertRange(t, s->active_column, s->active_row, s->active_column, s->active_row, True);
    TableSetCurrentCell(t, call->column, call->row);
    s->active_column = 0;
    s->active_row = std::max(call->row, 1);
    TableSetActiveCell(t, s->active_column, s->active_row);
    TableBeginSelection(t, False);
    s->mark_column = s->active_column;
    s->mark_row = s->active_row;
}

// Letters, slash and minus count only while protocols are shown. For the other types a minus or an
// exponent cannot be typed at all.
bool loadw_typable(KeySym key, char c) {
    if ((key >= XK_0 && key <= XK_9) || (key >= XK_KP_0 && key <= XK_KP_9) || key == XK_period ||
        key == XK_KP_Decimal)
        return true;
    if (esl_data_type != ESL_PROTOCOL_CODE) return false;
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '/' || c == '-';
}

void loadw_key(Widget t, MxTableState *s, XEvent *event) {
    if (!event || event->type != KeyPress) return;
    // XLookupString does not end its text with a zero. The zeroed array and the length of one less
    // keep chars terminated, and chars[0] is zero for a key without a character.
    char chars[8] = "";
    KeySym key = NoSymbol;
    XLookupString(&event->xkey, chars, sizeof chars - 1, &key, nullptr);
    const int a = loadw_abs_column(s), r = loadw_abs_row(s);
    // The move handler gets the key by address and may change it, so the tests below use this
    // copy.
    const KeySym pressed = key;
    int handled = 0, scrolled = 0;
    if (MxTableProcessMoveKey(t, s, &key, 0, &handled, &scrolled) == 1) EslFillTable(s);
    if (handled) {
        std::string text;
        TableGetCellText(t, s->active_column, s->active_row, &text);
        // After a move the text becomes that of the new active cell, so typing would continue it.
        // The arrow keys and Tab empty it again, and typing there starts afresh.
        loadw_set_text(s, text);
        if (pressed == XK_Left || pressed == XK_Right || pressed == XK_Up || pressed == XK_Down || pressed == XK_Tab)
            loadw_set_text(s, "");
        return;
    }
    const bool enter = pressed == XK_Return || pressed == XK_KP_Enter;
    std::string text = loadw_text;
    if (pressed == XK_BackSpace || pressed == XK_Delete) {
        if (!text.empty()) text.pop_back();
    } else if (!enter) {
        if (!loadw_typable(pressed, chars[0])) return;
        // Keypad digits are worked out from the key itself: XK_KP_7 minus XK_KP_0 is 7, giving
        // '7'. The keypad's decimal key always gives a point, even where the keyboard yields a
        // comma.
        text += pressed >= XK_KP_0 && pressed <= XK_KP_9 ? static_cast<char>('0' + (pressed - XK_KP_0))
                : pressed == XK_KP_Decimal                ? '.'
                                                          : chars[0];
    }
    loadw_set_text(s, text);
    loadw_show(t, s->active_column, s->active_row, loadw_text);
    // Each key stores the text so far, not just Enter. A text that EslStoreText refuses, such as
    // "1.2.3", stays visible in the cell while the metric keeps the last accepted figure; an
    // emptied cell stores 0 for a number. The row test is strict because the last row is the empty
    // one.
    if (s->active_column >= 1 && s->active_row >= 1 && a <= s->column_count && r < s->row_count)
        EslStoreText(esl_metric, esl_data_type, a, r, loadw_text);
    if (enter) loadw_set_text(s, "");
}

}  // namespace

// The tag points to an int with the slot number. A null tag or a slot outside the array is
// ignored.
void EslCreateCb(Widget w, XtPointer tag, XtPointer) {
    const int slot = tag ? *static_cast<int *>(tag) : -1;
    if (slot >= 0 && slot < ESL_WIDGETS) esl_widgets[slot] = w;
}

// Needs at least one class and one software server, since these make up the rows and columns;
// otherwise a message is given and nothing opens.
void BringUpEditServerLoadWindow(Widget widget) {
    if (!cur_list || !cur_list->class_defs) {
        LibMessage("NO_CLASSES");
        return;
    }
    if (!cur_list->sservers) {
        LibMessage("SSERVERS_FIRST");
        return;
    }
    Widget top = widget ? MxFindTopLevelWidget(widget) : nullptr;
    if (top) MxStartWatchCursor(top);
    if (!esl_widgets[ESL_DIALOG]) {
        Widget area = view_widgets[4];
        // Without this area the caller's top-level window is the parent. If there is neither,
        // nothing is built and the test below skips the opening.
        Widget parent = area && XtParent(area) ? XtParent(area) : top;
        if (parent) loadw_build(parent);
    }
    // The dialog is managed after its contents are ready, so it appears already filled.
    if (esl_widgets[ESL_DIALOG] && MtfEditServerLoad(esl_widgets[ESL_DIALOG]) == 1) {
        MxManageChild(esl_widgets[ESL_DIALOG]);
        MxRaiseWin(esl_widgets[ESL_DIALOG]);
    }
    if (top) MxStopWatchCursor(top);
}

// Prepares every opening; the table itself is created only at the first, when its slot is still
// null. The steps depend on each other: the node menu gives the node, the node decides the row
// titles, the titles size the metric, and only then can figures be loaded and columns measured.
// The result is 1 in every case.
int MtfEditServerLoad(Widget form) {
    prev_rows = prev_cols = -1;
    MxTableState *s = &esl_table;
    const bool first_use = !esl_widgets[ESL_TABLE];
    if (first_use) {
        s->first_visible_row = s->first_visible_column = 1;
        // With -1 as the last visible row and column, EslFillTable shows blanks until the state
        // gets a real visible range.
        s->last_visible_row = s->last_visible_column = -1;
        Widget t = Table(form, "ESLTable", 0, 0, nullptr, True, True, True, True, True, False, False, nullptr,
                         nullptr);
        XtVaSetValues(t, XmNleftAttachment, XmATTACH_FORM, XmNleftOffset, 3, XmNtopAttachment, XmATTACH_FORM,
                      XmNtopOffset, 1, XmNrightAttachment, XmATTACH_FORM, XmNrightOffset, 5, XmNbottomAttachment,
                      XmATTACH_FORM, XmNbottomOffset, 120, XmNborderWidth, 2, nullptr);
        XtAddCallback(t, XmNactivateCallback, EslTableActivateCb, nullptr);
        XtAddCallback(form, XmNfocusCallback, EslTableFocusCb, nullptr);
        esl_widgets[ESL_TABLE] = t;
        XtManageChild(t);
        // The dialog is managed only after this function returns, so the shell is realized here,
        // ahead of the table calls that follow.
        if (esl_widgets[ESL_SHELL] && !XtIsRealized(esl_widgets[ESL_SHELL])) XtRealizeWidget(esl_widgets[ESL_SHELL]);
        TableSetCurrentCell(t, 1, 1);
        TableSetActiveCell(t, 1, 1);
        TableBeginSelection(t, True);
        TableEndSelection(t);
        TableEndMarqueeSelection(t);
    }
    EslCreateDataMenu();
    EslCreateNodeMenu();
    esl_node = load_tables::NodeOfMenu(esl_widgets[ESL_NODE_MENU]);
    EslSetupTable(s, esl_node);
    loadw_set_text(s, "");
    EslLoadValues(s, esl_node);
    Widget t = loadw_table_widget();
    // Kept beyond this call because EslTableActivateCb hands the widths to AnswerRoom later.
    loadw_widths = load_tables::MeasureColumns(t, s);
    load_tables::ResizeColumns(t, s, loadw_widths);
    EslFillTable(s);
    MxTableInitialize(t, s);
    EslFillTable(s);
    XmString title = XmStringCreateLocalized(const_cast<char *>("Edit Server Load Window"));
    XtVaSetValues(form, XmNdialogTitle, title, nullptr);
    XmStringFree(title);
    XtVaSetValues(form, XmNwidth, font_dpi < 100 ? 786 : 780, XmNheight, font_dpi < 100 ? 469 : 473, nullptr);
    if (esl_widgets[ESL_SHELL]) XtVaSetValues(esl_widgets[ESL_SHELL], XmNx, -100, XmNy, 10, nullptr);
    MxTableHighLightRow(t, s);
    return 1;
}

void EslCreateDataMenu() {
    Widget menu = esl_widgets[ESL_DATA_MENU];
    if (!menu) return;
    if (!loadw_data_pulldown) {
        loadw_data_pulldown = XmCreatePulldownMenu(XtParent(menu), const_cast<char *>("ClassNameMenu"), nullptr, 0);
        // For a horizontal RowColumn with XmPACK_COLUMN, XmNnumColumns counts rows, not columns.
        XtVaSetValues(loadw_data_pulldown, XmNborderWidth, 0, XmNmarginWidth, 0, XmNmarginHeight, 0, XmNorientation,
                      XmHORIZONTAL, XmNpacking, XmPACK_COLUMN, XmNnumColumns, 6, nullptr);
        int i = 0;
        for (const LoadwDataLabel &d : loadw_data_labels) {
            Widget b = XtVaCreateManagedWidget(d.label, xmPushButtonWidgetClass, loadw_data_pulldown, nullptr);
            XtAddCallback(b, XmNactivateCallback, EslSetEditableValues, &loadw_codes[d.code]);
            growtheslwidgets[i++] = b;
        }
        XtVaSetValues(menu, XmNsubMenuId, loadw_data_pulldown, nullptr);
    }
    // The menu and the type are reset together at each opening, so the button shown agrees with
    // the figures in the table.
    XtVaSetValues(menu, XmNmenuHistory, growtheslwidgets[0], nullptr);
    esl_data_type = ESL_SYNC_VISITS;
}

void EslCreateNodeMenu() {
    // The buttons are rebuilt at each opening from the current nodes, unlike those of the data
    // menu, which are made once.
    loadw_node_index = load_tables::RebuildNodeButtons(esl_widgets[ESL_NODE_MENU], &loadw_node_pulldown,
                                                     esl_node_buttons, node_ptr, EslSetEditScopeValues);
}

// Takes the visible texts back into the metric as figures of the current type. It must run before
// esl_data_type changes, or the old type's texts would be stored under the new one. Cells outside
// the visible part keep what the metric holds.
void EslReadVisibleCells(MxTableState *s) {
    Widget t = loadw_table_widget();
    if (!t || esl_metric.empty()) return;
    const int last_row = std::min(s->last_visible_row, s->row_count - 1);
    const int last_column = std::min(s->last_visible_column, s->column_count);
    for (int r = s->first_visible_row; r <= last_row; ++r)
        for (int c = s->first_visible_column; c <= last_column; ++c) {
            std::string text;
            // Back from grid to table position: with first visible column 4, grid column 5 is in
            // table column 2.
            TableGetCellText(t, c - s->first_visible_column + 1, r - s->first_visible_row + 1, &text);
            EslStoreText(esl_metric, esl_data_type, c, r, text);
        }
    loadw_set_text(s, "");
}

// Repaints titles and cells from the state and the metric and changes neither. It also serves as
// the redraw function handed to the scrolling and resizing helpers.
void EslFillTable(MxTableState *s) {
    Widget t = loadw_table_widget();
    if (!s || !t || !s->column_titles) return;
    TableSetActiveCell(t, s->active_column, s->active_row);
    XSynchronize(XtDisplay(t), False);
    int columns = 0, rows = 0;
    TableGetSize(t, &columns, &rows);
    for (int k = 1; k < columns; ++k) {
        const int c = s->first_visible_column + k - 1;
        const bool shown = c <= s->last_visible_column && c <= s->column_count;
        // Table columns past the grid or the visible range are blanked, so that no text of an
        // earlier view stays in them.
        load_tables::Put(t, k, 0, shown ? s->column_titles[c] : " ", TABLE_ALIGN_RIGHT);
    }
    for (int j = 1; j < rows; ++j) {
        const int r = s->first_visible_row + j - 1;
        const bool row = r <= s->last_visible_row && r < s->row_count;
        loadw_show(t, 0, j, row ? s->row_titles[r] : " ");
        for (int k = 1; k < columns; ++k) {
            const int c = s->first_visible_column + k - 1;
            const bool shown = row && c <= s->last_visible_column && c <= s->column_count;
            loadw_show(t, k, j, shown ? EslCellText(esl_metric, esl_data_type, c, r) : " ");
        }
    }
}

void EslTableFocusCb(Widget, XtPointer, XtPointer) { MxTableTakeFocus(loadw_table_widget(), loadw_focus_running); }

void EslTableActivateCb(Widget t, XtPointer, XtPointer call_data) {
    auto *call = static_cast<TableCallbackStruct *>(call_data);
    MxTableState *s = &esl_table;
    if (!call || esl_metric.empty()) return;
    // Scrolling and resizing are tried first; each helper that takes the event ends its handling,
    // and only the rest reaches the switch.
    if (MxTableScrollReason(t, s, call, EslFillTable)) return;
    if (load_tables::AnswerRoom(t, s, call->reason, EslFillTable, loadw_widths)) return;
    switch (call->reason) {
    case TABLE_B1_PRESS:
    case TABLE_B1_PRESS + 4: loadw_press(t, s, call, false); return;
    case TABLE_B1_PRESS + 2:
    case TABLE_B1_PRESS + 6: loadw_press(t, s, call, true); return;
    case TABLE_B1_PRESS + 3:
    case TABLE_B1_PRESS + 7: TableBeginMarqueeSelection(t, call->column, call->row); return;
    case TABLE_B1_RELEASE:
        TableEndSelection(t);
        TableEndMarqueeSelection(t);
        return;
    case TABLE_B3_PRESS: loadw_show_title(t, s, call); return;
    case TABLE_B3_RELEASE:
        // The title goes with the button: no empty index box stays behind.
        TableHideScrollIndex(t, TABLE_HORIZONTAL_BAR);
        return;
    case TABLE_KEY: loadw_key(t, s, call->event); return;
    default: return;
    }
}

// Serves OK, Cancel and the data menu, told apart by the int that code points to. A null code
// becomes -1 and does nothing.
void EslSetEditableValues(Widget, XtPointer code, XtPointer) {
    const int c = code ? *static_cast<int *>(code) : -1;
    MxTableState *s = &esl_table;
    if (c == ESL_OK) {
        // The order matters: the cells are read into the metric, the metric is applied to the
        // node, and only then does loadw_close clear it.
        EslReadVisibleCells(s);
        EslApplyValues(s, esl_node);
        SetConfigModified(1);
        loadw_close();
    } else if (c == ESL_CANCEL) {
        loadw_close();
    } else if (c >= ESL_SYNC_VISITS && c <= ESL_PROTOCOL_CODE) {
        EslReadVisibleCells(s);
        esl_data_type = c;
        EslFillTable(s);
    }
}

// Here the pointer itself carries the button's index, unlike EslSetEditableValues, which gets an
// address.
void EslSetEditScopeValues(Widget, XtPointer index, XtPointer) {
    const int i = static_cast<int>(reinterpret_cast<long>(index));
    if (i == loadw_node_index) return;
    MxTableState *s = &esl_table;
    // The metric holds one node's figures only, so they are written to the old node before
    // esl_node changes and the metric is reloaded.
    EslApplyValues(s, esl_node);
    esl_node = load_tables::ChooseNode(esl_widgets[ESL_NODE_MENU], esl_node_buttons, i);
    // The rows follow the new node's classes.
    const int first_row = s->first_visible_row, first_column = s->first_visible_column;
    // Only the rows are rebuilt: the columns depend on the servers and subclass definitions, not
    // on the node.
    EslSetupRowTitles(s, esl_node);
    // The new node can have fewer rows, as a class without subclass records takes one row instead
    // of one per subclass. With row 12 first and a row_count of 8, the view starts at row 8.
    s->first_visible_row = std::clamp(first_row, 1, std::max(s->row_count, 1));
    s->first_visible_column = first_column;
    EslLoadValues(s, esl_node);
    loadw_set_text(s, "");
    EslFillTable(s);
    loadw_node_index = i;
}

// Closes only what is open, so loadw_close does not reset the toggles for a window that is not up.
// Figures not yet applied are dropped.
void LoadTablesHide() {
    if (esl_widgets[ESL_DIALOG] && XtIsManaged(esl_widgets[ESL_DIALOG])) loadw_close();
    if (wm_widgets[1] && XtIsManaged(wm_widgets[1])) XtUnmanageChild(wm_widgets[1]);
}
