// The graph tools the analyzer's and the planner's windows share, under
// Xvfb: the graph properties dialog driven through XTest, its counter
// fields, value labels and the data-style action, on a chart of their own.
#include <gtest/gtest.h>

#include <X11/IntrinsicP.h>
#include <X11/Shell.h>
#include <Xm/Form.h>
#include <Xm/TextF.h>
#include <Xm/ToggleB.h>

#include <string>
#include <vector>

#include "di_graph_tools.h"
#include "mx_lib.h"
#include "window_fixture.h"
#include "xrt_graph.h"
#include "xrt_graph_draw.h"

namespace {

// The number of a "graph_widget_<n>" name, -1 for any other.
int NameNumber(const std::string &name) {
    // The prefix must stand at the very start: "graph_widget_12" gives 12. Digits must follow it,
    // since std::stoi throws when there are none.
    const std::string prefix = "graph_widget_";
    if (name.rfind(prefix, 0) != 0) return -1;
    return std::stoi(name.substr(prefix.size()));
}

// Holds one chart per test. ShowGraph comes first, because OpenDialog and the readers below use
// the shell and graph it stores.
class GraphTools : public ditest::WindowTest {
  protected:
    // The order matters: the graph refers to the data, so the shell goes first, the pending events
    // are pumped to let the destruction finish, and the data is freed last. The null checks cover
    // tests that end before ShowGraph has made them.
    void TearDown() override {
        if (top_) XtDestroyWidget(top_);
        mxtest::PumpPending();
        if (data_) XrtDestroyData(data_, true);
    }

    // A shell holding the chart "DiGraphWidget" of two sets of three points
    // (the first all zero), shown.
    void ShowGraph(std::vector<Arg> args) {
        // Two sets of three points. Only set 1 is filled, with a zero in its middle; the value
        // label test relies on both the empty set and that zero.
        data_ = XrtMakeData(1, 2, 3, true);
        const float values[] = {1.5f, 0.0f, 2.25f};
        for (int i = 0; i < 3; ++i) data_->Set(1)[i] = values[i];
        top_ = XtVaAppCreateShell("graph_tools", "GraphTools", topLevelShellWidgetClass, display, XmNwidth, 500,
                                  XmNheight, 320, nullptr);
        Widget form = XtVaCreateManagedWidget("form", xmFormWidgetClass, top_, nullptr);
        // The caller's resources come first and the shared ones are appended. args is taken by
        // value so that it can grow here.
        args.push_back({xrtData, reinterpret_cast<XtArgVal>(data_)});
        args.push_back({XmNwidth, 480});
        args.push_back({XmNheight, 300});
        graph_ = XtCreateManagedWidget("DiGraphWidget", xtXrtGraphWidgetClass, form, args.data(),
                                       static_cast<Cardinal>(args.size()));
        XtRealizeWidget(top_);
        ASSERT_TRUE(mxtest::PumpUntil([this] { return mxtest::IsShown(graph_); }));
    }

    // Opens a properties dialog on the chart and answers its shell, shown.
    Widget OpenDialog() {
        // Xt keeps a shell's popups in a list, new ones at the end. The count taken beforehand is
        // therefore the index of the new dialog, even when another dialog is already open.
        const Cardinal before = top_->core.num_popups;
        EXPECT_EQ(diGPcreateCB(graph_), graph_);
        if (top_->core.num_popups != before + 1) return nullptr;
        Widget shell = top_->core.popup_list[before];
        EXPECT_STREQ(XtName(shell), "PropDialog_shell");
        EXPECT_TRUE(mxtest::PumpUntil([shell] { return mxtest::IsShown(shell); }));
        return shell;
    }

    // Fits int-sized resources only, since Xt writes the value straight through the pointer. The
    // -1 shows when nothing was written.
    int GraphInt(char *resource) const {
        int value = -1;
        XtVaGetValues(graph_, resource, &value, nullptr);
        return value;
    }

    // Motif answers an allocated copy, which the caller must release with XtFree once the string
    // has been taken from it.
    static std::string Text(Widget field) {
        char *text = XmTextFieldGetString(field);
        std::string out = text ? text : "";
        XtFree(text);
        return out;
    }

    // False both for a toggle that is off and for a name that finds no widget.
    static bool IsSet(Widget dialog, const char *name) {
        Widget toggle = XtNameToWidget(dialog, name);
        return toggle && XmToggleButtonGetState(toggle);
    }

    // The up and down arrows beside a counter's text field.
    static void Arrows(Widget text, Widget *up, Widget *down) {
        // Relies on the counter's layout: the text field's parent has three children, and the
        // third holds the up arrow and then the down arrow. The lists belong to the widgets and
        // must not be freed.
        WidgetList children = nullptr;
        Cardinal count = 0;
        XtVaGetValues(XtParent(text), XmNchildren, &children, XmNnumChildren, &count, nullptr);
        ASSERT_EQ(count, 3u);
        Widget arrows = children[2];
        XtVaGetValues(arrows, XmNchildren, &children, XmNnumChildren, &count, nullptr);
        ASSERT_EQ(count, 2u);
        *up = children[0];
        *down = children[1];
    }

    Widget top_ = nullptr;
    Widget graph_ = nullptr;
    XrtData *data_ = nullptr;
};

// Checks the text an edit would give, before the field takes it. The range from start up to but
// not including end is replaced: "123" with 1 to 2 replaced by nothing gives "13", and "45" with 5
// to 9, past its end, gives "456".
TEST(CounterText, TheEditedTextAndWhatACounterTakes) {
    const struct {
        const char *current;
        XmTextPosition start, end;
        const char *inserted;
        const char *expected;
    } edits[] = {
        {"12", 2, 2, "3", "123"},  {"123", 1, 2, "", "13"},    {"123", 0, 3, "-", "-"},
        {"", 0, 0, "-5", "-5"},    {"45", 0, 0, "+", "+45"},   {"45", 5, 9, "6", "456"},  // past the end: appended
    };
    for (const auto &e : edits) {
        std::string inserted = e.inserted;
        // The block points into the inserted string, which must live until the call below is done.
        XmTextBlockRec block{inserted.data(), static_cast<int>(inserted.size()), XmFMT_8_BIT};
        XmTextVerifyCallbackStruct edit{};
        edit.startPos = e.start;
        edit.endPos = e.end;
        edit.text = &block;
        EXPECT_EQ(diVerifiedText(e.current, &edit), e.expected) << e.current << " " << e.inserted;
    }
    // An empty text and a lone sign are allowed whatever the range, as a number is typed through
    // them. Otherwise both limits count as inside: -45 passes for -45 to 45 and -46 does not. The
    // twenty-digit text must be refused, not wrap round into the range.
    const struct {
        const char *text;
        int minimum, maximum;
        bool allowed;
    } checks[] = {
        {"", 0, 500, true},       {"-", 0, 500, true},     {"+", 0, 500, true},  {"-5", 0, 500, false},
        {"500", 0, 500, true},    {"501", 0, 500, false},  {"-45", -45, 45, true}, {"-46", -45, 45, false},
        {"4a", 0, 500, false},    {"--1", -5, 5, false},   {"1-", -5, 5, false},  {" 1", 0, 5, false},
        {"99999999999999999999", 0, 500, false},
    };
    for (const auto &c : checks) {
        EXPECT_EQ(diCounterTextAllowed(c.text, c.minimum, c.maximum), c.allowed) << c.text;
    }
    // The texts allowed while typing have a value too: a lone sign and an empty text both count as
    // 0.
    EXPECT_EQ(diCounterTextValue("-"), 0);
    EXPECT_EQ(diCounterTextValue(""), 0);
    EXPECT_EQ(diCounterTextValue("-45"), -45);
    EXPECT_EQ(diCounterTextValue("+7"), 7);
}

// A format must hold exactly one conversion for a double; "%%" does not count as one. Anything
// else, a null format included, gives an empty label, so a "%s" never meets a double.
TEST(ValueLabel, FormatsOneDoubleAndRefusesOtherFormats) {
    const struct {
        const char *format;
        double value;
        const char *expected;
    } cases[] = {
        {"%.2f", 1.5, "1.50"},
        {"%.1f%%", 50, "50.0%"},
        {"%8.3lf", 2.5, "   2.500"},
        {"%.10f", 123456789.5, "123456789.5000000000"},   // longer than the old 19 characters
        {"%d", 1, ""},
        {"%s", 1, ""},
        {"%f %f", 1, ""},
        {"no conversion", 1, ""},
        {"%", 1, ""},
    };
    for (const auto &c : cases) EXPECT_EQ(diValueLabel(c.format, c.value), c.expected) << c.format;
    EXPECT_EQ(diValueLabel(nullptr, 1), "");
}

// Compares with the first number seen, not with a fixed one, because names may already have been
// given out in the same process.
TEST(GraphWidgetName, CountsOnFromCallToCall) {
    const int first = NameNumber(diNextGraphWidgetName());
    ASSERT_GE(first, 0);
    EXPECT_EQ(NameNumber(diNextGraphWidgetName()), first + 1);
    EXPECT_EQ(NameNumber(diNextGraphWidgetName()), first + 2);
}

// Drives the field with real key presses: each refused key must leave the text as it was, and
// Return passes the value to the graph.
TEST_F(GraphTools, DepthFieldTakesOnlyNumbersInItsRange) {
    ShowGraph({{xrtGraphDepth, 7}});
    Widget dialog = OpenDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(mxtest::ShellTitle(dialog), "Graph Properties");
    Pixmap icon = None;
    XtVaGetValues(dialog, XmNiconPixmap, &icon, nullptr);
    Window root = 0;
    int x = 0, y = 0;
    unsigned icon_width = 0, icon_height = 0, border = 0, depth_bits = 0;
    // A pixmap is a drawable like a window, so its size can be asked of the server in the same
    // way.
    ASSERT_TRUE(XGetGeometry(XtDisplay(dialog), icon, &root, &x, &y, &icon_width, &icon_height, &border, &depth_bits));
    EXPECT_EQ(icon_width, 50u);
    EXPECT_EQ(icon_height, 50u);
    Widget depth = XtNameToWidget(dialog, "*depthCounterText");
    ASSERT_NE(depth, nullptr);
    EXPECT_EQ(Text(depth), "7");

    // Cleared, then typed into as a user would.
    XmTextFieldSetString(depth, const_cast<char *>(""));
    // The click gives the field the keyboard focus that the typed keys need.
    ditest::Click(depth);
    ditest::TypeText("-");
    EXPECT_TRUE(mxtest::PumpUntil([&] { return Text(depth) == "-"; })) << Text(depth);
    // "-5" is refused: the backspace then leaves nothing.
    {
        const mxtest::LeaksIgnored refused_edits;
        ditest::TypeText("5");
        // The backspace tells the two cases apart: had the 5 been taken, "-" would be left over
        // from "-5".
        ditest::PressKey("BackSpace");
        EXPECT_TRUE(mxtest::PumpUntil([&] { return Text(depth).empty(); })) << Text(depth);
    }
    // A lone minus sign passes 0.
    ditest::TypeText("-");
    ditest::PressKey("Return");
    EXPECT_TRUE(mxtest::PumpUntil([&] { return GraphInt(xrtGraphDepth) == 0; })) << GraphInt(xrtGraphDepth);
    // Leaves the field empty, so that the next number is typed from nothing.
    ditest::PressKey("BackSpace");
    // "501" is refused after "50"; the "0" that follows makes 500.
    {
        const mxtest::LeaksIgnored refused_edits;
        ditest::TypeText("5010");
        EXPECT_TRUE(mxtest::PumpUntil([&] { return Text(depth) == "500"; })) << Text(depth);
    }
    ditest::PressKey("Return");
    EXPECT_TRUE(mxtest::PumpUntil([&] { return GraphInt(xrtGraphDepth) == 500; })) << GraphInt(xrtGraphDepth);
    mxtest::Snap(dialog, "graph_properties");
}

// Both counters start one step short of a limit, 44 and -44, so that a single click reaches it.
TEST_F(GraphTools, ArrowsStopAtTheLimits) {
    ShowGraph({{xrtGraphInclination, 44}, {xrtGraphRotation, -44}});
    Widget dialog = OpenDialog();
    ASSERT_NE(dialog, nullptr);
    Widget incline = XtNameToWidget(dialog, "*inclineCounterText");
    Widget rotate = XtNameToWidget(dialog, "*rotateCounterText");
    ASSERT_NE(incline, nullptr);
    ASSERT_NE(rotate, nullptr);
    Widget up = nullptr, down = nullptr;
    Arrows(incline, &up, &down);
    ditest::Click(up);
    EXPECT_TRUE(mxtest::PumpUntil([&] { return Text(incline) == "45"; })) << Text(incline);
    EXPECT_EQ(GraphInt(xrtGraphInclination), 45);
    // At the maximum the up arrow does nothing; the down arrow still steps.
    XtVaSetValues(graph_, xrtGraphInclination, 0, nullptr);
    XtCallCallbacks(up, XmNactivateCallback, nullptr);
    EXPECT_EQ(Text(incline), "45");
    EXPECT_EQ(GraphInt(xrtGraphInclination), 0);
    XtCallCallbacks(down, XmNactivateCallback, nullptr);
    EXPECT_EQ(Text(incline), "44");
    EXPECT_EQ(GraphInt(xrtGraphInclination), 44);

    Arrows(rotate, &up, &down);
    ditest::Click(down);
    EXPECT_TRUE(mxtest::PumpUntil([&] { return Text(rotate) == "-45"; })) << Text(rotate);
    EXPECT_EQ(GraphInt(xrtGraphRotation), -45);
    // The same trick at the minimum: 3 must survive, which shows that the press did not even write
    // -45 again.
    XtVaSetValues(graph_, xrtGraphRotation, 3, nullptr);
    XtCallCallbacks(down, XmNactivateCallback, nullptr);
    EXPECT_EQ(Text(rotate), "-45");
    EXPECT_EQ(GraphInt(xrtGraphRotation), 3);

    // An empty text steps from 0.
    XmTextFieldSetString(incline, const_cast<char *>(""));
    // Fetched anew, as up and down still point at the rotation's arrows.
    Arrows(incline, &up, &down);
    XtCallCallbacks(up, XmNactivateCallback, nullptr);
    EXPECT_EQ(Text(incline), "1");
}

// One toggle row and one width field serve several elements, and the chosen element decides what
// they show and change. Each element gets its own type and width, so that a mix-up between them
// shows.
TEST_F(GraphTools, BorderSectionFollowsTheChosenElement) {
    ShowGraph({{xrtGraphBorder, 5}, {xrtGraphBorderWidth, 3}, {xrtLegendBorder, 3}, {xrtLegendBorderWidth, 4},
               {xrtHeaderBorder, 2}, {xrtHeaderBorderWidth, 1}});
    Widget dialog = OpenDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(IsSet(dialog, "*bordergraph"));
    // Type 5 has no toggle: none is set.
    for (const char *name : {"*bt_none", "*bt_3d_out", "*bt_3d_in", "*bt_shadow", "*bt_plain"}) {
        EXPECT_FALSE(IsSet(dialog, name)) << name;
    }
    Widget width = XtNameToWidget(dialog, "*counterText");
    ASSERT_NE(width, nullptr);
    // The dialog opens on the graph itself, whose width is 3.
    EXPECT_EQ(Text(width), "3");

    // The legend: its width shows and its type's toggle is set.
    ditest::Click(XtNameToWidget(dialog, "*borderlegend"));
    EXPECT_TRUE(mxtest::PumpUntil([&] { return IsSet(dialog, "*borderlegend"); }));
    EXPECT_FALSE(IsSet(dialog, "*bordergraph"));
    EXPECT_EQ(Text(width), "4");
    // The legend was given border type 3, which is this toggle; *bt_plain below sets type 4.
    EXPECT_TRUE(IsSet(dialog, "*bt_shadow"));
    ditest::Click(XtNameToWidget(dialog, "*bt_plain"));
    EXPECT_TRUE(mxtest::PumpUntil([&] { return GraphInt(xrtLegendBorder) == 4; })) << GraphInt(xrtLegendBorder);
    // The call names only the field and the width; the element is the one chosen in the dialog.
    // The legend takes the 9, while the graph keeps its type 5 and width 3.
    diSetBorderWidth(width, 9);
    EXPECT_EQ(GraphInt(xrtLegendBorderWidth), 9);
    EXPECT_EQ(GraphInt(xrtGraphBorder), 5);
    EXPECT_EQ(GraphInt(xrtGraphBorderWidth), 3);

    // The header.
    ditest::Click(XtNameToWidget(dialog, "*borderheader"));
    EXPECT_TRUE(mxtest::PumpUntil([&] { return IsSet(dialog, "*borderheader"); }));
    // Choosing the header reloads the shared controls: its width 1, and the toggle of its type 2
    // in place of the legend's.
    EXPECT_EQ(Text(width), "1");
    EXPECT_TRUE(IsSet(dialog, "*bt_3d_in"));
    EXPECT_FALSE(IsSet(dialog, "*bt_plain"));
    Widget up = nullptr, down = nullptr;
    Arrows(width, &up, &down);
    ditest::Click(up);
    // The arrow takes the header from 1 to 2 and leaves the legend's 9 alone.
    EXPECT_TRUE(mxtest::PumpUntil([&] { return GraphInt(xrtHeaderBorderWidth) == 2; }));
    EXPECT_EQ(GraphInt(xrtLegendBorderWidth), 9);

    // The window manager's close takes the dialog away.
    ditest::SendWmDelete(XtDisplay(dialog), XtWindow(dialog));
    // The count falls only when the shell is destroyed; a dialog merely popped down would stay in
    // the list.
    EXPECT_TRUE(mxtest::PumpUntil([&] { return top_->core.num_popups == 0; }));
}

// Invert is usable for the bar types 2 and 4, and not for pie (1) or area (5). The dialog sets
// this as it opens and again at each change of type.
TEST_F(GraphTools, GraphTypeSectionAndInvert) {
    ShowGraph({{xrtType, 1}});
    Widget dialog = OpenDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(IsSet(dialog, "*gt_pie"));
    Widget invert = XtNameToWidget(dialog, "*invertButton");
    ASSERT_NE(invert, nullptr);
    EXPECT_FALSE(XtIsSensitive(invert));
    ditest::Click(XtNameToWidget(dialog, "*gt_bar"));
    EXPECT_TRUE(mxtest::PumpUntil([&] { return GraphInt(xrtType) == 2; })) << GraphInt(xrtType);
    EXPECT_TRUE(XtIsSensitive(invert));
    EXPECT_FALSE(IsSet(dialog, "*gt_pie"));
    ditest::Click(invert);
    // Pressing the button changes the orientation resource and not the type.
    EXPECT_TRUE(mxtest::PumpUntil([&] { return GraphInt(xrtInvertOrientation) == 1; }));
    ditest::Click(XtNameToWidget(dialog, "*gt_area"));
    EXPECT_TRUE(mxtest::PumpUntil([&] { return GraphInt(xrtType) == 5; })) << GraphInt(xrtType);
    EXPECT_FALSE(XtIsSensitive(invert));
    // From area to stacking bar, to see that a button made insensitive becomes usable again.
    ditest::Click(XtNameToWidget(dialog, "*gt_stacking_bar"));
    EXPECT_TRUE(mxtest::PumpUntil([&] { return GraphInt(xrtType) == 4; })) << GraphInt(xrtType);
    EXPECT_TRUE(XtIsSensitive(invert));

    // The "CLOSE" button takes the dialog away.
    Widget close = XtNameToWidget(dialog, "*CLOSE_button");
    ASSERT_NE(close, nullptr);
    // Runs the button's callbacks directly; the dialog must be destroyed, not just hidden, for the
    // popup count to reach 0.
    XtCallCallbacks(close, XmNactivateCallback, nullptr);
    EXPECT_TRUE(mxtest::PumpUntil([&] { return top_->core.num_popups == 0; }));
}

TEST_F(GraphTools, WidgetNamesCountOnAcrossDialogs) {
    ShowGraph({{xrtType, 2}});
    // Asking for a name uses one up, so this number marks the place in the count just before the
    // first dialog is built.
    const int before_first = NameNumber(diNextGraphWidgetName());
    Widget first = OpenDialog();
    ASSERT_NE(first, nullptr);
    // The first dialog stays open, so the second must be built beside it with names of its own.
    const int before_second = NameNumber(diNextGraphWidgetName());
    Widget second = OpenDialog();
    ASSERT_NE(second, nullptr);
    // Each dialog's rows come after the names given out before it, in the
    // same order: the count goes on, never restarting.
    const int row1 = NameNumber(XtName(XtParent(XtNameToWidget(first, "*depthCounterText"))));
    const int row2 = NameNumber(XtName(XtParent(XtNameToWidget(second, "*depthCounterText"))));
    EXPECT_GT(row1, before_first);
    EXPECT_GT(before_second, row1);
    // Distances are compared, not numbers. Were the marks 10 and 20 and the first row 13, the
    // second row would have to be 23.
    EXPECT_EQ(row2 - before_second, row1 - before_first);
    // The same shift must hold for the border width's row, so both dialogs use up names in the
    // same order.
    EXPECT_EQ(NameNumber(XtName(XtParent(XtNameToWidget(second, "*counterText")))),
              NameNumber(XtName(XtParent(XtNameToWidget(first, "*counterText")))) + before_second - before_first);
}

TEST_F(GraphTools, ValueLabelsOnNonZeroPoints) {
    ShowGraph({});
    // The answer tells whether there were labels to remove: false on a fresh chart, true once
    // after adding, then false again.
    EXPECT_FALSE(graphRemoveTextAreas(graph_));
    EXPECT_EQ(graphAddTextAreas(graph_, "%.2f"), graph_);
    std::vector<std::string> texts;
    for (const XrtGraphText &t : XrtGraphTexts(graph_)) {
        ASSERT_EQ(t.lines->size(), 1u);
        EXPECT_EQ(t.desc->set, 1);   // set 0 is all zero: no labels
        EXPECT_EQ(t.desc->attach_type, XRT_TEXT_ATTACH_DATA);
        EXPECT_EQ(t.desc->position, 2);
        EXPECT_EQ(t.desc->anchor, 256);
        EXPECT_EQ(t.desc->connected, 1);
        EXPECT_EQ(t.desc->adjust, 3);
        // Kept as "point:label", so that one comparison covers which points are labelled, their
        // order and their text.
        texts.push_back(std::to_string(t.desc->point) + ":" + t.lines->front());
    }
    // Point 1 of set 1 is 0.0 and gets no label, which leaves points 0 and 2 with 1.5 and 2.25 in
    // two decimals.
    EXPECT_EQ(texts, (std::vector<std::string>{"0:1.50", "2:2.25"}));
    // Repainting must be on once the labels are in, or the chart would not show them.
    EXPECT_EQ(GraphInt(xrtRepaint), 1);
    mxtest::Snap(graph_, "graph_value_labels");
    EXPECT_TRUE(graphRemoveTextAreas(graph_));
    EXPECT_TRUE(XrtGraphTexts(graph_).empty());
    EXPECT_FALSE(graphRemoveTextAreas(graph_));
    // A format that is not one double's adds nothing.
    graphAddTextAreas(graph_, "%s");
    EXPECT_TRUE(XrtGraphTexts(graph_).empty());
    // Without data nothing either.
    XtVaSetValues(graph_, xrtData, nullptr, nullptr);
    // The format is a good one here, so only the lack of data can keep the labels away.
    graphAddTextAreas(graph_, "%.2f");
    EXPECT_TRUE(XrtGraphTexts(graph_).empty());
}

// Calls the action directly with a made-up button press, in which only the type, position and
// button are filled in.
TEST_F(GraphTools, DataStyleActionOpensTheStylesOfTheSetUnderThePointer) {
    ShowGraph({{xrtType, 1}});
    // The values of the last point of set 1. XrtUnmap turns them into the pixel position at which
    // the press is then placed.
    XrtMapResult map;
    map.x = 2;
    map.y = 2.25;
    XrtUnmap(graph_, 1, &map);
    XEvent press{};
    press.type = ButtonPress;
    press.xbutton.x = map.pix_x;
    press.xbutton.y = map.pix_y;
    press.xbutton.button = 3;
    Widget parent = XtParent(graph_);
    diDataStyleEditorAction(graph_, &press, nullptr, nullptr);
    Widget styles = XtNameToWidget(parent, "XrtStylesDialog_shell");
    ASSERT_NE(styles, nullptr);
    // Destroyed and pumped away, so that the lookup after the second press can find only a dialog
    // which that press opened.
    XtDestroyWidget(styles);
    mxtest::PumpPending();
    // Outside the chart: nothing.
    press.xbutton.x = -50;
    press.xbutton.y = -50;
    diDataStyleEditorAction(graph_, &press, nullptr, nullptr);
    EXPECT_EQ(XtNameToWidget(parent, "XrtStylesDialog_shell"), nullptr);
}

}  // namespace
