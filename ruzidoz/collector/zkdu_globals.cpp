/*
 * Holds the state shared by the collector's loop and classes, with starting values that stand
 * until ZkduApplySettings copies the settings over them. It also routes the privilege calls and
 * both clocks through switches, so callers need not know which build or clock is in use.
 */
#include "zkdu_globals.h"

#include <time.h>

#include "zkdu_kernel.h"

dc_cmdline cmdline;
int zkdu_privileged = 1;

void ZkduPrivInit() {
    if (zkdu_privileged) priv_init();
}
// Without privileges the call does nothing and returns 0.
int ZkduPrivOn() { return zkdu_privileged ? priv_on() : 0; }
int ZkduPrivOff() { return zkdu_privileged ? priv_off() : 0; }

std::time_t timestamp = 0;
struct tm *t = nullptr;
std::int32_t ninterval = 0;
std::int32_t FirstPass = 1;
std::int32_t scan_intvl = 20;
std::int32_t peak_intvl = 20;
std::int32_t dump_intvl = 1200;
bool scan_before_scan = false;
std::int32_t scan_rate_altered = 0;
std::int32_t verbose_flag = 0;
std::int32_t maxCpu = 101;
std::int32_t lock_db = 1;
std::int32_t retain_days = 0;
std::time_t end_time = 0;
std::int32_t have_kmem = 0;
std::int32_t have_kstat_net = 1;
std::int32_t event_flag = 0;

namespace {
ZkduClock globals_clock = nullptr;
ZkduMonotonic globals_monotonic = nullptr;
}

void ZkduApplySettings(const dc_cmdline &cmd) {
    lock_db = cmd.lock;
    retain_days = cmd.retain;
    verbose_flag = cmd.verbose;
    maxCpu = cmd.max_cpu;
    end_time = cmd.end_time_given ? cmd.end_time : 0;
    // Integer division drops part of a tick: a scan rate of 2050 gives 20 ticks, the same as 2000.
    // A write rate of 120 gives 1200.
    scan_intvl = cmd.scan_rate / 100;
    peak_intvl = cmd.peak_rate / 100;
    dump_intvl = cmd.write_rate * 10;
}

void ZkduSetClock(ZkduClock clock) { globals_clock = clock; }

std::time_t ZkduNow() { return globals_clock ? globals_clock() : std::time(nullptr); }

void ZkduSetMonotonicClock(ZkduMonotonic clock) { globals_monotonic = clock; }

bool ZkduMonotonicIsSystem() { return globals_monotonic == nullptr; }

std::int64_t ZkduMonotonicNow() {
    if (globals_monotonic) return globals_monotonic();
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // The seconds are widened before multiplying, so the product is computed in 64 bits.
    return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}
