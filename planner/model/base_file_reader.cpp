// Reading base model files into a new "MODELED" list, building the per-node
// structure the files do not carry, and the totals.
#include <cctype>
#include <cstring>
#include <unordered_map>

#include "di_refdb.h"
#include "lib_codes.h"
#include "cs_measured.h"
#include "lib_message.h"
#include "model_file_internal.h"

// Builds the "MODELED" scenario list out of one or more base model files. CsReadBase reads and
// checks the files first, then saves the globals a read changes, fills a new list record by
// record, and either puts those globals back after a failure or lets the new list replace the head
// of global_list. The per-node and per-class records are made by createAllLocalStructures, which
// works on cur_list and so needs LibCreateGlobalList to have run. addLocalStats comes last,
// because it sums the finished class records into node, cluster and disk figures.
extern int static_classes;

namespace {

// CPU records' window geometry is left alone once several base files have
// been read together, for as long as the program runs.
bool reader_ignore_cpu_geometry = false;

// The counts and pointers a read changes, kept to put back after a failure.
struct ReaderSaved {
    CsScenarioList *cur_list;
    CsNode *node_ptr;
    std::int16_t cur_node;
    int nhosts, nclass, nworkload, nsservers;
    int max_clu_adapter, max_clu_net, max_clu_server, max_clu_drives, max_brouters, max_clu_disk;
    int dirty_model, network_change, update_graphic, network_data, clu_interconnect;
    double clu_ave_elapse;

    // The values are matched to the fields by position alone. A field added or moved above needs
    // the same change here, since two swapped ints would compile without complaint and Restore
    // would then put each back in the other's place.
    static ReaderSaved Take() {
        return {::cur_list,        ::node_ptr,      ::cur_node,       ::nhosts,         ::nclass,
                ::nworkload,       ::nsservers,     ::max_clu_adapter, ::max_clu_net,   ::max_clu_server,
                ::max_clu_drives,  ::max_brouters,  ::max_clu_disk,    ::dirty_model,   ::network_change,
                ::update_graphic,  ::network_data,  ::clu_interconnect, ::clu_ave_elapse};
    }
    // Puts back counts and pointers but frees nothing, so the caller has to free a half-read list
    // itself. static_classes is not among them because it changes in MfAfterRead, past the last
    // point where a read can fail.
    void Restore() const {
        ::cur_list = cur_list;
        ::node_ptr = node_ptr;
        ::cur_node = cur_node;
        ::nhosts = nhosts;
        ::nclass = nclass;
        ::nworkload = nworkload;
        ::nsservers = nsservers;
        ::max_clu_adapter = max_clu_adapter;
        ::max_clu_net = max_clu_net;
        ::max_clu_server = max_clu_server;
        ::max_clu_drives = max_clu_drives;
        ::max_brouters = max_brouters;
        ::max_clu_disk = max_clu_disk;
        ::dirty_model = dirty_model;
        ::network_change = network_change;
        ::update_graphic = update_graphic;
        ::network_data = network_data;
        ::clu_interconnect = clu_interconnect;
        ::clu_ave_elapse = clu_ave_elapse;
    }
};

bool reader_is_header(const MfRecord &record) {
    std::string keyword = record.keyword;
    for (char &c : keyword) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return keyword == "MODEL";
}

// Takes the version by place: of the header the writer puts out, "MODEL:VERSION=V1.2", the first
// field has to be VERSION and the second V1.1 or V1.2, in upper or lower case. A header with fewer
// than two fields is refused before fields[1] is touched.
bool reader_header(const MfRecord &record) {
    if (!reader_is_header(record) || record.lines.empty()) return false;
    const std::vector<std::string_view> fields = MfFields(record.lines[0]);
    if (fields.size() < 2) return false;
    auto upper = [](std::string_view text) {
        std::string s(text);
        for (char &c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return s;
    };
    const std::string version = upper(fields[1]);
    return upper(fields[0]) == "VERSION" && (version == "V1.1" || version == "V1.2");
}

// Finishes a disk record or entry: shares become means, counts per
// transaction when a divisor is given.
void reader_finish(CsIoBlock *io, double divisor) {
    if (!io) return;
    const double total = io->io_visits + io->pf_visits;
    if (total > 0.0) io->read_fraction /= total;
    if (io->io_visits > 0.0) io->io_size /= io->io_visits;
    if (io->pf_visits > 0.0) io->pf_io_size /= io->pf_visits;
    // The visits are divided last, because the means above need the raw counts. With 40 I/Os, 10
    // page fault I/Os, a read share of 30 and a size sum of 160, the read fraction is 30 / 50 =
    // 0.6 and the mean size 160 / 40 = 4; a divisor of 5 then leaves 8 and 2 visits. A divisor of
    // 0 keeps the counts.
    if (divisor > 0.0) {
        io->io_visits /= divisor;
        io->pf_visits /= divisor;
    }
}

// Populations, rates and transactions are plain sums, while per-transaction figures are weighted
// by the class's arrival rate so that reader_per_transaction can turn them into means. Two classes
// with rates 2 and 3 and CPU times 0.1 and 0.2 add up to 0.2 + 0.6 = 0.8.
void reader_add_class(CsClass *total, const CsClass *cls) {
    if (!total) return;
    const double rate = cls->arrival_rate;
    total->w.user_count += cls->w.user_count;
    total->arrival_rate += rate;
    // A closed class without an ARRIVAL_RATE counts as the model counts it.
    total->w.transactions += CsDefaultTransactions(cls->w.transactions, cls->w.mpl,
                                                   cls->class_def ? cls->class_def->class_type : 0);
    total->w.mpl += cls->w.mpl;
    total->w.memory_mpl += cls->w.memory_mpl;
    total->w.memory_mpl_2 += cls->w.memory_mpl_2;
    total->response_time += cls->response_time * rate;
    total->w.cpu_time += cls->w.cpu_time * rate;
    total->w.locks += cls->w.locks * rate;
    total->w.total_io += cls->w.total_io * rate;
    total->w.total_pf_io += cls->w.total_pf_io * rate;
    total->w.page_faults += cls->w.page_faults * rate;
}

// Divides the weighted sums by the summed rate: 0.8 of CPU time at a rate of 5 becomes 0.16 per
// transaction. It may run once per total, after the last class is added, as a second run would
// divide again. A rate of zero leaves the record as it is.
void reader_per_transaction(CsClass *cls) {
    const double rate = cls->arrival_rate;
    if (rate <= 0.0) return;
    cls->response_time /= rate;
    cls->w.cpu_time /= rate;
    cls->w.locks /= rate;
    cls->w.total_io /= rate;
    cls->w.total_pf_io /= rate;
    cls->w.page_faults /= rate;
}

// Whether the planner holds nodes of measured data (or of anything but
// base files): a base model is read only into a planner that is empty or
// holds a model read from base files, whose place the new one takes.
bool reader_holds_measured() {
    // The search goes through the scenario lists behind the first one too, and a single node of
    // another origin is enough to refuse the read.
    for (CsScenarioList *list = global_list; list; list = list->Next())
        for (CsNode *node = list->nodes; node; node = node->Next())
            if (node->node_origin != 8 && node->node_origin != CS_NODE_EXPANDED) return true;
    return false;
}

}  // namespace

// Until this is called, the flag set by a read of several files also holds for later reads of a
// single file.
void CsResetBaseReader() { reader_ignore_cpu_geometry = false; }

// Relies on nhosts and nclass already holding the counts of the list just read, so it has to
// follow the parsing of the last record.
void MfAfterRead(CsScenarioList *list) {
    dirty_model = 1;
    node_ptr = list->nodes;
    cur_node = static_cast<std::int16_t>(nhosts);
    static_classes = nclass;
    // Members read from DISKSET records are no disks of their own.
    int logical = 0;
    for (CsDisk *d = list->disks; d; d = d->Next())
        if (d->Disk()->diskset_size != -1) ++logical;
    max_clu_disk = list->disk_count = logical;
}

// Clears the global counts, so a caller that may have to go back must save them first. Despite its
// name it leaves global_list alone: the new list becomes cur_list only, and CsReadBase links it in
// once the read has succeeded.
CsScenarioList *LibCreateGlobalList() {
    cur_node = 0;
    nclass = nworkload = nhosts = nsservers = 0;
    max_clu_server = max_clu_disk = max_clu_drives = max_clu_net = max_clu_adapter = max_brouters = 0;
    clu_interconnect = 0;
    clu_ave_elapse = 0.0;
    CsScenarioList *list = nullptr;
    LibAdd(&list, nullptr, nullptr, nullptr, LIST_RECORD, "MODELED", 0, 1, nullptr);
    if (!list) {
        LibMessage("ERROR_FATBUG", "ReadBase: Error Creating Model!");
        return nullptr;
    }
    cur_list = list;
    return list;
}

// Runs several times in one read: before the first WORKLOAD, SSERVER or SERVED_DISK record of a
// file and once more at the end. Steps 2 to 5 therefore look for a record before making one. The
// order counts: servers are reached through the nets of step 3, disks through the servers of step
// 4, and step 6 hands the finished lists on to the classes.
void createAllLocalStructures(int /*code*/, int /*unused*/) {
    CsScenarioList *list = cur_list;
    if (!list) return;
    // 1. A class record of every definition on every node.
    for (CsClassDef *def = list->class_defs; def; def = def->Next()) {
        CsNode *first = list->nodes;
        if (first) LibAdd(&cur_list, &first, nullptr, nullptr, CLASS_RECORD, def->name, 0, 0, nullptr);
    }
    // 2. A subclass record of every subclass definition in every class record.
    for (CsSubclassDef *def = list->subclass_defs; def; def = def->Next()) {
        auto ensure = [def](CsClass *cls) {
            if (!cls) return;
            int made = 0;
            auto *sub = static_cast<CsSubclass *>(
                LibFindAndAllocate(CsHead(&cls->subclasses), def->name, LIB_FIND_NAME, SUBCLASS_RECORD, 0, 0, &made));
            // A subclass record that was there before keeps its fields; only a new one is filled
            // in and tied to its definition and class.
            if (!made) return;
            sub->name = def->name;
            sub->number = def->number;
            sub->subclass_def = def;
            sub->owning_class = cls;
        };
        auto each_class = [&](CsNode *node) {
            for (CsClass *cls = node->classes; cls; cls = cls->Next()) ensure(cls);
            ensure(node->total_class);
        };
        for (CsNode *node = list->nodes; node; node = node->Next()) each_class(node);
        if (list->total_node_record) each_class(list->total_node_record);
    }
    // 3. Each adapter's node reaches its net.
    for (CsAdapter *a = list->adapters; a; a = a->Next()) {
        auto *node = static_cast<CsNode *>(a->owner);
        auto *net = static_cast<CsNet *>(a->attach);
        // An adapter gives its node nothing when either end is missing, when the node has a
        // negative os_type, or when no node of that name is in this list.
        if (!node || !net || node->os_type < 0 || !CsFind(list->nodes, node->name)) continue;
        int made = 0;
        CsNodeNet *att = CsFind(node->nets, net->name);
        if (!att) att = CsAddEntry(node, &node->nets, nullptr, NODE_NET_RECORD, net->name, node->os_type, &made);
        if (!CsFind(node->adapters, a->name)) {
            CsNodeAdapter *entry =
                CsAddEntry(node, &node->adapters, nullptr, NODE_ADAPTER_RECORD, a->name, node->os_type, &made);
            if (entry) {
                entry->link = a;
                entry->owner = node;
                entry->attach = att;
                // The bus count goes up only together with a new adapter entry. Counting outside
                // this branch would add the same adapter again at each later run.
                LibModifyBusCountForNode(node, net, 1);
            }
        }
    }
    // 4. Disk servers: on a net, every node attached to it; without one, a
    // server of the models that serve the whole cluster is every node's,
    // else its own node's.
    for (CsServer *s = list->servers; s; s = s->Next()) {
        auto add_entry = [s](CsNode *node, CsNodeNet *through) {
            if (CsFind(node->servers, s->name)) return;
            CsNodeServer *entry = CsAddEntry(node, &node->servers, nullptr, NODE_SERVER_RECORD, s->name, node->os_type, nullptr);
            if (entry && through) entry->attach = through;
        };
        if (s->attach) {
            for (CsNode *node = list->nodes; node; node = node->Next())
                if (CsNodeNet *att = CsFind(node->nets, s->attach->name)) add_entry(node, att);
        } else if (std::strncmp(s->Server()->server_model, "ALPH", 4) == 0 ||
                   std::strncmp(s->Server()->server_model, "VA", 2) == 0) {
            for (CsNode *node = list->nodes; node; node = node->Next()) add_entry(node, nullptr);
        } else if (auto *node = static_cast<CsNode *>(s->owner); node && CsFind(list->nodes, node->name) == node) {
            add_entry(node, nullptr);
        }
    }
    // 5. Disks: every node that reaches the disk's server or net.
    for (CsDisk *d = list->disks; d; d = d->Next()) {
        if (!d->owner || !d->owner->name) continue;
        for (CsNode *node = list->nodes; node; node = node->Next()) {
            // The owner's name is looked up among the node's servers first and its nets second, so
            // a disk that hangs directly on a net is found as well. A node that has neither gets
            // no entry for the disk.
            CsDeviceRecord *through = CsFind(node->servers, d->owner->name);
            if (!through) through = CsFind(node->nets, d->owner->name);
            if (!through) continue;
            CsNodeDisk *entry = CsFind(node->disks, d->name);
            if (!entry) entry = CsAddEntry(node, &node->disks, nullptr, NODE_DISK_RECORD, d->name, node->os_type, nullptr);
            // An entry that already has an owner keeps it, so a later run does not undo a route to
            // the disk that was set in the meantime.
            if (entry && !entry->owner) entry->owner = through;
        }
    }
    // 6. Every class record has an entry of each of its node's servers and
    // disks, and so have the cluster's class records.
    CsSyncAliases(list);
    for (CsNode *node = list->nodes; node; node = node->Next()) {
        for (CsClass *cls = node->classes; cls; cls = cls->Next()) {
            cls->home_node = node;
            CsEqualizeServers(&cls->servers, node->servers, 1);
            CsEqualizeDisks(&cls->disks, node->disks, 0, 1);
        }
        // The cluster's class records take entries from each node in turn, and so end up with the
        // servers and disks of the whole cluster. addLocalStats looks its class totals up among
        // these disks by name.
        if (CsNode *total = list->total_node_record)
            for (CsClass *cls = total->classes; cls; cls = cls->Next()) {
                CsEqualizeServers(&cls->servers, node->servers, 0);
                CsEqualizeDisks(&cls->disks, node->disks, 0, 0);
            }
    }
}

// Gives each subclass the servers and disks of its class, so the class lists must be complete
// before it is called. Both arguments are ignored.
void allocateSclassStruct(const char * /*name*/, int /*unused*/) {
    if (!cur_list) return;
    for (CsNode *node = cur_list->nodes; node; node = node->Next())
        for (CsClass *cls = node->classes; cls; cls = cls->Next())
            for (CsSubclass *sub = cls->subclasses; sub; sub = sub->Next()) {
                CsEqualizeServers(&sub->servers, cls->servers, 1);
                CsEqualizeDisks(&sub->disks, cls->disks, 0, 1);
            }
}

// Works in passes: user and entry counts, then class totals, then disk demands, which need the
// rates and transactions summed before them. It adds to the totals without clearing them, so it
// suits a freshly read list and would double the sums if run twice.
void addLocalStats(CsScenarioList *list) {
    if (!list) return;
    CsNode *total_node_rec = list->total_node_record;
    CsClass *cluster_total = total_node_rec ? total_node_rec->total_class : nullptr;
    for (CsNode *node = list->nodes; node; node = node->Next()) {
        double users = 0.0;
        for (CsClass *cls = node->classes; cls; cls = cls->Next()) users += cls->w.user_count;
        node->node_users = users;
        node->process_count = static_cast<int>(users);
        node->server_count = node->server_entry_count = LibCount(node->servers);
        node->disk_entry_count = node->disk_counter_b = LibCount(node->disks);
    }
    for (CsNode *node = list->nodes; node; node = node->Next()) {
        CsClass *node_total = node->total_class;
        CsClass *tc = total_node_rec ? total_node_rec->classes : nullptr;
        // The node's classes and the cluster's are paired by position, not by name, so both lists
        // must hold the classes in the same order. Without a total node record tc is null and
        // nothing is summed, not even the node's own total.
        for (CsClass *cls = node->classes; cls && tc; cls = cls->Next(), tc = tc->Next()) {
            reader_add_class(node_total, cls);
            reader_add_class(cluster_total, cls);
            reader_add_class(tc, cls);
        }
        if (node_total) reader_per_transaction(node_total);
    }
    if (total_node_rec)
        for (CsClass *tc = total_node_rec->classes; tc; tc = tc->Next()) reader_per_transaction(tc);
    // Each total class's disks by name, made at the first look-up: no
    // record is added or renamed below.
    std::unordered_map<const CsClass *, LibNameIndex> total_disks;
    auto total_disk = [&](CsClass *tc, const char *name) {
        auto at = total_disks.find(tc);
        if (at == total_disks.end()) at = total_disks.emplace(tc, LibNameIndex(tc->disks)).first;
        return static_cast<CsNodeDisk *>(at->second.Find(name));
    };
    for (CsNode *node = list->nodes; node; node = node->Next()) {
        CsClass *tc = total_node_rec ? total_node_rec->classes : nullptr;
        for (CsClass *cls = node->classes; cls && tc; cls = cls->Next(), tc = tc->Next()) {
            // A closed class without an ARRIVAL_RATE still weighs its I/O
            // in the disks' mix, as the model still solves it.
            const double t = CsDefaultTransactions(cls->w.transactions, cls->w.mpl,
                                                   cls->class_def ? cls->class_def->class_type : 0);
            for (CsNodeDisk *e = cls->disks; e; e = e->Next()) {
                // Each class entry's demand is weighted by t and goes to three places: the disk
                // itself, the node's entry for it and the cluster's entry for the class.
                addDiskDemand(static_cast<CsDisk *>(e->link), e, t);
                addDiskDemand(static_cast<CsNodeDisk *>(e->owner), e, t);
                addDiskDemand(total_disk(tc, e->name), e, t);
            }
        }
        const double rate = node->total_class ? node->total_class->arrival_rate : 0.0;
        for (CsNodeDisk *e = node->disks; e; e = e->Next()) reader_finish(e->Io(), rate);
    }
    if (total_node_rec)
        for (CsClass *tc = total_node_rec->classes; tc; tc = tc->Next())
            for (CsNodeDisk *e = tc->disks; e; e = e->Next()) reader_finish(e->Io(), tc->w.transactions);
    // One disk may be fed from several nodes, so its means wait until the node loop is over; taken
    // earlier, they would be mixed with raw shares. The divisor of 0 leaves its visits as totals
    // rather than per transaction.
    for (CsDisk *d = list->disks; d; d = d->Next()) reader_finish(&d->Disk()->io, 0.0);
}

// Takes a list of paths ended by a null or an empty string and returns the new list, or null. A
// refusal up to the point where the globals are saved leaves the model in memory as it was.
CsScenarioList *CsReadBase(const char *const *files) {
    if (!files || !files[0] || !*files[0]) return nullptr;
    if (nhosts > 0 && reader_holds_measured()) {
        LibMessage("MODEL_MERG");
        return nullptr;
    }
    // Every file is read and checked whole before the model changes. The
    // first file begins with its header; a later one may.
    std::vector<std::vector<MfRecord>> contents;
    std::vector<std::string> names;
    for (const char *const *f = files; *f && **f; ++f) {
        names.emplace_back(*f);
        std::vector<MfRecord> &records = contents.emplace_back();
        MfFileEnd end;
        if (!MfReadRecords(*f, records, &end)) return nullptr;
        const bool headed = !records.empty() && reader_is_header(records.front());
        // The first file must have a header of a known version. A later file may go without, but
        // one that has a header is held to the same versions.
        if ((names.size() == 1 || headed) && (!headed || !reader_header(records.front()))) {
            LibMessage("UNKN_BASE_VERS", *f);
            return nullptr;
        }
        if (!MfCheckBaseWhole(*f, records, headed ? 1 : 0, end) || !MfCheckNumbers(*f, records) ||
            !MfCheckBaseValues(*f, records))
            return nullptr;
    }
    const ReaderSaved saved = ReaderSaved::Take();
    if (names.size() > 1) reader_ignore_cpu_geometry = true;
    network_data = 1;
    CsScenarioList *list = LibCreateGlobalList();
    if (!list) {
        saved.Restore();
        return nullptr;
    }
    MfReader r;
    r.ignore_cpu_geometry = reader_ignore_cpu_geometry;
    for (std::size_t i = 0; i < contents.size() && !r.failed; ++i) {
        r.path = names[i].c_str();
        // Set anew for each file, since a later file can bring nodes, classes and disks whose
        // per-node records its own WORKLOAD lines refer to.
        bool pending = true;
        for (std::size_t k = 0; k < contents[i].size() && !r.failed; ++k) {
            const MfRecord &record = contents[i][k];
            if (record.code == MF_WORKLOAD || record.code == MF_SSERVER || record.code == MF_SERVED_DISK) {
                if (pending) createAllLocalStructures(record.code, 0);
                pending = false;
            }
            MfParseRecord(r, record);
        }
        if (!r.failed) LibMessage("BASE_READ", r.path);
    }
    if (r.failed) {
        // The list is freed before the globals are put back, so that cur_list does not stay on
        // freed records and the old counts have the last word.
        LibFreeStorage(CsHead(&list), LIST_RECORD);
        saved.Restore();
        return nullptr;
    }
    // Needed even after the runs in the loop: a file may hold none of the three kinds that start
    // one, or bring further records after the first of them.
    createAllLocalStructures(0, 0);

    // The new list takes the place of the first scenario list.
    if (global_list) {
        // Only the head is replaced, and the scenarios behind it move over to the new list. The
        // old head is cut off from them before it is freed, and measlist and maplist are cleared
        // if they pointed to it.
        CsScenarioList *old = global_list;
        list->next = old->next;
        if (list->next) list->next->prev = list;
        old->next = nullptr;
        if (measlist == old) measlist = nullptr;
        if (maplist == old) maplist = nullptr;
        LibFreeRecord(old, LIST_RECORD);
    }
    global_list = cur_list = list;
    // What the measured-data reader remembered belonged to the list just freed.
    measnode = nullptr;
    measserver = nullptr;
    measdisk = nullptr;
    measclass = nullptr;
    // A negative number means no benchmark was set, and the current one stays. Zero is taken as
    // number 4, registered as SPECint92.
    if (r.benchmark >= 0) {
        if (r.benchmark == 0) {
            current_benchmark = 4;
            register_benchmark("SPECint92");
        } else {
            current_benchmark = r.benchmark;
            register_benchmark(r.benchmark_name.c_str());
        }
    }
    MfAfterRead(list);
    list->node_count = nhosts;
    list->class_count = nclass;
    list->subclass_count = nworkload;
    addLocalStats(list);
    if (r.node_coefficients)
        for (CsNode *node = list->nodes; node; node = node->Next()) CsResetMemoryCoeff(node);
    return list;
}
