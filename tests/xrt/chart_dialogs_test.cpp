// The styles and print dialogs of a chart on a private X server: a choice
// changes the chart at once, the print dialog writes a PostScript page that
// Ghostscript renders, and a failed write keeps the dialog open.
#include <gtest/gtest.h>

#include <Xm/MessageB.h>
#include <Xm/PushB.h>
#include <Xm/TextF.h>
#include <Xm/Xm.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "test_support.h"
#include "xrt_tools.h"
#include "xrt_window.h"

namespace {

using xrttest::A;
using xrttest::XrtWindow;

using DataPtr = std::unique_ptr<XrtData, void (*)(XrtData *)>;

// The returned pointer owns the data and frees it through XrtDestroyData at the end of the test.
// The charts are handed only data.get(), so the test must hold this pointer while a chart uses it.
DataPtr two_sets() {
    DataPtr d(XrtMakeData(1, 2, 4, true), [](XrtData *p) { XrtDestroyData(p, true); });
    // Rows are sets and columns are points. The pixel checks use point 1, where set 0 has 25 and
    // set 1 has 35.
    const float values[2][4] = {{10, 25, 40, 15}, {20, 35, 10, 30}};
    for (int s = 0; s < 2; ++s)
        for (int p = 0; p < 4; ++p) d->y[s][p] = values[s][p];
    return d;
}

// Runs the item's activate callbacks directly, without posting the menu or moving the pointer.
// They have all run when this returns. The event in the call data is null, so a callback reached
// this way cannot rely on one.
void choose(Widget item) {
    XmPushButtonCallbackStruct cb{XmCR_ACTIVATE, nullptr, 1};
    XtCallCallbacks(item, XmNactivateCallback, &cb);
}

class XrtChartDialogs : public XrtWindow {
  protected:
    // The middle of bar (set, point).
    std::pair<int, int> BarMiddle(Widget g, int set, int point) {
        XrtRect r;
        // EXPECT rather than ASSERT, since a fatal assertion needs a function that returns void.
        EXPECT_TRUE(XrtGraphLayout(g).BarRect(0, set, point, &r));
        return {r.x + r.width / 2, r.y + r.height / 2};
    }
};

TEST_F(XrtChartDialogs, StylesDialogChangesOneSetAtOnce) {
    DataPtr data = two_sets();
    char s0[] = "Reads", s1[] = "Writes";
    char *labels[] = {s0, s1, nullptr};
    // The caller's style list is copied: it may go before the chart does.
    auto blue = std::make_unique<XrtDataStyle>(XrtDataStyle{"Blue", 2, 2, 1, 1, "black", 5});
    auto red = std::make_unique<XrtDataStyle>(XrtDataStyle{"Red", 2, 2, 1, 1, "black", 5});
    // Like the labels, the list ends at a null pointer; no count is passed.
    std::vector<const XrtDataStyle *> styles = {blue.get(), red.get(), nullptr};
    Widget g = Show({A(xrtData, reinterpret_cast<XtArgVal>(data.get())), A(xrtType, XRT_TYPE_BAR),
                     A(xrtSetLabels, reinterpret_cast<XtArgVal>(labels)),
                     A(xrtDataStyles, reinterpret_cast<XtArgVal>(styles.data())),
                     A(xrtDataAreaBackgroundColor, reinterpret_cast<XtArgVal>("White"))});
    // Freed before the first read of a style, so the "Red" below can only come from the chart's
    // own copy.
    blue.reset();
    red.reset();
    styles.clear();
    EXPECT_STREQ(XrtGetNthDataStyle(g, 1, 1)->color, "Red");

    EXPECT_EQ(MtShowStylesDialog(shell, g, 1, 2), nullptr);   // no third set
    EXPECT_EQ(MtShowStylesDialog(shell, g, 2, 0), nullptr);   // no y2 data
    // The arguments after the chart are the axis and the set counted from 0, so 1, 1 opens on the
    // set labelled "Writes".
    Widget dialog = XrtShowStylesDialog(shell, g, 1, 1);
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(Pump([&] { return Viewable(dialog); }));
    // It stands over its chart's window; moved aside, the chart's pixels
    // below can be read.
    {
        Window child = 0;
        int dx = 0, dy = 0, sx = 0, sy = 0;
        // Both origins are translated to root window coordinates, because the dialog and the
        // chart's shell are separate windows. The child result is required by the call and not
        // used.
        XTranslateCoordinates(dpy, XtWindow(dialog), DefaultRootWindow(dpy), 0, 0, &dx, &dy, &child);
        XTranslateCoordinates(dpy, XtWindow(shell), DefaultRootWindow(dpy), 0, 0, &sx, &sy, &child);
        Dimension dw = 0, dh = 0, sw = 0, sh = 0;
        XtVaGetValues(dialog, XmNwidth, &dw, XmNheight, &dh, nullptr);
        XtVaGetValues(shell, XmNwidth, &sw, XmNheight, &sh, nullptr);
        // The dialog's centre must fall inside the shell. With a shell 600 wide at x 100, a dialog
        // 200 wide at x 300 has its centre at 400, within 100..699.
        EXPECT_TRUE(dx + dw / 2 >= sx && dx + dw / 2 < sx + sw && dy + dh / 2 >= sy && dy + dh / 2 < sy + sh);
        const int right = WidthOfScreen(XtScreen(dialog)) - dw, bottom = HeightOfScreen(XtScreen(dialog)) - dh;
        XtVaSetValues(dialog, XmNx, right, XmNy, bottom, nullptr);
        XMoveWindow(dpy, XtWindow(dialog), right, bottom);
        XSync(dpy, False);
        // Uncovering the chart may need a repaint, which takes event handling, so the pixel is
        // polled rather than read once after the XSync.
        ASSERT_TRUE(Pump([&] {
            const auto [x, y] = BarMiddle(g, 1, 1);
            return Pixel(g, x, y) == Rgb("Red");
        }));
    }
    Widget title = XtNameToWidget(dialog, "*setLabel");
    ASSERT_NE(title, nullptr);
    XmString s = nullptr;
    XtVaGetValues(title, XmNlabelString, &s, nullptr);
    // The unparsed text and the label string fetched above are both copies the caller frees, one
    // with XtFree and the other with XmStringFree.
    char *text = static_cast<char *>(XmStringUnparse(s, nullptr, XmCHARSET_TEXT, XmCHARSET_TEXT, nullptr, 0, XmOUTPUT_ALL));
    EXPECT_STREQ(text, "Writes");
    XtFree(text);
    XmStringFree(s);
    // The menus show the set's style.
    Widget shown = nullptr;
    XtVaGetValues(XtNameToWidget(dialog, "*colorMenu"), XmNmenuHistory, &shown, nullptr);
    EXPECT_EQ(shown, XtNameToWidget(dialog, "*colorMenu_pulldown.Red"));
    vtest::SharedDisplay().Screenshot("xrt_styles_dialog", XtWindow(dialog));

    auto [px, py] = BarMiddle(g, 1, 1);
    // The steps build on each other. Without a fill the data area's white background shows
    // through, and the solid fill then brings back Gold, so changing the fill must not lose the
    // colour.
    struct Step {
        const char *item;
        const char *pixel;   // the colour in the middle of bar (1, 1) after it
    } steps[] = {{"*colorMenu_pulldown.Gold", "Gold"},
                 {"*fillMenu_pulldown.None", "White"},
                 {"*fillMenu_pulldown.Solid", "Gold"}};
    for (const Step &step : steps) {
        Widget item = XtNameToWidget(dialog, step.item);
        ASSERT_NE(item, nullptr) << step.item;
        choose(item);
        // The loop runs no event handling of its own before reading the pixel, so the redraw has
        // to come from the callback itself. XSync makes the server finish the drawing first.
        XSync(dpy, False);
        EXPECT_EQ(Pixel(g, px, py), Rgb(step.pixel)) << step.item;
    }
    // These choices do not show in the middle of a bar, so they are checked through the stored
    // style below.
    for (const char *item : {"*lineMenu_pulldown.Dotted", "*widthMenu_pulldown.w3", "*pointMenu_pulldown.Circle",
                             "*sizeMenu_pulldown.s9"}) {
        ASSERT_NE(XtNameToWidget(dialog, item), nullptr) << item;
        choose(XtNameToWidget(dialog, item));
    }
    const XrtDataStyle *st = XrtGetNthDataStyle(g, 1, 1);
    EXPECT_STREQ(st->color, "Gold");
    EXPECT_EQ(st->fill_pattern, 2);
    EXPECT_EQ(st->line_pattern, 4);
    EXPECT_EQ(st->line_width, 3);
    EXPECT_EQ(st->point_style, 4);
    EXPECT_EQ(st->point_size, 9);
    // The other set keeps its style.
    EXPECT_STREQ(XrtGetNthDataStyle(g, 1, 0)->color, "Blue");
    auto [qx, qy] = BarMiddle(g, 0, 1);
    EXPECT_EQ(Pixel(g, qx, qy), Rgb("Blue"));

    // The dialog goes with its chart.
    bool gone = false;
    XtAddCallback(
        dialog, XtNdestroyCallback, [](Widget, XtPointer f, XtPointer) { *static_cast<bool *>(f) = true; }, &gone);
    // Destruction can finish later than this call, so the flag is awaited. It must outlive the
    // dialog, whose callback writes to it.
    XtDestroyWidget(g);
    EXPECT_TRUE(Pump([&] { return gone; }));
}

TEST_F(XrtChartDialogs, PrintDialogWritesAPostScriptPage) {
    DataPtr data = two_sets();
    Widget g = Show({A(xrtData, reinterpret_cast<XtArgVal>(data.get())), A(xrtType, XRT_TYPE_BAR)});
    vtest::TempDir dir;
    bool gone = false;
    auto note_gone = [](Widget, XtPointer f, XtPointer) { *static_cast<bool *>(f) = true; };

    // A folder that does not exist: the message says so, the dialog stays.
    std::string missing = dir.file("missing/cp_graph.ps");
    // The "missing" folder is never created, so the write must fail.
    Widget dialog = show_cp_graph_print_dialog(g, "ps", missing.c_str());
    ASSERT_NE(dialog, nullptr);
    XtAddCallback(dialog, XtNdestroyCallback, note_gone, &gone);
    Widget ok = XtNameToWidget(dialog, "*OK_button");
    ASSERT_TRUE(Pump([&] { return Viewable(ok); }));
    char *value = XmTextFieldGetString(XtNameToWidget(dialog, "*fileText"));
    EXPECT_EQ(std::string(value), missing);
    XtFree(value);
    vtest::SharedDisplay().Screenshot("xrt_print_dialog", XtWindow(dialog));
    Click(ok);
    Widget message = nullptr;
    // The box is looked up afresh on each poll, and message keeps the widget that passed the test.
    ASSERT_TRUE(Pump([&] { return Viewable(message = XtNameToWidget(dialog, "*MtMessageDialog")); }));
    EXPECT_FALSE(gone);
    EXPECT_FALSE(std::filesystem::exists(missing));
    Click(XmMessageBoxGetChild(message, XmDIALOG_OK_BUTTON));
    // A lookup by name also finds unmapped widgets, so this waits for the box to be destroyed, not
    // just hidden, before OK is clicked again.
    ASSERT_TRUE(Pump([&] { return !XtNameToWidget(dialog, "*MtMessageDialog"); }));

    // The name typed in instead: written, and the dialog closes.
    std::string ps = dir.file("cp_graph.ps");
    XmTextFieldSetString(XtNameToWidget(dialog, "*fileText"), const_cast<char *>(ps.c_str()));
    Click(ok);
    // From here on dialog and ok point to destroyed widgets; dialog is assigned again before its
    // next use.
    ASSERT_TRUE(Pump([&] { return gone; }));
    xrttest::ExpectRenderablePostScript(ps);

    // The planner's name for the same dialog; Cancel closes it.
    gone = false;
    // The flag is still true from the first dialog and had to be cleared, or the last wait would
    // pass at once.
    dialog = MtShowGraphPrintDialog(g, "ps", "workload_mix_graph.ps");
    ASSERT_NE(dialog, nullptr);
    XtAddCallback(dialog, XtNdestroyCallback, note_gone, &gone);
    Widget cancel = XtNameToWidget(dialog, "*Cancel_button");
    ASSERT_TRUE(Pump([&] { return Viewable(cancel); }));
    Click(cancel);
    EXPECT_TRUE(Pump([&] { return gone; }));
    // Without a chart there is no dialog, and the caller gets null.
    EXPECT_EQ(show_cp_graph_print_dialog(nullptr, "ps", "x.ps"), nullptr);
}

}  // namespace
