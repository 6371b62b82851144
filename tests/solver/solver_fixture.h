// The solver tests' fixture: a fresh solver state around every test, and
// the networks of solver_networks.h.
#pragma once

#include <gtest/gtest.h>

#include "solver_networks.h"

namespace solver_test {

class SolverTest : public testing::Test {
  protected:
    void SetUp() override { CsSolverReset(); }
    void TearDown() override { CsSolverReset(); }
};

}  // namespace solver_test
