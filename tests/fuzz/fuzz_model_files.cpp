// A planner base model file through the base reader into an empty store,
// then the same text as a configuration file over what was read.
#include <string>

#include "cs_model_files.h"
#include "fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    vfuzz::Quiet();
    const std::string path = vfuzz::WriteInput("model.base", data, size);
    try {
        CsModelReset();
        CsResetBaseReader();
        const char *files[] = {path.c_str(), nullptr};
        if (!CsReadBase(files)) LibAdd(&global_list, nullptr, nullptr, nullptr, LIST_RECORD, "MODELED", 0, 1, nullptr);
        cur_list = global_list;
        CsReadCfg(path.c_str());
    } catch (const vfuzz::Exit &) {
    }
    CsModelReset();
    return 0;
}
