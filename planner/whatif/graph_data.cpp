// The graph window's figures without a display: the data lists built from
// the model in memory, and the chart of each metric and of the saturation
// curves made from them.
#include <algorithm>
#include <cstring>
#include <numeric>

#include "cs_model.h"
#include "cs_session.h"
#include "pl_graph.h"

namespace {

// Searches by exact name and appends an entry when there is none. The reference points into the
// vector, so it is good only until that vector grows again.
template <typename T>
T &gdata_find_or_add(std::vector<T> &items, std::string_view name) {
    for (T &item : items)
        if (item.name == name) return item;
    items.emplace_back();
    items.back().name = std::string(name);
    return items.back();
}

const char *gdata_name(const LibStorageRecord *record) { return record && record->name ? record->name : ""; }

}  // namespace

// The scenario and the node figures are stored only when the node is first seen; later calls for
// the same node just append their class. Classes are not compared by name, so a repeated class
// becomes a second entry.
void graphAddModelRecord(GraphDataList &list, std::string_view node, std::string_view scenario,
                         const GraphNodeFigures &figures, const GraphClassRec &cls) {
    for (GraphNodeRec &n : list) {
        if (n.name != node) continue;
        n.classes.push_back(cls);
        return;
    }
    GraphNodeRec &n = list.emplace_back();
    n.name = std::string(node);
    n.scenario = std::string(scenario);
    n.disk_io = figures.disk_io;
    n.hard_faults = figures.hard_faults;
    n.soft_faults = figures.soft_faults;
    n.memory_util = figures.memory_util;
    n.classes.push_back(cls);
}

// Walks from node to class to scenario, creating each level that does not exist yet.
void graphAddSaturationPoint(GraphDataList &list, std::string_view scenario, std::string_view node,
                             std::string_view cls, const GraphPointRec &point) {
    GraphScenarioRec &s =
        gdata_find_or_add(gdata_find_or_add(gdata_find_or_add(list, node).classes, cls).scenarios, scenario);
    // Keeps the points in rising order of x whatever order they arrive in. A point with an equal x
    // goes behind those already there: adding 2 to 1, 2, 3 puts it at index 2.
    const auto at = std::upper_bound(s.points.begin(), s.points.end(), point.x,
                                     [](double x, const GraphPointRec &p) { return x < p.x; });
    s.points.insert(at, point);
}

// The counts are kept on the first node only and come from its first class. Two scenarios there
// with 5 and 3 points give a point_count of 8 and a scenario_count of 2.
void graphCountSaturation(GraphDataList &list) {
    if (list.empty()) return;
    GraphNodeRec &first = list.front();
    first.point_count = first.scenario_count = 0;
    if (first.classes.empty()) return;
    for (const GraphScenarioRec &s : first.classes.front().scenarios)
        first.point_count += static_cast<int>(s.points.size());
    first.scenario_count = static_cast<int>(first.classes.front().scenarios.size());
}

// Swapping with a temporary gives the memory back, whereas clear() would keep the vector's
// capacity.
void graphFreeData(GraphDataList &list) { GraphDataList().swap(list); }

// Copies the current scenario into plain records. A node enters the list through its classes, so
// one without classes does not appear, and without a current scenario the list is empty.
GraphDataList graphModelData() {
    GraphDataList list;
    if (!cur_list) return list;
    const bool solved = report_model_ok != 0;
    for (const CsNode *node = cur_list->nodes; node; node = node->Next()) {
        const GraphNodeFigures figures{node->node_io_rate, node->paging_io_rate, node->soft_fault_rate,
                                       node->memory_util};
        for (const CsClass *c = node->classes; c; c = c->Next()) {
            GraphClassRec cls;
            cls.name = gdata_name(c);
            cls.cpu_util = c->cpu_util;
            cls.throughput = c->arrival_rate;
            // The class record keeps milliseconds, solved or not.
            cls.response = c->response_time / 1000.0;
            if (solved) {
                cls.model_run = 1;
                // This order has to match gchart_breakdown_labels, since the breakdown chart pairs
                // the two by index.
                const int parts[GRAPH_BREAKDOWN] = {CS_RT_CPU,     CS_RT_DISK, CS_RT_SERVER,        CS_RT_ADAPTER,
                                                    CS_RT_NET,     CS_RT_SSERVER, CS_RT_SOFTWARE_DELAY};
                for (int k = 0; k < GRAPH_BREAKDOWN; ++k) cls.breakdown[k] = c->breakdown[parts[k]] / 1000.0;
            }
            graphAddModelRecord(list, gdata_name(node), gdata_name(cur_list), figures, cls);
        }
    }
    return list;
}

// ------------------------------------------------------------- the charts

namespace {

struct GchartMetric {
    int tag;
    const char *header;
    const char *y_title;
};
// The first row also supplies the titles for a metric that has no row of its own.
constexpr GchartMetric gchart_metrics[] = {
    {GRAPH_MET_CPU, "Cpu Utilization Graph", "CPU Util%"},
    {GRAPH_MET_MEM, "Memory Utilization Graph", "Memory Util%"},
    {GRAPH_MET_IO, "Disk I/O Rate Graph", "Disk I/O Rate (per second)"},
    {GRAPH_MET_HPF, "Hard Page Fault Rate Graph", "Hard Page Fault Rate (per second)"},
    {GRAPH_MET_SPF, "Soft Page Fault Rate Graph", "Soft Page Fault Rate (per second)"},
    {GRAPH_MET_RESPONSE, "Response Time Graph", "Response Time (seconds)"},
    {GRAPH_MET_THROUGHPUT, "System Throughputs Graph", "System Throughputs (trans/sec)"},
    {GRAPH_MET_BREAKDOWN, "Response Time Breakdown Graph", "Response Time (seconds)"},
};
constexpr const char *gchart_breakdown_labels[GRAPH_BREAKDOWN] = {
    "Cpu RT", "Disk RT", "Servers RT", "Adapter RT", "Network RT", "C/S RT", "Software Delay"};

// Makes a grid addressed as y[set][point], filled with zeros, so a figure that is never written is
// drawn as 0. The shared x values are 0, 1, 2 and so on, and negative sizes count as 0.
std::unique_ptr<XrtData> gchart_data(int sets, int points) {
    auto data = std::make_unique<XrtData>();
    data->nsets = data->capacity = std::max(sets, 0);
    data->npoints = std::max(points, 0);
    data->y.assign(static_cast<std::size_t>(data->nsets), std::vector<float>(static_cast<std::size_t>(data->npoints)));
    data->x = std::make_shared<std::vector<float>>(static_cast<std::size_t>(data->npoints));
    std::iota(data->x->begin(), data->x->end(), 0.0f);
    return data;
}

// The selected nodes of the list (positions from 1), in list order.
std::vector<const GraphNodeRec *> gchart_nodes(const GraphDataList &list, const std::vector<int> &positions) {
    std::vector<const GraphNodeRec *> out;
    // Looping over the list and not over the positions gives list order and takes each node once:
    // positions {3, 1, 3} give the first and third nodes. Positions outside the list are ignored.
    for (std::size_t i = 0; i < list.size(); ++i)
        if (std::find(positions.begin(), positions.end(), static_cast<int>(i) + 1) != positions.end())
            out.push_back(&list[i]);
    return out;
}

// The node with the most classes: the chart is sized and labelled by it.
const GraphNodeRec *gchart_widest(const std::vector<const GraphNodeRec *> &nodes) {
    const GraphNodeRec *widest = nullptr;
    // On a tie the earlier node stays. The result is null only when no node was given.
    for (const GraphNodeRec *n : nodes)
        if (!widest || n->classes.size() > widest->classes.size()) widest = n;
    return widest;
}

// The class at a position from 1 of a node, null when it has none there.
const GraphClassRec *gchart_class(const GraphNodeRec &node, int position) {
    return position >= 1 && position <= static_cast<int>(node.classes.size()) ? &node.classes[position - 1] : nullptr;
}

// XRT_TYPE_PLOT is the type of the saturation curves, so coming from there a model chart falls
// back to a pie; any other current type is kept. gchart_bar_or does the same with a bar.
int gchart_pie_or(int current) { return current == XRT_TYPE_PLOT ? XRT_TYPE_PIE : current; }
int gchart_bar_or(int current) { return current == XRT_TYPE_PLOT ? XRT_TYPE_BAR : current; }

}  // namespace

// When the selection is incomplete, the chart comes back early with only its notice set. Otherwise
// the metric decides what the sets and points stand for, and each branch fills the data and the
// labels to match.
GraphChart graphBuildModelChart(const GraphDataList &list, int metric, const std::vector<int> &nodes,
                                const std::vector<int> &classes, int workload_items, int current) {
    GraphChart chart;
    const std::vector<const GraphNodeRec *> chosen = gchart_nodes(list, nodes);
    if (chosen.empty()) {
        chart.notice = "Need to select Node(s) to Graph";
        return chart;
    }
    const bool per_node = metric == GRAPH_MET_MEM || metric == GRAPH_MET_IO || metric == GRAPH_MET_HPF ||
                          metric == GRAPH_MET_SPF;
    // The CPU chart draws every class of the chosen nodes, so it asks only that there are
    // workloads at all. The per-node metrics need none, and the remaining ones need at least one
    // selected class.
    if ((metric == GRAPH_MET_CPU && workload_items <= 0) ||
        (metric != GRAPH_MET_CPU && !per_node && classes.empty())) {
        chart.notice = "Need to select Workload(s) to Graph";
        return chart;
    }
    const GchartMetric *m = std::find_if(std::begin(gchart_metrics), std::end(gchart_metrics),
                                         [&](const GchartMetric &g) { return g.tag == metric; });
    if (m == std::end(gchart_metrics)) m = gchart_metrics;
    // The breakdown always counts as modeled. For other metrics the scenario of the first node in
    // the whole list decides, selected or not.
    chart.header = {m->header, metric == GRAPH_MET_BREAKDOWN || list.front().scenario != "MEASURED"
                                   ? "Modeled Data"
                                   : "Measured Data"};
    chart.y_title = m->y_title;
    // Cannot be null here, because an empty selection has already returned.
    const GraphNodeRec *widest = gchart_widest(chosen);
    const int npoints = static_cast<int>(chosen.size());

    if (metric == GRAPH_MET_CPU) {
        const int nclasses = static_cast<int>(widest->classes.size());
        chart.type = gchart_pie_or(current);
        // One set for each class of the widest node plus a last one for idle, and one point per
        // node.
        chart.data = gchart_data(nclasses + 1, npoints);
        for (const GraphClassRec &c : widest->classes) chart.set_labels.push_back(c.name);
        chart.set_labels.push_back("idle");
        for (int p = 0; p < npoints; ++p) {
            const GraphNodeRec &n = *chosen[p];
            chart.point_labels.push_back(n.name);
            double used = 0;
            // Stays within the sets, as no chosen node has more classes than the widest. Classes
            // are matched by position and not by name, and a node with fewer of them keeps zeros
            // in the remaining sets.
            for (std::size_t k = 0; k < n.classes.size(); ++k) {
                chart.data->y[k][p] = static_cast<float>(n.classes[k].cpu_util);
                used += n.classes[k].cpu_util;
            }
            // Classes that use more than the node has leave no idle time.
            chart.data->y[nclasses][p] = static_cast<float>(std::max(0.0, 100.0 - used));
        }
        return chart;
    }
    if (per_node) {
        chart.type = XRT_TYPE_BAR;
        // Each node is a set of its own with a single point, so the node names are set labels here
        // and not point labels.
        chart.data = gchart_data(npoints, 1);
        for (int s = 0; s < npoints; ++s) {
            const GraphNodeRec &n = *chosen[s];
            const double value = metric == GRAPH_MET_MEM  ? n.memory_util
                                 : metric == GRAPH_MET_IO ? n.disk_io
                                 : metric == GRAPH_MET_HPF ? n.hard_faults
                                                           : n.soft_faults;
            chart.data->y[s][0] = static_cast<float>(value);
            chart.set_labels.push_back(n.name);
        }
        return chart;
    }
    if (metric == GRAPH_MET_RESPONSE || metric == GRAPH_MET_THROUGHPUT) {
        chart.type = gchart_bar_or(current);
        // Here the selected classes are the sets and the nodes are the points, the names coming
        // from the widest node.
        chart.data = gchart_data(static_cast<int>(classes.size()), npoints);
        for (std::size_t s = 0; s < classes.size(); ++s) {
            const GraphClassRec *named = gchart_class(*widest, classes[s]);
            chart.set_labels.push_back(named ? named->name : std::string());
            for (int p = 0; p < npoints; ++p) {
                // A node without a class at this position keeps the 0 from gchart_data, so its
                // point still lines up with its label.
                const GraphClassRec *c = gchart_class(*chosen[p], classes[s]);
                if (c) chart.data->y[s][p] = static_cast<float>(metric == GRAPH_MET_RESPONSE ? c->response : c->throughput);
            }
        }
        for (const GraphNodeRec *n : chosen) chart.point_labels.push_back(n->name);
        return chart;
    }
    // The response-time breakdown: one point per selected node and class.
    chart.type = gchart_pie_or(current);
    // Two nodes and three classes make six points, numbered node by node: the second node's first
    // class is point 3.
    chart.data = gchart_data(GRAPH_BREAKDOWN, npoints * static_cast<int>(classes.size()));
    chart.set_labels.assign(std::begin(gchart_breakdown_labels), std::end(gchart_breakdown_labels));
    bool any = false;
    int p = 0;
    for (const GraphNodeRec *n : chosen) {
        for (int position : classes) {
            const GraphClassRec *c = gchart_class(*n, position);
            double sum = 0;
            // With no class at this position the loop does not run and the sum stays 0, which also
            // keeps the label below from using the null pointer.
            for (int k = 0; c && k < GRAPH_BREAKDOWN; ++k) {
                chart.data->y[k][p] = static_cast<float>(c->breakdown[k]);
                sum += c->breakdown[k];
            }
            chart.point_labels.push_back(sum > 0 ? n->name + "_" + c->name : std::string());
            any = any || sum > 0;
            // Advances for empty combinations too, so that the point labels and the data columns
            // stay in step.
            ++p;
        }
    }
    if (!any) chart.footer = {"No Data to Graph", "Make Another Selection..."};
    return chart;
}

// Draws one curve for each selected class and scenario of a single node. Like the model chart, it
// returns early with only a notice when something is not selected.
GraphChart graphBuildSaturationChart(const GraphDataList &list, int metric, const std::vector<int> &nodes,
                                     const std::vector<int> &classes, const std::vector<std::string> &scenarios,
                                     const std::string &x_title) {
    GraphChart chart;
    const std::vector<const GraphNodeRec *> chosen = gchart_nodes(list, nodes);
    if (chosen.empty()) {
        chart.notice = "Need to select single Node to Graph";
        return chart;
    }
    if (classes.empty()) {
        chart.notice = "Need to select Workload(s) to Graph";
        return chart;
    }
    if (scenarios.empty()) {
        chart.notice = "Need to select Scenario(s) to Graph";
        return chart;
    }
    // If several nodes are selected, the first one in list order is drawn.
    const GraphNodeRec &node = *chosen.front();
    // Sized for the longest curve of any class of the node.
    std::size_t longest = 0;
    for (const GraphClassRec &c : node.classes)
        for (const GraphScenarioRec &s : c.scenarios) longest = std::max(longest, s.points.size());
    // Classes times scenarios is the upper limit for the number of curves. The number really drawn
    // replaces nsets at the end.
    chart.data = gchart_data(static_cast<int>(classes.size() * scenarios.size()), static_cast<int>(longest));
    // Each curve has its own x values and point count, because scenarios need not share the same
    // steps.
    chart.data->xs.assign(static_cast<std::size_t>(chart.data->capacity), {});
    chart.data->points.assign(static_cast<std::size_t>(chart.data->capacity), 0);
    int set = 0;
    for (int position : classes) {
        const GraphClassRec *c = gchart_class(node, position);
        if (!c) continue;
        for (const GraphScenarioRec &s : c->scenarios) {
            if (std::find(scenarios.begin(), scenarios.end(), s.name) == scenarios.end()) continue;
            if (set >= chart.data->capacity || s.points.empty()) continue;
            std::vector<float> &xs = chart.data->xs[set];
            std::vector<float> &ys = chart.data->y[set];
            xs.assign(s.points.size(), 0.0f);
            // The places behind a shorter curve are holes, so it ends there instead of dropping to
            // 0. With a longest curve of 5 points, one of 3 points gets 2 holes.
            ys.assign(std::max(s.points.size(), longest), chart.data->hole);
            double sum = 0;
            for (std::size_t i = 0; i < s.points.size(); ++i) {
                const GraphPointRec &pt = s.points[i];
                // Saturation points hold the response in milliseconds, so 2500 is drawn as 2.5
                // seconds. The model records were already converted in graphModelData.
                const double y = metric == GRAPH_MET_RESPONSE     ? pt.response / 1000.0
                                 : metric == GRAPH_MET_THROUGHPUT ? pt.throughput
                                                                  : pt.utilization;
                xs[i] = static_cast<float>(pt.x);
                ys[i] = static_cast<float>(y);
                sum += y;
            }
            chart.data->points[set] = static_cast<int>(s.points.size());
            // A curve whose figures add up to 0 gets no label and does not advance the set, so the
            // next curve overwrites its place. That keeps set_labels and the drawn sets in step.
            if (sum > 0) {
                chart.set_labels.push_back(s.name + "_" + c->name);
                ++set;
            }
        }
    }
    // Sets left over are not drawn.
    for (int k = set; k < chart.data->capacity; ++k) {
        // This also wipes what an all-zero curve may have left in the first unused set.
        chart.data->xs[k].clear();
        chart.data->points[k] = 0;
        chart.data->y[k].assign(static_cast<std::size_t>(chart.data->npoints), chart.data->hole);
    }
    // Only nsets shrinks; capacity and the arrays keep their full size.
    chart.data->nsets = set;
    chart.header = {"Saturation Analysis Graph of", node.name};
    if (set == 0) chart.footer = {"No Data to Graph", "Make Another Selection..."};
    chart.x_annotation = XRT_ANNO_VALUES;
    chart.x_title = x_title;
    chart.y_title = metric == GRAPH_MET_RESPONSE     ? "Response - second"
                    : metric == GRAPH_MET_THROUGHPUT ? "Throughput - /second"
                                                     : "Utilization - %";
    chart.type = XRT_TYPE_PLOT;
    return chart;
}
