// The collector's privileges, kernel reads, system facts and allocations.
#include "zkdu_kernel.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "lib_memory.h"

// The null name ends the table for kernlist, which the kernel-memory build calls at start to look
// up the addresses.
struct nlist nl[5] = {
    {"tcp_mib", 0, 0}, {"ip_mib", 0, 0}, {"udp_mib", 0, 0}, {"icmp_mib", 0, 0}, {nullptr, 0, 0},
};

namespace {

// -1 while kernel memory is closed. The descriptor has a single file offset, so every read seeks
// first and two threads must not read at once.
int kernel_fd = -1;
char kernel_string[1024];
char platform_name[1024];

void zkdu_default_log(const char *text) { std::fputs(text, stderr); }
void (*zkdu_log)(const char *) = zkdu_default_log;

constexpr const char *kCollectorPrivs[] = {PRIV_FILE_DAC_READ, PRIV_FILE_DAC_SEARCH, PRIV_PROC_OWNER,
                                           PRIV_PROC_SETID,    PRIV_SYS_DEVICES,     PRIV_PROC_ZONE};
// priv_init uses one index for this list and kCollectorPrivs: an entry added or moved in one needs
// the same change in the other.
constexpr const char *kCollectorPrivFailures[] = {
    "tezo_ruzidoz, priv_addset PRIV_FILE_DAC_READ failed\n",
    "tezo_ruzidoz,  priv_addset PRIV_FILE_DAC_SEARCH failed\n",
    "tezo_ruzidoz,  priv_addset PRIV_PROC_OWNER failed\n",
    "tezo_ruzidoz,  priv_addset PRIV_PROC_SETID failed\n",
    "tezo_ruzidoz,  priv_addset PRIV_PROC_DEVICES failed\n",
    "tezo_ruzidoz,  priv_addset PRIV_PROC_ZONE failed\n",
};

// Raised and lowered in this order; file_dac_write is asked for too but is
// never in the collector's set, so that request is refused.
constexpr const char *kCollectorToggled[] = {PRIV_FILE_DAC_READ, PRIV_FILE_DAC_SEARCH, PRIV_FILE_DAC_WRITE,
                                             PRIV_PROC_ZONE,     PRIV_PROC_SETID,      PRIV_PROC_OWNER,
                                             PRIV_SYS_DEVICES};

// Only the last request's result is returned, so the refusal of file_dac_write does not reach the
// caller. The effective set alone changes; the permitted set keeps the privileges, which lets
// priv_on raise them again after priv_off.
int priv_toggle(priv_op_t op) {
    int result = 0;
    for (const char *name : kCollectorToggled) result = priv_set(op, PRIV_EFFECTIVE, name, nullptr);
    return result;
}

// A short read counts as a failure, so the numeric getters built on this never return a
// half-filled value.
bool kernel_read(unsigned long address, void *buffer, std::size_t length) {
    if (!Position(address)) return false;
    return ::read(kernel_fd, buffer, length) == static_cast<ssize_t>(length);
}

void *zkdu_try_alloc(std::size_t size) {
    for (int attempt = 0; attempt < 6; ++attempt) {
        // A size of 0 asks for one byte, so that null means failure and not an empty request. The
        // block comes zeroed.
        if (void *block = std::calloc(1, size ? size : 1)) return block;
    }
    return nullptr;
}

void zkdu_log_failure(const char *format, std::size_t size) {
    char text[128];
    std::snprintf(text, sizeof text, format, static_cast<int>(size));
    zkdu_log(text);
}

}  // namespace

// Builds the set to keep, basic plus kCollectorPrivs, then inverts it and switches the inverse
// off. Whatever is not listed leaves the permitted set and, through the limit set, stays out of
// reach of programs started later.
void priv_init() {
    priv_set_t *set = priv_str_to_set("basic", ",", nullptr);
    if (!set) {
        std::fprintf(stderr, "tezo_ruzidoz,  priv_str_to_set failed, %s\n", std::strerror(errno));
        LibFatalExit(1);
    }
    for (std::size_t i = 0; i < std::size(kCollectorPrivs); ++i) {
        if (priv_addset(set, kCollectorPrivs[i]) != 0) {
            std::fputs(kCollectorPrivFailures[i], stderr);
            priv_freeset(set);
            LibFatalExit(1);
        }
    }
    priv_inverse(set);
    if (setppriv(PRIV_OFF, PRIV_PERMITTED, set) != 0) {
        std::fprintf(stderr, "tezo_ruzidoz, set permitted privs  failed, %s\n", std::strerror(errno));
        priv_freeset(set);
        LibFatalExit(1);
    }
    if (setppriv(PRIV_OFF, PRIV_LIMIT, set) != 0) {
        std::fprintf(stderr, "tezo_ruzidoz, set PRIV_LIMIT privs  failed, %s\n", std::strerror(errno));
        priv_freeset(set);
        LibFatalExit(1);
    }
    priv_freeset(set);
    if (setreuid(getuid(), getuid()) != 0) {
        // Dropping a set-user-id identity to the real one cannot be refused
        // to an ordinary process; nothing more to do when it is.
    }
}

int priv_on() { return priv_toggle(PRIV_ON); }

int priv_off() { return priv_toggle(PRIV_OFF); }

int kernlist(struct nlist *table) {
    const int result = sol_nlist("/dev/ksyms", table);
    if (result < 0) std::printf("nlist failed on  /dev/ksyms: %s \n", std::strerror(errno));
    return result;
}

int OpenKernel() {
    if (kernel_fd >= 0) return 1;
    kernel_fd = sol_open_kmem();
    return kernel_fd >= 0 ? 1 : 0;
}

void CloseKernel() {
    if (kernel_fd >= 0) ::close(kernel_fd);
    kernel_fd = -1;
}

int Position(unsigned long address) {
    if (kernel_fd < 0) return 0;
    // Success is the requested offset coming back, not a result of 0 or more: a kernel address
    // with its top bit set is negative as off_t.
    return ::lseek(kernel_fd, static_cast<off_t>(address), SEEK_SET) == static_cast<off_t>(address) ? 1 : 0;
}

int32_t GetKAddr(unsigned long address) { return GetKInt(address); }

// A failed read gives 0, which the caller cannot tell from a stored 0.
int32_t GetKInt(unsigned long address) {
    int32_t value = 0;
    return kernel_read(address, &value, sizeof value) ? value : 0;
}

// Reads 4 bytes, the long of a 32-bit kernel; GetKLong64 reads 8.
int32_t GetKLong(unsigned long address) { return GetKInt(address); }

int64_t GetKAddr64(unsigned long address) { return GetKLong64(address); }

int64_t GetKLong64(unsigned long address) {
    int64_t value = 0;
    return kernel_read(address, &value, sizeof value) ? value : 0;
}

unsigned GetKShort(unsigned long address) {
    uint16_t value = 0;
    return kernel_read(address, &value, sizeof value) ? value : 0u;
}

unsigned GetKByte(unsigned long address) {
    uint8_t value = 0;
    return kernel_read(address, &value, sizeof value) ? value : 0u;
}

void GetKData(unsigned long address, void *buffer, std::size_t length) {
    if (buffer && length) kernel_read(address, buffer, length);
}

// The result points into one static buffer that the next call overwrites, so copy it to keep it.
// All 1024 bytes must be readable, however short the string is.
char *GetKString(unsigned long address) {
    std::memset(kernel_string, 0, sizeof kernel_string);
    if (!kernel_read(address, kernel_string, sizeof kernel_string)) return nullptr;
    if (kernel_string[sizeof kernel_string - 1] != '\0') return nullptr;
    return kernel_string;
}

int64_t GetPhyMem() {
    const long pages = sol_sysconf(_SC_PHYS_PAGES);
    const long page_size = sol_sysconf(_SC_PAGESIZE);
    if (pages <= 0 || page_size <= 0) return 0;
    // Widened to 64 bits before the multiplication, which could overflow a 32-bit long. In
    // kilobytes: 2097152 pages of 8192 bytes give 16777216.
    return static_cast<int64_t>(pages) * static_cast<int64_t>(page_size) / 1024;
}

int GetNoCPUs() { return static_cast<int>(sol_sysconf(_SC_NPROCESSORS_CONF)); }

char *GetPlatform() {
    // Emptied first, so that a call that writes nothing leaves an empty name and not the previous
    // one.
    platform_name[0] = '\0';
    sol_sysinfo(SI_PLATFORM, platform_name, sizeof platform_name);
    return platform_name;
}

// Null restores the default, stderr. collector_main sets a hook that sends allocation failures to
// the day's log.
void ZkduSetLogHook(void (*log)(const char *)) { zkdu_log = log ? log : zkdu_default_log; }

int zkdu_alloc64(std::size_t size, void **block) {
    if (!block) return 0;
    *block = nullptr;
    *block = zkdu_try_alloc(size);
    if (!*block) {
        zkdu_log_failure("zkdu_alloc: malloc failed, unable to allocate %d bytes\n", size);
        return 0;
    }
    return 1;
}

void *zkdu_alloc(std::size_t size) {
    void *block = nullptr;
    zkdu_alloc64(size, &block);
    return block;
}

void *zkdu_alloc32(std::size_t size) {
    void *block = zkdu_try_alloc(size);
    if (!block) zkdu_log_failure("zkdu_alloc32: malloc failed, unable to allocate %d bytes\n", size);
    return block;
}
