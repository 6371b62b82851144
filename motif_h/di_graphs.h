// Graph menus and graph series of collector files, without a display.
//
// Every graph the analyzer can draw of a collector data file is one
// descriptor of a per-platform menu tree. A graph-series builder reads a
// file series over a period, one interval at a time, and fills the tree of
// its platform with one-minute series; the batch graph generator then finds
// a graph by its title, and the analyzer's graph window copies the tree into
// its menus. The records here are plain: the chart widget and the graph
// window take them as they are.
#pragma once

#include <array>
#include <cstdint>
#include <ctime>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "di_cmdline.h"

#include "di_chart.h"

// ---- Chart data makers --------------------------------------------------------------

// `sets` sets of `points` zeroed points over x (capacity sets + 1); null when
// sets < 0.
std::unique_ptr<DiChartData> MakeData(int sets, int points, std::shared_ptr<std::vector<float>> x);
// Room for `sets` sets, none in use; null when sets < 0.
std::unique_ptr<DiChartData> MakeDataNull(int sets, int points, std::shared_ptr<std::vector<float>> x);

// The palettes of graphs whose traces come from the data.
extern const std::array<const DiDataStyle *, 16> DiPalette16;
extern const std::array<const DiDataStyle *, 11> DiPalette11;

enum class DiPlatform { Solaris, Aix, Hpux, Linux, Tru64, Nt };

inline constexpr int DI_DISK_ENTRIES = 1024;
inline constexpr int DI_LAN_SLOTS = 15;
inline constexpr int DI_NT_CPU_ENTRIES = 32;

// A platform's menu tree with the storage of its arrays and descriptors.
// The trees live for the process; builders rewrite what depends on the data.
struct GraphTree {
    DiPlatform platform{};
    GraphMenu *root = nullptr;
    GraphMenu *disks = nullptr;        // DSKN: DI_DISK_ENTRIES entries and a terminator
    GraphMenu *lan = nullptr;          // LANOVR, the 15 adapter slots, a terminator; null on NT
    GraphMenu *nt_cpus = nullptr;      // PPCPU of Windows NT: 32 entries and a terminator
    GraphDescriptor *entitlement[2] = {nullptr, nullptr};   // AIX companions
    // Graph items in menu order: their key ("CODE" or "CODE#2" for the second
    // item of a code) and descriptor.
    std::vector<std::pair<std::string, GraphDescriptor *>> items;
    std::vector<float> item_y_max;   // each item's y maximum as the tree has it, before any run

    std::deque<std::vector<GraphMenu>> arrays;
    std::deque<GraphDescriptor> descriptors;
    // What a run adds: per-disk submenus and descriptors.
    std::deque<std::vector<GraphMenu>> run_arrays;
    std::deque<GraphDescriptor> run_descriptors;

    // The descriptor of a graph item by key, null when the tree has none.
    GraphDescriptor *Item(std::string_view key) const;
};

// The platform's tree, built on first use.
GraphTree &DiGraphTree(DiPlatform platform);

// The first graph, depth first, whose title equals `title` when blanks and
// quotes are dropped and case ignored; null when none.
GraphDescriptor *DiFindGraphByTitle(GraphMenu *menu, std::string_view title);
// Titles compared that way.
bool DiTitlesEqual(std::string_view a, std::string_view b);

// ---- Graph sets ---------------------------------------------------------------------

inline constexpr int DI_CHART_TABLE_SIZE = 4305;
inline constexpr int DI_CHART_TABLE_USED = 1232;

// What a builder answers: the period, the filled tree and the charts.
struct DiGraphSet {
    std::time_t start_time = 0;
    std::time_t end_time = 0;
    std::array<DiChartData *, DI_CHART_TABLE_SIZE> chart_table{};   // 0: Overall CPU; 4304 null
    int view_option = 0;
    int stack_mode = 0;            // 0 stacked
    GraphMenu *menu_root = nullptr;
    GraphTree *tree = nullptr;
    std::string host_name;         // the graph window's
    GraphDescriptor *current = nullptr;
    GraphDescriptor *overlay = nullptr;
    DiChartData *overlay_data = nullptr;
    int intervals_count = 0;       // slots of the run; charts hold one point more

    std::vector<std::unique_ptr<DiChartData>> charts;   // every chart of the run
    DiChartData *Own(std::unique_ptr<DiChartData> chart);
};

// ---- Tree operations ------------------------------------------------------------------

// Fills runs of at most max_gap - 1 missing points between two present
// values on a straight line, in every graph of the tree.
GraphMenu *correct_drift_bymenus(GraphMenu *tree, int points, int max_gap);
// Makes every graph's sets cumulative (set 0 the total; missing as 0) and back.
GraphMenu *stack_bymenus(GraphMenu *tree);
GraphMenu *unstack_bymenus(GraphMenu *tree);
// Gap filling over a chart table.
DiChartData **correctDataDrift(DiChartData **table, int points, int gap);

// ---- Builders --------------------------------------------------------------------------

// Read the request's data file series over its period and fill the
// platform's tree. Null (after "NO_DATA_IN_INTERVAL") when the request lacks
// a file or period, the series cannot be opened or no interval lies in the
// period. The graph window passes a second argument, which is ignored.
std::unique_ptr<DiGraphSet> zkdunixGetZKDSOLARISData(DiCmdLine *request, int window = 0);
std::unique_ptr<DiGraphSet> zkdunixGetZKDLINUXData(DiCmdLine *request, int window = 0);
std::unique_ptr<DiGraphSet> zkdunixGetZKDAIXData(DiCmdLine *request, int window = 0);
std::unique_ptr<DiGraphSet> zkdunixGetZKDHPUXData(DiCmdLine *request, int window = 0);
// Tru64, the generic UNIX collector.
std::unique_ptr<DiGraphSet> zkdunixGetZKDUNIXData(DiCmdLine *request, int window = 0);
std::unique_ptr<DiGraphSet> zkdNTGetZKDNTData(DiCmdLine *request, int window = 0);
// Linux disk names that stand for partitions, which are not graphed.
bool DiLinuxPartitionName(const std::string &name);

// The builder for a data file by its base name's prefix; null when none fits.
using DiGraphBuilder = std::unique_ptr<DiGraphSet> (*)(DiCmdLine *, int);
DiGraphBuilder DiGraphBuilderFor(const char *path, DiPlatform *platform = nullptr);
// True when the last builder answered none because a file of its series was
// damaged (the reader's message has named the file and the offset).
bool DiGraphSeriesDamaged();

// Run state shared with the window and the tests: whether workload classes
// were loaded (once per process), and a reset for tests.
extern int have_class_def;
void DiResetGraphRun();
