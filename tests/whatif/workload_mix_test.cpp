// The workload mix graph under Xvfb: opened on a model whose classes have
// subclasses, a bar dragged with the pointer, "Cancel" leaving every
// transaction count and "Close" writing the shares back with each class's
// total kept.
#include <gtest/gtest.h>

#include <X11/extensions/XTest.h>

#include <Xm/Label.h>

#include <numeric>
#include <string>
#include <utility>
#include <vector>

#include "cs_model.h"
#include "cs_model_counts.h"
#include "cs_model_run.h"
#include "model_builders.h"
#include "pl_graph.h"
#include "pl_whatif.h"
#include "planner_fixture.h"
#include "xrt_graph.h"
#include "xrt_tools.h"

namespace {

using pltest::Messages;
using pltest::Reported;

// Static, because the hooks' lambdas capture nothing and need a place to record to. Each entry is
// the toggle's number and the value it was set to.
std::vector<std::pair<int, int>> &Toggles() {
    static std::vector<std::pair<int, int>> set;
    return set;
}

// Builds a small model by hand, two nodes with three subclasses, with counts chosen so that the
// shares are easy to work out. The toggle hooks are replaced, so a test can see what the window
// reports on closing.
class WorkloadMixTest : public pltest::PlannerWindowTest {
  protected:
    void SetUp() override {
        pltest::PlannerWindowTest::SetUp();
        // The list outlives a test, so entries of the one before must go.
        Toggles().clear();
        old_wc_ = PlSetWcToggleHook([](int which, int value) { Toggles().emplace_back(which, value); });
        // Adding 10 keeps the two hooks apart in one list: {3, 0} comes from the first hook, {14,
        // 0} is toggle 4 of this one.
        old_mdl_ = PlSetMdlToggleHook([](int which, int value) { Toggles().emplace_back(10 + which, value); });
        saturn_ = vtest::AddNode("saturn", 11);
        venus_ = vtest::AddNode("venus", 11);
        for (const char *name : {"Online", "Batch"}) vtest::AddClassDef(name);
        for (const char *name : {"fast", "slow", "bulk"})
            LibAdd(&cur_list, nullptr, nullptr, nullptr, SUBCLASSDEF_RECORD, name, 0, 0, nullptr);
        // saturn's Online divides 50 / 30 / 20; its Batch has no transactions;
        // venus's Online 10 / 0 / 30.
        AddClass(saturn_, "Online", {50, 30, 20});
        AddClass(saturn_, "Batch", {0, 0, 0});
        AddClass(venus_, "Online", {10, 0, 30});
        // The count is set by hand to match the three subclass definitions added above; at 0 the
        // window refuses to open with NO_SUBCLASS.
        nworkload = 3;
        // The graph opens on this node, which is why the tests first see saturn's shares.
        node_ptr = saturn_;
    }
    // A test that ends early leaves its windows up, so both shells are looked for and destroyed
    // here. The old hooks return after that, so a toggle call made while the windows go is still
    // recorded and does not reach them.
    void TearDown() override {
        if (Widget shell = Shell()) XtDestroyWidget(shell);
        if (Widget props = XtNameToWidget(Root(), "*PropDialog_shell")) XtDestroyWidget(props);
        mxtest::PumpPending();
        PlSetWcToggleHook(old_wc_);
        PlSetMdlToggleHook(old_mdl_);
        node_ptr = nullptr;
        pltest::PlannerWindowTest::TearDown();
    }

    // Adds the subclasses in the order fast, slow, bulk, an order the expected shares rely on. At
    // most three counts may be passed, since they index the name array.
    static void AddClass(CsNode *node, const char *name, const std::vector<double> &transactions) {
        CsClass *cls = CsFind(node->classes, name);
        if (!cls) cls = vtest::AddClassOn(node, name);
        ASSERT_NE(cls, nullptr);
        const char *subclasses[] = {"fast", "slow", "bulk"};
        for (std::size_t i = 0; i < transactions.size(); ++i) {
            LibAdd(&cur_list, nullptr, nullptr, CsHead(&cls->subclasses), SUBCLASS_RECORD, subclasses[i], 0, 0, nullptr);
            CsFind(cls->subclasses, subclasses[i])->w.transactions = transactions[i];
        }
    }
    // Answers the counts in list order. The node must have the class, because the result of the
    // search is used unchecked.
    static std::vector<double> Transactions(CsNode *node, const char *name) {
        std::vector<double> out;
        for (const CsSubclass *s = CsFind(node->classes, name)->subclasses; s; s = s->Next())
            out.push_back(s->w.transactions);
        return out;
    }
    // Climbs to the topmost widget, because XtNameToWidget searches only below the widget it is
    // given and the dialogs are looked up from the top.
    static Widget Root() {
        Widget w = pltest::MainWindow();
        while (w && XtParent(w)) w = XtParent(w);
        return w;
    }
    // Null once the window is closed, so the tests use it to tell whether the window is up.
    static Widget Shell() { return XtNameToWidget(Root(), "*wmDialog_shell"); }
    // Calls the item's callbacks directly, so a menu item works without its menu being posted.
    static void Activate(const char *name) {
        Widget item = XtNameToWidget(Shell(), name);
        ASSERT_NE(item, nullptr) << name;
        XtCallCallbacks(item, XmNactivateCallback, nullptr);
        mxtest::PumpPending();
    }
    // Uses expectations because a function that returns a value cannot hold an ASSERT; callers
    // must check the widget for null themselves.
    Widget OpenMix() {
        EXPECT_EQ(createWmGraph(pltest::MainWindow()), 1);
        Widget shell = Shell();
        EXPECT_NE(shell, nullptr);
        if (shell) {
            EXPECT_TRUE(mxtest::PumpUntil([shell] { return mxtest::IsShown(shell); }));
        }
        return shell;
    }
    // A drag with the first button from the middle of a bar to the value
    // `to`, through XTest.
    static void DragBar(Widget chart, int set, int point, double to) {
        Display *d = XtDisplay(chart);
        // XTest presses go to whatever window lies under the pointer, so the chart must be on top.
        XRaiseWindow(d, XtWindow(XrtGetShell(chart)));
        mxtest::PumpPending();
        XrtRect bar;
        ASSERT_TRUE(XrtGraphLayout(chart).BarRect(0, set, point, &bar));
        // Pending events are handled after every move, so the chart takes the drag one position at
        // a time.
        auto move = [&](int x, int y) {
            mxtest::PointerAt(chart, x, y);
            mxtest::PumpPending();
        };
        const int x = bar.x + bar.width / 2;
        move(x, bar.y + bar.height / 2);
        XTestFakeButtonEvent(d, 1, True, CurrentTime);
        // Makes sure the server has handled the press before the events it caused are pumped.
        XSync(d, False);
        mxtest::PumpPending();
        // XrtUnmap turns the bar's point and the wanted value into pixels, which gives the height
        // to drag to.
        XrtMapResult target;
        target.x = point;
        target.y = to;
        XrtUnmap(chart, 1, &target);
        const int from_y = bar.y + bar.height / 2;
        // Moves in quarters of the way: from y 200 to 120 the stops are 180, 160, 140 and 120. The
        // last one is exact, since the product is a multiple of 4.
        for (int step = 1; step <= 4; ++step) move(x, from_y + (target.pix_y - from_y) * step / 4);
        XTestFakeButtonEvent(d, 1, False, CurrentTime);
        XSync(d, False);
        mxtest::PumpPending();
    }

    CsNode *saturn_ = nullptr;
    CsNode *venus_ = nullptr;

  private:
    PlToggleHook old_wc_ = nullptr;
    PlToggleHook old_mdl_ = nullptr;
};

// Sets each count to 0 in turn and expects a refusal with its own message and no window. Then it
// opens the window once, checks that a second call is refused, and switches it to the other node.
TEST_F(WorkloadMixTest, OpensOnceAndSaysWhatIsMissing) {
    struct Case {
        int *count;
        const char *key;
    };
    for (const Case c : {Case{&nhosts, "NO_NODES"}, Case{&nclass, "NO_CLASSES"}, Case{&nworkload, "NO_SUBCLASS"}}) {
        // Put back after each case, so that the next one is refused for its own reason and the
        // window can open at the end.
        const int kept = *c.count;
        *c.count = 0;
        Messages().clear();
        EXPECT_EQ(createWmGraph(pltest::MainWindow()), 0) << c.key;
        EXPECT_TRUE(Reported(c.key));
        EXPECT_EQ(Shell(), nullptr);
        *c.count = kept;
    }
    Widget shell = OpenMix();
    ASSERT_NE(shell, nullptr);
    EXPECT_TRUE(Reported("EDIT_WORKLOAD_MIX"));
    EXPECT_EQ(mxtest::ShellTitle(shell), "Workload Mix Window");
    EXPECT_EQ(mxtest::LabelOf(XtNameToWidget(shell, "*message_label")),
              "Workload Mix modifications are performed by dragging the bars in the Workload Mix graph up or down.");
    EXPECT_EQ(createWmGraph(pltest::MainWindow()), 0);
    const WmGraphState *state = wmGraphState();
    ASSERT_NE(state, nullptr);
    // saturn's Batch has no transactions: one set, Online's three shares.
    ASSERT_NE(state->data, nullptr);
    EXPECT_EQ(state->data->nsets, 1);
    // Online's counts add up to 100, so here the shares equal the counts.
    EXPECT_EQ(state->data->y[0], (std::vector<float>{50, 30, 20}));
    mxtest::Snap(shell, "planner_workload_mix");

    // The Modify menu shows another node.
    Widget item = nullptr;
    // The submenu's children are the node items, in the order the nodes were added, so index 1 is
    // venus.
    XtVaGetValues(XtNameToWidget(shell, "*Node_button"), XmNsubMenuId, &item, nullptr);
    ASSERT_NE(item, nullptr);
    WidgetList nodes = nullptr;
    Cardinal count = 0;
    XtVaGetValues(item, XmNchildren, &nodes, XmNnumChildren, &count, nullptr);
    ASSERT_EQ(count, 2u);
    XtCallCallbacks(nodes[1], XmNactivateCallback, nullptr);
    mxtest::PumpPending();
    EXPECT_EQ(state->node, "venus");
    // Venus holds 10, 0 and 30 of 40, which is 25, 0 and 75 %.
    EXPECT_EQ(state->data->y[0], (std::vector<float>{25, 0, 75}));

    // The properties dialog has no chart-type panel while the window is open.
    Activate("*Properties_button");
    // Looked up from the top of the widget tree, not from the mix window.
    Widget props = XtNameToWidget(Root(), "*PropDialog_shell");
    ASSERT_NE(props, nullptr);
    EXPECT_EQ(XtNameToWidget(props, "*gt_pie"), nullptr);
    EXPECT_NE(XtNameToWidget(props, "*bordergraph"), nullptr);
}

// Raising fast from 50 to 70 takes 20 from the others, 10 from each, leaving about 70, 20 and 10.
// Cancel then has to leave the model's counts exactly as they were.
TEST_F(WorkloadMixTest, ADraggedBarTakesFromItsClassAndCancelKeepsTheCounts) {
    Widget shell = OpenMix();
    ASSERT_NE(shell, nullptr);
    WmGraphState *state = wmGraphState();
    ASSERT_NE(state, nullptr);
    Messages().clear();
    DragBar(state->chart, 0, 0, 70);
    const std::vector<float> shares = state->data->y[0];
    // The bar is set by pixel, so the share can miss 70 by a little.
    EXPECT_NEAR(shares[0], 70, 2);
    EXPECT_NEAR(shares[1] - shares[2], 10, 1e-3);   // both gave the same
    EXPECT_NEAR(std::accumulate(shares.begin(), shares.end(), 0.0f), 100, 1e-3);
    EXPECT_TRUE(Reported("BAL_TRANS", "Online"));
    EXPECT_TRUE(Reported("BAL_TRANS_INCREASE", "fast"));
    EXPECT_TRUE(Reported("BAL_TRANS_DECREASE", "bulk"));
    // No bar is held any more once the button is released.
    EXPECT_EQ(state->pick_set, -1);

    Activate("*Cancel_button");
    EXPECT_EQ(Shell(), nullptr);
    EXPECT_EQ(Transactions(saturn_, "Online"), (std::vector<double>{50, 30, 20}));
    // Closing the window turns off one toggle through each hook.
    EXPECT_EQ(Toggles(), (std::vector<std::pair<int, int>>{{3, 0}, {14, 0}}));
    EXPECT_EQ(cur_list->modified, 0);
}

TEST_F(WorkloadMixTest, CloseWritesTheSharesBackAndKeepsEachClassTotal) {
    Widget shell = OpenMix();
    ASSERT_NE(shell, nullptr);
    WmGraphState *state = wmGraphState();
    ASSERT_NE(state, nullptr);
    // A bar at 0 does not move.
    wmSelectNodeCb(shell, const_cast<char *>("venus"), nullptr);
    // Point 1 is slow, venus's bar of height 0. The drag aims at 50, yet the shares stay exactly
    // the same.
    DragBar(state->chart, 0, 1, 50);
    EXPECT_EQ(state->data->y[0], (std::vector<float>{25, 0, 75}));
    // saturn's fast drops to 40: slow and bulk gain 5 each.
    wmSelectNodeCb(shell, const_cast<char *>("saturn"), nullptr);
    std::vector<float> &online = state->data->y[0];
    // The change goes straight into the graph's data without the pointer, so the result is exact:
    // 50 - 10 = 40, and half of the 10 goes to each of the others.
    wmRedistribute(online, 0, -10);
    Activate("*Close_button");
    EXPECT_EQ(Shell(), nullptr);
    const std::vector<double> after = Transactions(saturn_, "Online");
    ASSERT_EQ(after.size(), 3u);
    EXPECT_NEAR(after[0], 40, 1e-4);
    EXPECT_NEAR(after[1], 35, 1e-4);
    EXPECT_NEAR(after[2], 25, 1e-4);
    EXPECT_NEAR(after[0] + after[1] + after[2], 100, 1e-4);
    // A class whose total is 0 has no shares to write back, and its counts stay 0.
    EXPECT_EQ(Transactions(saturn_, "Batch"), (std::vector<double>{0, 0, 0}));
    const std::vector<double> venus = Transactions(venus_, "Online");
    // Venus was shown but not changed: 25 and 75 % of 40 must come back as counts that still add
    // up to 40.
    EXPECT_NEAR(venus[0] + venus[1] + venus[2], 40, 1e-4);
    EXPECT_EQ(venus[1], 0);
    EXPECT_EQ(cur_list->modified, 1);
    EXPECT_EQ(Toggles(), (std::vector<std::pair<int, int>>{{3, 0}, {14, 0}}));
}

}  // namespace

namespace {

// A separate fixture, because this test loads the sample and solves it instead of building a model
// by hand.
class WorkloadMixSolvedTest : public pltest::PlannerWindowTest {
  protected:
    void TearDown() override {
        if (Widget shell = XtNameToWidget(pltest::MainWindow(), "*wmDialog_shell")) XtDestroyWidget(shell);
        mxtest::PumpPending();
        node_ptr = nullptr;
        pltest::PlannerWindowTest::TearDown();
    }
};

// The shares written back by "Close" are what the next solution takes.
TEST_F(WorkloadMixSolvedTest, TheNextSolutionShowsTheSubclassesNewThroughputs) {
    ASSERT_TRUE(pltest::LoadSample(true));
    CsNode *saturn = CsFind(cur_list->nodes, "saturn");
    ASSERT_NE(saturn, nullptr);
    CsClass *oracle = CsFind(saturn->classes, "Oracle");
    ASSERT_NE(oracle, nullptr);
    // Oracle's work split evenly between two subclasses of the same kind.
    for (const char *name : {"queries", "updates"}) {
        LibAdd(&cur_list, nullptr, nullptr, nullptr, SUBCLASSDEF_RECORD, name, 0, 0, nullptr);
        LibAdd(&cur_list, nullptr, nullptr, CsHead(&oracle->subclasses), SUBCLASS_RECORD, name, 0, 0, nullptr);
        CsSubclass *sub = CsFind(oracle->subclasses, name);
        // Both subclasses start with the class's own figures, so they differ in nothing but name.
        // Halving the transactions keeps their sum at the class's count.
        sub->w = oracle->w;
        sub->w.transactions = oracle->w.transactions / 2;
    }
    nworkload = 2;
    node_ptr = saturn;
    // The first solution is the baseline: equal transactions must give equal throughputs before
    // the shares are changed.
    ASSERT_EQ(CsModel(cur_list, nullptr), 1);
    // These pointers are kept over Close and the second solution, which writes its rates into the
    // same records.
    const CsSubclass *queries = CsFind(oracle->subclasses, "queries");
    const CsSubclass *updates = CsFind(oracle->subclasses, "updates");
    // Keeps the ratio below from dividing by zero.
    ASSERT_GT(updates->arrival_rate, 0.0);
    EXPECT_NEAR(queries->arrival_rate / updates->arrival_rate, 1.0, 1e-6);

    ASSERT_EQ(createWmGraph(pltest::MainWindow()), 1);
    WmGraphState *state = wmGraphState();
    ASSERT_NE(state, nullptr);
    ASSERT_NE(state->data, nullptr);
    wmRedistribute(state->data->y[0], 0, 30);   // 80 / 20
    XtCallCallbacks(XtNameToWidget(XtNameToWidget(pltest::MainWindow(), "*wmDialog_shell"), "*Close_button"),
                    XmNactivateCallback, nullptr);
    mxtest::PumpPending();
    ASSERT_EQ(CsModel(cur_list, nullptr), 1);
    // Shares of 80 and 20 make the first subclass's throughput four times the second's.
    EXPECT_NEAR(queries->arrival_rate / updates->arrival_rate, 4.0, 0.05);
}

}  // namespace
