// Rules the three daemons and the configuration programs share: option
// matching, path values, keyed settings lines, whole-file writes, host
// name, time texts, soft links and the user switch.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Version texts every daemon writes into its banner and lock file.
inline constexpr const char *DAEMON_VERSION = "V10.0-001";
inline constexpr const char *DAEMON_BUILD_DATE = "Feb 23 2012";
inline constexpr const char *DAEMON_NOTICE = "Copyright (c) Vantrel. All rights reserved.";

// Option matching: every character of the argument equals the option's at
// the same place and the argument's length L passes the minimum. The agent,
// the real-time agent, the exporter and the configuration programs need
// L > minimum; the collector and the analyzer family L >= minimum. An empty
// argument never matches.
int unix_option_compare_exclusive(const char *argument, const char *option, int minimum);
int unix_option_compare_inclusive(const char *argument, const char *option, int minimum);

// A value beginning with '`' (the shell's substitution mark) is refused
// everywhere a daemon takes a text.
bool daemon_value_refused(std::string_view value);

// Path value of a command line: a value beginning with '/' is taken
// unchanged; one holding ".." becomes the working directory, "/" and the
// value; any other stays as given. 1 done; 0 the working directory cannot be
// read; -1 the result does not fit `room`; -2 a refused value.
int daemon_path_value(const char *value, char *out, std::size_t room);

// A whole text that is a decimal integer within [low, high]: an optional
// sign and digits, blanks around them allowed. True with *out set; false for
// anything else, a number past the range included (never wrapped).
bool daemon_parse_number(std::string_view text, long long low, long long high, long long *out);

// Bounded copy; false (and the destination untouched) when the text does
// not fit.
bool daemon_copy(char *dest, std::size_t room, std::string_view text);
// Formatted into a fixed buffer; false when the text was cut.
bool daemon_format(char *dest, std::size_t room, const char *format, ...)
    __attribute__((format(printf, 3, 4)));

// ---- Keyed lines ("KEY~value") ----------------------------------------------

// One line that matched a key: the value is the rest of the line less its
// line end, the number is atoi of it.
struct DaemonKeyLine {
    std::string_view key;     // with its '~'
    std::string_view value;
    int number;
    const char *path;         // the file being read
};

// A key of a keyed file and what it does with its line. With at_start the
// line must begin with the key less its '~' (the agent's DATA_DIR lines);
// otherwise the key is searched anywhere in the line. The first key of the
// table found in a line takes it.
template <typename Record>
struct DaemonKey {
    const char *key;
    bool at_start;
    void (*apply)(Record &record, const DaemonKeyLine &line);
};

// Splits a file into lines without their line ends ("\n" or "\r\n").
// False when it cannot be opened (errno set).
bool daemon_read_lines(const char *path, std::vector<std::string> &lines);
// Whether the key takes the line, and where its value starts.
bool daemon_key_in_line(std::string_view line, const char *key, bool at_start, std::size_t &value_at);

// Reads a keyed file through a key table; answers the number of lines that
// matched a key, -1 when the file cannot be opened (errno set).
template <typename Record>
int daemon_read_keyed_file(const char *path, std::span<const DaemonKey<Record>> keys, Record &record) {
    std::vector<std::string> lines;
    if (!daemon_read_lines(path, lines)) return -1;
    int matched = 0;
    for (const std::string &line : lines) {
        for (const auto &k : keys) {
            std::size_t value_at = 0;
            if (!daemon_key_in_line(line, k.key, k.at_start, value_at)) continue;
            ++matched;
            const std::string value = line.substr(value_at);
            k.apply(record, DaemonKeyLine{k.key, value, std::atoi(value.c_str()), path});
            break;
        }
    }
    return matched;
}

// A key's new value for daemon_rewrite_keyed_file.
struct DaemonKeyValue {
    const char *key;   // with its '~'
    std::string value;
};

// Which key takes a line, with where its value starts; null when none does.
using DaemonLineTaker = std::function<const char *(std::string_view line, std::size_t &value_at)>;

// Gives keys of a keyed file new values in place: the last line each key
// takes (the one whose value a reader keeps) gets the new value after its
// key, its line end kept; a key without a line gets "KEY~value\n" at the
// end. Every other byte of the file stays as it was. The file is written
// whole (daemon_write_whole) with `mode`. 1 done; 0 when it cannot be read
// or written (errno set: ENOENT for no file).
int daemon_rewrite_values(const char *path, const DaemonLineTaker &taker, std::span<const DaemonKeyValue> values,
                          mode_t mode = 0644);

template <typename Record>
int daemon_rewrite_keyed_file(const char *path, std::span<const DaemonKey<Record>> keys,
                              std::span<const DaemonKeyValue> values, mode_t mode = 0644) {
    return daemon_rewrite_values(
        path,
        [keys](std::string_view line, std::size_t &value_at) -> const char * {
            for (const auto &k : keys)
                if (daemon_key_in_line(line, k.key, k.at_start, value_at)) return k.key;
            return nullptr;
        },
        values, mode);
}

// Setting helpers for key tables: a text that must fit and must not begin
// with '`'; a number that must lie within [low, high]. A refused value is
// reported and leaves the field as it was; false then.
bool daemon_set_text(char *dest, std::size_t room, const DaemonKeyLine &line);
bool daemon_set_number(int &dest, const DaemonKeyLine &line, int low, int high);
// daemon_set_text with the stored text trimmed of surrounding blanks (the
// USER lines).
bool daemon_set_trimmed(char *dest, std::size_t room, const DaemonKeyLine &line);

// Writes the whole text to a temporary file beside `path` and renames it
// over the path (mode 0644 unless given). 1 done; 0 failed with errno set,
// nothing left behind.
int daemon_write_whole(const char *path, std::string_view text, mode_t mode = 0644);

// "KEY~value\n" lines.
void daemon_line(std::string &out, const char *key, std::string_view value);
void daemon_line(std::string &out, const char *key, long long value);

// ---- Host, time, files, accounts ------------------------------------------

// gethostname cut at the first '.'. 1 done; 0 after a message on standard
// error (the call failed, or the name is empty).
int daemon_hostname(char *out, std::size_t room, const char *program);

// "DD-MMM-YYYY:HH:MM" as local time; 0 when the text does not parse.
time_t get_timet(const char *text);

// `ctime` of a time without its line end.
std::string daemon_ctime(time_t when);
// Today's date as "%Y%b%d" (C-locale month names).
std::string daemon_today();

// 1 a symbolic link whose real path is in `out`; 0 not a link (out = path);
// -1 the path cannot be examined, or the link cannot be resolved (out =
// path). With verbose "%s ->    %s \n" for 0 and 1.
int daemon_resolve_softlink(const char *path, char *out, std::size_t room, int verbose);

// Removes the file: 0 done, -1 failed (errno set).
int delete_file(const char *path);

// The user switch and the am-I check for one daemon's messages.
int daemon_relinquish_root(const char *account, const char *failure_format);
int daemon_am_i(const char *account);
// Whether this process may start or stop the program: root, or the
// program's account; otherwise said (DAEMON_NOTALLOWED).
bool daemon_user_allowed(const char *program, const char *account);

// True when the system's release is one of "5.6" to "5.9" (the layer's
// reported release).
bool daemon_old_release();

// ---- Running as a daemon ---------------------------------------------------

// Forks into the background. The starting process waits until the daemon
// reports how its start went (daemon_report_start) and exits with the status
// it reports, 1 when the daemon ends without a word; so a start that fails
// after the fork (a port in use, another instance) still fails the command.
// In the daemon: 1, its standard streams still those of the starter. 0 when
// the fork fails (the start goes on in this process and reports to nobody).
int daemon_fork_reporting();
// As daemon_fork_reporting, and the daemon leaves the terminal's session.
int daemon_detach();
// Tells the waiting starter how the start went (the first call only; a
// process that did not fork reports to nobody) and, in a process that
// forked, puts /dev/null on the standard streams: messages written before
// the call reach whoever started the daemon.
void daemon_report_start(int status);

// The listen backlog: the system's maximum (net.core.somaxconn), so that
// clients arriving together are queued, not made to retry their connect.
int daemon_listen_backlog();

// How long a server waits on a connection that sends nothing before it
// closes it, in seconds.
inline constexpr int DAEMON_IDLE_SECONDS = 60;

// The answer of the lock file readers for a lock file that records another
// install root than the one it lies in: a copy of another installation's
// file, which says nothing of this installation.
inline constexpr int DAEMON_LOCK_OTHER_ROOT = -3;
// Waits until SIGINT or SIGTERM arrives (the handlers only set a flag).
void daemon_wait_for_stop();

// How long a client may take to send a whole request (its first line and
// everything that belongs to it), in seconds, however it spreads the bytes.
inline constexpr int DAEMON_REQUEST_SECONDS = 30;

// ---- Logs with a size limit ---------------------------------------------------

// The size past which a daemon's log rolls over, in kilobytes (LOG_LIMIT~).
inline constexpr int DAEMON_LOG_LIMIT_KB = 10240;
inline constexpr int DAEMON_LOG_LIMIT_LEAST_KB = 16;

// The name a log takes when it rolls over: "<stem>.old.log" for
// "<stem>.log" (the age purge of ".log" files takes it too), "<path>.old"
// for any other name.
std::string daemon_log_old_name(const std::string &path);

// What the lines that tell of a roll-over say: the last line of the old
// log and the first of the new one, each with its line end.
struct DaemonLogRoll {
    std::string closing;
    std::string opening;
};
using DaemonLogNote = DaemonLogRoll (*)(const std::string &path, const std::string &old_path, long long size,
                                        long long limit);

// A log file that rolls over: before a text would take the file past the
// limit (0: none) the file gets the note's closing line, takes its old name
// (replacing an earlier old log) and a new file starts with the opening
// line. Kept open between texts when one process writes it; opened for each
// text when several processes append to it, which then take turns by a lock
// on the log's folder while they examine and write it, so that their lines
// never mix, the file rolls over once and its first line is the notice. Not thread-safe: the caller serialises its texts.
class DaemonLog {
  public:
    explicit DaemonLog(bool keep_open) : keep_open_(keep_open) {}
    ~DaemonLog();
    DaemonLog(const DaemonLog &) = delete;
    DaemonLog &operator=(const DaemonLog &) = delete;
    // Another file (a new day's): an open one is closed.
    void SetPath(const std::string &path);
    const std::string &path() const { return path_; }
    void SetLimit(long long bytes) { limit_ = bytes; }
    void SetNote(DaemonLogNote note) { note_ = note; }
    // False when the log cannot be opened (errno set) or written.
    bool Append(std::string_view text);

  private:
    bool Open();
    void Close();
    bool keep_open_;
    std::string path_;
    long long limit_ = 0;
    DaemonLogNote note_ = nullptr;
    int fd_ = -1;
};

// One text appended by a process that shares the log with others (a
// DaemonLog that opens the file for the text).
bool daemon_log_append(const char *path, std::string_view text, long long limit, DaemonLogNote note);
