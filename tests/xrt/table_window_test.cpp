// The table widget on a private X server, set up like the user growth
// table: an option menu in column 0 of every row from the create-widget
// callback, 8 of 40 rows shown, typing through XTest into a number column
// whose validate callback refuses negatives, a read-only column, a click
// on a column label that sorts the rows, and selected ranges.
#include <gtest/gtest.h>

#include <X11/IntrinsicP.h>
#include <X11/keysym.h>
#include <Xbae/MatrixP.h>
#include <Xm/Form.h>
#include <Xm/PushB.h>
#include <Xm/RowColumn.h>
#include <Xm/ScrollBar.h>
#include <Xm/TextF.h>
#include <Xm/Xm.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "test_support.h"
#include "xrt_table.h"
#include "xrt_window.h"

// Xbae leaks the rendition it makes each time it gives the cell editor the
// table's font; the leak checker of the sanitizer build is told so, and
// records whole stacks (Xbae keeps no frame pointers) to see the function.
extern "C" const char *__lsan_default_suppressions() { return "leak:xbaeUpdateTextFieldFont\n"; }
extern "C" const char *__asan_default_options() { return "fast_unwind_on_malloc=0"; }

namespace {

using xrttest::XrtWindow;

// Written by the table's callbacks and read by the test. It is global for the same reason as the
// menu records, and a test must reset it before building its table.
struct GrowthSeen {
    std::vector<std::string> refused;   // why each refused edit was refused
    std::vector<std::pair<int, int>> entered;
    std::vector<XrtTblCallbackStruct> resizes;
    std::vector<XrtTblCallbackStruct> selects;
    int widgets_made = 0;
    std::string text;                   // the text the validate callback gave
};
GrowthSeen seen;

// The pulldown comes first because the option menu takes it as a creation argument. The option
// menu is returned unmanaged, for the caller or the table to place.
Widget growth_menu(Widget table, const std::string &name) {
    Widget pulldown = XmCreatePulldownMenu(table, const_cast<char *>((name + "_pulldown").c_str()), nullptr, 0);
    for (const char *label : {"Linear", "Compound"}) XtManageChild(XmCreatePushButton(pulldown, const_cast<char *>(label), nullptr, 0));
    Arg args[] = {{XmNsubMenuId, reinterpret_cast<XtArgVal>(pulldown)}};
    return XmCreateOptionMenu(table, const_cast<char *>(name.c_str()), args, XtNumber(args));
}

// Gives each row a menu of its own, since one widget cannot stand in many cells. The cell's widget
// arrives in the call data, and anything that is not a RowColumn is left alone. For row 5 the
// replacement is named "growthType5".
void create_widget_cb(Widget table, XtPointer, XtPointer call) {
    auto *cb = static_cast<XrtTblCallbackStruct *>(call);
    if (cb->reason != XRTTBL_REASON_CREATE_WIDGET || !XmIsRowColumn(cb->widget)) return;
    cb->widget = growth_menu(table, "growthType" + std::to_string(cb->row));
    ++seen.widgets_made;
}

// Refuses an edit by clearing doit, and rewrites an accepted one. "12abc" is refused as "float"
// and "-3" as "negative", while "12.5" becomes "12.50" and "7" becomes " 7.00", padded to five
// characters.
void validate_cb(Widget, XtPointer, XtPointer call) {
    auto *cb = static_cast<XrtTblCallbackStruct *>(call);
    // Leaves an edit alone that has already been refused, so no second reason is recorded.
    if (!cb->doit) return;
    double v = 0;
    if (!XrtTblIsFloat(cb->value, &v)) {
        seen.refused.push_back("float");
        cb->doit = False;
    } else if (v < 0) {
        seen.refused.push_back("negative");
        cb->doit = False;
    } else {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%5.2f", v);
        // The table reads cb->value after this function has returned, so it must point to the
        // global string and not to the local buffer.
        seen.text = buf;
        cb->value = seen.text.c_str();
    }
}

// Entering is reported; the last row cannot be entered.
void enter_cb(Widget, XtPointer, XtPointer call) {
    auto *cb = static_cast<XrtTblCallbackStruct *>(call);
    if (cb->reason != XRTTBL_REASON_ENTER_CELL) return;
    // Recorded before the refusal below, so an attempt on row 39 is seen even though it fails.
    seen.entered.emplace_back(cb->row, cb->column);
    if (cb->row == 39) cb->doit = False;
}

// Copies the struct because call data is valid only during the callback. Pointers inside the copy
// may not outlive it, so later checks should stay with the plain numbers.
void resize_cb(Widget, XtPointer, XtPointer call) { seen.resizes.push_back(*static_cast<XrtTblCallbackStruct *>(call)); }

// Compares as numbers, larger first: "12.50" against " 7.00" gives -1, and equal values give 0.
int descending(const char *a, const char *b) {
    double x = std::atof(a), y = std::atof(b);
    return x > y ? -1 : x < y ? 1 : 0;
}

void select_cb(Widget table, XtPointer, XtPointer call) {
    auto *cb = static_cast<XrtTblCallbackStruct *>(call);
    seen.selects.push_back(*cb);
    // Row -1 with the column label type means the header was clicked. The edit is committed before
    // the sort, so that its text lands in its own row before the rows move.
    if (cb->reason == XRTTBL_REASON_SELECT_END && cb->row == -1 && cb->select_type == XRTTBL_SELECT_COLUMN_LABEL) {
        XrtTblCommitEdit(table);
        XrtTblSortRows(table, cb->column, descending);
    }
}

// Build makes the table and must run before the helpers are used. The print test makes its own
// table and leaves this one null.
class XrtTableWindow : public XrtWindow {
  protected:
    Widget table = nullptr;
    std::vector<std::string> row_names;
    // Pointers into the strings of row_names, so that vector must not grow or change once these
    // are taken.
    std::vector<char *> row_labels;

    void Build() {
        Widget form = XmCreateForm(shell, const_cast<char *>("form"), nullptr, 0);
        XtManageChild(form);
        for (int r = 0; r < 40; ++r) {
            char name[32];
            std::snprintf(name, sizeof name, "class%02d", r + 1);
            row_names.emplace_back(name);
        }
        // A separate loop, because growing row_names moves its strings, and short ones keep their
        // characters inside the string object.
        for (std::string &n : row_names) row_labels.push_back(n.data());
        row_labels.push_back(nullptr);
        char l0[] = "Growth Type", l1[] = "Growth Value", l2[] = "Note";
        char *column_labels[] = {l0, l1, l2, nullptr};
        // Repaint is off while the cells are filled and is turned on again near the end of Build.
        Arg args[] = {{xrtTblNumRows, 40},
                      {xrtTblNumColumns, 3},
                      {xrtTblVisibleRows, 8},
                      {xrtTblVisibleColumns, 3},
                      {xrtTblRowLabels, reinterpret_cast<XtArgVal>(row_labels.data())},
                      {xrtTblColumnLabels, reinterpret_cast<XtArgVal>(column_labels)},
                      {xrtTblSelectionPolicy, XRTTBL_SELECT_MULTIRANGE},
                      {xrtTblRepaint, 0},
                      {XmNtopAttachment, XmATTACH_FORM},
                      {XmNleftAttachment, XmATTACH_FORM},
                      {XmNtopOffset, 4}};
        table = XtCreateManagedWidget("eugTable", xtXrtTableWidgetClass, form, args, XtNumber(args));
        XtAddCallback(table, xrtTblValidateCellCallback, validate_cb, nullptr);
        XtAddCallback(table, xrtTblSelectCallback, select_cb, nullptr);
        // Must be registered before the menu is put in column 0 below, or the rows would not get
        // menus of their own.
        XtAddCallback(table, xrtTblCreateWidgetCallback, create_widget_cb, nullptr);
        XtAddCallback(table, xrtTblEnterCellCallback, enter_cb, nullptr);
        XtAddCallback(table, xrtTblResizeCallback, resize_cb, nullptr);
        for (int r = 0; r < 40; ++r) {
            char value[32];
            std::snprintf(value, sizeof value, "%5.2f", r * 1.0);
            SetCell(r, 1, value);
            // The context picks the cell that the following context resources apply to. The user
            // data must be set before the next SetCell, which moves the context to column 2.
            XrtTblSetContext(table, r, 1);
            // Each row is tagged with its starting row plus one, so the sort check can tell where
            // a row came from: row 5 carries 6.
            XtVaSetValues(table, xrtTblUserDataContext, static_cast<std::intptr_t>(r + 1), nullptr);
            SetCell(r, 2, "fixed");
        }
        // Makes the whole of column 2 read-only, after its cells have been filled.
        XrtTblSetContext(table, XRTTBL_ALL, 2);
        XtVaSetValues(table, xrtTblEditableContext, 0, nullptr);
        XrtTblSetContext(table, XRTTBL_ALLCELLS, XRTTBL_ALLCELLS);
        XtVaSetValues(table, xrtTblPixelWidthContext, XRTTBL_VARIABLE, xrtTblAlignmentContext, 5, nullptr);
        // The menu made for no row, put in column 0 of every row.
        Widget menu = growth_menu(table, "growthType");
        XrtTblSetContext(table, XRTTBL_ALL, 0);
        XtVaSetValues(table, xrtTblWidgetContext, menu, nullptr);
        XtVaSetValues(table, xrtTblRepaint, 1, nullptr);
        XrtTblCreateLabel(table, "eugTitle", "User Growth", 1, 5, 5);
        // The size is set before realizing, so the window opens with it.
        XtVaSetValues(shell, XtNwidth, 560, XtNheight, 400, nullptr);
        XtRealizeWidget(shell);
        ASSERT_TRUE(Pump([&] { return Viewable(table); }));
        Pump([] { return false; }, 100);
    }

    // Leaves the table's context at (r, c), so a caller that relies on another context must set it
    // again.
    void SetCell(int r, int c, const char *text) {
        XrtTblSetContext(table, r, c);
        XmString s = XmStringCreateLocalized(const_cast<char *>(text));
        XtVaSetValues(table, xrtTblCellValueContext, s, nullptr);
        XmStringFree(s);
    }

    // Root position of a point `dx`, `dy` inside cell (r, c) (Xbae gives a
    // cell's place in the window of its scrolled cells).
    void CellPoint(int r, int c, int dx, int dy, int *x, int *y) {
        int cx = 0, cy = 0;
        // The result is relative to the window that clips the scrolled cells, hence the private
        // matrix header. It is translated to root coordinates because XTest moves the pointer
        // there. A negative dy on row 0 lands in the column labels.
        XbaeMatrixRowColToXY(table, r, c, &cx, &cy);
        Window child;
        Widget cells = reinterpret_cast<XbaeMatrixWidget>(table)->matrix.center_clip;
        XTranslateCoordinates(dpy, XtWindow(cells), DefaultRootWindow(dpy), cx + dx, cy + dy, x, y, &child);
    }

    // Moves the pointer first, so the button event happens at (x, y). Passing false releases the
    // button, which lets a drag be put together from separate calls.
    void Press(int x, int y, bool down) {
        XTestFakeMotionEvent(dpy, -1, x, y, 0);
        XTestFakeButtonEvent(dpy, 1, down, 0);
        XFlush(dpy);
    }

    // Presses and releases at one point, 6 pixels inside the cell's corner. The cell must be
    // scrolled into view, as this is a real pointer click.
    void ClickCell(int r, int c) {
        int x, y;
        CellPoint(r, c, 6, 6, &x, &y);
        Press(x, y, True);
        Press(x, y, False);
    }

    // Keys go to whatever has the focus. Latin-1 characters have keysyms equal to their codes, so
    // '1' is simply cast, while Return and Escape need their own. Shift is never held, so use
    // characters that need no Shift.
    void Type(const std::string &keys) {
        for (char ch : keys) {
            KeySym sym = ch == '-' ? XK_minus : ch == '.' ? XK_period : ch == '\n' ? XK_Return : ch == 27 ? XK_Escape
                                                                                                          : static_cast<KeySym>(ch);
            KeyCode code = XKeysymToKeycode(dpy, sym);
            XTestFakeKeyEvent(dpy, code, True, 0);
            XTestFakeKeyEvent(dpy, code, False, 0);
        }
        XFlush(dpy);
    }

    // What the cell editor shows.
    std::string FieldText() {
        char *v = nullptr;
        // Motif hands back a copy of the text, which has to be freed.
        XtVaGetValues(XrtTblGetTextField(table), XmNvalue, &v, nullptr);
        std::string text = v ? v : "";
        XtFree(v);
        return text;
    }

    // Asks for both the current cell and a visible editor, because either one alone could hold
    // before the cell is ready for typing.
    bool Editing(int r, int c) {
        int cr = -1, cc = -1;
        return XrtTblGetCurrentCell(table, &cr, &cc) && cr == r && cc == c && Viewable(XrtTblGetTextField(table));
    }

    // Types into cell (r, c) and ends the edit with Return.
    void Enter(int r, int c, const std::string &text) {
        ClickCell(r, c);
        // Keys typed before the editor opens would be lost, so this waits for it.
        ASSERT_TRUE(Pump([&] { return Editing(r, c); })) << r << "," << c;
        Type(text + "\n");
        // A fixed wait, since a refused edit gives no common sign of being finished. A refusal can
        // leave the editor open, and the test then sends Escape itself.
        Pump([] { return false; }, 150);
    }
};

TEST_F(XrtTableWindow, UserGrowthTableUnderXTest) {
    seen = {};
    Build();
    // One option menu per row from the create-widget callback, in column 0.
    EXPECT_EQ(seen.widgets_made, 40);
    Widget w5 = XbaeMatrixGetCellWidget(table, 5, 0);
    ASSERT_NE(w5, nullptr);
    EXPECT_EQ(std::string(XtName(w5)), "growthType5");
    // 8 of 40 rows shown, with a vertical scroll bar.
    EXPECT_EQ(XbaeMatrixVisibleRows(table), 8);
    bool scroll_bar = false;
    // The table is a composite widget, so its scroll bars are found by walking its children.
    auto *cw = reinterpret_cast<CompositeWidget>(table);
    for (Cardinal k = 0; k < cw->composite.num_children; ++k) {
        Widget child = cw->composite.children[k];
        unsigned char orientation = 0;
        if (!XmIsScrollBar(child)) continue;
        XtVaGetValues(child, XmNorientation, &orientation, nullptr);
        scroll_bar = scroll_bar || (orientation == XmVERTICAL && XtIsManaged(child) && Viewable(child));
    }
    EXPECT_TRUE(scroll_bar);
    // The title is looked up under the table's parent, so it is a sibling of the table and not a
    // child.
    EXPECT_NE(XtNameToWidget(XtParent(table), "eugTitle"), nullptr);
    vtest::SharedDisplay().Screenshot("xrt_table_user_growth", XtWindow(shell));

    // "-3" is refused: the cell keeps its text; Escape ends the edit.
    Enter(1, 1, "-3");
    EXPECT_EQ(seen.refused, std::vector<std::string>{"negative"});
    EXPECT_EQ(XrtTblCellText(table, 1, 1), " 1.00");
    Type("\x1b");
    // Escape must bring the cell's own text back into the editor before the next cell is clicked.
    ASSERT_TRUE(Pump([&] { return FieldText() == " 1.00"; }));
    // "12.5" is taken as the validate callback writes it.
    Enter(2, 1, "12.5");
    EXPECT_EQ(XrtTblCellText(table, 2, 1), "12.50");
    // "12abc" fails the float check.
    Enter(3, 1, "12abc");
    EXPECT_EQ(seen.refused, (std::vector<std::string>{"negative", "float"}));
    EXPECT_EQ(XrtTblCellText(table, 3, 1), " 3.00");
    Type("\x1b");
    ASSERT_TRUE(Pump([&] { return FieldText() == " 3.00"; }));

    EXPECT_EQ(seen.entered.back(), std::make_pair(3, 1));   // reason 108 for each cell entered

    // The current cell moved by the program, and its edit committed.
    ASSERT_TRUE(XrtTblTraverseToCell(table, 5, 1));
    ASSERT_TRUE(Pump([&] { return Editing(5, 1); }));
    // Writes straight to the editor without any keys, so the commit below alone has to run the
    // validation.
    XtVaSetValues(XrtTblGetTextField(table), XmNvalue, "7", nullptr);
    EXPECT_TRUE(XrtTblCommitEdit(table));
    EXPECT_EQ(XrtTblCellText(table, 5, 1), " 7.00");
    XtVaSetValues(XrtTblGetTextField(table), XmNvalue, "-7", nullptr);
    EXPECT_FALSE(XrtTblCommitEdit(table));
    EXPECT_EQ(XrtTblCellText(table, 5, 1), " 7.00");
    // Puts an acceptable text back, so the refused "-7" is not left in the editor when the next
    // move has to leave this cell.
    XtVaSetValues(XrtTblGetTextField(table), XmNvalue, " 7.00", nullptr);
    // The enter callback refuses the last row.
    std::size_t entered = seen.entered.size();
    EXPECT_FALSE(XrtTblTraverseToCell(table, 39, 1));
    // A larger count shows the enter callback was asked about row 39, so the refusal came from
    // there and not from an earlier failure.
    ASSERT_GT(seen.entered.size(), entered);
    EXPECT_EQ(seen.entered.back(), std::make_pair(39, 1));
    EXPECT_TRUE(XrtTblTraverseToCell(table, 0, 1));
    Pump([] { return false; }, 100);

    // The read-only column cannot be entered.
    ClickCell(0, 2);
    Pump([] { return false; }, 200);
    // Had the cell opened for editing, this would have replaced or extended "fixed".
    Type("zz\n");
    Pump([] { return false; }, 100);
    EXPECT_EQ(XrtTblCellText(table, 0, 2), "fixed");

    // A click on the "Growth Value" label: reason 130, row -1, and the rows
    // sorted by it with their user data and labels.
    seen.selects.clear();
    int x, y;
    // Six pixels above the top of row 0 is inside the label of column 1.
    CellPoint(0, 1, 6, -6, &x, &y);
    Press(x, y, True);
    Press(x, y, False);
    ASSERT_TRUE(Pump([&] { return !seen.selects.empty(); }));
    EXPECT_EQ(seen.selects.back().reason, XRTTBL_REASON_SELECT_END);
    EXPECT_EQ(seen.selects.back().row, -1);
    EXPECT_EQ(seen.selects.back().column, 1);
    EXPECT_EQ(seen.selects.back().select_type, XRTTBL_SELECT_COLUMN_LABEL);
    double last = 1e9;
    for (int r = 0; r < 40; ++r) {
        double v = std::atof(XrtTblCellText(table, r, 1).c_str());
        // Less or equal, because two rows hold 7.00: the edited row 5 and the untouched row 7.
        EXPECT_LE(v, last) << r;
        last = v;
        XtPointer data = nullptr;
        XrtTblSetContext(table, r, 1);
        XtVaGetValues(table, xrtTblUserDataContext, &data, nullptr);
        int id = static_cast<int>(reinterpret_cast<std::intptr_t>(data));
        // The user data minus one is the starting row and also its starting value, so id 40 must
        // show 39. Two rows were edited: id 3, row 2, holds 12.5 and id 6, row 5, holds 7.
        EXPECT_DOUBLE_EQ(v, id == 3 ? 12.5 : id == 6 ? 7.0 : id - 1.0) << r;
        EXPECT_EQ(XrtTblCellText(table, r, XRTTBL_LABEL), row_names[id - 1]) << r;
        // The menus must move with their rows too: the row with id 40 still has "growthType39".
        EXPECT_EQ(std::string(XtName(XbaeMatrixGetCellWidget(table, r, 0))), "growthType" + std::to_string(id - 1));
    }
    Pump([] { return false; }, 200);
    vtest::SharedDisplay().Screenshot("xrt_table_sorted", XtWindow(shell));

    // A drag over the read-only column selects a range: 129 then 130.
    seen.selects.clear();
    CellPoint(4, 2, 6, 6, &x, &y);
    Press(x, y, True);
    CellPoint(6, 2, 6, 6, &x, &y);
    // Moves with the button still held, which makes this a drag; the pause that follows lets the
    // table see the motion before the release.
    XTestFakeMotionEvent(dpy, -1, x, y, 0);
    XFlush(dpy);
    Pump([] { return false; }, 50);
    Press(x, y, False);
    ASSERT_TRUE(Pump([&] { return seen.selects.size() >= 2; }));
    EXPECT_EQ(seen.selects.front().reason, XRTTBL_REASON_SELECT_BEGIN);
    EXPECT_EQ(seen.selects.back().reason, XRTTBL_REASON_SELECT_END);
    // A range is first row, first column, last row, last column, so this covers rows 4 to 6 of
    // column 2.
    EXPECT_EQ(XrtTblGetSelectedRanges(table), (std::vector<XrtTblRange>{{4, 2, 6, 2}}));
    EXPECT_TRUE(XbaeMatrixIsCellSelected(table, 5, 2));
    // Columns of -1 stand for whole rows, which is why cell (11, 0) counts as selected. With true
    // the range is added to the one already there.
    XrtTblSelectRange(table, {10, -1, 12, -1}, true);
    EXPECT_EQ(XrtTblGetSelectedRanges(table), (std::vector<XrtTblRange>{{4, 2, 6, 2}, {10, -1, 12, -1}}));
    EXPECT_TRUE(XbaeMatrixIsCellSelected(table, 11, 0));
    XrtTblClearSelection(table);
    EXPECT_TRUE(XrtTblGetSelectedRanges(table).empty());

    // A new size is reported with reason 126.
    seen.resizes.clear();
    // XtResizeWidget calls the widget's resize method directly, so the callback has run by the
    // next line without pumping events.
    XtResizeWidget(table, table->core.width + 40, table->core.height + 20, table->core.border_width);
    ASSERT_FALSE(seen.resizes.empty());
    EXPECT_EQ(seen.resizes.back().reason, XRTTBL_REASON_RESIZE);
    EXPECT_EQ(seen.resizes.back().width, table->core.width);
}

TEST_F(XrtTableWindow, PrintDialogWritesFiftyRowsOnTwoPages) {
    Widget t = XtVaCreateManagedWidget("printTable", xtXrtTableWidgetClass, shell, xrtTblNumRows, 50,
                                       xrtTblNumColumns, 3, nullptr);
    // Takes the block from the table so that its size matches: 50 rows of 3 columns give 150
    // texts, stored row by row. Cell (49, 2) is at 49 * 3 + 2 = 149, the last index.
    XrtTblCellValueBlock block = XrtTblGetCellValues(t);
    ASSERT_EQ(block.texts.size(), 150u);
    for (int r = 0; r < 50; ++r)
        for (int c = 0; c < 3; ++c) {
            char text[32];
            std::snprintf(text, sizeof text, "r%dc%d", r, c);
            block.texts[r * 3 + c] = text;
        }
    XrtTblSetCellValues(t, block);
    EXPECT_EQ(XrtTblCellText(t, 49, 2), "r49c2");
    XtRealizeWidget(shell);
    vtest::TempDir dir;
    std::string ps = dir.file("table.ps");
    Widget dialog = XrtShowTablePrintDialog(shell, t);
    ASSERT_NE(dialog, nullptr);
    bool gone = false;
    XtAddCallback(
        dialog, XtNdestroyCallback, [](Widget, XtPointer f, XtPointer) { *static_cast<bool *>(f) = true; }, &gone);
    Widget ok = XtNameToWidget(dialog, "*OK_button");
    ASSERT_TRUE(Pump([&] { return Viewable(ok); }));
    // Replaces the dialog's file name, so the output goes to the temporary directory.
    XmTextFieldSetString(XtNameToWidget(dialog, "*fileText"), const_cast<char *>(ps.c_str()));
    Click(ok);
    // The file is read after the dialog has gone, so the wait must come before the checks on it.
    ASSERT_TRUE(Pump([&] { return gone; }));
    xrttest::ExpectRenderablePostScript(ps);
    // The rows run across two pages.
    std::FILE *f = std::fopen(ps.c_str(), "r");
    ASSERT_NE(f, nullptr);
    char line[512];
    int showpages = 0;
    // Counts lines that start with the page comment. A "%%Pages:" line does not match, as its s
    // comes before the colon.
    while (std::fgets(line, sizeof line, f))
        if (std::string(line).rfind("%%Page:", 0) == 0) ++showpages;
    std::fclose(f);
    EXPECT_EQ(showpages, 2);
}

}  // namespace
