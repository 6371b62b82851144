// A node's CPU model and count changed by the user (Device Statistics, the
// unknown-device form, what-if scripts). The class records hold CPU time
// normalised by the node's model rating, so the model alone decides how
// fast the work runs; a change keeps or rescales that time as the two
// models' ratings allow.
#include <vector>

#include "cs_model.h"
#include "cs_model_internal.h"
#include "di_refdb.h"
#include "lib_message.h"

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

int CsCpuCountLimit(int os_type, int model) {
    int maximum = 0;
    if (model > 0) LibGetCpuDbData(os_type, model, CPUDB_NCPU, &maximum);
    return model > 0 && maximum >= 1 ? maximum : LibCpuDbLargestCount(os_type);
}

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
        const double after = cpumodels_factor(node, cls);
        if (before > 0.0 && after > 0.0) cpumodels_scale(cls, before / after);
    };
    struct Kept {
        CsClass *cls;
        double before;
    };
    std::vector<Kept> classes;
    for (CsClass *cls = node->classes; cls; cls = cls->Next()) classes.push_back({cls, cpumodels_factor(node, cls)});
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
