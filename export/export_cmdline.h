// The exporter's command line.
#pragma once

inline constexpr int EXPORT_TEXT_SIZE = 256;

struct export_cmdline {
    char host[EXPORT_TEXT_SIZE];
    char path[EXPORT_TEXT_SIZE];
    char begin[EXPORT_TEXT_SIZE];
    char end[EXPORT_TEXT_SIZE];
    char csv[EXPORT_TEXT_SIZE];
    int zkdunix;
    int format;
    int verbose;
};

// Parses the options and fills the defaults. 1 when the run may go on; 0
// when the command line is wrong (messages and usage already written). Exits
// with status 0 after -help.
int export_parse_command_line(int argc, char **argv, export_cmdline *cmd);
void export_print_usage();

// The whole program; answers the exit status.
int export_main(int argc, char **argv);
