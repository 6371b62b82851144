// The MeasureWare import: an HP MeasureWare export file set of one host
// (one ".gbl", ".prc", ".dsk", ".net", ".vol", ".cpu" and ".cfg" text file a
// day) converted into collector data files that the analyzer reads like its
// own collector's.
//
// The conversion works on one MWA_CONTEXT: the period and host, a file set
// per day, the open files of the day being converted, and per interval one
// chain of records per export kind. Every record is one export line; its
// members are named by the field of the HP-UX line they come from
// (`gbl_17` from field 17), the shorter Solaris and AIX lines fill a subset.
//
// Records, heads, file sets and the context are LibValloc blocks handed
// across the module's operations; they are freed by MwaCloseContext.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <ctime>

// Source operating systems (MWA_CONTEXT::platform).
enum : std::int32_t {
    MWA_PLATFORM_HPUX = 1,
    MWA_PLATFORM_AIX = 2,
    MWA_PLATFORM_SUN = 3,
    MWA_PLATFORM_LINUX = 4,   // named by file prefix only: no export is converted from it
};

inline constexpr int MWA_NAME_SIZE = 1024; // file names are built in buffers of this size
inline constexpr int MWA_LINE_SIZE = 1024; // the tokenizers' work buffer
inline constexpr int MWA_INTERVAL = 300;   // seconds of one converted interval
// The most logical processors one system image of the converted platforms
// runs (the largest Solaris machines run 4096 hardware threads, AIX and
// HP-UX partitions fewer). A configuration line giving more describes no
// real machine, and each of its processors would be a machine record of
// every interval: it is refused. Fewer are converted whatever the
// analyzer's model holds of them.
inline constexpr std::int64_t MWA_MAX_PROCESSORS = 4096;

// ---- Records -----------------------------------------------------------------

// The members every record begins with.
#define MWA_RECORD_COMMON(Type)                                                                                        \
    Type *next;                                                                                                        \
    char tag[8];                                                                                                       \
    std::int64_t stamp

// "GLOB" line of the ".gbl" file.
struct MWA_GLOBAL_RECORD {
    MWA_RECORD_COMMON(MWA_GLOBAL_RECORD);
    std::int64_t gbl_03;
    float gbl_04;
    std::int64_t gbl_05;
    float gbl_06, gbl_07, gbl_08, gbl_09, gbl_10, gbl_11, gbl_12, gbl_13, gbl_14, gbl_15;
    std::int64_t gbl_16, gbl_17, gbl_18, gbl_19, gbl_20, gbl_21, gbl_22, gbl_23, gbl_24, gbl_25, gbl_26, gbl_27, gbl_28,
        gbl_29, gbl_30, gbl_31, gbl_32, gbl_33, gbl_34, gbl_35, gbl_36, gbl_37;
    float gbl_38, gbl_39, gbl_40;
    std::int64_t gbl_41, gbl_42;
    float gbl_43, gbl_44;
    std::int64_t gbl_45;
    float gbl_46, gbl_47, gbl_48;
    std::int64_t gbl_49, gbl_50, gbl_51, gbl_52;
    float gbl_53;
    std::int64_t gbl_54, gbl_55, gbl_56, gbl_57, gbl_58, gbl_59;
    float gbl_60, gbl_61, gbl_62, gbl_63;
    std::int64_t gbl_64, gbl_65, gbl_66, gbl_67, gbl_68, gbl_69, gbl_70, gbl_71, gbl_72, gbl_73;
};

// "PROC" line of the ".prc" file (`prc_19` follows `prc_23`).
struct MWA_PROCESS_RECORD {
    MWA_RECORD_COMMON(MWA_PROCESS_RECORD);
    std::int64_t prc_03, prc_04, prc_05, prc_06;
    char prc_07[16];
    std::int64_t prc_08;
    char prc_09[4];
    char prc_10[8];
    char prc_11[20];
    std::int64_t prc_12;
    char prc_13[12];
    char prc_14[12];
    std::int64_t prc_15, prc_16, prc_17, prc_18, prc_20, prc_21, prc_22, prc_23, prc_19, prc_24, prc_25, prc_26, prc_27,
        prc_28, prc_29, prc_30, prc_31, prc_32, prc_33, prc_34, prc_35, prc_36, prc_37, prc_38, prc_39, prc_40, prc_41,
        prc_42, prc_43, prc_44, prc_45, prc_46, prc_47, prc_48, prc_49, prc_50, prc_51, prc_52, prc_53, prc_54, prc_55,
        prc_56, prc_57, prc_58, prc_59, prc_60, prc_61, prc_62;
};

// "DISK" line of the ".dsk" file.
struct MWA_DISK_RECORD {
    MWA_RECORD_COMMON(MWA_DISK_RECORD);
    std::int64_t dsk_03;
    std::int64_t dsk_04; // the disk number, when the line carries one
    char dsk_05[40];     // the device name
    char dsk_06[40];
    std::int64_t dsk_07, dsk_08, dsk_09, dsk_10, dsk_11, dsk_12, dsk_13, dsk_14, dsk_15, dsk_16, dsk_17, dsk_18, dsk_19,
        dsk_20;
};

// "CONF" line, the third line of the ".cfg" file.
struct MWA_CONFIG_RECORD {
    MWA_RECORD_COMMON(MWA_CONFIG_RECORD);
    char cfg_03[40];
    char cfg_04[24];
    std::int64_t cfg_05;
    char cfg_06[12]; // the operating system's name
    char cfg_07[12];
    char cfg_08[12];
    char cfg_09[12];
    std::int64_t cfg_10; // processors
    std::int64_t cfg_11;
    char cfg_12[8];
    std::int64_t cfg_13, cfg_14, cfg_15, cfg_16, cfg_17, cfg_18, cfg_19, cfg_20, cfg_21, cfg_22;
    char cfg_23[8];
    char cfg_24[8];
    char cfg_25[8];
};

// "NETS" line of the ".net" file.
struct MWA_NETWORK_RECORD {
    MWA_RECORD_COMMON(MWA_NETWORK_RECORD);
    std::int64_t net_03;
    char net_04[24];
    std::int64_t net_05, net_06, net_07, net_08;
};

// "VOLS" line of the ".vol" file.
struct MWA_VOLUME_RECORD {
    MWA_RECORD_COMMON(MWA_VOLUME_RECORD);
    std::int64_t vol_03;
    char vol_04[20];
    char vol_05[20];
    std::int64_t vol_06, vol_07, vol_08;
};

// "CPU " line of the ".cpu" file, one per processor.
struct MWA_CPU_RECORD {
    MWA_RECORD_COMMON(MWA_CPU_RECORD);
    std::int64_t cpu_03;
    std::int64_t cpu_04; // the processor number
    float cpu_05, cpu_06;
};

// "APPL" line (no file of the set carries it).
struct MWA_APP_RECORD {
    MWA_RECORD_COMMON(MWA_APP_RECORD);
    std::int64_t app_03;
};

// The records of one kind read for one interval, newest first.
struct MWA_RECORD_HEAD {
    MWA_RECORD_HEAD *next; // the head it was pushed over
    void *records;
};

// ---- Context -----------------------------------------------------------------

// The files of one day of the period (owned names).
struct MWA_FILE_SET {
    MWA_FILE_SET *next;
    char *global;
    char *volume;
    char *network;
    char *disk;
    char *process;
    char *config;
    char *output; // as the platform flags name it
    char *processor;
    char *gmt; // named, never opened
    char *outputDir;
    char day[16];         // "2011Mar07"
    std::time_t dayStart; // local midnight of the day
    std::time_t nextDayStart;
};

class LibWholeFile;

struct MwaOpenFile {
    char *name;
    FILE *stream;
};

struct MWA_CONTEXT {
    char *host;
    char *exportDir;
    std::int64_t periodStart, periodEnd;
    std::int64_t windowStart, windowEnd;
    std::int32_t platform;   // MWA_PLATFORM_*
    std::int32_t gmtOffset;  // standard offset of the converting machine, east of
                             // UTC positive
    std::int32_t summerTime; // summer time in force on the converting machine now
    std::int32_t byteOrder;  // test_byte_order()
    void *readerRoutines[3]; // global, disk, process (MwaInitializeReaderRoutines)
    std::int32_t verbose;
    MwaOpenFile global, config, process, disk, volume, network, processor, gmt;
    LibWholeFile *output; // the day's file, a temporary file until it is complete
    MWA_RECORD_HEAD *globalHeads, *configHeads, *processHeads, *diskHeads, *volumeHeads, *networkHeads, *cpuHeads;
    MWA_FILE_SET *fileSets;
    MWA_FILE_SET *current;
};

// Creates the context with one file set per calendar day of the period
// (texts "DD-Mon-YYYY:HH:MM", local time; anything after the minutes is not
// read). 1 with the context stored; 0 when memory is short or a text cannot
// be read (nothing stored).
int MwaCreateContext(MWA_CONTEXT **out, const char *exportDir, const char *outputDir, const char *host,
                     const char *start, const char *end, int verbose);
// -1 no context; -2 the global file is already open; else MwaOpenNextFile.
int MwaOpenContext(MWA_CONTEXT *ctx);
// Moves to the next day's set, closes what is open, opens that day's export
// files and a temporary output file beside the day's output. 1 when the
// global export file is open, 0 otherwise.
int MwaOpenNextFile(MWA_CONTEXT *ctx);
// Closes every open stream (an unfinished output file is removed) and frees
// the context with everything it holds. -1 for no context, else 1.
int MwaCloseContext(MWA_CONTEXT *ctx);
// Frees the host and export directory texts and the per-interval lists.
int MwaFreeContext(MWA_CONTEXT *ctx);
// Frees the records and heads of the per-interval kinds (not the
// configuration). 0 no context, 1 done.
int MwaFreeLists(MWA_CONTEXT *ctx);
// Free a chain (heads, or records of a kind) and clear the owner's pointer.
void MwaFreeList(MWA_RECORD_HEAD **heads);
void MwaFreeGlobal(MWA_GLOBAL_RECORD **chain);
void MwaFreeProcess(MWA_PROCESS_RECORD **chain);
void MwaFreeDisk(MWA_DISK_RECORD **chain);
void MwaFreeVolume(MWA_VOLUME_RECORD **chain);
void MwaFreeNetwork(MWA_NETWORK_RECORD **chain);
void MwaFreeCpu(MWA_CPU_RECORD **chain);
void MwaFreeConfig(MWA_CONFIG_RECORD **chain);
// Stores the converting machine's standard GMT offset and summer-time flag.
int MwaDetermineTimeZone(MWA_CONTEXT *ctx);

// Module operations the conversion does not call.
int MwaAllocateEntry(MWA_RECORD_HEAD **entry, std::size_t recordSize);
int MwaIsInterval(MWA_CONTEXT *ctx);
int MwaInitializeReaderRoutines(void **table, const std::int32_t *platform);
int MwaDetermineDatafilePlatform(const char *fileName, std::int32_t *platform, std::int32_t *byteOrder);
int MwaDetermineVariableSizes(std::int32_t *sizes);
int MwaInitializeExportRoutines(MWA_CONTEXT *ctx);
// Prints the current interval's records, one comma-separated line each.
int MwaExportInterval(MWA_CONTEXT *ctx, FILE *stream);

// The time of an export line's stamp: the stamp is the host's wall clock
// counted as seconds since 1970; the answer is the true time, with summer
// time decided for the stamp's own date.
std::int64_t MwaStampToTime(std::int64_t stamp);
// "DD-Mon-YYYY:HH:MM" (local time) to seconds; -1 when it cannot be read.
std::time_t MwaCvtVMSTimeStr(const char *text);

// ---- Tokenizers ----------------------------------------------------------------
// Fill a record from one export line. Field 1 must be the kind's tag, else the
// record is left untouched and the answer is 0. The answer is 1 when the line
// reached the layout's last required field.

int mwa_tokenize_global_hp(MWA_CONTEXT *ctx, const char *line, MWA_GLOBAL_RECORD *record);
int mwa_tokenize_process_hp(MWA_CONTEXT *ctx, const char *line, MWA_PROCESS_RECORD *record);
int mwa_tokenize_process_sun(MWA_CONTEXT *ctx, const char *line, MWA_PROCESS_RECORD *record);
int mwa_tokenize_process_aix(MWA_CONTEXT *ctx, const char *line, MWA_PROCESS_RECORD *record);
int mwa_tokenize_disk_hp(MWA_CONTEXT *ctx, const char *line, MWA_DISK_RECORD *record, int platform);
int mwa_tokenize_config_hp(MWA_CONTEXT *ctx, const char *line, MWA_CONFIG_RECORD *record);
int mwa_tokenize_network_hp(MWA_CONTEXT *ctx, const char *line, MWA_NETWORK_RECORD *record);
int mwa_tokenize_volume_hp(MWA_CONTEXT *ctx, const char *line, MWA_VOLUME_RECORD *record);
int mwa_tokenize_volume_sun(MWA_CONTEXT *ctx, const char *line, MWA_VOLUME_RECORD *record);
int mwa_tokenize_cpu_hp(MWA_CONTEXT *ctx, const char *line, MWA_CPU_RECORD *record);
int mwa_tokenize_app_hp(MWA_CONTEXT *ctx, const char *line, MWA_APP_RECORD *record);

// ---- Readers -------------------------------------------------------------------

// 1 when the line's stamp (field 2), taken as the host's wall clock
// (MwaStampToTime), lies in the closed window [start, end]. A line without a
// stamp is in no window.
int is_within_time(const char *line, std::int64_t start, std::int64_t end);

// Read the kind's file for the context's window into the current head's
// chain: 1 when a line fell in the window, 0 when none did or the file is
// not open.
int mwa_create_global_records(MWA_CONTEXT *ctx);
int mwa_create_process_records(MWA_CONTEXT *ctx);
int mwa_create_disk_records(MWA_CONTEXT *ctx);
int mwa_create_network_records(MWA_CONTEXT *ctx);
int mwa_create_volume_records(MWA_CONTEXT *ctx);
int mwa_create_cpu_records(MWA_CONTEXT *ctx);
// Reads the third line of the configuration file and sets the platform code
// from its operating-system name. 1 when the file is open.
int mwa_create_config_records(MWA_CONTEXT *ctx);

// One line into one record of the kind, linked in front of the current
// head's chain. A line of another tag adds nothing. 1, or 0 when no record
// was added.
int mwa_read_global_hp(MWA_CONTEXT *ctx, const char *line);
int mwa_read_config_hp(MWA_CONTEXT *ctx, const char *line);
int mwa_read_disk_hp(MWA_CONTEXT *ctx, const char *line);
int mwa_read_process_hp(MWA_CONTEXT *ctx, const char *line);
int mwa_read_network_hp(MWA_CONTEXT *ctx, const char *line);
int mwa_read_volume_hp(MWA_CONTEXT *ctx, const char *line);
int mwa_read_cpu_hp(MWA_CONTEXT *ctx, const char *line);

// ---- Offered by the readers' module (the conversion does not call them) -------

// As is_within_time.
int is_record_within_time(const char *line, std::int64_t start, std::int64_t end);

// The spacing of a file's time stamps: the first data line's stamp against
// the next line's (global, configuration, disk) or against the first later
// stamp that differs (network, volume, process); 0 when there is none. The
// file is rewound. 1, or 0 for no file (the out value is then left alone).
int mwa_get_global_interval(FILE *file, std::int64_t *interval);
int mwa_get_config_interval(FILE *file, std::int64_t *interval);
int mwa_get_disk_interval(FILE *file, std::int64_t *interval);
int mwa_get_network_interval(FILE *file, std::int64_t *interval);
int mwa_get_volume_interval(FILE *file, std::int64_t *interval);
int mwa_get_process_interval(FILE *file, std::int64_t *interval);

// "DD-Mon-YYYY:HH:MM" rewritten as "M/DD/YYYY HH:MM" and "YYYYMonDD" into
// buffers of the given sizes; an unknown month or a missing part writes
// neither. 1 for any text, 0 for none.
int ConvertTimeStr(const char *text, char *slashed, std::size_t slashedSize, char *day, std::size_t daySize);

// Record chains kept in insertion order.
struct MWA_RECORD_LISTS {
    MWA_GLOBAL_RECORD *global;
    MWA_PROCESS_RECORD *process;
    MWA_DISK_RECORD *disk;
    MWA_CONFIG_RECORD *config;
    MWA_NETWORK_RECORD *network;
    MWA_VOLUME_RECORD *volume;
    MWA_CPU_RECORD *cpu;
    void *spare;
};
void mwa_init_list(MWA_RECORD_LISTS *lists);
// Frees every record of the seven chains and clears them.
void mwa_free_list(MWA_RECORD_LISTS *lists);
// Append the record (its `next` cleared) at the end of its chain.
void add_global_record(MWA_RECORD_LISTS *lists, MWA_GLOBAL_RECORD *record);
void add_process_record(MWA_RECORD_LISTS *lists, MWA_PROCESS_RECORD *record);
void add_disk_record(MWA_RECORD_LISTS *lists, MWA_DISK_RECORD *record);
void add_config_record(MWA_RECORD_LISTS *lists, MWA_CONFIG_RECORD *record);
void add_network_record(MWA_RECORD_LISTS *lists, MWA_NETWORK_RECORD *record);
void add_volume_record(MWA_RECORD_LISTS *lists, MWA_VOLUME_RECORD *record);

// ---- Collector records -----------------------------------------------------------

// The heading of a day's file (the bytes "P720", header and scale records of
// the family's classes, the configuration record), by the configuration's
// operating-system name. 1 when written whole; 0 when there is no
// configuration, its system has no family, or a write failed.
int writeZKDHeaderAndConfigFromMWA(MWA_CONTEXT *ctx, FILE *out);
// One interval's records by the context's platform code: 1 when written
// whole, 0 otherwise.
int writeZKDIntervalDataFromMWA(MWA_CONTEXT *ctx, FILE *out);

int writeZKDHeaderAndConfigFromMWA_HPUX(MWA_CONTEXT *ctx, FILE *out);
int writeZKDHeaderAndConfigFromMWA_SUN(MWA_CONTEXT *ctx, FILE *out);
int writeZKDHeaderAndConfigFromMWA_AIX(MWA_CONTEXT *ctx, FILE *out);
int writeZKDIntervalDataFromMWA_HPUX(MWA_CONTEXT *ctx, FILE *out);
int writeZKDIntervalDataFromMWA_SUN(MWA_CONTEXT *ctx, FILE *out);
int writeZKDIntervalDataFromMWA_AIX(MWA_CONTEXT *ctx, FILE *out);

// The family a configuration's operating-system name selects (MWA_PLATFORM_*),
// 0 for none; and the collector file prefix it writes (its platform row's,
// without the '_'), null for none.
int MwaFamilyOfSystem(const char *osName);
const char *MwaFamilyPrefix(int platform);

// ---- Conversion run ----------------------------------------------------------------

// Converts the export of host over the period into one collector data file
// per day in outputDir, named by the family written ("<prefix>_<host>_<day>.zkd-1"
// with the family's platform-row prefix). 1 with the first day's file name in `result`
// (of `resultSize` bytes); 0 on failure, with a message on standard error and
// no file left. `unused` is not read. `result` may be the buffer that holds
// outputDir.
int ExtractMWAandCreateZkd(const char *exportDir, const char *outputDir, const char *host, const char *unused,
                           const char *begin, const char *end, char *result, std::size_t resultSize, int verbose);
// Pushes a configuration head and reads the configuration line. 1; 0 when
// memory is short.
int MwaCreateConfigRecord(MWA_CONTEXT *ctx);
// Frees the last interval's records and reads the window's records of every
// kind. 1; 0 when memory is short.
int MwaGetNextInterval(MWA_CONTEXT *ctx, int verbose);

// Hands the conversion to the analyzer's driver (its -mwa options).
void DiRegisterMwa();
