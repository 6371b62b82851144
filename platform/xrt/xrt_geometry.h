// The chart's layout and its arithmetic, without a display: axis scales,
// time labels, where each area lies, pixel and value conversions, regions
// and picking. The widget fills an XrtLayout from its resources and draws
// from it; the geometry calls answer from the same record.
#pragma once

#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include "di_chart.h"

using XrtData = DiChartData;
using XrtDataStyle = DiDataStyle;

// Chart types.
enum { XRT_TYPE_PLOT = 1, XRT_TYPE_BAR = 2, XRT_TYPE_PIE = 3, XRT_TYPE_STACKING_BAR = 4, XRT_TYPE_AREA = 5 };
// Regions of a pixel.
enum {
    XRT_RGN_IN_GRAPH = -100,
    XRT_RGN_IN_LEGEND = -99,
    XRT_RGN_IN_HEADER = -98,
    XRT_RGN_IN_FOOTER = -97,
    XRT_RGN_NOWHERE = -96,
};
// x annotation methods.
enum { XRT_ANNO_VALUES = 0, XRT_ANNO_POINT_LABELS = 1, XRT_ANNO_TIME_LABELS = 3 };
// Time units (seconds of one x unit): 1 seconds, 2 minutes, 3 hours, 4 days.
enum { XRT_TMUNIT_SECONDS = 1, XRT_TMUNIT_MINUTES = 2, XRT_TMUNIT_HOURS = 3, XRT_TMUNIT_DAYS = 4 };
// Pick distance methods: 3 the point or bar whose column holds the pointer
// (x first, then y); any other the nearest point in the plane.
enum { XRT_DIST_XY = 1, XRT_DIST_X_ONLY = 3 };

struct XrtRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool Contains(int px, int py) const { return px >= x && px < x + width && py >= y && py < y + height; }
};

// An axis range with its tick step and label precision (digits after the
// point). A logarithmic axis has a positive range and a tick at every power
// of ten; a reversed axis runs from its maximum to its minimum.
struct XrtScale {
    double min = 0, max = 1, tick = 0.1;
    int precision = 1;
    bool log = false;
    bool reversed = false;

    // Where a value lies along the axis, 0 at its start and 1 at its end (the
    // maximum when reversed). On a logarithmic axis a value at or below 0
    // lies at the axis minimum.
    double Fraction(double v) const;
    // The value at a fraction along the axis.
    double Value(double fraction) const;
    // The values that get a tick label: multiples of the tick step, or every
    // power of ten on a logarithmic axis.
    std::vector<double> Ticks() const;
};

// A round range around [lo, hi] with about `ticks` steps of 1, 2 or 5 times
// a power of ten. lo == hi widens to a range around the value.
XrtScale XrtNiceScale(double lo, double hi, int ticks = 10);
// A logarithmic range from the power of ten at or below `lo` to the one at or
// above `hi` (both above 0; anything else gives 1 to 10).
XrtScale XrtLogScale(double lo, double hi);
// Tick step in time units for a time axis over [lo, hi] (in `unit`s):
// whole minutes, hours or days that give at most about `ticks` labels.
double XrtTimeTick(double lo, double hi, int unit, int ticks = 8);
// The label of x value `x` on a time axis: the time base plus x units,
// formatted with strftime in local time ("" format: chosen by the span).
std::string XrtTimeLabel(std::time_t base, int unit, double x, const std::string &format, double span = 0);
// Seconds of one time unit.
double XrtTimeUnitSeconds(int unit);

// What the layout needs to know of one chart group (the main data or the y2
// overlay).
struct XrtGroup {
    const XrtData *data = nullptr;
    int type = XRT_TYPE_PLOT;
    bool visible = true;
};

// A point in pixels, kept in double precision: a trace of a narrow range
// runs far outside the widget before it is clipped.
struct XrtPoint {
    double x = 0, y = 0;
};

// The parts of a polyline inside a rectangle (its pixels, edges included),
// each a polyline of its own, in order.
std::vector<std::vector<XrtPoint>> XrtClipPolyline(const std::vector<XrtPoint> &line, const XrtRect &rect);
// A polygon cut to a rectangle (Sutherland and Hodgman's re-entrant
// clipping, edge by edge); empty when nothing of it lies inside.
std::vector<XrtPoint> XrtClipPolygon(const std::vector<XrtPoint> &polygon, const XrtRect &rect);
// The part of a rectangle inside another; width or height 0 when none.
XrtRect XrtIntersect(const XrtRect &a, const XrtRect &b);
// True when two rectangles share a pixel.
bool XrtOverlap(const XrtRect &a, const XrtRect &b);

// The computed layout of one chart.
struct XrtLayout {
    int width = 0, height = 0;     // the widget
    XrtRect graph;                 // graph area (axes and data area)
    XrtRect plot;                  // data area inside the graph area
    XrtRect legend, header, footer;
    double xmin = 0, xmax = 1;     // x axis
    bool x_log = false, x_reversed = false;
    XrtScale y, y2;                // y axes
    bool inverted = false;         // x runs up, y across
    bool has_y2 = false;
    XrtGroup group[2];
    // The legend's entries as shown: label, and the colour of its swatch
    // ("" for none).
    std::vector<std::pair<std::string, std::string>> legend_items;
    int x_ticks = 8;               // about as many x labels as fit
    int y_ticks = 10;              // and y labels
    int bar_cluster_width = 80;    // percent of a column

    // Region code of a pixel.
    int Region(int px, int py) const;
    // The x axis as a scale.
    XrtScale X() const;
    // Value to pixel and back for group g (0 main, 1 y2).
    void Unmap(int g, double x, double y, int *px, int *py) const;
    // Value to pixel without rounding (far outside the widget too).
    XrtPoint UnmapExact(int g, double x, double y) const;
    void Map(int g, int px, int py, double *x, double *y) const;
    // The pixel rectangle of a bar (bar and stacking bar charts); false for
    // other types, a hole or a point outside the data.
    bool BarRect(int g, int set, int point, XrtRect *rect) const;
    // The y value a point is drawn at (stacked for stacking bars and areas);
    // false for a hole.
    bool DrawnValue(int g, int set, int point, double *base, double *top) const;
};

// Pick result: set -1 and point -1 when nothing is near.
struct XrtPickResult {
    int set = -1;
    int point = -1;
    int distance = 0;   // pixels
};

// The nearest set and point of group g to a pixel; answers the region.
int XrtLayoutPick(const XrtLayout &layout, int g, int px, int py, int method, XrtPickResult *pick);

// Compass anchors of text areas and the legend: a text lies to the north,
// south, east or west of its place, or two of them (north-east is north +
// east). "Best" lies north of its place when there is room above it in the
// data area, else south.
enum {
    XRT_ANCHOR_NORTH = 16,
    XRT_ANCHOR_SOUTH = 32,
    XRT_ANCHOR_EAST = 64,
    XRT_ANCHOR_WEST = 128,
    XRT_ANCHOR_BEST = 256,
};
// The box of a text area of the given size at a place (pixels): by the
// anchor, `gap` pixels away from the place; centred on the place along the
// sides the anchor does not name. Any other anchor is taken as north.
XrtRect XrtTextBox(int px, int py, int anchor, int gap, int width, int height, const XrtRect &plot);

// Where the legend lies in the room left between the header and the footer,
// and the room it leaves to the graph area. Its entries (their widths) run
// down a column when vertical, else along rows wrapped to the room (a third
// of it on the east or west side). The anchor names its side: east or west
// (with north or south: at that end of the side), else north or south, else
// east when vertical and south when not; it is centred along its side.
XrtRect XrtLegendBox(XrtRect *room, int anchor, bool vertical, const std::vector<int> &widths, int row);
// The rows of a horizontal legend of the given width: an entry that does not
// fit after others starts a new row.
int XrtLegendRows(const std::vector<int> &widths, int width);

// One slice of a pie: the set it shows, or -1 for the "Other" slice that
// gathers the sets below the threshold.
struct XrtPieSlice {
    int set = -1;
    double value = 0;
};
// The slices of the pie of one point, in data order with the "Other" slice
// last. With threshold method 1 (slice cut-off; any other method is taken as
// that) a set whose share of the pie is below `threshold` percent goes into
// "Other", except that the `min_slices` largest sets always keep a slice of
// their own. Holes, values at or below 0 and sets without the point give no
// slice.
std::vector<XrtPieSlice> XrtPieSlices(const XrtData &data, int point, int method, double threshold, int min_slices);

// True when the value is a hole of the data.
inline bool XrtIsHole(const XrtData &d, float v) { return v == d.hole; }
