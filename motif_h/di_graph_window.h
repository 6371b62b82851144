// The analyzer's graph window: the appearance record and its settings file,
// the range shown and the pointer readout, and the window itself. The rules
// that need no display (the record, the file, range clamping, titles and
// readout texts) work without a graph widget, so they can be tested alone.
#pragma once

#include <Xm/Xm.h>

#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "di_graphs.h"

// ------------------------------------------------------ appearance record

// Colour and font names hold at most this many characters; longer names
// are cut.
inline constexpr std::size_t DI_GRAPH_NAME_MAX = 127;

// The appearance of the graph window's graph: colour names (X names or
// "#RRGGBB"), X font names, and border widths and styles (chart border
// types, passed on unchanged).
struct DiGraphSettings {
    std::string overlay_color;
    std::string graph_fg;
    std::string graph_bg;
    std::string bg;
    std::string fg;
    std::string legend_bg;
    std::string legend_fg;
    std::string heading_bg;
    std::string heading_fg;
    std::string footer_bg;
    std::string footer_fg;
    std::string dataarea_bg;
    std::string dataarea_fg;
    std::string title_color;          // kept and saved; not set on the widget
    int legend_border_width = 0;
    int legend_border_style = 0;
    int graph_border_width = 0;
    int graph_border_style = 0;
    int heading_border_width = 0;
    int heading_border_style = 0;
    int footer_border_width = 0;
    int footer_border_style = 0;
    int overlay_line_mode = 0;        // 1: the first overlay style list, else the second
    int stack_mode = 0;               // 0 stacked, 1 after "Unstack Graph"
    std::string axis_font;
    std::string heading_font;         // kept and saved; not set on the widget
    std::string footer_font;
    std::string legend_font;
};

// The graph window's record.
extern DiGraphSettings di_graph_settings;

// Sets the default fonts and, for scheme 0 ("White theme") to 4 ("Brown
// theme"), the scheme's colours and borders; another number sets the fonts
// only.
void diDefaultGraphSettings(DiGraphSettings *settings, int scheme);
// Reads a graph settings file into the record: 1 when at least one line
// held a key, 0 when the file cannot be opened or holds none (the record
// is then unchanged).
int diReadGraphSettings(const char *path, DiGraphSettings *settings);
// Writes the record's 25 saved lines, the file replaced whole: 1, or 0 when
// it cannot be written (the old file is left as it was).
int diWriteGraphSettings(const char *path, const DiGraphSettings *settings);
// The text diWriteGraphSettings writes.
std::string diGraphSettingsText(const DiGraphSettings &settings);
// Sets the record's fonts, colours and borders on the window's graph
// widget; nothing when no graph is shown.
void diApplyGraphSettings(const DiGraphSettings *settings);
// The named font as a font list, else "fixed"; null without a widget or
// any font. The lists are kept by name until diFreeFontLists (when the
// graph goes).
XmFontList diLoadFontList(Widget widget, const char *name);
void diFreeFontLists();

// ------------------------------------------------------ range and readout

// The window's state that the range and readout rules read and write.
struct DiGraphWindowState {
    Widget shell = nullptr;
    Widget form = nullptr;            // the work form
    Widget graph = nullptr;           // the chart widget
    Widget scroll = nullptr;
    Widget message = nullptr;         // the readout's label
    std::unique_ptr<DiGraphSet> set;  // the graphs shown; dropped on closing
    std::time_t time_base = 0;        // the time of point 0
    struct tm range_start {};         // first and last point of the range shown
    struct tm range_end {};
    std::string title_line;           // the title of the range shown
    float title_x = 0, title_y = 0;   // where it stands, in axis values
    std::string main_label;           // the last chosen main graph and overlay items
    std::string overlay_label;
    std::string file_text;            // the data file of the graphs, for the export header
};
extern DiGraphWindowState di_graph_win;

// The y ranges of the set's current graph: the descriptor's maximum when
// above 0, else the data's (set 0, the total, while the record says stacked;
// every set when not; never below 0); the overlay's axis likewise from its
// data, doubled when the graph has a companion.
struct DiGraphYRange {
    float y_min = 0;
    float y_max = 0;
    float y2_max = 0;
};
DiGraphYRange diGraphYRange(const DiGraphSet &set, const DiGraphSettings &settings);
// Creates the chart widget "taxis" under the parent (create 1) or sets the
// same resources on the window's graph (create 0); answers the graph.
Widget diSetupGraphWidget(Widget parent, int create, int set_time_axis, DiGraphSet *set, DiGraphSettings *settings);
// The overlay's style list of the rebuild: DiBlack for overlay line mode 1,
// DiDarkBlue for any other.
const DiDataStyle **diOverlayStyles(int overlay_line_mode);
// The marker style of a colour scheme: yellow for the "Grey theme" (1),
// dark blue for the others.
const DiDataStyle *diMarkerStyle(int scheme);
// The pixel of a colour name; black when X does not know it.
Pixel diColorPixel(Widget widget, const char *name);
// Raises the graph window when it is there; answers the value.
int DiExposeGraph(int value);

// The time of point x: the time base plus x minutes.
std::time_t diSlotToTime(double x);
// A local time in the strftime format (at most 80 characters).
std::string diLocalTimeText(std::time_t when, const char *format);
// Clamps a range to a chart of n points: at least 2 points (at most n), a
// first point that leaves `count` points before the end, never below 0.
void diClampRange(int n, int *first, int *count);
// The strftime format of a range title by its count of points.
const char *diRangeTitleFormat(int count);
// Replaces the graph's text areas by one holding the null-ended lines,
// centred at the top of the visible range.
void diSetGraphTitleText(Widget graph, const char *const *lines);
// Shows points first .. first + count - 1 of the descriptor's chart (after
// clamping): range times, title and, when a graph is shown, its axis,
// scroll bar and title text.
void diShowRange(GraphDescriptor *descriptor, int first, int count);
// The readout of point x of the set's current graph, lines separated by
// "^", wrapped once a line is wider than (form_width - 20) / 10 characters.
// A non-empty main label leads the values.
std::string diReadoutText(const DiGraphSet &set, double x, int form_width, const std::string &main_label);

// ---------------------------------------------------------------- the window

// Builds or refreshes the graph window for a graph request: a collector
// file's request runs its platform's builder; others show the kept graphs
// again. Answers the parent.
Widget DiCreateGraph(Widget parent, DiCmdLine *request);
Widget diGraphWorkArea(Widget parent);
// Shows the set again after its graph, overlay, stacking or theme changed.
int diRedisplayGraph(int flag);
// The main and overlay labels become the label texts of the window's menu
// items that show the current graph and the overlay; empty where no item
// does.
void diRememberMenuLabels(Widget shell);
// Sets the item of the graph shown and of its overlay ("No overlay" without
// one) in the window's menus, and no other.
void diMarkShownGraphs();
// Destroys the window and drops its graphs.
void diCloseGraphWindow(Widget shell);
// File menu, action buttons and closes: 2 copies the range shown into the
// main window's period, 4 and 7 close, 10 exports the graph settings, 11
// imports them; others do nothing.
void diFileMenuCb(Widget w, int code, XtPointer call_data);
void diScrollCb(Widget scroll, XtPointer client_data, XtPointer call_data);
void diViewEntirePeriodCb(Widget w, XtPointer client_data, XtPointer call_data);
void diReadoutCb(Widget graph, XtPointer client_data, XtPointer call_data);
void diGraphResizeCb(Widget graph, XtPointer client_data, XtPointer call_data);
// Fills the main window's graph hooks with the window.
void DiRegisterGraphWindow();

// The "Range" action of the first button ("Start", "Adjust", "End").
void diRangeAction(Widget graph, XEvent *event, String *params, Cardinal *count);
// XOR-fills the plot area's columns between two pointer positions.
void diDrawRangeBand(Widget graph, int new_x, int old_x);
// The band's XOR context on the realized graph; freed with the window.
void diCreateBandGC(Widget graph);
void diFreeBandGC();

// ------------------------------------------------------------ menu copies

// A new item name, "DI" and a counter in five places.
std::string diNextMenuItemName();
// The window's "Main Graph" copy of a tree: graphs titled "<host> : <title>"
// sharing the tree's charts, chosen through diMainGraphCb.
GraphMenu *di_cpy_menus(GraphMenu *tree, const char *host);
// The "Overlays" copy: at the top level a "No overlay" item first, then one
// item per trace of every graph, chosen through diOverlayCb.
GraphMenu *_di_cpy_xtnd_menus(GraphMenu *tree, int top_level);
// Frees a copy made by the two above (the charts are the builder's).
void diFreeMenuTree(GraphMenu *copy, int free_data);
// Set 0 of the overlay data from the set's overlay: a trace's own values
// (stacked or not), a companion's difference of its two sets.
void diFillOverlayData(DiGraphSet *set);
void diMainGraphCb(Widget w, GraphDescriptor *descriptor, XtPointer call_data);
void diOverlayCb(Widget w, GraphDescriptor *descriptor, XtPointer call_data);
// "Stack Graph" (0) and "Unstack Graph" (1).
void diStackCb(Widget w, int code, XtPointer call_data);

// ------------------------------------------------------ appearance menus

// The colour of a menu code: 1 with the name for 0 "Black", 1 "White",
// 2 "Grey", 3 "Red", 4 "Blue", 5 "Green", 6 "Yellow", 7 "Purple"; 0 for 8
// (the user types the colour); -1 for any other code.
int diColorName(int code, std::string *name);
// The ten colour menus: a colour of the list is set on the graph and kept
// in the appearance record at once; 8 asks for a colour and waits for the
// answer (a header colour from the list also shows the header "Header").
void diBgColorCb(Widget w, int code, XtPointer call_data);
void diFgColorCb(Widget w, int code, XtPointer call_data);
void diDataAreaBgColorCb(Widget w, int code, XtPointer call_data);
void diDataAreaFgColorCb(Widget w, int code, XtPointer call_data);
void diGraphBgColorCb(Widget w, int code, XtPointer call_data);
void diGraphFgColorCb(Widget w, int code, XtPointer call_data);
void diHeaderBgColorCb(Widget w, int code, XtPointer call_data);
void diHeaderFgColorCb(Widget w, int code, XtPointer call_data);
void diLegendBgColorCb(Widget w, int code, XtPointer call_data);
void diLegendFgColorCb(Widget w, int code, XtPointer call_data);
// The colour prompts' OK callbacks (client data: the wait flag): an empty
// answer changes nothing; a name X does not know is reported and changes
// nothing.
void SetCustomBgColor(Widget w, XtPointer wait, XtPointer call_data);
void SetCustomFgColor(Widget w, XtPointer wait, XtPointer call_data);
void SetCustomDataAreaBgColor(Widget w, XtPointer wait, XtPointer call_data);
void SetCustomDataAreaFgColor(Widget w, XtPointer wait, XtPointer call_data);
void SetCustomGraphBgColor(Widget w, XtPointer wait, XtPointer call_data);
void SetCustomGraphFgColor(Widget w, XtPointer wait, XtPointer call_data);
void SetCustomHeaderBgColor(Widget w, XtPointer wait, XtPointer call_data);
void SetCustomHeaderFgColor(Widget w, XtPointer wait, XtPointer call_data);
void SetCustomLegendBgColor(Widget w, XtPointer wait, XtPointer call_data);
void SetCustomLegendFgColor(Widget w, XtPointer wait, XtPointer call_data);
void SetCustomOverlayColor(Widget w, XtPointer wait, XtPointer call_data);
// Themes 0 "White" to 4 "Brown": the record takes the scheme (its stacking
// kept) and the graph its colours, legend and graph borders, marker and
// overlay styles.
void diThemeCb(Widget w, int code, XtPointer call_data);
// Border styles: 0-2 legend, 5-7 graph, 10-12 heading (none, etched in,
// etched out); widths: 0-3 legend, 4-7 graph, 8-11 heading (0 to 3).
void diBorderStyleCb(Widget w, int code, XtPointer call_data);
void diBorderWidthCb(Widget w, int code, XtPointer call_data);
// Axis maxima: 0 and 3 give the y and y2 axes their automatic maximum back,
// 1 and 2 ask for one. The answers must be numbers above the axis minimum;
// anything else is reported and changes nothing.
void diAxisMaxCb(Widget w, int code, XtPointer call_data);
void _setYAxisMaxCb(Widget w, XtPointer wait, XtPointer call_data);
void _setY2AxisMaxCb(Widget w, XtPointer wait, XtPointer call_data);
// The overlay line, made from the overlay's present style: width 1 to 3,
// pattern 0 solid, 1 dashes, 2 dots (both also the overlay line mode of the
// next rebuild), colour 0 to 7 from the list, 8 typed.
void diOverlayWidthCb(Widget w, int code, XtPointer call_data);
void diOverlayLineStyleCb(Widget w, int code, XtPointer call_data);
void diOverlayColorCb(Widget w, int code, XtPointer call_data);
// The window's "Options" (themes, stacking) and "Customize" menus.
GraphMenu *diOptionsMenu();
GraphMenu *diCustomizeMenu();

// ------------------------------------------------------- exports and saves

// The save record of the File menu's saves: the graph saved and the
// operation (the selector's title), set when a selector opens.
struct DiGraphSaveRec {
    int kind = 0;                 // 0: the graph is looked up when a selector opens
    Widget graph = nullptr;
    std::string operation;
};
extern DiGraphSaveRec di_graph_save;

// The File menu's selectors (client data: the save record): CSV, JPEG,
// SYLK, XWD and the graph settings file.
void diSaveAsciiCb(Widget w, XtPointer save, XtPointer call_data);
void diSaveJpegCb(Widget w, XtPointer save, XtPointer call_data);
void diSaveSylkCb(Widget w, XtPointer save, XtPointer call_data);
void diSaveXwdCb(Widget w, XtPointer save, XtPointer call_data);
void diExportSettingsCb(Widget w, XtPointer save, XtPointer call_data);
// Their OK callback: writes the file whole, the file it replaces kept as
// "<path>.bak"; "FILE_WRITTEN" when written, "NOWRITE" when not (the old
// file left as it was). The dialog goes in either case.
void diSaveFileCb(Widget box, XtPointer save, XtPointer call_data);
// The export table of the window's graph under the parent: the header
// lines, a "Time" row with the trace names, then one row per point with
// each trace's own value (and the overlay's) as "%7.3f". Null without data.
Widget diGraphToTable(Widget graph, Widget parent);
// Inserts the six header lines at the top of the table: 1, 0 without one.
int diAddExportHeader(Widget table);
// The six header lines of the window's exports.
std::vector<std::string> diExportHeaderLines();
// Import of a graph settings file (File menu code 11): the record read
// from the chosen file and set on the graph.
void diImportSettingsCb(Widget w, struct MxFileSelectData *request, XtPointer reason);
// Opens the file selection of the import.
void diOpenImportSettings(Widget w);
