// The model input report: what the queueing model was given for one node
// (its configuration box, each class's population, processor demand and
// I/O, and the visits of each class to each disk). Its two tables also
// close the model detail report.
#include <cstring>
#include <string>
#include <vector>

#include "cs_solved_cells.h"
#include "cs_session.h"
#include "lib_codes.h"
#include "lib_files.h"
#include "lib_message.h"
#include "lib_strings.h"
#include "lib_wholefile.h"
#include "report_print.h"
#include "session_parts.h"

using rpt::Out;

namespace {

// The model name of the node's first adapter on a bus of the type, "NONE"
// without one.
std::string input_adapter_name(CsNode *node, int type) {
    // The list entry may be a reference whose link leads to the real adapter record; without a
    // link the entry itself is that record. A record with no adapter behind it is decoded with
    // type -1 instead of being dereferenced.
    CsAdapter *entry = LibGetAdapter(node->adapters, type, 1);
    if (!entry) return "NONE";
    const auto *adapter = static_cast<const CsAdapter *>(entry->link ? entry->link : entry);
    char name[128] = {};
    LibDecodeAdapterType(adapter->Adapter() ? adapter->Adapter()->adapter_type : -1, type, name);
    return name;
}

}  // namespace

// Prints the configuration box and returns 1 even when it prints nothing, which happens for a null
// node or a negative node_state. With flag 1 the title carries the node's name, otherwise the
// caller's label. It also leaves clu_interconnect set for whatever runs afterwards.
int CsPrintSysConfig(FILE *file, CsScenarioList *list, CsNode *node, const char *label, int flag, void *viewer) {
    if (!node || node->node_state < 0) return 1;
    page_no = 0;
    std::string rule = rpt::Rule(HOR_LINE, {25, 51}, 77);
    // The rule describes three boxes of 25 characters, starting at columns 0, 26 and 52, with a
    // '+' where the rows below put their bars. Columns 25 and 51 stay blank as gaps. A row format
    // must keep these widths: "| %-9s | %-9s |" is 2+9+3+9+2 = 25.
    for (int p : {0, 12, 24, 26, 38, 50, 52, 64, 76}) rule[p] = '+';
    for (std::size_t p = 1; p < rule.size(); ++p)
        if (rule[p] != '+' && rule[p] != ' ') rule[p] = '-';
    char title[CS_DEVICE_NAME_ROOM + 64];
    if (flag == 1)
        std::snprintf(title, sizeof title, "%-6s SYSTEM CONFIGURATION.", node->name ? node->name : "");
    else
        std::snprintf(title, sizeof title, "%s:  SYSTEM CONFIGURATION.", label ? label : "");
    LibPageTitle(file, title, 100, viewer);
    line_no += 9;
    // Memory is held in units of which 2048 make one Mb, so 65536 prints as 32.0. The paged figure
    // is forced to 0.0 when the total is not positive, unless flag is 1.
    const double total = node->total_memory / 2048.0;
    const double paged = (flag == 1 || node->total_memory > 0) ? node->paged_memory / 2048.0 : 0.0;
    const std::string cpu = rpt::Cut(rpt::CpuName(node).c_str(), 8);
    // The interconnect is looked up from the first node of the list when there is a list, and from
    // this node alone otherwise.
    clu_interconnect = LibGetInterConnect(list ? list->nodes : node);
    const char *ic = clu_interconnect == 1 ? "CI" : clu_interconnect == 2 ? "NI" : clu_interconnect == 3 ? "MI" : "NONE";
    // Operating system types 2 and 3 get two boxes instead of three in the adapter and process
    // rows: the CI adapter and server cells are dropped, and a cache size row is added at the end.
    const bool short_rows = node->os_type == 2 || node->os_type == 3;
    Out(file, "\n\n%s\n", rule.c_str());
    Out(file, "| %-9s | %-9s | | %-9s | %-9s | | %-9s | %-9d |\n", "NODE NAME", rpt::Cut(node->name, 9).c_str(),
        "CPU TYPE", cpu.c_str(), "# CPUS", node->ncpu);
    Out(file, "%s\n", rule.c_str());
    if (short_rows)
        Out(file, "| %-9s | %-9s | | %-9s | %-9s |\n", "IC TYPE", ic, "NI ADAPT", input_adapter_name(node, 4).c_str());
    else
        Out(file, "| %-9s | %-9s | | %-9s | %-9s | | %-9s | %-9s |\n", "IC TYPE", ic, "CI ADAPT",
            input_adapter_name(node, 1).c_str(), "NI ADAPT", input_adapter_name(node, 4).c_str());
    Out(file, "%s\n", rule.c_str());
    // A ten-character label takes the blank that normally stands before the bar, so "%-10s|" keeps
    // the same width as "%-9s |".
    Out(file, "| %-10s| %-9s | | %-10s| %-9s | | %-10s| %-9s |\n", "DSSI ADAPT", input_adapter_name(node, 2).c_str(),
        "FDDI ADAPT", input_adapter_name(node, 3).c_str(), "SCSI ADAPT", input_adapter_name(node, 6).c_str());
    Out(file, "%s\n", rule.c_str());
    Out(file, "| %-9s | %-9s | | %-9s | %-6.1f Mb | | %-9s | %-6.1f Mb |\n", "OS VER",
        rpt::Cut(node->os_version, 9).c_str(), "TOTAL MEM",
        total, "PAGED MEM", paged);
    Out(file, "%s\n", rule.c_str());
    const int disks = LibCount(node->disks);
    if (short_rows)
        Out(file, "| %-9s | %-9d | | %-9s | %-9d |\n", "PROCESSES", node->process_count, "DISKS", disks);
    else
        Out(file, "| %-9s | %-9d | | %-9s | %-9d | | %-9s | %-9d |\n", "PROCESSES", node->process_count, "SERVERS",
            LibCount(node->servers), "DISKS", disks);
    Out(file, "%s\n", rule.c_str());
    Out(file, "| %-9s | %-9d | | %-10s| %-9d | | %-9s | %-9.0f |\n", "CLASSES", nclass, "SUBCLASSES", nworkload,
        "ELAPSE(s)", node->elapsed_time / 1000.0);
    // Changed in a copy, because the unmodified rule is still needed for the cache size box, whose
    // closing line is its first 25 characters.
    std::string last = rule;
    last[64] = '-';
    Out(file, "%s\n", last.c_str());
    if (short_rows) {
        Out(file, "| %-10s| %-9.0f |\n", "CACHE SIZE", node->buffer_cache_size);
        Out(file, "%s\n", rule.substr(0, 25).c_str());
    }
    line_no += 15;
    return 1;
}

namespace {

// The rule is changed in place: column 5 is filled for the line above the headings and blanked for
// the line below, where it separates the number from the class name. It is left blank on return
// and filled again at the next page.
void input_stat_header(FILE *file, std::string &rule, const CsNode *node, void *viewer) {
    LibPageTitle(file, "Model Input Information", nclass + 6, viewer);
    rule[5] = '-';
    Out(file, "\n%s\n", rule.c_str());
    rule[5] = ' ';
    if (rpt::IsVms(node)) {
        Out(file, "                             Average     Average     Average    Avg  \n");
        Out(file, "                     Avg    CPU/trans     # I/O       Think     Pri  \n");
        Out(file, "  No   Class Name    MPL     (ms)        / TRANS      (sec)     Lvl  \n");
    } else {
        Out(file, "                             Average     Average   \n");
        Out(file, "                     Avg    CPU/trans     # I/O    \n");
        Out(file, "  No   Class Name    MPL     (ms)        / trans   \n");
    }
    Out(file, "%s\n", rule.c_str());
}

// Both lookups give 0.0 for a centre and class pair that CsSolvedCell rejects, so callers may pass
// a class number that was not found without indexing the tables.
double input_visits(int centre, int k) { return CsSolvedCell(centre, k) ? cl_visits[centre][k] : 0.0; }
double input_services(int centre, int k) { return CsSolvedCell(centre, k) ? cl_services[centre][k] : 0.0; }

// The subclass records whose names head the subclass rows: the node's first
// class's.
std::vector<const CsSubclass *> input_subclasses(const CsNode *node) {
    // Capped at nworkload entries, and empty when the node has no classes. The position in this
    // vector, counted from 1, is the subclass number given to CsModelClass for every class.
    std::vector<const CsSubclass *> subs;
    for (const CsSubclass *s = node->classes ? node->classes->subclasses : nullptr;
         s && static_cast<int>(subs.size()) < nworkload; s = s->Next())
        subs.push_back(s);
    return subs;
}

}  // namespace

// Prints the visits table in groups of disks that fit across the page, leaving out disks this
// node's classes do not visit. Each group repeats all class and subclass rows. Returns 0 as soon
// as rpt::More() refuses to go on, otherwise 1.
int CsPrintInputDev(FILE *file, const char * /*title*/, CsNode *node, int n, void *viewer) {
    const int drives = max_clu_drives;
    const int rows = rpt::RowsPerPage(5, 55);
    const int columns = rpt::Columns(10, 6);
    const char *title = rpt::IsVms(node) ? "True Pf & Disk Visits" : "Disk Visits";
    const std::vector<const CsSubclass *> subs = input_subclasses(node);
    int s = 0;
    CsDeviceRecord *group_start = node->disks;
    line_no = 0;
    bool first_group = true;
    while (s < drives) {
        const int g = s;
        std::vector<int> taken;
        // Disk numbers count from 1, hence the increment before use. Skipped disks use up no
        // column: with six columns and disks 3 and 5 unvisited, the first group is 1, 2, 4, 6, 7,
        // 8 and the next search starts at 9.
        while (s < drives && static_cast<int>(taken.size()) < columns) {
            ++s;
            const int centre = CsCentreDisk(s);
            bool visited = false;
            for (int k = 1; k <= nclass && !visited; ++k) {
                // Class and subclass are both tested, since a class may be solved as a whole or
                // only through its subclasses. One positive visit count is enough to keep the
                // disk.
                if (const int m = CsModelClass(n, k, 0); m > 0) visited = input_visits(centre, m) > 0;
                for (int j = 1; j <= static_cast<int>(subs.size()) && !visited; ++j)
                    if (const int m = CsModelClass(n, k, j); m > 0) visited = input_visits(centre, m) > 0;
            }
            if (visited) taken.push_back(s);
        }
        // The search reached the last disk without finding a visited one, so there is no further
        // group. A node that visits no disk at all prints no table.
        if (taken.empty()) return 1;
        // Built long first so that the fixed gap positions are valid whatever the group size, then
        // cut to 20 characters of row heading plus 10 per disk. Two disks give 40 characters.
        std::string rule(1024, '-');
        for (int p : {0, 5, 19, 29, 39, 49, 59, 69, 79}) rule[p] = ' ';
        rule.resize(20 + 10 * taken.size());
        if (!first_group && !rpt::More()) return 0;
        first_group = false;
        const int m = static_cast<int>(taken.size());
        CsPrintTableHeader(file, title, viewer, m, rule, group_start, taken.data());
        line_no += 5;
        int k = 0;
        for (const CsClass *c = node->classes; c && k < nclass; c = c->Next()) {
            ++k;
            if (line_no > rows) {
                Out(file, "\n");
                if (!rpt::More()) return 0;
                CsPrintTableHeader(file, title, viewer, m, rule, group_start, taken.data());
                line_no += 5;
            }
            Out(file, " %3d  %-12s  ", k, rpt::Cut(rpt::ClassName(c), 12).c_str());
            const int whole = CsModelClass(n, k, 0);
            for (int p : taken) {
                // A class without a figure of its own gets blank cells when subclass rows follow
                // to carry the numbers; with no subclasses it gets 0.00 instead.
                if (whole > 0 || subs.empty())
                    Out(file, "%8.2f  ", whole > 0 ? input_visits(CsCentreDisk(p), whole) : 0.0);
                else
                    Out(file, "%10s", "");
            }
            Out(file, "\n");
            ++line_no;
            int j = 0;
            for (const CsSubclass *sub : subs) {
                ++j;
                if (line_no > rows) {
                    Out(file, "%s\n", rule.c_str());
                    if (!rpt::More()) return 0;
                    CsPrintTableHeader(file, title, viewer, m, rule, group_start, taken.data());
                    line_no += 5;
                }
                Out(file, "       %-12s ", sub->name ? sub->name : "");
                const int part = CsModelClass(n, k, j);
                for (int p : taken) Out(file, "%8.2f  ", part > 0 ? input_visits(CsCentreDisk(p), part) : 0.0);
                Out(file, "\n");
                ++line_no;
            }
        }
        Out(file, "\n");
        // Moves the device record past every disk examined, including skipped ones, so that it
        // stays in step with s. The null test covers a device list shorter than max_clu_drives.
        for (int step = g; step < s && group_start; ++step) group_start = group_start->Next();
    }
    if (!rpt::More()) return 0;
    return 1;
}

// Prints the class table and then the disk visits. A set mask bit leaves a section out: bit 27 the
// class table, bit 28 the disk table. Returns 0 when rpt::More() stops the output, which callers
// can use to end the report.
int CsPrintInputStat(FILE *file, CsScenarioList * /*list*/, CsNode *node, int n, int /*unused*/, void *viewer,
                     int mask) {
    const int rows = rpt::RowsPerPage(9, 50);
    const bool vms = rpt::IsVms(node);
    if (!((static_cast<unsigned>(mask) >> 27) & 1u)) {
        std::string rule = vms ? rpt::Rule(HOR_LINE, {0, 18, 26, 38, 50, 62, 68}, 69)
                               : rpt::Rule(HOR_LINE, {0, 18, 26, 38, 50}, 51);
        input_stat_header(file, rule, node, viewer);
        int k = 0;
        for (const CsClass *c = node->classes; c && k < nclass; c = c->Next()) {
            ++k;
            // The skip comes after k is advanced, so the remaining classes keep the numbers by
            // which CsModelClass knows them.
            if (c->w.mpl <= 0) continue;
            if (line_no++ > rows) {
                Out(file, "\n");
                if (!rpt::More()) return 0;
                input_stat_header(file, rule, node, viewer);
            }
            Out(file, " %3d  %-12s ", k, rpt::Cut(rpt::ClassName(c), 12).c_str());
            const int m = CsModelClass(n, k, 0);
            double demand = 0, io = 0;
            int priority = 0;
            // A class with no transactions still gets its row, with zero demand, I/O and priority.
            if (c->w.transactions > 0) {
                const int cpu = CsCentreProcessor(n);
                // Demand per transaction is service time per visit times visits: 2.5 ms over 4
                // visits prints as 10.00. Priority is rounded to the nearest whole number, so 4.6
                // prints as 5.
                demand = input_services(cpu, m) * input_visits(cpu, m);
                io = c->w.total_io;
                priority = static_cast<int>(c->w.priority + 0.5);
            }
            if (vms)
                Out(file, "%6.2f  %10.2f  %10.3f  %10.3f  %4d  \n", c->w.mpl, demand, io, input_services(1, m) / 1000.0,
                    priority);
            else
                Out(file, "%6.2f  %10.2f  %10.3f  \n", c->w.mpl, demand, io);
        }
        Out(file, "\n");
        ++line_no;
    }
    if (!rpt::More()) return 0;
    if (!((static_cast<unsigned>(mask) >> 28) & 1u) && !CsPrintInputDev(file, " DISK VISITS", node, n, viewer))
        return 0;
    return rpt::More();
}

// Opens the target, prints the box and the tables, then commits the file. Returns 0 when the file
// cannot be opened; a failed commit is reported by message and still returns 1.
int CsWriteInput(const char *path, CsScenarioList *list, CsNode *node, int number, void *viewer, int mask) {
    const std::int16_t kept = cur_node;
    pr_report_name = "MODEL INPUT";
    page_no = 0;
    LibWholeFile out;
    std::string target = path ? path : "";
    if (!view_report) {
        // Targets matching TT are used as given; other names go through LibPutSuffix. The
        // zero-filled buffer has 8 spare bytes, enough for the five characters of the suffix and
        // the terminator.
        if (!LibMatch(target.c_str(), "TT", 2) && !LibMatch(target.c_str(), "TT:", 3)) {
            std::vector<char> name(target.size() + 8, '\0');
            std::memcpy(name.data(), target.data(), target.size());
            LibPutSuffix(name.data(), ".modl");
            target = name.data();
        }
        if (target.empty() || !out.Open(target)) {
            LibMessage("NOOPEN", target.c_str());
            return 0;
        }
        rpt_save_fname = target;
        LibMessage("WRITING", target.c_str());
    }
    // The report opens with its page header also when its box is left out.
    line_no = CS_PAGE_LINES;
    // When viewing, no file was opened, so the printers get a null file along with the viewer.
    FILE *file = view_report ? nullptr : out.file();
    if (!(mask & 1)) CsPrintSysConfig(file, list, node, "MODEL INPUT", 0, viewer);
    // The result is ignored: a report stopped part way is still committed with what was written so
    // far.
    if (rpt::More()) CsPrintInputStat(file, list, node, number, 0, viewer, mask);
    cur_node = kept;
    if (!view_report) {
        if (!out.Commit())
            LibMessage("NOWRITE", target.c_str());
        else
            LibMessage("MDL_WRITTEN", target.c_str());
    }
    TERMINAL = 0;
    return 1;
}
