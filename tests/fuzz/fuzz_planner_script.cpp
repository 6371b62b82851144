// A what-if script run on a small model of three nodes.
#include <string>

#include "cs_session.h"
#include "fuzz_common.h"
#include "lib_message.h"

// Resets the model and session before each input, adds three CPU records and runs the input as a
// script; an Exit thrown on the way ends that input only.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    vfuzz::Quiet();
    LibSetMessageRouter([](void *, char *, const char *, int) { return 1; });
    const std::string path = vfuzz::WriteInput("what.scr", data, size);
    CsModelReset();
    CsSessionReset();
    CpInit(2);
    for (const char *name : {"host1", "vm1", "vm2"})
        LibAdd(&global_list, nullptr, nullptr, nullptr, CPU_RECORD, name, 0, 11, nullptr);
    // Kept equal to the number of names added above.
    nhosts = 3;
    try {
        CsRunScript(path);
    } catch (const vfuzz::Exit &) {
    }
    return 0;
}
