// tezo_rivovav_motif as a user runs it: its exits, the batch request, and
// a reduction started from its window with the keyboard.
#include "window_fixture.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "test_support.h"
#include "xvfb_display.h"

namespace {

std::string Motif() { return vtest::BuiltProgram("tezo_rivovav_motif"); }
std::string Batch() { return vtest::BuiltProgram("tezo_rivovav"); }

// A top-level window under the root whose title begins with `title`.
Window FindWindow(Display *d, const std::string &title) {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count)) return 0;
    for (unsigned i = 0; i < count && !found; ++i) {
        char *name = nullptr;
        if (XFetchName(d, children[i], &name) && name) {
            XWindowAttributes a;
            if (std::string(name).rfind(title, 0) == 0 && XGetWindowAttributes(d, children[i], &a) &&
                a.map_state == IsViewable)
                found = children[i];
            XFree(name);
        }
    }
    if (children) XFree(children);
    return found;
}

template <class Condition>
bool WaitFor(Condition condition, int seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < end) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return condition();
}

void KeyWithControl(Display *d, KeySym sym) {
    const KeyCode control = XKeysymToKeycode(d, XK_Control_L);
    const KeyCode key = XKeysymToKeycode(d, sym);
    XTestFakeKeyEvent(d, control, True, CurrentTime);
    XTestFakeKeyEvent(d, key, True, CurrentTime);
    XTestFakeKeyEvent(d, key, False, CurrentTime);
    XTestFakeKeyEvent(d, control, False, CurrentTime);
    XSync(d, False);
}

// The report without its page headings (they carry the run's time).
std::string WithoutHeadings(const std::string &report) {
    std::istringstream in(report);
    std::string line, out;
    while (std::getline(in, line))
        if (line.find("Page") == std::string::npos && line.find("Report Date") == std::string::npos &&
            line.find("Run Date") == std::string::npos)
            out += line + "\n";
    return out;
}

TEST(MotifProgram, WithoutADisplayItSaysSoAndFails) {
    vtest::ScopedEnv no_display("DISPLAY", nullptr);
    vtest::RunResult r = vtest::Run({Motif(), "-motif"});
    EXPECT_EQ(r.status, 255) << r.err;
    EXPECT_NE(r.err.find("tezo_rivovav_motif:  Can't open display"), std::string::npos) << r.err;
}

TEST(MotifProgram, WithoutItsWindowFileItSaysSoAndFails) {
    vtest::XvfbDisplay &x = vtest::SharedDisplay();
    ASSERT_TRUE(x.ok()) << x.error();
    vtest::TempDir root;
    std::filesystem::copy(vtest::StageRoot() + "/db", root.file("db"), std::filesystem::copy_options::recursive);
    vtest::RunResult r = vtest::Run({Motif(), "-motif"}, "", {"VANTREL_LIBRARY=" + root.path()});
    EXPECT_EQ(r.status, 255) << r.err;
    EXPECT_NE(r.err.find("can't open hierarchy"), std::string::npos) << r.err;
}

TEST(MotifProgram, WithoutMotifTheRequestRunsInBatch) {
    vtest::ScopedEnv no_display("DISPLAY", nullptr);
    vtest::TempDir dir;
    const std::vector<std::string> request = {"-zkdunix", ditest::SampleFile(), "-begin", "01-Dec-2026:08:00",
                                              "-end", "01-Dec-2026:12:00", "-merg"};
    auto with = [&](const std::string &program, const std::string &out) {
        std::vector<std::string> argv{program};
        argv.insert(argv.end(), request.begin(), request.end());
        argv.push_back(out);
        return vtest::Run(argv, "", {}, dir.path());
    };
    vtest::RunResult motif = with(Motif(), dir.file("motif.merg"));
    ASSERT_EQ(motif.status, 0) << motif.err;
    ASSERT_EQ(with(Batch(), dir.file("batch.merg")).status, 0);
    EXPECT_EQ(vtest::ReadFile(dir.file("motif.merg")), vtest::ReadFile(dir.file("batch.merg")));
}

TEST(MotifProgram, ControlRReducesFromTheWindowAndControlQLeaves) {
    vtest::XvfbDisplay &x = vtest::SharedDisplay();
    ASSERT_TRUE(x.ok()) << x.error();
    vtest::TempDir dir, batch_dir;
    std::optional<vtest::Background> program;
    {
        // Its names are made in its working directory: an empty folder.
        ditest::InDirectory in(dir.path());
        program.emplace(std::vector<std::string>{Motif(), "-motif", "-zkdunix", ditest::SampleFile(), "-begin",
                                                 "01-Dec-2026:08:00", "-end", "01-Dec-2026:12:00"},
                        std::vector<std::string>{"DISPLAY=" + x.name()});
    }
    Display *d = XOpenDisplay(x.name().c_str());
    ASSERT_NE(d, nullptr);
    Window window = 0;
    ASSERT_TRUE(WaitFor([&] { return (window = FindWindow(d, "Tezo Rivovav")) != 0; }, 60)) << program->err();
    XWindowAttributes a;
    ASSERT_TRUE(XGetWindowAttributes(d, window, &a));
    int rx = 0, ry = 0;
    Window child = 0;
    XTranslateCoordinates(d, window, DefaultRootWindow(d), a.width / 2, a.height / 3, &rx, &ry, &child);
    XTestFakeMotionEvent(d, DefaultScreen(d), rx, ry, CurrentTime);
    XSync(d, False);
    x.Screenshot("digui_program_window", window);

    KeyWithControl(d, XK_r);
    const std::string merg = dir.file("saturn_2026Dec01_0800.merg");
    const std::string report = dir.file("saturn_2026Dec01_0800.proc");
    ASSERT_TRUE(WaitFor([&] { return vtest::FileExists(merg) && vtest::FileExists(report); }, 120))
        << vtest::DirNames(dir.path()).size() << program->err();
    // The saving message goes when the run is over.
    EXPECT_TRUE(WaitFor([&] { return FindWindow(d, "Work In Progress") == 0; }, 60));

    const std::string batch_merg = batch_dir.file("saturn_2026Dec01_0800.merg");
    const std::string batch_report = batch_dir.file("saturn_2026Dec01_0800.proc");
    vtest::RunResult batch = vtest::Run({Batch(), "-zkdunix", ditest::SampleFile(), "-begin", "01-Dec-2026:08:00",
                                         "-end", "01-Dec-2026:12:00", "-merg", batch_merg, "-report",
                                         batch_report},
                                        "", {"DISPLAY="}, batch_dir.path());
    ASSERT_EQ(batch.status, 0) << batch.err;
    EXPECT_EQ(vtest::ReadFile(merg), vtest::ReadFile(batch_merg));
    EXPECT_EQ(WithoutHeadings(vtest::ReadFile(report)), WithoutHeadings(vtest::ReadFile(batch_report)));

    KeyWithControl(d, XK_q);
    EXPECT_EQ(program->Wait(30000), 0) << program->err();
    XCloseDisplay(d);
}

}  // namespace
