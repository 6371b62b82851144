// The real-time agent's settings: defaults, command line, settings file,
// paths.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "daemon_rules.h"
#include "daemon_settings.h"
#include "lib_message.h"
#include "lib_root.h"
#include "option_table.h"
#include "rta_start.h"

namespace {

// Builds the real-time agent's settings record from built-in defaults, the settings file and the
// command line, and writes a settings file back. rta_init_command_line comes first because it
// resets the record. rta_parse_cmdline_for_rootdir must precede rta_parse_startup_file, since the
// settings file's path hangs on the root. rta_parse_command_line belongs after both, so that
// options override the file, and it then rebuilds the paths that depend on them. Options and file
// keys are tables of small functions that write into the record, and the *_given flags tell the
// later path building which directories to leave alone.
constexpr const char *kRtaProgram = "nevurta";

// Both names are built from log_dir, hostname and today's date, so this has to run again whenever
// log_dir changes. If the first name cannot be formed, the second is not attempted and keeps its
// old text.
bool rta_log_names(rta_cmdline &cmd) {
    const std::string today = daemon_today();
    return daemon_format(cmd.logfile, sizeof cmd.logfile, "%s/rta_%s_%s.log", cmd.log_dir, cmd.hostname,
                         today.c_str()) &&
           daemon_format(cmd.logfile2, sizeof cmd.logfile2, "%s/rta_java_%s_%s.log", cmd.log_dir, cmd.hostname,
                         today.c_str());
}

// Derives the directories and files below install_dir, which must be set already, as must
// hostname. With data or logs false, that directory keeps its value, which is how one named
// explicitly survives a change of root. With root /opt/x and host h1, the settings file is
// /opt/x/settings/rta_h1.config and the lock file /opt/x/tmp/h1_rtdc.lock.
bool rta_paths_from_root(rta_cmdline &cmd, bool data, bool logs) {
    const char *root = cmd.install_dir;
    bool ok = true;
    if (data) ok &= daemon_format(cmd.data_dir, sizeof cmd.data_dir, "%s/data", root);
    if (logs) ok &= daemon_format(cmd.log_dir, sizeof cmd.log_dir, "%s/logs", root);
    ok &= daemon_format(cmd.bin_dir, sizeof cmd.bin_dir, "%s/bin", root);
    ok &= daemon_format(cmd.tmp_dir, sizeof cmd.tmp_dir, "%s/tmp", root);
    ok &= daemon_format(cmd.settings_dir, sizeof cmd.settings_dir, "%s/settings", root);
    // This path and the lock file's are built on settings_dir and tmp_dir, so the lines that set
    // those two must stay above. A failure does not stop the sequence: ok remembers it and the
    // remaining paths are still formed.
    ok &= daemon_format(cmd.settings_file, sizeof cmd.settings_file, "%s/rta_%s.config", cmd.settings_dir,
                        cmd.hostname);
    ok &= daemon_format(cmd.lockfile, sizeof cmd.lockfile, "%s/%s_rtdc.lock", cmd.tmp_dir, cmd.hostname);
    return ok;
}

// Touches the seven class flags only; processes and collect_all are separate fields that callers
// set themselves.
void rta_set_classes(rta_cmdline &cmd, int value) {
    cmd.cpu = cmd.processor = cmd.disk = cmd.memory = cmd.process = cmd.network = cmd.filesys = value;
}

// ---- Options ----------------------------------------------------------------------

// Rows without a flag are all (1) and noall (0).
constexpr CollectWord<rta_cmdline> kRtaWords[] = {
    {"all", 2, nullptr, 1},
    {"noall", 3, nullptr, 0},
    {"nocpu", 4, &rta_cmdline::cpu, 0},
    {"cpu", 2, &rta_cmdline::cpu, 1},
    {"net", 2, &rta_cmdline::network, 1},
    {"nonet", 3, &rta_cmdline::network, 0},
    {"disk", 3, &rta_cmdline::disk, 1},
    {"nodisk", 4, &rta_cmdline::disk, 0},
    {"process", 3, &rta_cmdline::process, 1},
    {"noprocess", 5, &rta_cmdline::process, 0},
    {"processor", 7, &rta_cmdline::processor, 1},
    {"noprocessor", 9, &rta_cmdline::processor, 0},
    {"vm", 1, &rta_cmdline::memory, 1},
    {"novm", 3, &rta_cmdline::memory, 0},
    {"fs", 1, &rta_cmdline::filesys, 1},
    {"nofs", 3, &rta_cmdline::filesys, 0},
};

// Applies one word of a -collect list. A word with a flag changes that class alone, while all and
// noall overwrite the seven classes, so order counts: noall and then cpu leaves just cpu at 1, but
// cpu and then noall leaves none. An unknown word is reported and answers false.
bool rta_collect_word(rta_cmdline &cmd, const std::string &word) {
    const auto *w = collect_find<rta_cmdline>(kRtaWords, unix_option_compare_exclusive, word);
    if (!w) {
        std::printf("Invalid argument for -collect option: %s\n", word.c_str());
        return false;
    }
    if (w->flag) {
        cmd.*(w->flag) = w->value;
    } else {
        if (!w->value) cmd.collect_all = 0;
        rta_set_classes(cmd, w->value);
    }
    return true;
}

// Shared by the options that take a directory. dest must have room for RTA_TEXT_SIZE bytes, since
// that size is passed on whatever the caller's array is. A following argument that begins with '-'
// counts as a missing value. given is set here only once the path has been accepted; a failure
// answers 0, which ends the parse, and usage is raised for a missing or rejected value when the
// caller asks for it.
int rta_opt_path(rta_cmdline &cmd, OptionCursor &c, char *dest, int &given, const char *missing,
                 const char *no_pwd, bool usage_on_missing) {
    const char *value = c.value_or_say(true, missing);
    if (!value) {
        if (usage_on_missing) cmd.usage = 1;
        return 0;
    }
    const int r = daemon_path_value(value, dest, RTA_TEXT_SIZE);
    if (r == 0) std::fputs(no_pwd, stderr);
    if (r < 0) {
        // The cursor has already moved on to the value, so index - 1 is the option as the user
        // typed it.
        LibMessage("DAEMON_OPTVALUE", c.argv[c.index - 1], value);
        if (usage_on_missing) cmd.usage = 1;
    }
    if (r != 1) return 0;
    given = 1;
    return 1;
}

using RtaRow = OptionRow<rta_cmdline>;

// option_walk gives an argument to the first row that matches, so order matters where one name
// begins another, as -port does -port_rtdc. The lambdas capture nothing, which lets them convert
// to the row's plain function pointer; all they change must be reached through the record or the
// cursor. -purge is accepted and changes nothing.
const RtaRow kRtaOptions[] = {
    {"-collect", 4, [](rta_cmdline &r, OptionCursor &c) { return collect_list<rta_cmdline>(r, c, rta_collect_word); }},
    {"-status", 4, [](rta_cmdline &r, OptionCursor &) { return option_flag(r.status, 1); }},
    {"-start", 4, [](rta_cmdline &r, OptionCursor &) { return option_flag(r.start, 1); }},
    {"-stop", 3, [](rta_cmdline &r, OptionCursor &) { return option_flag(r.stop, 1); }},
    {"-version", 4, [](rta_cmdline &r, OptionCursor &) { return option_flag(r.version, 1); }},
    {"-fork", 4, [](rta_cmdline &r, OptionCursor &) { return option_flag(r.fork, 1); }},
    {"-nofork", 6, [](rta_cmdline &r, OptionCursor &) { return option_flag(r.fork, 0); }},
    {"-lock", 4, [](rta_cmdline &r, OptionCursor &) { return option_flag(r.lock, 1); }},
    {"-nolock", 6, [](rta_cmdline &r, OptionCursor &) { return option_flag(r.lock, 0); }},
    {"-write_config", 10, [](rta_cmdline &r, OptionCursor &) { return option_flag(r.write_config, 1); }},
    {"-update", 6,
     [](rta_cmdline &r, OptionCursor &c) {
         // The text goes into install_dir as given, without the path handling of -rootdir, and
         // root_given stays unset. The parse therefore does not rebuild the other directories from
         // it.
         const char *value = c.value_or_say(false, "-update option requires an argument\n");
         if (!value || !option_store_text(r.install_dir, sizeof r.install_dir, "-update", value)) return 0;
         r.update = 1;
         return 1;
     }},
    {"-rootdir", 4,
     [](rta_cmdline &r, OptionCursor &c) {
         return rta_opt_path(r, c, r.install_dir, r.root_given, "-rootdir option requires an argument\n",
                             "nevurta, fatal: Unable to get pwd()\n", true);
     }},
    {"-datadir", 7,
     [](rta_cmdline &r, OptionCursor &c) {
         return rta_opt_path(r, c, r.data_dir, r.data_dir_given, "-datadir option requires an argument\n",
                             "Fatal: Unable to get pwd()\n", true);
     }},
    {"-logdir", 5,
     [](rta_cmdline &r, OptionCursor &c) {
         r.log_dir_given = 1;
         return rta_opt_path(r, c, r.log_dir, r.log_dir_given, "-logdir option requires an argument\n",
                             "Fatal: Unable to get pwd()\n", false);
     }},
    {"-priority", 6,
     [](rta_cmdline &r, OptionCursor &c) {
         // Setting the priority also asks for a start, as -verbose and -noverbose do, so no
         // separate -start is needed.
         r.start = 1;
         // Passing false lets a value begin with '-': priorities may be negative, and -5 would
         // otherwise be taken for a missing argument.
         const char *value = c.value_or_say(false, "-priority option requires an argument\n");
         if (!value) return 0;
         r.priority = std::atoi(value);
         return 1;
     }},
    {"-user", 4,
     [](rta_cmdline &r, OptionCursor &c) {
         const char *value = c.value_or_say(false, "-user option requires an argument\n");
         return value ? option_store_text(r.user, sizeof r.user, "-user", value) : 0;
     }},
    {"-verbose", 4,
     [](rta_cmdline &r, OptionCursor &) {
         r.start = 1;
         return option_flag(r.verbose, 1);
     }},
    {"-noverbose", 6,
     [](rta_cmdline &r, OptionCursor &) {
         r.start = 1;
         return option_flag(r.verbose, 0);
     }},
    {"-port", 4, [](rta_cmdline &r, OptionCursor &c) { return option_port(c, r.start, r.port, "-port"); }},
    {"-port_rtdc", 8,
     [](rta_cmdline &r, OptionCursor &c) { return option_port(c, r.start, r.data_port, "-port_rtdc"); }},
    {"-scan", 4,
     [](rta_cmdline &r, OptionCursor &c) {
         const char *value = c.value_or_say(false, "-scan option requires an argument\n");
         if (!value) return 0;
         const int seconds = std::atoi(value);
         // atoi yields 0 for text with no leading number, so this one test turns away "abc" as
         // well as 0 and -3. The value may begin with '-' so that -3 is reported as a bad value
         // and not as a missing one.
         if (seconds < 1) {
             LibMessage("DAEMON_OPTVALUE", "-scan", value);
             return 0;
         }
         r.scan_rate = seconds;
         return 1;
     }},
    {"-collectprocess", 8,
     [](rta_cmdline &r, OptionCursor &) {
         // processes is the setting that rta_write_settings_file saves, and process is the class
         // flag. This option and its opposite change both, whereas the process word of -collect
         // changes the class flag alone.
         r.processes = 1;
         return option_flag(r.process, 1);
     }},
    {"-nocollectprocess", 10,
     [](rta_cmdline &r, OptionCursor &) {
         r.processes = 0;
         return option_flag(r.process, 0);
     }},
    {"-noalert", 6, [](rta_cmdline &r, OptionCursor &) { return option_flag(r.alerts, 0); }},
    {"-alert", 5, [](rta_cmdline &r, OptionCursor &) { return option_flag(r.alerts, 1); }},
    {"-purge", 4, [](rta_cmdline &, OptionCursor &) { return 1; }},
};

// ---- Settings file --------------------------------------------------------------

using RtaKey = DaemonKey<rta_cmdline>;

// One row for each key the settings file may hold. Number rows pass their permitted range to
// daemon_set_number, except ALERTS~ and PRIORITY~, which store the number unchecked;
// rta_parse_startup_file checks ALERTS~ after the whole file has been read.
const RtaKey kRtaKeys[] = {
    {"INSTALL_DIR~", false,
     [](rta_cmdline &r, const DaemonKeyLine &l) { daemon_set_text(r.install_dir, sizeof r.install_dir, l); }},
    {"LOG_DIR~", false,
     [](rta_cmdline &r, const DaemonKeyLine &l) {
         // Marking the directory as given stops a -rootdir on the command line from replacing it
         // with the logs directory below the new root. DATA_DIR~ does the same for data.
         if (daemon_set_text(r.log_dir, sizeof r.log_dir, l)) r.log_dir_given = 1;
     }},
    {"DATA_DIR~", false,
     [](rta_cmdline &r, const DaemonKeyLine &l) {
         if (daemon_set_text(r.data_dir, sizeof r.data_dir, l)) r.data_dir_given = 1;
     }},
    {"VERBOSE~", false, [](rta_cmdline &r, const DaemonKeyLine &l) { daemon_set_number(r.verbose, l, 0, 1); }},
    {"RTA_PORT~", false, [](rta_cmdline &r, const DaemonKeyLine &l) { daemon_set_number(r.port, l, 1, 65535); }},
    {"PROCESSES~", false,
     [](rta_cmdline &r, const DaemonKeyLine &l) {
         // The class flag follows the setting only when the number was accepted; otherwise process
         // keeps its earlier value.
         if (daemon_set_number(r.processes, l, 0, 1)) r.process = r.processes;
     }},
    {"ALERTS~", false, [](rta_cmdline &r, const DaemonKeyLine &l) { r.alerts = l.number; }},
    {"SCAN_RATE~", false,
     [](rta_cmdline &r, const DaemonKeyLine &l) { daemon_set_number(r.scan_rate, l, 1, 0x7fffffff); }},
    {"PRIORITY~", false,
     [](rta_cmdline &r, const DaemonKeyLine &l) {
         r.priority = l.number;
         // Records that the priority came from the settings file; the -priority option does not
         // set this flag.
         r.priority_given = 1;
     }},
    {"IDLE_TIMEOUT~", false,
     [](rta_cmdline &r, const DaemonKeyLine &l) { daemon_set_number(r.idle_timeout, l, 1, 3600); }},
    {"REQUEST_TIMEOUT~", false,
     [](rta_cmdline &r, const DaemonKeyLine &l) { daemon_set_number(r.request_timeout, l, 1, 3600); }},
    {"LOG_LIMIT~", false,
     [](rta_cmdline &r, const DaemonKeyLine &l) {
         daemon_set_number(r.log_limit_kb, l, DAEMON_LOG_LIMIT_LEAST_KB, 0x7fffffff);
     }},
    {"USER~", false,
     [](rta_cmdline &r, const DaemonKeyLine &l) { daemon_set_trimmed(r.user, sizeof r.user, l); }},
};

}  // namespace

// Clears the whole record before filling it, so anything stored earlier is lost. The host name is
// fetched before the paths because the settings, lock and log file names contain it. The answer is
// the host name's result alone, and the remaining defaults are filled in even when that failed.
int rta_init_command_line(rta_cmdline *cmd) {
    *cmd = rta_cmdline{};
    daemon_copy(cmd->server_addr, sizeof cmd->server_addr, "0.0.0.0");
    const int host_ok = daemon_hostname(cmd->hostname, sizeof cmd->hostname, kRtaProgram);
    char root[LIB_ROOT_SIZE] = {};
    get_vantrel_root(root);
    // install_dir has to be in place before the next call, which derives the other directories
    // from it.
    daemon_copy(cmd->install_dir, sizeof cmd->install_dir, root);
    rta_paths_from_root(*cmd, true, true);
    rta_log_names(*cmd);
    cmd->collect_all = 1;
    rta_set_classes(*cmd, 1);
    // Must follow rta_set_classes, which has just switched this class on: by default all classes
    // but process are collected.
    cmd->process = 0;
    cmd->priority = -5;
    daemon_copy(cmd->user, sizeof cmd->user, "root");
    cmd->port = 2101;
    cmd->data_port = 2102;
    cmd->lock = cmd->fork = 1;
    cmd->alerts = 1;
    cmd->scan_rate = 2;
    cmd->idle_timeout = DAEMON_IDLE_SECONDS;
    cmd->request_timeout = DAEMON_REQUEST_SECONDS;
    cmd->log_limit_kb = DAEMON_LOG_LIMIT_KB;
    return host_ok;
}

// Moves the record to another root but leaves data_dir as it was, and the log file names too.
// rta_parse_command_line brings both up to date once the options are known. A null root answers 0
// with nothing changed.
int rta_adjust_path_settings(rta_cmdline *cmd, const char *root) {
    if (!root || !daemon_copy(cmd->install_dir, sizeof cmd->install_dir, root)) return 0;
    return rta_paths_from_root(*cmd, false, true) ? 1 : 0;
}

// Looks ahead for -rootdir alone, so that settings_file points below the right root before the
// file is read. The later full parse meets the option again and stores it once more. 0 covers both
// an absent option and a path that was refused.
int rta_parse_cmdline_for_rootdir(char **argv, int argc, rta_cmdline *cmd) {
    int at = 0;
    if (settings_find_rootdir(argv, argc, unix_option_compare_exclusive, 4, at) != 1) return 0;
    char root[RTA_TEXT_SIZE];
    const int r = daemon_path_value(argv[at + 1], root, sizeof root);
    if (r == 0) std::fputs("nevurta, fatal: Unable to get pwd()\n", stderr);
    if (r < 0) LibMessage("DAEMON_OPTVALUE", argv[at], argv[at + 1]);
    if (r != 1 || !rta_adjust_path_settings(cmd, root)) return 0;
    // Set only after the new paths were formed, since this flag makes rta_parse_command_line
    // rebuild them.
    cmd->root_given = 1;
    return 1;
}

int rta_parse_startup_file(rta_cmdline *cmd) {
    const int matched = daemon_read_keyed_file<rta_cmdline>(cmd->settings_file, kRtaKeys, *cmd);
    // A file in which no key was recognised is answered like one that could not be read, with 0.
    if (matched <= 0) return 0;
    // The ALERTS~ row stores any number, so a value such as 2 is caught here, reported and
    // replaced by 1, and the parse still succeeds.
    if (cmd->alerts != 0 && cmd->alerts != 1) {
        std::fputs("ALERTS setting must be either 1 or 0 \n", stdout);
        cmd->alerts = 1;
    }
    return 1;
}

// With no arguments at all, the agent is asked to start. An argument that a row refuses ends the
// walk at once, but the changes made by the arguments before it stay in the record.
int rta_parse_command_line(char **argv, int argc, rta_cmdline *cmd) {
    settings_banner(kRtaProgram);
    if (argc <= 1) cmd->start = 1;
    if (!option_walk<rta_cmdline>(argv, argc, *cmd, kRtaOptions, unix_option_compare_exclusive,
                                  option_unknown_usage<rta_cmdline>))
        return 0;
    // Waits until the walk is over so that the order of the options does not matter. With -logdir
    // /var/l and -rootdir /opt/x, in either order, data_dir becomes /opt/x/data while log_dir
    // stays /var/l.
    if (cmd->root_given && !rta_paths_from_root(*cmd, !cmd->data_dir_given, !cmd->log_dir_given)) {
        LibMessage("DAEMON_OPTVALUE", "-rootdir", cmd->install_dir);
        return 0;
    }
    // The log names made with the defaults still point into the old directory, so they are formed
    // again here. log_dir_given may also come from LOG_DIR~ in the settings file, which this
    // therefore covers too.
    if ((cmd->root_given || cmd->log_dir_given) && !rta_log_names(*cmd)) {
        LibMessage("DAEMON_OPTVALUE", "-logdir", cmd->log_dir);
        return 0;
    }
    return 1;
}

// The whole text is put together in memory before anything is written, and the answer is that of
// the write. The directories are not among the settings saved.
int rta_write_settings_file(rta_cmdline *cmd) {
    char path[RTA_TEXT_SIZE];
    if (!daemon_format(path, sizeof path, "%s/rta_%s.config", cmd->settings_dir, cmd->hostname)) return 0;
    std::printf("Writing config file %s \n", path);
    std::string text;
    daemon_line(text, "PRIORITY", cmd->priority);
    daemon_line(text, "VERBOSE", cmd->verbose);
    daemon_line(text, "USER", cmd->user);
    daemon_line(text, "RTA_PORT", cmd->port);
    daemon_line(text, "SCAN_RATE", cmd->scan_rate);
    daemon_line(text, "ALERTS", cmd->alerts);
    daemon_line(text, "PROCESSES", cmd->processes);
    // These three limits are saved only when they differ from the built-in values, so an untouched
    // one goes on following the default.
    if (cmd->idle_timeout != DAEMON_IDLE_SECONDS) daemon_line(text, "IDLE_TIMEOUT", cmd->idle_timeout);
    if (cmd->request_timeout != DAEMON_REQUEST_SECONDS) daemon_line(text, "REQUEST_TIMEOUT", cmd->request_timeout);
    if (cmd->log_limit_kb != DAEMON_LOG_LIMIT_KB) daemon_line(text, "LOG_LIMIT", cmd->log_limit_kb);
    return daemon_write_whole(path, text);
}

// out must have room for RTA_TEXT_SIZE bytes, the size passed on here.
int rta_resolve_softlink(const char *path, char *out, int verbose) {
    return daemon_resolve_softlink(path, out, RTA_TEXT_SIZE, verbose);
}

// Names the two directories concerned and their subdirectory names below root. Another can be
// added to the list only if it is a char array of RTA_TEXT_SIZE, because the member pointer's type
// includes the size.
int rta_update_paths(rta_cmdline *cmd, const char *root) {
    return settings_update_paths<rta_cmdline, RTA_TEXT_SIZE>(
        *cmd, root, {{&rta_cmdline::data_dir, "data"}, {&rta_cmdline::log_dir, "logs"}});
}

int rta_relinquish_root(const char *account) {
    return daemon_relinquish_root(account, "nevurta, unable to change account to  %s, %s\n");
}

int rta_am_i_vantrel(const char *account) { return daemon_am_i(account); }

int rta_print_usage() {
    const char *p = kRtaProgram;
    std::fputs("\nUsage\t:\n\n", stdout);
    std::printf("%s [-start|-stop|-status|-[no]verbose|-version]|[-port n]\n", p);
    std::fputs("[-logdir dir |  -nofork -nolock ]\n\n", stdout);
    std::fputs("Flags\t:\n", stdout);
    std::fputs("\t-start\n", stdout);
    std::printf("\t\tStart %s \n", p);
    std::fputs("\t-stop\n", stdout);
    std::printf("\t\tStop %s\n", p);
    std::fputs("\t-status\n", stdout);
    std::printf("\t\tGet %s status\n", p);
    // Port 2101 and the scan rate of 2 seconds are typed into this text and not read from the
    // record, so a change to those defaults in rta_init_command_line has to be repeated here.
    static const char *const lines[] = {
        "\t-port [number]\n",
        "\t\tSet port number (default 2101) \n",
        "\t-priority\n",
        "\t\tSet priority (default 0) \n",
        "\t-scan [number]\n",
        "\t\tSet scan rate (default 2 seconds) \n",
        "\t-logdir\n",
        "\t\tSet directory for log files. \n",
        "\t-nofork\n",
        "\t\tRun without becoming a daemon process\n",
        "\t-nolock\n",
        "\t\tRun without using/checking lock file\n",
        "\t-[no]collectproc\n",
        "\t\tCollect process data\n",
        "\t-[no]alert\n",
        "\t\tCollect alert data\n",
        "\t-version\n",
        "\t\tShow version\n",
        "\t-write_config\n",
        "\t\tWrite settings file\n",
        "\t-verbose\n",
        "\t\tVerbose logging\n",
        "\n",
    };
    for (const char *line : lines) std::fputs(line, stdout);
    return 1;
}
