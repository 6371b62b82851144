// The graph window's copies of the platform's graph tree: the "Main Graph"
// menu (graphs titled with the host) and the "Overlays" menu (one item per
// trace), their callbacks and the stacking commands.
#include <Xm/ToggleB.h>

#include <cstdio>
#include <algorithm>
#include <deque>
#include <map>
#include <memory>
#include <vector>

#include "di_graph_window.h"
#include "mx_lib.h"

namespace {

// What one copy owns: its arrays and descriptors, and for each overlay
// descriptor the source's trace it stands for.
struct MenusCopy {
    // The copy's top-level array, which is also the key diFreeMenuTree finds the copy by.
    GraphMenu *root = nullptr;
    // Deques, because growing one at the end leaves references to its earlier elements valid: the
    // copying functions hold a reference to one array while recursion adds more, and menu entries
    // keep pointers to descriptors.
    std::deque<std::vector<GraphMenu>> arrays;
    std::deque<GraphDescriptor> descriptors;
    // Filled by menus_copy_overlays alone, so a descriptor found here stands for a single trace
    // and one not found is a whole graph or a companion.
    std::map<const GraphDescriptor *, int> traces;
};
std::vector<std::unique_ptr<MenusCopy>> menus_copies;
int menus_counter = 0;

MenusCopy &menus_new_copy() { return *menus_copies.emplace_back(std::make_unique<MenusCopy>()); }

// Finds the copy by searching each trace map for the pointer itself. Null tells diFillOverlayData
// that the overlay is not a single trace.
MenusCopy *menus_owner(const GraphDescriptor *descriptor) {
    for (auto &copy : menus_copies) {
        if (copy->traces.count(descriptor)) return copy.get();
    }
    return nullptr;
}

std::string menus_label(Widget w) {
    if (!w) return {};
    char *text = MxGetLabelText(w);
    std::string label = text ? text : "";
    XtFree(text);
    return label;
}

// The overlay's label for an overlay chosen with its main graph (a
// companion): its trace's name, else its title; empty without an overlay.
void menus_overlay_label() {
    const DiGraphSet *set = di_graph_win.set.get();
    const GraphDescriptor *o = set ? set->overlay : nullptr;
    di_graph_win.overlay_label = !o ? std::string() : !o->trace_names[0].empty() ? o->trace_names[0] : o->title;
}

// Counts up to the entry with an empty code, which ends an array; a null tree counts 0. Callers
// copy one entry more to take the end mark along.
int menus_entries(const GraphMenu *tree) {
    int n = 0;
    while (tree && !tree[n].code.empty()) ++n;
    return n;
}

void menus_cb(void *w, void *client, void *call) {
    diMainGraphCb(static_cast<Widget>(w), static_cast<GraphDescriptor *>(client), call);
}
void overlay_cb(void *w, void *client, void *call) {
    diOverlayCb(static_cast<Widget>(w), static_cast<GraphDescriptor *>(client), call);
}

// The copy points at the same chart as its source, so stacking the chart's values shows through
// both. The links are cleared because they still lead into the source tree; the caller sets those
// that belong to the copy.
GraphDescriptor *menus_copy_descriptor(MenusCopy &copy, const GraphDescriptor &source) {
    GraphDescriptor &d = copy.descriptors.emplace_back(source);
    d.shares_data = 1;
    d.parent = nullptr;
    d.companion = nullptr;
    return &d;
}

// Copies depth first: each submenu is copied into an array of its own and the entry is pointed at
// it. Entries get new codes, and graphs get titles such as "host : title", cut at
// DI_GRAPH_NAME_MAX.
GraphMenu *menus_copy_main(MenusCopy &copy, GraphMenu *tree, const std::string &host) {
    std::vector<GraphMenu> &array = copy.arrays.emplace_back(tree, tree + menus_entries(tree) + 1);
    for (GraphMenu &e : array) {
        if (e.code.empty()) break;
        e.code = diNextMenuItemName();
        if (e.submenu) e.submenu = menus_copy_main(copy, e.submenu, host);
        // An entry that already has a callback keeps both it and its descriptor.
        if (e.descriptor && !e.callback) {
            const GraphDescriptor &source = *e.descriptor;
            GraphDescriptor *d = menus_copy_descriptor(copy, source);
            d->title = (host + " : " + source.title).substr(0, DI_GRAPH_NAME_MAX);
            // The companion is copied too and linked both ways within the copy, since
            // diFillOverlayData reads the companion_flag of an overlay's parent.
            if (source.companion) {
                GraphDescriptor *c = menus_copy_descriptor(copy, *source.companion);
                c->parent = d;
                d->companion = c;
            }
            e.descriptor = d;
            e.callback = menus_cb;
        }
    }
    return array.data();
}

// Turns each graph that has data into a submenu with one toggle per trace. Only the top level gets
// the "No overlay" entry, whose null descriptor makes diOverlayCb drop the overlay; recursion
// passes 0 for top.
GraphMenu *menus_copy_overlays(MenusCopy &copy, GraphMenu *tree, int top) {
    std::vector<GraphMenu> &array = copy.arrays.emplace_back();
    if (top) {
        array.push_back(GraphMenu{diNextMenuItemName(), "No overlay", DiItemKind::Toggle, overlay_cb, nullptr, 0, 3,
                                  nullptr});
    }
    array.insert(array.end(), tree, tree + menus_entries(tree) + 1);
    for (GraphMenu &e : array) {
        if (e.code.empty()) break;
        if (top && &e == &array.front()) continue;
        e.code = diNextMenuItemName();
        if (e.submenu) {
            e.submenu = menus_copy_overlays(copy, e.submenu, 0);
            continue;
        }
        const GraphDescriptor *source = e.descriptor;
        const DiChartData *chart = source ? source->chart_data : nullptr;
        if (!source || e.callback) continue;
        // A graph without sets stays a plain item. Choosing it ends in no overlay, because
        // diOverlayCb accepts only descriptors whose chart has sets.
        if (!chart || chart->nsets <= 0) {
            e.callback = overlay_cb;
            continue;
        }
        std::vector<GraphMenu> &traces = copy.arrays.emplace_back();
        for (int k = 0; k < chart->nsets && k < DI_MAX_TRACES; ++k) {
            // A one-trace descriptor: name and style k of the source move to index 0, while the
            // chart stays the whole one. The trace map keeps k, so that the right set can be
            // picked later.
            GraphDescriptor &d = copy.descriptors.emplace_back();
            const std::string code = diNextMenuItemName();
            d.title = source->title + " / " + code;
            d.y_title = source->y_title;
            d.y_min = source->y_min;
            d.y_max = source->y_max;
            d.readout_format = source->readout_format;
            d.trace_names[0] = source->trace_names[static_cast<std::size_t>(k)];
            d.trace_styles[0] = source->trace_styles[static_cast<std::size_t>(k)];
            d.chart_data = source->chart_data;
            d.shares_data = 1;
            d.companion_flag = source->companion_flag;
            d.parent = const_cast<GraphDescriptor *>(source);
            copy.traces[&d] = k;
            traces.push_back(GraphMenu{code, d.trace_names[0], DiItemKind::Toggle, overlay_cb, &d, 0, 3, nullptr});
        }
        traces.push_back(GraphMenu{});
        // Taken after the last push_back, since growth may move the entries. The graph's own entry
        // then only opens the submenu, so its descriptor and callback are cleared.
        e.submenu = traces.data();
        e.descriptor = nullptr;
        e.callback = nullptr;
        e.widget_class = DiItemKind::Push;
        e.toggle_kind = 0;
    }
    if (array.empty() || !array.back().code.empty()) array.push_back(GraphMenu{});
    return array.data();
}

}  // namespace

std::string diNextMenuItemName() {
    char name[16];
    // The number is padded with blanks to five places, so 42 gives "DI   42". It starts again at 0
    // after 99999, which keeps the name at seven characters.
    std::snprintf(name, sizeof name, "DI%5d", menus_counter++ % 100000);
    return name;
}

GraphMenu *di_cpy_menus(GraphMenu *tree, const char *host) {
    if (!tree) return nullptr;
    MenusCopy &copy = menus_new_copy();
    copy.root = menus_copy_main(copy, tree, host ? host : "");
    return copy.root;
}

GraphMenu *_di_cpy_xtnd_menus(GraphMenu *tree, int top_level) {
    if (!tree) return nullptr;
    MenusCopy &copy = menus_new_copy();
    copy.root = menus_copy_overlays(copy, tree, top_level);
    return copy.root;
}

// Frees the arrays and descriptors of the copy whose root this is; an unknown pointer frees
// nothing. Menu entries and overlay pointers into the copy end with it.
void diFreeMenuTree(GraphMenu *copy, int) {
    std::erase_if(menus_copies, [copy](const std::unique_ptr<MenusCopy> &c) { return c->root == copy; });
}

// Writes the values to draw into set 0 of overlay_data, for as many points as both charts have. It
// reads set->overlay and set->stack_mode, so callers set those first.
void diFillOverlayData(DiGraphSet *set) {
    const GraphDescriptor *overlay = set ? set->overlay : nullptr;
    const DiChartData *source = overlay ? overlay->chart_data : nullptr;
    if (!source || !set->overlay_data || !set->overlay_data->Set(0)) return;
    float *target = set->overlay_data->Set(0);
    const int n = std::min(source->npoints, set->overlay_data->npoints);
    const MenusCopy *owner = menus_owner(overlay);
    if (owner) {
        // One trace of a graph: its own values, stacked or not.
        const int k = owner->traces.at(overlay);
        const float *own = source->Set(k);
        // In mode 0 a set holds its own values plus those of the sets after it, so the next set is
        // taken off. With sets 10, 5, 2 at a point, trace 0 gives 5, trace 1 gives 3 and the last,
        // with no next set, gives 2.
        const float *next = set->stack_mode == 0 ? source->Set(k + 1) : nullptr;
        if (!own) return;
        for (int i = 0; i < n; ++i) target[i] = next ? own[i] - next[i] : own[i];
        return;
    }
    // A companion graph: the difference of its two sets where it has two.
    const bool difference = source->Set(1) && overlay->parent && overlay->parent->companion_flag;
    if (!source->Set(0)) return;
    for (int i = 0; i < n; ++i) target[i] = difference ? source->Set(0)[i] - source->Set(1)[i] : source->Set(0)[i];
}

void diMainGraphCb(Widget w, GraphDescriptor *descriptor, XtPointer) {
    DiGraphSet *set = di_graph_win.set.get();
    if (!set || !descriptor) return;
    set->current = descriptor;
    di_graph_win.main_label = menus_label(w);
    // A new main graph replaces the chosen overlay by its companion, or by none. This must come
    // before the filling, which reads it.
    set->overlay = descriptor->companion;
    diFillOverlayData(set);
    // The overlay's label names the overlay shown, none without one.
    menus_overlay_label();
    diRedisplayGraph(1);
}

void diOverlayCb(Widget w, GraphDescriptor *descriptor, XtPointer) {
    DiGraphSet *set = di_graph_win.set.get();
    // Choosing the overlay already shown, or none when none is shown, needs no redraw.
    if (!set || descriptor == set->overlay) return;
    // A toggle going off calls too: only the one going on chooses.
    if (w && XmIsToggleButton(w) && !XmToggleButtonGetState(w)) return;
    set->overlay = descriptor && descriptor->chart_data && descriptor->chart_data->nsets > 0 ? descriptor : nullptr;
    diFillOverlayData(set);
    di_graph_win.overlay_label = set->overlay ? menus_label(w) : std::string();
    diRedisplayGraph(1);
}

void diStackCb(Widget w, int code, XtPointer) {
    DiGraphSet *set = di_graph_win.set.get();
    if (!set) return;
    // Adding or subtracting twice would spoil the values, so the sets are converted only when the
    // mode really changes. Any other code just refills and redraws.
    if ((code == 0 && set->stack_mode != 0) || (code == 1 && set->stack_mode != 1)) {
        // Both records change together: diGraphYRange reads the mode from the settings, the
        // overlay filling and the readout read it from the set.
        set->stack_mode = di_graph_settings.stack_mode = code;
        const DiChartData *shown = set->current ? set->current->chart_data : nullptr;
        const int points = shown ? shown->npoints : 0;
        // Each chart once, through the run's table: graphs may share a chart.
        for (int t = 0; t < DI_CHART_TABLE_USED; ++t) {
            DiChartData *chart = set->chart_table[static_cast<std::size_t>(t)];
            if (!chart || chart->nsets <= 1) continue;
            const int n = std::min(points, chart->npoints);
            if (code == 0) {
                // From the last set down, so that each set adds a finished sum: 5, 3, 2 becomes 5,
                // 5, 2 and then 10, 5, 2.
                for (int j = chart->nsets - 2; j >= 0; --j) {
                    for (int p = 0; p < n; ++p) chart->Set(j)[p] += chart->Set(j + 1)[p];
                }
            } else {
                // The reverse, from the first set up, so that the set subtracted is still a sum:
                // 10, 5, 2 becomes 5, 5, 2 and then 5, 3, 2.
                for (int j = 0; j + 1 < chart->nsets; ++j) {
                    for (int p = 0; p < n; ++p) chart->Set(j)[p] -= chart->Set(j + 1)[p];
                }
            }
        }
    }
    diFillOverlayData(set);
    diRedisplayGraph(1);
}
