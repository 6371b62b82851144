// The model run driver: one scenario list built into the queueing network,
// solved pass by pass with the software-server and served-I/O results fed
// back until the classes settle, calibrated against the measured response
// times when a base model is built from freshly classified data, and mapped
// back into the records.
#include <chrono>
#include <cmath>
#include <ctime>
#include <memory>
#include <string>
#include <thread>

#include "cs_solved_cells.h"
#include "cs_model_files.h"
#include "cs_model_internal.h"
#include "cs_model_run.h"
#include "lib_message.h"
#include "lib_settings.h"

int model_ui = 0;
int dump_model = 0;
int bnhosts = 0;
CsModelRunStats cs_model_run_stats;

namespace {

constexpr double run_tolerance = 0.005;
constexpr double run_damping = 0.25;
constexpr int run_max_iterations = 300;   // the 301st unsettled iteration ends the pass
constexpr int run_calibration_passes = 5; // passes 0 to 5

struct RunFileCloser {
    void operator()(FILE *f) const { std::fclose(f); }
};
using RunTrace = std::unique_ptr<FILE, RunFileCloser>;

int run_class_type(const CsClass *c) { return c && c->class_def ? c->class_def->class_type : 0; }

// A base-model build from freshly classified data: some node is in state 2.
bool run_calibration_mode(const CsScenarioList *list, const CsScenarioList *target) {
    if (!dirty_model || !target) return false;
    for (const CsNode *n = list->nodes; n; n = n->Next())
        if (n->node_state == CS_NODE_CHANGED) return true;
    return false;
}

// The guest class's usage entry of the virtual CPU server, made when
// missing.
CsNodeSserver *run_usage_entry(CsClass *guest, CsSserver *server) {
    for (CsNodeSserver *u = guest->sservers; u; u = u->Next())
        if (u->link == server || CsSameName(u->name, server->name)) return u;
    LibAllocStorage(CsHead(&guest->sservers), NODE_SSERVER_RECORD, 0, 0);
    CsNodeSserver *u = guest->sservers;
    while (u->next) u = u->Next();
    u->number = LibGetMaxId(guest->sservers) + 1;
    u->name = server->name;
    u->device_code = CS_DEV_SSERVER;
    u->link = server;
    return u;
}

// A guest's processor time becomes calls to a software server that runs on
// the host's processor with one customer per virtual CPU. 0 after a message
// when a record cannot be added.
int run_virtual_cpus(CsScenarioList *list) {
    for (CsNode *node = list->nodes; node; node = node->Next())
        for (CsClass *g = node->classes; g; g = g->Next()) {
            if (run_class_type(g) != 6 || g->w.user_count == 0.0) continue;
            const std::string name = std::string("vCPU_") + CsNameOf(g);
            int created = 0;
            auto *def = static_cast<CsClassDef *>(LibAdd(&global_list, nullptr, nullptr, nullptr, CLASSDEF_RECORD,
                                                         name.c_str(), 0, 0, &created));
            if (!def) {
                LibMessage("ERROR_ADD", "class", name.c_str());
                return 0;
            }
            if (created) ++nclass;
            def->class_type = 16;
            def->model_type = 19;
            created = 0;
            auto *server = static_cast<CsSserver *>(LibAdd(&global_list, nullptr, nullptr, nullptr, SSERVER_RECORD,
                                                           name.c_str(), 0, 0, &created));
            if (!server) {
                LibMessage("ERROR_ADD", "Sserver", name.c_str());
                return 0;
            }
            if (created) ++nsservers;
            createAllLocalStructures(0, 0);
            if (g->w.cpu_time <= 0.0) g->w.cpu_time = 0.001;
            CsClass *vcpu = CsFind(node->classes, name.c_str());
            if (server->Call()) server->Call()->sserver_type = 3;
            server->owner = node;
            server->attach = vcpu;
            if (vcpu) {
                const int cpus = g->class_def->virtual_cpus > 0 ? g->class_def->virtual_cpus : 1;
                vcpu->w.user_count = vcpu->w.mpl = cpus;
                vcpu->w.cpu_time = g->w.cpu_time;
                // The guest's transactions carry that time: so the server's
                // processor time over all calls is the guest's measured time.
                vcpu->w.transactions = g->w.transactions;
                vcpu->w.priority = vcpu->w.base_priority = 10.0;
                vcpu->w.locks = 1.0;
            }
            if (CsNodeSserver *u = run_usage_entry(g, server); u->Call()) u->Call()->sync_visits = g->w.cpu_time;
            g->w.cpu_time *= 1e-10;
        }
    return 1;
}

// The model class of a class record for the Istack correction: its last
// subclass's when it has subclasses.
int run_last_model_class(int h, int j, const CsClass *c) {
    const int subclasses = LibCount(c->subclasses);
    return CsModelClass(h, j, subclasses > nworkload ? nworkload : subclasses);
}

// The processor work the I/O stack does for the classes of the model is
// already carried by the serving centre: the Istack class keeps the rest.
void run_istack_correction(CsScenarioList *list) {
    int n = 1;
    for (CsNode *node = list->nodes; node && n <= nhosts; node = node->Next(), ++n) {
        CsClass *mscp = nullptr, *istack = nullptr;
        int istack_at = 0, j = 1;
        for (CsClass *c = node->classes; c && j <= nclass && !(mscp && istack); c = c->Next(), ++j) {
            if (run_class_type(c) == 11) mscp = c;
            if (run_class_type(c) == 10) {
                istack = c;
                istack_at = j;
            }
        }
        if (!mscp || !istack) continue;
        const int i = run_last_model_class(n, istack_at, istack);
        const int serving = CsCentreServing(n), cpu = CsCentreProcessor(n);
        double sum = 0.0;
        int q = 1;
        for (CsNode *other = list->nodes; other && q <= nhosts; other = other->Next(), ++q) {
            int jj = 1;
            for (CsClass *c = other->classes; c && jj <= nclass; c = c->Next(), ++jj) {
                const int type = run_class_type(c);
                const int m = type == 10 || type == 11 ? 0 : run_last_model_class(q, jj, c);
                if (m && CsSolvedCell(serving, m)) sum += c->w.transactions * cl_visits[serving][m] * cl_services[serving][m];
            }
        }
        if (i && CsSolvedCell(cpu, i)) cl_visits[cpu][i] = CsCut(cl_visits[cpu][i] - sum / 20.0);
        const CsCpuNode view = CsCpuNodeOf(node);
        const double normal = LibNormalizeCpu(&view, sum);
        istack->w.cpu_time = CsCut(istack->w.cpu_time - CsShare(normal, istack->w.transactions));
        CsSubclass *last = istack->subclasses;
        while (last && last->next) last = last->Next();
        if (last) last->w.cpu_time = CsCut(last->w.cpu_time - CsShare(normal, last->w.transactions));
    }
}

// Closed classes that call software servers are solved against their
// measured throughput until pass 1 restores their type.
void run_server_classes(CsScenarioList *list) {
    int h = 1;
    for (CsNode *node = list->nodes; node && h <= nhosts; node = node->Next(), ++h) {
        int j = 1;
        for (CsClass *c = node->classes; c && j <= nclass; c = c->Next(), ++j) {
            const int m = CsModelClass(h, j, 0);
            if (m == 0) continue;
            if (c->class_def && c->class_def->model_type == 15 && c->sservers) {
                old_cl_type[m] = cl_type[m];
                cl_type[m] = CS_SERVER_MT;
            } else {
                old_cl_type[m] = -1;
            }
        }
    }
}

void run_restore_types(CsScenarioList *list) {
    int h = 1;
    for (CsNode *node = list->nodes; node && h <= nhosts; node = node->Next(), ++h) {
        int j = 1;
        for (CsClass *c = node->classes; c && j <= nclass; c = c->Next(), ++j) {
            const int m = c->subclasses ? 0 : CsModelClass(h, j, 0);
            if (m && old_cl_type[m] != -1) cl_type[m] = old_cl_type[m];
        }
    }
}

bool run_has_mscp(const CsScenarioList *list) {
    for (const CsNode *n = list->nodes; n; n = n->Next())
        for (const CsClass *c = n->classes; c; c = c->Next())
            if (run_class_type(c) == 11) return true;
    return false;
}

// Whether the class response times and throughputs settled since the last
// iteration; remembers them (the throughputs damped by f).
bool run_settled(double f) {
    bool settled = true, all_zero = true;
    for (int k = 1; k <= nmodelclass; ++k) {
        if (prev_rt[k] > 0.0) {
            all_zero = false;
            if (std::fabs(cl_rt[k] - prev_rt[k]) / prev_rt[k] > run_tolerance) settled = false;
        } else if (cl_rt[k] > 0.0) {
            settled = false;
        }
        double &prev = prev_tpt[0][k];
        const double now = cl_tpt[0][k];
        if (prev > 0.0 && now > 0.0) {
            all_zero = false;
            if (std::fabs(now - prev) / prev > run_tolerance) settled = false;
        }
        prev_rt[k] = cl_rt[k];
        prev = prev == 0.0 ? now : f * prev + (1.0 - f) * now;
    }
    return settled && !all_zero;
}

void run_solve(FILE *trace) {
    if (model_ui)
        Driver(nullptr, nullptr);
    else
        CsTransform(trace, nmodelclass, nchain, nclosed, ncenter);
}

}  // namespace

int CsModel(CsScenarioList *list, CsScenarioList *target) {
    if (!list) return 0;
    const bool calibrate = run_calibration_mode(list, target);
    cs_model_run_stats = CsModelRunStats{};
    cs_model_run_stats.calibrated = calibrate;
    if (calibrate && !run_virtual_cpus(list)) return 0;
    sat_flag = 0;
    if (nhosts < 1) {
        LibMessage("NO_DATA");
        return 0;
    }
    RunTrace trace;
    if (dump_model) {
        trace.reset(std::fopen("model.trace", "w"));
        if (!trace) {
            LibMessage("NOWRITE", "model.trace");
            return 0;
        }
    }
    if (target) {
        LibMessage("BLDING_BASE");
        auto *modeled = static_cast<CsScenarioList *>(LibFindRecord(global_list, LIB_FIND_NAME, "MODELED"));
        if (modeled && modeled->nodes && modeled->nodes->node_origin != CS_NODE_EXPANDED)
            CsDiskCalibrate(nullptr, modeled);
    } else {
        LibMessage("RUNNING_MODEL");
    }
    const std::time_t start = std::time(nullptr);

    int last_pass = 0;
    if (calibrate) {
        CsSolverRecomputeSserverTxns(list);
        last_pass = run_calibration_passes;
        bnhosts = nhosts;
        int h = 1;
        for (CsNode *node = list->nodes; node && h <= nhosts; node = node->Next(), ++h) {
            if (node->memory_block && node->memory_block[CS_MEM_SCS_MAXMSG] <= 0.0)
                node->memory_block[CS_MEM_SCS_MAXMSG] = 112.0;
            int j = 1;
            for (CsClass *c = node->classes; c && j <= nclass; c = c->Next(), ++j)
                c->w.system_load = c->w.static_load = 0.0;
        }
    }

    CsModelDecompose(list);
    CsModelMemory(list);
    CsModelIn(list);
    const bool mscp = run_has_mscp(list);
    // No class runs against its measured throughput unless said below.
    old_cl_type.Fill(-1);
    if (calibrate) {
        run_istack_correction(list);
        if (nsservers > 0 && nworkload == 0) run_server_classes(list);
    }

    const double f = nsservers > 0 ? run_damping : 0.0;
    int delay_center = 1;
    LibGetResource("Model", "DelayCenter", &delay_center);
    bool failed = false;
    for (int p = 0; p <= last_pass; ++p) {
        for (int k = 0; k <= nmodelclass; ++k) {
            prev_rt[k] = 0.0;
            prev_tpt[0][k] = 0.0;
        }
        ++cs_model_run_stats.passes;
        int &solutions = cs_model_run_stats.solutions.emplace_back(0);
        for (int iteration = 1;; ++iteration) {
            ++solutions;
            run_solve(trace.get());
            CsUpdateSserverParams(trace.get(), list);
            if (nsservers > 0 && p == 1) run_restore_types(list);
            if (nsservers <= 0 && !mscp) break;
            CsUpdateMscpParams(trace.get(), list);
            if (run_settled(f)) break;
            if (iteration > run_max_iterations) {
                LibMessage("CONVERG_PROB");
                std::this_thread::sleep_for(std::chrono::seconds(2));
                failed = true;
                break;
            }
        }
        if (delay_center == 0) break;
        if (calibrate) {
            CsSystemLoad(trace.get(), list, target, p);
            CsUpdateDelayCenter(trace.get(), list);
        }
    }

    if (calibrate) {
        // Calibration meets a class only as far as its levers reach: say
        // which classes the model still gets more than the tolerance wrong.
        cs_model_run_stats.calibration_misses = CsCalibrationMisses(list, target);
        for (const CsCalibrationMiss &miss : cs_model_run_stats.calibration_misses)
            LibMessage("CALIB_MISSED", miss.cls.c_str(), miss.node.c_str(), miss.modelled / 1000.0,
                       miss.measured / 1000.0, static_cast<int>(kCsCalibrationTolerance * 100.0 + 0.5));
    }
    CsModelOut(list);
    const long elapsed = static_cast<long>(std::time(nullptr) - start);
    if (!target) LibMessage("MODEL_COMPLETE", static_cast<int>(elapsed > 0 ? elapsed : 0));
    LibPutResource("Model", "GlobalScope", 1);
    return failed ? 0 : 1;
}
