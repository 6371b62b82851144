// File access: the open test, permissions, directory listings, file sizes.
#include "lib_files.h"

#include <dirent.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "lib_memory.h"
#include "lib_message.h"
#include "lib_strings.h"

namespace {

// Tests whether files can be opened, read or written, lists the files of a directory and reports
// file sizes. The permission functions work on a stat result and share access_denied, which
// answers 0 for permitted, and LibDirPermission builds on them to name what stands in the way.
// Directory listing filters by suffix and name length before it builds each path. Texts and lists
// handed back are allocated and belong to the caller.
char *access_new_text(std::string_view text) {
    auto *copy = static_cast<char *>(LibValloc(text.size() + 1));
    std::memcpy(copy, text.data(), text.size());
    return copy;
}

// The owner's bit, and either the process is the owner (or superuser) or
// both the group's and the others' bits are set. 0 when permitted.
int access_denied(const struct stat *status, mode_t owner, mode_t group, mode_t others) {
    if (!status) return 0;
    const mode_t mode = status->st_mode;
    // For mode 0640 and reading, the owner passes but another user fails, as the others' bit is
    // missing; with 0644 both pass. The owner's bit is needed even for the superuser.
    const bool permitted = (mode & owner) && (LibDirUidCheck(status) || ((mode & group) && (mode & others)));
    return permitted ? 0 : 1;
}

// Lets the unique_ptr in LibGetDirFiles close the directory on whichever path the function leaves.
struct AccessDirCloser {
    void operator()(DIR *dir) const { closedir(dir); }
};

bool access_suffix_matches(const char *name, const std::string &suffix, int substring) {
    return substring ? LibCheckFilenameSuffixSubstr(name, suffix.c_str()) != 0
                     : LibCheckFilenameSuffix(name, suffix.c_str()) != 0;
}

}  // namespace

// Really opens the file, so the mode has its usual effects: "w" creates the file or empties an
// existing one.
int LibOpenFile(const char *path, const char *mode, int quiet) {
    FILE *file = (path && mode) ? std::fopen(path, mode) : nullptr;
    if (file) {
        std::fclose(file);
        return 1;
    }
    if (!quiet) LibMessage("NOOPEN", path ? path : "");
    return 0;
}

int LibDirUidCheck(const struct stat *status) {
    if (!status) return 0;
    const uid_t uid = geteuid();
    return (uid == 0 || uid == status->st_uid) ? 1 : 0;
}

int LibDirPermissionRd(const struct stat *status) { return access_denied(status, S_IRUSR, S_IRGRP, S_IROTH); }

int LibDirPermissionWt(const struct stat *status) { return access_denied(status, S_IWUSR, S_IWGRP, S_IWOTH); }

// Answers null when nothing objects, otherwise an allocated word naming the obstacle. write_check
// matters for regular files; a directory is tested for writing regardless.
char *LibDirPermission(const char *path, int write_check, int *file_wanted) {
    struct stat status {};
    if (!path || stat(path, &status) != 0) return access_new_text("Directory/File");
    if (S_ISREG(status.st_mode)) {
        if (LibDirPermissionRd(&status) || (write_check && LibDirPermissionWt(&status))) return access_new_text("File");
        return nullptr;
    }
    if (S_ISDIR(status.st_mode)) {
        // Tells the caller that the path is a directory, even when the write test below then
        // fails.
        if (file_wanted) *file_wanted = 0;
        if (LibDirPermissionWt(&status)) return access_new_text("Directory");
    }
    return nullptr;
}

char **LibGetDirFiles(const char *directory, const char *suffix, int substring, int min_length) {
    if (!directory) return nullptr;
    std::unique_ptr<DIR, AccessDirCloser> dir(opendir(directory));
    if (!dir) return nullptr;
    std::string wanted;
    // Lower-cased here because the suffix checks lower-case just the name's side.
    if (suffix)
        for (const char *p = suffix; *p; ++p) wanted += static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));

    char **list = nullptr;
    while (const dirent *entry = readdir(dir.get())) {
        const char *name = entry->d_name;
        const std::size_t len = std::strlen(name);
        // Names must be longer than min_length: 2 drops ".", ".." and other names of up to two
        // characters. A negative value turns the test off.
        if (min_length >= 0 && len <= static_cast<std::size_t>(min_length)) continue;
        if (suffix && !access_suffix_matches(name, wanted, substring)) continue;
        std::string path = std::string(directory) + "/" + name;
        while (!path.empty() && std::isspace(static_cast<unsigned char>(path.back()))) path.pop_back();
        // A cut path would name another file: such entries are left out.
        if (path.size() > static_cast<std::size_t>(LIB_FILENAME_MAX)) continue;
        LibStrListAdd(&list, path.c_str());
    }
    return list;
}

// Answers 0 for an empty file as well as for one that cannot be examined.
std::int64_t LibGetFileSize(const char *path) {
    struct stat status {};
    if (!path || !*path || stat(path, &status) != 0) return 0;
    return static_cast<std::int64_t>(status.st_size);
}
