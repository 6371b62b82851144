// nevurta as the central server meets it: started for real on 127.0.0.1,
// spoken to in text tags, stopped by its lock file.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fcntl.h>
#include <poll.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include "rta_daemon.h"

using rtatest::RtaDaemon;
using rtatest::RtaOptions;
using vtest::RtaClient;

namespace {

RtaOptions WithServers(const std::string &servers) {
    RtaOptions options;
    options.servers = servers;
    return options;
}

// One request on a connection of its own: the whole reply.
std::string Ask(const RtaDaemon &rta, const std::string &request, const char *from = "127.0.0.1") {
    RtaClient c(rta.port(), from);
    c.Send(request);
    c.ShutdownWrite();
    std::string reply;
    EXPECT_TRUE(c.ReadToEnd(reply)) << request;
    return reply;
}

int Count(const std::string &text, const std::string &what) {
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// The data lines "id=value" of a packet body.
std::map<int, double> DataValues(const std::string &body) {
    std::map<int, double> values;
    const std::size_t from = body.find("<DATA>\n"), to = body.find("</DATA>");
    std::istringstream lines(body.substr(from + 7, to - from - 7));
    std::string line;
    while (std::getline(lines, line)) {
        const std::size_t eq = line.find('=');
        if (eq != std::string::npos) values[std::stoi(line.substr(0, eq))] = std::stod(line.substr(eq + 1));
    }
    return values;
}

TEST(RtaServer, DataStreamsHeaderThenDataPacketsAndIsTakenOver) {
    RtaDaemon rta;
    ASSERT_TRUE(rta.Start());
    RtaClient data(rta.port());
    ASSERT_TRUE(data.connected());
    ASSERT_TRUE(data.Send("<DATA>\n5\n"));
    std::string body, size;
    ASSERT_TRUE(data.ReadPacket(body, size));
    EXPECT_EQ(size.size(), 6u);
    EXPECT_EQ(std::stoul(size), body.size());
    EXPECT_EQ(body.rfind("<START>\n<PACKET>\n1\n</PACKET>\n", 0), 0u);
    EXPECT_NE(body.find("<INTERVAL>\n5\n</INTERVAL>\n"), std::string::npos);
    EXPECT_NE(body.find("\nCpu~^1~^-> Mode Averages->Idle::1::CPU in Idle mode::1,%,1\n"), std::string::npos) << body;
    EXPECT_NE(body.find("Cpu~^1~^->Average Utilization::5::Overall CPU Utilzation::1,%,1\n"), std::string::npos);

    ASSERT_TRUE(data.ReadPacket(body, size));
    EXPECT_NE(body.find("<PACKET>\n2\n"), std::string::npos);
    EXPECT_NE(body.find("<HEADER>\n </HEADER>\n"), std::string::npos);
    for (int id = 1; id <= 5; ++id) EXPECT_EQ(Count(body, "\n" + std::to_string(id) + "="), 1) << body;

    ASSERT_TRUE(data.ReadPacket(body, size));   // the set-up's data lines and the first pass's
    EXPECT_NE(body.find("<PACKET>\n3\n"), std::string::npos);
    EXPECT_EQ(Count(body, "\n1="), 2) << body;

    ASSERT_TRUE(data.ReadPacket(body, size));
    EXPECT_NE(body.find("<PACKET>\n4\n"), std::string::npos);
    EXPECT_NE(body.find("<INTERVAL>\n1\n"), std::string::npos);   // the settings' scan rate again
    const auto v = DataValues(body);
    ASSERT_TRUE(v.count(1) && v.count(2) && v.count(3) && v.count(4));
    EXPECT_NEAR(v.at(1) + v.at(2) + v.at(3) + v.at(4), 100.0, 0.1) << body;

    RtaClient second(rta.port());
    ASSERT_TRUE(second.Send("<DATA>\n5\n"));
    ASSERT_TRUE(second.ReadPacket(body, size));
    EXPECT_NE(body.find("<PACKET>\n1\n"), std::string::npos);
    EXPECT_NE(body.find("Cpu~^1~^-> Mode Averages->Idle::1::"), std::string::npos);
    std::string rest;
    EXPECT_TRUE(data.ReadToEnd(rest));   // the first connection was closed
    ASSERT_TRUE(second.ReadPacket(body, size));
    EXPECT_NE(body.find("<PACKET>\n2\n"), std::string::npos);
    EXPECT_EQ(rta.Stop(), 0);
}

// The header lines of a header packet: metric name (marker taken out) by id.
std::map<int, std::string> HeaderNames(const std::string &body) {
    std::map<int, std::string> names;
    std::istringstream lines(body.substr(body.find("<HEADER>\n") + 9));
    std::string line;
    while (std::getline(lines, line) && line != "</HEADER>") {
        std::string name = line.substr(0, line.find("::"));
        const std::size_t marker = name.find("~^1~^");
        if (marker != std::string::npos) name.erase(marker, 5);
        names[std::stoi(line.substr(line.find("::") + 2))] = name;
    }
    return names;
}

TEST(RtaServer, FiguresOfThisMachineHoldTogether) {
    RtaDaemon rta;
    ASSERT_TRUE(rta.Start());
    RtaClient data(rta.port());
    ASSERT_TRUE(data.Send("<DATA>\n1\n"));
    std::string body, size;
    ASSERT_TRUE(data.ReadPacket(body, size));
    const auto names = HeaderNames(body);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(data.ReadPacket(body, size));
    std::map<std::string, double> v;
    for (const auto &[id, value] : DataValues(body))
        if (names.count(id)) v[names.at(id)] = value;
    const long processors = sysconf(_SC_NPROCESSORS_ONLN);
    int seen = 0;
    for (long p = 0; p < 4096 && seen < processors; ++p) {
        const std::string cpu = "Cpu-> " + std::to_string(p) + "->";
        if (!v.count(cpu + " Idle")) continue;
        ++seen;
        EXPECT_NEAR(v[cpu + " Idle"] + v[cpu + " User"] + v[cpu + " System"] + v[cpu + " Wait"], 100.0, 0.5) << cpu;
    }
    EXPECT_EQ(seen, processors);
    const double total_mb = static_cast<double>(sysconf(_SC_PHYS_PAGES)) * sysconf(_SC_PAGESIZE) / 1048576.0;
    EXPECT_NEAR(v["Memory-> Allocation(MB)-> Free"] + v["Memory-> Allocation(MB)-> Used"], total_mb, 1.0);
    EXPECT_TRUE(v.count("FileSystem->/->Total"));
    EXPECT_EQ(rta.Stop(), 0);
}

TEST(RtaServer, DescAnswersTheMetricTreeAndCloses) {
    RtaDaemon rta;
    ASSERT_TRUE(rta.Start());
    RtaClient desc(rta.port());
    ASSERT_TRUE(desc.Send("<DESC>\n"));
    std::string reply;
    ASSERT_TRUE(desc.ReadToEnd(reply));
    EXPECT_EQ(reply.rfind("<HEADER>\n", 0), 0u);
    EXPECT_EQ(reply.substr(reply.size() - 10), "</HEADER>\n");
    for (const char *leaf : {"\nCpu-> Mode Averages->Idle::CPU in Idle mode::1,%,1\n",
                             "\nCpu-> Mode Averages->System::CPU  Utilizatoin in System mode::1,%,1\n",
                             "\nCpu-> Mode Averages->User::CPU Utilization in User mode::1,%,1\n",
                             "\nCpu-> Mode Averages->Wait::CPU Utilizatoin in Wait mode::1,%,1\n",
                             "\nCpu->Average Utilization::Overall CPU Utilzation::1,%,1\n"})
        EXPECT_NE(reply.find(leaf), std::string::npos) << leaf << reply;
    EXPECT_EQ(reply.find("Root node"), std::string::npos);
    EXPECT_EQ(rta.Stop(), 0);
}

TEST(RtaServer, IntervalChangesTheReportedRateAndExitStopsTheStream) {
    RtaDaemon rta;
    ASSERT_TRUE(rta.Start());
    RtaClient data(rta.port());
    ASSERT_TRUE(data.Send("<DATA>\n5\n"));
    std::string body, size;
    // The set-up's two packets and the sampling thread's first.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(data.ReadPacket(body, size));
    {
        RtaClient interval(rta.port());
        ASSERT_TRUE(interval.Send("<INTERVAL>\n10\n"));
        std::string reply;
        EXPECT_TRUE(interval.ReadToEnd(reply));
        EXPECT_EQ(reply, "");
    }
    bool seen = false;
    for (int i = 0; i < 6 && !seen; ++i) {
        ASSERT_TRUE(data.ReadPacket(body, size));
        seen = body.find("<INTERVAL>\n10\n") != std::string::npos;
    }
    EXPECT_TRUE(seen);
    // Packets keep coming every scan period (1 s) with 10 in them.
    ASSERT_TRUE(data.ReadPacket(body, size, 5000));
    EXPECT_NE(body.find("<INTERVAL>\n10\n"), std::string::npos);

    RtaClient exit_client(rta.port());
    ASSERT_TRUE(exit_client.Send("junk line\nEXIT\n"));
    std::string rest;
    EXPECT_TRUE(data.ReadToEnd(rest));
    EXPECT_EQ(rta.Stop(), 0);
}

TEST(RtaServer, SecondStartLeavesTheFirstAndStopRemovesTheLock) {
    RtaDaemon rta;
    ASSERT_TRUE(rta.Start());
    ASSERT_TRUE(vtest::FileExists(rta.lock_file()));
    struct stat st {};
    ASSERT_EQ(stat(rta.lock_file().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    auto second = rta.Run({"-nofork"});
    EXPECT_EQ(second.status, 0);
    EXPECT_EQ(second.out.find("started (pid"), std::string::npos);
    RtaClient desc(rta.port());
    ASSERT_TRUE(desc.Send("<DESC>\n"));
    std::string reply;
    EXPECT_TRUE(desc.ReadUntil(reply, "</HEADER>\n"));
    EXPECT_EQ(rta.Stop(), 0);
    EXPECT_FALSE(vtest::FileExists(rta.lock_file()));
    // The log names the agent's start and is not writable by others.
    const std::string log = rta.log();
    EXPECT_NE(log.find("Build: V10.0-001"), std::string::npos);
    EXPECT_NE(log.find("NEVURTA-I-REQDET: request:  127.0.0.1,  <DESC>\n"), std::string::npos) << log;
}

TEST(RtaServer, SigintEndsTheAgentAndRemovesItsLock) {
    RtaDaemon rta;
    ASSERT_TRUE(rta.Start());
    ASSERT_EQ(kill(rta.pid(), SIGINT), 0);
    EXPECT_EQ(rta.process().Wait(15000), 0);
    EXPECT_FALSE(vtest::FileExists(rta.lock_file()));
}

TEST(RtaServer, UnregisteredPeersAreClosedAtOnceRegisteredOnesServed) {
    {
        RtaDaemon rta;
        ASSERT_TRUE(rta.Start());
        RtaClient stranger(rta.port(), "127.0.0.2");
        ASSERT_TRUE(stranger.connected());
        stranger.Send("<DESC>\n");
        EXPECT_TRUE(stranger.ClosedWithoutData());
        EXPECT_EQ(rta.Stop(), 0);
    }
    RtaDaemon rta(WithServers("10.9.8.7,127.0.0.2"));
    ASSERT_TRUE(rta.Start());
    RtaClient server(rta.port(), "127.0.0.2");
    ASSERT_TRUE(server.Send("<DESC>\n"));
    std::string reply;
    EXPECT_TRUE(server.ReadUntil(reply, "</HEADER>\n"));
    EXPECT_NE(reply.find("Cpu-> Mode Averages->Idle::"), std::string::npos);
    RtaClient stranger(rta.port(), "127.0.0.3");
    EXPECT_TRUE(stranger.ClosedWithoutData());
    EXPECT_EQ(rta.Stop(), 0);
}

TEST(RtaServer, AlertRequestsAnswerAsWithoutDefinitions) {
    RtaDaemon rta;
    ASSERT_TRUE(rta.Start());
    EXPECT_EQ(Ask(rta, "<ALERT_INTERVAL>\n300\n</ALERT_INTERVAL>\n"), "<GETEXP>\n");
    EXPECT_EQ(Ask(rta, "<GETALERTS>\n"), "<GETEXP>\n<ALERTS>\n</ALERTS>\n");
    EXPECT_EQ(rta.Stop(), 0);
    // With alerts off the tags are taken without a reply.
    RtaOptions no_alerts;
    no_alerts.alerts = 0;
    RtaDaemon quiet(no_alerts);
    ASSERT_TRUE(quiet.Start());
    EXPECT_EQ(Ask(quiet, "<GETALERTS>\n"), "");
    EXPECT_EQ(quiet.Stop(), 0);
}

TEST(RtaServer, AlertsAreRaisedAndHandedToTheClientThatDefinedThem) {
    RtaDaemon rta(WithServers("127.0.0.2"));
    ASSERT_TRUE(rta.Start());
    EXPECT_EQ(Ask(rta, "<EXPDEF>\nA::Cpu-> Mode Averages->Idle::>=::0::0::0::x\n</EXPDEF>\n"), "");
    EXPECT_EQ(Ask(rta, "<ALERT_INTERVAL>\n1\n</ALERT_INTERVAL>\n"), "<OK_EXP>\n");
    // <DESC> restarts the alert timer at the interval; its connection is
    // closed after some seconds, by when a pass has mostly checked the
    // definition. On a loaded machine the pass may come later: the alert is
    // asked for until it is there (a bound only a lost alert reaches).
    EXPECT_NE(Ask(rta, "<DESC>\n").find("</HEADER>\n"), std::string::npos);
    const std::string none = "<ALERTS>\n</ALERTS>\n";
    std::string alerts = Ask(rta, "<GETALERTS>\n");
    for (const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
         alerts == none && std::chrono::steady_clock::now() < until;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        alerts = Ask(rta, "<GETALERTS>\n");
    }
    EXPECT_EQ(alerts.rfind("<ALERTS>\nA::Cpu-> Mode Averages->Idle::>=::0.000000::", 0), 0u) << alerts;
    EXPECT_EQ(alerts.substr(alerts.size() - 15), "::x\n\n</ALERTS>\n") << alerts;
    EXPECT_EQ(Count(alerts, "A::Cpu"), 1);
    EXPECT_EQ(Ask(rta, "<GETALERTS>\n", "127.0.0.2"), "<ALERTS>\n</ALERTS>\n");
    EXPECT_EQ(Ask(rta, "<GETALERTS>\n"), "<ALERTS>\n</ALERTS>\n");   // handed out once
    EXPECT_EQ(rta.Stop(), 0);
}

TEST(RtaServer, EventDefinitionsAndEventsFromTheLocalCollector) {
    RtaDaemon rta(WithServers("127.0.0.2"));
    ASSERT_TRUE(rta.Start());
    Ask(rta, "<EVENT_DEF>\nD1::PROCESS->foo->Status::==::0::0::0::::PROCESS::DOWN\nD2::a::b\nD3::c::d\n", "127.0.0.2");
    const std::string def = rta.root() + "/settings/eventdef_" + rtatest::HostName() + ".dat";
    EXPECT_EQ(vtest::ReadFile(def), "<EVENT_DEF>\nD1::PROCESS->foo->Status::==::0::0::0::::PROCESS::DOWN\nD2::a::b\nD3::c::d\n");
    struct stat st {};
    ASSERT_EQ(stat(def.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    Ask(rta, "<EVENT>\nE0 from afar\n", "127.0.0.2");   // a registered server, but not this host
    Ask(rta, "<EVENT>\nE1\n");
    EXPECT_EQ(Ask(rta, "<EVENT_GET_ALERTS>\n"), "<EVENT_ALERTS_GENERATED>\nE1\n</EVENT_ALERTS_GENERATED>\n");
    EXPECT_EQ(Ask(rta, "<EVENT_GET_ALERTS>\n"), "<EVENT_ALERTS_GENERATED>\n</EVENT_ALERTS_GENERATED>\n");
    EXPECT_EQ(rta.Stop(), 0);
}

}  // namespace


namespace {

// Operations completed by the machine's whole disks as /proc/diskstats
// counts them (the devices of /sys/block but loop and RAM devices).
std::uint64_t DiskstatsOperations() {
    std::set<std::string> disks;
    for (const auto &entry : std::filesystem::directory_iterator("/sys/block")) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("loop", 0) != 0 && name.rfind("ram", 0) != 0) disks.insert(name);
    }
    std::istringstream lines(vtest::ReadFile("/proc/diskstats"));
    std::uint64_t operations = 0;
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string major, minor, name;
        std::uint64_t reads = 0, merged = 0, sectors = 0, ms = 0, writes = 0;
        if (words >> major >> minor >> name >> reads >> merged >> sectors >> ms >> writes && disks.count(name))
            operations += reads + writes;
    }
    return operations;
}

// The sum over `ids` of the packet's own pass: the last line of each id
// (the first data packet after a set-up carries the set-up's lines again
// ahead of its own).
double SumOf(const std::string &body, const std::set<int> &ids) {
    double sum = 0;
    for (const auto &[id, value] : DataValues(body))
        if (ids.count(id)) sum += value;
    return sum;
}

// Whether nothing of the next packet has arrived.
bool NothingArrived(const RtaClient &c) {
    pollfd p{c.fd(), POLLIN, 0};
    return !c.HasPending() && poll(&p, 1, 0) == 0;
}

}  // namespace

// The disk operations the agent streams add up to the change of
// /proc/diskstats over its passes, checked by bounds that hold on a busy
// machine beside other I/O. With D(t) the diskstats count at t, s(1) the
// header pass's baseline and s(j) the last sample of packet j, packets 2..j
// carry D(s(j)) - D(s(1)), which lies
//   below D(read after packet j arrived) - D(read before the request), and
//   above D(y) - D(read after packet 1 arrived) for a read y made after
//   packet p arrived while nothing of packet p + 1 had: packet p + 2 is
//   sampled after packet p + 1 was written, so s(p + 2) follows y.
TEST(RtaServer, DiskOperationsFollowDiskstats) {
    RtaDaemon rta;
    ASSERT_TRUE(rta.Start());
    RtaClient data(rta.port());
    const std::uint64_t before = DiskstatsOperations();
    ASSERT_TRUE(data.Send("<DATA>\n1\n"));
    std::string body, size;
    ASSERT_TRUE(data.ReadPacket(body, size));
    const std::uint64_t after_header = DiskstatsOperations();
    std::set<int> ids;
    for (const auto &[id, name] : HeaderNames(body))
        if (name.rfind("Disk->", 0) == 0 && name.size() > 18 && name.ends_with("->Total Operations")) ids.insert(id);
    ASSERT_FALSE(ids.empty()) << body;

    // Some I/O of our own between the passes, on the agent's install root.
    const std::string scratch = rta.root() + "/tmp/disk_check";
    auto write_some = [&scratch] {
        const std::string block(65536, 'x');
        const int fd = open(scratch.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        if (fd < 0) return;
        for (int i = 0; i < 4; ++i)
            if (write(fd, block.data(), block.size()) < 0 || fsync(fd) != 0) break;
        close(fd);
    };

    double streamed = 0;
    int lower_bounds = 0;
    std::map<int, std::uint64_t> floor_of;   // packet -> a read that precedes its sample
    for (int packet = 2; packet <= 9; ++packet) {
        ASSERT_TRUE(data.ReadPacket(body, size)) << packet;
        streamed += SumOf(body, ids);
        const std::uint64_t now = DiskstatsOperations();
        EXPECT_LE(streamed, static_cast<double>(now - before)) << "packet " << packet;
        if (const auto floor = floor_of.find(packet); floor != floor_of.end()) {
            EXPECT_GE(streamed, static_cast<double>(floor->second - after_header)) << "packet " << packet;
            ++lower_bounds;
        }
        write_some();
        const std::uint64_t read = DiskstatsOperations();
        if (NothingArrived(data)) floor_of[packet + 2] = read;
    }
    // On a machine so busy that no read came before the next packet, the
    // lower bound had nothing to check.
    EXPECT_GT(lower_bounds, 0);
    EXPECT_EQ(rta.Stop(), 0);
}
