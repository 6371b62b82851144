/*
 * Formats and appends the collector's log lines and deletes data and log files past their
 * retention. Each line is formatted to its full length and passed to WriteToLog, which opens the
 * path currently in cmdline.logfile and closes it again, so a new day's log needs no reopening.
 * Purge turns the number of days kept into a cutoff time, and PurgeDataFile applies it to one
 * directory at a time.
 */
#include "zkdu_log.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "daemon_rules.h"
#include "zkd_platform.h"
#include "zkdu_globals.h"

namespace {

std::string log_vformat(const char *format, va_list args) {
    va_list copy;
    // The first pass only measures, and it uses up its argument list, so it works on a copy and
    // leaves args for the second pass.
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (n <= 0) return {};
    // One extra byte takes the terminator that vsnprintf writes; the resize below removes it from
    // the text.
    std::string text(static_cast<std::size_t>(n) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, args);
    text.resize(static_cast<std::size_t>(n));
    return text;
}

}  // namespace

void WriteToLog(const char *message, int stamp) {
    // Messages are dropped silently while no log path is set or the log cannot be opened. No
    // newline is added, so the caller supplies it.
    if (!message || cmdline.logfile[0] == '\0') return;
    FILE *log = std::fopen(cmdline.logfile, "a");
    if (!log) return;
    if (stamp) std::fprintf(log, "%s,  %s", daemon_ctime(ZkduNow()).c_str(), message);
    else std::fputs(message, log);
    std::fclose(log);
}

void ZkduLog(int stamp, const char *format, ...) {
    va_list args;
    va_start(args, format);
    const std::string text = log_vformat(format, args);
    va_end(args);
    WriteToLog(text.c_str(), stamp);
}

void ZkduVerbose(int stamp, const char *format, ...) {
    // The test comes before formatting, so a quiet run does not pay for building the text.
    if (!verbose_flag) return;
    va_list args;
    va_start(args, format);
    const std::string text = log_vformat(format, args);
    va_end(args);
    WriteToLog(text.c_str(), stamp);
}

int write_log_header(const dc_cmdline *cmd) {
    // Nothing is written unless verbose is on, which is why the verbose line below can print a
    // fixed "On".
    if (!cmd->verbose) return 0;
    ZkduLog(0, "\n%s %s\n", "Tezo Performance Ruzidoz", DAEMON_NOTICE);
    ZkduLog(0, "Build: %s (%s)\n", DAEMON_VERSION, DAEMON_BUILD_DATE);
    ZkduLog(0, "Data Directory   : %s \n", cmd->data_dir);
    ZkduLog(0, "Log Directory   :  %s \n", cmd->log_dir);
    ZkduLog(0, "Scan Interval   :  %d\n", cmd->scan_rate);
    ZkduLog(0, "Dump Interval   :  %d\n", cmd->write_rate);
    ZkduLog(0, "Peak Interval   :  %d\n", cmd->peak_rate);
    ZkduLog(0, "Verbose Logging :  %s\n", "On");
    if (cmd->retain > 0) ZkduLog(0, "Retain          :  %d\n", cmd->retain);
    else WriteToLog("Retain          :  infinate\n", 0);
    if (cmd->augment_process == 1) WriteToLog("Augment process :  On\n", 0);
    if (cmd->augment_network == 1) WriteToLog("Augment network: On\n", 0);
    return 1;
}

int Purge(const char *data_dir, const char *log_dir, int retain) {
    // A retention of 0 or less keeps all files and counts as success.
    if (retain < 1) return 1;
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) != 0) {
        ZkduLog(1, "gethostname() in purge, failed!, %s\n", std::strerror(errno));
        return 0;
    }
    if (char *dot = std::strchr(host, '.')) *dot = '\0';
    const std::time_t now = ZkduNow();
    if (now == static_cast<std::time_t>(-1)) {
        ZkduLog(1, "time() in purge,  failed!, %s\n", std::strerror(errno));
        return 0;
    }
    struct tm local {};
    localtime_r(&now, &local);
    // mktime normalises a day below 1 into an earlier month: 5 March less 10 days is day -5, which
    // becomes 23 February in a common year. With tm_isdst at -1 it works out summer time for that
    // date, so the cutoff keeps the same local hour.
    local.tm_mday -= retain;
    local.tm_isdst = -1;
    const std::time_t cutoff = mktime(&local);
    if (cutoff == static_cast<std::time_t>(-1)) {
        ZkduLog(1, "mktime() in purge, failed!, %s\n", std::strerror(errno));
        return 0;
    }
    ZkduVerbose(1, "Purge Data Files ...\n");
    PurgeDataFile(cutoff, host, data_dir);
    ZkduVerbose(1, "Purge Data Logs ...\n");
    return PurgeDataFile(cutoff, host, log_dir);
}

const char *ZkduFilePrefix() {
    // The static string is built on the first call and lives until the program ends, which keeps
    // the returned pointer valid.
    static const std::string stem = ZkdPlatformStem(*ZkdOwnCollectorPlatform());
    return stem.c_str();
}

int PurgeDataFile(std::time_t cutoff, const char *host, const char *dir) {
    // Only this host's files: the prefix, the host name and the "_" that
    // ends it, so that a host whose name extends this one keeps its files.
    const std::string prefix = std::string(ZkduFilePrefix()) + "_" + host + "_";
    DIR *d = opendir(dir);
    if (!d) {
        if (errno == ENOTDIR || errno == ENOENT || errno == EACCES)
            ZkduLog(1, "Purge Failed, Unable to change directory to %s\n", dir);
        else ZkduLog(1, "Purge Failed, Unable to open directory %s\n", dir);
        return 0;
    }
    while (const dirent *entry = readdir(d)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        const std::string path = std::string(dir) + "/" + name;
        struct stat st {};
        // lstat does not follow symbolic links, so a link fails the regular-file test below and is
        // left in place. An entry that cannot be read is logged and the scan goes on.
        if (lstat(path.c_str(), &st) != 0) {
            ZkduLog(1, "purging log file failed: %s\n", std::strerror(errno));
            continue;
        }
        if (!S_ISREG(st.st_mode)) continue;
        // Age is judged by the last modification, not by the date in the name, and a file modified
        // exactly at the cutoff is kept.
        if (st.st_mtime < cutoff && name.compare(0, prefix.size(), prefix) == 0) {
            ZkduVerbose(1, "Deleting file %s\n", name.c_str());
            ::unlink(path.c_str());
        }
    }
    closedir(d);
    return 1;
}
