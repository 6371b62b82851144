// The request driver: one request from the command line or the Motif
// analyzer runs through runDI, which loads the device databases, reduces the
// input into the analysis model (or reuses the model of the same request
// seen before), and writes the MERG file and the report.
//
// The driver sits below the subsystems it hands work to: the reductions,
// the MERG writer, the report writers and the MeasureWare conversion
// register themselves in di_hooks; a missing hook is skipped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>

#include "di_cmdline.h"

struct DiReqInfo {
    std::uint64_t flags;
    std::int32_t state;     // 0 none, 1 new request, 2 and more: the same request again
    char path[1025];
    struct tm start_time;
    struct tm end_time;
};

extern DiReqInfo direq_info;
extern char software_shortname[64];

struct DiDriverHooks {
    // Reductions of collector files into the model: 1 when a model was made.
    int (*reduce_unix)(DiCmdLine *request);
    int (*reduce_nt)(DiCmdLine *request);
    // Writers: 1 when written.
    int (*write_merg)(DiCmdLine *request);
    int (*report)(DiCmdLine *request);
    int (*tabular_vms)(DiOptions *options);
    int (*csv)(DiOptions *options, DiCmdLine *request);
    int (*dump)(DiCmdLine *request, DiOptions *options);
    // MeasureWare export set to collector files: 1 with the first file's
    // name in out_path (out_size bytes, may be the zkd_path buffer).
    int (*mwa_extract)(const char *export_path, char *zkd_path, const char *host, const char *root_dir,
                       const char *begin, const char *end, char *out_path, std::size_t out_size, int verbose);
};
extern DiDriverHooks di_hooks;

// Platform flags, set from the data file's name before a Unix reduction and
// read by the reports afterwards.
extern int solaris, hpux, aix, is_linux, is_esx;

// The collector platform of a data file, by the prefix of its base name
// (either case): wqhs_ and wqhsx_ Solaris, wqhh_ HP-UX, wqha_ AIX, wqhl_
// Linux, wqhv_ ESX; anything else the generic Unix (Tru64) reader.
enum : int {
    DI_READER_UNIX = 0,
    DI_READER_SOLARIS = 1,
    DI_READER_HPUX = 2,
    DI_READER_AIX = 3,
    DI_READER_LINUX = 4,
    DI_READER_ESX = 5,
};
int DiReaderForPath(const char *path);
// DiReaderForPath, then the five platform flags set to match.
int DiSetPlatformFlags(const char *path);
// 1 when the name is a Windows NT collector file: it ends in ".zkd" or
// ".ZKD", or holds ".zkd;" or ".ZKD;".
int DiIsNtDataFile(const char *path);

int runDI(DiCmdLine *request);
int UnixDriver(DiCmdLine *request);
void checkInfoDI(DiCmdLine *request);
void copyInfoDI(DiCmdLine *request);
void initSoftwareStrings();
int InitIntegratorAppl();
void doneMsgDI(DiCmdLine *request);
