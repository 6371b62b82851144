// A command file of the solver console (qns): every command and its
// replies read from the input. Files the commands write go to the scratch
// folder, which is the working folder.
#include <cstdio>
#include <string>

#include "cs_solver.h"
#include "fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    vfuzz::Quiet();
    static const bool moved = chdir(vfuzz::Scratch().c_str()) == 0;
    (void)moved;
    const std::string path = vfuzz::WriteInput("commands.qns", data, size);
    FILE *none = std::fopen("/dev/null", "r");
    FILE *out = std::fopen("/dev/null", "w");
    CsQnsSetStreams(none, out);
    CsQnsResetState();
    try {
        CsSolverReset();
        CsQnsReadFile(path.c_str());
    } catch (const vfuzz::Exit &) {
    }
    CsQnsSetStreams(nullptr, nullptr);
    std::fclose(none);
    std::fclose(out);
    return 0;
}
