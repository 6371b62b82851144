// The graph window laid out at the sizes a user gives it, on an
// eight-processor node with a disk overlay: nothing overlaps, nothing is cut,
// every trace stays inside its plot.
#include <gtest/gtest.h>

#include <X11/IntrinsicP.h>
#include <Xm/ToggleB.h>

#include <string>
#include <vector>

#include "busy_node.h"
#include "graph_fixture.h"
#include "lib_dates.h"
#include "mx_lib.h"
#include "test_support.h"
#include "window_fixture.h"
#include "xrt_graph.h"
#include "xrt_graph_draw.h"
#include "xvfb_display.h"

namespace {

// Room for a 1600 x 1200 window.
const bool graph_layout_screen = vtest::SharedDisplaySize(1700, 1300);

using digraphtest::ChooseToggle;

class GraphLayout : public digraphtest::GraphWindow {
  protected:
    void SetUp() override {
        ASSERT_TRUE(graph_layout_screen);
        digraphtest::GraphWindow::SetUp();
        if (HasFatalFailure()) return;
        const std::string path = vtest::WriteBusyNode(dir_.path());
        ASSERT_TRUE(diAcceptZkdFile(path.c_str()));
        struct tm start = digraphtest::At("01-Dec-2026 08:00"), end = digraphtest::At("01-Dec-2026 12:00");
        DiSetTime(di_start_time, &start, 1);
        DiSetTime(di_end_time, &end, 0);
    }
    void TearDown() override {
        digraphtest::GraphWindow::TearDown();
        ditest::ChooseSampleDay();
    }
    vtest::TempDir dir_;
};

// Gives the window a size and waits until the chart has taken it.
void Resize(int width, int height) {
    Widget shell = di_graph_win.shell;
    XtVaSetValues(shell, XmNx, 0, XmNy, 0, XmNwidth, width, XmNheight, height, nullptr);
    mxtest::PumpUntil([&] {
        Dimension w = 0, h = 0;
        XtVaGetValues(shell, XmNwidth, &w, XmNheight, &h, nullptr);
        return w == width && h == height;
    });
    mxtest::PumpPending();
}

// The chart fills what the window gives it; every text and legend swatch lies
// inside it, clear of the others and of the data area, and the data area
// holds room for its traces.
void ExpectLaidOut(Widget graph, int marks) {
    Dimension width = 0, height = 0;
    XtVaGetValues(graph, XmNwidth, &width, XmNheight, &height, nullptr);
    const XrtRect widget{0, 0, width, height};
    const XrtLayout &l = XrtGraphLayout(graph);
    EXPECT_EQ(l.width, width);
    EXPECT_EQ(l.height, height);
    EXPECT_EQ(XrtIntersect(l.plot, widget).width, l.plot.width);
    EXPECT_GT(l.plot.width, width / 2);
    EXPECT_GT(l.plot.height, height / 3);
    EXPECT_FALSE(XrtOverlap(l.legend, l.plot));
    const std::vector<XrtDrawnItem> drawn = XrtGraphDrawnItems(graph);
    int swatches = 0;
    for (std::size_t a = 0; a < drawn.size(); ++a) {
        const XrtDrawnItem &item = drawn[a];
        swatches += item.text.empty();
        const XrtRect in = XrtIntersect(item.box, widget);
        EXPECT_TRUE(in.width == item.box.width && in.height == item.box.height)
            << "\"" << item.text << "\" at " << item.box.x << "," << item.box.y << " " << item.box.width << "x"
            << item.box.height << " outside " << width << "x" << height;
        EXPECT_FALSE(XrtOverlap(item.box, l.plot)) << "\"" << item.text << "\" over the data";
        for (std::size_t b = a + 1; b < drawn.size(); ++b)
            EXPECT_FALSE(XrtOverlap(item.box, drawn[b].box)) << "\"" << item.text << "\" over \"" << drawn[b].text << "\"";
    }
    EXPECT_EQ(swatches, marks);
}

TEST_F(GraphLayout, TheChartFollowsItsWindow) {
    ASSERT_TRUE(Open());
    ASSERT_TRUE(ChooseToggle(di_graph_win.shell, "By Processor"));
    ASSERT_TRUE(ChooseToggle(di_graph_win.shell, "I/O Operations"));
    ASSERT_EQ(di_graph_win.set->current->chart_data->nsets, 8);
    ASSERT_NE(di_graph_win.set->overlay, nullptr);
    for (const auto &[w, h] : {std::pair{640, 480}, std::pair{1024, 768}, std::pair{1600, 1200}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        Resize(w, h);
        ExpectLaidOut(di_graph_win.graph, 9);   // eight processors and the overlay
        mxtest::Snap(di_graph_win.shell, "graph_window_" + std::to_string(w) + "x" + std::to_string(h));
    }
    // Smaller than its floor the chart keeps the floor's size and scrolls.
    Resize(480, 360);
    Dimension width = 0, height = 0;
    XtVaGetValues(di_graph_win.graph, XmNwidth, &width, XmNheight, &height, nullptr);
    EXPECT_GE(width, 600);
    EXPECT_GE(height, 280);
    Widget scrolled = XtParent(XtParent(di_graph_win.graph));
    Widget across = nullptr;
    XtVaGetValues(scrolled, XmNhorizontalScrollBar, &across, nullptr);
    ASSERT_NE(across, nullptr);
    EXPECT_TRUE(XtIsManaged(across));
    ExpectLaidOut(di_graph_win.graph, 9);
    mxtest::Snap(di_graph_win.shell, "graph_window_480x360");
}

// Thousands on the left scale, a scale to 100 on the right, at the smallest
// size the window lays out without scrolling.
TEST_F(GraphLayout, DisksWithACpuOverlay) {
    ASSERT_TRUE(Open());
    ASSERT_TRUE(ChooseToggle(di_graph_win.shell, "Top 10 Disks by I/O Rate"));
    ASSERT_TRUE(ChooseToggle(di_graph_win.shell, "CPU Active"));
    ASSERT_NE(di_graph_win.set->overlay, nullptr);
    Resize(640, 480);
    ExpectLaidOut(di_graph_win.graph, di_graph_win.set->current->chart_data->nsets + 1);
    mxtest::Snap(di_graph_win.shell, "graph_window_disks_cpu_640x480");
}

}  // namespace
