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
// Layout: the solver's tables are by centre, then chain. A call copies what
// its iterations touch into working tables by chain, then centre, so that
// the loops run along the centres of one chain on whole vectors, and copies
// the results back when it ends. Every sum is still added in the order of
// the method as written (over chains in chain order for each centre, over
// centres in centre order for each chain), so the figures do not depend on
// the layout.
//
// Centres a chain does not visit: from the third iteration on, a closed
// chain's queue length, throughput and utilisation there are exact zeros
// (the first iteration starts from the caller's estimate, the second
// renews the fractions from those zeros), and a zero adds nothing to any
// sum. A chain that visits at most half of the centres then runs over the
// list of its centres only; its residences at the others, which enter no
// sum, are worked out once when the call ends.
#include <algorithm>
#include <cmath>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "cs_solver.h"

namespace {

// Working tables of the core, sized with the chain arrays by CsModelAlloc so
// that a call allocates nothing.
struct CoreScratch {
    CsVector<double> open_util;    // per centre: total utilisation of the open chains
    CsTable<double> open_ahead;    // per priority centre and chain: open utilisation at equal or higher priority
    CsVector<int> by_priority;     // closed chains, most urgent first
    CsVector<int> count_ge;        // per chain: closed chains of equal or higher priority
    CsVector<int> count_gt;        // per chain: closed chains of strictly higher priority
    CsVector<double> prefix_a;     // per sorted position: running sums at a priority centre
    CsVector<double> prefix_u;
    // Reciprocals, so that the loops over centres and chains multiply
    // instead of divide: per chain 1 / population (per call) and population
    // / response time (per iteration), per centre 1 / the room the open
    // chains leave (per call).
    CsVector<double> inv_mpl;
    CsVector<double> mpl_per_rt;
    CsVector<double> inv_room;
    // Per centre: the closed customers a newcomer sees there before its own
    // chain is taken off, Σ N(l)·F(j,l) over the chains in their order; and
    // the new closed queue lengths summed, for the open chains.
    CsVector<double> seen_all;
    CsVector<double> closed_q;
    // Centres by kind: delays, priority queues (the rest are queues served
    // first come first served).
    CsVector<int> delay_centres;
    CsVector<int> priority_centres;
    // Working tables by chain (row) and centre (column): queue lengths,
    // fractions, services, visits, serial weight times visits, residences,
    // throughputs, utilisations, and the deviation part of what a closed
    // chain sees (fixed for the call).
    CsTable<double> q, f, sv, v, gv, w, x, u, fixed;
    // Per closed chain: the centres it visits (first `visited[k]` entries of
    // its row), when few enough to be worth a list; visited[k] = 0 when the
    // chain runs over every centre.
    CsTable<int> visit_list;
    CsVector<int> visited;
    CsVector<double> zero_row;   // per centre, always 0
};
CoreScratch core_scratch;

double core_factorial[65];

// Copies columns 1 to `last_col` of rows 1 to `last_row` of `from` into
// `to` transposed.
template <typename Rows, typename To>
void core_transpose(const Rows &from, int last_row, int last_col, To &to) {
    for (int r = 1; r <= last_row; ++r) {
        const double *src = from[r];
        for (int c = 1; c <= last_col; ++c) to[c][r] = src[c];
    }
}

// The parts of one call that no iteration changes, and the call's working
// tables.
void core_prepare(int nch, int ncl, int ncen, CsRows<double> Q) {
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

    core_transpose(Q, ncen, nch, s.q);
    core_transpose(ch_services, ncen, nch, s.sv);
    core_transpose(ch_visits, ncen, nch, s.v);
    core_transpose(ch_tpt, ncen, nch, s.x);
    core_transpose(ch_util, ncen, nch, s.u);
    for (int j = 1; j <= ncen; ++j) {
        const double *g = ch_serial[j];
        const double *v = ch_visits[j];
        for (int k = 1; k <= nch; ++k) s.gv[k][j] = g[k] * v[k];
    }

    int delays = 0, priorities = 0;
    for (int k = 1; k <= ncl; ++k) s.inv_mpl[k] = ch_mpl[k] > 0.0 ? 1.0 / ch_mpl[k] : 0.0;
    for (int j = 1; j <= ncen; ++j) {
        const double *u = ch_util[j];
        double uo = 0.0;
        for (int l = ncl + 1; l <= nch; ++l) uo += u[l];
        s.open_util[j] = uo;
        s.inv_room[j] = uo < 1.0 ? 1.0 / (1.0 - uo) : 0.0;
        if (center_type[j] == CS_DELAY) {
            s.delay_centres[delays++] = j;
            continue;
        }
        if (qdisc[j] == CS_PRIORITY) {
            s.priority_centres[priorities++] = j;
            const double *sv = ch_services[j];
            double *ahead = s.open_ahead[j];
            for (int k = 1; k <= nch; ++k) {
                double a = 0.0;
                for (int l = ncl + 1; l <= nch; ++l)
                    if (ch_pri[l] >= ch_pri[k]) a += u[l];
                ahead[k] = a;
            }
            for (int k = 1; k <= ncl; ++k) {
                const double *dk = D.run(j, k);
                double sum = 0.0;
                for (int l = 1; l <= ncl; ++l)
                    if (ch_pri[l] >= ch_pri[k]) sum += ch_mpl[l] * dk[l] * sv[l];
                s.fixed[k][j] = sum - dk[k] * sv[k];
            }
        } else {
            for (int k = 1; k <= ncl; ++k) {
                const double *dk = D.run(j, k);
                double sum = 0.0;
                for (int l = 1; l <= ncl; ++l) sum += ch_mpl[l] * dk[l];
                s.fixed[k][j] = sum - dk[k];
            }
        }
    }
    s.delay_centres[delays] = 0;
    s.priority_centres[priorities] = 0;

    for (int k = 1; k <= ncl; ++k) {
        const double *v = s.v[k];
        int *list = s.visit_list[k];
        int n = 0;
        for (int j = 1; j <= ncen; ++j)
            if (v[j] != 0.0) list[n++] = j;
        s.visited[k] = 2 * n <= ncen ? n : 0;
    }
    for (int k = ncl + 1; k <= nch; ++k) s.visited[k] = 0;
}

// The centres of a closed chain that an iteration works on: every centre, or
// (from the third iteration) those it visits.
struct CoreSpan {
    const int *list;   // nullptr: every centre 1 to `count`
    int count;
};
CoreSpan core_span(int k, int ncen, bool skip) {
    const CoreScratch &s = core_scratch;
    if (skip && s.visited[k] > 0) return {s.visit_list[k], s.visited[k]};
    return {nullptr, ncen};
}

// Fractions F = Q / N and, per centre, what a newcomer sees of every closed
// chain (added in chain order).
void core_fractions(int ncl, int ncen, bool skip) {
    CoreScratch &s = core_scratch;
    double *__restrict all = s.seen_all.data();
    for (int j = 1; j <= ncen; ++j) all[j] = 0.0;
    for (int l = 1; l <= ncl; ++l) {
        const double *__restrict q = s.q[l];
        double *__restrict f = s.f[l];
        const double inv_n = s.inv_mpl[l], n = ch_mpl[l];
        const CoreSpan span = core_span(l, ncen, skip);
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

// Residence of closed chain k at first-come-first-served centre j.
inline double core_fcfs_residence(int k, int j) {
    const CoreScratch &s = core_scratch;
    return s.sv[k][j] * (1.0 + (s.seen_all[j] - s.f[k][j] + s.fixed[k][j])) * s.inv_room[j];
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

// Residences of the closed chains at centres other than first come first
// served: delays and priority queues.
void core_closed_special(int ncl) {
    CoreScratch &s = core_scratch;
    for (const int *j = s.delay_centres.data(); *j; ++j)
        for (int k = 1; k <= ncl; ++k) s.w[k][*j] = s.sv[k][*j];
    for (const int *j = s.priority_centres.data(); *j; ++j) core_priority_closed(*j, ncl);
}

// Σ over centres, in centre order, of serial weight · visits · residence,
// for the `n` (1 to kCoreGroup) chains of `group` side by side, so that each
// sum's additions overlap the others' (a short group is filled up with a
// row of zeros). With SSE2 a register holds the sums of two chains: the
// products of two centres of each are paired up by centre and added, the
// first centre's before the second's.
constexpr int kCoreGroup = 8;

void core_response_group(const int *group, int n, int ncen) {
    CoreScratch &s = core_scratch;
    const double *g[kCoreGroup], *w[kCoreGroup];
    for (int i = 0; i < kCoreGroup; ++i) {
        g[i] = i < n ? s.gv[group[i]] : s.zero_row.data();
        w[i] = i < n ? s.w[group[i]] : s.zero_row.data();
    }
    double r[kCoreGroup] = {};
    int j = 1;
#ifdef __SSE2__
    const int pairs = (n + 1) / 2;
    __m128d sums[kCoreGroup / 2];
    for (__m128d &sum : sums) sum = _mm_setzero_pd();
    for (; j + 1 <= ncen; j += 2) {
        for (int p = 0; p < pairs; ++p) {
            const __m128d a = _mm_mul_pd(_mm_loadu_pd(g[2 * p] + j), _mm_loadu_pd(w[2 * p] + j));
            const __m128d b = _mm_mul_pd(_mm_loadu_pd(g[2 * p + 1] + j), _mm_loadu_pd(w[2 * p + 1] + j));
            sums[p] = _mm_add_pd(sums[p], _mm_unpacklo_pd(a, b));
            sums[p] = _mm_add_pd(sums[p], _mm_unpackhi_pd(a, b));
        }
    }
    for (int p = 0; p < pairs; ++p) _mm_storeu_pd(r + 2 * p, sums[p]);
#endif
    for (; j <= ncen; ++j)
        for (int i = 0; i < n; ++i) r[i] += g[i][j] * w[i][j];
    for (int i = 0; i < n; ++i) ch_rt[group[i]] = r[i];
}

// The response times of chains `first` to `last`: a chain on its list of
// centres alone, the others kCoreGroup at a time.
void core_response_times(int first, int last, int ncen, bool skip) {
    CoreScratch &s = core_scratch;
    int group[kCoreGroup];
    int n = 0;
    for (int k = first; k <= last; ++k) {
        const CoreSpan span = core_span(k, ncen, skip);
        if (span.list) {
            const double *gv = s.gv[k], *w = s.w[k];
            double r = 0.0;
            for (int i = 0; i < span.count; ++i) r += gv[span.list[i]] * w[span.list[i]];
            ch_rt[k] = r;
            continue;
        }
        group[n++] = k;
        if (n == kCoreGroup) {
            core_response_group(group, n, ncen);
            n = 0;
        }
    }
    if (n > 0) core_response_group(group, n, ncen);
}

// The residences of the closed chains and their response times.
void core_closed_residences(int ncl, int ncen, bool skip) {
    CoreScratch &s = core_scratch;
    const double *__restrict all = s.seen_all.data();
    const double *__restrict inv_room = s.inv_room.data();
    for (int k = 1; k <= ncl; ++k) {
        const double *__restrict sv = s.sv[k];
        const double *__restrict f = s.f[k];
        const double *__restrict fixed = s.fixed[k];
        double *__restrict w = s.w[k];
        const CoreSpan span = core_span(k, ncen, skip);
        if (!span.list) {
            for (int j = 1; j <= ncen; ++j) w[j] = sv[j] * (1.0 + (all[j] - f[j] + fixed[j])) * inv_room[j];
        } else {
            for (int i = 0; i < span.count; ++i) {
                const int j = span.list[i];
                w[j] = sv[j] * (1.0 + (all[j] - f[j] + fixed[j])) * inv_room[j];
            }
        }
    }
    core_closed_special(ncl);
    core_response_times(1, ncl, ncen, skip);
}

// The rows of closed chain k that its update reads and writes.
struct CoreChainRows {
    double n_per_rt, inv_n;
    const double *__restrict v;
    const double *__restrict sv;
    const double *__restrict w;
    double *__restrict q;
    double *__restrict x;
    double *__restrict u;
    explicit CoreChainRows(int k)
        : n_per_rt(core_scratch.mpl_per_rt[k]), inv_n(core_scratch.inv_mpl[k]), v(core_scratch.v[k]),
          sv(core_scratch.sv[k]), w(core_scratch.w[k]), q(core_scratch.q[k]), x(core_scratch.x[k]),
          u(core_scratch.u[k]) {}

    // New throughput n·v / R (n / R taken once) and utilisation at centre
    // j; answers the fresh queue length n·v·w / R and notes in `above` a
    // change (relative to the population) above the tolerance.
    double Update(int j, double tolerance, bool &above) const {
        const double through = n_per_rt * v[j];
        const double fresh = through * w[j];
        x[j] = w[j] > 0.0 ? through : 0.0;
        u[j] = x[j] * sv[j];
        above |= std::fabs(fresh - q[j]) * inv_n > tolerance;
        return fresh;
    }
};

// New closed values of chain k at every centre, without open chains: the
// queue length is at once x·w, as the end of the iteration makes it.
// Answers whether a change is above the tolerance. g++ does not turn the
// conditional and the flag into vector code, so SSE2 (every x86-64) gets it
// written out: the same operations on two centres at a time.
bool core_closed_dense(int k, int ncen, double tolerance) {
    const CoreChainRows r(k);
    bool above = false;
    int j = 1;
#ifdef __SSE2__
    const __m128d n_per_rt = _mm_set1_pd(r.n_per_rt), inv_n = _mm_set1_pd(r.inv_n), tol = _mm_set1_pd(tolerance);
    const __m128d zero = _mm_setzero_pd(), sign = _mm_set1_pd(-0.0);
    __m128d hits = _mm_setzero_pd();
    for (; j + 1 <= ncen; j += 2) {
        const __m128d w = _mm_loadu_pd(r.w + j);
        const __m128d through = _mm_mul_pd(n_per_rt, _mm_loadu_pd(r.v + j));
        const __m128d fresh = _mm_mul_pd(through, w);
        const __m128d x = _mm_and_pd(_mm_cmpgt_pd(w, zero), through);   // w > 0 ? through : 0
        const __m128d change = _mm_mul_pd(_mm_andnot_pd(sign, _mm_sub_pd(fresh, _mm_loadu_pd(r.q + j))), inv_n);
        hits = _mm_or_pd(hits, _mm_cmpgt_pd(change, tol));
        _mm_storeu_pd(r.x + j, x);
        _mm_storeu_pd(r.u + j, _mm_mul_pd(x, _mm_loadu_pd(r.sv + j)));
        _mm_storeu_pd(r.q + j, _mm_mul_pd(x, w));
    }
    above = _mm_movemask_pd(hits) != 0;
#endif
    for (; j <= ncen; ++j) {
        r.Update(j, tolerance, above);
        r.q[j] = r.x[j] * r.w[j];
    }
    return above;
}

// New closed values of every closed chain. With open chains the queue
// length stays the fresh value for their sums, and the closed totals per
// centre are added up (in chain order); without, it is at once x·w.
bool core_closed_update(int ncl, int ncen, bool open, double tolerance, bool skip) {
    double *__restrict closed_q = core_scratch.closed_q.data();
    if (open)
        for (int j = 1; j <= ncen; ++j) closed_q[j] = 0.0;
    bool above = false;
    for (int k = 1; k <= ncl; ++k) {
        const CoreSpan span = core_span(k, ncen, skip);
        if (!span.list && !open) {
            above |= core_closed_dense(k, ncen, tolerance);
            continue;
        }
        const CoreChainRows r(k);
        for (int i = 0; i < span.count; ++i) {
            const int j = span.list ? span.list[i] : i + 1;
            const double fresh = r.Update(j, tolerance, above);
            if (open) {
                r.q[j] = fresh;
                closed_q[j] += fresh;
            } else {
                r.q[j] = r.x[j] * r.w[j];
            }
        }
    }
    return above;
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

// The open chains' residences and response times, then every queue length
// as throughput times residence.
void core_open_update(int nch, int ncl, int ncen, bool skip) {
    CoreScratch &s = core_scratch;
    const double *__restrict closed_q = s.closed_q.data();
    const double *__restrict inv_room = s.inv_room.data();
    for (int k = ncl + 1; k <= nch; ++k) {
        const double *__restrict sv = s.sv[k];
        double *__restrict w = s.w[k];
        for (int j = 1; j <= ncen; ++j) w[j] = inv_room[j] > 0.0 ? sv[j] * ((1.0 + closed_q[j]) * inv_room[j]) : sv[j] * 99.0;
    }
    for (const int *j = s.delay_centres.data(); *j; ++j)
        for (int k = ncl + 1; k <= nch; ++k) s.w[k][*j] = s.sv[k][*j];
    for (const int *j = s.priority_centres.data(); *j; ++j) core_priority_open(*j, nch, ncl);
    core_response_times(ncl + 1, nch, ncen, false);
    for (int k = 1; k <= nch; ++k) {
        const double *__restrict x = s.x[k];
        const double *__restrict w = s.w[k];
        double *__restrict q = s.q[k];
        const CoreSpan span = k <= ncl ? core_span(k, ncen, skip) : CoreSpan{nullptr, ncen};
        if (!span.list) {
            for (int j = 1; j <= ncen; ++j) q[j] = x[j] * w[j];
        } else {
            for (int i = 0; i < span.count; ++i) q[span.list[i]] = x[span.list[i]] * w[span.list[i]];
        }
    }
}

// Back into the solver's tables: queue lengths, residences and response
// times of every chain, fractions, throughputs and utilisations of the
// closed ones. The residences of a chain that ran over its list are first
// made for the centres it skipped.
void core_finish(int nch, int ncl, int ncen, CsRows<double> Q) {
    CoreScratch &s = core_scratch;
    for (int k = 1; k <= ncl; ++k) {
        if (!s.visited[k]) continue;
        const double *v = s.v[k];
        for (int j = 1; j <= ncen; ++j)
            if (v[j] == 0.0 && center_type[j] != CS_DELAY && qdisc[j] != CS_PRIORITY)
                s.w[k][j] = core_fcfs_residence(k, j);
    }
    for (int j = 1; j <= ncen; ++j) {
        double *q = Q[j], *f = F[j], *w = ch_wait[j], *x = ch_tpt[j], *u = ch_util[j];
        for (int k = 1; k <= nch; ++k) {
            q[k] = s.q[k][j];
            w[k] = s.w[k][j];
        }
        for (int k = 1; k <= ncl; ++k) {
            f[k] = s.f[k][j];
            x[k] = s.x[k][j];
            u[k] = s.u[k][j];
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
    s.prefix_a.Grow(chains + 1);
    s.prefix_u.Grow(chains + 1);
    s.inv_mpl.Grow(chains);
    s.mpl_per_rt.Grow(chains);
    s.inv_room.Grow(centers);
    s.seen_all.Grow(centers);
    s.closed_q.Grow(centers);
    s.delay_centres.Grow(centers + 1);
    s.priority_centres.Grow(centers + 1);
    for (CsTable<double> *t : {&s.q, &s.f, &s.sv, &s.v, &s.gv, &s.w, &s.x, &s.u, &s.fixed}) t->Grow(chains, centers);
    s.visit_list.Grow(chains, centers);
    s.visited.Grow(chains);
    s.zero_row.Grow(centers);
}

void CsCoreRelease() {
    CoreScratch &s = core_scratch;
    s.open_util.Release();
    s.open_ahead.Release();
    s.by_priority.Release();
    s.count_ge.Release();
    s.count_gt.Release();
    s.prefix_a.Release();
    s.prefix_u.Release();
    s.inv_mpl.Release();
    s.mpl_per_rt.Release();
    s.inv_room.Release();
    s.seen_all.Release();
    s.closed_q.Release();
    s.delay_centres.Release();
    s.priority_centres.Release();
    for (CsTable<double> *t : {&s.q, &s.f, &s.sv, &s.v, &s.gv, &s.w, &s.x, &s.u, &s.fixed}) t->Release();
    s.visit_list.Release();
    s.visited.Release();
    s.zero_row.Release();
}

CsConvergence CsCore(int nch, int ncl, int ncen, CsRows<double> Q, double tolerance) {
    assert(core_scratch.open_util.size() > ncen && core_scratch.by_priority.size() > nch);
    core_prepare(nch, ncl, ncen, Q);

    int iterations = 0;
    bool converged = false;
    const bool open = nch > ncl;
    for (;;) {
        const bool skip = iterations >= 2;
        core_fractions(ncl, ncen, skip);
        core_closed_residences(ncl, ncen, skip);
        double *n_per_rt = core_scratch.mpl_per_rt.data();
        for (int k = 1; k <= ncl; ++k) n_per_rt[k] = ch_rt[k] > 0.0 ? ch_mpl[k] / ch_rt[k] : 0.0;
        // Converged when no closed change anywhere is above the tolerance
        // (the largest change at most the tolerance).
        const bool above = core_closed_update(ncl, ncen, open, tolerance, skip);
        if (open) core_open_update(nch, ncl, ncen, skip);

        const bool last = iterations > 1000;
        ++iterations;
        converged = !above;
        if (converged || last) break;
    }
    core_finish(nch, ncl, ncen, Q);
    ++cs_solver_stats.core_calls;
    cs_solver_stats.core_iterations += iterations;
    if (!converged) ++cs_solver_stats.unconverged_cores;
    return {iterations, converged};
}
double CsComputePm(double rate, double service, int m) {
    if (core_factorial[0] != 1.0) {
        core_factorial[0] = 1.0;
        for (int k = 1; k <= 64; ++k) core_factorial[k] = k * core_factorial[k - 1];
    }
    if (m < 1 || m > 64) return 0.0;
    const double rho = rate * service / m;
    // A saturated queue (rho of 1 or more) has no steady state: no waiting
    // probability, and no division by 1 - rho.
    if (!(rho > 0.0) || rho >= 1.0) return 0.0;

    const double load = m * rho;
    const double a = std::pow(load, static_cast<float>(m)) / (core_factorial[m] * (1.0 - rho));
    double b = 0.0;
    for (int i = 0; i < m; ++i) b += std::pow(load, static_cast<float>(i)) / core_factorial[i];
    if (!(a + b > 0.0)) return 0.0;
    const double p = (1.0 / (a + b)) * a;
    return p < 0.0 ? 0.0 : p;
}
