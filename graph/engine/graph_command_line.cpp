// The graph generator's command line.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "lib_dates.h"
#include "lib_memory.h"
#include "tezo_graph.h"

namespace {

// Ties a row of kGraphOptions to its case in ClgfProcessUNIXCommandLine. A new option needs a
// value here, a row in the table to be recognised and a case in the switch to store its argument.
enum class GraphOpt { Mw, Zkdunix, Begin, End, GraphFile, Width, Height, Item, Overlay, Type, Host, Memory };

struct GraphOptDef {
    GraphOpt id;
    const char *name;
    // How much of the name has to be typed, as unix_option_compare counts it. Where two names
    // share a beginning, a low value lets the earlier row take the short form.
    int minimum;
};

// Tested in this order: "-m" is "-mw", "-me" on "-memory".
constexpr GraphOptDef kGraphOptions[] = {
    {GraphOpt::Mw, "-mw", 2},          {GraphOpt::Zkdunix, "-zkdunix", 4}, {GraphOpt::Begin, "-begin", 1},
    {GraphOpt::End, "-end", 1},        {GraphOpt::GraphFile, "-graph_file", 3}, {GraphOpt::Width, "-width", 1},
    {GraphOpt::Height, "-height", 4},  {GraphOpt::Item, "-item", 1},    {GraphOpt::Overlay, "-overlay", 1},
    {GraphOpt::Type, "-type", 1},      {GraphOpt::Host, "-host", 4},    {GraphOpt::Memory, "-memory", 2},
};

// Allocates the larger of `room` and the text with its terminator, so a longer text is never cut
// and a short one still gets a buffer of the agreed size. The terminator itself is not copied: the
// end of the string rests on LibValloc handing out zeroed memory. The caller owns the result and
// releases it with LibVfree.
char *graph_copy(const std::string &text, std::size_t room = 0) {
    const std::size_t size = std::max(room, text.size() + 1);
    auto *copy = static_cast<char *>(LibValloc(size));
    std::memcpy(copy, text.c_str(), text.size());
    return copy;
}

// The format may hold at most one %s. Formats without one simply ignore `word`, which is why it
// can default to an empty string.
int graph_usage_failure(const char *format, const char *word = "") {
    std::printf(format, word);
    tezo_help();
    return CLGF_USAGE;
}

// A period time: "DD-MMM-YYYY:HH:MM:SS" or without the seconds.
bool graph_time(const char *text, std::tm **slot) {
    std::tm t{};
    t.tm_isdst = -1;
    if (!LibComposeTimeStructFromString(&t, text, LIB_TIME_DAY_SECONDS)) {
        // Starts again from a blank structure, so that fields filled in by the failed first
        // attempt cannot leak into the reading without seconds.
        t = std::tm{};
        t.tm_isdst = -1;
        if (!LibComposeTimeStructFromString(&t, text, LIB_TIME_DAY_MINUTES)) return false;
    }
    // Set again after parsing, so that mktime itself works out whether daylight saving time
    // applies on that date.
    t.tm_isdst = -1;
    // The old time is released only once the new text has been read; on a failure the slot keeps
    // what it had.
    LibVfree(slot);
    *slot = static_cast<std::tm *>(LibValloc(sizeof(std::tm)));
    **slot = t;
    return true;
}

}  // namespace

void tezo_help() {
    std::printf("tezo_graph accepts the following command line options:\n\n");
    std::printf("-mw <filename>                 (MeasureWare data file)\n");
    std::printf("-zkdunix <filename>            (Vantrel Ruzidoz for UNIX data file)\n");
    std::printf("-begin <DD-MMM-YYYY:HH:MM:SS>\n");
    std::printf("-end   <DD-MMM-YYYY:HH:MM:SS>\n\n");
    std::printf("-graph <filename>              (output graph file)\n");
    std::printf("-type  <CSV|JPG|GIF|PS>        (graph file type)\n");
    std::printf("-item  <graphname>             (graph name string)\n");
    std::printf("-overlay <overlayname>         (overlay name string)\n\n");
}

// Splits a size into number and unit by cutting the unit's letters off the end: "20cm" gives 20
// and DI_GRAPH_CM, "640PIX" gives 640 and DI_GRAPH_PIXEL. A bare "8.5" counts as inches. Text that
// does not start with a number gives 0, as atof reports no error.
double ClgfSizeValue(const std::string &word, int *unit) {
    std::string number = word;
    if (word.find("IN") != std::string::npos || word.find("in") != std::string::npos) {
        *unit = DI_GRAPH_INCH;
        number = word.substr(0, word.size() >= 2 ? word.size() - 2 : 0);
    } else if (word.find("CM") != std::string::npos || word.find("cm") != std::string::npos) {
        *unit = DI_GRAPH_CM;
        number = word.substr(0, word.size() >= 2 ? word.size() - 2 : 0);
    } else if (word.find("PIX") != std::string::npos || word.find("pix") != std::string::npos) {
        *unit = DI_GRAPH_PIXEL;
        number = word.substr(0, word.size() >= 3 ? word.size() - 3 : 0);
    } else {
        *unit = DI_GRAPH_INCH;
    }
    return std::atof(number.c_str());
}

// Fills the request from option and argument pairs, then checks that the required ones are there.
// CLGF_OK means a complete request; help or an empty command line gives CLGF_FAILED, a mistake
// CLGF_USAGE. Options read before a failure stay in the request, so the caller should use it only
// after CLGF_OK.
int ClgfProcessUNIXCommandLine(int argc, char **argv, DiCmdLine *request) {
    LibVfree(&request->host);
    // Allocated before the first return, so the host buffer exists with its full room even when no
    // -host is given.
    request->host = static_cast<char *>(LibValloc(GRAPH_HOST_ROOM));
    if (argc < 2) {
        tezo_help();
        return CLGF_FAILED;
    }
    for (int i = 1; i < argc; ++i) {
        const char *word = argv[i];
        // Help is tested ahead of the table because it takes no argument, whereas the table's
        // options all need one.
        if (unix_option_compare(word, "-help", 4) || unix_option_compare(word, "-?", 1)) {
            tezo_help();
            return CLGF_FAILED;
        }
        const GraphOptDef *opt = nullptr;
        for (const GraphOptDef &o : kGraphOptions)
            if (unix_option_compare(word, o.name, o.minimum)) {
                opt = &o;
                break;
            }
        if (!opt) return graph_usage_failure("\ntezo_graph: unknown option %s\n\n", word);
        if (i + 1 >= argc) return graph_usage_failure("\ntezo_graph: %s requires an argument\n\n", opt->name);
        // The next word is taken as the argument whatever it looks like, even if it starts with a
        // dash. Advancing `i` here keeps the loop from reading it as an option.
        const std::string value = argv[++i];
        switch (opt->id) {
            case GraphOpt::Mw:
                LibVfree(&request->mwa_path);
                request->mwa_path = graph_copy(value);
                request->flags |= DI_FLAG_MWA;
                // The flags add up when both data file options are given, but the program kind is
                // that of the later one.
                request->program_kind = 9;
                break;
            case GraphOpt::Zkdunix:
                LibVfree(&request->zkdunix_path);
                request->zkdunix_path = graph_copy(value);
                request->flags |= DI_FLAG_ZKDUNIX;
                request->program_kind = 3;
                break;
            case GraphOpt::Begin:
            case GraphOpt::End: {
                const bool begin = opt->id == GraphOpt::Begin;
                if (!graph_time(value.c_str(), begin ? &request->start_time : &request->end_time))
                    return graph_usage_failure("\ntezo_graph: cannot read the time %s (DD-MMM-YYYY:HH:MM:SS)\n\n",
                                               value.c_str());
                // The text is stored only after the time was read, so a text set by this loop has
                // its time structure beside it. The checks after the loop test the text and then
                // use the time.
                char **text = begin ? &request->start_time_str : &request->end_time_str;
                LibVfree(text);
                *text = graph_copy(value);
                break;
            }
            case GraphOpt::GraphFile:
                request->graph_file = value;
                request->flags |= DI_FLAG_GRAPH_FILE;
                break;
            // Width and height write the same unit, so the later of the two options decides it for
            // both numbers.
            case GraphOpt::Width: request->graph_width = ClgfSizeValue(value, &request->graph_unit); break;
            case GraphOpt::Height: request->graph_height = ClgfSizeValue(value, &request->graph_unit); break;
            case GraphOpt::Item: request->graph_item = value; break;
            case GraphOpt::Overlay: request->graph_overlay = value; break;
            case GraphOpt::Type:
                // Any other word leaves the type as it was; if no valid type was given before, the
                // check for DI_GRAPH_NO_TYPE after the loop reports it.
                if (value == "CSV" || value == "csv") request->graph_type = DI_GRAPH_CSV;
                else if (value == "PS" || value == "ps") request->graph_type = DI_GRAPH_PS;
                else if (value == "GIF" || value == "gif") request->graph_type = DI_GRAPH_GIF;
                else if (value == "JPG" || value == "jpg") request->graph_type = DI_GRAPH_JPEG;
                break;
            case GraphOpt::Host:
                LibVfree(&request->host);
                request->host = graph_copy(value, GRAPH_HOST_ROOM);
                break;
            case GraphOpt::Memory:
                LibVfree(&request->memory_file);
                request->memory_file = graph_copy(value, DI_PATH_SIZE);
                break;
        }
    }
    if (request->graph_item.empty())
        return graph_usage_failure("\ntezo_graph requires -item to specify graph\nSee the release notes for list of items\n\n");
    if (!(request->flags & DI_FLAG_GRAPH_FILE) || request->graph_file.empty())
        return graph_usage_failure("\ntezo_graph requires -graph to specify output file\n");
    if (request->graph_type == DI_GRAPH_NO_TYPE)
        return graph_usage_failure("\ntezo_graph requires -type to specify graph type\n");
    if (!request->start_time_str) return graph_usage_failure("\ntezo_graph requires -begin to specify the period start\n");
    if (!request->end_time_str) return graph_usage_failure("\ntezo_graph requires -end to specify the period end\n");
    // Works on copies because mktime normalises the structure it is given. A period that starts
    // and ends at the same moment is accepted.
    std::tm a = *request->start_time, b = *request->end_time;
    if (std::mktime(&b) < std::mktime(&a))
        return graph_usage_failure("\ntezo_graph: the period ends before it begins\n");
    return CLGF_OK;
}
