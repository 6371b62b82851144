// The planner's graph window: a chart beside the data-source and metric
// menus and the node, workload and scenario lists; charts of the model in
// memory, of a Model Data ASCII File or of a saturation analysis, drawn
// when asked. Action 13 of the main window opens it.
#include <Xm/Form.h>
#include <Xm/Frame.h>
#include <Xm/Label.h>
#include <Xm/List.h>
#include <Xm/PushB.h>
#include <Xm/RowColumn.h>
#include <Xm/ScrollBar.h>
#include <Xm/Separator.h>

#include <cstdint>
#include <cstring>
#include <map>

#include "cs_model.h"
#include "di_export.h"
#include "di_graph_tools.h"
#include "di_shared.h"
#include "lib_message.h"
#include "lib_settings.h"
#include "mx_lib.h"
#include "pl_graph.h"
#include "pl_whatif.h"
#include "xrt_graph.h"
#include "xrt_tools.h"
#include "xrt_xm.h"

namespace {

// The client record the window's CSV and JPG items share: they fill in
// the chart of the window they are called from.
XrtTableSaveRec graph_save_rec;

// Small codes travel inside the client pointer itself, so nothing has to be allocated or kept
// alive for a callback. A null pointer reads back as code 0.
XtPointer gwin_code(int code) { return reinterpret_cast<XtPointer>(static_cast<std::intptr_t>(code)); }
int gwin_code_of(XtPointer client) { return static_cast<int>(reinterpret_cast<std::intptr_t>(client)); }

// Takes a null shell and gives null when nothing matches, so lookups can be chained and the result
// tested once. A leading "*" in the name searches at any depth.
Widget gwin_find(Widget shell, const char *name) { return shell ? XtNameToWidget(shell, name) : nullptr; }
Widget gwin_graph(Widget shell) { return gwin_find(shell, "*GraphWidget"); }

// The window a callback came from (a menu item's own shell passed over).
Widget gwin_shell(Widget w) {
    // The climb ends at the first shell that holds a chart. Without one the result is null or a
    // shell with no chart, and gwin_graph then gives the caller null.
    Widget shell = diWindowShell(w);
    // A file selector's dialog lies on the window's shell.
    while (shell && !gwin_graph(shell) && XtParent(shell)) shell = diWindowShell(XtParent(shell));
    return shell;
}

// The tag of an option menu's current choice.
int gwin_choice(Widget shell, const char *option) {
    // The menu remembers the button last chosen, and the button's user data holds the code that
    // gwin_option_menu stored there. If either is missing the answer is 0.
    Widget menu = gwin_find(shell, option);
    Widget chosen = nullptr;
    if (menu) XtVaGetValues(menu, XmNmenuHistory, &chosen, nullptr);
    XtPointer tag = nullptr;
    if (chosen) XtVaGetValues(chosen, XmNuserData, &tag, nullptr);
    return gwin_code_of(tag);
}

// Only the displayed choice changes. The item's callback does not run, so the caller must itself
// adjust the lists, the sensitivities and data->source.
void gwin_choose(Widget shell, const char *option, const char *item) {
    Widget menu = gwin_find(shell, option);
    Widget button = gwin_find(shell, item);
    if (menu && button) XtVaSetValues(menu, XmNmenuHistory, button, nullptr);
}

int gwin_source(Widget shell) { return gwin_choice(shell, "*graphoptions"); }
int gwin_metric(Widget shell) { return gwin_choice(shell, "*metricoptions"); }

// Positions count from 1, as Motif gives them. The array belongs to the caller and is freed after
// copying. No selection or no list gives an empty vector.
std::vector<int> gwin_selected(Widget list) {
    std::vector<int> out;
    int *positions = nullptr;
    int count = 0;
    if (list && XmListGetSelectedPos(list, &positions, &count)) {
        out.assign(positions, positions + count);
        XtFree(reinterpret_cast<char *>(positions));
    }
    return out;
}

void gwin_list_policy(Widget shell, unsigned char policy) {
    if (Widget list = gwin_find(shell, "*Nodelist")) {
        // The selection is cleared first, so that several chosen items are not carried into a
        // policy that allows one. Callers therefore select again after this call, not before it.
        XmListDeselectAllItems(list);
        XtVaSetValues(list, XmNselectionPolicy, policy, nullptr);
    }
}

// The sensitivities every model-data source shares.
void gwin_model_metrics(Widget shell, bool sensitive) {
    // CPU utilization, response time and throughput are left out, because graphDrawCb draws those
    // for saturation data as well.
    for (int tag : {GRAPH_MET_BREAKDOWN, GRAPH_MET_MEM, GRAPH_MET_IO, GRAPH_MET_HPF, GRAPH_MET_SPF})
        graphSetSensitive(shell, tag, sensitive);
}

// The first class of the first node speaks for the whole list. An empty list, or a first node
// without classes, counts as not modelled.
bool gwin_first_modelled(const GraphDataList &list) {
    return !list.empty() && !list.front().classes.empty() && list.front().classes.front().model_run;
}

// Reads saturation data into the chart's list: 1 with data, 0 without,
// -1 for a damaged file (said).
int gwin_read_saturation(Widget shell, Widget graph, std::FILE *file, const std::string &name) {
    GraphWindowData *data = graphWindowDataOf(graph);
    if (!data) return 0;
    // Reading goes into locals, so a damaged file leaves the window's list and axis title as they
    // were. The title starts from the current one, which stays if the reader sets none.
    std::string damage;
    GraphDataList list;
    std::string x_title = data->x_title;
    const int got = graphReadDTR(file, list, x_title, &damage);
    if (!damage.empty()) {
        LibMessage("GRAPH_FILE_DAMAGED", name.c_str(), damage.c_str());
        return -1;
    }
    data->list.swap(list);
    data->x_title = x_title;
    if (got == 0) return 0;
    graphSetDataSource(shell, "Data source: saturation analysis file ", name.c_str());
    LibMessage("GRAPH_OPEN_SAT", name.c_str(), name.c_str());
    return 1;
}

// The window's controls for saturation data.
void gwin_show_saturation(Widget shell, const GraphDataList &list) {
    // The lists are filled first, because turning the workload list on also selects its items. The
    // node is selected after the policy change, since that clears the selection.
    graphFillLists(gwin_find(shell, "*Nodelist"), gwin_find(shell, "*Workloadlist"), list);
    gwin_model_metrics(shell, false);
    graphSetSensitive(shell, GRAPH_WORKLOAD_LIST, 1);
    gwin_list_policy(shell, XmBROWSE_SELECT);
    if (Widget nodes = gwin_find(shell, "*Nodelist")) XmListSelectPos(nodes, 1, False);
    graphShowScenarios(shell, list);
}

// These four adapt the menu's untyped callback form to Xt callbacks. The CSV and JPG items pass
// the shared save record in place of their own tag.
void gwin_file_item(void *w, void *tag, void *call) { graphFileMenuCb(static_cast<Widget>(w), tag, call); }
void gwin_csv_item(void *w, void *, void *call) { save_asciiCB(static_cast<Widget>(w), &graph_save_rec, call); }
void gwin_jpg_item(void *w, void *, void *call) { save_jpgCB(static_cast<Widget>(w), &graph_save_rec, call); }
void gwin_draw_item(void *w, void *, void *call) { graphDrawCb(static_cast<Widget>(w), nullptr, call); }

// The tables are static because they point at one another and are used after this returns. A
// submenu is defined before the menu that names it, an empty entry closes each table, and the
// numbers 0 to 4 are the cases of graphFileMenuCb.
GraphMenu *gwin_menu() {
    static GraphMenu save[] = {graphMenuItem("Save_model", "Model Data...", gwin_file_item, 2),
                               graphMenuItem("Save_ascii", "CSV...", gwin_csv_item),
                               graphMenuItem("Save_jpg", "JPG...", gwin_jpg_item), GraphMenu{}};
    static GraphMenu file[] = {graphMenuItem("New", "New...", gwin_file_item, 0),
                               graphMenuItem("Open", "Open...", gwin_file_item, 1),
                               graphMenuItem("Save", "Save", nullptr, 0, save),
                               graphMenuItem("Print", "Print...", gwin_file_item, 3),
                               graphMenuItem("Close", "Close", gwin_file_item, 4), GraphMenu{}};
    static GraphMenu options[] = {graphMenuItem("Properties", "Graph Properties...", graphPropertiesItem), GraphMenu{}};
    static GraphMenu update[] = {graphMenuItem("Draw Graph", "Draw Graph", gwin_draw_item), GraphMenu{}};
    static GraphMenu bar[] = {graphMenuItem("File", "File", nullptr, 0, file),
                              graphMenuItem("Options", "Options", nullptr, 0, options),
                              graphMenuItem("Update", "Update", nullptr, 0, update),
                              graphMenuItem("Help", "Help", nullptr, 0, graphHelpMenu()), GraphMenu{}};
    return bar;
}

// Closing the window from its frame takes the same path as the Close item.
void gwin_close_cb(Widget w, XtPointer, XtPointer) { graphFileMenuCb(w, gwin_code(4), nullptr); }

// The window's icon: a small bar chart, 50 x 50.
Pixmap gwin_icon(Widget shell) {
    DiIconBits icon(50);
    icon.Frame();
    // Each pair is a bar's left column and top row, with row 0 uppermost. {8, 30} fills columns 8
    // to 14 and rows 30 to 43, just above the base line in row 44, so a smaller second number
    // makes a taller bar.
    constexpr int bars[][2] = {{8, 30}, {18, 14}, {28, 22}, {38, 8}};
    for (const auto &[x, top] : bars)
        for (int dx = 0; dx < 7; ++dx)
            for (int y = top; y < 44; ++y) icon.Set(x + dx, y);
    for (int x = 4; x < 46; ++x) icon.Set(x, 44);
    return icon.Create(shell);
}

Widget gwin_label(Widget parent, const char *name, const char *text) {
    XrtXmString label(text);
    return XtVaCreateManagedWidget(name, xmLabelWidgetClass, parent, XmNlabelString, label.arg(), XmNalignment,
                                   XmALIGNMENT_BEGINNING, nullptr);
}

Widget gwin_option_menu(Widget parent, const char *name, const char *pulldown_name,
                        const std::vector<std::pair<const char *, std::pair<const char *, int>>> &items,
                        XtCallbackProc callback) {
    Widget pulldown = XmCreatePulldownMenu(parent, const_cast<char *>(pulldown_name), nullptr, 0);
    Widget first = nullptr;
    for (const auto &[item_name, item] : items) {
        XrtXmString label(item.first);
        Widget button = XtVaCreateManagedWidget(item_name, xmPushButtonWidgetClass, pulldown, XmNlabelString,
                                                label.arg(), XmNuserData, gwin_code(item.second), nullptr);
        // The code is stored twice: as user data, from which gwin_choice reads the standing choice
        // later, and as client data, which tells the callback what was just picked.
        XtAddCallback(button, XmNactivateCallback, callback, gwin_code(item.second));
        if (!first) first = button;
    }
    // The first item is the choice until another is made.
    Arg args[] = {{XmNsubMenuId, reinterpret_cast<XtArgVal>(pulldown)}, {XmNmenuHistory, reinterpret_cast<XtArgVal>(first)}};
    Widget option = XmCreateOptionMenu(parent, const_cast<char *>(name), args, XtNumber(args));
    XtManageChild(option);
    return option;
}

Widget gwin_list(Widget parent, const char *name, int visible) {
    Arg args[] = {{XmNvisibleItemCount, visible}, {XmNselectionPolicy, XmEXTENDED_SELECT}};
    // Motif puts the list in a scrolled window and returns the list itself. The scrolled window's
    // name is the list's name with "SW" added, which is how "*ScenariolistSW" and
    // "*WorkloadlistSW" are found.
    Widget list = XmCreateScrolledList(parent, const_cast<char *>(name), args, XtNumber(args));
    XtManageChild(list);
    return list;
}


}  // namespace

// ------------------------------------------------------------- data lists

namespace {
// The chart widget has no user-data resource: each chart's record is kept
// here from its creation to its destruction.
std::map<Widget, std::unique_ptr<GraphWindowData>> &gwin_records() {
    static std::map<Widget, std::unique_ptr<GraphWindowData>> records;
    return records;
}
}  // namespace

// Position 0 appends, so the items keep the order of names and a selected position less one is an
// index into them. The old items go, and their selection with them.
void graphSetListItems(Widget list, const std::vector<std::string> &names) {
    if (!list) return;
    XmListDeleteAllItems(list);
    for (const std::string &name : names) {
        XrtXmString item(name);
        XmListAddItemUnselected(list, item, 0);
    }
}

// The pointers lead into the strings held here and end with a null. Two texts give three pointers,
// none gives just the null. A further call makes the earlier pointers invalid, so a chart must let
// go of them first.
void GraphTexts::Set(const std::vector<std::string> &t) {
    texts = t;
    pointers.clear();
    for (std::string &s : texts) pointers.push_back(s.data());
    pointers.push_back(nullptr);
}

// Null for a widget that did not come from graphCreateChart, and for one already destroyed.
// Callers test for it before touching the list.
GraphWindowData *graphWindowDataOf(Widget graph) {
    const auto found = gwin_records().find(graph);
    return found == gwin_records().end() ? nullptr : found->second.get();
}

// The result refers to the window's own list, so its contents change with the next load or opened
// file. A chart without a record gets a shared empty list instead of a null.
GraphDataList &graphLoadModelData(Widget graph) {
    static GraphDataList none;
    GraphWindowData *data = graphWindowDataOf(graph);
    graphSetDataSource(XrtGetShell(graph), "Data source: ", "Model data in memory");
    LibMessage("GRAPH_READING_MODEL", "Data source: ", "Model data in memory");
    if (!data) return none;
    graphFreeData(data->list);
    data->list = graphModelData();
    return data->list;
}

// ------------------------------------------------------------- the window

GraphMenu graphMenuItem(const char *code, const char *label, DiMenuCallback callback, int client, GraphMenu *submenu) {
    GraphMenu item;
    // An entry that opens a submenu has a null callback, and an entry that acts has no submenu.
    // The client number reaches the callback as its tag.
    item.code = code;
    item.label = label;
    item.callback = callback;
    item.client_code = client;
    item.submenu = submenu;
    return item;
}

void graphPropertiesItem(void *w, void *, void *call) { graphPropertiesCb(static_cast<Widget>(w), nullptr, call); }

GraphMenu *graphHelpMenu() {
    // One table serves every menu bar that includes it, so it must outlive the call. Each lambda
    // only restores the widget type and drops the tag.
    static GraphMenu help[] = {
        graphMenuItem("On Context", "On Context", [](void *w, void *, void *c) { MxHelpContextCb(static_cast<Widget>(w), nullptr, c); }),
        graphMenuItem("On Window", "On Window", [](void *w, void *, void *c) { MxHelpWindowCb(static_cast<Widget>(w), nullptr, c); }),
        graphMenuItem("On Help", "On Help", [](void *w, void *, void *c) { MxHelpHelpCb(static_cast<Widget>(w), nullptr, c); }),
        graphMenuItem("On Version", "On Version", [](void *w, void *, void *c) { MxHelpVersionCb(static_cast<Widget>(w), nullptr, c); }),
        graphMenuItem("On Overview", "On Overview", [](void *w, void *, void *c) { MxHelpOverviewCb(static_cast<Widget>(w), nullptr, c); }),
        graphMenuItem("Glossary", "Glossary", [](void *w, void *, void *c) { MxHelpGlossaryCb(static_cast<Widget>(w), nullptr, c); }),
        GraphMenu{}};
    return help;
}

void graphRegisterActions(Widget w) {
    static XtActionsRec actions[] = {{const_cast<char *>("graphDataStyleEditor"), graphDataStyleEditor}};
    static XtAppContext registered = nullptr;
    const XtAppContext context = XtWidgetToApplicationContext(w);
    // Charts and windows both call this, so repeated calls for one application context must do
    // nothing. Only the last context seen is remembered.
    if (context == registered) return;
    registered = context;
    XtAppAddActions(context, actions, XtNumber(actions));
}

Widget graphCreateChart(Widget parent, const char *name) {
    // Every chart's translations name the action: it is known before the
    // first of them is parsed, whichever window makes it.
    graphRegisterActions(parent);
    Widget graph =
        XtVaCreateManagedWidget(name, xtXrtGraphWidgetClass, parent, XmNwidth, 640, XmNheight, 480, nullptr);
    // The record is owned by the map under the widget's own address. It has to exist before data
    // is loaded, since graphWindowDataOf would otherwise give null and nothing would be kept or
    // drawn.
    gwin_records()[graph] = std::make_unique<GraphWindowData>();
    // Removing the record here frees the data and texts the chart was showing. It also keeps a
    // later widget at the same address from inheriting them.
    XtAddCallback(
        graph, XmNdestroyCallback, [](Widget w, XtPointer, XtPointer) { gwin_records().erase(w); }, nullptr);
    // A plain press of button 1 starts the style action, while a press with Ctrl held is left to
    // other bindings. The override keeps the chart's other translations in place.
    XtOverrideTranslations(graph,
                           XtParseTranslationTable("#override   \n     ~Ctrl <Btn1Down>:      graphDataStyleEditor()"));
    // Fitting waits for an expose, when the texts have been laid out and can be measured.
    XtAddCallback(graph, xrtExposeCallback, graphFitText, nullptr);
    return graph;
}

// Returns 1 when a graph window is open at the end, new or raised, and 0 without a parent or
// shell. A nonzero force_new skips the search for an existing window, which is how the New item
// gets a second one.
int CreateGraphWindow(Widget parent, int force_new) {
    if (!parent) return 0;
    if (!force_new && graphShellExists(parent, "GraphDialog_shell")) {
        Widget root = parent;
        while (XtParent(root)) root = XtParent(root);
        Widget old = XtNameToWidget(root, "*GraphDialog_shell");
        if (old && XtIsRealized(old)) XRaiseWindow(XtDisplay(old), XtWindow(old));
        return 1;
    }
    graph_save_rec = XrtTableSaveRec{};
    graphRegisterActions(parent);
    Widget shell = XrtCreateShell(parent, "GraphDialog", "Tezo Capacity Planner: Graph Window", graphCreateWorkArea,
                                  gwin_menu(), nullptr, 1);
    if (!shell) return 0;
    diDialogShellSetUp(shell, gwin_close_cb, gwin_icon(shell));

    Widget graph = gwin_graph(shell);
    GraphWindowData *data = graphWindowDataOf(graph);
    // A reference into the record, so the checks below see the same list that graphDrawCb will
    // draw from.
    const GraphDataList &list = graphLoadModelData(graph);
    Widget nodes = gwin_find(shell, "*Nodelist");
    graphFillLists(nodes, gwin_find(shell, "*Workloadlist"), list);
    // The metric menu starts on CPU utilization, which is charted by node. So all nodes are
    // selected and the workload list is turned off.
    graphSelectAllItems(nodes);
    graphSetSensitive(shell, GRAPH_WORKLOAD_LIST, 0);
    // graphDrawCb reads this type back and hands it to the chart builder, so the first chart is
    // asked for as a pie.
    XtVaSetValues(graph, xrtType, XRT_TYPE_PIE, nullptr);
    // Data in memory is either modelled or not, so the source that does not apply is greyed and
    // the other one chosen. With an empty list both stay open.
    if (!list.empty()) {
        if (!gwin_first_modelled(list)) {
            graphSetSensitive(shell, GRAPH_MET_BREAKDOWN, 0);
            graphSetSensitive(shell, GRAPH_SRC_MODEL, 0);
            gwin_choose(shell, "*graphoptions", "*option_measured");
        } else {
            graphSetSensitive(shell, GRAPH_SRC_MEASURED, 0);
            gwin_choose(shell, "*graphoptions", "*option_model");
        }
    }
    // Taken after the choice above has settled. graphSourceOptionCb returns to this source when a
    // later choice finds no data.
    if (data) data->source = gwin_source(shell);
    if (saturation_done == 0) graphSetSensitive(shell, GRAPH_SRC_SATURATION, 0);
    diDialogShellShow(shell);
    // The first chart goes through the same steps as the Draw Graph button, so the controls must
    // be in their final state by now.
    graphDrawCb(graph, nullptr, nullptr);
    return 1;
}

// The widget names are what the rest of the code looks things up by, such as "*Nodelist" or
// "*graphoptions". A renamed widget is simply not found, and the code that uses it quietly does
// nothing.
Widget graphCreateWorkArea(Widget parent) {
    Widget form = XtVaCreateWidget("graphForm", xmFormWidgetClass, parent, nullptr);
    Widget left = XtVaCreateManagedWidget("controlFrame", xmFrameWidgetClass, form, XmNtopAttachment, XmATTACH_FORM,
                                          XmNleftAttachment, XmATTACH_FORM, XmNbottomAttachment, XmATTACH_FORM,
                                          nullptr);
    Widget column = XtVaCreateManagedWidget("controlColumn", xmRowColumnWidgetClass, left, XmNorientation,
                                            XmVERTICAL, nullptr);
    // The first item of each menu is its starting choice, so the order of the entries matters.
    gwin_option_menu(column, "graphoptions", "gtypemenu",
                     {{"option_measured", {"Measured", GRAPH_SRC_MEASURED}},
                      {"option_model", {"Modeled", GRAPH_SRC_MODEL}},
                      {"option_saturation", {"Saturation Analysis", GRAPH_SRC_SATURATION}}},
                     graphSourceOptionCb);
    gwin_option_menu(column, "metricoptions", "metricmenu",
                     {{"option_CPU", {"CPU Utilization", GRAPH_MET_CPU}},
                      {"option_RT_BRKDWN", {"Resp. Time BrkDwn", GRAPH_MET_BREAKDOWN}},
                      {"option_RT", {"Response Time", GRAPH_MET_RESPONSE}},
                      {"option_THRU", {"Throughput", GRAPH_MET_THROUGHPUT}},
                      {"option_MEM", {"Memory Utilization", GRAPH_MET_MEM}},
                      {"option_IO", {"Disk I/O Rate", GRAPH_MET_IO}},
                      {"option_HPF", {"Hard Fault Rate", GRAPH_MET_HPF}},
                      {"option_SPF", {"Soft Fault Rate", GRAPH_MET_SPF}}},
                     graphMetricOptionCb);
    gwin_label(column, "NodeLabel", "Nodes");
    gwin_list(column, "Nodelist", 5);
    gwin_label(column, "WorkLabel", "Workloads");
    gwin_list(column, "Workloadlist", 5);
    Widget scen_label = gwin_label(column, "ScenLabel", "Saturation Scenarios");
    Widget scenarios = gwin_list(column, "Scenariolist", 3);
    // The scenario controls are unmapped but stay managed. They keep their room in the column, and
    // showing them later does not shift the widgets below. The list's parent is its scrolled
    // window, which has to vanish as well.
    for (Widget w : {scen_label, XtParent(scenarios), scenarios}) XtSetMappedWhenManaged(w, False);
    XtVaCreateManagedWidget("separator", xmSeparatorWidgetClass, column, nullptr);
    XrtXmString draw("Draw Graph");
    Widget button = XtVaCreateManagedWidget("Draw Graph", xmPushButtonWidgetClass, column, XmNlabelString,
                                            draw.arg(), nullptr);
    XtAddCallback(button, XmNactivateCallback, graphDrawCb, nullptr);

    // Tied to the control frame on the left and to the form on the other sides, the chart takes up
    // the width that resizing adds.
    Widget right = XtVaCreateManagedWidget("graphFrame", xmFrameWidgetClass, form, XmNtopAttachment, XmATTACH_FORM,
                                           XmNleftAttachment, XmATTACH_WIDGET, XmNleftWidget, left,
                                           XmNrightAttachment, XmATTACH_FORM, XmNbottomAttachment, XmATTACH_FORM,
                                           nullptr);
    graphCreateChart(right, "GraphWidget");
    return form;
}

// Serves the File menu, the Save submenu and the window's close callback, told apart by the code
// in the tag. An unknown code does nothing.
void graphFileMenuCb(Widget w, XtPointer tag, XtPointer) {
    Widget shell = gwin_shell(w);
    if (!shell) return;
    // Both records are shared by all graph windows, so ok_data is pointed at the current shell
    // just before each use. The OK callback gets that shell back as its client data.
    static DiFileSelectorRec open_rec{"OK", nullptr, nullptr, "*.data", graphOpenFileCb, nullptr, nullptr, nullptr,
                                      MxHelpWindowCb};
    static DiFileSelectorRec save_rec{"Save", nullptr, nullptr, "*.data", graphSaveFileCb, nullptr, nullptr, nullptr,
                                      MxHelpWindowCb};
    switch (gwin_code_of(tag)) {
    // The new window hangs from this one's parent. As a child of this shell it would be destroyed
    // along with it.
    case 0: CreateGraphWindow(XtParent(shell), 1); break;
    case 1:
        open_rec.ok_data = shell;
        CreateFileSelector(shell, "Open Model Data ASCII File", &open_rec);
        break;
    case 2:
        save_rec.ok_data = shell;
        CreateFileSelector(shell, "Save Model Data to ASCII File", &save_rec);
        break;
    case 3:
        if (Widget graph = gwin_graph(shell)) {
            const DiWatchCursor watch(graph);
            show_cp_graph_print_dialog(graph, "ps", "cp_graph.ps");
        }
        break;
    // The chart goes with its shell, and its destroy callback then drops the record.
    case 4: XtDestroyWidget(shell); break;
    default: break;
    }
}

// Takes over the chart's data and redraws once at the end. Without data the plot is emptied, but
// the header and footer are still set.
void graphShowChart(Widget graph, GraphWindowData *data, GraphChart &chart) {
    if (!graph || !data) return;
    XtVaSetValues(graph, xrtRepaint, False, nullptr);
    graphRemoveTextAreas(graph);
    // The chart holds pointers into data->shown and data->texts. They are taken away before the
    // lines below free or rebuild what they point to.
    XtVaSetValues(graph, xrtData, nullptr, xrtHeaderStrings, nullptr, xrtFooterStrings, nullptr, xrtSetLabels,
                  nullptr, xrtPointLabels, nullptr, nullptr);
    // The record becomes the owner, because the widget goes on reading the data after the chart
    // object is gone. The earlier data is freed here.
    data->shown = std::move(chart.data);
    // The index fixes the meaning in the labels calls below: 0 set labels, 1 point labels, 2
    // header, 3 footer.
    const std::vector<std::string> *texts[4] = {&chart.set_labels, &chart.point_labels, &chart.header, &chart.footer};
    for (int k = 0; k < 4; ++k) data->texts[k].Set(*texts[k]);
    // An empty group becomes a null resource rather than a list holding only its end mark. The
    // cast gives the value the width that Xt reads from a variable argument list.
    auto labels = [&](int k) {
        return reinterpret_cast<XtArgVal>(data->texts[k].texts.empty() ? nullptr : data->texts[k].List());
    };
    if (data->shown) {
        XtVaSetValues(graph, xrtData, data->shown.get(), xrtType, chart.type, xrtSetLabels, labels(0), xrtPointLabels,
                      labels(1), xrtXAnnotationMethod, chart.x_annotation, xrtXTitle,
                      chart.x_title.empty() ? nullptr : chart.x_title.c_str(), xrtYTitle,
                      chart.y_title.empty() ? nullptr : chart.y_title.c_str(), nullptr);
    }
    XtVaSetValues(graph, xrtHeaderStrings, labels(2), xrtFooterStrings, labels(3), nullptr);
    // Value texts belong to points of the data, so this waits until the data and type are set.
    if (data->shown) graphValueTexts(graph, true);
    XtVaSetValues(graph, xrtRepaint, True, nullptr);
}

// Every redraw ends up here: the controls are read, a chart is built from data->list, and
// graphShowChart puts it up. Nothing is reloaded, so the list must already fit the chosen source.
void graphDrawCb(Widget w, XtPointer, XtPointer) {
    Widget shell = gwin_shell(w);
    Widget graph = gwin_graph(shell);
    GraphWindowData *data = graphWindowDataOf(graph);
    if (!graph || !data) return;
    const DiWatchCursor watch(graph);
    int current = XRT_TYPE_PLOT;
    XtVaGetValues(graph, xrtType, &current, nullptr);
    const int source = gwin_source(shell);
    const int metric = gwin_metric(shell);
    const std::vector<int> nodes = gwin_selected(gwin_find(shell, "*Nodelist"));
    Widget workloads = gwin_find(shell, "*Workloadlist");
    const std::vector<int> classes = gwin_selected(workloads);
    // For a metric that saturation data does not have, this stays empty and the plot is cleared.
    GraphChart chart;
    if (source == GRAPH_SRC_SATURATION) {
        if (metric == GRAPH_MET_CPU || metric == GRAPH_MET_RESPONSE || metric == GRAPH_MET_THROUGHPUT)
            chart = graphBuildSaturationChart(data->list, metric, nodes, classes,
                                              MxListItemTexts(gwin_find(shell, "*Scenariolist"), true), data->x_title);
    } else {
        int items = 0;
        // The number of items goes along with the selected positions, so the builder can tell a
        // full selection from a partial one.
        if (workloads) XtVaGetValues(workloads, XmNitemCount, &items, nullptr);
        chart = graphBuildModelChart(data->list, metric, nodes, classes, items, current);
    }
    // Copied out first, since graphShowChart may alter the chart it is given. The notice appears
    // only after the new chart is up.
    const std::string notice = chart.notice;
    graphShowChart(graph, data, chart);
    if (!notice.empty()) DisplayInfoDialog(graph, "Graph Information", notice.c_str());
}

// The menu already shows the new choice when this runs. data->source still holds the old one and
// changes only on success, which is what lets refuse put the menu back. The chart itself is not
// redrawn here.
void graphSourceOptionCb(Widget w, XtPointer tag, XtPointer) {
    Widget shell = gwin_shell(w);
    Widget graph = gwin_graph(shell);
    GraphWindowData *data = graphWindowDataOf(graph);
    if (!data) return;
    const int source = gwin_code_of(tag);
    // A choice that finds no data puts the earlier one back.
    auto refuse = [&] {
        LibMessage("GRAPH_RUN_SAT");
        const char *back = data->source == GRAPH_SRC_MEASURED     ? "*option_measured"
                           : data->source == GRAPH_SRC_SATURATION ? "*option_saturation"
                                                                  : "*option_model";
        gwin_choose(shell, "*graphoptions", back);
    };
    if (source != GRAPH_SRC_SATURATION) {
        // Measured and Modeled both reload the model in memory, so a window picks up changes made
        // to the model since it was last read.
        const GraphDataList &list = graphLoadModelData(graph);
        if (list.empty()) {
            refuse();
            return;
        }
        graphFillLists(gwin_find(shell, "*Nodelist"), gwin_find(shell, "*Workloadlist"), list);
        gwin_model_metrics(shell, true);
        // This must follow gwin_model_metrics, which has just turned the breakdown on with the
        // others. It stays on only for modelled data.
        graphSetSensitive(shell, GRAPH_MET_BREAKDOWN, gwin_first_modelled(list));
        gwin_list_policy(shell, XmEXTENDED_SELECT);
        const int metric = gwin_metric(shell);
        // These five metrics are charted by node and need no workloads. The other three are
        // charted by class, so the workload list is on for them.
        const bool per_node = metric == GRAPH_MET_CPU || metric == GRAPH_MET_MEM || metric == GRAPH_MET_IO ||
                              metric == GRAPH_MET_HPF || metric == GRAPH_MET_SPF;
        graphSetSensitive(shell, GRAPH_WORKLOAD_LIST, per_node ? 0 : 1);
        graphSelectAllItems(gwin_find(shell, "*Nodelist"));
        graphHideScenarios(shell);
        data->source = source;
        return;
    }
    if (saturation_done == 0) {
        refuse();
        return;
    }
    std::FILE *file = nullptr;
    char *name = nullptr;
    // The stream and its name come from the program's resources. It is only borrowed, so it is not
    // closed here, unlike the file that graphOpenFileCb opens itself.
    LibGetResource("Model", "DTRFilePtr", &file);
    LibGetResource("Model", "DTRFile", &name);
    const std::string file_name = name ? name : "";
    graphSetDataSource(shell, "Data source: ", "Saturation data in memory");
    if (!file || gwin_read_saturation(shell, graph, file, file_name) != 1) {
        refuse();
        return;
    }
    gwin_show_saturation(shell, data->list);
    const int metric = gwin_metric(shell);
    // Saturation data is charted for three metrics only. A choice such as memory utilization is
    // moved to CPU utilization, since its menu item has just been greyed.
    if (metric != GRAPH_MET_CPU && metric != GRAPH_MET_RESPONSE && metric != GRAPH_MET_THROUGHPUT)
        gwin_choose(shell, "*metricoptions", "*option_CPU");
    data->source = source;
}

void graphMetricOptionCb(Widget w, XtPointer tag, XtPointer) {
    Widget shell = gwin_shell(w);
    const int source = gwin_source(shell);
    // With saturation data the workload list stays on for each metric it offers, so there is
    // nothing to adjust.
    if (source != GRAPH_SRC_MODEL && source != GRAPH_SRC_MEASURED) return;
    Widget nodes = gwin_find(shell, "*Nodelist");
    const int metric = gwin_code_of(tag);
    // The breakdown needs results of a model run. Without them the choice goes back to CPU
    // utilization.
    if (metric == GRAPH_MET_BREAKDOWN) {
        const GraphWindowData *data = graphWindowDataOf(gwin_graph(shell));
        if (!data || !gwin_first_modelled(data->list)) {
            LibMessage("RUN_MODEL");
            gwin_choose(shell, "*metricoptions", "*option_CPU");
            return;
        }
    }
    graphSelectAllItems(nodes);
    // The same split as per_node in graphSourceOptionCb, seen from the other side. A new metric
    // charted by class belongs in this test, a new one charted by node in that one.
    const bool per_class = metric == GRAPH_MET_BREAKDOWN || metric == GRAPH_MET_RESPONSE ||
                           metric == GRAPH_MET_THROUGHPUT;
    graphSetSensitive(shell, GRAPH_WORKLOAD_LIST, per_class ? 1 : 0);
}

// Turns one control on or off by its code. CPU utilization, response time and throughput have no
// case, so a call for them changes nothing.
void graphSetSensitive(Widget shell, int tag, int flag) {
    const char *name = nullptr;
    switch (tag) {
    case GRAPH_SRC_MODEL: name = "*option_model"; break;
    case GRAPH_SRC_SATURATION: name = "*option_saturation"; break;
    case GRAPH_MET_MEM: name = "*option_MEM"; break;
    case GRAPH_MET_IO: name = "*option_IO"; break;
    case GRAPH_MET_HPF: name = "*option_HPF"; break;
    case GRAPH_MET_SPF: name = "*option_SPF"; break;
    case GRAPH_MET_BREAKDOWN: name = "*option_RT_BRKDWN"; break;
    case GRAPH_SRC_MEASURED: name = "*option_measured"; break;
    case GRAPH_WORKLOAD_LIST: {
        Widget list = gwin_find(shell, "*Workloadlist");
        if (!list) return;
        // Turning the list on selects all its workloads and turning it off clears them, so no
        // hidden selection is left for a chart by node. The list must be filled before this call.
        if (flag)
            graphSelectAllItems(list);
        else
            XmListDeselectAllItems(list);
        XtSetSensitive(list, flag ? True : False);
        // The scroll bar stays usable in both states, so the names can still be read through while
        // the list is grey.
        if (Widget bar = gwin_find(shell, "*WorkloadlistSW.VertScrollBar")) XtSetSensitive(bar, True);
        return;
    }
    default: return;
    }
    if (Widget w = gwin_find(shell, name)) XtSetSensitive(w, flag ? True : False);
}

void graphFillLists(Widget node_list, Widget workload_list, const GraphDataList &list) {
    std::vector<std::string> nodes;
    const GraphNodeRec *widest = nullptr;
    for (const GraphNodeRec &n : list) {
        nodes.push_back(n.name);
        // Strictly more classes are needed to take over, so the first of equals wins: with 3, 5
        // and 5 classes the second node names the workloads.
        if (!widest || n.classes.size() > widest->classes.size()) widest = &n;
    }
    graphSetListItems(node_list, nodes);
    // Selecting without notice runs no callback. Callers that want more than the first node
    // selected do so afterwards.
    if (node_list && !nodes.empty()) XmListSelectPos(node_list, 1, False);
    // The workload list names the classes of the node that has the most.
    std::vector<std::string> classes;
    if (widest)
        for (const GraphClassRec &c : widest->classes) classes.push_back(c.name);
    graphSetListItems(workload_list, classes);
}

void graphSelectAllItems(Widget list) {
    if (!list) return;
    int count = 0;
    unsigned char policy = XmEXTENDED_SELECT;
    XtVaGetValues(list, XmNitemCount, &count, XmNselectionPolicy, &policy, nullptr);
    // A list in single selection keeps one item.
    if (policy == XmBROWSE_SELECT || policy == XmSINGLE_SELECT) {
        if (count > 0) XmListSelectPos(list, 1, False);
        return;
    }
    // In the multiple policy one call after another adds to the selection. The list's own policy
    // comes back once all items are in.
    XtVaSetValues(list, XmNselectionPolicy, XmMULTIPLE_SELECT, nullptr);
    XmListDeselectAllItems(list);
    for (int i = 1; i <= count; ++i) XmListSelectPos(list, i, False);
    XtVaSetValues(list, XmNselectionPolicy, policy, nullptr);
}

// The scenario names are taken from the first class of the first node. The controls appear even
// when there are none.
void graphShowScenarios(Widget shell, const GraphDataList &list) {
    std::vector<std::string> names;
    if (!list.empty() && !list.front().classes.empty())
        for (const GraphScenarioRec &s : list.front().classes.front().scenarios) names.push_back(s.name);
    Widget scenarios = gwin_find(shell, "*Scenariolist");
    graphSetListItems(scenarios, names);
    if (scenarios && !names.empty()) XmListSelectPos(scenarios, 1, False);
    for (const char *name : {"*ScenLabel", "*ScenariolistSW", "*Scenariolist"})
        if (Widget w = gwin_find(shell, name)) XtSetMappedWhenManaged(w, True);
}

void graphHideScenarios(Widget shell) {
    // Only the mapping changes. The items and their selection stay until graphShowScenarios fills
    // the list again.
    for (const char *name : {"*ScenLabel", "*ScenariolistSW", "*Scenariolist"})
        if (Widget w = gwin_find(shell, name)) XtSetMappedWhenManaged(w, False);
}

void graphSetDataSource(Widget shell, const char *first, const char *second) {
    // A shell without this label is left alone. The two parts are joined as they stand, so a
    // separating space must be in one of them, and a null part counts as empty.
    Widget label = gwin_find(shell, "*message_label");
    if (!label) return;
    XrtXmString text(std::string(first ? first : "") + (second ? second : ""));
    XtVaSetValues(label, XmNlabelString, text.arg(), nullptr);
}

// ------------------------------------------------------------ file dialogs

void graphOpenFileCb(Widget dialog, XtPointer client, XtPointer call_data) {
    // graphFileMenuCb put the graph window's shell into the selector's record, because the dialog
    // has a shell of its own.
    Widget shell = static_cast<Widget>(client);
    Widget graph = gwin_graph(shell);
    GraphWindowData *data = graphWindowDataOf(graph);
    if (!data) return;
    // After a failure the dialog stays open and comes to the front, so another file can be chosen.
    auto raise = [&] {
        Widget s = XrtGetShell(dialog);
        if (s && XtIsRealized(s)) XRaiseWindow(XtDisplay(s), XtWindow(s));
    };
    const std::string path = diChosenPath(dialog, call_data);
    // The file is closed on every way out. An empty path opens nothing and is reported like a file
    // that cannot be opened.
    std::unique_ptr<std::FILE, int (*)(std::FILE *)> file(path.empty() ? nullptr : std::fopen(path.c_str(), "r"),
                                                          &std::fclose);
    if (!file) {
        LibMessage("NOOPEN", path.c_str());
        raise();
        return;
    }
    std::string first;
    graphReadLine(file.get(), first);
    // The first seven characters decide the format, and a shorter line does not match. Anything
    // else is tried as saturation data. The stream is not rewound, so either reader goes on from
    // after this line.
    const bool model = first.compare(0, 7, "! Model") == 0;
    bool read = false, damaged = false;
    if (model) {
        std::string damage;
        // As with saturation data, the file is read into a local list and swapped in only when it
        // is sound.
        GraphDataList list;
        damaged = !graphReadModelData(file.get(), list, &damage);
        if (damaged) {
            LibMessage("GRAPH_FILE_DAMAGED", path.c_str(), damage.c_str());
        } else {
            graphSetDataSource(shell, "Data source: Model results file ", path.c_str());
            LibMessage("GRAPH_OPEN_MODEL", path.c_str(), path.c_str());
            data->list.swap(list);
        }
        // A file that reads well but holds no nodes counts as not read.
        read = !damaged && !data->list.empty();
    } else {
        const int got = gwin_read_saturation(shell, graph, file.get(), path);
        read = got == 1;
        damaged = got < 0;
    }
    if (!read) {
        // Damage has been reported where it was found, so only the other failures get a message
        // here.
        if (!damaged) LibMessage("GRAPH_RUN_SAT");
        raise();
        return;
    }
    file.reset();
    Widget source = gwin_find(shell, "*graphoptions");
    if (model) {
        graphFillLists(gwin_find(shell, "*Nodelist"), gwin_find(shell, "*Workloadlist"), data->list);
        gwin_model_metrics(shell, true);
        if (!gwin_first_modelled(data->list)) graphSetSensitive(shell, GRAPH_MET_BREAKDOWN, 0);
        gwin_list_policy(shell, XmEXTENDED_SELECT);
        // The metric goes to CPU utilization, which every model file can show and which matches
        // the disabled workload list below.
        gwin_choose(shell, "*metricoptions", "*option_CPU");
        graphSelectAllItems(gwin_find(shell, "*Nodelist"));
        graphSetSensitive(shell, GRAPH_WORKLOAD_LIST, 0);
        graphHideScenarios(shell);
        // The choice is set without running graphSourceOptionCb, which would load the model in
        // memory over the data just read.
        gwin_choose(shell, "*graphoptions", "*option_model");
        data->source = GRAPH_SRC_MODEL;
    } else {
        gwin_show_saturation(shell, data->list);
        gwin_choose(shell, "*graphoptions", "*option_saturation");
        data->source = GRAPH_SRC_SATURATION;
    }
    // The window shows data from files from now on.
    if (source) XtSetSensitive(source, False);
    graphDrawCb(graph, nullptr, nullptr);
    // The dialog goes only after success, and last, since the steps above still work from its
    // callback.
    diDestroyDialogCb(dialog, nullptr, nullptr);
}

// Returns true only when the file was written, and each failure has already been reported by then.
// The caller needs no message of its own.
bool graphSaveToPath(Widget shell, const std::string &path) {
    const GraphWindowData *data = graphWindowDataOf(gwin_graph(shell));
    if (!data || path.empty()) {
        LibMessage("NOWRITE", path.c_str());
        return false;
    }
    // The source decides the format. Measured and Modeled share one, and saturation data is
    // written with its axis title, which gwin_read_saturation takes in again.
    const int source = gwin_source(shell);
    const bool model = source == GRAPH_SRC_MODEL || source == GRAPH_SRC_MEASURED;
    LibMessage(model ? "GRAPH_SAVING_MODEL" : "GRAPH_SAVING_SAT", path.c_str());
    const DiSaveResult result = diSaveFileWhole(path, true, [&](std::FILE *file) {
        return model ? graphWriteModelData(file, data->list) : graphWriteSaturation(file, data->list, data->x_title);
    });
    if (!result.written) {
        LibMessage("NOWRITE", path.c_str());
        return false;
    }
    // Said only once the new file is in place, as the copy concerns the file that was there
    // before.
    if (result.backed_up) LibMessage("BACKUP_KEPT", path.c_str(), path.c_str());
    return true;
}

// A failed save keeps the dialog open and raises it, so another path can be given. The shell comes
// from ok_data, as in graphOpenFileCb.
void graphSaveFileCb(Widget dialog, XtPointer client, XtPointer call_data) {
    Widget shell = static_cast<Widget>(client);
    if (!graphSaveToPath(shell, diChosenPath(dialog, call_data))) {
        Widget s = XrtGetShell(dialog);
        if (s && XtIsRealized(s)) XRaiseWindow(XtDisplay(s), XtWindow(s));
        return;
    }
    diDestroyDialogCb(dialog, nullptr, nullptr);
}
