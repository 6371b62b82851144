// The sampling classes beyond the CPU class: their sample records, counter
// tables and info operations.
#pragma once

#include <cstdint>
#include <vector>

#include "rta_agent.h"
#include "sol_platform.h"

// A copy of a counter table for one instance, each path made from the
// format with the instance first (for example "%s->%s", "sd0").
std::vector<CounterEntry> RtaInstanceTable(const CounterEntry *table, const char *format, const char *instance);
std::vector<CounterEntry> RtaInstanceTable(const CounterEntry *table, const char *format, int instance);

// The shares of processor time (percent) of four tick counts: idle, user,
// kernel, wait; a total of 0 counts as 1, the utilization (user + system)
// is kept within 0 and 100.
struct CpuShares {
    double utilization, user, system, idle, wait;
};
void RtaTickShares(const double ticks[4], CpuShares &shares);

// ---- Disk --------------------------------------------------------------------

struct DiskSnapshot {
    char name[32];
    uint64_t nread, nwritten;
    uint32_t reads, writes;
    uint32_t wcnt, rcnt;
};

struct dskrcd {
    char name[32];
    double total_operations;
    double total_transfers;   // bytes
    int32_t waiting_elements;
    int32_t run_state_elements;
};

extern CounterEntry DiskCounters[];
int DISK_FIELDS();
int GetDiskClassInfo(RtdcBuffers &buffers, int header_pass, int verbose);
// One disk's record from the differences of the interval and the present
// queue lengths.
void PerfDisk(const DiskSnapshot &difference, const DiskSnapshot &now, dskrcd *record);
void RtaResetDiskClass();

// ---- System metric -----------------------------------------------------------

struct rtm_record {
    char system_memory[32];   // the total in MB, "%7.0f"
    double memory_utilization;
    double free_memory;       // MB
    double used_memory;       // MB
    double paging_total;
    double major_faults;
    double cow_faults;
    double zfod_faults;
    double protection_faults;
    double softlock_faults;
    double kernel_faults;
    double hat_faults;
    double as_faults;
    double paging_io;
};

// The sums of one pass: paging counters (major, cow, protection, soft lock,
// kernel, zfod, hat, as, page-ins, page-outs), the average free pages and
// the page size.
struct MetricSums {
    double counters[10];
    int64_t free_pages;
    long page_size;
};

extern rtm_record rtm;
extern int64_t phymem;   // KB
extern CounterEntry MetricCounters[];
int METRIC_FIELDS();
int GetConfigInfo();
int GetMetricClassInfo(RtdcBuffers &buffers, int header_pass, int verbose);
int PerfMetric(const MetricSums *sums, rtm_record *record);
void RtaResetMetricClass();

// ---- Machine (per processor) -----------------------------------------------------

struct CpuSnapshot {
    int id;
    int clock;   // MHz
    uint32_t ticks[4];   // idle, user, kernel, wait
};

struct rtemp_record {
    int32_t id;
    double utilization, user, system, idle, wait;
    int32_t clock;
};

extern CounterEntry MachineCounters[];
int MAC_FIELDS();
int GetMachineClassInfo(RtdcBuffers &buffers, int header_pass, int verbose);
int PerfMachine(const CpuSnapshot &difference, rtemp_record *record);
void RtaResetMachineClass();

// ---- Network -----------------------------------------------------------------

// The MIB-II values the class keeps (low 32 bits), and which protocols
// (tcp, ip, udp) were read.
struct NetMibRecord {
    uint32_t tcpCurrEstab, tcpActiveOpens, tcpPassiveOpens, tcpAttemptFails, tcpEstabResets;
    uint32_t tcpOutDataSegs, tcpOutDataBytes, tcpRetransSegs, tcpOutAck, tcpOutUrg;
    uint32_t tcpInAckSegs, tcpInDupAck, tcpInInorderSegs, tcpInInorderBytes, tcpInUnorderSegs, tcpInUnorderBytes;
    uint32_t tcpInDupSegs, tcpInDupBytes, tcpInPartDupBytes, tcpInPastWinBytes;
    uint32_t ipInReceives, ipInHdrErrors, ipInAddrErrors, ipForwDatagrams, ipInUnknownProtos, ipInDiscards;
    uint32_t ipInDelivers, ipOutRequests, ipOutDiscards;
    uint32_t udpInDatagrams, udpOutDatagrams;
    bool valid[3];
};

extern uint64_t rtn[31];
extern CounterEntry NetCounters[];
int NET_FIELDS();
int GetNetClassInfo(RtdcBuffers &buffers, int header_pass, int verbose);
// The 31 values of the interval; a protocol missing from either record
// reports 0 for its rows.
int PerfNet(const NetMibRecord &now, const NetMibRecord &before, uint64_t *values);
void RtaResetNetClass();

// ---- File systems ----------------------------------------------------------------

struct fsrcd {
    char name[64];       // the mount point (cut to the room)
    double space_used;   // %
    double available;    // KB
    double used;         // KB
    double total;        // KB
};

extern CounterEntry FsCounters[];
int FS_FIELDS();
int GetFsStatClassInfo(RtdcBuffers &buffers, int header_pass, int verbose);
void RtaResetFsClass();

// Drops the alert definitions on the leaves below a tree path.
void RtaDropExpdefsUnder(const char *path);

// ---- Processes -----------------------------------------------------------------

struct ProcessInfo {
    int32_t state;   // 0 living, 3 seen as a zombie, 4 zombie reported
    int64_t utime_s, utime_ns, stime_s, stime_ns, ttime_s, ttime_ns;
    uint64_t minf, majf, ioch, sysc, nswap, oublk, inblk;
    double user_cpu, sys_cpu, trap_secs, cpu_secs, pct_cpu;
    int32_t pid, euid, ppid, priority;
    int64_t rss;   // KB
    long start;    // start time: a pid met with another is another process
    char image[256];
    char user[64];
    char tty[16];
};

// One process of the table: its record (the tree's sample record), its
// previous report (null before the first) and whether the scan met it.
struct ProcListEntry {
    ProcessInfo record;
    ProcessInfo *previous;
    int found;
};

extern CounterEntry ProcessCounters[];
int PROC_FIELDS();
int GetProcessClassInfo(RtdcBuffers &buffers, int header_pass, int verbose);
const char *GetImageName(const char *args, char *name, std::size_t room);
int RemoveProcessFromTree(const char *image, int pid);
void RtaResetProcessClass();
void NewProcessInfo(ProcessInfo *record, const psinfo_t &ps, int header_pass, RtdcBuffers &buffers);
