// Series of solutions: the steps of a growth run solve one network after
// another whose loads change a little from step to step. While a series is
// open the Linearizer works part by part:
// - chains that share no queueing centre do not see one another (a delay
//   serves everyone at once, so it joins no one; an open chain's load is
//   fixed, but it joins the chains of every centre it visits, whose closed
//   queues its residences follow), so each group of chains linked through
//   the centres they visit is solved as a network of its own. A call with
//   one customer less in a chain then iterates its own part only: the work
//   of a solution grows with the closed chains of a part, not with the
//   square of all closed chains;
// - a part keeps what the first pass of its last solution ended with, and
//   the next solution of the same part starts that pass's calls there
//   (CsLinearizerStart) instead of from customers spread evenly;
// - a part whose every input (populations, arrival rates, priorities,
//   visits, services, serial weights, centre kinds) is what it was at its
//   last solution, under a tolerance no tighter, keeps that solution.
// Each part is solved in solver arrays of its own, swapped in for the
// global ones while its Linearizer runs, with its chains and centres
// numbered in the whole network's order (closed chains first, centre 1 the
// terminal delay), so every sum keeps its order. The figures agree with a
// solution of the whole network within that solution's own distance from
// the method's fixed point, not bit for bit: a lone model run keeps solving
// the whole network.
#include <algorithm>
#include <memory>
#include <numeric>
#include <unordered_map>
#include <utility>
#include <vector>

#include "cs_linearizer.h"

namespace {

// The solver arrays that the Linearizer and the core read and write, for
// one part.
struct PartsArrays {
    CsVector<int> center_type, qdisc, nproc, ch_pri;
    CsVector<double> ch_mpl, ch_arr_rate, ch_rt;
    CsTable<double> ch_visits, ch_serial, ch_services, ch_tpt, ch_util, ch_wait, ch_qlen, F, lnzr_Lej;

    void SwapWithGlobal() {
        ::center_type.Swap(center_type);
        ::qdisc.Swap(qdisc);
        ::nproc.Swap(nproc);
        ::ch_pri.Swap(ch_pri);
        ::ch_mpl.Swap(ch_mpl);
        ::ch_arr_rate.Swap(ch_arr_rate);
        ::ch_rt.Swap(ch_rt);
        ::ch_visits.Swap(ch_visits);
        ::ch_serial.Swap(ch_serial);
        ::ch_services.Swap(ch_services);
        ::ch_tpt.Swap(ch_tpt);
        ::ch_util.Swap(ch_util);
        ::ch_wait.Swap(ch_wait);
        ::ch_qlen.Swap(ch_qlen);
        ::F.Swap(F);
        ::lnzr_Lej.Swap(lnzr_Lej);
    }
};

// While a part is solved, its arrays stand in for the global ones.
class PartsSwapIn {
  public:
    explicit PartsSwapIn(PartsArrays &a) : a_(a) { a_.SwapWithGlobal(); }
    ~PartsSwapIn() { a_.SwapWithGlobal(); }
    PartsSwapIn(const PartsSwapIn &) = delete;
    PartsSwapIn &operator=(const PartsSwapIn &) = delete;

  private:
    PartsArrays &a_;
};

struct Part {
    // The whole network's chains of the part (closed ones first, each kind
    // in order) and centres (centre 1 first, then the centres its chains
    // visit, in order): part chain i + 1 is chains[i], part centre j + 1 is
    // centres[j].
    std::vector<int> chains, centres;
    int closed = 0;
    // What makes the layout: the chains and centres, each centre's kind and
    // its visitors. A part is the same part from one solution to the next
    // when its layout is.
    std::vector<int> layout;
    PartsArrays arrays;
    CsLinearizerStart start;
    bool solved = false;
    bool open_saturated = false;   // its open load alone filled a centre
    CsLinearizerTolerance tolerance;
    CsConvergence convergence;
    long used = 0;   // the series' solution that last used it
};

// The groups of chains linked through the queueing centres they visit
// (parts_find), in the order of their first chains: each a list of chains
// in order and of centres (centre 1 first).
struct PartsFound {
    std::vector<int> chains, centres;
};

// What the groups are found from: per centre whether it is a delay and
// per centre and chain whether the chain visits it (its visits not 0).
struct PartsPattern {
    int nch = -1, ncen = -1;
    std::vector<unsigned char> cells;
};

struct PartsSeries {
    bool open = false;
    long solution = 0;
    std::unordered_map<int, std::unique_ptr<Part>> parts;   // by the part's first chain
    // The groups of the last solution, and the pattern they were found from.
    std::vector<PartsFound> found;
    PartsPattern pattern;
};
PartsSeries parts_series;

// A solution kept for a part is dropped once this many solutions went by
// without it (a solution without saturated chains, after one with them).
constexpr long kPartsKeptSolutions = 4;

// A part's calls stop as soon as its own changes are small, where the
// whole network's calls go on while any part still moves; its figures come
// as close to the method's fixed point as the whole network's solution
// when its tolerances are a ten-thousandth of those its population gives
// (the growth run of the 20-node bench cluster: with a tenth, the first
// step solved by parts was off by ten times a whole solution's own
// distance from its fixed point).
constexpr double kPartsTolerance = 1e-4;

int parts_root(std::vector<int> &parent, int k) {
    while (parent[static_cast<std::size_t>(k)] != k) {
        const int up = parent[static_cast<std::size_t>(parent[static_cast<std::size_t>(k)])];
        parent[static_cast<std::size_t>(k)] = up;
        k = up;
    }
    return k;
}

// Takes the network's pattern (see PartsPattern) into `pattern`; answers
// whether it is the one held before.
bool parts_same_pattern(PartsPattern &pattern, int nch, int ncen) {
    const std::size_t size = static_cast<std::size_t>(ncen) * (static_cast<std::size_t>(nch) + 1);
    bool same = pattern.nch == nch && pattern.ncen == ncen && pattern.cells.size() == size;
    if (!same) {
        pattern.nch = nch;
        pattern.ncen = ncen;
        pattern.cells.assign(size, 0);
    }
    unsigned char *cell = pattern.cells.data();
    for (int j = 1; j <= ncen; ++j) {
        const unsigned char delay = center_type[j] == CS_DELAY ? 1 : 0;
        same = same && cell[0] == delay;
        cell[0] = delay;
        const double *v = ch_visits[j];
        unsigned char differ = 0;
        for (int k = 1; k <= nch; ++k) {
            const unsigned char visits = v[k] != 0.0 ? 1 : 0;
            differ |= cell[k] ^ visits;
            cell[k] = visits;
        }
        same = same && differ == 0;
        cell += nch + 1;
    }
    return same;
}

std::vector<PartsFound> parts_find(int nch, int ncen) {
    std::vector<int> parent(static_cast<std::size_t>(nch) + 1);
    std::iota(parent.begin(), parent.end(), 0);
    for (int j = 1; j <= ncen; ++j) {
        if (center_type[j] == CS_DELAY) continue;
        const double *v = ch_visits[j];
        int first = 0;
        for (int k = 1; k <= nch; ++k) {
            if (v[k] == 0.0) continue;
            if (first == 0) {
                first = parts_root(parent, k);
                continue;
            }
            const int r = parts_root(parent, k);
            if (r != first) parent[static_cast<std::size_t>(std::max(r, first))] = std::min(r, first);
            first = std::min(r, first);
        }
    }
    std::vector<PartsFound> found;
    std::vector<int> index(static_cast<std::size_t>(nch) + 1, -1);
    for (int k = 1; k <= nch; ++k) {
        const auto r = static_cast<std::size_t>(parts_root(parent, k));
        if (index[r] < 0) {
            index[r] = static_cast<int>(found.size());
            found.emplace_back().centres.push_back(1);
        }
        found[static_cast<std::size_t>(index[r])].chains.push_back(k);
    }
    std::vector<int> last(found.size(), 1);
    for (int j = 2; j <= ncen; ++j) {
        const double *v = ch_visits[j];
        for (int k = 1; k <= nch; ++k) {
            if (v[k] == 0.0) continue;
            const auto p = static_cast<std::size_t>(index[static_cast<std::size_t>(parts_root(parent, k))]);
            if (last[p] == j) continue;
            last[p] = j;
            found[p].centres.push_back(j);
        }
    }
    return found;
}

// The layout of a found part (see Part::layout).
std::vector<int> parts_layout(const PartsFound &f, int ncl) {
    std::vector<int> layout;
    layout.push_back(static_cast<int>(f.chains.size()));
    layout.push_back(static_cast<int>(std::count_if(f.chains.begin(), f.chains.end(), [&](int k) { return k <= ncl; })));
    layout.insert(layout.end(), f.chains.begin(), f.chains.end());
    layout.insert(layout.end(), f.centres.begin(), f.centres.end());
    for (const int j : f.centres) {
        layout.push_back(center_type[j]);
        layout.push_back(qdisc[j]);
        layout.push_back(nproc[j]);
        const double *v = ch_visits[j];
        for (std::size_t i = 0; i < f.chains.size(); ++i)
            if (v[f.chains[i]] != 0.0) layout.push_back(static_cast<int>(i) + 1);
        layout.push_back(-1);
    }
    return layout;
}

// Sets `to` to `from`; answers whether it was something else.
template <typename T>
bool parts_take(T &to, T from) {
    const bool changed = !(to == from);
    to = from;
    return changed;
}

// Copies the part's inputs from the whole network's arrays into its own;
// answers whether any of them changed since the last solution.
bool parts_gather(Part &p) {
    PartsArrays &a = p.arrays;
    const int nk = static_cast<int>(p.chains.size());
    const int nc = static_cast<int>(p.centres.size());
    a.center_type.Grow(nc + 1);
    a.qdisc.Grow(nc + 1);
    a.nproc.Grow(nc + 1);
    a.ch_pri.Grow(nk + 1);
    a.ch_mpl.Grow(nk + 1);
    a.ch_arr_rate.Grow(nk + 1);
    a.ch_rt.Grow(nk + 1);
    for (CsTable<double> *t :
         {&a.ch_visits, &a.ch_serial, &a.ch_services, &a.ch_tpt, &a.ch_util, &a.ch_wait, &a.ch_qlen, &a.F})
        t->Grow(nc + 1, nk + 1);
    bool changed = !p.solved;
    for (int j = 1; j <= nc; ++j) {
        const int J = p.centres[static_cast<std::size_t>(j - 1)];
        a.center_type[j] = center_type[J];
        a.qdisc[j] = qdisc[J];
        a.nproc[j] = nproc[J];
    }
    for (int k = 1; k <= nk; ++k) {
        const int K = p.chains[static_cast<std::size_t>(k - 1)];
        changed |= parts_take(a.ch_pri[k], ch_pri[K]);
        changed |= parts_take(a.ch_mpl[k], ch_mpl[K]);
        changed |= parts_take(a.ch_arr_rate[k], ch_arr_rate[K]);
    }
    for (int j = 1; j <= nc; ++j) {
        const int J = p.centres[static_cast<std::size_t>(j - 1)];
        const double *visits = ch_visits[J], *serial = ch_serial[J], *services = ch_services[J];
        double *to_visits = a.ch_visits[j], *to_serial = a.ch_serial[j], *to_services = a.ch_services[j];
        for (int k = 1; k <= nk; ++k) {
            const int K = p.chains[static_cast<std::size_t>(k - 1)];
            changed |= parts_take(to_visits[k], visits[K]);
            changed |= parts_take(to_serial[k], serial[K]);
            changed |= parts_take(to_services[k], services[K]);
        }
    }
    return changed;
}

// The part's results into the whole network's arrays.
void parts_scatter(Part &p) {
    PartsArrays &a = p.arrays;
    const int nk = static_cast<int>(p.chains.size());
    const int nc = static_cast<int>(p.centres.size());
    for (int k = 1; k <= nk; ++k) {
        const int K = p.chains[static_cast<std::size_t>(k - 1)];
        ch_rt[K] = a.ch_rt[k];
        ch_wait[0][K] = a.ch_wait[0][k];
    }
    for (int j = 1; j <= nc; ++j) {
        const int J = p.centres[static_cast<std::size_t>(j - 1)];
        const double *tpt = a.ch_tpt[j], *util = a.ch_util[j], *wait = a.ch_wait[j], *qlen = a.ch_qlen[j],
                     *frac = a.F[j];
        double *to_tpt = ch_tpt[J], *to_util = ch_util[J], *to_wait = ch_wait[J], *to_qlen = ch_qlen[J],
               *to_frac = F[J];
        for (int k = 1; k <= nk; ++k) {
            const int K = p.chains[static_cast<std::size_t>(k - 1)];
            to_tpt[K] = tpt[k];
            to_util[K] = util[k];
            to_wait[K] = wait[k];
            to_qlen[K] = qlen[k];
            to_frac[K] = frac[k];
        }
    }
}

// Whether the part's open load alone filled one of its centres (the
// Linearizer then scales it down and says so, which a kept solution would
// not do again).
bool parts_open_saturated(const Part &p) {
    const PartsArrays &a = p.arrays;
    for (int j = 1; j <= static_cast<int>(p.centres.size()); ++j)
        if (a.center_type[j] != CS_DELAY && a.ch_util[j][0] >= 1.0) return true;
    return false;
}

}  // namespace

void CsSolutionSeriesBegin() {
    parts_series.parts.clear();
    parts_series.found.clear();
    parts_series.pattern = PartsPattern{};
    parts_series.solution = 0;
    parts_series.open = true;
}

void CsSolutionSeriesEnd() {
    parts_series.parts.clear();
    parts_series.found.clear();
    parts_series.pattern = PartsPattern{};
    parts_series.solution = 0;
    parts_series.open = false;
}

bool CsSolutionSeriesOpen() { return parts_series.open; }

CsConvergence CsLinearizerByParts(FILE *trace, int nch, int ncl, int ncen) {
    PartsSeries &series = parts_series;
    const long solution = ++series.solution;
    // Whatever no part writes (a chain's figures at the centres of other
    // parts) is 0, as a solution of the whole network leaves it.
    F.Fill(ncen, nch, 0.0);
    CsConvergence done;
    // The groups are found again only when what they follow from changed.
    if (!parts_same_pattern(series.pattern, nch, ncen)) series.found = parts_find(nch, ncen);
    const std::vector<PartsFound> &found = series.found;
    int number = 0;
    for (const PartsFound &f : found) {
        ++number;
        std::vector<int> layout = parts_layout(f, ncl);
        std::unique_ptr<Part> &slot = series.parts[f.chains.front()];
        if (!slot || slot->layout != layout) {
            slot = std::make_unique<Part>();
            slot->chains = f.chains;
            slot->centres = f.centres;
            slot->closed = layout[1];
            slot->layout = std::move(layout);
        }
        Part &p = *slot;
        p.used = solution;
        const bool changed = parts_gather(p);
        double population = 0.0;
        for (int k = 1; k <= p.closed; ++k) population += p.arrays.ch_mpl[k];
        CsLinearizerTolerance tolerance = CsLinearizerTolerances(population);
        tolerance.full *= kPartsTolerance;
        tolerance.reduced *= kPartsTolerance;
        const bool keep = !changed && !p.open_saturated && p.tolerance.full <= tolerance.full &&
                          p.tolerance.reduced <= tolerance.reduced;
        if (trace)
            std::fprintf(trace, "Part %d: %zu chains (%d closed), %zu centres%s\n", number, p.chains.size(), p.closed,
                         p.centres.size(), keep ? ", as at its last solution" : p.start.kept ? ", from its last solution" : "");
        if (!keep) {
            {
                PartsSwapIn in(p.arrays);
                p.convergence = CsLinearizerSolve(trace, static_cast<int>(p.chains.size()), p.closed,
                                                  static_cast<int>(p.centres.size()), tolerance, &p.start);
            }
            p.solved = true;
            p.tolerance = tolerance;
            p.open_saturated = parts_open_saturated(p);
            done += p.convergence;
        } else {
            done.converged = done.converged && p.convergence.converged;
        }
        parts_scatter(p);
    }
    std::erase_if(series.parts, [solution](const auto &entry) {
        return entry.second->used + kPartsKeptSolutions <= solution;
    });
    return done;
}
