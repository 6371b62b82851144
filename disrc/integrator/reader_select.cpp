// Which reader and which reduction a collector data file takes, by its name.
#include <cctype>
#include <cstring>
#include <string>

#include "di_driver.h"

int solaris = 0, hpux = 0, aix = 0, is_linux = 0, is_esx = 0;

int DiReaderForPath(const char *path) {
    if (!path) return DI_READER_UNIX;
    const char *slash = std::strrchr(path, '/');
    const std::string base = slash ? slash + 1 : path;
    struct Prefix {
        const char *lower;
        const char *upper;
        int reader;
    };
    static const Prefix prefixes[] = {
        {"wqhsx_", "WQHSX_", DI_READER_SOLARIS}, {"wqhs_", "WQHS_", DI_READER_SOLARIS},
        {"wqhh_", "WQHH_", DI_READER_HPUX},      {"wqha_", "WQHA_", DI_READER_AIX},
        {"wqhl_", "WQHL_", DI_READER_LINUX},     {"wqhv_", "WQHV_", DI_READER_ESX},
    };
    for (const Prefix &p : prefixes)
        if (base.rfind(p.lower, 0) == 0 || base.rfind(p.upper, 0) == 0) return p.reader;
    return DI_READER_UNIX;
}

int DiSetPlatformFlags(const char *path) {
    const int reader = DiReaderForPath(path);
    solaris = reader == DI_READER_SOLARIS;
    hpux = reader == DI_READER_HPUX;
    aix = reader == DI_READER_AIX;
    is_linux = reader == DI_READER_LINUX;
    is_esx = reader == DI_READER_ESX;
    return reader;
}

int DiIsNtDataFile(const char *path) {
    if (!path) return 0;
    const std::size_t len = std::strlen(path);
    if (len >= 4 && (std::strcmp(path + len - 4, ".zkd") == 0 || std::strcmp(path + len - 4, ".ZKD") == 0)) return 1;
    return std::strstr(path, ".zkd;") || std::strstr(path, ".ZKD;") ? 1 : 0;
}
