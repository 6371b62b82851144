// Processor count, physical memory, platform name, kernel symbols and
// kernel memory, below the layer's root.
#include "sol_platform.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace {

// Counts the entries named "cpu" plus digits alone, so "cpu0" and "cpu12" count while "cpufreq"
// and "cpuidle" do not. An unreadable folder and a folder without such entries both give -1, which
// sol_sysconf takes as the sign to look elsewhere.
long facts_cpu_count() {
    const std::string path = SolPath("/sys/devices/system/cpu");
    DIR *dir = opendir(path.c_str());
    if (!dir) return -1;
    long count = 0;
    while (const dirent *entry = readdir(dir)) {
        const char *name = entry->d_name;
        if (std::strncmp(name, "cpu", 3) != 0 || !name[3]) continue;
        bool digits = true;
        for (const char *c = name + 3; *c; ++c) digits = digits && std::isdigit(static_cast<unsigned char>(*c));
        if (digits) ++count;
    }
    closedir(dir);
    return count > 0 ? count : -1;
}

long long facts_mem_total_kb() {
    std::ifstream in(SolPath("/proc/meminfo"));
    std::string key;
    long long value = 0;
    std::string unit;
    while (in >> key >> value) {
        // Drops the rest of the line, with or without a unit. Left in the stream, "kB" would be
        // taken as the next key, the number after it would fail to parse, and the loop would end
        // early.
        std::getline(in, unit);
        if (key == "MemTotal:") return value;
    }
    return -1;
}

long facts_page_size() {
    if (*SolGetRoot()) return 4096;   // fixture trees describe a machine of 4 KB pages
    return ::sysconf(_SC_PAGESIZE);
}

}  // namespace

// Figures are sought below the layer's root first. The running system's own sysconf steps in for a
// missing figure only when no root is set; with a root the call fails with EINVAL, so a fixture's
// answers never mix with those of the host.
long sol_sysconf(int name) {
    switch (name) {
    case _SC_NPROCESSORS_CONF: {
        const long n = facts_cpu_count();
        if (n > 0) return n;
        if (!*SolGetRoot()) return ::sysconf(_SC_NPROCESSORS_CONF);
        errno = EINVAL;
        return -1;
    }
    case _SC_NPROCESSORS_ONLN: {
        // The processors Linux schedules on are the cpuN lines of proc/stat.
        std::ifstream in(SolPath("/proc/stat"));
        std::string word, rest;
        long n = 0;
        while (in >> word) {
            std::getline(in, rest);
            // The summary line, whose first word is plain "cpu", fails the length test; "cpu0"
            // passes.
            if (word.size() > 3 && word.compare(0, 3, "cpu") == 0 && std::isdigit(static_cast<unsigned char>(word[3]))) ++n;
        }
        if (n > 0) return n;
        if (!*SolGetRoot()) return ::sysconf(_SC_NPROCESSORS_ONLN);
        errno = EINVAL;
        return -1;
    }
    case _SC_PHYS_PAGES: {
        const long long kb = facts_mem_total_kb();
        const long page = facts_page_size();
        // Multiplying before dividing keeps the result exact: 8388608 kB with pages of 4096 bytes
        // gives 2097152 pages.
        if (kb > 0 && page > 0) return static_cast<long>(kb * 1024 / page);
        if (!*SolGetRoot()) return ::sysconf(_SC_PHYS_PAGES);
        errno = EINVAL;
        return -1;
    }
    case _SC_PAGESIZE:
        return facts_page_size();
    default:
        errno = EINVAL;
        return -1;
    }
}

// The result is the room the whole name needs, NUL included, even when the buffer is null or too
// small and the text was cut. "i86pc" gives 6, so a result above `size` tells the caller that the
// copy is incomplete.
long sol_sysinfo(int command, char *buffer, long size) {
    if (command != SI_PLATFORM) {
        errno = EINVAL;
        return -1;
    }
    SolUtsname names{};
    if (sol_uname(&names) != 0) return -1;
    if (buffer && size > 0) std::snprintf(buffer, static_cast<std::size_t>(size), "%s", names.machine);
    return static_cast<long>(std::strlen(names.machine) + 1);
}

// Resolves no symbol: it clears value and type of each entry up to the one with a null name, then
// fails with ENOENT, so callers find zeros and not leftovers.
int sol_nlist(const char *path, struct nlist *table) {
    for (struct nlist *entry = table; entry && entry->n_name; ++entry) {
        entry->n_value = 0;
        entry->n_type = 0;
    }
    errno = ENOENT;
    return -1;
}

// Without a root the host's own kernel memory is never opened. With one, the caller owns the
// returned descriptor and must close it.
int sol_open_kmem() {
    if (!*SolGetRoot()) {
        errno = ENODEV;
        return -1;
    }
    const std::string path = SolPath("/dev/kmem");
    return ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
}

// ---- Processors and load ----------------------------------------------------

namespace {

// "cpu MHz" of the processor's block in proc/cpuinfo, else the highest
// frequency of its cpufreq folder; 0 when neither says.
int facts_clock_mhz(processorid_t id) {
    std::ifstream in(SolPath("/proc/cpuinfo"));
    std::string line;
    // Tells whether the current lines belong to processor `id`. Each "processor" line sets it
    // anew, so a "cpu MHz" line of another block is passed over.
    bool mine = false;
    while (std::getline(in, line)) {
        const auto colon = line.find(':');
        if (colon == std::string::npos) continue;
        std::string key = line.substr(0, colon);
        while (!key.empty() && std::isspace(static_cast<unsigned char>(key.back()))) key.pop_back();
        const char *value = line.c_str() + colon + 1;
        if (key == "processor") mine = std::atoi(value) == id;
        else if (mine && key == "cpu MHz") return static_cast<int>(std::strtod(value, nullptr) + 0.5);
    }
    std::ifstream freq(SolPath(("/sys/devices/system/cpu/cpu" + std::to_string(id) + "/cpufreq/cpuinfo_max_freq").c_str()));
    long long khz = 0;
    // The cpufreq figure is in kHz: 2400000 gives 2400 MHz.
    if (freq >> khz && khz > 0) return static_cast<int>(khz / 1000);
    return 0;
}

}  // namespace

int processor_info(processorid_t id, processor_info_t *info) {
    const std::string dir = "/sys/devices/system/cpu/cpu" + std::to_string(id);
    struct stat st {};
    // A processor exists when its folder does. The pointer and the sign of `id` are tested before
    // the file system is touched.
    if (!info || id < 0 || ::stat(SolPath(dir.c_str()).c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        errno = EINVAL;
        return -1;
    }
    // Filled aside and copied out at the end, so a failed call leaves *info as it was.
    processor_info_t answer{};
    std::ifstream online(SolPath((dir + "/online").c_str()));
    int on = 1;   // a processor that cannot be taken off line has no such file
    if (online >> on) answer.pi_state = on ? P_ONLINE : P_OFFLINE;
    else answer.pi_state = P_ONLINE;
    SolUtsname names{};
    const bool x86 = sol_uname(&names) == 0 && std::strcmp(names.machine, "i86pc") == 0;
    const std::string type = x86 ? "i386" : names.machine;
    std::snprintf(answer.pi_processor_type, sizeof answer.pi_processor_type, "%s", type.c_str());
    std::snprintf(answer.pi_fputypes, sizeof answer.pi_fputypes, "%s", x86 ? "i387 compatible" : "");
    answer.pi_clock = facts_clock_mhz(id);
    *info = answer;
    return 0;
}

int sol_getloadavg(double *loads, int count) {
    if (!loads || count < 0) {
        errno = EINVAL;
        return -1;
    }
    std::ifstream in(SolPath("/proc/loadavg"));
    int read = 0;
    // Stops at the first number that does not parse and reports how many were stored; elements
    // beyond the third are left untouched. A count of 0 gives 0 and is no error.
    for (; read < count && read < 3; ++read)
        if (!(in >> loads[read])) break;
    if (read == 0 && count > 0) {
        errno = EIO;
        return -1;
    }
    return read;
}
