// The planner's session memory file through its reader, into a fresh session.
#include <string>

#include "cs_session.h"
#include "fuzz_common.h"
#include "lib_message.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    vfuzz::Quiet();
    LibSetMessageRouter([](void *, char *, const char *, int) { return 1; });
    std::string path = vfuzz::WriteInput("session.memory", data, size);
    CsModelReset();
    CsSessionReset();
    CpInit(2);
    try {
        CsRestoreMemoryFile(path, 0);
    } catch (const vfuzz::Exit &) {
    }
    return 0;
}
