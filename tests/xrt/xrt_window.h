// The fixture of the chart kit's window tests: one application context on
// the shared private X server, a shell per test, an event pump with a
// bounded wait and pixel reads.
#pragma once

#include <gtest/gtest.h>

#include <X11/Intrinsic.h>
#include <X11/Shell.h>
#include <X11/StringDefs.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <chrono>
#include <ctime>
#include <fstream>
#include <string>
#include <functional>
#include <vector>

#include "test_support.h"
#include "xrt_graph.h"
#include "xvfb_display.h"

namespace xrttest {

// The application context and display are static and serve a whole suite, while the shell is made
// anew for a test and destroyed after it. A test builds widgets under the shell, lets Pump deliver
// events until a condition holds, and then reads pixels or sends clicks.
class XrtWindow : public ::testing::Test {
  protected:
    static inline XtAppContext app = nullptr;
    static inline Display *dpy = nullptr;

    static void SetUpTestSuite() {
        // Without a server dpy stays null, which is the sign SetUp looks for.
        if (!vtest::SharedDisplay().ok()) return;
        XtToolkitInitialize();
        app = XtCreateApplicationContext();
        int argc = 0;
        dpy = XtOpenDisplay(app, vtest::SharedDisplay().name().c_str(), "xrt_test", "XrtTest", nullptr, 0, &argc,
                            nullptr);
    }

    void SetUp() override {
        if (!dpy) GTEST_SKIP() << "no X server: " << vtest::SharedDisplay().error();
        // The shell is not realized here; Show does that once the graph is in it, so that both get
        // their windows together.
        shell = XtVaAppCreateShell("xrt_test", "XrtTest", applicationShellWidgetClass, dpy, XtNwidth, 700,
                                   XtNheight, 460, nullptr);
    }
    void TearDown() override {
        if (shell) XtDestroyWidget(shell);
        // The condition never holds, so this runs for the full 50 ms and handles events left over
        // from the destroyed shell before the next test starts.
        Pump([] { return false; }, 50);
    }

    // Pending events are handled before done is asked, so the condition sees their effects. XSync
    // then sends queued requests and waits for the server, which may bring new events; the 5 ms
    // sleep comes only when there are none. At the timeout done is asked a last time.
    static bool Pump(const std::function<bool()> &done, int timeout_ms = 10000) {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
        while (std::chrono::steady_clock::now() < end) {
            while (XtAppPending(app)) XtAppProcessEvent(app, XtIMAll);
            if (done()) return true;
            XSync(dpy, False);
            if (!XtAppPending(app)) {
                struct timespec ts{0, 5'000'000};
                nanosleep(&ts, nullptr);
            }
        }
        return done();
    }

    // Clicks button 1 in the middle of a realized widget, as a user would.
    static void Click(Widget w) {
        Window child;
        int x, y;
        Dimension width = 0, height = 0;
        Position gx = 0, gy = 0;   // a gadget lies at its place in its parent's window
        XtVaGetValues(w, XtNwidth, &width, XtNheight, &height, nullptr);
        // A gadget has no window, so XtWindowOfObject answers its parent's window and the gadget's
        // own place must be added. For a widget the offset stays 0,0.
        if (!XtIsWidget(w)) XtVaGetValues(w, XtNx, &gx, XtNy, &gy, nullptr);
        XTranslateCoordinates(dpy, XtWindowOfObject(w), DefaultRootWindow(dpy), gx, gy, &x, &y, &child);
        // The middle in root coordinates: a widget at 100,50 of size 80 by 20 is clicked at
        // 140,60. The events are only sent here; the caller has to pump to see their effect.
        XTestFakeMotionEvent(dpy, -1, x + width / 2, y + height / 2, 0);
        XTestFakeButtonEvent(dpy, 1, True, 0);
        XTestFakeButtonEvent(dpy, 1, False, 0);
        XFlush(dpy);
    }

    static bool Viewable(Widget w) {
        XWindowAttributes a;
        // The order matters: there is no window to ask about before the widget is realized.
        // IsViewable also requires that all ancestors are mapped.
        return w && XtIsRealized(w) && XGetWindowAttributes(dpy, XtWindowOfObject(w), &a) && a.map_state == IsViewable;
    }

    Widget Show(std::vector<Arg> args) {
        args.push_back({XtNwidth, 700});
        args.push_back({XtNheight, 460});
        Widget g = XtCreateManagedWidget("graph", xtXrtGraphWidgetClass, shell, args.data(),
                                         static_cast<Cardinal>(args.size()));
        int exposed = 0;
        // Added before the shell is realized, so the first expose is not missed. The counter is a
        // local variable, so the callback must be off again before Show returns;
        // XtRemoveAllCallbacks also takes off any expose callback passed in args.
        XtAddCallback(g, xrtExposeCallback, [](Widget, XtPointer n, XtPointer) { ++*static_cast<int *>(n); },
                      &exposed);
        XtRealizeWidget(shell);
        bool shown = Pump([&] { return exposed > 0; });
        XtRemoveAllCallbacks(g, xrtExposeCallback);
        EXPECT_TRUE(shown);
        // Waits until the server has carried out the drawing, so that Pixel reads the finished
        // picture.
        XSync(dpy, False);
        return g;
    }

    // The colour of a window pixel as 0xRRGGBB.
    unsigned long Pixel(Widget g, int x, int y) {
        XImage *img = XGetImage(dpy, XtWindow(g), x, y, 1, 1, AllPlanes, ZPixmap);
        // All bits set lies outside 0xRRGGBB, so a failed read cannot pass for a colour.
        if (!img) return ~0UL;
        unsigned long p = XGetPixel(img, 0, 0);
        XDestroyImage(img);
        XColor c;
        c.pixel = p;
        XQueryColor(dpy, DefaultColormap(dpy, DefaultScreen(dpy)), &c);
        // X colours have 16 bits a channel; the high byte is kept, so 0xFFFF becomes 0xFF.
        return ((c.red >> 8) << 16) | ((c.green >> 8) << 8) | (c.blue >> 8);
    }

    // Gives a named colour in the same form as Pixel, for direct comparison.
    unsigned long Rgb(const char *name) {
        XColor c;
        if (!XParseColor(dpy, DefaultColormap(dpy, DefaultScreen(dpy)), name, &c)) return ~0UL;
        return ((c.red >> 8) << 16) | ((c.green >> 8) << 8) | (c.blue >> 8);
    }

    Widget shell = nullptr;
};

// The file is a PostScript document that Ghostscript renders without a word.
inline void ExpectRenderablePostScript(const std::string &path) {
    std::ifstream in(path);
    std::string first;
    std::getline(in, first);
    EXPECT_EQ(first.rfind("%!PS-Adobe", 0), 0u) << first;
    // The nullpage device runs the whole document but produces no output, so errors in the
    // PostScript show up without a result file.
    vtest::RunResult gs = vtest::Run({"/usr/bin/gs", "-q", "-dBATCH", "-dNOPAUSE", "-dSAFER", "-sDEVICE=nullpage", path});
    EXPECT_EQ(gs.status, 0) << gs.out << gs.err;
    EXPECT_EQ(gs.err, "");
}

inline Arg A(char *name, XtArgVal v) { return Arg{name, v}; }
// XtArgVal is an integer type, so a plain conversion would cut 0.5 to 0; XrtFloatToArgVal does the
// packing.
inline Arg F(char *name, float v) { return Arg{name, XrtFloatToArgVal(v)}; }

}  // namespace xrttest
