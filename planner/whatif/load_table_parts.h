// Parts the server load and workload mix Table windows share: putting a
// cell, the room requests, the Node option menu and push buttons.
#pragma once

#include <Xm/Form.h>
#include <Xm/PushB.h>
#include <Xm/RowColumn.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "cs_model.h"
#include "mx_lib.h"
#include "pl_table.h"
#include "pl_table_state.h"

namespace load_tables {

// What a table state's title pointers point into: titles 0 to the count
// (and one more, empty), column codes 0, an empty 32-byte edit text.
struct TitleStorage {
    std::vector<std::string> column_text, row_text;
    std::vector<char *> column_titles, row_titles;
    std::vector<int> column_types;
    std::string edit_text;

    // `columns` and `rows` hold the titles from index 1 (index 0 unused).
    void Bind(MxTableState *state, std::vector<std::string> columns, std::vector<std::string> rows) {
        const int column_count = static_cast<int>(columns.size()) - 1;
        const int row_count = static_cast<int>(rows.size()) - 1;
        column_text = std::move(columns);
        column_text.emplace_back();
        row_text = std::move(rows);
        row_text.emplace_back();
        column_titles.clear();
        for (std::string &t : column_text) column_titles.push_back(t.data());
        row_titles.clear();
        for (std::string &t : row_text) row_titles.push_back(t.data());
        column_types.assign(column_text.size(), 0);
        edit_text.assign(32, '\0');
        state->column_count = column_count;
        state->row_count = row_count;
        state->column_titles = column_titles.data();
        state->row_titles = row_titles.data();
        state->column_types = column_types.data();
        state->edit_text = edit_text.data();
        state->text_length = 0;
    }
};

// Left-aligned, running on into empty cells, default colours.
inline void Put(Widget t, int column, int row, const std::string &text, int align = TABLE_ALIGN_LEFT) {
    TablePutCell(t, column, row, text.c_str(), align, TABLE_RUN_ON, False, 0, nullptr, TABLE_FOREGROUND,
                 TABLE_BACKGROUND);
}

// The widths, in character cells, of the row-title column and of every
// data column; 0 until the titles are measured (then the default width).
struct ColumnWidths {
    int header = 0;
    int data = 0;
};

// A column 10 characters wide (13 off 100 dpi) unless its titles need more.
inline int DefaultColumnUnit() { return font_dpi != 100 ? 13 : 10; }

// Character cells that hold `pixels` of text and one character more (a
// column of n cells is n characters wide plus the text's margins), at
// least the default width and at most 40 cells (a longer title is cut, and
// button 3 on its header shows it whole).
inline int CellsFor(Widget t, int pixels) {
    const float cell = TableConvertUnits(t, 1, 0, 2, True, nullptr) - TableConvertUnits(t, 1, 0, 1, True, nullptr);
    const int needed = cell > 0.0f ? static_cast<int>(std::ceil(static_cast<float>(pixels) / cell)) + 1 : 0;
    return std::clamp(needed, DefaultColumnUnit(), 40);
}

inline unsigned short PixelsOf(Widget t, int cells) {
    return static_cast<unsigned short>(TableConvertUnits(t, 1, 0, static_cast<unsigned>(cells), True, nullptr));
}

// The row-title column as wide as the widest row title and the data
// columns as the widest column title, in the fonts the Table draws them in.
inline ColumnWidths MeasureColumns(Widget t, const MxTableState *s) {
    int rows = 0, columns = 0;
    for (int r = 1; r <= s->row_count; ++r) rows = std::max(rows, TableTextWidth(t, s->row_titles[r], True));
    for (int c = 1; c <= s->column_count; ++c)
        columns = std::max(columns, TableTextWidth(t, s->column_titles[c], True));
    return {CellsFor(t, rows), CellsFor(t, columns)};
}

// The Table's columns take the widths: the row-title column is set, the
// data columns are dropped and appended again (through AnswerRoom) as wide
// as `w` says while they fit; the state's column unit becomes the data
// columns' width.
inline void ResizeColumns(Widget t, MxTableState *s, const ColumnWidths &w) {
    s->column_unit = w.data;
    int columns = 0, rows = 0;
    TableGetSize(t, &columns, &rows);
    if (columns > 0) {
        const int header[2] = {0, PixelsOf(t, w.header)};
        TableSetColumnWidth(t, header, 1);
    }
    TableReset(t, TABLE_BUT_HEADER_COLUMN, 0, 0);
}

// Whether a column `width` pixels wide appended to the Table's `columns`
// would show only in part: the row-title column and the first data column
// are always appended, a later one only when it shows whole (a sliver at
// the right edge could never be scrolled into view).
inline bool ShowsInPart(Widget t, int columns, int width) {
    if (columns < 2) return false;
    int used = 0, work = 0, height = 0;
    for (int k = 0; k < columns; ++k) {
        int w = 0;
        TableGetColumnWidth(t, k, &w);
        used += w;
    }
    TableGetWorkSize(t, &work, &height);
    return used + width > work;
}

// Reasons 80 and 81: a column appended (the row-title column first, then
// data columns, as wide as `widths` says, while they show whole) or a row
// one character high, the page sizes and the bar recomputed.
inline bool AnswerRoom(Widget t, MxTableState *s, int reason, void (*refill)(MxTableState *),
                       const ColumnWidths &widths) {
    int columns = 0, rows = 0;
    TableGetSize(t, &columns, &rows);
    if (reason == TABLE_WANT_COLUMNS) {
        s->column_unit = widths.data > 0 ? widths.data : DefaultColumnUnit();
        const int cells = columns == 0 && widths.header > 0 ? widths.header : s->column_unit;
        const unsigned short width = PixelsOf(t, cells);
        if (ShowsInPart(t, columns, width)) return true;
        TableInsertColumn(t, columns, width);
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
    }
    int index = 0, chosen = 0;
    for (CsNode *node = cur_list ? cur_list->nodes : nullptr; node; node = node->Next(), ++index) {
        Widget b = XtVaCreateManagedWidget(node->name ? node->name : "", xmPushButtonWidgetClass, *pulldown, nullptr);
        XtAddCallback(b, XmNactivateCallback, cb, reinterpret_cast<XtPointer>(static_cast<long>(index)));
        if (node == current) chosen = index;
        buttons.push_back(b);
    }
    // Attached once it holds its entries: an option menu given an empty
    // pulldown makes its button as tall as the pulldown grows.
    XtVaSetValues(option_menu, XmNsubMenuId, *pulldown, nullptr);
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

// The index-th node of the current scenario (from 0); the option menu's
// button of that index becomes its current entry.
inline CsNode *ChooseNode(Widget option_menu, const std::vector<Widget> &buttons, int index) {
    if (option_menu && index >= 0 && index < static_cast<int>(buttons.size()))
        XtVaSetValues(option_menu, XmNmenuHistory, buttons[static_cast<std::size_t>(index)], nullptr);
    int k = 0;
    for (CsNode *node = cur_list ? cur_list->nodes : nullptr; node; node = node->Next())
        if (k++ == index) return node;
    return NodeOfMenu(option_menu);
}

}  // namespace load_tables
