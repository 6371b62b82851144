// The plot engine's choices: tick steps, labels, legend layout, clipping and
// the polylines of the point reader.
#include <gtest/gtest.h>

#include "plot_engine.h"
#include "tezo_graph.h"

namespace {

TEST(PlotEngine, TimeAxisStepsFollowThePeriod) {
    const std::pair<double, double> cases[] = {
        {86400, 10800}, {3600, 600}, {7200, 1800}, {7 * 86400, 86400}, {90 * 86400, 604800}, {4 * 3600, 1800},
    };
    for (const auto &[seconds, step] : cases) EXPECT_EQ(GraphXStep(seconds), step) << seconds;
}

TEST(PlotEngine, ValueAxisStepsAndLabels) {
    EXPECT_DOUBLE_EQ(PlotTickStep(0, 110), 20);
    EXPECT_EQ(PlotLabelDecimals(20), 0);
    EXPECT_NEAR(PlotTickStep(0, 1.1), 0.2, 1e-12);
    EXPECT_EQ(PlotLabelDecimals(0.2), 1);
    EXPECT_DOUBLE_EQ(PlotTickStep(0, 1.0), 0.2);
    EXPECT_DOUBLE_EQ(PlotTickStep(0, 55000), 10000);
    EXPECT_EQ(PlotTickStep(5, 5), 0);
    // Local time of day; the date line by the period's length.
    EXPECT_EQ(PlotTimeLabel(10800), "03:00");
}

// The date line: a period within one calendar day is that day, whatever the
// extra minutes the graph runs on; longer ones by their length.
TEST(PlotEngine, DateLineOfAPeriod) {
    const std::time_t start = 1796112000;   // Tuesday 1 December 2026 08:00 UTC
    const std::time_t midnight = 1796083200;   // 00:00 that day
    struct Case {
        std::time_t from, to;
        const char *line;
    };
    const Case cases[] = {
        {start, start + 86400, "Tuesday, 01 December 2026"},
        {midnight, midnight + 86340, "Tuesday, 01 December 2026"},          // 00:00 to 23:59
        {midnight, midnight + 86460, "December 2026, Week # 48"},           // into the next day, longer than one
        {start, start + 4 * 3600, "Tuesday, 01 December 2026"},
        {start, start + 2 * 86400, "December 2026, Week # 48"},
        {start, start + 21 * 86400, "December 2026"},
        {start, start + 40 * 86400, "2026"},
    };
    for (const Case &c : cases) EXPECT_EQ(PlotDateLine(c.from, c.to), c.line) << c.from << " " << c.to;
}

TEST(PlotEngine, ClippingAtTheBoxEdges) {
    const PlotBox box{0, 100, 0, 110};
    ClipResult inside = ClipSegment(box, 10, 10, 20, 50);
    EXPECT_TRUE(inside.visible);
    EXPECT_FALSE(inside.start_moved || inside.end_moved);
    // Up through the top edge: the end is moved onto it.
    ClipResult up = ClipSegment(box, 10, 100, 20, 120);
    EXPECT_TRUE(up.visible);
    EXPECT_TRUE(up.end_moved);
    EXPECT_NEAR(up.y1, 110, 1e-3);
    EXPECT_NEAR(up.x1, 15, 1e-3);
    // And back down: the start is moved.
    ClipResult down = ClipSegment(box, 20, 120, 30, 100);
    EXPECT_TRUE(down.start_moved);
    EXPECT_NEAR(down.y0, 110, 1e-3);
    // Wholly above: nothing visible.
    EXPECT_FALSE(ClipSegment(box, 10, 120, 20, 130).visible);
}

TEST(PlotEngine, EveryTraceIsAPolylineOfItsOwn) {
    std::vector<float> values(1441, 5.0f);
    std::vector<PlotPoint> points;
    PlotReader reader;
    reader.x0 = 1000;
    read_array(reader, values, 1441, points);
    read_array(reader, values, 1441, points);
    ASSERT_EQ(points.size(), 2882u);
    EXPECT_FALSE(points[0].pen_down);
    EXPECT_TRUE(points[1].pen_down);
    EXPECT_FALSE(points[1441].pen_down);
    EXPECT_EQ(points[1441].x, 1000);
    EXPECT_EQ(points[1441].line_mode, 2);
    // The last point is not examined for the bounds.
    std::vector<PlotPoint> single(1);
    single[0].x = 5;
    single[0].y = 7;
    PlotBounds b;
    array_bounds(single, b);
    EXPECT_EQ(b.x_min, 0);
    EXPECT_EQ(b.y_max, 0);
}

TEST(PlotEngine, StylesCycleThroughTheColourTable) {
    colorstyle = {"red", "green", "blue", "magenta", "cyan", "", ""};
    EXPECT_STREQ(PlotStyleOf(1).line_mode, "solid");
    EXPECT_EQ(PlotStyleOf(1).color, "red");
    EXPECT_STREQ(PlotStyleOf(9).line_mode, "dotted");
    EXPECT_EQ(PlotStyleOf(9).color, "green");
    // A trace with a colour of its own in the table keeps it: its legend
    // entry shows that colour.
    colorstyle = {"red", "green", "blue", "magenta", "cyan", "orange", "gold", "navy"};
    EXPECT_EQ(PlotStyleOf(8).color, "navy");
    EXPECT_EQ(PlotStyleOf(9).color, "green");
    colorstyle = {"red", "green", "blue", "magenta", "cyan", "", ""};
}

TEST(GraphProgram, SizesAndUnits) {
    int unit = -1;
    EXPECT_EQ(ClgfSizeValue("800pix", &unit), 800);
    EXPECT_EQ(unit, DI_GRAPH_PIXEL);
    EXPECT_EQ(ClgfSizeValue("25cm", &unit), 25);
    EXPECT_EQ(unit, DI_GRAPH_CM);
    EXPECT_EQ(ClgfSizeValue("6in", &unit), 6);
    EXPECT_EQ(unit, DI_GRAPH_INCH);
    EXPECT_EQ(ClgfSizeValue("6", &unit), 6);
    EXPECT_EQ(ClgfPixels(10, DI_GRAPH_INCH, 96), 960);
    EXPECT_EQ(ClgfPixels(25, DI_GRAPH_CM, 96), 945);
    EXPECT_EQ(ClgfPixels(18, DI_GRAPH_CM, 96), 680);
    EXPECT_EQ(ClgfPixels(800, DI_GRAPH_PIXEL, 96), 800);
}

}  // namespace
