// The batch graph generator: one graph of a collector data file over a
// period, found by its title, written as CSV, PostScript, GIF or JPEG.
#pragma once

#include <array>
#include <cstddef>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "di_cmdline.h"
#include "di_graphs.h"

// The traces of one graph as they are drawn.
struct GraphTraceSet {
    int count = 0;
    std::string title;
    std::string y_title;
    double y_min = 0;
    double y_max = 1;
    std::vector<std::string> names;
    std::vector<std::string> colors;        // "" where the trace has no style
    std::vector<const float *> values;      // the builder's stacked arrays
};

struct GraphStructure {
    GraphTraceSet main;
    GraphTraceSet overlay;
    bool has_overlay = false;
    std::vector<float> overlay_values;      // the overlay trace's own share
    int output_type = DI_GRAPH_CSV;
    std::time_t period_start = 0;
    std::time_t period_end = 0;
    std::time_t request_end = 0;            // the end asked for (the date line's)
    int size_unit = DI_GRAPH_INCH;
    int points = 0;
    double width = 11, height = 8.5;
    std::string output_file;
    std::string host_name;
};

// Room of the host-name buffer (the readers write up to 1024 characters).
inline constexpr std::size_t GRAPH_HOST_ROOM = 1025;

// Exit statuses of the program.
enum : int { CLGF_OK = 0, CLGF_FAILED = 1, CLGF_USAGE = 2 };

void tezo_help();
// Parses the options into the request. Answers CLGF_OK, or prints the
// reason and the usage and answers CLGF_USAGE (or CLGF_FAILED for -help,
// -? and no arguments).
int ClgfProcessUNIXCommandLine(int argc, char **argv, DiCmdLine *request);
// A size value: the number and its unit ("in", "cm", "pix"; inches when none).
double ClgfSizeValue(const std::string &word, int *unit);

// 0 when the texts are equal without blanks and quotes, case ignored.
int StrCmpNoSpace(const char *a, const char *b);
GraphDescriptor *_FindGraphDescriptor(GraphMenu *menu, const char *title);

// Builds the graph set, selects the graph and overlay, fills the structure
// and writes the output. CLGF_OK when the output was written.
int ClgfCreateGraph(DiCmdLine *request);
// Fills the structure from a built set; CLGF_OK or CLGF_FAILED after its
// message.
int GraphSelect(DiGraphSet &set, const DiCmdLine &request, GraphStructure &g);

// Writers: the graph is made in memory, then written whole or not at all
// (ClgfWriteGraphFile): CLGF_OK or CLGF_FAILED after a message.
int ClgfCreateCSV(const GraphStructure &g);
int ClgfCreateGraphImage(const GraphStructure &g);

// A stream whose bytes stay in memory (the page a plotter or an encoder
// writes before the graph file is).
class ClgfMemoryFile {
  public:
    ClgfMemoryFile();
    ~ClgfMemoryFile();
    ClgfMemoryFile(const ClgfMemoryFile &) = delete;
    ClgfMemoryFile &operator=(const ClgfMemoryFile &) = delete;
    // Null when no stream could be made.
    FILE *file() const { return file_; }
    // Closes the stream and answers what was written; "" after a failure.
    std::string Take();

  private:
    FILE *file_ = nullptr;
    char *data_ = nullptr;
    std::size_t size_ = 0;
};

// Writes the graph file whole: CLGF_OK, or CLGF_FAILED after
// "GRAPH_OPEN_FAILED" or "GRAPH_WRITE_FAILED" naming the file and the
// reason (nothing is left of it then).
int ClgfWriteGraphFile(const std::string &target, const std::string &bytes);
// Writes a PostScript page drawn turned a quarter, its header saying it is
// to be viewed in landscape; false when the write fails.
bool ClgfWriteLandscape(std::string page, FILE *out);
// Draws the graph on an open page: its layout, frames, traces and legend.
class PlotPage;
void ClgfDrawGraph(const GraphStructure &g, PlotPage &page);
// Pixels of a page dimension at a resolution.
int ClgfPixels(double size, int unit, int dpi);
// Compresses a raw PPM page into the open output; false after a message.
bool create_jpeg_image(const std::string &ppm, FILE *out);
