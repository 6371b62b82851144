// A MERG file through the planner's reader into an empty store, as the
// batch run loads a node: the header check, the whole read and the build of
// the measured node; then the count of its users the session takes.
#include <string>

#include "cs_measured.h"
#include "cs_model_files.h"
#include "fuzz_common.h"
#include "lib_message.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    vfuzz::Quiet();
    LibSetMessageRouter([](void *, char *, const char *, int) { return 1; });
    const std::string path = vfuzz::WriteInput("node.merg", data, size);
    try {
        CsModelReset();
        CsMeasuredReset();
        char name[128] = {};
        if (LibReadCDMNodename(path.c_str(), name)) CsReadCdm(path.c_str(), 0);
        CsMergUserCount(path.c_str());
    } catch (const vfuzz::Exit &) {
    }
    CsMeasuredReset();
    CsModelReset();
    return 0;
}
