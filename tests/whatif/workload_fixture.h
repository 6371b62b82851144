// The workload analysis pane's tests: the planner's windows with the
// configuration views, a working folder of the test's with copies of the
// sample's MERG file, and the event loop turned as the program turns it.
#pragma once

#include <gtest/gtest.h>

#include <Xm/FileSB.h>
#include <Xm/List.h>
#include <Xm/TextF.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "cs_model.h"
#include "model_builders.h"
#include "planner_fixture.h"
#include "pl_view.h"
#include "pl_whatif.h"
#include "sample_files.h"

namespace wctest {

// The sample's four class definitions (as pltest::LoadSample makes them).
inline void AddSampleClasses() {
    for (const auto &[name, users] : {std::pair{"Oracle", "oracle"}, std::pair{"Web", "webservd"},
                                       std::pair{"Batch", "batch"}, std::pair{"Rest", ""}})
        vtest::AddClassDef(name, users);
}

// A copy of the sample's MERG file in the folder, its host renamed.
inline std::string CopySample(const std::string &folder, const std::string &host) {
    std::ifstream in(vtest::SampleMerg());
    std::stringstream text;
    text << in.rdbuf();
    const std::string path = folder + "/" + host + ".merg";
    std::ofstream(path) << std::regex_replace(text.str(), std::regex("saturn"), host);
    return path;
}

// One turn of the event loop as XtAppMainLoop takes it: an event when one
// is there, else the idle work procedures; a short timer ends the wait when
// nothing else does.
inline void LoopOnce() {
    static bool fired = false;
    fired = false;
    XtIntervalId id = XtAppAddTimeOut(
        app_context, 2, [](XtPointer flag, XtIntervalId *) { *static_cast<bool *>(flag) = true; }, &fired);
    XtAppProcessEvent(app_context, XtIMAll);
    if (!fired) XtRemoveTimeOut(id);
}

// Turns the loop until the condition holds (false after a minute: a read
// of the samples takes a second or two on a loaded machine; a condition
// that never holds fails in a minute instead of spinning for many).
template <typename Condition>
bool LoopUntil(Condition condition, std::chrono::milliseconds timeout = std::chrono::seconds(60)) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition()) return true;
        LoopOnce();
    }
    return condition();
}

// What was said, for a failure's message.
inline std::string Said() {
    std::string out;
    for (const vtest::Message &m : vtest::Messages()) out += m.key + ": " + m.text + "\n";
    return out;
}

// The texts of a list's items.
inline std::vector<std::string> Items(Widget list) { return MxListItemTexts(list); }

// The read window lists `folder`: it keeps the folder it was last shown,
// which is an earlier test's (gone since) when the program runs whole.
inline void ReadFrom(const std::string &folder) {
    XmString dir = XmStringCreateLocalized(const_cast<char *>(folder.c_str()));
    XtVaSetValues(ReadSelectionBox(), XmNdirectory, dir, nullptr);
    XmStringFree(dir);
}

// Selects the list's items whose text ends in one of the names (as
// Ctrl-clicks on each would); answers how many.
inline int SelectEnding(Widget list, const std::vector<std::string> &names) {
    const std::vector<std::string> items = Items(list);
    std::vector<XmString> chosen;
    std::string last;
    for (const std::string &item : items)
        for (const std::string &name : names)
            if (item.size() >= name.size() && item.compare(item.size() - name.size(), name.size(), name) == 0) {
                chosen.push_back(XmStringCreateLocalized(const_cast<char *>(item.c_str())));
                last = item;
            }
    XtVaSetValues(list, XmNselectedItems, chosen.data(), XmNselectedItemCount, static_cast<int>(chosen.size()),
                  nullptr);
    for (XmString s : chosen) XmStringFree(s);
    // The last click puts its item into a file-selection box's text.
    Widget box = XtParent(list) ? XtParent(XtParent(list)) : nullptr;
    if (box && XmIsFileSelectionBox(box) && !last.empty())
        XmTextFieldSetString(XmFileSelectionBoxGetChild(box, XmDIALOG_TEXT), const_cast<char *>(last.c_str()));
    int count = 0;
    XtVaGetValues(list, XmNselectedItemCount, &count, nullptr);
    return count;
}

// A child of the widget by its own name (names that hold dots too).
inline Widget ChildNamed(Widget parent, const char *name) {
    WidgetList children = nullptr;
    Cardinal count = 0;
    XtVaGetValues(parent, XmNchildren, &children, XmNnumChildren, &count, nullptr);
    for (Cardinal i = 0; i < count; ++i) {
        if (std::string(XtName(children[i])) == name) return children[i];
        if (XtIsComposite(children[i]))
            if (Widget w = ChildNamed(children[i], name)) return w;
    }
    return nullptr;
}

// The planner's windows with the views, in a working folder of the test's.
class WorkloadPaneTest : public pltest::PlannerWindowTest {
  protected:
    void SetUp() override {
        VwRegisterUidProcs();
        pltest::PlannerWindowTest::SetUp();
        folder_ = std::make_unique<pltest::WorkingFolder>();
        int action = MAIN_WORKLOAD_PANE;
        MainActivateCb(pltest::MainWindow(), &action, nullptr);
        ASSERT_TRUE(mxtest::PumpUntil([] { return mxtest::IsShown(pltest::Find("workload_read_button")); }));
    }
    // Presses a button of the pane with the pointer, the main window on top,
    // and waits for the press to be taken: a window the button opens may be
    // up already (left open by a test before), and is raised only then.
    static void Press(const char *name) {
        Widget button = pltest::Find(name);
        ASSERT_NE(button, nullptr) << name;
        XRaiseWindow(XtDisplay(button), XtWindow(component[0].shell));
        static int pressed = 0;
        const XtCallbackProc count = [](Widget, XtPointer, XtPointer) { ++pressed; };
        const int before = pressed;
        XtAddCallback(button, XmNactivateCallback, count, nullptr);
        mxtest::Click(button);
        const bool done = mxtest::PumpUntil([before] { return pressed > before; });
        XtRemoveCallback(button, XmNactivateCallback, count, nullptr);
        ASSERT_TRUE(done) << name;
    }
    void TearDown() override {
        folder_.reset();
        pltest::PlannerWindowTest::TearDown();
    }
    std::string Folder() const { return folder_->path(); }
    std::unique_ptr<pltest::WorkingFolder> folder_;
};

}  // namespace wctest
