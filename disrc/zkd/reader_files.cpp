// The file list of a period, shared by every reader.
#include <cctype>
#include <set>
#include <string>
#include <vector>

#include "lib_dates.h"
#include "lib_files.h"
#include "lib_memory.h"
#include "lib_strings.h"
#include "zkd_reader_framework.h"

namespace {

// Owns a string list of the Common library.
struct FilesStrList {
    char **list = nullptr;
    ~FilesStrList() { LibStrListMemFree(&list); }
};

}  // namespace

std::vector<std::string> ZkdPeriodFileList(const char *path, std::time_t start, std::time_t end) {
    std::vector<std::string> files;
    const char *suffix = LibGetFileSuffix(path);
    if (!suffix) return files;
    // The series' stem: the path cut after the suffix's first character that
    // is not a letter or digit ('/d/x_2012Feb22.zkd-1' gives '/d/x_2012Feb22.zkd-').
    const char *mark = suffix + 1;
    while (*mark && std::isalnum(static_cast<unsigned char>(*mark))) ++mark;
    if (!*mark) return files;
    const std::string p(path);
    const std::string stem = p.substr(0, p.rfind(*mark) + 1);
    const std::string cutSuffix(suffix, static_cast<std::size_t>(mark - suffix) + 1);

    std::tm first{}, last{};
    if (!localtime_r(&start, &first) || !localtime_r(&end, &last)) return files;
    FilesStrList days;
    days.list = LibDateGetFilenameStrs(stem.c_str(), &first, &last);
    if (!days.list) return files;

    // The directory's collector files, by name. A path without a directory
    // names a file of the current one.
    char *dir = LibDirFromFilePath(path);
    const std::string directory = dir && *dir ? dir : ".";
    LibVfree(&dir);
    FilesStrList listing;
    listing.list = LibGetDirFiles(directory.c_str(), cutSuffix.c_str(), 1, 10);
    std::set<std::string> present;
    for (char **entry = listing.list; entry && *entry; ++entry) present.insert(LibFileFromFilePath(*entry));

    for (char **day = days.list; *day; ++day) {
        for (int n = 1;; ++n) {
            std::string candidate = *day + std::to_string(n);
            if (!present.count(LibFileFromFilePath(candidate.c_str()))) break;
            files.push_back(std::move(candidate));
        }
    }
    return files;
}
