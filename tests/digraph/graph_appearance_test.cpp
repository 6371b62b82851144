// The graph window's appearance menus on the sample's CPU graph, under
// Xvfb: themes, colours from the list and typed, borders, axis maxima and
// the overlay line. Prompts are answered from inside their wait loop.
#include <gtest/gtest.h>

#include <X11/extensions/XTest.h>
#include <Xm/SelectioB.h>
#include <Xm/Text.h>
#include <Xm/TextF.h>

#include <string>

#include "di_graph_window.h"
#include "graph_fixture.h"
#include "mx_lib.h"
#include "test_support.h"
#include "window_fixture.h"
#include "xrt_graph.h"

namespace {

using digraphtest::Choose;
using digraphtest::GraphWindow;
using digraphtest::MenuItem;

// The resource is read into a pointer that starts as null. A null value comes back as an empty
// string, so callers can compare the result with text directly. The result is a copy, so it keeps
// its text when a later menu choice changes the widget.
std::string StringResource(char *name) {
    char *value = nullptr;
    XtVaGetValues(di_graph_win.graph, name, &value, nullptr);
    return value ? value : "";
}

// XtVaGetValues writes through the given address at the resource's own size, so the name must
// belong to an int-sized resource. The -1 stays when the widget doesn't know the name.
int IntResource(char *name) {
    int value = -1;
    XtVaGetValues(di_graph_win.graph, name, &value, nullptr);
    return value;
}

// As with IntResource, the value is written straight into the variable, so the name must belong to
// a resource held as a float.
float FloatResource(char *name) {
    float value = -1;
    XtVaGetValues(di_graph_win.graph, name, &value, nullptr);
    return value;
}

// Chooses the item at the end of the menu path; fails when it is missing.
void ChooseMenu(std::initializer_list<const char *> path) {
    Widget item = MenuItem(di_graph_win.shell, path);
    // A failed ASSERT returns from this helper only, and the calling test goes on with its next
    // line. The message shows the last label of the path, so the path must not be empty.
    ASSERT_NE(item, nullptr) << *(path.end() - 1);
    Choose(item);
}

// Answers the next prompt: the text typed into it, then a click on OK.
void AnswerNextPrompt(const std::string &text) {
    // Call this before the menu choice that opens the prompt. That choice comes back only after
    // the prompt is answered, so an answer set up after it would come too late.
    mxtest::WhenReady(
        [] {
            Widget dialog = MxReturnDialogWidget();
            return dialog && mxtest::IsShown(dialog);
        },
        [text] {
            // The dialog is looked up again here because none exists yet when the answer is set
            // up. The text is captured by value, since the caller's string may be gone by the time
            // this runs.
            Widget dialog = MxReturnDialogWidget();
            Widget field = XmSelectionBoxGetChild(dialog, XmDIALOG_TEXT);
            // Motif has separate widget classes for text and text field, each with its own setter,
            // so the class is checked first.
            if (XmIsTextField(field)) {
                XmTextFieldSetString(field, const_cast<char *>(text.c_str()));
            } else {
                XmTextSetString(field, const_cast<char *>(text.c_str()));
            }
            ditest::Click(XmSelectionBoxGetChild(dialog, XmDIALOG_OK_BUTTON));
        });
}

// The colour of a pixel of the graph's window as 0xRRGGBB.
unsigned long GraphPixel(int x, int y) {
    Display *d = XtDisplay(di_graph_win.graph);
    // XGetImage needs a viewable window and a point inside it. It reads what is on the screen at
    // that moment, so pending redraws must be handled before the call.
    XImage *image = XGetImage(d, XtWindow(di_graph_win.graph), x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image) return ~0UL;
    XColor color;
    color.pixel = XGetPixel(image, 0, 0);
    XDestroyImage(image);
    XQueryColor(d, DefaultColormap(d, DefaultScreen(d)), &color);
    // X gives each channel 16 bits, and only the high byte is kept. Channels 0x1E1E, 0x6464 and
    // 0x9696 become 0x1E, 0x64 and 0x96, packed as 0x1E6496.
    return ((color.red >> 8UL) << 16) | ((color.green >> 8UL) << 8) | (color.blue >> 8UL);
}

// Packs a colour name or a #RRGGBB text the same way as GraphPixel, so the two results can be
// compared. ~0UL stands for a name that X can't parse.
unsigned long Rgb(const std::string &name) {
    Display *d = XtDisplay(di_graph_win.graph);
    XColor color;
    if (!XParseColor(d, DefaultColormap(d, DefaultScreen(d)), name.c_str(), &color)) return ~0UL;
    return ((color.red >> 8UL) << 16) | ((color.green >> 8UL) << 8) | (color.blue >> 8UL);
}

// A point of the widget outside its graph, legend, header and footer.
bool BackgroundPoint(int *x, int *y) {
    const XrtLayout &layout = XrtGraphLayout(di_graph_win.graph);
    // Tries every third pixel row by row, leaving out the outermost pixels, and stops at the first
    // match. When nothing matches, x and y keep their old values, so the caller has to check the
    // result.
    for (int py = 1; py < layout.height - 1; py += 3) {
        for (int px = 1; px < layout.width - 1; px += 3) {
            if (layout.Region(px, py) == XRT_RGN_NOWHERE && !layout.graph.Contains(px, py)) {
                *x = px, *y = py;
                return true;
            }
        }
    }
    return false;
}

// Chooses "By Mode" with the "CPU Active" trace as overlay.
void ShowOverlay() {
    Widget by_mode = digraphtest::FindLabelled(di_graph_win.shell, "By Mode", xmToggleButtonWidgetClass);
    ASSERT_NE(by_mode, nullptr);
    Choose(by_mode);
    // The trace's toggle is looked up only after the mode was chosen. The last check makes sure
    // that the set really has an overlay, which the overlay menu steps in the tests rely on.
    Widget cpu_active = digraphtest::FindLabelled(di_graph_win.shell, "CPU Active", xmToggleButtonWidgetClass);
    ASSERT_NE(cpu_active, nullptr);
    Choose(cpu_active);
    ASSERT_NE(di_graph_win.set->overlay, nullptr);
}

TEST(GraphColorName, NamesTheListAndAsksForTheRest) {
    const struct {
        int code;
        int answer;
        const char *name;
    } cases[] = {{0, 1, "Black"}, {1, 1, "White"}, {2, 1, "Grey"},   {3, 1, "Red"},  {4, 1, "Blue"},
                 {5, 1, "Green"}, {6, 1, "Yellow"}, {7, 1, "Purple"}, {8, 0, "kept"}, {9, -1, "kept"},
                 {-1, -1, "kept"}};
    for (const auto &c : cases) {
        // The name starts afresh as "kept" for each code, which shows whether the call wrote to
        // it. Codes 0 to 7 give 1 and a name. Code 8 gives 0 and codes 9 and -1 give -1, all three
        // leaving the name alone.
        std::string name = "kept";
        EXPECT_EQ(diColorName(c.code, &name), c.answer) << c.code;
        EXPECT_EQ(name, c.name) << c.code;
    }
}

TEST_F(GraphWindow, ThemesSetEveryColourOfTheirScheme) {
    ASSERT_TRUE(Open());
    const struct {
        const char *label;
        int scheme;
        const char *picture;
    } themes[] = {{"Blue theme", 2, "graph_theme_blue"},
                  {"Green theme", 3, "graph_theme_green"},
                  {"Brown theme", 4, "graph_theme_brown"},
                  {"White theme", 0, "graph_theme_white"},
                  {"Grey theme", 1, "graph_theme_grey"}};
    // Done before the first theme, so that the stack_mode check in each round shows that a theme
    // changes colours and borders but not this setting.
    ChooseMenu({"Options", "Unstack Graph"});
    for (const auto &theme : themes) {
        SCOPED_TRACE(theme.label);
        ChooseMenu({"Options", "Themes", theme.label});
        // The expected values are filled afresh from the scheme number, then compared with both
        // the global settings and the widget's resources. A theme that updated only one of the two
        // would fail.
        DiGraphSettings expected;
        diDefaultGraphSettings(&expected, theme.scheme);
        EXPECT_EQ(di_graph_settings.bg, expected.bg);
        EXPECT_EQ(di_graph_settings.dataarea_fg, expected.dataarea_fg);
        EXPECT_EQ(di_graph_settings.stack_mode, 1);   // the theme keeps the graph unstacked
        EXPECT_EQ(StringResource(xrtBackgroundColor), expected.bg);
        EXPECT_EQ(StringResource(xrtForegroundColor), expected.fg);
        EXPECT_EQ(StringResource(xrtGraphBackgroundColor), expected.graph_bg);
        EXPECT_EQ(StringResource(xrtGraphForegroundColor), expected.graph_fg);
        EXPECT_EQ(StringResource(xrtHeaderBackgroundColor), expected.heading_bg);
        EXPECT_EQ(StringResource(xrtHeaderForegroundColor), expected.heading_fg);
        EXPECT_EQ(StringResource(xrtLegendBackgroundColor), expected.legend_bg);
        EXPECT_EQ(StringResource(xrtLegendForegroundColor), expected.legend_fg);
        EXPECT_EQ(StringResource(xrtDataAreaBackgroundColor), expected.dataarea_bg);
        EXPECT_EQ(StringResource(xrtDataAreaForegroundColor), expected.dataarea_fg);
        EXPECT_EQ(IntResource(xrtLegendBorder), expected.legend_border_style);
        EXPECT_EQ(IntResource(xrtLegendBorderWidth), expected.legend_border_width);
        EXPECT_EQ(IntResource(xrtGraphBorder), expected.graph_border_style);
        EXPECT_EQ(IntResource(xrtGraphBorderWidth), expected.graph_border_width);
        const XrtDataStyle *marker = nullptr;
        XtVaGetValues(di_graph_win.graph, xrtMarkerDataStyle, &marker, nullptr);
        ASSERT_NE(marker, nullptr);
        // Scheme 1, the grey theme, is the exception: its marker is yellow and its data style 2 is
        // black, while the other four themes use dark blue for both.
        EXPECT_STREQ(marker->color, theme.scheme == 1 ? "Yellow" : "DarkBlue");
        EXPECT_STREQ(XrtGetNthDataStyle(di_graph_win.graph, 2, 0)->color,
                     theme.scheme == 1 ? DiBlack.color : DiDarkBlue.color);
        // Lets the widget repaint in the new colours before a pixel is read from the window.
        mxtest::PumpPending();
        int x = 0, y = 0;
        ASSERT_TRUE(BackgroundPoint(&x, &y));
        EXPECT_EQ(GraphPixel(x, y), Rgb(expected.bg)) << x << "," << y;
        // The blue theme's background is also checked against a fixed number, so this check
        // doesn't depend on the text in the default settings.
        if (theme.scheme == 2) {
            EXPECT_EQ(GraphPixel(x, y), 0x1E6496UL);
        }
        mxtest::Snap(di_graph_win.shell, theme.picture);
    }
}

TEST_F(GraphWindow, ColoursFromTheListAndTyped) {
    ASSERT_TRUE(Open());
    ChooseMenu({"Customize", "Graph", "Colors", "Data area foreground color", "Red"});
    EXPECT_EQ(StringResource(xrtDataAreaForegroundColor), "Red");
    EXPECT_EQ(di_graph_settings.dataarea_fg, "Red");

    // A header colour from the list shows the header line.
    ChooseMenu({"Customize", "Graph", "Colors", "Header background color", "Blue"});
    EXPECT_EQ(StringResource(xrtHeaderBackgroundColor), "Blue");
    EXPECT_EQ(di_graph_settings.heading_bg, "Blue");
    char **header = nullptr;
    XtVaGetValues(di_graph_win.graph, xrtHeaderStrings, &header, nullptr);
    ASSERT_NE(header, nullptr);
    EXPECT_STREQ(header[0], "Header");
    // The list of header lines ends with a null pointer, so this shows that there is exactly one
    // line.
    EXPECT_EQ(header[1], nullptr);

    // Typed: taken when X knows the name; an unknown name or an empty
    // answer changes nothing.
    AnswerNextPrompt("  #102030 ");
    ChooseMenu({"Customize", "Graph", "Colors", "Background color", "Custom..."});
    EXPECT_EQ(StringResource(xrtBackgroundColor), "#102030");
    EXPECT_EQ(di_graph_settings.bg, "#102030");
    EXPECT_EQ(MxReturnDialogWidget(), nullptr);
    for (const char *answer : {"NoSuchColourAtAll", ""}) {
        // Forgets earlier messages, so that one from the round before can't satisfy the check
        // below.
        ditest::ClearSaid();
        AnswerNextPrompt(answer);
        ChooseMenu({"Customize", "Graph", "Colors", "Background color", "Custom..."});
        EXPECT_EQ(StringResource(xrtBackgroundColor), "#102030") << answer;
        EXPECT_EQ(di_graph_settings.bg, "#102030") << answer;
        std::string said;
        // The unknown name must be reported, with the typed text in the message. The empty answer
        // must pass without a message, so the expected value is true for the first and false for
        // the second.
        EXPECT_EQ(ditest::SaidKey("GRAPH_BAD_COLOR", &said), *answer != '\0') << answer;
        if (*answer) {
            EXPECT_NE(said.find(answer), std::string::npos) << said;
        }
    }
    // Cancelling the prompt ends the wait too.
    mxtest::WhenReady([] { return MxReturnDialogWidget() && mxtest::IsShown(MxReturnDialogWidget()); },
                      [] {
                          ditest::Click(XmSelectionBoxGetChild(MxReturnDialogWidget(), XmDIALOG_CANCEL_BUTTON));
                      });
    ChooseMenu({"Customize", "Graph", "Colors", "Legend foreground color", "Custom..."});
    EXPECT_EQ(MxReturnDialogWidget(), nullptr);
    EXPECT_EQ(di_graph_settings.legend_fg, "Black");
}

TEST_F(GraphWindow, BordersChangeOnlyTheirArea) {
    ASSERT_TRUE(Open());
    // Remembered before any change, so that the checks after the graph and heading choices can
    // show that the legend's border was left alone.
    const int legend_style = IntResource(xrtLegendBorder), legend_width = IntResource(xrtLegendBorderWidth);
    ChooseMenu({"Customize", "Graph", "Borders", "Graph width", "3 point"});
    EXPECT_EQ(IntResource(xrtGraphBorderWidth), 3);
    EXPECT_EQ(di_graph_settings.graph_border_width, 3);
    ChooseMenu({"Customize", "Graph", "Borders", "Graph style", "Etched Out"});
    EXPECT_EQ(IntResource(xrtGraphBorder), 6);
    EXPECT_EQ(di_graph_settings.graph_border_style, 6);
    ChooseMenu({"Customize", "Graph", "Borders", "Heading width", "2 point"});
    ChooseMenu({"Customize", "Graph", "Borders", "Heading style", "Etched In"});
    // The heading choices are read back from the footer's resources, while the settings keep them
    // in the heading_border fields.
    EXPECT_EQ(IntResource(xrtFooterBorderWidth), 2);
    EXPECT_EQ(IntResource(xrtFooterBorder), 5);
    EXPECT_EQ(di_graph_settings.heading_border_width, 2);
    EXPECT_EQ(di_graph_settings.heading_border_style, 5);
    EXPECT_EQ(IntResource(xrtLegendBorder), legend_style);
    EXPECT_EQ(IntResource(xrtLegendBorderWidth), legend_width);
    ChooseMenu({"Customize", "Graph", "Borders", "Legend width", "1 point"});
    ChooseMenu({"Customize", "Graph", "Borders", "Legend style", "None"});
    EXPECT_EQ(IntResource(xrtLegendBorderWidth), 1);
    EXPECT_EQ(IntResource(xrtLegendBorder), 0);
    // Codes outside the menus change nothing.
    diBorderStyleCb(nullptr, 4, nullptr);
    diBorderWidthCb(nullptr, 12, nullptr);
    EXPECT_EQ(IntResource(xrtGraphBorder), 6);
    EXPECT_EQ(di_graph_settings.footer_border_width, 0);
}

TEST_F(GraphWindow, AxisMaximumTypedAndReset) {
    ASSERT_TRUE(Open());
    const float automatic = FloatResource(xrtYAxisMax);
    // If the automatic maximum happened to be 50, the checks below couldn't tell a typed maximum
    // from an automatic one.
    ASSERT_NE(automatic, 50.0f);
    AnswerNextPrompt("50");
    ChooseMenu({"Customize", "Graph", "Axis", "Set Y-Axis Max..."});
    EXPECT_FLOAT_EQ(FloatResource(xrtYAxisMax), 50.0f);
    EXPECT_EQ(IntResource(xrtYAxisMaxUseDefault), 0);

    // Not a number above the minimum (0): reported, the maximum stays.
    for (const char *answer : {"", "abc", "12x", "0", "-5", "nan", "1e99"}) {
        ditest::ClearSaid();
        AnswerNextPrompt(answer);
        ChooseMenu({"Customize", "Graph", "Axis", "Set Y-Axis Max..."});
        EXPECT_FLOAT_EQ(FloatResource(xrtYAxisMax), 50.0f) << answer;
        EXPECT_EQ(ditest::SaidKey("GRAPH_BAD_AXIS_MAX"), *answer != '\0') << answer;
    }

    ChooseMenu({"Customize", "Graph", "Axis", "Reset"});
    // Typing a maximum had turned the default off. Reset turns it on again, and the value must
    // return to the one read at the start.
    EXPECT_EQ(IntResource(xrtYAxisMaxUseDefault), 1);
    EXPECT_FLOAT_EQ(FloatResource(xrtYAxisMax), automatic);

    // The overlay's axis likewise.
    ShowOverlay();
    AnswerNextPrompt("75.5");
    ChooseMenu({"Customize", "Overlay", "Axis", "Set Y-Axis Max..."});
    EXPECT_FLOAT_EQ(FloatResource(xrtY2AxisMax), 75.5f);
    ChooseMenu({"Customize", "Overlay", "Axis", "Reset"});
    EXPECT_EQ(IntResource(xrtY2AxisMaxUseDefault), 1);
    EXPECT_NE(FloatResource(xrtY2AxisMax), 75.5f);
    // After the reset, the resource must agree with the maximum that the layout worked out for the
    // second axis.
    EXPECT_FLOAT_EQ(FloatResource(xrtY2AxisMax), static_cast<float>(XrtGraphLayout(di_graph_win.graph).y2.max));
}

TEST_F(GraphWindow, OverlayLineAndTheNextRebuild) {
    ASSERT_TRUE(Open());
    ShowOverlay();
    ChooseMenu({"Customize", "Overlay", "Overlay Width", "1 point"});
    // Data style 2 is the one that the overlay menus change, so the checks in this test read it.
    const XrtDataStyle *style = XrtGetNthDataStyle(di_graph_win.graph, 2, 0);
    EXPECT_EQ(style->line_width, 1);
    EXPECT_EQ(di_graph_settings.overlay_line_mode, 1);
    diRedisplayGraph(1);
    // The rebuild picks the colour by line mode: black for mode 1 here, and dark blue for mode 2
    // at the end of the test.
    EXPECT_STREQ(XrtGetNthDataStyle(di_graph_win.graph, 2, 0)->color, DiBlack.color);

    ChooseMenu({"Customize", "Overlay", "Overlay Width", "2 point"});
    EXPECT_EQ(XrtGetNthDataStyle(di_graph_win.graph, 2, 0)->line_width, 2);
    // The pattern keeps the width just chosen, the colour both. (The dotted
    // line is drawn on the screen until the rebuild below.)
    const mxtest::LeaksIgnored dashed_paths;
    ChooseMenu({"Customize", "Overlay", "Line Style", "Dots"});
    ChooseMenu({"Customize", "Overlay", "Overlay Color", "Red"});
    // Fetched again, so that the checks don't rely on the pointer taken before the rebuild and the
    // later choices.
    style = XrtGetNthDataStyle(di_graph_win.graph, 2, 0);
    EXPECT_EQ(style->line_pattern, 4);
    EXPECT_EQ(style->line_width, 2);
    EXPECT_STREQ(style->color, "Red");
    EXPECT_EQ(di_graph_settings.overlay_color, "Red");
    AnswerNextPrompt("Orange");
    ChooseMenu({"Customize", "Overlay", "Overlay Color", "Custom..."});
    EXPECT_STREQ(XrtGetNthDataStyle(di_graph_win.graph, 2, 0)->color, "Orange");
    // Neither the pattern nor the two colours may change the line mode, which still holds the 2
    // from "2 point".
    EXPECT_EQ(di_graph_settings.overlay_line_mode, 2);

    diRedisplayGraph(1);
    // The rebuild drops the typed "Orange" and goes back to the colour for line mode 2.
    EXPECT_STREQ(XrtGetNthDataStyle(di_graph_win.graph, 2, 0)->color, DiDarkBlue.color);
    mxtest::Snap(di_graph_win.shell, "graph_overlay_rebuilt");
}

TEST_F(GraphWindow, ThirdButtonOpensTheStylesOfTheTraceUnderThePointer) {
    ASSERT_TRUE(Open());
    Widget graph = di_graph_win.graph;
    const DiChartData *chart = di_graph_win.set->current->chart_data;
    // Points count from 0, so point 120 exists only when there are at least 121 of them.
    ASSERT_GT(chart->npoints, 120);
    XrtMapResult map;
    map.x = 120;
    map.y = chart->Set(0)[120];
    // Turns the data point, index 120 with its value in the first trace, into a pixel position in
    // the graph's window, so the click lands on the trace itself.
    XrtUnmap(graph, 1, &map);
    Display *d = XtDisplay(graph);
    // The server sends a click to the topmost window under the pointer, so the graph's shell must
    // be raised first.
    XRaiseWindow(d, XtWindow(di_graph_win.shell));
    mxtest::PumpPending();
    Window child = 0;
    int x = 0, y = 0;
    // XTest moves the pointer in root window coordinates, while the mapped pixel is relative to
    // the graph's window.
    XTranslateCoordinates(d, XtWindow(graph), DefaultRootWindow(d), map.pix_x, map.pix_y, &x, &y, &child);
    // The motion has to come first, because a button event carries no position and acts wherever
    // the pointer is.
    XTestFakeMotionEvent(d, DefaultScreen(d), x, y, CurrentTime);
    XTestFakeButtonEvent(d, 3, True, CurrentTime);
    XTestFakeButtonEvent(d, 3, False, CurrentTime);
    XSync(d, False);
    // The dialog appears only once the click has gone through the event loop, so events are
    // handled until its shell is found beside the graph.
    EXPECT_TRUE(mxtest::PumpUntil([&] { return XtNameToWidget(XtParent(graph), "XrtStylesDialog_shell") != nullptr; }));
}

TEST_F(GraphWindow, SettingsWrittenInOneThemeBringItsColoursBack) {
    ASSERT_TRUE(Open());
    ChooseMenu({"Options", "Themes", "Grey theme"});
    vtest::TempDir dir;
    const std::string path = dir.file("grey.dat");
    ASSERT_EQ(diWriteGraphSettings(path.c_str(), &di_graph_settings), 1);
    // Moves the graph away from the saved colours. Without this step, the checks at the end would
    // pass even if reading the file did nothing.
    ChooseMenu({"Options", "Themes", "White theme"});
    EXPECT_EQ(StringResource(xrtBackgroundColor), "White");
    ASSERT_EQ(diReadGraphSettings(path.c_str(), &di_graph_settings), 1);
    // Reading only fills the settings structure. The widget takes on the colours here, so this
    // must come after the read and before the resource checks.
    diApplyGraphSettings(&di_graph_settings);
    DiGraphSettings grey;
    diDefaultGraphSettings(&grey, 1);
    EXPECT_EQ(StringResource(xrtBackgroundColor), grey.bg);
    EXPECT_EQ(StringResource(xrtGraphBackgroundColor), grey.graph_bg);
    EXPECT_EQ(StringResource(xrtDataAreaBackgroundColor), grey.dataarea_bg);
    EXPECT_EQ(StringResource(xrtLegendBackgroundColor), grey.legend_bg);
    EXPECT_EQ(StringResource(xrtFooterBackgroundColor), grey.footer_bg);
}

}  // namespace
