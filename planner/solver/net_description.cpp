// The network description file: nets, bridges/routers and their
// connections, adapters and the network traffic of classes, read into the
// current scenario list.
//
// A line is a record of fields separated by ':' or '='; its first field says
// what it is (NET, BROUT, ADAP, CONN, WORK, tested as parts of the field in
// that order). The first record must be the version record (VERSION=V1.1).
// A line ending in a backslash continues on the next line: NET and ADAP
// records read on, the continuations of other records are skipped.
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "cs_model_files.h"
#include "cs_model_internal.h"
#include "cs_model_run.h"
#include "di_refdb.h"
#include "lib_codes.h"
#include "lib_message.h"
#include "lib_memory.h"
#include "lib_root.h"
#include "lib_strings.h"
#include "lib_text.h"
#include "lib_textfile.h"

namespace {

constexpr int netfile_line_room = 1024;

// The fields of a line: the runs between ':' and '=' separators, trimmed of
// blanks; empty runs are no fields.
std::vector<std::string> netfile_fields(std::string_view line) {
    std::vector<std::string> fields;
    std::size_t at = 0;
    while (at < line.size()) {
        const std::size_t end = line.find_first_of(":=", at);
        std::string_view field = line.substr(at, end == std::string_view::npos ? line.size() - at : end - at);
        while (!field.empty() && (field.front() == ' ' || field.front() == '\t')) field.remove_prefix(1);
        while (!field.empty() && (field.back() == ' ' || field.back() == '\t')) field.remove_suffix(1);
        if (!field.empty()) fields.emplace_back(field);
        if (end == std::string_view::npos) break;
        at = end + 1;
    }
    return fields;
}

bool netfile_contains(const std::string &text, const char *part) { return text.find(part) != std::string::npos; }

std::string netfile_upper(std::string text) {
    for (char &c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

std::string netfile_lower(std::string text) {
    for (char &c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

double netfile_number(const std::string &text) { return std::strtod(text.c_str(), nullptr); }

// The first field of a line with what follows it: the text after the
// separator that ends the first field.
const char *netfile_rest(const char *line) {
    const char *at = line + std::strspn(line, ":= \t");
    at += std::strcspn(at, ":=");
    return *at ? at + 1 : at;
}

// The first record of a chain whose name contains the text, ignoring case.
template <typename T>
T *netfile_find_part(T *first, const std::string &text) {
    return static_cast<T *>(LibFindRecord(first, LIB_FIND_SUBSTRING, text.c_str()));
}

void netfile_brouter(const std::vector<std::string> &f) {
    // BROUT:<key>:<name>[:TYPE:<type>]:<key>:<model>
    if (f.size() < 3) return;
    const std::string &name = f[2];
    if (netfile_find_part(cur_list->brouters, name)) return;
    auto *brouter = static_cast<CsBrouter *>(
        LibAdd(&cur_list, nullptr, nullptr, nullptr, BROUTER_RECORD, name.c_str(), 0, 0, nullptr));
    if (!brouter || !brouter->Brouter()) return;
    brouter->Brouter()->spare = 8;
    std::size_t at = 3;
    if (at < f.size() && (netfile_contains(f[at], "type") || netfile_contains(f[at], "TYPE"))) at += 3;
    else at += 1;
    const int model = at < f.size() ? LibMapBridgeRouterSwitch(0, nullptr, f[at].c_str()) : 0;
    brouter->Brouter()->brouter_model = model;
    brouter->Brouter()->brouter_type = LibGetBrsType(model);
}

void netfile_connections(const std::vector<std::string> &f) {
    // CONN:<key>:<bridge/router>{:<key>:<net>}
    if (f.size() < 3) return;
    CsBrouter *brouter = netfile_find_part(cur_list->brouters, f[2]);
    if (!brouter) return;
    for (std::size_t i = 4; i < f.size(); i += 2) {
        CsNet *net = netfile_find_part(cur_list->nets, f[i]);
        if (!net || SPNIsConnected(brouter, brouter->connections, net, net->connections)) continue;
        int status = 0;
        ConnectBrouterNet(brouter, net, &status);
    }
}

// What WORK records have stated so far; later records state only changes.
struct NetfileWork {
    std::string source, class_name, destination;
    int protocol = 0;
    double size = 0.0, packets = 0.0;
};

void netfile_add_traffic(CsClass *cls, const NetfileWork &w) {
    auto *entry = static_cast<CsTraffic *>(LibValloc(sizeof(CsTraffic)));
    entry->destination = static_cast<char *>(LibValloc(w.destination.size() + 1));
    std::memcpy(entry->destination, w.destination.c_str(), w.destination.size() + 1);
    entry->protocol = w.protocol;
    entry->size = w.size;
    entry->packets = cls->w.transactions > 0.0 ? w.packets / cls->w.transactions : w.packets;
    CsTraffic **tail = &cls->traffic;
    while (*tail) tail = &(*tail)->next;
    *tail = entry;
}

void netfile_work(const std::vector<std::string> &f, NetfileWork &w) {
    for (std::size_t i = 1; i < f.size(); i += 2) {
        const std::string &key = f[i];
        if (i + 1 >= f.size()) return;   // a key without its value drops the record
        const std::string &value = f[i + 1];
        if (netfile_contains(key, "SOUR")) {
            w.source = netfile_upper(value);
        } else if (netfile_contains(key, "CLAS")) {
            w.class_name = value;
        } else if (netfile_contains(key, "DEST")) {
            w.destination = netfile_upper(value);
        } else if (netfile_contains(key, "PROTO")) {
            std::vector<char> text(value.begin(), value.end());
            text.push_back('\0');
            w.protocol = LibEncodeProtocol(text.data());
        } else if (netfile_contains(key, "SIZ")) {
            w.size = netfile_number(value);
        } else if (netfile_contains(key, "PACK")) {
            w.packets = netfile_number(value);
        } else {
            return;
        }
    }
    int h = 0;
    for (CsNode *node = cur_list->nodes; node && h < nhosts; node = node->Next(), ++h) {
        if (std::strncmp(CsNameOf(node), w.source.c_str(), w.source.size()) != 0) continue;
        int j = 0;
        for (CsClass *cls = node->classes; cls && j < nclass; cls = cls->Next(), ++j)
            if (std::strncmp(CsNameOf(cls), w.class_name.c_str(), w.class_name.size()) == 0)
                netfile_add_traffic(cls, w);
    }
}

// Every adapter with a node and a net gets the node's net entry and its own
// adapter entry.
void netfile_attach_adapters() {
    for (CsAdapter *adapter = cur_list->adapters; adapter; adapter = adapter->Next()) {
        auto *node = static_cast<CsNode *>(adapter->owner);
        auto *net = static_cast<CsNet *>(adapter->attach);
        if (!node || !net || !net->Net()) continue;
        CsNode *owner = node;
        auto *att = static_cast<CsNodeNet *>(LibAdd(&cur_list, &owner, CsHead(&node->nets), nullptr,
                                                    NODE_NET_RECORD, net->name, 0, node->os_type, nullptr));
        if (att && !att->link) att->link = net;
        const bool had = CsFind(node->adapters, adapter->name) != nullptr;
        auto *entry = static_cast<CsNodeAdapter *>(LibAdd(&cur_list, &owner, CsHead(&node->adapters), nullptr,
                                                          NODE_ADAPTER_RECORD, adapter->name, 0, node->os_type,
                                                          nullptr));
        adapter->device_code = net->Net()->net_type;
        if (!entry || had) continue;
        entry->link = adapter;
        entry->owner = node;
        entry->attach = att;
        entry->device_code = net->Net()->net_type;
        switch (net->Net()->net_type) {
        case LIB_NET_ETHERNET:
        case LIB_NET_TOKENRING: ++node->adapter_counts[CS_BUS_NI]; break;
        case LIB_NET_FDDI: ++node->adapter_counts[CS_BUS_FDDI]; break;
        case LIB_NET_FC: ++node->adapter_counts[CS_BUS_FC]; break;
        default: break;
        }
    }
}

// The version record: "vers" in its first field and "v1.1" in the word after
// it. 1 when it is one, else reported: 0.
int netfile_version(const char *line, const std::string &first, const char *path) {
    if (!netfile_contains(netfile_lower(first), "vers")) {
        LibMessage("NOREAD", path);
        return 0;
    }
    std::string_view rest(line);
    const std::size_t start = rest.find(first);
    rest.remove_prefix(start == std::string_view::npos ? rest.size() : start + first.size());
    while (!rest.empty() && (rest.front() == ':' || rest.front() == '=' || rest.front() == ' ' || rest.front() == '\t'))
        rest.remove_prefix(1);
    const std::string word(rest.substr(0, rest.find_first_of(" \t")));
    if (!netfile_contains(netfile_lower(word), "v1.1")) {
        LibMessage("UNKN_BASE_VERS", "v1.1");
        return 0;
    }
    return 1;
}

bool netfile_continued(const char *line) {
    const std::size_t n = std::strlen(line);
    return n > 0 && line[n - 1] == '\\';
}

struct NetfileCloser {
    FILE *file;
    ~NetfileCloser() { std::fclose(file); }
};

}  // namespace

int CmdReadNet(const char *path) {
    if (!path || !*path) return 0;
    if (network_data == 1) {
        LibMessage("ALREADY_HAVE_NET");
        return 0;
    }
    FILE *file = std::fopen(path, "r");
    if (!file) {
        LibMessage("NOOPEN", path);
        return 0;
    }
    NetfileCloser closer{file};
    if (!cur_list || !cur_list->nodes) {
        LibMessage("NO_MERG_READ");
        return 0;
    }

    std::vector<char> line(netfile_line_room, '\0');
    bool version_seen = false;
    NetfileWork work;
    while (LibfGetNewData(file, line.data(), netfile_line_room)) {
        const std::vector<std::string> f = netfile_fields(line.data());
        if (f.empty() || f[0][0] == '!') continue;
        const std::string &type = f[0];
        if (!version_seen) {
            if (!netfile_version(line.data(), type, path)) return 0;
            version_seen = true;
            continue;
        }
        if (netfile_contains(type, "NET")) {
            CsNet *net = nullptr;
            parseNetRecord(netfile_rest(line.data()), &net);
            while (netfile_continued(line.data()) && LibfGetMoreData(file, line.data(), netfile_line_room))
                parseNetRecord(line.data(), &net);
        } else if (netfile_contains(type, "BROUT")) {
            netfile_brouter(f);
        } else if (netfile_contains(type, "ADAP")) {
            CsAdapter *adapter = nullptr;
            parseAdapterRecords(netfile_rest(line.data()), &adapter);
            while (netfile_continued(line.data()) && LibfGetMoreData(file, line.data(), netfile_line_room))
                parseAdapterRecords(line.data(), &adapter);
        } else if (netfile_contains(type, "CONN")) {
            netfile_connections(f);
        } else if (netfile_contains(type, "WORK")) {
            netfile_work(f, work);
        }
    }
    netfile_attach_adapters();
    network_data = 1;
    if (LibGetUI() == LIB_UI_MOTIF) VwDisplayConfiguration(cur_list);
    return 1;
}
