// The model run driver.
#include "cs_model_run.h"

int model_ui = 0;
int dump_model = 0;
int bnhosts = 0;

// The passes follow; until then a run solves nothing and says so.
int CsModel(CsScenarioList * /*list*/, CsScenarioList * /*target*/) { return 0; }
