// Networks of a multi-processor node at loads from light to saturated, and
// how far the solver's answer lies from exact MVA with load-dependent
// servers (for the tests, and the benchmark's table of errors).
//
// A node of m processors (served by priority, all classes at one priority,
// as the model gives a node's processor) and two disks; two or three closed
// classes, an interactive one with a long think time, a batch-like one with
// a short one and a third in between; a total population of about 1.5 m + 3,
// so that the processor can saturate; the think times scaled from long to
// short.
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

#include "solver_networks.h"

namespace solver_test {

struct GridCase {
    int servers = 1;
    int classes = 2;
    double think_scale = 1.0;
    Net net;
};

// The worst relative errors of a case's classes (utilisation: absolute, of
// the processor), and the exact processor utilisation.
struct GridError {
    double throughput = 0.0, utilisation = 0.0, response = 0.0;
    double exact_utilisation = 0.0;
};

inline Net GridNetwork(int servers, int classes, double think_scale) {
    static const double cpu_demand[] = {400.0, 1200.0, 250.0};
    static const double think[] = {5000.0, 300.0, 2000.0};
    static const double disk1[] = {2.0, 4.0, 1.0};   // visits of 10 ms
    static const double disk2[] = {1.0, 4.0, 1.0};
    static const double share3[] = {0.5, 0.3, 0.2};
    static const double share2[] = {0.6, 0.4};
    Net net;
    net.centres = {{CS_DELAY}, {CS_MS, CS_PRIORITY, servers}, {CS_LI}, {CS_LI}};
    if (servers == 1) net.centres[1].type = CS_LI;
    const double total = 1.5 * servers + 3.0;
    for (int c = 0; c < classes; ++c) {
        const double share = classes == 3 ? share3[c] : share2[c];
        Class k;
        k.population = std::max(1.0, std::round(total * share));
        // The processor in bursts of 20 ms, as the model input gives it.
        k.visits = {1.0, cpu_demand[c] / 20.0, disk1[c], disk2[c]};
        k.service = {think[c] * think_scale, 20.0, 10.0, 10.0};
        net.classes.push_back(k);
    }
    return net;
}

inline std::vector<GridCase> MultiServerGrid() {
    std::vector<GridCase> grid;
    for (int servers : {1, 2, 4, 8, 16, 32, 64})
        for (int classes : {2, 3})
            for (double scale : {40.0, 12.0, 5.0, 2.5, 1.5, 1.0, 0.6, 0.3, 0.1})
                grid.push_back({servers, classes, scale, GridNetwork(servers, classes, scale)});
    return grid;
}

// A small node of 2 to 4 processors (served by priority, one level) and
// three disks of 11.72 ms: an interactive class (400 ms of processor in
// bursts of 20 ms, four I/Os) of 1 to 40 users thinking 2 s or 5 s beside one
// or two batch streams (1.2 s of processor, ten I/Os, no think time). Few
// customers of each class, so that what each finds at the processor is far
// from independent of the others; the interactive users take the processor
// from light load through its knee to saturation.
struct SmallNodeCase {
    int servers = 2;
    int batch = 1;
    int users = 1;
    double think = 5000.0;
    Net net;
};

inline Net SmallNodeNetwork(int servers, int batch, int users, double think) {
    const double disk = 11.72;
    Net net;
    net.centres = {{CS_DELAY}, {CS_MS, CS_PRIORITY, servers}, {CS_LI}, {CS_LI}, {CS_LI}};
    net.classes = {{CS_CLOSED, double(users), 0.0, 0, {1, 20, 2, 1, 1}, {think, 20.0, disk, disk, disk}},
                   {CS_CLOSED, double(batch), 0.0, 0, {1, 60, 4, 4, 2}, {0.0, 20.0, disk, disk, disk}}};
    return net;
}

inline std::vector<SmallNodeCase> SmallNodeGrid() {
    std::vector<SmallNodeCase> grid;
    for (int servers : {2, 3, 4})
        for (int batch : {1, 2})
            for (double think : {2000.0, 5000.0})
                for (int users = 1; users <= 40; ++users)
                    grid.push_back({servers, batch, users, think, SmallNodeNetwork(servers, batch, users, think)});
    return grid;
}

// Solves the case both ways (the solver state is loaded afresh).
inline GridError SolveAgainstExact(const Net &net) {
    const exact::Result e = exact::Solve(ToExact(net));
    Load(net);
    Solve();
    GridError err;
    err.exact_utilisation = e.utilisation[0];   // the processor, centre 2
    err.utilisation = std::abs(cl_util[2][0] - e.utilisation[0]);
    for (int k = 1; k <= nmodelclass; ++k) {
        err.throughput = std::max(err.throughput, RelErr(cl_tpt[0][k], e.throughput[k - 1]));
        err.response = std::max(err.response, RelErr(cl_rt[k], e.response[k - 1]));
    }
    return err;
}

}  // namespace solver_test
