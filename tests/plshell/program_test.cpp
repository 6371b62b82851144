// tezo_planner without arguments as a user runs it, under the shared Xvfb:
// how it ends without a display, without its UID files or its main window,
// how it starts without the saturation colours, and a session that shows
// its windows and is left with Quit; and an error dialog's Exit.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <pwd.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "lib_root.h"
#include "planner_fixture.h"
#include "test_support.h"
#include "xvfb_display.h"

namespace {

namespace fs = std::filesystem;

std::string Planner() { return vtest::BuiltProgram("tezo_planner"); }

std::string MemoryName() {
    const passwd *entry = getpwuid(geteuid());
    return std::string("vantrel_") + (entry && entry->pw_name ? entry->pw_name : "user") + ".memory";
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

int Occurrences(const std::string &text, const std::string &part) {
    int n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// Windows come and go while the test looks: a window gone between the
// listing and the question is no failure.
int IgnoreGoneWindows(Display *, XErrorEvent *) { return 0; }

// The viewable top-level window whose title is `title`, or 0.
Window TopLevel(Display *d, const std::string &title) {
    XSetErrorHandler(IgnoreGoneWindows);
    Window root = 0, parent = 0, *children = nullptr, found = 0;
    unsigned count = 0;
    if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count)) return 0;
    for (unsigned i = 0; i < count && !found; ++i) {
        char *name = nullptr;
        XWindowAttributes a;
        if (XFetchName(d, children[i], &name) && name) {
            if (title == name && XGetWindowAttributes(d, children[i], &a) && a.map_state == IsViewable)
                found = children[i];
            XFree(name);
        }
    }
    if (children) XFree(children);
    return found;
}

// The planner run in a folder and home of its own, on an install root that
// is a copy of the staged one (changed as a test needs).
class PlannerProgram : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(server_.ok()) << server_.error();
        fs::copy(vtest::StageRoot(), root_.path(), fs::copy_options::recursive);
    }
    void TearDown() override {
        if (d_) XCloseDisplay(d_);
    }
    std::string Gui(const std::string &file) const { return root_.file("gui/" + file); }
    // A UID file of the root replaced by one without windows or values.
    void EmptyUid(const std::string &file) const {
        fs::copy_file(VANTREL_PLSHELL_EMPTY_UID, Gui(file), fs::copy_options::overwrite_existing);
    }
    void Start(const std::string &display) {
        const fs::path here = fs::current_path();
        fs::current_path(dir_.path());   // the program's working folder
        program_.emplace(std::vector<std::string>{Planner()},
                         std::vector<std::string>{"DISPLAY=" + display, "VANTREL_LIBRARY=" + root_.path(),
                                                  "HOME=" + home_.path(), pltest::ChildAsanOptions()});
        fs::current_path(here);
    }
    void StartOnXvfb() {
        Start(server_.name());
        d_ = XOpenDisplay(server_.name().c_str());
        ASSERT_NE(d_, nullptr);
    }
    // Waits for the main window; false when the program ended first.
    bool MainWindowShows() {
        return WaitFor([&] { return (main_ = TopLevel(d_, sw_full_name)) != 0 || program_->Wait(0) != -1; }, 60) &&
               main_ != 0;
    }
    // Ctrl+Q over the main window until the program has ended; its status.
    int QuitWithControlQ() {
        const KeyCode control = XKeysymToKeycode(d_, XK_Control_L);
        const KeyCode q = XKeysymToKeycode(d_, XK_q);
        for (int tries = 0; tries < 20; ++tries) {
            XRaiseWindow(d_, main_);
            int x = 0, y = 0;
            Window child = 0;
            XTranslateCoordinates(d_, main_, DefaultRootWindow(d_), 300, 200, &x, &y, &child);
            XTestFakeMotionEvent(d_, DefaultScreen(d_), x, y, CurrentTime);
            XTestFakeKeyEvent(d_, control, True, CurrentTime);
            XTestFakeKeyEvent(d_, q, True, CurrentTime);
            XTestFakeKeyEvent(d_, q, False, CurrentTime);
            XTestFakeKeyEvent(d_, control, False, CurrentTime);
            XSync(d_, False);
            const int status = program_->Wait(3000);
            if (status != -1) return status;
        }
        return -1;
    }

    // A server of the test's own: no window an earlier test of the program
    // left has the planner's title.
    vtest::XvfbDisplay server_{vtest::XvfbOptions{.set_display = false}};
    vtest::TempDir root_, dir_, home_;
    std::optional<vtest::Background> program_;
    Display *d_ = nullptr;
    Window main_ = 0;
};

TEST_F(PlannerProgram, WithoutADisplayItSaysSoBeforeReadingAnyUidFile) {
    fs::remove_all(root_.file("gui"));
    Start("");
    EXPECT_EQ(program_->Wait(60000), 255) << program_->err();
    EXPECT_NE(program_->err().find(Planner() + ": cannot open the display"), std::string::npos) << program_->err();
    EXPECT_EQ(program_->err().find("hierarchy"), std::string::npos) << program_->err();
}

TEST_F(PlannerProgram, WithoutItsUidFilesItSaysSoAndFails) {
    fs::remove(Gui("vantrel_ioview.uid"));
    StartOnXvfb();
    EXPECT_EQ(program_->Wait(60000), 255) << program_->err();
    EXPECT_NE(program_->err().find("Cannot open widget hierarchy!"), std::string::npos) << program_->err();
}

TEST_F(PlannerProgram, WithoutItsMainWindowItSaysSoAndFails) {
    EmptyUid("vantrel_main.uid");
    StartOnXvfb();
    EXPECT_EQ(program_->Wait(60000), 255) << program_->err();
    EXPECT_NE(program_->err().find("Could no fetch widget MainWindow"), std::string::npos) << program_->err();
}

TEST_F(PlannerProgram, WithoutTheSaturationColoursItStartsAndSaysSoOnTheTerminal) {
    EmptyUid("vantrel_topview.uid");
    StartOnXvfb();
    ASSERT_TRUE(MainWindowShows()) << program_->err();
    // Said before the window was up: on the terminal.
    EXPECT_NE(program_->err().find("unable to fetch the saturation background color"), std::string::npos)
        << program_->err();
    EXPECT_NE(program_->err().find("unable to fetch the saturation forground color"), std::string::npos)
        << program_->err();
    // The window manager's close leaves as Quit does.
    mxtest::SendWmDelete(d_, main_);
    EXPECT_EQ(program_->Wait(30000), 0) << program_->err();
    EXPECT_TRUE(vtest::FileExists(dir_.file(MemoryName())));
}

TEST_F(PlannerProgram, ItShowsItsWindowsAndQuitKeepsTheSessionForTheNextStart) {
    // The memory file of an earlier session: read at start, written on Quit.
    vtest::WriteFile(dir_.file(MemoryName()), "WQH_MEMORY_VERSION  1\nWQH_WORKLOAD_DEFINITIONS\n0\n"
                                              "class_name                  1 \"web\"\n"
                                              "class_type                  1 \"Single-Threaded Server\"\n"
                                              "class_ptype                 1 \"Open\"\n"
                                              "class_user                  1 \"webservd\"\n");
    StartOnXvfb();
    ASSERT_TRUE(MainWindowShows()) << program_->err();
    Window console = 0;
    ASSERT_TRUE(WaitFor([&] { return (console = TopLevel(d_, "Session Messages")) != 0; }, 30));
    server_.Screenshot("planner_program_main_window", main_);
    server_.Screenshot("planner_program_session_messages", console);
    server_.Screenshot("planner_program_screen");

    EXPECT_EQ(QuitWithControlQ(), 0) << program_->err();
    const std::string memory = vtest::ReadFile(dir_.file(MemoryName()));
    EXPECT_NE(memory.find("class_name                  1 \"web\""), std::string::npos) << memory;
    EXPECT_NE(memory.find("class_user                  1 \"webservd\""), std::string::npos) << memory;
    // The banner of the session's start reached the terminal; the window's
    // banner went to the console.
    EXPECT_EQ(Occurrences(program_->out(), sw_full_name), 1) << program_->out();
}

TEST_F(PlannerProgram, AnErrorDialogsExitLeavesWithTheSessionSaved) {
    vtest::TempDir work;
    vtest::RunResult run = vtest::Run({vtest::BuiltProgram("planner_exit_probe")}, "",
                                      {"DISPLAY=" + server_.name(), pltest::ChildAsanOptions()},
                                      work.path());
    EXPECT_EQ(run.status, 1) << run.out << run.err;
    EXPECT_NE(run.out.find("title=" + std::string(sw_long_name) + ": Error ok=1 exit=1 help=1"), std::string::npos)
        << run.out;
    EXPECT_EQ(run.out.find("returned"), std::string::npos);
    EXPECT_TRUE(vtest::FileExists(work.file(MemoryName())));
}

}  // namespace
