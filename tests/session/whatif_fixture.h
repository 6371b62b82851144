// The everyday what-ifs in batch, as a user runs them: an install root of
// the test's own whose Solaris CPU database rates two models (the second
// twice the first) and one of many processors, and the sample's base model
// built from its MERG file in the working folder (`_cluster.base`).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "sample_files.h"
#include "test_support.h"

namespace stest {

inline const char *const kWhatIfCpuDatabase =
    "CPU_COUNT 3\n"
    "0:UNKNOWN:UNKNOWN:UNKNOWN\n"
    "1:SPARC:Test-Single:Test model rated 500:NCPU=4:MXMB=32768:OSRI=5.10:ICON=DS:PERF=SPECint2000 500\n"
    "2:SPARC:Test-Double:Test model rated 1000:NCPU=8:MXMB=32768:OSRI=5.10:ICON=DS:PERF=SPECint2000 1000\n"
    "3:SPARC:Test-Large:Test model of many processors:NCPU=24:MXMB=393216:OSRI=5.10:ICON=DC:PERF=SPECint2000 800\n";

class WhatIfSample : public ::testing::Test {
  protected:
    void SetUp() override {
        std::filesystem::copy(vtest::StageRoot(), root_.path(), std::filesystem::copy_options::recursive);
        vtest::WriteFile(root_.path() + "/db/vantrel_sunsolariscpu.dba", kWhatIfCpuDatabase);
        std::filesystem::copy_file(vtest::SampleMerg(), dir_.file("saturn.merg"));
        const vtest::RunResult built = Plan({"saturn.merg", "-LOG", "analyse.log"});
        ASSERT_EQ(built.status, 0) << built.out << built.err;
        ASSERT_TRUE(vtest::FileExists(dir_.file("_cluster.base")));
    }

    vtest::RunResult Plan(const std::vector<std::string> &words) {
        std::vector<std::string> argv{vtest::BuiltProgram("tezo_planner")};
        argv.insert(argv.end(), words.begin(), words.end());
        return vtest::Run(argv, {}, {"HOME=" + home_.path(), "VANTREL_LIBRARY=" + root_.path()}, dir_.path());
    }

    // Runs a what-if script of the given lines.
    vtest::RunResult Script(const std::string &name, const std::string &lines) {
        vtest::WriteFile(dir_.file(name), lines);
        return Plan({"-SCR", name});
    }

    std::string Read(const std::string &name) const { return vtest::ReadFile(dir_.file(name)); }

    vtest::TempDir root_, dir_, home_;
};

}  // namespace stest
