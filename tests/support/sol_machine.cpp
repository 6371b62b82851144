/*
 * Turns the figures held in a machine's public fields into the proc, sys and dev files of a Linux
 * system below a root folder. Write() goes through CPUs, memory, disks, interfaces, protocol
 * counters, mounts and processes in turn, so changed fields reach the tree only at the next
 * Write(). Things that have left the lists must leave the tree too, which is why some folders are
 * emptied first and process folders are swept last. End() builds on Write() and adds a record to
 * proc/exitacct, a file that Write() itself leaves alone.
 */
#include "sol_machine.h"

#include <cctype>
#include <filesystem>
#include <set>
#include <sstream>

#include "test_support.h"

namespace vtest {

namespace {

namespace fs = std::filesystem;

// The old link goes first, because creating a link over an existing one fails. The target is
// stored as given, so a relative one is resolved from the folder that holds the link.
void MachineLink(const std::string &target, const std::string &link) {
    std::error_code ignored;
    fs::remove(link, ignored);
    fs::create_directories(fs::path(link).parent_path());
    fs::create_directory_symlink(target, link);
}

// Mount table texts escape blanks as \040.
std::string MachineEscape(const std::string &text) {
    std::string out;
    for (const char c : text) out += c == ' ' ? std::string("\\040") : std::string(1, c);
    return out;
}

}  // namespace

SolarisMachine::SolarisMachine(std::string root) : root_(std::move(root)) {
    // The default is a machine with 4 GB of memory and no swap; tests may overwrite or add entries
    // before Write().
    meminfo_kb = {{"MemTotal", 4194304}, {"MemFree", 1048576}, {"MemAvailable", 2097152},
                  {"SwapTotal", 0}, {"SwapFree", 0}};
}

void SolarisMachine::Write() const {
    const std::string &r = root_;
    for (const char *sub : {"/proc/net", "/sys/block", "/sys/class/net", "/sys/devices/system/cpu", "/dev",
                            "/sys/bus/drivers"})
        fs::create_directories(r + sub);

    std::ostringstream stat, cpuinfo;
    // The summary line is the sum over all CPUs, offline ones included: two CPUs with user 100 and
    // 50 give 150.
    FixtureCpu all;
    for (const auto &c : cpus) {
        all.user += c.user, all.nice += c.nice, all.system += c.system, all.idle += c.idle;
        all.iowait += c.iowait, all.irq += c.irq, all.softirq += c.softirq, all.steal += c.steal;
    }
    // Columns stand in the kernel's order; the two zeros at the end are the guest times, which the
    // fixture does not model.
    const auto line = [](std::ostringstream &out, const std::string &key, const FixtureCpu &c) {
        out << key << ' ' << c.user << ' ' << c.nice << ' ' << c.system << ' ' << c.idle << ' ' << c.iowait << ' '
            << c.irq << ' ' << c.softirq << ' ' << c.steal << " 0 0\n";
    };
    // The blank in the key yields the two blanks that the kernel puts after "cpu" on the summary
    // line.
    line(stat, "cpu ", all);
    for (const auto &c : cpus) {
        // An offline CPU has no line of its own in proc/stat but keeps its folder, where the
        // online file says 0. CPU 0 gets no online file, as on machines whose boot CPU cannot be
        // switched off.
        if (c.online) line(stat, "cpu" + std::to_string(c.id), c);
        const std::string dir = r + "/sys/devices/system/cpu/cpu" + std::to_string(c.id);
        fs::create_directories(dir);
        if (c.id != 0) WriteFile(dir + "/online", c.online ? "1\n" : "0\n");
        cpuinfo << "processor\t: " << c.id << "\n";
        if (c.mhz > 0) cpuinfo << "cpu MHz\t\t: " << c.mhz << ".000\n";
        cpuinfo << "\n";
    }
    stat << "intr " << intr << " 0 0\nctxt " << ctxt << "\nbtime " << btime << "\nprocesses " << forks
         << "\nprocs_running " << running << "\nprocs_blocked " << blocked << "\n";
    WriteFile(r + "/proc/stat", stat.str());
    WriteFile(r + "/proc/cpuinfo", cpuinfo.str());
    std::ostringstream up;
    // Two fixed decimals, as the kernel prints them: 1000 becomes "1000.00". The second column,
    // the idle time, simply repeats the uptime.
    up.precision(2);
    up << std::fixed << uptime << ' ' << uptime << '\n';
    WriteFile(r + "/proc/uptime", up.str());
    std::ostringstream load;
    load << loads[0] << ' ' << loads[1] << ' ' << loads[2] << " 1/100 1\n";
    WriteFile(r + "/proc/loadavg", load.str());
    std::ostringstream vm, mem;
    for (const auto &[name, value] : vmstat) vm << name << ' ' << value << '\n';
    for (const auto &[name, kb] : meminfo_kb) mem << name << ":  " << kb << " kB\n";
    WriteFile(r + "/proc/vmstat", vm.str());
    WriteFile(r + "/proc/meminfo", mem.str());

    std::ostringstream diskstats;
    // Emptied so that a disk dropped from the list since the last Write() does not linger.
    fs::remove_all(r + "/sys/block");
    fs::create_directories(r + "/sys/block");
    int minor = 0;
    for (const auto &d : disks) {
        // The zeros between the figures are merged requests and the milliseconds spent reading and
        // writing. The minor number only counts the disks up, in list order.
        diskstats << "   8 " << minor++ << ' ' << d.device << ' ' << d.reads << " 0 " << d.sectors_read << " 0 "
                  << d.writes << " 0 " << d.sectors_written << " 0 " << d.in_flight << ' ' << d.io_ms << ' '
                  << d.weighted_ms << " 0 0 0 0\n";
        fs::create_directories(r + "/sys/block/" + d.device + "/device");
        fs::create_directories(r + "/sys/bus/drivers/" + d.driver);
        // The link sits in sys/block/<device>/device, so three steps up lead to sys. The driver's
        // name can be read from the last part of the target.
        MachineLink("../../../bus/drivers/" + d.driver, r + "/sys/block/" + d.device + "/device/driver");
        std::error_code ignored;
        if (d.node) WriteFile(r + "/dev/" + d.device, "");
        else fs::remove(r + "/dev/" + d.device, ignored);
    }
    WriteFile(r + "/proc/diskstats", diskstats.str());

    std::ostringstream dev;
    dev << "Inter-|   Receive |  Transmit\n face |bytes packets errs drop fifo frame compressed multicast|bytes "
           "packets errs drop fifo colls carrier compressed\n";
    fs::remove_all(r + "/sys/class/net");
    for (const auto &n : nics) {
        // The order follows the header above: three zeros for fifo, frame and compressed stand
        // before multicast, and on the sending side one zero for fifo stands before colls.
        dev << n.name << ": " << n.rx_bytes << ' ' << n.rx_packets << ' ' << n.rx_errs << ' ' << n.rx_drop
            << " 0 0 0 " << n.multicast << ' ' << n.tx_bytes << ' ' << n.tx_packets << ' ' << n.tx_errs << ' '
            << n.tx_drop << " 0 " << n.colls << " 0 0\n";
        const std::string dir = r + "/sys/class/net/" + n.name;
        fs::create_directories(dir);
        // Optional files are left out rather than written empty, so a reader meets the same
        // absence as on a real system: no speed file for -1, no device folder without a driver.
        if (n.loopback) WriteFile(dir + "/type", "772\n");
        if (n.speed_mbs >= 0) WriteFile(dir + "/speed", std::to_string(n.speed_mbs) + "\n");
        if (!n.driver.empty()) {
            fs::create_directories(r + "/sys/bus/drivers/" + n.driver);
            fs::create_directories(dir + "/device");
            MachineLink("../../../../bus/drivers/" + n.driver, dir + "/device/driver");
        }
    }
    WriteFile(r + "/proc/net/dev", dev.str());

    // Protocol counters: a line of names and a line of values per group.
    std::map<std::string, std::vector<std::pair<std::string, int64_t>>> groups;
    // "Tcp.InSegs" is cut at its first dot into group "Tcp" and name "InSegs"; a key without a dot
    // is skipped.
    for (const auto &[key, value] : snmp) {
        const auto dot = key.find('.');
        if (dot != std::string::npos) groups[key.substr(0, dot)].emplace_back(key.substr(dot + 1), value);
    }
    std::ostringstream snmp_file, netstat_file;
    for (const auto &[group, values] : groups) {
        // The kernel keeps the two extended groups in proc/net/netstat and the others in
        // proc/net/snmp. Names and values come from the same vector, so the nth value belongs to
        // the nth name.
        std::ostringstream &out = group == "TcpExt" || group == "IpExt" ? netstat_file : snmp_file;
        out << group << ':';
        for (const auto &v : values) out << ' ' << v.first;
        out << '\n' << group << ':';
        for (const auto &v : values) out << ' ' << v.second;
        out << '\n';
    }
    WriteFile(r + "/proc/net/snmp", snmp_file.str());
    WriteFile(r + "/proc/net/netstat", netstat_file.str());

    std::ostringstream mount_file, statvfs_file;
    for (const auto &m : mounts) {
        mount_file << MachineEscape(m.special) << ' ' << MachineEscape(m.mountp) << ' ' << m.fstype << ' '
                   << m.options << " 0 0\n";
        // This file stands in for the statvfs() call, which a folder tree cannot answer: per mount
        // point either the figures or "error" and the name of the errno.
        statvfs_file << MachineEscape(m.mountp) << ' ';
        if (!m.error.empty()) statvfs_file << "error " << m.error << '\n';
        else
            statvfs_file << m.frsize << ' ' << m.blocks << ' ' << m.bfree << ' ' << m.bavail << ' ' << m.files << ' '
                         << m.ffree << ' ' << m.favail << '\n';
    }
    WriteFile(r + "/proc/mounts", mount_file.str());
    WriteFile(r + "/proc/statvfs", statvfs_file.str());

    std::set<std::string> listed;
    for (const auto &p : processes) {
        const std::string dir = r + "/proc/" + std::to_string(p.pid);
        listed.insert(std::to_string(p.pid));
        fs::create_directories(dir);
        std::ostringstream s;
        // Positions matter here, since readers count the fields: utime and stime must be fields 14
        // and 15, start_ticks 22 and processor 39. The process is its own group and session
        // leader. Memory size is given in bytes but resident size in pages of 4 KB, so rss_kb 8192
        // is written as 2048.
        s << p.pid << " (" << p.name << ") " << p.state << ' ' << p.ppid << ' ' << p.pid << ' ' << p.pid << " 0 -1 0 "
          << p.minflt << " 0 " << p.majflt << " 0 " << p.utime << ' ' << p.stime << " 0 0 " << p.priority << ' '
          << p.nice << ' ' << p.threads << " 0 " << p.start_ticks << ' ' << p.vsize_kb * 1024 << ' '
          << p.rss_kb / 4 << " 0 0 0 0 0 0 0 0 0 0 0 0 0 0 " << p.processor << '\n';
        WriteFile(dir + "/stat", s.str());
        std::ostringstream status;
        status << "Name:\t" << p.name << "\nUid:\t" << p.uid << '\t' << p.euid << '\t' << p.euid << '\t' << p.euid
               << "\nGid:\t" << p.gid << '\t' << p.egid << '\t' << p.egid << '\t' << p.egid << '\n';
        // Without a size the Vm lines are missing altogether, as they are for kernel threads.
        if (p.vsize_kb > 0) status << "VmSize:\t" << p.vsize_kb << " kB\nVmRSS:\t" << p.rss_kb << " kB\n";
        status << "voluntary_ctxt_switches:\t" << p.voluntary << "\nnonvoluntary_ctxt_switches:\t" << p.involuntary
               << '\n';
        WriteFile(dir + "/status", status.str());
        // The kernel ends each argument with a NUL: "cron -f" becomes "cron", NUL, "-f", NUL. An
        // empty command line stays an empty file.
        std::string args = p.cmdline;
        for (char &c : args)
            if (c == ' ') c = '\0';
        if (!args.empty()) args += '\0';
        WriteFile(dir + "/cmdline", args);
        std::error_code ignored;
        if (p.io_readable) {
            std::ostringstream io;
            io << "rchar: " << p.rchar << "\nwchar: " << p.wchar << "\nsyscr: " << p.syscr << "\nsyscw: " << p.syscw
               << "\nread_bytes: " << p.read_bytes << "\nwrite_bytes: " << p.write_bytes << '\n';
            WriteFile(dir + "/io", io.str());
        } else {
            // A missing file plays the part of one that may not be read; it has to be removed in
            // case an earlier Write() made it.
            fs::remove(dir + "/io", ignored);
        }
    }
    // Folders of processes no longer listed go. Only names that begin with a digit are looked at,
    // so proc/net and the plain files stay.
    for (const auto &entry : fs::directory_iterator(r + "/proc")) {
        const std::string name = entry.path().filename().string();
        if (!name.empty() && std::isdigit(static_cast<unsigned char>(name[0])) && !listed.count(name))
            fs::remove_all(entry.path());
    }
}

// An existing file is kept as it is, so records not yet read survive a second call.
void SolarisMachine::OpenExitAccounting() const {
    fs::create_directories(root_ + "/proc");
    if (!FileExists(root_ + "/proc/exitacct")) WriteFile(root_ + "/proc/exitacct", "");
}

// The process leaves the tree before its record appears, so a reader that finds the record no
// longer finds the pid below proc. Processes are matched by pid alone; the other figures come from
// the account, not from the list.
void SolarisMachine::End(const FixtureExit &a) {
    std::erase_if(processes, [&a](const FixtureProcess &p) { return p.pid == a.pid; });
    Write();
    std::ostringstream line;
    line << a.pid << ' ' << a.ppid << ' ' << a.uid << ' ' << a.gid << ' ' << a.name << ' ' << a.start_ticks << ' '
         << a.life_us << ' ' << a.utime_us << ' ' << a.stime_us << ' ' << a.minflt << ' ' << a.majflt << ' ' << a.rchar
         << ' ' << a.wchar << ' ' << a.syscr << ' ' << a.syscw << ' ' << a.read_bytes << ' ' << a.write_bytes << ' '
         << a.blkio << ' ' << a.taken_us << '\n';
    // The old content is read in full before WriteFile() truncates the file, so records add up in
    // the order of the calls. A file that is not there yet reads as empty and is created.
    WriteFile(root_ + "/proc/exitacct", ReadFile(root_ + "/proc/exitacct") + line.str());
}

}  // namespace vtest
