// The real-time agent's daily log "rta_<host>_<YYYYMonDD>.log" in the logs
// folder: one time-stamped line per text, the path moved to the new day's
// file at the first connection after midnight.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "daemon_rules.h"
#include "rta_agent.h"

namespace {

char logfilec[256];
int logfile_yday = -1;
FILE *rta_log_stream = nullptr;
bool rta_log_failed = false;
std::string rta_log_dir = ".";
std::string rta_log_host = "localhost";

// Opens the stream once; after a failure never again.
FILE *rta_log_open() {
    if (rta_log_stream || rta_log_failed) return rta_log_stream;
    const int fd = ::open(logfilec, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd >= 0) rta_log_stream = fdopen(fd, "a");
    if (!rta_log_stream) {
        std::fprintf(stderr, "\nnevurta, Unable to open log file %s, %s \n", logfilec, std::strerror(errno));
        if (fd >= 0) ::close(fd);
        rta_log_failed = true;
    }
    return rta_log_stream;
}

void rta_log_line(const char *format, va_list args) {
    std::lock_guard lock(logfile_mutex);
    FILE *out = rta_log_open();
    if (!out) return;
    char stamp[96];
    TimeString(time(nullptr), stamp, sizeof stamp);
    std::fprintf(out, "%s : ", stamp);
    std::vfprintf(out, format, args);
    std::fflush(out);
}

void rta_close_locked() {
    if (rta_log_stream) std::fclose(rta_log_stream);
    rta_log_stream = nullptr;
}

}  // namespace

void RtaSetLogPlace(const char *log_dir, const char *host) {
    {
        std::lock_guard lock(logfile_mutex);
        rta_log_dir = log_dir;
        rta_log_host = host;
        rta_close_locked();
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
    rta_close_locked();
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
    FILE *out = rta_log_open();
    if (!out) return;
    va_list args;
    va_start(args, format);
    std::vfprintf(out, format, args);
    va_end(args);
    std::fflush(out);
}

int RTDCCloseLog() {
    std::lock_guard lock(logfile_mutex);
    rta_close_locked();
    return 1;
}
