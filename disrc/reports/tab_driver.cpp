// The report dispatch and the tabular report driver with its overview.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <unistd.h>

#include "di_driver.h"
#include "di_model.h"
#include "di_reports.h"
#include "lib_dates.h"
#include "lib_memory.h"
#include "lib_message.h"
#include "lib_wholefile.h"
#include "lib_root.h"
#include "lib_text.h"

namespace {

// Chooses between the process report and the tabular report, and writes the tabular one.
// ReportProc goes by the request's tabrpt field; both tabular variants end in drv_write_report,
// which opens the file and prints the overview and the table sections in a fixed order. For each
// overview block drv_block sets up the shared tr_file_info and tr_data_list, a stats function
// fills the list by index, and drv_print_list prints it beside the labels of the same index.
// Blocks share that state, so they must run one after another.
TabColumnDef drv_head_defs[] = {
    {"Time Period", "%s", "", 64}, {"", "%s", "", 64},  {"Collector", "%s", "", 64},
    {"Node Name", "%s", "", 64},   {"Data File(s)", "%s", "", 64}, {nullptr, nullptr, nullptr, 0},
};
// tabreportConfigStats fills these by position, so a new entry needs its index there as well. The
// last entry ends two kinds of loop: those that look for a null label and those that look for a
// width of 0.
TabColumnDef drv_cfg_defs[] = {
    {"Full Node Name", "%s", "", 32},      {"IP Address", "%s", "", 32}, {"CPU Type", "%s", "", 32},
    {"Active Processes", "%d", "", 32},    {"Total Memory", "%d", "MBytes", 32},
    {"Page Size", "%d", "Bytes", 32},      {nullptr, nullptr, nullptr, 0},
};

void drv_set_index(int index, const TabValue &value) { tabreportFormatDataToList(&value, index, &tr_file_info); }

std::string drv_ctime(std::int64_t seconds) {
    const std::time_t t = static_cast<std::time_t>(seconds);
    char buffer[64] = "";
    // If ctime cannot convert the time, the buffer stays empty and so does the result; proc_ctime
    // puts a fixed date there instead.
    if (const char *text = std::ctime(&t)) std::snprintf(buffer, sizeof buffer, "%s", text);
    std::string s = buffer;
    if (!s.empty() && s.back() == '\n') s.pop_back();
    return s;
}

void drv_print_list(std::FILE *file, const TabColumnDef *defs, bool spaced) {
    // Only a null label ends the loop. The second line of the period has an empty label and still
    // prints.
    for (int i = 0; defs[i].label; ++i) {
        std::fprintf(file, "%-20s: %s\n", defs[i].label, tr_data_list[i]);
        ++tr_line_no;
        // Leaving out index 0 keeps the From and To lines together; a blank line follows each
        // later entry.
        if (spaced && i > 0) {
            std::fputc('\n', file);
            ++tr_line_no;
        }
    }
    std::fputc('\n', file);
    ++tr_line_no;
}

// The model's data-collection records, as many as it counts (a record
// whose collector wrote no name still names its data file).
int drv_dc_count() { return static_cast<int>(std::clamp<std::int64_t>(merg_fid_rec.n_dc, 0, DI_MAX_DC)); }

void drv_block(std::FILE *file, TabColumnDef *defs, int length, int (*stats)(TabTableCtx *)) {
    LibStrList names = tabreportDefineNameList(defs);
    tr_file_info = TabTableCtx{file, defs, tabreportDefineEntryLens(defs), 0, 1};
    int count = 0;
    while (defs[count].label) ++count;
    // Appends to tr_data_list, so the list has to be empty here. Freeing it below lets the next
    // block start at index 0 again.
    tabreportInitDataList(nullptr, length, count);
    stats(&tr_file_info);
    LibStrListMemFree(&names);
    LibStrListMemFree(&tr_data_list);
    LibVfree(&tr_file_info.widths);
}

// Path characters of a host name become '_' so the report stays in the
// working directory.
std::string drv_safe_host(const char *host) {
    std::string s = host ? host : "";
    for (char &c : s)
        if (c == '/' || c == '\\' || std::iscntrl(static_cast<unsigned char>(c))) c = '_';
    // A dot is not replaced above, yet these two names stand for directories, so they are handled
    // whole.
    if (s == "." || s == "..") s = "_";
    return s;
}

int drv_write_report(DiCmdLine *request, const char *title) {
    if (!request || !request->start_time) return 0;
    const std::string host = drv_safe_host(request->host);
    char *path = LibDateFileFullPath(host.c_str(), ".log", request->start_time);
    if (!path) return 0;
    // The request owns the path from here on. The earlier one is freed first, so a second report
    // for the same request does not leak it.
    LibVfree(&request->tabular_path);
    request->tabular_path = path;
    clarg_flags = request->flags;
    tabreportResetDefinitions();
    LibWholeFile whole;
    if (!whole.Open(path)) {
        LibMessage("NOOPEN", path);
        return 0;
    }
    std::FILE *file = whole.file();
    tabreportOverview(file, title);
    tabreportCpu(file);
    tabreportMem(file);
    tabreportNetwork(file);
    tabreportDisk(file);
    tabreportProc1(file);
    tabreportProc2(file);
    // The section calls' results are ignored, so the outcome of the report hangs on this step.
    if (!whole.Commit()) {
        LibMessage("DI_REPORT_WRITE", path);
        return 0;
    }
    return 1;
}

}   // namespace

int tabreportHeadStats(TabTableCtx *context) {
    if (!context) return 0;
    tr_line_no = 0;
    char text[128];
    std::snprintf(text, sizeof text, "%-5s %s", "From", drv_ctime(merg_fid_rec.period_start).c_str());
    drv_set_index(0, TabText(text));
    std::snprintf(text, sizeof text, "%-5s %s", "To", drv_ctime(merg_fid_rec.period_end).c_str());
    drv_set_index(1, TabText(text));
    const int dcs = drv_dc_count();
    // The overview shows the collector of the last record, while tr_dc_name below comes from the
    // first. With no records the text is empty.
    drv_set_index(2, TabText(dcs > 0 ? merg_dc[dcs - 1].collector_name : ""));
    drv_set_index(3, TabText(merg_host_rec.node_name));
    std::string files;
    for (int i = 0; i < dcs; ++i) {
        const std::string name = std::string(merg_dc[i].data_file).substr(0, 64);
        if (i == 0) files = name;
        else files += std::string(22, ' ') + name + "\n";
    }
    drv_set_index(4, TabText(files.c_str()));
    drv_print_list(context->file, drv_head_defs, true);

    std::snprintf(tr_os_name, sizeof tr_os_name, "%s", merg_host_rec.os_name);
    LibUCase(tr_os_name);
    std::snprintf(tr_dc_name, sizeof tr_dc_name, "%s", merg_dc[0].collector_name);
    LibUCase(tr_dc_name);
    // The text searched for is in capitals, so this can match only after LibUCase has run on the
    // name.
    if (std::strstr(tr_dc_name, "VANTREL PERFORMANCE RUZIDOZ")) {
        const std::size_t used = std::strlen(tr_dc_name);
        // Only the rest of the array is offered as room, so an OS name that does not fit is cut
        // and never runs past the end.
        std::snprintf(tr_dc_name + used, sizeof tr_dc_name - used, "%s", tr_os_name);
    }
    return 1;
}

int tabreportConfigStats(TabTableCtx *context) {
    if (!context) return 0;
    drv_set_index(0, TabText(merg_host_rec.full_node_name));
    drv_set_index(1, TabText(merg_host_rec.ip_address));
    drv_set_index(2, TabText(merg_host_rec.cpu_type));
    drv_set_index(3, TabInt(merg_fid_rec.n_process));
    // Kept in MB in a global. 65536 pages of 4096 bytes are 65536 times 0.00390625, which is 256.
    tr_total_physmem = static_cast<float>(merg_host_rec.mem_pages) *
                       static_cast<float>(merg_host_rec.page_size / 1048576.0);
    drv_set_index(4, TabWhole(LibNint(tr_total_physmem)));
    drv_set_index(5, TabWhole(LibNint(merg_host_rec.page_size)));
    drv_print_list(context->file, drv_cfg_defs, false);
    return 1;
}

int tabreportOverview(std::FILE *file, const char *title) {
    if (!file) return 0;
    char now[81] = "";
    LibStrftime(now, sizeof now, "%a %b %d %X %Y", LibInitTm());
    std::fprintf(file, "\n%-20s %-25s %s %s\n\n", title ? title : "", now, "Tezo Rivovav", sw_version);
    tr_line_no += 2;
    drv_block(file, drv_head_defs, 64, tabreportHeadStats);
    tabreportGroupSepar(file, 80, "System/Server Configuration", 0);
    drv_block(file, drv_cfg_defs, 32, tabreportConfigStats);
    tabreportGroupSepar(file, 80, "System/Server Configuration", 1);
    return 1;
}

int TabReportUnix(DiCmdLine *request) { return drv_write_report(request, "UNIX Report"); }
int TabReportWindows(DiCmdLine *request) { return drv_write_report(request, "WINDOWS Report"); }

int buildTabReport(DiCmdLine *request) {
    if (!request) return 0;
    // Only the model's OS code counts here; the request's platform, which buildProcReport also
    // looks at, plays no part.
    if (merg_host_rec.os_code == DI_OS_INTNT) return TabReportWindows(request);
    return TabReportUnix(request);
}

int ReportProc(DiCmdLine *request) {
    if (!request) return 0;
    if (request->tabrpt) return buildTabReport(request);
    return buildProcReport(request);
}

// Fills the hook table through which these functions are reached, so it has to run before a report
// is asked for through di_hooks.
void DiRegisterReports() {
    di_hooks.report = ReportProc;
    di_hooks.csv = diCSV;
    di_hooks.tabular_vms = diTabularReportForVMS;
    di_hooks.dump = diDump;
}
