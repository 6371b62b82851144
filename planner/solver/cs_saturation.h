// Saturation analysis: solves the current list at its base load, then takes
// load away and adds it step by step, solving every step, until a device
// passes its threshold or the network saturates. Each solved step gets a
// model summary report, DTR rows and an entry of the step history, from
// which the plan file for the central server is written.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "cs_model.h"

// What the run needs of the layers above the solver; the session registers
// them. Without a registration the run solves cur_list with CsModel, writes
// no step reports and uses a knee slope of 0.
struct CsSaturationHooks {
    std::function<int()> solve;                                            // 1 when solved
    std::function<int(const char *path, CsScenarioList *list)> write_report;  // a step's model summary
    std::function<double()> hrth;                                          // the plan file's knee slope
    // The window's run: progress text, pending window events (so that Halt
    // can act between steps), the hot-device list after the run, and the
    // report page title (report name, title).
    std::function<void(const char *text)> progress;
    std::function<void()> dispatch_events;
    std::function<void(CsScenarioList *list)> hot_devices;
    std::function<void(FILE *file, const char *report, const char *title)> page_title;
};
void CsRegisterSaturationHooks(CsSaturationHooks hooks);
// The registered report page title, or none.
const std::function<void(FILE *, const char *, const char *)> &CsSaturationPageTitle();
// The registered knee slope (0 without one).
double CsSaturationKneeSlope();

// The recorded steps of a run. Per step, node (list order) and class slot
// (a class without subclasses, or each subclass, in class order) the
// quantities of CsSatSlot; per step and node the CPU and memory
// utilisation and, per entry position, each device entry's utilisation and
// throughput.
enum : int {
    CS_SAT_RESP = 0,
    CS_SAT_THRUPUT,
    CS_SAT_CL_CPU,
    CS_SAT_CPU_SERV,
    CS_SAT_CPU_WAIT,
    CS_SAT_DISK_SERV,
    CS_SAT_DISK_WAIT,
    CS_SAT_CTRL_SERV,
    CS_SAT_CTRL_WAIT,
    CS_SAT_CHAN_SERV,
    CS_SAT_CHAN_WAIT,
    CS_SAT_ADPT_SERV,
    CS_SAT_ADPT_WAIT,
    CS_SAT_NET_SERV,
    CS_SAT_NET_WAIT,
    CS_SAT_CS_SERV,
    CS_SAT_CS_WAIT,
    CS_SAT_SW_DELAY,
    CS_SAT_RMT_DELAY,
    CS_SAT_QUANTITIES,
};
// Device entry groups of a node, in the plan file's order.
enum : int { CS_SAT_DISK = 0, CS_SAT_CTRL, CS_SAT_ADPT, CS_SAT_NET, CS_SAT_BRS, CS_SAT_CS, CS_SAT_GROUPS };

struct CsSatEntry {
    double util = 0.0, rate = 0.0;
};
struct CsSatNode {
    double cpuUtil = 0.0, memUtil = 0.0;
    std::vector<std::vector<double>> slots;   // [slot][quantity]
    std::vector<CsSatEntry> entries[CS_SAT_GROUPS];
};
struct CsSatStep {
    std::vector<CsSatNode> nodes;
};
struct CsSaturationHistory {
    std::vector<double> stepArray;   // load value of each recorded step
    std::vector<int> stepTag;        // order of the steps by load
    int stepIndex = 0;               // steps recorded
    std::vector<CsSatStep> steps;
    void Clear() { *this = CsSaturationHistory(); }
};
extern CsSaturationHistory sat_history;

// The window run's utilisation tables: [node number][step] of the nodes'
// CPU and [disk number][step] of the list's disks, numbers from 1.
struct CsSaturationUtilization {
    std::vector<std::vector<double>> cpu, disk;
    bool allocated = false;
    void Allocate(CsScenarioList *list, int max_steps);
    void Clear() { *this = CsSaturationUtilization(); }
};
extern CsSaturationUtilization sat_utilization;

// Set by Stop or Halt; read between steps.
extern int sat_stop_flag;
// 1 when the run puts the base load back at its end.
extern int sat_return_bload;

// The batch run; both arguments are ignored (the name is satur_fname, else
// the -nevu name, else "saturation"). 1 when it ended normally, otherwise
// the failed solution's result.
int CsSaturationAnalysis(void *window, const char *name, int flag);
// The stop test of a step: 1 when a device passed its threshold and
// Model.StepSize is above 0 (each passing record reported).
int CsCheckThresholds(CsScenarioList *list);
// The window's run: the same steps under the given name, every step
// reported and written to the DTR file, the utilisation tables and the
// saturation report instead of the history and the plan file; the base load
// put back at the end when return_flag is 1.
int CsSaturationRun(const char *name, int return_flag);
// The window run's stop test: nodes, disks, disk servers and software
// servers only.
int CsCheckRunThresholds(CsScenarioList *list);
// Fills the utilisation tables' column `step`; nothing without tables.
void CsRecordRunUtilization(int step, CsScenarioList *list);
// Writes the saturation report of steps 0 to `last` (at most 20). 0 when
// nothing was written.
int CsWriteSaturationReport(int last, CsScenarioList *list, const char *name);
// Puts the base load of the run back and solves; 1 when there is none yet.
int CsReturnBaseLoad();
// Says how the classes of the list grow where users cannot make them: the
// open ones (by their arrival rate, GROWTH_BY_RATE) and those asked to grow
// whose type does not (GROWTH_NONE). In growth-rate mode only the classes
// with a growth rate (or subclasses with one) are grown; otherwise all.
void CsSayClassGrowth(CsScenarioList *list, bool rate_mode);
// Appends one step to the step history.
void CsRecordSaturationStep(CsScenarioList *list, double load);
// Writes "<nevu name>.plan" from the step history (sorted by load). 1 when
// written; 0 without a -nevu name or when it cannot be written.
int CsWritePlanFile(CsScenarioList *list);
