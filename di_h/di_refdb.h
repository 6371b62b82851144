// Reference databases under <root>/db: the device model tables (loaded whole
// before a request is reduced), the disk models (names on first use, each
// model's parameters when first asked for) and the CPU models of every
// operating system with their benchmark figures. Also the device-model name
// mapping and the CPU normalisation built on them.
//
// Syntax shared by every database: a count line ("<KIND>_COUNT n"), '!'
// comment lines, records of ':'-separated fields (number, names, then
// KEY=value fields, keys abbreviated to a minimum length, case-sensitive),
// and a last field "\" that continues a record on the next line.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dev_model.h"

// --- Device model databases ------------------------------------------------

// Tables not kept by the Common library: storage controllers, disk servers
// and GSMI adapters (the others are in lib_codes.h).
extern DevModelEntry *dec_hsc_info;
extern DevModelEntry *dec_disk_server;
extern DevModelEntry *dec_gsmi_adapter;
extern std::int64_t no_dec_hsc, no_dec_disk_server, no_dec_gsmi;

// Loads vantrel_<kind>.dba into *table and *count (set only on success).
// 1, or 0 when the file cannot be read, a record is damaged (a "\" without a
// following line) or the file holds more records than its count allows.
int CsReadDevData(const char *kind, DevModelEntry **table, std::int64_t *count);
// Loads the eleven device databases in the order hsc ci ni server dssi fddi
// scsi mc fc gsmi brs; 0 at the first that fails.
int CsReadDB();

// --- Disk model database -----------------------------------------------------

struct DiskDbParams {
    char *name;             // never filled by the readers (answers null)
    std::int32_t rps;
    double seek;
    double latency;
    double xfer;
    double rpm;
    double capacity;
};

struct DiskDbEntry {
    char *model;
    char *vendor;
    char *comment;          // the quoted NAME text, or null
    DiskDbParams *params;   // null until loaded
};

extern DiskDbEntry *new_disk_db;
extern int no_disks_indb;

int CsCreateDiskDbList();
// The entry's parameters, loaded on first use; null when the index is
// outside 0 to no_disks_indb or the record cannot be read.
DiskDbParams *CsGetDiskRecord(int index);
double LibGetDiskSeek(int index);
double LibGetDiskLatency(int index);
double LibGetDiskXfer(int index);
const char *LibGetDiskVendor(int index);
const char *LibGetDiskType(int index);
const char *LibGetDiskName(int index);
int LibGetDiskID(const char *name);
int LibGetDiskIDByComment(const char *text);
// Frees the disk table (tests).
void CsResetDiskDb();

// --- CPU model databases -------------------------------------------------------

inline constexpr int DI_CPU_OS_COUNT = 21;

struct CpuBenchmarkValue {
    CpuBenchmarkValue *next;
    std::int32_t code;
    double value;
};

struct CpuDbConfig {
    char *os_release;
    std::int32_t ncpu;
    std::int32_t max_memory;
    char *default_adapter[5];   // CI, NI, DSSI, SCSI, FDDI
};

struct CpuDbParams {
    char *name;
    std::int32_t icon;
    double current;
    CpuDbConfig *config;
    CpuBenchmarkValue *benchmarks;
};

struct CpuDbEntry {
    char *model;
    char *second;
    char *description;
    char active;
    CpuDbParams *params;
};

struct BenchmarkEntry {
    BenchmarkEntry *next;
    std::int32_t code;
    char *name;
};

extern CpuDbEntry *new_cpu_db[DI_CPU_OS_COUNT];
extern std::int32_t cpu_db_count[DI_CPU_OS_COUNT];
extern BenchmarkEntry *benchmark;
extern std::int32_t current_benchmark;

// LibGetCpuDbData selectors.
enum : int {
    CPUDB_ICON = 1,
    CPUDB_MAX_MEMORY = 2,
    CPUDB_NCPU = 3,
    CPUDB_VALUE = 4,
    CPUDB_NCPU_B = 5,
    CPUDB_DESCRIPTION = 6,
    CPUDB_MODEL = 7,
    CPUDB_DEFAULT_CI = 9,
    CPUDB_DEFAULT_NI = 10,
    CPUDB_DEFAULT_DSSI = 11,
    CPUDB_DEFAULT_SCSI = 12,
    CPUDB_DEFAULT_FDDI = 13,
};

// Path of an OS's database: <root>/db/vantrel_<word>cpu.dba.
void CsCpuDbPath(int os_code, char *buffer, std::size_t size);
int CsCreateCpuList(int os_code);
int CsLoadCpuData(int os_code, int index);
CpuDbParams *CsGetCpuRecord(int os_code, int index);
// Writes through `value` an int (1, 2, 3, 5), a double (4) or a const char *
// (6, 7, 9 to 13) by the selector; any other selector leaves it alone.
void LibGetCpuDbData(int os_code, int index, int selector, void *value);
int LibGetCpuDbCpuId(int os_code, const char *name);
int getCpuDbCpuIdByComment(int os_code, const char *text);
const char *LibGetCpuName(int os_code, int index);
int IsCpuModelActive(const CpuDbEntry *entry);
// 1 when entry `index` of the OS's database is a model with a rating (a
// figure for the current benchmark); UNKNOWN (entry 0) and models without
// figures have none.
int LibCpuModelRated(int os_code, int index);
// The largest CPU count that any model of the OS's database holds, at least 1.
int LibCpuDbLargestCount(int os_code);
int register_benchmark(const char *name);
// With -1: the current benchmark, chosen first when none is. With a code:
// rescales the planner's scenario (through the registered hook) so that its
// CPU figures keep their meaning under the new benchmark.
int CsUpdateCurrentBenchmark(int code);
void UpdateCpuRatios(int code);
// Frees every CPU table and the benchmark chain (tests).
void CsResetCpuDb();

// The planner registers how its current scenario is rescaled: called with
// divide 0 before the benchmark changes (multiply the class and subclass CPU
// figures by their LibUnnormalizeCpu factor of 1.0) and with divide 1 after
// it (divide by the new factor).
using CsScenarioRescaleHook = void (*)(int divide);
CsScenarioRescaleHook CsSetScenarioRescaleHook(CsScenarioRescaleHook hook);

// --- CPU normalisation and priorities ----------------------------------------

// What the conversions read of the planner's node and class records.
struct CsCpuNode {
    int os_code;
    int cpu_model;            // index into the OS's CPU database
};
struct CsCpuClass {
    double priority;          // internal 0 to 32 scale while stored
    double priority_b;
    int has_definition;       // 0 when the class has no class definition
    int appl_type;            // index into alpha_appl_type
    int migration_type;       // migration type code
};

double LibNormalizeCpu(const CsCpuNode *node, double time);
double LibUnnormalizeVAXCpu(const CsCpuNode *node, double time);
double LibUnnormalizeCpu(const CsCpuNode *node, const CsCpuClass *cls, double time);
void LibInternalizePriority(const CsCpuNode *node, CsCpuClass *cls);
double LibGetPriority(const CsCpuNode *node, const CsCpuClass *cls);

// Alpha migration time factors (1 to no_alphas), kept beside the texts of
// the Common library's migration table; null until loaded.
extern double *alpha_p_time;
// Sets the factors of entries 1 to count from times[0] to times[count - 1].
void LibAlphaTimesSet(const double *times, int count);

// --- Device model name mapping -----------------------------------------------

int LibMapNI(int code, const char *vendor, const char *product);
int LibMapCI(int code, const char *vendor, const char *product);
int LibMapMC(int code, const char *vendor, const char *product);
int LibMapDSSI(int code, const char *vendor, const char *product);
int LibMapSCSI(int code, const char *vendor, const char *product);
int LibMapFC(int code, const char *vendor, const char *product);
int LibMapGSMI(int code, const char *vendor, const char *product);
int LibMapFDDI(int code, const char *vendor, const char *product);
int LibMapServer(int code, const char *vendor, const char *product);
int LibMapDisk(int disk_index, const char *vendor, const char *product);
int LibGetBrsCutThru(int index);
int LibGetBrsType(int index);
double LibGetBrsLatency(int index);
double LibGetBrsBandwidth(int index);
