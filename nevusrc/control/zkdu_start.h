// The collector's settings record, command line, settings file, lock file,
// status and stop.
#pragma once

#include <span>

#include <ctime>

inline constexpr int DC_PATH_SIZE = 1024;

// The rates the collector takes, from its options, its settings file and the
// configuration dialogue alike.
inline constexpr int DC_TICK_MS = 100;                  // its clock tick: no rate in milliseconds is shorter
inline constexpr int DC_SCAN_RATE_MAX = 0x7fffffff;     // ms
inline constexpr int DC_PEAK_RATE_MAX = 60000;          // ms; 0 turns peaks off
inline constexpr int DC_WRITE_RATE_MAX = 0x7fffffff / 10;   // s: the collector counts it in ticks, in an int

struct dc_cmdline {
    int silent;
    int scan_rate;      // ms
    int write_rate;     // s
    int peak_rate;      // ms, 0 = off
    int retain;         // days; 0 or less keeps everything
    int verbose;
    int max_cpu;
    int collect_all;
    int cpu, disk, process, memory, network, filesys, nic, hba, lpar, processor, sysstat;
    int augment_process;
    int augment_network;
    int lock;
    int priority;
    int version;
    int fork;
    int map_disknames;
    int append;
    int write_config;
    time_t start_time;
    time_t end_time;
    int kb;
    int root_given, data_dir_given, log_dir_given;
    int start_time_given, end_time_given;
    int help, start, stop, status;
    int host_given;
    char hostname[256];
    char filesys_exclude[256];
    char dns[64];
    char user[64];
    char install_dir[DC_PATH_SIZE];
    char data_dir[DC_PATH_SIZE];
    char log_dir[DC_PATH_SIZE];
    char tmp_dir[DC_PATH_SIZE];
    char settings_dir[DC_PATH_SIZE];
    char lockfile[DC_PATH_SIZE];
    char logfile[DC_PATH_SIZE];
    char datafile[DC_PATH_SIZE];
    char settings_file[DC_PATH_SIZE];
};

struct dc_lock_record {
    char START[1024], END[1024], INSTALL_DIR[1024], DATA_DIR[1024], LOG_DIR[1024], CURRENT_DATA_FILE[1024], TEMP_DIR[1024],
        VERSION[1024], FILESYS_EXCLUDE[1024];
    int PID, SCAN_RATE, WRITE_RATE, PEAK_RATE, RETAIN, COLLECT_CPU, COLLECT_DISK, COLLECT_FILESYS, COLLECT_PROCESS,
        COLLECT_PROCESSOR, COLLECT_NET, COLLECT_MEMORY, COLLECT_NIC, COLLECT_HBA, COLLECT_LPAR, AUGMENT_NETWORK,
        AUGMENT_PROCESS, VERBOSE, MAP_DISKNAMES, PRIORITY, IMAGE_BITS, APPEND_DATA_FILES;
};

// Settings (1 done unless stated).
int dc_init_command_line(dc_cmdline *cmd);   // 0 when the host name cannot be had
int dc_parse_cmdline_for_rootdir(char **argv, int argc, dc_cmdline *cmd);
int dc_parse_startup_file(dc_cmdline *cmd);
int dc_parse_command_line(char **argv, int argc, dc_cmdline *cmd);
// Writes the settings file; `announce` prints "Writing config file %s \n"
// first (the collector's and the configuration program's builds).
int dc_write_settings_file(dc_cmdline *cmd, int announce = 1);
// The record's rates and retention whose keys are named (from "WRITE_RATE~",
// "PEAK_RATE~", "SCAN_RATE~", "RETAIN~") into the settings file: only their
// lines change, every other line stays as it was written. Without a file,
// the whole file is written. 0 (said on standard error) when it cannot be
// written or a key is not one of those.
int dc_update_settings_file(dc_cmdline *cmd, std::span<const char *const> keys);
int dc_adjust_path_settings(dc_cmdline *cmd, const char *root);
int dc_update_paths(dc_cmdline *cmd, const char *root);
int dc_resolve_softlink(const char *path, char *out, int verbose);
int tezo_relinquish_root(const char *account);
int tezo_am_i_vantrel(const char *account);
int dc_print_usage();
int dc_show_version();

// Lock file.
int dc_write_lockfile(dc_cmdline *cmd, time_t start);
int dc_read_lockfile(const char *path, dc_lock_record *record, int unused1 = 0, int unused2 = 0);
int dc_update_lockfile(const char *path, int unused1 = 0, int unused2 = 0);
int dc_delete_existing_lockfile(const char *path, int verbose);
int dc_update_lckfile_with_name(const char *path, const char *name, int verbose = 0);
int dc_get_filename_from_lockfile(const char *path, char *out, int unused = 0);

// Status and stop.
int is_dc_running(dc_cmdline *cmd, int *pid);
// The collector's own program name ("tezo_ruzidoz" unless set), printed by
// its status and stop. Either collector build is found running through the
// lock file, whichever of the two asks.
void dc_set_program_name(const char *name);
int dc_status(const char *root, const char *lockfile, int mode, int verbose, int delete_flag, int kb);
int dc_stop(const char *lockfile, int verbose);
