// The graph window: one per process, built on the first graph request and
// refreshed by later ones; the readout line, the scroll bar and the chart.
#include <Xm/CascadeB.h>
#include <Xm/Form.h>
#include <Xm/Frame.h>
#include <Xm/Label.h>
#include <Xm/Protocols.h>
#include <Xm/RowColumn.h>
#include <Xm/ScrollBar.h>
#include <Xm/ScrolledW.h>
#include <Xm/ToggleB.h>

#include <algorithm>
#include <cfloat>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "di_export.h"
#include "di_graph_tools.h"
#include "di_graph_window.h"
#include "di_shared.h"
#include "di_window.h"
#include "mx_lib.h"
#include "xrt_graph.h"
#include "xrt_tools.h"

namespace {

constexpr const char *window_place_cursor = "Place Cursor on Graph";

void window_set_message(const std::string &text) {
    if (!di_graph_win.message) return;
    XmString label = MxStringSegmentsCreate(text.c_str(), "^", const_cast<char *>(XmFONTLIST_DEFAULT_TAG));
    XtVaSetValues(di_graph_win.message, XmNlabelString, label, nullptr);
    XmStringFree(label);
}

int window_points() {
    const DiGraphSet *set = di_graph_win.set.get();
    const DiChartData *chart = set && set->current ? set->current->chart_data : nullptr;
    return chart ? chart->npoints : 0;
}

void window_read_time_base() {
    long base = 0;
    XtVaGetValues(di_graph_win.graph, xrtTimeBase, &base, nullptr);
    di_graph_win.time_base = static_cast<std::time_t>(base);
}

// The chart data of the set's current graph and its overlay on the widget.
void window_set_data() {
    DiGraphSet *set = di_graph_win.set.get();
    XtVaSetValues(di_graph_win.graph, xrtData, set->current->chart_data, xrtData2,
                  set->overlay ? set->overlay_data : nullptr, xrtXMarkerShow, 1, nullptr);
}

void window_scroll_range(int n) {
    XtVaSetValues(di_graph_win.scroll, XmNminimum, 0, XmNmaximum, n, XmNsliderSize, n, XmNincrement, n,
                  XmNpageIncrement, n, XmNvalue, 0, nullptr);
}

void window_close_protocol(Widget shell, XtCallbackProc callback, XtPointer client, bool add) {
    Atom protocol = XmInternAtom(XtDisplay(shell), const_cast<char *>("WM_DELETE_WINDOW"), False);
    if (add) {
        XmAddWMProtocolCallback(shell, protocol, callback, client);
    } else {
        XmRemoveWMProtocolCallback(shell, protocol, callback, client);
    }
}

void window_file_cb(Widget w, XtPointer code, XtPointer call) {
    diFileMenuCb(w, static_cast<int>(reinterpret_cast<std::intptr_t>(code)), call);
}

XtPointer window_code(int code) { return reinterpret_cast<XtPointer>(static_cast<std::intptr_t>(code)); }

Widget window_main_top = nullptr;   // the main window's shell, whose close also closes the graph
GraphMenu *window_main_menu = nullptr;      // the "Main Graph" and "Overlays" copies shown
GraphMenu *window_overlay_menu = nullptr;

void window_free_menus(GraphMenu *main_menu, GraphMenu *overlay_menu) {
    if (main_menu) diFreeMenuTree(main_menu, 1);
    if (overlay_menu) diFreeMenuTree(overlay_menu, 0);
}

// The submenus below a menu's cascades, at any depth, deepest last.
void window_submenus(Widget menu, std::vector<Widget> *found) {
    WidgetList children = nullptr;
    Cardinal count = 0;
    XtVaGetValues(menu, XmNchildren, &children, XmNnumChildren, &count, nullptr);
    const std::vector<Widget> items(children, children + count);
    for (Widget child : items) {
        Widget submenu = nullptr;
        if (XmIsCascadeButton(child)) XtVaGetValues(child, XmNsubMenuId, &submenu, nullptr);
        if (!submenu || std::find(found->begin(), found->end(), submenu) != found->end()) continue;
        found->push_back(submenu);
        window_submenus(submenu, found);
    }
}

// Replaces the items of an open window's pulldown by those of a new copy.
void window_rebuild_menu(const char *pulldown_name, GraphMenu *copy) {
    Widget pulldown = di_graph_win.shell ? XtNameToWidget(di_graph_win.shell, pulldown_name) : nullptr;
    if (!pulldown) return;
    WidgetList children = nullptr;
    Cardinal count = 0;
    XtVaGetValues(pulldown, XmNchildren, &children, XmNnumChildren, &count, nullptr);
    const std::vector<Widget> old(children, children + count);
    // The submenus of the old items are not their children: they go too,
    // each by itself. Their menu shell is shared with every other pulldown
    // of the window's menu bar (File, Options, Customize), so it stays.
    std::vector<Widget> submenus;
    window_submenus(pulldown, &submenus);
    for (Widget child : old) XtDestroyWidget(child);
    for (Widget submenu : submenus) XtDestroyWidget(submenu);
    MtBuildMenu(pulldown, copy);
}

// The code of the copy's item that chooses the descriptor; empty when none does.
std::string window_item_code(const GraphMenu *menu, const GraphDescriptor *descriptor) {
    for (const GraphMenu *e = menu; descriptor && e && !e->code.empty(); ++e) {
        if (e->descriptor == descriptor) return e->code;
        std::string code = window_item_code(e->submenu, descriptor);
        if (!code.empty()) return code;
    }
    return {};
}

// The label text of the window's item with that code; empty without one.
std::string window_item_label(Widget shell, const std::string &code) {
    if (!shell || code.empty()) return {};
    Widget item = XtNameToWidget(shell, ("*" + code + "_button").c_str());
    if (!item) return {};
    char *text = MxGetLabelText(item);
    std::string label = text ? text : "";
    XtFree(text);
    return label;
}

// The items of a menu's toggles, submenus included, set where they stand for
// `shown` and unset elsewhere: one graph is shown, whatever submenu it is in.
void window_mark(Widget pulldown, const GraphDescriptor *shown) {
    if (!pulldown) return;
    WidgetList children = nullptr;
    Cardinal count = 0;
    XtVaGetValues(pulldown, XmNchildren, &children, XmNnumChildren, &count, nullptr);
    for (Cardinal i = 0; i < count; ++i) {
        Widget child = children[i];
        if (XmIsToggleButton(child)) {
            XtPointer descriptor = nullptr;
            XtVaGetValues(child, XmNuserData, &descriptor, nullptr);
            const bool on = descriptor == shown;
            if (static_cast<bool>(XmToggleButtonGetState(child)) != on) XmToggleButtonSetState(child, on, False);
        } else if (XmIsCascadeButton(child)) {
            Widget submenu = nullptr;
            XtVaGetValues(child, XmNsubMenuId, &submenu, nullptr);
            window_mark(submenu, shown);
        }
    }
}

// The window's icon: a framed chart of bars under a trace line, 50 x 50.
constexpr int window_icon_size = 50;

Pixmap window_icon = None;
Display *window_icon_display = nullptr;

Pixmap window_make_icon(Widget shell) {
    DiIconBits icon(window_icon_size);
    icon.Frame();
    for (int i = 6; i <= 44; ++i) {     // the axes
        icon.Set(6, i);
        icon.Set(i, 44);
    }
    constexpr int heights[] = {10, 18, 14, 26, 22, 32, 28};
    for (int b = 0; b < 7; ++b) {       // the bars
        const int x0 = 9 + b * 5;
        for (int x = x0; x < x0 + 3; ++x) {
            for (int y = 43; y > 43 - heights[b]; --y) icon.Set(x, y);
        }
    }
    int previous = 43 - heights[0] - 4;  // the trace over the bars
    for (int b = 0; b < 7; ++b) {
        const int x0 = 9 + b * 5, y = 43 - heights[b] - 4;
        for (int x = x0; x < x0 + 5; ++x) icon.Set(x, previous + (y - previous) * (x - x0) / 5);
        previous = y;
    }
    return icon.Create(shell);
}

void window_free_icon() {
    if (window_icon != None && window_icon_display) XFreePixmap(window_icon_display, window_icon);
    window_icon = None;
    window_icon_display = nullptr;
}

}  // namespace

void diMarkShownGraphs() {
    const DiGraphSet *set = di_graph_win.set.get();
    if (!di_graph_win.shell || !set) return;
    window_mark(XtNameToWidget(di_graph_win.shell, "*MAIN_pulldown"), set->current);
    window_mark(XtNameToWidget(di_graph_win.shell, "*OVRL_pulldown"), set->overlay);
}

void diRememberMenuLabels(Widget shell) {
    const DiGraphSet *set = di_graph_win.set.get();
    di_graph_win.main_label = window_item_label(shell, window_item_code(window_main_menu, set ? set->current : nullptr));
    di_graph_win.overlay_label =
        window_item_label(shell, window_item_code(window_overlay_menu, set ? set->overlay : nullptr));
    // An overlay chosen with its main graph has no item of its own.
    if (di_graph_win.overlay_label.empty() && set && set->overlay)
        di_graph_win.overlay_label =
            set->overlay->trace_names[0].empty() ? set->overlay->title : set->overlay->trace_names[0];
}

void diReadoutCb(Widget graph, XtPointer, XtPointer call_data) {
    const auto *map = static_cast<const XrtMapCallbackStruct *>(call_data);
    DiGraphSet *set = di_graph_win.set.get();
    if (!map || !set || map->xvalue >= static_cast<double>(FLT_MAX)) return;
    float x_min = 0, x_max = 0, y_min = 0, y_max = 0;
    XtVaGetValues(graph, xrtXAxisMin, &x_min, xrtXAxisMax, &x_max, xrtYAxisMin, &y_min, xrtYAxisMax, &y_max, nullptr);
    XtVaSetValues(graph, xrtXMarker, XrtFloatToArgVal(static_cast<float>(map->xvalue)), nullptr);
    if (map->xvalue < x_min || map->xvalue > x_max || map->yvalue < y_min || map->yvalue > y_max) {
        window_set_message(window_place_cursor);
        XtVaSetValues(graph, xrtXMarkerShow, 0, nullptr);
        return;
    }
    XtVaSetValues(graph, xrtXMarkerShow, 1, nullptr);
    Dimension width = 0;
    if (di_graph_win.form) XtVaGetValues(di_graph_win.form, XmNwidth, &width, nullptr);
    window_set_message(diReadoutText(*set, map->xvalue, width, di_graph_win.main_label));
}

void diScrollCb(Widget scroll, XtPointer, XtPointer) {
    int value = 0, size = 0;
    XtVaGetValues(scroll, XmNvalue, &value, XmNsliderSize, &size, nullptr);
    if (di_graph_win.set) diShowRange(di_graph_win.set->current, value, size);
}

void diViewEntirePeriodCb(Widget, XtPointer, XtPointer) {
    if (di_graph_win.set) diShowRange(di_graph_win.set->current, 0, window_points());
}

void diGraphResizeCb(Widget graph, XtPointer, XtPointer) {
    // The chart stays inside its scrolled window, which follows the form: a
    // chart reaching past the form's edge would lose its right axis. Laid out
    // anew, its axis may end at another value: the title stays on its top.
    if (graph != di_graph_win.graph || di_graph_win.title_line.empty()) return;
    float x_min = 0, x_max = 0, y_max = 0;
    XtVaGetValues(graph, xrtXAxisMin, &x_min, xrtXAxisMax, &x_max, xrtYAxisMax, &y_max, nullptr);
    if (y_max == di_graph_win.title_y && (x_min + x_max) / 2 == di_graph_win.title_x) return;
    const char *lines[] = {di_graph_win.title_line.c_str(), nullptr};
    diSetGraphTitleText(graph, lines);
}

namespace {

// Below this size the chart keeps it and its window scrolls: its texts,
// legend and axes need that much room to stand apart.
constexpr int window_floor_width = 600, window_floor_height = 280;

// The chart takes the room its scrolled window shows, never less than the
// floor; the readout line takes the work area's width.
void window_fit_cb(Widget clip, XtPointer, XtPointer) {
    // A size set here may come back through the scrolled window at once.
    static bool fitting = false;
    if (fitting) return;
    fitting = true;
    // The chart's border counts: a chart of the clip window's size with its
    // border would need the scroll bars that then make the clip smaller.
    for (int tries = 0; di_graph_win.graph && tries < 3; ++tries) {
        Dimension width = 0, height = 0, cw = 0, ch = 0, border = 0;
        XtVaGetValues(clip, XmNwidth, &width, XmNheight, &height, nullptr);
        XtVaGetValues(di_graph_win.graph, XmNwidth, &cw, XmNheight, &ch, XmNborderWidth, &border, nullptr);
        const int w = std::max(static_cast<int>(width) - 2 * border, window_floor_width);
        const int h = std::max(static_cast<int>(height) - 2 * border, window_floor_height);
        if (cw == w && ch == h) break;
        XtVaSetValues(di_graph_win.graph, XmNwidth, static_cast<Dimension>(w), XmNheight, static_cast<Dimension>(h),
                      nullptr);
    }
    if (di_graph_win.message && di_graph_win.form) {
        Widget frame = XtParent(XtParent(di_graph_win.message));
        Widget inner = XtParent(XtParent(frame));
        Dimension room = 0, label = 0, framed = 0, border = 0;
        XtVaGetValues(inner, XmNwidth, &room, nullptr);
        XtVaGetValues(di_graph_win.message, XmNwidth, &label, nullptr);
        XtVaGetValues(frame, XmNwidth, &framed, XmNborderWidth, &border, nullptr);
        const int around = framed + 2 * border - label;   // the frame's margins, shadow and border
        const int fits = std::max(50, static_cast<int>(room) - around);
        if (fits != label) XtVaSetValues(di_graph_win.message, XmNwidth, static_cast<Dimension>(fits), nullptr);
    }
    fitting = false;
}

}  // namespace

Widget diGraphWorkArea(Widget parent) {
    DiGraphSet *set = di_graph_win.set.get();
    Widget form = XtVaCreateWidget("WorkAreaForm", xmFormWidgetClass, parent, nullptr);
    di_graph_win.form = form;
    Widget frame = XtVaCreateManagedWidget("WorkAreaFrame", xmFrameWidgetClass, form, XmNtopAttachment,
                                           XmATTACH_FORM, XmNbottomAttachment, XmATTACH_FORM, XmNleftAttachment,
                                           XmATTACH_FORM, XmNrightAttachment, XmATTACH_FORM, XmNmarginWidth, 5,
                                           XmNmarginHeight, 5, XmNshadowThickness, 0, nullptr);
    // Its children's sizes follow the window, never the other way round.
    Widget inner = XtVaCreateManagedWidget("WorkAreaForm_1", xmFormWidgetClass, frame, XmNresizePolicy, XmRESIZE_NONE,
                                           nullptr);
    Widget row = XtVaCreateManagedWidget("RowCol", xmRowColumnWidgetClass, inner, XmNtopAttachment, XmATTACH_FORM,
                                         XmNleftAttachment, XmATTACH_FORM, XmNrightAttachment, XmATTACH_FORM,
                                         XmNmarginWidth, 0, XmNmarginHeight, 0, nullptr);
    Widget frame1 = XtVaCreateManagedWidget("WorkAreaFrame_1", xmFrameWidgetClass, row, XmNmarginWidth, 5,
                                            XmNmarginHeight, 0, XmNshadowType, XmSHADOW_ETCHED_OUT,
                                            XmNborderWidth, 1, nullptr);
    Widget row1 = XtVaCreateManagedWidget("RowCol_1", xmRowColumnWidgetClass, frame1, XmNmarginWidth, 0,
                                          XmNmarginHeight, 0, XmNborderWidth, 0, nullptr);
    XmString text = MxStringSegmentsCreate(window_place_cursor, "^", const_cast<char *>(XmFONTLIST_DEFAULT_TAG));
    di_graph_win.message = XtVaCreateManagedWidget(
        "MessageLabel", xmLabelWidgetClass, row1, XmNwidth, 900, XmNheight, 75, XmNborderWidth, 0, XmNalignment,
        XmALIGNMENT_BEGINNING, XmNrecomputeSize, False, XmNlabelString, text, nullptr);
    XmStringFree(text);

    // The chart in a scrolled window: it follows the window down to its
    // floor, and scrolls below that.
    Widget scrolled = XtVaCreateManagedWidget("GraphScroll", xmScrolledWindowWidgetClass, inner, XmNscrollingPolicy,
                                              XmAUTOMATIC, XmNscrollBarDisplayPolicy, XmAS_NEEDED, XmNshadowThickness,
                                              0, XmNspacing, 0, XmNwidth, 922, XmNheight, 542, nullptr);
    diSetupGraphWidget(scrolled, 1, 1, set, &di_graph_settings);
    const int n = window_points();
    di_graph_win.scroll = XtVaCreateManagedWidget(
        "ScrollBar", xmScrollBarWidgetClass, inner, XmNorientation, XmHORIZONTAL, XmNleftAttachment, XmATTACH_FORM,
        XmNrightAttachment, XmATTACH_FORM, XmNbottomAttachment, XmATTACH_FORM, XmNminimum, 0, XmNmaximum,
        std::max(n, 1), XmNsliderSize, std::max(n, 1), XmNincrement, std::max(n, 1), XmNpageIncrement,
        std::max(n, 1), XmNvalue, 0, nullptr);
    for (const char *reason : {XmNvalueChangedCallback, XmNincrementCallback, XmNdecrementCallback,
                               XmNpageIncrementCallback, XmNpageDecrementCallback, XmNtoTopCallback,
                               XmNtoBottomCallback, XmNdragCallback}) {
        XtAddCallback(di_graph_win.scroll, reason, diScrollCb, nullptr);
    }
    Widget graph = di_graph_win.graph;
    XtVaSetValues(graph, xrtData, set->current->chart_data, xrtData2, set->overlay ? set->overlay_data : nullptr,
                  xrtXMarkerShow, 1, xrtY2Min, XrtFloatToArgVal(set->overlay ? set->overlay->y_min : 0.0f),
                  xrtXMarkerMethod, 2, XmNwidth, 920, XmNheight, 540, nullptr);
    XtVaSetValues(scrolled, XmNleftAttachment, XmATTACH_FORM, XmNleftOffset, 2, XmNrightAttachment, XmATTACH_FORM,
                  XmNrightOffset, 2, XmNtopAttachment, XmATTACH_WIDGET, XmNtopWidget, row, XmNbottomAttachment,
                  XmATTACH_WIDGET, XmNbottomWidget, di_graph_win.scroll, nullptr);
    Widget clip = nullptr;
    XtVaGetValues(scrolled, XmNclipWindow, &clip, nullptr);
    if (clip) XtAddCallback(clip, XmNresizeCallback, window_fit_cb, nullptr);
    XtAddCallback(graph, xrtMapCallback, diReadoutCb, nullptr);
    XtAddCallback(graph, xrtResizeCallback, diGraphResizeCb, nullptr);
    XtAddCallback(graph, xrtExposeCallback, diGraphResizeCb, nullptr);
    static XtActionsRec actions[] = {{const_cast<char *>("Range"), diRangeAction},
                                     {const_cast<char *>("DataStyleEditor"), diDataStyleEditorAction}};
    XtAppAddActions(XtWidgetToApplicationContext(graph), actions, XtNumber(actions));
    XtOverrideTranslations(graph, XtParseTranslationTable(" ~Ctrl <Btn1Down>:Range(Start)\n ~Ctrl <Btn1Motion>:Range(Adjust)\n"
                                                          " ~Ctrl <Btn1Up>:Range(End)\n  <Btn3Down>:DataStyleEditor()\n"
                                                          "  <Motion>:Map()"));
    window_read_time_base();
    return form;
}

int diRedisplayGraph(int flag) {
    DiGraphSet *set = di_graph_win.set.get();
    if (!set || !di_graph_win.graph) return flag;
    window_set_message(window_place_cursor);
    diSetupGraphWidget(di_graph_win.form, 0, 0, set, &di_graph_settings);
    const DiChartData *chart = set->current ? set->current->chart_data : nullptr;
    if (!chart || chart->nsets <= 0) return flag;
    int value = 0, size = 0;
    XtVaGetValues(di_graph_win.scroll, XmNvalue, &value, XmNsliderSize, &size, nullptr);
    window_scroll_range(std::max(chart->npoints, 1));
    window_set_data();
    window_read_time_base();
    diShowRange(set->current, value, size);
    diMarkShownGraphs();
    return flag;
}

namespace {

// An open window takes a new request's graphs: the chart set up with the new
// period's time base, the whole period shown.
void window_show_request() {
    DiGraphSet *set = di_graph_win.set.get();
    if (!set || !di_graph_win.graph) return;
    window_set_message(window_place_cursor);
    diSetupGraphWidget(di_graph_win.form, 0, 1, set, &di_graph_settings);
    const int n = std::max(window_points(), 1);
    window_scroll_range(n);
    window_set_data();
    // The readout's marker stood at a time of the old period: it is drawn
    // again where the pointer next reads the new one.
    XtVaSetValues(di_graph_win.graph, xrtXMarkerShow, 0, nullptr);
    window_read_time_base();
    diShowRange(set->current, 0, n);
    diMarkShownGraphs();
}

}  // namespace

void diCloseGraphWindow(Widget shell) {
    if (window_main_top) {
        window_close_protocol(window_main_top, window_file_cb, window_code(4), false);
        window_main_top = nullptr;
    }
    const Widget destroy = shell ? shell : di_graph_win.shell;
    diFreeBandGC();
    window_free_menus(window_main_menu, window_overlay_menu);
    window_main_menu = window_overlay_menu = nullptr;
    di_graph_win.shell = di_graph_win.form = di_graph_win.graph = di_graph_win.scroll = di_graph_win.message = nullptr;
    // The window's graphs go with it: a later request without a data file
    // shows nothing rather than charts nobody holds.
    di_graph_win.set.reset();
    di_graph_win.main_label.clear();
    di_graph_win.overlay_label.clear();
    if (destroy) XtDestroyWidget(destroy);
    window_free_icon();
}

void diFileMenuCb(Widget w, int code, XtPointer) {
    if (!di_graph_win.shell) return;
    switch (code) {
        case 2:
            DiSetTime(di_start_time, &di_graph_win.range_start, 1);
            DiSetTime(di_end_time, &di_graph_win.range_end, 0);
            break;
        case 3:
            show_cp_graph_print_dialog(XtNameToWidget(di_graph_win.shell, "*taxis"), "ps", "cp_graph.ps");
            break;
        case 4:
        case 7:
            diCloseGraphWindow(di_graph_win.shell);
            break;
        case 10:
            diExportSettingsCb(w ? w : di_graph_win.shell, &di_graph_save, nullptr);
            break;
        case 11:
            diOpenImportSettings(diWindowShell(w ? w : di_graph_win.shell));
            break;
        default:
            break;
    }
}

Widget DiCreateGraph(Widget parent, DiCmdLine *request) {
    if (!request) return parent;
    di_graph_settings = DiGraphSettings{};
    diDefaultGraphSettings(&di_graph_settings, 1);
    // The graphs a new request replaces live until the window shows the new
    // ones; an open window keeps its graphs when the builder answers none.
    std::unique_ptr<DiGraphSet> retired;
    if (request->flags & DI_FLAG_ZKDUNIX) {
        const DiGraphBuilder builder = DiGraphBuilderFor(request->zkdunix_path);
        std::unique_ptr<DiGraphSet> built = builder ? builder(request, 1) : nullptr;
        // No graphs (the builder said why): an open window stays as it was.
        if (!built && di_graph_win.shell) return parent;
        retired = std::move(di_graph_win.set);
        di_graph_win.set = std::move(built);
        di_graph_win.file_text = request->zkdunix_path ? request->zkdunix_path : "";
    } else if ((request->flags & DI_FLAG_ASI) && di_graph_win.set) {
        di_graph_win.file_text = request->asi_path ? request->asi_path : "";
    }
    DiGraphSet *set = di_graph_win.set.get();
    if (!set || !set->menu_root) return parent;
    if (request->host) set->host_name = request->host;
    set->view_option = 0;
    // New menu copies for this request; those they replace go once the
    // window's menus no longer show them.
    GraphMenu *old_main = window_main_menu, *old_overlay = window_overlay_menu;
    window_main_menu = di_cpy_menus(set->menu_root, set->host_name.c_str());
    window_overlay_menu = _di_cpy_xtnd_menus(set->menu_root, 1);
    GraphMenu *entry = window_main_menu;
    while (entry && !entry->descriptor && entry->submenu) entry = entry->submenu;
    if (!entry || !entry->descriptor || !entry->descriptor->chart_data) {
        window_free_menus(window_main_menu, window_overlay_menu);
        window_main_menu = old_main;
        window_overlay_menu = old_overlay;
        return parent;
    }
    set->current = entry->descriptor;
    set->overlay = set->current->companion;
    diFillOverlayData(set);

    if (di_graph_win.shell) {
        window_rebuild_menu("*MAIN_pulldown", window_main_menu);
        window_rebuild_menu("*OVRL_pulldown", window_overlay_menu);
        diRememberMenuLabels(di_graph_win.shell);
        // The chart may still show an overlay of the old copies (its axis
        // title is theirs) until it is set up again. A new request is a new
        // period: its time base, its whole range and its title.
        window_show_request();
        window_free_menus(old_main, old_overlay);
        return parent;
    }
    window_free_menus(old_main, old_overlay);
    // The "Save" cascade's code differs from the "Save" action button's.
    static GraphMenu save_entries[] = {
        {"Save_ascii", "ASCII...", DiItemKind::Push,
         [](void *w, void *, void *call) { diSaveAsciiCb(static_cast<Widget>(w), &di_graph_save, call); }, nullptr, 0,
         0, nullptr},
        {"Save_jpeg", "JPEG...", DiItemKind::Push,
         [](void *w, void *, void *call) { diSaveJpegCb(static_cast<Widget>(w), &di_graph_save, call); }, nullptr, 0,
         0, nullptr},
        {"Save_sylk", "SYLK...", DiItemKind::Push,
         [](void *w, void *, void *call) { diSaveSylkCb(static_cast<Widget>(w), &di_graph_save, call); }, nullptr, 0,
         0, nullptr},
        {"Save_xwd", "XWD...", DiItemKind::Push,
         [](void *w, void *, void *call) { diSaveXwdCb(static_cast<Widget>(w), &di_graph_save, call); }, nullptr, 0,
         0, nullptr},
        {},
    };
    static GraphMenu file_entries[] = {
        {"SaveMenu", "Save", DiItemKind::Push, nullptr, nullptr, 0, 0, save_entries},
        {"Print", "Print...", DiItemKind::Push, nullptr, nullptr, 3, 0, nullptr},
        {"ES", "Export settings...", DiItemKind::Push, nullptr, nullptr, 10, 0, nullptr},
        {"IS", "Import settings...", DiItemKind::Push, nullptr, nullptr, 11, 0, nullptr},
        {"Close", "Close", DiItemKind::Push, nullptr, nullptr, 4, 0, nullptr},
        {},
    };
    static GraphMenu help_entries[] = {
        {"OnWindow", "On Window", DiItemKind::Push,
         [](void *w, void *, void *call) { MxHelpWindowCb(static_cast<Widget>(w), const_cast<char *>("Window"), call); },
         nullptr, 0, 0, nullptr},
        {"OnHelp", "On Help", DiItemKind::Push,
         [](void *w, void *, void *call) { MxHelpHelpCb(static_cast<Widget>(w), const_cast<char *>("Help"), call); },
         nullptr, 0, 0, nullptr},
        {"OnVersion", "On Version", DiItemKind::Push,
         [](void *w, void *, void *call) {
             MxHelpVersionCb(static_cast<Widget>(w), const_cast<char *>("Version"), call);
         },
         nullptr, 0, 0, nullptr},
        {"OnOverview", "On Overview", DiItemKind::Push,
         [](void *w, void *, void *call) {
             MxHelpOverviewCb(static_cast<Widget>(w), const_cast<char *>("Overview"), call);
         },
         nullptr, 0, 0, nullptr},
        {},
    };
    static GraphMenu bar[] = {
        {"File", "File", DiItemKind::Push, nullptr, nullptr, 0, 0, file_entries},
        {"MAIN", "Main Graph", DiItemKind::Push, nullptr, nullptr, 0, 0, nullptr},
        {"OVRL", "Overlays", DiItemKind::Push, nullptr, nullptr, 0, 0, nullptr},
        {"STACK", "Options", DiItemKind::Push, nullptr, nullptr, 0, 0, diOptionsMenu()},
        {"STACK", "Customize", DiItemKind::Push, nullptr, nullptr, 0, 0, diCustomizeMenu()},
        {"HELP", "Help", DiItemKind::Push, nullptr, nullptr, 0, 0, help_entries},
        {},
    };
    bar[1].submenu = window_main_menu;
    bar[2].submenu = window_overlay_menu;
    for (GraphMenu *e = file_entries; !e->code.empty(); ++e) {
        if (e->submenu) continue;
        e->callback = [](void *w, void *code, void *call) {
            diFileMenuCb(static_cast<Widget>(w), static_cast<int>(reinterpret_cast<std::intptr_t>(code)), call);
        };
    }
    static const XrtButton buttons[] = {
        {"View", "View Entire Period", diViewEntirePeriodCb, nullptr},
        {"Save", "Update Selection Period", window_file_cb, window_code(2)},
        {"Close", "Close", window_file_cb, window_code(4)},
        {nullptr, nullptr, nullptr, nullptr},
    };
    di_graph_save = DiGraphSaveRec{};
    Widget shell = XrtCreateShell(parent, "DiGraphDialog", "Vantrel Rivovav Graph", diGraphWorkArea, bar, buttons, 0);
    di_graph_win.shell = shell;
    window_close_protocol(shell, XrtCloseDialogCB, nullptr, false);
    window_close_protocol(shell, window_file_cb, window_code(4), true);
    window_main_top = MxFindTopLevelWidget(parent);
    if (window_main_top) window_close_protocol(window_main_top, window_file_cb, window_code(4), true);
    window_free_icon();
    window_icon = window_make_icon(shell);
    window_icon_display = XtDisplay(shell);
    XtVaSetValues(shell, XmNiconPixmap, window_icon, nullptr);
    XtPopup(shell, XtGrabNone);
    MxPlaceWidgetCenter(nullptr, shell);
    for (const char *name : {"*View_button", "*Save_button", "*Close_button"}) {
        if (Widget button = XtNameToWidget(shell, name)) {
            XmAddTabGroup(button);
            XtVaSetValues(button, XmNshowAsDefault, 0, nullptr);
        }
    }
    if (Widget view = XtNameToWidget(shell, "*View_button")) XmProcessTraversal(view, XmTRAVERSE_CURRENT);
    diShowRange(set->current, 0, window_points());
    diCreateBandGC(di_graph_win.graph);
    diRememberMenuLabels(shell);
    diMarkShownGraphs();
    return parent;
}

namespace {

void window_graph_hook(Widget top, DiCmdLine *request) { DiCreateGraph(top, request); }
void window_close_hook() {
    if (di_graph_win.shell) diCloseGraphWindow(di_graph_win.shell);
}

}  // namespace

void DiRegisterGraphWindow() {
    DiWindowHooks hooks = DiGetWindowHooks();
    hooks.graph = window_graph_hook;
    hooks.close_graph = window_close_hook;
    DiSetWindowHooks(hooks);
}
