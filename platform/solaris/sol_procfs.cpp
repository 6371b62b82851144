// Process information records from Linux /proc/<pid> (stat, status,
// cmdline) below the layer's root.
#include "sol_platform.h"

#include <dirent.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// Reads a whole small file; false with errno set when it cannot be opened.
bool procfs_slurp(const std::string &path, std::string &text) {
    errno = 0;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (errno == 0) errno = ENOENT;
        return false;
    }
    std::ostringstream all;
    all << in.rdbuf();
    text = all.str();
    return true;
}

bool procfs_all_digits(const char *text) {
    if (!text || !*text) return false;
    for (const char *c = text; *c; ++c)
        if (!std::isdigit(static_cast<unsigned char>(*c))) return false;
    return true;
}

// "pid (name) state ppid ...": the name is everything between the first '('
// and the last ')', so names holding blanks or parentheses read right.
bool procfs_parse_stat(const std::string &stat, psinfo_t *info) {
    const auto open = stat.find('(');
    const auto close = stat.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open) return false;
    const std::string name = stat.substr(open + 1, close - open - 1);
    std::snprintf(info->pr_fname, sizeof info->pr_fname, "%s", name.c_str());
    std::istringstream rest(stat.substr(close + 1));
    std::string state;
    long ppid = 0;
    if (!(rest >> state >> ppid)) return false;
    info->pr_ppid = static_cast<pid_t>(ppid);
    return true;
}

uid_t procfs_real_uid(const std::string &status) {
    std::istringstream lines(status);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind("Uid:", 0) == 0) return static_cast<uid_t>(std::strtoul(line.c_str() + 4, nullptr, 10));
    }
    return 0;
}

}  // namespace

int sol_read_psinfo(pid_t pid, psinfo_t *info) {
    if (!info || pid < 0) {
        errno = EINVAL;
        return -1;
    }
    const std::string dir = SolPath("/proc/") + std::to_string(pid);
    std::string stat;
    if (!procfs_slurp(dir + "/stat", stat)) return -1;
    psinfo_t record{};
    record.pr_pid = pid;
    record.pr_zoneid = GLOBAL_ZONEID;
    if (!procfs_parse_stat(stat, &record)) {
        errno = EIO;
        return -1;
    }
    std::string status;
    if (procfs_slurp(dir + "/status", status)) record.pr_uid = procfs_real_uid(status);
    // Linux has no zones: every process is in the global zone. A fixture
    // tree may put a process in another zone with a file "zone".
    std::string zone;
    if (*SolGetRoot() && procfs_slurp(dir + "/zone", zone)) record.pr_zoneid = std::atoi(zone.c_str());
    std::string args;
    if (procfs_slurp(dir + "/cmdline", args) && !args.empty()) {
        while (!args.empty() && args.back() == '\0') args.pop_back();
        for (char &c : args)
            if (c == '\0') c = ' ';
    } else {
        args = record.pr_fname;   // kernel threads and zombies have no argument list
    }
    std::snprintf(record.pr_psargs, sizeof record.pr_psargs, "%s", args.c_str());
    *info = record;
    return 0;
}

int sol_list_pids(std::vector<pid_t> &pids) {
    pids.clear();
    const std::string proc = SolPath("/proc");
    DIR *dir = opendir(proc.c_str());
    if (!dir) return -1;
    while (const dirent *entry = readdir(dir)) {
        if (procfs_all_digits(entry->d_name)) pids.push_back(static_cast<pid_t>(std::atol(entry->d_name)));
    }
    closedir(dir);
    return 0;
}
