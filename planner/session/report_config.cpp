// The configuration sections of the model and class reports: nodes, class
// definitions, users per class and node, disks and disk sets.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "cs_session.h"
#include "lib_codes.h"
#include "lib_settings.h"
#include "report_print.h"

using rpt::Out;

namespace {

// Codes 3 and 7 share one text, and a code outside 1 to 18 becomes Unknown. The configuration
// table cuts the text to 14 characters, so the 17 of Compaq Tru64 UNIX do not fit whole.
const char *config_os_text(int code) {
    switch (code) {
    case 1: return "OpenVMS VAX";
    case 2: return "ULTRIX";
    case 3: return "Compaq Tru64 UNIX";
    case 4: return "OpenVMS Alpha";
    case 5: return "Windows NT Alpha";
    case 6: return "PcGroup";
    case 7: return "Compaq Tru64 UNIX";
    case 8: return "IBM AIX";
    case 9: return "HP-UX";
    // The collector of a Solaris machine writes 10, and an ESX host is 18:
    // both are operating systems the model takes, not unknown ones.
    case 10: return "SunOS";
    case 11: return "SUN Solaris";
    case 12: return "Sequent DYNIX/ptx";
    case 13: return "Pyramid/SNI DC/OSx";
    case 14: return "IRIX";
    case 15: return "Windows NT Intel";
    case 16: return "Linux";
    case 17: return "OpenVMS IA64";
    case 18: return "ESX(i)";
    default: return "Unknown";
    }
}

// The store keeps no CPU model text; a PC group is the node whose system
// code names one.
bool config_is_pc_group(const CsNode *node) { return node->os_type == 6; }

// A node without classes counts 0 users. The configuration table shows this sum in the CPU column
// for a PC group.
double config_user_count(const CsNode *node) {
    double users = 0;
    for (const CsClass *cls = node->classes; cls; cls = cls->Next()) users += cls->w.user_count;
    return users;
}

// The k-th class (from 1) of a node, or null.
const CsClass *config_class_at(const CsNode *node, int k) {
    const CsClass *cls = node->classes;
    // The walk stops at the end of the chain, so a k beyond the last class gives null, which
    // callers must expect. With k 1 the loop does not run and the first class comes back.
    for (int i = 1; cls && i < k; ++i) cls = cls->Next();
    return cls;
}

const CsDisk *config_disk_of(const CsDeviceRecord *record) {
    // A node's disk entry links to the disk it stands for, while an entry with no link, or one
    // linked to itself, is its own disk. The link is followed one step and the target's device
    // code is not checked, so callers test it before they read the disk block.
    if (record->link && record->link != record) return static_cast<const CsDisk *>(record->link);
    return record;
}

// The node that serves a node's disk entry: the owner of the disk server its
// server entry stands for.
std::string config_serving_node(const CsDeviceRecord *entry) {
    // The path is disk entry, owning server entry, linked server, owning node. A step that is
    // missing, an owner that is not a server, or a node without a name gives UNKNOWN.
    const auto *server_entry = static_cast<const CsDeviceRecord *>(entry->owner);
    if (!server_entry || server_entry->device_code != CS_DEV_SERVER) return "UNKNOWN";
    const auto *server = static_cast<const CsDeviceRecord *>(server_entry->link);
    const LibStorageRecord *node = server ? server->owner : nullptr;
    return node && node->name ? node->name : "UNKNOWN";
}

}  // namespace

// With all_nodes 0 the loops stop after the given node, which is how the detail reports print one
// row from a node that has followers in its chain.
int CsPrintConfig(FILE *file, CsNode *node, int all_nodes, void *viewer) {
    LibPageTitle(file, "System Configuration", 100, viewer);
    if (viewer) Out(file, "\n\n");
    // The version column is 7 wide; a longer version text widens it and the
    // memory column moves over with its heading.
    std::size_t version_width = 7;
    // The version field is an array that may be filled to its last byte, so its length is measured
    // with strnlen. The row below prints it with a precision of the same size for the same reason.
    for (const CsNode *n = node; n; n = all_nodes ? n->Next() : nullptr)
        version_width = std::max(version_width, strnlen(n->os_version, sizeof n->os_version));
    const std::string pad(version_width - 7, ' ');
    for (std::string line : {"                                           actv                          Memory\n",
                             "Hostname   CPU Type                        CPUs  OS             Version  Mb\n",
                             "--------   -----------------------------   ----  ------         -------  -----\n"}) {
        // Column 71 is where the seven characters of the version column end in all three heading
        // lines. A version of 10 characters gives a pad of 3, and the memory heading moves three
        // places right, as the value in the row does.
        line.insert(71, pad);
        WriteOutBuffer(file, 0, line.c_str());
    }
    line_no += 3;
    for (CsNode *n = node; n; n = all_nodes ? n->Next() : nullptr) {
        std::string cpu, os, memory;
        int count = 0;
        // A PC group has no CPU model or memory figure to show. Its count column holds the number
        // of users instead of processors.
        if (config_is_pc_group(n)) {
            cpu = os = "PcGroup";
            memory = "n/a";
            count = static_cast<int>(config_user_count(n));
        } else {
            cpu = rpt::CpuName(n);
            os = rpt::Cut(config_os_text(n->os_type), 14);
            // The divisor turns the stored memory units into the Mb of the heading: 524288 prints
            // as 256.0.
            memory = rpt::Text("%6.1f", n->total_memory / 2048.0);
            count = n->ncpu;
        }
        Out(file, "%-10s %-31s %-5d %-14s %-*.*s %s\n", n->name ? n->name : "", cpu.c_str(), count, os.c_str(),
            static_cast<int>(version_width), static_cast<int>(sizeof n->os_version), n->os_version, memory.c_str());
        ++line_no;
    }
    if (viewer) Out(file, "\n\n");
    return 1;
}

namespace {

void config_class_info_header(FILE *file, const std::string &rule, int type_width, void *viewer) {
    // Starting from 0 makes linear growth the default when the setting supplies no value.
    int compound = 0;
    LibGetResource("Model", "CompoundGrowth", &compound);
    LibPageTitle(file, "User Class Information", 100, viewer);
    Out(file, "\nType of growth: %-13s\n\n", compound ? "Compounded   " : "Linear");
    Out(file, "  %-3s   %-12s   %-*s   %-12s  \n", "No ", "Class Name  ", type_width, "Class Type  ", "Growth Value");
    Out(file, "%s\n", rule.c_str());
}

std::string config_class_type(const CsClassDef *def) {
    char type[64] = {};
    LibDecodeType(def->class_type, type);
    return type;
}

}  // namespace

int CsPrintClassInfo(FILE *file, CsClassDef *first, void *viewer) {
    const int rows = rpt::RowsPerPage(11, 45);
    // The type column is 12 wide; a longer type text ("Single-Threaded
    // Server") widens it, and the columns after it move over, rather than
    // run into the growth value.
    std::size_t type_width = 12;
    int counted = 1;
    // The width is measured over the same definitions that will be printed, at most nclass of
    // them, before the first heading goes out. Every page then shares one layout.
    for (const CsClassDef *d = first; d && counted <= nclass; d = d->Next(), ++counted)
        type_width = std::max(type_width, config_class_type(d).size());
    const int wider = static_cast<int>(type_width) - 12;
    // The breaks in the rule after the type column move with it. A type of 22 characters makes
    // wider 10, so the breaks fall at 46 and 61 instead of 36 and 51, and the rule is 62 long.
    const std::string rule = rpt::Rule(HOR_LINE, {0, 6, 21, 36 + wider, 51 + wider}, 52 + type_width - 12);
    CsClassDef *def = first;
    int k = 1;
    // The class number and the definition both carry on from page to page. Either the count nclass
    // or the end of the chain ends the table, whichever comes first.
    while (k <= nclass && def) {
        line_no = 0;
        config_class_info_header(file, rule, static_cast<int>(type_width), viewer);
        for (int row = 0; row < rows && k <= nclass && def; ++row, ++k, def = def->Next())
            Out(file, "  %3d   %-12.12s   %-*s   %12s  \n", k, def->name ? def->name : "", static_cast<int>(type_width),
                config_class_type(def).c_str(), rpt::Text("%.3f", def->growth).c_str());
        Out(file, "\n");
        line_no += rows;
        // The reader is asked when classes remain and output goes to a terminal. Declining answers
        // 0.
        if (def && k <= nclass && TERMINAL && !rpt::More()) return 0;
    }
    return 1;
}

// Prints users per class and node, as many modelled nodes side by side as the page has columns
// for. Further nodes follow in another table that repeats the class rows. Nodes with a state below
// 0 take no column.
int CsPrintClusterCount(FILE *file, CsScenarioList *list, const char *title, void *viewer) {
    const int rows = rpt::RowsPerPage(3, 60);
    const int columns = rpt::Columns(10, 6);
    std::string full(1024, '-');
    full[0] = ' ';
    // The blanks at 18, 28, 38 and so on separate the node columns, each ten wide. The 1024
    // characters of the buffer leave room for up to 100 columns.
    for (int p = 18; p <= 18 + 10 * columns; p += 10) full[p] = ' ';
    full.resize(19 + 10 * columns);
    CsNode *start = list->nodes;
    while (start && start->node_state < 0) start = start->Next();
    while (start) {
        std::vector<CsNode *> group;
        CsNode *n = start;
        // The loop after this one skips unmodelled nodes behind the group, so n ends on a node
        // that will print or on null. Without it, trailing unmodelled nodes would bring a pause
        // and a table without columns.
        for (; n && static_cast<int>(group.size()) < columns; n = n->Next())
            if (n->node_state >= 0) group.push_back(n);
        while (n && n->node_state < 0) n = n->Next();
        // The rule is cut to the nodes in this group: three nodes give 19 + 30 = 49 characters.
        std::string rule = full.substr(0, 19 + 10 * group.size());
        auto heading = [&] {
            LibPageTitle(file, title, nclass + 9, viewer);
            Out(file, "\n  No   Class Name  ");
            for (CsNode *g : group) Out(file, " %-8.8s ", g->name ? g->name : "");
            rule[5] = ' ';
            Out(file, "\n%s\n", rule.c_str());
            line_no += 5;
        };
        heading();
        bool printed = false;
        int k = 1;
        for (CsClassDef *def = list->class_defs; def && k <= nclass; def = def->Next(), ++k) {
            ++line_no;
            Out(file, " %3d  %-12s", k, rpt::Cut(def->name, 12).c_str());
            for (CsNode *g : group) {
                // Classes are matched by position, not by name, so a node's class chain must
                // follow the order of the list's definitions. A node with fewer classes shows 0 in
                // the missing rows.
                const CsClass *cls = config_class_at(g, k);
                Out(file, "    %-6.0f", cls ? cls->w.user_count : 0.0);
            }
            printed = true;
            if (line_no > rows) {
                Out(file, " \n%s\n", rule.c_str());
                if (!rpt::More()) return 0;
                heading();
                // The closing rule has already been printed at the page break. Clearing the flag
                // keeps it from appearing twice when the break falls after the last class.
                printed = false;
            } else {
                Out(file, " \n");
            }
        }
        if (printed) Out(file, "%s\n", rule.c_str());
        Out(file, "    %-11s   ", "T O T A L  ");
        // Totals come from each node's own total class, not from adding the rows above, and a node
        // without one shows 0.
        for (CsNode *g : group) Out(file, "    %-6.0f", g->total_class ? g->total_class->w.user_count : 0.0);
        // The totals line ends here: a page header after it starts its own line.
        Out(file, "\n");
        start = n;
        if (start && !rpt::More()) return 0;
    }
    return 1;
}

namespace {

void config_disk_header(FILE *file, bool node_report, const std::string &rule, void *viewer) {
    LibPageTitle(file, "Disk Configuration Information", 100, viewer);
    Out(file, "\n");
    if (node_report) {
        Out(file, "                                 Server          Bus             MSCP             Vendor        \n");
        Out(file, "  No    Disk Name       Type     Name            Name            Server           Name          \n");
    } else {
        Out(file, "                                 Server          Server          MSCP             VEndor        \n");
        Out(file, "  No    Disk Name       Type     Name            Connect         Server           Name          \n");
    }
    Out(file, "%s\n", rule.c_str());
    // The count is set rather than added to, so the row loop starts from the same figure on each
    // page.
    line_no = 7;
}

}  // namespace

int CsPrintDiskConfig(FILE *file, CsNode *node, CsDisk *disks, void *viewer) {
    const std::string rule = rpt::Rule(HOR_LINE, {0, 5, 22, 31, 47, 63, 79, 95}, 96);
    config_disk_header(file, node != nullptr, rule, viewer);
    CsDeviceRecord *first = node ? node->disks : disks;
    // The heading is already out when a node without disks is found. The answer 0 ends a class
    // report at this point, since its test for disks looks at the list and not at the node.
    if (node && !first) return 0;
    std::string line;
    for (CsDeviceRecord *row = first; row; row = row->Next()) {
        // From a count of 7 the first page takes 41 rows, and the 42nd opens a new page. Later
        // pages take 42, because the row that caused the break is not counted.
        if (++line_no > 48) {
            Out(file, "%s\n", rule.c_str());
            if (!rpt::More()) return 0;
            // The heading sets the count; the row under it is not added.
            config_disk_header(file, node != nullptr, rule, viewer);
        }
        // Number and name come from the row itself, while type, vendor and controller come from
        // the disk it stands for.
        const CsDisk *disk = config_disk_of(row);
        // An entry that does not lead to a disk with a block still gets a row. Its type is then
        // decoded from -1 and its vendor shown as Unknown.
        const CsDisk *block_disk = disk->device_code == CS_DEV_DISK && disk->Disk() ? disk : nullptr;
        const auto *controller = static_cast<const CsDeviceRecord *>(disk->owner);
        const CsDeviceRecord *bus = nullptr;
        // A controller that is itself an interconnect fills both columns. Otherwise the second
        // column is what the controller is attached to, or NONE.
        if (controller)
            bus = controller->device_code == CS_DEV_NET ? controller
                                                        : static_cast<const CsDeviceRecord *>(controller->attach);
        std::string mscp = "N/A";
        // The serving node is looked up from the node's own entry, not from the linked disk,
        // because the path starts at the entry's owner. The list-wide table has no such entry and
        // shows N/A.
        if (node && (rpt::IsVms(node) || node->os_type == 3)) {
            mscp = config_serving_node(row);
        }
        const char *vendor = block_disk ? block_disk->Disk()->vendor : "";
        // " %3d   %-15s  %-7s  %-14s  %-14s  %-14s  %-14s \n", no format read.
        line.assign(1, ' ');
        rpt::AppendInt(line, 3, row->number);
        line += "   ";
        rpt::AppendLeft(line, row->name ? row->name : "", 15);
        line += "  ";
        rpt::AppendLeft(line, rpt::Cut(rpt::DiskTypeName(block_disk ? block_disk->Disk()->disk_type : -1).c_str(), 7),
                        7);
        for (const char *text : {controller && controller->name ? controller->name : "Unknown",
                                 bus && bus->name ? bus->name : "NONE", mscp.c_str(), *vendor ? vendor : "Unknown"}) {
            line += "  ";
            rpt::AppendLeft(line, text, 14);
        }
        line += " \n";
        rpt::Put(file, line);
    }
    Out(file, "\n");
    return 1;
}

namespace {

void config_set_header(FILE *file, const std::string &rule, void *viewer) {
    LibPageTitle(file, "Diskset Configuration Information", 100, viewer);
    Out(file, "\n");
    Out(file, "                        Diskset          Disk      Set         Set     \n");
    Out(file, "  Diskset               Members          Type      Type        Size    \n");
    Out(file, "%s\n", rule.c_str());
    line_no = 5;
}

}  // namespace

int CsPrintDiskSetConfig(FILE *file, CsNode *node, CsDisk *disks, void *viewer) {
    bool any_set = false;
    // The search covers the current list when there is one, and the disks passed in otherwise.
    // Finding no disk set is not a failure: the answer 1 lets the report go on.
    for (CsDisk *d = cur_list ? cur_list->disks : disks; d && !any_set; d = d->Next())
        any_set = CsDiskMembers(d) != nullptr;
    if (!any_set) return 1;
    if (node && !node->disks) return 0;
    // The block of a disk-set master, else null.
    const auto master_block = [](const CsDeviceRecord *row) -> const CsDiskBlock * {
        const CsDisk *disk = config_disk_of(row);
        // A master has a set type other than 0 and a size of 0 or more. A negative size or a type
        // of 0 rules the row out.
        const CsDiskBlock *block = disk->device_code == CS_DEV_DISK ? disk->Disk() : nullptr;
        return block && block->diskset_size >= 0 && block->diskset_type != 0 ? block : nullptr;
    };
    // A node whose disks hold no disk set shows no empty table.
    bool has_master = false;
    for (const CsDeviceRecord *row = node ? node->disks : disks; row && !has_master; row = row->Next())
        has_master = master_block(row) != nullptr;
    if (!has_master) return 1;
    const int rows = rpt::RowsPerPage(4, 48);
    const std::string rule = rpt::Rule(HOR_LINE, {0, 22, 39, 49, 61, 70}, 71);
    config_set_header(file, rule, viewer);
    auto next_line = [&] {
        // The line is counted before it is printed, so the test asks whether this row still fits.
        // A page turn here repeats the heading without asking the reader.
        if (++line_no > rows) {
            Out(file, "%s\n", rule.c_str());
            config_set_header(file, rule, viewer);   // sets the count for this row
        }
    };
    for (CsDeviceRecord *row = node ? node->disks : disks; row; row = row->Next()) {
        const CsDiskBlock *block = master_block(row);
        if (!block) continue;
        const CsDisk *disk = config_disk_of(row);
        next_line();
        const std::string type = rpt::Cut(rpt::DiskTypeName(block->disk_type).c_str(), 7);
        char set_type[64] = {};
        LibDecodeDiskSetType(block->diskset_type, set_type);
        Out(file, "  %-19s   %-14s   %-7s   %-9s   %-6d  \n", row->name ? row->name : "", " ", type.c_str(), set_type,
            block->diskset_size);
        for (CsDeviceRecord *cell = CsDiskMembers(disk); cell; cell = cell->Next()) {
            const auto *member = static_cast<const CsDisk *>(cell->link);
            // A cell that does not lead to a disk with a block is passed over before it is
            // counted, so it leaves no blank row.
            if (!member || member->device_code != CS_DEV_DISK || !member->Disk()) continue;
            next_line();
            char member_type[64] = " ";
            // The column stays blank for a member with set type 0. A type is shown when the member
            // is itself a disk set.
            if (member->Disk()->diskset_type != 0) LibDecodeDiskSetType(member->Disk()->diskset_type, member_type);
            Out(file, "  %-19s   %-14s   %-7s   %-9s   %-6d  \n", " ", member->name ? member->name : "", type.c_str(),
                member_type, member->Disk()->diskset_size < 0 ? 0 : member->Disk()->diskset_size);
        }
        Out(file, "%s\n", rule.c_str());
        ++line_no;
    }
    // The section pauses at its own end, which is why the class report does not pause again before
    // the disk statistics.
    if (!rpt::More()) return 0;
    return 1;
}
