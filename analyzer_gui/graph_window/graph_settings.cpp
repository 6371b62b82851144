// The graph window's appearance record: the five colour schemes, the graph
// settings file and the resources the record sets on the chart widget.
#include <array>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

#include "di_graph_window.h"
#include "lib_wholefile.h"
#include "xrt_graph.h"

// Moves one appearance record between built-in schemes, a text file and the chart widget.
// diDefaultGraphSettings fills a record from a scheme, diReadGraphSettings lays the lines of a
// file over it, and diApplyGraphSettings hands the result to the chart. One key table drives both
// reading and writing, so a field saved through it is also found again. The overlay colour,
// overlay line mode and stack mode have no key and therefore do not pass through the file. Fields
// that a scheme or a file does not mention keep what they had, so defaults belong before reading.
DiGraphSettings di_graph_settings;

namespace {

// One line of the settings file: a text field or a number field.
struct SettingsKey {
    // The key includes its closing '~'; the value begins right after it.
    const char *key;
    // Exactly one of the two member pointers is set. Reading and writing test this one and take
    // the number when it is null.
    std::string DiGraphSettings::*text;
    int DiGraphSettings::*number;
};

// The file's lines in the order they are written.
constexpr std::array<SettingsKey, 25> settings_keys{{
    {"FONT_AXIS~", &DiGraphSettings::axis_font, nullptr},
    {"FONT_HEADING~", &DiGraphSettings::heading_font, nullptr},
    {"FONT_FOOTER~", &DiGraphSettings::footer_font, nullptr},
    {"FONT_LEGEND~", &DiGraphSettings::legend_font, nullptr},
    {"COLOR_GRAPH_FG~", &DiGraphSettings::graph_fg, nullptr},
    {"COLOR_GRAPH_BG~", &DiGraphSettings::graph_bg, nullptr},
    {"COLOR_BG~", &DiGraphSettings::bg, nullptr},
    {"COLOR_FG~", &DiGraphSettings::fg, nullptr},
    {"COLOR_LEGEND_BG~", &DiGraphSettings::legend_bg, nullptr},
    {"COLOR_LEGEND_FG~", &DiGraphSettings::legend_fg, nullptr},
    {"COLOR_HEADING_BG~", &DiGraphSettings::heading_bg, nullptr},
    {"COLOR_HEADING_FG~", &DiGraphSettings::heading_fg, nullptr},
    {"COLOR_FOOTER_BG~", &DiGraphSettings::footer_bg, nullptr},
    {"COLOR_FOOTER_FG~", &DiGraphSettings::footer_fg, nullptr},
    {"COLOR_DATAAREA_BG~", &DiGraphSettings::dataarea_bg, nullptr},
    {"COLOR_DATAAREA_FG~", &DiGraphSettings::dataarea_fg, nullptr},
    {"COLOR_TITLE~", &DiGraphSettings::title_color, nullptr},
    {"BORDER_LEGEND_WIDTH~", nullptr, &DiGraphSettings::legend_border_width},
    {"BORDER_LEGEND_STYLE~", nullptr, &DiGraphSettings::legend_border_style},
    {"BORDER_GRAPH_WIDTH~", nullptr, &DiGraphSettings::graph_border_width},
    {"BORDER_GRAPH_STYLE~", nullptr, &DiGraphSettings::graph_border_style},
    {"BORDER_HEADING_WIDTH~", nullptr, &DiGraphSettings::heading_border_width},
    {"BORDER_HEADING_STYLE~", nullptr, &DiGraphSettings::heading_border_style},
    {"BORDER_FOOTER_WIDTH~", nullptr, &DiGraphSettings::footer_border_width},
    {"BORDER_FOOTER_STYLE~", nullptr, &DiGraphSettings::footer_border_style},
}};

// Reading tries the keys in the written order except that the foreground
// is looked for before the background.
constexpr std::array<int, 25> settings_read_order{0,  1,  2,  3,  4,  5,  7,  6,  8,  9,  10, 11, 12,
                                                  13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24};

// Longer values are cut at DI_GRAPH_NAME_MAX characters without a report; shorter ones are kept
// whole.
void settings_set_name(std::string *field, std::string_view value) {
    *field = value.substr(0, DI_GRAPH_NAME_MAX);
}

// The leading decimal integer of the text (atoi's reading), 0 without one;
// out-of-range values are held at the int's limits.
int settings_leading_int(const char *text) {
    errno = 0;
    // Text after the digits is ignored, so "12abc" gives 12 and an empty value gives 0. strtol
    // holds huge numbers at the limits of a long, and the tests below bring them down to an int's.
    const long value = std::strtol(text, nullptr, 10);
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

// One colour scheme; a null colour leaves its field unchanged.
struct SettingsScheme {
    const char *bg, *fg, *graph_bg, *graph_fg, *legend_bg, *legend_fg, *heading_bg, *heading_fg, *footer_bg,
        *footer_fg, *dataarea_bg, *dataarea_fg, *title, *overlay;
    // Only the legend and graph borders belong to a scheme; the heading and footer borders keep
    // the values they had.
    int legend_width, legend_style, graph_width, graph_style, overlay_line_mode;
};

constexpr std::array<SettingsScheme, 5> settings_schemes{{
    {"White", "Black", "White", "Black", "White", "Black", "White", "Black", nullptr, nullptr, "White", "Black",
     "Black", "DarkBlue", 2, 0, 2, 0, 0},
    {"Grey", "Black", "Grey", "Black", "Grey", "Black", "Grey", "Black", "Grey", "Black", "DarkGrey", "Black",
     "Black", "Black", 2, 0, 2, 0, 1},
    {"#1E6496", "Black", "SteelBlue", "Black", "LightSteelBlue", "Black", "MediumSlateBlue", "White",
     "LightSteelBlue", "DarkSteelBlue", "LightSteelBlue", "DarkSteelBlue", "White", "Yellow", 2, 6, 2, 6, 0},
    {"#7DBC91", "#D2FADC", "#7DBC91", "Black", "#7DBC91", "Black", "ForestGreen", "#D2FADC", "ForestGreen",
     "#D2FADC", "#D2FADC", "Black", "White", "Yellow", 2, 6, 2, 0, 3},
    {"#5A250D", "Wheat", "#642607", "Wheat", "#5A250D", "Wheat", "Brown", "Wheat", nullptr, nullptr, "Brown",
     "Black", "White", "Yellow", 2, 6, 2, 6, 4},
}};

// The first and last schemes name no footer colours, so the footer keeps the earlier ones. Going
// from scheme 1 to scheme 0, for example, leaves it "Grey" and "Black".
void settings_set_color(std::string *field, const char *value) {
    if (value) *field = value;
}

}  // namespace

// Writes into the record only; the chart changes when diApplyGraphSettings or diSetupGraphWidget
// passes the record on.
void diDefaultGraphSettings(DiGraphSettings *settings, int scheme) {
    if (!settings) return;
    settings->axis_font = "-b&h-lucida-bold-r-*-*-*-120-*-*-*-*-*-*";
    settings->heading_font = settings->axis_font;
    settings->footer_font = settings->axis_font;
    settings->legend_font = "-b&h-lucida-bold-r-*-*-*-100-*-*-*-*-*-*";
    // The fonts are set by now, so a scheme number outside 0 to 4 resets the fonts and leaves
    // colours, borders and modes as they were.
    if (scheme < 0 || scheme >= static_cast<int>(settings_schemes.size())) return;
    const SettingsScheme &s = settings_schemes[static_cast<std::size_t>(scheme)];
    settings_set_color(&settings->bg, s.bg);
    settings_set_color(&settings->fg, s.fg);
    settings_set_color(&settings->graph_bg, s.graph_bg);
    settings_set_color(&settings->graph_fg, s.graph_fg);
    settings_set_color(&settings->legend_bg, s.legend_bg);
    settings_set_color(&settings->legend_fg, s.legend_fg);
    settings_set_color(&settings->heading_bg, s.heading_bg);
    settings_set_color(&settings->heading_fg, s.heading_fg);
    settings_set_color(&settings->footer_bg, s.footer_bg);
    settings_set_color(&settings->footer_fg, s.footer_fg);
    settings_set_color(&settings->dataarea_bg, s.dataarea_bg);
    settings_set_color(&settings->dataarea_fg, s.dataarea_fg);
    settings_set_color(&settings->title_color, s.title);
    settings_set_color(&settings->overlay_color, s.overlay);
    settings->legend_border_width = s.legend_width;
    settings->legend_border_style = s.legend_style;
    settings->graph_border_width = s.graph_width;
    settings->graph_border_style = s.graph_style;
    settings->overlay_line_mode = s.overlay_line_mode;
    // Mode 0 is the stacked one, in which each set includes the sets after it.
    settings->stack_mode = 0;
}

// Returns 1 when at least one line held a known key, and 0 for a missing file or one without any.
// Fields whose key is absent are left alone, and of two lines with the same key the later one
// wins.
int diReadGraphSettings(const char *path, DiGraphSettings *settings) {
    if (!path || !settings) return 0;
    // Closes the file on every way out; the deleter is not called for a null pointer, so a failed
    // open needs no special care.
    const std::unique_ptr<FILE, int (*)(FILE *)> file(std::fopen(path, "r"), &std::fclose);
    if (!file) return 0;
    // Lines are taken 511 characters at a time; a longer line comes in
    // pieces, each read as a line of its own.
    char line[512];
    int recognised = 0;
    while (std::fgets(line, sizeof line, file.get())) {
        std::string_view text(line);
        // The last line, or a piece of a long one, may have no newline to remove.
        if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
        for (const int index : settings_read_order) {
            const SettingsKey &key = settings_keys[static_cast<std::size_t>(index)];
            // The key is looked for anywhere in the line, and whatever stands before it is
            // ignored.
            const std::size_t at = text.find(key.key);
            if (at == std::string_view::npos) continue;
            // Everything up to the line's end is the value, blanks included.
            // "BORDER_GRAPH_WIDTH~2" gives "2"; nothing after the '~' gives an empty text or the
            // number 0.
            const std::string_view value = text.substr(at + std::strlen(key.key));
            if (key.text) {
                settings_set_name(&(settings->*key.text), value);
            } else {
                // Copied into a string because strtol needs a terminator, which a view does not
                // promise.
                settings->*key.number = settings_leading_int(std::string(value).c_str());
            }
            ++recognised;
            // A line sets one field at most: the first key found in the reading order.
            break;
        }
    }
    return recognised > 0 ? 1 : 0;
}

// One line per key in table order, such as "BORDER_LEGEND_WIDTH~2", which is the form
// diReadGraphSettings takes apart again.
std::string diGraphSettingsText(const DiGraphSettings &settings) {
    std::string text;
    for (const SettingsKey &key : settings_keys) {
        text += key.key;
        text += key.text ? settings.*key.text : std::to_string(settings.*key.number);
        text += '\n';
    }
    return text;
}

int diWriteGraphSettings(const char *path, const DiGraphSettings *settings) {
    if (!path || !*path || !settings) return 0;
    // The whole text is built before the file is touched. The mode lets the owner write and
    // everyone read.
    return LibWriteWholeFile(path, diGraphSettingsText(*settings), 0644) ? 1 : 0;
}

// Does nothing before the chart exists. diSetupGraphWidget gives the chart much of the same record
// when it builds it; this is the way to change the look of a chart already there.
void diApplyGraphSettings(const DiGraphSettings *settings) {
    const Widget graph = di_graph_win.graph;
    if (!settings || !graph) return;
    // A colour goes to the widget by name, as the address of the record's own text, so the record
    // must not change or go away during the call.
    const auto color = [](const std::string &name) { return reinterpret_cast<XtArgVal>(name.c_str()); };
    // Exactly as many places as there are settings below: three fonts, twelve colours, four border
    // styles and four border widths. Another setting needs a larger array.
    Arg args[23];
    Cardinal n = 0;
    // The counter is raised outside XtSetArg because that macro uses its first argument twice; an
    // increment inside it would count double.
    XtSetArg(args[n], xrtLegendFont, diLoadFontList(graph, settings->legend_font.c_str())), ++n;
    XtSetArg(args[n], xrtFooterFont, diLoadFontList(graph, settings->footer_font.c_str())), ++n;
    XtSetArg(args[n], xrtAxisFont, diLoadFontList(graph, settings->axis_font.c_str())), ++n;
    XtSetArg(args[n], xrtForegroundColor, color(settings->fg)), ++n;
    XtSetArg(args[n], xrtBackgroundColor, color(settings->bg)), ++n;
    XtSetArg(args[n], xrtGraphForegroundColor, color(settings->graph_fg)), ++n;
    XtSetArg(args[n], xrtGraphBackgroundColor, color(settings->graph_bg)), ++n;
    XtSetArg(args[n], xrtHeaderForegroundColor, color(settings->heading_fg)), ++n;
    XtSetArg(args[n], xrtHeaderBackgroundColor, color(settings->heading_bg)), ++n;
    XtSetArg(args[n], xrtLegendForegroundColor, color(settings->legend_fg)), ++n;
    XtSetArg(args[n], xrtLegendBackgroundColor, color(settings->legend_bg)), ++n;
    XtSetArg(args[n], xrtFooterForegroundColor, color(settings->footer_fg)), ++n;
    XtSetArg(args[n], xrtFooterBackgroundColor, color(settings->footer_bg)), ++n;
    XtSetArg(args[n], xrtDataAreaForegroundColor, color(settings->dataarea_fg)), ++n;
    XtSetArg(args[n], xrtDataAreaBackgroundColor, color(settings->dataarea_bg)), ++n;
    XtSetArg(args[n], xrtLegendBorder, settings->legend_border_style), ++n;
    XtSetArg(args[n], xrtFooterBorder, settings->footer_border_style), ++n;
    XtSetArg(args[n], xrtHeaderBorder, settings->heading_border_style), ++n;
    XtSetArg(args[n], xrtGraphBorder, settings->graph_border_style), ++n;
    XtSetArg(args[n], xrtLegendBorderWidth, settings->legend_border_width), ++n;
    XtSetArg(args[n], xrtFooterBorderWidth, settings->footer_border_width), ++n;
    XtSetArg(args[n], xrtHeaderBorderWidth, settings->heading_border_width), ++n;
    XtSetArg(args[n], xrtGraphBorderWidth, settings->graph_border_width), ++n;
    // All values go in one call, so the widget handles them as a single change.
    XtSetValues(graph, args, n);
}
