// The chain solution: model classes folded into chains, SERVER_MT chains
// handled by repeated passes, each pass a Linearizer solution of the mixed
// network (K. M. Chandy and D. Neuse, "Linearizer: a
// heuristic algorithm for queueing network models of computing systems",
// CACM 25(2), 1982; three passes of the core at the full population and at
// every population with one customer less in one closed chain, linked by the
// deviations D). Multi-server centres are solved within the core's
// iterations (mva_core.cpp, multiserver.cpp).
#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "cs_linearizer.h"
#include "cs_solver.h"
#include "lib_message.h"

namespace {

constexpr double kTransformTolerance = 0.005;
constexpr int kTransformPassLimit = 100;      // passes stop after the 102nd
constexpr double kNoTargetThinkTime = 1e16;
constexpr int kLinearizerPasses = 3;
// How far past the share served an open chain held back is offered, in the
// solution at the served rates; a centre its share fills to within this is
// full.
constexpr double kFullMargin = 1e-9;
// Rounds of filling the priority centres' rooms again with the shares of
// the chains above.
constexpr int kShareRounds = 16;

// The open chains' throughputs and utilisations (per server at a
// multi-server centre).
void linearizer_start(int nch, int ncl, int ncen) {
    for (int j = 1; j <= ncen; ++j) {
        double *x = ch_tpt[j];
        double *u = ch_util[j];
        const double servers = center_type[j] == CS_MS ? std::max(nproc[j], 1) : 1;
        u[0] = 0.0;
        for (int k = ncl + 1; k <= nch; ++k) {
            x[k] = ch_arr_rate[k] * ch_visits[j][k];
            u[k] = x[k] * ch_services[j][k] / servers;
            u[0] += u[k];
        }
    }
}

// Centres saturated by their open load alone keep their open utilisations
// scaled to a total of 1.0; the message is given once per model run.
void linearizer_open_saturation(int nch, int ncl, int ncen) {
    bool saturated = false;
    for (int j = 1; j <= ncen; ++j) {
        double *u = ch_util[j];
        if (center_type[j] == CS_DELAY || u[0] < 1.0) continue;
        for (int k = ncl + 1; k <= nch; ++k) u[k] /= u[0];
        u[0] = 1.0;
        saturated = true;
    }
    if (saturated) {
        if (!sat_flag) LibMessage("LOAD_SATURATES");
        sat_flag = 1;
    } else {
        for (int j = 1; j <= ncen; ++j) ch_util[j][0] = 0.0;
    }
}

// D(j,c,m) for the chains m that visit centre j, into the core's compact
// rows. Where m does not visit j, its queue lengths at every population are
// 0, and so is D, which is neither stored nor read
// (CsDeviationSpread::kVisited). For a pass whose calls are not complete
// only the rows that they read are renewed; for the last pass, whose
// complete call also makes each chain's residences off its list, every row
// but at delays (which no call reads).
void linearizer_renew_deviations(int ncl, int ncen, bool every_row) {
    std::vector<double> fractions;   // per visitor of the centre: its full population's fraction there
    for (int j = 1; j <= ncen; ++j) {
        const double *q = ch_qlen[j];
        int visitors = 0;
        const int *chains = CsCoreVisitors(j, &visitors);
        if (visitors == 0 || center_type[j] == CS_DELAY) continue;
        const long *slots = CsCoreVisitorSlots(j);
        int readers = 0;
        const int *reading = CsCoreDeviationReaders(j, &readers);
        const int rows = every_row ? ncl : readers;
        fractions.resize(static_cast<std::size_t>(visitors));
        for (int i = 0; i < visitors; ++i) {
            const int m = chains[i];
            fractions[static_cast<std::size_t>(i)] = ch_mpl[m] > 0.0 ? q[m] / ch_mpl[m] : 0.0;
        }
        for (int r = 0; r < rows; ++r) {
            const int c = every_row ? r + 1 : reading[r];
            const double *qc = lnzr_Lej[c];
            double *d = CsCoreDeviationRow(j, c);
            for (int i = 0; i < visitors; ++i) {
                const int m = chains[i];
                const double frac = fractions[static_cast<std::size_t>(i)];
                const double reduced = c == m ? ch_mpl[m] - 1.0 : ch_mpl[m];
                d[i] = (reduced > 0.0 ? qc[slots[i]] / reduced : 0.0) - frac;
            }
        }
    }
}

}  // namespace

CsConvergence CsLinearizerSolve(FILE *trace, int nch, int ncl, int ncen, const CsLinearizerTolerance &tolerance,
                                CsLinearizerStart *start) {
    CsConvergence done;
    if (ncen < 1) return done;
    linearizer_start(nch, ncl, ncen);
    linearizer_open_saturation(nch, ncl, ncen);
    CsCorePrepare(nch, ncl, ncen);
    CsCoreDeviations(CsDeviationSpread::kZero);
    // The reduced populations' planes, packed along what the closed chains
    // visit; every value a call of a later pass reads, a call of the pass
    // before wrote.
    const long packed = std::max(CsCorePackedSize(), 1L);
    if (ncl > 0) lnzr_Lej.Grow(ncl + 1, static_cast<int>(packed));
    // A start kept from an earlier solution of the same network: the first
    // pass's calls start from what the same calls ended with then.
    const bool warm = start && start->kept && start->packed == packed;

    for (int pass = 1; pass <= kLinearizerPasses; ++pass) {
        // The first pass starts every population from its customers spread
        // evenly over the centres (N(l) / centres, with N(c) - 1 for the
        // chain c that loses one), and D from 0; later passes from what the
        // previous pass left. Only the last call's tables stand whole.
        CsEstimate estimate = pass == 1 ? CsEstimate::kSpread : CsEstimate::kOwn;
        if (pass == 1 && warm) {
            for (int j = 1; j <= ncen; ++j)
                for (int k = 1; k <= ncl; ++k) ch_qlen[j][k] = start->full[j][k];
            estimate = CsEstimate::kOwn;
        }
        const bool last = ncl == 0 || pass == kLinearizerPasses;
        const CsConvergence full = CsCoreSolve(nch, ncl, ncen, ch_qlen.view(), tolerance.full, estimate, last);
        done += full;
        if (trace)
            std::fprintf(trace, "Linearizer pass %d: full population, %ld core iterations%s\n", pass, full.iterations,
                         full.converged ? "" : " (not converged)");
        if (ncl == 0) break;
        if (pass == 1 && start) {
            start->full.Grow(ncen + 1, ncl + 1);
            for (int j = 1; j <= ncen; ++j)
                for (int k = 1; k <= ncl; ++k) start->full[j][k] = ch_qlen[j][k];
        }
        if (pass == kLinearizerPasses) break;
        for (int c = 1; c <= ncl; ++c) {
            const double keep = ch_mpl[c];
            ch_mpl[c] = keep - 1.0;
            if (pass == 1 && warm) std::copy_n(start->reduced[c], packed, lnzr_Lej[c]);
            const CsConvergence reduced =
                CsCoreSolvePacked(nch, ncl, ncen, lnzr_Lej[c], tolerance.reduced, estimate);
            ch_mpl[c] = keep;
            done += reduced;
            if (trace)
                std::fprintf(trace, "Linearizer pass %d: chain %d less one, %ld core iterations%s\n", pass, c,
                             reduced.iterations, reduced.converged ? "" : " (not converged)");
        }
        if (pass == 1 && start) {
            start->reduced.Grow(ncl + 1, static_cast<int>(packed));
            for (int c = 1; c <= ncl; ++c) std::copy_n(lnzr_Lej[c], packed, start->reduced[c]);
            start->packed = packed;
            start->kept = true;
        }
        linearizer_renew_deviations(ncl, ncen, pass + 1 == kLinearizerPasses);
        CsCoreDeviations(CsDeviationSpread::kVisited);
    }

    for (int k = 1; k <= nch; ++k) {
        if (ch_rt[k] > 0.0) {
            ch_rt[k] -= ch_services[1][k] * ch_visits[1][k];
            ch_wait[0][k] = ch_rt[k];
        } else {
            ch_wait[0][k] = 0.0;
        }
    }
    return done;
}

CsLinearizerTolerance CsLinearizerTolerances(double population) {
    return {1.0 / (4000.0 + 16.0 * population), 1.0 / (4000.0 + 16.0 * (population - 1.0))};
}

CsConvergence CsLinearizer(FILE *trace, int nch, int ncl, int ncen) {
    assert(ch_mpl.size() > nch && ch_qlen.rows() > ncen && ncl <= nch);
    ++cs_solver_stats.linearizer_calls;
    if (ncen < 1) return CsConvergence{};
    if (CsSolutionSeriesOpen()) return CsLinearizerByParts(trace, nch, ncl, ncen);
    double population = 0.0;
    for (int k = 1; k <= ncl; ++k) population += ch_mpl[k];
    return CsLinearizerSolve(trace, nch, ncl, ncen, CsLinearizerTolerances(population), nullptr);
}

namespace {

void transform_clear(int nmc, int nch, int ncen) {
    for (int c = 0; c <= nch; ++c) {
        ch_mpl[c] = ch_arr_rate[c] = ch_rt[c] = 0.0;
        ch_pri[c] = 0;
    }
    for (CsTable<double> *t : {&ch_util, &ch_tpt, &ch_qlen, &ch_wait}) t->Fill(ncen, nch, 0.0);
    // The chain demands: transform_fold sets centres 1 on whole, a row at a
    // time; only centre 0 is cleared here.
    for (CsTable<double> *t : {&ch_services, &ch_visits, &ch_serial}) t->Fill(std::min(ncen, 0), nch, 0.0);
    for (int m = 0; m <= nmc; ++m) cl_rt[m] = 0.0;
    // The class results: transform_unfold sets every cell of centres 2 on
    // for a class of a chain, whatever it held, and adds into column 0; only
    // the cells it does not set are cleared here (nothing reads these tables
    // in between).
    std::vector<int> unset{0};   // column 0, and the classes of no chain
    for (int m = 1; m <= nmc; ++m)
        if (ch_mem[m] < 1 || ch_mem[m] > nch) unset.push_back(m);
    for (CsTable<double> *t : {&cl_util, &cl_tpt, &cl_qlen, &cl_wait}) {
        t->Fill(std::min(ncen, 1), nmc, 0.0);
        for (int u = 2; u <= ncen && u < t->rows(); ++u) {
            double *row = (*t)[u];
            for (int m : unset)
                if (m < t->cols()) row[m] = 0.0;
        }
    }
}

// Chain sums of the model classes: population, rate, priority, type, and per
// centre the demand, visits and serial weight (demand becomes per visit).
// Each sum adds its classes in class order; the tables are walked centre by
// centre, along their rows, each chain row cleared, summed and divided while
// it is at hand.
void transform_fold(int nmc, int nch, int ncen) {
    for (int m = 1; m <= nmc; ++m) {
        const int c = ch_mem[m];
        if (c < 1 || c > nch) continue;
        ch_mpl[c] += cl_mpl[m];
        ch_arr_rate[c] += cl_arr_rate[m];
        ch_pri[c] = std::max(ch_pri[c], cl_pri[m]);
        ch_type[c] = cl_type[m];
    }
    // Each class its own chain, of its own number (as a growth run's
    // classes are): each chain sum is its one class's term added to +0,
    // taken along the rows at once.
    bool own_chains = nmc <= nch;
    for (int m = 1; m <= nmc && own_chains; ++m) own_chains = ch_mem[m] == m;
    for (int k = 1; k <= ncen; ++k) {
        const double *services = cl_services[k], *visits = cl_visits[k], *serial = cl_serial[k];
        double *chain_services = ch_services[k], *chain_visits = ch_visits[k], *chain_serial = ch_serial[k];
        if (own_chains) {
            const double *__restrict t = tfreq.data();
            double *__restrict to_services = chain_services, *__restrict to_visits = chain_visits,
                               *__restrict to_serial = chain_serial;
            for (int m = 1; m <= nmc; ++m) {
                to_services[m] = 0.0 + services[m] * visits[m] * t[m];
                to_visits[m] = 0.0 + visits[m] * t[m];
                to_serial[m] = 0.0 + serial[m] * t[m];
            }
            for (double *row : {chain_services, chain_visits, chain_serial}) {
                row[0] = 0.0;
                std::fill(row + nmc + 1, row + nch + 1, 0.0);
            }
        } else {
            std::fill_n(chain_services, nch + 1, 0.0);
            std::fill_n(chain_visits, nch + 1, 0.0);
            std::fill_n(chain_serial, nch + 1, 0.0);
        }
        for (int m = 1; m <= nmc && !own_chains; ++m) {
            const int c = ch_mem[m];
            if (c < 1 || c > nch) continue;
            chain_services[c] += services[m] * visits[m] * tfreq[m];
            chain_visits[c] += visits[m] * tfreq[m];
            chain_serial[c] += serial[m] * tfreq[m];
        }
        for (int c = 1; c <= nch; ++c)
            chain_services[c] = chain_visits[c] > 0.0 ? chain_services[c] / chain_visits[c] : 0.0;
    }
}

// What takes away the steady state of a solution: per chain the centre
// (0: none) and the share of its arrivals (open) or of its customers' work
// (closed: none) that is served there; per centre whether an open load
// passes it, and from which priority down (at a priority centre the chains
// above that level keep theirs).
struct TransformSaturation {
    std::vector<int> centre;
    std::vector<double> served;
    std::vector<char> centre_full;
    std::vector<int> centre_level;
    bool any = false;
    bool closed = false;   // some closed chain lost its steady state
};

// Open chains whose demand passes what a centre can do for them have no
// steady state. At a centre a chain finds the room that the more urgent
// chains leave (at a priority centre: the closed and open chains of higher
// priority; elsewhere every server) shared with the open chains of its own
// level; where their load passes that room, the chain is served only that
// share of its arrivals, the share it gets at its tightest centre, so that
// no throughput or utilisation passes a centre's capacity. The load a chain
// brings a centre is what it is served: a chain held back at one centre
// leaves room at the others it passes, for the chains that share them.
//
// A centre so filled has no steady state for any chain that visits it (at
// a priority centre: any chain not above the level that fills it): the
// queue of open work grows without bound, and the closed chains' customers
// wait in it for ever. Those chains are named saturated at that centre and
// served nothing.
TransformSaturation transform_open_limits(int nch, int ncl, int ncen) {
    TransformSaturation t;
    t.centre.assign(static_cast<std::size_t>(nch) + 1, 0);
    t.served.assign(static_cast<std::size_t>(nch) + 1, 1.0);
    t.centre_full.assign(static_cast<std::size_t>(ncen) + 1, 0);
    t.centre_level.assign(static_cast<std::size_t>(ncen) + 1, 0);
    // The open chains each centre serves (no delay, visits and service time
    // above 0), in chain order, with the load each offers there per server.
    struct OpenVisit {
        int chain;
        double load;
    };
    std::vector<std::vector<OpenVisit>> visitors(static_cast<std::size_t>(ncen) + 1);
    for (int j = 2; j <= ncen; ++j) {
        if (center_type[j] == CS_DELAY) continue;
        const double servers = center_type[j] == CS_MS ? std::max(nproc[j], 1) : 1;
        const double *visits = ch_visits[j], *services = ch_services[j];
        for (int c = ncl + 1; c <= nch; ++c)
            if (visits[c] > 0.0 && services[c] > 0.0)
                visitors[static_cast<std::size_t>(j)].push_back(
                    {c, ch_arr_rate[c] * ch_visits[j][c] * ch_services[j][c] / servers});
    }
    // Each centre's room for its open chains: the whole of it, or at a
    // priority centre one room a level, what the closed and open chains
    // above it leave (the open ones at the shares given).
    struct Room {
        int centre, level;
        double room;
        std::vector<OpenVisit> members;
    };
    auto rooms_for = [&](const std::vector<double> &above_share) {
        std::vector<Room> rooms;
        for (int j = 2; j <= ncen; ++j) {
            const std::vector<OpenVisit> &here = visitors[static_cast<std::size_t>(j)];
            if (here.empty()) continue;
            if (qdisc[j] != CS_PRIORITY) {
                int level = ch_pri[here.front().chain];
                for (const OpenVisit &v : here) level = std::max(level, ch_pri[v.chain]);
                rooms.push_back({j, level, 1.0, here});
                continue;
            }
            std::vector<int> grades;
            for (const OpenVisit &v : here)
                if (std::find(grades.begin(), grades.end(), ch_pri[v.chain]) == grades.end())
                    grades.push_back(ch_pri[v.chain]);
            for (const int grade : grades) {
                double above = 0.0;
                for (int l = 1; l <= ncl; ++l)
                    if (ch_pri[l] > grade) above += ch_util[j][l];
                Room r{j, grade, 0.0, {}};
                for (const OpenVisit &v : here) {
                    if (ch_pri[v.chain] > grade) above += v.load * above_share[static_cast<std::size_t>(v.chain)];
                    if (ch_pri[v.chain] == grade) r.members.push_back(v);
                }
                r.room = std::max(1.0 - above, 0.0);
                rooms.push_back(std::move(r));
            }
        }
        return rooms;
    };
    // Progressive filling: every open chain's share of its arrivals rises
    // from 0 with the others'; where a room fills, the chains in it keep
    // the share reached (and the centre where it filled), the others go on,
    // up to the whole of their arrivals. A chain held back in one room
    // brings the others it is in only what it is served.
    struct Fill {
        std::vector<double> share;
        std::vector<int> centre;   // where the chain's share stopped (0: it has all of its arrivals)
    };
    auto fill = [&](const std::vector<Room> &rooms) {
        Fill f{std::vector<double>(static_cast<std::size_t>(nch) + 1, 1.0),
               std::vector<int>(static_cast<std::size_t>(nch) + 1, 0)};
        std::vector<std::vector<std::pair<std::size_t, double>>> in(static_cast<std::size_t>(nch) + 1);
        std::vector<double> taken(rooms.size(), 0.0), rising(rooms.size(), 0.0);
        std::vector<int> free_members(rooms.size(), 0);
        for (std::size_t k = 0; k < rooms.size(); ++k)
            for (const OpenVisit &v : rooms[k].members) {
                rising[k] += v.load;
                ++free_members[k];
                in[static_cast<std::size_t>(v.chain)].emplace_back(k, v.load);
            }
        std::vector<char> held(static_cast<std::size_t>(nch) + 1, 0);
        for (;;) {
            double level = 0.0;
            std::size_t filled = rooms.size();
            for (std::size_t k = 0; k < rooms.size(); ++k) {
                if (free_members[k] == 0) continue;
                const double here = (rooms[k].room - taken[k]) / rising[k];
                if (filled == rooms.size() || here < level) {
                    level = here;
                    filled = k;
                }
            }
            if (filled == rooms.size() || !(level <= 1.0)) break;
            level = std::max(level, 0.0);
            for (const OpenVisit &v : rooms[filled].members) {
                const auto c = static_cast<std::size_t>(v.chain);
                if (held[c]) continue;
                held[c] = 1;
                f.share[c] = level;
                f.centre[c] = rooms[filled].centre;
                for (const auto &[k, load] : in[c]) {
                    taken[k] += load * level;
                    rising[k] -= load;
                    --free_members[k];
                }
            }
        }
        return f;
    };
    // The rooms at priority centres follow the shares of the chains above:
    // filled again with those found, while that changes them and passes no
    // room (a filling is kept only if, with its own shares above, every
    // level keeps within its room).
    std::vector<Room> rooms = rooms_for(std::vector<double>(static_cast<std::size_t>(nch) + 1, 1.0));
    Fill best = fill(rooms);
    const bool priorities =
        std::any_of(rooms.begin(), rooms.end(), [](const Room &r) { return qdisc[r.centre] == CS_PRIORITY; });
    for (int round = 0; priorities && round < kShareRounds; ++round) {
        std::vector<Room> next_rooms = rooms_for(best.share);
        Fill next = fill(next_rooms);
        if (next.share == best.share) break;
        bool within = true;
        for (const Room &r : rooms_for(next.share)) {
            double used = 0.0;
            for (const OpenVisit &v : r.members) used += v.load * next.share[static_cast<std::size_t>(v.chain)];
            within &= used <= r.room * (1.0 + kFullMargin) + kFullMargin;
        }
        if (!within) break;
        best = std::move(next);
        rooms = std::move(next_rooms);
    }
    for (int c = ncl + 1; c <= nch; ++c) {
        const auto at = static_cast<std::size_t>(c);
        if (best.centre[at] == 0) continue;
        t.centre[at] = best.centre[at];
        t.served[at] = best.share[at];
        t.any = true;
    }
    // A room its chains fill is full: the centre where a chain is held back,
    // and any other its shares fill as well (a tie, such as two disks alike).
    // A centre a held chain passes too sees only what its shares let through.
    for (const Room &r : rooms) {
        if (r.members.empty() || !t.any) continue;
        double used = 0.0;
        for (const OpenVisit &v : r.members) used += v.load * best.share[static_cast<std::size_t>(v.chain)];
        if (used < r.room * (1.0 - kFullMargin)) continue;
        const auto at = static_cast<std::size_t>(r.centre);
        if (!t.centre_full[at] || r.level > t.centre_level[at]) t.centre_level[at] = r.level;
        t.centre_full[at] = 1;
    }
    if (!t.any) return t;
    for (int c = 1; c <= ncl; ++c)
        for (int j = 2; j <= ncen; ++j) {
            const auto at = static_cast<std::size_t>(j);
            if (!t.centre_full[at] || center_type[j] == CS_DELAY || !(ch_visits[j][c] > 0.0) ||
                !(ch_services[j][c] > 0.0))
                continue;
            if (qdisc[j] == CS_PRIORITY && ch_pri[c] > t.centre_level[at]) continue;
            t.centre[static_cast<std::size_t>(c)] = j;
            t.served[static_cast<std::size_t>(c)] = 0.0;
            t.closed = true;
            break;
        }
    return t;
}

// The saturated chains' figures: an open chain's throughputs are the share
// of its arrivals served (the solution at the served rates, `transform_solve_held`,
// offered that share a hair over), a closed chain is served nothing and
// its customers stay queued at the centre that holds them.
void transform_apply_limits(int nch, int ncl, int ncen, const TransformSaturation &t) {
    for (int c = 1; c <= nch; ++c) {
        const auto at = static_cast<std::size_t>(c);
        if (t.centre[at] == 0) continue;
        if (c > ncl) {
            for (int j = 1; j <= ncen; ++j) {
                ch_tpt[j][c] = ch_arr_rate[c] * ch_visits[j][c] * t.served[at];
                ch_qlen[j][c] = ch_tpt[j][c] * ch_wait[j][c];
            }
            continue;
        }
        for (int j = 1; j <= ncen; ++j) {
            ch_tpt[j][c] = ch_util[j][c] = ch_wait[j][c] = 0.0;
            ch_qlen[j][c] = j == t.centre[at] ? ch_mpl[c] : 0.0;
        }
        ch_rt[c] = 0.0;
    }
}

// The network solved again without what has no steady state: the closed
// chains that lost theirs take nothing from the centres the others share,
// so that every chain that keeps a steady state sees only what is served.
// With `at_served`, each open chain held back is offered the share of its
// arrivals that its tightest centre lets through as well, so the centres
// the held work passes, and every chain that meets it there, see the load
// that reaches them, not the load offered. The held chains are offered
// their share a hair over (kFullMargin), so that the centres they fill stay
// full, as at the offered load: a share rounded down would leave a centre
// just short of full and its queue as long as the rounding makes it.
void transform_solve_held(FILE *trace, int nch, int ncl, int ncen, const TransformSaturation &t, bool at_served) {
    struct Kept {
        int chain, centre;
        double visits, services;
    };
    std::vector<Kept> kept;
    std::vector<std::pair<int, double>> rates;
    for (int c = 1; c <= nch; ++c) {
        const auto at = static_cast<std::size_t>(c);
        if (t.centre[at] == 0) continue;
        if (c > ncl) {
            if (!at_served) continue;
            rates.emplace_back(c, ch_arr_rate[c]);
            ch_arr_rate[c] *= t.served[at] * (1.0 + kFullMargin);
            continue;
        }
        for (int j = 2; j <= ncen; ++j) {
            if (ch_visits[j][c] == 0.0 && ch_services[j][c] == 0.0) continue;
            kept.push_back({c, j, ch_visits[j][c], ch_services[j][c]});
            ch_visits[j][c] = ch_services[j][c] = 0.0;
        }
    }
    if (at_served && rates.empty()) return;
    if (trace)
        std::fprintf(trace, at_served ? "Solution at the served rates of the open chains held back\n"
                                      : "Solution without the closed chains that lost their steady state\n");
    CsLinearizer(trace, nch, ncl, ncen);
    for (const Kept &k : kept) {
        ch_visits[k.centre][k.chain] = k.visits;
        ch_services[k.centre][k.chain] = k.services;
    }
    for (const auto &[c, rate] : rates) ch_arr_rate[c] = rate;
}

// Chain results spread back over the model classes (centre 1, the terminal
// delay, is left out), and the classes' system throughputs; a class is
// served the share that its chain is (`served`: of its arrivals for an
// open class, nothing for a closed one) and named saturated where its chain
// is (cl_sat).
void transform_unfold(int nmc, int nch, int ncen, const TransformSaturation &t) {
    // Centre by centre along the tables' rows; each class's response time
    // still adds its centres in centre order, each centre's totals its
    // classes in class order.
    //
    // Where the chain does not visit the centre (its visits there 0), its
    // throughput is 0, its demand there 0 (or not a number) and so its
    // queue length and wait there 0 too: the class's throughput, queue
    // length and wait there are +0 and its utilisation 0·s / servers. Added
    // to a total that began at +0 (which no sum of such terms turns into
    // −0), a zero of either sign leaves it as it is: only a term that is not
    // a number (of a service time or serial weight that is not finite) is
    // added.
    for (int u = 2; u <= ncen; ++u) {
        const double *chain_visits = ch_visits[u], *chain_tpt = ch_tpt[u], *chain_services = ch_services[u],
                     *chain_qlen = ch_qlen[u];
        const double *visits = cl_visits[u], *services = cl_services[u], *serial = cl_serial[u];
        double *tpt_row = cl_tpt[u], *util_row = cl_util[u], *qlen_row = cl_qlen[u], *wait_row = cl_wait[u];
        const bool served = nproc[u] > 0;
        const double servers = nproc[u];
        for (int m = 1; m <= nmc; ++m) {
            const int c = ch_mem[m];
            if (c < 1 || c > nch) continue;
            const double v = visits[m];
            const double s = services[m];
            if (chain_visits[c] == 0.0) {
                tpt_row[m] = 0.0;
                const double util = served ? 0.0 * s / servers : 0.0;
                util_row[m] = util;
                if (util != 0.0) util_row[0] += util;
                qlen_row[m] = 0.0;
                wait_row[m] = 0.0;
                const double residence = serial[m] * 0.0 * v;
                if (residence != 0.0) cl_rt[m] += residence;
                continue;
            }
            const double tpt = chain_visits[c] > 0.0 ? chain_tpt[c] * tfreq[m] * v / chain_visits[c] : 0.0;
            tpt_row[m] = tpt;
            tpt_row[0] += tpt;
            const double util = served ? tpt * s / servers : 0.0;
            util_row[m] = util;
            util_row[0] += util;
            const double demand = chain_services[c] * chain_visits[c];
            const double qlen = demand > 0.0 ? chain_qlen[c] * tfreq[m] * v * s / demand : 0.0;
            qlen_row[m] = qlen;
            qlen_row[0] += qlen;
            const double wait = tpt > 0.0 ? qlen / tpt : 0.0;
            wait_row[m] = wait;
            cl_rt[m] += serial[m] * wait * v;
        }
    }
    for (int m = 1; m <= nmc; ++m) {
        cl_wait[0][m] = cl_rt[m];
        double system = 0.0;
        const int c = ch_mem[m];
        const bool chain = c >= 1 && c <= nch;
        cl_sat[m] = chain ? t.centre[static_cast<std::size_t>(c)] : 0;
        if (cl_type[m] == CS_OPEN) {
            system = cl_sat[m] ? cl_arr_rate[m] * t.served[static_cast<std::size_t>(c)] : cl_arr_rate[m];
        } else {
            for (int u = 2; u <= ncen; ++u) {
                if (cl_visits[u][m] * cl_services[u][m] > 0.0) {
                    system = cl_tpt[u][m] / cl_visits[u][m];
                    break;
                }
            }
        }
        cl_tpt[0][m] = system;
    }
    for (int u = 1; u <= ncen; ++u) {
        const double total = cl_util[u][0];
        if (center_type[u] == CS_DELAY || total < 1.0) continue;
        for (int m = 1; m <= nmc; ++m) cl_util[u][m] /= total;
        cl_util[u][0] = 1.0;
    }
}

}  // namespace

CsConvergence CsTransform(FILE *trace, int nmc, int nch, int ncl, int ncen) {
    assert(cl_mpl.size() > nmc && ch_mem.size() > nmc && ch_mpl.size() > nch && center_type.size() > ncen);
    transform_clear(nmc, nch, ncen);
    transform_fold(nmc, nch, ncen);

    bool repeat = false;
    for (int c = 1; c <= nch; ++c) {
        if (ch_type[c] == CS_SERVER_MT) {
            ch_xform[c] = 1;
            ch_type[c] = CS_CLOSED;
            repeat = true;
        } else {
            ch_xform[c] = 0;
        }
    }
    // Multi-server centres are solved inside the core's iterations (a
    // priority one with center_xform 1, any other with 2): they need no
    // passes of their own.
    for (int k = 1; k <= ncen; ++k)
        center_xform[k] = center_type[k] != CS_MS ? 0 : qdisc[k] == CS_PRIORITY ? 1 : 2;
    for (int c = 0; c <= nch; ++c) old_r[c] = 0.0;

    CsConvergence done;
    for (int pass = 0;; ++pass) {
        if (trace) std::fprintf(trace, "Solution pass %d\n", pass);
        for (int c = 1; c <= nch && ncen >= 1; ++c) {
            if (ch_xform[c] != 1) continue;
            double think = ch_arr_rate[c] > 0.0 ? ch_mpl[c] / ch_arr_rate[c] - ch_rt[c] : kNoTargetThinkTime;
            if (think < 0.0) think = 0.0;
            ch_services[1][c] = think;
            if (trace) std::fprintf(trace, "  chain %d think time %g\n", c, think);
        }
        // Only the last pass's Linearizer gives the figures: an earlier
        // pass that did not settle is overtaken by the next.
        const CsConvergence linearizer = CsLinearizer(trace, nch, ncl, ncen);
        if (trace) {
            for (int k = 1; k <= ncen; ++k) {
                if (center_xform[k] == 0) continue;
                for (int c = 1; c <= nch; ++c)
                    std::fprintf(trace, "  centre %d chain %d throughput %g residence %g\n", k, c, ch_tpt[k][c],
                                 ch_wait[k][c]);
            }
        }
        done.iterations += linearizer.iterations;
        done.converged = linearizer.converged;
        ++cs_solver_stats.transform_passes;

        bool converged = true;
        if (repeat) {
            for (int c = 1; c <= nch; ++c) {
                const double change =
                    old_r[c] > 0.0 ? std::fabs(ch_rt[c] - old_r[c]) / old_r[c] : std::fabs(ch_rt[c] - old_r[c]);
                if (old_r[c] > 0.0 ? change > kTransformTolerance : change != 0.0) converged = false;
                old_r[c] = ch_rt[c];
            }
        }
        if (converged) break;
        if (pass > kTransformPassLimit) {
            done.converged = false;
            break;
        }
    }
    if (!done.converged) ++cs_solver_stats.unconverged_solutions;

    TransformSaturation saturation = transform_open_limits(nch, ncl, ncen);
    if (saturation.any) {
        if (!sat_flag) LibMessage("LOAD_SATURATES");
        sat_flag = 1;
    }
    if (saturation.closed) {
        transform_solve_held(trace, nch, ncl, ncen, saturation, false);
        // What the open chains get at a priority centre follows the closed
        // chains above them, solved again; the closed chains named stay so.
        TransformSaturation again = transform_open_limits(nch, ncl, ncen);
        for (int c = 1; c <= ncl; ++c) {
            const auto at = static_cast<std::size_t>(c);
            if (saturation.centre[at] == 0) continue;
            again.centre[at] = saturation.centre[at];
            again.served[at] = 0.0;
        }
        again.any = again.closed = true;
        saturation = std::move(again);
    }
    if (saturation.any) transform_solve_held(trace, nch, ncl, ncen, saturation, true);
    transform_apply_limits(nch, ncl, ncen, saturation);
    for (int c = 1; c <= nch; ++c)
        if (ch_xform[c] == 1) ch_type[c] = CS_SERVER_MT;
    transform_unfold(nmc, nch, ncen, saturation);
    return done;
}
