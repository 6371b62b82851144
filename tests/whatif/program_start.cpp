// The window tests of this program bind the procedures the planner binds at
// its start, before any window is fetched: run whole, the first test's main
// window then has every callback the program's has (the view's Customize
// menu, the what-if windows'), as a user's session does.
#include <gtest/gtest.h>

#include "pl_view.h"
#include "pl_whatif.h"

namespace {

class ProgramStart : public testing::Environment {
  public:
    void SetUp() override {
        WhatIfRegisterProcedures();
        VwRegisterUidProcs();
    }
};

// gtest owns the environments it is given.
testing::Environment *const program_start = testing::AddGlobalTestEnvironment(new ProgramStart);

}  // namespace
