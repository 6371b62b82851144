// nevuperf: summarises one collector data file series over a period into the
// summary file the agent sends to the central server.
#include <cstdio>
#include <cstring>

#include "di_cmdline.h"
#include "lib_memory.h"
#include "lib_root.h"
#include "perf_builder.h"

int main(int argc, char **argv) {
    GLOBAL_install_path[0] = '\0';
    CpInitVersion();
    di_program_kind = DI_KIND_SUMMARY;
    ProcessCommandLine(argc, argv, &cmdline);
    if (cmdline.verbose) std::fputs("CommandLine Processing done.... \n", stdout);
    if (cmdline.root_dir) std::snprintf(GLOBAL_install_path, sizeof GLOBAL_install_path, "%s", cmdline.root_dir);
    if (cmdline.version == 1) {
        std::printf("nevuperf  Performance summary builder\n");
        std::printf("Build: %s (%s)\n", "V10.0-001", "Feb 23 2012");
        std::fflush(stdout);
        return 0;
    }
    const int done = CreatePerfFile(&cmdline);
    if (cmdline.verbose) std::fputs("perf file created\n", stdout);
    std::fflush(stdout);
    return done == 1 ? 0 : 1;
}
