// Interval tables of the CSV files and the OpenVMS-style tabular report:
// one interval's figures by section, summed over intervals and averaged,
// and the CSV header and row writers that print them.
//
// A table is a head with one pointer per section; a section is present when
// its pointer is set. Fixed sections are records of numbers; the processor,
// SCS node, process and disk sections are singly chained lists. Sections and
// list entries are zero-filled LibValloc blocks owned by the table.
#pragma once

#include <cstdint>
#include <cstdio>
#include <ctime>

#include "lib_files.h"

// Section bits of a table's mask.
enum : std::uint32_t {
    DI_TAB_SYSTEM = 0x1,
    DI_TAB_CPU = 0x2,
    DI_TAB_MEMORY = 0x4,
    DI_TAB_BLOCK_A = 0x8,
    DI_TAB_BLOCK_B = 0x10,
    DI_TAB_BLOCK_C = 0x20,
    DI_TAB_PAGE_FAULT = 0x40,
    DI_TAB_DISK_IO = 0x100,
    DI_TAB_BLOCK_D = 0x1000,
    DI_TAB_SCS = 0x2000,
    DI_TAB_PROCESS = 0x4000,
    DI_TAB_DISK = 0x8000,
    DI_TAB_ALL = 0xf17f,
};

struct DiTabSystem {
    char node_name[33];
    char os_version[33];
    char data_file[256];
    std::int64_t counter;   // summed; its average is truncated to a whole number
};

struct DiTabCpu {
    DiTabCpu *next;
    std::int32_t cpu_id;
    double utilization;
    double mpsync, istack, kernel, exec, super, user, idle;
};

struct DiTabMemory {
    double vms_alloc, vio_cache, user_ws, modified_list, free_list, mem_util;
};

// The further fixed sections: counters without names of their own.
inline constexpr int DI_TAB_BLOCK_VALUES = 16;
struct DiTabBlock {
    double values[DI_TAB_BLOCK_VALUES];
};

struct DiTabPageFault {
    double system, hard, global, modified, free, demand_zero;
};

struct DiTabDiskIo {
    double user, page, swap;
};

inline constexpr int DI_TAB_SCS_COUNTERS = 12;
struct DiTabScs {
    DiTabScs *next;
    char node_name[33];
    double counters[DI_TAB_SCS_COUNTERS];
};

inline constexpr int DI_TAB_PROCESS_COUNTERS = 8;
struct DiTabProcess {
    DiTabProcess *next;
    std::int32_t pid;
    char image_name[64];   // second key of the image lookup
    char process_name[33];
    char user_name[33];    // identification texts, taken when the entry is made
    char account[33];
    std::uint32_t flags;
    double start_cpu, start_io;
    char terminal[33];     // further texts, renewed every interval
    char node_name[33];
    std::int32_t samples;
    double counters[DI_TAB_PROCESS_COUNTERS];   // averaged over the entry's samples
    double minimum, maximum;
    unsigned char ident[16];
};

inline constexpr int DI_TAB_DISK_RATES = 8;
struct DiTabDisk {
    DiTabDisk *next;
    char disk_name[65];
    double rates[DI_TAB_DISK_RATES];
};

// A CSV file of the table: its option element and the file once opened.
struct DiTabCsvFile {
    DiTabCsvFile *next;
    const flElement *element;
    std::FILE *file;
};

struct DiTabInterval {
    std::uint32_t mask;
    std::int64_t intervals;
    std::FILE *report;
    DiTabCsvFile *csv_files;
    DiTabSystem *system;
    DiTabCpu *cpus;
    DiTabMemory *memory;
    DiTabBlock *block_a, *block_b, *block_c, *block_d;
    DiTabPageFault *page_fault;
    DiTabDiskIo *disk_io;
    DiTabScs *scs;
    DiTabProcess *processes;
    DiTabDisk *disks;
};

DiTabInterval *diTabAlloc(std::uint32_t mask);
// A zeroed section record (or first list entry) of one section bit; null
// for a bit that names no section.
void *diTabAllocOne(std::uint32_t bit);
void diTabFree(DiTabInterval *table);
void diTabFreeOne(DiTabInterval *table, std::uint32_t mask);
// Adds one interval into the accumulator; 1.
int diTabSum(DiTabInterval *accumulator, const DiTabInterval *interval);
// Averages the sums over `count` intervals; 0 (nothing changed) when the
// count is not above 0.
int diTabAve(DiTabInterval *accumulator, float count);
// Copies the interval count and the report file; 1.
int diTabCopy(DiTabInterval *destination, const DiTabInterval *source);

// Find-or-append in the lists. *status: 1 a new (or reused empty) entry,
// 0 an existing one (or, without create, none: null is returned).
DiTabProcess *FindTabProcessVMS(DiTabInterval *table, std::int32_t pid, int create, int *status);
DiTabProcess *FindTabImageVMS(DiTabInterval *table, std::int32_t pid, const char *image, int create, int *status);
DiTabScs *FindTabScsVMS(DiTabInterval *table, const DiTabScs *key, int *status);
DiTabDisk *FindTabDiskVMS(DiTabInterval *table, const DiTabDisk *key, int *status);
// The processors' mean utilization and mode times into *out; answers the
// number of processors.
int diTabAverageCPUUtilVMS(const DiTabInterval *table, DiTabCpu *out);

// CSV writers. A file's kind is its element's option code (DI_CSV_*).
int csvWriteHeaders(DiTabInterval *table, const char *start_text, const char *end_text);
int csvWriteInterval(DiTabInterval *table, std::time_t interval_time);
int csvWriteCPUModeHeader(std::FILE *file);
int csvWritePerProcessorHeader(std::FILE *file, const DiTabInterval *table);
int csvWriteIOHeader(std::FILE *file);
int csvWriteMemModeHeader(std::FILE *file);
int csvWriteMemUtilHeader(std::FILE *file);
int csvWritePFHeader(std::FILE *file);
int csvWriteCPUmodeZKD(std::FILE *file, const DiTabInterval *table, std::time_t interval_time);
int csvWritePerProcessorZKD(std::FILE *file, const DiTabInterval *table, std::time_t interval_time);
int csvWriteIOZKD(std::FILE *file, const DiTabInterval *table, std::time_t interval_time);
int csvWritePFZKD(std::FILE *file, const DiTabInterval *table, std::time_t interval_time);
int csvWriteMemModeZKD(std::FILE *file, const DiTabInterval *table, std::time_t interval_time);
int csvWriteMemUtilZKD(std::FILE *file, const DiTabInterval *table, std::time_t interval_time);
