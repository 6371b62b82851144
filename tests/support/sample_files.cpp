/*
 * Runs the built analyzer on the sample file at the first call and hands out the path of its
 * result from then on.
 */
#include "sample_files.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace vtest {

const std::string &SampleMerg() {
    static TempDir dir;
    // Initialized after dir, which keeps the folder until the program exits. A failed run is not
    // repeated.
    static const std::string path = [] {
        const std::string merg = dir.file("saturn.merg");
        auto run = Run({BuiltProgram("tezo_rivovav"), "-zkdunix",
                        std::string(VANTREL_SOURCE_DIR) + "/data/sample/wqhsx_saturn_2026Dec01.zkd-1", "-begin",
                        "01-Dec-2026:08:00", "-end", "01-Dec-2026:12:00", "-merg", merg},
                       {}, {}, dir.path());
        EXPECT_EQ(run.status, 0) << run.err;
        return merg;
    }();
    return path;
}

}  // namespace vtest
