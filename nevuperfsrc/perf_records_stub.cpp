// Empty stand-ins of the per-platform record families, so that the summary
// builder links before they exist. Each answers 0: nothing saved or written.
#include "perf_records.h"

// Satisfies the linker with fixed definitions that touch none of their arguments, so a null file,
// context or detail pointer does no harm here and the summary context stays as the caller left it.
// The signatures must match the declarations exactly: C++ overloads on parameter types, so a
// changed parameter yields a different function and leaves the declared one unresolved. When a
// family gets its real definition, its line here has to go in the same change, because two
// ordinary definitions of one function clash at link time.
int saveMemoryRecord_tru(FILE *file, ZkdDataContext *data, PerfSummaryContext *ctx, int s) { return 0; }
int saveMemoryRecord_sun(FILE *file, ZkdDataContext *data, PerfSummaryContext *ctx, int s) { return 0; }
int saveMemoryRecord_aix(FILE *file, ZkdDataContext *data, PerfSummaryContext *ctx, int s) { return 0; }
int saveMemoryRecord_hpux(FILE *file, ZkdDataContext *data, PerfSummaryContext *ctx, int s) { return 0; }
int saveMemoryRecord_linux(FILE *file, ZkdDataContext *data, PerfSummaryContext *ctx, int s) { return 0; }
int saveMemoryRecord_esx(FILE *file, ZkdDataContext *data, PerfSummaryContext *ctx, int s) { return 0; }
// Takes no collector data, unlike the savers above: a writer has only the summary context and the
// slot number to work from, so what it prints must have been stored there by an earlier save. One
// writer serves all the memory savers.
int writeMemoryRecord(FILE *file, PerfSummaryContext *ctx, int s) { return 0; }
int saveNetworkRecord_tru(FILE *file, ZkdDataContext *data, PerfSummaryContext *ctx, int s) { return 0; }
int saveNetworkRecord_sun(FILE *file, ZkdDataContext *data, PerfSummaryContext *ctx, int s) { return 0; }
int saveNetworkRecord_hpux(FILE *file, ZkdDataContext *data, PerfSummaryContext *ctx, int s) { return 0; }
int saveNetworkRecord_aix(FILE *file, ZkdDataContext *data, PerfSummaryContext *ctx, int s) { return 0; }
int saveNetworkRecord_linux(FILE *file, ZkdDataContext *data, PerfSummaryContext *ctx, int s) { return 0; }
// The network writers are split by platform, as their savers are, so a platform's pair has to
// agree on what it stores in the context for slot s.
int writeNetworkRecord_tru(FILE *file, PerfSummaryContext *ctx, int s) { return 0; }
int writeNetworkRecord_sun(FILE *file, PerfSummaryContext *ctx, int s) { return 0; }
int writeNetworkRecord_hpux(FILE *file, PerfSummaryContext *ctx, int s) { return 0; }
int writeNetworkRecord_aix(FILE *file, PerfSummaryContext *ctx, int s) { return 0; }
int writeNetworkRecord_linux(FILE *file, PerfSummaryContext *ctx, int s) { return 0; }
int writeCpuRecord_tru(FILE *file, PerfSummaryContext *ctx, int s) { return 0; }
int writeCpuRecord_sun(FILE *file, PerfSummaryContext *ctx, int s) { return 0; }
int writeCpuRecord_aix(FILE *file, PerfSummaryContext *ctx, int s) { return 0; }
int writeCpuRecord_hpux(FILE *file, PerfSummaryContext *ctx, int s) { return 0; }
int writeCpuRecord_linux(FILE *file, PerfSummaryContext *ctx, int s) { return 0; }
int writeCpuRecord_esx(FILE *file, PerfSummaryContext *ctx, int s) { return 0; }
// Has no file parameter, so its result can only go into the context. The image name comes as a
// string_view, which need not end in a null character; code that fills this in must use its length
// or copy it before calling a C string function.
int saveImageDetail(PerfSummaryContext *ctx, const ZkdCtxProc *process, std::string_view image, int s, float cpu) { return 0; }
int writeImageDetail(FILE *file, PerfSummaryContext *ctx, int s, std::string_view image) { return 0; }
int saveDiskRecord_tru(FILE *file, ZkdDataContext *data, PerfSummaryContext *ctx, int s) { return 0; }
int saveDiskRecord_sun(FILE *file, ZkdDataContext *data, PerfSummaryContext *ctx, int s) { return 0; }
int saveDiskRecord_hpux(FILE *file, ZkdDataContext *data, PerfSummaryContext *ctx, int s) { return 0; }
int saveDiskRecord_aix(FILE *file, ZkdDataContext *data, PerfSummaryContext *ctx, int s) { return 0; }
int saveDiskRecord_linux(FILE *file, ZkdDataContext *data, PerfSummaryContext *ctx, int s) { return 0; }
int saveDiskRecord_esx(FILE *file, ZkdDataContext *data, PerfSummaryContext *ctx, int s) { return 0; }
// Gets the one disk to print from the caller, by name and data pointer, where the record writers
// get only the context and slot. The 0 agrees with the row helpers, which return 1 for a written
// line and 0 otherwise.
int writeDiskDetail(FILE *file, PerfSummaryContext *ctx, int s, std::string_view name, const PerfDiskData *disk) { return 0; }
int saveLparRecord(FILE *file, ZkdDataContext *data, PerfSummaryContext *ctx, int s) { return 0; }
int writeLparRecord(FILE *file, PerfSummaryContext *ctx, int s) { return 0; }
int saveHostRecord_esx(FILE *file, ZkdDataContext *data, PerfSummaryContext *ctx, int s) { return 0; }
int writeHostRecord_esx(FILE *file, PerfSummaryContext *ctx, int s) { return 0; }
int saveVMguestRecord_esx(FILE *file, ZkdDataContext *data, PerfSummaryContext *ctx, int s) { return 0; }
// As with the disk detail, the caller picks the guest and this prints one entry for slot s; the
// data is const, so a writer cannot change the totals it prints.
int writeVMGuestDetail(FILE *file, PerfSummaryContext *ctx, int s, std::string_view name, const PerfVMGuestData *guest) { return 0; }
