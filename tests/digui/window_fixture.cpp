#include "window_fixture.h"

#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <Xm/FileSB.h>
#include <Xm/TextF.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "di_readers.h"
#include "di_reports.h"
#include "lib_dates.h"
#include "lib_message.h"
#include "lib_root.h"
#include "mwa_convert.h"
#include "mx_lib.h"
#include "test_support.h"

// libX11's quark table compares names with memcmp over the length of the
// name looked up, which may run past a shorter name it holds although the
// first bytes already differ: the sanitizer's strict memcmp would report it.
extern "C" const char *__asan_default_options() { return "strict_memcmp=0"; }

namespace ditest {

std::vector<Said> said;

std::string ChildAsanOptions() {
    const char *given = std::getenv("ASAN_OPTIONS");
    return std::string("ASAN_OPTIONS=") + (given && *given ? std::string(given) + ":" : "") + "strict_memcmp=0";
}

namespace {

bool window_opened = false;
std::string window_error;

int window_record(void *, char *text, const char *key, int) {
    said.push_back({key ? key : "", text ? text : ""});
    return 1;
}

}  // namespace

void ClearSaid() { said.clear(); }

bool SaidKey(const std::string &key, std::string *text) {
    for (const Said &s : said)
        if (s.key == key) {
            if (text) *text = s.text;
            return true;
        }
    return false;
}

std::string SampleFile() { return std::string(VANTREL_SOURCE_DIR) + "/data/sample/wqhsx_saturn_2026Dec01.zkd-1"; }

bool WindowOpened() { return window_opened; }

bool OpenWindow(std::string *error) {
    if (window_opened) {
        if (error) *error = window_error;
        return window_error.empty();
    }
    window_opened = true;
    vtest::XvfbDisplay &x = vtest::SharedDisplay();
    if (!x.ok()) {
        window_error = "no X server: " + x.error();
        if (error) *error = window_error;
        return false;
    }
    DiRegisterReaders();
    DiRegisterReports();
    DiRegisterMwa();
    CpInitVersion();
    DiCmdLine request{};
    DiTakeStartupRequest(request);
    char arg0[] = "tezo_rivovav_motif";
    char *argv[] = {arg0, nullptr};
    DiOpenWindow(x.name().c_str(), 1, argv);
    LibSetMessageRouter(window_record);
    mxtest::PumpUntil([] { return mxtest::IsShown(component[3].shell); });
    return true;
}

void WindowTest::SetUp() {
    std::string error;
    ASSERT_TRUE(OpenWindow(&error)) << error;
    ClearSaid();
}

void PointerTo(Widget w) {
    Window child = 0;
    int x = 0, y = 0;
    Dimension width = 0, height = 0;
    Position gx = 0, gy = 0;   // a gadget lies at its place in its parent's window
    XtVaGetValues(w, XmNwidth, &width, XmNheight, &height, nullptr);
    if (!XtIsWidget(w)) XtVaGetValues(w, XmNx, &gx, XmNy, &gy, nullptr);
    XTranslateCoordinates(display, XtWindowOfObject(w), DefaultRootWindow(display), gx + width / 2, gy + height / 2,
                          &x, &y, &child);
    XTestFakeMotionEvent(display, DefaultScreen(display), x, y, CurrentTime);
    XSync(display, False);
}

void Click(Widget w) {
    PointerTo(w);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XFlush(display);
}

namespace {

void window_key(KeySym sym) {
    KeyCode code = XKeysymToKeycode(display, sym);
    const bool shift = XkbKeycodeToKeysym(display, code, 0, 0) != sym;
    KeyCode shift_code = XKeysymToKeycode(display, XK_Shift_L);
    if (shift) XTestFakeKeyEvent(display, shift_code, True, CurrentTime);
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    if (shift) XTestFakeKeyEvent(display, shift_code, False, CurrentTime);
}

}  // namespace

void TypeText(const std::string &text) {
    for (unsigned char c : text) window_key(static_cast<KeySym>(c));
    XFlush(display);
}

void PressKey(const char *keysym_name, bool control) {
    KeyCode control_code = XKeysymToKeycode(display, XK_Control_L);
    if (control) XTestFakeKeyEvent(display, control_code, True, CurrentTime);
    window_key(XStringToKeysym(keysym_name));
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
    XSendEvent(d, window, False, NoEventMask, &close);
    XSync(d, False);
}

void Activate(int tag) {
    Widget w = di_win_widgets[tag];
    ASSERT_NE(w, nullptr) << tag;
    XtCallCallbacks(w, XmNactivateCallback, nullptr);
}

bool Sensitive(int tag) { return di_win_widgets[tag] && XtIsSensitive(di_win_widgets[tag]); }

std::string FieldText(int tag) {
    char *text = MxTextGetString(di_win_widgets[tag]);
    std::string out = text ? text : "";
    XtFree(text);
    return out;
}

std::string ChooserText(Widget chooser) {
    struct tm t {};
    MxGetDateTime(chooser, &t);
    char text[64];
    std::strftime(text, sizeof text, "%d-%b-%Y %H:%M", &t);
    return text;
}

std::string WithoutLine(const std::string &text, int drop) {
    std::istringstream in(text);
    std::string line, out;
    for (int n = 1; std::getline(in, line); ++n)
        if (n != drop) out += line + "\n";
    return out;
}

bool ChooseByTyping(const std::string &path) {
    if (!mxtest::PumpUntil([] { return MxFileSelectDialog() && mxtest::IsShown(MxFileSelectDialog()); }))
        return false;
    Widget dialog = MxFileSelectDialog();
    Widget text = XmFileSelectionBoxGetChild(dialog, XmDIALOG_TEXT);
    XmTextFieldSetString(text, const_cast<char *>(""));
    PointerTo(text);
    XmProcessTraversal(text, XmTRAVERSE_CURRENT);
    mxtest::PumpPending();
    TypeText(path);
    PressKey("Return");
    return mxtest::PumpUntil([] { return MxFileSelectDialog() == nullptr; });
}

InDirectory::InDirectory(const std::string &path) {
    char here[PATH_MAX] = {};
    if (getcwd(here, sizeof here)) old_ = here;
    EXPECT_EQ(chdir(path.c_str()), 0) << path;
}

InDirectory::~InDirectory() {
    if (!old_.empty()) {
        EXPECT_EQ(chdir(old_.c_str()), 0);
    }
}

}  // namespace ditest
