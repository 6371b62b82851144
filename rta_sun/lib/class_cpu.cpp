// The CPU class: the machine-wide split of processor time into user,
// system, wait and idle over the last sampling interval.
#include <cstddef>
#include <cstring>
#include <array>
#include <map>

#include "rta_agent.h"
#include "rta_classes.h"
#include "sol_kstat.h"

// Reads the tick counters of each processor from the kernel statistics and turns their growth
// since the last pass into machine-wide percentages. A pass collects a complete new set of
// counters first, then publishes through rtc and CpuUtil, and last makes that set the base for the
// next pass. A header pass announces the counters with a zeroed sample, while a data pass sums the
// differences and sends the shares.
CpuSample rtc;
double CpuUtil = 0;

CounterEntry CPUCounters[] = {
    {1, offsetof(CpuSample, idle), " Mode Averages->Idle", RT_DOUBLE, "CPU in Idle mode", 1, "%", 1},
    {1, offsetof(CpuSample, system), " Mode Averages->System", RT_DOUBLE, "CPU  Utilizatoin in System mode", 1, "%", 1},
    {1, offsetof(CpuSample, user), " Mode Averages->User", RT_DOUBLE, "CPU Utilization in User mode", 1, "%", 1},
    {1, offsetof(CpuSample, wait), " Mode Averages->Wait", RT_DOUBLE, "CPU Utilizatoin in Wait mode", 1, "%", 1},
    {1, offsetof(CpuSample, utilization), "Average Utilization", RT_DOUBLE, "Overall CPU Utilzation", 1, "%", 1},
    {0, 0, "", 0, "", 0, "", 0},
};

namespace {

using CpuTicks = std::array<uint32_t, CPU_STATES>;

// Each processor's tick counters of the previous pass, by processor
// instance; each is differenced on its own, modulo 2^32, so one wrapping
// counter cannot spoil the machine's sums.
std::map<int, CpuTicks> cpu_previous;

}  // namespace

// Counts the closing null entry too, so five counters give 6.
int CPU_FIELDS() { return static_cast<int>(sizeof CPUCounters / sizeof CPUCounters[0]); }

void RtaResetCpuClass() {
    cpu_previous.clear();
    rtc = {};
    CpuUtil = 0;
}

// Ticks of 10 kernel, 30 user, 0 wait and 60 idle give those same figures as percentages and a
// utilization of 40. With no ticks at all the divisor becomes 1, so every share is 0 instead of a
// division by zero.
void RtaTickShares(const double ticks[CPU_STATES], CpuShares &shares) {
    double total = ticks[CPU_KERNEL] + ticks[CPU_USER] + ticks[CPU_WAIT] + ticks[CPU_IDLE];
    if (total == 0) total = 1.0;
    shares.system = ticks[CPU_KERNEL] / total * 100;
    shares.user = ticks[CPU_USER] / total * 100;
    shares.wait = ticks[CPU_WAIT] / total * 100;
    shares.idle = ticks[CPU_IDLE] / total * 100;
    double utilization = shares.user + shares.system;
    if (utilization > 100) utilization = 100;
    if (utilization < 0) utilization = 0;
    shares.utilization = utilization;
}

// Null differences mean there is no interval yet: the sample is zeroed, CpuUtil keeps its value
// and the answer is 0.
int PerfCpu(const uint64_t *differences, CpuSample *sample) {
    if (!differences) {
        *sample = {};
        return 0;
    }
    double ticks[CPU_STATES];
    for (int s = 0; s < CPU_STATES; ++s) ticks[s] = static_cast<double>(differences[s]);
    CpuShares shares{};
    RtaTickShares(ticks, shares);
    *sample = {shares.utilization, shares.user, shares.system, shares.idle, shares.wait};
    CpuUtil = shares.utilization;
    return 1;
}

int GetCPUClassInfo(RtdcBuffers &buffers, int header_pass, int) {
    kstat_ctl_t *kc = kstat_open();
    if (!kc) {
        RTDCAppendLog("kstat_open failed\n");
        return 0;
    }
    std::map<int, CpuTicks> now;
    for (kstat_t *ksp = kc->kc_chain; ksp; ksp = ksp->ks_next) {
        if (std::strncmp(ksp->ks_name, "cpu_stat", 8) != 0) continue;
        cpu_stat_t stat{};
        // One failed read gives up the whole pass before cpu_previous is touched, so the next good
        // pass covers the longer interval.
        if (kstat_read(kc, ksp, &stat) == -1) {
            RTDCAppendLog("kstat_read failed\n");
            kstat_close(kc);
            return 0;
        }
        CpuTicks ticks{};
        std::memcpy(ticks.data(), stat.cpu_sysinfo.cpu, sizeof stat.cpu_sysinfo.cpu);
        now[ksp->ks_instance] = ticks;
    }
    kstat_close(kc);
    if (header_pass) {
        PerfCpu(nullptr, &rtc);
        if (start_rtdc) rtdc_buffer_headers(buffers, &rtc, CPUCounters, "Cpu");
        if (!counter_added) AddCounter("Cpu", CPUCounters, &rtc, Metric_Tree);
    } else {
        uint64_t differences[CPU_STATES] = {};
        for (const auto &[cpu, ticks] : now) {
            const auto before = cpu_previous.find(cpu);
            if (before == cpu_previous.end()) continue;   // a processor new in this pass sets its base
            // The cast keeps the subtraction modulo 2^32: from 4294967290 to 5 counts as 11 ticks.
            // The sum itself is 64 bits wide.
            for (int s = 0; s < CPU_STATES; ++s)
                differences[s] += static_cast<uint32_t>(ticks[s] - before->second[s]);
        }
        PerfCpu(differences, &rtc);
        if (start_rtdc) rtdc_buffer_data(buffers, &rtc, CPUCounters);
    }
    // Replacing the whole map also drops processors that have gone; one that returns sets a new
    // base first.
    cpu_previous = std::move(now);
    return 1;
}
