// The report entry points: each checks that the data its report needs
// exists, reads its kind's section mask and runs the report's writer.
// 1 when the writer ran, 0 when the entry point refused (reported).
#include <cstdint>
#include <cstring>
#include <string>

#include "cs_session.h"
#include "lib_message.h"
#include "lib_root.h"
#include "lib_settings.h"
#include "session_parts.h"

namespace {

enum : int { entry_user = 0, entry_class = 1, entry_model = 3, entry_validation = 6 };

// Reports the progress message, then finds the kind's current mask; null
// (UNDEFINED with the text) when the kind has no record.
const int *entry_start(const char *progress, int kind, const char *missing) {
    LibMessage(progress);
    const ReportSpec *spec = CsReportSpecOf(kind);
    if (!spec || !spec->mask) {
        LibMessage("UNDEFINED", missing);
        return nullptr;
    }
    return spec->mask;
}

// The "MEASURED" list with nodes, else NO_MERG_READ.
CsScenarioList *entry_measured() {
    CsScenarioList *list = LibHaveMeasuredData();
    if (!list) LibMessage("NO_MERG_READ");
    return list;
}

// The solved "MODELED" list with nodes: NO_BASE without one, the base-model
// check when asked for, RUN_MODEL while it is not solved.
CsScenarioList *entry_solved(bool check_base) {
    CsScenarioList *list = global_list ? CsFind(global_list, "MODELED") : nullptr;
    if (!list || !list->nodes) {
        LibMessage("NO_BASE");
        return nullptr;
    }
    if (check_base && !LibHaveBaseModel(1)) return nullptr;
    if (!report_model_ok) {
        LibMessage("RUN_MODEL");
        return nullptr;
    }
    return list;
}

// The named node of the list, else NODE_NOT_FOUND with the name.
CsNode *entry_node(CsScenarioList *list, const char *name) {
    CsNode *node = name ? CsFind(list->nodes, name) : nullptr;
    if (!node) LibMessage("NODE_NOT_FOUND", name ? name : "");
    return node;
}

void *entry_widget(void *widget) {
    return LibGetUI() == LIB_UI_MOTIF && view_report == 0 ? nullptr : widget;
}

// Runs a writer for one node with cur_node set to the node's number.
template <typename Writer>
void entry_for_node(CsNode *node, Writer writer) {
    const std::int16_t kept = cur_node;
    cur_node = static_cast<std::int16_t>(node->number);
    writer();
    cur_node = kept;
}

void entry_note_node_name(const char *name) {
    CsNodeEntry(rep_nodename, cur_node < 0 ? 0 : cur_node) = name ? name : "";
}

}  // namespace

int CsPrintUserSummary(void *widget, const char *path, const char *node) {
    widget = entry_widget(widget);
    if (!entry_measured()) return 0;
    if (cdm_procs.empty()) {
        LibMessage("NO_USER_PROFILE");
        return 0;
    }
    // Only the node loaded last keeps its per-user records: a named node
    // other than that one gets no report rather than another node's users.
    const char *held = node_ptr && node_ptr->name ? node_ptr->name : "";
    if (node && *node && std::strcmp(node, held) != 0) {
        LibMessage("USR_OTHER_NODE", node, held);
        return 0;
    }
    const int *mask = entry_start("PRNT_USR_SUM", entry_user, "PLAN-E-NORPT: User summary report not found");
    if (!mask) return 0;
    CsWriteUsr(path, widget, *mask);
    return 1;
}

int CsPrintClassSummary(void *widget, const char *path, const char * /*node*/) {
    widget = entry_widget(widget);
    CsScenarioList *measured = entry_measured();
    if (!measured) return 0;
    const int *mask = entry_start("PRNT_CLS_SUM", entry_class, "PLAN-E-NORPT: Class summary report not found");
    if (!mask) return 0;
    CsWriteWan(path, measured, nullptr, widget, *mask);
    return 1;
}

int CsPrintClassDetail(void *widget, const char *path, const char *name) {
    parent_widget = nullptr;
    CsScenarioList *measured = entry_measured();
    if (!measured) return 0;
    CsNode *node = entry_node(measured, name);
    if (!node) return 1;
    const int *mask = entry_start("PRNT_CLS_DET", entry_class, "PLAN-E-NORPT: Class detail report not found");
    if (!mask) return 0;
    entry_for_node(node, [&] { CsWriteWan(path, measured, node, widget, *mask); });
    return 1;
}

int CsPrintModelSummary(void *widget, const char *path, const char * /*node*/) {
    CsScenarioList *modeled = entry_solved(true);
    if (!modeled) return 0;
    const int *mask = entry_start("PRNT_MODEL_SUM", entry_model, "PLAN-E-NORPT: Model summary report not found");
    if (!mask) return 0;
    CsWriteModel(path, modeled, nullptr, widget, *mask);
    return 1;
}

int CsPrintModelDetail(void *widget, const char *path, const char *name) {
    CsScenarioList *modeled = entry_solved(false);
    if (!modeled) return 0;
    entry_note_node_name(name);
    CsNode *node = entry_node(modeled, name);
    if (!node) return 1;
    const int *mask = entry_start("PRNT_MODEL_DET", entry_model, "PLAN-E-NORPT: Model detail report not found");
    if (!mask) return 0;
    entry_for_node(node, [&] { CsWriteModel(path, modeled, node, widget, *mask); });
    return 1;
}

int CsPrintModelInput(void *widget, const char *path, const char *name) {
    CsScenarioList *modeled = entry_solved(true);
    if (!modeled) return 0;
    for (CsNode *node = modeled->nodes; node; node = node->Next())
        if (node->node_state == 5) {
            LibMessage("CONFIG_EDITED");
            return 0;
        }
    entry_note_node_name(name);
    CsNode *node = entry_node(modeled, name);
    if (!node) return 1;
    const int *mask = entry_start("PRNT_MODEL_INP", entry_model, "PLAN-E-NORPT: Model Input report not found");
    if (!mask) return 0;
    entry_for_node(node, [&] { CsWriteInput(path, modeled, node, node->number, widget, *mask); });
    return 1;
}

int CsAutoValidate(void *widget, const char *path, const char * /*node*/) {
    if (!LibHaveMeasuredData() && !meas_cpu_cls) {
        LibMessage("NO_MERG_READ");
        return 0;
    }
    if (!LibHaveBaseModel(1)) return 0;
    const int *mask = entry_start("MSG_RPT_VALID", entry_validation, "PLAN-E-NORPT: Model validation report not found");
    if (!mask) return 0;
    CsWriteValidate(widget, path, *mask);
    return 1;
}
