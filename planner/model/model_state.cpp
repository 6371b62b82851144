// The current model's globals, the scenario's changed flag, the calls into
// the solver and the views, the CPU rescale the store registers with the
// reference databases, and a node's CPU model changed by the user (the
// class records hold CPU time normalised by the node's model rating, so the
// model decides how fast the work runs; a change keeps or rescales that
// time as the two models' ratings allow).
#include <string>
#include <vector>

#include "cs_model.h"
#include "cs_model_internal.h"
#include "di_refdb.h"
#include "lib_memory.h"
#include "lib_message.h"

// Holds the model state shared across the planner and the routes by which it reaches the solver
// and the views. CsModelReset returns the counters, flags and current-record pointers to zero or
// null and frees the scenario lists, the disk table and the measured arrays. Solver and view calls
// go through a table and two hooks; an unset entry does nothing or returns zero. The rest converts
// CPU figures between normalised and node seconds when a benchmark or a node's model changes.
int nhosts = 0, nclass = 0, nworkload = 0;
int max_clu_adapter = 0, max_clu_net = 0, max_clu_server = 0, max_clu_drives = 0, nsservers = 0, max_brouters = 0;

CsScenarioList *global_list = nullptr, *cur_list = nullptr, *measlist = nullptr, *maplist = nullptr;
CsNode *node_ptr = nullptr;
CsNode *mapnode = nullptr;
CsDisk *mapdisk = nullptr;
CsServer *mapserver = nullptr;
CsClassDef *mapclass = nullptr;
CsNode *total_node = nullptr;
std::int16_t cur_node = 0;
int max_clu_disk = 0;
int dirty_model = 0, network_change = 0, update_graphic = 0, network_data = 0, clu_interconnect = 0;
double clu_ave_elapse = 0.0;
std::int16_t saturation_done = 0;
double **disk_util = nullptr;
int disk_util_rows = 0, disk_util_cols = 0;

float (*meas_sys_stat)[6] = nullptr;
float (*meas_disk_stat)[2] = nullptr;
double **meas_cpu_cls = nullptr, **meas_resp_cls = nullptr, **meas_thrpt_cls = nullptr;
double ***meas_cpu_subcls = nullptr, ***meas_resp_subcls = nullptr, ***meas_thrpt_subcls = nullptr;
// These bound the loops in CsFreeMeasuredStore, where the node and class dimensions have one entry
// more than the count.
int meas_nodes = 0, meas_disks = 0, meas_classes = 0, meas_subclasses = 0;

namespace {

std::vector<std::string> state_node_in_cluster;

// Every entry is null, so state_calls can point here and is never null itself; the wrappers need
// to test the entry alone.
const CsSolverCalls state_no_calls{};
const CsSolverCalls *state_calls = &state_no_calls;
CsDisplayConfigurationHook state_display_hook = nullptr;
CsUpdateFileListHook state_file_list_hook = nullptr;

// The CPU figures of the current scenario keep their meaning when the
// benchmark changes: before it changes they are turned into the node's own
// seconds, after it they are normalised again by the new factor.
void state_rescale_scenario(int divide) {
    // Multiplying by the factor gives node seconds, dividing normalises again. With a factor of
    // 2.0 before the benchmark change and 1.5 after it, 3.0 becomes 6.0 and then 4.0. The two
    // calls must enclose the change, since the factor is worked out afresh in each.
    if (!cur_list) return;
    for (CsNode *node = cur_list->nodes; node; node = node->Next()) {
        const CsCpuNode cpu = CsCpuNodeOf(node);
        for (CsClass *cls = node->classes; cls; cls = cls->Next()) {
            const CsCpuClass view = CsCpuClassOf(cls);
            const double factor = LibUnnormalizeCpu(&cpu, &view, 1.0);
            auto apply = [&](double &figure) {
                // A factor of zero or less cannot normalise anything, so the figure becomes 0.0
                // instead of being divided by it.
                if (divide)
                    figure = factor > 0.0 ? figure / factor : 0.0;
                else
                    figure *= factor;
            };
            apply(cls->w.cpu_time);
            for (CsSubclass *sub = cls->subclasses; sub; sub = sub->Next()) apply(sub->w.cpu_time);
        }
    }
}

struct StateRegistration {
    StateRegistration() { CsSetScenarioRescaleHook(state_rescale_scenario); }
} state_registration;

}  // namespace

CsCpuNode CsCpuNodeOf(const CsNode *node) {
    return CsCpuNode{node ? node->os_type : 0, node ? node->cpu_model : 0};
}

// Without a class the view is all zeroes; without a definition the priorities are filled in and
// has_definition stays 0.
CsCpuClass CsCpuClassOf(const CsClass *cls) {
    CsCpuClass view{};
    if (!cls) return view;
    view.priority = cls->w.priority;
    view.priority_b = cls->w.base_priority;
    if (const CsClassDef *def = cls->class_def) {
        view.has_definition = 1;
        view.appl_type = def->application;
        view.migration_type = def->migration_type;
    }
    return view;
}

// The text belongs to the table: storing a name or resetting the model can invalidate the pointer.
// An index outside the table gives an empty string, which lets LibHaveCluster count upward until
// it meets one.
const char *CsNodeInCluster(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= state_node_in_cluster.size()) return "";
    return state_node_in_cluster[static_cast<std::size_t>(index)].c_str();
}

// The table grows on demand: index 3 in an empty table makes four slots, with 0 to 2 left empty. A
// null name blanks the slot, and a negative index is ignored.
void CsSetNodeInCluster(int index, const char *name) {
    if (index < 0) return;
    if (static_cast<std::size_t>(index) >= state_node_in_cluster.size())
        state_node_in_cluster.resize(static_cast<std::size_t>(index) + 1);
    state_node_in_cluster[static_cast<std::size_t>(index)] = name ? name : "";
}

// Raising the flag also withdraws saturation_done, even when no scenario is current; clearing it
// leaves saturation_done as it was.
int SetConfigModified(int flag) {
    if (cur_list) cur_list->modified = flag;
    if (flag) saturation_done = 0;
    return 1;
}

int CsConfigModified() { return cur_list ? cur_list->modified : 0; }

// Releases from the innermost arrays outward, because the inner ones are reached through the outer
// tables. With meas_nodes 2 and meas_classes 3, a subclass cube gives up 3 x 4 rows, then 3 row
// tables, then itself. The counts are zeroed last since the loops need them.
void CsFreeMeasuredStore() {
    LibVfree(&meas_sys_stat);
    LibVfree(&meas_disk_stat);
    auto free_rows = [](double ***rows, int count) {
        if (!*rows) return;
        for (int i = 0; i < count; ++i) LibVfree(&(*rows)[i]);
        LibVfree(rows);
    };
    auto free_cubes = [&](double ****cube, int count, int inner) {
        if (!*cube) return;
        for (int i = 0; i < count; ++i) free_rows(&(*cube)[i], inner);
        LibVfree(cube);
    };
    free_rows(&meas_cpu_cls, meas_nodes + 1);
    free_rows(&meas_resp_cls, meas_nodes + 1);
    free_rows(&meas_thrpt_cls, meas_nodes + 1);
    free_cubes(&meas_cpu_subcls, meas_nodes + 1, meas_classes + 1);
    free_cubes(&meas_resp_subcls, meas_nodes + 1, meas_classes + 1);
    free_cubes(&meas_thrpt_subcls, meas_nodes + 1, meas_classes + 1);
    meas_nodes = meas_disks = meas_classes = meas_subclasses = 0;
}

void CsFreeDiskUtil() {
    if (disk_util)
        for (int i = 0; i < disk_util_rows; ++i) LibVfree(&disk_util[i]);
    LibVfree(&disk_util);
    disk_util_rows = disk_util_cols = 0;
}

void CsModelReset() {
    // Releasing the list records takes their nodes, classes and devices along; the pointers
    // cleared next could otherwise still name freed records.
    LibFreeStorage(CsHead(&global_list), LIST_RECORD);
    global_list = cur_list = measlist = maplist = nullptr;
    node_ptr = total_node = mapnode = nullptr;
    mapdisk = nullptr;
    mapserver = nullptr;
    mapclass = nullptr;
    cur_node = 0;
    nhosts = nclass = nworkload = 0;
    max_clu_adapter = max_clu_net = max_clu_server = max_clu_drives = nsservers = max_brouters = 0;
    max_clu_disk = 0;
    dirty_model = network_change = update_graphic = network_data = clu_interconnect = 0;
    clu_ave_elapse = 0.0;
    saturation_done = 0;
    CsFreeDiskUtil();
    CsFreeMeasuredStore();
    state_node_in_cluster.clear();
}

// --- Calls upward ------------------------------------------------------------------

const CsSolverCalls *CsSetSolverCalls(const CsSolverCalls *calls) {
    // The table is kept by address, so it must outlive its use here. The default is reported as
    // null, and passing that null back restores it.
    const CsSolverCalls *old = state_calls;
    state_calls = calls ? calls : &state_no_calls;
    return old == &state_no_calls ? nullptr : old;
}

double CsGetDiskServ(CsDeviceRecord *disk, CsDisk *disks) {
    return state_calls->get_disk_serv ? state_calls->get_disk_serv(disk, disks) : 0.0;
}
void CsInternalizeDiskServ(double time, CsDisk *disk) {
    if (state_calls->internalize_disk_serv) state_calls->internalize_disk_serv(time, disk);
}
double CsGetSeek(CsDisk *disk) { return state_calls->get_seek ? state_calls->get_seek(disk) : 0.0; }
void CsCalibrateDiskServ(void *report, CsScenarioList *list) {
    if (state_calls->calibrate_disk_serv) state_calls->calibrate_disk_serv(report, list);
}
void CsGetMemoryCoeff(CsNode *node) {
    if (state_calls->get_memory_coeff) state_calls->get_memory_coeff(node);
}
void CsResetMemoryCoeff(CsNode *node) {
    if (state_calls->reset_memory_coeff) state_calls->reset_memory_coeff(node);
}
void CsAddMemberQlen(CsDisk *set, CsDisk *disks, int flag) {
    if (state_calls->add_member_qlen) state_calls->add_member_qlen(set, disks, flag);
}
void CsRecomputeSserverTxns(CsScenarioList *list) {
    if (state_calls->recompute_sserver_txns) state_calls->recompute_sserver_txns(list);
}

CsDisplayConfigurationHook CsSetDisplayConfigurationHook(CsDisplayConfigurationHook hook) {
    const CsDisplayConfigurationHook old = state_display_hook;
    state_display_hook = hook;
    return old;
}
CsUpdateFileListHook CsSetUpdateFileListHook(CsUpdateFileListHook hook) {
    const CsUpdateFileListHook old = state_file_list_hook;
    state_file_list_hook = hook;
    return old;
}
void VwDisplayConfiguration(CsScenarioList *list) {
    if (state_display_hook) state_display_hook(list);
}
void WCupdateFileList(const char *merg_file) {
    if (state_file_list_hook) state_file_list_hook(merg_file);
}

// ------------------------------------------------------------ CPU model changes

namespace {

// The node's own seconds per normalised second for the class under the
// node's present model.
double cpumodels_factor(const CsNode *node, const CsClass *cls) {
    const CsCpuNode cpu = CsCpuNodeOf(node);
    const CsCpuClass view = CsCpuClassOf(cls);
    return LibUnnormalizeCpu(&cpu, &view, 1.0);
}

// Multiplies the normalised CPU figures of a class and its subclasses.
void cpumodels_scale(CsClass *cls, double by) {
    if (!cls) return;
    cls->w.cpu_time *= by;
    cls->w.system_load *= by;
    for (CsSubclass *sub = cls->subclasses; sub; sub = sub->Next()) {
        sub->w.cpu_time *= by;
        sub->w.system_load *= by;
    }
}

const char *cpumodels_name(int os, int model) {
    const char *name = nullptr;
    LibGetCpuDbData(os, model, CPUDB_MODEL, &name);
    return name && *name ? name : "UNKNOWN";
}

}  // namespace

// A model number of zero or less, or a database count below 1, falls back to the largest count for
// the operating system.
int CsCpuCountLimit(int os_type, int model) {
    int maximum = 0;
    if (model > 0) LibGetCpuDbData(os_type, model, CPUDB_NCPU, &maximum);
    return model > 0 && maximum >= 1 ? maximum : LibCpuDbLargestCount(os_type);
}

// An os of zero or less means the node's present one. Between two rated models only the
// identifiers change. Otherwise the classes are rescaled to keep their node time, and the result
// is Kept when the new model is unrated, Declared when only the new one is rated.
CsCpuModelChange CsChangeCpuModel(CsNode *node, int model, int os) {
    if (!node || model < 0) return CsCpuModelChange::Unchanged;
    if (os <= 0) os = node->os_type;
    if (model == node->cpu_model && os == node->os_type) return CsCpuModelChange::Unchanged;
    const bool from_rated = LibCpuModelRated(node->os_type, node->cpu_model) != 0;
    const bool to_rated = LibCpuModelRated(os, model) != 0;
    if (from_rated && to_rated) {
        // The normalised demands stay: the new model runs them at its rating.
        node->os_type = os;
        node->cpu_model = model;
        return CsCpuModelChange::Scaled;
    }
    // Without two ratings nothing says how much faster the new model is:
    // every class keeps its time on the node's processor.
    auto keep = [&](CsClass *cls, double before) {
        // Node time is figure times factor. With 3.0 normalised, before 2.0 and after 0.5, the
        // figure is multiplied by 4 to 12.0, and 12.0 x 0.5 is again 6.0. If either factor is not
        // positive the figures stay untouched.
        const double after = cpumodels_factor(node, cls);
        if (before > 0.0 && after > 0.0) cpumodels_scale(cls, before / after);
    };
    struct Kept {
        CsClass *cls;
        double before;
    };
    std::vector<Kept> classes;
    // The old factors must all be taken before the identifiers change, as they are computed from
    // the node's present model.
    for (CsClass *cls = node->classes; cls; cls = cls->Next()) classes.push_back({cls, cpumodels_factor(node, cls)});
    // The total and swapper classes are held by their own pointers, so the walk over the classes
    // list is followed by these two.
    for (CsClass *cls : {node->total_class, node->swapper_class})
        if (cls) classes.push_back({cls, cpumodels_factor(node, cls)});
    node->os_type = os;
    node->cpu_model = model;
    for (const Kept &k : classes) keep(k.cls, k.before);
    const char *name = node->name ? node->name : "";
    if (!to_rated) {
        LibMessage("CPU_MODEL_KEPT", cpumodels_name(os, model), name);
        return CsCpuModelChange::Kept;
    }
    // A node measured without a known model: the new model is what it was.
    LibMessage("CPU_MODEL_DECLARED", name, cpumodels_name(os, model));
    return CsCpuModelChange::Declared;
}
