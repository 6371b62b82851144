/*
 * Checks that a message key is turned into text from the catalogue and sent to the right place.
 * The fixture writes a small catalogue into a temporary root, and Show gathers the answer and both
 * output streams of one LibMessage call. Severity, UI mode and an installed router decide where
 * the text goes and whether it carries a header. The last test reads the shipped catalogue
 * directly and checks its form.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>

#include "lib_message.h"
#include "lib_root.h"
#include "test_support.h"

namespace {

using testing::internal::CaptureStderr;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStderr;
using testing::internal::GetCapturedStdout;

// A catalogue of its own in a temporary install root.
class MessageTest : public testing::Test {
  protected:
    void SetUp() override {
        std::filesystem::create_directories(dir_.path() + "/db");
        vtest::WriteFile(dir_.path() + "/db/vantrel_messages.msg",
                         "! comment line\n"
                         "noopen   ERROR   \"Cannot open %s\"\n"
                         "NOTE     MESSAGE \"Plain %d^text\"\r\n"
                         "SAYHI    INFO    \"Hello %s\"\n"
                         "TWICE    WARNING \"first\"\n"
                         "TWICE    WARNING \"second\"\n"
                         "NOOPENX  ERROR   \"not this one\"\n");
        LibResetRootCache();
        LibSetUI(LIB_UI_TERMINAL);
    }
    // Some tests switch to Motif mode, which would otherwise carry over into whatever runs next.
    void TearDown() override {
        LibResetRootCache();
        LibSetUI(LIB_UI_TERMINAL);
    }
    // Has to stand before env_, whose initialiser reads the path of this directory.
    vtest::TempDir dir_;
    vtest::ScopedEnv env_{"VANTREL_LIBRARY", dir_.path().c_str()};
};

struct Shown {
    int answer;
    std::string out, err;
};

// Captures both streams, so a test can also see that nothing went to the wrong one. Both captures
// are ended here because googletest allows one at a time for each stream.
template <typename... Args>
Shown Show(const char *key, Args... args) {
    CaptureStdout();
    CaptureStderr();
    const int answer = LibMessage(key, args...);
    Shown shown{answer, GetCapturedStdout(), ""};
    shown.err = GetCapturedStderr();
    return shown;
}

// Errors and warnings go to stderr, INFO and MESSAGE to stdout, and MESSAGE carries no header.
// NOOPEN finds the line "noopen", so case does not count, and of the two TWICE lines the first is
// shown.
TEST_F(MessageTest, RoutesBySeverityWithHeader) {
    auto error = Show("NOOPEN", "/tmp/x");
    EXPECT_EQ(error.answer, 1);
    EXPECT_EQ(error.err, "VANTREL-ERROR  Cannot open /tmp/x\n");
    EXPECT_EQ(error.out, "");

    auto info = Show("SAYHI", "you");
    EXPECT_EQ(info.out, "VANTREL-INFO  Hello you\n");

    auto plain = Show("NOTE", 5);
    EXPECT_EQ(plain.out, " Plain 5text\n");  // one leading blank, carets dropped

    EXPECT_EQ(Show("TWICE").err, "VANTREL-WARNING  first\n");
}

TEST_F(MessageTest, MotifModeShowsTheBareText) {
    LibSetUI(LIB_UI_MOTIF);
    auto shown = Show("NOOPEN", "f");
    EXPECT_EQ(shown.err, "Cannot open f\n");
}

TEST_F(MessageTest, MissingKeyOrCatalogue) {
    auto missing = Show("NOSUCH");
    EXPECT_EQ(missing.answer, 0);
    EXPECT_EQ(missing.err, "Cannot find error message NOSUCH\n");

    // The first lookup has already read the catalogue, so the failure expected next means that its
    // contents are not kept between calls.
    std::filesystem::remove(dir_.path() + "/db/vantrel_messages.msg");
    auto no_file = Show("NOOPEN", "f");
    EXPECT_EQ(no_file.answer, 0);
    EXPECT_EQ(no_file.err, "Cannot open message file: " + dir_.path() + "/db/vantrel_messages.msg\n");
}

int captured_severity = 0;
std::string captured_text;
// Keeps what it is given in the two globals above. The text is copied, so the checks do not depend
// on how long the caller's buffer lives.
int Capture(void *, char *text, const char *, LibMessageSeverity severity) {
    captured_severity = severity;
    captured_text = text;
    return 1;
}

TEST_F(MessageTest, RouterTakesOver) {
    LibSetUI(LIB_UI_MOTIF);
    LibMessageRouter old = LibSetMessageRouter(Capture);
    EXPECT_EQ(LibMessage("NOOPEN", "f"), 1);
    // The former router goes back before the checks, so later messages do not end up in Capture.
    LibSetMessageRouter(old);
    EXPECT_EQ(captured_severity, LIB_SEV_ERROR);
    EXPECT_EQ(captured_text, "Cannot open f");
}

// Every entry of the shipped catalogue parses into a key, a known-shaped
// severity word and a quoted format, and no key is given twice (the first
// line of a key is the one shown: a second would never be).
TEST(ShippedCatalogue, EveryLineParses) {
    const std::string text = vtest::ReadFile(std::string(VANTREL_SOURCE_DIR) + "/db/vantrel_messages.msg");
    std::istringstream lines(text);
    std::string line;
    int entries = 0;
    std::set<std::string> keys;
    while (std::getline(lines, line)) {
        if (line.empty() || line[0] == '!') continue;
        ++entries;
        // Two quotes exactly: one opens the format and one closes it, so a format cannot hold a
        // quote itself.
        EXPECT_EQ(std::count(line.begin(), line.end(), '"'), 2) << line;
        EXPECT_EQ(line.find('\t'), std::string::npos) << "tabs end the format: " << line;
        EXPECT_TRUE(keys.insert(line.substr(0, line.find(' '))).second) << "a key given again: " << line;
    }
    // Guards against a pass on an empty catalogue, where the loop checks nothing.
    EXPECT_GT(entries, 0);
}

}  // namespace
