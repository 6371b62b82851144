// The agent's settings: defaults, command line, settings file, paths.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "daemon_rules.h"
#include "daemon_settings.h"
#include "lib_memory.h"
#include "lib_message.h"
#include "lib_root.h"
#include "nevu_start.h"
#include "option_table.h"

namespace {

constexpr const char *kNevuProgram = "nevuagent";

// Fills in the paths that hang off install_dir, with data and logs saying whether data_dir and
// log_dir are rebuilt too or left as they are. With install_dir "/opt/x" and hostname "h", tmp_dir
// becomes "/opt/x/tmp" and nevu_lockfile "/opt/x/tmp/h_nevu.lock". Both install_dir and hostname
// must be set before the call.
bool nevu_paths_from_root(nevu_cmdline &cmd, bool data, bool logs) {
    const char *root = cmd.install_dir;
    bool ok = true;
    auto put = [&ok](char *dest, const char *format, const char *a, const char *b = nullptr) {
        // Failures are gathered with &=, so one path that does not fit does not stop the later
        // ones from being written. Each dest passed here must be a buffer of NEVU_TEXT_SIZE,
        // because its real size is not known inside the lambda.
        ok &= daemon_format(dest, NEVU_TEXT_SIZE, format, a, b);
    };
    if (data) put(cmd.data_dir, "%s/data", root);
    if (logs) put(cmd.log_dir, "%s/logs", root);
    put(cmd.tmp_dir, "%s/tmp", root);
    put(cmd.settings_dir, "%s/settings", root);
    put(cmd.remote_dir, "%s/outgoing", root);
    put(cmd.update_dir, "%s/update", root);
    put(cmd.mwa_dir, "%s/mwa", root);
    put(cmd.update_tmp_dir, "%s/tmp/update", root);
    put(cmd.tmp2_dir, "%s/tmp", root);
    put(cmd.bin_dir, "%s/bin", root);
    // The lock files are built from tmp_dir, and the two files below from settings_dir, so these
    // lines must stay after the ones that set those directories, or the names would carry the old
    // root.
    put(cmd.dc_lockfile, "%s/%s_ruzidoz.lock", cmd.tmp_dir, cmd.hostname);
    put(cmd.nevu_lockfile, "%s/%s_nevu.lock", cmd.tmp_dir, cmd.hostname);
    put(cmd.rta_lockfile, "%s/%s_rtdc.lock", cmd.tmp_dir, cmd.hostname);
    // These two are bounded by their own sizeof, so their size need not be NEVU_TEXT_SIZE as it
    // must be for the paths that go through put.
    ok &= daemon_format(cmd.memory_file, sizeof cmd.memory_file, "%s/nevu_%s.memory", cmd.settings_dir, cmd.hostname);
    ok &= daemon_format(cmd.settings_file, sizeof cmd.settings_file, "%s/nevu_%s.config", cmd.settings_dir,
                        cmd.hostname);
    return ok;
}

// lstat looks at the name itself, so a symbolic link counts as existing whatever it points to. On
// failure errno is left set, and nevu_check_paths prints it.
bool nevu_exists(const char *path) {
    struct stat info {};
    return lstat(path, &info) == 0;
}

// ---- Options ----------------------------------------------------------------------

int nevu_opt_path(OptionCursor &c, char *dest, int &given, bool refuse_dash, const char *missing) {
    const char *value = c.value_or_say(refuse_dash, missing);
    // dest must hold NEVU_TEXT_SIZE bytes, the size set_path_variable assumes. The given flag is
    // raised only once the path is stored, since nevu_parse_command_line uses such flags to decide
    // which directories it may rebuild from the root.
    if (!value || !set_path_variable(dest, value)) return 0;
    given = 1;
    return 1;
}

// Reads the time after -schedule into remote_hour and remote_minute through parse_hour_min. Each
// refusal prints its reason and sets usage. Whether -remote is present too is left to
// nevu_parse_command_line, because it may come later on the line.
int nevu_opt_schedule(nevu_cmdline &cmd, OptionCursor &c) {
    const char *value = c.value(true);
    if (!value) {
        std::fputs("-schedule option requires an argument, HH:MM \n", stderr);
        cmd.usage = 1;
        return 0;
    }
    char text[32] = {};
    std::snprintf(text, sizeof text, "%s", value);   // at most 31 characters
    if (!parse_hour_min(text, &cmd)) {
        std::fputs("-schedule option must be in format,  HH:MM \n", stderr);
        std::fputs(" HH is 0 - 23  and MM is 0 - 59  \n", stderr);
        cmd.usage = 1;
        return 0;
    }
    cmd.schedule_given = 1;
    return 1;
}

using NevuRow = OptionRow<nevu_cmdline>;

// One row per option, with a handler that writes straight into the settings. The handlers that
// read an argument here return 0 when it is missing or cannot be stored. A number outside the
// range of -retain or -growth_interval is dropped, yet the handler still returns 1.
const NevuRow kNevuOptions[] = {
    {"-status", 4, [](nevu_cmdline &n, OptionCursor &) { return option_flag(n.status, 1); }},
    {"-start", 4, [](nevu_cmdline &n, OptionCursor &) { return option_flag(n.start, 1); }},
    {"-stop", 3, [](nevu_cmdline &n, OptionCursor &) { return option_flag(n.stop, 1); }},
    {"-version", 4, [](nevu_cmdline &n, OptionCursor &) { return option_flag(n.version, 1); }},
    {"-fork", 4, [](nevu_cmdline &n, OptionCursor &) { return option_flag(n.fork, 1); }},
    {"-nofork", 6, [](nevu_cmdline &n, OptionCursor &) { return option_flag(n.fork, 0); }},
    {"-lock", 4, [](nevu_cmdline &n, OptionCursor &) { return option_flag(n.lock, 1); }},
    {"-nolock", 6, [](nevu_cmdline &n, OptionCursor &) { return option_flag(n.lock, 0); }},
    {"-remote", 5, [](nevu_cmdline &n, OptionCursor &) { return option_flag(n.remote, 1); }},
    {"-retain", 5,
     [](nevu_cmdline &n, OptionCursor &c) {
         const char *value = c.value_or_say(false, "-retain option requires an argument\n");
         if (!value) return 0;
         const int days = std::atoi(value);
         // atoi gives 0 for text that is not a number, so "abc" falls outside the range just as 0
         // does, and retain_days keeps its earlier value, 30 by default. "45" is stored as 45.
         if (days >= 1 && days <= 99998) n.retain_days = days;
         return 1;
     }},
    {"-growth_interval", 4,
     [](nevu_cmdline &n, OptionCursor &c) {
         const char *value = c.value_or_say(false, "-growth_interval option requires an argument\n");
         if (!value) return 0;
         const int seconds = std::atoi(value);
         // A value out of range is reported but changes nothing: after "30" the earlier interval
         // stands. The GROWTH_INTERVAL key in the settings file differs, as it replaces such a
         // value with 900.
         if (seconds < 60 || seconds > 10800) std::fputs("growth_interval must be between 60 and 10800\n", stderr);
         else n.growth_interval = seconds;
         return 1;
     }},
    {"-check_growth", 10, [](nevu_cmdline &n, OptionCursor &) { return option_flag(n.check_growth, 1); }},
    {"-nocheck_growth", 12, [](nevu_cmdline &n, OptionCursor &) { return option_flag(n.check_growth, 0); }},
    {"-schedule", 7, nevu_opt_schedule},
    {"-noremote", 7, [](nevu_cmdline &n, OptionCursor &) { return option_flag(n.remote, 0); }},
    {"-keepperf", 5, [](nevu_cmdline &n, OptionCursor &) { return option_flag(n.keep_perf, 1); }},
    {"-server", 6,
     [](nevu_cmdline &n, OptionCursor &c) {
         const char *value = c.value(true);
         if (!value) {
             std::fputs("-server option requires an argument\n", stderr);
             n.usage = 1;
             return 0;
         }
         if (!option_store_text(n.nevuserver, sizeof n.nevuserver, "-server", value)) return 0;
         n.nevuserver_given = 1;
         return 1;
     }},
    {"-write_config", 10, [](nevu_cmdline &n, OptionCursor &) { return option_flag(n.write_config, 1); }},
    {"-rootdir", 7,
     [](nevu_cmdline &n, OptionCursor &c) {
         return nevu_opt_path(c, n.install_dir, n.root_given, true, "-rootdir option requires an argument\n");
     }},
    {"-datadir", 7,
     [](nevu_cmdline &n, OptionCursor &c) {
         return nevu_opt_path(c, n.data_dir, n.data_dir_given, false, "-datadir option requires an argument\n");
     }},
    {"-logdir", 5,
     [](nevu_cmdline &n, OptionCursor &c) {
         return nevu_opt_path(c, n.log_dir, n.log_dir_given, false, "-logdir option requires an argument\n");
     }},
    {"-appdir", 5,
     [](nevu_cmdline &n, OptionCursor &c) {
         return nevu_opt_path(c, n.appdata_dir, n.appdata_dir_given, false, "-appdir option requires an argument\n");
     }},
    {"-appdatadir", 5,
     [](nevu_cmdline &n, OptionCursor &c) {
         return nevu_opt_path(c, n.appdata_dir, n.appdata_dir_given, false, "-appdir option requires an argument\n");
     }},
    {"-compression", 4,
     [](nevu_cmdline &n, OptionCursor &c) {
         return nevu_opt_path(c, n.compression_command, n.compression_given, false,
                              "-compression option requires an argument\n");
     }},
    {"-purge", 4,
     [](nevu_cmdline &n, OptionCursor &c) {
         const char *value = c.value_or_say(false, "-purge option requires an argument\n");
         if (!value) return 0;
         n.purge = 1;
         n.purge_days = std::atoi(value);
         return 1;
     }},
    {"-priority", 6,
     [](nevu_cmdline &n, OptionCursor &c) {
         // Giving a priority also asks for a start, as -verbose and -noverbose do. The flag is
         // raised before the argument is looked at, so it stays set even when the argument is
         // missing.
         n.start = 1;
         const char *value = c.value_or_say(false, "-priority option requires an argument\n");
         if (!value) return 0;
         n.priority = std::atoi(value);
         return 1;
     }},
    {"-user", 4,
     [](nevu_cmdline &n, OptionCursor &c) {
         const char *value = c.value_or_say(false, "-user option requires an argument\n");
         if (!value || !option_store_text(n.user, sizeof n.user, "-user", value)) return 0;
         n.user_given = 1;
         return 1;
     }},
    {"-verbose", 4,
     [](nevu_cmdline &n, OptionCursor &) {
         n.start = 1;
         return option_flag(n.verbose, 1);
     }},
    {"-noverbose", 6,
     [](nevu_cmdline &n, OptionCursor &) {
         n.start = 1;
         return option_flag(n.verbose, 0);
     }},
    {"-port", 4, [](nevu_cmdline &n, OptionCursor &c) { return option_port(c, n.start, n.port, "-port"); }},
    {"-mwa", 3,
     [](nevu_cmdline &, OptionCursor &) {
         std::fputs("nevuagent only supports measureware on HP-UX\n", stdout);
         // Flushed by hand so that the message does not depend on how LibFatalExit ends the
         // process.
         std::fflush(stdout);
         LibFatalExit(1);
         return 0;
     }},
};

// ---- Settings file ------------------------------------------------------------

using NevuKey = DaemonKey<nevu_cmdline>;

// A directory setting is taken only when the directory is there.
void nevu_key_dir(char *dest, int *given, const DaemonKeyLine &line) {
    // The value goes to a scratch buffer first, so a setting that is refused leaves dest and its
    // flag as they were. The copy below moves the whole buffer, so dest must be at least
    // NEVU_TEXT_SIZE bytes.
    char path[NEVU_TEXT_SIZE];
    if (!daemon_set_text(path, sizeof path, line) || !nevu_exists(path)) return;
    std::memcpy(dest, path, sizeof path);
    // given may be null for a setting that has no such flag, as with REMOTE_DIR.
    if (given) *given = 1;
}

// One row per key of the settings file, each writing its value into the settings. INSTALL_DIR,
// LOG_DIR, DATA_DIR and REMOTE_DIR go through nevu_key_dir and need an existing path, while
// APP_DATA_DIR is taken as text without that test.
const NevuKey kNevuKeys[] = {
    {"INSTALL_DIR~", false,
     [](nevu_cmdline &n, const DaemonKeyLine &l) { nevu_key_dir(n.install_dir, &n.root_given, l); }},
    {"APP_DATA_DIR~", false,
     [](nevu_cmdline &n, const DaemonKeyLine &l) { daemon_set_text(n.appdata_dir, sizeof n.appdata_dir, l); }},
    {"COMPRESSION_COMMAND~", false,
     [](nevu_cmdline &n, const DaemonKeyLine &l) {
         daemon_set_text(n.compression_command, sizeof n.compression_command, l);
     }},
    {"LOG_DIR~", false, [](nevu_cmdline &n, const DaemonKeyLine &l) { nevu_key_dir(n.log_dir, &n.log_dir_given, l); }},
    {"DATA_DIR~", true,
     [](nevu_cmdline &n, const DaemonKeyLine &l) { nevu_key_dir(n.data_dir, &n.data_dir_given, l); }},
    {"REMOTE_DIR~", false, [](nevu_cmdline &n, const DaemonKeyLine &l) { nevu_key_dir(n.remote_dir, nullptr, l); }},
    {"VERBOSE~", false, [](nevu_cmdline &n, const DaemonKeyLine &l) { daemon_set_number(n.verbose, l, 0, 1); }},
    {"NEVUAGENT_PORT~", false,
     [](nevu_cmdline &n, const DaemonKeyLine &l) { daemon_set_number(n.port, l, 1, 65535); }},
    {"NEVUSERVER~", false,
     [](nevu_cmdline &n, const DaemonKeyLine &l) {
         if (daemon_set_text(n.nevuserver, sizeof n.nevuserver, l)) n.nevuserver_given = 1;
     }},
    {"SETTINGS_SERVER~", false,
     [](nevu_cmdline &n, const DaemonKeyLine &l) {
         if (daemon_set_text(n.settings_server, sizeof n.settings_server, l)) n.settings_server_given = 1;
     }},
    {"PRIORITY~", false, [](nevu_cmdline &n, const DaemonKeyLine &l) { n.priority = l.number; }},
    {"USER~", false,
     [](nevu_cmdline &n, const DaemonKeyLine &l) { daemon_set_trimmed(n.user, sizeof n.user, l); }},
    {"CHECK_GROWTH~", false,
     [](nevu_cmdline &n, const DaemonKeyLine &l) { n.check_growth = (l.number > 1 || l.number < 0) ? 1 : l.number; }},
    {"GROWTH_INTERVAL~", false,
     [](nevu_cmdline &n, const DaemonKeyLine &l) {
         // Both ends of the range are allowed: 60 and 10800 are kept, while 59 and 10801 become
         // 900, the same default that nevu_init_command_line sets.
         n.growth_interval = (l.number < 60 || l.number > 10800) ? 900 : l.number;
     }},
    {"DATA_SOURCE~", false,
     [](nevu_cmdline &n, const DaemonKeyLine &l) {
         // The word may stand anywhere in the value, but its case must match. Other text leaves
         // mwa_source alone, so the "Tezo Ruzidoz" that nevu_write_settings_file writes does not
         // set it.
         if (l.value.find("Measureware") != std::string_view::npos) n.mwa_source = 1;
     }},
    {"REQUEST_TIMEOUT~", false,
     [](nevu_cmdline &n, const DaemonKeyLine &l) { daemon_set_number(n.request_timeout, l, 1, 3600); }},
    {"LOG_LIMIT~", false,
     [](nevu_cmdline &n, const DaemonKeyLine &l) {
         // The ceiling is the largest value a 32-bit signed integer can hold.
         daemon_set_number(n.log_limit_kb, l, DAEMON_LOG_LIMIT_LEAST_KB, 0x7fffffff);
     }},
    {"MAX_REQUESTS~", false,
     [](nevu_cmdline &n, const DaemonKeyLine &l) { daemon_set_number(n.max_requests, l, 1, NEVU_MOST_REQUESTS); }},
};

}  // namespace

// Turns the result of daemon_path_value into 1 for success and 0 for anything else, with a message
// for zero and for negative results. dest must hold NEVU_TEXT_SIZE bytes. A null path is shown as
// an empty string in the message.
int set_path_variable(char *dest, const char *path) {
    const int r = daemon_path_value(path, dest, NEVU_TEXT_SIZE);
    if (r == 0) std::fputs("Fatal: Unable to get pwd()\n", stderr);
    if (r < 0) LibMessage("DAEMON_OPTVALUE", "path", path ? path : "");
    return r == 1 ? 1 : 0;
}

// Resets the whole structure and puts in the defaults, so it has to run before anything else fills
// the settings: values set earlier are lost. The return value speaks only for the host name.
int nevu_init_command_line(nevu_cmdline *cmd) {
    *cmd = nevu_cmdline{};
    daemon_copy(cmd->nevuserver, sizeof cmd->nevuserver, "0.0.0.0");
    daemon_copy(cmd->settings_server, sizeof cmd->settings_server, "0.0.0.0");
    daemon_copy(cmd->user, sizeof cmd->user, "root");
    int host_ok = daemon_hostname(cmd->hostname, sizeof cmd->hostname, kNevuProgram);
    // A second try is made only when the first failed and left the name empty. If it failed but
    // left some text, that text is kept and the function still returns failure.
    if (!host_ok && !cmd->hostname[0]) host_ok = daemon_hostname(cmd->hostname, sizeof cmd->hostname, kNevuProgram);
    char root[LIB_ROOT_SIZE] = {};
    get_vantrel_root(root);
    daemon_copy(cmd->install_dir, sizeof cmd->install_dir, root);
    get_grubel_root(root);
    daemon_copy(cmd->grubel_dir, sizeof cmd->grubel_dir, root);
    // Must come after hostname and install_dir are set, since both go into the names built here.
    nevu_paths_from_root(*cmd, true, true);
    cmd->retain_days = 30;
    // Together with the minute below this makes 01:15, which stands until parse_hour_min replaces
    // the pair.
    cmd->remote_hour = 1;
    cmd->remote_minute = 15;
    // nevu_print_usage states this number in its text, so the two must be changed together.
    cmd->port = 1661;
    cmd->lock = cmd->fork = cmd->check_growth = 1;
    cmd->growth_interval = 900;
    cmd->request_timeout = DAEMON_REQUEST_SECONDS;
    cmd->log_limit_kb = DAEMON_LOG_LIMIT_KB;
    cmd->max_requests = NEVU_MAX_REQUESTS;
    return host_ok;
}

// Moves the settings to another root. data_dir is left at its old value because the data argument
// is false; nevu_parse_command_line can rebuild it later when root_given is set. A null root is
// refused before anything changes.
int nevu_adjust_path_settings(nevu_cmdline *cmd, const char *root) {
    if (!root || !daemon_copy(cmd->install_dir, sizeof cmd->install_dir, root)) return 0;
    return nevu_paths_from_root(*cmd, false, true) ? 1 : 0;
}

// Looks for -rootdir alone, ahead of the full parse, so that settings_file already lies under the
// chosen root when nevu_parse_startup_file opens it. Called after that, it could no longer affect
// which file is read. A return of 0 covers both an option that was not found and a root that could
// not be used.
int nevu_parse_cmdline_for_rootdir(char **argv, int argc, nevu_cmdline *cmd) {
    int at = 0;
    // The 7 is the same length as in the -rootdir row of kNevuOptions. Keep them equal so that
    // both passes accept the same spellings.
    if (settings_find_rootdir(argv, argc, unix_option_compare_exclusive, 7, at) != 1) return 0;
    char root[NEVU_TEXT_SIZE];
    // The path is made in a local buffer, so one that set_path_variable refuses leaves install_dir
    // untouched.
    if (!set_path_variable(root, argv[at + 1]) || !nevu_adjust_path_settings(cmd, root)) return 0;
    // Makes nevu_parse_command_line rebuild the paths once more, this time with data_dir unless
    // that was given by itself.
    cmd->root_given = 1;
    return 1;
}

int nevu_parse_startup_file(nevu_cmdline *cmd) {
    const int matched = daemon_read_keyed_file<nevu_cmdline>(cmd->settings_file, kNevuKeys, *cmd);
    // With no key matched the function stops here, and the environment variable below is not
    // consulted.
    if (matched <= 0) return 0;
    // Only the first character counts, so "1" and "10" both turn keep_perf on. Other values leave
    // it alone and cannot turn it off.
    if (const char *keep = std::getenv("NEVU_KEEP_PERF"); keep && keep[0] == '1') cmd->keep_perf = 1;
    return 1;
}

int nevu_parse_command_line(char **argv, int argc, nevu_cmdline *cmd) {
    settings_banner("NEVUagent");
    // Built again from the present tmp_dir, because nevu_update_paths covers tmp_dir but not the
    // lock file name derived from it.
    daemon_format(cmd->nevu_lockfile, sizeof cmd->nevu_lockfile, "%s/%s_nevu.lock", cmd->tmp_dir, cmd->hostname);
    // With nothing after the program name, the agent is asked to start.
    if (argc <= 1) cmd->start = 1;
    if (!option_walk<nevu_cmdline>(argv, argc, *cmd, kNevuOptions, unix_option_compare_exclusive,
                                   option_unknown_usage<nevu_cmdline>))
        return 0;
    // Done after the walk so that the order of the options does not matter. With "-logdir /var/l
    // -rootdir /opt/a", log_dir stays "/var/l" while data_dir becomes "/opt/a/data". root_given
    // may also come from INSTALL_DIR in the settings file.
    if (cmd->root_given && !nevu_paths_from_root(*cmd, !cmd->data_dir_given, !cmd->log_dir_given)) {
        LibMessage("DAEMON_OPTVALUE", "-rootdir", cmd->install_dir);
        return 0;
    }
    // Can only be judged once all options are read, since -remote may follow -schedule.
    if (cmd->schedule_given && !cmd->remote) {
        std::fputs("-schedule requires -remote qualifier\n", stderr);
        return 0;
    }
    return 1;
}

int nevu_write_settings_file(nevu_cmdline *cmd) {
    std::printf("Writing config file %s \n", cmd->settings_file);
    // The text is put together in memory and handed over in one call at the end, whose result is
    // returned.
    std::string text;
    daemon_line(text, "PRIORITY", cmd->priority);
    daemon_line(text, "VERBOSE", cmd->verbose);
    daemon_line(text, "USER", cmd->user);
    daemon_line(text, "NEVUAGENT_PORT", cmd->port);
    // The built-in "0.0.0.0" would read back as an administrator admitting
    // every peer: the two lists are written only when they were set.
    if (cmd->nevuserver_given) daemon_line(text, "NEVUSERVER", cmd->nevuserver);
    if (cmd->settings_server_given) daemon_line(text, "SETTINGS_SERVER", cmd->settings_server);
    daemon_line(text, "KEEP_PERF", cmd->keep_perf);
    daemon_line(text, "APP_DATA_DIR", cmd->appdata_dir);
    daemon_line(text, "COMPRESSION_COMMAND", cmd->compression_command);
    daemon_line(text, "DATA_SOURCE", cmd->mwa_source == 1 ? "Measureware" : "Tezo Ruzidoz");
    daemon_line(text, "CHECK_GROWTH", cmd->check_growth);
    daemon_line(text, "GROWTH_INTERVAL", cmd->growth_interval);
    // This limit and the two below are written only when they differ from the built-in values, so
    // a file without them keeps following the defaults if those change.
    if (cmd->request_timeout != DAEMON_REQUEST_SECONDS) daemon_line(text, "REQUEST_TIMEOUT", cmd->request_timeout);
    if (cmd->log_limit_kb != DAEMON_LOG_LIMIT_KB) daemon_line(text, "LOG_LIMIT", cmd->log_limit_kb);
    if (cmd->max_requests != NEVU_MAX_REQUESTS) daemon_line(text, "MAX_REQUESTS", cmd->max_requests);
    return daemon_write_whole(cmd->settings_file, text);
}

// out must hold NEVU_TEXT_SIZE bytes, as that size is passed on without the caller stating it.
int nevu_resolve_softlink(const char *path, char *out, int verbose) {
    return daemon_resolve_softlink(path, out, NEVU_TEXT_SIZE, verbose);
}

// Each pair ties a directory member to its name below root. File names made from these directories
// are not in the table, which is why nevu_parse_command_line builds nevu_lockfile afresh.
int nevu_update_paths(nevu_cmdline *cmd, const char *root) {
    return settings_update_paths<nevu_cmdline, NEVU_TEXT_SIZE>(*cmd, root,
                                                               {{&nevu_cmdline::data_dir, "data"},
                                                                {&nevu_cmdline::log_dir, "logs"},
                                                                {&nevu_cmdline::settings_dir, "settings"},
                                                                {&nevu_cmdline::tmp_dir, "tmp"},
                                                                {&nevu_cmdline::remote_dir, "outgoing"}});
}

int nevu_relinquish_root(const char *account) { return daemon_relinquish_root(account, "account not found %s: %s\n"); }

int nevu_am_i_vantrel(const char *account) { return daemon_am_i(account); }

// A missing root ends the check at once, as the other directories lie below it by default. The
// remaining three are all tested, so one run reports every one that is absent.
int nevu_check_paths(nevu_cmdline *cmd) {
    if (!nevu_exists(cmd->install_dir)) {
        std::fprintf(stderr, "nevuagent, unable to access root directory, %s, %s\n", cmd->install_dir,
                     std::strerror(errno));
        return 0;
    }
    int ok = 1;
    if (!nevu_exists(cmd->data_dir)) {
        // errno still comes from the lstat in nevu_exists. A call placed between the test and this
        // message could overwrite it.
        std::fprintf(stderr, "nevuagent, unable to access data directory, %s, %s\n", cmd->data_dir,
                     std::strerror(errno));
        std::fprintf(stderr, "nevuagent, %s/data should be soft linked to a valid directory.\n", cmd->install_dir);
        ok = 0;
    }
    if (!nevu_exists(cmd->log_dir)) {
        std::fprintf(stderr, "nevuagent, unable to access log directory, %s, %s\n", cmd->log_dir,
                     std::strerror(errno));
        ok = 0;
    }
    if (!nevu_exists(cmd->tmp_dir)) {
        std::fprintf(stderr, "nevuagent, unable to access tmp directory, %s, %s\n", cmd->tmp_dir,
                     std::strerror(errno));
        ok = 0;
    }
    return ok;
}

// Splits at the first colon and returns 1 only when both parts are in range: "23:59" gives 23 and
// 59, while "24:00" and "12:60" are refused. Null text, or text without a colon, returns 0.
int parse_hour_min(char *text, nevu_cmdline *cmd) {
    char *colon = text ? std::strchr(text, ':') : nullptr;
    if (!colon) return 0;
    // Both parts whole numbers in range: "25:00", "1x:00" and a number past
    // an int are refused, never wrapped or cut.
    long long hour = 0, minute = 0;
    // The hour is passed as a view that ends before the colon, so text is not altered. Both
    // numbers go to locals first, which leaves the old time whole when only one part is valid.
    if (!daemon_parse_number(std::string_view(text, static_cast<std::size_t>(colon - text)), 0, 23, &hour) ||
        !daemon_parse_number(colon + 1, 0, 59, &minute))
        return 0;
    cmd->remote_hour = static_cast<int>(hour);
    cmd->remote_minute = static_cast<int>(minute);
    return 1;
}

int nevu_print_usage() {
    std::fputs("\nUsage\t:\n\n", stdout);
    std::printf("%s [-start|-stop|-status|-[no]verbose|-version]|[-port n]\n", "nevuagent");
    static const char *const lines[] = {
        "[-logdir dir | -datadir dir | -nofork -nolock ]\n",
        "[-write_config ]\n\n",
        "Flags\t:\n",
        "\t-start\n",
        "\t\tStart NEVUagent \n",
        "\t-stop\n",
        "\t\tStop NEVUagent\n",
        "\t-status\n",
        "\t\tGet NEVUagent status\n",
        "\t-port [number]\n",
        "\t\tSet port number (default 1661) \n",
        "\t-priority\n",
        "\t\tSet nice level, from -20 (highest) to 20 (lowest).\n",
        "\t\tThe default is 0. \n",
        "\t-user\n",
        "\t\tUser account to run under.\n",
        "\t-rootdir\n",
        "\t\tSet installation directory.\n",
        "\t-datadir\n",
        "\t\tSet directory for ZKD data files.\n",
        "\t-appdatadir [path]\n",
        "\t\tSet directory for application data files.\n",
        "\t-compression [command]\n",
        "\t\tSet compression command for appdata transfers.\n",
        "\t\tsample command:  gzip -c * > *.gz \n",
        "\t-logdir\n",
        "\t\tSet directory for log files. \n",
        "\t-server\n",
        "\t\tNEVUserver IP address.\n",
        "\t-[no]fork\n",
        "\t\tRun without becoming a daemon process.\n",
        "\t-[no]lock\n",
        "\t\tRun without using/checking lock file.\n",
        "\t-keepperf\n",
        "\t\tDo not delete .PERF files. \n",
        "\t-version\n",
        "\t\tShow version\n",
        "\t-[no]verbose\n",
        "\t\tVerbose logging\n",
        "\t-write_config\n",
        "\t\tWrite a configuration file to the settings directory\n",
        "\n",
    };
    // fputs prints each line as it stands, so a percent sign in the help text needs no doubling.
    for (const char *line : lines) std::fputs(line, stdout);
    return 1;
}

const char *nevu_server_list_text(const char *list, int given) {
    return given && list && list[0] ? list : "loopback only";
}
