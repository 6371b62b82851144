// The CPU class: processor ticks and system calls summed over all
// processors, run and swap queue growth and the load averages.
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

#include "sol_platform.h"
#include "zkd_samples.h"
#include "zkd_writer.h"
#include "zkdu_file.h"
#include "zkdu_globals.h"
#include "zkdu_log.h"
#include "zkdu_metric_classes.h"
#include "zkdu_sysstat.h"

namespace {

// One processor's counters at the previous dump and at this one, and its
// differences (sample words 1 to 9).
struct CpuSlot {
    std::int64_t oscalls[5] = {};    // sysread, syswrite, sysfork, sysexec, syscall
    std::int64_t sys_info[4] = {};   // idle, user, kernel, wait
    // The raw readings of this dump, in the same order as oscalls and sys_info, which take them
    // over at the end of GetCPUClassInfo.
    std::int64_t scall[5] = {};
    std::int64_t si[4] = {};
    // Growth by position: 0 to 3 come from si, 4 to 8 from scall.
    std::int64_t cpu_data[15] = {};
};

std::vector<CpuSlot> cpu_slots;   // sized at the first call, never again
sysinfo_t cpu_prev_sysinfo{};
// False until ScanPeakCpu has stored a first reading; that scan has nothing to subtract and only
// sets the base for the next one.
bool cpu_peak_started = false;
std::uint32_t cpu_peak_prev[4] = {};   // idle, user, kernel, wait of the followed processor

// The growth of a 32-bit kernel counter, wraps included.
std::int64_t cpu_growth(std::int64_t now, std::int64_t before) {
    // Dropping the upper half of the difference undoes one wrap: before 4294967290 and now 5 give
    // -4294967285, which as 32 bits is 11. More than one wrap between two dumps cannot be told
    // apart from less growth.
    return static_cast<std::int64_t>(static_cast<std::uint32_t>(now - before));
}

// A load average as the record keeps it: single precision, x 100, truncated.
std::int64_t cpu_load_hundredths(double load) {
    // The cast cuts toward zero and does not round: a load of 0.256 becomes 25.6 and is kept as
    // 25.
    return static_cast<std::int64_t>(static_cast<float>(load) * 100.0f);
}

}  // namespace

// Walks the kstat chain once per dump, turns raw counters into growth against cpu_slots and
// cpu_prev_sysinfo, and sums it into words: 0 to 3 are ticks, 4 to 8 calls, 9 and 10 the queue
// growth. The first pass writes no record, because its growth is measured from zero and so covers
// all the time since the counters began. Returns 0, with the stored readings of the slots
// untouched, when no processor count or kstat handle is to be had.
int GetCPUClassInfo() {
    CpuSample_SUN sample{};
    if (FirstPass) cpu_prev_sysinfo = sysinfo_t{};
    const long processors = sol_sysconf(_SC_NPROCESSORS_CONF);
    if (processors <= 0) return 0;
    if (cpu_slots.empty()) cpu_slots.resize(static_cast<std::size_t>(processors));
    kstat_ctl_t *kc = kstat_open();
    if (!kc) {
        ZkduLog(1, "GetCPU: kstat_open failed: %s\n", std::strerror(errno));
        return 0;
    }
    std::int64_t words[11] = {};   // sample words 1 to 11
    std::size_t p = 0;
    for (kstat_t *ks = kc->kc_chain; ks; ks = ks->ks_next) {
        // The bound on p keeps the walk inside cpu_slots, whose size is the configured processor
        // count; cpu_stat entries beyond it are passed over.
        if (std::strncmp(ks->ks_name, "cpu_stat", 8) == 0 && p < cpu_slots.size()) {
            cpu_stat_t data{};
            if (kstat_read(kc, ks, &data) != -1) {
                CpuSlot &slot = cpu_slots[p];
                const cpu_sysinfo_t &s = data.cpu_sysinfo;
                const std::uint32_t ticks[4] = {s.cpu[CPU_IDLE], s.cpu[CPU_USER], s.cpu[CPU_KERNEL], s.cpu[CPU_WAIT]};
                const std::uint32_t calls[5] = {s.sysread, s.syswrite, s.sysfork, s.sysexec, s.syscall};
                for (int i = 0; i < 4; ++i) {
                    slot.si[i] = ticks[i];
                    slot.cpu_data[i] = cpu_growth(slot.si[i], slot.sys_info[i]);
                }
                for (int i = 0; i < 5; ++i) {
                    slot.scall[i] = calls[i];
                    slot.cpu_data[4 + i] = cpu_growth(slot.scall[i], slot.oscalls[i]);
                }
                for (int i = 0; i < 9; ++i) words[i] += slot.cpu_data[i];
                ++p;
            }
        }
        if (std::strncmp(ks->ks_name, "sysinfo", 7) == 0) {
            sysinfo_t info{};
            if (kstat_read(kc, ks, &info) != -1) {
                // The subtraction is cut to 32 bits before it is widened, so a wrapped queue
                // counter still gives its forward growth.
                words[9] = static_cast<std::uint32_t>(info.runque - cpu_prev_sysinfo.runque);
                words[10] = static_cast<std::uint32_t>(info.swpque - cpu_prev_sysinfo.swpque);
                cpu_prev_sysinfo = info;
            }
        }
    }
    sample.idle = words[0];
    sample.user = words[1];
    sample.system = words[2];
    sample.field109 = words[3];
    sample.readCalls = words[4];
    sample.writeCalls = words[5];
    sample.forks = words[6];
    sample.execs = words[7];
    sample.systemCalls = words[8];
    sample.runQueue = words[9];
    sample.processSwitches = words[10];
    if (!FirstPass) {
        // Both values are sums over the processors, so their ratio is the load of the whole
        // machine: two processors with 100 ticks each, 30 and 50 of them user or kernel, give 80
        // busy of 200, or 40 percent.
        SysStatSet(SYSSTAT_BUSY_TICKS, sample.user + sample.system);
        SysStatSet(SYSSTAT_TOTAL_TICKS, sample.user + sample.system + sample.idle + sample.field109);
        double loads[3] = {0.0, 0.0, 0.0};
        // A failed call is recorded as three zero loads, and the record is still written.
        if (sol_getloadavg(loads, 3) == -1) loads[0] = loads[1] = loads[2] = 0.0;
        sample.load1 = cpu_load_hundredths(loads[0]);
        sample.load5 = cpu_load_hundredths(loads[1]);
        sample.load15 = cpu_load_hundredths(loads[2]);
        SysStatSet(SYSSTAT_LOAD_AVERAGE, sample.load1);
        ZkduWriteDataRecord(1, &sample, CPUClass_SUN);
    }
    // Done on the first pass as well, since this is what gives the second dump its base. It must
    // follow the sums above, which need the old values. A slot that got no reading still holds its
    // earlier si and scall, so its base stays as it was.
    for (CpuSlot &slot : cpu_slots) {
        std::memcpy(slot.sys_info, slot.si, sizeof slot.si);
        std::memcpy(slot.oscalls, slot.scall, sizeof slot.scall);
    }
    kstat_close(kc);
    return 1;
}

// Looks for the busiest stretch between two scans. It keeps its own base in cpu_peak_prev, apart
// from cpu_slots, so scans can run between dumps without shortening the interval that
// GetCPUClassInfo measures.
int ScanPeakCpu() {
    kstat_ctl_t *kc = kstat_open();
    if (!kc) {
        ZkduLog(1, "GetCPU: kstat_open failed: %s\n", std::strerror(errno));
        return 0;
    }
    for (kstat_t *ks = kc->kc_chain; ks; ks = ks->ks_next) {
        if (std::strncmp(ks->ks_name, "cpu_stat", 8) != 0) {
            double loads[3] = {0.0, 0.0, 0.0};
            if (sol_getloadavg(loads, 3) > 0) SysStatRaisePeak(SYSSTAT_LOAD_AVERAGE, cpu_load_hundredths(loads[0]));
            continue;
        }
        cpu_stat_t data{};
        kstat_read(kc, ks, &data);
        const cpu_sysinfo_t &s = data.cpu_sysinfo;
        const std::uint32_t now[4] = {s.cpu[CPU_IDLE], s.cpu[CPU_USER], s.cpu[CPU_KERNEL], s.cpu[CPU_WAIT]};
        if (cpu_peak_started) {
            std::int64_t d[4];
            // Each difference wraps at 32 bits but is held in 64, so adding the four cannot
            // overflow.
            for (int i = 0; i < 4; ++i) d[i] = static_cast<std::uint32_t>(now[i] - cpu_peak_prev[i]);
            const std::int64_t busy = d[1] + d[2];
            // Busy and total ticks are replaced together, so the stored pair comes from one scan
            // and its ratio has a meaning. Busy ticks alone decide: 70 of 200 replaces 60 of 100.
            if (busy > peak_sysstat.values[SYSSTAT_BUSY_TICKS - 1]) {
                peak_sysstat.values[SYSSTAT_BUSY_TICKS - 1] = busy;
                peak_sysstat.values[SYSSTAT_TOTAL_TICKS - 1] = d[0] + d[1] + d[2] + d[3];
            }
        }
        std::memcpy(cpu_peak_prev, now, sizeof now);
        cpu_peak_started = true;
        break;   // the peak follows the first processor only
    }
    kstat_close(kc);
    return 1;
}

int WriteCpuHeaderRecord(int id) { return ZkduWriteHeaderRecord(id, CPUClass_SUN); }

int WriteCpuScaleRecord(int id) { return ZkduWriteScaleRecord(id, CPUClass_SUN); }

// Empties cpu_slots, so that the next GetCPUClassInfo sizes it again. FirstPass is not changed
// here; unless it is set, that next dump writes growth measured from zero.
void ZkduResetCpuClass() {
    cpu_slots.clear();
    cpu_prev_sysinfo = sysinfo_t{};
    cpu_peak_started = false;
    std::memset(cpu_peak_prev, 0, sizeof cpu_peak_prev);
}
