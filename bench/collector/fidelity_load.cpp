// fidelity_load: a load of known shape for the fidelity run
// (bench/collector/fidelity_run.sh). Users of two classes run transactions
// back to back for a number of seconds, each transaction a child process of
// its user: the CPU class burns a fixed CPU time, the I/O class makes a fixed
// number of 64 KiB reads past the page cache (O_DIRECT) of a file, each at a
// place of its own. The load keeps its own accounts and prints them per
// class: transactions, their rate, their mean lifetime (from the fork to
// the reaping, as the machine made and ended them), the CPU seconds and the
// reads they used, and the mean life of the process itself, as the kernel
// times it: from its creation (the fork's return to its user, or its own
// first step if that came first) to its last step, without the user's
// making and reaping of it.
//
//   fidelity_load SECONDS FILE CPU_USERS CPU_MS IO_USERS IO_READS [NAME]
//
// With FIDELITY_LOG=PREFIX each user also writes every transaction to
// PREFIX.PID, a line each: the class ("cpu" or "io"), the time it was reaped
// (CLOCK_REALTIME, milliseconds), its lifetime from the fork to the reaping
// and the process's own life (seconds): the accounts of any window of the run.
//
// The transactions run under the names NAMEc (CPU class) and NAMEi (I/O
// class), the users under NAMEu; NAME is "vtf" unless given.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kReadSize = 64 * 1024;

double Clock(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// The process takes `name` as its program name and its whole argument list.
void Rename(char **argv, const std::string &name) {
    char *begin = argv[0];
    char *end = begin;
    for (char **a = argv; *a; ++a) end = *a + std::strlen(*a);
    if (end > begin + name.size()) {
        std::memset(begin, 0, static_cast<std::size_t>(end - begin));
        std::memcpy(begin, name.data(), name.size());
    }
    prctl(PR_SET_NAME, name.c_str(), 0, 0, 0);
}

// The process's first and last steps (CLOCK_MONOTONIC), in a page shared
// with its user.
struct Life {
    double first = 0, last = 0;
};

[[noreturn]] void Transaction(char **argv, const std::string &name, double cpu_seconds, int reads,
                              const std::string &file, unsigned seed, Life *life) {
    life->first = Clock(CLOCK_MONOTONIC);
    Rename(argv, name);
    volatile double sink = 0;
    while (Clock(CLOCK_PROCESS_CPUTIME_ID) < cpu_seconds)
        for (int k = 0; k < 100000; ++k) sink = sink + k * 0.5;
    if (reads > 0) {
        const int fd = open(file.c_str(), O_RDONLY | O_DIRECT);
        void *buffer = nullptr;
        struct stat st {};
        if (fd < 0 || fstat(fd, &st) != 0 || posix_memalign(&buffer, 4096, kReadSize) != 0) _exit(2);
        const long chunks = std::max<long>(1, static_cast<long>(st.st_size / static_cast<off_t>(kReadSize)));
        for (int i = 0; i < reads; ++i) {
            seed = seed * 1103515245u + 12345u;
            const off_t at = static_cast<off_t>((seed >> 8) % static_cast<unsigned>(chunks)) * static_cast<off_t>(kReadSize);
            if (pread(fd, buffer, kReadSize, at) != static_cast<ssize_t>(kReadSize)) _exit(3);
        }
    }
    life->last = Clock(CLOCK_MONOTONIC);
    _exit(0);
}

struct Totals {
    long transactions = 0, failed = 0;
    double lived = 0, cpu = 0, reads = 0, own = 0;
};

// One user: transactions back to back until `until` (monotonic); its totals
// go to `out` at the end.
[[noreturn]] void User(char **argv, const std::string &name, double until, double cpu_seconds, int reads,
                       const std::string &file, int out, unsigned seed) {
    Rename(argv, name + "u");
    Totals t;
    void *page = mmap(nullptr, sizeof(Life), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (page == MAP_FAILED) _exit(1);
    auto *life = static_cast<Life *>(page);
    FILE *log = nullptr;
    if (const char *prefix = std::getenv("FIDELITY_LOG"))
        log = std::fopen((std::string(prefix) + "." + std::to_string(getpid())).c_str(), "w");
    while (Clock(CLOCK_MONOTONIC) < until) {
        const double began = Clock(CLOCK_MONOTONIC);
        ++seed;
        *life = Life{};
        const pid_t child = fork();
        if (child == 0)
            Transaction(argv, name + (reads > 0 ? "i" : "c"), cpu_seconds, reads, file, seed * 7919u, life);
        const double forked = Clock(CLOCK_MONOTONIC);
        if (child < 0) break;
        int status = 0;
        rusage used{};
        if (wait4(child, &status, 0, &used) != child) break;
        const double ended = Clock(CLOCK_MONOTONIC);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            ++t.failed;
            continue;
        }
        ++t.transactions;
        t.lived += ended - began;
        const double own = life->last - std::min(forked, life->first);
        t.own += own;
        if (log)
            std::fprintf(log, "%s %.3f %.6f %.6f\n", reads > 0 ? "io" : "cpu", Clock(CLOCK_REALTIME) * 1000.0,
                         ended - began, own);
        t.cpu += static_cast<double>(used.ru_utime.tv_sec + used.ru_stime.tv_sec) +
                 static_cast<double>(used.ru_utime.tv_usec + used.ru_stime.tv_usec) / 1e6;
        t.reads += reads;
    }
    if (log && std::fclose(log) != 0) _exit(1);
    const ssize_t written = write(out, &t, sizeof t);
    _exit(written == static_cast<ssize_t>(sizeof t) ? 0 : 1);
}

}  // namespace

int main(int argc, char **argv) {
    if (argc < 7) {
        std::fprintf(stderr, "usage: fidelity_load SECONDS FILE CPU_USERS CPU_MS IO_USERS IO_READS [NAME]\n");
        return 2;
    }
    const double seconds = std::atof(argv[1]);
    const std::string file = argv[2];
    const int cpu_users = std::atoi(argv[3]), io_users = std::atoi(argv[5]);
    const double cpu_seconds = std::atof(argv[4]) / 1000.0;
    const int io_reads = std::atoi(argv[6]);
    const std::string name = argc > 7 ? argv[7] : "vtf";
    struct Class {
        const char *what;
        int users;
        double cpu;
        int reads;
        int pipe[2];
        std::vector<pid_t> pids;
    } classes[] = {{"cpu", cpu_users, cpu_seconds, 0, {-1, -1}, {}},
                   {"io", io_users, 0.0, io_reads, {-1, -1}, {}}};
    const double began = Clock(CLOCK_MONOTONIC);
    const double until = began + seconds;
    unsigned seed = static_cast<unsigned>(getpid());
    for (Class &c : classes) {
        if (pipe(c.pipe) != 0) return 1;
        for (int u = 0; u < c.users; ++u) {
            seed += 104729u;
            const pid_t user = fork();
            if (user == 0) User(argv, name, until, c.cpu, c.reads, file, c.pipe[1], seed);
            if (user > 0) c.pids.push_back(user);
        }
        close(c.pipe[1]);
    }
    int status = 0;
    for (Class &c : classes) {
        for (const pid_t user : c.pids) waitpid(user, nullptr, 0);
        Totals sum;
        for (Totals t; read(c.pipe[0], &t, sizeof t) == sizeof t;) {
            sum.transactions += t.transactions;
            sum.failed += t.failed;
            sum.lived += t.lived;
            sum.cpu += t.cpu;
            sum.reads += t.reads;
            sum.own += t.own;
        }
        close(c.pipe[0]);
        if (sum.failed > 0) status = 1;
        const double elapsed = Clock(CLOCK_MONOTONIC) - began;
        std::printf("class %s users %d transactions %ld failed %ld seconds %.3f throughput %.4f lifetime %.5f "
                    "cpu %.3f reads %.0f own %.5f\n",
                    c.what, c.users, sum.transactions, sum.failed, elapsed,
                    elapsed > 0 ? static_cast<double>(sum.transactions) / elapsed : 0.0,
                    sum.transactions > 0 ? sum.lived / static_cast<double>(sum.transactions) : 0.0, sum.cpu,
                    sum.reads, sum.transactions > 0 ? sum.own / static_cast<double>(sum.transactions) : 0.0);
    }
    return status;
}
