// The benchmark dialog on the solved sample: it opens on the benchmark in
// use, Cancel and OK without a choice change nothing, a choice and OK
// rescale the CPU times once; and the saturation parameters window.
#include <gtest/gtest.h>

#include <Xm/RowColumn.h>

#include <string>
#include <vector>

#include "cs_model.h"
#include "di_refdb.h"
#include "mx_lib.h"
#include "pl_definitions.h"
#include "planner_fixture.h"

namespace {

class BenchmarkDialog : public pltest::PlannerWindowTest {
  protected:
    // Every class's CPU time on every node of the current list.
    static std::vector<double> CpuTimes() {
        std::vector<double> times;
        for (CsNode *node = cur_list->nodes; node; node = node->Next())
            for (CsClass *cls = node->classes; cls; cls = cls->Next()) times.push_back(cls->w.cpu_time);
        return times;
    }
    static std::string Shown() {
        Widget current = nullptr;
        XtVaGetValues(mtf_bmark_widgets.option, XmNmenuHistory, &current, nullptr);
        return current ? XtName(current) : "";
    }
    static std::string NameOf(int code) {
        for (const BenchmarkEntry *b = benchmark; b; b = b->next)
            if (b->code == code) return b->name;
        return {};
    }
    // The button of another benchmark than the one in use.
    static Widget Other() {
        for (Widget button : bmarkwidgets)
            if (button && XtName(button) != NameOf(current_benchmark)) return button;
        return nullptr;
    }
    static void Press(Widget w) { XtCallCallbacks(w, XmNactivateCallback, nullptr); }
};

TEST_F(BenchmarkDialog, OnlyAChoiceAndOkRescaleOnce) {
    ASSERT_TRUE(pltest::LoadSample(true));
    ASSERT_GT(current_benchmark, 0);
    const int in_use = current_benchmark;
    // Every Solaris model read: their benchmarks are known then.
    for (int index = 1; index <= 7; ++index) CsGetCpuRecord(cur_list->nodes->os_type, index);
    ASSERT_NE(benchmark->next, nullptr);
    // A model with figures under every benchmark (the sample's is unknown).
    for (CsNode *node = cur_list->nodes; node; node = node->Next()) node->cpu_model = 4;
    const std::vector<double> before = CpuTimes();
    ASSERT_FALSE(before.empty());

    MtfDefBenchmark(pltest::MainWindow());
    ASSERT_NE(mtf_bmark_widgets.dialog, nullptr);
    ASSERT_TRUE(mxtest::PumpUntil([] { return mxtest::IsShown(mtf_bmark_widgets.dialog); }));
    EXPECT_EQ(mxtest::ShellTitle(mtf_bmark_widgets.dialog), "Supported Benchmark Information");
    EXPECT_EQ(Shown(), NameOf(in_use));
    Widget other = Other();
    ASSERT_NE(other, nullptr);

    // A choice and Cancel, then OK without a choice: nothing changes.
    Press(other);
    Press(mtf_bmark_widgets.cancel);
    EXPECT_FALSE(XtIsManaged(mtf_bmark_widgets.dialog));
    EXPECT_EQ(current_benchmark, in_use);
    MtfDefBenchmark(pltest::MainWindow());
    EXPECT_EQ(Shown(), NameOf(in_use));
    Press(mtf_bmark_widgets.ok);
    EXPECT_EQ(current_benchmark, in_use);
    EXPECT_EQ(CpuTimes(), before);

    // A choice and OK: rescaled; OK again without a choice keeps it.
    MtfDefBenchmark(pltest::MainWindow());
    Press(other);
    Press(mtf_bmark_widgets.ok);
    EXPECT_NE(current_benchmark, in_use);
    EXPECT_EQ(NameOf(current_benchmark), XtName(other));
    const std::vector<double> rescaled = CpuTimes();
    EXPECT_NE(rescaled, before);
    MtfDefBenchmark(pltest::MainWindow());
    EXPECT_EQ(Shown(), XtName(other));
    Press(mtf_bmark_widgets.ok);
    EXPECT_EQ(CpuTimes(), rescaled);

    // Back to the first benchmark: the first figures again.
    MtfDefBenchmark(pltest::MainWindow());
    for (Widget button : bmarkwidgets)
        if (button && XtName(button) == NameOf(in_use)) Press(button);
    Press(mtf_bmark_widgets.ok);
    EXPECT_EQ(current_benchmark, in_use);
    const std::vector<double> back = CpuTimes();
    ASSERT_EQ(back.size(), before.size());
    for (std::size_t i = 0; i < back.size(); ++i) EXPECT_NEAR(back[i], before[i], 1e-9 * (1 + before[i])) << i;
}

TEST_F(BenchmarkDialog, SaturationParametersWindowIsMadeOnce) {
    EXPECT_EQ(BringUpSaturationParamsWindow(pltest::MainWindow()), 1);
    Widget form = mdl_param_widgets.form;
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(mxtest::PumpUntil([form] { return mxtest::IsShown(form); }));
    for (const char *name : {"header", "Scrol", "OK", "Apply", "Cancel", "Help"})
        EXPECT_NE(XtNameToWidget(form, name), nullptr) << name;
    XtUnmanageChild(form);
    EXPECT_EQ(BringUpSaturationParamsWindow(pltest::MainWindow()), 1);
    EXPECT_EQ(mdl_param_widgets.form, form);
    EXPECT_TRUE(XtIsManaged(form));
}

// The menu offers the first ten benchmarks of the list as it is when the
// dialog opens: also those named since it first opened (a file read
// between two openings names more).
TEST_F(BenchmarkDialog, TheMenuOffersTheFirstTen) {
    MtfDefBenchmark(pltest::MainWindow());
    Press(mtf_bmark_widgets.cancel);
    for (int i = 1; i <= 12; ++i) register_benchmark(("Bench" + std::to_string(i)).c_str());
    int known = 0;
    for (const BenchmarkEntry *b = benchmark; b; b = b->next) ++known;
    ASSERT_GT(known, BMARK_BUTTONS);
    MtfDefBenchmark(pltest::MainWindow());
    Widget pulldown = nullptr;
    XtVaGetValues(mtf_bmark_widgets.option, XmNsubMenuId, &pulldown, nullptr);
    ASSERT_NE(pulldown, nullptr);
    Cardinal children = 0;
    XtVaGetValues(pulldown, XmNnumChildren, &children, nullptr);
    EXPECT_EQ(children, static_cast<Cardinal>(BMARK_BUTTONS));
    const BenchmarkEntry *b = benchmark;
    for (Widget button : bmarkwidgets) {
        ASSERT_NE(button, nullptr);
        EXPECT_STREQ(XtName(button), b->name);
        b = b->next;
    }
    Press(mtf_bmark_widgets.cancel);
}

}  // namespace
