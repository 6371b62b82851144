// The model run: CsModel solves one scenario list of the model store pass
// by pass, feeding software-server and served-I/O results back until the
// classes settle, calibrates a freshly built base model against its measured
// response times and maps the results back into the records. Also the
// network description file that adds nets, adapters and class traffic to
// the current list.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "cs_model.h"

// Solves `list` and maps the results into its records. A target list makes
// the run a base-model build (the caller passes the same list twice); with
// freshly classified nodes it then calibrates. 1 when every pass settled,
// 0 otherwise (also, before anything is solved, for a model without nodes
// or when a virtual CPU record cannot be added).
int CsModel(CsScenarioList *list, CsScenarioList *target);

// A class (or a class by subclass) whose modelled response time is still
// more than kCsCalibrationTolerance from the measured one after a
// calibrating run, in ms.
struct CsCalibrationMiss {
    std::string node, cls;
    double measured = 0.0, modelled = 0.0;
};
inline constexpr double kCsCalibrationTolerance = 0.10;

// What the last model run did: the passes it solved, the solutions of each
// pass (iterations of the feedback loop), whether it calibrated, and the
// classes calibration left more than the tolerance from their measurement.
struct CsModelRunStats {
    int passes = 0;
    std::vector<int> solutions;
    bool calibrated = false;
    std::vector<CsCalibrationMiss> calibration_misses;
};
extern CsModelRunStats cs_model_run_stats;

// Switches of the solver console and the trace; the planner clears both
// and nothing sets them (tests may).
extern int model_ui, dump_model;
// The node count of the last base model built.
extern int bnhosts;

// Maps the solver's results into every node, class, subclass, device and
// entry record of the list, then rebuilds the list's aggregate.
void CsModelOut(CsScenarioList *list);

// Feedback after a solution: software-server service times and target
// throughputs, and the Mscp classes' served-I/O work. Solver state only.
void CsUpdateSserverParams(FILE *trace, CsScenarioList *list);
void CsUpdateMscpParams(FILE *trace, CsScenarioList *list);
// Recomputes the transaction counts of the server classes from their
// clients' calls (the records change for good); the model store reaches it
// through its solver table as CsRecomputeSserverTxns.
void CsSolverRecomputeSserverTxns(CsScenarioList *list);

// Response-time calibration after pass `pass` of a base-model build:
// priorities (passes 0 and 1) and system loads (later passes) of the list's
// classes against the measured response times of the target's; then the
// new values into the solver state.
void CsSystemLoad(FILE *trace, CsScenarioList *list, CsScenarioList *target, int pass);
// After the last pass: the Interactive and Batch classes whose modelled
// response time (the solver's) lies more than kCsCalibrationTolerance from
// the target's measured one.
std::vector<CsCalibrationMiss> CsCalibrationMisses(CsScenarioList *list, CsScenarioList *target);
void CsUpdateDelayCenter(FILE *trace, CsScenarioList *list);

// Reads a network description file into the current list. 1 when read,
// 0 when refused (reported) or when there is no path.
int CmdReadNet(const char *path);
