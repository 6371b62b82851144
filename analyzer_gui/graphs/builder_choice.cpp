// The graph-series builder of a data file, by its name.
#include "di_driver.h"
#include "di_graphs.h"

DiGraphBuilder DiGraphBuilderFor(const char *path, DiPlatform *platform) {
    if (!path) return nullptr;
    auto answer = [platform](DiPlatform p, DiGraphBuilder b) {
        if (platform) *platform = p;
        return b;
    };
    switch (DiSetPlatformFlags(path)) {
        case DI_READER_SOLARIS: return answer(DiPlatform::Solaris, zkdunixGetZKDSOLARISData);
        case DI_READER_LINUX: return answer(DiPlatform::Linux, zkdunixGetZKDLINUXData);
        default: return nullptr;
    }
}
