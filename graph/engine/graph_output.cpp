// Output files written whole or not at all: a temporary file beside the
// target, renamed over it on success.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

#include "tezo_graph.h"

std::string GraphTemporary(const std::string &target, FILE **file) {
    *file = nullptr;
    std::string pattern = target + ".tmpXXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = mkstemp(name.data());
    if (fd < 0) return {};
    // mkstemp makes the file 0600; the output follows the umask.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    *file = fdopen(fd, "wb");
    if (!*file) {
        close(fd);
        unlink(name.data());
        return {};
    }
    return name.data();
}

bool GraphCommit(const std::string &temporary, const std::string &target) {
    if (std::rename(temporary.c_str(), target.c_str()) == 0) return true;
    std::remove(temporary.c_str());
    return false;
}

void GraphDiscard(const std::string &temporary) {
    if (!temporary.empty()) std::remove(temporary.c_str());
}
