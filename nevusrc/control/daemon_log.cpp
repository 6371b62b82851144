// Daemon logs that roll over at a size limit: one old log is kept.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>
#include <string_view>

#include "daemon_rules.h"

namespace {

bool dlog_write(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        text.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Whether the path still names the open file (another process, or someone
// by hand, may have rolled it over or removed it); its size in `size`.
bool dlog_current(int fd, const std::string &path, long long &size) {
    struct stat mine {}, named {};
    if (::fstat(fd, &mine) != 0 || ::stat(path.c_str(), &named) != 0) return false;
    size = static_cast<long long>(mine.st_size);
    return mine.st_dev == named.st_dev && mine.st_ino == named.st_ino;
}

// Processes that share a log take turns by a lock on its folder, which no
// roll-over renames: a text, and a roll-over with its notes, are written
// whole before another process writes. Without the folder the text is
// written unlocked rather than lost.
class DlogFolderLock {
  public:
    explicit DlogFolderLock(const std::string &path) {
        const std::size_t slash = path.rfind('/');
        const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
        fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd_ < 0) return;
        while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
        }
    }
    ~DlogFolderLock() {
        if (fd_ >= 0) ::close(fd_);   // the lock goes with the descriptor
    }
    DlogFolderLock(const DlogFolderLock &) = delete;
    DlogFolderLock &operator=(const DlogFolderLock &) = delete;

  private:
    int fd_ = -1;
};

}  // namespace

std::string daemon_log_old_name(const std::string &path) {
    constexpr std::string_view kLog = ".log";
    const std::size_t slash = path.rfind('/');
    const std::size_t base = slash == std::string::npos ? 0 : slash + 1;
    if (path.size() > base + kLog.size() && path.compare(path.size() - kLog.size(), kLog.size(), kLog) == 0)
        return path.substr(0, path.size() - kLog.size()) + ".old.log";
    return path + ".old";
}

DaemonLog::~DaemonLog() { Close(); }

void DaemonLog::SetPath(const std::string &path) {
    if (path == path_) return;
    Close();
    path_ = path;
}

bool DaemonLog::Open() {
    fd_ = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    return fd_ >= 0;
}

void DaemonLog::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

bool DaemonLog::Append(std::string_view text) {
    if (path_.empty()) {
        errno = ENOENT;
        return false;
    }
    std::optional<DlogFolderLock> turn;
    if (!keep_open_) turn.emplace(path_);
    bool written = false;
    long long size = 0;
    // A few tries: each time the file was rolled over or removed meanwhile,
    // the file now under the path is taken.
    for (int attempt = 0;; ++attempt) {
        if (fd_ < 0 && !Open()) return false;
        if (dlog_current(fd_, path_, size)) break;
        if (attempt == 3) break;   // written where it can be, rather than lost
        Close();
    }
    if (limit_ <= 0 || size == 0 || size + static_cast<long long>(text.size()) <= limit_) {
        written = dlog_write(fd_, text);
    } else {
        const std::string old_path = daemon_log_old_name(path_);
        const DaemonLogRoll roll = note_ ? note_(path_, old_path, size, limit_) : DaemonLogRoll{};
        dlog_write(fd_, roll.closing);
        if (::rename(path_.c_str(), old_path.c_str()) != 0) {
            written = dlog_write(fd_, text);   // kept in the one file
        } else {
            Close();
            if (!Open()) return false;
            written = dlog_write(fd_, roll.opening) && dlog_write(fd_, text);
        }
    }
    if (!keep_open_) Close();
    return written;
}

bool daemon_log_append(const char *path, std::string_view text, long long limit, DaemonLogNote note) {
    DaemonLog log(false);
    log.SetPath(path ? path : "");
    log.SetLimit(limit);
    log.SetNote(note);
    return log.Append(text);
}
