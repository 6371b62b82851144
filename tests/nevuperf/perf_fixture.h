// Collector series and runs of the built nevuperf for the summary tests.
#pragma once

#include <ctime>
#include <string>
#include <vector>

#include "test_support.h"
#include "zkd_fixture.h"

namespace perftest {

struct Proc {
    int pid;
    std::string command;
    std::string user;
    double cpu_seconds;       // user and system time together
    int block_in = 0;         // per interval
    int block_out = 0;
};

struct Interval {
    std::time_t when;
    int busy_percent = 50;    // of the system-statistics record
    bool machines = true;     // per-processor records
    std::vector<Proc> procs;
};

// A Solaris x86 series (wqhsx_) of the intervals, 60-second dumps unless
// told, two processors, 1024 MB, one disk and two file systems.
std::string WriteSolaris(const vtest::TempDir &dir, const std::vector<Interval> &intervals, int interval = 60,
                         const std::string &name = "wqhsx_alpha_2026Dec01.zkd-1");

// Runs nevuperf on the data file over the period into dir/out.perf.
struct PerfRun {
    vtest::RunResult result;
    std::string perf;         // the summary file ("" when none)
    bool exists = false;
};
PerfRun RunPerf(const vtest::TempDir &dir, const std::string &data, const std::string &begin,
                const std::string &end, std::vector<std::string> extra = {});

// The lines of a text.
std::vector<std::string> Lines(const std::string &text);
// The lines whose record code is one of the codes (the six head lines and
// DATA_END are kept with code 0).
std::vector<std::string> LinesWith(const std::string &text, const std::vector<int> &codes);
// The record codes of the lines of slot i's block (after its 110 line up to
// the next 110 line or the closing records).
std::vector<int> SlotCodes(const std::string &text, int slot);

}  // namespace perftest

namespace perftest {

// A Linux series (wqhl_) of `count` dumps a minute apart from 10:01 on
// 1 Dec 2026: system CPU, two processors, a process.
std::string WriteLinux(const vtest::TempDir &dir, int count);
// An ESX series (wqhv_) of `count` dumps a minute apart from 10:01 on 1 Dec
// 2026: a processor, a guest "vm-a" and a host record.
std::string WriteEsx(const vtest::TempDir &dir, int count);

}  // namespace perftest

namespace perftest {

// A series of the AIX ("wqha_"), HP-UX ("wqhh_") or Tru64 ("wqh_") collector:
// `count` dumps a minute apart from 10:01 on 1 Dec 2026, two processors.
std::string WriteUnix(const vtest::TempDir &dir, const std::string &prefix, int count);

}  // namespace perftest
