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

#include <algorithm>
#include <cerrno>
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

// What a process used of the processor from a starting point: its own CPU
// seconds (from /proc, so that what else the machine runs does not count)
// against a budget of 5 % of a core over the time watched, besides a fixed
// allowance for the few connections it ends meanwhile. A loop that spins
// uses the whole core.
class CpuWatch {
  public:
    explicit CpuWatch(int pid)
        : pid_(pid), cpu_(vtest::ProcessCpuSeconds(pid)), start_(std::chrono::steady_clock::now()) {}
    double Used() const { return vtest::ProcessCpuSeconds(pid_) - cpu_; }
    double Seconds() const { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count(); }
    double Budget() const { return 0.05 * Seconds() + 0.05; }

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
    RtaDaemon rta(IdleOptions(4));
    ASSERT_TRUE(rta.Start());
    ASSERT_TRUE(LimitDescriptors(rta.pid(), 64));
    // A local account opens 100 connections and sends nothing.
    auto idle = Connect(rta.port(), 100);
    // The server is answered.
    RtaClient server(rta.port(), "127.0.0.2");
    ASSERT_TRUE(server.Send("<GETALERTS>\n"));
    std::string reply;
    EXPECT_TRUE(server.ReadToEnd(reply, 30000));
    EXPECT_EQ(reply, kNoAlerts);
    // Past the connections one peer may hold, the account's oldest are
    // closed at once; the rest when they have been idle for the limit.
    int closed = 0;
    for (std::size_t i = 0; i + 16 < idle.size(); ++i) closed += idle[i]->ClosedWithoutData(30000);
    EXPECT_EQ(closed, 84);
    // Meanwhile the agent only waits.
    const CpuWatch cpu(rta.pid());
    for (std::size_t i = idle.size() - 16; i < idle.size(); ++i) closed += idle[i]->ClosedWithoutData(30000);
    EXPECT_EQ(closed, 100);
    EXPECT_LT(cpu.Used(), cpu.Budget()) << "over " << cpu.Seconds() << " s";
    EXPECT_NE(rta.log().find("127.0.0.1 has 16 requests open, the oldest unfinished one closed"), std::string::npos);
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
    EXPECT_LT(cpu.Used(), cpu.Budget()) << "over " << cpu.Seconds() << " s";
    // Queued clients are served once descriptors are free again.
    RtaClient late(rta.port());
    ASSERT_TRUE(late.Send("<GETALERTS>\n"));
    std::string reply;
    EXPECT_TRUE(late.ReadToEnd(reply, 60000));
    EXPECT_EQ(reply, kNoAlerts);
    EXPECT_NE(rta.log().find("NEVURTA-W-ACCEPT:   accept failed: Too many open files"), std::string::npos);
    EXPECT_EQ(rta.Stop(), 0);
}

// Clients that send a byte at a time, each its own request, round after
// round; a client whose connection the agent closed drops out.
class Tricklers {
  public:
    Tricklers(int port, int count, const std::string &head, const std::string &rest) : rest_(rest) {
        for (int i = 0; i < count; ++i) {
            clients_.push_back(std::make_unique<RtaClient>(port));
            clients_.back()->Send(head);
            sent_.push_back(0);
        }
    }
    // One byte more from each client still connected; the number still
    // connected.
    int Round() {
        int open = 0;
        for (std::size_t i = 0; i < clients_.size(); ++i) {
            if (!clients_[i]) continue;
            char byte = 0;
            const ssize_t seen = recv(clients_[i]->fd(), &byte, 1, MSG_DONTWAIT | MSG_PEEK);
            const bool gone = seen == 0 || (seen < 0 && errno != EAGAIN && errno != EWOULDBLOCK) ||
                              send(clients_[i]->fd(), &rest_[sent_[i] % rest_.size()], 1, MSG_NOSIGNAL) != 1;
            if (gone) {
                clients_[i].reset();
                continue;
            }
            ++sent_[i];
            ++open;
        }
        return open;
    }
    // Rounds every `step_ms` until every client was closed (or the time ran
    // out): whether all were.
    bool UntilAllClosed(int step_ms, int timeout_ms) {
        return WaitUntil([&] {
            const bool done = Round() == 0;
            if (!done) std::this_thread::sleep_for(std::chrono::milliseconds(step_ms));
            return done;
        }, timeout_ms);
    }
    std::size_t MostSent() const { return *std::max_element(sent_.begin(), sent_.end()); }

  private:
    std::string rest_;
    std::vector<std::unique_ptr<RtaClient>> clients_;
    std::vector<std::size_t> sent_;
};

TEST(RtaLimits, TricklingClientsAreClosedAtTheirDeadlineAndShutNobodyOut) {
    RtaOptions options;
    options.servers = "127.0.0.2";
    options.settings = "REQUEST_TIMEOUT~3\n";   // the idle limit stays a minute
    RtaDaemon rta(options);
    ASSERT_TRUE(rta.Start());
    // Whom the agent admits is in its status.
    EXPECT_NE(rta.Run({"-status"}, true).out.find("Admitted servers\t\t:\tloopback and 127.0.0.2\n"),
              std::string::npos);
    // A local account's 16 clients trickle alert definitions that never
    // end, a byte every 200 ms: each would take hours to send its request.
    std::string definitions;
    for (int i = 0; i < 100; ++i) definitions += "T" + std::to_string(i) + "::Cpu-> Mode Averages->Idle::>=::0::0::0::t\n";
    Tricklers tricklers(rta.port(), 16, "<EXPDEF>\n", definitions);
    ASSERT_EQ(tricklers.Round(), 16);
    // The collector's event is taken all the same, from 127.0.0.1 too.
    {
        RtaClient collector(rta.port());
        ASSERT_TRUE(collector.Send("<EVENT>\nE1::PROCESS->cron::DOWN\n"));
        collector.ShutdownWrite();
        std::string nothing;
        EXPECT_TRUE(collector.ReadToEnd(nothing, 30000));
    }
    RtaClient fetch(rta.port());
    ASSERT_TRUE(fetch.Send("<EVENT_GET_ALERTS>\n"));
    std::string events;
    EXPECT_TRUE(fetch.ReadUntil(events, "</EVENT_ALERTS_GENERATED>\n", 30000));
    EXPECT_EQ(events, "<EVENT_ALERTS_GENERATED>\nE1::PROCESS->cron::DOWN\n</EVENT_ALERTS_GENERATED>\n");
    // Every trickling client is closed, long before it sent its request.
    EXPECT_TRUE(tricklers.UntilAllClosed(200, 120000));
    EXPECT_LT(tricklers.MostSent(), definitions.size());
    const std::string log = rta.log();
    EXPECT_NE(log.find("127.0.0.1 has 16 requests open, the oldest unfinished one closed"), std::string::npos);
    EXPECT_NE(log.find("127.0.0.1 did not send a whole <EXPDEF> request within 3 s, connection closed"),
              std::string::npos)
        << log;
    // What they sent of their definitions changed nothing.
    RtaClient get(rta.port());
    ASSERT_TRUE(get.Send("<GETALERTS>\n"));
    std::string reply;
    EXPECT_TRUE(get.ReadUntil(reply, "</ALERTS>\n", 30000));
    EXPECT_EQ(reply, kNoAlerts);
    EXPECT_EQ(rta.Stop(), 0);
}

TEST(RtaLimits, QuickRepeatedRequestsAreAllAnswered) {
    // A client that has its answer either closes at once or leaves its
    // connection open: neither may cost the requests after it their place.
    for (const bool keep_open : {false, true}) {
        SCOPED_TRACE(keep_open ? "answered connections left open" : "answered connections closed");
        RtaDaemon rta;
        ASSERT_TRUE(rta.Start());
        std::vector<std::unique_ptr<RtaClient>> kept;
        int answered = 0;
        for (int i = 0; i < 48; ++i) {
            auto client = std::make_unique<RtaClient>(rta.port());
            std::string reply;
            if (client->Send("<GETALERTS>\n") && client->ReadUntil(reply, "</ALERTS>\n", 30000) && reply == kNoAlerts)
                ++answered;
            if (keep_open) kept.push_back(std::move(client));
        }
        EXPECT_EQ(answered, 48);
        EXPECT_EQ(rta.Stop(), 0);
    }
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

TEST(RtaLogs, DefinitionListsAreCountedAndTheLogRollsOverAtItsLimit) {
    RtaOptions options;
    options.settings = "LOG_LIMIT~16\n";   // KB
    RtaDaemon rta(options);
    ASSERT_TRUE(rta.Start());
    const auto define = [&](int count) {
        std::string request = "<EXPDEF>\n";
        for (int i = 0; i < count; ++i)
            request += "DEFINITION_" + std::to_string(i) + "::Cpu-> Mode Averages->Idle::>=::0::0::0::d\n";
        request += "</EXPDEF>\n";
        RtaClient c(rta.port());
        EXPECT_TRUE(c.Send(request));
        c.ShutdownWrite();
        std::string reply;
        EXPECT_TRUE(c.ReadToEnd(reply, 30000));
        return request.size();
    };
    // A list of 300 definitions is logged as one line: its count and size.
    const std::size_t bytes = define(300);
    const std::string said = " 127.0.0.1: 300 definitions kept (" + std::to_string(bytes) + " bytes)";
    EXPECT_TRUE(WaitUntil([&] { return rta.log().find(said) != std::string::npos; })) << rta.log();
    EXPECT_EQ(rta.log().find("DEFINITION_1"), std::string::npos);
    // Requests go on; the day's log rolls over each time it would pass
    // 16 KB, one old log kept beside it.
    for (int i = 0; i < 200; ++i) define(1);
    std::vector<std::filesystem::path> logs;
    for (const auto &e : std::filesystem::directory_iterator(rta.root() + "/logs")) logs.push_back(e.path());
    std::sort(logs.begin(), logs.end());   // "<day>.log" before "<day>.old.log"
    ASSERT_EQ(logs.size(), 2u);
    const std::string current = logs[0].string(), old = logs[1].string();
    EXPECT_EQ(old, current.substr(0, current.size() - 4) + ".old.log");
    for (const auto &path : logs) EXPECT_LE(std::filesystem::file_size(path), 16u * 1024 + 512) << path;
    const std::string fresh = vtest::ReadFile(current);
    EXPECT_NE(fresh.find("NEVURTA-I-LOGROLL:  the log rolled over at 16384 bytes, earlier lines are in " + old + "\n"),
              std::string::npos)
        << fresh.substr(0, 300);
    EXPECT_LT(fresh.find("NEVURTA-I-LOGROLL:"), fresh.find('\n'));
    const std::string earlier = vtest::ReadFile(old);
    EXPECT_NE(earlier.find("), continued in " + current + "\n"), std::string::npos);
    EXPECT_EQ(rta.Stop(), 0);
}

}  // namespace
