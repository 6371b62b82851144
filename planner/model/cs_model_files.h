// The planner's model files: the base model (".base"), the configuration
// (".cfg") and the DTR results file that model runs append to.
//
// The base and configuration files share one record syntax: a keyword, ":",
// then key=value fields separated by ":" ("=" and ":" read alike); a line
// ending in "\" continues the record; lines beginning with "!" are
// comments. Keys and keywords may be abbreviated down to a minimum length
// and are case-sensitive. Both files are written whole or not at all, and
// read whole before the model changes: a damaged file is refused with its
// message and leaves the scenario as it was.
#pragma once

#include <cstdio>
#include <string>

#include "cs_model.h"

// --- Keys ------------------------------------------------------------------------

// The record code of a keyword (1 NET .. 14 BENCHMARK), or 0.
int LibEncodeBasefileKey(const char *text);
// The key codes of each record's keys, or 0; all but the adapter, class and
// workload functions fall back on the common keys (WIN 101, X 102, Y 103,
// WIDTH 104, HEIGHT 105, VENDOR 8).
int LibEncodeNetRecordKey(const char *text);
int LibEncodeBrouterRecordKey(const char *text);
int LibEncodeCpuRecordKey(const char *text);
int LibEncodeAdapterRecordKey(const char *text);
int LibEncodeServerRecordKey(const char *text);
int LibEncodeDiskRecordKey(const char *text);
int LibEncodeClassRecordKey(const char *text);
int LibEncodeSserverRecordKey(const char *text);
int LibEncodeWorkloadRecordKey(const char *text);
int encodeCommonRecordKey(const char *text);

// --- The base model file -------------------------------------------------------------

// Writes the list as a base model file. 1; 0 after "NOOPEN" (the file cannot
// be made) or "NOWRITE" (a write failed; the old file stays). Clears the
// list's changed flag after writing.
int CsWriteBase(const char *file, CsScenarioList *list);
// Writes the current list when a "MODELED" list exists ("NO_BASE"
// otherwise), reporting "WRITING_BASE" and "BASE_MODEL_WRITTEN". 1 or 0.
int LibPutBaseFile(const char *file);

// The record writers, each writing its heading and records.
void writeNetRecords(FILE *file, CsScenarioList *list);
void writeBrouterRecords(FILE *file, CsScenarioList *list);
void writeCpuRecords(FILE *file, CsScenarioList *list);
void writeAdapterRecords(FILE *file, CsScenarioList *list);
void writeConnectRecords(FILE *file, CsScenarioList *list);
void writeServerRecords(FILE *file, CsScenarioList *list);
void writeDiskRecords(FILE *file, CsScenarioList *list);
void writeDiskSetRecords(FILE *file, CsScenarioList *list);
void writeClassRecords(FILE *file, CsScenarioList *list);
void writeSubclassRecords(FILE *file, CsScenarioList *list);
void writeServedDiskRecords(FILE *file, CsScenarioList *list);
void writeSserverRecords(FILE *file, CsScenarioList *list);
void writeWorkloadData(FILE *file, CsScenarioList *list);
void writeSubclassWorkloadData(FILE *file, CsScenarioList *list);
void writeBenchmarkRecord(FILE *file, CsScenarioList *list);
// Ends a record's line: with its geometry entries on a line of their own
// when it has any.
void writeGeometry(FILE *file, const VwGuiGeometry *geometry);

// Reads base model files (an array ended by a null or empty name) into a
// new "MODELED" list that takes the place of the first scenario list and
// becomes cur_list. Only into an empty planner ("MODEL_MERG" when measured
// data is loaded). The list, or null after a message with nothing changed.
CsScenarioList *CsReadBase(const char *const *files);
// Prepares the read's target: the counts cleared, a new "MODELED" list made
// cur_list. Null after "ERROR_FATBUG".
CsScenarioList *LibCreateGlobalList();
// Resets the reader's lasting state (tests).
void CsResetBaseReader();

// The NET and ADAPTER record parsers, also for the network description
// file: the key and value fields of `text` (what follows the keyword, or a
// continuation line) into the record in *current, which NAME finds or adds.
// 1; 0 after a message (a name that cannot be added, an adapter's node or
// net missing).
int parseNetRecord(const char *text, CsNet **current);
int parseAdapterRecords(const char *text, CsAdapter **current);

// Gives every node of cur_list a class record per definition and every class
// record a subclass record per subclass definition, the node entries of
// adapters, servers and disks, and equalises the class records' entries.
void createAllLocalStructures(int code, int unused);
// Gives every subclass record the disk and server entries of its class.
void allocateSclassStruct(const char *name, int unused);
// The per-node and cluster totals of a list read from a file.
void addLocalStats(CsScenarioList *list);

// --- The configuration file -------------------------------------------------------------

// Writes cur_list's topology (no workloads). 1, or 0 after "NOOPEN" or
// "NOWRITE".
int CsWriteCfg(const char *file);
// Applies a configuration file to cur_list: adds what is missing, changes
// what is there. 1, or 0 after a message with nothing changed.
int CsReadCfg(const char *file);

// --- The DTR results file ----------------------------------------------------------------

// The saturation run's output base name (set by the session); the DTR file
// is named after it when it is not empty.
extern std::string satur_fname;

// Appends one block of result rows for the list (a total row per node, then
// its class or subclass rows) to the DTR file, opening it on the first call
// with the title and heading lines. 1; 0 without a base model, after
// "NOOPEN", or after "NOWRITE".
int CmdWriteDTR(CsScenarioList *list, const char *scenario, double step, const char *title,
                const char *step_heading);
