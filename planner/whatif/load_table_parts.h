// Parts the server load and workload mix Table windows share: putting a
// cell, the room requests, the Node option menu and push buttons.
#pragma once

#include <Xm/Form.h>
#include <Xm/PushB.h>
#include <Xm/RowColumn.h>

#include <string>
#include <vector>

#include "cs_model.h"
#include "mx_lib.h"
#include "pl_table.h"
#include "pl_table_state.h"

namespace load_tables {

// Left-aligned, running on into empty cells, default colours.
inline void Put(Widget t, int column, int row, const std::string &text, int align = TABLE_ALIGN_LEFT) {
    TablePutCell(t, column, row, text.c_str(), align, TABLE_RUN_ON, False, 0, nullptr, TABLE_FOREGROUND,
                 TABLE_BACKGROUND);
}

// Reasons 80 and 81: a column 10 characters wide (13 off 100 dpi) or a row
// one character high appended, the page sizes and the bar recomputed.
inline bool AnswerRoom(Widget t, MxTableState *s, int reason, void (*refill)(MxTableState *)) {
    int columns = 0, rows = 0;
    TableGetSize(t, &columns, &rows);
    if (reason == TABLE_WANT_COLUMNS) {
        s->column_unit = font_dpi != 100 ? 13 : 10;
        TableInsertColumn(t, columns,
                          static_cast<unsigned short>(
                              TableConvertUnits(t, 1, 0, static_cast<unsigned>(s->column_unit), True, nullptr)));
        ++s->last_visible_column;
        MxTableFigureScrollPage(s);
        MxTableAdjustScrollBar(t, s, TABLE_HORIZONTAL_BAR);
    } else if (reason == TABLE_WANT_ROWS) {
        s->row_unit = 1;
        TableInsertRow(t, rows, static_cast<unsigned short>(TableConvertUnits(t, 1, 0, 1, False, nullptr)));
        ++s->last_visible_row;
        MxTableFigureScrollPage(s);
        MxTableAdjustScrollBar(t, s, TABLE_VERTICAL_BAR);
    } else {
        return false;
    }
    refill(s);
    return true;
}

// A 90 x 30 push button calling `cb` with `tag`.
inline Widget Button(Widget form, const char *name, XtCallbackProc cb, XtPointer tag) {
    Widget b = XtVaCreateManagedWidget(name, xmPushButtonWidgetClass, form, XmNwidth, 90, XmNheight, 30,
                                       XmNrecomputeSize, False, nullptr);
    if (cb) XtAddCallback(b, XmNactivateCallback, cb, tag);
    return b;
}

// The Node option menu's buttons made anew: one per node of the current
// scenario, calling `cb` with the node's index; the button of `current`
// (else the first) becomes current. Answers its index.
inline int RebuildNodeButtons(Widget option_menu, Widget *pulldown, std::vector<Widget> &buttons,
                              const CsNode *current, XtCallbackProc cb) {
    for (Widget b : buttons) {
        XtUnmanageChild(b);
        XtDestroyWidget(b);
    }
    buttons.clear();
    if (!*pulldown) {
        *pulldown = XmCreatePulldownMenu(XtParent(option_menu), const_cast<char *>("ClassNameMenu"), nullptr, 0);
        XtVaSetValues(*pulldown, XmNborderWidth, 0, XmNmarginWidth, 0, XmNmarginHeight, 0, XmNorientation,
                      XmHORIZONTAL, XmNpacking, XmPACK_COLUMN, XmNnumColumns, 6, nullptr);
        XtVaSetValues(option_menu, XmNsubMenuId, *pulldown, nullptr);
    }
    int index = 0, chosen = 0;
    for (CsNode *node = cur_list ? cur_list->nodes : nullptr; node; node = node->Next(), ++index) {
        Widget b = XtVaCreateManagedWidget(node->name ? node->name : "", xmPushButtonWidgetClass, *pulldown, nullptr);
        XtAddCallback(b, XmNactivateCallback, cb, reinterpret_cast<XtPointer>(static_cast<long>(index)));
        if (node == current) chosen = index;
        buttons.push_back(b);
    }
    if (!buttons.empty()) XtVaSetValues(option_menu, XmNmenuHistory, buttons[static_cast<std::size_t>(chosen)], nullptr);
    return chosen;
}

// The node the option menu's current button names, or the scenario's
// TOTAL_NODE record when no node has that name.
inline CsNode *NodeOfMenu(Widget option_menu) {
    Widget current = nullptr;
    if (option_menu) XtVaGetValues(option_menu, XmNmenuHistory, &current, nullptr);
    CsNode *node = nullptr;
    if (current && cur_list) {
        XmString label = nullptr;
        XtVaGetValues(current, XmNlabelString, &label, nullptr);
        if (char *text = label ? MxCvtXmStringToChar(label) : nullptr) {
            node = CsFind(cur_list->nodes, text);
            XtFree(text);
        }
        if (label) XmStringFree(label);
    }
    return node ? node : (cur_list ? cur_list->total_node_record : nullptr);
}

}  // namespace load_tables
