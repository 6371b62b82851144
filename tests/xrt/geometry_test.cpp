// The chart's arithmetic on a fixed layout, without a display.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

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
