// The range the graph window shows, its title, the time of a point and the
// pointer readout, on a small graph set made here (no display).
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "di_graph_window.h"

namespace {

// 01-Dec-2026 08:00 UTC, a Tuesday.
constexpr std::time_t kBase = 1796112000;

class GraphRange : public ::testing::Test {
  protected:
    void SetUp() override {
        di_graph_win.time_base = kBase;
        di_graph_win.graph = nullptr;
        di_graph_win.scroll = nullptr;
    }
    static std::unique_ptr<DiChartData> Chart(int sets, int points) {
        auto chart = std::make_unique<DiChartData>();
        chart->x = std::make_shared<std::vector<float>>();
        for (int i = 0; i < points; ++i) chart->x->push_back(static_cast<float>(i));
        chart->npoints = points;
        chart->capacity = sets + 1;
        chart->nsets = sets;
        chart->y.assign(static_cast<std::size_t>(sets + 1), {});
        for (int k = 0; k < sets; ++k) chart->y[static_cast<std::size_t>(k)].assign(static_cast<std::size_t>(points), 0);
        return chart;
    }
};

TEST_F(GraphRange, SlotToTimeIsMinutesFromTheBase) {
    EXPECT_EQ(diSlotToTime(0), kBase);
    EXPECT_EQ(diSlotToTime(120), kBase + 7200);
    EXPECT_EQ(diSlotToTime(1.5), kBase + 90);
    EXPECT_EQ(diSlotToTime(0.999), kBase + 59);   // truncated
}

TEST_F(GraphRange, ClampsTheRange) {
    struct Case {
        int n, first, count, want_first, want_count;
    };
    const Case cases[] = {
        {241, 10, 0, 10, 2},       // count 0 shows 2 points
        {241, 10, 1, 10, 2},
        {241, 5, 500, 0, 241},     // more than the chart: the whole chart
        {241, 300, 60, 181, 60},   // past the end: the last count points
        {241, -7, 60, 0, 60},
        {241, 60, 60, 60, 60},
        {1, 0, 0, 0, 2},           // one point: an axis of two, first stays at 0
    };
    for (const Case &c : cases) {
        int first = c.first, count = c.count;
        diClampRange(c.n, &first, &count);
        EXPECT_EQ(first, c.want_first) << c.n << " " << c.first << " " << c.count;
        EXPECT_EQ(count, c.want_count) << c.n << " " << c.first << " " << c.count;
    }
}

TEST_F(GraphRange, TitleFormatFollowsTheSpan) {
    EXPECT_STREQ(diRangeTitleFormat(2), "%A %B %d");
    EXPECT_STREQ(diRangeTitleFormat(1442), "%A %B %d");        // one day
    EXPECT_STREQ(diRangeTitleFormat(1443), "%B Week # %W");
    EXPECT_STREQ(diRangeTitleFormat(20162), "%B Week # %W");   // two weeks
    EXPECT_STREQ(diRangeTitleFormat(20163), "%B %Y");
    EXPECT_STREQ(diRangeTitleFormat(44642), "%B %Y");          // 31 days
    EXPECT_STREQ(diRangeTitleFormat(44643), "%Y");
}

TEST_F(GraphRange, ShowRangeSetsTimesAndTitle) {
    auto chart = Chart(1, 241);
    GraphDescriptor d;
    d.title = "saturn : Overall CPU Utilization";
    d.chart_data = chart.get();
    diShowRange(&d, 60, 60);
    char text[64];
    strftime(text, sizeof text, "%H:%M", &di_graph_win.range_start);
    EXPECT_STREQ(text, "09:00");
    strftime(text, sizeof text, "%H:%M", &di_graph_win.range_end);
    EXPECT_STREQ(text, "09:59");
    EXPECT_EQ(di_graph_win.title_line, "saturn : Overall CPU Utilization - Tuesday December 01");

    diShowRange(&d, 500, 1);   // past the end, too short
    strftime(text, sizeof text, "%H:%M", &di_graph_win.range_start);
    EXPECT_STREQ(text, "11:59");
    strftime(text, sizeof text, "%H:%M", &di_graph_win.range_end);
    EXPECT_STREQ(text, "12:00");

    // Two weeks of minutes.
    auto weeks = Chart(1, 20162);
    d.chart_data = weeks.get();
    diShowRange(&d, 0, 20162);
    EXPECT_EQ(di_graph_win.title_line, "saturn : Overall CPU Utilization - December Week # 49");
}

class GraphReadout : public GraphRange {
  protected:
    void SetUp() override {
        GraphRange::SetUp();
        chart = Chart(3, 10);
        // Cumulative sets as the stacking leaves them: 60 = 10 + 20 + 30.
        for (int i = 0; i < 10; ++i) {
            chart->y[0][static_cast<std::size_t>(i)] = 60;
            chart->y[1][static_cast<std::size_t>(i)] = 50;
            chart->y[2][static_cast<std::size_t>(i)] = 30;
        }
        chart->y[0][3] = -1.0f;                        // no data
        chart->y[0][4] = 0;                            // idle: no date
        chart->y[1][4] = chart->y[2][4] = 0;
        current.title = "CPU By Mode";
        current.readout_format = "%s %.1f%% ";
        current.trace_names[0] = "User";
        current.trace_names[1] = "System";
        current.trace_names[2] = "Wait";
        current.chart_data = chart.get();
        set.current = &current;
        set.stack_mode = 0;
    }
    std::unique_ptr<DiChartData> chart;
    GraphDescriptor current;
    DiGraphSet set;
};

TEST_F(GraphReadout, StackedAndUnstackedValuesAreTheTracesOwn) {
    EXPECT_EQ(diReadoutText(set, 2.4, 2000, "By Mode"),
              "Date: Tue Dec 01 08:02 UTC 2026^By Mode: User 10.0% System 20.0% Wait 30.0%  ");
    set.stack_mode = 1;   // unstacked sets are the traces' own values
    EXPECT_EQ(diReadoutText(set, 2.4, 2000, ""),
              "Date: Tue Dec 01 08:02 UTC 2026^User 60.0% System 50.0% Wait 30.0%  ");
}

TEST_F(GraphReadout, NoDataAndZero) {
    EXPECT_EQ(diReadoutText(set, 3, 2000, "By Mode"), "No Data^ ");
    EXPECT_EQ(diReadoutText(set, 4, 2000, ""), "User 0.0% System 0.0% Wait 0.0%  ");
    // Beyond the chart: the last point.
    EXPECT_EQ(diReadoutText(set, 50, 2000, "").rfind("Date: Tue Dec 01 08:50 UTC 2026^", 0), 0u);
    DiChartData empty;
    current.chart_data = &empty;
    EXPECT_EQ(diReadoutText(set, 1, 2000, ""), "No Data^ ");
}

TEST_F(GraphReadout, WrapsAndShowsTheOverlay) {
    auto overlay_chart = Chart(1, 10);
    overlay_chart->y[0][2] = 7.25f;
    GraphDescriptor overlay;
    overlay.readout_format = "%s %.2f/s ";
    overlay.trace_names[0] = "Faults";
    set.overlay = &overlay;
    set.overlay_data = overlay_chart.get();
    // (180 - 20) / 10 = 16 characters a line.
    EXPECT_EQ(diReadoutText(set, 2, 180, "By Mode"),
              "Date: Tue Dec 01 08:02 UTC 2026^By Mode: User 10.0% System 20.0% ^  Wait 30.0% Faults 7.25/s  ");
}

}  // namespace

namespace {

TEST_F(GraphReadout, YRangesOfTheGraphAndItsOverlay) {
    DiGraphSettings settings;
    diDefaultGraphSettings(&settings, 1);
    chart->y[2][5] = 80;   // a trace above the stacked total
    DiGraphYRange r = diGraphYRange(set, settings);
    EXPECT_FLOAT_EQ(r.y_max, 60);   // stacked: set 0, the total
    settings.stack_mode = 1;
    r = diGraphYRange(set, settings);
    EXPECT_FLOAT_EQ(r.y_max, 80);   // unstacked: any set
    EXPECT_FLOAT_EQ(r.y2_max, 80);  // no overlay: the main maximum

    current.y_max = 100;            // a fixed maximum holds
    EXPECT_FLOAT_EQ(diGraphYRange(set, settings).y_max, 100);
    current.y_max = 0;

    for (auto &values : chart->y) std::fill(values.begin(), values.end(), -1.0f);   // all missing
    current.y_min = 0;
    r = diGraphYRange(set, settings);
    EXPECT_FLOAT_EQ(r.y_max, 0);
    EXPECT_FLOAT_EQ(r.y_min, 0);

    // An overlay: its own maximum, doubled for a graph with a companion.
    auto overlay_chart = Chart(1, 10);
    overlay_chart->y[0][7] = 12.5f;
    GraphDescriptor overlay;
    set.overlay = &overlay;
    set.overlay_data = overlay_chart.get();
    EXPECT_FLOAT_EQ(diGraphYRange(set, settings).y2_max, 12.5f);
    current.companion = &overlay;
    EXPECT_FLOAT_EQ(diGraphYRange(set, settings).y2_max, 25.0f);
    overlay.y_max = 40;
    EXPECT_FLOAT_EQ(diGraphYRange(set, settings).y2_max, 80.0f);
}

}  // namespace
