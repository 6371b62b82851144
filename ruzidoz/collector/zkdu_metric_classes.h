// The metric classes of a dump and their peak scans: each reads the
// kernel statistics, writes its data records and fills its fields of the
// system statistics samples.
#pragma once

#include <cstdint>
#include <ctime>

#include "sol_platform.h"

// CPU: one system-wide record (type 1) per dump; system statistics 1 to 3.
int GetCPUClassInfo();
int ScanPeakCpu();
int WriteCpuHeaderRecord(int id);
int WriteCpuScaleRecord(int id);

// Memory and system metrics: one record (type 3) per dump; system
// statistics 5 to 7.
int GetMetricClassInfo();
int ScanPeakMem();
int WriteMetricHeaderRecord(int id);
int WriteMetricScaleRecord(int id);

// Machine: one record per processor (type 6) and, with peak scans, its
// peak twin (type 23).
int GetMachineClassInfo();
int ScanPeakMachine();
int WriteMachineHeaderRecord(int id);
int WriteMachineScaleRecord(int id);

// Disk: one record per disk (type 2); system statistics 4.
int GetDiskClassInfo();
int ScanPeakDisk();
int WriteDiskHeaderRecord(int id);
int WriteDiskScaleRecord(int id);

// The disk name map: a disk's statistics name and the path of its device.
struct MapdevEntry {
    char name[256];
    char path[256];   // "" when none was found
};
extern MapdevEntry *mapdev_list;   // one entry per disk, null when there is none
// Makes the map count zeroed entries: 1, or 0 (mapdev_list is then null).
int zkdu_alloc_mapdev(int count);
// Fills the map with every disk whose device path is known, in order, at
// most as many as the map holds: 1, or 0 when the names cannot be read.
int zkdu_get_mapdev();
// The path of the entry named `name` among the first `count` into `out`
// (256 bytes): 1, or 0 when there is none.
int zkdu_find_mapdev(const char *name, int count, char *out);

// File systems: one record per mounted file system with blocks (type 12)
// whose type is not an item of the exclusion list.
int GetFsClassInfo(std::time_t when, const char *exclude);
int WriteFsHeaderRecord(int id);
int WriteFsScaleRecord(int id);
// Whether `fstype` is one of the items (separated by commas or blanks) of
// the exclusion list: "devfs" does not exclude "dev".
bool ZkduFsTypeExcluded(const char *exclude, const char *fstype);

// Network interfaces: one record per interface (type 15), at most 128.
int GetNICdata();
int GetNICCount();
int GetNICCounters();
std::int64_t GetNamedValue64(const kstat_named_t *named);
int WriteNicHeaderRecord(int id);
int WriteNicScaleRecord(int id);

// Network protocols: one record (type 8) from the protocol statistics, or
// from kernel memory in the kernel-memory build.
int GetNetClassInfo();
int WriteNetHeaderRecord(int id);
int WriteNetScaleRecord(int id);

// Processes: one record per process (type 4) at every dump, kept up to
// date by the scans between dumps; system statistics 8.
int GetProcessClassInfo();
void ScanProcesses();
int CreateProcesses();
int WriteProcessHeaderRecord(int id);
int WriteProcessScaleRecord(int id);
// Opens the system's accounting of processes that end, so that a process
// that ends between two scans is written with everything it did (called at
// start-up while the collector still has its privileges). Without it the
// process class keeps to its scans; the first pass logs why, once.
void ZkduOpenExitAccounting();
// The descriptor to watch while the collector waits for its next deadline
// (-1 when there is none), and the taking of the accounts it says are there:
// taken as they come, they do not pile up in the system's buffer, and each
// one's time tells when its process ended.
int ZkduExitAccountsFd();
void ZkduTakeExitAccounts();
// CPU seconds of all processes in the interval, for the event checks (at least 1).
extern std::int64_t event_total_cpu;

// Host bus adapters: one record per port (type 13), at most 128.
int GetHbaClassInfo();
int GetHBACount();
int GetHBACounters();
int WriteHbaHeaderRecord(int id);
int WriteHbaScaleRecord(int id);

void ZkduResetCpuClass();
void ZkduResetHbaClass();
void ZkduResetProcessClass();
void ZkduResetNetClass();
void ZkduResetNicClass();
void ZkduResetDiskClass();
void ZkduResetMachineClass();
// Forgets every class's slots, previous readings and peak baselines, as at
// the start of the program (tests).
void ZkduResetMetricClasses();
