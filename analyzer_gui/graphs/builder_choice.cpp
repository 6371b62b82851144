// The graph-series builder of a data file, by its platform row.
#include "di_driver.h"
#include "di_graphs.h"
#include "zkd_platform.h"

// Picks the series builder for a data file from its platform row, with the NT file test taking
// precedence over the id that DiSetPlatformFlags returns.
DiGraphBuilder DiGraphBuilderFor(const char *path, DiPlatform *platform) {
    if (!path) return nullptr;
    // The platform is written only together with a builder, so a null path or an unknown family
    // leaves the caller's variable as it was.
    auto answer = [platform](DiPlatform p, DiGraphBuilder b) {
        if (platform) *platform = p;
        return b;
    };
    const int id = DiSetPlatformFlags(path);
    const ZkdPlatform *row = DiIsNtDataFile(path) ? ZkdPlatformById(ZKD_PLATFORM_NT) : ZkdPlatformById(id);
    switch (row ? row->family : -1) {
        case ZKD_PLATFORM_SOLARIS: return answer(DiPlatform::Solaris, zkdunixGetZKDSOLARISData);
        case ZKD_PLATFORM_LINUX: return answer(DiPlatform::Linux, zkdunixGetZKDLINUXData);
        case ZKD_PLATFORM_AIX: return answer(DiPlatform::Aix, zkdunixGetZKDAIXData);
        case ZKD_PLATFORM_HPUX: return answer(DiPlatform::Hpux, zkdunixGetZKDHPUXData);
        case ZKD_PLATFORM_TRU64: return answer(DiPlatform::Tru64, zkdunixGetZKDUNIXData);
        case ZKD_PLATFORM_NT: return answer(DiPlatform::Nt, zkdNTGetZKDNTData);
        default: return nullptr;
    }
}
