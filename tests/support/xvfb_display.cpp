/*
 * Runs an Xvfb server as a child process and lends its display to tests. The constructor forks the
 * server, reads the display number it reports through a pipe and, if the options ask for it, puts
 * that name in DISPLAY; the destructor stops the child and puts DISPLAY back. Screenshots pass the
 * stored display name to xwd, so they do not depend on DISPLAY, and then convert the result to
 * PNG. The shared servers are function statics started at their first use, so the shared screen
 * size has to be chosen before that.
 */
#include "xvfb_display.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "test_support.h"

namespace vtest {

namespace {

constexpr int kStartTimeoutMs = 15000;

std::string screenshot_folder() {
    // An empty value counts as unset; otherwise the pictures would land in the root folder.
    if (const char *dir = std::getenv("VANTREL_SCREENSHOTS"); dir && *dir) return dir;
#ifdef VANTREL_BINARY_DIR
    return std::string(VANTREL_BINARY_DIR) + "/screenshots";
#else
    return "/tmp/vantrel_screenshots";
#endif
}

// Runs a program with argv, its output discarded; true on status 0.
bool run_quietly(std::vector<std::string> argv) {
    argv[0] = FindInPath(argv[0]);
    const RunResult r = Run(argv);
    return r.status == 0;
}

}  // namespace

XvfbDisplay::XvfbDisplay(int width, int height) : XvfbDisplay(XvfbOptions{width, height}) {}

XvfbDisplay::XvfbDisplay(const XvfbOptions &options) : set_display_(options.set_display) {
    int fds[2];
    if (::pipe(fds) != 0) {
        error_ = "pipe failed";
        return;
    }
    const std::string geometry =
        std::to_string(options.width) + "x" + std::to_string(options.height) + "x" + std::to_string(options.depth);
    // The pipe is made without close-on-exec, so the write end keeps this number across execvp and
    // Xvfb can be told it as text.
    const std::string fd_text = std::to_string(fds[1]);
    std::vector<std::string> args = {"Xvfb",   "-displayfd", fd_text,   "-screen", "0",    geometry,
                                      "-nolisten", "tcp",     "-noreset", "-dpi",    "100"};
    if (options.visual_class >= 0) {
        args.push_back("-cc");
        args.push_back(std::to_string(options.visual_class));
    }
    std::vector<char *> argv;
    for (std::string &a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // Taken before the fork so that the child can tell whether its parent is still there. If the
    // parent ends before the prctl call, no death signal will come, and the changed parent id is
    // the only sign of it.
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid < 0) {
        error_ = "fork failed";
        ::close(fds[0]);
        ::close(fds[1]);
        return;
    }
    if (pid == 0) {
        // A test program that ends without its destructors (killed, or its
        // hang bound's alarm) takes its server with it.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != parent) ::_exit(127);
        ::close(fds[0]);
        // Xvfb's own chatter would only clutter the test log.
        const int null_fd = ::open("/dev/null", O_RDWR);
        if (null_fd >= 0) {
            ::dup2(null_fd, 0);
            ::dup2(null_fd, 1);
            ::dup2(null_fd, 2);
        }
        ::execvp("Xvfb", argv.data());
        ::_exit(127);
    }
    ::close(fds[1]);
    pid_ = pid;

    // Xvfb writes the display number and a line end once it accepts clients.
    std::string number;
    // One deadline for the whole loop: an interrupted poll or another byte gets only the time
    // left, not a fresh 15 seconds.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartTimeoutMs);
    while (number.empty() || number.back() != '\n') {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd p{fds[0], POLLIN, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) break;
        char c;
        const ssize_t n = ::read(fds[0], &c, 1);
        // Zero means that the last write end is closed, which can show only because the parent
        // closed its own copy. A child that could not run Xvfb therefore ends the wait at once
        // instead of at the deadline.
        if (n <= 0) break;
        number += c;
    }
    ::close(fds[0]);
    while (!number.empty() && (number.back() == '\n' || number.back() == ' ')) number.pop_back();
    if (number.empty()) {
        error_ = "Xvfb did not report a display (is it installed?)";
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
        // The child is already reaped, so the destructor must not signal or wait for this number
        // again.
        pid_ = -1;
        return;
    }
    name_ = ":" + number;
    if (!set_display_) return;
    // The old value is copied because setenv may invalidate the pointer getenv gave. The flag
    // tells an empty DISPLAY from one that was not set.
    if (const char *old = std::getenv("DISPLAY")) {
        had_display_ = true;
        old_display_ = old;
    }
    ::setenv("DISPLAY", name_.c_str(), 1);
}

XvfbDisplay::~XvfbDisplay() {
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        // The child gets about two seconds, 100 tries 20 ms apart, to act on SIGTERM; SIGKILL
        // cannot be ignored, so the blocking wait after it comes to an end.
        int status = 0;
        // Bounded wait, then the hard way.
        for (int i = 0; i < 100; ++i) {
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status, 0);
        }
    }
    if (!name_.empty() && set_display_) {
        if (had_display_)
            ::setenv("DISPLAY", old_display_.c_str(), 1);
        else
            ::unsetenv("DISPLAY");
    }
}

std::string XvfbDisplay::Screenshot(const std::string &label, unsigned long window) const {
    if (!ok()) return {};
    const std::string folder = screenshot_folder();
    ::mkdir(folder.c_str(), 0755);
    const std::string xwd = folder + "/" + label + ".xwd";
    const std::string png = folder + "/" + label + ".png";
    std::vector<std::string> argv = {"xwd", "-silent", "-display", name_, "-out", xwd};
    if (window) {
        argv.push_back("-id");
        argv.push_back(std::to_string(window));
    } else {
        argv.push_back("-root");
    }
    // Without a dump there is nothing to convert, and the answer is empty. With label "main" the
    // dump is main.xwd, which is deleted once main.png has been made.
    if (!run_quietly(argv)) return {};
    const bool converted = run_quietly({"convert", "xwd:" + xwd, png});
    if (!converted) return xwd;  // the raw picture is still worth keeping
    ::unlink(xwd.c_str());
    return png;
}

namespace {

// Constant initialisers, set before any dynamic initialisation runs, so a size chosen by another
// file's static initialiser is not overwritten later.
int shared_width = 1280, shared_height = 1024;

}  // namespace

bool SharedDisplaySize(int width, int height) {
    shared_width = width;
    shared_height = height;
    return true;
}

XvfbDisplay &SharedDisplay() {
    // Built once, with the sizes held at that moment; a failed start is not tried again, and later
    // callers get the same object with ok() false.
    static XvfbDisplay shared(shared_width, shared_height);
    return shared;
}

XvfbDisplay &SharedColourmapDisplay() {
    static XvfbDisplay colourmap(XvfbOptions{1024, 768, 8, 3, false});
    return colourmap;
}

}  // namespace vtest
