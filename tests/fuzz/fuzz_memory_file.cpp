// A workload memory file through the class reader.
#include <string>

#include "di_classes.h"
#include "fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    vfuzz::Quiet();
    const std::string path = vfuzz::WriteInput("node.memory", data, size);
    try {
        DiRestoreMemoryFile(path.c_str());
    } catch (const vfuzz::Exit &) {
    }
    return 0;
}
