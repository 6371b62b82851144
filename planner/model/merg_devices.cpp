// MERG record builders of the measured devices: adapters and the buses they
// sit on, disk servers, disks with their measured I/O, disk-set membership,
// the device types a user chose, and the end of a node's file.
#include <initializer_list>
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cs_model_internal.h"
#include "di_refdb.h"
#include "lib_codes.h"
#include "lib_memory.h"
#include "lib_message.h"
#include "merg_internal.h"

namespace {

// Turns a node's measured device records into entries of the node and the list records they link
// to. Adapters come first, because servers look for the adapter they hang on and disks then look
// for a server or adapter as their path. A node's entry refers to the node's own attachment or
// server, while the list's record refers to the shared net or server. Device and node names
// gathered on each net let adapters of different nodes be recognised as sharing one bus.
// mergFinishNode runs last, when the disks' bus rates are complete and RAID arrays can be given
// members.
bool devices_unix_like(int os) { return os == 2 || os == 3 || os == 5 || (os >= 8 && os <= 16) || os == 18; }

bool devices_begins(const std::string &text, const char *prefix) { return text.rfind(prefix, 0) == 0; }
bool devices_has(const std::string &text, const char *part) { return text.find(part) != std::string::npos; }

// Goes by the first letters, in upper case only, so "SC" and "SCSI" are the same kind. A text that
// matches nothing gives 0, which the callers treat as an unknown bus.
int devices_bus_kind(const std::string &bus) {
    if (bus.size() >= 4 && bus.compare(0, 4, "GSMI") == 0) return LIB_NET_GSMI;
    const std::string two = bus.substr(0, 2);
    if (two == "CI") return LIB_NET_CI;
    if (two == "NI") return LIB_NET_ETHERNET;
    if (two == "DS") return LIB_NET_DSSI;
    if (two == "FD") return LIB_NET_FDDI;
    if (two == "SC") return LIB_NET_SCSI;
    if (two == "MC") return LIB_NET_MC;
    if (two == "FC") return LIB_NET_FC;
    return 0;
}

// Returns a reference so callers can read and raise the count in place. A kind without a counter
// gets a shared dummy that is reset at each call, so raising it has no lasting effect.
int &devices_counter(CsNode *node, int kind) {
    static int none = 0;
    int counter = 0;
    if (!CsBusKind(kind, &counter)) {
        none = 0;
        return none;
    }
    return node->adapter_counts[counter];
}

std::string devices_text(const char *text) { return text ? text : ""; }

// Grows the text and copies the new part with its terminator; a null text starts out empty. Adding
// "AB+" to "+" asks for 1 + 3 + 1 = 5 bytes. The block may move, so earlier copies of the pointer
// must not be used afterwards.
void devices_append(char **text, const std::string &more) {
    const std::size_t old = *text ? std::strlen(*text) : 0;
    *text = static_cast<char *>(LibVrealloc(*text, old + more.size() + 1, old ? old + 1 : 0));
    std::memcpy(*text + old, more.c_str(), more.size() + 1);
}

// Goes from the node's adapter entry to the list's adapter and on to the shared net, not to the
// node's attachment. A missing step gives null.
CsNet *devices_net_of(const CsDeviceRecord *adapter_entry) {
    const auto *adapter = adapter_entry ? static_cast<const CsAdapter *>(adapter_entry->link) : nullptr;
    return adapter ? static_cast<CsNet *>(adapter->attach) : nullptr;
}

int devices_net_type(const CsNet *net) { return net && net->Net() ? net->Net()->net_type : 0; }

// Serves as the next free number for a new net's name, as the names count from 0.
int devices_nets_of_kind(CsScenarioList *list, int kind) {
    int count = 0;
    for (CsNet *net = list->nets; net; net = net->Next()) count += devices_net_type(net) == kind;
    return count;
}

// The width of 2 pads a short text but does not cut a long one: "CI" with 1 gives "CI-1" and
// "SCSI" with 0 gives "SCSI-0".
std::string devices_bus_name(const char *bus, int number) {
    char name[64];
    std::snprintf(name, sizeof name, "%2s-%d", bus, number);
    return name;
}

// Each kind of bus has its own mapping from code, vendor and product to a model; Ethernet and
// token ring share one, and a kind not listed is mapped as a server.
int devices_map_adapter(int type, int code, const char *vendor, const char *product) {
    switch (type) {
    case LIB_NET_CI: return LibMapCI(code, vendor, product);
    case LIB_NET_DSSI: return LibMapDSSI(code, vendor, product);
    case LIB_NET_FDDI: return LibMapFDDI(code, vendor, product);
    case LIB_NET_ETHERNET:
    case LIB_NET_TOKENRING: return LibMapNI(code, vendor, product);
    case LIB_NET_SCSI: return LibMapSCSI(code, vendor, product);
    case LIB_NET_MC: return LibMapMC(code, vendor, product);
    case LIB_NET_FC: return LibMapFC(code, vendor, product);
    case LIB_NET_GSMI: return LibMapGSMI(code, vendor, product);
    default: return LibMapServer(code, vendor, product);
    }
}

// A node's attachment to a bus of the measured list and its adapter entry.
CsNodeAdapter *devices_adapter_on(CsNode *node, const std::string &adapter, const std::string &net, int type,
                                  int model, long long first_attribute, const std::string &vendor) {
    // Adding the attachment also provides the list's net through its link, which the next lines
    // rely on.
    CsNodeNet *att = CsAddEntry<CsNodeNet>(node, &node->nets, nullptr, NODE_NET_RECORD, net.c_str(), node->os_type,
                                           nullptr);
    auto *list_net = static_cast<CsNet *>(att->link);
    // The first known type stays; a later adapter does not change the kind of a net that has one.
    if (list_net->Net()->net_type == 0) list_net->Net()->net_type = type;
    // Asked before the entry is added, since the settings below are for an adapter's first record
    // only.
    const bool existed = CsFind(node->adapters, adapter.c_str()) != nullptr;
    CsNodeAdapter *entry = CsAddEntry<CsNodeAdapter>(node, &node->adapters, nullptr, NODE_ADAPTER_RECORD,
                                                     adapter.c_str(), node->os_type, nullptr);
    if (!existed) {
        static_cast<CsSmallBlock *>(entry->attributes)->spare = static_cast<int>(first_attribute);
        // The node's entry points at the node's attachment, whereas the list's adapter points at
        // the shared net. devices_net_of and the disk paths depend on this difference.
        entry->attach = att;
        auto *list_adapter = static_cast<CsAdapter *>(entry->link);
        list_adapter->attach = list_net;
        list_adapter->device_code = type;
        list_adapter->Adapter()->adapter_type = model;
        if (!vendor.empty())
            std::snprintf(list_adapter->Adapter()->vendor, sizeof list_adapter->Adapter()->vendor, "%s", vendor.c_str());
    }
    return entry;
}

// Finds the first adapter, or the last if asked, whose net is of one of the types and whose device
// text contains the key; an empty key accepts any net. The types must not include 0: an adapter
// without a net has type 0 and would pass on to the line that reads the net.
CsNodeAdapter *devices_first_adapter(CsNode *node, std::initializer_list<int> types, const std::string &key,
                                     bool last = false) {
    CsNodeAdapter *found = nullptr;
    for (CsNodeAdapter *a = node->adapters; a; a = a->Next()) {
        const CsNet *net = devices_net_of(a);
        if (std::find(types.begin(), types.end(), devices_net_type(net)) == types.end()) continue;
        if (!key.empty() && !devices_has(devices_text(net->Net()->device_text), key.c_str())) continue;
        if (!last) return a;
        found = a;
    }
    return found;
}

}  // namespace

// Names the bus an adapter sits on, joining a bus that another node already described when their
// devices agree, then adds the adapter and records the node and its devices on that net.
int merg_read_adapter(MergBuild &build, const MergRecord &r) {
    CsNode *node = build.node;
    if (!build.new_node) return 0;
    const std::string name = MergText(r, 284);
    if (name == std::string(node->name) + "$") return 1;
    const std::string bus = MergText(r, 286);
    const int kind = devices_bus_kind(bus);
    // Read before this adapter is counted, so it is the adapter's number within the node, starting
    // at 0. The count goes up at the end of the function.
    const int c = devices_counter(node, kind);
    std::vector<std::string> devices;
    // The stated number of devices is limited to the values the record really holds, so the loop
    // cannot read past them.
    const long long listed = std::min<long long>(MergInt(r, 283), MergCount(r, 287));
    for (long long i = 0; i < listed; ++i) {
        std::string device = MergText(r, 287, static_cast<int>(i));
        // Keeps the part before the first "$". A text without one stays whole, because substr
        // takes npos as the full length.
        devices.push_back(device.substr(0, device.find('$')));
    }
    const std::string unknown = "UNKBUS-" + std::to_string(c);
    std::string net;
    // With no nets yet, or no devices to compare, the name alone decides. On a Unix-like node
    // called n1 the first adapter with the bus text "SCSI" gets "n1_SCSI-0", which keeps the bus
    // private to that node. On other systems it gets "SCSI-0", which adapters of other nodes can
    // share by using the same name.
    if (!cur_list->nets || devices.empty()) {
        if (kind == 0)
            net = unknown;
        else if (devices_unix_like(node->os_type))
            net = std::string(node->name) + "_" + (kind == LIB_NET_FC ? "SAN" : devices_bus_name(bus.c_str(), c));
        else
            net = kind == LIB_NET_FC ? "SAN" : devices_bus_name(bus.c_str(), c);
    } else {
        // Node names are stored as "A+B+", without an opening "+", so one is put in front before
        // searching. Looking for "+B+" then finds B but does not mistake AB for it.
        auto attached = [&](const CsNet *candidate) {
            // Built by appending: g++ 12 warns of an overlap in `"+" + string` once inlined.
            std::string names = "+", wanted = "+";
            names += devices_text(candidate->Net()->node_names);
            wanted += node->name;
            wanted += '+';
            return devices_has(names, wanted.c_str());
        };
        const CsNet *found = nullptr;
        // First pass: takes a net of the same kind that does not name this node yet as soon as a
        // device without "{" matches. Skipping nets that name the node keeps two of its adapters
        // from being merged into one bus. The "+" on both sides keeps DKA1 from matching DKA10.
        for (const CsNet *n = cur_list->nets; n && !found; n = n->Next()) {
            if (devices_net_type(n) != kind || attached(n)) continue;
            const std::string text = devices_text(n->Net()->device_text);
            for (std::size_t i = 0; i + 1 < devices.size() && !found; ++i)
                if (!devices_has(devices[i], "{") && devices_has(text, ("+" + devices[i] + "+").c_str())) found = n;
        }
        // Second pass, when the first found nothing: here the devices written with "{" decide, and
        // each of them must be on the net. An adapter without such devices leaves the flag false
        // and matches no net.
        for (const CsNet *n = cur_list->nets; n && !found; n = n->Next()) {
            if (devices_net_type(n) != kind || attached(n)) continue;
            const std::string text = devices_text(n->Net()->device_text);
            bool all = false;
            for (const std::string &d : devices) {
                if (!devices_has(d, "{")) continue;
                all = devices_has(text, ("+" + d + "+").c_str());
                if (!all) break;
            }
            if (all) found = n;
        }
        // A bus nobody has described gets the next number of its kind, so with two CI nets in the
        // list the new one is "CI-2". With old_ver set the number is 0, and such adapters share
        // one name per bus text.
        if (found)
            net = found->name;
        else if (kind == 0)
            net = unknown;
        else
            net = devices_bus_name(bus.c_str(), old_ver ? 0 : devices_nets_of_kind(cur_list, kind));
    }
    // Has to be asked before devices_adapter_on, which creates the net if it is missing.
    const bool net_existed = CsFind(measlist->nets, net.c_str()) != nullptr;
    // A Unix node's adapter records are the analyzer's stand-ins for the
    // controller of its disks, named "53C94" whatever the machine has: the
    // file does not describe the adapter, and a model of it (a 5 MB/s chip)
    // would limit the node below what its disks did. The unknown model
    // costs nothing.
    const int model = devices_unix_like(node->os_type)
                          ? 0
                          : devices_map_adapter(kind, static_cast<int>(MergInt(r, 281)), MergText(r, 289).c_str(),
                                                MergText(r, 285).c_str());
    CsNodeAdapter *entry = devices_adapter_on(node, name, net, kind, model, MergInt(r, 288), MergText(r, 289));
    auto *list_net = static_cast<CsNet *>(static_cast<CsDeviceRecord *>(entry->attach)->link);
    CsNetBlock *block = list_net->Net();
    // A new net's device text opens with "+", so that after "X+" and "Y+" are added it reads
    // "+X+Y+" and each device can be found between two signs.
    if (!net_existed) {
        block->net_type = kind;
        devices_append(&block->device_text, "+");
    }
    devices_append(&block->node_names, std::string(node->name).substr(0, 31) + "+");
    ++block->attached_nodes;
    // A device already in the text is not added again, as several adapters may report the same
    // one.
    for (const std::string &d : devices)
        if (!devices_has(devices_text(block->device_text), ("+" + d + "+").c_str())) devices_append(&block->device_text, d + "+");
    ++devices_counter(node, kind);
    return 1;
}

// Adds the node's disk server, works out what kind of host it is from its model and name, and
// attaches it to the adapter it is reached through. The host kind is read back by merg_read_disk,
// which chooses disk paths by it.
int merg_read_server(MergBuild &build, const MergRecord &r) {
    CsNode *node = build.node;
    const std::string vendor = MergText(r, 307), product = MergText(r, 304);
    const int t = LibMapServer(static_cast<int>(MergInt(r, 302)), vendor.c_str(), product.c_str());
    std::string model = "UNKNOWN";
    // The upper bound is inclusive. Without the table, or with a code outside it, the model stays
    // "UNKNOWN".
    if (dec_disk_server && t >= 0 && t <= no_dec_disk_server) model = dec_disk_server[t].model;
    const bool ldc = product == "LDC";
    std::string name = MergText(r, 305);
    // A server without a name stands for the node itself; merg_read_disk falls back on a server of
    // that name when it finds no other path.
    if (name.empty()) name = node->name;
    CsNodeServer *entry = nullptr;
    const bool existed = CsFind(node->servers, name.c_str()) != nullptr;
    // Only a new node gains server entries. For a node that is already known the server must
    // exist, otherwise the record is passed over.
    if (build.new_node)
        entry = CsAddEntry<CsNodeServer>(node, &node->servers, nullptr, NODE_SERVER_RECORD, name.c_str(),
                                         static_cast<int>(MergInt(r, 301)), nullptr);
    else
        entry = CsFind(node->servers, name.c_str());
    if (!entry) return 1;
    ++node->server_entry_count;
    auto *server = static_cast<CsServer *>(entry->link);
    CsServerBlock *block = server->Server();
    int d = 0;
    if (!existed) {
        // This number is what merg_read_disk searches for to find the server of a disk.
        entry->number = static_cast<int>(MergInt(r, 301));
        entry->owner = node;
        // The first node that brings the server owns the list's record; later nodes leave it as it
        // is.
        if (!server->owner) server->owner = node;
        if (!vendor.empty()) std::snprintf(block->vendor, sizeof block->vendor, "%s", vendor.c_str());
        std::snprintf(block->server_model, sizeof block->server_model, "%s", model.c_str());
        // A model that is also in the disk table gives a positive number, which selects the DSSI
        // case below. An unknown model is not looked up.
        d = devices_begins(model, "UNKNOWN") ? -1 : LibFindDiskInDatabase(model.c_str(), 0);
    }
    // The key is the part of the name after the first "$", between "+" signs as in a net's device
    // text: "N1$PKA" gives "+PKA+".
    const std::size_t dollar = name.find('$');
    const std::string key = "+" + (dollar == std::string::npos ? name : name.substr(dollar + 1)) + "+";
    std::string host;
    CsNodeAdapter *p = nullptr;
    if (d > 0) {
        host = "DSSI";
        // The adapter whose net lists this server is preferred; without one, the node's last DSSI
        // adapter is taken.
        p = devices_first_adapter(node, {LIB_NET_DSSI}, key);
        if (!p) p = devices_first_adapter(node, {LIB_NET_DSSI}, "", true);
    } else if (devices_begins(model, "HS")) {
        host = "HS";
        p = devices_first_adapter(node, {LIB_NET_CI, LIB_NET_DSSI}, key);
        // When no net lists the server, the fallback considers CI adapters only, although the
        // search by key also accepts DSSI.
        if (!p) p = devices_first_adapter(node, {LIB_NET_CI}, "");
    } else if (devices_begins(model, "KD")) {
        host = "KD";
    } else if (ldc) {
        host = "LDC";
        std::string adapter;
        int type = 0;
        // For a local controller the name tells the bus. The "$PK" and "$DR" names lack the unit
        // digit of the adapter, so "N1$PKA" belongs to adapter "N1$PKA0"; the names in the next
        // case already are the adapter's name. A name with none of these parts leaves the type 0
        // and the host "LDC".
        if (devices_has(name, "$PK") || devices_has(name, "$DR")) {
            host = "SCSI", adapter = name + "0", type = LIB_NET_SCSI;
        } else if (devices_has(name, "$xcr") || devices_has(name, "$scsi") || devices_has(name, "$SCSI")) {
            host = "SCSI", adapter = name, type = LIB_NET_SCSI;
        } else if (devices_has(name, "$PG")) {
            host = "FC", adapter = name + "0", type = LIB_NET_FC;
        } else if (devices_has(name, "$PI")) {
            host = "DSSI", adapter = name + "0", type = LIB_NET_DSSI;
        }
        if (type) {
            p = CsFind(node->adapters, adapter.c_str());
            // A controller whose adapter was not recorded gets one made from its name. Its bus is
            // numbered by the nets of that type already measured, so with two SCSI nets it becomes
            // "SCSI-2". FC controllers go to the common "SAN".
            if (!p && build.new_node) {
                const std::string bus = type == LIB_NET_FC ? "SAN"
                                        : (type == LIB_NET_SCSI ? "SCSI-" : "DSSI-") +
                                              std::to_string(devices_nets_of_kind(measlist, type));
                const int code = static_cast<int>(MergInt(r, 302));
                const int adapter_model = type == LIB_NET_SCSI ? LibMapSCSI(code, vendor.c_str(), product.c_str())
                                          : type == LIB_NET_FC ? LibMapFC(code, vendor.c_str(), product.c_str())
                                                               : LibMapDSSI(code, vendor.c_str(), product.c_str());
                p = devices_adapter_on(node, adapter, bus, type, adapter_model, MergInt(r, 301), "");
                static_cast<CsNet *>(static_cast<CsDeviceRecord *>(p->attach)->link)->Net()->net_type = type;
                // An adapter made here is counted like one read from a record, because the node's
                // adapter numbers come from this counter.
                ++devices_counter(node, type);
            }
        }
    } else {
        // What matches none of the cases above is treated as a node serving its own disks, and its
        // model is overwritten to match.
        model = host = "VAX";
        std::snprintf(block->server_model, sizeof block->server_model, "%s", "VAX");
    }
    std::snprintf(block->host_kind, sizeof block->host_kind, "%s", host.c_str());
    // Falls back on the node's first SCSI adapter for servers still without one, such as the "KD"
    // kind, which chooses none above. Node servers are left out because they sit on no disk bus.
    if (!p && model != "VAX" && model != "ALPH") p = devices_first_adapter(node, {LIB_NET_SCSI}, "");
    if (p) {
        // The shared server is attached to the shared net, and the node's entry to the node's own
        // attachment. Without an adapter the entry's attachment is cleared, while the shared
        // server keeps what another node may have given it.
        server->attach = devices_net_of(p);
        entry->attach = p->attach;
    } else {
        entry->attach = nullptr;
    }
    return 1;
}

namespace {

// Reads the kind from the shared server record, whether it is given that record or a node's entry
// for it. Anything that is not a server gives an empty text.
std::string devices_host(const LibStorageRecord *record) {
    const auto *device = static_cast<const CsDeviceRecord *>(record);
    if (!device || device->device_code != CS_DEV_SERVER) return {};
    const auto *server = static_cast<const CsServer *>(device->link ? device->link : device);
    return server->Server() ? server->Server()->host_kind : "";
}

// Changes a node's entry into the list record it links to. A list record is returned as it is, and
// null stays null.
CsDeviceRecord *devices_top(LibStorageRecord *path) {
    auto *device = static_cast<CsDeviceRecord *>(path);
    return device && device->link ? static_cast<CsDeviceRecord *>(device->link) : device;
}

// An adapter qualifies by its bus type or by a part of its name, whichever the first matching
// adapter meets. The answer is the node's attachment, so it can serve directly as a disk entry's
// path.
CsNodeNet *devices_adapter_path(CsNode *node, int type, const char *named) {
    for (CsNodeAdapter *a = node->adapters; a; a = a->Next())
        if (devices_net_type(devices_net_of(a)) == type || devices_has(CsNameOf(a), named))
            return static_cast<CsNodeNet *>(a->attach);
    return nullptr;
}

}  // namespace

// What a disk moved over its bus while busy (Mbit/s: bytes per I/O over the
// time an I/O took), added to its bus when the file gives the bus no speed.
void devices_note_bus_rate(MergBuild &build, const CsNodeDisk *entry, double bytes_per_io, double ms_per_io) {
    const auto *attachment = static_cast<const CsDeviceRecord *>(entry ? entry->attach : nullptr);
    auto *net = attachment ? static_cast<CsNet *>(attachment->link ? attachment->link : nullptr) : nullptr;
    if (!net || !net->Net() || net->Net()->speed > 0.0) return;
    // Bits per microsecond equal Mbit/s: 8192 bytes in 10 ms give 65536 / 10000 = 6.55. A disk
    // with no measured time or size adds 0, which also avoids dividing by zero.
    const double rate = ms_per_io > 0.0 && bytes_per_io > 0.0 ? bytes_per_io * 8.0 / (ms_per_io * 1000.0) : 0.0;
    // Rates of disks on the same net add up here until mergFinishNode compares the sum with the
    // default speed.
    build.disk_bus_rates[net] += rate;
}

// Adds a measured disk to the node, settles the path the node uses and the owner the shared record
// has, then stores the measured I/O. Servers and adapters of the node must have been read before,
// since the paths are looked up among them.
int merg_read_disk(MergBuild &build, const MergRecord &r) {
    CsNode *node = build.node;
    const int os = node->os_type;
    const double e = node->elapsed_time;
    const int model = LibMapDisk(static_cast<int>(MergInt(r, 333)), MergText(r, 350).c_str(), MergText(r, 346).c_str());
    std::string raw = MergText(r, 345);
    std::string name;
    long long set_type = MergInt(r, 335);
    // The device directory is cut off and the node's name put in front, so "/dev/dsk/c0t0d0" on
    // node n1 becomes "n1_c0t0d0". Disks of the same name on two Unix-like nodes therefore stay
    // separate. Other systems keep the name, which lets nodes share a disk's record.
    if (devices_unix_like(os)) {
        if (devices_begins(raw, "/dev/dsk/")) raw = raw.substr(9);
        name = std::string(node->name) + "_" + raw;
    } else {
        name = raw;
        const char *shadows[] = {"$DSA", "$DUS", "$STA", "$DPA"};
        for (int i = 0; i < 4; ++i) {
            const std::size_t at = raw.find(shadows[i]);
            if (at == std::string::npos) continue;
            // Drops what stands before the "$", so a set seen as "N1$DSA5" and "N2$DSA5" becomes
            // one disk, "DSA5".
            name = raw.substr(at + 1);
            // Shadow sets are named within their domain.
            if (!current_domain.empty() && current_domain.rfind("Global", 0) != 0)
                name = current_domain + "$" + name;
            // The position in the table gives the set type, from 1 for "$DSA" to 4 for "$DPA",
            // unless the record states a type.
            if (set_type == 0) set_type = i + 1;
            break;
        }
    }
    // These are asked before the disk is added. One tells whether the measured list knew the disk,
    // which protects the shared settings; the other whether this node did, which protects its
    // path.
    const bool had = CsFind(measlist->disks, name.c_str()) != nullptr;
    const bool existed = CsFind(node->disks, name.c_str()) != nullptr;
    auto *entry = static_cast<CsNodeDisk *>(CsAddEntry(node, &node->disks, nullptr, NODE_DISK_RECORD, name.c_str(),
                                                        static_cast<int>(MergInt(r, 331)), nullptr));
    auto *disk = static_cast<CsDisk *>(entry->link);
    if (!existed) {
        LibStorageRecord *s = LibFindRecord(node->servers, LIB_FIND_NUMBER, static_cast<int>(MergInt(r, 332)));
        // Without a server, or with a plain local controller, the disk's name suggests an adapter
        // of the node instead. If none fits, the server found by number is kept.
        if (!s || devices_begins(devices_host(s), "LDC")) {
            LibStorageRecord *bus = nullptr;
            if (devices_begins(name, "rz") || devices_begins(name, "RZ") || devices_begins(name, "re") ||
                devices_begins(name, "RE") || devices_begins(name, "DK") || devices_has(name, "$DK"))
                bus = devices_adapter_path(node, LIB_NET_SCSI, "$PK");
            else if (devices_begins(name, "DG") || devices_has(name, "$DG"))
                bus = devices_adapter_path(node, LIB_NET_FC, "$PG");
            else if (devices_begins(name, "DR") || devices_has(name, "$DR"))
                bus = devices_adapter_path(node, LIB_NET_SCSI, "$DR");
            if (bus) s = bus;
        }
        // Last resort: the server that carries the node's own name.
        if (!s) s = CsFind(node->servers, node->name);
        entry->owner = s;
        if (s) {
            const std::string path_name = CsNameOf(s);
            const std::string host = devices_host(s);
            // A path named after this node is a direct one and replaces the shared owner. A path
            // through a serving node sets the owner only where there is none, so it does not push
            // aside a better path found earlier.
            if (devices_begins(path_name, (std::string(node->name) + "$").c_str()) ||
                devices_begins(path_name, (std::string(node->name) + "_").c_str())) {
                ++node->disk_counter_a;
                disk->owner = devices_top(s);
            } else if (host == "VAX" || host == "ALPH") {
                ++node->disk_counter_b;
                if (!disk->owner) disk->owner = devices_top(s);
            } else {
                disk->owner = devices_top(s);
            }
        }
    }
    CsDiskBlock *block = disk->Disk();
    const std::string owner_host = devices_host(disk->owner);
    const bool node_served = owner_host == "VAX" || owner_host == "ALPH";
    const std::string path_host = devices_host(entry->owner);
    // The shared settings are filled by the first record of the disk. They are filled again when
    // the disk was known only through a serving node and this node reaches it another way, because
    // the direct view describes the device itself.
    if (!had || (node_served && path_host != "VAX" && path_host != "ALPH")) {
        if (had) disk->owner = devices_top(entry->owner);
        block->disk_type = model;
        const long long channel = MergInt(r, 336);
        // Channels of 9 and above are stored as 0.
        block->channel = channel < 9 ? static_cast<int>(channel) : 0;
        block->diskset_size = static_cast<int>(MergInt(r, 334));
        block->diskset_type = static_cast<int>(set_type);
        const std::string vendor = MergText(r, 350);
        if (!vendor.empty()) std::snprintf(block->vendor, sizeof block->vendor, "%s", vendor.c_str());
        std::string label = MergText(r, 347);
        // Trims blanks and tabs at both ends; a label of blanks alone becomes empty instead of
        // giving substr an invalid start.
        const auto first = label.find_first_not_of(" \t");
        label = first == std::string::npos ? std::string() : label.substr(first, label.find_last_not_of(" \t") - first + 1);
        std::snprintf(block->volume, sizeof block->volume, "%s", label.c_str());
    }
    // A later record may supply set details that the first one lacked, but it does not change a
    // type already known.
    if (block->diskset_type == 0 && set_type != 0) {
        block->diskset_size = static_cast<int>(MergInt(r, 334));
        block->diskset_type = static_cast<int>(set_type);
    }
    // A server that merely stands for a bus controller is replaced by the bus it is attached to,
    // in the shared owner and in the node's path. For the shared owner, models beginning with "HS"
    // are exempt and stay as servers. Once replaced, the owner is no longer a server record, so
    // later rounds leave it alone.
    for (const char *kind : {"DSSI", "SCSI", "FC"}) {
        auto *owner = static_cast<CsDeviceRecord *>(disk->owner);
        if (owner && owner->device_code == CS_DEV_SERVER && devices_host(owner) == kind && owner->attach &&
            !devices_begins(owner->Server()->server_model, "HS"))
            disk->owner = owner->attach;
        auto *path = static_cast<CsDeviceRecord *>(entry->owner);
        if (path && path->device_code == CS_DEV_SERVER && devices_host(path) == kind && path->attach)
            entry->owner = path->attach;
    }
    // An owner that merely carries the node's name says little about the device, so the path this
    // node ended up with takes its place.
    if (disk->owner && CsSameName(disk->owner->name, node->name) && entry->owner)
        disk->owner = devices_top(entry->owner);

    CsIoBlock *io = entry->Io();
    io->io_visits = MergReal(r, 321);
    io->pf_visits = MergReal(r, 322);
    // Unix-like systems give the size per I/O in bytes, the others in 512-byte blocks, and the
    // totals are kept in blocks: 100 visits of 8192 bytes give 1600.
    if (devices_unix_like(os)) {
        io->io_size = MergReal(r, 326) * io->io_visits / 512.0;
        io->pf_io_size = MergReal(r, 327) * io->pf_visits / 512.0;
        io->read_fraction = MergReal(r, 323);
    } else {
        io->io_size = MergReal(r, 326) * io->io_visits;
        io->pf_io_size = MergReal(r, 327) * io->pf_visits;
        // Here field 322, the count already used for pf_visits, is taken out of the reads, and the
        // result is held at 0 so that it cannot go negative.
        io->read_fraction = std::max(MergReal(r, 323) - MergReal(r, 322), 0.0);
    }
    entry->stats[1] = MergReal(r, 324);
    double u = MergReal(r, 325);
    // System 18 reports busy as a percentage, whereas the lines below expect a fraction.
    if (os == 18) u /= 100.0;
    // The elapsed time is in milliseconds. With 6000 visits in 600000 ms the rate is 0.01 per ms,
    // stored as 10 per second; a busy fraction of 0.2 then gives 0.2 / 0.01 = 20 ms per I/O. No
    // elapsed time or no visits give 0 rather than a division by zero.
    const double rate = e > 0.0 ? (io->io_visits + io->pf_visits) / e : 0.0;
    entry->stats[2] = io->io_rate = rate * 1000.0;
    // The shared disk record gets the figure too, so the node read last decides its value.
    io->seek_time = block->io.seek_time = rate > 0.0 ? u / rate : 0.0;
    entry->stats[0] = u * 100.0;
    devices_note_bus_rate(build, entry, MergReal(r, 326) * (devices_unix_like(os) ? 1.0 : 512.0), io->seek_time);

    unsigned long members = 0, level = 0;
    // A RAID array without a size is recognised by its product text: "5 Member RAID 5" gives size
    // 5 and set type 12. The limit on the level keeps it inside the table of seven types.
    // mergFinishNode later creates the members.
    if ((devices_begins(name, "DR") || devices_has(name, "$DR")) && block->diskset_size == 0 &&
        std::sscanf(MergText(r, 346).c_str(), "%lu Member RAID %lu", &members, &level) == 2 && members >= 1 &&
        members <= 19 && level <= 6) {
        static const int set_types[] = {4, 6, 4, 10, 4, 12, 14};
        block->diskset_size = static_cast<int>(members);
        block->diskset_type = set_types[level];
    }
    return 1;
}

// Both disks are given by their position in the node's disk list, so the disks must have been read
// first and their order must not change before this. The answer is 1 when a member was added, and
// 0 for a repeated member, a missing disk or a set naming itself.
int merg_read_diskset(MergBuild &build, const MergRecord &r) {
    CsNode *node = build.node;
    auto *master = static_cast<CsNodeDisk *>(LibFindRecord(node->disks, LIB_FIND_POSITION, static_cast<int>(MergInt(r, 371))));
    auto *member = static_cast<CsNodeDisk *>(LibFindRecord(node->disks, LIB_FIND_POSITION, static_cast<int>(MergInt(r, 372))));
    if (!master || !member || master == member) return 0;
    auto *set = static_cast<CsDisk *>(master->link);
    auto *disk = static_cast<CsDisk *>(member->link);
    int added = 0;
    bool named = false;
    // The set is shared between nodes, so another node may already have named this member; a
    // second cell would count the disk twice.
    for (CsDeviceRecord *cell = CsDiskMembers(set); cell; cell = cell->Next()) named |= cell->link == disk;
    if (!named) {
        CsAppendMemberCell(set, disk);
        added = 1;
    }
    // The set takes its path, owner and channel from the member. This is done for repeated members
    // too, so the last record read decides.
    master->owner = member->owner;
    set->owner = disk->owner;
    set->Disk()->channel = disk->Disk()->channel;
    return added;
}

// Applies a device type the user chose to the record of that name. A name not in the current list
// is passed over, and the answer is still 1.
int merg_read_device_type(MergBuild &build, const MergRecord &r) {
    config_desc_exists = 1;
    CsNode *node = build.node;
    std::string kind = MergText(r, 951);
    for (char &c : kind) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const std::string name = MergText(r, 950), vendor = MergText(r, 953), model = MergText(r, 954);
    if (kind == "cpu") {
        // The old model has to be captured before it is replaced, because the recorded CPU times
        // are rescaled from the old factor to the new one.
        const CsCpuNode before{node->os_type, node->cpu_model};
        double f0 = LibNormalizeCpu(&before, 1.0);
        if (f0 <= 0.0) f0 = 1.0;
        // The code of -1 makes the lookup go by name instead of by table column.
        node->cpu_model = LibGetCpuModel(node->os_version, model.c_str(), -1, node->name, node->os_type);
        const CsCpuNode after{node->os_type, node->cpu_model};
        // With factors of 2 before and 3 after, the ratio is 1.5 and a CPU time of 40 becomes 60.
        // A ratio that is not positive is taken as 1, which leaves the times unchanged rather than
        // wiping them out.
        double ratio = LibNormalizeCpu(&after, 1.0) / f0;
        if (ratio <= 0.0) ratio = 1.0;
        // Process records count from 1. The second test keeps the loop inside the table when fewer
        // records were allocated than the node has processes.
        for (int u = 1; u <= node->process_count && static_cast<std::size_t>(u) < cdm_procs.size(); ++u)
            cdm_procs[static_cast<std::size_t>(u)].cpu_time *= ratio;
    } else if (kind == "disk") {
        if (CsDisk *disk = CsFind(cur_list->disks, name.c_str())) {
            std::snprintf(disk->Disk()->vendor, sizeof disk->Disk()->vendor, "%s", vendor.c_str());
            disk->Disk()->disk_type = LibMapDisk(0, vendor.c_str(), model.c_str());
        }
    } else if (devices_has(kind, "adapter")) {
        if (CsAdapter *adapter = CsFind(cur_list->adapters, name.c_str())) {
            std::snprintf(adapter->Adapter()->vendor, sizeof adapter->Adapter()->vendor, "%s", vendor.c_str());
            const int type = devices_net_type(static_cast<CsNet *>(adapter->attach));
            int counter = 0;
            // The model is looked up only on a bus kind that CsBusKind accepts; otherwise the
            // adapter keeps its type and just the vendor changes. The counter itself is not used.
            if (CsBusKind(type, &counter))
                adapter->Adapter()->adapter_type = devices_map_adapter(type, 0, vendor.c_str(), model.c_str());
        }
    } else if (kind == "server" || kind == "hsc") {
        // "HSC" is what the planner's device form writes for a disk server.
        if (CsServer *server = CsFind(cur_list->servers, name.c_str())) {
            CsServerBlock *block = server->Server();
            std::snprintf(block->vendor, sizeof block->vendor, "%s", vendor.c_str());
            std::snprintf(block->server_model, sizeof block->server_model, "%s", model.c_str());
            // The prefix of the chosen model decides the host kind, and a model that matches none
            // of the prefixes counts as a local controller.
            const char *host = devices_begins(model, "RF") ? "DSSI"
                               : devices_begins(model, "HS") ? "HS"
                               : devices_begins(model, "KD") ? "KD"
                                                              : "LDC";
            std::snprintf(block->host_kind, sizeof block->host_kind, "%s", host);
        }
    }
    return 1;
}

// Closes a node's file: settles bus speeds, reports disk sets without members and builds the
// members of RAID arrays. It has to follow the node's disk records, because both the rates and the
// arrays come from them. Without a node it does nothing.
void mergFinishNode(MergBuild &build) {
    CsNode *node = build.node;
    if (!node) return;
    // A disk bus the file gives no speed is as fast as the type's default,
    // and never slower than its disks were served: what they moved while
    // busy, together.
    for (auto &[net, rate] : build.disk_bus_rates)
        if (net->Net() && net->Net()->speed <= 0.0)
            net->Net()->speed = std::max(CsDefaultNetSpeed(net->Net()->net_type), rate);
    // The next node has to start from zero, or its disks' rates would be added to those of this
    // one.
    build.disk_bus_rates.clear();
    // Arrays are collected first and expanded afterwards, because adding member disks extends the
    // very list this loop walks.
    std::vector<CsNodeDisk *> arrays;
    for (CsNodeDisk *entry = node->disks; entry; entry = entry->Next()) {
        auto *disk = static_cast<CsDisk *>(entry->link);
        CsDiskBlock *block = disk->Disk();
        // The type says the disk is a set but its size is unknown, so no members can be made here
        // and the user is asked to define them.
        if (block->diskset_type != 0 && block->diskset_size == 0) {
            const std::string text = std::string("*** Define diskset ") + disk->name + " membership before model build ***";
            LibMessage("UNDEFINED", text.c_str());
        }
        const std::string name = CsNameOf(disk);
        // An array that already has members is left out, so one shared by several nodes is not
        // expanded again.
        if (MergVms(node->os_type) && (devices_begins(name, "DR") || devices_has(name, "$DR")) &&
            block->diskset_type != 0 && block->diskset_size > 0 && !CsDiskMembers(disk) && !disk->attach)
            arrays.push_back(entry);
    }
    // RAID arrays of OpenVMS nodes get their member disks.
    for (CsNodeDisk *entry : arrays) {
        auto *array = static_cast<CsDisk *>(entry->link);
        const std::string base = CsNameOf(array);
        for (int i = 0; i < array->Disk()->diskset_size; ++i) {
            // An array X of size 3 gets the disks X-0, X-1 and X-2, whose member cells are
            // numbered 1 to 3.
            const std::string member_name = base + "-" + std::to_string(i);
            auto *member_entry = static_cast<CsNodeDisk *>(
                CsAddEntry(node, &node->disks, nullptr, NODE_DISK_RECORD, member_name.c_str(), node->os_type, nullptr));
            auto *member = static_cast<CsDisk *>(member_entry->link);
            // Members sit on the same path and owner as their array and take over its type,
            // channel and vendor, since the file has no records of their own for them.
            member_entry->owner = entry->owner;
            member->owner = array->owner;
            member->Disk()->disk_type = array->Disk()->disk_type;
            member->Disk()->channel = array->Disk()->channel;
            std::snprintf(member->Disk()->vendor, sizeof member->Disk()->vendor, "%s", array->Disk()->vendor);
            // A member is a plain disk; with a set type of its own it could be taken for another
            // array.
            member->Disk()->diskset_size = member->Disk()->diskset_type = 0;
            CsAppendMemberCell(array, member)->number = i + 1;
        }
    }
}
