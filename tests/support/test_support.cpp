/*
 * Gives tests their surroundings: temporary folders, file helpers, scoped changes of environment,
 * limits and capabilities, and ways to start programs and open connections. The scoped types
 * change the state of the test process itself in the constructor and set it back in the
 * destructor, so their lifetime must cover the code that relies on the change. Run() starts a
 * program, feeds it and collects its output until it ends, and RunTogether() does so on several
 * threads. Background leaves the program running and sends its output to files that can be read
 * meanwhile.
 */
#include "test_support.h"

#include <arpa/inet.h>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <filesystem>
#include <future>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char **environ;

namespace vtest {

TempDir::TempDir() {
    // mkdtemp() writes the final name over the six X in place, so the text has to be modifiable.
    std::string pattern = (std::filesystem::temp_directory_path() / "vantrel-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    // With an error code a failed removal passes silently; an exception leaving a destructor would
    // end the program.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

// A null value removes the variable for the scope. The old text is copied first, because setenv()
// may invalidate what getenv() returned, and the flag tells a variable that was set to "" from one
// that was not set.
ScopedEnv::ScopedEnv(const char *name, const char *value) : name_(name) {
    if (const char *old = std::getenv(name)) {
        old_ = old;
        had_old_ = true;
    }
    if (value) setenv(name, value, 1);
    else unsetenv(name);
}

ScopedEnv::~ScopedEnv() {
    if (had_old_) setenv(name_.c_str(), old_.c_str(), 1);
    else unsetenv(name_.c_str());
}

void WriteFile(const std::string &path, const std::string &content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
    if (!out) throw std::runtime_error("cannot write " + path);
}

// A missing file reads as an empty string, so callers that must tell the two apart ask
// FileExists() first.
std::string ReadFile(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A final newline adds no empty line, but empty lines in between are kept: "a\n\nb\n" gives "a",
// "" and "b".
std::vector<std::string> Lines(const std::string &text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

bool FileExists(const std::string &path) { return std::filesystem::exists(path); }

void ExpectGolden(const std::string &relative, const std::string &actual) {
    const std::string path = std::string(VANTREL_SOURCE_DIR) + "/" + relative;
    // With the variable set, the file is replaced before the comparison, which then checks the
    // text just written.
    if (std::getenv("VANTREL_UPDATE_GOLDEN")) WriteFile(path, actual);
    // Ends the function here, as a missing file would otherwise be compared as empty text.
    ASSERT_TRUE(FileExists(path)) << path;
    EXPECT_EQ(ReadFile(path), actual) << relative;
}

std::string StageRoot() { return VANTREL_STAGE_DIR; }

std::string DataFile(const std::string &relative) {
    return std::string(VANTREL_SOURCE_DIR) + "/tests/data/" + relative;
}

// Results come back in the order of argvs, whichever program ends first. The threads use the
// caller's vectors by reference, which holds because every future is waited for before this
// returns.
std::vector<RunResult> RunTogether(const std::vector<std::vector<std::string>> &argvs,
                                   const std::vector<std::string> &env, const std::string &cwd) {
    std::vector<std::future<RunResult>> running;
    for (const auto &argv : argvs)
        running.push_back(std::async(std::launch::async, [&argv, &env, &cwd] { return Run(argv, {}, env, cwd); }));
    std::vector<RunResult> results;
    for (auto &r : running) results.push_back(r.get());
    return results;
}

// Sorted, because the order of a directory listing is not defined. A folder that cannot be opened
// gives an empty list.
std::vector<std::string> DirNames(const std::string &path) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto &e : std::filesystem::directory_iterator(path, ec)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Lowers just the soft limit; with the hard limit untouched, the destructor may raise it again
// without privileges. The limit holds for the whole process and for children started meanwhile.
FileSizeLimit::FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &old_);
    rlimit lower = old_;
    lower.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &lower);
}

FileSizeLimit::~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &old_); }

// Takes the first executable regular file of that name, so a folder with the same name is passed
// over. When none is found the bare name is returned, and the failure shows up when it is started.
std::string BuiltProgram(const std::string &name) {
    // Programs are laid out by folder in the build tree; look them up by name.
    const std::filesystem::path build = std::filesystem::path(VANTREL_STAGE_DIR).parent_path();
    for (const auto &entry : std::filesystem::recursive_directory_iterator(build)) {
        if (entry.is_regular_file() && entry.path().filename() == name &&
            (entry.status().permissions() & std::filesystem::perms::owner_exec) != std::filesystem::perms::none)
            return entry.path().string();
    }
    return name;
}

// Needed because Run() and Background use execve(), which does not search PATH. In "/usr/bin:/bin"
// the first part ends at 8, the next starts at 9 and ends at 13, and start 14 then ends the loop.
std::string FindInPath(const std::string &name) {
    const char *path = std::getenv("PATH");
    const std::string dirs = path ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= dirs.size()) {
        std::size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        const std::string candidate = dirs.substr(start, end - start) + "/" + name;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return name;
}

// The program's exit code lands in status, 128 plus the number for a signal (SIGKILL gives 137),
// 126 when cwd cannot be entered and 127 when the program cannot be executed.
RunResult Run(const std::vector<std::string> &argv, const std::string &input, const std::vector<std::string> &env,
              const std::string &cwd) {
    std::signal(SIGPIPE, SIG_IGN);   // a child that stops reading must not end the test
    int in_pipe[2], out_pipe[2], err_pipe[2];
    if (pipe(in_pipe) || pipe(out_pipe) || pipe(err_pipe)) throw std::runtime_error("pipe failed");

    std::vector<std::string> env_strings;
    for (char **e = environ; *e; ++e) env_strings.emplace_back(*e);
    for (const std::string &assignment : env) {
        // The "=" belongs to the name compared, so "A=1" replaces "A=0" but leaves "AB=0" in
        // place.
        const std::string name = assignment.substr(0, assignment.find('=') + 1);
        std::erase_if(env_strings, [&](const std::string &s) { return s.rfind(name, 0) == 0; });
        if (assignment.find('=') != std::string::npos) env_strings.push_back(assignment);
    }
    // The pointers lead into env_strings, which must not change from here on. All of it is
    // prepared before fork(), so the child need not allocate on its way to execve().
    std::vector<char *> envp;
    for (std::string &s : env_strings) envp.push_back(s.data());
    envp.push_back(nullptr);
    std::vector<std::string> args = argv;
    std::vector<char *> argp;
    for (std::string &s : args) argp.push_back(s.data());
    argp.push_back(nullptr);

    const pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        dup2(in_pipe[0], 0);
        dup2(out_pipe[1], 1);
        dup2(err_pipe[1], 2);
        // The child must drop the originals too; if it kept the writing end of its own input, it
        // would never see that input end.
        for (int fd : {in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]}) close(fd);
        if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(126);
        execve(argp[0], argp.data(), envp.data());
        std::fprintf(stderr, "exec %s: %s\n", argp[0], std::strerror(errno));
        // _exit() skips the exit handlers and buffered output that the child inherited from the
        // test.
        _exit(127);
    }
    // Unless the parent gives up these writing ends, its reads would never report the end of the
    // output.
    close(in_pipe[0]);
    close(out_pipe[1]);
    close(err_pipe[1]);

    RunResult result;
    std::size_t written = 0;
    int in_fd = in_pipe[1];
    if (input.empty()) {
        close(in_fd);
        in_fd = -1;
    } else {
        // Input larger than the pipe would block a plain write while the child may itself be
        // waiting for its output to be read.
        fcntl(in_fd, F_SETFL, O_NONBLOCK);
    }
    // One poll() serves all three pipes, so neither side can wait for the other forever. A
    // descriptor of -1 is ignored by poll(), which is how finished pipes drop out.
    pollfd fds[3] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}, {in_fd, POLLOUT, 0}};
    int open_outputs = 2;
    char buffer[65536];
    // Ends when both outputs are closed, not when the child exits: a process it leaves behind with
    // inherited outputs keeps Run() waiting.
    while (open_outputs > 0) {
        fds[2].fd = in_fd;
        if (poll(fds, 3, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd >= 0 && (fds[i].revents & (POLLIN | POLLHUP | POLLERR))) {
                const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
                if (n > 0) (i == 0 ? result.out : result.err).append(buffer, static_cast<std::size_t>(n));
                else {
                    close(fds[i].fd);
                    fds[i].fd = -1;
                    --open_outputs;
                }
            }
        }
        if (in_fd >= 0 && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP))) {
            const ssize_t n = write(in_fd, input.data() + written, input.size() - written);
            if (n > 0) written += static_cast<std::size_t>(n);
            // An error usually means that the child stopped reading; the rest of the input is
            // dropped and its output is still collected.
            if (n < 0 || written == input.size()) {
                close(in_fd);
                in_fd = -1;
            }
        }
    }
    if (in_fd >= 0) close(in_fd);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

// Output goes to files instead of pipes, so the program cannot stall on a full pipe that nobody
// reads. The constructor returns right after the fork, and a program that cannot be executed shows
// up as status 127 from Wait().
Background::Background(const std::vector<std::string> &argv, const std::vector<std::string> &env) {
    std::vector<std::string> env_strings;
    for (char **e = environ; *e; ++e) env_strings.emplace_back(*e);
    for (const std::string &assignment : env) {
        const std::string name = assignment.substr(0, assignment.find('=') + 1);
        std::erase_if(env_strings, [&](const std::string &s) { return s.rfind(name, 0) == 0; });
        if (assignment.find('=') != std::string::npos) env_strings.push_back(assignment);
    }
    std::vector<char *> envp;
    for (std::string &s : env_strings) envp.push_back(s.data());
    envp.push_back(nullptr);
    std::vector<std::string> args = argv;
    std::vector<char *> argp;
    for (std::string &s : args) argp.push_back(s.data());
    argp.push_back(nullptr);
    const std::string out_path = files_.file("out"), err_path = files_.file("err");
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
        const int in = open("/dev/null", O_RDONLY);
        const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        execve(argp[0], argp.data(), envp.data());
        std::fprintf(stderr, "exec %s: %s\n", argp[0], std::strerror(errno));
        _exit(127);
    }
}

Background::~Background() {
    // Once reaped, the pid may belong to another process, so it must not be signalled any more.
    if (pid_ > 0 && !reaped_) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

// Looks every 20 ms, at least once even for a timeout of 0, and returns -1 while the program still
// runs. The status is kept because a process can be waited for only once; later calls return it
// again.
int Background::Wait(int timeout_ms) {
    if (reaped_) return status_;
    for (int waited = 0; waited <= timeout_ms; waited += 20) {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            reaped_ = true;
            status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            return status_;
        }
        usleep(20000);
    }
    return -1;
}

std::string Background::out() const {
    return FileExists(files_.file("out")) ? ReadFile(files_.file("out")) : std::string();
}

std::string Background::err() const {
    return FileExists(files_.file("err")) ? ReadFile(files_.file("err")) : std::string();
}

// Binding to port 0 lets the kernel choose. The socket is closed before returning, so the port is
// not reserved for the caller; 0 means that none was found.
int FreeLoopbackPort() {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return 0;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    int port = 0;
    if (bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &len) == 0)
        port = ntohs(addr.sin_port);
    ::close(fd);
    return port;
}

// Starts all connections without waiting and then lets them share one deadline. Every socket
// opened is added to fds, failed ones included, and the caller has to close them; the return value
// counts only the established ones.
int ConnectAtOnce(int port, int count, int timeout_ms, std::vector<int> &fds) {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(static_cast<uint16_t>(port));
    std::vector<pollfd> waiting;
    int established = 0;
    for (int i = 0; i < count; ++i) {
        const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0) break;
        fds.push_back(fd);
        if (connect(fd, reinterpret_cast<sockaddr *>(&to), sizeof to) == 0) ++established;
        else if (errno == EINPROGRESS) waiting.push_back({fd, POLLOUT, 0});
    }
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (!waiting.empty()) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
        if (left <= 0 || poll(waiting.data(), waiting.size(), static_cast<int>(left)) <= 0) break;
        for (auto it = waiting.begin(); it != waiting.end();) {
            if (it->revents == 0) {
                ++it;
                continue;
            }
            int error = 0;
            socklen_t size = sizeof error;
            // A refused connection also wakes poll(), so only SO_ERROR tells success from failure.
            getsockopt(it->fd, SOL_SOCKET, SO_ERROR, &error, &size);
            if (error == 0) ++established;
            it = waiting.erase(it);
        }
    }
    // Back to blocking sockets for the caller.
    for (int fd : fds) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return established;
}

// Without these two capabilities even root is bound by file modes, so tests can provoke refused
// access. The calls act on the calling thread, and a failed capget() leaves everything as it was.
void SetFilePermissionOverrides(bool on) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2] = {};
    if (::syscall(SYS_capget, &header, data) != 0) return;
    for (const unsigned cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH}) {
        // The sets are split into words of 32 bits: capability 1 is bit 1 of word 0. Only the
        // effective set changes; the permitted set stays, so the bit can be raised later, and
        // masking with it avoids asking for more than the kernel grants.
        __u32 &effective = data[cap / 32].effective;
        const __u32 bit = 1u << (cap % 32);
        effective = on ? (effective | (data[cap / 32].permitted & bit)) : (effective & ~bit);
    }
    ::syscall(SYS_capset, &header, data);
}

// The destructor raises whatever is permitted rather than an earlier state, so the end of an inner
// scope also ends the effect of an outer one.
NoPermissionOverrides::NoPermissionOverrides() { SetFilePermissionOverrides(false); }
NoPermissionOverrides::~NoPermissionOverrides() { SetFilePermissionOverrides(true); }

}  // namespace vtest
