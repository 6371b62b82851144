// ESX host and guests of a slot: the host records 734-737 and the guest
// detail record 4008 with the figures of the guest lists.
#include <string>
#include <string_view>
#include <vector>

#include "perf_records.h"
#include "perf_records_util.h"
#include "zkd_esx_fields.h"

namespace {

// The 34 values of a guest's detail record in print order, then the figures
// of the guest lists (CPU utilisation, CPU MHz, CPU ready, swap wait: its
// first four values; memory balloon: field 13 before its division).
void esx_guest_values(const ZkdCtxGuest &g, float *out) {
    for (int k = 0; k < PERF_GUEST_SERIES; ++k) out[k] = 0.0f;
    if (g.layoutVersion < 910) return;   // older collectors carry none of these fields
    const float values[PERF_GUEST_DETAIL_VALUES] = {
        g.value2, g.value8, g.value6, g.value5, g.value7,
        g.value11 + g.value12, g.value11, g.value12,
        g.value9 + g.value10, g.value9, g.value10,
        g.value47,
        g.value18 / 1024, g.value19 / 1024, g.value20 / 1024, g.value21 / 1024, g.value22 / 1024,
        (g.value19 - g.value23 > 0 ? g.value19 - g.value23 : 0.0f) / 1024, g.value25 / 1024, g.value27 / 1024,
        g.value28 / 1024, g.value13 / 1024,
        g.value39, g.value38, g.value37, g.value44, g.value43, g.value42, g.value48, g.value49, g.value50,
        g.value34 / 1024, g.value35 / 1024, g.value36 / 1024,
    };
    for (int k = 0; k < PERF_GUEST_DETAIL_VALUES; ++k) out[k] = values[k];
    // The lists' figures through the guest field table.
    const ZkdEsxGuestFields &f = ZkdEsxGuestFieldsOf(g);
    out[PERF_GUEST_CPU_UTIL] = static_cast<float>(f.cpu.of(g));
    out[PERF_GUEST_CPU_MHZ] = static_cast<float>(f.cpu_mhz.of(g));
    out[PERF_GUEST_CPU_READY] = static_cast<float>(f.cpu_ready.of(g));
    out[PERF_GUEST_SWAP_WAIT] = static_cast<float>(f.swap_wait.of(g));
    out[PERF_GUEST_BALLOON] = static_cast<float>(f.balloon_kb.of(g));
}

}  // namespace

int saveHostRecord_esx(FILE *, ZkdDataContext *data, PerfSummaryContext *ctx, int s) {
    if (!data || !data->vmwareHostList || !ctx || static_cast<std::size_t>(s) >= ctx->esx_host_slots.size() || s < 0)
        return 0;
    PerfEsxHostSlot &slot = ctx->esx_host_slots[s];
    slot.record = *data->vmwareHostList;
    slot.record.next = nullptr;
    slot.sampled = 1;
    return 1;
}

int writeHostRecord_esx(FILE *file, PerfSummaryContext *ctx, int s) {
    if (!file || !ctx || s < 0 || static_cast<std::size_t>(s) >= ctx->esx_host_slots.size()) return 0;
    const ZkdCtxVMwareHost &h = ctx->esx_host_slots[s].record;
    PerfWriteList(file, 734, "~%0.1f", {PerfAtLeastZero(h.hostValue37 - h.hostValue4), h.hostValue4});
    PerfWriteList(file, 735, "~%0.1f", {h.hostValue7 / 1024.0});
    PerfWriteList(file, 736, "~%0.1f", {h.hostValue27 / 1024.0});
    PerfWriteList(file, 737, "~%0.1f", {h.hostValue17 / 1024.0});
    return 1;
}

int saveVMguestRecord_esx(FILE *, ZkdDataContext *data, PerfSummaryContext *ctx, int s) {
    if (!data || !data->guestList || !ctx || !ctx->slot_ok(s)) return 0;
    // The list holds the newest record first; the last record of a name wins.
    std::vector<const ZkdCtxGuest *> guests;
    for (const ZkdCtxGuest *g = data->guestList; g; g = g->next) guests.push_back(g);
    for (auto it = guests.rbegin(); it != guests.rend(); ++it) {
        const ZkdCtxGuest &g = **it;
        const std::string name = g.guestName ? g.guestName : "";
        PerfVMGuestData *guest = nullptr;
        PerfFindInTree(ctx->guest_tree, name, &guest, 1, ctx->slot_count + 1, PERF_KIND_GUEST);
        if (!guest) continue;
        guest->command = name;
        float values[PERF_GUEST_SERIES];
        esx_guest_values(g, values);
        for (int k = 0; k < PERF_GUEST_SERIES; ++k)
            if (float *series = guest->at(k); series && static_cast<std::size_t>(s) < guest->series[k].size())
                series[s] = values[k];
    }
    return 1;
}

int writeVMGuestDetail(FILE *file, PerfSummaryContext *ctx, int s, std::string_view name,
                       const PerfVMGuestData *guest) {
    if (!file || !ctx || !guest || !ctx->slot_ok(s)) return 0;
    const std::string text(name);
    std::fprintf(file, "%d~%s", 4008, text.c_str());
    for (int k = 0; k < 22; ++k) std::fprintf(file, "~%0.1f", static_cast<double>(PerfValue(guest->at(k), s)));
    std::fflush(file);
    for (int k = 22; k < PERF_GUEST_DETAIL_VALUES; ++k)
        std::fprintf(file, "~%0.1f", static_cast<double>(PerfValue(guest->at(k), s)));
    std::fputc('\n', file);
    std::fflush(file);
    return 1;
}
