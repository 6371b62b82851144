// tezo_rivovav: reduces a collector file series over a period into the
// analysis model and writes the planner's MERG file and the reports.
#include <cstdio>

#include "di_driver.h"
#include "di_readers.h"
#include "di_reports.h"
#include "lib_memory.h"
#include "mwa_convert.h"

int main(int argc, char **argv) {
    // A busy day's reduction holds a few MiB of process and per-disk records.
    LibReserveHeap(std::size_t{16} << 20);
    DiRegisterReaders();
    DiRegisterReports();
    DiRegisterMwa();
    if (const int status = DiStartAnalyzer(argc, argv); status >= 0) return status;
    if (cmdline.flags & DI_FLAG_GUI) {
        // The analyzer with windows ran as a program of its own: its end is
        // this run's.
        cmdline.gui_mode = 1;
        return DiMotifStatus();
    }
    const int result = runDI(&cmdline);
    std::fflush(stdout);
    return result == 1 ? 0 : 1;
}
