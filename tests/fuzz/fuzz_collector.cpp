// A collector data file of one platform through its reader: the basic read,
// then every interval of the file's day. The platform is chosen at build
// time (VFUZZ_PLATFORM): the file is named with that platform's prefix, so it
// is decoded in the byte order the prefix gives.
#include <ctime>
#include <string>

#include "fuzz_common.h"
#include "zkd_context.h"
#include "zkd_reader.h"

#if VFUZZ_PLATFORM == 1
#define VFUZZ_READER(call) zkdsol##call
#define VFUZZ_NAME "wqhs_node_2012Feb22.zkd-1"
#elif VFUZZ_PLATFORM == 2
#define VFUZZ_READER(call) zkdaix##call
#define VFUZZ_NAME "wqha_node_2012Feb22.zkd-1"
#elif VFUZZ_PLATFORM == 3
#define VFUZZ_READER(call) zkdhpux##call
#define VFUZZ_NAME "wqhh_node_2012Feb22.zkd-1"
#elif VFUZZ_PLATFORM == 4
#define VFUZZ_READER(call) zkdlinux##call
#define VFUZZ_NAME "wqhl_node_2012Feb22.zkd-1"
#elif VFUZZ_PLATFORM == 5
#define VFUZZ_READER(call) zkdunix##call
#define VFUZZ_NAME "wqht_node_2012Feb22.zkd-1"
#elif VFUZZ_PLATFORM == 6
#define VFUZZ_READER(call) zkdesx##call
#define VFUZZ_NAME "wqhv_node_2012Feb22.zkd-1"
#else
#error "VFUZZ_PLATFORM names no collector platform"
#endif

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    vfuzz::Quiet();
    const std::string path = vfuzz::WriteInput(VFUZZ_NAME, data, size);
    try {
        VFUZZ_READER(ResetReader)();
        zkdResetAllDataCtx();
        if (VFUZZ_READER(GetFileDataAll)(path.c_str(), 1, nullptr, nullptr) != 1) return 0;
        ZkdDataContext ctx{};
        std::tm day{};
        day.tm_year = 112, day.tm_mon = 1, day.tm_mday = 21, day.tm_isdst = -1;
        ctx.intervalStart = std::mktime(&day);
        ctx.intervalEnd = ctx.intervalStart + 3 * 86400;
        if (VFUZZ_READER(OpenDataContext)(&ctx) > 0) {
            for (int i = 0; i < 100000 && VFUZZ_READER(ReadDataContext)(&ctx) == 1; ++i) {
            }
        }
        VFUZZ_READER(CloseDataContext)(&ctx);
    } catch (const vfuzz::Exit &) {
    }
    return 0;
}
