// A machine described by files, for tests of the Solaris layer and of the
// classes that read it: fill the fields, Write() the tree below a root, point
// the layer at it (SolSetRoot), change figures and Write() again.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace vtest {

struct FixtureCpu {
    int id = 0;
    uint64_t user = 0, nice = 0, system = 0, idle = 0, iowait = 0, irq = 0, softirq = 0, steal = 0;
    bool online = true;
    int mhz = 0;   // 0: no clock line
};

struct FixtureDisk {
    std::string device;       // "sda"
    std::string driver = "sd";
    bool node = true;         // a dev/<device> node exists
    uint64_t reads = 0, sectors_read = 0, writes = 0, sectors_written = 0;
    uint64_t in_flight = 0, io_ms = 0, weighted_ms = 0;
};

struct FixtureNic {
    std::string name;         // "eth0"
    std::string driver;       // "" for a virtual interface
    bool loopback = false;
    long speed_mbs = -1;      // -1: no speed file
    uint64_t rx_bytes = 0, rx_packets = 0, rx_errs = 0, rx_drop = 0, multicast = 0;
    uint64_t tx_bytes = 0, tx_packets = 0, tx_errs = 0, tx_drop = 0, colls = 0;
};

struct FixtureMount {
    std::string special, mountp, fstype, options = "rw";
    uint64_t frsize = 4096, blocks = 0, bfree = 0, bavail = 0, files = 0, ffree = 0, favail = 0;
    std::string error;        // "EACCES" etc.: statvfs fails so
};

struct FixtureProcess {
    int pid = 0;
    std::string name;
    char state = 'S';
    int ppid = 1;
    unsigned uid = 0, euid = 0, gid = 0, egid = 0;
    std::string cmdline;      // words separated by blanks; "" for none
    uint64_t utime = 0, stime = 0, minflt = 0, majflt = 0;   // ticks, counts
    uint64_t start_ticks = 0, vsize_kb = 0, rss_kb = 0;
    int threads = 1, nice = 0, priority = 20, processor = 0;
    uint64_t rchar = 0, wchar = 0, syscr = 0, syscw = 0, read_bytes = 0, write_bytes = 0;
    uint64_t voluntary = 0, involuntary = 0;
    bool io_readable = true;
};

// The last account of a process that ended, as the exit accounting gives it
// (microseconds of CPU and of life, counts and bytes as the kernel keeps them).
struct FixtureExit {
    int pid = 0, ppid = 1;
    unsigned uid = 0, gid = 0;
    std::string name;
    uint64_t start_ticks = 0, life_us = 0, utime_us = 0, stime_us = 0, minflt = 0, majflt = 0;
    uint64_t rchar = 0, wchar = 0, syscr = 0, syscw = 0, read_bytes = 0, write_bytes = 0;
    uint64_t blkio = 0;   // its waits for disk transfers (delay accounting); 0 none counted
    uint64_t taken_us = 0;   // when the account was taken, microseconds since boot; 0 not known
};

class SolarisMachine {
  public:
    explicit SolarisMachine(std::string root);

    // Writes the whole tree anew; processes no longer listed disappear.
    void Write() const;
    // The exit accounting of the tree: proc/exitacct, which the layer reads
    // and empties. Without it the accounting cannot be opened.
    void OpenExitAccounting() const;
    // A process ends: it leaves `processes` and the tree, and its last
    // account joins proc/exitacct.
    void End(const FixtureExit &account);
    const std::string &root() const { return root_; }

    std::vector<FixtureCpu> cpus;
    uint64_t ctxt = 0, intr = 0, forks = 0, running = 1, blocked = 0, btime = 1700000000;
    double uptime = 1000.0;
    double loads[3] = {0, 0, 0};
    std::map<std::string, uint64_t> vmstat;       // name -> value of proc/vmstat
    std::map<std::string, uint64_t> meminfo_kb;   // name -> KB of proc/meminfo
    std::vector<FixtureDisk> disks;
    std::vector<FixtureNic> nics;
    std::map<std::string, int64_t> snmp;          // "Tcp.InSegs" -> value (snmp and netstat groups)
    std::vector<FixtureMount> mounts;
    std::vector<FixtureProcess> processes;

  private:
    std::string root_;
};

}  // namespace vtest
