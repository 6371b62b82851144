// The range of the period the graph window shows and the pointer readout.
#include <cstdio>
#include <string>
#include <vector>

#include "di_graph_window.h"
#include "lib_dates.h"
#include "xrt_graph.h"

// Turns a span of chart points into axis limits, a scroll bar position and a dated title, and a
// pointer position into a line of text. diShowRange clamps the span, converts its ends to times
// and stores dates and title in this shared state before it updates the widgets. Times are counted
// from time_base, so that must be set before a range is shown or a readout is made. diReadoutText
// changes nothing: it takes the main graph's values from its chart and the overlay's from
// overlay_data, which must have been filled already.
DiGraphWindowState di_graph_win;

namespace {

// The local time of a point as the window writes it (at most 80 characters).
std::string range_format_time(std::time_t when, const char *format) {
    struct tm local {};
    localtime_r(&when, &local);
    char text[81];
    if (!LibStrftime(text, sizeof text, format, &local)) return {};
    return text;
}

// The readout format (a trace name, then a value) filled in.
std::string range_format_value(const std::string &format, const std::string &name, double value) {
    if (format.empty()) return {};
    // The first call only measures, the second writes into a buffer with one byte more for the
    // terminator, which is then cut off. The format must take a string and then a double, in that
    // order.
    const int size = std::snprintf(nullptr, 0, format.c_str(), name.c_str(), value);
    if (size <= 0) return {};
    std::string text(static_cast<std::size_t>(size) + 1, '\0');
    std::snprintf(text.data(), text.size(), format.c_str(), name.c_str(), value);
    text.resize(static_cast<std::size_t>(size));
    return text;
}

}  // namespace

std::string diLocalTimeText(std::time_t when, const char *format) { return range_format_time(when, format); }

// One slot is a minute: x = 90 lies 5400 seconds after time_base. Fractions of a second are
// dropped.
std::time_t diSlotToTime(double x) {
    return static_cast<std::time_t>(static_cast<double>(di_graph_win.time_base) + x / (1.0 / 60.0));
}

// The count is settled first because the limit for the start depends on it. With 100 points, a
// start of 95 and a count of 10 give a start of 90.
void diClampRange(int n, int *first, int *count) {
    if (*count > n) {
        *count = n;
    } else if (*count < 2) {
        *count = 2;
    }
    if (*first > n - *count) {
        *first = n - *count;
    } else if (*first < 0) {
        *first = 0;
    }
    // A chart of fewer than two points still starts at its first point.
    if (*first < 0) *first = 0;
}

const char *diRangeTitleFormat(int count) {
    // With one-minute slots the limits are 1, 14 and 31 days. A count of 1442 gives a span of 1440
    // and still a day title; 1443 gives a week title.
    const int span = count - 2;
    if (span <= 1440) return "%A %B %d";
    if (span <= 20160) return "%B Week # %W";
    if (span <= 44640) return "%B %Y";
    return "%Y";
}

// Replaces every text attached to the graph by one centred at the top of the plotted area. The
// axis limits are read from the widget, so they must be set before this call.
void diSetGraphTitleText(Widget graph, const char *const *lines) {
    if (!graph) return;
    if (XrtTextHandle *handles = XrtGetTextHandles(graph)) {
        for (XrtTextHandle *h = handles; *h; ++h) XrtTextDestroy(*h);
        XtFree(reinterpret_cast<char *>(handles));
    }
    float x_min = 0, x_max = 0, y_max = 0;
    XtVaGetValues(graph, xrtXAxisMin, &x_min, xrtXAxisMax, &x_max, xrtYAxisMax, &y_max, nullptr);
    std::vector<char *> copies;
    std::vector<std::string> texts;
    for (const char *const *line = lines; line && *line; ++line) texts.emplace_back(*line);
    // The pointers are taken once all the strings are in place, since growth of the vector could
    // move them.
    for (std::string &t : texts) copies.push_back(t.data());
    copies.push_back(nullptr);
    XrtTextDesc desc{};
    desc.attach_type = XRT_TEXT_ATTACH_VALUE;
    desc.set = 1;
    desc.x = (static_cast<double>(x_min) + x_max) / 2;
    desc.y = y_max;
    if (graph == di_graph_win.graph) {
        di_graph_win.title_x = static_cast<float>(desc.x);
        di_graph_win.title_y = y_max;
    }
    desc.anchor = 16;   // north
    desc.strings = copies.data();
    XrtTextCreate(graph, &desc);
}

void diShowRange(GraphDescriptor *descriptor, int first, int count) {
    if (!descriptor || !descriptor->chart_data) return;
    const DiChartData &chart = *descriptor->chart_data;
    const int n = chart.npoints;
    if (n <= 0) return;
    diClampRange(n, &first, &count);
    const float *x = chart.X(0);
    const double x_first = x ? x[first] : first;

    const std::time_t start = diSlotToTime(static_cast<int>(x_first));
    // A span of count points reaches count - 1 slots past its first.
    const std::time_t end = diSlotToTime(static_cast<int>(x_first + count - 1.0));
    localtime_r(&start, &di_graph_win.range_start);
    localtime_r(&end, &di_graph_win.range_end);
    // The title is dated by the middle of the span, so a month's view that begins a little early
    // still names that month.
    const std::time_t middle = diSlotToTime(static_cast<int>(x_first + count / 2));
    di_graph_win.title_line = descriptor->title + " - " + range_format_time(middle, diRangeTitleFormat(count));

    if (di_graph_win.scroll) {
        // The slider and both steps are one span wide, so each step moves on to the next span.
        XtVaSetValues(di_graph_win.scroll, XmNsliderSize, count, XmNincrement, count, XmNpageIncrement, count,
                      XmNvalue, first, nullptr);
    }
    if (di_graph_win.graph) {
        // Repainting is held back until the limits and the title are both set, so the chart is
        // drawn once.
        XtVaSetValues(di_graph_win.graph, xrtXAxisMin, XrtFloatToArgVal(static_cast<float>(first)), xrtXAxisMax,
                      XrtFloatToArgVal(static_cast<float>(first + count - 1)), xrtRepaint, 0, nullptr);
        const char *lines[] = {di_graph_win.title_line.c_str(), nullptr};
        diSetGraphTitleText(di_graph_win.graph, lines);
        XtVaSetValues(di_graph_win.graph, xrtRepaint, 1, nullptr);
    }
}

std::string diReadoutText(const DiGraphSet &set, double x, int form_width, const std::string &main_label) {
    std::string text;
    const GraphDescriptor *current = set.current;
    const DiChartData *chart = current ? current->chart_data : nullptr;
    const int n = chart ? chart->npoints : 0;
    const float *xs = chart ? chart->X(0) : nullptr;
    // The index is the distance from the chart's first x value, held within the chart; a pointer
    // outside it reads the first or last point.
    int i = static_cast<int>(x - (xs ? xs[0] : 0.0f));
    if (i > n - 1) i = n - 1;
    if (i < 0) i = 0;
    const float *set0 = chart && n > 0 ? chart->Set(0) : nullptr;

    if (set0 && set0[i] > 0) {
        text = "Date: " + range_format_time(diSlotToTime(static_cast<int>(x)), "%a %b %d %H:%M %Z %Y") + "^";
    }
    // A negative first value means no data. Above zero the date is shown; at zero the values
    // follow without a date.
    if (!set0 || set0[i] < 0) return text + "No Data^ ";

    const int width = (form_width - 20) / 10;
    if (!main_label.empty()) text += main_label + ": ";
    std::size_t line_start = text.size();
    const auto wrap = [&] {
        // The length is tested before a piece is added, so a line may run past the width by its
        // last piece. The cast keeps the comparison signed: a very narrow form gives a negative
        // width.
        if (static_cast<int>(text.size() - line_start) > width) {
            line_start = text.size();
            text += "^  ";
        }
    };
    int traces = 0;
    while (traces < DI_MAX_TRACES && chart->Set(traces)) ++traces;
    for (int j = 0; j < traces; ++j) {
        wrap();
        const float own = chart->Set(j)[i];
        const bool last = j == traces - 1;
        // Mode 0 holds running sums, so the next set is taken off to get the trace's own value: 10
        // over 5 reads 5. The last trace has nothing below it.
        const double value = !last && set.stack_mode == 0 ? own - chart->Set(j + 1)[i] : own;
        text += range_format_value(current->readout_format, current->trace_names[static_cast<std::size_t>(j)], value);
    }
    wrap();
    if (set.overlay && set.overlay_data && set.overlay_data->Set(0)) {
        const DiChartData &overlay = *set.overlay_data;
        // The overlay may have fewer points than the main graph; its last point then stands in.
        // Its values are already its own, so nothing is subtracted.
        const int k = i < overlay.npoints ? i : overlay.npoints - 1;
        if (k >= 0) {
            text += range_format_value(set.overlay->readout_format, set.overlay->trace_names[0],
                                       overlay.Set(0)[k]);
        }
    }
    return text + " ";
}
