// One collector file of a day through the exporter, as tezo_export runs on
// it: the input's first byte picks the platform prefix of the file's name,
// the rest is the file. The CSV file goes to the scratch folder.
#include <filesystem>
#include <string>
#include <vector>

#include "export_cmdline.h"
#include "fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    vfuzz::Quiet();
    if (size < 1) return 0;
    const std::string dir = vfuzz::Scratch() + "/export";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    vfuzz::WriteInput(std::string("export/") + vfuzz::CollectorPrefix(data[0]) + "node_2012Feb22.zkd-1", data + 1,
                      size - 1);
    std::vector<std::string> words = {"tezo_export", "-path", dir,  "-host", "node", "-begin", "22-Feb-2012:00:00",
                                      "-end",        "22-Feb-2012:23:59", "-csv", dir + "/out.csv"};
    std::vector<char *> argv;
    for (std::string &w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    try {
        export_main(static_cast<int>(words.size()), argv.data());
    } catch (const vfuzz::Exit &) {
    }
    return 0;
}
