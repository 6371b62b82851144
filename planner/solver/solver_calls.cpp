// The model store's calls into the queueing model: disk service times and
// their calibration, member queue lengths and the memory coefficients.
#include "cs_model_input.h"
#include "cs_model_run.h"

namespace {

void calls_calibrate(void * /*report*/, CsScenarioList *list) { CsDiskCalibrate(nullptr, list); }
void calls_fit_memory(CsNode *node) { CsFitMemoryCoeff(node); }
void calls_refit_memory(CsNode *node) { CsRefitMemoryCoeff(node); }

CsSolverCalls calls_table() {
    CsSolverCalls t{};
    t.get_disk_serv = CsDiskServ;
    t.internalize_disk_serv = CsDiskInternalize;
    t.get_seek = CsDiskSeek;
    t.calibrate_disk_serv = calls_calibrate;
    t.get_memory_coeff = calls_fit_memory;
    t.reset_memory_coeff = calls_refit_memory;
    t.add_member_qlen = CsMemberQlen;
    t.recompute_sserver_txns = CsSolverRecomputeSserverTxns;
    return t;
}

// Linked with the solver, the store's calls reach it from the start.
struct CallsRegistration {
    CallsRegistration() { CsRegisterSolverCalls(); }
} calls_registration;

}  // namespace

void CsRegisterSolverCalls() {
    static const CsSolverCalls table = calls_table();
    CsSetSolverCalls(&table);
}
