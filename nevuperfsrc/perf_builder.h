// The summary builder: the choice of the collector platform, the reader
// dispatch, the two passes over the period and the summary file.
#pragma once

#include <cstdio>
#include <string_view>

#include "di_cmdline.h"
#include "perf_context.h"
#include "zkd_context.h"

// The summary builder's platform code of a collector data file name, by its
// platform row (zkd_platform.h); 0 when it has none.
int PerfPlatformOfName(std::string_view name);
// Chooses the platform and runs unixCreatePerfFile; 1 when a platform was
// found and the summary was written, else 0.
int CreatePerfFile(DiCmdLine *request);
// The summary of the request's period: 1 when the summary file was written
// whole, 0 on any failure (no summary file is left behind).
int unixCreatePerfFile(DiCmdLine *request, const ZkdPlatform *row);

// The reader of a platform row; 0 for a row without one.
int unixOpenDataContext(ZkdDataContext *data, const ZkdPlatform *row);
int unixReadDataContext(ZkdDataContext *data, const ZkdPlatform *row);
int unixCloseDataContext(ZkdDataContext *data, const ZkdPlatform *row);
int unixCheckArg(DiCmdLine *request, const ZkdPlatform *row);
// The end of the data: a hole seven slots after the last interval looked at,
// then a slot of zeros; every run of eight or more empty slots gets one hole,
// on its eighth slot.
void PerfMarkHoles(PerfSummaryContext *ctx, long long last_slot, int interval);
// Rows of the per-CPU tables for the first interval.
int GetProcessorCount(const ZkdDataContext *data);

// Workload memory file and classes.
int PerfReadWorkloadFile(PerfSummaryContext *ctx, const char *path, int verbose);
int PerfRestoreUserClassDef(FILE *file, PerfWorkloadSettings *settings, UserClassDef **head,
                            UserClassDef **catch_all, int version, int verbose);
int PerfAllocateDefaultClasses(PerfSummaryContext *ctx);
int PerfAllocateClasses(PerfSummaryContext *ctx);
int addDiskToClass(PerfSummaryContext *ctx);
int markActiveClassDisks(PerfSummaryContext *ctx);

// Interval accumulation (first pass).
int saveRecords(FILE *file, ZkdDataContext *data, PerfSummaryContext *ctx, int s);
int saveSysStatRecord(FILE *file, ZkdDataContext *data, PerfSummaryContext *ctx, int s);
int saveCpuRecord(FILE *file, ZkdDataContext *data, PerfSummaryContext *ctx, int s);
int saveProcessRecord(FILE *file, ZkdDataContext *data, PerfSummaryContext *ctx, int s);
int saveProcessRecord_esx(FILE *file, ZkdDataContext *data, PerfSummaryContext *ctx, int s);
int saveNicRecord(FILE *file, ZkdDataContext *data, PerfSummaryContext *ctx, int s);
int saveHbaRecord(FILE *file, ZkdDataContext *data, PerfSummaryContext *ctx, int s);
int saveFileSystemRecord(FILE *file, ZkdDataContext *data, PerfSummaryContext *ctx, int s);
int ReconcileProcessToSystemCPU(PerfSummaryContext *ctx, ZkdDataContext *data, int s);
void perfFillDiskSpace(PerfSummaryContext *ctx);
// The image name of a command: cut at its first blank, after its last "/",
// leading "-" dropped; "<unknown>" when empty.
std::string PerfImageName(std::string_view command);

// Totals and top-N lists.
int InsertIntoTopList(PerfTopList &list, const PerfTopEntry &entry, int n);
int InsertTop(PerfTopList &list, float *series, const char *name, int n, int slot_count);
void PerfComputeTopLists(PerfSummaryContext *ctx);
int TotalAndGetTopFileSystemsUnix(PerfSummaryContext *ctx);
int PerfAdjustCpu(PerfSummaryContext *ctx, int platform);

// Writers (second pass and configuration).
int writeTimeRecords(FILE *file, PerfSummaryContext *ctx, const struct tm *start, const struct tm *end,
                     long gmt_offset);
int writeSystemConfig(FILE *file, PerfSummaryContext *ctx, ZkdDataContext *data);
int writeRecords(FILE *file, PerfSummaryContext *ctx, int s);
int writeSystemRecord(FILE *file, PerfSummaryContext *ctx, int s);
int writeSystemRecord_esx(FILE *file, PerfSummaryContext *ctx, int s);
int writeProcessRecord(FILE *file, PerfSummaryContext *ctx, int s);
int writeDiskRecord(FILE *file, PerfSummaryContext *ctx, int s);
int writeClassRecord(FILE *file, PerfSummaryContext *ctx, int s);
int writeTop(FILE *file, const PerfTopList &list, int s, int code, float total);
int writeTopWithDivisor(FILE *file, const PerfTopList &list, int s, int code, float total, float divisor);
int writeTopMHZ(FILE *file, const PerfTopList &list, int s, int code, float total);
int writeFileSystemMinMax(FILE *file, PerfSummaryContext *ctx);
int writeClosingRecords(FILE *file, PerfSummaryContext *ctx);
bool OutputDetail(const char *selection, std::string_view name);
int TraverseBuildFavoriteImageNames(PerfSummaryContext *ctx, const char *selection);
