// The file system class: per mounted file system with blocks its mount
// point, resource, fragment size and block and file-node counts as they are.
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "sol_platform.h"
#include "zkd_samples.h"
#include "zkd_writer.h"
#include "zkdu_events.h"
#include "zkdu_file.h"
#include "zkdu_globals.h"
#include "zkdu_log.h"
#include "zkdu_metric_classes.h"

namespace {

// Walks the mount table and writes one record per file system, with sizes as they stand now, so no
// earlier reading is kept. GetFsClassInfo drops entries without a mount point, those statvfs
// refuses, those without blocks and those whose type ZkduFsTypeExcluded finds in the exclude list.
// What remains goes to the event check, if event_flag is set, and then to the writer, except on
// the first pass. Texts are cut to their field, and a null text becomes an empty one.
void filesys_copy(char *dest, std::size_t room, const char *text) {
    std::snprintf(dest, room, "%.*s", static_cast<int>(room - 1), text ? text : "");
}

}  // namespace

// Compares whole words, case included, so "nfs" in the list does not exclude "nfs3". In "nfs,
// tmpfs" the comma and the blank enclose an empty word, which matches nothing because an empty
// fstype was turned away above the loop. A null list excludes nothing.
bool ZkduFsTypeExcluded(const char *exclude, const char *fstype) {
    if (!exclude || !fstype || !*fstype) return false;
    const std::string_view type(fstype);
    std::string_view rest(exclude);
    while (!rest.empty()) {
        const auto end = rest.find_first_of(", \t");
        if (rest.substr(0, end) == type) return true;
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
    return false;
}

// One file system that cannot be read does not end the walk; 0 is returned only when the table
// itself does not open.
int GetFsClassInfo(std::time_t when, const char *exclude) {
    FILE *table = sol_open_mnttab();
    if (!table) {
        ZkduLog(1, "GetFS: unable to open /etc/mnttab : %s\n", std::strerror(errno));
        return 0;
    }
    struct mnttab entry {};
    int answer;
    while ((answer = sol_getmntent(table, &entry)) != -1) {
        if (answer == MNT_TOOLONG || !entry.mnt_mountp || !*entry.mnt_mountp) continue;
        struct statvfs sizes {};
        if (sol_statvfs(entry.mnt_mountp, &sizes) != 0) {
            // A mount point closed to this user would fail the same way at every interval, so it
            // is logged on the first pass only. Other failures are logged each time.
            const bool refused = errno == EPERM || errno == EACCES;
            if (!refused || FirstPass) ZkduLog(1, "GetFS, statvfs() failed for %s,  %s\n", entry.mnt_mountp, std::strerror(errno));
            continue;
        }
        FsSample_SUN sample{};
        filesys_copy(sample.first, sizeof sample.first, entry.mnt_mountp);
        filesys_copy(sample.second, sizeof sample.second, entry.mnt_special);
        const std::uint64_t values[7] = {sizes.f_frsize, sizes.f_blocks, sizes.f_bfree, sizes.f_bavail,
                                         sizes.f_files,  sizes.f_ffree,  sizes.f_favail};
        for (int i = 0; i < 7; ++i) sample.values[i] = static_cast<std::int64_t>(values[i]);
        ZkduVerbose(1, "GetFS, %s,  %s,  blocksize  %ld,  total %ld,  free  %ld\n", entry.mnt_mountp, entry.mnt_special,
                    static_cast<long>(sizes.f_frsize), static_cast<long>(sizes.f_blocks), static_cast<long>(sizes.f_bfree));
        if (sample.values[1] == 0) continue;   // pseudo file systems have no blocks
        if (ZkduFsTypeExcluded(exclude, entry.mnt_fstype)) {
            ZkduVerbose(1, "GetFS, SKIP %s, type %s\n", entry.mnt_mountp, entry.mnt_fstype);
            continue;
        }
        // Comes before the FirstPass test, so exceptions can be sent from the very first dump,
        // before any record is written.
        if (event_flag) Event_MatchFSAndSendExceptions(entry.mnt_mountp, &sizes, ninterval - 1, when);
        if (!FirstPass) ZkduWriteDataRecord(12, &sample, FsStatClass_SUN);
    }
    std::fclose(table);
    return 1;
}

int WriteFsHeaderRecord(int id) { return ZkduWriteHeaderRecord(id, FsStatClass_SUN); }

int WriteFsScaleRecord(int id) { return ZkduWriteScaleRecord(id, FsStatClass_SUN); }
