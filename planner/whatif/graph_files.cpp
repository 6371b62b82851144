// The graph window's files without a display: the DTR results file of a
// saturation run, and the Model Data ASCII File and the saturation listing
// the window writes. Lines and names may be of any length; a field that is
// missing or not a number ("SAT") reads as 0; a figure that is a number
// but not a finite one (nan, inf, or past the range of a double) is damage.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "pl_graph.h"

namespace {

// Fields of a line split at any run of the separators.
std::vector<std::string_view> gfile_fields(std::string_view line, const char *separators) {
    std::vector<std::string_view> out;
    std::size_t at = line.find_first_not_of(separators);
    while (at != std::string_view::npos) {
        const std::size_t end = line.find_first_of(separators, at);
        out.push_back(line.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at));
        at = end == std::string_view::npos ? end : line.find_first_not_of(separators, end);
    }
    return out;
}

// The figures of one file read: the line being read, and the first damage
// met ("line N: ...").
struct GfileFigures {
    long line = 0;
    std::string damage;

    // Field k as a decimal number: 0 when missing or not a number ("SAT").
    double Of(const std::vector<std::string_view> &fields, std::size_t k) {
        if (k >= fields.size()) return 0.0;
        std::string_view text = fields[k];
        while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
        while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
            text.remove_suffix(1);
        if (!text.empty() && text.front() == '+') text.remove_prefix(1);
        double value = 0.0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (end != text.data() + text.size() || (error != std::errc() && error != std::errc::result_out_of_range))
            return 0.0;
        if (error == std::errc() && std::isfinite(value)) return value;
        if (damage.empty())
            damage = "line " + std::to_string(line) + ": the figure \"" + std::string(text.substr(0, 40)) +
                     "\" is not a finite number";
        return 0.0;
    }
    // Reads the next line, counting it.
    bool Next(std::FILE *file, std::string &text) {
        if (!graphReadLine(file, text)) return false;
        ++line;
        return true;
    }
};

std::string gfile_text(const std::vector<std::string_view> &fields, std::size_t k) {
    return k < fields.size() ? std::string(fields[k]) : std::string();
}

// A name as the files hold it: one field, blanks written as "_".
std::string gfile_name(const std::string &name) {
    std::string out = name.empty() ? "_" : name;
    std::replace_if(out.begin(), out.end(), [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; },
                    '_');
    return out;
}

bool gfile_starts(std::string_view line, std::string_view prefix) { return line.substr(0, prefix.size()) == prefix; }

}  // namespace

bool graphReadLine(std::FILE *file, std::string &line) {
    line.clear();
    if (!file) return false;
    char piece[1000];
    bool any = false;
    while (std::fgets(piece, sizeof piece, file)) {
        any = true;
        const std::size_t length = std::strlen(piece);
        line.append(piece, length);
        if (length > 0 && piece[length - 1] == '\n') break;
    }
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    return any;
}

int graphReadDTR(std::FILE *file, GraphDataList &list, std::string &x_title, std::string *damage) {
    graphFreeData(list);
    if (damage) damage->clear();
    if (!file) return 0;
    std::fflush(file);
    std::rewind(file);
    std::string line;
    GfileFigures figures;
    if (figures.Next(file, line) && figures.Next(file, line)) {
        const std::vector<std::string_view> header = gfile_fields(line, ",");
        x_title = gfile_text(header, 3);
        while (figures.damage.empty() && figures.Next(file, line)) {
            const std::vector<std::string_view> f = gfile_fields(line, ",");
            // A row without its step is not a point.
            if (f.size() < 4) continue;
            graphAddSaturationPoint(list, f[0], f[1], f[2],
                                    {figures.Of(f, 3), figures.Of(f, 4), figures.Of(f, 5), figures.Of(f, 6)});
        }
    }
    // The saturation run appends its next rows where it left off.
    std::clearerr(file);
    std::fseek(file, 0, SEEK_END);
    if (!figures.damage.empty()) {
        graphFreeData(list);
        if (damage) *damage = figures.damage;
        return 0;
    }
    graphCountSaturation(list);
    return list.empty() ? 0 : 1;
}

bool graphReadModelData(std::FILE *file, GraphDataList &list, std::string *damage) {
    graphFreeData(list);
    if (damage) damage->clear();
    if (!file) return false;
    std::string line;
    GfileFigures figures;
    figures.line = 1;   // the first line was read by the caller
    figures.Next(file, line);
    const std::string scenario = gfile_starts(line, "! MODELED") ? "MODELED" : "MEASURED";
    figures.Next(file, line);
    const unsigned char model_run = gfile_starts(line, "! Model Run: Yes") ? 1 : 0;
    for (int skip = 4; skip <= 7; ++skip) figures.Next(file, line);
    std::string second;
    while (figures.damage.empty() && figures.Next(file, line)) {
        const std::vector<std::string_view> f = gfile_fields(line, " \t\r");
        // A line without both names starts no record.
        if (f.size() < 2) continue;
        GraphClassRec cls;
        cls.name = std::string(f[1]);
        cls.cpu_util = figures.Of(f, 6);
        cls.throughput = figures.Of(f, 7);
        cls.response = figures.Of(f, 8);
        cls.model_run = model_run;
        const GraphNodeFigures node{figures.Of(f, 2), figures.Of(f, 3), figures.Of(f, 4), figures.Of(f, 5)};
        if (!figures.Next(file, second)) second.clear();
        const std::vector<std::string_view> b = gfile_fields(second, " \t\r");
        for (int k = 0; k < GRAPH_BREAKDOWN; ++k) cls.breakdown[k] = figures.Of(b, static_cast<std::size_t>(k));
        graphAddModelRecord(list, f[0], scenario, node, cls);
    }
    if (figures.damage.empty()) return true;
    graphFreeData(list);
    if (damage) *damage = figures.damage;
    return false;
}

bool graphWriteModelData(std::FILE *file, const GraphDataList &list) {
    if (!file) return false;
    const std::string scenario = list.empty() ? "MEASURED" : list.front().scenario;
    const bool run = !list.empty() && !list.front().classes.empty() && list.front().classes.front().model_run;
    std::fprintf(file, "! Model Results\n! %s Data\n! Model Run: %s\n!\n", gfile_name(scenario).c_str(),
                 run ? "Yes" : "No");
    std::fprintf(file, "!Node      Class                 Disk I/O    HPF     SPF    Mem Util  Cpu Util ThruPut "
                       "Resp Time\n");
    std::fprintf(file, "!      CPU RT      Disk RT     Server RT   Adapter RT    Network RT    C/S RT   Software "
                       "Delay\n");
    std::fprintf(file, "!%s\n", std::string(93, '-').c_str());
    for (const GraphNodeRec &n : list) {
        for (const GraphClassRec &c : n.classes) {
            std::fprintf(file, "%-10s %-20s %8.3f %8.3f %8.3f %8.3f %8.3f %8.3f %8.3f\n", gfile_name(n.name).c_str(),
                         gfile_name(c.name).c_str(), n.disk_io, n.hard_faults, n.soft_faults, n.memory_util,
                         c.cpu_util, c.throughput, c.response);
            std::fprintf(file, "%12.3f %12.3f %12.3f %12.3f %12.3f %12.3f %12.3f\n", c.breakdown[0], c.breakdown[1],
                         c.breakdown[2], c.breakdown[3], c.breakdown[4], c.breakdown[5], c.breakdown[6]);
        }
    }
    return std::ferror(file) == 0;
}

bool graphWriteSaturation(std::FILE *file, const GraphDataList &list, const std::string &x_title) {
    if (!file) return false;
    std::fprintf(file, "!CapacityPlanner\n");
    std::fprintf(file, "!Scenario            Node       Class                 %s          Resp     Util      "
                       "Throughput\n",
                 x_title.c_str());
    std::fprintf(file, "!%s\n", std::string(98, '-').c_str());
    // Rows by point position: the p-th point of each class, counted
    // through its scenarios one after another, for as long as any class
    // has one.
    std::size_t positions = 0;
    for (const GraphNodeRec &n : list)
        for (const GraphClassRec &c : n.classes) {
            std::size_t points = 0;
            for (const GraphScenarioRec &s : c.scenarios) points += s.points.size();
            positions = std::max(positions, points);
        }
    for (std::size_t p = 0; p < positions; ++p) {
        for (const GraphNodeRec &n : list) {
            for (const GraphClassRec &c : n.classes) {
                std::size_t k = p;
                for (const GraphScenarioRec &s : c.scenarios) {
                    if (k >= s.points.size()) {
                        k -= s.points.size();
                        continue;
                    }
                    const GraphPointRec &pt = s.points[k];
                    std::fprintf(file, "%-20s %-10s %-20s %5.1f %15.4f %8.2f %15.5f\n", gfile_name(s.name).c_str(),
                                 gfile_name(n.name).c_str(), gfile_name(c.name).c_str(), pt.x, pt.response,
                                 pt.utilization, pt.throughput);
                    break;
                }
            }
        }
    }
    return std::ferror(file) == 0;
}
