// The chart's arithmetic on a fixed layout, without a display.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <tuple>
#include <vector>

#include "xrt_geometry.h"

namespace {

// Three sets of five points over x 0..4.
std::unique_ptr<XrtData> geometry_chart(std::initializer_list<std::initializer_list<float>> sets) {
    auto d = std::make_unique<XrtData>();
    d->x = std::make_shared<std::vector<float>>();
    for (auto &s : sets) {
        d->y.emplace_back(s);
        d->npoints = static_cast<int>(s.size());
    }
    for (int p = 0; p < d->npoints; ++p) d->x->push_back(static_cast<float>(p));
    d->nsets = d->capacity = static_cast<int>(d->y.size());
    return d;
}

XrtLayout geometry_layout(const XrtData *data, int type) {
    XrtLayout l;
    l.width = 600;
    l.height = 400;
    l.header = {0, 0, 600, 30};
    l.graph = {0, 30, 600, 300};
    l.plot = {60, 40, 500, 250};
    l.legend = {100, 340, 400, 30};
    l.footer = {0, 375, 600, 25};
    l.xmin = 0;
    l.xmax = 4;
    l.y = {0, 100, 10, 0};
    l.group[0] = {data, type, true};
    return l;
}

}  // namespace

TEST(XrtScale, AutomaticRangeAndTicks) {
    struct Case {
        double lo, hi;
        double min, max, tick;
        int precision;
    };
    const Case cases[] = {
        {0, 87, 0, 90, 10, 0},       {0, 100, 0, 100, 10, 0},  {0.3, 0.74, 0.3, 0.75, 0.05, 2},
        {-12, 47, -20, 50, 10, 0},   {5, 5, 4.5, 5.5, 0.1, 1},     {0, 0, 0, 1, 0.1, 1},
        {0, 1234, 0, 1400, 200, 0},
    };
    for (const Case &c : cases) {
        XrtScale s = XrtNiceScale(c.lo, c.hi);
        EXPECT_NEAR(s.min, c.min, 1e-9) << c.lo << ".." << c.hi;
        EXPECT_NEAR(s.max, c.max, 1e-9) << c.lo << ".." << c.hi;
        EXPECT_NEAR(s.tick, c.tick, 1e-9) << c.lo << ".." << c.hi;
        EXPECT_EQ(s.precision, c.precision) << c.lo << ".." << c.hi;
        EXPECT_LE(s.min, std::min(c.lo, c.hi) + 1e-9);
        EXPECT_GE(s.max, std::max(c.lo, c.hi) - 1e-9);
    }
}

TEST(XrtScale, TimeLabelsFromATimeBase) {
    // 2026-12-01 08:00:00 UTC; x in minutes from there.
    const std::time_t base = 1796112000;
    EXPECT_EQ(XrtTimeLabel(base, XRT_TMUNIT_MINUTES, 0, "%H:%M"), "08:00");
    EXPECT_EQ(XrtTimeLabel(base, XRT_TMUNIT_MINUTES, 90, "%H:%M"), "09:30");
    EXPECT_EQ(XrtTimeLabel(base, XRT_TMUNIT_MINUTES, 0, "%b %Y"), "Dec 2026");
    EXPECT_EQ(XrtTimeLabel(base, XRT_TMUNIT_MINUTES, 24 * 60, "", 240), "08:00");
    EXPECT_EQ(XrtTimeLabel(base, XRT_TMUNIT_MINUTES, 24 * 60, "", 3 * 24 * 60), "Wed 08:00");
    // Four hours in minutes: half-hour ticks; a week: whole days.
    EXPECT_DOUBLE_EQ(XrtTimeTick(0, 240, XRT_TMUNIT_MINUTES), 30);
    EXPECT_DOUBLE_EQ(XrtTimeTick(0, 7 * 1440, XRT_TMUNIT_MINUTES), 1440);
}

TEST(XrtLayoutTest, UnmapThenMapGivesTheValuesBack) {
    auto d = geometry_chart({{10, 20, 30, 40, 50}});
    for (bool inverted : {false, true}) {
        XrtLayout l = geometry_layout(d.get(), XRT_TYPE_PLOT);
        l.inverted = inverted;
        l.has_y2 = true;
        l.y2 = {0, 1000, 100, 0};
        for (int g : {0, 1}) {
            for (double x : {0.0, 1.5, 4.0}) {
                for (double y : {0.0, 37.5, 100.0}) {
                    double yv = g == 1 ? y * 10 : y;
                    int px, py;
                    l.Unmap(g, x, yv, &px, &py);
                    double bx, by;
                    l.Map(g, px, py, &bx, &by);
                    // Within one pixel of each axis.
                    double xpix = 4.0 / (inverted ? l.plot.height - 1 : l.plot.width - 1);
                    double ypix = (g == 1 ? 1000.0 : 100.0) / (inverted ? l.plot.width - 1 : l.plot.height - 1);
                    EXPECT_NEAR(bx, x, xpix) << inverted << g;
                    EXPECT_NEAR(by, yv, ypix) << inverted << g;
                    EXPECT_EQ(l.Region(px, py), XRT_RGN_IN_GRAPH);
                }
            }
        }
    }
}

TEST(XrtLayoutTest, RegionsOfEachArea) {
    auto d = geometry_chart({{1, 2, 3, 4, 5}});
    XrtLayout l = geometry_layout(d.get(), XRT_TYPE_PLOT);
    int px, py;
    l.Unmap(0, 2, 50, &px, &py);
    EXPECT_EQ(l.Region(px, py), XRT_RGN_IN_GRAPH);
    EXPECT_EQ(l.Region(300, 350), XRT_RGN_IN_LEGEND);
    EXPECT_EQ(l.Region(300, 10), XRT_RGN_IN_HEADER);
    EXPECT_EQ(l.Region(300, 390), XRT_RGN_IN_FOOTER);
    EXPECT_EQ(l.Region(50, 350), XRT_RGN_NOWHERE);
    EXPECT_EQ(l.Region(-5, -5), XRT_RGN_NOWHERE);
}

TEST(XrtLayoutTest, PickNamesTheNearestSetAndPoint) {
    auto d = geometry_chart({{10, 20, 30, 40, 50}, {60, 70, 80, 90, 95}, {5, 5, 5, 5, 5}});
    XrtLayout l = geometry_layout(d.get(), XRT_TYPE_PLOT);
    int px, py;
    l.Unmap(0, 3, 88, &px, &py);
    XrtPickResult pick;
    EXPECT_EQ(XrtLayoutPick(l, 0, px, py, XRT_DIST_XY, &pick), XRT_RGN_IN_GRAPH);
    EXPECT_EQ(pick.set, 1);
    EXPECT_EQ(pick.point, 3);

    // A hole is never picked.
    d->y[1][3] = d->hole;
    XrtLayoutPick(l, 0, px, py, XRT_DIST_XY, &pick);
    EXPECT_NE(pick.set == 1 && pick.point == 3, true);

    // Outside the graph area nothing is picked.
    EXPECT_EQ(XrtLayoutPick(l, 0, 300, 350, XRT_DIST_XY, &pick), XRT_RGN_IN_LEGEND);
    EXPECT_EQ(pick.set, -1);
}

TEST(XrtLayoutTest, PickOnBarsAndStackingBarsAndAreas) {
    auto d = geometry_chart({{10, 20, 30, 40, 50}, {20, 20, 20, 20, 20}});
    XrtLayout l = geometry_layout(d.get(), XRT_TYPE_STACKING_BAR);
    XrtPickResult pick;
    int px, py;
    l.Unmap(0, 2, 40, &px, &py);   // point 2: set 0 up to 30, set 1 from 30 to 50
    XrtLayoutPick(l, 0, px, py, XRT_DIST_X_ONLY, &pick);
    EXPECT_EQ(pick.set, 1);
    EXPECT_EQ(pick.point, 2);
    l.Unmap(0, 2, 20, &px, &py);
    XrtLayoutPick(l, 0, px, py, XRT_DIST_X_ONLY, &pick);
    EXPECT_EQ(pick.set, 0);
    l.Unmap(0, 2, 70, &px, &py);   // above the stack
    XrtLayoutPick(l, 0, px, py, XRT_DIST_X_ONLY, &pick);
    EXPECT_EQ(pick.set, -1);

    l.group[0].type = XRT_TYPE_BAR;   // side by side: set 1 on the right half
    XrtRect r0, r1;
    ASSERT_TRUE(l.BarRect(0, 0, 2, &r0));
    ASSERT_TRUE(l.BarRect(0, 1, 2, &r1));
    EXPECT_LT(r0.x, r1.x);
    XrtLayoutPick(l, 0, r1.x + r1.width / 2, r1.y + r1.height / 2, XRT_DIST_X_ONLY, &pick);
    EXPECT_EQ(pick.set, 1);
    EXPECT_EQ(pick.point, 2);

    // Areas (not stacked, set 0 behind): below 20 the later set 1 is seen.
    l.group[0].type = XRT_TYPE_AREA;
    l.Unmap(0, 4, 10, &px, &py);
    XrtLayoutPick(l, 0, px, py, XRT_DIST_X_ONLY, &pick);
    EXPECT_EQ(pick.set, 1);
    l.Unmap(0, 4, 45, &px, &py);
    XrtLayoutPick(l, 0, px, py, XRT_DIST_X_ONLY, &pick);
    EXPECT_EQ(pick.set, 0);
    EXPECT_EQ(pick.point, 4);
}

TEST(XrtScale, LogarithmicAndReversedAxes) {
    // A logarithmic range runs between powers of ten, with a tick at each.
    XrtScale log = XrtLogScale(3, 870);
    EXPECT_DOUBLE_EQ(log.min, 1);
    EXPECT_DOUBLE_EQ(log.max, 1000);
    EXPECT_EQ(log.Ticks(), (std::vector<double>{1, 10, 100, 1000}));
    EXPECT_EQ(XrtLogScale(0.02, 0.5).precision, 2);
    // Nothing above 0 still gives a usable range.
    XrtScale none = XrtLogScale(0, -5);
    EXPECT_GT(none.min, 0);
    EXPECT_GT(none.max, none.min);

    struct Case {
        bool log, reversed;
        double value, fraction;
    };
    const Case cases[] = {
        {false, false, 25, 0.25}, {false, true, 25, 0.75}, {true, false, 10, 1.0 / 3},
        {true, false, 100, 2.0 / 3}, {true, true, 100, 1.0 / 3}, {true, false, 0, 0},   // 0 lies at the minimum
        {true, false, -4, 0},
    };
    for (const Case &c : cases) {
        XrtScale s = c.log ? XrtLogScale(1, 1000) : XrtScale{0, 100, 10, 0};
        s.reversed = c.reversed;
        EXPECT_NEAR(s.Fraction(c.value), c.fraction, 1e-9) << c.log << c.reversed << " " << c.value;
        if (c.value > 0) {
            EXPECT_NEAR(s.Value(c.fraction), c.value, 1e-9 * c.value);
        }
    }
    // Linear ticks are whole multiples of the step, without drift.
    XrtScale linear{0, 1, 0.1, 1};
    std::vector<double> ticks = linear.Ticks();
    ASSERT_EQ(ticks.size(), 11u);
    EXPECT_EQ(ticks.back(), 1.0);
}

TEST(XrtLayoutTest, ReversedAndLogarithmicAxesMapBothWays) {
    auto d = geometry_chart({{1, 10, 100, 1000, 5}});
    XrtLayout l = geometry_layout(d.get(), XRT_TYPE_PLOT);
    l.x_reversed = true;
    l.y = XrtLogScale(1, 1000);
    int px0, py0, px4, py4;
    l.Unmap(0, 0, 1, &px0, &py0);
    l.Unmap(0, 4, 1000, &px4, &py4);
    // x runs right to left; y's top decade is the top of the data area.
    EXPECT_EQ(px0, l.plot.x + l.plot.width - 1);
    EXPECT_EQ(px4, l.plot.x);
    EXPECT_EQ(py0, l.plot.y + l.plot.height - 1);
    EXPECT_EQ(py4, l.plot.y);
    int px, py;
    l.Unmap(0, 2, 100, &px, &py);
    EXPECT_NEAR(py, l.plot.y + (l.plot.height - 1) / 3.0, 1);
    double x, y;
    l.Map(0, px, py, &x, &y);
    EXPECT_NEAR(x, 2, 4.0 / (l.plot.width - 1));
    EXPECT_NEAR(y, 100, 100 * 0.03);
    // A bar stands on the bottom of a logarithmic axis.
    l.group[0].type = XRT_TYPE_BAR;
    XrtRect bar;
    ASSERT_TRUE(l.BarRect(0, 0, 2, &bar));
    EXPECT_EQ(bar.y + bar.height, l.plot.y + l.plot.height - 1);
    EXPECT_NEAR(bar.y, py, 1);
}

TEST(XrtPie, SlicesBelowTheThresholdGoToOther) {
    auto d = geometry_chart({{50}, {30}, {8}, {7}, {5}});
    struct Case {
        double threshold;
        int min_slices;
        std::vector<int> sets;   // -1 the "Other" slice
        double other;
    };
    const Case cases[] = {
        {0, 1, {0, 1, 2, 3, 4}, 0},    // no threshold: every set
        {10, 1, {0, 1, -1}, 20},       // 8, 7 and 5 % gathered
        {7.5, 1, {0, 1, 2, -1}, 12},   // the cut-off is strict: 8 % stays
        {60, 1, {0, -1}, 50},          // the largest always keeps its slice
        {60, 0, {-1}, 100},
        {10, 4, {0, 1, 2, 3, -1}, 5},  // the four largest keep theirs
    };
    for (const Case &c : cases) {
        std::vector<XrtPieSlice> slices = XrtPieSlices(*d, 0, 1, c.threshold, c.min_slices);
        std::vector<int> sets;
        for (const XrtPieSlice &s : slices) sets.push_back(s.set);
        EXPECT_EQ(sets, c.sets) << c.threshold << " " << c.min_slices;
        if (!slices.empty() && slices.back().set < 0) {
            EXPECT_NEAR(slices.back().value, c.other, 1e-6);
        }
    }
    // Holes and values at or below 0 make no slice.
    d->y[1][0] = d->hole;
    d->y[2][0] = -3;
    std::vector<XrtPieSlice> slices = XrtPieSlices(*d, 0, 1, 0, 1);
    ASSERT_EQ(slices.size(), 3u);
    EXPECT_EQ(slices[1].set, 3);
    EXPECT_TRUE(XrtPieSlices(*d, 7, 1, 10, 1).empty());
}

TEST(XrtTextArea, BoxLiesAtItsAnchor) {
    const XrtRect plot{60, 40, 500, 250};
    struct Case {
        int anchor;
        XrtRect box;
    };
    // A 40 by 20 box, 5 pixels from the place (300, 100).
    const Case cases[] = {
        {XRT_ANCHOR_NORTH, {280, 75, 40, 20}},
        {XRT_ANCHOR_SOUTH, {280, 105, 40, 20}},
        {XRT_ANCHOR_EAST, {305, 90, 40, 20}},
        {XRT_ANCHOR_WEST, {255, 90, 40, 20}},
        {XRT_ANCHOR_NORTH | XRT_ANCHOR_EAST, {305, 75, 40, 20}},
        {XRT_ANCHOR_SOUTH | XRT_ANCHOR_WEST, {255, 105, 40, 20}},
        {XRT_ANCHOR_BEST, {280, 75, 40, 20}},
        {0, {280, 75, 40, 20}},
    };
    for (const Case &c : cases) {
        XrtRect r = XrtTextBox(300, 100, c.anchor, 5, 40, 20, plot);
        EXPECT_EQ(r.x, c.box.x) << c.anchor;
        EXPECT_EQ(r.y, c.box.y) << c.anchor;
        EXPECT_EQ(r.width, 40);
        EXPECT_EQ(r.height, 20);
    }
    // "Best" goes below a place too near the top of the data area.
    EXPECT_EQ(XrtTextBox(300, 50, XRT_ANCHOR_BEST, 5, 40, 20, plot).y, 55);
}

TEST(XrtLegend, BoxLiesAtItsAnchorAndLeavesTheRestToTheGraph) {
    // Room 600 by 300 from (0, 30); three entries of 100, 80 and 60 pixels,
    // rows of 16.
    const std::vector<int> widths = {100, 80, 60};
    struct Case {
        int anchor;
        bool vertical;
        XrtRect legend, rest;
    };
    const Case cases[] = {
        {XRT_ANCHOR_SOUTH, false, {175, 300, 250, 26}, {0, 30, 600, 266}},
        {XRT_ANCHOR_NORTH, false, {175, 34, 250, 26}, {0, 64, 600, 266}},
        {XRT_ANCHOR_EAST, true, {490, 151, 106, 58}, {0, 30, 486, 300}},
        {XRT_ANCHOR_WEST, true, {4, 151, 106, 58}, {114, 30, 486, 300}},
        {XRT_ANCHOR_NORTH | XRT_ANCHOR_EAST, true, {490, 34, 106, 58}, {0, 30, 486, 300}},
        {XRT_ANCHOR_SOUTH | XRT_ANCHOR_WEST, true, {4, 268, 106, 58}, {114, 30, 486, 300}},
        {0, true, {490, 151, 106, 58}, {0, 30, 486, 300}},    // vertical: east
        {0, false, {175, 300, 250, 26}, {0, 30, 600, 266}},   // horizontal: south
        // Along a side a horizontal legend wraps to a third of the room.
        {XRT_ANCHOR_EAST, false, {396, 159, 200, 42}, {0, 30, 392, 300}},
    };
    for (const Case &c : cases) {
        XrtRect room{0, 30, 600, 300};
        XrtRect box = XrtLegendBox(&room, c.anchor, c.vertical, widths, 16);
        EXPECT_EQ(std::tie(box.x, box.y, box.width, box.height),
                  std::tie(c.legend.x, c.legend.y, c.legend.width, c.legend.height))
            << c.anchor << " " << c.vertical;
        EXPECT_EQ(std::tie(room.x, room.y, room.width, room.height),
                  std::tie(c.rest.x, c.rest.y, c.rest.width, c.rest.height))
            << c.anchor << " " << c.vertical;
    }
    // A horizontal legend wraps an entry that no longer fits after others.
    EXPECT_EQ(XrtLegendRows(widths, 250), 1);
    EXPECT_EQ(XrtLegendRows(widths, 200), 2);
    EXPECT_EQ(XrtLegendRows({300}, 100), 1);
}

namespace {

// A line through the data area from far outside it on both sides, and one
// that leaves and comes back, are cut into the parts inside; a polygon is
// cut to the area's edges.
TEST(XrtClip, LinesAndAreasAreCutAtTheDataArea) {
    const XrtRect plot{10, 10, 101, 51};   // pixels 10..110 by 10..60
    const auto across = XrtClipPolyline({{-1000, 35}, {1000, 35}}, plot);
    ASSERT_EQ(across.size(), 1u);
    ASSERT_EQ(across[0].size(), 2u);
    EXPECT_DOUBLE_EQ(across[0][0].x, 10);
    EXPECT_DOUBLE_EQ(across[0][1].x, 110);
    // Up above the top edge and back: two parts, each ending on the edge.
    const auto out_and_back = XrtClipPolyline({{20, 50}, {40, -30}, {60, 50}, {80, 40}}, plot);
    ASSERT_EQ(out_and_back.size(), 2u);
    EXPECT_DOUBLE_EQ(out_and_back[0].back().y, 10);
    EXPECT_DOUBLE_EQ(out_and_back[1].front().y, 10);
    EXPECT_EQ(out_and_back[1].size(), 3u);
    EXPECT_TRUE(XrtClipPolyline({{0, 0}, {5, 100}}, plot).empty());
    // An area far wider than the data area keeps its inside, corners on the edges.
    const auto area = XrtClipPolygon({{-500, 60}, {-500, 20}, {900, 30}, {900, 60}}, plot);
    ASSERT_GE(area.size(), 4u);
    for (const XrtPoint &p : area) {
        EXPECT_GE(p.x, 10);
        EXPECT_LE(p.x, 110);
        EXPECT_GE(p.y, 10);
        EXPECT_LE(p.y, 60);
    }
    EXPECT_TRUE(XrtClipPolygon({{200, 20}, {300, 20}, {250, 50}}, plot).empty());
    EXPECT_TRUE(XrtOverlap(plot, {100, 50, 20, 20}));
    EXPECT_FALSE(XrtOverlap(plot, {111, 10, 5, 5}));
    const XrtRect cut = XrtIntersect(plot, {100, 50, 20, 20});
    EXPECT_EQ(cut.width, 11);
    EXPECT_EQ(cut.height, 11);
}

}  // namespace
