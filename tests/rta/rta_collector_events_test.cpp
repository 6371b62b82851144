// The collector and the real-time agent of one installation: a definition
// sent to nevurta reaches a running tezo_ruzidoz through the event
// definition file, and the event it raises comes back to the server.
// The collector sends events to port 2101, so this test takes that port
// (it shares its CTest lock with the collector's event tests) and is
// skipped when another installation holds it.
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include "rta_daemon.h"

namespace {

bool PortFree(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    const bool free = bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0;
    close(fd);
    return free;
}

std::string AskAgent(int port, const std::string &request) {
    vtest::RtaClient c(port);
    c.Send(request);
    c.ShutdownWrite();
    std::string reply;
    c.ReadToEnd(reply);
    return reply;
}

TEST(RtaCollectorEvents, AProcessDownEventTravelsFromTheCollectorToTheServer) {
    if (!PortFree(2101)) GTEST_SKIP() << "port 2101 is held by another installation";
    rtatest::RtaOptions options;
    options.port = 2101;
    rtatest::RtaDaemon rta(options);
    ASSERT_TRUE(rta.Start());
    AskAgent(2101, "<EVENT_DEF>\nnosuch::zz_no_such_prog::>=::0::0::0::::PROCESS::DOWN\n");
    ASSERT_TRUE(vtest::FileExists(rta.root() + "/settings/eventdef_" + rtatest::HostName() + ".dat"));

    vtest::Background collector({vtest::BuiltProgram("tezo_ruzidoz"), "-nofork", "-rootdir", rta.root(), "-dump",
                                 "1", "-collect", "cpu"},
                                {"VANTREL_LIBRARY=" + rta.root()});
    std::string events;
    rtatest::WaitUntil(
        [&] {
            events = AskAgent(2101, "<EVENT_GET_ALERTS>\n");
            return events.find("nosuch::") != std::string::npos;
        },
        60000);
    kill(collector.pid(), SIGINT);
    collector.Wait(15000);
    EXPECT_EQ(events.rfind("<EVENT_ALERTS_GENERATED>\nnosuch::", 0), 0u) << events << collector.err();
    EXPECT_NE(events.find("::PROCESS::DOWN\n</EVENT_ALERTS_GENERATED>\n"), std::string::npos) << events;
    EXPECT_EQ(rta.Stop(), 0);
}

}  // namespace
