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

TEST(GraphProgram, CtrlGOpensTheGraphWindowAndCtrlQLeaves) {
    vtest::XvfbDisplay &x = vtest::SharedDisplay();
    ASSERT_TRUE(x.ok()) << x.error();
    vtest::TempDir dir;
    std::optional<vtest::Background> program;
    {
        ditest::InDirectory in(dir.path());
        program.emplace(std::vector<std::string>{vtest::BuiltProgram("tezo_rivovav_motif"), "-motif", "-zkdunix",
                                                 ditest::SampleFile(), "-begin", "01-Dec-2026:08:00", "-end",
                                                 "01-Dec-2026:12:00"},
                        std::vector<std::string>{"DISPLAY=" + x.name(), ditest::ChildAsanOptions()});
    }
    Display *d = XOpenDisplay(x.name().c_str());
    ASSERT_NE(d, nullptr);
    Window main_window = 0;
    ASSERT_TRUE(Within(60, [&] { return (main_window = WindowTitled(x.name(), "Tezo Rivovav and")) != 0; }))
        << program->err();
    XWindowAttributes a;
    ASSERT_TRUE(XGetWindowAttributes(d, main_window, &a));
    int rx = 0, ry = 0;
    Window child = 0;
    XTranslateCoordinates(d, main_window, DefaultRootWindow(d), a.width / 2, a.height / 3, &rx, &ry, &child);
    XTestFakeMotionEvent(d, DefaultScreen(d), rx, ry, CurrentTime);
    XSync(d, False);

    // A window that has only just appeared may not take keys yet: press again
    // until the graph window is there.
    Window graph = 0;
    for (int i = 0; i < 20 && !graph; ++i) {
        ControlKey(d, XK_g);
        Within(3, [&] { return (graph = WindowTitled(x.name(), "Vantrel Rivovav Graph")) != 0; });
    }
    ASSERT_NE(graph, 0u) << program->err();
    x.Screenshot("graph_program", graph);

    XTestFakeMotionEvent(d, DefaultScreen(d), rx, ry, CurrentTime);
    int status = -1;
    for (int i = 0; i < 20 && status == -1; ++i) {
        XRaiseWindow(d, main_window);
        ControlKey(d, XK_q);
        status = program->Wait(3000);
    }
    EXPECT_EQ(status, 0) << program->err();
    XCloseDisplay(d);
}

}  // namespace
