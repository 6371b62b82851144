// nevurta on a bad day: starts that fail, local accounts that hold
// connections or run the agent out of descriptors, and requests past their
// bounds.
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "process_figures.h"
#include "rta_daemon.h"

using rtatest::HostName;
using rtatest::RtaDaemon;
using rtatest::RtaOptions;
using rtatest::WaitUntil;
using vtest::RtaClient;

namespace {

// The share of a core a process used from a starting point until now.
class CpuWatch {
  public:
    explicit CpuWatch(int pid)
        : pid_(pid), cpu_(vtest::ProcessCpuSeconds(pid)), start_(std::chrono::steady_clock::now()) {}
    double Share() const {
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
        return wall > 0 ? (vtest::ProcessCpuSeconds(pid_) - cpu_) / wall : 0;
    }
    double Seconds() const { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count(); }

  private:
    int pid_;
    double cpu_;
    std::chrono::steady_clock::time_point start_;
};

bool LimitDescriptors(int pid, rlim_t most) {
    const rlimit limit{most, most};
    return prlimit(pid, RLIMIT_NOFILE, &limit, nullptr) == 0;
}

// A listening socket of 127.0.0.1 held by the test: a port in use.
class TakenPort {
  public:
    TakenPort() {
        fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (bind(fd_, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0 && listen(fd_, 1) == 0 &&
            getsockname(fd_, reinterpret_cast<sockaddr *>(&address), &size) == 0)
            port_ = ntohs(address.sin_port);
    }
    ~TakenPort() { close(fd_); }
    TakenPort(const TakenPort &) = delete;
    TakenPort &operator=(const TakenPort &) = delete;
    int port() const { return port_; }

  private:
    int fd_ = -1;
    int port_ = 0;
};

// An install root of its own for nevurta started as a daemon (forking).
class DaemonRoot {
  public:
    DaemonRoot() {
        for (const char *sub : {"bin", "settings", "tmp", "logs", "data"})
            std::filesystem::create_directories(dir_.path() + "/" + sub);
    }
    ~DaemonRoot() {
        // A daemon a failed test left behind ends by its pid.
        const int pid = LockPid();
        if (pid > 0 && kill(pid, 0) == 0) {
            Run({"-stop"});
            if (!WaitUntil([&] { return kill(pid, 0) != 0; }, 15000)) kill(pid, SIGKILL);
        }
    }
    void UsePort(int port) {
        vtest::WriteFile(dir_.file("settings/rta_" + HostName() + ".config"),
                         "RTA_PORT~" + std::to_string(port) + "\nSCAN_RATE~1\n");
    }
    vtest::RunResult Run(std::vector<std::string> args) const {
        args.insert(args.begin(), {vtest::BuiltProgram("nevurta"), "-rootdir", dir_.path()});
        return vtest::Run(args, {}, {"VANTREL_LIBRARY=" + dir_.path()});
    }
    std::string Lock() const { return dir_.file("tmp/" + HostName() + "_rtdc.lock"); }
    int LockPid() const {
        if (!vtest::FileExists(Lock())) return -1;
        const std::string text = vtest::ReadFile(Lock());
        const auto at = text.find("PID~");
        return at == std::string::npos ? -1 : std::atoi(text.c_str() + at + 4);
    }

  private:
    vtest::TempDir dir_;
};

TEST(RtaStart, ATakenPortFailsTheStartAndAGoodStartSaysItsPid) {
    DaemonRoot root;
    {
        TakenPort taken;
        ASSERT_GT(taken.port(), 0);
        root.UsePort(taken.port());
        const vtest::RunResult r = root.Run({});
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find("FATAL: error creating server socket on port " + std::to_string(taken.port())),
                  std::string::npos)
            << r.err;
        EXPECT_EQ(r.out.find("started"), std::string::npos) << r.out;
        EXPECT_FALSE(vtest::FileExists(root.Lock()));
    }
    // A port of its own (another one when the free one was taken meanwhile).
    vtest::RunResult started;
    for (int attempt = 0; attempt < 3; ++attempt) {
        root.UsePort(vtest::FreeLoopbackPort());
        started = root.Run({});
        if (started.err.find("FATAL: error creating server socket") == std::string::npos) break;
    }
    ASSERT_EQ(started.status, 0) << started.out << started.err;
    const int pid = root.LockPid();
    ASSERT_GT(pid, 0);
    EXPECT_NE(started.out.find("nevurta started (pid " + std::to_string(pid) + ")\n"), std::string::npos)
        << started.out;
    EXPECT_EQ(kill(pid, 0), 0);
    // A second start says which instance runs, and leaves it.
    const vtest::RunResult second = root.Run({});
    EXPECT_EQ(second.status, 0);
    EXPECT_NE(second.err.find("nevurta already running: pid (" + std::to_string(pid) + ")"), std::string::npos)
        << second.err;
    EXPECT_NE(second.out.find("nevurta is running (pid " + std::to_string(pid) + ")"), std::string::npos);
    EXPECT_EQ(root.LockPid(), pid);
    EXPECT_EQ(root.Run({"-stop"}).status, 0);
    EXPECT_TRUE(WaitUntil([&] { return kill(pid, 0) != 0; }));
    EXPECT_FALSE(vtest::FileExists(root.Lock()));
}

RtaOptions IdleOptions(int idle_seconds) {
    RtaOptions options;
    options.servers = "127.0.0.2";   // the central server, besides loopback
    options.settings = "IDLE_TIMEOUT~" + std::to_string(idle_seconds) + "\n";
    return options;
}

std::vector<std::unique_ptr<RtaClient>> Connect(int port, int count) {
    std::vector<std::unique_ptr<RtaClient>> clients;
    for (int i = 0; i < count; ++i) clients.push_back(std::make_unique<RtaClient>(port));
    return clients;
}

const std::string kNoAlerts = "<GETEXP>\n<ALERTS>\n</ALERTS>\n";

TEST(RtaLimits, IdleConnectionsOfOneAccountLeaveTheServerItsRoom) {
    RtaDaemon rta(IdleOptions(3));
    ASSERT_TRUE(rta.Start());
    ASSERT_TRUE(LimitDescriptors(rta.pid(), 64));
    const CpuWatch cpu(rta.pid());
    // A local account opens 100 connections and sends nothing.
    auto idle = Connect(rta.port(), 100);
    // The server is answered at once.
    const auto asked = std::chrono::steady_clock::now();
    RtaClient server(rta.port(), "127.0.0.2");
    ASSERT_TRUE(server.Send("<GETALERTS>\n"));
    std::string reply;
    EXPECT_TRUE(server.ReadToEnd(reply, 10000));
    EXPECT_EQ(reply, kNoAlerts);
    const double answer_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - asked).count();
    EXPECT_LT(answer_seconds, 5.0) << "one second on an idle machine";
    // Past the connections one peer may hold, the account's are closed at
    // once; the rest when they have been idle for the limit.
    int closed = 0;
    for (auto &c : idle) closed += c->ClosedWithoutData(20000);
    EXPECT_EQ(closed, 100);
    EXPECT_NE(rta.log().find("127.0.0.1 has 16 requests open, connection closed"), std::string::npos);
    EXPECT_GE(cpu.Seconds(), 3.0);
    EXPECT_LT(cpu.Share(), 0.25) << "well under 5 % of a core on an idle machine";
    EXPECT_EQ(rta.Stop(), 0);
}

TEST(RtaLimits, OutOfDescriptorsTheAgentWaitsInsteadOfSpinning) {
    RtaDaemon rta(IdleOptions(2));
    ASSERT_TRUE(rta.Start());
    // Room for four connections beside what the agent holds now.
    ASSERT_TRUE(LimitDescriptors(rta.pid(), static_cast<rlim_t>(vtest::ProcessDescriptors(rta.pid()) + 4)));
    const CpuWatch cpu(rta.pid());
    auto idle = Connect(rta.port(), 10);
    // Until the idle limit frees descriptors, accept fails; the agent waits.
    EXPECT_TRUE(idle[0]->ClosedWithoutData(20000));
    EXPECT_GE(cpu.Seconds(), 1.5);
    EXPECT_LT(cpu.Share(), 0.25) << "a spinning accept loop uses a whole core";
    // Queued clients are served once descriptors are free again.
    RtaClient late(rta.port());
    ASSERT_TRUE(late.Send("<GETALERTS>\n"));
    std::string reply;
    EXPECT_TRUE(late.ReadToEnd(reply, 60000));
    EXPECT_EQ(reply, kNoAlerts);
    EXPECT_NE(rta.log().find("NEVURTA-W-ACCEPT:   accept failed: Too many open files"), std::string::npos);
    EXPECT_EQ(rta.Stop(), 0);
}

TEST(RtaLimits, RequestsPastTheirBoundsAreRefusedAndChangeNothing) {
    RtaDaemon rta;
    ASSERT_TRUE(rta.Start());
    const auto ask = [&](const std::string &request) {
        RtaClient c(rta.port());
        c.Send(request);
        c.ShutdownWrite();
        std::string reply;
        EXPECT_TRUE(c.ReadToEnd(reply, 30000));
        return reply;
    };
    EXPECT_EQ(ask("<EXPDEF>\nA::Cpu-> Mode Averages->Idle::>=::0::0::0::x\n</EXPDEF>\n"), "");
    EXPECT_EQ(ask("<ALERT_INTERVAL>\n300\n</ALERT_INTERVAL>\n"), "<OK_EXP>\n");
    const long before_kb = vtest::ProcessResidentKb(rta.pid());
    // 200 definitions on every leaf of the tree: refused, the earlier one kept.
    std::string every_leaf = "<EXPDEF>\n";
    for (int i = 0; i < 200; ++i) every_leaf += 'P' + std::to_string(i) + "::*->*::>=::0::0::0::p\n";
    EXPECT_EQ(ask(every_leaf + "</EXPDEF>\n"), "<GETEXP>\n");
    EXPECT_NE(rta.log().find("<EXPDEF> from  127.0.0.1 refused: more than 4096 definitions"), std::string::npos);
    EXPECT_LT(vtest::ProcessResidentKb(rta.pid()) - before_kb, 10 * 1024) << "62 MB before the bound";
    RtaClient get(rta.port());
    get.Send("<GETALERTS>\n");
    std::string reply;
    EXPECT_TRUE(get.ReadToEnd(reply));
    EXPECT_EQ(reply, "<ALERTS>\n</ALERTS>\n") << "the earlier definition stays";
    // A request longer than the bound is not read to its end.
    std::string long_request = "<EXPDEF>\n";
    const std::string long_line = "A::Cpu-> Mode Averages->Idle::>=::0::0::0::" + std::string(400, 'd') + "\n";
    while (long_request.size() < 300 * 1024) long_request += long_line;
    std::thread sender([&] {
        RtaClient c(rta.port());
        c.Send(long_request + "</EXPDEF>\n");
    });
    sender.join();
    EXPECT_TRUE(WaitUntil([&] { return rta.log().find("refused: longer than 262144 bytes") != std::string::npos; }));
    EXPECT_EQ(ask("<ALERT_INTERVAL>\n300\n</ALERT_INTERVAL>\n"), "<OK_EXP>\n");
    // Event definitions past the bound leave the file the collector reads.
    const std::string eventdef = rta.root() + "/settings/eventdef_" + HostName() + ".dat";
    EXPECT_EQ(ask("<EVENT_DEF>\nD1::PROCESS->sshd::==::0::0::0::::PROCESS::DOWN\n"), "");
    const std::string written = vtest::ReadFile(eventdef);
    EXPECT_EQ(written, "<EVENT_DEF>\nD1::PROCESS->sshd::==::0::0::0::::PROCESS::DOWN\n");
    std::string long_definitions = "<EVENT_DEF>\n";
    while (long_definitions.size() < 300 * 1024) long_definitions += "D2::PROCESS->cron::==::0::0::0::::PROCESS::DOWN\n";
    std::thread definer([&] {
        RtaClient c(rta.port());
        c.Send(long_definitions);
    });
    definer.join();
    EXPECT_TRUE(WaitUntil([&] { return rta.log().find("<EVENT_DEF> refused") != std::string::npos; }));
    EXPECT_EQ(vtest::ReadFile(eventdef), written);
    EXPECT_EQ(rta.Stop(), 0);
}

}  // namespace
