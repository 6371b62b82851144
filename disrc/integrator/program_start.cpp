// The start of the analyzer programs (the batch analyzer and the analyzer
// with windows): the request from the command line and the answers that
// end the program before any work.
#include <cstdio>

#include "di_driver.h"
#include "di_model.h"
#include "lib_root.h"

int DiStartAnalyzer(int argc, char **argv) {
    GLOBAL_install_path[0] = '\0';
    CpInitVersion();
    if (LibTERMINAL() == -1) return 0;
    initDI();
    initInfoDI(1);
    initSoftwareStrings();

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
    return -1;
}
