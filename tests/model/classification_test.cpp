// Assigning the sample's users to classes and classifying them.
#include <string>

#include "cs_classify.h"
#include "di_refdb.h"
#include "model_fixture.h"
#include "test_support.h"

namespace {

class ClassifyTest : public mtest::ModelTest {
  protected:
    void SetUp() override {
        ModelTest::SetUp();
        CsModelReset();
        CsMeasuredReset();
        coef[0] = coef[1] = 1.0;
    }
    void TearDown() override {
        CsMeasuredReset();
        ModelTest::TearDown();
    }

    static const std::string &SampleMerg() {
        static vtest::TempDir dir;
        static const std::string path = [] {
            const std::string merg = dir.file("saturn.merg");
            auto run = vtest::Run({vtest::BuiltProgram("tezo_rivovav"), "-zkdunix",
                                   std::string(VANTREL_SOURCE_DIR) + "/data/sample/wqhsx_saturn_2026Dec01.zkd-1",
                                   "-begin", "01-Dec-2026:08:00", "-end", "01-Dec-2026:12:00", "-merg", merg},
                                  {}, {}, dir.path());
            EXPECT_EQ(run.status, 0) << run.err;
            return merg;
        }();
        return path;
    }

    CsClassDef *Define(const char *name, const char *users) {
        if (!global_list) LibAdd(&global_list, nullptr, nullptr, nullptr, LIST_RECORD, "MEASURED", 0, 1, nullptr);
        cur_list = global_list;
        auto *def = static_cast<CsClassDef *>(
            LibAdd(&global_list, nullptr, nullptr, nullptr, CLASSDEF_RECORD, name, 0, 0, nullptr));
        def->class_type = 7;
        def->model_type = 16;
        std::snprintf(def->users, CS_SELECTION_ROOM, "%s", users);
        nclass = LibCount(global_list->class_defs);
        return def;
    }

    // The class's CPU seconds: per-transaction CPU, unnormalised, times the
    // transactions.
    static double Seconds(CsNode *node, CsClass *cls) {
        const CsCpuNode cpu{node->os_type, node->cpu_model};
        CsCpuClass view{};
        return LibUnnormalizeCpu(&cpu, &view, cls->w.cpu_time) * cls->w.transactions / 1000.0;
    }
};

TEST(AssignPatterns, Lists) {
    struct Case {
        const char *text;
        const char *list;
        int extension;
        int fold;
        int expected;
    };
    const Case cases[] = {
        {"abcd", "abc*,*xyz", 0, 0, 1}, {"wxyz", "abc*,*xyz", 0, 0, 1}, {"xyz", "abc*,*xyz", 0, 0, 0},
        {"abc", "*xyz,abc", 0, 0, 1},   {"PAYROLL", "PAYROLL.EXE", 1, 0, 1}, {"PAYROLL", "PAYROLL.EXE", 0, 0, 0},
        {"anything", "*", 0, 0, 1},     {"SMITH", "smith", 0, 1, 1},         {"SMITH", "smith", 0, 0, 0},
        {"x", "", 0, 0, 1},             {"middle", "*dd*", 0, 0, 1},
    };
    for (const Case &c : cases) {
        std::string text = c.text;
        EXPECT_EQ(assignPatternList(text, c.list, c.extension, c.fold), c.expected) << c.text << " / " << c.list;
    }
}

TEST(UserDefinedTransactions, WholeTransactionsInClosedForm) {
    EXPECT_EQ(userDefinedTransactions(2.0, 0.0, 10.0, 0.0), 4.0);
    EXPECT_EQ(userDefinedTransactions(2.0, 0.0, 9.5, 0.0), 4.0);
    EXPECT_EQ(userDefinedTransactions(2.0, 0.0, 1.0, 0.0), 1.0);
    EXPECT_EQ(userDefinedTransactions(0.0, 0.0, 10.0, 10.0), 1.0);
    EXPECT_EQ(userDefinedTransactions(2.0, 3.0, 10.0, 10.0), 3.0);
    // A tiny figure per transaction answers at once.
    EXPECT_GT(userDefinedTransactions(1e-12, 0.0, 1e6, 0.0), 1e17);
}

TEST_F(ClassifyTest, WithoutDefinitionsEveryUserGoesToTheAutomaticClass) {
    ASSERT_EQ(CsReadCdm(SampleMerg().c_str(), 0), 1);
    CsNode *node = CsFind(global_list->nodes, "saturn");
    ASSERT_NE(node, nullptr);
    ASSERT_EQ(CsAssignClass(node), 1);
    ASSERT_EQ(nclass, 1);
    EXPECT_STREQ(global_list->class_defs->name, "CLASS1");
    CsInitClass(node);
    for (int u = 1; u <= 12; ++u) EXPECT_EQ(cdm_procs[static_cast<std::size_t>(u)].class_number, 1) << u;
    ASSERT_EQ(CsClassify(node, SampleMerg().c_str()), 1);
    ASSERT_NE(node->classes, nullptr);
    EXPECT_EQ(node->classes->w.user_count, 12.0);
    EXPECT_EQ(node->node_users, 12.0);
    EXPECT_EQ(node->node_state, CS_NODE_CHANGED);
    CsAggregate(global_list);
    EXPECT_EQ(global_list->class_defs->user_total, 12.0);
}

TEST_F(ClassifyTest, ClassesTotalTheProcessPage) {
    Define("Oracle", "oracle");
    Define("Web", "webservd");
    Define("Batch", "batch");
    Define("Rest", "");
    ASSERT_EQ(CsReadCdm(SampleMerg().c_str(), 0), 1);
    CsNode *node = CsFind(global_list->nodes, "saturn");
    ASSERT_NE(node, nullptr);
    ASSERT_EQ(CsAssignClass(node), 1);
    EXPECT_EQ(nclass, 4);   // "Rest" is the catch-all: no automatic class
    CsInitClass(node);
    ASSERT_EQ(CsClassify(node, SampleMerg().c_str()), 1);
    CsAggregate(global_list);
    const double oracle = Seconds(node, CsFind(node->classes, "Oracle"));
    const double web = Seconds(node, CsFind(node->classes, "Web"));
    const double batch = Seconds(node, CsFind(node->classes, "Batch"));
    const double rest = Seconds(node, CsFind(node->classes, "Rest"));
    EXPECT_NEAR(oracle, 17203.8, 0.1);
    EXPECT_NEAR(web, 6196.8, 0.1);
    EXPECT_NEAR(batch, 4829.7, 0.1);
    EXPECT_NEAR(rest, 104.8, 0.1);

    // The CPU no process accounts for goes to the last class.
    CsTransient(node);
    const double rest_after = Seconds(node, CsFind(node->classes, "Rest"));
    const double total = oracle + web + batch + rest_after;
    const double measured = node->cpu_util / 100.0 * 4 * node->elapsed_time / 1000.0;
    EXPECT_NEAR(total, measured, 0.5);
    EXPECT_GE(rest_after, rest);
}

}  // namespace
