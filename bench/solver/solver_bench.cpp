// Times the solution of generated closed networks of growing size (classes x
// centres x population per class) and reports the time of one solution and
// of one core iteration; then checks the solver's accuracy against exact MVA
// on networks small enough to solve exactly.
//
//   solver_bench                 the full table
//   solver_bench --smoke         one tiny network (for CI)
//   solver_bench C E N ...       the given sizes (classes, centres, population)
//   solver_bench --ladder F ...  the console command files F (the ladder
//                                networks of bench/solver/networks), timing
//                                CsTransform in process (CPU time), beside a
//                                plain Bard-Schweitzer pass on the same chains
//   solver_bench --table F       every class's throughput and response time
//                                of F's solution, to 17 digits
//   solver_bench --multiserver   the multi-processor grid against exact MVA
//                                with load-dependent servers: every case,
//                                and the worst errors per server count
//   solver_bench --small-nodes [all]  2 to 4 processors with one or two
//                                batch streams against exact MVA: the worst
//                                errors per server count and batch streams
//                                (every case with `all`)
//   solver_bench --narrow ...    any of the above with the core's loops kept
//                                to SSE2 where the processor has AVX2
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <random>
#include <vector>

#include "cs_solver.h"
#include "exact_mva.h"
#include "multiserver_grid.h"

namespace {

struct Size {
    int classes, centres, population;
};

struct GenClass {
    double population;
    std::vector<double> visits, service;   // centre 1 first
};
struct GenNet {
    std::vector<int> type, disc;
    std::vector<GenClass> classes;
};

// Centre 1 the terminal (think time), then mostly FCFS queues with a few
// delays and one priority queue; every class visits most centres.
GenNet Generate(const Size &size, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    GenNet net;
    for (int j = 1; j <= size.centres; ++j) {
        const double r = unit(rng);
        net.type.push_back(j == 1 || (j > 2 && r < 0.15) ? CS_DELAY : CS_LI);
        net.disc.push_back(j == 2 ? CS_PRIORITY : CS_FCFS);
    }
    for (int k = 0; k < size.classes; ++k) {
        GenClass c;
        c.population = size.population;
        for (int j = 1; j <= size.centres; ++j) {
            const bool visits = j == 1 || unit(rng) < 0.8;
            c.visits.push_back(visits ? 0.5 + 2.5 * unit(rng) : 0.0);
            c.service.push_back(j == 1 ? 1000.0 + 4000.0 * unit(rng) : 0.1 + 2.0 * unit(rng));
        }
        net.classes.push_back(c);
    }
    return net;
}

void Load(const GenNet &net) {
    CsSolverReset();
    ncenter = static_cast<int>(net.type.size());
    nmodelclass = nchain = nclosed = static_cast<int>(net.classes.size());
    CsModelAlloc(ncenter, nmodelclass, nchain, 0, 0, 0);
    CsRaiseHighWaterMarks();
    ch_mem.Grow(nmodelclass + 1);
    for (int j = 1; j <= ncenter; ++j) {
        center_type[j] = net.type[j - 1];
        qdisc[j] = net.disc[j - 1];
        nproc[j] = 1;
    }
    for (int k = 1; k <= nmodelclass; ++k) {
        const GenClass &c = net.classes[k - 1];
        cl_type[k] = CS_CLOSED;
        cl_mpl[k] = c.population;
        cl_pri[k] = k % 3;
        tfreq[k] = 1.0;
        ch_mem[k] = k;
        for (int j = 1; j <= ncenter; ++j) {
            cl_visits[j][k] = c.visits[j - 1];
            cl_services[j][k] = c.service[j - 1];
            cl_serial[j][k] = 1.0;
        }
    }
}

CsConvergence Solve() { return CsTransform(nullptr, nmodelclass, nchain, nclosed, ncenter); }

void TimeSize(const Size &size, double min_seconds) {
    const GenNet net = Generate(size, 1000u + size.classes * 31u + size.centres * 7u + size.population);
    Load(net);
    using Clock = std::chrono::steady_clock;
    int runs = 0;
    CsSolverStats total{};
    double seconds = 0.0, best = 0.0;
    do {
        cs_solver_stats = CsSolverStats{};
        const auto start = Clock::now();
        Solve();
        const double once = std::chrono::duration<double>(Clock::now() - start).count();
        seconds += once;
        best = runs == 0 ? once : std::min(best, once);
        total.core_calls += cs_solver_stats.core_calls;
        total.core_iterations += cs_solver_stats.core_iterations;
        ++runs;
    } while (seconds < min_seconds);
    double x = 0.0;
    for (int k = 1; k <= nmodelclass; ++k) x += cl_tpt[0][k];
    const double mean = seconds / runs;
    const double iterations = static_cast<double>(total.core_iterations) / runs;
    std::printf("%7d %7d %7d %6ld %9.0f %6d %11.3f %11.3f %11.3f %12.5f\n", size.classes, size.centres,
                size.population, total.core_calls / runs, iterations, runs, mean * 1e3, best * 1e3,
                iterations > 0 ? best / iterations * 1e6 : 0.0, x * 1000.0);
    std::fflush(stdout);
}

double RelErr(double got, double want) { return want != 0.0 ? std::fabs(got - want) / std::fabs(want) : std::fabs(got); }

// The generated network in the exact solver's terms (centre 1 as think time).
exact::Network ToExact(const GenNet &net) {
    exact::Network e;
    for (std::size_t j = 1; j < net.type.size(); ++j) e.delay.push_back(net.type[j] == CS_DELAY);
    for (const GenClass &c : net.classes) {
        std::vector<double> d;
        for (std::size_t j = 1; j < net.type.size(); ++j) d.push_back(c.visits[j] * c.service[j]);
        e.population.push_back(static_cast<int>(c.population));
        e.think.push_back(c.visits[0] * c.service[0]);
        e.demand.push_back(d);
    }
    return e;
}

void Accuracy(int networks) {
    std::printf("\nAccuracy against exact MVA (relative errors; queue errors per customer of the class)\n");
    std::printf("%7s %7s %7s %9s %11s %11s %11s %11s %11s\n", "classes", "centres", "pop", "networks", "X max",
                "X mean", "R max", "R mean", "Q max");
    const Size sizes[] = {{1, 4, 10}, {1, 6, 50}, {2, 4, 8}, {2, 6, 12}, {3, 5, 6}, {4, 5, 4}};
    for (const Size &size : sizes) {
        double x_max = 0, x_sum = 0, r_max = 0, r_sum = 0, q_max = 0;
        int n = 0;
        for (int i = 0; i < networks; ++i) {
            GenNet net = Generate(size, 77u + 13u * i + size.classes * 1000u + size.centres * 100u);
            for (auto &c : net.classes) c.service[0] = c.service[0] / 50.0;   // heavier load on the queues
            for (int j = 0; j < size.centres; ++j) net.disc[j] = CS_FCFS;
            const exact::Result e = exact::Solve(ToExact(net));
            Load(net);
            Solve();
            for (int k = 1; k <= nmodelclass; ++k) {
                const double ex = RelErr(cl_tpt[0][k], e.throughput[k - 1]);
                const double er = RelErr(cl_rt[k], e.response[k - 1]);
                x_max = std::max(x_max, ex);
                r_max = std::max(r_max, er);
                x_sum += ex;
                r_sum += er;
                ++n;
                for (int j = 2; j <= ncenter; ++j)
                    q_max = std::max(q_max, std::fabs(cl_qlen[j][k] - e.queue[k - 1][j - 2]) / cl_mpl[k]);
            }
        }
        std::printf("%7d %7d %7d %9d %10.3f%% %10.3f%% %10.3f%% %10.3f%% %10.3f%%\n", size.classes, size.centres,
                    size.population, networks, 100 * x_max, 100 * x_sum / n, 100 * r_max, 100 * r_sum / n,
                    100 * q_max);
    }

    // Chandy and Neuse's example: exact 2.773, Linearizer about 2.769.
    GenNet cn;
    cn.type = {CS_DELAY, CS_DELAY, CS_LI};
    cn.disc = {CS_FCFS, CS_FCFS, CS_FCFS};
    cn.classes = {{8.0, {0, 1, 1}, {0, 8, 1}}, {1.0, {0, 0, 1}, {0, 0, 1}}};
    const exact::Result e = exact::Solve(ToExact(cn));
    Load(cn);
    Solve();
    std::printf("\nChandy-Neuse example, class 1 queue at the FCFS centre: exact %.4f, solver %.4f\n", e.queue[0][1],
                cl_qlen[3][1]);
}

// Reads a console command file into the solver's arrays; false when it
// cannot be read.
bool LoadCommandFile(const char *path) {
    CsSolverReset();
    CsQnsResetState();
    FILE *quiet = std::fopen("/dev/null", "w");
    CsQnsSetStreams(nullptr, quiet);
    const int read = CsQnsReadFile(path);
    CsQnsSetStreams(nullptr, nullptr);
    if (quiet) std::fclose(quiet);
    if (read != 1) {
        std::fprintf(stderr, "solver_bench: cannot read %s\n", path);
        return false;
    }
    CsQnsPrepareSolution();
    return true;
}

// CPU seconds of this thread: on a shared, loaded machine the wall clock
// counts the time the benchmark waits for a processor.
double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// The yardstick: a plain Bard-Schweitzer approximation of the same chains
// (one pass at the full population, no deviations), written as the method
// reads, divisions and all, stopping at the Linearizer's full-population
// tolerance. Answers its iterations.
long BardSchweitzer(int ncl, int ncen) {
    const auto at = [ncl](int j, int k) { return static_cast<std::size_t>(j) * (ncl + 1) + k; };
    std::vector<double> q(at(ncen + 1, 0), 0.0), w(q.size(), 0.0), r(ncl + 1, 0.0);
    double population = 0.0;
    for (int k = 1; k <= ncl; ++k) population += ch_mpl[k];
    const double tolerance = 1.0 / (4000.0 + 16.0 * population);
    for (int j = 1; j <= ncen; ++j)
        for (int k = 1; k <= ncl; ++k) q[at(j, k)] = ch_mpl[k] / ncen;
    long iterations = 0;
    double change = 1.0;
    while (change > tolerance && iterations < 1000) {
        ++iterations;
        for (int k = 1; k <= ncl; ++k) {
            r[k] = 0.0;
            for (int j = 1; j <= ncen; ++j) {
                double seen = 0.0;
                for (int l = 1; l <= ncl; ++l)
                    seen += l == k ? q[at(j, l)] * (ch_mpl[l] - 1.0) / ch_mpl[l] : q[at(j, l)];
                w[at(j, k)] = center_type[j] == CS_DELAY ? ch_services[j][k] : ch_services[j][k] * (1.0 + seen);
                r[k] += ch_visits[j][k] * w[at(j, k)];
            }
        }
        change = 0.0;
        for (int j = 1; j <= ncen; ++j)
            for (int k = 1; k <= ncl; ++k) {
                const double fresh = ch_mpl[k] * ch_visits[j][k] * w[at(j, k)] / r[k];
                change = std::max(change, std::fabs(fresh - q[at(j, k)]) / ch_mpl[k]);
                q[at(j, k)] = fresh;
            }
    }
    return iterations;
}

// Times (CPU of this thread) `work` again and again for `min_seconds`:
// the mean and the best of one run.
template <typename Work>
void TimeRuns(double min_seconds, Work work, double &mean, double &best, int &runs) {
    double seconds = 0.0;
    runs = 0;
    best = 0.0;
    do {
        const double start = ThreadSeconds();
        work();
        const double once = ThreadSeconds() - start;
        seconds += once;
        best = runs == 0 ? once : std::min(best, once);
        ++runs;
    } while (seconds < min_seconds);
    mean = seconds / runs;
}

// Times the solution of the network of a command file, and beside it the
// yardstick on the same chains in the same run.
bool TimeCommandFile(const char *path, double min_seconds) {
    if (!LoadCommandFile(path)) return false;
    int runs = 0, yard_runs = 0;
    double mean = 0.0, best = 0.0, yard_mean = 0.0, yard_best = 0.0;
    CsConvergence solved;
    TimeRuns(
        min_seconds,
        [&] {
            cs_solver_stats = CsSolverStats{};
            solved = Solve();
        },
        mean, best, runs);
    long yard_iterations = 0;
    TimeRuns(min_seconds / 2, [&] { yard_iterations = BardSchweitzer(nclosed, ncenter); }, yard_mean, yard_best,
             yard_runs);
    long population = 0;
    for (int k = 1; k <= nmodelclass; ++k) population = std::max(population, static_cast<long>(cl_mpl[k]));
    const char *slash = std::strrchr(path, '/');
    std::printf("%-24s %7d %7d %7ld %9ld %4s %6d %11.3f %11.3f %11.3f %9ld %11.3f %11.3f %7.2f\n",
                slash ? slash + 1 : path, nmodelclass, ncenter, population, solved.iterations,
                solved.converged ? "yes" : "NO", runs, mean * 1e3, best * 1e3,
                solved.iterations > 0 ? best / solved.iterations * 1e6 : 0.0, yard_iterations, yard_mean * 1e3,
                yard_best * 1e3, yard_best > 0.0 ? best / yard_best : 0.0);
    std::fflush(stdout);
    return true;
}

// The solution of a command file, class by class, for the stored table.
bool TableOfCommandFile(const char *path) {
    if (!LoadCommandFile(path)) return false;
    const CsConvergence solved = Solve();
    std::printf("iterations %ld\n", solved.iterations);
    for (int k = 1; k <= nmodelclass; ++k) std::printf("%d %.17g %.17g\n", k, cl_tpt[0][k], cl_rt[k]);
    return true;
}

// The grid of multi-processor nodes (tests/solver/multiserver_grid.h), each
// case against exact MVA: the case, the exact processor utilisation, and the
// worst class's errors; then the worst per server count over the cases whose
// exact utilisation lies from 10 % to 99 %.
void MultiServerGrid() {
    std::printf("%7s %7s %7s %8s %9s %10s %10s %5s\n", "servers", "classes", "think", "exact U", "X err %",
                "U err pts", "R err %", "core its");
    std::map<int, solver_test::GridError> worst;
    for (const solver_test::GridCase &g : solver_test::MultiServerGrid()) {
        cs_solver_stats = CsSolverStats{};
        const solver_test::GridError e = solver_test::SolveAgainstExact(g.net);
        std::printf("%7d %7d %7.2f %8.4f %9.3f %10.3f %10.3f %5ld\n", g.servers, g.classes, g.think_scale,
                    e.exact_utilisation, 100 * e.throughput, 100 * e.utilisation, 100 * e.response,
                    cs_solver_stats.core_iterations);
        if (e.exact_utilisation < 0.10 || e.exact_utilisation > 0.99) continue;
        solver_test::GridError &w = worst[g.servers];
        w.throughput = std::max(w.throughput, e.throughput);
        w.utilisation = std::max(w.utilisation, e.utilisation);
        w.response = std::max(w.response, e.response);
    }
    std::printf("\nworst from 10 %% to 99 %% utilisation\n%7s %9s %10s %10s\n", "servers", "X err %", "U err pts",
                "R err %");
    for (const auto &[servers, w] : worst)
        std::printf("%7d %9.3f %10.3f %10.3f\n", servers, 100 * w.throughput, 100 * w.utilisation, 100 * w.response);
}

// The grid of small nodes with few batch streams, each case against exact
// MVA (every case printed with `all`), and the worst per server count and
// batch streams.
void SmallNodeGrid(bool all) {
    if (all)
        std::printf("%7s %5s %5s %6s %8s %9s %10s %10s %5s\n", "servers", "batch", "users", "think", "exact U",
                    "X err %", "U err pts", "R err %", "core its");
    std::map<std::pair<int, int>, solver_test::GridError> worst;
    std::map<std::pair<int, int>, int> outside;
    for (const solver_test::SmallNodeCase &g : solver_test::SmallNodeGrid()) {
        cs_solver_stats = CsSolverStats{};
        const solver_test::GridError e = solver_test::SolveAgainstExact(g.net);
        if (all)
            std::printf("%7d %5d %5d %6.0f %8.4f %9.3f %10.3f %10.3f %5ld\n", g.servers, g.batch, g.users, g.think,
                        e.exact_utilisation, 100 * e.throughput, 100 * e.utilisation, 100 * e.response,
                        cs_solver_stats.core_iterations);
        solver_test::GridError &w = worst[{g.servers, g.batch}];
        w.throughput = std::max(w.throughput, e.throughput);
        w.utilisation = std::max(w.utilisation, e.utilisation);
        w.response = std::max(w.response, e.response);
        if (e.throughput >= 0.05 || e.utilisation >= 0.02 || e.response >= 0.15) ++outside[{g.servers, g.batch}];
    }
    std::printf("%7s %5s %9s %10s %10s %8s\n", "servers", "batch", "X err %", "U err pts", "R err %", "outside");
    for (const auto &[key, w] : worst)
        std::printf("%7d %5d %9.3f %10.3f %10.3f %8d\n", key.first, key.second, 100 * w.throughput,
                    100 * w.utilisation, 100 * w.response, outside[key]);
}

void Header() {
    // Times of one solution: the mean and the best of the runs; the time of
    // one core iteration is the best solution time over its core iterations.
    std::printf("%7s %7s %7s %6s %9s %6s %11s %11s %11s %12s\n", "classes", "centres", "pop", "cores", "core its",
                "runs", "ms mean", "ms best", "us/core it", "X total/s");
}

}  // namespace

int main(int argc, char **argv) {
    if (argc > 1 && std::strcmp(argv[1], "--narrow") == 0) {
        CsCoreUseWideVectors(false);
        --argc;
        ++argv;
    }
    if (argc > 1 && std::strcmp(argv[1], "--smoke") == 0) {
        Header();
        TimeSize({2, 5, 3}, 0.0);
        Accuracy(1);
        CsSolverReset();
        return 0;
    }
    if (argc > 2 && std::strcmp(argv[1], "--ladder") == 0) {
        // CPU milliseconds of one solution (mean and best of the runs), and
        // of the yardstick (a plain Bard-Schweitzer pass) in the same run;
        // "ratio" is best over best.
        std::printf("%-24s %7s %7s %7s %9s %4s %6s %11s %11s %11s %9s %11s %11s %7s\n", "network", "classes",
                    "centres", "pop", "core its", "conv", "runs", "ms mean", "ms best", "us/core it", "BS its",
                    "BS ms mean", "BS ms best", "ratio");
        bool ok = true;
        for (int i = 2; i < argc; ++i) ok = TimeCommandFile(argv[i], 1.0) && ok;
        CsSolverReset();
        return ok ? 0 : 1;
    }
    if (argc == 2 && std::strcmp(argv[1], "--multiserver") == 0) {
        MultiServerGrid();
        CsSolverReset();
        return 0;
    }
    if (argc >= 2 && std::strcmp(argv[1], "--small-nodes") == 0) {
        SmallNodeGrid(argc == 3 && std::strcmp(argv[2], "all") == 0);
        CsSolverReset();
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "--table") == 0) {
        const bool ok = TableOfCommandFile(argv[2]);
        CsSolverReset();
        return ok ? 0 : 1;
    }
    Header();
    if (argc > 1) {
        if ((argc - 1) % 3 != 0) {
            std::fprintf(stderr, "usage: solver_bench [--smoke | classes centres population ...]\n");
            return 2;
        }
        for (int i = 1; i + 2 < argc; i += 3)
            TimeSize({std::atoi(argv[i]), std::atoi(argv[i + 1]), std::atoi(argv[i + 2])}, 0.5);
        CsSolverReset();
        return 0;
    }
    const Size sizes[] = {{1, 5, 10},    {1, 20, 50},   {1, 100, 200}, {2, 10, 20},    {5, 20, 50},
                          {5, 50, 100},  {10, 20, 50},  {10, 50, 50},  {10, 100, 100}, {20, 50, 50},
                          {20, 50, 200}, {20, 100, 50}, {20, 100, 200}};
    for (const Size &size : sizes) TimeSize(size, 0.5);
    Accuracy(20);
    CsSolverReset();
    return 0;
}
