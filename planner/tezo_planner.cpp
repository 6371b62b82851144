// tezo_planner: the capacity planner. With two or more arguments it runs one
// batch mode without a window; otherwise it starts the Motif planner.
#include <cstdlib>
#include <string>

#include "cs_session.h"
#include "di_refdb.h"
#include "lib_message.h"
#include "lib_root.h"
#include "lib_settings.h"

int main(int argc, char **argv) {
    LibSetMessageRouter(CsBatchMessageRouter);
    CpPreInit();
    const bool batch = argc >= 3;
    if (!batch) LibMessage("PLAN_STARTED", sw_full_name);
    LibSetUI(LIB_UI_TERMINAL);
    const char *display = std::getenv("DISPLAY");
    CpInit(2);

    int status = 0;
    if (batch) {
        if (!LibProcessUnixcommandLine(argc, argv) || !CsBatchRequestReady()) {
            CsCloseBatchLog();
            return 2;
        }
        is_interactive = 0;
        view_report = 0;
        LibMessage("PLAN_STARTED", sw_full_name);
    }
    CsSetDataIntegratorDefaults();
    CsInitWand(LibReadResources(".cprc"));
    CsApplyCommandLineSettings();
    if (CsReadDB() != 1) return CpQuit(1);
    if (restor) CsRestoreMemoryFile(restor_fname, 0);

    if (batch) {
        switch (tavmi_cmdline.mode) {
        case CS_MODE_ANALYSE:
        case CS_MODE_CLASSIFY: status = CsRunRivovav() ? 0 : 1; break;
        case CS_MODE_MODEL:
        case CS_MODE_SATURATE:
        case CS_MODE_RUN: status = CsRunModel(tavmi_cmdline.mode) ? 0 : 1; break;
        case CS_MODE_SCRIPT: status = CsRunScript(script_rep_fname) ? 0 : 1; break;
        default: break;
        }
    } else {
        if (!DoMotif(display ? display : "", argc, argv)) {
            LibSetUI(LIB_UI_TERMINAL);
            status = 1;
        }
    }
    return CpQuit(status);
}
