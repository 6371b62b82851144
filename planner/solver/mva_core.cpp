// The mean-value core: approximate MVA of a mixed network of closed and open
// chains at one population vector, and the Erlang-C waiting probability.
//
// The iteration is Schweitzer's fixed point (P. J. Schweitzer, "Approximate
// analysis of multiclass closed networks of queues", 1979) corrected by the
// deviation table D of the Linearizer (K. M. Chandy and D. Neuse,
// "Linearizer: a heuristic algorithm for queueing network models of
// computing systems", CACM 25(2), 1982): a closed customer of chain k
// arriving at centre j sees N(l)·(F(j,l) + D(j,k,l)) customers of every
// other chain l and (N(k) - 1)·(F(j,k) + D(j,k,k)) of its own.
//
// The sums over the other chains split into a part that changes every
// iteration (the fractions F) and a part that is fixed for the whole call
// (the populations and D). The fixed part is summed once per call, and the
// changing part once per centre and iteration, so that an iteration costs
// centres x chains rather than centres x chains x chains.
//
// Layout: the solver's tables are by centre, then chain. The core works in
// tables by chain, then centre, so that the loops run along the centres of
// one chain on whole vectors. What stays the same from call to call of one
// Linearizer solution (visits, services, the open chains' load, the lists
// below) is laid out once by CsCorePrepare; a call gathers its estimate and
// scatters its results. Every sum is still added in the order of the method
// as written (over chains in chain order for each centre, over centres in
// centre order for each chain), so the figures do not depend on the layout
// nor on the width of the vectors (mva_core_lanes.h).
//
// Passes: after the residences at delays, priority queues and multi-server
// centres, an iteration goes twice over the pairs of each closed chain, one
// chain after the other: its residences with its response sum, then at
// once its update, which also makes the next iteration's fractions and
// queue lengths (with open chains too: no closed value of an iteration
// reads what the open chains get). Its throughputs and utilisations are
// made only where an iteration reads them (the priority queues and
// multi-server centres) and when a complete call ends. The open chains'
// residences are made only in a complete call.
//
// The calls with one customer less of a Linearizer pass are not independent
// of one another: each starts its residences at the multi-server and
// priority centres from the closed utilisations that the call before it
// left, so they are solved one after the other, in chain order.
//
// Centres a chain does not visit. There a chain's throughput is n·0/R = 0,
// its queue length 0·w = 0 from the first iteration on, and it adds a zero
// to every sum; only the first iteration's fractions still see the caller's
// estimate there. A chain that visits at most half of the centres therefore
// runs over the list of its centres (those it visits, and the priority
// centres, whose sums run over every chain) in every iteration. In the first
// iteration the fractions still take its whole estimate, and the change
// from the estimate to 0 at the centres off its list counts for the
// convergence test; the Linearizer's start (N / centres everywhere) is one
// value per chain, so neither needs a pass over every centre. A call asked
// for a complete result then fills in the tables off the lists (residences,
// which enter no sum, as the last iteration leaves them); the Linearizer
// asks only its last call, since no other call reads them.
//
// Multi-server centres are solved in place: in every iteration their
// residences are made from what an arrival finds there (CsModel_MS,
// CsModel_MSPRI in multiserver.cpp), the customers the Linearizer's
// estimate gives (fractions and deviations, as at a single queue).
//
// Deviations: D(j,k,l) is 0 wherever chain l does not visit centre j, once
// the Linearizer has renewed D from queue lengths that are 0 there. The
// Linearizer's deviations are therefore kept per centre for its visitors
// only (CsCoreDeviationRow), and its queue lengths with one customer less
// as packed planes of each closed chain's centres; the fixed sums run over
// the chains that visit the centre (CsCoreDeviations says which case
// holds), so that a call costs the pairs of chains that share a centre
// rather than centres x chains x chains, and the tables follow what the
// chains visit. A call that is not complete hands on only the closed queue
// lengths, so it leaves the open chains' residences out of its iterations.
#include <algorithm>
#include <bit>
#include <cmath>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "cs_solver.h"
#include "mva_core_lanes.h"

namespace {

// The loops along the centres on SSE2 (every x86-64): two centres to a
// register. mva_core_avx2.cpp has them on AVX2.
#ifdef __SSE2__
struct CoreLanes2 {
    static constexpr int kLanes = 2;
    using V = __m128d;
    using M = __m128d;
    static V Set1(double a) { return _mm_set1_pd(a); }
    static V Load(const double *p) { return _mm_loadu_pd(p); }
    static void Store(double *p, V a) { _mm_storeu_pd(p, a); }
    static V Add(V a, V b) { return _mm_add_pd(a, b); }
    static V Sub(V a, V b) { return _mm_sub_pd(a, b); }
    static V Mul(V a, V b) { return _mm_mul_pd(a, b); }
    static V Abs(V a) { return _mm_andnot_pd(_mm_set1_pd(-0.0), a); }
    static M Gt(V a, V b) { return _mm_cmpgt_pd(a, b); }
    static V Keep(M m, V a) { return _mm_and_pd(m, a); }
    static M Or(M a, M b) { return _mm_or_pd(a, b); }
    static bool Any(M m) { return _mm_movemask_pd(m) != 0; }
    static bool All(M m) { return _mm_movemask_pd(m) == 3; }
    static M LoadMask(const double *p) { return _mm_loadu_pd(p); }
    static V Select(M m, V a, V b) { return _mm_or_pd(_mm_and_pd(m, a), _mm_andnot_pd(m, b)); }
    // max(+0, a) is +0 where +0 > a, else a (a NaN, −0 included).
    static V AtLeastZero(V a) { return _mm_max_pd(_mm_setzero_pd(), a); }
    static void Transpose(V (&a)[2]) {
        const V first = _mm_unpacklo_pd(a[0], a[1]);
        a[1] = _mm_unpackhi_pd(a[0], a[1]);
        a[0] = first;
    }
};
using CoreLanesBase = CoreLanes2;
#else
using CoreLanesBase = CoreLanes1;
#endif

// Eight chains' response sums at once (four SSE2 registers).
constexpr int kCoreGroup = 8;
constexpr CoreLaneKernels core_base_kernels = {CoreUpdateDense<CoreLanesBase>, CoreFlows<CoreLanesBase>,
                                               CoreResponseGroup<CoreLanesBase, kCoreGroup>, kCoreGroup,
                                               CoreLanesBase::kLanes, CoreConvolve<CoreLanesBase>,
                                               CoreArrivals<CoreLanesBase>, CoreArrivalsBack<CoreLanesBase>};

// The widest loops this processor runs.
const CoreLaneKernels *core_widest_kernels() {
#if defined(__x86_64__) || defined(__i386__)
    const CoreLaneKernels *avx2 = CoreAvx2Kernels();
    if (avx2 && __builtin_cpu_supports("avx2") && avx2->group <= kCoreMaxGroup) return avx2;
#endif
    return &core_base_kernels;
}

const CoreLaneKernels *core_chosen_kernels = nullptr;   // chosen at the first call

const CoreLaneKernels &core_lanes() {
    if (!core_chosen_kernels) core_chosen_kernels = core_widest_kernels();
    return *core_chosen_kernels;
}

// Working tables of the core, sized with the chain arrays by CsModelAlloc so
// that a call allocates nothing.
struct CoreScratch {
    // Laid out by CsCorePrepare for the calls that follow.
    CsVector<double> open_util;    // per centre: total utilisation of the open chains
    CsTable<double> open_ahead;    // per priority centre and chain: open utilisation at equal or higher priority
    CsVector<int> by_priority;     // closed chains, most urgent first
    CsVector<int> count_ge;        // per chain: closed chains of equal or higher priority
    CsVector<int> count_gt;        // per chain: closed chains of strictly higher priority
    CsVector<double> inv_room;     // per centre: 1 / the room the open chains leave
    // Centres by kind: delays, priority queues (the rest are queues served
    // first come first served); per centre whether it is a priority queue.
    CsVector<int> delay_centres;
    CsVector<int> priority_centres;
    CsVector<char> is_priority;
    // Per chain: its centres (those it visits and the priority centres, in
    // centre order; first `listed[k]` entries of its row) when few enough
    // to be worth a list; listed[k] = 0 when the chain runs over every
    // centre.
    CsTable<int> work_list;
    CsVector<int> listed;
    // Per closed chain: its priority and multi-server centres, where its
    // utilisation is read within a call (the first `special_count[k]`).
    CsTable<int> special_list;
    CsVector<int> special_count;
    // Per centre: the closed chains whose fixed sums read their deviations
    // there (those with the centre on their list; none at a delay).
    CsTable<int> readers;
    CsVector<int> reader_count;
    // The work of the fixed sums: all of them, and per closed chain those
    // its population enters (the sums at the centres it visits).
    long fixed_cost = 0;
    CsVector<long> refresh_cost;
    // Per centre: the closed chains that visit it, in chain order.
    CsTable<int> visitors;
    CsVector<int> visitor_count;
    // The Linearizer's compact tables. A packed plane holds each closed
    // chain's values at the centres of its list (at every centre for a
    // chain without one), chain after chain: chain k's from
    // packed_offset[k], packed_size in all; visitor_slot[j][i] is where the
    // i-th visitor of centre j has its value at j. The deviations kept:
    // at centre j from dev_offset[j], a row per closed chain c of D(j,c,m)
    // for the visitors m of j, in their order.
    CsVector<long> packed_offset;
    long packed_size = 0;
    CsTable<long> visitor_slot;
    // Per closed chain and centre it visits: its place among the centre's
    // visitors (set only where it visits).
    CsTable<int> visitor_place;
    CsVector<int> slot_fill;
    CsVector<long> dev_offset;
    std::vector<double> dev;
    CsDeviationSpread deviations = CsDeviationSpread::kAny;
    int prepared_chains = -1, prepared_closed = -1, prepared_centres = -1;
    // The fixed sums stand for the populations in ch_mpl (and the
    // deviations as they are) while fixed_valid; the closed chains'
    // utilisations on their lists are the last call's unless
    // util_from_tables.
    bool fixed_valid = false;
    // With the visitors' deviations: the fixed sums as the last call that
    // took them all left them (fixed_base, at the populations base_mpl,
    // while base_valid), and the centres whose sums stand apart from those
    // (fixed_moved; centre_moved 1 there, 0 elsewhere, 2 while a call
    // marks them). visitor_mpl: a centre's visitors' populations.
    CsTable<double> fixed_base;
    CsVector<double> base_mpl;
    bool base_valid = false;
    std::vector<int> fixed_moved;
    CsVector<char> centre_moved;
    CsVector<double> visitor_mpl;
    bool util_from_tables = true;

    // Per call.
    CsVector<double> prefix_a;     // per sorted position: running sums at a priority centre
    CsVector<double> prefix_u;
    // Reciprocals, so that the loops over centres and chains multiply
    // instead of divide: per chain 1 / population (per call) and population
    // / response time (per iteration).
    CsVector<double> inv_mpl;
    CsVector<double> mpl_per_rt;
    CsVector<char> rt_known;   // per closed chain: its response time of the iteration is known
    // Per centre: the closed customers a newcomer sees there before its own
    // chain is taken off, Σ N(l)·F(j,l) over the chains in their order; and
    // the new closed queue lengths summed, for the open chains.
    CsVector<double> seen_all;
    CsVector<double> closed_q;
    // Without open chains the update makes the next iteration's fractions
    // and sums as it goes: they are written here and taken in turn with f
    // and seen_all.
    CsTable<double> f_next;
    CsVector<double> seen_next;
    // Working tables by chain (row) and centre (column): services, visits,
    // serial weight times visits (laid out once); queue lengths, fractions,
    // residences, throughputs (the open chains' laid out once),
    // utilisations, and the deviation part of what a closed chain sees
    // (fixed for the call).
    CsTable<double> sv, v, gv, q, f, w, x, u, fixed;
    // Per closed chain: its estimate at the centres off its list, when it is
    // one value there (0, or the Linearizer's start).
    CsVector<double> start;
    CsVector<double> zero_row;   // per centre, always 0
    CsVector<double> sink_row;   // per centre, written by the response loops for the chains that fill up a group
    // Per centre: all bits set at a first-come-first-served centre, +0 at
    // delays, priority queues and multi-server centres.
    CsVector<double> fcfs_mask;

    // Multi-server centres: their list (ending in 0), per centre its place
    // in it (-1 for other centres), and per place the chains that visit it
    // (most urgent first, then in chain order), whose state each iteration
    // gathers there.
    CsVector<int> ms_centres;
    CsVector<int> ms_place;
    std::vector<std::vector<CsMsChain>> ms_chains;
};
CoreScratch core_scratch;

// Copies columns `first_col` to `last_col` of rows 1 to `last_row` of
// `from` into `to` transposed.
template <typename Rows, typename To>
void core_transpose(const Rows &from, int last_row, int first_col, int last_col, To &to) {
    for (int r = 1; r <= last_row; ++r) {
        const double *src = from[r];
        for (int c = first_col; c <= last_col; ++c) to[c][r] = src[c];
    }
}

// The centres of a chain that an iteration works on: every centre, or its
// list.
struct CoreSpan {
    const int *list;   // nullptr: every centre 1 to `count`
    int count;
};
CoreSpan core_span(int k, int ncen) {
    const CoreScratch &s = core_scratch;
    if (s.listed[k] > 0) return {s.work_list[k], s.listed[k]};
    return {nullptr, ncen};
}

// Calls `f(j)` for the centres 1 to ncen that are not on the sorted list.
template <typename F>
void core_each_off_list(const CoreSpan &span, int ncen, F &&f) {
    int next = 0;
    for (int j = 1; j <= ncen; ++j) {
        if (next < span.count && span.list[next] == j) {
            ++next;
            continue;
        }
        f(j);
    }
}

// The sum of N(l)·D(j,k,l) over `n` chains l = chain(i), taking D(j,k,l)
// as dev(i), less k's own `own` (at a priority centre over the chains of
// equal or higher priority, each weighted by its service time).
template <typename Chain, typename Dev>
double core_fixed_terms(int k, int j, int n, Chain chain, Dev dev, double own) {
    const CoreScratch &s = core_scratch;
    double sum = 0.0;
    if (s.ms_place[j] >= 0 && qdisc[j] == CS_PRIORITY) {
        // A multi-server priority centre: the customers of its own level.
        const int pk = ch_pri[k];
        for (int i = 0; i < n; ++i) {
            const int l = chain(i);
            if (ch_pri[l] == pk) sum += ch_mpl[l] * dev(i);
        }
        return sum - own;
    }
    if (s.is_priority[j]) {
        const double *sv = ch_services[j];
        const int pk = ch_pri[k];
        for (int i = 0; i < n; ++i) {
            const int l = chain(i);
            if (ch_pri[l] >= pk) sum += ch_mpl[l] * dev(i) * sv[l];
        }
        return sum - own * sv[k];
    }
    for (int i = 0; i < n; ++i) sum += ch_mpl[chain(i)] * dev(i);
    return sum - own;
}

// D(j,c,m) for the visitors m of centre j, in their order (kVisited).
double *core_deviation_row(int j, int c) {
    CoreScratch &s = core_scratch;
    return s.dev.data() + s.dev_offset[j] + static_cast<long>(c - 1) * s.visitor_count[j];
}

// Chain k's own deviation at centre j, read from its row of the visitors'
// deviations there, unless it is one of the zeros that are not kept (a
// chain is one of the visitors where it visited when the network was
// prepared).
inline double core_own_deviation(int k, int j, const double *row) {
    const CoreScratch &s = core_scratch;
    return ch_visits[j][k] != 0.0 && s.v[k][j] != 0.0 ? row[s.visitor_place[k][j]] : 0.0;
}

// The deviation part of what a closed chain k sees at centre j, Σ N(l)·D(j,k,l)
// over the chains l in their order less its own D(j,k,k) (at a priority centre
// over the chains of equal or higher priority, each weighted by its service
// time); terms that are 0 are left out.
double core_fixed_sum(int k, int j, int ncl) {
    const CoreScratch &s = core_scratch;
    if (s.deviations == CsDeviationSpread::kZero) return 0.0;
    if (s.deviations == CsDeviationSpread::kVisited) {
        // The visitors' deviations, less its own.
        const int *chains = s.visitors[j];
        const int n = s.visitor_count[j];
        const double *row = core_deviation_row(j, k);
        const double own = core_own_deviation(k, j, row);
        return core_fixed_terms(
            k, j, n, [chains](int i) { return chains[i]; }, [row](int i) { return row[i]; }, own);
    }
    const double *dk = D.run(j, k);
    return core_fixed_terms(
        k, j, ncl, [](int i) { return i + 1; }, [dk](int i) { return dk[i + 1]; }, dk[k]);
}

// The chains of each multi-server centre, most urgent first at a priority
// centre, with what stays the same from call to call: services,
// priorities, the open chains' utilisations.
void core_prepare_multiserver(int nch, int ncl, int places) {
    CoreScratch &s = core_scratch;
    s.ms_chains.resize(static_cast<std::size_t>(places));
    for (int p = 0; p < places; ++p) {
        const int j = s.ms_centres[p];
        std::vector<CsMsChain> &chains = s.ms_chains[static_cast<std::size_t>(p)];
        chains.clear();
        for (int k = 1; k <= nch; ++k) {
            if (!(ch_visits[j][k] > 0.0)) continue;
            CsMsChain c;
            c.chain = k;
            c.pri = ch_pri[k];
            c.open = k > ncl;
            c.s = ch_services[j][k];
            if (c.open) c.util = ch_util[j][k];
            chains.push_back(c);
        }
        if (qdisc[j] == CS_PRIORITY)
            std::stable_sort(chains.begin(), chains.end(),
                             [](const CsMsChain &a, const CsMsChain &b) { return a.pri > b.pri; });
    }
}

// The layout of the Linearizer's compact tables: a packed plane along each
// closed chain's centres, and the deviations at each centre for its
// visitors.
void core_prepare_compact(int ncl, int ncen) {
    CoreScratch &s = core_scratch;
    long offset = 0;
    for (int j = 1; j <= ncen; ++j) s.slot_fill[j] = 0;
    for (int k = 1; k <= ncl; ++k) {
        s.packed_offset[k] = offset;
        const CoreSpan span = core_span(k, ncen);
        const double *v = s.v[k];
        for (int i = 0; i < span.count; ++i) {
            const int j = span.list ? span.list[i] : i + 1;
            // Chains are taken in order, so each centre's visitors fill
            // their places in the order of its list of visitors.
            if (v[j] == 0.0) continue;
            s.visitor_place[k][j] = s.slot_fill[j];
            s.visitor_slot[j][s.slot_fill[j]++] = offset + i;
        }
        offset += span.count;
    }
    s.packed_size = offset;
    long deviations = 0;
    for (int j = 1; j <= ncen; ++j) {
        assert(s.slot_fill[j] == s.visitor_count[j]);
        s.dev_offset[j] = deviations;
        deviations += static_cast<long>(ncl) * s.visitor_count[j];
    }
    if (s.dev.size() < static_cast<std::size_t>(deviations)) s.dev.resize(static_cast<std::size_t>(deviations));
}

// What stays the same while only the populations, the deviations and the
// estimates change: priority order, services, visits, the open chains' load
// and the lists of centres and of chains.
void core_prepare_network(int nch, int ncl, int ncen) {
    CoreScratch &s = core_scratch;
    for (int i = 0; i < ncl; ++i) s.by_priority[i] = i + 1;
    std::sort(s.by_priority.data(), s.by_priority.data() + ncl,
              [](int a, int b) { return ch_pri[a] > ch_pri[b] || (ch_pri[a] == ch_pri[b] && a < b); });
    for (int pos = 0; pos < ncl;) {
        int end = pos;
        const int p = ch_pri[s.by_priority[pos]];
        while (end < ncl && ch_pri[s.by_priority[end]] == p) ++end;
        for (int i = pos; i < end; ++i) {
            s.count_gt[s.by_priority[i]] = pos;
            s.count_ge[s.by_priority[i]] = end;
        }
        pos = end;
    }
    for (int k = ncl + 1; k <= nch; ++k) {
        int ge = 0, gt = 0;
        for (int l = 1; l <= ncl; ++l) {
            if (ch_pri[l] >= ch_pri[k]) ++ge;
            if (ch_pri[l] > ch_pri[k]) ++gt;
        }
        s.count_ge[k] = ge;
        s.count_gt[k] = gt;
    }

    core_transpose(ch_services, ncen, 1, nch, s.sv);
    core_transpose(ch_visits, ncen, 1, nch, s.v);
    core_transpose(ch_tpt, ncen, ncl + 1, nch, s.x);
    for (int j = 1; j <= ncen; ++j) {
        const double *g = ch_serial[j];
        const double *v = ch_visits[j];
        for (int k = 1; k <= nch; ++k) s.gv[k][j] = g[k] * v[k];
    }

    int delays = 0, priorities = 0, multi = 0;
    const double all_bits = std::bit_cast<double>(~0ULL);
    for (int j = 1; j <= ncen; ++j) {
        const double *u = ch_util[j];
        double uo = 0.0;
        for (int l = ncl + 1; l <= nch; ++l) uo += u[l];
        s.open_util[j] = uo;
        s.inv_room[j] = uo < 1.0 ? 1.0 / (1.0 - uo) : 0.0;
        s.is_priority[j] = 0;
        s.ms_place[j] = -1;
        const bool ms = center_type[j] == CS_MS;
        s.fcfs_mask[j] = center_type[j] == CS_DELAY || qdisc[j] == CS_PRIORITY || ms ? 0.0 : all_bits;
        if (center_type[j] == CS_DELAY) {
            s.delay_centres[delays++] = j;
            continue;
        }
        if (ms) {
            s.ms_place[j] = multi;
            s.ms_centres[multi++] = j;
            continue;
        }
        if (qdisc[j] == CS_PRIORITY) {
            s.priority_centres[priorities++] = j;
            s.is_priority[j] = 1;
            double *ahead = s.open_ahead[j];
            for (int k = 1; k <= nch; ++k) {
                double a = 0.0;
                for (int l = ncl + 1; l <= nch; ++l)
                    if (ch_pri[l] >= ch_pri[k]) a += u[l];
                ahead[k] = a;
            }
        }
    }
    s.delay_centres[delays] = 0;
    s.priority_centres[priorities] = 0;
    s.ms_centres[multi] = 0;
    // A closed chain's residence at a delay, which no iteration changes.
    for (const int *j = s.delay_centres.data(); *j; ++j)
        for (int k = 1; k <= ncl; ++k) s.w[k][*j] = s.sv[k][*j];

    for (int k = 1; k <= nch; ++k) {
        const double *v = s.v[k];
        int *list = s.work_list[k];
        int n = 0, visits = 0;
        for (int j = 1; j <= ncen; ++j) {
            if (v[j] != 0.0) ++visits;
            if (v[j] != 0.0 || s.is_priority[j]) list[n++] = j;
        }
        s.listed[k] = visits > 0 && 2 * n <= ncen ? n : 0;
    }
    for (int k = 1; k <= ncl; ++k) {
        const CoreSpan span = core_span(k, ncen);
        int *special = s.special_list[k];
        int n = 0;
        for (int i = 0; i < span.count; ++i) {
            const int j = span.list ? span.list[i] : i + 1;
            if (s.is_priority[j] || s.ms_place[j] >= 0) special[n++] = j;
        }
        s.special_count[k] = n;
    }
    for (int j = 1; j <= ncen; ++j) {
        int *readers = s.readers[j];
        int n = 0;
        for (int k = 1; k <= ncl && center_type[j] != CS_DELAY; ++k)
            if (s.listed[k] == 0 || s.v[k][j] != 0.0 || s.is_priority[j]) readers[n++] = k;
        s.reader_count[j] = n;
    }
    for (int j = 1; j <= ncen; ++j) {
        const double *v = ch_visits[j];
        int *chains = s.visitors[j];
        int n = 0;
        for (int l = 1; l <= ncl; ++l)
            if (v[l] != 0.0) chains[n++] = l;
        s.visitor_count[j] = n;
    }
    core_prepare_compact(ncl, ncen);
    s.fixed_cost = 0;
    for (int k = 1; k <= ncl; ++k) {
        const CoreSpan span = core_span(k, ncen);
        for (int i = 0; i < span.count; ++i) {
            const int j = span.list ? span.list[i] : i + 1;
            if (center_type[j] != CS_DELAY) s.fixed_cost += 1 + s.visitor_count[j];
        }
    }
    for (int l = 1; l <= ncl; ++l) {
        long cost = 0;
        for (int j = 1; j <= ncen; ++j) {
            if (s.v[l][j] == 0.0 || center_type[j] == CS_DELAY) continue;
            cost += static_cast<long>(s.reader_count[j]) * (1 + s.visitor_count[j]);
        }
        s.refresh_cost[l] = cost;
    }
    core_prepare_multiserver(nch, ncl, multi);
    for (const int j : s.fixed_moved) s.centre_moved[j] = 0;
    s.fixed_moved.clear();
    s.base_valid = false;
    s.prepared_chains = nch;
    s.prepared_closed = ncl;
    s.prepared_centres = ncen;
}

// The fixed sums at centre j of every closed chain with j on its list (its
// readers there), each as core_fixed_sum takes it; where only the
// visitors' deviations are kept and j is neither a priority nor a
// multi-server priority centre, four readers at a time along the visitors'
// populations, each sum added in the visitors' order from +0. With `base`
// the sums are also kept as the base ones.
void core_fixed_at(int j, int ncl, bool base) {
    CoreScratch &s = core_scratch;
    const int *readers = s.readers[j];   // none at a delay
    const int count = s.reader_count[j];
    const bool plain = s.deviations == CsDeviationSpread::kVisited && !s.is_priority[j] &&
                       !(s.ms_place[j] >= 0 && qdisc[j] == CS_PRIORITY);
    if (!plain) {
        for (int r = 0; r < count; ++r) {
            const int k = readers[r];
            const double sum = core_fixed_sum(k, j, ncl);
            s.fixed[k][j] = sum;
            if (base) s.fixed_base[k][j] = sum;
        }
        return;
    }
    const int *chains = s.visitors[j];
    const int n = s.visitor_count[j];
    double *mpl = s.visitor_mpl.data();
    for (int i = 0; i < n; ++i) mpl[i] = ch_mpl[chains[i]];
    auto store = [&](int k, double sum) {
        s.fixed[k][j] = sum;
        if (base) s.fixed_base[k][j] = sum;
    };
    int r = 0;
    for (; r + 3 < count; r += 4) {
        const int k0 = readers[r], k1 = readers[r + 1], k2 = readers[r + 2], k3 = readers[r + 3];
        const double *d0 = core_deviation_row(j, k0), *d1 = core_deviation_row(j, k1);
        const double *d2 = core_deviation_row(j, k2), *d3 = core_deviation_row(j, k3);
        double s0 = 0.0, s1 = 0.0, s2 = 0.0, s3 = 0.0;
        for (int i = 0; i < n; ++i) {
            const double m = mpl[i];
            s0 += m * d0[i];
            s1 += m * d1[i];
            s2 += m * d2[i];
            s3 += m * d3[i];
        }
        store(k0, s0 - core_own_deviation(k0, j, d0));
        store(k1, s1 - core_own_deviation(k1, j, d1));
        store(k2, s2 - core_own_deviation(k2, j, d2));
        store(k3, s3 - core_own_deviation(k3, j, d3));
    }
    for (; r < count; ++r) {
        const int k = readers[r];
        const double *d = core_deviation_row(j, k);
        double sum = 0.0;
        for (int i = 0; i < n; ++i) sum += mpl[i] * d[i];
        store(k, sum - core_own_deviation(k, j, d));
    }
}

// The fixed sums of every closed chain on its list; where the visitors'
// deviations are kept, they become the base sums, at the populations in
// ch_mpl.
void core_fixed_all(int ncl, int ncen) {
    CoreScratch &s = core_scratch;
    if (s.deviations == CsDeviationSpread::kVisited) {
        for (int j = 1; j <= ncen; ++j)
            if (center_type[j] != CS_DELAY) core_fixed_at(j, ncl, true);
        for (int l = 1; l <= ncl; ++l) s.base_mpl[l] = ch_mpl[l];
        for (const int j : s.fixed_moved) s.centre_moved[j] = 0;
        s.fixed_moved.clear();
        s.base_valid = true;
        return;
    }
    s.base_valid = false;
    for (int k = 1; k <= ncl; ++k) {
        double *fixed = s.fixed[k];
        const CoreSpan span = core_span(k, ncen);
        for (int i = 0; i < span.count; ++i) {
            const int j = span.list ? span.list[i] : i + 1;
            if (center_type[j] != CS_DELAY) fixed[j] = core_fixed_sum(k, j, ncl);
        }
    }
}

// The fixed sums at the populations in ch_mpl. A population enters them
// only at the centres its chain visits (where its deviations are kept), so
// when a few populations differ from those of the base sums (the
// Linearizer's calls with one customer less, each after the full
// population's call of its pass), only the sums at those centres are taken
// again, each whole and in its order, and every other centre whose sums an
// earlier call took again gets its base sums back: the sums there are what
// they were at the base populations.
void core_fixed_update(int ncl, int ncen) {
    CoreScratch &s = core_scratch;
    if (s.deviations == CsDeviationSpread::kZero) {
        if (!s.fixed_valid) core_fixed_all(ncl, ncen);
        s.fixed_valid = true;
        return;
    }
    if (!s.fixed_valid || !s.base_valid || s.deviations != CsDeviationSpread::kVisited) {
        core_fixed_all(ncl, ncen);
        s.fixed_valid = true;
        return;
    }
    // Sums to take again: at each centre a chain visits whose population is
    // not the base one, those of every chain that has the centre on its
    // list; against all of them.
    long again = 0;
    for (int l = 1; l <= ncl; ++l)
        if (!(ch_mpl[l] == s.base_mpl[l])) again += s.refresh_cost[l];
    if (again >= s.fixed_cost) {
        core_fixed_all(ncl, ncen);
        return;
    }
    // The centres whose sums stand apart from the base ones from now on.
    const std::size_t before = s.fixed_moved.size();
    for (int l = 1; l <= ncl; ++l) {
        if (ch_mpl[l] == s.base_mpl[l]) continue;
        const CoreSpan span = core_span(l, ncen);
        for (int i = 0; i < span.count; ++i) {
            const int j = span.list ? span.list[i] : i + 1;
            if (s.v[l][j] == 0.0 || s.centre_moved[j] == 2) continue;
            if (s.centre_moved[j] == 0) s.fixed_moved.push_back(j);
            s.centre_moved[j] = 2;
        }
    }
    // Those of the earlier calls that stand apart no more: the base sums.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < s.fixed_moved.size(); ++i) {
        const int j = s.fixed_moved[i];
        if (i < before && s.centre_moved[j] != 2) {
            const int *readers = s.readers[j];
            for (int r = 0; r < s.reader_count[j]; ++r) s.fixed[readers[r]][j] = s.fixed_base[readers[r]][j];
            s.centre_moved[j] = 0;
            continue;
        }
        core_fixed_at(j, ncl, false);
        s.centre_moved[j] = 1;
        s.fixed_moved[kept++] = j;
    }
    s.fixed_moved.resize(kept);
}

// Where a call reads its estimate and leaves its closed queue lengths: the
// solver's table by centre and chain, or a packed plane (which holds the
// closed chains on their lists only).
struct CoreQueues {
    CsRows<double> rows;
    double *packed = nullptr;
};

// The parts of one call that no iteration changes: 1 / N, the fixed sums,
// the estimate and the closed chains' utilisations (read at the priority
// centres before the first update).
void core_prepare_call(int ncl, int ncen, const CoreQueues &Q, CsEstimate estimate) {
    CoreScratch &s = core_scratch;
    for (int k = 1; k <= ncl; ++k) s.inv_mpl[k] = ch_mpl[k] > 0.0 ? 1.0 / ch_mpl[k] : 0.0;
    core_fixed_update(ncl, ncen);
    for (int k = 1; k <= ncl; ++k) {
        double *q = s.q[k];
        double *u = s.u[k];
        const double start = estimate == CsEstimate::kSpread ? ch_mpl[k] / ncen : 0.0;
        s.start[k] = start;
        const CoreSpan span = core_span(k, ncen);
        const double *packed = Q.packed ? Q.packed + s.packed_offset[k] : nullptr;
        for (int i = 0; i < span.count; ++i) {
            const int j = span.list ? span.list[i] : i + 1;
            q[j] = estimate == CsEstimate::kSpread ? start : packed ? packed[i] : Q.rows[j][k];
            // The tables hold a multi-server centre's utilisation per server.
            if (s.util_from_tables) u[j] = ch_util[j][k] * (s.ms_place[j] >= 0 ? std::max(nproc[j], 1) : 1);
        }
        if (span.list && estimate == CsEstimate::kGiven)
            core_each_off_list(span, ncen, [&](int j) { q[j] = Q.rows[j][k]; });
    }
    s.util_from_tables = false;
}

// Fractions F = Q / N and, per centre, what a newcomer sees of every closed
// chain (added in chain order). The first iteration on a given estimate
// takes every chain over every centre; on the spread start, every chain's
// fraction is one value at every centre, and so is the sum.
void core_fractions(int ncl, int ncen, CsEstimate estimate, bool first) {
    CoreScratch &s = core_scratch;
    double *__restrict all = s.seen_all.data();
    if (first && estimate == CsEstimate::kSpread) {
        double seen = 0.0;
        for (int l = 1; l <= ncl; ++l) {
            const double fraction = s.start[l] * s.inv_mpl[l];
            seen += ch_mpl[l] * fraction;
            double *__restrict f = s.f[l];
            const CoreSpan span = core_span(l, ncen);
            for (int i = 0; i < span.count; ++i) f[span.list ? span.list[i] : i + 1] = fraction;
        }
        for (int j = 1; j <= ncen; ++j) all[j] = seen;
        return;
    }
    const bool whole = first && estimate == CsEstimate::kGiven;
    for (int j = 1; j <= ncen; ++j) all[j] = 0.0;
    for (int l = 1; l <= ncl; ++l) {
        const double *__restrict q = s.q[l];
        double *__restrict f = s.f[l];
        const double inv_n = s.inv_mpl[l], n = ch_mpl[l];
        const CoreSpan span = whole ? CoreSpan{nullptr, ncen} : core_span(l, ncen);
        if (!span.list) {
            for (int j = 1; j <= ncen; ++j) {
                f[j] = q[j] * inv_n;
                all[j] += n * f[j];
            }
        } else {
            for (int i = 0; i < span.count; ++i) {
                const int j = span.list[i];
                f[j] = q[j] * inv_n;
                all[j] += n * f[j];
            }
        }
    }
}

// Residence of closed chain k at first-come-first-served centre j, with the
// fraction `f` of its own chain there.
inline double core_fcfs_residence(int k, int j, double f, double fixed) {
    const CoreScratch &s = core_scratch;
    return s.sv[k][j] * (1.0 + (s.seen_all[j] - f + fixed)) * s.inv_room[j];
}

// Residences of the closed chains at priority centre j.
void core_priority_closed(int j, int ncl) {
    CoreScratch &s = core_scratch;
    double a = 0.0, ut = 0.0;
    s.prefix_a[0] = s.prefix_u[0] = 0.0;
    for (int i = 0; i < ncl; ++i) {
        const int l = s.by_priority[i];
        a += ch_mpl[l] * s.f[l][j] * s.sv[l][j];
        ut += s.u[l][j];
        s.prefix_a[i + 1] = a;
        s.prefix_u[i + 1] = ut;
    }
    const double *ahead = s.open_ahead[j];
    for (int k = 1; k <= ncl; ++k) {
        const double seen = s.prefix_a[s.count_ge[k]] - s.f[k][j] * s.sv[k][j] + s.fixed[k][j];
        const double capacity = 1.0 - s.prefix_u[s.count_gt[k]] - ahead[k];
        s.w[k][j] = capacity > 0.0 ? (s.sv[k][j] + seen) / capacity : 0.0;
    }
}

// The residences of multi-server centre j from what its chains find there
// now; `which` says whose are made (the closed chains' before their update,
// the open chains' after it).
void core_multiserver(int j, CsMsWhich which) {
    CoreScratch &s = core_scratch;
    std::vector<CsMsChain> &chains = s.ms_chains[static_cast<std::size_t>(s.ms_place[j])];
    if (chains.empty()) return;
    const int m = std::max(nproc[j], 1);
    for (CsMsChain &c : chains) {
        if (c.open) continue;
        const int k = c.chain;
        c.n = ch_mpl[k];
        c.f = s.f[k][j];
        c.fixed = s.fixed[k][j];
        c.queue = s.q[k][j];
        c.util = s.u[k][j] / m;
    }
    if (qdisc[j] == CS_PRIORITY)
        CsModel_MSPRI(m, chains.data(), static_cast<int>(chains.size()), which);
    else
        CsModel_MS(m, chains.data(), static_cast<int>(chains.size()), which);
    const bool open = which == CsMsWhich::kOpen;
    for (const CsMsChain &c : chains)
        if (c.open == open) s.w[c.chain][j] = c.w;
}

// Residences of the closed chains at priority queues and multi-server
// centres (at delays a closed chain's residence is its service time, set
// when the network is prepared).
void core_closed_special(int ncl) {
    CoreScratch &s = core_scratch;
    for (const int *j = s.priority_centres.data(); *j; ++j) core_priority_closed(*j, ncl);
    for (const int *j = s.ms_centres.data(); *j; ++j) core_multiserver(*j, CsMsWhich::kClosed);
}

// The rows of closed chain k that its update reads and writes.
inline CoreUpdateRows core_update_rows(int k) {
    CoreScratch &s = core_scratch;
    return {s.mpl_per_rt[k], s.inv_mpl[k], ch_mpl[k], s.v[k], s.sv[k], s.w[k],
            s.q[k], s.x[k], s.u[k], s.f_next[k], s.seen_next.data()};
}

// The first iteration at the centres off chain k's list: its throughput
// there is 0, so its queue length goes from the estimate to 0 (the fresh
// value 0·w), and that change counts for the convergence test.
bool core_closed_off_list(int k, int ncen, double tolerance, CsEstimate estimate) {
    CoreScratch &s = core_scratch;
    const double inv_n = s.inv_mpl[k];
    if (estimate != CsEstimate::kGiven) return std::fabs(s.start[k]) * inv_n > tolerance;
    double *q = s.q[k];
    bool above = false;
    core_each_off_list(core_span(k, ncen), ncen, [&](int j) {
        above |= std::fabs(q[j]) * inv_n > tolerance;
        q[j] = 0.0;
    });
    return above;
}

// New closed values of closed chain k, from its residences and response
// time: the queue length x·w, and the next iteration's fractions and sums
// made from it (f_next, seen_next, added in chain order). With `open_sums`
// (a complete call with open chains, whose residences follow) the fresh
// values n·v·w / R are also added up per centre in chain order for the
// open chains (closed_q). Throughputs and utilisations are left to
// core_closed_flows. `from_estimate`: the first iteration on an estimate
// that may not be 0 off the lists. Answers whether a change is above the
// tolerance.
bool core_update_chain(int k, int ncen, bool open_sums, double tolerance, bool from_estimate, CsEstimate estimate) {
    CoreScratch &s = core_scratch;
    s.mpl_per_rt[k] = ch_rt[k] > 0.0 ? ch_mpl[k] / ch_rt[k] : 0.0;
    double *__restrict closed_q = s.closed_q.data();
    bool above = false;
    const CoreSpan span = core_span(k, ncen);
    if (span.list && from_estimate) above |= core_closed_off_list(k, ncen, tolerance, estimate);
    const CoreUpdateRows r = core_update_rows(k);
    if (!span.list && !open_sums) return core_lanes().update(r, ncen, tolerance) || above;
    const CoreUpdateLanes<CoreLanes1> one(r, tolerance);
    for (int i = 0; i < span.count; ++i) {
        const int j = span.list ? span.list[i] : i + 1;
        double settled;
        const double fresh = CoreUpdateAt<CoreLanes1>(r, one, j, above, settled, false);
        if (open_sums) closed_q[j] += fresh;
        CoreSettleAt<CoreLanes1>(r, one, j, settled);
    }
    return above;
}

// The closed update of an iteration, chain after chain in chain order as
// soon as each chain's response time is known (while its rows are still
// near), the sums it adds to cleared first.
struct CoreUpdater {
    int ncl, ncen;
    bool open_sums;
    double tolerance;
    bool from_estimate;
    CsEstimate estimate;
    int next = 1;          // the first chain not yet updated
    bool above = false;    // a change above the tolerance

    CoreUpdater(int closed, int centres, bool sums, double tol, bool first, CsEstimate est)
        : ncl(closed), ncen(centres), open_sums(sums), tolerance(tol), from_estimate(first), estimate(est) {
        CoreScratch &s = core_scratch;
        for (int j = 1; j <= ncen; ++j) s.seen_next[j] = 0.0;
        if (open_sums)
            for (int j = 1; j <= ncen; ++j) s.closed_q[j] = 0.0;
        for (int k = 1; k <= ncl; ++k) s.rt_known[k] = 0;
    }
    // Chain k's response time is known: updates every chain whose turn has
    // come.
    void Known(int k) {
        CoreScratch &s = core_scratch;
        s.rt_known[k] = 1;
        for (; next <= ncl && s.rt_known[next]; ++next)
            above |= core_update_chain(next, ncen, open_sums, tolerance, from_estimate, estimate);
    }
};

// Σ over centres, in centre order, of serial weight · visits · residence,
// for the `n` chains of `group` side by side (CoreResponseGroup); with
// `residences` (closed chains) their residences at the first-come-first-
// served centres are made on the way.
void core_response_group(const int *group, int n, int ncen, bool residences) {
    CoreScratch &s = core_scratch;
    CoreGroupRows rows;
    const double *zero = s.zero_row.data();
    const int lanes = core_lanes().lanes;
    const int filled = (n + lanes - 1) / lanes * lanes;   // rows the loops read
    for (int i = 0; i < filled; ++i) {
        const int k = i < n ? group[i] : 0;
        rows.gv[i] = k ? s.gv[k] : zero;
        rows.w[i] = k ? s.w[k] : s.sink_row.data();
        rows.sv[i] = k ? s.sv[k] : zero;
        rows.f[i] = k ? s.f[k] : zero;
        rows.fixed[i] = k ? s.fixed[k] : zero;
    }
    rows.seen = s.seen_all.data();
    rows.inv_room = s.inv_room.data();
    rows.fcfs = s.fcfs_mask.data();
    rows.n = n;
    double r[kCoreMaxGroup];
    core_lanes().response(rows, residences, ncen, r);
    for (int i = 0; i < n; ++i) ch_rt[group[i]] = r[i];
}

// The response times of chains `first` to `last`: a chain on its list of
// centres alone, the others as many at a time as the loops take (closed
// ones making their residences at the first-come-first-served centres on
// the way, `residences`).
void core_response_times(int first, int last, int ncen, bool residences, CoreUpdater *updater) {
    CoreScratch &s = core_scratch;
    int group[kCoreMaxGroup];
    const int most = core_lanes().group;
    int n = 0;
    const double *__restrict all = s.seen_all.data();
    const double *__restrict inv_room = s.inv_room.data();
    const double *__restrict fcfs = s.fcfs_mask.data();
    for (int k = first; k <= last; ++k) {
        const CoreSpan span = core_span(k, ncen);
        if (span.list) {
            const double *__restrict gv = s.gv[k];
            double *__restrict w = s.w[k];
            double r = 0.0;
            if (residences) {
                const double *__restrict sv = s.sv[k];
                const double *__restrict f = s.f[k];
                const double *__restrict fixed = s.fixed[k];
                for (int i = 0; i < span.count; ++i) {
                    const int j = span.list[i];
                    if (CoreLanes1::LoadMask(fcfs + j))
                        w[j] = CoreResidenceAt<CoreLanes1>(sv, all[j], f, fixed, inv_room[j], j);
                    r += gv[j] * w[j];
                }
            } else {
                for (int i = 0; i < span.count; ++i) r += gv[span.list[i]] * w[span.list[i]];
            }
            ch_rt[k] = r;
            if (updater) updater->Known(k);
            continue;
        }
        group[n++] = k;
        if (n == most) {
            core_response_group(group, n, ncen, residences);
            for (int i = 0; i < n && updater; ++i) updater->Known(group[i]);
            n = 0;
        }
    }
    if (n > 0) core_response_group(group, n, ncen, residences);
    for (int i = 0; i < n && updater; ++i) updater->Known(group[i]);
}

// The residences of the closed chains, their response times and their
// update: at delays, priority queues and multi-server centres first (none
// of them reads another residence, nor what an update writes), then every
// chain makes its residences at the first-come-first-served centres with
// its response sum, and is updated. Answers whether a change is above the
// tolerance.
bool core_closed_iteration(int ncl, int ncen, bool open_sums, double tolerance, bool from_estimate,
                           CsEstimate estimate) {
    core_closed_special(ncl);
    CoreUpdater updater(ncl, ncen, open_sums, tolerance, from_estimate, estimate);
    core_response_times(1, ncl, ncen, true, &updater);
    return updater.above;
}

// The throughputs and utilisations of the closed chains, which the update
// leaves: at the priority and multi-server centres, whose residences read
// the utilisations, after every update (`everywhere` false), and at every
// centre of each chain's list when a complete call ends.
void core_closed_flows(int ncl, int ncen, bool everywhere) {
    CoreScratch &s = core_scratch;
    for (int k = 1; k <= ncl; ++k) {
        const CoreUpdateRows r = core_update_rows(k);
        const CoreUpdateLanes<CoreLanes1> one(r, 0.0);
        if (!everywhere) {
            const int *special = s.special_list[k];
            for (int i = 0; i < s.special_count[k]; ++i) CoreFlow<CoreLanes1>(r, one, special[i]).Store(r, special[i]);
            continue;
        }
        const CoreSpan span = core_span(k, ncen);
        if (!span.list) {
            core_lanes().flows(r, ncen);
            continue;
        }
        for (int i = 0; i < span.count; ++i) CoreFlow<CoreLanes1>(r, one, span.list[i]).Store(r, span.list[i]);
    }
}

// The open chains at priority centre j, behind the closed chains' new
// queue lengths.
void core_priority_open(int j, int nch, int ncl) {
    CoreScratch &s = core_scratch;
    double a = 0.0, ut = 0.0;
    s.prefix_a[0] = s.prefix_u[0] = 0.0;
    for (int i = 0; i < ncl; ++i) {
        const int l = s.by_priority[i];
        a += s.q[l][j] * s.sv[l][j];
        ut += s.u[l][j];
        s.prefix_a[i + 1] = a;
        s.prefix_u[i + 1] = ut;
    }
    const double *ahead = s.open_ahead[j];
    for (int k = ncl + 1; k <= nch; ++k) {
        const double capacity = 1.0 - s.prefix_u[s.count_gt[k]] - ahead[k];
        s.w[k][j] = capacity > 0.0 ? (s.sv[k][j] + s.prefix_a[s.count_ge[k]]) / capacity : 0.0;
    }
}

// Residence of open chain k at first-come-first-served centre j.
inline double core_open_residence(int k, int j) {
    const CoreScratch &s = core_scratch;
    const double sv = s.sv[k][j], inv_room = s.inv_room[j];
    return inv_room > 0.0 ? sv * ((1.0 + s.closed_q[j]) * inv_room) : sv * 99.0;
}

// The open chains' residences (behind the closed chains' new queue lengths)
// and response times.
void core_open_residences(int nch, int ncl, int ncen) {
    CoreScratch &s = core_scratch;
    const double *__restrict closed_q = s.closed_q.data();
    const double *__restrict inv_room = s.inv_room.data();
    for (int k = ncl + 1; k <= nch; ++k) {
        const double *__restrict sv = s.sv[k];
        double *__restrict w = s.w[k];
        const CoreSpan span = core_span(k, ncen);
        if (!span.list) {
            for (int j = 1; j <= ncen; ++j)
                w[j] = inv_room[j] > 0.0 ? sv[j] * ((1.0 + closed_q[j]) * inv_room[j]) : sv[j] * 99.0;
        } else {
            for (int i = 0; i < span.count; ++i) w[span.list[i]] = core_open_residence(k, span.list[i]);
        }
    }
    for (const int *j = s.delay_centres.data(); *j; ++j)
        for (int k = ncl + 1; k <= nch; ++k) s.w[k][*j] = s.sv[k][*j];
    for (const int *j = s.priority_centres.data(); *j; ++j) core_priority_open(*j, nch, ncl);
    for (const int *j = s.ms_centres.data(); *j; ++j) core_multiserver(*j, CsMsWhich::kOpen);
    core_response_times(ncl + 1, nch, ncen, false, nullptr);
}

// The open chains' residences and response times, then their queue lengths
// as throughput times residence. No closed value of an iteration reads what
// the open chains get (the open load they put on each centre is fixed for
// the call), so only a complete call makes them.
void core_open_update(int nch, int ncl, int ncen) {
    CoreScratch &s = core_scratch;
    core_open_residences(nch, ncl, ncen);
    for (int k = ncl + 1; k <= nch; ++k) {
        const double *__restrict x = s.x[k];
        const double *__restrict w = s.w[k];
        double *__restrict q = s.q[k];
        const CoreSpan span = core_span(k, ncen);
        if (!span.list) {
            for (int j = 1; j <= ncen; ++j) q[j] = x[j] * w[j];
        } else {
            for (int i = 0; i < span.count; ++i) q[span.list[i]] = x[span.list[i]] * w[span.list[i]];
        }
    }
}

// Stores a value that no call reads soon (a reduced population's plane,
// read again in the next pass) past the caches, so that the store does
// not first fetch its line.
inline void core_store_apart(double *to, double value) {
#if defined(__SSE2__) && defined(__x86_64__)
    _mm_stream_si64(reinterpret_cast<long long *>(to), std::bit_cast<long long>(value));
#else
    *to = value;
#endif
}

// Back into the solver's tables: queue lengths, residences and response
// times of every chain, fractions, throughputs and utilisations of the
// closed ones, on each chain's list; with `complete` also off the lists,
// every table as the last iteration leaves it there (its fractions are
// those of the estimate after a single iteration, 0 after more).
void core_finish(int nch, int ncl, int ncen, const CoreQueues &queues, bool complete, bool single,
                 CsEstimate estimate) {
    CoreScratch &s = core_scratch;
    if (!complete) {
        // Only the closed queue lengths are read before the next complete
        // call: as the next estimates, and by the deviations.
        for (int k = 1; k <= ncl; ++k) {
            const CoreSpan span = core_span(k, ncen);
            const double *q = s.q[k];
            if (queues.packed) {
                double *packed = queues.packed + s.packed_offset[k];
                for (int i = 0; i < span.count; ++i) core_store_apart(packed + i, q[span.list ? span.list[i] : i + 1]);
                continue;
            }
            for (int i = 0; i < span.count; ++i) {
                const int j = span.list ? span.list[i] : i + 1;
                queues.rows[j][k] = q[j];
            }
        }
#ifdef __SSE2__
        _mm_sfence();
#endif
        return;
    }
    assert(!queues.packed);
    // Off the lists first, into the core's own rows (no iteration reads
    // them there any more), then every row into the tables by centre,
    // a few chains at a time so that each stores whole lines.
    for (int k = 1; k <= nch; ++k) {
        const CoreSpan span = core_span(k, ncen);
        if (!span.list) continue;
        const bool closed = k <= ncl;
        double *q = s.q[k], *w = s.w[k], *f = s.f[k], *x = s.x[k], *u = s.u[k];
        const double spread = closed ? s.start[k] * s.inv_mpl[k] : 0.0;
        core_each_off_list(span, ncen, [&](int j) {
            const bool delay = center_type[j] == CS_DELAY;
            // A chain that does not visit a multi-server centre: its residence
            // there is its service time.
            const bool ms = s.ms_place[j] >= 0;
            if (closed) {
                const double fraction = !single ? 0.0 : estimate == CsEstimate::kGiven ? f[j] : spread;
                q[j] = 0.0;
                f[j] = fraction;
                x[j] = 0.0;
                u[j] = 0.0;
                w[j] = ms      ? s.sv[k][j]
                       : delay ? w[j]
                               : core_fcfs_residence(k, j, fraction, core_fixed_sum(k, j, ncl));
            } else {
                const double residence = ms ? s.sv[k][j] : delay ? w[j] : core_open_residence(k, j);
                q[j] = x[j] * residence;
                w[j] = residence;
            }
        });
    }
    const CsRows<double> Q = queues.rows;
    constexpr int kBlock = 8;
    for (int first = 1; first <= nch; first += kBlock) {
        const int last = std::min(first + kBlock - 1, nch);
        const int last_closed = std::min(last, ncl);
        for (int j = 1; j <= ncen; ++j) {
            const int servers = s.ms_place[j] >= 0 ? std::max(nproc[j], 1) : 0;
            double *qj = Q[j], *wj = ch_wait[j], *fj = F[j], *xj = ch_tpt[j], *uj = ch_util[j];
            for (int k = first; k <= last; ++k) {
                qj[k] = s.q[k][j];
                wj[k] = s.w[k][j];
            }
            for (int k = first; k <= last_closed; ++k) {
                fj[k] = s.f[k][j];
                xj[k] = s.x[k][j];
                uj[k] = servers ? s.u[k][j] / servers : s.u[k][j];
            }
        }
    }
}

}  // namespace

void CsCoreReserve(int centers, int chains) {
    CoreScratch &s = core_scratch;
    s.open_util.Grow(centers);
    s.open_ahead.Grow(centers, chains);
    s.by_priority.Grow(chains);
    s.count_ge.Grow(chains);
    s.count_gt.Grow(chains);
    s.inv_room.Grow(centers);
    s.delay_centres.Grow(centers + 1);
    s.priority_centres.Grow(centers + 1);
    s.is_priority.Grow(centers);
    s.work_list.Grow(chains, centers);
    s.listed.Grow(chains);
    s.special_list.Grow(chains, centers);
    s.special_count.Grow(chains);
    s.readers.Grow(centers, chains);
    s.reader_count.Grow(centers);
    s.refresh_cost.Grow(chains);
    s.visitors.Grow(centers, chains);
    s.visitor_count.Grow(centers);
    s.packed_offset.Grow(chains);
    s.visitor_slot.Grow(centers, chains);
    s.visitor_place.Grow(chains, centers);
    s.slot_fill.Grow(centers);
    s.dev_offset.Grow(centers);
    s.prefix_a.Grow(chains + 1);
    s.prefix_u.Grow(chains + 1);
    s.inv_mpl.Grow(chains);
    s.mpl_per_rt.Grow(chains);
    s.rt_known.Grow(chains);
    s.seen_all.Grow(centers);
    s.seen_next.Grow(centers);
    s.closed_q.Grow(centers);
    for (CsTable<double> *t : {&s.sv, &s.v, &s.gv, &s.q, &s.f, &s.f_next, &s.w, &s.x, &s.u, &s.fixed, &s.fixed_base})
        t->Grow(chains, centers);
    s.start.Grow(chains);
    s.base_mpl.Grow(chains);
    s.visitor_mpl.Grow(chains);
    s.centre_moved.Grow(centers);
    s.centre_moved.Fill(0);
    s.fixed_moved.clear();
    s.base_valid = false;
    s.zero_row.Grow(centers);
    s.sink_row.Grow(centers);
    s.fcfs_mask.Grow(centers);
    s.ms_centres.Grow(centers + 1);
    s.ms_place.Grow(centers);
    s.prepared_chains = s.prepared_closed = s.prepared_centres = -1;
    s.fixed_valid = false;
    s.util_from_tables = true;
}

void CsCoreRelease() {
    CoreScratch &s = core_scratch;
    s.open_util.Release();
    s.open_ahead.Release();
    s.by_priority.Release();
    s.count_ge.Release();
    s.count_gt.Release();
    s.inv_room.Release();
    s.delay_centres.Release();
    s.priority_centres.Release();
    s.is_priority.Release();
    s.work_list.Release();
    s.listed.Release();
    s.special_list.Release();
    s.special_count.Release();
    s.readers.Release();
    s.reader_count.Release();
    s.refresh_cost.Release();
    s.visitors.Release();
    s.visitor_count.Release();
    s.packed_offset.Release();
    s.visitor_slot.Release();
    s.visitor_place.Release();
    s.slot_fill.Release();
    s.dev_offset.Release();
    std::vector<double>().swap(s.dev);
    s.packed_size = 0;
    s.prefix_a.Release();
    s.prefix_u.Release();
    s.inv_mpl.Release();
    s.mpl_per_rt.Release();
    s.rt_known.Release();
    s.seen_all.Release();
    s.seen_next.Release();
    s.closed_q.Release();
    for (CsTable<double> *t : {&s.sv, &s.v, &s.gv, &s.q, &s.f, &s.f_next, &s.w, &s.x, &s.u, &s.fixed, &s.fixed_base})
        t->Release();
    s.start.Release();
    s.base_mpl.Release();
    s.visitor_mpl.Release();
    s.centre_moved.Release();
    s.fixed_moved.clear();
    s.base_valid = false;
    s.zero_row.Release();
    s.sink_row.Release();
    s.fcfs_mask.Release();
    s.ms_centres.Release();
    s.ms_place.Release();
    s.ms_chains.clear();
    s.prepared_chains = s.prepared_closed = s.prepared_centres = -1;
    s.fixed_valid = false;
    s.util_from_tables = true;
}

void CsCorePrepare(int nch, int ncl, int ncen) {
    assert(core_scratch.open_util.size() > ncen && core_scratch.by_priority.size() > nch && ncl <= nch);
    core_prepare_network(nch, ncl, ncen);
    // The whole-table deviations, where they cover the network; else none.
    const bool whole = D.planes() > ncen && D.rows() > ncl && D.cols() > ncl;
    core_scratch.deviations = whole ? CsDeviationSpread::kAny : CsDeviationSpread::kZero;
    core_scratch.fixed_valid = false;
    core_scratch.util_from_tables = true;
}

void CsCoreDeviations(CsDeviationSpread spread) {
    core_scratch.deviations = spread;
    core_scratch.fixed_valid = false;
}

bool CsCoreUseWideVectors(bool wide) {
    core_chosen_kernels = wide ? core_widest_kernels() : &core_base_kernels;
    return core_chosen_kernels != &core_base_kernels;
}

const int *CsCoreVisitors(int j, int *count) {
    *count = core_scratch.visitor_count[j];
    return core_scratch.visitors[j];
}

long CsCorePackedSize() { return core_scratch.packed_size; }

const long *CsCoreVisitorSlots(int j) { return core_scratch.visitor_slot[j]; }

const int *CsCoreDeviationReaders(int j, int *count) {
    *count = core_scratch.reader_count[j];
    return core_scratch.readers[j];
}

double *CsCoreDeviationRow(int j, int c) { return core_deviation_row(j, c); }

void CoreLanesConvolve(const double *taps, int width, const double *in, int last, double *out) {
    core_lanes().convolve(taps, width, in, last, out);
}

void CoreLanesArrivals(CoreArrivalLanes &lanes, const double *down, const double *phi, const double *phi_found,
                       int from, int to) {
    core_lanes().arrivals(lanes, down, phi, phi_found, from, to);
}

void CoreLanesArrivalsBack(CoreArrivalLanes &lanes, const double *up, const double *shift, const double *shift_found,
                           int from, int to) {
    core_lanes().arrivals_back(lanes, up, shift, shift_found, from, to);
}

namespace {

CsConvergence core_solve(int nch, int ncl, int ncen, const CoreQueues &Q, double tolerance, CsEstimate estimate,
                         bool complete) {
    CoreScratch &s = core_scratch;
    assert(s.prepared_chains == nch && s.prepared_closed == ncl && s.prepared_centres == ncen);
    core_prepare_call(ncl, ncen, Q, estimate);

    int iterations = 0;
    bool converged = false;
    const bool open_sums = complete && nch > ncl;
    for (;;) {
        const bool first = iterations == 0;
        const bool from_estimate = first && estimate != CsEstimate::kOwn;
        // After the first, the last update made this iteration's fractions.
        if (first) core_fractions(ncl, ncen, estimate, first);
        // Converged when no closed change anywhere is above the tolerance
        // (the largest change at most the tolerance).
        const bool above = core_closed_iteration(ncl, ncen, open_sums, tolerance, from_estimate, estimate);
        if (s.priority_centres[0] || s.ms_centres[0]) core_closed_flows(ncl, ncen, false);
        if (open_sums) core_open_update(nch, ncl, ncen);

        const bool last = iterations > 1000;
        ++iterations;
        converged = !above;
        if (converged || last) break;
        s.f.Swap(s.f_next);
        s.seen_all.Swap(s.seen_next);
    }
    if (complete) core_closed_flows(ncl, ncen, true);
    core_finish(nch, ncl, ncen, Q, complete, iterations == 1, estimate);
    ++cs_solver_stats.core_calls;
    cs_solver_stats.core_iterations += iterations;
    if (!converged) ++cs_solver_stats.unconverged_cores;
    return {iterations, converged};
}

}  // namespace

CsConvergence CsCoreSolve(int nch, int ncl, int ncen, CsRows<double> Q, double tolerance, CsEstimate estimate,
                          bool complete) {
    return core_solve(nch, ncl, ncen, CoreQueues{Q, nullptr}, tolerance, estimate, complete);
}

CsConvergence CsCoreSolvePacked(int nch, int ncl, int ncen, double *plane, double tolerance, CsEstimate estimate) {
    assert(estimate != CsEstimate::kGiven);
    return core_solve(nch, ncl, ncen, CoreQueues{CsRows<double>{}, plane}, tolerance, estimate, false);
}

CsConvergence CsCore(int nch, int ncl, int ncen, CsRows<double> Q, double tolerance) {
    CsCorePrepare(nch, ncl, ncen);
    return CsCoreSolve(nch, ncl, ncen, Q, tolerance, CsEstimate::kGiven, true);
}
