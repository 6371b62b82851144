// A Motif program under test: a private X server, the application context,
// the UID hierarchy of the staged gui folder and a realized main window.
#pragma once

#include <gtest/gtest.h>

#include <Mrm/MrmPublic.h>
#include <Xm/Xm.h>

#include <functional>
#include <string>
#include <vector>

#include "mx_lib.h"
#include "xvfb_display.h"

namespace mxtest {

// How often each widget of the test UID file (tests/mx/mx_test.uil) was
// created, by the place its creation callback names.
inline constexpr int kCreatedPlaces = 8;
extern int created[kCreatedPlaces];

// Opens the display and the hierarchy (the installed UID file and the
// tests' own) once per test program.
bool StartMotif(std::string *error);

// Dispatches events until the condition holds or the time is up; answers
// the condition.
bool PumpUntil(const std::function<bool()> &condition, int timeout_ms = 15000);
// Dispatches what is queued now.
void PumpPending();

// 1 when the widget's window is mapped and viewable.
bool IsShown(Widget w);

// The title of a shell, or of a dialog's shell.
std::string ShellTitle(Widget w);
std::string LabelOf(Widget w);

// Runs `action` from inside the event loop once `ready` holds (checked
// every few milliseconds), for answering modal dialogs.
void WhenReady(std::function<bool()> ready, std::function<void()> action);

// Presses OK of a file-selection dialog as if `path` had been chosen (in
// the folder `dir` when given).
void ConfirmFileSelection(Widget dialog, const std::string &path, const char *dir = nullptr);

// Saves a picture of the widget's window for a person to look at.
void Snap(Widget w, const std::string &label);

// Pointer and keyboard through XTest, on the fixture's display: the pointer
// to the middle of a widget (or gadget), a click of button 1 there, text
// typed key by key (shifted where the keysym needs it), one key by its
// keysym name with or without Control.
void PointerTo(Widget w);
// Moves the pointer to (x, y) of w's window and waits for the server.
void PointerAt(Widget w, int x, int y);
void Click(Widget w);
void TypeText(const std::string &text);
void PressKey(const char *keysym_name, bool control = false);

// Asks the window to close as a window manager does (WM_DELETE_WINDOW).
void SendWmDelete(Display *d, Window window);

// The first push button below `w` (popups included) whose label, spaces
// trimmed, is `label`, searched through managed widgets only unless
// `menus` (menu panes are unmanaged until posted).
Widget FindButton(Widget w, const std::string &label, bool menus);

// The shells whose windows are shown now, in stacking order.
std::vector<Widget> ShownShells();

// Closes, as a user would, every shown window but those of `keep`: a file
// or question box by its Cancel button, a window with a Cancel or Close
// button of its own by that button (with the pointer, the window in front),
// any other window as a window manager asks it to close, and one that stays
// up then by the Close item of its menus. A box a close brings up is
// answered in turn. For a test program that runs its tests in one process:
// what one test left open is no window of the next.
void CloseShownWindows(const std::vector<Window> &keep);

// While it lives, what this thread allocates is left out of the sanitizer
// build's leak check: for library leaks a test cannot avoid (Motif's text
// field keeps a copy of every edit its modify-verify callback refuses;
// libplot's X plotter keeps the dash list of every dashed path it draws).
class LeaksIgnored {
  public:
    LeaksIgnored();
    ~LeaksIgnored();
    LeaksIgnored(const LeaksIgnored &) = delete;
    LeaksIgnored &operator=(const LeaksIgnored &) = delete;
};

class MotifTest : public ::testing::Test {
  protected:
    void SetUp() override;
    Widget main_window() const { return component[0].main_window; }
};

}  // namespace mxtest
