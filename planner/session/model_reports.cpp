// The model reports (summary and detail of a solved list) and the class
// reports (summary and detail of the measured list): each a fixed sequence
// of sections, any of which the section mask leaves out (bit i, section i).
#include <cstdio>
#include <string>
#include <vector>

#include "cs_session.h"
#include "lib_message.h"
#include "report_print.h"
#include "session_parts.h"

namespace {

// A null list counts as having no modelled node, and so does a list whose nodes are all below
// state 0. One node at state 0 or above is enough for a model report.
bool reports_has_modelled_node(const CsScenarioList *list) {
    for (const CsNode *n = list ? list->nodes : nullptr; n; n = n->Next())
        if (n->node_state >= 0) return true;
    return false;
}

// Sections 11 to 17 of both model reports: disk and disk-set configuration
// and the per-class disk and server tables.
void reports_device_sections(FILE *f, CsScenarioList *list, CsNode *node, void *viewer, int mask) {
    auto on = [&](int index) { return !rpt::Masked(mask, index); };
    // Both configuration sections are gated on the list's disks even in a node report, where the
    // rows come from the node's own chain. Without the test a list without disks would still get
    // the heading of an empty table.
    if (on(11) && list->disks) CsPrintDiskConfig(f, node, list->disks, viewer);
    if (on(12) && list->disks) CsPrintDiskSetConfig(f, node, list->disks, viewer);
    // The three disk tables (and the two server tables) walk the class
    // entries once; those the mask leaves out are not filled.
    std::vector<CsClsTable> disks, servers;
    if (on(13)) disks.push_back({"Disk Utilization (%)", 7});
    if (on(14)) disks.push_back({"Disk Throughput (I/O/sec)", 8});
    if (on(15)) disks.push_back({"Disk Wait Time Per Trans (msec)", 9});
    if (on(16)) servers.push_back({"Server Utilization (%)", 10});
    if (on(17)) servers.push_back({"Server Throughput (I/O/sec)", 11});
    // An empty request list means the mask left out the whole group, so the walk over the class
    // entries is skipped. The flag tells the disk group from the server group.
    if (!disks.empty()) CsPrintClsTables(f, list, node, viewer, true, disks);
    if (!servers.empty()) CsPrintClsTables(f, list, node, viewer, false, servers);
}

// Sections run in the order written here, which is the printing order. Their answers are not
// looked at, so a reader who stops one section at a page break ends that section and the next one
// still starts.
void reports_model_summary(FILE *f, CsScenarioList *list, void *viewer, int mask) {
    CsNode *first = list->nodes;
    auto on = [&](int index) { return !rpt::Masked(mask, index); };
    if (on(0)) CsPrintConfig(f, first, 1, viewer);
    if (on(1)) CsPrintSystemStats(f, first, 1, viewer);
    if (on(2)) CsPrintTopUtilDevice(f, viewer, list);
    if (on(3)) CsPrintClusterStats(f, first, 0, 3, "Response Time (sec)", viewer);
    if (on(4)) CsPrintClusterStats(f, first, 0, 1, "CPU Utilization (%)", viewer);
    if (on(5)) CsPrintClusterStats(f, first, 0, 2, "System Throughputs (trans/sec)", viewer);
    if (on(6)) CsPrintDiskStats(f, list, nullptr, 0, viewer);
    if (on(7)) CsPrintChanUtil(f, nullptr, viewer);
    if (on(8)) CsPrintNetStats(f, list, 4, viewer);
    if (on(9)) CsPrintNetStats(f, list, 1, viewer);
    // CsPrintNetStats prints its heading before it looks for rows, so the bridge/router section is
    // asked for when the list has such devices.
    if (on(10) && list->brouters) CsPrintNetStats(f, list, 3, viewer);
    reports_device_sections(f, list, nullptr, viewer, mask);
    if (on(19)) CsPrintRtBreakdown(f, viewer, list);
    if (on(20)) CsPrintServerStats(f, list, viewer);
    if (on(21)) CsPrintClassInfo(f, list->class_defs, viewer);
    if (on(22)) CsPrintClusterCount(f, list, "GLOBAL POPULATION DISTRIBUTION", viewer);
    if (on(23)) CsPrintClusterStats(f, first, 0, 4, "CPU Queue Lengths", viewer);
    if (on(24)) CsPrintClusterStats(f, first, 0, 13, "MPL", viewer);
}

// Bits 1, 6, 7, 11 to 17 and 21 mean the same section here as in the summary. The configuration
// does not: it is bit 0 there and bit 25 here, so a mask made for one report does not carry over
// unchanged.
void reports_model_detail(FILE *f, CsScenarioList *list, CsNode *node, void *viewer, int mask, int number) {
    auto on = [&](int index) { return !rpt::Masked(mask, index); };
    if (on(25)) CsPrintConfig(f, node, 0, viewer);
    if (on(1)) CsPrintSystemStats(f, node, 0, viewer);
    if (on(21)) CsPrintClassInfo(f, list->class_defs, viewer);
    if (on(26)) CsPrintStats(f, node, 0, viewer);
    if (on(6)) CsPrintDiskStats(f, list, node, 0, viewer);
    if (on(7)) CsPrintChanUtil(f, node, viewer);
    reports_device_sections(f, list, node, viewer, mask);
    if (on(18) && rpt::IsVms(node)) CsPrintClsServer(f, "Server Wait Time Per Trans (msec)", list, node, 12, viewer);
    // This call has no mask test of its own. The whole mask goes along instead, together with the
    // node number the caller had current.
    CsPrintInputStat(f, list, node, number, 0, viewer, mask);
}

}  // namespace

// A null node asks for the summary, any other node for its detail. The answer is 0 when there is
// nothing modelled or the output cannot be opened, and 1 once the sections have run, even if the
// reader stopped some of them.
int CsWriteModel(const char *path, CsScenarioList *list, CsNode *node, void *viewer, int mask) {
    if (!reports_has_modelled_node(list)) {
        LibMessage("NO_DATA");
        return 0;
    }
    // The current node number is kept before the sections run and put back after them, so the
    // caller finds it unchanged whatever a section does with it. The detail report also receives
    // this kept value as its number.
    const std::int16_t kept = cur_node;
    page_no = 0;
    rpt::ReportFile out;
    if (!out.Open(path)) return 0;
    // A report opens with its page header whatever its first section, in a
    // file and in the viewer alike.
    line_no = CS_PAGE_LINES;
    pr_report_name = node ? "Model Details" : "Model Summary";
    if (node)
        reports_model_detail(out.file(), list, node, viewer, mask, kept);
    else
        reports_model_summary(out.file(), list, viewer, mask);
    cur_node = kept;
    out.Close("PRED_WRITTEN");
    // The sections test TERMINAL to decide on pauses and page lengths, so it is cleared after the
    // last of them has run and the report is closed.
    TERMINAL = 0;
    return 1;
}

namespace {

// The class report's sections, in printing order; each answers whether the
// report goes on.
void reports_class_sections(FILE *f, CsScenarioList *list, CsNode *node, void *viewer, int mask) {
    const bool has_disks = list->disks != nullptr;
    // The print functions are lambdas without captures, because they must convert to a plain
    // function pointer. Whatever a section needs has to come in through the four arguments, and a
    // condition on the data goes in wanted, worked out when the table is built.
    struct Step {
        int index;
        bool wanted;
        int (*print)(FILE *, CsScenarioList *, CsNode *, void *);
        bool strict;   // the report ends unless the section answered 1
    };
    const Step summary[] = {
        {0, true, [](FILE *f, CsScenarioList *l, CsNode *, void *v) { return CsPrintConfig(f, l->nodes, 1, v); }, true},
        {1, true, [](FILE *f, CsScenarioList *l, CsNode *, void *v) { return CsPrintSystemStats(f, l->nodes, 1, v); },
         true},
        {2, true, [](FILE *f, CsScenarioList *l, CsNode *, void *v) {
             return CsPrintClusterCount(f, l, "Global Population Distribution", v);
         }, false},
        {3, true, [](FILE *f, CsScenarioList *l, CsNode *, void *v) {
             return CsPrintClusterStats(f, l->nodes, 1, 3, "Global Information : Response Time (sec)", v);
         }, false},
        {4, true, [](FILE *f, CsScenarioList *l, CsNode *, void *v) {
             return CsPrintClusterStats(f, l->nodes, 1, 1, "Global Information :  CPU Utilization (%)", v);
         }, false},
        {5, true, [](FILE *f, CsScenarioList *l, CsNode *, void *v) {
             return CsPrintClusterStats(f, l->nodes, 1, 2, "Global Information : System Throughputs (trans/sec)", v);
         }, false},
    };
    const Step detail[] = {
        {11, true, [](FILE *f, CsScenarioList *, CsNode *n, void *v) { return CsPrintConfig(f, n, 0, v); }, true},
        {12, true, [](FILE *f, CsScenarioList *, CsNode *n, void *v) { return CsPrintSystemStats(f, n, 0, v); }, true},
        {13, true, [](FILE *f, CsScenarioList *, CsNode *n, void *v) { return CsPrintStats(f, n, 1, v); }, false},
        {14, rpt::IsVms(node), [](FILE *f, CsScenarioList *, CsNode *n, void *v) { return CsPrintWorkingSet(f, n, v); },
         false},
    };
    // These steps serve both reports: with a null node they print the list's disks, otherwise the
    // node's.
    const Step disks[] = {
        {6, has_disks, [](FILE *f, CsScenarioList *l, CsNode *n, void *v) { return CsPrintDiskConfig(f, n, l->disks, v); },
         false},
        {7, has_disks,
         [](FILE *f, CsScenarioList *l, CsNode *n, void *v) { return CsPrintDiskSetConfig(f, n, l->disks, v); }, false},
        {8, has_disks, [](FILE *f, CsScenarioList *l, CsNode *n, void *v) { return CsPrintDiskStats(f, l, n, 1, v); },
         false},
        {9, has_disks, [](FILE *f, CsScenarioList *l, CsNode *n, void *v) {
             return CsPrintClsDisk(f, "True Disk I/O Rate (I/O/sec)", l, n, 5, v);
         }, false},
        {10, has_disks, [](FILE *f, CsScenarioList *l, CsNode *n, void *v) {
             return CsPrintClsDisk(f, "Page Fault Disk I/O Rate (I/O/sec)", l, n, 6, v);
         }, false},
    };
    std::vector<Step> steps;
    if (node)
        steps.assign(std::begin(detail), std::end(detail));
    else
        steps.assign(std::begin(summary), std::end(summary));
    // The order in the vector is the printing order, not the index. In a detail report sections 11
    // to 14 therefore come before the disk sections 6 to 10.
    steps.insert(steps.end(), std::begin(disks), std::end(disks));
    bool printed = false;
    for (const Step &step : steps) {
        if (rpt::Masked(mask, step.index) || !step.wanted) continue;
        // The pause falls between two sections: not before the first, not in the viewer, and not
        // for a section that was skipped above. Section 8 is exempt because the disk-set section
        // before it ends with its own pause when it prints a table.
        if (printed && step.index != 8 && !view_report && TERMINAL && !UiMore()) return;
        printed = true;
        const int result = step.print(f, list, node, viewer);
        // An answer of 2, for example, would end the report after a strict section but not after
        // the others, which end it with 0 alone.
        if (step.strict ? result != 1 : result == 0) return;
    }
}

}  // namespace

// The class report needs a list with at least one node but, unlike the model report, does not ask
// for a modelled one. As there, a null node selects the summary.
int CsWriteWan(const char *path, CsScenarioList *list, CsNode *node, void *viewer, int mask) {
    // The page is full, so the first section printed opens the report with
    // its page header also when the configuration is left out.
    line_no = CS_PAGE_LINES;
    page_no = 0;
    if (!list || !list->nodes) {
        LibMessage("NO_DATA");
        return 0;
    }
    rpt::ReportFile out;
    if (!out.Open(path)) return 0;
    if (node) {
        char name[CS_DEVICE_NAME_ROOM + 32];
        // The name is padded to six characters so that short names line up: a node called AB is
        // followed by six blanks, four of padding and two from the format. The size given to
        // snprintf bounds a long name.
        std::snprintf(name, sizeof name, "%-6s  Class Details", node->name ? node->name : "");
        pr_report_name = name;
    } else {
        pr_report_name = "CLASS SUMMARY";
    }
    reports_class_sections(out.file(), list, node, viewer, mask);
    out.Close("CLAS_WRITTEN");
    TERMINAL = 0;
    return 1;
}
