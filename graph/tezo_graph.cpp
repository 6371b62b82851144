// tezo_graph: one graph of a collector data file over a period, as CSV,
// PostScript, GIF or JPEG.
#include <cstdio>
#include <cstdlib>

#include "di_driver.h"
#include "lib_memory.h"
#include "lib_root.h"
#include "lib_settings.h"
#include "tezo_graph.h"
#include "zkd_platform.h"

int main(int argc, char **argv) {
    CpInitVersion();
    char *root = LibGetLibrary();
    LibVfree(&root);
    CsInitCommandLine();
    std::printf("%s graph generator %s\n", sw_short_name, sw_version);
    const int parsed = ClgfProcessUNIXCommandLine(argc, argv, &cmdline);
    if (parsed != CLGF_OK) return parsed;
    if ((cmdline.flags & DI_FLAG_ZKDUNIX) && cmdline.zkdunix_path) {
        // The host name the file records wins over -host.
        std::time_t first = 0;
        const ZkdPlatform *row = ZkdPlatformById(DiSetPlatformFlags(cmdline.zkdunix_path));
        if (row && row->reader.basic) row->reader.basic(cmdline.zkdunix_path, cmdline.host, &first);
    }
    LibReadResources(".cprc");
    return ClgfCreateGraph(&cmdline);
}
