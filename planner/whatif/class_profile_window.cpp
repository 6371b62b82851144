// The class profile window ("WqhWindow"): the class profile edit table in
// a Table, values typed into its cells with the dependent columns of the
// row following at once; OK and Apply write the table into the model.
#include <Xm/DialogS.h>
#include <Xm/Form.h>

#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cs_model.h"
#include "lib_message.h"
#include "pl_class_tables.h"
#include "pl_table.h"
#include "pl_whatif.h"
#include "table_cells.h"

namespace {

// Shows per-class profile numbers in a scrolling grid and recomputes related columns while the
// user types. MtfEditClassProfile sizes and fills wqh_table, and WqhFillTable draws its visible
// part. Later events reach WqhTableActivateCb, which passes presses to wqh_press and keys to
// wqh_key, and typed text goes through WqhTypeValue into value_columns. The edit under way lives
// in wqh_text and wqh_start, and leaving the cell must first pass wqh_refuse_edit, which can put
// the row back. The model receives the numbers when WqhActivateCb calls WqhExtract, which has to
// run before wqh_close frees the table.
enum : int { WQH_OK = 7, WQH_APPLY = 8, WQH_CANCEL = 9 };
enum : int { WQH_DIALOG = 0, WQH_TABLE = 2, WQH_NODE_LABEL = 16 };

// Set when typing may have changed other cells of the row; the table is
// shown again once the active cell moves.
bool wqh_dependents = false;
// The row's values when the edit of the active cell began: the dependent
// columns are derived from them, not from the values of every key before.
struct WqhEditStart {
    // Positions in the whole table, counted from 1, not positions on the screen, so they still
    // name the right cell after scrolling.
    int column = 0, row = 0;
    // Indexed by column number, with element 0 unused. An empty vector means that no edit is under
    // way.
    std::vector<double> values;
} wqh_start;
bool wqh_focus_running = false;

Widget wqh_table_widget() { return wqh_widgets[WQH_TABLE]; }

// Column types are counted from 1, so 0 can stand for "no such column". Callers test for it before
// they index with the result.
int wqh_column_of(const MxTableState *t, int type) {
    for (int c = 1; c <= t->column_count; ++c)
        if (t->column_types[c] == type) return c;
    return 0;
}


void wqh_close() {
    WqhFreeTable(&wqh_table);
    for (int slot : {0, 1, 2}) {
        Widget w = wqh_widgets[slot];
        if (!w) continue;
        // The slot is emptied before the widget goes. An empty WQH_TABLE slot is what makes the
        // next MtfEditClassProfile build a new table and add its callbacks again.
        wqh_widgets[slot] = nullptr;
        // The dialog's shell is its parent. Destroying the shell takes the dialog with it, where
        // destroying the dialog alone would leave the shell behind.
        if (slot == WQH_DIALOG && XtParent(w) && XmIsDialogShell(XtParent(w))) w = XtParent(w);
        XtDestroyWidget(w);   // a child of a dialog already going is left alone by Xt
    }
    wcSetToggleValue(2, 0);
    mdlSetToggleValue(1, 0);
}

// The records a typed row needs: its class, and its subclass for a
// class:subclass title, added to the node when missing.
void wqh_ensure_records(const MxTableState *t, int row) {
    CsNode *node = node_ptr;
    if (!node || !t->row_titles || !t->row_titles[row]) return;
    const std::string title = t->row_titles[row];
    const auto colon = title.find(':');
    // Without a colon, find gives npos and the whole title is the class name. "BATCH:NIGHT" gives
    // class BATCH and, further down, subclass NIGHT.
    const std::string class_name = title.substr(0, colon);
    CsClass *cls = CsFind(node->classes, class_name.c_str());
    if (!cls) {
        CsNode *owner = node;
        LibAdd(&cur_list, &owner, nullptr, nullptr, CLASS_RECORD, class_name.c_str(), 0, 0, nullptr);
        // The class is looked up again after LibAdd. If it is still not there, the subclass step
        // is skipped.
        cls = CsFind(node->classes, class_name.c_str());
    }
    if (cls && colon != std::string::npos) {
        const std::string sub = title.substr(colon + 1);
        if (!CsFind(cls->subclasses, sub.c_str()))
            LibAdd(&cur_list, nullptr, nullptr, CsHead(&cls->subclasses), SUBCLASS_RECORD, sub.c_str(), 0, 0,
                   nullptr);
    }
}

// The MEMA coefficient of the row's subclass, or of its class.
double wqh_mem_a(const MxTableState *t, int row) {
    // A subclass that is not in the model falls back to its class's coefficient. With no node,
    // title or class the result is 0, which makes the fault rate derived in WqhTypeValue 0 as
    // well.
    CsNode *node = node_ptr;
    if (!node || !t->row_titles || !t->row_titles[row]) return 0.0;
    const std::string title = t->row_titles[row];
    const auto colon = title.find(':');
    CsClass *cls = CsFind(node->classes, title.substr(0, colon).c_str());
    if (!cls) return 0.0;
    if (colon != std::string::npos)
        if (CsSubclass *sub = CsFind(cls->subclasses, title.substr(colon + 1).c_str())) return sub->w.mem_a;
    return cls->w.mem_a;
}

// Column and row are positions on the screen here, with 0 for the headers. Passing a whole-table
// position would write to the wrong cell once the table is scrolled.
void wqh_put(Widget t, int column, int row, const std::string &text) {
    TablePutCell(t, column, row, text.c_str(), TABLE_ALIGN_LEFT, TABLE_RUN_ON, False, 0, nullptr, TABLE_FOREGROUND,
                 TABLE_BACKGROUND);
}

// Turns the active cell's screen position into a table position: with column 4 first on the screen
// and active column 2, the result is 4 + 2 - 1 = 5.
int wqh_abs_column(const MxTableState *s) { return s->first_visible_column + s->active_column - 1; }
int wqh_abs_row(const MxTableState *s) { return s->first_visible_row + s->active_row - 1; }
// Row and column 0 hold the titles and count as outside. The screen may also show more cells than
// the table has, so positions are tested here before value_columns is indexed.
bool wqh_within(const MxTableState *s, int column, int row) {
    return column >= 1 && column <= s->column_count && row >= 1 && row <= s->row_count;
}

// The text typed into the active cell, of any length; the state's 32-byte
// edit text holds as much of it as fits.
std::string wqh_text;

// At most 31 characters and the closing zero fit, and text_length counts what was kept. Checks and
// conversions use wqh_text, so a longer entry is not judged by its cut-off copy.
void wqh_mirror_edit_text(MxTableState *s) {
    if (!s->edit_text) return;
    std::snprintf(s->edit_text, 32, "%s", wqh_text.c_str());
    s->text_length = static_cast<int>(std::strlen(s->edit_text));
}

void wqh_set_edit_text(MxTableState *s, const std::string &text) {
    wqh_text = text;
    wqh_mirror_edit_text(s);
    // Dropping the start values ends the edit, so the next key typed takes a new snapshot of the
    // row. Code that still needs the old values must read them before calling this.
    wqh_start.values.clear();
}

// Also handed to MxTableScrollReason as its redraw function. The flag can be cleared because the
// redraw takes the visible cells from value_columns, including the ones that typing changed.
void wqh_refill(MxTableState *s) {
    WqhFillTable(s);
    wqh_dependents = false;
}

// An edit under way whose text its column does not take: the refusal names
// the cell, the row goes back to what it was when the edit began, and true.
bool wqh_refuse_edit(MxTableState *s) {
    if (wqh_start.values.empty()) return false;
    // The cell comes from the snapshot, not from the active position, so the check concerns the
    // cell that was typed into.
    const int a = wqh_start.column, r = wqh_start.row;
    if (!wqh_within(s, a, r)) return false;
    const std::string cell = std::string(s->column_titles[a] ? s->column_titles[a] : "") + " of " +
                             (s->row_titles[r] ? s->row_titles[r] : "");
    if (tblCheckCell(wqh_table_widget(), "Edit Class Profile", cell, wqh_text.c_str(),
                     WqhColumnRange(s->column_types[a]), nullptr))
        return false;
    // The whole row is restored, not just the typed cell, because an earlier, acceptable prefix of
    // the text may already have changed other columns. This has to come before wqh_set_edit_text,
    // which empties the start values.
    for (int c = 1; c <= s->column_count; ++c) s->value_columns[c][r] = wqh_start.values[static_cast<std::size_t>(c)];
    wqh_set_edit_text(s, "");
    wqh_refill(s);
    return true;
}

// A press: the pressed cell becomes current, the active cell the pressed
// data cell (column and row 1 instead of the headers).
void wqh_press(Widget t, MxTableState *s, const TableCallbackStruct *call, bool extend) {
    // A press on a title counts as one on the first visible column or row. Otherwise the screen
    // position becomes a table position, as in wqh_abs_column.
    const int column = call->column == 0 ? s->first_visible_column : s->first_visible_column + call->column - 1;
    const int row = call->row == 0 ? s->first_visible_row : s->first_visible_row + call->row - 1;
    if (!extend && !wqh_within(s, column, row)) return;
    // The pending edit is checked before focus, current cell or active cell change, so a refused
    // text leaves the pointer where it was.
    if (wqh_refuse_edit(s)) return;
    TableTakeFocus(t);
    // This uses the active cell's position from before the press, so it must come before the two
    // assignments below.
    if (extend) TableInvertRange(t, s->active_column, s->active_row, s->active_column, s->active_row, True);
    TableSetCurrentCell(t, call->column, call->row);
    s->active_column = std::max(call->column, 1);
    s->active_row = std::max(call->row, 1);
    TableSetActiveCell(t, s->active_column, s->active_row);
    TableBeginSelection(t, extend ? False : True);
    if (extend) {
        // An extending press records the new corner of the selection and returns, leaving the edit
        // text as it is.
        s->mark_column = s->active_column;
        s->mark_row = s->active_row;
        return;
    }
    wqh_set_edit_text(s, "");
    const int a = wqh_abs_column(s), r = wqh_abs_row(s);
    // The text is taken from the stored value, not from the screen. For a cell outside the table
    // it stays empty.
    if (wqh_within(s, a, r)) wqh_set_edit_text(s, WqhCellText(s->column_types[a], s->value_columns[a][r], true));
}

void wqh_key(Widget t, MxTableState *s, XEvent *event) {
    if (!event || event->type != KeyPress) return;
    char chars[8] = "";
    KeySym key = NoSymbol;
    const int length = XLookupString(&event->xkey, chars, sizeof chars - 1, &key, nullptr);
    // Leaving the cell (Return, Tab, a move) ends its edit: a text that is
    // refused keeps the pointer in the cell and the row as it was.
    const bool ends_edit = key == XK_Return || key == XK_KP_Enter || key == XK_Tab || IsCursorKey(key);
    if (ends_edit && wqh_refuse_edit(s)) return;
    if (key == XK_Tab) XmProcessTraversal(t, XmTRAVERSE_NEXT_TAB_GROUP);
    // The table position is noted before the move so that it can be compared afterwards. Scrolling
    // can change it while the screen position stays the same.
    const int a = wqh_abs_column(s), r = wqh_abs_row(s);
    int handled = 0, scrolled = 0;
    const int answer = MxTableProcessMoveKey(t, s, &key, 0, &handled, &scrolled);
    const bool moved = wqh_abs_column(s) != a || wqh_abs_row(s) != r;
    if (handled) {
        // The new active cell's text as shown, once the range has moved.
        if (answer == 1) wqh_refill(s);
        std::string text;
        // The text is read back from the widget, so the redraw above must come first: after a
        // scroll the cell would still hold the text of the old range.
        TableGetCellText(t, s->active_column, s->active_row, &text);
        wqh_set_edit_text(s, text);
    } else if (wqh_within(s, a, r)) {
        // A reference, so the changes below go straight into wqh_text. Backspace and Delete both
        // take off the last character, as there is no cursor within the text.
        std::string &text = wqh_text;
        if (key == XK_BackSpace || key == XK_Delete) {
            if (!text.empty()) text.pop_back();
        } else if (key != XK_Return && key != XK_KP_Enter && length > 0 && chars[0] >= ' ') {
            text += chars[0];
        }
        // The first key in a cell takes the snapshot, before WqhTypeValue touches the row. Later
        // keys in the same cell keep it, so typing 2, 20, 200 derives each result from the
        // original row and the changes don't pile up.
        if (wqh_start.values.empty() || wqh_start.column != a || wqh_start.row != r) {
            wqh_start.column = a;
            wqh_start.row = r;
            // One element more than there are columns, so that the column number can be used as
            // the index.
            wqh_start.values.assign(static_cast<std::size_t>(s->column_count + 1), 0.0);
            for (int c = 1; c <= s->column_count; ++c) wqh_start.values[static_cast<std::size_t>(c)] = s->value_columns[c][r];
        }
        wqh_mirror_edit_text(s);
        wqh_put(t, s->active_column, s->active_row, text);
        if (WqhTypeValue(s, a, r, text.c_str(), wqh_start.values)) wqh_dependents = true;
        // Return ends the edit but may leave the pointer in the cell. The text is emptied so that
        // the next characters start a new value and aren't added to the old one.
        if (key == XK_Return || key == XK_KP_Enter) wqh_set_edit_text(s, "");
    }
    if (answer == 1 || (wqh_dependents && moved)) wqh_refill(s);
}

// A width of so many characters, in pixels.
unsigned short wqh_chars(Widget t, int chars) {
    return static_cast<unsigned short>(TableConvertUnits(t, 1, 0, static_cast<unsigned>(chars), True, nullptr));
}

// The title column is as wide as the longest row title ("class:subclass"),
// with a character to spare, and no narrower than a data column.
unsigned short wqh_title_width(Widget t, const MxTableState *s) {
    // The floor matches the data column width set under TABLE_WANT_COLUMNS. An 18-character title
    // gives 19 characters, and 200 is the upper limit.
    std::size_t chars = static_cast<std::size_t>(font_dpi != 100 ? 13 : 10);
    if (s->row_titles)
        for (int r = 1; r <= s->row_count; ++r)
            if (const char *title = s->row_titles[r]) chars = std::max(chars, std::strlen(title) + 1);
    return wqh_chars(t, static_cast<int>(std::min<std::size_t>(chars, 200)));
}

}  // namespace

// ------------------------------------------------------------ the dialog

void WqhCreateCb(Widget w, XtPointer tag, XtPointer) {
    // The tag points to an integer, and a missing tag becomes -1 and is ignored. This is how
    // widgets report themselves into wqh_widgets as they are created.
    const int slot = tag ? *static_cast<int *>(tag) : -1;
    if (slot >= 0 && slot < WQH_WIDGETS) wqh_widgets[slot] = w;
}

void WqhActivateCb(Widget, XtPointer code, XtPointer) {
    const int button = code ? *static_cast<int *>(code) : -1;
    // OK and Apply store nothing while the cell being typed is refused.
    if ((button == WQH_OK || button == WQH_APPLY) && wqh_refuse_edit(&wqh_table)) return;
    switch (button) {
    case WQH_OK:
        SetConfigModified(1);
        // The values are stored before wqh_close, which frees the table they are read from.
        WqhExtract(&wqh_table);
        wqh_close();
        break;
    case WQH_APPLY: WqhExtract(&wqh_table); break;
    case WQH_CANCEL: wqh_close(); break;
    default: break;
    }
}

// ------------------------------------------------------------ typing

bool WqhTypeValue(MxTableState *t, int a, int r, const char *text, const std::vector<double> &start) {
    // Writes the typed value and what follows from it into row r, reading old values from start
    // and not from the table. The result is true when the caller should redraw the row later. A
    // position outside the table changes nothing.
    if (!t || !t->value_columns || a < 1 || a > t->column_count || r < 1 || r > t->row_count) return false;
    auto was = [&](int c) { return c >= 0 && static_cast<std::size_t>(c) < start.size() ? start[static_cast<std::size_t>(c)] : 0.0; };
    auto v = [&](int c) -> double & { return t->value_columns[c][r]; };
    // A text its column does not take (so far) changes nothing; nothing
    // typed yet stands for 0 until the edit ends.
    double x = 0.0;
    const int type = t->column_types[a];
    if (text && *text && !tblRefusal(text, WqhColumnRange(type), &x).empty()) return false;
    bool dependents = false;
    if (type == WQH_TRANS || type == WQH_ARRIVAL || type == WQH_HPF || type == WQH_SPF || type == WQH_WORKING_SET)
        wqh_ensure_records(t, r);
    const int trans = wqh_column_of(t, WQH_TRANS), hpf = wqh_column_of(t, WQH_HPF), spf = wqh_column_of(t, WQH_SPF);
    const CsNode *node = node_ptr;
    const double elapsed = node ? node->elapsed_time : 0.0;
    switch (type) {
    case WQH_TRANS: {
        // A count of zero or less becomes 1, as the loop below divides by it.
        if (x <= 0.0) x = 1.0;
        const double old_count = was(a);
        // Scaling keeps the row's totals: the arrival rate follows the count, and values per
        // transaction go the other way. When the count goes from 100 to 200, an arrival rate of 5
        // becomes 10 and a scaled value of 4 becomes 2. An old count of 0 gives no ratio, so the
        // other columns stay as they are.
        if (old_count != 0.0)
            for (int c = 1; c <= t->column_count; ++c) {
                const int ct = t->column_types[c];
                if (c == a || ct < 2 || ct > 19) continue;
                if (ct == WQH_ARRIVAL)
                    v(c) = was(c) * x / old_count;
                else if (ct != 8 && ct != 9 && ct != 10 && ct != 12 && ct != 14 && ct != 17)
                    v(c) = was(c) * old_count / x;
            }
        dependents = true;
        break;
    }
    case WQH_ARRIVAL:
        // The replacement rate is the one that gives a single transaction: with an elapsed time of
        // 500 it is 2, and 2 * 500 / 1000 = 1. Without an elapsed time it is 0.
        if (x <= 0.0) x = elapsed > 0.0 ? 1000.0 / elapsed : 0.0;
        if (trans) v(trans) = x * elapsed / 1000.0;
        dependents = true;
        break;
    case WQH_SPF:
        // Keeps the ratio of the two fault columns: when the typed one goes from 10 to 5, the
        // other goes from 2 to 1. An old value of 0 has no ratio and gives 0.
        if (hpf) v(hpf) = was(a) != 0.0 ? was(hpf) * x / was(a) : 0.0;
        dependents = true;
        break;
    case WQH_HPF: dependents = true; break;
    case WQH_WORKING_SET: {
        const double bytes = node ? node->bytes_per_page : 0.0;
        // The fault rate falls exponentially with the working set, whose pages are first converted
        // to units of 512 bytes. With a coefficient of 100, 1000 pages and 512 bytes per page, the
        // exponent is -0.5 and the rate about 60.7.
        const double s = wqh_mem_a(t, r) * std::exp(-0.0005 * x * bytes / 512.0);
        if (spf) {
            if (hpf && was(spf) != 0.0) v(hpf) = was(hpf) * s / was(spf);
            v(spf) = s;
        }
        dependents = true;
        break;
    }
    default: break;
    }
    // Stores x and not the raw text's value, since the cases above may have replaced a count or
    // rate of zero or less.
    v(a) = x;
    return dependents;
}

// ------------------------------------------------------------ the window

void WqhFillTable(MxTableState *s) {
    Widget t = wqh_table_widget();
    CsNode *node = node_ptr;
    if (!s || !t || !s->value_columns) return;
    TableSetActiveCell(t, s->active_column, s->active_row);
    // Turns off synchronous X calls, so the many cell writes below can be sent in batches and not
    // one round trip at a time.
    XSynchronize(XtDisplay(t), False);
    int columns = 0, rows = 0;
    TableGetSize(t, &columns, &rows);
    // The visible range grows with the window and may pass the end of the table, so it is cut to
    // the real size before titles and values are indexed.
    const int last_column = std::min(s->last_visible_column, s->column_count);
    const int last_row = std::min(s->last_visible_row, s->row_count);
    wqh_put(t, 0, 0, s->column_titles[0]);
    for (int k = 1; k < columns; ++k) {
        const int c = s->first_visible_column + k - 1;
        // Cells past the end are written with a blank, which clears text left from an earlier,
        // larger range.
        wqh_put(t, k, 0, c <= last_column ? s->column_titles[c] : " ");
    }
    for (int j = 1; j < rows; ++j) {
        const int r = s->first_visible_row + j - 1;
        const bool row = r <= last_row;
        wqh_put(t, 0, j, row ? s->row_titles[r] : " ");
        CsClass *cls = nullptr;
        if (row && node) {
            const std::string title = s->row_titles[r];
            cls = CsFind(node->classes, title.substr(0, title.find(':')).c_str());
        }
        for (int k = 1; k < columns; ++k) {
            const int c = s->first_visible_column + k - 1;
            // A row whose class is not in the node is shown blank, even if value_columns holds
            // numbers for it.
            if (!cls || c > last_column)
                wqh_put(t, k, j, " ");
            else
                wqh_put(t, k, j, WqhCellText(s->column_types[c], s->value_columns[c][r], false));
        }
    }
}

int MtfEditClassProfile(Widget parent, MxPairedSelection *node_selection, MxPairedSelection *class_selection) {
    CsNode *node = node_ptr;
    if (!node_selection) {
        LibMessage("NO_NODES");
        return 0;
    }
    if (!node) {
        LibMessage("NO_DATA");
        return 0;
    }
    if (!class_selection) {
        LibMessage("NO_CLASSES");
        return 0;
    }
    LibMessage("EDIT_CLS_PROF", node->name ? node->name : "");
    prev_rows = prev_cols = -1;
    Widget dialog = wqh_widgets[WQH_DIALOG];
    const bool first_use = !wqh_widgets[WQH_TABLE];
    if (first_use) {
        wqh_table.first_visible_row = wqh_table.first_visible_column = 1;
        // Starts at -1 because each inserted column or row adds one: the title column brings it to
        // 0 and the first data column to 1.
        wqh_table.last_visible_row = wqh_table.last_visible_column = -1;
        Widget t = Table(parent, "WQHTable", 0, 0, nullptr, True, True, True, False, True, False, False, nullptr,
                         nullptr);
        XtVaSetValues(t, XmNleftAttachment, XmATTACH_FORM, XmNleftOffset, 3, XmNtopAttachment, XmATTACH_FORM,
                      XmNtopOffset, 25, XmNrightAttachment, XmATTACH_FORM, XmNrightOffset, 5, XmNbottomAttachment,
                      XmATTACH_FORM, XmNbottomOffset, 50, XmNborderWidth, 2, nullptr);
        XtAddCallback(t, XmNactivateCallback, WqhTableActivateCb, nullptr);
        if (dialog) XtAddCallback(dialog, XmNfocusCallback, WqhTableFocusCb, nullptr);
        wqh_widgets[WQH_TABLE] = t;
    }
    // Must come before the title column is sized, since the width is measured from the row titles
    // set up here.
    WqhSetupTable(&wqh_table, node_selection, class_selection, node->os_type);
    if (!first_use) {
        // Other rows: the title column takes their width.
        int columns = 0, rows = 0;
        TableGetSize(wqh_widgets[WQH_TABLE], &columns, &rows);
        if (columns > 0) {
            const int pair[2] = {0, wqh_title_width(wqh_widgets[WQH_TABLE], &wqh_table)};
            TableSetColumnWidth(wqh_widgets[WQH_TABLE], pair, 1);
        }
    }
    // A snapshot from an earlier filling may have other rows and columns, so it is dropped before
    // any key can use it.
    wqh_start = {};
    wqh_dependents = false;
    const int first_column = wqh_table.first_visible_column, first_row = wqh_table.first_visible_row;
    const int last_column = wqh_table.last_visible_column, last_row = wqh_table.last_visible_row;
    // The whole table is declared visible while the data is filled in. The real range is put back
    // before WqhFillTable, which draws by it.
    wqh_table.first_visible_column = wqh_table.first_visible_row = 1;
    wqh_table.last_visible_column = wqh_table.column_count;
    wqh_table.last_visible_row = wqh_table.row_count;
    WqhFillTableData(&wqh_table);
    wqh_table.first_visible_column = first_column;
    wqh_table.first_visible_row = first_row;
    wqh_table.last_visible_column = last_column;
    wqh_table.last_visible_row = last_row;
    WqhFillTable(&wqh_table);
    Widget t = wqh_widgets[WQH_TABLE];
    if (first_use) {
        XtManageChild(t);
        if (dialog && !XtIsRealized(dialog)) XtRealizeWidget(dialog);
        if (wqh_table.column_count >= 1 && wqh_table.row_count >= 1)
            wqh_set_edit_text(&wqh_table, WqhCellText(WQH_CPU, wqh_table.value_columns[1][1], true));
    }
    MxTableFigureScrollPage(&wqh_table);
    TableTakeFocus(t);
    if (wqh_widgets[WQH_NODE_LABEL]) MxSetLabelText(wqh_widgets[WQH_NODE_LABEL], node->name ? node->name : "");
    if (dialog) {
        XmString title = XmStringCreateLocalized(const_cast<char *>("Edit Class Profile"));
        XtVaSetValues(dialog, XmNdialogTitle, title, XmNwidth, 780, XmNheight, 475, nullptr);
        XmStringFree(title);
    }
    return 1;
}

void WqhTableFocusCb(Widget, XtPointer, XtPointer) { MxTableTakeFocus(wqh_table_widget(), wqh_focus_running); }

void WqhTableActivateCb(Widget t, XtPointer, XtPointer call_data) {
    auto *call = static_cast<TableCallbackStruct *>(call_data);
    MxTableState *s = &wqh_table;
    if (!call || !s->value_columns) return;
    const MxTableScrollRules rules{true, true};
    // Scrolling is dealt with first, and what is left falls to the switch below.
    if (MxTableScrollReason(t, s, call, wqh_refill, rules)) return;
    int columns = 0, rows = 0;
    TableGetSize(t, &columns, &rows);
    switch (call->reason) {
    case TABLE_B1_PRESS:
    case TABLE_B1_PRESS + 4: wqh_press(t, s, call, false); return;
    case TABLE_B1_PRESS + 2:
    case TABLE_B1_PRESS + 6: wqh_press(t, s, call, true); return;
    case TABLE_B1_PRESS + 3:
    case TABLE_B1_PRESS + 7: TableBeginMarqueeSelection(t, call->column, call->row); return;
    case TABLE_B1_RELEASE:
        TableEndSelection(t);
        TableEndMarqueeSelection(t);
        return;
    case TABLE_KEY: wqh_key(t, s, call->event); return;
    case TABLE_WANT_COLUMNS: {
        s->column_unit = font_dpi != 100 ? 13 : 10;
        // The widget asks for one column at a time. The size was read before the insertion, so it
        // is also the new column's position, and 0 means that the title column is being made.
        TableInsertColumn(t, columns, columns == 0 ? wqh_title_width(t, s) : wqh_chars(t, s->column_unit));
        // Must keep step with the inserted columns before the page size and scroll bar are worked
        // out from it and the cells are redrawn.
        ++s->last_visible_column;
        MxTableFigureScrollPage(s);
        MxTableAdjustScrollBar(t, s, TABLE_HORIZONTAL_BAR);
        wqh_refill(s);
        return;
    }
    case TABLE_WANT_ROWS: {
        s->row_unit = 1;
        TableInsertRow(t, rows, static_cast<unsigned short>(TableConvertUnits(t, 1, 0, 1, False, nullptr)));
        ++s->last_visible_row;
        MxTableFigureScrollPage(s);
        MxTableAdjustScrollBar(t, s, TABLE_VERTICAL_BAR);
        wqh_refill(s);
        return;
    }
    default: return;
    }
}
