// The graph window on the sample collector file, in this process under
// Xvfb: the Graph button of the main window opens it.
#include <gtest/gtest.h>

#include <X11/IntrinsicP.h>
#include <X11/extensions/XTest.h>
#include <Xm/Label.h>
#include <Xm/CascadeB.h>
#include <Xm/PushB.h>
#include <Xm/TextF.h>
#include <Xm/ToggleB.h>

#include <string>
#include <utility>
#include <vector>

#include "di_graph_window.h"
#include "graph_fixture.h"
#include "lib_dates.h"
#include "mx_lib.h"
#include "test_support.h"
#include "window_fixture.h"
#include "xrt_graph.h"
#include "xrt_graph_draw.h"
#include "xrt_image.h"

namespace {

using digraphtest::At;
using digraphtest::Choose;
using digraphtest::FindLabelled;
using digraphtest::GraphWindow;

std::string ChooserTime(Widget chooser) { return ditest::ChooserText(chooser); }

// The pointer over point x of the graph, halfway up its y axis.
void PointerToPoint(double x) {
    float y_min = 0, y_max = 0;
    XtVaGetValues(di_graph_win.graph, xrtYAxisMin, &y_min, xrtYAxisMax, &y_max, nullptr);
    XrtMapResult map;
    map.x = x;
    map.y = (static_cast<double>(y_min) + y_max) / 2;
    XrtUnmap(di_graph_win.graph, 1, &map);
    Display *d = XtDisplay(di_graph_win.graph);
    Window child = 0;
    int rx = 0, ry = 0;
    XTranslateCoordinates(d, XtWindow(di_graph_win.graph), DefaultRootWindow(d), map.pix_x, map.pix_y, &rx, &ry,
                          &child);
    XTestFakeMotionEvent(d, DefaultScreen(d), rx, ry, CurrentTime);
    XSync(d, False);
}

// A drag with the first button from point x0 to point x1, through XTest.
void Drag(double x0, double x1) {
    Display *d = XtDisplay(di_graph_win.graph);
    XRaiseWindow(d, XtWindow(di_graph_win.shell));
    mxtest::PumpPending();
    PointerToPoint(x0);
    mxtest::PumpPending();
    XTestFakeButtonEvent(d, 1, True, CurrentTime);
    XSync(d, False);
    mxtest::PumpPending();
    const int steps = 5;
    for (int i = 1; i <= steps; ++i) {
        PointerToPoint(x0 + (x1 - x0) * i / steps);
        mxtest::PumpPending();
    }
    XTestFakeButtonEvent(d, 1, False, CurrentTime);
    XSync(d, False);
}

// The x-axis limits shown.
std::pair<float, float> XRange() {
    float x_min = -1, x_max = -1;
    XtVaGetValues(di_graph_win.graph, xrtXAxisMin, &x_min, xrtXAxisMax, &x_max, nullptr);
    return {x_min, x_max};
}

TEST_F(GraphWindow, ShowsTheCpuGraphAndReadsThePointer) {
    ASSERT_TRUE(Open());
    EXPECT_EQ(mxtest::ShellTitle(di_graph_win.shell), "Vantrel Rivovav Graph");
    DiGraphSet *set = di_graph_win.set.get();
    ASSERT_NE(set, nullptr);
    ASSERT_NE(set->current, nullptr);
    const DiChartData *chart = set->current->chart_data;
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(set->current->title, "saturn : Overall CPU Utilization");
    EXPECT_EQ(di_graph_win.title_line, "saturn : Overall CPU Utilization - Tuesday December 01");
    EXPECT_EQ(di_graph_settings.dataarea_bg, "DarkGrey");
    float x_min = -1, x_max = -1;
    XtVaGetValues(di_graph_win.graph, xrtXAxisMin, &x_min, xrtXAxisMax, &x_max, nullptr);
    EXPECT_FLOAT_EQ(x_min, 0);
    EXPECT_FLOAT_EQ(x_max, static_cast<float>(chart->npoints - 1));
    mxtest::Snap(di_graph_win.shell, "graph_cpu");

    // The pointer over the 10:00 point.
    ASSERT_GT(chart->npoints, 120);
    const float value = chart->Set(0)[120];
    char expected[64];
    std::snprintf(expected, sizeof expected, "CPU Active %.1f%%", static_cast<double>(value));
    // The middle of the 10:00 minute: the readout truncates.
    const auto move = [] { PointerToPoint(120.5); };
    move();
    const bool read = mxtest::PumpUntil([&] {
        const std::string text = mxtest::LabelOf(di_graph_win.message);
        if (text.find("10:00") == std::string::npos) {
            move();
            return false;
        }
        return true;
    });
    const std::string readout = mxtest::LabelOf(di_graph_win.message);
    EXPECT_TRUE(read) << readout;
    EXPECT_NE(readout.find("Date: Tue Dec 01 10:00 UTC 2026"), std::string::npos) << readout;
    EXPECT_NE(readout.find(expected), std::string::npos) << readout << " / " << expected;
}

TEST_F(GraphWindow, RangeUpdatesTheSelectionAndViewsTheWholePeriodAgain) {
    ASSERT_TRUE(Open());
    GraphDescriptor *current = di_graph_win.set->current;
    const int n = current->chart_data->npoints;
    diShowRange(current, 60, 60);
    float x_min = -1, x_max = -1;
    XtVaGetValues(di_graph_win.graph, xrtXAxisMin, &x_min, xrtXAxisMax, &x_max, nullptr);
    EXPECT_FLOAT_EQ(x_min, 60);
    EXPECT_FLOAT_EQ(x_max, 119);
    EXPECT_EQ(di_graph_win.title_line, "saturn : Overall CPU Utilization - Tuesday December 01");

    Widget save = XtNameToWidget(di_graph_win.shell, "*Save_button");
    ASSERT_NE(save, nullptr);
    XtCallCallbacks(save, XmNactivateCallback, nullptr);
    EXPECT_NE(ChooserTime(di_start_time).find("09:00"), std::string::npos) << ChooserTime(di_start_time);
    EXPECT_NE(ChooserTime(di_end_time).find("09:59"), std::string::npos) << ChooserTime(di_end_time);

    Widget view = XtNameToWidget(di_graph_win.shell, "*View_button");
    ASSERT_NE(view, nullptr);
    XtCallCallbacks(view, XmNactivateCallback, nullptr);
    XtVaGetValues(di_graph_win.graph, xrtXAxisMin, &x_min, xrtXAxisMax, &x_max, nullptr);
    EXPECT_FLOAT_EQ(x_min, 0);
    EXPECT_FLOAT_EQ(x_max, static_cast<float>(n - 1));
}

TEST_F(GraphWindow, DragSelectsARange) {
    ASSERT_TRUE(Open());
    const int n = di_graph_win.set->current->chart_data->npoints;
    Display *d = XtDisplay(di_graph_win.graph);
    XRaiseWindow(d, XtWindow(di_graph_win.shell));
    mxtest::PumpPending();
    PointerToPoint(60.5);
    mxtest::PumpPending();
    XTestFakeButtonEvent(d, 1, True, CurrentTime);
    XSync(d, False);
    mxtest::PumpPending();
    for (double x = 70.5; x <= 120.5; x += 10) {
        PointerToPoint(x);
        mxtest::PumpPending();
    }
    XTestFakeButtonEvent(d, 1, False, CurrentTime);
    XSync(d, False);
    float x_min = -1, x_max = -1;
    const bool shown = mxtest::PumpUntil([&] {
        XtVaGetValues(di_graph_win.graph, xrtXAxisMin, &x_min, xrtXAxisMax, &x_max, nullptr);
        return x_min == 60;
    });
    EXPECT_TRUE(shown) << x_min << " " << x_max;
    EXPECT_FLOAT_EQ(x_max, 119);
    EXPECT_EQ(di_graph_win.title_line, "saturn : Overall CPU Utilization - Tuesday December 01");
    char text[16];
    strftime(text, sizeof text, "%H:%M", &di_graph_win.range_start);
    EXPECT_STREQ(text, "09:00");
    strftime(text, sizeof text, "%H:%M", &di_graph_win.range_end);
    EXPECT_STREQ(text, "09:59");

    // Dragged leftwards: the same range.
    diShowRange(di_graph_win.set->current, 0, n);
    mxtest::PumpPending();
    PointerToPoint(120.5);
    XTestFakeButtonEvent(d, 1, True, CurrentTime);
    XSync(d, False);
    mxtest::PumpPending();
    PointerToPoint(60.5);
    mxtest::PumpPending();
    XTestFakeButtonEvent(d, 1, False, CurrentTime);
    XSync(d, False);
    EXPECT_TRUE(mxtest::PumpUntil([&] {
        XtVaGetValues(di_graph_win.graph, xrtXAxisMin, &x_min, xrtXAxisMax, &x_max, nullptr);
        return x_min == 60;
    }));
    EXPECT_FLOAT_EQ(x_max, 119);
}

// A click, or a drag of a few pixels, leaves the range and the title as they
// were; a drag of a few minutes' width still chooses them.
TEST_F(GraphWindow, AClickIsNotADrag) {
    ASSERT_TRUE(Open());
    const int n = di_graph_win.set->current->chart_data->npoints;
    const std::string title = di_graph_win.title_line;
    const XrtLayout &l = XrtGraphLayout(di_graph_win.graph);
    const double pixel = (XRange().second - XRange().first) / l.plot.width;   // points a pixel
    for (double width : {0.0, 2 * pixel}) {
        SCOPED_TRACE(width);
        Drag(100.5, 100.5 + width);
        mxtest::PumpPending();
        EXPECT_EQ(XRange(), std::make_pair(0.0f, static_cast<float>(n - 1)));
        EXPECT_EQ(di_graph_win.title_line, title);
    }
    Drag(100.5, 100.5 + 10 * pixel);
    EXPECT_TRUE(mxtest::PumpUntil([] { return XRange().first == 100; }));
    EXPECT_GE(XRange().second - XRange().first, 2);
}

// The toggles set in a menu of the window, submenus included, by their
// descriptors.
void SetToggles(Widget pulldown, std::vector<void *> *set) {
    WidgetList children = nullptr;
    Cardinal count = 0;
    XtVaGetValues(pulldown, XmNchildren, &children, XmNnumChildren, &count, nullptr);
    for (Cardinal i = 0; i < count; ++i) {
        if (XmIsToggleButton(children[i]) && XmToggleButtonGetState(children[i])) {
            XtPointer descriptor = nullptr;
            XtVaGetValues(children[i], XmNuserData, &descriptor, nullptr);
            set->push_back(descriptor);
        } else if (XmIsCascadeButton(children[i])) {
            Widget submenu = nullptr;
            XtVaGetValues(children[i], XmNsubMenuId, &submenu, nullptr);
            if (submenu) SetToggles(submenu, set);
        }
    }
}

// Each menu marks the one graph shown (and the overlay, "No overlay" without
// one), whatever submenu it lies in.
TEST_F(GraphWindow, TheMenusMarkTheGraphShownOnly) {
    ASSERT_TRUE(Open());
    const auto expect_marked = [] {
        std::vector<void *> main, overlay;
        SetToggles(XtNameToWidget(di_graph_win.shell, "*MAIN_pulldown"), &main);
        SetToggles(XtNameToWidget(di_graph_win.shell, "*OVRL_pulldown"), &overlay);
        EXPECT_EQ(main, std::vector<void *>{di_graph_win.set->current});
        EXPECT_EQ(overlay, std::vector<void *>{di_graph_win.set->overlay});
    };
    expect_marked();
    ASSERT_TRUE(digraphtest::ChooseToggle(di_graph_win.shell, "Overall I/O Rate"));
    EXPECT_EQ(di_graph_win.set->current->title, "saturn : Overall Disk I/O Operation Rate");
    expect_marked();
    ASSERT_TRUE(digraphtest::ChooseToggle(di_graph_win.shell, "CPU Active"));
    expect_marked();
    ASSERT_TRUE(Open());   // a new request: its first graph, no overlay
    expect_marked();
}

TEST_F(GraphWindow, MainGraphOverlayAndUnstackKeepTheTracesOwnValues) {
    ASSERT_TRUE(Open());
    DiGraphSet *set = di_graph_win.set.get();
    Widget by_mode = FindLabelled(di_graph_win.shell, "By Mode", xmLabelWidgetClass);
    ASSERT_NE(by_mode, nullptr);
    Choose(by_mode);
    ASSERT_NE(set->current, nullptr);
    EXPECT_EQ(set->current->title, "saturn : Overall CPU Utilization By Mode");
    EXPECT_EQ(di_graph_win.main_label, "By Mode");
    int type = 0;
    XtVaGetValues(di_graph_win.graph, xrtType, &type, nullptr);
    EXPECT_EQ(type, 5);   // area: stacked
    const DiChartData *chart = set->current->chart_data;
    ASSERT_GE(chart->nsets, 2);

    Widget cpu_active = FindLabelled(di_graph_win.shell, "CPU Active", xmToggleButtonWidgetClass);
    ASSERT_NE(cpu_active, nullptr);
    Choose(cpu_active);
    ASSERT_NE(set->overlay, nullptr);
    int show2 = 0;
    XtVaGetValues(di_graph_win.graph, xrtY2AxisShow, &show2, nullptr);
    EXPECT_EQ(show2, 1);
    mxtest::PumpPending();
    mxtest::Snap(di_graph_win.shell, "graph_stacked_overlay");

    // The readout of the 10:00 point: each trace its own value.
    const std::string stacked = diReadoutText(*set, 120.5, 2000, "");
    std::string own;
    char part[64];
    for (int j = 0; j < chart->nsets; ++j) {
        const float next = j + 1 < chart->nsets ? chart->Set(j + 1)[120] : 0.0f;
        std::snprintf(part, sizeof part, set->current->readout_format.c_str(),
                      set->current->trace_names[static_cast<std::size_t>(j)].c_str(),
                      static_cast<double>(chart->Set(j)[120] - next));
        own += part;
    }
    EXPECT_NE(stacked.find(own), std::string::npos) << stacked << " / " << own;
    const float cpu = set->chart_table[0]->Set(0)[120];
    std::snprintf(part, sizeof part, "CPU Active %.1f%%", static_cast<double>(cpu));
    EXPECT_NE(stacked.find(part), std::string::npos) << stacked;

    Widget unstack = FindLabelled(di_graph_win.shell, "Unstack Graph", xmLabelWidgetClass);
    ASSERT_NE(unstack, nullptr);
    Choose(unstack);
    EXPECT_EQ(set->stack_mode, 1);
    XtVaGetValues(di_graph_win.graph, xrtType, &type, nullptr);
    EXPECT_EQ(type, 1);   // plot
    EXPECT_EQ(diReadoutText(*set, 120.5, 2000, ""), stacked);

    // "No overlay" removes the second axis.
    Widget none = FindLabelled(di_graph_win.shell, "No overlay", xmToggleButtonWidgetClass);
    ASSERT_NE(none, nullptr);
    Choose(none);
    EXPECT_EQ(set->overlay, nullptr);
    XtVaGetValues(di_graph_win.graph, xrtY2AxisShow, &show2, nullptr);
    EXPECT_EQ(show2, 0);
}

TEST_F(GraphWindow, SecondRequestKeepsThePlaceAndCloseLeavesNoWindow) {
    ASSERT_TRUE(Open());
    Widget shell = di_graph_win.shell;
    Position x0 = 0, y0 = 0;
    XtVaGetValues(shell, XmNx, &x0, XmNy, &y0, nullptr);
    struct tm start = At("01-Dec-2026 08:00");
    DiSetTime(di_start_time, &start, 1);
    ASSERT_TRUE(Open());
    EXPECT_EQ(di_graph_win.shell, shell);
    Position x1 = 0, y1 = 0;
    XtVaGetValues(shell, XmNx, &x1, XmNy, &y1, nullptr);
    EXPECT_EQ(x0, x1);
    EXPECT_EQ(y0, y1);
    // The menus were rebuilt from the new request's copies.
    mxtest::PumpPending();
    Widget by_mode = FindLabelled(di_graph_win.shell, "By Mode", xmLabelWidgetClass);
    ASSERT_NE(by_mode, nullptr);
    Choose(by_mode);
    EXPECT_EQ(di_graph_win.set->current->title, "saturn : Overall CPU Utilization By Mode");
    // Its chart is one of the new run's.
    bool owned = false;
    for (const auto &chart : di_graph_win.set->charts) owned = owned || chart.get() == di_graph_win.set->current->chart_data;
    EXPECT_TRUE(owned);

    Widget close = XtNameToWidget(di_graph_win.shell, "*Close_button");
    ASSERT_NE(close, nullptr);
    XtCallCallbacks(close, XmNactivateCallback, nullptr);
    mxtest::PumpPending();
    EXPECT_EQ(di_graph_win.shell, nullptr);
    EXPECT_EQ(di_graph_win.set, nullptr);
    // Nothing to close now; the File codes do nothing.
    diFileMenuCb(nullptr, 4, nullptr);
    diFileMenuCb(nullptr, 2, nullptr);
    // A request without a data file shows nothing: the closed window's
    // graphs are gone.
    DiCmdLine other{};
    other.flags = DI_FLAG_ASI;
    DiCreateGraph(di_win_widgets[25], &other);
    EXPECT_EQ(di_graph_win.shell, nullptr);
}

// New requests rebuild the Main Graph and Overlays menus only: every other
// menu of the window keeps its submenus, posted with the pointer, and their
// items still act; the rebuilt menus post their own new submenus.
TEST_F(GraphWindow, EveryMenuKeepsItsSubmenusThroughNewRequests) {
    for (int request = 0; request < 3; ++request) ASSERT_TRUE(Open()) << request;
    Widget shell = di_graph_win.shell;
    XRaiseWindow(XtDisplay(shell), XtWindow(shell));
    mxtest::PumpPending();

    // The first graph of the first submenu of Main Graph, as the new copy has it.
    Widget main_menu = XtNameToWidget(shell, "*MAIN_pulldown");
    ASSERT_NE(main_menu, nullptr);
    WidgetList children = nullptr;
    Cardinal count = 0;
    XtVaGetValues(main_menu, XmNchildren, &children, XmNnumChildren, &count, nullptr);
    std::vector<std::string> main_path{"Main Graph"};
    for (Cardinal i = 0; i < count && main_path.size() == 1; ++i) {
        Widget submenu = nullptr;
        if (XmIsCascadeButton(children[i])) XtVaGetValues(children[i], XmNsubMenuId, &submenu, nullptr);
        if (!submenu) continue;
        WidgetList items = nullptr;
        Cardinal n = 0;
        XtVaGetValues(submenu, XmNchildren, &items, XmNnumChildren, &n, nullptr);
        if (n > 0) main_path = {"Main Graph", mxtest::LabelOf(children[i]), mxtest::LabelOf(items[0])};
    }
    ASSERT_EQ(main_path.size(), 3u);

    const std::vector<std::vector<std::string>> paths = {
        {"File", "Save", "ASCII..."},
        {"File", "Save", "XWD..."},
        {"Options", "Themes", "Brown theme"},
        {"Customize", "Graph", "Axis", "Reset"},
        {"Customize", "Graph", "Borders", "Legend style"},
        {"Customize", "Overlay", "Overlay Width", "2 point"},
        {"Customize", "Overlay", "Line Style", "Dots"},
        main_path,
    };
    for (const auto &path : paths) {
        SCOPED_TRACE(path.front() + " > " + path[1] + " > " + path.back());
        std::string why;
        EXPECT_NE(digraphtest::PostMenuPath(shell, path, &why), nullptr) << why;
        EXPECT_TRUE(digraphtest::CloseMenus(shell, di_graph_win.message));
    }

    // An item reached so acts: the white theme, clicked.
    std::string why;
    Widget white = digraphtest::PostMenuPath(shell, {"Options", "Themes", "White theme"}, &why);
    ASSERT_NE(white, nullptr) << why;
    mxtest::Click(white);
    ASSERT_TRUE(mxtest::PumpUntil([] {
        char *bg = nullptr;
        XtVaGetValues(di_graph_win.graph, xrtBackgroundColor, &bg, nullptr);
        return bg && std::string(bg) == "White";
    }));
    EXPECT_TRUE(digraphtest::CloseMenus(shell, di_graph_win.message));
}

// Pixels of a colour on the chart outside its data area, beside it (left and
// right of it, from its top to its bottom).
int PixelsBesideThePlot(Widget graph, const char *colour) {
    const XrtLayout &l = XrtGraphLayout(graph);
    Display *d = XtDisplay(graph);
    XImage *image = XGetImage(d, XrtGraphPixmap(graph), 0, 0, l.width, l.height, AllPlanes, ZPixmap);
    if (!image) return -1;
    const unsigned long pixel = diColorPixel(graph, colour);
    int found = 0;
    for (int y = l.plot.y; y < l.plot.y + l.plot.height; ++y)
        for (int x = 0; x < l.width; ++x)
            if ((x < l.plot.x || x >= l.plot.x + l.plot.width) && XGetPixel(image, x, y) == pixel) ++found;
    XDestroyImage(image);
    return found;
}

// Dragged to 09:00 - 10:00 of the four hours, the traces run on past both
// ends of the range: they are cut at the data area, stacked (areas) and
// unstacked (lines).
TEST_F(GraphWindow, TracesStayInsideTheDataAreaOfARange) {
    ASSERT_TRUE(Open());
    ASSERT_TRUE(digraphtest::ChooseToggle(di_graph_win.shell, "By Mode"));
    ASSERT_TRUE(digraphtest::ChooseToggle(di_graph_win.shell, "CPU Active"));
    mxtest::PumpPending();
    testing::internal::CaptureStderr();
    Drag(60.5, 120.5);
    const bool zoomed = mxtest::PumpUntil([] { return XRange().first == 60; });
    const std::string said = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(zoomed);
    // Nothing of a trace runs so far that the drawing has to cut it short.
    EXPECT_EQ(said.find("truncating"), std::string::npos) << said;
    ASSERT_TRUE(mxtest::PumpUntil([] { return XrtGraphLayout(di_graph_win.graph).plot.width > 100; }));
    // User LightBlue, System Purple (the overlay's Black is the axes' colour).
    EXPECT_EQ(PixelsBesideThePlot(di_graph_win.graph, "LightBlue"), 0);
    EXPECT_EQ(PixelsBesideThePlot(di_graph_win.graph, "Purple"), 0);
    mxtest::Snap(di_graph_win.shell, "graph_range_clipped_stacked");
    Widget unstack = FindLabelled(di_graph_win.shell, "Unstack Graph", xmLabelWidgetClass);
    ASSERT_NE(unstack, nullptr);
    Choose(unstack);
    mxtest::PumpPending();
    EXPECT_EQ(XRange().first, 60);
    EXPECT_EQ(PixelsBesideThePlot(di_graph_win.graph, "LightBlue"), 0);
    EXPECT_EQ(PixelsBesideThePlot(di_graph_win.graph, "Purple"), 0);
    mxtest::Snap(di_graph_win.shell, "graph_range_clipped_lines");
}

// Pixels of the readout marker's colour in the data area's column of point x.
int MarkerPixels(double x) {
    Widget graph = di_graph_win.graph;
    const XrtLayout &l = XrtGraphLayout(graph);
    XrtMapResult map;
    map.x = x;
    map.y = 0;
    XrtUnmap(graph, 1, &map);
    const XrtDataStyle *style = nullptr;
    XtVaGetValues(graph, xrtMarkerDataStyle, &style, nullptr);
    if (!style || map.pix_x < l.plot.x || map.pix_x >= l.plot.x + l.plot.width) return -1;
    XImage *image = XGetImage(XtDisplay(graph), XrtGraphPixmap(graph), map.pix_x, l.plot.y, 1, l.plot.height,
                              AllPlanes, ZPixmap);
    if (!image) return -1;
    const unsigned long pixel = diColorPixel(graph, style->color);
    int found = 0;
    for (int y = 0; y < l.plot.height; ++y) found += XGetPixel(image, 0, y) == pixel ? 1 : 0;
    XDestroyImage(image);
    return found;
}

// The marker the pointer left on the chart belongs to its request: a new
// request's chart shows none until the pointer reads it.
TEST_F(GraphWindow, ANewRequestLeavesNoOldReadoutMarker) {
    ASSERT_TRUE(Open());
    ASSERT_TRUE(mxtest::PumpUntil([] {
        PointerToPoint(120.5);
        return mxtest::LabelOf(di_graph_win.message).find("10:00") != std::string::npos && MarkerPixels(120.5) > 0;
    }));
    // The pointer leaves the chart; the marker stays where it read.
    ditest::PointerTo(di_graph_win.message);
    mxtest::PumpPending();
    EXPECT_GT(MarkerPixels(120.5), 0);

    struct tm start = At("01-Dec-2026 09:00");
    DiSetTime(di_start_time, &start, 1);
    ASSERT_TRUE(Open());
    mxtest::PumpPending();
    EXPECT_EQ(mxtest::LabelOf(di_graph_win.message), "Place Cursor on Graph");
    EXPECT_EQ(MarkerPixels(120.5), 0);
    // Read again, it is drawn where the pointer is.
    ASSERT_TRUE(mxtest::PumpUntil([] {
        PointerToPoint(60.5);
        return MarkerPixels(60.5) > 0;
    }));
}

// Types a path into the main window's collector-file field as a user does.
void TypeDataFile(const std::string &path) {
    Widget field = di_win_widgets[72];
    XRaiseWindow(XtDisplay(field), XtWindow(component[3].shell));
    mxtest::PumpPending();
    ditest::Click(field);
    XmProcessTraversal(field, XmTRAVERSE_CURRENT);
    mxtest::PumpPending();
    XmTextFieldSetString(field, const_cast<char *>(""));
    ditest::TypeText(path);
    mxtest::PumpPending();
}

void PressGraph() {
    XRaiseWindow(XtDisplay(di_win_widgets[25]), XtWindow(component[3].shell));
    mxtest::PumpPending();
    ditest::Click(di_win_widgets[25]);
}

// A path typed into "Collector File:" is the file: Graph shows its node and
// day; a path that cannot be read is refused with the reason and nothing is
// graphed; Enter takes a typed path as Browse would.
TEST_F(GraphWindow, ATypedCollectorFileIsTheFileGraphed) {
    ASSERT_TRUE(Open());
    const std::string vm = std::string(VANTREL_SOURCE_DIR) + "/data/sample/wqhsx_vm_2026Dec16.zkd-1";
    TypeDataFile(vm);
    PressGraph();
    ASSERT_TRUE(mxtest::PumpUntil(
        [] { return di_graph_win.set && di_graph_win.set->current->title == "vm : Overall CPU Utilization"; }));
    EXPECT_EQ(di_graph_win.file_text, vm);
    EXPECT_EQ(ditest::FieldText(76), "vm");
    EXPECT_EQ(di_opt.zkd_file, vm);
    EXPECT_EQ(ditest::ChooserText(di_start_time), "16-Dec-2026 00:00");
    EXPECT_EQ(ditest::ChooserText(di_end_time), "16-Dec-2026 23:59");

    vtest::TempDir dir;
    struct Refused {
        std::string path;
        const char *key;
        bool graph;   // Graph pressed (while it may be), or Enter in the field
    };
    const Refused refused[] = {
        {dir.file("wqhsx_gone_2026Dec02.zkd-1"), "ZKD_NOOPEN", true},   // no such file
        {dir.file("notes.txt"), "DI_NO_REDUCTION", false},              // no reader takes the name
    };
    vtest::WriteFile(dir.file("notes.txt"), "not a collector file\n");
    for (const Refused &r : refused) {
        SCOPED_TRACE(r.path);
        ditest::ClearSaid();
        TypeDataFile(r.path);
        if (r.graph) PressGraph();
        else ditest::PressKey("Return");
        ASSERT_TRUE(mxtest::PumpUntil([&r] { return ditest::SaidKey(r.key); }));
        std::string text;
        ditest::SaidKey(r.key, &text);
        EXPECT_NE(text.find(r.path), std::string::npos) << text;
        // Nothing else graphed; nothing to run until a file is taken.
        EXPECT_EQ(di_graph_win.file_text, vm);
        EXPECT_FALSE(ditest::Sensitive(25));
        EXPECT_FALSE(ditest::Sensitive(4));
    }

    // Enter takes the sample again: its node and day, and the buttons.
    TypeDataFile(ditest::SampleFile());
    ditest::PressKey("Return");
    ASSERT_TRUE(mxtest::PumpUntil([] { return ditest::Sensitive(25); }));
    EXPECT_EQ(ditest::FieldText(76), "saturn");
    EXPECT_EQ(ditest::ChooserText(di_start_time), "01-Dec-2026 00:00");
    PressGraph();
    ASSERT_TRUE(mxtest::PumpUntil(
        [] { return di_graph_win.set && di_graph_win.set->current->title == "saturn : Overall CPU Utilization"; }));
}

// Zoomed into the saturn sample, the graph window takes a request for the vm
// sample's day: its data, its whole period and its title, not the old ones.
TEST_F(GraphWindow, ANewRequestReplacesTheDataTheRangeAndTheTitle) {
    ASSERT_TRUE(Open());
    Drag(60.5, 120.5);
    ASSERT_TRUE(mxtest::PumpUntil([] { return XRange().first == 60; }));
    EXPECT_EQ(di_graph_win.title_line, "saturn : Overall CPU Utilization - Tuesday December 01");

    const std::string vm = std::string(VANTREL_SOURCE_DIR) + "/data/sample/wqhsx_vm_2026Dec16.zkd-1";
    ASSERT_TRUE(diAcceptZkdFile(vm.c_str()));
    Widget graph_button = di_win_widgets[25];
    ASSERT_NE(graph_button, nullptr);
    XRaiseWindow(XtDisplay(graph_button), XtWindow(component[3].shell));
    mxtest::PumpPending();
    ditest::Click(graph_button);
    ASSERT_TRUE(mxtest::PumpUntil(
        [] { return di_graph_win.set && di_graph_win.set->current->title == "vm : Overall CPU Utilization"; }));
    const DiChartData *chart = di_graph_win.set->current->chart_data;
    const int n = chart->npoints;
    EXPECT_EQ(di_graph_win.title_line, "vm : Overall CPU Utilization - Wednesday December 16");
    EXPECT_EQ(XRange(), std::make_pair(0.0f, static_cast<float>(n - 1)));
    EXPECT_EQ(di_graph_win.time_base, di_graph_win.set->start_time);
    int value = -1, size = -1;
    XtVaGetValues(di_graph_win.scroll, XmNvalue, &value, XmNsliderSize, &size, nullptr);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(size, n);
    char text[32];
    std::strftime(text, sizeof text, "%d-%b-%Y %H:%M", &di_graph_win.range_start);
    EXPECT_STREQ(text, "16-Dec-2026 00:00");
    // The day's data lie in the range shown: the chart is not flat.
    float y_max = 0;
    XtVaGetValues(di_graph_win.graph, xrtYAxisMax, &y_max, nullptr);
    EXPECT_GT(y_max, 0.0f);
    int busy = 0;
    for (int i = 0; i < n; ++i) busy += chart->Set(0)[i] > 0;
    EXPECT_GT(busy, 10);
    mxtest::Snap(di_graph_win.shell, "graph_second_request_vm");
    ASSERT_TRUE(ditest::ChooseSampleDay());
}

// The readout at point x, halfway up the y axis, as the pointer would give it.
std::string ReadoutAt(double x) {
    float y_min = 0, y_max = 0;
    XtVaGetValues(di_graph_win.graph, xrtYAxisMin, &y_min, xrtYAxisMax, &y_max, nullptr);
    XrtMapCallbackStruct map{};
    map.xvalue = x;
    map.yvalue = (static_cast<double>(y_min) + y_max) / 2;
    diReadoutCb(di_graph_win.graph, nullptr, &map);
    return mxtest::LabelOf(di_graph_win.message);
}

TEST_F(GraphWindow, RemembersTheLabelsOfTheItemsShown) {
    ASSERT_TRUE(Open());
    DiGraphSet *set = di_graph_win.set.get();
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set->current->title, "saturn : Overall CPU Utilization");
    // The first graph's item of "Main Graph" (the overlays' "Overall" is a
    // cascade); the CPU graph has no overlay.
    Widget overall = FindLabelled(di_graph_win.shell, "Overall", xmToggleButtonWidgetClass);
    ASSERT_NE(overall, nullptr);
    EXPECT_EQ(di_graph_win.main_label, "Overall");
    EXPECT_EQ(set->overlay, nullptr);
    EXPECT_EQ(di_graph_win.overlay_label, "");
    const std::string readout = ReadoutAt(120.5);
    EXPECT_NE(readout.find("Overall: CPU Active"), std::string::npos) << readout;

    // The labels are the items' texts as the window shows them.
    XmString text = XmStringCreateLocalized(const_cast<char *>("Whole CPU"));
    XtVaSetValues(overall, XmNlabelString, text, nullptr);
    XmStringFree(text);
    diRememberMenuLabels(di_graph_win.shell);
    EXPECT_EQ(di_graph_win.main_label, "Whole CPU");
    EXPECT_EQ(di_graph_win.overlay_label, "");
    EXPECT_NE(ReadoutAt(120.5).find("Whole CPU: CPU Active"), std::string::npos);

    // A chosen overlay trace is remembered by its item's text.
    Widget by_mode = FindLabelled(di_graph_win.shell, "By Mode", xmToggleButtonWidgetClass);
    ASSERT_NE(by_mode, nullptr);
    Choose(by_mode);
    Widget cpu_active = FindLabelled(di_graph_win.shell, "CPU Active", xmToggleButtonWidgetClass);
    ASSERT_NE(cpu_active, nullptr);
    Choose(cpu_active);
    ASSERT_NE(set->overlay, nullptr);
    diRememberMenuLabels(di_graph_win.shell);
    EXPECT_EQ(di_graph_win.main_label, "By Mode");
    EXPECT_EQ(di_graph_win.overlay_label, "CPU Active");

    // A second request shows the first graph again without an overlay: the
    // labels follow it rather than keeping the earlier choices.
    ASSERT_TRUE(Open());
    EXPECT_EQ(di_graph_win.set->current->title, "saturn : Overall CPU Utilization");
    EXPECT_EQ(di_graph_win.main_label, "Overall");
    EXPECT_EQ(di_graph_win.overlay_label, "");
    EXPECT_NE(ReadoutAt(120.5).find("Overall: CPU Active"), std::string::npos);

    // Without a window nothing is found.
    diCloseGraphWindow(di_graph_win.shell);
    mxtest::PumpPending();
    diRememberMenuLabels(nullptr);
    EXPECT_EQ(di_graph_win.main_label, "");
    EXPECT_EQ(di_graph_win.overlay_label, "");
}

// The shell's icon: a 50 x 50 bitmap with a picture on it, made anew for a
// window opened after a close.
void ExpectIcon(Widget shell) {
    Pixmap icon = None;
    XtVaGetValues(shell, XmNiconPixmap, &icon, nullptr);
    ASSERT_NE(icon, static_cast<Pixmap>(None));
    Display *d = XtDisplay(shell);
    Window root = 0;
    int x = 0, y = 0;
    unsigned width = 0, height = 0, border = 0, depth = 0;
    ASSERT_TRUE(XGetGeometry(d, icon, &root, &x, &y, &width, &height, &border, &depth));
    EXPECT_EQ(width, 50u);
    EXPECT_EQ(height, 50u);
    EXPECT_EQ(depth, 1u);
    XImage *image = XGetImage(d, icon, 0, 0, width, height, 1, XYPixmap);
    ASSERT_NE(image, nullptr);
    int on = 0;
    for (unsigned j = 0; j < height; ++j) {
        for (unsigned i = 0; i < width; ++i) on += XGetPixel(image, static_cast<int>(i), static_cast<int>(j)) ? 1 : 0;
    }
    XDestroyImage(image);
    EXPECT_GT(on, 200);
    EXPECT_LT(on, 50 * 50 / 2);
}

TEST_F(GraphWindow, ShellCarriesItsIcon) {
    ASSERT_TRUE(Open());
    ExpectIcon(di_graph_win.shell);
    diCloseGraphWindow(di_graph_win.shell);
    mxtest::PumpPending();
    ASSERT_EQ(di_graph_win.shell, nullptr);
    ASSERT_TRUE(Open());
    ExpectIcon(di_graph_win.shell);
}

}  // namespace
