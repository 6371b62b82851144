// The agent on a bad day: requests that arrive together, programs that
// fail, failed requests from the settings server, and many clients at once.
#include <gtest/gtest.h>
#include <signal.h>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "agent_client.h"
#include "agent_fixture.h"

using atest::AgentRoot;
using atest::HostName;
using atest::RunningAgent;
using vtest::AgentClient;
using vtest::AgentPacket;
using vtest::Hex;
using vtest::Le16;
namespace fs = std::filesystem;

namespace {

const std::string kBegin = "01-Dec-2026:08:00", kEnd = "01-Dec-2026:12:00";

// A stand-in for nevuperf or tezo_rivovav: writes its product (the value
// after -perf, or -merg and -report) as the real programs do, whole under a
// temporary name, or fails in the way its first line says.
std::string FakeProgram(const std::string &behaviour) {
    return "#!/bin/sh\n" + behaviour +
           "\nwhile [ $# -gt 0 ]; do\n"
           "  case \"$1\" in -perf|-merg|-report) out=\"$2\"; shift;\n"
           "    i=0; : > \"$out.part\"\n"
           "    while [ $i -lt 40 ]; do echo \"line $i of $(basename \"$out\")\" >> \"$out.part\"; i=$((i+1)); done\n"
           "    mv \"$out.part\" \"$out\";;\n"
           "  esac; shift\n"
           "done\n";
}

void Install(const AgentRoot &root, const std::string &name, const std::string &script) {
    const std::string path = root.at("bin/" + name);
    vtest::WriteFile(path, script);
    chmod(path.c_str(), 0755);
}

// A root with this host's data file of the day and the workload memory file.
void ProductsRoot(AgentRoot &root) {
    vtest::WriteFile(root.at("data/wqhsx_" + HostName() + "_2026Dec01.zkd-1"), "data\n");
    vtest::WriteFile(root.MemoryPath(), "hello\n");
}

std::string SummaryRequest(int purge_days = 0) {
    return AgentPacket(1).PutText(2, kBegin).PutText(20, kEnd).Put16(38, purge_days).bytes();
}

// One request and the whole answer until the agent closes.
std::string Ask(int port, const std::string &bytes) {
    AgentClient client(port);
    EXPECT_TRUE(client.Send(bytes));
    bool closed = false;
    std::string reply = client.ReadToClose(60000, &closed);
    EXPECT_TRUE(closed);
    return reply;
}

// The INF-framed file of an answer, and what followed it. Many requests at
// once queue behind each other's summaries: on a loaded machine the last
// answer can come well after the client's usual wait.
bool InfFile(int port, const std::string &request, std::string &file, std::string &rest) {
    AgentClient client(port);
    if (!client.Send(request) || !client.ReadInfFile(file, nullptr, nullptr, 180000)) return false;
    bool closed = false;
    rest = client.ReadToClose(60000, &closed);
    return closed;
}

// The files left in the root's tmp folder whose names end so.
std::vector<std::string> LeftInTmp(const AgentRoot &root, const std::vector<std::string> &endings) {
    std::vector<std::string> left;
    for (const auto &e : fs::directory_iterator(root.at("tmp"))) {
        const std::string name = e.path().filename();
        for (const std::string &end : endings)
            if (name.size() >= end.size() && name.compare(name.size() - end.size(), end.size(), end) == 0)
                left.push_back(name);
    }
    return left;
}

TEST(AgentMisuse, RequestsAtTheSameTimeNeverShareAFile) {
    AgentRoot root;
    ProductsRoot(root);
    Install(root, "nevuperf", FakeProgram(""));
    RunningAgent agent(root, true);
    ASSERT_TRUE(agent.started()) << agent.failure();
    // 25 configuration reports and 25 identical summaries from one peer, all
    // at once: each used to write, send and delete the same file.
    std::atomic<int> good{0};
    std::vector<std::string> failures(50);
    std::vector<std::thread> clients;
    for (int i = 0; i < 50; ++i)
        clients.emplace_back([&, i] {
            std::string file, rest;
            const bool summary = i % 2 == 1;
            const bool framed = InfFile(agent.port(), summary ? SummaryRequest() : AgentPacket(15).bytes(), file, rest);
            const bool whole = summary ? file.find("line 39 of") != std::string::npos && file.rfind("line 0 of", 0) == 0
                                       : file.rfind("<CONFIG>\n", 0) == 0 &&
                                             file.find("<ENDVANTREL>\n<ENDCONFIG>\n") != std::string::npos;
            if (framed && whole && rest.empty()) ++good;
            else failures[static_cast<std::size_t>(i)] = Hex(rest) + " after " + std::to_string(file.size()) + " bytes";
        });
    for (auto &c : clients) c.join();
    EXPECT_EQ(good.load(), 50);
    for (const std::string &f : failures)
        if (!f.empty()) ADD_FAILURE() << f;
    // Nothing of theirs is left behind; the report the start wrote stays.
    EXPECT_TRUE(LeftInTmp(root, {".perf", ".part"}).empty());
    std::vector<std::string> reports = LeftInTmp(root, {".dat"});
    EXPECT_EQ(reports, std::vector<std::string>{"nevu_sysconf_" + HostName() + ".dat"});
}

TEST(AgentMisuse, AFailedProgramRunAnswersImageRunFailedAndSendsNothing) {
    struct Case {
        const char *program;
        const char *behaviour;
        const char *logged;
    } cases[] = {
        {"nevuperf", "echo 'cannot read the day' >&2; exit 3", "nevuperf failed, exit status 3: cannot read the day"},
        {"nevuperf", "exit 0", "nevuperf wrote no "},   // ended well, wrote nothing
        {"nevuperf", "kill -9 $$", "nevuperf failed, exit status 137"},
        {"tezo_rivovav", "exit 1", "tezo_rivovav failed, exit status 1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.program) + ": " + c.behaviour);
        AgentRoot root;
        ProductsRoot(root);
        Install(root, c.program, FakeProgram(c.behaviour));
        RunningAgent agent(root, true);
        ASSERT_TRUE(agent.started()) << agent.failure();
        std::string reply;
        if (std::string(c.program) == "nevuperf") {
            reply = Ask(agent.port(), SummaryRequest());
        } else {
            AgentClient client(agent.port());
            ASSERT_TRUE(client.SendExtended("<MERG>", kBegin + std::string(1, '\0') + kEnd + std::string(1, '\0')));
            reply = client.ReadToClose(60000);
        }
        // The error alone: no empty file announced before it.
        EXPECT_EQ(Hex(reply), "05 00 10 00 00 00 00 00");
        EXPECT_TRUE(root.WaitForLog(c.logged)) << root.Log();
        EXPECT_TRUE(LeftInTmp(root, {".perf", ".merg", ".proc", ".part"}).empty());
    }
}

TEST(AgentMisuse, AFailedSummaryLeavesTheCollectorSettingsAsTheyWere) {
    AgentRoot root;
    root.settings = "SETTINGS_SERVER~127.0.0.1\n";
    vtest::WriteFile(root.MemoryPath(), "hello\n");
    Install(root, "nevuperf", FakeProgram(""));
    const std::string settings = root.at("settings/tezo_" + HostName() + ".config");
    const std::string before = "SCAN_RATE~2000\nWRITE_RATE~120\nPEAK_RATE~0\nRETAIN~30\n# kept as written\n";
    vtest::WriteFile(settings, before);
    RunningAgent agent(root, true);
    ASSERT_TRUE(agent.started()) << agent.failure();
    // No data file of the day: 12, and the settings file byte for byte.
    EXPECT_EQ(Hex(Ask(agent.port(), SummaryRequest(1))), "05 00 0C 00 00 00 00 00");
    EXPECT_EQ(vtest::ReadFile(settings), before);
    // The program fails: 16, the same.
    vtest::WriteFile(root.at("data/wqhsx_" + HostName() + "_2026Dec01.zkd-1"), "data\n");
    Install(root, "nevuperf", FakeProgram("exit 2"));
    EXPECT_EQ(Hex(Ask(agent.port(), SummaryRequest(1))), "05 00 10 00 00 00 00 00");
    EXPECT_EQ(vtest::ReadFile(settings), before);
    EXPECT_EQ(root.Log().find("I-COMPARE"), std::string::npos);
    // Delivered: the retention it carries is taken, and said.
    Install(root, "nevuperf", FakeProgram(""));
    std::string file, rest;
    ASSERT_TRUE(InfFile(agent.port(), SummaryRequest(1), file, rest));
    EXPECT_EQ(rest, "");
    EXPECT_TRUE(root.WaitForLog("data collector settings modified: retain from 30 to 1"));
    // Only the retention line changed; no class line was added.
    EXPECT_EQ(vtest::ReadFile(settings), "SCAN_RATE~2000\nWRITE_RATE~120\nPEAK_RATE~0\nRETAIN~1\n# kept as written\n");
}

TEST(AgentMisuse, SixtyFourClientsConnectWithoutWaitingOnTheBacklog) {
    AgentRoot root;
    RunningAgent agent(root, true);
    ASSERT_TRUE(agent.started()) << agent.failure();
    // The agent accepts nothing while it is stopped: every connect must be
    // queued by the system, none left to retry its first packet.
    std::vector<int> fds;
    ASSERT_EQ(kill(agent.pid(), SIGSTOP), 0);
    const int established = vtest::ConnectAtOnce(agent.port(), 64, 900, fds);
    kill(agent.pid(), SIGCONT);
    EXPECT_EQ(established, 64);
    std::vector<std::unique_ptr<AgentClient>> clients;
    for (int fd : fds) clients.push_back(std::make_unique<AgentClient>(AgentClient::Adopt{fd}));
    int answered = 0;
    for (auto &c : clients) {
        if (!c->Send(AgentPacket(14))) continue;
        answered += Hex(c->ReadToClose(60000)) == "0A 00 06 00 00 00 00 00";
    }
    EXPECT_EQ(answered, 64);
}

// A tmpfs of a few blocks mounted over a folder for the test's time: a disk
// that fills up. Only root may mount one.
class SmallDisk {
  public:
    explicit SmallDisk(const std::string &folder) : folder_(folder) {
        mounted_ = mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=256k") == 0;
        if (!mounted_) why_ = std::string("mounting a tmpfs needs root: ") + std::strerror(errno);
    }
    ~SmallDisk() {
        if (mounted_) umount2(folder_.c_str(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;
    bool mounted() const { return mounted_; }
    const std::string &why() const { return why_; }
    // Writes a file until the disk is full.
    void Fill(const std::string &name) const {
        const int fd = open((folder_ + "/" + name).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        const std::string block(4096, 'x');
        while (fd >= 0 && write(fd, block.data(), block.size()) > 0) {
        }
        const std::string byte = "x";
        while (fd >= 0 && write(fd, byte.data(), 1) > 0) {
        }
        if (fd >= 0) close(fd);
    }

  private:
    std::string folder_, why_;
    bool mounted_ = false;
};

TEST(AgentMisuse, AReportThatCannotBeWrittenIsAnsweredWithTheErrorAlone) {
    AgentRoot root;
    // The report is written into the root's tmp folder: that is the disk
    // that fills.
    const SmallDisk disk(root.at("tmp"));
    if (!disk.mounted()) GTEST_SKIP() << disk.why();
    RunningAgent agent(root, true);
    ASSERT_TRUE(agent.started()) << agent.failure();
    disk.Fill("filler");
    EXPECT_EQ(Hex(Ask(agent.port(), AgentPacket(15).bytes())), "05 00 03 00 00 00 00 00") << "no empty file first";
    EXPECT_TRUE(root.WaitForLog("E-CONFIG,      Problem sending .dat :  Write Error"));
    // Room again: the report is sent.
    fs::remove(root.at("tmp/filler"));
    std::string report, rest;
    ASSERT_TRUE(InfFile(agent.port(), AgentPacket(15).bytes(), report, rest));
    EXPECT_EQ(report.rfind("<CONFIG>\n", 0), 0u);
    EXPECT_EQ(rest, "");
}

TEST(AgentMisuse, RequestsPastTheChildLimitAreAnsweredBusy) {
    AgentRoot root;
    root.settings = "MAX_REQUESTS~2\n";
    RunningAgent agent(root, true);
    ASSERT_TRUE(agent.started()) << agent.failure();
    // Twenty clients connect one after the other and send nothing: the
    // first two are taken by two children, the others are answered busy at
    // once; no more processes.
    std::vector<std::unique_ptr<AgentClient>> idle;
    for (int i = 0; i < 20; ++i) idle.push_back(std::make_unique<AgentClient>(agent.port()));
    int busy = 0;
    for (std::size_t i = 2; i < idle.size(); ++i) {
        bool closed = false;
        const std::string reply = idle[i]->ReadToClose(60000, &closed);
        busy += closed && Hex(reply) == "05 00 11 00 00 00 00 00";
    }
    EXPECT_EQ(busy, 18);
    EXPECT_EQ(atest::LiveChildren(agent.pid()), 2);
    EXPECT_EQ(Hex(Ask(agent.port(), AgentPacket(14).bytes())), "05 00 11 00 00 00 00 00");
    EXPECT_TRUE(root.WaitForLog("W-BUSY,        2 requests in progress, request from 127.0.0.1 answered busy"));
    // A child that ends makes room for the next request.
    idle.clear();
    EXPECT_TRUE(atest::WaitFor([&] { return atest::LiveChildren(agent.pid()) == 0; }, 30000));
    EXPECT_EQ(Hex(Ask(agent.port(), AgentPacket(14).bytes())), "0A 00 06 00 00 00 00 00");
}

TEST(AgentMisuse, ATricklingClientLosesItsChildAtTheDeadline) {
    AgentRoot root;
    root.settings = "REQUEST_TIMEOUT~2\n";   // the idle rule stays a minute
    RunningAgent agent(root, true);
    ASSERT_TRUE(agent.started()) << agent.failure();
    // An extended request with the largest payload, a byte every 100 ms:
    // more than three minutes to send.
    std::string request = AgentPacket(254).PutText(2, "<APPDATA>").bytes() + Le16(2048) + std::string(2048, 'a');
    AgentClient slow(agent.port());
    std::size_t sent = 0;
    for (; sent < request.size(); ++sent) {
        char byte = 0;
        const ssize_t seen = recv(slow.fd(), &byte, 1, MSG_DONTWAIT | MSG_PEEK);
        if (seen == 0 || (seen < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) break;
        if (send(slow.fd(), request.data() + sent, 1, MSG_NOSIGNAL) != 1) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_LT(sent, request.size()) << "closed before the request was whole";
    EXPECT_TRUE(root.WaitForLog("W-SLOW_REQ,    127.0.0.1 did not send a whole request within 2 s"));
    EXPECT_TRUE(atest::WaitFor([&] { return atest::LiveChildren(agent.pid()) == 0; }, 30000));
    EXPECT_EQ(Hex(Ask(agent.port(), AgentPacket(14).bytes())), "0A 00 06 00 00 00 00 00");
}

TEST(AgentMisuse, TheLogRollsOverAtItsLimitWithEveryLineWhole) {
    AgentRoot root;
    root.settings = "LOG_LIMIT~16\n";   // KB
    RunningAgent agent(root, true, {"-verbose"});
    ASSERT_TRUE(agent.started()) << agent.failure();
    // Four clients at once, the parent and the children logging together.
    std::vector<std::thread> clients;
    std::atomic<int> answered{0};
    for (int t = 0; t < 4; ++t)
        clients.emplace_back([&] {
            for (int i = 0; i < 60; ++i) answered += Hex(Ask(agent.port(), AgentPacket(14).bytes())) == "0A 00 06 00 00 00 00 00";
        });
    for (auto &c : clients) c.join();
    EXPECT_EQ(answered.load(), 240);
    const std::string current = root.LogPath();
    const std::string old = current.substr(0, current.size() - 4) + ".old.log";
    ASSERT_TRUE(vtest::FileExists(old));
    std::size_t files = 0;
    for (const auto &e : fs::directory_iterator(root.at("logs"))) {
        ++files;
        (void)e;
    }
    EXPECT_EQ(files, 2u);
    for (const std::string &path : {current, old}) {
        EXPECT_LE(fs::file_size(path), 16u * 1024 + 512) << path;
        // Every line is one line of one process: a time stamp and one code,
        // or a line of the header.
        std::istringstream lines(vtest::ReadFile(path));
        std::string line;
        while (std::getline(lines, line)) {
            const std::size_t tag = line.find("NEVUAGENT-");
            if (tag == std::string::npos) continue;
            EXPECT_EQ(line.find("NEVUAGENT-", tag + 1), std::string::npos) << line;
            EXPECT_EQ(tag, 27u) << line;   // after the 24 characters of the time and ",  "
        }
    }
    const std::string fresh = vtest::ReadFile(current);
    EXPECT_EQ(fresh.find("NEVUAGENT-I-LOGROLL,"), 27u) << fresh.substr(0, 200);
    EXPECT_NE(fresh.find("Log rolled over at 16384 bytes, earlier lines are in " + old + "\n"), std::string::npos);
}

}  // namespace
