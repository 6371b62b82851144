// Classification: a node's measured processes summed into its class,
// subclass, TOTAL_CLASS and SWAPPER_CLASS records, turned into figures per
// transaction, software servers for server classes, and the CPU time no
// process accounts for.
#include <initializer_list>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "cs_classify.h"
#include "cs_model_internal.h"
#include "lib_memory.h"
#include "lib_message.h"
#include "di_refdb.h"
#include "lib_codes.h"

// Turns the measured processes in cdm_procs into class, subclass and total records. CsClassify
// drives it: it makes or clears the records, sums each process into its class and the total, adds
// software servers, then divides the sums into figures per transaction. That order matters,
// because the division overwrites the sums in place. CsClassifySubClasses fills subclasses from
// the MERG file, and classifyPcClients adds client nodes at the end. CsTransient works on the
// finished figures and hands unexplained CPU time to one class. The functions share global_list,
// cdm_procs and nclass.
int static_classes = 0;

namespace {

// A divisor of zero gives 0, so an average over nothing becomes 0 instead of infinity.
double classify_reciprocal(double x) { return x > 0.0 ? 1.0 / x : 0.0; }

// The per-transaction step shared by class and subclass records.
template <typename R>
void classify_normalize(R *record) {
    // Run this once per set of sums: a second run would divide figures that are already per
    // transaction.
    CsWorkload &w = record->w;
    const double t = w.transactions > 0.0 ? 1.0 / w.transactions : 1.0;
    // Priorities were summed weighted by CPU time, so this must come before cpu_time is scaled.
    // Priority 4 with 10 of CPU and 8 with 30 give (40 + 240) / 40 = 7.
    if (w.cpu_time > 0.0) {
        w.priority /= w.cpu_time;
        w.base_priority /= w.cpu_time;
    }
    // The I/O totals are still whole sums here and serve as divisors. With 200 I/Os, an io_size
    // sum of 800 and 50 transactions, the size becomes 4 and total_io, scaled afterwards, becomes
    // 4 per transaction.
    const double per_io = classify_reciprocal(w.total_io);
    w.read_share *= per_io;
    w.io_size *= per_io;
    w.pf_io_size *= classify_reciprocal(w.total_pf_io);
    record->response_time *= t;
    for (double *figure : {&w.think_time, &w.cpu_time, &w.page_faults, &w.total_io, &w.total_pf_io, &w.locks})
        *figure *= t;
    for (CsNodeDisk *d = record->disks; d; d = d->Next()) {
        CsIoBlock *io = d->Io();
        if (!io) continue;
        // Same order as above, per disk: sizes and read fraction are divided by the visits before
        // the visits are scaled.
        const double per_visit = classify_reciprocal(io->io_visits);
        io->read_fraction *= per_visit;
        io->io_size *= per_visit;
        io->pf_io_size *= classify_reciprocal(io->pf_visits);
        io->io_visits *= t;
        io->pf_visits *= t;
    }
    // Figures without a transaction were left undivided, so they are now declared to belong to
    // one; a record with no figures stays at 0.
    if (w.transactions == 0.0 &&
        (record->response_time != 0.0 || w.think_time != 0.0 || w.cpu_time != 0.0 || w.page_faults != 0.0 ||
         w.total_io != 0.0 || w.total_pf_io != 0.0 || w.locks != 0.0))
        w.transactions = 1.0;
}

void classify_clear_io(CsNodeDisk *first) {
    for (CsNodeDisk *d = first; d; d = d->Next())
        if (CsIoBlock *io = d->Io()) io->io_visits = io->pf_visits = io->io_size = io->pf_io_size = io->read_fraction = 0.0;
}

void classify_make_classes(CsNode *node) {
    CsScenarioList *list = global_list;
    CsNode *total = list->total_node_record;
    int k = 1;
    for (CsClassDef *def = list->class_defs; def && k <= nclass; def = def->Next(), ++k) {
        // LibAdd takes the address of the pointer, so it gets a local copy and `node` stays as it
        // was whatever the call writes there.
        CsNode *owner = node;
        LibAdd(&global_list, &owner, nullptr, nullptr, CLASS_RECORD, def->name, 0, node->os_type, nullptr);
        CsClass *cls = CsFind(node->classes, def->name);
        if (!cls) continue;
        CsEqualizeServers(&cls->servers, node->servers, 1);
        CsEqualizeDisks(&cls->disks, node->disks, 0, 1);
        // The total node's class of the same name gets the servers and disks of this node as well,
        // if there is a total node.
        if (CsClass *tc = total ? CsFind(total->classes, def->name) : nullptr) {
            CsEqualizeServers(&tc->servers, node->servers, 0);
            CsEqualizeDisks(&tc->disks, node->disks, 0, 0);
        }
        for (CsSubclassDef *sdef = list->subclass_defs; sdef; sdef = sdef->Next()) {
            int made = 0;
            auto *sub = static_cast<CsSubclass *>(LibAdd(&global_list, nullptr, nullptr, CsHead(&cls->subclasses),
                                                         SUBCLASS_RECORD, sdef->name, 0, 0, &made));
            // `made` separates a new subclass from one already there; only a new one needs its
            // servers and disks set up.
            if (sub && made) {
                CsEqualizeServers(&sub->servers, cls->servers, 1);
                CsEqualizeDisks(&sub->disks, cls->disks, 0, 1);
            }
        }
    }
    CsSyncAliases(list);
}

// The catch-all is the first definition of type 7 with no load limit and no selection text, where
// null and empty count alike. Failing that, the last definition serves, and 0 means there are
// none.
int classify_catch_all_number(const CsScenarioList *list) {
    const CsClassDef *last = nullptr;
    for (const CsClassDef *def = list->class_defs; def; def = def->Next()) {
        auto empty = [](const char *text) { return !text || !*text; };
        if (def->class_type == 7 && def->load_limit == 0.0 && empty(def->uics) && empty(def->users) &&
            empty(def->accounts) && empty(def->images))
            return def->number;
        last = def;
    }
    return last ? last->number : 0;
}

void classify_add_process(CsClass *cls, const CdmProc &p, double e) {
    CsWorkload &w = cls->w;
    w.user_count += 1.0;
    cls->response_time += p.response_time;
    w.think_time += p.think_time;
    w.cpu_time += p.cpu_time;
    w.page_faults += p.page_faults;
    w.transactions += p.transactions;
    // The share of the interval in which the process was active: 150 out of 600 adds 0.25. `e`
    // must not be 0, which CsClassify ensures.
    w.mpl += p.active_time / e;
    // Weighted by CPU time so that classify_normalize can divide by the CPU sum and get a weighted
    // mean.
    w.priority += p.priority * p.cpu_time;
    w.base_priority += p.base_priority * p.cpu_time;
    w.cache_hits += p.cache_hits;
    w.cache_misses += p.cache_misses;
}

// Must run while transactions are still sums, since a missing count is raised to 1 here and later
// used as the divisor. For node N and class DB the server is named "N$DB"; a subclass Q has the
// entry "N$DB:Q".
void classify_servers(CsNode *node, CsClass *cls) {
    const int type = cls->class_def ? cls->class_def->model_type : 0;
    if (type != 7 && type != 8 && type != 19) return;
    const int code = type == 8 ? 1 : type == 19 ? 3 : 2;
    const std::string name = std::string(node->name) + "$" + cls->name;
    auto make_server = [&] {
        CsNode *owner = node;
        LibStorageRecord *served = cls;
        auto *server = static_cast<CsSserver *>(
            LibAdd(&global_list, &owner, nullptr, &served, SSERVER_RECORD, name.c_str(), 0, 0, nullptr));
        if (server) server->Call()->sserver_type = code;
        // Counted afresh from the list, so a server that is added again cannot inflate the number.
        nsservers = LibCount(global_list->sservers);
    };
    auto make_entry = [&](const std::string &entry_name) {
        CsNode *owner = node;
        auto *entry = static_cast<CsNodeSserver *>(
            LibAdd(&global_list, &owner, nullptr, nullptr, NODE_SSERVER_RECORD, entry_name.c_str(), 0, 0, nullptr));
        if (entry) entry->Call()->sserver_type = code;
    };
    if (!cls->subclasses) {
        // Types 7 and 8 need measured activity, whereas type 19 gets its server even when idle.
        // Once a class has subclasses, each of the three types needs activity.
        if (((type == 7 || type == 8) && cls->w.mpl > 0.0) || type == 19) {
            make_server();
            if (cls->w.transactions <= 0.0) cls->w.transactions = 1.0;
            make_entry(name);
        }
    } else if (cls->w.mpl > 0.0) {
        make_server();
        for (CsSubclass *sub = cls->subclasses; sub; sub = sub->Next()) {
            if (sub->w.transactions <= 0.0) sub->w.transactions = 1.0;
            make_entry(name + ":" + sub->name);
        }
    }
}

}  // namespace

CsNode *CsInitClass(CsNode *node) {
    if (!node) return node;
    // A number past the definitions (a catch-all number that is not a
    // position) is put into the last class like an unassigned one.
    const int defined = global_list ? LibCount(global_list->class_defs) : nclass;
    for (int i = 1; i <= node->node_users && static_cast<std::size_t>(i) < cdm_procs.size(); ++i) {
        int &number = cdm_procs[static_cast<std::size_t>(i)].class_number;
        // With 5 definitions and nclass 5, a stored 9 or -1 becomes 5, while 0 is left alone. The
        // smaller of the two counts keeps the result within both.
        if (number < 0 || number > defined) number = std::min(nclass, defined);
    }
    return node;
}

// Only figures are zeroed; the records and their lists stay linked, so a node can be classified
// again without being rebuilt. Disk entries are cleared when `disks` is not 0.
CsClass *CsReinitClass(CsClass *cls, int disks) {
    if (!cls) return cls;
    CsWorkload &w = cls->w;
    for (double *figure : {&w.user_count, &w.think_time, &w.cpu_time, &w.page_faults, &w.total_io, &w.total_pf_io,
                           &w.transactions, &w.mpl, &w.private_pages, &w.global_pages, &w.working_set, &w.locks,
                           &w.io_size, &w.pf_io_size, &w.read_share, &w.memory_mpl, &w.memory_mpl_2, &w.priority,
                           &w.base_priority})
        *figure = 0.0;
    cls->response_time = 0.0;
    if (disks) classify_clear_io(cls->disks);
    return cls;
}

int normalizeClassFigures(CsClass *cls) {
    if (cls) classify_normalize(cls);
    return 1;
}

int normalizeSubclassFigures(CsSubclass *sub) {
    if (sub) classify_normalize(sub);
    return 1;
}

double userDefinedTransactions(double c, double o, double cpu_total, double io_total) {
    // The largest whole n with n x c below the CPU total and n x o below the
    // I/O total, worked out directly rather than by repeated subtraction.
    double n = -1.0;
    // Subtracting 1 after rounding up keeps n x per strictly below the total: a cost of 2 gives 4
    // for a total of 9 and 3 for a total of 8. If an I/O cost of 5 with a total of 12 allows 2,
    // the smaller bound wins.
    auto bound = [&](double per, double total) {
        if (per <= 0.0) return;
        const double k = total > per ? std::ceil(total / per) - 1.0 : 0.0;
        n = n < 0.0 ? k : std::min(n, k);
    };
    bound(c, cpu_total);
    bound(o, io_total);
    // Covers both no positive cost at all, where n is still -1, and a total too small for one
    // transaction.
    return n >= 1.0 ? n : 1.0;
}

void clearSubclassFigures(CsNode *node) {
    if (!node) return;
    for (CsClass *cls = node->classes; cls; cls = cls->Next())
        for (CsSubclass *sub = cls->subclasses; sub; sub = sub->Next()) {
            sub->w = CsWorkload{};
            sub->cpu_util = sub->rate2 = sub->arrival_rate = sub->response_time = sub->stat5 = 0.0;
            for (CsNodeDisk *d = sub->disks; d; d = d->Next()) {
                std::fill(std::begin(d->stats), std::end(d->stats), 0.0);
                if (CsIoBlock *io = d->Io()) *io = CsIoBlock{};
            }
        }
}

namespace {

// The net the PC clients reach their file server on: the first Ethernet,
// else a new "NI-0" with an adapter of the server on it.
CsNet *pc_client_net(CsNode *server) {
    for (CsNet *net = cur_list->nets; net; net = net->Next())
        if (net->Net() && net->Net()->net_type == LIB_NET_ETHERNET) return net;
    auto *net = static_cast<CsNet *>(LibAdd(&cur_list, nullptr, nullptr, nullptr, NET_RECORD, "NI-0", 0, 0, nullptr));
    if (!net) return nullptr;
    net->Net()->net_type = LIB_NET_ETHERNET;
    LibAddAdapter(server, (std::string(server->name) + "$PCA").c_str(), nullptr, net->name, LIB_NET_ETHERNET);
    return net;
}

// The client node of a Pc_Client definition: the measured node of its name,
// or one made from defaults as a PC on the client net.
CsNode *pc_client_node(CsClassDef *def, CsNode *server, CsNet *net) {
    if (CsNode *node = CsFind(global_list->nodes, def->name)) return node;
    // cur_node is saved and put back, so making a client does not change which node counts as the
    // current one.
    const std::int16_t loading = cur_node;
    CsNode *node = LibExpandNewNode(def->name, nhosts + 1);
    cur_node = loading;
    if (!node) return nullptr;
    std::snprintf(node->os_name, sizeof node->os_name, "%s", "INTNT");
    std::snprintf(node->os_version, sizeof node->os_version, "%s", "v4.0");
    node->group = 1;
    node->os_type = 15;
    node->ncpu = 1;
    // The client gets the server's measuring interval, so its figures span the same time.
    node->elapsed_time = server->elapsed_time;
    // A negative lookup result is stored as 0.
    node->cpu_model = std::max(0, LibGetCpuDbCpuId(15, "Celebris XL 6200"));
    if (net) LibAddAdapter(node, (std::string(node->name) + "$PCA").c_str(), nullptr, net->name, LIB_NET_ETHERNET);
    if (CsNode *total = global_list->total_node_record)
        for (CsClass *cls = total->classes; cls; cls = cls->Next()) CsEqualizeServers(&cls->servers, node->servers, 0);
    return node;
}

}  // namespace

void classifyPcClients(CsNode *node) {
    if (!node || !global_list) return;
    // Without client data the node is left as it is; the message appears only if a class of type
    // 18 really used CPU time.
    if (pwrk_client_count <= 0) {
        for (CsClass *cls = node->classes; cls; cls = cls->Next())
            if (cls->class_def && cls->class_def->class_type == 18 && cls->w.mpl > 0.0 && cls->w.cpu_time > 0.0) {
                LibMessage("UNDEFINED", "*** No pathworks client data in .merg file ***");
                return;
            }
        return;
    }
    CsScenarioList *saved = cur_list;
    // The helpers search and extend cur_list, so it is pointed at global_list for the whole
    // function. An early return added below would have to restore it.
    cur_list = global_list;
    CsNet *net = pc_client_net(node);
    CsClass *server_class = nullptr;
    for (CsClass *cls = node->classes; cls && !server_class; cls = cls->Next())
        if (cls->class_def && cls->class_def->class_type == 18) server_class = cls;
    CsNodeSserver *calls = nullptr;
    for (CsClassDef *def = global_list->class_defs; def; def = def->Next()) {
        if (def->class_type != 17) continue;
        CsNode *client = pc_client_node(def, node, net);
        // Without a file-server class the clients' calls have no server to go to.
        if (!client || !server_class) continue;
        const std::string server_name = std::string(node->name) + "$" + server_class->name;
        for (CsClass *cls = client->classes; cls; cls = cls->Next()) {
            if (!cls->class_def || cls->class_def->class_type != 17) continue;
            // An entry already there is reused, so a second pass does not add the same call twice.
            CsNodeSserver *entry = CsFind(cls->sservers, server_name.c_str());
            if (!entry) {
                CsNode *owner = client;
                entry = static_cast<CsNodeSserver *>(LibAdd(&cur_list, &owner, nullptr, CsHead(&cls->sservers),
                                                            NODE_SSERVER_RECORD, server_name.c_str(), 0, 0, nullptr));
            }
            if (!entry) continue;
            nsservers = LibCount(global_list->sservers);
            entry->Call()->sync_visits = 1.0;
            calls = entry;
        }
    }
    // Runs after the loop over the definitions because the client nodes it looks up may have been
    // made there.
    for (int j = 0; j < pwrk_client_count && static_cast<std::size_t>(j) < pwrk_pc_clients.size(); ++j) {
        const PwrkClient &pc = pwrk_pc_clients[static_cast<std::size_t>(j)];
        if (pc.class_number <= 0) continue;
        // The class number is a position in the server node's class list. The name found there is
        // also the name of the client node, whose own list is then read at the same position.
        auto *named = static_cast<CsClass *>(LibFindRecord(node->classes, LIB_FIND_POSITION, pc.class_number));
        CsNode *client = named ? CsFind(global_list->nodes, named->name) : nullptr;
        auto *cls = client ? static_cast<CsClass *>(LibFindRecord(client->classes, LIB_FIND_POSITION, pc.class_number))
                           : nullptr;
        if (!cls) continue;
        cls->w.user_count += 1.0;
        cls->w.mpl += 1.0;
        client->node_users += 1.0;
        // Allocated for the first client of the class only; later clients add to the same
        // counters.
        if (!cls->client_counters) cls->client_counters = LibValloc(sizeof(long long) * pc.counters.size());
        auto *counters = static_cast<long long *>(cls->client_counters);
        for (std::size_t k = 0; k < pc.counters.size(); ++k) counters[k] += pc.counters[k];
        // Fields 806 to 809 count the client's requests.
        for (int id = 806; id <= 809; ++id)
            cls->w.transactions += static_cast<double>(static_cast<std::uint32_t>(pc.counters[static_cast<std::size_t>(id - 803)]));
    }
    if (calls) {
        calls->Call()->tx_size = static_cast<double>(pwrk_xfer_size) / 512.0;
        calls->Call()->tx_packets = 1.0;
    }
    cur_list = saved;
}

// Returns 0 if the file cannot be read, but 1 both after reading subclasses and when the version
// has none to read here. Subclass figures must be cleared beforehand, as CsClassify does, since
// they are divided at the end.
int CsClassifySubClasses(CsNode *node, const char *merg_path) {
    int major = 0, minor = 0, marker = 0;
    char name[128] = {};
    if (!node || !readVersion(merg_path, &major, &minor, nullptr, name, &marker)) return 0;
    if (major != 5 || marker != 10) return 1;
    std::FILE *file = std::fopen(merg_path, "r");
    if (!file) return 0;
    CsReadMerg(file, 0, 1, node->name);
    std::fclose(file);
    for (CsClass *cls = node->classes; cls; cls = cls->Next())
        for (CsSubclass *sub = cls->subclasses; sub; sub = sub->Next()) normalizeSubclassFigures(sub);
    return 1;
}

int CsClassify(CsNode *node, const char *merg_path) {
    CsScenarioList *list = global_list;
    if (!node || !list) return 0;
    measnode = list->nodes;
    measclass = list->class_defs;
    total_node = list->total_node_record;
    if (!node->swapper_class || !node->total_class) {
        LibMessage("FATBUG", "Classify");
        return 0;
    }
    // The interval is a divisor for each process, so a missing one is replaced by 1.
    if (node->elapsed_time <= 0.0) node->elapsed_time = 1.0;
    const double e = node->elapsed_time;
    const CsCpuNode cpu = CsCpuNodeOf(node);
    const double rating = LibNormalizeCpu(&cpu, 1.0);

    // The first run creates the records; later runs keep them and just zero the figures.
    if (!node->classes) {
        classify_make_classes(node);
    } else {
        int k = 1;
        for (CsClass *cls = node->classes; cls && k <= nclass; cls = cls->Next(), ++k) CsReinitClass(cls, 1);
    }
    CsClass *tc = node->total_class;
    CsSyncAliases(list);
    CsReinitClass(tc, 1);

    const bool have_swapper = swapper_num > 0 && static_cast<std::size_t>(swapper_num) < cdm_procs.size();
    if (have_swapper) {
        CdmProc &s = cdm_procs[static_cast<std::size_t>(swapper_num)];
        // The swapper carries the catch-all number only until the summing loop is over, then goes
        // back to 0. Its figures go to swapper_class, and the loop skips it.
        s.class_number = classify_catch_all_number(list);
        CsClass *sc = node->swapper_class;
        sc->w.cpu_time = 0.0;
        sc->response_time = s.response_time;
        sc->w.think_time = s.think_time;
        sc->w.transactions = s.transactions;
        sc->w.working_set = s.working_set;
        sc->w.private_pages = s.private_pages;
        sc->w.global_pages = s.global_pages;
        sc->w.total_io = s.total_io;
        sc->w.page_faults = s.page_faults;
        sc->w.priority = s.priority;
    }
    if (nworkload > 0) {
        clearSubclassFigures(node);
        if (merg_path) CsClassifySubClasses(node, merg_path);
    }

    int counted = 0;
    const int users = std::min(node->process_count, static_cast<int>(cdm_procs.size()) - 1);
    const bool unix_memory = node->os_type == 2 || node->os_type == 3;
    for (int i = 1; i <= users; ++i) {
        CdmProc &p = cdm_procs[static_cast<std::size_t>(i)];
        // Activity without a transaction counts as one, so that the later division has something
        // to work with. This also changes processes that the next line skips.
        if (p.transactions == 0.0 && (p.response_time != 0.0 || p.cpu_time != 0.0 || p.page_faults != 0.0))
            p.transactions = 1.0;
        if ((have_swapper && i == swapper_num) || p.class_number < 1 || p.class_number > nclass) continue;
        auto *cls = static_cast<CsClass *>(LibFindRecord(node->classes, LIB_FIND_POSITION, p.class_number));
        if (!cls) {
            LibMessage("FATBUG", "Classify");
            return 0;
        }
        ++counted;
        classify_add_process(cls, p, e);
        classify_add_process(tc, p, e);
        const double a = p.active_time / e;
        // Under os_type 2 and 3 each process weighs 1; elsewhere it weighs its active share. With
        // 1000 pages at 0.5 and 400 at 1.0, the sum is 900 and the weight 1.5, which later gives
        // an average of 600.
        if (unix_memory) {
            cls->w.private_pages += p.private_pages;
            cls->w.global_pages += p.global_pages;
            cls->w.working_set += p.working_set;
            cls->w.memory_mpl += 1.0;
            cls->w.memory_mpl_2 += 1.0;
        } else {
            cls->w.private_pages += p.private_pages * a;
            cls->w.global_pages += p.global_pages * a;
            cls->w.working_set += (p.private_pages + p.global_pages) * a;
            cls->w.memory_mpl += a;
            cls->w.memory_mpl_2 += a;
        }
        tc->w.memory_mpl += a;
        tc->w.memory_mpl_2 += a;
        CsNodeDisk *cd = cls->disks;
        CsNodeDisk *td = tc->disks;
        // The two disk lists are walked in step and j indexes the arrays of the process, so the
        // lists must follow the disk order of the node. Only io_count is tested for length; the
        // other arrays must be at least as long.
        for (int j = 1; j <= node->disk_entry_count && cd && td; ++j, cd = cd->Next(), td = td->Next()) {
            const auto at = static_cast<std::size_t>(j);
            if (at >= p.io_count.size()) break;
            const double n = p.io_count[at], m = p.pf_count[at];
            cls->w.total_io += n;
            cls->w.total_pf_io += m;
            // total_io and total_pf_io are left out for the total, because it receives them from
            // the classes further down; adding them here too would count them twice.
            for (CsClass *record : {cls, tc}) {
                record->w.io_size += p.io_size[at] * n;
                record->w.pf_io_size += p.pf_size[at] * m;
                record->w.read_share += p.reads[at];
                // For now this holds a plain count of I/Os, used below as the key for sharing out
                // the lock figure.
                record->w.locks += n + m;
            }
            for (CsNodeDisk *entry : {cd, td}) {
                CsIoBlock *io = entry->Io();
                io->io_visits += n;
                io->pf_visits += m;
                io->io_size += p.io_size[at] * n;
                io->pf_io_size += p.pf_size[at] * m;
                io->read_fraction += p.reads[at];
            }
        }
    }
    // Undoes the temporary catch-all number set before the summing.
    if (have_swapper) cdm_procs[static_cast<std::size_t>(swapper_num)].class_number = 0;

    int k = 1;
    for (CsClass *cls = node->classes; cls && k <= nclass; cls = cls->Next(), ++k) classify_servers(node, cls);

    // Stays 0 on systems other than VMS, so the lock figures of the classes come out as 0 there.
    double lock_figure = 0.0;
    if (CsIsVms(node->os_type) && node->memory_block)
        lock_figure = (node->memory_block[8] + node->memory_block[11] + node->memory_block[10] + node->memory_block[13]) / 2.0;
    k = 1;
    for (CsClass *cls = node->classes; cls && k <= nclass; cls = cls->Next(), ++k) {
        CsClassDef *def = CsFind(list->class_defs, cls->name);
        tc->w.total_io += cls->w.total_io;
        tc->w.total_pf_io += cls->w.total_pf_io;
        if (cls->w.memory_mpl > 0.0) {
            cls->w.private_pages /= cls->w.memory_mpl;
            cls->w.global_pages /= cls->w.memory_mpl;
            cls->w.working_set /= cls->w.memory_mpl;
        } else {
            cls->w.private_pages = cls->w.global_pages = cls->w.working_set = 0.0;
            cls->w.priority = cls->w.base_priority = 0.0;
        }
        // Uses the averages just computed, so the division has to come first. A class averaging
        // 600 pages with an mpl of 1.5 adds 900.
        tc->w.private_pages += cls->w.private_pages * cls->w.mpl;
        tc->w.global_pages += cls->w.global_pages * cls->w.mpl;
        tc->w.working_set += cls->w.working_set * cls->w.mpl;
        if (def && def->class_type == 0) def->class_type = 7;
        if (tc->w.locks > 0.0) {
            if (nworkload > 0)
                for (CsSubclass *sub = cls->subclasses; sub; sub = sub->Next()) {
                    const double t = sub->w.transactions;
                    // Subclass figures are already per transaction, so they are scaled up by t and
                    // back down; a subclass without transactions gets 0.
                    sub->w.locks = t > 0.0 ? sub->w.locks * t * lock_figure / tc->w.locks / t : 0.0;
                }
            // Each class gets its share by I/O: 300 of 1200 I/Os with a lock figure of 80 give 20.
            cls->w.locks = cls->w.locks * lock_figure / tc->w.locks;
        } else {
            cls->w.locks = 0.0;
        }
        const double hits = cls->w.cache_hits + cls->w.cache_misses;
        cls->w.cache_hit_ratio = hits > 0.0 ? cls->w.cache_hits / hits : 0.0;
        if (def && (def->userdef_cpu != 0.0 || def->userdef_io != 0.0)) {
            // Needs the CPU and I/O sums of the whole interval, so it must precede the normalizing
            // call. The rating scales the defined CPU cost for this node first.
            const double t = userDefinedTransactions(def->userdef_cpu * rating, def->userdef_io, cls->w.cpu_time,
                                                     cls->w.total_io);
            char text[1200];
            std::snprintf(text, sizeof text, "Class %s  transaction count changed from %7.0f to %7.0f", cls->name,
                          cls->w.transactions, t);
            LibMessage("UNDEFINED", text);
            cls->w.transactions = t;
        }
        if (cls->subclasses) {
            double sum = 0.0;
            for (CsSubclass *sub = cls->subclasses; sub; sub = sub->Next()) sum += sub->w.transactions;
            // If there are subclasses, their sum replaces the count of the class, even one just
            // derived from a user-defined cost.
            cls->w.transactions = sum;
        }
        normalizeClassFigures(cls);
    }

    double elapsed = 0.0;
    int nodes = 0;
    for (CsNode *n = measnode; n; n = n->Next(), ++nodes) elapsed += n->elapsed_time / 1000.0;
    // A plain mean over the nodes: 600 and 900 give 750. Without nodes it falls to 0 and is then
    // raised to 1.
    clu_ave_elapse = nodes > 0 ? elapsed / nodes * 1000.0 : 0.0;
    if (clu_ave_elapse <= 0.0) clu_ave_elapse = 1.0;
    node->node_users = counted;
    normalizeClassFigures(node->swapper_class);
    if (tc->subclasses) {
        double sum = 0.0;
        for (CsSubclass *sub = tc->subclasses; sub; sub = sub->Next()) sum += sub->w.transactions;
        tc->w.transactions = sum;
    }
    normalizeClassFigures(tc);
    node->node_state = CS_NODE_CHANGED;
    static_classes = nclass;
    classifyPcClients(node);
    CsRecomputeSserverTxns(list);
    return 1;
}

CsNode *CsTransient(CsNode *node) {
    if (!node || !node->classes || !node->total_class) return node;
    const CsCpuNode cpu = CsCpuNodeOf(node);
    CsClass *tc = node->total_class;
    // CPU time used by the node minus the time its processes explain. Multiplying by the
    // transactions undoes the division made by CsClassify, which must have run. If the rating
    // changes nothing, 50% of 1000 on 2 processors is 1000; 0.8 x 1000 explained leaves 200.
    double u = LibNormalizeCpu(&cpu, node->cpu_util / 100.0 * node->elapsed_time) * node->ncpu -
               tc->w.cpu_time * tc->w.transactions;
    // More time explained than measured leaves nothing to hand out.
    if (u < 0.0) return node;
    const bool vms = CsIsVms(node->os_type);
    CsClass *target = nullptr, *mscp = nullptr, *last = nullptr;
    for (CsClass *cls = node->classes; cls; cls = cls->Next()) {
        last = cls;
        const CsClassDef *def = cls->class_def;
        if (!def) continue;
        if (vms) {
            if (def->model_type == 11) {
                mscp = cls;
                continue;
            }
            if (def->model_type == 10 || LibIsCatchallClass(def, node->os_type)) target = cls;
        } else if (LibIsCatchallClass(def, node->os_type)) {
            target = cls;
        }
    }
    if (vms) {
        CsClass *istack = nullptr;
        // On VMS a class of model type 10 takes precedence over a catch-all, wherever the two
        // stand in the list.
        for (CsClass *cls = node->classes; cls; cls = cls->Next())
            if (cls->class_def && cls->class_def->model_type == 10) istack = cls;
        if (istack) target = istack;
    }
    // `last` cannot be null here, because a node without classes has already returned.
    if (!target) target = last;
    if (mscp) {
        CsSubclass *sub = mscp->subclasses;
        while (sub && sub->next) sub = sub->Next();
        (sub ? sub->w.transactions : mscp->w.transactions) = 1.0;
    }
    // Adds the time per transaction, then restores u to the full amount so that the next record
    // can divide by its own count. With u at 200 and 50 transactions, cpu_time grows by 4 and u
    // ends at 200 again.
    auto take = [&](double &transactions, double &cpu_time, double &response, bool add_response) {
        if (u > 0.0 && transactions == 0.0) transactions = 1.0;
        if (transactions > 0.0) u /= transactions;
        cpu_time = std::max(cpu_time + u, 0.0);
        if (add_response) response = std::max(response + u, 0.0);
        if (transactions > 0.0) u *= transactions;
    };
    if (CsSubclass *sub = target->subclasses) {
        while (sub->next) sub = sub->Next();
        // Tested before take(), which sets the count to 1 and would hide that the subclass was
        // idle.
        if (u > 0.0 && sub->w.transactions == 0.0 && !vms) {
            target->w.user_count += 1.0;
            target->w.mpl += 1.0;
            if (target->class_def) target->class_def->user_total += 1.0;
        }
        take(sub->w.transactions, sub->w.cpu_time, sub->response_time, node->os_type != 2 && node->os_type != 3);
    }
    // The class is charged as well as its last subclass, since both records must show the same
    // extra time.
    take(target->w.transactions, target->w.cpu_time, target->response_time, vms);
    const double t = tc->w.transactions;
    // The total is kept per transaction too, so it gets u divided by its own count, or all of u
    // when it has none.
    const double share = t > 0.0 ? u / t : u;
    tc->w.cpu_time += share;
    if (vms) tc->response_time += share;
    return node;
}
