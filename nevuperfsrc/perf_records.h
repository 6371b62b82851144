// The per-platform record families of the summary: memory, paging and I/O
// split, the Internet protocol records, processors, image, disk and guest
// details, the AIX partition and the ESX host.
//
// Savers take (file, data context, summary context, slot) and answer 1 when
// the interval carried their record kind, 0 otherwise (nothing changed). They
// are called once per slot, for its first interval, in the order the summary
// builder gives; the slot is always valid (0 <= s < slot_count).
//
// Writers take (file, summary context, slot) and print the slot's records;
// they answer 1, or 0 when their arrays do not belong to the run's platform
// (nothing written).
#pragma once

#include <cstdio>
#include <string_view>

#include "perf_context.h"
#include "zkd_context.h"

// ---- Memory, paging and I/O split -------------------------------------------------

int saveMemoryRecord_tru(FILE *file, ZkdDataContext *data, PerfSummaryContext *ctx, int s);
int saveMemoryRecord_sun(FILE *file, ZkdDataContext *data, PerfSummaryContext *ctx, int s);
int saveMemoryRecord_aix(FILE *file, ZkdDataContext *data, PerfSummaryContext *ctx, int s);
int saveMemoryRecord_hpux(FILE *file, ZkdDataContext *data, PerfSummaryContext *ctx, int s);
int saveMemoryRecord_linux(FILE *file, ZkdDataContext *data, PerfSummaryContext *ctx, int s);
int saveMemoryRecord_esx(FILE *file, ZkdDataContext *data, PerfSummaryContext *ctx, int s);
// Records 450-457, 500-506, 520-528 (AIX) and the I/O split 1000-1006 of the
// run's platform.
int writeMemoryRecord(FILE *file, PerfSummaryContext *ctx, int s);

// ---- Internet protocol records ------------------------------------------------------

int saveNetworkRecord_tru(FILE *file, ZkdDataContext *data, PerfSummaryContext *ctx, int s);
int saveNetworkRecord_sun(FILE *file, ZkdDataContext *data, PerfSummaryContext *ctx, int s);
int saveNetworkRecord_hpux(FILE *file, ZkdDataContext *data, PerfSummaryContext *ctx, int s);
int saveNetworkRecord_aix(FILE *file, ZkdDataContext *data, PerfSummaryContext *ctx, int s);
int saveNetworkRecord_linux(FILE *file, ZkdDataContext *data, PerfSummaryContext *ctx, int s);
// Records 111x, 112x, 113x and 114x.
int writeNetworkRecord_tru(FILE *file, PerfSummaryContext *ctx, int s);
int writeNetworkRecord_sun(FILE *file, PerfSummaryContext *ctx, int s);
int writeNetworkRecord_hpux(FILE *file, PerfSummaryContext *ctx, int s);
int writeNetworkRecord_aix(FILE *file, PerfSummaryContext *ctx, int s);
int writeNetworkRecord_linux(FILE *file, PerfSummaryContext *ctx, int s);

// ---- Processors ---------------------------------------------------------------------

// Values of a row of the per-processor tables (current and peak) and of the
// processor-summary tables, as saveCpuRecord fills them: percentages of the
// processor's (the system's) time. ESX rows hold the used and idle values.
enum : int {
    PERF_CPU_NICE = 0,
    PERF_CPU_USER = 1,
    PERF_CPU_SYSTEM = 2,
    PERF_CPU_WAIT = 3,      // AIX and Linux
    PERF_CPU_ESX_USED = 0,
    PERF_CPU_ESX_IDLE = 1,
};

// Records 350, 351 (AIX also 352, 353) and the processor summary 400-406 from
// the per-processor and processor-summary arrays that saveCpuRecord fills.
int writeCpuRecord_tru(FILE *file, PerfSummaryContext *ctx, int s);
int writeCpuRecord_sun(FILE *file, PerfSummaryContext *ctx, int s);
int writeCpuRecord_aix(FILE *file, PerfSummaryContext *ctx, int s);
int writeCpuRecord_hpux(FILE *file, PerfSummaryContext *ctx, int s);
int writeCpuRecord_linux(FILE *file, PerfSummaryContext *ctx, int s);
int writeCpuRecord_esx(FILE *file, PerfSummaryContext *ctx, int s);

// ---- Image details ------------------------------------------------------------------

// Adds one process of the slot to its image detail entity (found or created
// in image_detail_tree under `image`): texts and numbers of the last process,
// the series sums, process count. `cpu` is the process's CPU seconds.
int saveImageDetail(PerfSummaryContext *ctx, const ZkdCtxProc *process, std::string_view image, int s, float cpu);
// The same into a detail entity already found (image_detail_tree's entity of
// the image; null adds nothing and answers 0).
int addImageDetail(PerfSummaryContext *ctx, PerfImageData *detail, const ZkdCtxProc *process, int s, float cpu);
// Record 4000-4006 of the run's platform for one selected image name; the
// detail entity is looked up in image_detail_tree (not created); a missing
// one is written with empty texts and zero values.
int writeImageDetail(FILE *file, PerfSummaryContext *ctx, int s, std::string_view image);

// ---- Disks ----------------------------------------------------------------------------

// Each disk record of the interval into disk_tree (markDiskActive for each
// disk that delivered data), the slot's I/O rate, the page-fault figures and
// the I/O split of mem_slots.
int saveDiskRecord_tru(FILE *file, ZkdDataContext *data, PerfSummaryContext *ctx, int s);
int saveDiskRecord_sun(FILE *file, ZkdDataContext *data, PerfSummaryContext *ctx, int s);
int saveDiskRecord_hpux(FILE *file, ZkdDataContext *data, PerfSummaryContext *ctx, int s);
int saveDiskRecord_aix(FILE *file, ZkdDataContext *data, PerfSummaryContext *ctx, int s);
int saveDiskRecord_linux(FILE *file, ZkdDataContext *data, PerfSummaryContext *ctx, int s);
int saveDiskRecord_esx(FILE *file, ZkdDataContext *data, PerfSummaryContext *ctx, int s);
// Record 5100-5106 of the run's platform for one disk already chosen.
int writeDiskDetail(FILE *file, PerfSummaryContext *ctx, int s, std::string_view name, const PerfDiskData *disk);

// ---- AIX partition ----------------------------------------------------------------------

int saveLparRecord(FILE *file, ZkdDataContext *data, PerfSummaryContext *ctx, int s);
// Records 7032 and 7033; nothing for a slot whose partition mode is -1.
int writeLparRecord(FILE *file, PerfSummaryContext *ctx, int s);

// ---- ESX host and guests ------------------------------------------------------------------

int saveHostRecord_esx(FILE *file, ZkdDataContext *data, PerfSummaryContext *ctx, int s);
// Records 734-737.
int writeHostRecord_esx(FILE *file, PerfSummaryContext *ctx, int s);
// Every guest record of the interval into guest_tree (the 4008 values and
// the guest list figures of PerfVMGuestData).
int saveVMguestRecord_esx(FILE *file, ZkdDataContext *data, PerfSummaryContext *ctx, int s);
// Record 4008 of one guest.
int writeVMGuestDetail(FILE *file, PerfSummaryContext *ctx, int s, std::string_view name,
                       const PerfVMGuestData *guest);
