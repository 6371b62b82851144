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

void ZkduResetCpuClass();
void ZkduResetMachineClass();
// Forgets every class's slots, previous readings and peak baselines, as at
// the start of the program (tests).
void ZkduResetMetricClasses();
