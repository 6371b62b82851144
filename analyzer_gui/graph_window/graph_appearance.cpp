// The graph window's appearance menus: themes, colours (from a list or
// typed), borders, axis maxima and the overlay line. Each choice acts on
// the chart at once and, for colours and borders, is kept in the
// appearance record for the next rebuild and the settings file.
#include <Xm/Xm.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <initializer_list>
#include <string>
#include <vector>

#include "di_graph_window.h"
#include "di_shared.h"
#include "lib_message.h"
#include "mx_lib.h"
#include "xrt_graph.h"

namespace {

// A menu entry's callback: the entry's client code as the code.
template <void (*Callback)(Widget, int, XtPointer)>
void appearance_entry(void *w, void *client, void *call) {
    // The menu hands its client data over as a pointer-sized value; going through intptr_t turns
    // it back into the small integer that appearance_item stored. Each callback named as the
    // template argument gets a plain function of its own, which fits a C-style callback pointer.
    Callback(static_cast<Widget>(w), static_cast<int>(reinterpret_cast<std::intptr_t>(client)), call);
}

// One colour menu: its entry, the chart resource it sets, the record's
// field and its prompt's answer callback.
struct AppearanceColor {
    const char *code;
    const char *label;
    // The chart resource name, passed straight to XtVaSetValues by appearance_set_color.
    char *resource;
    // A pointer to member, so that one piece of code can reach any colour string of the record as
    // di_graph_settings.*field.
    std::string DiGraphSettings::*field;
    bool header;  // a colour from the list also shows the header line
    // Runs when a typed colour is confirmed. It must pass appearance_custom the index of this same
    // row, or the colour lands in another field.
    XtCallbackProc answer;
    // Runs for the entries of this row's submenu, which diCustomizeMenu builds; it too must carry
    // the row's own index.
    DiMenuCallback menu;
};

// The order of the rows is a contract: the di...ColorCb and SetCustom...Color functions below
// address them by fixed index, 0 for the window background up to 9 for the legend foreground.
// Inserting or moving a row means renumbering both groups. The order is also that of the Colors
// menu.
const std::array<AppearanceColor, 10> &appearance_colors() {
    static const std::array<AppearanceColor, 10> colors{{
        {"BCL", "Background color", xrtBackgroundColor, &DiGraphSettings::bg, false, SetCustomBgColor,
         appearance_entry<diBgColorCb>},
        {"FCL", "Foreground color", xrtForegroundColor, &DiGraphSettings::fg, false, SetCustomFgColor,
         appearance_entry<diFgColorCb>},
        {"DA", "Data area background color", xrtDataAreaBackgroundColor, &DiGraphSettings::dataarea_bg, false,
         SetCustomDataAreaBgColor, appearance_entry<diDataAreaBgColorCb>},
        {"DA", "Data area foreground color", xrtDataAreaForegroundColor, &DiGraphSettings::dataarea_fg, false,
         SetCustomDataAreaFgColor, appearance_entry<diDataAreaFgColorCb>},
        {"BCL", "Graph background color", xrtGraphBackgroundColor, &DiGraphSettings::graph_bg, false,
         SetCustomGraphBgColor, appearance_entry<diGraphBgColorCb>},
        {"FCL", "Graph foreground color", xrtGraphForegroundColor, &DiGraphSettings::graph_fg, false,
         SetCustomGraphFgColor, appearance_entry<diGraphFgColorCb>},
        {"DA", "Header background color", xrtHeaderBackgroundColor, &DiGraphSettings::heading_bg, true,
         SetCustomHeaderBgColor, appearance_entry<diHeaderBgColorCb>},
        {"DA", "Header foreground color", xrtHeaderForegroundColor, &DiGraphSettings::heading_fg, true,
         SetCustomHeaderFgColor, appearance_entry<diHeaderFgColorCb>},
        {"DA", "Legend background color", xrtLegendBackgroundColor, &DiGraphSettings::legend_bg, false,
         SetCustomLegendBgColor, appearance_entry<diLegendBgColorCb>},
        {"DA", "Legend foreground color", xrtLegendForegroundColor, &DiGraphSettings::legend_fg, false,
         SetCustomLegendFgColor, appearance_entry<diLegendFgColorCb>},
    }};
    return colors;
}

// The position of a name is its menu code, so 3 is "Red" and 4 is "Blue". The code after the last
// name, 8, stands for a typed colour, so a name added here would collide with it in diColorName.
constexpr std::array<const char *, 8> appearance_color_names{"Black", "White", "Grey",   "Red",
                                                             "Blue",  "Green", "Yellow", "Purple"};

// The one-line header a header colour from the list shows (the chart keeps
// the list it is given).
char appearance_header_text[] = "Header";
char *appearance_header_lines[] = {appearance_header_text, nullptr};

// Set by a prompt's OK, its Cancel or its going away; the menu callback
// that opened the prompt waits for it.
int appearance_wait = 0;

// Serves as the prompt's cancel callback and its destroy callback, and the answer functions call
// it directly with no widget. Setting the flag more than once does no harm, since the wait only
// needs it to be non-zero.
void appearance_answered(Widget, XtPointer wait, XtPointer) {
    if (wait) *static_cast<int *>(wait) = 1;
}

// Opens the prompt on the graph's parent and waits until it is answered,
// cancelled or gone.
void appearance_prompt(const char *label, XtCallbackProc answer) {
    // The graph is read afresh from the window record here and again in the answer functions,
    // because the window can change while a prompt is open.
    Widget graph = di_graph_win.graph;
    if (!graph) return;
    // The flag must be cleared before the dialog exists; a 1 left over from the last prompt would
    // end the wait at once. It is a file-level variable, not a local, so the pointer held by the
    // destroy callback stays valid even when the dialog goes after this function has returned.
    appearance_wait = 0;
    Widget dialog =
        MxCreatePromptDialog(XtParent(graph), label, &appearance_wait, answer, appearance_answered, nullptr);
    if (!dialog) return;
    // Without this, a dialog destroyed along with its parent, neither confirmed nor cancelled,
    // would leave the wait below with nothing to end it.
    XtAddCallback(dialog, XmNdestroyCallback, appearance_answered, &appearance_wait);
    diWaitForAnswer(&appearance_wait);
}

// The prompt's answer when it names a colour X knows; empty otherwise (an
// unknown name is reported).
std::string appearance_typed_color(XtPointer wait) {
    // The wait is released before anything is checked, so an empty or rejected answer ends it as
    // well as a good one does.
    appearance_answered(nullptr, wait, nullptr);
    Widget graph = di_graph_win.graph;
    const std::string name = diPromptAnswer();
    if (!graph || name.empty()) return {};
    XColor color;
    // XParseColor takes numeric forms such as "#ff0000" as well as names from the server's colour
    // database, so both can be typed. The colour structure it fills is not used; only the success
    // of the lookup counts, and the text itself is what gets stored.
    if (!XParseColor(XtDisplay(graph), DefaultColormapOfScreen(XtScreen(graph)), name.c_str(), &color)) {
        LibMessageWithParent(graph, "GRAPH_BAD_COLOR", name.c_str());
        return {};
    }
    return name;
}

// Stores a colour in the record and then shows it on the chart. Names from the menu and typed
// names both come through here; from_list tells them apart, because only a listed colour brings up
// the header line.
void appearance_set_color(const AppearanceColor &entry, const std::string &name, bool from_list) {
    // The record is written before the graph is looked at, so the choice is kept even when there
    // is no chart to show it on. Names are cut to DI_GRAPH_NAME_MAX characters.
    di_graph_settings.*entry.field = name.substr(0, DI_GRAPH_NAME_MAX);
    Widget graph = di_graph_win.graph;
    if (!graph) return;
    // Refers to the stored, possibly shortened name, so the chart is given exactly what the record
    // holds and the pointer handed over belongs to the record's string, not to a temporary.
    const std::string &kept = di_graph_settings.*entry.field;
    if (entry.header && from_list) {
        XtVaSetValues(graph, entry.resource, kept.c_str(), xrtHeaderStrings, appearance_header_lines, nullptr);
    } else {
        XtVaSetValues(graph, entry.resource, kept.c_str(), nullptr);
    }
}

// Handles a choice in the colour menu of the given table row. A listed colour is set at once. The
// custom entry only opens the prompt: its answer comes back through the row's SetCustom function
// and appearance_custom. An unknown code does nothing.
void appearance_color(std::size_t index, int code) {
    const AppearanceColor &entry = appearance_colors()[index];
    std::string name;
    const int kind = diColorName(code, &name);
    if (kind == 0) {
        appearance_prompt("Color: ", entry.answer);
    } else if (kind > 0) {
        appearance_set_color(entry, name, true);
    }
}

// The second half of a custom choice. An empty name means that the answer was blank, unknown to X
// or came with no graph, and the record then keeps its former colour.
void appearance_custom(std::size_t index, XtPointer wait) {
    const std::string name = appearance_typed_color(wait);
    if (!name.empty()) appearance_set_color(appearance_colors()[index], name, false);
}

// The border resources of one area: the legend, the graph, or the heading
// (the chart's footer).
void appearance_apply_borders(int area) {
    // The values come from the record, so a caller must store the new style or width before
    // calling. Style and width are set together, although a menu choice changes just one of them.
    Widget graph = di_graph_win.graph;
    if (!graph) return;
    const DiGraphSettings &s = di_graph_settings;
    switch (area) {
        case 0:
            XtVaSetValues(graph, xrtLegendBorder, s.legend_border_style, xrtLegendBorderWidth, s.legend_border_width,
                          nullptr);
            break;
        case 1:
            XtVaSetValues(graph, xrtGraphBorder, s.graph_border_style, xrtGraphBorderWidth, s.graph_border_width,
                          nullptr);
            break;
        default:
            XtVaSetValues(graph, xrtFooterBorder, s.heading_border_style, xrtFooterBorderWidth, s.heading_border_width,
                          nullptr);
            break;
    }
}

// Sets the axis maximum typed into the prompt when it is a number above the
// axis minimum.
void appearance_axis_answer(XtPointer wait, char *max_resource, char *min_resource) {
    appearance_answered(nullptr, wait, nullptr);
    Widget graph = di_graph_win.graph;
    const std::string text = diPromptAnswer();
    if (!graph || text.empty()) return;
    // XtVaGetValues writes the resource through this pointer in the resource's own type, so the
    // variable has to be a float and not a double.
    float minimum = 0;
    XtVaGetValues(graph, min_resource, &minimum, nullptr);
    char *end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // The whole text has to be a number: "12" passes, while "12abc" stops strtod early and "abc"
    // does not move its end pointer at all. "inf" and "nan" do parse, hence the isfinite test. The
    // last limit keeps the value within the range of a float before it is narrowed. With a minimum
    // of 0, both "0" and "-5" are refused.
    if (end == text.c_str() || *end || !std::isfinite(value) || value <= static_cast<double>(minimum) ||
        value > 3.4e38) {
        char shown[32];
        std::snprintf(shown, sizeof shown, "%g", static_cast<double>(minimum));
        LibMessageWithParent(graph, "GRAPH_BAD_AXIS_MAX", text.c_str(), shown);
        return;
    }
    // A float passed directly through a variable argument list is promoted to double, which is not
    // how Xt reads a resource value; the conversion packs it into an argument value instead.
    XtVaSetValues(graph, max_resource, XrtFloatToArgVal(static_cast<float>(value)), nullptr);
}

// Sets the overlay's style list to one style made from its present one.
template <typename Change>
void appearance_overlay_style(Change change) {
    // Changes one property of the overlay line and carries the rest over from its present style.
    // The colour is the exception: it is taken from the record each time, so callers that change
    // it store it there first. With no graph or no overlay style nothing is set.
    Widget graph = di_graph_win.graph;
    const DiDataStyle *present = graph ? XrtGetNthDataStyle(graph, 2, 0) : nullptr;
    if (!present) return;
    // The present style belongs to the chart, and its strings may not outlast the replacement of
    // the list. The copy keeps the point colour readable for the length of the call, and a null
    // stays null.
    const std::string point_color = present->point_color ? present->point_color : "";
    DiDataStyle style = *present;
    style.point_color = present->point_color ? point_color.c_str() : nullptr;
    style.color = di_graph_settings.overlay_color.c_str();
    // Runs after the copy and the colour, so the caller's change has the last word on the field it
    // touches.
    change(style);
    // The null pointer ends the list, which thus holds one style.
    const DiDataStyle *list[] = {&style, nullptr};
    XtVaSetValues(graph, xrtDataStyles2, list, xrtDataStyles2UseDefault, 0, nullptr);
}

// ------------------------------------------------------------------ menus

std::deque<std::vector<GraphMenu>> appearance_arrays;

// Builds a menu array that lives as long as the program, because cascade entries and the menu code
// hold bare pointers into it. Submenus have to be built before the entry that points to them.
GraphMenu *appearance_menu(std::initializer_list<GraphMenu> entries) {
    std::vector<GraphMenu> &array = appearance_arrays.emplace_back(entries);
    // An empty entry ends the array. It is added before data() is taken, since push_back may move
    // the elements to new storage.
    array.push_back(GraphMenu{});
    return array.data();
}

// A plain entry: choosing it calls the callback with the client code. The code's meaning belongs
// to that callback, so the same number means different things in different menus.
GraphMenu appearance_item(const char *code, const char *label, DiMenuCallback callback, int client) {
    return GraphMenu{code, label, DiItemKind::Push, callback, nullptr, client, 0, nullptr};
}

// An entry that only opens its submenu: it has no callback, and its client code of 0 is never
// delivered to one.
GraphMenu appearance_cascade(const char *code, const char *label, GraphMenu *submenu) {
    return GraphMenu{code, label, DiItemKind::Push, nullptr, nullptr, 0, 0, submenu};
}

// The eight entries of a colour menu.
GraphMenu *appearance_color_menu(DiMenuCallback callback) {
    // The client codes are positions in appearance_color_names, not positions in the menu: Green
    // is 5 and Blue is 4, though Green is listed first. The 8 for "Custom..." is the code that
    // diColorName answers with 0.
    return appearance_menu({appearance_item("CUST", "Custom...", callback, 8),
                            appearance_item("BLK", "Black", callback, 0), appearance_item("WHT", "White", callback, 1),
                            appearance_item("Gry", "Grey", callback, 2), appearance_item("RED", "Red", callback, 3),
                            appearance_item("GRN", "Green", callback, 5), appearance_item("BLU", "Blue", callback, 4),
                            appearance_item("YEL", "Yellow", callback, 6)});
}

// Three widths with consecutive codes. The caller picks the first so that the remainder modulo 4
// in diBorderWidthCb is the width: starting at 5, the codes 5, 6 and 7 give 1, 2 and 3 points.
GraphMenu *appearance_points_menu(DiMenuCallback callback, int first) {
    return appearance_menu({appearance_item("FB1", "1 point", callback, first),
                            appearance_item("FB2", "2 point", callback, first + 1),
                            appearance_item("FB3", "3 point", callback, first + 2)});
}

// Three styles with consecutive codes. The first must be 0, 5 or 10, the starts of the ranges that
// diBorderStyleCb recognises.
GraphMenu *appearance_styles_menu(DiMenuCallback callback, int first) {
    return appearance_menu({appearance_item("FBN", "None", callback, first),
                            appearance_item("FBEI", "Etched In", callback, first + 1),
                            appearance_item("FBEO", "Etched Out", callback, first + 2)});
}

}  // namespace

// Returns 1 and fills in the name for a listed colour, 0 for the custom entry and -1 for any other
// code. The string is written only in the first case, and a null pointer for it is allowed.
int diColorName(int code, std::string *name) {
    // Has to come before the range check: 8 is also the number of names, so the check below would
    // turn the custom entry into an error.
    if (code == 8) return 0;
    if (code < 0 || code >= static_cast<int>(appearance_color_names.size())) return -1;
    if (name) *name = appearance_color_names[static_cast<std::size_t>(code)];
    return 1;
}

void diBgColorCb(Widget, int code, XtPointer) { appearance_color(0, code); }
void diFgColorCb(Widget, int code, XtPointer) { appearance_color(1, code); }
void diDataAreaBgColorCb(Widget, int code, XtPointer) { appearance_color(2, code); }
void diDataAreaFgColorCb(Widget, int code, XtPointer) { appearance_color(3, code); }
void diGraphBgColorCb(Widget, int code, XtPointer) { appearance_color(4, code); }
void diGraphFgColorCb(Widget, int code, XtPointer) { appearance_color(5, code); }
void diHeaderBgColorCb(Widget, int code, XtPointer) { appearance_color(6, code); }
void diHeaderFgColorCb(Widget, int code, XtPointer) { appearance_color(7, code); }
void diLegendBgColorCb(Widget, int code, XtPointer) { appearance_color(8, code); }
void diLegendFgColorCb(Widget, int code, XtPointer) { appearance_color(9, code); }

void SetCustomBgColor(Widget, XtPointer wait, XtPointer) { appearance_custom(0, wait); }
void SetCustomFgColor(Widget, XtPointer wait, XtPointer) { appearance_custom(1, wait); }
void SetCustomDataAreaBgColor(Widget, XtPointer wait, XtPointer) { appearance_custom(2, wait); }
void SetCustomDataAreaFgColor(Widget, XtPointer wait, XtPointer) { appearance_custom(3, wait); }
void SetCustomGraphBgColor(Widget, XtPointer wait, XtPointer) { appearance_custom(4, wait); }
void SetCustomGraphFgColor(Widget, XtPointer wait, XtPointer) { appearance_custom(5, wait); }
void SetCustomHeaderBgColor(Widget, XtPointer wait, XtPointer) { appearance_custom(6, wait); }
void SetCustomHeaderFgColor(Widget, XtPointer wait, XtPointer) { appearance_custom(7, wait); }
void SetCustomLegendBgColor(Widget, XtPointer wait, XtPointer) { appearance_custom(8, wait); }
void SetCustomLegendFgColor(Widget, XtPointer wait, XtPointer) { appearance_custom(9, wait); }

void SetCustomOverlayColor(Widget, XtPointer wait, XtPointer) {
    const std::string name = appearance_typed_color(wait);
    if (name.empty()) return;
    di_graph_settings.overlay_color = name.substr(0, DI_GRAPH_NAME_MAX);
    // No change of its own is needed here: the helper takes the colour from the record, which the
    // line above has just set.
    appearance_overlay_style([](DiDataStyle &) {});
}

void diThemeCb(Widget, int code, XtPointer) {
    if (code < 0 || code > 4) return;
    // A theme is colours and borders: the graph stays stacked or not.
    const int stack_mode = di_graph_settings.stack_mode;
    // Loads the record with the theme's values, replacing colours chosen one by one before. The
    // stacking mode was saved above because it is the one choice that has to survive this.
    diDefaultGraphSettings(&di_graph_settings, code);
    di_graph_settings.stack_mode = stack_mode;
    Widget graph = di_graph_win.graph;
    if (!graph) return;
    const DiGraphSettings &s = di_graph_settings;
    // The theme goes to the chart in a single call. The marker style depends on the theme code
    // itself, while the overlay styles come in two variants: 1 for the grey theme, code 1, and 0
    // for the other four.
    XtVaSetValues(graph, xrtBackgroundColor, s.bg.c_str(), xrtForegroundColor, s.fg.c_str(), xrtGraphBackgroundColor,
                  s.graph_bg.c_str(), xrtGraphForegroundColor, s.graph_fg.c_str(), xrtHeaderBackgroundColor,
                  s.heading_bg.c_str(), xrtHeaderForegroundColor, s.heading_fg.c_str(), xrtLegendBackgroundColor,
                  s.legend_bg.c_str(), xrtLegendForegroundColor, s.legend_fg.c_str(), xrtDataAreaBackgroundColor,
                  s.dataarea_bg.c_str(), xrtDataAreaForegroundColor, s.dataarea_fg.c_str(), xrtLegendBorder,
                  s.legend_border_style, xrtLegendBorderWidth, s.legend_border_width, xrtGraphBorder,
                  s.graph_border_style, xrtGraphBorderWidth, s.graph_border_width, xrtMarkerDataStyle,
                  diMarkerStyle(code), xrtDataStyles2, diOverlayStyles(code == 1 ? 1 : 0), nullptr);
}

void diBorderStyleCb(Widget, int code, XtPointer) {
    // Chart border values for None, Etched In and Etched Out, in the order of the entries in
    // appearance_styles_menu.
    constexpr int styles[] = {0, 5, 6};
    int *field = nullptr;
    int area = 0;
    // Each area has a block of three codes, starting at 0, 5 and 10, and the block's start is
    // taken off to leave an index into styles. Code 11, for example, is the heading: 11 - 10 = 1,
    // which selects the value 5. Codes in the gaps, such as 3 or 8, are ignored.
    if (code >= 0 && code <= 2) {
        field = &di_graph_settings.legend_border_style, area = 0;
    } else if (code >= 5 && code <= 7) {
        field = &di_graph_settings.graph_border_style, area = 1, code -= 5;
    } else if (code >= 10 && code <= 12) {
        field = &di_graph_settings.heading_border_style, area = 2, code -= 10;
    } else {
        return;
    }
    *field = styles[code];
    appearance_apply_borders(area);
}

void diBorderWidthCb(Widget, int code, XtPointer) {
    if (code < 0 || code > 11) return;
    // The order has to match the area numbers of appearance_apply_borders: 0 legend, 1 graph, 2
    // heading. The code holds both parts, area times four plus width. Code 6 gives 6 / 4 = 1, the
    // graph, and 6 % 4 = 2 points.
    int *fields[] = {&di_graph_settings.legend_border_width, &di_graph_settings.graph_border_width,
                     &di_graph_settings.heading_border_width};
    *fields[code / 4] = code % 4;
    appearance_apply_borders(code / 4);
}

void diAxisMaxCb(Widget, int code, XtPointer) {
    Widget graph = di_graph_win.graph;
    if (!graph) return;
    // Codes 0 and 1 belong to the main Y axis, 3 and 2 to the overlay's second one. The resets act
    // at once by giving the maximum back to the chart's default; the other two open a prompt whose
    // answer callback does the setting. Nothing here is stored in the appearance record.
    switch (code) {
        case 0:
            XtVaSetValues(graph, xrtYAxisMaxUseDefault, 1, nullptr);
            break;
        case 3:
            XtVaSetValues(graph, xrtY2AxisMaxUseDefault, 1, nullptr);
            break;
        case 1:
            appearance_prompt("Y-Axis Max: ", _setYAxisMaxCb);
            break;
        case 2:
            appearance_prompt("Y-Axis Max: ", _setY2AxisMaxCb);
            break;
        default:
            break;
    }
}

void _setYAxisMaxCb(Widget, XtPointer wait, XtPointer) { appearance_axis_answer(wait, xrtYAxisMax, xrtYAxisMin); }

void _setY2AxisMaxCb(Widget, XtPointer wait, XtPointer) { appearance_axis_answer(wait, xrtY2AxisMax, xrtY2AxisMin); }

void diOverlayWidthCb(Widget, int code, XtPointer) {
    // The code is the width in points itself, 1 to 3, and is used as the line width unchanged.
    if (code < 1 || code > 3) return;
    di_graph_settings.overlay_line_mode = code;
    appearance_overlay_style([code](DiDataStyle &style) { style.line_width = code; });
}

void diOverlayLineStyleCb(Widget, int code, XtPointer) {
    if (code < 0 || code > 2) return;
    di_graph_settings.overlay_line_mode = code;
    // Maps Solid, Dashes and Dots, codes 0, 1 and 2, to the chart's pattern values 2, 3 and 4.
    appearance_overlay_style([code](DiDataStyle &style) { style.line_pattern = code == 1 ? 3 : code == 2 ? 4 : 2; });
}

void diOverlayColorCb(Widget, int code, XtPointer) {
    std::string name;
    const int kind = diColorName(code, &name);
    if (kind < 0) return;
    if (kind == 0) {
        // The prompt's answer function stores the colour and updates the chart itself, so nothing
        // remains to be done here afterwards.
        appearance_prompt("Color: ", SetCustomOverlayColor);
        return;
    }
    di_graph_settings.overlay_color = name;
    appearance_overlay_style([](DiDataStyle &) {});
}

GraphMenu *diOptionsMenu() {
    // The lambda runs on the first call only; later calls return the same array, so the menu data
    // is built once and its pointers stay the same.
    static GraphMenu *options = [] {
        const DiMenuCallback theme = appearance_entry<diThemeCb>;
        // The codes are theme numbers for diThemeCb and do not follow the order of the entries:
        // the grey theme comes first but is 1, and the white one is 0.
        GraphMenu *themes = appearance_menu(
            {appearance_item("DRK", "Grey theme", theme, 1), appearance_item("LIT", "White theme", theme, 0),
             appearance_item("BTM", "Blue theme", theme, 2), appearance_item("BTM", "Green theme", theme, 3),
             appearance_item("BTM", "Brown theme", theme, 4)});
        const DiMenuCallback stack = appearance_entry<diStackCb>;
        return appearance_menu({appearance_cascade("THM", "Themes", themes),
                                appearance_item("STK", "Stack Graph", stack, 0),
                                appearance_item("UST", "Unstack Graph", stack, 1)});
    }();
    return options;
}

GraphMenu *diCustomizeMenu() {
    static GraphMenu *customize = [] {
        const DiMenuCallback axis = appearance_entry<diAxisMaxCb>;
        std::vector<GraphMenu> colors;
        // One submenu for each row of the colour table, so a new row shows up in the menu without
        // any change here.
        for (const AppearanceColor &c : appearance_colors()) {
            colors.push_back(appearance_cascade(c.code, c.label, appearance_color_menu(c.menu)));
        }
        // The list's length comes from the table, so appearance_menu, which takes a fixed
        // initializer list, cannot build it. Moving the vector into the deque lets it outlive this
        // function. The reference is still used further down, after more menus have been added,
        // which is valid because a deque's emplace_back leaves references to its elements intact.
        std::vector<GraphMenu> &color_array = appearance_arrays.emplace_back(std::move(colors));
        // The same closing empty entry that appearance_menu adds.
        color_array.push_back(GraphMenu{});
        const DiMenuCallback width = appearance_entry<diBorderWidthCb>;
        const DiMenuCallback style = appearance_entry<diBorderStyleCb>;
        GraphMenu *borders =
            appearance_menu({appearance_cascade("GBW", "Graph width", appearance_points_menu(width, 5)),
                             appearance_cascade("HBW", "Heading width", appearance_points_menu(width, 9)),
                             appearance_cascade("LBW", "Legend width", appearance_points_menu(width, 1)),
                             appearance_cascade("HBS", "Heading style", appearance_styles_menu(style, 10)),
                             appearance_cascade("GBS", "Graph style", appearance_styles_menu(style, 5)),
                             appearance_cascade("LBS", "Legend style", appearance_styles_menu(style, 0))});
        GraphMenu *graph = appearance_menu(
            {appearance_cascade("XS", "Axis",
                                appearance_menu({appearance_item("MAX", "Set Y-Axis Max...", axis, 1),
                                                 appearance_item("RESET", "Reset", axis, 0)})),
             appearance_cascade("THM", "Colors", color_array.data()), appearance_cascade("THM", "Borders", borders)});
        const DiMenuCallback overlay_width = appearance_entry<diOverlayWidthCb>;
        const DiMenuCallback line = appearance_entry<diOverlayLineStyleCb>;
        GraphMenu *overlay = appearance_menu(
            {appearance_cascade("OXS", "Axis",
                                appearance_menu({appearance_item("MAX", "Set Y-Axis Max...", axis, 2),
                                                 appearance_item("RESET", "Reset", axis, 3)})),
             appearance_cascade("OLC", "Overlay Color", appearance_color_menu(appearance_entry<diOverlayColorCb>)),
             appearance_cascade("OLW", "Overlay Width",
                                appearance_menu({appearance_item("W1", "1 point", overlay_width, 1),
                                                 appearance_item("W2", "2 point", overlay_width, 2),
                                                 appearance_item("W3", "3 point", overlay_width, 3)})),
             appearance_cascade(
                 "OLW", "Line Style",
                 appearance_menu({appearance_item("s1", "Solid", line, 0), appearance_item("s2", "Dashes", line, 1),
                                  appearance_item("s3", "Dots", line, 2)}))});
        return appearance_menu(
            {appearance_cascade("GRAPH", "Graph", graph), appearance_cascade("OVL", "Overlay", overlay)});
    }();
    return customize;
}
