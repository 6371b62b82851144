// tezo_rivovav_motif: the analyzer with a window. Without arguments, or with
// -motif, it opens the window and runs its requests in this process;
// any other request is analysed in batch as tezo_rivovav does.
#include <cstdio>

#include "di_driver.h"
#include "di_graph_window.h"
#include "di_readers.h"
#include "di_reports.h"
#include "di_window.h"
#include "lib_root.h"
#include "mwa_convert.h"

int main(int argc, char **argv) {
    DiRegisterReaders();
    DiRegisterReports();
    DiRegisterMwa();
    LibSetTerminalKind(2);
    DiSetMotifInProcess(1);
    if (const int status = DiStartAnalyzer(argc, argv); status >= 0) return status;
    if (!(cmdline.flags & DI_FLAG_GUI)) {
        const int result = runDI(&cmdline);
        std::fflush(stdout);
        return result == 1 ? 0 : 1;
    }
    cmdline.gui_mode = 1;
    DiTakeStartupRequest(cmdline);
    DiRegisterGraphWindow();
    motifmain(argc, argv);
}
