// Processor count, physical memory, platform name, kernel symbols and
// kernel memory, below the layer's root.
#include "sol_platform.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

namespace {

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

long sol_sysconf(int name) {
    switch (name) {
    case _SC_NPROCESSORS_CONF: {
        const long n = facts_cpu_count();
        if (n > 0) return n;
        if (!*SolGetRoot()) return ::sysconf(_SC_NPROCESSORS_CONF);
        errno = EINVAL;
        return -1;
    }
    case _SC_PHYS_PAGES: {
        const long long kb = facts_mem_total_kb();
        const long page = facts_page_size();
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

int sol_nlist(const char *path, struct nlist *table) {
    for (struct nlist *entry = table; entry && entry->n_name; ++entry) {
        entry->n_value = 0;
        entry->n_type = 0;
    }
    errno = ENOENT;
    return -1;
}

int sol_open_kmem() {
    if (!*SolGetRoot()) {
        errno = ENODEV;
        return -1;
    }
    const std::string path = SolPath("/dev/kmem");
    return ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
}
