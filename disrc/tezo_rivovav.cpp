// tezo_rivovav: reduces a collector file series over a period into the
// analysis model and writes the planner's MERG file and the reports.
#include <cstdio>
#include <cstdlib>

#include "di_driver.h"
#include "di_model.h"
#include "di_readers.h"
#include "di_reports.h"
#include "lib_memory.h"
#include "lib_root.h"
#include "mwa_convert.h"

int main(int argc, char **argv) {
    GLOBAL_install_path[0] = '\0';
    CpInitVersion();
    if (LibTERMINAL() == -1) return 0;
    initDI();
    initInfoDI(1);
    initSoftwareStrings();
    DiRegisterReaders();
    DiRegisterReports();
    DiRegisterMwa();

    ProcessCommandLine(argc, argv, &cmdline);
    if (cmdline.verbose) std::fputs("CommandLine Processing done.... \n", stdout);
    if (cmdline.root_known == 0) {
        std::fputs("FATAL:  VANTREL_LIBRARY logical or environment variable not defined\n", stderr);
        std::fputs("VANTREL-FATAL,  installation path is not set!\n", stderr);
        return 1;
    }
    if (cmdline.version == 1) {
        const char *name = cmdline.program_kind == DI_KIND_SUMMARY ? "nevuperf"
                           : cmdline.program_kind == DI_KIND_METER ? "grubelmeter"
                                                                   : "tezo_rivovav";
        std::printf("%s %s (Build: %s)\n", name, sw_version, sw_build_date);
        return 0;
    }
    if (cmdline.flags & DI_FLAG_GUI) {
        cmdline.gui_mode = 1;
        return 0;
    }
    const int result = runDI(&cmdline);
    std::fflush(stdout);
    return result == 1 ? 0 : 1;
}
