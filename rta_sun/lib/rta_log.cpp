// The real-time agent's daily log "rta_<host>_<YYYYMonDD>.log" in the logs
// folder: one time-stamped line per text, the path moved to the new day's
// file at the first connection after midnight, and the file rolled over
// past the LOG_LIMIT~ size (one old log kept).

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "daemon_rules.h"
#include "rta_agent.h"

namespace {

char logfilec[256];
int logfile_yday = -1;
bool rta_log_failed = false;
// One process writes the log: the file stays open between texts.
DaemonLog rta_log(true);
long long rta_log_limit = static_cast<long long>(DAEMON_LOG_LIMIT_KB) * 1024;
std::string rta_log_dir = ".";
std::string rta_log_host = "localhost";

// The lines that say where the log went on and where it came from.
DaemonLogRoll rta_log_note(const std::string &path, const std::string &old_path, long long size, long long limit) {
    char stamp[96];
    TimeString(time(nullptr), stamp, sizeof stamp);
    const std::string head = std::string(stamp) + " : ";
    return {head + "NEVURTA-I-LOGROLL:  the log reached " + std::to_string(size) + " bytes (limit " +
                std::to_string(limit) + "), continued in " + path + "\n",
            head + "NEVURTA-I-LOGROLL:  the log rolled over at " + std::to_string(limit) +
                " bytes, earlier lines are in " + old_path + "\n"};
}

// Appends a text with logfile_mutex held. After the log could not be
// opened once, nothing is tried again, unless the process was only short
// of descriptors then.
void rta_log_write_locked(const std::string &text) {
    if (rta_log_failed || !logfilec[0]) return;
    rta_log.SetPath(logfilec);
    rta_log.SetLimit(rta_log_limit);
    rta_log.SetNote(rta_log_note);
    if (rta_log.Append(text)) return;
    const int error = errno;
    if (error == EMFILE || error == ENFILE) return;
    std::fprintf(stderr, "\nnevurta, Unable to open log file %s, %s \n", logfilec, std::strerror(error));
    rta_log_failed = true;
}

std::string rta_log_format(const char *format, va_list args) {
    char small[1024];
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (n < 0) return {};
    if (static_cast<std::size_t>(n) < sizeof small) return std::string(small, static_cast<std::size_t>(n));
    std::string text(static_cast<std::size_t>(n) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, args);
    text.resize(static_cast<std::size_t>(n));
    return text;
}

void rta_log_line(const char *format, va_list args) {
    char stamp[96];
    TimeString(time(nullptr), stamp, sizeof stamp);
    const std::string text = std::string(stamp) + " : " + rta_log_format(format, args);
    std::lock_guard lock(logfile_mutex);
    rta_log_write_locked(text);
}

}  // namespace

void RtaSetLogLimit(long long bytes) {
    std::lock_guard lock(logfile_mutex);
    rta_log_limit = bytes;
}

void RtaSetLogPlace(const char *log_dir, const char *host) {
    {
        std::lock_guard lock(logfile_mutex);
        rta_log_dir = log_dir;
        rta_log_host = host;
        rta_log_failed = false;
        logfile_yday = -1;
        logfilec[0] = '\0';
    }
    get_log_file_name_unix(host, nullptr);
}

const char *RtaLogPath() { return logfilec; }

int TimeString(time_t when, char *text, std::size_t room) {
    struct tm local {};
    localtime_r(&when, &local);
    if (std::strftime(text, room, "%Z %T %d-%b-%Y", &local) == 0 && room) text[0] = '\0';
    return 1;
}

int get_log_file_name_unix(const char *host, char *path) {
    const time_t now = time(nullptr);
    struct tm local {};
    localtime_r(&now, &local);
    std::lock_guard lock(logfile_mutex);
    if (!path) path = logfilec;
    if (local.tm_yday == logfile_yday && path[0]) return 0;
    char day[32];
    std::strftime(day, sizeof day, "%Y%b%d", &local);
    const std::string made = rta_log_dir + "/rta_" + host + "_" + day + ".log";
    if (made.size() >= sizeof logfilec) return 0;
    std::memcpy(path, made.c_str(), made.size() + 1);
    if (path != logfilec) std::memcpy(logfilec, made.c_str(), made.size() + 1);
    logfile_yday = local.tm_yday;
    return 1;
}

void RTDCAppendLog(const char *format, ...) {
    va_list args;
    va_start(args, format);
    rta_log_line(format, args);
    va_end(args);
}

void RTDCWriteLog(const char *format, ...) {
    va_list args;
    va_start(args, format);
    rta_log_line(format, args);
    va_end(args);
}

void RTDCAppendLogNoTs(const char *format, ...) {
    va_list args;
    va_start(args, format);
    const std::string text = rta_log_format(format, args);
    va_end(args);
    std::lock_guard lock(logfile_mutex);
    rta_log_write_locked(text);
}

int RTDCCloseLog() {
    std::lock_guard lock(logfile_mutex);
    rta_log.SetPath("");
    return 1;
}
