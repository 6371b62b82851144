// Residence times of multi-server centres for the throughputs of the last
// pass. The chain solution turns each such centre into a delay whose service
// time is the residence computed here.
//
// First come first served: the Erlang-C waiting probability at the
// utilisation an arriving customer sees (a closed customer does not see its
// own share of its chain's load, after the arrival theorem).
//
// Preemptive priority: levels from the most urgent down. Levels 0 to p
// together behave as one fast single server of m times the speed; the
// combined waiting of that fast server (the M/M/1 preemptive-priority
// response with the residual-work sum) is scaled by the ratio of the
// m-server to the single-server waiting probability, and a level's own
// response is what the levels up to it add to the combined response.
#include "cs_solver.h"

namespace {

struct MsPriLevels {
    double lam[CS_PRIORITY_LEVELS] = {};    // throughput of the level
    double n[CS_PRIORITY_LEVELS] = {};      // population
    double b[CS_PRIORITY_LEVELS] = {};      // sum of throughput x service
    double s[CS_PRIORITY_LEVELS] = {};      // mean service time
    double rho[CS_PRIORITY_LEVELS] = {};    // utilisation per server
    double LAM[CS_PRIORITY_LEVELS] = {};    // running values over levels 0 to p
    double NCUM[CS_PRIORITY_LEVELS] = {};
    double SIG[CS_PRIORITY_LEVELS] = {};
    double C[CS_PRIORITY_LEVELS] = {};
    double WS[CS_PRIORITY_LEVELS] = {};
    double MW[CS_PRIORITY_LEVELS] = {};
    double WQ[CS_PRIORITY_LEVELS] = {};
};

}  // namespace

void CsModel_MSPRI(int k, int m, int nch, const CsVector<int> &pri, const CsTable<double> &tpt,
                   const CsTable<double> &services, CsTable<double> &wait, CsTable<double> &util,
                   const CsVector<double> &mpl) {
    if (m <= 0) return;
    const double *X = tpt[k];
    const double *S = services[k];
    double *W = wait[k];
    double *U = util[k];
    MsPriLevels v;
    double Z = 0.0;

    U[0] = 0.0;
    for (int p = 0; p < CS_PRIORITY_LEVELS; ++p) {
        const int P = CS_PRIORITY_LEVELS - 1 - p;
        for (int c = 1; c <= nch; ++c) {
            if (pri[c] != P) continue;
            U[c] = S[c] * X[c] / m;
            U[0] += U[c];
            v.lam[p] += X[c];
            v.n[p] += mpl[c];
            v.b[p] += X[c] * S[c];
        }
        v.LAM[p] = (p > 0 ? v.LAM[p - 1] : 0.0) + v.lam[p];
        v.NCUM[p] = (p > 0 ? v.NCUM[p - 1] : 0.0) + v.n[p];

        if (U[0] >= 1.0) {
            // Saturated from this level on: the residence grows with the
            // population of this and the more urgent levels.
            const double total = U[0];
            for (int c = 1; c <= nch; ++c) {
                if (pri[c] < 0 || pri[c] > P || !(X[c] > 0.0)) continue;
                // Chains of less urgent levels have not had their share
                // computed yet.
                if (pri[c] < P) U[c] = S[c] * X[c] / m;
                U[c] /= total;
                W[c] = v.NCUM[p] > 1.0 ? S[c] * (v.NCUM[p] - 1.0) / m : S[c] * v.NCUM[p] / m;
            }
            U[0] = 1.0;
            return;
        }

        if (v.lam[p] > 0.0) {
            v.s[p] = v.b[p] / v.lam[p];
            v.rho[p] = v.lam[p] * v.s[p] / m;
            v.SIG[p] = (p > 0 ? v.SIG[p - 1] : 0.0) + v.rho[p];
            v.C[p] = p > 0 ? (v.C[p - 1] * v.LAM[p - 1] + v.s[p] * v.lam[p]) / v.LAM[p] : v.s[p];
            if (v.s[p] > 0.0) Z += v.lam[p] * (v.s[p] / m) * (v.s[p] / m);
            double T = (v.s[p] / m) * (1.0 - v.SIG[p]) + Z;
            if (p > 0) {
                if (v.SIG[p] < 1.0 && v.SIG[p - 1] < 1.0) T /= (1.0 - v.SIG[p]) * (1.0 - v.SIG[p - 1]);
            } else if (1.0 - v.SIG[0] > 0.0) {
                T /= 1.0 - v.SIG[0];
            }
            v.WS[p] = (p > 0 ? v.WS[p - 1] : 0.0) + v.lam[p] * T;
            const double Y = v.WS[p] / v.LAM[p] - v.C[p] / m;
            if (v.SIG[p] > 0.0) v.MW[p] = v.C[p] + Y * CsComputePm(v.LAM[p], v.C[p], m) / v.SIG[p];
            const double before = p > 0 ? v.LAM[p - 1] * v.MW[p - 1] : 0.0;
            const double R = (v.LAM[p] * v.MW[p] - before) / v.lam[p];
            v.WQ[p] = R - v.s[p];
        } else if (p > 0) {
            v.C[p] = v.C[p - 1];
            v.SIG[p] = v.SIG[p - 1];
            v.WS[p] = v.WS[p - 1];
            v.MW[p] = v.MW[p - 1];
        }

        if (v.WQ[p] < 0.0) v.WQ[p] = 0.0;
        for (int c = 1; c <= nch; ++c)
            if (pri[c] == P) W[c] = S[c] + v.WQ[p];
    }
}

void CsModel_MS(int k, int m, int nch, const CsTable<double> &tpt, const CsTable<double> &services,
                CsTable<double> &wait, CsTable<double> &util, const CsVector<double> &mpl,
                const CsVector<int> &type) {
    if (m <= 0) return;
    const double *X = tpt[k];
    const double *S = services[k];
    double *W = wait[k];
    double *U = util[k];
    if (m >= 31) {
        // So many servers that nobody waits.
        for (int c = 1; c <= nch; ++c) W[c] = S[c];
        return;
    }

    U[0] = 0.0;
    for (int c = 1; c <= nch; ++c) {
        U[c] = X[c] * S[c] / m;
        U[0] += U[c];
    }
    const double total = U[0];
    if (total >= 1.0) {
        for (int c = 1; c <= nch; ++c) {
            if (!(U[c] > 0.0)) continue;
            U[c] /= total;
            W[c] = S[c] * 1000.0;
        }
        U[0] = 1.0;
        return;
    }
    for (int c = 1; c <= nch; ++c) {
        if (!(X[c] > 0.0)) continue;
        if (!(S[c] > 0.0)) {
            W[c] = S[c];
            continue;
        }
        const double seen = type[c] == CS_CLOSED && mpl[c] != 0.0 ? total - U[c] / mpl[c] : total;
        // CsComputePm answers 0 unless 0 < seen < 1.
        const double P = CsComputePm(seen * m / S[c], S[c], m);
        W[c] = P > 0.0 ? S[c] * (1.0 + P / (m * (1.0 - seen))) : S[c];
    }
}
