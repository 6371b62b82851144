// The batch saturation run: base step, reduced-load pass, growth steps, the
// stop test and the step history.
#include <algorithm>
#include <optional>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "cs_measured.h"
#include "cs_model_files.h"
#include "cs_model_run.h"
#include "cs_saturation.h"
#include "cs_solver.h"
#include "lib_codes.h"
#include "lib_message.h"
#include "lib_settings.h"

// Solves a model at its base load and then at a series of changed loads, and keeps the results of
// each step for a plan file or a window's report. Both public entry points go through one engine,
// which solves, records, tests device use against thresholds, changes the load in place and solves
// again. The recorded base load is matched to the scenario list by position only, so the list must
// keep its shape during a run. The step history, utilisation tables and base load are shared
// state, emptied when the engine returns.
CsSaturationHistory sat_history;
CsSaturationUtilization sat_utilization;
// Tested before each growth step, so setting it during a run lets the step in progress finish and
// then ends the loop as a normal stop, with the report still written.
int sat_stop_flag = 0;
int sat_return_bload = 0;

namespace {

// A function-local static, built at first use. Each hook may be empty; the callers in this file
// test for that and fall back or do nothing.
CsSaturationHooks &satur_hooks() {
    static CsSaturationHooks hooks;
    return hooks;
}

// Solves the current list through the registered hook, or with CsModel if there is none. The
// engine takes 1 as success and any other result as failure.
int satur_solve() {
    const auto &hooks = satur_hooks();
    return hooks.solve ? hooks.solve() : CsModel(cur_list, nullptr);
}

void satur_report(const std::string &path, CsScenarioList *list) {
    const auto &hooks = satur_hooks();
    if (hooks.write_report) hooks.write_report(path.c_str(), list);
}

// The value starts at 0, so a lookup that stores nothing reads as 0.
int satur_setting(const char *group, const char *key) {
    int value = 0;
    LibGetResource(group, key, &value);
    return value;
}

std::string satur_text_setting(const char *group, const char *key) {
    char *text = nullptr;
    LibGetResource(group, key, &text);
    return text ? std::string(text) : std::string();
}

// Model types whose load grows.
bool satur_grows_users(int type) { return type == 15 || type == 13 || type == 14; }
bool satur_grows_trans(int type) { return type == 16 || type == 13 || type == 14 || type == 9 || type == 10; }

// Visits classes in node order, then class order. The base load is stored and read back by
// counting along this walk, so a change of order here would give classes each other's loads.
template <typename F>
void satur_each_class(CsScenarioList *list, F &&f) {
    if (!list) return;
    for (CsNode *node = list->nodes; node; node = node->Next())
        for (CsClass *cls = node->classes; cls; cls = cls->Next()) f(node, cls);
}

// One positive rate anywhere switches the whole run from percent steps to growth rates. For a
// class with subclasses only the subclasses' rates count; negative rates alone do not switch it.
bool satur_growth_rate_mode(CsScenarioList *list) {
    bool found = false;
    satur_each_class(list, [&](CsNode *, CsClass *cls) {
        if (found) return;
        if (!cls->subclasses) {
            found = cls->w.growth > 0.0;
            return;
        }
        for (CsSubclass *sub = cls->subclasses; sub && !found; sub = sub->Next()) found = sub->w.growth > 0.0;
    });
    return found;
}

// A class's own growth rate, or its subclasses' (the first not 0).
double satur_class_growth(const CsClass *cls) {
    if (!cls->subclasses) return cls->w.growth;
    for (const CsSubclass *sub = cls->subclasses; sub; sub = sub->Next())
        if (sub->w.growth != 0.0) return sub->w.growth;
    return 0.0;
}

// The names joined for a message, each once.
void satur_add_name(std::string &names, const char *name) {
    const std::string n = name ? name : "";
    // The separators at both ends make the search match whole names: with "ABC" in the list, ",
    // AB, " is not found in ", ABC, ", so AB is still added.
    const std::string padded = ", " + names + ", ";
    if (n.empty() || padded.find(", " + n + ", ") != std::string::npos) return;
    names += names.empty() ? n : ", " + n;
}

// The base load of every class and subclass, in walk order.
struct SaturBase {
    double users, mpl, trans;
};
// Subclasses of all classes lie in one flat vector, so a reader must step over the subclasses of
// every class it passes, even of one it does not change.
struct SaturBaseLoad {
    std::vector<SaturBase> classes;
    std::vector<double> subclasses;
};

SaturBaseLoad satur_record_base(CsScenarioList *list) {
    SaturBaseLoad base;
    satur_each_class(list, [&](CsNode *, CsClass *cls) {
        base.classes.push_back({cls->w.user_count, cls->w.mpl, cls->w.transactions});
        for (CsSubclass *sub = cls->subclasses; sub; sub = sub->Next()) base.subclasses.push_back(sub->w.transactions);
    });
    return base;
}

// Puts back users, mpl and transactions but does not solve, so response times and utilisations
// stay those of the last solution until the caller solves again. Classes beyond the recorded ones
// are left alone.
void satur_return_base(CsScenarioList *list, const SaturBaseLoad &base) {
    std::size_t c = 0, s = 0;
    satur_each_class(list, [&](CsNode *, CsClass *cls) {
        if (c < base.classes.size()) {
            cls->w.user_count = base.classes[c].users;
            cls->w.mpl = base.classes[c].mpl;
            cls->w.transactions = base.classes[c].trans;
        }
        ++c;
        for (CsSubclass *sub = cls->subclasses; sub; sub = sub->Next(), ++s)
            if (s < base.subclasses.size()) sub->w.transactions = base.subclasses[s];
    });
}

// One step of growth for every class of the list.
void satur_grow(CsScenarioList *list, const SaturBaseLoad &base, double step, bool rate_mode, bool compound) {
    auto grow = [&](double &value, double base_value, double rate) {
        const double s = rate_mode ? rate : step;
        // Adds to the current value, so steps build on each other. From a base of 200 with a step
        // of 10, two calls give 220 and 240; with compound growth they give 220 and 242. In rate
        // mode the item's own rate replaces the step.
        value += s * (compound ? value : base_value) / 100.0;
    };
    std::size_t c = 0, s = 0;
    satur_each_class(list, [&](CsNode *, CsClass *cls) {
        const std::size_t ci = c++;
        const int type = cls->class_def ? cls->class_def->model_type : 0;
        const std::size_t first_sub = s;
        // Moves past this class's subclasses before any of the returns below, so that the next
        // class still finds its own base values.
        for (CsSubclass *sub = cls->subclasses; sub; sub = sub->Next()) ++s;
        if (ci >= base.classes.size()) return;
        const SaturBase &b = base.classes[ci];
        const double g = cls->w.growth;
        if (satur_grows_users(type)) {
            grow(cls->w.user_count, b.users, g);
            grow(cls->w.mpl, b.mpl, g);
        }
        if (!satur_grows_trans(type)) return;
        // Where there are subclasses, their transactions grow, each by its own base and rate, and
        // the class's own figure is left as it is.
        if (!cls->subclasses) {
            grow(cls->w.transactions, b.trans, g);
            return;
        }
        std::size_t si = first_sub;
        for (CsSubclass *sub = cls->subclasses; sub; sub = sub->Next(), ++si)
            if (si < base.subclasses.size()) grow(sub->w.transactions, base.subclasses[si], sub->w.growth);
    });
}

// The step report name: the run's name and the load percent.
std::string satur_report_name(const std::string &name, int load) {
    // A load of 20 gives ".rpt_00020" and -20 gives ".rpt_M00020". Zero would take the M form too,
    // which is why the engine builds the base step's name itself.
    char suffix[32];
    if (load > 0)
        std::snprintf(suffix, sizeof suffix, ".rpt_%05d", load);
    else
        std::snprintf(suffix, sizeof suffix, ".rpt_M%05d", -load);
    return name + suffix;
}

// Fills one row of quantities for a class or subclass. The breakdown holds each resource's total
// with its wait included, so service is the difference: a total of 0.5 with a wait of 0.2 is
// stored as 0.3 and 0.2.
void satur_slot(std::vector<double> &out, double resp, double thruput, double cpu, const double *bd) {
    out.assign(CS_SAT_QUANTITIES, 0.0);
    out[CS_SAT_RESP] = resp;
    out[CS_SAT_THRUPUT] = thruput;
    out[CS_SAT_CL_CPU] = cpu;
    const std::pair<int, int> parts[] = {{CS_RT_CPU, CS_RT_CPU_WAIT},         {CS_RT_DISK, CS_RT_DISK_WAIT},
                                         {CS_RT_SERVER, CS_RT_SERVER_WAIT},   {CS_RT_CHANNEL, CS_RT_CHANNEL_WAIT},
                                         {CS_RT_ADAPTER, CS_RT_ADAPTER_WAIT}, {CS_RT_NET, CS_RT_NET_WAIT},
                                         {CS_RT_SSERVER, CS_RT_SSERVER_WAIT}};
    // From here the slots are filled by counting, so the CS_SAT_ constants must run service, wait,
    // service, wait in the same resource order as the table above.
    int q = CS_SAT_CPU_SERV;
    for (const auto &[res, wait] : parts) {
        out[q++] = bd[res] - bd[wait];
        out[q++] = bd[wait];
    }
    out[CS_SAT_SW_DELAY] = bd[CS_RT_SOFTWARE_DELAY];
    out[CS_SAT_RMT_DELAY] = bd[CS_RT_SERVING_DELAY];
}

void satur_entries(std::vector<CsSatEntry> &out, const CsDeviceRecord *first) {
    for (const CsDeviceRecord *e = first; e; e = e->Next()) out.push_back({e->stats[0], e->stats[2]});
}

// The node's CPU utilisation, or that of its virtual CPU software server.
double satur_node_cpu(const CsNode *node) {
    const std::string mark = std::string("$vCPU_") + (node->name ? node->name : "");
    // A server whose name matches but has no link is passed over; if no match has one, the node's
    // own figure is used.
    for (const CsDeviceRecord *e = node->sservers; e; e = e->Next())
        if (e->name && std::strstr(e->name, mark.c_str()) && e->link)
            return static_cast<const CsDeviceRecord *>(e->link)->stats[0];
    return node->cpu_util;
}

}  // namespace

void CsSayClassGrowth(CsScenarioList *list, bool rate_mode) {
    std::string by_rate, not_at_all;
    satur_each_class(list, [&](CsNode *, CsClass *cls) {
        const int type = cls->class_def ? cls->class_def->model_type : 0;
        // Type 0 stands for a class without a definition. Classes whose users grow are not named
        // in either message; those that grow by transactions alone go in the first, and those with
        // a rate but a type that cannot grow go in the second.
        const bool asked = satur_class_growth(cls) != 0.0;
        if (rate_mode && !asked) return;
        if (satur_grows_users(type)) return;
        if (satur_grows_trans(type))
            satur_add_name(by_rate, cls->name);
        else if (asked) {
            char type_name[64] = {};
            LibDecodeType(type, type_name);
            satur_add_name(not_at_all, (std::string(cls->name ? cls->name : "") + " (" +
                                        (*type_name ? type_name : "no type") + ")").c_str());
        }
    });
    if (!by_rate.empty()) LibMessage("GROWTH_BY_RATE", by_rate.c_str());
    if (!not_at_all.empty()) LibMessage("GROWTH_NONE", not_at_all.c_str());
}

// Replaces the whole set at once, so a hook left empty in the new set is dropped even if it was
// registered before.
void CsRegisterSaturationHooks(CsSaturationHooks hooks) { satur_hooks() = std::move(hooks); }

// Returns a reference to the stored hook, which may be empty; calling an empty std::function
// throws, so test it first.
const std::function<void(FILE *, const char *, const char *)> &CsSaturationPageTitle() {
    return satur_hooks().page_title;
}

double CsSaturationKneeSlope() {
    const auto &hooks = satur_hooks();
    return hooks.hrth ? hooks.hrth() : 0.0;
}

// Appends one solved step. The nodes' slots follow walk order, with one slot for a class without
// subclasses and otherwise one for each subclass, so a reader has to walk the list in the same
// way. A null list still adds a step, with no nodes.
void CsRecordSaturationStep(CsScenarioList *list, double load) {
    CsSatStep step;
    for (CsNode *node = list ? list->nodes : nullptr; node; node = node->Next()) {
        CsSatNode &n = step.nodes.emplace_back();
        n.cpuUtil = satur_node_cpu(node);
        n.memUtil = node->memory_util;
        for (CsClass *cls = node->classes; cls; cls = cls->Next()) {
            if (!cls->subclasses) {
                satur_slot(n.slots.emplace_back(), cls->response_time, cls->arrival_rate, cls->cpu_util,
                           cls->breakdown);
                continue;
            }
            for (CsSubclass *sub = cls->subclasses; sub; sub = sub->Next())
                satur_slot(n.slots.emplace_back(), sub->response_time, sub->arrival_rate, sub->cpu_util,
                           sub->breakdown);
        }
        satur_entries(n.entries[CS_SAT_DISK], node->disks);
        satur_entries(n.entries[CS_SAT_CTRL], node->servers);
        satur_entries(n.entries[CS_SAT_ADPT], node->adapters);
        satur_entries(n.entries[CS_SAT_NET], node->nets);
        satur_entries(n.entries[CS_SAT_BRS], node->brouters);
        satur_entries(n.entries[CS_SAT_CS], node->sservers);
    }
    // The step, its load and its tag are added together; the tag is the index of the other two and
    // lets the steps be ordered later without moving them.
    sat_history.steps.push_back(std::move(step));
    sat_history.stepArray.push_back(load);
    sat_history.stepTag.push_back(sat_history.stepIndex);
    ++sat_history.stepIndex;
}

namespace {

// `at_base`: the base load of a growth run, which then cannot grow at all:
// every device past its threshold is an error naming it.
int satur_check(CsScenarioList *list, bool window, bool at_base = false) {
    // A positive step size is a condition of every test here. Once the engine has made the step
    // negative, the check reports nothing and returns 0, so a run that lowers the load is not
    // stopped by the threshold it began above.
    const int step_size = satur_setting("Model", "StepSize");
    bool passed = false;
    auto report = [&](const char *message, const char *kind, const char *name) {
        if (at_base)
            LibMessage("GROWTH_BASE_EXCEEDS", kind, name ? name : "");
        else
            LibMessage(message, name ? name : "");
        passed = true;
    };
    auto check = [&](const CsDeviceRecord *first, const char *key, const char *message, const char *kind,
                     auto &&tested) {
        const double threshold = satur_setting("Model", key);
        // The comparison is strict: use equal to the threshold does not pass it. The walk goes on
        // after a hit, so every device past its threshold gets its own message.
        for (const CsDeviceRecord *r = first; r; r = r->Next())
            if (tested(r) && r->stats[0] > threshold && step_size > 0) report(message, kind, r->name);
    };
    if (!list) return 0;
    const double cpu_threshold = satur_setting("Model", "CpuThreshold");
    for (const CsNode *node = list->nodes; node; node = node->Next())
        if (node->cpu_util > cpu_threshold && step_size > 0)
            report("CPU_EXCEED_THRES", "the processor of node", node->name);
    auto all = [](const CsDeviceRecord *) { return true; };
    // The window's run leaves adapters and buses out, so it can go on to a load at which the batch
    // run would have stopped.
    if (!window) {
        check(list->adapters, "AdapterThreshold", "ADAPTER_EXCEED_THRES", "adapter", all);
        check(list->nets, "BusThreshold", "BUS_EXCEED_THRES", "bus", all);
    }
    check(list->disks, "DiskThreshold", "DISK_EXCEED_THRES", "disk", all);
    check(list->servers, "HscThreshold", "SERVER_EXCEED_THRES", "disk server", all);
    // Only software servers with a call block of type 2 or 3 are tested; the others can pass the
    // threshold without stopping the run.
    check(list->sservers, "SserverThreshold", "SSERVER_EXCEED_THRES", "software server", [](const CsDeviceRecord *r) {
        const CsCallBlock *call = r->Call();
        return call && (call->sserver_type == 2 || call->sserver_type == 3);
    });
    return passed && step_size > 0 ? 1 : 0;
}

}  // namespace

int CsCheckThresholds(CsScenarioList *list) { return satur_check(list, false); }
int CsCheckRunThresholds(CsScenarioList *list) { return satur_check(list, true); }

namespace {

// Sorts stepTag by ascending load; equal loads keep their recording order.
void satur_sort_steps() {
    // Only the tags move; loads and steps stay in recording order, so a reader must go through the
    // tags. Loads recorded as 0, -10, -20, 10 give the tags 2, 1, 0, 3.
    auto &tag = sat_history.stepTag;
    const auto &load = sat_history.stepArray;
    std::stable_sort(tag.begin(), tag.end(), [&](int a, int b) { return load[a] < load[b]; });
}

// Declared ahead of its definition because the run guard's destructor empties the store.
std::optional<SaturBaseLoad> &satur_base_store();

// What a run changes and puts back at its end, however it ends.
// The steps after the base load are one series of solutions: each step
// starts from the one before (CsSolutionSeriesBegin). The base load, and
// the base load put back at the end of a run, are solved on their own.
class SaturSeries {
  public:
    // Begin and end are tied to the object's life, so every return from the engine closes an open
    // series. Copying is barred because a copy would end the series twice.
    SaturSeries() { CsSolutionSeriesBegin(); }
    ~SaturSeries() { CsSolutionSeriesEnd(); }
    SaturSeries(const SaturSeries &) = delete;
    SaturSeries &operator=(const SaturSeries &) = delete;
};

class SaturRunGuard {
  public:
    explicit SaturRunGuard(int step_size) : step_size_(step_size) {}
    SaturRunGuard(const SaturRunGuard &) = delete;
    SaturRunGuard &operator=(const SaturRunGuard &) = delete;
    void HoldViewReport() {
        // A second call must not save again, or the 0 set below would replace the caller's value.
        if (held_) return;
        view_saved_ = view_report;
        view_report = 0;
        held_ = true;
    }
    // Runs on every way out of the engine. The history and tables are gone after this, so the
    // reports that use them must be written first. The step size goes back because the engine may
    // have set it to 1 or turned it negative.
    ~SaturRunGuard() {
        sat_history.Clear();
        sat_utilization.Clear();
        satur_base_store().reset();
        if (held_) view_report = view_saved_;
        LibPutResource("Model", "StepSize", step_size_);
    }

  private:
    int step_size_;
    int view_saved_ = 0;
    bool held_ = false;
};

}  // namespace

namespace {

// How a run differs: the batch run keeps the step history and may write for
// the central server; the window's run keeps utilisation tables for its
// report, tests fewer devices, reports progress and can be halted.
struct SaturRun {
    // The entry points fill these fields by position, so their order matters.
    bool window;
    std::string name;
    bool to_files;
    int return_flag;
};

}  // namespace

namespace {

// The base load of the run in progress, for CsReturnBaseLoad.
std::optional<SaturBaseLoad> &satur_base_store() {
    static std::optional<SaturBaseLoad> base;
    return base;
}

void satur_progress(const std::string &text) {
    const auto &hooks = satur_hooks();
    if (hooks.progress) hooks.progress(text.c_str());
}

void satur_events() {
    const auto &hooks = satur_hooks();
    if (hooks.dispatch_events) hooks.dispatch_events();
}

int satur_engine(const SaturRun &run) {
    // Set for the length of the run and replaced near its end by the caller's choice.
    sat_return_bload = 1;
    if (run.window) sat_flag = sat_stop_flag = 0;
    std::string study = satur_text_setting("Main", "StudyName");
    std::erase(study, ' ');
    std::string label = satur_text_setting("Saturate", "StepLabel");
    const auto first = label.find_first_not_of(" \t");
    label = first == std::string::npos ? std::string() : label.substr(first, label.find_last_not_of(" \t") - first + 1);
    const int saved_step = satur_setting("Model", "StepSize");
    // Made before the first change to StepSize, so that the value put back is the caller's. It is
    // also declared before the series, which therefore ends first.
    SaturRunGuard guard(saved_step);

    CsScenarioList *list = cur_list;
    int step = saved_step;
    const bool rate_mode = satur_growth_rate_mode(list);
    if (rate_mode) {
        // With a step of 1 the load figure is simply the number of growth periods taken, and the
        // positive StepSize keeps the threshold check active.
        step = 1;
        LibPutResource("Model", "StepSize", 1);
    }
    const int max_steps = satur_setting("Model", "MaximumSteps");
    sat_history.Clear();
    if (run.window) sat_utilization.Allocate(list, max_steps);

    const std::string &name = run.name;
    if (!name.empty()) saturation_done = 1;
    const char *column = rate_mode ? label.c_str() : "Percent Growth";
    auto check = [&] { return run.window ? CsCheckRunThresholds(list) : CsCheckThresholds(list); };
    auto solve = [&] {
        const int result = satur_solve();
        if (run.window) satur_events();
        return result;
    };
    // After a step's solution: its report, then what is kept of it.
    auto keep = [&](int number, int load) {
        if (run.to_files) satur_report(load == 0 && number == 0 ? name + ".rpt_00000" : satur_report_name(name, load),
                                       cur_list);
        if (run.window) CsRecordRunUtilization(number, cur_list);
        // The step at which an open workload saturates ends the run: its DTR
        // rows show the saturated classes' response as SAT; the step history
        // (the plan file's figures) keeps only the steps with a steady state.
        if (run.to_files) CmdWriteDTR(cur_list, name.c_str(), load, study.c_str(), column);
        // The base step is kept even when saturated, so the history has the figures that the other
        // steps are compared with.
        if (sat_flag && number != 0) return;
        if (!run.window) CsRecordSaturationStep(cur_list, load);
    };

    // A failed solution ends the run with its result; a window run asked to
    // return puts the base load back first (the settings go back through
    // the guard).
    std::optional<SaturSeries> series;
    auto fail = [&](int failed) {
        // The series must be closed first, because putting the base load back solves the model on
        // its own.
        series.reset();
        if (run.window && run.return_flag && satur_base_store()) CsReturnBaseLoad();
        return failed;
    };

    LibMessage("MODEL_RUN_LOAD");
    if (run.window) {
        satur_events();
        satur_progress("current load...");
    }
    int result = solve();
    // Nothing has been grown yet, so there is no load to put back and the guard alone cleans up.
    if (result != 1) return result;
    // Comes after the base solution, so view_report has its effect there and is off for the later
    // steps.
    guard.HoldViewReport();
    keep(0, 0);

    if (rate_mode && !run.window && satur_check(list, false, true)) {
        // A growth run whose base load already passes a threshold has no
        // step to take: it fails, with the base step's report written.
        return 0;
    }
    // The base load is already too high, so the run goes down instead: a step of 10 becomes -10
    // and the loads are -10, -20 and so on. In rate mode the step stays positive and the loop
    // below stops at its first test.
    if (check() && !rate_mode) {
        step = -step;
        LibPutResource("Model", "StepSize", step);
    }
    CsSayClassGrowth(list, rate_mode);
    series.emplace();
    // Must come before the first growth, since the non-compound steps and the return to base both
    // use these values.
    satur_base_store() = satur_record_base(list);
    const SaturBaseLoad &base = *satur_base_store();
    bool compound = satur_setting("Model", "CompoundGrowth") != 0;

    // A percent run that is about to grow first looks below the base. With a step of 10 it solves
    // -10 to -90, or fewer if the maximum is reached; -100 would leave no load at all.
    if (!rate_mode && step > 0 && !compound) {
        const int less = -step;
        for (int k = 1; k < max_steps; ++k) {
            const int load = k * less;
            if (load <= -100) break;
            LibMessage("RUN_LESS_LOAD", load);
            satur_grow(list, base, less, false, false);
            result = solve();
            if (result != 1) return fail(result);
            keep(k, load);
        }
        // The loads were lowered in place. Without this return and solution, growth would start
        // from the lowest load and the first threshold test would read that load's device use.
        satur_return_base(list, base);
        result = solve();
    }

    if (!run.window) sat_stop_flag = 0;
    int last = 0;
    for (int k = 1;; ++k) {
        // The test reads the last solution, so the step that passes a threshold is itself solved
        // and kept, and the run ends before the next one.
        if (check() || sat_flag || sat_stop_flag || result == 0) break;
        // The base step counts towards the maximum: with 5, the loop takes steps 1 to 4.
        if (k >= max_steps) break;
        // A label for messages, file names and history, not the exact growth. With compound growth
        // and a step of 10, the second step is labelled 20 although the load has risen by 21
        // percent.
        const int load = k * step;
        if (load <= -100) break;
        char text[64];
        if (load > 0) {
            LibMessage(rate_mode ? "RUN_STEP_LOAD" : "RUN_ADD_LOAD", load);
            if (rate_mode)
                std::snprintf(text, sizeof text, "%s %d...", label.c_str(), k);
            else
                std::snprintf(text, sizeof text, "%d%% additional load...", load);
        } else {
            LibMessage("RUN_LESS_LOAD", load);
            std::snprintf(text, sizeof text, "%d less load...", load);
        }
        if (run.window) satur_progress(text);
        // Read again for each step, so a change of the setting during the run counts from the next
        // step.
        compound = satur_setting("Model", "CompoundGrowth") != 0;
        satur_grow(list, base, step, rate_mode, compound);
        result = solve();
        if (result != 1) return fail(result);
        keep(k, load);
        last = k;
    }

    if (run.window) {
        CsWriteSaturationReport(last, list, name.c_str());
        sat_utilization.Clear();
        const auto &hooks = satur_hooks();
        if (hooks.hot_devices) hooks.hot_devices(list);
    } else {
        // The reduced loads were recorded after the base, so the tags are sorted before the plan
        // file is written.
        satur_sort_steps();
        CsWritePlanFile(list);
    }
    // Ends the series now rather than at the return, so that the base load below is solved on its
    // own.
    series.reset();
    sat_return_bload = run.return_flag;
    if (sat_return_bload) {
        LibMessage("RETURN_WORKLOAD");
        result = CsReturnBaseLoad();
        if (result != 1) {
            // The model has no valid base solution at this point, so the run no longer counts as
            // done although its steps were written.
            saturation_done = 0;
            return result;
        }
    } else if (run.window) {
        LibMessage("RETAIN_WORKLOAD");
    }
    return 1;
}

}  // namespace

// Puts back and solves the base load of the run in progress. The store is emptied when a run ends,
// so a later call changes nothing and returns 1.
int CsReturnBaseLoad() {
    const auto &base = satur_base_store();
    if (!base) return 1;   // a halt before the base load was recorded: nothing to put back
    satur_return_base(cur_list, *base);
    return satur_solve();
}

// The three arguments are not used. The name is the first that is not empty of satur_fname,
// nevu_fname and "saturation"; step reports and DTR rows are written only when nevu_fname is
// empty. The load is left at the last step.
int CsSaturationAnalysis(void *, const char *, int) {
    const std::string name = !satur_fname.empty() ? satur_fname : !nevu_fname.empty() ? nevu_fname : "saturation";
    return satur_engine({false, name, nevu_fname.empty(), 0});
}

// A null name is taken as empty, and then saturation_done is not set. With return_flag 0 a
// finished run leaves the grown load in the model.
int CsSaturationRun(const char *name, int return_flag) {
    return satur_engine({true, name ? name : "", true, return_flag});
}
