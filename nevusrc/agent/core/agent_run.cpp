// Programs started by fork and exec: default signal dispositions and mask,
// standard input from /dev/null, every descriptor of the agent closed on
// exec, the exec failure reported back through a close-on-exec pipe.
#include "agent_run.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <csignal>

namespace {

// Runs a program in a child process and reports whether it started, how it ended and the beginning
// of its output. The public functions are thin forms of run_program, which forks, drains the
// output, reads the exec report and then waits through run_wait; run_exec is the child's side. The
// order matters: output is read to its end before the wait, so a program that writes a lot is not
// left blocked on a full pipe.
constexpr std::size_t kRunKeep = 1024;

// In the child: plain signals, the streams, then the program.
[[noreturn]] void run_exec(const std::vector<std::string> &argv, int out_fd, int report_fd) {
    // exec resets handlers but keeps ignored signals ignored, so each is set back to its default
    // here.
    for (int s = 1; s < NSIG; ++s) signal(s, SIG_DFL);
    // The signal mask also survives exec; signals blocked in the agent would otherwise stay
    // blocked in the program.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    const int null = ::open("/dev/null", O_RDWR);
    dup2(null, 0);
    // dup2 copies do not carry close-on-exec, so these streams survive while the original pipe
    // ends close. Output and error share one pipe.
    dup2(out_fd >= 0 ? out_fd : null, 1);
    dup2(out_fd >= 0 ? out_fd : null, 2);
    std::vector<char *> args;
    for (const std::string &a : argv) args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);
    // execv does not search PATH, so argv[0] has to be a path to the program.
    execv(args[0], args.data());
    const int error = errno;
    ssize_t ignored = ::write(report_fd, &error, sizeof error);
    (void)ignored;
    // Leaves without exit handlers or flushing stdio buffers copied from the parent, which would
    // write their contents twice.
    _exit(127);
}

// Waits for the child, at most `seconds` when that is above 0: a child that
// has not ended by then is killed (it is this process's own) and false is
// answered.
bool run_wait(pid_t child, int &status, int seconds) {
    if (seconds > 0) {
        const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, child, 0));
        if (pidfd >= 0) {
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
            int ready = 0;
            for (;;) {
                // Recomputed on each turn, so interruptions by signals do not lengthen the limit.
                const auto left =
                    std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
                pollfd wait{pidfd, POLLIN, 0};
                // Held at zero or above, because poll takes a negative timeout as waiting forever.
                ready = ::poll(&wait, 1, static_cast<int>(std::max<long long>(left.count(), 0)));
                if (ready >= 0 || errno != EINTR) break;
            }
            ::close(pidfd);
            if (ready == 0) {
                kill(child, SIGKILL);
                // The killed child still has to be reaped, or it would remain as a zombie.
                while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
                }
                return false;
            }
        }
    }
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return true;
}

// Starts the program; its output goes into `output` when `capture`.
int run_program(const std::vector<std::string> &argv, std::string *output, int *exit_status = nullptr,
                int limit_seconds = 0, bool *in_time = nullptr) {
    if (output) output->clear();
    if (argv.empty()) return 0;
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) return 0;
    int out[2] = {-1, -1};
    if (output && pipe2(out, O_CLOEXEC) != 0) {
        ::close(report[0]);
        ::close(report[1]);
        return 0;
    }
    const pid_t child = fork();
    if (child == 0) run_exec(argv, out[1], report[1]);
    ::close(report[1]);
    // The parent must drop its copy of the write end, or the read loop below would never see the
    // end of the output.
    if (out[1] >= 0) ::close(out[1]);
    if (child < 0) {
        ::close(report[0]);
        if (out[0] >= 0) ::close(out[0]);
        return 0;
    }
    if (out[0] >= 0) {
        char chunk[4096];
        ssize_t n = 0;
        while ((n = ::read(out[0], chunk, sizeof chunk)) != 0) {
            if (n < 0) {
                if (errno == EINTR) continue;
                break;
            }
            // Past the limit, data is still read but dropped. With 1000 bytes kept and 4096 read,
            // 24 are appended.
            if (output->size() < kRunKeep)
                output->append(chunk, std::min(static_cast<std::size_t>(n), kRunKeep - output->size()));
        }
        ::close(out[0]);
    }
    int error = 0;
    ssize_t n = -1;
    // A successful exec closes the pipe and this reads 0 bytes; a failed one delivers the child's
    // errno.
    do n = ::read(report[0], &error, sizeof error);
    while (n < 0 && errno == EINTR);
    ::close(report[0]);
    int status = 0;
    const bool ended = run_wait(child, status, limit_seconds);
    if (in_time) *in_time = ended;
    // A program ended by signal 9 gives 137.
    if (exit_status) *exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return n == static_cast<ssize_t>(sizeof error) ? 0 : 1;
}

}  // namespace

int RunCommand(const std::vector<std::string> &argv, std::string &output) { return run_program(argv, &output); }

int agent_run_quiet(const std::vector<std::string> &argv) { return run_program(argv, nullptr); }

int agent_run_checked(const std::vector<std::string> &argv, std::string &output) {
    int status = -1;
    return run_program(argv, &output, &status) ? status : -1;
}

// Captures no output on purpose: draining a pipe comes before the timed wait and would not be
// covered by the limit.
int agent_run_bounded(const std::vector<std::string> &argv, int seconds) {
    int status = -1;
    bool in_time = true;
    if (!run_program(argv, nullptr, &status, seconds, &in_time)) return -1;
    // The time-out is tested first, since a killed program also leaves a status, 137.
    return in_time ? status : -2;
}

// Arguments are not quoted, so one containing blanks looks like several; the text is not fit for
// running.
std::string agent_command_text(const std::vector<std::string> &argv) {
    std::string text;
    for (const std::string &a : argv) {
        if (!text.empty()) text += ' ';
        text += a;
    }
    return text;
}
