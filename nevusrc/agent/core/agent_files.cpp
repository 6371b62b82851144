// Private whole-file writes and the requests' work files.
#include "agent_files.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

#include "lib_wholefile.h"

// Writes private files in one piece and gives each request a work file of its own, which
// agent_work_file creates empty, the caller fills and sends, and agent_work_file_done then renames
// or removes.
bool agent_write_private(const char *path, std::string_view text) {
    return LibWriteWholeFile(path, text, 0600);
}

bool agent_work_file(const std::string &published, std::string &work) {
    work.clear();
    const std::size_t slash = published.rfind('/');
    std::size_t dot = published.rfind('.');
    // A dot before the last slash belongs to a directory, so "/a.b/data" counts as having no
    // extension and becomes "/a.b/data_XXXXXX".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) dot = published.size();
    const std::string suffix = published.substr(dot);
    std::string pattern = published.substr(0, dot) + "_XXXXXX" + suffix;
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    // Needs a writable, terminated buffer and the suffix length: 5 for "/d/x_XXXXXX.perf".
    const int fd = mkostemps(name.data(), static_cast<int>(suffix.size()), O_CLOEXEC);
    if (fd < 0) return false;
    ::close(fd);
    work = name.data();
    return true;
}

void agent_work_file_done(const std::string &work, const std::string &published, bool keep) {
    if (work.empty()) return;
    // A kept file that cannot take its published name stays under its own.
    if (keep) std::rename(work.c_str(), published.c_str());
    else ::unlink(work.c_str());
}
