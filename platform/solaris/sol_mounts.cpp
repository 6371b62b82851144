// The mount table, file system sizes, disk names and bounded links.
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "sol_kstat.h"
#include "sol_platform.h"
#include "sol_sources.h"

namespace {

// The mount table writes a blank, tab, newline or backslash of a name as a
// backslash and three octal digits.
std::string mounts_unescape(const std::string &text) {
    // Decoding works on single bytes: "\040" gives 0*64 + 4*8 + 0 = 32, a blank.
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 3 < text.size() &&
            std::isdigit(static_cast<unsigned char>(text[i + 1])) && std::isdigit(static_cast<unsigned char>(text[i + 2])) &&
            std::isdigit(static_cast<unsigned char>(text[i + 3]))) {
            const int code = (text[i + 1] - '0') * 64 + (text[i + 2] - '0') * 8 + (text[i + 3] - '0');
            // A code of 0 would put a NUL inside the name and one above 255 does not fit a byte
            // ("\777" is 511), so such a sequence stays in the text as written.
            if (code > 0 && code < 256) {
                out += static_cast<char>(code);
                i += 3;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

// The line is split before the words are decoded, so a blank written as \040 stays inside its
// field: "/my\040disk ext4" gives two fields, the first "/my disk".
std::vector<std::string> mounts_fields(const std::string &line) {
    std::vector<std::string> fields;
    std::istringstream in(line);
    std::string word;
    while (in >> word) fields.push_back(mounts_unescape(word));
    return fields;
}

}  // namespace

FILE *sol_open_mnttab() {
    return std::fopen(SolPath("/proc/mounts").c_str(), "r");
}

// The pointers put into *entry lead into storage of the calling thread that its next call
// overwrites, so a caller copies what it wants to keep. The answer is -1 at the end of the table
// as well as on an error.
int sol_getmntent(FILE *table, struct mnttab *entry) {
    if (!table || !entry) {
        errno = EINVAL;
        return -1;
    }
    thread_local std::array<std::string, 5> texts;
    // Room for MNT_LINE_MAX characters, the newline and the NUL.
    char line[MNT_LINE_MAX + 2];
    if (!std::fgets(line, sizeof line, table)) return -1;
    const std::size_t length = std::strlen(line);
    // No newline before the end of the file means that the buffer filled up first. A last line
    // that merely lacks its newline passes, because fgets met the end of the file.
    if (length > 0 && line[length - 1] != '\n' && !std::feof(table)) {
        // Longer than the table allows: skip the rest of the line.
        int c;
        while ((c = std::fgetc(table)) != EOF && c != '\n') {
        }
        for (auto &t : texts) t.clear();
        entry->mnt_special = entry->mnt_mountp = entry->mnt_fstype = entry->mnt_mntopts = entry->mnt_time = nullptr;
        return MNT_TOOLONG;
    }
    const auto fields = mounts_fields(line);
    // Fields the line does not have become empty texts, so the pointers are set even when the
    // answer is MNT_TOOFEW.
    for (std::size_t i = 0; i < 4; ++i) texts[i] = i < fields.size() ? fields[i] : std::string();
    texts[4] = "0";   // Linux keeps no mount time
    entry->mnt_special = texts[0].data();
    entry->mnt_mountp = texts[1].data();
    entry->mnt_fstype = texts[2].data();
    entry->mnt_mntopts = texts[3].data();
    entry->mnt_time = texts[4].data();
    if (fields.size() < 4) return MNT_TOOFEW;
    // Linux lines have six fields; the last two are accepted but not handed on.
    if (fields.size() > 6) return MNT_TOOMANY;
    return 0;
}

int sol_statvfs(const char *path, struct statvfs *sizes) {
    if (!path || !sizes) {
        errno = EINVAL;
        return -1;
    }
    if (!*SolGetRoot()) return ::statvfs(path, sizes);
    // A fixture tree lists its file systems in proc/statvfs: "mount-point
    // fragment-size blocks free available files free-files available-files",
    // or "mount-point error EACCES" (or another error name).
    std::string text;
    if (!solsrc::ReadText("/proc/statvfs", text)) return -1;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        const auto f = mounts_fields(line);
        // The name must equal a mount point exactly: a path below one is not traced up to it.
        if (f.empty() || f[0] != path) continue;
        if (f.size() >= 3 && f[1] == "error") {
            errno = f[2] == "EACCES" ? EACCES : f[2] == "EPERM" ? EPERM : EIO;
            return -1;
        }
        // A matching row with too few figures ends the search, and the answer is ENOENT.
        if (f.size() < 8) break;
        // Filled apart and copied when complete, so *sizes is untouched by a failure; members not
        // listed are 0.
        struct statvfs answer {};
        const auto n = [&](std::size_t i) { return std::strtoull(f[i].c_str(), nullptr, 10); };
        answer.f_frsize = n(1);
        answer.f_bsize = n(1);
        answer.f_blocks = n(2);
        answer.f_bfree = n(3);
        answer.f_bavail = n(4);
        answer.f_files = n(5);
        answer.f_ffree = n(6);
        answer.f_favail = n(7);
        *sizes = answer;
        return 0;
    }
    errno = ENOENT;
    return -1;
}

int sol_disk_names(std::vector<SolDiskName> &disks) {
    disks.clear();
    for (const auto &disk : solsrc::ListDisks()) {
        SolDiskName name;
        name.instance = disk.name;
        name.device = disk.device;
        const std::string path = "/dev/" + disk.device;
        struct stat st {};
        // lstat does not follow a link, so a link whose target is missing still counts. The path
        // is kept without the root, and a disk without an entry in /dev stays in the list with an
        // empty path.
        if (::lstat(SolPath(path.c_str()).c_str(), &st) == 0) name.path = path;
        disks.push_back(name);
    }
    return 0;
}

int sol_disk_path(const char *instance, char *path, std::size_t room) {
    if (!instance || !path || room == 0) {
        errno = EINVAL;
        return -1;
    }
    std::vector<SolDiskName> disks;
    sol_disk_names(disks);
    for (const auto &disk : disks) {
        if (disk.instance != instance) continue;
        // The NUL needs a place too: a path of 8 characters needs room for 9.
        if (disk.path.size() >= room) {
            errno = ENAMETOOLONG;
            return -1;
        }
        std::memcpy(path, disk.path.c_str(), disk.path.size() + 1);
        return 0;
    }
    errno = ENOENT;
    return -1;
}

// The path is used as given, not looked up below the layer's root.
long sol_readlink(const char *path, char *target, std::size_t room) {
    if (!path || !target || room == 0) {
        errno = EINVAL;
        return -1;
    }
    target[0] = '\0';
    const ssize_t n = ::readlink(path, target, room);
    if (n < 0) return -1;
    // readlink cuts a long target without saying so and adds no NUL. A result that fills the
    // buffer may therefore be cut and is refused: with room for 16, a target of 15 characters is
    // the longest accepted.
    if (static_cast<std::size_t>(n) >= room) {
        target[0] = '\0';
        errno = ENAMETOOLONG;
        return -1;
    }
    target[n] = '\0';
    return static_cast<long>(n);
}
