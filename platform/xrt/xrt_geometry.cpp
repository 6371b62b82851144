// Axis scales, time labels, pixel conversions, regions and picking.
#include "xrt_geometry.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

// Widens the range outwards to multiples of a round step of 1, 2, 5 or 10 times a power of ten.
// For 3 to 97 with 5 ticks the raw step is 18.8, the chosen step 20 and the scale 0 to 100.
XrtScale XrtNiceScale(double lo, double hi, int ticks) {
    XrtScale s;
    // One unusable limit discards both, and the scale becomes that of 0 to 1.
    if (!std::isfinite(lo) || !std::isfinite(hi)) lo = 0, hi = 1;
    if (lo > hi) std::swap(lo, hi);
    // A single value needs some width, or the raw step would be 0 and have no logarithm. 0 becomes
    // 0 to 1, and 50 becomes 45 to 55.
    if (hi == lo) {
        double pad = lo == 0 ? 1 : std::fabs(lo) * 0.1;
        lo -= lo == 0 ? 0 : pad;
        hi += pad;
    }
    if (ticks < 1) ticks = 1;
    double raw = (hi - lo) / ticks;
    double mag = std::pow(10.0, std::floor(std::log10(raw)));
    double step = mag;
    for (double m : {1.0, 2.0, 5.0, 10.0}) {
        step = m * mag;
        // The tolerance keeps a raw step that is a rounding error above a round number from
        // jumping to the next one. The factor 10 closes the search, as raw is less than ten times
        // mag.
        if (step >= raw * (1 - 1e-9)) break;
    }
    s.tick = step;
    // The small offsets keep a limit that lies on a multiple, give or take rounding, from being
    // pushed one whole step further out.
    s.min = std::floor(lo / step + 1e-9) * step;
    s.max = std::ceil(hi / step - 1e-9) * step;
    if (s.max <= s.min) s.max = s.min + step;
    // Decimals needed to print the step: 0.05 has a logarithm of about -1.3, which floors to -2
    // and gives 2 decimals. Steps of 1 and above give 0.
    s.precision = std::max(0, -static_cast<int>(std::floor(std::log10(step) + 1e-9)));
    return s;
}

// Widens the range to whole decades: 3 to 450 becomes 1 to 1000.
XrtScale XrtLogScale(double lo, double hi) {
    XrtScale s;
    s.log = true;
    // Written as a negated test so that NaN fails it too. A limit that has no logarithm borrows
    // the other one, or 1 if neither is usable: 0 to 50 is treated as 50 to 50 and gives 10 to
    // 100.
    if (!(lo > 0) || !std::isfinite(lo)) lo = hi > 0 && std::isfinite(hi) ? hi : 1;
    if (!(hi > 0) || !std::isfinite(hi)) hi = lo;
    if (lo > hi) std::swap(lo, hi);
    s.min = std::pow(10.0, std::floor(std::log10(lo) + 1e-9));
    s.max = std::pow(10.0, std::ceil(std::log10(hi) - 1e-9));
    // A lone power of ten rounds to itself at both ends, so 100 is opened to 100 to 1000.
    if (s.max <= s.min) s.max = s.min * 10;
    s.tick = 10;
    s.precision = std::max(0, -static_cast<int>(std::floor(std::log10(s.min) + 1e-9)));
    return s;
}

// Position of v along the axis, 0 at min and 1 at max, or the other way round when reversed. It is
// not clamped, so values off the scale fall below 0 or above 1. On a log scale of 1 to 1000, 10
// lies at one third.
double XrtScale::Fraction(double v) const {
    double f;
    if (log && min > 0 && max > min) {
        // Zero and negative values have no logarithm and are put at the minimum. Bars on a log
        // axis rely on this for their base of 0.
        f = v > 0 ? (std::log10(v) - std::log10(min)) / (std::log10(max) - std::log10(min)) : 0;
    } else {
        f = max == min ? 0 : (v - min) / (max - min);
    }
    return reversed ? 1 - f : f;
}

// The inverse of Fraction. It chooses between log and linear by the same test, and the two must
// stay in step or picking would disagree with drawing.
double XrtScale::Value(double fraction) const {
    double f = reversed ? 1 - fraction : fraction;
    if (log && min > 0 && max > min) return std::pow(10.0, std::log10(min) + f * (std::log10(max) - std::log10(min)));
    return min + f * (max - min);
}

std::vector<double> XrtScale::Ticks() const {
    std::vector<double> out;
    if (log && min > 0 && max > min) {
        // Starts at the first power of ten inside the scale and marks each decade. The tick field
        // is not read here, and the size limit bounds the loop.
        for (double v = std::pow(10.0, std::ceil(std::log10(min) - 1e-9)); v <= max * (1 + 1e-9) && out.size() < 400;
             v *= 10)
            out.push_back(v);
        return out;
    }
    if (!(tick > 0) || !std::isfinite(min) || !std::isfinite(max)) return out;
    // Multiples of the step, computed from their index so that no error builds up.
    double first = std::ceil(min / tick - 1e-9);
    // The margin at the end keeps the last tick when rounding puts it slightly above max. The
    // limit of 2000 stops a tiny step on a wide range from filling memory.
    for (double k = first; k * tick <= max + tick * 1e-9 && out.size() < 2000; k += 1) {
        double v = k * tick;
        // Values within rounding of zero become a plain 0, so a label cannot come out as -0 or as
        // a tiny exponent.
        out.push_back(std::fabs(v) < tick * 1e-9 ? 0 : v);
    }
    return out;
}

double XrtTimeUnitSeconds(int unit) {
    switch (unit) {
    case XRT_TMUNIT_MINUTES: return 60;
    case XRT_TMUNIT_HOURS: return 3600;
    case XRT_TMUNIT_DAYS: return 86400;
    default: return 1;
    }
}

// Finds the smallest listed step that cuts the range into at most the wanted number of intervals.
// Eight hours with 6 ticks: 3600 seconds would give 8, 7200 gives 4, so the result is 2, in the
// axis unit of hours.
double XrtTimeTick(double lo, double hi, int unit, int ticks) {
    static constexpr std::array<double, 16> kSteps = {1,    2,    5,    10,    15,    30,    60,     120,
                                                      300,  600,  900,  1800,  3600,  7200,  10800,  21600};
    double secs = std::fabs(hi - lo) * XrtTimeUnitSeconds(unit);
    double step = 0;
    for (double s : kSteps) {
        step = s;
        if (secs / s <= ticks) break;
    }
    if (secs / step > ticks) {   // beyond six hours a step: whole days
        // When six hours is still too short, the search goes on from twelve hours by doubling: 1
        // day, 2 days, 4 days and so on.
        step = 43200;
        while (secs / step > ticks) step *= 2;
    }
    return step / XrtTimeUnitSeconds(unit);
}

std::string XrtTimeLabel(std::time_t base, int unit, double x, const std::string &format, double span) {
    // Rounds to the nearest second. Using floor after adding a half treats times before the base
    // the same way as times after it.
    double secs = std::floor(x * XrtTimeUnitSeconds(unit) + 0.5);
    std::time_t t = base + static_cast<std::time_t>(secs);
    std::string fmt = format;
    if (fmt.empty()) {
        double span_secs = span * XrtTimeUnitSeconds(unit);
        // Without a given format, the visible span decides: up to a day shows the time, up to a
        // week adds the weekday, and longer spans show day and month. A span of 3 days gives "%a
        // %H:%M".
        fmt = span_secs <= 86400 ? "%H:%M" : span_secs <= 7 * 86400 ? "%a %H:%M" : "%d %b";
    }
    std::tm tm{};
    localtime_r(&t, &tm);
    // The buffer grows with the format. If the text still does not fit, strftime returns 0 and the
    // label ends up empty.
    std::string out(64 + fmt.size() * 8, '\0');
    std::size_t n = std::strftime(out.data(), out.size(), fmt.c_str(), &tm);
    out.resize(n);
    return out;
}

// The order decides where areas overlap: a legend placed inside the graph area reports the graph.
int XrtLayout::Region(int px, int py) const {
    if (graph.Contains(px, py)) return XRT_RGN_IN_GRAPH;
    if (legend.Contains(px, py)) return XRT_RGN_IN_LEGEND;
    if (header.Contains(px, py)) return XRT_RGN_IN_HEADER;
    if (footer.Contains(px, py)) return XRT_RGN_IN_FOOTER;
    return XRT_RGN_NOWHERE;
}

// Carries the limits, log flag and direction that Fraction and Value need. Tick and precision keep
// their defaults, so this scale is meant for converting and not for labelling.
XrtScale XrtLayout::X() const {
    XrtScale s;
    s.min = xmin;
    s.max = xmax;
    s.log = x_log;
    s.reversed = x_reversed;
    return s;
}

XrtPoint XrtLayout::UnmapExact(int g, double xv, double yv) const {
    // The second y axis applies to group 1 alone, and just when it exists; otherwise both groups
    // share the first.
    const XrtScale &ys = g == 1 && has_y2 ? y2 : y;
    double fx = X().Fraction(xv);
    double fy = ys.Fraction(yv);
    // Fractions are spread over width - 1, so 1 lands on the last pixel of the plot: from x 10 and
    // width 101, 0.5 gives 60. Pixel rows count downwards, hence 1 - fy.
    if (!inverted) return {plot.x + fx * (plot.width - 1), plot.y + (1 - fy) * (plot.height - 1)};
    // On an inverted chart the y values run to the right and the x values upwards.
    return {plot.x + fy * (plot.width - 1), plot.y + (1 - fx) * (plot.height - 1)};
}

void XrtLayout::Unmap(int g, double xv, double yv, int *px, int *py) const {
    const XrtPoint h = UnmapExact(g, xv, yv);
    // Far outside the widget a pixel is only ever an end to clip.
    constexpr double kFar = 1e8;
    // Clamping comes before rounding because the limit fits an int, while the unclamped value
    // might not. Either output pointer may be null.
    if (px) *px = static_cast<int>(std::lround(std::clamp(h.x, -kFar, kFar)));
    if (py) *py = static_cast<int>(std::lround(std::clamp(h.y, -kFar, kFar)));
}

namespace {

// The limits of a rectangle's pixels.
struct GeometryEdges {
    // Inclusive limits: x 10 with width 5 runs from 10 to 14.
    double left, right, top, bottom;
};
GeometryEdges geometry_edges(const XrtRect &r) {
    return {static_cast<double>(r.x), static_cast<double>(r.x + r.width - 1), static_cast<double>(r.y),
            static_cast<double>(r.y + r.height - 1)};
}

// Liang and Barsky's clipping of the segment a-b: false when nothing of it
// is inside; else the parameters of its visible part along it.
bool geometry_clip_segment(const GeometryEdges &e, const XrtPoint &a, const XrtPoint &b, double *t0, double *t1) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    // For each edge, p tells how fast the segment moves outwards across it and q how far a lies
    // inside it. They meet at t = q / p.
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x - e.left, e.right - a.x, a.y - e.top, e.bottom - a.y};
    double lo = 0, hi = 1;
    for (int k = 0; k < 4; ++k) {
        if (p[k] == 0) {
            // The segment runs parallel to this edge, so it is either wholly outside it or not
            // limited by it.
            if (q[k] < 0) return false;
            continue;
        }
        const double t = q[k] / p[k];
        // A negative p means the segment enters across this edge and raises the start; a positive
        // p means it leaves and lowers the end. From (-5,5) to (5,5) against a left edge at 0, t
        // is -5 / -10, so the visible part starts at 0.5.
        if (p[k] < 0) lo = std::max(lo, t);
        else hi = std::min(hi, t);
        if (lo > hi) return false;
    }
    *t0 = lo;
    *t1 = hi;
    return true;
}

XrtPoint geometry_along(const XrtPoint &a, const XrtPoint &b, double t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}

}  // namespace

// Returns the visible parts in order, each a polyline of its own, because a line that leaves the
// rectangle and comes back must not be joined across the gap.
std::vector<std::vector<XrtPoint>> XrtClipPolyline(const std::vector<XrtPoint> &line, const XrtRect &rect) {
    std::vector<std::vector<XrtPoint>> out;
    if (rect.width <= 0 || rect.height <= 0 || line.empty()) return out;
    const GeometryEdges e = geometry_edges(rect);
    if (line.size() == 1) {
        const XrtPoint &p = line.front();
        if (p.x >= e.left && p.x <= e.right && p.y >= e.top && p.y <= e.bottom) out.push_back({p});
        return out;
    }
    bool open = false;   // the last part ends where this segment begins
    for (std::size_t k = 0; k + 1 < line.size(); ++k) {
        double t0 = 0, t1 = 0;
        if (!geometry_clip_segment(e, line[k], line[k + 1], &t0, &t1)) {
            open = false;
            continue;
        }
        // A new part begins when the previous segment did not end inside, or when this one enters
        // partway. Otherwise just the end point is added, so shared points are not doubled.
        if (!open || t0 > 0) out.push_back({geometry_along(line[k], line[k + 1], t0)});
        out.back().push_back(geometry_along(line[k], line[k + 1], t1));
        // The whole segment up to its end is visible, so the next one can continue this part. A
        // smaller t1 means the line left the rectangle.
        open = t1 >= 1;
    }
    return out;
}

// Cuts the polygon by one edge after the other, each pass working on the result of the last. A
// concave polygon still comes back as one ring, with its separate pieces joined along the border.
std::vector<XrtPoint> XrtClipPolygon(const std::vector<XrtPoint> &polygon, const XrtRect &rect) {
    if (rect.width <= 0 || rect.height <= 0) return {};
    const GeometryEdges e = geometry_edges(rect);
    // Each edge keeps the side of the rectangle: inside(p) and where the
    // segment a-b crosses it.
    struct Edge {
        int axis;       // 0: x, 1: y
        double limit;
        bool below;     // inside is at or below the limit
    };
    const Edge edges[4] = {{0, e.left, false}, {0, e.right, true}, {1, e.top, false}, {1, e.bottom, true}};
    std::vector<XrtPoint> poly = polygon, next;
    for (const Edge &edge : edges) {
        if (poly.empty()) break;
        auto coord = [&](const XrtPoint &p) { return edge.axis == 0 ? p.x : p.y; };
        auto inside = [&](const XrtPoint &p) { return edge.below ? coord(p) <= edge.limit : coord(p) >= edge.limit; };
        auto cross = [&](const XrtPoint &a, const XrtPoint &b) {
            // The divisor cannot be 0: cross is called just for points on opposite sides of the
            // limit, whose coordinates therefore differ.
            const double t = (edge.limit - coord(a)) / (coord(b) - coord(a));
            // The crossing's coordinate is then set to the limit itself, so rounding cannot leave
            // it slightly outside.
            XrtPoint c = geometry_along(a, b, t);
            (edge.axis == 0 ? c.x : c.y) = edge.limit;
            return c;
        };
        next.clear();
        for (std::size_t k = 0; k < poly.size(); ++k) {
            // The point before the first is the last, which closes the ring without repeating a
            // point.
            const XrtPoint &cur = poly[k], &prev = poly[(k + poly.size() - 1) % poly.size()];
            const bool in_cur = inside(cur), in_prev = inside(prev);
            // Going in adds the crossing and then the point, staying inside adds the point, going
            // out adds the crossing alone, and staying outside adds nothing.
            if (in_cur) {
                if (!in_prev) next.push_back(cross(prev, cur));
                next.push_back(cur);
            } else if (in_prev) {
                next.push_back(cross(prev, cur));
            }
        }
        poly.swap(next);
    }
    if (poly.size() < 3) poly.clear();
    return poly;
}

XrtRect XrtIntersect(const XrtRect &a, const XrtRect &b) {
    const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const int x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
    // Rectangles that are apart get a size of 0, never a negative one.
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

// Touching is not overlapping: x 0 with width 10 and x 10 share no pixel column, so the result is
// false.
bool XrtOverlap(const XrtRect &a, const XrtRect &b) {
    const XrtRect i = XrtIntersect(a, b);
    return i.width > 0 && i.height > 0;
}

// The inverse of UnmapExact, with the same width - 1 spacing; the lower bound of 1 avoids dividing
// by zero in a tiny plot. Pixels outside the plot give values beyond the axis limits.
void XrtLayout::Map(int g, int px, int py, double *xv, double *yv) const {
    const XrtScale &ys = g == 1 && has_y2 ? y2 : y;
    double w = std::max(1, plot.width - 1), h = std::max(1, plot.height - 1);
    double fh = (px - plot.x) / w, fv = 1 - (py - plot.y) / h;
    double fx = inverted ? fv : fh, fy = inverted ? fh : fv;
    if (xv) *xv = X().Value(fx);
    if (yv) *yv = ys.Value(fy);
}

// Gives the two ends of what is drawn for a point. Holes and points out of range return false and
// leave the outputs untouched. g is used as an index without a test.
bool XrtLayout::DrawnValue(int g, int set, int point, double *base, double *top) const {
    const XrtData *d = group[g].data;
    if (!d || !d->Set(set) || point < 0 || point >= d->Points(set)) return false;
    float v = d->Set(set)[point];
    if (XrtIsHole(*d, v)) return false;
    double b = 0;
    if (group[g].type == XRT_TYPE_STACKING_BAR) {
        // A stacked bar stands on the sum of the sets below it at the same point, holes skipped.
        // With values 3, 4 and 5, set 2 runs from 7 to 12.
        for (int k = 0; k < set; ++k) {
            const float *s = d->Set(k);
            if (s && point < d->Points(k) && !XrtIsHole(*d, s[point])) b += s[point];
        }
    }
    if (base) *base = b;
    if (top) *top = b + v;
    return true;
}

bool XrtLayout::BarRect(int g, int set, int point, XrtRect *rect) const {
    const XrtData *d = group[g].data;
    int type = group[g].type;
    if (!d || (type != XRT_TYPE_BAR && type != XRT_TYPE_STACKING_BAR)) return false;
    double base, top;
    if (!DrawnValue(g, set, point, &base, &top)) return false;
    const float *xs = d->X(set);
    double xv = xs ? xs[point] : point;
    // One column per point: the x step of the set, at least one unit.
    double step = 1;
    // The average spacing between the first and last x: 0, 2, 4 gives 2. A spacing below one is
    // kept as it is; just a zero spacing falls back to 1.
    if (xs && d->Points(set) > 1) step = std::fabs(xs[d->Points(set) - 1] - xs[0]) / (d->Points(set) - 1);
    if (step <= 0) step = 1;
    double cluster = step * bar_cluster_width / 100.0;
    double lo = xv - cluster / 2, hi = xv + cluster / 2;
    // Side-by-side bars divide the cluster evenly. At x 3 with step 1 and a cluster width of 80,
    // the cluster is 2.6 to 3.4, and set 1 of 2 takes 3.0 to 3.4. Stacked sets use the full width.
    if (type == XRT_TYPE_BAR && d->nsets > 1) {
        double w = cluster / d->nsets;
        lo = xv - cluster / 2 + set * w;
        hi = lo + w;
    }
    int x0, y0, x1, y1;
    Unmap(g, lo, base, &x0, &y0);
    Unmap(g, hi, top, &x1, &y1);
    // Negative values, reversed axes and inverted charts swap the corners, so they are sorted
    // here. A size of at least one pixel keeps a zero-height bar visible to the pointer.
    rect->x = std::min(x0, x1);
    rect->y = std::min(y0, y1);
    rect->width = std::max(1, std::abs(x1 - x0));
    rect->height = std::max(1, std::abs(y1 - y0));
    return true;
}

// Returns the region in all cases; pick keeps its default values when the group has no data, the
// pointer is outside the graph or nothing matches.
int XrtLayoutPick(const XrtLayout &layout, int g, int px, int py, int method, XrtPickResult *pick) {
    XrtPickResult best;
    int region = layout.Region(px, py);
    const XrtData *d = g >= 0 && g < 2 ? layout.group[g].data : nullptr;
    if (d && region == XRT_RGN_IN_GRAPH) {
        int type = layout.group[g].type;
        long best_key = std::numeric_limits<long>::max();
        double pv_x, pv_y;
        layout.Map(g, px, py, &pv_x, &pv_y);
        for (int s = 0; s < d->nsets; ++s) {
            const float *ys = d->Set(s);
            if (!ys) continue;
            const float *xs = d->X(s);
            for (int p = 0; p < d->Points(s); ++p) {
                XrtRect r;
                if (layout.BarRect(g, s, p, &r)) {
                    if (r.Contains(px, py)) {
                        // A bar counts only when the pointer is inside it. The key is not
                        // compared, so the last bar containing the pointer wins, and bars never
                        // compete by distance.
                        best_key = -1;
                        best = {s, p, 0};
                    }
                    continue;
                }
                if (XrtIsHole(*d, ys[p])) continue;
                int qx, qy;
                layout.Unmap(g, xs ? xs[p] : p, ys[p], &qx, &qy);
                long dx = std::labs(static_cast<long>(qx) - px), dy = std::labs(static_cast<long>(qy) - py);
                // From here dx is the distance along the x axis, whichever way the chart is
                // turned.
                if (layout.inverted) std::swap(dx, dy);
                long key;
                if (type == XRT_TYPE_AREA) {
                    // An area covers the pointer from the axis up to its value;
                    // the last set drawn over the pointer's column is the one seen.
                    bool covers = pv_y >= std::min(0.0, static_cast<double>(ys[p])) &&
                                  pv_y <= std::max(0.0, static_cast<double>(ys[p]));
                    // Distance in x comes first, then covering areas, then uncovered ones by dy.
                    // At dx 2, set 1 covering the pointer gets 8191, and an uncovered point 10
                    // pixels away gets 10250.
                    key = dx * 4096 + (covers ? 0 : 2048 + std::min(dy, 2047L)) - (covers ? s : 0);
                } else if (method == XRT_DIST_X_ONLY) {
                    // dy just breaks ties: capped at 4095, it cannot outweigh one pixel of dx.
                    key = dx * 4096 + std::min(dy, 4095L);
                } else {
                    key = dx * dx + dy * dy;
                }
                // The strict comparison lets the earlier set and point win a tie.
                if (key < best_key) {
                    best_key = key;
                    best = {s, p, static_cast<int>(std::lround(std::sqrt(static_cast<double>(dx * dx + dy * dy))))};
                }
            }
        }
    }
    if (pick) *pick = best;
    return region;
}

XrtRect XrtTextBox(int px, int py, int anchor, int gap, int width, int height, const XrtRect &plot) {
    if (anchor == XRT_ANCHOR_BEST) {
        // Goes above the point if the box stays inside the plot's top, otherwise below. With py
        // 30, gap 5, height 20 and a plot top of 10, the box would start at 5, so it is placed at
        // 35.
        anchor = py - gap - height >= plot.y ? XRT_ANCHOR_NORTH : XRT_ANCHOR_SOUTH;
    } else if (!(anchor & (XRT_ANCHOR_NORTH | XRT_ANCHOR_SOUTH | XRT_ANCHOR_EAST | XRT_ANCHOR_WEST))) {
        anchor = XRT_ANCHOR_NORTH;
    }
    // Starts centred on the point. Each direction moves one axis, so north combined with east
    // gives a diagonal position, while east alone stays centred vertically.
    XrtRect r{px - width / 2, py - height / 2, width, height};
    if (anchor & XRT_ANCHOR_NORTH) r.y = py - gap - height;
    else if (anchor & XRT_ANCHOR_SOUTH) r.y = py + gap;
    if (anchor & XRT_ANCHOR_EAST) r.x = px + gap;
    else if (anchor & XRT_ANCHOR_WEST) r.x = px - gap - width;
    return r;
}

std::vector<XrtPieSlice> XrtPieSlices(const XrtData &data, int point, int method, double threshold, int min_slices) {
    (void)method;   // slice cut-off is the one method
    std::vector<XrtPieSlice> slices;
    double total = 0;
    for (int s = 0; s < data.nsets; ++s) {
        const float *ys = data.Set(s);
        // Holes, zero, negative values and NaN get no slice and do not count in the total.
        if (!ys || point < 0 || point >= data.Points(s) || XrtIsHole(data, ys[point]) || !(ys[point] > 0)) continue;
        slices.push_back({s, ys[point]});
        total += ys[point];
    }
    if (total <= 0 || !(threshold > 0)) return slices;
    // The sets that keep their slice whatever their share: the largest ones.
    std::vector<XrtPieSlice> by_size = slices;
    // The stable sort makes equal values keep their set order, so the choice of kept slices does
    // not vary.
    std::stable_sort(by_size.begin(), by_size.end(),
                     [](const XrtPieSlice &a, const XrtPieSlice &b) { return a.value > b.value; });
    std::vector<int> kept;
    for (int k = 0; k < std::min<int>(std::max(0, min_slices), static_cast<int>(by_size.size())); ++k)
        kept.push_back(by_size[static_cast<std::size_t>(k)].set);
    std::vector<XrtPieSlice> out;
    XrtPieSlice other;
    bool gathered = false;
    for (const XrtPieSlice &slice : slices) {
        bool keep = std::find(kept.begin(), kept.end(), slice.set) != kept.end();
        // The threshold is a percentage of the total. For 50, 30, 15 and 5 with threshold 20 and
        // min_slices 3, the 15 stays as one of the three largest and the 5 is gathered.
        if (keep || slice.value / total * 100 >= threshold) {
            out.push_back(slice);
        } else {
            other.value += slice.value;
            gathered = true;
        }
    }
    // The gathered slice goes last, whatever its size, and is added even when it holds a single
    // set.
    if (gathered) out.push_back(other);
    return out;
}

int XrtLegendRows(const std::vector<int> &widths, int width) {
    int rows = 1, x = 0;
    for (int w : widths) {
        // An item wider than the row does not wrap when it is first, which would leave an empty
        // row. Three items of 40 in width 100 fill 80 of 94 and give 2 rows; an empty list counts
        // as 1.
        if (x > 0 && x + w > width - 6) ++rows, x = 0;
        x += w;
    }
    return rows;
}

// Places the legend at one side of room and takes its space away from room, so whatever is laid
// out next must use the reduced rectangle.
XrtRect XrtLegendBox(XrtRect *room, int anchor, bool vertical, const std::vector<int> &widths, int row) {
    enum { North, South, East, West } side = vertical ? East : South;
    // East and west are tested first, so a corner anchor puts the legend at the side; its north or
    // south part then picks the top or bottom.
    if (anchor & XRT_ANCHOR_EAST) side = East;
    else if (anchor & XRT_ANCHOR_WEST) side = West;
    else if (anchor & XRT_ANCHOR_NORTH) side = North;
    else if (anchor & XRT_ANCHOR_SOUTH) side = South;
    bool sideways = side == East || side == West;
    int widest = 0, total = 0;
    for (int w : widths) widest = std::max(widest, w), total += w;
    int count = static_cast<int>(widths.size());
    XrtRect box;
    if (vertical) {
        box.width = widest + 6;
        box.height = count * row + 10;
    } else {
        // A horizontal legend at the side is held to a third of the room, so it wraps into rows
        // instead of squeezing the chart.
        int room_width = sideways ? room->width / 3 : room->width - 10;
        box.width = std::max(1, std::min(total + 10, room_width));
        // Rows are counted from the final box width, so the width has to be settled first.
        box.height = XrtLegendRows(widths, box.width) * row + 10;
    }
    XrtRect &r = *room;
    if (sideways) {
        box.x = side == East ? r.x + r.width - box.width - 4 : r.x + 4;
        box.y = anchor & XRT_ANCHOR_NORTH   ? r.y + 4
                : anchor & XRT_ANCHOR_SOUTH ? r.y + r.height - box.height - 4
                                            : r.y + (r.height - box.height) / 2;
        // Four pixels are left free on both sides of the box: a width of 92 takes 100. On the west
        // side the room's origin must move too, or the chart would lie under the legend.
        int used = box.width + 8;
        r.width -= used;
        if (side == West) r.x += used;
    } else {
        box.x = r.x + (r.width - box.width) / 2;
        box.y = side == North ? r.y + 4 : r.y + r.height - box.height - 4;
        int used = box.height + 8;
        r.height -= used;
        if (side == North) r.y += used;
    }
    return box;
}
