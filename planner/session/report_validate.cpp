// The validation report: how well the solved base model reproduces what was
// measured. The system table compares the nodes, three class tables the
// classes and subclasses (response time, CPU utilisation, throughput) and
// the disk table the disks; each is followed by its error table unless the
// mask leaves the error percentages out.
//
// The measured figures are the tables CsCopyModel kept when the base model
// was built. Nodes, classes, subclasses and disks added to the model since
// have no measurement: their class cells print "N/A", their node and disk
// cells 0.
#include "report_validate.h"
#include "cs_model_run.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

#include "cs_session.h"
#include "lib_message.h"
#include "lib_settings.h"
#include "report_print.h"
#include "session_parts.h"

namespace {

using rpt::Out;

// Compared with line_no, which the headings raise by a fixed amount and each table row by one. A
// row that brings the count to 60 still fits; the one that makes it 61 starts a new page.
constexpr int valid_page_rows = 60;        // system and class tables
constexpr int valid_disk_page_rows = 50;   // disk tables
constexpr int valid_type_interactive = 1;
constexpr int valid_type_batch = 4;
// Compared with a definition's model_type, not its class_type: the two Interactive and Batch
// values above belong to class_type.
constexpr int valid_attribute_virtual_cpu = 19;
constexpr const char *valid_sys_heading = "Global System Statistics";
constexpr const char *valid_sys_separator = "  |  ";
constexpr const char *valid_cls_separator = "|";
constexpr const char *valid_disk_separator = "     ";

// The sections of the report, bit i of the mask leaving out section i.
enum : int {
    // The values are bit positions handed to rpt::Masked, so renumbering them changes what a
    // caller's mask means. The errors entry is not a section of its own: it switches the error
    // table that follows each of the others.
    valid_section_system = 0,
    valid_section_response = 1,
    valid_section_cpu = 2,
    valid_section_throughput = 3,
    valid_section_disks = 4,
    valid_section_errors = 5,
};

// The count must not be negative: the cast would turn it into a huge length and the string
// constructor would throw. The callers pass small positive widths.
std::string valid_dashes(int count) { return std::string(static_cast<std::size_t>(count), '-'); }

// A blank, `lead` dashes and a blank, then `columns` times `width` dashes
// and a blank; with lead 0 only the blank and the columns.
std::string valid_rule(int lead, int columns, int width) {
    // For example valid_rule(13, 2, 9) is 1 + 13 + 1 + 2 * 10 = 35 characters, and valid_rule(0,
    // 2, 9) is 1 + 2 * 10 = 21. The trailing blank of each column matches the gap that
    // valid_node_names leaves after each name.
    std::string rule = " ";
    if (lead > 0) rule += valid_dashes(lead) + " ";
    for (int i = 0; i < columns; ++i) rule += valid_dashes(width) + " ";
    return rule;
}

// A null record or a null name becomes "", so the result can go straight to a %s format.
const char *valid_name(const LibStorageRecord *record) { return record && record->name ? record->name : ""; }

// The index in the result is the node's place in the list. The system figures are looked up by
// that index, the class figures by index + 1. The pointers still belong to the list.
std::vector<CsNode *> valid_nodes(const CsScenarioList *list) {
    std::vector<CsNode *> nodes;
    for (CsNode *node = list->nodes; node; node = node->Next()) nodes.push_back(node);
    return nodes;
}

// A class definition a class table lists, with its position in the list.
struct ValidClass {
    const CsClassDef *def;
    int position;   // from 1
};

// The class definitions of a table of the kind, in the list's order: never
// a Virtual CPU class; in the response-time table only Interactive and
// Batch classes.
std::vector<ValidClass> valid_classes(const CsScenarioList *list, int kind) {
    std::vector<ValidClass> classes;
    int position = 0;
    for (const CsClassDef *def = list->class_defs; def; def = def->Next()) {
        // Counted before the filters, so a skipped definition still uses up a number: of A, a
        // Virtual CPU class B and C, C gets position 3. The error tables are sized by the full
        // definition count and indexed by this position, so both table passes agree on it.
        ++position;
        if (def->model_type == valid_attribute_virtual_cpu) continue;
        if (kind == CS_VALID_RESPONSE && def->class_type != valid_type_interactive &&
            def->class_type != valid_type_batch)
            continue;
        // The definition is only pointed to, so the list must outlive the result.
        classes.push_back({def, position});
    }
    return classes;
}

// Nothing is filtered here, so index + 1 is the subclass position under which the errors are
// stored and read back.
std::vector<const CsSubclassDef *> valid_subclasses(const CsScenarioList *list) {
    std::vector<const CsSubclassDef *> subclasses;
    for (const CsSubclassDef *def = list->subclass_defs; def; def = def->Next()) subclasses.push_back(def);
    return subclasses;
}

// The figure of the kind a class table shows: response times in seconds.
double valid_figure(int kind, const CsValidateRecord &record) {
    // The record holds response times in milliseconds, hence the division by 1000; the other two
    // figures pass through unchanged. An unknown kind gives 0.
    switch (kind) {
    case CS_VALID_CPU: return record.cpu_util;
    case CS_VALID_THROUGHPUT: return record.throughput;
    case CS_VALID_RESPONSE: return record.response_time / 1000.0;
    default: return 0.0;
    }
}

// Positive when the model is below the measurement: 50 measured and 45 modelled give 10, while 55
// modelled gives -10. It divides by the measured figure, so the system, class and disk tables test
// that for zero first.
double valid_percent(double measured, double modelled) { return (measured - modelled) / measured * 100.0; }

// --- System tables --------------------------------------------------------------

// A row of the system tables: the node figure it shows.
struct ValidSysRow {
    const char *label;
    const char *error_label;
    int decimals;
    bool vms_only;   // other nodes print 0 (and keep a hard fault error of 0)
    // A pointer to member, so that one loop can read a different node field for each row through
    // node->*modelled.
    double CsNode::*modelled;
};

// The order matters. The index of a row is also its column in meas_sys_stat and, plus one, its
// slot in CsSysErrors; row 0 is printed as a percentage and the soft fault row is recognised by
// its index below.
const ValidSysRow valid_sys_rows[] = {
    {"CPU Util %", "CPU util %", 1, false, &CsNode::cpu_util},
    {"Throughput", "Throughput", 2, false, &CsNode::arrival_rate},
    {"True I/O Rate", "True I/O Rate", 2, false, &CsNode::node_io_rate},
    {"Hard Fault Rate", "Hard Fault Rate", 2, true, &CsNode::paging_io_rate},
    {"Soft Fault Rate", "Soft Fault Rate", 2, true, &CsNode::soft_fault_rate},
};
constexpr int valid_soft_fault_row = 4;

// The measured figure of a row for the node at the position (from 0); 0
// for a node the measurement does not hold.
double valid_sys_measured(std::size_t node, int row) {
    // The node index counts from 0 here, while the class lookups in CsValidateMeasured count from
    // 1. A negative meas_nodes is raised to 0 before the cast, which would otherwise make it a
    // huge bound.
    if (!meas_sys_stat || node >= static_cast<std::size_t>(std::max(meas_nodes, 0))) return 0.0;
    return meas_sys_stat[node][row];
}

void valid_sys_cell(FILE *file, int row, double value) {
    // All three formats fill nine columns, the eight of a node name and its blank, so the figures
    // stay under their names.
    if (row == 0)
        Out(file, " %5.1f%%  ", value);
    else if (row == valid_soft_fault_row)
        Out(file, "%7.2f  ", value);
    else
        Out(file, " %6.2f  ", value);
}

// Each node's name left-aligned in `width` columns and a blank.
void valid_node_names(FILE *file, const CsNode *const *nodes, std::size_t count, int width) {
    // The width is a minimum: a longer name is printed whole and pushes the following columns to
    // the right.
    for (std::size_t i = 0; i < count; ++i) Out(file, "%-*s ", width, valid_name(nodes[i]));
}

// --- Class tables ---------------------------------------------------------------

void valid_no_figure(FILE *file, char marker) { Out(file, " %8s%c", "N/A", marker); }

// The two captions must sit over the measured and modelled halves, whose width grows with the
// number of nodes, so each count has its own padding. The last case serves three nodes, the most a
// block holds.
void valid_stats_caption(FILE *file, std::size_t columns) {
    Out(file, "\n");
    if (columns == 1)
        Out(file, "%20s  %10s\n", "Measured", "Modeled");
    else if (columns == 2)
        Out(file, "%26s  %18s\n", "Measured", "Modeled");
    else
        Out(file, "%31s  %27s\n", "Measured", "Modeled");
    Out(file, "\n");
}

// Error tables have a single half and so fit up to six nodes; the default case is the one for six.
void valid_error_caption(FILE *file, std::size_t columns) {
    static const char *const caption = "Model Error";
    switch (columns) {
    case 1: Out(file, "%14s %s\n", " ", caption); break;
    case 2: Out(file, "%18s %s\n", " ", caption); break;
    case 3: Out(file, "%23s %s\n", " ", caption); break;
    case 4: Out(file, "%27s %s\n", " ", caption); break;
    case 5: Out(file, "%31s %s\n", " ", caption); break;
    default: Out(file, "%36s %s\n", " ", caption); break;
    }
}

// A block of a class statistics table: up to three nodes, from the node
// position `first` (from 1).
struct ValidStatsBlock {
    FILE *file;
    void *widget;
    int kind;
    const char *title;
    // Points into the node vector of the caller, which has to stay unchanged while the block is in
    // use.
    const CsNode *const *nodes;
    std::size_t count;
    // Turns a column into a node number: the second block has first 4, so its column 1 (from 0) is
    // node 5 in the measured and error tables.
    int first;
    // rule_a spans the class name and the measured columns, rule_b the modelled columns; the
    // separator is printed between them.
    std::string rule_a, rule_b;

    // Writes the node names twice, once over each half, in the order in which Cells prints the
    // figures. EndRow calls it again for each continued page.
    void Header() const {
        LibPageTitle(file, title, 200, widget);
        valid_stats_caption(file, count);
        Out(file, "  Class        ");
        for (std::size_t i = 0; i < count; ++i) Out(file, "%-9s ", "");
        Out(file, "%s", valid_cls_separator);
        Out(file, "\n   Subclass    ");
        valid_node_names(file, nodes, count, 9);
        Out(file, "%s ", valid_cls_separator);
        valid_node_names(file, nodes, count, 9);
        Out(file, "\n%s%s%s\n", rule_a.c_str(), valid_cls_separator, rule_b.c_str());
        // Counts the lines of the heading, so that the page test in EndRow takes them into
        // account.
        line_no += 8;
    }
    // The end of a row: a new page with the header once the page is full.
    void EndRow() const {
        // Cells leaves the line open and both branches below finish it, so each row needs exactly
        // one EndRow after its Cells. On a full page the heading follows at once, even after the
        // last row.
        ++line_no;
        if (line_no > valid_page_rows) {
            Out(file, "\n");
            Header();
        } else {
            Out(file, " \n");
        }
    }
    // The measured cells, the separator and the modelled cells of a row. A
    // node without the record has neither figure: both its cells are "N/A".
    void Cells(const std::vector<const CsValidateRecord *> &records, char marker, int class_number,
               int subclass_number) const {
        // The records are tested before the measured lookup, so a class that the node no longer
        // has in the model shows "N/A" even where a measurement was kept.
        for (std::size_t i = 0; i < count; ++i) {
            if (!records[i])
                valid_no_figure(file, marker);
            else
                CsPrintValidateValue(file, widget, kind, true, nullptr, marker, first + static_cast<int>(i),
                                     class_number, subclass_number);
        }
        Out(file, " %s", valid_cls_separator);
        // Null records are passed on as they are; CsPrintValidateValue prints "N/A" for them.
        for (std::size_t i = 0; i < count; ++i)
            CsPrintValidateValue(file, widget, kind, false, records[i], marker, first + static_cast<int>(i),
                                 class_number, subclass_number);
    }
};

// --- Disk tables ------------------------------------------------------------------

const std::string valid_disk_rule_a = " " + valid_dashes(16) + " " + valid_dashes(9) + " " + valid_dashes(9) + " ";
// It is 1 + 9 + 1 + 9 + 1 = 21 characters, as wide as the modelled half of a disk row: a blank, 7
// digits, the percent sign, 2 blanks, 8 digits and 2 blanks.
const std::string valid_disk_rule_b = " " + valid_dashes(9) + " " + valid_dashes(9) + " ";

void valid_disk_header(FILE *file, void *widget) {
    LibPageTitle(file, "Disk Statistics", 100, widget);
    Out(file, "\n%33s %22s\n\n", "Measured", "Modeled");
    Out(file, "                                      %s                     \n", valid_disk_separator);
    Out(file, "                             Thruput  %s            Thruput  \n", valid_disk_separator);
    Out(file, "    Disk Names     %%Util      /sec    %s  %%Util     /sec    \n", valid_disk_separator);
    Out(file, "%s%s%s\n", valid_disk_rule_a.c_str(), valid_disk_separator, valid_disk_rule_b.c_str());
    // Set, not added, so each heading restarts the count for its page. Callers must count their
    // rows after this call.
    line_no = 6;
}

// The disks the disk tables show, by the ReportDiskMember setting: 0 the
// disks and sets but not the sets' members, 1 the disks and members but not
// the sets, 2 all. The members are found here rather than marked in the
// model, so the report leaves the records as they are.
class ValidDiskChoice {
  public:
    explicit ValidDiskChoice(const CsScenarioList *list) {
        LibGetResource("Main", "ReportDiskMember", &setting_);
        // A member has its own entry in the disk list and may stand there before its set. All
        // member chains are therefore gathered first, and Shows is then a plain lookup.
        for (const CsDisk *disk = list->disks; disk; disk = disk->Next())
            for (const CsDeviceRecord *cell = CsDiskMembers(disk); cell; cell = cell->Next())
                if (cell->link) members_.insert(cell->link);
    }
    bool Shows(const CsDisk *disk) const {
        // With a set S of D1 and D2 and a single disk D3, setting 0 shows S and D3, setting 1
        // shows D1, D2 and D3, and any other value than these two shows all four.
        return !(setting_ == 0 && members_.count(disk)) && !(setting_ == 1 && CsDiskMembers(disk));
    }

  private:
    int setting_ = 0;
    // Members are recognised by the address of their record, so the choice holds only as long as
    // the list it was built from is unchanged.
    std::unordered_set<const LibStorageRecord *> members_;
};

void valid_disk_error_header(FILE *file, const char *title, void *widget) {
    LibPageTitle(file, title, 100, widget);
    Out(file, "\n%23s %s\n\n", " ", "Model Error");
    Out(file, "                                      \n");
    Out(file, "                              Thruput  \n");
    Out(file, "    Disk Names      %%Util     /sec    \n");
    // The first half of the disk rule is enough here: an error row has the name and two
    // percentages, in the same columns as the measured half.
    Out(file, "%s\n", valid_disk_rule_a.c_str());
    line_no = 6;
}

}  // namespace

// --- Working tables and figures -------------------------------------------------------

CsClassErrors::CsClassErrors(int nodes, int classes, int subclasses)
    : nodes_(std::max(nodes, 0)), classes_(std::max(classes, 0)), subclasses_(std::max(subclasses, 0)) {
    // Each dimension has one extra place because nodes, classes and subclasses count from 1; class
    // 0 is used for the Overall row. With 2 nodes and 3 classes that is 3 * 4 = 12 cells. The
    // casts come before the product, so it is not computed in int.
    const auto rows = static_cast<std::size_t>(nodes_ + 1) * static_cast<std::size_t>(classes_ + 1);
    class_.assign(rows, 0.0);
    // Without subclasses the vector stays empty, and SubclassAt then rejects each number, so it is
    // never indexed.
    if (subclasses_ > 0) subclass_.assign(rows * static_cast<std::size_t>(subclasses_ + 1), 0.0);
}

long CsClassErrors::ClassAt(int node, int cls) const {
    // Class 0 is accepted, unlike node 0, because the Overall error is kept there. With 3 classes,
    // node 2 and class 1 give 2 * 4 + 1 = 9.
    if (node < 1 || node > nodes_ || cls < 0 || cls > classes_) return -1;
    return static_cast<long>(node) * (classes_ + 1) + cls;
}

long CsClassErrors::SubclassAt(int node, int cls, int sub) const {
    // Builds on the class cell, so node and class are checked there. Continuing that example with
    // 2 subclasses, cell 9 and subclass 2 give 9 * 3 + 2 = 29.
    const long row = ClassAt(node, cls);
    if (row < 0 || sub < 1 || sub > subclasses_) return -1;
    return row * (subclasses_ + 1) + sub;
}

void CsClassErrors::SetClass(int node, int cls, double error) {
    // A position outside the table is ignored instead of written, so callers need no range check
    // of their own.
    if (const long at = ClassAt(node, cls); at >= 0) class_[static_cast<std::size_t>(at)] = error;
}

void CsClassErrors::SetSubclass(int node, int cls, int sub, double error) {
    if (const long at = SubclassAt(node, cls, sub); at >= 0) subclass_[static_cast<std::size_t>(at)] = error;
}

double CsClassErrors::Class(int node, int cls) const {
    const long at = ClassAt(node, cls);
    // Both a position outside the table and a cell that was never set read as 0.0. "No error
    // figure" has to be stored explicitly as CS_VALID_NO_ERROR.
    return at >= 0 ? class_[static_cast<std::size_t>(at)] : 0.0;
}

double CsClassErrors::Subclass(int node, int cls, int sub) const {
    const long at = SubclassAt(node, cls, sub);
    return at >= 0 ? subclass_[static_cast<std::size_t>(at)] : 0.0;
}

double CsValidateRound(double value, int decimals) {
    const double scale = std::pow(10.0, decimals);
    // Exact halves go towards plus infinity: with 2 decimals 0.125 becomes 0.13, but -0.125
    // becomes -0.12.
    return std::floor(value * scale + 0.5) / scale;
}

bool CsValidateMeasured(int kind, int node, int class_number, int subclass_number, double *value) {
    // Nodes count from 1 and class 0 is the overall figure. A node or class numbered beyond the
    // measured tables fails here, which is how one added to the model later ends up as "N/A".
    if (node < 1 || node > meas_nodes || class_number < 0 || class_number > meas_classes) return false;
    // A negative subclass number asks for the figure of the class itself. On any false return
    // *value is left as it was.
    if (subclass_number < 0) {
        double **table = kind == CS_VALID_CPU          ? meas_cpu_cls
                         : kind == CS_VALID_THROUGHPUT ? meas_thrpt_cls
                         : kind == CS_VALID_RESPONSE   ? meas_resp_cls
                                                       : nullptr;
        // An unknown kind leaves the table null, and the row of a single node may be null too, so
        // both are tested before the read.
        if (!table || !table[node]) return false;
        *value = table[node][class_number];
        return true;
    }
    if (subclass_number > meas_subclasses) return false;
    double ***cube = kind == CS_VALID_CPU          ? meas_cpu_subcls
                     : kind == CS_VALID_THROUGHPUT ? meas_thrpt_subcls
                     : kind == CS_VALID_RESPONSE   ? meas_resp_subcls
                                                   : nullptr;
    // Each level of the cube is tested in turn, since a node or a class may have no subclass row.
    if (!cube || !cube[node] || !cube[node][class_number]) return false;
    *value = cube[node][class_number][subclass_number];
    return true;
}

// The result is a signed percentage; the error tables drop the sign when they print it.
// CS_VALID_NO_ERROR stands for each case without a usable pair of figures.
double CsCalcClassError(int kind, const CsValidateRecord *record, int node, int class_number, int subclass_number) {
    double measured = 0.0;
    if (kind < CS_VALID_CPU || kind > CS_VALID_RESPONSE || !record ||
        !CsValidateMeasured(kind, node, class_number, subclass_number, &measured))
        return CS_VALID_NO_ERROR;
    if (kind == CS_VALID_RESPONSE && record->saturated) return CS_VALID_NO_ERROR;   // no modelled response
    // The measured number is put in all three places of a record, so valid_figure picks it
    // whatever the kind and converts a response time to seconds. Both sides are rounded as they
    // are printed: 1500 ms and 1200 ms become 1.500 and 1.200, an error of 20.
    const double m = CsValidateRound(valid_figure(kind, {measured, measured, measured}), 3);
    const double p = CsValidateRound(valid_figure(kind, *record), 3);
    // Tested after rounding: a measured response of 0.4 ms is 0.000 s in the table and gets no
    // error, where dividing by it would give a meaningless percentage.
    return m != 0.0 ? valid_percent(m, p) : CS_VALID_NO_ERROR;
}

void CsPrintValidateValue(FILE *file, void * /*widget*/, int kind, bool measured, const CsValidateRecord *record,
                          char marker, int node, int class_number, int subclass_number) {
    double value = 0.0;
    // A kind outside the three skips the lookup altogether and prints 0.000, not "N/A".
    if (kind >= CS_VALID_CPU && kind <= CS_VALID_RESPONSE) {
        double figure = 0.0;
        // One condition for both sides: a measured cell has no figure when the lookup fails, a
        // modelled one when there is no record. A measured cell needs no record, so callers pass
        // null there.
        if (measured ? !CsValidateMeasured(kind, node, class_number, subclass_number, &figure) : !record) {
            valid_no_figure(file, marker);
            return;
        }
        value = measured ? valid_figure(kind, {figure, figure, figure}) : valid_figure(kind, *record);
    }
    // Saturation belongs to the model, and only its response time is affected by it, so measured
    // cells and the other two kinds print as plain numbers.
    const bool saturated = !measured && record && record->saturated && kind == CS_VALID_RESPONSE;
    Out(file, " %s%c", rpt::Response("%8.3f", CsValidateRound(value, 3), saturated).c_str(), marker);
}

// --- System tables ------------------------------------------------------------------

int CsPrintValidateSystem(FILE *file, CsScenarioList *list, std::vector<CsSysErrors> &errors, void *widget) {
    const std::vector<CsNode *> nodes = valid_nodes(list);
    // One entry for each node in list order, all zero at first. CsPrintSysError reads them back by
    // the same positions, so the list must not change between the two calls.
    errors.assign(nodes.size(), CsSysErrors{});
    LibPageTitle(file, valid_sys_heading, 100, widget);
    for (std::size_t first = 0; first < nodes.size(); first += 3) {
        // Blocks are not split: the page is checked only between them, and only when the report is
        // being viewed.
        if (first > 0 && view_report && line_no > valid_page_rows) LibPageTitle(file, valid_sys_heading, 14, widget);
        const std::size_t count = std::min<std::size_t>(3, nodes.size() - first);
        const CsNode *const *block = nodes.data() + first;
        Out(file, "\n");
        if (count == 1)
            Out(file, "%28s  %10s\n", "Measured", "Modeled");
        else if (count == 2)
            Out(file, "%32s  %21s\n", "Measured", "Modeled");
        else
            Out(file, "%37s  %30s\n", "Measured", "Modeled");
        Out(file, "\n");
        Out(file, "  %-16s  ", "Node Name");
        valid_node_names(file, block, count, 8);
        Out(file, "%s ", valid_sys_separator);
        valid_node_names(file, block, count, 8);
        Out(file, "\n%s%s%s\n", valid_rule(18, static_cast<int>(count), 8).c_str(), valid_sys_separator,
            valid_rule(0, static_cast<int>(count), 8).c_str());
        for (int row = 0; row < static_cast<int>(std::size(valid_sys_rows)); ++row) {
            const ValidSysRow &spec = valid_sys_rows[row];
            // The line break comes before each row but the first, because the rows are left open;
            // the one after the loop closes the last.
            Out(file, row == 0 ? "  %-16s  " : "\n  %-16s  ", spec.label);
            // The measured and modelled figures are computed together, but all measured cells of a
            // row are printed first, so the modelled ones wait here.
            std::vector<double> shown(count);
            for (std::size_t i = 0; i < count; ++i) {
                const std::size_t position = first + i;
                const CsNode *node = block[i];
                // Both figures are rounded to the decimals of the row before the error is taken,
                // so the percentage agrees with what the reader sees: a CPU figure of 50.04 counts
                // as 50.0.
                const double m = CsValidateRound(valid_sys_measured(position, row), spec.decimals);
                const double p = CsValidateRound(node->*spec.modelled, spec.decimals);
                const bool shows = !spec.vms_only || rpt::IsVms(node);
                // The soft fault error is kept for every node, from the
                // figures even where the row prints 0.
                if (shows || row == valid_soft_fault_row) errors[position][row + 1] = m > 0.0 ? valid_percent(m, p) : 0.0;
                valid_sys_cell(file, row, shows ? m : 0.0);
                shown[i] = shows ? p : 0.0;
            }
            Out(file, "%s ", valid_sys_separator);
            for (std::size_t i = 0; i < count; ++i) valid_sys_cell(file, row, shown[i]);
        }
        Out(file, "\n");
        // A flat amount for the block, read by the page test at the top of the loop. It does not
        // follow the row table by itself if rows are added there.
        line_no += 14;
    }
    return 1;
}

int CsPrintSysError(FILE *file, CsScenarioList *list, const char *title, const std::vector<CsSysErrors> &errors,
                    int lines, void *widget) {
    const std::vector<CsNode *> nodes = valid_nodes(list);
    LibPageTitle(file, title, lines, widget);
    // Six nodes fit on a line, against three in the system table, because there is no modelled
    // half.
    for (std::size_t first = 0; first < nodes.size(); first += 6) {
        if (first > 0 && view_report && line_no > valid_page_rows) LibPageTitle(file, valid_sys_heading, 14, widget);
        const std::size_t count = std::min<std::size_t>(6, nodes.size() - first);
        Out(file, "\n");
        Out(file, "  %-16s  ", "Node Name");
        valid_node_names(file, nodes.data() + first, count, 8);
        Out(file, "\n%s\n", valid_rule(18, static_cast<int>(count), 8).c_str());
        for (int row = 0; row < static_cast<int>(std::size(valid_sys_rows)); ++row) {
            Out(file, row == 0 ? "  %-16s  " : "\n  %-16s  ", valid_sys_rows[row].error_label);
            for (std::size_t i = 0; i < count; ++i) {
                const std::size_t position = first + i;
                // Errors are stored signed and shown as magnitudes. The size test lets a table
                // shorter than the node list print 0 instead of reading past its end.
                const double error = position < errors.size() ? std::fabs(errors[position][row + 1]) : 0.0;
                if (row == valid_soft_fault_row)
                    Out(file, "%6.1f%%  ", error);
                else
                    Out(file, " %5.1f%%  ", error);
            }
        }
        Out(file, "\n");
        line_no += 14;
    }
    // Leaves the count clear for the section that prints next.
    line_no = 0;
    return 1;
}

// --- Class tables ---------------------------------------------------------------------

int CsPrintValidateStats(FILE *file, CsScenarioList *list, int kind, CsClassErrors &errors, const char *title,
                         void *widget) {
    const std::vector<CsNode *> nodes = valid_nodes(list);
    const std::vector<ValidClass> classes = valid_classes(list, kind);
    const std::vector<const CsSubclassDef *> subclasses = valid_subclasses(list);
    // Each block of up to three nodes repeats the complete list of classes and subclasses under
    // its own heading.
    for (std::size_t first = 0; first < nodes.size(); first += 3) {
        const std::size_t count = std::min<std::size_t>(3, nodes.size() - first);
        const ValidStatsBlock block{file,
                                    widget,
                                    kind,
                                    title,
                                    nodes.data() + first,
                                    count,
                                    static_cast<int>(first) + 1,
                                    valid_rule(13, static_cast<int>(count), 9),
                                    valid_rule(0, static_cast<int>(count), 9)};
        block.Header();
        // figures holds the values and records points into it, null where a node lacks the class.
        // Both are reused for each row; figures is never resized, so the pointers stay valid.
        std::vector<CsValidateRecord> figures(count);
        std::vector<const CsValidateRecord *> records(count);
        for (const ValidClass &entry : classes) {
            const CsClassDef *def = entry.def;
            // The mark follows each figure of a class that is not Interactive. Subclass and
            // Overall rows pass a blank.
            const char marker = def->class_type == valid_type_interactive ? ' ' : '*';
            Out(file, " %-12s ", rpt::Cut(def->name, 12).c_str());
            // Kept for the whole class, since the subclass rows below look inside the class that
            // was found here.
            std::vector<const CsClass *> node_classes(count);
            for (std::size_t i = 0; i < count; ++i) {
                const int node = block.first + static_cast<int>(i);
                // Classes are matched to their definition by name, so a node may lack some of them
                // or hold them in another order.
                node_classes[i] = CsFind(block.nodes[i]->classes, def->name);
                // Cleared for each class, or a node without this class would show the figures of
                // the previous row.
                records[i] = nullptr;
                if (node_classes[i]) {
                    figures[i] = CsValidateRecord::Of(*node_classes[i]);
                    records[i] = &figures[i];
                }
                // Two numberings meet here: the error is stored under the position in the list,
                // while the measurement is found by the definition's own number. Swapping them
                // would pair figures of different classes.
                errors.SetClass(node, entry.position, CsCalcClassError(kind, records[i], node, def->number, -1));
            }
            block.Cells(records, marker, def->number, -1);
            block.EndRow();
            int sub_position = 0;
            for (const CsSubclassDef *sub_def : subclasses) {
                ++sub_position;
                Out(file, "  %-12s", valid_name(sub_def));
                for (std::size_t i = 0; i < count; ++i) {
                    const int node = block.first + static_cast<int>(i);
                    // A node without the class cannot have the subclass either, so the search is
                    // skipped and the cell becomes "N/A".
                    const CsSubclass *sub =
                        node_classes[i] ? CsFind(node_classes[i]->subclasses, sub_def->name) : nullptr;
                    records[i] = nullptr;
                    if (sub) {
                        figures[i] = CsValidateRecord::Of(*sub);
                        records[i] = &figures[i];
                    }
                    errors.SetSubclass(node, entry.position, sub_position,
                                       CsCalcClassError(kind, records[i], node, def->number, sub_def->number));
                }
                block.Cells(records, ' ', def->number, sub_def->number);
                block.EndRow();
            }
        }
        // The heading already ends with a rule, so without class rows a second one directly below
        // it is left out.
        if (!classes.empty())
            Out(file, "%s%s%s\n", block.rule_a.c_str(), valid_cls_separator, block.rule_b.c_str());
        Out(file, "  %-12s", "Overall");
        for (std::size_t i = 0; i < count; ++i) {
            const int node = block.first + static_cast<int>(i);
            // The node's total is compared with measured class 0, and its error goes to class 0 as
            // well, where CsPrintStatsError looks for the Overall row.
            const CsClass *total = block.nodes[i]->total_class;
            records[i] = nullptr;
            if (total) {
                figures[i] = CsValidateRecord::Of(*total);
                records[i] = &figures[i];
            }
            errors.SetClass(node, 0, CsCalcClassError(kind, records[i], node, 0, -1));
        }
        block.Cells(records, ' ', 0, -1);
        Out(file, " \n");
        Out(file, "\n");
    }
    return 1;
}

int CsPrintStatsError(FILE *file, CsScenarioList *list, int kind, const char *title, const CsClassErrors &errors,
                      void *widget) {
    const std::vector<CsNode *> nodes = valid_nodes(list);
    // The same kind must be used as when the errors were filled: the filter then lists the same
    // classes and their positions find the stored cells.
    const std::vector<ValidClass> classes = valid_classes(list, kind);
    const std::vector<const CsSubclassDef *> subclasses = valid_subclasses(list);
    const int class_count = LibCount(list->class_defs);
    LibPageTitle(file, title, class_count, widget);
    for (std::size_t first = 0; first < nodes.size(); first += 6) {
        if (first > 0 && view_report && line_no > valid_page_rows) LibPageTitle(file, title, 14, widget);
        const std::size_t count = std::min<std::size_t>(6, nodes.size() - first);
        const CsNode *const *block = nodes.data() + first;
        const int first_node = static_cast<int>(first) + 1;
        const std::string rule = valid_rule(13, static_cast<int>(count), 9);
        // Finishes a heading that the caller has begun with its first line; used for the opening
        // heading of a block and for continued pages.
        auto names = [&] {
            Out(file, "\n   Subclass    ");
            valid_node_names(file, block, count, 9);
            Out(file, "\n%s\n", rule.c_str());
            line_no += 8;
        };
        // Takes a function from node number (from 1) to error, so that class, subclass and Overall
        // rows share one printer.
        auto cells = [&](auto error_of) {
            for (std::size_t i = 0; i < count; ++i) {
                const double error = error_of(first_node + static_cast<int>(i));
                // The marker is compared exactly, which works because it is stored and read back
                // without any arithmetic. The sign is dropped only after this test.
                if (error == CS_VALID_NO_ERROR)
                    Out(file, "%7s   ", "N/A");
                else
                    Out(file, "%7.2f%%  ", std::fabs(error));
            }
            Out(file, "\n");
        };
        // False while the last thing printed is a heading. As a heading ends with a rule, this
        // keeps the closing rule from being printed twice when the last row has just filled a
        // page.
        bool since_header = false;
        auto end_row = [&] {
            since_header = true;
            ++line_no;
            // Only a row that makes the count 61 goes on to close the page with a rule and open
            // the next one.
            if (line_no <= valid_page_rows) return;
            Out(file, "%s\n", rule.c_str());
            LibPageTitle(file, title, class_count + 10, widget);
            Out(file, "\n");
            valid_error_caption(file, count);
            Out(file, "%s\n", rule.c_str());
            Out(file, "  Class name   ");
            names();
            since_header = false;
        };
        Out(file, "  Class        ");
        names();
        for (const ValidClass &entry : classes) {
            Out(file, " %-12s  ", rpt::Cut(entry.def->name, 12).c_str());
            cells([&](int node) { return errors.Class(node, entry.position); });
            end_row();
            int sub_position = 0;
            for (const CsSubclassDef *sub_def : subclasses) {
                const int sub = ++sub_position;
                Out(file, "  %-12s ", valid_name(sub_def));
                cells([&](int node) { return errors.Subclass(node, entry.position, sub); });
                end_row();
            }
        }
        if (since_header) Out(file, "%s\n", rule.c_str());
        Out(file, "  %-12s ", "Overall");
        // Class 0 is where CsPrintValidateStats put the error of the node's total.
        cells([&](int node) { return errors.Class(node, 0); });
        line_no += 14;
    }
    line_no = 0;
    return 1;
}

// --- Disk tables ----------------------------------------------------------------------

int CsPrintValidateDisk(FILE *file, CsScenarioList *list, std::vector<CsValidateDisk> &disks, void *widget) {
    // Disks that are not shown get an entry too, so an index is the same disk here, in the model's
    // list and in meas_disk_stat. Their entries keep the initial values, which CsPrintDiskError
    // passes over.
    disks.assign(static_cast<std::size_t>(LibCount(list->disks)), CsValidateDisk{});
    const ValidDiskChoice shown(list);
    valid_disk_header(file, widget);
    // The loop counts a row before printing it, and a row that opens a new page is already counted
    // in that heading's 6. Taking one off here gives the first page the same room: rows 6 to 50,
    // which is 45.
    --line_no;
    bool since_header = false;
    std::size_t position = 0;
    for (const CsDisk *disk = list->disks; disk && position < disks.size(); disk = disk->Next(), ++position) {
        if (!shown.Shows(disk)) continue;
        // Counted before it is known whether the disk prints; the else branch below takes it back
        // for one that does not.
        ++line_no;
        if (line_no > valid_disk_page_rows) {
            Out(file, "%s%s%s\n", valid_disk_rule_a.c_str(), valid_disk_separator, valid_disk_rule_b.c_str());
            valid_disk_header(file, widget);
            since_header = false;
        }
        CsValidateDisk &entry = disks[position];
        entry.name = rpt::Cut(disk->name, 15);
        // The measured tables follow the order of the disks, and disks added since lie beyond
        // meas_disks. They print as 0.
        const bool measured = meas_disk_stat && position < static_cast<std::size_t>(std::max(meas_disks, 0));
        // The measured row has utilisation and throughput in places 0 and 1, while the model's
        // stats array has them in 0 and 2.
        const double mu = CsValidateRound(measured ? meas_disk_stat[position][0] : 0.0, 2);
        const double mt = CsValidateRound(measured ? meas_disk_stat[position][1] : 0.0, 2);
        const double pu = CsValidateRound(disk->stats[0], 2);
        const double pt = CsValidateRound(disk->stats[2], 2);
        // Tested on the rounded figures, so a disk with a modelled throughput of 0.004 counts as
        // idle and is left out, whatever was measured for it.
        if (pu > 0.0 && pt > 0.0) {
            Out(file, "  %-14s  %7.2f%%  %8.2f  %s %7.2f%%  %8.2f  \n", entry.name.c_str(), mu, mt,
                valid_disk_separator, pu, pt);
            entry.printed = true;
            // Without a measured figure the error is 0, which avoids the division and prints as
            // 0.00%.
            entry.util_error = mu != 0.0 ? valid_percent(mu, pu) : 0.0;
            entry.thruput_error = mt != 0.0 ? valid_percent(mt, pt) : 0.0;
            since_header = true;
        } else {
            --line_no;
        }
    }
    if (since_header) Out(file, "\n");
    return 1;
}

int CsPrintDiskError(FILE *file, std::vector<CsValidateDisk> &disks, const char *title, void *widget) {
    valid_disk_error_header(file, title, widget);
    for (const CsValidateDisk &entry : disks) {
        // As in the disk table, the row is counted first and taken back if the entry was not
        // printed there.
        ++line_no;
        if (line_no > valid_disk_page_rows) {
            Out(file, "%s\n", valid_disk_rule_a.c_str());
            valid_disk_error_header(file, title, widget);
        }
        if (entry.printed)
            Out(file, "  %-14s  %7.2f%%  %7.2f%%  \n", entry.name.c_str(), std::fabs(entry.util_error),
                std::fabs(entry.thruput_error));
        else
            --line_no;
    }
    Out(file, "\n");
    // Empties the vector of the caller, so the entries must be read before this call or by it.
    disks.clear();
    return 1;
}

// --- The report ---------------------------------------------------------------------------

namespace {

// The classes the last calibrating run left more than its tolerance from
// their measured response time, on a page of their own.
void valid_calibration_misses(FILE *file, void *widget) {
    // Read from the results of the last model run, not worked out here, so this page does not
    // depend on the figures printed in the tables.
    const std::vector<CsCalibrationMiss> &misses = cs_model_run_stats.calibration_misses;
    if (misses.empty()) return;
    LibPageTitle(file, "CALIBRATION", 100, widget);
    // The tolerance is a fraction. The added 0.5 rounds to the nearest whole percent, because the
    // cast alone cuts off: 0.29 * 100 comes out just below 29 in floating point.
    Out(file, "\nModelled response times more than %d %% from the measured ones after calibration:\n\n",
        static_cast<int>(kCsCalibrationTolerance * 100.0 + 0.5));
    Out(file, "  %-16s %-16s %12s %12s %9s\n", "Node", "Class", "Measured", "Modelled", "%Error");
    for (const CsCalibrationMiss &miss : misses)
        Out(file, "  %-16s %-16s %12.3f %12.3f %9.1f\n", rpt::Cut(miss.node.c_str(), 16).c_str(),
            rpt::Cut(miss.cls.c_str(), 16).c_str(), miss.measured / 1000.0, miss.modelled / 1000.0,
            valid_percent(miss.measured, miss.modelled));
    line_no += 5 + static_cast<int>(misses.size());
}

// A device whose modelled utilisation is more than this many points from
// its measured one does not reproduce its measurement.
constexpr double valid_device_points = 2.0;

struct ValidDeviceOff {
    std::string name, kind;
    double measured, modelled;
};

// The node processors (with `nodes`) and the disks (with `disks`, as the
// disk tables choose them) more than valid_device_points from their
// measurement, utilisations rounded as the tables print them.
std::vector<ValidDeviceOff> valid_devices_off(const CsScenarioList *list, bool nodes, bool disks) {
    std::vector<ValidDeviceOff> off;
    // Keeps the rounded figures, so the difference printed on the page is the one that was tested.
    auto check = [&](const char *name, const char *kind, double measured, double modelled) {
        const double m = CsValidateRound(measured, 2), p = CsValidateRound(modelled, 2);
        // The comparison is strict and in points, not percent: 50.00 measured and 52.00 modelled
        // is accepted, 52.01 is listed.
        if (std::fabs(p - m) > valid_device_points) off.push_back({name, kind, m, p});
    };
    if (nodes) {
        std::size_t position = 0;
        // The range is tested here although valid_sys_measured does so as well: that returns 0 for
        // an unmeasured node, and a node modelled at 30 would then be listed as 30 points off.
        for (const CsNode *node = list->nodes; node; node = node->Next(), ++position)
            if (meas_sys_stat && position < static_cast<std::size_t>(std::max(meas_nodes, 0)))
                check(valid_name(node), "CPU", valid_sys_measured(position, 0), node->cpu_util);
    }
    if (disks) {
        const ValidDiskChoice shown(list);
        std::size_t position = 0;
        // The position advances in the loop header, so a disk skipped by the continue below still
        // counts and the measured rows stay aligned.
        for (const CsDisk *disk = list->disks; disk; disk = disk->Next(), ++position) {
            if (!shown.Shows(disk)) continue;
            // Unlike the disk table, this does not leave out idle disks: one measured at 10 and
            // modelled at 0 is listed.
            if (meas_disk_stat && position < static_cast<std::size_t>(std::max(meas_disks, 0)))
                check(valid_name(disk), "Disk", meas_disk_stat[position][0], disk->stats[0]);
        }
    }
    return off;
}

// The devices that do not reproduce their measurement, on a page of their
// own; nothing when every device does.
void valid_devices_page(FILE *file, const std::vector<ValidDeviceOff> &off, void *widget) {
    if (off.empty()) return;
    LibPageTitle(file, "DEVICE UTILIZATION", 100, widget);
    Out(file, "\nDevices modelled more than %d points from their measured utilization:\n\n",
        static_cast<int>(valid_device_points));
    Out(file, "  %-16s %-6s %10s %10s %9s\n", "Device", "Kind", "Measured", "Modelled", "Points");
    for (const ValidDeviceOff &d : off)
        Out(file, "  %-16s %-6s %9.2f%% %9.2f%% %+9.2f\n", rpt::Cut(d.name.c_str(), 16).c_str(), d.kind.c_str(),
            d.measured, d.modelled, d.modelled - d.measured);
    line_no += 5 + static_cast<int>(off.size());
}

}  // namespace

// Returns 1 only when the report file was written and closed. The page and line counts are reset
// first, since the printers below share them and carry them from section to section.
int CsWriteValidate(void *widget, const char *path, int mask) {
    line_no = 1;
    page_no = 0;
    CsScenarioList *list = global_list ? CsFind(global_list, "MODELED") : nullptr;
    if (!list || !list->nodes) {
        LibMessage("NO_BASE");
        return 0;
    }
    rpt::ReportFile out;
    if (!out.Open(path, false)) return 0;
    // An invalid node number ends this call, but cur_node is left at the last host, so a later
    // call with the same hosts gets past this test.
    if (cur_node < 0 || cur_node > nhosts) {
        cur_node = static_cast<std::int16_t>(nhosts);
        LibMessage("NODE_NOT_FOUND", path ? path : "");
        return 0;
    }
    pr_report_name = "VALIDATION";
    FILE *file = out.file();
    const bool with_errors = !rpt::Masked(mask, valid_section_errors);
    // These counts size the error tables. They take in each definition, also those the class
    // tables skip, because positions are counted over the full list.
    const int nodes = LibCount(list->nodes);
    const int classes = LibCount(list->class_defs);
    const int subclasses = LibCount(list->subclass_defs);

    // The errors live only inside the lambda: the first table fills them and the error table, if
    // wanted, reads them directly afterwards. The other sections work the same way.
    auto system = [&] {
        std::vector<CsSysErrors> errors;
        if (!CsPrintValidateSystem(file, list, errors, widget)) return false;
        return !with_errors || CsPrintSysError(file, list, "GLOBAL SYSTEM STATISTICS  %ERROR", errors, 6, widget);
    };
    auto class_table = [&](int kind, const char *title, const char *error_title) {
        // A new table for each kind, so that no error of an earlier class table can show up in
        // this one.
        CsClassErrors errors(nodes, classes, subclasses);
        if (!CsPrintValidateStats(file, list, kind, errors, title, widget)) return false;
        return !with_errors || CsPrintStatsError(file, list, kind, error_title, errors, widget);
    };
    auto disk_table = [&] {
        std::vector<CsValidateDisk> disks;
        if (!CsPrintValidateDisk(file, list, disks, widget)) return false;
        return !with_errors || CsPrintDiskError(file, disks, "DISK STATISTICS %ERROR", widget);
    };
    struct Section {
        int index;
        std::function<bool()> print;
    };
    // The array gives the printing order, the index the mask bit. The lambdas refer to local
    // variables of this function and must not outlive it.
    const Section sections[] = {
        {valid_section_system, system},
        {valid_section_response,
         [&] {
             return class_table(CS_VALID_RESPONSE, "CLUSTER INFORMATION : RESPONSE TIME (sec)",
                                "CLUSTER INFORMATION : RESPONSE TIME  %ERROR");
         }},
        {valid_section_cpu,
         [&] {
             return class_table(CS_VALID_CPU, "CLUSTER INFORMATION : CPU UTILIZATION (%)",
                                "CLUSTER INFORMATION : CPU UTILIZATION  %ERROR");
         }},
        {valid_section_throughput,
         [&] {
             return class_table(CS_VALID_THROUGHPUT, "CLUSTER INFORMATION : SYSTEM THROUGHPUT (trans/sec)",
                                "CLUSTER INFORMATION : SYSTEM THROUGHPUT  %ERROR");
         }},
        {valid_section_disks, disk_table},
    };
    bool printed = true;
    // A masked section leaves printed unchanged; a section that returns false stops the loop and
    // also suppresses the two closing pages.
    for (const Section &section : sections)
        if (!rpt::Masked(mask, section.index) && !(printed = section.print())) break;
    // The closing pages follow the mask of the tables they belong to: calibration goes with the
    // response times, processors with the system table and disks with the disk table. The errors
    // bit does not affect them.
    if (printed && !rpt::Masked(mask, valid_section_response)) valid_calibration_misses(file, widget);
    if (printed)
        valid_devices_page(file,
                           valid_devices_off(list, !rpt::Masked(mask, valid_section_system),
                                             !rpt::Masked(mask, valid_section_disks)),
                           widget);

    // Zero passes the range test above, but is turned into the first node before returning.
    if (cur_node == 0) cur_node = 1;
    TERMINAL = 0;
    return out.Close("VALD_WRITTEN") ? 1 : 0;
}
