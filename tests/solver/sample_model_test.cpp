// The shipped sample's MERG file, written by the analyzer, classified into
// four open classes, made the model and solved: the model input gives every
// centre its demands, and the solution holds the measured processor time.
#include <cmath>
#include <string>

#include "../model/model_fixture.h"
#include "cs_classify.h"
#include "cs_measured.h"
#include "cs_model_input.h"
#include "di_refdb.h"
#include "test_support.h"

namespace {

// The test takes a measured file through the whole chain and checks the solved figures against the
// measured ones. LoadSample defines the classes, reads and classifies the file, then derives the
// coefficients and disk service times the model needs. The test body copies that list into a
// model, builds the solver's input and solves it. The stages pass data through globals such as
// global_list, cur_list, nclass and the centre arrays, so their order matters, and SetUp and
// TearDown reset them around the test.
class SampleModelTest : public mtest::ModelTest {
  protected:
    void SetUp() override {
        ModelTest::SetUp();
        CsModelReset();
        CsMeasuredReset();
        CsSolverReset();
        CsRegisterSolverCalls();
        coef[0] = coef[1] = 1.0;
    }
    void TearDown() override {
        CsSolverReset();
        CsMeasuredReset();
        ModelTest::TearDown();
    }

    static const std::string &SampleMerg() { return mtest::SampleMerg(); }

    void Define(const char *name, const char *users) {
        // The first call creates the list and later calls add to it, so the definitions gather in
        // one place. nclass is recounted each time to stay in step with them.
        if (!global_list) LibAdd(&global_list, nullptr, nullptr, nullptr, LIST_RECORD, "MEASURED", 0, 1, nullptr);
        cur_list = global_list;
        auto *def = static_cast<CsClassDef *>(
            LibAdd(&global_list, nullptr, nullptr, nullptr, CLASSDEF_RECORD, name, 0, 0, nullptr));
        def->class_type = 7;
        def->model_type = 16;
        std::snprintf(def->users, CS_SELECTION_ROOM, "%s", users);
        nclass = LibCount(global_list->class_defs);
    }

    // Loads and classifies the sample as the store's node loader does.
    CsNode *LoadSample() {
        // The classes must be defined before the node is assigned to them. The file is used twice,
        // by CsReadCdm and then by CsClassify, and a null return means one of the checked steps
        // failed.
        Define("Oracle", "oracle");
        Define("Web", "webservd");
        Define("Batch", "batch");
        Define("Rest", "");
        if (CsReadCdm(SampleMerg().c_str(), 0) != 1) return nullptr;
        CsNode *node = CsFind(global_list->nodes, "saturn");
        if (!node || CsAssignClass(node) != 1) return nullptr;
        CsInitClass(node);
        if (CsClassify(node, SampleMerg().c_str()) != 1) return nullptr;
        CsAggregate(global_list);
        CsGetMemoryCoeff(node);
        CsTransient(node);
        LibCalcWandOutput(global_list, node);
        CsCalibrateDiskServ(nullptr, global_list);
        return node;
    }

    static double CpuSeconds(const CsNode *node, const CsClass *cls) {
        // Processor time per transaction is in milliseconds, so 20 ms over 300 transactions gives
        // 6 seconds.
        return CsUnnormalizeCpu(node, cls, cls->w.cpu_time) * cls->w.transactions / 1000.0;
    }
};

TEST_F(SampleModelTest, SolvedModelHoldsTheMeasuredProcessorTime) {
    CsNode *node = LoadSample();
    ASSERT_NE(node, nullptr);
    ASSERT_EQ(node->ncpu, 4);
    // Loading calibrated the disks: every disk with I/O has a service time.
    int calibrated = 0;
    for (CsDisk *disk = global_list->disks; disk; disk = disk->Next())
        if (disk->Io()->io_rate > 0.0) {
            EXPECT_GT(CsGetDiskServ(disk, global_list->disks), 0.0) << disk->name;
            ++calibrated;
        }
    // Without this count the loop would also pass if no disk had any I/O.
    EXPECT_GT(calibrated, 0);
    // ... and fitted the classes' paging coefficients.
    int fitted = 0;
    for (const CsClass *cls = node->classes; cls; cls = cls->Next())
        if (cls->w.page_faults > 0.0) {
            EXPECT_GT(cls->w.mem_a, 0.0) << cls->name;
            ++fitted;
        }
    EXPECT_GT(fitted, 0);
    double seconds = 0.0;
    // The expected time is summed before the model is built, so it rests on the measured classes
    // alone.
    for (const CsClass *cls = node->classes; cls; cls = cls->Next()) seconds += CpuSeconds(node, cls);
    ASSERT_GT(seconds, 0.0);

    ASSERT_EQ(CsCopyModel(global_list, 0), 1);
    cur_list = global_list;
    ASSERT_EQ(CsModelDecompose(cur_list), 1);
    CsModelMemory(cur_list);
    ASSERT_EQ(CsModelIn(cur_list), 1);
    // With no model classes the sums below would be empty and would prove nothing.
    ASSERT_GT(nmodelclass, 0);
    CsTransform(nullptr, nmodelclass, nchain, nclosed, ncenter);
    EXPECT_EQ(sat_flag, 0);

    for (int c = 1; c <= ncenter; ++c) {
        if (center_type[c] == CS_DELAY) continue;
        double busy = 0.0;
        for (int k = 1; k <= nmodelclass; ++k) busy += cl_tpt[c][k] * cl_services[c][k];
        // Utilization is throughput times service time, summed over the classes and shared among
        // the processors: 0.002 per ms times 50 ms is 0.1 busy, or 0.025 on each of four. Index 0
        // holds the total of all classes. The absolute part of the tolerance covers idle centres,
        // where the relative part is zero.
        EXPECT_NEAR(cl_util[c][0], busy / nproc[c], 1e-9 + 1e-6 * busy) << "centre " << c;
    }
    // The disks carry the classes' I/O.
    double disk_busy = 0.0;
    for (int d = 1; d <= max_clu_drives; ++d) disk_busy += cl_util[CsCentreDisk(d)][0];
    EXPECT_GT(disk_busy, 0.0);
    const int cpu = CsCentreProcessor(1);
    EXPECT_EQ(center_type[cpu], CS_MS);
    EXPECT_EQ(nproc[cpu], 4);
    // Seconds become milliseconds to match elapsed_time: 360 seconds on 4 processors over
    // 3,600,000 ms gives 0.025.
    EXPECT_NEAR(cl_util[cpu][0], seconds * 1000.0 / 4.0 / node->elapsed_time, 1e-6);
}

}  // namespace
