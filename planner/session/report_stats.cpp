// The node and class statistics sections: system statistics, class
// statistics of a node, one figure of every class on every node, working
// sets and the response-time breakdown.
#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "cs_session.h"
#include "lib_message.h"
#include "report_print.h"

using rpt::Out;

// Prints statistics sections as fixed-width text by walking linked lists: the nodes, the classes
// of a node and the subclasses of a class. Each routine writes a title and heading, then formats
// rows straight from the records, turning times held in milliseconds into seconds. They share the
// global line_no, which the class, cluster and working-set sections set to zero at a heading and
// compare with a row limit; past it they close the page with a rule and go on only if rpt::More
// agrees. The system and response-time sections only add to it. The cluster and response-time
// sections also split wide tables into groups of columns, one table after another.
int CsPrintSystemStats(FILE *file, CsNode *node, int all_nodes, void *viewer) {
    if (viewer)
        Out(file, "\n\nSystem Statistics\n\n");
    else
        LibPageTitle(file, "System Statistics", 0, nullptr);
    WriteOutBuffer(file, 0, "                    CPU             True IO   Hard Flt  Soft Flt  Mem   \n");
    WriteOutBuffer(file, 0, "Hostname            Util%   Thrpt   Rate      Rate      Rate      Util%  Elapse\n");
    WriteOutBuffer(file, 0, "------------------  -----   ------  --------  --------  --------  ------ ------\n");
    line_no += 3;
    // The period measured: a node read from a base file solves over one
    // second and keeps the measured period beside it.
    for (CsNode *n = node; n; n = all_nodes ? n->Next() : nullptr)
        Out(file, "%-19s %-5.2f %8.1f %9.1f %9.1f %9.1f %7.2f %6.0f\n", n->name ? n->name : "", n->cpu_util,
            n->arrival_rate, n->node_io_rate, n->paging_io_rate, n->soft_fault_rate, n->memory_util,
            (n->measured_elapsed_time > 0.0 ? n->measured_elapsed_time : n->elapsed_time) / 1000.0);
    if (viewer) Out(file, "\n\n");
    return 1;
}

namespace {

// The order matters: the enumerators, 0 to 3, index the heading table in stats_header. The class
// layouts show CPU per transaction and I/O, the model layouts the processor queue; the vms ones
// add think time.
enum StatsLayout { stats_class_other, stats_model_other, stats_class_vms, stats_model_vms };

// Prints the title, three heading lines and the rule. It leaves line_no to the caller, which sets
// it to zero before each call, and is called again at the top of each further page.
void stats_header(FILE *file, StatsLayout layout, const std::string &rule, void *viewer) {
    LibPageTitle(file, "Class Information", 100, viewer);
    // One row per StatsLayout value, in the enum's order. The lines are themselves formats, so
    // "%%CPU" comes out as "%CPU"; printing them through "%s" would show both signs.
    static const char *const lines[4][3] = {
        {"                       Avg     Thrpt   %%CPU   Average    Avg   \n",
         "  Class               Elpsed  (trans   Util  CPU/trans  # I/O  \n",
         "   Subclass     Pop   (sec)    /sec)         (msec)     /trans \n"},
        {"                         Avg         Thrpt    %%CPU    Avg      \n",
         "  Class                  Elpsed     (trans    Util     CPU     \n",
         "   Subclass      Pop     (sec)       /sec)             Qlen    \n"},
        {"                       Avg      Avg     Thrpt   %%CPU   Average    Avg    Avg   \n",
         "  Class               Resp     Think   (trans   Util  CPU/trans  # I/O  # PF   \n",
         "   Subclass     Pop   (sec)    (sec)    /sec)         (msec)     /trans /trans \n"},
        {"                         Avg       Average      Thrpt    %%CPU     Avg     \n",
         "  Class                  Resp       Think      (trans    Util     CPU     \n",
         "   Subclass      Pop     (sec)      (sec)       /sec)             Qlen    \n"},
    };
    for (const char *line : lines[layout]) Out(file, line, 0);
    Out(file, "%s\n", rule.c_str());
}

// A class row's values; `marked` puts "*" after the figures a class of a
// type other than 1 is marked by.
void stats_class_values(FILE *file, StatsLayout layout, const CsNode *node, const CsClass *c, bool marked) {
    // Both times are held in milliseconds and print in seconds, so 2500 becomes 2.5.
    const double rt = c->response_time / 1000.0, think = c->w.think_time / 1000.0;
    const double cpu = CsUnnormalizeCpu(node, c, c->w.cpu_time);
    const bool sat = c->saturated != 0;
    // The two formats of a layout take the same arguments and have the same width: the marked one
    // puts "*" where the other has a blank. A change to one must be made in the other, and in the
    // rule positions in CsPrintStats. The string from rpt::Response is a temporary that lives
    // until the end of the Out statement, so its c_str() must not be kept.
    switch (layout) {
    case stats_class_other:
        Out(file, marked ? "%4.0f  %s* %6.2f* %5.1f  %8.1f  %6.1f  \n" : "%4.0f  %s  %6.2f  %5.1f  %8.1f  %6.1f  \n",
            c->w.user_count, rpt::Response("%7.2f", rt, sat).c_str(), c->arrival_rate, c->cpu_util, cpu,
            c->w.total_io);
        break;
    case stats_model_other:
        Out(file, marked ? "%5.0f  %s*  %9.3f* %5.1f  %9.3f  \n" : "%5.0f  %s   %9.3f  %5.1f  %9.3f  \n",
            c->w.user_count, rpt::Response("%9.3f", rt, sat).c_str(), c->arrival_rate, c->cpu_util, c->rate2);
        break;
    case stats_class_vms:
        Out(file,
            marked ? "%4.0f  %s* %7.2f* %6.2f* %5.1f  %8.1f  %6.1f  %5.1f  \n"
                   : "%4.0f  %s  %7.2f  %6.2f  %5.1f  %8.1f  %6.1f  %5.1f  \n",
            c->w.user_count, rpt::Response("%7.2f", rt, sat).c_str(), think, c->arrival_rate, c->cpu_util, cpu,
            c->w.total_io, c->w.total_pf_io);
        break;
    case stats_model_vms:
        Out(file, marked ? "%5.0f  %s* %10.3f* %9.3f* %5.1f  %9.3f  \n" : "%5.0f  %s  %10.3f  %9.3f  %5.1f  %9.3f  \n",
            c->w.user_count, rpt::Response("%9.3f", rt, sat).c_str(), think, c->arrival_rate, c->cpu_util,
            c->rate2);
        break;
    }
}

// A subclass row's values. The class-data rows carry the subclass's own
// utilisation, so each column under the heading is filled and the figures
// after it stay under their headings.
void stats_subclass_values(FILE *file, StatsLayout layout, const CsNode *node, const CsSubclass *s) {
    const double rt = s->response_time / 1000.0, think = s->w.think_time / 1000.0;
    // The conversion goes by the owning class, as CsUnnormalizeCpu takes a class and not a
    // subclass.
    const double cpu = CsUnnormalizeCpu(node, s->owning_class, s->w.cpu_time);
    const bool sat = s->saturated != 0;
    // A subclass shows no population: a blank padded to 4 or 5 characters stands where the class
    // row prints user_count, which keeps the later columns in line.
    switch (layout) {
    case stats_class_other:
        Out(file, "%4s  %s  %6.2f  %5.1f  %8.1f  %6.1f  \n", " ", rpt::Response("%7.2f", rt, sat).c_str(),
            s->arrival_rate, s->cpu_util, cpu, s->w.total_io);
        break;
    case stats_model_other:
        Out(file, "%5s  %s   %9.3f  %5.1f  %9.3f  \n", " ", rpt::Response("%9.3f", rt, sat).c_str(), s->arrival_rate,
            s->cpu_util, s->rate2);
        break;
    case stats_class_vms:
        Out(file, "%4s  %s  %7.2f  %6.2f  %5.1f  %8.1f  %6.1f  %5.1f  \n", " ", rpt::Response("%7.2f", rt, sat).c_str(),
            think, s->arrival_rate, s->cpu_util, cpu, s->w.total_io, s->w.total_pf_io);
        break;
    case stats_model_vms:
        Out(file, "%5s  %s  %10.3f  %9.3f  %5.1f  %9.3f  \n", " ", rpt::Response("%9.3f", rt, sat).c_str(), think,
            s->arrival_rate, s->cpu_util, s->rate2);
        break;
    }
}

}  // namespace

// Prints one row for each class and subclass that has transactions, then the node's total. Answers
// 0 when there is no node, no class or no total record, and 1 otherwise, also when the reader
// stops at a page end; the total is then left out.
int CsPrintStats(FILE *file, CsNode *node, int data_kind, void *viewer) {
    if (!node || !node->classes) return 0;
    const int rows = rpt::RowsPerPage(10, 50);
    const bool vms = rpt::IsVms(node);
    // A data_kind of 1 picks the class-data layouts, any other value the model ones.
    const StatsLayout layout = data_kind == 1 ? (vms ? stats_class_vms : stats_class_other)
                                              : (vms ? stats_model_vms : stats_model_other);
    std::string rule;
    // The positions follow the row formats. In stats_class_other the name takes columns 0 to 14,
    // the population 15 to 18, two blanks 19 and 20, and the response 21 to 27, so 14 and 20 are
    // the last blanks before a column. Widening a field means moving every later position.
    switch (layout) {
    case stats_class_other: rule = rpt::Rule(HOR_LINE, {0, 14, 20, 29, 37, 44, 54}, 62); break;
    case stats_model_other: rule = rpt::Rule(HOR_LINE, {0, 14, 21, 33, 44, 51}, 62); break;
    case stats_class_vms: rule = rpt::Rule(HOR_LINE, {0, 14, 20, 29, 38, 46, 53, 63, 71}, 78); break;
    case stats_model_vms: rule = rpt::Rule(HOR_LINE, {0, 14, 21, 32, 44, 55, 62}, 73); break;
    }
    line_no = 0;
    stats_header(file, layout, rule, viewer);
    bool printed = false;
    // Counts the row; at a page end starts the next page. False: stop.
    auto next_row = [&] {
        // The test uses the count before this row is added. At a page end the count goes back to
        // zero after the increment, so the row that opens the new page is not counted.
        if (line_no++ > rows) {
            Out(file, "%s\n", rule.c_str());
            if (!rpt::More()) return false;
            line_no = 0;
            stats_header(file, layout, rule, viewer);
            printed = false;
        }
        // Set on every path that lets a row print, a fresh page included, so after the loops it is
        // false only if the node had no row at all.
        printed = true;
        return true;
    };
    for (const CsClass *c = node->classes; c; c = c->Next()) {
        // Passes over the subclasses too, since the whole class is left here.
        if (c->w.transactions <= 0) continue;
        if (!next_row()) return 1;
        Out(file, " %-12s  ", rpt::Cut(rpt::ClassName(c), 12).c_str());
        // A class without a definition record is never marked.
        stats_class_values(file, layout, node, c, c->class_def && c->class_def->class_type != 1);
        for (const CsSubclass *s = c->subclasses; s; s = s->Next()) {
            if (s->w.transactions <= 0) continue;
            if (!next_row()) return 1;
            Out(file, "  %-12s ", s->name ? s->name : "");
            stats_subclass_values(file, layout, node, s);
        }
    }
    if (!node->total_class) return 0;
    // With rows above it the total needs a rule of its own; without them the heading's rule is
    // already directly above.
    if (printed)
        Out(file, "%s\n  T o t a l    ", rule.c_str());
    else
        Out(file, "  T O T A L    ");
    stats_class_values(file, layout, node, node->total_class, false);
    return 1;
}

namespace {

// The figure of a value code of a class or subclass record.
template <typename Record>
double stats_figure(const Record *r, int code) {
    // Classes and subclasses name these fields alike, so one template reads both. An unlisted code
    // gives 0.0, and in the cluster table a row of zeros prints only if the class or subclass has
    // no steady state.
    switch (code) {
    case 1: return r->cpu_util;
    case 2: return r->arrival_rate;
    case 3: return r->response_time / 1000.0;
    case 4: return r->rate2;
    case 13: return r->w.mpl;
    default: return 0.0;
    }
}

// Matches by name because the same class may stand at different places in two nodes' lists.
// Answers null if the node lacks it, which the caller prints as zero.
const CsClass *stats_class_named(const CsNode *node, const char *name) {
    for (const CsClass *c = node->classes; c; c = c->Next())
        if (CsSameName(c->name, name)) return c;
    return nullptr;
}

// Takes a null class, since the caller passes on the null of a node that lacks the class.
const CsSubclass *stats_subclass_named(const CsClass *cls, const char *name) {
    for (const CsSubclass *s = cls ? cls->subclasses : nullptr; s; s = s->Next())
        if (CsSameName(s->name, name)) return s;
    return nullptr;
}

// Whether some class or subclass of the node has no steady state.
bool stats_any_saturated(const CsNode *node) {
    for (const CsClass *c = node->classes; c; c = c->Next()) {
        if (c->saturated) return true;
        for (const CsSubclass *s = c->subclasses; s; s = s->Next())
            if (s->saturated) return true;
    }
    return false;
}

}  // namespace

// Prints the figure of one code, a row per class or subclass and a column per node. Nodes with a
// negative node_state are left out. Answers 0 if the reader stops at a page end within a group,
// and 1 if they stop between groups or the table is complete.
int CsPrintClusterStats(FILE *file, CsNode *first, int /*flag*/, int code, const char *title, void *viewer) {
    const int rows = rpt::RowsPerPage(3, 55);
    line_no = 0;
    const int columns = rpt::Columns(10, 6);
    std::string full(1024, '-');
    full[5] = ' ';
    // Row labels take 19 characters and each cell ten, so the blanks fall at 19, 29, 39 and so on,
    // between the columns.
    for (int p = 19; p <= 19 + 10 * columns; p += 10) full[p] = ' ';
    const bool marked_code = code == 2 || code == 3;
    CsNode *start = first;
    while (start && start->node_state < 0) start = start->Next();
    bool first_group = true;
    while (start) {
        if (!first_group && !rpt::More()) return 1;
        first_group = false;
        // Collects up to a screen's width of nodes and leaves n at the next usable one. Skipping
        // the unusable nodes after the group makes start null when only those remain, so no empty
        // group is begun and group.front() below has a node to give.
        std::vector<CsNode *> group;
        CsNode *n = start;
        for (; n && static_cast<int>(group.size()) < columns; n = n->Next())
            if (n->node_state >= 0) group.push_back(n);
        while (n && n->node_state < 0) n = n->Next();
        // Cut to the group's width: three nodes give 20 + 30 = 50 characters. It is a copy, so the
        // later change to full shows only in the groups after this one.
        const std::string rule = full.substr(0, 20 + 10 * group.size());
        auto heading = [&] {
            LibPageTitle(file, title, 100, viewer);
            Out(file, "  No   Class/subcls ");
            for (CsNode *g : group) Out(file, " %-8.8s ", g->name ? g->name : "");
            Out(file, "\n%s\n", rule.c_str());
            line_no += 4;
        };
        heading();
        bool printed = false;
        auto end_row = [&] {
            Out(file, " \n");
            ++line_no;
            printed = true;
            // Tested after the row is printed, so a page can end on the last row. The new heading
            // then clears printed, and the total follows it without a second rule.
            if (line_no > rows) {
                Out(file, "%s\n", rule.c_str());
                if (!rpt::More()) return false;
                line_no = 0;
                heading();
                printed = false;
            }
            return true;
        };
        // A response time or a processor queue of a workload without a
        // steady state shows SAT (its queue grows without bound).
        const bool flagged_code = code == 3 || code == 4;
        // Makes ten characters: a blank, the value in eight and a blank, which "*" replaces for a
        // marked class so that the width stays the same.
        auto cell = [&](double value, bool mark, bool saturated = false) {
            std::string text(1, ' ');
            text.append(rpt::Response("%8.3f", value, saturated && flagged_code));
            text.push_back(' ');
            if (mark) text.back() = '*';
            Out(file, "%s", text.c_str());
        };
        int k = 1;
        // The rows and their numbers come from the group's first node; the other nodes are matched
        // to them by name. k also advances past classes that print nothing, so a number is the
        // class's place in that list: if the second class is idle, the rows read 1, 3.
        for (const CsClass *c = group.front()->classes; c && k <= nclass; c = c->Next(), ++k) {
            // A class without a steady state keeps its row, whatever its
            // figures: it is there and served nothing.
            std::vector<const CsClass *> same;
            // Summed over this group's nodes only, so a class can have a row in one group and none
            // in the next.
            double sum = 0;
            bool any_saturated = false;
            for (CsNode *g : group) {
                same.push_back(stats_class_named(g, c->name));
                if (!same.back()) continue;
                sum += stats_figure(same.back(), code);
                any_saturated |= same.back()->saturated != 0;
            }
            if (sum > 0 || any_saturated) {
                Out(file, " %3d  %-12s ", k, rpt::Cut(rpt::ClassName(c), 12).c_str());
                // same has one entry per node of the group, null where the class is absent, so
                // each value lands under its own node.
                for (const CsClass *s : same)
                    cell(s ? stats_figure(s, code) : 0.0,
                         marked_code && s && s->class_def && s->class_def->class_type != 1, s && s->saturated);
                if (!end_row()) return 0;
            }
            // Code 13 is shown for classes only.
            if (code == 13) continue;
            for (const CsSubclass *sub = c->subclasses; sub; sub = sub->Next()) {
                double subsum = 0;
                std::vector<double> values;
                std::vector<bool> saturated;
                for (const CsClass *s : same) {
                    const CsSubclass *found = stats_subclass_named(s, sub->name);
                    values.push_back(found ? stats_figure(found, code) : 0.0);
                    saturated.push_back(found && found->saturated);
                    subsum += values.back();
                }
                // As with classes, a subclass whose figures add up to nothing keeps its row only
                // if it has no steady state on some node of the group.
                if (subsum <= 0 && std::find(saturated.begin(), saturated.end(), true) == saturated.end()) continue;
                Out(file, "       %-12s", sub->name ? sub->name : "");
                for (std::size_t i = 0; i < values.size(); ++i) cell(values[i], false, saturated[i]);
                if (!end_row()) return 0;
            }
        }
        if (printed) Out(file, "%s\n", rule.c_str());
        Out(file, "  %-17s", code == 1 ? "   T o t a l   " : "  O v e r a l l ");
        // The node's queue holds every class's, its response the interactive
        // ones' (whose total carries their saturation).
        for (CsNode *g : group)
            cell(g->total_class ? stats_figure(g->total_class, code) : 0.0, false,
                 g->total_class && (g->total_class->saturated || (code == 4 && stats_any_saturated(g))));
        Out(file, "\n\n");
        full[5] = '-';
        start = n;
    }
    return 1;
}

// Starts a page of the working-set table. It blanks position 5 in the caller's rule, which must
// therefore be longer than that, so the rules the caller prints later have the same gap between
// number and name. The caller adds the heading's lines to line_no after each call.
void CsPrintHeader(FILE *file, void *viewer, std::string &rule) {
    line_no = 0;
    LibPageTitle(file, "User Class Information", 100, viewer);
    Out(file, "\n");
    rule[5] = ' ';
    Out(file, "                     Total    Private    Global   Average            \n");
    Out(file, "                    Working   Working   Working  Priority   Memory   \n");
    Out(file, "  No   Class Name     Set       Set       Set      Level    MB       \n");
    Out(file, "%s\n", rule.c_str());
}

// A node that is not VMS prints nothing and still answers 1; 0 means no node, or that the reader
// stopped at a page end.
int CsPrintWorkingSet(FILE *file, CsNode *node, void *viewer) {
    if (!node) return 0;
    if (!rpt::IsVms(node)) return 1;
    const int rows = rpt::RowsPerPage(10, 50);
    std::string rule = rpt::Rule(HOR_LINE, {0, 18, 28, 38, 48, 58, 68}, 69);
    CsPrintHeader(file, viewer, rule);
    line_no += 5;
    int number = 0;
    for (const CsClass *c = node->classes; c; c = c->Next()) {
        // Counted before idle classes are skipped, so the number printed is the class's place in
        // the node's list.
        ++number;
        if (c->w.transactions <= 0) continue;
        if (line_no > rows) {
            Out(file, "%s\n", rule.c_str());
            if (!rpt::More()) return 0;
            CsPrintHeader(file, viewer, rule);
            line_no += 5;
        }
        const double total = c->w.private_pages + c->w.global_pages;
        Out(file, " %3d  %-12s ", number, rpt::Cut(rpt::ClassName(c), 12).c_str());
        // The set columns show plain page counts, but memory takes only the gwso share of the
        // global pages, times the mpl, at 2048 pages to the megabyte. With mpl 4, 1000 private and
        // 500 global pages and gwso 0.5, the total set is 1500 and memory is 4 * (1000 + 250) /
        // 2048 = 2.44, printed as 2.
        Out(file, "%8.0f  %8.0f  %8.0f  %8.0f  %8.0f  \n", total, c->w.private_pages, c->w.global_pages, c->w.priority,
            c->w.mpl * (c->w.private_pages + c->w.global_pages * node->gwso) / 2048.0);
        ++line_no;
    }
    Out(file, "%s\n", rule.c_str());
    return 1;
}

namespace {

// A template because the disk, server and software-server lists are walked alike through Next()
// and stats. An empty list gives zeros.
template <typename Entry>
std::array<double, 2> stats_entry_sums(const Entry *first) {
    std::array<double, 2> sums{0.0, 0.0};   // residence (field 3), wait (field 4)
    for (const Entry *e = first; e; e = e->Next()) {
        sums[0] += e->stats[3];
        sums[1] += e->stats[4];
    }
    return sums;
}

// A class's entries' residences and waits, by kind of entry.
struct StatsEntrySums {
    std::array<double, 2> disks, servers, sservers;
};

}  // namespace

// Prints a column per class and a row per part of the response time, in as many groups of columns
// as the classes need. The node must not be null. Answers 0 if the reader stops between groups.
int CsPrintNodeRtBreakdown(CsNode *node, FILE *file, void *viewer) {
    const int columns = rpt::Columns(7, 4);
    std::string full(1024, '-');
    full[0] = ' ';
    // The label takes 19 characters and each column 15, so the last blank needed is at 18 + 15 *
    // columns. The bound reaches it from four columns on: for four, both are 78.
    for (int p = 18; p <= 17 * columns + 10; p += 15) full[p] = ' ';
    const CsClass *start = node->classes;
    int remaining = nclass;
    // Ends at nclass classes or at the end of the list, whichever comes first. Each pass must take
    // at least one class, or remaining and start would not move.
    while (remaining > 0 && start) {
        std::vector<const CsClass *> group;
        const CsClass *c = start;
        for (; c && static_cast<int>(group.size()) < std::min(remaining, columns); c = c->Next()) group.push_back(c);
        const std::size_t n = group.size();
        LibPageTitle(file, "Response/Wait Time Breakdown ", 100, viewer);
        const std::string rule = full.substr(0, 19 + 15 * n);
        Out(file, "\n  %-15s  ", "Node");
        Out(file, " %-12s ", node->name ? node->name : "");
        // Pads the node line to the width of the class columns, 15 * n. The name takes 14, so one
        // class needs one blank more, and three need 15 + 16 to make 45.
        if (n >= 2) {
            for (std::size_t i = 0; i + 2 < n; ++i) Out(file, " %-12s  ", "");
            Out(file, "  %-12s  ", "");
        } else {
            Out(file, " ");
        }
        Out(file, "\n%s\n", rule.c_str());
        Out(file, "  %-15s  ", "Class");
        for (const CsClass *g : group) Out(file, " %-12s  ", rpt::ClassName(g));
        Out(file, "\n%s", rule.c_str());
        // Each class's disk, server and software-server residences and
        // waits, each pair summed in one walk of its entries.
        std::vector<StatsEntrySums> sums;
        for (const CsClass *g : group)
            sums.push_back({stats_entry_sums(g->disks), stats_entry_sums(g->servers), stats_entry_sums(g->sservers)});
        // The row functions get only the class, so its sums are found by its place in the group.
        // The class must come from this group, and sums must not change once rows are printed, as
        // a reference into it is handed out.
        const auto sums_of = [&](const CsClass *g) -> const StatsEntrySums & {
            return sums[static_cast<std::size_t>(std::find(group.begin(), group.end(), g) - group.begin())];
        };
        // The response times and waits of a class without a steady state
        // show SAT; its fixed software delay stays a figure.
        // Each cell is Out(" %s  ") of Response("%12.3f"), made without a
        // format read.
        std::string cell;
        // Each row begins with its newline instead of ending with one, as do the rules between
        // pairs, so the last line stays open until the closing rule. Values are milliseconds,
        // divided here for every row; a new row should pass its figure undivided.
        auto row = [&](const char *label, auto value, bool response = true) {
            Out(file, "\n  %-15s  ", label);
            for (const CsClass *g : group) {
                cell.assign(1, ' ');
                rpt::AppendResponse(cell, 12, 3, value(g) / 1000.0, response && g->saturated);
                cell += "  ";
                rpt::Put(file, cell);
            }
        };
        auto pair = [&](const char *rt, const char *wt, auto first, auto second) {
            row(rt, first);
            row(wt, second);
            Out(file, "\n%s", rule.c_str());
        };
        pair("Total RT", "Total WT", [](const CsClass *g) { return g->response_time; },
             [](const CsClass *g) { return g->stat5; });
        pair("CPU RT", "CPU WT", [](const CsClass *g) { return g->breakdown[CS_RT_CPU]; },
             [](const CsClass *g) { return g->breakdown[CS_RT_CPU_WAIT]; });
        pair("Disk RT", "Disk WT", [&](const CsClass *g) { return sums_of(g).disks[0]; },
             [&](const CsClass *g) { return sums_of(g).disks[1]; });
        pair("Server RT", "Server WT", [&](const CsClass *g) { return sums_of(g).servers[0]; },
             [&](const CsClass *g) { return sums_of(g).servers[1]; });
        pair("Adapter RT", "Adapter WT", [](const CsClass *g) { return g->breakdown[CS_RT_ADAPTER]; },
             [](const CsClass *g) { return g->breakdown[CS_RT_ADAPTER_WAIT]; });
        pair("Network RT", "Network WT", [](const CsClass *g) { return g->breakdown[CS_RT_NET]; },
             [](const CsClass *g) { return g->breakdown[CS_RT_NET_WAIT]; });
        pair("C/S RT", "C/S WT", [&](const CsClass *g) { return sums_of(g).sservers[0]; },
             [&](const CsClass *g) { return sums_of(g).sservers[1]; });
        // The delay the model run charged the class (its system load over its
        // locks, its subclasses' included), as the response time holds it.
        row("Software Delay", [](const CsClass *g) { return g->breakdown[CS_RT_SOFTWARE_DELAY]; }, false);
        Out(file, "\n%s\n", rule.c_str());
        line_no += 20;
        remaining -= static_cast<int>(n);
        start = c;
        // Asks only when another group follows, so a table that fits in one group ends without a
        // question here.
        if (remaining > 0 && start && !rpt::More()) return 0;
    }
    return 1;
}

// Prints the breakdown of each node in the list, asking after each one, the last included, whether
// to go on. With no hosts it shows a message and answers 0 before the list is touched.
int CsPrintRtBreakdown(FILE *file, void *viewer, CsScenarioList *list) {
    if (nhosts < 1) {
        LibMessage("NO_DATA");
        return 0;
    }
    for (CsNode *n = list->nodes; n; n = n->Next()) {
        CsPrintNodeRtBreakdown(n, file, viewer);
        if (!rpt::More()) break;
    }
    return 1;
}
