// Result mapping: the solver's figures per centre and model class carried
// back into the scenario's records. The walk over nodes, classes and
// subclasses gives every class its response time, throughput, processor
// figures and breakdown and adds the per-class shares into the devices and
// entries; the totals after it complete what needs every class first (disk
// sets, node disk figures, adapters, networks with their background load and
// thresholds, software servers, disk-server response times, the aggregate).
//
// Record units: utilisations in percent, throughputs per second, times in
// milliseconds. Solver units: fractions, per millisecond, milliseconds.
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "cs_solved_cells.h"
#include "cs_model_internal.h"
#include "cs_model_run.h"
#include "di_refdb.h"
#include "lib_message.h"

namespace {

// The figures of one class at one centre.
struct OutCell {
    double U = 0.0;   // utilisation, percent
    double Q = 0.0;   // queue length
    double R = 0.0;   // residence of one transaction, ms
    double D = 0.0;   // service demand of one transaction, ms
    double W = 0.0;   // R - D
    double T = 0.0;   // visits per second
};

double out_system_tpt(int k) { return k > 0 && k < cl_tpt.cols() ? cl_tpt[0][k] : 0.0; }

bool out_saturated(int k) { return k > 0 && k < cl_sat.size() && cl_sat[k] != 0; }

OutCell out_cell(int c, int k) {
    OutCell o;
    if (!CsSolvedCell(c, k)) return o;
    const double weight = cl_visits[c][k] * cl_serial[c][k];
    o.U = cl_util[c][k] * 100.0;
    o.Q = cl_qlen[c][k];
    o.R = cl_wait[c][k] * weight;
    o.D = cl_services[c][k] * weight;
    // A class without a steady state has no residence to give: its figures
    // keep at least its demand (the reports show SAT), never less.
    if (out_saturated(k) && o.R < o.D) o.R = o.D;
    o.W = o.R - o.D;
    o.T = out_system_tpt(k) * cl_visits[c][k] * 1000.0;
    return o;
}

// The result block of a class, subclass or node record.
template <typename R>
void out_clear_block(R *r) {
    r->cpu_util = r->rate2 = r->arrival_rate = r->response_time = r->stat5 = 0.0;
    r->saturated = 0;
}
void out_clear_node_block(CsNode *n) { n->cpu_util = n->rate2 = n->arrival_rate = n->rate4 = n->rate5 = 0.0; }
void out_clear_stats(CsDeviceRecord *d) { std::fill(std::begin(d->stats), std::end(d->stats), 0.0); }
template <typename E>
void out_clear_entries(E *first) {
    for (E *e = first; e; e = e->Next()) out_clear_stats(e);
}
template <typename R>
void out_clear_record(R *r) {
    out_clear_block(r);
    std::fill(std::begin(r->breakdown), std::end(r->breakdown), 0.0);
    out_clear_entries(r->servers);
    out_clear_entries(r->disks);
}

// The positions of the list-level records the class entries stand for,
// found once for a mapping (no record is added or deleted meanwhile).
struct OutPositions {
    CsChainPositions servers, sservers, disks;
    explicit OutPositions(const CsScenarioList *list)
        : servers(list->servers), sservers(list->sservers), disks(list->disks) {}
};

// The position of a list-level record in its list; 0 when it is not there
// or lies beyond the model's count of such records.
int out_position(const CsChainPositions &positions, const LibStorageRecord *record, int count) {
    const int at = positions.Of(record);
    return at <= count ? at : 0;
}

// The list-level record an entry stands for, when it is of the device code.
CsDeviceRecord *out_device(const CsDeviceRecord *entry, int code) {
    auto *top = static_cast<CsDeviceRecord *>(entry ? entry->link : nullptr);
    return top && top->device_code == code ? top : nullptr;
}

// The parent of a class or subclass entry: the entry of the same device one
// level up.
CsDeviceRecord *out_parent(const CsDeviceRecord *entry) {
    auto *parent = static_cast<CsDeviceRecord *>(entry->owner);
    return parent && parent != entry && parent->link == entry->link ? parent : nullptr;
}

void out_add_stats(CsDeviceRecord *to, int field, double value) {
    if (to) to->stats[field] += value;
}

bool out_is_disk_set(const CsDisk *disk) {
    return disk && disk->Disk() && (disk->Disk()->diskset_type != 0 || CsDiskMembers(disk));
}

// The queue length a disk-server entry shows at a utilisation in percent.
double out_server_qlen(double u) { return u >= 100.0 ? 99.0 : u / (100.0 - u); }

double out_software_delay(const CsNode *node, const CsClass *cls, const CsWorkload &w) {
    return CsUnnormalizeCpu(node, cls, w.system_load) * w.locks;
}

// What the walk of one class record works with.
struct OutClassWalk {
    CsScenarioList *list;
    const OutPositions *positions;
    CsNode *node;
    int h;
    int j;               // the class's position
    CsClass *cls;
    CsClass *tnc;        // the TOTAL_NODE class at the same position
    CsClass *tc;         // the node's TOTAL_CLASS
    double demand = 0.0; // the class's demand total
};

// Faults of a class or subclass, from its model class's processor visits.
void out_faults(OutClassWalk &cw, int k, const CsWorkload &w) {
    const int p = CsCentreProcessor(cw.h);
    if (!CsSolvedCell(p, k)) return;
    const double v = cl_visits[p][k] * cl_serial[p][k];
    if (v <= 0.0) return;
    const double x = cl_tpt[p][k] * 1000.0 / v;
    cw.node->soft_fault_rate += (w.page_faults - w.total_pf_io) * x;
    cw.node->paging_io_rate += w.total_pf_io * x;
}

double out_serving_delay(int k) {
    double sum = 0.0;
    for (int i = 1; i <= nhosts; ++i) sum += out_cell(CsCentreServing(i), k).R;
    return sum;
}

// Every disk server of the list (and its channels) at model class k; the
// class's server residence goes to `server`, its channel residence to
// `channel` (either may be null).
void out_disk_servers(CsScenarioList *list, int k, double *server, double *channel) {
    int n = 0;
    for (CsServer *s = list->servers; s && n < max_clu_server; s = s->Next()) {
        ++n;
        const OutCell o = out_cell(CsCentreDiskServer(n), k);
        s->stats[0] += o.U;
        s->stats[1] += o.Q;
        s->stats[2] += o.T;
        s->stats[4] += o.W;
        if (server) {
            server[CS_RT_SERVER] += o.R;
            server[CS_RT_SERVER_WAIT] += o.W;
        }
        if (n >= channel_index.rows()) continue;
        for (int j = 0; j < CS_CHANNEL_PORTS && j < channel_index.cols(); ++j) {
            const int ch = channel_index[n][j];
            if (ch <= 0 || ch > max_channel) continue;
            const int c = CsCentreChannel(ch);
            if (CsSolvedCell(c, k) && s->Server()) s->Server()->channel_util[j] += cl_util[c][k];
            const OutCell oc = out_cell(c, k);
            if (channel) {
                channel[CS_RT_CHANNEL] += oc.R;
                channel[CS_RT_CHANNEL_WAIT] += oc.W;
            }
        }
    }
}

// Adapters, networks and bridges/routers of the list at model class k: their
// residences and cut waits go to every breakdown given.
void out_network(OutClassWalk &cw, int k, std::initializer_list<double *> to, bool cut_through_counts) {
    int n = 0;
    for (CsAdapter *a = cw.list->adapters; a && n < max_clu_adapter; a = a->Next()) {
        const OutCell o = out_cell(CsCentreAdapter(++n), k);
        const double w = CsCut(o.W);
        a->stats[0] += o.U;
        a->stats[1] += o.Q;
        a->stats[2] += o.T;
        a->stats[3] += o.R;
        a->stats[4] += w;
        cw.demand += o.D;
        for (double *b : to) {
            b[CS_RT_ADAPTER] += o.R;
            b[CS_RT_ADAPTER_WAIT] += w;
        }
    }
    n = 0;
    for (CsNet *net = cw.list->nets; net && n < max_clu_net; net = net->Next()) {
        ++n;
        const OutCell o1 = out_cell(CsCentreNetFirst(n), k);
        const OutCell o2 = out_cell(CsCentreNetDelay(n), k);
        const OutCell o3 = out_cell(CsCentreNetSecond(n), k);
        const double r = o1.R + o2.R + o3.R;
        const double w = CsCut(o1.W + o2.W + o3.W);
        net->stats[0] += std::max(o1.U, o3.U);
        net->stats[1] += o1.Q + o2.Q + o3.Q;
        net->stats[2] += o1.T + o3.T;
        net->stats[3] += r;
        net->stats[4] += w;
        cw.demand += o1.D + o2.D + o3.D;
        for (double *b : to) {
            b[CS_RT_NET] += r;
            b[CS_RT_NET_WAIT] += w;
        }
    }
    n = 0;
    for (CsBrouter *br = cw.list->brouters; br && n < max_brouters; br = br->Next()) {
        const OutCell o = out_cell(CsCentreBrouter(++n), k);
        const double w = CsCut(o.W);
        const int model = br->Brouter() ? br->Brouter()->brouter_model : 0;
        if (cut_through_counts || LibGetBrsCutThru(model) == 0) br->stats[0] += o.U;
        br->stats[1] += o.Q;
        br->stats[2] += o.T;
        br->stats[3] += o.R;
        br->stats[4] += w;
        cw.demand += o.D;
        for (double *b : to) {
            b[CS_RT_NET] += o.R;
            b[CS_RT_NET_WAIT] += w;
        }
    }
}

void out_whole_class(OutClassWalk &cw) {
    CsClass *cls = cw.cls;
    const int k = CsModelClass(cw.h, cw.j, 0);
    if (k == 0) return;
    const double x = out_system_tpt(k);
    const int p = CsCentreProcessor(cw.h);
    const int type = cls->class_def ? cls->class_def->class_type : 0;

    cls->response_time = k < cl_rt.size() ? cl_rt[k] : 0.0;
    cls->saturated = k < cl_sat.size() ? cl_sat[k] : 0;
    cls->arrival_rate = x * 1000.0;
    if (type == 1 || type == 17) {
        cw.tc->arrival_rate += x * 1000.0;
        if (cw.tnc) cw.tnc->arrival_rate += x * 1000.0;
        cw.tc->response_time += cls->response_time * x;
        // A total that includes a class without a steady state has none.
        if (cls->saturated) cw.tc->saturated = cls->saturated;
    }
    const OutCell cpu = out_cell(p, k);
    cls->cpu_util = cpu.U;
    cls->rate2 = cpu.Q;
    cls->breakdown[CS_RT_CPU] = cpu.R;
    cls->breakdown[CS_RT_CPU_WAIT] = cpu.W;
    cw.demand += cpu.D;
    cls->breakdown[CS_RT_SOFTWARE_DELAY] = out_software_delay(cw.node, cls, cls->w);
    cw.demand += cls->breakdown[CS_RT_SOFTWARE_DELAY];
    cls->breakdown[CS_RT_SERVING_DELAY] += out_serving_delay(k);
    cls->breakdown[CS_RT_CPU_WAIT] = CsCut(cls->breakdown[CS_RT_CPU_WAIT]);
    for (CsClass *t : {cw.tc, cw.tnc})
        if (t) {
            t->cpu_util += cpu.U;
            t->rate2 += cpu.Q;
        }
    out_faults(cw, k, cls->w);
    out_disk_servers(cw.list, k, cls->breakdown, cls->breakdown);

    for (CsNodeServer *e = cls->servers; e; e = e->Next()) {
        CsServer *server = out_device(e, CS_DEV_SERVER);
        const int at = out_position(cw.positions->servers, server, max_clu_server);
        if (at == 0) continue;
        const OutCell o = out_cell(CsCentreDiskServer(at), k);
        CsDeviceRecord *parent = out_parent(e);
        e->stats[0] = o.U;
        e->stats[1] = out_server_qlen(o.U);
        e->stats[3] = o.R;
        e->stats[4] = CsCut(o.W);
        e->stats[2] = o.T;
        for (int f : {0, 1, 2, 4}) out_add_stats(parent, f, e->stats[f]);
        cw.demand += o.D;
        server->stats[3] += o.R * x;
    }
    for (CsNodeSserver *e = cls->sservers; e; e = e->Next()) {
        CsSserver *server = out_device(e, CS_DEV_SSERVER);
        const int at = out_position(cw.positions->sservers, server, nsservers);
        if (at == 0) continue;
        const int c = CsCentreSserver(at);
        const OutCell o = out_cell(c, k);
        e->stats[3] = o.R;
        e->stats[4] = o.R - o.D;
        e->stats[0] = o.U;
        e->stats[2] = CsSolvedCell(c, k) ? cl_tpt[c][k] * 1000.0 : 0.0;
        cls->breakdown[CS_RT_SSERVER] += e->stats[3];
        cls->breakdown[CS_RT_SSERVER_WAIT] += e->stats[4];
    }
    for (CsNodeDisk *e = cls->disks; e; e = e->Next()) {
        CsDisk *disk = out_device(e, CS_DEV_DISK);
        const int at = out_position(cw.positions->disks, disk, max_clu_drives);
        if (at == 0 || out_is_disk_set(disk)) continue;
        const OutCell o = out_cell(CsCentreDisk(at), k);
        CsDeviceRecord *parent = out_parent(e);
        e->stats[3] = o.R;
        cw.demand += o.D;
        cls->breakdown[CS_RT_DISK] += o.R;
        cls->breakdown[CS_RT_DISK_WAIT] += o.W;
        e->stats[4] = CsCut(o.W);
        e->stats[0] = o.U;
        e->stats[1] = o.Q;
        e->stats[2] = o.T;
        for (int f : {0, 1, 2, 4}) out_add_stats(parent, f, e->stats[f]);
    }
    out_network(cw, k, {cls->breakdown}, false);
    cls->stat5 = CsCut(cls->response_time - cw.demand);
}

void out_subclass(OutClassWalk &cw, int s, CsSubclass *sub, CsSubclass *tsub) {
    CsClass *cls = cw.cls;
    const int k = CsModelClass(cw.h, cw.j, s);
    if (k == 0) return;
    const double x = out_system_tpt(k);
    const int p = CsCentreProcessor(cw.h);
    const int type = cls->class_def ? cls->class_def->class_type : 0;

    sub->response_time = k < cl_rt.size() ? cl_rt[k] : 0.0;
    sub->saturated = k < cl_sat.size() ? cl_sat[k] : 0;
    if (sub->saturated && !cls->saturated) cls->saturated = sub->saturated;
    if (tsub && sub->saturated) tsub->saturated = sub->saturated;
    sub->arrival_rate = x * 1000.0;
    cls->response_time += sub->response_time * x;
    cls->arrival_rate += x * 1000.0;
    if (tsub) {
        tsub->response_time += sub->response_time * x;
        tsub->arrival_rate += x * 1000.0;
    }
    if (type == 1) {
        cw.tc->arrival_rate += x * 1000.0;
        if (cw.tnc) cw.tnc->arrival_rate += x * 1000.0;
        cw.tc->response_time += sub->response_time * x;
        if (sub->saturated) cw.tc->saturated = sub->saturated;
    }
    const OutCell cpu = out_cell(p, k);
    sub->cpu_util = cpu.U;
    sub->rate2 = cpu.Q;
    cls->cpu_util += cpu.U;
    cls->rate2 += cpu.Q;
    for (CsClass *t : {cw.tc, cw.tnc})
        if (t) {
            t->cpu_util += cpu.U;
            t->rate2 += cpu.Q;
        }
    if (tsub) {
        tsub->cpu_util += cpu.U;
        tsub->rate2 += cpu.Q;
    }
    sub->breakdown[CS_RT_CPU] = CsSolvedCell(p, k) ? cl_wait[p][k] : 0.0;
    sub->breakdown[CS_RT_CPU_WAIT] = CsCut(cpu.W);
    cls->breakdown[CS_RT_CPU] += sub->breakdown[CS_RT_CPU];
    cls->breakdown[CS_RT_CPU_WAIT] += sub->breakdown[CS_RT_CPU_WAIT];
    const double software = out_software_delay(cw.node, cls, sub->w);
    sub->stat5 += software;
    cls->breakdown[CS_RT_SOFTWARE_DELAY] += software;
    cw.demand += software;
    const double serving = out_serving_delay(k);
    sub->breakdown[CS_RT_SERVING_DELAY] += serving;
    cls->breakdown[CS_RT_SERVING_DELAY] += serving;
    out_faults(cw, k, sub->w);
    out_disk_servers(cw.list, k, nullptr, sub->breakdown);

    CsNodeServer *ce = cls->servers;
    for (CsNodeServer *e = sub->servers; e && ce; e = e->Next(), ce = ce->Next()) {
        CsServer *server = out_device(e, CS_DEV_SERVER);
        const int at = out_position(cw.positions->servers, server, max_clu_server);
        if (at == 0) continue;
        const OutCell o = out_cell(CsCentreDiskServer(at), k);
        CsNodeServer *tsrv = CsFind(cw.node->servers, e->name);
        e->stats[0] = o.U;
        e->stats[1] = out_server_qlen(o.U);
        e->stats[3] = o.R;
        e->stats[4] = CsCut(o.W);
        e->stats[2] = o.T;
        for (int f : {0, 1, 2, 4}) {
            out_add_stats(ce, f, e->stats[f]);
            out_add_stats(tsrv, f, e->stats[f]);
        }
        out_add_stats(ce, 3, o.R);
        server->stats[3] += o.R * x;
        cw.demand += o.D;
        sub->breakdown[CS_RT_SERVER] += o.R;
        sub->breakdown[CS_RT_SERVER_WAIT] += e->stats[4];
    }
    for (CsNodeDisk *e = sub->disks; e; e = e->Next()) {
        CsDisk *disk = out_device(e, CS_DEV_DISK);
        const int at = out_position(cw.positions->disks, disk, max_clu_drives);
        if (at == 0) continue;
        const OutCell o = out_cell(CsCentreDisk(at), k);
        CsNodeDisk *nd = CsFind(cw.node->disks, e->name);
        CsNodeDisk *cd = CsFind(cls->disks, e->name);
        CsNodeDisk *td = tsub ? CsFind(tsub->disks, e->name) : nullptr;
        e->stats[3] = o.R;
        cw.demand += o.D;
        sub->breakdown[CS_RT_DISK] += o.R;
        e->stats[4] = CsCut(o.W);
        sub->breakdown[CS_RT_DISK_WAIT] += e->stats[4];
        out_add_stats(cd, 4, e->stats[4]);
        out_add_stats(nd, 4, e->stats[4]);
        e->stats[0] = o.U;
        e->stats[1] = o.Q;
        e->stats[2] = o.T;
        for (int f : {0, 1, 2})
            for (CsNodeDisk *to : {cd, nd, td}) out_add_stats(to, f, e->stats[f]);
    }
    out_network(cw, k, {cls->breakdown, sub->breakdown}, true);
}

// The TOTAL_NODE classes' subclasses get the class's server and disk
// entries where they have none; all their results start from 0. The
// classes' own disk entries are cleared and summed again by the aggregate
// at the end of the mapping: nothing reads them before it unless a disk set
// master takes its members' figures from them (`sets`).
void out_clear_totals(CsScenarioList *list, CsNode *total, bool sets) {
    out_clear_node_block(total);
    total->io_util = total->node_io_rate = total->paging_io_rate = total->soft_fault_rate = total->memory_util = 0.0;
    if (CsClass *ttc = total->total_class) ttc->cpu_util = ttc->rate2 = ttc->arrival_rate = ttc->response_time = 0.0;
    for (CsServer *s = list->servers; s; s = s->Next()) {
        out_clear_stats(s);
        if (s->Server()) std::fill(std::begin(s->Server()->channel_util), std::end(s->Server()->channel_util), 0.0);
    }
    out_clear_entries(list->disks);
    out_clear_entries(list->adapters);
    out_clear_entries(list->nets);
    out_clear_entries(list->brouters);
    for (CsClass *cls = total->classes; cls; cls = cls->Next()) {
        if (sets) {
            out_clear_record(cls);
        } else {
            out_clear_block(cls);
            std::fill(std::begin(cls->breakdown), std::end(cls->breakdown), 0.0);
            out_clear_entries(cls->servers);
        }
        for (CsSubclass *sub = cls->subclasses; sub; sub = sub->Next()) {
            if (!sub->disks) {
                CsEqualizeServers(&sub->servers, cls->servers, 1);
                CsEqualizeDisks(&sub->disks, cls->disks, 0, 1);
            }
            out_clear_record(sub);
        }
    }
}

void out_node(CsScenarioList *list, const OutPositions &positions, CsNode *node, int h, std::set<int> &by_subclass) {
    CsNode *total = list->total_node_record;
    out_clear_node_block(node);
    node->io_util = node->node_io_rate = node->paging_io_rate = node->soft_fault_rate = 0.0;
    out_clear_entries(node->adapters);
    CsClass *tc = node->total_class;
    if (!tc) return;
    out_clear_record(tc);

    CsClass *tnc = total ? total->classes : nullptr;
    int c = 1;
    for (CsClass *cls = node->classes; cls && c <= nclass; cls = cls->Next(), ++c, tnc = tnc ? tnc->Next() : nullptr) {
        if (total && !tnc) break;
        // A class (subclass) has results when the model gave it a model
        // class: a closed class is modelled by its population, whatever its
        // ARRIVAL_RATE says (0 included).
        bool any_sub = false;
        int s = 1;
        for (CsSubclass *sub = cls->subclasses; sub; sub = sub->Next(), ++s) {
            if (s <= nworkload && CsModelClass(h, c, s) != 0) any_sub = true;
            out_clear_record(sub);
        }
        out_clear_record(cls);
        if (!any_sub && CsModelClass(h, c, 0) == 0) continue;

        OutClassWalk cw{list, &positions, node, h, c, cls, tnc, tc};
        if (!any_sub) {
            out_whole_class(cw);
            continue;
        }
        by_subclass.insert(c);
        CsSubclass *tsub = tnc ? tnc->subclasses : nullptr;
        s = 1;
        for (CsSubclass *sub = cls->subclasses; sub && s <= nworkload; sub = sub->Next(), ++s) {
            if (tnc && !tsub) break;
            if (CsModelClass(h, c, s) != 0) out_subclass(cw, s, sub, tsub);
            if (tsub) tsub = tsub->Next();
        }
        cls->response_time = CsShare(cls->response_time, cls->arrival_rate / 1000.0);
        cls->stat5 = cw.demand;
    }

    node->cpu_util = tc->cpu_util;
    node->arrival_rate = tc->arrival_rate;
    node->rate2 = tc->rate2;
    tc->response_time = CsShare(tc->response_time, tc->arrival_rate / 1000.0);
    if (total) {
        total->cpu_util += tc->cpu_util;
        total->arrival_rate += tc->arrival_rate;
        total->rate2 += tc->rate2;
        total->rate5 += tc->stat5;
        total->soft_fault_rate += node->soft_fault_rate;
        total->paging_io_rate += node->paging_io_rate;
    }
}

// The TOTAL_NODE subclass disk entries of every class mapped per subclass
// hold I/O per transaction.
void out_total_subclass_disks(CsNode *total, const std::set<int> &by_subclass) {
    int c = 1;
    for (CsClass *cls = total->classes; cls; cls = cls->Next(), ++c) {
        if (!by_subclass.count(c)) continue;
        for (CsSubclass *sub = cls->subclasses; sub; sub = sub->Next())
            for (CsNodeDisk *d = sub->disks; d; d = d->Next())
                if (CsIoBlock *io = d->Io()) {
                    io->io_visits = CsShare(io->io_visits, sub->arrival_rate);
                    io->pf_visits = CsShare(io->pf_visits, sub->arrival_rate);
                }
    }
}

// --- Totals ---------------------------------------------------------------------

// The disk-set masters among the entries take their members' figures.
void out_master_entries(CsNodeDisk *entries) {
    for (CsNodeDisk *e = entries; e; e = e->Next()) {
        if (!CsDiskMembers(out_device(e, CS_DEV_DISK))) continue;
        CsAddMemberUtil(e, entries, 0);
        CsAddMemberTpt(e, entries, 0);
        CsMemberQlen(e, entries, 0);
    }
}

void out_disk_set_masters(CsScenarioList *list) {
    for (CsNode *node = list->nodes; node; node = node->Next()) {
        for (CsClass *cls = node->classes; cls; cls = cls->Next()) {
            if (!cls->subclasses) out_master_entries(cls->disks);
            for (CsSubclass *sub = cls->subclasses; sub; sub = sub->Next()) out_master_entries(sub->disks);
        }
        out_master_entries(node->disks);
    }
    if (CsNode *total = list->total_node_record)
        for (CsClass *cls = total->classes; cls; cls = cls->Next()) {
            if (!cls->subclasses) out_master_entries(cls->disks);
            for (CsSubclass *sub = cls->subclasses; sub; sub = sub->Next()) out_master_entries(sub->disks);
        }
}

void out_node_disks(CsScenarioList *list, CsNode *node) {
    // Members of a disk set count through their set.
    std::set<const LibStorageRecord *> members;
    for (CsNodeDisk *e = node->disks; e; e = e->Next())
        for (CsDeviceRecord *cell = CsDiskMembers(out_device(e, CS_DEV_DISK)); cell; cell = cell->Next())
            members.insert(cell->link);
    for (CsNodeDisk *e = node->disks; e; e = e->Next()) {
        if (members.count(e->link)) continue;
        node->io_util += e->stats[0];
        node->node_io_rate += e->stats[2];
    }
    node->node_io_rate -= node->paging_io_rate;
    if (max_clu_disk > 0) node->io_util /= max_clu_disk;
    node->node_io_rate = CsCut(node->node_io_rate);
    if (list->total_node_record) list->total_node_record->node_io_rate += node->node_io_rate;
}

void out_networks(CsScenarioList *list) {
    int raised = 0;
    for (CsNet *net = list->nets; net; net = net->Next()) {
        CsNetBlock *b = net->Net();
        if (!b) continue;
        const double speed = b->speed, load = b->traffic;
        if (speed > 0.0 && speed - load > 0.0) net->stats[0] = 100.0 * load / speed + net->stats[0] * speed / (speed - load);
        if (b->threshold <= 0.0 || net->stats[0] < b->threshold || raised > 10) continue;
        ++raised;
        if (raised == 11) {
            LibMessage("MBUS_EXCEED_THRES");
            continue;
        }
        const int type = b->net_type;
        const char *key = type == 7 || type == 3 ? "RING_EXCEED_THRES" : type == 8 ? "LINK_EXCEED_THRES"
                                                                              : "BUS_EXCEED_THRES";
        LibMessage(key, net->name);
    }
}

void out_sservers(CsScenarioList *list) {
    int n = 0;
    for (CsSserver *s = list->sservers; s && n < nsservers; s = s->Next()) {
        const int c = CsCentreSserver(++n);
        if (!CsSolvedCell(c, 0)) continue;
        s->stats[0] = cl_util[c][0] * 100.0;
        s->stats[2] = cl_tpt[c][0] * 1000.0;
        s->stats[1] = cl_qlen[c][0];
        for (int j = 1; j <= nmodelclass && CsSolvedCell(c, j); ++j)
            if (cl_wait[c][j] > 0.0) {
                s->stats[3] = cl_wait[c][j];
                if (s->Call()) s->Call()->service_time = cl_services[c][j];
                break;
            }
    }
}

// The name of the record a centre stands for, found by walking the list's
// records in the model's numbering.
template <typename R>
const char *out_nth_name(R *first, int n, int count) {
    int at = 0;
    for (R *r = first; r && at < count; r = r->Next())
        if (++at == n) return CsNameOf(r);
    return nullptr;
}

std::string out_centre_name(const CsScenarioList *list, int centre) {
    auto in = [&](int first, int count) { return centre >= first && centre < first + count; };
    const char *name = nullptr;
    if (in(CsCentreProcessor(1), nhosts)) {
        const char *node = out_nth_name(list->nodes, centre - CsCentreProcessor(1) + 1, nhosts);
        return std::string("the processor of ") + (node ? node : "a node");
    } else if (in(CsCentreServing(1), nhosts)) {
        const char *node = out_nth_name(list->nodes, centre - CsCentreServing(1) + 1, nhosts);
        return std::string("the I/O serving of ") + (node ? node : "a node");
    }
    else if (in(CsCentreAdapter(1), max_clu_adapter))
        name = out_nth_name(list->adapters, centre - CsCentreAdapter(1) + 1, max_clu_adapter);
    else if (in(CsCentreNetFirst(1), max_clu_net))
        name = out_nth_name(list->nets, centre - CsCentreNetFirst(1) + 1, max_clu_net);
    else if (in(CsCentreNetSecond(1), max_clu_net))
        name = out_nth_name(list->nets, centre - CsCentreNetSecond(1) + 1, max_clu_net);
    else if (in(CsCentreDiskServer(1), max_clu_server))
        name = out_nth_name(list->servers, centre - CsCentreDiskServer(1) + 1, max_clu_server);
    else if (in(CsCentreChannel(1), max_channel))
        return "channel " + std::to_string(centre - CsCentreChannel(1) + 1);
    else if (in(CsCentreDisk(1), max_clu_drives))
        name = out_nth_name(list->disks, centre - CsCentreDisk(1) + 1, max_clu_drives);
    else if (in(CsCentreSserver(1), nsservers))
        name = out_nth_name(list->sservers, centre - CsCentreSserver(1) + 1, nsservers);
    else if (in(CsCentreBrouter(1), max_brouters))
        name = out_nth_name(list->brouters, centre - CsCentreBrouter(1) + 1, max_brouters);
    return name ? name : "centre " + std::to_string(centre);
}

// Every class or subclass without a steady state, named with the device:
// an open one overloads it, any other waits at it behind the open work.
void out_saturated_classes(const CsScenarioList *list) {
    int h = 1;
    for (const CsNode *node = list->nodes; node && h <= nhosts; node = node->Next(), ++h) {
        int j = 1;
        for (const CsClass *cls = node->classes; cls; cls = cls->Next(), ++j) {
            if (!cls->saturated) continue;
            std::string name = CsNameOf(cls);
            int k = CsModelClass(h, j, 0), centre = cls->saturated, s = 1;
            for (const CsSubclass *sub = cls->subclasses; sub; sub = sub->Next(), ++s)
                if (sub->saturated) {
                    name += std::string(":") + CsNameOf(sub);
                    k = CsModelClass(h, j, s);
                    centre = sub->saturated;
                    break;
                }
            const bool open = k > 0 && k < cl_type.size() && cl_type[k] == CS_OPEN;
            LibMessage(open ? "CLASS_SATURATES" : "CLASS_HELD_BY_SATURATION", name.c_str(), CsNameOf(node),
                       out_centre_name(list, centre).c_str());
        }
    }
}

}  // namespace

void CsModelOut(CsScenarioList *list) {
    if (!list) return;
    ncenter = 2 * nhosts + max_clu_adapter + 3 * max_clu_net + max_clu_server + max_channel + max_clu_drives +
              nsservers + max_brouters + 2;
    if (!list->total_node_record) CsAggregate(list);
    CsNode *total = list->total_node_record;
    const bool sets = CsDiskSetsIn(list);
    out_clear_totals(list, total, sets);

    std::set<int> by_subclass;
    const OutPositions positions(list);
    int h = 1;
    for (CsNode *node = list->nodes; node && h <= nhosts; node = node->Next(), ++h)
        out_node(list, positions, node, h, by_subclass);
    out_total_subclass_disks(total, by_subclass);

    // Totals. An entry's disk is one of the lists' disks: when none of them
    // is a set with members, no entry is a master.
    if (sets) out_disk_set_masters(list);
    h = 1;
    for (CsNode *node = list->nodes; node && h <= nhosts; node = node->Next(), ++h) {
        out_node_disks(list, node);
        for (CsNodeAdapter *e = node->adapters; e; e = e->Next())
            if (e->link) std::copy(std::begin(static_cast<CsDeviceRecord *>(e->link)->stats),
                                   std::end(static_cast<CsDeviceRecord *>(e->link)->stats), std::begin(e->stats));
    }
    total->rate4 = 0.0;
    out_networks(list);
    out_sservers(list);
    for (CsServer *s = list->servers; s; s = s->Next()) s->stats[3] = CsShare(s->stats[3] * 1000.0, s->stats[2]);
    CsAggregate(list);
    out_saturated_classes(list);
}
