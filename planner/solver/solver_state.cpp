// The solver state: every count and array of the queueing network, their
// sizing, and the numbering of centres, chains and model classes.
#include <algorithm>

#include "cs_solver.h"

// Numbering starts at 1, so a count is also the last number given out. Chains 1 to nclosed are the
// closed ones and the open ones follow up to nchain.
int max_channel = 0, ncenter = 0, nmodelclass = 0, nchain = 0, nclosed = 0;
// High-water marks of earlier models, passed to CsModelAlloc as the old sizes. model_last_classes
// holds a chain count; the model class count is in last_nmodelclass.
int model_last_centers = 0, last_nmodelclass = 0, model_last_classes = 0, last_nclosed = 0, omax_clu_server = 0;
int sat_flag = 0;

CsVector<int> center_type, qdisc, nproc, center_xform;
CsTable<double> speed;

CsVector<int> cl_type, old_cl_type, cl_pri, ch_mem, cl_sat;
CsVector<double> tfreq, cl_mpl, cl_arr_rate, cl_rt, prev_rt;
CsTable<double> cl_visits, cl_services, cl_serial, cl_tpt, cl_util, cl_qlen, cl_wait, prev_tpt;

CsVector<int> ch_type, ch_pri, ch_xform;
CsVector<double> ch_mpl, ch_arr_rate, ch_rt, old_r;
CsTable<double> ch_visits, ch_serial, ch_services, ch_tpt, ch_util, ch_wait, ch_qlen;
CsTable<double> F;

CsTable<double> lnzr_Lej;
CsCube<double> D;
// Maps node, class and subclass position to a model class number; position 0 stands for the whole
// class.
CsCube<int> cl_index;
// Maps disk server and port to a channel number, with 0 for a pair that has none yet.
CsTable<int> channel_index;

CsSolverStats cs_solver_stats;

// The mean-value core's working tables, sized with the chain arrays.
void CsCoreReserve(int centers, int chains);
void CsCoreRelease();

namespace {

// CsModelAlloc and CsSolverReset both walk these groups, so an array added to a group is sized and
// released with it. Arrays outside the groups, such as speed and ch_mem, are handled by name.
CsVector<int> *const state_centre_ints[] = {&center_type, &qdisc, &nproc, &center_xform};
CsVector<double> *const state_class_doubles[] = {&tfreq, &cl_arr_rate, &cl_rt, &cl_mpl, &prev_rt};
CsVector<int> *const state_class_ints[] = {&cl_pri, &cl_type, &old_cl_type, &cl_sat};
CsVector<double> *const state_chain_doubles[] = {&ch_rt, &ch_mpl, &ch_arr_rate, &old_r};
CsVector<int> *const state_chain_ints[] = {&ch_pri, &ch_type, &ch_xform};
CsTable<double> *const state_class_tables[] = {&cl_visits, &cl_serial, &cl_services, &cl_tpt,
                                               &prev_tpt,  &cl_util,   &cl_wait,     &cl_qlen};
CsTable<double> *const state_chain_tables[] = {&ch_visits, &ch_serial, &ch_services, &ch_tpt,
                                               &ch_util,   &ch_wait,   &ch_qlen,     &F};

}  // namespace

// One extra slot is added to the sizes because centres, classes and chains count from 1. An old
// count of 0 or less marks that dimension as fresh, and a two-way table is fresh when either of
// its dimensions is. The centre count is returned unchanged.
int CsModelAlloc(int centers, int classes, int chains, int old_centers, int old_classes, int old_chains) {
    const int e = std::max(centers, 0) + 1;
    const int m = std::max(classes, 0) + 1;
    const int k = std::max(chains, 0) + 1;
    const bool fresh_e = old_centers <= 0;
    const bool fresh_m = old_classes <= 0;
    const bool fresh_k = old_chains <= 0;

    for (auto *v : state_centre_ints) v->Grow(e, fresh_e);
    speed.Grow(e, CS_SPEED_ENTRIES, fresh_e);
    for (auto *v : state_class_doubles) v->Grow(m, fresh_m);
    for (auto *v : state_class_ints) v->Grow(m, fresh_m);
    for (auto *v : state_chain_doubles) v->Grow(k, fresh_k);
    for (auto *v : state_chain_ints) v->Grow(k, fresh_k);
    for (auto *t : state_class_tables) t->Grow(e, m, fresh_e || fresh_m);
    for (auto *t : state_chain_tables) t->Grow(e, k, fresh_e || fresh_k);
    CsCoreReserve(e, k);
    return centers;
}

// Must run after CsModelAlloc: raised earlier, the marks would make the first allocation look like
// the growth of existing arrays.
void CsRaiseHighWaterMarks() {
    model_last_centers = std::max(model_last_centers, ncenter);
    last_nmodelclass = std::max(last_nmodelclass, nmodelclass);
    model_last_classes = std::max(model_last_classes, nchain);
    last_nclosed = std::max(last_nclosed, nclosed);
}

// The marks go back to zero together with the storage, so that the next CsModelAlloc treats the
// arrays as fresh.
void CsSolverReset() {
    for (auto *v : state_centre_ints) v->Release();
    for (auto *v : state_class_doubles) v->Release();
    for (auto *v : state_class_ints) v->Release();
    for (auto *v : state_chain_doubles) v->Release();
    for (auto *v : state_chain_ints) v->Release();
    for (auto *t : state_class_tables) t->Release();
    for (auto *t : state_chain_tables) t->Release();
    speed.Release();
    ch_mem.Release();
    lnzr_Lej.Release();
    D.Release();
    cl_index.Release();
    channel_index.Release();
    CsCoreRelease();
    CsSolutionSeriesEnd();
    nhosts = nclass = nworkload = 0;
    max_clu_adapter = max_clu_net = max_clu_server = max_clu_drives = nsservers = max_brouters = 0;
    max_channel = ncenter = nmodelclass = nchain = nclosed = 0;
    model_last_centers = last_nmodelclass = model_last_classes = last_nclosed = omax_clu_server = 0;
    sat_flag = 0;
    cs_solver_stats = CsSolverStats{};
}

// The model type decides first, and the workload type just where the model type leaves it open.
// With model type 12, workload type 1 is closed, type 4 is closed if batch_close is set, and the
// others are open.
int CsIsClosedClass(int workload_type, int model_type, int batch_close) {
    switch (model_type) {
    case 7: case 9: case 14: case 15:
        return 1;
    case 8: case 10: case 11: case 13: case 16:
        return 0;
    default:
        // 12 (All), and types outside 7 to 16: decided by the workload type.
        return workload_type == 1 || (workload_type == 4 && batch_close) ? 1 : 0;
    }
}

namespace {

// The model class numbers of one class: its subclasses with transactions,
// or the whole class at subclass position 0 when none of them has any.
void decompose_number_class(int node, int cls, const CsDecomposeClass &c) {
    bool any_subclass = false;
    if (nworkload > 0) {
        const int subclasses = std::min<int>(nworkload, static_cast<int>(c.subclass_trans.size()));
        for (int k = 1; k <= subclasses; ++k) {
            // The caller has already raised nchain, and the subclasses of one class share that
            // chain. With transactions 5, 0 and 2 and nmodelclass at 4, positions 1 and 3 become
            // model classes 5 and 6.
            if (c.subclass_trans[k - 1] > 0.0) {
                ++nmodelclass;
                cl_index(node, cls, k) = nmodelclass;
                ch_mem[nmodelclass] = nchain;
                any_subclass = true;
            }
        }
    }
    if (!any_subclass) {
        ++nmodelclass;
        cl_index(node, cls, 0) = nmodelclass;
        ch_mem[nmodelclass] = nchain;
    }
}

}  // namespace

// The order matters: channels are counted first because ncenter includes them, the index tables
// are sized before the walks fill them, and the solver arrays come last, when the counts are
// final.
int CsModelDecomposeFrom(const CsDecomposeInput &input) {
    // Channels: one number per (disk server, port) pair that a disk uses.
    if (max_clu_server > omax_clu_server || channel_index.rows() == 0) {
        channel_index.Grow(std::max(max_clu_server, 0) + 1, CS_CHANNEL_PORTS);
        omax_clu_server = std::max(omax_clu_server, max_clu_server);
    }
    // Numbers from an earlier model have to go, since 0 is the test below for a pair not yet
    // numbered.
    channel_index.Fill(std::max(max_clu_server, 0), CS_CHANNEL_PORTS - 1, 0);
    max_channel = 0;
    const int disks = std::min<int>(std::max(max_clu_drives, 0), static_cast<int>(input.disks.size()));
    for (int i = 0; i < disks; ++i) {
        const CsDecomposeDisk &d = input.disks[i];
        if (d.server_is_net || d.server < 1 || d.server > max_clu_server || d.port < 0 ||
            d.port >= CS_CHANNEL_PORTS)
            continue;
        // Disks on (1, 0), (1, 0) and (2, 3) get channels 1, 1 and 2, which leaves max_channel at
        // 2.
        if (channel_index[d.server][d.port] == 0) channel_index[d.server][d.port] = ++max_channel;
    }

    ncenter = 2 * nhosts + max_clu_adapter + 3 * max_clu_net + max_clu_server + max_channel + max_clu_drives +
              nsservers + max_brouters + 2;

    // Every node is modelled: the node slots grow past their usual 128.
    const int hosts = std::max(nhosts, 0);
    const int classes = std::max(nclass, 0);
    const int subclasses = std::max(nworkload, 0);
    cl_index.Grow(std::max(CS_MAX_NODES, hosts + 1), classes + 1, subclasses + 1, true);

    // Room for the largest possible number of model classes plus the unused slot 0: 3 hosts with 4
    // classes and no subclasses need 1 * 3 * 4 + 1 = 13.
    const long slots = static_cast<long>(std::max(subclasses, 1)) * hosts * classes + 1;
    ch_mem.Grow(static_cast<int>(slots), true);
    nmodelclass = 0;
    nchain = 0;

    const int nodes = std::min<int>(hosts, static_cast<int>(input.nodes.size()));
    auto walk = [&](bool closed_pass) {
        for (int h = 1; h <= nodes; ++h) {
            const auto &node = input.nodes[h - 1];
            const int n_cls = std::min<int>(classes, static_cast<int>(node.classes.size()));
            for (int j = 1; j <= n_cls; ++j) {
                const CsDecomposeClass &c = node.classes[j - 1];
                const double trans = CsDefaultTransactions(c.trans, c.mpl, c.workload_type);
                const bool closed = CsIsClosedClass(c.workload_type, c.model_type, input.batch_close) != 0;
                // A closed class without transactions is numbered in neither pass, while open
                // classes of workload types 10 and 11 are numbered even without any.
                if (closed_pass ? (trans > 0.0 && closed)
                                : ((trans > 0.0 || c.workload_type == 10 || c.workload_type == 11) && !closed)) {
                    ++nchain;
                    decompose_number_class(h, j, c);
                }
            }
        }
    };
    walk(true);
    // Taken between the two walks, so closed chains come first: 3 closed and 2 open classes give
    // nclosed 3 and nchain 5.
    nclosed = nchain;
    walk(false);

    CsModelAlloc(ncenter, nmodelclass, nchain, model_last_centers, last_nmodelclass, model_last_classes);
    CsRaiseHighWaterMarks();
    return 1;
}
