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
// 0.72 * 4096 gives 2949.12 units; ticks and fonts are shares of this, so a tick is about 29 units
// long and a normal text about 88 high.
constexpr double kBoxSide = kBoxHeight * kPage;   // the box's smaller side in page units
constexpr double kTickSize = 0.01;
constexpr double kFontSize = 0.03;

const char *const kProgram = "graph";

}  // namespace

// ---- Points -----------------------------------------------------------------------

void read_array(PlotReader &reader, const std::vector<float> &values, int count, std::vector<PlotPoint> &points) {
    // Only the local x advances, so each call starts again at the reader's x0 and successive
    // traces line up.
    double x = reader.x0;
    for (int i = 0; i < count; ++i) {
        PlotPoint p;
        p.x = x;
        x += reader.step;
        // When the values run out before the count, the remaining points lie at 0.
        p.y = i < static_cast<int>(values.size()) ? static_cast<double>(values[i]) : 0.0;
        p.line_mode = reader.line_mode;
        p.line_width = reader.line_width;
        p.fill_fraction = reader.fill_fraction;
        // Only the first point after a break has its pen up; Point takes that as the sign to end
        // the old polyline and set the new style.
        p.pen_down = !reader.break_needed;
        reader.break_needed = false;
        points.push_back(p);
    }
    // The next trace begins a polyline of its own.
    reader.break_needed = true;
    // The mode moves away from zero and keeps its sign: 1 becomes 2 and -1 becomes -2, so the
    // lines of a drawn trace stay drawn and those of a filled-only one stay off.
    if (reader.bump) reader.line_mode += reader.line_mode > 0 ? 1 : -1;
}

void array_bounds(const std::vector<PlotPoint> &points, PlotBounds &b) {
    bool any = false;
    double x_min = 0, x_max = 0, y_min = 0, y_max = 0;
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        const PlotPoint &p = points[i];
        // A point outside a limit the caller gave has no say in the others: with x_max given as
        // 100, a peak at x 120 does not raise y_max.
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
    // With no points at all the maximum falls onto the minimum, and Graph later separates the two
    // equal limits.
    if (!b.x_max_given) b.x_max = any ? x_max : (points.empty() ? b.x_min : 0);
    if (!b.y_max_given) b.y_max = any ? y_max : (points.empty() ? b.y_min : 0);
}

// ---- Axes ---------------------------------------------------------------------------

double GraphXStep(double seconds) {
    // The smallest step that leaves fewer than nine intervals wins, so the list must stay in
    // ascending order. A day of 86400 seconds gives 12 intervals at 7200 but 8 at 10800, so it is
    // marked every three hours.
    static const double steps[] = {300, 600, 1800, 3600, 7200, 10800, 21600, 43200, 86400, 604800};
    for (double s : steps)
        if (seconds / s < 9.0) return s;
    return 604800;
}

double PlotTickStep(double min, double max) {
    // The aim is about five intervals, rounded to 1, 2, 5 or 10 times a power of ten. For 0 to 220
    // the trial is 44, the power 10 and b 4.4, so the step is 50.
    const double trial = (max - min) / 5.0;
    // Written as a negation so that a NaN is turned away too; PlotValueLabels takes the 0 as no
    // labels.
    if (!(trial > 0)) return 0;
    const double p = std::floor(std::log10(trial));
    const double power = std::pow(10.0, p);
    const double b = trial / power;
    // The bounds are the geometric means of neighbouring steps, the square roots of 2, 10 and 50,
    // so the trial goes to the nearer step by ratio.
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
    // Counting from the dot makes the index of the last non-zero digit the number of decimals:
    // 0.250000000 needs 2, and 50.000000000 needs 0.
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

std::string PlotDateLine(std::time_t start, std::time_t end) {
    std::tm first{}, last{};
    localtime_r(&start, &first);
    localtime_r(&end, &last);
    const double seconds = std::difftime(end, start);
    // A span of up to 86400 seconds counts as one day even across midnight, and is headed by the
    // date of its start.
    const bool one_day = (first.tm_year == last.tm_year && first.tm_yday == last.tm_yday) || seconds <= 86400;
    // Longer spans name less: up to two days the month and week, up to 30 days the month, beyond
    // that the year. The start alone fills the format in each case.
    const char *format = one_day ? "%A, %d %B %Y" : seconds <= 172800 ? "%B %Y, Week # %W"
                         : seconds <= 2592000                          ? "%B %Y"
                                                                       : "%Y";
    char text[50];
    // A return of 0 leaves the buffer's contents undefined, so it is emptied before it becomes a
    // string.
    if (std::strftime(text, sizeof text, format, &first) == 0) text[0] = '\0';
    return text;
}

std::vector<std::pair<double, std::string>> PlotValueLabels(double min, double max) {
    std::vector<std::pair<double, std::string>> labels;
    const double step = PlotTickStep(min, max);
    if (!(step > 0)) return labels;
    const double range = max - min;
    // Labels are counted in whole steps, and a millionth of the range is allowed at either end so
    // that rounding cannot lose a tick lying on a limit. For 0 to 220 by 50 the count runs from 0
    // to 4.
    const double first = std::ceil((min - 1e-6 * range) / step);
    const double last = std::floor((max + 1e-6 * range) / step);
    // Either limit at 10000 and above, or at 0.0001 and below in size, switches the whole axis to
    // powers of ten.
    const bool power = (min != 0 && std::fabs(std::log10(std::fabs(min))) >= 4) ||
                       (max != 0 && std::fabs(std::log10(std::fabs(max))) >= 4);
    const int decimals = PlotLabelDecimals(step);
    for (double i = first; i <= last; ++i) {
        const double v = i * step;
        char label[96];
        if (power && v != 0) {
            const int exponent = static_cast<int>(std::floor(std::log10(std::fabs(v))));
            const double mantissa = v / std::pow(10.0, exponent);
            // The step is scaled by the label's own exponent. On an axis of 0 to 22000 by 5000,
            // 5000 is written with mantissa 5 and 15000 with mantissa 1.5.
            const int md = std::max(0, PlotLabelDecimals(step / std::pow(10.0, exponent)));
            // The backslash sequences are libplot's label escapes: \mu draws the multiplication
            // sign, \sp and \ep enclose the raised exponent, and the others shift the pen
            // sideways.
            std::snprintf(label, sizeof label, "%.*f\\r6\\mu\\r8\\l810\\sp%d\\ep", md, mantissa, exponent);
        } else if (power) {
            // Zero has no logarithm to take an exponent from, so it is written plainly.
            std::snprintf(label, sizeof label, "0");
        } else {
            // For a minimum of 0 the tolerance makes the first count a negative zero, which would
            // print as "-0"; tiny values are therefore written as a true 0.
            std::snprintf(label, sizeof label, "%.*f", decimals, std::fabs(v) < 1e-12 ? 0.0 : v);
        }
        labels.emplace_back(v, label);
    }
    return labels;
}

// ---- Clipping ---------------------------------------------------------------------------

namespace {

// Each side has a bit of its own, so a point beyond a corner carries two and the codes of two ends
// can be compared with one AND.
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
    // The box is widened by a millionth of each range, so a point on the edge is not cut off by
    // rounding.
    const double ex = 1e-6 * (box.x_max - box.x_min), ey = 1e-6 * (box.y_max - box.y_min);
    ClipResult r{false, false, false, x0, y0, x1, y1};
    int c0 = outcode(box, x0, y0, ex, ey), c1 = outcode(box, x1, y1, ex, ey);
    // Each pass brings one end to an edge and codes it again. The limit ends the loop should
    // rounding keep an end outside, and the segment then stays invisible.
    for (int guard = 0; guard < 8; ++guard) {
        if (!(c0 | c1)) {
            r.visible = true;
            break;
        }
        // A shared bit means both ends lie beyond the same side, so nothing can cross the box. It
        // also ensures that the divisions below are not by zero, as the ends must differ in the
        // coordinate being cut.
        if (c0 & c1) return r;
        const int c = c0 ? c0 : c1;
        double x = 0, y = 0;
        if (c & kTop) {
            // The cut lies on the widened edge, where outcode no longer sets this bit. In a box of
            // 0 to 10, a segment from (5, 5) to (5, 15) has its end brought to (5, 10.00001).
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
        // When c0 is zero, c holds the non-zero c1, so equality holds just when the start is the
        // end being moved.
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

// ---- Styles --------------------------------------------------------------------

std::vector<std::string> colorstyle = {"red", "green", "blue", "magenta", "cyan", "", ""};
const char *const linemodes[7] = {"solid", "dotted", "dotdashed", "shortdashed", "longdashed", "", ""};

PlotStyle PlotStyleOf(int s) {
    PlotStyle st{nullptr, {}};
    if (s > 0) {
        // The line style changes after every seven modes: 1 to 7 are solid, 8 to 14 dotted, and
        // mode 50 is solid again.
        st.line_mode = linemodes[((s - 1) / 7) % 7];
        // A trace beyond the seventh whose own colour is in the table keeps
        // it, as its legend entry shows; the others take the first seven's.
        const std::size_t own = static_cast<std::size_t>(s - 1);
        // The remainder reaches 6, so the table must keep at least seven entries. Mode 10 looks at
        // entry 9 and, if that is absent or empty, takes entry 2.
        st.color = own >= 7 && own < colorstyle.size() && !colorstyle[own].empty() ? colorstyle[own]
                                                                                 : colorstyle[own % 7];
    } else if (s == 0) {
        st.color = colorstyle[0];
    } else {
        // Negative modes cycle through six colours, so -7 looks like -1. The line style stays
        // null, which tells Point to leave the current one alone.
        st.color = colorstyle[(-s - 1) % 6];
    }
    // Slots left empty draw in the first colour and solid.
    if (st.color.empty()) st.color = colorstyle[0].empty() ? "black" : colorstyle[0];
    if (st.line_mode && !*st.line_mode) st.line_mode = "solid";
    return st;
}

// ---- The page ---------------------------------------------------------------------------------
//
// The page is 4096 units square whatever its pixels. Font sizes are
// fractions of the plot box's nominal smaller side (0.72 of the page), so
// every picture and page has the same proportions. The box itself is what
// the texts around it leave: the title and date line above it, the value
// labels and axis titles beside it, the time labels and the legend below
// it, each measured in the font it is drawn in.

namespace {

constexpr double kPad = 0.015 * kPage;            // from the page's edges
constexpr double kLegendGap = 0.02 * kPage;       // between legend entries
constexpr double kSwatch = 0.01 * kPage;          // a legend box's width
constexpr double kLine = 0.015 * kPage;           // the overlay entry's line
constexpr double kSwatchGap = 0.005 * kPage;      // from a mark to its name
constexpr double kLegendFont = 0.025;
constexpr double kSmallest = 0.6;                 // a text shrinks to fit, never below this share

// Heights of a text of size s about its baseline.
constexpr double kAscent = 1.0, kDescent = 0.3;

}  // namespace

PlotPage::~PlotPage() {
    // Close clears the pointer, so a page that was closed is not deleted a second time here.
    if (plotter_) pl_deletepl_r(plotter_);
}

bool PlotPage::Open(const char *type, FILE *out, const std::string &bitmap) {
    plPlotterParams *params = pl_newplparams();
    // Device parameters are read when the plotter is created, so they must all be set before
    // pl_newpl_r.
    if (!bitmap.empty()) pl_setplparam(params, "BITMAPSIZE", const_cast<char *>(bitmap.c_str()));
    pl_setplparam(params, "PNM_PORTABLE", const_cast<char *>("no"));
    if (std::strcmp(type, "ps") == 0) {
        // A landscape page: a viewport of 10 by 7.5 inches turned a quarter
        // on the letter sheet.
        pl_setplparam(params, "PAGESIZE", const_cast<char *>("letter,xsize=7.5in,ysize=10in"));
        pl_setplparam(params, "ROTATION", const_cast<char *>("90"));
    }
    // A null stream leaves the plotter null and ends in the same failure branch as a device that
    // cannot be opened.
    plotter_ = out ? pl_newpl_r(type, nullptr, out, stderr, params) : nullptr;
    pl_deleteplparams(params);
    if (!plotter_ || pl_openpl_r(plotter_) < 0) {
        std::fprintf(stderr, "%s: error: couldn't open plot device\n", kProgram);
        if (plotter_) pl_deletepl_r(plotter_);
        plotter_ = nullptr;
        return false;
    }
    // From here on coordinates are page units from 0 to 4096 with y pointing up; libplot accepts
    // this mapping only once the page is open.
    pl_fspace_r(plotter_, 0, 0, kPage, kPage);
    pl_erase_r(plotter_);
    drawn_.clear();
    // A reopened page must be planned again, as text widths belong to the plotter that measured
    // them.
    planned_ = false;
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

double PlotPage::Size(double requested) {
    pl_fontname_r(plotter_, "HersheySans");
    // The plotter answers the size it really chose, which may differ from the request. Width and
    // Label work with this current font, so Size has to be called before them.
    size_ = pl_ffontsize_r(plotter_, requested);
    return size_;
}

double PlotPage::Width(const std::string &text) { return text.empty() ? 0 : pl_flabelwidth_r(plotter_, text.c_str()); }

void PlotPage::Label(double x, double y, int h, int v, const std::string &text, double angle) {
    if (text.empty()) return;
    const double w = Width(text), s = size_;
    // Along the text from its anchor, and across it.
    const double a0 = h == 'l' ? 0 : h == 'r' ? -w : -w / 2, a1 = a0 + w;
    // The vertical extent is 1.3 sizes: with 'b' it runs from -0.3 to 1.0 about y, with 't' it
    // hangs below y, and otherwise it is centred on it.
    const double c0 = v == 'b' ? -kDescent * s : v == 't' ? -(kAscent + kDescent) * s : -(kAscent + kDescent) * s / 2;
    const double c1 = c0 + (kAscent + kDescent) * s;
    PlotDrawnItem item{text, 0, 0, 0, 0};
    // At 90 degrees the text runs up the page and its upper side faces left, so the across offsets
    // are subtracted from x and change places. At 270 the along offsets do so instead.
    if (angle == 90) item = {text, x - c1, y + a0, x - c0, y + a1};
    else if (angle == 270) item = {text, x + c0, y - a1, x + c1, y - a0};
    else item = {text, x + a0, y + c0, x + a1, y + c1};
    drawn_.push_back(item);
    if (angle != 0) pl_ftextangle_r(plotter_, angle);
    pl_fmove_r(plotter_, x, y);
    pl_alabel_r(plotter_, h, v, text.c_str());
    // The angle is put back at once, as the next label expects to be level.
    if (angle != 0) pl_ftextangle_r(plotter_, 0);
}

void PlotPage::Plan(const PlotSettings &main, const PlotSettings *overlay, const std::vector<LegendEntry> &legend) {
    // Nothing is drawn here; texts are only measured. The order matters: the margins need label
    // widths, the bottom needs the legend's rows, and the axis titles need the finished height.
    PlotLayout l;
    has_overlay_ = overlay != nullptr;
    const double room = kPage - 2 * kPad;
    // A text shrinks to fit its room, not below kSmallest of its size.
    const auto fitted = [&](double nominal, const std::string &text, double width) {
        double size = Size(nominal);
        const double w = Width(text);
        // Width grows in proportion to size, so the ratio gives the size that fits. A text twice
        // as wide as its room would need half its size and stops at 0.6.
        if (w > width && w > 0) size = Size(std::max(nominal * kSmallest, nominal * width / w));
        return size;
    };

    // Above: the title and the date line.
    const std::string date = PlotDateLine(main.period_start, main.period_end);
    l.title_size = fitted(kFontSize * kBoxSide, main.title, room);
    // The date starts from the title's fitted size, and both are drawn in the smaller result.
    l.title_size = std::min(l.title_size, fitted(l.title_size, date, room));
    l.title_y = kPage - kPad - kAscent * l.title_size;
    l.date_y = l.title_y - 1.5 * l.title_size;

    // Beside: the value labels, and the axis titles turned along the box.
    l.label_size = Size(kFontSize * kBoxSide);
    const auto widest = [&](const PlotSettings &g) {
        double w = 0;
        for (const auto &label : PlotValueLabels(g.y_min, g.y_max)) w = std::max(w, Width(label.second));
        return w;
    };
    const double y_labels = widest(main);
    const double y2_labels = overlay ? widest(*overlay) : 0;
    std::vector<std::string> x_labels;
    if (main.x_step > 0) {
        const double range = main.x_max - main.x_min;
        // These are the ticks that Frame draws; the two loops must agree or the margins are
        // measured for other labels.
        for (double i = std::ceil((main.x_min - 1e-6 * range) / main.x_step);
             i <= std::floor((main.x_max + 1e-6 * range) / main.x_step); ++i)
            x_labels.push_back(PlotTimeLabel(static_cast<std::time_t>(i * main.x_step)));
    }
    double x_label = 0;
    for (const std::string &t : x_labels) x_label = std::max(x_label, Width(t));
    const double label_h = (kAscent + kDescent) * l.label_size;
    l.tick = kTickSize * kBoxSide;
    l.y_label_gap = 0.75 * l.tick;
    const double title_h = (kAscent + kDescent) * l.label_size;
    l.left = kPad + title_h + 0.5 * l.label_size + y_labels + l.y_label_gap;
    // The first time label may be centred on the box's left edge, so half of the widest one must
    // also fit there; the right side is limited in the same way.
    l.left = std::max(l.left, kPad + x_label / 2);
    l.y_title_x = kPad + title_h / 2;
    if (overlay) {
        l.right = kPage - (kPad + title_h + 0.5 * l.label_size + y2_labels + l.y_label_gap);
        l.y2_title_x = kPage - kPad - title_h / 2;
    } else {
        l.right = kPage - kPad;
    }
    l.right = std::min(l.right, kPage - kPad - x_label / 2);

    // Below: the time labels clear of the lowest value labels, then the
    // legend in rows as wide as the page allows, each row centred.
    l.top = l.date_y - kDescent * l.title_size - 0.5 * l.label_size - label_h / 2;
    // A negative offset of 0.65 + 0.15 = 0.8 label sizes: half the height of the lowest value
    // label, then a small gap.
    l.x_label_top = -label_h / 2 - 0.15 * l.label_size;   // from the box's bottom
    double legend_size = Size(kLegendFont * kBoxSide);
    std::vector<std::vector<std::size_t>> rows;
    std::vector<double> widths;
    // Each pass cuts the size to 0.85 down to the floor of 0.6, normally reached after four cuts.
    // The fixed count ends the loop even if the font's real size stays above the floor.
    for (int attempt = 0; attempt < 8; ++attempt) {
        rows.assign(1, {});
        widths.assign(1, 0);
        for (std::size_t k = 0; k < legend.size(); ++k) {
            const double w = (legend[k].line ? kLine : kSwatch) + kSwatchGap + Width(legend[k].name);
            const double add = rows.back().empty() ? w : kLegendGap + w;
            // A row that is still empty takes any entry, so a name wider than the page gets a row
            // of its own instead of opening rows forever.
            if (!rows.back().empty() && widths.back() + add > room) {
                rows.emplace_back();
                widths.push_back(0);
            }
            widths.back() += rows.back().empty() ? w : kLegendGap + w;
            rows.back().push_back(k);
        }
        // At most a fifth of the page for the legend: smaller names first.
        if (rows.size() * 1.4 * legend_size <= 0.2 * kPage || legend_size <= kLegendFont * kBoxSide * kSmallest) break;
        legend_size = Size(std::max(kLegendFont * kBoxSide * kSmallest, legend_size * 0.85));
    }
    l.legend_size = legend_size;
    l.legend_row = 1.4 * legend_size;
    // An empty legend still leaves one empty row in the list, so its height is forced to 0.
    const double legend_h = legend.empty() ? 0 : rows.size() * l.legend_row;
    l.bottom = kPad + legend_h + 0.5 * l.label_size - l.x_label_top + label_h;
    // Places are stored by entry, not by row, so Legend can look them up with the entry's own
    // index.
    l.legend.assign(legend.size(), {0, 0, 0});
    for (std::size_t r = 0; r < rows.size(); ++r) {
        double x = (kPage - widths[r]) / 2;
        // Put together with the bottom computed above, the last row's baseline comes out at kPad +
        // 0.35 legend sizes, just clear of the page's lower edge.
        const double baseline = l.bottom + l.x_label_top - label_h - 0.5 * l.label_size - (r + 1) * l.legend_row +
                                kDescent * legend_size + 0.05 * legend_size;
        for (std::size_t k : rows[r]) {
            const double mark = legend[k].line ? kLine : kSwatch;
            l.legend[k] = {x + mark + kSwatchGap, baseline, x};
            x += mark + kSwatchGap + Width(legend[k].name) + kLegendGap;
        }
    }

    // The axis titles shrink to the box's height.
    l.y_title_size = fitted(kFontSize * kBoxSide, main.y_label, l.top - l.bottom);
    l.y2_title_size = overlay ? fitted(kFontSize * kBoxSide, overlay->y_label, l.top - l.bottom) : 0;
    layout_ = l;
    planned_ = true;
}

double PlotPage::X(double v) const {
    const double range = s_.x_max - s_.x_min;
    // The limits come from the current settings and the edges from the plan; an empty range puts
    // the value on the left edge.
    return layout_.left + (range > 0 ? (v - s_.x_min) / range : 0) * (layout_.right - layout_.left);
}

double PlotPage::Y(double v) const {
    // An overlay brings its own limits but shares the planned box, so the same height stands for
    // different values on the two scales.
    const double range = s_.y_max - s_.y_min;
    return layout_.bottom + (range > 0 ? (v - s_.y_min) / range : 0) * (layout_.top - layout_.bottom);
}

void PlotPage::Graph(const PlotSettings &settings, const std::vector<PlotPoint> &points) {
    // The limits are adjusted on a copy, so the caller's settings stay as they were.
    s_ = settings;
    if (s_.y_min > s_.y_max) std::swap(s_.y_min, s_.y_max);
    if (s_.y_min == s_.y_max) {
        std::fprintf(stderr, "%s: separating identical upper and lower y limits\n", kProgram);
        // An empty range has no scale and no ticks, so limits of 5 and 5 become 4 and 6.
        s_.y_min -= 1;
        s_.y_max += 1;
    }
    if (s_.x_min == s_.x_max) {
        std::fprintf(stderr, "%s: separating identical upper and lower x limits\n", kProgram);
        s_.x_min -= 1;
        s_.x_max += 1;
    }
    // This plan knows neither an overlay nor a legend; a page with either needs its own call to
    // Plan before the first graph.
    if (!planned_) Plan(s_, nullptr, {});
    pl_savestate_r(plotter_);
    Frame();
    first_point_ = true;
    for (const PlotPoint &p : points) Point(p);
    // The last polyline is ended while its own colour and width are still in force.
    pl_endpath_r(plotter_);
    pl_restorestate_r(plotter_);
}

void PlotPage::Frame() {
    plPlotter *pl = plotter_;
    const PlotLayout &l = layout_;
    pl_savestate_r(pl);
    pl_pencolorname_r(pl, "black");
    // A negative width asks libplot for its default line width.
    pl_flinewidth_r(pl, -1);
    pl_linemod_r(pl, "solid");
    pl_filltype_r(pl, 0);
    const double mid = (l.left + l.right) / 2;

    // Title and date line (the main graph's).
    if (!s_.y_axis_right && !s_.title.empty()) {
        Size(l.title_size);
        Label(mid, l.title_y, 'c', 'b', s_.title);
        Label(mid, l.date_y, 'c', 'b', PlotDateLine(s_.period_start, s_.period_end));
    }
    pl_fbox_r(pl, l.left, l.bottom, l.right, l.top);

    Size(l.label_size);
    // Time axis: ticks on multiples of the step since the epoch (the
    // overlay's are the main graph's).
    int x_labels = 0;
    if (s_.x_step > 0 && !s_.y_axis_right) {
        const double range = s_.x_max - s_.x_min;
        const double first = std::ceil((s_.x_min - 1e-6 * range) / s_.x_step);
        const double last = std::floor((s_.x_max + 1e-6 * range) / s_.x_step);
        for (double i = first; i <= last; ++i) {
            const double v = i * s_.x_step;
            const double x = X(v);
            Label(x, l.bottom + l.x_label_top, 'c', 't', PlotTimeLabel(static_cast<std::time_t>(v)));
            ++x_labels;
            pl_fline_r(pl, x, l.top, x, l.top - l.tick);
            pl_fline_r(pl, x, l.bottom, x, l.bottom + l.tick);
        }
    }
    // Value axis: the main graph's on the left (and on the right when no
    // overlay has a scale there), the overlay's on the right.
    int y_labels = 0;
    for (const auto &[v, label] : PlotValueLabels(s_.y_min, s_.y_max)) {
        const double y = Y(v);
        if (s_.y_axis_right) {
            Label(l.right + l.y_label_gap, y, 'l', 'c', label);
            pl_fline_r(pl, l.right, y, l.right - l.tick, y);
        } else {
            Label(l.left - l.y_label_gap, y, 'r', 'c', label);
            pl_fline_r(pl, l.left, y, l.left + l.tick, y);
            if (!has_overlay_) pl_fline_r(pl, l.right, y, l.right - l.tick, y);
        }
        ++y_labels;
    }
    // The value axis title, turned along the box.
    if (!s_.y_label.empty()) {
        Size(s_.y_axis_right ? l.y2_title_size : l.y_title_size);
        Label(s_.y_axis_right ? l.y2_title_x : l.y_title_x, (l.bottom + l.top) / 2, 'c', 'c', s_.y_label,
              s_.y_axis_right ? 270 : 90);
    }
    pl_flushpl_r(pl);
    pl_restorestate_r(pl);
    // The warning is given once for a page object, even if it is opened again. An overlay draws no
    // time labels, so only its value labels are counted.
    if (!warned_ticks_ && ((!s_.y_axis_right && x_labels < 3) || y_labels < 3)) {
        warned_ticks_ = true;
        std::fprintf(stderr, "%s: too few labelled axis ticks, adjust tick spacing manually\n", kProgram);
    }
}

void PlotPage::Point(const PlotPoint &p) {
    plPlotter *pl = plotter_;
    if (!p.pen_down || first_point_) {
        // The old path is ended before the attributes change, so that they apply to the new
        // polyline alone.
        pl_endpath_r(pl);
        const PlotStyle st = PlotStyleOf(p.line_mode);
        if (st.line_mode) pl_linemod_r(pl, st.line_mode);
        pl_colorname_r(pl, st.color.c_str());
        pl_flinewidth_r(pl, p.line_width * kPage);
        // In libplot 0 means no fill, 1 full colour and 65535 white. A fraction of 1 gives 1, 0.5
        // gives 32768 and 0 gives 65535, while a negative fraction turns filling off.
        pl_filltype_r(pl, p.fill_fraction < 0 ? 0 : static_cast<int>(std::lround((1 - p.fill_fraction) * 65534)) + 1);
    }
    const PlotBox box{s_.x_min, s_.x_max, s_.y_min, s_.y_max};
    // For a first point the previous position is stale, but the result is then ignored by the test
    // below.
    const ClipResult c = ClipSegment(box, prev_x_, prev_y_, p.x, p.y);
    // The unclipped point is kept, so the next segment is cut from its true start.
    prev_x_ = p.x;
    prev_y_ = p.y;
    if (c.visible && p.pen_down && p.line_mode > 0 && !first_point_) {
        if (!c.start_moved) {
            // The pen already stands at an unmoved start, so the path simply goes on, as far as
            // the edge if the end was cut.
            pl_fcont_r(pl, X(c.x1), Y(c.y1));
        } else if (!c.end_moved) {
            // The start was outside, so the path resumes where the segment enters the box.
            pl_fmove_r(pl, X(c.x0), Y(c.y0));
            pl_fcont_r(pl, X(c.x1), Y(c.y1));
        } else {
            pl_fmove_r(pl, X(p.x), Y(p.y));
        }
    } else {
        // Pen-up points, segments out of view and modes of 0 or below only move the pen.
        pl_fmove_r(pl, X(p.x), Y(p.y));
    }
    first_point_ = false;
}

void PlotPage::Legend(const std::vector<LegendEntry> &entries) {
    plPlotter *pl = plotter_;
    const PlotLayout &l = layout_;
    pl_savestate_r(pl);
    // The names were placed by their widths in this size, so another one would make them overlap
    // or drift apart.
    Size(l.legend_size);
    // Entries are matched to places by index, so they must be the list given to Plan, in the same
    // order; entries without a place are not drawn.
    for (std::size_t k = 0; k < entries.size() && k < l.legend.size(); ++k) {
        const LegendEntry &e = entries[k];
        const PlotLayout::Place &at = l.legend[k];
        const double mid = at.y + 0.35 * l.legend_size;   // halfway up the name's capitals
        pl_linemod_r(pl, "solid");
        if (e.line) {
            pl_filltype_r(pl, 0);
            pl_pencolorname_r(pl, e.color.c_str());
            pl_fline_r(pl, at.mark_x, mid, at.mark_x + kLine, mid);
            // The mark is recorded with an empty text, and the line is given a little height so
            // that its box has an area.
            drawn_.push_back({"", at.mark_x, mid - 0.1 * l.legend_size, at.mark_x + kLine, mid + 0.1 * l.legend_size});
        } else {
            pl_filltype_r(pl, 1);
            pl_colorname_r(pl, e.color.c_str());
            const double half = 0.4 * l.legend_size;
            pl_fbox_r(pl, at.mark_x, mid - half, at.mark_x + kSwatch, mid + half);
            drawn_.push_back({"", at.mark_x, mid - half, at.mark_x + kSwatch, mid + half});
        }
        pl_filltype_r(pl, 0);
        // The mark left its own colour set, and the name is to be drawn in black.
        pl_colorname_r(pl, "black");
        Label(at.x, at.y, 'l', 'b', e.name);
    }
    pl_restorestate_r(pl);
}
