// The batch runs: analysing measured data (modes 7 and 8) and running base
// models (11, 12, 14), and the model-building steps the windows share.
#include <cstdint>
#include <string>
#include <utility>

#include "cs_classify.h"
#include "cs_session.h"
#include "lib_files.h"
#include "lib_message.h"
#include "lib_settings.h"
#include "session_parts.h"

namespace {

// "<base>_<node><suffix>" for an option's base name, else the default.
std::string batch_node_report(const std::string &base, const std::string &node, const char *suffix,
                              const std::string &fallback) {
    // For base "out", node "n1" and suffix ".usr" this gives "out_n1.usr"; with an empty base the
    // fallback is used whole.
    return base.empty() ? fallback : base + "_" + node + suffix;
}

std::string batch_without_suffix(const std::string &name) {
    if (name.empty()) return name;
    // LibRemoveSuffix works in place on a C string, so it gets a terminated copy. Returning
    // through c_str() measures the text again up to its terminator, which drops whatever the call
    // cut off.
    std::string copy = name;
    copy.push_back('\0');
    LibRemoveSuffix(copy.data());
    return copy.c_str();
}

std::string batch_or(const std::string &name, const char *fallback) { return name.empty() ? fallback : name; }

}  // namespace

int CsRunRivovav() {
    // The per-node tables count from 1 and end at their first empty entry. Each class file fills
    // the MERG entry of the same index, and the loop after it reads the node names from those
    // entries.
    for (int i = 1; !CsNodeEntry(clas_list, i).empty(); ++i) {
        std::string merg;
        if (!LibValidCLASFile(CsNodeEntry(clas_list, i).c_str(), merg)) return 0;
        CsNodeEntry(merg_list, i) = merg;
    }
    for (int j = 1; !CsNodeEntry(merg_list, j).empty(); ++j) {
        char name[256] = {};
        if (!LibReadCDMNodename(CsNodeEntry(merg_list, j).c_str(), name)) return 0;
        CsNodeEntry(node_list, j) = name;
    }
    // A -nevu name turns off every report of this run; the base file is then named after it.
    const bool reports = nevu_fname.empty();
    const std::string users = batch_without_suffix(usr_rep_fname);
    // A node's per-user records are held only until the next node is
    // loaded: its user summary is written while they are.
    auto user_summary = [&](const std::string &node) {
        CsPrintUserSummary(nullptr, batch_node_report(users, node, ".usr", node + ".usr").c_str(), node.c_str());
    };
    std::vector<std::string> nodes;
    for (int k = 1; !CsNodeEntry(merg_list, k).empty(); ++k) nodes.push_back(CsNodeEntry(node_list, k));
    // MERG files are loaded one at a time here, so each user summary is written inside the loop,
    // before the next load replaces the records. The class-file path loads everything in one call
    // and writes its user summaries further down.
    if (force_class) {
        std::vector<std::string> files;
        for (int j = 1; !CsNodeEntry(merg_list, j).empty(); ++j) files.push_back(CsNodeEntry(merg_list, j));
        for (std::string &file : files) {
            if (!CsClassLoad(file, 0)) return 0;
            if (reports && node_ptr && node_ptr->name) user_summary(node_ptr->name);
        }
    } else if (!CsReadCluster()) {
        return 0;
    }

    if (reports) {
        for (const std::string &node : nodes) {
            if (!force_class) user_summary(node);
            CsPrintClassDetail(nullptr, batch_node_report(cldet_rep_fname, node, ".wand", node + ".pred").c_str(),
                               node.c_str());
        }
    }
    // A configuration file that fails to read does not stop the run: the later steps still go
    // ahead, and only the final answer becomes 0.
    int result = 1;
    if (!clcfg_rep_fname.empty() && !CsReadCfg(clcfg_rep_fname.c_str())) result = 0;
    if (reports) CsPrintClassSummary(nullptr, batch_or(clsum_rep_fname, "_cluster.wand").c_str(), nullptr);
    if (tavmi_cmdline.mode == CS_MODE_CLASSIFY) return result;

    CsBaseModel();
    CsApplyMemoryGrowth(cur_list);
    // A -B or group name wins; otherwise -nevu "x" gives "x.base", and with neither the file is
    // "_cluster.base".
    const std::string base = !base_fname.empty() ? base_fname
                             : !nevu_fname.empty() ? nevu_fname + ".base"
                                                   : std::string("_cluster.base");
    if (!CsPutBase(base)) result = 0;
    if (reports) {
        CsAutoValidate(nullptr, batch_or(valid_rep_fname, "_cluster.vald").c_str(), nullptr);
        CsPrintModelSummary(nullptr, batch_or(mdsum_rep_fname, "_cluster.pred").c_str(), nullptr);
        std::vector<std::string> nodes;
        for (CsNode *node = cur_list ? cur_list->nodes : nullptr; node; node = node->Next())
            nodes.emplace_back(node->name ? node->name : "");
        // The leading "_" in the default name matters: the class detail of node n1 defaults to
        // "n1.pred", which a model detail of the same name would overwrite.
        for (const std::string &node : nodes)
            CsPrintModelDetail(nullptr, batch_node_report(mddet_rep_fname, node, ".pred", "_" + node + ".pred").c_str(),
                               node.c_str());
    }
    return result;
}

CsScenarioList *CsReadBaseFiles(const std::vector<std::string> &names) {
    // The pointers borrow the text of `names`, which must stay unchanged until CsReadBase returns.
    // The null added at the end closes the array for the reader.
    std::vector<const char *> files;
    for (const std::string &name : names) {
        if (name.empty()) break;
        files.push_back(name.c_str());
    }
    files.push_back(nullptr);
    CsScenarioList *list = CsReadBase(files.data());
    if (!list) return nullptr;
    // The session pointers move only after a successful read, so a failed one leaves them as they
    // were. cur_list and maplist must name the same list: CsRunAnalyticalModel solves one and
    // marks the nodes of the other.
    cur_list = maplist = list;
    mapnode = list->nodes;
    mapdisk = list->disks;
    mapserver = list->servers;
    mapclass = measclass = list->class_defs;
    return list;
}

int CsRunModel(int mode) {
    if (!CsReadBaseFiles(base_list)) return 0;
    CsApplyMemoryGrowth(cur_list);
    // view_report is held at 0 through the solution and its reports, then put back before a
    // saturation analysis starts.
    const int kept = view_report;
    view_report = 0;
    CsRunAnalyticalModel();
    if (nevu_fname.empty()) {
        CsPrintModelSummary(nullptr, batch_or(mdsum_rep_fname, "_cluster.pred").c_str(), nullptr);
        std::vector<std::string> nodes;
        for (CsNode *node = cur_list ? cur_list->nodes : nullptr; node; node = node->Next())
            nodes.emplace_back(node->name ? node->name : "");
        for (const std::string &node : nodes)
            CsPrintModelDetail(nullptr, batch_node_report(mddet_rep_fname, node, ".pred", node + ".pred").c_str(),
                               node.c_str());
    }
    view_report = kept;
    if (mode == CS_MODE_SATURATE) return CsRunSaturAnalysis();
    return 1;
}

int CsBaseModel() {
    measnode = global_list ? global_list->nodes : nullptr;
    if (nhosts < 1 || !measnode) {
        LibMessage("NO_MERG_READ");
        return 0;
    }
    // A build is refused only when every measured node has reached CS_NODE_MODELED and no expanded
    // node is still in its expanded state. One such node is enough to allow a new build.
    bool all_modelled = true, hand_pending = false;
    for (CsNode *node = measnode; node; node = node->Next()) {
        if (node->node_state < CS_NODE_MODELED) all_modelled = false;
        if (node->node_origin == CS_NODE_EXPANDED && node->node_state == CS_NODE_EXPANDED) hand_pending = true;
    }
    if (all_modelled && !hand_pending) {
        LibMessage("HAS_BASE_MODEL");
        return 0;
    }
    clu_interconnect = LibGetInterConnect(measnode);
    CsScenarioList *list = CsFind(global_list, "MEASURED");
    if (!list) {
        LibMessage("HAS_BASE_MODEL");
        return 0;
    }
    // The build's own time: a dialog's wait for the user's OK is not part of it.
    const double started = LibMessageClockSeconds(), waited = LibMessageWaitSeconds();
    CsFreeCdmProcRecords();
    CsCopyModel(list, 0);
    mapnode = list->nodes;
    mapdisk = list->disks;
    mapserver = list->servers;
    mapclass = list->class_defs;
    global_list->state = 3;
    list->state = 3;
    cur_list = list;
    // The current node is moved to its namesake in the list just built; when there is none,
    // node_ptr keeps its old value.
    if (node_ptr && node_ptr->name)
        if (CsNode *same = CsFind(list->nodes, node_ptr->name)) node_ptr = same;
    CsModel(list, list);
    // Both chains are marked: the check at the top reads the measured nodes, so without the second
    // loop a repeated call would build the model again.
    for (CsNode *node = mapnode; node; node = node->Next()) node->node_state = CS_NODE_MODELED;
    for (CsNode *node = measnode; node; node = node->Next()) node->node_state = CS_NODE_MODELED;
    report_model_ok = 1;
    // With 12 seconds elapsed and 5 of them spent waiting, 7 are reported; a negative difference
    // is shown as 0.
    const double seconds = (LibMessageClockSeconds() - started) - (LibMessageWaitSeconds() - waited);
    LibMessage("BASE_MODEL_BLT", seconds > 0 ? static_cast<int>(seconds) : 0);
    return 1;
}

int CsRunAnalyticalModel() {
    const int result = CsModel(maplist, nullptr);
    // Nodes with a negative state are left out of the marking and keep that state.
    for (CsNode *node = cur_list ? cur_list->nodes : nullptr; node; node = node->Next())
        if (node->node_state >= 0) node->node_state = 4;
    report_model_ok = 1;
    update_diskload = 1;
    return result;
}

CsSaturationHooks CsSessionSaturationHooks() {
    CsSaturationHooks hooks;
    hooks.solve = [] { return CsRunAnalyticalModel(); };
    hooks.write_report = [](const char *path, CsScenarioList *list) {
        // When kind 7 has no record or no mask setting, the section mask passed is 0.
        const ReportSpec *spec = CsReportSpecOf(7);
        return CsWriteModel(path, list, nullptr, nullptr, spec && spec->mask ? *spec->mask : 0);
    };
    // hrth is read at each call, so a value changed after registration still takes effect.
    hooks.hrth = [] { return static_cast<double>(hrth); };
    return hooks;
}

int CsRunSaturAnalysis() {
    // A name already set is kept. Otherwise the -nevu name is used, or "saturation" when there is
    // none.
    if (satur_fname.empty()) satur_fname = nevu_fname.empty() ? "saturation" : nevu_fname;
    CsRegisterSaturationHooks(CsSessionSaturationHooks());
    const int result = CsSaturationAnalysis(nullptr, satur_fname.c_str(), 0);
    // The flag is looked at before it is set again: if the analysis left the model unsolved, the
    // base model counts as modified.
    if (!report_model_ok) basemodel_modified = 1;
    report_model_ok = 1;
    // A run that could not end normally (a failed solution, or a growth run
    // with no room at its base load) fails the batch run.
    return result == 1 ? 1 : 0;
}

int CsGetBase(const std::vector<std::string> &names) {
    // Only the first name is remembered as the base file, though all names up to the first empty
    // one are read.
    base_fname = names.empty() ? std::string() : names.front().substr(0, CS_NAME_MAX);
    if (!CsReadBaseFiles(names)) return 0;
    VwDisplayConfiguration(cur_list);
    if (cur_list && cur_list->nodes) cur_list->nodes->node_origin = 8;
    // Starts at 0, so the model is solved here only when the resource supplies a nonzero value.
    int execute = 0;
    LibGetResource("WorkloadRivovavr", "ReadExecute", &execute);
    if (execute) CsModel(cur_list, nullptr);
    return 1;
}

int CsPutBase(const std::string &name) {
    base_fname = name.substr(0, CS_NAME_MAX);
    if (!LibPutBaseFile(base_fname.c_str())) return 0;
    // Cleared only after the file is written, so a failed write leaves the model marked as it was,
    // although base_fname already holds the new name.
    basemodel_modified = 0;
    return 1;
}
