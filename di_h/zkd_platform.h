// The collector platforms: one row per platform whose files the readers,
// the reductions, the reports and the summary builder know. A file's row is
// found by the prefix of its base name; everything that differs between
// platforms (byte order, reader, codes, network slots, report pages) is read
// from the row, never from the name again.
//
// Adding a platform is one row (ZkdAddPlatform, or the built-in table in
// disrc/zkd/platforms.cpp) and its reader file.
#pragma once

#include <ctime>
#include <string>

#include "zkd_format.h"

struct ZkdDataContext;

// Ids of the built-in rows. A row also names the family whose reduction
// and report choices it takes (a later platform may reuse one).
enum : int {
    ZKD_PLATFORM_TRU64 = 0,   // every prefix without a row of its own
    ZKD_PLATFORM_SOLARIS = 1,
    ZKD_PLATFORM_HPUX = 2,
    ZKD_PLATFORM_AIX = 3,
    ZKD_PLATFORM_LINUX = 4,
    ZKD_PLATFORM_ESX = 5,
    ZKD_PLATFORM_NT = 6,      // text files named *.zkd, read by their own reader
};
inline constexpr int ZKD_PLATFORM_MAX = 16;   // ids are below it

// The pages of the tabular report a platform's data gets.
enum : int {
    ZKD_PAGES_TRU64 = 0,
    ZKD_PAGES_SOLARIS = 1,
    ZKD_PAGES_HPUX = 2,
    ZKD_PAGES_AIX = 3,
    ZKD_PAGES_LINUX = 4,
    ZKD_PAGES_WINDOWS = 5,
};

// The summary builder's platform codes.
enum : int {
    PERF_TRU64 = 1,
    PERF_SOLARIS = 2,
    PERF_AIX = 3,
    PERF_HPUX = 4,
    PERF_LINUX = 5,
    PERF_ESX = 6,
};

// The reading operations of a platform's binary reader.
struct ZkdReaderOps {
    // The file holds its basic data (mode 1): above 0; 0 or a negative code
    // when it does not.
    int (*check)(const char *path, int mode, std::tm *start, std::tm *end);
    int (*open)(ZkdDataContext *context);    // files of the period; 0 or less: none
    int (*read)(ZkdDataContext *context);    // above 0 while an interval was read
    int (*close)(ZkdDataContext *context);   // accepts null
    // The host name and first time a file records, without reading its
    // intervals; null where the reader has none.
    int (*basic)(const char *path, char *nodeName, std::time_t *firstTime);
};

inline constexpr int ZKD_PLATFORM_PREFIXES = 3;

struct ZkdPlatform {
    int id;
    int family;   // ZKD_PLATFORM_* whose reduction and report choices it takes
    // Base-name prefixes in lower case; each also matches its all-upper-case
    // twin (a name in mixed case such as "Wqhs_" matches neither). The first
    // is the prefix writers use. Null entries end the list.
    const char *prefixes[ZKD_PLATFORM_PREFIXES];
    ZkdByteOrder order;
    ZkdReaderOps reader;          // all null for the NT text files
    const char *name;             // display name, for messages
    int osCode;                   // the model's OS code when the configuration names none it knows (0: none)
    int perfCode;                 // the summary builder's platform code; 0: it builds no summary
    const char *perfName;         // the summary builder's word for it ("SUN")
    int mwaCode;                  // MeasureWare export family code; 0: none
    int netSlots;                 // network slots the reduction keeps in the model
    int pages;                    // ZKD_PAGES_*
    bool diskBusyPercent;         // the reduction's disk busy is a percentage, not a fraction
    const int *perIntervalDisks;  // when it points at a set flag the disk figures are per interval
    bool ownCollector;            // the files our collector writes on this machine
};

// The row whose prefix begins the base name of `path` (the longest prefix
// wins); null when none does or `path` is null.
const ZkdPlatform *ZkdPlatformOfName(const char *path);
// ZkdPlatformOfName, else the Tru64 row: the row a collector file is read by.
const ZkdPlatform *ZkdPlatformOfFile(const char *path);
// The row of an id; null when there is none.
const ZkdPlatform *ZkdPlatformById(int id);
// The row of a MeasureWare family code; null when there is none.
const ZkdPlatform *ZkdPlatformByMwaCode(int code);
// The row of a summary builder code; null when there is none.
const ZkdPlatform *ZkdPlatformByPerfCode(int code);
// The row of the files our collector writes (the names the agent, the
// summary builder and the analyzer's defaults look for).
const ZkdPlatform *ZkdOwnCollectorPlatform();
// The prefix writers use for a row's files without its final '_' ("" for
// a row without prefixes).
std::string ZkdPlatformStem(const ZkdPlatform &row);
// The rows in table order: row i, null past the last.
const ZkdPlatform *ZkdPlatformAt(int index);

// Adds a row (a platform not built in, or a test's); its id (below
// ZKD_PLATFORM_MAX) and prefixes must be new. Null when they are not.
const ZkdPlatform *ZkdAddPlatform(const ZkdPlatform &row);
// Removes a row added by ZkdAddPlatform; built-in rows stay.
void ZkdRemovePlatform(int id);
