// The chart's layout from its resources and its drawing through libplot.
#include "xrt_graph_draw.h"

#include <X11/IntrinsicP.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kLineHeight = 14;   // one text line, pixels
constexpr int kCharWidth = 7;     // an average character
constexpr double kFontSize = 11;

// Colours of sets without a given style.
const std::array<XrtDataStyle, 12> kDrawPalette = {{
    {"Blue", 2, 2, 1, 1, "black", 5},      {"Red", 2, 2, 1, 1, "black", 5},
    {"ForestGreen", 2, 2, 1, 1, "black", 5}, {"Orange", 2, 2, 1, 1, "black", 5},
    {"Purple", 2, 2, 1, 1, "black", 5},    {"Cyan", 2, 2, 1, 1, "black", 5},
    {"Gold", 2, 2, 1, 1, "black", 5},      {"HotPink", 2, 2, 1, 1, "black", 5},
    {"Maroon", 2, 2, 1, 1, "black", 5},    {"LimeGreen", 2, 2, 1, 1, "black", 5},
    {"DeepSkyBlue", 2, 2, 1, 1, "black", 5}, {"Salmon", 2, 2, 1, 1, "black", 5},
}};
const XrtDataStyle kDrawMarker = {"Yellow", 2, 2, 1, 1, "black", 7};

int draw_count(char **strings) {
    int n = 0;
    while (strings && strings[n]) ++n;
    return n;
}

const XrtData *draw_data(const XrtGraphView &v, int g) { return g == 0 ? v.xrtData : v.xrtData2; }

// Fill pattern 1 draws bars and areas as outlines; any other fills them.
constexpr int kDrawNoFill = 1;

// The libplot line mode of a line pattern: 3 long dash, 4 dotted, 5 short
// dash, 6 dash-dot; any other is solid.
const char *draw_line_mode(int pattern) {
    switch (pattern) {
    case 3: return "longdashed";
    case 4: return "dotted";
    case 5: return "shortdashed";
    case 6: return "dotdashed";
    default: return "solid";
    }
}

// The style of set n of group g.
const XrtDataStyle *draw_style(const XrtGraphView &v, int g, int n) {
    const XrtDataStyle **styles = g == 0 ? v.xrtDataStyles : v.xrtDataStyles2;
    if (styles) {
        int k = 0;
        while (styles[k] && k < n) ++k;
        if (k == n && styles[k]) return styles[k];
    }
    return &kDrawPalette[static_cast<std::size_t>(n + (g == 1 ? 5 : 0)) % kDrawPalette.size()];
}

// Extent of group g: x over every set, y of what is drawn (stacked for
// stacking bars), with 0 in the y range.
bool draw_extent(const XrtData *d, int type, double *xlo, double *xhi, double *ylo, double *yhi) {
    if (!d) return false;
    bool any = false;
    *ylo = 0;
    *yhi = 0;
    std::vector<double> stack;
    for (int s = 0; s < d->nsets; ++s) {
        const float *ys = d->Set(s);
        if (!ys) continue;
        const float *xs = d->X(s);
        int n = d->Points(s);
        if (static_cast<int>(stack.size()) < n) stack.resize(n, 0.0);
        for (int p = 0; p < n; ++p) {
            double xv = xs ? xs[p] : p;
            if (!any) *xlo = *xhi = xv;
            any = true;
            *xlo = std::min(*xlo, xv);
            *xhi = std::max(*xhi, xv);
            if (XrtIsHole(*d, ys[p])) continue;
            double top = ys[p];
            if (type == XRT_TYPE_STACKING_BAR) top = stack[p] += ys[p];
            *ylo = std::min(*ylo, top);
            *yhi = std::max(*yhi, top);
        }
    }
    return any;
}

XrtScale draw_y_scale(double lo, double hi, int min_default, float axis_min, int max_default, float axis_max,
                      int tick_default, float tick) {
    XrtScale s = XrtNiceScale(lo, hi);
    if (!min_default) s.min = axis_min;
    if (!max_default) s.max = axis_max;
    if (s.max <= s.min) s.max = s.min + 1;
    if (!tick_default && tick > 0) s.tick = tick;
    if (!min_default || !max_default) {
        if (tick_default) s.tick = XrtNiceScale(s.min, s.max).tick;
    }
    return s;
}

std::string draw_number(double v, int precision) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", std::clamp(precision, 0, 10), v);
    return buf;
}

}  // namespace

const XrtDataStyle *XrtGraphStyleOf(const XrtGraphView &view, int g, int n) { return draw_style(view, g, n); }

void XrtGraphComputeLayout(Widget graph, XrtLayout *layout) {
    XrtGraphView v = XrtGraphViewOf(graph);
    XrtLayout &l = *layout;
    l = XrtLayout{};
    l.width = graph->core.width;
    l.height = graph->core.height;
    l.inverted = v.xrtInvertOrientation != 0;
    l.bar_cluster_width = v.xrtBarClusterWidth > 0 ? v.xrtBarClusterWidth : 80;
    l.group[0] = {v.xrtData, v.xrtType, true};
    l.group[1] = {v.xrtData2, v.xrtType2, v.xrtData2 != nullptr};
    int header_lines = draw_count(v.xrtHeaderStrings), footer_lines = draw_count(v.xrtFooterStrings);
    int top = 0, bottom = l.height;
    if (header_lines) {
        l.header = {0, 0, l.width, header_lines * kLineHeight + 8};
        top = l.header.height;
    }
    if (footer_lines) {
        l.footer = {0, l.height - footer_lines * kLineHeight - 8, l.width, footer_lines * kLineHeight + 8};
        bottom = l.footer.y;
    }
    // Legend entries: the labelled sets of both groups.
    int entries = 0, widest = 0, total = 0;
    for (char **labels : {v.xrtSetLabels, v.xrtSetLabels2})
        for (int k = 0; labels && labels[k]; ++k)
            if (labels[k][0]) {
                int w = 24 + static_cast<int>(std::strlen(labels[k])) * kCharWidth + 10;
                ++entries;
                widest = std::max(widest, w);
                total += w;
            }
    int right = l.width;
    if (v.xrtLegendShow && entries) {
        if (v.xrtLegendOrientation == 1) {   // vertical, on the east side
            int h = entries * kLineHeight + 10;
            l.legend = {l.width - widest - 10, top + (bottom - top - h) / 2, widest + 6, h};
            right = l.legend.x - 4;
        } else {
            int w = std::min(total + 10, l.width - 10);
            int rows = (total + 10 + l.width - 11) / std::max(1, l.width - 10);
            int h = rows * kLineHeight + 10;
            l.legend = {(l.width - w) / 2, bottom - h - 4, w, h};
            bottom = l.legend.y - 4;
        }
    }
    l.graph = {0, top, right, bottom - top};
    if (!v.xrtGraphYUseDefault) l.graph.y = v.xrtGraphY;
    if (!v.xrtGraphWidthUseDefault && v.xrtGraphWidth > 0) l.graph.x = v.xrtGraphX, l.graph.width = v.xrtGraphWidth;
    if (!v.xrtGraphHeightUseDefault && v.xrtGraphHeight > 0) l.graph.height = v.xrtGraphHeight;
    bool y2 = v.xrtY2AxisShow && v.xrtData2;
    l.has_y2 = y2;
    int ml = v.xrtGraphMarginLeftUseDefault ? 64 + (v.xrtYTitle ? kLineHeight : 0) : v.xrtGraphMarginLeft;
    int mr = v.xrtGraphMarginRightUseDefault ? (y2 ? 64 + (v.xrtY2Title ? kLineHeight : 0) : 24) : v.xrtGraphMarginRight;
    int mt = v.xrtGraphMarginTopUseDefault ? 12 : v.xrtGraphMarginTop;
    int mb = v.xrtGraphMarginBottomUseDefault ? 2 * kLineHeight + 6 + (v.xrtXTitle ? kLineHeight : 0)
                                              : v.xrtGraphMarginBottom;
    l.plot = {l.graph.x + ml, l.graph.y + mt, std::max(10, l.graph.width - ml - mr),
              std::max(10, l.graph.height - mt - mb)};
    v.xrtGraphX = l.graph.x;
    v.xrtGraphY = l.graph.y;
    v.xrtGraphWidth = l.graph.width;
    v.xrtGraphHeight = l.graph.height;
    v.xrtGraphMarginLeft = ml;
    v.xrtGraphMarginRight = mr;
    v.xrtGraphMarginTop = mt;
    v.xrtGraphMarginBottom = mb;

    // x axis over both groups.
    double xlo = 0, xhi = 1, ylo = 0, yhi = 1, x2lo, x2hi, y2lo = 0, y2hi = 1;
    bool have = draw_extent(v.xrtData, v.xrtType, &xlo, &xhi, &ylo, &yhi);
    if (draw_extent(v.xrtData2, v.xrtType2, &x2lo, &x2hi, &y2lo, &y2hi)) {
        if (!have) xlo = x2lo, xhi = x2hi;
        xlo = std::min(xlo, x2lo);
        xhi = std::max(xhi, x2hi);
    } else {
        y2lo = ylo, y2hi = yhi;
    }
    if (!v.xrtXMinUseDefault) xlo = v.xrtXMin;
    if (!v.xrtXMaxUseDefault) xhi = v.xrtXMax;
    bool bars = v.xrtType == XRT_TYPE_BAR || v.xrtType == XRT_TYPE_STACKING_BAR;
    if (bars) xlo -= 0.5, xhi += 0.5;
    if (xhi <= xlo) xhi = xlo + 1;
    l.xmin = v.xrtXAxisMinUseDefault ? xlo : v.xrtXAxisMin;
    l.xmax = v.xrtXAxisMaxUseDefault ? xhi : v.xrtXAxisMax;
    if (l.xmax <= l.xmin) l.xmax = l.xmin + 1;
    if (!v.xrtYMinUseDefault) ylo = v.xrtYMin;
    if (!v.xrtYMaxUseDefault) yhi = v.xrtYMax;
    l.y = draw_y_scale(ylo, yhi, v.xrtYAxisMinUseDefault, v.xrtYAxisMin, v.xrtYAxisMaxUseDefault, v.xrtYAxisMax,
                       v.xrtYTickUseDefault, v.xrtYTick);
    if (!v.xrtYPrecisionUseDefault && v.xrtYPrecision >= 0) l.y.precision = v.xrtYPrecision;
    if (!v.xrtY2MinUseDefault) y2lo = v.xrtY2Min;
    if (!v.xrtY2MaxUseDefault) y2hi = v.xrtY2Max;
    l.y2 = draw_y_scale(y2lo, y2hi, v.xrtY2AxisMinUseDefault, v.xrtY2AxisMin, v.xrtY2AxisMaxUseDefault,
                        v.xrtY2AxisMax, v.xrtY2TickUseDefault, 0);
    if (v.xrtXAxisMinUseDefault) v.xrtXAxisMin = static_cast<float>(l.xmin);
    if (v.xrtXAxisMaxUseDefault) v.xrtXAxisMax = static_cast<float>(l.xmax);
    if (v.xrtYAxisMinUseDefault) v.xrtYAxisMin = static_cast<float>(l.y.min);
    if (v.xrtYAxisMaxUseDefault) v.xrtYAxisMax = static_cast<float>(l.y.max);
    if (v.xrtYTickUseDefault) v.xrtYTick = static_cast<float>(l.y.tick);
    if (v.xrtYPrecisionUseDefault) v.xrtYPrecision = l.y.precision;
    if (v.xrtY2AxisMinUseDefault) v.xrtY2AxisMin = static_cast<float>(l.y2.min);
    if (v.xrtY2AxisMaxUseDefault) v.xrtY2AxisMax = static_cast<float>(l.y2.max);
    XrtGraphStoreComputed(graph, v);
}

namespace {

// Drawing in the widget's pixels, y down, on a plotter whose space is y up.
struct Pen {
    plPlotter *pl;
    int height;
    Display *dpy;
    Colormap cmap;

    double Y(double py) const { return height - py; }
    void Color(const char *name, bool fill) const {
        int r = 0, g = 0, b = 0;
        XColor c;
        if (name && dpy && XParseColor(dpy, cmap, name, &c)) {
            r = c.red, g = c.green, b = c.blue;
        } else if (name && !dpy) {
            // Without a display libplot knows the X colour names itself.
            if (fill) pl_fillcolorname_r(pl, name);
            else pl_pencolorname_r(pl, name);
            return;
        }
        if (fill) pl_fillcolor_r(pl, r, g, b);
        else pl_pencolor_r(pl, r, g, b);
    }
    void Fill(const XrtRect &rc, const char *colour) const {
        if (rc.width <= 0 || rc.height <= 0) return;
        Color(colour, true);
        Color(colour, false);
        pl_filltype_r(pl, 1);
        pl_fbox_r(pl, rc.x, Y(rc.y + rc.height), rc.x + rc.width, Y(rc.y));
        pl_filltype_r(pl, 0);
    }
    void Frame(const XrtRect &rc, const char *colour, int width) const {
        if (width <= 0) return;
        Color(colour, false);
        pl_flinewidth_r(pl, width);
        pl_filltype_r(pl, 0);
        pl_fbox_r(pl, rc.x, Y(rc.y + rc.height - 1), rc.x + rc.width - 1, Y(rc.y));
    }
    void Line(double x0, double y0, double x1, double y1) const { pl_fline_r(pl, x0, Y(y0), x1, Y(y1)); }
    void Text(double x, double y, int h, int v, const std::string &s, double angle = 0) const {
        pl_ftextangle_r(pl, angle);
        pl_fmove_r(pl, x, Y(y));
        pl_alabel_r(pl, h, v, s.c_str());
        pl_ftextangle_r(pl, 0);
    }
};

const char *draw_or(const char *colour, const char *fallback) { return colour ? colour : fallback; }

void draw_border(const Pen &pen, const XrtRect &rc, int type, int width, const char *colour) {
    if (type == 0 || width <= 0 || rc.width <= 0) return;
    pen.Frame(rc, type == 1 ? "white" : type == 2 ? "grey40" : colour, width);
}

void draw_group(const Pen &pen, const XrtGraphView &v, const XrtLayout &l, int g) {
    const XrtData *d = draw_data(v, g);
    if (!d) return;
    int type = g == 0 ? v.xrtType : v.xrtType2;
    plPlotter *pl = pen.pl;
    if (type == XRT_TYPE_PIE) {
        int points = d->npoints > 0 ? d->npoints : 1;
        double cell = static_cast<double>(l.plot.width) / points;
        double radius = std::max(4.0, std::min(cell, static_cast<double>(l.plot.height)) / 2 - 8);
        for (int p = 0; p < points; ++p) {
            double total = 0;
            for (int s = 0; s < d->nsets; ++s)
                if (d->Set(s) && p < d->Points(s) && !XrtIsHole(*d, d->Set(s)[p]) && d->Set(s)[p] > 0) total += d->Set(s)[p];
            if (total <= 0) continue;
            double cx = l.plot.x + cell * (p + 0.5), cy = l.plot.y + l.plot.height / 2.0, angle = 90;
            for (int s = 0; s < d->nsets; ++s) {
                const float *ys = d->Set(s);
                if (!ys || p >= d->Points(s) || XrtIsHole(*d, ys[p]) || ys[p] <= 0) continue;
                double sweep = ys[p] / total * 360;
                pen.Color(draw_style(v, g, s)->color, true);
                pen.Color(draw_or(v.xrtGraphForegroundColor, "black"), false);
                pl_filltype_r(pl, 1);
                pl_flinewidth_r(pl, 1);
                // A slice as a polygon: the centre and its arc.
                pl_fmove_r(pl, cx, pen.Y(cy));
                int steps = std::max(2, static_cast<int>(sweep / 3));
                for (int k = 0; k <= steps; ++k) {
                    double a = (angle - sweep * k / steps) * M_PI / 180;
                    pl_fcont_r(pl, cx + radius * std::cos(a), pen.Y(cy - radius * std::sin(a)));
                }
                pl_fcont_r(pl, cx, pen.Y(cy));
                pl_endpath_r(pl);
                pl_filltype_r(pl, 0);
                angle -= sweep;
            }
        }
        return;
    }
    for (int s = 0; s < d->nsets; ++s) {
        const float *ys = d->Set(s);
        if (!ys) continue;
        const XrtDataStyle *st = draw_style(v, g, s);
        const float *xs = d->X(s);
        int n = d->Points(s);
        if (type == XRT_TYPE_BAR || type == XRT_TYPE_STACKING_BAR) {
            for (int p = 0; p < n; ++p) {
                XrtRect rc;
                if (!l.BarRect(g, s, p, &rc)) continue;
                if (st->fill_pattern == kDrawNoFill) {
                    pen.Frame(rc, st->color, std::max(1, st->line_width));
                    continue;
                }
                pen.Fill(rc, st->color);
                pen.Frame(rc, draw_or(v.xrtGraphForegroundColor, "black"), 1);
            }
            continue;
        }
        pen.Color(st->color, false);
        pen.Color(st->color, true);
        pl_flinewidth_r(pl, std::max(1, st->line_width));
        // Runs of points between holes.
        int p = 0;
        while (p < n) {
            while (p < n && XrtIsHole(*d, ys[p])) ++p;
            int first = p;
            while (p < n && !XrtIsHole(*d, ys[p])) ++p;
            if (p == first) break;
            int px, py, bx, by;
            if (type == XRT_TYPE_AREA) {
                pl_filltype_r(pl, st->fill_pattern == kDrawNoFill ? 0 : 1);
                l.Unmap(g, xs ? xs[first] : first, std::max(0.0, l.y.min), &bx, &by);
                pl_fmove_r(pl, bx, pen.Y(by));
                for (int k = first; k < p; ++k) {
                    l.Unmap(g, xs ? xs[k] : k, ys[k], &px, &py);
                    pl_fcont_r(pl, px, pen.Y(py));
                }
                l.Unmap(g, xs ? xs[p - 1] : p - 1, std::max(0.0, l.y.min), &bx, &by);
                pl_fcont_r(pl, bx, pen.Y(by));
                pl_closepath_r(pl);
                pl_endpath_r(pl);
                pl_filltype_r(pl, 0);
            } else {
                pl_linemod_r(pl, draw_line_mode(st->line_pattern));
                for (int k = first; k < p; ++k) {
                    l.Unmap(g, xs ? xs[k] : k, ys[k], &px, &py);
                    if (k == first) pl_fmove_r(pl, px, pen.Y(py));
                    else pl_fcont_r(pl, px, pen.Y(py));
                }
                pl_endpath_r(pl);
                pl_linemod_r(pl, "solid");
                if (st->point_style > 1) {
                    pen.Color(st->point_color, false);
                    for (int k = first; k < p; ++k) {
                        l.Unmap(g, xs ? xs[k] : k, ys[k], &px, &py);
                        pl_fmarker_r(pl, px, pen.Y(py), st->point_style, std::max(3, st->point_size));
                    }
                    pen.Color(st->color, false);
                }
            }
        }
    }
}

void draw_axes(const Pen &pen, const XrtGraphView &v, const XrtLayout &l) {
    const char *fg = draw_or(v.xrtGraphForegroundColor, draw_or(v.xrtForegroundColor, "black"));
    pen.Color(fg, false);
    pl_flinewidth_r(pen.pl, 1);
    const XrtRect &p = l.plot;
    if (v.xrtAxisBoundingBox) pen.Frame(p, fg, 1);
    pen.Color(fg, false);
    int bottom = p.y + p.height - 1, left = p.x, right = p.x + p.width - 1;
    // The x axis runs along the bottom, or up the left side when inverted.
    auto x_tick = [&](int px, int py, const std::string &label) {
        if (!l.inverted) {
            pen.Line(px, bottom, px, bottom + 4);
            pen.Text(px, bottom + 6, 'c', 't', label);
        } else {
            pen.Line(left, py, left - 4, py);
            pen.Text(left - 6, py, 'r', 'c', label);
        }
    };
    // x axis
    if (v.xrtXAxisShow) {
        if (l.inverted) pen.Line(left, p.y, left, bottom);
        else pen.Line(left, bottom, right, bottom);
        const char *const *point_labels = v.xrtPointLabels;
        if (v.xrtXAnnotationMethod == XRT_ANNO_POINT_LABELS && point_labels) {
            for (int k = 0; point_labels[k]; ++k) {
                if (k < l.xmin || k > l.xmax) continue;
                int px, py;
                l.Unmap(0, k, l.y.min, &px, &py);
                x_tick(px, py, point_labels[k]);
            }
        } else {
            bool time = v.xrtXAnnotationMethod == XRT_ANNO_TIME_LABELS;
            double tick = !v.xrtXTickUseDefault && v.xrtXTick > 0 ? v.xrtXTick
                          : time ? XrtTimeTick(l.xmin, l.xmax, v.xrtTimeUnit)
                                 : XrtNiceScale(l.xmin, l.xmax, 8).tick;
            int precision = v.xrtXPrecisionUseDefault ? XrtNiceScale(l.xmin, l.xmax, 8).precision : v.xrtXPrecision;
            std::string format = v.xrtTimeFormatUseDefault || !v.xrtTimeFormat ? "" : v.xrtTimeFormat;
            double first = std::ceil(l.xmin / tick - 1e-9) * tick;
            for (double x = first; x <= l.xmax + tick * 1e-9; x += tick) {
                int px, py;
                l.Unmap(0, x, l.y.min, &px, &py);
                std::string label = time ? XrtTimeLabel(v.xrtTimeBase, v.xrtTimeUnit, x, format, l.xmax - l.xmin)
                                         : draw_number(x, precision);
                x_tick(px, py, label);
            }
        }
        if (v.xrtXTitle) pen.Text(left + p.width / 2.0, bottom + 2 * kLineHeight + 6, 'c', 't', v.xrtXTitle);
    }
    for (int g = 0; g < 2; ++g) {
        if (g == 0 ? !v.xrtYAxisShow : !l.has_y2) continue;
        const XrtScale &s = g == 0 ? l.y : l.y2;
        int x = g == 0 ? left : right, y_edge = g == 0 ? bottom : p.y;
        if (l.inverted) pen.Line(left, y_edge, right, y_edge);
        else pen.Line(x, p.y, x, bottom);
        for (double y = s.min; y <= s.max + s.tick * 1e-9; y += s.tick) {
            int px, py;
            l.Unmap(g, l.xmin, y, &px, &py);
            if (l.inverted) {
                int dir = g == 0 ? 1 : -1;
                pen.Line(px, y_edge, px, y_edge + 4 * dir);
                pen.Text(px, y_edge + 6 * dir, 'c', g == 0 ? 't' : 'b', draw_number(y, s.precision));
                continue;
            }
            pen.Line(x, py, g == 0 ? x - 4 : x + 4, py);
            pen.Text(g == 0 ? x - 6 : x + 6, py, g == 0 ? 'r' : 'l', 'c', draw_number(y, s.precision));
        }
        const char *title = g == 0 ? v.xrtYTitle : v.xrtY2Title;
        if (title) {
            double tx = g == 0 ? l.graph.x + 4 + kLineHeight / 2.0 : l.graph.x + l.graph.width - 4 - kLineHeight / 2.0;
            pen.Text(tx, p.y + p.height / 2.0, 'c', 'c', title, g == 0 ? 90 : 270);
        }
    }
}

void draw_legend(const Pen &pen, const XrtGraphView &v, const XrtLayout &l) {
    if (l.legend.width <= 0) return;
    pen.Fill(l.legend, draw_or(v.xrtLegendBackgroundColor, draw_or(v.xrtBackgroundColor, "white")));
    draw_border(pen, l.legend, v.xrtLegendBorder, v.xrtLegendBorderWidth,
                draw_or(v.xrtLegendForegroundColor, "black"));
    int x = l.legend.x + 6, y = l.legend.y + 5;
    for (int g = 0; g < 2; ++g) {
        char **labels = g == 0 ? v.xrtSetLabels : v.xrtSetLabels2;
        for (int k = 0; labels && labels[k]; ++k) {
            if (!labels[k][0]) continue;
            int w = 24 + static_cast<int>(std::strlen(labels[k])) * kCharWidth + 10;
            if (v.xrtLegendOrientation != 1 && x + w > l.legend.x + l.legend.width) {
                x = l.legend.x + 6;
                y += kLineHeight;
            }
            pen.Fill({x, y + 2, 18, kLineHeight - 4}, draw_style(v, g, k)->color);
            pen.Color(draw_or(v.xrtLegendForegroundColor, "black"), false);
            pen.Text(x + 24, y + kLineHeight / 2.0, 'l', 'c', labels[k]);
            if (v.xrtLegendOrientation == 1) y += kLineHeight;
            else x += w;
        }
    }
}

void draw_texts(const Pen &pen, const XrtRect &rc, char **strings, const char *fg, const char *bg, int border,
                int border_width) {
    if (rc.width <= 0) return;
    pen.Fill(rc, bg);
    draw_border(pen, rc, border, border_width, fg);
    pen.Color(fg, false);
    for (int k = 0; strings && strings[k]; ++k)
        pen.Text(rc.x + rc.width / 2.0, rc.y + 4 + kLineHeight * (k + 0.5), 'c', 'c', strings[k]);
}

}  // namespace

void XrtGraphDrawChart(Widget graph, plPlotter *pl, Display *dpy, Colormap cmap) {
    XrtGraphView v = XrtGraphViewOf(graph);
    const XrtLayout &l = XrtGraphLayout(graph);
    Pen pen{pl, l.height, dpy, cmap};
    pl_fontname_r(pl, "HersheySans");
    pl_ffontsize_r(pl, kFontSize);
    pl_joinmod_r(pl, "miter");
    const char *bg = draw_or(v.xrtBackgroundColor, "white");
    pen.Fill({0, 0, l.width, l.height}, bg);
    draw_texts(pen, l.header, v.xrtHeaderStrings, draw_or(v.xrtHeaderForegroundColor, "black"),
               draw_or(v.xrtHeaderBackgroundColor, bg), v.xrtHeaderBorder, v.xrtHeaderBorderWidth);
    draw_texts(pen, l.footer, v.xrtFooterStrings, draw_or(v.xrtFooterForegroundColor, "black"),
               draw_or(v.xrtFooterBackgroundColor, bg), v.xrtFooterBorder, v.xrtFooterBorderWidth);
    pen.Fill(l.graph, draw_or(v.xrtGraphBackgroundColor, bg));
    draw_border(pen, l.graph, v.xrtGraphBorder, v.xrtGraphBorderWidth, draw_or(v.xrtGraphForegroundColor, "black"));
    if (v.xrtType != XRT_TYPE_PIE) pen.Fill(l.plot, draw_or(v.xrtDataAreaBackgroundColor, "white"));
    // The front data set is drawn last.
    int front = v.xrtFrontDataset == 2 ? 1 : 0;
    draw_group(pen, v, l, 1 - front);
    draw_group(pen, v, l, front);
    if (v.xrtType != XRT_TYPE_PIE) draw_axes(pen, v, l);
    if (v.xrtXMarkerShow && v.xrtType != XRT_TYPE_PIE) {
        const XrtDataStyle *st = v.xrtMarkerDataStyle ? v.xrtMarkerDataStyle : &kDrawMarker;
        int px, py;
        l.Unmap(0, v.xrtXMarker, l.y.min, &px, &py);
        if (px >= l.plot.x && px < l.plot.x + l.plot.width) {
            pen.Color(st->color, false);
            pl_flinewidth_r(pl, std::max(1, st->line_width));
            pen.Line(px, l.plot.y, px, l.plot.y + l.plot.height - 1);
        }
    }
    draw_legend(pen, v, l);
    XrtGraphDrawTextAreas(graph, pl, dpy, cmap);
}

void XrtGraphDraw(Widget graph, plPlotter *pl) { XrtGraphDrawChart(graph, pl, nullptr, 0); }

void XrtGraphDrawOnDrawable(Widget graph, Drawable drawable) {
    Display *dpy = XtDisplay(graph);
    Colormap cmap = graph->core.colormap;
    plPlotterParams *params = pl_newplparams();
    pl_setplparam(params, "XDRAWABLE_DISPLAY", dpy);
    pl_setplparam(params, "XDRAWABLE_DRAWABLE1", &drawable);
    pl_setplparam(params, "XDRAWABLE_COLORMAP", &cmap);
    std::string size = std::to_string(graph->core.width) + "x" + std::to_string(graph->core.height);
    pl_setplparam(params, "BITMAPSIZE", const_cast<char *>(size.c_str()));
    plPlotter *pl = pl_newpl_r("Xdrawable", nullptr, nullptr, stderr, params);
    if (pl && pl_openpl_r(pl) >= 0) {
        pl_fspace_r(pl, 0, 0, graph->core.width, graph->core.height);
        XrtGraphDrawChart(graph, pl, dpy, cmap);
        pl_closepl_r(pl);
    }
    if (pl) pl_deletepl_r(pl);
    pl_deleteplparams(params);
}

void XrtGraphDrawTextAreas(Widget graph, plPlotter *pl, Display *dpy, Colormap cmap) {
    const XrtLayout &l = XrtGraphLayout(graph);
    XrtGraphView v = XrtGraphViewOf(graph);
    Pen pen{pl, l.height, dpy, cmap};
    for (const XrtGraphText &t : XrtGraphTexts(graph)) {
        int px = 0, py = 0;
        const XrtTextDesc &d = *t.desc;
        if (d.attach_type == XRT_TEXT_ATTACH_DATA) {
            const XrtData *data = v.xrtData;
            if (!data || !data->Set(d.set) || d.point < 0 || d.point >= data->Points(d.set)) continue;
            double base, top;
            if (!l.DrawnValue(0, d.set, d.point, &base, &top)) continue;
            const float *xs = data->X(d.set);
            l.Unmap(0, xs ? xs[d.point] : d.point, top, &px, &py);
        } else {
            l.Unmap(0, d.x, d.y, &px, &py);
        }
        int n = static_cast<int>(t.lines->size());
        int widest = 0;
        for (const std::string &s : *t.lines) widest = std::max(widest, static_cast<int>(s.size()) * kCharWidth);
        XrtRect box{px - widest / 2 - 3, py - 4 - std::max(0, d.offset) - n * kLineHeight, widest + 6, n * kLineHeight};
        pen.Fill(box, draw_or(v.xrtGraphBackgroundColor, "white"));
        pen.Frame(box, draw_or(v.xrtGraphForegroundColor, "black"), 1);
        pen.Color(draw_or(v.xrtGraphForegroundColor, "black"), false);
        for (int k = 0; k < n; ++k) pen.Text(px, box.y + kLineHeight * (k + 0.5), 'c', 'c', (*t.lines)[k]);
    }
}
