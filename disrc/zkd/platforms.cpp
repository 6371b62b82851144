// The collector-platform table and the lookup of a file's row by its name.
#include "zkd_platform.h"

#include <cctype>
#include <cstring>
#include <deque>
#include <string_view>

#include "zkd_reader.h"

namespace {

// MeasureWare export family codes (the converter's MWA_PLATFORM_* and the
// Linux family of its file-name rule).
constexpr int kMwaHpux = 1, kMwaAix = 2, kMwaSun = 3, kMwaLinux = 4;

// The built-in platforms. The byte order belongs to the prefix: big-endian
// for the files of the Solaris (SPARC), HP-UX and AIX collectors,
// little-endian for our collector on x86-64 (wqhsx_), Linux, ESX, Tru64 and
// the Windows NT text files.
// The first row of an id or code is the one looked up by it: the Solaris
// (SPARC) row is the family the MeasureWare converter writes; our collector's
// own files on x86-64 have a row of their own for their byte order.
const ZkdPlatform kBuiltInPlatforms[] = {
    {ZKD_PLATFORM_SOLARIS, ZKD_PLATFORM_SOLARIS, {"wqhs_", nullptr, nullptr}, ZKD_BIG_ENDIAN,
     {zkdsolGetFileDataAll, zkdsolOpenDataContext, zkdsolReadDataContext, zkdsolCloseDataContext,
      zkdsolGetFileDataBasic}, "Solaris", 0,
     PERF_SOLARIS, "SUN", kMwaSun, 120, ZKD_PAGES_SOLARIS, false, nullptr, false},
    {ZKD_PLATFORM_SOLARIS, ZKD_PLATFORM_SOLARIS, {"wqhsx_", nullptr, nullptr}, ZKD_LITTLE_ENDIAN,
     {zkdsolGetFileDataAll, zkdsolOpenDataContext, zkdsolReadDataContext, zkdsolCloseDataContext,
      zkdsolGetFileDataBasic}, "Solaris", 0,
     PERF_SOLARIS, "SUN", kMwaSun, 120, ZKD_PAGES_SOLARIS, false, nullptr, true},
    {ZKD_PLATFORM_HPUX, ZKD_PLATFORM_HPUX, {"wqhh_", nullptr, nullptr}, ZKD_BIG_ENDIAN,
     {zkdhpuxGetFileDataAll, zkdhpuxOpenDataContext, zkdhpuxReadDataContext, zkdhpuxCloseDataContext,
      zkdhpuxGetFileDataBasic}, "HP-UX", 0,
     PERF_HPUX, "HPUX", kMwaHpux, 67, ZKD_PAGES_HPUX, false, nullptr, false},
    {ZKD_PLATFORM_AIX, ZKD_PLATFORM_AIX, {"wqha_", nullptr, nullptr}, ZKD_BIG_ENDIAN,
     {zkdaixGetFileDataAll, zkdaixOpenDataContext, zkdaixReadDataContext, zkdaixCloseDataContext,
      zkdaixGetFileDataBasic}, "AIX", 0,
     PERF_AIX, "AIX", kMwaAix, 99, ZKD_PAGES_AIX, false, nullptr, false},
    {ZKD_PLATFORM_LINUX, ZKD_PLATFORM_LINUX, {"wqhl_", nullptr, nullptr}, ZKD_LITTLE_ENDIAN,
     {zkdlinuxGetFileDataAll, zkdlinuxOpenDataContext, zkdlinuxReadDataContext, zkdlinuxCloseDataContext,
      zkdlinuxGetFileDataBasic}, "Linux",
     0, PERF_LINUX, "LINUX", kMwaLinux, 61, ZKD_PAGES_LINUX, false, nullptr, false},
    {ZKD_PLATFORM_ESX, ZKD_PLATFORM_ESX, {"wqhv_", nullptr, nullptr}, ZKD_LITTLE_ENDIAN,
     {zkdesxGetFileDataAll, zkdesxOpenDataContext, zkdesxReadDataContext, zkdesxCloseDataContext,
      zkdesxGetFileDataBasic}, "VMware ESX",
     18, PERF_ESX, "VMWARE ESX", 0, 61, ZKD_PAGES_TRU64, true, nullptr, false},
    // Tru64 V5.0 files give their disk figures per interval. Its basic-data
    // call gives the first time as 32 bits: no entry of the common form.
    {ZKD_PLATFORM_TRU64, ZKD_PLATFORM_TRU64, {"wqh_", nullptr, nullptr}, ZKD_LITTLE_ENDIAN,
     {zkdunixGetFileDataAll, zkdunixOpenDataContext, zkdunixReadDataContext, zkdunixCloseDataContext, nullptr},
     "Tru64", 0,
     PERF_TRU64, "TRU64", 0, 77, ZKD_PAGES_TRU64, false, &tru64_50, false},
    {ZKD_PLATFORM_NT, ZKD_PLATFORM_NT, {nullptr, nullptr, nullptr}, ZKD_LITTLE_ENDIAN,
     {nullptr, nullptr, nullptr, nullptr, nullptr}, "Windows NT", 15, 0, nullptr, 0, 0, ZKD_PAGES_WINDOWS, false, nullptr, false},
};

std::deque<ZkdPlatform> &platform_rows() {
    static std::deque<ZkdPlatform> rows(std::begin(kBuiltInPlatforms), std::end(kBuiltInPlatforms));
    return rows;
}

constexpr std::size_t kBuiltInCount = std::size(kBuiltInPlatforms);

// `name` begins with `prefix` in lower case or in upper case.
bool platform_prefix_matches(std::string_view name, std::string_view prefix) {
    if (name.size() < prefix.size()) return false;
    bool lower = true, upper = true;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        const char c = name[i], p = prefix[i];
        lower = lower && c == p;
        upper = upper && c == static_cast<char>(std::toupper(static_cast<unsigned char>(p)));
    }
    return lower || upper;
}

std::string_view platform_base_name(const char *path) {
    const char *slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

}  // namespace

const ZkdPlatform *ZkdPlatformOfName(const char *path) {
    if (!path) return nullptr;
    const std::string_view base = platform_base_name(path);
    const ZkdPlatform *best = nullptr;
    std::size_t best_length = 0;
    for (const ZkdPlatform &row : platform_rows())
        for (const char *prefix : row.prefixes) {
            if (!prefix) break;
            const std::size_t length = std::strlen(prefix);
            if (length > best_length && platform_prefix_matches(base, prefix)) {
                best = &row;
                best_length = length;
            }
        }
    return best;
}

const ZkdPlatform *ZkdPlatformOfFile(const char *path) {
    const ZkdPlatform *row = ZkdPlatformOfName(path);
    return row ? row : ZkdPlatformById(ZKD_PLATFORM_TRU64);
}

const ZkdPlatform *ZkdPlatformById(int id) {
    for (const ZkdPlatform &row : platform_rows())
        if (row.id == id) return &row;
    return nullptr;
}

const ZkdPlatform *ZkdPlatformByMwaCode(int code) {
    if (code == 0) return nullptr;
    for (const ZkdPlatform &row : platform_rows())
        if (row.mwaCode == code) return &row;
    return nullptr;
}

const ZkdPlatform *ZkdPlatformByPerfCode(int code) {
    if (code == 0) return nullptr;
    for (const ZkdPlatform &row : platform_rows())
        if (row.perfCode == code) return &row;
    return nullptr;
}

std::string ZkdPlatformStem(const ZkdPlatform &row) {
    std::string stem = row.prefixes[0] ? row.prefixes[0] : "";
    if (!stem.empty() && stem.back() == '_') stem.pop_back();
    return stem;
}

const ZkdPlatform *ZkdOwnCollectorPlatform() {
    for (const ZkdPlatform &row : platform_rows())
        if (row.ownCollector) return &row;
    return nullptr;
}

const ZkdPlatform *ZkdPlatformAt(int index) {
    auto &rows = platform_rows();
    return index >= 0 && static_cast<std::size_t>(index) < rows.size() ? &rows[static_cast<std::size_t>(index)]
                                                                         : nullptr;
}

const ZkdPlatform *ZkdAddPlatform(const ZkdPlatform &row) {
    if (row.id < 0 || row.id >= ZKD_PLATFORM_MAX || ZkdPlatformById(row.id)) return nullptr;
    for (const char *prefix : row.prefixes) {
        if (!prefix) break;
        for (const ZkdPlatform &other : platform_rows())
            for (const char *taken : other.prefixes)
                if (taken && std::strcmp(taken, prefix) == 0) return nullptr;
    }
    platform_rows().push_back(row);
    return &platform_rows().back();
}

void ZkdRemovePlatform(int id) {
    auto &rows = platform_rows();
    for (std::size_t i = kBuiltInCount; i < rows.size(); ++i)
        if (rows[i].id == id) {
            rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
}
