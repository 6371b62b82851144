// The ESX records of the Unix reduction: every virtual machine of an interval
// becomes a process record of the model, and the host record gives the
// node's memory figures.
//
// The ESX reader hands its guest and host values over under the collector's
// field numbers (value<n>, hostValue<n>). What each number means is fixed in
// the three tables below and nowhere else: a figure the reduction needs is
// read only through them.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>

#include "di_reduce.h"
#include "zkd_context.h"

namespace {

// A figure of an ESX record: one field, the sum of two, or none when the
// layout does not carry it (then 0). The collector writes -1 for a value it
// could not measure; such a value, like any negative or non-finite one,
// counts as 0.
template <typename R>
struct EsxFigure {
    float R::*a = nullptr;
    float R::*b = nullptr;

    double of(const R &record) const { return esx_part(record, a) + esx_part(record, b); }

    static double esx_part(const R &record, float R::*member) {
        if (!member) return 0;
        const double v = record.*member;
        return std::isfinite(v) && v > 0 ? v : 0;
    }
};

using EsxG = ZkdCtxGuest;
using EsxH = ZkdCtxVMwareHost;
using EsxD = ZkdCtxDsk;

// --- What the guest fields are ---------------------------------------------------

struct EsxGuestMap {
    EsxFigure<EsxG> elapsed;         // seconds of the interval the guest was seen
    EsxFigure<EsxG> user_weight;     // the two parts of the guest's processor time;
    EsxFigure<EsxG> system_weight;   //   only their ratio is used
    EsxFigure<EsxG> cpu;             // the guest's processor use in the interval
    EsxFigure<EsxG> reads;           // disk reads per second
    EsxFigure<EsxG> writes;          // disk writes per second
    EsxFigure<EsxG> resident_kb;     // memory the guest holds, kilobytes
    EsxFigure<EsxG> page_ins_kb;     // memory paged in for the guest, kilobytes
    EsxFigure<EsxG> page_outs_kb;    // memory paged out of the guest, kilobytes
    EsxFigure<EsxG> parent;          // goes where a process has its parent: the
                                     //   guest's number of virtual processors
    EsxFigure<EsxG> virtual_kb;      // memory the guest has been given, kilobytes
};

// Guest layout 910 (collector versions P910, P920 and P930).
constexpr EsxGuestMap kEsxGuestNew = {
    // The configuration's interval length, which the reader puts into every
    // guest record.
    .elapsed = {&EsxG::intervalSeconds},
    // ESX 3 and 4 as stored: the two processor-time parts. The reader puts
    // them into the members that also take the two processor fields of the
    // older layout (ESX 2 and 3), so both layouts are read alike.
    .user_weight = {&EsxG::sharedValueA},
    .system_weight = {&EsxG::sharedValueB},
    // ESX 2 / 100: the single processor figure of the newer layout, the one
    // the guest detail lists first.
    .cpu = {&EsxG::value2},
    // ESX 11 and 12: the only counts the reader turns into per-second rates;
    // the guest detail shows them as a transfer rate followed by its two
    // parts, reads first.
    .reads = {&EsxG::value11},
    .writes = {&EsxG::value12},
    // ESX 19 less ESX 23 (at least 0), which the reader derives: the guest's
    // own memory, in kilobytes like the other memory figures of the record.
    .resident_kb = {&EsxG::value19Net},
    // ESX 34 and 35 / 1024: the reader's kilobyte figures, the first two of
    // them.
    .page_ins_kb = {&EsxG::value34},
    .page_outs_kb = {&EsxG::value35},
    // ESX 48, which the reader sets to 1 for collectors that do not write
    // it: the guest's number of virtual processors. The planner takes the
    // parent number of an ESX node's process as the virtual processor count
    // of the guest's class, and every guest has at least one.
    .parent = {&EsxG::value48},
    // ESX 19: the guest's memory before ESX 23 is taken out of it, so never
    // below the resident size.
    .virtual_kb = {&EsxG::value19},
};

// Guest layout 730 (collector versions P820 and P730): of the numbers only
// the two processor fields have a known meaning; the other figures are not
// carried.
constexpr EsxGuestMap kEsxGuestOld = {
    .elapsed = {&EsxG::intervalSeconds},
    // ESX 2 and 3: the two processor fields; the processor use is their sum.
    .user_weight = {&EsxG::sharedValueA},
    .system_weight = {&EsxG::sharedValueB},
    .cpu = {&EsxG::sharedValueA, &EsxG::sharedValueB},
    .reads = {},
    .writes = {},
    .resident_kb = {},
    .page_ins_kb = {},
    .page_outs_kb = {},
    // The reader's 1 for every guest record: one virtual processor.
    .parent = {&EsxG::value48},
    .virtual_kb = {},
};

const EsxGuestMap &esx_guest_map(const EsxG &g) { return g.layoutVersion >= 910 ? kEsxGuestNew : kEsxGuestOld; }

// --- What the host fields are ------------------------------------------------------

// Memory figures of the host, in thousands of bytes. Host 35 is the host's
// memory and host 25 its free part; host 19 is memory in use, of which host
// 23 and host 29 are taken out and the reader keeps what is left of it.
struct EsxHostMap {
    EsxFigure<EsxH> free_kb;
    EsxFigure<EsxH> active_kb;
    EsxFigure<EsxH> wired_kb;
    EsxFigure<EsxH> swap_in_kb;
    EsxFigure<EsxH> swap_out_kb;
};

constexpr EsxHostMap kEsxHost = {
    // Host 25: free memory (memory in use is 100 - host 25 / host 35 percent).
    .free_kb = {&EsxH::hostValue25},
    // Host 23 and host 29: the two parts of the memory in use that are taken
    // out of host 19.
    .active_kb = {&EsxH::hostValue23, &EsxH::hostValue29},
    // Host 19 less hosts 23 and 29 (at least 0), as the reader derives it:
    // memory in use that is neither of the two.
    .wired_kb = {&EsxH::hostRemainder},
    // Hosts 33 and 34: the pair that closes the host's memory group in the
    // record (after free, the remainder, host 35 and host 36).
    .swap_in_kb = {&EsxH::hostValue33},
    .swap_out_kb = {&EsxH::hostValue34},
};

// --- What the disk latencies are -------------------------------------------------

struct EsxDiskMap {
    EsxFigure<EsxD> read_ms;
    EsxFigure<EsxD> write_ms;
    EsxFigure<EsxD> latency_ms;
};

constexpr EsxDiskMap kEsxDisk = {
    // ESX disk 6 and 10, 7 and 11: the two latency parts of each direction,
    // which the reader adds for its response time.
    .read_ms = {&EsxD::readTimeA, &EsxD::readTimeB},
    .write_ms = {&EsxD::writeTimeA, &EsxD::writeTimeB},
    // The reader's response time: the two directions weighted by their
    // rates (0 for collectors before P910, whose disks carry no latency).
    .latency_ms = {&EsxD::responseTime},
};

// --- Guests ---------------------------------------------------------------------------

std::uint32_t esx_name_number(const char *name) {
    std::uint32_t h = 2166136261u;
    for (const unsigned char *c = reinterpret_cast<const unsigned char *>(name); *c; ++c) h = (h ^ *c) * 16777619u;
    return h & 0x7fffffffu;
}

}  // namespace

int DiEsxGuestPid(const ZkdCtxGuest *guest, std::int32_t *pid) {
    if (!guest || !pid) return 0;
    if (guest->guestIdText && guest->guestIdText[0]) {
        char head[9] = {};
        std::strncpy(head, guest->guestIdText, 8);
        unsigned int value = 0;
        if (std::sscanf(head, "%x", &value) == 1) {
            *pid = static_cast<std::int32_t>(value);
            return 1;
        }
    }
    if (guest->guestName && guest->guestName[0]) {
        *pid = static_cast<std::int32_t>(esx_name_number(guest->guestName));
        return 1;
    }
    return 0;
}

void zkdunixProcessGuestRec(const ZkdCtxGuest *list, DiIntervalTotals *totals) {
    if (!totals) return;
    const double page_size = merg_host_rec.page_size;
    for (const ZkdCtxGuest *g = list; g; g = g->next) {
        std::int32_t pid = 0;
        if (!DiEsxGuestPid(g, &pid)) continue;   // nothing tells this guest apart
        const EsxGuestMap &m = esx_guest_map(*g);
        MergProcRec *p = nullptr;
        const int found = FindSrcPid(pid, &p, 1);
        if (!p) continue;
        if (found == LIB_TREE_CREATED) {
            p->weight = 1.0f;
            const char *name = g->guestName ? g->guestName : "";
            std::snprintf(p->command, sizeof p->command, "%s", name);
            std::snprintf(p->command_full, sizeof p->command_full, "%s", name);
            p->pid = pid;
            const double parent = m.parent.of(*g);
            p->ppid = parent < std::numeric_limits<std::int32_t>::max() ? static_cast<std::int32_t>(parent) : 0;
            p->first_seen = totals->proc_intervals * totals->interval_seconds;
        }
        p->intervals += 1;

        const double u = m.user_weight.of(*g);
        const double s = m.system_weight.of(*g);
        const double cpu = m.cpu.of(*g);
        // Interval figures add up, like a process met twice in one interval.
        if (u + s > 0) {
            p->int_user_cpu = static_cast<float>(p->int_user_cpu + cpu * u / (u + s));
            p->int_sys_cpu = static_cast<float>(p->int_sys_cpu + cpu * s / (u + s));
        }

        p->elapsed_ms += m.elapsed.of(*g) * 1000.0;
        const double reads = m.reads.of(*g);
        const double transfers = reads + m.writes.of(*g);
        p->int_io = static_cast<float>(p->int_io + transfers);
        p->int_reads = static_cast<float>(p->int_reads + reads);
        p->io_total = static_cast<float>(p->io_total + transfers);
        p->reads += reads;

        // Kilobytes paged become pages of the node's page size.
        double page_ins = 0;
        if (page_size > 0) {
            page_ins = m.page_ins_kb.of(*g) * 1024.0 / page_size;
            p->page_ins += page_ins;
            p->faults += page_ins;
            p->page_outs += m.page_outs_kb.of(*g) * 1024.0 / page_size;
        }
        p->int_pf = static_cast<float>(p->int_pf + page_ins);
        p->pf_total = static_cast<float>(p->pf_total + page_ins);
        p->io_count = p->io_total;
        p->bytes = 0;
        p->vss += m.virtual_kb.of(*g);
        p->rss += m.resident_kb.of(*g);
    }
    // Counted also for an interval without guests, so that first_seen stays
    // the time a guest first appeared.
    totals->proc_intervals += 1;
}

void zkdunixProcessHostRec(const ZkdCtxVMwareHost *host, DiIntervalTotals *totals) {
    if (!host || !totals) return;
    MergHostRec &h = merg_host_rec;
    const float p = static_cast<float>(h.page_size);
    if (p > 0) {
        const double k = 1000.0 / p;
        h.mem_free += kEsxHost.free_kb.of(*host) * k;
        h.mem_active += kEsxHost.active_kb.of(*host) * k;
        h.mem_wired += kEsxHost.wired_kb.of(*host) * k;
        h.io_swap_rate += (kEsxHost.swap_in_kb.of(*host) + kEsxHost.swap_out_kb.of(*host)) * k;
    }
    totals->metric_intervals += 1;
}

DiEsxDiskLatency DiEsxDiskLatencies(const ZkdCtxDsk *disk) {
    if (!disk) return {};
    return {kEsxDisk.read_ms.of(*disk), kEsxDisk.write_ms.of(*disk), kEsxDisk.latency_ms.of(*disk)};
}
