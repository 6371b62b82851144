// The plain records of a chart, shared by the graph-series builders, the
// graph windows and the chart widget: chart data, data styles, graph
// descriptors and menu entries. No Motif, no subsystem: any library may use
// them.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

// ---- Chart data ---------------------------------------------------------------

inline constexpr float DI_GRAPH_HOLE = -1.0f;   // a point without data
inline constexpr int DI_CHART_GENERAL = 1;      // one x array shared by every set

// The values of one chart: `nsets` sets in use out of `capacity`, each of
// `npoints` floats over the shared x array. `Set(k)` is null from `nsets` on,
// so code that walks traces stops there.
struct DiChartData {
    int type = DI_CHART_GENERAL;
    float hole = DI_GRAPH_HOLE;
    int nsets = 0;
    int capacity = 0;
    int npoints = 0;
    std::shared_ptr<std::vector<float>> x;   // 0, 1, 2 ... npoints - 1, shared by a run's charts
    std::vector<std::vector<float>> y;       // capacity entries; empty until the set is made

    float *Set(int k) { return k >= 0 && k < nsets && k < static_cast<int>(y.size()) && !y[k].empty() ? y[k].data() : nullptr; }
    const float *Set(int k) const {
        return k >= 0 && k < nsets && k < static_cast<int>(y.size()) && !y[k].empty() ? y[k].data() : nullptr;
    }
    // The general form: set k may carry x values and a point count of its
    // own (`xs[k]` not empty, `points[k]` above 0); otherwise it has the
    // shared x array and `npoints`.
    std::vector<std::vector<float>> xs;
    std::vector<int> points;

    int Points(int k) const {
        if (k >= 0 && k < static_cast<int>(points.size()) && points[k] > 0) return points[k];
        return npoints;
    }
    // The x values of set k, null when it has none.
    const float *X(int k) const {
        if (k >= 0 && k < static_cast<int>(xs.size()) && !xs[k].empty()) return xs[k].data();
        return x && !x->empty() ? x->data() : nullptr;
    }

    // Makes set k (capacity permitting) with every point `first` and the last
    // point `last`; the set count grows to k + 1. Null when k is out of room.
    float *NewSet(int k, float first, float last);
};

// ---- Data styles ----------------------------------------------------------------

struct DiDataStyle {
    const char *color;        // X colour name
    int fill_pattern;         // 0 none, 2 solid
    int line_pattern;         // 2 solid
    int line_width;
    int point_style;          // 1 none
    const char *point_color;
    int point_size;           // pixels
};

extern const DiDataStyle DiBlue, DiRed, DiGreen, DiLimeGreen, DiLightBlue, DiDarkBlue, DiPurple, DiCyan, DiOrange,
    DiHotPink, DiWheat, DiDarkSeaGreen, DiDeepSkyBlue, DiGold, DiSalmon, DiForestGreen, DiMaroon, DiWhite, DiBlack,
    DiDarkSlateGrey, pDiBlue;

// ---- Menus and descriptors ---------------------------------------------------------

inline constexpr int DI_MAX_TRACES = 128;

struct GraphDescriptor {
    std::string title;
    std::array<const char *, 4> subtitles{};
    std::string y_title;
    float y_min = 0;
    float y_max = 0;                     // 0: scale from the data
    std::string readout_format;          // trace name, then value
    std::array<std::string, DI_MAX_TRACES> trace_names;   // "" = no name
    std::array<const DiDataStyle *, DI_MAX_TRACES> trace_styles{};
    DiChartData *chart_data = nullptr;   // filled by a builder; owned by its DiGraphSet
    GraphDescriptor *companion = nullptr;
    int shares_data = 0;
    int companion_flag = 0;
    GraphDescriptor *parent = nullptr;
};

enum class DiItemKind { Push, Toggle };
using DiMenuCallback = void (*)(void *widget, void *client, void *call);

// One menu entry; an array of them ends with an entry whose code is empty.
// An entry with a submenu is a cascade; an entry with a descriptor is a graph.
struct GraphMenu {
    std::string code;
    std::string label;
    DiItemKind widget_class = DiItemKind::Push;
    DiMenuCallback callback = nullptr;   // the graph window's copies set it
    GraphDescriptor *descriptor = nullptr;
    int client_code = 0;                 // an entry that stands for a code, not a graph
    int toggle_kind = 0;                 // 3: one-of-many toggle
    GraphMenu *submenu = nullptr;
};

