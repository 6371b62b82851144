// The platform of a collector data file name and the dispatch of the reading
// operations to that platform's reader, both through the platform table.
#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "lib_dates.h"
#include "perf_builder.h"
#include "zkd_reader_framework.h"

namespace {

// The row of a file the summary builder reads: one with a summary code.
const ZkdPlatform *driver_row(const char *path) {
    const ZkdPlatform *row = ZkdPlatformOfName(path);
    return row && row->perfCode != 0 && row->reader.open ? row : nullptr;
}

}  // namespace

int PerfPlatformOfName(std::string_view name) {
    const ZkdPlatform *row = driver_row(std::string(name).c_str());
    return row ? row->perfCode : 0;
}

int CreatePerfFile(DiCmdLine *request) {
    const ZkdPlatform *row = request && request->zkdunix_path ? driver_row(request->zkdunix_path) : nullptr;
    const bool verbose = request && request->verbose;
    if (!row) {
        if (verbose) std::fputs("unable to Determine nevuperf driver\n", stdout);
        return 0;
    }
    if (verbose) std::printf("Determine which nevuperf driver....%s\n", row->perfName ? row->perfName : "");
    return unixCreatePerfFile(request, row);
}

int unixOpenDataContext(ZkdDataContext *data, const ZkdPlatform *row) {
    return row && row->reader.open ? row->reader.open(data) : 0;
}

int unixReadDataContext(ZkdDataContext *data, const ZkdPlatform *row) {
    return row && row->reader.read ? row->reader.read(data) : 0;
}

int unixCloseDataContext(ZkdDataContext *data, const ZkdPlatform *row) {
    return row && row->reader.close ? row->reader.close(data) : 0;
}

int unixCheckArg(DiCmdLine *request, const ZkdPlatform *row) {
    if (!request || !request->zkdunix_path || !request->start_time_str || !request->end_time_str) return 0;
    if (!row || !row->reader.check) return 0;
    // A negative answer is a file that cannot be read (missing, damaged).
    if (row->reader.check(request->zkdunix_path, 1, nullptr, nullptr) > 0) return 1;
    // A collector stopped before its second dump leaves a file of head
    // records only: the series goes on with the files after it in the
    // period's list, when it is there.
    if (!request->start_time || !request->end_time) return 0;
    const std::vector<std::string> files =
        ZkdPeriodFileList(request->zkdunix_path, LibMktime(request->start_time), LibMktime(request->end_time));
    auto named = std::find(files.begin(), files.end(), std::string(request->zkdunix_path));
    if (named == files.end()) return 0;
    for (auto file = named + 1; file != files.end(); ++file)
        if (row->reader.check(file->c_str(), 1, nullptr, nullptr) > 0) return 1;
    return 0;
}
