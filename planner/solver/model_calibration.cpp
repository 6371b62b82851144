// Response-time calibration of a base model: Interactive (and Batch)
// classes that the model makes slower than measured get a higher priority
// (passes 0 and 1); from pass 2 on a class's system load, a fixed delay per
// transaction at the system-load delay centre, takes up the gap. Measured
// response times and the model's are in milliseconds.
#include <algorithm>
#include <cmath>

#include "cs_solved_cells.h"
#include "cs_model_internal.h"
#include "cs_model_run.h"
#include "lib_settings.h"

namespace {

constexpr int calib_first_load_pass = 2;
// Gaps are relative to the measured time and negative when the model is slower. Measured 100 and
// modelled 115 give -0.15, enough for a higher priority.
constexpr double calib_priority_gap = -0.1;
// The band in which loads are left alone is lopsided: for a measured 100 ms, modelled times from
// about 99 to 105 ms pass.
constexpr double calib_load_gap_above = 0.01;
constexpr double calib_load_gap_below = -0.05;

// The relative gap of a measured response time m and a modelled one r.
double calib_gap(double m, double r) { return m > 0.0 ? (m - r) / m : 0.0; }

// A class without a definition counts as type 0 and is left out. Type 4 takes part in the priority
// passes only if CpVbatchClose is set, whereas its system load may be adjusted regardless.
bool calib_priority_class(const CsClass *c) {
    const int type = c->class_def ? c->class_def->class_type : 0;
    return type == 1 || (type == 4 && CpVbatchClose);
}
bool calib_load_class(const CsClass *c) {
    const int type = c->class_def ? c->class_def->class_type : 0;
    return type == 1 || type == 4;
}
bool calib_load_gap(double r) { return r > calib_load_gap_above || r < calib_load_gap_below; }

int calib_whole_priority(double priority) {
    // Adding 0.5 and truncating rounds to the nearest level, so 3.4 gives 3 and 3.5 gives 4. The
    // clamp comes before the cast to keep the value within the range of int.
    return static_cast<int>(std::clamp(priority + 0.5, -1.0, static_cast<double>(CS_PRIORITY_LEVELS)));
}
int calib_solver_priority(double priority) { return std::clamp(calib_whole_priority(priority), 0, 32); }

double calib_normalize(const CsNode *node, double time) {
    const CsCpuNode cpu = CsCpuNodeOf(node);
    return LibNormalizeCpu(&cpu, time);
}

// A system load raised or lowered by a gap d (ms), never below 0.
void calib_add_load(const CsNode *node, CsWorkload &w, double d) {
    // The load is stored per lock, and CsUpdateDelayCenter multiplies it by locks again. A count
    // of 0 would divide by zero here and wipe out the delay there, so it becomes 1.
    if (w.locks == 0.0) w.locks = 1.0;
    w.system_load += calib_normalize(node, d) / w.locks;
    if (w.system_load < 0.0) w.system_load = 0.0;
    w.static_load = 0.0;
}

// One subclass with transactions is enough to treat the class by subclass. Calibration, delay
// update and the list of misses all ask this function, so they agree on which model classes stand
// for a class.
bool calib_by_subclass(const CsClass *c) {
    for (const CsSubclass *s = c->subclasses; s; s = s->Next())
        if (s->w.transactions > 0.0) return true;
    return false;
}

// Index 0 means no model class; it and indexes beyond the solved range read as 0 instead of
// running off the array.
double calib_rt(int k) { return k > 0 && k < cl_rt.size() ? cl_rt[k] : 0.0; }
double calib_tpt(int k) { return k > 0 && k < cl_tpt.cols() ? cl_tpt[0][k] : 0.0; }
// A model class without a steady state has no response time to calibrate.
bool calib_saturated(int k) { return k > 0 && k < cl_sat.size() && cl_sat[k] != 0; }

void calib_whole(FILE *trace, const CsNode *node, int h, int j, CsClass *c, const CsClass *t, int pass) {
    if (t->w.transactions <= 0.0) return;
    const int m = CsModelClass(h, j, 0);
    const double R = calib_rt(m), M = t->response_time;
    // Leaves before the division by M below, and before a saturated class can pass on a
    // meaningless response time.
    if (M <= 0.0 || calib_saturated(m)) return;
    const double d = M - R, r = d / M;
    const int old_priority = calib_whole_priority(c->w.priority);
    if (pass < calib_first_load_pass) {
        // Priorities only rise, by one level per pass, while loads can move both ways. Measured
        // 200 and modelled 230 give -0.15: passes 0 and 1 add a level, and later passes take 30 ms
        // off the load, down to 0 at most.
        if (r < calib_priority_gap && calib_priority_class(c)) c->w.priority += 1.0;
    } else if (calib_load_gap(r) && calib_load_class(c)) {
        calib_add_load(node, c->w, d);
    }
    if (trace)
        std::fprintf(trace, " %2d    %2d    %10.4f    %10.4f    %2d  %2d\n", h, j, M, R, old_priority,
                     calib_whole_priority(c->w.priority));
}

void calib_subclasses(const CsNode *node, int h, int j, CsClass *c, const CsClass *t, int pass) {
    if (t->w.transactions <= 0.0) return;
    double X = 0.0, R = 0.0;
    int k = 1;
    // k counts positions in the list and moves on past subclasses without transactions too, since
    // CsModelClass is asked by position.
    for (const CsSubclass *s = c->subclasses; s && k <= nworkload; s = s->Next(), ++k) {
        if (s->w.transactions <= 0.0) continue;
        const int m = CsModelClass(h, j, k);
        // One saturated subclass spoils the mean of the class, so the whole class is left as it
        // is; nothing has been changed yet at this point.
        if (calib_saturated(m)) return;
        X += calib_tpt(m);
        // Weighting by throughput makes the class time a mean over transactions: 100 ms at a rate
        // of 3 and 200 ms at a rate of 1 give 125 ms, not 150.
        R += calib_rt(m) * calib_tpt(m);
    }
    R = CsShare(R, X);
    const double M = t->response_time;
    if (M < 0.0) return;
    const double d = M - R, r = calib_gap(M, R);
    if (pass < calib_first_load_pass && r < calib_priority_gap && calib_priority_class(c)) c->w.priority += 1.0;
    // A class that the model already makes too slow has no room for extra delay, so its target is
    // 0 and the scaling below then clears the loads it adjusts.
    const double g = d > 0.0 ? d : 0.0;
    const bool adjust_loads = pass >= calib_first_load_pass && calib_load_class(c);

    double A = 0.0;
    k = 1;
    const CsSubclass *ts = t->subclasses;
    // Model and target subclasses are paired by position, so both lists must hold the same
    // subclasses in the same order.
    for (CsSubclass *s = c->subclasses; s && ts && k <= nworkload; s = s->Next(), ts = ts->Next(), ++k) {
        if (s->w.transactions <= 0.0) continue;
        const int m = CsModelClass(h, j, k);
        // A subclass without a measured time gets a gap of 0 from calib_gap and so counts as on
        // target, although dk itself is negative.
        const double dk = ts->response_time - calib_rt(m), rk = calib_gap(ts->response_time, calib_rt(m));
        if (pass < calib_first_load_pass) {
            if (rk < calib_priority_gap && calib_priority_class(c)) {
                s->w.priority += 1.0;
                // The class must keep up with its highest subclass, because CsUpdateDelayCenter
                // hands the class priority to the solver for every subclass.
                c->w.priority = std::max(c->w.priority, s->w.priority);
            }
        } else if (adjust_loads && calib_load_gap(rk)) {
            calib_add_load(node, s->w, dk);
            // Sums the delay that the adjusted subclasses now carry, weighted by throughput and in
            // the node's own time, so that it can be compared with the class gap g.
            A += calib_tpt(m) * s->w.locks * CsUnnormalizeCpu(node, c, s->w.system_load);
        }
    }
    A = CsShare(A, X);
    // Guards the division by A below; written as a negation, it also stops on a NaN.
    if (!(A > 0.0) || !adjust_loads) return;
    k = 1;
    ts = t->subclasses;
    for (CsSubclass *s = c->subclasses; s && ts && k <= nworkload; s = s->Next(), ts = ts->Next(), ++k) {
        if (s->w.transactions <= 0.0) continue;
        const int m = CsModelClass(h, j, k);
        // Correcting each subclass by itself can overshoot the class gap, so the loads are scaled
        // to match it: g = 30 and A = 60 halve them. The gap test picks the same subclasses as the
        // loop above, since neither response time has changed in between.
        if (calib_load_gap(calib_gap(ts->response_time, calib_rt(m)))) s->w.system_load *= g / A;
    }
}

// The system-load delay centre and priority of model class m from a record.
void calib_delay(FILE *trace, int m, int j, int k, double priority, double load) {
    const int P = CsCentreSystemLoad();
    // All index checks come before the writes; a class without a cell at this centre also keeps
    // its old solver priority.
    if (m == 0 || !CsSolvedCell(P, m) || m >= cl_pri.size()) return;
    cl_pri[m] = calib_solver_priority(priority);
    // One visit per transaction makes the service time equal to the whole delay.
    cl_visits[P][m] = cl_serial[P][m] = 1.0;
    cl_services[P][m] = load;
    if (trace) std::fprintf(trace, "%2d        %2d         %2d     %10.4f\n", j, k, cl_pri[m], load);
}

}  // namespace

// Reads the response times and throughputs of the last solution, so the model must have been
// solved for this list. It changes only the records in the list; CsUpdateDelayCenter has to follow
// before the solver sees the new priorities and loads.
void CsSystemLoad(FILE *trace, CsScenarioList *list, CsScenarioList *target, int pass) {
    if (!list || !target) return;
    if (trace)
        std::fprintf(trace, "SYSTEMLOAD: COMPARE RESPONSE TIMES\n"
                            "Node  Class   measRT         ModRT        OPri   Npri\n"
                            "----  -----   ------         -----        ----   ----\n");
    int h = 1;
    const CsNode *tn = target->nodes;
    // Nodes and classes are matched with the target by position, not by name, and h and j are the
    // same positions that CsModelClass expects.
    for (CsNode *n = list->nodes; n && tn && h <= nhosts; n = n->Next(), tn = tn->Next(), ++h) {
        int j = 1;
        const CsClass *t = tn->classes;
        for (CsClass *c = n->classes; c && t && j <= nclass; c = c->Next(), t = t->Next(), ++j) {
            if (calib_by_subclass(c))
                calib_subclasses(n, h, j, c, t, pass);
            else
                calib_whole(trace, n, h, j, c, t, pass);
        }
    }
}

void CsUpdateDelayCenter(FILE *trace, CsScenarioList *list) {
    if (!list) return;
    if (trace)
        std::fprintf(trace, "UPDATE DELAY CENTER\nClass    sclass    priority    delay\n-----    ------    --------    -----\n");
    int h = 1;
    for (CsNode *n = list->nodes; n && h <= nhosts; n = n->Next(), ++h) {
        int j = 1;
        for (CsClass *c = n->classes; c && j <= nclass; c = c->Next(), ++j) {
            if (c->w.transactions <= 0.0) continue;
            if (!calib_by_subclass(c)) {
                // A class without active subclasses is solved as subclass 0, the index calib_whole
                // reads its response time from.
                calib_delay(trace, CsModelClass(h, j, 0), j, 0, c->w.priority,
                            CsUnnormalizeCpu(n, c, c->w.system_load) * c->w.locks);
                continue;
            }
            int k = 1;
            for (CsSubclass *s = c->subclasses; s && k <= nworkload; s = s->Next(), ++k)
                if (s->w.transactions > 0.0)
                    calib_delay(trace, CsModelClass(h, j, k), j, k, c->w.priority,
                                CsUnnormalizeCpu(n, c, s->w.system_load) * s->w.locks);
        }
    }
}

std::vector<CsCalibrationMiss> CsCalibrationMisses(CsScenarioList *list, CsScenarioList *target) {
    std::vector<CsCalibrationMiss> misses;
    if (!list || !target) return misses;
    int h = 1;
    const CsNode *tn = target->nodes;
    for (const CsNode *n = list->nodes; n && tn && h <= nhosts; n = n->Next(), tn = tn->Next(), ++h) {
        int j = 1;
        const CsClass *t = tn->classes;
        for (const CsClass *c = n->classes; c && t && j <= nclass; c = c->Next(), t = t->Next(), ++j) {
            // Only classes whose load could have been adjusted are judged, and only with a
            // measured time to compare against; the negated test also drops a NaN.
            if (!calib_load_class(c) || t->w.transactions <= 0.0 || !(t->response_time > 0.0)) continue;
            // A class without a steady state is named as saturated, not as
            // a miss.
            double R = 0.0;
            bool saturated = false;
            if (calib_by_subclass(c)) {
                double X = 0.0;
                int k = 1;
                for (const CsSubclass *s = c->subclasses; s && k <= nworkload; s = s->Next(), ++k) {
                    if (s->w.transactions <= 0.0) continue;
                    const int m = CsModelClass(h, j, k);
                    // A single saturated subclass marks the whole class, as in calib_subclasses.
                    saturated |= calib_saturated(m);
                    X += calib_tpt(m);
                    R += calib_rt(m) * calib_tpt(m);
                }
                R = CsShare(R, X);
            } else {
                R = calib_rt(CsModelClass(h, j, 0));
                saturated = calib_saturated(CsModelClass(h, j, 0));
            }
            if (saturated) continue;
            const double M = t->response_time;
            // The tolerance applies equally in both directions, unlike the lopsided band that
            // triggers a load change.
            if (std::fabs(calib_gap(M, R)) > kCsCalibrationTolerance)
                misses.push_back({CsNameOf(n), CsNameOf(c), M, R});
        }
    }
    return misses;
}
