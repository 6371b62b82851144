// The ESX records of the Unix reduction: every virtual machine of an interval
// becomes a process record of the model, and the host record gives the
// node's memory figures.
//
// What the guest, host and metric fields mean is fixed in the tables of
// zkd_esx_fields.h, which every reader of ESX data shares; the disk
// latencies are below.
#include <optional>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>

#include "di_reduce.h"
#include "zkd_context.h"
#include "zkd_esx_fields.h"

namespace {

template <typename R>
using EsxFigure = ZkdEsxFigure<R>;
using EsxD = ZkdCtxDsk;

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
        const ZkdEsxGuestFields &m = ZkdEsxGuestFieldsOf(*g);
        MergProcRec *p = nullptr;
        const int found = FindSrcPid(pid, &p, 1);
        if (!p) continue;
        if (found == LIB_TREE_CREATED) {
            p->weight = 1.0;
            const char *name = g->guestName ? g->guestName : "";
            std::snprintf(p->command, sizeof p->command, "%s", name);
            std::snprintf(p->command_full, sizeof p->command_full, "%s", name);
            p->pid = pid;
            // The planner takes the parent of an ESX node's process as the
            // guest's virtual processor count.
            const double parent = ZkdEsxGuestVcpus(*g);
            p->ppid = parent >= 0 && parent < std::numeric_limits<std::int32_t>::max() ? static_cast<std::int32_t>(parent) : 0;
            p->first_seen = totals->proc_intervals * totals->interval_seconds;
        }
        p->intervals += 1;

        const double u = m.user_weight.of(*g);
        const double s = m.system_weight.of(*g);
        const double cpu = m.cpu.of(*g);
        // Interval figures add up, like a process met twice in one interval.
        if (u + s > 0) {
            p->int_user_cpu += cpu * u / (u + s);
            p->int_sys_cpu += cpu * s / (u + s);
        }

        p->elapsed_ms += m.elapsed.of(*g) * 1000.0;
        const double reads = m.reads.of(*g);
        const double transfers = reads + m.writes.of(*g);
        p->int_io += transfers;
        p->int_reads += reads;
        p->io_total += transfers;
        p->reads += reads;

        // Kilobytes paged become pages of the node's page size.
        double page_ins = 0;
        if (page_size > 0) {
            page_ins = m.page_ins_kb.of(*g) * 1024.0 / page_size;
            p->page_ins += page_ins;
            p->faults += page_ins;
            p->page_outs += m.page_outs_kb.of(*g) * 1024.0 / page_size;
        }
        p->int_pf += page_ins;
        p->pf_total += page_ins;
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
    DiEsxProcessMemory(host, nullptr, totals);
}

void DiEsxProcessMemory(const ZkdCtxVMwareHost *host, const ZkdCtxMet *metric, DiIntervalTotals *totals) {
    if (!totals) return;
    const std::optional<ZkdEsxMemory> figures = ZkdEsxMemoryOf(host, metric);
    if (!figures) return;
    const ZkdEsxMemory memory = *figures;
    MergHostRec &h = merg_host_rec;
    const float p = static_cast<float>(h.page_size);
    if (p > 0) {
        const double k = 1000.0 / p;
        h.mem_free += memory.free_kb * k;
        h.mem_active += memory.active_kb * k;
        h.mem_wired += memory.wired_kb * k;
        h.io_swap_rate += memory.swap_kb * k;
    }
    totals->metric_intervals += 1;
}

DiEsxDiskLatency DiEsxDiskLatencies(const ZkdCtxDsk *disk) {
    if (!disk) return {};
    return {kEsxDisk.read_ms.of(*disk), kEsxDisk.write_ms.of(*disk), kEsxDisk.latency_ms.of(*disk)};
}
