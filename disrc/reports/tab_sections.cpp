// The tabular report's CPU, memory, disk and process pages.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "di_driver.h"
#include "di_model.h"
#include "di_reports.h"
#include "lib_memory.h"
#include "zkd_reader.h"

namespace {

// Column definitions that a report changes while it runs; each report starts
// from the constant originals (tabreportResetDefinitions).
constexpr TabColumnDef sect_disk_const[] = {
    {"^Disk Name", "%-10s", "", 10},   {"  Pct^ Busy", "%3.2f", "", 5},  {" Avg Q^Length", "%5.1f", "", 6},
    {"   IOs^    /s", "%5.1f", "", 6}, {"Kbytes^    /s", "%5.1f", "", 6}, {"  Pcnt^ Reads", "%5.1f", "", 6},
    {"SrvTim^  (ms)", "%5.1f", "", 6}, {"RspTim^  (ms)", "%5.1f", "", 6}, {nullptr, nullptr, nullptr, 0},
};
TabColumnDef sect_disk_defs[std::size(sect_disk_const)];

constexpr TabColumnDef sect_proc1_const[] = {
    {"User", "%s", "", 16}, {"Pid", "%d", "", 8},      {"Ppid", "%d", "", 8},
    {"Tty", "%s", "", 8},   {"Command", "%s", "", 24}, {nullptr, nullptr, nullptr, 0},
};
TabColumnDef sect_proc1_defs[std::size(sect_proc1_const)];

char sect_rss_unit[4] = "M";
char sect_vss_unit[4] = "M";
constexpr TabColumnDef sect_proc2_const[] = {
    {"Pid", "%d", "", 8},          {"CPU Sys^Time", "%8.4f", "", 8}, {"CPU User^Time", "%8.4f", "", 8},
    {"Disk^IOs", "%d", "", 8},     {"Minor^Faults", "%d", "", 8},    {"Major^Faults", "%d", "", 8},
    {"RSS", "%6.1f", "M", 8},      {"VSS", "%6.1f", "M", 8},         {nullptr, nullptr, nullptr, 0},
};
TabColumnDef sect_proc2_defs[std::size(sect_proc2_const)];

bool sect_dc_has(const char *word) { return std::strstr(tr_dc_name, word) != nullptr; }

// Label list, widths and data texts of one block.
LibStrList sect_begin_block(std::FILE *file, TabColumnDef *columns, int spacing, int units_flag, int length) {
    LibStrList names = tabreportDefineNameList(columns);
    tr_file_info = TabTableCtx{file, columns, tabreportDefineEntryLens(columns), spacing, units_flag};
    tabreportInitDataList(nullptr, length, LibStrListSize(names));
    return names;
}

void sect_end_block(LibStrList *names) {
    LibStrListMemFree(names);
    LibStrListMemFree(&tr_data_list);
    LibVfree(&tr_file_info.widths);
}

int sect_cpu_count() { return static_cast<int>(std::clamp<std::int64_t>(merg_fid_rec.n_cpu, 0, DI_MAX_CPUS)); }

// The number a data text shows (leading blanks skipped, stopping at the
// units); 0 for a missing value.
float sect_read_back(const char *text) {
    if (!text || std::strstr(text, "***")) return 0.0f;
    return static_cast<float>(std::atof(text));
}

void sect_underline(std::FILE *file, const char *title) {
    std::fprintf(file, "%s\n+%s+\n", title, std::string(std::strlen(title) - 2, '-').c_str());
    tr_line_no += 2;
}

// Rows of a label list with their shares of `total` ("Total" rows none).
void sect_print_shares(std::FILE *file, LibStrList names, float total) {
    for (int i = 0; names && names[i]; ++i) {
        char share[64] = "";
        if (std::strcmp(names[i], "Total") != 0) {
            float value = 0;
            if (total > 0 && !std::strstr(tr_data_list[i], "***")) value = sect_read_back(tr_data_list[i]) * 100 / total;
            std::snprintf(share, sizeof share, "(%5.1f%s of Total)", static_cast<double>(value), "%");
        }
        std::fprintf(file, "%-20s: %s %s\n", names[i], tr_data_list[i], share);
        ++tr_line_no;
    }
    std::fputc('\n', file);
    ++tr_line_no;
}

}   // namespace

void tabreportResetDefinitions() {
    std::copy(std::begin(sect_disk_const), std::end(sect_disk_const), sect_disk_defs);
    std::copy(std::begin(sect_proc1_const), std::end(sect_proc1_const), sect_proc1_defs);
    std::copy(std::begin(sect_proc2_const), std::end(sect_proc2_const), sect_proc2_defs);
    std::strcpy(sect_rss_unit, "M");
    std::strcpy(sect_vss_unit, "M");
}

// --- CPU ----------------------------------------------------------------------

namespace {

TabColumnDef sect_cpu_windows[] = {
    {"System", "%6.2f", "%", 16}, {"User", "%6.2f", "%", 16}, {"Interrupt Time", "%6.2f", "%", 16},
    {"DPC", "%6.2f", "%", 16},    {"Total", "%6.2f", "%", 16}, {nullptr, nullptr, nullptr, 0},
};
TabColumnDef sect_cpu_unix[] = {
    {"System", "%6.2f", "%", 16}, {"Interrupt", "%6.2f", "%", 16}, {"Context Switch", "%6.2f", "%", 16},
    {"Nice", "%6.2f", "%", 16},   {"Real", "%6.2f", "%", 16},      {"User", "%6.2f", "%", 16},
    {"Normal", "%6.2f", "%", 16}, {"Total", "%6.2f", "%", 16},     {nullptr, nullptr, nullptr, 0},
};
const char *const sect_cpu_list_a[] = {"Interrupt", "Context Switch", "Real", "Normal", nullptr};
const char *const sect_cpu_list_b[] = {"Normal", nullptr};

int sect_index_in(const char *const *list, const char *label) {
    for (int i = 0; list[i]; ++i)
        if (std::strcmp(list[i], label) == 0) return i;
    return -1;
}

LibStrList sect_cpu_names = nullptr;

}   // namespace

int tabreportCpuExclude(const char *label) {
    if (!label) return 1;
    if (sect_dc_has("WINDOWS")) return -1;
    if (sect_dc_has("ASI")) return sect_index_in(sect_cpu_list_a, label);
    if (sect_dc_has("ZULV/COLLECT") || sect_dc_has("VANTREL PERFORMANCE RUZIDOZ") || sect_dc_has("TEZO RUZIDOZ"))
        return sect_index_in(sect_cpu_list_a, label);
    if (sect_dc_has("HSTPS")) return sect_index_in(sect_cpu_list_a, label);
    if (sect_dc_has("SCOPE/UX")) return sect_index_in(sect_cpu_list_b, label);
    return 1;
}

int tabreportCpuStats(TabTableCtx *context) {
    if (!context) return 0;
    const std::int64_t span = merg_fid_rec.period_end - merg_fid_rec.period_start;
    tr_elapse = static_cast<float>(span);
    if (static_cast<long long>(tr_elapse) < 1) tr_elapse = 1;
    const bool windows = sect_dc_has("WINDOWS");
    for (int n = 0; n < sect_cpu_count(); ++n) {
        const MergCpuRec &c = merg_cpu_rec[n];
        const float sum = static_cast<float>(c.idle) + static_cast<float>(c.interrupt) + static_cast<float>(c.system) +
                          static_cast<float>(c.user) + static_cast<float>(c.nice) +
                          static_cast<float>(c.context_switch) + static_cast<float>(c.real) +
                          static_cast<float>(c.normal);
        const float scale = sum != 0 ? static_cast<float>(100.0 / sum) : 0.0f;
        auto pct = [scale](double v) { return TabFloat(static_cast<float>(v * scale)); };
        const TabValue total = TabFloat(static_cast<float>(100 - c.idle * scale));
        if (windows) {
            tabreportFormatByLabel(sect_cpu_names, "System", pct(c.system));
            tabreportFormatByLabel(sect_cpu_names, "User", pct(c.user));
            tabreportFormatByLabel(sect_cpu_names, "Interrupt Time", pct(c.interrupt));
            tabreportFormatByLabel(sect_cpu_names, "DPC", pct(c.dpc));
        } else {
            tabreportFormatByLabel(sect_cpu_names, "System", pct(c.system));
            tabreportFormatByLabel(sect_cpu_names, "Interrupt", pct(c.interrupt));
            tabreportFormatByLabel(sect_cpu_names, "Context Switch", pct(c.context_switch));
            tabreportFormatByLabel(sect_cpu_names, "Nice", pct(c.nice));
            tabreportFormatByLabel(sect_cpu_names, "Real", pct(c.real));
            tabreportFormatByLabel(sect_cpu_names, "User", pct(c.user));
            tabreportFormatByLabel(sect_cpu_names, "Normal", pct(c.normal));
        }
        tabreportFormatByLabel(sect_cpu_names, "Total", total);
        char title[96];
        const int length = std::snprintf(title, sizeof title, "Average CPU-%ld Utilization", static_cast<long>(c.cpu_id));
        std::fprintf(context->file, "%s\n+%s+\n", title, std::string(static_cast<std::size_t>(length - 2), '-').c_str());
        tr_line_no += 2;
        for (int i = 0; sect_cpu_names && sect_cpu_names[i]; ++i) {
            if (tabreportCpuExclude(sect_cpu_names[i]) != -1) continue;
            std::fprintf(context->file, "%-20s: %s\n", sect_cpu_names[i], tr_data_list[i]);
            ++tr_line_no;
        }
        std::fputc('\n', context->file);
        ++tr_line_no;
    }
    return 1;
}

int tabreportCpu(std::FILE *file) {
    if (!file) return 0;
    tabreportNewPage(file);
    tabreportGroupSepar(file, 80, "CPU Performance Metrics", 0);
    sect_cpu_names = sect_begin_block(file, sect_dc_has("WINDOWS") ? sect_cpu_windows : sect_cpu_unix, 0, 1, 16);
    tabreportCpuStats(&tr_file_info);
    sect_end_block(&sect_cpu_names);
    tabreportGroupSepar(file, 80, "CPU Performance Metrics", 1);
    return 1;
}

// --- Memory -------------------------------------------------------------------

namespace {

#define SECT_MB(label) {label, "%7.1f", "MBytes", 16}
#define SECT_RATE(label) {label, "%7.1f", "/sec", 16}
constexpr TabColumnDef sect_end_def{nullptr, nullptr, nullptr, 0};

TabColumnDef sect_mem_linux[] = {SECT_MB("System Buffers"), SECT_MB("File Cache"), SECT_MB("Shared"),
                                 SECT_MB("Applications"),   SECT_MB("Free"),       SECT_MB("Total"),
                                 sect_end_def};
TabColumnDef sect_mem_solaris[] = {SECT_MB("Unmapped"), SECT_MB("Free"), SECT_MB("Total"), sect_end_def};
TabColumnDef sect_mem_aix[] = {SECT_MB("Free"), SECT_MB("Procs"), SECT_MB("Files"), SECT_MB("Total"), sect_end_def};
TabColumnDef sect_mem_windows[] = {{"Committed in Use", "%7.1f", "%", 16},
                                   SECT_MB("Available"),
                                   SECT_MB("Committed"),
                                   SECT_MB("Cache"),
                                   SECT_MB("Paged Pool"),
                                   SECT_MB("Non-Paged Pool"),
                                   SECT_MB("Wired"),
                                   sect_end_def};
TabColumnDef sect_mem_hpux[] = {SECT_MB("Free"), SECT_MB("Active"), SECT_MB("Unmapped"), SECT_MB("Total"),
                                sect_end_def};
TabColumnDef sect_mem_tru64[] = {SECT_MB("Kernel"),   SECT_MB("Wired"),    SECT_MB("Buffer Cache"),
                                 SECT_MB("Active"),   SECT_MB("Inactive"), SECT_MB("Free"),
                                 SECT_MB("Unmapped"), SECT_MB("Unknown"),  SECT_MB("Total"),
                                 sect_end_def};
TabColumnDef sect_flt_solaris[] = {SECT_RATE("COW Faults"),        SECT_RATE("ZFOD Faults"),
                                   SECT_RATE("Major Faults"),      SECT_RATE("Protection Faults"),
                                   SECT_RATE("Software Lock"),     SECT_RATE("Kernel AsFaults"),
                                   SECT_RATE("Hat Faults"),        SECT_RATE("AsFaults"),
                                   sect_end_def};
TabColumnDef sect_flt_hpux[] = {SECT_RATE("Major Faults"), SECT_RATE("COW"), SECT_RATE("ZFOD"), SECT_RATE("Total"),
                                sect_end_def};
TabColumnDef sect_flt_aix[] = {SECT_RATE("ZFOD"), SECT_RATE("EXEC"), SECT_RATE("OTHER"), SECT_RATE("Total"),
                               sect_end_def};
TabColumnDef sect_flt_linux[] = {SECT_RATE("Major Faults"), SECT_RATE("Total"), sect_end_def};
TabColumnDef sect_flt_windows[] = {SECT_RATE("Cache Faults"),      SECT_RATE("Demand Zero Faults"),
                                   SECT_RATE("Transition Faults"), SECT_RATE("Write Copies"),
                                   SECT_RATE("Total"),             sect_end_def};
TabColumnDef sect_flt_tru64[] = {SECT_RATE("COW"),    SECT_RATE("COW Steal"),    SECT_RATE("ZFOD"),
                                 SECT_RATE("KZFOD"),  SECT_RATE("Kernel"),       SECT_RATE("Buffer Cache"),
                                 SECT_RATE("Read"),   SECT_RATE("Total"),        sect_end_def};
TabColumnDef sect_dio_swap[] = {SECT_RATE("User I/O"), SECT_RATE("Paging I/O"), SECT_RATE("Swap I/O"),
                                SECT_RATE("Total"), sect_end_def};
TabColumnDef sect_dio_noswap[] = {SECT_RATE("User I/O"), SECT_RATE("Paging I/O"), SECT_RATE("Total"), sect_end_def};
#undef SECT_MB
#undef SECT_RATE

const char *const sect_flt_list_c[] = {"COW", "COW Steal", "ZFOD", "KZFOD", "Kernel", "Buffer Cache", "Read", nullptr};
const char *const sect_flt_list_d[] = {"Minor", "Major", nullptr};

LibStrList sect_mem_names = nullptr;
LibStrList sect_dio_names = nullptr;

float sect_f(double v) { return static_cast<float>(v); }
TabValue sect_mb(double pages, float m) { return TabFloat(sect_f(pages) * m); }

// Formats a row and answers the number its text shows.
float sect_row(LibStrList names, const char *label, float value) {
    const int index = LibStrListFindItem(names, label, 0);
    if (index < 0) return 0;
    const TabValue v = TabFloat(value);
    tabreportFormatDataToList(&v, index, &tr_file_info);
    return sect_read_back(tr_data_list[index]);
}

}   // namespace

int tabreportMemFltExclude(const char *label) {
    if (!label) return 1;
    if (sect_dc_has("ASI")) return sect_index_in(sect_flt_list_c, label);
    if (sect_dc_has("ZULV/COLLECT") || sect_dc_has("VANTREL PERFORMANCE RUZIDOZ") || sect_dc_has("TEZO RUZIDOZ"))
        return sect_index_in(sect_flt_list_d, label);
    if (sect_dc_has("HSTPS")) return sect_index_in(sect_flt_list_d, label);
    if (sect_dc_has("SCOPE/UX")) return sect_index_in(sect_flt_list_c, label);
    return 1;
}

int tabreport_memory_windows(TabTableCtx *context) {
    if (!context) return 0;
    // The Windows NT reader counts memory in pages of 4096 bytes.
    const float k = 4096.0f / 1048576.0f;
    const MergHostRec &h = merg_host_rec;
    tabreportFormatByLabel(sect_mem_names, "Committed in Use", TabFloat(sect_f(h.mem_committed_in_use)));
    if (sect_mem_names && sect_mem_names[0])
        std::fprintf(context->file, "%-20s: %s %s\n", sect_mem_names[0], tr_data_list[0], "\n");
    tabreportFormatByLabel(sect_mem_names, "Available", sect_mb(h.mem_free, k));
    tabreportFormatByLabel(sect_mem_names, "Committed", sect_mb(h.mem_committed, k));
    tabreportFormatByLabel(sect_mem_names, "Cache", sect_mb(h.mem_buffer_cache, k));
    tabreportFormatByLabel(sect_mem_names, "Paged Pool", sect_mb(h.mem_paged_pool, k));
    tabreportFormatByLabel(sect_mem_names, "Non-Paged Pool", sect_mb(h.mem_nonpaged_pool, k));
    tabreportFormatByLabel(sect_mem_names, "Wired", sect_mb(h.mem_wired, k));
    for (int i = 1; sect_mem_names && sect_mem_names[i]; ++i) {
        std::fprintf(context->file, "%-20s: %s %s\n", sect_mem_names[i], tr_data_list[i], "");
        ++tr_line_no;
    }
    std::fputc('\n', context->file);
    ++tr_line_no;
    return 1;
}

int tabreportMemMemStats(TabTableCtx *context) {
    if (!context) return 0;
    if (sect_dc_has("SCOPE")) std::printf("Tabrpt %s  mwa\n", tr_dc_name);
    const MergHostRec &h = merg_host_rec;
    const float m = static_cast<float>(h.page_size / 1048576.0);
    if (sect_dc_has("LINUX")) {
        const double page = h.page_size != 0 ? h.page_size : 512.0;
        const float k = static_cast<float>(1.0 / (1024.0 / page));
        auto row = [k](double pages) { return TabFloat(sect_f(pages) * k / 1024.0f); };
        tabreportFormatByLabel(sect_mem_names, "System Buffers", row(h.mem_system_buffers));
        tabreportFormatByLabel(sect_mem_names, "File Cache", row(h.mem_buffer_cache));
        tabreportFormatByLabel(sect_mem_names, "Shared", row(h.mem_shared));
        tabreportFormatByLabel(sect_mem_names, "Applications", row(h.mem_active));
        tabreportFormatByLabel(sect_mem_names, "Free", row(h.mem_free));
    } else if (sect_dc_has("SOLARIS") || sect_dc_has("SUNOS")) {
        tabreportFormatByLabel(sect_mem_names, "Unmapped", sect_mb(h.mem_unmapped, m));
        tabreportFormatByLabel(sect_mem_names, "Free", sect_mb(h.mem_free, m));
    } else if (sect_dc_has("AIX")) {
        tabreportFormatByLabel(sect_mem_names, "Free", sect_mb(h.mem_free, m));
        tabreportFormatByLabel(sect_mem_names, "Files", sect_mb(h.mem_files, m));
        tabreportFormatByLabel(sect_mem_names, "Procs", sect_mb(h.mem_procs, m));
    } else if (sect_dc_has("HP UNIX") || sect_dc_has("HP-UX")) {
        tabreportFormatByLabel(sect_mem_names, "Free", sect_mb(h.mem_free, m));
        tabreportFormatByLabel(sect_mem_names, "Active", sect_mb(h.mem_active, m));
        tabreportFormatByLabel(sect_mem_names, "Unmapped", sect_mb(h.mem_unmapped, m));
    } else if (sect_dc_has("WINDOWS")) {
        return tabreport_memory_windows(context);
    } else {
        tabreportFormatByLabel(sect_mem_names, "Unmapped", sect_mb(h.mem_unmapped, m));
        tabreportFormatByLabel(sect_mem_names, "Unknown", sect_mb(h.mem_unknown, m));
        tabreportFormatByLabel(sect_mem_names, "Kernel", sect_mb(h.mem_kernel, m));
        tabreportFormatByLabel(sect_mem_names, "Wired", sect_mb(h.mem_wired, m));
        tabreportFormatByLabel(sect_mem_names, "Buffer Cache", sect_mb(h.mem_buffer_cache, m));
        tabreportFormatByLabel(sect_mem_names, "Active", sect_mb(h.mem_active, m));
        tabreportFormatByLabel(sect_mem_names, "Inactive", sect_mb(h.mem_inactive, m));
        tabreportFormatByLabel(sect_mem_names, "Free", sect_mb(h.mem_free, m));
    }
    tabreportFormatByLabel(sect_mem_names, "Total", TabFloat(tr_total_physmem));
    sect_print_shares(context->file, sect_mem_names, tr_total_physmem);
    return 1;
}

int tabreportMemFltStats(TabTableCtx *context) {
    if (!context) return 0;
    const MergHostRec &h = merg_host_rec;
    LibStrList n = sect_mem_names;
    float total = 0;
    if (sect_dc_has("SOLARIS") || sect_dc_has("SUNOS")) {
        total += sect_row(n, "COW Faults", sect_f(h.flt_cow));
        total += sect_row(n, "ZFOD Faults", sect_f(h.flt_zfod));
        total += sect_row(n, "Major Faults", sect_f(h.flt_major));
        total += sect_row(n, "Protection Faults", sect_f(h.flt_protection));
        total += sect_row(n, "Software Lock", sect_f(h.flt_software_lock));
        total += sect_row(n, "Kernel AsFaults", sect_f(h.flt_kernel_as));
        total += sect_row(n, "Hat Faults", sect_f(h.flt_hat));
        total += sect_row(n, "AsFaults", sect_f(h.flt_as));
    } else if (sect_dc_has("AIX") || sect_dc_has("HP UNIX") || sect_dc_has("HP-UX") || sect_dc_has("LINUX")) {
        if (sect_dc_has("AIX")) {
            sect_row(n, "ZFOD", sect_f(h.flt_zfod));
            sect_row(n, "EXEC", sect_f(h.flt_major));
            sect_row(n, "OTHER", sect_f(h.flt_cow));
            total = sect_f(h.flt_zfod) + sect_f(h.flt_major) + sect_f(h.flt_cow);
        } else if (sect_dc_has("LINUX") && !(sect_dc_has("HP UNIX") || sect_dc_has("HP-UX"))) {
            sect_row(n, "Major Faults", sect_f(h.flt_major));
            total = sect_f(h.flt_major);
        } else {
            sect_row(n, "Major Faults", sect_f(h.flt_major));
            sect_row(n, "COW", sect_f(h.flt_cow));
            sect_row(n, "ZFOD", sect_f(h.flt_zfod));
            total = sect_f(h.flt_major) + sect_f(h.flt_cow) + sect_f(h.flt_zfod);
        }
        total = sect_row(n, "Total", total);
    } else if (sect_dc_has("WINDOWS")) {
        total += sect_row(n, "Cache Faults", sect_f(h.flt_cache));
        total += sect_row(n, "Demand Zero Faults", sect_f(h.flt_zfod));
        total += sect_row(n, "Transition Faults", sect_f(h.flt_cow_steal));
        total += sect_row(n, "Write Copies", sect_f(h.flt_cow));
        sect_row(n, "Total", total);
    } else {
        total = sect_row(n, "Total", sect_f(h.flt_total));
        sect_row(n, "COW", sect_f(h.flt_cow));
        sect_row(n, "COW Steal", sect_f(h.flt_cow_steal));
        sect_row(n, "ZFOD", sect_f(h.flt_zfod));
        sect_row(n, "KZFOD", sect_f(h.flt_kzfod));
        sect_row(n, "Kernel", sect_f(h.flt_kernel));
        sect_row(n, "Buffer Cache", sect_f(h.flt_cache));
        sect_row(n, "Read", sect_f(h.flt_read));
    }
    sect_print_shares(context->file, n, total);
    return 1;
}

int tabreportDiskIOStats(TabTableCtx *context, int swap) {
    if (!context) return 0;
    const MergHostRec &h = merg_host_rec;
    float total = sect_row(sect_dio_names, "User I/O", sect_f(h.io_user_rate));
    total += sect_row(sect_dio_names, "Paging I/O", sect_f(h.io_paging_rate));
    if (swap == 1) total += sect_row(sect_dio_names, "Swap I/O", sect_f(h.io_swap_rate));
    sect_row(sect_dio_names, "Total", total);
    sect_print_shares(context->file, sect_dio_names, total);
    return 1;
}

int tabreportMem(std::FILE *file) {
    if (!file) return 0;
    tabreportNewPage(file);
    tabreportGroupSepar(file, 80, "Memory Performance Metrics", 0);
    sect_underline(file, "Average Memory");
    TabColumnDef *mem = sect_mem_tru64;
    TabColumnDef *dio = sect_dio_swap;
    if (sect_dc_has("LINUX")) mem = sect_mem_linux, dio = nullptr;
    else if (sect_dc_has("SOLARIS") || sect_dc_has("SUNOS")) mem = sect_mem_solaris;
    else if (sect_dc_has("AIX")) mem = sect_mem_aix, dio = sect_dio_noswap;
    else if (sect_dc_has("WINDOWS")) mem = sect_mem_windows, dio = nullptr;
    else if (sect_dc_has("HP UNIX") || sect_dc_has("HP-UX")) mem = sect_mem_hpux;
    sect_mem_names = sect_begin_block(file, mem, 0, 1, 16);
    tabreportMemMemStats(&tr_file_info);
    sect_end_block(&sect_mem_names);

    if (!sect_dc_has("ZULV/COLLECT") && !sect_dc_has("HSTPS") && !sect_dc_has("TEZO RUZIDOZ") &&
        !sect_dc_has("VANTREL PERFORMANCE RUZIDOZ"))
        return 1;
    TabColumnDef *flt = sect_flt_tru64;
    if (sect_dc_has("SOLARIS") || sect_dc_has("SUNOS")) flt = sect_flt_solaris;
    else if (sect_dc_has("HP UNIX") || sect_dc_has("HP-UX")) flt = sect_flt_hpux;
    else if (sect_dc_has("AIX")) flt = sect_flt_aix;
    else if (sect_dc_has("LINUX")) flt = sect_flt_linux;
    else if (sect_dc_has("WINDOWS")) flt = sect_flt_windows;
    sect_underline(file, "Average Faults");
    sect_mem_names = sect_begin_block(file, flt, 0, 1, 16);
    tabreportMemFltStats(&tr_file_info);
    sect_end_block(&sect_mem_names);
    if (dio) {
        sect_underline(file, "Average Disk I/O Breakdown");
        sect_dio_names = sect_begin_block(file, dio, 0, 1, 16);
        tabreportDiskIOStats(&tr_file_info, 1);
        sect_end_block(&sect_dio_names);
    }
    tabreportGroupSepar(file, 80, "Memory Performance Metrics", 1);
    return 1;
}

// --- Disks ----------------------------------------------------------------------

namespace {

LibStrList sect_disk_names = nullptr;

bool sect_masked() { return (clarg_flags & DI_FLAG_ZKDUNIX) && tru64_50 == 0; }

// The two header rows made from labels split at '^'.
LibStrList *sect_header_rows(LibStrList names) { return LibStrListFormatFromList(names, "^", 2, 1); }

void sect_free_rows(LibStrList **rows) {
    if (!*rows) return;
    for (int i = 0; (*rows)[i]; ++i) LibStrListMemFree(&(*rows)[i]);
    LibVfree(rows);
}

void sect_write_table_line(TabTableCtx *context, LibStrList *rows, bool page_break) {
    char line[512];
    const int length = tabreportTableLine(tr_data_list, context->widths, context->spacing, line, sizeof line);
    if (page_break) tabreportTableHeaderPage(context, rows, length - 1);
    tabreportWriteLine(context->file, line);
    ++tr_line_no;
}

}   // namespace

namespace {

// One disk's figures as the reductions leave them: transfers over the period
// (the paging transfers are a part of them), the mean busy fraction (ESX: a
// percentage), the mean queue length and the bytes moved.
struct SectDiskFigures {
    double transfers, reads, busy, queue, rate, kbytes;
};

SectDiskFigures sect_disk_figures(const MergDiskRec &d, bool v50) {
    SectDiskFigures f{};
    f.transfers = d.io_total;
    f.reads = d.reads_total;
    f.busy = is_esx ? d.busy_sum / 100.0 : d.busy_sum;
    f.queue = d.samples > 0 ? d.queue_sum / d.samples : 0;
    if (v50) {
        // The V5.0 reduction adds each interval's rates: their mean.
        f.rate = d.samples > 0 ? f.transfers / d.samples : 0;
        f.kbytes = d.samples > 0 ? d.bytes_sum / d.samples / 1024.0 : 0;
    } else {
        f.rate = f.transfers / tr_elapse;
        f.kbytes = d.io_total * d.xfer_size / (tr_elapse * 1000.0);
    }
    return f;
}

}   // namespace

int tabreportDiskStats(Tnode *node, void *arg) {
    auto *context = static_cast<TabTableCtx *>(arg);
    if (!node || !context || !node->data) return 0;
    const MergDiskRec &d = *static_cast<const MergDiskRec *>(node->data);
    const bool masked = sect_masked();
    const SectDiskFigures f = sect_disk_figures(d, tru64_50 == 1);
    LibStrList n = sect_disk_names;
    const TabValue stars = TabText("***");
    const double x = f.rate;

    tabreportFormatByLabel(n, "^Disk Name", TabText(d.disk_name));
    tabreportFormatByLabel(n, "  Pct^ Busy", masked ? stars : TabFloat(std::min(100.0f, sect_f(f.busy * 100.0))));
    tabreportFormatByLabel(n, " Avg Q^Length", masked ? stars : TabFloat(sect_f(f.queue)));
    tabreportFormatByLabel(n, "   IOs^    /s", TabFloat(sect_f(x)));
    tabreportFormatByLabel(n, "Kbytes^    /s", TabFloat(sect_f(f.kbytes)));
    tabreportFormatByLabel(n, "  Pcnt^ Reads", TabFloat(f.transfers > 0 ? sect_f(f.reads * 100 / f.transfers) : 0.0f));
    // Milliseconds per transfer: busy seconds per second, and by Little's
    // law the queue, over the transfer rate.
    tabreportFormatByLabel(n, "SrvTim^  (ms)", masked ? stars : TabFloat(x > 0 ? sect_f(f.busy * 1000 / x) : 0.0f));
    tabreportFormatByLabel(n, "RspTim^  (ms)", masked ? stars : TabFloat(x > 0 ? sect_f(f.queue * 1000 / x) : 0.0f));
    sect_write_table_line(context, nullptr, false);
    return 1;
}

int tabreportDisk(std::FILE *file) {
    if (sect_masked()) {
        for (TabColumnDef &c : sect_disk_defs) {
            if (!c.label) continue;
            const std::string label = c.label;
            if (label == "  Pct^ Busy" || label == " Avg Q^Length" || label == "SrvTim^  (ms)" ||
                label == "RspTim^  (ms)") {
                c.format = "%s";
                c.width = 8;
            }
        }
    }
    if (!file) return 0;
    tabreportNewPage(file);
    tabreportGroupSepar(file, 80, "Disk Metrics", 0);
    sect_disk_names = tabreportDefineNameList(sect_disk_defs);
    LibIntList widths = tabreportDefineEntryLens(sect_disk_defs);
    LibStrList *rows = sect_header_rows(sect_disk_names);
    const int rule = tabreportTableHeader(file, rows, widths, 2);
    sect_free_rows(&rows);
    tabreportInitDataList(nullptr, 10, LibStrListSize(sect_disk_names));
    tr_file_info = TabTableCtx{file, sect_disk_defs, widths, 2, 1};
    BtreeTraverse(&disk_root, tabreportDiskStats, &tr_file_info);
    sect_end_block(&sect_disk_names);
    std::fprintf(file, "%s\n\n", std::string(static_cast<std::size_t>(std::max(rule, 0)), '-').c_str());
    tr_line_no += 2;
    tabreportGroupSepar(file, 80, "Disk Metrics", 1);
    return 1;
}

// --- Processes ------------------------------------------------------------------

namespace {

LibStrList sect_proc_names = nullptr;
LibStrList *sect_proc_name_lists = nullptr;

void sect_proc_scale(float value, float *out, char *unit) {
    if (value < 1024) {
        *out = value;
        std::strcpy(unit, "K");
    } else if (value < 1048576) {
        *out = value / 1024;
        std::strcpy(unit, "M");
    } else {
        *out = value / 1048576;
        std::strcpy(unit, "G");
    }
}

int sect_proc_page(std::FILE *file, const char *title, TabColumnDef *defs, int spacing, int length, bool split,
                   BtreeVisitor visitor) {
    tabreportNewPage(file);
    tabreportGroupSepar(file, 80, title, 0);
    sect_proc_names = tabreportDefineNameList(defs);
    LibIntList widths = tabreportDefineEntryLens(defs);
    if (split) {
        sect_proc_name_lists = sect_header_rows(sect_proc_names);
    } else {
        sect_proc_name_lists = static_cast<LibStrList *>(LibValloc(2 * sizeof(LibStrList)));
        sect_proc_name_lists[0] = sect_proc_names;
    }
    const int rule = tabreportTableHeader(file, sect_proc_name_lists, widths, spacing);
    tabreportInitDataList(nullptr, length, LibStrListSize(sect_proc_names));
    tr_file_info = TabTableCtx{file, defs, widths, spacing, 0};
    BtreeTraverse(&root, visitor, &tr_file_info);
    if (split) sect_free_rows(&sect_proc_name_lists);
    else LibVfree(&sect_proc_name_lists);
    sect_end_block(&sect_proc_names);
    std::fprintf(file, "+%s+\n\n", std::string(static_cast<std::size_t>(std::max(rule - 2, 0)), '-').c_str());
    tr_line_no += 2;
    tabreportGroupSepar(file, 80, title, 1);
    return 1;
}

}   // namespace

int tabreportProc1Stats(Tnode *node, void *arg) {
    auto *context = static_cast<TabTableCtx *>(arg);
    if (!node || !context || !node->data) return 0;
    const MergProcRec &p = *static_cast<const MergProcRec *>(node->data);
    if (p.intervals <= 0) return 0;
    LibStrList n = sect_proc_names;
    tabreportFormatByLabel(n, "Pid", TabInt(p.pid));
    tabreportFormatByLabel(n, "User", TabText(p.user_name));
    tabreportFormatByLabel(n, "Ppid", TabInt(p.ppid));
    // The model keeps the terminal's name only.
    tabreportFormatByLabel(n, "Tty", TabText(p.terminal));
    tabreportFormatByLabel(n, "Command", TabText(p.command[0] ? p.command : p.command_full));
    sect_write_table_line(context, sect_proc_name_lists, true);
    return 1;
}

int tabreportProc2Stats(Tnode *node, void *arg) {
    auto *context = static_cast<TabTableCtx *>(arg);
    if (!node || !context || !node->data) return 0;
    const MergProcRec &p = *static_cast<const MergProcRec *>(node->data);
    if (p.intervals <= 0) return 0;
    float r = 0, v = 0;
    sect_proc_scale(static_cast<float>(ReportSizeK(p.rss)), &r, sect_rss_unit);
    sect_proc_scale(static_cast<float>(ReportSizeK(p.vss)), &v, sect_vss_unit);
    LibStrList n = sect_proc_names;
    tabreportFormatByLabel(n, "Pid", TabInt(p.pid));
    tabreportFormatByLabel(n, "CPU Sys^Time", TabFloat(sect_f(p.sys_cpu)));
    tabreportFormatByLabel(n, "CPU User^Time", TabFloat(sect_f(p.user_cpu)));
    tabreportFormatByLabel(n, "Disk^IOs", TabInt(static_cast<std::int32_t>(p.io_count)));
    // The reductions count page-ins and minor faults together in `faults`.
    const float minor = std::max(0.0f, static_cast<float>(p.faults - p.page_ins));
    tabreportFormatByLabel(n, "Minor^Faults", TabInt(static_cast<std::int32_t>(minor)));
    tabreportFormatByLabel(n, "Major^Faults", TabInt(static_cast<std::int32_t>(p.faults - minor)));
    for (TabColumnDef &c : sect_proc2_defs) {
        if (c.label && std::strcmp(c.label, "RSS") == 0) c.units = sect_rss_unit;
        if (c.label && std::strcmp(c.label, "VSS") == 0) c.units = sect_vss_unit;
    }
    tabreportFormatByLabel(n, "RSS", TabFloat(r));
    tabreportFormatByLabel(n, "VSS", TabFloat(v));
    sect_write_table_line(context, sect_proc_name_lists, true);
    return 1;
}

int tabreportProc1(std::FILE *file) {
    if (!file) return 0;
    return sect_proc_page(file, "Process Metrics", sect_proc1_defs, 2, 24, false, tabreportProc1Stats);
}

int tabreportProc2(std::FILE *file) {
    if (!file) return 0;
    return sect_proc_page(file, "Performance Metrics", sect_proc2_defs, 1, 8, true, tabreportProc2Stats);
}
