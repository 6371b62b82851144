// The system metric class: memory size, the average free and used memory
// of the last sampling interval, and its page faults by type and paging
// operations summed over the processors.
#include <unistd.h>

#include <array>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <map>

#include "rta_agent.h"
#include "rta_classes.h"
#include "sol_kstat.h"
#include "zkdu_kernel.h"

// Reports memory use and paging activity for the whole machine through one record, rtm.
// GetMetricClassInfo collects the sysinfo, vminfo and per-processor statistics in one walk of the
// kstat chain, subtracts the values kept from the previous pass and lets PerfMetric convert the
// result. GetConfigInfo has to run first, because the memory figures are worked out from phymem. A
// header pass moves the bases forward as well, but writes only the memory size into the record.
rtm_record rtm;
// Held in KB, as PerfMetric divides it by 1024 to get MB. RtaResetMetricClass leaves it alone.
int64_t phymem = 0;

CounterEntry MetricCounters[] = {
    {1, offsetof(rtm_record, system_memory), " System Memory (MB)", RT_STRING_KEY, "Total Memory", 1, " ", 0},
    {1, offsetof(rtm_record, memory_utilization), " % Memory Utilization", RT_DOUBLE, "Memory Utilization", 1, "%", 1},
    {1, offsetof(rtm_record, free_memory), " Allocation(MB)-> Free", RT_DOUBLE, "Free memory", 1, "MBs", 1},
    {1, offsetof(rtm_record, used_memory), " Allocation(MB)-> Used", RT_DOUBLE, "Used Memory", 1, "MBs", 1},
    {1, offsetof(rtm_record, paging_total), " Paging by Type-> Total", RT_DOUBLE, "Paging rate", 1, "/Sec", 1},
    {1, offsetof(rtm_record, major_faults), " Paging by Type-> Major", RT_DOUBLE, "Major Faults", 1, "/Sec", 1},
    {1, offsetof(rtm_record, cow_faults), " Paging by Type-> Cow", RT_DOUBLE, "Copy On Write page faults", 1, "/Sec",
     1},
    {1, offsetof(rtm_record, zfod_faults), " Paging by Type-> Zfod", RT_DOUBLE, "Zero Filled on Demand PFs", 1, "/Sec",
     1},
    {1, offsetof(rtm_record, protection_faults), " Paging by Type-> Protection", RT_DOUBLE, "Protection PFs", 1,
     "/Sec", 1},
    {1, offsetof(rtm_record, softlock_faults), " Paging by Type-> Soft Lock", RT_DOUBLE, "SoftLock PFs", 1, "/Sec", 1},
    {1, offsetof(rtm_record, kernel_faults), " Paging by Type-> Kernel Fault", RT_DOUBLE, "Kernel As Faults", 1,
     "/Sec", 1},
    {1, offsetof(rtm_record, hat_faults), " Paging by Type-> Hat fault", RT_DOUBLE, "Hat Falults", 1, "/Sec", 1},
    {1, offsetof(rtm_record, as_faults), " Paging by Type-> As fault", RT_DOUBLE, "As Faults", 1, "/Sec", 1},
    {1, offsetof(rtm_record, paging_io), " Paging IO Rate", RT_DOUBLE, "Paging IO", 1, "/Sec", 1},
    {0, 0, "", 0, "", 0, "", 0},
};

namespace {

// The ten paging counters of a processor's cpu_vminfo, in this order.
enum MetricCounter { kMaj, kCow, kProt, kSoftlock, kKernel, kZfod, kHat, kAs, kPgin, kPgout, kMetricCounters };
using MetricTicks = std::array<uint32_t, kMetricCounters>;

// The order must follow the MetricCounter enum, since PerfMetric picks counters by those indexes;
// swapping two here would silently swap two reported figures.
MetricTicks metric_ticks(const cpu_vminfo_t &vm) {
    return {vm.maj_fault, vm.cow_fault, vm.prot_fault, vm.softlock, vm.kernel_asflt,
            vm.zfod,      vm.hat_fault, vm.as_fault,   vm.pgin,     vm.pgout};
}

// Each processor's previous counters by its id.
std::map<int, MetricTicks> metric_previous;
uint32_t metric_updates = 0;
// The kernel adds the current free pages to this counter at each update, so it is a running sum
// and not a level; only a difference divided by time means anything.
uint64_t metric_freemem = 0;
bool metric_based = false;   // the seconds and free memory have a base

}  // namespace

int METRIC_FIELDS() { return static_cast<int>(sizeof MetricCounters / sizeof MetricCounters[0]); }

void RtaResetMetricClass() {
    metric_previous.clear();
    metric_updates = 0;
    metric_freemem = 0;
    metric_based = false;
    rtm = {};
}

int GetConfigInfo() {
    phymem = GetPhyMem();
    return 1;
}

// With null sums it writes the memory size alone, leaves the other fields untouched and returns 0.
int PerfMetric(const MetricSums *sums, rtm_record *record) {
    const double total = static_cast<double>(phymem) / 1024.0;
    std::snprintf(record->system_memory, sizeof record->system_memory, "%7.0f", total);
    if (!sums) return 0;
    // 65536 free pages of 8192 bytes give 512 MB. With 2048 MB in total, 1536 MB are used and the
    // utilization is 75%.
    record->free_memory = static_cast<double>(sums->free_pages) * (static_cast<double>(sums->page_size) / 1048576.0);
    record->used_memory = total - record->free_memory;
    record->memory_utilization = total > 0 ? (1 - record->free_memory / total) * 100 : 0;
    const auto &c = sums->counters;
    record->major_faults = c[kMaj];
    record->cow_faults = c[kCow];
    record->zfod_faults = c[kZfod];
    record->protection_faults = c[kProt];
    record->softlock_faults = c[kSoftlock];
    record->kernel_faults = c[kKernel];
    record->hat_faults = c[kHat];
    record->as_faults = c[kAs];
    record->paging_total = record->major_faults + record->cow_faults + record->zfod_faults +
                           record->protection_faults + record->softlock_faults + record->kernel_faults +
                           record->hat_faults + record->as_faults;
    // Kept apart from paging_total, which adds up the fault types only.
    record->paging_io = c[kPgin] + c[kPgout];
    return 1;
}

int GetMetricClassInfo(RtdcBuffers &buffers, int header_pass, int) {
    kstat_ctl_t *kc = kstat_open();
    if (!kc) {
        RTDCAppendLog("kstat_open failed in metric\n");
        return 0;
    }
    // Collected apart from metric_previous, so that a failed pass can be dropped without touching
    // the base.
    std::map<int, MetricTicks> now;
    sysinfo_t si{};
    vminfo_t vm{};
    bool have_si = false, have_vm = false, failed = false;
    for (kstat_t *ksp = kc->kc_chain; ksp && !failed; ksp = ksp->ks_next) {
        if (std::strncmp(ksp->ks_name, "sysinf", 6) == 0) {
            failed = kstat_read(kc, ksp, &si) == -1;
            have_si = !failed;
        } else if (std::strncmp(ksp->ks_name, "cpu_stat", 8) == 0) {
            cpu_stat_t stat{};
            failed = kstat_read(kc, ksp, &stat) == -1;
            if (!failed) now[ksp->ks_instance] = metric_ticks(stat.cpu_vminfo);
        } else if (std::strncmp(ksp->ks_name, "vminfo", 6) == 0) {
            failed = kstat_read(kc, ksp, &vm) == -1;
            have_vm = !failed;
        }
    }
    kstat_close(kc);
    if (failed) {
        // A pass that could not read its statistics reports nothing and
        // keeps the previous values as the base of the next one.
        RTDCAppendLog("kstat_read failed in metric\n");
        return 0;
    }
    MetricSums sums{};
    for (const auto &[cpu, ticks] : now) {
        const auto before = metric_previous.find(cpu);
        // A processor seen for the first time has no base; counting it would add its whole history
        // to one interval.
        if (before == metric_previous.end()) continue;
        // The unsigned 32-bit subtraction stays right when a counter wraps: from 4294967290 to 10
        // gives 16.
        for (int i = 0; i < kMetricCounters; ++i)
            sums.counters[i] += static_cast<uint32_t>(ticks[i] - before->second[i]);
    }
    // A processor missing from this pass loses its base and counts as new if it comes back.
    metric_previous = std::move(now);
    int seconds = 0;
    if (have_si) {
        // The update count serves as a clock of seconds: 5000 before and 5060 now means 60
        // seconds.
        seconds = static_cast<int32_t>(si.updates - metric_updates);
        metric_updates = si.updates;
    }
    // Keeps the division below from dividing by zero when sysinfo is absent or has not moved since
    // the last pass.
    if (seconds < 1) seconds = 1;
    if (have_vm) {
        // A sum that grew by 3932160 in 60 seconds gives an average of 65536 free pages. Without a
        // base free_pages stays 0.
        if (metric_based) sums.free_pages = static_cast<int64_t>(vm.freemem - metric_freemem) / seconds;
        metric_freemem = vm.freemem;
    }
    // Both readings are needed for an average, so a pass that lacks either one leaves the next
    // pass without a base.
    metric_based = have_si && have_vm;
    sums.page_size = getpagesize();
    if (header_pass) {
        PerfMetric(nullptr, &rtm);
        if (start_rtdc) rtdc_buffer_headers(buffers, &rtm, MetricCounters, "Memory");
        if (!counter_added) AddCounter("Memory", MetricCounters, &rtm, Metric_Tree);
    } else {
        PerfMetric(&sums, &rtm);
        if (start_rtdc) rtdc_buffer_data(buffers, &rtm, MetricCounters);
    }
    return 1;
}
