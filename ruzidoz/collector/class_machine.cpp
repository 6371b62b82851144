// The machine class: per processor its identity, clock rate and the ticks
// and system calls of the interval, with a peak twin record holding the
// tick split of the busiest peak interval.
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "sol_platform.h"
#include "zkd_samples.h"
#include "zkd_writer.h"
#include "zkdu_file.h"
#include "zkdu_globals.h"
#include "zkdu_log.h"
#include "zkdu_metric_classes.h"

namespace {

// Turns the kernel's absolute per-processor tick and call counts into growth since the last dump,
// and keeps the busiest stretch seen between dumps. GetMachineClassInfo sizes machine_slots, so it
// has to run before ScanPeakMachine, which gives up while the vector is empty. Both walk the kstat
// chain and hand the next slot to the next accepted processor, so a slot keeps describing the same
// processor only as long as the chain order holds. The scans raise peak_final, and the dump writes
// it as the twin record and clears it.
struct MachineSlot {
    MachineSample_SUN previous{};    // the snapshot of the previous dump
    MachineSample_SUN peak_raw{};    // absolute ticks of the latest peak scan
    MachineSample_SUN peak_final{};  // the busiest peak interval since the last dump
};

std::vector<MachineSlot> machine_slots;   // sized at the first dump, never again
// Stays false until a scan has stored raw ticks. Growth against the zeroed peak_raw would be the
// whole tick count so far, and no real interval could beat that as a peak.
bool machine_peak_started = false;

// A "cpu_stat" entry that names a processor the machine has: read it and
// its identity. False for an entry that takes no slot.
bool machine_identify(kstat_ctl_t *kc, kstat_t *ks, cpu_stat_t &data, processor_info_t &info, int &id) {
    if (std::strncmp(ks->ks_name, "cpu_stat", 8) != 0) return false;
    info = processor_info_t{};
    data = cpu_stat_t{};
    kstat_read(kc, ks, &data);
    id = std::atoi(ks->ks_name + 8);
    if (processor_info(id, &info) == -1) {
        // EINVAL means there is no such processor, so the entry takes no slot. After another
        // failure the entry is kept with a blank identity, and its ticks still count.
        if (errno == EINVAL) return false;
        info = processor_info_t{};
    }
    return true;
}

// The growth of a 32-bit kernel counter, wraps included.
std::int64_t machine_growth(std::int64_t now, std::int64_t before) {
    // The subtraction is cut to 32 bits, so one wrap still gives the true growth: before
    // 4294967290 and now 5 yields 11. Two wraps within one interval could not be told apart from
    // none.
    return static_cast<std::int64_t>(static_cast<std::uint32_t>(now - before));
}

// The precision stops the read after room - 1 characters, so a source that fills its field without
// a terminator is not read past that. The room must be at least 1.
void machine_copy_text(char *dest, std::size_t room, const char *text) {
    std::snprintf(dest, room, "%.*s", static_cast<int>(room - 1), text);
}

}  // namespace

int GetMachineClassInfo() {
    kstat_ctl_t *kc = kstat_open();
    if (!kc) {
        ZkduLog(1, "FATAL: GetMachine: kstat_open failed \n");
        return 0;
    }
    const long processors = sol_sysconf(_SC_NPROCESSORS_CONF);
    // If sysconf reports no processors the vector stays empty, the loop below does nothing, and
    // the next dump tries again.
    if (machine_slots.empty() && processors > 0) machine_slots.resize(static_cast<std::size_t>(processors));
    std::size_t p = 0;
    for (kstat_t *ks = kc->kc_chain; ks && p < machine_slots.size(); ks = ks->ks_next) {
        cpu_stat_t data;
        processor_info_t info;
        int id = 0;
        if (!machine_identify(kc, ks, data, info, id)) continue;
        MachineSlot &slot = machine_slots[p++];
        const cpu_sysinfo_t &s = data.cpu_sysinfo;
        MachineSample_SUN snapshot{};
        snapshot.cpuId = id;
        snapshot.state = info.pi_state;
        machine_copy_text(snapshot.fpuTypes, sizeof snapshot.fpuTypes, info.pi_fputypes);
        machine_copy_text(snapshot.processorType, sizeof snapshot.processorType, info.pi_processor_type);
        snapshot.clockMhz = info.pi_clock;
        snapshot.idle = s.cpu[CPU_IDLE];
        snapshot.user = s.cpu[CPU_USER];
        snapshot.system = s.cpu[CPU_KERNEL];
        snapshot.wait = s.cpu[CPU_WAIT];
        snapshot.readCalls = s.sysread;
        snapshot.writeCalls = s.syswrite;
        snapshot.forks = s.sysfork;
        snapshot.execs = s.sysexec;
        snapshot.systemCalls = s.syscall;
        MachineSample_SUN record = snapshot;
        // In a slot's first dump the old values are zero, so the growth is the full count so far.
        // The FirstPass test below keeps that out of the records, while the snapshot is still
        // stored as the baseline.
        const MachineSample_SUN &old = slot.previous;
        record.idle = machine_growth(snapshot.idle, old.idle);
        record.user = machine_growth(snapshot.user, old.user);
        record.system = machine_growth(snapshot.system, old.system);
        record.wait = machine_growth(snapshot.wait, old.wait);
        record.readCalls = machine_growth(snapshot.readCalls, old.readCalls);
        record.writeCalls = machine_growth(snapshot.writeCalls, old.writeCalls);
        record.forks = machine_growth(snapshot.forks, old.forks);
        record.execs = machine_growth(snapshot.execs, old.execs);
        record.systemCalls = machine_growth(snapshot.systemCalls, old.systemCalls);
        if (!FirstPass) {
            ZkduWriteDataRecord(6, &record, MachineClass_SUN);
            if (peak_intvl > 0) {
                MachineSample_SUN peak = slot.peak_final;
                // The scans keep only the id and the ticks, so the clock rate is filled in from
                // this dump. State and type texts stay blank in the twin.
                peak.clockMhz = info.pi_clock;
                ZkduWriteDataRecord(23, &peak, MachineClass_SUN);
                slot.peak_final = MachineSample_SUN{};
            }
        }
        slot.previous = snapshot;
    }
    kstat_close(kc);
    return 1;
}

int ScanPeakMachine() {
    kstat_ctl_t *kc = kstat_open();
    if (!kc) {
        ZkduLog(1, "GetMachine, kstat_open failed... \n");
        return 0;
    }
    if (machine_slots.empty()) {
        kstat_close(kc);
        return 0;
    }
    std::size_t p = 0;
    for (kstat_t *ks = kc->kc_chain; ks && p < machine_slots.size(); ks = ks->ks_next) {
        cpu_stat_t data;
        processor_info_t info;
        int id = 0;
        if (!machine_identify(kc, ks, data, info, id)) continue;
        MachineSlot &slot = machine_slots[p++];
        const cpu_sysinfo_t &s = data.cpu_sysinfo;
        MachineSample_SUN raw{};
        raw.cpuId = id;
        raw.idle = s.cpu[CPU_IDLE];
        raw.user = s.cpu[CPU_USER];
        raw.system = s.cpu[CPU_KERNEL];
        raw.wait = s.cpu[CPU_WAIT];
        if (machine_peak_started) {
            const MachineSample_SUN &old = slot.peak_raw;
            const std::int64_t user = machine_growth(raw.user, old.user);
            const std::int64_t system = machine_growth(raw.system, old.system);
            MachineSample_SUN &final = slot.peak_final;
            // Busy means user plus system, so 60 + 20 replaces a held 50 + 25. An equal sum does
            // not replace it, so the earliest of equal peaks stays. Idle and wait are taken from
            // the same interval, which keeps the four figures consistent with each other.
            if (user + system > final.user + final.system) {
                final.cpuId = id;
                final.user = user;
                final.system = system;
                final.idle = machine_growth(raw.idle, old.idle);
                final.wait = machine_growth(raw.wait, old.wait);
            }
        }
        slot.peak_raw = raw;
    }
    machine_peak_started = true;
    kstat_close(kc);
    return 1;
}

int WriteMachineHeaderRecord(int id) { return ZkduWriteHeaderRecord(id, MachineClass_SUN); }

int WriteMachineScaleRecord(int id) { return ZkduWriteScaleRecord(id, MachineClass_SUN); }

void ZkduResetMachineClass() {
    machine_slots.clear();
    machine_peak_started = false;
}
