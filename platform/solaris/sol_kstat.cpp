// The statistics chain: which entries there are, and reading one of them.
#include <algorithm>
#include <cmath>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "sol_kstat.h"
#include "sol_platform.h"
#include "sol_sources.h"

namespace {

// Chooses the reader in kstat_read_entry. ks_type cannot serve for that, because the processor,
// sysinfo and vminfo entries are all KSTAT_TYPE_RAW.
enum class KsKind { CpuStat, Sysinfo, Vminfo, Disk, Mib, Net };

// One chain entry with the data behind it. Callers hold pointers to `ks`, so entries live in
// unique_ptrs: their addresses stay put while the vector grows or is moved.
struct KsEntry {
    kstat_t ks{};
    KsKind kind = KsKind::Sysinfo;
    std::string source;                   // device, interface or protocol group
    int cpu = 0;
    std::vector<unsigned char> raw;       // data of raw and I/O entries
    std::vector<kstat_named_t> named;     // data of named entries
};

// What a kstat_ctl_t pointer from kstat_open really points to. The functions below cast back to
// this type, so they must be given only such pointers.
struct KsControl : kstat_ctl_t {
    std::vector<std::unique_ptr<KsEntry>> entries;
    std::string signature;   // what the chain holds, to see it change
};

// The running sums of "sysinfo" and "vminfo": every reading adds the
// present values for the time since the previous reading (to the fraction
// of a second, so that the sums do not depend on where the readings fall
// within a second).
struct KsSums {
    std::string root;
    bool sys_started = false;
    bool vm_started = false;
    double sys_last = 0;
    double vm_last = 0;
    long double runque = 0, runocc = 0, waiting = 0;
    long double freemem = 0, swap_used = 0, swap_free = 0;
    sysinfo_t sys{};
    vminfo_t vm{};
};
// Shared by all open chains: a reading through one handle also advances the sums another handle
// sees.
KsSums kstat_sums;

// Starts afresh when the root has changed, since uptimes and sums of two different trees cannot be
// carried on from one another.
KsSums &kstat_sums_for_root() {
    if (kstat_sums.root != SolGetRoot()) {
        kstat_sums = KsSums{};
        kstat_sums.root = SolGetRoot();
    }
    return kstat_sums;
}

void kstat_copy_name(char *dest, const std::string &text) {
    // Longer names are cut to 30 characters, and kstat_lookup compares against the cut form.
    std::snprintf(dest, KSTAT_STRLEN, "%s", text.c_str());
}

void kstat_add(std::vector<std::unique_ptr<KsEntry>> &entries, KsKind kind, const std::string &module, int instance,
               const std::string &name, const char *ks_class, unsigned char type, std::size_t raw_size) {
    auto entry = std::make_unique<KsEntry>();
    entry->kind = kind;
    kstat_copy_name(entry->ks.ks_module, module);
    kstat_copy_name(entry->ks.ks_name, name);
    kstat_copy_name(entry->ks.ks_class, ks_class);
    entry->ks.ks_instance = instance;
    entry->ks.ks_type = type;
    entry->ks.ks_kid = static_cast<kid_t>(entries.size() + 1);
    // Sized to the kind's record, because the readers copy a whole structure into it without
    // checking. Named entries pass 0 and use `named` instead.
    entry->raw.assign(raw_size, 0);
    entries.push_back(std::move(entry));
}

// Every entry the machine offers now, in chain order.
bool kstat_describe(std::vector<std::unique_ptr<KsEntry>> &entries) {
    solsrc::ProcStat stat;
    // Processor data is the one source the chain cannot do without; if protocol statistics cannot
    // be read, their entries are simply left out.
    if (!solsrc::ReadProcStat(stat)) return false;
    kstat_add(entries, KsKind::Sysinfo, "unix", 0, "sysinfo", "misc", KSTAT_TYPE_RAW, sizeof(sysinfo_t));
    kstat_add(entries, KsKind::Vminfo, "unix", 0, "vminfo", "vm", KSTAT_TYPE_RAW, sizeof(vminfo_t));
    for (const auto &cpu : stat.cpus) {
        kstat_add(entries, KsKind::CpuStat, "cpu_stat", cpu.id, "cpu_stat" + std::to_string(cpu.id), "misc",
                  KSTAT_TYPE_RAW, sizeof(cpu_stat_t));
        entries.back()->cpu = cpu.id;
    }
    for (const auto &disk : solsrc::ListDisks()) {
        kstat_add(entries, KsKind::Disk, disk.module, disk.instance, disk.name, "disk", KSTAT_TYPE_IO, sizeof(kstat_io_t));
        entries.back()->source = disk.device;
    }
    std::string probe;
    if (solsrc::ReadText("/proc/net/snmp", probe)) {
        for (const char *group : {"tcp", "ip", "udp", "icmp"}) {
            kstat_add(entries, KsKind::Mib, group, 0, group, "mib2", KSTAT_TYPE_NAMED, 0);
            entries.back()->source = group;
        }
    }
    for (const auto &net : solsrc::ListInterfaces()) {
        kstat_add(entries, KsKind::Net, net.module, net.instance, net.name, "net", KSTAT_TYPE_NAMED, 0);
        entries.back()->source = net.name;
    }
    return true;
}

// One line per entry, such as "cpu_stat:0:cpu_stat0:" for the first processor. The source is part
// of it, so a name that now stands for another device counts as a change, and so does a new order.
std::string kstat_signature(const std::vector<std::unique_ptr<KsEntry>> &entries) {
    std::string text;
    for (const auto &e : entries) {
        text += e->ks.ks_module;
        text += ':' + std::to_string(e->ks.ks_instance) + ':';
        text += e->ks.ks_name;
        text += ':' + e->source + '\n';
    }
    return text;
}

// Goes from the last entry to the first, so the successor of each is already known. It must run
// again whenever the entries are replaced; with no entries the chain is null.
void kstat_link(KsControl &kc) {
    kstat_t *next = nullptr;
    for (auto it = kc.entries.rbegin(); it != kc.entries.rend(); ++it) {
        (*it)->ks.ks_next = next;
        next = &(*it)->ks;
    }
    kc.kc_chain = next;
}

// Compares addresses without reading through `ksp`, so a pointer that is not in this chain gives
// null.
KsEntry *kstat_entry_of(KsControl &kc, const kstat_t *ksp) {
    for (auto &e : kc.entries)
        if (&e->ks == ksp) return e.get();
    return nullptr;
}

hrtime_t kstat_now() {
    double up = 0;
    if (!solsrc::Uptime(up)) return 0;
    // Seconds to nanoseconds: an uptime of 12.5 gives 12500000000.
    return static_cast<hrtime_t>(up * 1e9);
}

// Keeps the low 32 bits, so 4294967301 becomes 5. A reader that subtracts two samples as unsigned
// 32-bit values still gets the right growth across one wrap.
uint32_t kstat_low(uint64_t value) { return static_cast<uint32_t>(value); }

bool kstat_read_cpu(KsEntry &e) {
    solsrc::ProcStat stat;
    if (!solsrc::ReadProcStat(stat)) return false;
    const auto found = std::find_if(stat.cpus.begin(), stat.cpus.end(), [&](const auto &c) { return c.id == e.cpu; });
    // The processor may have gone since the chain was built; the entry stays in the chain until
    // kstat_chain_update.
    if (found == stat.cpus.end()) {
        errno = ENXIO;
        return false;
    }
    cpu_stat_t data{};
    cpu_sysinfo_t &si = data.cpu_sysinfo;
    // Linux keeps more states than the four here, so nice time goes to user, interrupt time to
    // kernel and stolen time to wait.
    si.cpu[CPU_IDLE] = kstat_low(found->idle);
    si.cpu[CPU_USER] = kstat_low(found->user + found->nice);
    si.cpu[CPU_KERNEL] = kstat_low(found->system + found->irq + found->softirq);
    si.cpu[CPU_WAIT] = kstat_low(found->iowait + found->steal);
    // Linux counts the rest for the whole machine only: the first processor
    // carries it, so sums over the processors come out right.
    const int first = std::min_element(stat.cpus.begin(), stat.cpus.end(),
                                       [](const auto &a, const auto &b) { return a.id < b.id; })->id;
    if (e.cpu == first) {
        si.pswitch = kstat_low(stat.ctxt);
        si.intr = kstat_low(stat.intr);
        si.sysfork = kstat_low(stat.processes);
        uint64_t reads = 0, writes = 0;
        solsrc::DiskOperationTotals(reads, writes);
        si.bread = kstat_low(reads);
        si.bwrite = kstat_low(writes);
        data.cpu_syswait.iowait = static_cast<int32_t>(std::min<uint64_t>(stat.blocked, INT32_MAX));
        const auto vm = solsrc::ReadVmstat();
        const auto get = [&](const char *name) -> uint64_t {
            const auto v = vm.find(name);
            return v == vm.end() ? 0 : v->second;
        };
        // At least 1, so that a failed or tiny page size cannot lead to a division by zero below.
        const uint64_t page_kb = static_cast<uint64_t>(std::max(1L, solsrc::PageSize() / 1024));
        cpu_vminfo_t &v = data.cpu_vminfo;
        // Linux counts these two in kB; with 4 KB pages a count of 4000 becomes 1000 pages.
        v.pgpgin = kstat_low(get("pgpgin") / page_kb);
        v.pgpgout = kstat_low(get("pgpgout") / page_kb);
        v.pgin = v.pgpgin;
        v.pgout = v.pgpgout;
        v.pgswapin = kstat_low(get("pswpin"));
        v.pgswapout = kstat_low(get("pswpout"));
        v.maj_fault = kstat_low(get("pgmajfault"));
        const uint64_t faults = get("pgfault");
        // pgfault includes the major faults, which are reported apart. The comparison keeps the
        // unsigned difference from wrapping when the counters disagree.
        v.as_fault = kstat_low(faults > get("pgmajfault") ? faults - get("pgmajfault") : 0);
        v.scan = kstat_low(get("pgscan_kswapd") + get("pgscan_direct") + get("pgscan_khugepaged"));
        v.dfree = kstat_low(get("pgsteal_kswapd") + get("pgsteal_direct") + get("pgsteal_khugepaged"));
    }
    std::memcpy(e.raw.data(), &data, sizeof data);
    return true;
}

bool kstat_read_sysinfo(KsEntry &e) {
    double up = 0;
    solsrc::ProcStat stat;
    if (!solsrc::Uptime(up) || !solsrc::ReadProcStat(stat)) return false;
    KsSums &sums = kstat_sums_for_root();
    // The first reading only marks the starting point: its interval is 0, so nothing is added
    // until the second one.
    if (!sums.sys_started) {
        sums.sys_started = true;
        sums.sys_last = up;
    }
    // An uptime that did not advance adds nothing, and sys_last never moves back, so no stretch of
    // time is counted twice.
    const double seconds = up > sums.sys_last ? up - sums.sys_last : 0.0;
    sums.sys_last = std::max(sums.sys_last, up);
    // The reader itself is one of the running processes.
    const uint64_t queued = stat.running > 0 ? stat.running - 1 : 0;
    // The present value stands for the whole interval: 3 waiting processes after 2.5 seconds add
    // 7.5 to runque and 2.5 to runocc.
    sums.runque += static_cast<long double>(queued) * seconds;
    if (queued > 0) sums.runocc += seconds;
    sums.waiting += static_cast<long double>(stat.blocked) * seconds;
    sums.sys.updates = kstat_low(static_cast<uint64_t>(up));
    // The sums themselves keep growing with their fractions; only the published copy is brought
    // into 32 bits, so 4294967300 reads as 4.
    sums.sys.runque = kstat_low(static_cast<uint64_t>(std::fmod(sums.runque, 4294967296.0L)));
    sums.sys.runocc = kstat_low(static_cast<uint64_t>(std::fmod(sums.runocc, 4294967296.0L)));
    sums.sys.waiting = kstat_low(static_cast<uint64_t>(std::fmod(sums.waiting, 4294967296.0L)));
    std::memcpy(e.raw.data(), &sums.sys, sizeof sums.sys);
    return true;
}

bool kstat_read_vminfo(KsEntry &e) {
    double up = 0;
    if (!solsrc::Uptime(up)) return false;
    const auto mem = solsrc::ReadMeminfoKb();
    if (mem.empty()) {
        errno = EIO;
        return false;
    }
    const auto kb = [&](const char *name) -> uint64_t {
        const auto v = mem.find(name);
        return v == mem.end() ? 0 : v->second;
    };
    const uint64_t page_kb = static_cast<uint64_t>(std::max(1L, solsrc::PageSize() / 1024));
    // MemAvailable is preferred because it also counts memory that can be reclaimed; MemFree
    // serves where that line is missing.
    const uint64_t free_pages = (mem.count("MemAvailable") ? kb("MemAvailable") : kb("MemFree")) / page_kb;
    const uint64_t swap_free = kb("SwapFree") / page_kb;
    const uint64_t swap_used = kb("SwapTotal") > kb("SwapFree") ? (kb("SwapTotal") - kb("SwapFree")) / page_kb : 0;
    KsSums &sums = kstat_sums_for_root();
    // The sums grow once a whole second, as the kernel's do: `updates`
    // counts the seconds summed, so a sum over its growth is an average.
    const double whole = std::floor(up);
    if (!sums.vm_started) {
        sums.vm_started = true;
        sums.vm_last = whole;
    }
    // Readings at uptimes 10.9 and 12.1 are 2 whole seconds apart (10 to 12), so 1000 free pages
    // add 2000. Two readings within one second add nothing.
    const double seconds = whole > sums.vm_last ? whole - sums.vm_last : 0.0;
    sums.vm_last = std::max(sums.vm_last, whole);
    sums.freemem += static_cast<long double>(free_pages) * seconds;
    sums.swap_used += static_cast<long double>(swap_used) * seconds;
    sums.swap_free += static_cast<long double>(swap_free) * seconds;
    sums.vm.updates = static_cast<uint64_t>(sums.vm_last);
    sums.vm.freemem = static_cast<uint64_t>(sums.freemem);
    // Linux has one figure for used and one for free swap, so each fills a pair of fields.
    sums.vm.swap_resv = sums.vm.swap_alloc = static_cast<uint64_t>(sums.swap_used);
    sums.vm.swap_avail = sums.vm.swap_free = static_cast<uint64_t>(sums.swap_free);
    std::memcpy(e.raw.data(), &sums.vm, sizeof sums.vm);
    return true;
}

// Refreshes the entry's own storage: disk, processor and the two sum kinds fill `raw`, protocol
// and interface kinds fill `named`. kstat_read relies on this split when it sets ks_data.
bool kstat_read_entry(KsEntry &e) {
    switch (e.kind) {
    case KsKind::CpuStat: return kstat_read_cpu(e);
    case KsKind::Sysinfo: return kstat_read_sysinfo(e);
    case KsKind::Vminfo: return kstat_read_vminfo(e);
    case KsKind::Disk: {
        kstat_io_t io{};
        if (!solsrc::ReadDiskIo(e.source, kstat_now(), io)) {
            errno = ENXIO;
            return false;
        }
        std::memcpy(e.raw.data(), &io, sizeof io);
        return true;
    }
    case KsKind::Mib: return solsrc::ReadMib(e.source, e.named);
    case KsKind::Net: return solsrc::ReadInterface(e.source, e.named);
    }
    errno = EIO;
    return false;
}

}  // namespace

kstat_ctl_t *kstat_open() {
    auto kc = std::make_unique<KsControl>();
    if (!kstat_describe(kc->entries)) {
        if (errno == 0) errno = ENOENT;
        return nullptr;
    }
    kc->signature = kstat_signature(kc->entries);
    kc->kc_chain_id = 1;
    kstat_link(*kc);
    // Ownership passes to the caller, who gives it back through kstat_close.
    return kc.release();
}

int kstat_close(kstat_ctl_t *kc) {
    if (!kc) {
        errno = EINVAL;
        return -1;
    }
    // The cast to the full type matters: kstat_ctl_t has no virtual destructor, and deleting
    // through it would not release the entries properly.
    std::unique_ptr<KsControl> owned(static_cast<KsControl *>(kc));
    return 0;
}

kid_t kstat_chain_update(kstat_ctl_t *kc) {
    if (!kc) {
        errno = EINVAL;
        return -1;
    }
    auto &control = *static_cast<KsControl *>(kc);
    std::vector<std::unique_ptr<KsEntry>> entries;
    if (!kstat_describe(entries)) return -1;
    std::string signature = kstat_signature(entries);
    // An unchanged chain keeps its old entries, so pointers the caller holds stay usable; the
    // fresh list is thrown away.
    if (signature == control.signature) return 0;
    // Frees the old entries, which ends every kstat_t pointer and data pointer taken from this
    // chain. Callers must look them up again when a new id comes back.
    control.entries = std::move(entries);
    control.signature = std::move(signature);
    kstat_link(control);
    return ++control.kc_chain_id;
}

kstat_t *kstat_lookup(kstat_ctl_t *kc, const char *module, int instance, const char *name) {
    // A null handle behaves like an empty chain and ends in ENOENT.
    for (kstat_t *ks = kc ? kc->kc_chain : nullptr; ks; ks = ks->ks_next) {
        if (module && std::strcmp(ks->ks_module, module) != 0) continue;
        if (instance != -1 && ks->ks_instance != instance) continue;
        if (name && std::strcmp(ks->ks_name, name) != 0) continue;
        return ks;
    }
    errno = ENOENT;
    return nullptr;
}

kid_t kstat_read(kstat_ctl_t *kc, kstat_t *ksp, void *buf) {
    KsEntry *entry = kc && ksp ? kstat_entry_of(*static_cast<KsControl *>(kc), ksp) : nullptr;
    if (!entry) {
        errno = EINVAL;
        return -1;
    }
    // Cleared so that an error set by a reader can be told from none at all; in the latter case
    // EIO is reported.
    errno = 0;
    if (!kstat_read_entry(*entry)) {
        if (errno == 0) errno = EIO;
        return -1;
    }
    kstat_t &ks = entry->ks;
    // The data pointer is set after each reading because refilling a vector may move its storage.
    // Data pointers from an earlier reading of this entry should not be kept.
    if (ks.ks_type == KSTAT_TYPE_NAMED) {
        ks.ks_data = entry->named.data();
        ks.ks_ndata = static_cast<unsigned>(entry->named.size());
        ks.ks_data_size = entry->named.size() * sizeof(kstat_named_t);
    } else {
        ks.ks_data = entry->raw.data();
        ks.ks_ndata = 1;
        ks.ks_data_size = entry->raw.size();
    }
    ks.ks_snaptime = kstat_now();
    // The caller must provide room for ks_data_size bytes. For named entries that size is known
    // only after a reading, so a first call with a null buffer can find it.
    if (buf && ks.ks_data_size > 0) std::memcpy(buf, ks.ks_data, ks.ks_data_size);
    return kc->kc_chain_id;
}

void *kstat_data_lookup(kstat_t *ksp, const char *name) {
    if (!ksp || !name || ksp->ks_type != KSTAT_TYPE_NAMED) {
        errno = EINVAL;
        return nullptr;
    }
    // Null until the entry has been read once; the loop then does not run and the answer is
    // ENOENT. A hit points into the entry's own data, not to a copy.
    auto *named = static_cast<kstat_named_t *>(ksp->ks_data);
    for (unsigned i = 0; named && i < ksp->ks_ndata; ++i)
        if (std::strncmp(named[i].name, name, KSTAT_STRLEN) == 0) return &named[i];
    errno = ENOENT;
    return nullptr;
}

// The next reading of each sum counts as a first one again and only sets its starting time.
void SolResetStatistics() { kstat_sums = KsSums{}; }
