// The analyzer with windows started from the main window: a process of its
// own beside the planner, started from an argument vector and reaped from
// the event loop when it ends. The SIGCHLD handler only writes a byte into
// a pipe the event loop watches.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <string>
#include <vector>

#include "lib_message.h"
#include "lib_root.h"
#include "mx_lib.h"
#include "pl_whatif.h"

namespace {

int analyzer_pipe[2] = {-1, -1};
std::vector<pid_t> analyzer_children;

void analyzer_child_ended(int) {
    const int saved = errno;
    const char byte = 0;
    [[maybe_unused]] const ssize_t written = ::write(analyzer_pipe[1], &byte, 1);
    errno = saved;
}

void analyzer_reap(XtPointer, int *fd, XtInputId *) {
    char drained[64];
    while (::read(*fd, drained, sizeof drained) > 0) {
    }
    std::erase_if(analyzer_children, [](pid_t pid) {
        int status = 0;
        const pid_t r = ::waitpid(pid, &status, WNOHANG);
        return r == pid || (r < 0 && errno == ECHILD);
    });
}

// The pipe, its input on the event loop and the handler, once.
bool analyzer_watch() {
    if (analyzer_pipe[0] >= 0) return true;
    if (::pipe2(analyzer_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        analyzer_pipe[0] = analyzer_pipe[1] = -1;
        return false;
    }
    XtAppAddInput(app_context, analyzer_pipe[0], reinterpret_cast<XtPointer>(XtInputReadMask), analyzer_reap,
                  nullptr);
    struct sigaction action {};
    action.sa_handler = analyzer_child_ended;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART | SA_NOCLDSTOP;
    ::sigaction(SIGCHLD, &action, nullptr);
    return true;
}

}  // namespace

std::vector<pid_t> MainAnalyzerChildren() { return analyzer_children; }

void MainStartAnalyzer() {
    char root[LIB_ROOT_SIZE] = {};
    LibGetLibrary64(root);
    std::string program = std::string(root) + "bin/tezo_rivovav";
    struct stat st {};
    if (::stat(program.c_str(), &st) != 0) {
        LibMessage("NO_DI_UI", program.c_str());
        return;
    }
    if (!analyzer_watch()) {
        LibMessage("NO_DI_UI", program.c_str());
        return;
    }
    std::string option = "-motif";
    char *argv[] = {program.data(), option.data(), nullptr};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::execv(argv[0], argv);
        ::_exit(127);   // never back into the planner's windows
    }
    if (pid < 0) {
        LibMessage("NO_DI_UI", program.c_str());
        return;
    }
    analyzer_children.push_back(pid);
}
