// The purge routine and its wrappers.
#include "agent_purge.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

#include "agent_log.h"
#include "agent_state.h"
#include "zkd_platform.h"

namespace {

// Picks files by name prefix, extension and age and unlinks them, one directory per pass. The
// wrappers check the day count, build the "<word>_<host>_" prefix where one is needed, turn days
// into a time through agent_purge_cutoff and hand over to purge_file, which scans and deletes.
// agent_purge_host_data sits on top and runs its passes over the directory that nevu_cmd selects.
// Nothing is remembered between calls.
struct DirCloser {
    void operator()(DIR *d) const { closedir(d); }
};

// The extension is itself a prefix: ".zkd" accepts "a.zkd" and "a.zkd-1", but not "a.zkd.gz",
// whose last dot starts ".gz".
bool purge_extension_matches(const char *name, const char *extension) {
    const char *dot = std::strrchr(name, '.');
    if (!dot || dot == name) return false;   // no "." after the first character
    return std::strncmp(dot, extension, std::strlen(extension)) == 0;
}

}  // namespace

std::time_t agent_purge_cutoff(int days) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // The day may drop to zero or below; mktime carries it into earlier months. On 3 March of a
    // non-leap year, 5 days back gives day -2, which becomes 26 February.
    local.tm_mday -= days;
    // Lets mktime work out daylight saving for the target date; keeping today's flag would shift
    // the cutoff by an hour across a clock change.
    local.tm_isdst = -1;
    return std::mktime(&local);
}

int purge_file(const char *directory, const char *prefix, const char *extension, std::time_t cutoff, int verbose) {
    if (verbose) agent_log("I-PURGE", "Checking data files for purge in %s", directory);
    // Names are examined relative to the open directory; the working
    // directory is left alone.
    std::unique_ptr<DIR, DirCloser> dir(opendir(directory));
    if (!dir) {
        agent_log("E-PURGE", "Unable to open directory %s, %s", directory, std::strerror(errno));
        return 0;
    }
    const int fd = dirfd(dir.get());
    const std::size_t prefix_length = std::strlen(prefix);
    while (const dirent *entry = readdir(dir.get())) {
        const char *name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
        struct stat info {};
        // Links are examined as themselves, so a symbolic link fails the regular-file test below
        // and is neither followed nor deleted.
        if (fstatat(fd, name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
            agent_log("E-STAT_FAIL", "Unable to stat() folder %s \n", name);
            continue;
        }
        if (!S_ISREG(info.st_mode)) continue;
        // A file modified exactly at the cutoff is still deleted.
        if (info.st_mtime > cutoff || !purge_extension_matches(name, extension)) continue;
        if (verbose) agent_log("I-PURGE_CHECK_FILE", "Checking data file %s  against  %s  ", name, prefix);
        if (std::strncmp(name, prefix, prefix_length) != 0) continue;
        agent_log("I-DEL_DATA", "Deleting data file %s", name);
        // A failed delete is logged and the scan goes on; the result stays 1, since it tells only
        // that the directory could be opened.
        if (unlinkat(fd, name, 0) != 0)
            agent_log("E-DEL_DATA", "error deleting  %s,  %s", std::strerror(errno), name);
    }
    return 1;
}

int purge_data_file(const char *directory, const char *host, const char *extension, int days, int verbose) {
    return purge_data_file1(directory, host, ZkdPlatformStem(*ZkdOwnCollectorPlatform()).c_str(), extension, days,
                            verbose);
}

int purge_data_file1(const char *directory, const char *host, const char *word, const char *extension, int days,
                     int verbose) {
    if (days <= 0) return 0;
    const std::string prefix = std::string(word) + "_" + host + "_";
    return purge_file(directory, prefix.c_str(), extension, agent_purge_cutoff(days), verbose);
}

int purge_log_file(const char *directory, const char *host, const char *extension, int days, int verbose) {
    if (days <= 0) return 0;
    // Each prefix ends with the underscore after the host, so host web
    // keeps web2's logs.
    // The collector's logs are named like its data files.
    const std::string collector = ZkdPlatformStem(*ZkdOwnCollectorPlatform());
    // The first entry points into collector, which therefore has to be declared before this table
    // and outlive it.
    const struct {
        const char *word;
        const char *line;
    } kLogs[] = {{collector.c_str(), "purge dc log files..."},
                 {"nevu", "purge nevuagent log files..."},
                 {"rta", "purge realtime log files..."}};
    int result = 0;
    // Taken once, so that the three passes judge age against the same moment.
    const std::time_t cutoff = agent_purge_cutoff(days);
    for (const auto &log : kLogs) {
        if (verbose) agent_log("I-PURGE", "%s", log.line);
        const std::string prefix = std::string(log.word) + "_" + host + "_";
        result = purge_file(directory, prefix.c_str(), extension, cutoff, verbose);
    }
    return result;
}

int purge_appdata_file(const char *directory, const char *prefix, const char *extension, int days, int verbose) {
    if (days < 0) return 0;
    // Unlike the other wrappers, 0 days is valid here: it gives a cutoff one day back, and 7 gives
    // eight.
    return purge_file(directory, prefix, extension, agent_purge_cutoff(days + 1), verbose);
}

int agent_purge_host_data(int days, bool purge_only) {
    // Answered here because purge_data_file returns 0 for such days, which would read as a
    // directory that could not be opened.
    if (days <= 0) return 1;   // nothing is old enough
    const int verbose = nevu_cmd.verbose;
    if (!nevu_cmd.mwa_source) return purge_data_file(nevu_cmd.data_dir, nevu_cmd.hostname, ".zkd", days, verbose);
    static const char *const kSummary[] = {".gbl", ".prc", ".dsk", ".net", ".vol", ".cpu", ".zkd"};
    static const char *const kPurgeOnly[] = {".gbl", ".prc", ".dsk", ".net", ".vol", ".cpu", ".cfg", ".app", ".zkd"};
    // Combined with &= below, so a failed pass leaves 0 behind while the remaining extensions are
    // still tried.
    int ok = 1;
    if (purge_only)
        for (const char *ext : kPurgeOnly) ok &= purge_data_file(nevu_cmd.mwa_dir, nevu_cmd.hostname, ext, days, verbose);
    else
        for (const char *ext : kSummary) ok &= purge_data_file(nevu_cmd.mwa_dir, nevu_cmd.hostname, ext, days, verbose);
    return ok;
}
