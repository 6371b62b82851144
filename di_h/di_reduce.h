// The reductions of collector file series into the analysis model, the
// interval distribution and averaging visitors they run, and the MERG file
// written from the result.
#pragma once

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>

#include "di_cmdline.h"
#include "di_model.h"
#include "lib_avltree.h"

struct ZkdDataContext;

// --- Reductions -------------------------------------------------------------
// Each answers 1 when the period was reduced into the model, 0 after a
// message when there was nothing to reduce (incomplete request, no reader for
// the platform, no basic data, no interval in the period).

int zkdunixProcessZKDUNIXData(DiCmdLine *request);
int zkdunixProcessZKDNTData(DiCmdLine *request);
int zkdunixProcessDataCheckInput(const DiCmdLine *request);

// The Windows NT text-file reader as the NT reduction uses it; filled by the
// reader's registration (empty until then: NT files are refused).
struct DiNtReaderOps {
    int (*get_basic)(const char *path, ZkdDataContext *context, char *node, std::time_t *start);
    int (*open)(ZkdDataContext *context);
    int (*read)(ZkdDataContext *context, std::time_t start, std::time_t end);
    int (*close)(ZkdDataContext *context);
};
extern DiNtReaderOps di_nt_reader;

// Registers the reductions and the MERG writer in di_hooks.
void DiRegisterReductions();

// --- ESX records of the Unix reduction -------------------------------------
struct ZkdCtxGuest;
struct ZkdCtxVMwareHost;
struct ZkdCtxDsk;
struct ZkdCtxMet;

// Every guest of the list becomes (or adds to) a process record: pid from
// the guest's identifier text, command = guest name, processor time split by
// the guest's user and system weights, transfers, pages and sizes. Counts the
// interval in proc_intervals.
void zkdunixProcessGuestRec(const ZkdCtxGuest *list, DiIntervalTotals *totals);
// The host's free, active and wired memory and its swapping, as pages of the
// node's page size, into the node's sums; counts the interval in
// metric_intervals. Nothing without a record.
void zkdunixProcessHostRec(const ZkdCtxVMwareHost *host, DiIntervalTotals *totals);
// The node's memory of an ESX interval: from the host record, else (files
// before P910) from the metric record.
void DiEsxProcessMemory(const ZkdCtxVMwareHost *host, const ZkdCtxMet *metric, DiIntervalTotals *totals);
// The process id of a guest: the first 8 characters of its identifier text
// read as a hexadecimal number; without one, a number made from the guest's
// name. 1 with *pid set, 0 when the guest has neither.
int DiEsxGuestPid(const ZkdCtxGuest *guest, std::int32_t *pid);
// The latencies of an ESX disk record in milliseconds: reads, writes, and
// both together.
struct DiEsxDiskLatency {
    double read = 0, write = 0, latency = 0;
};
DiEsxDiskLatency DiEsxDiskLatencies(const ZkdCtxDsk *disk);

// --- Interval distribution and averaging (tree visitors) ------------------
// Process visitors take the DiIntervalTotals as their argument; per-disk
// visitors the process record.

int zeroProcIntTotals(Tnode *node, void *totals);
// The process's own interval figures only, not its per-disk records': for
// the reductions that distribute with DiDistributeInterval, which sets every
// per-disk record's interval reads before it reads them.
int zeroProcIntFigures(Tnode *node, void *totals);
int zeroDiskIntTotals(Tnode *node, void *totals);
int equalizeProcessDisk(Tnode *node, void *totals);
int getProcessIntTotals(Tnode *node, void *totals);
int getDiskIntTotals(Tnode *node, void *totals);
int computeDiskFractions(Tnode *node, void *totals);
int distributeIntervalToPPD(Tnode *node, void *totals);
int redistCpu(Tnode *node, void *totals);
int averageDisk(Tnode *node, void *totals);
int getProcessTotals(Tnode *node, void *totals);
int getDiskTotals(Tnode *node, void *totals);
int setRchits(Tnode *node, void *totals);
int computeProcessFraction(Tnode *node, void *totals);
void averageCpuTimes(DiIntervalTotals *totals);

// --- MERG file ----------------------------------------------------------------

// Writes the model as the planner's MERG file (the request's merg_filename,
// or "<node>_<stamp>.merg" when it is empty or ".merg"). The file is written
// whole or not at all. 1 when written, 0 after a message.
int WriteAscMerg(DiCmdLine *request);
// A text as the MERG file carries it: cut at its first line end, every '~'
// and '\' replaced by '^'.
std::string DiMergText(const char *text);
// Writes one type-21 declaration of `type` with the identifiers (`count` of
// them): "\\\n" after the first 18 and after every further 19.
int ascWriteDescriptorRecord(FILE *file, int type, const int *ids, int count);
