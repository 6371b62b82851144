// One analyzer request: the record the command line (or the Motif
// analyzer's windows) fills, its parsing and validation, and the integrator
// options that the tabular, CSV and dump writers take.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

#include "lib_files.h"

// Request flag bits.
enum : std::uint64_t {
    DI_FLAG_VMS_TABULAR = 0x4,
    DI_FLAG_HSTPS = 0x10,
    DI_FLAG_ASI = 0x20,
    DI_FLAG_MWA = 0x40,
    DI_FLAG_HOST_BASED = 0x100,
    DI_FLAG_IMAGE = 0x200,
    DI_FLAG_ZKDUNIX = 0x400,
    DI_FLAG_GUI = 0x1000,
    DI_FLAG_GRAPH = 0x2000,
    DI_FLAG_CSV = 0x4000,
    DI_FLAG_DUMP = 0x10000,
    DI_FLAG_GRAPH_FILE = 0x40000,   // the graph generator's output file named
};

// Graph generator: size units and output types.
enum : int { DI_GRAPH_INCH = 0, DI_GRAPH_CM = 1, DI_GRAPH_PIXEL = 3 };
enum : int { DI_GRAPH_CSV = 0, DI_GRAPH_PS = 1, DI_GRAPH_GIF = 2, DI_GRAPH_JPEG = 3, DI_GRAPH_NO_TYPE = -1 };

// CSV table codes carried by the csv_files elements.
enum : std::int64_t {
    DI_CSV_IO = 0x10000,
    DI_CSV_UTILIZATION = 0x8000,
    DI_CSV_PAGE_FAULT = 0x20000,
    DI_CSV_PER_PROCESSOR = 0x40000,
    DI_CSV_MEMORY_MODE = 0x80000,
    DI_CSV_MEMORY_UTILIZATION = 0x100000,
};

// Program kinds: the option set and the name -version prints.
enum : int { DI_KIND_ANALYZER = 1, DI_KIND_SUMMARY = 3, DI_KIND_METER = 4 };

inline constexpr int DI_PATH_SIZE = 1024;   // the request's path buffers
inline constexpr int DI_HOST_SIZE = 20;     // room of a host name, terminator included

// Every text the record points to is its own LibValloc copy; the path
// buffers hold DI_PATH_SIZE bytes.
struct DiCmdLine {
    std::int32_t program_kind;
    std::int32_t companion_root;
    std::int32_t platform;
    std::uint64_t flags;
    std::int64_t start_seconds;
    char *hst_ps_path;
    char *asi_path;
    char *mwa_path;
    char *zkdunix_path;
    char *merg_filename;      // DI_PATH_SIZE buffer
    char *report_filename;    // DI_PATH_SIZE buffer
    char *tabular_path;
    char *root_dir;           // DI_PATH_SIZE buffer, no trailing '/'
    flElement *csv_files;
    char *start_time_str;
    char *end_time_str;
    char *host;
    char *memory_file;        // DI_PATH_SIZE buffer
    struct tm *start_time;
    struct tm *end_time;
    std::int32_t gui_mode;
    std::int32_t tabrpt;
    std::int32_t repeat_state;
    std::int32_t verbose;
    std::int32_t version;
    std::int32_t root_known;
    char *perf_dir;
    char *class_list;         // DI_PATH_SIZE buffer
    // The graph generator's request: output file, page size and its unit,
    // output type, the graph's title and the overlay ("title@trace").
    std::string graph_file;
    double graph_width = 0;
    double graph_height = 0;
    int graph_unit = DI_GRAPH_INCH;
    int graph_type = DI_GRAPH_NO_TYPE;
    std::string graph_item;
    std::string graph_overlay;
};

// The integrator options that the tabular, CSV and dump writers take: a
// view of one request, made by DiOptionsOf and nowhere else. It owns
// nothing: its texts and file list are the request's own, valid while the
// request is unchanged, and there is nothing to free.
struct DiOptions {
    const flElement *file_list;   // the request's csv_files
    const char *root_dir;         // the request's root_dir
    const char *hst_ps_path;      // -hstps: the request's hst_ps_path
    const char *host;             // host-based: the request's host; -hstps: the host, else the HSTps path
    const char *start_time_str;   // the request's begin and end texts
    const char *end_time_str;
    std::int32_t kind;            // 3: made from a request
    std::int32_t data_source;     // 2 HSTps or host-based, 3 asi, 4 MeasureWare, 5 collector file, 0 none
    std::uint64_t report_flags;   // 1 OpenVMS tabular report, 2 CSV files
    struct tm start_time;         // the request's times (zero when it has none)
    struct tm end_time;
};

// The command-line program's request. The Motif analyzer's windows fill a
// record of their own and hand it to runDI.
extern DiCmdLine cmdline;
// The kind of this program's build: 1 in the analyzer, 3 in the summary
// builder (set by its main before parsing).
extern int di_program_kind;

// Clears the request it is given (the global cmdline when null), parses argv
// into it, then either starts the Motif analyzer or validates the request and
// reads its times. Nothing else is touched. Ends the program itself on every
// error. Answers 1.
int ProcessCommandLine(int argc, char **argv, DiCmdLine *request);
// In the Motif analyzer itself (1): a request for the windows is left to the
// caller, which opens them in this process, instead of starting the
// Motif analyzer as a program of its own.
void DiSetMotifInProcess(int in_process);
// How the analyzer with windows, started as a program of its own for a run
// without arguments, ended: 0 when it ran and ended well, 1 when it is not
// installed, could not be started or failed.
int DiMotifStatus();
int ProcessUnixCommandLine(int argc, char **argv, DiCmdLine *request);
int unix_option_compare(const char *argument, const char *option, int minimum);
int ValidateCmdLineSelections(DiCmdLine *request);
int ValUnixCmdLine(DiCmdLine *request);
// Reads the begin and end texts into new broken-down times by the format
// kind (a text with seconds is accepted too); the AND of the two results, 0
// without an end text or a record.
int define_tm_time(DiCmdLine *request, int kind);
void unix_show_cmd_line_opts();
[[noreturn]] void showPerfCmdLineOptions(const char *argument);
// The one derivation of the integrator options from a request: the data
// source from the source flags (the collector file winning over MeasureWare,
// asi and HSTps), the report flags from the OpenVMS-tabular and CSV flags,
// the request's file list, root, period texts and times.
DiOptions DiOptionsOf(const DiCmdLine &request);
// *options = DiOptionsOf(*request); 1, or 0 for a null argument.
int CLIARGtoDIOPT(const DiCmdLine *request, DiOptions *options);

// Frees what the request owns and zeroes it (tests, the Motif analyzer).
void DiFreeCmdLine(DiCmdLine *request);
