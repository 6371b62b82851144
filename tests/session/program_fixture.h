// The planner program run as a user runs it: in an empty folder of its own,
// with a home folder of its own.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "sample_files.h"
#include "test_support.h"

namespace stest {

class PlanProgramTest : public ::testing::Test {
  protected:
    vtest::RunResult Plan(const std::vector<std::string> &words) {
        std::vector<std::string> argv{vtest::BuiltProgram("tezo_planner")};
        argv.insert(argv.end(), words.begin(), words.end());
        return vtest::Run(argv, {}, {"HOME=" + home_.path()}, dir_.path());
    }
    std::string File(const std::string &name) const { return dir_.file(name); }
    bool Has(const std::string &name) const { return vtest::FileExists(dir_.file(name)); }
    std::string Read(const std::string &name) const { return vtest::ReadFile(dir_.file(name)); }
    // The sample's MERG file, as the analyzer writes it, in the folder.
    void CopySample() { std::filesystem::copy_file(vtest::SampleMerg(), dir_.file("saturn.merg")); }

    vtest::TempDir dir_, home_;
};

}  // namespace stest
