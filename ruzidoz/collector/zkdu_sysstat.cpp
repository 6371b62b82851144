/*
 * Keeps the system-wide figures in two samples, the current one set during a dump and the peak one
 * raised between dumps, and writes them out as records. The metric classes fill both through
 * SysStatSet and SysStatRaisePeak, so GetSysStatInfo gives this dump's figures only when it runs
 * after them. Field numbers start at 1 and are stored one place lower.
 */
#include "zkdu_sysstat.h"

#include <sys/types.h>

#include <cstdio>
#include <vector>

#include "sol_platform.h"
#include "zkd_writer.h"
#include "zkdu_file.h"
#include "zkdu_globals.h"
#include "zkdu_log.h"

SysStatSample current_sysstat{};
SysStatSample peak_sysstat{};

namespace {

SysStatSource sysstat_source = nullptr;

}  // namespace

void SysStatSetSource(SysStatSource source) { sysstat_source = source; }

void SysStatSet(int field, std::int64_t value) {
    if (field >= 1 && field <= 8) current_sysstat.values[field - 1] = value;
}

void SysStatRaisePeak(int field, std::int64_t value) {
    if (field >= 1 && field <= 8 && value > peak_sysstat.values[field - 1]) peak_sysstat.values[field - 1] = value;
}

int GetSysStatInfo(int verbose, int first_pass) {
    if (verbose) {
        WriteToLog("--------------------------------------------\n", 1);
        WriteToLog("sysstat statistics...\n", 1);
        WriteToLog("--------------------------------------------\n", 1);
    }
    // The first pass ends no interval, so it writes no record and leaves the peaks standing.
    if (first_pass) return 1;
    if (sysstat_source) sysstat_source(&current_sysstat);
    const std::int64_t *cur = current_sysstat.values;
    const std::int64_t *peak = peak_sysstat.values;
    if (cmdline.verbose) {
        // Busy over total ticks: 150 of 600 give 25.0, and a total of 0 gives 0.0 instead of a
        // division by zero.
        const double avg = cur[1] > 0 ? 100.0 * static_cast<double>(cur[0]) / static_cast<double>(cur[1]) : 0.0;
        const double peak_util =
            peak[1] > 0 ? 100.0 * static_cast<double>(peak[0]) / static_cast<double>(peak[1]) : 0.0;
        ZkduLog(1, "SysStat CPU util  avg %f    peak %f\n", avg, peak_util);
        const double io = cmdline.write_rate > 0 ? static_cast<double>(cur[3]) / cmdline.write_rate : 0.0;
        ZkduLog(1, "SysStat IO rate   avg %f    peak %d\n", io, static_cast<int>(peak[3]));
        ZkduLog(1, "SysStat Process   avg %d    peak %d\n", static_cast<int>(cur[7]), static_cast<int>(peak[7]));
    }
    // A failed write is logged once for its dump by the record writer.
    ZkduWriteDataRecord(16, &current_sysstat, SysStatClass);
    if (peak_intvl > 0) {
        ZkduWriteDataRecord(26, &peak_sysstat, SysStatClass);
        // Cleared only after the record is written, so that each peak belongs to one interval.
        peak_sysstat = SysStatSample{};
    }
    return 1;
}

int WriteSysStatHeaderRecord(int id) { return ZkduWriteHeaderRecord(id, SysStatClass); }

int WriteSysStatScaleRecord(int id) { return ZkduWriteScaleRecord(id, SysStatClass); }
