// Summary (nevuperf) and MERG (tezo_rivovav) requests, and the raw
// collector data transfer with its compression step.
#pragma once

#include <string>

#include "agent_dispatch.h"

// Whether a text has the request time form DD-MMM-YYYY:HH:MM.
bool agent_time_text_ok(const char *text);
// Whether a host name holds only letters, digits, ".", "-" and "_".
bool agent_host_text_ok(const char *text);

// "2012Feb21" of a start time text (the month's first letter upper case
// when `upper`).
void formatDataFileTime(const char *time_text, char *out, int upper);
// "2012Feb21_0000": the date as sent and the clock time.
void formatFileTime(const char *time_text, char *out);
// Yesterday's local date as "%Y%b%d".
void formatFileNameTime(char *out);
// The collector data file name of a host, date and operating-system text.
std::string agent_data_file_name(const char *host, const char *date, const char *os);

// A request's product: the name it is published under (the file name the
// central server and the keep flags know) and the request's own work file
// that the program writes and the agent sends.
struct AgentProduct {
    std::string published;
    std::string work;
};

// Run the summary builder or the analyzer into work files of their own: 0,
// or the request's error (12 no data file, 13 no analyzer, 16 the program
// failed or wrote nothing; its work files are then gone).
int create_perf_file(nevu_cmdline *cmd, const char *peer, const char *host, const char *os, const char *start,
                     const char *end, AgentProduct &perf);
int create_merg_file(nevu_cmdline *cmd, const char *peer, const char *start, const char *end, AgentProduct &merg,
                     AgentProduct &report);

int process_perf_request(AgentRequest &r);
int process_perf_node_request(AgentRequest &r);
int process_merg_request(AgentRequest &r);

int process_rawdata_request(AgentRequest &r);
int send_zkd_file(AgentRequest &r);
int send_zkd_files_unix(int sock, const char *match, int mwa_source, int mode, int verbose);

// Runs the compression command on a file: every "*" of the template stands
// for the file, passed to /bin/sh as its first positional parameter. The
// output path is the file's path and the template's text after "*" (up to
// a blank). 1 started; 0 refused (no "*.", an output file already there) or
// not started.
int compress_file(const char *command_template, const char *path, std::string &output_path);
