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
#include "zkd_platform.h"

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
    // The end-of-reduction step of a program with windows (the "saving"
    // message); doneMsgDI calls it.
    void (*done_message)(DiCmdLine *request);
};
extern DiDriverHooks di_hooks;

// The platform of the model's data: the row of the data file the last
// reduction read (null before one ran), and the flags other parts read,
// set from that row's family.
extern const ZkdPlatform *di_platform;
extern int solaris, hpux, aix, is_linux, is_esx;

// The id of the platform row a collector data file is read by: the row of
// its base name's prefix (zkd_platform.h), the Tru64 row for any other.
int DiReaderForPath(const char *path);
// Makes `row` the model's platform (null: none) and sets the flags to match.
void DiSetPlatform(const ZkdPlatform *row);
// DiSetPlatform with the row of `path`; answers its id.
int DiSetPlatformFlags(const char *path);
// 1 when the name is a Windows NT collector file: it ends in ".zkd" or
// ".ZKD", or holds ".zkd;" or ".ZKD;".
int DiIsNtDataFile(const char *path);

// Runs one request. A request from the windows (GUI flag or interactive
// field) that cannot be run (its device databases unreadable) answers 0
// instead of ending the program.
int runDI(DiCmdLine *request);
int UnixDriver(DiCmdLine *request);
void checkInfoDI(DiCmdLine *request);
void copyInfoDI(DiCmdLine *request);
void initSoftwareStrings();
int InitIntegratorAppl();
void doneMsgDI(DiCmdLine *request);

// The analyzer programs' start: version texts, the request parsed into
// `cmdline`, the install-root check and -version. Answers -1 when the
// request is to be run, else the status to exit with.
int DiStartAnalyzer(int argc, char **argv);
