// analyzer_bench: times the analyzer's reduction of one collector file into
// a MERG file, beside two yardsticks from the same run: reading the same file
// from the page cache in 256 KiB blocks within this program, and `cat` of the
// file to /dev/null, a program started and timed as the analyzer is (its
// start, its reads and its writes). All are timed in CPU seconds (user and
// system) as well as on the wall clock, since on a shared, loaded machine
// the wall clock counts the time spent waiting for a processor.
//
//   analyzer_bench <tezo_rivovav> <collector file> <begin> <end> <merg> [runs]
//
// Each run reads the file once, runs cat on it, then runs tezo_rivovav
// -zkdunix <file> -begin <begin> -end <end> -merg <merg>. Prints every run,
// then the best and the mean of each, the file size and the ratios of the
// best times.
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Times {
    double cpu = 0.0;    // user + system seconds
    double wall = 0.0;
};

double CpuOf(const rusage &u) {
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           1e-6 * static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec);
}

double WallNow() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Reads the whole file; false when it cannot.
bool ReadFile(const char *path, Times &t) {
    rusage before{}, after{};
    getrusage(RUSAGE_SELF, &before);
    const double start = WallNow();
    const int fd = open(path, O_RDONLY);
    if (fd < 0) return false;
    std::vector<char> block(256 * 1024);
    ssize_t n = 0;
    while ((n = read(fd, block.data(), block.size())) > 0) {
    }
    close(fd);
    t.wall = WallNow() - start;
    getrusage(RUSAGE_SELF, &after);
    t.cpu = CpuOf(after) - CpuOf(before);
    return n == 0;
}

// Runs the program with its arguments (found on PATH when `search`), its
// output to /dev/null; false unless it exits 0.
bool RunProgram(const std::vector<std::string> &argv, Times &t, bool search = false) {
    std::vector<char *> args;
    for (const std::string &a : argv) args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);
    const double start = WallNow();
    const pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0) dup2(null, STDOUT_FILENO);
        if (search) execvp(args[0], args.data());
        else execv(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) return false;
    t.wall = WallNow() - start;
    t.cpu = CpuOf(usage);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void Summary(const char *name, const std::vector<Times> &runs, Times &best) {
    Times mean;
    best = runs.front();
    for (const Times &t : runs) {
        mean.cpu += t.cpu / static_cast<double>(runs.size());
        mean.wall += t.wall / static_cast<double>(runs.size());
        best.cpu = std::min(best.cpu, t.cpu);
        best.wall = std::min(best.wall, t.wall);
    }
    std::printf("%-22s cpu best %8.4f s mean %8.4f s   wall best %8.4f s mean %8.4f s\n", name, best.cpu, mean.cpu,
                best.wall, mean.wall);
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 6 && argc != 7) {
        std::fprintf(stderr, "usage: analyzer_bench <tezo_rivovav> <collector file> <begin> <end> <merg> [runs]\n");
        return 2;
    }
    const int count = argc == 7 ? std::atoi(argv[6]) : 5;
    if (count < 1) {
        std::fprintf(stderr, "analyzer_bench: runs must be 1 or more\n");
        return 2;
    }
    struct stat st{};
    if (stat(argv[2], &st) != 0) {
        std::perror(argv[2]);
        return 1;
    }
    const double mb = static_cast<double>(st.st_size) / 1e6;
    const std::vector<std::string> run = {argv[1], "-zkdunix", argv[2], "-begin", argv[3], "-end", argv[4],
                                          "-merg", argv[5]};
    const std::vector<std::string> cat = {"cat", argv[2]};
    std::vector<Times> reads, cats, reductions;
    Times warm;
    if (!ReadFile(argv[2], warm)) {
        std::fprintf(stderr, "analyzer_bench: cannot read %s\n", argv[2]);
        return 1;
    }
    for (int i = 0; i < count; ++i) {
        Times r, c, a;
        if (!ReadFile(argv[2], r)) return 1;
        if (!RunProgram(cat, c, true)) {
            std::fprintf(stderr, "analyzer_bench: cat %s failed\n", argv[2]);
            return 1;
        }
        if (!RunProgram(run, a)) {
            std::fprintf(stderr, "analyzer_bench: %s failed\n", argv[1]);
            return 1;
        }
        std::printf("run %2d: read cpu %.4f s wall %.4f s   cat cpu %.4f s wall %.4f s   analyzer cpu %.4f s wall %.4f s\n",
                    i + 1, r.cpu, r.wall, c.cpu, c.wall, a.cpu, a.wall);
        reads.push_back(r);
        cats.push_back(c);
        reductions.push_back(a);
    }
    Times read_best, cat_best, run_best;
    Summary("page-cache read", reads, read_best);
    Summary("cat", cats, cat_best);
    Summary("tezo_rivovav -merg", reductions, run_best);
    std::printf("file %.1f MB: analyzer %.0f MB/s, read %.0f MB/s (best CPU times); analyzer / read %.1f\n", mb,
                run_best.cpu > 0 ? mb / run_best.cpu : 0.0, read_best.cpu > 0 ? mb / read_best.cpu : 0.0,
                read_best.cpu > 0 ? run_best.cpu / read_best.cpu : 0.0);
    std::printf("analyzer / cat %.1f (best CPU times; cat %.4f s)\n", cat_best.cpu > 0 ? run_best.cpu / cat_best.cpu : 0.0,
                cat_best.cpu);
    return 0;
}
