// The real-time agent's settings record, command line, settings file, lock
// file, status and stop.
#pragma once

inline constexpr int RTA_TEXT_SIZE = 512;

struct rta_cmdline {
    int verbose;
    int lock;
    int priority;
    int priority_given;
    int fork;
    int usage;
    int start, stop, status, version;
    int log_dir_given, root_given, data_dir_given;
    int write_config, update;
    int port;
    int data_port;
    int scan_rate;   // s
    int alerts;
    int processes;
    int collect_all;
    int idle_timeout;   // s a connection may send nothing (IDLE_TIMEOUT~)
    int request_timeout;   // s a client has to send a whole request (REQUEST_TIMEOUT~)
    int log_limit_kb;      // size past which the log rolls over (LOG_LIMIT~)
    int cpu, disk, process, memory, network, filesys, processor;
    char hostname[32];
    char user[32];
    char server_addr[RTA_TEXT_SIZE];
    char lockfile[RTA_TEXT_SIZE];
    char logfile[RTA_TEXT_SIZE];
    char logfile2[1024];
    char settings_file[RTA_TEXT_SIZE];
    char install_dir[RTA_TEXT_SIZE];
    char data_dir[RTA_TEXT_SIZE];
    char bin_dir[RTA_TEXT_SIZE];
    char log_dir[RTA_TEXT_SIZE];
    char tmp_dir[RTA_TEXT_SIZE];
    char settings_dir[RTA_TEXT_SIZE];
    // The servers admitted besides loopback, as the agent's settings named
    // them at start ("" none); recorded in the lock file for -status.
    char admitted[RTA_TEXT_SIZE];
};

struct rta_lock_record {
    char INSTALL_DIR[1024], DATA_DIR[1024], LOG_DIR[1024], TEMP_DIR[1024];
    char VERSION[512], STARTED[512];
    char USER[32];
    char ADMITTED[RTA_TEXT_SIZE];
    int ADMITTED_GIVEN;   // the lock file says whom the agent admits
    int PID, VERBOSE, RTA_PORT, SCAN_RATE, ALERTS, PROCESSES;
};

int rta_init_command_line(rta_cmdline *cmd);
int rta_parse_cmdline_for_rootdir(char **argv, int argc, rta_cmdline *cmd);
int rta_parse_startup_file(rta_cmdline *cmd);
int rta_parse_command_line(char **argv, int argc, rta_cmdline *cmd);
int rta_write_settings_file(rta_cmdline *cmd);
int rta_adjust_path_settings(rta_cmdline *cmd, const char *root);
int rta_update_paths(rta_cmdline *cmd, const char *root);
int rta_resolve_softlink(const char *path, char *out, int verbose);
int rta_relinquish_root(const char *account);
int rta_am_i_vantrel(const char *account);
int rta_print_usage();

int rta_write_lockfile(rta_cmdline *cmd);
int rta_read_lockfile(const char *path, rta_lock_record *record, int unused1 = 0, int unused2 = 0);
int rta_update_lockfile(const char *path, int unused1 = 0, int unused2 = 0);
int rta_delete_existing_lockfile(const char *path, int verbose);

int is_rta_running(rta_cmdline *cmd, int *pid);
int rta_status(const char *lockfile, int unused1, int unused2, int delete_flag);
int rta_stop(const char *lockfile, int unused);
