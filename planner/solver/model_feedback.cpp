// Feedback of the model's own results into its inputs: software servers
// (the time a client spends per call is the server's response time; the
// server's target throughput is the sum of its clients' call rates) and
// served I/O (the serving centre's work becomes the Mscp class's load), and
// the server classes' transaction counts recomputed from their clients.
#include <cstring>
#include <string>
#include <vector>

#include "cs_solved_cells.h"
#include "cs_model_internal.h"
#include "cs_model_run.h"

namespace {

constexpr int feedback_max_sweeps = 20;

// The position (from 1) of a node in the list; 0 when it is not there.
int feedback_node_position(const CsScenarioList *list, const LibStorageRecord *node) {
    return node ? CsPositionOf(list->nodes, node) : 0;
}

CsClass *feedback_server_class(const CsSserver *server) { return static_cast<CsClass *>(server->attach); }

// The position of a server's class among its node's class records.
int feedback_class_position(const CsSserver *server) {
    const auto *node = static_cast<const CsNode *>(server->owner);
    return node ? CsPositionOf(node->classes, server->attach) : 0;
}

// The software server of a usage entry.
CsSserver *feedback_server_of(const CsNodeSserver *u) {
    auto *s = static_cast<CsSserver *>(u ? u->link : nullptr);
    return s && s->device_code == CS_DEV_SSERVER ? s : nullptr;
}

double feedback_calls(const CsNodeSserver *u) {
    const CsCallBlock *b = u->Call();
    return b ? b->sync_visits + b->async_visits : 0.0;
}

// A server class's (or subclass's) per-transaction figures to totals over
// `t` transactions, or back with 1 / t.
template <typename R>
void feedback_scale(R *r, double t, CsNodeDisk *disks, CsTraffic *traffic) {
    CsWorkload &w = r->w;
    for (double *f : {&r->response_time, &w.think_time, &w.cpu_time, &w.page_faults, &w.mem_a, &w.total_io,
                      &w.total_pf_io, &w.locks})
        *f *= t;
    r->arrival_rate = CsShare(r->arrival_rate, t);
    for (CsNodeDisk *d = disks; d; d = d->Next())
        if (CsIoBlock *io = d->Io()) {
            io->io_visits *= t;
            io->pf_visits *= t;
        }
    for (CsTraffic *x = traffic; x; x = x->next) x->packets *= t;
}

template <typename R>
double feedback_count(const R *r) {
    return r->w.transactions > 0.0 ? r->w.transactions : 1.0;
}

// The records that carry a server's transactions: its server class, or in
// the subclass form each subclass of it.
struct FeedbackServed {
    CsSserver *server;
    CsClass *cls;
    CsSubclass *sub;   // null in the whole-class form
    double &trans() const { return sub ? sub->w.transactions : cls->w.transactions; }
};

std::vector<FeedbackServed> feedback_served(CsScenarioList *list) {
    std::vector<FeedbackServed> served;
    for (CsSserver *s = list->sservers; s; s = s->Next()) {
        CsClass *c = feedback_server_class(s);
        if (!c) continue;
        if (nworkload == 0) {
            served.push_back({s, c, nullptr});
            continue;
        }
        for (CsSubclass *x = c->subclasses; x; x = x->Next()) served.push_back({s, c, x});
    }
    return served;
}

void feedback_to_totals(const FeedbackServed &f, bool back) {
    if (f.sub) {
        const double t = feedback_count(f.sub);
        feedback_scale(f.sub, back ? 1.0 / t : t, f.sub->disks, nullptr);
    } else {
        const double t = feedback_count(f.cls);
        feedback_scale(f.cls, back ? 1.0 / t : t, f.cls->disks, f.cls->traffic);
    }
}

// The calls made to one served record by every client of the list.
double feedback_sum_calls(CsScenarioList *list, const FeedbackServed &f) {
    double sum = 0.0;
    const std::string key = f.sub ? std::string(CsNameOf(f.server)) + ":" + CsNameOf(f.sub) : std::string();
    for (CsNode *n = list->nodes; n; n = n->Next())
        for (CsClass *c = n->classes; c; c = c->Next()) {
            if (!f.sub) {
                for (CsNodeSserver *u = c->sservers; u; u = u->Next())
                    if (u->link == f.server) sum += c->w.transactions * feedback_calls(u);
                continue;
            }
            for (CsSubclass *s = c->subclasses; s; s = s->Next())
                for (CsNodeSserver *u = s->sservers; u; u = u->Next())
                    if (CsSameName(u->name, key.c_str())) sum += s->w.transactions * feedback_calls(u);
        }
    return sum;
}

// The model class of a server for a usage entry: in the subclass form the
// server subclass the entry names after its colon, else the server class.
int feedback_server_model_class(CsScenarioList *list, const CsSserver *server, const CsNodeSserver *u) {
    const CsClass *c = feedback_server_class(server);
    if (!c) return 0;
    const int h = feedback_node_position(list, server->owner);
    const int j = feedback_class_position(server);
    if (u && u->name) {
        const char *colon = std::strchr(u->name, ':');
        if (colon)
            if (const CsSubclass *x = CsFind(c->subclasses, colon + 1)) {
                const int m = CsModelClass(h, j, CsPositionOf(c->subclasses, x));
                if (m) return m;
            }
    }
    return CsModelClass(h, j, 0);
}

// The server's own demand without queueing, over centres `from` on, the
// software-server centres left out.
double feedback_own_demand(int m, int from) {
    const int first = CsCentreSserver(1), last = CsCentreSserver(nsservers);
    double sum = 0.0;
    for (int k = from; k <= ncenter; ++k)
        if ((k < first || k > last) && CsSolvedCell(k, m)) sum += cl_services[k][m] * cl_visits[k][m];
    return sum;
}

void feedback_call(CsScenarioList *list, FILE *trace, int i, double x, const CsNodeSserver *u, bool whole) {
    CsSserver *server = feedback_server_of(u);
    const int w = server ? CsPositionOf(list->sservers, server) : 0;
    if (w < 1 || w > nsservers) return;
    const int m = feedback_server_model_class(list, server, u);
    const int c = CsCentreSserver(w);
    if (m == 0 || !CsSolvedCell(c, i)) return;
    double &service = cl_services[c][i];
    if (cl_rt[m] > 0.0)
        service = whole ? 0.75 * service + 0.25 * cl_rt[m] : cl_rt[m];
    else
        service = feedback_own_demand(m, whole ? 2 : 1);
    cl_arr_rate[m] += x * feedback_calls(u);
    if (trace && whole) std::fprintf(trace, "%2d     %2d    %10.4f\n", i, m, service);
}

// The model class of a class record for the served-I/O feedback: its last
// subclass's when it has subclasses.
int feedback_mscp_class(int h, int j, const CsClass *c) {
    const int subclasses = LibCount(c->subclasses);
    return CsModelClass(h, j, subclasses > nworkload ? nworkload : subclasses);
}

}  // namespace

void CsSolverRecomputeSserverTxns(CsScenarioList *list) {
    if (!list) return;
    const std::vector<FeedbackServed> served = feedback_served(list);
    for (const FeedbackServed &f : served) feedback_to_totals(f, false);
    for (int sweep = 0; sweep < feedback_max_sweeps; ++sweep) {
        bool changed = false;
        for (const FeedbackServed &f : served) {
            const double sum = feedback_sum_calls(list, f);
            if (f.trans() != sum) {
                f.trans() = sum;
                changed = true;
            }
        }
        if (!changed) break;
    }
    for (const FeedbackServed &f : served) feedback_to_totals(f, true);
    const LibStorageRecord *last_node = nullptr;
    bool first = true;
    for (CsSserver *s = list->sservers; s; s = s->Next()) {
        if (!feedback_server_class(s)) continue;
        if (first || s->owner != last_node) CsResetMemoryCoeff(static_cast<CsNode *>(s->owner));
        first = false;
        last_node = s->owner;
    }
    CsAggregate(cur_list);
}

void CsUpdateSserverParams(FILE *trace, CsScenarioList *list) {
    if (!list || nsservers <= 0) return;
    // The target throughputs start from 0: of every server class, and of
    // every server subclass a subclass client may name.
    for (CsSserver *s = list->sservers; s; s = s->Next()) {
        const CsClass *c = feedback_server_class(s);
        if (!c) continue;
        const int h = feedback_node_position(list, s->owner), j = feedback_class_position(s);
        const int subclasses = LibCount(c->subclasses);
        for (int x = 0; x <= subclasses; ++x)
            if (const int m = CsModelClass(h, j, x)) cl_arr_rate[m] = 0.0;
    }
    if (trace) std::fprintf(trace, "SOFTWARE SERVER UPDATE \n  Client      Server      Delay\n  ------      ------      -----\n");
    int h = 1;
    for (CsNode *n = list->nodes; n && h <= nhosts; n = n->Next(), ++h) {
        int j = 1;
        for (CsClass *c = n->classes; c && j <= nclass; c = c->Next(), ++j) {
            if (c->w.transactions <= 0.0) continue;
            if (!c->subclasses || nworkload == 0) {
                const int i = CsModelClass(h, j, 0);
                if (i == 0) continue;
                for (CsNodeSserver *u = c->sservers; u; u = u->Next())
                    feedback_call(list, trace, i, cl_tpt[0][i], u, true);
                continue;
            }
            int k = 1;
            for (CsSubclass *s = c->subclasses; s && k <= nworkload; s = s->Next(), ++k) {
                const int i = s->w.transactions > 0.0 ? CsModelClass(h, j, k) : 0;
                if (i == 0) continue;
                for (CsNodeSserver *u = s->sservers; u; u = u->Next())
                    feedback_call(list, trace, i, cl_tpt[0][i], u, false);
            }
        }
    }
    if (!trace) return;
    std::fprintf(trace, "Software Server Throughputs\nServer       Target Throughput\n------       -----------------\n");
    for (CsSserver *s = list->sservers; s; s = s->Next())
        if (feedback_server_class(s)) {
            const int m = CsModelClass(feedback_node_position(list, s->owner), feedback_class_position(s), 0);
            std::fprintf(trace, "   %d       %10.4f\n", m, m ? cl_arr_rate[m] : 0.0);
        }
}

void CsUpdateMscpParams(FILE * /*trace*/, CsScenarioList *list) {
    if (!list) return;
    int i = 1;
    for (CsNode *n = list->nodes; n && i <= nhosts; n = n->Next(), ++i) {
        int a = 0, b = 0, j = 1;
        for (CsClass *c = n->classes; c && j <= nclass; c = c->Next(), ++j) {
            const int type = c->class_def ? c->class_def->class_type : 0;
            if (type == 11) b = feedback_mscp_class(i, j, c);
            if (type == 10) a = feedback_mscp_class(i, j, c);
        }
        const int serving = CsCentreServing(i), cpu = CsCentreProcessor(i);
        if (b == 0 || !CsSolvedCell(serving, b) || !CsSolvedCell(cpu, b)) continue;
        const double x = cl_tpt[serving][0];
        if (x > 0.0) {
            cl_arr_rate[b] = x;
            cl_visits[cpu][b] = 1.0;
            cl_services[cpu][b] = cl_util[serving][0] / x;
        }
        if (a > 0 && CsSolvedCell(serving, a) && cl_tpt[serving][a] > 0.0) {
            // The Istack class's share is not served I/O; what is left is
            // never a negative arrival rate.
            cl_arr_rate[b] = CsCut(cl_arr_rate[b] - cl_tpt[serving][a]);
            if (cl_arr_rate[b] > 0.0)
                cl_services[cpu][b] = (cl_util[serving][0] - cl_util[serving][a]) / cl_arr_rate[b];
        }
    }
}
