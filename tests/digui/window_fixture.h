// The analyzer's window in the test program, built as the program builds
// it, with the messages it says recorded instead of shown.
#pragma once

#include <gtest/gtest.h>

#include <X11/Intrinsic.h>

#include <string>
#include <vector>

#include "di_window.h"
#include "lib_message.h"
#include "mx_fixture.h"

namespace ditest {

struct Said {
    std::string key;
    std::string text;
};
// Messages said since the window was opened (or since ClearSaid).
extern std::vector<Said> said;
void ClearSaid();
bool SaidKey(const std::string &key, std::string *text = nullptr);
// The program's own message router (boxes for errors), which the tests'
// recording router stands in for once the window is open.
LibMessageRouter ProgramRouter();

// ASAN_OPTIONS for the programs the tests start (see __asan_default_options).
std::string ChildAsanOptions();

// The sample collector file of the repository.
std::string SampleFile();
// Chooses the sample file in the main window and its period, 01-Dec-2026
// 08:00 to 12:00; false when the file is refused.
bool ChooseSampleDay();

// Opens the window once per test program; false with the reason.
bool OpenWindow(std::string *error);
// True once OpenWindow was called in this program.
bool WindowOpened();

// Pointer and keyboard through XTest, and the window manager's close
// (the Motif tests' helpers).
using mxtest::Click;
using mxtest::PointerTo;
using mxtest::PressKey;
using mxtest::SendWmDelete;
using mxtest::TypeText;

// Calls a button's activate callbacks as a click would (no pointer).
void Activate(int tag);
bool Sensitive(int tag);
std::string FieldText(int tag);
std::string ChooserText(Widget chooser);

// The text without its line `drop` (from 1): a report's line that holds
// the time of its run.
std::string WithoutLine(const std::string &text, int drop);

// Chooses a file in the shared file-selection dialog by typing its path.
bool ChooseByTyping(const std::string &path);

class WindowTest : public ::testing::Test {
  protected:
    void SetUp() override;
};

// The working directory changed for the object's lifetime.
class InDirectory {
  public:
    explicit InDirectory(const std::string &path);
    ~InDirectory();
    InDirectory(const InDirectory &) = delete;
    InDirectory &operator=(const InDirectory &) = delete;

  private:
    std::string old_;
};

}  // namespace ditest
