// The plot engine of the graph generator: a stacked area chart over time on
// a GNU libplot plotter, with time-of-day ticks, a date line, an optional
// overlay on a right-hand scale and a legend. Page units run from 0 to 4096
// on both axes; sizes given as fractions are of the plot box's smaller side.
#pragma once

#include <cstdio>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

struct plPlotterStruct;

// ---- Points -----------------------------------------------------------------------

struct PlotPoint {
    double x = 0, y = 0;
    bool pen_down = false;     // joined to the previous point
    int symbol = 0;
    double symbol_size = 0.03;
    int line_mode = 1;         // style number; 0 or less: no line
    double line_width = 0.0015;
    double fill_fraction = -1; // below 0: not filled
    bool use_color = true;
};

// How the reader makes points: abscissas from `x0` in steps of `step`,
// restarted for every trace; the line mode of the next trace moves one
// further from 0 when `bump` is set.
struct PlotReader {
    double x0 = 0, step = 60;
    int line_mode = 1;
    double line_width = 0.0015;
    double fill_fraction = 1.0;
    bool bump = true;
    bool break_needed = true;
};

// Appends one trace of `values` to `points` as one polyline, then resets the
// reader for the next trace.
void read_array(PlotReader &reader, const std::vector<float> &values, int count, std::vector<PlotPoint> &points);

// Smallest and largest x and y of the points but the last (the last point
// is not examined); limits already given are kept.
struct PlotBounds {
    double x_min = 0, y_min = 0, x_max = 0, y_max = 0;
    bool x_min_given = false, y_min_given = false, x_max_given = false, y_max_given = false;
};
void array_bounds(const std::vector<PlotPoint> &points, PlotBounds &b);

// ---- Axes ---------------------------------------------------------------------------

// The tick step of the time axis for a period (seconds).
double GraphXStep(double seconds);
// The tick step the engine chooses for an axis from min to max.
double PlotTickStep(double min, double max);
// Decimals of the tick labels of a step.
int PlotLabelDecimals(double step);
// A time-axis label: the local "HH:MM" of the moment.
std::string PlotTimeLabel(std::time_t t);
// The date line under the title for a period from `start` to `end`: the day
// when the period lies within one calendar day (or lasts a day at most), else
// the week, the month or the year by its length.
std::string PlotDateLine(std::time_t start, std::time_t end);
// The labels of the value axis from min to max: value and text (libplot's
// escapes for a power of ten where the limits are large).
std::vector<std::pair<double, std::string>> PlotValueLabels(double min, double max);

// ---- Clipping ---------------------------------------------------------------------------

struct PlotBox {
    double x_min, x_max, y_min, y_max;
};
struct ClipResult {
    bool visible = false;
    bool start_moved = false, end_moved = false;
    double x0, y0, x1, y1;
};
// Cohen-Sutherland clipping of a segment at the box, each limit widened by
// 1e-6 of its axis range.
ClipResult ClipSegment(const PlotBox &box, double x0, double y0, double x1, double y1);

// ---- Styles -----------------------------------------------------------------------------------

// Colour slots (the first replaced by the main traces' colours) and line modes.
extern std::vector<std::string> colorstyle;
extern const char *const linemodes[7];
// The libplot line mode and colour name of a style number.
struct PlotStyle {
    const char *line_mode;   // null: unchanged
    std::string color;
};
PlotStyle PlotStyleOf(int style);

// ---- Drawing -------------------------------------------------------------------------------------

// The settings of one graph of the page.
struct PlotSettings {
    std::string title;
    double x_min = 0, x_max = 1, x_step = 0;
    double y_min = 0, y_max = 1;
    std::string y_label;
    bool y_axis_right = false;   // the overlay's scale
    std::time_t period_start = 0;
    std::time_t period_end = 0;  // the period asked for, for the date line
};

struct LegendEntry {
    std::string name;
    std::string color;
    bool line = false;   // the overlay's entry: a line, not a box
};

// A text or legend swatch as drawn on the page: the text ("" for a swatch)
// and its box in page units, measured with the font in use.
struct PlotDrawnItem {
    std::string text;
    double x0, y0, x1, y1;
};

// Where everything of a page stands, worked out from the measured widths of
// its texts before anything is drawn.
struct PlotLayout {
    double left = 0, right = 0, bottom = 0, top = 0;   // the plot box
    double tick = 0;                                   // tick length
    double title_size = 0, label_size = 0, legend_size = 0, y_title_size = 0, y2_title_size = 0;
    double title_y = 0, date_y = 0;                    // baselines
    double x_label_top = 0;
    double y_label_gap = 0;                            // from the box to the value labels
    double y_title_x = 0, y2_title_x = 0;              // centres of the turned axis titles
    struct Place {
        double x, y;                                   // left end and baseline of the entry's name
        double mark_x;                                 // left end of its box or line
    };
    std::vector<Place> legend;
    double legend_row = 0;
};

class PlotPage {
  public:
    PlotPage() = default;
    ~PlotPage();
    PlotPage(const PlotPage &) = delete;
    PlotPage &operator=(const PlotPage &) = delete;

    // Opens the plotter of `type` ("ps", "gif", "pnm") writing to `out`
    // with "BITMAPSIZE" `bitmap` ("" for the default); a PostScript page is
    // laid in landscape. False after "graph: error: couldn't open plot
    // device".
    bool Open(const char *type, FILE *out, const std::string &bitmap);
    // Lays the page out for the main graph, its overlay (or none) and the
    // legend, measuring their texts in the fonts they are drawn in.
    void Plan(const PlotSettings &main, const PlotSettings *overlay, const std::vector<LegendEntry> &legend);
    // Draws a graph's frame and points.
    void Graph(const PlotSettings &settings, const std::vector<PlotPoint> &points);
    void Legend(const std::vector<LegendEntry> &entries);
    // Closes the page; false after "graph: error: could not close plot device".
    bool Close();

    const PlotLayout &layout() const { return layout_; }
    // Every text and swatch drawn so far.
    const std::vector<PlotDrawnItem> &drawn() const { return drawn_; }

  private:
    double X(double v) const;
    double Y(double v) const;
    void Frame();
    void Point(const PlotPoint &p);
    // Draws a text aligned as libplot's alabel does and notes its box.
    void Label(double x, double y, int h, int v, const std::string &text, double angle = 0);
    double Size(double requested);
    double Width(const std::string &text);

    plPlotterStruct *plotter_ = nullptr;
    PlotSettings s_;
    PlotLayout layout_;
    bool planned_ = false;
    bool has_overlay_ = false;
    double size_ = 0;   // the font size in use
    std::vector<PlotDrawnItem> drawn_;
    double prev_x_ = 0, prev_y_ = 0;
    bool first_point_ = true;
    bool warned_ticks_ = false;
};
