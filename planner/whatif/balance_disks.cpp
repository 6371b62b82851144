// The disk load balancing dialog: a node's (or every node's) workloads
// over its disks as a bar chart, changed by dragging bars or by an even
// split, or their disk attributes as an editable table. Moves and edits
// stay pending until Apply or Close.
#include <Xm/Form.h>
#include <Xm/Frame.h>
#include <Xm/Label.h>
#include <Xm/List.h>
#include <Xm/MessageB.h>
#include <Xm/PushB.h>
#include <Xm/RowColumn.h>
#include <Xm/Separator.h>
#include <Xm/ToggleB.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "balance_widgets.h"
#include "cs_model_counts.h"
#include "cs_session.h"
#include "di_export.h"
#include "di_graph_tools.h"
#include "di_shared.h"
#include "lib_message.h"
#include "lib_settings.h"
#include "mx_lib.h"
#include "pl_balance.h"
#include "pl_graph.h"
#include "pl_shell.h"
#include "pl_whatif.h"
#include "xrt_graph.h"
#include "xrt_table.h"
#include "xrt_tools.h"

namespace {

// The committed figures of one node: per workload (row) and disk (column).
struct BDiskCache {
    // Index lists for the matrices below: row r of a matrix belongs to workloads[r] and column c
    // to disks[c]. Lookups go through bdisk_index by name, so the two lists and the matrices must
    // keep the same order and size.
    std::vector<std::string> workloads, disks;
    // Utilisation and PF utilisation. bdisk_metric_rows picks the one the chart works on, and
    // committed drags and even splits are written back here, so a redraw shows them while the
    // moves are still pending.
    std::vector<std::vector<float>> util, pf_util;
    // Each workload's time per I/O on each disk (ms): what one of its I/Os
    // moved there costs that disk.
    std::vector<std::vector<double>> cost;
};

// State of the one open dialog. The widgets belong to the shell, while the chart data, the caches
// and the pending changes belong to this object and go with it.
struct BDiskState {
    Widget shell = nullptr;
    Widget table_data = nullptr, graph_data = nullptr, properties = nullptr, balance_view = nullptr;
    Widget view_graph = nullptr, view_table = nullptr;
    Widget node_list = nullptr, workload_list = nullptr, disk_list = nullptr;
    Widget table_frame = nullptr, table = nullptr, table_title = nullptr;
    Widget graph_frame = nullptr, graph = nullptr;
    Widget graph_options = nullptr, table_options = nullptr;
    // The table and the chart each remember their own metric. Both use the same code range, but
    // each metric callback accepts only the codes of its own view.
    int table_metric = BDISK_VISIT;
    int chart_metric = BDISK_UTIL;
    // 0 is the chart, 1 is the table. Set it before bdisk_fill_nodes and bdisk_sensitive, which
    // read it to decide what to list, enable and map.
    int view = 0;
    // Set once table edits have been applied. From then on the way back to the chart is blocked,
    // until a refresh through sendtoDiskLoadWindow clears the flag.
    bool table_saved = false;
    bool log_messages = false;
    std::map<std::string, BDiskCache> caches;
    // The bar being dragged, as workload set and disk point of the chart. A pick_set of -1 means
    // no drag is running, and the drag, release and commit steps all return early on it.
    int pick_set = -1, pick_point = -1;
    // The data the chart widget is drawing, owned here. It must be taken off the widget before it
    // is destroyed; null means the chart is empty.
    XrtData *shown = nullptr;
    // What is on display now, in chart or table order. A bar or cell index is turned back into a
    // node, workload and disk through these names, so they must change together with the display.
    std::string shown_node;
    std::vector<std::string> shown_workloads, shown_disks;
    // The string lists handed to the chart and table widgets. They live in the state so that they
    // outlast the function that builds the view.
    GraphTexts set_labels, point_labels, header, footer, row_labels, column_labels;
    // Changes not yet applied: moves come from the chart, edits from the table. Each view switch
    // asks about its own kind before leaving, so the answer handler deals with one kind at a time.
    std::vector<BalDiskMove> moves;
    std::vector<BalDiskEdit> edits;
    XrtTableSaveRec save;
    std::string table_title_text;
    // The action a save question interrupted, run again once answered.
    std::function<void()> resume;

    // Frees the data but does not touch the widget, so the data must already be off the graph, as
    // bdisk_close arranges.
    ~BDiskState() {
        if (shown) XrtDestroyData(shown, true);
    }
};

// Null while no dialog is open. Callbacks can arrive after a close, so those that need the state
// fetch it here and return when it is null.
std::unique_ptr<BDiskState> bdisk_state;
// Direction of the current drag since its last commit. A turn from up to down, or back, closes one
// stretch of the drag and starts the next.
enum { BDISK_NONE, BDISK_UP, BDISK_DOWN } bdisk_direction = BDISK_NONE;
std::vector<Widget> bal_disk_widgets(64);
// The disk distribution window's widgets by creation tag, as the balance
// window's (the window is never fetched).
std::vector<Widget> distrib_disk_widgets(64);

// Small integers travel inside the client data pointer itself, so there is nothing to allocate or
// free. The cast through intptr_t keeps the width right, and bdisk_int reverses it.
XtPointer bdisk_code(int code) { return reinterpret_cast<XtPointer>(static_cast<std::intptr_t>(code)); }
int bdisk_int(XtPointer p) { return static_cast<int>(reinterpret_cast<std::intptr_t>(p)); }

const char *kBDiskFirstMessage =
    "Disk Load Balancing is performed by Updating the View with a desired Node\nand Workloads, then either select "
    "Menu Operation Balance or select Workloads\ndepicted by Bars in the Bar Graph, and drag the Bar Up or Down.";
const char *kBDiskTableMessage =
    "The Disk Load Entry Form(s) can be edited by selecting a cell with the\nmouse and changing the value.";

// ------------------------------------------------------------ lists

std::vector<std::string> bdisk_workload_texts() {
    // With no subclasses the names are the plain class names. Otherwise each class is paired with
    // each subclass: classes A and B with subclasses x and y give A:x, A:y, B:x, B:y. The same
    // texts later serve as keys for bdiskFindEntry.
    std::vector<std::string> out;
    if (!cur_list) return out;
    for (CsClassDef *c = cur_list->class_defs; c; c = c->Next()) {
        if (!cur_list->subclass_defs) {
            out.emplace_back(c->name ? c->name : "");
            continue;
        }
        for (CsSubclassDef *s = cur_list->subclass_defs; s; s = s->Next())
            out.push_back(std::string(c->name ? c->name : "") + ":" + (s->name ? s->name : ""));
    }
    return out;
}

void bdisk_fill_nodes(BDiskState &st) {
    std::vector<std::string> nodes;
    // The global entry is offered only in the chart view. The table edits the entries of a single
    // node, so the list has to be refilled on each view switch.
    if (st.view == 0) nodes.emplace_back(BDISK_GLOBAL);
    for (CsNode *n = cur_list ? cur_list->nodes : nullptr; n; n = n->Next()) nodes.emplace_back(n->name);
    balFillList(st.node_list, nodes, false);
}

int bdisk_compare_name(const char *a, const char *b) { return std::strcmp(a, b); }

int bdisk_compare_util(const char *a, const char *b) {
    // The cells hold formatted text, so the figures are parsed before comparing. The signs are
    // reversed to put the highest first: 12.50 against 3.00 gives -1 and sorts ahead. A blank cell
    // parses as 0.
    const double x = std::atof(a), y = std::atof(b);
    return x > y ? -1 : x < y ? 1 : 0;
}

// The disk list's rows: every scenario disk but disk-set members, by
// utilisation, highest first. With `keep` the selected names stay selected.
void bdisk_fill_disk_list(BDiskState &st, bool keep) {
    // The selected names must be read before the cells are replaced, because rows are re-sorted by
    // utilisation and a row number may then stand for another disk. A negative start row is raised
    // to 0.
    std::vector<std::string> selected;
    if (keep)
        for (const XrtTblRange &r : XrtTblGetSelectedRanges(st.disk_list))
            for (int row = std::max(0, r.start_row); row <= r.end_row; ++row)
                selected.push_back(XrtTblCellText(st.disk_list, row, 0));
    XrtTblCellValueBlock block;
    block.columns = 2;
    std::vector<std::pair<double, std::string>> rows;
    for (CsDisk *d = cur_list ? cur_list->disks : nullptr; d; d = d->Next()) {
        // A disk that is its own master, or has none, is listed; a disk whose master is another
        // disk is left out.
        CsDisk *master = LibDisksetGetMaster(cur_list, d);
        if (master && master != d) continue;
        rows.emplace_back(d->stats[0], d->name ? d->name : "");
    }
    // A stable sort, so disks with equal utilisation stay in scenario order.
    std::stable_sort(rows.begin(), rows.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    for (const auto &[util, name] : rows) {
        char text[64];
        std::snprintf(text, sizeof text, "%6.2f", util);
        block.texts.push_back(name);
        block.texts.emplace_back(text);
    }
    block.rows = static_cast<int>(rows.size());
    if (block.rows == 0) {
        // Never an empty table: one blank row stands for no disk.
        block.rows = 1;
        block.texts = {"", ""};
    }
    XrtTblSetCellValues(st.disk_list, block);
    XrtTblClearSelection(st.disk_list);
    if (keep) {
        for (int row = 0; row < block.rows; ++row)
            if (std::find(selected.begin(), selected.end(), rows[row].second) != selected.end())
                XrtTblSelectRange(st.disk_list, {row, -1, row, -1}, true);
    } else if (!rows.empty()) {
        // A first fill selects the busiest disks, at most four, so that the first view has
        // something to draw. With nine disks this is rows 0 to 3, with two disks rows 0 to 1.
        XrtTblSelectRange(st.disk_list, {0, -1, std::min<int>(rows.size(), 4) - 1, -1}, false);
    }
}

std::vector<std::string> bdisk_selected_disks(const BDiskState &st) {
    // Selected ranges may overlap, so the rows are collected, sorted and made unique: ranges 3-5
    // and 4-6 give 3, 4, 5, 6. The names come out in the list's current row order.
    std::vector<int> rows;
    for (const XrtTblRange &r : XrtTblGetSelectedRanges(st.disk_list))
        for (int row = std::max(0, r.start_row); row <= r.end_row; ++row) rows.push_back(row);
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    std::vector<std::string> out;
    // The blank row that stands for no disk has an empty name and is dropped, so callers see an
    // empty result and ask for a selection.
    for (int row : rows)
        if (std::string name = XrtTblCellText(st.disk_list, row, 0); !name.empty()) out.push_back(name);
    return out;
}

// Whole rows are selected; a click on a column label sorts by it.
void bdisk_disk_select_cb(Widget w, XtPointer, XtPointer call_data) {
    auto *cb = static_cast<XrtTblCallbackStruct *>(call_data);
    // The end of a selection on the label row is a click on a heading. The old selection is
    // cleared before sorting, since its row numbers would point at other disks afterwards.
    if (cb->reason == XRTTBL_REASON_SELECT_END && cb->row == XRTTBL_LABEL && cb->column >= 0) {
        XrtTblClearSelection(w);
        XrtTblSortRows(w, cb->column, cb->column == 0 ? bdisk_compare_name : bdisk_compare_util);
        cb->column = -1;
        return;
    }
    // Column -1 widens the selection from the clicked cell to the whole row, the same form
    // bdisk_fill_disk_list uses to select rows.
    cb->column = -1;
}

// ------------------------------------------------------------ node caches

// Asks to save pending moves; the answer runs `then`.
void bdisk_ask_save(const char *title, const char *text, std::function<void()> then);
const char *bdisk_move_question(const BDiskState &st) {
    return st.chart_metric == BDISK_PF_UTIL ? "Save Disk PF Utilization Changes?" : "Save Disk Utilization Changes?";
}

// Finds the node's figures or builds them on first use. Null means a save question was put up
// instead, and the caller must stop; the answer runs the update again. The pointer stays valid
// while other nodes are added to the map, but not past bdisk_drop_caches.
BDiskCache *bdisk_node_cache(BDiskState &st, const std::string &node) {
    // Moves on the global view and on a single node must not pend together, so crossing between
    // the two asks first. Going from one single node to another does not. An empty shown_node, as
    // left by bdisk_drop_caches, skips the question, so the rerun after an answer is not stopped
    // again.
    if (!st.moves.empty() && (node == BDISK_GLOBAL) != (st.shown_node == BDISK_GLOBAL) && !st.shown_node.empty()) {
        bdisk_ask_save("Save Data", bdisk_move_question(st), [] { bdiskUpdateViewCb(nullptr, nullptr, nullptr); });
        return nullptr;
    }
    auto found = st.caches.find(node);
    if (found != st.caches.end()) return &found->second;
    CsNode *record = bdiskFindNode(node);
    BDiskCache cache;
    // All listed workloads and disks are cached, not just the selected ones. A changed selection
    // can then be drawn from the same cache without losing moves already committed to it.
    cache.workloads = MxListItemTexts(st.workload_list, false);
    // The disks are taken in the list's row order of this moment. Sorting the list later does not
    // reorder the bars of a node already cached, because the chart follows the cache's order.
    const int rows = XrtTblGetCellValues(st.disk_list).rows;
    for (int row = 0; row < rows; ++row) cache.disks.push_back(XrtTblCellText(st.disk_list, row, 0));
    for (const std::string &w : cache.workloads) {
        std::vector<float> util, pf;
        std::vector<double> cost;
        for (const std::string &d : cache.disks) {
            CsNodeDisk *entry = bdiskFindEntry(record, w, d);
            util.push_back(static_cast<float>(bdiskEntryValue(entry, BDISK_UTIL)));
            pf.push_back(static_cast<float>(bdiskEntryValue(entry, BDISK_PF_UTIL)));
            cost.push_back(bdiskServiceTime(entry, d));
        }
        cache.util.push_back(std::move(util));
        cache.pf_util.push_back(std::move(pf));
        cache.cost.push_back(std::move(cost));
    }
    return &st.caches.emplace(node, std::move(cache)).first->second;
}

std::vector<std::vector<float>> &bdisk_metric_rows(BDiskState &st, BDiskCache &cache) {
    // Returns a reference into the cache, so what the drag commit and the even split write through
    // it becomes the new committed figure.
    return st.chart_metric == BDISK_PF_UTIL ? cache.pf_util : cache.util;
}

int bdisk_index(const std::vector<std::string> &names, const std::string &name) {
    auto it = std::find(names.begin(), names.end(), name);
    return it == names.end() ? -1 : static_cast<int>(it - names.begin());
}

// The times per I/O of a shown workload (chart set) on the shown disks, in
// the chart's point order.
std::vector<double> bdisk_costs(BDiskState &st, int set) {
    // The result has one entry for each shown disk, in the same order as the bars, because the
    // spreading and shifting functions match costs to values by position.
    std::vector<double> costs;
    // The count test comes first because operator[] on the map would create an empty cache for an
    // unknown node, which bdisk_node_cache would then take for a complete one.
    BDiskCache *cache = st.caches.count(st.shown_node) ? &st.caches[st.shown_node] : nullptr;
    const int w = cache && set >= 0 && set < static_cast<int>(st.shown_workloads.size())
                      ? bdisk_index(cache->workloads, st.shown_workloads[static_cast<std::size_t>(set)])
                      : -1;
    for (const std::string &d : st.shown_disks) {
        const int at = w >= 0 ? bdisk_index(cache->disks, d) : -1;
        // A workload or disk that is not in the cache gets a cost of 1, which keeps the list as
        // long as the chart's points.
        costs.push_back(at >= 0 ? cache->cost[static_cast<std::size_t>(w)][static_cast<std::size_t>(at)] : 1.0);
    }
    return costs;
}

// ------------------------------------------------------------ chart

void bdisk_drop_shown(BDiskState &st) {
    // The widget lets go of the data before it is freed; in the other order a repaint could read
    // freed memory. The first null is the resource's value, the second ends the argument list.
    XtVaSetValues(st.graph, xrtData, nullptr, nullptr);
    if (st.shown) XrtDestroyData(st.shown, true);
    st.shown = nullptr;
}

// Sizes the axis so that a bar can be dragged upwards with room to spare. It needs st.shown to be
// set and already installed in the graph.
void bdisk_set_axis_max(BDiskState &st) {
    double largest = 0;
    for (int s = 0; s < st.shown->nsets; ++s) {
        // The disks of one workload are summed because a drag can gather its load on a single bar.
        // Bars of 12 and 8 make 20, and the largest such sum over the workloads counts.
        double sum = 0;
        for (int p = 0; p < st.shown->npoints; ++p) sum += st.shown->Set(s)[p];
        largest = std::max(largest, sum);
    }
    // A sum of 20 becomes 20.5, while sums up to 1 stay as they are. The result is a percentage
    // and stops at 100.
    if (largest > 1) largest += 0.5;
    largest = std::min(largest, 100.0);
    XtVaSetValues(st.graph, xrtYAxisMaxUseDefault, 0, xrtYAxisMax, XrtFloatToArgVal(static_cast<float>(largest)),
                  nullptr);
    // The maximum is set before the tick is read, so that the tick matches the new range. Two more
    // ticks are then added: with 20.5 and a tick of 5 the axis ends at 30.5, again at most 100.
    float tick = 0;
    XtVaGetValues(st.graph, xrtYTick, &tick, nullptr);
    largest = std::min(largest + 2.0 * tick, 100.0);
    XtVaSetValues(st.graph, xrtYAxisMax, XrtFloatToArgVal(static_cast<float>(largest)), nullptr);
}

// Redraws the chart from the node's cache for the current selection. bdiskUpdateViewCb has already
// made sure that something is selected in each list and has turned repainting off.
void bdiskBuildGraph(BDiskState &st) {
    const std::vector<std::string> nodes = MxListItemTexts(st.node_list, true);
    const std::vector<std::string> workloads = MxListItemTexts(st.workload_list, true);
    const std::vector<std::string> disks = bdisk_selected_disks(st);
    if (nodes.empty()) return;
    BDiskCache *cache = bdisk_node_cache(st, nodes[0]);
    // A save question is open. The old chart and its names are left as they are, so they still
    // agree with each other until the answer reruns the update.
    if (!cache) return;
    bdisk_drop_shown(st);
    st.shown_workloads.clear();
    st.shown_disks.clear();
    // Positions in the cache of the selected workloads and disks. With cached disks a, b, c and a
    // and c selected, points is 0, 2, and bar 1 of the chart is column 2 of the cache.
    std::vector<int> sets, points;
    for (std::size_t w = 0; w < cache->workloads.size(); ++w)
        if (std::find(workloads.begin(), workloads.end(), cache->workloads[w]) != workloads.end()) sets.push_back(w);
    for (std::size_t d = 0; d < cache->disks.size(); ++d)
        if (std::find(disks.begin(), disks.end(), cache->disks[d]) != disks.end()) points.push_back(d);
    const auto &rows = bdisk_metric_rows(st, *cache);
    // Becomes true with the first value above zero. A chart of nothing but zeros is treated like
    // one with no data, as there would be no bar to drag.
    bool any = false;
    XrtData *data = balMakeData(static_cast<int>(sets.size()), static_cast<int>(points.size()));
    for (std::size_t s = 0; s < sets.size(); ++s) {
        st.shown_workloads.push_back(cache->workloads[sets[s]]);
        for (std::size_t p = 0; p < points.size(); ++p) {
            data->Set(static_cast<int>(s))[p] = rows[sets[s]][points[p]];
            any = any || rows[sets[s]][points[p]] > 0;
        }
    }
    for (int p : points) st.shown_disks.push_back(cache->disks[p]);
    const char *title = bdiskMetricTitle(st.chart_metric);
    st.header.Set({"Balance Disk Load", "Node: " + nodes[0] + "    Data: " + title});
    st.shown_node = nodes[0];
    if (!any || sets.empty() || points.empty()) {
        // This data was not yet handed to st.shown, so it has to be freed here.
        XrtDestroyData(data, true);
        // The footer tells the user what to do next: pick something else if the model has results,
        // build a base model if the scenario's name starts with MEASURED, otherwise run the model.
        // The rfind with position 0 is a prefix test.
        const char *why = report_model_ok                       ? "Make Another Selection..."
                          : cur_list && cur_list->name &&
                                    std::string(cur_list->name).rfind("MEASURED", 0) == 0
                              ? "Build Base Model First..."
                              : "Run Analytical Model First...";
        st.footer.Set({"No Data to Balance", why});
        st.set_labels.Set({});
        st.point_labels.Set({});
        XtVaSetValues(st.graph, xrtHeaderStrings, st.header.List(), xrtFooterStrings, st.footer.List(),
                      xrtSetLabels, nullptr, xrtPointLabels, nullptr, xrtYTitle, title, xrtData, nullptr, nullptr);
        // With no bars drawn there must be no names either, since callers map bar numbers onto
        // these lists. shown_node stays set to the chosen node.
        st.shown_workloads.clear();
        st.shown_disks.clear();
        return;
    }
    // From here the state owns the data, and bdisk_drop_shown frees it before the next build.
    st.shown = data;
    st.set_labels.Set(st.shown_workloads);
    st.point_labels.Set(st.shown_disks);
    st.footer.Set({});
    XtVaSetValues(st.graph, xrtHeaderStrings, st.header.List(), xrtFooterStrings, nullptr, xrtSetLabels,
                  st.set_labels.List(), xrtPointLabels, st.point_labels.List(), xrtYTitle, title, xrtData, st.shown,
                  nullptr);
    // Comes after the data is installed, because the tick it reads back depends on what the chart
    // holds.
    bdisk_set_axis_max(st);
}

// ------------------------------------------------------------ table

void bdisk_table_value(BDiskState &st, CsNode *node, int row, int column, char *text, std::size_t room) {
    CsNodeDisk *entry = bdiskFindEntry(node, st.shown_workloads[row], st.shown_disks[column]);
    // A pending edit for this entry and metric wins over the model's value, so unsaved entries
    // reappear when the table is rebuilt or the user switches metric and returns.
    const BalDiskEdit *edit = bdiskFindEdit(st.edits, entry, st.table_metric);
    std::snprintf(text, room, "%6.2f", edit ? edit->value : bdiskEntryValue(entry, st.table_metric));
}

// Fills the table straight from the node's entries plus the pending edits; the chart's caches play
// no part. The names stored here are what bdiskValidateCellCb uses to find the entry behind a
// cell.
void bdiskBuildTable(BDiskState &st) {
    const std::vector<std::string> nodes = MxListItemTexts(st.node_list, true);
    if (nodes.empty()) return;
    const std::string title =
        "Disk Load Entry Form\nNode: " + nodes[0] + "   Data Type: " + bdiskMetricTitle(st.table_metric);
    MxSetLabelText(st.table_title, title.c_str());
    st.table_title_text = title;
    st.shown_node = nodes[0];
    st.shown_workloads = MxListItemTexts(st.workload_list, true);
    CsNode *node = bdiskFindNode(nodes[0]);
    st.shown_disks.clear();
    for (const std::string &d : bdisk_selected_disks(st)) {
        // A disk becomes a column only if each selected workload has an entry on it, so that no
        // cell lacks one. If A uses d1 and d2 but B only d1, the table shows d1 alone. With no
        // workloads the flag starts false and no column is kept.
        bool everyone = !st.shown_workloads.empty();
        for (const std::string &w : st.shown_workloads) everyone = everyone && bdiskFindEntry(node, w, d);
        if (everyone) st.shown_disks.push_back(d);
    }
    XrtTblCellValueBlock block;
    // Never an empty table: one blank cell stands for no data.
    block.rows = std::max<int>(1, st.shown_workloads.size());
    block.columns = std::max<int>(1, st.shown_disks.size());
    block.texts.assign(block.rows * block.columns, "");
    if (!st.shown_disks.empty())
        for (std::size_t r = 0; r < st.shown_workloads.size(); ++r)
            for (std::size_t c = 0; c < st.shown_disks.size(); ++c) {
                char text[64];
                bdisk_table_value(st, node, r, c, text, sizeof text);
                // The texts are stored row by row: with 4 columns, row 1 and column 2 is element
                // 6.
                block.texts[r * block.columns + c] = text;
            }
    st.row_labels.Set(st.shown_workloads);
    st.column_labels.Set(st.shown_disks);
    // Repainting is held back until cells, labels and visible size all agree, and the later call
    // that sets the labels turns it on again.
    XtVaSetValues(st.table, xrtTblRepaint, 0, nullptr);
    XrtTblSetCellValues(st.table, block);
    XtVaSetValues(st.table, xrtTblRowLabels, st.row_labels.List(), xrtTblColumnLabels, st.column_labels.List(),
                  xrtTblVisibleRows, std::min(block.rows, 20), xrtTblVisibleColumns, std::min(block.columns, 4),
                  xrtTblRepaint, 1, nullptr);
    // The single blank cell has no entry behind it, so it must not accept input.
    const bool editable = !st.shown_disks.empty() && !st.shown_workloads.empty();
    XrtTblSetContext(st.table, XRTTBL_ALLCELLS, XRTTBL_ALLCELLS);
    XtVaSetValues(st.table, xrtTblEditableContext, editable ? 1 : 0, nullptr);
}

// Runs when a cell edit ends, including edits ended by XrtTblCommitEdit. It refuses bad text by
// clearing doit; otherwise it rewrites the text and records the edit as pending. The model itself
// is not changed here.
void bdiskValidateCellCb(Widget w, XtPointer, XtPointer call_data) {
    auto *cb = static_cast<XrtTblCallbackStruct *>(call_data);
    BDiskState *st = bdisk_state.get();
    if (!st || !cb->doit) return;
    double value = 0;
    switch (balCheckCellText(cb->value, 16, &value)) {
    case 1:
        DisplayInfoDialog(w, "Balance Disk Load Table Information",
                          "Enter a float value with max. length of 16 char's.");
        cb->doit = False;
        return;
    case 2:
        DisplayInfoDialog(w, "Input Information", "Enter a float value.");
        cb->doit = False;
        return;
    default: break;
    }
    // A cell outside the shown names, such as the blank placeholder, has no workload or disk to
    // look up, and the vectors below are indexed without a check.
    if (cb->row < 0 || cb->column < 0 || cb->row >= static_cast<int>(st->shown_workloads.size()) ||
        cb->column >= static_cast<int>(st->shown_disks.size())) {
        cb->doit = False;
        return;
    }
    // Static because the table reads cb->value after this callback has returned. The next
    // validation overwrites it.
    static char text[64];
    std::snprintf(text, sizeof text, "%.2f", value);
    cb->value = text;
    CsNodeDisk *entry = bdiskFindEntry(bdiskFindNode(st->shown_node), st->shown_workloads[cb->row],
                                       st->shown_disks[cb->column]);
    if (entry)
        bdiskRecordEdit(st->edits, st->shown_node, st->shown_workloads[cb->row], entry, st->table_metric, value);
}

// ------------------------------------------------------------ dragging

void bdisk_log_moves(BDiskState &st) {
    for (BalDiskMove &m : st.moves) {
        // A move is reported at most once. It is also marked when logging is off, so turning
        // logging on later does not bring up old moves.
        if (m.logged) continue;
        if (st.log_messages) {
            char amount[64];
            std::snprintf(amount, sizeof amount, "%.2f", m.amount);
            LibMessage("DISKLOAD_MOVE", amount, m.page_fault ? "% Disk PF Util" : "% Disk Util", m.from_name.c_str(),
                       m.workload.c_str(), m.to_name.c_str());
        }
        m.logged = true;
    }
}

// Turns the difference between the cached row and the bars as they now stand into recorded moves,
// then makes the result the new committed row. Called at the end of a drag and at each change of
// direction, while pick_set is still valid.
void bdiskCommitDrag(BDiskState &st) {
    if (!st.shown || st.pick_set < 0) return;
    // Asking for the shown node cannot raise the save question, since both sides of that test are
    // then the same.
    BDiskCache *cache = bdisk_node_cache(st, st.shown_node);
    if (!cache) return;
    const std::string &workload = st.shown_workloads[st.pick_set];
    const int w = bdisk_index(cache->workloads, workload);
    if (w < 0) return;
    auto &row = bdisk_metric_rows(st, *cache)[w];
    std::vector<int> at;
    std::vector<float> committed, shown;
    // Cache row and bars are lined up by disk name, because the chart may show only some of the
    // cached disks. Both lists end up in the chart's point order, which is also the order of the
    // costs.
    for (int p = 0; p < st.shown->npoints; ++p) {
        at.push_back(bdisk_index(cache->disks, st.shown_disks[p]));
        committed.push_back(row[at.back()]);
        shown.push_back(st.shown->Set(st.pick_set)[p]);
    }
    const std::vector<BalShift> shifts = bdiskCommitShifts(committed, shown, st.pick_point, bdisk_costs(st, st.pick_set));
    // The row is written back to the cache so that the next stretch is measured from here and the
    // same shift is not recorded twice.
    for (std::size_t p = 0; p < at.size(); ++p) row[at[p]] = committed[p];
    // The from and to of a shift are bar positions, so they are translated through shown_disks
    // before the move is recorded.
    for (const BalShift &s : shifts)
        bdiskRecordMove(st.moves, st.shown_node, workload, st.shown_disks[s.from], st.shown_disks[s.to],
                        st.chart_metric == BDISK_PF_UTIL, s.fraction, s.amount);
}

void bdiskPressCb(Widget w, XtPointer, XEvent *event, Boolean *) {
    BDiskState *st = bdisk_state.get();
    // A press that hits no bar starts nothing. On a hit, pick_set and pick_point name the bar for
    // the motion and release handlers.
    if (!st || !graphPickBar(w, event, st->shown, &st->pick_set, &st->pick_point)) return;
    // Cleared so that the first motion of a new drag is not taken for a reversal of the previous
    // one.
    bdisk_direction = BDISK_NONE;
    graphValueTexts(st->graph, false);
}

void bdiskDragCb(Widget w, XtPointer, XEvent *event, Boolean *) {
    BDiskState *st = bdisk_state.get();
    if (!st || !st->shown || st->pick_set < 0 || event->type != MotionNotify) return;
    float *set = st->shown->Set(st->pick_set);
    const double cur = set[st->pick_point];
    // An empty bar cannot be dragged, as this workload has nothing on the disk to start from.
    if (cur == 0) return;
    XrtMapResult map;
    // Outside the plot area the bar keeps its value, which makes the change zero and ends the
    // step. A pointer below the axis counts as zero.
    double value = cur;
    if (XrtMap(w, 1, event->xmotion.x, event->xmotion.y, &map) == XRT_RGN_IN_GRAPH) value = map.y;
    if (value < 0) value = 0;
    const double d = value - cur;
    if (d == 0) return;
    const auto direction = d > 0 ? BDISK_UP : BDISK_DOWN;
    // A reversal first commits what was dragged so far. Dragging 10 up to 14 and then down to 12
    // is recorded as a rise of 4 and then a fall of 2, not as a net rise of 2.
    if (bdisk_direction != BDISK_NONE && direction != bdisk_direction) bdiskCommitDrag(*st);
    bdisk_direction = direction;
    // The change is spread over a copy, so if balSpreadDelta refuses it the bars on screen are
    // left untouched.
    std::vector<float> row(set, set + st->shown->npoints);
    if (!balSpreadDelta(row, st->pick_point, d, bdisk_costs(*st, st->pick_set))) return;
    std::copy(row.begin(), row.end(), set);
    // The pointer is the same as before; setting it again makes the chart pick up the changed
    // values.
    XtVaSetValues(st->graph, xrtData, st->shown, nullptr);
}

void bdiskReleaseCb(Widget, XtPointer, XEvent *event, Boolean *) {
    BDiskState *st = bdisk_state.get();
    if (!st || st->pick_set < 0 || event->type != ButtonRelease) return;
    DiWatchCursor watch(st->shell);
    graphValueTexts(st->graph, true);
    // The order matters: the commit needs pick_set and creates the moves, the log then reports
    // them, and only after that is the drag marked as over.
    bdiskCommitDrag(*st);
    bdisk_log_moves(*st);
    st->pick_set = -1;
}

// ------------------------------------------------------------ questions

void bdisk_drop_caches(BDiskState &st) {
    st.caches.clear();
    // Cleared along with the caches so that the next bdisk_node_cache call does not compare
    // against a node whose figures are gone. The next build reads the entries afresh.
    st.shown_node.clear();
}

void bdiskApplyPendingEdits(BDiskState &st) {
    // Tested before the edits are applied, while the list still shows whether there was anything
    // to save. Applying an empty list must not block the way back to the chart.
    if (!st.edits.empty()) st.table_saved = true;
    bdiskApplyEdits(st.edits);
}

// Common end of Yes, No and a window manager close. It settles the pending changes first and only
// then continues the interrupted action, which therefore no longer finds them in its way.
void bdisk_answer(Widget dialog, bool yes) {
    BDiskState *st = bdisk_state.get();
    // The question's parent is its own dialog shell, so destroying that removes both. This happens
    // even when the balance dialog itself is already gone.
    XtDestroyWidget(XtParent(dialog));
    if (!st) return;
    if (!st->moves.empty()) {
        if (yes) bdiskApplyMoves(st->moves);
        else bdiskDiscardMoves(st->moves);
        // After either answer the cached figures no longer count: they hold the moved loads, while
        // the entries now hold whatever was applied or kept.
        bdisk_drop_caches(*st);
    } else if (!st->edits.empty()) {
        if (yes) bdiskApplyPendingEdits(*st);
        else st->edits.clear();
    }
    // The action is taken out of the state before it runs, because it may ask another question and
    // store a new action there. Clearing the slot afterwards would lose that one.
    std::function<void()> resume = std::move(st->resume);
    st->resume = nullptr;
    if (resume) resume();
}

void bdisk_yes_cb(Widget w, XtPointer, XtPointer) { bdisk_answer(w, true); }
void bdisk_no_cb(Widget w, XtPointer, XtPointer) { bdisk_answer(w, false); }
// The window manager's close of the question's shell answers No.
void bdisk_wm_no_cb(Widget shell, XtPointer, XtPointer) {
    if (Widget dialog = XtNameToWidget(shell, "savedialog")) bdisk_answer(dialog, false);
}

void bdisk_ask_save(const char *title, const char *text, std::function<void()> then) {
    BDiskState *st = bdisk_state.get();
    if (!st) return;
    // Only one action can wait. This function returns at once without an answer, so callers must
    // return too and leave the rest to the action.
    st->resume = std::move(then);
    Arg args[2];
    XtSetArg(args[0], XmNdialogStyle, XmDIALOG_FULL_APPLICATION_MODAL);
    // Closing the question from its frame must not simply take it down, or the waiting action
    // would never run. The close is handled by bdisk_wm_no_cb instead.
    XtSetArg(args[1], XmNdeleteResponse, XmDO_NOTHING);
    Widget dialog = XmCreateQuestionDialog(st->shell, const_cast<char *>("savedialog"), args, 2);
    XtAddCallback(dialog, XmNhelpCallback, MxHelpWindowCb, nullptr);
    XmString msg = XmStringCreateLocalized(const_cast<char *>(text));
    XmString yes = XmStringCreateLocalized(const_cast<char *>("Yes"));
    XmString no = XmStringCreateLocalized(const_cast<char *>("No"));
    XtVaSetValues(dialog, XmNmessageString, msg, XmNokLabelString, yes, XmNcancelLabelString, no, nullptr);
    // Motif keeps its own copies of compound strings set as resources, so these can be freed
    // straight after the set.
    XmStringFree(msg);
    XmStringFree(yes);
    XmStringFree(no);
    XtVaSetValues(XtParent(dialog), XmNtitle, title, nullptr);
    XtAddCallback(dialog, XmNokCallback, bdisk_yes_cb, nullptr);
    XtAddCallback(dialog, XmNcancelCallback, bdisk_no_cb, nullptr);
    diDialogShellSetUp(XtParent(dialog), bdisk_wm_no_cb, 0);
    XtManageChild(dialog);
}

// ------------------------------------------------------------ view switches

void bdisk_sensitive(BDiskState &st) {
    const bool table = st.view == 1;
    XtSetSensitive(st.table_data, table);
    XtSetSensitive(st.balance_view, !table);
    XtSetSensitive(st.graph_data, !table);
    XtSetSensitive(st.properties, !table);
    XtSetSensitive(st.view_table, !table);
    XtSetSensitive(st.view_graph, table);
    // Both frames stay managed in the same area of the form and only their mapping changes, so
    // switching views needs no new layout. The option menus below are managed and unmanaged
    // instead, so only one takes up space in the column.
    XtSetMappedWhenManaged(st.table_frame, table);
    XtSetMappedWhenManaged(st.graph_frame, !table);
    if (table) {
        XtUnmanageChild(st.graph_options);
        XtManageChild(st.table_options);
    } else {
        XtUnmanageChild(st.table_options);
        XtManageChild(st.graph_options);
    }
    balSetMessage(st.shell, table ? kBDiskTableMessage : kBDiskFirstMessage);
}

void bdisk_close() {
    mdlSetToggleValue(3, 0);
    // The global pointer is emptied first, so callbacks fired during the teardown find no dialog
    // and return. The local owner keeps the state alive until the function ends.
    std::unique_ptr<BDiskState> owned = std::move(bdisk_state);
    // Whatever is still pending is thrown away. Close applies its changes before calling this;
    // Cancel relies on this line.
    bdiskDiscardMoves(owned->moves);
    owned->edits.clear();
    // The state's destructor frees the chart data on return, while Xt may put off the final
    // destruction of the widget until the current event is done. The graph must therefore give up
    // the data first.
    XtVaSetValues(owned->graph, xrtData, nullptr, nullptr);
    XtDestroyWidget(owned->shell);
}

void bdisk_apply(BDiskState &st) {
    DiWatchCursor watch(st.shell);
    if (st.view == 1) {
        // A cell still being typed in is not yet an edit. Committing it runs the validation, which
        // adds it to the list that is applied next.
        XrtTblCommitEdit(st.table);
        bdiskApplyPendingEdits(st);
    } else {
        bdiskApplyMoves(st.moves);
    }
}

// ------------------------------------------------------------ the work area

void bdisk_menu_cb(void *w, void *client, void *call) {
    bdiskFileMenuCb(static_cast<Widget>(w), client, call);
}
// The menu tables want functions taking plain void pointers. Each instance adapts one Xt callback,
// chosen at compile time, so the call needs no function cast.
template <XtCallbackProc P>
void bdisk_entry(void *w, void *client, void *call) {
    P(static_cast<Widget>(w), client, call);
}

// Builds the menu bar from tables that point to one another. They are static because the caller
// keeps the returned pointer after this returns, and an empty entry ends each one.
// createBalanceDisksDialog later finds items by these names with _button added, so a rename has to
// be made in both places.
GraphMenu *bdisk_menu() {
    static GraphMenu save[] = {
        {"Save_ascii", "ASCII...", DiItemKind::Push, bdisk_entry<bdiskSaveCb>, nullptr, 0, 0, nullptr},
        {"Save_sylk", "SYLK...", DiItemKind::Push, bdisk_entry<bdiskSaveCb>, nullptr, 1, 0, nullptr},
        {"Save_Jpeg", "JPG...", DiItemKind::Push, bdisk_entry<bdiskSaveCb>, nullptr, 2, 0, nullptr},
        {},
    };
    // The numbers are the codes bdiskFileMenuCb switches on. Cancel's 6 is also sent by the window
    // manager close.
    static GraphMenu file[] = {
        {"Save", "Save", DiItemKind::Push, nullptr, nullptr, 0, 0, save},
        {"Print", "Print...", DiItemKind::Push, bdisk_menu_cb, nullptr, 3, 0, nullptr},
        {"Apply", "Apply", DiItemKind::Push, bdisk_menu_cb, nullptr, 5, 0, nullptr},
        {"Cancel", "Cancel", DiItemKind::Push, bdisk_menu_cb, nullptr, 6, 0, nullptr},
        {"Close", "Close", DiItemKind::Push, bdisk_menu_cb, nullptr, 7, 0, nullptr},
        {},
    };
    static GraphMenu view[] = {
        {"ViewGraph", "Graph", DiItemKind::Push, bdisk_entry<bdiskViewGraphCb>, nullptr, 0, 0, nullptr},
        {"ViewTable", "Table", DiItemKind::Push, bdisk_entry<bdiskViewTableCb>, nullptr, 0, 0, nullptr},
        {},
    };
    static GraphMenu operations[] = {
        {"UpdateView", "Update View", DiItemKind::Push, bdisk_entry<bdiskUpdateViewCb>, nullptr, 0, 0, nullptr},
        {"BalanceView", "Balance View", DiItemKind::Push, bdisk_entry<bdiskBalanceViewCb>, nullptr, 0, 0, nullptr},
        {},
    };
    // These codes are metric numbers and are repeated in the option menu of bdiskCreateWorkArea.
    // Both must agree with the BDISK constants the callback checks against.
    static GraphMenu table_data[] = {
        {"DiskVisit", "Disk Visit", DiItemKind::Push, bdisk_entry<bdiskTableMetricCb>, nullptr, 3, 0, nullptr},
        {"DiskPFVisit", "Disk PF Visit", DiItemKind::Push, bdisk_entry<bdiskTableMetricCb>, nullptr, 4, 0, nullptr},
        {"DiskIOSize", "Disk I/O Size", DiItemKind::Push, bdisk_entry<bdiskTableMetricCb>, nullptr, 5, 0, nullptr},
        {"DiskPFSize", "Disk PF Size", DiItemKind::Push, bdisk_entry<bdiskTableMetricCb>, nullptr, 6, 0, nullptr},
        {"DiskRead", "Disk Read Ratio", DiItemKind::Push, bdisk_entry<bdiskTableMetricCb>, nullptr, 7, 0, nullptr},
        {},
    };
    static GraphMenu graph_data[] = {
        {"DiskUtil", "Disk Utilization", DiItemKind::Push, bdisk_entry<bdiskGraphMetricCb>, nullptr, 1, 0, nullptr},
        {"DiskPFUtil", "Disk PF Utilization", DiItemKind::Push, bdisk_entry<bdiskGraphMetricCb>, nullptr, 2, 0,
         nullptr},
        {},
    };
    static GraphMenu options[] = {
        {"Table", "Table Data", DiItemKind::Push, nullptr, nullptr, 0, 0, table_data},
        {"Graph", "Graph Data", DiItemKind::Push, nullptr, nullptr, 0, 0, graph_data},
        {"Properties", "Graph Properties...", DiItemKind::Push, graphPropertiesItem, nullptr, 0, 0, nullptr},
        {"Write_Actions", "Log Messages", DiItemKind::Toggle, bdisk_entry<bdiskLogMessagesCb>, nullptr, 0, 0,
         nullptr},
        {},
    };
    static GraphMenu bar[] = {
        {"File", "File", DiItemKind::Push, nullptr, nullptr, 0, 0, file},
        {"View", "View", DiItemKind::Push, nullptr, nullptr, 0, 0, view},
        {"Operations", "Operations", DiItemKind::Push, nullptr, nullptr, 0, 0, operations},
        {"Options", "Options", DiItemKind::Push, nullptr, nullptr, 0, 0, options},
        {"Help", "Help", DiItemKind::Push, nullptr, nullptr, 0, 0, graphHelpMenu()},
        {},
    };
    return bar;
}

Widget bdisk_option_menu(Widget parent, const char *name, const char *label,
                         const std::vector<std::pair<const char *, int>> &entries, XtCallbackProc callback) {
    // The pulldown is created first because the option menu takes it as a resource. The menu is
    // returned unmanaged, so the caller decides whether it is visible at the start.
    Widget pulldown = XmCreatePulldownMenu(parent, const_cast<char *>("pulldown"), nullptr, 0);
    for (const auto &[text, code] : entries) {
        Widget b = XmCreatePushButton(pulldown, const_cast<char *>(text), nullptr, 0);
        XtAddCallback(b, XmNactivateCallback, callback, bdisk_code(code));
        XtManageChild(b);
    }
    Arg args[1];
    XtSetArg(args[0], XmNsubMenuId, pulldown);
    Widget menu = XmCreateOptionMenu(parent, const_cast<char *>(name), args, 1);
    MxSetLabelText(XmOptionLabelGadget(menu), label);
    return menu;
}

Widget bdiskCreateWorkArea(Widget parent) {
    // XrtCreateShell calls this while it is still building the shell, so the state must already
    // exist but st.shell is not yet set.
    BDiskState &st = *bdisk_state;
    Widget form = XmCreateForm(parent, const_cast<char *>("bdiskForm"), nullptr, 0);
    Widget frame = XtVaCreateManagedWidget("bdiskFrame", xmFrameWidgetClass, form, XmNtopAttachment,
                                           XmATTACH_FORM, XmNleftAttachment, XmATTACH_FORM, XmNbottomAttachment,
                                           XmATTACH_FORM, nullptr);
    Widget column = XtVaCreateManagedWidget("bdiskRC", xmRowColumnWidgetClass, frame, nullptr);
    balLabel(column, "nodeLabel", "Nodes");
    Arg args[2];
    XtSetArg(args[0], XmNvisibleItemCount, 4);
    XtSetArg(args[1], XmNselectionPolicy, XmSINGLE_SELECT);
    st.node_list = XmCreateScrolledList(column, const_cast<char *>("Nodelist"), args, 2);
    XtManageChild(st.node_list);
    balLabel(column, "workloadLabel", "Workloads");
    // Only the second argument changes; the first still asks for four visible rows. One node can
    // be chosen, but several workloads.
    XtSetArg(args[1], XmNselectionPolicy, XmEXTENDED_SELECT);
    st.workload_list = XmCreateScrolledList(column, const_cast<char *>("Workloadlist"), args, 2);
    XtManageChild(st.workload_list);
    balLabel(column, "diskLabel", "Disk Utilizations");
    static char *disk_labels[] = {const_cast<char *>("Disk"), const_cast<char *>("Util %"), nullptr};
    st.disk_list = XtVaCreateManagedWidget("disklistTable", xtXrtTableWidgetClass, column, xrtTblNumColumns, 2,
                                           xrtTblNumRows, 1, xrtTblVisibleColumns, 2, xrtTblVisibleRows, 5,
                                           xrtTblColumnLabels, disk_labels, xrtTblSelectionPolicy,
                                           XRTTBL_SELECT_MULTIRANGE, nullptr);
    XrtTblSetContext(st.disk_list, XRTTBL_ALLCELLS, XRTTBL_ALLCELLS);
    XtVaSetValues(st.disk_list, xrtTblEditableContext, 0, xrtTblTraversableContext, 0, nullptr);
    XtAddCallback(st.disk_list, xrtTblSelectCallback, bdisk_disk_select_cb, nullptr);
    st.graph_options = bdisk_option_menu(column, "graphOptions", "Graph Options",
                                         {{"Disk Utilization", 1}, {"Disk PF Utilization", 2}}, bdiskGraphMetricCb);
    XtManageChild(st.graph_options);
    // Left unmanaged, since the dialog starts in the chart view. bdisk_sensitive exchanges it with
    // the graph options.
    st.table_options = bdisk_option_menu(
        column, "tableOptions", "Table Options",
        {{"Disk Visit", 3}, {"Disk PF Visit", 4}, {"Disk I/O Size", 5}, {"Disk PF Size", 6}, {"Disk Read Ratio", 7}},
        bdiskTableMetricCb);
    XtVaCreateManagedWidget("separator", xmSeparatorWidgetClass, column, XmNheight, 10, nullptr);
    Widget update = XmCreatePushButton(column, const_cast<char *>("updateBtn"), nullptr, 0);
    MxSetLabelText(update, "Update View");
    XtAddCallback(update, XmNactivateCallback, bdiskUpdateViewCb, nullptr);
    XtManageChild(update);

    // Created unmapped and managed only once its table is in place. It is attached exactly like
    // the graph frame, so the two lie on top of each other and only one may be mapped.
    st.table_frame = XtVaCreateWidget("tableFrame", xmFrameWidgetClass, form, XmNtopAttachment, XmATTACH_FORM,
                                      XmNleftAttachment, XmATTACH_WIDGET, XmNleftWidget, frame, XmNrightAttachment,
                                      XmATTACH_FORM, XmNbottomAttachment, XmATTACH_FORM, XmNmappedWhenManaged, False,
                                      nullptr);
    Widget table_form = XtVaCreateManagedWidget("tableForm", xmFormWidgetClass, st.table_frame, nullptr);
    st.table = XtVaCreateManagedWidget("bDiskTable", xtXrtTableWidgetClass, table_form, xrtTblNumRows, 1,
                                       xrtTblNumColumns, 1, XmNleftAttachment, XmATTACH_FORM, XmNrightAttachment,
                                       XmATTACH_FORM, XmNbottomAttachment, XmATTACH_FORM, nullptr);
    XtAddCallback(st.table, xrtTblValidateCellCallback, bdiskValidateCellCb, nullptr);
    st.table_title = XrtTblCreateLabel(st.table, "bDiskTableTitle", "Disk Load Entry Form", 1, 0, 0);
    XtManageChild(st.table_frame);

    st.graph_frame = XtVaCreateManagedWidget("graphFrame", xmFrameWidgetClass, form, XmNtopAttachment,
                                             XmATTACH_FORM, XmNleftAttachment, XmATTACH_WIDGET, XmNleftWidget, frame,
                                             XmNrightAttachment, XmATTACH_FORM, XmNbottomAttachment, XmATTACH_FORM,
                                             nullptr);
    st.graph = graphCreateChart(st.graph_frame, "GraphWidget");
    // Bars start at zero, which also matches the drag handler's lower limit. The float goes
    // through XrtFloatToArgVal because a float in a variable argument list would be promoted to
    // double.
    XtVaSetValues(st.graph, xrtType, XRT_TYPE_BAR, xrtYAxisMinUseDefault, 0, xrtYAxisMin, XrtFloatToArgVal(0.0f),
                  xrtXAnnotationMethod, XRT_ANNO_POINT_LABELS, XmNwidth, 560, XmNheight, 420, nullptr);
    graphDragHandlers(st.graph, bdiskPressCb, bdiskDragCb, bdiskReleaseCb, nullptr);
    XtManageChild(form);
    return form;
}

// Closing the window from its frame counts as Cancel, so pending moves and edits are dropped
// without a question.
void bdisk_wm_close_cb(Widget w, XtPointer, XtPointer) { bdiskFileMenuCb(w, bdisk_code(6), nullptr); }

}  // namespace

// ------------------------------------------------------------ public

int createBalanceDisksDialog(Widget parent) {
    // The result is 1 only when a new dialog was opened. An open one is raised and gives 0, as do
    // the refusals below.
    if (bdisk_state) {
        XRaiseWindow(XtDisplay(bdisk_state->shell), XtWindow(bdisk_state->shell));
        return 0;
    }
    if (graphShellExists(parent, "wqhDialog_shell")) {
        LibMessage("CLOSE_TABLE", "Edit Class Profile");
        return 0;
    }
    if (graphShellExists(parent, "BalUserDialog_shell")) {
        LibMessage("CLOSE_TABLE", "User Load Graph");
        return 0;
    }
    // The lists need at least one node, class and disk, so the missing one is reported before any
    // widget is created.
    if (!cur_list || !cur_list->nodes) {
        LibMessage("NO_NODES");
        return 0;
    }
    if (!cur_list->class_defs) {
        LibMessage("NO_CLASSES");
        return 0;
    }
    if (!cur_list->disks) {
        LibMessage("NO_DISKS");
        return 0;
    }
    LibMessage("MSG_DISTRIB_DISK");
    // Must come before XrtCreateShell, which runs bdiskCreateWorkArea on this object.
    bdisk_state = std::make_unique<BDiskState>();
    BDiskState &st = *bdisk_state;
    st.shell = XrtCreateShell(parent, "BDiskDialog", "Disk Load Balancing", bdiskCreateWorkArea, bdisk_menu(),
                              nullptr, 1);
    XtVaSetValues(st.shell, XmNallowShellResize, True, nullptr);
    Widget main = XtNameToWidget(st.shell, "*mainWindow");
    if (main) XtVaSetValues(main, XmNuserData, &st, nullptr);
    // The menu buttons exist only once the shell has been created, and bdisk_sensitive uses them,
    // so they are looked up in between.
    st.table_data = XtNameToWidget(st.shell, "*Table_button");
    st.graph_data = XtNameToWidget(st.shell, "*Graph_button");
    st.properties = XtNameToWidget(st.shell, "*Properties_button");
    st.balance_view = XtNameToWidget(st.shell, "*BalanceView_button");
    st.view_graph = XtNameToWidget(st.shell, "*ViewGraph_button");
    st.view_table = XtNameToWidget(st.shell, "*ViewTable_button");
    diDialogShellSetUp(st.shell, bdisk_wm_close_cb, balIcon(st.shell));
    bdisk_fill_nodes(st);
    balFillList(st.workload_list, bdisk_workload_texts(), true);
    bdisk_fill_disk_list(st, false);
    bdisk_sensitive(st);
    balPopUp(st.shell);
    // Draws the first chart. It comes last because it needs the filled lists and their starting
    // selections.
    bdiskUpdateViewCb(nullptr, nullptr, nullptr);
    return 1;
}

// Rebuilds the current view from the list selections. Most other actions end here, and it is also
// what a save question runs again, so it takes nothing from its arguments.
void bdiskUpdateViewCb(Widget, XtPointer, XtPointer) {
    BDiskState *st = bdisk_state.get();
    if (!st) return;
    const char *title = "Balance Diskload Information";
    if (MxListItemTexts(st->node_list, true).empty()) {
        DisplayInfoDialog(st->shell, title, "Need to select a Node");
        return;
    }
    if (MxListItemTexts(st->workload_list, true).empty()) {
        DisplayInfoDialog(st->shell, title, "Need to select Workload(s)");
        return;
    }
    if (bdisk_selected_disks(*st).empty()) {
        DisplayInfoDialog(st->shell, title, "Need to select Disk(s)");
        return;
    }
    DiWatchCursor watch(st->shell);
    if (st->view == 1) {
        bdiskBuildTable(*st);
        return;
    }
    // Repainting stays off while header, data and axis change one after another. The last call
    // turns it on again, also when the build stopped for a save question and the old chart
    // remains.
    XtVaSetValues(st->graph, xrtRepaint, 0, nullptr);
    graphValueTexts(st->graph, false);
    bdiskBuildGraph(*st);
    // The pointer is compared again in case the dialog was closed during the build; nothing of the
    // old state may be used then.
    if (bdisk_state.get() != st) return;
    if (st->shown) graphValueTexts(st->graph, true);
    // The label rotation depends on the number of disks: three use setting 1, four use setting 2.
    XtVaSetValues(st->graph, xrtXAnnotationRotation, st->shown && st->shown->npoints > 3 ? 2 : 1, xrtRepaint, 1,
                  nullptr);
}

void bdiskBalanceViewCb(Widget, XtPointer, XtPointer) {
    BDiskState *st = bdisk_state.get();
    if (!st) return;
    // The chart is brought in line with the lists first, so the split works on what is selected
    // now and not on an older view.
    bdiskUpdateViewCb(nullptr, nullptr, nullptr);
    // Nothing to share out without a chart or with a single disk.
    if (!st->shown || st->shown->npoints < 2) return;
    BDiskCache *cache = bdisk_node_cache(*st, st->shown_node);
    if (!cache) return;
    for (int s = 0; s < st->shown->nsets; ++s) {
        const float *set = st->shown->Set(s);
        std::vector<float> row(set, set + st->shown->npoints);
        const std::vector<double> costs = bdisk_costs(*st, s);
        // The shifts are worked out from the present bars, before the cache is overwritten, and go
        // into the same list of pending moves that drags use.
        for (const BalShift &m : bdiskBalanceShifts(row, costs))
            bdiskRecordMove(st->moves, st->shown_node, st->shown_workloads[s], st->shown_disks[m.from],
                            st->shown_disks[m.to], st->chart_metric == BDISK_PF_UTIL, m.fraction, m.amount);
        // Every disk as busy as the others with the workload's I/Os: a
        // faster disk takes more of them.
        const float level = static_cast<float>(bdiskBalancedLevel(row, costs));
        const int w = bdisk_index(cache->workloads, st->shown_workloads[s]);
        if (w < 0) continue;
        // The same level is written to each shown disk; cached disks that are not shown keep their
        // load. The update at the end then redraws the chart from the cache.
        for (const std::string &d : st->shown_disks) {
            const int at = bdisk_index(cache->disks, d);
            if (at >= 0) bdisk_metric_rows(*st, *cache)[w][at] = level;
        }
    }
    bdiskUpdateViewCb(nullptr, nullptr, nullptr);
}

void bdiskViewTableCb(Widget, XtPointer, XtPointer) {
    BDiskState *st = bdisk_state.get();
    if (!st || st->view == 1) return;
    // Moves have to be saved or dropped before the chart is left. The answer calls this function
    // again, which then goes through with the switch.
    if (!st->moves.empty())
        return bdisk_ask_save("Save Data", bdisk_move_question(*st),
                              [] { bdiskViewTableCb(nullptr, nullptr, nullptr); });
    // Comes before the refill, which leaves out the global entry when the table is shown.
    st->view = 1;
    bdisk_fill_nodes(*st);
    bdisk_sensitive(*st);
    bdiskUpdateViewCb(nullptr, nullptr, nullptr);
}

namespace {

void bdisk_back_to_graph(BDiskState &st) {
    st.view = 0;
    bdisk_fill_nodes(st);
    bdisk_sensitive(st);
    bdiskUpdateViewCb(nullptr, nullptr, nullptr);
}

void bdisk_blocked(BDiskState &st, const char *title) {
    // The chart stays closed after saved table edits because its utilisations come from a model
    // run made before them. The button is enabled again by the refresh after a run.
    XtSetSensitive(st.view_graph, False);
    DisplayInfoDialog(st.shell, title, "Run Model before Balancing Disk Load...");
}

}  // namespace

void bdiskViewGraphCb(Widget, XtPointer, XtPointer) {
    BDiskState *st = bdisk_state.get();
    if (!st || st->view == 0) return;
    // Ends an open cell edit first, so that its value counts in the test for pending edits.
    XrtTblCommitEdit(st->table);
    if (!st->edits.empty())
        return bdisk_ask_save("Save Data", "Save Data Entry Changes?", [] {
            // The state is fetched again because the answer comes later. After Yes the edits are
            // saved, so the table stays and the user is told to run the model. After No the edits
            // are gone and the switch is tried again, unless earlier edits had been saved.
            BDiskState *now = bdisk_state.get();
            if (!now) return;
            if (now->table_saved) {
                bdiskUpdateViewCb(nullptr, nullptr, nullptr);
                bdisk_blocked(*now, "Data Saved");
                return;
            }
            bdiskViewGraphCb(nullptr, nullptr, nullptr);
        });
    if (st->table_saved) return bdisk_blocked(*st, "Data Previously Saved");
    bdisk_back_to_graph(*st);
}

void bdiskTableMetricCb(Widget, XtPointer metric, XtPointer) {
    BDiskState *st = bdisk_state.get();
    if (!st) return;
    const int m = bdisk_int(metric);
    if (m < BDISK_VISIT || m > BDISK_READ) return;
    // The open cell belongs to the old metric. Committed after the change, its value would be
    // recorded under the new one.
    XrtTblCommitEdit(st->table);
    st->table_metric = m;
    LibPutResource("Model", "DiskPageFault", m == BDISK_VISIT ? 2 : m == BDISK_PF_VISIT ? 1 : 0);
    bdiskUpdateViewCb(nullptr, nullptr, nullptr);
}

void bdiskGraphMetricCb(Widget, XtPointer metric, XtPointer) {
    BDiskState *st = bdisk_state.get();
    const int m = bdisk_int(metric);
    // Choosing the metric already shown does nothing, so it cannot raise a needless save question.
    if (!st || (m != BDISK_UTIL && m != BDISK_PF_UTIL) || m == st->chart_metric) return;
    if (!st->moves.empty())
        return bdisk_ask_save("Save Data", bdisk_move_question(*st),
                              [m] { bdiskGraphMetricCb(nullptr, bdisk_code(m), nullptr); });
    st->chart_metric = m;
    LibPutResource("Model", "DiskPageFault", m == BDISK_PF_UTIL ? 1 : 0);
    bdiskUpdateViewCb(nullptr, nullptr, nullptr);
}

void bdiskLogMessagesCb(Widget w, XtPointer, XtPointer) {
    if (bdisk_state) bdisk_state->log_messages = XmToggleButtonGetState(w);
}

void bdiskSaveCb(Widget w, XtPointer kind, XtPointer call_data) {
    BDiskState *st = bdisk_state.get();
    if (!st) return;
    // Kept in the state and not on the stack, since the save functions receive its address.
    // Starting from an empty record keeps a chart save from inheriting fields of an earlier table
    // save.
    st->save = XrtTableSaveRec{};
    if (st->view == 1) {
        XrtTblCommitEdit(st->table);
        st->save.kind = 1;
        st->save.widget = st->table;
        st->save.title = st->table_title_text;
        st->save.row_labels = st->shown_workloads;
        // The first heading stands over the row labels, so a table of two disks has three
        // headings.
        st->save.column_labels = {"Classname"};
        for (const std::string &d : st->shown_disks) st->save.column_labels.push_back(d);
    }
    switch (bdisk_int(kind)) {
    case 0: save_asciiCB(w, &st->save, call_data); break;
    case 1: save_sylkCB(w, &st->save, call_data); break;
    default: save_jpgCB(w, &st->save, call_data); break;
    }
}

void bdiskFileMenuCb(Widget, XtPointer code, XtPointer) {
    BDiskState *st = bdisk_state.get();
    if (!st) return;
    switch (bdisk_int(code)) {
    case 3:
        if (st->view == 1) XrtShowTablePrintDialog(st->shell, st->table);
        else show_cp_graph_print_dialog(st->graph, "ps", "bal_disk_graph.ps");
        return;
    case 5:
        SetConfigModified(1);
        bdisk_apply(*st);
        // Applied moves have changed the entries, so the chart must read them again. The table
        // view leaves the caches alone, because saved edits block the chart until a refresh drops
        // them.
        if (st->view == 0) bdisk_drop_caches(*st);
        bdiskUpdateViewCb(nullptr, nullptr, nullptr);
        return;
    case 7:
        SetConfigModified(1);
        // Close applies before it tears down, whereas Cancel goes straight to bdisk_close, which
        // discards.
        bdisk_apply(*st);
        bdisk_close();
        return;
    case 6: bdisk_close(); return;
    default: return;
    }
}

// Has two uses. With refresh it reloads the dialog after new results and returns 1. Otherwise it
// checks for pending changes and returns 0; an answer of 1 then means a question is open and the
// caller must wait for its callback.
int sendtoDiskLoadWindow(Widget, int refresh, unsigned char *answer, BalRunCallback callback, Widget w,
                         XtPointer client_data) {
    if (answer) *answer = 0;
    BDiskState *st = bdisk_state.get();
    if (!st) return 0;
    if (refresh) {
        DiWatchCursor watch(st->shell);
        // The list is refilled before the update, because new caches take their disks from its
        // rows. The selected disks stay selected by name.
        bdisk_fill_disk_list(*st, true);
        // Pending changes were made against the old figures, so they are dropped without asking.
        bdiskDiscardMoves(st->moves);
        st->edits.clear();
        bdisk_drop_caches(*st);
        // New results make the chart usable again after saved edits. The Graph item is enabled
        // only if the table is showing, as in bdisk_sensitive.
        st->table_saved = false;
        XtSetSensitive(st->view_graph, st->view == 1);
        bdiskUpdateViewCb(nullptr, nullptr, nullptr);
        return 1;
    }
    // Everything is captured by value, since the answer arrives after this function has returned.
    // It runs after either answer, and a null callback is simply skipped.
    auto resume = [callback, w, client_data] {
        if (callback) callback(w, client_data, nullptr);
    };
    if (st->view == 1) {
        XrtTblCommitEdit(st->table);
        if (!st->edits.empty()) {
            bdisk_ask_save("Save Data", "Save Data Entry Changes?", resume);
            if (answer) *answer = 1;
        }
    } else if (!st->moves.empty()) {
        bdisk_ask_save("Save Data", bdisk_move_question(*st), resume);
        if (answer) *answer = 1;
    }
    return 0;
}

bool bdiskDescribe(BalDiskView *view) {
    BDiskState *st = bdisk_state.get();
    if (!st) return false;
    view->shell = st->shell;
    view->graph = st->graph;
    view->table = st->table;
    view->node_list = st->node_list;
    view->workload_list = st->workload_list;
    view->disk_list = st->disk_list;
    view->view = st->view;
    view->moves = static_cast<int>(st->moves.size());
    view->edits = static_cast<int>(st->edits.size());
    // A borrowed pointer: the state still owns the data, and the next chart build or a close frees
    // it. The name lists are copies.
    view->shown = st->shown;
    view->workloads = st->shown_workloads;
    view->disks = st->shown_disks;
    view->node = st->shown_node;
    return true;
}

void BalDiskCreateCb(Widget w, XtPointer tag, XtPointer) {
    // The tag points to an int that gives the slot, and a null tag means slot 0. Slots outside the
    // vector are ignored, so the vector does not grow.
    const int slot = tag ? *static_cast<int *>(tag) : 0;
    if (slot >= 0 && slot < static_cast<int>(bal_disk_widgets.size())) bal_disk_widgets[slot] = w;
}
void BalDiskActivateCb(Widget, XtPointer, XtPointer) {}
void DistribDiskCreateCb(Widget w, XtPointer tag, XtPointer) {
    const int slot = tag ? *static_cast<int *>(tag) : 0;
    if (slot >= 0 && slot < static_cast<int>(distrib_disk_widgets.size())) distrib_disk_widgets[slot] = w;
}
void DistribDiskActivateCb(Widget, XtPointer, XtPointer) {}

