// The machine class: each processor's split of its time into user, system,
// wait and idle over the last sampling interval, under the "Cpu" node.
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <map>
#include <memory>

#include "rta_agent.h"
#include "rta_classes.h"
#include "sol_kstat.h"

// Turns the kernel's running tick counts into each processor's time shares by comparing two
// successive passes. GetMachineClassInfo walks the kstat chain, finds or makes the processor's
// slot in machine_slots, and on a data pass gives the tick difference to PerfMachine, which fills
// the record that the output rows read. A header pass, or the first sight of a processor, only
// stores a base, so its figures start with a later data pass.
CounterEntry MachineCounters[] = {
    {1, offsetof(rtemp_record, id), " Processor ID", RT_KEY_INT, "Processor ID", 1, " ", 0},
    {1, offsetof(rtemp_record, idle), " Idle", RT_DOUBLE, "Cpu State in Idle", 1, "%", 1},
    {1, offsetof(rtemp_record, system), " System", RT_DOUBLE, "Cpu State in System", 1, "%", 1},
    {1, offsetof(rtemp_record, user), " User", RT_DOUBLE, "Cpu State in User", 1, "%", 1},
    {1, offsetof(rtemp_record, wait), " Wait", RT_DOUBLE, "Cpu State in Wait", 1, "%", 1},
    {1, offsetof(rtemp_record, utilization), "Total", RT_DOUBLE, "CPU Utilization", 1, "%", 1},
    {0, 0, "", 0, "", 0, "", 0},
};

namespace {

// One processor, kept by its id for the life of the process: the tree
// points at its record.
struct MachineSlot {
    CpuSnapshot previous{};
    rtemp_record record{};
    std::vector<CounterEntry> table;
    // Data rows are held back until a header has been buffered for this slot, so no row goes out
    // ahead of its header.
    bool has_ids = false;
};

std::map<int, std::unique_ptr<MachineSlot>> machine_slots;

}  // namespace

int MAC_FIELDS() { return static_cast<int>(sizeof MachineCounters / sizeof MachineCounters[0]); }

void RtaResetMachineClass() { machine_slots.clear(); }

// Expects ticks that are already differences; id and clock are copied as they stand.
int PerfMachine(const CpuSnapshot &difference, rtemp_record *record) {
    double ticks[CPU_STATES];
    for (int s = 0; s < CPU_STATES; ++s) ticks[s] = difference.ticks[s];
    CpuShares shares{};
    RtaTickShares(ticks, shares);
    record->id = difference.id;
    record->clock = difference.clock;
    record->utilization = shares.utilization;
    record->user = shares.user;
    record->system = shares.system;
    record->idle = shares.idle;
    record->wait = shares.wait;
    return 1;
}

int GetMachineClassInfo(RtdcBuffers &buffers, int header_pass, int) {
    kstat_ctl_t *kc = kstat_open();
    if (!kc) {
        RTDCAppendLog("kstat_open failedin machine info\n");
        return 0;
    }
    for (kstat_t *ksp = kc->kc_chain; ksp; ksp = ksp->ks_next) {
        if (std::strncmp(ksp->ks_name, "cpu_stat", 8) != 0) continue;
        cpu_stat_t stat{};
        if (kstat_read(kc, ksp, &stat) == -1) continue;   // left out of this pass
        const int id = ksp->ks_instance;
        processor_info_t info{};
        // Only EINVAL drops the processor; after another failure it is still sampled, without
        // relying on a valid clock.
        if (processor_info(id, &info) != 0 && errno == EINVAL) continue;
        CpuSnapshot now{};
        now.id = id;
        now.clock = info.pi_clock;
        std::memcpy(now.ticks, stat.cpu_sysinfo.cpu, sizeof now.ticks);

        auto &slot = machine_slots[id];
        const bool is_new = !slot;
        if (is_new) {
            slot = std::make_unique<MachineSlot>();
            slot->table = RtaInstanceTable(MachineCounters, " %d->%s", id);
            slot->record.id = id;
            slot->record.clock = now.clock;
            // This test and the one in the header branch are opposites, so a new slot is not added
            // twice in one pass.
            if (counter_added) AddCounter("Cpu", slot->table.data(), &slot->record, Metric_Tree);
        }
        if (header_pass) {
            slot->table = RtaInstanceTable(MachineCounters, " %d->%s", id);
            slot->record.id = id;
            slot->record.clock = now.clock;
            if (start_rtdc) {
                rtdc_buffer_headers(buffers, &slot->record, slot->table.data(), "Cpu");
                slot->has_ids = true;
            }
            if (!counter_added) AddCounter("Cpu", slot->table.data(), &slot->record, Metric_Tree);
        } else if (!is_new) {
            CpuSnapshot difference = now;
            // With 1000 ticks before and 1250 now, the state gets 250 for the interval.
            for (int s = 0; s < CPU_STATES; ++s) difference.ticks[s] = now.ticks[s] - slot->previous.ticks[s];
            PerfMachine(difference, &slot->record);
            if (start_rtdc && slot->has_ids) rtdc_buffer_data(buffers, &slot->record, slot->table.data());
        }
        // Stored on header passes too. A processor whose read failed never gets here, so its next
        // difference spans both intervals.
        slot->previous = now;
    }
    kstat_close(kc);
    return 1;
}
