#include "planner_fixture.h"

#include <Xm/DrawnB.h>
#include <Xm/List.h>
#include <Xm/MessageB.h>
#include <Xm/Text.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <utility>
#include <vector>

#include "cs_classify.h"
#include "cs_measured.h"
#include "cs_model.h"
#include "cs_session.h"
#include "di_refdb.h"
#include "lib_root.h"
#include "lib_settings.h"
#include "model_builders.h"
#include "sample_files.h"
#include "test_support.h"

// libX11's quark table compares names with memcmp over the length of the
// name looked up, which may run past a shorter name it holds although the
// first bytes already differ: the sanitizer's strict memcmp would report it.
extern "C" const char *__asan_default_options() { return "strict_memcmp=0"; }

namespace pltest {

namespace {

bool planner_opened = false;
std::string planner_error;
std::unique_ptr<vtest::TempDir> planner_sample_dir;

}  // namespace

std::string ChildAsanOptions() {
    const char *given = std::getenv("ASAN_OPTIONS");
    return std::string("ASAN_OPTIONS=") + (given && *given ? std::string(given) + ":" : "") + "strict_memcmp=0";
}

bool OpenPlanner(std::string *error) {
    if (planner_opened) {
        if (error) *error = planner_error;
        return planner_error.empty();
    }
    planner_opened = true;
    vtest::XvfbDisplay &x = vtest::SharedDisplay();
    if (!x.ok()) {
        planner_error = "no X server: " + x.error();
        if (error) *error = planner_error;
        return false;
    }
    // The session as tezo_planner starts it without arguments.
    LibSetMessageRouter(CsBatchMessageRouter);
    CpPreInit();
    LibSetUI(LIB_UI_TERMINAL);
    CpInit(2);
    CsSetDataIntegratorDefaults();
    CsInitWand(nullptr);
    if (CsReadDB() != 1) {
        planner_error = "the reference databases of the staged root cannot be read";
        if (error) *error = planner_error;
        return false;
    }
    WhatIfRegisterProcedures();
    // The session's DoMotif with the set-up alone in place of the program's
    // set-up and loop.
    const CsDoMotifHook old = CsSetDoMotifHook(DoMotifSetUp);
    char arg0[] = "tezo_planner";
    char *argv[] = {arg0, nullptr};
    DoMotif(x.name().c_str(), 1, argv);
    CsSetDoMotifHook(old);
    mxtest::PumpUntil([] {
        return mxtest::IsShown(component[0].shell) && mxtest::IsShown(GetSessionShellWidget());
    });
    return true;
}

Widget MainWindow() { return component[0].widget; }

Widget Find(const char *name) {
    if (!MainWindow() || !name) return nullptr;
    return XtNameToWidget(MainWindow(), (std::string("*") + name).c_str());
}

int ShownPane() {
    for (int entry : {MAIN_PANE_MAIN, MAIN_PANE_MODEL, MAIN_PANE_WORKLOAD}) {
        Widget pane = component[entry].widget;
        if (!pane || !XtIsManaged(pane)) continue;
        Widget work = nullptr;
        XtVaGetValues(XtParent(XtParent(pane)), XmNworkWindow, &work, nullptr);
        if (work == pane) return entry;
    }
    return 0;
}

void ShowMainPane() {
    MxUnmanageWidget(component[MAIN_PANE_MODEL].widget);
    MxUnmanageWidget(component[MAIN_PANE_WORKLOAD].widget);
    MainShowPane(MAIN_PANE_MAIN);
    mxtest::PumpPending();
}

std::string ConsoleText() {
    char *text = MxConsoleText() ? XmTextGetString(MxConsoleText()) : nullptr;
    std::string out = text ? text : "";
    XtFree(text);
    return out;
}

void EmptySession() {
    CsModelReset();
    CsMeasuredReset();
    CsSessionReset();
    CpInit(2);
}

bool LoadSample(bool build_model) {
    planner_sample_dir = std::make_unique<vtest::TempDir>();
    const std::string merg = planner_sample_dir->file("saturn.merg");
    std::filesystem::copy_file(vtest::SampleMerg(), merg);
    for (const auto &[name, users] : {std::pair{"Oracle", "oracle"}, std::pair{"Web", "webservd"},
                                       std::pair{"Batch", "batch"}, std::pair{"Rest", ""}})
        vtest::AddClassDef(name, users);
    // The class file and the reports are written beside the MERG file.
    const std::filesystem::path here = std::filesystem::current_path();
    std::filesystem::current_path(planner_sample_dir->path());
    std::string file = merg;
    bool loaded = CsClassLoad(file, 0) == 1;
    if (loaded && build_model) loaded = CsBaseModel() == 1;
    std::filesystem::current_path(here);
    return loaded;
}

WorkingFolder::WorkingFolder()
    : dir_(std::make_unique<vtest::TempDir>()), before_(std::filesystem::current_path().string()) {
    std::filesystem::current_path(dir_->path());
}
WorkingFolder::~WorkingFolder() { std::filesystem::current_path(before_); }
std::string WorkingFolder::path() const { return dir_->path(); }

namespace {

bool boxes_watching = false;
int boxes_answered = 0;

Widget boxes_shown() {
    Widget box = XtNameToWidget(component[0].shell, "*MessageDialog");
    return box && mxtest::IsShown(box) ? box : nullptr;
}

void boxes_answer_next() {
    mxtest::WhenReady([] { return !boxes_watching || boxes_shown(); },
                      [] {
                          if (!boxes_watching) return;
                          ++boxes_answered;
                          mxtest::Click(XmMessageBoxGetChild(boxes_shown(), XmDIALOG_OK_BUTTON));
                          boxes_answer_next();
                      });
}

}  // namespace

BoxesAnswered::BoxesAnswered() {
    boxes_answered = 0;
    boxes_watching = true;
    boxes_answer_next();
}
BoxesAnswered::~BoxesAnswered() { boxes_watching = false; }
int BoxesAnswered::count() const { return boxes_answered; }

PlannerMessages::PlannerMessages() : old_(LibSetMessageRouter(CpMessageRouter)) {}
PlannerMessages::~PlannerMessages() { LibSetMessageRouter(old_); }

void PlannerWindowTest::SetUp() {
    std::string error;
    ASSERT_TRUE(OpenPlanner(&error)) << error;
    LibSetMessageRouter(vtest::Capture);
    EmptySession();
    ShowMainPane();
    Messages().clear();
}

void PlannerWindowTest::TearDown() {
    // What the test left open is closed as a user would close it: run whole,
    // the program's next test starts from the main window alone.
    std::vector<Window> keep;
    for (Widget shell = MainWindow(); shell; shell = XtParent(shell))
        if (XtIsShell(shell)) {
            keep.push_back(XtWindow(shell));
            break;
        }
    mxtest::CloseShownWindows(keep);
    EmptySession();
    // The session read nothing now: its read window lists no file, as in a
    // program just started.
    if (Widget files = ReadFilesList()) XmListDeleteAllItems(files);
    // The workload pane's buttons as a program just started has them: a
    // base model imported leaves them insensitive for the rest of the
    // session.
    if (Widget pane = component[MAIN_PANE_WORKLOAD].widget; pane && XtIsComposite(pane)) {
        WidgetList children = nullptr;
        Cardinal count = 0;
        XtVaGetValues(pane, XmNchildren, &children, XmNnumChildren, &count, nullptr);
        for (Cardinal i = 0; i < count; ++i)
            if (XmIsDrawnButton(children[i])) XtSetSensitive(children[i], True);
    }
    Messages().clear();
}

}  // namespace pltest
