/*
 * Brings up one Motif program per test process on a private X server and lets tests drive it as a
 * user would. StartMotif fills the globals the library shares (app_context, display,
 * s_MrmHierarchy, component[0]); the helpers rely on them, so it must succeed before they are
 * called. Events are dispatched when a helper pumps them, up to a condition or a deadline. Pointer
 * and keyboard input goes to the server through XTest and comes back as ordinary events, so a
 * click takes effect at a later pump. Modal dialogs, which block their caller, are answered from
 * timers queued by WhenReady.
 */
#include <gtest/gtest.h>

#include "mx_fixture.h"

#include <poll.h>

#include <X11/IntrinsicP.h>
#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#if defined(VANTREL_SANITIZED)
#include <sanitizer/lsan_interface.h>
#endif

#include <Mrm/MrmAppl.h>
#include <Xm/FileSB.h>
#include <Xm/MessageB.h>
#include <Xm/SelectioB.h>
#include <Xm/PushBG.h>
#include <Xm/PushB.h>
#include <Xm/Form.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "lib_message.h"
#include "lib_root.h"
#include "test_support.h"

namespace mxtest {

namespace {

// Set before the first attempt, so a failed start is not tried again; later calls repeat the
// stored result.
bool fixture_started = false;
std::string fixture_error;

// Its address is the client data of a pending timer, so it must not move or die while it waits.
struct ReadyAction {
    std::function<bool()> ready;
    std::function<void()> action;
};

// Owns the waiting actions. The unique_ptr keeps the addresses held by timers valid when the
// vector grows or is compacted.
std::vector<std::unique_ptr<ReadyAction>> fixture_waiting;

// An Xt timeout fires once, so the tick queues itself again every 10 ms until the condition holds.
// It runs in whatever loop dispatches app_context, a modal dialog's included.
void fixture_ready_tick(XtPointer data, XtIntervalId *) {
    auto *r = static_cast<ReadyAction *>(data);
    if (r->ready()) {
        // Taken out of the list before the action runs, since the action may itself call WhenReady
        // and change the list; `owned` keeps it alive until the return.
        std::unique_ptr<ReadyAction> owned;
        for (auto &p : fixture_waiting)
            if (p.get() == r) owned = std::move(p);
        std::erase(fixture_waiting, nullptr);
        owned->action();
        return;
    }
    XtAppAddTimeOut(app_context, 10, fixture_ready_tick, r);
}

// Creation callback of the test UID widgets: counts creations by place.
void fixture_created(Widget, XtPointer place, XtPointer) {
    // Mrm passes an integer callback argument by address. A place outside 0 to 7 is ignored rather
    // than counted beyond the array.
    const int *p = static_cast<const int *>(place);
    if (p && *p >= 0 && *p < kCreatedPlaces) ++created[*p];
}

}  // namespace

// The counts run on through the whole process, so a test compares with a value it took beforehand.
int created[kCreatedPlaces];

bool StartMotif(std::string *error) {
    if (fixture_started) {
        if (error) *error = fixture_error;
        return fixture_error.empty();
    }
    fixture_started = true;
    vtest::XvfbDisplay &x = vtest::SharedDisplay();
    if (!x.ok()) {
        fixture_error = "no X server: " + x.error();
        if (error) *error = fixture_error;
        return false;
    }
    XtToolkitInitialize();
    app_context = XtCreateApplicationContext();
    int argc = 1;
    char arg0[] = "vantrel_mx_test";
    char *argv[] = {arg0, nullptr};
    display = XtOpenDisplay(app_context, x.name().c_str(), "vantrel_mx_test", "VantrelMxTest", nullptr, 0, &argc, argv);
    if (!display) {
        fixture_error = "cannot open display " + x.name();
        if (error) *error = fixture_error;
        return false;
    }
    // Mrm must be initialized before any other Mrm call, and the names registered before a widget
    // that refers to them is fetched.
    MrmInitialize();
    MxRegisterNames();
    static MrmRegisterArg test_names[] = {
        {const_cast<char *>("MxTestCreated"), reinterpret_cast<XtPointer>(fixture_created)},
    };
    MrmRegisterNames(test_names, 1);
    const std::string uid = vtest::StageRoot() + "/gui/vantrel_mx.uid";
    const std::string test_uid = VANTREL_MX_TEST_UID;
    // Both strings are named variables because the array holds bare pointers into them during the
    // open call.
    char *files[] = {const_cast<char *>(uid.c_str()), const_cast<char *>(test_uid.c_str())};
    if (MrmOpenHierarchyPerDisplay(display, 2, files, nullptr, &s_MrmHierarchy) != MrmSUCCESS) {
        fixture_error = "cannot open " + uid + " and " + test_uid;
        if (error) *error = fixture_error;
        return false;
    }
    const int scr = DefaultScreen(display);
    blackpixel = BlackPixel(display, scr);
    whitepixel = WhitePixel(display, scr);
    watch_cursor = XCreateFontCursor(display, 150);  // XC_watch
    font_dpi = MxGetFontDpi(display);

    Widget shell = XtVaAppCreateShell("vantrel_main", nullptr, applicationShellWidgetClass, display, XmNwidth, 400,
                                      XmNheight, 300, XmNx, 10, XmNy, 10, XmNtitle, "Vantrel Test Main", nullptr);
    Widget form = XtVaCreateManagedWidget("main_form", xmFormWidgetClass, shell, XmNwidth, 400, XmNheight, 300,
                                          nullptr);
    // Realizing creates the windows and also maps the shell, so no popup call is needed before the
    // wait below.
    XtRealizeWidget(shell);
    component[0].shell = shell;
    component[0].main_window = form;
    LibSetWindow(form);
    // Tests that want to read a message from stderr switch this to LIB_UI_TERMINAL for a moment
    // and back again.
    LibSetUI(LIB_UI_MOTIF);
    MxInstallMessageRouting();
    PumpUntil([&] { return IsShown(shell); });
    return true;
}

#if defined(VANTREL_SANITIZED)
// The sanitizer counts disable and enable calls per thread, so guards may nest but must end on the
// thread that made them.
LeaksIgnored::LeaksIgnored() { __lsan_disable(); }
LeaksIgnored::~LeaksIgnored() { __lsan_enable(); }
#else
LeaksIgnored::LeaksIgnored() = default;
LeaksIgnored::~LeaksIgnored() = default;
#endif

// A timer that is due counts as pending too, and XtAppProcessEvent would block if it were called
// with nothing pending.
void PumpPending() {
    while (XtAppPending(app_context)) XtAppProcessEvent(app_context, XtIMAll);
}

// The condition is tested after the pump and before the clock, so it is tested at least once even
// with a timeout of 0. A condition that stays false makes this a plain timed wait that still
// dispatches.
bool PumpUntil(const std::function<bool()> &condition, int timeout_ms) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        PumpPending();
        if (condition()) return true;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0) return false;
        // poll() does not send what Xlib has buffered; without the flush the server might never
        // see the request whose answer is awaited.
        XFlush(display);
        // Sleeps 10 ms at most, because Xt timers do not wake the descriptor; with 4 ms left it
        // sleeps 4.
        pollfd p{ConnectionNumber(display), POLLIN, 0};
        ::poll(&p, 1, static_cast<int>(left < 10 ? left : 10));
    }
}

// An unrealized widget has no window and is not shown. IsViewable needs the ancestors mapped too,
// but a window covered by others still counts.
bool IsShown(Widget w) {
    if (!w || !XtWindow(w)) return false;
    XWindowAttributes attrs;
    return XGetWindowAttributes(XtDisplay(w), XtWindow(w), &attrs) && attrs.map_state == IsViewable;
}

std::string ShellTitle(Widget w) {
    while (w && !XtIsShell(w)) w = XtParent(w);
    if (!w) return {};
    char *title = nullptr;
    // The title returned belongs to the shell, so it is copied and not freed.
    XtVaGetValues(w, XmNtitle, &title, nullptr);
    return title ? title : "";
}

std::string LabelOf(Widget w) {
    char *text = MxGetLabelText(w);
    std::string out = text ? text : "";
    XtFree(text);
    return out;
}

// Must be called before the call that blocks in the dialog, since nothing after that call runs
// until the dialog is answered.
void WhenReady(std::function<bool()> ready, std::function<void()> action) {
    fixture_waiting.push_back(std::make_unique<ReadyAction>(ReadyAction{std::move(ready), std::move(action)}));
    XtAppAddTimeOut(app_context, 10, fixture_ready_tick, fixture_waiting.back().get());
}

void Snap(Widget w, const std::string &label) {
    // Let the window draw itself first.
    XSync(display, False);
    PumpPending();
    XmUpdateDisplay(w);
    // Makes the server finish the drawing before the picture is taken.
    XSync(display, False);
    Widget shell = w;
    while (shell && !XtIsShell(shell)) shell = XtParent(shell);
    vtest::SharedDisplay().Screenshot(label, shell && XtWindow(shell) ? XtWindow(shell) : 0);
}

// Builds the callback data by hand and runs the OK callbacks directly; fields not set here, such
// as the mask, are null.
void ConfirmFileSelection(Widget dialog, const std::string &path, const char *dir) {
    XmFileSelectionBoxCallbackStruct cbs{};
    cbs.reason = XmCR_OK;
    cbs.value = XmStringCreateLocalized(const_cast<char *>(path.c_str()));
    if (dir) cbs.dir = XmStringCreateLocalized(const_cast<char *>(dir));
    XtCallCallbacks(dialog, XmNokCallback, &cbs);
    XmStringFree(cbs.value);
    if (cbs.dir) XmStringFree(cbs.dir);
    PumpPending();
}

void PointerTo(Widget w) {
    Window child = 0;
    int x = 0, y = 0;
    Dimension width = 0, height = 0;
    Position gx = 0, gy = 0;   // a gadget lies at its place in its parent's window
    XtVaGetValues(w, XmNwidth, &width, XmNheight, &height, nullptr);
    // XtWindowOfObject gives a gadget its parent's window, so the gadget's offset is added: at x
    // 40 with width 80 the pointer goes to 80. A widget has its own window and keeps offset 0.
    if (!XtIsWidget(w)) XtVaGetValues(w, XmNx, &gx, XmNy, &gy, nullptr);
    XTranslateCoordinates(display, XtWindowOfObject(w), DefaultRootWindow(display), gx + width / 2, gy + height / 2,
                          &x, &y, &child);
    XTestFakeMotionEvent(display, DefaultScreen(display), x, y, CurrentTime);
    XSync(display, False);
}

void PointerAt(Widget w, int x, int y) {
    Display *d = XtDisplayOfObject(w);
    Window child = 0;
    int rx = 0, ry = 0;
    XTranslateCoordinates(d, XtWindowOfObject(w), DefaultRootWindow(d), x, y, &rx, &ry, &child);
    XTestFakeMotionEvent(d, DefaultScreen(d), rx, ry, CurrentTime);
    XSync(d, False);
}

// XTest's last argument is a delay in milliseconds, and CurrentTime is 0. Nothing is dispatched
// here: the button's callback runs at the next pump.
void Click(Widget w) {
    PointerTo(w);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XFlush(display);
}

namespace {

void fixture_key(KeySym sym) {
    KeyCode code = XKeysymToKeycode(display, sym);
    // Shift is needed when the key's unshifted keysym is another one: 'A' lies on the key that
    // gives 'a', so it is shifted, while 'a' is not.
    const bool shift = XkbKeycodeToKeysym(display, code, 0, 0) != sym;
    KeyCode shift_code = XKeysymToKeycode(display, XK_Shift_L);
    if (shift) XTestFakeKeyEvent(display, shift_code, True, CurrentTime);
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    if (shift) XTestFakeKeyEvent(display, shift_code, False, CurrentTime);
}

}  // namespace

void TypeText(const std::string &text) {
    // Latin-1 keysyms equal their character codes; the unsigned char keeps codes above 127 from
    // turning negative.
    for (unsigned char c : text) fixture_key(static_cast<KeySym>(c));
    XFlush(display);
}

void PressKey(const char *keysym_name, bool control) {
    KeyCode control_code = XKeysymToKeycode(display, XK_Control_L);
    if (control) XTestFakeKeyEvent(display, control_code, True, CurrentTime);
    fixture_key(XStringToKeysym(keysym_name));
    if (control) XTestFakeKeyEvent(display, control_code, False, CurrentTime);
    XFlush(display);
}

void SendWmDelete(Display *d, Window window) {
    XEvent close{};
    close.xclient.type = ClientMessage;
    close.xclient.window = window;
    close.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    close.xclient.format = 32;
    close.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
    close.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the event goes to the client that created the window, which handles
    // it at its next dispatch.
    XSendEvent(d, window, False, NoEventMask, &close);
    XSync(d, False);
}

Widget FindButton(Widget w, const std::string &label, bool menus) {
    if (!w) return nullptr;
    // An unmanaged widget hides its whole subtree from the search. Shells are let through because
    // popup shells are not managed by a parent.
    if (!menus && !XtIsManaged(w) && !XtIsShell(w)) return nullptr;
    if (XmIsPushButton(w) || XmIsPushButtonGadget(w)) {
        const std::string text = LabelOf(w);
        const auto first = text.find_first_not_of(" \t\r\n");
        // Trims by positions: in " Close " the first letter is at 1 and the last at 5, so 5
        // characters are taken. A blank label matches nothing.
        if (first != std::string::npos && text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1) == label)
            return w;
    }
    if (XtIsComposite(w)) {
        WidgetList children = nullptr;
        Cardinal count = 0;
        XtVaGetValues(w, XmNchildren, &children, XmNnumChildren, &count, nullptr);
        for (Cardinal i = 0; i < count; ++i)
            if (Widget found = FindButton(children[i], label, menus)) return found;
    }
    if (!XtIsWidget(w)) return nullptr;  // a gadget has no popups
    // Dialogs and menu panes are not among XmNchildren but in the core part's popup list, which
    // needs IntrinsicP.h.
    for (Cardinal i = 0; i < w->core.num_popups; ++i)
        if (Widget found = FindButton(w->core.popup_list[i], label, menus)) return found;
    return nullptr;
}

std::vector<Widget> ShownShells() {
    std::vector<Widget> out;
    Display *d = display;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    // The server lists children from the bottom up, so the front window comes last;
    // CloseShownWindows relies on this.
    if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count)) return out;
    for (unsigned int i = 0; i < count; ++i) {
        // Windows that belong to other clients have no widget here and are passed over.
        Widget w = XtWindowToWidget(d, children[i]);
        if (w && XtIsShell(w) && IsShown(w)) out.push_back(w);
    }
    if (children) XFree(children);
    return out;
}

namespace {

// The Cancel button of a file or question box's shell, when it shows one.
Widget fixture_box_cancel(Widget shell) {
    WidgetList children = nullptr;
    Cardinal count = 0;
    XtVaGetValues(shell, XmNchildren, &children, XmNnumChildren, &count, nullptr);
    if (count == 0) return nullptr;
    Widget box = children[0];
    // A file selection box is a subclass of the selection box, so the first test covers it as
    // well.
    Widget cancel = XmIsSelectionBox(box) ? XmSelectionBoxGetChild(box, XmDIALOG_CANCEL_BUTTON)
                    : XmIsMessageBox(box) ? XmMessageBoxGetChild(box, XmDIALOG_CANCEL_BUTTON)
                                          : nullptr;
    return cancel && XtIsManaged(cancel) && XtIsSensitive(cancel) ? cancel : nullptr;
}

// The window's own Cancel or Close button, shown and sensitive.
Widget fixture_shown_close(Widget shell) {
    for (const char *label : {"Cancel", "Close"})
        if (Widget b = FindButton(shell, label, false); b && XtIsSensitive(b) && IsShown(b)) return b;
    return nullptr;
}

// A Close item of the window's menus.
Widget fixture_menu_close(Widget shell) {
    Widget item = FindButton(shell, "Close", true);
    return item && XtIsSensitive(item) ? item : nullptr;
}

}  // namespace

// Works in at most four rounds, each on a fresh list of windows, and returns as soon as none is
// left to close.
void CloseShownWindows(const std::vector<Window> &keep) {
    // By window: a close may destroy its shell, and others with it.
    auto shown = [](Window window) {
        Widget shell = XtWindowToWidget(display, window);
        return shell && IsShown(shell);
    };
    auto click = [](Window window, Widget button) {
        // The click lands on whatever window is on top at that point, so this one is raised first.
        XRaiseWindow(display, window);
        PumpUntil([button] { return IsShown(button); }, 2000);
        Click(button);
    };
    // A close may bring up a box of its own, answered in the next round.
    for (int round = 0; round < 4; ++round) {
        std::vector<Window> left;
        for (Widget shell : ShownShells())
            if (std::find(keep.begin(), keep.end(), XtWindow(shell)) == keep.end()) left.push_back(XtWindow(shell));
        if (left.empty()) return;
        // The last shown first: a modal box in front is answered before
        // the window it belongs to.
        for (auto at = left.rbegin(); at != left.rend(); ++at) {
            const Window window = *at;
            // An earlier close in this round may have taken this window with it.
            if (!shown(window)) continue;
            Widget shell = XtWindowToWidget(display, window);
            // As a user would: the box's Cancel, the window's own Cancel or
            // Close button, the window manager's close; last, the Close of
            // its menus (the windows that take no close from the window
            // manager unmap themselves there).
            if (Widget cancel = fixture_box_cancel(shell)) {
                click(window, cancel);
            } else if (Widget button = fixture_shown_close(shell)) {
                click(window, button);
            } else {
                SendWmDelete(display, window);
                if (!PumpUntil([&] { return !shown(window); }, 2000) && shown(window)) {
                    // The widget is looked up again because the pump above may have destroyed the
                    // shell.
                    if (Widget item = fixture_menu_close(XtWindowToWidget(display, window)))
                        XtCallCallbacks(item, XmNactivateCallback, nullptr);
                }
            }
            PumpUntil([&] { return !shown(window); }, 2000);
        }
    }
}

void MotifTest::SetUp() {
    std::string error;
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs without a
    // display.
    ASSERT_TRUE(StartMotif(&error)) << error;
}

}  // namespace mxtest
