// Privilege sets as bookkeeping: the names and set operations of the
// Solaris interface, with the process's permitted, effective, inheritable
// and limit sets kept in memory. They grant nothing on this machine.
#include "sol_platform.h"

#include <bitset>
#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>

namespace {

// A name's position is its bit number in each set, so "file_dac_read" is bit 5.
constexpr const char *kPrivNames[] = {
    "contract_event", "contract_observer", "file_chown", "file_chown_self", "file_dac_execute",
    "file_dac_read", "file_dac_search", "file_dac_write", "file_link_any", "file_owner",
    "file_setid", "ipc_dac_read", "ipc_dac_write", "ipc_owner", "net_icmpaccess",
    "net_privaddr", "net_rawaccess", "proc_audit", "proc_chroot", "proc_clock_highres",
    "proc_exec", "proc_fork", "proc_info", "proc_lock_memory", "proc_owner",
    "proc_priocntl", "proc_session", "proc_setid", "proc_taskid", "proc_zone",
    "sys_acct", "sys_admin", "sys_audit", "sys_config", "sys_devices",
    "sys_ipc_config", "sys_linkdir", "sys_mount", "sys_net_config", "sys_nfs",
    "sys_res_config", "sys_resource", "sys_suser_compat", "sys_time",
};
constexpr std::size_t kPrivCount = sizeof kPrivNames / sizeof kPrivNames[0];
// Each of these must also stand in kPrivNames: their index is used unchecked, and bitset::set
// throws for the huge number that -1 would become.
constexpr const char *kBasicNames[] = {"file_link_any", "proc_exec", "proc_fork", "proc_info", "proc_session"};

// Compares whole names, with case; -1 for a name not in the table.
int priv_index(std::string_view name) {
    for (std::size_t i = 0; i < kPrivCount; ++i)
        if (name == kPrivNames[i]) return static_cast<int>(i);
    return -1;
}

using PrivBits = std::bitset<kPrivCount>;

struct ProcessPrivs {
    PrivBits permitted, effective, inheritable, limit;
    ProcessPrivs() { reset(); }
    // The inheritable set starts with the basic names alone, while the other three start full.
    void reset() {
        permitted.set();
        effective.set();
        limit.set();
        inheritable.reset();
        for (const char *name : kBasicNames) inheritable.set(static_cast<std::size_t>(priv_index(name)));
    }
    // Sets are told apart by the text of the name, not its address. The pointer returned leads to
    // the live set, and setppriv compares it with the members to learn which set it is changing.
    PrivBits *which(const char *name) {
        if (!name) return nullptr;
        if (std::strcmp(name, PRIV_PERMITTED) == 0) return &permitted;
        if (std::strcmp(name, PRIV_EFFECTIVE) == 0) return &effective;
        if (std::strcmp(name, PRIV_INHERITABLE) == 0) return &inheritable;
        if (std::strcmp(name, PRIV_LIMIT) == 0) return &limit;
        return nullptr;
    }
};

// One object for the whole process, built at its first use.
ProcessPrivs &process_privs() {
    static ProcessPrivs privs;
    return privs;
}

}  // namespace

struct priv_set_t {
    PrivBits bits;
};

priv_set_t *priv_allocset() {
    // A plain C record handed across the interface: calloc/free.
    void *block = std::calloc(1, sizeof(priv_set_t));
    // calloc gives only storage; the placement new starts the life of the record in it, as an
    // empty set.
    return block ? ::new (block) priv_set_t{} : nullptr;
}

// Takes sets from priv_allocset or priv_str_to_set. A bitset has nothing to destroy, so freeing
// the storage is enough, and null does nothing.
void priv_freeset(priv_set_t *set) { std::free(set); }

void priv_emptyset(priv_set_t *set) {
    if (set) set->bits.reset();
}

void priv_fillset(priv_set_t *set) {
    if (set) set->bits.set();
}

int priv_addset(priv_set_t *set, const char *name) {
    const int i = name ? priv_index(name) : -1;
    if (!set || i < 0) {
        errno = EINVAL;
        return -1;
    }
    set->bits.set(static_cast<std::size_t>(i));
    return 0;
}

int priv_delset(priv_set_t *set, const char *name) {
    const int i = name ? priv_index(name) : -1;
    if (!set || i < 0) {
        errno = EINVAL;
        return -1;
    }
    set->bits.reset(static_cast<std::size_t>(i));
    return 0;
}

// Leaves errno alone: an unknown name or a null set reads as 0, just like a privilege that is
// absent.
int priv_ismember(const priv_set_t *set, const char *name) {
    const int i = name ? priv_index(name) : -1;
    return set && i >= 0 && set->bits.test(static_cast<std::size_t>(i)) ? 1 : 0;
}

void priv_inverse(priv_set_t *set) {
    if (set) set->bits.flip();
}

// Words take effect from left to right, so "all,none,proc_fork" ends with proc_fork alone. Empty
// words are skipped and an empty text gives an empty set. The caller frees the result with
// priv_freeset.
priv_set_t *priv_str_to_set(const char *text, const char *separators, const char **endptr) {
    if (endptr) *endptr = nullptr;
    if (!text) {
        errno = EINVAL;
        return nullptr;
    }
    // Frees the half-built set on the return for an unknown name; release() hands it over at the
    // end.
    std::unique_ptr<priv_set_t, void (*)(priv_set_t *)> set(priv_allocset(), priv_freeset);
    if (!set) return nullptr;
    const std::string seps = separators ? separators : ",";
    std::string_view rest(text);
    while (!rest.empty()) {
        const auto end = rest.find_first_of(seps);
        const std::string_view word = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
        if (word.empty()) continue;
        if (word == "basic") {
            for (const char *name : kBasicNames) set->bits.set(static_cast<std::size_t>(priv_index(name)));
        } else if (word == "all" || word == "zone") {
            set->bits.set();
        } else if (word == "none") {
            set->bits.reset();
        } else if (const int i = priv_index(word); i >= 0) {
            set->bits.set(static_cast<std::size_t>(i));
        } else {
            // The word is a view into the caller's text, so *endptr can point at its start there:
            // for "basic,foo" that is offset 6. It stays null on success.
            if (endptr) *endptr = text + (word.data() - text);
            errno = EINVAL;
            return nullptr;
        }
    }
    return set.release();
}

int setppriv(priv_op_t op, const char *which, const priv_set_t *set) {
    ProcessPrivs &privs = process_privs();
    PrivBits *target = privs.which(which);
    if (!target || !set) {
        errno = EINVAL;
        return -1;
    }
    // A set can only hold what the process is permitted (the permitted set
    // itself can only shrink; the limit set only within itself).
    const PrivBits &bound = (target == &privs.limit) ? privs.limit : privs.permitted;
    // Taking privileges away needs no permission, so PRIV_OFF skips the test. One privilege
    // outside the bound refuses the whole call before anything changes.
    if (op != PRIV_OFF && (set->bits & ~bound).any()) {
        errno = EPERM;
        return -1;
    }
    switch (op) {
    case PRIV_ON:
        *target |= set->bits;
        break;
    case PRIV_OFF:
        *target &= ~set->bits;
        break;
    case PRIV_SET:
        *target = set->bits;
        break;
    }
    // Keeps the effective set within the permitted one: dropping proc_setid from permitted also
    // ends its effect, and setppriv cannot bring it back.
    if (target == &privs.permitted) privs.effective &= privs.permitted;
    return 0;
}

int getppriv(const char *which, priv_set_t *set) {
    PrivBits *source = process_privs().which(which);
    if (!source || !set) {
        errno = EINVAL;
        return -1;
    }
    // A copy: later changes to the process's set do not show in it.
    set->bits = *source;
    return 0;
}

// The names are gathered into a local set first, so an unknown one fails with EINVAL and leaves
// the process's sets as they were. The list must end with a null pointer, the sole mark of its
// end. PRIV_SET with no names empties the chosen set.
int priv_set(priv_op_t op, const char *which, ...) {
    priv_set_t set{};
    va_list names;
    va_start(names, which);
    while (const char *name = va_arg(names, const char *)) {
        if (priv_addset(&set, name) != 0) {
            va_end(names);
            return -1;
        }
    }
    va_end(names);
    return setppriv(op, which, &set);
}

// Also gives back the permitted privileges that setppriv took away, which no other call here can
// do.
void SolResetPrivileges() { process_privs().reset(); }
