// The agent's settings record, command line, settings file, lock file,
// status and stop.
#pragma once

inline constexpr int NEVU_TEXT_SIZE = 512;
// Requests the agent serves at once, each in a child process: the default
// of MAX_REQUESTS~ and the most it may be set to.
inline constexpr int NEVU_MAX_REQUESTS = 64;
inline constexpr int NEVU_MOST_REQUESTS = 4096;

struct nevu_cmdline {
    int purge_days;
    int verbose;
    int lock;
    int port;
    int fork;
    int usage;
    int start, stop, status, version, write_config;
    int purge;
    int log_dir_given, data_dir_given, root_given;
    int compression_given, appdata_dir_given;
    int remote;
    int retain_days;
    int schedule_given;
    int remote_hour, remote_minute;
    int keep_perf;
    int priority;
    int mwa_source;
    int growth_interval;
    int check_growth;
    int user_given;
    // NEVUSERVER~ came from -server or the settings file, not the built-in
    // default: only then does -write_config write it.
    int nevuserver_given;
    int settings_server_given;   // SETTINGS_SERVER~ written by an administrator
    int request_timeout;   // s a client has to send a whole request (REQUEST_TIMEOUT~)
    int log_limit_kb;      // size past which the log rolls over (LOG_LIMIT~)
    int max_requests;      // requests served at once by children (MAX_REQUESTS~)
    char nevuserver[NEVU_TEXT_SIZE];
    char settings_server[NEVU_TEXT_SIZE];
    char hostname[256];
    char user[32];
    char dc_lockfile[NEVU_TEXT_SIZE];
    char nevu_lockfile[NEVU_TEXT_SIZE];
    char rta_lockfile[NEVU_TEXT_SIZE];
    char memory_file[1024];
    char settings_file[1024];
    char install_dir[NEVU_TEXT_SIZE];
    char grubel_dir[NEVU_TEXT_SIZE];
    char update_dir[NEVU_TEXT_SIZE];
    char data_dir[NEVU_TEXT_SIZE];
    char appdata_dir[NEVU_TEXT_SIZE];
    char bin_dir[NEVU_TEXT_SIZE];
    char log_dir[NEVU_TEXT_SIZE];
    char tmp_dir[NEVU_TEXT_SIZE];
    char remote_dir[NEVU_TEXT_SIZE];
    char settings_dir[NEVU_TEXT_SIZE];
    char mwa_dir[NEVU_TEXT_SIZE];
    char compression_command[NEVU_TEXT_SIZE];
    char update_tmp_dir[NEVU_TEXT_SIZE];
    char tmp2_dir[NEVU_TEXT_SIZE];
};

struct nevu_lock_record {
    char INSTALL_DIR[1024], DATA_DIR[1024], LOG_DIR[1024], TEMP_DIR[1024], REMOTE_DIR[1024], APP_DATA_DIR[1024],
        COMPRESSION_COMMAND[1024];
    char VERSION[512], STARTED[512];
    char DATA_SOURCE[32], USER[32];
    int PID, NEVUAGENT_PORT, VERBOSE;
    char NEVUSERVER[512], SETTINGS_SERVER[512];
};

int nevu_init_command_line(nevu_cmdline *cmd);
int nevu_parse_cmdline_for_rootdir(char **argv, int argc, nevu_cmdline *cmd);
int nevu_parse_startup_file(nevu_cmdline *cmd);
int nevu_parse_command_line(char **argv, int argc, nevu_cmdline *cmd);
int nevu_write_settings_file(nevu_cmdline *cmd);
int nevu_adjust_path_settings(nevu_cmdline *cmd, const char *root);
int nevu_update_paths(nevu_cmdline *cmd, const char *root);
int nevu_resolve_softlink(const char *path, char *out, int verbose);
int nevu_relinquish_root(const char *account);
int nevu_am_i_vantrel(const char *account);
int nevu_check_paths(nevu_cmdline *cmd);
int set_path_variable(char *dest, const char *path);
int parse_hour_min(char *text, nevu_cmdline *cmd);
int nevu_print_usage();
// What a status table or a log shows for a server list: the list as it was
// written, or "loopback only" when none was written or it is empty (the
// agent then admits 127.0.0.1 alone).
const char *nevu_server_list_text(const char *list, int given);

int nevu_write_lockfile(nevu_cmdline *cmd);
int nevu_read_lockfile(const char *path, nevu_lock_record *record, int unused1 = 0, int unused2 = 0);
int nevu_update_lockfile(const char *path, int unused1 = 0, int unused2 = 0);
int nevu_delete_existing_lockfile(const char *path, int verbose);

int is_nevu_running(nevu_cmdline *cmd, int *pid);
int nevu_status(const char *root, const char *lockfile, int mode, int unused, int delete_flag);
int nevu_stop(const char *lockfile, int verbose);
