// Inside the chart widget: its resource values as one record, the layout
// made from them and the drawing on any libplot plotter.
#pragma once

#include <X11/Intrinsic.h>
#include <cstdio>  // before plot.h, which uses FILE
#include <plot.h>

#include "xrt_graph.h"

struct XrtGraphView {
#define XRT_VIEW_FIELD(name, cls, rep, type, def) type name;
    XRT_GRAPH_RESOURCES(XRT_VIEW_FIELD)
#undef XRT_VIEW_FIELD
};

XrtGraphView XrtGraphViewOf(Widget graph);
// Writes computed values back, so reading a resource whose use-default flag
// is set gives what the widget chose.
void XrtGraphStoreComputed(Widget graph, const XrtGraphView &view);

// Lays the chart out for the widget's size.
void XrtGraphComputeLayout(Widget graph, XrtLayout *layout);
// Draws the chart on an open plotter whose space is the widget's pixels.
void XrtGraphDraw(Widget graph, plPlotter *plotter);
// Draws the chart on a drawable of the widget's size through an X drawable
// plotter.
void XrtGraphDrawOnDrawable(Widget graph, Drawable drawable);
// Draws the chart; with a display, colour names are looked up there (an
// unknown name draws black).
void XrtGraphDrawChart(Widget graph, plPlotter *plotter, Display *dpy, Colormap cmap);
// Draws the text areas of the graph.
void XrtGraphDrawTextAreas(Widget graph, plPlotter *plotter, Display *dpy, Colormap cmap);
// The style set n of group g (0 main, 1 y2) is drawn with.
const XrtDataStyle *XrtGraphStyleOf(const XrtGraphView &view, int g, int n);

#include <string>
#include <vector>
// The text areas of a graph: descriptor and lines.
struct XrtGraphText {
    const XrtTextDesc *desc;
    const std::vector<std::string> *lines;
};
std::vector<XrtGraphText> XrtGraphTexts(Widget graph);
