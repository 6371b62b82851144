// tezo_rivovav run as a user runs it, on a collector file series over the
// hour the tests' series cover (01-Dec-2026 10:00 to 11:00), into a MERG
// file that is then read back.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "di_merg_layout.h"
#include "test_support.h"

namespace vtest {

// Runs the analyzer on `series` into `merg_path` (and whatever `more` asks
// for besides, such as "-report" and its file) and reads the MERG file into
// `merg`. A failed run or an unreadable MERG file fails the test: call it
// inside ASSERT_NO_FATAL_FAILURE.
inline void AnalyzeHour(const std::string &series, const std::string &merg_path, DiMergFile &merg,
                        const std::vector<std::string> &more = {}) {
    std::vector<std::string> argv = {BuiltProgram("tezo_rivovav"), "-zkdunix", series, "-begin", "01-Dec-2026:10:00",
                                     "-end", "01-Dec-2026:11:00", "-merg", merg_path};
    argv.insert(argv.end(), more.begin(), more.end());
    const RunResult run = Run(argv, {}, {"VANTREL_LIBRARY=" + StageRoot(), "TZ=UTC", "LC_ALL=C"});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    std::string error;
    ASSERT_TRUE(MergReadFile(merg_path.c_str(), &merg, &error)) << error;
}

}  // namespace vtest
