// A model store scenario numbered for the solver, for the tests of the
// model run: the records built through the store, the network sized by
// CsModelDecomposeFrom, figures set straight into the solved arrays.
#pragma once

#include <gtest/gtest.h>

#include "../model/model_fixture.h"
#include "cs_solved_cells.h"
#include "cs_model_run.h"
#include "cs_solver.h"

namespace runtest {

class RunTest : public mtest::ModelTest {
  protected:
    void SetUp() override {
        ModelTest::SetUp();
        CsSolverReset();
        model_ui = dump_model = 0;
    }
    void TearDown() override {
        CsSolverReset();
        ModelTest::TearDown();
    }

    // The store's counts of the current list.
    static void Count() {
        nhosts = LibCount(cur_list->nodes);
        nclass = LibCount(cur_list->class_defs);
        nworkload = LibCount(cur_list->subclass_defs);
        nsservers = LibCount(cur_list->sservers);
    }
    // Numbers the current list's centres and model classes from its records.
    static void Decompose() {
        Count();
        CsModelDecompose(cur_list);
    }
    // A class with measured transactions and throughput on the node.
    CsClass *Busy(CsNode *node, const char *name, int type = 1, double trans = 100.0) {
        CsClass *c = ClassOn(node, name);
        c->class_def->class_type = type;
        c->class_def->model_type = type == 1 ? 15 : 16;
        c->w.transactions = trans;
        c->w.mpl = type == 1 ? 2.0 : 0.0;
        c->w.locks = 1.0;
        c->arrival_rate = trans / 100.0;
        Count();
        return c;
    }
    // Figures of model class k at a centre: utilisation fraction, queue
    // length, residence per visit, service per visit, visits.
    static void Cell(int centre, int k, double util, double qlen, double wait, double service, double visits = 1.0) {
        cl_util[centre][k] = util;
        cl_qlen[centre][k] = qlen;
        cl_wait[centre][k] = wait;
        cl_services[centre][k] = service;
        cl_visits[centre][k] = visits;
        cl_serial[centre][k] = 1.0;
    }
};

}  // namespace runtest
