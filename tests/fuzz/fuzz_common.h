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
#include <string_view>
#include <vector>

#include "lib_memory.h"
#include "lib_message.h"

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

// The text of a file; "" when it cannot be read.
inline std::string ReadOutput(const std::string &path) {
    std::string text;
    if (FILE *f = std::fopen(path.c_str(), "rb")) {
        char chunk[4096];
        for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;) text.append(chunk, n);
        std::fclose(f);
    }
    return text;
}

// A text written as the input file `name`; its path.
inline std::string WriteText(const std::string &name, const std::string &text) {
    return WriteInput(name, reinterpret_cast<const std::uint8_t *>(text.data()), text.size());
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

// Messages counted instead of shown: a reader that refuses its input must
// say why.
inline int &MessagesSaid() {
    static int said = 0;
    return said;
}
inline void CountMessages() {
    MessagesSaid() = 0;
    LibSetMessageRouter([](void *, char *, const char *key, LibMessageSeverity) {
        if (key && *key) ++MessagesSaid();
        return 1;
    });
}

// An undamaged text damaged by the input: three bytes an edit, a place (two
// bytes, taken modulo the text's length) and the byte put there. `outside`
// tells whether every edit put a byte that is not `structural` where the
// reader reads nothing (`unread` marks those places): then the text must
// read as the undamaged one, or be refused with a message.
struct Damage {
    std::string text;
    bool outside = true;
};

inline Damage Damaged(const std::string &good, const std::vector<bool> &unread, std::string_view structural,
                      const std::uint8_t *data, std::size_t size) {
    Damage d{good, true};
    if (good.empty()) return d;
    for (std::size_t i = 0; i + 3 <= size; i += 3) {
        const std::size_t at = (static_cast<std::size_t>(data[i]) | static_cast<std::size_t>(data[i + 1]) << 8) %
                               good.size();
        const char byte = static_cast<char>(data[i + 2]);
        d.text[at] = byte;
        if (!unread[at] || structural.find(byte) != std::string_view::npos) d.outside = false;
    }
    return d;
}

// An undamaged text, the model a reader makes of it, and the places where
// the reader reads nothing.
struct Undamaged {
    std::string text, model;
    std::vector<bool> unread;
};

// Stops the run as a finding: a refusal without a message, or damage where
// nothing is read that changed what was read.
[[noreturn]] inline void Finding(const char *what) {
    std::fprintf(stderr, "finding: %s\n", what);
    std::abort();
}

}  // namespace vfuzz
