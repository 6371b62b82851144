// The platform of a collector data file name and the dispatch of the reading
// operations to that platform's reader.
#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <vector>
#include <string_view>

#include "perf_builder.h"
#include "lib_dates.h"
#include "zkd_reader.h"
#include "zkd_reader_framework.h"

namespace {

struct DriverReader {
    int (*open)(ZkdDataContext *);
    int (*read)(ZkdDataContext *);
    int (*close)(ZkdDataContext *);
    int (*check)(const char *, int, std::tm *, std::tm *);
};

// By platform code 1 to 6.
const std::array<DriverReader, 6> driver_readers = {{
    {zkdunixOpenDataContext, zkdunixReadDataContext, zkdunixCloseDataContext, zkdunixGetFileDataAll},
    {zkdsolOpenDataContext, zkdsolReadDataContext, zkdsolCloseDataContext, zkdsolGetFileDataAll},
    {zkdaixOpenDataContext, zkdaixReadDataContext, zkdaixCloseDataContext, zkdaixGetFileDataAll},
    {zkdhpuxOpenDataContext, zkdhpuxReadDataContext, zkdhpuxCloseDataContext, zkdhpuxGetFileDataAll},
    {zkdlinuxOpenDataContext, zkdlinuxReadDataContext, zkdlinuxCloseDataContext, zkdlinuxGetFileDataAll},
    {zkdesxOpenDataContext, zkdesxReadDataContext, zkdesxCloseDataContext, zkdesxGetFileDataAll},
}};

const DriverReader *driver_reader(int platform) {
    if (platform < 1 || platform > static_cast<int>(driver_readers.size())) return nullptr;
    return &driver_readers[static_cast<std::size_t>(platform - 1)];
}

struct DriverRule {
    std::array<std::string_view, 4> prefixes;
    int platform;
    const char *verbose_line;
};

// The first rule whose prefix begins the file's base name wins (the
// folders of the path do not count).
const std::array<DriverRule, 6> driver_rules = {{
    {{"wqhs_", "WQHS_", "wqhsx_", "WQHSX_"}, PERF_SOLARIS, "Determine which nevuperf driver....SUN\n"},
    {{"wqhh_", "WQHH_"}, PERF_HPUX, "Determine which nevuperf driver....HPUX\n"},
    {{"wqha_", "WQHA_"}, PERF_AIX, "Determine which nevuperf driver....AIX\n"},
    {{"wqhl_", "WQHL_"}, PERF_LINUX, "Determine which nevuperf driver....LINUX\n"},
    {{"wqhv_", "WQHV_"}, PERF_ESX, "Determine which nevuperf driver....VMWARE ESX\n"},
    {{"wqh_", "WQH_"}, PERF_TRU64, "Determine which nevuperf driver....TRU64\n"},
}};

const DriverRule *driver_rule(std::string_view path) {
    const auto slash = path.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    for (const auto &rule : driver_rules)
        for (std::string_view prefix : rule.prefixes)
            if (!prefix.empty() && name.starts_with(prefix)) return &rule;
    return nullptr;
}

}  // namespace

int PerfPlatformOfName(std::string_view name) {
    const DriverRule *rule = driver_rule(name);
    return rule ? rule->platform : 0;
}

int CreatePerfFile(DiCmdLine *request) {
    const DriverRule *rule = request && request->zkdunix_path ? driver_rule(request->zkdunix_path) : nullptr;
    const bool verbose = request && request->verbose;
    if (!rule) {
        if (verbose) std::fputs("unable to Determine nevuperf driver\n", stdout);
        return 0;
    }
    if (verbose) std::fputs(rule->verbose_line, stdout);
    return unixCreatePerfFile(request, rule->platform);
}

int unixOpenDataContext(ZkdDataContext *data, int platform) {
    const DriverReader *reader = driver_reader(platform);
    return reader ? reader->open(data) : 0;
}

int unixReadDataContext(ZkdDataContext *data, int platform) {
    const DriverReader *reader = driver_reader(platform);
    return reader ? reader->read(data) : 0;
}

int unixCloseDataContext(ZkdDataContext *data, int platform) {
    const DriverReader *reader = driver_reader(platform);
    return reader ? reader->close(data) : 0;
}

int unixCheckArg(DiCmdLine *request, int platform) {
    if (!request || !request->zkdunix_path || !request->start_time_str || !request->end_time_str) return 0;
    const DriverReader *reader = driver_reader(platform);
    if (!reader) return 0;
    // A negative answer is a file that cannot be read (missing, damaged).
    if (reader->check(request->zkdunix_path, 1, nullptr, nullptr) > 0) return 1;
    // A collector stopped before its second dump leaves a file of head
    // records only: the series goes on with the period's next files.
    // The files after the named one in the period's list, when it is there.
    if (!request->start_time || !request->end_time) return 0;
    const std::vector<std::string> files =
        ZkdPeriodFileList(request->zkdunix_path, LibMktime(request->start_time), LibMktime(request->end_time));
    auto named = std::find(files.begin(), files.end(), std::string(request->zkdunix_path));
    if (named == files.end()) return 0;
    for (auto file = named + 1; file != files.end(); ++file)
        if (reader->check(file->c_str(), 1, nullptr, nullptr) > 0) return 1;
    return 0;
}
