// Files the agent writes whole.
#pragma once

#include <string_view>

// Writes the text to a temporary file of mode 0600 beside `path` and renames
// it over the path. True done; false failed, nothing left behind.
bool agent_write_private(const char *path, std::string_view text);
