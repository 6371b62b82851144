/*
 * Opens the analyzer's window on a shared virtual X display and keeps it for the life of the
 * process, so later tests meet the widgets and options that earlier ones left. Once it is open,
 * window_record takes the place of the message router and what the window says collects in `said`,
 * which SetUp empties before a test body runs. The remaining helpers press, type into or read
 * widgets, mostly by their index in di_win_widgets.
 */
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

// The caller's own options come first and stay in force: detect_leaks=0 gives
// "ASAN_OPTIONS=detect_leaks=0:strict_memcmp=0". Unset or empty, they add no leading colon.
std::string ChildAsanOptions() {
    const char *given = std::getenv("ASAN_OPTIONS");
    return std::string("ASAN_OPTIONS=") + (given && *given ? std::string(given) + ":" : "") + "strict_memcmp=0";
}

namespace {

bool window_opened = false;
std::string window_error;
LibMessageRouter window_program_router = nullptr;

int window_record(void *, char *text, const char *key, int) {
    said.push_back({key ? key : "", text ? text : ""});
    return 1;
}

}  // namespace

void ClearSaid() { said.clear(); }

LibMessageRouter ProgramRouter() { return window_program_router; }

// The first message with the key wins; without a match *text keeps its old value.
bool SaidKey(const std::string &key, std::string *text) {
    for (const Said &s : said)
        if (s.key == key) {
            if (text) *text = s.text;
            return true;
        }
    return false;
}

std::string SampleFile() { return std::string(VANTREL_SOURCE_DIR) + "/data/sample/wqhsx_saturn_2026Dec01.zkd-1"; }

bool ChooseSampleDay() {
    // Accepting the file sets the period to its whole day, so the hours have to be set afterwards.
    if (!diAcceptZkdFile(SampleFile().c_str())) return false;
    struct tm start {}, end {};
    LibStrptime(&start, "01-Dec-2026 08:00", "%d-%b-%Y %H:%M");
    LibStrptime(&end, "01-Dec-2026 12:00", "%d-%b-%Y %H:%M");
    DiSetTime(di_start_time, &start, 1);
    DiSetTime(di_end_time, &end, 0);
    return true;
}

bool WindowOpened() { return window_opened; }

bool OpenWindow(std::string *error) {
    if (window_opened) {
        if (error) *error = window_error;
        return window_error.empty();
    }
    // Set before the attempt, so a failed opening is not tried again: later calls return the
    // stored reason.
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
    // The router in force until now is kept for ProgramRouter, which gives null before this point.
    window_program_router = LibSetMessageRouter(window_record);
    mxtest::PumpUntil([] { return mxtest::IsShown(component[3].shell); });
    return true;
}

void WindowTest::SetUp() {
    std::string error;
    ASSERT_TRUE(OpenWindow(&error)) << error;
    ClearSaid();
}

// The ASSERT leaves this function and not the calling test. The callbacks run even when the button
// is insensitive.
void Activate(int tag) {
    Widget w = di_win_widgets[tag];
    ASSERT_NE(w, nullptr) << tag;
    XtCallCallbacks(w, XmNactivateCallback, nullptr);
}

// A widget not created yet counts as insensitive, and so does one under an insensitive parent.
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

// The dialog must already have been asked for, as by the Browse button; success means that it has
// gone again.
bool ChooseByTyping(const std::string &path) {
    if (!mxtest::PumpUntil([] { return MxFileSelectDialog() && mxtest::IsShown(MxFileSelectDialog()); }))
        return false;
    Widget dialog = MxFileSelectDialog();
    Widget text = XmFileSelectionBoxGetChild(dialog, XmDIALOG_TEXT);
    // Emptied first, since typed keys add to the text that is there.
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
    // An empty old_ means getcwd failed, which leaves no directory to go back to.
    if (!old_.empty()) {
        EXPECT_EQ(chdir(old_.c_str()), 0);
    }
}

}  // namespace ditest
