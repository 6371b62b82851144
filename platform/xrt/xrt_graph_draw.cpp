// The chart's layout from its resources and its drawing through libplot.
#include "xrt_graph_draw.h"

#include <X11/IntrinsicP.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numeric>
#include <string>
#include <vector>

namespace {

constexpr int kDrawSwatch = 18;   // width of a legend entry's colour swatch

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
// The pie's "Other" slice.
const XrtDataStyle kDrawOther = {"SlateGrey", 2, 2, 1, 1, "black", 5};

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

// Extent of a group: x over every set, y of what is drawn (stacked for
// stacking bars) with 0 in the y range, and the smallest x and y above 0
// (0 when there is none) for logarithmic axes.
struct DrawExtent {
    bool any = false;
    double xlo = 0, xhi = 1, xpos = 0;
    double ylo = 0, yhi = 0, ypos = 0;
};

DrawExtent draw_extent(const XrtData *d, int type) {
    DrawExtent e;
    if (!d) return e;
    std::vector<double> stack;
    auto low_positive = [](double *at, double v) {
        if (v > 0 && (*at == 0 || v < *at)) *at = v;
    };
    for (int s = 0; s < d->nsets; ++s) {
        const float *ys = d->Set(s);
        if (!ys) continue;
        const float *xs = d->X(s);
        int n = d->Points(s);
        if (static_cast<int>(stack.size()) < n) stack.resize(n, 0.0);
        for (int p = 0; p < n; ++p) {
            double xv = xs ? xs[p] : p;
            if (!e.any) e.xlo = e.xhi = xv;
            e.any = true;
            e.xlo = std::min(e.xlo, xv);
            e.xhi = std::max(e.xhi, xv);
            low_positive(&e.xpos, xv);
            if (XrtIsHole(*d, ys[p])) continue;
            double top = ys[p];
            if (type == XRT_TYPE_STACKING_BAR) top = stack[p] += ys[p];
            e.ylo = std::min(e.ylo, top);
            e.yhi = std::max(e.yhi, top);
            low_positive(&e.ypos, top);
        }
    }
    return e;
}

// A y axis: automatic, or its given limits and tick step; a logarithmic axis
// over the positive values (given limits at or below 0 are not taken).
struct DrawAxisFlags {
    int min_default;
    float axis_min;
    int max_default;
    float axis_max;
    int tick_default;
    float tick;
    bool log, reversed;
};

XrtScale draw_y_scale(const DrawExtent &e, double lo, double hi, const DrawAxisFlags &f, int ticks) {
    XrtScale s;
    if (f.log) {
        s = XrtLogScale(e.ypos > 0 ? e.ypos : hi, hi);
        if (!f.min_default && f.axis_min > 0) s.min = f.axis_min;
        if (!f.max_default && f.axis_max > 0) s.max = f.axis_max;
        if (s.max <= s.min) s.max = s.min * 10;
    } else {
        s = XrtNiceScale(lo, hi, ticks);
        if (!f.min_default) s.min = f.axis_min;
        if (!f.max_default) s.max = f.axis_max;
        if (s.max <= s.min) s.max = s.min + 1;
        if (!f.tick_default && f.tick > 0) s.tick = f.tick;
        else if (!f.min_default || !f.max_default) s.tick = XrtNiceScale(s.min, s.max, ticks).tick;
        // The labels carry the digits their step needs.
        s.precision = std::max(0, -static_cast<int>(std::floor(std::log10(s.tick) + 1e-9)));
    }
    s.reversed = f.reversed;
    return s;
}

std::string draw_number(double v, int precision) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", std::clamp(precision, 0, 10), v);
    return buf;
}

// A labelled tick of an axis.
struct DrawTick {
    double value;
    std::string label;
};

// The ticks of the x axis: point labels, time labels or values.
std::vector<DrawTick> draw_x_ticks(const XrtGraphView &v, const XrtLayout &l) {
    std::vector<DrawTick> out;
    if (v.xrtXAnnotationMethod == XRT_ANNO_POINT_LABELS && v.xrtPointLabels) {
        for (int k = 0; v.xrtPointLabels[k]; ++k)
            if (k >= l.xmin && k <= l.xmax && (!l.x_log || k > 0)) out.push_back({static_cast<double>(k), v.xrtPointLabels[k]});
        return out;
    }
    bool time = v.xrtXAnnotationMethod == XRT_ANNO_TIME_LABELS;
    XrtScale xs = l.X();
    XrtScale nice = XrtNiceScale(l.xmin, l.xmax, l.x_ticks);
    xs.tick = !v.xrtXTickUseDefault && v.xrtXTick > 0 ? v.xrtXTick
              : time                                  ? XrtTimeTick(l.xmin, l.xmax, v.xrtTimeUnit, l.x_ticks)
                                                      : nice.tick;
    int precision = !v.xrtXPrecisionUseDefault ? v.xrtXPrecision : xs.log ? XrtLogScale(l.xmin, l.xmax).precision
                                                                           : nice.precision;
    std::string format = v.xrtTimeFormatUseDefault || !v.xrtTimeFormat ? "" : v.xrtTimeFormat;
    for (double x : xs.Ticks())
        out.push_back({x, time ? XrtTimeLabel(v.xrtTimeBase, v.xrtTimeUnit, x, format, l.xmax - l.xmin)
                               : draw_number(x, precision)});
    return out;
}

std::vector<DrawTick> draw_y_ticks(const XrtScale &s) {
    std::vector<DrawTick> out;
    for (double y : s.Ticks()) out.push_back({y, draw_number(y, s.precision)});
    return out;
}

// The angle of an axis title: rotation 1 none, 2 90 degrees, 3 270 degrees;
// any other value the axis's own.
double draw_title_angle(int rotation, double own) {
    switch (rotation) {
    case 1: return 0;
    case 2: return 90;
    case 3: return 270;
    default: return own;
    }
}

// How far below the data area the x labels hang: clear of the y labels
// centred on its bottom edge.
int draw_x_label_gap(int line) { return std::max(6, line / 2 + 3); }

int draw_widest(const XrtTextFace &face, const std::vector<DrawTick> &ticks) {
    int w = 0;
    for (const DrawTick &t : ticks) w = std::max(w, face.Width(t.label));
    return w;
}

// What the pies show: whether one has an "Other" slice, and which sets have
// a slice of their own in any of them.
struct DrawPieShown {
    bool other = false;
    std::vector<bool> own;
};

DrawPieShown draw_pie_shown(const XrtGraphView &v, const XrtData &d) {
    DrawPieShown shown;
    shown.own.assign(static_cast<std::size_t>(std::max(0, d.nsets)), false);
    for (int p = 0; p < std::max(1, d.npoints); ++p) {
        for (const XrtPieSlice &slice :
             XrtPieSlices(d, p, v.xrtPieThresholdMethod, v.xrtPieThresholdValue, v.xrtPieMinSlices)) {
            if (slice.set < 0) shown.other = true;
            else shown.own[static_cast<std::size_t>(slice.set)] = true;
        }
    }
    return shown;
}

// One entry of the legend: a label and its swatch's colour (none for the
// entry that counts those left out).
struct DrawLegendEntry {
    std::string label;
    const char *color;
};

// A text cut to a width in a face, "..." ending what was cut.
std::string draw_fit(const XrtTextFace &face, const std::string &text, int room) {
    if (face.Width(text) <= room) return text;
    std::string cut = text;
    while (!cut.empty() && face.Width(cut + "...") > room) cut.pop_back();
    return cut.empty() ? std::string() : cut + "...";
}

// The labelled sets of both groups. When the pies gather sets into an
// "Other" slice, the sets that have no slice of their own in any pie give
// way to one "Other" entry.
std::vector<DrawLegendEntry> draw_legend_entries(const XrtGraphView &v) {
    std::vector<DrawLegendEntry> out;
    DrawPieShown pies;
    if (v.xrtType == XRT_TYPE_PIE && v.xrtData) pies = draw_pie_shown(v, *v.xrtData);
    for (int g = 0; g < 2; ++g) {
        char **labels = g == 0 ? v.xrtSetLabels : v.xrtSetLabels2;
        for (int k = 0; labels && labels[k]; ++k) {
            if (!labels[k][0]) continue;
            bool gathered = g == 0 && pies.other &&
                            (k >= static_cast<int>(pies.own.size()) || !pies.own[static_cast<std::size_t>(k)]);
            if (!gathered) out.push_back({labels[k], draw_style(v, g, k)->color});
        }
    }
    if (pies.other) out.push_back({v.xrtOtherLabel ? v.xrtOtherLabel : "Other", kDrawOther.color});
    return out;
}

int draw_legend_row(const XrtTextFace &face) { return std::max(face.LineHeight(), 10) + 2; }
int draw_legend_width(const XrtTextFace &face, const DrawLegendEntry &e) {
    return kDrawSwatch + 6 + face.Width(e.label) + 10;
}

// The legend's entries as they fit the room it is given: each label no
// wider than the room, at most half the room's height of them; entries
// that find no room are counted in a last entry without a swatch.
std::vector<DrawLegendEntry> draw_legend_layout(const XrtGraphView &v, const XrtTextFace &face, const XrtRect &room) {
    std::vector<DrawLegendEntry> entries;
    if (!v.xrtLegendShow) return entries;
    entries = draw_legend_entries(v);
    if (entries.empty()) return entries;
    const bool vertical = v.xrtLegendOrientation == 1;
    const bool sideways = vertical || (v.xrtLegendAnchor & (XRT_ANCHOR_EAST | XRT_ANCHOR_WEST));
    const int width = sideways ? room.width / 3 : room.width - 10;
    const int label_room = std::max(10, width - kDrawSwatch - 6 - 10 - 12);
    for (DrawLegendEntry &e : entries) e.label = draw_fit(face, e.label, label_room);
    const int row = draw_legend_row(face);
    const int max_rows = std::max(1, (room.height / 2 - 10) / row);
    const auto rows = [&](const std::vector<DrawLegendEntry> &list) {
        if (vertical) return static_cast<int>(list.size());
        std::vector<int> widths;
        for (const DrawLegendEntry &e : list) widths.push_back(draw_legend_width(face, e));
        return XrtLegendRows(widths, std::min(std::accumulate(widths.begin(), widths.end(), 10), width));
    };
    if (rows(entries) <= max_rows) return entries;
    const int all = static_cast<int>(entries.size());
    std::vector<DrawLegendEntry> shown;
    for (int n = all - 1; n >= 1; --n) {
        shown.assign(entries.begin(), entries.begin() + n);
        shown.push_back({"(" + std::to_string(all - n) + " more)", nullptr});
        if (rows(shown) <= max_rows) return shown;
    }
    return {{"(" + std::to_string(all) + " sets)", nullptr}};
}

// Where a text area lies on a layout: its place and its box in the face
// of its lines.
// Lines no wider than the widget leaves them (the text's frame and a gap on
// both sides): a longer line is broken at blanks, a word longer than that
// is cut.
std::vector<std::string> draw_fit_lines(const XrtLayout &l, const XrtTextFace &face,
                                        const std::vector<std::string> &lines) {
    const int room = std::max(10, l.width - 14);
    std::vector<std::string> out;
    for (const std::string &s : lines) {
        if (face.Width(s) <= room) {
            out.push_back(s);
            continue;
        }
        std::vector<std::string> words;
        for (std::size_t at = 0; at <= s.size();) {
            std::size_t end = s.find(' ', at);
            if (end == std::string::npos) end = s.size();
            if (end > at) words.push_back(s.substr(at, end - at));
            at = end + 1;
        }
        // As many words as fit, broken after a lone dash among them when
        // there is one (a title and its period).
        std::size_t first = 0;
        while (first < words.size()) {
            std::string line = words[first];
            std::size_t next = first + 1, after_dash = 0;
            while (next < words.size() && face.Width(line + " " + words[next]) <= room) {
                line += " " + words[next];
                if (words[next] == "-") after_dash = next + 1;
                ++next;
            }
            if (next < words.size() && after_dash > first + 1 && after_dash < next) next = after_dash;
            line = words[first];
            for (std::size_t k = first + 1; k < next; ++k) line += " " + words[k];
            out.push_back(line);
            first = next;
        }
    }
    for (std::string &line : out) line = draw_fit(face, line, room);
    return out;
}

bool draw_text_box(const XrtLayout &l, const XrtTextFace &face, const XrtTextDesc &d,
                   const std::vector<std::string> &lines, int *px, int *py, XrtRect *box) {
    if (d.attach_type == XRT_TEXT_ATTACH_DATA) {
        const XrtData *data = l.group[0].data;
        double base, top;
        if (!data || !l.DrawnValue(0, d.set, d.point, &base, &top)) return false;
        const float *xs = data->X(d.set);
        l.Unmap(0, xs ? xs[d.point] : d.point, top, px, py);
    } else {
        l.Unmap(0, d.x, d.y, px, py);
    }
    const std::vector<std::string> shown = draw_fit_lines(l, face, lines);
    int widest = 0;
    for (const std::string &line : shown) widest = std::max(widest, face.Width(line));
    int n = static_cast<int>(shown.size());
    *box = XrtTextBox(*px, *py, d.anchor, 4 + std::max(0, d.offset), widest + 6, n * face.LineHeight() + 4, l.plot);
    // Above the data area's top edge a text stands clear of the axis labels
    // centred on that edge.
    if (*py <= l.plot.y && box->y + box->height <= *py) box->y -= face.LineHeight() / 2;
    // Whole within the widget's width.
    box->x = std::clamp(box->x, 2, std::max(2, l.width - box->width - 2));
    return true;
}

}  // namespace

const XrtDataStyle *XrtGraphStyleOf(const XrtGraphView &view, int g, int n) { return draw_style(view, g, n); }

void XrtGraphComputeLayout(Widget graph, XrtLayout *layout) {
    XrtGraphView v = XrtGraphViewOf(graph);
    const XrtGraphFonts &fonts = XrtGraphFontsOf(graph);
    const XrtTextFace &axis = fonts.faces[XRT_FACE_AXIS], &legend = fonts.faces[XRT_FACE_LEGEND];
    XrtLayout &l = *layout;
    l = XrtLayout{};
    l.width = graph->core.width;
    l.height = graph->core.height;
    l.inverted = v.xrtInvertOrientation != 0;
    l.bar_cluster_width = v.xrtBarClusterWidth > 0 ? v.xrtBarClusterWidth : 80;
    l.group[0] = {v.xrtData, v.xrtType, true};
    l.group[1] = {v.xrtData2, v.xrtType2, v.xrtData2 != nullptr};
    bool y2 = v.xrtY2AxisShow && v.xrtData2;
    l.has_y2 = y2;

    // The scales first: the margins make room for their labels.
    // x axis over both groups.
    DrawExtent e1 = draw_extent(v.xrtData, v.xrtType), e2 = draw_extent(v.xrtData2, v.xrtType2);
    double xlo = e1.xlo, xhi = e1.xhi, xpos = e1.xpos, ylo = e1.ylo, yhi = e1.any ? e1.yhi : 1;
    double y2lo = e2.ylo, y2hi = e2.yhi;
    if (e2.any) {
        if (!e1.any) xlo = e2.xlo, xhi = e2.xhi, xpos = e2.xpos;
        xlo = std::min(xlo, e2.xlo);
        xhi = std::max(xhi, e2.xhi);
        if (e2.xpos > 0 && (xpos == 0 || e2.xpos < xpos)) xpos = e2.xpos;
    } else {
        y2lo = ylo, y2hi = yhi, e2 = e1;
    }
    if (!v.xrtXMinUseDefault) xlo = v.xrtXMin;
    if (!v.xrtXMaxUseDefault) xhi = v.xrtXMax;
    l.x_log = v.xrtXAxisLogarithmic != 0;
    l.x_reversed = v.xrtXAxisReversed != 0;
    bool bars = v.xrtType == XRT_TYPE_BAR || v.xrtType == XRT_TYPE_STACKING_BAR;
    if (l.x_log) {
        XrtScale xs = XrtLogScale(xlo > 0 ? xlo : xpos > 0 ? xpos : xhi, xhi);
        xlo = xs.min, xhi = xs.max;
    } else if (bars) {
        xlo -= 0.5, xhi += 0.5;
    }
    if (xhi <= xlo) xhi = xlo + 1;
    l.xmin = v.xrtXAxisMinUseDefault || (l.x_log && v.xrtXAxisMin <= 0) ? xlo : v.xrtXAxisMin;
    l.xmax = v.xrtXAxisMaxUseDefault || (l.x_log && v.xrtXAxisMax <= 0) ? xhi : v.xrtXAxisMax;
    if (l.xmax <= l.xmin) l.xmax = l.x_log ? l.xmin * 10 : l.xmin + 1;
    if (!v.xrtYMinUseDefault) ylo = v.xrtYMin;
    if (!v.xrtYMaxUseDefault) yhi = v.xrtYMax;
    if (!v.xrtY2MinUseDefault) y2lo = v.xrtY2Min;
    if (!v.xrtY2MaxUseDefault) y2hi = v.xrtY2Max;
    const auto scales = [&] {
        l.y = draw_y_scale(e1, ylo, yhi,
                           {v.xrtYAxisMinUseDefault, v.xrtYAxisMin, v.xrtYAxisMaxUseDefault, v.xrtYAxisMax,
                            v.xrtYTickUseDefault, v.xrtYTick, v.xrtYAxisLogarithmic != 0, v.xrtYAxisReversed != 0},
                           l.y_ticks);
        if (!v.xrtYPrecisionUseDefault && v.xrtYPrecision >= 0) l.y.precision = v.xrtYPrecision;
        l.y2 = draw_y_scale(e2, y2lo, y2hi,
                            {v.xrtY2AxisMinUseDefault, v.xrtY2AxisMin, v.xrtY2AxisMaxUseDefault, v.xrtY2AxisMax,
                             v.xrtY2TickUseDefault, 0, v.xrtY2AxisLogarithmic != 0, v.xrtY2AxisReversed != 0},
                            l.y_ticks);
    };

    // Header and footer across the top and the bottom.
    int header_lines = draw_count(v.xrtHeaderStrings), footer_lines = draw_count(v.xrtFooterStrings);
    int header_h = header_lines * fonts.faces[XRT_FACE_HEADER].LineHeight() + 8;
    int footer_h = footer_lines * fonts.faces[XRT_FACE_FOOTER].LineHeight() + 8;
    int top = 0, bottom = l.height;
    if (header_lines) {
        l.header = {0, 0, l.width, header_h};
        top = l.header.height;
    }
    if (footer_lines) {
        l.footer = {0, l.height - footer_h, l.width, footer_h};
        bottom = l.footer.y;
    }
    // The legend: one entry for each labelled set, at its anchor, measured in
    // its face; it takes at most half of the room.
    l.graph = {0, top, l.width, bottom - top};
    const std::vector<DrawLegendEntry> entries = draw_legend_layout(v, legend, l.graph);
    for (const DrawLegendEntry &entry : entries) l.legend_items.emplace_back(entry.label, entry.color ? entry.color : "");
    if (!entries.empty()) {
        std::vector<int> widths;
        for (const DrawLegendEntry &entry : entries) widths.push_back(draw_legend_width(legend, entry));
        l.legend = XrtLegendBox(&l.graph, v.xrtLegendAnchor, v.xrtLegendOrientation == 1, widths,
                                draw_legend_row(legend));
    }
    if (!v.xrtGraphYUseDefault) l.graph.y = v.xrtGraphY;
    if (!v.xrtGraphWidthUseDefault && v.xrtGraphWidth > 0) l.graph.x = v.xrtGraphX, l.graph.width = v.xrtGraphWidth;
    if (!v.xrtGraphHeightUseDefault && v.xrtGraphHeight > 0) l.graph.height = v.xrtGraphHeight;

    // Margins that hold the axes' labels and titles in the axis font: the x
    // labels below the data area (left of it when inverted), the y labels
    // left of it (below it), the y2 labels right of it (above it). The
    // labels are as many as their widths and heights let the data area hold
    // apart: the layout is made again once with the counts that fit.
    int line = axis.LineHeight();
    int ml = 0, mr = 0, mt = 0, mb = 0;
    for (int pass = 0; pass < 3; ++pass) {
        scales();
        int x_labels = v.xrtXAxisShow ? draw_widest(axis, draw_x_ticks(v, l)) : 0;
        int y_labels = v.xrtYAxisShow ? draw_widest(axis, draw_y_ticks(l.y)) : 0;
        int y2_labels = y2 ? draw_widest(axis, draw_y_ticks(l.y2)) : 0;
        // A y title across its margin: a line upright, its width level.
        auto title_room = [&](const char *title, int rotation) {
            return !title ? 0 : draw_title_angle(rotation, 90) == 0 ? axis.Width(title) + 8 : line + 6;
        };
        int y_title = title_room(v.xrtYTitle, v.xrtYTitleRotation);
        int y2_title = y2 ? title_room(v.xrtY2Title, v.xrtY2TitleRotation) : 0;
        int x_title = v.xrtXTitle ? line + 4 : 0;
        if (!l.inverted) {
            // The first and the last x label are centred on the data area's ends.
            ml = std::max({24, y_labels + 12, x_labels / 2 + 4}) + y_title;
            mr = std::max(y2 ? y2_labels + 12 + y2_title : 16, x_labels / 2 + 4);
            mt = std::max(12, line / 2 + 4);
            mb = draw_x_label_gap(line) + line + 4 + x_title;
        } else {
            ml = std::max(24, x_labels + 12) + y_title;
            mr = std::max(16, std::max(y_labels, y2_labels) / 2 + 4) + y2_title;
            mt = y2 ? line + 10 : std::max(12, line / 2 + 4);
            mb = line + 10 + x_title;
        }
        // Margins given stay within what X coordinates can hold.
        constexpr int far = 32767;
        if (!v.xrtGraphMarginLeftUseDefault) ml = std::clamp(v.xrtGraphMarginLeft, 0, far);
        if (!v.xrtGraphMarginRightUseDefault) mr = std::clamp(v.xrtGraphMarginRight, 0, far);
        if (!v.xrtGraphMarginTopUseDefault) mt = std::clamp(v.xrtGraphMarginTop, 0, far);
        if (!v.xrtGraphMarginBottomUseDefault) mb = std::clamp(v.xrtGraphMarginBottom, 0, far);
        l.plot = {l.graph.x + ml, l.graph.y + mt, std::max(10, l.graph.width - ml - mr),
                  std::max(10, l.graph.height - mt - mb)};
        // Labels a line apart along the y axis, and x labels a line apart
        // across; the counts are what the scales aim at.
        const int along_y = l.inverted ? l.plot.width : l.plot.height;
        const int along_x = l.inverted ? l.plot.height : l.plot.width;
        const int y_room = l.inverted ? std::max(y_labels, y2_labels) + line : 2 * line;
        const int x_room = l.inverted ? 2 * line : x_labels + line;
        const int y_ticks = std::clamp(along_y / std::max(1, y_room), 2, 10);
        const int x_ticks = std::clamp(along_x / std::max(1, x_room), 2, 8);
        if (y_ticks >= l.y_ticks && x_ticks >= l.x_ticks) break;
        l.y_ticks = std::min(l.y_ticks, y_ticks);
        l.x_ticks = std::min(l.x_ticks, x_ticks);
    }
    if (v.xrtGraphMarginTopUseDefault) {
        // Text areas that stand above the data area (a title at the top of
        // the y axis) get room within the graph area, up to a third of it.
        int above = 0;
        for (const XrtGraphText &t : XrtGraphTexts(graph)) {
            int px, py;
            XrtRect box;
            if (draw_text_box(l, axis, *t.desc, *t.lines, &px, &py, &box)) above = std::max(above, l.graph.y + 2 - box.y);
        }
        if (above > 0) {
            int grow = std::min(above, l.graph.height / 3);
            mt += grow;
            l.plot.y += grow;
            l.plot.height = std::max(10, l.plot.height - grow);
        }
    }

    // What the widget chose, read back through the resources.
    v.xrtGraphX = l.graph.x;
    v.xrtGraphY = l.graph.y;
    v.xrtGraphWidth = l.graph.width;
    v.xrtGraphHeight = l.graph.height;
    v.xrtGraphMarginLeft = ml;
    v.xrtGraphMarginRight = mr;
    v.xrtGraphMarginTop = mt;
    v.xrtGraphMarginBottom = mb;
    if (v.xrtXAxisMinUseDefault) v.xrtXAxisMin = static_cast<float>(l.xmin);
    if (v.xrtXAxisMaxUseDefault) v.xrtXAxisMax = static_cast<float>(l.xmax);
    if (v.xrtYAxisMinUseDefault) v.xrtYAxisMin = static_cast<float>(l.y.min);
    if (v.xrtYAxisMaxUseDefault) v.xrtYAxisMax = static_cast<float>(l.y.max);
    if (v.xrtYTickUseDefault) v.xrtYTick = static_cast<float>(l.y.tick);
    if (v.xrtYPrecisionUseDefault) v.xrtYPrecision = l.y.precision;
    if (v.xrtY2AxisMinUseDefault) v.xrtY2AxisMin = static_cast<float>(l.y2.min);
    if (v.xrtY2AxisMaxUseDefault) v.xrtY2AxisMax = static_cast<float>(l.y2.max);
    // A grid is drawn only at a spacing given; by default there is none.
    if (v.xrtXGridUseDefault) v.xrtXGrid = 0;
    if (v.xrtYGridUseDefault) v.xrtYGrid = 0;
    XrtGraphStoreComputed(graph, v);
}

namespace {

// Drawing in the widget's pixels, y down, on a plotter whose space is y up
// with a unit for each pixel: its space runs from 0 to one less than the
// width and height, so that a coordinate is the pixel itself.
struct Pen {
    plPlotter *pl;
    int height;
    Display *dpy;
    Colormap cmap;
    XrtPlotterKind kind;
    Drawable drawable = 0;   // on the screen: texts are drawn there in their X fonts
    GC gc = nullptr;
    std::vector<XrtDrawnItem> *drawn = nullptr;
    mutable const XrtTextFace *face = nullptr;
    mutable XColor ink{};    // the pen's colour, for those texts

    Pen(const XrtDrawTarget &t, int widget_height)
        : pl(t.pl), height(widget_height), dpy(t.dpy), cmap(t.cmap), kind(t.kind), drawable(t.drawable), gc(t.gc),
          drawn(t.drawn) {}

    // The box of a text aligned to (x, y) by h and v and turned by a
    // multiple of 90 degrees, in the face in use.
    XrtRect TextBox(double x, double y, int h, int v, const std::string &s, double angle) const {
        const double w = face ? face->Width(s) : 0, t = face ? face->LineHeight() : 0;
        auto span = [](double at, int align, double size, int start, int end) {
            return align == start ? at : align == end ? at - size : at - size / 2;
        };
        double x0, y0, bw, bh;
        if (angle == 90 || angle == 270) {
            const bool up = angle == 90;
            bw = t;
            bh = w;
            // Along the text: up the screen at 90 degrees, down at 270.
            y0 = up ? span(y, h, w, 'r', 'l') : span(y, h, w, 'l', 'r');
            // Its top faces left at 90 degrees, right at 270.
            x0 = up ? span(x, v, t, 't', 'b') : span(x, v, t, 'b', 't');
        } else {
            bw = w;
            bh = t;
            x0 = span(x, h, w, 'l', 'r');
            y0 = span(y, v, t, 't', 'b');
        }
        return {static_cast<int>(std::floor(x0)), static_cast<int>(std::floor(y0)), static_cast<int>(std::ceil(bw)),
                static_cast<int>(std::ceil(bh))};
    }

    double Y(double py) const { return height - 1 - py; }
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
        if (fill) {
            pl_fillcolor_r(pl, r, g, b);
            return;
        }
        pl_pencolor_r(pl, r, g, b);
        ink.red = static_cast<unsigned short>(r);
        ink.green = static_cast<unsigned short>(g);
        ink.blue = static_cast<unsigned short>(b);
    }
    void Fill(const XrtRect &rc, const char *colour, bool swatch = false) const {
        if (rc.width <= 0 || rc.height <= 0) return;
        if (swatch && drawn) drawn->push_back({{}, rc});
        Color(colour, true);
        Color(colour, false);
        pl_filltype_r(pl, 1);
        pl_fbox_r(pl, rc.x, Y(rc.y + rc.height - 1), rc.x + rc.width - 1, Y(rc.y));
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
    // True when texts go to the screen in their X font.
    bool XText() const { return kind == XrtPlotterKind::XDrawable && drawable && gc && face && face->font; }
    void Use(const XrtTextFace &text_face) const {
        face = &text_face;
        if (!XText()) text_face.Select(pl, kind);
    }
    void Text(double x, double y, int h, int v, const std::string &s, double angle = 0) const {
        if (drawn && !s.empty()) drawn->push_back({s, TextBox(x, y, h, v, s, angle)});
        if (XText()) {
            // What libplot holds back is drawn first, so the text lies over it.
            pl_endpath_r(pl);
            XColor pixel = ink;
            if (!XAllocColor(dpy, cmap, &pixel)) pixel.pixel = BlackPixelOfScreen(DefaultScreenOfDisplay(dpy));
            face->DrawX(dpy, drawable, gc, x, y, h, v, s, angle, pixel.pixel);
            return;
        }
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

// The y scale of group g.
const XrtScale &draw_scale(const XrtLayout &l, int g) { return g == 1 && l.has_y2 ? l.y2 : l.y; }

void draw_pies(const Pen &pen, const XrtGraphView &v, const XrtLayout &l, int g, const XrtData &d,
               const XrtTextFace &face) {
    char **point_labels = g == 0 ? v.xrtPointLabels : v.xrtPointLabels2;
    int labelled = draw_count(point_labels);
    plPlotter *pl = pen.pl;
    int points = d.npoints > 0 ? d.npoints : 1;
    double cell = static_cast<double>(l.plot.width) / points;
    double radius = std::max(4.0, std::min(cell, static_cast<double>(l.plot.height)) / 2 - 8);
    for (int p = 0; p < points; ++p) {
        std::vector<XrtPieSlice> slices =
            XrtPieSlices(d, p, v.xrtPieThresholdMethod, v.xrtPieThresholdValue, v.xrtPieMinSlices);
        double total = 0;
        for (const XrtPieSlice &slice : slices) total += slice.value;
        if (total <= 0) continue;
        double cx = l.plot.x + cell * (p + 0.5), cy = l.plot.y + l.plot.height / 2.0, angle = 90;
        if (p < labelled) {
            // The point's label under its pie.
            pen.Color(draw_or(v.xrtGraphForegroundColor, "black"), false);
            pen.Use(face);
            pen.Text(cx, cy + radius + 4, 'c', 't', point_labels[p]);
        }
        for (const XrtPieSlice &slice : slices) {
            double sweep = slice.value / total * 360;
            pen.Color(slice.set < 0 ? kDrawOther.color : draw_style(v, g, slice.set)->color, true);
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
}

void draw_group(const Pen &pen, const XrtGraphView &v, const XrtLayout &l, int g, const XrtTextFace &face) {
    const XrtData *d = draw_data(v, g);
    if (!d) return;
    int type = g == 0 ? v.xrtType : v.xrtType2;
    plPlotter *pl = pen.pl;
    if (type == XRT_TYPE_PIE) {
        draw_pies(pen, v, l, g, *d, face);
        return;
    }
    const XrtScale &ys_scale = draw_scale(l, g);
    // The value an area stands on: 0, or the axis end nearest it.
    double base = std::clamp(0.0, std::min(ys_scale.min, ys_scale.max), std::max(ys_scale.min, ys_scale.max));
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
                // A bar stands inside the data area; beyond it nothing is drawn.
                rc = XrtIntersect(rc, l.plot);
                if (rc.width <= 0 || rc.height <= 0) continue;
                if (st->fill_pattern == kDrawNoFill) {
                    pen.Frame(rc, st->color, std::max(1, st->line_width));
                    continue;
                }
                pen.Fill(rc, st->color);
                pen.Frame(rc, draw_or(v.xrtGraphForegroundColor, "black"), 1);
            }
            continue;
        }
        // A point is left out like a hole where a logarithmic axis cannot show it.
        auto shown = [&](int k) {
            double xv = xs ? xs[k] : k;
            return !XrtIsHole(*d, ys[k]) && (!ys_scale.log || ys[k] > 0) && (!l.x_log || xv > 0);
        };
        pen.Color(st->color, false);
        pen.Color(st->color, true);
        pl_flinewidth_r(pl, std::max(1, st->line_width));
        // Runs of points between holes.
        int p = 0;
        while (p < n) {
            while (p < n && !shown(p)) ++p;
            int first = p;
            while (p < n && shown(p)) ++p;
            if (p == first) break;
            // Every trace is cut to the data area: a range narrower than the
            // data leaves the rest of it outside.
            std::vector<XrtPoint> run;
            auto at = [&](int k, double y) { return l.UnmapExact(g, xs ? xs[k] : k, y); };
            if (type == XRT_TYPE_AREA) {
                run.push_back(at(first, base));
                for (int k = first; k < p; ++k) run.push_back(at(k, ys[k]));
                run.push_back(at(p - 1, base));
                // A filled area has no edge of its own: an edge of the line's
                // width would spread past the data area where the area is cut.
                // An outline keeps half its width inside.
                const bool filled = st->fill_pattern != kDrawNoFill;
                const int spread = filled ? 0 : std::max(1, st->line_width) / 2;
                const std::vector<XrtPoint> area = XrtClipPolygon(
                    run, {l.plot.x + spread, l.plot.y + spread, l.plot.width - 2 * spread, l.plot.height - 2 * spread});
                if (area.empty()) continue;
                pl_filltype_r(pl, filled ? 1 : 0);
                if (filled) pl_pentype_r(pl, 0);
                pl_fmove_r(pl, area[0].x, pen.Y(area[0].y));
                for (std::size_t k = 1; k < area.size(); ++k) pl_fcont_r(pl, area[k].x, pen.Y(area[k].y));
                pl_closepath_r(pl);
                pl_endpath_r(pl);
                pl_pentype_r(pl, 1);
                pl_filltype_r(pl, 0);
            } else {
                pl_linemod_r(pl, draw_line_mode(st->line_pattern));
                for (int k = first; k < p; ++k) run.push_back(at(k, ys[k]));
                // A wide line spreads half its width to each side of its path.
                const int spread = std::max(1, st->line_width) / 2;
                const XrtRect inside{l.plot.x + spread, l.plot.y + spread, l.plot.width - 2 * spread,
                                     l.plot.height - 2 * spread};
                for (const std::vector<XrtPoint> &part : XrtClipPolyline(run, inside)) {
                    pl_fmove_r(pl, part[0].x, pen.Y(part[0].y));
                    for (std::size_t k = 1; k < part.size(); ++k) pl_fcont_r(pl, part[k].x, pen.Y(part[k].y));
                    pl_endpath_r(pl);
                }
                pl_linemod_r(pl, "solid");
                if (st->point_style > 1) {
                    pen.Color(st->point_color, false);
                    for (const XrtPoint &q : run) {
                        if (q.x < l.plot.x || q.x > l.plot.x + l.plot.width - 1 || q.y < l.plot.y ||
                            q.y > l.plot.y + l.plot.height - 1)
                            continue;
                        pl_fmarker_r(pl, q.x, pen.Y(q.y), st->point_style, std::max(3, st->point_size));
                    }
                    pen.Color(st->color, false);
                }
            }
        }
    }
}

// Grid lines across the data area at the spacing given for an axis (at every
// power of ten on a logarithmic axis), behind the data.
void draw_grid(const Pen &pen, const XrtGraphView &v, const XrtLayout &l) {
    const char *colour = draw_or(v.xrtDataAreaForegroundColor, draw_or(v.xrtGraphForegroundColor, "black"));
    const XrtRect &p = l.plot;
    int bottom = p.y + p.height - 1, right = p.x + p.width - 1;
    pen.Color(colour, false);
    pl_flinewidth_r(pen.pl, 1);
    for (int axis = 0; axis < 2; ++axis) {
        bool given = axis == 0 ? !v.xrtXGridUseDefault && v.xrtXGrid > 0 : !v.xrtYGridUseDefault && v.xrtYGrid > 0;
        if (!given) continue;
        XrtScale s = axis == 0 ? l.X() : l.y;
        if (!s.log) s.tick = axis == 0 ? v.xrtXGrid : v.xrtYGrid;
        for (double value : s.Ticks()) {
            int px, py;
            if (axis == 0) l.Unmap(0, value, l.y.min, &px, &py);
            else l.Unmap(0, l.xmin, value, &px, &py);
            // x grid lines cross the x axis: upright, or level when inverted.
            bool upright = (axis == 0) != l.inverted;
            if (upright) pen.Line(px, p.y, px, bottom);
            else pen.Line(p.x, py, right, py);
        }
    }
}

void draw_axes(const Pen &pen, const XrtGraphView &v, const XrtLayout &l, const XrtTextFace &face) {
    const char *fg = draw_or(v.xrtGraphForegroundColor, draw_or(v.xrtForegroundColor, "black"));
    pen.Color(fg, false);
    pl_flinewidth_r(pen.pl, 1);
    pen.Use(face);
    int line = face.LineHeight();
    const XrtRect &p = l.plot;
    if (v.xrtAxisBoundingBox) pen.Frame(p, fg, 1);
    pen.Color(fg, false);
    int bottom = p.y + p.height - 1, left = p.x, right = p.x + p.width - 1;
    // x axis: along the bottom, or up the left side when inverted.
    if (v.xrtXAxisShow) {
        if (l.inverted) pen.Line(left, p.y, left, bottom);
        else pen.Line(left, bottom, right, bottom);
        for (const DrawTick &t : draw_x_ticks(v, l)) {
            int px, py;
            l.Unmap(0, t.value, l.y.min, &px, &py);
            if (!l.inverted) {
                pen.Line(px, bottom, px, bottom + 4);
                pen.Text(px, bottom + draw_x_label_gap(line), 'c', 't', t.label);
            } else {
                pen.Line(left, py, left - 4, py);
                pen.Text(left - 6, py, 'r', 'c', t.label);
            }
        }
        if (v.xrtXTitle) pen.Text(left + p.width / 2.0, bottom + draw_x_label_gap(line) + line + 4, 'c', 't', v.xrtXTitle);
    }
    for (int g = 0; g < 2; ++g) {
        if (g == 0 ? !v.xrtYAxisShow : !l.has_y2) continue;
        const XrtScale &s = g == 0 ? l.y : l.y2;
        int x = g == 0 ? left : right, y_edge = g == 0 ? bottom : p.y;
        if (l.inverted) pen.Line(left, y_edge, right, y_edge);
        else pen.Line(x, p.y, x, bottom);
        for (const DrawTick &t : draw_y_ticks(s)) {
            int px, py;
            l.Unmap(g, l.xmin, t.value, &px, &py);
            if (l.inverted) {
                int dir = g == 0 ? 1 : -1;
                pen.Line(px, y_edge, px, y_edge + 4 * dir);
                pen.Text(px, y_edge + 6 * dir, 'c', g == 0 ? 't' : 'b', t.label);
                continue;
            }
            pen.Line(x, py, g == 0 ? x - 4 : x + 4, py);
            pen.Text(g == 0 ? x - 6 : x + 6, py, g == 0 ? 'r' : 'l', 'c', t.label);
        }
        const char *given = g == 0 ? v.xrtYTitle : v.xrtY2Title;
        if (given) {
            // Upright titles read up (90) or down (270); a level one (rotation
            // 1) starts at the widget's side. An upright title longer than
            // the axis is cut.
            double angle = draw_title_angle(g == 0 ? v.xrtYTitleRotation : v.xrtY2TitleRotation, g == 0 ? 90 : 270);
            const std::string title = angle == 0 ? std::string(given) : draw_fit(face, given, l.inverted ? p.width : p.height);
            double cy = p.y + p.height / 2.0;
            if (angle == 0 && g == 0) pen.Text(l.graph.x + 4, cy, 'l', 'c', title);
            else if (angle == 0) pen.Text(l.graph.x + l.graph.width - 4, cy, 'r', 'c', title);
            else pen.Text(g == 0 ? l.graph.x + 4 + line / 2.0 : l.graph.x + l.graph.width - 4 - line / 2.0, cy, 'c', 'c',
                          title, angle);
        }
    }
}

void draw_legend(const Pen &pen, const XrtGraphView &v, const XrtLayout &l, const XrtTextFace &face) {
    if (l.legend.width <= 0) return;
    pen.Fill(l.legend, draw_or(v.xrtLegendBackgroundColor, draw_or(v.xrtBackgroundColor, "white")));
    draw_border(pen, l.legend, v.xrtLegendBorder, v.xrtLegendBorderWidth,
                draw_or(v.xrtLegendForegroundColor, "black"));
    pen.Use(face);
    int row = draw_legend_row(face);
    int x = l.legend.x + 6, y = l.legend.y + 5;
    for (const auto &[label, colour] : l.legend_items) {
        const DrawLegendEntry entry{label, colour.empty() ? nullptr : colour.c_str()};
        int w = draw_legend_width(face, entry);
        if (v.xrtLegendOrientation != 1 && x > l.legend.x + 6 && x + w > l.legend.x + l.legend.width) {
            x = l.legend.x + 6;
            y += row;
        }
        if (entry.color) pen.Fill({x, y + 2, kDrawSwatch, row - 4}, entry.color, true);
        pen.Color(draw_or(v.xrtLegendForegroundColor, "black"), false);
        pen.Text(x + kDrawSwatch + 6, y + row / 2.0, 'l', 'c', entry.label);
        if (v.xrtLegendOrientation == 1) y += row;
        else x += w;
    }
}

void draw_texts(const Pen &pen, const XrtRect &rc, char **strings, const XrtTextFace &face, const char *fg,
                const char *bg, int border, int border_width) {
    if (rc.width <= 0) return;
    pen.Fill(rc, bg);
    draw_border(pen, rc, border, border_width, fg);
    pen.Color(fg, false);
    pen.Use(face);
    for (int k = 0; strings && strings[k]; ++k)
        pen.Text(rc.x + rc.width / 2.0, rc.y + 4 + face.LineHeight() * (k + 0.5), 'c', 'c', strings[k]);
}

}  // namespace

void XrtGraphDrawChart(Widget graph, const XrtDrawTarget &target) {
    XrtGraphView v = XrtGraphViewOf(graph);
    const XrtLayout &l = XrtGraphLayout(graph);
    const XrtGraphFonts &fonts = XrtGraphFontsOf(graph);
    plPlotter *pl = target.pl;
    Pen pen(target, l.height);
    pl_joinmod_r(pl, "miter");
    const char *bg = draw_or(v.xrtBackgroundColor, "white");
    pen.Fill({0, 0, l.width, l.height}, bg);
    draw_texts(pen, l.header, v.xrtHeaderStrings, fonts.faces[XRT_FACE_HEADER],
               draw_or(v.xrtHeaderForegroundColor, "black"), draw_or(v.xrtHeaderBackgroundColor, bg),
               v.xrtHeaderBorder, v.xrtHeaderBorderWidth);
    draw_texts(pen, l.footer, v.xrtFooterStrings, fonts.faces[XRT_FACE_FOOTER],
               draw_or(v.xrtFooterForegroundColor, "black"), draw_or(v.xrtFooterBackgroundColor, bg),
               v.xrtFooterBorder, v.xrtFooterBorderWidth);
    pen.Fill(l.graph, draw_or(v.xrtGraphBackgroundColor, bg));
    draw_border(pen, l.graph, v.xrtGraphBorder, v.xrtGraphBorderWidth, draw_or(v.xrtGraphForegroundColor, "black"));
    if (v.xrtType != XRT_TYPE_PIE) {
        pen.Fill(l.plot, draw_or(v.xrtDataAreaBackgroundColor, "white"));
        draw_grid(pen, v, l);
    }
    // The front data set is drawn last.
    int front = v.xrtFrontDataset == 2 ? 1 : 0;
    draw_group(pen, v, l, 1 - front, fonts.faces[XRT_FACE_AXIS]);
    draw_group(pen, v, l, front, fonts.faces[XRT_FACE_AXIS]);
    if (v.xrtType != XRT_TYPE_PIE) draw_axes(pen, v, l, fonts.faces[XRT_FACE_AXIS]);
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
    draw_legend(pen, v, l, fonts.faces[XRT_FACE_LEGEND]);
    XrtGraphDrawTextAreas(graph, target);
}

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
        pl_fspace_r(pl, 0, 0, graph->core.width - 1, graph->core.height - 1);
        GC gc = XCreateGC(dpy, drawable, 0, nullptr);
        XrtGraphDrawChart(graph, {pl, dpy, cmap, XrtPlotterKind::XDrawable, drawable, gc});
        pl_closepl_r(pl);
        XFreeGC(dpy, gc);
    }
    if (pl) pl_deletepl_r(pl);
    pl_deleteplparams(params);
}

std::vector<XrtDrawnItem> XrtGraphDrawnItems(Widget graph) {
    std::vector<XrtDrawnItem> drawn;
    FILE *nowhere = std::fopen("/dev/null", "w");
    if (!nowhere) return drawn;
    plPlotterParams *params = pl_newplparams();
    plPlotter *pl = pl_newpl_r("meta", nullptr, nowhere, stderr, params);
    if (pl && pl_openpl_r(pl) >= 0) {
        pl_fspace_r(pl, 0, 0, graph->core.width - 1, graph->core.height - 1);
        XrtGraphDrawChart(graph, {pl, XtDisplay(graph), graph->core.colormap, XrtPlotterKind::Bitmap, 0, nullptr, &drawn});
        pl_closepl_r(pl);
    }
    if (pl) pl_deletepl_r(pl);
    pl_deleteplparams(params);
    std::fclose(nowhere);
    return drawn;
}

bool XrtGraphTextAreaBox(Widget graph, const XrtTextDesc &d, const std::vector<std::string> &lines, int *px, int *py,
                         XrtRect *box) {
    return draw_text_box(XrtGraphLayout(graph), XrtGraphFontsOf(graph).faces[XRT_FACE_AXIS], d, lines, px, py, box);
}

void XrtGraphDrawTextAreas(Widget graph, const XrtDrawTarget &target) {
    const XrtLayout &l = XrtGraphLayout(graph);
    XrtGraphView v = XrtGraphViewOf(graph);
    const XrtTextFace &face = XrtGraphFontsOf(graph).faces[XRT_FACE_AXIS];
    plPlotter *pl = target.pl;
    Pen pen(target, l.height);
    const char *fg = draw_or(v.xrtGraphForegroundColor, "black");
    for (const XrtGraphText &t : XrtGraphTexts(graph)) {
        int px = 0, py = 0;
        XrtRect box;
        if (!XrtGraphTextAreaBox(graph, *t.desc, *t.lines, &px, &py, &box)) continue;
        if (t.desc->connected) {
            // A line from the place to the nearest point of the box.
            pen.Color(fg, false);
            pl_flinewidth_r(pl, 1);
            pen.Line(px, py, std::clamp(px, box.x, box.x + box.width - 1), std::clamp(py, box.y, box.y + box.height - 1));
        }
        pen.Fill(box, draw_or(v.xrtGraphBackgroundColor, "white"));
        pen.Frame(box, fg, 1);
        pen.Color(fg, false);
        pen.Use(face);
        const std::vector<std::string> lines = draw_fit_lines(l, face, *t.lines);
        for (std::size_t k = 0; k < lines.size(); ++k)
            pen.Text(box.x + box.width / 2.0, box.y + 2 + face.LineHeight() * (k + 0.5), 'c', 'c', lines[k]);
    }
}
