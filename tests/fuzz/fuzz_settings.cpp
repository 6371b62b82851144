// A resource settings file through its reader, and the same text as a
// daemon's keyed settings lines.
#include <string>
#include <vector>

#include "daemon_rules.h"
#include "fuzz_common.h"
#include "lib_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    vfuzz::Quiet();
    const std::string path = vfuzz::WriteInput("vantrel.res", data, size);
    try {
        LibReadResources(path.c_str());
        std::vector<std::string> lines;
        daemon_read_lines(path.c_str(), lines);
    } catch (const vfuzz::Exit &) {
    }
    return 0;
}
