// The configuration file: the topology of the current scenario with the
// window geometry of its objects, without the workloads.
#include <set>
#include <string>

#include "lib_codes.h"
#include "lib_message.h"
#include "lib_wholefile.h"
#include "model_file_internal.h"

namespace {

// A node whose CPU model has no name in the CPU database still gets its record, with an empty
// TYPE.
void config_cpu(FILE *file, CsScenarioList *list) {
    MfHeading(file, "Cpu Records");
    char os[64] = {};
    for (CsNode *node = list->nodes; node; node = node->Next()) {
        // Reset for each node, so a lookup that stores nothing gives an empty TYPE and not the
        // model of the node before.
        const char *model = nullptr;
        LibGetCpuDbData(node->os_type, node->cpu_model, CPUDB_MODEL, &model);
        LibDecodeOSName(node->os_type, os);
        MfOut(file, "CPU")
            .Text("NAME", CsNameOf(node))
            .Int("GROUP", node->group)
            .Text("TYPE", model ? model : "")
            .Text("OS", os)
            .Text("VERSION", node->os_version)
            .End(node->geometry);
    }
}

void config_disks(FILE *file, CsScenarioList *list) {
    MfHeading(file, "Disk Records");
    for (CsDisk *d = list->disks; d; d = d->Next()) {
        const CsDiskBlock *b = d->Disk();
        const char *type = LibGetDiskType(b->disk_type);
        MfOut(file, "DISK")
            .Text("NAME", MfDiskName(d->name))
            .Text("TYPE", type ? type : "")
            .Text("SERVER", CsNameOf(d->owner))
            .Int("CHANNEL", b->channel)
            .Text("VENDOR", b->vendor)
            .End(d->geometry);
    }
}

// Walks every node's own disk entries, so a disk that several nodes hold can give one record for
// each of them. CsReadCfg passes over these records when it reads a configuration back.
void config_served_disks(FILE *file, CsScenarioList *list) {
    MfHeading(file, "Served Disk Records");
    for (CsNode *node = list->nodes; node; node = node->Next())
        for (CsNodeDisk *entry = node->disks; entry; entry = entry->Next()) {
            const std::string server = MfServedDiskServer(list, node, entry, true);
            // An entry for which no server is found is left out of the file.
            if (server.empty()) continue;
            MfOut(file, "SERVED_DISK")
                .Text("NODE", CsNameOf(node))
                .Text("NAME", MfDiskName(entry->name))
                .Text("SERVER", server)
                .End(entry->geometry);
        }
}

// The names a configuration may refer to: the model's and the file's own.
struct ConfigNames {
    // Each set holds folded keys from ConfigNames::Key, so a lookup must fold its name the same
    // way or it will miss.
    std::set<std::string> nodes, nets, brouters, disks, classes, subclasses;

    // The form in which names are compared: passed through MfDiskName, then lower-cased, so names
    // differing only in case are one name. The view is copied first because it need not end in a
    // null, which c_str() supplies.
    static std::string Key(std::string_view name) {
        std::string key = MfDiskName(std::string(name).c_str());
        // Without the cast to unsigned char, a character above 127 could reach tolower as a
        // negative value, which is undefined.
        for (char &c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return key;
    }
    // Takes any record list whose type has Next() and name. An empty list adds nothing, unnamed
    // records are skipped, and a repeated name is held once.
    template <typename T>
    static void AddAll(std::set<std::string> &set, T *first) {
        for (T *r = first; r; r = r->Next())
            if (r->name) set.insert(Key(r->name));
    }
};

// Every record a configuration file names must be in the model or in the
// file: checked before anything changes. False after "MODEL_FILE_DAMAGED".
bool config_check_names(const char *path, const std::vector<MfRecord> &records) {
    // Two passes: the first completes the name sets, the second looks names up in them. A record
    // may therefore refer to one that stands further down in the file.
    ConfigNames n;
    n.AddAll(n.nodes, cur_list->nodes);
    n.AddAll(n.nets, cur_list->nets);
    n.AddAll(n.brouters, cur_list->brouters);
    n.AddAll(n.disks, cur_list->disks);
    n.AddAll(n.classes, cur_list->class_defs);
    n.AddAll(n.subclasses, cur_list->subclass_defs);
    for (const MfRecord &record : records) {
        // Only these four kinds of record bring in names of their own. Classes and subclasses must
        // already be in the model, since CsReadCfg does not apply their records.
        std::set<std::string> *own = record.code == MF_CPU       ? &n.nodes
                                     : record.code == MF_NET     ? &n.nets
                                     : record.code == MF_BROUTER ? &n.brouters
                                     : record.code == MF_DISK    ? &n.disks
                                                                 : nullptr;
        // The record's own name, key code 1, is taken from its first line only.
        if (!own || record.lines.empty()) continue;
        MfWalk(record.code, record.lines[0], [&](const MfKey *key, std::string_view, std::string_view value, bool has) {
            if (has && key->code == 1 && !MfIsCommonKey(key)) own->insert(ConfigNames::Key(value));
        });
    }
    for (const MfRecord &record : records) {
        long line = record.line;
        for (std::size_t i = 0; i < record.lines.size(); ++i, ++line) {
            // Only the first line of a software server record is checked for names.
            if (record.code == MF_SSERVER && i > 0) break;
            std::string missing;
            // Keeps the first missing name of a line; later ones on the same line do not replace
            // it.
            auto need = [&](const std::set<std::string> &set, const char *what, std::string_view value) {
                if (missing.empty() && !set.count(ConfigNames::Key(value)))
                    missing = std::string("names the ") + what + " " + std::string(value) +
                              ", which neither the model nor the file holds";
            };
            // Connections are checked by position, not by key: the names stand in the odd fields.
            // With fields 0 to 4 on the first line, field 1 must be a bridge/router and field 3 a
            // net; on a later line both must be nets.
            if (record.code == MF_CONNECT) {
                const std::vector<std::string_view> fields = MfFields(record.lines[i]);
                for (std::size_t f = 1; f < fields.size(); f += 2)
                    need(i == 0 && f == 1 ? n.brouters : n.nets, i == 0 && f == 1 ? "bridge/router" : "net", fields[f]);
            } else {
                MfWalk(record.code, record.lines[i],
                       [&](const MfKey *key, std::string_view, std::string_view value, bool has) {
                           if (!has || MfIsCommonKey(key)) return;
                           const int c = key->code;
                           // The same key code means different things in different records: 3 is a
                           // node in an adapter or server record but a disk in a workload record.
                           // A new reference key needs its case here, or its name goes unchecked.
                           switch (record.code) {
                           case MF_ADAPTER:
                           case MF_SERVER:
                               if (c == 3) need(n.nodes, "node", value);
                               if (c == 4) need(n.nets, "net", value);
                               break;
                           case MF_DISKSET:
                               if (c == 1 || c == 8) need(n.disks, "disk", value);
                               break;
                           case MF_SSERVER:
                               if (c == 3) need(n.nodes, "node", value);
                               if (c == 4) need(n.classes, "class", value);
                               break;
                           case MF_WORKLOAD:
                               if (c == 1 || c == 27) need(n.nodes, "node", value);
                               if (c == 2 || c == 28) need(n.classes, "class", value);
                               if (c == 33) need(n.subclasses, "subclass", value);
                               if (c == 3) need(n.disks, "disk", value);
                               break;
                           default: break;
                           }
                       });
            }
            // The first line with a missing name ends the whole check, so one message is given for
            // each read.
            if (!missing.empty()) {
                MfDamaged(path, line, missing);
                return false;
            }
        }
    }
    return true;
}

// Before the first demand or disk set: the cluster's class records get
// entries of every node's servers and disks.
void config_equalize_cluster(CsScenarioList *list) {
    // Without a total node there are no cluster class records to extend.
    CsNode *total = list->total_node_record;
    if (!total) return;
    for (CsNode *node = list->nodes; node; node = node->Next())
        for (CsClass *cls = total->classes; cls; cls = cls->Next()) {
            // Run for every pairing of node and cluster class, so that each class, and each of its
            // subclasses below, covers the servers and disks of all nodes and not just those of
            // one.
            CsEqualizeServers(&cls->servers, node->servers, 0);
            CsEqualizeDisks(&cls->disks, node->disks, 0, 0);
            for (CsSubclass *sub = cls->subclasses; sub; sub = sub->Next()) {
                CsEqualizeServers(&sub->servers, node->servers, 0);
                CsEqualizeDisks(&sub->disks, node->disks, 0, 0);
            }
        }
}

}  // namespace

// Returns 1 only once Commit has succeeded; a failure to open or to commit gives its own message
// and 0.
int CsWriteCfg(const char *file) {
    if (!file || !cur_list) return 0;
    LibWholeFile out;
    if (!out.Open(file)) {
        LibMessage("NOOPEN", file);
        return 0;
    }
    FILE *f = out.file();
    CsScenarioList *list = cur_list;
    // CsReadCfg applies records in the order they stand in the file, so the order of the sections
    // below is also the order in which they are read back.
    std::fputs("!\n! Configuration Version 1.2\n!\n", f);
    MfWriteNet(f, list);
    MfWriteBrouter(f, list);
    config_cpu(f, list);
    MfWriteAdapter(f, list, true);
    MfWriteConnect(f, list);
    MfWriteServer(f, list, true);
    config_disks(f, list);
    MfWriteDiskSet(f, list);
    config_served_disks(f, list);
    MfHeading(f, "Software Server Records");
    MfWriteSserver(f, list, true);
    MfWriteClassSserverDemands(f, list);
    if (!out.Commit()) {
        LibMessage("NOWRITE", file);
        return 0;
    }
    return 1;
}

// Returns 0 with the model untouched when one of the checks fails. A failure while the records are
// being applied also gives 0, but the records before it stay applied.
int CsReadCfg(const char *file) {
    if (!file || !cur_list) return 0;
    LibMessage("GENERAL_CONSOLE2", "Read Configuration File", file);
    std::vector<MfRecord> records;
    // The order matters: MfReadRecords fills the records that the two checks then examine, and a
    // failure stops the later steps.
    if (!MfReadRecords(file, records) || !MfCheckNumbers(file, records) || !config_check_names(file, records))
        return 0;
    network_data = 1;
    MfReader r;
    r.config = true;
    r.path = file;
    bool equalized = false;
    for (const MfRecord &record : records) {
        switch (record.code) {
        // Passed over without being parsed; a configuration changes no class definitions.
        case MF_CLASS:
        case MF_SUBCLASS:
        case MF_SERVED_DISK:
        case MF_BENCHMARK:
        case 0: continue;
        case MF_WORKLOAD:
        case MF_DISKSET:
        case MF_SSERVER:
            // Done once, at the first record of these three kinds, when the records ahead of it
            // have already been applied.
            if (!equalized) {
                config_equalize_cluster(cur_list);
                if (record.code == MF_WORKLOAD) createAllLocalStructures(record.code, 0);
                equalized = true;
            }
            break;
        default: break;
        }
        MfParseRecord(r, record);
        // Leaves the record loop, so nothing after the failing record is applied.
        if (r.failed) break;
    }
    CsScenarioList *list = cur_list;
    // From here on the steps run after a failed record too, since the records applied before it
    // have already changed the model.
    MfAfterRead(list);
    createAllLocalStructures(0, 0);
    // Only nodes marked as changed are calculated again.
    for (CsNode *node = list->nodes; node; node = node->Next())
        if (node->node_state == CS_NODE_CHANGED) LibCalcWandOutput(list, node);
    return r.failed ? 0 : 1;
}
