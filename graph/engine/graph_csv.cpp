// The graph as CSV text: a heading, the column names and one row a minute.
#include <cstdio>

#include "lib_message.h"
#include "tezo_graph.h"

namespace {

std::string csv_time(std::time_t t, const char *format) {
    std::tm local{};
    localtime_r(&t, &local);
    char text[80];
    if (std::strftime(text, sizeof text, format, &local) == 0) text[0] = '\0';
    return text;
}

}  // namespace

int ClgfCreateCSV(const GraphStructure &g) {
    ClgfMemoryFile out;
    FILE *f = out.file();
    if (!f) {
        LibMessage("GRAPH_NOT_DRAWN", g.output_file.c_str());
        return CLGF_FAILED;
    }
    const GraphTraceSet &m = g.main;
    std::fprintf(f, "Vantrel Export Graph V9.2\n");
    std::fprintf(f, "Time Period: From %s To %s\n", csv_time(g.period_start, "%a %b %d %H:%M %Z %Y").c_str(),
                 csv_time(g.period_end, "%a %b %d %H:%M %Z %Y").c_str());
    std::fprintf(f, "Host Name: %s,\n", g.host_name.c_str());
    std::fprintf(f, "Main Overlay: %s\n", m.title.c_str());
    // Without an overlay the title is one blank, as the graph window writes it.
    std::fprintf(f, "Additional Overlay: %s\n", g.has_overlay ? g.overlay.title.c_str() : " ");
    std::fprintf(f, "Time");
    for (const std::string &n : m.names) std::fprintf(f, ",  %s", n.c_str());
    if (g.has_overlay) std::fprintf(f, ",  %s", g.overlay.names[0].c_str());
    std::fprintf(f, "\n");
    for (int i = 0; i < g.points; ++i) {
        std::fprintf(f, "%s", csv_time(g.period_start + static_cast<std::time_t>(i) * 60, "%m/%d/%Y %H:%M:%S").c_str());
        for (int k = 0; k < m.count; ++k) {
            // Each trace's own share of the stack.
            const float v = k + 1 < m.count ? m.values[k][i] - m.values[k + 1][i] : m.values[k][i];
            std::fprintf(f, ",  %6.2f", static_cast<double>(v));
        }
        if (g.has_overlay) std::fprintf(f, ",  %6.2f", static_cast<double>(g.overlay_values[i]));
        std::fprintf(f, "\n");
    }
    return ClgfWriteGraphFile(g.output_file, out.Take());
}
