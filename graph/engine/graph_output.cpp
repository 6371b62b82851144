// The graph file: made in memory, then written whole or not at all, every
// failure naming the file and the reason.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "lib_message.h"
#include "lib_wholefile.h"
#include "tezo_graph.h"

ClgfMemoryFile::ClgfMemoryFile() { file_ = open_memstream(&data_, &size_); }

ClgfMemoryFile::~ClgfMemoryFile() {
    if (file_) std::fclose(file_);
    std::free(data_);
}

std::string ClgfMemoryFile::Take() {
    if (!file_) return {};
    const bool ok = std::fflush(file_) == 0 && !std::ferror(file_);
    std::fclose(file_);
    file_ = nullptr;
    std::string bytes = ok && data_ ? std::string(data_, size_) : std::string();
    std::free(data_);
    data_ = nullptr;
    size_ = 0;
    return bytes;
}

int ClgfWriteGraphFile(const std::string &target, const std::string &bytes) {
    LibWholeFile out;
    if (!out.Open(target)) {
        LibMessage("GRAPH_OPEN_FAILED", target.c_str(), out.error_text());
        return CLGF_FAILED;
    }
    if (!out.Write(bytes) || !out.Commit()) {
        LibMessage("GRAPH_WRITE_FAILED", target.c_str(), out.error_text());
        return CLGF_FAILED;
    }
    return CLGF_OK;
}
