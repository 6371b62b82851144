// Free space of a file system as the status tables show it, and the
// collector's start helper.
#pragma once

#include <string>

// 1 measured (free space in Kb, percent free); 0 the file system cannot be
// examined (both 0).
int check_free(const char *path, float *free_kb, float *percent_free);

// The free-space line of a status table: "Free space on filesystem of\t:\t"
// with the amount in Kb, Mb or Gb (always Kb with kb_only), the percentage,
// then "data-collection\n". With leading_newline the line begins with "\n".
std::string daemon_free_space_text(float free_kb, float percent_free, int kb_only, bool leading_newline);

// Starts "<root>/bin/tezo_ruzidoz" with its output discarded (without a
// command interpreter); 1.
int dc_start();
