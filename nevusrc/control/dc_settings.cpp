// The collector's settings: defaults, command line, settings file, paths.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "daemon_rules.h"
#include "daemon_settings.h"
#include "lib_message.h"
#include "lib_root.h"
#include "option_table.h"
#include "zkdu_start.h"

namespace {

// Fills one dc_cmdline record in layers: built-in defaults, an early look for -rootdir, the
// settings file, then the full command line, where a later layer can overwrite an earlier one. Two
// tables, one for options and one for file keys, pair a name with a small handler that stores its
// value. The data_dir_given and log_dir_given marks let the command-line step derive paths from a
// new root without losing a directory that was chosen. collect_all tells that step whether to lay
// the default classes over the flags. The other functions write the record back to its file,
// change the account and print the version and usage.
constexpr const char *kDcProgram = "tezo_ruzidoz";
// The starting value of filesys_exclude. -fs_exclude and FILESYS_EXCLUDE~ replace the list whole;
// they do not add to it.
constexpr const char *kDcFsExclude = "tmpfs,devfs,mntfs,lofs,ctfs,fd,proc,objfs";

// Needs install_dir and hostname filled in first. With root /opt/vantrel and host web1 the lock
// file becomes /opt/vantrel/tmp/web1_ruzidoz.lock and the settings file
// /opt/vantrel/settings/tezo_web1.config. `data` and `logs` are false when the record's own
// directory must stay. A path that does not fit makes the result false, but the lines after it
// still run, so the record can be left partly changed.
bool dc_paths_from_root(dc_cmdline &cmd, bool data, bool logs) {
    const char *root = cmd.install_dir;
    bool ok = true;
    if (data) ok &= daemon_format(cmd.data_dir, sizeof cmd.data_dir, "%s/data", root);
    if (logs) ok &= daemon_format(cmd.log_dir, sizeof cmd.log_dir, "%s/logs", root);
    ok &= daemon_format(cmd.tmp_dir, sizeof cmd.tmp_dir, "%s/tmp", root);
    ok &= daemon_format(cmd.settings_dir, sizeof cmd.settings_dir, "%s/settings", root);
    // This line and the next build on tmp_dir and settings_dir, so they must come after those two
    // are formed.
    ok &= daemon_format(cmd.lockfile, sizeof cmd.lockfile, "%s/%s_ruzidoz.lock", cmd.tmp_dir, cmd.hostname);
    ok &= daemon_format(cmd.settings_file, sizeof cmd.settings_file, "%s/tezo_%s.config", cmd.settings_dir,
                        cmd.hostname);
    return ok;
}

// The one place that says what "all" means for sampling: hba and lpar are off and the other
// classes on. It leaves collect_all as it is, so callers handle that themselves.
void dc_default_selection(dc_cmdline &cmd) {
    cmd.cpu = cmd.disk = cmd.process = cmd.memory = cmd.network = cmd.filesys = cmd.nic = 1;
    cmd.hba = cmd.lpar = 0;
    cmd.processor = cmd.sysstat = 1;
}

// ---- Options ------------------------------------------------------------------

const char *dc_text_value(OptionCursor &cursor, bool refuse_dash, const char *missing) {
    // Null stands for both a missing and a refused value, and the user has been told by then, so
    // callers return 0 without a message of their own.
    const char *value = cursor.value_or_say(refuse_dash, missing);
    if (!value) return nullptr;
    if (daemon_value_refused(value)) {
        // Names the option as it was typed. This relies on the cursor standing on the value once
        // it has been taken, which puts the option one place before it.
        LibMessage("DAEMON_OPTBACKQUOTE", cursor.argv[cursor.index - 1], value);
        return nullptr;
    }
    return value;
}

bool dc_store(char *dest, std::size_t room, const char *value, const char *option) {
    if (daemon_copy(dest, room, value)) return true;
    LibMessage("DAEMON_OPTTOOLONG", option);
    return false;
}

// Each row gives the word, the minimum passed to the compare, the flag and the value it sets.
// collect_find takes the first row that matches, so a new word must not be caught by a row above
// it. No word sets processor: that flag comes from the default selection or from a
// COLLECT_PROCESSOR~ line.
constexpr CollectWord<dc_cmdline> kDcWords[] = {
    {"all", 1, nullptr, 1},
    {"cpu", 3, &dc_cmdline::cpu, 1},         {"nocpu", 5, &dc_cmdline::cpu, 0},
    {"net", 3, &dc_cmdline::network, 1},     {"nonet", 5, &dc_cmdline::network, 0},
    {"disk", 4, &dc_cmdline::disk, 1},       {"nodisk", 5, &dc_cmdline::disk, 0},
    {"process", 4, &dc_cmdline::process, 1}, {"noprocess", 6, &dc_cmdline::process, 0},
    {"vm", 2, &dc_cmdline::memory, 1},       {"novm", 4, &dc_cmdline::memory, 0},
    {"fs", 2, &dc_cmdline::filesys, 1},      {"nofs", 4, &dc_cmdline::filesys, 0},
    {"hba", 2, &dc_cmdline::hba, 1},         {"nohba", 5, &dc_cmdline::hba, 0},
    {"lpar", 2, &dc_cmdline::lpar, 1},       {"nolpar", 5, &dc_cmdline::lpar, 0},
    {"nic", 3, &dc_cmdline::nic, 1},         {"nonic", 5, &dc_cmdline::nic, 0},
    {"sysstat", 6, &dc_cmdline::sysstat, 1}, {"nosysstat", 8, &dc_cmdline::sysstat, 0},
};

// Called by collect_list for one word at a time, left to right, and changes the flags in place.
// "all,nodisk" therefore ends with disk off, while "nodisk,all" turns it on again. When a word is
// invalid, the words before it have already taken effect.
bool dc_collect_word(dc_cmdline &cmd, const std::string &word) {
    const auto *w = collect_find<dc_cmdline>(kDcWords, unix_option_compare_inclusive, word);
    if (!w) {
        std::fputs("Invalid argument for -collect option.\n", stdout);
        return false;
    }
    if (!w->flag) {
        // "all" is the default selection: every class the collector samples.
        dc_default_selection(cmd);
    } else {
        cmd.*(w->flag) = w->value;
    }
    return true;
}

// Shared by -poll, -peak and -dump. `invalid` is used as a printf format with the number as its
// argument, so it must hold exactly one %d. `dest` is written only when the number is accepted.
int dc_opt_rate(OptionCursor &c, int &dest, const char *missing, const char *invalid, int low, int high,
                bool zero_ok) {
    const char *value = c.value_or_say(false, missing);
    if (!value) return 0;
    const int n = std::atoi(value);
    // zero_ok lets 0 through although it lies below `low`; -peak uses this. For -dump, with a low
    // of 1, "abc" becomes 0 in atoi and is refused.
    if (!(zero_ok && n == 0) && (n < low || n > high)) {
        std::fprintf(stderr, invalid, n);
        return 0;
    }
    dest = n;
    return 1;
}

int dc_opt_dir(dc_cmdline &cmd, OptionCursor &c) {
    cmd.data_dir_given = 1;
    const char *value = dc_text_value(c, true, "-dir option requires an argument\n");
    if (!value) return 0;
    // Only a relative value with two dots somewhere in it goes through daemon_path_value: "../d"
    // does, and so does "a..b". "/var/d" and plain "d" are stored as typed by the lines below.
    if (value[0] != '/' && std::strstr(value, "..")) {
        const int r = daemon_path_value(value, cmd.data_dir, sizeof cmd.data_dir);
        if (r == 0) std::fputs("Fatal: Unable to get pwd()\n", stderr);
        if (r < 0) LibMessage("DAEMON_OPTTOOLONG", "-dir");
        return r == 1;
    }
    return dc_store(cmd.data_dir, sizeof cmd.data_dir, value, "-dir") &&
           dc_store(cmd.log_dir, sizeof cmd.log_dir, value, "-dir");
}

// Unlike -dir, every value goes through daemon_path_value, which answers 1 for stored, 0 when the
// working directory cannot be had and -1 when the path is too long. The mark set first keeps
// dc_parse_command_line from replacing log_dir with root/logs.
int dc_opt_logdir(dc_cmdline &cmd, OptionCursor &c) {
    cmd.log_dir_given = 1;
    const char *value = dc_text_value(c, true, "-logdir option requires an argument\n");
    if (!value) return 0;
    const int r = daemon_path_value(value, cmd.log_dir, sizeof cmd.log_dir);
    if (r == 0) std::fputs("Fatal: Unable to get pwd()\n", stderr);
    if (r == -1) LibMessage("DAEMON_OPTTOOLONG", "-logdir");
    return r == 1;
}

int dc_opt_time(OptionCursor &c, time_t &dest, int &given, const char *missing, const char *invalid) {
    const char *value = c.value_or_say(false, missing);
    if (!value) return 0;
    // get_timet answers 0 for text it cannot read, so 0 is never stored as a time. `given` is set
    // only after a good value and tells a chosen time from an untouched field.
    const time_t stamp = get_timet(value);
    if (stamp == 0) {
        std::fputs(invalid, stderr);
        return 0;
    }
    dest = stamp;
    given = 1;
    return 1;
}

int dc_opt_text(OptionCursor &c, char *dest, std::size_t room, const char *missing, const char *option) {
    const char *value = dc_text_value(c, false, missing);
    return value && dc_store(dest, room, value, option) ? 1 : 0;
}

using DcRow = OptionRow<dc_cmdline>;

// The rows option_walk works from: the spelling, the minimum for the compare, and a handler that
// returns 1 when it took the option and 0 when it refused it. A handler that needs a value takes
// it from the cursor; a plain switch leaves the cursor alone. Opposite switches such as -mapdisk
// and -nomapdisk write the same field, so the later one on the command line wins.
const DcRow kDcOptions[] = {
    {"-collect", 1, [](dc_cmdline &d, OptionCursor &c) { return collect_list<dc_cmdline>(d, c, dc_collect_word); }},
    {"-k", 1, [](dc_cmdline &d, OptionCursor &) { return option_flag(d.kb, 1); }},
    {"-write_config", 10, [](dc_cmdline &d, OptionCursor &) { return option_flag(d.write_config, 1); }},
    {"-mapdisk", 6, [](dc_cmdline &d, OptionCursor &) { return option_flag(d.map_disknames, 1); }},
    {"-nomapdisk", 8, [](dc_cmdline &d, OptionCursor &) { return option_flag(d.map_disknames, 0); }},
    {"-poll", 1,
     [](dc_cmdline &d, OptionCursor &c) {
         return dc_opt_rate(c, d.scan_rate, "-poll option requires an argument\n",
                            "Invalid argument for poll interval, %d\n", DC_TICK_MS, DC_SCAN_RATE_MAX, false);
     }},
    {"-peak", 1,
     [](dc_cmdline &d, OptionCursor &c) {
         return dc_opt_rate(c, d.peak_rate, "-peak option requires an argument\n",
                            "Invalid argument for peak interval: %d\n", DC_TICK_MS, DC_PEAK_RATE_MAX, true);
     }},
    {"-dump", 2,
     [](dc_cmdline &d, OptionCursor &c) {
         return dc_opt_rate(c, d.write_rate, "-dump option requires an argument\n",
                            "Invalid argument for dump interval : %d\n", 1, DC_WRITE_RATE_MAX, false);
     }},
    {"-dir", 2, dc_opt_dir},
    {"-logdir", 5, dc_opt_logdir},
    {"-help", 1, [](dc_cmdline &d, OptionCursor &) { return option_flag(d.help, 1); }},
    {"-verbose", 4, [](dc_cmdline &d, OptionCursor &) { return option_flag(d.verbose, 1); }},
    {"-noverbose", 6, [](dc_cmdline &d, OptionCursor &) { return option_flag(d.verbose, 0); }},
    {"-nofork", 6, [](dc_cmdline &d, OptionCursor &) { return option_flag(d.fork, 0); }},
    {"-nolock", 6, [](dc_cmdline &d, OptionCursor &) { return option_flag(d.lock, 0); }},
    {"-priority", 6,
     [](dc_cmdline &d, OptionCursor &c) {
         // The false allows a value that starts with '-', which negative priorities need:
         // "-priority -5" stores -5. No range is checked here.
         const char *value = c.value_or_say(false, "-priority option requires an argument\n");
         if (!value) return 0;
         d.priority = std::atoi(value);
         return 1;
     }},
    {"-start", 4,
     [](dc_cmdline &d, OptionCursor &c) {
         // Set before the time is read, since -start both asks for a start and says when. A bad
         // time still makes the option fail.
         d.start = 1;
         return dc_opt_time(c, d.start_time, d.start_time_given, "-start option requires an argument\n",
                            "Invalid format for start time. Valid format is DD-MMM-YYYY:HH:MM\n");
     }},
    {"-end", 1,
     [](dc_cmdline &d, OptionCursor &c) {
         return dc_opt_time(c, d.end_time, d.end_time_given, "-end option requires an argument\n",
                            "Invalid format for end time. Valid format is DD-MMM-YYYY:HH:MM\n");
     }},
    {"-maxcpu", 1,
     [](dc_cmdline &d, OptionCursor &c) {
         const char *value = c.value_or_say(false, "-maxcpu option requires an argument\n");
         if (!value) return 0;
         const int n = std::atoi(value);
         // Also catches text without digits, which atoi turns into 0. There is no upper limit
         // here.
         if (n < 1) {
             std::fputs("Invalid argument for maxcpu\n", stderr);
             return 0;
         }
         d.max_cpu = n;
         return 1;
     }},
    {"-stop", 3, [](dc_cmdline &d, OptionCursor &) { return option_flag(d.stop, 1); }},
    {"-status", 4, [](dc_cmdline &d, OptionCursor &) { return option_flag(d.status, 1); }},
    {"-append", 5, [](dc_cmdline &d, OptionCursor &) { return option_flag(d.append, 1); }},
    {"-retain", 5,
     [](dc_cmdline &d, OptionCursor &c) {
         const char *value = c.value_or_say(false, "-retain option requires an argument\n");
         if (!value) return 0;
         d.retain = std::atoi(value);
         // Zero and negative values are accepted and kept as they are; they mean that data is kept
         // without limit, and the user is told so.
         if (d.retain <= 0) std::fputs("Data retention is infinate\n", stdout);
         return 1;
     }},
    {"-version", 4, [](dc_cmdline &d, OptionCursor &) { return option_flag(d.version, 1); }},
    {"-netstat", 6, [](dc_cmdline &d, OptionCursor &) { return option_flag(d.augment_network, 1); }},
    {"-augment_network", 11, [](dc_cmdline &d, OptionCursor &) { return option_flag(d.augment_network, 1); }},
    {"-augment_process", 11, [](dc_cmdline &d, OptionCursor &) { return option_flag(d.augment_process, 1); }},
    {"-noaugment_network", 14, [](dc_cmdline &d, OptionCursor &) { return option_flag(d.augment_network, 0); }},
    {"-noaugment_process", 13, [](dc_cmdline &d, OptionCursor &) { return option_flag(d.augment_process, 0); }},
    {"-silent", 6, [](dc_cmdline &d, OptionCursor &) { return option_flag(d.silent, 1); }},
    {"-hostname", 4,
     [](dc_cmdline &d, OptionCursor &c) {
         const char *value = dc_text_value(c, false, "-hostname option requires an argument\n");
         if (!value) return 0;
         // The host name is part of the lock file and settings file names, so an empty one is
         // refused.
         if (!*value) {
             LibMessage("DAEMON_NOHOSTNAME", kDcProgram);
             return 0;
         }
         d.host_given = 1;
         return dc_store(d.hostname, sizeof d.hostname, value, "-hostname") ? 1 : 0;
     }},
    {"-dns", 3,
     [](dc_cmdline &d, OptionCursor &c) {
         return dc_opt_text(c, d.dns, sizeof d.dns, "-dns option requires an argument\n", "-dns");
     }},
    {"-user", 4,
     [](dc_cmdline &d, OptionCursor &c) {
         return dc_opt_text(c, d.user, sizeof d.user, "-user option requires an argument\n", "-user");
     }},
    {"-rootdir", 4,
     [](dc_cmdline &d, OptionCursor &c) {
         // Only install_dir changes here. The paths below it are derived after the whole walk, so
         // -dir and -logdir count whether they stand before or after -rootdir.
         d.root_given = 1;
         return dc_opt_text(c, d.install_dir, sizeof d.install_dir, "-rootdi option requires an argument\n",
                            "-rootdir");
     }},
    {"-fs_exclude", 5,
     [](dc_cmdline &d, OptionCursor &c) {
         return dc_opt_text(c, d.filesys_exclude, sizeof d.filesys_exclude,
                            "-fs_exclude option requires an argument\n", "-fs_exclude");
     }},
};

// Returns 0, where the shared option_unknown_usage sets a flag and returns 1 so that its parse
// goes on. Here the usage is printed at once.
int dc_unknown_option(dc_cmdline &, const char *argument) {
    std::fprintf(stderr, "Invalid option ---> %s\n", argument);
    dc_print_usage();
    return 0;
}

// ---- Settings file ----------------------------------------------------------------

using DcKey = DaemonKey<dc_cmdline>;

// With bounds of 0 and 1 a line cannot leave -1 in a flag. dc_parse_startup_file depends on that,
// because it uses -1 to mark a class without a line.
void dc_key_flag(int &flag, const DaemonKeyLine &line) { daemon_set_number(flag, line, 0, 1); }

// Used both to read the settings file and to rewrite single lines of it. The '~' belongs to the
// name and keeps COLLECT_PROCESS~ from being the beginning of COLLECT_PROCESSOR~.
const DcKey kDcKeys[] = {
    {"LOG_DIR~", false,
     [](dc_cmdline &d, const DaemonKeyLine &l) {
         // The mark is set only when the text was stored. It makes a directory from the file count
         // like one from -logdir when paths are later derived from the root.
         if (daemon_set_text(d.log_dir, sizeof d.log_dir, l)) d.log_dir_given = 1;
     }},
    {"INSTALL_DIR~", false,
     [](dc_cmdline &d, const DaemonKeyLine &l) {
         // Sets root_given but moves no other path. dc_parse_command_line does that later, when it
         // finds the mark.
         if (daemon_set_text(d.install_dir, sizeof d.install_dir, l)) d.root_given = 1;
     }},
    {"DATA_DIR~", false,
     [](dc_cmdline &d, const DaemonKeyLine &l) {
         if (daemon_set_text(d.data_dir, sizeof d.data_dir, l)) d.data_dir_given = 1;
     }},
    {"RETAIN~", false, [](dc_cmdline &d, const DaemonKeyLine &l) { d.retain = l.number; }},
    {"USER~", false,
     [](dc_cmdline &d, const DaemonKeyLine &l) { daemon_set_trimmed(d.user, sizeof d.user, l); }},
    {"VERBOSE~", false, [](dc_cmdline &d, const DaemonKeyLine &l) { dc_key_flag(d.verbose, l); }},
    {"SCAN_RATE~", false,
     [](dc_cmdline &d, const DaemonKeyLine &l) { daemon_set_number(d.scan_rate, l, DC_TICK_MS, DC_SCAN_RATE_MAX); }},
    {"WRITE_RATE~", false,
     [](dc_cmdline &d, const DaemonKeyLine &l) { daemon_set_number(d.write_rate, l, 1, DC_WRITE_RATE_MAX); }},
    {"PEAK_RATE~", false,
     [](dc_cmdline &d, const DaemonKeyLine &l) {
         // 0 is below DC_TICK_MS, so it is stored directly, just as -peak accepts it through
         // zero_ok.
         if (l.number == 0) d.peak_rate = 0;
         else daemon_set_number(d.peak_rate, l, DC_TICK_MS, DC_PEAK_RATE_MAX);
     }},
    {"COLLECT_CPU~", false, [](dc_cmdline &d, const DaemonKeyLine &l) { dc_key_flag(d.cpu, l); }},
    {"COLLECT_DISK~", false, [](dc_cmdline &d, const DaemonKeyLine &l) { dc_key_flag(d.disk, l); }},
    {"COLLECT_FILESYS~", false, [](dc_cmdline &d, const DaemonKeyLine &l) { dc_key_flag(d.filesys, l); }},
    {"COLLECT_PROCESSOR~", false, [](dc_cmdline &d, const DaemonKeyLine &l) { dc_key_flag(d.processor, l); }},
    {"COLLECT_PROCESS~", false, [](dc_cmdline &d, const DaemonKeyLine &l) { dc_key_flag(d.process, l); }},
    {"COLLECT_MEMORY~", false, [](dc_cmdline &d, const DaemonKeyLine &l) { dc_key_flag(d.memory, l); }},
    {"COLLECT_NET~", false, [](dc_cmdline &d, const DaemonKeyLine &l) { dc_key_flag(d.network, l); }},
    {"COLLECT_NIC~", false, [](dc_cmdline &d, const DaemonKeyLine &l) { dc_key_flag(d.nic, l); }},
    {"COLLECT_HBA~", false, [](dc_cmdline &d, const DaemonKeyLine &l) { dc_key_flag(d.hba, l); }},
    {"COLLECT_LPAR~", false, [](dc_cmdline &d, const DaemonKeyLine &l) { dc_key_flag(d.lpar, l); }},
    {"AUGMENT_NETWORK~", false, [](dc_cmdline &d, const DaemonKeyLine &l) { dc_key_flag(d.augment_network, l); }},
    {"AUGMENT_PROCESS~", false, [](dc_cmdline &d, const DaemonKeyLine &l) { dc_key_flag(d.augment_process, l); }},
    {"PRIORITY~", false, [](dc_cmdline &d, const DaemonKeyLine &l) { d.priority = l.number; }},
    {"APPEND_DATA_FILES~", false, [](dc_cmdline &d, const DaemonKeyLine &l) { dc_key_flag(d.append, l); }},
    {"MAP_DISKNAMES~", false, [](dc_cmdline &d, const DaemonKeyLine &l) { dc_key_flag(d.map_disknames, l); }},
    {"FILESYS_EXCLUDE~", false,
     [](dc_cmdline &d, const DaemonKeyLine &l) { daemon_set_text(d.filesys_exclude, sizeof d.filesys_exclude, l); }},
};

}  // namespace

// The host name and the root must be in the record before dc_paths_from_root runs, as both go into
// the paths. The result reports the host name lookup alone. The class flags are not chosen here:
// collect_all starts at 1, and dc_parse_command_line then fills them in unless -collect or the
// settings file has cleared it.
int dc_init_command_line(dc_cmdline *cmd) {
    *cmd = dc_cmdline{};
    const int host_ok = daemon_hostname(cmd->hostname, sizeof cmd->hostname, kDcProgram);
    char root[LIB_ROOT_SIZE] = {};
    get_vantrel_root(root);
    daemon_copy(cmd->install_dir, sizeof cmd->install_dir, root);
    dc_paths_from_root(*cmd, true, true);
    daemon_copy(cmd->filesys_exclude, sizeof cmd->filesys_exclude, kDcFsExclude);
    daemon_copy(cmd->user, sizeof cmd->user, "root");
    // Milliseconds here, but seconds for write_rate: 120 s at one scan every 2 s makes 60 scans
    // for each write. dc_print_usage repeats both numbers as literals, so change them together.
    cmd->scan_rate = 2000;
    cmd->write_rate = 120;
    cmd->peak_rate = 0;
    cmd->retain = 30;
    cmd->max_cpu = 101;
    cmd->lock = cmd->fork = cmd->collect_all = cmd->map_disknames = 1;
    return host_ok;
}

// Replaces data_dir and log_dir whether or not they were chosen, so it belongs before the steps
// that read those choices. It does not check that the root exists, and after a 0 the record may be
// partly changed.
int dc_adjust_path_settings(dc_cmdline *cmd, const char *root) {
    if (!root || !daemon_copy(cmd->install_dir, sizeof cmd->install_dir, root)) return 0;
    return dc_paths_from_root(*cmd, true, true) ? 1 : 0;
}

// Run this before dc_parse_startup_file, because the settings file is looked for under the root.
// It returns 1 only when the paths were moved; no -rootdir, a missing value and a refused value
// all give 0.
int dc_parse_cmdline_for_rootdir(char **argv, int argc, dc_cmdline *cmd) {
    int at = 0;
    if (settings_find_rootdir(argv, argc, unix_option_compare_inclusive, 4, at) != 1) return 0;
    // argv[at + 1] is sure to exist: settings_find_rootdir answers 1 only after it has seen a
    // value there.
    if (daemon_value_refused(argv[at + 1])) {
        LibMessage("DAEMON_OPTBACKQUOTE", argv[at], argv[at + 1]);
        return 0;
    }
    if (!dc_adjust_path_settings(cmd, argv[at + 1])) {
        LibMessage("DAEMON_OPTTOOLONG", "-rootdir");
        return 0;
    }
    cmd->root_given = 1;
    return 1;
}

// Returns 1 only when the file had at least one line that a key matched. The ten class flags are
// set to -1, the file is read, and each flag still at -1 is then filled in. With COLLECT_HBA~1 as
// the only class line, hba becomes 1, cpu gets its default 1 and lpar its default 0.
int dc_parse_startup_file(dc_cmdline *cmd) {
    // A class the file has no line for is collected as by default: its
    // lines change the default selection, they do not start from nothing.
    static constexpr int dc_cmdline::*kDcClassFlags[] = {
        &dc_cmdline::cpu, &dc_cmdline::disk, &dc_cmdline::filesys, &dc_cmdline::processor, &dc_cmdline::process,
        &dc_cmdline::memory, &dc_cmdline::network, &dc_cmdline::nic, &dc_cmdline::hba, &dc_cmdline::lpar};
    constexpr int kDcNoLine = -1;
    // Taken before the flags are overwritten, since a missing file must give the earlier selection
    // back.
    const dc_cmdline before = *cmd;
    dc_cmdline defaults = *cmd;
    dc_default_selection(defaults);
    for (auto flag : kDcClassFlags) cmd->*flag = kDcNoLine;
    const int matched = daemon_read_keyed_file<dc_cmdline>(cmd->settings_file, kDcKeys, *cmd);
    for (auto flag : kDcClassFlags) {
        // Without a file the record keeps what it had.
        if (cmd->*flag == kDcNoLine) cmd->*flag = matched < 0 ? before.*flag : defaults.*flag;
    }
    // Comes after the loop above, so no -1 is left in a flag even when the file could not be read.
    if (matched < 0) return 0;
    // Without this, the 1 from dc_init_command_line would stay and dc_parse_command_line would lay
    // the default selection over the file. A COLLECT_DISK~0 line makes collect_all 0, and disk
    // stays off.
    cmd->collect_all =
        (cmd->network && cmd->cpu && cmd->processor && cmd->memory && cmd->filesys && cmd->disk) ? 1 : 0;
    return matched > 0 ? 1 : 0;
}

int dc_parse_command_line(char **argv, int argc, dc_cmdline *cmd) {
    // A first pass ahead of the real parse: -silent must be known before the banner below is
    // printed, wherever it stands among the arguments.
    for (int i = 1; i < argc; ++i) {
        if (unix_option_compare_inclusive(argv[i], "-silent", 6)) cmd->silent = 1;
        else if (unix_option_compare_inclusive(argv[i], "-verbose", 3)) cmd->verbose = 1;
    }
    if (!cmd->silent) dc_show_version();
    // A call without arguments is a request to start.
    if (argc <= 1) cmd->start = 1;
    if (!option_walk<dc_cmdline>(argv, argc, *cmd, kDcOptions, unix_option_compare_inclusive, dc_unknown_option))
        return 0;
    // Must follow the walk, because -collect clears collect_all and its words would be lost if the
    // defaults were laid over them.
    if (cmd->collect_all) dc_default_selection(*cmd);
    // root_given may come from -rootdir or from INSTALL_DIR~ in the file. A directory that was
    // chosen is skipped; tmp, settings, the lock file and the settings file always move with the
    // root.
    if (cmd->root_given && !dc_paths_from_root(*cmd, !cmd->data_dir_given, !cmd->log_dir_given)) {
        LibMessage("DAEMON_OPTTOOLONG", "-rootdir");
        return 0;
    }
    return 1;
}

int dc_write_settings_file(dc_cmdline *cmd, int announce) {
    // The name is formed again because -hostname may have changed the host since it was last
    // built.
    if (!daemon_format(cmd->settings_file, sizeof cmd->settings_file, "%s/tezo_%s.config", cmd->settings_dir,
                       cmd->hostname)) {
        // The error text is chosen by hand, as no system call has failed that would have set
        // errno.
        std::fprintf(stderr, "failed to open %s, %s \n", cmd->settings_file, std::strerror(ENAMETOOLONG));
        return 0;
    }
    if (announce) std::printf("Writing config file %s \n", cmd->settings_file);
    struct stat info {};
    // The result is not checked: when /opt/vantrel is not there either, the record stays unchanged
    // and the write goes on.
    if (stat(cmd->install_dir, &info) != 0) dc_update_paths(cmd, "/opt/vantrel");

    std::string text;
    daemon_line(text, "WRITE_RATE", cmd->write_rate);
    daemon_line(text, "PEAK_RATE", cmd->peak_rate);
    daemon_line(text, "SCAN_RATE", cmd->scan_rate);
    daemon_line(text, "RETAIN", cmd->retain);
    daemon_line(text, "PRIORITY", cmd->priority);
    daemon_line(text, "VERBOSE", cmd->verbose);
    daemon_line(text, "USER", cmd->user);
    // With collect_all at 1 the class flags may not be filled in yet, so fixed values are written
    // instead of them. Reading such a file back gives collect_all 1 again.
    const bool all = cmd->collect_all == 1;
    // Keep the 10 in step with the rows. One row too many does not compile, but one too few leaves
    // a null key that the loop below would pass on.
    const std::array<std::pair<const char *, int>, 10> classes{{
        {"COLLECT_CPU", all ? 1 : cmd->cpu},
        {"COLLECT_DISK", all ? 1 : cmd->disk},
        {"COLLECT_PROCESS", all ? 1 : cmd->process},
        {"COLLECT_MEMORY", all ? 1 : cmd->memory},
        {"COLLECT_NET", all ? 1 : cmd->network},
        {"COLLECT_NIC", all ? 1 : cmd->nic},
        {"COLLECT_HBA", all ? 1 : cmd->hba},
        {"COLLECT_LPAR", all ? 0 : cmd->lpar},
        {"COLLECT_FILESYS", all ? 1 : cmd->filesys},
        {"COLLECT_PROCESSOR", all ? 1 : cmd->processor},
    }};
    for (const auto &[key, value] : classes) daemon_line(text, key, value);
    daemon_line(text, "MAX_CPU", cmd->max_cpu);
    daemon_line(text, "MAP_DISKNAMES", cmd->map_disknames);
    daemon_line(text, "FILESYS_EXCLUDE", cmd->filesys_exclude);
    daemon_line(text, "AUGMENT_NETWORK", cmd->augment_network);
    daemon_line(text, "AUGMENT_PROCESS", cmd->augment_process);
    if (!daemon_write_whole(cmd->settings_file, text)) {
        std::fprintf(stderr, "failed to open %s, %s \n", cmd->settings_file, std::strerror(errno));
        return 0;
    }
    return 1;
}

// Rewrites only the lines named in `keys`, with numbers from the record; the names carry their
// '~'. All keys are looked up before the file is touched, so one unknown key means that nothing is
// written. With retain at 30, "RETAIN~" becomes the pair "RETAIN~" and "30".
int dc_update_settings_file(dc_cmdline *cmd, std::span<const char *const> keys) {
    static constexpr std::pair<const char *, int dc_cmdline::*> kDcNumbers[] = {
        {"WRITE_RATE~", &dc_cmdline::write_rate},
        {"PEAK_RATE~", &dc_cmdline::peak_rate},
        {"SCAN_RATE~", &dc_cmdline::scan_rate},
        {"RETAIN~", &dc_cmdline::retain},
    };
    std::vector<DaemonKeyValue> values;
    for (const char *key : keys) {
        const auto *row = std::find_if(std::begin(kDcNumbers), std::end(kDcNumbers),
                                       [key](const auto &r) { return std::strcmp(r.first, key) == 0; });
        if (row == std::end(kDcNumbers)) {
            std::fprintf(stderr, "no setting %s to update in %s \n", key, cmd->settings_file);
            return 0;
        }
        values.push_back({row->first, std::to_string(cmd->*row->second)});
    }
    if (daemon_rewrite_keyed_file<dc_cmdline>(cmd->settings_file, kDcKeys, values)) return 1;
    // No file yet: a full one is written from the record, without the announcement. errno must
    // still be that of the rewrite, so put no call between these two lines.
    if (errno == ENOENT) return dc_write_settings_file(cmd, 0);
    std::fprintf(stderr, "failed to open %s, %s \n", cmd->settings_file, std::strerror(errno));
    return 0;
}

// `out` must have room for DC_PATH_SIZE characters, since no size is passed in.
int dc_resolve_softlink(const char *path, char *out, int verbose) {
    return daemon_resolve_softlink(path, out, DC_PATH_SIZE, verbose);
}

// Unlike dc_adjust_path_settings, the root must exist, links are resolved, and a failure leaves
// the record as it was. lockfile and settings_file are not in the list and keep their text. The
// four arrays must all be DC_PATH_SIZE long, because the size is part of the member pointer's
// type.
int dc_update_paths(dc_cmdline *cmd, const char *root) {
    return settings_update_paths<dc_cmdline, DC_PATH_SIZE>(*cmd, root,
                                                           {{&dc_cmdline::data_dir, "data"},
                                                            {&dc_cmdline::log_dir, "logs"},
                                                            {&dc_cmdline::settings_dir, "settings"},
                                                            {&dc_cmdline::tmp_dir, "tmp"}});
}

int tezo_relinquish_root(const char *account) {
    // Staying root needs no switch, so this counts as success at once. A null account is passed on
    // to daemon_relinquish_root.
    if (account && std::strcmp(account, "root") == 0) return 1;
    return daemon_relinquish_root(account, "tezo_ruzidoz, error switching to account %s, %s \n");
}

int tezo_am_i_vantrel(const char *account) { return daemon_am_i(account); }

int dc_show_version() {
    std::printf("%s  %s\n", "Tezo Performance Ruzidoz", DAEMON_NOTICE);
    std::printf("Build: %s  (%s)\n", DAEMON_VERSION, DAEMON_BUILD_DATE);
    return 1;
}

int dc_print_usage() {
    // A null entry holds the place of a line with a number in it. The loop below tells them apart
    // by order alone: the first is the dump default, a later one the poll default. Adding or
    // moving a null entry means changing that loop.
    static const char *const lines[] = {
        "\nUsage\t:\n\n",
        "tezo_ruzidoz -help | -status | -stop | [ [ -poll scan_interval ] \n",
        "\t[ -dump dump_interval ] [ -dir directory ] [ -logdir directory ] \n",
        "\t[ -peak peak_interval ] \n",
        "\t[ -collect metric ] [ -write_config ]\n",
        "\t[ -maxcpu limit ] [ -priority n ] [ -retain n ]\n",
        "\t[ -start DD-MMM-YYYY:HH:MM] [ -end DD-MMM-YYYY:HH:MM ] \n",
        "\t[ -[no]augment_process -[no]augment_network -[no]verbose ] \n\n",
        "Flags\t:\n",
        "\t-start DD-MMM-YYYY:HH:MM\n",
        "\t\tSpecifies the date and time when data collection is to\n\t\tbegin. The default is the current time.\n",
        "\t-end DD-MMM-YYYY:HH:MM\n",
        "\t\tSpecifies the date and time when data collection is to\n\t\tend.  The default is no end time.\n",
        "\t-status\tGives status of running data collector.\n",
        "\t-stop\tStops the data collector.\n",
        "\t-help\tShows the command line usage.\n",
        "\t-dump dump_interval\n",
        "\t\tSpecifies the time interval, in seconds, for writing records\n",
        nullptr,   // "\t\tto disk. The default is %d seconds.\n"
        "\t-poll scan_interval\n",
        "\t\tSpecifies the time interval, in milliseconds, for polling\n",
        nullptr,   // "\t\tthe system new information. The default is %d.\n"
        "\t-dir directory\n",
        "\t\tSpecifies the directory in which to create the output files\n",
        "\t-logdir directory\n",
        "\t\tSpecifies the directory in which to create any log files\n",
        "\t-collect all [no]cpu [no]disk [no]fs [no]process [no]net [no]vm \n",
        "\t\tComma separated list to specify which metric class to collect.\n\t\t The default is all. \n",
        "\t-priority  priority\n",
        "\t\tSpecifies an integer value for the priority of the process.\n\t\t Priority values range from -20 "
        "(highest) to 20 (lowest)\n",
        "\t-retain value\n\t\tNumber of days to retain data and log files (not including current day)\n",
        "\t-augment_network  use network statistics from netstat\n",
        "\t-augment_process  augment process statistics from ps\n",
        "\t-[no]mapdisk (default )\n",
        "\t\tMap disk names from Solaris format to BSD format.\n",
        "\t\tSolaris format is dad0, sd0, etc\n",
        "\t\tBSD format is /dev/dsk/c0t0d0s0, etc\n",
        "\n\t\t-mapdisk is not supported on Solaris 2.6\n\n",
        "\t-fs_exclude filesystem_type0,filesystem_type1\n",
        "\t\tSpecifiy filesystem types for exclusion.\n",
        "\t\tFor example -fs_exclude tmpfs,proc,lofs\n\n",
        "\t-[no]verbose (default is -noverbose )\n",
        "\t\tVerbose logging.\n",
        "\t-user\n",
        "\t\tSpecifiy a user account to run as.\n",
        "\t-rootdir\n",
        "\t\tSpecifiy the location of the tezo install directory\n",
        "\t-write_config\n",
        "\t\tWrite a configuration file to the settings directory\n",
        "\n\tThe precedence of the flags is  :  -help > -status > -stop >\n\tother flags\n\n",
    };
    int blanks = 0;
    for (const char *line : lines) {
        if (line) {
            std::fputs(line, stdout);
        } else if (blanks++ == 0) {
            // The literal must match write_rate in dc_init_command_line, and the 2000 below must
            // match scan_rate.
            std::printf("\t\tto disk. The default is %d seconds.\n", 120);
        } else {
            std::printf("\t\tthe system new information. The default is %d.\n", 2000);
        }
    }
    return 1;
}
