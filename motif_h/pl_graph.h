// The planner's chart windows: the graph window (figures of the model in
// memory, of a Model Data ASCII File or of a saturation analysis), its data
// files, the properties dialog, notices and printing every planner chart
// shares, and the workload mix graph. The data lists, the chart builders,
// the file readers and writers and the share redistribution need no
// display.
#pragma once

#include <Xm/Xm.h>

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "xrt_geometry.h"

// ------------------------------------------------------------ graph data

// One point of a saturation curve: the step's value, the response time
// (milliseconds), utilisation (percent) and throughput (per second).
struct GraphPointRec {
    double x = 0, response = 0, utilization = 0, throughput = 0;
};
// One scenario of a class's saturation curves; points in ascending x, an
// equal x after the earlier one.
struct GraphScenarioRec {
    std::string name;
    std::vector<GraphPointRec> points;
};
// The response-time breakdown, seconds: CPU, disk, disk servers, adapter,
// network, client/server, software delay.
inline constexpr int GRAPH_BREAKDOWN = 7;
struct GraphClassRec {
    std::string name;
    std::vector<GraphScenarioRec> scenarios;   // saturation data only
    double cpu_util = 0;                       // percent
    double throughput = 0;                     // per second
    double response = 0;                       // seconds
    unsigned char model_run = 0;               // 1: figures of a solved model
    double breakdown[GRAPH_BREAKDOWN] = {};
};
struct GraphNodeRec {
    std::string scenario;   // "MEASURED", "MODELED" ...; empty for saturation data
    std::string name;
    double disk_io = 0, hard_faults = 0, soft_faults = 0, memory_util = 0;
    int point_count = 0;      // saturation data: points of the first class over its scenarios
    int scenario_count = 0;   // saturation data: scenarios of the first class
    std::vector<GraphClassRec> classes;
};
using GraphDataList = std::vector<GraphNodeRec>;

// The node's four figures, as graphAddModelRecord takes them.
struct GraphNodeFigures {
    double disk_io = 0, hard_faults = 0, soft_faults = 0, memory_util = 0;
};

// Appends a class to the node of that name (the node's figures stay as
// first given), or a new node carrying the class at the end of the list.
void graphAddModelRecord(GraphDataList &list, std::string_view node, std::string_view scenario,
                         const GraphNodeFigures &figures, const GraphClassRec &cls);
// Finds node, class and scenario by name, appending whichever is missing;
// the point goes in x order (after an equal x).
void graphAddSaturationPoint(GraphDataList &list, std::string_view scenario, std::string_view node,
                             std::string_view cls, const GraphPointRec &point);
// Sets the first node's point and scenario counts from its first class.
void graphCountSaturation(GraphDataList &list);
void graphFreeData(GraphDataList &list);

// The figures of the current scenario (cur_list): one record per class of
// every node. Response times in seconds; with a solved model
// (report_model_ok) the breakdown too and the model-run flag.
GraphDataList graphModelData();

// ---------------------------------------------------------- chart records

// Data-source and metric tags of the window's option menus (and of
// graphSetSensitive).
enum : int {
    GRAPH_SRC_MODEL = 50,
    GRAPH_SRC_SATURATION = 51,
    GRAPH_MET_CPU = 52,
    GRAPH_MET_MEM = 53,
    GRAPH_MET_IO = 54,
    GRAPH_MET_HPF = 55,
    GRAPH_MET_SPF = 56,
    GRAPH_MET_BREAKDOWN = 57,
    GRAPH_MET_RESPONSE = 58,
    GRAPH_MET_THROUGHPUT = 59,
    GRAPH_WORKLOAD_LIST = 61,
    GRAPH_SRC_MEASURED = 62,
};

// What one drawing puts on the chart, made without a display. `notice` is
// the text of a missing selection (nothing else is then filled).
struct GraphChart {
    std::unique_ptr<XrtData> data;
    std::vector<std::string> set_labels, point_labels, header, footer;
    std::string x_title, y_title;
    int type = XRT_TYPE_PLOT;
    int x_annotation = XRT_ANNO_POINT_LABELS;
    std::string notice;
};

// The chart of a metric of model data: nodes and classes are the selected
// list positions counted from 1; `workload_items` is the workload list's
// item count; `current` the chart's type when drawing starts.
GraphChart graphBuildModelChart(const GraphDataList &list, int metric, const std::vector<int> &nodes,
                                const std::vector<int> &classes, int workload_items, int current);
// The saturation chart of CPU, response time or throughput for one node,
// the selected classes and the selected scenario names.
GraphChart graphBuildSaturationChart(const GraphDataList &list, int metric, const std::vector<int> &nodes,
                                     const std::vector<int> &classes, const std::vector<std::string> &scenarios,
                                     const std::string &x_title);

// --------------------------------------------------------- graph data files

// One whole line of any length without its line end; false at the end of
// the file with nothing read.
bool graphReadLine(std::FILE *file, std::string &line);
// Reads the DTR results file (open, read from its start; left at its end
// for the saturation run's next rows). `x_title` gets the stepped
// quantity's name. 1 when a non-empty list was read. A figure that is no
// finite number (nan, inf) is damage: 0, the list empty, and `damage`
// (when given) says where ("line N: ...").
int graphReadDTR(std::FILE *file, GraphDataList &list, std::string &x_title, std::string *damage = nullptr);
// Reads a Model Data ASCII File positioned after its first line; false,
// with the list empty and `damage` said, for a figure that is no finite
// number.
bool graphReadModelData(std::FILE *file, GraphDataList &list, std::string *damage = nullptr);
// The Model Data ASCII File and the saturation listing of a list. False
// when the file could not take every byte.
bool graphWriteModelData(std::FILE *file, const GraphDataList &list);
bool graphWriteSaturation(std::FILE *file, const GraphDataList &list, const std::string &x_title);

// ------------------------------------------------------------- the window

// A text list for a chart or table resource: the texts and a null end,
// kept alive by the object (null until first set).
struct GraphTexts {
    std::vector<std::string> texts;
    std::vector<char *> pointers;
    void Set(const std::vector<std::string> &t);
    char **List() { return pointers.empty() ? nullptr : pointers.data(); }
};

// The record of every planner chart (graphWindowDataOf): the window's figures and whether
// each point's value is written on the chart. Lives as long as the chart.
struct GraphWindowData {
    GraphDataList list;
    unsigned char values_drawn = 0;
    std::string x_title;   // the saturation data's stepped quantity
    int source = 0;        // the data source shown (GRAPH_SRC_*)
    // What the chart shows now (the widget points into it).
    std::unique_ptr<XrtData> shown;
    GraphTexts texts[4];   // set labels, point labels, header, footer
};
// The chart's GraphWindowData (null when it has none).
GraphWindowData *graphWindowDataOf(Widget graph);
// Puts a built chart on the widget, keeping its texts in the window data.
void graphShowChart(Widget graph, GraphWindowData *data, GraphChart &chart);

// The Help menu of the planner's chart windows, and the registration of
// their "graphDataStyleEditor" action.
GraphMenu *graphHelpMenu();
// One entry of a chart window's menu table; its callback gets the item's
// widget and `client` as its client data.
GraphMenu graphMenuItem(const char *code, const char *label, DiMenuCallback callback, int client = 0,
                        GraphMenu *submenu = nullptr);
// The menu callback of "Graph Properties...".
void graphPropertiesItem(void *w, void *client, void *call);
void graphRegisterActions(Widget w);
// A chart "name" in `parent` as every planner chart window has it: a new
// GraphWindowData, button 1 on the data-style action and
// graphFitText on expose.
Widget graphCreateChart(Widget parent, const char *name);

// The graph window (main window action 13): a further one only with
// `force_new`, otherwise the open one is raised. Answers the parent.
int CreateGraphWindow(Widget parent, int force_new);
Widget graphCreateWorkArea(Widget parent);
// File menu: 0 new window, 1 open, 2 save model data, 3 print, 4 close.
void graphFileMenuCb(Widget w, XtPointer tag, XtPointer call_data);
void graphDrawCb(Widget w, XtPointer client_data, XtPointer call_data);
void graphSourceOptionCb(Widget w, XtPointer tag, XtPointer call_data);
void graphMetricOptionCb(Widget w, XtPointer tag, XtPointer call_data);
void graphSetSensitive(Widget shell, int tag, int flag);
void graphFillLists(Widget node_list, Widget workload_list, const GraphDataList &list);
// Puts the names in a list as its items, none selected.
void graphSetListItems(Widget list, const std::vector<std::string> &names);
void graphSelectAllItems(Widget list);
void graphShowScenarios(Widget shell, const GraphDataList &list);
void graphHideScenarios(Widget shell);
void graphSetDataSource(Widget shell, const char *first, const char *second);
// Rebuilds the chart's list from the model in memory.
GraphDataList &graphLoadModelData(Widget graph);
// The File menu's Open and Save OK callbacks (client data: the graph window's shell).
void graphOpenFileCb(Widget w, XtPointer shell, XtPointer call_data);
void graphSaveFileCb(Widget w, XtPointer shell, XtPointer call_data);
// Writes the window's data to a path whole, the old file kept as
// "<path>.bak"; NOWRITE and false when it cannot.
bool graphSaveToPath(Widget shell, const std::string &path);

// ---------------------------------------------- properties, notices, fitting

void graphPropertiesCb(Widget w, XtPointer client_data, XtPointer call_data);
Widget graphPropertiesWorkArea(Widget parent);
void graphTypeToggleCb(Widget w, XtPointer type, XtPointer call_data);
void graph3DToggleCb(Widget w, XtPointer yes, XtPointer call_data);
void graphValuesToggleCb(Widget w, XtPointer yes, XtPointer call_data);
// Removes the chart's value texts and, with `draw` and when its record says
// values are drawn, writes them again with "%.2f" (a chart dragged bar by
// bar drops them at the press and draws them again at the release).
void graphValueTexts(Widget graph, bool draw);
void graphBorderTargetCb(Widget w, XtPointer client_data, XtPointer call_data);
// Expose callback: widens default margins until every text area lies inside.
void graphFitText(Widget graph, XtPointer client_data, XtPointer call_data);
// The action on button 1: the styles dialog of the legend entry under the pointer.
void graphDataStyleEditor(Widget graph, XEvent *event, String *params, Cardinal *count);
// Gives a chart whose bars are dragged with the first button its press,
// drag and release handlers (each called with `client`).
void graphDragHandlers(Widget graph, XtEventHandler press, XtEventHandler drag, XtEventHandler release,
                       XtPointer client);
// A press of the first button on a chart showing `shown`: the bar under
// the pointer (set and point). False, and set -1, when no bar of it is there.
bool graphPickBar(Widget graph, const XEvent *event, const XrtData *shown, int *set, int *point);
// A notice with an OK button on the widget's shell; answers the widget.
Widget DisplayInfoDialog(Widget w, const char *title, const char *message);
// Whether a shell of that name ("wmDialog_shell") exists anywhere in the program.
bool graphShellExists(Widget w, const char *name);

// ---------------------------------------------------- the workload mix graph

// One node's chart: one set per class with transactions, one point per
// subclass, each the subclass's share of the class's transactions.
struct WmNodeEntry {
    std::string name;
    std::unique_ptr<XrtData> data;
    std::vector<std::string> set_labels;     // the classes kept
    std::vector<std::string> point_labels;   // the subclasses of the node's first class
};
struct WmGraphState {
    Widget chart = nullptr;
    std::string node;
    int pick_set = -1, pick_point = -1;
    XrtData *data = nullptr;             // the entry shown
    std::vector<float> drag_copy;        // the dragged class's values at the press
    std::vector<WmNodeEntry> entries;
    GraphTexts header, set_labels, point_labels;   // of the chart shown
};

// Moves d percent to (d > 0) or from (d < 0) point c of a class's values,
// taking it from or giving it to the others; the sum stays.
void wmRedistribute(std::vector<float> &values, int c, float d);
// The entries of every node of the current scenario.
std::vector<WmNodeEntry> wmBuildData();
// Writes the shares back as transaction counts, keeping each class's total.
void wmApplyChanges(const std::vector<WmNodeEntry> &entries);

// 1 when the window was opened.
int createWmGraph(Widget parent);
Widget wmGraphWorkArea(Widget parent);
// File menu: 3 print, 6 cancel, 7 close and apply.
void wmFileMenuCb(Widget w, XtPointer tag, XtPointer call_data);
void wmSelectNodeCb(Widget w, XtPointer node_name, XtPointer call_data);
void wmShowNode(WmGraphState *state);
void wmPressCb(Widget w, XtPointer state, XEvent *event, Boolean *go_on);
void wmDragCb(Widget w, XtPointer state, XEvent *event, Boolean *go_on);
void wmReleaseCb(Widget w, XtPointer state, XEvent *event, Boolean *go_on);
// The open window's state (null when none is open).
WmGraphState *wmGraphState();
