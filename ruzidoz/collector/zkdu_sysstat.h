// The system statistics class: eight figures that the other classes fill
// during a dump (current) and raise between dumps (peak).
#pragma once

#include <cstdint>

#include "zkd_samples.h"

extern SysStatSample current_sysstat;
extern SysStatSample peak_sysstat;

// Field numbers 1 to 8 of the sample.
enum : int {
    SYSSTAT_BUSY_TICKS = 1,
    SYSSTAT_TOTAL_TICKS,
    SYSSTAT_LOAD_AVERAGE,
    SYSSTAT_DISK_OPS,
    SYSSTAT_FAULTS,
    SYSSTAT_PAGING_OPS,
    SYSSTAT_FREE_PAGES,
    SYSSTAT_PROCESSES,
};

// Sets a current field; raises a peak field only on a greater value.
void SysStatSet(int field, std::int64_t value);
void SysStatRaisePeak(int field, std::int64_t value);

// The figures no class of this build fills yet: a function that fills
// them into the current sample before it is written (null, the default:
// none; every figure has its class now).
using SysStatSource = void (*)(SysStatSample *sample);
void SysStatSetSource(SysStatSource source);

int GetSysStatInfo(int verbose, int first_pass);
int WriteSysStatHeaderRecord(int id);
int WriteSysStatScaleRecord(int id);
