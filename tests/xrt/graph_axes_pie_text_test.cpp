// Grids, logarithmic and reversed axes, the pie's "Other" slice and text
// areas at their anchors, drawn on a private X server and read back as
// pixels where the geometry puts them.
#include <gtest/gtest.h>

#include <X11/Intrinsic.h>
#include <X11/Xutil.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "xrt_graph.h"
#include "xrt_graph_draw.h"
#include "xrt_window.h"

namespace {

using xrttest::A;
using xrttest::F;
using xrttest::XrtWindow;

using ChartData = std::unique_ptr<XrtData, void (*)(XrtData *)>;

ChartData axes_chart(std::initializer_list<std::initializer_list<float>> sets) {
    int points = static_cast<int>(sets.begin()->size());
    ChartData d(XrtMakeData(1, static_cast<int>(sets.size()), points, true), [](XrtData *p) { XrtDestroyData(p, true); });
    int s = 0;
    for (const auto &values : sets) {
        int p = 0;
        for (float v : values) d->y[s][p++] = v;
        ++s;
    }
    return d;
}

class XrtAxesWindow : public XrtWindow {
  protected:
    // The pixel the values of group 1 map to.
    std::pair<int, int> At(Widget g, double x, double y) {
        XrtMapResult m;
        m.x = x;
        m.y = y;
        XrtUnmap(g, 1, &m);
        return {m.pix_x, m.pix_y};
    }
    unsigned long PixelAt(Widget g, double x, double y) {
        auto [px, py] = At(g, x, y);
        return Pixel(g, px, py);
    }
    // True when some pixel of the rectangle has the colour.
    bool Holds(Widget g, const XrtRect &rc, const char *colour) {
        unsigned long want = Rgb(colour);
        for (int y = rc.y; y < rc.y + rc.height; y += 1)
            for (int x = rc.x; x < rc.x + rc.width; x += 2)
                if (Pixel(g, x, y) == want) return true;
        return false;
    }
};

TEST_F(XrtAxesWindow, GridsAtTheSpacingGiven) {
    ChartData data = axes_chart({{5, 5, 5, 5, 5}});
    Widget g = Show({A(xrtData, reinterpret_cast<XtArgVal>(data.get())), A(xrtType, XRT_TYPE_PLOT),
                     F(xrtYAxisMax, 100), A(xrtYAxisMaxUseDefault, 0),
                     A(xrtDataAreaBackgroundColor, reinterpret_cast<XtArgVal>("White")),
                     A(xrtDataAreaForegroundColor, reinterpret_cast<XtArgVal>("Red"))});
    // By default there is no grid, and the spacing reads 0. The labels of a
    // given range carry the digits of its step (10: none).
    float spacing = -1;
    int precision = -1;
    Arg get[] = {{xrtYGrid, reinterpret_cast<XtArgVal>(&spacing)}, {xrtYPrecision, reinterpret_cast<XtArgVal>(&precision)}};
    XtGetValues(g, get, 2);
    EXPECT_EQ(spacing, 0.0f);
    EXPECT_EQ(precision, 0);
    EXPECT_EQ(PixelAt(g, 1.5, 50), Rgb("White"));

    Arg grids[] = {{xrtYGrid, XrtFloatToArgVal(25)}, {xrtXGrid, XrtFloatToArgVal(1)}};
    XtSetValues(g, grids, 2);
    XSync(dpy, False);
    vtest::SharedDisplay().Screenshot("xrt_grid", XtWindow(shell));
    XtGetValues(g, get, 2);
    EXPECT_EQ(spacing, 25.0f);
    // Level lines at every 25 of y, upright ones at every 1 of x, in the data
    // area's foreground colour; nothing between them.
    EXPECT_EQ(PixelAt(g, 1.5, 50), Rgb("Red"));
    EXPECT_EQ(PixelAt(g, 1.5, 75), Rgb("Red"));
    EXPECT_EQ(PixelAt(g, 2, 37.5), Rgb("Red"));
    EXPECT_EQ(PixelAt(g, 1.5, 37.5), Rgb("White"));
    EXPECT_EQ(PixelAt(g, 2.5, 62.5), Rgb("White"));
}

TEST_F(XrtAxesWindow, LogarithmicAndReversedAxes) {
    ChartData data = axes_chart({{1, 10, 100, 1000}});
    Widget g = Show({A(xrtData, reinterpret_cast<XtArgVal>(data.get())), A(xrtType, XRT_TYPE_BAR),
                     A(xrtYAxisLogarithmic, 1), A(xrtXAxisReversed, 1),
                     A(xrtDataAreaBackgroundColor, reinterpret_cast<XtArgVal>("White"))});
    vtest::SharedDisplay().Screenshot("xrt_log_reversed", XtWindow(shell));
    // The automatic logarithmic range is whole decades around the data.
    float ymin = 0, ymax = 0;
    Arg get[] = {{xrtYAxisMin, reinterpret_cast<XtArgVal>(&ymin)}, {xrtYAxisMax, reinterpret_cast<XtArgVal>(&ymax)}};
    XtGetValues(g, get, 2);
    EXPECT_FLOAT_EQ(ymin, 1);
    EXPECT_FLOAT_EQ(ymax, 1000);

    const XrtLayout &l = XrtGraphLayout(g);
    XrtRect bars[4];
    for (int p = 0; p < 4; ++p) ASSERT_TRUE(l.BarRect(0, 0, p, &bars[p]));
    // Reversed x: the first point on the right.
    EXPECT_GT(bars[0].x, bars[3].x);
    // Each decade is the same height: 100 ends two thirds of the way up.
    const double bottom = l.plot.y + l.plot.height - 1;
    EXPECT_NEAR(bottom - bars[2].y, 2.0 / 3 * (l.plot.height - 1), 1.5);
    EXPECT_NEAR(bottom - bars[1].y, 1.0 / 3 * (l.plot.height - 1), 1.5);
    EXPECT_EQ(Pixel(g, bars[2].x + bars[2].width / 2, bars[2].y + bars[2].height / 2), Rgb("Blue"));
    // Above the bar of 10, at 50, lies the data area.
    EXPECT_EQ(PixelAt(g, 1, 50), Rgb("White"));
    EXPECT_EQ(PixelAt(g, 1, 5), Rgb("Blue"));
}

TEST_F(XrtAxesWindow, PieGathersSmallSlicesIntoOther) {
    ChartData data = axes_chart({{50}, {40}, {6}, {4}});
    char l0[] = "Web", l1[] = "Batch", l2[] = "Mail", l3[] = "Print";
    char *labels[] = {l0, l1, l2, l3, nullptr};
    char node[] = "saturn";
    char *points[] = {node, nullptr};
    Widget g = Show({A(xrtData, reinterpret_cast<XtArgVal>(data.get())), A(xrtType, XRT_TYPE_PIE),
                     A(xrtSetLabels, reinterpret_cast<XtArgVal>(labels)),
                     A(xrtPointLabels, reinterpret_cast<XtArgVal>(points)),
                     A(xrtOtherLabel, reinterpret_cast<XtArgVal>("Misc")),
                     F(xrtPieThresholdValue, 10), A(xrtPieThresholdMethod, 1), A(xrtPieMinSlices, 1),
                     A(xrtBackgroundColor, reinterpret_cast<XtArgVal>("White"))});
    vtest::SharedDisplay().Screenshot("xrt_pie_other", XtWindow(shell));
    // The slices run clockwise from the top: 50 %, 40 %, then "Other" with
    // the 6 % and 4 % sets.
    const XrtLayout &l = XrtGraphLayout(g);
    double cell = l.plot.width, radius = std::max(4.0, std::min(cell, double(l.plot.height)) / 2 - 8);
    double cx = l.plot.x + cell / 2, cy = l.plot.y + l.plot.height / 2.0;
    auto slice_pixel = [&](double degrees) {
        double a = degrees * M_PI / 180;
        return Pixel(g, static_cast<int>(std::lround(cx + 0.6 * radius * std::cos(a))),
                     static_cast<int>(std::lround(cy - 0.6 * radius * std::sin(a))));
    };
    EXPECT_EQ(slice_pixel(0), Rgb("Blue"));
    EXPECT_EQ(slice_pixel(-162), Rgb("Red"));
    EXPECT_EQ(slice_pixel(-252), Rgb("SlateGrey"));
    // In the legend the "Other" entry stands for the sets it gathers; the
    // point's label stands under its pie.
    EXPECT_TRUE(Holds(g, l.legend, "SlateGrey"));
    EXPECT_TRUE(Holds(g, l.legend, "Red"));
    EXPECT_FALSE(Holds(g, l.legend, "ForestGreen"));
    const int line = XrtGraphFontsOf(g).faces[XRT_FACE_AXIS].LineHeight();
    EXPECT_TRUE(Holds(g, {static_cast<int>(cx) - 30, static_cast<int>(cy + radius) + 4, 60, line}, "Black"));

    // Without a threshold every set has its slice and there is no "Other".
    Arg all[] = {{xrtPieThresholdValue, XrtFloatToArgVal(0)}};
    XtSetValues(g, all, 1);
    XSync(dpy, False);
    EXPECT_EQ(slice_pixel(-252), Rgb("ForestGreen"));
    EXPECT_FALSE(Holds(g, XrtGraphLayout(g).legend, "SlateGrey"));
    EXPECT_TRUE(Holds(g, XrtGraphLayout(g).legend, "ForestGreen"));
}

TEST_F(XrtAxesWindow, TextAreasLieAtTheirAnchors) {
    ChartData data = axes_chart({{5, 5, 5, 5, 5}});
    Widget g = Show({A(xrtData, reinterpret_cast<XtArgVal>(data.get())), A(xrtType, XRT_TYPE_PLOT),
                     F(xrtYAxisMax, 100), A(xrtYAxisMaxUseDefault, 0),
                     A(xrtDataAreaBackgroundColor, reinterpret_cast<XtArgVal>("LightBlue")),
                     A(xrtGraphBackgroundColor, reinterpret_cast<XtArgVal>("White"))});
    char line[] = "peak";
    char *lines[] = {line, nullptr};
    const std::vector<std::string> texts = {"peak"};
    const auto [px, py] = At(g, 2, 50);
    struct Case {
        int anchor;
        int dx, dy;   // the side the box lies on
    } cases[] = {{XRT_ANCHOR_NORTH, 0, -1}, {XRT_ANCHOR_SOUTH, 0, 1}, {XRT_ANCHOR_EAST, 1, 0},
                 {XRT_ANCHOR_WEST, -1, 0}, {XRT_ANCHOR_NORTH | XRT_ANCHOR_WEST, -1, -1}};
    for (const Case &c : cases) {
        XrtTextDesc desc{};
        desc.attach_type = XRT_TEXT_ATTACH_VALUE;
        desc.x = 2;
        desc.y = 50;
        desc.anchor = c.anchor;
        desc.offset = 6;
        desc.strings = lines;
        XrtTextHandle handle = XrtTextCreate(g, &desc);
        ASSERT_NE(handle, nullptr);
        XSync(dpy, False);
        int qx, qy;
        XrtRect box;
        ASSERT_TRUE(XrtGraphTextAreaBox(g, desc, texts, &qx, &qy, &box));
        EXPECT_EQ(qx, px);
        EXPECT_EQ(qy, py);
        // The box lies wholly on its side of the place, offset and gap away.
        if (c.dy < 0) {
            EXPECT_EQ(box.y + box.height, py - 10) << c.anchor;
        } else if (c.dy > 0) {
            EXPECT_EQ(box.y, py + 10) << c.anchor;
        }
        if (c.dx > 0) {
            EXPECT_EQ(box.x, px + 10) << c.anchor;
        } else if (c.dx < 0) {
            EXPECT_EQ(box.x + box.width, px - 10) << c.anchor;
        }
        // Inside its frame the box is filled; across the place, where a box
        // on the other side would be, the data area shows.
        int inner_x = box.x + 1, inner_y = box.y + box.height / 2;
        EXPECT_EQ(Pixel(g, inner_x, inner_y), Rgb("White")) << c.anchor;
        EXPECT_EQ(Pixel(g, 2 * px - inner_x, 2 * py - inner_y), Rgb("LightBlue")) << c.anchor;
        XrtTextDestroy(handle);
    }

    // A title on the top of the y axis, anchored north, gets room above the
    // data area inside the graph area.
    const int top_before = XrtGraphLayout(g).plot.y;
    XrtTextDesc title{};
    title.attach_type = XRT_TEXT_ATTACH_VALUE;
    title.x = 2;
    title.y = 100;
    title.anchor = XRT_ANCHOR_NORTH;
    title.strings = lines;
    ASSERT_NE(XrtTextCreate(g, &title), nullptr);
    XSync(dpy, False);
    const XrtLayout &l = XrtGraphLayout(g);
    int qx, qy;
    XrtRect box;
    ASSERT_TRUE(XrtGraphTextAreaBox(g, title, texts, &qx, &qy, &box));
    EXPECT_GT(l.plot.y, top_before);
    EXPECT_GE(box.y, l.graph.y);
    EXPECT_LE(box.y + box.height, l.plot.y);
    EXPECT_EQ(Pixel(g, box.x, box.y + box.height / 2), Rgb("Black"));   // its frame is drawn
    int margin = 0;
    Arg get[] = {{xrtGraphMarginTop, reinterpret_cast<XtArgVal>(&margin)}};
    XtGetValues(g, get, 1);
    EXPECT_EQ(margin, l.plot.y - l.graph.y);
}

}  // namespace
