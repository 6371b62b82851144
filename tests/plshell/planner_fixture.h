// The planner's windows in the test program: the session started as
// tezo_planner starts it without arguments, then the Motif start-up run on
// the shared Xvfb up to its event loop, with the messages it says collected
// instead of shown. Every planner window test (shell, views, what-if
// windows) builds on pltest::PlannerWindowTest.
#pragma once

#include <gtest/gtest.h>

#include <X11/Intrinsic.h>

#include <memory>
#include <string>

#include "message_capture.h"
#include "mx_fixture.h"
#include "pl_shell.h"
#include "pl_whatif.h"
#include "test_support.h"

namespace pltest {

using vtest::Messages;
using vtest::Reported;

// ASAN_OPTIONS for the programs the tests start (see __asan_default_options).
std::string ChildAsanOptions();

// Opens the planner's windows once per test program: the session's start
// (CpPreInit, CpInit, the reference databases), the what-if windows'
// procedures, and DoMotif's set-up through the session's DoMotif. False
// with the reason when there is no X server.
bool OpenPlanner(std::string *error);

// The main window ("MainWindow") and one of its widgets by name (null when
// there is none of that name).
Widget MainWindow();
Widget Find(const char *name);
// The pane on show (20, 21 or 22; 0 when none is the work window).
int ShownPane();
// Back to the main pane, as the planner starts.
void ShowMainPane();
// The session console's text.
std::string ConsoleText();

// An empty session, as at start: the store, the measured tables and the
// session globals reset, the "MEASURED" list current.
void EmptySession();
// Loads the shipped sample's MERG file (vtest::SampleMerg) as the workload
// panel does, through CsClassLoad, with four class definitions: "Oracle"
// (user oracle), "Web" (webservd), "Batch" (batch) and "Rest" (the others).
// With `build_model` the base model is built too (CsBaseModel: the
// "MODELED" list, solved). Its files are written in a folder of its own.
// False after a failure the test then reports.
bool LoadSample(bool build_model = false);

// While it lives, messages go to the planner's own output (dialogs and the
// console) instead of being collected.
class PlannerMessages {
  public:
    PlannerMessages();
    ~PlannerMessages();
    PlannerMessages(const PlannerMessages &) = delete;
    PlannerMessages &operator=(const PlannerMessages &) = delete;

  private:
    LibMessageRouter old_;
};

// While it lives, every message box of the planner that waits for OK
// ("MessageDialog") is answered with the pointer and counted, so that a
// test of what should need no box fails instead of hanging.
class BoxesAnswered {
  public:
    BoxesAnswered();
    ~BoxesAnswered();
    BoxesAnswered(const BoxesAnswered &) = delete;
    BoxesAnswered &operator=(const BoxesAnswered &) = delete;
    int count() const;
};

// While it lives, the current folder is a temporary folder of its own (the
// planner writes its reports and logs where it runs).
class WorkingFolder {
  public:
    WorkingFolder();
    ~WorkingFolder();
    WorkingFolder(const WorkingFolder &) = delete;
    WorkingFolder &operator=(const WorkingFolder &) = delete;
    std::string path() const;

  private:
    std::unique_ptr<vtest::TempDir> dir_;
    std::string before_;
};

// Each test starts with the windows open, the main pane shown, an empty
// session and no messages collected.
class PlannerWindowTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
};

}  // namespace pltest
