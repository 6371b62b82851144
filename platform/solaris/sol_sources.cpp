// Parsing of the Linux files behind the statistics layer.
#include "sol_sources.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "sol_platform.h"

namespace solsrc {

namespace {

// Parses the leading digits and ignores what follows, so "12kB" gives 12. Empty, non-numeric and
// overflowing words all give 0, which callers cannot tell from a real zero. It also resets errno,
// so a caller that reports an error has to set errno after its last call here.
uint64_t sources_u64(const std::string &word) {
    if (word.empty()) return 0;
    errno = 0;
    char *end = nullptr;
    const unsigned long long value = std::strtoull(word.c_str(), &end, 10);
    if (errno != 0 || end == word.c_str()) return 0;
    return value;
}

// The signed twin of sources_u64, for fields where Linux writes -1, such as Tcp MaxConn or the
// speed of an interface. Failures give 0 here too.
int64_t sources_i64(const std::string &word) {
    errno = 0;
    char *end = nullptr;
    const long long value = std::strtoll(word.c_str(), &end, 10);
    if (errno != 0 || end == word.c_str()) return 0;
    return value;
}

// Runs of blanks count as one separator, so the padded columns of the proc files yield no empty
// words and the word index equals the column index.
std::vector<std::string> sources_words(const std::string &line) {
    std::vector<std::string> words;
    std::istringstream in(line);
    std::string word;
    while (in >> word) words.push_back(word);
    return words;
}

// Names of a directory below the root, "." and ".." left out.
std::vector<std::string> sources_dir(const std::string &absolute) {
    std::vector<std::string> names;
    const std::string path = SolPath(absolute.c_str());
    DIR *dir = opendir(path.c_str());
    // A directory that cannot be opened looks the same as an empty one. The names come in readdir
    // order, which is unspecified, so a caller that needs a stable order has to sort them.
    if (!dir) return names;
    while (const dirent *entry = readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) names.emplace_back(entry->d_name);
    }
    closedir(dir);
    return names;
}

// "sda" before "sdb" before "sdaa": shorter names first, then by text.
bool sources_natural_less(const std::string &a, const std::string &b) {
    if (a.size() != b.size()) return a.size() < b.size();
    return a < b;
}

// The letters a device or interface name starts with ("nvme0n1" -> "nvme").
std::string sources_name_stem(const std::string &name) {
    std::string stem;
    for (const char c : name) {
        // The cast matters because isalpha is undefined for negative char values. A name that
        // starts with a digit gives an empty stem, for which the callers have a fixed fallback
        // name.
        if (!std::isalpha(static_cast<unsigned char>(c))) break;
        stem += c;
    }
    return stem;
}

// A module name that leaves room for `digits` characters of an instance.
std::string sources_bounded_module(std::string module, std::size_t digits) {
    const std::size_t room = static_cast<std::size_t>(KSTAT_STRLEN - 1);
    // Only the module is shortened, never the number, since the number keeps the names distinct.
    // If the room is 30 and the instance takes 2 characters, the module is cut to 28.
    if (module.size() + digits > room) module.resize(room > digits ? room - digits : 0);
    return module;
}

// Every value travels as int64_t and is cast back here. A 64-bit counter keeps all its bits on the
// way, while a 32-bit type keeps only the low half: 4294967297 is stored as 1. A type not listed
// in the switch is stored as ui64.
kstat_named_t sources_named(const char *name, unsigned char type, int64_t value) {
    kstat_named_t named{};
    std::snprintf(named.name, sizeof named.name, "%s", name);
    named.data_type = type;
    switch (type) {
    case KSTAT_DATA_INT32: named.value.i32 = static_cast<int32_t>(value); break;
    case KSTAT_DATA_UINT32: named.value.ui32 = static_cast<uint32_t>(value); break;
    case KSTAT_DATA_INT64: named.value.i64 = value; break;
    default: named.value.ui64 = static_cast<uint64_t>(value); break;
    }
    return named;
}

}  // namespace

// Reads until end of file instead of asking for the size first, because proc files report a size
// of 0. If the open fails, text keeps its old content; if a later read fails, it holds the part
// read so far.
bool ReadFileAt(const std::string &path, std::string &text) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    text.clear();
    char buffer[8192];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            // A signal interrupted the read before any data came, so the same read is simply
            // repeated.
            if (errno == EINTR) continue;
            // close may overwrite errno, and the caller is promised the error of the read.
            const int saved = errno;
            ::close(fd);
            errno = saved;
            return false;
        }
        if (n == 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return true;
}

bool ReadText(const char *absolute, std::string &text) { return ReadFileAt(SolPath(absolute), text); }

bool ReadLine(const std::string &absolute, std::string &line) {
    std::string text;
    if (!ReadText(absolute.c_str(), text)) return false;
    // Without a newline, find gives npos and substr takes the whole text. An empty file is a
    // success with an empty line.
    line = text.substr(0, text.find('\n'));
    return true;
}

std::string LinkBase(const std::string &absolute) {
    char target[4096];
    if (sol_readlink(SolPath(absolute.c_str()).c_str(), target, sizeof target) < 0) return {};
    // A target such as "../../bus/pci/drivers/e1000" gives "e1000", and one without a slash is
    // returned whole. The empty result for an unreadable link makes ListDisks and ListInterfaces
    // fall back to the name stem.
    const char *slash = std::strrchr(target, '/');
    return slash ? slash + 1 : target;
}

bool Uptime(double &seconds) {
    std::string line;
    if (!ReadLine("/proc/uptime", line)) return false;
    char *end = nullptr;
    // The file holds two numbers, and strtod stops at the blank after the first, which is the
    // uptime.
    seconds = std::strtod(line.c_str(), &end);
    // strtod also accepts "nan" and "inf", hence the isfinite test. The read itself succeeded, so
    // errno has to be set by hand. The output argument has already been overwritten by then.
    if (end == line.c_str() || !std::isfinite(seconds) || seconds < 0) {
        errno = EIO;
        return false;
    }
    return true;
}

bool ReadProcStat(ProcStat &stat) {
    std::string text;
    if (!ReadText("/proc/stat", text)) return false;
    // Cleared only after the file was read, so a failed read leaves the caller's previous figures
    // in place.
    stat = ProcStat{};
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        // Numbers after the key, read one by one: the interrupt line holds
        // one per interrupt source and only its first (the total) is wanted.
        const char *p = text.c_str() + at;
        const char *line_end = text.c_str() + end;
        const char *key_end = p;
        while (key_end < line_end && *key_end != ' ') ++key_end;
        const std::string key(p, key_end);
        const char *cursor = key_end;
        // Each call consumes one number of the current line. The check against line_end comes
        // before strtoull, which would otherwise skip the newline as white space and take a number
        // from the next line. Missing fields therefore give 0: for "cpu0 5 6" the third call
        // returns 0. Text that is not a number ends the line, and all later calls give 0 as well.
        auto next = [&]() -> uint64_t {
            while (cursor < line_end && *cursor == ' ') ++cursor;
            if (cursor >= line_end) return 0;
            char *stop = nullptr;
            const unsigned long long value = std::strtoull(cursor, &stop, 10);
            cursor = stop && stop > cursor ? stop : line_end;
            return value;
        };
        // Advanced before the key is examined, so lines with unknown keys still move the loop on.
        // After a last line without a newline this passes the size and ends the loop.
        at = end + 1;
        // The summary line "cpu" has exactly three characters and is left out, so adding up the
        // entries does not count the ticks twice.
        if (key.size() > 3 && key.compare(0, 3, "cpu") == 0 &&
            std::all_of(key.begin() + 3, key.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); })) {
            CpuTicks cpu;
            // The cap of 1048576 keeps the conversion to int in range whatever number the line
            // holds.
            cpu.id = static_cast<int>(std::min<uint64_t>(sources_u64(key.substr(3)), 1u << 20));
            // The order of these calls is the column order of the line, so they cannot be
            // rearranged. Columns after steal are ignored.
            cpu.user = next();
            cpu.nice = next();
            cpu.system = next();
            cpu.idle = next();
            cpu.iowait = next();
            cpu.irq = next();
            cpu.softirq = next();
            cpu.steal = next();
            stat.cpus.push_back(cpu);
        } else if (key == "ctxt") {
            stat.ctxt = next();
        } else if (key == "intr") {
            stat.intr = next();
        } else if (key == "processes") {
            stat.processes = next();
        } else if (key == "procs_running") {
            stat.running = next();
        } else if (key == "procs_blocked") {
            stat.blocked = next();
        } else if (key == "btime") {
            stat.btime = next();
        }
    }
    // A file without a single "cpuN" line is treated as unreadable, although the other fields may
    // have been filled by then.
    if (stat.cpus.empty()) {
        errno = EIO;
        return false;
    }
    return true;
}

std::map<std::string, uint64_t> ReadVmstat() {
    std::map<std::string, uint64_t> values;
    std::string text;
    // An unreadable file gives an empty map and no other sign of failure, so callers should look
    // names up with find and expect them to be absent.
    if (!ReadText("/proc/vmstat", text)) return values;
    std::istringstream lines(text);
    std::string name, value;
    while (lines >> name >> value) values[name] = sources_u64(value);
    return values;
}

std::map<std::string, uint64_t> ReadMeminfoKb() {
    std::map<std::string, uint64_t> values;
    std::string text;
    if (!ReadText("/proc/meminfo", text)) return values;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        const auto colon = line.find(':');
        if (colon == std::string::npos) continue;
        const auto words = sources_words(line.substr(colon + 1));
        // "MemTotal: 16384 kB" is stored as "MemTotal" -> 16384; the unit is dropped. A name with
        // nothing after the colon gets no entry.
        if (!words.empty()) values[line.substr(0, colon)] = sources_u64(words[0]);
    }
    return values;
}

long PageSize() {
    const long page = sol_sysconf(_SC_PAGESIZE);
    // The result is always positive, so it can be used as a divisor or a factor without a check.
    return page > 0 ? page : 4096;
}

// ---- Disks ------------------------------------------------------------

namespace {

// in_flight is the number of requests open at the moment and can fall; the other fields
// accumulate.
struct DiskLine {
    uint64_t reads = 0, sectors_read = 0, writes = 0, sectors_written = 0;
    uint64_t in_flight = 0, io_ms = 0, weighted_ms = 0;
};

// proc/diskstats: major minor name reads merged sectors ms writes merged
// sectors ms in-flight io-ms weighted-ms [more].
std::map<std::string, DiskLine> sources_diskstats() {
    std::map<std::string, DiskLine> disks;
    std::string text;
    if (!ReadText("/proc/diskstats", text)) return disks;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        const auto w = sources_words(line);
        // The highest index used below is 13. Longer lines, as newer kernels write them, pass
        // because their extra columns come at the end.
        if (w.size() < 14) continue;
        DiskLine d;
        d.reads = sources_u64(w[3]);
        d.sectors_read = sources_u64(w[5]);
        d.writes = sources_u64(w[7]);
        d.sectors_written = sources_u64(w[9]);
        d.in_flight = sources_u64(w[11]);
        d.io_ms = sources_u64(w[12]);
        d.weighted_ms = sources_u64(w[13]);
        disks[w[2]] = d;
    }
    return disks;
}

bool sources_whole_disk(const std::string &device) {
    return device.compare(0, 4, "loop") != 0 && device.compare(0, 3, "ram") != 0;
}

}  // namespace

std::vector<DiskSource> ListDisks() {
    const auto stats = sources_diskstats();
    std::vector<std::string> devices;
    // Partitions have lines in proc/diskstats but no entry of their own directly in sys/block, so
    // starting from the directory keeps them out.
    for (const auto &device : sources_dir("/sys/block"))
        if (sources_whole_disk(device) && stats.count(device)) devices.push_back(device);
    // The instance numbers are handed out in this order, so sorting makes them independent of the
    // readdir order.
    std::sort(devices.begin(), devices.end(), sources_natural_less);
    std::vector<DiskSource> disks;
    std::map<std::string, int> per_module;
    for (const auto &device : devices) {
        DiskSource disk;
        disk.device = device;
        disk.module = LinkBase("/sys/block/" + device + "/device/driver");
        // Device-mapper disks, for example, have no driver link: "dm-0" gets the module "dm".
        if (disk.module.empty()) disk.module = sources_name_stem(device);
        if (disk.module.empty()) disk.module = "disk";
        // Counts up per driver: with driver "sd", sda becomes sd0 and sdb becomes sd1. The numbers
        // are worked out afresh on each call, so they can shift when a disk comes or goes.
        disk.instance = per_module[disk.module]++;
        const std::string number = std::to_string(disk.instance);
        // The count above uses the uncut module name; the cut comes afterwards because it depends
        // on how many digits the instance has.
        disk.module = sources_bounded_module(disk.module, number.size());
        disk.name = disk.module + number;
        disks.push_back(disk);
    }
    return disks;
}

// Parses the whole of proc/diskstats on every call. When the device has no line, io is left
// untouched.
bool ReadDiskIo(const std::string &device, hrtime_t now, kstat_io_t &io) {
    const auto stats = sources_diskstats();
    const auto found = stats.find(device);
    if (found == stats.end()) return false;
    const DiskLine &d = found->second;
    constexpr hrtime_t ms = 1000000;
    io = kstat_io_t{};
    // The kernel counts sectors of 512 bytes here whatever the block size of the device, so 8
    // sectors are 4096 bytes.
    io.nread = d.sectors_read * 512;
    io.nwritten = d.sectors_written * 512;
    io.reads = static_cast<uint32_t>(d.reads);
    io.writes = static_cast<uint32_t>(d.writes);
    // Milliseconds become nanoseconds: 1500 ms are stored as 1500000000.
    io.rtime = static_cast<hrtime_t>(d.io_ms) * ms;
    // The weighted time grows with the number of open requests: two requests that overlap for 10
    // ms add 20 ms. Linux keeps no separate wait queue figures in this file, so everything goes to
    // the run queue and the wait times stay zero.
    io.rlentime = static_cast<hrtime_t>(d.weighted_ms) * ms;
    io.rcnt = static_cast<uint32_t>(d.in_flight);
    io.rlastupdate = now;
    io.wlastupdate = now;
    return true;
}

void DiskOperationTotals(uint64_t &reads, uint64_t &writes) {
    reads = writes = 0;
    const auto stats = sources_diskstats();
    // Walking sys/block instead of the statistics avoids counting an operation twice, once for the
    // partition and once for its disk. If either source is unreadable, both totals are 0.
    for (const auto &device : sources_dir("/sys/block")) {
        const auto found = stats.find(device);
        if (!sources_whole_disk(device) || found == stats.end()) continue;
        reads += found->second.reads;
        writes += found->second.writes;
    }
}

// ---- Network interfaces -------------------------------------------------

namespace {

// proc/net/dev: "name: rx bytes packets errs drop fifo frame compressed
// multicast, tx bytes packets errs drop fifo colls carrier compressed".
std::vector<std::pair<std::string, std::vector<uint64_t>>> sources_netdev() {
    std::vector<std::pair<std::string, std::vector<uint64_t>>> rows;
    std::string text;
    if (!ReadText("/proc/net/dev", text)) return rows;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        // Splitting at the colon and not at blanks also handles a line where the first counter
        // follows the colon directly, as in "eth0:123".
        const auto colon = line.find(':');
        if (colon == std::string::npos) continue;
        const auto name = sources_words(line.substr(0, colon));
        if (name.size() != 1 || name[0].find('|') != std::string::npos) continue;
        std::vector<uint64_t> values;
        for (const auto &word : sources_words(line.substr(colon + 1))) values.push_back(sources_u64(word));
        // Eight receive and eight transmit columns are required, so that users of a row can index
        // 0 to 15 without a check.
        if (values.size() < 16) continue;
        rows.emplace_back(name[0], values);
    }
    return rows;
}

}  // namespace

std::vector<NetSource> ListInterfaces() {
    std::vector<NetSource> list;
    for (const auto &row : sources_netdev()) {
        NetSource net;
        // ReadInterface cuts the names in the same way before it compares, so a name from this
        // list finds its row again. The sys path uses the full name.
        net.name = row.first.substr(0, KSTAT_STRLEN - 1);
        const std::string sys = "/sys/class/net/" + row.first;
        std::string type;
        // The type file is read only if the name is not "lo"; it recognises a loopback interface
        // under another name.
        const bool loopback = net.name == "lo" || (ReadLine(sys + "/type", type) && type == "772");
        net.module = loopback ? "lo" : LinkBase(sys + "/device/driver");
        // Virtual interfaces often have no driver link: "br0" then gets the module "br".
        if (net.module.empty()) net.module = sources_name_stem(net.name);
        if (net.module.empty()) net.module = "net";
        // No digits are reserved, because the instance is kept apart and not appended to the
        // module here.
        net.module = sources_bounded_module(net.module, 0);
        std::size_t digits = net.name.size();
        while (digits > 0 && std::isdigit(static_cast<unsigned char>(net.name[digits - 1]))) --digits;
        const std::string number = net.name.substr(digits);
        // "eth12" gives 12, and "eth" gives 0. Nine digits always fit an int, whereas ten might
        // overflow in atoi, so longer numbers give 0.
        net.instance = number.empty() || number.size() > 9 ? 0 : std::atoi(number.c_str());
        list.push_back(net);
    }
    return list;
}

bool ReadInterface(const std::string &name, NamedList &stats) {
    for (const auto &row : sources_netdev()) {
        if (row.first.substr(0, KSTAT_STRLEN - 1) != name) continue;
        const auto &v = row.second;
        std::string speed_text;
        int64_t speed = 0;
        // An unreadable speed leaves 0. Linux reports megabits per second, so 1000 becomes
        // 1000000000 below, and -1 for an unknown speed becomes 0.
        if (ReadLine("/sys/class/net/" + row.first + "/speed", speed_text)) speed = sources_i64(speed_text);
        const auto u = [](uint64_t x) { return static_cast<int64_t>(x); };
        // Indexes 0 to 7 are the receive columns and 8 to 15 the transmit columns. Bytes and
        // packets appear twice: the 32-bit entries wrap after 4294967295, and the entries ending
        // in 64 carry the full value.
        stats = {
            sources_named("ipackets", KSTAT_DATA_UINT32, u(v[1])),
            sources_named("ierrors", KSTAT_DATA_UINT32, u(v[2])),
            sources_named("opackets", KSTAT_DATA_UINT32, u(v[9])),
            sources_named("oerrors", KSTAT_DATA_UINT32, u(v[10])),
            sources_named("collisions", KSTAT_DATA_UINT32, u(v[13])),
            sources_named("rbytes", KSTAT_DATA_UINT32, u(v[0])),
            sources_named("obytes", KSTAT_DATA_UINT32, u(v[8])),
            sources_named("multircv", KSTAT_DATA_UINT32, u(v[7])),
            sources_named("norcvbuf", KSTAT_DATA_UINT32, u(v[3])),
            sources_named("noxmtbuf", KSTAT_DATA_UINT32, u(v[11])),
            sources_named("rbytes64", KSTAT_DATA_UINT64, u(v[0])),
            sources_named("obytes64", KSTAT_DATA_UINT64, u(v[8])),
            sources_named("ipackets64", KSTAT_DATA_UINT64, u(v[1])),
            sources_named("opackets64", KSTAT_DATA_UINT64, u(v[9])),
            sources_named("ifspeed", KSTAT_DATA_UINT64, speed > 0 ? speed * 1000000 : 0),
        };
        return true;
    }
    // No row matched, so stats keeps its old content.
    errno = ENXIO;
    return false;
}

// ---- Protocol statistics ------------------------------------------------

namespace {

// "Group: Name Name ..." followed by "Group: value value ..." in
// proc/net/snmp and proc/net/netstat, as "Group.Name" -> value.
void sources_pair_lines(const char *file, std::map<std::string, int64_t> &values) {
    std::string text;
    if (!ReadText(file, text)) return;
    std::istringstream lines(text);
    std::string line;
    std::vector<std::string> header;
    while (std::getline(lines, line)) {
        auto words = sources_words(line);
        if (words.empty()) continue;
        // A different group means that the names waited for values that never came. They are
        // dropped and this line starts a new pair.
        if (header.empty() || header[0] != words[0]) {
            header = std::move(words);   // a line of names; its values follow
            continue;
        }
        // With unequal counts a value could land under the wrong name, so the whole pair is
        // skipped.
        if (header.size() == words.size() && header[0].back() == ':') {
            const std::string group = header[0].substr(0, header[0].size() - 1);
            for (std::size_t i = 1; i < header.size(); ++i) values[group + "." + header[i]] = sources_i64(words[i]);
        }
        // The pair is used up. Without this, a second pair of the same group would have its names
        // read as values.
        header.clear();
    }
}

struct MibRow {
    const char *name;
    unsigned char type;
    const char *source;   // "Group.Name" of the Linux files; null: Linux keeps none
};

// Levels are signed so that a -1, as in Tcp.MaxConn, survives. Counts are 64 bits wide and so do
// not wrap at 32 bits.
constexpr unsigned char kMibLevel = KSTAT_DATA_INT32;
constexpr unsigned char kMibGauge = KSTAT_DATA_UINT32;
constexpr unsigned char kMibCount = KSTAT_DATA_UINT64;

// The order of the rows is the order of the resulting statistics. A row with a null source is
// still published, with the value 0, so that a lookup by name finds it.
const MibRow kTcpRows[] = {
    {"rtoAlgorithm", kMibLevel, "Tcp.RtoAlgorithm"}, {"rtoMin", kMibLevel, "Tcp.RtoMin"},
    {"rtoMax", kMibLevel, "Tcp.RtoMax"}, {"maxConn", kMibLevel, "Tcp.MaxConn"},
    {"activeOpens", kMibCount, "Tcp.ActiveOpens"}, {"passiveOpens", kMibCount, "Tcp.PassiveOpens"},
    {"attemptFails", kMibCount, "Tcp.AttemptFails"}, {"estabResets", kMibCount, "Tcp.EstabResets"},
    {"currEstab", kMibGauge, "Tcp.CurrEstab"}, {"inSegs", kMibCount, "Tcp.InSegs"},
    {"outSegs", kMibCount, "Tcp.OutSegs"}, {"retransSegs", kMibCount, "Tcp.RetransSegs"},
    {"connTableSize", kMibLevel, nullptr}, {"outRsts", kMibCount, "Tcp.OutRsts"},
    {"outDataSegs", kMibCount, nullptr}, {"outDataBytes", kMibCount, nullptr},
    {"retransBytes", kMibCount, nullptr}, {"outAck", kMibCount, nullptr},
    {"outAckDelayed", kMibCount, "TcpExt.DelayedACKs"}, {"outUrg", kMibCount, nullptr},
    {"outWinUpdate", kMibCount, nullptr}, {"outWinProbe", kMibCount, "TcpExt.TCPWinProbe"},
    {"outControl", kMibCount, nullptr}, {"outFastRetrans", kMibCount, "TcpExt.TCPFastRetrans"},
    {"inAckSegs", kMibCount, nullptr}, {"inAckBytes", kMibCount, nullptr},
    {"inDupAck", kMibCount, nullptr}, {"inAckUnsent", kMibCount, nullptr},
    {"inDataInorderSegs", kMibCount, nullptr}, {"inDataInorderBytes", kMibCount, nullptr},
    {"inDataUnorderSegs", kMibCount, "TcpExt.TCPOFOQueue"}, {"inDataUnorderBytes", kMibCount, nullptr},
    {"inDataDupSegs", kMibCount, nullptr}, {"inDataDupBytes", kMibCount, nullptr},
    {"inDataPartDupSegs", kMibCount, nullptr}, {"inDataPartDupBytes", kMibCount, nullptr},
    {"inDataPastWinSegs", kMibCount, nullptr}, {"inDataPastWinBytes", kMibCount, nullptr},
    {"inWinProbe", kMibCount, nullptr}, {"inWinUpdate", kMibCount, nullptr},
    {"inClosed", kMibCount, nullptr}, {"rttNoUpdate", kMibCount, nullptr},
    {"rttUpdate", kMibCount, nullptr}, {"listenDrop", kMibCount, "TcpExt.ListenDrops"},
};

// Some rows draw on the groups Tcp, Udp and IpExt, so the values of both proc files have to be
// loaded before this table is filled in.
const MibRow kIpRows[] = {
    {"forwarding", kMibLevel, "Ip.Forwarding"}, {"defaultTTL", kMibLevel, "Ip.DefaultTTL"},
    {"inReceives", kMibCount, "Ip.InReceives"}, {"inHdrErrors", kMibCount, "Ip.InHdrErrors"},
    {"inAddrErrors", kMibCount, "Ip.InAddrErrors"}, {"forwDatagrams", kMibCount, "Ip.ForwDatagrams"},
    {"inUnknownProtos", kMibCount, "Ip.InUnknownProtos"}, {"inDiscards", kMibCount, "Ip.InDiscards"},
    {"inDelivers", kMibCount, "Ip.InDelivers"}, {"outRequests", kMibCount, "Ip.OutRequests"},
    {"outDiscards", kMibCount, "Ip.OutDiscards"}, {"outNoRoutes", kMibCount, "Ip.OutNoRoutes"},
    {"reasmTimeout", kMibLevel, "Ip.ReasmTimeout"}, {"reasmReqds", kMibCount, "Ip.ReasmReqds"},
    {"reasmOKs", kMibCount, "Ip.ReasmOKs"}, {"reasmFails", kMibCount, "Ip.ReasmFails"},
    {"fragOKs", kMibCount, "Ip.FragOKs"}, {"fragFails", kMibCount, "Ip.FragFails"},
    {"fragCreates", kMibCount, "Ip.FragCreates"}, {"addrEntrySize", kMibLevel, nullptr},
    {"routeEntrySize", kMibLevel, nullptr}, {"netToMediaEntrySize", kMibLevel, nullptr},
    {"routingDiscards", kMibCount, nullptr}, {"inErrs", kMibCount, "Tcp.InErrs"},
    {"noPorts", kMibCount, "Udp.NoPorts"}, {"inCksumErrs", kMibCount, "IpExt.InCsumErrors"},
    {"reasmDuplicates", kMibCount, nullptr}, {"reasmPartDups", kMibCount, nullptr},
    {"forwProhibits", kMibCount, nullptr}, {"udpInCksumErrs", kMibCount, "Udp.InCsumErrors"},
    {"udpInOverflows", kMibCount, "Udp.RcvbufErrors"}, {"rawipInOverflows", kMibCount, nullptr},
};

const MibRow kUdpRows[] = {
    {"inDatagrams", kMibCount, "Udp.InDatagrams"}, {"inErrors", kMibCount, "Udp.InErrors"},
    {"outDatagrams", kMibCount, "Udp.OutDatagrams"}, {"entrySize", kMibLevel, nullptr},
    {"outErrors", kMibCount, "Udp.SndbufErrors"},
};

const MibRow kIcmpRows[] = {
    {"inMsgs", kMibCount, "Icmp.InMsgs"}, {"inErrors", kMibCount, "Icmp.InErrors"},
    {"inCksumErrs", kMibCount, "Icmp.InCsumErrors"}, {"inDestUnreachs", kMibCount, "Icmp.InDestUnreachs"},
    {"inTimeExcds", kMibCount, "Icmp.InTimeExcds"}, {"inParmProbs", kMibCount, "Icmp.InParmProbs"},
    {"inSrcQuenchs", kMibCount, "Icmp.InSrcQuenchs"}, {"inRedirects", kMibCount, "Icmp.InRedirects"},
    {"inEchos", kMibCount, "Icmp.InEchos"}, {"inEchoReps", kMibCount, "Icmp.InEchoReps"},
    {"inTimestamps", kMibCount, "Icmp.InTimestamps"}, {"inTimestampReps", kMibCount, "Icmp.InTimestampReps"},
    {"inAddrMasks", kMibCount, "Icmp.InAddrMasks"}, {"inAddrMaskReps", kMibCount, "Icmp.InAddrMaskReps"},
    {"outMsgs", kMibCount, "Icmp.OutMsgs"}, {"outErrors", kMibCount, "Icmp.OutErrors"},
    {"outDestUnreachs", kMibCount, "Icmp.OutDestUnreachs"}, {"outTimeExcds", kMibCount, "Icmp.OutTimeExcds"},
    {"outParmProbs", kMibCount, "Icmp.OutParmProbs"}, {"outSrcQuenchs", kMibCount, "Icmp.OutSrcQuenchs"},
    {"outRedirects", kMibCount, "Icmp.OutRedirects"}, {"outEchos", kMibCount, "Icmp.OutEchos"},
    {"outEchoReps", kMibCount, "Icmp.OutEchoReps"}, {"outTimestamps", kMibCount, "Icmp.OutTimestamps"},
    {"outTimestampReps", kMibCount, "Icmp.OutTimestampReps"}, {"outAddrMasks", kMibCount, "Icmp.OutAddrMasks"},
    {"outAddrMaskReps", kMibCount, "Icmp.OutAddrMaskReps"},
};

// The row count is deduced from the array, so a table can grow without any other change. A source
// that the running kernel does not list gives 0, just like a null source.
template <std::size_t N>
void sources_fill_mib(const MibRow (&rows)[N], const std::map<std::string, int64_t> &values, NamedList &stats) {
    stats.clear();
    for (const MibRow &row : rows) {
        int64_t value = 0;
        if (row.source) {
            const auto found = values.find(row.source);
            if (found != values.end()) value = found->second;
        }
        stats.push_back(sources_named(row.name, row.type, value));
    }
}

}  // namespace

bool ReadMib(const std::string &group, NamedList &stats) {
    std::map<std::string, int64_t> values;
    std::string probe;
    // sources_pair_lines does not report failure, so this extra read decides whether the call
    // fails. proc/net/netstat is optional: without it the TcpExt and IpExt rows are 0.
    if (!ReadText("/proc/net/snmp", probe)) return false;
    sources_pair_lines("/proc/net/snmp", values);
    sources_pair_lines("/proc/net/netstat", values);
    if (group == "tcp") sources_fill_mib(kTcpRows, values, stats);
    else if (group == "ip") sources_fill_mib(kIpRows, values, stats);
    else if (group == "udp") sources_fill_mib(kUdpRows, values, stats);
    else if (group == "icmp") sources_fill_mib(kIcmpRows, values, stats);
    else {
        // An unknown group is noticed only after both files were parsed, and stats is left
        // unchanged.
        errno = ENXIO;
        return false;
    }
    return true;
}

}  // namespace solsrc
