// The plot engine: points, axes, clipping, styles, legend and the libplot
// page.
#include "plot_engine.h"

#include <plot.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr double kPage = 4096.0;
// The plot box as fractions of the page.
constexpr double kBoxLeft = 0.08, kBoxBottom = 0.17, kBoxWidth = 0.88, kBoxHeight = 0.72;
constexpr double kBoxSide = kBoxHeight * kPage;   // the box's smaller side in page units
constexpr double kTickSize = 0.01;
constexpr double kFontSize = 0.03;

const char *const kProgram = "graph";

}  // namespace

// ---- Points -----------------------------------------------------------------------

void read_array(PlotReader &reader, const std::vector<float> &values, int count, std::vector<PlotPoint> &points) {
    double x = reader.x0;
    for (int i = 0; i < count; ++i) {
        PlotPoint p;
        p.x = x;
        x += reader.step;
        p.y = i < static_cast<int>(values.size()) ? static_cast<double>(values[i]) : 0.0;
        p.line_mode = reader.line_mode;
        p.line_width = reader.line_width;
        p.fill_fraction = reader.fill_fraction;
        p.pen_down = !reader.break_needed;
        reader.break_needed = false;
        points.push_back(p);
    }
    // The next trace begins a polyline of its own.
    reader.break_needed = true;
    if (reader.bump) reader.line_mode += reader.line_mode > 0 ? 1 : -1;
}

void array_bounds(const std::vector<PlotPoint> &points, PlotBounds &b) {
    bool any = false;
    double x_min = 0, x_max = 0, y_min = 0, y_max = 0;
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        const PlotPoint &p = points[i];
        if ((b.x_min_given && p.x < b.x_min) || (b.x_max_given && p.x > b.x_max) ||
            (b.y_min_given && p.y < b.y_min) || (b.y_max_given && p.y > b.y_max))
            continue;
        if (!any) {
            x_min = x_max = p.x;
            y_min = y_max = p.y;
            any = true;
        }
        x_min = std::min(x_min, p.x);
        x_max = std::max(x_max, p.x);
        y_min = std::min(y_min, p.y);
        y_max = std::max(y_max, p.y);
    }
    if (!b.x_min_given) b.x_min = any ? x_min : 0;
    if (!b.y_min_given) b.y_min = any ? y_min : 0;
    if (!b.x_max_given) b.x_max = any ? x_max : (points.empty() ? b.x_min : 0);
    if (!b.y_max_given) b.y_max = any ? y_max : (points.empty() ? b.y_min : 0);
}

// ---- Axes ---------------------------------------------------------------------------

double GraphXStep(double seconds) {
    static const double steps[] = {300, 600, 1800, 3600, 7200, 10800, 21600, 43200, 86400, 604800};
    for (double s : steps)
        if (seconds / s < 9.0) return s;
    return 604800;
}

double PlotTickStep(double min, double max) {
    const double trial = (max - min) / 5.0;
    if (!(trial > 0)) return 0;
    const double p = std::floor(std::log10(trial));
    const double power = std::pow(10.0, p);
    const double b = trial / power;
    if (b < 1.4142135623730951) return power;
    if (b < 3.16228) return 2 * power;
    if (b < 7.07107) return 5 * power;
    return 10 * power;
}

int PlotLabelDecimals(double step) {
    char text[64];
    std::snprintf(text, sizeof text, "%.9f", std::fabs(step));
    const char *dot = std::strchr(text, '.');
    if (!dot) return 0;
    int last = 0;
    for (int i = 1; dot[i]; ++i)
        if (dot[i] != '0') last = i;
    return last;
}

std::string PlotTimeLabel(std::time_t t) {
    std::tm local{};
    localtime_r(&t, &local);
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d", local.tm_hour, local.tm_min);
    return text;
}

std::string PlotDateLine(std::time_t start, double seconds) {
    const char *format = seconds <= 86400 ? "%A, %d %B %Y" : seconds <= 172800 ? "%B %Y, Week # %W"
                         : seconds <= 2592000                                   ? "%B %Y"
                                                                                : "%Y";
    std::tm local{};
    localtime_r(&start, &local);
    char text[50];
    if (std::strftime(text, sizeof text, format, &local) == 0) text[0] = '\0';
    return text;
}

// ---- Clipping ---------------------------------------------------------------------------

namespace {

enum : int { kRight = 1, kLeft = 2, kTop = 4, kBottom = 8 };

int outcode(const PlotBox &b, double x, double y, double ex, double ey) {
    int code = 0;
    if (x > b.x_max + ex) code |= kRight;
    else if (x < b.x_min - ex) code |= kLeft;
    if (y > b.y_max + ey) code |= kTop;
    else if (y < b.y_min - ey) code |= kBottom;
    return code;
}

}  // namespace

ClipResult ClipSegment(const PlotBox &box, double x0, double y0, double x1, double y1) {
    const double ex = 1e-6 * (box.x_max - box.x_min), ey = 1e-6 * (box.y_max - box.y_min);
    ClipResult r{false, false, false, x0, y0, x1, y1};
    int c0 = outcode(box, x0, y0, ex, ey), c1 = outcode(box, x1, y1, ex, ey);
    for (int guard = 0; guard < 8; ++guard) {
        if (!(c0 | c1)) {
            r.visible = true;
            break;
        }
        if (c0 & c1) return r;
        const int c = c0 ? c0 : c1;
        double x = 0, y = 0;
        if (c & kTop) {
            y = box.y_max + ey;
            x = r.x0 + (r.x1 - r.x0) * (y - r.y0) / (r.y1 - r.y0);
        } else if (c & kBottom) {
            y = box.y_min - ey;
            x = r.x0 + (r.x1 - r.x0) * (y - r.y0) / (r.y1 - r.y0);
        } else if (c & kRight) {
            x = box.x_max + ex;
            y = r.y0 + (r.y1 - r.y0) * (x - r.x0) / (r.x1 - r.x0);
        } else {
            x = box.x_min - ex;
            y = r.y0 + (r.y1 - r.y0) * (x - r.x0) / (r.x1 - r.x0);
        }
        if (c == c0) {
            r.x0 = x;
            r.y0 = y;
            r.start_moved = true;
            c0 = outcode(box, x, y, ex, ey);
        } else {
            r.x1 = x;
            r.y1 = y;
            r.end_moved = true;
            c1 = outcode(box, x, y, ex, ey);
        }
    }
    return r;
}

// ---- Legend and styles --------------------------------------------------------------------

LegendLayout ComputeLegend(int longest, int entries, int h) {
    LegendLayout l;
    const double unit = std::max(longest, 1) * 0.7 * std::max(h, 1);
    // At least one column, however long the names.
    l.columns = std::max(1, static_cast<int>(kPage / unit));
    if (entries < l.columns) {
        l.column_width = 1.0 / l.columns;
        l.start = 0.53 - entries * l.column_width / 2;
    } else if (entries / l.columns <= 5) {
        l.column_width = 0.94 / l.columns;
        l.start = 0.06;
    } else {
        l.columns = std::max(1, static_cast<int>(kPage * 1.067 / (std::max(longest, 1) * 0.6 * std::max(h, 1))));
        l.column_width = 1.0 / l.columns;
        l.start = 0.01;
    }
    return l;
}

std::vector<std::string> colorstyle = {"red", "green", "blue", "magenta", "cyan", "", ""};
const char *const linemodes[7] = {"solid", "dotted", "dotdashed", "shortdashed", "longdashed", "", ""};

PlotStyle PlotStyleOf(int s) {
    PlotStyle st{nullptr, {}};
    if (s > 0) {
        st.line_mode = linemodes[((s - 1) / 7) % 7];
        st.color = colorstyle[(s - 1) % 7];
    } else if (s == 0) {
        st.color = colorstyle[0];
    } else {
        st.color = colorstyle[(-s - 1) % 6];
    }
    // Slots left empty draw in the first colour and solid.
    if (st.color.empty()) st.color = colorstyle[0].empty() ? "black" : colorstyle[0];
    if (st.line_mode && !*st.line_mode) st.line_mode = "solid";
    return st;
}

// ---- The page ---------------------------------------------------------------------------------

PlotPage::~PlotPage() {
    if (plotter_) pl_deletepl_r(plotter_);
}

bool PlotPage::Open(const char *type, FILE *out, const std::string &bitmap) {
    plPlotterParams *params = pl_newplparams();
    if (!bitmap.empty()) pl_setplparam(params, "BITMAPSIZE", const_cast<char *>(bitmap.c_str()));
    pl_setplparam(params, "PNM_PORTABLE", const_cast<char *>("no"));
    plotter_ = out ? pl_newpl_r(type, nullptr, out, stderr, params) : nullptr;
    pl_deleteplparams(params);
    if (!plotter_ || pl_openpl_r(plotter_) < 0) {
        std::fprintf(stderr, "%s: error: couldn't open plot device\n", kProgram);
        if (plotter_) pl_deletepl_r(plotter_);
        plotter_ = nullptr;
        return false;
    }
    pl_fspace_r(plotter_, 0, 0, kPage, kPage);
    pl_erase_r(plotter_);
    return true;
}

bool PlotPage::Close() {
    if (!plotter_) return false;
    const bool ok = pl_closepl_r(plotter_) >= 0;
    pl_deletepl_r(plotter_);
    plotter_ = nullptr;
    if (!ok) std::fprintf(stderr, "%s: error: could not close plot device\n", kProgram);
    return ok;
}

double PlotPage::X(double v) const {
    const double range = s_.x_max - s_.x_min;
    return (kBoxLeft + (range > 0 ? (v - s_.x_min) / range : 0) * kBoxWidth) * kPage;
}

double PlotPage::Y(double v) const {
    const double range = s_.y_max - s_.y_min;
    return (kBoxBottom + (range > 0 ? (v - s_.y_min) / range : 0) * kBoxHeight) * kPage;
}

void PlotPage::Graph(const PlotSettings &settings, const std::vector<PlotPoint> &points) {
    s_ = settings;
    if (s_.y_min > s_.y_max) std::swap(s_.y_min, s_.y_max);
    if (s_.y_min == s_.y_max) {
        std::fprintf(stderr, "%s: separating identical upper and lower y limits\n", kProgram);
        s_.y_min -= 1;
        s_.y_max += 1;
    }
    if (s_.x_min == s_.x_max) {
        std::fprintf(stderr, "%s: separating identical upper and lower x limits\n", kProgram);
        s_.x_min -= 1;
        s_.x_max += 1;
    }
    pl_savestate_r(plotter_);
    Frame();
    first_point_ = true;
    for (const PlotPoint &p : points) Point(p);
    pl_endpath_r(plotter_);
    pl_restorestate_r(plotter_);
}

void PlotPage::Frame() {
    plPlotter *pl = plotter_;
    pl_savestate_r(pl);
    pl_pencolorname_r(pl, "black");
    pl_flinewidth_r(pl, -1);
    pl_linemod_r(pl, "solid");
    pl_filltype_r(pl, 0);
    const double left = kBoxLeft * kPage, right = (kBoxLeft + kBoxWidth) * kPage;
    const double bottom = kBoxBottom * kPage, top = (kBoxBottom + kBoxHeight) * kPage;
    const double mid = (left + right) / 2;
    const double font = kFontSize * kBoxSide;

    // Title and date line (the main graph's).
    if (!s_.y_axis_right && !s_.title.empty()) {
        pl_fontname_r(pl, "HersheySans");
        const double size = pl_ffontsize_r(pl, font);
        const double k = 0.5 * kTickSize;
        pl_fmove_r(pl, mid, bottom + (1.08 + k) * kBoxHeight * kPage + 0.65 * size);
        pl_alabel_r(pl, 'c', 'b', s_.title.c_str());
        const std::string date = PlotDateLine(s_.period_start, s_.period_seconds);
        pl_fmove_r(pl, mid, bottom + (1.01 + k) * kBoxHeight * kPage + 0.65 * size);
        pl_alabel_r(pl, 'c', 'b', date.c_str());
    }
    pl_fbox_r(pl, left, bottom, right, top);

    const double tick = kTickSize * kBoxSide;
    pl_fontname_r(pl, "HersheySans");
    pl_ffontsize_r(pl, font);
    // Time axis: ticks on multiples of the step since the epoch.
    int x_labels = 0;
    if (s_.x_step > 0) {
        const double range = s_.x_max - s_.x_min;
        const double first = std::ceil((s_.x_min - 1e-6 * range) / s_.x_step);
        const double last = std::floor((s_.x_max + 1e-6 * range) / s_.x_step);
        for (double i = first; i <= last; ++i) {
            const double v = i * s_.x_step;
            const double x = X(v);
            pl_fmove_r(pl, x, bottom - 0.75 * tick);
            pl_alabel_r(pl, 'c', 't', PlotTimeLabel(static_cast<std::time_t>(v)).c_str());
            ++x_labels;
            pl_fline_r(pl, x, top, x, top - tick);
            pl_fline_r(pl, x, bottom, x, bottom + tick);
        }
    }
    // Value axis.
    int y_labels = 0;
    double widest = 0;
    const double step = PlotTickStep(s_.y_min, s_.y_max);
    if (step > 0) {
        const double range = s_.y_max - s_.y_min;
        const double first = std::ceil((s_.y_min - 1e-6 * range) / step);
        const double last = std::floor((s_.y_max + 1e-6 * range) / step);
        const bool power = (s_.y_min != 0 && std::fabs(std::log10(std::fabs(s_.y_min))) >= 4) ||
                           (s_.y_max != 0 && std::fabs(std::log10(std::fabs(s_.y_max))) >= 4);
        const int decimals = PlotLabelDecimals(step);
        for (double i = first; i <= last; ++i) {
            const double v = i * step;
            char label[96];
            if (power && v != 0) {
                const int exponent = static_cast<int>(std::floor(std::log10(std::fabs(v))));
                const double mantissa = v / std::pow(10.0, exponent);
                const int md = std::max(0, PlotLabelDecimals(step / std::pow(10.0, exponent)));
                std::snprintf(label, sizeof label, "%.*f\\r6\\mu\\r8\\l810\\sp%d\\ep", md, mantissa, exponent);
            } else if (power) {
                std::snprintf(label, sizeof label, "0");
            } else {
                std::snprintf(label, sizeof label, "%.*f", decimals, std::fabs(v) < 1e-12 ? 0.0 : v);
            }
            const double y = Y(v);
            if (s_.y_axis_right) {
                pl_fmove_r(pl, right + 0.75 * tick, y);
                pl_alabel_r(pl, 'l', 'c', label);
            } else {
                pl_fmove_r(pl, left - 0.75 * tick, y);
                pl_alabel_r(pl, 'r', 'c', label);
            }
            widest = std::max(widest, pl_flabelwidth_r(pl, label));
            ++y_labels;
            pl_fline_r(pl, left, y, left + tick, y);
            pl_fline_r(pl, right, y, right - tick, y);
        }
    }
    // The value axis label, turned.
    if (!s_.y_label.empty()) {
        const double size = pl_ffontsize_r(pl, font);
        const double offset = 0.75 * tick + 1.15 * widest + 0.5 * size;
        pl_ftextangle_r(pl, 90);
        pl_fmove_r(pl, s_.y_axis_right ? right + offset : left - offset, (bottom + top) / 2);
        pl_alabel_r(pl, 'c', 'c', s_.y_label.c_str());
        pl_ftextangle_r(pl, 0);
    }
    pl_flushpl_r(pl);
    pl_restorestate_r(pl);
    if (!warned_ticks_ && (x_labels < 3 || y_labels < 3)) {
        warned_ticks_ = true;
        std::fprintf(stderr, "%s: too few labelled axis ticks, adjust tick spacing manually\n", kProgram);
    }
}

void PlotPage::Point(const PlotPoint &p) {
    plPlotter *pl = plotter_;
    if (!p.pen_down || first_point_) {
        pl_endpath_r(pl);
        const PlotStyle st = PlotStyleOf(p.line_mode);
        if (st.line_mode) pl_linemod_r(pl, st.line_mode);
        pl_colorname_r(pl, st.color.c_str());
        pl_flinewidth_r(pl, p.line_width * kPage);
        pl_filltype_r(pl, p.fill_fraction < 0 ? 0 : static_cast<int>(std::lround((1 - p.fill_fraction) * 65534)) + 1);
    }
    const PlotBox box{s_.x_min, s_.x_max, s_.y_min, s_.y_max};
    const ClipResult c = ClipSegment(box, prev_x_, prev_y_, p.x, p.y);
    prev_x_ = p.x;
    prev_y_ = p.y;
    if (c.visible && p.pen_down && p.line_mode > 0 && !first_point_) {
        if (!c.start_moved) {
            pl_fcont_r(pl, X(c.x1), Y(c.y1));
        } else if (!c.end_moved) {
            pl_fmove_r(pl, X(c.x0), Y(c.y0));
            pl_fcont_r(pl, X(c.x1), Y(c.y1));
        } else {
            pl_fmove_r(pl, X(p.x), Y(p.y));
        }
    } else {
        pl_fmove_r(pl, X(p.x), Y(p.y));
    }
    first_point_ = false;
}

void PlotPage::Legend(const std::vector<LegendEntry> &entries) {
    plPlotter *pl = plotter_;
    pl_savestate_r(pl);
    pl_fontname_r(pl, "HersheySans");
    const int h = static_cast<int>(pl_ffontsize_r(pl, 0.025 * kBoxSide));
    int longest = 0;
    for (const LegendEntry &e : entries) longest = std::max(longest, static_cast<int>(e.name.size()));
    const LegendLayout l = ComputeLegend(longest, static_cast<int>(entries.size()), h);
    for (std::size_t k = 0; k < entries.size(); ++k) {
        const LegendEntry &e = entries[k];
        const int col = static_cast<int>(k) % l.columns;
        const int row = static_cast<int>(k) / l.columns;
        const double x = (l.start + col * l.column_width) * kPage;
        const double down = 1.3 * row * h;
        pl_linemod_r(pl, "solid");
        if (e.line) {
            pl_filltype_r(pl, 0);
            pl_pencolorname_r(pl, e.color.c_str());
            pl_fline_r(pl, x, 0.1245 * kPage - down, x + 0.015 * kPage, 0.1245 * kPage - down);
        } else {
            pl_filltype_r(pl, 1);
            pl_colorname_r(pl, e.color.c_str());
            pl_fbox_r(pl, x, 0.124 * kPage - down, x + 0.01 * kPage, 0.131 * kPage - down);
        }
        pl_filltype_r(pl, 0);
        pl_colorname_r(pl, "black");
        pl_fmove_r(pl, x + (e.line ? 0.02 : 0.015) * kPage, (e.line ? 0.115 : 0.118) * kPage - down);
        pl_alabel_r(pl, 'l', 'b', e.name.c_str());
    }
    pl_restorestate_r(pl);
}
