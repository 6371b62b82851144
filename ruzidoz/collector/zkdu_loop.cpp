#include "zkdu_loop.h"

#include <fcntl.h>
#include <poll.h>
#include <time.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <algorithm>

#include "daemon_rules.h"
#include "findproc.h"
#include "item_list.h"
#include "zkdu_classes.h"
#include "zkdu_events.h"
#include "zkdu_file.h"
#include "zkdu_globals.h"
#include "zkdu_kernel.h"
#include "zkdu_log.h"
#include "zkdu_metric_classes.h"
#include "zkdu_sysstat.h"

namespace {

volatile std::sig_atomic_t loop_stop_requested = 0;

// The deadlines of the process scan, the peak scans and the dump, in
// nanoseconds of the monotonic clock. Each moves on by its own period from
// where it was due, not from when its work ended, so that the work (or a
// busy machine) does not stretch the intervals.
std::int64_t scan_due = 0;
std::int64_t peak_due = 0;
std::int64_t dump_due = 0;

constexpr std::int64_t kLoopTickNs = 100000000;      // the intervals' unit, 0.1 s
constexpr std::int64_t kLoopSecondNs = 1000000000;
constexpr int kLoopStopSignals[] = {SIGHUP, SIGINT, SIGQUIT, SIGABRT, SIGTERM};

std::int64_t loop_period(std::int32_t ticks) { return std::max<std::int32_t>(ticks, 1) * kLoopTickNs; }

// The deadline after `due`; one missed while work ran long is passed over,
// so the deadlines stay on their grid.
std::int64_t loop_next(std::int64_t due, std::int64_t period, std::int64_t now) {
    due += period;
    if (due <= now) due += ((now - due) / period + 1) * period;
    return due;
}

// How far to move the deadlines so that the dumps fall in the middle of a
// second of the real-time clock: the whole seconds of the interval records
// are then as far apart as the dumps are.
std::int64_t loop_mid_second() {
    if (!ZkduMonotonicIsSystem()) return 0;
    timespec wall{};
    clock_gettime(CLOCK_REALTIME, &wall);
    return ((kLoopSecondNs / 2 - wall.tv_nsec) % kLoopSecondNs + kLoopSecondNs) % kLoopSecondNs;
}

constexpr const char *kLoopProgram = "tezo_ruzidoz";

void loop_log_hook(const char *text) { WriteToLog(text, 1); }

bool loop_authorised(const dc_cmdline &cmd) {
    if (getuid() == 0 || tezo_am_i_vantrel(cmd.user)) return true;
    std::fprintf(stderr, "\n%s can be started or stopped only by an authorized account.\n", kLoopProgram);
    std::fprintf(stderr, "Type %s -help for command line options.\n", kLoopProgram);
    return false;
}

// Accounts of ended processes that come one after the other, each within
// this long of the last taking, are taken together this often: a machine
// that ends processes all the time wakes the collector fifty times a second
// at most, and an account is taken (and stamped) at most this late.
constexpr long kLoopAccountsPauseUs = 20000;

long loop_clock_us() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long>(t.tv_sec) * 1000000L + t.tv_nsec / 1000;
}

// When the accounts were last taken (monotonic microseconds).
long loop_accounts_taken_us = 0;

// Sleeps up to `microseconds`, returning at once when a stop is requested.
// The stop signals are held from the flag's test until ppoll lets them in
// with the sleep itself: one that came in between would otherwise find the
// collector asleep for the rest of the wait. The loop can then sleep to its
// next deadline instead of waking every tick to look at the flag. The
// accounts of processes that end are taken as they come, and the sleep goes
// on: an account that comes alone is taken at once and wakes the collector
// once; while they come one after the other (within the pause of the last
// taking, or during the pause), the collector sleeps the pause out after
// each taking and takes what came meanwhile without sleeping again, one
// wake-up a pause.
void loop_sleep(long microseconds) {
    sigset_t stops{};
    sigset_t before{};
    sigemptyset(&stops);
    for (int sig : kLoopStopSignals) sigaddset(&stops, sig);
    sigprocmask(SIG_BLOCK, &stops, &before);
    sigset_t waiting = before;
    for (int sig : kLoopStopSignals) sigdelset(&waiting, sig);
    auto span = [](long us) { return timespec{us / 1000000, (us % 1000000) * 1000}; };
    const long until = loop_clock_us() + microseconds;
    pollfd accounts{ZkduExitAccountsFd(), POLLIN, 0};
    bool watch = accounts.fd >= 0;
    bool pausing = false;   // accounts come one after the other: sleep the pause out first
    auto take = [&pausing](bool stream) {
        pausing = stream;
        ZkduTakeExitAccounts();
        loop_accounts_taken_us = loop_clock_us();
    };
    for (long now = loop_clock_us(); !loop_stop_requested && now < until; now = loop_clock_us()) {
        if (pausing) {
            timespec rest = span(std::min(loop_accounts_taken_us + kLoopAccountsPauseUs, until) - now);
            if (rest.tv_sec > 0 || rest.tv_nsec > 0) ppoll(nullptr, 0, &rest, &waiting);
            pausing = false;
            // Accounts that came meanwhile: taken without sleeping again, and
            // the pause goes on.
            accounts.revents = 0;
            if (!loop_stop_requested && watch && poll(&accounts, 1, 0) > 0 && (accounts.revents & (POLLIN | POLLERR)) != 0)
                take(true);
            continue;
        }
        timespec left = span(until - now);
        accounts.revents = 0;
        if (ppoll(watch ? &accounts : nullptr, watch ? 1 : 0, &left, &waiting) <= 0) continue;   // time up, or a signal
        if ((accounts.revents & (POLLIN | POLLERR)) == 0) {
            watch = false;   // the descriptor is closed: no more accounts come
            continue;
        }
        take(loop_clock_us() - loop_accounts_taken_us < kLoopAccountsPauseUs);
    }
    sigprocmask(SIG_SETMASK, &before, nullptr);
}

// The earliest deadline.
std::int64_t loop_next_due() {
    std::int64_t next = std::min(scan_due, dump_due);
    if (peak_intvl > 0) next = std::min(next, peak_due);
    return next;
}

}  // namespace

void ZkduRequestStop(int) { loop_stop_requested = 1; }

bool ZkduStopRequested() { return loop_stop_requested != 0; }

void ZkduClearStop() { loop_stop_requested = 0; }

int local_sigaction(int signal_number, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaddset(&action.sa_mask, signal_number);
    return sigaction(signal_number, &action, nullptr) == 0 ? 0 : 1;
}

int make_daemon(const char *root, int priority) {
    if (root && root[0] && chdir(root) != 0) ZkduLog(1, "make_daemon: unable to change directory to %s\n", root);
    setsid();
    errno = 0;
    if (priority != 0 && nice(priority) == -1 && errno != 0)
        ZkduLog(1, "make_daemon: nice(%d) failed, %s\n", priority, std::strerror(errno));
    umask(022);
    const int null = ::open("/dev/null", O_RDWR);
    if (null < 0) return 0;
    for (int fd = 0; fd <= 2; ++fd) dup2(null, fd);
    if (null > 2) ::close(null);
    return 1;
}

void Terminate() {
    ZkduVerbose(1, "Terminate called,  Exiting ...\n");
    CloseFile();
    if (lock_db == 1) delete_file(cmdline.lockfile);
    event_reset();
    std::fflush(nullptr);
    std::exit(0);
}

int DumpData2file(std::time_t now) {
    ++ninterval;
    timestamp = now;
    t = localtime(&timestamp);
    if (end_time != 0 && end_time < timestamp) {
        ZkduRequestStop(0);
        return 0;
    }
    CheckEndOfDay(&cmdline);
    event_reload_evntdef_file(&cmdline);
    if (event_flag) event_checkEvents(ninterval - 1, now);
    ZkduVerbose(1, "Write Data to File...\n");
    if (cmdline.verbose == 1) ZkduLog(1, "INTERVAL time: %d \n", static_cast<int>(now));
    ZkduBeginDump();
    if (!FirstPass) WriteIntervalRecord(now);
    for (const ZkduClass &c : ZkduDumpClasses()) {
        if (!(cmdline.*c.enabled) || !c.sample) continue;
        if (c.verbose_line) ZkduVerbose(1, "%s", c.verbose_line);
        c.sample();
    }
    ZkduEndDump();
    return 1;
}

void ZkduLoadDeadlines() {
    // One grid for all three, so that a dump whose interval is a multiple of
    // the scan interval comes right after a scan: the processes are written
    // as they are when the processors are.
    const std::int64_t base = ZkduMonotonicNow() + loop_mid_second();
    scan_due = base + loop_period(scan_intvl);
    peak_due = base + loop_period(peak_intvl);
    dump_due = base + loop_period(dump_intvl);
}

void Scanner(int) {
    // Process scan.
    if (ZkduMonotonicNow() >= scan_due) {
        // The last scan before a dump reads every process whole.
        scan_before_scan = dump_due >= loop_next(scan_due, loop_period(scan_intvl), ZkduMonotonicNow());
        if (ZkduScan scan = ZkduProcessScan()) scan();
        scan_before_scan = false;
        scan_due = loop_next(scan_due, loop_period(scan_intvl), ZkduMonotonicNow());
        if (scan_rate_altered == 1) {
            dc_update_lockfile(cmdline.lockfile);
            scan_rate_altered = 0;
        }
    }
    // Peak scans.
    if (peak_intvl > 0 && ZkduMonotonicNow() >= peak_due) {
        for (ZkduScan scan : ZkduPeakScanners())
            if (scan) scan();
        peak_due = loop_next(peak_due, loop_period(peak_intvl), ZkduMonotonicNow());
    }
    // Dump.
    if (ZkduMonotonicNow() < dump_due) return;
    const std::time_t now = ZkduNow();
    if (now == static_cast<std::time_t>(-1)) ZkduLog(1, "time() before write failed!, %s\n", std::strerror(errno));
    DumpData2file(now);
    dump_due = loop_next(dump_due, loop_period(dump_intvl), ZkduMonotonicNow());
}

void ZkduRunTicks() {
    while (!loop_stop_requested) {
        const std::int64_t wait = loop_next_due() - ZkduMonotonicNow();
        if (wait > 0) loop_sleep(static_cast<long>(wait / 1000));
        if (loop_stop_requested) break;
        Scanner(SIGALRM);
    }
}

// The kernel-memory build opens kernel memory once at start and resolves the
// protocol statistics' symbols; without them the network protocol class is
// switched off.
void loop_open_kernel_memory() {
    ZkduVerbose(1, "Open /dev/kmem...\n");
    if (!OpenKernel()) {
        ZkduLog(1, "Open /dev/kmem failed...\n");
        cmdline.network = 0;
        return;
    }
    ZkduVerbose(1, "Get kernel symbol addresses...\n");
    if (kernlist(nl) == -1) {
        ZkduLog(1, "Unable to get kernel symbols from kmem\n");
        return;
    }
    ZkduVerbose(1, "Kernel symbol offsets obtained from kmem\n");
    have_kmem = 1;
}

int collector_main(int argc, char **argv, bool kmem_build) {
    zkdu_privileged = kmem_build ? 0 : 1;
    dc_set_program_name(kmem_build ? "tezo_ruzidoz_kmem" : kLoopProgram);
    if (kmem_build) FindprocSetHooks({nullptr, nullptr, loop_log_hook});
    else FindprocSetHooks({priv_on, priv_off, loop_log_hook});
    ZkduSetLogHook(loop_log_hook);
    ItemListSetHooks({nullptr, nullptr, loop_log_hook});

    // Settings.
    if (!dc_init_command_line(&cmdline)) return 1;
    dc_parse_cmdline_for_rootdir(argv, argc, &cmdline);
    dc_parse_startup_file(&cmdline);
    if (dc_parse_command_line(argv, argc, &cmdline) < 1) return 1;
    if (cmdline.help) {
        dc_print_usage();
        return 0;
    }
    if (cmdline.version) return 0;
    if (cmdline.write_config) return dc_write_settings_file(&cmdline) ? 0 : 1;

    ZkduApplySettings(cmdline);
    if (cmdline.status) {
        lock_db = 0;
        return dc_status(cmdline.install_dir, cmdline.lockfile, 1, cmdline.verbose, 0, cmdline.kb);
    }
    ZkduPrivInit();
    ZkduPrivOn();
    if (cmdline.stop) {
        if (!loop_authorised(cmdline)) return 1;
        if (zkdu_privileged) {
            ZkduPrivOn();
            if (getuid() == 0) tezo_relinquish_root(cmdline.user);
        }
        return dc_stop(cmdline.lockfile, 1) ? 0 : 1;
    }
    int running_pid = -1;
    if (cmdline.lock && is_dc_running(&cmdline, &running_pid) == 1) {
        dc_status(cmdline.install_dir, cmdline.lockfile, 1, cmdline.verbose, 0, cmdline.kb);
        return 0;
    }
    if (!loop_authorised(cmdline)) return 1;
    ZkduPrivOn();
    // The accounting of ended processes needs the privileges the collector
    // is about to give up.
    if (cmdline.process) ZkduOpenExitAccounting();
    if (getuid() == 0) tezo_relinquish_root(cmdline.user);
    if (cmdline.lock) dc_delete_existing_lockfile(cmdline.lockfile, cmdline.verbose);

    char base[DC_PATH_SIZE] = {};
    GenerateFilename(&cmdline, base);
    ZkduVerbose(0, "Purging files...\n");
    Purge(cmdline.data_dir, cmdline.log_dir, cmdline.retain);

    current_sysstat = SysStatSample{};
    peak_sysstat = SysStatSample{};
    have_kmem = 0;
    have_kstat_net = 1;
    if (kmem_build) loop_open_kernel_memory();

    for (int sig : kLoopStopSignals) local_sigaction(sig, ZkduRequestStop);
    // A file-size limit is a full disk to the collector: a failed write, not
    // its end.
    std::signal(SIGXFSZ, SIG_IGN);

    if (cmdline.fork) {
        std::fflush(nullptr);
        const pid_t child = fork();
        if (child < 0) {
            std::fputs("Cannot fork\n", stderr);
            return 1;
        }
        if (child > 0) {
            sleep(1);
            return 0;
        }
    }
    timestamp = ZkduNow();
    if (cmdline.lock && dc_write_lockfile(&cmdline, timestamp) < 1) return 1;
    std::printf("\n%s started (pid = %d)\n", kLoopProgram, static_cast<int>(getpid()));
    std::fflush(stdout);
    t = localtime(&timestamp);
    if (!OpenFile(&cmdline, base)) {
        std::fprintf(stderr, "Error opening %s\n", cmdline.datafile);
        if (cmdline.lock) delete_file(cmdline.lockfile);
        return 1;
    }
    event_load_evntdef(&cmdline);
    if (cmdline.lock) dc_update_lckfile_with_name(cmdline.lockfile, cmdline.datafile);
    if (cmdline.fork) make_daemon(cmdline.install_dir, cmdline.priority);

    if (cmdline.start_time_given && cmdline.start_time > timestamp) {
        ZkduVerbose(0, "Waiting to start collecting data...\n");
        for (std::time_t now = ZkduNow(); !loop_stop_requested && now < cmdline.start_time; now = ZkduNow())
            loop_sleep(std::min<long>(1000000L, static_cast<long>(cmdline.start_time - now) * 1000000L));
    }
    if (!loop_stop_requested) {
        ZkduVerbose(1, "Start Collecting Data\n");
        DumpData2file(ZkduNow());
        FirstPass = 0;
        scan_rate_altered = 0;
        FlushData();
        ZkduLoadDeadlines();
        ZkduRunTicks();
    }
    Terminate();
}
