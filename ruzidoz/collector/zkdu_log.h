// The collector's daily log and the retention purge.
#pragma once

#include <ctime>

#include "zkdu_start.h"

// Appends one message to the day's log (cmdline.logfile); with `stamp` the
// line is "<ctime>,  <message>". A log that cannot be opened drops the
// message.
void WriteToLog(const char *message, int stamp);
// Formatted forms: ZkduLog always, ZkduVerbose only with verbose logging.
void ZkduLog(int stamp, const char *format, ...) __attribute__((format(printf, 2, 3)));
void ZkduVerbose(int stamp, const char *format, ...) __attribute__((format(printf, 2, 3)));

// The settings summary, written when VERBOSE is on; 0 when it is off.
int write_log_header(const dc_cmdline *cmd);

// Deletes this host's data files and logs older than `retain` days from both
// directories. 1 when nothing was to be done or the log directory was
// handled, 0 on failure.
int Purge(const char *data_dir, const char *log_dir, int retain);
// Deletes the files of one directory whose names begin with
// "<prefix>_<host>_" (the collector's own prefix) and that were last changed before `cutoff`. 1 done, 0 when
// the directory cannot be opened.
int PurgeDataFile(std::time_t cutoff, const char *host, const char *dir);

// The prefix of the collector's own files, as the platform table gives it.
const char *ZkduFilePrefix();
