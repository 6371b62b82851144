// The tabular report's IO subsystem configuration page: the adapters and
// the disks with the servers they hang on.
#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>

#include "di_model.h"
#include "di_refdb.h"
#include "di_reports.h"
#include "lib_memory.h"

namespace {

// Each definition array holds three columns and an all-null terminator, four entries in total,
// because subsys_table copies exactly four. The row functions address their cells by these same
// labels, so a label changed here has to change there too.
constexpr TabColumnDef subsys_adapter_defs[] = {
    {"Adapter", "%s", "", 16}, {"Type", "%s", "", 16}, {"Bus Name", "%s", "", 16}, {nullptr, nullptr, nullptr, 0}};
constexpr TabColumnDef subsys_disk_defs[] = {
    {"Disk", "%s", "", 16}, {"Type", "%s", "", 16}, {"Adapter Attachment", "%s", "", 16}, {nullptr, nullptr, nullptr, 0}};
constexpr TabColumnDef subsys_diskset_defs[] = {
    {"Diskset", "%s", "", 16}, {"Type", "%s", "", 16}, {"Members", "%s", "", 16}, {nullptr, nullptr, nullptr, 0}};

// Column names of the table being printed. subsys_table sets them before it calls the row callback
// and frees them afterwards, so the row functions depend on running inside that call.
LibStrList subsys_names = nullptr;

// Prints the cells gathered in tr_data_list as one row and counts the line, so a caller fills its
// cells first.
void subsys_line(TabTableCtx *context) {
    char line[512];
    tabreportTableLine(tr_data_list, context->widths, context->spacing, line, sizeof line);
    tabreportWriteLine(context->file, line);
    ++tr_line_no;
}

// One table: its single header row, a line per record, the closing rule.
void subsys_table(std::FILE *file, const char *title, const TabColumnDef *constant, const std::function<void()> &rows) {
    std::fprintf(file, "%s:\n", title);
    ++tr_line_no;
    TabColumnDef defs[4];
    std::copy(constant, constant + 4, defs);
    subsys_names = tabreportDefineNameList(defs);
    LibIntList widths = tabreportDefineEntryLens(defs);
    LibStrList header[2] = {subsys_names, nullptr};
    const int rule = tabreportTableHeader(file, header, widths, 2);
    tabreportInitDataList(nullptr, 16, LibStrListSize(subsys_names));
    // Filled before rows() runs, since the callbacks are handed the address of this global. It
    // also carries the widths list, which is released through it below.
    tr_file_info = TabTableCtx{file, defs, widths, 2, 1};
    rows();
    LibStrListMemFree(&subsys_names);
    LibStrListMemFree(&tr_data_list);
    LibVfree(&tr_file_info.widths);
    // The two plus signs take two places of the rule's width: a width of 52 gives 50 dashes. The
    // max keeps a width below 2 from turning into a huge unsigned count.
    std::fprintf(file, "+%s+\n\n", std::string(static_cast<std::size_t>(std::max(rule - 2, 0)), '-').c_str());
    tr_line_no += 2;
}

}   // namespace

int tabreportSubsysAdaptStats(TabTableCtx *context) {
    if (!context) return 0;
    // The record count is held within 0 and DI_MAX_ADAPTERS before it indexes merg_adapter; a
    // count of -1 gives no rows.
    const int n = static_cast<int>(std::clamp<std::int64_t>(merg_fid_rec.n_adapter, 0, DI_MAX_ADAPTERS));
    for (int i = 0; i < n; ++i) {
        const MergAdapterRec &a = merg_adapter[i];
        tabreportFormatByLabel(subsys_names, "Adapter", TabText(a.adapter_name));
        tabreportFormatByLabel(subsys_names, "Type", TabText(ReportAdapterModel(a)));
        tabreportFormatByLabel(subsys_names, "Bus Name", TabText(a.adapter_type));
        subsys_line(context);
    }
    return 1;
}

// Visitor for the walk over disk_root: each node's data is read as a MergDiskRec and gives one
// row.
int tabreportSubsysDiskStats(Tnode *node, void *arg) {
    auto *context = static_cast<TabTableCtx *>(arg);
    if (!node || !node->data || !context) return 0;
    const MergDiskRec &d = *static_cast<const MergDiskRec *>(node->data);
    MergServerRec *server = nullptr;
    // The server pointer starts null, so a lookup that leaves it unset prints the number instead:
    // server 7 becomes "unknown: 7".
    FindServerByNumber(&server_root, d.server_number, &server, 0);
    const std::string attachment =
        server ? std::string(server->server_name) : "unknown: " + std::to_string(static_cast<long>(d.server_number));
    tabreportFormatByLabel(subsys_names, "Disk", TabText(d.disk_name));
    tabreportFormatByLabel(subsys_names, "Type", TabText(LibGetDiskType(static_cast<int>(d.disk_type))));
    tabreportFormatByLabel(subsys_names, "Adapter Attachment", TabText(attachment.c_str()));
    subsys_line(context);
    return 1;
}

int tabreportSubsysDisksStats(Tnode *, void *) { return 1; }

int tabreportSubsys(std::FILE *file) {
    if (!file) return 0;
    tabreportNewPage(file);
    tabreportGroupSepar(file, 80, "IO Subsystem Configuration", 0);
    subsys_table(file, "Adapters", subsys_adapter_defs, [] { tabreportSubsysAdaptStats(&tr_file_info); });
    subsys_table(file, "Disks", subsys_disk_defs,
                 [] { BtreeTraverse(&disk_root, tabreportSubsysDiskStats, &tr_file_info); });
    // Disk sets have a table of their own that is not printed.
    LibStrList diskset_names = tabreportDefineNameList(subsys_diskset_defs);
    LibStrListMemFree(&diskset_names);
    tabreportGroupSepar(file, 80, "IO Subsystem Configuration", 1);
    return 1;
}
