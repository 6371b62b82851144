// Shared start-up rules of the daemons.
#include "daemon_rules.h"

#include <fcntl.h>
#include <limits.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdarg>
#include <cstring>
#include <fstream>
#include <iterator>

#include "lib_message.h"
#include "lib_text.h"
#include "lib_wholefile.h"
#include "sol_platform.h"

namespace {

// Counts the matching characters up to the argument's end, so a shortened option matches: "-root"
// against "-rootdir" gives 5. "-rootdirs" meets the option's closing zero at its last letter and
// gives -1, as do a null and an empty argument.
int rules_option_length(const char *argument, const char *option) {
    if (!argument || !option || !*argument) return -1;
    std::size_t i = 0;
    for (; argument[i]; ++i)
        if (argument[i] != option[i]) return -1;   // also past the option's end
    return static_cast<int>(i);
}

}  // namespace

// With a minimum of 5, "-root" (length 5) is refused and "-rootd" (length 6) is taken.
int unix_option_compare_exclusive(const char *argument, const char *option, int minimum) {
    const int length = rules_option_length(argument, option);
    return length > minimum ? 1 : 0;
}

// With a minimum of 5, "-root" is already enough here. The test for a length of 0 or more keeps
// the -1 of a mismatch out even when the minimum is negative.
int unix_option_compare_inclusive(const char *argument, const char *option, int minimum) {
    const int length = rules_option_length(argument, option);
    return length >= 0 && length >= minimum ? 1 : 0;
}

bool daemon_value_refused(std::string_view value) { return !value.empty() && value.front() == '`'; }

// Blanks go first, then one '+', because from_chars reads a '-' itself but knows no '+'. " +42 "
// gives 42, while "42x" fails since the parse must end exactly at the text's end. `*out` is
// written on success alone.
bool daemon_parse_number(std::string_view text, long long low, long long high, long long *out) {
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty() || text.front() == '+') return false;
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() || value < low || value > high) return false;
    *out = value;
    return true;
}

// The closing zero needs a place too: a room of 5 holds at most 4 characters. `text` must not
// overlap `dest`, since memcpy is used.
bool daemon_copy(char *dest, std::size_t room, std::string_view text) {
    if (!dest || room == 0 || text.size() >= room) return false;
    std::memcpy(dest, text.data(), text.size());
    dest[text.size()] = '\0';
    return true;
}

bool daemon_format(char *dest, std::size_t room, const char *format, ...) {
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(dest, room, format, args);
    va_end(args);
    // vsnprintf answers the length the whole text needs, so n equal to `room` already means that
    // the last character was cut. The cut text stays in `dest`.
    return n >= 0 && static_cast<std::size_t>(n) < room;
}

int daemon_path_value(const char *value, char *out, std::size_t room) {
    if (!value) return -2;
    const std::string_view text(value);
    if (daemon_value_refused(text)) return -2;
    // ".." counts anywhere in the value, also inside a name such as "a..b". In "/opt/run" the
    // value "../data" becomes "/opt/run/../data": the parts are joined, not resolved.
    if (text.front() != '/' && text.find("..") != std::string_view::npos) {
        char cwd[PATH_MAX];
        if (!getcwd(cwd, sizeof cwd)) return 0;
        std::string joined = std::string(cwd) + "/" + std::string(text);
        return daemon_copy(out, room, joined) ? 1 : -1;
    }
    return daemon_copy(out, room, text) ? 1 : -1;
}

bool daemon_read_lines(const char *path, std::vector<std::string> &lines) {
    lines.clear();
    errno = 0;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        // Opening a stream need not set errno, so a failure that left it at 0 is given a value the
        // caller can report.
        if (errno == 0) errno = ENOENT;
        return false;
    }
    std::string line;
    while (std::getline(in, line)) {
        // One '\r' is dropped, for files with "\r\n" ends. An empty line still yields an entry, so
        // positions in `lines` follow the file's lines.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return true;
}

// Two ways to match: by the start of the line, where the character in the '~' place is not
// compared, or by the whole key found anywhere. `value_at` counts from the line's start and is set
// only on a match.
bool daemon_key_in_line(std::string_view line, const char *key, bool at_start, std::size_t &value_at) {
    const std::string_view k(key);
    if (at_start) {
        const std::string_view stem = k.substr(0, k.size() - 1);   // the key less its '~'
        if (line.substr(0, stem.size()) != stem) return false;
        // "DATA_DIR /x" with the key "DATA_DIR~" gives 9, the place of "/x". A line that ends
        // right after the stem gives its own length, so that a caller's substr stays in range and
        // yields an empty value.
        value_at = std::min(line.size(), k.size());
        return true;
    }
    const auto at = line.find(k);
    if (at == std::string_view::npos) return false;
    value_at = at + k.size();
    return true;
}

bool daemon_set_text(char *dest, std::size_t room, const DaemonKeyLine &line) {
    // Messages name the key without its '~'.
    const std::string key(line.key.substr(0, line.key.size() - 1));
    if (daemon_value_refused(line.value)) {
        LibMessage("DAEMON_SETBACKQUOTE", key.c_str(), line.path);
        return false;
    }
    if (!daemon_copy(dest, room, line.value)) {
        LibMessage("DAEMON_SETTOOLONG", key.c_str(), line.path);
        return false;
    }
    return true;
}

bool daemon_set_trimmed(char *dest, std::size_t room, const DaemonKeyLine &line) {
    // The length is checked before trimming, so surrounding blanks count towards `room`.
    if (!daemon_set_text(dest, room, line)) return false;
    LibTrim(dest);
    return true;
}

// The number comes from atoi, so a value without digits arrives as 0 and is refused only when 0
// lies outside the range.
bool daemon_set_number(int &dest, const DaemonKeyLine &line, int low, int high) {
    if (line.number < low || line.number > high) {
        const std::string key(line.key.substr(0, line.key.size() - 1));
        LibMessage("DAEMON_SETRANGE", key.c_str(), line.number, line.path, low, high);
        return false;
    }
    dest = line.number;
    return true;
}

// Works in three passes: split the text into lines and ask the taker for each one's key, choose
// the line each new value goes to, then build the new text. Setting "A~" to 9 in
// "A~1\nB~2\r\nA~3\n" gives "A~1\nB~2\r\nA~9\n".
int daemon_rewrite_values(const char *path, const DaemonLineTaker &taker, std::span<const DaemonKeyValue> values,
                          mode_t mode) {
    errno = 0;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (errno == 0) errno = ENOENT;
        return 0;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        errno = EIO;
        return 0;
    }
    struct Line {
        // All but `value_at` are offsets into the whole text; `value_at` counts from `start`.
        std::size_t start, end, next;   // the line, its text's end (before "\r\n" or "\n"), the next line
        std::size_t value_at;
        const char *key;
    };
    std::vector<Line> lines;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t newline = text.find('\n', at);
        Line line{at, newline == std::string::npos ? text.size() : newline, 0, 0, nullptr};
        line.next = newline == std::string::npos ? text.size() : newline + 1;
        if (line.end > at && text[line.end - 1] == '\r') --line.end;
        line.key = taker(std::string_view(text).substr(at, line.end - at), line.value_at);
        lines.push_back(line);
        at = line.next;
    }
    // Points into `values`, null for a line that stays. If `values` names a key twice, the later
    // value wins on an existing line; without a line both are appended.
    std::vector<const std::string *> replaced(lines.size(), nullptr);
    std::string appended;
    for (const DaemonKeyValue &v : values) {
        // The line count stands for "not found"; the loop runs on to the end so that the last
        // match is kept.
        std::size_t last = lines.size();
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (lines[i].key && std::strcmp(lines[i].key, v.key) == 0) last = i;
        if (last < lines.size()) {
            replaced[last] = &v.value;
        } else {
            appended += v.key;
            appended += v.value;
            appended += '\n';
        }
    }
    std::string out;
    out.reserve(text.size() + appended.size() + 16);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const Line &l = lines[i];
        if (!replaced[i]) {
            out.append(text, l.start, l.next - l.start);
            continue;
        }
        // `value_at` serves as a length here: it copies the line up to and including its key. The
        // text from `end` to `next` is the old line end, "\r\n", "\n" or nothing.
        out.append(text, l.start, l.value_at);
        out += *replaced[i];
        out.append(text, l.end, l.next - l.end);
    }
    // A last line without a line end gets one first, or the new key would run into it: "A~1" plus
    // "B~2" becomes "A~1\nB~2\n".
    if (!appended.empty() && !out.empty() && out.back() != '\n') out += '\n';
    out += appended;
    return daemon_write_whole(path, out, mode);
}

int daemon_write_whole(const char *path, std::string_view text, mode_t mode) {
    int error = 0;
    if (path && LibWriteWholeFile(path, text, mode, &error)) return 1;
    // The error comes back through a variable and is put into errno, where callers look for it; a
    // null path counts as EINVAL.
    errno = path ? error : EINVAL;
    return 0;
}

void daemon_line(std::string &out, const char *key, std::string_view value) {
    out += key;
    out += '~';
    out += value;
    out += '\n';
}

void daemon_line(std::string &out, const char *key, long long value) { daemon_line(out, key, std::to_string(value)); }

int daemon_hostname(char *out, std::size_t room, const char *program) {
    // Zero-filled and one byte longer than the call is told, so the name is terminated even if
    // gethostname cuts it.
    char name[HOST_NAME_MAX + 2] = {};
    if (gethostname(name, sizeof name - 1) != 0) {
        std::fprintf(stderr, "%s, gethostname failed, %s \n", program, std::strerror(errno));
        return 0;
    }
    // "node1.example" becomes "node1". A name that begins with '.' becomes empty and is refused
    // below.
    if (char *dot = std::strchr(name, '.')) *dot = '\0';
    if (!name[0]) {
        LibMessage("DAEMON_NOHOSTNAME", program);
        return 0;
    }
    if (!daemon_copy(out, room, name)) {
        // Longer than the record keeps: the cut name still names the host's
        // files consistently.
        std::snprintf(out, room, "%s", name);
    }
    return 1;
}

// 0 stands for failure, so the epoch itself cannot be told from a text that does not parse.
time_t get_timet(const char *text) {
    if (!text) return 0;
    struct tm when {};
    const char *end = strptime(text, "%d-%b-%Y:%R", &when);
    // Anything left after the minutes refuses the text.
    if (!end || *end) return 0;
    when.tm_sec = 0;
    // A negative value lets mktime work out whether summer time applies on that date.
    when.tm_isdst = -1;
    const time_t stamp = mktime(&when);
    return stamp == static_cast<time_t>(-1) ? 0 : stamp;
}

std::string daemon_ctime(time_t when) {
    char text[64] = {};
    struct tm local {};
    if (!localtime_r(&when, &local) || !asctime_r(&local, text)) return {};
    // asctime_r ends its text with a newline, which is taken off below. A time that cannot be
    // converted gives an empty string.
    std::string result(text);
    while (!result.empty() && (result.back() == '\n' || result.back() == '\r')) result.pop_back();
    return result;
}

std::string daemon_today() {
    // A fixed table rather than strftime's month names, which change with the locale. 5 March 2024
    // gives "2024Mar05".
    static constexpr const char *months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                             "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const time_t now = time(nullptr);
    struct tm local {};
    localtime_r(&now, &local);
    char text[32];
    std::snprintf(text, sizeof text, "%04d%s%02d", local.tm_year + 1900, months[local.tm_mon], local.tm_mday);
    return text;
}

// lstat looks at the path's last part only, so a plain file reached through a linked folder
// answers 0 and keeps its path. When lstat fails, `out` is not touched.
int daemon_resolve_softlink(const char *path, char *out, std::size_t room, int verbose) {
    struct stat info {};
    if (!path || lstat(path, &info) != 0) return -1;
    int answer = 0;
    if (S_ISLNK(info.st_mode)) {
        char real[PATH_MAX];
        // realpath needs the target to exist, so a dangling link ends in the branch below with the
        // unresolved path in `out`.
        if (realpath(path, real) && daemon_copy(out, room, real)) answer = 1;
        else {
            daemon_copy(out, room, path);
            return -1;
        }
    } else {
        daemon_copy(out, room, path);
    }
    if (verbose) std::printf("%s ->    %s \n", path, out);
    return answer;
}

int delete_file(const char *path) { return ::unlink(path); }

// `failure_format` must take two strings, the account and the reason, in that order.
int daemon_relinquish_root(const char *account, const char *failure_format) {
    // getpwnam answers null both for an error and for an unknown account; only a cleared errno
    // tells them apart afterwards.
    errno = 0;
    const struct passwd *entry = account ? getpwnam(account) : nullptr;
    if (!entry) {
        std::fprintf(stderr, failure_format, account ? account : "", errno ? std::strerror(errno) : "no such account");
        return 0;
    }
    // The group goes first: once setuid has given up root, the process may no longer change its
    // group.
    if (setgid(entry->pw_gid) != 0 || setuid(entry->pw_uid) != 0) {
        std::fprintf(stderr, failure_format, account, std::strerror(errno));
        return 0;
    }
    return 1;
}

int daemon_am_i(const char *account) {
    const struct passwd *entry = account ? getpwnam(account) : nullptr;
    // Compares real user ids, not names, so accounts that share an id count as the same.
    return entry && entry->pw_uid == getuid() ? 1 : 0;
}

bool daemon_user_allowed(const char *program, const char *account) {
    if (getuid() == 0 || daemon_am_i(account)) return true;
    LibMessage("DAEMON_NOTALLOWED", program, account);
    return false;
}

bool daemon_old_release() {
    const std::string_view release(SolGetRelease());
    // Searched as parts of the release text; "5.10" and "5.11" contain none of them.
    for (const char *old : {"5.6", "5.7", "5.8", "5.9"})
        if (release.find(old) != std::string_view::npos) return true;
    return false;
}

namespace {

// The one thing the handler touches: a volatile sig_atomic_t may be written from a signal handler.
volatile std::sig_atomic_t rules_stop_requested = 0;

void rules_on_stop_signal(int) { rules_stop_requested = 1; }

}  // namespace

namespace {

int rules_report_fd = -1;     // the write end of the starter's pipe
bool rules_forked = false;    // this process is the daemon of a fork

}  // namespace

// A pipe links the two processes: the child keeps the write end for daemon_report_start, the
// parent blocks on the read end and never returns from here.
int daemon_fork_reporting() {
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) report[0] = report[1] = -1;
    // Buffered output would otherwise exist in both processes after the fork, and the parent
    // leaves by _Exit, which flushes nothing.
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0) {
        if (report[0] >= 0) {
            ::close(report[0]);
            ::close(report[1]);
        }
        return 0;
    }
    if (child > 0) {
        // The starting process: its status is the daemon's start.
        if (report[1] >= 0) ::close(report[1]);
        // The parent's own write end is closed by now, so a child that dies without reporting ends
        // the pipe: read gives 0 and the exit status is 1.
        unsigned char status = 1;
        ssize_t n = 1;
        if (report[0] >= 0) {
            do n = ::read(report[0], &status, 1);
            while (n < 0 && errno == EINTR);
        }
        std::_Exit(n == 1 ? status : 1);
    }
    if (report[0] >= 0) ::close(report[0]);
    rules_report_fd = report[1];
    rules_forked = true;
    return 1;
}

int daemon_detach() {
    if (!daemon_fork_reporting()) return 0;
    // Works because a freshly forked child is not a process group leader, which setsid demands.
    setsid();
    return 1;
}

void daemon_report_start(int status) {
    // Messages must be out before the byte is sent, as the starter exits once it has read it, and
    // before the streams turn to /dev/null.
    std::fflush(nullptr);
    if (rules_report_fd >= 0) {
        // One byte travels, so only the low eight bits of the status arrive, as with an exit
        // status.
        const unsigned char byte = static_cast<unsigned char>(status);
        ssize_t n = -1;
        do n = ::write(rules_report_fd, &byte, 1);
        while (n < 0 && errno == EINTR);
        ::close(rules_report_fd);
        rules_report_fd = -1;
    }
    if (!rules_forked) return;
    rules_forked = false;
    // Let go of the terminal and of any pipe the starter's caller reads to
    // its end.
    const int null = ::open("/dev/null", O_RDWR);
    if (null >= 0) {
        for (int fd = 0; fd <= 2; ++fd) dup2(null, fd);
        // If a standard stream was closed, open may itself have returned 0, 1 or 2; closing that
        // would undo the redirection.
        if (null > 2) ::close(null);
    }
}

int daemon_listen_backlog() {
    const int fd = ::open("/proc/sys/net/core/somaxconn", O_RDONLY | O_CLOEXEC);
    char text[32] = {};
    const ssize_t n = fd >= 0 ? ::read(fd, text, sizeof text - 1) : -1;
    if (fd >= 0) ::close(fd);
    // strtol stops at the newline after the number. An unreadable file gives 0 and leads to
    // SOMAXCONN.
    const long most = n > 0 ? std::strtol(text, nullptr, 10) : 0;
    if (most > 0) return most > INT_MAX ? INT_MAX : static_cast<int>(most);
    return SOMAXCONN;
}

void daemon_wait_for_stop() {
    sigset_t block, old;
    sigemptyset(&block);
    sigaddset(&block, SIGINT);
    sigaddset(&block, SIGTERM);
    // Blocked before the flag is tested: a signal arriving between the test and the wait stays
    // pending, and sigsuspend, which unblocks and sleeps in one step, then returns at once.
    // Without this the stop could be missed and the wait go on.
    sigprocmask(SIG_BLOCK, &block, &old);
    struct sigaction action {};
    action.sa_handler = rules_on_stop_signal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    // Built from the caller's mask, so other signals it had blocked stay blocked during the wait.
    sigset_t wait_mask = old;
    sigdelset(&wait_mask, SIGINT);
    sigdelset(&wait_mask, SIGTERM);
    while (!rules_stop_requested) sigsuspend(&wait_mask);
    // The caller's mask comes back, but the two handlers stay installed, so a further SIGINT or
    // SIGTERM just sets the flag again.
    sigprocmask(SIG_SETMASK, &old, nullptr);
}
