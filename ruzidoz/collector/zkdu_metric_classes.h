// The metric classes of a dump and their peak scans: each reads the
// kernel statistics, writes its data records and fills its fields of the
// system statistics samples.
#pragma once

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

void ZkduResetCpuClass();
void ZkduResetDiskClass();
void ZkduResetMachineClass();
// Forgets every class's slots, previous readings and peak baselines, as at
// the start of the program (tests).
void ZkduResetMetricClasses();
