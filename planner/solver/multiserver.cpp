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
// A being the number of customers it finds there.
//
// Closed chains. What an arrival finds is taken from the centre with the
// rest of each chain's cycle as a delay: a closed network of one
// load-dependent station and one delay per chain, which has product form
// (F. Baskett, K. M. Chandy, R. R. Muntz and F. G. Palacios, "Open, closed,
// and mixed networks of queues with different classes of customers", JACM
// 22(2), 1975), and where a customer of chain k finds the centre as it is
// with one customer of k fewer (the arrival theorem: Lavenberg and Reiser,
// J. Appl. Prob. 17, 1980; K. C. Sevcik and I. Mitrani, JACM 28(2), 1981).
// There the chance of n customers at the centre is
//
//     P(n) ∝ w(n) · [xⁿ] Π_l (1 − p_l + p_l·x)^N_l · (the open customers),
//
// w(n) = 1 below m, n! / (m!·m^(n−m)) from m on (the servers' rates), and p_l
// = a_l / (a_l + N_l − Q_l): a_l, chain l's utilisation in servers, over its
// customers elsewhere is its demand here over its time elsewhere, which the
// iteration gives. Both E[A] and the idle servers come from that
// distribution. The Linearizer's estimate of a mean at a single queue
// cannot see how far the customers at a few servers bunch up: a node of 3
// processors with 34 interactive users and one batch stream put the batch
// stream's residence 13 % short, and its throughput 14 % over (exact MVA
// with load-dependent servers the yardstick); this way it is within 0.1 %.
// A fraction of a customer is one more customer with chance fraction · p.
//
// Cost, a level and iteration: the polynomial over the level's closed
// customers, chains alike (the same chance and fraction) taken together as
// one binomial, cut where the distribution has faded (about D·cut products
// for D customers); then for each chain unlike the others a pass along it
// for the product without one of its factors, by the division that is
// stable on each side of the polynomial's mode (forward where the
// coefficients rise faster than the factor's odds, backward from the top
// elsewhere), four chains side by side. No logarithm, and one exponential
// for the open customers.
//
// Open customers at the centre are a Poisson number of mean a (their load in
// servers) before the servers' rates weigh them; summed over that number in
// closed form for each count j of closed customers (through A(j) = Σ_i
// w(j + i)·Poisson(i), which satisfies A(j + 1) = ((j + 1)·A(j) + g(j)) /
// (m − a), g(j) the idle servers' sum, every term positive). A closed
// customer alone beside them finds Erlang's open queue in its time average.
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
//
// A centre of one server takes the Linearizer's estimate of the customers
// found, as any single queue does.
#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include "cs_solver.h"
#include "mva_core_lanes.h"

namespace {

// Below this share of each server left by the more urgent levels a closed
// chain is as good as stopped; its residence stays finite.
constexpr double kMsLeastRoom = 1e-9;
// An open chain that cannot be served: the factor the single-server queues
// also use for exhausted capacity.
constexpr double kMsSaturatedFactor = 99.0;
// The open customers a closed arrival finds are taken at most at this
// utilisation per server, so that they stay finite (and very many) when the
// open load alone fills the servers.
constexpr double kMsOpenCeiling = 1.0 - 1e-6;
// Coefficients of the closed customers' polynomial below this share of the
// largest are taken as none (they lie far in a tail that the distribution
// does not reach).
constexpr double kMsLeastCoefficient = 1e-290;
// Beyond this share of its largest term the distribution of the customers
// there has faded: nothing past it shows in a double's sum.
constexpr double kMsFaded = 1e-15;
// A chain's customers are counted up to this many.
constexpr double kMsMostCustomers = 1e7;
// The running distribution is scaled down by this when it passes it.
constexpr double kMsRescaleAbove = 1e200;

// What one priority level (or the whole centre) holds, per server.
struct MsLevel {
    double closed_util = 0.0;    // utilisation of its closed chains
    double open_util = 0.0;      // of its open chains
    double closed_queue = 0.0;   // customers of its closed chains there
    double open_queue = 0.0;     // customers of its open chains there
    double found = 0.0;          // Σ N·F of its closed chains
    double above = 0.0;          // utilisation of the more urgent levels
};

// ln(i!) = lgamma(i + 1), the same values, taken from a table (made when
// the program starts) for the counts that the iterations ask again and
// again.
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

// A closed chain's customers in the level's polynomial: `whole` factors of
// chance p (scaled, see ms_scaled) and, for a fraction of a customer, one
// factor of chance `part`; `removed` is the chance of the factor its own
// arrival takes out (0: none).
struct MsFactors {
    int whole = 0;
    double p = 0.0, part = 0.0, removed = 0.0;
};

// Chains alike: (1 − p + p·x)^whole · (1 − part + part·x)^parts.
struct MsGroup {
    double p = 0.0;
    int whole = 0;
    double part = 0.0;
    int parts = 0;
};

// The tables of one level in one iteration, kept between calls so that an
// iteration allocates nothing once they have grown. Index j: closed
// customers at the centre.
struct MsWork {
    std::vector<MsFactors> factors;   // per chain of the level
    std::vector<MsGroup> groups;      // the level's factors by chance
    std::vector<double> excess;       // per chain: E[(A − (m − 1))⁺] of its arrivals
    std::vector<int> same;            // per chain: an earlier chain alike, or −1
    std::vector<double> poly, spare;  // the polynomial's coefficients, and room to make the next
    std::vector<double> padded;       // the polynomial with zeros on either side, to take a group's taps
    std::vector<double> taps;         // a chain's binomial chances
    std::vector<double> up, down;     // poly[j] / poly[j − 1] and its inverse
    std::vector<double> rate;         // A(j + 1) / A(j)
    std::vector<double> idle_per;     // g(j) / A(j), below m − 1
    std::vector<double> pois;         // the open customers' Poisson chances, 0 to m
    std::vector<double> sum0, sum1;   // their running sums, and of i times them
    // The distribution of j over the whole level, Φ(j) ∝ poly[j]·A(j)/σ^j,
    // and Φ·(the mean found and the idle servers given j); the same one
    // count lower, Φ(j + 1)·A(j)/A(j + 1)·σ (what an arrival sees when its
    // factor is one customer surely there).
    std::vector<double> phi, phi_found, shift, shift_found;
};
MsWork ms_work;

// A chance as seen through the scaling x → σ·x of the polynomial's
// variable, which keeps its coefficients in range where the customers there
// lie far above its unscaled mean: p·σ / (1 − p + p·σ).
double ms_scaled(double p, double sigma) {
    if (sigma == 1.0 || p <= 0.0) return p;
    const double q = 1.0 - p;
    return q <= 0.0 ? 1.0 : p * sigma / (q + p * sigma);
}

template <typename T>
void ms_fit(std::vector<T> &v, int size) {
    if (static_cast<int>(v.size()) < size) v.resize(static_cast<std::size_t>(size));
}

// The open customers: A(j + 1) / A(j) for j = 0 .. m − 1 and the idle
// servers' part g(j) / A(j) below m − 1, for a Poisson number of mean
// `a` = m·u before the servers' rates weigh them. Above m − 1 the ratio is
// (j + 1) / (m − a) and no server is idle.
void ms_open_part(int m, double a, MsWork &w) {
    if (!(a > 0.0)) {
        // No open customers: A(j) = w(j), 1 below m.
        for (int j = 0; j < m; ++j) {
            w.rate[static_cast<std::size_t>(j)] = 1.0;
            w.idle_per[static_cast<std::size_t>(j)] = m - 1 - j;
        }
        return;
    }
    ms_fit(w.pois, m + 1);
    ms_fit(w.sum0, m + 1);
    ms_fit(w.sum1, m + 1);
    double *pois = w.pois.data();
    if (a < 700.0) {
        pois[0] = std::exp(-a);
        for (int i = 1; i <= m; ++i) pois[i] = pois[i - 1] * a / i;
    } else {
        const double la = std::log(a);
        for (int i = 0; i <= m; ++i) pois[i] = std::exp(i * la - a - ms_log_factorial(i));
    }
    // Running sums of P(i) and i·P(i), added upward: g(j) = Σ_{i ≤ K}
    // (m − 1 − j − i)·P(i), K = m − 2 − j, every coefficient at least 1, so
    // that the difference below loses at most the digits of m.
    double s0 = 0.0, s1 = 0.0;
    for (int i = 0; i <= m; ++i) {
        s0 += pois[i];
        s1 += i * pois[i];
        w.sum0[static_cast<std::size_t>(i)] = s0;
        w.sum1[static_cast<std::size_t>(i)] = s1;
    }
    // A(0) = P(fewer than m) + P(m) / (1 − u).
    const double room = m - a;
    double A = w.sum0[static_cast<std::size_t>(m - 1)] + pois[m] * m / room;
    for (int j = 0; j < m; ++j) {
        const int last = m - 2 - j;
        const double g = last >= 0 ? std::max(0.0, (m - 1 - j) * w.sum0[static_cast<std::size_t>(last)] -
                                                       w.sum1[static_cast<std::size_t>(last)])
                                   : 0.0;
        const double gi = A > 0.0 ? g / A : 0.0;
        w.idle_per[static_cast<std::size_t>(j)] = gi;
        const double r = (j + 1 + gi) / room;
        w.rate[static_cast<std::size_t>(j)] = r;
        A *= r;
    }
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

// The level's polynomial cut after `cut` (one factor (1 − p + p·x) after
// another, terms above the cut left out), and from it the distribution of
// the closed customers there over the level, Φ(j) ∝ poly[j]·A(j) / σ^j,
// with Φ(j)·(what an arrival then finds, and the idle servers' part), and
// the same one count lower. [lo, hi]: where the polynomial is not nothing
// and Φ has not faded (hi < cut when it faded before the cut).
void ms_level_distribution(int m, double a, double sigma, int cut, MsWork &w, int &lo, int &hi) {
    const int size = cut + 2;
    for (std::vector<double> *t : {&w.poly, &w.spare, &w.taps, &w.up, &w.down, &w.phi, &w.phi_found, &w.shift,
                                   &w.shift_found})
        ms_fit(*t, size);
    ms_fit(w.padded, 2 * size + 4);
    double *poly = w.poly.data(), *next = w.spare.data(), *taps = w.taps.data();
    poly[0] = 1.0;
    int top = 0;
    // One factor (1 − p + p·x), in place, from the top down.
    auto one = [&](double p) {
        const double q = 1.0 - p;
        if (top < cut) {
            poly[top + 1] = p * poly[top];
            ++top;
        } else {
            poly[top] = q * poly[top] + p * poly[top - 1];
        }
        for (int j = top - 1; j > 0; --j) poly[j] = q * poly[j] + p * poly[j - 1];
        poly[0] *= q;
    };
    // The chains of one group together, (1 − p + p·x)^whole · (1 − f + f·x)^parts,
    // by their binomial chances (cut too). The chances are kept in a scale
    // of their own (the largest 1), and so is the polynomial: only the
    // ratios of its coefficients matter.
    double bound = 1.0;   // at least the largest coefficient of the polynomial
    for (const MsGroup &g : w.groups) {
        const double p = g.p, q = 1.0 - p;
        if (g.whole + g.parts < 3) {
            for (int k = 0; k < g.whole; ++k) one(p);
            for (int k = 0; k < g.parts; ++k) one(g.part);
            continue;
        }
        int width = std::min(g.whole, cut);
        if (q > 0.0) {
            taps[0] = 1.0;
            double most = 1.0;
            const double odds = p / q;
            for (int k = 0; k < width; ++k) {
                taps[k + 1] = taps[k] * ((g.whole - k) / (k + 1.0)) * odds;
                if (taps[k + 1] > kMsRescaleAbove) {
                    for (int t = 0; t <= k + 1; ++t) taps[t] /= kMsRescaleAbove;
                    most /= kMsRescaleAbove;
                }
                most = std::max(most, taps[k + 1]);
            }
            if (most != 1.0)   // x / 1 is x
                for (int k = 0; k <= width; ++k) taps[k] /= most;
        } else {
            // Every customer of the group surely there.
            std::fill(taps, taps + width + 1, 0.0);
            if (g.whole <= cut) taps[g.whole] = 1.0;
        }
        for (int k = 0; k < g.parts; ++k) {
            // One fraction more: taps times (1 − f + f·x), from the top down.
            const double f = g.part;
            if (width < cut) {
                taps[width + 1] = f * taps[width];
                ++width;
            } else {
                taps[width] = (1.0 - f) * taps[width] + f * taps[width - 1];
            }
            for (int t = width - 1; t > 0; --t) taps[t] = (1.0 - f) * taps[t] + f * taps[t - 1];
            taps[0] *= 1.0 - f;
        }
        const int reach = std::min(top + width, cut);
        bool finite = true;
        for (int k = 0; k <= width; ++k) finite &= std::isfinite(taps[k]);
        if (finite) {
            // The polynomial between zeros, so that every coefficient takes
            // every tap: a tap times a zero adds +0, which leaves a sum of
            // terms of one sign as it is.
            double *in = w.padded.data() + width;
            std::fill(in - width, in, 0.0);
            std::copy(poly, poly + top + 1, in);
            std::fill(in + top + 1, in + reach + 4, 0.0);
            CoreLanesConvolve(taps, width, in, reach, next);
        } else {
            std::fill(next, next + reach + 1, 0.0);
            for (int k = 0; k <= width; ++k) {
                const double t = taps[k];
                double *__restrict out = next + k;
                const double *__restrict in = poly;
                const int n = std::min(top, reach - k);
                for (int j = 0; j <= n; ++j) out[j] += t * in[j];
            }
        }
        std::swap(poly, next);
        top = reach;
        // With the taps at most 1 the largest coefficient does not fall and
        // grows at most (width + 1)-fold: scaled back before it could
        // overflow.
        bound *= width + 1.0;
        if (bound > kMsRescaleAbove) {
            const double largest = *std::max_element(poly, poly + top + 1);
            if (largest > 0.0)
                for (int j = 0; j <= top; ++j) poly[j] /= largest;
            bound = 1.0;
        }
    }
    const double least = *std::max_element(poly, poly + top + 1) * kMsLeastCoefficient;
    lo = 0;
    hi = top;
    while (lo < hi && !(poly[lo] > least)) ++lo;
    while (hi > lo && !(poly[hi] > least)) --hi;
    for (int j = lo + 1; j <= hi; ++j) {
        w.up[static_cast<std::size_t>(j)] = poly[j] / poly[j - 1];
        w.down[static_cast<std::size_t>(j)] = poly[j - 1] / poly[j];
    }
    auto rate = [&](int j) { return j + 1 < m ? w.rate[static_cast<std::size_t>(j)] : (j + 1) / (m - a); };
    auto found = [&](int j) {
        return j + a * rate(j) + (j + 1 < m ? w.idle_per[static_cast<std::size_t>(j)] : 0.0);
    };
    double *phi = w.phi.data();
    phi[lo] = 1.0;
    double most = 1.0;
    for (int j = lo + 1; j <= hi; ++j) {
        const double ratio = w.up[static_cast<std::size_t>(j)] * (rate(j - 1) / sigma);
        phi[j] = phi[j - 1] * ratio;
        if (phi[j] > kMsRescaleAbove) {
            for (int i = lo; i <= j; ++i) phi[i] /= kMsRescaleAbove;
            most /= kMsRescaleAbove;
        }
        most = std::max(most, phi[j]);
        // Beyond m the ratio only falls: once below 1 and the terms faded,
        // the rest is nothing.
        if (j > m && ratio < 1.0 && phi[j] < kMsFaded * most && j < hi) {
            hi = j;
            break;
        }
    }
    for (int j = lo; j <= hi; ++j) w.phi_found[static_cast<std::size_t>(j)] = phi[j] * found(j);
    for (int j = std::max(lo - 1, 0); j < hi; ++j) {
        const double sh = phi[j + 1] * sigma / rate(j);
        w.shift[static_cast<std::size_t>(j)] = sh;
        w.shift_found[static_cast<std::size_t>(j)] = sh * found(j);
    }
}

// One chain's arrivals, as a lane of a group worked through side by side:
// the level's distribution less one of its customers, ρ(j) = poly_k[j] /
// poly[j] forward from the bottom while the coefficients rise faster than
// the factor's odds (then ρ(j) = 1/q − odds·down(j)·ρ(j − 1) loses no
// precision), ψ(j) = poly_k[j] / poly[j + 1] backward from the top above
// that (ψ(j) = 1/p − up(j + 2)·ψ(j + 1) / odds).
struct MsLane {
    int chain = 0;   // its place in the level
    double inv_p = 0.0, inv_q = 0.0, odds = 0.0, inv_odds = 0.0;
    int turn = 0;    // the first count taken backward
    double value = 0.0, norm = 0.0, found = 0.0;
};

constexpr int kMsLanes = kCoreArrivalLanes;

// What the lanes' arrivals find beyond m − 1 servers' worth, E[(A − (m −
// 1))⁺], into w.excess.
void ms_lanes(int m, bool whole, int lo, int hi, MsWork &w, MsLane *lane, int lanes) {
    const double *up = w.up.data(), *down = w.down.data();
    const double *phi = w.phi.data(), *phi_found = w.phi_found.data();
    const double *shift = w.shift.data(), *shift_found = w.shift_found.data();
    // Forward, all lanes together up to the first turn, then each on.
    int common = hi + 1;
    for (int l = 0; l < lanes; ++l) {
        MsLane &x = lane[l];
        // The turn: the first count above lo whose ratio up falls below the
        // odds (up falls as the count rises).
        int below = lo + 1, above = hi + 1;
        if (!(x.inv_q > 0.0)) {
            above = lo;
        } else {
            while (below < above) {
                const int mid = (below + above) / 2;
                if (up[mid] < x.odds)
                    above = mid;
                else
                    below = mid + 1;
            }
        }
        x.turn = above;
        x.value = x.inv_q;
        x.norm = x.found = 0.0;
        common = std::min(common, x.turn);
    }
    auto forward = [&](MsLane &x, int j) {
        if (j > lo) x.value = std::max(x.inv_q - x.odds * down[j] * x.value, 0.0);
        x.norm += phi[j] * x.value;
        x.found += phi_found[j] * x.value;
    };
    if (lo < common) {
        // The lanes' common stretch on the core's vector loops.
        CoreArrivalLanes together{};
        for (int l = 0; l < lanes; ++l) {
            forward(lane[l], lo);
            together.inv_q[l] = lane[l].inv_q;
            together.odds[l] = lane[l].odds;
            together.value[l] = lane[l].value;
            together.norm[l] = lane[l].norm;
            together.found[l] = lane[l].found;
        }
        CoreLanesArrivals(together, down, phi, phi_found, lo + 1, common);
        for (int l = 0; l < lanes; ++l) {
            lane[l].value = together.value[l];
            lane[l].norm = together.norm[l];
            lane[l].found = together.found[l];
        }
    }
    for (int l = 0; l < lanes; ++l)
        for (int j = std::max(common, lo); j < lane[l].turn; ++j) forward(lane[l], j);
    // Backward from hi − 1, all lanes together down to the last turn, then
    // each down to its own (and lo − 1 when nothing went forward).
    int highest = lo - 1;
    for (int l = 0; l < lanes; ++l) {
        MsLane &x = lane[l];
        if (x.turn > hi) continue;
        // At the top: 1/p, or past a cut 1 / (p + q·up(hi)).
        x.value = whole ? x.inv_p : x.inv_p / (1.0 + up[hi] / x.odds);
        highest = std::max(highest, x.turn);
    }
    auto backward = [&](MsLane &x, int t) {
        if (t < hi - 1) x.value = std::max(x.inv_p - up[t + 2] * x.inv_odds * x.value, 0.0);
        x.norm += shift[t] * x.value;
        x.found += shift_found[t] * x.value;
    };
    const int bottom = std::max(highest, 0);
    if (hi - 1 >= bottom) {
        for (int l = 0; l < lanes; ++l)
            if (lane[l].turn <= hi) backward(lane[l], hi - 1);
        if (hi - 2 >= bottom) {
            // The lanes' common stretch on the core's vector loops.
            CoreArrivalLanes together{};
            for (int l = 0; l < lanes; ++l) {
                together.inv_p[l] = lane[l].inv_p;
                together.inv_odds[l] = lane[l].inv_odds;
                together.value[l] = lane[l].value;
                together.norm[l] = lane[l].norm;
                together.found[l] = lane[l].found;
            }
            CoreLanesArrivalsBack(together, up, shift, shift_found, hi - 2, bottom);
            for (int l = 0; l < lanes; ++l) {
                if (lane[l].turn > hi) continue;
                lane[l].value = together.value[l];
                lane[l].norm = together.norm[l];
                lane[l].found = together.found[l];
            }
        }
    }
    for (int l = 0; l < lanes; ++l) {
        MsLane &x = lane[l];
        if (x.turn > hi) continue;
        const int stop = x.turn == lo ? std::max(lo - 1, 0) : x.turn;
        for (int t = std::min(highest, hi) - 1; t >= stop; --t) backward(x, t);
    }
    for (int l = 0; l < lanes; ++l) {
        const MsLane &x = lane[l];
        w.excess[static_cast<std::size_t>(x.chain)] = x.norm > 0.0 ? std::max(0.0, x.found / x.norm - (m - 1)) : 0.0;
    }
}

// Every closed chain's residence from what its arrivals find; chains alike
// (the same chance taken out) find the same.
void ms_level_arrivals(int m, double room, bool whole, int lo, int hi, MsWork &w, CsMsChain *first, CsMsChain *last) {
    const int count = static_cast<int>(last - first);
    ms_fit(w.excess, count);
    ms_fit(w.same, count);
    MsLane lane[kMsLanes];
    int lanes = 0;
    for (int i = 0; i < count; ++i) {
        w.same[static_cast<std::size_t>(i)] = -1;
        if (first[i].open) continue;
        const double p = w.factors[static_cast<std::size_t>(i)].removed;
        for (int e = i - 1; e >= std::max(0, i - 8); --e)
            if (!first[e].open && w.factors[static_cast<std::size_t>(e)].removed == p) {
                w.same[static_cast<std::size_t>(i)] = w.same[static_cast<std::size_t>(e)] >= 0 ? w.same[static_cast<std::size_t>(e)] : e;
                break;
            }
        if (w.same[static_cast<std::size_t>(i)] >= 0) continue;
        MsLane &x = lane[lanes++];
        const double q = 1.0 - p;
        x.chain = i;
        x.inv_p = p > 0.0 ? 1.0 / p : 0.0;
        x.inv_q = q > 0.0 ? 1.0 / q : 0.0;
        x.odds = q > 0.0 ? p / q : HUGE_VAL;
        x.inv_odds = p > 0.0 ? q / p : HUGE_VAL;
        if (lanes == kMsLanes) {
            ms_lanes(m, whole, lo, hi, w, lane, lanes);
            lanes = 0;
        }
    }
    if (lanes > 0) ms_lanes(m, whole, lo, hi, w, lane, lanes);
    for (int i = 0; i < count; ++i) {
        CsMsChain &c = first[i];
        if (c.open) continue;
        const int from = w.same[static_cast<std::size_t>(i)];
        const double excess = w.excess[static_cast<std::size_t>(from >= 0 ? from : i)];
        c.w = c.s / room * (1.0 + excess / m);
        c.saturated = false;
    }
}

// The residence of each closed chain of one level [first, last), for m ≥ 2
// servers, from the distribution of what its arrivals find (see the top of
// this file).
void ms_closed_level(int m, const MsLevel &v, CsMsChain *first, CsMsChain *last) {
    MsWork &w = ms_work;
    const int count = static_cast<int>(last - first);
    const double room = std::max(1.0 - v.above, kMsLeastRoom);
    ms_fit(w.factors, count);

    // Each chain's chance of a customer being there, and the level's degree
    // and mean.
    long whole_customers = 0;
    double mean = 0.0, sure = 0.0;   // the customers surely there, every one of its chain's
    for (int i = 0; i < count; ++i) {
        const CsMsChain &c = first[i];
        MsFactors &f = w.factors[static_cast<std::size_t>(i)];
        f = MsFactors{};
        if (c.open) continue;
        const double a = m * c.util / room, away = c.n - c.queue;
        const double p = std::clamp(away > 0.0 ? a / (a + away) : a > 0.0 ? 1.0 : 0.0, 0.0, 1.0);
        if (!(p > 0.0)) continue;
        const double n = std::max(c.n, 0.0);
        const double whole = std::floor(n + 1e-12);
        f.whole = static_cast<int>(std::min(whole, kMsMostCustomers));
        f.p = p;
        f.part = (n - whole) * p;
        if (!(f.part > 0.0)) f.part = 0.0;
        whole_customers += f.whole + (f.part > 0.0 ? 1 : 0);
        mean += f.whole * p + f.part;
        if (p >= 1.0) sure += f.whole;
    }

    const int degree = static_cast<int>(std::min<long>(whole_customers, INT_MAX / 4));
    // Scaled so that the polynomial's mean lies at the customers there now
    // (the distribution, weighed by the servers' rates, lies there too).
    double sigma = 1.0;
    if (v.closed_queue > mean && degree > v.closed_queue && mean > 0.0)
        sigma = std::min(v.closed_queue * (degree - mean) / ((degree - v.closed_queue) * mean), 1e100);
    for (int i = 0; i < count; ++i) {
        MsFactors &f = w.factors[static_cast<std::size_t>(i)];
        const CsMsChain &c = first[i];
        if (c.open) continue;
        // Its own arrival takes out one whole customer, or its fraction.
        const double part = f.part;
        f.part = ms_scaled(part, sigma);
        f.p = ms_scaled(f.p, sigma);
        f.removed = f.whole >= 1 ? f.p : f.part;
    }
    // The factors by chance: chains alike (the same chance and the same
    // fraction) make one group, whose customers are binomial.
    w.groups.clear();
    for (int i = 0; i < count; ++i) {
        const MsFactors &f = w.factors[static_cast<std::size_t>(i)];
        if (f.whole == 0 && !(f.part > 0.0)) continue;
        const int parts = f.part > 0.0 ? 1 : 0;
        const int from = std::max(0, static_cast<int>(w.groups.size()) - 8);
        bool joined = false;
        for (int g = static_cast<int>(w.groups.size()) - 1; g >= from && !joined; --g) {
            MsGroup &e = w.groups[static_cast<std::size_t>(g)];
            if (e.p == f.p && (e.part == f.part || !parts || !e.parts)) {
                e.whole += f.whole;
                e.parts += parts;
                if (parts) e.part = f.part;
                joined = true;
            }
        }
        if (!joined) w.groups.push_back({f.p, f.whole, f.part, parts});
    }

    ms_fit(w.rate, m + 1);
    ms_fit(w.idle_per, m + 1);
    const double u = std::min(v.open_util / room, kMsOpenCeiling);
    const double a = m * std::max(u, 0.0);
    ms_open_part(m, a, w);

    // The polynomial up to the count where the distribution has faded,
    // first guessed from the customers there now and raised until it
    // holds (the coefficients below a cut are those of the whole product).
    int cut = std::min(degree, static_cast<int>(std::max(v.closed_queue, sure) + 8.0 * std::sqrt(v.closed_queue + 1.0)) + m + 10);
    int lo = 0, hi = 0;
    for (;;) {
        ms_level_distribution(m, a, sigma, cut, w, lo, hi);
        if (hi < cut || cut >= degree) break;
        cut = std::min(degree, 2 * cut + m);
    }
    // Backward from the polynomial's top, or from where the distribution
    // faded.
    ms_level_arrivals(m, room, hi == degree, lo, hi, w, first, last);
}

// The residence of each closed chain of a one-server level: the customers
// the Linearizer's estimate finds, as at any single queue.
void ms_closed_single(const MsLevel &v, CsMsChain *first, CsMsChain *last) {
    const double room = std::max(1.0 - v.above, kMsLeastRoom);
    for (CsMsChain *c = first; c != last; ++c) {
        if (c->open) continue;
        const double found = v.found - c->f + c->fixed + v.open_queue;
        c->w = c->s / room * (1.0 + std::max(0.0, found));
        c->saturated = false;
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
    if (which == CsMsWhich::kOpen) return;
    if (m == 1)
        ms_closed_single(v, first, last);
    else
        ms_closed_level(m, v, first, last);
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
