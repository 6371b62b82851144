// The three daemons' lock files: exclusive creation, the keyed formats,
// reading back, and the collector's current data file line.
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "daemon_rules.h"
#include "lib_text.h"
#include "nevu_start.h"
#include "rta_start.h"
#include "zkdu_start.h"

namespace {

// Creates, reads, rewrites and removes the lock files in which the agent, the collector and the
// real-time agent record their pid, install root and settings. A writer first asks the daemon's
// status function about a file already there, then builds the whole text in memory and hands it to
// lock_create, whose LockStep result tells where it stopped and so which message fits. The readers
// share lock_read, which fills a record through a table of keys and then judges whether the file
// belongs to this install root. A key must therefore be spelled alike in writer and table.
enum class LockStep { Done, Create, Stream, Lock };

// Any failure of stat counts as absent. The answer may be out of date at once, so lock_create does
// not rely on it.
bool lock_exists(const char *path) {
    struct stat info {};
    return stat(path, &info) == 0;
}

// Creates the file (it must not exist) with mode 0644, holds it with
// lockf while the lines are written, and closes it. When another process
// holds the new file, says that the program is already running.
LockStep lock_create(const char *path, const std::string &text, const char *program) {
    // O_EXCL makes the creation itself the test: of two starts that both saw no file, just one
    // gets it and the other stops at Create. O_CLOEXEC keeps the descriptor out of programs the
    // daemon runs.
    const int fd = ::open(path, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return LockStep::Create;
    // The umask may have taken bits from the mode given to open: 077 would leave 0600, and other
    // users could not read the daemon's status.
    fchmod(fd, 0644);
    FILE *stream = fdopen(fd, "w");
    if (!stream) {
        // close may change errno, and the collector and the real-time agent print the reason
        // afterwards.
        const int saved = errno;
        ::close(fd);
        errno = saved;
        return LockStep::Stream;
    }
    // F_TLOCK answers at once instead of waiting. Length 0 covers everything from the start of the
    // file on, including what is still to be written. Closing the stream ends the lock, so it
    // guards the writing and not the daemon's lifetime.
    if (lockf(fd, F_TLOCK, 0) != 0) {
        // Another process holds the file we have just made: leave nothing
        // of ours behind.
        std::fclose(stream);
        ::unlink(path);
        std::fprintf(stderr, "Fatal: %s is already running\n", program);
        return LockStep::Lock;
    }
    // The text may sit in the stream's buffer until fclose, so a full disk can show up only there.
    // Both results are needed, and the stream is closed even after a short write.
    const bool written = std::fwrite(text.data(), 1, text.size(), stream) == text.size();
    const bool closed = std::fclose(stream) == 0;
    if (written && closed) return LockStep::Done;
    ::unlink(path);
    return LockStep::Stream;
}

std::string lock_version() { return std::string(DAEMON_VERSION) + ":" + DAEMON_BUILD_DATE; }

template <std::size_t N>
void lock_text(char (&dest)[N], const DaemonKeyLine &line) {
    // When daemon_copy refuses the value, its beginning is kept instead. The precision limits it
    // to N - 1 characters, so a field of 8 gets at most 7 and the terminator.
    if (!daemon_copy(dest, N, line.value)) std::snprintf(dest, N, "%.*s", static_cast<int>(N - 1), line.value.data());
}

void lock_flag(int &dest, const DaemonKeyLine &line) {
    // Any other number leaves the field as it was: a line "VERBOSE~5" changes nothing.
    if (line.number == 0 || line.number == 1) dest = line.number;
}

// The real path of a directory; the path as given when it cannot be
// resolved (it is gone, or was moved).
std::string lock_real(const std::string &path) {
    char real[PATH_MAX];
    return ::realpath(path.c_str(), real) ? std::string(real) : path;
}

// The install root a lock file lies in: the folder above its tmp folder.
std::string lock_root_of(const char *path) {
    // For "/opt/nevu/tmp/a.lck" the folder is "/opt/nevu/tmp" and the root "/opt/nevu". A bare
    // file name has no folder, so the current directory is taken.
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    const std::filesystem::path root = folder.has_parent_path() ? folder.parent_path() : folder;
    return lock_real(root.empty() ? std::string(".") : root.string());
}

// Whether the process works in the folder or below it: a daemon's working
// directory (its root or the root's tmp folder) moves with its root. False
// when the process cannot be examined.
bool lock_works_below(int pid, const std::string &folder) {
    if (pid <= 0) return false;
    char cwd[PATH_MAX];
    const std::string link = "/proc/" + std::to_string(pid) + "/cwd";
    // readlink does not terminate its text, so the string is built from the returned length. A
    // process that has ended or may not be examined gives -1.
    const ssize_t n = ::readlink(link.c_str(), cwd, sizeof cwd - 1);
    if (n <= 0) return false;
    const std::string there(cwd, static_cast<std::size_t>(n));
    // The character after the folder's name must be a slash: "/opt/nevu/tmp" lies below
    // "/opt/nevu", but "/opt/nevu2" does not. The size test comes first so that this index exists.
    return there == folder || (there.size() > folder.size() && there.compare(0, folder.size(), folder) == 0 &&
                               there[folder.size()] == '/');
}

// Whether the lock file belongs to another installation: the daemon that
// wrote it recorded the real path of the root it was started from, and the
// root the file lies in now is another one. A copy of a root, whether its
// files are copied or linked (cp -al shares the very file), and a root
// copied before the original was moved away, all record the original's
// root. The daemon's own working directory, which moves with its folder,
// still claims it for a root moved as a whole. A file without a recorded
// root is taken as this root's own.
bool lock_is_other_root(const char *path, const char *recorded_root, int pid) {
    if (!recorded_root[0]) return false;
    const std::string here = lock_root_of(path);
    // The recorded path is also resolved anew, because it may now be a link to this root, as when
    // a root was moved and a link left in its old place.
    if (here == recorded_root || here == lock_real(recorded_root)) return false;
    // Asked last, as it needs a live process. Once the daemon of a moved root has ended, its file
    // counts as another root's.
    return !lock_works_below(pid, here);
}

// The readers' common frame: -1 no file, -2 no permission (when the reader
// tells it), 0 other open failures or no key (the file is then deleted),
// DAEMON_LOCK_OTHER_ROOT another installation's file (the record is filled),
// 1.
template <typename Record>
int lock_read(const char *path, std::span<const DaemonKey<Record>> keys, Record &record, bool tells_permission) {
    // A negative result is explained by errno, so nothing may come between this call and the tests
    // of errno.
    const int matched = daemon_read_keyed_file<Record>(path, keys, record);
    if (matched < 0) {
        if (errno == ENOENT) return -1;
        if (errno == EACCES && tells_permission) return -2;
        return 0;
    }
    // The file could be read but held no known key, as an empty one does. Even a plain status
    // query removes it here, whatever its delete flag says.
    if (matched == 0) {
        delete_file(path);
        return 0;
    }
    // This test needs the filled record, and callers print the recorded root from it. The callers
    // here use the pid only on 1, so a copied file never leads to a signal.
    if (lock_is_other_root(path, record.INSTALL_DIR, record.PID)) return DAEMON_LOCK_OTHER_ROOT;
    return 1;
}

// 1 when the lock file reads back with at least one key.
template <typename Record>
int lock_check(const char *path, int (*reader)(const char *, Record *, int, int)) {
    // The record only serves the check and is dropped; the caller gets nothing but the answer.
    Record scratch{};
    return reader(path, &scratch, 0, 0) > 0 ? 1 : 0;
}

// Removes a lock file left behind, naming it when verbose; 1.
int lock_delete_old(const char *path, int verbose, const char *tag) {
    // The recorded process is not looked up here, so the caller must already know that the file is
    // stale.
    if (lock_exists(path)) {
        if (verbose) std::fprintf(stderr, "%s-I-DELLOCK: found old lockfile, deleting  %s \n", tag, path);
        ::unlink(path);
    }
    return 1;
}

// ---- Agent ----------------------------------------------------------------------

using NevuLockKey = DaemonKey<nevu_lock_record>;
// Each entry ties a key to the function that stores its value. DATA_DIR~ is also the tail of
// APP_DATA_DIR~, and it is the one entry with its flag set; look for such overlaps when adding a
// key. PRIORITY is written to the file but has no entry, so the record does not carry it.
const NevuLockKey kNevuLockKeys[] = {
    {"PID~", false, [](nevu_lock_record &r, const DaemonKeyLine &l) { r.PID = l.number; }},
    {"STARTED~", false, [](nevu_lock_record &r, const DaemonKeyLine &l) { lock_text(r.STARTED, l); }},
    {"VERSION~", false, [](nevu_lock_record &r, const DaemonKeyLine &l) { lock_text(r.VERSION, l); }},
    {"INSTALL_DIR~", false, [](nevu_lock_record &r, const DaemonKeyLine &l) { lock_text(r.INSTALL_DIR, l); }},
    {"DATA_DIR~", true, [](nevu_lock_record &r, const DaemonKeyLine &l) { lock_text(r.DATA_DIR, l); }},
    {"APP_DATA_DIR~", false, [](nevu_lock_record &r, const DaemonKeyLine &l) { lock_text(r.APP_DATA_DIR, l); }},
    {"COMPRESSION_COMMAND~", false,
     [](nevu_lock_record &r, const DaemonKeyLine &l) { lock_text(r.COMPRESSION_COMMAND, l); }},
    {"LOG_DIR~", false, [](nevu_lock_record &r, const DaemonKeyLine &l) { lock_text(r.LOG_DIR, l); }},
    {"REMOTE_DIR~", false, [](nevu_lock_record &r, const DaemonKeyLine &l) { lock_text(r.REMOTE_DIR, l); }},
    {"TEMP_DIR~", false, [](nevu_lock_record &r, const DaemonKeyLine &l) { lock_text(r.TEMP_DIR, l); }},
    {"VERBOSE~", false, [](nevu_lock_record &r, const DaemonKeyLine &l) { r.VERBOSE = l.number; }},
    {"NEVUAGENT_PORT~", false, [](nevu_lock_record &r, const DaemonKeyLine &l) { r.NEVUAGENT_PORT = l.number; }},
    {"NEVUSERVER~", false, [](nevu_lock_record &r, const DaemonKeyLine &l) { lock_text(r.NEVUSERVER, l); }},
    {"SETTINGS_SERVER~", false,
     [](nevu_lock_record &r, const DaemonKeyLine &l) { lock_text(r.SETTINGS_SERVER, l); }},
    {"USER~", false, [](nevu_lock_record &r, const DaemonKeyLine &l) { lock_text(r.USER, l); }},
    {"DATA_SOURCE~", false, [](nevu_lock_record &r, const DaemonKeyLine &l) { lock_text(r.DATA_SOURCE, l); }},
};

// ---- Collector --------------------------------------------------------------------

using DcLockKey = DaemonKey<dc_lock_record>;
// The field's name makes both the key and the member, so renaming a field of dc_lock_record also
// changes the key that is looked for in the file.
#define DC_LOCK_INT(NAME) {#NAME "~", false, [](dc_lock_record &r, const DaemonKeyLine &l) { r.NAME = l.number; }}
// Text goes through lock_text, which fits it to the size of the field.
#define DC_LOCK_TEXT(NAME) {#NAME "~", false, [](dc_lock_record &r, const DaemonKeyLine &l) { lock_text(r.NAME, l); }}
// The collector's first line, with its values joined by "@", has no entry here; the record is
// filled from the keyed lines below it, which repeat those values.
const DcLockKey kDcLockKeys[] = {
    DC_LOCK_INT(PID),
    DC_LOCK_TEXT(VERSION),
    DC_LOCK_TEXT(START),
    DC_LOCK_TEXT(END),
    DC_LOCK_TEXT(INSTALL_DIR),
    DC_LOCK_TEXT(DATA_DIR),
    DC_LOCK_TEXT(LOG_DIR),
    DC_LOCK_TEXT(TEMP_DIR),
    DC_LOCK_INT(RETAIN),
    DC_LOCK_INT(VERBOSE),
    DC_LOCK_INT(SCAN_RATE),
    DC_LOCK_INT(WRITE_RATE),
    DC_LOCK_INT(PEAK_RATE),
    DC_LOCK_INT(COLLECT_CPU),
    DC_LOCK_INT(COLLECT_DISK),
    DC_LOCK_INT(COLLECT_FILESYS),
    DC_LOCK_INT(COLLECT_PROCESSOR),
    DC_LOCK_INT(COLLECT_PROCESS),
    DC_LOCK_INT(COLLECT_MEMORY),
    DC_LOCK_INT(COLLECT_NET),
    DC_LOCK_INT(COLLECT_NIC),
    DC_LOCK_INT(COLLECT_HBA),
    DC_LOCK_INT(COLLECT_LPAR),
    DC_LOCK_INT(AUGMENT_NETWORK),
    DC_LOCK_INT(AUGMENT_PROCESS),
    DC_LOCK_INT(MAP_DISKNAMES),
    DC_LOCK_TEXT(FILESYS_EXCLUDE),
    DC_LOCK_INT(PRIORITY),
    DC_LOCK_INT(APPEND_DATA_FILES),
    DC_LOCK_INT(IMAGE_BITS),
    DC_LOCK_TEXT(CURRENT_DATA_FILE),
};
#undef DC_LOCK_INT
#undef DC_LOCK_TEXT

// Used to find the line directly, without a record. The "~" belongs to the key, so the value
// starts right behind it.
constexpr const char *kDcCurrentKey = "CURRENT_DATA_FILE~";

// ---- Real-time agent ----------------------------------------------------------------

using RtaLockKey = DaemonKey<rta_lock_record>;
// The three on/off settings go through lock_flag, so they take only 0 or 1, while port, scan rate
// and pid are stored as read.
const RtaLockKey kRtaLockKeys[] = {
    {"PID~", false, [](rta_lock_record &r, const DaemonKeyLine &l) { r.PID = l.number; }},
    {"STARTED~", false, [](rta_lock_record &r, const DaemonKeyLine &l) { lock_text(r.STARTED, l); }},
    {"VERSION~", false, [](rta_lock_record &r, const DaemonKeyLine &l) { lock_text(r.VERSION, l); }},
    {"INSTALL_DIR~", false, [](rta_lock_record &r, const DaemonKeyLine &l) { lock_text(r.INSTALL_DIR, l); }},
    {"DATA_DIR~", false, [](rta_lock_record &r, const DaemonKeyLine &l) { lock_text(r.DATA_DIR, l); }},
    {"LOG_DIR~", false, [](rta_lock_record &r, const DaemonKeyLine &l) { lock_text(r.LOG_DIR, l); }},
    {"TEMP_DIR~", false, [](rta_lock_record &r, const DaemonKeyLine &l) { lock_text(r.TEMP_DIR, l); }},
    {"VERBOSE~", false, [](rta_lock_record &r, const DaemonKeyLine &l) { lock_flag(r.VERBOSE, l); }},
    {"RTA_PORT~", false, [](rta_lock_record &r, const DaemonKeyLine &l) { r.RTA_PORT = l.number; }},
    {"ALERTS~", false, [](rta_lock_record &r, const DaemonKeyLine &l) { lock_flag(r.ALERTS, l); }},
    {"PROCESSES~", false, [](rta_lock_record &r, const DaemonKeyLine &l) { lock_flag(r.PROCESSES, l); }},
    {"SCAN_RATE~", false, [](rta_lock_record &r, const DaemonKeyLine &l) { r.SCAN_RATE = l.number; }},
    {"USER~", false,
     [](rta_lock_record &r, const DaemonKeyLine &l) {
         lock_text(r.USER, l);
         LibTrim(r.USER);
     }},
    {"ADMITTED~", false,
     [](rta_lock_record &r, const DaemonKeyLine &l) {
         lock_text(r.ADMITTED, l);
         // Tells a file without this line from one with an empty list: the status table leaves the
         // row out for the first and shows "loopback only" for the second.
         r.ADMITTED_GIVEN = 1;
     }},
};

}  // namespace

// ---- Agent ----------------------------------------------------------------------------

int nevu_write_lockfile(nevu_cmdline *cmd) {
    // Returns 1 when the file was written, -1 when the recorded agent runs, and 0 otherwise. A
    // call that finds a stale file only deletes it and returns 0; the new file comes from a call
    // that finds none.
    const time_t started = time(nullptr);
    const char *path = cmd->nevu_lockfile;
    if (lock_exists(path)) {
        if (nevu_status(cmd->install_dir, path, 2, 0, cmd->lock) == 1) return -1;
        std::fputs("NEVU-I-DELLOCK: Found old lockfile, deleting...\n", stderr);
        std::fprintf(stderr, "NEVU-I-DELLOCK: rm  %s\n", path);
        delete_file(path);
        return 0;
    }
    std::string text;
    // The pid is that of the calling process, so this must run in the process that stays as the
    // daemon, after any fork. The status and stop functions look for exactly this pid.
    daemon_line(text, "PID", static_cast<long long>(getpid()));
    daemon_line(text, "STARTED", daemon_ctime(started));
    daemon_line(text, "VERSION", lock_version());
    // The real path is recorded because lock_is_other_root compares it later, when a link used at
    // the start may point elsewhere.
    daemon_line(text, "INSTALL_DIR", lock_real(cmd->install_dir));
    daemon_line(text, "DATA_DIR", cmd->data_dir);
    daemon_line(text, "LOG_DIR", cmd->log_dir);
    daemon_line(text, "APP_DATA_DIR", cmd->appdata_dir);
    daemon_line(text, "COMPRESSION_COMMAND", cmd->compression_command);
    daemon_line(text, "REMOTE_DIR", cmd->remote_dir);
    daemon_line(text, "VERBOSE", cmd->verbose);
    daemon_line(text, "PRIORITY", cmd->priority);
    daemon_line(text, "NEVUAGENT_PORT", cmd->port);
    // The list that admits peers: empty when none was written (loopback
    // only), never the built-in text that reads as "everyone".
    daemon_line(text, "NEVUSERVER", cmd->nevuserver_given ? cmd->nevuserver : "");
    daemon_line(text, "SETTINGS_SERVER", cmd->settings_server);
    daemon_line(text, "DATA_SOURCE", cmd->mwa_source == 1 ? "Measureware" : "Tezo Ruzidoz");
    daemon_line(text, "USER", cmd->user);
    switch (lock_create(path, text, "nevuagent")) {
    case LockStep::Done:
        return 1;
    case LockStep::Create:
        // One way to get here is another start that made the file after the lock_exists test
        // above. The status call then shows what that file records.
        std::fprintf(stderr, "Fatal: %s is already running\n", "nevuagent");
        nevu_status(cmd->install_dir, path, 1, 0, 0);
        return 0;
    case LockStep::Stream:
        std::fprintf(stderr, "Fatal: Unable to write to lockfile : %s \n", path);
        return 0;
    case LockStep::Lock:
        return 0;
    }
    return 0;
}

// The last argument lets the reader answer -2 for a file it may not open, which the status
// function reports as permission denied.
int nevu_read_lockfile(const char *path, nevu_lock_record *record, int, int) {
    return lock_read<nevu_lock_record>(path, kNevuLockKeys, *record, true);
}

// Nothing is written: the file is only read back, and its contents are thrown away.
int nevu_update_lockfile(const char *path, int, int) { return lock_check<nevu_lock_record>(path, nevu_read_lockfile); }

int nevu_delete_existing_lockfile(const char *path, int verbose) { return lock_delete_old(path, verbose, "NEVU"); }

// ---- Collector ----------------------------------------------------------------------

int dc_write_lockfile(dc_cmdline *cmd, time_t start) {
    const char *path = cmd->lockfile;
    if (lock_exists(path)) {
        // Mode 2 marks a check made by a start: a running collector is announced on stderr, and a
        // stale file is passed over in silence. Unlike the agent's writer, this one goes on to
        // write its own file after the deletion.
        if (dc_status(cmd->install_dir, path, 2, 0, cmd->lock, 0) == 1) return 0;
        std::fputs(" Found old lockfile, deleting...\n", stderr);
        delete_file(path);
    }
    // A start time from the command line wins over the one passed in, so START can differ from the
    // moment of this call.
    const time_t started = cmd->start_time_given ? cmd->start_time : start;
    const std::string start_text = daemon_ctime(started);
    const std::string end_text = cmd->end_time_given ? daemon_ctime(cmd->end_time) : "Not specified";
    const int pid = static_cast<int>(getpid());

    char first[3 * DC_PATH_SIZE];
    // The two rates are rescaled for this line only: a scan rate of 10 and a write rate of 600 end
    // it with "@1000@60". The division drops the remainder, so 65 gives 6. The keyed lines below
    // carry the rates unchanged.
    std::snprintf(first, sizeof first, "%d@%s@%s@%s@%d@%d\n", pid, start_text.c_str(), end_text.c_str(),
                  cmd->data_dir, cmd->scan_rate * 100, cmd->write_rate / 10);
    std::string text = first;
    daemon_line(text, "PID", pid);
    daemon_line(text, "VERSION", lock_version());
    daemon_line(text, "START", start_text);
    daemon_line(text, "END", end_text);
    daemon_line(text, "INSTALL_DIR", lock_real(cmd->install_dir));
    daemon_line(text, "DATA_DIR", cmd->data_dir);
    daemon_line(text, "LOG_DIR", cmd->log_dir);
    daemon_line(text, "SCAN_RATE", cmd->scan_rate);
    daemon_line(text, "WRITE_RATE", cmd->write_rate);
    daemon_line(text, "PEAK_RATE", cmd->peak_rate);
    daemon_line(text, "RETAIN", cmd->retain);
    daemon_line(text, "VERBOSE", cmd->verbose);
    daemon_line(text, "COLLECT_CPU", cmd->cpu);
    daemon_line(text, "COLLECT_DISK", cmd->disk);
    daemon_line(text, "COLLECT_PROCESS", cmd->process);
    daemon_line(text, "COLLECT_MEMORY", cmd->memory);
    daemon_line(text, "COLLECT_NET", cmd->network);
    daemon_line(text, "COLLECT_NIC", cmd->nic);
    daemon_line(text, "COLLECT_HBA", cmd->hba);
    daemon_line(text, "COLLECT_LPAR", cmd->lpar);
    daemon_line(text, "COLLECT_FILESYS", cmd->filesys);
    daemon_line(text, "COLLECT_PROCESSOR", cmd->processor);
    daemon_line(text, "MAP_DISKNAMES", cmd->map_disknames);
    daemon_line(text, "FILESYS_EXCLUDE", cmd->filesys_exclude);
    daemon_line(text, "PRIORITY", cmd->priority);
    daemon_line(text, "APPEND_DATA_FILES", cmd->append);
    daemon_line(text, "USER", cmd->user);
    // The size of a pointer gives the width of the running build: 8 bytes make 64. The verbose
    // status table shows it as the image type.
    daemon_line(text, "IMAGE_BITS", static_cast<long long>(sizeof(void *) * 8));
    // This line has to be in the file from the start, because dc_update_lckfile_with_name replaces
    // an existing line and never adds one.
    daemon_line(text, "CURRENT_DATA_FILE", cmd->datafile);
    switch (lock_create(path, text, "tezo_ruzidoz")) {
    case LockStep::Done:
        return 1;
    case LockStep::Create:
        std::fprintf(stderr, "Unable to create lock file, %s\n", std::strerror(errno));
        return 0;
    case LockStep::Stream:
        // errno still tells the reason when fdopen failed, since lock_create restores it after
        // closing the descriptor.
        std::fprintf(stderr, "Fatal: Unable to write to lockfile : %s , %s\n", path, std::strerror(errno));
        return 0;
    case LockStep::Lock:
        return 0;
    }
    return 0;
}

int dc_read_lockfile(const char *path, dc_lock_record *record, int, int) {
    return lock_read<dc_lock_record>(path, kDcLockKeys, *record, true);
}

int dc_update_lockfile(const char *path, int, int) { return lock_check<dc_lock_record>(path, dc_read_lockfile); }

int dc_delete_existing_lockfile(const char *path, int verbose) { return lock_delete_old(path, verbose, "WQH"); }

int dc_update_lckfile_with_name(const char *path, const char *name, int) {
    std::vector<std::string> lines;
    if (!daemon_read_lines(path, lines)) return 0;
    bool found = false;
    std::string text;
    for (const std::string &line : lines) {
        // Only the first line with the key is replaced; a later one would be copied like the rest.
        if (!found && line.find(kDcCurrentKey) != std::string::npos) {
            found = true;
            // A null name leaves the key in place with an empty value, so a later call can still
            // find the line and fill it.
            daemon_line(text, "CURRENT_DATA_FILE", name ? name : "");
            continue;
        }
        // The lines are joined with a newline after each, so the last one gets it too.
        text += line;
        text += '\n';
    }
    // Without the line there is nothing to change: the file is not touched, and the answer is
    // still 1.
    if (!found) return 1;
    // The whole file is written again and renamed over the old one, so that
    // readers never see a half-written line.
    return daemon_write_whole(path, text);
}

// The buffer behind out must hold DC_PATH_SIZE characters, the size given to daemon_copy.
int dc_get_filename_from_lockfile(const char *path, char *out, int) {
    std::vector<std::string> lines;
    if (!daemon_read_lines(path, lines)) return 0;
    int found = 0;
    for (const std::string &line : lines) {
        const auto at = line.find(kDcCurrentKey);
        if (at == std::string::npos) continue;
        // The key has 18 characters, so in "CURRENT_DATA_FILE~/data/a" the value begins at offset
        // 18.
        const std::string value = line.substr(at + std::strlen(kDcCurrentKey));
        // A value that cannot be copied does not count as found. The search goes on, and with
        // several usable lines the last one wins.
        if (!daemon_copy(out, DC_PATH_SIZE, value)) continue;
        found = 1;
    }
    return found;
}

// ---- Real-time agent --------------------------------------------------------------------

int rta_write_lockfile(rta_cmdline *cmd) {
    const time_t started = time(nullptr);
    const char *path = cmd->lockfile;
    if (lock_exists(path)) {
        // Returns 0 both here, when the agent already runs, and for a failed write; only 1 means
        // that this process now has its lock file.
        if (rta_status(path, 0, 0, cmd->lock) == 1) return 0;
        std::fputs(" Found old lockfile, deleting...\n", stderr);
        delete_file(path);
    }
    const std::string started_text = daemon_ctime(started);
    const int pid = static_cast<int>(getpid());
    // The process setting is written as -1 for on and 0 for off: pid 4120 with processes on and
    // port 5000 gives "4120@-1@5000@" and the start time. The PROCESSES line below keeps the plain
    // setting.
    std::string text = std::to_string(pid) + "@" + (cmd->processes == 1 ? "-1" : "0") + "@" +
                       std::to_string(cmd->port) + "@" + started_text + "\n";
    daemon_line(text, "PID", pid);
    daemon_line(text, "STARTED", started_text);
    daemon_line(text, "VERSION", lock_version());
    daemon_line(text, "INSTALL_DIR", lock_real(cmd->install_dir));
    daemon_line(text, "DATA_DIR", cmd->data_dir);
    daemon_line(text, "LOG_DIR", cmd->log_dir);
    daemon_line(text, "VERBOSE", cmd->verbose);
    daemon_line(text, "PRIORITY", cmd->priority);
    daemon_line(text, "RTA_PORT", cmd->port);
    daemon_line(text, "ALERTS", cmd->alerts);
    daemon_line(text, "PROCESSES", cmd->processes);
    daemon_line(text, "SCAN_RATE", cmd->scan_rate);
    // The list is recorded as it was at the start, so the status table shows whom the running
    // agent admits and not a list edited since.
    daemon_line(text, "ADMITTED", cmd->admitted);
    daemon_line(text, "USER", cmd->user);
    switch (lock_create(path, text, "nevurta")) {
    case LockStep::Done:
        return 1;
    case LockStep::Create:
        // Printed before the status call, which opens files itself and may change errno.
        std::fprintf(stderr, "nevurta, unable to create lock file, %s, %s\n", path, std::strerror(errno));
        rta_status(path, 1, 0, 0);
        return 0;
    case LockStep::Stream:
        std::fprintf(stderr, "nevurta, unable to write to lock file, %s, %s\n", path, std::strerror(errno));
        return 0;
    case LockStep::Lock:
        return 0;
    }
    return 0;
}

// With false, a file that may not be opened gives 0 like other open failures, so the status
// function prints its general message about an unreadable lock file.
int rta_read_lockfile(const char *path, rta_lock_record *record, int, int) {
    return lock_read<rta_lock_record>(path, kRtaLockKeys, *record, false);
}

int rta_update_lockfile(const char *path, int, int) { return lock_check<rta_lock_record>(path, rta_read_lockfile); }

int rta_delete_existing_lockfile(const char *path, int verbose) { return lock_delete_old(path, verbose, "NEVURTA"); }
