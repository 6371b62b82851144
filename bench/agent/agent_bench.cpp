// agent_bench [requests]: starts nevuagent in a temporary install root on a
// free port, sends the requests (10,000 by default) from 8 loopback
// clients (good, short, silent, over-long, random and unregistered ones in
// turn) and reports requests per second, the agent's descriptors and
// resident size before and after, and its zombie children.
#include <dirent.h>
#include <sys/wait.h>
#include <unistd.h>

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

namespace fs = std::filesystem;

namespace {

std::string bench_host() {
    char name[256] = {};
    gethostname(name, sizeof name - 1);
    std::string host = name;
    return host.substr(0, host.find('.'));
}

std::string bench_status(int pid, const std::string &key) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(key + ":", 0) == 0) return line.substr(key.size() + 1);
    return {};
}

int bench_fds(int pid) {
    int n = 0;
    for (const auto &e : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd")) n += e.exists() || true;
    return n;
}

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

int bench_run(const std::vector<std::string> &args) {
    const pid_t pid = fork();
    if (pid == 0) {
        std::vector<char *> argv;
        for (const std::string &a : args) argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

// One request of the mix; true when the agent answered as it should.
bool bench_request(int port, int kind, std::mt19937 &random) {
    using vtest::AgentClient;
    switch (kind) {
    case 0: {
        AgentClient c(port);
        c.Send(vtest::AgentPacket(14));
        return c.ReadToClose().size() == 8;
    }
    case 1: {
        AgentClient c(port);
        c.Send(vtest::AgentPacket(16).bytes().substr(0, 17));
        c.ShutdownSend();
        return c.ReadToClose().empty();
    }
    case 2: {
        AgentClient c(port);
        c.ShutdownSend();
        return c.ReadToClose().empty();
    }
    case 3: {
        AgentClient c(port);
        c.SendExtended("GET_AGENT_VERSION", "", 4000);
        return c.ReadToClose().empty();
    }
    case 4: {
        std::string junk(40, '\0');
        for (char &ch : junk) ch = static_cast<char>(random());
        junk[0] = static_cast<char>(100 + random() % 100);
        junk[1] = 0;
        AgentClient c(port);
        c.Send(junk);
        c.ShutdownSend();
        return c.ReadToClose().empty();
    }
    default: {
        AgentClient c(port, "127.0.0.2");
        return c.Read(8).size() == 8;
    }
    }
}

}  // namespace

int main(int argc, char **argv) {
    const int requests = argc > 1 ? std::atoi(argv[1]) : 10000;
    char pattern[] = "/tmp/agent-bench-XXXXXX";
    const std::string root = mkdtemp(pattern);
    for (const char *sub : {"bin", "settings", "tmp", "logs", "data"}) fs::create_directories(root + "/" + sub);
    fs::create_directory_symlink(VANTREL_DB_DIR, root + "/db");
    const std::string host = bench_host();
    const int port = vtest::FreePort();
    std::ofstream(root + "/settings/nevu_" + host + ".config")
        << "NEVUAGENT_PORT~" << port << "\nNEVUSERVER~127.0.0.1\n";
    setenv("VANTREL_LIBRARY", root.c_str(), 1);
    if (bench_run({VANTREL_NEVUAGENT, "-rootdir", root}) != 0) {
        std::fprintf(stderr, "agent_bench: nevuagent did not start\n");
        return 1;
    }
    std::ifstream lock(root + "/tmp/" + host + "_nevu.lock");
    std::string line;
    int pid = -1;
    while (std::getline(lock, line))
        if (line.rfind("PID~", 0) == 0) pid = std::atoi(line.c_str() + 4);

    const int fds_before = bench_fds(pid);
    const std::string rss_before = bench_status(pid, "VmRSS");
    std::atomic<int> next{0}, wrong{0};
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> clients;
    for (int t = 0; t < 8; ++t)
        clients.emplace_back([&, t] {
            std::mt19937 random(1661 + t);
            for (int i = next++; i < requests; i = next++)
                if (!bench_request(port, i % 6, random)) ++wrong;
        });
    for (auto &c : clients) c.join();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Let the last children end before counting.
    for (int i = 0; i < 100 && bench_zombies(pid) > 0; ++i) usleep(20000);
    std::printf("requests            %d (%d answered wrongly)\n", requests, wrong.load());
    std::printf("seconds             %.2f\n", seconds);
    std::printf("requests per second %.0f\n", requests / seconds);
    std::printf("descriptors         %d before, %d after\n", fds_before, bench_fds(pid));
    std::printf("resident size       %s before, %s after\n", rss_before.c_str(), bench_status(pid, "VmRSS").c_str());
    std::printf("zombie children     %d\n", bench_zombies(pid));
    bench_run({VANTREL_NEVUAGENT, "-rootdir", root, "-stop"});
    for (int i = 0; i < 500 && kill(pid, 0) == 0; ++i) usleep(20000);
    fs::remove_all(root);
    return wrong.load() == 0 ? 0 : 1;
}
