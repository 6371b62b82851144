// Which reader and which reduction a collector data file takes, by its
// platform row.
#include <cstring>

#include "di_driver.h"

// Sets the global platform flags from one platform row and tells NT data files by their names.
// DiSetPlatform writes all five flags on each call, so none stays set from the file before.
int solaris = 0, hpux = 0, aix = 0, is_linux = 0, is_esx = 0;
const ZkdPlatform *di_platform = nullptr;

int DiReaderForPath(const char *path) { return ZkdPlatformOfFile(path)->id; }

void DiSetPlatform(const ZkdPlatform *row) {
    di_platform = row;
    const int family = row ? row->family : -1;
    solaris = family == ZKD_PLATFORM_SOLARIS;
    hpux = family == ZKD_PLATFORM_HPUX;
    aix = family == ZKD_PLATFORM_AIX;
    is_linux = family == ZKD_PLATFORM_LINUX;
    is_esx = family == ZKD_PLATFORM_ESX;
}

int DiSetPlatformFlags(const char *path) {
    const ZkdPlatform *row = ZkdPlatformOfFile(path);
    DiSetPlatform(row);
    return row->id;
}

int DiIsNtDataFile(const char *path) {
    if (!path) return 0;
    const std::size_t len = std::strlen(path);
    // The extension counts at the end of the path in all-lower or all-upper case; the search below
    // also takes "x.zkd;1".
    if (len >= 4 && (std::strcmp(path + len - 4, ".zkd") == 0 || std::strcmp(path + len - 4, ".ZKD") == 0)) return 1;
    return std::strstr(path, ".zkd;") || std::strstr(path, ".ZKD;") ? 1 : 0;
}
