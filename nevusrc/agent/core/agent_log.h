// The agent's daily log and its file transfers: files sent to the server
// behind an INF header in 522-byte blocks, and the memory file received the
// same way.
#pragma once

#include <cstdio>
#include <string>

#include "nevu_start.h"

inline constexpr int AGENT_LOGFILE_SIZE = 512;
extern char logfile[AGENT_LOGFILE_SIZE];
extern int logfile_yday;

// The current local time as the ctime text without its line end.
char *gettimestamp(char *buffer);

// Appends one line to the log: "<time>,  NEVUAGENT-<code>,<pad>  <text>"
// when stamped, the text alone otherwise. The number of characters
// written; 0 when the log cannot be opened.
int write_to_log(const char *code, const char *text, int stamped);
// A stamped line formatted like printf.
int agent_log(const char *code, const char *format, ...) __attribute__((format(printf, 2, 3)));

// The banner, the build and the settings lines at the top of a day's log.
int write_log_header(const nevu_cmdline *cmd, const char *path);

// On the first call of a local day: names the day's log in `name`
// ("<logs>/nevu_<host>_<YYYYMonDD>.log"), removes this host's logs older
// than 5 days, answers 1. Later calls of the same day answer 0.
int get_log_file_name_unix(const char *host, char *name);

// Sends a file behind an INF header: 0 sent, 1 open or read failure (an
// empty INF went out), 2 send failure.
int send_ascii_file(int sock, const nevu_cmdline *cmd, const char *path, unsigned char *block, int block_size);
// Receives a file (MEMACK first when `ack`): 0 received, 1 read failure,
// 3 write failure, 4 the file cannot be made, 9 (bad packet) a file
// announced larger than AGENT_RECEIVE_MOST_BYTES. The file is received
// beside the target and takes its place only when complete.
int receive_ascii_file(int sock, const nevu_cmdline *cmd, const char *path, const char *peer,
                       unsigned char *header, unsigned char *reply, int ack, int ack_value);

long long GetFileSizeByName(const char *path);
long long GetFileSizeByFP(FILE *file);

// Hook the host's log purge is reached through (set by the purge code).
using AgentLogPurgeHook = void (*)(const char *log_dir, const char *host);
void agent_set_log_purge(AgentLogPurgeHook hook);
