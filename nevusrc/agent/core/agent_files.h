// Files the agent writes whole, and the work files of requests.
#pragma once

#include <string>
#include <string_view>

// Writes the text to a temporary file of mode 0600 beside `path` and renames
// it over the path. True done; false failed, nothing left behind.
bool agent_write_private(const char *path, std::string_view text);

// A request's own work file beside its published name: the name with "_"
// and six random characters before its extension, made empty (mode 0600),
// so that requests for the same product at the same time never share a
// file. False (work empty) when it cannot be made.
bool agent_work_file(const std::string &published, std::string &work);
// After the work file was sent: kept under its published name when `keep`
// (what the keep flags promise), otherwise removed.
void agent_work_file_done(const std::string &work, const std::string &published, bool keep);
