// rta_bench stream [passes]   nevurta on a free port at a 1 s scan: CPU time
//                             per pass (from /proc/<pid>/stat), header and
//                             data packet sizes.
// rta_bench classes [passes]  each sampling class's cost per pass in process,
//                             on a machine of 64 processors and 256 disks and
//                             on this machine.
// rta_bench alerts [checks]   one alert check over 10,000 definitions.
// rta_bench processes [passes] a process-class pass over 2,000 processes.
// rta_bench misuse            nevurta under a 64-descriptor limit with 100 idle
//                             connections of one local account: how long a
//                             server waits for an answer (beside the same
//                             question asked before) and the agent's share of
//                             a core; then 200 alert definitions on every leaf
//                             (resident size before and after) and how long
//                             5,000 such lines keep another client waiting;
//                             48 quick questions from 127.0.0.1 in a row, and
//                             a question from 127.0.0.1 beside 16 of the
//                             account's connections that trickle a byte a
//                             second (how long until they are closed).
//                             RTA_BENCH_PROGRAM names another nevurta (an
//                             older build, for a before and after).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "rta_agent.h"
#include "rta_alerts.h"
#include "rta_requests.h"
#include "rta_classes.h"
#include "process_figures.h"
#include "rta_client.h"
#include "sol_machine.h"
#include "sol_platform.h"
#include "test_support.h"

namespace {

// The short host name, cut at the first dot, so "saturn.example.com" gives "saturn". The settings
// files of the stream and misuse runs carry it in their names. One byte less than the buffer is
// offered and the buffer starts zeroed, so the text ends in a null even when the name is cut.
std::string BenchHost() {
    char name[256] = {};
    gethostname(name, sizeof name - 1);
    if (char *dot = std::strchr(name, '.')) *dot = '\0';
    return name;
}

// Reads the packets as a client does while the CPU time is read from the agent's own process, so
// the client's work is not counted. The agent's scan paces the loop: at one scan a second, 60
// passes take about a minute.
int BenchStream(int passes) {
    vtest::TempDir root;
    for (const char *sub : {"bin", "settings", "tmp", "logs", "data"})
        std::filesystem::create_directories(root.path() + "/" + sub);
    // The port is picked before the agent starts because it has to stand in the settings file the
    // agent reads.
    const int port = vtest::FreeLoopbackPort();
    vtest::WriteFile(root.file("settings/rta_" + BenchHost() + ".config"),
                     "RTA_PORT~" + std::to_string(port) + "\nSCAN_RATE~1\n");
    vtest::Background rta({RTA_BENCH_NEVURTA, "-nofork", "-nolock", "-rootdir", root.path()},
                          {"VANTREL_LIBRARY=" + root.path()});
    // Looks for the start message every 20 ms, 500 times at most, which is about 10 s.
    for (int i = 0; i < 500 && rta.out().find("started (pid") == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    vtest::RtaClient data(port);
    data.Send("<DATA>\n1\n");
    std::string body, size;
    if (!data.ReadPacket(body, size)) {
        std::fprintf(stderr, "no header packet\n");
        return 1;
    }
    // The size is kept now because the next read puts another packet into body.
    const std::size_t header = body.size();
    data.ReadPacket(body, size);
    data.ReadPacket(body, size);   // the set-up's data lines and the first pass's
    // Read after the set-up packets have come, so the agent's start and its first, dearer work
    // stay out of the average.
    const double before = vtest::ProcessCpuSeconds(rta.pid());
    std::size_t data_total = 0;
    for (int i = 0; i < passes; ++i) {
        if (!data.ReadPacket(body, size)) break;
        data_total += body.size();
    }
    const double cpu = vtest::ProcessCpuSeconds(rta.pid()) - before;
    // The CPU time has been read by now: the figures under /proc go away with the process.
    kill(rta.pid(), SIGINT);
    rta.Wait(10000);
    std::printf("passes %d, CPU per pass %.3f ms, header packet %zu bytes, data packet %.0f bytes\n", passes,
                cpu * 1000 / passes, header, static_cast<double>(data_total) / passes);
    return 0;
}

using BenchClass = int (*)(RtdcBuffers &, int, int);

// Runs each class on whichever machine root is set at the time. The agent's state is global, so it
// is reset before and after; otherwise the second run would start with the first run's counters.
void BenchClasses(const char *where, int passes) {
    // The functions share one signature, so a single loop times them all. A new class needs only a
    // row here.
    const struct {
        const char *name;
        BenchClass info;
    } classes[] = {{"cpu", GetCPUClassInfo},   {"machine", GetMachineClassInfo}, {"metric", GetMetricClassInfo},
                   {"disk", GetDiskClassInfo}, {"net", GetNetClassInfo},       {"fs", GetFsStatClassInfo}};
    RtaResetState();
    CreateMetricRoot("bench");
    start_rtdc = 1;
    for (const auto &c : classes) {
        RtdcBuffers buffers;
        // One untimed call with 1 sets the class up; the timed calls pass 0, the ordinary data
        // pass.
        c.info(buffers, 1, 0);
        const auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < passes; ++i) {
            // Emptied before each pass, so the data_len printed below is that of one pass and not
            // a sum over all of them.
            buffers.Clear();
            c.info(buffers, 0, 0);
        }
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count() / passes;
        std::printf("%-10s %-8s %.3f ms per pass, %ld bytes of data lines\n", where, c.name, ms, buffers.data_len);
    }
    RtaResetState();
}

// The generated machine's files must be written before the root points at them, and both
// directories outlive the runs because they are locals of this function.
int BenchAllClasses(int passes) {
    vtest::TempDir logs;
    RtaSetLogPlace(logs.path().c_str(), "bench");
    vtest::TempDir root;
    vtest::SolarisMachine machine(root.path());
    for (int i = 0; i < 64; ++i) {
        vtest::FixtureCpu cpu;
        cpu.id = i;
        cpu.user = 1000 + i;
        cpu.idle = 5000;
        machine.cpus.push_back(cpu);
    }
    for (int i = 0; i < 256; ++i) {
        vtest::FixtureDisk disk;
        char name[16];
        // Two letters count in base 26: 0 gives "sdaa", 27 gives "sdbb" and 255 gives "sdjv", so
        // the 256 names are all different.
        std::snprintf(name, sizeof name, "sd%c%c", 'a' + i / 26, 'a' + i % 26);
        disk.device = name;
        disk.reads = static_cast<uint64_t>(i) * 10;
        machine.disks.push_back(disk);
    }
    machine.meminfo_kb = {{"MemTotal", 67108864}, {"MemFree", 1000000}, {"MemAvailable", 2000000}};
    machine.Write();
    SolSetRoot(root.path().c_str());
    BenchClasses("64x256", passes);
    // The fixture root is given up first, so the second run measures the machine the bench itself
    // runs on.
    SolSetRoot("");
    BenchClasses("this host", passes);
    return 0;
}

// One alert check over 10,000 definitions: "Disk->*" on 500 disks (four
// metric leaves each) from five clients.
int BenchAlerts(int passes) {
    vtest::TempDir logs;
    RtaResetState();
    RtaSetLogPlace(logs.path().c_str(), "bench");
    CreateMetricRoot("bench");
    // Sized once and not grown afterwards: AddCounter is handed the addresses of its elements,
    // which a reallocation would move.
    std::vector<dskrcd> disks(500);
    // This one may grow. When the outer vector reallocates, the inner vectors are moved and keep
    // their heap blocks, so the data() pointers handed to AddCounter still hold.
    std::vector<std::vector<CounterEntry>> tables;
    for (int i = 0; i < 500; ++i) {
        tables.push_back(RtaInstanceTable(DiskCounters, "sd%d->%s", i));
        // The values run from 0 to 499, on both sides of the 250 in the definition below.
        disks[static_cast<std::size_t>(i)].total_operations = i;
        AddCounter("Disk", tables.back().data(), &disks[static_cast<std::size_t>(i)], Metric_Tree);
    }
    for (int client = 0; client < 5; ++client) {
        // The definition is parsed from a descriptor, so a socket pair stands in for a client's
        // connection. The text is short enough for the socket's buffer, which lets one thread
        // write all of it before anything reads.
        int pair[2];
        socketpair(AF_UNIX, SOCK_STREAM, 0, pair);
        const std::string body = "D::Disk->*::>::250::0::1::busy\n</EXPDEF>\n";
        if (write(pair[0], body.data(), body.size()) < 0) return 1;
        // Closing the writing end marks the end of the input, so the reader cannot wait for more.
        close(pair[0]);
        RtaLineReader in(pair[1]);
        // Each round has its own peer text, so the five sets of definitions come from five
        // clients: 5 x 500 x 4 gives 10,000.
        const std::string peer = " 10.0.0." + std::to_string(client);
        rtal_expdef_action(in, peer.c_str());
        close(pair[1]);
    }
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < passes; ++i) rtal_checkexp();
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count() / passes;
    // Prints the list's real length rather than the intended 10,000, which shows whether the
    // wildcard matched as expected.
    std::printf("alert check over %zu definitions: %.3f ms\n", Expdef_list.size(), ms);
    // Done while disks and tables still exist, since the counters were built on their addresses.
    RtaResetState();
    return 0;
}

// A process-class data pass over 2,000 processes of a generated machine.
int BenchProcesses(int passes) {
    // Follows the same course as the class runs: reset, write the machine, set the root, one
    // set-up call, then the timed passes.
    vtest::TempDir logs, root;
    RtaResetState();
    RtaSetLogPlace(logs.path().c_str(), "bench");
    CreateMetricRoot("bench");
    vtest::SolarisMachine machine(root.path());
    machine.cpus.resize(1);
    for (int i = 0; i < 2000; ++i) {
        vtest::FixtureProcess p;
        p.pid = 1000 + i;
        // Process ids are distinct, but names repeat every 50, so each name is shared by 40
        // processes.
        p.name = "proc" + std::to_string(i % 50);
        p.cmdline = "/usr/bin/" + p.name + " -x";
        p.utime = static_cast<uint64_t>(i);
        machine.processes.push_back(p);
    }
    machine.Write();
    SolSetRoot(root.path().c_str());
    start_rtdc = 1;
    RtdcBuffers buffers;
    GetProcessClassInfo(buffers, 1, 0);
    counter_added = 1;
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < passes; ++i) {
        buffers.Clear();
        // TotalCpuTime is a global, so it is zeroed for each pass to start alike instead of
        // carrying over the last pass's value.
        TotalCpuTime = 0;
        GetProcessClassInfo(buffers, 0, 0);
    }
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count() / passes;
    std::printf("process pass over 2000 processes: %.3f ms, %ld bytes of data lines\n", ms, buffers.data_len);
    // The root is given up before the temporary directory it names is removed at the return.
    SolSetRoot("");
    RtaResetState();
    return 0;
}

// Asks a request from `from`, the connect included, waiting `limit_s` at
// most: the seconds until the answer's last line came, or -1.
double BenchAsk(int port, const char *from, int limit_s, const std::string &request = "<GETALERTS>\n",
                const std::string &last = "</ALERTS>\n") {
    // One deadline covers connect, send and every read together; a slow answer that arrives in
    // pieces cannot stretch the limit.
    const auto start = std::chrono::steady_clock::now();
    const auto end = start + std::chrono::seconds(limit_s);
    // What is left of the limit for the next poll: with 10 s allowed and 3.2 s gone, 6800. It is
    // held at 0 because poll takes a negative timeout as "wait for ever".
    const auto left_ms = [&] {
        return static_cast<int>(std::max<long long>(
            0, std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count()));
    };
    // Non-blocking, so connect returns at once and the wait for it falls under the deadline in
    // poll.
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in local{}, remote{};
    local.sin_family = remote.sin_family = AF_INET;
    inet_pton(AF_INET, from, &local.sin_addr);
    inet_pton(AF_INET, "127.0.0.1", &remote.sin_addr);
    remote.sin_port = htons(static_cast<uint16_t>(port));
    // Binding sets the source address by which the agent sees who is asking. The port is left at
    // zero, so the kernel picks a free one.
    bind(fd, reinterpret_cast<sockaddr *>(&local), sizeof local);
    connect(fd, reinterpret_cast<sockaddr *>(&remote), sizeof remote);
    pollfd wait{fd, POLLOUT, 0};
    // The socket turns writable when the connect has ended, in success or failure; after a failure
    // the send fails and gives -1. A partial send counts as a failure too, as requests here are a
    // few bytes long.
    if (poll(&wait, 1, left_ms()) != 1 ||
        send(fd, request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size())) {
        close(fd);
        return -1;
    }
    std::string reply;
    for (;;) {
        wait = {fd, POLLIN, 0};
        if (poll(&wait, 1, left_ms()) != 1) break;
        char chunk[256];
        const ssize_t n = recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0) break;
        reply.append(chunk, static_cast<std::size_t>(n));
        // The whole reply is searched, not just the new chunk, because the last line may be split
        // across two reads.
        if (reply.find(last) != std::string::npos) {
            close(fd);
            return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
    }
    close(fd);
    return -1;
}

// Takes BenchAsk's result as it is. A negative value covers a refused or closed connection as well
// as a timeout.
void BenchSay(const char *what, double seconds, int limit_s) {
    if (seconds < 0) std::printf("%-48s no answer within %d s\n", what, limit_s);
    else std::printf("%-48s %.3f s\n", what, seconds);
}

// All steps run against one agent, in this order, and the low descriptor limit stays in force
// throughout. Each step therefore starts from what the one before left behind, and the pauses
// between them give earlier connections time to end.
int BenchMisuse() {
    const char *other = std::getenv("RTA_BENCH_PROGRAM");
    // A variable that is set but empty counts as unset.
    const std::string program = other && *other ? other : RTA_BENCH_NEVURTA;
    vtest::TempDir root;
    for (const char *sub : {"bin", "settings", "tmp", "logs", "data"})
        std::filesystem::create_directories(root.path() + "/" + sub);
    const int port = vtest::FreeLoopbackPort();
    vtest::WriteFile(root.file("settings/rta_" + BenchHost() + ".config"),
                     "RTA_PORT~" + std::to_string(port) + "\nSCAN_RATE~2\n");
    // Names the address from which the server's questions are asked below, which differs from the
    // one the local account uses.
    vtest::WriteFile(root.file("settings/nevu_" + BenchHost() + ".config"), "NEVUSERVER~127.0.0.2\n");
    vtest::Background rta({program, "-nofork", "-nolock", "-rootdir", root.path()}, {"VANTREL_LIBRARY=" + root.path()});
    for (int i = 0; i < 500 && rta.out().find("started (pid") == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const int pid = rta.pid();
    const rlimit limit{64, 64};
    // Changes the limit of the running agent from outside, both soft and hard. The bench keeps its
    // own limit, which has to have room for the 100 sockets it opens itself.
    prlimit(pid, RLIMIT_NOFILE, &limit, nullptr);
    BenchSay("answer, nothing else connected", BenchAsk(port, "127.0.0.2", 10), 10);
    {
        // A local account opens 100 connections one after the other (each
        // given 0.3 s to be taken) and sends nothing.
        std::vector<int> idle;
        std::size_t established = 0;
        for (int i = 0; i < 100; ++i) {
            const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            sockaddr_in to{};
            to.sin_family = AF_INET;
            inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
            to.sin_port = htons(static_cast<uint16_t>(port));
            connect(fd, reinterpret_cast<sockaddr *>(&to), sizeof to);
            pollfd wait{fd, POLLOUT, 0};
            established += poll(&wait, 1, 300) == 1;
            // Kept open until the measurements beside them are done.
            idle.push_back(fd);
        }
        std::printf("%-48s %zu of 100\n", "idle connections established", established);
        BenchSay("answer beside 100 idle connections (64 fds)", BenchAsk(port, "127.0.0.2", 10), 10);
        const double cpu0 = vtest::ProcessCpuSeconds(pid);
        std::this_thread::sleep_for(std::chrono::seconds(5));
        // CPU seconds over elapsed seconds: 0.25 s used in the 5 s prints 5.0 %.
        std::printf("%-48s %.1f %%\n", "agent's share of a core over 5 s", (vtest::ProcessCpuSeconds(pid) - cpu0) / 5 * 100);
        for (int fd : idle) close(fd);   // the account lets go
    }
    BenchSay("answer once the account let go", BenchAsk(port, "127.0.0.2", 60), 60);
    {
        // 48 questions from 127.0.0.1, one after the other, each closed
        // once answered.
        int answered = 0;
        // The comparison adds 1 for an answer and 0 for -1. BenchAsk closes its socket before it
        // returns, so no two of these connections are open on this side at once.
        for (int i = 0; i < 48; ++i) answered += BenchAsk(port, "127.0.0.1", 10) >= 0;
        std::printf("%-48s %d of 48\n", "quick repeated questions from 127.0.0.1 answered", answered);
    }
    {
        // The account's 16 connections send a byte every second, never a
        // whole request; the collector's question from 127.0.0.1 beside them.
        // (The questions before have ended first.)
        std::this_thread::sleep_for(std::chrono::seconds(6));
        std::vector<int> slow;
        for (int i = 0; i < 16; ++i) {
            // Blocking, unlike the idle ones, so that the connect has finished before the send on
            // it.
            const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in to{};
            to.sin_family = AF_INET;
            inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
            to.sin_port = htons(static_cast<uint16_t>(port));
            connect(fd, reinterpret_cast<sockaddr *>(&to), sizeof to);
            // The opening line alone, 9 bytes with its newline. Without the closing line the
            // request stays unfinished.
            send(fd, "<EXPDEF>\n", 9, MSG_NOSIGNAL);
            slow.push_back(fd);
        }
        std::atomic<bool> trickle{true};
        // Written by the trickling thread and read here, hence atomic, like the flag above. The
        // list of sockets is left unchanged until the thread has been joined.
        std::atomic<int> closed{0};
        std::thread trickler([&] {
            std::vector<bool> gone(slow.size());
            while (trickle) {
                for (std::size_t i = 0; i < slow.size(); ++i) {
                    char byte = 0;
                    // Peeks without waiting: 0 means the agent has closed its end, while -1 with
                    // nothing to read means the connection is still open.
                    const ssize_t seen = recv(slow[i], &byte, 1, MSG_DONTWAIT | MSG_PEEK);
                    if (gone[i] || seen == 0 || send(slow[i], "x", 1, MSG_NOSIGNAL) != 1) {
                        // Counted once for each connection, so closed stops at 16 and the wait
                        // below can rely on that number.
                        if (!gone[i]) ++closed;
                        gone[i] = true;
                    }
                }
                std::this_thread::sleep_for(std::chrono::seconds(1));
            }
        });
        // Lets the first round of bytes go out before the question is asked.
        std::this_thread::sleep_for(std::chrono::seconds(1));
        BenchSay("events (127.0.0.1) beside 16 trickling connections",
                 BenchAsk(port, "127.0.0.1", 60, "<EVENT_GET_ALERTS>\n", "</EVENT_ALERTS_GENERATED>\n"), 60);
        const auto start = std::chrono::steady_clock::now();
        while (closed < 16 && std::chrono::steady_clock::now() - start < std::chrono::seconds(90))
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (closed < 16) std::printf("%-48s %d of 16 after 90 s\n", "trickling connections closed", closed.load());
        else
            std::printf("%-48s all 16 after %.1f s\n", "trickling connections closed",
                        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() + 1);
        trickle = false;
        // The flag must be cleared first or the join would not return; the thread may sleep up to
        // a second more. Only then are the sockets closed, since the thread still uses their
        // numbers.
        trickler.join();
        for (int fd : slow) close(fd);
    }
    // Sends one definition request of the given number of lines, named P0, P1 and so on, each with
    // a wildcard on both sides.
    const auto define = [&](int lines) {
        std::string request = "<EXPDEF>\n";
        for (int i = 0; i < lines; ++i) {
            request += 'P';
            request += std::to_string(i);
            request += "::*->*::>=::0::0::0::p\n";
        }
        request += "</EXPDEF>\n";
        // Detached, so the caller can measure while the agent is still at work. The port and the
        // text are captured by value because the thread outlives this call.
        std::thread([port, request] {
            vtest::RtaClient c(port);
            c.Send(request);
            c.ShutdownWrite();
            std::string reply;
            c.ReadToEnd(reply, 200000);
        }).detach();
    };
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const long rss_before = vtest::ProcessResidentKb(pid);
    define(200);
    std::this_thread::sleep_for(std::chrono::seconds(5));
    std::printf("%-48s %ld kB before, %ld kB after\n", "resident size, 200 lines of *->*", rss_before,
                vtest::ProcessResidentKb(pid));
    define(5000);
    // A head start for the 5,000 lines, so the next question arrives behind them.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    BenchSay("description (<DESC>) after 5,000 lines of *->*",
             BenchAsk(port, "127.0.0.2", 150, "<DESC>\n", "</HEADER>\n"), 150);
    BenchSay("alerts (<GETALERTS>) after them", BenchAsk(port, "127.0.0.2", 150), 150);
    std::printf("%-48s %ld kB\n", "resident size after", vtest::ProcessResidentKb(pid));
    kill(pid, SIGINT);
    // A negative result means the agent has not ended in the time given; it is then killed so that
    // none is left running.
    if (rta.Wait(20000) < 0) kill(pid, SIGKILL);
    return 0;
}

}  // namespace

int main(int argc, char **argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    const int passes = argc > 2 ? std::atoi(argv[2]) : 60;
    // atoi gives 0 for text that is not a number, so that falls back to 60 like a negative count.
    // The runs divide by this value, which must not be zero.
    if (mode == "stream") return BenchStream(passes > 0 ? passes : 60);
    if (mode == "classes") return BenchAllClasses(passes > 0 ? passes : 60);
    if (mode == "alerts") return BenchAlerts(passes > 0 ? passes : 60);
    if (mode == "processes") return BenchProcesses(passes > 0 ? passes : 60);
    if (mode == "misuse") return BenchMisuse();
    std::fprintf(stderr, "usage: rta_bench stream|classes|alerts|processes|misuse [passes]\n");
    return 2;
}
