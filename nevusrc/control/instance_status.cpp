// Whether a daemon runs, its status table, and stopping it with SIGINT.
#include "instance_status.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "daemon_rules.h"
#include "findproc.h"
#include "lib_root.h"
#include "nevu_start.h"
#include "rta_start.h"
#include "zkdu_start.h"

extern char **environ;

namespace {

constexpr const char *kStatusNevu = "nevuagent";
constexpr const char *kStatusDc = "tezo_ruzidoz";
constexpr const char *kStatusDcKmem = "tezo_ruzidoz_kmem";
constexpr const char *kStatusRta = "nevurta";

bool status_file_exists(const char *path) {
    struct stat info {};
    return stat(path, &info) == 0;
}

// A directory shown by its real path when it is a symbolic link.
std::string status_real_dir(const char *path) {
    char real[DC_PATH_SIZE];
    return daemon_resolve_softlink(path, real, sizeof real, 0) == 1 ? std::string(real) : std::string(path);
}

const char *status_on_off(int value) { return value > 0 ? "On" : "Off"; }

void status_not_running(const char *program) { std::printf("%s is not running.\n", program); }

void status_free_space(const char *dir, int kb_only, bool leading_newline) {
    float free_kb = 0, percent = 0;
    if (!check_free(dir, &free_kb, &percent)) return;
    std::fputs(daemon_free_space_text(free_kb, percent, kb_only, leading_newline).c_str(), stdout);
}

void status_dc_classes(const dc_lock_record &rec) {
    const std::pair<const char *, int> classes[] = {
        {"CPU", rec.COLLECT_CPU},         {"Disk", rec.COLLECT_DISK},       {"Memory", rec.COLLECT_MEMORY},
        {"File System", rec.COLLECT_FILESYS}, {"Process", rec.COLLECT_PROCESS}, {"Processor", rec.COLLECT_PROCESSOR},
        {"Network", rec.COLLECT_NET},     {"Nic", rec.COLLECT_NIC},         {"Hba", rec.COLLECT_HBA},
        {"Lpar", rec.COLLECT_LPAR},
    };
    std::string line = "Collecting metrics \t\t:\t";
    int names = 0;
    for (std::size_t i = 0; i < std::size(classes); ++i) {
        if (classes[i].second == 1) {
            if (names++) line += ", ";
            line += classes[i].first;
        }
        // After File System, Process and Processor a full line of four
        // names is closed.
        if ((i == 3 || i == 4 || i == 5) && names == 4) {
            std::printf("%s\n", line.c_str());
            line = "\t\t \t\t:\t";
            names = 0;
        }
    }
    if (names > 0) std::printf("%s\n\n", line.c_str());
}

void status_dc_table(const char *program, const dc_lock_record &rec, int mode, int verbose, int kb) {
    if (mode == 2) std::fprintf(stderr, "\n%s is already running (pid %d)\n\n", program, rec.PID);
    else std::printf("\n%s is running (pid %d) \n\n", program, rec.PID);
    if (verbose) std::printf("DC Image Type\t\t\t:\t%dbit\n", rec.IMAGE_BITS);
    status_dc_classes(rec);
    if (verbose) {
        std::printf("Data collection start time\t:\t%s \n", rec.START);
        std::printf("Data collection end time\t:\t%s\n", rec.END);
    }
    std::printf("Data file directory\t\t:\t%s\n", status_real_dir(rec.DATA_DIR).c_str());
    std::printf("Log file directory\t\t:\t%s\n", status_real_dir(rec.LOG_DIR).c_str());
    const char *file = rec.CURRENT_DATA_FILE;
    if (rec.DATA_DIR[0]) {
        if (const char *at = std::strstr(file, rec.DATA_DIR)) {
            const char *rest = at + std::strlen(rec.DATA_DIR);
            file = *rest ? rest + 1 : rest;
        }
    }
    std::printf("Data file\t\t\t:\t%s\n", file);
    if (rec.RETAIN > 0) std::printf("Data retention\t\t\t:\t%d  days\n", rec.RETAIN);
    else std::printf("Data retention\t\t\t:\t%s\n", "Not specified");
    std::printf("Data dump interval\t\t:\t%d seconds.\n", rec.WRITE_RATE);
    std::printf("Process scan interval\t\t:\t%d milliseconds.\n", rec.SCAN_RATE);
    if (rec.PEAK_RATE != 0) std::printf("Peak scan interval\t\t:\t%.0f seconds.\n", rec.PEAK_RATE / 1000.0);
    else std::printf("Peak scan interval\t\t:\t%s\n", "Off");
    std::fputs(rec.VERBOSE == 1 ? "Verbose logging\t\t\t:\tOn\n" : "Verbose logging\t\t\t:\tOff\n", stdout);
    std::printf("Network augment\t\t\t:\t%s\n", status_on_off(rec.AUGMENT_NETWORK));
    std::printf("Process augment\t\t\t:\t%s\n", status_on_off(rec.AUGMENT_PROCESS));
    std::printf("Descriptive disknames\t\t:\t%s\n", status_on_off(rec.MAP_DISKNAMES));
    std::printf("Filesystem types excluded\t:\t%s\n", rec.FILESYS_EXCLUDE);
    std::printf("Append datafiles\t\t:\t%s\n", status_on_off(rec.APPEND_DATA_FILES));
    if (rec.PRIORITY != 0) std::printf("Priority\t\t\t:\t%d\n", rec.PRIORITY);
    status_free_space(rec.DATA_DIR, kb, false);
}

void status_nevu_table(const nevu_lock_record &rec) {
    std::printf("\nStatus\t\t\t\t:\t%s \n", "Running");
    std::printf("Pid\t\t\t\t:\t%d\n", rec.PID);
    std::printf("Data source\t\t\t:\t%s \n", rec.DATA_SOURCE);
    std::printf("Start time\t\t\t:\t%s \n", rec.STARTED);
    std::printf("Install directory\t\t:\t%s\n", rec.INSTALL_DIR);
    std::printf("Log file directory\t\t:\t%s\n", rec.LOG_DIR);
    std::printf("NEVUServer\t\t\t:\t%s\n", nevu_server_list_text(rec.NEVUSERVER, 1));
    if (std::strncmp(rec.SETTINGS_SERVER, "0.0.0.0", 7) != 0)
        std::printf("Settings Server\t\t\t:\t%s\n", rec.SETTINGS_SERVER);
    std::printf("Port\t\t\t\t:\t%d\n", rec.NEVUAGENT_PORT);
    std::fputs(rec.VERBOSE == 1 ? "Verbose logging\t\t\t:\tOn\n" : "Verbose logging\t\t\t:\tOff\n", stdout);
    std::fputs("\n", stdout);
    std::printf("App Data directory\t\t:\t%s\n", rec.APP_DATA_DIR);
    std::printf("Compression Command\t\t:\t%s\n", rec.COMPRESSION_COMMAND);
    std::printf("Data directory\t\t\t:\t%s\n", status_real_dir(rec.DATA_DIR).c_str());
    status_free_space(rec.DATA_DIR, 0, true);
}

// Whom the real-time agent admits: loopback always, and the servers of the
// agent's list it read at start ("0.0.0.0" there admits any address).
std::string status_rta_admitted(const char *list) {
    std::string_view rest(list);
    std::string servers;
    while (!rest.empty()) {
        const std::size_t end = rest.find_first_of(", ;\t");
        const std::string_view word = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (word.empty()) continue;
        if (word == "0.0.0.0") return "any address";
        servers += servers.empty() ? "loopback and " : ", ";
        servers += word;
    }
    return servers.empty() ? "loopback only" : servers;
}

void status_rta_table(const char *program, const rta_lock_record &rec) {
    std::printf("\n%s is running (pid %d) \n\n", program, rec.PID);
    std::printf("Start time\t\t\t:\t%s \n", rec.STARTED);
    std::printf("Data port\t\t\t:\t%d\n", rec.RTA_PORT);
    std::printf("Scan rate (sec)\t\t\t:\t%d \n", rec.SCAN_RATE);
    std::printf("Install directory\t\t:\t%s\n", rec.INSTALL_DIR);
    std::printf("Log file directory\t\t:\t%s\n", rec.LOG_DIR);
    if (rec.VERBOSE == 1) std::fputs("Verbose logging\t\t\t:\tOn\n", stdout);
    std::printf("Alerts\t\t\t\t:\t%s\n", rec.ALERTS != 0 ? "On" : "Off");
    std::printf("Processes\t\t\t:\t%s\n", rec.PROCESSES != 0 ? "On" : "Off");
    if (rec.ADMITTED_GIVEN) std::printf("Admitted servers\t\t:\t%s\n", status_rta_admitted(rec.ADMITTED).c_str());
}

// The programs that may hold a daemon's lock file. The collector's two
// builds share one lock file, so each sees the other; a name is compared as
// the system keeps it (cut to 15 characters), which is why the memory-reading
// build cannot be found under the plain collector's name.
struct StatusNames {
    const char *own;           // printed when nothing runs
    const char *programs[2];   // a null entry ends the list
};

const StatusNames kNevuNames{kStatusNevu, {kStatusNevu, nullptr}};
const StatusNames kRtaNames{kStatusRta, {kStatusRta, nullptr}};

const char *status_dc_own = kStatusDc;
StatusNames status_dc_names() { return {status_dc_own, {kStatusDc, kStatusDcKmem}}; }

// Whether the recorded pid runs one of the programs: 1 (the program's name
// in *found), 0 not, -1 /proc cannot be read.
int status_confirm(const StatusNames &names, int pid, const char **found) {
    int answer = 0;
    for (const char *program : names.programs) {
        if (!program) break;
        const int r = findproc(program, pid, 0);
        if (r == 1) {
            *found = program;
            return 1;
        }
        if (r < 0) answer = -1;
    }
    return answer;
}

// A lock file copied from another installation (its root copied while its
// daemons ran) names their process, not one of this root.
void status_other_root(const char *program, const char *lockfile, const char *root) {
    std::fprintf(stderr, "%s , lockfile %s belongs to the installation in %s \n", program, lockfile, root);
}

// Whether an instance of this install root runs: only the process that the
// root's own lock file records counts. Without a lock file nothing runs here,
// whatever other installations run on the machine.
template <typename Record>
int status_is_running(const char *lockfile, const StatusNames &names,
                      int (*reader)(const char *, Record *, int, int), int *pid) {
    *pid = -1;
    if (!status_file_exists(lockfile)) return 0;
    Record rec{};
    const int r = reader(lockfile, &rec, 0, 0);
    if (r != 1) return r;
    const char *found = names.own;
    const int running = status_confirm(names, rec.PID, &found);
    if (running > 0) *pid = rec.PID;
    return running;
}

// The status of one daemon: its table when the process its lock file
// records runs, a line saying it does not otherwise. 1 running; 0 not (or
// the lock file cannot be read). A stale lock file is deleted when
// delete_flag is 1; `quiet` (a start checking before it writes its own lock
// file) says nothing of a stale one.
template <typename Record, typename Table>
int status_show(const char *lockfile, const StatusNames &names, int (*reader)(const char *, Record *, int, int),
                int delete_flag, bool quiet, Table table) {
    Record rec{};
    const int r = reader(lockfile, &rec, 0, 0);
    if (r == 0) std::fprintf(stderr, "%s , unable to read lockfile, %s \n", names.own, lockfile);
    if (r == -2) {
        std::fprintf(stderr, "%s , unable to read lockfile, %s, permission denied\n", names.own, lockfile);
        return 0;
    }
    if (r == DAEMON_LOCK_OTHER_ROOT) {
        // Stale for this root, whatever runs in the other one.
        if (!quiet) status_other_root(names.own, lockfile, rec.INSTALL_DIR);
        if (delete_flag == 1) delete_file(lockfile);
        if (quiet) return 0;
    }
    if (r == 1) {
        const char *found = names.own;
        const int running = status_confirm(names, rec.PID, &found);
        if (running == 1) {
            table(found, rec);
            return 1;
        }
        // -1: /proc cannot be read, so nothing is known of the process and
        // its lock file stays.
        if (running == 0) {
            if (delete_flag == 1) delete_file(lockfile);
            if (quiet) return 0;
        }
    }
    status_not_running(names.own);
    return 0;
}

// Stops the instance that the lock file records, when that process still
// runs the daemon: 1 signalled or nothing to stop, 0 the signal failed.
// Nothing is ever signalled for its name alone.
template <typename Record>
int status_stop(const char *lockfile, const StatusNames &names, int (*reader)(const char *, Record *, int, int),
                bool announce) {
    Record rec{};
    const int r = reader(lockfile, &rec, 0, 0);
    if (r == 0) std::fprintf(stderr, "%s , unable to read lockfile, %s \n", names.own, lockfile);
    if (r == DAEMON_LOCK_OTHER_ROOT) status_other_root(names.own, lockfile, rec.INSTALL_DIR);
    const char *found = names.own;
    const int running = r == 1 && rec.PID > 0 ? status_confirm(names, rec.PID, &found) : 0;
    if (running == 1) {
        if (announce) std::printf("\nStopping %s (pid %d)\n", found, rec.PID);
        std::fflush(stdout);
        if (kill(rec.PID, SIGINT) != 0) {
            std::fprintf(stderr, "Fatal: Unable to kill pid %d \n", rec.PID);
            return 0;
        }
    } else {
        std::printf("\n%s is not running\n", names.own);
    }
    return 1;
}

}  // namespace

int check_free(const char *path, float *free_kb, float *percent_free) {
    *free_kb = 0;
    *percent_free = 0;
    struct statvfs fs {};
    if (!path || statvfs(path, &fs) != 0) return 0;
    const unsigned long long avail_kb =
        (static_cast<unsigned long long>(fs.f_bavail) * static_cast<unsigned long long>(fs.f_frsize)) >> 10;
    *free_kb = static_cast<float>(avail_kb);
    const float usable = static_cast<float>(fs.f_blocks) - static_cast<float>(fs.f_bfree) +
                         static_cast<float>(fs.f_bavail);
    *percent_free = usable > 0 ? static_cast<float>(fs.f_bavail) * 100.0f / usable : 0.0f;
    return 1;
}

std::string daemon_free_space_text(float free_kb, float percent_free, int kb_only, bool leading_newline) {
    double amount = free_kb;
    const char *unit = "Kb";
    if (!kb_only && amount >= 1000) {
        amount /= 1024;
        unit = "Mb";
        if (amount >= 1000) {
            amount /= 1024;
            unit = "Gb";
        }
    }
    const char *lead = leading_newline ? "\n" : "";
    char text[256];
    if (unit[0] == 'K')
        std::snprintf(text, sizeof text, "%sFree space on filesystem of\t:\t%7.0f %s ( %0.2f%% free).\n", lead, amount,
                      unit, static_cast<double>(percent_free));
    else
        std::snprintf(text, sizeof text, "%sFree space on filesystem of\t:\t%7.3f %s ( %0.2f%% free).\n", lead, amount,
                      unit, static_cast<double>(percent_free));
    return std::string(text) + "data-collection\n";
}

int dc_start() {
    char root[LIB_ROOT_SIZE] = {};
    get_vantrel_root(root);
    const std::string program = std::string(root) + "/bin/tezo_ruzidoz";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    char *argv[] = {const_cast<char *>(program.c_str()), nullptr};
    pid_t child = 0;
    if (posix_spawn(&child, program.c_str(), &actions, nullptr, argv, environ) == 0) {
        int status = 0;
        waitpid(child, &status, 0);
    }
    posix_spawn_file_actions_destroy(&actions);
    return 1;
}

// ---- Is it running -----------------------------------------------------------------------

void dc_set_program_name(const char *name) { status_dc_own = name && *name ? name : kStatusDc; }

int is_nevu_running(nevu_cmdline *cmd, int *pid) {
    return status_is_running<nevu_lock_record>(cmd->nevu_lockfile, kNevuNames, nevu_read_lockfile, pid);
}

int is_dc_running(dc_cmdline *cmd, int *pid) {
    return status_is_running<dc_lock_record>(cmd->lockfile, status_dc_names(), dc_read_lockfile, pid);
}

int is_rta_running(rta_cmdline *cmd, int *pid) {
    return status_is_running<rta_lock_record>(cmd->lockfile, kRtaNames, rta_read_lockfile, pid);
}

// ---- Status --------------------------------------------------------------------------------

int nevu_status(const char *, const char *lockfile, int, int, int delete_flag) {
    return status_show<nevu_lock_record>(lockfile, kNevuNames, nevu_read_lockfile, delete_flag, false,
                                         [](const char *, const nevu_lock_record &rec) { status_nevu_table(rec); });
}

int dc_status(const char *, const char *lockfile, int mode, int verbose, int delete_flag, int kb) {
    return status_show<dc_lock_record>(lockfile, status_dc_names(), dc_read_lockfile, delete_flag, mode == 2,
                                       [&](const char *program, const dc_lock_record &rec) {
                                           status_dc_table(program, rec, mode, verbose, kb);
                                       });
}

int rta_status(const char *lockfile, int, int, int delete_flag) {
    return status_show<rta_lock_record>(lockfile, kRtaNames, rta_read_lockfile, delete_flag, false,
                                        [](const char *program, const rta_lock_record &rec) {
                                            status_rta_table(program, rec);
                                        });
}

// ---- Stop ------------------------------------------------------------------------------------

int nevu_stop(const char *lockfile, int verbose) {
    return status_stop<nevu_lock_record>(lockfile, kNevuNames, nevu_read_lockfile, verbose == 1);
}

int dc_stop(const char *lockfile, int verbose) {
    return status_stop<dc_lock_record>(lockfile, status_dc_names(), dc_read_lockfile, verbose == 1);
}

int rta_stop(const char *lockfile, int) {
    return status_stop<rta_lock_record>(lockfile, kRtaNames, rta_read_lockfile, true);
}
