// What the model and class report sections share: formatted output through
// WriteOutBuffer, rule lines, the report width, the terminal question and
// the section printers themselves.
#pragma once

#include <cstdio>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "cs_model.h"
#include "lib_wholefile.h"

namespace rpt {

// Formats like printf and hands the text to WriteOutBuffer. A fixed-point
// conversion with a width and a precision ("%8.3f") that its width cannot
// hold gives up decimals first, so the columns after it stay in place; only
// a number too wide without decimals widens its field. Figures are never cut
// or starred out.
void Out(FILE *file, const char *format, ...) __attribute__((format(printf, 2, 3)));
// Out(file, "%s", text.c_str()), the text not formatted again.
void Put(FILE *file, const std::string &text);
// The same formatting into a string.
std::string Text(const char *format, ...) __attribute__((format(printf, 1, 2)));
// Text("%<width>.<precision>f", value) added to the end of `out` (a line
// built piece by piece and handed to Out whole), no format read.
void AppendFixed(std::string &out, int width, int precision, double value);
// Text("%-<width>s", text) and Text("%<width>d", value) added to the end
// of `out`, no format read.
void AppendLeft(std::string &out, std::string_view text, int width);
void AppendInt(std::string &out, int width, int value);
// A response time as `format` (one fixed-point conversion, "%9.3f") prints
// it; "SAT", right-aligned in the same width, for a workload that has none
// (its demand passes what a device can do: no steady state).
std::string Response(const char *format, double value, bool saturated);
// Response("%<width>.<precision>f", value, saturated) added to the end of
// `out`, no format read.
void AppendResponse(std::string &out, int width, int precision, double value, bool saturated);
// A rule line: `base` (HOR_LINE, or hyphens when null) padded with hyphens,
// blanks at the positions, cut after `length` characters.
std::string Rule(const char *base, std::initializer_list<int> blanks, std::size_t length);
// Whether bit `index` of a section mask leaves section `index` out.
inline bool Masked(int mask, int index) { return (static_cast<unsigned>(mask) >> index) & 1u; }
// Columns per group: `wide` when ReportWidth is 132, else `narrow`.
int Columns(int wide, int narrow);
// Rows per page: UiGetHeight() - less in terminal mode, else `rows`.
int RowsPerPage(int less, int rows);
// UiMore, asked only in terminal mode and outside the viewer; 1 otherwise.
int More();
bool IsVms(const CsNode *node);
// The name of a CPU model of an operating system, "" when unknown.
std::string CpuName(const CsNode *node);
// The disk type name of the number, "" without an entry.
std::string DiskTypeName(int type);
// Text cut to n characters.
std::string Cut(const char *text, std::size_t n);
// The class's name (its definition's, else its own).
const char *ClassName(const CsClass *cls);

// A report's file: written under a temporary name and put in place whole;
// nothing is opened while the report goes to the viewer.
class ReportFile {
  public:
    // Opens the file unless the report goes to the viewer and keeps the path
    // for the page header; false after NOOPEN. `announce` reports WRITING.
    bool Open(const char *path, bool announce = true);
    // The stream to write to; null in viewer mode.
    FILE *file() const;
    // Puts the file in place and reports `written_key` with the path; false
    // after NOWRITE (the file is then removed). True in viewer mode.
    bool Close(const char *written_key);

  private:
    std::string path_;
    LibWholeFile out_;
};

}  // namespace rpt

// Configuration sections.
int CsPrintConfig(FILE *file, CsNode *node, int all_nodes, void *viewer);
int CsPrintClassInfo(FILE *file, CsClassDef *first, void *viewer);
int CsPrintClusterCount(FILE *file, CsScenarioList *list, const char *title, void *viewer);
int CsPrintDiskConfig(FILE *file, CsNode *node, CsDisk *disks, void *viewer);
int CsPrintDiskSetConfig(FILE *file, CsNode *node, CsDisk *disks, void *viewer);

// Node and class statistics.
int CsPrintSystemStats(FILE *file, CsNode *node, int all_nodes, void *viewer);
int CsPrintStats(FILE *file, CsNode *node, int data_kind, void *viewer);
int CsPrintClusterStats(FILE *file, CsNode *first, int flag, int code, const char *title, void *viewer);
int CsPrintWorkingSet(FILE *file, CsNode *node, void *viewer);
void CsPrintHeader(FILE *file, void *viewer, std::string &rule);
int CsPrintRtBreakdown(FILE *file, void *viewer, CsScenarioList *list);
int CsPrintNodeRtBreakdown(CsNode *node, FILE *file, void *viewer);

// Per-class device tables.
int CsPrintClsDisk(FILE *file, const char *title, CsScenarioList *list, CsNode *node, int code, void *viewer);
int CsPrintClsServer(FILE *file, const char *title, CsScenarioList *list, CsNode *node, int code, void *viewer);
// Several per-class tables of disks (or servers) in turn, as CsPrintClsDisk
// (CsPrintClsServer) prints each, their values taken from one walk of the
// class entries; answers what the last table's print did.
struct CsClsTable {
    const char *title;
    int code;
};
int CsPrintClsTables(FILE *file, CsScenarioList *list, CsNode *node, void *viewer, bool disks,
                     std::span<const CsClsTable> tables);
void CsPrintTableHeader(FILE *file, const char *title, void *viewer, int m, const std::string &rule,
                        CsDeviceRecord *first, const int *numbers);
void CsPrintTopDeviceName(FILE *file, CsDeviceRecord *first, int m, const int *numbers, void *viewer);
void CsPrintBottomDeviceName(FILE *file, CsDeviceRecord *first, int m, const int *numbers, void *viewer);

// Device statistics.
int CsPrintDiskStats(FILE *file, CsScenarioList *list, CsNode *node, int data_kind, void *viewer);
int CsPrintNetStats(FILE *file, CsScenarioList *list, int code, void *viewer);
int CsPrintServerStats(FILE *file, CsScenarioList *list, void *viewer);
int CsPrintChanUtil(FILE *file, CsNode *node, void *viewer);
int CsPrintTopUtilDevice(FILE *file, void *viewer, CsScenarioList *list);

// The model input report's pieces.
int CsPrintSysConfig(FILE *file, CsScenarioList *list, CsNode *node, const char *label, int flag, void *viewer);
int CsPrintInputStat(FILE *file, CsScenarioList *list, CsNode *node, int n, int unused, void *viewer, int mask);
int CsPrintInputDev(FILE *file, const char *title, CsNode *node, int n, void *viewer);

// The user profile report's pieces (the node is node_ptr, whose per-user
// records are loaded).
int CsPrintUsrStats(FILE *file, void *viewer, int mask);
int CsPrintUsrTable1Header(FILE *file, const std::string &rule, CsClass *cls, void *viewer);
int CsPrintUsrTable2(FILE *file, void *viewer);
int CsPrintUsrTable2Header(FILE *file, const std::string &rule, CsClass *cls, void *viewer);
