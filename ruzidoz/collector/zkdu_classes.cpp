/*
 * Holds the tables that drive the collector: which class samplers a dump runs and in what order,
 * and which scans run between dumps. The three functions at the end hand out views of these
 * tables, so a caller walks them without knowing a single sampler by name. Small wrappers give
 * samplers that need arguments the plain signature the tables require.
 */
#include "zkdu_classes.h"

#include <array>

#include "zkdu_globals.h"
#include "zkdu_metric_classes.h"
#include "zkdu_sysstat.h"

namespace {

// Reads both globals when the sampler is called, not when the table is built, so later changes to
// them take effect.
int classes_sysstat() { return GetSysStatInfo(verbose_flag, FirstPass); }

int classes_filesys() { return GetFsClassInfo(timestamp, cmdline.filesys_exclude); }

void classes_peak_cpu() { ScanPeakCpu(); }
void classes_peak_memory() { ScanPeakMem(); }
void classes_peak_machine() { ScanPeakMachine(); }
void classes_peak_disk() { ScanPeakDisk(); }

// Metric, machine, disk, CPU, process, network protocol, file system, host
// bus adapter, network interface, system statistics.
const std::array<ZkduClass, 10> classes_dump_order{{
    {"Metric", &dc_cmdline::memory, "Get/Write Memory Record...\n", GetMetricClassInfo},
    {"Machine", &dc_cmdline::processor, "Get/Write Machine Record...\n", GetMachineClassInfo},
    {"Disk", &dc_cmdline::disk, "Get/Write Disk Record...\n", GetDiskClassInfo},
    {"CPU", &dc_cmdline::cpu, "Get/Write CPU Record...\n", GetCPUClassInfo},
    {"Process", &dc_cmdline::process, "Get/Write Process Record...\n", GetProcessClassInfo},
    {"Network protocol", &dc_cmdline::network, "Get/Write Network Record...\n", GetNetClassInfo},
    {"File system", &dc_cmdline::filesys, "Get/Write Filesystem Record...\n", classes_filesys},
    {"Host bus adapter", &dc_cmdline::hba, "Get/Write HBA Record...\n", GetHbaClassInfo},
    {"Network interface", &dc_cmdline::nic, "Get/Write NIC Record...\n", GetNICdata},
    {"System statistics", &dc_cmdline::sysstat, nullptr, classes_sysstat},
}};

// CPU, disk, machine, memory.
const std::array<ZkduScan, 4> classes_peak_scanners{{classes_peak_cpu, classes_peak_disk, classes_peak_machine, classes_peak_memory}};

}  // namespace

// The span points into a constant table with static storage, so it stays valid after the return.
std::span<const ZkduClass> ZkduDumpClasses() { return classes_dump_order; }

ZkduScan ZkduProcessScan() { return ScanProcesses; }

std::span<const ZkduScan> ZkduPeakScanners() { return classes_peak_scanners; }
