// Times the statistics layer on this machine: a whole chain walk (open,
// read every entry, close) as a collector dump makes it, and a scan of every
// process's three records as the process class makes it. --smoke runs each
// once and fails when nothing could be read.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "sol_platform.h"

namespace {

using Clock = std::chrono::steady_clock;

// Entries read in one walk, or -1 when the chain cannot be opened.
int WalkChain() {
    kstat_ctl_t *kc = kstat_open();
    if (!kc) return -1;
    int read = 0;
    for (kstat_t *ks = kc->kc_chain; ks; ks = ks->ks_next)
        if (kstat_read(kc, ks, nullptr) != -1) ++read;
    kstat_close(kc);
    return read;
}

// Processes whose figures were read inside the bounds of one scan, as the
// collector's process class reads the processes it knows (information and
// usage without the ids and the argument list); with `reuse_idle`, as its
// scans between dumps read them (a process that has not run since the
// previous scan answered from that scan's reading).
int ScanProcessesWith(bool reuse_idle) {
    std::vector<pid_t> pids;
    if (sol_list_pids(pids) != 0) return -1;
    int read = 0;
    SolProcScanBegin(reuse_idle);
    for (const pid_t pid : pids) {
        psinfo_t info{};
        prusage_t usage{};
        if (sol_read_figures(pid, &info, &usage) == 0) ++read;
    }
    SolProcScanEnd();
    return read;
}

int ScanProcesses() { return ScanProcessesWith(false); }
int ScanIdleFromLast() { return ScanProcessesWith(true); }

// CPU seconds (user and system) this process has used.
double CpuSeconds() {
    rusage use{};
    getrusage(RUSAGE_SELF, &use);
    return static_cast<double>(use.ru_utime.tv_sec + use.ru_stime.tv_sec) +
           static_cast<double>(use.ru_utime.tv_usec + use.ru_stime.tv_usec) * 1e-6;
}

template <typename Step>
double MillisecondsPerRun(Step step, int runs, int &result) {
    const auto start = Clock::now();
    for (int i = 0; i < runs; ++i) result = step();
    const std::chrono::duration<double, std::milli> spent = Clock::now() - start;
    return spent.count() / runs;
}

}  // namespace

int main(int argc, char **argv) {
    const bool smoke = argc > 1 && std::strcmp(argv[1], "--smoke") == 0;
    const int runs = smoke ? 1 : 200;
    int entries = 0, processes = 0;
    const double walk = MillisecondsPerRun(WalkChain, runs, entries);
    const int scans = smoke ? 1 : 50;
    // Back to back, so that most processes have not run since the scan
    // before: the least a scan between dumps costs.
    int reused = 0;
    const double idle_cpu0 = CpuSeconds();
    const double idle_scan = MillisecondsPerRun(ScanIdleFromLast, scans, reused);
    const double idle_cpu = (CpuSeconds() - idle_cpu0) / scans;
    const double cpu0 = CpuSeconds();
    const double scan = MillisecondsPerRun(ScanProcesses, scans, processes);
    const double cpu = (CpuSeconds() - cpu0) / scans;
    std::printf("chain walk: %d entries, %.3f ms\n", entries, walk);
    std::printf("process scan, idle processes from the scan before: %d processes, %.3f ms, %.3f ms of CPU\n", reused,
                idle_scan, idle_cpu * 1e3);
    std::printf("process scan: %d processes, %.3f ms, %.3f ms of CPU (%.2f %% of a core at a 2-second scan)\n",
                processes, scan, cpu * 1e3, cpu / 2.0 * 100.0);
    return entries > 0 && processes > 0 ? 0 : 1;
}
