// The TCP, IP and UDP graphs of the collectors whose network record holds
// BSD-style protocol statistics (Tru64, HP-UX in both layouts, AIX). Each
// layout says which of its collector fields stand for each counter; a
// counter the layout does not carry leaves its trace without data.
#include <array>
#include <cstddef>
#include <initializer_list>
#include <utility>
#include <vector>

#include "graph_run.h"

namespace {

using digraph::BsdNetLayout;
using digraph::GraphRun;

enum BsdCounter {
    kBsdConnAttempts, kBsdAccepts, kBsdConnects, kBsdDrops, kBsdConnDrops, kBsdClosed,
    kBsdSentTotal, kBsdSentPackets, kBsdSentDataBytes, kBsdRexmitPackets, kBsdSentAcks, kBsdSentProbes,
    kBsdSentUrgent, kBsdSentWinUpdates, kBsdSentControls,
    kBsdRcvdTotal, kBsdRcvdPackets, kBsdRcvdDataBytes, kBsdRcvdBadSum, kBsdRcvdBadOffset, kBsdRcvdShort,
    kBsdDupPackets, kBsdPartDupPackets, kBsdOutOfOrder, kBsdAfterWindow, kBsdAfterClose, kBsdRcvdWinProbes,
    kBsdRcvdWinUpdates,
    kBsdIpTotal, kBsdIpSent, kBsdIpForwarded, kBsdIpCantForward, kBsdIpDelivered, kBsdIpLocalOut,
    kBsdUdpIn, kBsdUdpOut,
    kBsdCounters
};

// A counter and the collector fields whose sum it is.
struct BsdRow {
    BsdCounter counter;
    std::vector<int> fields;
};

// The Tru64 record names its fields in the BSD order (1101 connection
// attempts ... 1146 window updates received; IP from 1147, UDP from 1168).
const std::vector<BsdRow> &bsd_tru64() {
    static const std::vector<BsdRow> rows = {
        {kBsdConnAttempts, {1101}}, {kBsdAccepts, {1102}}, {kBsdConnects, {1103}}, {kBsdDrops, {1104}},
        {kBsdConnDrops, {1105}}, {kBsdClosed, {1106}}, {kBsdSentTotal, {1116}}, {kBsdSentPackets, {1117}},
        {kBsdSentDataBytes, {1118, 1120}}, {kBsdRexmitPackets, {1119}}, {kBsdSentAcks, {1121}},
        {kBsdSentProbes, {1122}}, {kBsdSentUrgent, {1123}}, {kBsdSentWinUpdates, {1124}},
        {kBsdSentControls, {1125}}, {kBsdRcvdTotal, {1126}}, {kBsdRcvdPackets, {1127}},
        {kBsdRcvdDataBytes, {1128, 1135, 1137, 1139}}, {kBsdRcvdBadSum, {1129}}, {kBsdRcvdBadOffset, {1130}},
        {kBsdRcvdShort, {1131}}, {kBsdDupPackets, {1132}}, {kBsdPartDupPackets, {1134}},
        {kBsdOutOfOrder, {1136}}, {kBsdAfterWindow, {1138}}, {kBsdAfterClose, {1140}},
        {kBsdRcvdWinProbes, {1141}}, {kBsdRcvdWinUpdates, {1146}},
        // IP: 1156 to 1161 are forwarded, not forwardable, redirects sent,
        // unknown protocols, delivered and sent from this host.
        {kBsdIpTotal, {1147}}, {kBsdIpSent, {1156, 1161}}, {kBsdIpForwarded, {1156}},
        {kBsdIpCantForward, {1157}}, {kBsdIpDelivered, {1160}}, {kBsdIpLocalOut, {1161}},
        {kBsdUdpIn, {1168}}, {kBsdUdpOut, {1177}},
    };
    return rows;
}

// HP-UX 10.20: the TCP fields in the same order from 701; of IP the total
// received, the forwarded and the not forwardable counts and one more sent
// count; no UDP.
const std::vector<BsdRow> &bsd_hpux1020() {
    static const std::vector<BsdRow> rows = {
        {kBsdConnAttempts, {701}}, {kBsdAccepts, {702}}, {kBsdConnects, {703}}, {kBsdDrops, {704}},
        {kBsdConnDrops, {705}}, {kBsdClosed, {706}}, {kBsdSentTotal, {716}}, {kBsdSentPackets, {717}},
        {kBsdSentDataBytes, {718, 720}}, {kBsdRexmitPackets, {719}}, {kBsdSentAcks, {721}},
        {kBsdSentProbes, {722}}, {kBsdSentUrgent, {723}}, {kBsdSentWinUpdates, {724}},
        {kBsdSentControls, {725}}, {kBsdRcvdTotal, {726}}, {kBsdRcvdPackets, {727}},
        {kBsdRcvdDataBytes, {728, 735, 737, 739}}, {kBsdRcvdBadSum, {729}}, {kBsdRcvdBadOffset, {730}},
        {kBsdRcvdShort, {731}}, {kBsdDupPackets, {732}}, {kBsdPartDupPackets, {734}},
        {kBsdOutOfOrder, {736}}, {kBsdAfterWindow, {738}}, {kBsdAfterClose, {740}},
        {kBsdRcvdWinProbes, {741}}, {kBsdRcvdWinUpdates, {746}},
        {kBsdIpTotal, {747}}, {kBsdIpSent, {758, 760}}, {kBsdIpForwarded, {758}}, {kBsdIpCantForward, {759}},
    };
    return rows;
}

// HP-UX 11: no connection, error or after-close counters; one duplicate
// count; of IP the total received and the forwarded count; no UDP.
const std::vector<BsdRow> &bsd_hpux11() {
    static const std::vector<BsdRow> rows = {
        {kBsdSentTotal, {1032}}, {kBsdSentPackets, {1034}}, {kBsdSentDataBytes, {1035}},
        {kBsdRexmitPackets, {1033}}, {kBsdSentAcks, {1036}}, {kBsdSentProbes, {1040}}, {kBsdSentUrgent, {1038}},
        {kBsdSentWinUpdates, {1039}}, {kBsdSentControls, {1041}}, {kBsdRcvdTotal, {1031}},
        {kBsdRcvdPackets, {1045}}, {kBsdRcvdDataBytes, {1044, 1047, 1048, 1050, 1052, 1054}},
        {kBsdDupPackets, {1049}}, {kBsdOutOfOrder, {1046}}, {kBsdAfterWindow, {1053}},
        {kBsdRcvdWinProbes, {1055}}, {kBsdRcvdWinUpdates, {1056}},
        {kBsdIpTotal, {1003}}, {kBsdIpSent, {1009}}, {kBsdIpForwarded, {1009}},
    };
    return rows;
}

// AIX: the BSD order without the sent window updates (724 is the control
// count), IP from 754, UDP 789 in and 797 out.
const std::vector<BsdRow> &bsd_aix() {
    static const std::vector<BsdRow> rows = {
        {kBsdConnAttempts, {701}}, {kBsdAccepts, {702}}, {kBsdConnects, {703}}, {kBsdDrops, {704}},
        {kBsdConnDrops, {705}}, {kBsdClosed, {706}}, {kBsdSentTotal, {716}}, {kBsdSentPackets, {717}},
        {kBsdSentDataBytes, {718, 720}}, {kBsdRexmitPackets, {719}}, {kBsdSentAcks, {721}},
        {kBsdSentProbes, {722}}, {kBsdSentUrgent, {723}}, {kBsdSentControls, {724}}, {kBsdRcvdTotal, {725}},
        {kBsdRcvdPackets, {726}}, {kBsdRcvdDataBytes, {727, 734, 736, 738}}, {kBsdRcvdBadSum, {728}},
        {kBsdRcvdBadOffset, {729}}, {kBsdRcvdShort, {730}}, {kBsdDupPackets, {731}}, {kBsdPartDupPackets, {733}},
        {kBsdOutOfOrder, {735}}, {kBsdAfterWindow, {737}}, {kBsdAfterClose, {739}}, {kBsdRcvdWinProbes, {740}},
        {kBsdRcvdWinUpdates, {745}},
        {kBsdIpTotal, {754}}, {kBsdIpSent, {763, 768}}, {kBsdIpForwarded, {763}}, {kBsdIpCantForward, {764}},
        {kBsdIpDelivered, {767}}, {kBsdIpLocalOut, {768}},
        {kBsdUdpIn, {789}}, {kBsdUdpOut, {797}},
    };
    return rows;
}

int bsd_tru64_slot(int field) { return field >= 1101 && field <= 1177 ? field - 1101 : -1; }

// The record's counters of a layout; a counter the layout lacks has none.
class BsdValues {
  public:
    BsdValues(const ZkdCtxNet &net, BsdNetLayout layout) {
        const std::vector<BsdRow> *rows = &bsd_tru64();
        int (*slot_of)(int) = bsd_tru64_slot;
        switch (layout) {
        case BsdNetLayout::Tru64: break;
        case BsdNetLayout::Hpux1020: rows = &bsd_hpux1020(), slot_of = ZkdNetSlotHpux1020; break;
        case BsdNetLayout::Hpux11: rows = &bsd_hpux11(), slot_of = ZkdNetSlotHpux11; break;
        case BsdNetLayout::Aix: rows = &bsd_aix(), slot_of = ZkdNetSlotAix; break;
        }
        for (const BsdRow &row : *rows) {
            double sum = 0;
            for (int field : row.fields)
                if (const int k = slot_of(field); k >= 0 && k < ZKD_NET_SLOTS) sum += net.slots[k];
            value_[row.counter] = sum;
            has_[row.counter] = true;
        }
    }
    bool Has(BsdCounter c) const { return has_[c]; }
    // The counter, 0 when the layout lacks it.
    double operator()(BsdCounter c) const { return value_[c]; }

  private:
    std::array<double, kBsdCounters> value_{};
    std::array<bool, kBsdCounters> has_{};
};

// Stores the counters the layout carries into the key's traces in order;
// a trace of a counter the layout lacks keeps its missing points.
void bsd_put(const GraphRun &run, const char *key, std::initializer_list<std::pair<bool, double>> traces) {
    int k = 0;
    for (const auto &[has, value] : traces) {
        if (has) run.Put(key, k, value);
        ++k;
    }
}

}  // namespace

namespace digraph {

void PutBsdProtocols(const GraphRun &run, const ZkdCtxNet &net, BsdNetLayout layout) {
    const BsdValues v(net, layout);
    auto c = [&v](BsdCounter k) { return std::pair<bool, double>{v.Has(k), v(k)}; };
    bsd_put(run, "TCPPCKTS", {c(kBsdSentTotal), c(kBsdRcvdTotal)});
    bsd_put(run, "TCPKB",
            {{v.Has(kBsdSentDataBytes), v(kBsdSentDataBytes) / 1000},
             {v.Has(kBsdRcvdDataBytes), v(kBsdRcvdDataBytes) / 1000}});
    bsd_put(run, "TCPPCKTSSENT",
            {c(kBsdSentPackets), c(kBsdRexmitPackets), c(kBsdSentAcks), c(kBsdSentUrgent), c(kBsdSentProbes),
             c(kBsdSentWinUpdates), c(kBsdSentControls)});
    // Received: eleven counters, then the ACK-only packets, what they leave
    // of the total.
    const BsdCounter received[] = {kBsdRcvdPackets,   kBsdDupPackets,    kBsdPartDupPackets, kBsdOutOfOrder,
                                   kBsdAfterWindow,   kBsdRcvdWinProbes, kBsdRcvdWinUpdates, kBsdAfterClose,
                                   kBsdRcvdBadSum,    kBsdRcvdBadOffset, kBsdRcvdShort};
    double counted = 0;
    int k = 0;
    for (BsdCounter r : received) {
        if (v.Has(r)) run.Put("TCPPCKTSRCVD", k, v(r));
        counted += v(r);
        ++k;
    }
    if (v.Has(kBsdRcvdTotal)) run.Put("TCPPCKTSRCVD", k, v(kBsdRcvdTotal) - counted);
    if (v.Has(kBsdConnAttempts)) {
        const double unsuccessful = v(kBsdConnAttempts) + v(kBsdAccepts) - v(kBsdConnects);
        run.PutAll("TCPCONNESTBD", {unsuccessful, v(kBsdConnAttempts) - unsuccessful, v(kBsdAccepts)});
        run.PutAll("TCPCONNESTBD#2", {v(kBsdDrops), v(kBsdConnDrops), v(kBsdClosed) - v(kBsdDrops)});
    }
    bsd_put(run, "IPPCKTS", {c(kBsdIpSent), c(kBsdIpTotal)});
    // Where the layout has no count of its own packets, the sent count is
    // all there is.
    if (v.Has(kBsdIpLocalOut)) bsd_put(run, "IPPCKTSSENT", {c(kBsdIpLocalOut), c(kBsdIpForwarded)});
    else bsd_put(run, "IPPCKTSSENT", {c(kBsdIpSent)});
    const double not_consumed = v(kBsdIpTotal) - v(kBsdIpCantForward) - v(kBsdIpForwarded) - v(kBsdIpDelivered);
    bsd_put(run, "IPPCKTSRCVD",
            {{v.Has(kBsdIpTotal), not_consumed}, c(kBsdIpCantForward), c(kBsdIpForwarded), c(kBsdIpDelivered)});
    bsd_put(run, "UDPPCKTS", {c(kBsdUdpOut), c(kBsdUdpIn)});
}

}  // namespace digraph
