// A MeasureWare binary log through its reader's basic and whole-file reads.
#include <ctime>
#include <string>

#include "fuzz_common.h"
#include "mwa_binlog.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    vfuzz::Quiet();
    const std::string path = vfuzz::WriteInput("logglob", data, size);
    try {
        char node[256];
        // Both reads take the same file: the basic one fills the node name and first time, the
        // whole-file one gets 1 and no bounds.
        std::time_t first = 0;
        mwGetFileDataBasic(path.c_str(), node, sizeof node, &first);
        mwGetFileDataAll(path.c_str(), 1, nullptr, nullptr);
        std::tm begin{}, end{};
        // Years count from 1900 and months from 0, so 112 and 1 give February 2012, from midnight
        // on the 1st to midnight as the 28th begins.
        begin.tm_year = end.tm_year = 112, begin.tm_mon = end.tm_mon = 1, begin.tm_mday = 1, end.tm_mday = 28;
        begin.tm_isdst = end.tm_isdst = -1;
        mwGetFileDataAll(path.c_str(), 0, &begin, &end);
        mwCloseMWDataContext();
    } catch (const vfuzz::Exit &) {
    }
    return 0;
}
