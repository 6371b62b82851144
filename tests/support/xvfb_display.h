// A private X server for tests of windows: Xvfb on a free display number,
// DISPLAY pointing at it while the object lives, screenshots on request.
#pragma once

#include <sys/types.h>

#include <string>

namespace vtest {

// How a server is started. The default visual class is Xvfb's -cc
// option (the X protocol's numbers: 3 PseudoColor, 4 TrueColor, 5
// DirectColor; -1 leaves Xvfb's default, TrueColor at depth 24).
struct XvfbOptions {
    int width = 1280;
    int height = 1024;
    int depth = 24;
    int visual_class = -1;
    // Point DISPLAY at the server while it lives; a second server beside
    // the shared one leaves DISPLAY alone and is opened by name().
    bool set_display = true;
};

class XvfbDisplay {
  public:
    // Starts Xvfb with one screen of the given size and depth 24, and waits
    // (bounded) until it accepts clients. ok() tells whether it did.
    explicit XvfbDisplay(int width = 1280, int height = 1024);
    explicit XvfbDisplay(const XvfbOptions &options);
    ~XvfbDisplay();
    XvfbDisplay(const XvfbDisplay &) = delete;
    XvfbDisplay &operator=(const XvfbDisplay &) = delete;

    bool ok() const { return pid_ > 0 && !name_.empty(); }
    // ":N", also in DISPLAY while the object lives.
    const std::string &name() const { return name_; }
    // Why the server could not be started.
    const std::string &error() const { return error_; }

    // Saves a PNG of the window (0: the whole screen) as <folder>/<label>.png,
    // the folder being VANTREL_SCREENSHOTS or <build>/screenshots. Answers
    // the file's path, or an empty text when no picture could be taken.
    std::string Screenshot(const std::string &label, unsigned long window = 0) const;

  private:
    pid_t pid_ = -1;
    std::string name_;
    std::string error_;
    std::string old_display_;
    bool had_display_ = false;
    bool set_display_ = true;
};

// The server shared by every test of one test program: started at the first
// call, stopped when the program ends.
XvfbDisplay &SharedDisplay();
// The screen size of the shared server (1280 x 1024 unless a test program
// asks for another before its first use, for windows larger than that);
// answers true so that it can initialise a static.
bool SharedDisplaySize(int width, int height);

// A second server of the test program whose default visual has colour
// cells (8-bit PseudoColor), for what a program does only on such a
// display; DISPLAY stays at the shared one.
XvfbDisplay &SharedColourmapDisplay();

}  // namespace vtest
