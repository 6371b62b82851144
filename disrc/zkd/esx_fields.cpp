// The meanings of the ESX collector's guest, host and metric fields.
#include "zkd_esx_fields.h"

#include <algorithm>

namespace {

using G = ZkdCtxGuest;
using H = ZkdCtxVMwareHost;
using M = ZkdCtxMet;

// Guest layout 910 (collector versions P910, P920 and P930).
constexpr ZkdEsxGuestFields kEsxGuestNew = {
    // The configuration's interval length, which the reader puts into every
    // guest record.
    .elapsed = {&G::intervalSeconds},
    // ESX 3 and 4: the two processor-time parts. The reader puts them into
    // the members that also take the two processor fields of the older
    // layout, so both layouts are read alike.
    .user_weight = {&G::sharedValueA},
    .system_weight = {&G::sharedValueB},
    // ESX 2 / 100: the single processor figure of the newer layout.
    .cpu = {&G::value2},
    // ESX 11 and 12: per-second rates, reads first.
    .reads = {&G::value11},
    .writes = {&G::value12},
    // ESX 19 less ESX 23 (at least 0), which the reader derives.
    .resident_kb = {&G::value19Net},
    // ESX 19: the guest's memory before ESX 23 is taken out of it.
    .virtual_kb = {&G::value19},
    // ESX 34 and 35 / 1024: the reader's kilobyte figures.
    .page_ins_kb = {&G::value34},
    .page_outs_kb = {&G::value35},
    // ESX 48: the guest's number of virtual processors.
    .vcpus = {&G::value48},
    // ESX 8, 6, 5 and 13.
    .cpu_mhz = {&G::value8},
    .cpu_ready = {&G::value6},
    .swap_wait = {&G::value5},
    .balloon_kb = {&G::value13},
};

// Guest layout 730 (collector versions P820 and P730): of the numbers only
// the two processor fields have a known meaning.
constexpr ZkdEsxGuestFields kEsxGuestOld = {
    .elapsed = {&G::intervalSeconds},
    // ESX 2 and 3: the two processor fields; the processor use is their sum.
    .user_weight = {&G::sharedValueA},
    .system_weight = {&G::sharedValueB},
    .cpu = {&G::sharedValueA, &G::sharedValueB},
    .reads = {},
    .writes = {},
    .resident_kb = {},
    .virtual_kb = {},
    .page_ins_kb = {},
    .page_outs_kb = {},
    .vcpus = {&G::value48},
    .cpu_mhz = {},
    .cpu_ready = {},
    .swap_wait = {},
    .balloon_kb = {},
};

}  // namespace

const ZkdEsxGuestFields &ZkdEsxGuestFieldsOf(const ZkdCtxGuest &guest) {
    return guest.layoutVersion >= 910 ? kEsxGuestNew : kEsxGuestOld;
}

double ZkdEsxGuestVcpus(const ZkdCtxGuest &guest) {
    return std::max(1.0, ZkdEsxGuestFieldsOf(guest).vcpus.of(guest));
}

std::optional<ZkdEsxMemory> ZkdEsxMemoryOf(const ZkdCtxVMwareHost *host, const ZkdCtxMet *metric) {
    if (host) {
        // Host 25: free memory. Hosts 23 and 29: the two parts of the memory
        // in use that the reader takes out of host 19; what is left of host
        // 19 (the reader's remainder) is wired. Hosts 33 and 34: swapped in
        // and out.
        const ZkdEsxFigure<H> free{&H::hostValue25}, active{&H::hostValue23, &H::hostValue29},
            wired{&H::hostRemainder}, swap{&H::hostValue33, &H::hostValue34};
        return ZkdEsxMemory{free.of(*host), active.of(*host), wired.of(*host), swap.of(*host)};
    }
    if (metric) {
        // Files before P910 have no host record: the metric record's m4 is
        // free, m6 + m2 active, m5 wired; nothing tells the swapping.
        const ZkdEsxFigure<M> free{&M::esxMetric4}, active{&M::esxMetric6, &M::esxMetric2}, wired{&M::esxMetric5};
        return ZkdEsxMemory{free.of(*metric), active.of(*metric), wired.of(*metric), 0.0};
    }
    return std::nullopt;
}
