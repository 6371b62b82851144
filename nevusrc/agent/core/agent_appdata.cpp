// Application data: files of a registered directory chosen by a name
// pattern, the request's day in any of the installed date layouts and a
// suffix, optionally compressed, sent one after the other.
#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "agent_appdata.h"
#include "agent_log.h"
#include "agent_purge.h"
#include "agent_state.h"
#include "agent_summary.h"

namespace {

// Filled by appdata_read_formats or appdata_set_formats and kept between requests. The lines are
// stored as written; whether one begins with a known layout is decided when it is rendered.
std::vector<std::string> time_filter_format;   // the installed layouts
// Rebuilt for each request by appdata_build_time_filters, with one entry per line of
// time_filter_format. An entry may be empty, and appdata_find_files skips those.
std::vector<std::string> time_filter;          // the request's day in each

struct AppDateParts {
    std::string day, day_short, month, month_number, year, hour, minute;
};
// Shared by the date functions: date_GetDateTime_NEVU_FORMAT fills it and app_render reads it, so
// a date must be parsed before a layout is rendered.
AppDateParts date_parts;

// The known layouts, tried in this order.
const char *const kAppLayouts[] = {
    "YYYYMmmDD",   "YYYYMmmD",    "YYYYmmmDD",   "YYYYmmmD",    "YYYYMMMDD",   "YYYYMMMD",    "YYYYMMDD",
    "YYYYMMD",     "DDMmmYYYY",   "DMmmYYYY",    "DDmmmYYYY",   "DmmmYYYY",    "DDMMMYYYY",   "DMMMYYYY",
    "DDMMYYYY",    "DMMYYYY",     "YYYY-mmm-DD", "YYYY-mmm-D",  "YYYY-MMM-DD", "YYYY-MMM-D",  "YYYY-Mmm-DD",
    "YYYY-Mmm-D",  "YYYY-MM-DD",  "YYYY-MM-D",   "DD-mmm-YYYY", "D-mmm-YYYY",  "DD-Mmm-YYYY", "D-Mmm-YYYY",
    "DD-MMM-YYYY", "D-MMM-YYYY",  "DD-MM-YYYY",  "D-MM-YYYY",   "DD_mmm_YYYY", "D_mmm_YYYY",  "DD_Mmm_YYYY",
    "D_Mmm_YYYY",  "DD_MMM_YYYY", "D_MMM_YYYY",  "DD_MM_YYYY",  "D_MM_YYYY",   "YYYY_MM_DD",  "YYYY_MM_D",
    "YYYY_mmm_DD", "YYYY_mmm_D",  "YYYY_MMM_DD", "YYYY_MMM_D",  "YYYY_Mmm_DD", "YYYY_Mmm_D",
};

std::string app_case(std::string text, int (*change)(int)) {
    // The cast to unsigned char is needed because toupper and tolower are undefined for negative
    // values, which a plain char above 127 may be.
    for (char &c : text) c = static_cast<char>(change(static_cast<unsigned char>(c)));
    return text;
}

// Renders one known layout's tokens in the order written.
std::string app_render(std::string_view layout) {
    static const struct {
        const char *token;
        std::string (*value)();
    } kTokens[] = {
        {"YYYY", [] { return date_parts.year; }},
        {"MMM", [] { return app_case(date_parts.month, ::toupper); }},
        {"Mmm", [] { return date_parts.month; }},
        {"mmm", [] { return app_case(date_parts.month, ::tolower); }},
        {"MM", [] { return date_parts.month_number; }},
        {"DD", [] { return date_parts.day; }},
        {"D", [] { return date_parts.day_short; }},
    };
    std::string out;
    while (!layout.empty()) {
        bool matched = false;
        for (const auto &t : kTokens) {
            // Near the end substr returns fewer characters than the token has, so the comparison
            // fails instead of reading past the layout.
            if (layout.substr(0, std::strlen(t.token)) != t.token) continue;
            out += t.value();
            layout.remove_prefix(std::strlen(t.token));
            matched = true;
            break;
        }
        // With day 05, month Jan and year 2024, "DD-Mmm-YYYY" gives "05", then copies "-", and
        // ends as "05-Jan-2024".
        if (!matched) {   // a separator
            out += layout.front();
            layout.remove_prefix(1);
        }
    }
    return out;
}

// Lets a unique_ptr own the DIR, so it is closed on every way out of appdata_find_files.
struct AppDirCloser {
    void operator()(DIR *d) const { closedir(d); }
};

// An empty result stands for a path that cannot be resolved, such as a missing one or an empty
// string. appdata_validate_path relies on this to refuse it.
std::string app_real(const std::string &path) {
    char resolved[PATH_MAX];
    return ::realpath(path.c_str(), resolved) ? std::string(resolved) : std::string();
}

std::string app_trim(std::string text) {
    const auto first = text.find_first_not_of(" \t");
    // Text of blanks alone must end here: substr throws when it is asked to start at npos.
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace

int appdata_read_formats(const char *root) {
    // Cleared before the file is opened, so a missing file leaves no layouts rather than the
    // earlier ones.
    time_filter_format.clear();
    std::ifstream in(std::string(root) + "/settings/date_formats.txt");
    if (!in) return 0;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Drops the "\r" of files with DOS line ends and keeps at most 31 characters, the same
        // limit the rendered days get. Empty lines are stored too and render to an empty day.
        time_filter_format.push_back(line.substr(0, 31));
    }
    return 1;
}

void appdata_set_formats(const std::vector<std::string> &formats) { time_filter_format = formats; }

int date_GetDateTime_NEVU_FORMAT(const char *text) {
    // Cleared first because the month number is set only when the text also has its time part; the
    // previous request's number must not remain.
    date_parts.month_number.clear();
    const std::string t = text;
    if (t.size() < 10) return 0;
    date_parts.day = t.substr(0, 2);
    // For "05-Jan-2024:13:45" the day is "05", the short day "5", the month "Jan" and the year
    // "2024". The parts are taken by position, so the separators themselves are not checked.
    date_parts.day_short = t[0] == '0' ? t.substr(1, 1) : t.substr(0, 2);
    date_parts.month = t.substr(3, 3);
    date_parts.year = t.substr(7, 4);
    if (t.size() >= 17) {
        date_parts.hour = t.substr(12, 2);
        date_parts.minute = t.substr(15, 2);
        static const char *const kMonths[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                              "jul", "aug", "sep", "oct", "nov", "dec"};
        const std::string lower = app_case(date_parts.month, ::tolower);
        // 13 stays when the month is none of the twelve English abbreviations, so such a text
        // yields a month number that no real date has. "Jan" in whatever case gives "01".
        int number = 13;
        for (int m = 0; m < 12; ++m)
            if (lower == kMonths[m]) number = m + 1;
        char two[8];
        std::snprintf(two, sizeof two, "%02d", number);
        date_parts.month_number = two;
    }
    return 1;
}

int date_GetFormattedDate(const char *layout, std::string &out) {
    out.clear();
    const std::string_view line(layout);
    // The comparison is by prefix, so text after the layout is ignored: "YYYYMMDD.log" renders the
    // date alone. In the table "DD" forms precede their "D" forms, otherwise "YYYYMMD" would win
    // for a "YYYYMMDD" line and lose a digit of the day.
    for (const char *known : kAppLayouts)
        if (line.substr(0, std::strlen(known)) == known) {
            out = app_render(known);
            break;
        }
    return 1;
}

int appdata_build_time_filters(const char *start) {
    date_GetDateTime_NEVU_FORMAT(start);
    // The old days must go first, or files of an earlier request's day would still match.
    time_filter.clear();
    for (const std::string &layout : time_filter_format) {
        std::string day;
        date_GetFormattedDate(layout.c_str(), day);
        time_filter.push_back(day.substr(0, 31));
    }
    return 1;
}

// "/var/app/log*" gives directory "/var/app" and name "log*". A path without a slash, or with its
// last one at the very start, fails: directory is emptied and name is left as it was. Only the
// directory is trimmed of blanks.
int get_unix_path(const char *path, std::string &directory, std::string &name, int verbose) {
    const std::string p = path;
    const auto slash = p.rfind('/');
    if (slash == std::string::npos || slash == 0) {
        if (verbose) agent_log("E-NEVU_GET_PATH", "Validate AppData Path: unable to parse path: %s", path);
        directory.clear();
        return 0;
    }
    name = p.substr(slash + 1);
    directory = app_trim(p.substr(0, slash));
    if (verbose) agent_log("I-NEVU_GET_PATH", "Get Path: %s", directory.c_str());
    return 1;
}

int appdata_validate_path(const char *registered, const std::string &directory, int verbose) {
    // Compared as resolved real paths, exactly: what a link or ".." leads to
    // must itself be registered.
    const std::string wanted = app_real(directory);
    if (wanted.empty()) return 0;
    const std::string list = registered;
    // The condition is <= so that the text after the last comma is still handled. For "/a, /b" the
    // first pass takes "/a" and sets at to 3, the second takes "/b" and sets it to 7, past the
    // size of 6, which ends the loop.
    for (std::size_t at = 0; at <= list.size();) {
        std::size_t end = list.find(',', at);
        if (end == std::string::npos) end = list.size();
        const std::string entry = app_trim(list.substr(at, end - at));
        at = end + 1;
        // Relative entries are passed over: realpath would resolve them against the agent's
        // current directory, so their meaning would depend on where it runs.
        if (!entry.empty() && entry[0] == '/' && app_real(entry) == wanted) return 1;
    }
    if (verbose) agent_log("I-APPDATA_PATH", "Not registered: %s", directory.c_str());
    return 0;
}

int appdata_find_files(std::vector<std::string> &files, const char *registered, const char *spec, const char *suffix,
                       int append_time, int verbose) {
    std::string directory, pattern;
    // The result needs no test here: on failure the directory is empty, which
    // appdata_validate_path refuses, so the caller gets 17.
    get_unix_path(spec, directory, pattern, verbose);
    // Everything from the first "*" is dropped, so "log*.txt" selects by "log" alone. Without a
    // "*", find returns npos and the whole name is kept.
    pattern = pattern.substr(0, pattern.find('*'));
    if (!appdata_validate_path(registered, directory, verbose)) {
        agent_log("E-APPDATA_INVALID_PATH", "Application data path not registered with the NEVUAgent");
        return 17;
    }
    std::unique_ptr<DIR, AppDirCloser> dir(opendir(directory.c_str()));
    if (!dir) {
        agent_log("E-OPENDIR", "Not able to open %s, %s", directory.c_str(), std::strerror(errno));
        return 18;
    }
    while (const dirent *e = readdir(dir.get())) {
        const char *name = e->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
        struct stat info {};
        // Looks up the name relative to the open directory and describes a symbolic link itself,
        // not its target. A link therefore fails the regular file test below.
        if (fstatat(dirfd(dir.get()), name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
            if (verbose) agent_log("W-STATFAIL", "Not able to stat() file %s, %s", name, std::strerror(errno));
            continue;
        }
        // The pattern may stand anywhere in the name, not just at its start: "log" also selects
        // "applog1".
        if (!S_ISREG(info.st_mode) || !std::strstr(name, pattern.c_str())) continue;
        if (suffix && !std::strstr(name, suffix)) continue;
        // One matching day is enough. Empty days are excluded because strstr finds an empty string
        // in every name. With no layouts installed none_of is true for every file, so nothing is
        // chosen.
        if (append_time && std::none_of(time_filter.begin(), time_filter.end(), [&](const std::string &day) {
                return !day.empty() && std::strstr(name, day.c_str());
            }))
            continue;
        files.insert(files.begin(), directory + "/" + name);   // the last one found goes first
    }
    return 0;
}

// Does not check that the directory is registered. process_appdata_request gets here only after
// appdata_find_files has accepted the same path, and a new caller must make that check too.
int appdata_purge_files(const char *spec, const char *suffix, int days, int verbose) {
    std::string directory, pattern;
    if (!get_unix_path(spec, directory, pattern, verbose)) return 0;
    pattern = pattern.substr(0, pattern.find('*'));
    return purge_appdata_file(directory.c_str(), pattern.c_str(), suffix, days, verbose);
}

int process_appdata_request(AgentRequest &r) {
    nevu_cmdline *cmd = r.cmd;
    agent_log("I-APPDATA_REQ", "APPDATA request from %s", r.peer);
    // The fixed fields take the first 36 bytes: the start date at 0, three codes at 18, 20 and 22,
    // and the suffix at 24. A packet must be longer than that to hold any path.
    if (r.length <= 36) {
        agent_log("E-APPDATA_BADPACKET", "Failed to parse appdatafile from packet");
        return AGENT_ERR_BADPACKET;
    }
    const auto *payload = reinterpret_cast<const unsigned char *>(r.payload);
    char start[19], suffix[13];
    Packet_CheckString(payload, start, 18);
    const int purge_days = Packet_CheckOPCODE(payload + 18);
    const int append_time = Packet_CheckOPCODE(payload + 20);
    const int append_suffix = Packet_CheckOPCODE(payload + 22);
    Packet_CheckString(payload + 24, suffix, 12);
    // The path may fill the packet without a terminating zero, so its length is bounded by the
    // bytes received.
    const std::string spec(r.payload + 36, strnlen(r.payload + 36, static_cast<std::size_t>(r.length - 36)));
    agent_log("I-APPDATA_VAL", "Received:  Purge  %d", purge_days);
    agent_log("I-APPDATA_VAL", "Received:  Append Time  %d", append_time);
    agent_log("I-APPDATA_VAL", "Received:  Append Suffix  %d", append_suffix);
    agent_log("I-APPDATA_VAL", "Received:  Suffix  %s", suffix);
    agent_log("I-APPDATA_VAL", "Received:  AppFile  %s", spec.c_str());
    // A pattern must name something before any "*": an empty one would
    // choose (and purge) every file of the directory.
    std::string directory, pattern;
    if (!get_unix_path(spec.c_str(), directory, pattern, cmd->verbose) || pattern.substr(0, pattern.find('*')).empty()) {
        agent_log("E-APPDATA_BADPACKET", "Failed to parse appdatafile from packet");
        return AGENT_ERR_BADPACKET;
    }
    // Must come before the search, which reads time_filter when the time is to be matched.
    appdata_build_time_filters(start);
    std::vector<std::string> files;
    // A null suffix switches the suffix test off; only a flag of exactly 1 turns it on.
    const int found = appdata_find_files(files, cmd->appdata_dir, spec.c_str(), append_suffix == 1 ? suffix : nullptr,
                                         append_time, cmd->verbose);
    if (found != 0) return found;
    if (files.empty()) return AGENT_ERR_NORAW;
    // The number of files goes out before the first of them. Each file then follows as its name
    // and its contents, in the order of the list.
    const int n = Packet_CreateERR2(r.out, 0, static_cast<int>(files.size()));
    Socket_writen(r.sock, r.out, n);
    const bool compress = std::strlen(cmd->compression_command) >= 2;
    int result = 0;
    for (const std::string &file : files) {
        std::string to_send = file;
        if (compress) {
            std::string compressed;
            struct stat info {};
            // The stat confirms that the compressed file is really there before its name is
            // announced to the peer.
            if (!compress_file(cmd->compression_command, file.c_str(), compressed) ||
                ::stat(compressed.c_str(), &info) != 0) {
                agent_log("E-APPDATA_COMPRESS", "Compression failed");
                return AGENT_ERR_COMPRESSION;
            }
            to_send = compressed;
        }
        std::string dir_part, name;
        // Only the last part of the path is sent, and with compression it is the compressed file's
        // name.
        get_unix_path(to_send.c_str(), dir_part, name, 0);
        unsigned char header[AGENT_BUFFER_SIZE];
        const int length = Packet_CreateString(header, sizeof header, name.c_str(), static_cast<int>(name.size()));
        Socket_writen(r.sock, header, length);
        const int sent = send_ascii_file(r.sock, cmd, to_send.c_str(), r.out, AGENT_BUFFER_SIZE);
        if (sent == 0) agent_log("I-APPDATA_SENT", "Sent %s", to_send.c_str());
        else agent_log("E-APPDATA_SEND", "Error sending %s", to_send.c_str());
        // A failed file does not end the loop: the remaining ones are still tried, and the first
        // failure's code is what the request returns.
        if (sent != 0 && result == 0) result = sent;   // 0 only when every file went out
        if (compress) {
            agent_log("I-APPDATA_DEL", "Deleting compressed file %s", to_send.c_str());
            ::unlink(to_send.c_str());
        }
    }
    if (purge_days >= 0) appdata_purge_files(spec.c_str(), suffix, purge_days, cmd->verbose);
    return result;
}
