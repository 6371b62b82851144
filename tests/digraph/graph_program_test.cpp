// tezo_rivovav_motif as a user runs it: Ctrl+G over its window opens the
// graph window, Ctrl+Q ends the program.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <optional>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>

#include "test_support.h"
#include "window_fixture.h"
#include "xvfb_display.h"

namespace {

// The id of a viewable window whose title begins with `title`, as xwininfo
// lists the window tree; 0 when there is none.
Window WindowTitled(const std::string &display, const std::string &title) {
    const vtest::RunResult tree = vtest::Run({"/usr/bin/xwininfo", "-display", display, "-root", "-tree"});
    std::istringstream lines(tree.out);
    for (std::string line; std::getline(lines, line);) {
        const auto quote = line.find(" \"" + title);
        if (quote == std::string::npos) continue;
        const auto id = line.find("0x");
        if (id != std::string::npos && id < quote) return std::strtoul(line.c_str() + id, nullptr, 16);
    }
    return 0;
}

// Polls until the condition holds or the time is up.
template <class Condition>
bool Within(int seconds, Condition condition) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    for (; std::chrono::steady_clock::now() < end; std::this_thread::sleep_for(std::chrono::milliseconds(50))) {
        if (condition()) return true;
    }
    return condition();
}

void ControlKey(Display *d, KeySym sym) {
    const KeyCode keys[] = {XKeysymToKeycode(d, XK_Control_L), XKeysymToKeycode(d, sym)};
    for (KeyCode k : keys) XTestFakeKeyEvent(d, k, True, CurrentTime);
    for (int i = 1; i >= 0; --i) XTestFakeKeyEvent(d, keys[i], False, CurrentTime);
    XSync(d, False);
}

// The program on the sample for 08:00 to 12:00 with its graph window open.
class GraphProgram : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(server_.ok()) << server_.error();
        name_ = server_.name();
        {
            ditest::InDirectory in(dir_.path());
            program_.emplace(std::vector<std::string>{vtest::BuiltProgram("tezo_rivovav_motif"), "-motif",
                                                      "-zkdunix", ditest::SampleFile(), "-begin", "01-Dec-2026:08:00",
                                                      "-end", "01-Dec-2026:12:00"},
                             std::vector<std::string>{"DISPLAY=" + name_, ditest::ChildAsanOptions()});
        }
        d_ = XOpenDisplay(name_.c_str());
        ASSERT_NE(d_, nullptr);
        ASSERT_TRUE(Within(60, [&] { return (main_ = WindowTitled(name_, "Tezo Rivovav and")) != 0; }))
            << program_->err();
        XWindowAttributes a;
        ASSERT_TRUE(XGetWindowAttributes(d_, main_, &a));
        Window child = 0;
        XTranslateCoordinates(d_, main_, DefaultRootWindow(d_), a.width / 2, a.height / 3, &x_, &y_, &child);
        XTestFakeMotionEvent(d_, DefaultScreen(d_), x_, y_, CurrentTime);
        XSync(d_, False);
        // A window that has only just appeared may not take keys yet: press
        // again until the build starts. Once its progress box is up, a press
        // would stop the build, so from then on the test only waits.
        bool building = false;
        for (int i = 0; i < 20 && !graph_ && !building; ++i) {
            ControlKey(d_, XK_g);
            Within(3, [&] {
                graph_ = WindowTitled(name_, "Vantrel Rivovav Graph");
                building = graph_ == 0 && WindowTitled(name_, "Work In Progress") != 0;
                return graph_ != 0 || building;
            });
        }
        if (!graph_) Within(120, [&] { return (graph_ = WindowTitled(name_, "Vantrel Rivovav Graph")) != 0; });
        ASSERT_NE(graph_, 0u) << program_->err();
    }
    void TearDown() override {
        if (d_) XCloseDisplay(d_);
    }
    vtest::TempDir dir_;
    // A server of the test's own: no window an earlier test of the program
    // left has the child's titles.
    vtest::XvfbDisplay server_{vtest::XvfbOptions{.set_display = false}};
    std::string name_;
    std::optional<vtest::Background> program_;
    Display *d_ = nullptr;
    Window main_ = 0, graph_ = 0;
    int x_ = 0, y_ = 0;
};

TEST_F(GraphProgram, CtrlGOpensTheGraphWindowAndCtrlQLeaves) {
    server_.Screenshot("graph_program", graph_);
    int status = -1;
    for (int i = 0; i < 20 && status == -1; ++i) {
        XTestFakeMotionEvent(d_, DefaultScreen(d_), x_, y_, CurrentTime);
        XRaiseWindow(d_, main_);
        ControlKey(d_, XK_q);
        status = program_->Wait(3000);
    }
    EXPECT_EQ(status, 0) << program_->err();
}

TEST_F(GraphProgram, ClosingTheMainWindowWithTheGraphOpenEndsCleanly) {
    ditest::SendWmDelete(d_, main_);
    EXPECT_EQ(program_->Wait(30000), 0) << program_->err();
    EXPECT_EQ(WindowTitled(name_, "Vantrel Rivovav Graph"), 0u);
}

}  // namespace
