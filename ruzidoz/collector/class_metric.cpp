// The memory and system metric class: buffer and raw I/O, switches, traps,
// interrupts, paging, faults and swapping summed over all processors, the
// page size and the average free memory.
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

// The processor counters of fields 304 to 324 and 325 to 340, in field
// order (340 is stored before 339).
constexpr std::uint32_t cpu_sysinfo_t::*metric_sys_fields[] = {
    &cpu_sysinfo_t::bread,     &cpu_sysinfo_t::bwrite,     &cpu_sysinfo_t::lread,      &cpu_sysinfo_t::lwrite,
    &cpu_sysinfo_t::phread,    &cpu_sysinfo_t::phwrite,    &cpu_sysinfo_t::pswitch,    &cpu_sysinfo_t::trap,
    &cpu_sysinfo_t::intr,      &cpu_sysinfo_t::modload,    &cpu_sysinfo_t::modunload,  &cpu_sysinfo_t::msg,
    &cpu_sysinfo_t::sema,      &cpu_sysinfo_t::inodeovf,   &cpu_sysinfo_t::fileovf,    &cpu_sysinfo_t::procovf,
    &cpu_sysinfo_t::idlethread, &cpu_sysinfo_t::inv_swtch, &cpu_sysinfo_t::nthreads,   &cpu_sysinfo_t::rw_rdfails,
    &cpu_sysinfo_t::rw_wrfails,
};
// These entries follow the 21 system counters, so entry i here is counter 21 + i: pgin at position
// 2 is counter 23, field 327. The swapout and swapin entries must stay last, because metric_field
// sends counters 35 and 36 to members of their own.
constexpr std::uint32_t cpu_vminfo_t::*metric_vm_fields[] = {
    &cpu_vminfo_t::pgrec,      &cpu_vminfo_t::pgfrec,   &cpu_vminfo_t::pgin,         &cpu_vminfo_t::pgout,
    &cpu_vminfo_t::pgpgin,     &cpu_vminfo_t::pgpgout,  &cpu_vminfo_t::maj_fault,    &cpu_vminfo_t::cow_fault,
    &cpu_vminfo_t::prot_fault, &cpu_vminfo_t::softlock, &cpu_vminfo_t::kernel_asflt, &cpu_vminfo_t::zfod,
    &cpu_vminfo_t::hat_fault,  &cpu_vminfo_t::as_fault, &cpu_vminfo_t::swapout,      &cpu_vminfo_t::swapin,
};
// Adding a counter to either table breaks the assertion below until this number and the mapping in
// metric_field are brought into line.
constexpr int kMetricCounters = 37;
static_assert(std::size(metric_sys_fields) + std::size(metric_vm_fields) == kMetricCounters);

// The counters the peak scan follows: pgin, pgout, then the eight faults.
constexpr std::uint32_t cpu_vminfo_t::*metric_peak_fields[] = {
    &cpu_vminfo_t::pgin,       &cpu_vminfo_t::pgout,    &cpu_vminfo_t::maj_fault,    &cpu_vminfo_t::cow_fault,
    &cpu_vminfo_t::prot_fault, &cpu_vminfo_t::softlock, &cpu_vminfo_t::kernel_asflt, &cpu_vminfo_t::zfod,
    &cpu_vminfo_t::hat_fault,  &cpu_vminfo_t::as_fault,
};

// Between calls prev and cur hold the same values. A failed read leaves cur alone, so the growth
// comes out as 0, and the next good read counts both intervals together.
struct MetricSlot {
    cpu_sysinfo_t prev_sys{}, cur_sys{};
    cpu_vminfo_t prev_vm{}, cur_vm{};
};

// Slots go to "cpu_stat" entries in chain order, so the growth is right only while that order
// stays the same.
std::vector<MetricSlot> metric_slots;   // sized at the first call, never again
std::int64_t metric_prev_freemem = 0;
std::int64_t metric_prev_time = 0;

bool metric_peak_started = false;
// Sums over all processors in the order of metric_peak_fields: 0 and 1 are page-ins and page-outs,
// 2 to 9 the faults.
std::uint64_t metric_peak_totals[10] = {};
std::int64_t metric_peak_freemem = 0;
std::int64_t metric_peak_time = 0;

// Where counter k (0 for field 304 ... 36 for field 339) lives in the sample.
std::int64_t &metric_field(MetricSample_SUN &sample, int k) {
    // The array is indexed by field number less 303, with slot 0 left for the page size. Counter
    // 23 is field 327 and lands in counters[24].
    if (k < 35) return sample.counters[k + 1];   // 304 to 338
    return k == 35 ? sample.swapOut : sample.swapIn;
}

// Average free pages since the previous reading: the growth of the free
// memory sum over the growth of the seconds it was summed over (vminfo's
// `updates`); 0 within the same second.
std::int64_t metric_free_average(std::int64_t freemem, std::int64_t before, std::int64_t now, std::int64_t then) {
    // With the sum growing from 5000000 to 5600000 over 60 updates the average is 600000 / 60 =
    // 10000 pages. The division drops fractions, and the test guards against dividing by zero.
    return now != then ? (freemem - before) / (now - then) : 0;
}

}  // namespace

int GetMetricClassInfo() {
    const long processors = sol_sysconf(_SC_NPROCESSORS_CONF);
    if (processors <= 0) return 0;
    if (metric_slots.empty()) metric_slots.resize(static_cast<std::size_t>(processors));
    kstat_ctl_t *kc = kstat_open();
    if (!kc) {
        ZkduLog(1, "FATAL: GetMetric: unable to open /dev/kstat: %s\n", std::strerror(errno));
        return 0;
    }
    MetricSample_SUN sample{};
    bool have_freemem = false;
    std::int64_t freemem = 0;
    std::size_t p = 0;
    for (kstat_t *ks = kc->kc_chain; ks; ks = ks->ks_next) {
        if (std::strncmp(ks->ks_name, "cpu_stat", 8) == 0 && p < metric_slots.size()) {
            // The slot is taken before the read, so a processor whose read fails does not shift
            // the ones after it onto the wrong slot.
            MetricSlot &slot = metric_slots[p++];
            cpu_stat_t data{};
            if (kstat_read(kc, ks, &data) == -1) {
                // The data as last read again: no change in this interval.
                ZkduLog(1, "ERROR: GetMetric: kstat_read failed: %s\n", std::strerror(errno));
            } else {
                slot.cur_sys = data.cpu_sysinfo;
                slot.cur_vm = data.cpu_vminfo;
            }
            int k = 0;
            // The difference is taken in 32 bits for one processor at a time and only then added
            // to the 64-bit field. A counter that wraps on one processor therefore cannot disturb
            // the sum of the others.
            for (const auto field : metric_sys_fields)
                metric_field(sample, k++) += static_cast<std::uint32_t>(slot.cur_sys.*field - slot.prev_sys.*field);
            for (const auto field : metric_vm_fields)
                metric_field(sample, k++) += static_cast<std::uint32_t>(slot.cur_vm.*field - slot.prev_vm.*field);
            slot.prev_sys = slot.cur_sys;
            slot.prev_vm = slot.cur_vm;
        }
        if (std::strncmp(ks->ks_name, "vminfo", 6) == 0) {
            vminfo_t vm{};
            kstat_read(kc, ks, &vm);
            freemem = static_cast<std::int64_t>(vm.freemem);
            have_freemem = true;
            const auto now = static_cast<std::int64_t>(vm.updates);
            // On the first call both earlier values are 0, so this is the average over the whole
            // time the kernel has been summing.
            sample.freeMemory = metric_free_average(freemem, metric_prev_freemem, now, metric_prev_time);
            SysStatSet(SYSSTAT_FREE_PAGES, sample.freeMemory);
            metric_prev_time = now;
        }
    }
    sample.counters[0] = sol_sysconf(_SC_PAGESIZE);
    sample.swapUsed = 0;
    sample.swapFree = 0;
    // The first call measures growth from zero, which is no interval, so it only lays down the
    // baselines. The page size and free average are set before this test.
    if (!FirstPass) {
        ZkduWriteDataRecord(3, &sample, MetricClass_SUN);
        // Fields 327 and 328 are pgin and pgout, the same two counters that ScanPeakMem adds up
        // for its peak.
        SysStatSet(SYSSTAT_PAGING_OPS, sample.counters[327 - 303] + sample.counters[328 - 303]);
        std::int64_t faults = 0;
        // Fields 331 to 338 are the eight fault counters, maj_fault to as_fault, matching entries
        // 2 to 9 of metric_peak_fields.
        for (int id = 331; id <= 338; ++id) faults += sample.counters[id - 303];
        SysStatSet(SYSSTAT_FAULTS, faults);
    }
    // Moved on only when a "vminfo" entry was seen, so that the sum stays paired with the time
    // stored beside it in the loop.
    if (have_freemem) metric_prev_freemem = freemem;
    kstat_close(kc);
    return 1;
}

// Keeps baselines separate from those of GetMetricClassInfo, so scans between dumps do not shorten
// the interval a dump measures. The first scan only stores its readings.
int ScanPeakMem() {
    kstat_ctl_t *kc = kstat_open();
    if (!kc) {
        ZkduLog(1, "FATAL: GetMetric: unable to open /dev/kstat: %s\n", std::strerror(errno));
        return 0;
    }
    std::uint64_t totals[10] = {};
    for (kstat_t *ks = kc->kc_chain; ks; ks = ks->ks_next) {
        if (std::strncmp(ks->ks_name, "cpu_stat", 8) == 0) {
            cpu_stat_t data{};
            if (kstat_read(kc, ks, &data) == -1) {
                ZkduLog(1, "ERROR: GetMetric: kstat_read failed: %s\n", std::strerror(errno));
                // Leaves before the stored totals are replaced. A partial sum as baseline would
                // show the missing processor's whole count as growth at the next scan.
                kstat_close(kc);
                return 0;
            }
            for (int i = 0; i < 10; ++i) totals[i] += data.cpu_vminfo.*metric_peak_fields[i];
        } else if (std::strncmp(ks->ks_name, "vminfo", 6) == 0) {
            vminfo_t vm{};
            kstat_read(kc, ks, &vm);
            const auto freemem = static_cast<std::int64_t>(vm.freemem);
            const auto now = static_cast<std::int64_t>(vm.updates);
            // The strict comparison makes the divisor positive; a reading within the same second
            // raises nothing.
            if (metric_peak_started && now > metric_peak_time)
                SysStatRaisePeak(SYSSTAT_FREE_PAGES,
                                 metric_free_average(freemem, metric_peak_freemem, now, metric_peak_time));
            metric_peak_time = now;
            metric_peak_freemem = freemem;
        }
    }
    // Growth of each total over the peak interval: the sums of 32-bit
    // counters are differenced modulo 2^32, so a counter that wrapped
    // counts its true growth.
    std::int64_t growth[10];
    // If one processor's counter goes from 4294967290 to 4, the total drops by 4294967286, and
    // cutting the difference to 32 bits gives 10. The growth summed over all processors must stay
    // below 2^32 for this to hold.
    for (int i = 0; i < 10; ++i) growth[i] = static_cast<std::uint32_t>(totals[i] - metric_peak_totals[i]);
    std::memcpy(metric_peak_totals, totals, sizeof totals);
    if (metric_peak_started) {
        SysStatRaisePeak(SYSSTAT_PAGING_OPS, growth[0] + growth[1]);
        std::int64_t faults = 0;
        for (int i = 2; i < 10; ++i) faults += growth[i];
        SysStatRaisePeak(SYSSTAT_FAULTS, faults);
    }
    metric_peak_started = true;
    kstat_close(kc);
    return 1;
}

int WriteMetricHeaderRecord(int id) { return ZkduWriteHeaderRecord(id, MetricClass_SUN); }

int WriteMetricScaleRecord(int id) { return ZkduWriteScaleRecord(id, MetricClass_SUN); }

// Clears this class and then calls the resets of the other classes, so one call covers them
// together. With the baselines back at zero the next dump sees full counts as growth, which stays
// out of the records only while FirstPass is true. Emptying the slots also lets the next call size
// them for the processors present then.
void ZkduResetMetricClasses() {
    metric_slots.clear();
    metric_prev_freemem = metric_prev_time = 0;
    metric_peak_started = false;
    std::memset(metric_peak_totals, 0, sizeof metric_peak_totals);
    metric_peak_freemem = metric_peak_time = 0;
    ZkduResetCpuClass();
    ZkduResetMachineClass();
    ZkduResetDiskClass();
    ZkduResetNicClass();
    ZkduResetNetClass();
    ZkduResetProcessClass();
    ZkduResetHbaClass();
}
