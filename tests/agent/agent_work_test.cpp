// The agent's day-to-day work: the collector and the real-time agent
// controlled (fake programs that write a lock file and wait for SIGINT),
// summaries and MERG files from the real programs, raw data and purges.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "agent_client.h"
#include "agent_fixture.h"
#include "agent_summary.h"

using atest::AgentRoot;
using atest::HostName;
using atest::RunningAgent;
using vtest::AgentClient;
using vtest::AgentPacket;
using vtest::Hex;
namespace fs = std::filesystem;

namespace {

// A daemon stand-in: forks, writes its lock file (the collector's with its
// dump interval from its settings file and a data file it names), and waits
// for SIGINT, which removes the lock file.
const char *const kFakeDaemon = R"(#!/usr/bin/python3
import os, sys, signal
args = sys.argv[1:]
root = os.environ.get("VANTREL_LIBRARY", "")
if "-rootdir" in args:
    root = args[args.index("-rootdir") + 1]
host = os.uname().nodename.split(".")[0]
collector = os.path.basename(sys.argv[0]) == "tezo_ruzidoz"
lock = "%s/tmp/%s_%s.lock" % (root, host, "ruzidoz" if collector else "rtdc")
if "-stop" in args:
    try:
        pid = int(open(lock).read().split("PID~")[1].split()[0])
        os.kill(pid, signal.SIGINT)
    except (OSError, IndexError, ValueError):
        pass
    sys.exit(0)
dump = 120
try:
    for line in open("%s/settings/tezo_%s.config" % (root, host)):
        if line.startswith("WRITE_RATE~"):
            dump = int(line.split("~")[1])
except OSError:
    pass
# Like the real daemons, the starting process returns once the daemon is
# there: here, once its lock file is written.
ready_r, ready_w = os.pipe()
if os.fork() > 0:
    os.close(ready_w)
    os.read(ready_r, 1)
    sys.exit(0)
os.close(ready_r)
os.setsid()
data = "%s/data/wqhsx_%s_fake.zkd-1" % (root, host)
text = "PID~%d\n" % os.getpid()
if collector:
    with open(data, "ab") as f:
        f.write(b"x" * 100)
    text += "WRITE_RATE~%d\nPEAK_RATE~0\nCURRENT_DATA_FILE~%s\n" % (dump, data)
with open(lock + ".new", "w") as f:
    f.write(text)
os.rename(lock + ".new", lock)
os.write(ready_w, b"x")
os.close(ready_w)
def stop(*unused):
    try:
        os.unlink(lock)
    except OSError:
        pass
    sys.exit(0)
signal.signal(signal.SIGINT, stop)
signal.signal(signal.SIGTERM, stop)
while True:
    signal.pause()
)";

// One script serves both programs: it looks at the name it was started under to decide whether it
// acts as the collector, so the name given here selects the behaviour.
void InstallFake(const AgentRoot &root, const std::string &name) {
    const std::string path = root.at("bin/" + name);
    vtest::WriteFile(path, kFakeDaemon);
    chmod(path.c_str(), 0755);
}

// Ends whatever a lock file names (a fake left running by a failed test).
void KillFromLock(const std::string &lock) {
    if (!vtest::FileExists(lock)) return;
    const std::string text = vtest::ReadFile(lock);
    const auto at = text.find("PID~");
    if (at == std::string::npos) return;
    // Skips the four characters of "PID~"; atoi stops at the line end and gives 0 when no digits
    // follow.
    const int pid = std::atoi(text.c_str() + at + 4);
    // Process 0 would mean the test's own process group, a negative number another group or every
    // process, and 1 is init; none of them may be signalled because of a damaged lock file.
    if (pid > 1) kill(pid, SIGKILL);
}

// Works from its destructor, so it also runs when an ASSERT leaves the test early. It has to be
// declared after the AgentRoot it refers to: it is then destroyed first, while the lock files can
// still be read.
struct FakeCleanup {
    const AgentRoot &root;
    ~FakeCleanup() {
        KillFromLock(root.at("tmp/" + HostName() + "_ruzidoz.lock"));
        KillFromLock(root.at("tmp/" + HostName() + "_rtdc.lock"));
    }
};

// One connection per request. `from` is the client's own address, by which the agent tells
// registered servers apart. The agent is expected to close the connection itself, and a reply that
// merely stops coming fails the check.
std::string Ask(int port, const std::string &bytes, const std::string &from = "127.0.0.1") {
    AgentClient client(port, from);
    EXPECT_TRUE(client.Send(bytes));
    bool closed = false;
    std::string reply = client.ReadToClose(60000, &closed);
    EXPECT_TRUE(closed);
    return reply;
}

// Opcode 3 with the dump interval at byte 2 and the peak rate at byte 4, both 16 bits wide.
std::string StartCollector(int dump, int peak) { return AgentPacket(3).Put16(2, dump).Put16(4, peak).bytes(); }

// Gives the value of the first line that starts with the key and a tilde: WRITE_RATE~90 gives 90.
// A missing file or key gives an empty text, so a comparison fails with a readable message instead
// of an exception.
std::string SettingOf(const std::string &path, const std::string &key) {
    if (!vtest::FileExists(path)) return "";
    std::istringstream in(vtest::ReadFile(path));
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(key + "~", 0) == 0) return line.substr(key.size() + 1);
    return "";
}

TEST(AgentWork, CollectorStartedCheckedAndStopped) {
    AgentRoot root;
    FakeCleanup cleanup{root};
    // Nothing installed.
    {
        // In a scope of its own so that this agent has ended before a second one starts on the
        // same root.
        RunningAgent agent(root, true);
        ASSERT_TRUE(agent.started()) << agent.failure();
        // Both status fields hold 5 while neither program is installed. Further down, 3 stands for
        // running and 4 for stopped. 2C 01 is 300, the interval reported as long as no lock file
        // names another.
        EXPECT_EQ(Hex(Ask(agent.port(), AgentPacket(6).bytes())), "0B 00 05 00 2C 01 05 00 00 00");
    }
    InstallFake(root, "tezo_ruzidoz");
    InstallFake(root, "nevurta");
    root.settings = "NEVUSERVER~127.0.0.1,127.0.0.2\nSETTINGS_SERVER~127.0.0.1\n";
    RunningAgent agent(root, true);
    ASSERT_TRUE(agent.started()) << agent.failure();
    const int port = agent.port();
    const std::string config = root.at("settings/tezo_" + HostName() + ".config");

    // A registered server that may not change settings starts the
    // collector as it is configured.
    EXPECT_EQ(Hex(Ask(port, StartCollector(90, 0), "127.0.0.2")), "08 00 03 00");
    // The 90 in the packet was not stored: no settings file was written for this server.
    EXPECT_FALSE(vtest::FileExists(config));
    EXPECT_EQ(Hex(Ask(port, AgentPacket(4).bytes())), "08 00 04 00");

    EXPECT_EQ(Hex(Ask(port, StartCollector(90, 0))), "08 00 03 00");
    EXPECT_EQ(SettingOf(config, "WRITE_RATE"), "90");
    EXPECT_TRUE(root.WaitForLog("I-DC_SAVE"));
    // The 90 has gone all the way round: from the packet into the settings file, from there into
    // the fake's lock file, and back in the status as 5A 00.
    EXPECT_EQ(Hex(Ask(port, AgentPacket(6).bytes())), "0B 00 03 00 5A 00 04 00 00 00");
    EXPECT_EQ(Hex(Ask(port, AgentPacket(4).bytes())), "08 00 04 00");
    // Without a lock file the interval is the start value again.
    EXPECT_EQ(Hex(Ask(port, AgentPacket(6).bytes())), "0B 00 04 00 2C 01 04 00 00 00");

    // The real-time agent likewise.
    EXPECT_EQ(Hex(Ask(port, AgentPacket(9).Put16(2, 1).Put32(4, 2101).Put32(8, 5).bytes())), "08 00 03 00");
    // The packet holds the port at byte 4 and the scan rate at byte 8, both 32 bits wide; this is
    // the 5.
    EXPECT_EQ(SettingOf(root.at("settings/rta_" + HostName() + ".config"), "SCAN_RATE"), "5");
    EXPECT_EQ(Hex(Ask(port, AgentPacket(10).bytes())), "08 00 04 00");
}

TEST(AgentWork, RealCollectorAndRealTimeAgent) {
    AgentRoot root;
    // The real programs are ended the same way if the test stops early, as long as their lock
    // files carry a PID~ entry.
    FakeCleanup cleanup{root};
    root.LinkProgram("tezo_ruzidoz");
    root.LinkProgram("nevurta");
    root.settings = "SETTINGS_SERVER~127.0.0.1\n";
    RunningAgent agent(root, true);
    ASSERT_TRUE(agent.started()) << agent.failure();
    const int port = agent.port();
    EXPECT_EQ(Hex(Ask(port, StartCollector(90, 0))), "08 00 03 00");
    // Six bytes in hex with spaces between them are 17 characters: the running status and the
    // interval of 90. The rest of the packet is left open here.
    EXPECT_EQ(Hex(Ask(port, AgentPacket(6).bytes())).substr(0, 17), "0B 00 03 00 5A 00");
    EXPECT_EQ(Hex(Ask(port, AgentPacket(4).bytes())), "08 00 04 00");
    // The real program gets a free port, so that a fixed number can't collide with something
    // already in use on the machine.
    const int rta_port = vtest::FreeLoopbackPort();
    EXPECT_EQ(Hex(Ask(port, AgentPacket(9).Put16(2, 0).Put32(4, rta_port).Put32(8, 5).bytes())), "08 00 03 00");
    EXPECT_EQ(SettingOf(root.at("settings/rta_" + HostName() + ".config"), "RTA_PORT"), std::to_string(rta_port));
    EXPECT_EQ(Hex(Ask(port, AgentPacket(10).bytes())), "08 00 04 00");
}

TEST(AgentWork, WatchdogStopsACollectorThatDoesNotGrow) {
    struct Case {
        int dump;
        const char *status;
    };
    // The file has stood still for 1000 seconds. That is more than eleven intervals of 90, so the
    // collector is stopped, but less than one interval of 3600, in which no growth is to be
    // expected yet.
    for (const Case c : {Case{90, "04"}, Case{3600, "03"}}) {
        SCOPED_TRACE(c.dump);
        AgentRoot root;
        FakeCleanup cleanup{root};
        InstallFake(root, "tezo_ruzidoz");
        RunningAgent agent(root, true);
        ASSERT_TRUE(agent.started()) << agent.failure();
        // The fake appends 100 bytes when it starts and then only waits, so its data file cannot
        // grow by itself.
        EXPECT_EQ(Hex(Ask(agent.port(), StartCollector(c.dump, 0))), "08 00 03 00");
        // An observation 1000 seconds old of the data file at its size now.
        const std::string data = root.at("data/wqhsx_" + HostName() + "_fake.zkd-1");
        // One line of path, size and time, separated by colons. It must carry the file's present
        // size; any other would look like growth and reset the watch.
        vtest::WriteFile(root.at("tmp/nevu_" + HostName() + "_lastsize.tmp"),
                         data + ":" + std::to_string(fs::file_size(data)) + ":" +
                             std::to_string(time(nullptr) - 1000) + "\n");
        const std::string reply = Hex(Ask(agent.port(), AgentPacket(6).bytes()));
        // Eight characters are the first three bytes, the third being the collector's status.
        EXPECT_EQ(reply.substr(0, 8), std::string("0B 00 ") + c.status) << reply;
        EXPECT_EQ(root.Log().find("E-DC_NOGROW") != std::string::npos, c.dump == 90);
    }
}

// The shipped sample as this host's data file, and the real programs.
class AgentProducts : public ::testing::Test {
  protected:
    void SetUp() override {
        // The sample was recorded on another host; it is copied under this host's name because the
        // data file is looked up by host.
        data_ = root_.at("data/wqhsx_" + HostName() + "_2026Dec01.zkd-1");
        fs::copy_file(std::string(VANTREL_SOURCE_DIR) + "/data/sample/wqhsx_saturn_2026Dec01.zkd-1", data_);
        vtest::WriteFile(root_.MemoryPath(), "hello\n");
        root_.LinkProgram("nevuperf");
        root_.LinkProgram("tezo_rivovav");
    }
    // Looks only at the three kinds of file the products produce, so lock files and other entries
    // in tmp don't disturb the count.
    std::vector<std::string> LeftInTmp() const {
        std::vector<std::string> left;
        for (const auto &e : fs::directory_iterator(root_.at("tmp"))) {
            const std::string ext = e.path().extension();
            if (ext == ".perf" || ext == ".merg" || ext == ".proc") left.push_back(e.path().filename());
        }
        return left;
    }
    // Runs a program without the agent but with the same library root, to get the file that the
    // agent's answer has to equal.
    std::string Direct(const std::vector<std::string> &args) {
        std::vector<std::string> argv = args;
        const vtest::RunResult r = vtest::Run(argv, {}, {"VANTREL_LIBRARY=" + root_.path()});
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        return r.out + r.err;
    }
    AgentRoot root_;
    std::string data_;
};

// Both texts are 17 characters long, and the offsets in the packets below depend on it.
const std::string kBegin = "01-Dec-2026:08:00", kEnd = "01-Dec-2026:12:00";

// The summary of opcode 1 and the MERG file of <MERG>, as they arrive.
std::string FetchSummary(int port) {
    AgentClient client(port);
    // Each time takes 17 characters and a terminator, 18 bytes: the begin at 2 puts the end at 20
    // and the number after it at 38.
    client.Send(AgentPacket(1).PutText(2, kBegin).PutText(20, kEnd).Put16(38, 0));
    std::string perf;
    EXPECT_TRUE(client.ReadInfFile(perf));
    // Waits until the agent closes, so that a caller looking into tmp doesn't do so in the middle
    // of the request.
    client.ReadToClose();
    return perf;
}

std::string FetchMerg(int port) {
    AgentClient client(port);
    // Each time is followed by a zero byte. It is added as a string of length one, because
    // appending the literal "\0" would add nothing.
    client.SendExtended("<MERG>", kBegin + std::string(1, '\0') + kEnd + std::string(1, '\0'));
    std::string merg;
    EXPECT_TRUE(client.ReadInfFile(merg));
    client.ReadToClose();
    return merg;
}

TEST_F(AgentProducts, SummaryAndMergEqualDirectRuns) {
    // The expected files lie in the root itself and not in tmp, where LeftInTmp would count them.
    const std::string expected_perf = root_.at("expected.perf");
    Direct({vtest::BuiltProgram("nevuperf"), "-zkdunix", data_, "-begin", kBegin, "-end", kEnd, "-perf",
            expected_perf, "-rootdir", root_.path()});
    const std::string expected_merg = root_.at("expected.merg");
    Direct({vtest::BuiltProgram("tezo_rivovav"), "-zkdunix", data_, "-begin", kBegin, "-end", kEnd, "-merg",
            expected_merg, "-report", root_.at("expected.proc"), "-rootdir", root_.path()});
    ASSERT_TRUE(vtest::FileExists(expected_perf));
    ASSERT_TRUE(vtest::FileExists(expected_merg));
    {
        // With this variable the agent leaves its work files in tmp, which the checks below rely
        // on; the second agent runs without it.
        RunningAgent agent(root_, true, {}, {"NEVU_KEEP_PERF=1"});
        ASSERT_TRUE(agent.started()) << agent.failure();
        const std::string perf = FetchSummary(agent.port());
        EXPECT_EQ(perf, vtest::ReadFile(expected_perf));
        // The kept name is made of the host, the begin time as date and hour, and the address of
        // the client that asked.
        const std::string kept = root_.at("tmp/" + HostName() + "_2026Dec01_0800_127.0.0.1.perf");
        EXPECT_EQ(vtest::ReadFile(kept), perf);
        EXPECT_EQ(FetchMerg(agent.port()), vtest::ReadFile(expected_merg));
        EXPECT_EQ(LeftInTmp().size(), 3u);
    }
    // Clears what the first agent kept, so that the empty tmp at the end speaks for the second
    // one. The names were collected beforehand, so removing files doesn't disturb a running
    // directory walk.
    for (const std::string &name : LeftInTmp()) fs::remove(root_.at("tmp/" + name));
    RunningAgent agent(root_, true);
    ASSERT_TRUE(agent.started()) << agent.failure();
    EXPECT_EQ(FetchSummary(agent.port()), vtest::ReadFile(expected_perf));
    EXPECT_EQ(FetchMerg(agent.port()), vtest::ReadFile(expected_merg));
    EXPECT_TRUE(LeftInTmp().empty());
}

TEST_F(AgentProducts, NodeSummaryChecksItsTexts) {
    RunningAgent agent(root_, true);
    ASSERT_TRUE(agent.started()) << agent.failure();
    // 70 zero bytes to start with, so that each text written into them is terminated: begin at 0,
    // end at 18, node name at 38.
    std::string payload(70, '\0');
    payload.replace(0, 17, kBegin);
    payload.replace(18, 17, kEnd);
    payload.replace(38, 4, "../x");
    // The reply is the error packet, type 5 with code 9. The node name climbs out of its
    // directory, while both times are valid, so the name alone causes the refusal.
    EXPECT_EQ(Hex(Ask(agent.port(), AgentPacket(254).PutText(2, "PERF_NODE").bytes() + vtest::Le16(70) + payload)),
              "05 00 09 00 00 00 00 00");
    EXPECT_TRUE(root_.WaitForLog("W-PERFNODE_BADPACKET"));
    // The refusal comes before a command is put together: none was logged.
    EXPECT_EQ(root_.Log().find("I-PERF_COMMAND"), std::string::npos);
    // A bad time on opcode 1 likewise.
    EXPECT_EQ(Hex(Ask(agent.port(), AgentPacket(1).PutText(2, "1-Dec-2026:08:00").PutText(20, kEnd).bytes())),
              "05 00 09 00 00 00 00 00");
}

TEST(AgentWork, RawDataSeries) {
    AgentRoot root;
    std::string first(1100, '\0');
    // Runs through all 256 byte values, zero included, so a transfer that treats the data as text
    // would be noticed.
    for (std::size_t i = 0; i < first.size(); ++i) first[i] = static_cast<char>(i * 7);
    vtest::WriteFile(root.at("data/wqhsx_alpha_2012Feb21.zkd-1"), first);
    vtest::WriteFile(root.at("data/wqhsx_alpha_2012Feb21.zkd-2"), "second");
    std::string big(64 << 20, '\0');
    // One byte in each 4096 carries its page number, modulo 256, so lost or shifted pages show
    // without filling 64 MiB.
    for (std::size_t i = 0; i < big.size(); i += 4096) big[i] = static_cast<char>(i >> 12);
    vtest::WriteFile(root.at("data/wqhsx_big_2012Feb21.zkd-1"), big);
    fs::create_symlink("/etc/hostname", root.at("data/wqhsx_alpha_2012Feb21.zkd-1x"));
    RunningAgent agent(root, true);
    ASSERT_TRUE(agent.started()) << agent.failure();

    const std::string name = "wqhsx_alpha_2012Feb21.zkd-1";
    // Both opcodes must give the same answer. The 27 is the length of the name, which follows the
    // packet without a terminator.
    for (int opcode : {8, 13}) {
        const std::string reply = Ask(agent.port(), AgentPacket(opcode).Put16(2, 27).bytes() + name);
        // Header, name, data and closing packet. There is no room left for a second file, so
        // neither "-2" nor the link ending in "1x" was sent along.
        ASSERT_EQ(reply.size(), 10 + 27 + 1100 + 10u);
        // Two full blocks and 56 bytes, as 2 * 522 + 56 = 1100; 1B is the name's length of 27.
        EXPECT_EQ(Hex(reply.substr(0, 10)), "03 00 02 00 00 00 38 00 1B 00");
        EXPECT_EQ(reply.substr(10, 27), name);
        EXPECT_EQ(reply.substr(37, 1100), first);
        EXPECT_EQ(Hex(reply.substr(1137)), "04 00 00 00 00 00 00 00 00 00");
    }
    // Names that leave the data directory or are too short to be a data file get no error packet:
    // the agent closes without a word.
    for (const std::string bad : {"../../etc/passwd", "wqhsx_/../../x", "wq"}) {
        EXPECT_EQ(Ask(agent.port(), AgentPacket(8).Put16(2, static_cast<int>(bad.size())).bytes() + bad), "") << bad;
    }
    AgentClient client(agent.port());
    const std::string big_name = "wqhsx_big_2012Feb21.zkd-1";
    client.Send(AgentPacket(8).Put16(2, static_cast<int>(big_name.size())).bytes() + big_name);
    std::vector<std::pair<std::string, std::string>> files;
    ASSERT_TRUE(client.ReadRawSeries(files));
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].first, "wqhsx_big_2012Feb21.zkd-1");
    // Compared inside EXPECT_TRUE because EXPECT_EQ would print both 64 MiB strings on a mismatch.
    EXPECT_TRUE(files[0].second == big);
}

TEST(AgentWork, PurgeKeepsWhatIsYoungOrAnotherHosts) {
    AgentRoot root;
    const std::string host = HostName();
    const auto now = fs::file_time_type::clock::now();
    struct File {
        std::string name;
        int days_old;
        bool kept;
    };
    // With a limit of 3 days only the first goes. The others stay for one reason each: too young,
    // a host whose name merely begins like this one, another prefix, another ending.
    const File files[] = {
        {"wqhsx_" + host + "_2012Feb21.zkd-1", 4, false}, {"wqhsx_" + host + "_2012Feb23.zkd-1", 2, true},
        {"wqhsx_" + host + "bet_2012Feb21.zkd-1", 4, true}, {"wqhs_" + host + "_2012Feb21.zkd-1", 4, true},
        {"wqhsx_" + host + "_2012Feb21.txt", 4, true},
    };
    for (const File &f : files) {
        vtest::WriteFile(root.at("data/" + f.name), "x");
        // The extra hour keeps the ages off the exact day: 97 hours for four days and 49 for two,
        // well to either side of the limit of 72.
        fs::last_write_time(root.at("data/" + f.name), now - std::chrono::hours(24 * f.days_old + 1));
    }
    vtest::WriteFile(root.SettingsPath(), "");
    // Runs the program directly, without RunningAgent: with -purge it does its work and exits, and
    // its status is checked before the files are.
    const vtest::RunResult r = vtest::Run({vtest::BuiltProgram("nevuagent"), "-rootdir", root.path(), "-purge", "3"},
                                          {}, {"VANTREL_LIBRARY=" + root.path()});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    for (const File &f : files) EXPECT_EQ(vtest::FileExists(root.at("data/" + f.name)), f.kept) << f.name;
}

}  // namespace
