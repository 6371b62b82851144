// The tabular report's CPU, memory, disk and process pages.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "di_driver.h"
#include "di_model.h"
#include "di_reports.h"
#include "lib_memory.h"
#include "zkd_reader.h"

namespace {

// Column definitions that a report changes while it runs; each report starts
// from the constant originals (tabreportResetDefinitions).
// One disk's figures as the reductions leave them: transfers over the period
// (the paging transfers are a part of them), the mean busy fraction, the
// mean queue length and the bytes moved.
struct SectDiskFigures {
    // busy is a fraction, so 0.25 prints as 25.00 in the busy column. rate and kbytes are
    // per-second figures by the time sect_disk_figures returns, not totals.
    double transfers, reads, busy, queue, rate, kbytes;
};

float sect_f(double v) { return static_cast<float>(v); }

// A column of the disk table: its definition, whether collector data hides
// it, and its value.
struct SectDiskColumn {
    TabColumnDef def;
    // A maskable column shows "***" while sect_masked holds. tabreportDisk must then switch its
    // format to text as well, because the value is no longer a float.
    bool maskable;
    TabValue (*value)(const MergDiskRec &d, const SectDiskFigures &f);
};

// Milliseconds per transfer: busy seconds per second, and by Little's law
// the queue, over the transfer rate.
const SectDiskColumn sect_disk_columns[] = {
    {{"^Disk Name", "%-10s", "", 10}, false, [](const MergDiskRec &d, const SectDiskFigures &) { return TabText(d.disk_name); }},
    {{"  Pct^ Busy", "%3.2f", "", 5}, true,
     [](const MergDiskRec &, const SectDiskFigures &f) { return TabFloat(std::min(100.0f, sect_f(f.busy * 100.0))); }},
    {{" Avg Q^Length", "%5.1f", "", 6}, true, [](const MergDiskRec &, const SectDiskFigures &f) { return TabFloat(sect_f(f.queue)); }},
    {{"   IOs^    /s", "%5.1f", "", 6}, false, [](const MergDiskRec &, const SectDiskFigures &f) { return TabFloat(sect_f(f.rate)); }},
    {{"Kbytes^    /s", "%5.1f", "", 6}, false, [](const MergDiskRec &, const SectDiskFigures &f) { return TabFloat(sect_f(f.kbytes)); }},
    {{"  Pcnt^ Reads", "%5.1f", "", 6}, false,
     [](const MergDiskRec &, const SectDiskFigures &f) {
         // A disk without transfers shows 0 instead of dividing by zero. With 30 reads in 120
         // transfers the column shows 25.0.
         return TabFloat(f.transfers > 0 ? sect_f(f.reads * 100 / f.transfers) : 0.0f);
     }},
    {{"SrvTim^  (ms)", "%5.1f", "", 6}, true,
     [](const MergDiskRec &, const SectDiskFigures &f) { return TabFloat(f.rate > 0 ? sect_f(f.busy * 1000 / f.rate) : 0.0f); }},
    {{"RspTim^  (ms)", "%5.1f", "", 6}, true,
     [](const MergDiskRec &, const SectDiskFigures &f) { return TabFloat(f.rate > 0 ? sect_f(f.queue * 1000 / f.rate) : 0.0f); }},
};
constexpr std::size_t sect_disk_count = std::size(sect_disk_columns);
// Working copy of the definitions above, with one more entry for the empty end mark. Index i means
// the same column in both tables, and tabreportDiskStats relies on that.
TabColumnDef sect_disk_defs[sect_disk_count + 1];

// The labels also serve as keys: tabreportProc1Stats hands its values over by label text, so a
// label renamed here must be renamed there too. The empty last entry ends the list.
constexpr TabColumnDef sect_proc1_const[] = {
    {"User", "%s", "", 16}, {"Pid", "%d", "", 8},      {"Ppid", "%d", "", 8},
    {"Tty", "%s", "", 8},   {"Command", "%s", "", 24}, {nullptr, nullptr, nullptr, 0},
};
TabColumnDef sect_proc1_defs[std::size(sect_proc1_const)];

// Unit texts of the RSS and VSS columns. sect_proc_scale rewrites them for each process, and the
// column definitions point at these buffers, so the unit changes without a new definition.
char sect_rss_unit[4] = "M";
char sect_vss_unit[4] = "M";
// The '^' marks where a heading is split over the two header rows. It is part of the key that
// tabreportProc2Stats uses, so "Disk^IOs" has to be spelled with it there as well.
constexpr TabColumnDef sect_proc2_const[] = {
    {"Pid", "%d", "", 8},          {"CPU Sys^Time", "%8.4f", "", 8}, {"CPU User^Time", "%8.4f", "", 8},
    {"Disk^IOs", "%d", "", 8},     {"Minor^Faults", "%d", "", 8},    {"Major^Faults", "%d", "", 8},
    {"RSS", "%6.1f", "M", 8},      {"VSS", "%6.1f", "M", 8},         {nullptr, nullptr, nullptr, 0},
};
TabColumnDef sect_proc2_defs[std::size(sect_proc2_const)];

// Label list, widths and data texts of one block.
LibStrList sect_begin_block(std::FILE *file, TabColumnDef *columns, int spacing, int units_flag, int length) {
    // The caller owns the returned list and hands it to sect_end_block. The context and the data
    // texts are shared globals, so one block must be ended before the next begins.
    LibStrList names = tabreportDefineNameList(columns);
    // The context keeps the bare column pointer, so the definitions must outlive the block. The
    // widths allocated here belong to the context until sect_end_block frees them.
    tr_file_info = TabTableCtx{file, columns, tabreportDefineEntryLens(columns), spacing, units_flag};
    tabreportInitDataList(nullptr, length, LibStrListSize(names));
    return names;
}

void sect_end_block(LibStrList *names) {
    // Releases what a block holds: labels, data texts and column widths. The disk and process
    // pages fill tr_file_info themselves but end through here too, so they must not free their
    // widths separately.
    LibStrListMemFree(names);
    LibStrListMemFree(&tr_data_list);
    LibVfree(&tr_file_info.widths);
}

// Limits the recorded count to 0..DI_MAX_CPUS, which bounds the loop over merg_cpu_rec. A negative
// count gives a page without processor blocks.
int sect_cpu_count() { return static_cast<int>(std::clamp<std::int64_t>(merg_fid_rec.n_cpu, 0, DI_MAX_CPUS)); }

// The number a data text shows (leading blanks skipped, stopping at the
// units); 0 for a missing value.
float sect_read_back(const char *text) {
    // A null text and the "***" of a missing value both count as 0, so they add nothing to a sum
    // of shown figures.
    if (!text || std::strstr(text, "***")) return 0.0f;
    // atof skips leading blanks and stops at the first character that is not part of a number, so
    // "   12.3MBytes" gives 12.3.
    return static_cast<float>(std::atof(text));
}

void sect_underline(std::FILE *file, const char *title) {
    // The two plus signs take the place of two dashes, so the rule is as wide as the title: the 14
    // characters of "Average Memory" get 12 dashes. A title needs at least two characters, as the
    // unsigned subtraction would wrap otherwise.
    std::fprintf(file, "%s\n+%s+\n", title, std::string(std::strlen(title) - 2, '-').c_str());
    tr_line_no += 2;
}

}   // namespace

// Undoes what the reports do to their working tables: the text formats tabreportDisk sets for
// masked columns, and the unit pointers tabreportProc2Stats redirects. Without it those changes
// would carry over into the next report.
void tabreportResetDefinitions() {
    for (std::size_t i = 0; i < sect_disk_count; ++i) sect_disk_defs[i] = sect_disk_columns[i].def;
    // sect_disk_columns has no end mark of its own, unlike the two process tables, so it is added
    // here.
    sect_disk_defs[sect_disk_count] = TabColumnDef{nullptr, nullptr, nullptr, 0};
    std::copy(std::begin(sect_proc1_const), std::end(sect_proc1_const), sect_proc1_defs);
    std::copy(std::begin(sect_proc2_const), std::end(sect_proc2_const), sect_proc2_defs);
    std::strcpy(sect_rss_unit, "M");
    std::strcpy(sect_vss_unit, "M");
}

// --- The model's platform -----------------------------------------------------

const ZkdPlatform *tabreportPlatform() {
    // The host's own system code is asked first, so Windows NT data gets the NT row even when
    // di_platform is set.
    if (merg_host_rec.os_code == DI_OS_INTNT) return ZkdPlatformById(ZKD_PLATFORM_NT);
    if (di_platform) return di_platform;
    // A model made without a reduction: the platform of its data file.
    return ZkdPlatformOfFile(merg_dc[0].data_file);
}

// --- Label-list pages ------------------------------------------------------------

namespace {

// Where a row's value comes from: the node, and on the CPU page the
// processor and the scale that makes its times percentages.
struct SectSource {
    const MergHostRec &host;
    // Null on the memory, fault and disk I/O pages; their rows must read the host alone.
    const MergCpuRec *cpu;
    float cpu_scale;
};

// One row of a label-list page. A row without a value is the page's total.
struct SectRow {
    const char *label;
    const char *format;
    const char *units;
    // Null marks a total that sect_write_page works out from the other rows. The CPU page calls
    // this for each of its rows without a test, so its rows all need a function.
    float (*value)(const SectSource &source);
};

// How a page's total row is made and what its shares are of.
enum class SectTotal {
    // The choice between shown and unrounded figures can be seen in the output. Three rows of 0.04
    // each print as 0.0: SumShown then gives a total of 0.0, while SumValues adds 0.12 and prints
    // 0.1.
    None,        // no total row; shares of the sum of the figures shown
    SumShown,    // the sum of the figures shown, and the shares of it
    SumValues,   // the sum of the values; the shares of the total shown
    Own,         // the row's own value; the shares of the total shown
    Physical,    // the row's own value; the shares of that value
    NoShares,    // no total row and no shares
};

struct SectPage {
    // Points at one of the constant row tables and does not own it. Null means the platform has no
    // such page.
    const SectRow *rows;
    std::size_t count;
    SectTotal total;
};

// Takes the row count from the array type, so a row added to a table is counted without a change
// elsewhere.
template <std::size_t N>
constexpr SectPage sect_page(const SectRow (&rows)[N], SectTotal total) {
    return SectPage{rows, N, total};
}

// The CPU page: a processor's times as shares of their sum.
float sect_cpu_pct(const SectSource &s, double MergCpuRec::*field) {
    // The scale is 100 over the sum of the processor's times: 30 out of a sum of 120 is 30 *
    // 0.8333, printed as 25.00.
    return static_cast<float>(s.cpu->*field * s.cpu_scale);
}
// Builds a row whose lambda has the field fixed inside it. It captures nothing and so converts to
// the plain function pointer a SectRow holds.
#define SECT_CPU(label, field) \
    {label, "%6.2f", "%", [](const SectSource &s) { return sect_cpu_pct(s, &MergCpuRec::field); }}
// Taken as 100 less the idle share, not as the sum of the rows above it, so times that have no row
// of their own are in it too. With idle 90 of 120 the total is 25.00.
const SectRow sect_cpu_total{"Total", "%6.2f", "%",
                             [](const SectSource &s) { return static_cast<float>(100 - s.cpu->idle * s.cpu_scale); }};
// The order here is the printed order. The total is an ordinary row with its own function, since
// the CPU page prints no shares.
const SectRow sect_cpu_windows[] = {SECT_CPU("System", system), SECT_CPU("User", user),
                                    SECT_CPU("Interrupt Time", interrupt), SECT_CPU("DPC", dpc), sect_cpu_total};
const SectRow sect_cpu_unix[] = {SECT_CPU("System", system), SECT_CPU("Nice", nice), SECT_CPU("User", user),
                                 sect_cpu_total};
#undef SECT_CPU

// Memory in MB from pages of the node's page size.
float sect_pages_mb(const SectSource &s, double MergHostRec::*field) {
    // Megabytes in one page: 8192 bytes give 0.0078125, so 12800 pages are 100.0 MB.
    const float m = static_cast<float>(s.host.page_size / 1048576.0);
    return sect_f(s.host.*field) * m;
}
// Linux: pages of 512 bytes when the page size is not known.
float sect_linux_mb(const SectSource &s, double MergHostRec::*field) {
    const double page = s.host.page_size != 0 ? s.host.page_size : 512.0;
    // Kilobytes in one page: for 4096 bytes, 1024 / 4096 is 0.25 and its inverse is 4. 25600 pages
    // are then 102400 KB, or 100.0 MB after the last division.
    const float k = static_cast<float>(1.0 / (1024.0 / page));
    return sect_f(s.host.*field) * k / 1024.0f;
}
// The Windows NT reader counts memory in pages of 4096 bytes.
float sect_nt_mb(const SectSource &s, double MergHostRec::*field) {
    // The factor is fixed and the host's page_size is not consulted; 25600 pages are 100.0 MB.
    return sect_f(s.host.*field) * (4096.0f / 1048576.0f);
}
// Passes the figure on unscaled, for values that are already rates or percentages.
float sect_host(const SectSource &s, double MergHostRec::*field) { return sect_f(s.host.*field); }

// `how` names one of the conversion functions above and `field` the host figure it is applied to.
// SECT_MB and SECT_RATE below fix the conversion, format and units for the common cases.
#define SECT_ROW(label, format, units, how, field) \
    {label, format, units, [](const SectSource &s) { return how(s, &MergHostRec::field); }}
#define SECT_MB(label, field) SECT_ROW(label, "%7.1f", "MBytes", sect_pages_mb, field)
#define SECT_RATE(label, field) SECT_ROW(label, "%7.1f", "/sec", sect_host, field)
// Physical memory comes from a global and not from the node, so the source is unused.
const SectRow sect_mem_total{"Total", "%7.1f", "MBytes", [](const SectSource &) { return tr_total_physmem; }};
// Has no function, so sect_write_page recognises it as the total wherever it stands and fills it
// in from the other rows.
const SectRow sect_rate_total{"Total", "%7.1f", "/sec", nullptr};

// The total must stay last in this and the other memory tables that carry it: it has its own
// value, and SectTotal::Physical finds it by its position.
const SectRow sect_mem_linux[] = {SECT_ROW("System Buffers", "%7.1f", "MBytes", sect_linux_mb, mem_system_buffers),
                                  SECT_ROW("File Cache", "%7.1f", "MBytes", sect_linux_mb, mem_buffer_cache),
                                  SECT_ROW("Shared", "%7.1f", "MBytes", sect_linux_mb, mem_shared),
                                  SECT_ROW("Applications", "%7.1f", "MBytes", sect_linux_mb, mem_active),
                                  SECT_ROW("Free", "%7.1f", "MBytes", sect_linux_mb, mem_free),
                                  sect_mem_total};
const SectRow sect_mem_solaris[] = {SECT_MB("Unmapped", mem_unmapped), SECT_MB("Free", mem_free), sect_mem_total};
const SectRow sect_mem_aix[] = {SECT_MB("Free", mem_free), SECT_MB("Procs", mem_procs), SECT_MB("Files", mem_files),
                                sect_mem_total};
const SectRow sect_mem_hpux[] = {SECT_MB("Free", mem_free), SECT_MB("Active", mem_active),
                                 SECT_MB("Unmapped", mem_unmapped), sect_mem_total};
const SectRow sect_mem_tru64[] = {SECT_MB("Kernel", mem_kernel),     SECT_MB("Wired", mem_wired),
                                  SECT_MB("Buffer Cache", mem_buffer_cache), SECT_MB("Active", mem_active),
                                  SECT_MB("Inactive", mem_inactive), SECT_MB("Free", mem_free),
                                  SECT_MB("Unmapped", mem_unmapped), SECT_MB("Unknown", mem_unknown),
                                  sect_mem_total};
// A percentage stands among megabyte figures, so neither a sum nor shares would mean anything; the
// page uses SectTotal::NoShares. The percentage must stay first, because a blank line is printed
// after the first row to set it apart.
const SectRow sect_mem_windows[] = {SECT_ROW("Committed in Use", "%7.1f", "%", sect_host, mem_committed_in_use),
                                    SECT_ROW("Available", "%7.1f", "MBytes", sect_nt_mb, mem_free),
                                    SECT_ROW("Committed", "%7.1f", "MBytes", sect_nt_mb, mem_committed),
                                    SECT_ROW("Cache", "%7.1f", "MBytes", sect_nt_mb, mem_buffer_cache),
                                    SECT_ROW("Paged Pool", "%7.1f", "MBytes", sect_nt_mb, mem_paged_pool),
                                    SECT_ROW("Non-Paged Pool", "%7.1f", "MBytes", sect_nt_mb, mem_nonpaged_pool),
                                    SECT_ROW("Wired", "%7.1f", "MBytes", sect_nt_mb, mem_wired)};

// No total row: the shares are of the sum of the eight figures as shown.
const SectRow sect_flt_solaris[] = {SECT_RATE("COW Faults", flt_cow),          SECT_RATE("ZFOD Faults", flt_zfod),
                                    SECT_RATE("Major Faults", flt_major),      SECT_RATE("Protection Faults", flt_protection),
                                    SECT_RATE("Software Lock", flt_software_lock), SECT_RATE("Kernel AsFaults", flt_kernel_as),
                                    SECT_RATE("Hat Faults", flt_hat),          SECT_RATE("AsFaults", flt_as)};
const SectRow sect_flt_hpux[] = {SECT_RATE("Major Faults", flt_major), SECT_RATE("COW", flt_cow),
                                 SECT_RATE("ZFOD", flt_zfod), sect_rate_total};
// Labels and field names differ on this platform: "EXEC" prints flt_major and "OTHER" prints
// flt_cow.
const SectRow sect_flt_aix[] = {SECT_RATE("ZFOD", flt_zfod), SECT_RATE("EXEC", flt_major), SECT_RATE("OTHER", flt_cow),
                                sect_rate_total};
// With a single row beside the total, its share is 100.0, or 0.0 when the figure shows as zero.
const SectRow sect_flt_linux[] = {SECT_RATE("Major Faults", flt_major), sect_rate_total};
// "Transition Faults" is read from flt_cow_steal, a field the Tru64 page prints under another
// label.
const SectRow sect_flt_windows[] = {SECT_RATE("Cache Faults", flt_cache), SECT_RATE("Demand Zero Faults", flt_zfod),
                                    SECT_RATE("Transition Faults", flt_cow_steal), SECT_RATE("Write Copies", flt_cow),
                                    sect_rate_total};
// The last row is the total and has a recorded value of its own (SectTotal::Own). It is not added
// up from the rows, so their shares need not come to 100.
const SectRow sect_flt_tru64[] = {SECT_RATE("COW", flt_cow),     SECT_RATE("COW Steal", flt_cow_steal),
                                  SECT_RATE("ZFOD", flt_zfod),   SECT_RATE("KZFOD", flt_kzfod),
                                  SECT_RATE("Kernel", flt_kernel), SECT_RATE("Buffer Cache", flt_cache),
                                  SECT_RATE("Read", flt_read),   SECT_RATE("Total", flt_total)};
const SectRow sect_dio_swap[] = {SECT_RATE("User I/O", io_user_rate), SECT_RATE("Paging I/O", io_paging_rate),
                                 SECT_RATE("Swap I/O", io_swap_rate), sect_rate_total};
const SectRow sect_dio_noswap[] = {SECT_RATE("User I/O", io_user_rate), SECT_RATE("Paging I/O", io_paging_rate),
                                   sect_rate_total};
#undef SECT_ROW
#undef SECT_MB
#undef SECT_RATE

// The pages a platform's data gets, by its row's page set (ZKD_PAGES_*).
struct SectPageSet {
    // Plain rows instead of a SectPage, because tabreportCpuStats prints them once per processor
    // with neither shares nor a computed total.
    const SectRow *cpu;
    std::size_t cpu_count;
    SectPage memory, faults, disk_io;   // disk_io without rows: no such page
};

const SectPageSet &sect_pages_of(const ZkdPlatform *row) {
    // Indexed by the row's page number, so the entries must stay in the order of the ZKD_PAGES_*
    // values named beside them.
    static const SectPageSet sets[] = {
        // ZKD_PAGES_TRU64
        {sect_cpu_unix, std::size(sect_cpu_unix), sect_page(sect_mem_tru64, SectTotal::Physical),
         sect_page(sect_flt_tru64, SectTotal::Own), sect_page(sect_dio_swap, SectTotal::SumShown)},
        // ZKD_PAGES_SOLARIS
        {sect_cpu_unix, std::size(sect_cpu_unix), sect_page(sect_mem_solaris, SectTotal::Physical),
         sect_page(sect_flt_solaris, SectTotal::None), sect_page(sect_dio_swap, SectTotal::SumShown)},
        // ZKD_PAGES_HPUX
        {sect_cpu_unix, std::size(sect_cpu_unix), sect_page(sect_mem_hpux, SectTotal::Physical),
         sect_page(sect_flt_hpux, SectTotal::SumValues), sect_page(sect_dio_swap, SectTotal::SumShown)},
        // ZKD_PAGES_AIX
        {sect_cpu_unix, std::size(sect_cpu_unix), sect_page(sect_mem_aix, SectTotal::Physical),
         sect_page(sect_flt_aix, SectTotal::SumValues), sect_page(sect_dio_noswap, SectTotal::SumShown)},
        // ZKD_PAGES_LINUX
        {sect_cpu_unix, std::size(sect_cpu_unix), sect_page(sect_mem_linux, SectTotal::Physical),
         sect_page(sect_flt_linux, SectTotal::SumValues), SectPage{nullptr, 0, SectTotal::None}},
        // ZKD_PAGES_WINDOWS
        {sect_cpu_windows, std::size(sect_cpu_windows), sect_page(sect_mem_windows, SectTotal::NoShares),
         sect_page(sect_flt_windows, SectTotal::SumShown), SectPage{nullptr, 0, SectTotal::None}},
    };
    // An unknown platform gets the Tru64 pages, and so does a page number outside the table, which
    // keeps the index in range.
    const int pages = row ? row->pages : ZKD_PAGES_TRU64;
    return sets[pages >= 0 && pages < static_cast<int>(std::size(sets)) ? pages : ZKD_PAGES_TRU64];
}

// Column definitions of rows, ending with the empty entry.
std::vector<TabColumnDef> sect_columns(const SectRow *rows, std::size_t count, int width) {
    // The caller must keep the returned vector alive until its block is ended, since tr_file_info
    // holds a pointer to its elements.
    std::vector<TabColumnDef> columns;
    for (std::size_t i = 0; i < count; ++i) columns.push_back({rows[i].label, rows[i].format, rows[i].units, width});
    // The functions that read the columns receive a pointer without a count, so the end has to be
    // marked.
    columns.push_back({nullptr, nullptr, nullptr, 0});
    return columns;
}

// Formats a value into text `index` and answers the number the text shows.
float sect_format(int index, float value) {
    // Works on the open block through the global context, so sect_begin_block must have run. The
    // answer is the rounded figure: 33.349 in a "%7.1f" column comes back as 33.3.
    const TabValue v = TabFloat(value);
    tabreportFormatDataToList(&v, index, &tr_file_info);
    return sect_read_back(tr_data_list[index]);
}

// One label-list page under its title: every row formatted, then printed with
// its share of the page's total.
void sect_write_page(std::FILE *file, const char *title, const SectPage &page) {
    // Works in two passes, since a row's share needs the page's total: the first formats the rows
    // and sums them, the second prints the texts with their shares.
    sect_underline(file, title);
    std::vector<TabColumnDef> columns = sect_columns(page.rows, page.count, 16);
    LibStrList names = sect_begin_block(file, columns.data(), 0, 1, 16);
    const SectSource source{merg_host_rec, nullptr, 0.0f};
    int total_index = -1;
    // `shown` adds the figures as printed and `values` the figures before rounding; the page's
    // SectTotal decides which one is used.
    float shown = 0, values = 0;
    // The total is a row without a value, or the last when it has its own.
    const bool own_total = page.total == SectTotal::Own || page.total == SectTotal::Physical;
    for (std::size_t i = 0; i < page.count; ++i) {
        // The null test comes first, so a row without a function is never called. A row with its
        // own total is skipped as well, or it would be counted into the sums.
        if (!page.rows[i].value || (own_total && i + 1 == page.count)) {
            total_index = static_cast<int>(i);
            continue;
        }
        const float value = page.rows[i].value(source);
        values += value;
        shown += sect_format(static_cast<int>(i), value);
    }
    // Stays the base for SumShown and for pages without a total row; the other kinds of total
    // replace it below.
    float base = shown;
    if (total_index >= 0) {
        const SectRow &row = page.rows[total_index];
        switch (page.total) {
        case SectTotal::SumShown: sect_format(total_index, shown); break;
        case SectTotal::SumValues: base = sect_format(total_index, values); break;
        case SectTotal::Own: base = sect_format(total_index, row.value(source)); break;
        case SectTotal::Physical:
            // The shares are taken of the unrounded value, and formatting serves the printed text
            // alone. The two cases above use the number that the text shows.
            base = row.value(source);
            sect_format(total_index, base);
            break;
        default: break;
        }
    }
    for (int i = 0; names && names[i]; ++i) {
        char share[64] = "";
        if (page.total == SectTotal::NoShares) {
            // The first figure of such a page stands apart.
            if (i == 0) std::snprintf(share, sizeof share, "%s", "\n");
        } else if (i != total_index) {
            float value = 0;
            // A base of zero or a missing figure leaves the share at 0.0 instead of dividing by
            // zero or reading "***". A shown 25.0 of a base of 200.0 gives 12.5.
            if (base > 0 && !std::strstr(tr_data_list[i], "***")) value = sect_read_back(tr_data_list[i]) * 100 / base;
            std::snprintf(share, sizeof share, "(%5.1f%s of Total)", static_cast<double>(value), "%");
        }
        std::fprintf(file, "%-20s: %s %s\n", names[i], tr_data_list[i], share);
        ++tr_line_no;
    }
    std::fputc('\n', file);
    ++tr_line_no;
    sect_end_block(&names);
}

}   // namespace

// --- CPU ----------------------------------------------------------------------

int tabreportCpuStats(TabTableCtx *context) {
    // Takes just the output file from the context; the formatting goes through tr_file_info. It
    // must therefore run inside the block opened by tabreportCpu, whose columns match the rows
    // used here.
    if (!context) return 0;
    // Rates are over the time the data covers (the reduction's elapsed time),
    // as the reduction's own rates are.
    const std::int64_t span = merg_fid_rec.elapsed > 0 ? merg_fid_rec.elapsed
                                                       : merg_fid_rec.period_end - merg_fid_rec.period_start;
    // sect_disk_figures divides by this same global, so the disk page's rates depend on the period
    // stored in it.
    tr_elapse = static_cast<float>(span);
    // An empty or negative period counts as one, which keeps later divisions by tr_elapse from
    // failing.
    if (static_cast<long long>(tr_elapse) < 1) tr_elapse = 1;
    const SectPageSet &pages = sect_pages_of(tabreportPlatform());
    for (int n = 0; n < sect_cpu_count(); ++n) {
        const MergCpuRec &c = merg_cpu_rec[n];
        // The whole that the percentages refer to. It takes in context_switch, real and normal,
        // which have no row on either CPU page.
        const float sum = static_cast<float>(c.idle) + static_cast<float>(c.interrupt) + static_cast<float>(c.system) +
                          static_cast<float>(c.user) + static_cast<float>(c.nice) +
                          static_cast<float>(c.context_switch) + static_cast<float>(c.real) +
                          static_cast<float>(c.normal);
        // A processor with no recorded time gets a scale of 0, avoiding a division by zero.
        const SectSource source{merg_host_rec, &c, sum != 0 ? static_cast<float>(100.0 / sum) : 0.0f};
        // Each processor overwrites the same data texts, so its rows must be printed before the
        // next one is formatted.
        for (std::size_t i = 0; i < pages.cpu_count; ++i) sect_format(static_cast<int>(i), pages.cpu[i].value(source));
        char title[96];
        const int length = std::snprintf(title, sizeof title, "Average CPU-%ld Utilization", static_cast<long>(c.cpu_id));
        // Same rule as in sect_underline: "Average CPU-0 Utilization" has 25 characters and gets
        // 23 dashes between the plus signs.
        std::fprintf(context->file, "%s\n+%s+\n", title, std::string(static_cast<std::size_t>(length - 2), '-').c_str());
        tr_line_no += 2;
        for (std::size_t i = 0; i < pages.cpu_count; ++i) {
            std::fprintf(context->file, "%-20s: %s\n", pages.cpu[i].label, tr_data_list[i]);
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
    const SectPageSet &pages = sect_pages_of(tabreportPlatform());
    // Chosen through the same platform lookup as in tabreportCpuStats, so text i there belongs to
    // column i here.
    std::vector<TabColumnDef> columns = sect_columns(pages.cpu, pages.cpu_count, 16);
    LibStrList names = sect_begin_block(file, columns.data(), 0, 1, 16);
    tabreportCpuStats(&tr_file_info);
    sect_end_block(&names);
    tabreportGroupSepar(file, 80, "CPU Performance Metrics", 1);
    return 1;
}

// --- Memory -------------------------------------------------------------------

int tabreportMem(std::FILE *file) {
    if (!file) return 0;
    tabreportNewPage(file);
    tabreportGroupSepar(file, 80, "Memory Performance Metrics", 0);
    const SectPageSet &pages = sect_pages_of(tabreportPlatform());
    sect_write_page(file, "Average Memory", pages.memory);
    sect_write_page(file, "Average Faults", pages.faults);
    // The Linux and Windows page sets have no disk I/O rows, so their memory report ends after the
    // faults.
    if (pages.disk_io.rows) sect_write_page(file, "Average Disk I/O Breakdown", pages.disk_io);
    tabreportGroupSepar(file, 80, "Memory Performance Metrics", 1);
    return 1;
}

// --- Disks ----------------------------------------------------------------------

namespace {

LibStrList sect_disk_names = nullptr;

// Asked by tabreportDisk for the formats and by tabreportDiskStats for the values. The answer must
// not change while a page is written, or "***" would meet a number format.
bool sect_masked() { return (clarg_flags & DI_FLAG_ZKDUNIX) && tru64_50 == 0; }

// The two header rows made from labels split at '^'.
LibStrList *sect_header_rows(LibStrList names) { return LibStrListFormatFromList(names, "^", 2, 1); }

// Frees each header row and then the array that holds them. It is meant for rows made by
// sect_header_rows; a row borrowed from elsewhere would be freed under its owner.
void sect_free_rows(LibStrList **rows) {
    if (!*rows) return;
    for (int i = 0; (*rows)[i]; ++i) LibStrListMemFree(&(*rows)[i]);
    LibVfree(rows);
}

void sect_write_table_line(TabTableCtx *context, LibStrList *rows, bool page_break) {
    char line[512];
    const int length = tabreportTableLine(tr_data_list, context->widths, context->spacing, line, sizeof line);
    // Comes before the line is written, so that a header due on a new page stands above it. `rows`
    // is needed just in this case; the disk page passes null and false.
    if (page_break) tabreportTableHeaderPage(context, rows, length - 1);
    tabreportWriteLine(context->file, line);
    ++tr_line_no;
}

// The figures of a disk; the busy of a platform that keeps it as a
// percentage made a fraction.
SectDiskFigures sect_disk_figures(const MergDiskRec &d, bool v50) {
    SectDiskFigures f{};
    const ZkdPlatform *platform = tabreportPlatform();
    f.transfers = d.io_total;
    f.reads = d.reads_total;
    // A stored 40 becomes 0.4 on a platform that keeps percentages and is taken as it is
    // elsewhere. An unknown platform counts as keeping fractions.
    f.busy = platform && platform->diskBusyPercent ? d.busy_sum / 100.0 : d.busy_sum;
    // The sum over the intervals becomes their mean; a disk without samples gets 0.
    f.queue = d.samples > 0 ? d.queue_sum / d.samples : 0;
    if (v50) {
        // The V5.0 reduction adds each interval's rates: their mean.
        f.rate = d.samples > 0 ? f.transfers / d.samples : 0;
        f.kbytes = d.samples > 0 ? d.bytes_sum / d.samples / 1024.0 : 0;
    } else {
        // Transfers over the whole period: 1200 in 600 seconds are 2.0 per second.
        f.rate = f.transfers / tr_elapse;
        // Count times transfer size, in units of 1000 bytes: 1200 transfers of 8192 bytes in 600
        // seconds give 16.4. The V5.0 branch takes 1024 bytes to the kilobyte.
        f.kbytes = d.io_total * d.xfer_size / (tr_elapse * 1000.0);
    }
    return f;
}

}   // namespace

int tabreportDiskStats(Tnode *node, void *arg) {
    // Called by BtreeTraverse for the disks in the tree, with the page's context as `arg`. Without
    // a node, its data or a context it prints nothing and answers 0.
    auto *context = static_cast<TabTableCtx *>(arg);
    if (!node || !context || !node->data) return 0;
    const MergDiskRec &d = *static_cast<const MergDiskRec *>(node->data);
    const bool masked = sect_masked();
    const SectDiskFigures f = sect_disk_figures(d, tru64_50 == 1);
    for (std::size_t i = 0; i < sect_disk_count; ++i) {
        const SectDiskColumn &column = sect_disk_columns[i];
        // The mask is tested first, so a hidden column's function is not called at all.
        const TabValue value = masked && column.maskable ? TabText("***") : column.value(d, f);
        tabreportFormatDataToList(&value, static_cast<int>(i), context);
    }
    sect_write_table_line(context, nullptr, false);
    return 1;
}

int tabreportDisk(std::FILE *file) {
    // Collector data hides the columns it cannot give.
    if (sect_masked()) {
        for (std::size_t i = 0; i < sect_disk_count; ++i) {
            if (!sect_disk_columns[i].maskable) continue;
            // "***" is passed as text, which the column's own "%5.1f" style format could not take.
            // The change stays in the working table until tabreportResetDefinitions runs.
            sect_disk_defs[i].format = "%s";
            sect_disk_defs[i].width = 8;
        }
    }
    if (!file) return 0;
    tabreportNewPage(file);
    tabreportGroupSepar(file, 80, "Disk Metrics", 0);
    sect_disk_names = tabreportDefineNameList(sect_disk_defs);
    LibIntList widths = tabreportDefineEntryLens(sect_disk_defs);
    LibStrList *rows = sect_header_rows(sect_disk_names);
    const int rule = tabreportTableHeader(file, rows, widths, 2);
    // The rows can go at once because the disk lines do not repeat the header. The process pages
    // must keep theirs until the traversal is over.
    sect_free_rows(&rows);
    tabreportInitDataList(nullptr, 10, LibStrListSize(sect_disk_names));
    // From here the widths belong to tr_file_info, and sect_end_block frees them with the labels
    // and data texts.
    tr_file_info = TabTableCtx{file, sect_disk_defs, widths, 2, 1};
    BtreeTraverse(&disk_root, tabreportDiskStats, &tr_file_info);
    sect_end_block(&sect_disk_names);
    // Closes the table with a rule of the length the header reported. The lower limit of 0 matters
    // because a negative length would turn into a huge unsigned one.
    std::fprintf(file, "%s\n\n", std::string(static_cast<std::size_t>(std::max(rule, 0)), '-').c_str());
    tr_line_no += 2;
    tabreportGroupSepar(file, 80, "Disk Metrics", 1);
    return 1;
}

// --- Processes ------------------------------------------------------------------

namespace {

// Held at file level because the visitors receive just the table context, yet need the labels to
// place values and the header rows for page breaks.
LibStrList sect_proc_names = nullptr;
LibStrList *sect_proc_name_lists = nullptr;

// Takes a size in kilobytes and picks the unit: 512 stays 512 K, 2048 becomes 2 M and 3145728
// becomes 3 G. `unit` needs room for the letter and its end mark.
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
        // A header of one row: one slot for the labels and one for the end of the list.
        sect_proc_name_lists = static_cast<LibStrList *>(LibValloc(2 * sizeof(LibStrList)));
        // Borrowed, not copied: the row is the label list itself, which sect_end_block frees
        // later.
        sect_proc_name_lists[0] = sect_proc_names;
    }
    const int rule = tabreportTableHeader(file, sect_proc_name_lists, widths, spacing);
    tabreportInitDataList(nullptr, length, LibStrListSize(sect_proc_names));
    tr_file_info = TabTableCtx{file, defs, widths, spacing, 0};
    // The visitors use the label list and header rows during this call, so both are released after
    // it.
    BtreeTraverse(&root, visitor, &tr_file_info);
    // Split rows are lists of their own and are freed one by one. In the other case the single row
    // is sect_proc_names, so just the array goes; freeing the row too would release the labels
    // twice.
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
    // A process that was seen in no interval has no figures to show and gets no line.
    if (p.intervals <= 0) return 0;
    LibStrList n = sect_proc_names;
    // Values are placed by label, so the order of these calls does not matter and columns can be
    // moved in the definitions alone.
    tabreportFormatByLabel(n, "Pid", TabInt(p.pid));
    tabreportFormatByLabel(n, "User", TabText(p.user_name));
    tabreportFormatByLabel(n, "Ppid", TabInt(p.ppid));
    // The model keeps the terminal's name only.
    tabreportFormatByLabel(n, "Tty", TabText(p.terminal));
    // Falls back to the full command when the short one is empty.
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
    // Scales this process's sizes and sets both unit texts, so neighbouring lines of the table can
    // carry different units.
    sect_proc_scale(static_cast<float>(ReportSizeK(p.rss)), &r, sect_rss_unit);
    sect_proc_scale(static_cast<float>(ReportSizeK(p.vss)), &v, sect_vss_unit);
    LibStrList n = sect_proc_names;
    tabreportFormatByLabel(n, "Pid", TabInt(p.pid));
    tabreportFormatByLabel(n, "CPU Sys^Time", TabFloat(sect_f(p.sys_cpu)));
    tabreportFormatByLabel(n, "CPU User^Time", TabFloat(sect_f(p.user_cpu)));
    tabreportFormatByLabel(n, "Disk^IOs", TabWhole(p.io_count));
    // The reductions count page-ins and minor faults together in `faults`.
    const float minor = std::max(0.0f, static_cast<float>(p.faults - p.page_ins));
    tabreportFormatByLabel(n, "Minor^Faults", TabWhole(minor));
    // What the minor count leaves over: 100 faults with 30 page-ins give 70 minor and 30 major. If
    // the page-ins exceed the faults, minor is held at 0 and all the faults count as major.
    tabreportFormatByLabel(n, "Major^Faults", TabWhole(p.faults - minor));
    // Points the two size columns at the unit buffers in place of the constant "M". This must come
    // before RSS and VSS are formatted, or the first line would show the wrong unit.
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
    // These labels contain no '^', so the header is a single row and needs no splitting.
    return sect_proc_page(file, "Process Metrics", sect_proc1_defs, 2, 24, false, tabreportProc1Stats);
}

int tabreportProc2(std::FILE *file) {
    if (!file) return 0;
    // The labels contain '^', so the header is split into two rows; the narrower spacing goes with
    // the eight columns of this table.
    return sect_proc_page(file, "Performance Metrics", sect_proc2_defs, 1, 8, true, tabreportProc2Stats);
}
