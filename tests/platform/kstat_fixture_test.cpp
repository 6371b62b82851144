// The statistics layer over a fixture tree: which entries the chain holds
// and how each Linux figure becomes the record the daemons read.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "sol_platform.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;

// Builds a small imitation of /proc, /sys and /dev in a temporary directory, points the platform
// layer at it and compares what the layer returns with figures worked out by hand from those
// texts. The fixture writes the tree before it opens the kstat handle, since the chain is built
// from these files. Tests then look entries up, read them, and rewrite single files to let time
// pass or hardware change. Expected values derive from the texts, so a changed digit in one must
// be followed through the sums that use it.
const char *const kProcStat =
    "cpu  300 5 130 1900 30 3 2 1 0 0\n"
    "cpu0 100 5 50 1000 20 3 2 1 0 0\n"
    "cpu1 200 0 80 900 10 0 0 0 0 0\n"
    "intr 5000000000 1 2 3\n"
    "ctxt 123456\n"
    "btime 1700000000\n"
    "processes 4321\n"
    "procs_running 3\n"
    "procs_blocked 2\n";

// Names and values stand on separate lines with the same prefix and pair up by position, so a
// column added to one line must be added to the other. The figures include a signed one (MaxConn
// -1) and one past 32 bits (InSegs 5000000000) to exercise the value types.
const char *const kSnmp =
    "Ip: Forwarding DefaultTTL InReceives InHdrErrors InAddrErrors ForwDatagrams InUnknownProtos InDiscards "
    "InDelivers OutRequests OutDiscards OutNoRoutes ReasmTimeout ReasmReqds ReasmOKs ReasmFails FragOKs FragFails "
    "FragCreates\n"
    "Ip: 2 64 1000 1 2 3 4 5 900 800 6 7 30 8 9 10 11 12 13\n"
    "Icmp: InMsgs InErrors InCsumErrors InDestUnreachs\n"
    "Icmp: 40 1 0 39\n"
    "Tcp: RtoAlgorithm RtoMin RtoMax MaxConn ActiveOpens PassiveOpens AttemptFails EstabResets CurrEstab InSegs "
    "OutSegs RetransSegs InErrs OutRsts InCsumErrors\n"
    "Tcp: 1 200 120000 -1 50 60 3 4 7 5000000000 4000 20 2 9 0\n"
    "Udp: InDatagrams NoPorts InErrors OutDatagrams RcvbufErrors SndbufErrors InCsumErrors IgnoredMulti\n"
    "Udp: 300 4 5 310 6 7 8 0\n";

// Eight receive columns are followed by eight transmit ones. The non-zero error, drop, multicast
// and collision figures of eth0 all differ (1, 2, 3, 4, 5, 6), so a column taken from the wrong
// place shows up as a wrong value.
const char *const kNetDev =
    "Inter-|   Receive                                                |  Transmit\n"
    " face |bytes    packets errs drop fifo frame compressed multicast|bytes    packets errs drop fifo colls "
    "carrier compressed\n"
    "    lo: 1000 10 0 0 0 0 0 0 1000 10 0 0 0 0 0 0\n"
    "  eth0: 6000000000 500 1 2 0 0 0 3 7000 600 4 5 0 6 0 0\n"
    "docker0: 10 1 0 0 0 0 0 0 20 2 0 0 0 0 0 0\n";

// A two-processor machine with three disks (and a loop device), three
// interfaces and the protocol counters.
class StatTree : public testing::Test {
  protected:
    // The order matters at the end: the tree must be complete and the root set before kstat_open,
    // and the running sums are cleared first because they outlive a handle and would carry over
    // from an earlier test.
    void SetUp() override {
        root = dir.path();
        // loop0 gets a block directory like the real disks and must still stay out of the chain,
        // while the partition sda1, listed in diskstats, gets none. docker0 has no directory under
        // /sys/class/net at all, so its entry has to come from /proc/net/dev.
        for (const char *sub : {"/proc/net", "/sys/block/sda", "/sys/block/sdb", "/sys/block/loop0",
                                "/sys/block/nvme0n1", "/sys/class/net/eth0", "/sys/class/net/lo", "/dev",
                                "/sys/bus/scsi/drivers/sd", "/sys/bus/virtio/drivers/virtio_net",
                                "/sys/devices/system/cpu/cpu0", "/sys/devices/system/cpu/cpu1/cpufreq"})
            fs::create_directories(root + sub);
        // The last part of the driver link's target gives the expected module name, here "sd". The
        // link is relative to its own directory: three steps up from /sys/block/sda/device lead to
        // /sys. nvme0n1 has no such link, yet is expected as nvme0.
        for (const char *disk : {"sda", "sdb"}) {
            fs::create_directories(root + "/sys/block/" + disk + "/device");
            fs::create_directory_symlink("../../../bus/scsi/drivers/sd", root + "/sys/block/" + disk + "/device/driver");
        }
        fs::create_directories(root + "/sys/class/net/eth0/device");
        // One step more than for the disks, because /sys/class/net/eth0/device lies one level
        // deeper. eth0 is thereby expected under the module virtio_net.
        fs::create_directory_symlink("../../../../bus/virtio/drivers/virtio_net",
                                     root + "/sys/class/net/eth0/device/driver");
        vtest::WriteFile(root + "/sys/class/net/eth0/speed", "1000\n");
        vtest::WriteFile(root + "/sys/class/net/lo/type", "772\n");
        // An empty ordinary file is enough to give sda a device path. sdb has none on purpose, so
        // that its path must come back empty.
        vtest::WriteFile(root + "/dev/sda", "");
        vtest::WriteFile(root + "/proc/stat", kProcStat);
        // This file is the clock of the tests: rewriting it is how time passes. 100.00 seconds
        // gives 100 for `updates` and 100000000000 nanoseconds for the snapshot time.
        vtest::WriteFile(root + "/proc/uptime", "100.00 300.00\n");
        vtest::WriteFile(root + "/proc/vmstat",
                         "pgpgin 800\npgpgout 400\npswpin 7\npswpout 9\npgfault 1000\npgmajfault 30\n"
                         "pgscan_kswapd 5\npgscan_direct 6\npgsteal_kswapd 3\n");
        // In 4 KB pages this is 10240 available, 1024 of swap in use (8192 - 4096 kB) and 1024 of
        // swap free. MemFree differs widely from MemAvailable, so a sum taken from the wrong one
        // is noticed.
        vtest::WriteFile(root + "/proc/meminfo",
                         "MemTotal:  2097152 kB\nMemFree:  1000 kB\nMemAvailable:  40960 kB\n"
                         "SwapTotal:  8192 kB\nSwapFree:  4096 kB\n");
        // Lines come in two lengths, with 15 figures after the name for sda and sda1 and 11 for
        // the others; both must be accepted. The reads of sdb go past 32 bits to show the wrap in
        // the narrower counters.
        vtest::WriteFile(root + "/proc/diskstats",
                         "   8       0 sda 100 0 2000 50 40 0 800 30 1 70 90 0 0 0 0\n"
                         "   8       1 sda1 90 0 1800 40 30 0 600 20 0 60 80 0 0 0 0\n"
                         "   8      16 sdb 5000000000 0 10 1 2 0 4 1 0 7 8\n"
                         "   7       0 loop0 1 0 2 0 0 0 0 0 0 0 0\n"
                         " 259       0 nvme0n1 3 0 8 1 4 0 16 1 0 2 3\n");
        vtest::WriteFile(root + "/proc/net/snmp", kSnmp);
        vtest::WriteFile(root + "/proc/net/netstat",
                         "TcpExt: SyncookiesSent ListenDrops DelayedACKs TCPFastRetrans\nTcpExt: 0 11 12 13\n"
                         "IpExt: InNoRoutes InCsumErrors\nIpExt: 0 14\n");
        vtest::WriteFile(root + "/proc/net/dev", kNetDev);
        SolSetRoot(root.c_str());
        SolResetStatistics();
        kc = kstat_open();
        // A fatal failure here skips the test body but not TearDown, which is why TearDown checks
        // the handle before closing it.
        ASSERT_NE(kc, nullptr);
    }
    // The root and the running sums belong to the process, not to the handle, so closing the
    // handle is not enough: both are set back for whichever test runs next.
    void TearDown() override {
        if (kc) kstat_close(kc);
        SolSetRoot("");
        SolResetStatistics();
    }
    // A null module and an instance of -1 match anything, so the name alone decides. The result
    // points into the handle's chain; look it up again after a chain update or a reopened handle
    // instead of keeping it.
    kstat_t *Find(const char *name) { return kstat_lookup(kc, nullptr, -1, name); }
    // Null before the entry's first read, for an unknown name and for an entry that is not of the
    // named type. Callers must check data_type before choosing a member of the value union.
    const kstat_named_t *Named(kstat_t *ks, const char *name) {
        return static_cast<const kstat_named_t *>(kstat_data_lookup(ks, name));
    }
    vtest::TempDir dir;
    std::string root;
    // Tests that close and reopen the handle must store the new one here, since TearDown closes
    // whatever this holds.
    kstat_ctl_t *kc = nullptr;
};

TEST_F(StatTree, ChainHoldsEveryEntryInOrder) {
    struct Want {
        const char *module;
        int instance;
        const char *name;
        const char *ks_class;
        unsigned char type;
    };
    // Machine-wide entries come first, then processors, disks in diskstats order, protocols, and
    // interfaces in the order of /proc/net/dev. Instances count up within a module: sda and sdb
    // become sd0 and sd1. sda1 and loop0 must not appear.
    const std::vector<Want> want = {
        {"unix", 0, "sysinfo", "misc", KSTAT_TYPE_RAW},  {"unix", 0, "vminfo", "vm", KSTAT_TYPE_RAW},
        {"cpu_stat", 0, "cpu_stat0", "misc", KSTAT_TYPE_RAW}, {"cpu_stat", 1, "cpu_stat1", "misc", KSTAT_TYPE_RAW},
        {"sd", 0, "sd0", "disk", KSTAT_TYPE_IO},         {"sd", 1, "sd1", "disk", KSTAT_TYPE_IO},
        {"nvme", 0, "nvme0", "disk", KSTAT_TYPE_IO},     {"tcp", 0, "tcp", "mib2", KSTAT_TYPE_NAMED},
        {"ip", 0, "ip", "mib2", KSTAT_TYPE_NAMED},       {"udp", 0, "udp", "mib2", KSTAT_TYPE_NAMED},
        {"icmp", 0, "icmp", "mib2", KSTAT_TYPE_NAMED},   {"lo", 0, "lo", "net", KSTAT_TYPE_NAMED},
        {"virtio_net", 0, "eth0", "net", KSTAT_TYPE_NAMED}, {"docker", 0, "docker0", "net", KSTAT_TYPE_NAMED},
    };
    std::size_t i = 0;
    for (kstat_t *ks = kc->kc_chain; ks; ks = ks->ks_next, ++i) {
        // Stops before want[i] is read out of bounds when the chain is longer than expected; the
        // count compared after the loop catches a shorter one.
        ASSERT_LT(i, want.size()) << ks->ks_name;
        EXPECT_STREQ(ks->ks_module, want[i].module);
        EXPECT_EQ(ks->ks_instance, want[i].instance);
        EXPECT_STREQ(ks->ks_name, want[i].name);
        EXPECT_STREQ(ks->ks_class, want[i].ks_class);
        EXPECT_EQ(ks->ks_type, want[i].type);
        EXPECT_EQ(ks->ks_data, nullptr) << "no data before the first read";
    }
    EXPECT_EQ(i, want.size());

    EXPECT_STREQ(kstat_lookup(kc, "cpu_stat", 1, nullptr)->ks_name, "cpu_stat1");
    // With no name and any instance, the first match in chain order is returned, hence sd0 and not
    // sd1.
    EXPECT_STREQ(kstat_lookup(kc, "sd", -1, nullptr)->ks_name, "sd0");
    errno = 0;
    EXPECT_EQ(kstat_lookup(kc, "cpu_stat", 7, nullptr), nullptr);
    EXPECT_EQ(errno, ENOENT);
}

TEST_F(StatTree, ProcessorCountersFromProcStatAndVmstat) {
    cpu_stat_t first{}, second{};
    // A successful read returns the id of the current chain, which is also why the other reads are
    // only checked for being above zero.
    ASSERT_EQ(kstat_read(kc, Find("cpu_stat0"), &first), kc->kc_chain_id);
    ASSERT_GT(kstat_read(kc, Find("cpu_stat1"), &second), 0);
    const cpu_sysinfo_t &si = first.cpu_sysinfo;
    EXPECT_EQ(si.cpu[CPU_IDLE], 1000u);
    EXPECT_EQ(si.cpu[CPU_USER], 105u);     // user and nice
    EXPECT_EQ(si.cpu[CPU_KERNEL], 55u);    // system, interrupts and soft interrupts
    EXPECT_EQ(si.cpu[CPU_WAIT], 21u);      // I/O wait and stolen time
    EXPECT_EQ(second.cpu_sysinfo.cpu[CPU_USER], 200u);
    EXPECT_EQ(second.cpu_sysinfo.cpu[CPU_IDLE], 900u);

    // Machine-wide counters ride on the first processor, as 32-bit counters.
    EXPECT_EQ(si.intr, static_cast<uint32_t>(5000000000ULL));
    EXPECT_EQ(si.pswitch, 123456u);
    EXPECT_EQ(si.sysfork, 4321u);
    // 100 (sda) + 5000000000 (sdb) + 3 (nvme0n1) before the cut to 32 bits. The 90 reads of sda1
    // are already part of sda's and would count twice; loop0's single read is left out as well.
    EXPECT_EQ(si.bread, static_cast<uint32_t>(5000000103ULL));   // whole disks only
    // 40 + 2 + 4 from the same three disks.
    EXPECT_EQ(si.bwrite, 46u);
    EXPECT_EQ(si.syscall, 0u);   // Linux keeps no count
    EXPECT_EQ(first.cpu_syswait.iowait, 2);
    const cpu_vminfo_t &vm = first.cpu_vminfo;
    EXPECT_EQ(vm.pgpgin, 200u);   // 800 KB in 4 KB pages
    EXPECT_EQ(vm.pgpgout, 100u);
    EXPECT_EQ(vm.pgin, 200u);
    EXPECT_EQ(vm.pgswapin, 7u);
    EXPECT_EQ(vm.pgswapout, 9u);
    EXPECT_EQ(vm.maj_fault, 30u);
    EXPECT_EQ(vm.as_fault, 970u);   // all minor faults
    // The fault kinds must add up to pgfault, 30 major and 970 others, so that a reader summing
    // them gets the machine's total with no fault counted twice.
    EXPECT_EQ(vm.maj_fault + vm.cow_fault + vm.prot_fault + vm.softlock + vm.kernel_asflt + vm.zfod +
                  vm.hat_fault + vm.as_fault,
              1000u);
    // Both kinds of scanning are added, 5 by kswapd and 6 direct; the next figure is
    // pgsteal_kswapd alone.
    EXPECT_EQ(vm.scan, 11u);
    EXPECT_EQ(vm.dfree, 3u);
    // Machine-wide figures stay zero on the other processors, so that a total over all processors
    // holds them once.
    EXPECT_EQ(second.cpu_sysinfo.intr, 0u);
    EXPECT_EQ(second.cpu_vminfo.maj_fault, 0u);

    kstat_t *ks = Find("cpu_stat0");
    EXPECT_EQ(ks->ks_data_size, sizeof(cpu_stat_t));
    EXPECT_EQ(ks->ks_snaptime, 100000000000LL);
    EXPECT_EQ(kstat_read(kc, ks, nullptr), kc->kc_chain_id);   // no buffer: ks_data only
}

// These fields are sums, not levels: at each reading the present level is added once for every
// whole second since the reading before. A reader gets the average by dividing the growth by that
// of `updates`.
TEST_F(StatTree, QueueAndFreeMemorySumsGrowEverySecond) {
    sysinfo_t sys{};
    vminfo_t vm{};
    ASSERT_GT(kstat_read(kc, Find("sysinfo"), &sys), 0);
    ASSERT_GT(kstat_read(kc, Find("vminfo"), &vm), 0);
    EXPECT_EQ(sys.updates, 100u);
    EXPECT_EQ(sys.runque, 0u);   // the first reading only starts the sums
    EXPECT_EQ(vm.freemem, 0u);

    // Ten seconds later: two processes wait for a processor besides the
    // reader, two for I/O, 10240 pages are available and 1024 of swap used.
    vtest::WriteFile(root + "/proc/uptime", "110.00 300.00\n");
    ASSERT_GT(kstat_read(kc, Find("sysinfo"), &sys), 0);
    ASSERT_GT(kstat_read(kc, Find("vminfo"), &vm), 0);
    EXPECT_EQ(sys.updates, 110u);
    // procs_running is 3 and the reader itself is taken off, leaving 2 for 10 seconds. `runocc`
    // grows by one for each second in which the queue was not empty, so by 10 whatever the queue's
    // length.
    EXPECT_EQ(sys.runque, 20u);
    EXPECT_EQ(sys.runocc, 10u);
    EXPECT_EQ(sys.waiting, 20u);
    EXPECT_EQ(sys.swpque, 0u);
    // 10240 pages for 10 seconds. The two swap sums below agree because the fixture has as much
    // swap used as free, 1024 pages each.
    EXPECT_EQ(vm.freemem, 102400u);
    EXPECT_EQ(vm.swap_resv, 10240u);
    EXPECT_EQ(vm.swap_free, 10240u);

    // Readings at fractions of a second: the sum grows by whole seconds, as
    // `updates` does, so its growth over that of `updates` is the free
    // memory itself, never more.
    for (const char *uptime : {"120.90 300.00\n", "131.20 300.00\n", "141.95 300.00\n"}) {
        // From 110.00 to 120.90 `updates` grows by 10. Summing over the exact 10.9 seconds would
        // add 111616 and give 11161 pages, more than there are; ten whole seconds give 102400 and
        // so 10240.
        const vminfo_t before = vm;
        vtest::WriteFile(root + "/proc/uptime", uptime);
        ASSERT_GT(kstat_read(kc, Find("vminfo"), &vm), 0);
        // Also keeps the division below from dividing by zero.
        ASSERT_GT(vm.updates, before.updates) << uptime;
        EXPECT_EQ((vm.freemem - before.freemem) / (vm.updates - before.updates), 10240u) << uptime;
    }

    // The sums live across handles; a reading within the same second adds nothing.
    const std::uint64_t summed = vm.freemem;
    // No SolResetStatistics here: the point is that a new handle carries on the old sums. The
    // uptime file still says 141.95, so no whole second has passed.
    kstat_close(kc);
    kc = kstat_open();
    ASSERT_GT(kstat_read(kc, Find("vminfo"), &vm), 0);
    EXPECT_EQ(vm.freemem, summed);
}

TEST_F(StatTree, DiskCountersFromDiskstats) {
    kstat_io_t io{};
    ASSERT_GT(kstat_read(kc, Find("sd0"), &io), 0);
    // Sectors in diskstats count 512 bytes each, whatever the disk's own block size.
    EXPECT_EQ(io.nread, 2000u * 512);
    EXPECT_EQ(io.nwritten, 800u * 512);
    EXPECT_EQ(io.reads, 100u);
    EXPECT_EQ(io.writes, 40u);
    // Milliseconds become nanoseconds: 70 ms busy and 90 ms weighted by queue length. Everything
    // is booked on the run side, including the one request in flight, and the wait side reads
    // zero.
    EXPECT_EQ(io.rtime, 70000000LL);
    EXPECT_EQ(io.rlentime, 90000000LL);
    EXPECT_EQ(io.rcnt, 1u);
    EXPECT_EQ(io.wtime, 0);
    EXPECT_EQ(io.wcnt, 0u);
    ASSERT_GT(kstat_read(kc, Find("sd1"), &io), 0);
    EXPECT_EQ(io.reads, static_cast<uint32_t>(5000000000ULL));

    std::vector<SolDiskName> names;
    ASSERT_EQ(sol_disk_names(names), 0);
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(names[0].instance, "sd0");
    EXPECT_EQ(names[0].path, "/dev/sda");
    EXPECT_EQ(names[1].device, "sdb");
    EXPECT_EQ(names[1].path, "");   // no device node
    EXPECT_EQ(names[2].instance, "nvme0");

    char path[16];
    ASSERT_EQ(sol_disk_path("sd0", path, sizeof path), 0);
    EXPECT_STREQ(path, "/dev/sda");
    char tight[8];
    std::memset(tight, 'x', sizeof tight);
    errno = 0;
    EXPECT_EQ(sol_disk_path("sd0", tight, sizeof tight), -1);   // 8 characters and the NUL do not fit
    EXPECT_EQ(errno, ENAMETOOLONG);
    errno = 0;
    EXPECT_EQ(sol_disk_path("sd9", path, sizeof path), -1);
    EXPECT_EQ(errno, ENOENT);
}

TEST_F(StatTree, ProtocolStatisticsByName) {
    kstat_t *tcp = Find("tcp");
    EXPECT_EQ(kstat_data_lookup(tcp, "inSegs"), nullptr);   // nothing before a read
    ASSERT_GT(kstat_read(kc, tcp, nullptr), 0);
    struct Want {
        const char *entry;
        const char *name;
        unsigned char type;
        int64_t value;
    };
    // Names need not match Linux's: listenDrop comes from ListenDrops, outAckDelayed from
    // DelayedACKs, and ip's udpInOverflows from the UDP line's RcvbufErrors. Statistics without a
    // figure in the fixture, such as outDataBytes and entrySize, are still present and read zero.
    const Want table[] = {
        {"tcp", "maxConn", KSTAT_DATA_INT32, -1},       {"tcp", "rtoMax", KSTAT_DATA_INT32, 120000},
        {"tcp", "currEstab", KSTAT_DATA_UINT32, 7},     {"tcp", "inSegs", KSTAT_DATA_UINT64, 5000000000LL},
        {"tcp", "listenDrop", KSTAT_DATA_UINT64, 11},   {"tcp", "outAckDelayed", KSTAT_DATA_UINT64, 12},
        {"tcp", "outFastRetrans", KSTAT_DATA_UINT64, 13}, {"tcp", "outDataBytes", KSTAT_DATA_UINT64, 0},
        {"ip", "forwarding", KSTAT_DATA_INT32, 2},      {"ip", "outRequests", KSTAT_DATA_UINT64, 800},
        {"ip", "reasmTimeout", KSTAT_DATA_INT32, 30},   {"ip", "inErrs", KSTAT_DATA_UINT64, 2},
        {"ip", "noPorts", KSTAT_DATA_UINT64, 4},        {"ip", "inCksumErrs", KSTAT_DATA_UINT64, 14},
        {"ip", "udpInOverflows", KSTAT_DATA_UINT64, 6}, {"udp", "outErrors", KSTAT_DATA_UINT64, 7},
        {"udp", "entrySize", KSTAT_DATA_INT32, 0},      {"icmp", "inMsgs", KSTAT_DATA_UINT64, 40},
        {"icmp", "inDestUnreachs", KSTAT_DATA_UINT64, 39},
    };
    for (const Want &w : table) {
        kstat_t *ks = Find(w.entry);
        ASSERT_GT(kstat_read(kc, ks, nullptr), 0);
        const kstat_named_t *named = Named(ks, w.name);
        ASSERT_NE(named, nullptr) << w.entry << " " << w.name;
        EXPECT_EQ(named->data_type, w.type) << w.name;
        // The type says which union member is valid. Casting the 64-bit one to a signed type gives
        // all three branches a signed common type, so maxConn stays -1.
        const int64_t value = named->data_type == KSTAT_DATA_INT32    ? named->value.i32
                              : named->data_type == KSTAT_DATA_UINT32 ? named->value.ui32
                                                                      : static_cast<int64_t>(named->value.ui64);
        EXPECT_EQ(value, w.value) << w.entry << " " << w.name;
    }
    // A longer name beginning with "listenDrop" would overwrite the collector's field.
    for (unsigned i = 0; i < tcp->ks_ndata; ++i) {
        const char *name = static_cast<kstat_named_t *>(tcp->ks_data)[i].name;
        // Ten characters are the whole of "listenDrop", so a name passes if it begins differently
        // or is exactly that name.
        EXPECT_TRUE(std::strncmp(name, "listenDrop", 10) != 0 || std::strcmp(name, "listenDrop") == 0) << name;
    }
    errno = 0;
    EXPECT_EQ(kstat_data_lookup(tcp, "noSuchStatistic"), nullptr);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(kstat_data_lookup(Find("sd0"), "reads"), nullptr);   // not a named entry
}

TEST_F(StatTree, InterfaceStatisticsFromNetDev) {
    kstat_t *eth = Find("eth0");
    ASSERT_GT(kstat_read(kc, eth, nullptr), 0);
    const struct {
        const char *name;
        uint64_t value;
    } table[] = {{"rbytes64", 6000000000ULL}, {"obytes64", 7000},  {"ipackets64", 500}, {"opackets64", 600},
                 {"ifspeed", 1000000000ULL},  {"ipackets", 500},   {"ierrors", 1},      {"opackets", 600},
                 {"oerrors", 4},              {"collisions", 6},   {"norcvbuf", 2},     {"noxmtbuf", 5},
                 {"multircv", 3},             {"rbytes", static_cast<uint32_t>(6000000000ULL)}};
    for (const auto &w : table) {
        const kstat_named_t *named = Named(eth, w.name);
        ASSERT_NE(named, nullptr) << w.name;
        const uint64_t value = named->data_type == KSTAT_DATA_UINT32 ? named->value.ui32 : named->value.ui64;
        EXPECT_EQ(value, w.value) << w.name;
    }
    kstat_t *docker = Find("docker0");
    ASSERT_GT(kstat_read(kc, docker, nullptr), 0);
    EXPECT_EQ(Named(docker, "ifspeed")->value.ui64, 0u);   // no speed file
}

TEST_F(StatTree, ChainUpdateFollowsTheMachine) {
    // Zero means that nothing changed and the chain keeps its id; a change returns the new id
    // instead, 2 and then 3 below.
    EXPECT_EQ(kstat_chain_update(kc), 0);
    // Taken before the disk goes, because the failing read needs an entry from the old chain. It
    // is not used again after the update.
    kstat_t *sd1 = Find("sd1");
    // The disk goes away: reading its old entry fails, and the update drops it.
    vtest::WriteFile(root + "/proc/diskstats", "   8       0 sda 100 0 2000 50 40 0 800 30 1 70 90\n");
    errno = 0;
    EXPECT_EQ(kstat_read(kc, sd1, nullptr), -1);
    EXPECT_EQ(errno, ENXIO);
    const kid_t id = kstat_chain_update(kc);
    EXPECT_EQ(id, 2);
    EXPECT_EQ(kc->kc_chain_id, 2);
    EXPECT_EQ(Find("sd1"), nullptr);
    EXPECT_NE(Find("sd0"), nullptr);

    // A processor comes on line.
    vtest::WriteFile(root + "/proc/stat", std::string(kProcStat) + "cpu2 1 0 1 10 0 0 0 0 0 0\n");
    EXPECT_EQ(kstat_chain_update(kc), 3);
    cpu_stat_t third{};
    ASSERT_EQ(kstat_read(kc, Find("cpu_stat2"), &third), 3);
    EXPECT_EQ(third.cpu_sysinfo.cpu[CPU_IDLE], 10u);

    errno = 0;
    EXPECT_EQ(kstat_read(kc, nullptr, nullptr), -1);
    EXPECT_EQ(errno, EINVAL);
}

TEST_F(StatTree, NoStatisticsWithoutProcStat) {
    fs::remove(root + "/proc/stat");
    errno = 0;
    // The result is not stored in kc, so the fixture's own handle stays in place for the calls
    // below and for TearDown.
    EXPECT_EQ(kstat_open(), nullptr);
    EXPECT_NE(errno, 0);
    EXPECT_EQ(kstat_chain_update(kc), -1);
    errno = 0;
    EXPECT_EQ(kstat_read(kc, Find("cpu_stat0"), nullptr), -1);
    EXPECT_NE(errno, 0);
}

TEST_F(StatTree, ProcessorsAndLoad) {
    vtest::WriteFile(root + "/proc/cpuinfo",
                     "processor\t: 0\nmodel name\t: Example\ncpu MHz\t\t: 2399.9\n\nprocessor\t: 1\n");
    vtest::WriteFile(root + "/sys/devices/system/cpu/cpu1/online", "0\n");
    vtest::WriteFile(root + "/sys/devices/system/cpu/cpu1/cpufreq/cpuinfo_max_freq", "1800000\n");
    processor_info_t info{};
    ASSERT_EQ(processor_info(0, &info), 0);
    EXPECT_EQ(info.pi_state, P_ONLINE);
    // 2399.9 MHz is rounded, not cut. Processor 1 has no MHz line in cpuinfo, so its clock comes
    // from cpuinfo_max_freq, in kHz: 1800000 gives 1800. Processor 0 has no `online` file and
    // counts as on line.
    EXPECT_EQ(info.pi_clock, 2400);
    ASSERT_EQ(processor_info(1, &info), 0);
    EXPECT_EQ(info.pi_state, P_OFFLINE);
    EXPECT_EQ(info.pi_clock, 1800);
    errno = 0;
    EXPECT_EQ(processor_info(9, &info), -1);
    EXPECT_EQ(errno, EINVAL);
    EXPECT_EQ(sol_sysconf(_SC_NPROCESSORS_ONLN), 2);

    double loads[3] = {};
    vtest::WriteFile(root + "/proc/loadavg", "1.50 0.75 0.25 2/300 999\n");
    ASSERT_EQ(sol_getloadavg(loads, 3), 3);
    EXPECT_DOUBLE_EQ(loads[0], 1.5);
    EXPECT_DOUBLE_EQ(loads[2], 0.25);
    fs::remove(root + "/proc/loadavg");
    EXPECT_EQ(sol_getloadavg(loads, 3), -1);
}

TEST_F(StatTree, MountTableAndSizes) {
    // The mount point of over 2000 characters makes the line too long for the reader. The call
    // after the MNT_TOOLONG must return the next mount, so the whole long line has to be consumed.
    const std::string long_line = "/dev/x /" + std::string(2000, 'a') + " ext4 rw 0 0\n";
    vtest::WriteFile(root + "/proc/mounts", "/dev/sda1 / ext4 rw,relatime 0 0\n" + long_line +
                                                "server:/a\\040b /mnt/with\\040blank nfs rw 0 0\n"
                                                "broken /x\n"
                                                "proc /proc proc rw 0 0\n");
    // One line per mount point, with either seven figures or the name of an error to fail with.
    // Mount points are written with \040 for a blank, as in /proc/mounts, but asked for with a
    // real blank.
    vtest::WriteFile(root + "/proc/statvfs",
                     "/ 4096 1000 400 300 500 200 100\n/mnt/with\\040blank error EACCES\n");
    FILE *table = sol_open_mnttab();
    ASSERT_NE(table, nullptr);
    struct mnttab entry {};
    ASSERT_EQ(sol_getmntent(table, &entry), 0);
    EXPECT_STREQ(entry.mnt_special, "/dev/sda1");
    EXPECT_STREQ(entry.mnt_mountp, "/");
    EXPECT_STREQ(entry.mnt_fstype, "ext4");
    EXPECT_STREQ(entry.mnt_mntopts, "rw,relatime");
    EXPECT_EQ(sol_getmntent(table, &entry), MNT_TOOLONG);
    ASSERT_EQ(sol_getmntent(table, &entry), 0);
    EXPECT_STREQ(entry.mnt_special, "server:/a b");
    EXPECT_STREQ(entry.mnt_mountp, "/mnt/with blank");
    EXPECT_EQ(sol_getmntent(table, &entry), MNT_TOOFEW);
    // A line with too few fields still fills in those it has and leaves the others as empty
    // strings.
    EXPECT_STREQ(entry.mnt_mountp, "/x");
    EXPECT_STREQ(entry.mnt_fstype, "");
    ASSERT_EQ(sol_getmntent(table, &entry), 0);
    EXPECT_STREQ(entry.mnt_fstype, "proc");
    EXPECT_EQ(sol_getmntent(table, &entry), -1);
    std::fclose(table);

    struct statvfs sizes {};
    ASSERT_EQ(sol_statvfs("/", &sizes), 0);
    EXPECT_EQ(sizes.f_frsize, 4096u);
    EXPECT_EQ(sizes.f_blocks, 1000u);
    EXPECT_EQ(sizes.f_bfree, 400u);
    EXPECT_EQ(sizes.f_bavail, 300u);
    EXPECT_EQ(sizes.f_files, 500u);
    EXPECT_EQ(sizes.f_ffree, 200u);
    EXPECT_EQ(sizes.f_favail, 100u);
    errno = 0;
    EXPECT_EQ(sol_statvfs("/mnt/with blank", &sizes), -1);
    EXPECT_EQ(errno, EACCES);
    errno = 0;
    // Being in the mount table is not enough: without a line in the sizes file the call fails with
    // ENOENT.
    EXPECT_EQ(sol_statvfs("/proc", &sizes), -1);
    EXPECT_EQ(errno, ENOENT);
}

TEST_F(StatTree, LinksAreReadIntoTheirRoomOnly) {
    const std::string target = "../../some/rather/long/target";
    fs::create_symlink(target, root + "/link");
    char room[64];
    EXPECT_EQ(sol_readlink((root + "/link").c_str(), room, sizeof room), static_cast<long>(target.size()));
    // Comparing as a string depends on a closing NUL, which the system's readlink does not write;
    // the layer has to add it.
    EXPECT_EQ(room, target);
    char small[10];
    // Filled beforehand so that the empty string checked below must have been written by the
    // failing call and is not left over from before.
    std::memset(small, 'x', sizeof small);
    errno = 0;
    EXPECT_EQ(sol_readlink((root + "/link").c_str(), small, sizeof small), -1);
    EXPECT_EQ(errno, ENAMETOOLONG);
    EXPECT_STREQ(small, "");
    char exact[30];   // the target's 29 characters and the NUL
    EXPECT_EQ(sol_readlink((root + "/link").c_str(), exact, sizeof exact), 29);
    EXPECT_EQ(sol_readlink((root + "/missing").c_str(), room, sizeof room), -1);
}

}  // namespace
