// The chart widget on a private X server: each chart type drawn and kept as
// a screenshot, pixels where the geometry says a set lies, and the map
// callback under XTest pointer motion.
#include <gtest/gtest.h>

#include <X11/Intrinsic.h>
#include <X11/Shell.h>
#include <X11/StringDefs.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <chrono>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "test_support.h"
#include "xrt_graph.h"
#include "xrt_image.h"
#include "xrt_window.h"
#include "xvfb_display.h"

namespace {

using xrttest::A;
using xrttest::F;
using xrttest::XrtWindow;

// Three cumulative sets over four hours of minutes and a y2 overlay.
struct Demo {
    // The 241 points are minutes 0 to 240 with both ends included. The deleter passes true to
    // XrtDestroyData, matching the true given to XrtMakeData. Demo owns both data sets, and the
    // tests hand the widget the raw pointers.
    std::unique_ptr<XrtData, void (*)(XrtData *)> data{XrtMakeData(1, 3, 241, true), [](XrtData *d) { XrtDestroyData(d, true); }};
    std::unique_ptr<XrtData, void (*)(XrtData *)> overlay{XrtMakeData(1, 1, 241, true), [](XrtData *d) { XrtDestroyData(d, true); }};
    const XrtDataStyle blue{"Blue", 2, 2, 1, 1, "black", 5}, red{"Red", 2, 2, 1, 1, "black", 5},
        green{"ForestGreen", 2, 2, 1, 1, "black", 5}, black{"Black", 0, 2, 2, 1, "black", 5};
    // The lists of styles and labels carry no count, so each ends in a null pointer. Entry s
    // belongs to set s of the data beside it.
    const XrtDataStyle *styles[4] = {&blue, &red, &green, nullptr};
    const XrtDataStyle *styles2[2] = {&black, nullptr};
    // These are writable arrays because the label lists hold plain char pointers. Each size counts
    // the terminating zero, so "Total" takes 6.
    char l0[6] = "Total", l1[5] = "User", l2[5] = "Wait", lo[5] = "Runq";
    char *labels[4] = {l0, l1, l2, nullptr};
    char *labels2[2] = {lo, nullptr};
    // Set 0 holds the total and set 2 the lowest part, so each set's own share is the band between
    // it and the next one. At point 20, wait is 10 + 20/6 = 13.3 and user is 30 + 20 = 50, which
    // gives 13.3, 63.3 and 78.3 for sets 2, 1 and 0.
    Demo() {
        for (int p = 0; p <= 240; ++p) {
            float wait = 10 + (p % 60) / 6.0f;
            float user = 30 + (p % 40);
            data->y[2][p] = wait;
            data->y[1][p] = wait + user;
            data->y[0][p] = wait + user + 15;
            overlay->y[0][p] = 2 + (p % 30) / 10.0f;
        }
        // All three sets need the hole value here, since a set that kept its number would still
        // fill the place that the stacked area test expects to be empty. The overlay keeps its
        // value at this point.
        data->y[0][100] = data->y[1][100] = data->y[2][100] = data->hole;
    }
};

// Puts both data sets, the marker, time labels and legend into one chart, then checks single
// pixels. Points 20 and 100 are checked, well away from the marker at 150.
TEST_F(XrtWindow, StackedAreaWithOverlayMarkerTimeAxisAndLegend) {
    Demo demo;
    char *header[] = {const_cast<char *>("CPU utilisation"), nullptr};
    Widget g = Show({A(xrtData, reinterpret_cast<XtArgVal>(demo.data.get())),
                     A(xrtType, XRT_TYPE_AREA),
                     A(xrtDataStyles, reinterpret_cast<XtArgVal>(demo.styles)),
                     A(xrtSetLabels, reinterpret_cast<XtArgVal>(demo.labels)),
                     A(xrtData2, reinterpret_cast<XtArgVal>(demo.overlay.get())),
                     A(xrtType2, XRT_TYPE_PLOT),
                     A(xrtDataStyles2, reinterpret_cast<XtArgVal>(demo.styles2)),
                     A(xrtSetLabels2, reinterpret_cast<XtArgVal>(demo.labels2)),
                     A(xrtY2AxisShow, 1),
                     A(xrtFrontDataset, 2),
                     A(xrtHeaderStrings, reinterpret_cast<XtArgVal>(header)),
                     A(xrtYTitle, reinterpret_cast<XtArgVal>("Percent")),
                     A(xrtXAnnotationMethod, XRT_ANNO_TIME_LABELS),
                     A(xrtTimeBase, 1796112000),
                     A(xrtTimeUnit, XRT_TMUNIT_MINUTES),
                     A(xrtXMarkerShow, 1),
                     F(xrtXMarker, 150),
                     A(xrtAxisBoundingBox, 1),
                     A(xrtDataAreaBackgroundColor, reinterpret_cast<XtArgVal>("White")),
                     A(xrtBackgroundColor, reinterpret_cast<XtArgVal>("Grey"))});
    vtest::SharedDisplay().Screenshot("xrt_area_overlay", XtWindow(shell));

    // The pixel XrtUnmap gives inside each set's band has that set's colour.
    struct Band {
        // A value inside the band, on the first y axis. With the data of point 20 the three are 5
        // (below 13.3), about 38.3 (between 13.3 and 63.3) and about 70.8 (between 63.3 and 78.3).
        double y;
        const char *colour;
    } bands[] = {{5, "ForestGreen"}, {(demo.data->y[2][20] + demo.data->y[1][20]) / 2, "Red"},
                 {(demo.data->y[1][20] + demo.data->y[0][20]) / 2, "Blue"}};
    for (const Band &b : bands) {
        // XrtUnmap reads x and y and fills in pix_x and pix_y, so both values must be set before
        // the call.
        XrtMapResult m;
        m.x = 20;
        m.y = b.y;
        EXPECT_EQ(XrtUnmap(g, 1, &m), XRT_RGN_IN_GRAPH);
        EXPECT_EQ(Pixel(g, m.pix_x, m.pix_y), Rgb(b.colour)) << b.colour;
        // The way back through XrtMap starts from a whole pixel, so x returns rounded. One minute
        // of tolerance allows for that.
        XrtMapResult back;
        XrtMap(g, 1, m.pix_x, m.pix_y, &back);
        EXPECT_NEAR(back.x, 20, 1);
    }
    // The hole at point 100 is not drawn: above the axis lies the data area.
    XrtMapResult hole;
    hole.x = 100;
    hole.y = 5;
    XrtUnmap(g, 1, &hole);
    EXPECT_EQ(Pixel(g, hole.pix_x, hole.pix_y), Rgb("White"));
    EXPECT_EQ(Pixel(g, 2, 2), Rgb("Grey"));

    // The automatic y axis is read back.
    float ymax = 0;
    // XtGetValues stores through the address in the Arg, so the variable must have the resource's
    // own type, here float. The data peaks at about 103.8, at points 119 and 239, where wait is
    // 19.8 and user 69.
    Arg get[] = {{xrtYAxisMax, reinterpret_cast<XtArgVal>(&ymax)}};
    XtGetValues(g, get, 1);
    EXPECT_GE(ymax, 94.0f);
    EXPECT_LE(ymax, 120.0f);
}

// Filled by map_recorder and polled by the test while it pumps events. It starts zeroed, so the
// call count tells a real report from the initial state.
struct MapSeen {
    int calls = 0;
    XrtMapCallbackStruct last{};
};

// The client pointer is the MapSeen given to XtAddCallback. The call data is copied whole so the
// test can read it after the callback has returned.
void map_recorder(Widget, XtPointer client, XtPointer call) {
    auto *seen = static_cast<MapSeen *>(client);
    ++seen->calls;
    seen->last = *static_cast<XrtMapCallbackStruct *>(call);
}

TEST_F(XrtWindow, PointerMotionCallsTheMapCallback) {
    Demo demo;
    Widget g = Show({A(xrtData, reinterpret_cast<XtArgVal>(demo.data.get())), A(xrtType, XRT_TYPE_AREA),
                     A(xrtSetLabels, reinterpret_cast<XtArgVal>(demo.labels))});
    MapSeen seen;
    XtAddCallback(g, xrtMapCallback, map_recorder, &seen);
    Window child;
    int ox, oy;
    // XTest moves the pointer in root window coordinates, while XrtUnmap and the layout give
    // widget coordinates. The widget's origin on the root, ox and oy, is added to each target.
    XTranslateCoordinates(dpy, XtWindow(g), DefaultRootWindow(dpy), 0, 0, &ox, &oy, &child);

    XrtMapResult m;
    m.x = 120;
    m.y = 20;
    XrtUnmap(g, 1, &m);
    // Screen -1 means the screen the pointer is on, and the last argument is the delay, here none.
    XTestFakeMotionEvent(dpy, -1, ox + m.pix_x, oy + m.pix_y, 0);
    XFlush(dpy);
    // Waiting for the exact position, and not just for a call, keeps a report of some other
    // position from being taken for this one.
    ASSERT_TRUE(Pump([&] { return seen.calls > 0 && seen.last.x == m.pix_x && seen.last.y == m.pix_y; }));
    EXPECT_EQ(seen.last.region, XRT_RGN_IN_GRAPH);
    EXPECT_NEAR(seen.last.xvalue, 120, 1);
    EXPECT_NEAR(seen.last.yvalue, 20, 1);

    const XrtLayout &l = XrtGraphLayout(g);
    int lx = l.legend.x + l.legend.width / 2, ly = l.legend.y + l.legend.height / 2;
    XTestFakeMotionEvent(dpy, -1, ox + lx, oy + ly, 0);
    XFlush(dpy);
    // The struct still holds the previous report, so the new position is what shows that the
    // second motion has arrived.
    ASSERT_TRUE(Pump([&] { return seen.last.x == lx && seen.last.y == ly; }));
    EXPECT_EQ(seen.last.region, XRT_RGN_IN_LEGEND);
}

TEST_F(XrtWindow, BarsStackingBarsAndPie) {
    auto data = std::unique_ptr<XrtData, void (*)(XrtData *)>(XrtMakeData(1, 2, 4, true),
                                                             [](XrtData *d) { XrtDestroyData(d, true); });
    // The first index is the set and the second the point, as in data->y. Point 2, checked below,
    // has 40 reads and 10 writes.
    const float values[2][4] = {{10, 25, 40, 15}, {20, 5, 10, 30}};
    for (int s = 0; s < 2; ++s)
        for (int p = 0; p < 4; ++p) data->y[s][p] = values[s][p];
    char n0[] = "disk0", n1[] = "disk1", n2[] = "disk2", n3[] = "disk3";
    char *points[] = {n0, n1, n2, n3, nullptr};
    char s0[] = "Reads", s1[] = "Writes";
    char *sets[] = {s0, s1, nullptr};
    struct Case {
        int type;
        const char *label;
    } cases[] = {{XRT_TYPE_BAR, "xrt_bar"}, {XRT_TYPE_STACKING_BAR, "xrt_stacking_bar"}, {XRT_TYPE_PIE, "xrt_pie"}};
    Widget g = Show({A(xrtData, reinterpret_cast<XtArgVal>(data.get())), A(xrtType, XRT_TYPE_BAR),
                     A(xrtPointLabels, reinterpret_cast<XtArgVal>(points)),
                     A(xrtSetLabels, reinterpret_cast<XtArgVal>(sets)),
                     A(xrtXAnnotationMethod, XRT_ANNO_POINT_LABELS)});
    // One widget goes through the types by XtSetValues, so this also covers changing the type of a
    // chart already shown.
    for (const Case &c : cases) {
        Arg a[] = {{xrtType, c.type}};
        XtSetValues(g, a, 1);
        XSync(dpy, False);
        // The condition is never true, so Pump handles events until its limit of 30 is reached,
        // before the screenshot is taken.
        Pump([] { return false; }, 30);
        vtest::SharedDisplay().Screenshot(c.label, XtWindow(shell));
        // A pie has no bars to ask BarRect for, so it gets a screenshot and no pixel checks.
        if (c.type == XRT_TYPE_PIE) continue;
        // The middle of each bar has its set's colour, and picking there names it.
        for (int s = 0; s < 2; ++s) {
            XrtRect r;
            ASSERT_TRUE(XrtGraphLayout(g).BarRect(0, s, 2, &r));
            int px = r.x + r.width / 2, py = r.y + r.height / 2;
            EXPECT_EQ(Pixel(g, px, py), Rgb(s == 0 ? "Blue" : "Red")) << c.label << s;
            XrtPickResult pick;
            EXPECT_EQ(XrtPick(g, 1, px, py, &pick, XRT_DIST_X_ONLY), XRT_RGN_IN_GRAPH);
            EXPECT_EQ(pick.set, s);
            EXPECT_EQ(pick.point, 2);
        }
    }
    // An unknown colour name draws black and fails nothing.
    Arg bad[] = {{xrtBackgroundColor, reinterpret_cast<XtArgVal>("no-such-colour")}};
    XtSetValues(g, bad, 1);
    XSync(dpy, False);
    EXPECT_EQ(Pixel(g, 2, 2), 0UL);
}

// Values far past what a chart can scale (the largest float, infinity, a
// negative giant) draw every chart type without an overflow, and a chart
// of ordinary values beside them keeps its bars where the layout says.
TEST_F(XrtWindow, HugeValuesDrawEveryTypeWithoutOverflow) {
    auto data = std::unique_ptr<XrtData, void (*)(XrtData *)>(XrtMakeData(1, 2, 4, true),
                                                             [](XrtData *d) { XrtDestroyData(d, true); });
    const float huge = std::numeric_limits<float>::max(), inf = std::numeric_limits<float>::infinity();
    // Both sets mix ordinary values with extreme ones of either sign, so sums and ranges over them
    // can leave what a float holds. For example, huge added to 1e12f stays at the float limit, and
    // inf with -inf at point 2 has no defined sum.
    const float values[2][4] = {{10, huge, inf, 1e12f}, {-huge, 5, -inf, 30}};
    for (int s = 0; s < 2; ++s)
        for (int p = 0; p < 4; ++p) data->y[s][p] = values[s][p];
    Widget g = Show({A(xrtData, reinterpret_cast<XtArgVal>(data.get())), A(xrtType, XRT_TYPE_BAR)});
    for (int type : {XRT_TYPE_PLOT, XRT_TYPE_AREA, XRT_TYPE_BAR, XRT_TYPE_STACKING_BAR, XRT_TYPE_PIE}) {
        Arg a[] = {{xrtType, type}};
        XtSetValues(g, a, 1);
        XSync(dpy, False);
        Pump([] { return false; }, 30);
        XrtRect r;
        // For the other types, getting through the redraw is the whole check. For bars, the layout
        // must also still yield a rectangle for the ordinary value 10.
        if (type == XRT_TYPE_BAR) {
            EXPECT_TRUE(XrtGraphLayout(g).BarRect(0, 0, 0, &r));
        }
    }
    // Given axis limits far out as well.
    Arg limits[] = {{xrtType, XRT_TYPE_BAR}, {xrtYAxisMax, XrtFloatToArgVal(huge)}, {xrtYAxisMaxUseDefault, 0},
                    {xrtYAxisMin, XrtFloatToArgVal(-huge)}, {xrtYAxisMinUseDefault, 0}};
    XtSetValues(g, limits, XtNumber(limits));
    XSync(dpy, False);
    Pump([] { return false; }, 30);
}

TEST_F(XrtWindow, ImagesAndPostScriptPage) {
    Demo demo;
    Widget g = Show({A(xrtData, reinterpret_cast<XtArgVal>(demo.data.get())), A(xrtType, XRT_TYPE_AREA),
                     A(xrtSetLabels, reinterpret_cast<XtArgVal>(demo.labels)),
                     A(xrtXAnnotationMethod, XRT_ANNO_TIME_LABELS), A(xrtTimeBase, 1796112000)});
    vtest::TempDir dir;
    // The three formats are enabled before the first save. Type 9, tried further down, is not
    // among them and must answer 0.
    for (int type : {XRT_IMAGE_XWD, XRT_IMAGE_GIF, XRT_IMAGE_JPEG}) XrtEnableImageType(type);
    struct Case {
        int type;
        const char *file;
        const char *format;
    } cases[] = {{XRT_IMAGE_JPEG, "chart.jpg", "JPEG"}, {XRT_IMAGE_XWD, "chart.xwd", "XWD"},
                 {XRT_IMAGE_GIF, "chart.gif", "GIF"}};
    for (const Case &c : cases) {
        std::string path = dir.file(c.file);
        ASSERT_EQ(XrtSaveImageGeneric(g, path.c_str(), c.type), 1) << c.file;
        // ImageMagick reads it at the widget's size.
        vtest::RunResult r = vtest::Run({"/usr/bin/identify", "-format", "%m %w %h", path});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, std::string(c.format) + " 700 460") << c.file;
        // A missing folder answers failure.
        EXPECT_EQ(XrtSaveImageGeneric(g, dir.file(std::string("missing/") + c.file).c_str(), c.type), 0);
    }
    // Converting to PNG makes ImageMagick decode the pixels of the XWD file, which goes further
    // than reading its format and size.
    vtest::RunResult png = vtest::Run({"/usr/bin/convert", dir.file("chart.xwd"), dir.file("chart.png")});
    EXPECT_EQ(png.status, 0) << png.err;
    EXPECT_EQ(XrtSaveImageGeneric(g, dir.file("chart.bmp").c_str(), 9), 0);

    std::string ps = dir.file("chart.ps");
    ASSERT_EQ(XrtGraphWritePostScript(g, ps.c_str()), 1);
    xrttest::ExpectRenderablePostScript(ps);
    EXPECT_EQ(XrtGraphWritePostScript(g, dir.file("missing/chart.ps").c_str()), 0);
}

TEST_F(XrtWindow, ProgressBarWithATextAreaOnItsPoint) {
    auto data = std::unique_ptr<XrtData, void (*)(XrtData *)>(XrtMakeData(1, 1, 1, true),
                                                             [](XrtData *d) { XrtDestroyData(d, true); });
    data->y[0][0] = 42;
    // With the orientation inverted the value axis runs across, so the bar's width shows the
    // value. Fixing the maximum at 100 makes 42 read as a percentage of the data area.
    Widget g = Show({A(xrtData, reinterpret_cast<XtArgVal>(data.get())), A(xrtType, XRT_TYPE_BAR),
                     A(xrtInvertOrientation, 1), F(xrtYAxisMax, 100), A(xrtYAxisMaxUseDefault, 0)});
    // With no text areas the answer is a null pointer, not an empty list, so callers must test for
    // it before reading an entry.
    EXPECT_EQ(XrtGetTextHandles(g), nullptr);
    char line[] = "42 %";
    char *lines[] = {line, nullptr};
    // The braces zero the descriptor, so fields not set below are 0 or null.
    XrtTextDesc desc{};
    desc.position = 2;
    desc.attach_type = XRT_TEXT_ATTACH_DATA;
    desc.strings = lines;
    desc.anchor = 256;
    desc.connected = 1;
    desc.adjust = 3;
    ASSERT_NE(XrtTextCreate(g, &desc), nullptr);
    XSync(dpy, False);
    vtest::SharedDisplay().Screenshot("xrt_progress_42", XtWindow(shell));
    // The bar ends at 42 of 100 across the data area.
    XrtRect bar;
    ASSERT_TRUE(XrtGraphLayout(g).BarRect(0, 0, 0, &bar));
    const XrtRect &plot = XrtGraphLayout(g).plot;
    // The value range spans width - 1 pixel steps: in a data area 501 pixels wide, 42 would end
    // 210 pixels from the left. The 1.5 allows for rounding and for x + width lying one past the
    // last pixel.
    EXPECT_NEAR(bar.x + bar.width - plot.x, 0.42 * (plot.width - 1), 1.5);
    // The array ends in a null handle and belongs to the caller, who releases it with XtFree. That
    // frees the list alone, so the text area is destroyed separately, and first, because its
    // handle is read from the array.
    XrtTextHandle *handles = XrtGetTextHandles(g);
    ASSERT_NE(handles, nullptr);
    ASSERT_NE(handles[0], nullptr);
    EXPECT_EQ(handles[1], nullptr);
    XrtTextDestroy(handles[0]);
    XtFree(reinterpret_cast<char *>(handles));
    EXPECT_EQ(XrtGetTextHandles(g), nullptr);
}

}  // namespace
