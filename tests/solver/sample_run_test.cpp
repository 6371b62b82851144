// A base model built from the shipped sample's MERG file and run: it
// settles, and the records agree with the solution and with each other.
#include <cmath>
#include <string>

#include "cs_solved_cells.h"
#include "cs_classify.h"
#include "cs_measured.h"
#include "cs_model_run.h"
#include "model_run_fixture.h"
#include "test_support.h"

namespace {

class SampleRun : public runtest::RunTest {
  protected:
    void SetUp() override {
        RunTest::SetUp();
        CsMeasuredReset();
        CsRegisterSolverCalls();
        coef[0] = coef[1] = 1.0;
    }
    void TearDown() override {
        CsMeasuredReset();
        RunTest::TearDown();
    }

    // Four classes by user, the sample read, classified and copied into
    // the model list.
    CsNode *BaseModel() {
        LibAdd(&global_list, nullptr, nullptr, nullptr, LIST_RECORD, "MEASURED", 0, 1, nullptr);
        cur_list = global_list;
        const char *classes[][2] = {{"Oracle", "oracle"}, {"Web", "webservd"}, {"Batch", "batch"}, {"Rest", ""}};
        for (const auto &c : classes) {
            auto *def = static_cast<CsClassDef *>(
                LibAdd(&global_list, nullptr, nullptr, nullptr, CLASSDEF_RECORD, c[0], 0, 0, nullptr));
            def->class_type = 4;
            def->model_type = 16;
            std::snprintf(def->users, CS_SELECTION_ROOM, "%s", c[1]);
        }
        nclass = LibCount(global_list->class_defs);
        if (CsReadCdm(mtest::SampleMerg().c_str(), 0) != 1) return nullptr;
        CsNode *node = CsFind(global_list->nodes, "saturn");
        if (!node || CsAssignClass(node) != 1) return nullptr;
        CsInitClass(node);
        if (CsClassify(node, mtest::SampleMerg().c_str()) != 1) return nullptr;
        CsAggregate(global_list);
        CsGetMemoryCoeff(node);
        CsTransient(node);
        LibCalcWandOutput(global_list, node);
        CsCalibrateDiskServ(nullptr, global_list);
        measured_cpu_ = node->cpu_util;
        if (CsCopyModel(global_list, 0) != 1) return nullptr;
        cur_list = global_list;
        return node;
    }
    double measured_cpu_ = 0.0;
};

TEST_F(SampleRun, BaseModelSettlesAndAgreesWithItself) {
    CsNode *node = BaseModel();
    ASSERT_NE(node, nullptr);
    ASSERT_GT(measured_cpu_, 40.0);
    ASSERT_LT(measured_cpu_, 60.0);
    dirty_model = 1;
    EXPECT_EQ(CsModel(global_list, global_list), 1);
    EXPECT_TRUE(cs_model_run_stats.calibrated);
    EXPECT_EQ(CsFind(global_list->nodes, "saturn"), node);

    // The processor: the node is the sum of its classes, and as busy as
    // measured.
    double cpu = 0.0, tpt = 0.0;
    const int p = CsCentreProcessor(1);
    int j = 1;
    for (CsClass *c = node->classes; c; c = c->Next(), ++j) {
        cpu += c->cpu_util;
        const int k = CsModelClass(1, j, 0);
        if (k == 0) continue;
        tpt += c->arrival_rate;
        // Little's law per class: queue length = visit rate x residence.
        EXPECT_NEAR(c->rate2, cl_tpt[0][k] * cl_visits[p][k] * cl_wait[p][k], 1e-9) << c->name;
        EXPECT_NEAR(c->cpu_util, cl_util[p][k] * 100.0, 1e-9) << c->name;
    }
    EXPECT_NEAR(node->cpu_util, cpu, 1e-9);
    EXPECT_NEAR(node->cpu_util, measured_cpu_, 0.5);
    EXPECT_NEAR(node->cpu_util, cl_util[p][0] * 100.0, 1e-6);

    // Every disk: the node's entry sums its classes' entries, and each
    // class's queue length there is its visit rate times its residence.
    int disks = 0;
    for (CsNodeDisk *nd = node->disks; nd; nd = nd->Next()) {
        const auto *disk = static_cast<const CsDisk *>(nd->link);
        if (!disk || disk->Disk()->diskset_type != 0 || CsDiskMembers(disk)) continue;
        const int c = CsCentreDisk(CsPositionOf(global_list->disks, disk));
        double util = 0.0;
        j = 1;
        for (CsClass *cls = node->classes; cls; cls = cls->Next(), ++j) {
            const CsNodeDisk *e = CsFind(cls->disks, nd->name);
            const int k = CsModelClass(1, j, 0);
            if (!e || k == 0) continue;
            util += e->stats[0];
            EXPECT_NEAR(e->stats[1], cl_tpt[0][k] * cl_visits[c][k] * cl_wait[c][k], 1e-9);
            EXPECT_NEAR(e->stats[2], cls->arrival_rate * cl_visits[c][k], 1e-9);
        }
        EXPECT_NEAR(nd->stats[0], util, 1e-9) << nd->name;
        EXPECT_NEAR(nd->stats[0], cl_util[c][0] * 100.0, 1e-6 + 1e-9 * util) << nd->name;
        if (util > 0.0) ++disks;
    }
    EXPECT_GT(disks, 0);
    // The aggregate carries the node's figures to the list's disks.
    for (CsDisk *d = global_list->disks; d; d = d->Next()) {
        if (const CsNodeDisk *nd = CsFind(node->disks, d->name)) {
            EXPECT_NEAR(d->stats[0], nd->stats[0], 1e-9) << d->name;
        }
    }
    EXPECT_NEAR(global_list->total_node_record->cpu_util, node->cpu_util, 1e-9);
}

}  // namespace
