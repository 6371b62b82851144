// Growing the sample's classes from the Saturation Analysis window: its
// classes come from process data and are open, so users cannot grow them.
// The User Growth window and the run say so, and the run grows the class
// by its arrival rate.
#include <gtest/gtest.h>

#include <Xm/Text.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "cs_model.h"
#include "cs_session.h"
#include "pl_reports.h"
#include "pl_tables.h"
#include "planner_fixture.h"
#include "test_support.h"
#include "xrt_table.h"
#include "xrt_tools.h"

namespace {

using pltest::Messages;
using pltest::Reported;

Widget Anywhere(const char *pattern) { return XtNameToWidget(component[0].shell, pattern); }

void Press(int slot) {
    XmPushButtonCallbackStruct cbs{};
    cbs.reason = XmCR_ACTIVATE;
    XtCallCallbacks(saturation_widgets[slot], XmNactivateCallback, &cbs);
    mxtest::PumpPending();
}

int Said(const std::string &key, const std::string &part) {
    int n = 0;
    for (const auto &m : Messages()) n += m.key == key && m.text.find(part) != std::string::npos;
    return n;
}

class ClassGrowthTest : public pltest::PlannerWindowTest {
  protected:
    void SetUp() override {
        pltest::PlannerWindowTest::SetUp();
        folder_ = std::make_unique<pltest::WorkingFolder>();
        ASSERT_TRUE(pltest::LoadSample(false));
        ASSERT_EQ(CsBaseModel(), 1);
        model_built = 1;
    }
    void TearDown() override {
        if (saturation_widgets[SAT_DIALOG]) XtUnmanageChild(saturation_widgets[SAT_DIALOG]);
        folder_.reset();
        pltest::PlannerWindowTest::TearDown();
    }
    std::unique_ptr<pltest::WorkingFolder> folder_;
};

TEST_F(ClassGrowthTest, AnOpenClassGrownFromTheSaturationWindowGrowsByItsArrivalRate) {
    for (const CsClassDef *def = cur_list->class_defs; def; def = def->Next())
        ASSERT_EQ(def->model_type, 16) << def->name;   // open, as process data make them
    ASSERT_EQ(createSaturationWindow(pltest::MainWindow()), 1);
    ASSERT_TRUE(mxtest::PumpUntil([] { return mxtest::IsShown(saturation_widgets[SAT_DIALOG]); }));

    // "Advanced...": the User Growth Window; Web (the second class) grown
    // by 100 % a step, typed into its cell, and closed.
    Press(SAT_ADVANCED);
    Widget table = Anywhere("*eugTable");
    ASSERT_NE(table, nullptr);
    ASSERT_TRUE(mxtest::PumpUntil([&] { return mxtest::IsShown(table); }));
    ASSERT_EQ(XrtTblCellText(table, 1, XRTTBL_LABEL), "Web");
    {
        // Xbae leaks the rendition it makes when it gives the cell editor
        // the table's font.
        const mxtest::LeaksIgnored xbae;
        ASSERT_TRUE(XrtTblTraverseToCell(table, 1, 1));
        ASSERT_TRUE(mxtest::PumpUntil([&] {
            int row = -1, column = -1;
            return XrtTblGetCurrentCell(table, &row, &column) && row == 1 && column == 1 && XrtTblGetTextField(table);
        }));
    }
    XtVaSetValues(XrtTblGetTextField(table), XmNvalue, "100", nullptr);
    Messages().clear();
    eugFileMenuCb(table, reinterpret_cast<XtPointer>(TBL_CLOSE), nullptr);
    mxtest::PumpPending();
    EXPECT_EQ(Anywhere("*eugTable"), nullptr);
    EXPECT_DOUBLE_EQ(CsFind(cur_list->class_defs, "Web")->growth, 100.0);
    EXPECT_EQ(Said("GROWTH_BY_RATE", "they grow by their arrival rate: Web"), 1);

    // A run of one growth step says it again and doubles Web's throughput;
    // the others, with no growth, stay.
    XmTextSetString(saturation_widgets[SAT_NAME], const_cast<char *>("grow"));
    XmTextSetString(saturation_widgets[SAT_MAX], const_cast<char *>("2"));
    Messages().clear();
    Press(SAT_RUN_BUTTON);
    EXPECT_TRUE(Reported("SATURATION_COMPLETE"));
    EXPECT_EQ(Said("GROWTH_BY_RATE", "they grow by their arrival rate: Web"), 1);
    // The run's rows in the DTR file: node saturn's, by class, step by step.
    const char *dtr = std::getenv("WQH_DTR_FILE");
    ASSERT_NE(dtr, nullptr);
    std::map<std::string, std::vector<double>> throughput;
    std::istringstream rows(vtest::ReadFile(dtr));
    for (std::string line; std::getline(rows, line);) {
        std::vector<std::string> fields;
        std::istringstream in(line);
        for (std::string field; std::getline(in, field, ',');) fields.push_back(field);
        if (fields.size() > 6 && fields[0] == "grow" && fields[1] == "saturn" && fields[2] != "Total")
            throughput[fields[2]].push_back(std::stod(fields[6]));
    }
    ASSERT_EQ(throughput["Web"].size(), 2u);
    ASSERT_GT(throughput["Web"][0], 0.0);
    EXPECT_NEAR(throughput["Web"][1], 2.0 * throughput["Web"][0], 1e-3 * throughput["Web"][0]);
    for (const char *other : {"Oracle", "Rest"}) {
        ASSERT_EQ(throughput[other].size(), 2u) << other;
        EXPECT_NEAR(throughput[other][1], throughput[other][0], 1e-6 * throughput[other][0]) << other;
    }
}

}  // namespace
