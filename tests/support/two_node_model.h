// One small fixed two-node model, every figure set by hand: saturn (Solaris)
// and vms1 (OpenVMS), the classes ONLINE and BATCH on both, ONLINE with the
// subclasses query and update, a disk set, a shadow set, an adapter of each
// node on one LAN, a bridge/router, and the software server "dbsrv" on
// saturn that runs as its ONLINE class. The report golden files are written
// from it; the load table windows' tests add to it (`AddLoadTableParts`).
#pragma once

#include <cstdio>
#include <tuple>

#include "cs_model.h"
#include "cs_model_counts.h"
#include "di_refdb.h"
#include "lib_codes.h"
#include "model_builders.h"

namespace vtest {

struct TwoNodeModel {
    CsNode *saturn = nullptr;
    CsNode *vms = nullptr;
};

namespace two_node {

// Sets a device record's five results.
inline void Stats(CsDeviceRecord *r, double u, double q, double x, double rt, double wt) {
    r->stats[0] = u;
    r->stats[1] = q;
    r->stats[2] = x;
    r->stats[3] = rt;
    r->stats[4] = wt;
}

inline CsNodeDisk *DiskOn(CsNode *node, const char *name) {
    CsNodeDisk *disk = AddDiskOn(node, name);
    max_clu_drives = LibCount(cur_list->disks);
    return disk;
}

// Figures of one node, its classes, subclasses and device entries; `i`
// tells the nodes' figures apart.
inline void NodeFigures(CsNode *node, int i) {
    node->ncpu = 6 - 2 * i;
    node->total_memory = 8192.0 * 2048 / i;
    node->paged_memory = node->total_memory / 4;
    std::snprintf(node->os_version, sizeof node->os_version, "%s", i == 1 ? "5.10" : "V8.4");
    node->process_count = 100 + i;
    node->gwso = 0.5;
    node->node_io_rate = 85.5 / i;
    node->paging_io_rate = 1.25 * i;
    node->soft_fault_rate = 40.5 / i;
    node->memory_util = 55.75 - 10 * i;
    int k = 0;
    for (CsClass *c = node->classes; c; c = c->Next()) {
        ++k;
        const double f = i + 0.5 * k;
        c->w.transactions = 1200 * f;
        c->w.user_count = c->w.mpl = 4 * f;
        c->w.think_time = 2000 * f;
        c->w.cpu_time = 35 * f;
        c->w.total_io = 6.5 * f;
        c->w.total_pf_io = 0.25 * f;
        c->w.private_pages = 2048 * f;
        c->w.global_pages = 512 * f;
        c->w.priority = 4 + k;
        c->w.locks = 2;
        c->w.system_load = 1.5 * f;
        c->w.io_size = 16;
        c->cpu_util = 12.5 * f;
        c->rate2 = 0.35 * f;
        c->arrival_rate = 0.333 * f;
        c->response_time = 850.0 * f;
        c->stat5 = 210.0 * f;
        c->breakdown[CS_RT_CPU] = 310.0 * f;
        c->breakdown[CS_RT_CPU_WAIT] = 90.0 * f;
        c->breakdown[CS_RT_ADAPTER] = 4.5 * f;
        c->breakdown[CS_RT_ADAPTER_WAIT] = 0.5 * f;
        c->breakdown[CS_RT_NET] = 12.0 * f;
        c->breakdown[CS_RT_NET_WAIT] = 1.5 * f;
        c->breakdown[CS_RT_SOFTWARE_DELAY] = 3.0 * f;
        int d = 0;
        for (CsDeviceRecord *e = c->disks; e; e = e->Next()) {
            ++d;
            Stats(e, 7.5 * d + k, 0.1 * d, 2.25 * d * f, 45.0 * d, 15.0 * d * f);
            if (e->Io()) {
                e->Io()->io_visits = 1.5 * d;
                e->Io()->pf_visits = 0.125 * d;
            }
        }
        for (CsDeviceRecord *e = c->servers; e; e = e->Next()) Stats(e, 9.5 * k, 0.2, 4.75 * f, 30.0, 11.0 * f);
        if (c->sservers) Stats(c->sservers, 20.0, 0.3, 1.5, 18.75, 6.25);
        int n = 0;
        for (CsSubclass *s = c->subclasses; s; s = s->Next()) {
            ++n;
            s->w.transactions = c->w.transactions / (n + 1);
            s->w.think_time = 1500.0 * n;
            s->w.cpu_time = 20.0 * n;
            s->w.total_io = 3.0 * n;
            s->w.total_pf_io = 0.1 * n;
            s->cpu_util = c->cpu_util / (n + 1);
            s->rate2 = 0.1 * n;
            s->arrival_rate = c->arrival_rate / (n + 1);
            s->response_time = 600.0 * n;
            int sd = 0;
            for (CsDeviceRecord *e = s->disks; e; e = e->Next()) {
                ++sd;
                Stats(e, 3.0 * sd + n, 0.05 * sd, 1.25 * sd * n, 40.0 * sd, 8.0 * sd * n);
                if (e->Io()) e->Io()->io_visits = 0.75 * sd * n;
            }
            for (CsDeviceRecord *e = s->servers; e; e = e->Next()) Stats(e, 4.0 * n, 0.1, 2.0 * n, 25.0, 5.0 * n);
        }
    }
    // The node's totals and its disks, from its classes.
    CsClass *total = node->total_class;
    for (CsClass *c = node->classes; c; c = c->Next()) {
        total->w.transactions += c->w.transactions;
        total->w.user_count += c->w.user_count;
        total->w.mpl += c->w.mpl;
        total->w.total_io += c->w.total_io;
        total->cpu_util += c->cpu_util;
        total->rate2 += c->rate2;
        if (c->class_def->class_type == 1) {
            total->arrival_rate += c->arrival_rate;
            total->response_time = c->response_time;
        }
    }
    node->cpu_util = total->cpu_util;
    node->arrival_rate = total->arrival_rate;
    int d = 0;
    for (CsDeviceRecord *e = node->disks; e; e = e->Next()) {
        ++d;
        auto *disk = static_cast<CsDeviceRecord *>(e->link);
        for (CsDeviceRecord *r : {e, disk}) {
            if (!r) continue;
            Stats(r, 11.5 * d / i, 0.15 * d, 6.75 * d, 45.0 * d, 15.0 * d);
            if (CsIoBlock *io = r->Io()) {
                io->io_visits = 3.0 * d;
                io->pf_visits = 0.25 * d;
                io->io_size = io->pf_io_size = 8.0 * (d + 1);
                io->read_fraction = 0.8 - 0.1 * d;
            }
        }
    }
    for (CsDeviceRecord *e = node->servers; e; e = e->Next()) {
        Stats(e, 14.0 / i, 0.2, 9.5, 30.0, 11.0);
        if (auto *server = static_cast<CsDeviceRecord *>(e->link)) Stats(server, 14.0 / i, 0.2, 9.5, 30.0, 11.0);
    }
}

}  // namespace two_node

// The model in the current scenario list (a "MODELED" one, made by the
// caller). It loads one model each into the adapter, bridge and controller
// tables; `FreeTwoNodeModelTables` empties them again.
inline TwoNodeModel BuildTwoNodeModel() {
    using two_node::DiskOn;
    using two_node::Stats;
    TwoNodeModel m;
    m.saturn = AddModeledNode("saturn", 11);
    m.vms = AddModeledNode("vms1", 4);
    CsClassDef *online = AddClassDef("ONLINE");
    online->class_type = 1;
    online->growth = 0.1;
    CsClassDef *batch = AddClassDef("BATCH");
    batch->class_type = 4;
    batch->growth = 0.05;
    for (const char *name : {"query", "update"})
        LibAdd(&cur_list, nullptr, nullptr, nullptr, SUBCLASSDEF_RECORD, name, 0, 0, nullptr);
    nworkload = 2;
    for (CsNode *node : {m.saturn, m.vms}) {
        for (const char *name : {"ONLINE", "BATCH"}) AddClassOn(node, name);
        CsClass *cls = CsFind(node->classes, "ONLINE");
        for (const char *name : {"query", "update"}) {
            auto *head = reinterpret_cast<LibStorageRecord *>(cls->subclasses);
            LibAdd(&cur_list, nullptr, nullptr, &head, SUBCLASS_RECORD, name, 0, 0, nullptr);
            cls->subclasses = static_cast<CsSubclass *>(head);
        }
    }

    for (const char *disk : {"sd0", "dset1", "m1", "m2"}) DiskOn(m.saturn, disk);
    for (const char *disk : {"DKA100", "DSA1$DKA200"}) DiskOn(m.vms, disk);
    // The subclasses' disk entries, and every class's and subclass's
    // entry of its node's controller.
    for (CsNode *node : {m.saturn, m.vms}) {
        CsNode *owner = node;
        for (CsClass *c = node->classes; c; c = c->Next()) {
            LibAdd(&cur_list, &owner, CsHead(&c->servers), nullptr, NODE_SERVER_RECORD, node->name, 0, node->os_type,
                   nullptr);
            for (CsSubclass *sub = c->subclasses; sub; sub = sub->Next()) {
                LibAdd(&cur_list, &owner, CsHead(&sub->servers), nullptr, NODE_SERVER_RECORD, node->name, 0,
                       node->os_type, nullptr);
                for (CsDeviceRecord *e = c->disks; e; e = e->Next())
                    LibAdd(&cur_list, &owner, CsHead(&sub->disks), nullptr, NODE_DISK_RECORD, e->name, 0,
                           node->os_type, nullptr);
            }
        }
    }
    CsDisk *set = CsFind(cur_list->disks, "dset1");
    set->Disk()->diskset_type = 1;
    for (const char *member : {"m1", "m2"}) {
        CsDisk *disk = CsFind(cur_list->disks, member);
        LibDisksetAdd(set, disk);
        disk->Disk()->diskset_size = -1;
    }
    set->Disk()->diskset_size = 2;
    // The OpenVMS node's shadow set, its members not modelled.
    CsDisk *shadow = CsFind(cur_list->disks, "DSA1$DKA200");
    shadow->Disk()->diskset_type = 1;
    shadow->Disk()->diskset_size = 1;
    max_clu_drives = LibCount(cur_list->disks);

    // One Ethernet adapter model, one bridge model and one controller
    // model; the second adapter's model is not in the table.
    for (auto [table, count, model] : {std::tuple{&dec_ni_adapter, &no_dec_ni, "DE500"},
                                       std::tuple{&dec_brs_device, &no_dec_brs, "DECB90"},
                                       std::tuple{&dec_hsc_info, &no_dec_hsc, "HSZ70"}}) {
        DevModelEntry entry{};
        std::snprintf(entry.model, sizeof entry.model, "%s", model);
        entry.number = 1;
        entry.channels = 1;
        LibDevTableLoad(table, count, &entry, 1);
    }
    LibAddAdapter(m.saturn, "saturn$ewa0", nullptr, "lan0", LIB_NET_ETHERNET);
    LibAddAdapter(m.vms, "vms1$ewa0", nullptr, "lan0", LIB_NET_ETHERNET);
    CsFind(cur_list->adapters, "saturn$ewa0")->Adapter()->adapter_type = 1;
    CsFind(cur_list->adapters, "vms1$ewa0")->Adapter()->adapter_type = 7;
    LibAdd(&cur_list, nullptr, nullptr, nullptr, BROUTER_RECORD, "br1", 0, 0, nullptr);
    CsFind(cur_list->brouters, "br1")->Brouter()->brouter_model = 1;
    max_clu_adapter = LibCount(cur_list->adapters);
    max_clu_net = LibCount(cur_list->nets);
    mapserver = cur_list->servers;
    max_clu_server = LibCount(cur_list->servers);
    for (CsServer *s = cur_list->servers; s; s = s->Next())
        std::snprintf(s->Server()->server_model, sizeof s->Server()->server_model, "%s", "HSZ70");

    int node_index = 0;
    for (CsNode *node : {m.saturn, m.vms}) two_node::NodeFigures(node, ++node_index);
    CsSserver *server = AddServingSserver(m.saturn, CsFind(m.saturn->classes, "ONLINE"), "dbsrv");
    server->Call()->sserver_type = 2;
    server->Call()->service_time = 12.5;
    Stats(server, 41.25, 0.7, 3.3, 18.75, 6.25);
    nsservers = 1;
    CsFind(cur_list->servers, "saturn")->Server()->channel_util[0] = 0.355;
    CsFind(cur_list->servers, "saturn")->Server()->channel_util[1] = 0.125;
    Stats(CsFind(cur_list->adapters, "saturn$ewa0"), 12.5, 0.14, 210.4, 0, 0);
    Stats(CsFind(cur_list->adapters, "vms1$ewa0"), 6.25, 0.07, 105.2, 0, 0);
    Stats(CsFind(cur_list->nets, "lan0"), 8.75, 0.09, 420.8, 0, 0);
    Stats(CsFind(cur_list->brouters, "br1"), 4.5, 0.05, 96.2, 0, 0);
    clu_ave_elapse = 3600000.0;
    return m;
}

// What the load table windows' tests add to the model: two more subclass
// definitions, "report" and "browse", of which saturn's ONLINE has only
// "browse" (so that its records no longer stand where the definitions
// do: 300 transactions, the other figures query's), and the software
// server "vms1$BATCH", which runs as vms1's BATCH class, with an entry of
// every class and subclass of both nodes (one synchronous call each of
// saturn's ONLINE subclasses).
inline void AddLoadTableParts(TwoNodeModel &m) {
    for (const char *name : {"report", "browse"})
        LibAdd(&cur_list, nullptr, nullptr, nullptr, SUBCLASSDEF_RECORD, name, 0, 0, nullptr);
    nworkload = LibCount(cur_list->subclass_defs);
    CsClass *online = CsFind(m.saturn->classes, "ONLINE");
    const CsSubclass *query = CsFind(online->subclasses, "query");
    CsSubclass *browse = AddSubclassOn(online, "browse");
    browse->w = query->w;
    browse->w.transactions = 300.0;
    CsNode *owner = m.saturn;
    LibAdd(&cur_list, &owner, CsHead(&browse->servers), nullptr, NODE_SERVER_RECORD, m.saturn->name, 0,
           m.saturn->os_type, nullptr);
    for (CsDeviceRecord *e = online->disks; e; e = e->Next())
        LibAdd(&cur_list, &owner, CsHead(&browse->disks), nullptr, NODE_DISK_RECORD, e->name, 0, m.saturn->os_type,
               nullptr);

    CsSserver *batch = AddServingSserver(m.vms, CsFind(m.vms->classes, "BATCH"), "vms1$BATCH");
    batch->Call()->sserver_type = 2;
    AddSserverEverywhere("vms1$BATCH");
    for (CsSubclass *sub = online->subclasses; sub; sub = sub->Next())
        for (CsNodeSserver *e = sub->sservers; e; e = e->Next()) e->Call()->sync_visits = 1.0;
}

inline void FreeTwoNodeModelTables() {
    LibDevTableFree(&dec_ni_adapter, &no_dec_ni);
    LibDevTableFree(&dec_brs_device, &no_dec_brs);
    LibDevTableFree(&dec_hsc_info, &no_dec_hsc);
}

}  // namespace vtest
