// A Windows NT collector text file through the NT reader.
#include <ctime>
#include <string>

#include "fuzz_common.h"
#include "lib_memory.h"
#include "zkd_context.h"
#include "zkd_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    vfuzz::Quiet();
    const std::string path = vfuzz::WriteInput("node_2012Feb22.zkd", data, size);
    // Declared before the try so that the cleanup after the catch can still reach what the reader
    // left in it.
    ZkdDataContext ctx{};
    ctx.dataPath = static_cast<char *>(LibValloc(ZKD_CTX_PATH_SIZE));
    std::snprintf(ctx.dataPath, ZKD_CTX_PATH_SIZE, "%s", path.c_str());
    try {
        if (zkdNTGetCtxDataBasic(path.c_str(), &ctx, nullptr, nullptr) == 1) {
            std::tm day{};
            // Midnight of 21 February 2012, the day before the one in the file's name; three days
            // of 86400 seconds reach the 24th, so the 22nd lies well inside.
            day.tm_year = 112, day.tm_mon = 1, day.tm_mday = 21, day.tm_isdst = -1;
            const std::time_t start = std::mktime(&day), end = start + 3 * 86400;
            ctx.intervalStart = start;
            ctx.intervalEnd = end;
            if (zkdNTOpenDataContext(&ctx) > 0)
                for (int i = 0; i < 100000 && zkdNTReadDataContext(&ctx, start, end) >= 1; ++i) {
                }
        }
    } catch (const vfuzz::Exit &) {
    }
    zkdNTCloseDataContext(&ctx);
    LibVfree(&ctx.nodeName);
    LibVfree(&ctx.dataPath);
    return 0;
}
