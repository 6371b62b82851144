// Private whole-file writes.
#include "agent_files.h"

#include "lib_wholefile.h"

bool agent_write_private(const char *path, std::string_view text) {
    return LibWriteWholeFile(path, text, 0600);
}
