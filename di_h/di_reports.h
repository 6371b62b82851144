// The analyzer's reports, written from the analysis model after a
// reduction: the tabular report (-tabrpt) with its column engine and pages,
// and the ASCII process report. DiRegisterReports hands them to the request
// driver's hooks.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "di_cmdline.h"
#include "lib_avltree.h"
#include "lib_intlist.h"
#include "lib_strings.h"

struct MergAdapterRec;
struct ZkdPlatform;

// One column of a table, or one row of a label list. Arrays end with an
// entry without label and width 0.
struct TabColumnDef {
    const char *label;
    const char *format;
    const char *units;
    std::int32_t width;
};

// The block being written.
struct TabTableCtx {
    std::FILE *file;
    TabColumnDef *columns;
    LibIntList widths;       // ends with 0
    std::int32_t spacing;
    std::int32_t units_flag;
};

// The value handed to the formatter; the column's format letters choose
// which member is read ('s' text, 'd'/'x'/'X' integer, 'f' number).
// Integers are 64-bit all the way: a long period's totals pass 2^31. A value
// that its field cannot hold (wider than the format's width, or beyond any
// integer) prints as the report's overflow mark "***", never wrapped or cut.
struct TabValue {
    const char *text;
    std::int64_t integer;
    float number;
};
inline constexpr int TAB_MISSING = -8888;
inline constexpr std::int64_t TAB_OVERFLOW = INT64_MIN;   // no integer holds the value

inline TabValue TabText(const char *t) { return TabValue{t, 0, 0.0f}; }
inline TabValue TabInt(std::int64_t i) { return TabValue{nullptr, i, 0.0f}; }
inline TabValue TabFloat(float f) { return TabValue{nullptr, 0, f}; }
// A whole number from a real (cut toward zero, as a cast would); TAB_OVERFLOW
// for one no 64-bit integer holds or that is not a number.
inline TabValue TabWhole(double v) {
    if (!(v > -9.2e18 && v < 9.2e18)) return TabInt(TAB_OVERFLOW);
    return TabInt(static_cast<std::int64_t>(v));
}

extern TabTableCtx tr_file_info;
extern LibStrList tr_data_list;
extern std::int32_t tr_line_no;
extern std::uint64_t clarg_flags;
extern char tr_os_name[81];
extern char tr_dc_name[81];
extern float tr_total_physmem;
extern float tr_elapse;

// --- Column engine ----------------------------------------------------------
LibStrList tabreportDefineNameList(const TabColumnDef *columns);
LibIntList tabreportDefineEntryLens(const TabColumnDef *columns);
int tabreportInitDataList(const char *fill, int length, int count);
int tabreportFormatData(const TabValue *value, const char *format, int width, char *target);
int tabreportFormatDataToList(const TabValue *value, int index, TabTableCtx *context);
int tabreportFormatDataUnits(const TabTableCtx *context, int index, char *out);
// The same on a list of the caller's: count texts appended to *list, text i
// of lengths[i] + 1 blanks (lengths at most 254); and a value formatted into
// text `index` of such a list, its units measured on that text.
int tabreportInitDataListWithList(LibStrList *list, const int *lengths, int count);
int tabreportFormatDataToListWithList(LibStrList list, const TabValue *value, int index, TabTableCtx *context);
int tabreportGroupSepar(std::FILE *file, int width, const char *title, int closing);
int tabreportTableHeader(std::FILE *file, LibStrList *rows, const int *widths, int spacing);
void tabreportNewPage(std::FILE *file);
int tabreportTableHeaderPage(TabTableCtx *context, LibStrList *rows, int rule_length);
// A table line from the data texts; its printed length (each '%' once).
int tabreportTableLine(char *const *texts, const int *widths, int spacing, char *out, std::size_t room);
// Writes a line made by tabreportTableLine (its doubled '%' printed once).
void tabreportWriteLine(std::FILE *file, const char *line);
// Formats into the data text of the column labelled `label` (-1: skipped).
int tabreportFormatByLabel(LibStrList names, const char *label, const TabValue &value);

// --- Pages ------------------------------------------------------------------
// The platform row whose pages the model's report gets: the Windows NT row
// for an NT node, else the row of the reduction that made the model, else
// that of the model's data file.
const ZkdPlatform *tabreportPlatform();
// The pages: each a table of rows per platform (label, format, units,
// value) walked by one loop, the table chosen by the platform row.
int tabreportCpu(std::FILE *file);
int tabreportCpuStats(TabTableCtx *context);
int tabreportMem(std::FILE *file);
int tabreportDisk(std::FILE *file);
int tabreportDiskStats(Tnode *node, void *context);
int tabreportProc1(std::FILE *file);
int tabreportProc2(std::FILE *file);
int tabreportProc1Stats(Tnode *node, void *context);
int tabreportProc2Stats(Tnode *node, void *context);
// The network page of the platform row's page set.
int tabreportNetwork(std::FILE *file);
// Network pages, one per collector platform.
int tabreport_network_windows(std::FILE *file);
int tabreport_network_linux(std::FILE *file);
int tabreport_network_solaris(std::FILE *file);
int tabreport_network_hpux(std::FILE *file);
int tabreport_network_aix(std::FILE *file);
int tabreport_network_tru64(std::FILE *file);
// The network tables, one operation each: called by its page the table is
// written with its title; called alone, its rows only (into the context's
// file). 0 without a context.
int tabreport_tcp_windows(TabTableCtx *context);
int tabreport_tcp_connections_windows(TabTableCtx *context);
int tabreport_ip_windows(TabTableCtx *context);
int tabreport_udp_windows(TabTableCtx *context);
int tabreport_tcp_linux(TabTableCtx *context);
int tabreport_tcp_sent_linux(TabTableCtx *context);
int tabreport_tcp_rcvd_linux(TabTableCtx *context);
int tabreport_tcp_connestab_linux(TabTableCtx *context);
int tabreport_tcp_connclosed_linux(TabTableCtx *context);
int tabreport_ip_linux(TabTableCtx *context);
int tabreport_ip_rcvd_linux(TabTableCtx *context);
int tabreport_ip_sent_linux(TabTableCtx *context);
int tabreport_udp_linux(TabTableCtx *context);
int tabreport_tcp_sun(TabTableCtx *context);
int tabreport_tcp_sent_sun(TabTableCtx *context);
int tabreport_tcp_rcvd_sun(TabTableCtx *context);
int tabreport_tcp_connections_sun(TabTableCtx *context);
int tabreport_tcp_datarate_sun(TabTableCtx *context);
int tabreport_tcp_solaris(TabTableCtx *context);
int tabreport_ip_sun(TabTableCtx *context);
int tabreport_ip_rcvd_sun(TabTableCtx *context);
int tabreport_ip_sent_sun(TabTableCtx *context);
int tabreport_ip_solaris(TabTableCtx *context);
int tabreport_udp_sun(TabTableCtx *context);
int tabreport_udp_solaris(TabTableCtx *context);
int tabreport_tcp_hpux(TabTableCtx *context);
int tabreport_udp_hpux(TabTableCtx *context);
int tabreport_ip_hpux(TabTableCtx *context);
int tabreport_tcp_aix(TabTableCtx *context);
int tabreport_tcp_sent_aix(TabTableCtx *context);
int tabreport_tcp_rcvd_aix(TabTableCtx *context);
int tabreport_tcp_connestab_aix(TabTableCtx *context);
int tabreport_tcp_connclosed_aix(TabTableCtx *context);
int tabreport_ip_aix(TabTableCtx *context);
int tabreport_ip_rcvd_aix(TabTableCtx *context);
int tabreport_ip_sent_aix(TabTableCtx *context);
int tabreport_udp_aix(TabTableCtx *context);
int tabreport_tcp_tru64(TabTableCtx *context);
int tabreport_tcp_sent_tru64(TabTableCtx *context);
int tabreport_tcp_rcvd_tru64(TabTableCtx *context);
int tabreport_tcp_connestab_tru64(TabTableCtx *context);
int tabreport_tcp_connclosed_tru64(TabTableCtx *context);
int tabreport_tcp_datarate_tru64(TabTableCtx *context);
int tabreport_ip_tru64(TabTableCtx *context);
int tabreport_ip_rcvd_tru64(TabTableCtx *context);
int tabreport_ip_sent_tru64(TabTableCtx *context);
int tabreport_udp_tru64(TabTableCtx *context);
// Network tables that no page prints, written into the context's file: the
// Linux data-rate table (nothing), the Tru64 data-rate rows without the
// division by 1024, and the HP-UX IP and TCP tables under Windows names.
int tabreport_tcp_datarate_linux(TabTableCtx *context);
int tabreport_tcp_datarate_aix(TabTableCtx *context);
int tabreport_ip_windows_other(TabTableCtx *context);
int tabreport_tcp_windows_other(TabTableCtx *context);
int tabreportOverview(std::FILE *file, const char *title);
int tabreportHeadStats(TabTableCtx *context);
int tabreportConfigStats(TabTableCtx *context);

// Restores the column definitions that a report changes (masked disk
// columns, the terminal column, the memory unit texts) before a new report.
void tabreportResetDefinitions();

// The IO subsystem configuration page: adapters with their model names and
// port types, disks with their types and servers. No report prints it.
int tabreportSubsys(std::FILE *file);
int tabreportSubsysAdaptStats(TabTableCtx *context);
int tabreportSubsysDiskStats(Tnode *node, void *context);
int tabreportSubsysDisksStats(Tnode *node, void *context);

// --- ASCII process report ----------------------------------------------------
// The model name of an adapter: from the NI table for "NI" and "FDDI" port
// types, else from the CI table.
const char *ReportAdapterModel(const MergAdapterRec &adapter);
// A process size of the model in thousands of bytes: the Unix reductions
// keep kilobytes, the Windows NT reduction bytes.
double ReportSizeK(double size);
// The open report and the rule line of the table being written.
struct ProcReportOut {
    std::FILE *file;
    const char *rule;
};
int buildProcReport(DiCmdLine *request);
int ReportProcUnix(DiCmdLine *request, ProcReportOut *out);
int ReportProcWindows(DiCmdLine *request, ProcReportOut *out);
int LibPageTitle(std::FILE *file, const char *title, int lines);
// The report's file name: the -report name, else "<node>_<stamp>.proc" in
// the working directory.
std::string ProcReportName(const DiCmdLine *request);
int reportOverview(ProcReportOut *out);
int reportSystemWide(ProcReportOut *out);
int reportConfig(ProcReportOut *out);
int printDiskConfigHeader(ProcReportOut *out);
int printServerConfigHeader(ProcReportOut *out);
int printAdapters(ProcReportOut *out);
int reportProcessesCpu(ProcReportOut *out);
int reportProcessesIo(ProcReportOut *out);
int reportProcesses(ProcReportOut *out);
int reportDisk(ProcReportOut *out);
int printDiskConfig(Tnode *node, void *out);
int printServerConfig(Tnode *node, void *out);
int reportProcessCpuStats(Tnode *node, void *out);
int reportProcessIoStats(Tnode *node, void *out);
int reportProcessStats(Tnode *node, void *out);
int reportDiskStats(Tnode *node, void *out);

// --- Drivers ----------------------------------------------------------------
int ReportProc(DiCmdLine *request);
int buildTabReport(DiCmdLine *request);
int TabReportUnix(DiCmdLine *request);
int TabReportWindows(DiCmdLine *request);

// CSV files of the -csv_ options, created without content; the Unix
// reduction runs for collector-file data. 1, or 0 for an unknown data source.
int diCSV(DiOptions *options, DiCmdLine *request);
// The OpenVMS-style tabular report file, created without content; 1 only
// for the data source that it accepts (6).
int diTabularReportForVMS(DiOptions *options);

// The -dump file of a collector file series: CSV lines per interval for the
// kinds the -class text selects (all without a text). Solaris and Windows
// NT files only: any other data file is refused with DI_DUMP_NO_LAYOUT
// before a file is made (the other platforms' dumpers write nothing).
int diDump(DiCmdLine *request, DiOptions *options);
int diProcessDumpZKDSOLselective(std::FILE *file, DiCmdLine *request, DiOptions *options);
int diProcessDumpZKDNTselective(std::FILE *file, DiCmdLine *request, DiOptions *options);
int diProcessDumpZKDAIXselective(std::FILE *file, DiCmdLine *request, DiOptions *options);
int diProcessDumpZKDHPUXselective(std::FILE *file, DiCmdLine *request, DiOptions *options);
int diProcessDumpZKDLINUXselective(std::FILE *file, DiCmdLine *request, DiOptions *options);
int diProcessDumpZKDTRUselective(std::FILE *file, DiCmdLine *request, DiOptions *options);

// Registers the report writers in the request driver's hooks.
void DiRegisterReports();
