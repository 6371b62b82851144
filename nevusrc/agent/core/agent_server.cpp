// nevuagent's process: the start-up steps, privileges, becoming a daemon,
// signals (their handlers only set flags) and the accept loop.
#include "agent_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "agent_dispatch.h"
#include "agent_log.h"
#include "agent_state.h"
#include "agent_wire.h"
#include "daemon_main.h"
#include "daemon_rules.h"
#include "findproc.h"
#include "sol_platform.h"

namespace {

int listen_sock = -1;
pid_t lock_owner = 0;         // the process that wrote the lock file
volatile std::sig_atomic_t stop_signal = 0;
volatile std::sig_atomic_t child_ended = 0;
sigset_t serving_mask;        // the mask the loop waits with
int live_children = 0;        // request children not yet reaped
long busy_refusals = 0;       // connections answered busy since the last served one

constexpr int kTerminateSignals[] = {SIGHUP, SIGINT, SIGQUIT, SIGABRT, SIGTERM};

void server_on_terminate(int signal_number) { stop_signal = signal_number; }
void server_on_child(int) { child_ended = 1; }

void server_do_nothing() {}
int server_purge_nothing(int) { return 1; }
void server_purge_logs_nothing(const char *, const char *) {}

int server_privileges(priv_op_t op) {
    return priv_set(op, PRIV_EFFECTIVE, PRIV_FILE_DAC_READ, PRIV_FILE_DAC_SEARCH, PRIV_PROC_OWNER, PRIV_PROC_ZONE,
                    PRIV_SYS_DEVICES, PRIV_PROC_SETID, nullptr);
}

void server_findproc_log(const char *text) { write_to_log("I-FINDPROC", text, 1); }

void server_name_log() {
    get_log_file_name_unix(nevu_cmd.hostname, logfile);
    ::chmod(logfile, 0644);
}

void server_install_handlers() {
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    action.sa_handler = server_on_terminate;   // no SA_RESTART: the wait ends
    for (int s : kTerminateSignals) sigaction(s, &action, nullptr);
    action.sa_handler = server_on_child;
    action.sa_flags = SA_NOCLDSTOP;
    sigaction(SIGCHLD, &action, nullptr);
    signal(SIGPIPE, SIG_IGN);
    // The loop takes these signals only while it waits for a connection.
    sigset_t block;
    sigemptyset(&block);
    for (int s : kTerminateSignals) sigaddset(&block, s);
    sigaddset(&block, SIGCHLD);
    sigprocmask(SIG_BLOCK, &block, &serving_mask);
    for (int s : kTerminateSignals) sigdelset(&serving_mask, s);
    sigdelset(&serving_mask, SIGCHLD);
}

// A request child: the signals back to what a plain process has.
void server_child_signals() {
    for (int s : kTerminateSignals) signal(s, SIG_DFL);
    signal(SIGCHLD, SIG_DFL);
    sigprocmask(SIG_SETMASK, &serving_mask, nullptr);
}

void server_reap_children() {
    child_ended = 0;
    while (waitpid(-1, nullptr, WNOHANG) > 0)
        if (live_children > 0) --live_children;
}

// Removes the lock file when this process wrote it and it still names this
// process: a request child ending never does, nor does an agent whose lock
// file another start has replaced meanwhile.
void server_remove_lock() {
    if (lock_owner == 0 || lock_owner != getpid()) return;
    lock_owner = 0;
    nevu_lock_record rec{};
    if (nevu_read_lockfile(nevu_cmd.nevu_lockfile, &rec) == 1 && rec.PID == static_cast<int>(getpid()))
        ::unlink(nevu_cmd.nevu_lockfile);
}

// The start failed after the process detached: the waiting process learns
// it through its exit status.
[[noreturn]] void server_fail_start() {
    server_remove_lock();
    agent_daemon_ready(1);
    std::exit(1);
}

// Waits before the next accept when the process has no descriptor left for
// a connection: the pending ones stay queued instead of being taken and
// dropped in a loop that uses the processor. Longer while it lasts, at
// most a second; a signal ends the wait.
void server_accept_backoff(int error, int &delay_ms) {
    if (error != EMFILE && error != ENFILE && error != ENOBUFS && error != ENOMEM) {
        delay_ms = 0;
        return;
    }
    if (delay_ms == 0) agent_log("W-ACCEPT", "accept() error : %s, waiting before the next", std::strerror(error));
    delay_ms = delay_ms == 0 ? 50 : std::min(delay_ms * 2, 1000);
    const timespec pause{delay_ms / 1000, (delay_ms % 1000) * 1000000L};
    ppoll(nullptr, 0, &pause, &serving_mask);
}

void server_serve_inline(int conn, const char *peer) {
    const int result = process_request(conn, peer, &nevu_cmd, 0);
    ::close(conn);
    if (result == 27) TerminateAgent(0);
}

void server_serve_child(int conn, const char *peer) {
    const pid_t child = fork();
    if (child != 0) {
        if (child > 0) ++live_children;
        ::close(conn);   // the parent; a failed fork leaves the request unanswered
        return;
    }
    ::close(listen_sock);
    listen_sock = -1;
    server_child_signals();
    const int pid = static_cast<int>(getpid());
    if (agent.detailed_logging) agent_log("I-REQ_STR", "Request started: pid %d", pid);
    const int result = process_request(conn, peer, &nevu_cmd, pid);
    if (result == 27) {
        ::close(conn);
        TerminateAgent(0);
    }
    if (agent.detailed_logging) agent_log("I-REQ_FIN", "Request finished: pid %d", pid);
    ::close(conn);
    std::_Exit(0);
}

void server_refuse(int conn, const char *peer) {
    // Answered at once; nothing of the request is read.
    agent_log("W-UNREG_SERV", "Request from unregistered server %s", peer);
    unsigned char packet[8];
    Packet_CreateERR(packet, AGENT_ERR_UNREGISTERED);
    Socket_writen(conn, packet, 8);
    ::shutdown(conn, SHUT_WR);
    ::close(conn);
}

// Every request child is in use: the connection gets the busy error at
// once, nothing of its request is used, and it is closed. What the peer
// sent already is read away first, so that the close does not reset the
// connection under the answer.
void server_busy(int conn, const char *peer) {
    if (busy_refusals++ % 100 == 0)
        agent_log("W-BUSY", "%d requests in progress, request from %s answered busy (%ld so far)",
                  nevu_cmd.max_requests, peer, busy_refusals);
    unsigned char packet[8];
    Packet_CreateERR(packet, AGENT_ERR_BUSY);
    Socket_writen(conn, packet, 8);
    ::shutdown(conn, SHUT_WR);
    unsigned char drain[AGENT_BUFFER_SIZE];
    while (recv(conn, drain, sizeof drain, MSG_DONTWAIT) > 0) {
    }
    ::close(conn);
}

// Whether another request child may start: finished ones are counted out
// first.
bool server_child_room() {
    if (live_children < nevu_cmd.max_requests) return true;
    server_reap_children();
    return live_children < nevu_cmd.max_requests;
}

[[noreturn]] void server_accept_loop() {
    int backoff_ms = 0;
    for (;;) {
        if (child_ended) server_reap_children();
        if (stop_signal) TerminateAgent(stop_signal);
        pollfd wait{listen_sock, POLLIN, 0};
        if (ppoll(&wait, 1, nullptr, &serving_mask) < 0) continue;   // a signal
        sockaddr_in from{};
        socklen_t size = sizeof from;
        const int conn = accept4(listen_sock, reinterpret_cast<sockaddr *>(&from), &size, SOCK_CLOEXEC);
        if (conn < 0) {
            const int error = errno;
            if (error != EINTR && error != EAGAIN && error != EWOULDBLOCK && error != ECONNABORTED && backoff_ms == 0)
                agent_log("E-ACCEPT", "accept() error : %s", std::strerror(error));
            server_accept_backoff(error, backoff_ms);
            continue;
        }
        backoff_ms = 0;
        // A peer that stops reading a reply holds its request for the idle
        // limit at most.
        const timeval idle{DAEMON_IDLE_SECONDS, 0};
        setsockopt(conn, SOL_SOCKET, SO_SNDTIMEO, &idle, sizeof idle);
        char peer[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, &from.sin_addr, peer, sizeof peer);
        if (std::getenv("NEVU_DEBUG")) agent.detailed_logging = 1;
        if (agent.detailed_logging) agent_log("I-REQ", "Request from: %s", peer);
        if (!agent_peer_registered(peer)) {
            server_refuse(conn, peer);
            continue;
        }
        if (nevu_cmd.fork && !server_child_room()) {
            server_busy(conn, peer);
            continue;
        }
        busy_refusals = 0;
        if (++agent.commandCount > agent.message_repeat) agent.commandCount = 0;
        if (get_log_file_name_unix(nevu_cmd.hostname, logfile) == 1) write_log_header(&nevu_cmd, logfile);
        if (nevu_cmd.fork) server_serve_child(conn, peer);
        else server_serve_inline(conn, peer);
    }
}

bool server_authorised() {
    if (daemon_user_allowed("nevuagent", nevu_cmd.user)) return true;
    std::fprintf(stderr, "%s can be started or stopped only by an authorized account.\n", "nevuagent");
    return false;
}

// Privileges set up, the configured account taken and the day's log named.
void server_become_user() {
    priv_init(nevu_cmd.verbose);
    priv_on();
    nevu_relinquish_root(nevu_cmd.user);
    server_name_log();
}

int server_stop_action() {
    if (!server_authorised()) return 1;
    server_become_user();
    const int stopped = nevu_stop(nevu_cmd.nevu_lockfile, 1);
    agent_startup.delete_growth_tempfile();
    return stopped ? 0 : 1;
}

void server_load_daemon_settings() {
    dc_init_command_line(&dc_cmd);
    if (nevu_cmd.root_given) dc_adjust_path_settings(&dc_cmd, nevu_cmd.install_dir);
    dc_parse_startup_file(&dc_cmd);
    rta_init_command_line(&rta_cmd);
    if (nevu_cmd.root_given) rta_adjust_path_settings(&rta_cmd, nevu_cmd.install_dir);
    rta_parse_startup_file(&rta_cmd);
}

int server_start() {
    if (!nevu_check_paths(&nevu_cmd)) return 1;
    if (::chdir(nevu_cmd.install_dir) != 0) {
        std::fprintf(stderr, "nevuagent, unable to access root directory, %s, %s\n", nevu_cmd.install_dir,
                     std::strerror(errno));
        return 1;
    }
    agent_startup.read_formats();
    agent_startup.determine_dc_version();
    server_load_daemon_settings();
    // The purge-only run does not depend on a running agent.
    if (nevu_cmd.purge) {
        server_name_log();
        return agent_startup.purge_only(nevu_cmd.purge_days);
    }

    // An installation's agent runs only when its own lock file says so.
    int pid = -1;
    struct stat lock_info {};
    if (nevu_cmd.lock && ::stat(nevu_cmd.nevu_lockfile, &lock_info) == 0 && is_nevu_running(&nevu_cmd, &pid) == 1) {
        std::fprintf(stderr, "\nnevuagent already running: pid (%d)\n", pid);
        nevu_status(nevu_cmd.install_dir, nevu_cmd.nevu_lockfile, 1, 0, 0);
        return 0;
    }
    if (!server_authorised()) return 1;
    server_become_user();
    agent_startup.protect_settings();
    agent_startup.write_config_report();
    priv_off();

    agent_startup.delete_growth_tempfile();
    if (nevu_cmd.lock) nevu_delete_existing_lockfile(nevu_cmd.nevu_lockfile, nevu_cmd.verbose);

    server_install_handlers();
    if (nevu_cmd.fork) make_daemon(nevu_cmd.tmp_dir, nevu_cmd.priority);

    if (nevu_cmd.lock) {
        const int made = nevu_write_lockfile(&nevu_cmd);
        if (made < 0) std::fputs("\nnevuagent      already running\n", stderr);
        if (made != 1) {
            agent_daemon_ready(made < 0 ? 0 : 1);
            return made < 0 ? 0 : 1;
        }
        lock_owner = getpid();
    }
    agent.zkdAge = 14;
    agent.commandCount = agent.message_repeat - 1;
    priv_init(nevu_cmd.verbose);
    priv_on();
    write_log_header(&nevu_cmd, logfile);
    priv_off();
    agent_log("I-LIMITS", "At most %d requests at once, %d s for a whole request; the log rolls over past %d KB",
              nevu_cmd.max_requests, nevu_cmd.request_timeout, nevu_cmd.log_limit_kb);
    if (nevu_cmd.nevuserver_given && validateConsole("", nevu_cmd.nevuserver) == 1)
        agent_log("W-ANYSERVER", "Registered NEVUServer 0.0.0.0 admits requests from any address");

    listen_sock = Socket_Create(nevu_cmd.port);
    if (listen_sock < 0) {
        std::fprintf(stderr, "%s: Socket create failed!, %s \n", "nevuagent", std::strerror(errno));
        server_fail_start();
    }
    if (::listen(listen_sock, daemon_listen_backlog()) != 0) {
        agent_log("E-LISTEN", "listen() error : %s", std::strerror(errno));
        std::fprintf(stderr, "nevuagent: listen() error : %s\n", std::strerror(errno));
        server_fail_start();
    }
    ::fcntl(listen_sock, F_SETFL, ::fcntl(listen_sock, F_GETFL) | O_NONBLOCK);
    agent_log("I-STARTED", "Agent started");
    std::printf("%s started.\n", "nevuagent");
    std::fflush(stdout);
    agent_daemon_ready(0);
    server_accept_loop();
}

}  // namespace

AgentStartup agent_startup = {
    .read_formats = server_do_nothing,
    .determine_dc_version = server_do_nothing,
    .write_config_report = server_do_nothing,
    .delete_growth_tempfile = server_do_nothing,
    .purge_only = server_purge_nothing,
    .purge_logs = server_purge_logs_nothing,
    .protect_settings = server_do_nothing,
};

int priv_on() { return server_privileges(PRIV_ON); }
int priv_off() { return server_privileges(PRIV_OFF); }

int priv_init(int verbose) {
    priv_set_t *set = priv_str_to_set("basic", ",", nullptr);
    if (!set) {
        if (verbose) std::perror("priv_str_to_set failed");
        std::exit(1);
    }
    struct Wanted {
        const char *name;
        const char *message;
        bool perror_form;
    };
    static const Wanted kWanted[] = {
        {PRIV_FILE_DAC_READ, "nevuagent: Can't add FILE_DAC_READ privilege", true},
        {PRIV_FILE_DAC_WRITE, "lock: Can't add FILE_DAC_WRITE privilege", true},
        {PRIV_FILE_DAC_SEARCH, "lock: Can't add FILE_DAC_SEARCH privilege", true},
        {PRIV_PROC_OWNER, "lock: Can't add PRIV_PROC_OWNER privilege", true},
        {PRIV_SYS_DEVICES, "nevuagent,  priv_addset PRIV_PROC_DEVICES failed\n", false},
        {PRIV_PROC_SETID, "nevuagent,  priv_addset PRIV_PROC_SETID failed\n", false},
        {PRIV_PROC_ZONE, "nevuagent,  priv_addset PRIV_PROC_ZONE failed\n", false},
    };
    for (const Wanted &w : kWanted) {
        if (priv_addset(set, w.name) == 0) continue;
        if (verbose) {
            if (w.perror_form) std::perror(w.message);
            else std::fputs(w.message, stderr);
        }
        priv_freeset(set);
        std::exit(1);
    }
    if (setppriv(PRIV_ON, PRIV_INHERITABLE, set) != 0 && verbose)
        std::fprintf(stderr, "error setting PRIV_INHERITABLE , %s \n", std::strerror(errno));
    if (setppriv(PRIV_SET, PRIV_PERMITTED, set) != 0 && verbose) std::perror("nevuagent: set PRIV_PERMITTED failed");
    if (setppriv(PRIV_SET, PRIV_LIMIT, set) != 0) {
        if (verbose) std::perror("nevuagent: set PRIV_LIMIT failed");
        priv_freeset(set);
        std::exit(1);
    }
    priv_freeset(set);
    const uid_t real = getuid();
    if (setreuid(real, real) != 0 && verbose) std::perror("nevuagent: setreuid failed");
    return 1;
}

int make_daemon(const char *directory, int nice_increment) {
    if (getppid() != 1) {
        signal(SIGTTOU, SIG_IGN);
        signal(SIGTTIN, SIG_IGN);
        signal(SIGTSTP, SIG_IGN);
        if (!daemon_fork_reporting()) return -1;
        errno = 0;
        if (nice(nice_increment) == -1 && errno != 0) {
            // The priority stays as it was.
        }
        if (setsid() < 0) agent_log("E-SETPGRP", "start_daemon: setpgrp failed: %s", std::strerror(errno));
        signal(SIGHUP, SIG_IGN);
        const pid_t second = fork();
        if (second < 0) agent_log("E-FORK", "make_daemon: fork failed: %s", std::strerror(errno));
        else if (second > 0) std::_Exit(0);
    }
    if (::chdir(directory) != 0) agent_log("E-CHDIR", "Unable to change to %s: %s", directory, std::strerror(errno));
    umask(022);
    return 1;
}

void agent_daemon_ready(int status) { daemon_report_start(status); }

void TerminateAgent(int) {
    if (listen_sock >= 0) ::close(listen_sock);
    listen_sock = -1;
    server_remove_lock();
    std::fflush(nullptr);
    std::_Exit(0);
}

int nevuagent_main(int argc, char **argv) {
    agent_state_reset();
    logfile_yday = -1;
    agent_register_services();
    agent_set_log_purge(agent_startup.purge_logs);
    FindprocSetHooks({priv_on, priv_off, server_findproc_log});
    if (!daemon_load_settings(argv, argc, nevu_cmd,
                              {nevu_init_command_line, nevu_parse_cmdline_for_rootdir, nevu_parse_startup_file,
                               nevu_parse_command_line, nevu_print_usage}))
        return 1;
    if (nevu_cmd.write_config) return nevu_write_settings_file(&nevu_cmd) ? 0 : 1;
    priv_on();
    agent.detailed_logging = nevu_cmd.verbose;
    if (nevu_cmd.version) return 1;
    if (nevu_cmd.status) {
        nevu_status(nevu_cmd.install_dir, nevu_cmd.nevu_lockfile, 1, 0, nevu_cmd.lock);
        return 0;
    }
    if (nevu_cmd.stop) return server_stop_action();
    return server_start();
}
