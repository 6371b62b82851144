// Exact mean-value analysis of small mixed product-form networks (Reiser and
// Lavenberg's recursion over every population vector up to the target, with
// the open classes folded in by inflating the queueing centres' closed
// demands by 1 / (1 - open utilisation)). For checking the solver on
// networks small enough to enumerate; also used by the benchmark.
#pragma once

#include <cstddef>
#include <vector>

namespace exact {

struct Network {
    // Per centre: true for a delay (no queueing), false for a single-server queue.
    std::vector<bool> delay;
    // Per class: population (closed) or arrival rate (open) and the demands
    // per centre (visits x service time).
    std::vector<int> population;         // closed classes
    std::vector<double> think;           // closed classes: think time outside the centres
    std::vector<std::vector<double>> demand;   // [closed class][centre]
    std::vector<double> open_rate;       // open classes
    std::vector<std::vector<double>> open_demand;   // [open class][centre]
};

struct Result {
    std::vector<double> throughput;                // closed classes
    std::vector<double> response;                  // closed classes, think excluded
    std::vector<std::vector<double>> queue;        // [closed class][centre]
    std::vector<double> open_response;             // open classes
    std::vector<std::vector<double>> open_queue;   // [open class][centre]
};

inline Result Solve(const Network &net) {
    const std::size_t centres = net.delay.size();
    const std::size_t classes = net.population.size();
    std::vector<double> open_util(centres, 0.0);
    for (std::size_t o = 0; o < net.open_rate.size(); ++o)
        for (std::size_t j = 0; j < centres; ++j) open_util[j] += net.open_rate[o] * net.open_demand[o][j];
    // Closed demands seen through the open load.
    std::vector<std::vector<double>> d(classes, std::vector<double>(centres));
    for (std::size_t k = 0; k < classes; ++k)
        for (std::size_t j = 0; j < centres; ++j)
            d[k][j] = net.delay[j] ? net.demand[k][j] : net.demand[k][j] / (1.0 - open_util[j]);

    // Population vectors in mixed radix; n - e_k always has a smaller index.
    std::vector<std::size_t> radix(classes), step(classes);
    std::size_t vectors = 1;
    for (std::size_t k = 0; k < classes; ++k) {
        radix[k] = static_cast<std::size_t>(net.population[k]) + 1;
        step[k] = vectors;
        vectors *= radix[k];
    }
    std::vector<double> total_q(vectors * centres, 0.0);
    Result r;
    r.throughput.assign(classes, 0.0);
    r.response.assign(classes, 0.0);
    r.queue.assign(classes, std::vector<double>(centres, 0.0));
    std::vector<std::size_t> n(classes, 0);
    std::vector<std::vector<double>> res(classes, std::vector<double>(centres));
    for (std::size_t index = 1; index < vectors; ++index) {
        for (std::size_t k = 0, rest = index; k < classes; ++k) {
            n[k] = rest % radix[k];
            rest /= radix[k];
        }
        double *q = &total_q[index * centres];
        for (std::size_t k = 0; k < classes; ++k) {
            if (n[k] == 0) continue;
            const double *q_less = &total_q[(index - step[k]) * centres];
            double sum = 0.0;
            for (std::size_t j = 0; j < centres; ++j) {
                res[k][j] = net.delay[j] ? d[k][j] : d[k][j] * (1.0 + q_less[j]);
                sum += res[k][j];
            }
            const double x = static_cast<double>(n[k]) / (net.think[k] + sum);
            for (std::size_t j = 0; j < centres; ++j) q[j] += x * res[k][j];
            if (index == vectors - 1) {
                r.throughput[k] = x;
                r.response[k] = sum;
                for (std::size_t j = 0; j < centres; ++j) r.queue[k][j] = x * res[k][j];
            }
        }
    }
    const double *q_full = &total_q[(vectors - 1) * centres];
    r.open_response.assign(net.open_rate.size(), 0.0);
    r.open_queue.assign(net.open_rate.size(), std::vector<double>(centres, 0.0));
    for (std::size_t o = 0; o < net.open_rate.size(); ++o) {
        for (std::size_t j = 0; j < centres; ++j) {
            const double dj = net.open_demand[o][j];
            const double rj = net.delay[j] ? dj : dj * (1.0 + (classes ? q_full[j] : 0.0)) / (1.0 - open_util[j]);
            r.open_response[o] += rj;
            r.open_queue[o][j] = net.open_rate[o] * rj;
        }
    }
    return r;
}

}  // namespace exact
