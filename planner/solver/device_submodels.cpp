// Device submodels: one stream of I/O requests or messages of one model
// class turned into demand at a disk-server channel, a disk server, a net,
// an adapter or a bridge/router; and the lookups of a node's adapter on a
// net and of the net two nodes share.
#include <algorithm>
#include <cmath>

#include "cs_model_input.h"
#include "di_refdb.h"
#include "lib_codes.h"

namespace {

// The entry of a disk server's model: the hsc table first, then the server
// table; null when neither holds it.
const DevModelEntry *device_server_entry(const CsServer *server) {
    // A null server, or a record without its server block, gives null like an unlisted model.
    // Lookups return an index and this function takes 0 as not found, so a match must sit at index
    // 1 or above to count.
    if (!server || !server->Server()) return nullptr;
    const char *model = server->Server()->server_model;
    const int hsc = LibFindAdapterInDatabase(model, dec_hsc_info, 0, static_cast<int>(no_dec_hsc), 0);
    if (hsc > 0) return &dec_hsc_info[hsc];
    const int other = LibFindAdapterInDatabase(model, dec_disk_server, 0, static_cast<int>(no_dec_disk_server), 0);
    if (other > 0) return &dec_disk_server[other];
    return nullptr;
}

// Adds to the cells and never clears them, so several streams can share one set and the caller
// zeroes them beforehand. `svc` takes total demand (visits times time per visit), not the time of
// one visit. Cells that are not valid are skipped, which lets a caller pass none.
void device_add(CsCells cells, double svc, double vis, double ser) {
    if (!cells.valid()) return;
    *cells.svc += svc;
    *cells.vis += vis;
    *cells.ser += ser;
}

// The model entry of an adapter by its net's type; null without a table or
// for an adapter type outside it.
const DevModelEntry *device_adapter_entry(int net_type, int adapter_type) {
    DevModelEntry *table = nullptr;
    std::int64_t count = 0;
    switch (net_type) {
    case LIB_NET_CI: table = dec_ci_adapter; count = no_dec_ci; break;
    case LIB_NET_DSSI: table = dec_dssi_adapter; count = no_dec_dssi; break;
    case LIB_NET_ETHERNET:
    case LIB_NET_TOKENRING: table = dec_ni_adapter; count = no_dec_ni; break;
    case LIB_NET_SCSI: table = dec_scsi_adapter; count = no_dec_scsi; break;
    case LIB_NET_MC: table = dec_mc_adapter; count = no_dec_mc; break;
    case LIB_NET_FC: table = dec_fc_adapter; count = no_dec_fc; break;
    default: return nullptr;
    }
    // The upper bound is inclusive: a type equal to `count` is accepted, so each table must hold
    // count + 1 entries. FDDI, GSMI and point-to-point nets have no table above; CsModelAdapter
    // handles them without an entry or not at all.
    if (!table || adapter_type < 0 || adapter_type > count) return nullptr;
    return &table[adapter_type];
}

// Time of one message of size S on an adapter entry: S / bandwidth (0 when
// the bandwidth is not above 0) plus the latency.
double device_adapter_time(const DevModelEntry *entry, double S) {
    // A missing entry costs no time, so CsModelAdapter still counts the messages as visits but
    // adds no demand for them.
    if (!entry) return 0.0;
    return (entry->bandwidth > 0.0 ? S / entry->bandwidth : 0.0) + entry->latency;
}

// One frame costs `o` per unit of size, with 0.026 added to the size, plus a fixed `h`. Both are
// blended by `r`, and the two directions mirror each other: direction 1 with r = 0.3 gives the
// same `o` and `h` as the other direction with r = 0.7.
void device_fddi_adapter(double M, double S, double Y, CsCells cells, int direction, double r) {
    const double frame = 4.478;
    const double per_kb = 0.255 - 0.005, per_kb_div = 4.5 - 0.028;
    double o = 0.0, h = 0.0;
    if (direction == 1) {
        o = (1.0 - r) * per_kb / per_kb_div;
        h = 0.0034 * (1.0 - r) + 0.0055 * r;
    } else {
        o = r * per_kb / per_kb_div;
        h = 0.0055 * (1.0 - r) + 0.0034 * r;
    }
    if (S <= frame) {
        device_add(cells, M * (o * (S + 0.026) + h), M, M * Y);
        return;
    }
    // Charges the full frames and the shorter last one separately. S = 10 gives q = 2.23, so two
    // full frames and a rest of 1.044: three visits per message, each carrying the fixed cost `h`.
    const double q = S / frame;
    const double w = std::trunc(q);
    const double p = q > w ? 1.0 : 0.0;
    const double rest = (q - w) * frame;
    const double demand = w * M * (o * (frame + 0.026) + h) + p * M * (o * (rest + 0.026) + h);
    device_add(cells, demand, M * (w + p), M * (w + p) * Y);
}

}  // namespace

// Splits messages into frames of at most F and returns the frame count with the mean frame size,
// so that frames times mean still equals M times S. A message that fits, or an F not above 0,
// stays whole.
void CsSplitFrames(double M, double S, double F, double *frames, double *mean) {
    *frames = M;
    *mean = S;
    if (F <= 0.0 || S <= F) return;
    const double q = S / F;
    const double w = std::trunc(q);
    // An exact multiple of F has no partial frame, so no empty frame is counted. For S = 4 and F =
    // 1.498, w is 2, p is 1 and rest is 1.004: 3M frames with a mean size of 4 / 3.
    const double p = q > w ? 1.0 : 0.0;
    const double rest = (q - w) * F;
    *frames = M * (w + p);
    // With M at 0 the frame count is 0 and the mean keeps the value S set above.
    if (*frames > 0.0) *mean = (F * w + rest * p) / (w + p);
}

// Returns a demand, with `visits` and `factor` already multiplied in, whereas CsModelServer
// returns the time of one request. A transfer of 16 at a channel bandwidth of 4 takes 2.048 per
// visit. Negative results become 0.
double CsModelChannel(CsServer *server, int /*port*/, double xfer, double visits, double factor) {
    const DevModelEntry *entry = device_server_entry(server);
    if (!entry || entry->channel_bw <= 0.0) return 0.0;
    const double demand = xfer * 0.512 / entry->channel_bw * visits * factor;
    return demand < 0.0 ? 0.0 : demand;
}

double CsModelServer(CsServer *server, double xfer) {
    const DevModelEntry *entry = device_server_entry(server);
    if (!entry) return 0.0;
    // The latency is charged even when the entry has no usable bandwidth.
    return (entry->bandwidth > 0.0 ? xfer * 0.512 / entry->bandwidth : 0.0) + entry->latency;
}

// Adds the demand of M messages of size S on a net to `first`, and for Ethernet and point-to-point
// nets also the propagation part to `delay`. Missing speeds and lengths are written into the net
// block itself, so later readers of the block see the defaults as if they had been given.
void CsModelBus(CsNet *net, double M, double S, double Y, double g, CsCells first, CsCells delay) {
    if (!net || !net->Net()) return;
    CsNetBlock &b = *net->Net();
    const double n = b.attached_nodes > 0 ? b.attached_nodes : nhosts;
    auto default_speed = [&](double speed) {
        if (b.speed <= 0.0) b.speed = speed;
    };
    auto default_length = [&](double length) {
        const bool defaulted = b.length <= 0.0;
        if (defaulted) b.length = length;
        return defaulted;
    };
    switch (b.net_type) {
    case LIB_NET_CI: {
        default_speed(CsDefaultNetSpeed(LIB_NET_CI));
        const double B = b.speed / 8.0;
        // The message pays a fixed 0.0008 and is charged as if it were 0.02 longer. At a speed of
        // 80, B is 10, and a message of size 5 takes 0.5 + 0.0008 + 0.002 = 0.5028.
        device_add(first, B > 0.0 ? M * (S / B + 0.0008 + 0.02 / B) : 0.0, M, M * Y);
        break;
    }
    case LIB_NET_DSSI:
    case LIB_NET_SCSI:
    case LIB_NET_MC:
    case LIB_NET_FC: {
        default_speed(CsDefaultNetSpeed(b.net_type));
        const double B = b.speed / 8.0;
        device_add(first, B > 0.0 ? M * S / B : 0.0, M, M * Y);
        break;
    }
    case LIB_NET_FDDI: {
        default_speed(CsDefaultNetSpeed(LIB_NET_FDDI));
        default_length(5.0);
        const double B = b.speed / 8.0;
        double t = b.length * 0.005;
        double frames = 0.0, size = 0.0;
        CsSplitFrames(M, S, 4.478, &frames, &size);
        double e = 1.0;
        double x = 0.0;
        // An empty message would divide by zero below. With t and x at 0 it adds no demand, though
        // its visit still counts.
        if (size == 0.0) {
            t = 0.0;
        } else {
            const double w = t + 0.001 * n;
            // Efficiency is the frame overhead's share times the ring's. Ten nodes on a length of
            // 5 give w = 0.035 and a ring factor of about 0.995. Once w reaches 8 the factor is no
            // longer positive, and the guard below adds no demand instead of dividing by it.
            e = 1.0 / (1.0 + 0.029 / size) * n * (8.0 - w) / (8.0 * n + w);
            x = B > 0.0 ? ((n - 1.0) * 8.0 / 2.0 + w) * (size / B) / 8.0 / 2.0 : 0.0;
        }
        device_add(first, B > 0.0 && e > 0.0 ? frames * (size / (B * e) + t + x) : 0.0, frames, frames * Y);
        break;
    }
    case LIB_NET_ETHERNET: {
        default_speed(CsDefaultNetSpeed(LIB_NET_ETHERNET));
        default_length(2.5);
        const double B = b.speed / 8.0;
        const double d = b.length / (0.77 * 300.0);
        // Propagation is charged once per message, before splitting, while the `first` cells below
        // count frames.
        device_add(delay, M * d, M, M * Y);
        double frames = 0.0, size = 0.0;
        CsSplitFrames(M, S, 1.498, &frames, &size);
        // The chance that exactly one of n stations sends in a slot; (1 - c) / c is then the mean
        // number of lost slots. Two stations give c = 0.5 and a = 1. One station gives c = 1 and a
        // = 0.
        const double c = n > 0.0 ? std::pow(1.0 - 1.0 / n, n - 1.0) : 0.0;
        double a = c > 0.0 && c <= 1.0 ? (1.0 - c) / c : 0.0;
        if (b.traffic > 0.0 && b.speed > 0.0) {
            const double u = b.traffic / b.speed;
            // Traffic can only raise the contention. With two or more stations `a` is already at
            // least 1, so this takes effect just when the traffic exceeds the speed; with one
            // station any traffic counts.
            if (u * u > a) a = u * u;
        }
        double e = 1.0;
        if (size != 0.0 && B > 0.0) e = 1.0 / (1.0 + 0.026 / size) * (1.0 / (1.0 + 2.0 * a * d / (size / B)));
        device_add(first, B > 0.0 && e > 0.0 ? frames * size / (B * e) : 0.0, frames, frames * Y);
        break;
    }
    case LIB_NET_TOKENRING: {
        default_speed(CsDefaultNetSpeed(LIB_NET_TOKENRING));
        default_length(5.0);
        const double B = b.speed / 8.0;
        double t = b.length * 0.005;
        double frames = 0.0, size = 0.0;
        // The frame limit follows from B, so the default speed has to be in place first. A speed
        // of 16 gives B = 2 and frames of up to 19.976.
        CsSplitFrames(M, S, B * 10.0 - 0.024, &frames, &size);
        const double w = t + 0.001 * n;
        double e = 1.0;
        // `w` was taken before this reset, so an empty message still pays the ring wait `x`,
        // unlike on FDDI.
        if (size == 0.0)
            t = 0.0;
        else
            e = 1.0 / (1.0 + 0.024 / size);
        // A ring loaded to its efficiency or beyond has no finite wait: the
        // unloaded ring's figure stands in.
        const double u = b.traffic > 0.0 && b.speed > 0.0 ? b.traffic / b.speed : 0.8;
        const double spare = u < e ? 1.0 - u / e : 1.0 - 0.8;
        const double x = n * w / (spare * 2.0);
        device_add(first, B > 0.0 && e > 0.0 ? frames * (size / (B * e) + t + x) : 0.0, frames, frames * Y);
        break;
    }
    case LIB_NET_POINT: {
        // Has to be read before the default is written, because afterwards the speed is above 0
        // either way. Traffic is deducted from a speed found in the block, not from a default
        // filled in by this call.
        const bool given = b.speed > 0.0;
        default_speed(10.0);
        const double B = given ? (b.speed - b.traffic) / 8.0 : b.speed / 8.0;
        device_add(first, B > 0.0 ? S * M / B : 0.0, M, M * Y);
        device_add(delay, M * b.length * g, M, M * Y * g);
        break;
    }
    case LIB_NET_GSMI: device_add(first, 0.0, M, M * Y); break;
    default: break;
    }
}

// Follows the node's entry to its adapter and on to the attached net; the net's type picks the
// cost rule and the adapter's type the table row. A break in that chain adds nothing, not even
// visits.
void CsModelAdapter(CsNodeAdapter *entry, double M, double S, double Y, CsCells cells, int direction, double r) {
    const auto *adapter = entry ? static_cast<const CsAdapter *>(entry->link) : nullptr;
    const auto *net = adapter ? static_cast<const CsNet *>(adapter->attach) : nullptr;
    if (!net || !net->Net() || !adapter->Adapter()) return;
    const int type = net->Net()->net_type;
    const DevModelEntry *model = device_adapter_entry(type, adapter->Adapter()->adapter_type);
    switch (type) {
    case LIB_NET_CI:
    case LIB_NET_DSSI:
    case LIB_NET_ETHERNET:
    case LIB_NET_SCSI:
    case LIB_NET_MC:
    case LIB_NET_FC: device_add(cells, M * device_adapter_time(model, S), M, M * Y); break;
    case LIB_NET_TOKENRING: {
        double frames = 0.0, size = 0.0;
        // The limit is a fixed 4.979, not derived from the net's speed as in CsModelBus, so the
        // same message can count as more frames here than on the ring.
        CsSplitFrames(M, S, 0.5 * 10.0 - 0.021, &frames, &size);
        double demand = 0.0;
        if (model) {
            if (model->bandwidth > 0.0) demand = (size + 0.021) * frames / model->bandwidth;
            demand += frames * model->latency;
        }
        device_add(cells, demand, frames, frames * Y);
        break;
    }
    case LIB_NET_FDDI: device_fddi_adapter(M, S, Y, cells, direction, r); break;
    case LIB_NET_GSMI: device_add(cells, 0.0, M, M * Y); break;
    default: break;
    }
}

// Both nets must be listed in the block and connected to the brouter, or nothing is added. The
// second net alone sets the frame size and overhead; the first is just checked for being there.
void ModelBrouter(CsBrouter *brouter, int net_a, int net_b, double M, double S, double Y, double /*ignored*/,
                  CsCells cells) {
    if (!brouter || !brouter->Brouter()) return;
    const CsBrouterBlock &block = *brouter->Brouter();
    // A net is found when its number is in the attached list and one of the
    // connections is a net of that number.
    auto find_net = [&](int number) -> const CsNet * {
        int seen = 0;
        bool listed = false;
        for (const LibStorageRecord *cell = block.brouter_net_cells; cell && seen < block.brouter_net_count;
             cell = cell->next, ++seen)
            listed |= cell->number == number;
        if (!listed) return nullptr;
        for (const SpnCell *c = brouter->connections; c; c = c->next) {
            const auto *peer = static_cast<const CsDeviceRecord *>(c->peer);
            if (peer && peer->device_code == CS_DEV_NET && peer->number == number) return peer;
        }
        return nullptr;
    };
    const CsNet *first = find_net(net_a);
    const CsNet *second = find_net(net_b);
    if (!first || !second || !second->Net()) return;
    double F = 0.0, overhead = 0.0;
    switch (second->Net()->net_type) {
    case LIB_NET_FDDI: F = 4.478; overhead = 0.029; break;
    case LIB_NET_ETHERNET: F = 1.498; overhead = 0.026; break;
    case LIB_NET_TOKENRING:
        F = (second->Net()->speed > 0.0 ? second->Net()->speed : 0.5) * 10.0 - 0.024;
        overhead = 0.024;
        break;
    // With F equal to S the test S > F below fails, so the message stays whole but still carries
    // the overhead.
    case LIB_NET_POINT: F = S; overhead = 0.026; break;
    default: F = S; overhead = 0.0; break;   // another kind: no splitting and no overhead
    }
    double frames = M, size = S;
    if (F > 0.0 && S > F) {
        const double q = S / F;
        const double w = std::trunc(q);
        const double p = q > w ? 1.0 : 0.0;
        const double rest = std::trunc((q - w) * F);
        frames = M * (w + p);
        if (frames > 0.0) size = (F * w + rest * p) / (w + p);
    }
    // Added after the split, so each frame carries its own overhead and the demand below grows
    // with the frame count.
    size += overhead;
    const int model = block.brouter_model;
    const double bandwidth = LibGetBrsBandwidth(model);
    const double time = (bandwidth > 0.0 ? size / bandwidth : 0.0) + LibGetBrsLatency(model);
    device_add(cells, frames * time, frames, frames * Y);
}

CsNet *LibFindInterconnect(CsScenarioList *list, CsNode *a, CsNode *b) {
    if (!list || !a || !b) return nullptr;
    CsNet *by_type[12] = {};
    for (CsNet *net = list->nets; net; net = net->Next()) {
        if (!net->Net() || !CsFind(a->nets, net->name) || !CsFind(b->nets, net->name)) continue;
        const int type = net->Net()->net_type;
        // A later net of the same type replaces an earlier one, so the last in list order wins.
        if (type >= 0 && type < 12) by_type[type] = net;
    }
    // The order is the preference when two nodes share nets of several kinds. A shared net of a
    // kind not listed here is not returned, and the result is null if there is no other.
    for (int type : {LIB_NET_GSMI, LIB_NET_MC, LIB_NET_CI, LIB_NET_FDDI, LIB_NET_DSSI, LIB_NET_ETHERNET, LIB_NET_SCSI})
        if (by_type[type]) return by_type[type];
    return nullptr;
}
