// agent_bench [requests [clients]]: starts nevuagent in a temporary install
// root on a free port, sends the requests (10,000 by default) from that many
// loopback clients at once (8 by default; good, short, silent, over-long,
// random and unregistered ones in turn) and reports requests per second, the
// time a client waits for its connection to be taken (median, 99th
// percentile, longest), the agent's descriptors and resident size before and
// after, and its zombie children. AGENT_BENCH_PROGRAM names another
// nevuagent to measure (an older build, for a before and after).
// agent_bench raw [MB]: fetches a collector file of that size (256 MB by
// default) as raw data over loopback and reports MB/s beside a plain copy
// of the same file to a loopback socket.
#include <dirent.h>
#include <sys/wait.h>
#include <unistd.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "agent_client.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace {

// Cuts the host name at its first dot: "node7.lab" gives "node7", and a name without a dot stays
// whole because find() then returns npos. One byte of the zeroed buffer is held back, so the
// string is terminated even when the name fills the rest.
std::string bench_host() {
    char name[256] = {};
    gethostname(name, sizeof name - 1);
    std::string host = name;
    return host.substr(0, host.find('.'));
}

// Returns the rest of the "key:" line with its leading blanks, which atoi skips for the callers
// that want a number. A process that has gone, or a key that is not there, gives an empty string.
std::string bench_status(int pid, const std::string &key) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(key + ":", 0) == 0) return line.substr(key.size() + 1);
    return {};
}

int bench_fds(int pid) {
    int n = 0;
    // Each entry adds one whatever exists() says, so a descriptor is counted even if its link
    // leads to no file.
    for (const auto &e : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd")) n += e.exists() || true;
    return n;
}

// Walks the process table and counts those whose parent is pid and whose state holds a Z. A
// process that ends between the listing and the read gives an empty PPid, which becomes 0 and
// matches no agent.
int bench_zombies(int pid) {
    int n = 0;
    for (const auto &e : fs::directory_iterator("/proc")) {
        const std::string name = e.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        const int child = std::atoi(name.c_str());
        if (std::atoi(bench_status(child, "PPid").c_str()) == pid &&
            bench_status(child, "State").find('Z') != std::string::npos)
            ++n;
    }
    return n;
}

// Runs a program to its end and returns its exit code, or 128 if a signal ended it. args[0] must
// be a path, since execv does not search PATH.
int bench_run(const std::vector<std::string> &args) {
    const pid_t pid = fork();
    if (pid == 0) {
        std::vector<char *> argv;
        for (const std::string &a : args) argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        // Reached only when execv fails. _exit keeps the child from flushing stdio buffers and
        // running exit handlers it inherited from the bench.
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

const char *bench_program() {
    const char *other = std::getenv("AGENT_BENCH_PROGRAM");
    return other && *other ? other : VANTREL_NEVUAGENT;
}

// A connection to the agent, timed: how long the connect waited.
struct BenchClient : vtest::AgentClient {
    // The connection has to exist before the base class is built, so a static function makes it
    // and hands over the descriptor.
    BenchClient(int port, std::vector<double> &waits, const std::string &from = "127.0.0.1")
        : vtest::AgentClient(bench_connect(port, from, waits)) {}

  private:
    // Times socket, bind and connect together, in milliseconds. Only a successful connect adds to
    // waits, so failed ones do not enter the percentiles.
    static vtest::AgentClient::Adopt bench_connect(int port, const std::string &from, std::vector<double> &waits) {
        const auto start = std::chrono::steady_clock::now();
        const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in local{}, remote{};
        local.sin_family = remote.sin_family = AF_INET;
        // Binding the local end picks the address the agent sees as its peer; the port stays 0, so
        // the kernel chooses one.
        inet_pton(AF_INET, from.c_str(), &local.sin_addr);
        inet_pton(AF_INET, "127.0.0.1", &remote.sin_addr);
        remote.sin_port = htons(static_cast<uint16_t>(port));
        if (bind(fd, reinterpret_cast<sockaddr *>(&local), sizeof local) != 0 ||
            connect(fd, reinterpret_cast<sockaddr *>(&remote), sizeof remote) != 0) {
            close(fd);
            return {-1};
        }
        waits.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        return {fd};
    }
};

// One request of the mix; true when the agent answered as it should.
bool bench_request(int port, int kind, std::mt19937 &random, std::vector<double> &waits) {
    using AgentClient = BenchClient;
    // The caller passes the request's number modulo 6, so 0 to 4 have cases of their own and 5
    // falls to the default. Kind 0 must bring exactly 8 bytes before the close, kinds 1 to 4
    // nothing at all.
    switch (kind) {
    case 0: {
        AgentClient c(port, waits);
        c.Send(vtest::AgentPacket(14));
        return c.ReadToClose().size() == 8;
    }
    case 1: {
        AgentClient c(port, waits);
        c.Send(vtest::AgentPacket(16).bytes().substr(0, 17));
        c.ShutdownSend();
        return c.ReadToClose().empty();
    }
    case 2: {
        AgentClient c(port, waits);
        c.ShutdownSend();
        return c.ReadToClose().empty();
    }
    case 3: {
        AgentClient c(port, waits);
        c.SendExtended("GET_AGENT_VERSION", "", 4000);
        return c.ReadToClose().empty();
    }
    case 4: {
        std::string junk(40, '\0');
        for (char &ch : junk) ch = static_cast<char>(random());
        // Overwrites the first two random bytes: a draw of 257 gives 100 + 57 = 157, and the
        // second byte is 0. The first is thus between 100 and 199.
        junk[0] = static_cast<char>(100 + random() % 100);
        junk[1] = 0;
        AgentClient c(port, waits);
        c.Send(junk);
        c.ShutdownSend();
        return c.ReadToClose().empty();
    }
    default: {
        AgentClient c(port, waits, "127.0.0.2");
        return c.Read(8).size() == 8;
    }
    }
}

}  // namespace

// What bench_start hands to its callers and bench_stop needs to clean up. A pid of -1 means the
// agent did not come up.
struct BenchAgent {
    std::string root;
    std::string host;
    int port = 0;
    int pid = -1;
};

// Builds the install root, writes the settings, runs the program and then learns the agent's pid
// from its lock file. The program must return once the agent is up, as bench_run waits for it to
// exit.
BenchAgent bench_start() {
    BenchAgent a;
    // A writable array, because mkdtemp replaces the X's in place.
    char pattern[] = "/tmp/agent-bench-XXXXXX";
    a.root = mkdtemp(pattern);
    for (const char *sub : {"bin", "settings", "tmp", "logs", "data"}) fs::create_directories(a.root + "/" + sub);
    // The db folder is linked, not copied. remove_all in bench_stop deletes the link without
    // following it, so the real folder stays.
    fs::create_directory_symlink(VANTREL_DB_DIR, a.root + "/db");
    a.host = bench_host();
    a.port = vtest::FreeLoopbackPort();
    // The stream is a temporary, closed at the end of the statement, so the settings are on file
    // before the agent starts.
    std::ofstream(a.root + "/settings/nevu_" + a.host + ".config")
        << "NEVUAGENT_PORT~" << a.port << "\nNEVUSERVER~127.0.0.1\n";
    // Set in the bench's own environment so that both the start and the later -stop run inherit
    // it.
    setenv("VANTREL_LIBRARY", a.root.c_str(), 1);
    if (bench_run({bench_program(), "-rootdir", a.root}) != 0) return a;
    std::ifstream lock(a.root + "/tmp/" + a.host + "_nevu.lock");
    std::string line;
    while (std::getline(lock, line))
        if (line.rfind("PID~", 0) == 0) a.pid = std::atoi(line.c_str() + 4);
    return a;
}

void bench_stop(const BenchAgent &a) {
    bench_run({bench_program(), "-rootdir", a.root, "-stop"});
    // Signal 0 only tests whether the process exists. The wait lasts at most 500 times 20 ms, 10
    // seconds, so that the root is normally removed after the agent has stopped using it.
    for (int i = 0; i < 500 && kill(a.pid, 0) == 0; ++i) usleep(20000);
    fs::remove_all(a.root);
}

// Reads and drops everything up to the connection's end; the byte count.
long long bench_drain(int fd) {
    std::vector<char> chunk(1 << 16);
    long long total = 0;
    for (;;) {
        const ssize_t n = recv(fd, chunk.data(), chunk.size(), 0);
        // 0 is the peer's orderly close and a negative value an error; both end the count with
        // what came so far.
        if (n <= 0) return total;
        total += n;
    }
}

int bench_raw(int megabytes) {
    BenchAgent a = bench_start();
    if (a.pid < 0) return 1;
    const std::string name = "wqhsx_bench_2012Feb21.zkd-1";
    const std::string path = a.root + "/data/" + name;
    {
        // The enclosing block closes the stream, so the whole file is written out before the agent
        // is asked for it.
        std::ofstream out(path, std::ios::binary);
        std::string mb(1 << 20, 'z');
        for (int i = 0; i < megabytes; ++i) out << mb;
    }
    // Widened before the shift, as 2048 MB would already overflow an int. 256 MB gives 268,435,456
    // bytes.
    const long long size = static_cast<long long>(megabytes) << 20;
    auto start = std::chrono::steady_clock::now();
    // The clock is already running, so the raw figure includes the connect and the request, as the
    // plain copy's does.
    vtest::AgentClient client(a.port);
    client.Send(vtest::AgentPacket(8).Put16(2, static_cast<int>(name.size())).bytes() + name);
    const long long got = bench_drain(client.fd());
    const double raw_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    // The same file copied plainly to a loopback socket.
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // Port 0 lets the kernel choose; getsockname then puts the chosen port into address, which the
    // connect below uses. Listening before the thread starts means the connect can queue even if
    // accept has not run yet.
    bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address);
    listen(listener, 1);
    getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length);
    start = std::chrono::steady_clock::now();
    std::thread sender([&] {
        const int conn = accept(listener, nullptr, nullptr);
        const int file = open(path.c_str(), O_RDONLY);
        std::vector<char> chunk(1 << 16);
        ssize_t n = 0;
        while ((n = read(file, chunk.data(), chunk.size())) > 0) send(conn, chunk.data(), static_cast<size_t>(n), 0);
        close(file);
        // This close is what ends bench_drain on the other side; without it the join would never
        // be reached.
        close(conn);
    });
    const int plain = socket(AF_INET, SOCK_STREAM, 0);
    connect(plain, reinterpret_cast<sockaddr *>(&address), sizeof address);
    const long long copied = bench_drain(plain);
    sender.join();
    const double plain_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    close(plain);
    close(listener);
    std::printf("file                %d MB\n", megabytes);
    std::printf("raw data            %.2f s, %.0f MB/s (%lld bytes with headers)\n", raw_s, megabytes / raw_s, got);
    std::printf("plain socket copy   %.2f s, %.0f MB/s (%lld bytes)\n", plain_s, megabytes / plain_s, copied);
    bench_stop(a);
    // Only the agent's transfer decides the exit code. The 27-character name and twice 10 bytes
    // come on top of the data: 256 MB must arrive as 268,435,503 bytes.
    return got == size + 10 + static_cast<long long>(name.size()) + 10 ? 0 : 1;
}

// Takes the vector by value, so sorting leaves the caller's order alone. The rank is rounded to
// the nearest: for 10,000 values, 0.99 * 9999 + 0.5 is 9899.51, so index 9899. No values give 0.
double bench_percentile(std::vector<double> values, double share) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const auto at = static_cast<std::size_t>(share * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(at, values.size() - 1)];
}

int main(int argc, char **argv) {
    if (argc > 1 && std::string(argv[1]) == "raw") return bench_raw(argc > 2 ? std::atoi(argv[2]) : 256);
    const int requests = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int client_count = argc > 2 ? std::max(1, std::atoi(argv[2])) : 8;
    const BenchAgent agent = bench_start();
    if (agent.pid < 0) {
        std::fprintf(stderr, "agent_bench: nevuagent did not start\n");
        return 1;
    }
    const int pid = agent.pid;
    const int port = agent.port;
    const int fds_before = bench_fds(pid);
    const std::string rss_before = bench_status(pid, "VmRSS");
    // next deals out request numbers, each to one thread, so the mix stays even however fast the
    // threads are: 10,000 requests give kinds 0 to 3 1,667 turns and kinds 4 and 5 1,666.
    std::atomic<int> next{0}, wrong{0};
    // Sized before the threads start and never resized, so each thread appends to its own inner
    // vector without a lock.
    std::vector<std::vector<double>> waits(static_cast<std::size_t>(client_count));
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> clients;
    for (int t = 0; t < client_count; ++t)
        clients.emplace_back([&, t] {
            // A fixed seed per thread repeats the same random sequence in every run.
            std::mt19937 random(1661 + t);
            for (int i = next++; i < requests; i = next++)
                if (!bench_request(port, i % 6, random, waits[static_cast<std::size_t>(t)])) ++wrong;
        });
    for (auto &c : clients) c.join();
    // Taken right after the joins, so the wait for the last children does not lower the rate.
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::vector<double> all;
    for (const auto &w : waits) all.insert(all.end(), w.begin(), w.end());
    // Let the last children end before counting.
    for (int i = 0; i < 100 && bench_zombies(pid) > 0; ++i) usleep(20000);
    std::printf("clients             %d\n", client_count);
    std::printf("requests            %d (%d answered wrongly)\n", requests, wrong.load());
    std::printf("seconds             %.2f\n", seconds);
    std::printf("requests per second %.0f\n", requests / seconds);
    std::printf("connect wait (ms)   median %.2f, 99th percentile %.2f, longest %.0f\n", bench_percentile(all, 0.5),
                bench_percentile(all, 0.99), bench_percentile(all, 1.0));
    std::printf("descriptors         %d before, %d after\n", fds_before, bench_fds(pid));
    std::printf("resident size       %s before, %s after\n", rss_before.c_str(), bench_status(pid, "VmRSS").c_str());
    std::printf("zombie children     %d\n", bench_zombies(pid));
    // Must come after the figures above, which read the live agent's /proc entries.
    bench_stop(agent);
    return wrong.load() == 0 ? 0 : 1;
}
