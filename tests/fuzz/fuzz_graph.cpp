// One collector file of a day through the graph generator, as tezo_graph
// runs on it: the input's first byte picks the platform prefix of the file's
// name and its second a graph title, the rest is the file. The graph is
// written as CSV into the scratch folder.
#include <string>
#include <vector>

#include "di_classes.h"
#include "di_driver.h"
#include "di_graphs.h"
#include "fuzz_common.h"
#include "lib_root.h"
#include "lib_settings.h"
#include "tezo_graph.h"
#include "zkd_context.h"
#include "zkd_platform.h"
#include "zkd_reader.h"

namespace {

void fuzz_graph_reset() {
    for (void (*reset)() : {zkdsolResetReader, zkdaixResetReader, zkdhpuxResetReader, zkdlinuxResetReader,
                            zkdunixResetReader, zkdesxResetReader})
        reset();
    zkdResetAllDataCtx();
    // The workload classes are made once a process, as in the program.
    DiResetGraphRun();
    have_class_def = class_list ? 1 : 0;
    DiFreeCmdLine(&cmdline);
    CsInitCommandLine();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    vfuzz::Quiet();
    static const bool started = [] {
        CpInitVersion();
        return true;
    }();
    (void)started;
    if (size < 2) return 0;
    static const char *const titles[] = {"Overall CPU Utilization", "Overall CPU Utilization By Mode",
                                         "Memory Utilization", "Disk I/O Rate", "Top Ten Processes"};
    const std::string path = vfuzz::WriteInput(std::string(vfuzz::CollectorPrefix(data[0])) + "node_2012Feb22.zkd-1",
                                               data + 2, size - 2);
    std::vector<std::string> words = {"tezo_graph",          "-zkdunix", path,    "-begin",
                                      "22-Feb-2012:00:00:00", "-end",     "22-Feb-2012:23:59:00",
                                      "-item",                titles[data[1] % 5], "-type", "csv",
                                      "-graph",               vfuzz::Scratch() + "/graph.csv"};
    std::vector<char *> argv;
    for (std::string &w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    try {
        fuzz_graph_reset();
        if (ClgfProcessUNIXCommandLine(static_cast<int>(words.size()), argv.data(), &cmdline) == CLGF_OK) {
            std::time_t first = 0;
            const ZkdPlatform *row = ZkdPlatformById(DiSetPlatformFlags(cmdline.zkdunix_path));
            if (row && row->reader.basic) row->reader.basic(cmdline.zkdunix_path, cmdline.host, &first);
            ClgfCreateGraph(&cmdline);
        }
    } catch (const vfuzz::Exit &) {
    }
    fuzz_graph_reset();
    return 0;
}
