// The sampling classes on a fixture machine: a header pass and data passes
// with figures worked out by hand.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "rta_agent.h"
#include "rta_classes.h"
#include "sol_kstat.h"
#include "sol_machine.h"
#include "sol_platform.h"
#include "rta_test_lines.h"
#include "test_support.h"

namespace {

// Describes a small machine in a temporary directory, points the platform layer at it, and
// compares the header and data text that the sampling classes produce. A test changes the figures
// in m_, calls m_.Write() to put them where the samplers read, and then runs Pass. A header pass
// has to come first: it fills the map from metric names to ids through which Value finds a data
// line. Counters are reported as the difference from the pass before, levels such as a disk's
// queue as they stand.
constexpr uint64_t k2to32 = 4294967296ULL;

class RtaClasses : public ::testing::Test {
  protected:
    void SetUp() override {
        RtaResetState();
        SolResetStatistics();
        RtaSetLogPlace(logs_.path().c_str(), "testhost");
        ASSERT_TRUE(CreateMetricRoot("testhost"));
        m_.cpus.resize(2);
        m_.cpus[0] = Cpu(0, 100, 50, 800, 50);
        // Processor ids leave a gap at 1, so a mix-up of id and position in the list shows in the
        // metric names.
        m_.cpus[1] = Cpu(2, 10, 10, 980, 0);
        m_.disks.resize(2);
        m_.disks[0].device = "sda";
        m_.disks[0].reads = 100;
        m_.disks[0].writes = 50;
        m_.disks[0].sectors_read = 1000;
        m_.disks[0].sectors_written = 400;
        m_.disks[1].device = "sdb";
        // 8388608 KB are 8192 MB and 4194304 KB are 4096 MB. MemFree is far from MemAvailable, so
        // the tests can tell which of the two is reported as free.
        m_.meminfo_kb = {{"MemTotal", 8388608}, {"MemFree", 1000}, {"MemAvailable", 4194304}};
        m_.vmstat = {{"pgfault", 1000}, {"pgmajfault", 100}, {"pgpgin", 4000}, {"pgpgout", 800}};
        // Ip.InReceives starts ten below 2^32, so that the next hundred packets carry it past 32
        // bits.
        m_.snmp = {{"Tcp.RetransSegs", 100}, {"Tcp.CurrEstab", 7},      {"Ip.InReceives", k2to32 - 10},
                   {"Ip.InDelivers", 1000},  {"Ip.InDiscards", 10},     {"Udp.InDatagrams", 5},
                   {"Tcp.ActiveOpens", 3},   {"Ip.OutRequests", 2000}};
        // Each mount stands for a case: /var/tmp begins with the path of /var, /net is a network
        // file system and gets no metrics, /empty has no blocks but is still listed.
        m_.mounts = {Mount("/dev/sda1", "/", "ext4", 1000, 400, 300), Mount("/dev/sda2", "/var", "ext4", 2000, 1000, 1000),
                     Mount("tmpfs", "/var/tmp", "tmpfs", 512, 512, 512), Mount("srv:/x", "/net", "nfs4", 100, 0, 0),
                     Mount("none", "/empty", "lofs", 0, 0, 0)};
        m_.uptime = 1000;
        m_.Write();
        SolSetRoot(m_.root().c_str());
        // Runs after the fixture is written and set as the root, so that the configuration is read
        // from there and not from the running machine.
        GetConfigInfo();
        start_rtdc = 1;
    }
    void TearDown() override {
        SolSetRoot("");
        RtaResetState();
    }
    static vtest::FixtureCpu Cpu(int id, uint64_t user, uint64_t system, uint64_t idle, uint64_t wait) {
        vtest::FixtureCpu c;
        c.id = id;
        c.user = user;
        c.system = system;
        c.idle = idle;
        c.iowait = wait;
        return c;
    }
    static vtest::FixtureMount Mount(const char *special, const char *mountp, const char *type, uint64_t blocks,
                                     uint64_t bfree, uint64_t bavail) {
        vtest::FixtureMount m;
        m.special = special;
        m.mountp = mountp;
        m.fstype = type;
        m.blocks = blocks;
        m.bfree = bfree;
        m.bavail = bavail;
        return m;
    }
    // One pass of every class, as the sampling cycle runs them.
    void Pass(int header) {
        // Headers and data then belong to this pass alone, and a metric that sends nothing now has
        // no value left over from earlier.
        buffers_.Clear();
        // Ids are handed out in this order, which is why the first Cpu metric gets 1. A failed
        // ASSERT returns from Pass only, and the test goes on with the old ids_ and values_.
        for (auto info : {GetCPUClassInfo, GetMachineClassInfo, GetMetricClassInfo, GetDiskClassInfo,
                          GetNetClassInfo, GetFsStatClassInfo})
            ASSERT_EQ(info(buffers_, header, 0), 1);
        if (header) {
            counter_added = 1;
            // Rebuilt in header passes only: the data passes in between go on using the ids of the
            // last header pass.
            ids_.clear();
            for (const std::string &h : buffers_.headers) {
                // "Class~^1~^->path::id::..." -> path without the marker
                std::string name = h.substr(0, h.find("::"));
                const std::size_t marker = name.find("~^1~^");
                // The marker is five characters long. Net headers come without it, hence the
                // check. "Disk~^1~^->sd0->Name::7::" becomes "Disk->sd0->Name" with id 7, as stoi
                // stops at the next colon.
                if (marker != std::string::npos) name.erase(marker, 5);
                ids_[name] = std::stoi(h.substr(h.find("::") + 2));
            }
        }
        values_ = rtatest::DataLines(buffers_);
    }
    // Gives the first header that begins with the text, or an empty string, which the tests use to
    // show that an instance is absent.
    std::string Header(const std::string &start) const {
        for (const std::string &h : buffers_.headers)
            if (h.rfind(start, 0) == 0) return h;
        return "";
    }
    // The data value of a metric by its header name, "" when it sent none.
    std::string Value(const std::string &name) const {
        const auto id = ids_.find(name);
        // Kept apart from the empty result, so that a misspelt name, or an instance that no header
        // pass has numbered, cannot pass for a metric that sent nothing.
        if (id == ids_.end()) return "<no id>";
        const auto v = values_.find(id->second);
        return v == values_.end() ? "" : v->second;
    }
    double Number(const std::string &name) const { return std::stod(Value(name)); }
    // Also finds inner nodes such as "FileSystem->/var", not just leaves.
    bool InTree(const std::string &path) const {
        treeNode *node = nullptr;
        return SearchDescription1(path.c_str(), Metric_Tree, &node) == 1;
    }

    vtest::TempDir logs_, root_;
    // Built from root_'s path, so root_ has to stay declared before it: members are initialised in
    // the order of their declaration.
    vtest::SolarisMachine m_{root_.path()};
    RtdcBuffers buffers_;
    std::map<std::string, int> ids_;
    std::map<int, std::string> values_;
};

TEST_F(RtaClasses, HeaderPassNamesEveryInstanceWithItsKeys) {
    Pass(1);
    EXPECT_TRUE(buffers_.data.empty());
    const std::string disk = Header("Disk~^1~^->sd0->Name::");
    // The search starts at 22, the length of "Disk~^1~^->sd0->Name::", and so finds the colons
    // after the id. The id itself is not compared.
    EXPECT_EQ(disk.substr(disk.find("::", 22)), "::Disk name::1,0,0,sd0\n") << disk;
    EXPECT_NE(Header("Disk~^1~^->sd1->Total Operations::"), "");
    const std::string memory = Header("Memory~^1~^-> System Memory (MB)::");
    EXPECT_EQ(memory.substr(memory.rfind("::")), "::1, ,0,   8192\n") << memory;
    const std::string cpu2 = Header("Cpu~^1~^-> 2-> Processor ID::");
    EXPECT_EQ(cpu2.substr(cpu2.rfind("::")), "::1, ,0,2\n") << cpu2;
    EXPECT_EQ(Header("Cpu~^1~^-> 1->"), "");   // no processor 1
    EXPECT_NE(Header("Net->TCP->Received Packets Breakdown->Duplicate Ack ::"), "");
    const std::string var = Header("FileSystem~^1~^->/var->Name::");
    EXPECT_EQ(var.substr(var.rfind("::")), "::1, ,0,/var\n") << var;
    EXPECT_NE(Header("FileSystem~^1~^->/var->Used::"), "");
    EXPECT_NE(Header("FileSystem~^1~^->/var->Used::").find("::1,Kb,1\n"), std::string::npos);
    EXPECT_EQ(Header("FileSystem~^1~^->/net->"), "");
    EXPECT_NE(Header("FileSystem~^1~^->/empty->Total::"), "");
    // Ids count from 1 in pass order, without gaps.
    EXPECT_EQ(ids_.at("Cpu-> Mode Averages->Idle"), 1);
    // With the first id at 1, a last id equal to the number of headers leaves no room for a gap.
    EXPECT_EQ(static_cast<int>(buffers_.headers.size()), Offset);
    // The tree holds every leaf; key rows are no leaves.
    for (const char *path : {"Cpu-> 2-> Idle", "Cpu-> 0->Total", "Memory-> Allocation(MB)-> Free",
                             "Disk->sd1->Run State Elements", "Net->IP->Received Packets Breakdown->Other",
                             "FileSystem->/var/tmp->% Space Used"})
        EXPECT_TRUE(InTree(path)) << path;
    EXPECT_FALSE(InTree("Disk->sd0->Name"));
}

TEST_F(RtaClasses, DataPassesReportTheIntervalSinceThePassBefore) {
    Pass(1);
    // Ten seconds pass, yet the figures below are totals of the interval and not rates: eight
    // operations are reported as 8.00, not 0.80.
    m_.uptime += 10;
    m_.cpus[1].user += 30;
    m_.cpus[1].system += 10;
    m_.cpus[1].idle += 60;
    m_.cpus[0].idle += 100;
    m_.disks[0].reads += 5;
    m_.disks[0].writes += 3;
    m_.disks[0].sectors_read += 16;
    m_.disks[0].sectors_written += 8;
    m_.disks[0].in_flight = 2;
    m_.vmstat["pgfault"] += 25;
    m_.vmstat["pgmajfault"] += 5;
    m_.vmstat["pgpgin"] += 40;
    m_.vmstat["pgpgout"] += 8;
    m_.snmp["Tcp.RetransSegs"] += 50;
    m_.snmp["Tcp.CurrEstab"] = 9;
    m_.snmp["Ip.InReceives"] += 100;   // passes 2^32
    m_.snmp["Ip.InDelivers"] += 80;
    m_.snmp["Ip.InDiscards"] += 5;
    m_.Write();
    Pass(0);
    // Disks: operations and bytes of the interval, the queue as it is now.
    EXPECT_EQ(Value("Disk->sd0->Total Operations"), "8.00");
    // 16 + 8 = 24 sectors of 512 bytes are 12288 bytes.
    EXPECT_EQ(Value("Disk->sd0->Total Transfers"), "12288.00");
    EXPECT_EQ(Value("Disk->sd0->Run State Elements"), "2");
    EXPECT_EQ(Value("Disk->sd0->Waiting Elements"), "0");
    EXPECT_EQ(Value("Disk->sd1->Total Operations"), "0.00");
    // Processor 2 on its own, processor 0 idle throughout.
    EXPECT_EQ(Value("Cpu-> 2-> User"), "30.00");
    EXPECT_EQ(Value("Cpu-> 2-> System"), "10.00");
    EXPECT_EQ(Value("Cpu-> 2-> Idle"), "60.00");
    EXPECT_EQ(Value("Cpu-> 2->Total"), "40.00");
    EXPECT_EQ(Value("Cpu-> 0-> Idle"), "100.00");
    EXPECT_EQ(Value("Cpu-> 0->Total"), "0.00");
    // Memory: 8192 MB, half of it available; faults by type.
    EXPECT_EQ(Value("Memory-> System Memory (MB)"), "   8192");
    EXPECT_EQ(Value("Memory-> Allocation(MB)-> Free"), "4096.00");
    EXPECT_EQ(Value("Memory-> Allocation(MB)-> Used"), "4096.00");
    EXPECT_EQ(Value("Memory-> % Memory Utilization"), "50.00");
    EXPECT_EQ(Value("Memory-> Paging by Type-> Major"), "5.00");
    // pgfault counts the major faults too: 25 - 5 leaves 20.
    EXPECT_EQ(Value("Memory-> Paging by Type-> As fault"), "20.00");
    EXPECT_EQ(Value("Memory-> Paging by Type-> Total"), "25.00");
    EXPECT_EQ(Value("Memory-> Paging IO Rate"), "12.00");   // 10 pages in, 2 out
    // Network: row 1, the level of row 14, row 22 across 2^32, row 31.
    EXPECT_EQ(Value("Net->TCP->Packet Rate->Sent"), "50");
    // A level, so 9 as it stands and not the 2 gained since the header pass.
    EXPECT_EQ(Value("Net->TCP->Connection Establish Rate->Number of Connections"), "9");
    EXPECT_EQ(Value("Net->IP->Packet Rate->Received"), "100");
    // What neither delivery nor discards account for: 100 - 80 - 5 = 15.
    EXPECT_EQ(Value("Net->IP->Received Packets Breakdown->Other"), "15");
    // File systems in KB; a file system without blocks is 0 % used.
    EXPECT_EQ(Value("FileSystem->/->Total"), "4000.00");
    // Blocks count as 4 KB: (1000 - 400) * 4 = 2400 used, 300 * 4 = 1200 available.
    EXPECT_EQ(Value("FileSystem->/->Used"), "2400.00");
    EXPECT_EQ(Value("FileSystem->/->Available"), "1200.00");
    // Worked out from the available blocks, not the free ones: (1000 - 300) / 1000 is 70 %, while
    // used over total would give 60 %.
    EXPECT_EQ(Value("FileSystem->/->% Space Used"), "70.00");
    EXPECT_EQ(Value("FileSystem->/empty->% Space Used"), "0.00");

    // More breakdown than received packets: row 31 is 0, not a huge number.
    m_.uptime += 10;
    m_.snmp["Ip.InReceives"] += 10;
    m_.snmp["Ip.InDelivers"] += 30;
    m_.Write();
    Pass(0);
    // 10 received less 30 delivered would be -20, which an unsigned count would turn into a huge
    // figure.
    EXPECT_EQ(Value("Net->IP->Received Packets Breakdown->Other"), "0");
    EXPECT_EQ(Value("Disk->sd0->Total Operations"), "0.00");
    // Nothing was read or written since, but the queue still holds its two requests.
    EXPECT_EQ(Value("Disk->sd0->Run State Elements"), "2");
}

TEST_F(RtaClasses, InstancesComeAndGo) {
    vtest::FixtureMount tmp = m_.mounts[2];
    Pass(1);
    // /var goes; a disk and a processor come.
    m_.mounts.erase(m_.mounts.begin() + 1);
    m_.disks.push_back(m_.disks[1]);
    m_.disks.back().device = "sdc";
    m_.Write();
    Pass(0);
    EXPECT_TRUE(InTree("FileSystem->/var->Total"));   // noticed now, removed at the next pass
    // A new disk enters the tree in a data pass already, but it has no id to send values under
    // until the next header pass.
    EXPECT_TRUE(InTree("Disk->sd2->Total Operations"));
    Pass(0);
    EXPECT_FALSE(InTree("FileSystem->/var->Total"));
    EXPECT_FALSE(InTree("FileSystem->/var"));
    // Removing /var must not take along a mount whose path merely begins the same way.
    EXPECT_TRUE(InTree("FileSystem->/var/tmp->Total"));
    EXPECT_EQ(Value("FileSystem->/var/tmp->Total"), "2048.00");
    // Mounting it again does not bring it back; the next header pass numbers the new disk.
    m_.mounts.insert(m_.mounts.begin() + 1, Mount("/dev/sda2", "/var", "ext4", 2000, 1000, 1000));
    // The header pass below takes 7 as the starting point, so the 10 that follows reports 3.00.
    m_.disks[2].reads = 7;
    m_.Write();
    Pass(1);
    EXPECT_EQ(Header("FileSystem~^1~^->/var->"), "");
    EXPECT_NE(Header("Disk~^1~^->sd2->Name::"), "");
    m_.disks[2].reads = 10;
    m_.Write();
    Pass(0);
    EXPECT_EQ(Value("Disk->sd2->Total Operations"), "3.00");
}

TEST_F(RtaClasses, AFailedStatvfsReportsNothingForThatFileSystem) {
    Pass(1);
    m_.mounts[0].error = "EACCES";
    m_.Write();
    Pass(0);
    // Empty and not "<no id>": the metric is still numbered, it just sent nothing in this pass.
    EXPECT_EQ(Value("FileSystem->/->Total"), "");
    EXPECT_EQ(Value("FileSystem->/var->Total"), "8000.00");
    // A vanished mount is removed one pass after it is noticed, so it takes this second pass to
    // show that a failing one is kept.
    Pass(0);
    EXPECT_TRUE(InTree("FileSystem->/->Total"));   // still mounted: kept
}

}  // namespace
