// MW binary logs: the reader that loads one log (a "~"-separated line of
// section sizes, then big-endian records of a 16-byte head and a body) into
// the module's data context, and the reduction of that context into the
// analysis model in 300-second intervals.
//
// The reader makes two passes: a basic pass that learns the log's version,
// node name and first record time, and a full pass that keeps the records of
// a period. Every length, count and field is checked against the file and
// its record before use; a damaged log gives a message and a failure result.
//
// All state is module-level: one log is read at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "di_cmdline.h"
#include "di_model.h"
#include "lib_avltree.h"

// --- Results of a pass (before the report step turns them into 1 or 0) ------
enum : int {
    MW_OK = 1,
    MW_ERR_VERSION = -1201,        // version not accepted, or a field unknown to its record type
    MW_ERR_NOOPEN = -1202,
    MW_ERR_NOPATH = -1203,
    MW_ERR_UNSUPPORTED = -1204,    // a record type the reader has no row for
    MW_ERR_BASIC = -1205,          // no first time or no node name
    MW_ERR_NO_DATA = -1206,        // nothing inside the window
    MW_ERR_NO_CONFIG = -1207,      // a CONFIGURATION record past the window before any data
    MW_ERR_DAMAGED = -1208,        // lengths or sizes that do not fit the file
};

inline constexpr int MW_SECTIONS = 9;
inline constexpr int MW_INTERVAL = 300;
inline constexpr std::size_t MW_TEXT_MAX = 256;   // the longest text a record keeps
// The one version of the collector whose logs are accepted.
inline constexpr const char *mw_collector_vers = "UX B.02.02";

// What the basic pass learns and what the full pass counts.
struct MwBasicData {
    int mode = 0;                      // 1 basic pass, 0 full pass
    int status = MW_OK;
    std::time_t first_time = 0;        // first data record (not CONFIGURATION)
    std::time_t window_start = 0;
    std::time_t window_end = 0;
    std::int64_t gmt_offset = -18000;  // from the title record
    int summer_time = 0;
    std::string version;
    std::string node_name;
    std::string path;
    std::int64_t section_end[MW_SECTIONS] = {};
    int sections = 0;                  // section end offsets the first line gave
    int unsupported_type = 0;
    long count = 0;                    // records whose head time lies in the window
    std::time_t earliest = 0;          // earliest and latest stored record time
    std::time_t latest = 0;
    std::string damage;                // what was wrong with a damaged log
};

// --- The data context -----------------------------------------------------------

struct MwNodeRecord {
    std::time_t time = 0;
    std::string host_name;      // 13010
    std::string version;        // 13011
    std::string number;         // 13012 as decimal text
    std::string os_name;        // 13013
    std::string description;    // 13014 and 13015 joined by a blank
    std::string os_text;        // 13016
    int cpu_count = 0;          // 13017
    float memory_size = 0;      // 13301, MB
    int interval = MW_INTERVAL;
    std::time_t first_interval = 0;
};

// One GLOBAL record's CPU times (seconds of the interval).
struct MwCpuRecord {
    std::time_t time = 0;
    double t10111 = 0, t10113 = 0, t10115 = 0, t10117 = 0, t10119 = 0, t10121 = 0, t10123 = 0, t10127 = 0;
};

// The memory figures (MB) of the last GLOBAL record.
struct MwMetricRecord {
    std::time_t time = 0;
    double m10320 = 0;          // kernel
    double buffer_cache = 0;
    double m10310 = 0;          // active
    double m10321 = 0;          // free
};

struct MwDiskRecord {
    std::time_t time = 0;
    std::string name;           // 14012
    float r14224 = 0, r14226 = 0, r14255 = 0;   // per-second rates
    float v14297 = 0, v14298 = 0;
};

struct MwProcessRecord {
    std::time_t time = 0;
    std::string command;        // 12012
    std::string user_name;      // 12016
    std::string t12014;
    std::int32_t pid = 0;       // 12010
    std::int32_t ppid = 0;      // 12013
    std::int32_t priority = 0;  // 12017
    float f12007 = 0, f12102 = 0, f12111 = 0, f12113 = 0, f12230 = 0, f12232 = 0, f12315 = 0, f12316 = 0;
    std::int64_t rss = 0;       // 12310
    std::int64_t vss = 0;       // 12311
};

struct MwLvolRecord {
    std::time_t time = 0;
    std::string name;           // 15026
    float v15282 = 0, v15284 = 0;
};

// The records of one log, in file order.
struct MwDataContext {
    std::string node_name;
    std::string file_name;
    std::time_t window_start = 0;
    std::time_t window_end = 0;
    std::int32_t gmt_offset = -18000;
    std::int32_t summer_time = 0;
    std::unique_ptr<MwNodeRecord> node;
    std::vector<MwCpuRecord> cpus;
    std::vector<MwDiskRecord> disks;
    std::unique_ptr<MwMetricRecord> metric;
    std::vector<MwProcessRecord> processes;
    std::vector<MwLvolRecord> lvols;
    float buffer_cache_avail = 0;   // 13020, MB
};

// --- Reader ------------------------------------------------------------------------

// One pass over the log at `path`: mode 1 the basic pass (begin and end
// ignored), 0 the full pass over [begin, end] (local times; a missing bound
// counts as 0). 1 on success; 0 after the failure's message, with the
// context freed.
int mwGetFileDataAll(const char *path, int mode, const struct tm *begin, const struct tm *end);
// Basic pass; on success the node name (cut to node_room - 1 characters)
// and the first record time. 0 for a missing path or buffer or a failed pass.
int mwGetFileDataBasic(const char *path, char *node_name, std::size_t node_room, std::time_t *first_time);
// Both passes over the request's log (mwa_path) and period. 0 when the
// request lacks the path or a period text, or a pass fails.
int mwProcessMWDataFile(DiCmdLine *request);

// The context of the last full pass (null when none is open) and the basic
// data of the last pass.
const MwDataContext *mwGetDataContext();
const MwBasicData &mwGetBasicData();
// Frees the context and its records. 1, or 0 when none was open.
int mwCloseMWDataContext();

// --- Reduction --------------------------------------------------------------------

// Reduces the request's log over its period into the analysis model. 1 when
// the model was filled; 0 after a message when the request is incomplete or
// the log cannot be read or holds no configuration.
int mwProcessMWData(DiCmdLine *request);
int mwProcessMWDataCheckInput(const DiCmdLine *request);
// Interval stepping over the stored record times: 1 while there is a
// further 300-second interval (first = 1 starts over).
int mwProcessMWDataGetNextInterval(int first);
// 1 when t's 300-second bucket lies in the current interval, -1 when at or
// after its end, 0 before it.
int mwProcessMWDataCheckInterval(std::time_t t);
// The current interval.
std::time_t mwIntervalStart();
std::time_t mwIntervalEnd();

// Record handlers, one call per interval.
void mwProcessNodeRec(const MwNodeRecord *node, DiIntervalTotals *totals, const char *file_name);
void mwProcessCpuRec(const std::vector<MwCpuRecord> &list, DiIntervalTotals *totals);
void mwProcessDiskRec(const std::vector<MwDiskRecord> &list, DiIntervalTotals *totals);
void mwProcessMetrRec(const MwMetricRecord *metric, DiIntervalTotals *totals);
void mwProcessProcRec(const std::vector<MwProcessRecord> &list, DiIntervalTotals *totals);

// --- Distribution visitors of this reduction ---------------------------------------
// Disk visitors and process visitors over disk_root and root, with the
// DiIntervalTotals as argument. Per interval: page-ins, then reads, then
// writes are shared between the disks and the processes' per-disk records.

int computeDiskPfFraction(Tnode *node, void *totals);
int distributePfIoToPerProcessDisk(Tnode *node, void *totals);
int computeDiskReadFraction(Tnode *node, void *totals);
int distributeReadsToPerProcessDisk(Tnode *node, void *totals);
int computeDiskWriteFraction(Tnode *node, void *totals);
int distWriteToPPD(Tnode *node, void *totals);
// End of the period: priority, resident and virtual size become averages;
// sizes are turned into bytes for HP-UX and AIX (pages) and Tru64 (KB).
int averageProcess(Tnode *node, void *totals);
