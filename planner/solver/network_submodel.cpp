// The network submodel: a stream of messages from one node to another split
// into request and reply packets and charged at every centre its route
// crosses (the source adapter, each net, each bridge/router, the
// destination adapter). Routes are found once per topology and cached on
// the source node's adapter: over a common LAN, else through bridges and
// routers by a bounded depth-first search over their adjacency.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "cs_model_input.h"
#include "lib_codes.h"
#include "lib_memory.h"

// Spreads one message stream over the queueing centres between two nodes. CsModelNetwork is the
// entry: it looks for routes cached on the source's LAN adapters, makes them when there are none,
// and hands over to CsChargeNetworkRoute, which picks one route and walks it. The matrix serves
// the router search: cell (a, b), from 1 up, is the position of a net joining routers a and b, row
// 0 holds each router's predecessor on the path, column 0 marks routers already tried, and (0, 0)
// says the adjacency is built. The adjacency has to be filled before CsBuildBrouterRoute searches
// it.
std::vector<std::vector<int>> matrix;

namespace {

inline constexpr int NET_STEP_LIMIT = 1000;
inline constexpr int NET_SCS = 1;

// ceiling as the packet models count: the integer part, plus 1 when x is
// above it.
double net_ceiling(double x) {
    const double n = std::trunc(x);
    return x > n ? n + 1.0 : n;
}

// Payload of a net type for packet counts and for packet sizes; 0 for none.
double net_count_payload(int type) {
    switch (type) {
    case LIB_NET_ETHERNET: return 1.498;
    case LIB_NET_FDDI: return 4.478;
    case LIB_NET_CI: case LIB_NET_DSSI: case LIB_NET_SCSI: case LIB_NET_TOKENRING:
    case LIB_NET_MC: case LIB_NET_GSMI: case LIB_NET_FC: return 4.976;
    default: return 0.0;
    }
}
double net_size_payload(int type) {
    const double m = net_count_payload(type);
    // The exact comparison holds because net_count_payload returns this same literal; the other
    // payloads serve both counts and sizes unchanged.
    return m == 4.976 ? 4.979 : m;
}

struct NetProtocol {
    double count_payload;   // 0: the message size itself
    double size_payload;    // 0: the message size itself
    double header;
    bool less_header;       // divisor P - H, else P
    double reply_size;      // 0: no reply packets
};

// SCS (code 1) also lands in the default row, so callers must test for NET_SCS before they use
// this table. Code 5 has the figures of code 4 but no replies.
NetProtocol net_protocol(int code) {
    switch (code) {
    case 2: return {0.548, 0.576, 0.028, true, 0.011};
    case 3: return {0.45, 0.512, 0.062, true, 0.011};
    case 4: return {65.495, 65.495, 0.04, true, 0.02};
    case 5: return {65.495, 65.495, 0.04, true, 0.0};
    case 6: return {1.498, 1.498, 0.0, false, 0.0};
    case 9: return {0.534, 0.534, 0.032, false, 0.032};
    case 10: return {0.534, 0.0, 0.0, false, 0.0};
    case 11: case 12: return {0.582, 0.0, 0.0, false, 0.0};
    default: return {0.0, 0.0, 0.0, false, 0.0};   // OTHER, SPANNING, SROUTE, ALL and unknown codes
    }
}

double net_packets(double S, double V, int protocol, int net_type) {
    const double m = net_count_payload(net_type);
    const NetProtocol p = net_protocol(protocol);
    // The net's own payload wins over the protocol's, and without either a message is one packet.
    // On Ethernet S = 3 gives 3 / 1.498 = 2.003, so 3 packets a message, and V = 10 gives 30.
    const double P = m > 0.0 ? m : (p.count_payload > 0.0 ? p.count_payload : S);
    return P > 0.0 ? V * net_ceiling(S / P) : 0.0;
}

// SCS data packets per message and packets per message.
void net_scs_packets(double S, double payload, double *k, double *total) {
    const double blocks = net_ceiling(S / 0.512);
    // A payload below 4.9, or none at all, packs 2.5 blocks into a packet, a larger one a single
    // block. On Ethernet S = 16 makes 32 blocks and k = 13; being above 8 it adds ceiling(1.2501)
    // = 2 and the fixed 2, so total is 17. The 0.0001 pushes exact multiples of 4 up by one: k =
    // 12 adds 2, not 1.
    const double d = (payload > 0.0 ? payload : 1.498) < 4.9 ? 2.5 : 1.0;
    *k = net_ceiling(blocks / d);
    *total = *k > 8.0 ? *k + net_ceiling((*k - 8.0) / 4.0 + 0.0001) + 2.0 : *k + 2.0;
}

bool net_is_lan(int type) {
    return type == LIB_NET_FDDI || type == LIB_NET_ETHERNET || type == LIB_NET_TOKENRING || type == LIB_NET_POINT ||
           type == LIB_NET_FC;
}

CsAdapter *net_adapter_of(const CsNodeAdapter *entry) {
    return entry ? static_cast<CsAdapter *>(entry->link) : nullptr;
}
CsNet *net_net_of(const CsAdapter *adapter) { return adapter ? static_cast<CsNet *>(adapter->attach) : nullptr; }
int net_type_of(const CsNet *net) { return net && net->Net() ? net->Net()->net_type : 0; }

// A node's adapter entries whose adapter sits on a LAN net.
std::vector<CsNodeAdapter *> net_lan_entries(CsNode *node) {
    // Entries without an adapter or a net have type 0 and drop out here, so callers can follow
    // entry, adapter and net without null checks.
    std::vector<CsNodeAdapter *> out;
    for (CsNodeAdapter *e = node ? node->adapters : nullptr; e; e = e->Next())
        if (net_is_lan(net_type_of(net_net_of(net_adapter_of(e))))) out.push_back(e);
    return out;
}

CsNetRoute *net_add_route(CsAdapter *adapter, const char *destination, int hops) {
    auto *route = static_cast<CsNetRoute *>(LibAllocStorage(&adapter->routes, NET_CELL_RECORD, 0, 0));
    const std::size_t length = std::strlen(destination);
    route->name = static_cast<char *>(LibValloc(length + 1));
    // The copy leaves out the final null, so the name is terminated only if LibValloc returns
    // zeroed storage. Names must end properly because net_route_to compares them with strcmp.
    std::memcpy(route->name, destination, length);
    route->own_name = 1;
    route->device_code = CS_ROUTE_KIND;
    route->number = hops;
    return route;
}

// Elements must be added in travel order, source side first: charging reads the connections from
// front to back and takes the neighbours in that list as the hops before and after.
void net_path_add(CsNetRoute *route, LibStorageRecord *element) {
    SPNConnect(route, &route->connections, element, nullptr);
}

// Routes are matched by destination name, not by node pointer; a null name on either side never
// matches.
bool net_route_to(const CsNetRoute *route, const CsNode *b) {
    return route->name && b->name && std::strcmp(route->name, b->name) == 0;
}

void net_size_matrix() {
    const std::size_t want = static_cast<std::size_t>(std::max(max_brouters, 0)) + 1;
    // Only growth reallocates, and it zeroes everything, the built mark at (0, 0) included, so the
    // adjacency is then worked out again. The extra row and column make room for index 0, as
    // routers count from 1.
    if (matrix.size() < want) matrix.assign(want, std::vector<int>(want, 0));
}

int &net_m(int row, int col) { return matrix[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)]; }

template <typename T>
T *net_at(T *first, int position) {
    return static_cast<T *>(LibFindRecord(first, LIB_FIND_POSITION, position));
}

struct NetTables {
    CsTable<double> &services, &visits, &serial;
    int m;
    CsCells at(int c) const {
        // Centres and classes count from 1. An index outside the tables gives empty cells instead
        // of a reference past their end.
        if (c < 1 || c >= visits.rows() || c >= services.rows() || c >= serial.rows() || m < 1 || m >= visits.cols())
            return {};
        return CsCells{&services[c][m], &visits[c][m], &serial[c][m]};
    }
};

// What a path element is, by the list chain that holds it (an adapter's
// device code is its net's type, not a kind of its own).
enum class NetElement { None, Net, Brouter, Adapter };

NetElement net_element_kind(const CsScenarioList *list, const LibStorageRecord *e) {
    if (!e) return NetElement::None;
    if (CsPositionOf(list->nets, e)) return NetElement::Net;
    if (CsPositionOf(list->brouters, e)) return NetElement::Brouter;
    if (CsPositionOf(list->adapters, e)) return NetElement::Adapter;
    return NetElement::None;
}

// Route cost: the speeds of its nets and the bandwidths of its adapters.
void net_route_cost(const CsScenarioList *list, const CsNetRoute *route, double *cost, int *types) {
    *cost = 0.0;
    *types = 0;
    // Higher is better here: speeds and bandwidths add up, and the caller prefers the larger sum.
    // A net without a stated speed gets a default by type, such as 12.5 for Ethernet, while an
    // unlisted type takes off 1000 so that its route loses to others of equal hops.
    for (const SpnCell *c = route->connections; c; c = c->next) {
        const auto *e = static_cast<const CsDeviceRecord *>(c->peer);
        const NetElement kind = net_element_kind(list, e);
        if (kind == NetElement::Net && e->Net()) {
            const double speed = e->Net()->speed;
            if (speed > 0.0) {
                *cost += speed;
            } else {
                switch (e->Net()->net_type) {
                case LIB_NET_ETHERNET:
                case LIB_NET_FDDI: *cost += 12.5; break;
                case LIB_NET_FC: *cost += 100.0; break;
                case LIB_NET_TOKENRING: *cost += 0.5; break;
                default: *cost -= 1000.0; break;
                }
            }
        } else if (kind == NetElement::Adapter && e->Adapter()) {
            const int type = e->Adapter()->adapter_type;
            if (dec_ni_adapter && type >= 0 && type <= no_dec_ni) *cost += dec_ni_adapter[type].bandwidth;
        } else if (kind == NetElement::Brouter && e->Brouter()) {
            *types += e->Brouter()->brouter_type;
        }
    }
}

// Charges an adapter entry with the request stream (read share r) and the
// reply stream (1 - r), or the whole stream once on SCSI and FC.
void net_charge_adapter(CsNodeAdapter *entry, CsCells cells, int direction, double V, double S, double pk, double ps,
                        double rpk, double rps, double Y, double r) {
    const int t = net_type_of(net_net_of(net_adapter_of(entry)));
    // On these nets the message is not split, so V and S go in directly and the packet figures are
    // left unused. Elsewhere requests carry r and replies 1 - r, for example 0.3 and 0.7.
    if (t == LIB_NET_SCSI || t == LIB_NET_FC) {
        CsModelAdapter(entry, V, S, Y, cells, direction, r);
        return;
    }
    CsModelAdapter(entry, pk, ps, Y, cells, direction, r);
    CsModelAdapter(entry, rpk, rps, Y, cells, direction, 1.0 - r);
}

}  // namespace

double getNetVzt(double S, double V, int protocol, double E, double /*disk*/, int net_type) {
    if (protocol == NET_SCS) {
        double k = 0.0, total = 0.0;
        net_scs_packets(S, net_count_payload(net_type), &k, &total);
        // E counts extra packets on top of those the messages need; it plays a part only under
        // SCS.
        return V * total + E;
    }
    return net_packets(S, V, protocol, net_type);
}

double getrNetVzt(double S, double V, int protocol, double /*E*/, double /*disk*/, int net_type) {
    // Replies match the request packets one for one, so a protocol with a reply size has the same
    // count both ways. SCS returns 0 here because its total already covers all its packets.
    if (protocol == NET_SCS || net_protocol(protocol).reply_size <= 0.0) return 0.0;
    return net_packets(S, V, protocol, net_type);
}

double getAvePktSize(double S, double V, int protocol, double E, double /*disk*/, int net_type) {
    const double m = net_size_payload(net_type);
    if (protocol == NET_SCS) {
        double k = 0.0, total = 0.0;
        net_scs_packets(S, m, &k, &total);
        double bytes = S + 0.065 * k + 0.089 + 0.085;
        if (k > 8.0) bytes += 0.06 * net_ceiling((total - 8.0) / 4.0 + 0.0001);
        // The average is weighted over the packets of all V messages and the E extra ones, which
        // count 0.112 each.
        const double packets = total * V + E;
        return packets > 0.0 ? (bytes * V + 0.112 * E) / packets : 0.0;
    }
    if (S <= 0.0) return 0.0;
    const NetProtocol p = net_protocol(protocol);
    const double P = m > 0.0 ? m : (p.size_payload > 0.0 ? p.size_payload : S);
    const double H = p.header;
    // With less_header set, the header takes room inside the payload, so fewer data fit in a
    // packet.
    const double divisor = p.less_header ? P - H : P;
    if (divisor <= 0.0) return 0.0;
    const double q = S / divisor;
    const double n = std::trunc(q);
    const double c = q > n ? 1.0 : 0.0;
    // Mean of n full packets and one partial packet, if any. Protocol 2 on Ethernet with S = 3 has
    // divisor 1.498 - 0.028 = 1.47 and q = 2.041, so n = 2 and last = 0.041 * 1.498 + 0.028 =
    // 0.089; the mean is (2 * 1.526 + 0.089) / 3, about 1.047.
    const double last = c > 0.0 ? (q - n) * P + H : 0.0;
    return n + c > 0.0 ? ((P + H) * n + last * c) / (n + c) : 0.0;
}

double getrAvePktSize(double /*S*/, double /*V*/, int protocol, double /*E*/, double /*disk*/, int /*net_type*/) {
    return protocol == NET_SCS ? 0.0 : net_protocol(protocol).reply_size;
}

void CsDropNetRoutes(CsScenarioList *list) {
    if (!list) return;
    // Each pass walks to the end of the chain and deletes the last route, until the adapter has
    // none. With the cache empty, the next CsModelNetwork call for a pair searches again.
    for (CsAdapter *adapter = list->adapters; adapter; adapter = adapter->Next())
        while (LibStorageRecord *route = adapter->routes) {
            while (route->next) route = route->next;
            LibDeleteItem(&adapter->routes, route, NET_CELL_RECORD, 1);
        }
}

int CsBuildBrouterMatrix(CsScenarioList *list) {
    net_size_matrix();
    int a = 0;
    for (CsBrouter *ba = list->brouters; ba && a < max_brouters; ba = ba->Next()) {
        ++a;
        int b = a;
        for (CsBrouter *bb = ba->Next(); bb && b < max_brouters; bb = bb->Next()) {
            ++b;
            int k = 0;
            for (CsNet *net = list->nets; net && k < max_clu_net; net = net->Next()) {
                ++k;
                if (SPNIsConnected(ba, ba->connections, net, net->connections) &&
                    SPNIsConnected(bb, bb->connections, net, net->connections)) {
                    // The first net in list order that both routers share is kept, in both
                    // directions; pairs without one stay 0. Routers and nets beyond max_brouters
                    // and max_clu_net are not looked at.
                    net_m(a, b) = net_m(b, a) = k;
                    break;
                }
            }
        }
    }
    // CsModelNetwork stores this 1 in cell (0, 0) as the mark that the adjacency is built.
    return 1;
}

// Returns 1 when the destination net is reached, 0 for a dead end and 99 when the step limit is
// hit. The start router is passed as its own predecessor, so cur == prev identifies it. With
// router 1 on nets 1 and 2, router 2 on nets 2 and 3, and a search from net 1 to net 3, router 1
// steps over net 2 to router 2, which finds net 3 and sets (0, 2) = 1.
int CsFindBrouterPath(CsScenarioList *list, int cur, int prev, int source_net, int dest_net, int last, int steps) {
    net_size_matrix();
    CsBrouter *brouter = net_at(list->brouters, cur);
    if (!brouter || cur < 1 || cur > max_brouters) return 0;
    for (const SpnCell *c = brouter->connections; c; c = c->next) {
        const int number = CsPositionOf(list->nets, c->peer);
        if (!number) continue;
        // A later router that touches the source net again is a detour, so it is marked dead; the
        // start router is exempt because it has to sit on that net.
        if (number == source_net && cur != prev) {
            net_m(0, cur) = -1;
            return 0;
        }
        if (number == dest_net) {
            net_m(0, cur) = prev;
            return 1;
        }
    }
    for (int i = 1; i <= max_brouters; ++i) {
        // A neighbour qualifies if a net joins it, that net is not the one the path came in by,
        // and it is neither placed on the path, marked dead nor tried before.
        if (net_m(cur, i) < 1 || net_m(cur, i) == last || net_m(0, i) != 0 || i == cur || net_m(i, 0) == -1) continue;
        // steps is passed by value, so it counts the tries along the current branch, not those of
        // the whole search.
        if (++steps >= NET_STEP_LIMIT) return 99;
        net_m(i, 0) = -1;
        if (CsFindBrouterPath(list, i, cur, source_net, dest_net, net_m(cur, i), steps) == 1) {
            net_m(0, i) = cur;
            return 1;
        }
    }
    return 0;
}

int CsBuildBrouterRoute(CsScenarioList *list, CsNode *b, CsNode *a) {
    net_size_matrix();
    // Each pair of LAN adapters gets at most one route: the first router on the source net that
    // leads to the destination net settles it.
    for (CsNodeAdapter *ea : net_lan_entries(a)) {
        CsNet *na = net_net_of(net_adapter_of(ea));
        const int na_number = CsPositionOf(list->nets, na);
        for (CsNodeAdapter *eb : net_lan_entries(b)) {
            CsNet *nb = net_net_of(net_adapter_of(eb));
            const int nb_number = CsPositionOf(list->nets, nb);
            for (const SpnCell *c = na ? na->connections : nullptr; c; c = c->next) {
                const int s = CsPositionOf(list->brouters, c->peer);
                if (s < 1 || s > max_brouters) continue;
                // The scratch row and column are cleared for each start router. The loop begins at
                // 1 so that the built mark in (0, 0) survives.
                for (int i = 1; i <= max_brouters; ++i) net_m(0, i) = net_m(i, 0) = 0;
                net_m(0, s) = s;
                net_m(s, 0) = -1;
                const int r = CsFindBrouterPath(list, s, s, na_number, nb_number, na_number, 0);
                if (r == 99) return 0;
                if (r != 1) continue;
                CsNetRoute *route = net_add_route(net_adapter_of(ea), b->name ? b->name : "", 0);
                net_path_add(route, na);
                net_path_add(route, net_at(list->brouters, s));
                int hops = 0, cur = s;
                // Rebuilds the path forwards: the next router is the one whose predecessor is cur.
                // The start router is its own predecessor, hence the i != cur test, and the guard
                // bounds the walk.
                for (int guard = 0; guard <= max_brouters; ++guard) {
                    int next = 0;
                    for (int i = 1; i <= max_brouters && !next; ++i)
                        if (net_m(0, i) == cur && i != cur) next = i;
                    if (!next) break;
                    net_path_add(route, net_at(list->nets, net_m(next, cur)));
                    net_path_add(route, net_at(list->brouters, next));
                    ++hops;
                    cur = next;
                }
                // hops ends up as the number of routers crossed: 1 for a single router, 2 for the
                // path net, router, net, router, net.
                ++hops;
                net_path_add(route, nb);
                net_path_add(route, net_adapter_of(eb));
                route->number = hops;
                break;
            }
        }
    }
    return 1;
}

void CsChargeNetworkRoute(CsScenarioList *list, CsNode *b, CsNode *a, int m, int protocol, double V, double S,
                          double Y, double E, double disk, CsTable<double> &services, CsTable<double> &visits,
                          CsTable<double> &serial, double r) {
    if (!list || !a || !b) return;
    CsNodeAdapter *source = nullptr;
    CsNetRoute *chosen = nullptr;
    if (CsNet *lan = findLAN(list, b, a, 1))
        if (CsNodeAdapter *entry = LibFindAdapter(a, lan))
            for (LibStorageRecord *rt = net_adapter_of(entry)->routes; rt && !chosen; rt = rt->next)
                if (net_route_to(static_cast<CsNetRoute *>(rt), b)) {
                    chosen = static_cast<CsNetRoute *>(rt);
                    source = entry;
                }
    // Without a route over a common LAN, all cached routes to b compete: fewest hops first, then
    // the highest cost figure, then the lowest sum of router types. Hop counts outside 0 to 99 are
    // passed over.
    if (!chosen) {
        double best_cost = 0.0;
        int best_types = 0;
        for (CsNodeAdapter *entry : net_lan_entries(a))
            for (LibStorageRecord *rt = net_adapter_of(entry)->routes; rt; rt = rt->next) {
                auto *route = static_cast<CsNetRoute *>(rt);
                if (!net_route_to(route, b) || route->number < 0 || route->number > 99) continue;
                double cost = 0.0;
                int types = 0;
                net_route_cost(list, route, &cost, &types);
                const bool better = !chosen || route->number < chosen->number ||
                                    (route->number == chosen->number &&
                                     (cost > best_cost || (cost == best_cost && types < best_types)));
                if (!better) continue;
                chosen = route;
                source = entry;
                best_cost = cost;
                best_types = types;
            }
    }
    if (!chosen) return;

    const NetTables cells{services, visits, serial, m};
    const int t = net_type_of(net_net_of(net_adapter_of(source)));
    const double pk = getNetVzt(S, V, protocol, E, disk, t);
    const double ps = getAvePktSize(S, V, protocol, E, disk, t);
    const double rpk = getrNetVzt(S, V, protocol, E, disk, t);
    const double rps = getrAvePktSize(S, V, protocol, E, disk, t);
    // Messages per packet: V = 10 messages in 30 packets give 1/3. The nets charged with whole
    // messages use 1.0 instead.
    const double g = pk > 0.0 ? V / pk : 0.0;
    net_charge_adapter(source, cells.at(CsCentreAdapter(CsPositionOf(list->adapters, net_adapter_of(source)))), 1, V,
                       S, pk, ps, rpk, rps, Y, r);

    const LibStorageRecord *before = net_adapter_of(source);
    for (const SpnCell *c = chosen->connections; c; c = c->next) {
        auto *e = static_cast<CsDeviceRecord *>(c->peer);
        const auto *after = c->next ? static_cast<const LibStorageRecord *>(c->next->peer) : nullptr;
        const NetElement kind = net_element_kind(list, e);
        if (kind == NetElement::None) continue;
        if (kind == NetElement::Brouter) {
            // A router is charged for requests and replies alike with the numbers of the elements
            // on either side; the first element's predecessor is the source adapter.
            const CsCells at = cells.at(CsCentreBrouter(CsPositionOf(list->brouters, e)));
            const int from = before ? before->number : 0, to = after ? after->number : 0;
            ModelBrouter(e, from, to, pk, ps, Y, 0.0, at);
            ModelBrouter(e, from, to, rpk, rps, Y, 0.0, at);
        } else if (kind == NetElement::Net) {
            const int k = CsPositionOf(list->nets, e);
            const CsCells first = cells.at(CsCentreNetFirst(k)), second = cells.at(CsCentreNetSecond(k));
            const CsCells delay = cells.at(CsCentreNetDelay(k));
            const int type = net_type_of(e);
            if (type == LIB_NET_POINT) {
                const std::string x = before && before->name ? before->name : "";
                const std::string y = after && after->name ? after->name : "";
                // A point-to-point net has a centre for each direction, and the order of the
                // neighbours' names decides which is which. From "A" to "B" requests use the first
                // and replies the second; from "B" to "A" it is the reverse, so everything flowing
                // from A to B meets at the same centre.
                const bool swapped = x > y;
                CsModelBus(e, pk, ps, Y, g, swapped ? second : first, delay);
                CsModelBus(e, rpk, rps, Y, g, swapped ? first : second, delay);
            } else if (type == LIB_NET_SCSI || type == LIB_NET_FC) {
                CsModelBus(e, V, S, Y, 1.0, first, delay);
            } else {
                CsModelBus(e, pk, ps, Y, g, first, delay);
                CsModelBus(e, rpk, rps, Y, g, first, delay);
            }
        } else if (kind == NetElement::Adapter) {
            // The destination's adapter, as the far end; when the route's
            // adapter is none of the destination's, its last LAN adapter.
            const std::vector<CsNodeAdapter *> lan = net_lan_entries(b);
            // Adapters are matched by number, and the first match wins.
            CsNodeAdapter *far = nullptr;
            for (CsNodeAdapter *entry : lan)
                if (!far && net_adapter_of(entry) && net_adapter_of(entry)->number == e->number) far = entry;
            if (!far && !lan.empty()) far = lan.back();
            if (far)
                net_charge_adapter(far, cells.at(CsCentreAdapter(CsPositionOf(list->adapters, net_adapter_of(far)))),
                                   0, V, S, pk, ps, rpk, rps, Y, r);
        }
        before = e;
    }
}

void CsModelNetwork(CsScenarioList *list, CsNode *a, CsNode *b, int m, int protocol, double V, double S, double Y,
                    double E, double disk, CsTable<double> &services, CsTable<double> &visits,
                    CsTable<double> &serial, double r) {
    if (!list || !a || !b || V * S <= 0.0) return;
    net_size_matrix();
    int cached = 0;
    for (CsNodeAdapter *entry : net_lan_entries(a))
        for (LibStorageRecord *rt = net_adapter_of(entry)->routes; rt; rt = rt->next)
            cached += net_route_to(static_cast<CsNetRoute *>(rt), b) ? 1 : 0;
    // One cached route from any LAN adapter of a is enough to skip the search.
    if (!cached) {
        if (CsNet *lan = findLAN(list, b, a, 1)) {
            for (CsNodeAdapter *ea : net_lan_entries(a)) {
                CsAdapter *aa = net_adapter_of(ea);
                for (CsNodeAdapter *eb : net_lan_entries(b)) {
                    CsAdapter *ab = net_adapter_of(eb);
                    if (net_net_of(aa)->number != net_net_of(ab)->number) continue;
                    CsNetRoute *there = net_add_route(aa, b->name ? b->name : "", 1);
                    net_path_add(there, lan);
                    net_path_add(there, ab);
                    // The way back is cached at the same time, so later traffic from b to a finds
                    // its route without a search.
                    CsNetRoute *back = net_add_route(ab, a->name ? a->name : "", 1);
                    net_path_add(back, lan);
                    net_path_add(back, aa);
                }
            }
        } else {
            // The adjacency is built on first need only; pairs that share a LAN never ask for it.
            if (net_m(0, 0) == 0) net_m(0, 0) = CsBuildBrouterMatrix(list);
            // A search stopped by the step limit leaves the stream uncharged. Finding no route is
            // no failure here: charging then runs, finds nothing to choose and returns.
            if (!CsBuildBrouterRoute(list, b, a)) return;
        }
    }
    CsChargeNetworkRoute(list, b, a, m, protocol, V, S, Y, E, disk, services, visits, serial, r);
}
