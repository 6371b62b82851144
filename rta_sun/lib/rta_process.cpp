// The real-time agent process: its shared state, privileges, the start as a
// daemon, the stop flag and termination.
#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "daemon_rules.h"
#include "rta_agent.h"
#include "rta_alerts.h"
#include "rta_classes.h"
#include "rta_requests.h"
#include "sol_platform.h"

// Keeps the settings, flags, counters and locks that the accept loop, the connection threads and
// the sampling thread share, and carries the agent from start to exit. StartRTAgent blocks the
// stop signals, opens the log, detaches if asked, loads the admitted peers, takes the lock file,
// binds the port and reports to the waiting starter, in that order. It then enters Fallback, whose
// loop polls the stop flag and calls Terminate. The settings pointer is the caller's own and must
// stay valid until the process ends.
rta_cmdline *rta_settings = nullptr;

std::atomic<int> verbose_flag{0};
std::atomic<int> scan_intvl{2};
std::atomic<int> start_rtal{0};
std::atomic<int> rtal_intvl{120};
// Counts down to the next alert check. With steps of 2, the initial 60 runs out on the 30th pass,
// and each later round starts from rtal_intvl.
std::atomic<int> rtal_counter{60};
// The listening socket; -1 means none. The accepted connection that receives the stream is in
// ctrl_sock, where 0 means none.
std::atomic<int> data_sock{-1};
std::atomic<int> ctrl_sock{0};
std::atomic<int> start_rtdc{0};
std::atomic<int> collect_started{0};
std::atomic<int> exit_recieved{0};

std::mutex tree_mutex;
std::mutex expdef_mutex;
std::mutex alert_mutex;
std::mutex logfile_mutex;
std::mutex event_mutex;
// Held for a whole sampling pass, and by requests that start the sampler or take over the stream,
// so neither happens in the middle of a pass.
std::mutex pass_mutex;

namespace {

// A signal handler may portably write little more than this type, so the handler sets it and
// leaves all work to the accept loop.
volatile std::sig_atomic_t rta_stop_flag = 0;
// True only after this process wrote the lock file, so that Terminate never deletes one belonging
// to another running instance.
bool rta_lock_written = false;

extern "C" void rta_on_stop_signal(int) { rta_stop_flag = 1; }

}  // namespace

bool RtaStopRequested() { return rta_stop_flag != 0; }

// Restores the initial values without taking a mutex or closing the descriptor in ctrl_sock, so no
// sampling or connection thread may be running. The settings pointer, listening socket, stop flag
// and lock flag keep their values.
void RtaResetState() {
    verbose_flag = 0;
    scan_intvl = 2;
    start_rtal = 0;
    rtal_intvl = 120;
    rtal_counter = 60;
    ctrl_sock = 0;
    start_rtdc = 0;
    collect_started = 0;
    exit_recieved = 0;
    PacketNumber = 1;
    Offset = 0;
    counter_added = 0;
    rtdc_buffers.Clear();
    RtaDestroyTree();
    RtaResetCpuClass();
    RtaResetDiskClass();
    RtaResetMachineClass();
    RtaResetMetricClass();
    RtaResetNetClass();
    RtaResetFsClass();
    RtaResetProcessClass();
    RtaResetEvents();
    RtaResetAlerts();
}

// ---- Privileges --------------------------------------------------------------

namespace nevurta {

// Can raise only what the permitted set holds, which priv_init arranges. The null pointer ends the
// argument list. PRIV_PROC_OWNER is switched separately, and priv_off leaves it as it is.
int priv_on() {
    return priv_set(PRIV_ON, PRIV_EFFECTIVE, PRIV_FILE_DAC_READ, PRIV_FILE_DAC_SEARCH, PRIV_PROC_SETID, nullptr);
}

int priv_off() {
    return priv_set(PRIV_OFF, PRIV_EFFECTIVE, PRIV_FILE_DAC_READ, PRIV_FILE_DAC_SEARCH, PRIV_PROC_SETID, nullptr);
}

int priv_on_proc() { return priv_set(PRIV_ON, PRIV_EFFECTIVE, PRIV_PROC_OWNER, nullptr); }

void priv_init() {
    priv_set_t *set = priv_str_to_set("basic", ",", nullptr);
    if (!set) {
        std::perror("lock: priv_str_to_set failed");
        std::exit(1);
    }
    const struct {
        const char *name;
        const char *failure;
    } kAdd[] = {
        {PRIV_FILE_DAC_READ, "lock: Can't add FILE_DAC_READ privilege"},
        {PRIV_FILE_DAC_SEARCH, "lock: Can't add FILE_DAC_SEARCH privilege"},
        {PRIV_PROC_OWNER, "lock: Can't add PRIV_PROC_OWNER privilege"},
        {PRIV_PROC_SETID, "lock: Can't add PRIV_PROC_SETUID privilege"},
    };
    for (const auto &a : kAdd)
        if (priv_addset(set, a.name) != 0) {
            std::perror(a.failure);
            std::exit(1);
        }
    // The sets are installed before the user id changes, while the privileges of the starting
    // effective id can still supply the additions.
    if (setppriv(PRIV_SET, PRIV_PERMITTED, set) != 0) {
        std::perror("lock: Can't set Permitted privilege set");
        std::exit(1);
    }
    // The limit set bounds what programs started later through exec can gain.
    if (setppriv(PRIV_SET, PRIV_LIMIT, set) != 0) {
        std::perror("lock: Can't set Limit privilege set");
        std::exit(1);
    }
    priv_freeset(set);
    const uid_t uid = getuid();
    if (setreuid(uid, uid) != 0) {
        std::perror("lock: Can't set user ids");
        std::exit(1);
    }
}

}  // namespace nevurta

// Returns 1 with a zeroed, page-aligned block that the caller releases with free(), or 0 with a
// null pointer. A size of 0 still requests one byte, so success gives a pointer that can be freed.
int rtdc_alloc64(std::size_t size, void **out) {
    const long page = sysconf(_SC_PAGESIZE);
    void *block = nullptr;
    if (posix_memalign(&block, static_cast<std::size_t>(page > 0 ? page : 4096), size ? size : 1) != 0) {
        *out = nullptr;
        return 0;
    }
    std::memset(block, 0, size);
    *out = block;
    return 1;
}

// ---- Start and termination ---------------------------------------------------

int start_daemon(const char *root, int priority) {
    // A parent pid of 1 means init already started the agent, so only the umask is set.
    if (getppid() != 1) {
        signal(SIGTTOU, SIG_IGN);
        signal(SIGTTIN, SIG_IGN);
        signal(SIGTSTP, SIG_IGN);
        // nice() returns the new niceness, which may rightly be -1: going from 0 by -1 gives -1
        // with errno still 0. Only a changed errno marks a failure.
        errno = 0;
        if (nice(priority) == -1 && errno != 0) {
            // Raising the priority needs privileges; the agent runs on at its own.
        }
        if (!daemon_detach()) return -1;
        if (root && *root && chdir(root) != 0) {
            // The working directory stays where it was.
        }
    }
    // Removes write permission for group and others: a file created with mode 0666 becomes 0644.
    umask(022);
    return 1;
}

void Terminate(int) {
    // Each exchange hands the descriptor to one caller. The stream is shut down, not closed, so a
    // thread still sending on it gets an error while its descriptor number cannot be reused.
    const int data = ctrl_sock.exchange(0);
    if (data > 0) ::shutdown(data, SHUT_RDWR);
    const int listening = data_sock.exchange(-1);
    if (listening > 0) ::close(listening);
    if (rta_lock_written && rta_settings) delete_file(rta_settings->lockfile);
    RTDCAppendLog("NEVURTA-I-STOP:     nevurta stopped (pid %d)\n", static_cast<int>(getpid()));
    // _Exit does not flush stdio buffers, so pending output is written here.
    std::fflush(nullptr);
    // Other threads may still run: leave without running destructors under them.
    std::_Exit(0);
}

void StartRTAgent(rta_cmdline *cmd) {
    rta_settings = cmd;
    // SIGINT and SIGTERM are blocked in every thread; the accept loop takes
    // them in its wait, where their handlers only set the stop flag.
    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    sigaddset(&stop_signals, SIGINT);
    sigaddset(&stop_signals, SIGTERM);
    // New threads inherit this mask, so it must be set before the first one is created.
    pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
    struct sigaction action {};
    action.sa_handler = rta_on_stop_signal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    // Writing to a connection the peer has closed then fails with EPIPE instead of ending the
    // process.
    signal(SIGPIPE, SIG_IGN);

    RtaSetLogPlace(cmd->log_dir, cmd->hostname);
    // Widened before multiplying: 2097152 KB is 2147483648 bytes, one more than a 32-bit int
    // holds.
    RtaSetLogLimit(static_cast<long long>(cmd->log_limit_kb) * 1024);
    get_log_file_name_unix(cmd->hostname, nullptr);
    RTDCAppendLogNoTs("nevurta %s\n", DAEMON_NOTICE);
    RTDCAppendLogNoTs("Build: %s (%s)\n", DAEMON_VERSION, DAEMON_BUILD_DATE);
    // Detaching comes before the pid is logged and the lock file and socket are made, so all of
    // them belong to the process that stays.
    if (cmd->fork) start_daemon(cmd->install_dir, cmd->priority);
    char now[96];
    TimeString(time(nullptr), now, sizeof now);
    RTDCAppendLogNoTs("\n pid:    %d\n", static_cast<int>(getpid()));
    RTDCAppendLogNoTs(" Port:     %d \n", cmd->port);
    RTDCAppendLogNoTs(" Interval: %d \n", cmd->scan_rate);
    RTDCAppendLogNoTs(cmd->verbose == 1 ? " Verbose Logging: ON\n" : " Verbose Logging: OFF\n");
    RTDCAppendLogNoTs(" Time:     %s \n\n", now);
    // Whom the agent admits is read before the lock file, which records it.
    std::string admitted;
    RtaSetPeers(RtaLoadPeers(*cmd, &admitted));
    daemon_copy(cmd->admitted, sizeof cmd->admitted, admitted);
    if (cmd->lock) {
        if (rta_write_lockfile(cmd) < 1) {
            // Another instance of this root runs (its table was printed): not
            // a failure. Any other reason the lock file could not be made is.
            int pid = -1;
            const bool running = is_rta_running(cmd, &pid) == 1;
            if (running) std::fprintf(stderr, "\nnevurta already running: pid (%d)\n", pid);
            daemon_report_start(running ? 0 : 1);
            std::exit(running ? 0 : 1);
        }
        rta_lock_written = true;
        cmd->lock = 0;
    }
    RtaSetIdleLimit(cmd->idle_timeout);
    RtaSetRequestLimit(cmd->request_timeout);
    const int fd = CreateISrvrSocket(cmd->port);
    if (fd < 0) {
        // Read before logging, because the log call may change errno.
        const char *error = std::strerror(errno);
        RTDCAppendLog("FATAL: error creating server socket on port %d : %s\n", cmd->port, error);
        std::fprintf(stderr, "FATAL: error creating server socket on port %d : %s\n", cmd->port, error);
        // This exit does not pass through Terminate, so the lock file is removed here.
        if (rta_lock_written) delete_file(cmd->lockfile);
        daemon_report_start(1);
        std::exit(1);
    }
    data_sock = fd;
    RTDCAppendLog("NEVURTA-I-LIMITS:   %d requests open per peer, %d s for a whole request, %d s idle; the log "
                  "rolls over past %d KB\n",
                  RtaPeerRequestLimit(), cmd->request_timeout, cmd->idle_timeout, cmd->log_limit_kb);
    // Said while the standard output is still the starter's; then the
    // waiting starter ends with status 0.
    std::printf("%s started (pid %d)\n", "nevurta", static_cast<int>(getpid()));
    daemon_report_start(0);
    if (verbose_flag) RTDCAppendLog("Getting Configuration....\n");
    GetConfigInfo();
    Fallback();
}
