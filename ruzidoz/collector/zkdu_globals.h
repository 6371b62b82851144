// The collector's globals that the loop sets and every class reads, and the
// clock the collector takes its times from.
#pragma once

#include <cstdint>
#include <ctime>

#include "zkdu_start.h"

extern dc_cmdline cmdline;       // the collector's settings record
// 0 in tezo_ruzidoz_kmem, which runs without process privileges and reads
// kernel memory instead; 1 in tezo_ruzidoz.
extern int zkdu_privileged;
// The privilege calls, which the kernel-memory build leaves out.
void ZkduPrivInit();
int ZkduPrivOn();
int ZkduPrivOff();

extern std::time_t timestamp;    // time of the current dump
extern struct tm *t;             // local time of `timestamp`
extern std::int32_t ninterval;   // dumps since start; the first dump makes it 1
extern std::int32_t FirstPass;   // 1 until the first dump is done
// The intervals in ticks of 0.1 s; the activities keep their deadlines on
// the monotonic clock (zkdu_loop.h).
extern std::int32_t scan_intvl;  // process scan interval, ticks
extern std::int32_t peak_intvl;  // peak scan interval, ticks; 0 no peak scans
extern std::int32_t dump_intvl;  // dump interval, ticks
extern std::int32_t scan_rate_altered;
// Set by the loop for a process scan after which the next scan comes before
// the next dump: that scan may take an idle process's figures from its last
// whole reading (its figures are not written before a later scan reads them).
extern bool scan_before_scan;
extern std::int32_t verbose_flag;
extern std::int32_t maxCpu;
extern std::int32_t lock_db;
extern std::int32_t retain_days;
extern std::time_t end_time;     // 0: no end
extern std::int32_t have_kmem;
extern std::int32_t have_kstat_net;
extern std::int32_t event_flag;

// Copies the settings into the globals above (the rates as tick counts).
void ZkduApplySettings(const dc_cmdline &cmd);

// The collector's clock: time(nullptr) unless a test put another in place
// (null restores the system clock).
using ZkduClock = std::time_t (*)();
void ZkduSetClock(ZkduClock clock);
std::time_t ZkduNow();

// The monotonic clock the scans and dumps keep their deadlines on, in
// nanoseconds: CLOCK_MONOTONIC unless a test put another in place (null
// restores it).
using ZkduMonotonic = std::int64_t (*)();
void ZkduSetMonotonicClock(ZkduMonotonic clock);
std::int64_t ZkduMonotonicNow();
// Whether it is the system's (not a test's).
bool ZkduMonotonicIsSystem();
