// Setting up the graph window's chart widget: its one resource list, fonts
// and colours.
#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "di_graph_window.h"
#include "xrt_graph.h"

namespace {

// Font lists by name, loaded once per process: the widget keeps the list it
// is given, so a list stays alive as long as any graph may show it.
struct WidgetFont {
    XmFontList list;
    // Kept beside the list, with its display, because XFreeFont needs both when the lists are
    // freed.
    XFontStruct *font;
    Display *display;
};
std::map<std::string, WidgetFont> &widget_font_lists() {
    // Made on first use, so it is ready no matter which caller comes first.
    static std::map<std::string, WidgetFont> lists;
    return lists;
}

}  // namespace

// Must run only when no graph still shows these lists; the chart's destroy callback is what calls
// it here. Clearing the map matters as much as freeing: a stale entry would hand out a freed list
// at the next load.
void diFreeFontLists() {
    for (auto &[name, entry] : widget_font_lists()) {
        XmFontListFree(entry.list);
        XFreeFont(entry.display, entry.font);
    }
    widget_font_lists().clear();
}

// Returns the stored list for a name or loads it. The list belongs to the map, so callers must not
// free it. Null comes back without an anchor, or when neither the named font nor "fixed" can be
// loaded.
XmFontList diLoadFontList(Widget anchor, const char *name) {
    if (!anchor) return nullptr;
    const std::string key = name ? name : "";
    auto &lists = widget_font_lists();
    if (const auto found = lists.find(key); found != lists.end()) return found->second.list;
    Display *display = XtDisplay(anchor);
    XFontStruct *font = key.empty() ? nullptr : XLoadQueryFont(display, key.c_str());
    // An empty name comes straight here; an unknown one falls back to the same font.
    if (!font) font = XLoadQueryFont(display, "fixed");
    if (!font) return nullptr;
    XmFontList list = XmFontListCreate(font, const_cast<char *>(XmFONTLIST_DEFAULT_TAG));
    // Stored under the name asked for, even when "fixed" took its place, so an unknown font is
    // looked up on the server only once.
    lists.emplace(key, WidgetFont{list, font, display});
    return list;
}

namespace {

// The overlay's style lists and the marker's styles.
const DiDataStyle *widget_overlay_black[] = {&DiBlack, nullptr};
const DiDataStyle *widget_overlay_dark_blue[] = {&DiDarkBlue, nullptr};
const DiDataStyle widget_marker_yellow{"Yellow", 2, 2, 1, 1, "black", 7};
const DiDataStyle widget_marker_dark_blue{"DarkBlue", 2, 2, 1, 1, "black", 7};

// The largest value of sets first .. last - 1 over every point, from 0.
float widget_largest(const DiChartData &chart, int first, int last) {
    // Starting from 0 means that sets with only negative values, or with no points, give 0.
    float largest = 0.0f;
    for (int k = first; k < last; ++k) {
        const float *values = chart.Set(k);
        if (!values) break;
        for (int i = 0; i < chart.Points(k); ++i) largest = std::max(largest, values[i]);
    }
    return largest;
}

// The trace names as a null-ended list; the texts stay in the descriptor.
void widget_labels(const GraphDescriptor *descriptor, std::vector<char *> *labels) {
    labels->clear();
    if (descriptor) {
        for (const std::string &name : descriptor->trace_names) {
            // The list ends at the first empty name; names after a gap are not shown.
            if (name.empty()) break;
            labels->push_back(const_cast<char *>(name.c_str()));
        }
    }
    labels->push_back(nullptr);
}

// These live as long as the process because the chart is given their addresses. There is one for
// each axis, so filling the overlay's names does not disturb the main graph's.
std::vector<char *> widget_set_labels, widget_set_labels2;

}  // namespace

// Only mode 1, which the grey scheme sets, draws the overlay in black; all other modes get dark
// blue.
const DiDataStyle **diOverlayStyles(int overlay_line_mode) {
    return overlay_line_mode == 1 ? widget_overlay_black : widget_overlay_dark_blue;
}

const DiDataStyle *diMarkerStyle(int scheme) { return scheme == 1 ? &widget_marker_yellow : &widget_marker_dark_blue; }

// Picks the tops of both vertical axes. A positive limit in a descriptor wins, otherwise the
// largest value found counts. Without a current graph the range keeps its initial values.
DiGraphYRange diGraphYRange(const DiGraphSet &set, const DiGraphSettings &settings) {
    DiGraphYRange range;
    const GraphDescriptor *current = set.current;
    if (!current) return range;
    range.y_min = current->y_min;
    // With neither a limit nor data the top stays equal to the bottom.
    range.y_max = range.y_min;
    const DiChartData *chart = current->chart_data;
    const bool has_sets = chart && chart->Set(0);
    if (current->y_max > 0) {
        range.y_max = current->y_max;
    } else if (has_sets) {
        // In stacked mode set 0 already includes the others, so its largest value is the top of
        // the stack. With 10, 5, 2 stacked the top is 10; the same traces unstacked are 5, 3, 2
        // and the top is 5.
        range.y_max = settings.stack_mode == 0 ? widget_largest(*chart, 0, 1) : widget_largest(*chart, 0, chart->nsets);
    }
    // The second axis follows the first unless the overlay has a limit or data of its own.
    range.y2_max = range.y_max;
    if (const GraphDescriptor *overlay = set.overlay) {
        if (overlay->y_max > 0) {
            range.y2_max = overlay->y_max;
        } else if (has_sets && set.overlay_data) {
            range.y2_max = widget_largest(*set.overlay_data, 0, 1);
        }
        // Doubling the second axis keeps the overlay in the lower half: a largest value of 50
        // gives an axis to 100. This depends on the main graph having a companion, whichever
        // overlay is shown.
        if (current->companion) range.y2_max *= 2;
    }
    return range;
}

// Builds one resource list and uses it either to create the chart, when create is 1, or to update
// the existing one. Without a set, settings or a current graph it changes nothing and returns the
// chart there is. The descriptors' texts and styles go in by address, so they must outlive their
// use by the chart.
Widget diSetupGraphWidget(Widget parent, int create, int set_time_axis, DiGraphSet *set, DiGraphSettings *settings) {
    if (!set || !settings || !set->current) return di_graph_win.graph;
    const GraphDescriptor &current = *set->current;
    const DiGraphYRange y = diGraphYRange(*set, *settings);
    // Resource values are integers in size and type, so a float has to be packed into one; a plain
    // cast would cut off its fraction.
    const auto f = [](double value) { return XrtFloatToArgVal(static_cast<float>(value)); };
    const auto s = [](const std::string &text) { return reinterpret_cast<XtArgVal>(text.c_str()); };
    std::vector<Arg> args;
    const auto add = [&args](const char *name, XtArgVal value) {
        Arg arg;
        XtSetArg(arg, const_cast<char *>(name), value);
        args.push_back(arg);
    };
    if (set_time_axis) {
        add(xrtTimeBase, static_cast<XtArgVal>(set->start_time));
        add(xrtTimeFormat, reinterpret_cast<XtArgVal>("%b %Y"));
        add(xrtTimeUnit, 2);
        // The set's times are in seconds and the axis runs in minutes, so 7200 becomes 120.
        add(xrtXAxisMax, f(static_cast<double>(set->end_time) / 60.0));
        add(xrtXMax, f(static_cast<double>(set->end_time) / 60.0));
        add(xrtXAxisMin, f(static_cast<double>(set->start_time) / 60.0));
        add(xrtXMin, f(static_cast<double>(set->start_time) / 60.0));
        add(xrtXOrigin, f(static_cast<double>(set->start_time) / 60.0));
    }
    // With an overlay this resource is listed again further down with 2; the later entry is the
    // one that holds.
    add(xrtFrontDataset, 1);
    // The chart type has to match the data, since in mode 0 the sets are running sums and
    // otherwise single values.
    add(xrtType, set->stack_mode == 0 ? 5 : 1);
    add(xrtYTitle, s(current.y_title));
    widget_labels(&current, &widget_set_labels);
    add(xrtSetLabels, reinterpret_cast<XtArgVal>(widget_set_labels.data()));
    add(xrtDataStyles, reinterpret_cast<XtArgVal>(current.trace_styles.data()));
    add(xrtYAxisMax, f(y.y_max));
    add(xrtYAxisMin, f(y.y_min));
    add(xrtYMax, f(y.y_max));
    add(xrtYMin, f(y.y_min));
    add(xrtYOrigin, f(0.0));
    add(xrtYPrecision, -1);
    add(xrtYNum, f(20.0));
    add(xrtYTick, f(10.0));
    add(xrtAxisBoundingBox, 1);
    // Fonts are loaded through the parent because the chart itself does not exist yet when it is
    // being created.
    add(xrtAxisFont, reinterpret_cast<XtArgVal>(diLoadFontList(parent, settings->axis_font.c_str())));
    add(xrtHeaderBackgroundColor, s(settings->heading_bg));
    add(xrtGraphBackgroundColor, s(settings->graph_bg));
    add(xrtBackgroundColor, s(settings->bg));
    add(xrtLegendBackgroundColor, s(settings->legend_bg));
    add(xrtDataAreaBackgroundColor, s(settings->dataarea_bg));
    add(xrtMarkerDataStyle, reinterpret_cast<XtArgVal>(&widget_marker_yellow));
    add(xrtBarClusterOverlap, 100);
    add(xrtBarClusterWidth, 50);
    add(xrtDoubleBuffer, 1);
    add(xrtFooterAdjust, 3);
    add(xrtFooterBorder, 0);
    add(xrtFooterFont, reinterpret_cast<XtArgVal>(diLoadFontList(parent, settings->footer_font.c_str())));
    add(xrtFooterForegroundColor, s(settings->footer_fg));
    add(xrtLegendForegroundColor, s(settings->legend_fg));
    add(xrtFooterStrings, 0);
    add(xrtForegroundColor, s(settings->fg));
    add(xrtGraphBorder, settings->graph_border_style);
    add(xrtGraphForegroundColor, s(settings->graph_fg));
    add(xrtGraphDepth, 0);
    add(xrtGraphInclination, 0);
    add(xrtGraphRotation, 0);
    add(xrtInvertOrientation, 0);
    add(xrtLegendXUseDefault, 1);
    add(xrtLegendYUseDefault, 1);
    add(xrtLegendAnchor, 32);
    add(xrtLegendBorder, settings->legend_border_style);
    add(xrtLegendBorderWidth, settings->legend_border_width);
    add(xrtLegendFont, reinterpret_cast<XtArgVal>(diLoadFontList(parent, settings->legend_font.c_str())));
    add(xrtLegendOrientation, 2);
    add(xrtLegendShow, 1);
    add(xrtOtherLabel, reinterpret_cast<XtArgVal>("Other"));
    add(xrtPieMinSlices, 1);
    add(xrtPieOrder, 3);
    add(xrtPieThresholdMethod, 1);
    add(xrtPieThresholdValue, f(0.0));
    add(xrtPointLabels, 0);
    add(xrtPointLabels2, 0);
    for (const char *name : {xrtXAnnoPlacement, xrtXAxisLogarithmic, xrtXAxisReversed, xrtXNumMethod,
                             xrtXOriginPlacement, xrtYAnnoPlacement, xrtYAnnotationMethod, xrtY2AxisReversed,
                             xrtYAxisLogarithmic, xrtYAxisReversed, xrtYNumMethod, xrtYOriginPlacement,
                             xrtY2AnnotationMethod, xrtY2AxisLogarithmic, xrtY2NumMethod}) {
        add(name, 0);
    }
    add(xrtXAnnotationMethod, 3);
    add(xrtXAnnotationRotation, 1);
    add(xrtXAxisShow, 1);
    add(xrtXGrid, f(0.0));
    add(xrtXNum, f(0.0));
    add(xrtXPrecision, 1);
    add(xrtXTick, f(0.0));
    add(xrtXTitle, 0);
    add(xrtXTitleRotation, 1);
    add(xrtYAnnotationRotation, 1);
    add(xrtYAxisShow, 1);
    add(xrtYGrid, f(0.0));
    add(xrtY2AnnotationRotation, 1);
    add(xrtY2TitleRotation, 3);
    add(xrtYTitleRotation, 2);
    add(xrtDataStyles2, reinterpret_cast<XtArgVal>(widget_overlay_black));
    add(xrtDataStylesUseDefault, 0);
    for (const char *name : {xrtFooterXUseDefault, xrtFooterYUseDefault, xrtGraphMarginBottomUseDefault,
                             xrtGraphMarginLeftUseDefault, xrtGraphMarginRightUseDefault, xrtGraphMarginTopUseDefault,
                             xrtGraphHeightUseDefault, xrtGraphWidthUseDefault, xrtGraphYUseDefault,
                             xrtHeaderXUseDefault, xrtHeaderYUseDefault}) {
        add(name, 1);
    }
    // The graph area is the chart's to lay out: it follows the window.
    add(xrtMarkerDataStyleUseDefault, 0);
    for (const char *name : {xrtOtherDataStyleUseDefault, xrtTimeFormatUseDefault, xrtXAxisMaxUseDefault,
                             xrtXAxisMinUseDefault, xrtXGridDataStyleUseDefault, xrtXGridUseDefault,
                             xrtXMaxUseDefault, xrtXMinUseDefault, xrtXNumUseDefault, xrtXOriginUseDefault,
                             xrtXTickUseDefault, xrtY2AxisMaxUseDefault, xrtY2AxisMinUseDefault, xrtY2MaxUseDefault,
                             xrtY2MinUseDefault, xrtY2NumUseDefault, xrtY2PrecisionUseDefault, xrtY2TickUseDefault,
                             xrtYAxisMaxUseDefault, xrtYAxisMinUseDefault, xrtYGridDataStyleUseDefault,
                             xrtYNumUseDefault, xrtYPrecisionUseDefault, xrtYTickUseDefault}) {
        add(name, 1);
    }
    // The values of these were given above, so the chart's own defaults are switched off for them;
    // otherwise it would choose its own vertical limits and origin.
    for (const char *name : {xrtXPrecisionUseDefault, xrtYGridUseDefault, xrtYMaxUseDefault, xrtYMinUseDefault,
                             xrtYOriginUseDefault}) {
        add(name, 0);
    }
    if (!set->overlay) {
        // The chart keeps the texts it is given: nothing may point into an
        // earlier overlay, whose descriptor can go with its menu copy.
        add(xrtY2AxisShow, 0);
        // Leaves just the null that ends the list, so no overlay names remain.
        widget_labels(nullptr, &widget_set_labels2);
        add(xrtSetLabels2, reinterpret_cast<XtArgVal>(widget_set_labels2.data()));
        add(xrtY2Title, reinterpret_cast<XtArgVal>(""));
    } else {
        const GraphDescriptor &overlay = *set->overlay;
        add(xrtY2AxisShow, 1);
        add(xrtDataStyles2UseDefault, 0);
        add(xrtDataStyles2, reinterpret_cast<XtArgVal>(diOverlayStyles(settings->overlay_line_mode)));
        widget_labels(&overlay, &widget_set_labels2);
        add(xrtSetLabels2, reinterpret_cast<XtArgVal>(widget_set_labels2.data()));
        add(xrtY2AxisMax, f(y.y2_max));
        // Both axes start at the same minimum, so the overlay and the main graph share a base
        // line.
        add(xrtY2AxisMin, f(y.y_min));
        add(xrtY2Max, f(y.y2_max));
        add(xrtY2Min, f(y.y_min));
        add(xrtY2Title, s(overlay.y_title));
        add(xrtType2, 1);
        add(xrtFrontDataset, 2);
    }
    const auto count = static_cast<Cardinal>(args.size());
    if (create == 1) {
        di_graph_win.graph = XtCreateManagedWidget("taxis", xtXrtGraphWidgetClass, parent, args.data(), count);
        // The font lists go with the graph that shows them.
        XtAddCallback(di_graph_win.graph, XmNdestroyCallback, [](Widget, XtPointer, XtPointer) { diFreeFontLists(); },
                      nullptr);
    } else if (di_graph_win.graph) {
        // Only an update raises the window; a newly created chart is left to the caller to show.
        XtSetValues(di_graph_win.graph, args.data(), count);
        DiExposeGraph(0);
    }
    return di_graph_win.graph;
}

// Lets Xt convert a colour name to a pixel for this widget and falls back to black when the name
// cannot be converted. The widget and the name must not be null.
Pixel diColorPixel(Widget widget, const char *name) {
    Display *display = XtDisplay(widget);
    Pixel pixel = BlackPixel(display, DefaultScreen(display));
    // The size counts the terminator, because the converter is given a C string.
    XrmValue from{static_cast<unsigned>(std::strlen(name) + 1), const_cast<XPointer>(name)};
    // Xt writes into this variable, and the size tells it how much room there is.
    XrmValue to{sizeof pixel, reinterpret_cast<XPointer>(&pixel)};
    if (!XtConvertAndStore(widget, XtRString, &from, XtRPixel, &to)) return BlackPixel(display, DefaultScreen(display));
    return pixel;
}

int DiExposeGraph(int value) {
    // Before the shell is realized it has no window to raise. The argument plays no part and is
    // handed back unchanged.
    if (di_graph_win.shell && XtIsRealized(di_graph_win.shell)) XRaiseWindow(XtDisplay(di_graph_win.shell), XtWindow(di_graph_win.shell));
    return value;
}
