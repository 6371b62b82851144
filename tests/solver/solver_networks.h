// Small networks built straight in the solver arrays, and the same network
// in the exact solver's terms (for the tests and the benchmark).
#pragma once

#include <cmath>
#include <vector>

#include "cs_solver.h"
#include "exact_mva.h"

namespace solver_test {

struct Centre {
    int type = CS_LI;
    int disc = CS_FCFS;
    int servers = 1;
};

struct Class {
    int type = CS_CLOSED;
    double population = 0.0;   // closed and SERVER_MT classes
    double rate = 0.0;         // open: arrival rate; SERVER_MT: target
    int priority = 0;
    std::vector<double> visits;    // per centre, from centre 1
    std::vector<double> service;   // per centre, from centre 1
};

struct Net {
    std::vector<Centre> centres;   // centre 1 first
    std::vector<Class> classes;    // closed classes first
};

// Loads the network into a fresh solver state, every class its own chain.
inline void Load(const Net &net) {
    CsSolverReset();
    ncenter = static_cast<int>(net.centres.size());
    nmodelclass = nchain = static_cast<int>(net.classes.size());
    nclosed = 0;
    for (const Class &c : net.classes)
        if (c.type != CS_OPEN) ++nclosed;
    CsModelAlloc(ncenter, nmodelclass, nchain, 0, 0, 0);
    CsRaiseHighWaterMarks();
    ch_mem.Grow(nmodelclass + 1);
    for (int j = 1; j <= ncenter; ++j) {
        center_type[j] = net.centres[j - 1].type;
        qdisc[j] = net.centres[j - 1].disc;
        nproc[j] = net.centres[j - 1].servers;
    }
    for (int k = 1; k <= nmodelclass; ++k) {
        const Class &c = net.classes[k - 1];
        cl_type[k] = c.type;
        cl_mpl[k] = c.population;
        cl_arr_rate[k] = c.rate;
        cl_pri[k] = c.priority;
        tfreq[k] = 1.0;
        ch_mem[k] = k;
        for (int j = 1; j <= ncenter; ++j) {
            cl_visits[j][k] = j - 1 < static_cast<int>(c.visits.size()) ? c.visits[j - 1] : 0.0;
            cl_services[j][k] = j - 1 < static_cast<int>(c.service.size()) ? c.service[j - 1] : 0.0;
            cl_serial[j][k] = 1.0;
        }
    }
}

inline CsConvergence Solve() { return CsTransform(nullptr, nmodelclass, nchain, nclosed, ncenter); }

// The same network for the exact solver: centre 1 (the terminal delay) as
// think time, the other centres as they are.
inline exact::Network ToExact(const Net &net) {
    exact::Network e;
    for (std::size_t j = 1; j < net.centres.size(); ++j) {
        e.delay.push_back(net.centres[j].type == CS_DELAY);
        e.servers.push_back(net.centres[j].servers);
    }
    for (const Class &c : net.classes) {
        std::vector<double> d;
        for (std::size_t j = 1; j < net.centres.size(); ++j)
            d.push_back((j < c.visits.size() ? c.visits[j] : 0.0) * (j < c.service.size() ? c.service[j] : 0.0));
        const double think = c.visits.empty() ? 0.0 : c.visits[0] * c.service[0];
        if (c.type == CS_OPEN) {
            e.open_rate.push_back(c.rate);
            e.open_demand.push_back(d);
        } else {
            e.population.push_back(static_cast<int>(c.population));
            e.think.push_back(think);
            e.demand.push_back(d);
        }
    }
    return e;
}

inline double RelErr(double got, double want) { return want != 0.0 ? std::abs(got - want) / std::abs(want) : std::abs(got); }

}  // namespace solver_test
