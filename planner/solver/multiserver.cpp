// Residence times at multi-server centres, made inside every iteration of the
// mean-value core from what an arriving customer finds there.
//
// The exact mean-value recursion of a centre with m servers (M. Reiser and
// S. S. Lavenberg, "Mean-value analysis of closed multichain queuing
// networks", JACM 27(2), 1980) gives the residence of a customer with
// service time s as
//
//     W = s + (s / m) · E[(A − (m − 1))⁺]
//       = s + (s / m) · (E[A] − (m − 1) + E[(m − 1 − A)⁺]),
//
// A being the number of customers it finds there. The core knows E[A], the
// Linearizer's estimate of the customers found (fractions and deviations,
// as at a single queue). The idle servers E[(m − 1 − A)⁺] need the chance
// of finding few customers, for which the customers found are taken as
// independent: each of a chain's customers (one less of the arriving
// customer's own chain) is there with the chain's fraction F, and open
// customers come as a Poisson number with their mean. This keeps what
// matters in a closed network with few customers (nobody can find more
// customers than there are) and gives the residence continuously and
// rising in the load at any server count; at saturation every server is
// busy and the customer waits for the population ahead of it,
// (s / m)·(1 + A).
//
// Open arrivals find the centre in its time average; their residence is
// Erlang's C form with the closed customers found added, in closed form, so
// that the open customers they find are those their own load keeps there.
//
// Preemptive priority: a chain sees only its own level and the more urgent
// ones; the more urgent levels take their utilisation from every server
// (the shadow-server view of K. C. Sevcik, "Priority scheduling disciplines
// in queueing network models of computer systems", IFIP 1977), so its level
// is an m-server centre with service s / room, room = 1 − the utilisation of
// the more urgent levels. With one level this is the first-come-first-served
// form.
#include <algorithm>
#include <cmath>
#include <vector>

#include "cs_solver.h"

namespace {

// Below this share of each server left by the more urgent levels a closed
// chain is as good as stopped; its residence stays finite.
constexpr double kMsLeastRoom = 1e-9;
// An open chain that cannot be served: the factor the single-server queues
// also use for exhausted capacity.
constexpr double kMsSaturatedFactor = 99.0;

// What one priority level (or the whole centre) holds, per server.
struct MsLevel {
    double closed_util = 0.0;    // utilisation of its closed chains
    double open_util = 0.0;      // of its open chains
    double closed_queue = 0.0;   // customers of its closed chains there
    double open_queue = 0.0;     // customers of its open chains there
    double found = 0.0;          // Σ N·F of its closed chains
    double above = 0.0;          // utilisation of the more urgent levels
};

// ln p and ln(1 − p) of a chance, taken once for the chain's customers
// with and without the arriving one.
struct MsLogChance {
    double p = 0.0, lp = 0.0, lq = 0.0;
    MsLogChance() = default;
    explicit MsLogChance(double chance) : p(std::clamp(chance, 0.0, 1.0)) {
        if (p > 0.0 && p < 1.0) {
            lp = std::log(p);
            lq = std::log1p(-p);
        }
    }
};

// The chances of finding 0 to width − 1 customers: polynomials cut after
// `width` terms, kept between calls so that an iteration allocates nothing
// once they have grown.
struct MsWork {
    std::vector<double> own, before, after, found, tmp;
    std::vector<std::vector<double>> chain;   // per chain of the level
    std::vector<MsLogChance> chance;          // per chain of the level: its fraction's logarithms
};
MsWork ms_work;

// out = a · b, cut after `width` terms; each term adds its products in
// the order of a's powers, leaving out those where a's is 0.
void ms_multiply(const double *__restrict a, const double *__restrict b, int width, double *__restrict out) {
    for (int t = 0; t < width; ++t) {
        double sum = 0.0;
        for (int i = 0; i <= t; ++i)
            if (a[i] != 0.0) sum += a[i] * b[t - i];
        out[t] = sum;
    }
}

// ln(i!) = lgamma(i + 1), the same values, taken from a table (made when
// the program starts) for the counts of customers that the iterations ask
// again and again.
constexpr int kMsTabledFactorials = 4096;
const std::vector<double> ms_log_factorials = [] {
    std::vector<double> t(kMsTabledFactorials);
    for (int c = 0; c < kMsTabledFactorials; ++c) t[static_cast<std::size_t>(c)] = std::lgamma(c + 1.0);
    return t;
}();

inline double ms_log_factorial(int i) {
    if (i >= kMsTabledFactorials) return std::lgamma(i + 1.0);
    return ms_log_factorials[static_cast<std::size_t>(i)];
}

// The chances that 0 to width − 1 of `n` customers are there, each with
// chance p (a fraction of a customer is one more with chance fraction · p).
void ms_binomial(double n, const MsLogChance &chance, int width, double *out) {
    const double p = chance.p;
    n = std::max(n, 0.0);
    const double whole = std::floor(n + 1e-12);
    const int k = static_cast<int>(std::min(whole, 1e9));
    for (int j = 0; j < width; ++j) out[j] = 0.0;
    if (p == 0.0 || k == 0) {
        out[0] = 1.0;
    } else if (p == 1.0) {
        if (k < width) out[k] = 1.0;
    } else {
        const double lp = chance.lp, lq = chance.lq, lk = ms_log_factorial(k);
        for (int j = 0; j < width && j <= k; ++j)
            out[j] = std::exp(lk - ms_log_factorial(j) - ms_log_factorial(k - j) + j * lp + (k - j) * lq);
    }
    const double part = (n - whole) * p;
    if (part > 0.0)
        for (int j = width - 1; j >= 0; --j) out[j] = out[j] * (1.0 - part) + (j > 0 ? out[j - 1] * part : 0.0);
}

// The chances of a Poisson number with this mean.
void ms_poisson(double mean, int width, double *out) {
    mean = std::max(mean, 0.0);
    double term = std::exp(-mean);
    for (int j = 0; j < width; ++j) {
        out[j] = term;
        term *= mean / (j + 1);
    }
}

// The idle servers an arrival finds, E[(m − 1 − A)⁺], from the chances of
// finding 0 to m − 2 customers.
double ms_idle(const double *found, int m) {
    double idle = 0.0;
    for (int j = 0; j + 1 < m; ++j) idle += (m - 1 - j) * found[j];
    return idle;
}

// The waiting part of a residence, in units of s / m, for an arrival that
// finds `found` customers and a utilisation `util` per server in Erlang's
// view.
double ms_erlang_units(double found, double util, int m) {
    const double u = std::clamp(util, 0.0, 1.0);
    return std::max(0.0, found - m * u + CsErlangC(u * m, m));
}

// Open chains of a level: their waiting in units of s / m, from the level's
// closed customers, in closed form (an open customer finds the open
// customers that its own level's open load keeps there). Negative when the
// level's open load alone fills the room left to it.
double ms_open_units(const MsLevel &v, double room, int m) {
    if (!(room > 0.0)) return -1.0;
    const double uo = v.open_util / room;
    if (uo >= 1.0) return -1.0;
    const double uc = v.closed_util / room;
    return ms_erlang_units(v.closed_queue + m * uo, uc + uo, m) / (1.0 - uo);
}

// Residences of the closed chains of one level [first, last): each finds
// the customers of the other closed chains and one less of its own, and the
// level's open customers.
void ms_closed_level(int m, const MsLevel &v, CsMsChain *first, CsMsChain *last) {
    const int width = std::max(m - 1, 1);
    MsWork &w = ms_work;
    const int count = static_cast<int>(last - first);
    if (static_cast<int>(w.chain.size()) < count) {
        w.chain.resize(static_cast<std::size_t>(count));
        w.chance.resize(static_cast<std::size_t>(count));
    }
    for (std::vector<double> *v : {&w.own, &w.before, &w.after, &w.found, &w.tmp})
        if (static_cast<int>(v->size()) < width) v->resize(static_cast<std::size_t>(width));
    // Every closed chain's customers, and the product of the chains after
    // each (suffix) kept per chain; the chains before it run along. An open
    // chain's customers are in the Poisson term: its own factor would be 1
    // (none there), which leaves every product as it is, so it is skipped.
    std::vector<double> &after = w.after;
    ms_poisson(v.open_queue, width, after.data());   // the open customers
    for (int i = count - 1; i >= 0; --i) {
        const CsMsChain &c = first[i];
        if (c.open) continue;
        std::vector<double> &mine = w.chain[static_cast<std::size_t>(i)];
        if (static_cast<int>(mine.size()) < 2 * width) mine.resize(static_cast<std::size_t>(2 * width));
        MsLogChance &chance = w.chance[static_cast<std::size_t>(i)];
        chance = MsLogChance(c.f);
        ms_binomial(c.n, chance, width, mine.data());
        // Second half: the product of the chains after this one.
        std::copy(after.begin(), after.begin() + width, mine.begin() + width);
        ms_multiply(after.data(), mine.data(), width, w.tmp.data());
        std::copy(w.tmp.begin(), w.tmp.begin() + width, after.begin());
    }
    std::vector<double> &before = w.before;
    std::fill(before.begin(), before.begin() + width, 0.0);
    before[0] = 1.0;
    for (int i = 0; i < count; ++i) {
        CsMsChain &c = first[i];
        if (c.open) continue;
        std::vector<double> &mine = w.chain[static_cast<std::size_t>(i)];
        ms_binomial(c.n - 1.0, w.chance[static_cast<std::size_t>(i)], width, w.own.data());
        ms_multiply(before.data(), mine.data() + width, width, w.tmp.data());
        ms_multiply(w.tmp.data(), w.own.data(), width, w.found.data());
        const double found = v.found - c.f + c.fixed + v.open_queue;
        const double excess = std::max(0.0, found - (m - 1) + ms_idle(w.found.data(), m));
        c.w = c.s / std::max(1.0 - v.above, kMsLeastRoom) * (1.0 + excess / m);
        c.saturated = false;
        ms_multiply(before.data(), mine.data(), width, w.tmp.data());
        std::copy(w.tmp.begin(), w.tmp.begin() + width, before.begin());
    }
}

// Residences of the chains of one level [first, last), all of which find the
// more urgent levels' utilisation v.above.
void ms_level_residences(int m, MsLevel &v, CsMsChain *first, CsMsChain *last, CsMsWhich which) {
    const double room = 1.0 - v.above;
    const double open_units = ms_open_units(v, room, m);
    v.open_queue = 0.0;
    for (CsMsChain *c = first; c != last; ++c) {
        if (!c->open) continue;
        c->saturated = open_units < 0.0;
        const double w = c->saturated ? c->s * kMsSaturatedFactor : c->s / room * (1.0 + open_units / m);
        if (which != CsMsWhich::kClosed) c->w = w;
        // Its customers there: throughput (util · m / s) times residence.
        if (c->s > 0.0) v.open_queue += c->util * m / c->s * w;
    }
    if (which != CsMsWhich::kOpen) ms_closed_level(m, v, first, last);
}

void ms_add_to_level(MsLevel &v, const CsMsChain &c) {
    if (c.open) {
        v.open_util += c.util;
    } else {
        v.closed_util += c.util;
        v.found += c.n * c.f;
        v.closed_queue += c.queue;
    }
}

}  // namespace

double CsErlangC(double load, int m) {
    if (m < 1 || !(load > 0.0)) return 0.0;
    if (load >= m) return 1.0;
    // Erlang's B by its recurrence over the servers, which neither
    // overflows nor cancels: B(0) = 1, B(k) = a·B(k−1) / (k + a·B(k−1)).
    double b = 1.0;
    for (int k = 1; k <= m; ++k) b = load * b / (k + load * b);
    const double rho = load / m;
    return b / (1.0 - rho * (1.0 - b));
}

double CsComputePm(double rate, double service, int m) {
    if (m < 1) return 0.0;
    const double rho = rate * service / m;
    // A saturated queue (rho of 1 or more) has no steady state: no waiting
    // probability.
    if (!(rho > 0.0) || rho >= 1.0) return 0.0;
    return CsErlangC(rho * m, m);
}

void CsModel_MS(int m, CsMsChain *chains, int count, CsMsWhich which) {
    if (m < 1 || count < 1) return;
    MsLevel v;
    for (int i = 0; i < count; ++i) ms_add_to_level(v, chains[i]);
    ms_level_residences(m, v, chains, chains + count, which);
}

void CsModel_MSPRI(int m, CsMsChain *chains, int count, CsMsWhich which) {
    if (m < 1 || count < 1) return;
    // The chains come most urgent first; a level is a run of one priority.
    double above = 0.0;
    for (int first = 0; first < count;) {
        int last = first;
        MsLevel v;
        v.above = above;
        while (last < count && chains[last].pri == chains[first].pri) ms_add_to_level(v, chains[last++]);
        ms_level_residences(m, v, chains + first, chains + last, which);
        above += v.closed_util + v.open_util;
        first = last;
    }
}
