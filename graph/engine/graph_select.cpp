// Finding the graph and its overlay in the built tree, and the graph's
// structure: traces, scales and period.
#include <algorithm>
#include <cctype>
#include <cstring>

#include "di_driver.h"
#include "lib_message.h"
#include "tezo_graph.h"

namespace {

int graph_fail(const char *text) {
    LibMessage("UNDEFINED", text);
    return CLGF_FAILED;
}

// Clamps the first (total) trace at 0, zeroes every trace's ends and answers
// the y maximum: the graph's own x 1.1, else the largest total x 1.1, else 1.
double graph_prepare(GraphDescriptor &d, bool all_traces) {
    // This changes the chart's own values in place, so it has to run before anyone reads the
    // traces through Set.
    DiChartData &c = *d.chart_data;
    double largest = 0;
    if (float *total = c.Set(0)) {
        for (int p = 0; p < c.npoints; ++p) {
            // The raw value is measured before the clamp and before the ends are zeroed, so a peak
            // at the first or last point still sets the scale.
            largest = std::max(largest, static_cast<double>(total[p]));
            if (total[p] < 0) total[p] = 0;
        }
    }
    for (int k = 0; k < (all_traces ? c.nsets : 1); ++k)
        if (float *v = c.Set(k); v && c.npoints > 0) v[0] = v[c.npoints - 1] = 0;
    // A graph with its own maximum of 200 answers 220. Without one, a largest total of 50 answers
    // 55, and a total that never rises above 0 answers 1.
    if (d.y_max > 0) return d.y_max * 1.1;
    if (largest > 0) return largest * 1.1;
    return 1.0;
}

}  // namespace

int StrCmpNoSpace(const char *a, const char *b) {
    auto reduce = [](const char *t) {
        std::string r;
        // A null text reduces to an empty string, and the limit counts the characters kept, not
        // those skipped. "CPU Busy" and "'cpubusy'" both reduce to cpubusy and compare equal.
        for (; t && *t && r.size() < 1023; ++t)
            if (*t != ' ' && *t != '"' && *t != '\'')
                r.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(*t))));
        return r;
    };
    return std::strcmp(reduce(a).c_str(), reduce(b).c_str());
}

GraphDescriptor *_FindGraphDescriptor(GraphMenu *menu, const char *title) {
    return DiFindGraphByTitle(menu, title ? title : "");
}

int GraphSelect(DiGraphSet &set, const DiCmdLine &request, GraphStructure &g) {
    GraphDescriptor *d = _FindGraphDescriptor(set.menu_root, request.graph_item.c_str());
    if (!d || !d->chart_data || d->chart_data->nsets < 1) return graph_fail("Specified main graph not found.");
    const DiChartData &chart = *d->chart_data;
    g.output_type = request.graph_type;
    g.width = request.graph_width;
    g.height = request.graph_height;
    g.size_unit = request.graph_unit;
    // One zero side replaces both sides and the unit, so a request of 0 by 20 becomes 11 by 8.5
    // inches.
    if (g.width == 0 || g.height == 0) {
        g.width = 11;
        g.height = 8.5;
        g.size_unit = DI_GRAPH_INCH;
    }
    g.points = chart.npoints;
    g.period_start = set.start_time;
    // Points are a minute apart, so 1440 points end 1439 * 60 = 86340 seconds after the start.
    // With no points the end equals the start.
    g.period_end = set.start_time + static_cast<std::time_t>(std::max(chart.npoints - 1, 0)) * 60;
    g.request_end = set.end_time;
    g.output_file = request.graph_file;
    g.host_name = request.host ? request.host : "";

    GraphTraceSet &m = g.main;
    m.count = chart.nsets;
    m.title = d->title;
    m.y_title = d->y_title;
    m.y_min = 0;
    // The values are clamped and zeroed here, before the loop below hands out pointers to them.
    m.y_max = graph_prepare(*d, true);
    for (int k = 0; k < m.count; ++k) {
        m.names.push_back(d->trace_names[k]);
        m.colors.push_back(d->trace_styles[k] && d->trace_styles[k]->color ? d->trace_styles[k]->color : "");
        // These point into the chart, so the set must outlive the structure.
        m.values.push_back(d->chart_data->Set(k));
    }

    if (request.graph_overlay.empty()) return CLGF_OK;
    const std::string &text = request.graph_overlay;
    // The text reads title@trace and is split at the first '@', so a trace name may hold another
    // one but a title may not.
    const auto at = text.find('@');
    if (at == std::string::npos) return graph_fail("Specified overlay trace not found.");
    const std::string title = text.substr(0, at), trace = text.substr(at + 1);
    GraphDescriptor *o = _FindGraphDescriptor(set.menu_root, title.c_str());
    if (!o || !o->chart_data || o->chart_data->nsets < 1) return graph_fail("Specified overlay graph not found.");
    GraphTraceSet &ov = g.overlay;
    ov.count = 1;
    ov.title = o->title;
    ov.y_title = o->y_title;
    ov.y_min = 0;
    // Only the overlay graph's first trace is adjusted, unlike the main graph's.
    ov.y_max = graph_prepare(*o, false);
    const DiChartData &oc = *o->chart_data;
    int found = -1;
    for (int k = 0; k < oc.nsets && found < 0; ++k)
        if (StrCmpNoSpace(o->trace_names[k].c_str(), trace.c_str()) == 0) found = k;
    if (found < 0) return graph_fail("Specified overlay trace not found.");
    // The trace's own share of the stack.
    const float *v = oc.Set(found), *next = oc.Set(found + 1);
    g.overlay_values.assign(oc.npoints, 0.0f);
    // A trace holds its own value plus those of the traces after it: 70 with 45 in the next one
    // leaves 25. Without a next trace the value is already its own.
    for (int p = 0; p < oc.npoints; ++p) g.overlay_values[p] = next ? v[p] - next[p] : v[p];
    ov.names.push_back(o->trace_names[found]);
    ov.colors.push_back("orange");
    // The pointer is taken after assign has sized the vector; resizing the vector later would
    // leave it dangling.
    ov.values.push_back(g.overlay_values.data());
    g.has_overlay = true;
    return CLGF_OK;
}

int ClgfCreateGraph(DiCmdLine *request) {
    if (!(request->flags & DI_FLAG_ZKDUNIX)) return graph_fail("Data not found.");
    DiGraphBuilder builder = DiGraphBuilderFor(request->zkdunix_path);
    std::unique_ptr<DiGraphSet> set = builder ? builder(request, 0) : nullptr;
    // A damaged series has said what it found and where; the run fails
    // without a second message.
    if (!set && builder && DiGraphSeriesDamaged()) return CLGF_FAILED;
    if (!set) return graph_fail("Data not found.");
    // The structure borrows values from the set, and both live until the drawing call below has
    // returned.
    GraphStructure g;
    if (GraphSelect(*set, *request, g) != CLGF_OK) return CLGF_FAILED;
    return g.output_type == DI_GRAPH_CSV ? ClgfCreateCSV(g) : ClgfCreateGraphImage(g);
}
