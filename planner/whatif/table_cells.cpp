// Helpers of the planner's table editors (see table_cells.h).
#include "table_cells.h"

#include <Xm/CascadeB.h>
#include <Xm/Form.h>
#include <Xm/PushB.h>
#include <Xm/RowColumn.h>

#include <cstdio>
#include <memory>

#include "di_graph_tools.h"
#include "di_shared.h"
#include "mx_lib.h"
#include "xrt_tools.h"
#include "xrt_xm.h"

// Gives the table editors short calls for cell text and user data, number checks, menus, the icon
// and showing the shell. A cell is reached in two steps: XrtTblSetContext selects it, then a
// Context resource reads or writes it. Each accessor leaves the context on its own cell, so a
// caller must set the context again before using Context resources itself. A typed value passes
// from tblCheckCell through tblRefusal to tblNumber, and a refusal comes back as the text to show.
void tblSetText(Widget table, int row, int column, const std::string &text) {
    XrtXmString s(text);
    XrtTblSetContext(table, row, column);
    XtVaSetValues(table, xrtTblCellValueContext, static_cast<XmString>(s), nullptr);
}

void tblSetDatum(Widget table, int row, int column, int datum) {
    XrtTblSetContext(table, row, column);
    XtVaSetValues(table, xrtTblUserDataContext, tblCode(datum), nullptr);
}

// A null datum reads as 0, which lets the editors use 1 as the mark of a changed cell.
int tblDatum(Widget table, int row, int column) {
    XtPointer datum = nullptr;
    XrtTblSetContext(table, row, column);
    XtVaGetValues(table, xrtTblUserDataContext, &datum, nullptr);
    return tblInt(datum);
}

// The format must take exactly one double. Text beyond 127 characters is cut.
std::string tblFormat(const char *format, double value) {
    char text[128];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

bool tblNumber(const char *text, double *value) {
    return text && *text && XrtTblIsFloat(text, value);
}

// An empty result means the text was accepted, and only then is value written. Both limits are
// allowed: with 0 to 100, "100" passes and "150" is refused.
std::string tblRefusal(const char *text, TblRange range, double *value) {
    double number = 0.0;
    const std::string typed = text ? text : "";
    if (!tblNumber(text, &number)) return "\"" + typed + "\" is not a number.";
    if (number < range.low || number > range.high) {
        const std::string from = tblFormat("%g", range.low), to = tblFormat("%g", range.high);
        return typed + " is out of range: enter a number from " + from + " to " + to + ".";
    }
    if (value) *value = number;
    return {};
}

std::string tblCellName(Widget table, int row, int column) {
    return XrtTblCellText(table, XRTTBL_LABEL, column) + " of " + XrtTblCellText(table, row, XRTTBL_LABEL);
}

bool tblCheckCell(Widget parent, const char *title, const std::string &cell, const char *text, TblRange range,
                  double *value) {
    const std::string refusal = tblRefusal(text, range, value);
    if (refusal.empty()) return true;
    DisplayInfoDialog(parent, title, (cell + ": " + refusal).c_str());
    return false;
}

Pixmap tblIcon(Widget shell) {
    DiIconBits icon(50);
    icon.Frame();
    // A grid of four rows of three cells under a heading bar.
    for (int x = 6; x < 44; ++x)
        for (int y = 6; y < 12; ++y) icon.Set(x, y);
    for (int y = 12; y <= 44; y += 8)
        for (int x = 6; x < 44; ++x) icon.Set(x, y);
    // The vertical lines fall at x = 6, 25 and 44; the last is drawn at 43, where the horizontal
    // lines end.
    for (int x = 6; x <= 44; x += 19)
        for (int y = 12; y <= 44; ++y) icon.Set(x < 44 ? x : 43, y);
    return icon.Create(shell);
}

Widget tblWorkForm(Widget parent, const char *name) {
    return XmCreateForm(parent, const_cast<char *>(name), nullptr, 0);
}

void tblShowShell(Widget shell, XtCallbackProc close) {
    if (!shell) return;
    diDialogShellSetUp(shell, close, tblIcon(shell));
    diDialogShellShow(shell);
}

Widget tblNameMenu(Widget parent, const char *name, const std::vector<std::string> &names, XtCallbackProc callback) {
    Widget pulldown = XmCreatePulldownMenu(parent, const_cast<char *>(name), nullptr, 0);
    for (const std::string &n : names) {
        // The callback data must outlive the caller's vector, so each button gets its own copy,
        // freed with the button. Moving the unique_ptr leaves the string in place, so the pointer
        // given to the callback stays valid.
        auto copy = std::make_unique<std::string>(n);
        XrtXmString label(n);
        Widget item =
            XtVaCreateManagedWidget(n.c_str(), xmPushButtonWidgetClass, pulldown, XmNlabelString, label.arg(), nullptr);
        XtAddCallback(item, XmNactivateCallback, callback, copy->data());
        XrtFreeWithWidget(item, std::move(copy));
    }
    return pulldown;
}

Widget tblCascade(Widget menu, const char *name, const char *label, Widget pulldown, int position) {
    XrtXmString text(label);
    Widget cascade = XtVaCreateManagedWidget(name, xmCascadeButtonWidgetClass, menu, XmNsubMenuId, pulldown,
                                             XmNlabelString, text.arg(), nullptr);
    // A negative position leaves the button where the menu puts it by default.
    if (position >= 0) XtVaSetValues(cascade, XmNpositionIndex, position, nullptr);
    return cascade;
}

void tblPrint(Widget table) {
    // Falls back to the table's own shell when there is no main window.
    Widget parent = component[0].main_window ? component[0].main_window : XrtGetShell(table);
    XrtShowTablePrintDialog(parent, table);
}
