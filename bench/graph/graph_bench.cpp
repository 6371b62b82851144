// graph_bench: builds the graph series of a Solaris collector file over a
// period, then writes the CPU-by-mode graph as CSV, GIF and JPEG, timing
// each step, and reports the peak memory.
//
//   graph_bench <data file> <begin> <end> <output folder>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "di_graphs.h"
#include "lib_dates.h"
#include "lib_memory.h"
#include "lib_message.h"
#include "tezo_graph.h"

namespace {

// Gives the request strings heap storage of their own, terminator included, instead of pointers
// into argv; main passes the request to DiFreeCmdLine at the end.
char *bench_copy(const char *text) {
    auto *c = static_cast<char *>(LibValloc(std::strlen(text) + 1));
    std::strcpy(c, text);
    return c;
}

double bench_seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: graph_bench <data file> <begin> <end> <output folder>\n");
        return 2;
    }
    DiCmdLine request{};
    request.flags = DI_FLAG_ZKDUNIX;
    request.zkdunix_path = bench_copy(argv[1]);
    request.start_time_str = bench_copy(argv[2]);
    request.end_time_str = bench_copy(argv[3]);
    // Needs both time strings in place, and must come before the data is read for that period. Any
    // result but 1 ends the run.
    if (define_tm_time(&request, LIB_TIME_DAY_MINUTES) != 1) {
        std::fprintf(stderr, "graph_bench: cannot read the period\n");
        return 2;
    }
    auto t0 = std::chrono::steady_clock::now();
    std::unique_ptr<DiGraphSet> set = zkdunixGetZKDSOLARISData(&request);
    // Read before the null test, so the figure covers the building of the set and nothing else.
    const double build = bench_seconds(t0);
    if (!set) return 1;
    const std::string out = argv[4];
    std::printf("build %.3f s (%d slots)", build, set->intervals_count);
    const std::pair<int, const char *> outputs[] = {
        {DI_GRAPH_CSV, "/bench.csv"}, {DI_GRAPH_GIF, "/bench.gif"}, {DI_GRAPH_JPEG, "/bench.jpg"}};
    for (const auto &[type, name] : outputs) {
        request.graph_item = "Overall CPU Utilization By Mode";
        request.graph_overlay = "Memory Utilization@Utilized Memory";
        request.graph_type = type;
        request.graph_file = out + name;
        GraphStructure g;
        // Restarted for each output, so a figure covers selecting the graph and writing its file,
        // but not the build.
        t0 = std::chrono::steady_clock::now();
        if (GraphSelect(*set, request, g) != CLGF_OK) return 1;
        const int written = type == DI_GRAPH_CSV ? ClgfCreateCSV(g) : ClgfCreateGraphImage(g);
        if (written != CLGF_OK) return 1;
        // Skips the seven characters of "/bench.", so "/bench.csv" prints as csv. Every name in
        // the table must keep a prefix of that length.
        std::printf(", %s %.3f s", name + 7, bench_seconds(t0));
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Linux gives ru_maxrss in kilobytes, hence the division by 1024. It is the high-water mark of
    // the whole process, build and all three outputs together.
    std::printf(", peak %.1f MB\n", usage.ru_maxrss / 1024.0);
    DiFreeCmdLine(&request);
    return 0;
}
