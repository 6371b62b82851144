// The request driver and the bookkeeping that lets the Motif analyzer run
// the same request again without reducing its input twice.
#include <cstdio>
#include <cstring>
#include <string>

#include "di_driver.h"
#include "di_model.h"
#include "di_refdb.h"
#include "lib_dates.h"
#include "lib_memory.h"
#include "lib_message.h"
#include "lib_root.h"

DiReqInfo direq_info;
char software_shortname[64];
DiDriverHooks di_hooks;

void DiFreeModelTrees();

namespace {

bool driver_gui_request(const DiCmdLine *request) {
    return (request->flags & DI_FLAG_GUI) || request->gui_mode == 1;
}

// The input path of a request by the first source bit set.
const char *driver_input_path(const DiCmdLine *request) {
    if (request->flags & DI_FLAG_ZKDUNIX) return request->zkdunix_path;
    if (request->flags & DI_FLAG_HSTPS) return request->merg_filename;
    if (request->flags & DI_FLAG_ASI) return request->asi_path;
    if (request->flags & DI_FLAG_MWA) return request->mwa_path;
    return nullptr;
}

// A saved path and a new one name the same series when they agree up to the
// saved name's last '_' (the date and file number that follow may differ).
bool driver_same_series(const char *saved, const char *path) {
    const std::size_t len = std::strlen(saved);
    const char *slash = std::strrchr(saved, '/');
    const char *base = slash ? slash : saved;
    const char *underscore = std::strrchr(base, '_');
    const std::size_t compare = static_cast<std::size_t>((underscore ? underscore : base) - saved);
    (void)len;
    return std::strlen(path) >= compare && std::strncmp(saved, path, compare) == 0;
}

bool driver_same_time(const struct tm *saved, const struct tm *given) {
    if (!given) return false;
    struct tm a = *saved;
    struct tm b = *given;
    return LibCompareTimeStruct(&a, &b) == 0;
}

}  // namespace

void initInfoDI(int forget) {
    DiFreeModelTrees();
    if (forget) direq_info = DiReqInfo{};
}

void initSoftwareStrings() {
    std::snprintf(software_shortname, sizeof software_shortname, "%s %c%d.%d-%02d", "Tezo Rivovav and Reduce",
                  static_cast<char>(sw_type_version), sw_major_version, sw_minor_version, sw_subminor_version);
}

int InitIntegratorAppl() { return 1; }

void doneMsgDI(DiCmdLine *request) {
    if (di_hooks.done_message) di_hooks.done_message(request);
}

void checkInfoDI(DiCmdLine *request) {
    if (!request) return;
    if (direq_info.state == 0) {
        direq_info.state = 1;
    } else {
        const std::uint64_t sources = DI_FLAG_ZKDUNIX | DI_FLAG_HSTPS | DI_FLAG_ASI | DI_FLAG_MWA;
        const char *path = driver_input_path(request);
        const bool repeat = driver_gui_request(request) && (request->flags & sources) &&
                            request->flags == direq_info.flags && request->start_time && request->end_time &&
                            driver_same_time(&direq_info.start_time, request->start_time) &&
                            driver_same_time(&direq_info.end_time, request->end_time) && path &&
                            driver_same_series(direq_info.path, path);
        direq_info.state = repeat ? direq_info.state + 1 : 1;
    }
    request->repeat_state = direq_info.state;
}

void copyInfoDI(DiCmdLine *request) {
    if (!request) return;
    direq_info.flags = request->flags;
    const char *path = driver_input_path(request);
    std::snprintf(direq_info.path, sizeof direq_info.path, "%.1024s", path ? path : "");
    if (request->start_time) LibDateCopyTm(request->start_time, &direq_info.start_time);
    if (request->end_time) LibDateCopyTm(request->end_time, &direq_info.end_time);
}

int UnixDriver(DiCmdLine *request) {
    if (request->flags & DI_FLAG_ASI) return 0;
    if (request->flags & DI_FLAG_MWA) {
        solaris = 1;
        hpux = 0;
        char root_dir[LIB_ROOT_SIZE] = {};
        LibGetLibrary64(root_dir);
        std::fputs("MWA driver... \n", stdout);
        if (!request->zkdunix_path) {
            request->zkdunix_path = static_cast<char *>(LibValloc(DI_PATH_SIZE));
        }
        if (!di_hooks.mwa_extract) {
            LibMessage("DI_NO_REDUCTION", request->mwa_path ? request->mwa_path : "");
            return 0;
        }
        // A failed conversion fails the run.
        return di_hooks.mwa_extract(request->mwa_path, request->zkdunix_path, request->host, root_dir,
                                    request->start_time_str, request->end_time_str, request->zkdunix_path,
                                    DI_PATH_SIZE, request->verbose) == 1
                   ? 1
                   : 0;
    }
    if (request->flags & DI_FLAG_ZKDUNIX) {
        if (request->repeat_state >= 2) return 1;   // the kept model serves again
        if (!request->zkdunix_path) return 0;
        if (DiIsNtDataFile(request->zkdunix_path)) {
            if (!di_hooks.reduce_nt) {
                LibMessage("DI_NO_REDUCTION", request->zkdunix_path);
                return 0;
            }
            return di_hooks.reduce_nt(request);
        }
        DiSetPlatformFlags(request->zkdunix_path);
        if (!di_hooks.reduce_unix) {
            LibMessage("DI_NO_REDUCTION", request->zkdunix_path);
            return 0;
        }
        return di_hooks.reduce_unix(request);
    }
    LibMessage("UNKNOWN_DRIVER", "Unknown Driver!");
    return 0;
}

int runDI(DiCmdLine *request) {
    if (!request) return 0;
    if (driver_gui_request(request) && ValidateCmdLineSelections(request) != 1) LibFatalExit(1);
    // Without the device databases no request can be described; a program
    // with windows keeps its window and says so.
    if (CsReadDB() != 1) {
        if (driver_gui_request(request)) return 0;
        LibFatalExit(1);
    }

    checkInfoDI(request);
    if (direq_info.state == 1) copyInfoDI(request);
    if (direq_info.state < 2) {
        initDI();
        initInfoDI(0);
    }

    if (request->flags & (DI_FLAG_VMS_TABULAR | DI_FLAG_CSV | DI_FLAG_DUMP)) {
        LibMessage("CPA_PROCESSING");
        DiOptions options = DiOptionsOf(*request);
        // Each output asked for is written; any that fails fails the run.
        int result = 1;
        auto written = [&result](int r) {
            if (r != 1) result = 0;
        };
        if ((request->flags & DI_FLAG_VMS_TABULAR) && di_hooks.tabular_vms) written(di_hooks.tabular_vms(&options));
        if ((request->flags & DI_FLAG_CSV) && di_hooks.csv) written(di_hooks.csv(&options, request));
        if ((request->flags & DI_FLAG_DUMP) && di_hooks.dump) written(di_hooks.dump(request, &options));
        return result;
    }

    int r = UnixDriver(request);
    if (r == 1) {
        doneMsgDI(request);
        if (request->start_seconds == 0 && request->start_time)
            request->start_seconds = static_cast<std::int64_t>(LibMktime(request->start_time));
        if (request->flags & DI_FLAG_MWA) {
            std::fputs("convert to zkd from MWA \n", stdout);
        } else {
            // A MERG file that could not be written still leaves the report
            // to be written, and fails the run.
            const int merg = !request->tabrpt && di_hooks.write_merg ? di_hooks.write_merg(request) : 1;
            if (di_hooks.report) r = di_hooks.report(request);
            if (merg != 1) r = 0;
        }
    }
    // Said only after a run that wrote everything it was asked for.
    if (!driver_gui_request(request) && r == 1) LibMessage("FINISHED_WRITING_DATA");
    direq_info.state = request->repeat_state;
    if (r != 1) initInfoDI(1);
    return r;
}
