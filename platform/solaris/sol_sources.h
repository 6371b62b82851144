// The Linux files behind the statistics layer, read and parsed (internal to
// the layer). Every path is an absolute system path taken below the root.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "sol_kstat.h"

namespace solsrc {

// Reads a whole file at a path as given; false with errno set.
bool ReadFileAt(const std::string &path, std::string &text);
// Reads a whole file below the root; false with errno set.
bool ReadText(const char *absolute, std::string &text);
// The first line of a small file below the root, without its line end.
bool ReadLine(const std::string &absolute, std::string &line);

// Seconds since boot (proc/uptime); false when it cannot be read.
bool Uptime(double &seconds);

// proc/stat.
struct CpuTicks {
    int id = 0;
    uint64_t user = 0, nice = 0, system = 0, idle = 0, iowait = 0, irq = 0, softirq = 0, steal = 0;
};
struct ProcStat {
    std::vector<CpuTicks> cpus;   // the "cpuN" lines in file order
    uint64_t ctxt = 0, intr = 0, processes = 0, running = 0, blocked = 0, btime = 0;
};
bool ReadProcStat(ProcStat &stat);

// "name value" lines: proc/vmstat; "Name: value kB" lines: proc/meminfo.
std::map<std::string, uint64_t> ReadVmstat();
std::map<std::string, uint64_t> ReadMeminfoKb();

// The page size of the machine described (4096 on a fixture tree).
long PageSize();

// Whole disks: the block devices of sys/block with a line in
// proc/diskstats, loop and RAM disks left out, in a stable order.
struct DiskSource {
    std::string device;   // kernel name, "sda"
    std::string module;   // driver, "sd"
    int instance = 0;     // its number among the disks of that driver
    std::string name;     // module and instance, "sd0"
};
std::vector<DiskSource> ListDisks();
// The counters of one disk; false when the disk has no line any more.
bool ReadDiskIo(const std::string &device, hrtime_t now, kstat_io_t &io);
// Read and write operations of all whole disks.
void DiskOperationTotals(uint64_t &reads, uint64_t &writes);

// Network interfaces of proc/net/dev in file order.
struct NetSource {
    std::string name;     // interface name, "eth0"
    std::string module;   // driver, or "lo" for a loopback interface
    int instance = 0;     // the digits that end the name, else 0
};
std::vector<NetSource> ListInterfaces();

// The statistics of a named entry, in order.
using NamedList = std::vector<kstat_named_t>;
bool ReadInterface(const std::string &name, NamedList &stats);
// Groups "tcp", "ip", "udp", "icmp" of the protocol statistics.
bool ReadMib(const std::string &group, NamedList &stats);

// What threads read and wrote: characters, calls, bytes of storage.
struct ThreadIo {
    uint64_t rchar = 0, wchar = 0, syscr = 0, syscw = 0, rbytes = 0, wbytes = 0;
    bool operator==(const ThreadIo &) const = default;
    ThreadIo &operator+=(const ThreadIo &io) {
        rchar += io.rchar;
        wchar += io.wchar;
        syscr += io.syscr;
        syscw += io.syscw;
        rbytes += io.rbytes;
        wbytes += io.wbytes;
        return *this;
    }
};
// The I/O of the threads of a live process that ended while the exit
// accounting was open (sol_exitacct.cpp); false when none is known.
bool EndedThreadsIo(pid_t pid, ThreadIo &io);

// The last path component of a link's target below the root ("" if none).
std::string LinkBase(const std::string &absolute);

}  // namespace solsrc
