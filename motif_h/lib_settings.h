// The planner's resource settings, input validation and logical names.
// Nothing here needs a display: the batch planner links it without Motif.
#pragma once

#include <cstddef>
#include <cstdio>

// ---------------------------------------------------------------- validation

// 1 when the text is digits only (empty counts as 0) and lies in [lowest, highest].
int LibValidRange(const char *text, int lowest, int highest);
// 1 when the text's real value (0.0 when it has none) lies in [lowest, highest].
int LibValidFloatRange(const char *text, double lowest, double highest);
// Trim the text in place, then: unsigned whole number, one '+' allowed.
int LibValidNumber(char *text);
// Trim the text in place, then: whole number with one optional sign.
int LibValidNumberGen(char *text);
// Trim the text in place, then: real number that is not negative.
int LibValidFloat(char *text);
// Trim the text in place, then: real number with one optional sign.
int LibValidFloatGen(char *text);

// ------------------------------------------------------------- logical names

// 1 and the value (cut to size - 1 characters) when the variable exists; 0
// and an empty buffer when it does not; 0 and nothing done for a null name
// or buffer.
int LibGetLogical(const char *name, char *buffer, std::size_t size = 1024);
// Sets the environment variable; 1 when set, 0 when refused.
int LibSetLogical(const char *name, const char *value);

// The planner's command-line record belongs to the planner's session code,
// which registers its reset here; CsInitCommandLine runs it. Always 1.
using CsCommandLineReset = void (*)();
CsCommandLineReset CsSetCommandLineReset(CsCommandLineReset reset);
int CsInitCommandLine();

// 1 while the planner shows a report in its viewer instead of writing it to
// a file (set by the planner's session code; the Motif report output reads
// it). Kept here so that programs without windows can set it too.
extern int view_report;

// ----------------------------------------------------------- resource table

// LibResourceEntry kinds. A file-handle entry holds the planner's open DTR
// results file: it is never read from or written to a settings file.
enum : int {
    LIB_RES_BOOLEAN = 0,
    LIB_RES_INTEGER = 1,
    LIB_RES_TEXT = 2,
    LIB_RES_LIST = 3,
    LIB_RES_HANDLE = 4,
};

struct LibResourceEntry {
    const char *key;   // as written in the file
    int kind;          // LIB_RES_*
    void *variable;    // int*, char** or FILE** by kind
    int size;          // bytes of the variable
    int spare;         // 0
    int hidden;        // 1: not offered in the parameters window
};

struct LibResourceGroup {
    const char *name;  // lower case
    LibResourceEntry *entries;
    int count;
};

// Parts of one settings line, pointing into the caller's line.
struct LibResourceLine {
    char *prefix;
    char *group;  // null when the line names no group
    char *key;
    char *value;
    bool continued;  // the value was written as a piece of a long value
};

// The setting variables (zero until the table is first used).
extern int CpVclickInterval, CpVdisplayDiskSet, CpVeditTransaction, CpVautoClass, CpVshowStatsAfterAdd;
extern int CpVdivideTransient, CpVtransientLast;
extern int CpVbatchClose, CpVdelayCenter, CpVcpuThreshold, CpVdiskThreshold, CpVbusThreshold,
    CpVadapterThreshold, CpVhscThreshold, CpVbrouterThreshold, CpVsserverThreshold, CpVcompoundGrowth,
    CpVmaxSteps, CpVstepSize, CpVglobalScope, CpVdiskPageFault, CpVdtrFlag;
extern int CpVreportWidth, CpVuserSummary, CpVclassSummary, CpVclassDetails, CpVmodelSummary,
    CpVmodelDetails, CpVmodelInput, CpVmodelValidation, CpVmodelSaturation;
extern int CpVreadExecute, CpVshowInternal, CpVdumpCore, CpVaddScope, CpVinsertMode, CpVreadAll,
    CpVshowDelete, CpVprintDelete, CpVdiskLoad, CpVdiskVisit, CpVdiskIOSize, CpVdiskTrueIO;
extern char *CpVstudyName, *CpVdtrFileName, *CpVstepLabel;
extern FILE *CpVdtrFile;
// Processor model lists (texts of names separated by ','); the first four
// are in the table, the others are the planner's own.
extern char *CpVcpuvaxlist, *CpVcpuia64vmslist, *CpVcpuaxpvmslist, *CpVcpuaxposflist;
extern char *CpVcpuaxpntlist, *CpVcpuaixlist, *CpVcpuhpuxlist, *CpVcpusolarislist,
    *CpVcpusequentdynixptxlist, *CpVcpupyrsnidcosxlist, *CpVcpuirixlist, *CpVcpuintelntlist,
    *CpVcpulinuxlist, *CpVcpuesxlist;

// Room of the step label and the DTR file name (at most 1023 characters).
inline constexpr std::size_t LIB_RES_TEXT_ROOM = 1024;

// Reads the file (searched as LibOpenResourceFile does with ".cprc") into
// the table, then applies the CP_ overrides. Answers the name.
const char *LibReadResources(const char *name);
// Writes the whole table to the file, replacing it whole or not at all;
// "NOOPEN" when it cannot be written. Answers the name, or null when the
// file could not be written.
const char *LibWriteResources(const char *name);

// Copies the setting into the destination by the setting's kind: an int for
// boolean and integer settings, the text pointer (owned by the table) for
// texts and lists, the FILE* for the handle. A destination of another kind,
// or an unknown setting, gets 0 / null. Answers the group argument.
const char *LibGetResource(const char *group, const char *key, int *destination);
const char *LibGetResource(const char *group, const char *key, char **destination);
const char *LibGetResource(const char *group, const char *key, FILE **destination);
// Stores a value into the setting when the kinds agree: an int into boolean
// and integer settings, a copy of the text into texts and lists (null
// clears), the handle into the handle entry. Nothing otherwise.
void LibPutResource(const char *group, const char *key, int value);
void LibPutResource(const char *group, const char *key, const char *value);
void LibPutResource(const char *group, const char *key, FILE *value);

// The group's entry count and its entries; 0 and nothing stored for a name
// that is not exactly one of the five lower-case group names.
int LibGetResourceTable(const char *group, LibResourceEntry **entries);
void LibResourceDefaults();
void LibResourceEnvOverrides();
// Opens the settings file: the name as given ("~/" means the home folder),
// else below the folder named by the variable `env_name` or HOME, else below
// the install root. Folders are never taken for the file. Null when none.
FILE *LibOpenResourceFile(const char *name, const char *env_name);
// The setting of that key (any case) in the named group, or in the first
// group that has it when the group is null or empty. Group names match in
// any case; "WorkloadRivovavr" names the "workloadanalyzer" group too.
LibResourceEntry *LibFindResource(const char *group, const char *key);
// 1 when the line names a setting (parts filled), 0 otherwise.
int LibSplitResourceLine(char *line, LibResourceLine *parts);
// Writes the text as one line, or cut at commas in pieces of at most 40
// characters, each line headed by the prefix. 1, 0 for a null text.
int StoreStringList(FILE *file, const char *prefix, const char *text);
// 1 and the value of the variable prefix+key (at most 1023 characters in a
// 1024-byte buffer); 0 and an empty value otherwise.
int LibGetEnv(const char *prefix, const char *key, char *value);

// Frees every text of the table, zeroes the settings and forgets that the
// defaults were set (tests).
void LibResourceReset();
