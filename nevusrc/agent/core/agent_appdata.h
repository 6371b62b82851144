// Application data requests (<APPDATA>) and the date layouts they use.
#pragma once

#include <string>
#include <vector>

#include "agent_dispatch.h"

// Reads <root>/settings/date_formats.txt (once, at start): 1, or 0 when
// it is missing (no layouts then).
int appdata_read_formats(const char *root);
// The layouts as given (tests).
void appdata_set_formats(const std::vector<std::string> &formats);
// Renders the request's day in every layout.
int appdata_build_time_filters(const char *start);
// The date parts of a DD-MMM-YYYY:HH:MM text; 0 for a text under 10
// characters.
int date_GetDateTime_NEVU_FORMAT(const char *text);
// The day in the first known layout the line begins with; empty for none.
int date_GetFormattedDate(const char *layout, std::string &out);
// Splits a path at its last "/" after the first character.
int get_unix_path(const char *path, std::string &directory, std::string &name, int verbose);
// 1 when the directory is one of the registered ones (as real paths).
int appdata_validate_path(const char *registered, const std::string &directory, int verbose);
// The chosen files, the last one found first: 0, 17 (not registered) or
// 18 (cannot be opened).
int appdata_find_files(std::vector<std::string> &files, const char *registered, const char *spec, const char *suffix,
                       int append_time, int verbose);
int appdata_purge_files(const char *spec, const char *suffix, int days, int verbose);

int process_appdata_request(AgentRequest &r);
