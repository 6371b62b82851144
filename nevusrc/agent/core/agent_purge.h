// Deleting old files: logs after 5 days, collector data files after the
// retention the central server sends, application data after its purge days.
#pragma once

#include <ctime>

// The current local time N calendar days back at the same clock time.
std::time_t agent_purge_cutoff(int days);

// Deletes, directly in `directory`, every file whose name begins with
// `prefix`, whose extension (from the last "." after the first character)
// begins with `extension` and which was modified no later than `cutoff`.
// 1 the directory was read; 0 it could not be opened.
int purge_file(const char *directory, const char *prefix, const char *extension, std::time_t cutoff, int verbose);
// Prefix: our own collector's file prefix, then "<host>_"; nothing (0) for days of 0 or less.
int purge_data_file(const char *directory, const char *host, const char *extension, int days, int verbose);
// Prefix "<word>_<host>_"; nothing (0) for days of 0 or less.
int purge_data_file1(const char *directory, const char *host, const char *word, const char *extension, int days,
                     int verbose);
// The collector's, the agent's and the real-time agent's logs of the host.
int purge_log_file(const char *directory, const char *host, const char *extension, int days, int verbose);
// Nothing (0) for days below 0; otherwise files older than days + 1.
int purge_appdata_file(const char *directory, const char *prefix, const char *extension, int days, int verbose);

// The data files of the agent's host (and MeasureWare's with that source)
// older than `days`; `purge_only` adds the purge-only mode's extensions.
// 1 every directory was read.
int agent_purge_host_data(int days, bool purge_only);
