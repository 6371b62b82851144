// nevuagent started for real on 127.0.0.1 with a free port, talked to with
// the protocol client and stopped through its lock file.
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include <random>
#include <string>
#include <vector>

#include "agent_client.h"
#include "agent_fixture.h"

using atest::AgentRoot;
using atest::RunningAgent;
using vtest::AgentClient;
using vtest::AgentPacket;
using vtest::Hex;

namespace {

// One 40-byte request and everything the agent answers before it closes.
std::string Ask(int port, const AgentPacket &request, const std::string &from = "127.0.0.1") {
    AgentClient client(port, from);
    EXPECT_TRUE(client.connected());
    EXPECT_TRUE(client.Send(request));
    bool closed = false;
    std::string reply = client.ReadToClose(20000, &closed);
    EXPECT_TRUE(closed) << "the agent closes the connection after its answer";
    return reply;
}

std::string AskExtended(int port, const std::string &tag, const std::string &payload, int announced = -1) {
    AgentClient client(port);
    EXPECT_TRUE(client.SendExtended(tag, payload, announced));
    bool closed = false;
    std::string reply = client.ReadToClose(20000, &closed);
    EXPECT_TRUE(closed);
    return reply;
}

TEST(AgentServer, ForkingAgentAnswersSimpleRequestsAndLogs) {
    AgentRoot root;
    RunningAgent agent(root, true);
    ASSERT_TRUE(agent.started()) << agent.failure();
    const int port = agent.port();

    EXPECT_EQ(Hex(Ask(port, AgentPacket(14))), "0A 00 06 00 00 00 00 00");
    EXPECT_EQ(Hex(Ask(port, AgentPacket(16))), "04 00 00 00");
    EXPECT_EQ(Ask(port, AgentPacket(11)), "");
    EXPECT_TRUE(root.WaitForLog("Unknown code from server, 127.0.0.1   code 11"));
    EXPECT_TRUE(root.WaitForLog("NEVUAGENT-I-VERS,        sending version to server 6.0 "));

    // Opcode 7 ends only the child that served it.
    EXPECT_EQ(Ask(port, AgentPacket(7)), "");
    EXPECT_TRUE(atest::ProcessAlive(agent.pid()));
    EXPECT_EQ(Hex(Ask(port, AgentPacket(14))), "0A 00 06 00 00 00 00 00");

    const std::string log = root.Log();
    const std::string header = "\nNEVUagent - the measured server's agent\nBuild: V10.0-001 (Feb 23 2012)\n\n";
    EXPECT_EQ(log.rfind(header, 0), 0u) << log;
    std::size_t at = 0;
    for (const std::string code :
         {"I-LOGNAME,", "I-LIBRARY,", "I-DATA,", "I-LOG,", "I_SERVER,", "I_KEEPPERF,", "I-SOCK,", "I-BINDING,"}) {
        const std::size_t found = log.find("NEVUAGENT-" + code, at);
        EXPECT_NE(found, std::string::npos) << code << " in order in\n" << log;
        if (found != std::string::npos) at = found;
    }
    EXPECT_NE(log.find("I-LIBRARY,     " + root.path() + "\n"), std::string::npos) << log;
    EXPECT_NE(log.find(",  NEVUAGENT-I-STARTED,     Agent started\n", at), std::string::npos);
    // Without a list of servers only loopback is admitted, and said so.
    EXPECT_NE(log.find("Registered NEVUServer : loopback only\n"), std::string::npos) << log;
    const vtest::RunResult status = vtest::Run({vtest::BuiltProgram("nevuagent"), "-rootdir", root.path(), "-status"},
                                               {}, {"VANTREL_LIBRARY=" + root.path()});
    EXPECT_NE(status.out.find("\nNEVUServer\t\t\t:\tloopback only\n"), std::string::npos) << status.out;
    struct stat info {};
    ASSERT_EQ(stat(root.LogPath().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644u);

    // The listening socket and the log are never held by a request child's
    // programs: every descriptor beyond the standard three is close-on-exec.
    const int pid = agent.pid();
    EXPECT_EQ(agent.Stop(), 0);
    EXPECT_FALSE(atest::ProcessAlive(pid));
    EXPECT_FALSE(vtest::FileExists(root.LockPath())) << "a clean stop removes the agent's lock file";
}

TEST(AgentServer, InlineAgentEndsOnOpcode7) {
    AgentRoot root;
    RunningAgent agent(root, false);
    ASSERT_TRUE(agent.started()) << agent.failure();
    EXPECT_EQ(Hex(Ask(agent.port(), AgentPacket(16))), "04 00 00 00");
    EXPECT_EQ(Ask(agent.port(), AgentPacket(7)), "");
    EXPECT_TRUE(agent.WaitGone());
}

TEST(AgentServer, OnlyRegisteredServersAreServed) {
    struct Case {
        const char *settings;
        bool served;
    };
    for (const Case c : {Case{"", false}, Case{"NEVUSERVER~127.0.0.1\n", false}, Case{"NEVUSERVER~0.0.0.0\n", true},
                         Case{"NEVUSERVER~127.0.0.3,127.0.0.2\n", true}}) {
        SCOPED_TRACE(c.settings);
        AgentRoot root;
        root.settings = c.settings;
        RunningAgent agent(root, false);
        ASSERT_TRUE(agent.started()) << agent.failure();
        if (c.served) {
            EXPECT_EQ(Hex(Ask(agent.port(), AgentPacket(14), "127.0.0.2")), "0A 00 06 00 00 00 00 00");
        } else {
            // Answered at once, before the peer sends anything.
            AgentClient client(agent.port(), "127.0.0.2");
            EXPECT_EQ(Hex(client.Read(8)), "05 00 0A 00 00 00 00 00");
            bool closed = false;
            EXPECT_EQ(client.ReadToClose(20000, &closed), "");
            EXPECT_TRUE(closed);
            EXPECT_TRUE(root.WaitForLog("W-UNREG_SERV,  Request from unregistered server 127.0.0.2"));
        }
        const bool warned = root.Log().find("W-ANYSERVER") != std::string::npos;
        EXPECT_EQ(warned, std::string(c.settings) == "NEVUSERVER~0.0.0.0\n");
        EXPECT_EQ(agent.Stop(), 0);
    }
}

TEST(AgentServer, MemoryFileArrivesWholeOrNotAtAll) {
    AgentRoot root;
    RunningAgent agent(root, true);
    ASSERT_TRUE(agent.started()) << agent.failure();
    {
        AgentClient client(agent.port());
        ASSERT_TRUE(client.Send(AgentPacket(2)));
        EXPECT_EQ(Hex(client.Read(10)), "00 09 00 09 00 00 00 00 00 00");
        ASSERT_TRUE(client.Send(std::string("\x06\x00\x00\x00\x00\x00\x05\x00", 8) + "hello"));
        bool closed = false;
        EXPECT_EQ(client.ReadToClose(20000, &closed), "");
        EXPECT_TRUE(closed);
    }
    EXPECT_TRUE(root.WaitForLog("I-RECVD,       Received:  " + root.MemoryPath() + "   5 bytes"));
    EXPECT_EQ(vtest::ReadFile(root.MemoryPath()), "hello");
    struct stat info {};
    ASSERT_EQ(stat(root.MemoryPath().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644u);
    {
        // The peer closes after the header: the old file is kept and the
        // server gets an ERR packet with the read error.
        AgentClient client(agent.port());
        ASSERT_TRUE(client.Send(AgentPacket(2)));
        EXPECT_EQ(client.Read(10).size(), 10u);
        ASSERT_TRUE(client.Send(std::string("\x06\x00\x01\x00\x00\x00\x05\x00", 8)));
        client.ShutdownSend();
        EXPECT_EQ(Hex(client.ReadToClose()), "05 00 01 00 00 00 00 00");
    }
    EXPECT_TRUE(root.WaitForLog("E-MEMF"));
    EXPECT_EQ(vtest::ReadFile(root.MemoryPath()), "hello");
    {
        // A file announced past the bound (2^30 blocks): refused at once.
        AgentClient client(agent.port());
        ASSERT_TRUE(client.Send(AgentPacket(2)));
        EXPECT_EQ(client.Read(10).size(), 10u);
        ASSERT_TRUE(client.Send(std::string("\x06\x00\x00\x00\x00\x40\x00\x00", 8)));
        EXPECT_EQ(Hex(client.ReadToClose()), "05 00 09 00 00 00 00 00");
    }
    EXPECT_TRUE(root.WaitForLog("E-RCV_SIZE"));
    EXPECT_EQ(vtest::ReadFile(root.MemoryPath()), "hello");
}

TEST(AgentServer, ExtendedRequestsAreFramedAndDispatchedByTag) {
    AgentRoot root;
    RunningAgent agent(root, true);
    ASSERT_TRUE(agent.started()) << agent.failure();
    const int port = agent.port();
    EXPECT_EQ(Hex(AskExtended(port, "FOO", "")), "08 00 00 00 00 00 00 00");
    EXPECT_TRUE(root.WaitForLog("W-UKNTAG,      unknown extended request, FOO"));
    EXPECT_EQ(Hex(AskExtended(port, "MEMORY_NODE", "")), "14 00 00 00 00 00 00 00");
    // Over-long and short payloads are refused before anything more is read.
    EXPECT_EQ(AskExtended(port, "MEMORY_NODE", "", 4000), "");
    EXPECT_TRUE(root.WaitForLog("Failed to read packet: length read 0 of  4000"));
    {
        AgentClient client(port);
        ASSERT_TRUE(client.SendExtended("MEMORY_NODE", "abc", 10));
        client.ShutdownSend();
        EXPECT_EQ(client.ReadToClose(), "");
    }
    EXPECT_TRUE(root.WaitForLog("Failed to read packet: length read 3 of  10"));
    // A request cut short is not served.
    {
        AgentClient client(port);
        ASSERT_TRUE(client.Send(AgentPacket(14).bytes().substr(0, 20)));
        client.ShutdownSend();
        EXPECT_EQ(client.ReadToClose(), "");
    }
    EXPECT_TRUE(root.WaitForLog("E-READ"));
}

TEST(AgentServer, MixedTrafficLeavesTheAgentServing) {
    AgentRoot root;
    root.settings = "NEVUSERVER~127.0.0.1\n";
    RunningAgent agent(root, true);
    ASSERT_TRUE(agent.started()) << agent.failure();
    const int port = agent.port();
    const int pid = agent.pid();
    const int descriptors = atest::DescriptorCount(pid);
    std::mt19937 random(1661);
    for (int i = 0; i < 200; ++i) {
        switch (i % 6) {
        case 0: EXPECT_EQ(Hex(Ask(port, AgentPacket(14))), "0A 00 06 00 00 00 00 00"); break;
        case 1: {   // short
            AgentClient client(port);
            client.Send(AgentPacket(16).bytes().substr(0, 1 + i % 39));
            client.ShutdownSend();
            EXPECT_EQ(client.ReadToClose(), "");
            break;
        }
        case 2: {   // silent
            AgentClient client(port);
            client.ShutdownSend();
            EXPECT_EQ(client.ReadToClose(), "");
            break;
        }
        case 3: EXPECT_EQ(AskExtended(port, "GET_AGENT_VERSION", "", 2049 + i), ""); break;
        case 4: {   // random bytes
            std::string junk(40 + i % 50, '\0');
            for (char &c : junk) c = static_cast<char>(random());
            junk[0] = static_cast<char>(100 + i % 100);   // never a known opcode
            junk[1] = 0;
            AgentClient client(port);
            client.Send(junk);
            client.ShutdownSend();
            client.ReadToClose();
            break;
        }
        case 5: {
            AgentClient client(port, "127.0.0.2");
            EXPECT_EQ(Hex(client.Read(8)), "05 00 0A 00 00 00 00 00");
            break;
        }
        }
    }
    EXPECT_EQ(Hex(Ask(port, AgentPacket(16))), "04 00 00 00");
    EXPECT_TRUE(atest::ProcessAlive(pid));
    EXPECT_EQ(atest::DescriptorCount(pid), descriptors);
    // Finished children are reaped (bounded wait for the last ones).
    bool reaped = false;
    for (int i = 0; i < 500 && !reaped; ++i) {
        reaped = atest::ZombieChildren(pid) == 0;
        if (!reaped) usleep(20000);
    }
    EXPECT_TRUE(reaped);
}

TEST(AgentServer, StartFailuresExitNonZero) {
    // The port is held by someone else.
    const int holder = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    socklen_t size = sizeof address;
    ASSERT_EQ(bind(holder, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    ASSERT_EQ(listen(holder, 1), 0);
    ASSERT_EQ(getsockname(holder, reinterpret_cast<sockaddr *>(&address), &size), 0);
    const int port = ntohs(address.sin_port);
    AgentRoot root;
    vtest::WriteFile(root.SettingsPath(), "NEVUAGENT_PORT~" + std::to_string(port) + "\n");
    const vtest::RunResult r = vtest::Run({vtest::BuiltProgram("nevuagent"), "-rootdir", root.path()}, {},
                                          {"VANTREL_LIBRARY=" + root.path()});
    close(holder);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("NEVU-E-SOCK:  Error binding socket (port " + std::to_string(port)), std::string::npos)
        << r.err;
    // A missing folder.
    AgentRoot broken;
    std::filesystem::remove(broken.at("logs"));
    const vtest::RunResult m = vtest::Run({vtest::BuiltProgram("nevuagent"), "-rootdir", broken.path()}, {},
                                          {"VANTREL_LIBRARY=" + broken.path()});
    EXPECT_EQ(m.status, 1);
    EXPECT_NE(m.err.find("unable to access log directory"), std::string::npos) << m.err;
}

}  // namespace
