// Runs from the window in this process: the progress dialog while the
// sample is reduced, Stop, and a run started from the keyboard.
#include "window_fixture.h"

#include <Xm/Xm.h>

#include <string>
#include <vector>

#include "di_wip.h"
#include "test_support.h"

namespace {

// Watches the progress dialog through the reductions' hooks.
struct RunsSpy {
    int created = 0;
    std::string title;
    std::vector<double> shown;       // the bar's value at each update while up
    bool snapped = false;
    bool stop_at_third = false;      // click Stop once a third is read
    bool stop_clicked = false;
};
RunsSpy spy;

void runs_spy_create(DiWipState *state) {
    ++spy.created;
    DiCreateWIPDialog(state);
    spy.title = mxtest::ShellTitle(DiWipShell());
}

void runs_spy_update(DiWipState *state) {
    DiUpdateWIPDialog(state);
    if (state->finished || !DiWipShell()) return;
    const double percent = DiWipPercent(state);
    spy.shown.push_back(percent);
    if (!spy.snapped && percent >= 50) {
        spy.snapped = true;
        mxtest::Snap(DiWipShell(), "digui_progress");
    }
    if (spy.stop_at_third && !spy.stop_clicked && percent > 33) {
        spy.stop_clicked = true;
        ditest::Click(XtNameToWidget(DiWipShell(), "*stop_button"));
        XSync(display, False);
    }
}

class WindowRuns : public ditest::WindowTest {
  protected:
    void SetUp() override {
        ditest::WindowTest::SetUp();
        spy = RunsSpy{};
        DiSetWipHooks(runs_spy_create, runs_spy_update);
        ASSERT_TRUE(diAcceptZkdFile(ditest::SampleFile().c_str()));
        struct tm start = di_opt.start_time, end = di_opt.end_time;
        start.tm_hour = 8;
        end.tm_hour = 12, end.tm_min = 0;
        DiSetTime(di_start_time, &start, 1);
        DiSetTime(di_end_time, &end, 0);
    }
    void TearDown() override { DiRegisterWip(); }
    vtest::TempDir dir_;
    ditest::InDirectory in_{dir_.path()};
};

bool NoSavingBox() { return XtNameToWidget(component[0].main_window, "*MessageDialog") == nullptr; }

TEST_F(WindowRuns, ReduceShowsTheGrowingBarAndWritesTheOutputs) {
    // The names follow the period's start.
    EXPECT_EQ(di_opt.merg_filename, dir_.file("saturn_2026Dec01_0800.merg"));
    ditest::Activate(4);
    EXPECT_EQ(spy.created, 1);
    EXPECT_EQ(spy.title, "Work In Progress");
    ASSERT_GT(spy.shown.size(), 10u);
    for (std::size_t i = 1; i < spy.shown.size(); ++i) EXPECT_GE(spy.shown[i], spy.shown[i - 1]);
    EXPECT_GT(spy.shown.back(), 90.0);
    EXPECT_TRUE(spy.snapped);
    EXPECT_EQ(DiWipShell(), nullptr);
    EXPECT_TRUE(NoSavingBox());
    EXPECT_FALSE(ditest::SaidKey("CANCELLED"));
    EXPECT_TRUE(vtest::FileExists(dir_.file("saturn_2026Dec01_0800.merg")));
    EXPECT_TRUE(vtest::FileExists(dir_.file("saturn_2026Dec01_0800.proc")));

    // The same request again reuses the reduced model: no reading, the
    // outputs written again.
    std::remove(dir_.file("saturn_2026Dec01_0800.merg").c_str());
    ditest::Activate(4);
    EXPECT_EQ(spy.created, 1);
    EXPECT_TRUE(vtest::FileExists(dir_.file("saturn_2026Dec01_0800.merg")));
}

TEST_F(WindowRuns, StopReportsOnceAndTheNextRunReducesAgain) {
    spy.stop_at_third = true;
    ditest::Activate(4);
    ASSERT_TRUE(spy.stop_clicked);
    EXPECT_EQ(DiWipShell(), nullptr);
    int cancels = 0;
    std::string text;
    for (const ditest::Said &s : ditest::said)
        if (s.key == "CANCELLED") ++cancels, text = s.text;
    EXPECT_EQ(cancels, 1);
    EXPECT_NE(text.find("%) Processing of"), std::string::npos) << text;
    EXPECT_NE(text.find("'" + ditest::SampleFile() + "'"), std::string::npos) << text;
    const int percent = std::stoi(text.substr(text.find('(') + 1));
    EXPECT_GT(percent, 30);
    EXPECT_LT(percent, 60);
    mxtest::PumpPending();

    // Stopped work is not kept: the same request reads the file again.
    spy.stop_at_third = false;
    ditest::ClearSaid();
    ditest::Activate(4);
    EXPECT_EQ(spy.created, 2);
    EXPECT_GT(spy.shown.back(), 90.0);
    EXPECT_FALSE(ditest::SaidKey("CANCELLED"));
}

TEST_F(WindowRuns, ARunStartedWithReturnIsNotStoppedByItsRelease) {
    Widget reduce = di_win_widgets[4];
    ditest::PointerTo(reduce);
    XmProcessTraversal(reduce, XmTRAVERSE_CURRENT);
    mxtest::PumpPending();
    ditest::PressKey("Return");
    ASSERT_TRUE(mxtest::PumpUntil([] { return spy.created == 1 && DiWipShell() == nullptr; }, 60000));
    EXPECT_FALSE(ditest::SaidKey("CANCELLED"));
    EXPECT_GT(spy.shown.back(), 90.0);
    EXPECT_TRUE(vtest::FileExists(dir_.file("saturn_2026Dec01_0800.merg")));
}

TEST_F(WindowRuns, RefusedRequestsLeaveTheWindowUp) {
    // An empty period.
    DiSetTime(di_end_time, &di_opt.start_time, 0);
    struct tm start {};
    MxGetDateTime(di_start_time, &start);
    DiSetTime(di_end_time, &start, 0);
    ditest::Activate(4);
    EXPECT_TRUE(ditest::SaidKey("INVLD_TIME_RANGE"));
    EXPECT_EQ(spy.created, 0);
    // Host data has no source to reduce: refused, the program goes on.
    ditest::ClearSaid();
    di_opt.end_time.tm_hour += 4;
    di_opt.data_source = DI_SOURCE_HOST;
    EXPECT_EQ(RunDataIntegratorUnix(&di_opt), 1);
    EXPECT_TRUE(ditest::SaidKey("UNKNOWN_DRIVER"));
    // An activation while work is under way, or of an insensitive button,
    // starts nothing.
    di_opt.data_source = DI_SOURCE_ZKD;
    diUpdateSensitivity(nullptr);
    XtSetSensitive(di_win_widgets[4], False);
    int tag = 4;
    DiActivateCb(nullptr, &tag, nullptr);
    EXPECT_EQ(spy.created, 0);
}

}  // namespace
