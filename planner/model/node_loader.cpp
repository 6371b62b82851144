// Loading measured nodes: each node's MERG file read, its users assigned
// from its class file or by the class rules, classified, the measured list
// totalled and its disks calibrated, and its class file written.
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <algorithm>
#include <string>

#include "cs_classify.h"
#include "cs_model_internal.h"
#include "lib_message.h"
#include "lib_root.h"
#include "lib_settings.h"

namespace {

// Takes a node whose users are already assigned. Classification has to come before `CsAggregate`,
// and the figures and the disk calibration come last because they use the totals.
void loader_classify(CsNode *node, const std::string &merg) {
    CsScenarioList *measured = CsFind(global_list, "MEASURED");
    CsInitClass(node);
    CsClassify(node, merg.c_str());
    CsAggregate(measured);
    CsGetMemoryCoeff(node);
    CsTransient(node);
    // For a class of type 17 the measured list may hold a node of the same name. Its figures are
    // recomputed too, ahead of those of the node being loaded.
    for (CsClassDef *def = measured ? measured->class_defs : nullptr; def; def = def->Next())
        if (def->class_type == 17)
            if (CsNode *client = CsFind(measured->nodes, def->name)) LibCalcWandOutput(measured, client);
    LibCalcWandOutput(measured, node);
    CsCalibrateDiskServ(nullptr, measured);
    node->node_state = CS_NODE_CHANGED;
    if (LibGetUI() == 2) VwDisplayConfiguration(cur_list);
}

// Gives the class file name without its directory, so it is relative to the current directory:
// "/data/run/alpha.merg" becomes "alpha.clas". The directory is cut first, so a dot in it cannot
// be taken for the suffix. Just the last suffix goes: "a.b.merg" gives "a.b.clas".
std::string loader_class_file_of(const std::string &merg) {
    std::string name = merg;
    const auto slash = name.find_last_of('/');
    if (slash != std::string::npos) name = name.substr(slash + 1);
    const auto dot = name.find_last_of('.');
    if (dot != std::string::npos) name.resize(dot);
    return name + ".clas";
}

bool loader_have_classes() {
    return (global_list && global_list->class_defs) || CpVautoClass;
}

}  // namespace

// Reads one MERG file into the slot `cur_node`, which the caller has already advanced, and returns
// 0 on failure. With `use_class_file` the users come from the class file, otherwise from the class
// rules.
int processMergFile(const std::string &merg, const std::string &clas, const std::string & /*node*/,
                    int use_class_file) {
    std::string named;
    if (use_class_file && !LibValidCLASFile(clas.c_str(), named)) return 0;
    // The class file is checked against the MERG file before either changes
    // the scenario.
    if (use_class_file && !CsCheckCls(clas.c_str(), std::max(CsMergUserCount(merg.c_str()), 0))) return 0;
    const std::int16_t saved_node = cur_node;
    const int saved_hosts = nhosts;
    if (!CsReadCdm(merg.c_str(), 0)) {
        cur_node = static_cast<std::int16_t>(saved_node - 1);
        return 0;
    }
    // The node just read is picked up through the global `node_ptr`, not through a return value.
    CsNode *node = node_ptr;
    if (!node) return 0;
    LibMessage("CLASSIFYING", node->name);
    CsNodeEntry(node_name, cur_node) = node->name;
    if (use_class_file) {
        if (!CsReadCls(clas.c_str())) {
            // The host count is taken back only if this read raised it and the slot is the last
            // one. `cur_node` then falls back to the last host.
            if (cur_node == nhosts && nhosts > saved_hosts) --nhosts;
            cur_node = static_cast<std::int16_t>(nhosts);
            return 0;
        }
    } else {
        CsAssignClass(node);
    }
    loader_classify(node, merg);
    return 1;
}

// Loads one node from either a MERG file or a class file that names its MERG file. A class file
// name is moved into `clas_list` and `file` is left empty.
int CsClassLoad(std::string &file, int is_class_file) {
    if (!loader_have_classes()) {
        LibMessage("NO_LIMITS");
        return 0;
    }
    const std::int16_t saved = cur_node;
    // The lists are filled at the slot after the last host. The failure paths below put the old
    // `cur_node` back.
    cur_node = static_cast<std::int16_t>(nhosts + 1);
    std::string merg;
    if (!is_class_file) {
        merg = file;
    } else {
        CsNodeEntry(clas_list, cur_node) = file;
        file.clear();
        char *named = LibGetMergFromCls(CsNodeEntry(clas_list, cur_node).c_str());
        if (named) {
            merg = named;
            // The returned name is a C allocation owned by this function, so it is freed once
            // copied.
            std::free(named);
        }
    }
    CsNodeEntry(merg_list, cur_node) = merg;
    std::string path, node;
    int number = 0;
    // A failed lookup is still accepted when it delivers a positive number.
    if (!LibGetMergFile(path, node, number) && number <= 0) {
        cur_node = saved;
        return 0;
    }
    CsNodeEntry(merg_list, cur_node) = path;
    const std::string clas = loader_class_file_of(path);
    // A class file given by the caller stays in the list, and the derived name goes in only when
    // loading from a MERG file.
    if (!is_class_file) CsNodeEntry(clas_list, cur_node) = clas;
    CsNodeEntry(node_list, cur_node) = node;
    if (!processMergFile(path, CsNodeEntry(clas_list, cur_node), node, is_class_file)) {
        cur_node = saved;
        return 0;
    }
    // The name written is the one derived from the MERG file, even when another class file was
    // read.
    if (nevu_fname.empty() && !CsWriteCls(clas.c_str(), 0)) LibMessage("NOWRITE", clas.c_str());
    bool made = false;
    for (CsClass *cls = node_ptr ? node_ptr->classes : nullptr; cls; cls = cls->Next()) {
        const int type = cls->class_def ? cls->class_def->model_type : 0;
        // Classes of model types 7, 8 and 19 with a positive multiprogramming level get a software
        // server named after node and class, for example "ALPHA$DB". A zero transaction count
        // becomes 1 first.
        if ((type != 7 && type != 8 && type != 19) || cls->w.mpl <= 0.0) continue;
        if (cls->w.transactions <= 0.0) cls->w.transactions = 1.0;
        const std::string name = std::string(node_ptr->name) + "$" + cls->name;
        int created = 0;
        CsNode *owner = node_ptr;
        LibAdd(&cur_list, &owner, nullptr, CsHead(&cls->sservers), NODE_SSERVER_RECORD, name.c_str(), 0, 0, &created);
        made |= created != 0;
    }
    if (made) nsservers = LibCount(cur_list->sservers);
    if (nevu_fname.empty()) LibMessage("AUTO_CLASS", clas.c_str());
    return 1;
}

int CsReadCluster() {
    if (CsNodeEntry(node_list, 1).empty()) {
        LibMessage("NO_NODES");
        return 0;
    }
    if (!loader_have_classes()) {
        LibMessage("NO_CLASSES");
        return 0;
    }
    int result = 1, read = 0;
    // The lists are read from slot 1 up to the first empty node name, so a gap ends the run.
    for (int j = 1; !CsNodeEntry(node_list, j).empty(); ++j) {
        const std::string &name = CsNodeEntry(node_list, j);
        if (global_list && CsFind(global_list->nodes, name.c_str())) {
            LibMessage("NODE_IN_MEM", name.c_str());
            // A node already in memory is skipped and the rest are still read, but the final
            // result is then 0.
            result = 0;
            continue;
        }
        // Both files are opened once as a test before `cur_node` moves, so a missing one ends the
        // run without touching the scenario for this node. Nodes read earlier stay loaded.
        for (const std::string *file : {&CsNodeEntry(merg_list, j), &CsNodeEntry(clas_list, j)}) {
            std::FILE *probe = std::fopen(file->c_str(), "r");
            if (!probe) {
                LibMessage("NOOPEN", file->c_str());
                return 0;
            }
            std::fclose(probe);
        }
        ++cur_node;
        if (!processMergFile(CsNodeEntry(merg_list, j), CsNodeEntry(clas_list, j), name, 1)) {
            --cur_node;
            return 0;
        }
        ++read;
        WCupdateFileList(CsNodeEntry(merg_list, j).c_str());
    }
    if (read)
        LibMessage("READ_AND_CLS", read);
    else
        LibMessage("NO_MERG_READ");
    // Success needs at least one node read and none skipped.
    return read ? result : 0;
}

int CsReclassify(CsNode *node) {
    CsScenarioList *measured = CsFind(global_list, "MEASURED");
    CsScenarioList *modeled = CsFind(global_list, "MODELED");
    // The node may come from another list: its name picks the measured twin, and the work is done
    // on that one.
    CsNode *target = node && measured ? CsFind(measured->nodes, node->name) : nullptr;
    if (!target) return 0;
    CsInitClass(target);
    if (modeled) CsReinitClass(target->total_class, 1);
    CsClassify(target, CsNodeEntry(merg_list, target->number).c_str());
    CsAggregate(measured);
    CsGetMemoryCoeff(target);
    CsTransient(target);
    LibCalcWandOutput(measured, target);
    CsCalibrateDiskServ(nullptr, measured);
    // A node that was not read from a MERG file of this session has no class
    // file to keep up to date.
    if (nevu_fname.empty() && !CsNodeEntry(clas_list, target->number).empty()) {
        const std::string &clas = CsNodeEntry(clas_list, target->number);
        CsNode *saved = node_ptr;
        // `CsWriteCls` is handed no node, so `node_ptr` is pointed at the target around the call
        // and put back afterwards.
        node_ptr = target;
        if (CsWriteCls(clas.c_str(), 0))
            LibMessage("RECLASS_CMPLT", clas.c_str());
        else
            LibMessage("NOWRITE", clas.c_str());
        node_ptr = saved;
    }
    target->node_state = CS_NODE_CHANGED;
    if (modeled) {
        if (CsNode *twin = CsFind(modeled->nodes, target->name)) twin->node_state = CS_NODE_CHANGED;
        // The first modelled node is marked as well as the twin, even if the twin is missing.
        if (modeled->nodes) modeled->nodes->node_state = CS_NODE_CHANGED;
    }
    return 1;
}
