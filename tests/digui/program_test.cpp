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

// The program's windows come and go while the tests look at them: a window
// gone between the listing and the question is no failure of the test.
int IgnoreGoneWindows(Display *, XErrorEvent *) { return 0; }

// A top-level window under the root whose title begins with `title`.
Window FindWindow(Display *d, const std::string &title) {
    XSetErrorHandler(IgnoreGoneWindows);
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

// The program started on the sample for 08:00 to 12:00 in an empty folder,
// its window found and the pointer over it.
class MotifSession : public ::testing::Test {
  protected:
    void SetUp() override {
        vtest::XvfbDisplay &x = server_;
        ASSERT_TRUE(x.ok()) << x.error();
        {
            // Its names are made in its working directory.
            ditest::InDirectory in(dir_.path());
            program_.emplace(std::vector<std::string>{Motif(), "-motif", "-zkdunix", ditest::SampleFile(), "-begin",
                                                      "01-Dec-2026:08:00", "-end", "01-Dec-2026:12:00"},
                             std::vector<std::string>{"DISPLAY=" + x.name(), ditest::ChildAsanOptions()});
        }
        d_ = XOpenDisplay(x.name().c_str());
        ASSERT_NE(d_, nullptr);
        ASSERT_TRUE(WaitFor([&] { return (window_ = FindWindow(d_, "Tezo Rivovav and")) != 0; }, 60))
            << program_->err();
        PointerOverWindow();
    }
    void TearDown() override {
        if (d_) XCloseDisplay(d_);
    }
    void PointerOverWindow() {
        XRaiseWindow(d_, window_);
        XWindowAttributes a;
        ASSERT_TRUE(XGetWindowAttributes(d_, window_, &a));
        int rx = 0, ry = 0;
        Window child = 0;
        XTranslateCoordinates(d_, window_, DefaultRootWindow(d_), a.width / 2, a.height / 3, &rx, &ry, &child);
        XTestFakeMotionEvent(d_, DefaultScreen(d_), rx, ry, CurrentTime);
        XSync(d_, False);
    }
    // Ctrl+<key> over the window until the program shows that it took it: a
    // window that has only just appeared may not take keys yet.
    template <class Condition>
    bool KeyUntil(KeySym key, Condition took, int tries = 20) {
        for (int i = 0; i < tries; ++i) {
            KeyWithControl(d_, key);
            if (WaitFor(took, 3)) return true;
        }
        return false;
    }
    void Leave() {
        int status = -1;
        EXPECT_TRUE(KeyUntil(XK_q, [&] { return (status = program_->Wait(100)) != -1; })) << program_->err();
        EXPECT_EQ(status, 0) << program_->err();
    }
    // The batch analyzer's outputs of the same request, in a folder of their own.
    vtest::RunResult Batch(const std::vector<std::string> &options) {
        std::vector<std::string> argv{::Batch(), "-zkdunix", ditest::SampleFile(), "-begin", "01-Dec-2026:08:00",
                                      "-end", "01-Dec-2026:12:00"};
        argv.insert(argv.end(), options.begin(), options.end());
        return vtest::Run(argv, "", {"DISPLAY="}, batch_dir_.path());
    }
    // A server of the test's own: no window an earlier test of the program
    // left has the child's title.
    vtest::XvfbDisplay server_{vtest::XvfbOptions{.set_display = false}};
    vtest::TempDir dir_, batch_dir_;
    std::optional<vtest::Background> program_;
    Display *d_ = nullptr;
    Window window_ = 0;
};

TEST_F(MotifSession, ControlRReducesFromTheWindowAndControlQLeaves) {
    server_.Screenshot("digui_program_window", window_);
    const std::string merg = dir_.file("saturn_2026Dec01_0800.merg");
    const std::string report = dir_.file("saturn_2026Dec01_0800.proc");
    ASSERT_TRUE(KeyUntil(XK_r, [&] {
        return FindWindow(d_, "Work In Progress") != 0 || (vtest::FileExists(merg) && vtest::FileExists(report));
    })) << program_->err();
    ASSERT_TRUE(WaitFor([&] { return vtest::FileExists(merg) && vtest::FileExists(report); }, 120))
        << program_->err();
    // The saving message goes when the run is over.
    EXPECT_TRUE(WaitFor([&] { return FindWindow(d_, "Work In Progress") == 0; }, 60));

    const std::string batch_merg = batch_dir_.file("saturn_2026Dec01_0800.merg");
    const std::string batch_report = batch_dir_.file("saturn_2026Dec01_0800.proc");
    vtest::RunResult batch = Batch({"-merg", batch_merg, "-report", batch_report});
    ASSERT_EQ(batch.status, 0) << batch.err;
    EXPECT_EQ(vtest::ReadFile(merg), vtest::ReadFile(batch_merg));
    EXPECT_EQ(WithoutHeadings(vtest::ReadFile(report)), WithoutHeadings(vtest::ReadFile(batch_report)));

    Leave();
}

TEST_F(MotifSession, ControlTShowsTheReportAndControlQLeavesNoneUnsaved) {
    // Once the run is under way no key is sent again: a press would stop it.
    const std::string log = dir_.file("saturn_2026Dec01_0800.log");
    ASSERT_TRUE(KeyUntil(XK_t, [&] {
        return FindWindow(d_, "Work In Progress") != 0 || FindWindow(d_, "Tezo Rivovav Report") != 0 ||
               vtest::FileExists(log);
    })) << program_->err();
    ASSERT_TRUE(WaitFor([&] { return FindWindow(d_, "Tezo Rivovav Report") != 0; }, 120)) << program_->err();
    ASSERT_TRUE(vtest::FileExists(log));
    vtest::RunResult batch = Batch({"-tabrpt"});
    ASSERT_EQ(batch.status, 0) << batch.err;
    const std::vector<std::string> written = vtest::DirNames(batch_dir_.path());
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(ditest::WithoutLine(vtest::ReadFile(log), 2), ditest::WithoutLine(vtest::ReadFile(batch_dir_.file(written[0])), 2));

    PointerOverWindow();
    Leave();
    EXPECT_FALSE(vtest::FileExists(log));
}

TEST_F(MotifSession, TheWindowManagersCloseLeavesAsExitDoes) {
    ditest::SendWmDelete(d_, window_);
    EXPECT_EQ(program_->Wait(30000), 0) << program_->err();
}

}  // namespace
