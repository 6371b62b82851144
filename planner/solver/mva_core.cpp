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
#include <algorithm>
#include <cmath>

#include "cs_solver.h"

namespace {

// Working tables of the core, sized with the chain arrays by CsModelAlloc so
// that a call allocates nothing.
struct CoreScratch {
    CsVector<double> open_util;    // per centre: total utilisation of the open chains
    CsTable<double> fixed_seen;    // per centre and closed chain: the deviation part of what it sees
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
    // chain is taken off, Σ N(l)·F(j,l) over the chains in their order.
    CsVector<double> seen_all;
};
CoreScratch core_scratch;

double core_factorial[65];

bool core_is_priority(int j) { return qdisc[j] == CS_PRIORITY; }

// The parts of one call that no iteration changes.
void core_prepare(int nch, int ncl, int ncen) {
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

    for (int k = 1; k <= ncl; ++k) s.inv_mpl[k] = ch_mpl[k] > 0.0 ? 1.0 / ch_mpl[k] : 0.0;
    for (int j = 1; j <= ncen; ++j) {
        const double *u = ch_util[j];
        double uo = 0.0;
        for (int l = ncl + 1; l <= nch; ++l) uo += u[l];
        s.open_util[j] = uo;
        s.inv_room[j] = uo < 1.0 ? 1.0 / (1.0 - uo) : 0.0;
        if (center_type[j] == CS_DELAY) continue;

        double *fixed = s.fixed_seen[j];
        if (core_is_priority(j)) {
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
                fixed[k] = sum - dk[k] * sv[k];
            }
        } else {
            for (int k = 1; k <= ncl; ++k) {
                const double *dk = D.run(j, k);
                double sum = 0.0;
                for (int l = 1; l <= ncl; ++l) sum += ch_mpl[l] * dk[l];
                fixed[k] = sum - dk[k];
            }
        }
    }
}

// Residences of the closed chains at centre j (after their fractions), and
// their share of the response times.
void core_closed_residence(int j, int ncl) {
    CoreScratch &s = core_scratch;
    const double *q_frac = F[j];
    const double *sv = ch_services[j];
    const double *v = ch_visits[j];
    const double *g = ch_serial[j];
    double *w = ch_wait[j];

    if (center_type[j] == CS_DELAY) {
        for (int k = 1; k <= ncl; ++k) w[k] = sv[k];
    } else if (core_is_priority(j)) {
        const double *u = ch_util[j];
        const double *fixed = s.fixed_seen[j];
        const double *ahead = s.open_ahead[j];
        double a = 0.0, ut = 0.0;
        s.prefix_a[0] = s.prefix_u[0] = 0.0;
        for (int i = 0; i < ncl; ++i) {
            const int l = s.by_priority[i];
            a += ch_mpl[l] * q_frac[l] * sv[l];
            ut += u[l];
            s.prefix_a[i + 1] = a;
            s.prefix_u[i + 1] = ut;
        }
        for (int k = 1; k <= ncl; ++k) {
            const double seen = s.prefix_a[s.count_ge[k]] - q_frac[k] * sv[k] + fixed[k];
            const double capacity = 1.0 - s.prefix_u[s.count_gt[k]] - ahead[k];
            w[k] = capacity > 0.0 ? (sv[k] + seen) / capacity : 0.0;
        }
    } else {
        const double *fixed = s.fixed_seen[j];
        const double inv_room = s.inv_room[j];   // 0 when the open chains fill the centre
        const double all = s.seen_all[j];
        for (int k = 1; k <= ncl; ++k) {
            const double seen = all - q_frac[k] + fixed[k];
            w[k] = sv[k] * (1.0 + seen) * inv_room;
        }
    }
    for (int k = 1; k <= ncl; ++k) ch_rt[k] += g[k] * v[k] * w[k];
}

// New closed values at centre j, then the open chains there, then the queue
// lengths of every chain. Answers whether a closed chain's change at the
// centre (relative to its population) is above the tolerance.
bool core_centre_update(int j, int nch, int ncl, double *__restrict q, double tolerance) {
    CoreScratch &s = core_scratch;
    const double *__restrict sv = ch_services[j];
    const double *__restrict v = ch_visits[j];
    const double *__restrict g = ch_serial[j];
    double *__restrict w = ch_wait[j];
    double *__restrict x = ch_tpt[j];
    double *__restrict u = ch_util[j];
    const bool priority = center_type[j] != CS_DELAY && core_is_priority(j);

    // fresh = n·v·w / R and x = fresh / w = n·v / R, with n / R and 1 / n
    // taken once (both 0 where the division is not made). The loop has no
    // running sum, so it runs on whole vectors.
    const double *__restrict n_per_rt = s.mpl_per_rt.data();
    const double *__restrict inv_n = s.inv_mpl.data();
    bool above = false;
    for (int k = 1; k <= ncl; ++k) {
        const double through = n_per_rt[k] * v[k];
        const double fresh = through * w[k];
        x[k] = w[k] > 0.0 ? through : 0.0;
        u[k] = x[k] * sv[k];
        above |= std::fabs(fresh - q[k]) * inv_n[k] > tolerance;
        q[k] = fresh;
    }

    if (nch > ncl) {
        double closed_q = 0.0;   // in chain order, as ever
        for (int k = 1; k <= ncl; ++k) closed_q += q[k];
        if (center_type[j] == CS_DELAY) {
            for (int k = ncl + 1; k <= nch; ++k) w[k] = sv[k];
        } else if (priority) {
            double a = 0.0, ut = 0.0;
            s.prefix_a[0] = s.prefix_u[0] = 0.0;
            for (int i = 0; i < ncl; ++i) {
                const int l = s.by_priority[i];
                a += q[l] * sv[l];
                ut += u[l];
                s.prefix_a[i + 1] = a;
                s.prefix_u[i + 1] = ut;
            }
            const double *ahead = s.open_ahead[j];
            for (int k = ncl + 1; k <= nch; ++k) {
                const double capacity = 1.0 - s.prefix_u[s.count_gt[k]] - ahead[k];
                w[k] = capacity > 0.0 ? (sv[k] + s.prefix_a[s.count_ge[k]]) / capacity : 0.0;
            }
        } else {
            const double factor = s.inv_room[j] > 0.0 ? (1.0 + closed_q) * s.inv_room[j] : 99.0;
            for (int k = ncl + 1; k <= nch; ++k) w[k] = sv[k] * factor;
        }
        for (int k = ncl + 1; k <= nch; ++k) ch_rt[k] += g[k] * v[k] * w[k];
    }

    for (int k = 1; k <= nch; ++k) q[k] = x[k] * w[k];
    return above;
}

// The fractions F = Q / N of every centre and its seen_all. Each centre's
// sum is added up in chain order as ever; four centres are summed side by
// side, so that the additions of one do not wait for those of another.
void core_fractions(CsRows<double> Q, int ncen, int ncl) {
    double *all = core_scratch.seen_all.data();
    const double *inv_n = core_scratch.inv_mpl.data();
    const double *n = ch_mpl.data();
    int j = 1;
    for (; j + 3 <= ncen; j += 4) {
        const double *q0 = Q[j], *q1 = Q[j + 1], *q2 = Q[j + 2], *q3 = Q[j + 3];
        double *f0 = F[j], *f1 = F[j + 1], *f2 = F[j + 2], *f3 = F[j + 3];
        double a0 = 0.0, a1 = 0.0, a2 = 0.0, a3 = 0.0;
        for (int l = 1; l <= ncl; ++l) {
            f0[l] = q0[l] * inv_n[l];
            f1[l] = q1[l] * inv_n[l];
            f2[l] = q2[l] * inv_n[l];
            f3[l] = q3[l] * inv_n[l];
            a0 += n[l] * f0[l];
            a1 += n[l] * f1[l];
            a2 += n[l] * f2[l];
            a3 += n[l] * f3[l];
        }
        all[j] = a0;
        all[j + 1] = a1;
        all[j + 2] = a2;
        all[j + 3] = a3;
    }
    for (; j <= ncen; ++j) {
        const double *q = Q[j];
        double *f = F[j];
        double a = 0.0;
        for (int l = 1; l <= ncl; ++l) {
            f[l] = q[l] * inv_n[l];
            a += n[l] * f[l];
        }
        all[j] = a;
    }
}

}  // namespace

void CsCoreReserve(int centers, int chains) {
    CoreScratch &s = core_scratch;
    s.open_util.Grow(centers);
    s.fixed_seen.Grow(centers, chains);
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
}

void CsCoreRelease() {
    CoreScratch &s = core_scratch;
    s.open_util.Release();
    s.fixed_seen.Release();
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
}

CsConvergence CsCore(int nch, int ncl, int ncen, CsRows<double> Q, double tolerance) {
    assert(core_scratch.open_util.size() > ncen && core_scratch.by_priority.size() > nch);
    core_prepare(nch, ncl, ncen);

    int iterations = 0;
    bool converged = false;
    for (;;) {
        for (int k = 1; k <= nch; ++k) ch_rt[k] = 0.0;
        core_fractions(Q, ncen, ncl);
        for (int j = 1; j <= ncen; ++j) core_closed_residence(j, ncl);
        double *n_per_rt = core_scratch.mpl_per_rt.data();
        for (int k = 1; k <= ncl; ++k) n_per_rt[k] = ch_rt[k] > 0.0 ? ch_mpl[k] / ch_rt[k] : 0.0;
        // Converged when no closed change anywhere is above the tolerance
        // (the largest change at most the tolerance).
        bool above = false;
        for (int j = 1; j <= ncen; ++j) above |= core_centre_update(j, nch, ncl, Q[j], tolerance);

        const bool last = iterations > 1000;
        ++iterations;
        converged = !above;
        if (converged || last) break;
    }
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
