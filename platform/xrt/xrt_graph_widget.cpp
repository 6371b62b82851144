// The chart widget: resources, layout, drawing through libplot on a pixmap,
// the geometry calls and the "Map" action.
#include <X11/IntrinsicP.h>
#include <X11/StringDefs.h>
#include <X11/Xutil.h>
#include <cstdio>  // before plot.h, which uses FILE
#include <plot.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "xrt_graph.h"
#include "xrt_graph_draw.h"
#include "xrt_image.h"

// Implements an Xt widget that keeps its own copies of the strings and styles given to it,
// computes a layout, paints the chart into a pixmap and copies that to its window. Creation and
// value changes go through the same steps: flags, strings, styles, fonts. A redraw then renews the
// layout before painting, and an exposure normally needs only a copy of the pixmap. The Map action
// and the geometry calls read the layout last computed. Text areas belong to the widget's state,
// and adding or removing one redraws the chart when xrtRepaint is on.
struct XrtTextArea {
    Widget graph;
    XrtTextDesc desc;
    std::vector<std::string> lines;
};

namespace {

// A data style the widget keeps, with its own colour names.
struct GraphOwnedStyle {
    // The style's colour pointers aim at these strings. A short string keeps its characters inside
    // the object itself, so an object of this type must not move once the pointers are set.
    std::string color, point_color;
    XrtDataStyle style{};
};

// A style list the widget keeps: the styles and the null-ended pointer list
// the resource points at.
struct GraphStyleList {
    // Held by pointer so that moving the whole list leaves each style, and the addresses stored in
    // list, where they were.
    std::vector<std::unique_ptr<GraphOwnedStyle>> styles;
    std::vector<const XrtDataStyle *> list;
};

// What the widget holds beyond its resource values. Xt allocates the widget record as raw memory
// and copies it bytewise in XtSetValues, so members with constructors live here, behind one
// pointer.
struct GraphState {
    std::vector<std::unique_ptr<XrtTextArea>> texts;
    // Index 0 backs xrtDataStyles and index 1 backs xrtDataStyles2.
    GraphStyleList data_styles[2];
    GraphStyleList marker_style;
    XrtLayout layout;
    Pixmap pixmap = 0;
    int pixmap_w = 0, pixmap_h = 0;
    // Null until the widget is realized, as creating it needs the window.
    GC gc = nullptr;
    bool drawn = false;   // the pixmap holds the chart of the window's mapped state
    // Resource fields point straight into these strings. Map nodes stay put when other entries
    // come or go, so those pointers hold until their own entry is changed or erased.
    std::map<std::string, std::string, std::less<>> strings;   // copies of the string resources
    XrtGraphFonts fonts;   // the X fonts the texts are measured and drawn in
};

// The fields come from the same macro list as the resource table, the name table and XrtGraphView,
// so a resource added to that list appears in all of them.
struct XrtGraphPart {
#define XRT_FIELD(name, cls, rep, type, def) type name;
    XRT_GRAPH_RESOURCES(XRT_FIELD)
#undef XRT_FIELD
    XtCallbackList map_callback;
    XtCallbackList resize_callback;
    XtCallbackList expose_callback;
    // Made in graph_initialize and deleted in graph_destroy. In set_values the old and the new
    // record share this one pointer, so the old record gives no view of the earlier state.
    GraphState *state;
};

// The Core part must come first, since Xt treats a pointer to this record as a plain Widget.
struct XrtGraphRec {
    CorePart core;
    XrtGraphPart graph;
};

// The class adds no class methods; the member only keeps the part from being empty.
struct XrtGraphClassPart {
    int unused;
};
struct XrtGraphClassRec {
    CoreClassPart core_class;
    XrtGraphClassPart graph_class;
};

#define XRT_OFFSET(field) XtOffsetOf(XrtGraphRec, graph.field)
// With XtRImmediate the default is the value itself, cast to a pointer, and not the address of a
// value.
#define XRT_RESOURCE(name, cls, rep, type, def) \
    {name, const_cast<char *>(cls), const_cast<char *>(rep), sizeof(type), XRT_OFFSET(name), \
     const_cast<char *>(XtRImmediate), (XtPointer)(std::intptr_t)(def)},
XtResource graph_resources[] = {
    XRT_GRAPH_RESOURCES(XRT_RESOURCE)
    {xrtMapCallback, const_cast<char *>(XtCCallback), const_cast<char *>(XtRCallback), sizeof(XtCallbackList),
     XRT_OFFSET(map_callback), const_cast<char *>(XtRCallback), nullptr},
    {xrtResizeCallback, const_cast<char *>(XtCCallback), const_cast<char *>(XtRCallback), sizeof(XtCallbackList),
     XRT_OFFSET(resize_callback), const_cast<char *>(XtRCallback), nullptr},
    {xrtExposeCallback, const_cast<char *>(XtCCallback), const_cast<char *>(XtRCallback), sizeof(XtCallbackList),
     XRT_OFFSET(expose_callback), const_cast<char *>(XtRCallback), nullptr},
};
#undef XRT_RESOURCE

// The cast is unchecked, so the widget must be of this class; the public text calls test the class
// before they come here.
XrtGraphPart &graph_part(Widget w) { return reinterpret_cast<XrtGraphRec *>(w)->graph; }

// Names, offsets and types of the resources (Xt compiles its own table
// in place, so the names are kept here).
struct GraphField {
    const char *name;
    Cardinal offset;
    bool is_string;
};
// The resource's identifier is turned into text, which is what argument names are compared with;
// the representation type tells which fields hold a char pointer.
#define XRT_NAMED(name, cls, rep, type, def) {#name, XRT_OFFSET(name), std::string_view(rep) == XtRString},
const GraphField graph_fields[] = {XRT_GRAPH_RESOURCES(XRT_NAMED)};
#undef XRT_NAMED

// Returns null for a name outside the list, which is how callers learn that a value has no
// use-default flag.
const GraphField *graph_resource(std::string_view name) {
    for (const GraphField &r : graph_fields)
        if (name == r.name) return &r;
    return nullptr;
}

// Setting a value turns its use-default flag off; a flag later in the list
// turns it on again, so the list's order decides.
void graph_apply_flags(Widget w, ArgList args, Cardinal n) {
    // Xt has already stored the arguments in the record; only the flags are adjusted here. For a
    // resource V, the list {V, VUseDefault=1} clears the flag and the look-ahead sets it to 1
    // again, while {VUseDefault=1, V} ends with 0.
    for (Cardinal i = 0; i < n; ++i) {
        std::string_view name = args[i].name;
        // The suffix has 10 characters. An argument that is itself a flag is skipped, as its value
        // is in the record already.
        if (name.size() > 10 && name.substr(name.size() - 10) == "UseDefault") continue;
        std::string flag = std::string(name) + "UseDefault";
        const GraphField *r = graph_resource(flag);
        if (!r) continue;
        if (r) *reinterpret_cast<int *>(reinterpret_cast<char *>(w) + r->offset) = 0;
        // The flag may appear after the value: look ahead.
        for (Cardinal j = i + 1; j < n; ++j)
            if (flag == args[j].name) *reinterpret_cast<int *>(reinterpret_cast<char *>(w) + r->offset) =
                                          static_cast<int>(args[j].value);
    }
}

// The string resources point at copies the widget keeps.
void graph_copy_strings(Widget w) {
    GraphState &st = *graph_part(w).state;
    for (const GraphField &r : graph_fields) {
        if (!r.is_string) continue;
        char *&field = *reinterpret_cast<char **>(reinterpret_cast<char *>(w) + r.offset);
        auto it = st.strings.find(r.name);
        // A resource set to null drops its copy, and the field stays null.
        if (!field) {
            if (it != st.strings.end()) st.strings.erase(it);
            continue;
        }
        // Compares addresses, not text: a field that still points at the widget's copy was not set
        // anew.
        if (it != st.strings.end() && field == it->second.c_str()) continue;
        // The text is copied out before the stored string changes, because the new pointer may
        // lead into that string.
        std::string copy = field;
        st.strings[r.name] = std::move(copy);
        // The pointer is taken after the assignment, which may have moved the characters.
        field = st.strings[r.name].data();
    }
}

// The struct is copied whole and its two colour pointers are then redirected to the owned strings.
// A null colour stays null and so remains distinct from an empty one.
std::unique_ptr<GraphOwnedStyle> graph_own_style(const XrtDataStyle &from) {
    auto o = std::make_unique<GraphOwnedStyle>();
    o->color = from.color ? from.color : "";
    o->point_color = from.point_color ? from.point_color : "";
    o->style = from;
    o->style.color = from.color ? o->color.c_str() : nullptr;
    o->style.point_color = from.point_color ? o->point_color.c_str() : nullptr;
    return o;
}

// Keeps a copy of a style list the caller set (callers free theirs after
// setting it) and points the resource at the copy.
void graph_keep_styles(const XrtDataStyle **&field, GraphStyleList &kept) {
    // A null resource leaves the earlier copy in place, and a field that already points at the
    // kept list needs no work.
    if (!field || (!kept.list.empty() && field == kept.list.data())) return;
    // The new list is complete before the old one is released, since the caller may pass pointers
    // to styles the widget handed out earlier.
    GraphStyleList copy;
    for (int k = 0; field[k]; ++k) copy.styles.push_back(graph_own_style(*field[k]));
    for (const auto &o : copy.styles) copy.list.push_back(&o->style);
    // The ending null is always stored: two styles give three pointers, and an empty list gives
    // one. A kept list is therefore never empty, and its address can be compared on the next call.
    copy.list.push_back(nullptr);
    kept = std::move(copy);
    field = kept.list.data();
}

void graph_copy_styles(Widget w) {
    XrtGraphPart &g = graph_part(w);
    graph_keep_styles(g.xrtDataStyles, g.state->data_styles[0]);
    graph_keep_styles(g.xrtDataStyles2, g.state->data_styles[1]);
    GraphStyleList &marker = g.state->marker_style;
    // This resource is a single style and not a list, so the test for an unchanged value compares
    // with the one kept style.
    if (g.xrtMarkerDataStyle && (marker.styles.empty() || g.xrtMarkerDataStyle != &marker.styles[0]->style)) {
        GraphStyleList copy;
        copy.styles.push_back(graph_own_style(*g.xrtMarkerDataStyle));
        marker = std::move(copy);
        g.xrtMarkerDataStyle = &marker.styles[0]->style;
    }
}

// Loads the fonts the font resources name (the header's own face too).
void graph_load_fonts(Widget w) {
    XrtGraphPart &g = graph_part(w);
    Display *dpy = XtDisplay(w);
    XrtGraphFonts &fonts = g.state->fonts;
    fonts.Resolve(dpy, XRT_FACE_AXIS, g.xrtAxisFont);
    fonts.Resolve(dpy, XRT_FACE_FOOTER, g.xrtFooterFont);
    fonts.Resolve(dpy, XRT_FACE_LEGEND, g.xrtLegendFont);
    // The header has no font resource, so null is passed and its face is loaded only once per
    // display.
    fonts.Resolve(dpy, XRT_FACE_HEADER, nullptr);
}

// Brings layout, pixmap and window up to date, in that order. It needs the GC from graph_realize
// once there is a window.
void graph_redraw(Widget w) {
    XrtGraphPart &g = graph_part(w);
    GraphState &st = *g.state;
    // Done even before the widget is realized, so that the geometry calls have a layout for the
    // current size.
    XrtGraphComputeLayout(w, &st.layout);
    // Without a window there is nothing to copy to, and X rejects a pixmap with a zero side.
    if (!XtIsRealized(w) || w->core.width == 0 || w->core.height == 0) return;
    Display *dpy = XtDisplay(w);
    // The pixmap is reused while the size stays the same; after a change from 600x400 to 800x400
    // it is freed and made again.
    if (!st.pixmap || st.pixmap_w != w->core.width || st.pixmap_h != w->core.height) {
        if (st.pixmap) XFreePixmap(dpy, st.pixmap);
        st.pixmap = XCreatePixmap(dpy, XtWindow(w), w->core.width, w->core.height, w->core.depth);
        st.pixmap_w = w->core.width;
        st.pixmap_h = w->core.height;
    }
    XrtGraphDrawOnDrawable(w, st.pixmap);
    st.drawn = true;
    XCopyArea(dpy, st.pixmap, XtWindow(w), st.gc, 0, 0, w->core.width, w->core.height, 0, 0);
}

void graph_initialize(Widget request, Widget w, ArgList args, Cardinal *n) {
    XrtGraphPart &g = graph_part(w);
    // Must come first, as the steps below all reach through this pointer.
    g.state = std::make_unique<GraphState>().release();   // freed in graph_destroy
    graph_apply_flags(w, args, *n);
    graph_copy_strings(w);
    graph_copy_styles(w);
    graph_load_fonts(w);
    // Xt refuses to realize a widget of zero width or height, so a size nobody gave becomes 600 by
    // 400.
    if (w->core.width == 0) w->core.width = 600;
    if (w->core.height == 0) w->core.height = 400;
    XrtGraphComputeLayout(w, &g.state->layout);
}

// The order matters: the GC is made on the window, and the first redraw copies to the window with
// that GC.
void graph_realize(Widget w, XtValueMask *mask, XSetWindowAttributes *attrs) {
    XtCreateWindow(w, InputOutput, CopyFromParent, *mask, attrs);
    graph_part(w).state->gc = XCreateGC(XtDisplay(w), XtWindow(w), 0, nullptr);
    graph_redraw(w);
}

void graph_destroy(Widget w) {
    // Takes ownership, so the texts, copies and loaded fonts are released on return. The pixmap
    // and the GC are plain X handles without destructors and are freed by hand.
    std::unique_ptr<GraphState> st(graph_part(w).state);
    if (st->pixmap) XFreePixmap(XtDisplay(w), st->pixmap);
    if (st->gc) XFreeGC(XtDisplay(w), st->gc);
}

void graph_resize(Widget w) {
    graph_redraw(w);
    // Called after the redraw, so that callbacks find the layout of the new size.
    XtCallCallbackList(w, graph_part(w).resize_callback, nullptr);
}

void graph_expose(Widget w, XEvent *event, Region) {
    GraphState &st = *graph_part(w).state;
    // Painting is needed only when no finished pixmap exists; otherwise the whole window is
    // refreshed from it, whatever region was exposed.
    if (!st.pixmap || !st.drawn) graph_redraw(w);
    else XCopyArea(XtDisplay(w), st.pixmap, XtWindow(w), st.gc, 0, 0, w->core.width, w->core.height, 0, 0);
    XtCallCallbackList(w, graph_part(w).expose_callback, event);
}

// The copies are made before the redraw, so drawing reads the widget's own strings and styles and
// not the caller's memory.
Boolean graph_set_values(Widget old, Widget request, Widget w, ArgList args, Cardinal *n) {
    graph_apply_flags(w, args, *n);
    graph_copy_strings(w);
    graph_copy_styles(w);
    graph_load_fonts(w);
    // With xrtRepaint off, the layout as well as the picture stays as it was until some later
    // redraw.
    if (graph_part(w).xrtRepaint) graph_redraw(w);
    // False tells Xt not to clear the window and cause an exposure; any painting was done above.
    return False;
}

// Reports the pointer's place as a region and as values on the main axes (group 0). The struct
// lives on the stack, so callbacks must copy what they want to keep.
void graph_map_action(Widget w, XEvent *event, String *, Cardinal *) {
    XrtMapCallbackStruct cb{};
    cb.event = event;
    // Events other than motion and button events leave the position at (0, 0).
    if (event->type == MotionNotify) cb.x = event->xmotion.x, cb.y = event->xmotion.y;
    else if (event->type == ButtonPress || event->type == ButtonRelease) cb.x = event->xbutton.x, cb.y = event->xbutton.y;
    const XrtLayout &l = graph_part(w).state->layout;
    cb.region = l.Region(cb.x, cb.y);
    l.Map(0, cb.x, cb.y, &cb.xvalue, &cb.yvalue);
    XtCallCallbackList(w, graph_part(w).map_callback, &cb);
}

XtActionsRec graph_actions[] = {{const_cast<char *>("Map"), graph_map_action}};
// A writable array, because the class record takes a non-const string. Pointer motion and a press
// of button 1 both lead to graph_map_action.
char graph_translations[] = "<Motion>: Map()\n<Btn1Down>: Map()";

// The class record Xt reads to create and run the widget; its entries must stay in the order of
// CoreClassPart. Compressed motion and exposure events mean that a burst of them costs fewer
// callbacks and copies.
XrtGraphClassRec graph_class_rec = {
    {
        /* superclass */ reinterpret_cast<WidgetClass>(&widgetClassRec),
        /* class_name */ const_cast<char *>("XrtGraph"),
        /* widget_size */ sizeof(XrtGraphRec),
        /* class_initialize */ nullptr,
        /* class_part_initialize */ nullptr,
        /* class_inited */ False,
        /* initialize */ graph_initialize,
        /* initialize_hook */ nullptr,
        /* realize */ graph_realize,
        /* actions */ graph_actions,
        /* num_actions */ XtNumber(graph_actions),
        /* resources */ graph_resources,
        /* num_resources */ XtNumber(graph_resources),
        /* xrm_class */ NULLQUARK,
        /* compress_motion */ True,
        /* compress_exposure */ XtExposeCompressMultiple,
        /* compress_enterleave */ True,
        /* visible_interest */ False,
        /* destroy */ graph_destroy,
        /* resize */ graph_resize,
        /* expose */ graph_expose,
        /* set_values */ graph_set_values,
        /* set_values_hook */ nullptr,
        /* set_values_almost */ XtInheritSetValuesAlmost,
        /* get_values_hook */ nullptr,
        /* accept_focus */ nullptr,
        /* version */ XtVersion,
        /* callback_private */ nullptr,
        /* tm_table */ graph_translations,
        /* query_geometry */ nullptr,
        /* display_accelerator */ nullptr,
        /* extension */ nullptr,
    },
    {0},
};

}  // namespace

// The text calls compare a widget's class with this exact pointer, so a widget of a derived class
// would be turned away.
WidgetClass xtXrtGraphWidgetClass = reinterpret_cast<WidgetClass>(&graph_class_rec);

// Still 0 before the first redraw on a realized widget. The pixmap stays the widget's own and is
// replaced when the size changes.
Drawable XrtGraphPixmap(Widget graph) { return graph_part(graph).state->pixmap; }

const XrtLayout &XrtGraphLayout(Widget graph) { return graph_part(graph).state->layout; }

const XrtGraphFonts &XrtGraphFontsOf(Widget graph) { return graph_part(graph).state->fonts; }

// Copies values only: strings and style lists in the view still point at the widget's copies and
// last no longer than those.
XrtGraphView XrtGraphViewOf(Widget graph) {
    XrtGraphPart &g = graph_part(graph);
    XrtGraphView v;
#define XRT_VIEW(name, cls, rep, type, def) v.name = g.name;
    XRT_GRAPH_RESOURCES(XRT_VIEW)
#undef XRT_VIEW
    return v;
}

// Overwrites every listed resource, pointers included, so the view should start from
// XrtGraphViewOf on the same widget. Writing to the record directly bypasses graph_apply_flags, so
// a computed value does not switch off its own use-default flag.
void XrtGraphStoreComputed(Widget graph, const XrtGraphView &v) {
    XrtGraphPart &g = graph_part(graph);
#define XRT_STORE(name, cls, rep, type, def) g.name = v.name;
    XRT_GRAPH_RESOURCES(XRT_STORE)
#undef XRT_STORE
}

// Turns a pixel into axis values. Group 2 selects index 1 of the layout, and every other number
// selects index 0. The result pointer may be null when only the region is wanted.
int XrtMap(Widget graph, int group, int x, int y, XrtMapResult *map) {
    const XrtLayout &l = XrtGraphLayout(graph);
    XrtMapResult m;
    m.pix_x = x;
    m.pix_y = y;
    l.Map(group == 2 ? 1 : 0, x, y, &m.x, &m.y);
    if (map) *map = m;
    return l.Region(x, y);
}

// The reverse of XrtMap: reads the values in the struct, writes the pixel back into it and returns
// the region of that pixel.
int XrtUnmap(Widget graph, int group, XrtMapResult *map) {
    const XrtLayout &l = XrtGraphLayout(graph);
    if (!map) return XRT_RGN_NOWHERE;
    l.Unmap(group == 2 ? 1 : 0, map->x, map->y, &map->pix_x, &map->pix_y);
    return l.Region(map->pix_x, map->pix_y);
}

int XrtPick(Widget graph, int group, int x, int y, XrtPickResult *pick, int distance_method) {
    return XrtLayoutPick(XrtGraphLayout(graph), group == 2 ? 1 : 0, x, y, distance_method, pick);
}

XrtTextHandle XrtTextCreate(Widget graph, const XrtTextDesc *desc) {
    if (!graph || !desc || XtClass(graph) != xtXrtGraphWidgetClass) return nullptr;
    auto area = std::make_unique<XrtTextArea>();
    // Kept so that XrtTextDestroy can find the widget from the handle alone.
    area->graph = graph;
    area->desc = *desc;
    for (int k = 0; desc->strings && desc->strings[k]; ++k) area->lines.emplace_back(desc->strings[k]);
    // The lines were copied above, so the caller's array is not referred to after this call.
    area->desc.strings = nullptr;
    // The handle is the area's own address, which stays valid as the vector grows because the
    // vector holds pointers. It ends with XrtTextDestroy or with the widget.
    XrtTextArea *handle = area.get();
    graph_part(graph).state->texts.push_back(std::move(area));
    if (graph_part(graph).xrtRepaint) graph_redraw(graph);
    return handle;
}

XrtTextHandle *XrtGetTextHandles(Widget graph) {
    if (!graph || XtClass(graph) != xtXrtGraphWidgetClass) return nullptr;
    auto &texts = graph_part(graph).state->texts;
    if (texts.empty()) return nullptr;
    // One more entry than there are texts, for the ending null: two texts give three entries. The
    // array is the caller's to release with XtFree; the handles in it still belong to the widget.
    auto *list = reinterpret_cast<XrtTextHandle *>(XtMalloc(sizeof(XrtTextHandle) * (texts.size() + 1)));
    for (std::size_t k = 0; k < texts.size(); ++k) list[k] = texts[k].get();
    list[texts.size()] = nullptr;
    return list;
}

void XrtTextDestroy(XrtTextHandle handle) {
    if (!handle) return;
    // Read before the erase, which frees the area the handle points to.
    Widget graph = handle->graph;
    auto &texts = graph_part(graph).state->texts;
    std::erase_if(texts, [&](const std::unique_ptr<XrtTextArea> &t) { return t.get() == handle; });
    if (graph_part(graph).xrtRepaint) graph_redraw(graph);
}

// The entries point into the stored areas, so they must not be used after one of those is
// destroyed.
std::vector<XrtGraphText> XrtGraphTexts(Widget graph) {
    std::vector<XrtGraphText> out;
    for (const auto &t : graph_part(graph).state->texts) out.push_back({&t->desc, &t->lines});
    return out;
}
