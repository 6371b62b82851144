// The workload mix graph: per node a bar chart of how each class's
// transactions divide among its subclasses; dragging a bar moves
// transactions between the subclasses of its class, whose total stays.
// "Close" writes the shares back into the current scenario, "Cancel"
// drops them.
#include <Xm/BulletinB.h>
#include <Xm/CascadeB.h>
#include <Xm/MainW.h>
#include <Xm/PushB.h>
#include <Xm/RowColumn.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "cs_model.h"
#include "cs_model_counts.h"
#include "di_export.h"
#include "di_graph_tools.h"
#include "di_shared.h"
#include "lib_message.h"
#include "mx_lib.h"
#include "pl_graph.h"
#include "pl_whatif.h"
#include "xrt_graph.h"
#include "xrt_tools.h"
#include "xrt_xm.h"

// ------------------------------------------------------- without a display

void wmRedistribute(std::vector<float> &values, int c, float d) {
    // With fewer than two bars there is nothing to trade with, so the values stay as they are.
    const int n = static_cast<int>(values.size());
    if (n < 2 || c < 0 || c >= n || d == 0.0f) return;
    if (d < 0.0f) {
        // What the bar loses is split evenly among the others, including those at 0. With 60, 30,
        // 10 and the first bar lowered by 20, the others gain 10 each: 40, 40, 20.
        const float share = -d / static_cast<float>(n - 1);
        for (int i = 0; i < n; ++i) {
            if (i == c) continue;
            values[i] += share;
            values[c] -= share;
        }
        return;
    }
    // Counts the bars that still have something to give; bars at 0 are left out so that each share
    // is worked out over real givers.
    int k = 0;
    for (int i = 0; i < n; ++i)
        if (i != c && values[i] > 0.0f) ++k;
    // What a bar cannot give is taken from the others that still hold some.
    while (d != 0.0f && k != 0) {
        // Raising the first of 50, 10, 40 by 40 asks 20 of each other bar. The second gives its 10
        // and drops out, the third gives 20, and the missing 10 is carried. The next pass takes it
        // from the third: 90, 0, 10.
        const float e = d / static_cast<float>(k);
        float carried = 0.0f;
        for (int j = 0; j < n; ++j) {
            if (j == c || values[j] == 0.0f) continue;
            if (values[j] < e) {
                values[c] += values[j];
                carried += e - values[j];
                values[j] = 0.0f;
                // Affects the next pass only, because `e` was fixed before this one began.
                --k;
            } else {
                values[j] -= e;
                values[c] += e;
            }
        }
        // When no giver is left the loop ends with the rest of `d` unmet, so the bar stops at what
        // the others could supply.
        d = carried;
    }
}

namespace {

// The base for turning transactions into percentages in wmBuildData and for turning them back in
// wmApplyChanges.
double wm_class_total(const CsClass *cls) {
    double total = 0;
    for (const CsSubclass *s = cls->subclasses; s; s = s->Next()) total += s->w.transactions;
    return total;
}

int wm_subclass_count(const CsClass *cls) {
    int n = 0;
    for (const CsSubclass *s = cls->subclasses; s; s = s->Next()) ++n;
    return n;
}

// Maps a missing record or name to an empty string, so the result can go straight into a
// std::string or a comparison.
const char *wm_name(const LibStorageRecord *record) { return record && record->name ? record->name : ""; }

}  // namespace

std::vector<WmNodeEntry> wmBuildData() {
    std::vector<WmNodeEntry> entries;
    if (!cur_list) return entries;
    for (const CsNode *node = cur_list->nodes; node; node = node->Next()) {
        // The classes that get a row, in scenario order. Rows and set labels are both built from
        // this list, so the same index means the same class in each.
        std::vector<const CsClass *> kept;
        const CsClass *widest = nullptr;
        for (const CsClass *c = node->classes; c; c = c->Next()) {
            // A class without transactions has no bars.
            if (!c->subclasses || wm_class_total(c) <= 0.0) continue;
            kept.push_back(c);
            // The strict comparison lets the first class win a tie, and its subclasses then supply
            // the point labels.
            if (!widest || wm_subclass_count(c) > wm_subclass_count(widest)) widest = c;
        }
        // Such a node gets no entry; wmShowNode tells it by that and shows the footer text instead
        // of bars.
        if (kept.empty()) continue;
        WmNodeEntry entry;
        entry.name = wm_name(node);
        // Sized and labelled by the class with the most subclasses.
        const int points = wm_subclass_count(widest);
        entry.data = std::make_unique<XrtData>();
        entry.data->nsets = entry.data->capacity = static_cast<int>(kept.size());
        entry.data->npoints = points;
        // The x values are just the positions 0, 1, 2 and so on; the point labels carry the
        // meaning.
        entry.data->x = std::make_shared<std::vector<float>>(static_cast<std::size_t>(points));
        for (int p = 0; p < points; ++p) (*entry.data->x)[p] = static_cast<float>(p);
        for (const CsClass *c : kept) {
            const double total = wm_class_total(c);
            // Rows share one length, so a class with 2 subclasses beside one with 4 ends in two
            // zeros. Transactions of 30 and 90 become 25 and 75; the total can't be 0 here because
            // such classes were left out above.
            std::vector<float> &row = entry.data->y.emplace_back(static_cast<std::size_t>(points), 0.0f);
            int p = 0;
            for (const CsSubclass *s = c->subclasses; s && p < points; s = s->Next(), ++p)
                row[p] = static_cast<float>(s->w.transactions / total * 100.0);
            entry.set_labels.push_back(wm_name(c));
        }
        for (const CsSubclass *s = widest->subclasses; s; s = s->Next()) entry.point_labels.push_back(wm_name(s));
        entries.push_back(std::move(entry));
    }
    return entries;
}

void wmApplyChanges(const std::vector<WmNodeEntry> &entries) {
    if (!cur_list) return;
    for (CsNode *node = cur_list->nodes; node; node = node->Next()) {
        // Entries are matched to nodes by name, not by position, since nodes without data have no
        // entry.
        const auto entry = std::find_if(entries.begin(), entries.end(),
                                        [&](const WmNodeEntry &e) { return e.name == wm_name(node); });
        if (entry == entries.end() || !entry->data) continue;
        for (CsClass *c = node->classes; c; c = c->Next()) {
            const auto label = std::find(entry->set_labels.begin(), entry->set_labels.end(), wm_name(c));
            // A class that was left out for having no transactions has no label and keeps its
            // values.
            if (label == entry->set_labels.end()) continue;
            const auto row = static_cast<std::size_t>(label - entry->set_labels.begin());
            if (row >= entry->data->y.size()) continue;
            const std::vector<float> &shares = entry->data->y[row];
            // Has to be taken before the loop overwrites the transactions it adds up. With a total
            // of 200, a share of 25 becomes 50 transactions.
            const double sum = wm_class_total(c);
            std::size_t p = 0;
            for (CsSubclass *s = c->subclasses; s && p < shares.size(); s = s->Next(), ++p)
                s->w.transactions = static_cast<double>(shares[p]) / 100.0 * sum;
        }
    }
}

// --------------------------------------------------------------- the window

namespace {

// The state of the latest graph created, null when none is open. It doesn't own the state; the
// main window does.
WmGraphState *wm_current = nullptr;

// Finds the state from any widget of the graph's window through the user data that wmGraphWorkArea
// sets on the main window. Null if there is no such window or it holds no state.
WmGraphState *wm_state_of(Widget w) {
    Widget shell = diWindowShell(w);
    Widget main = shell ? XtNameToWidget(shell, "*mainWindow") : nullptr;
    XtPointer state = nullptr;
    if (main) XtVaGetValues(main, XmNuserData, &state, nullptr);
    return static_cast<WmGraphState *>(state);
}

XtPointer wm_code(int code) { return reinterpret_cast<XtPointer>(static_cast<std::intptr_t>(code)); }

// Adapts the menu's untyped callback signature to wmFileMenuCb.
void wm_file_item(void *w, void *tag, void *call) { wmFileMenuCb(static_cast<Widget>(w), tag, call); }

// The tables are static because the returned pointer refers to them after the call. An empty
// GraphMenu ends each one, and the numbers are the codes wmFileMenuCb switches on.
GraphMenu *wm_menu() {
    static GraphMenu file[] = {graphMenuItem("Print", "Print...", wm_file_item, 3), graphMenuItem("Cancel", "Cancel", wm_file_item, 6),
                               graphMenuItem("Close", "Close", wm_file_item, 7), GraphMenu{}};
    static GraphMenu options[] = {graphMenuItem("Properties", "Graph Properties...", graphPropertiesItem), GraphMenu{}};
    static GraphMenu bar[] = {graphMenuItem("File", "File", nullptr, 0, file),
                              graphMenuItem("Options", "Options", nullptr, 0, options),
                              graphMenuItem("Help", "Help", nullptr, 0, graphHelpMenu()), GraphMenu{}};
    return bar;
}

// Closing through the window frame acts as Cancel, code 6, so edits are dropped and not written
// back.
void wm_close_cb(Widget w, XtPointer, XtPointer) { wmFileMenuCb(w, wm_code(6), nullptr); }

// The window's icon: three stacked bars, 50 x 50.
Pixmap wm_icon(Widget shell) {
    // The bars are 9 wide and start at x 9, 21 and 33. Leaving out every tenth row below a bar's
    // top cuts it into stacked pieces; the first, from 12, has gaps at 21, 31 and 41.
    DiIconBits icon(50);
    icon.Frame();
    constexpr int tops[] = {12, 24, 18};
    for (int b = 0; b < 3; ++b)
        for (int dx = 0; dx < 9; ++dx)
            for (int y = tops[b]; y < 44; ++y)
                if ((y - tops[b]) % 10 != 9) icon.Set(9 + b * 12 + dx, y);
    return icon.Create(shell);
}

// Compares first, so that the end of an old window doesn't clear the pointer to a newer one.
void wm_forget(Widget, XtPointer state, XtPointer) {
    if (wm_current == state) wm_current = nullptr;
}

}  // namespace

WmGraphState *wmGraphState() { return wm_current; }

int createWmGraph(Widget parent) {
    // A graph that is already open is not opened twice. As with the refusals below, 0 tells
    // mdlWhatIfToggleCb to switch the toggle back off.
    if (!parent || graphShellExists(parent, "wmDialog_shell")) return 0;
    if (nhosts == 0) {
        LibMessage("NO_NODES");
        return 0;
    }
    if (nclass == 0) {
        LibMessage("NO_CLASSES");
        return 0;
    }
    if (nworkload <= 0) {
        LibMessage("NO_SUBCLASS");
        return 0;
    }
    LibMessage("EDIT_WORKLOAD_MIX");
    if (XmIsBulletinBoard(parent)) {
        XrtXmString title("Workload Mix Window");
        XtVaSetValues(parent, XmNdialogTitle, title.arg(), nullptr);
    }
    graphRegisterActions(parent);
    // wmGraphWorkArea is handed over as the builder of the window's contents.
    Widget shell = XrtCreateShell(parent, "wmDialog", "Workload Mix Window", wmGraphWorkArea, wm_menu(), nullptr, 1);
    if (!shell) return 0;
    diDialogShellSetUp(shell, wm_close_cb, wm_icon(shell));
    if (Widget label = XtNameToWidget(shell, "*message_label")) {
        XrtXmString text("Workload Mix modifications are performed by dragging the bars\n"
                         "in the Workload Mix graph up or down.");
        XtVaSetValues(label, XmNlabelString, text.arg(), nullptr);
    }
    // "Modify" > "Node": one item per node of the current scenario.
    if (Widget bar = XtNameToWidget(shell, "*menuBar")) {
        Widget modify_menu = XmCreatePulldownMenu(bar, const_cast<char *>("Modify_pulldown"), nullptr, 0);
        Widget node_menu = XmCreatePulldownMenu(modify_menu, const_cast<char *>("Node_pulldown"), nullptr, 0);
        for (const CsNode *node = cur_list ? cur_list->nodes : nullptr; node; node = node->Next()) {
            // The callback gets a pointer into this string, so the string must outlast the loop;
            // it is tied to the menu item and freed with it.
            auto name = std::make_unique<std::string>(wm_name(node));
            XrtXmString label(*name);
            Widget item = XtVaCreateManagedWidget("node_button", xmPushButtonWidgetClass, node_menu, XmNlabelString,
                                                  label.arg(), nullptr);
            XtAddCallback(item, XmNactivateCallback, wmSelectNodeCb, name->data());
            XrtFreeWithWidget(item, std::move(name));
        }
        XrtXmString node_label("Node"), modify_label("Modify");
        XtVaCreateManagedWidget("Node_button", xmCascadeButtonWidgetClass, modify_menu, XmNsubMenuId, node_menu,
                                XmNlabelString, node_label.arg(), nullptr);
        // Positions count from 0, so 2 puts Modify third, after File and Options and before Help.
        XtVaCreateManagedWidget("Modify_button", xmCascadeButtonWidgetClass, bar, XmNsubMenuId, modify_menu,
                                XmNlabelString, modify_label.arg(), XmNpositionIndex, 2, nullptr);
    }
    diDialogShellShow(shell);
    return 1;
}

Widget wmGraphWorkArea(Widget parent) {
    auto state = std::make_unique<WmGraphState>();
    // The node picked for the editors, else the first of the scenario; without either the name is
    // empty.
    const CsNode *shown = node_ptr ? node_ptr : cur_list ? cur_list->nodes : nullptr;
    state->node = wm_name(shown);
    Widget chart = graphCreateChart(parent, "GraphWidget");
    // The axis is fixed at 100 because the bars are percentages; it doesn't rescale while a bar is
    // dragged.
    XtVaSetValues(chart, xrtType, XRT_TYPE_BAR, xrtYAxisMax, XrtFloatToArgVal(100.0f), xrtXTitle, "SubClasses",
                  xrtYTitle, "% Total Trans", xrtXAnnotationMethod, XRT_ANNO_POINT_LABELS, nullptr);
    state->chart = chart;
    graphDragHandlers(chart, wmPressCb, wmDragCb, wmReleaseCb, state.get());
    state->entries = wmBuildData();
    // Kept as a plain pointer, because the owning one is moved away below while the state is still
    // needed.
    WmGraphState *held = state.get();
    wm_current = held;
    // The state lives with the main window that holds it.
    if (Widget main = XtParent(parent)) {
        // This is where wm_state_of looks, so the menu callbacks depend on it.
        XtVaSetValues(main, XmNuserData, held, nullptr);
        XtAddCallback(main, XmNdestroyCallback, wm_forget, held);
        XrtFreeWithWidget(main, std::move(state));
    }
    // Comes last, since it needs the chart, the node name and the entries in place.
    wmShowNode(held);
    return chart;
}

void wmShowNode(WmGraphState *state) {
    if (!state || !state->chart) return;
    if (state->entries.empty()) {
        LibMessage("NO_DATA");
        return;
    }
    Widget chart = state->chart;
    // Repainting is held back so that the steps below appear as one change; both ways out from
    // here turn it on again.
    XtVaSetValues(chart, xrtRepaint, False, nullptr);
    graphRemoveTextAreas(chart);
    // The chart lets go of its data and labels before the state's own lists, which were passed to
    // it, are replaced.
    XtVaSetValues(chart, xrtData, nullptr, xrtHeaderStrings, nullptr, xrtFooterStrings, nullptr, xrtSetLabels, nullptr,
                  xrtPointLabels, nullptr, nullptr);
    // Stays null for a node without an entry, so that a drag there finds nothing to change.
    state->data = nullptr;
    const auto entry = std::find_if(state->entries.begin(), state->entries.end(),
                                    [&](const WmNodeEntry &e) { return e.name == state->node; });
    state->header.Set({"Workload Mix", "Node: " + state->node});
    XtVaSetValues(chart, xrtHeaderStrings, state->header.List(), nullptr);
    if (entry == state->entries.end()) {
        // A node whose classes have no transactions has nothing to drag.
        static char none[] = "No Data to Graph";
        static char *footer[] = {none, nullptr};
        XtVaSetValues(chart, xrtFooterStrings, footer, xrtRepaint, True, nullptr);
        return;
    }
    // Points into the entry and is no copy: dragging changes the entries directly, so edits
    // survive a switch to another node and are there for Close to apply.
    state->data = entry->data.get();
    state->set_labels.Set(entry->set_labels);
    state->point_labels.Set(entry->point_labels);
    XtVaSetValues(chart, xrtData, state->data, xrtSetLabels, state->set_labels.List(), xrtPointLabels,
                  state->point_labels.List(), nullptr);
    graphValueTexts(chart, true);
    XtVaSetValues(chart, xrtRepaint, True, nullptr);
}

void wmSelectNodeCb(Widget w, XtPointer node_name, XtPointer) {
    WmGraphState *state = wm_state_of(w);
    if (!state || !node_name) return;
    // Only the name is kept; wmShowNode finds the entry by it.
    state->node = static_cast<const char *>(node_name);
    wmShowNode(state);
}

void wmPressCb(Widget w, XtPointer client, XEvent *event, Boolean *) {
    auto *state = static_cast<WmGraphState *>(client);
    if (!state || !graphPickBar(w, event, state->data, &state->pick_set, &state->pick_point)) return;
    // The row as it was before the drag, against which wmReleaseCb works out what changed.
    state->drag_copy = state->data->y[state->pick_set];
    // The value texts are hidden during the drag and come back on release.
    graphValueTexts(w, false);
}

void wmDragCb(Widget w, XtPointer client, XEvent *event, Boolean *) {
    auto *state = static_cast<WmGraphState *>(client);
    // A negative pick_set means that no drag is under way; wmReleaseCb sets it so.
    if (!state || state->pick_set < 0 || !state->data || !event || event->type != MotionNotify) return;
    std::vector<float> &values = state->data->y[state->pick_set];
    const float current = values[state->pick_point];
    // A bar at 0 stays.
    if (current == 0.0f) return;
    XrtMapResult map;
    // Used when the pointer is outside the graph: each motion then raises the bar by one percent
    // of itself, for example from 50 to 50.5.
    float next = current * 1.01f;
    if (XrtMap(w, 1, event->xmotion.x, event->xmotion.y, &map) == XRT_RGN_IN_GRAPH) next = static_cast<float>(map.y);
    // A bar can't go below 0, so wmRedistribute is never asked to take more than the bar holds.
    next = std::max(next, 0.0f);
    const float d = next - current;
    if (d == 0.0f) return;
    wmRedistribute(values, state->pick_point, d);
    // The values were changed in place, so the same data is set again for the chart to show them.
    XtVaSetValues(w, xrtData, state->data, nullptr);
}

void wmReleaseCb(Widget w, XtPointer client, XEvent *event, Boolean *) {
    auto *state = static_cast<WmGraphState *>(client);
    if (!state || !event || event->type != ButtonRelease || event->xbutton.button != Button1 || state->pick_set < 0)
        return;
    // Found by the data pointer, which leads to the class and subclass names for the messages.
    const auto entry = std::find_if(state->entries.begin(), state->entries.end(),
                                    [&](const WmNodeEntry &e) { return e.data.get() == state->data; });
    if (state->data && entry != state->entries.end()) {
        const std::string &cls = entry->set_labels[static_cast<std::size_t>(state->pick_set)];
        LibMessage("BAL_TRANS", state->node.c_str(), cls.c_str());
        const std::vector<float> &values = state->data->y[state->pick_set];
        for (std::size_t p = 0; p < values.size() && p < state->drag_copy.size(); ++p) {
            // Only subclasses that moved are reported, in percentage points: a bar that went from
            // 40 to 55 gives an increase of 15.
            if (values[p] == state->drag_copy[p]) continue;
            const char *label = p < entry->point_labels.size() ? entry->point_labels[p].c_str() : "";
            const double change = static_cast<double>(values[p]) - state->drag_copy[p];
            LibMessage(change > 0 ? "BAL_TRANS_INCREASE" : "BAL_TRANS_DECREASE", label, std::fabs(change));
        }
    }
    // Ends the drag: with pick_set at -1, further motion is ignored until a bar is picked again.
    state->drag_copy.clear();
    state->pick_set = -1;
    graphValueTexts(w, true);
}

void wmFileMenuCb(Widget w, XtPointer tag, XtPointer) {
    WmGraphState *state = wm_state_of(w);
    Widget shell = diWindowShell(w);
    if (!state || !shell) return;
    switch (static_cast<int>(reinterpret_cast<std::intptr_t>(tag))) {
    case 3: {
        const DiWatchCursor watch(state->chart);
        MtShowGraphPrintDialog(state->chart, "ps", "workload_mix_graph.ps");
        break;
    }
    case 7:
        // Close marks the configuration as modified and writes the shares back, then falls through
        // to Cancel's steps, which both choices share.
        SetConfigModified(1);
        wmApplyChanges(state->entries);
        [[fallthrough]];
    case 6:
        wcSetToggleValue(3, 0);
        mdlSetToggleValue(4, 0);
        // Comes last, because the state, including the entries applied above, is freed with the
        // window.
        XtDestroyWidget(shell);
        break;
    default: break;
    }
}
