// Shared by the libFuzzer targets: a scratch folder per process, the input
// written to a file of a given name, and program exits turned into returns
// (a reader that refuses a version ends the program through LibFatalExit).
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "lib_memory.h"

namespace vfuzz {

struct Exit {
    int status;
};

// The process's scratch folder (made once, under TMPDIR or /tmp).
inline const std::string &Scratch() {
    static const std::string dir = [] {
        const char *tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/vantrel-fuzz-XXXXXX";
        if (!mkdtemp(pattern.data())) std::abort();
        return pattern;
    }();
    return dir;
}

// Writes the bytes to `name` in the scratch folder; its path.
inline std::string WriteInput(const std::string &name, const std::uint8_t *data, std::size_t size) {
    const std::string path = Scratch() + "/" + name;
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
    return path;
}

// The collector-file prefixes of the platforms (big-endian Solaris, AIX,
// HP-UX, Linux, Tru64, ESX, little-endian Solaris): a target that reads a
// series picks one by the input's first byte.
inline const char *CollectorPrefix(std::uint8_t pick) {
    static const char *const prefixes[] = {"wqhs_", "wqha_", "wqhh_", "wqhl_", "wqht_", "wqhv_", "wqhsx_"};
    return prefixes[pick % (sizeof prefixes / sizeof prefixes[0])];
}

// Program exits become the exception Exit for the target to catch; output
// that the readers print goes to /dev/null.
inline void Quiet() {
    static bool done = false;
    if (done) return;
    done = true;
    LibSetExitHook([](int status) { throw Exit{status}; });
    if (!std::getenv("VANTREL_FUZZ_VERBOSE")) {
        std::freopen("/dev/null", "w", stdout);
    }
}

}  // namespace vfuzz
