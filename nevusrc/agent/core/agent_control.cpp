// The collector, the real-time agent and the companion agent started,
// stopped and checked on the central server's behalf.
#include "agent_control.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "agent_log.h"
#include "agent_run.h"
#include "agent_wire.h"
#include "agent_state.h"
#include "daemon_rules.h"
#include "findproc.h"
#include "lib_root.h"
#include "sol_platform.h"

namespace {

// The growth watchdog's last observation.
struct GrowthState {
    std::string file;
    // Size in bytes at that observation, the base from which growth is counted.
    long long size = 0;
    // Values below 1 mean nothing has been observed yet, so the next check only records a starting
    // point.
    std::time_t when = 0;
};
// A working copy of the saved observation: check_dc_datafile_size refreshes it from the temporary
// file when that can be read, and writes it back after a new observation.
GrowthState growth;

bool control_exists(const std::string &path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

std::string control_growth_path() {
    // The host name in the file name keeps agents on different hosts apart when they share the
    // directory.
    return std::string(nevu_cmd.tmp_dir) + "/nevu_" + nevu_cmd.hostname + "_lastsize.tmp";
}

// The -user and -rootdir options the agent itself was given.
std::vector<std::string> control_daemon_args(const std::string &program, const char *root) {
    std::vector<std::string> argv{program};
    if (nevu_cmd.user_given) argv.insert(argv.end(), {"-user", nevu_cmd.user});
    if (nevu_cmd.root_given) argv.insert(argv.end(), {"-rootdir", root});
    return argv;
}

// The most the agent waits for nevurta to say whether it started.
constexpr int kRtaStartSeconds = 120;

// A started or stopped daemon takes a moment to write or leave its lock
// file: the status is asked again until it is `wanted` (bounded generously:
// a loaded machine may take seconds).
template <typename Check>
int control_settle(Check check, int wanted) {
    // The status is asked once before the clock starts, so a daemon already in the wanted state
    // costs no wait. AGENT_NOT_INSTALLED ends the loop early because waiting cannot change it.
    // After 30 seconds the last status is returned, so callers must not assume they got the wanted
    // one.
    int status = check();
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (status != wanted && status != AGENT_NOT_INSTALLED && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        status = check();
    }
    return status;
}

// Declared ahead because stopping and checking call each other. The watch flag keeps that from
// going round: the check made after a stop passes false.
int control_check_dc(bool watch);

// Takes one of three routes: the Measureware script, the stop command of a version 4 collector, or
// dc_stop on the lock file. The first reports AGENT_NOT_RUNNING without checking; the other two
// wait for the status to settle.
int control_stop_dc(nevu_cmdline *cmd) {
    if (cmd->mwa_source) {
        agent_run_quiet({agent_system_path("/opt/perf/bin/mwa"), "stop"});
        agent_log("I-STOPPING", "Stopping Measureware server");
        return AGENT_NOT_RUNNING;
    }
    // The version comes from the last lock file read or from nevu_determine_dc_version, so one of
    // them should have run before a stop is asked for.
    if (agent.dc_version == 4) {
        const std::vector<std::string> argv{agent_system_path("/usr/bin/tezo_ruzidoz"), "-silent", "-stop"};
        agent_log("I-COMMAND", "%s", agent_command_text(argv).c_str());
        agent_run_quiet(argv);
    } else {
        agent_log("I-DC_STOP", "Calling collector stop...");
        dc_stop(cmd->dc_lockfile, 1);
    }
    // The status after a stop never runs the watchdog (it would stop again).
    return control_settle([] { return control_check_dc(false); }, AGENT_NOT_RUNNING);
}

int control_check_dc(bool watch) {
    const int verbose = nevu_cmd.verbose;
    if (nevu_cmd.mwa_source) {
        const bool up = findproc_nopid("scopeux", 0) > 0;
        if (verbose)
            agent_log("I-DC_STAT", "%s", up ? "Measureware Data Collector UP" : "Measureware Data Collector DOWN");
        return up ? AGENT_RUNNING : AGENT_NOT_RUNNING;
    }
    dc_lock_record rec{};
    // Reading the lock file also sets agent.dc_version, which decides how control_stop_dc stops
    // the collector.
    if (nevu_read_dc_lockfile(nevu_cmd.dc_lockfile, &rec) == 1) {
        agent.dc_interval = static_cast<std::int16_t>(rec.WRITE_RATE);
        // A peak rate outside 0 to 60000 is recorded as 0 instead of being passed on.
        agent.dc_peak_interval = rec.PEAK_RATE >= 0 && rec.PEAK_RATE <= 60000 ? rec.PEAK_RATE : 0;
        // The lock file alone proves nothing, as it can outlive its process, so the pid is looked
        // up together with the program name. Any nonzero answer counts as running here, while the
        // zkdunix test below wants a positive one.
        if (rec.PID > 0 && findproc("tezo_ruzidoz", rec.PID, 0) != 0) {
            if (verbose) agent_log("I-DC_STAT", "Data Collector UP");
            // Only -1 stops the collector. A 0, meaning the data file could not be measured,
            // leaves it running. The interval stored above must be set by now, because the
            // watchdog takes it into account.
            if (watch && check_dc_datafile_size() == -1) {
                agent_log("E-DC_NOGROW", "GrowthAction:  Stopping Tezo Ruzidoz...");
                control_stop_dc(&nevu_cmd);
                return AGENT_NOT_RUNNING;
            }
            return AGENT_RUNNING;
        }
        if (rec.PID > 0 && findproc("zkdunix", rec.PID, 0) > 0) {
            if (verbose) agent_log("I-DC_STAT", "Data Collector UP");
            return AGENT_RUNNING;
        }
    } else if (verbose) {
        agent_log("I-DC_STAT", "Data Collector DOWN");
    }
    growth = GrowthState{};
    // With no live process found, the program file decides between a collector that is stopped and
    // one that is not there at all.
    return control_exists(std::string(nevu_cmd.bin_dir) + "/tezo_ruzidoz") ? AGENT_NOT_RUNNING : AGENT_NOT_INSTALLED;
}

}  // namespace

std::string agent_system_path(const char *absolute) { return SolPath(absolute); }

// ---- Collector ---------------------------------------------------------------------

int StartDC_UNIX(const char *peer, int dump, int peak_ms, int retain, nevu_cmdline *cmd) {
    if (cmd->mwa_source) {
        const std::vector<std::string> argv{agent_system_path("/opt/perf/bin/mwa"), "start"};
        agent_run_quiet(argv);
        if (cmd->verbose) {
            agent_log("I-COMMAND", "run: %s \n", agent_command_text(argv).c_str());
            agent_log("I-DC-STAT", "Measureware Data Collector UP");
        }
        return AGENT_RUNNING;
    }
    dc_adjust_path_settings(&dc_cmd, cmd->install_dir);
    // The saved settings must be loaded before the comparison, which looks for differences between
    // them and the requested values.
    dc_parse_startup_file(&dc_cmd);
    // A peer that agent_peer_settings turns down does not change the settings, but the collector
    // is still started, with the settings as they are.
    if (agent_peer_settings(peer) && compare_dc_settings(&dc_cmd, dump, peak_ms, retain) == 1)
        agent_log("I-DC_SAVE", "Data collector settings saved, %s", dc_cmd.settings_file);
    const std::vector<std::string> argv =
        control_daemon_args(std::string(cmd->bin_dir) + "/tezo_ruzidoz", cmd->install_dir);
    if (cmd->verbose) agent_log("I-COMMAND", "%s", agent_command_text(argv).c_str());
    agent_run_quiet(argv);
    return control_settle(CheckDC_UNIX, AGENT_RUNNING);
}

int StopDC_UNIX(nevu_cmdline *cmd) { return control_stop_dc(cmd); }

// This check is not passive: with the watchdog on, it can stop a collector whose data file no
// longer grows.
int CheckDC_UNIX() { return control_check_dc(true); }

// Returns 0 when nothing changed, otherwise the result of writing the file, where the caller takes
// 1 as saved. With a write rate of 300, a dump of 600, a negative peak and an unchanged retain,
// only the WRITE_RATE~ line is rewritten.
int compare_dc_settings(dc_cmdline *dc, int dump, int peak_ms, int retain) {
    // A loaded interval under 60 is taken as a sign that the settings are unusable, so nothing is
    // compared or written.
    if (dc->write_rate < 60) {
        agent_log("I-SETERR", "data collector settings problem, interval < 60,  %d\n", dc->write_rate);
        return 0;
    }
    // Only the lines of what changed are rewritten: the rest of the file
    // stays as its administrator wrote it.
    std::vector<const char *> changed;
    // A dump interval under 60, including 0 and negative values, leaves the current one in place.
    if (dump > 0 && dump >= 60 && dump != dc->write_rate) {
        agent_log("I-COMPARE", "data collector settings modified: dump interval from %d to %d", dc->write_rate, dump);
        dc->write_rate = dump;
        changed.push_back("WRITE_RATE~");
    }
    // Unlike the dump interval, 0 is a real value here and for retain; a negative number means no
    // change.
    if (peak_ms >= 0 && peak_ms != dc->peak_rate) {
        agent_log("I-COMPARE", "data collector settings modified: peak interval from %d to %d", dc->peak_rate, peak_ms);
        dc->peak_rate = peak_ms;
        changed.push_back("PEAK_RATE~");
    }
    if (retain >= 0 && retain != dc->retain) {
        agent_log("I-COMPARE", "data collector settings modified: retain from %d to %d", dc->retain, retain);
        dc->retain = retain;
        changed.push_back("RETAIN~");
    }
    if (changed.empty()) return 0;
    agent_log("I-SETTINGS", "data collector settings scan rate = %d  dump_rate = %d  peak_rate = %d", dc->scan_rate,
              dc->write_rate, dc->peak_rate);
    return dc_update_settings_file(dc, changed);
}

// Returns 1 with the record filled, or 0 when no usable record was found. The version 5 reader is
// tried first and the one-line form only after it, and agent.dc_version is set to match what was
// recognised.
int nevu_read_dc_lockfile(const char *path, dc_lock_record *record) {
    std::string used = path;
    std::ifstream in(used);
    if (!in) {
        // The second location is tried only when the first cannot be opened, not when its contents
        // are unusable.
        used = agent_system_path("/usr/var/opt/WQH/lockfile.zkd");
        in.open(used);
        if (!in) return 0;
    }
    std::string first;
    // The first line is kept for the older form, which is examined only if dc_read_lockfile does
    // not accept the file.
    if (!std::getline(in, first) || first.empty()) return 0;
    if (first.size() > 127) first.resize(127);
    in.close();
    const int read = dc_read_lockfile(used.c_str(), record);
    if (read == 1) {
        agent.dc_version = 5;
        return 1;
    }
    if (read == DAEMON_LOCK_OTHER_ROOT) {
        // Another installation's collector: nothing runs here.
        *record = dc_lock_record{};
        return 0;
    }
    // Without an "@" this cannot be the older form. The collector is then counted as version 5,
    // though there is no record to give.
    if (first.find('@') == std::string::npos) {
        agent.dc_version = 5;
        return 0;
    }
    // The older one-line form: pid@start@end@datadir@scan@write.
    std::vector<std::string> fields;
    // "812@08:00@18:00@/data@5@300" gives six fields: pid 812, start, end, "/data", scan rate 5
    // and write rate 300. An empty field between two "@" is kept, so the later ones do not shift.
    for (std::size_t at = 0; at <= first.size();) {
        std::size_t end = first.find('@', at);
        if (end == std::string::npos) end = first.size();
        fields.push_back(first.substr(at, end - at));
        at = end + 1;
    }
    if (fields.size() < 6) return 0;
    *record = dc_lock_record{};
    // Text that is not a number becomes 0, and control_check_dc does not look up a pid of 0.
    record->PID = std::atoi(fields[0].c_str());
    daemon_copy(record->START, sizeof record->START, fields[1]);
    daemon_copy(record->END, sizeof record->END, fields[2]);
    daemon_copy(record->DATA_DIR, sizeof record->DATA_DIR, fields[3]);
    record->SCAN_RATE = std::atoi(fields[4].c_str());
    record->WRITE_RATE = std::atoi(fields[5].c_str());
    agent.dc_version = 4;
    return 1;
}

void nevu_determine_dc_version() {
    dc_lock_record rec{};
    if (nevu_read_dc_lockfile(nevu_cmd.dc_lockfile, &rec) == 1) return;
    // The failed read may have set 5 for a file it could not use, so the version is cleared before
    // the installed programs decide. The newer one wins when both are present, and 0 remains when
    // neither is.
    agent.dc_version = 0;
    if (control_exists(agent_system_path("/usr/bin/tezo_ruzidoz"))) agent.dc_version = 5;
    else if (control_exists(agent_system_path("/usr/bin/zkdunix"))) agent.dc_version = 4;
}

// ---- Growth watchdog ---------------------------------------------------------------

int get_last_dc_filesize() {
    // Reads one line of the form file:size:time. "/data/a.dat:5000:2000" gives that file, size
    // 5000 and time 2000. If the file is missing or a part is lacking, the result is 0 and growth
    // keeps what it had in memory.
    std::ifstream in(control_growth_path());
    std::string line;
    if (!in || !std::getline(in, line)) return 0;
    if (line.size() > 1023) line.resize(1023);
    const std::size_t a = line.find(':');
    // When the first colon is missing b becomes npos as well, so one test covers both colons.
    const std::size_t b = a == std::string::npos ? a : line.find(':', a + 1);
    if (b == std::string::npos) return 0;
    growth.file = line.substr(0, a);
    growth.size = std::atoll(line.substr(a + 1, b - a - 1).c_str());
    growth.when = static_cast<std::time_t>(std::atoll(line.substr(b + 1).c_str()));
    return 1;
}

// Writes the same form that get_last_dc_filesize reads; the two must be changed together.
int save_last_dc_filesize() {
    const std::string text = growth.file + ":" + std::to_string(growth.size) + ":" +
                             std::to_string(static_cast<long long>(growth.when)) + "\n";
    return daemon_write_whole(control_growth_path().c_str(), text) ? 1 : 0;
}

void nevu_delete_existing_filesize_tempfile() { ::unlink(control_growth_path().c_str()); }

// Returns -1 when the data file has not grown over more than one interval, 0 when its name or size
// cannot be had, and 1 otherwise, including when the check is off or it is too early to judge.
int check_dc_datafile_size() {
    char current[DC_PATH_SIZE] = {};
    if (!dc_get_filename_from_lockfile(nevu_cmd.dc_lockfile, current) || !current[0]) {
        agent_log("W-DC_STAT", "Unable to get CURRENT_DATAFILE");
        return 0;
    }
    std::string path = current;
    // A relative name from the lock file is taken to lie in the data directory.
    if (path[0] != '/') path = std::string(nevu_cmd.data_dir) + "/" + path;
    // Loaded from disk each time, so an observation outlives a restart of the agent. When nothing
    // can be loaded, the copy in memory is used.
    get_last_dc_filesize();
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        agent_log("W-STAT_FAIL", "Unable to get size of file, %s, err %s\n", current, std::strerror(errno));
        return 0;
    }
    const long long size = static_cast<long long>(info.st_size);
    if (!nevu_cmd.check_growth) return 1;
    const std::time_t now = std::time(nullptr);
    const int verbose = nevu_cmd.verbose;
    // The first observation has nothing to be compared with, so it is only stored.
    if (growth.when < 1) {
        if (verbose) agent_log("I-GROWTH", "datafile: %s,  Size: %lld , Threshold: %d", path.c_str(), size, 0);
        growth = GrowthState{path, size, now};
        save_last_dc_filesize();
        return 1;
    }
    long interval = nevu_cmd.growth_interval;
    // Values out of range are replaced by 900, not moved to the nearest limit: both 300 and 20000
    // become 900. The dump interval may then raise it, so a collector that writes every 1800
    // seconds is judged over 1800.
    if (interval < 600 || interval > 10800) interval = 900;
    // A collector that dumps less often than that is given its dump interval.
    if (agent.dc_interval > interval) interval = agent.dc_interval;
    const long diff = static_cast<long>(now - growth.when);
    if (verbose)
        agent_log("I-GROWTH", "GrowthTime  Last: %ld  Cur: %ld   Diff: %ld   Interval: %ld",
                  static_cast<long>(growth.when), static_cast<long>(now), diff, interval);
    // The stored observation is left alone here. Renewing it at every early check would restart
    // the interval each time, and frequent checks would never reach a verdict.
    if (diff <= interval) return 1;
    if (verbose) agent_log("I-GROWTH", "LastFile: %s,  CurrentFile: %s", growth.file.c_str(), path.c_str());
    // After a change of file the old size says nothing, so the whole size of the new file counts
    // as growth. For the same file, 5000 bytes before and 5000 now give 0, which is reported as no
    // growth.
    const long long grown = path != growth.file ? size : size - growth.size;
    agent_log("I-GROWTH", "Size: (%lld  - %lld),   growth: %lld", size, growth.size, grown);
    if (grown <= 0) {
        agent_log("E-DC_NOGROW", "GrowthAction,  %s file size NOT increasing... %lld < %d ", path.c_str(), grown, 0);
        return -1;
    }
    // Growth was seen, so this size and time become the base for the next interval.
    growth = GrowthState{path, size, now};
    save_last_dc_filesize();
    return 1;
}

// ---- Real-time agent ---------------------------------------------------------------

int StartRTA_UNIX(const char *peer, int process, int port, int scan, nevu_cmdline *cmd) {
    if (cmd->verbose) agent_log("I-VAL", "Validate %s: to %s", peer, cmd->settings_server);
    if (agent_peer_settings(peer)) {
        // Loaded before the comparison, so that only real differences from the saved settings lead
        // to a write.
        rta_parse_startup_file(&rta_cmd);
        if (compare_rta_settings(&rta_cmd, port, process, scan) == 1 && cmd->verbose)
            agent_log("I-RTA_SAVE", "NEVU Realtime settings saved");
    } else {
        agent_log("I-RTA_UNAUTH", "NEVU Realtime settings not saved, Unauthorized Request");
    }
    const std::vector<std::string> argv =
        control_daemon_args(std::string(cmd->install_dir) + "/bin/nevurta", cmd->install_dir);
    if (cmd->verbose) agent_log("I-COMMAND", "%s", agent_command_text(argv).c_str());
    // nevurta returns once its daemon listens (0) or its start failed (1):
    // its own word, waited for within a bound that only a hung start
    // reaches, however slow the machine.
    const int started = agent_run_bounded(argv, kRtaStartSeconds);
    // -2 is the result for a start that ran out of time; other nonzero values are logged as the
    // exit status. Neither ends the call, since the status below is what the caller gets.
    if (started == -2)
        agent_log("E-RTA_START", "%s gave no word of its start within %d seconds", argv[0].c_str(), kRtaStartSeconds);
    else if (started != 0)
        agent_log("E-RTA_START", "%s did not start (exit status %d)", argv[0].c_str(), started);
    // One check is enough, with no settling, because nevurta has already been waited for above.
    return CheckRTA_UNIX();
}

int StopRTA_UNIX(const char *root) {
    std::vector<std::string> argv = control_daemon_args(std::string(root) + "/bin/nevurta", root);
    // Placed right after the program name, ahead of the -user and -rootdir options when those are
    // present.
    argv.insert(argv.begin() + 1, "-stop");
    agent_log("I-COMMAND", "%s", agent_command_text(argv).c_str());
    agent_run_quiet(argv);
    return control_settle(CheckRTA_UNIX, AGENT_NOT_RUNNING);
}

// Goes from the program file to the lock file to the process, and the first two can settle the
// answer. A lock file left behind by a dead process gives AGENT_NOT_RUNNING, since its pid is no
// longer found under that name.
int CheckRTA_UNIX() {
    if (!control_exists(std::string(nevu_cmd.install_dir) + "/bin/nevurta")) return AGENT_NOT_INSTALLED;
    rta_lock_record rec{};
    if (rta_read_lockfile(nevu_cmd.rta_lockfile, &rec) != 1) return AGENT_NOT_RUNNING;
    const int status = rec.PID > 0 && findproc("nevurta", rec.PID, 0) != 0 ? AGENT_RUNNING : AGENT_NOT_RUNNING;
    if (nevu_cmd.verbose)
        agent_log("I-RTA_STAT", "%s", status == AGENT_RUNNING ? "Real Time Collector UP" : "Real Time Collector DOWN");
    return status;
}

// A port or scan rate of 0 or less means no change. Returns 0 when everything already matches,
// otherwise the result of the write.
int compare_rta_settings(rta_cmdline *rta, int port, int process, int scan) {
    bool changed = false;
    if (port > 0 && port != rta->port) {
        rta->port = port;
        changed = true;
    }
    // The process flag has no value for "leave as it is": every request sets it. Any nonzero
    // number becomes 1, so 5 against a stored 1 is no change.
    const int flag = process != 0 ? 1 : 0;
    if (flag != rta->processes) {
        rta->processes = flag;
        changed = true;
    }
    if (scan > 0 && scan != rta->scan_rate) {
        rta->scan_rate = scan;
        changed = true;
    }
    return changed ? rta_write_settings_file(rta) : 0;
}

// ---- Companion agent -----------------------------------------------------------------

int StartGRUBEL_UNIX(const char *root) {
    const std::vector<std::string> argv{std::string(root) + "/bin/grubelagent"};
    if (nevu_cmd.verbose) agent_log("I-COMMAND", "%s", argv[0].c_str());
    agent_run_quiet(argv);
    // The status is found through CheckGRUBEL_UNIX, which gets the root from get_grubel_root and
    // not from the argument given here.
    return control_settle(CheckGRUBEL_UNIX, AGENT_RUNNING);
}

int StopGRUBEL_UNIX(const char *root) {
    const std::vector<std::string> argv{std::string(root) + "/bin/grubelagent", "-stop"};
    agent_log("I-COMMAND", "%s", agent_command_text(argv).c_str());
    agent_run_quiet(argv);
    return control_settle(CheckGRUBEL_UNIX, AGENT_NOT_RUNNING);
}

int CheckGRUBEL_UNIX() {
    char root[LIB_ROOT_SIZE] = {};
    get_grubel_root(root);
    if (!control_exists(std::string(root) + "/bin/grubelagent")) return AGENT_NOT_INSTALLED;
    // No lock file is read for this agent: it is looked for by process name, so the answer does
    // not tell which root it was started from.
    const int status =
        find_process_by_name("grubelagent", static_cast<int>(getpid()), 0) > 0 ? AGENT_RUNNING : AGENT_NOT_RUNNING;
    if (nevu_cmd.verbose)
        agent_log("I-GRUBEL_STAT", "%s", status == AGENT_RUNNING ? "Grubel Agent UP" : "Grubel Agent DOWN");
    return status;
}
