// tezo_planner: the capacity planner. With two or more arguments it runs one
// batch mode without a window; otherwise it starts the Motif planner.
#include "cs_session.h"
#include "pl_shell.h"
#include "pl_view.h"
#include "pl_whatif.h"

int main(int argc, char **argv) {
    WhatIfRegisterProcedures();
    VwRegisterUidProcs();
    CsSetDoMotifHook(DoMotifRun);
    return CpQuit(CpMain(argc, argv));
}
