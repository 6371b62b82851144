// Moving users and workload between nodes, classes and subclasses: the
// moved users take their share of every demand, and every per-transaction
// figure on both sides stays a weighted mean.
#include <algorithm>
#include <string>

#include "cs_model.h"
#include "cs_model_internal.h"
#include "lib_message.h"

namespace {

// Four weights in the order used throughout: source class, target class, source node's total
// class, target node's total class.
struct Weights {
    double f, t, ft, tt;
};

// A weight of zero or less gives 0. This happens when the last of the load leaves a total, where
// rounding may even push the remaining weight slightly below zero.
double users_mean(double sum, double weight) { return weight > 0.0 ? sum / weight : 0.0; }

}  // namespace

// The moved part m carries its sum g into the target class and the target total, and out of the
// source total. With f 10 at weight 20, r 0.5 and t 4 at weight 10, g is 100 and t becomes 140 /
// 20 = 7. The source figure stays, since the users left behind behave as before. The weights must
// be those from before the move.
void moveFigure(double &f, double &t, double &ft, double &tt, const Weights &w, double r) {
    const double m = w.f * r;
    const double g = f * m;
    t = users_mean(t * w.t + g, w.t + m);
    tt = users_mean(tt * w.tt + g, w.tt + m);
    ft = users_mean(ft * w.ft - g, w.ft - m);
}

// Only the target changes. Subclasses have no node totals to keep in step, so two weights are
// enough.
void mixSubclassFigure(double &f, double &t, double wf, double wt, double r) {
    t = users_mean(t * wt + f * wf * r, wt + wf * r);
}

// When everyone moves, the source figure is cleared after it has been mixed into the target. A
// later call that uses this figure as a weight would then see zero.
void moveSubclassFigure(double &f, double &t, double wf, double wt, double r) {
    mixSubclassFigure(f, t, wf, wt, r);
    if (r >= 1.0) f = 0.0;
}

namespace {

// The classes behind the four weights, in the same order: source, target, and the total class of
// each node.
struct MoveSides {
    CsClass *f, *t, *ft, *tt;
};

using Figure = double CsWorkload::*;

// Figures that share the same weights are moved in one call, each on all four classes.
void users_move_group(const MoveSides &s, std::initializer_list<Figure> figures, const Weights &w, double r) {
    for (Figure field : figures) moveFigure(s.f->w.*field, s.t->w.*field, s.ft->w.*field, s.tt->w.*field, w, r);
}

template <typename F>
Weights users_weights(const MoveSides &s, F weight) {
    return Weights{weight(s.f), weight(s.t), weight(s.ft), weight(s.tt)};
}

// Finds the target node's entry for a storage server by name, or creates it. A null record gives
// null, so a disk without an owner stays without one.
CsNodeServer *users_server_entry(CsNode *node, const LibStorageRecord *like) {
    if (!like) return nullptr;
    if (CsNodeServer *found = CsFind(node->servers, like->name)) return found;
    auto *entry = static_cast<CsNodeServer *>(
        LibFindAndAllocate(CsHead(&node->servers), like->name, LIB_FIND_NAME, NODE_SERVER_RECORD, 0, 0, nullptr));
    entry->name = like->name;
    entry->number = ++node->server_entry_count;
    entry->device_code = CS_DEV_SERVER;
    entry->link = static_cast<const CsDeviceRecord *>(like)->link;
    entry->owner = node;
    // The classes' server lists are brought in line with the node's list after the new entry is
    // added.
    for (CsClass *cls = node->classes; cls; cls = cls->Next()) CsEqualizeServers(&cls->servers, node->servers, 1);
    return entry;
}

void users_move_disks(CsNode *from, CsNode *to, const MoveSides &s, double r) {
    // The source class's disks and its node's disks are walked in step, so both lists must hold
    // the same disks in the same order. The walk ends with the shorter list.
    CsNodeDisk *d = s.f->disks;
    CsNodeDisk *e = from->disks;
    for (; d && e; d = d->Next(), e = e->Next()) {
        CsNodeDisk *te = CsFind(to->disks, e->name);
        if (!te) {
            te = static_cast<CsNodeDisk *>(
                LibFindAndAllocate(CsHead(&to->disks), e->name, LIB_FIND_NAME, NODE_DISK_RECORD, 0, 0, nullptr));
            te->name = e->name;
            te->number = ++to->disk_entry_count;
            te->device_code = CS_DEV_DISK;
            te->link = e->link;
            // The owner must be the target node's own server entry, not the one from the source
            // node, and it is created if needed.
            te->owner = users_server_entry(to, e->owner);
            // The target class needs an entry for the new disk as well, or the lookup below fails
            // and this disk's figures are not moved.
            for (CsClass *cls = to->classes; cls; cls = cls->Next()) CsEqualizeDisks(&cls->disks, to->disks, 0, 1);
        }
        CsNodeDisk *tc = CsFind(s.t->disks, d->name);
        CsNodeDisk *tt = CsFind(to->disks, d->name);
        if (!tc || !tt || !d->Io() || !tc->Io() || !e->Io() || !tt->Io()) continue;
        CsIoBlock *blocks[4] = {d->Io(), tc->Io(), e->Io(), tt->Io()};
        auto weights = [&](auto weight) {
            return Weights{weight(blocks[0]), weight(blocks[1]), weight(blocks[2]), weight(blocks[3])};
        };
        // Weights are copied out before any figure moves, so moving the visits at the end does not
        // disturb them. Read share and times go by all visits, each transfer size by its own kind
        // of visit.
        const Weights visits = weights([](const CsIoBlock *b) { return b->io_visits + b->pf_visits; });
        const Weights ios = weights([](const CsIoBlock *b) { return b->io_visits; });
        const Weights pfs = weights([](const CsIoBlock *b) { return b->pf_visits; });
        // These are still the transactions from before the move, because CsMoveUser lowers the
        // source and raises the target only after this call.
        const Weights tx{s.f->w.transactions, s.t->w.transactions, s.ft->w.transactions, s.tt->w.transactions};
        auto move = [&](double CsIoBlock::*field, const Weights &w) {
            moveFigure(blocks[0]->*field, blocks[1]->*field, blocks[2]->*field, blocks[3]->*field, w, r);
        };
        move(&CsIoBlock::read_fraction, visits);
        move(&CsIoBlock::seek_time, visits);
        move(&CsIoBlock::hda_cache, visits);
        move(&CsIoBlock::io_size, ios);
        move(&CsIoBlock::pf_io_size, pfs);
        move(&CsIoBlock::io_visits, tx);
        move(&CsIoBlock::pf_visits, tx);
    }
}

void users_move_servers(CsNode *to, const MoveSides &s, double r) {
    for (CsNodeSserver *fe = s.f->sservers; fe; fe = fe->Next()) {
        auto *server = static_cast<CsSserver *>(fe->link);
        CsNodeSserver *node_entry = CsFind(to->sservers, fe->name);
        // The target node may not have called this server yet. Its new entry takes the protocol
        // from the server itself.
        if (!node_entry) {
            node_entry = static_cast<CsNodeSserver *>(LibFindAndAllocate(
                CsHead(&to->sservers), fe->name, LIB_FIND_NAME, NODE_SSERVER_RECORD, 0, 0, nullptr));
            node_entry->name = server ? server->name : fe->name;
            node_entry->device_code = CS_DEV_SSERVER;
            node_entry->link = server;
            if (server && server->Call()) node_entry->Call()->protocol = server->Call()->protocol;
        }
        // Every class of the target node gets an entry, not just the one receiving users. Existing
        // entries are left as they are.
        for (CsClass *cls = to->classes; cls; cls = cls->Next())
            if (!CsFind(cls->sservers, fe->name)) {
                auto *entry = static_cast<CsNodeSserver *>(LibFindAndAllocate(
                    CsHead(&cls->sservers), fe->name, LIB_FIND_NAME, NODE_SSERVER_RECORD, 0, 0, nullptr));
                entry->name = node_entry->name;
                entry->device_code = CS_DEV_SSERVER;
                entry->link = server;
            }
        CsNodeSserver *te = CsFind(s.t->sservers, fe->name);
        if (!te || !server || !server->Call()) continue;
        CsCallBlock *b[4] = {fe->Call(), te->Call(), server->Call(), node_entry->Call()};
        const double tx[4] = {s.f->w.transactions, s.t->w.transactions, s.ft->w.transactions, s.tt->w.transactions};
        // A packet size is a mean over packets, so its weight is transactions times packets; the
        // other figures are weighted by transactions. With 10 transactions of 2 packets on both
        // sides, r 0.5 and sizes 500 and 100, the target size becomes (2000 + 5000) / 30, about
        // 233.
        auto move = [&](double CsCallBlock::*field, double CsCallBlock::*packets) {
            Weights w{tx[0], tx[1], tx[2], tx[3]};
            if (packets)
                w = Weights{tx[0] * b[0]->*packets, tx[1] * b[1]->*packets, tx[2] * b[2]->*packets, tx[3] * b[3]->*packets};
            moveFigure(b[0]->*field, b[1]->*field, b[2]->*field, b[3]->*field, w, r);
        };
        // Sizes must go before packet counts, because the weights are read from the blocks on each
        // call and moving the counts would change them.
        move(&CsCallBlock::tx_size, &CsCallBlock::tx_packets);
        move(&CsCallBlock::rx_size, &CsCallBlock::rx_packets);
        for (double CsCallBlock::*field :
             {&CsCallBlock::sync_visits, &CsCallBlock::async_visits, &CsCallBlock::tx_packets, &CsCallBlock::rx_packets})
            move(field, nullptr);
    }
}

// Subclasses are paired by position, so both classes must list them in the same order. Extra ones
// on either side are skipped. Transactions are not changed here; the caller shifts them later.
void users_move_subclasses(CsClass *f, CsClass *t, double r) {
    CsSubclass *s = f->subclasses;
    CsSubclass *u = t->subclasses;
    for (; s && u; s = s->Next(), u = u->Next()) {
        auto figure = [&](Figure field, double wf, double wt) { moveSubclassFigure(s->w.*field, u->w.*field, wf, wt, r); };
        // Taken before locks are moved further down. The I/O sizes and read share likewise use
        // total_io and total_pf_io while these still hold their old values.
        const double lf = s->w.locks * s->w.transactions, lt = u->w.locks * u->w.transactions;
        figure(&CsWorkload::system_load, lf, lt);
        figure(&CsWorkload::static_load, lf, lt);
        figure(&CsWorkload::io_size, s->w.total_io, u->w.total_io);
        figure(&CsWorkload::pf_io_size, s->w.total_pf_io, u->w.total_pf_io);
        figure(&CsWorkload::read_share, s->w.total_io + s->w.total_pf_io, u->w.total_io + u->w.total_pf_io);
        const double tf = s->w.transactions, tt = u->w.transactions;
        moveSubclassFigure(s->response_time, u->response_time, tf, tt, r);
        for (Figure field : {&CsWorkload::think_time, &CsWorkload::cpu_time, &CsWorkload::locks, &CsWorkload::mem_a,
                             &CsWorkload::mem_v, &CsWorkload::total_io, &CsWorkload::total_pf_io, &CsWorkload::page_faults})
            figure(field, tf, tt);
        CsEqualizeServers(&u->servers, s->servers, 1);
        CsEqualizeDisks(&u->disks, f->disks, 0, 1);
        for (CsNodeDisk *d = s->disks; d; d = d->Next()) {
            CsNodeDisk *e = CsFind(u->disks, d->name);
            if (!e || !d->Io() || !e->Io()) continue;
            CsIoBlock *a = d->Io(), *b = e->Io();
            const double va = a->io_visits + a->pf_visits, vb = b->io_visits + b->pf_visits;
            moveSubclassFigure(a->read_fraction, b->read_fraction, va, vb, r);
            // Seek time and cache figure are mixed into the target but keep their source value
            // even when all users leave; the other disk figures are cleared then.
            mixSubclassFigure(a->seek_time, b->seek_time, va, vb, r);
            mixSubclassFigure(a->hda_cache, b->hda_cache, va, vb, r);
            // Transfer sizes use the visits as weights and so must be moved before the visits.
            moveSubclassFigure(a->io_size, b->io_size, a->io_visits, b->io_visits, r);
            moveSubclassFigure(a->pf_io_size, b->pf_io_size, a->pf_visits, b->pf_visits, r);
            moveSubclassFigure(a->io_visits, b->io_visits, tf, tt, r);
            moveSubclassFigure(a->pf_visits, b->pf_visits, tf, tt, r);
        }
        for (CsNodeSserver *d = s->sservers; d; d = d->Next()) {
            CsNodeSserver *e = CsFind(u->sservers, d->name);
            if (!e || !d->Call() || !e->Call()) continue;
            CsCallBlock *a = d->Call(), *b = e->Call();
            // As at class level, packet sizes have to be moved while the packet counts are
            // unchanged.
            moveSubclassFigure(a->tx_size, b->tx_size, tf * a->tx_packets, tt * b->tx_packets, r);
            moveSubclassFigure(a->rx_size, b->rx_size, tf * a->rx_packets, tt * b->rx_packets, r);
            for (double CsCallBlock::*field :
                 {&CsCallBlock::sync_visits, &CsCallBlock::async_visits, &CsCallBlock::tx_packets, &CsCallBlock::rx_packets})
                moveSubclassFigure(a->*field, b->*field, tf, tt, r);
        }
    }
}

}  // namespace

// With move set, users leave the source and join the target. Without it, the target gains users
// who behave like the source class and the source keeps its own; CsDistributeUsers uses this with
// one node on both sides. Missing nodes give 0, a class with nothing to move gives 1.
int CsMoveUser(int from_number, int to_number, int class_number, double users, int move) {
    CsNode *from = cur_list ? static_cast<CsNode *>(LibFindRecord(cur_list->nodes, LIB_FIND_NUMBER, from_number)) : nullptr;
    CsNode *to = cur_list ? static_cast<CsNode *>(LibFindRecord(cur_list->nodes, LIB_FIND_NUMBER, to_number)) : nullptr;
    if (!from || !to) {
        LibMessage("FATBUG", "MOVE_USER");
        return 0;
    }
    auto *f = static_cast<CsClass *>(LibFindRecord(from->classes, LIB_FIND_NUMBER, class_number));
    auto *t = static_cast<CsClass *>(LibFindRecord(to->classes, LIB_FIND_NUMBER, class_number));
    CsClass *ft = from->total_class, *tt = to->total_class;
    CsNode *total = cur_list->total_node_record;
    auto *n = total ? static_cast<CsClass *>(LibFindRecord(total->classes, LIB_FIND_NUMBER, class_number)) : nullptr;
    // The user count is the divisor for the share below, so an empty source class ends here.
    if (!f || !t || !ft || !tt || f->w.user_count <= 0.0) return 1;
    // Moving more users than the class has moves them all (and no more).
    if (move) users = std::min(users, f->w.user_count);
    // The share of the source class involved: 5 of 20 users give 0.25. In a move it is at most 1,
    // but without a move it can exceed 1, or be negative when users are taken away.
    const double r = users / f->w.user_count;
    // The amounts are fixed before any field changes, so both sides shift by the same quantity
    // even when source and target are the same class.
    const double d_mpl = r * f->w.mpl, d_tx = r * f->w.transactions, d_arr = r * f->arrival_rate;
    const double d_m1 = r * f->w.memory_mpl, d_m2 = r * f->w.memory_mpl_2;
    const MoveSides s{f, t, ft, tt};
    if (move) {
        // The old mpl values are saved because they are the weights for the memory page figures,
        // while the fields are lowered a few lines below.
        const double mpl_f = f->w.mpl, mpl_ft = ft->w.mpl;
        from->node_users -= users;
        f->w.user_count -= users;
        if (n) n->w.user_count -= users;
        ft->w.user_count -= users;
        f->w.mpl -= d_mpl;
        ft->w.mpl -= d_mpl;
        // A target class without users starts from the source's mem_a.
        if (t->w.user_count <= 0.0) t->w.mem_a = f->w.mem_a;
        // The groups are ordered by their weights. Weights are read from the live classes, so
        // figures weighted by locks, page faults or I/O totals must be moved before those
        // quantities themselves, which come in the last group.
        users_move_group(s, {&CsWorkload::system_load, &CsWorkload::static_load},
                         users_weights(s, [](const CsClass *c) { return c->w.locks * c->w.transactions; }), r);
        users_move_group(s, {&CsWorkload::working_set, &CsWorkload::private_pages, &CsWorkload::global_pages},
                         Weights{mpl_f, t->w.mpl, mpl_ft, tt->w.mpl}, r);
        users_move_group(s, {&CsWorkload::mem_b, &CsWorkload::mem_c, &CsWorkload::mem_d},
                         users_weights(s, [](const CsClass *c) { return c->w.page_faults * c->w.transactions; }), r);
        const double tx_f = f->w.transactions;
        users_move_group(s, {&CsWorkload::io_size},
                         users_weights(s, [&](const CsClass *c) { return c->w.total_io * tx_f; }), r);
        users_move_group(s, {&CsWorkload::pf_io_size},
                         users_weights(s, [&](const CsClass *c) { return c->w.total_pf_io * tx_f; }), r);
        users_move_group(s, {&CsWorkload::read_share},
                         users_weights(s, [&](const CsClass *c) { return (c->w.total_io + c->w.total_pf_io) * tx_f; }), r);
        const Weights tx = users_weights(s, [](const CsClass *c) { return c->w.transactions; });
        users_move_group(s, {&CsWorkload::mem_a, &CsWorkload::priority, &CsWorkload::base_priority, &CsWorkload::mem_v,
                             &CsWorkload::global_overlap},
                         tx, r);
        // The response time is a field of the class rather than of its workload, so the group call
        // cannot reach it.
        moveFigure(f->response_time, t->response_time, ft->response_time, tt->response_time, tx, r);
        users_move_group(s, {&CsWorkload::think_time, &CsWorkload::cpu_time, &CsWorkload::locks, &CsWorkload::total_io,
                             &CsWorkload::total_pf_io, &CsWorkload::page_faults},
                         tx, r);
        // Disks and servers read the class transactions as weights and so must be done before
        // these are lowered in the loop below.
        users_move_disks(from, to, s, r);
        users_move_servers(to, s, r);
        for (CsClass *c : {f, ft}) {
            c->w.transactions -= d_tx;
            c->arrival_rate -= d_arr;
            c->w.memory_mpl -= d_m1;
            c->w.memory_mpl_2 -= d_m2;
        }
        users_move_subclasses(f, t, r);
    } else if (CsClassDef *def = static_cast<CsClassDef *>(
                   LibFindRecord(cur_list->class_defs, LIB_FIND_NUMBER, class_number))) {
        // New users raise the total in the class definition. A move only shifts users between
        // nodes, so it leaves that total alone.
        def->user_total += users;
    }
    // The target side grows in both modes. This comes after the mixing, which needed the target's
    // old weights.
    for (CsClass *c : {t, tt}) {
        c->w.user_count += users;
        c->w.mpl += d_mpl;
        c->w.transactions += d_tx;
        c->arrival_rate += d_arr;
        c->w.memory_mpl += d_m1;
        c->w.memory_mpl_2 += d_m2;
    }
    to->node_users += users;
    // In a move this puts back what was taken off above, so the network-wide count is unchanged;
    // otherwise it is a real gain.
    if (n) n->w.user_count += users;
    CsSubclass *a = f->subclasses;
    CsSubclass *b = t->subclasses;
    for (; a && b; a = a->Next(), b = b->Next()) {
        // Both amounts are computed before either side is changed. With r 0.25, a subclass with 40
        // transactions passes on 10.
        const double dt = r * a->w.transactions, da = r * a->arrival_rate;
        b->w.transactions += dt;
        b->arrival_rate += da;
        if (move) {
            a->w.transactions -= dt;
            a->arrival_rate -= da;
        }
    }
    // For these model types a target class with a positive mpl must have a server in the target
    // node that is attached to a record of the class's name. One is added when none is found.
    const int type = t->class_def ? t->class_def->model_type : 0;
    if (t->w.mpl > 0.0 && (type == 7 || type == 8 || type == 19)) {
        bool served = false;
        for (CsSserver *server = cur_list->sservers; server; server = server->Next())
            served |= server->owner == to && server->attach && std::string(CsNameOf(server->attach)) == CsNameOf(t);
        if (!served) {
            // The name joins node and class, such as N1$BATCH, so the same class can have a server
            // in several nodes.
            const std::string name = std::string(to->name) + "$" + t->name;
            int made = 0;
            CsNode *owner = to;
            LibStorageRecord *serves = t;
            auto *server = static_cast<CsSserver *>(
                LibAdd(&cur_list, &owner, nullptr, &serves, SSERVER_RECORD, name.c_str(), 0, 0, &made));
            // Only a newly made server is counted and typed; one that already had this name keeps
            // its type.
            if (server && made) {
                ++nsservers;
                server->Call()->sserver_type = type == 8 ? 1 : type == 19 ? 3 : 2;
            }
        }
    }
    // A remainder of less than one user is treated as an empty node.
    if (from->node_users > 0.0 && from->node_users < 1.0) from->node_users = 0.0;
    CsResetMemoryCoeff(to);
    return 1;
}

int CsDistributeUsers(CsNode *node, double users) {
    // The node's users are the divisor below, and an empty node has no class mix to spread new
    // users by.
    if (!node || node->node_users == 0.0) return 0;
    // Saved because each CsMoveUser call changes node_users, and every class must be measured
    // against the same starting total.
    const double before = node->node_users;
    for (CsClass *cls = node->classes; cls; cls = cls->Next()) {
        // Each class keeps its share of the node. Going from 20 to 30 users, a class with 8 gets 8
        // * 30 / 20 - 8 = 4 more. Going down, the difference is negative and users are removed.
        const double d = cls->w.user_count * users / before - cls->w.user_count;
        CsMoveUser(node->number, node->number, cls->number, d, 0);
    }
    // Sets the exact total, whatever rounding the separate class steps left behind.
    node->node_users = users;
    return 1;
}

// Shifts transactions between two subclasses of one class in the current node. The class is found
// by position, the subclasses by number. Per-transaction figures and the class's own values are
// not touched.
void CsMoveWorkload(int a, int b, int position, int amount) {
    CsNode *node = node_ptr;
    auto *cls = node ? static_cast<CsClass *>(LibFindRecord(node->classes, LIB_FIND_POSITION, position)) : nullptr;
    auto *from = cls ? static_cast<CsSubclass *>(LibFindRecord(cls->subclasses, LIB_FIND_NUMBER, a)) : nullptr;
    auto *to = cls ? static_cast<CsSubclass *>(LibFindRecord(cls->subclasses, LIB_FIND_NUMBER, b)) : nullptr;
    // Both subclasses must exist before either is changed, so transactions are never taken from
    // one without reaching the other.
    if (!from || !to) return;
    from->w.transactions -= amount;
    to->w.transactions += amount;
}

int CsSpreadClassGrowth(CsScenarioList *list) {
    if (!list) return 0;
    bool any = false;
    for (const CsClassDef *def = list->class_defs; def && !any; def = def->Next()) any = def->growth != 0.0;
    // If no definition has growth, the classes keep the values they have. Once one does,
    // definitions with zero growth are written to their classes too.
    if (!any) return 0;
    for (CsNode *node = list->nodes; node; node = node->Next())
        for (CsClass *cls = node->classes; cls; cls = cls->Next()) {
            // A class without a direct link is matched to its definition by name; with no match it
            // is skipped.
            const CsClassDef *def = cls->class_def ? cls->class_def : CsFind(list->class_defs, cls->name);
            if (!def) continue;
            if (!cls->subclasses) {
                cls->w.growth = def->growth;
                continue;
            }
            // In a class with subclasses each one gets the full rate, not a part of it, and the
            // class's own growth field is left as it is.
            for (CsSubclass *sub = cls->subclasses; sub; sub = sub->Next()) sub->w.growth = def->growth;
        }
    return 1;
}
