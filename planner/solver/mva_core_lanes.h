// The loops of the mean-value core that run along the centres of one chain,
// written once for a lane type and compiled for two vector widths: SSE2
// (every x86-64; mva_core.cpp) and AVX2 (mva_core_avx2.cpp, compiled for
// that instruction set alone and chosen at run time where the processor has
// it). A lane type L holds L::kLanes doubles, one centre each, and gives the
// operations below; each lane does the same operations in the same order as
// the scalar code (CoreLanes1), so the results do not depend on the width.
// Fused multiply-add is not among the operations: it would round once where
// the method rounds twice.
//
// This header includes nothing, and what it defines is local to each file
// that includes it, so that no function compiled for AVX2 can be taken by
// the linker for another file's call.
//
//   V Set1(double)            every lane the value
//   V Load(const double *)    L::kLanes centres from there (unaligned)
//   void Store(double *, V)
//   V Add(V, V), Sub(V, V), Mul(V, V), Abs(V)
//   M Gt(V, V)                per lane a > b
//   V Keep(M, V)              per lane the value where the mask is set, else +0
//   M Or(M, M); bool Any(M), All(M)
//   M LoadMask(const double *)  a mask kept in memory: all bits set, or +0
//   V Select(M, V a, V b)     per lane a where the mask is set, else b
//   V AtLeastZero(V a)        per lane a < 0 ? +0 : a, as std::max(a, 0.0)
//   void Transpose(V (&)[kLanes])  rows of lanes to columns
#pragma once

// The rows of one closed chain that its update reads and writes, from
// centre 1 on; `n_per_rt` is population / response time, `inv_n` 1 /
// population, `n` the population.
struct CoreUpdateRows {
    double n_per_rt, inv_n, n;
    const double *__restrict v;
    const double *__restrict sv;
    const double *__restrict w;
    double *__restrict q;
    double *__restrict x;
    double *__restrict u;
    double *__restrict f_next;
    double *__restrict seen_next;
};

// The most chains whose response sums are taken side by side.
constexpr int kCoreMaxGroup = 16;

// Up to four chains' arrivals at a level of a multi-server centre, worked
// through side by side (multiserver.cpp): per lane the reciprocals of the
// chances that the customer it takes out is away (inv_q) and there
// (inv_p), the odds of that chance and their reciprocal, and the running
// ratio, weight and found sums. Unused lanes hold zeros.
constexpr int kCoreArrivalLanes = 4;
struct CoreArrivalLanes {
    double inv_q[kCoreArrivalLanes], odds[kCoreArrivalLanes], value[kCoreArrivalLanes];
    double norm[kCoreArrivalLanes], found[kCoreArrivalLanes];
    double inv_p[kCoreArrivalLanes], inv_odds[kCoreArrivalLanes];
};

// The rows of a group of chains whose response sums are taken together,
// each row from centre 1 on. Past the group's `n` chains, up to a whole
// register of chains, the rows are zeros (gv, sv, f, fixed) and a row that
// may be written (w).
struct CoreGroupRows {
    const double *gv[kCoreMaxGroup];
    double *w[kCoreMaxGroup];
    // What the residences at first-come-first-served centres are made of:
    // w = sv·(1 + (seen − f + fixed))·inv_room; `fcfs` per centre all bits
    // set at such a centre, +0 elsewhere (there w is as it was).
    const double *sv[kCoreMaxGroup];
    const double *f[kCoreMaxGroup];
    const double *fixed[kCoreMaxGroup];
    const double *seen, *inv_room, *fcfs;
    int n;
};

// The loops of one vector width (see below).
struct CoreLaneKernels {
    // The closed update of a chain at centres 1 to ncen without open chains,
    // and its next fractions; answers whether a change is above the
    // tolerance.
    bool (*update)(const CoreUpdateRows &rows, int ncen, double tolerance);
    // Throughputs and utilisations of the chain at centres 1 to ncen, which
    // `update` leaves.
    void (*flows)(const CoreUpdateRows &rows, int ncen);
    // r[i] = Σ gv[i][j]·w[i][j] over centres 1 to ncen in centre order, for
    // chains 0 to n − 1 (n at most `group`); with `residences` the
    // residences at first-come-first-served centres are made (and stored)
    // on the way.
    void (*response)(const CoreGroupRows &rows, bool residences, int ncen, double *r);
    int group;
    int lanes;   // centres (and chains) to a register: a group's rows are read in steps of this
    // out[i] = Σ taps[k]·in[i − k] over k = 0 to width in order, each sum
    // from +0, for i = 0 to last; `in` is read from −width to last + 3
    // (whole registers).
    void (*convolve)(const double *taps, int width, const double *in, int last, double *out);
    // For j = from to to − 1, in every lane: value = max(inv_q − odds·down[j]·value,
    // 0), then norm += phi[j]·value and found += phi_found[j]·value.
    void (*arrivals)(CoreArrivalLanes &lanes, const double *down, const double *phi, const double *phi_found,
                     int from, int to);
    // For t = from down to to, in every lane: value = max(inv_p − up[t + 2]·inv_odds·value,
    // 0), then norm += shift[t]·value and found += shift_found[t]·value.
    void (*arrivals_back)(CoreArrivalLanes &lanes, const double *up, const double *shift, const double *shift_found,
                          int from, int to);
};

// The AVX2 loops, or nullptr when they are not built (not x86-64).
const CoreLaneKernels *CoreAvx2Kernels();

// The convolution and the arrivals' forward pass on the loops the core
// uses (CoreLaneKernels::convolve, ::arrivals; CsCoreUseWideVectors).
void CoreLanesConvolve(const double *taps, int width, const double *in, int last, double *out);
void CoreLanesArrivals(CoreArrivalLanes &lanes, const double *down, const double *phi, const double *phi_found,
                       int from, int to);
void CoreLanesArrivalsBack(CoreArrivalLanes &lanes, const double *up, const double *shift, const double *shift_found,
                           int from, int to);

namespace {

// One lane: the scalar code itself, and the ends of the rows.
struct CoreLanes1 {
    static constexpr int kLanes = 1;
    using V = double;
    using M = bool;
    static V Set1(double a) { return a; }
    static V Load(const double *p) { return *p; }
    static void Store(double *p, V a) { *p = a; }
    static V Add(V a, V b) { return a + b; }
    static V Sub(V a, V b) { return a - b; }
    static V Mul(V a, V b) { return a * b; }
    static V Abs(V a) { return __builtin_fabs(a); }
    static M Gt(V a, V b) { return a > b; }
    static V Keep(M m, V a) { return m ? a : 0.0; }
    static M Or(M a, M b) { return a || b; }
    static bool Any(M m) { return m; }
    static bool All(M m) { return m; }
    static M LoadMask(const double *p) { return *p != 0.0; }   // all bits set is a NaN, not 0
    static V Select(M m, V a, V b) { return m ? a : b; }
    static V AtLeastZero(V a) { return a < 0.0 ? 0.0 : a; }
    static void Transpose(V (&)[1]) {}
};

// What the update of one chain takes at every centre, spread over the lanes.
template <typename L>
struct CoreUpdateLanes {
    typename L::V n_per_rt, inv_n, n, tolerance, zero;
    CoreUpdateLanes(const CoreUpdateRows &r, double tol)
        : n_per_rt(L::Set1(r.n_per_rt)), inv_n(L::Set1(r.inv_n)), n(L::Set1(r.n)), tolerance(L::Set1(tol)),
          zero(L::Set1(0.0)) {}
};

// The residence w and the new throughput x = w > 0 ? n·v / R : 0 (n / R
// taken once) at the centres from j.
template <typename L>
struct CoreFlow {
    typename L::V w, through, x;
    CoreFlow(const CoreUpdateRows &r, const CoreUpdateLanes<L> &c, int j)
        : w(L::Load(r.w + j)), through(L::Mul(c.n_per_rt, L::Load(r.v + j))), x(L::Keep(L::Gt(w, c.zero), through)) {}
    // Stores the throughput and the utilisation x·sv.
    void Store(const CoreUpdateRows &r, int j) const {
        L::Store(r.x + j, x);
        L::Store(r.u + j, L::Mul(x, L::Load(r.sv + j)));
    }
};

// The update at the centres from j: notes in `hits` a change of the queue
// length (relative to the population) above the tolerance, and answers the
// fresh queue length n·v·w / R; `settled` is x·w, the queue length as the
// end of an iteration without open chains leaves it. Throughput and
// utilisation are stored when `store_flow`.
template <typename L>
typename L::V CoreUpdateAt(const CoreUpdateRows &r, const CoreUpdateLanes<L> &c, int j, typename L::M &hits,
                           typename L::V &settled, bool store_flow) {
    const CoreFlow<L> flow(r, c, j);
    const typename L::V fresh = L::Mul(flow.through, flow.w);
    const typename L::V change = L::Mul(L::Abs(L::Sub(fresh, L::Load(r.q + j))), c.inv_n);
    hits = L::Or(hits, L::Gt(change, c.tolerance));
    if (store_flow) flow.Store(r, j);
    settled = L::Mul(flow.x, flow.w);
    return fresh;
}

// Without open chains: the queue length x·w at the centres from j, the
// next iteration's fractions q / N there, and their part N·f of what a
// newcomer sees (added after the chains before this one).
template <typename L>
void CoreSettleAt(const CoreUpdateRows &r, const CoreUpdateLanes<L> &c, int j, typename L::V settled) {
    L::Store(r.q + j, settled);
    const typename L::V f = L::Mul(settled, c.inv_n);
    L::Store(r.f_next + j, f);
    L::Store(r.seen_next + j, L::Add(L::Load(r.seen_next + j), L::Mul(c.n, f)));
}

// The update of a chain at every centre without open chains. Throughput
// and utilisation are left to CoreFlows: they enter no sum of the
// iteration but at the priority centres.
template <typename L>
bool CoreUpdateDense(const CoreUpdateRows &rows, int ncen, double tolerance) {
    const CoreUpdateRows r = rows;   // not reloaded after each store
    const CoreUpdateLanes<L> c(r, tolerance);
    typename L::M hits = L::Gt(c.zero, c.zero);
    int j = 1;
    for (; j + L::kLanes - 1 <= ncen; j += L::kLanes) {
        typename L::V settled;
        CoreUpdateAt<L>(r, c, j, hits, settled, false);
        CoreSettleAt<L>(r, c, j, settled);
    }
    bool above = L::Any(hits);
    const CoreUpdateLanes<CoreLanes1> one(r, tolerance);
    for (; j <= ncen; ++j) {
        double settled;
        CoreUpdateAt<CoreLanes1>(r, one, j, above, settled, false);
        CoreSettleAt<CoreLanes1>(r, one, j, settled);
    }
    return above;
}

// Throughput and utilisation of a chain at every centre, from the residences
// and n / R of the iteration.
template <typename L>
void CoreFlows(const CoreUpdateRows &rows, int ncen) {
    const CoreUpdateRows r = rows;
    const CoreUpdateLanes<L> c(r, 0.0);
    int j = 1;
    for (; j + L::kLanes - 1 <= ncen; j += L::kLanes) CoreFlow<L>(r, c, j).Store(r, j);
    const CoreUpdateLanes<CoreLanes1> one(r, 0.0);
    for (; j <= ncen; ++j) CoreFlow<CoreLanes1>(r, one, j).Store(r, j);
}

// Residence at first-come-first-served centres from j: sv·(1 + (seen − f +
// fixed))·inv_room, with `seen` and `inv_room` of those centres.
template <typename L>
typename L::V CoreResidenceAt(const double *sv, typename L::V seen, const double *f, const double *fixed,
                              typename L::V inv_room, int j) {
    const typename L::V seen_here = L::Add(L::Sub(seen, L::Load(f + j)), L::Load(fixed + j));
    return L::Mul(L::Mul(L::Load(sv + j), L::Add(L::Set1(1.0), seen_here)), inv_room);
}

// The residences and response sums of up to kGroup chains side by side, so
// that each sum's additions overlap the others' and the residences: a
// register holds the sums of kLanes chains, the products of kLanes centres
// of each are turned from rows of centres into columns of chains and added,
// the first centre's first.
template <typename L, int kGroup, bool kResidences>
void CoreResponseRows(const CoreGroupRows &rows, int ncen, double *r) {
    static_assert(kGroup <= kCoreMaxGroup && kGroup % L::kLanes == 0);
    constexpr int kRegisters = kGroup / L::kLanes;
    const int used = (rows.n + L::kLanes - 1) / L::kLanes;
    typename L::V sums[kRegisters];
    for (typename L::V &sum : sums) sum = L::Set1(0.0);
    int j = 1;
    for (; j + L::kLanes - 1 <= ncen; j += L::kLanes) {
        typename L::V seen{}, inv_room{};
        typename L::M fcfs{};
        bool all_fcfs = true;
        if (kResidences) {
            seen = L::Load(rows.seen + j);
            inv_room = L::Load(rows.inv_room + j);
            fcfs = L::LoadMask(rows.fcfs + j);
            all_fcfs = L::All(fcfs);
        }
        for (int p = 0; p < used; ++p) {
            typename L::V products[L::kLanes];
            for (int i = 0; i < L::kLanes; ++i) {
                const int chain = p * L::kLanes + i;
                typename L::V w;
                if (kResidences) {
                    w = CoreResidenceAt<L>(rows.sv[chain], seen, rows.f[chain], rows.fixed[chain], inv_room, j);
                    if (!all_fcfs) w = L::Select(fcfs, w, L::Load(rows.w[chain] + j));
                    L::Store(rows.w[chain] + j, w);
                } else {
                    w = L::Load(rows.w[chain] + j);
                }
                products[i] = L::Mul(L::Load(rows.gv[chain] + j), w);
            }
            L::Transpose(products);
            for (int i = 0; i < L::kLanes; ++i) sums[p] = L::Add(sums[p], products[i]);
        }
    }
    double lanes[kGroup];
    for (int p = 0; p < used; ++p) L::Store(lanes + p * L::kLanes, sums[p]);
    for (; j <= ncen; ++j) {
        for (int i = 0; i < rows.n; ++i) {
            double *w = rows.w[i];
            if (kResidences && CoreLanes1::LoadMask(rows.fcfs + j))
                w[j] = CoreResidenceAt<CoreLanes1>(rows.sv[i], rows.seen[j], rows.f[i], rows.fixed[i],
                                                   rows.inv_room[j], j);
            lanes[i] += rows.gv[i][j] * w[j];
        }
    }
    for (int i = 0; i < rows.n; ++i) r[i] = lanes[i];
}

template <typename L, int kGroup>
void CoreResponseGroup(const CoreGroupRows &rows, bool residences, int ncen, double *r) {
    if (residences)
        CoreResponseRows<L, kGroup, true>(rows, ncen, r);
    else
        CoreResponseRows<L, kGroup, false>(rows, ncen, r);
}

// The last `kRegisters` registers of sums of CoreConvolve from i, each
// tap taken to every lane at once; the last register's lanes past `last`
// are left.
template <typename L, int kRegisters>
void CoreConvolveRest(const double *taps, int width, const double *in, int i, int last, double *out) {
    typename L::V a[kRegisters];
    for (typename L::V &sum : a) sum = L::Set1(0.0);
    for (int k = 0; k <= width; ++k) {
        const typename L::V t = L::Set1(taps[k]);
        const double *from = in + i - k;
        for (int r = 0; r < kRegisters; ++r) a[r] = L::Add(a[r], L::Mul(t, L::Load(from + r * L::kLanes)));
    }
    for (int r = 0; r < kRegisters; ++r, i += L::kLanes) {
        if (i + L::kLanes - 1 <= last) {
            L::Store(out + i, a[r]);
            continue;
        }
        double lanes[L::kLanes];
        L::Store(lanes, a[r]);
        for (int l = 0; i + l <= last; ++l) out[i + l] = lanes[l];
    }
}

// CoreLaneKernels::convolve: four registers of sums along i, each tap taken
// to every lane at once; the same products added in the same order as one
// sum after another.
template <typename L>
void CoreConvolve(const double *taps, int width, const double *in, int last, double *out) {
    constexpr int kStep = 4 * L::kLanes;
    int i = 0;
    for (; i + kStep - 1 <= last; i += kStep) {
        typename L::V a0 = L::Set1(0.0), a1 = a0, a2 = a0, a3 = a0;
        for (int k = 0; k <= width; ++k) {
            const typename L::V t = L::Set1(taps[k]);
            const double *from = in + i - k;
            a0 = L::Add(a0, L::Mul(t, L::Load(from)));
            a1 = L::Add(a1, L::Mul(t, L::Load(from + L::kLanes)));
            a2 = L::Add(a2, L::Mul(t, L::Load(from + 2 * L::kLanes)));
            a3 = L::Add(a3, L::Mul(t, L::Load(from + 3 * L::kLanes)));
        }
        L::Store(out + i, a0);
        L::Store(out + i + L::kLanes, a1);
        L::Store(out + i + 2 * L::kLanes, a2);
        L::Store(out + i + 3 * L::kLanes, a3);
    }
    // Then the registers left (at most four, the last one in part), together.
    switch ((last - i + L::kLanes) / L::kLanes) {
    case 1: CoreConvolveRest<L, 1>(taps, width, in, i, last, out); break;
    case 2: CoreConvolveRest<L, 2>(taps, width, in, i, last, out); break;
    case 3: CoreConvolveRest<L, 3>(taps, width, in, i, last, out); break;
    case 4: CoreConvolveRest<L, 4>(taps, width, in, i, last, out); break;
    default: break;
    }
}

// The arrivals' pass of the lanes from `from` by `dir` up to `to` (not
// taken), kCoreArrivalLanes / L::kLanes registers at a time: in every lane
// value = max(first − ratio·step[j]·value, 0), then norm += weight[j]·value
// and found += weight_found[j]·value.
template <typename L>
void CoreArrivalPass(CoreArrivalLanes &x, const double *first_of, const double *ratio_of, const double *step,
                     const double *weight, const double *weight_found, int from, int to, int dir) {
    constexpr int kRegisters = kCoreArrivalLanes / L::kLanes;
    typename L::V first[kRegisters], ratio[kRegisters], value[kRegisters], norm[kRegisters], found[kRegisters];
    for (int r = 0; r < kRegisters; ++r) {
        first[r] = L::Load(first_of + r * L::kLanes);
        ratio[r] = L::Load(ratio_of + r * L::kLanes);
        value[r] = L::Load(x.value + r * L::kLanes);
        norm[r] = L::Load(x.norm + r * L::kLanes);
        found[r] = L::Load(x.found + r * L::kLanes);
    }
    for (int j = from; j != to; j += dir) {
        const typename L::V d = L::Set1(step[j]), p = L::Set1(weight[j]), pf = L::Set1(weight_found[j]);
        for (int r = 0; r < kRegisters; ++r) {
            value[r] = L::AtLeastZero(L::Sub(first[r], L::Mul(L::Mul(ratio[r], d), value[r])));
            norm[r] = L::Add(norm[r], L::Mul(p, value[r]));
            found[r] = L::Add(found[r], L::Mul(pf, value[r]));
        }
    }
    for (int r = 0; r < kRegisters; ++r) {
        L::Store(x.value + r * L::kLanes, value[r]);
        L::Store(x.norm + r * L::kLanes, norm[r]);
        L::Store(x.found + r * L::kLanes, found[r]);
    }
}

// CoreLaneKernels::arrivals.
template <typename L>
void CoreArrivals(CoreArrivalLanes &x, const double *down, const double *phi, const double *phi_found, int from,
                  int to) {
    if (from < to) CoreArrivalPass<L>(x, x.inv_q, x.odds, down, phi, phi_found, from, to, 1);
}

// CoreLaneKernels::arrivals_back (up[t + 2]·inv_odds is inv_odds·up[t + 2]).
template <typename L>
void CoreArrivalsBack(CoreArrivalLanes &x, const double *up, const double *shift, const double *shift_found,
                      int from, int to) {
    if (from >= to) CoreArrivalPass<L>(x, x.inv_p, x.inv_odds, up + 2, shift, shift_found, from, to - 1, -1);
}

}  // namespace
