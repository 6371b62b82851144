// The graph-series builder of a data file, by its name.
#include "di_driver.h"
#include "di_graphs.h"
#include "zkd_platform.h"

DiGraphBuilder DiGraphBuilderFor(const char *path, DiPlatform *platform) {
    if (!path) return nullptr;
    auto answer = [platform](DiPlatform p, DiGraphBuilder b) {
        if (platform) *platform = p;
        return b;
    };
    const ZkdPlatform *row = ZkdPlatformById(DiSetPlatformFlags(path));
    switch (row ? row->family : -1) {
        case ZKD_PLATFORM_SOLARIS: return answer(DiPlatform::Solaris, zkdunixGetZKDSOLARISData);
        case ZKD_PLATFORM_LINUX: return answer(DiPlatform::Linux, zkdunixGetZKDLINUXData);
        default: return nullptr;
    }
}
