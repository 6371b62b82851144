// Widget helpers of the balancing dialogs.
#include "balance_widgets.h"

#include <Xm/Label.h>
#include <Xm/List.h>
#include <Xm/Xm.h>

#include "di_shared.h"
#include "pl_graph.h"
#include "mx_lib.h"
#include "xrt_tools.h"

// Small Motif and XRT helpers that hold no state of their own: each call works on the widgets
// passed in, and a shell must exist before its message, icon or pop-up is asked for. List
// selection comes after filling, and an empty list gets no first-item selection, since Motif list
// positions count from 1.
void balFillList(Widget list, const std::vector<std::string> &items, bool select_all) {
    graphSetListItems(list, items);
    if (select_all)
        graphSelectAllItems(list);
    else if (!items.empty())
        XmListSelectPos(list, 1, False);
}

void balSetMessage(Widget shell, const char *text) {
    Widget label = shell ? XtNameToWidget(shell, "*message_label") : nullptr;
    if (!label) return;
    XmString s = XmStringCreateLtoR(const_cast<char *>(text), const_cast<char *>(XmFONTLIST_DEFAULT_TAG));
    XtVaSetValues(label, XmNlabelString, s, nullptr);
    XmStringFree(s);
}

XrtData *balMakeData(int sets, int points) { return XrtMakeData(1, sets, points, true); }

Pixmap balIcon(Widget shell) {
    DiIconBits icon(50);
    icon.Frame();
    // Three bars of different heights.
    for (int bar = 0; bar < 3; ++bar)
        for (int x = 8 + bar * 13; x < 16 + bar * 13; ++x)
            for (int y = 42 - (bar + 1) * 10; y < 42; ++y) icon.Set(x, y);
    // The bars span x 8-15, 21-28 and 34-41 with tops at y 32, 22 and 12; this baseline lies
    // directly under their last row, 41.
    for (int x = 4; x < 46; ++x) icon.Set(x, 42);
    return icon.Create(shell);
}

void balPopUp(Widget shell) {
    XtPopup(shell, XtGrabNone);
    XrtPlaceOver(shell, XtParent(shell));
    XmProcessTraversal(shell, XmTRAVERSE_CURRENT);
}

Widget balLabel(Widget parent, const char *name, const char *text) {
    Widget label = XmCreateLabel(parent, const_cast<char *>(name), nullptr, 0);
    MxSetLabelText(label, text);
    XtManageChild(label);
    return label;
}
