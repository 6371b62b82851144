// A MeasureWare export day through the conversion: the input is split at
// lines "@@" into the global, process, disk, network, volume, configuration
// and processor files of one Solaris export day, converted into a collector
// file that is then removed.
#include <filesystem>
#include <string>
#include <string_view>

#include "di_driver.h"
#include "fuzz_common.h"
#include "mwa_convert.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    vfuzz::Quiet();
    solaris = 1, hpux = 0, aix = 0, is_linux = 0, is_esx = 0;
    const std::string dir = vfuzz::Scratch() + "/export";
    const std::string out = vfuzz::Scratch() + "/converted";
    std::filesystem::create_directories(dir);
    std::filesystem::remove_all(out);
    std::filesystem::create_directories(out);
    std::string_view rest(reinterpret_cast<const char *>(data), size);
    for (const char *ext : {"gbl", "prc", "dsk", "net", "vol", "cfg", "cpu"}) {
        const std::size_t cut = rest.find("\n@@\n");
        const std::string_view part = rest.substr(0, cut);
        vfuzz::WriteInput(std::string("export/wqhs_mwa_mwhost_2011Mar07.") + ext,
                          reinterpret_cast<const std::uint8_t *>(part.data()), part.size());
        rest = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 4);
    }
    char result[1024];
    try {
        ExtractMWAandCreateZkd(dir.c_str(), out.c_str(), "mwhost", nullptr, "07-Mar-2011:00:00", "07-Mar-2011:02:00",
                               result, sizeof result, 0);
    } catch (const vfuzz::Exit &) {
    }
    return 0;
}
