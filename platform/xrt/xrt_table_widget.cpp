// The table widget: a subclass of the Xbae Matrix with the kit's resources,
// contexts, callbacks, selection, sorting and labels.
#include <X11/IntrinsicP.h>
#include <X11/StringDefs.h>
#include <Xbae/MatrixP.h>
#include <Xm/Form.h>
#include <Xm/Label.h>
#include <Xm/ManagerP.h>
#include <Xm/ScrollBar.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <numeric>
#include <string>
#include <string_view>
#include <vector>

#include "xrt_table.h"
#include "xrt_xm.h"

namespace {

// What the widget keeps of each cell beside Xbae's text and user datum.
struct TableCell {
    bool has_value = false;   // set by the caller (else the value function answers)
    bool editable = true;
    bool traversable = true;
    int alignment = 0;        // 0: as given for the column
    int pixel_width = 0;      // 0: as given for the column
    int pixel_height = 0;
    // Colour names as the caller gave them; an empty one means the cell has no colour of its own.
    // table_pixel turns them into pixels when they are applied.
    std::string background, foreground;
    XtPointer font_list = nullptr;
    // Null for a cell that shows text. This is a link only: the widget is a child of the table and
    // Xt destroys it.
    Widget widget = nullptr;
};

// The table's C++ data, kept outside the widget record. Xt copies records byte by byte, for
// instance to hand set_values the old one, which strings and vectors would not survive; only the
// pointer to this struct is copied.
struct TableState {
    // Must have the same size as Xbae's matrix, because several loops index it by Xbae's counts
    // without a check. table_fit_cells, XrtTblAddRows and XrtTblDeleteRows keep it so.
    std::vector<std::vector<TableCell>> cells;   // rows x columns
    std::vector<std::string> row_labels, column_labels;
    // Where the context resources apply; until XrtTblSetContext is called, to the whole table.
    int context_row = XRTTBL_ALLCELLS, context_column = XRTTBL_ALLCELLS;
    // The selection itself; Xbae's highlighted cells are redrawn from it. A negative start row or
    // column means the whole extent in that direction.
    std::vector<XrtTblRange> ranges;
    int anchor_row = -1, anchor_column = -1;     // of a selection being dragged
    bool dragging = false;
    bool syncing = false;                        // the widget is setting Xbae resources on itself
};

// Xt fills these fields by byte offset from table_resources, so each must match the type given
// there. The context fields hold only what was last passed in; table_apply_context spreads the
// values over the cells.
struct XrtTablePart {
    int num_rows, num_columns, visible_rows, visible_columns;
    // The caller's arrays, valid only during the create or set-values call. They are copied into
    // TableState and set back to null.
    char **row_labels, **column_labels;
    int repaint, selection_policy, allow_cell_resize, show_cell_borders;
    XrtTblTextFunc label_function, value_function;
    XmString cell_value;
    XtPointer user_data;
    int editable, traversable, alignment, pixel_width, pixel_height;
    // Not copied by Xt: the pointers are the caller's and are cleared once the names are stored in
    // the cells.
    char *background, *foreground;
    XtPointer font_list;
    Widget widget;
    XtCallbackList create_widget_callback, enter_cell_callback, resize_callback, select_callback,
        validate_cell_callback;
    // Owned by the widget: made in table_initialize, freed in table_destroy.
    TableState *state;
};

// The parts must stand in class order, the table's own last, since Xt, Motif and Xbae each reach
// their part through the same pointer.
struct XrtTableRec {
    CorePart core;
    CompositePart composite;
    ConstraintPart constraint;
    XmManagerPart manager;
    XbaeMatrixPart matrix;
    XrtTablePart table;
};

// Casts without a check, so `w` must be a table. The public calls make sure of that with table_is
// first.
XrtTablePart &table_part(Widget w) { return reinterpret_cast<XrtTableRec *>(w)->table; }
TableState &table_state(Widget w) { return *table_part(w).state; }

#define TBL_OFFSET(field) XtOffsetOf(XrtTableRec, table.field)
// The default travels in the pointer itself (XtRImmediate), which suits integers and null
// pointers; the cast through intptr_t lets one macro take both.
#define TBL_RES(name, rep, type, field, def) \
    {name, name, const_cast<char *>(rep), sizeof(type), TBL_OFFSET(field), const_cast<char *>(XtRImmediate), \
     (XtPointer)(std::intptr_t)(def)}
#define TBL_CB(name, field) \
    {name, const_cast<char *>(XtCCallback), const_cast<char *>(XtRCallback), sizeof(XtCallbackList), \
     TBL_OFFSET(field), const_cast<char *>(XtRCallback), nullptr}
// A visible count of 0 leaves Xbae's own number alone, see table_sync. Alignment 4 is the left
// edge: (4 - 1) % 3 is 0 in table_apply_sizes.
XtResource table_resources[] = {
    TBL_RES(xrtTblNumRows, XtRInt, int, num_rows, 0),
    TBL_RES(xrtTblNumColumns, XtRInt, int, num_columns, 1),
    TBL_RES(xrtTblVisibleRows, XtRInt, int, visible_rows, 0),
    TBL_RES(xrtTblVisibleColumns, XtRInt, int, visible_columns, 0),
    TBL_RES(xrtTblRowLabels, XtRPointer, char **, row_labels, nullptr),
    TBL_RES(xrtTblColumnLabels, XtRPointer, char **, column_labels, nullptr),
    TBL_RES(xrtTblRepaint, XtRInt, int, repaint, 1),
    TBL_RES(xrtTblSelectionPolicy, XtRInt, int, selection_policy, XRTTBL_SELECT_RANGE),
    TBL_RES(xrtTblAllowCellResize, XtRInt, int, allow_cell_resize, 1),
    TBL_RES(xrtTblShowCellBorders, XtRInt, int, show_cell_borders, 1),
    TBL_RES(xrtTblLabelFunction, XtRPointer, XrtTblTextFunc, label_function, nullptr),
    TBL_RES(xrtTblValueFunction, XtRPointer, XrtTblTextFunc, value_function, nullptr),
    TBL_RES(xrtTblCellValueContext, XtRPointer, XmString, cell_value, nullptr),
    TBL_RES(xrtTblUserDataContext, XtRPointer, XtPointer, user_data, nullptr),
    TBL_RES(xrtTblEditableContext, XtRInt, int, editable, 1),
    TBL_RES(xrtTblTraversableContext, XtRInt, int, traversable, 1),
    TBL_RES(xrtTblAlignmentContext, XtRInt, int, alignment, 4),
    TBL_RES(xrtTblPixelWidthContext, XtRInt, int, pixel_width, XRTTBL_VARIABLE),
    TBL_RES(xrtTblPixelHeightContext, XtRInt, int, pixel_height, XRTTBL_VARIABLE),
    TBL_RES(xrtTblBackgroundContext, XtRString, char *, background, nullptr),
    TBL_RES(xrtTblForegroundContext, XtRString, char *, foreground, nullptr),
    TBL_RES(xrtTblFontListContext, XtRPointer, XtPointer, font_list, nullptr),
    TBL_RES(xrtTblWidgetContext, XtRPointer, Widget, widget, nullptr),
    TBL_CB(xrtTblCreateWidgetCallback, create_widget_callback),
    TBL_CB(xrtTblEnterCellCallback, enter_cell_callback),
    TBL_CB(xrtTblResizeCallback, resize_callback),
    TBL_CB(xrtTblSelectCallback, select_callback),
    TBL_CB(xrtTblValidateCellCallback, validate_cell_callback),
};
#undef TBL_RES
#undef TBL_CB

// Xbae looks up the width and height of the cell its editor is attached
// to whenever widths or heights change, also while the editor is attached
// to no cell (-1): it then reads before its arrays. While this lives, a
// detached editor names the first cell, which is read and never shown.
class TableEditorAttachment {
  public:
    // Works on the editor's constraint record in place, the same memory Xbae reads. The whole
    // record is saved first; then only an index outside the matrix is replaced, and only if there
    // is a first row or column to name. A table without an editor leaves place_ null and the guard
    // does nothing.
    explicit TableEditorAttachment(Widget w) {
        auto *mw = reinterpret_cast<XbaeMatrixWidget>(w);
        Widget editor = mw->matrix.text_field;
        place_ = editor ? static_cast<XbaeMatrixConstraintsRec *>(editor->core.constraints) : nullptr;
        if (!place_) return;
        kept_ = *place_;
        if ((place_->row < 0 || place_->row >= mw->matrix.rows) && mw->matrix.rows > 0) place_->row = 0;
        if ((place_->column < 0 || place_->column >= mw->matrix.columns) && mw->matrix.columns > 0) place_->column = 0;
    }
    ~TableEditorAttachment() {
        // Xbae may have attached the editor meanwhile: only a place this
        // guard made up goes back.
        if (place_ && place_->row == 0 && place_->column == 0) *place_ = kept_;
    }
    // A copy would write the saved place back a second time.
    TableEditorAttachment(const TableEditorAttachment &) = delete;
    TableEditorAttachment &operator=(const TableEditorAttachment &) = delete;

  private:
    XbaeMatrixConstraintsRec *place_ = nullptr;
    XbaeMatrixConstraintsRec kept_{};
};

// Sets Xbae's own resources on the table; the table's set_values leaves
// them to Xbae.
void table_xbae_set(Widget w, ArgList args, Cardinal n) {
    // The earlier value comes back at the end, so that a call made while `syncing` is set does not
    // switch it off for the outer one. While it is set, table_set_values returns at once; without
    // that, this XtSetValues would run the table's own set_values again from inside itself.
    TableState &st = table_state(w);
    bool was = st.syncing;
    st.syncing = true;
    {
        const TableEditorAttachment attached(w);
        XtSetValues(w, args, n);
    }
    st.syncing = was;
}

// The counts come from Xbae. The num_rows and num_columns fields hold what was asked for and can
// differ until table_sync has run.
int table_rows(Widget w) { return XbaeMatrixNumRows(w); }
int table_columns(Widget w) { return XbaeMatrixNumColumns(w); }

// The rows (or columns) a context value stands for.
std::vector<int> table_context_indices(int value, int other, int count) {
    // XRTTBL_ALLCELLS in either value opens both directions, which is why `other` is passed in.
    // With a count of 5, value 3 gives {3}, XRTTBL_ALL gives 0 to 4, and 7 gives an empty list, so
    // that loops over it do nothing. The label value passes through as it is.
    std::vector<int> out;
    if (value == XRTTBL_ALL || value == XRTTBL_ALLCELLS || other == XRTTBL_ALLCELLS) {
        out.resize(count);
        std::iota(out.begin(), out.end(), 0);
    } else if (value == XRTTBL_LABEL || (value >= 0 && value < count)) {
        out.push_back(value);
    }
    return out;
}

// Calls f(row, column) for each pair the context stands for. A pair can hold XRTTBL_LABEL, so `f`
// must cope with it; going through table_cell, which gives null for labels, is the usual way.
template <class F>
void table_for_context(Widget w, F &&f) {
    const TableState &st = table_state(w);
    for (int r : table_context_indices(st.context_row, st.context_column, table_rows(w)))
        for (int c : table_context_indices(st.context_column, st.context_row, table_columns(w))) f(r, c);
}

// Null for a label or a place outside the table. The pointer holds only until the rows or columns
// change, because the vectors may then move.
TableCell *table_cell(Widget w, int r, int c) {
    TableState &st = table_state(w);
    if (r < 0 || c < 0 || r >= static_cast<int>(st.cells.size()) || c >= static_cast<int>(st.cells[r].size()))
        return nullptr;
    return &st.cells[r][c];
}

// Keeps the cell records the size of the matrix.
void table_fit_cells(Widget w) {
    // Records that still fit keep their settings, new ones start with the defaults, and those past
    // the new size are lost. It must run after Xbae has the new counts.
    TableState &st = table_state(w);
    st.cells.resize(std::max(0, table_rows(w)));
    for (auto &row : st.cells) row.resize(std::max(0, table_columns(w)));
}

// Black stands in when the name is empty or the colour cannot be allocated, so the callers test
// for an empty name first if they want the table's own colour.
Pixel table_pixel(Widget w, const std::string &name) {
    XColor c, exact;
    Colormap cmap = w->core.colormap;
    if (!name.empty() && XAllocNamedColor(XtDisplay(w), cmap, name.c_str(), &c, &exact)) return c.pixel;
    return BlackPixelOfScreen(XtScreen(w));
}

// ---- Labels ---------------------------------------------------------------------

void table_apply_labels(Widget w) {
    TableState &st = table_state(w);
    XrtTablePart &t = table_part(w);
    std::vector<String> rows, cols;
    bool any_row = false, any_col = false;
    // Sized before the loops: the arrays below collect pointers into these strings, and a later
    // resize could move them.
    st.row_labels.resize(std::max(0, table_rows(w)));
    st.column_labels.resize(std::max(0, table_columns(w)));
    for (int r = 0; r < table_rows(w); ++r) {
        // A label function overrides stored labels at each repaint; null from it counts as an
        // empty label.
        if (t.label_function) {
            const char *l = t.label_function(w, r, XRTTBL_LABEL);
            st.row_labels[r] = l ? l : "";
        }
        any_row = any_row || !st.row_labels[r].empty();
        rows.push_back(st.row_labels[r].data());
    }
    for (int c = 0; c < table_columns(w); ++c) {
        if (t.label_function) {
            const char *l = t.label_function(w, XRTTBL_LABEL, c);
            st.column_labels[c] = l ? l : "";
        }
        any_col = any_col || !st.column_labels[c].empty();
        cols.push_back(st.column_labels[c].data());
    }
    // If no label has any text, null goes to Xbae in place of an array of empty strings.
    Arg args[] = {XrtArg(XmNrowLabels, reinterpret_cast<XtArgVal>(any_row ? rows.data() : nullptr)),
                  XrtArg(XmNcolumnLabels, reinterpret_cast<XtArgVal>(any_col ? cols.data() : nullptr))};
    table_xbae_set(w, args, XtNumber(args));
}

void table_copy_label_list(char **list, std::vector<std::string> &to, int count) {
    // The result has exactly `count` entries: two labels for five rows leave the last three empty,
    // and labels past the count are ignored. A null list clears them all.
    to.assign(std::max(0, count), "");
    for (int k = 0; list && list[k] && k < count; ++k) to[k] = list[k];
}

// ---- Cell sizes and looks ---------------------------------------------------------

// Column widths in characters: a pixel width over the font's character
// width, or the widest text (and label) for the variable width.
void table_apply_sizes(Widget w) {
    // Measures texts and labels, so both must be in place before it runs; table_repaint sees to
    // that order. It also indexes st.cells by Xbae's counts, which needs table_fit_cells to have
    // run.
    auto *mw = reinterpret_cast<XbaeMatrixWidget>(w);
    TableState &st = table_state(w);
    int columns = table_columns(w);
    if (columns <= 0) return;
    // Used as a divisor below, hence at least 1.
    int char_width = std::max<int>(1, mw->matrix.cell_font.width);
    std::vector<short> widths(columns, 1);
    std::vector<unsigned char> align(columns, XmALIGNMENT_BEGINNING);
    for (int c = 0; c < columns; ++c) {
        int pixel = 0, alignment = 0;
        std::size_t widest = c < static_cast<int>(st.column_labels.size()) ? st.column_labels[c].size() : 0;
        for (int r = 0; r < table_rows(w); ++r) {
            const TableCell &cell = st.cells[r][c];
            // Xbae has one width and one alignment per column while the table keeps them per cell.
            // The largest pixel width in the column wins; for the alignment it is the last cell
            // that has one.
            if (cell.pixel_width && cell.pixel_width != XRTTBL_VARIABLE) pixel = std::max(pixel, cell.pixel_width);
            if (cell.alignment) alignment = cell.alignment;
            String text = XbaeMatrixGetCell(w, r, c);
            std::string_view v = text ? text : "";
            // Measures the text line by line: "ab\ncde" gives 2 and then 3. The end of the text
            // counts as the end of a line, after which `start` is past the size and the loop
            // stops.
            for (std::size_t start = 0; start <= v.size();) {
                std::size_t end = v.find('\n', start);
                if (end == std::string_view::npos) end = v.size();
                widest = std::max(widest, end - start);
                start = end + 1;
            }
            // A cell widget's width becomes characters, rounded up: 50 pixels at 8 per character
            // give 50 / 8 + 1 = 7. Its present width serves if it states no preferred one.
            if (cell.widget) {
                XtWidgetGeometry pref{};
                XtQueryGeometry(cell.widget, nullptr, &pref);
                int width = (pref.request_mode & CWWidth) ? pref.width : cell.widget->core.width;
                widest = std::max<std::size_t>(widest, width / char_width + 1);
            }
        }
        // A pixel width wins over the texts: 100 pixels at 8 per character give 12. Otherwise the
        // widest line gets one character more, so 7 becomes 8. The limit of 200 also keeps the
        // value within a short.
        widths[c] = static_cast<short>(std::min<std::size_t>(pixel ? pixel / char_width : widest + 1, 200));
        // A pixel width below one character divides to 0, and the column still gets 1.
        widths[c] = std::max<short>(widths[c], 1);
        // The values run in threes, left, centre, right: 4 gives 0, 5 gives 1 and 6 gives 2. A
        // column without an alignment goes left.
        int h = alignment ? (alignment - 1) % 3 : 0;
        align[c] = h == 0 ? XmALIGNMENT_BEGINNING : h == 1 ? XmALIGNMENT_CENTER : XmALIGNMENT_END;
    }
    Arg args[] = {XrtArg(XmNcolumnWidths, reinterpret_cast<XtArgVal>(widths.data())),
                  XrtArg(XmNcolumnAlignments, reinterpret_cast<XtArgVal>(align.data()))};
    table_xbae_set(w, args, XtNumber(args));
    // Row heights: a pixel height given, or room for the cell widgets.
    for (int r = 0; r < table_rows(w); ++r) {
        int height = 0;
        for (const TableCell &cell : st.cells[r]) {
            if (cell.pixel_height && cell.pixel_height != XRTTBL_VARIABLE) height = std::max(height, cell.pixel_height);
            if (cell.widget) {
                XtWidgetGeometry pref{};
                XtQueryGeometry(cell.widget, nullptr, &pref);
                int h = (pref.request_mode & CWHeight) ? pref.height : cell.widget->core.height;
                // The widget needs room for the cell's shadow above and below and 2 pixels more:
                // height 25 with a shadow of 1 makes 29.
                height = std::max(height, h + 2 * mw->matrix.cell_shadow_thickness + 2);
            }
        }
        // With neither a pixel height nor a widget in the row, the height Xbae has stays.
        if (height) {
            // This call goes straight to Xbae and not through table_xbae_set, so it needs a guard
            // of its own.
            const TableEditorAttachment attached(w);
            XbaeMatrixSetRowHeight(w, r, height);
        }
    }
    // The table's size follows the rows and columns it shows: Xbae works
    // its size out again when the counts change, so they are changed twice.
    const XrtTablePart &t = table_part(w);
    // For 10 visible rows this sets 11 and then 10; the second pass leaves the count that was
    // asked for.
    for (int step : {1, 0}) {
        std::vector<Arg> shown;
        if (t.visible_rows > 0) shown.push_back(XrtArg(XmNvisibleRows, t.visible_rows + step));
        if (t.visible_columns > 0) shown.push_back(XrtArg(XmNvisibleColumns, t.visible_columns + step));
        if (!shown.empty()) table_xbae_set(w, shown.data(), static_cast<Cardinal>(shown.size()));
    }
}

// Fills cells that have no text of their own from the value function.
void table_apply_value_function(Widget w) {
    XrtTablePart &t = table_part(w);
    if (!t.value_function) return;
    for (int r = 0; r < table_rows(w); ++r)
        for (int c = 0; c < table_columns(w); ++c)
            if (!table_state(w).cells[r][c].has_value) {
                // has_value stays false, so the function is asked again at the next repaint and
                // can give a newer text.
                const char *v = t.value_function(w, r, c);
                XbaeMatrixSetCell(w, r, c, const_cast<char *>(v ? v : ""));
            }
}

// The order matters: the value function and the labels supply the texts that table_apply_sizes
// measures, and the refresh draws the result. With the repaint resource at 0 nothing happens here;
// changes gather until table_set_values sees it switched on again.
void table_repaint(Widget w) {
    if (!table_part(w).repaint) return;
    table_apply_value_function(w);
    table_apply_labels(w);
    table_apply_sizes(w);
    XbaeMatrixRefresh(w);
}

// ---- Contexts ----------------------------------------------------------------------

void table_set_value(Widget w, int r, int c, const std::string &text) {
    // A label goes only into the state and shows at the next repaint, where a label function would
    // replace it. A cell's text goes to Xbae at once. The corner of both labels and places outside
    // the table match no branch and are ignored.
    TableState &st = table_state(w);
    if (r == XRTTBL_LABEL && c >= 0 && c < static_cast<int>(st.column_labels.size())) st.column_labels[c] = text;
    else if (c == XRTTBL_LABEL && r >= 0 && r < static_cast<int>(st.row_labels.size())) st.row_labels[r] = text;
    else if (TableCell *cell = table_cell(w, r, c)) {
        // From now on the value function no longer fills this cell, even if the text is empty.
        cell->has_value = true;
        XbaeMatrixSetCell(w, r, c, const_cast<char *>(text.c_str()));
    }
}

// A widget for each cell of the context: the create-widget callback may
// give its own; the context's widget goes into the first cell left without.
void table_set_widgets(Widget w, Widget given) {
    XrtTablePart &t = table_part(w);
    bool given_used = false;
    // A null `given` skips the callbacks and clears the link in the records of the context's
    // cells.
    table_for_context(w, [&](int r, int c) {
        TableCell *cell = table_cell(w, r, c);
        if (!cell) return;
        Widget chosen = given;
        if (given) {
            XrtTblCallbackStruct cb{};
            cb.reason = XRTTBL_REASON_CREATE_WIDGET;
            cb.row = r;
            cb.column = c;
            cb.widget = given;
            XtCallCallbackList(w, t.create_widget_callback, &cb);
            chosen = cb.widget;
            // One widget can sit in only one cell. If the callback leaves cb.widget alone for
            // three cells, the first gets the given widget and the other two are left as they
            // were.
            if (chosen == given) {
                if (given_used) return;
                given_used = true;
            }
        }
        cell->widget = chosen;
        XbaeMatrixSetCellWidget(w, r, c, chosen);
        if (chosen && !XtIsManaged(chosen)) XtManageChild(chosen);
    });
}

// Applies the context resources named in the argument list.
void table_apply_context(Widget w, ArgList args, Cardinal n) {
    XrtTablePart &t = table_part(w);
    // Set by changes that show; user data alone needs no repaint.
    bool looks = false;
    // Only the names are read from the list. The values come from the widget's fields, where Xt
    // has already put them.
    for (Cardinal i = 0; i < n; ++i) {
        std::string_view name = args[i].name;
        if (name == xrtTblCellValueContext) {
            std::string text = XrtXmText(t.cell_value);
            table_for_context(w, [&](int r, int c) { table_set_value(w, r, c, text); });
            looks = true;
        } else if (name == xrtTblUserDataContext) {
            // Only cells carry user data, so a context on the labels is passed over.
            table_for_context(w, [&](int r, int c) {
                if (table_cell(w, r, c)) XbaeMatrixSetCellUserData(w, r, c, t.user_data);
            });
        } else if (name == xrtTblWidgetContext) {
            table_set_widgets(w, t.widget);
            looks = true;
        } else {
            // Settings that only need storing share one loop: each entry pairs a resource name
            // with a function that copies the field into a cell. Names that belong to none, such
            // as the row count, fall through unnoticed.
            struct {
                const char *name;
                void (*set)(TableCell &, const XrtTablePart &);
            } const setters[] = {
                {xrtTblEditableContext, [](TableCell &c, const XrtTablePart &p) { c.editable = p.editable != 0; }},
                {xrtTblTraversableContext, [](TableCell &c, const XrtTablePart &p) { c.traversable = p.traversable != 0; }},
                {xrtTblAlignmentContext, [](TableCell &c, const XrtTablePart &p) { c.alignment = p.alignment; }},
                {xrtTblPixelWidthContext, [](TableCell &c, const XrtTablePart &p) { c.pixel_width = p.pixel_width; }},
                {xrtTblPixelHeightContext, [](TableCell &c, const XrtTablePart &p) { c.pixel_height = p.pixel_height; }},
                {xrtTblBackgroundContext,
                 [](TableCell &c, const XrtTablePart &p) { c.background = p.background ? p.background : ""; }},
                {xrtTblForegroundContext,
                 [](TableCell &c, const XrtTablePart &p) { c.foreground = p.foreground ? p.foreground : ""; }},
                {xrtTblFontListContext, [](TableCell &c, const XrtTablePart &p) { c.font_list = p.font_list; }},
            };
            for (const auto &s : setters) {
                if (name != s.name) continue;
                table_for_context(w, [&](int r, int c) {
                    if (TableCell *cell = table_cell(w, r, c)) s.set(*cell, t);
                });
                looks = true;
                // Colours must also reach Xbae, which draws them. An empty name sends nothing, so
                // the cell keeps the colour Xbae has for it.
                if (name == xrtTblBackgroundContext || name == xrtTblForegroundContext) {
                    table_for_context(w, [&](int r, int c) {
                        TableCell *cell = table_cell(w, r, c);
                        if (!cell) return;
                        if (!cell->background.empty()) XbaeMatrixSetCellBackground(w, r, c, table_pixel(w, cell->background));
                        if (!cell->foreground.empty()) XbaeMatrixSetCellColor(w, r, c, table_pixel(w, cell->foreground));
                    });
                }
            }
        }
    }
    // One repaint after the whole list, however many context resources it named.
    if (looks) table_repaint(w);
}

// Reads the context resources asked for from the context's first cell.
void table_read_context(Widget w, ArgList args, Cardinal n) {
    TableState &st = table_state(w);
    std::vector<int> rows = table_context_indices(st.context_row, st.context_column, table_rows(w));
    std::vector<int> cols = table_context_indices(st.context_column, st.context_row, table_columns(w));
    // An empty table or a context outside it leaves the caller's variables as they are.
    if (rows.empty() || cols.empty()) return;
    // For a context of the whole table this is cell (0, 0).
    int r = rows.front(), c = cols.front();
    const TableCell *cell = table_cell(w, r, c);
    // Labels have no record, so the defaults of a fresh cell answer for them.
    TableCell blank;
    const TableCell &k = cell ? *cell : blank;
    for (Cardinal i = 0; i < n; ++i) {
        std::string_view name = args[i].name;
        // In a get-values list `value` is the address of the caller's variable, which must be an
        // int for these resources.
        auto put_int = [&](int v) { *reinterpret_cast<int *>(args[i].value) = v; };
        // Makes a new compound string at each call, which the caller must free with XmStringFree.
        if (name == xrtTblCellValueContext)
            *reinterpret_cast<XmString *>(args[i].value) =
                XmStringCreateLtoR(const_cast<char *>(XrtTblCellText(w, r, c).c_str()),
                                   const_cast<char *>(XmFONTLIST_DEFAULT_TAG));
        else if (name == xrtTblUserDataContext)
            *reinterpret_cast<XtPointer *>(args[i].value) = cell ? XbaeMatrixGetCellUserData(w, r, c) : nullptr;
        else if (name == xrtTblEditableContext) put_int(k.editable);
        else if (name == xrtTblTraversableContext) put_int(k.traversable);
        else if (name == xrtTblAlignmentContext) put_int(k.alignment);
        else if (name == xrtTblPixelWidthContext) put_int(k.pixel_width ? k.pixel_width : XRTTBL_VARIABLE);
        else if (name == xrtTblPixelHeightContext) put_int(k.pixel_height ? k.pixel_height : XRTTBL_VARIABLE);
        else if (name == xrtTblFontListContext) *reinterpret_cast<XtPointer *>(args[i].value) = k.font_list;
        else if (name == xrtTblWidgetContext) *reinterpret_cast<Widget *>(args[i].value) = k.widget;
    }
}

// ---- Selection -----------------------------------------------------------------------

void table_show_selection(Widget w) {
    // Clears Xbae's highlighting and builds it again from the ranges, so a range that shrinks
    // during a drag leaves no cells behind.
    XbaeMatrixDeselectAll(w);
    for (const XrtTblRange &rg : table_state(w).ranges) {
        // A drag upwards or to the left has its end before its start, so the two are ordered here:
        // start row 5 and end row 3 select rows 3 to 5. With a negative start the end is not
        // looked at and the whole extent counts.
        int r0 = rg.start_row < 0 ? 0 : std::min(rg.start_row, rg.end_row);
        int r1 = rg.start_row < 0 ? table_rows(w) - 1 : std::max(rg.start_row, rg.end_row);
        int c0 = rg.start_column < 0 ? 0 : std::min(rg.start_column, rg.end_column);
        int c1 = rg.start_column < 0 ? table_columns(w) - 1 : std::max(rg.start_column, rg.end_column);
        // Ranges may come from callers and are not checked when stored, so the loops stop at the
        // table's edges.
        for (int r = std::max(0, r0); r <= r1 && r < table_rows(w); ++r)
            for (int c = std::max(0, c0); c <= c1 && c < table_columns(w); ++c) XbaeMatrixSelectCell(w, r, c);
    }
}

void table_select_call(Widget w, int reason, XEvent *event, int *row, int *column, int type) {
    // The cell goes both ways: a callback may change row and column, and the caller gets the
    // changed values back.
    XrtTblCallbackStruct cb{};
    cb.reason = reason;
    cb.event = event;
    cb.row = *row;
    cb.column = *column;
    cb.select_type = type;
    cb.doit = True;
    XtCallCallbackList(w, table_part(w).select_callback, &cb);
    *row = cb.row;
    *column = cb.column;
}

// Button 1 on a cell: begins a range (reason 129), dragging extends it,
// the release ends it (130). Control adds a range under the multi-range
// policy.
void table_button_handler(Widget, XtPointer client, XEvent *event, Boolean *) {
    // The table comes as client data, given when the handler was added in table_initialize.
    Widget w = static_cast<Widget>(client);
    XrtTablePart &t = table_part(w);
    TableState &st = table_state(w);
    if (t.selection_policy == XRTTBL_SELECT_NONE) return;
    int row = -1, column = -1;
    // An event beside the cells is dropped, except a release during a drag: that must still end
    // it, so the last cell of the current range stands in.
    if (!XbaeMatrixGetEventRowColumn(w, event, &row, &column) || row < 0 || column < 0) {
        if (event->type != ButtonRelease || !st.dragging) return;
        row = st.ranges.empty() ? -1 : st.ranges.back().end_row;
        column = st.ranges.empty() ? -1 : st.ranges.back().end_column;
    }
    if (event->type == ButtonPress && event->xbutton.button == Button1) {
        // Asked before the range is stored, so a callback can move its start. Setting the row to
        // -1, for instance, makes it a selection of whole columns.
        table_select_call(w, XRTTBL_REASON_SELECT_BEGIN, event, &row, &column, XRTTBL_SELECT_CELLS);
        bool add = t.selection_policy == XRTTBL_SELECT_MULTIRANGE && (event->xbutton.state & ControlMask);
        if (!add) st.ranges.clear();
        // A press alone selects one cell; start and end are the same.
        st.ranges.push_back({row, column, row, column});
        st.anchor_row = row;
        st.anchor_column = column;
        st.dragging = true;
        table_show_selection(w);
    } else if (event->type == MotionNotify && st.dragging && !st.ranges.empty()) {
        // Under the single policy the range stays the cell that was pressed.
        if (t.selection_policy == XRTTBL_SELECT_SINGLE) return;
        XrtTblRange &rg = st.ranges.back();
        // A range begun over a whole row or column stays whole while it is dragged; only the other
        // direction follows the pointer.
        rg.end_row = rg.start_row < 0 ? -1 : row;
        rg.end_column = rg.start_column < 0 ? -1 : column;
        table_show_selection(w);
    } else if (event->type == ButtonRelease && event->xbutton.button == Button1 && st.dragging) {
        // Cleared before the callback, so that motion handled while it runs no longer extends the
        // range.
        st.dragging = false;
        table_select_call(w, XRTTBL_REASON_SELECT_END, event, &row, &column, XRTTBL_SELECT_CELLS);
    }
}

// A click on a label: reason 130 with row -1 (column label) or column -1.
void table_label_cb(Widget w, XtPointer, XtPointer call) {
    // Only reports the click. No range is stored and changes a callback makes to the cell are
    // dropped, so a program that wants the whole column selected calls XrtTblSelectRange itself.
    auto *cbs = static_cast<XbaeMatrixLabelActivateCallbackStruct *>(call);
    int row = cbs->row_label ? cbs->row : -1, column = cbs->row_label ? -1 : cbs->column;
    table_select_call(w, XRTTBL_REASON_SELECT_END, cbs->event, &row, &column,
                      cbs->row_label ? XRTTBL_SELECT_ROW_LABEL : XRTTBL_SELECT_COLUMN_LABEL);
}

// ---- Editing ----------------------------------------------------------------------------

// Whether cell (row, column) may be entered: its settings, then the enter
// callbacks (reason 108), which may refuse.
bool table_may_enter(Widget w, int row, int column, XEvent *event) {
    const TableCell *cell = table_cell(w, row, column);
    // Labels and places outside the table have no record and are refused as well.
    if (!cell || !cell->editable || !cell->traversable) return false;
    XrtTblCallbackStruct cb{};
    cb.reason = XRTTBL_REASON_ENTER_CELL;
    // Null when the call comes from XrtTblTraverseToCell, so a callback must not rely on an event.
    cb.event = event;
    cb.row = row;
    cb.column = column;
    // Without a callback, the cell's own settings decide alone.
    cb.doit = True;
    XtCallCallbackList(w, table_part(w).enter_cell_callback, &cb);
    return cb.doit;
}

void table_enter_cb(Widget w, XtPointer, XtPointer call) {
    auto *cbs = static_cast<XbaeMatrixEnterCellCallbackStruct *>(call);
    // The answer from table_may_enter goes back to Xbae through `doit`; a refusal clears `map`
    // too, so that the editor does not appear on the cell.
    if (!table_may_enter(w, cbs->row, cbs->column, cbs->event)) {
        cbs->doit = False;
        cbs->map = False;
    } else {
        cbs->select_text = True;   // typing replaces the cell's text
    }
}

// Before an edit is stored: the validate callbacks may refuse it (the cell
// keeps its text) or give another text.
void table_leave_cb(Widget w, XtPointer, XtPointer call) {
    auto *cbs = static_cast<XbaeMatrixLeaveCellCallbackStruct *>(call);
    String old_text = XbaeMatrixGetCell(w, cbs->row, cbs->column);
    // A copy, so that `old_value` stays good even if a callback sets the cell's text.
    std::string old_value = old_text ? old_text : "";
    XrtTblCallbackStruct cb{};
    cb.reason = XRTTBL_REASON_VALIDATE_CELL;
    cb.event = cbs->event;
    cb.row = cbs->row;
    cb.column = cbs->column;
    cb.old_value = old_value.c_str();
    cb.value = cbs->value;
    cb.doit = True;
    cb.valid = True;
    // A callback sees an earlier one's refusal in `doit`.
    XtCallCallbackList(w, table_part(w).validate_cell_callback, &cb);
    // Compares pointers, not texts: a callback gives another text by pointing `value` at it, and
    // the copy made here means its string need not outlive the call. A null becomes an empty text.
    if (cb.doit && cb.value != cbs->value) {
        // Xbae stores the text `value` points at and frees both it and
        // the text it handed out.
        cbs->value = XtNewString(cb.value ? cb.value : "");
    }
    cbs->doit = cb.doit;
    if (cb.doit) {
        // Marks an accepted edit as a set value; otherwise the next repaint would write the value
        // function's text over it.
        if (TableCell *cell = table_cell(w, cbs->row, cbs->column)) cell->has_value = true;
    }
}

void table_resize_cb(Widget w, XtPointer, XtPointer call) {
    // Hands Xbae's new size on to the table's callbacks; the table itself changes nothing.
    auto *cbs = static_cast<XbaeMatrixResizeCallbackStruct *>(call);
    XrtTblCallbackStruct cb{};
    cb.reason = XRTTBL_REASON_RESIZE;
    cb.event = cbs->event;
    cb.width = cbs->width;
    cb.height = cbs->height;
    XtCallCallbackList(w, table_part(w).resize_callback, &cb);
}

// ---- The class --------------------------------------------------------------------------

// Sets the Xbae resources that follow the table's own.
void table_sync(Widget w, bool size_changed) {
    XrtTablePart &t = table_part(w);
    std::vector<Arg> args;
    // Xbae takes a new column count only with the arrays sized by it; the
    // labels are set again by the next repaint.
    int columns = std::max(1, t.num_columns);
    // The argument list holds pointers to these arrays, so they must live until table_xbae_set
    // returns. Their contents are only a start: table_apply_sizes works out the real widths and
    // alignments.
    std::vector<short> widths(columns, 8);
    std::vector<unsigned char> align(columns, XmALIGNMENT_BEGINNING);
    if (size_changed) {
        args.push_back(XrtArg(XmNrowLabels, 0));
        args.push_back(XrtArg(XmNcolumnLabels, 0));
        args.push_back(XrtArg(XmNrows, std::max(0, t.num_rows)));
        // With an unchanged column count the widths already in use are left alone.
        if (columns != table_columns(w)) {
            args.push_back(XrtArg(XmNcolumns, columns));
            args.push_back(XrtArg(XmNcolumnWidths, reinterpret_cast<XtArgVal>(widths.data())));
            args.push_back(XrtArg(XmNcolumnAlignments, reinterpret_cast<XtArgVal>(align.data())));
        }
    }
    if (t.visible_rows > 0) args.push_back(XrtArg(XmNvisibleRows, t.visible_rows));
    if (t.visible_columns > 0) args.push_back(XrtArg(XmNvisibleColumns, t.visible_columns));
    args.push_back(XrtArg(XmNcellShadowThickness, t.show_cell_borders ? 1 : 0));
    args.push_back(XrtArg(XmNallowColumnResize, t.allow_cell_resize ? True : False));
    table_xbae_set(w, args.data(), static_cast<Cardinal>(args.size()));
    // Straight after the new counts, because the code that follows indexes the cell records by
    // them.
    table_fit_cells(w);
}

void table_initialize(Widget request, Widget w, ArgList args, Cardinal *n) {
    XrtTablePart &t = table_part(w);
    // Must come first: table_xbae_set reads the state. Xt has already run Xbae's own initialize by
    // now, so the matrix can take calls.
    t.state = std::make_unique<TableState>().release();   // freed in table_destroy
    TableState &st = *t.state;
    Arg base[] = {XrtArg(XmNbuttonLabels, True), XrtArg(XmNgridType, XmGRID_CELL_LINE),
                  XrtArg(XmNcellHighlightThickness, 1)};
    table_xbae_set(w, base, XtNumber(base));
    table_sync(w, true);
    // After table_sync, since the number of labels to copy is taken from Xbae's counts.
    table_copy_label_list(t.row_labels, st.row_labels, table_rows(w));
    table_copy_label_list(t.column_labels, st.column_labels, table_columns(w));
    // Null between calls, so that in table_set_values a non-null list means a new one, even at the
    // same address as before.
    t.row_labels = t.column_labels = nullptr;
    t.background = t.foreground = nullptr;
    // The table hears of edits, label clicks and size changes through Xbae's own callbacks and
    // passes them on with its own structure.
    XtAddCallback(w, XmNenterCellCallback, table_enter_cb, nullptr);
    XtAddCallback(w, XmNleaveCellCallback, table_leave_cb, nullptr);
    XtAddCallback(w, XmNlabelActivateCallback, table_label_cb, nullptr);
    XtAddCallback(w, XmNresizeCallback, table_resize_cb, nullptr);
    // On the matrix: its scrolled parts pass button events up to it.
    XtAddEventHandler(w, ButtonPressMask | ButtonReleaseMask | Button1MotionMask, False, table_button_handler, w);
    // The context is still the whole table here, so context resources given at creation reach all
    // cells. They need the cell records, which table_sync has just made.
    table_apply_context(w, args, *n);
    table_repaint(w);
}

// The cell widgets are children of the table and are destroyed before it;
// Xbae would unmanage them again when it frees its cells, so it forgets them.
void table_destroy(Widget w) {
    // Takes the state over and frees it when the function returns.
    std::unique_ptr<TableState> st(table_part(w).state);
    auto *mw = reinterpret_cast<XbaeMatrixWidget>(w);
    // Xt runs a subclass's destroy before its superclass's, so Xbae's cells still exist here.
    // per_cell, or a row of it, can be null, which ends the loops.
    for (int r = 0; mw->matrix.per_cell && r < mw->matrix.rows; ++r)
        for (int c = 0; mw->matrix.per_cell[r] && c < mw->matrix.columns; ++c) mw->matrix.per_cell[r][c].widget = nullptr;
}

// Takes over changes in a fixed order: the size first, then labels and context resources, which
// need the new counts and cell records, and the repaint last. It returns False because
// table_repaint does the redrawing, so Xt need not expose the widget.
Boolean table_set_values(Widget old, Widget request, Widget w, ArgList args, Cardinal *n) {
    TableState &st = table_state(w);
    // The change comes from table_xbae_set or a row call and concerns only Xbae.
    if (st.syncing) return False;
    XrtTablePart &t = table_part(w), &o = table_part(old);
    bool size = t.num_rows != o.num_rows || t.num_columns != o.num_columns;
    if (size || t.visible_rows != o.visible_rows || t.visible_columns != o.visible_columns ||
        t.show_cell_borders != o.show_cell_borders || t.allow_cell_resize != o.allow_cell_resize)
        table_sync(w, size);
    if (t.row_labels) table_copy_label_list(t.row_labels, st.row_labels, table_rows(w));
    if (t.column_labels) table_copy_label_list(t.column_labels, st.column_labels, table_columns(w));
    table_apply_context(w, args, *n);
    t.background = t.foreground = nullptr;
    // Noted before the pointers are cleared, as the repaint below depends on it.
    bool labels = t.row_labels || t.column_labels;
    t.row_labels = t.column_labels = nullptr;
    // If repaint was off before, what was held back must now be shown; if it is still off,
    // table_repaint returns at once.
    if (!o.repaint || size || labels || t.label_function != o.label_function || t.value_function != o.value_function ||
        t.visible_rows != o.visible_rows || t.visible_columns != o.visible_columns)
        table_repaint(w);
    return False;
}

void table_get_values_hook(Widget w, ArgList args, Cardinal *n) {
    // Runs after Xt has copied the fields into the caller's variables and writes over some of
    // them: the counts with those Xbae really has, and through table_read_context the context
    // resources with the values of a cell.
    for (Cardinal i = 0; i < *n; ++i) {
        std::string_view name = args[i].name;
        if (name == xrtTblNumRows) *reinterpret_cast<int *>(args[i].value) = table_rows(w);
        else if (name == xrtTblNumColumns) *reinterpret_cast<int *>(args[i].value) = table_columns(w);
    }
    table_read_context(w, args, *n);
}

void table_class_initialize();

// The destroy, initialize and set_values entries are chained by Xt, so Xbae's own still run as
// well. The XtInherit entries take Xbae's methods when the class is initialized.
XbaeMatrixClassRec table_class_rec = {
    {
        /* superclass */ nullptr,   // set in table_class_initialize
        /* class_name */ const_cast<char *>("XrtTable"),
        /* widget_size */ sizeof(XrtTableRec),
        /* class_initialize */ table_class_initialize,
        /* class_part_initialize */ nullptr,
        /* class_inited */ False,
        /* initialize */ table_initialize,
        /* initialize_hook */ nullptr,
        /* realize */ XtInheritRealize,
        /* actions */ nullptr,
        /* num_actions */ 0,
        /* resources */ table_resources,
        /* num_resources */ XtNumber(table_resources),
        /* xrm_class */ NULLQUARK,
        /* compress_motion */ True,
        /* compress_exposure */ XtExposeCompressMaximal,
        /* compress_enterleave */ True,
        /* visible_interest */ False,
        /* destroy */ table_destroy,
        /* resize */ XtInheritResize,
        /* expose */ XtInheritExpose,
        /* set_values */ table_set_values,
        /* set_values_hook */ nullptr,
        /* set_values_almost */ XtInheritSetValuesAlmost,
        /* get_values_hook */ table_get_values_hook,
        /* accept_focus */ XtInheritAcceptFocus,
        /* version */ XtVersion,
        /* callback_private */ nullptr,
        /* tm_table */ XtInheritTranslations,
        /* query_geometry */ XtInheritQueryGeometry,
        /* display_accelerator */ XtInheritDisplayAccelerator,
        /* extension */ nullptr,
    },
    {XtInheritGeometryManager, XtInheritChangeManaged, XtInheritInsertChild, XtInheritDeleteChild, nullptr},
    {nullptr, 0, 0, nullptr, nullptr, nullptr, nullptr},
    {XtInheritTranslations, nullptr, 0, nullptr, 0, XmInheritParentProcess, nullptr},
    {},
};

// The superclass and what the subclass takes over from it unchanged.
void table_class_initialize() {
    // Xt initializes the superclass first, so its values are complete here. The table adds no
    // constraints, so its children need records of exactly Xbae's size, and the copied
    // matrix_class lets Xbae find its own methods through this class.
    const auto *super = reinterpret_cast<const XbaeMatrixClassRec *>(xbaeMatrixWidgetClass);
    table_class_rec.constraint_class.constraint_size = super->constraint_class.constraint_size;
    table_class_rec.matrix_class = super->matrix_class;
}

}  // namespace

// The superclass must be set before a widget of the class is made, as Xt follows it to initialize
// the classes from the top down. It is filled in while the program starts, together with the
// pointer callers use.
WidgetClass xtXrtTableWidgetClass = [] {
    table_class_rec.core_class.superclass = xbaeMatrixWidgetClass;
    return reinterpret_cast<WidgetClass>(&table_class_rec);
}();

// ---- Calls -----------------------------------------------------------------------------------

namespace {
// The check the public calls make before they use the table's record; false for null and for
// widgets of another class.
bool table_is(Widget w) { return w && XtIsSubclass(w, xtXrtTableWidgetClass); }
}  // namespace

// Stores the place unchecked. It is matched against the counts only when a context resource is set
// or read, and it stays in force until the next call.
void XrtTblSetContext(Widget table, int row, int column) {
    if (!table_is(table)) return;
    table_state(table).context_row = row;
    table_state(table).context_column = column;
}

std::string XrtTblCellText(Widget table, int row, int column) {
    if (!table_is(table)) return {};
    TableState &st = table_state(table);
    // Labels come from the state and cells from Xbae. Anything outside, including the corner of
    // both labels, gives an empty text, so callers need no range checks of their own.
    if (row == XRTTBL_LABEL && column >= 0 && column < static_cast<int>(st.column_labels.size()))
        return st.column_labels[column];
    if (column == XRTTBL_LABEL && row >= 0 && row < static_cast<int>(st.row_labels.size())) return st.row_labels[row];
    if (row < 0 || column < 0 || row >= table_rows(table) || column >= table_columns(table)) return {};
    String s = XbaeMatrixGetCell(table, row, column);
    return s ? s : "";
}

void XrtTblAddRows(Widget table, int position, int count, const char *const *texts, int columns) {
    if (!table_is(table) || count <= 0) return;
    int rows = table_rows(table), cols = table_columns(table);
    // A position past the end appends: 99 in a table of 5 rows becomes 5.
    position = std::clamp(position, 0, rows);
    // `texts` holds `columns` entries per new row and `cells` one per table column. With 2 given
    // and 3 in the table, texts[2] starts the second row and goes to cells[3]; the missing third
    // column stays empty.
    std::vector<std::string> cells(static_cast<std::size_t>(count) * cols);
    for (int r = 0; r < count; ++r)
        for (int c = 0; c < cols && texts && c < columns; ++c)
            if (texts[r * columns + c]) cells[r * cols + c] = texts[r * columns + c];
    std::vector<String> ptrs;
    // Taken only now that the strings are final, since Xbae gets pointers into them.
    for (std::string &s : cells) ptrs.push_back(s.data());
    TableState &st = table_state(table);
    st.syncing = true;
    XbaeMatrixAddRows(table, position, ptrs.data(), nullptr, nullptr, count);
    st.syncing = false;
    // The records and labels must shift just as Xbae's rows did, or settings would end up on the
    // wrong rows.
    st.cells.insert(st.cells.begin() + position, count, std::vector<TableCell>(cols));
    // Rows added without texts are left to the value function.
    for (int r = 0; r < count; ++r)
        for (int c = 0; c < cols; ++c) st.cells[position + r][c].has_value = texts != nullptr;
    if (!st.row_labels.empty()) st.row_labels.insert(st.row_labels.begin() + position, count, "");
    // Brings the field in line with Xbae; otherwise a later table_sync would ask for the old row
    // count again.
    table_part(table).num_rows = table_rows(table);
    table_repaint(table);
}

void XrtTblDeleteRows(Widget table, int position, int count) {
    if (!table_is(table) || count <= 0 || position < 0 || position >= table_rows(table)) return;
    // Deleting 5 rows from row 8 of 10 takes only the last 2.
    count = std::min(count, table_rows(table) - position);
    TableState &st = table_state(table);
    st.syncing = true;
    XbaeMatrixDeleteRows(table, position, count);
    st.syncing = false;
    st.cells.erase(st.cells.begin() + position, st.cells.begin() + position + count);
    if (static_cast<int>(st.row_labels.size()) >= position + count)
        st.row_labels.erase(st.row_labels.begin() + position, st.row_labels.begin() + position + count);
    // The ranges would now name other rows than those selected.
    st.ranges.clear();
    table_part(table).num_rows = table_rows(table);
    table_repaint(table);
}

// Texts run row by row, cell (r, c) at r * columns + c, the layout XrtTblSetCellValues expects.
// Labels are not included.
XrtTblCellValueBlock XrtTblGetCellValues(Widget table) {
    XrtTblCellValueBlock block;
    if (!table_is(table)) return block;
    block.rows = table_rows(table);
    block.columns = table_columns(table);
    for (int r = 0; r < block.rows; ++r)
        for (int c = 0; c < block.columns; ++c) block.texts.push_back(XrtTblCellText(table, r, c));
    return block;
}

void XrtTblSetCellValues(Widget table, const XrtTblCellValueBlock &block) {
    // A block whose number of texts does not match its size is refused whole, before anything
    // changes.
    if (!table_is(table) || block.rows < 0 || block.columns < 0 ||
        block.texts.size() != static_cast<std::size_t>(block.rows) * block.columns)
        return;
    XrtTablePart &t = table_part(table);
    if (table_rows(table) != block.rows || table_columns(table) != block.columns) {
        t.num_rows = block.rows;
        t.num_columns = block.columns;
        // The resize comes first, as table_set_value ignores cells that have no record yet.
        table_sync(table, true);
    }
    // Marks each cell as set, the empty ones too, so the value function no longer fills them.
    for (int r = 0; r < block.rows; ++r)
        for (int c = 0; c < block.columns; ++c) table_set_value(table, r, c, block.texts[r * block.columns + c]);
    table_repaint(table);
}

bool XrtTblGetCurrentCell(Widget table, int *row, int *column) {
    // Both stay -1 for a widget that is not a table. Either pointer may be null if the caller does
    // not need it.
    int r = -1, c = -1;
    if (table_is(table)) XbaeMatrixGetCurrentCell(table, &r, &c);
    if (row) *row = r;
    if (column) *column = c;
    return r >= 0 && c >= 0;
}

bool XrtTblTraverseToCell(Widget table, int row, int column) {
    if (!table_is(table) || row < 0 || column < 0 || row >= table_rows(table) || column >= table_columns(table))
        return false;
    // A pending edit ends first; a refused one keeps the editor where it is.
    if (!XbaeMatrixCommitEdit(table, True)) return false;
    // The cell is scrolled into view before the callbacks are asked, so it is visible even if they
    // refuse it.
    XbaeMatrixMakeCellVisible(table, row, column);
    // Xbae's own call asks no enter callback: the table asks.
    if (!table_may_enter(table, row, column, nullptr)) return false;
    XbaeMatrixEditCell(table, row, column);
    return true;
}

// Ends the edit without unmapping the editor, unlike XrtTblTraverseToCell, which is about to move
// it.
bool XrtTblCommitEdit(Widget table) { return table_is(table) && XbaeMatrixCommitEdit(table, False); }

bool XrtTblIsFloat(const char *text, double *value) {
    if (!text) return false;
    while (*text == ' ' || *text == '\t') ++text;
    if (!*text) return false;
    char *end = nullptr;
    // strtod sets errno only on failure, so an old value has to be cleared first.
    errno = 0;
    double v = std::strtod(text, &end);
    // Refuses text with no number, values out of range such as "1e999", and "inf" or "nan", which
    // strtod accepts.
    if (end == text || errno == ERANGE || !std::isfinite(v)) return false;
    while (*end == ' ' || *end == '\t') ++end;
    // Only blanks may follow the number: "1.5 " passes, "1.5x" does not. `value` is written only
    // on success.
    if (*end) return false;
    if (value) *value = v;
    return true;
}

void XrtTblSortRows(Widget table, int column, XrtTblCompareFunc compare) {
    if (!table_is(table) || !compare || column < 0 || column >= table_columns(table)) return;
    int rows = table_rows(table), cols = table_columns(table);
    TableState &st = table_state(table);
    // What moves along with a row: texts, user data, cell records and label. Everything is copied
    // out first, because writing back overwrites the places still to be read.
    struct Row {
        std::vector<std::string> texts;
        std::vector<XtPointer> data;
        std::vector<TableCell> cells;
        std::string label;
    };
    std::vector<Row> all(rows);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            all[r].texts.push_back(XrtTblCellText(table, r, c));
            all[r].data.push_back(XbaeMatrixGetCellUserData(table, r, c));
        }
        all[r].cells = st.cells[r];
        if (r < static_cast<int>(st.row_labels.size())) all[r].label = st.row_labels[r];
    }
    // Stable, so rows that compare equal keep their order and sorting by one column after another
    // works. `compare` must order texts consistently, as std::stable_sort relies on it.
    std::stable_sort(all.begin(), all.end(), [&](const Row &a, const Row &b) {
        return compare(a.texts[column].c_str(), b.texts[column].c_str()) < 0;
    });
    for (int r = 0; r < rows; ++r) {
        st.cells[r] = all[r].cells;
        if (r < static_cast<int>(st.row_labels.size())) st.row_labels[r] = all[r].label;
        for (int c = 0; c < cols; ++c) {
            XbaeMatrixSetCell(table, r, c, all[r].texts[c].data());
            XbaeMatrixSetCellUserData(table, r, c, all[r].data[c]);
            // The widgets change places; Xbae cannot unlink a cell (a null
            // widget), so a cell keeps its link until another widget comes.
            if (st.cells[r][c].widget) XbaeMatrixSetCellWidget(table, r, c, st.cells[r][c].widget);
            // Xbae keeps colours by place, so a cell without a background of its own must get the
            // table's, or the colour of the row that was there before would remain.
            const TableCell &cell = st.cells[r][c];
            XbaeMatrixSetCellBackground(table, r, c,
                                        cell.background.empty() ? table->core.background_pixel
                                                                : table_pixel(table, cell.background));
        }
    }
    table_repaint(table);
}

std::vector<XrtTblRange> XrtTblGetSelectedRanges(Widget table) {
    return table_is(table) ? table_state(table).ranges : std::vector<XrtTblRange>{};
}

// Stores the range unchecked; table_show_selection cuts it to the table. A negative start row or
// column selects the whole extent. The select callbacks are not called.
void XrtTblSelectRange(Widget table, const XrtTblRange &range, bool add) {
    if (!table_is(table)) return;
    TableState &st = table_state(table);
    if (!add) st.ranges.clear();
    st.ranges.push_back(range);
    table_show_selection(table);
}

void XrtTblClearSelection(Widget table) {
    if (!table_is(table)) return;
    table_state(table).ranges.clear();
    XbaeMatrixDeselectAll(table);
}

Widget XrtTblGetTextField(Widget table) {
    if (!table_is(table)) return nullptr;
    Widget text = nullptr;
    XtVaGetValues(table, XmNtextField, &text, nullptr);
    return text;
}

// Makes the label a sibling of the table and, in a form, ties its left and right edges to the
// table's so that they line up. In another kind of parent it is only created and managed, and
// placing it is up to that parent.
Widget XrtTblCreateLabel(Widget table, const char *name, const char *text, int location, int top_offset,
                         int bottom_offset) {
    if (!table_is(table)) return nullptr;
    Widget parent = XtParent(table);
    XrtXmString label_text(text);
    Arg args[] = {XrtArg(XmNlabelString, label_text.arg()), XrtArg(XmNalignment, XmALIGNMENT_CENTER)};
    Widget label = XmCreateLabel(parent, const_cast<char *>(name ? name : "label"), args, XtNumber(args));
    if (XmIsForm(parent)) {
        unsigned char attach = XmATTACH_NONE;
        Widget above = nullptr;
        // Read before it is changed below: the label takes over the place under whatever the table
        // hung from.
        XtVaGetValues(table, XmNtopAttachment, &attach, XmNtopWidget, &above, nullptr);
        // Puts the label between the table and what was above it. After label A, a second label B
        // hangs from A and the table from B, so labels stack downwards in the order they are made.
        if (location == 1) {
            XtVaSetValues(label, XmNleftAttachment, XmATTACH_OPPOSITE_WIDGET, XmNleftWidget, table,
                          XmNrightAttachment, XmATTACH_OPPOSITE_WIDGET, XmNrightWidget, table, XmNtopAttachment,
                          attach == XmATTACH_WIDGET ? XmATTACH_WIDGET : XmATTACH_FORM, XmNtopWidget, above,
                          XmNtopOffset, top_offset, nullptr);
            XtVaSetValues(table, XmNtopAttachment, XmATTACH_WIDGET, XmNtopWidget, label, XmNtopOffset, bottom_offset,
                          nullptr);
        } else {
            XtVaSetValues(label, XmNleftAttachment, XmATTACH_OPPOSITE_WIDGET, XmNleftWidget, table,
                          XmNrightAttachment, XmATTACH_OPPOSITE_WIDGET, XmNrightWidget, table, XmNtopAttachment,
                          XmATTACH_WIDGET, XmNtopWidget, table, XmNtopOffset, top_offset, XmNbottomOffset,
                          bottom_offset, nullptr);
        }
    }
    // Managed only after its attachments are set, so that the form lays it out in its final place.
    XtManageChild(label);
    return label;
}
