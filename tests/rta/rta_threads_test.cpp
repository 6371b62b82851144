// Many clients at once: streams taken over, descriptions, interval changes,
// stops, alert definitions and checks, the process class, alert and event requests, all together for a while. Under
// ThreadSanitizer where that build of nevurta exists.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "rta_daemon.h"

namespace {

using rtatest::RtaDaemon;
using vtest::RtaClient;

// Each turn opens a new connection and makes the one exchange picked by kind, so a thread repeats
// the same request until end. The deadline is tested only between exchanges, so the last one may
// run past it. The count in replies is shared by all the clients, hence atomic.
void RtaThreadsClient(int port, int kind, std::chrono::steady_clock::time_point end, std::atomic<int> &replies) {
    while (std::chrono::steady_clock::now() < end) {
        RtaClient c(port);
        // A refused connection is tried again until the deadline and adds nothing to replies.
        if (!c.connected()) continue;
        std::string text, size;
        switch (kind % 7) {
        case 0:   // a stream taken for a few packets, then let go
            c.Send("<DATA>\n1\n");
            for (int i = 0; i < 3 && c.ReadPacket(text, size, 5000); ++i) ++replies;
            break;
        case 1:
            c.Send("<DESC>\n");
            if (c.ReadUntil(text, "</HEADER>\n")) ++replies;
            break;
        case 2:
            c.Send("<INTERVAL>\n3\n");
            c.ReadToEnd(text);
            // Counted whatever came back; the cases that test text count only an answer that is
            // not empty.
            ++replies;
            break;
        case 3:
            c.Send("EXIT\n");
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            ++replies;
            break;
        case 4:
            c.Send("<ALERT_INTERVAL>\n1\n</ALERT_INTERVAL>\n");
            if (c.ReadToEnd(text) && !text.empty()) ++replies;
            break;
        case 5:
            c.Send("<EXPDEF>\nA::Cpu-> Mode Averages->Idle::>=::0::0::0::x\nD::Disk->*::>::0::0::0::d\n"
                   "P::*->*::>=::0::0::0::p\n</EXPDEF>\n");
            c.ReadToEnd(text);
            ++replies;
            break;
        default:
            c.Send("<EVENT>\nE\n");
            c.ShutdownWrite();
            c.ReadToEnd(text);
            // The alerts are asked for on a second connection, since the first has shut its
            // writing side.
            RtaClient get(port);
            get.Send("<GETALERTS>\n");
            if (get.ReadToEnd(text) && !text.empty()) ++replies;
            break;
        }
    }
}

TEST(RtaThreads, EightClientsAtOnce) {
    rtatest::RtaOptions options;
    options.args = {"-collectprocess"};
#ifdef RTA_TSAN_PROGRAM
    options.program = RTA_TSAN_PROGRAM;
#endif
    RtaDaemon rta(options);
    ASSERT_TRUE(rta.Start());
    std::atomic<int> replies{0};
    // Worked out once, before any thread starts, so all the clients share one deadline.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    std::vector<std::thread> clients;
    // Kinds 0 and 7 both give case 0, so two clients contend for the stream. std::ref is needed
    // because std::thread copies its arguments.
    for (int i = 0; i < 8; ++i) clients.emplace_back(RtaThreadsClient, rta.port(), i, end, std::ref(replies));
    for (auto &t : clients) t.join();
    EXPECT_GT(replies.load(), 8);
    EXPECT_EQ(rta.Stop(), 0);
    // Read after Stop, so that reports written while the daemon ends are included.
    EXPECT_EQ(rta.process().err().find("ThreadSanitizer"), std::string::npos) << rta.process().err();
    EXPECT_EQ(rta.process().err().find("AddressSanitizer"), std::string::npos) << rta.process().err();
}

}  // namespace
