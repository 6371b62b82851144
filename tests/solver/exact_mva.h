// Exact mean-value analysis of small mixed product-form networks (Reiser and
// Lavenberg's recursion over every population vector up to the target, with
// the open classes folded in by inflating the queueing centres' closed
// demands by 1 / (1 - open utilisation)). For checking the solver on
// networks small enough to enumerate; also used by the benchmark.
//
// A queueing centre may have several servers (a load-dependent station
// whose rate grows with the customers present up to its server count):
// there the recursion carries the marginal probabilities of 0 to m - 1
// customers present (M. Reiser and S. S. Lavenberg, "Mean-value analysis
// of closed multichain queuing networks", JACM 27(2), 1980), in long
// double, the probability of none taken from the utilisation rather than
// from the sum of all the others, which keeps it accurate near saturation
// (checked against a direct recursion in double precision).
// Open classes are not taken with multi-server centres.
#pragma once

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <vector>

namespace exact {

struct Network {
    // Per centre: true for a delay (no queueing), false for a queue.
    std::vector<bool> delay;
    // Per centre: servers of a queue (none given: one each).
    std::vector<int> servers;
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
    std::vector<double> utilisation;               // per centre: per server, closed classes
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
    // Multi-server centres: per vector, the probabilities of 0 to m - 1
    // customers present at each, from offset[j].
    std::vector<int> m(centres, 1);
    std::vector<std::size_t> offset(centres, 0);
    std::size_t width = 0;
    for (std::size_t j = 0; j < centres; ++j) {
        if (j < net.servers.size()) m[j] = std::max(net.servers[j], 1);
        assert(m[j] == 1 || net.open_rate.empty());
        offset[j] = width;
        if (!net.delay[j] && m[j] > 1) width += static_cast<std::size_t>(m[j]);
    }
    std::vector<long double> prob(vectors * width, 0.0L);
    for (std::size_t j = 0; j < centres; ++j)
        if (!net.delay[j] && m[j] > 1) prob[offset[j]] = 1.0L;   // nobody there at the empty population
    std::vector<double> x(classes, 0.0);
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
            x[k] = 0.0;
            if (n[k] == 0) continue;
            const std::size_t less = index - step[k];
            const double *q_less = &total_q[less * centres];
            double sum = 0.0;
            for (std::size_t j = 0; j < centres; ++j) {
                if (net.delay[j]) {
                    res[k][j] = d[k][j];
                } else if (m[j] == 1) {
                    res[k][j] = d[k][j] * (1.0 + q_less[j]);
                } else {
                    // Fewer than m - 1 customers found: some servers idle.
                    const long double *p = &prob[less * width + offset[j]];
                    long double idle = 0.0L;
                    for (int i = 0; i + 1 < m[j]; ++i) idle += static_cast<long double>(m[j] - 1 - i) * p[i];
                    res[k][j] = static_cast<double>(d[k][j] / m[j] * (1.0L + q_less[j] + idle));
                }
                sum += res[k][j];
            }
            x[k] = static_cast<double>(n[k]) / (net.think[k] + sum);
            for (std::size_t j = 0; j < centres; ++j) q[j] += x[k] * res[k][j];
            if (index == vectors - 1) {
                r.throughput[k] = x[k];
                r.response[k] = sum;
                for (std::size_t j = 0; j < centres; ++j) r.queue[k][j] = x[k] * res[k][j];
            }
        }
        for (std::size_t j = 0; j < centres; ++j) {
            if (net.delay[j] || m[j] == 1) continue;
            long double *p = &prob[index * width + offset[j]];
            long double util = 0.0L;
            for (std::size_t k = 0; k < classes; ++k) util += static_cast<long double>(x[k]) * d[k][j];
            util /= m[j];
            long double busy_part = 0.0L;
            for (int i = 1; i < m[j]; ++i) {
                long double v = 0.0L;
                for (std::size_t k = 0; k < classes; ++k)
                    if (n[k] > 0) v += static_cast<long double>(x[k]) * d[k][j] * prob[(index - step[k]) * width + offset[j] + i - 1];
                p[i] = v / i;
                busy_part += static_cast<long double>(m[j] - i) * p[i];
            }
            // Not clamped at 0: where rounding leaves it a hair below, the
            // identity Σ min(i, m)·p(i) = m·U that keeps the others right
            // needs it so.
            p[0] = 1.0L - util - busy_part / m[j];
        }
    }
    r.utilisation.assign(centres, 0.0);
    for (std::size_t j = 0; j < centres; ++j)
        for (std::size_t k = 0; k < classes; ++k)
            r.utilisation[j] += r.throughput[k] * d[k][j] / (net.delay[j] ? 1 : m[j]);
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
