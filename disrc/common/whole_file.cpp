// The whole-file writer: a temporary file beside the target, renamed over it
// when every byte was written, removed otherwise.
#include "lib_wholefile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {

// The open files of the process (see LibWholeFileRemoveTemporaries).
std::mutex whole_live_mutex;
LibWholeFile *whole_live_head = nullptr;
bool whole_at_exit_set = false;

// Longest file name a directory entry takes on the systems we run on.
constexpr std::size_t whole_name_max = 255;

// The mode a new file gets from the umask.
mode_t whole_umask_mode() {
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

// A write past RLIMIT_FSIZE raises SIGXFSZ, whose default action ends the
// program before the temporary file can be removed: ignored, the write
// fails with EFBIG instead. A handler someone installed is left alone.
void whole_ignore_file_size_signal() {
    struct sigaction current {};
    if (sigaction(SIGXFSZ, nullptr, &current) == 0 && current.sa_handler == SIG_DFL &&
        !(current.sa_flags & SA_SIGINFO))
        std::signal(SIGXFSZ, SIG_IGN);
}

// The signals that end a program by default and that a user, a terminal or
// a closed pipe sends: by their default action the program would end with
// its temporary files still there.
constexpr int whole_ending_signals[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGPIPE};

// Takes each ending signal that nothing handles or ignores (at every Open:
// a program may have given one back its default since). The handler
// runs once (SA_RESETHAND gives the signal back its default action) and
// raises the signal again at once (SA_NODEFER).
void whole_take_ending_signals(void (*handler)(int)) {
    for (const int signal : whole_ending_signals) {
        struct sigaction current {};
        if (sigaction(signal, nullptr, &current) != 0 || current.sa_handler != SIG_DFL ||
            (current.sa_flags & SA_SIGINFO))
            continue;
        struct sigaction taken {};
        taken.sa_handler = handler;
        sigemptyset(&taken.sa_mask);
        taken.sa_flags = SA_RESETHAND | SA_NODEFER;
        sigaction(signal, &taken, nullptr);
    }
}

// The mkstemp pattern beside the target: "<target>.XXXXXX", or a short
// hidden name in the target's directory when the base name leaves no room.
std::string whole_pattern(const std::string &target) {
    const auto slash = target.rfind('/');
    const std::string dir = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    if (base.size() + 7 <= whole_name_max) return target + ".XXXXXX";
    return dir + ".vantrel.XXXXXX";
}

}  // namespace

LibWholeFile::~LibWholeFile() { Discard(); }

void LibWholeFile::Register() {
    const std::lock_guard<std::mutex> lock(whole_live_mutex);
    if (live_) return;
    live_pid_ = static_cast<long>(getpid());
    live_prev_ = nullptr;
    live_next_ = whole_live_head;
    if (whole_live_head) whole_live_head->live_prev_ = this;
    whole_live_head = this;
    live_ = true;
    if (!whole_at_exit_set) {
        whole_at_exit_set = true;
        std::atexit(LibWholeFileRemoveTemporaries);
    }
}

// The registry is walked without its lock (the signal may have come while
// it was held) and nothing is allocated; the name of a file being opened or
// committed as the signal came is at worst tried for nothing.
void LibWholeFile::RemoveTemporariesAtSignal(int signal) {
    const int saved = errno;
    const long self = static_cast<long>(getpid());
    for (LibWholeFile *f = whole_live_head; f; f = f->live_next_)
        if (f->live_pid_ == self && !f->temp_.empty()) unlink(f->temp_.c_str());
    errno = saved;
    raise(signal);   // its default action now
}

void LibWholeFile::Unregister() {
    const std::lock_guard<std::mutex> lock(whole_live_mutex);
    if (!live_) return;
    if (live_prev_) live_prev_->live_next_ = live_next_;
    else whole_live_head = live_next_;
    if (live_next_) live_next_->live_prev_ = live_prev_;
    live_prev_ = live_next_ = nullptr;
    live_ = false;
}

void LibWholeFileRemoveTemporaries() {
    const std::lock_guard<std::mutex> lock(whole_live_mutex);
    const long self = static_cast<long>(getpid());
    for (LibWholeFile *f = whole_live_head; f; f = f->live_next_) {
        if (f->live_pid_ != self || f->temp_.empty()) continue;
        const int saved = errno;
        unlink(f->temp_.c_str());
        errno = saved;
        // The name is no longer ours: nothing may unlink or rename it later.
        f->temp_.clear();
    }
}

bool LibWholeFile::Open(const std::string &target, int mode) {
    Discard();
    error_ = 0;
    target_ = target;
    if (target.empty() || target.back() == '/') {
        error_ = target.empty() ? ENOENT : EISDIR;
        return false;
    }
    whole_ignore_file_size_signal();
    whole_take_ending_signals(RemoveTemporariesAtSignal);
    std::string pattern = whole_pattern(target);
    const int fd = mkstemp(pattern.data());
    if (fd < 0) {
        error_ = errno;
        return false;
    }
    const mode_t wanted = mode == kUmaskMode ? whole_umask_mode() : static_cast<mode_t>(mode);
    if (fchmod(fd, wanted) != 0) error_ = errno;   // the file stays private: not a failure
    file_ = fdopen(fd, "w");
    if (!file_) {
        error_ = errno;
        close(fd);
        unlink(pattern.c_str());
        return false;
    }
    error_ = 0;
    temp_ = pattern;
    Register();
    return true;
}

bool LibWholeFile::Write(std::string_view bytes) {
    if (!file_) {
        if (!error_) error_ = EBADF;
        return false;
    }
    if (bytes.empty()) return true;
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) {
        if (!error_) error_ = errno ? errno : EIO;
        return false;
    }
    return true;
}

bool LibWholeFile::Commit() { return Commit(target_); }

// Flushes and closes the stream; false (error() set, the temporary file
// removed) when a write, the flush or the close failed.
bool LibWholeFile::Close() {
    if (!file_) {
        if (!error_) error_ = EBADF;
        Discard();
        return false;
    }
    errno = 0;
    bool ok = std::fflush(file_) == 0 && !std::ferror(file_);
    if (!ok && !error_) error_ = errno ? errno : EIO;
    const int closed = std::fclose(file_);
    file_ = nullptr;
    if (closed != 0 && ok) {
        ok = false;
        if (!error_) error_ = errno ? errno : EIO;
    }
    if (!ok) Discard();
    return ok;
}

bool LibWholeFile::Commit(const std::string &other_target) {
    if (!Close()) return false;
    if (temp_.empty() || std::rename(temp_.c_str(), other_target.c_str()) != 0) {
        error_ = temp_.empty() ? ENOENT : errno;
        Discard();
        return false;
    }
    temp_.clear();
    Unregister();
    error_ = 0;
    return true;
}

bool LibWholeFile::CommitKeepingBackup(const std::string &backup, bool *backed_up) {
    if (backed_up) *backed_up = false;
    if (!Close()) return false;
    struct stat old {};
    if (!backup.empty() && ::lstat(target_.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
        // A second name for the old file: it stays the target's until the
        // rename below. Where the file system has no hard links, a copy.
        const int saved = errno;
        ::unlink(backup.c_str());
        bool kept = ::link(target_.c_str(), backup.c_str()) == 0;
        if (!kept) {
            std::FILE *in = std::fopen(target_.c_str(), "rb");
            LibWholeFile copy;
            if (in && copy.Open(backup, static_cast<int>(old.st_mode & 07777))) {
                char block[8192];
                std::size_t n = 0;
                while ((n = std::fread(block, 1, sizeof block, in)) > 0 && copy.Write(std::string_view(block, n))) {
                }
                kept = !std::ferror(in) && copy.Commit();
            }
            if (in) std::fclose(in);
        }
        if (backed_up) *backed_up = kept;
        errno = saved;
    }
    if (temp_.empty() || std::rename(temp_.c_str(), target_.c_str()) != 0) {
        error_ = temp_.empty() ? ENOENT : errno;
        Discard();
        return false;
    }
    temp_.clear();
    Unregister();
    error_ = 0;
    return true;
}

void LibWholeFile::Discard() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
    Unregister();
    if (!temp_.empty()) {
        const int saved = errno;
        unlink(temp_.c_str());
        errno = saved;
    }
    temp_.clear();
}

const char *LibWholeFile::error_text() const { return error_ ? std::strerror(error_) : ""; }

bool LibWriteWholeFile(const std::string &target, std::string_view text, int mode, int *error, bool *opened) {
    LibWholeFile out;
    const bool open = out.Open(target, mode);
    if (opened) *opened = open;
    const bool ok = open && out.Write(text) && out.Commit();
    if (!ok) out.Discard();
    if (error) *error = ok ? 0 : out.error();
    return ok;
}
