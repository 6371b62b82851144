/*
 * Checks the label catalogue in two ways. The fixture tests write a small catalogue into a
 * temporary root and look labels up by key, by window title and label, and by help page, along
 * with the warnings for what is not found. The InstalledHelp tests read the real catalogues and
 * help text instead, and hold them to each other: labels, messages raised in the sources and help
 * pages must match up. Those tests parse the files themselves rather than through the label
 * functions.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "lib_labels.h"
#include "lib_root.h"
#include "test_support.h"

namespace {

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

// A label catalogue of its own, beside the shipped message catalogue, in a
// temporary install root.
class LabelTest : public testing::Test {
  protected:
    // The lines written here carry the odd cases: a commented entry, a key in lower case, a tab
    // within a label, line ends with a carriage return, and the label "File" under two windows.
    // The root cache is cleared after the files are in place, so the next lookup takes this
    // directory.
    void SetUp() override {
        std::filesystem::create_directories(dir_.path() + "/db");
        std::filesystem::copy_file(std::string(VANTREL_SOURCE_DIR) + "/db/vantrel_messages.msg",
                                   dir_.path() + "/db/vantrel_messages.msg");
        vtest::WriteFile(labels_path(),
                         "! Labels for the tests\n"
                         "! COMMENTED \"Main Window\" commented.html\n"
                         "mainwin \"Main Window\"\n"
                         "FILE_BTN \"File\" file_help.html\n"
                         "EXIT_BTN \"Exit\"\n"
                         "TAB_BTN\t\"Tabbed\tx\"\n"
                         "PRINTWIN \"Print\"\r\n"
                         "PRINT_FILE \"File\"  print_file.html \r\n");
        LibResetRootCache();
        LibSetUI(LIB_UI_TERMINAL);
    }
    void TearDown() override { LibResetRootCache(); }
    std::string labels_path() const { return dir_.path() + "/db/vantrel_labels.msg"; }

    // The order of these two members matters: env_ is initialised from dir_.path(), so dir_ has to
    // be built first. They are destroyed in reverse, the environment setting before the directory.
    vtest::TempDir dir_;
    vtest::ScopedEnv env_{"VANTREL_LIBRARY", dir_.path().c_str()};
};

// Keys match whatever their case: MAINWIN finds the line "mainwin". A tab ends the label, so
// "Tabbed<tab>x" comes back as "Tabbed".
TEST_F(LabelTest, LabelByKey) {
    struct Case {
        const char *key;
        const char *label;
    } cases[] = {{"MAINWIN", "Main Window"}, {"FILE_BTN", "File"}, {"TAB_BTN", "Tabbed"}, {"PRINTWIN", "Print"}};
    for (const Case &c : cases) {
        char buffer[LIB_LINE_SIZE] = "";
        EXPECT_EQ(LibGetLabelString(c.key, buffer), 1) << c.key;
        EXPECT_STREQ(buffer, c.label);
    }
    // Five bytes hold four characters and the closing null, so "Main Window" is cut to "Main" and
    // the call still answers 1.
    char small[5];
    EXPECT_EQ(LibGetLabelString("MAINWIN", small, sizeof small), 1);
    EXPECT_STREQ(small, "Main");
}

// The title picks the window and the label is then sought among that window's lines, which is how
// "File" gives FILE_BTN in one window and PRINT_FILE in the other. An empty label asks for the key
// of the window itself.
TEST_F(LabelTest, KeyOfALabelInAWindow) {
    struct Case {
        const char *title;
        const char *label;
        const char *key;
    } cases[] = {
        {"Main Window", "", "mainwin"},  // the comment line is never taken
        {"Main Window", "Exit", "EXIT_BTN"},
        {"Main Window", "File", "FILE_BTN"},
        {"Main Window", "Tabbed", "TAB_BTN"},
        {"Print", "File", "PRINT_FILE"},
    };
    for (const Case &c : cases) {
        char buffer[LIB_LINE_SIZE] = "";
        EXPECT_EQ(LibGetLabelConstant(c.title, buffer, c.label), 1) << c.title << "/" << c.label;
        EXPECT_STREQ(buffer, c.key);
    }
}

// The page is the text after the label's closing quote. Its leading blanks are kept, while the
// blank and carriage return at the end of the PRINT_FILE line are cut.
TEST_F(LabelTest, HelpPageBesideALabel) {
    struct Case {
        const char *title;
        const char *label;
        const char *page;
    } cases[] = {
        {"Main Window", "File", " file_help.html"},
        {"Main Window", "Exit", ""},  // the line ends after the label
        {"Print", "File", "  print_file.html"},
        {"Main Window", "", ""},
    };
    for (const Case &c : cases) {
        // Filled beforehand so that an empty page shows as a buffer really cleared, not one left
        // alone.
        char buffer[LIB_LINE_SIZE] = "junk";
        EXPECT_EQ(LibGetLabelHTML(c.title, buffer, c.label), 1) << c.title << "/" << c.label;
        EXPECT_STREQ(buffer, c.page);
    }
}

// A failed lookup answers 0, leaves the buffer as it was and names what it sought: the key, the
// label within a window, or the title when the label is empty. The help page lookup names the
// title even when a label was given. "Exit" exists under Main Window alone, so asking for it under
// Print must fail.
TEST_F(LabelTest, MissingLabelsAreReported) {
    struct Case {
        int which;  // 0 by key, 1 key in window, 2 help page
        const char *first;
        const char *label;
        const char *reported;
    } cases[] = {
        {0, "NOSUCH", nullptr, "NOSUCH"},
        {0, "COMMENTED", nullptr, "COMMENTED"},
        {1, "Print", "Exit", "Exit"},
        {1, "Nowhere", "", "Nowhere"},
        {2, "Print", "Exit", "Print"},
    };
    for (const Case &c : cases) {
        char buffer[LIB_LINE_SIZE] = "untouched";
        CaptureStderr();
        int answer = -1;
        if (c.which == 0) answer = LibGetLabelString(c.first, buffer);
        if (c.which == 1) answer = LibGetLabelConstant(c.first, buffer, c.label);
        if (c.which == 2) answer = LibGetLabelHTML(c.first, buffer, c.label);
        const std::string err = GetCapturedStderr();
        EXPECT_EQ(answer, 0) << c.first;
        EXPECT_STREQ(buffer, "untouched");
        EXPECT_EQ(err, std::string("VANTREL-WARNING  No label found for ") + c.reported + "\n");
    }
}

// The file is removed after SetUp has written it, and each of the three lookups has to report the
// full path.
TEST_F(LabelTest, MissingCatalogue) {
    std::filesystem::remove(labels_path());
    char buffer[LIB_LINE_SIZE] = "untouched";
    for (int which = 0; which < 3; ++which) {
        CaptureStderr();
        const int answer = which == 0   ? LibGetLabelString("MAINWIN", buffer)
                           : which == 1 ? LibGetLabelConstant("Main Window", buffer, "")
                                        : LibGetLabelHTML("Main Window", buffer, "File");
        const std::string err = GetCapturedStderr();
        EXPECT_EQ(answer, 0);
        EXPECT_EQ(err, "VANTREL-ERROR  Cannot read file " + labels_path() + "\n");
    }
    EXPECT_STREQ(buffer, "untouched");
}

}  // namespace

namespace {

// The installed label catalogue and help text: every label has a help topic,
// and every help page a label names is installed under <root>/html.
TEST(InstalledHelp, EveryLabelHasATopicAndItsPage) {
    const std::string root = vtest::StageRoot();
    std::istringstream labels(vtest::ReadFile(root + "/db/vantrel_labels.msg"));
    const std::string help = vtest::ReadFile(root + "/db/vantrel_text.hlp");
    int checked = 0;
    for (std::string line; std::getline(labels, line);) {
        if (line.empty() || line[0] == '!') continue;
        std::istringstream fields(line);
        std::string key;
        fields >> key;
        // The blank after the key makes the match a whole word: without it a topic for FILE_BTN2
        // would pass for FILE_BTN.
        EXPECT_NE(std::string::npos, help.find("CP_HELP " + key + " ")) << key;
        // The last quote on the line closes the label, so what follows it is the page name, if
        // there is one. Reading it through a stream drops the blanks around it.
        const std::size_t close = line.rfind('"');
        std::istringstream rest(close == std::string::npos ? "" : line.substr(close + 1));
        std::string page;
        if (rest >> page) {
            EXPECT_TRUE(vtest::FileExists(root + "/html/" + page)) << key << " " << page;
        }
        ++checked;
    }
    // An empty catalogue would pass the loop without a single check.
    EXPECT_GT(checked, 0);
}

}  // namespace

namespace {

// The installed help text by topic key: each topic's lines after its
// heading, joined.
std::map<std::string, std::string> help_topics() {
    // Lines ahead of the first CP_HELP heading belong to no topic and are dropped. If a key has
    // two headings, the texts of both are joined under it.
    std::istringstream file(vtest::ReadFile(vtest::StageRoot() + "/db/vantrel_text.hlp"));
    std::map<std::string, std::string> topics;
    std::string *current = nullptr;
    for (std::string line; std::getline(file, line);) {
        std::istringstream words(line);
        std::string first, key;
        words >> first >> key;
        if (first == "CP_HELP") {
            // The pointer stays good while further topics are added, since std::map does not move
            // its elements on insertion.
            current = &topics[key];
            continue;
        }
        if (current) *current += line + "\n";
    }
    return topics;
}

// A topic says something of its own: none is empty, none repeats another.
TEST(InstalledHelp, NoTopicIsEmptyOrACopyOfAnother) {
    std::map<std::string, std::string> seen;
    for (const auto &[key, text] : help_topics()) {
        EXPECT_NE(text.find_first_not_of(" \t\n"), std::string::npos) << key << " is empty";
        // The map is keyed by text, so a repeated text is not inserted and "at" points to the
        // topic that had it first.
        const auto [at, fresh] = seen.emplace(text, key);
        EXPECT_TRUE(fresh) << key << " repeats " << at->second;
    }
}

// Every message key the programs can raise as an error or a warning has a
// topic: the windowed programs' message boxes show it under Help, and the
// daemons' and tools' messages are explained in the same help file.
TEST(InstalledHelp, EveryErrorAndWarningKeyHasATopic) {
    std::istringstream catalogue(vtest::ReadFile(std::string(VANTREL_SOURCE_DIR) + "/db/vantrel_messages.msg"));
    std::set<std::string> keys, all;
    for (std::string line; std::getline(catalogue, line);) {
        std::istringstream words(line);
        std::string key, severity;
        // The order of these tests matters: a blank line fails the reading first, so key[0] is
        // looked at only on a real key, and comment lines never enter "all". A key seen before is
        // skipped whatever its severity, so its first line decides whether it counts.
        if (!(words >> key >> severity) || key[0] == '!' || !all.insert(key).second) continue;
        if (severity == "ERROR" || severity == "WARNING") keys.insert(key);
    }
    ASSERT_FALSE(keys.empty());
    const std::map<std::string, std::string> topics = help_topics();
    namespace fs = std::filesystem;
    const fs::path source(VANTREL_SOURCE_DIR);
    // Takes a quoted word of two or more capitals, digits and underscores, starting with a
    // capital. It also matches strings that are no message keys; the look into "keys" below sorts
    // those out.
    const std::regex quoted("\"([A-Z][A-Z0-9_]+)\"");
    std::set<std::string> raised;
    for (const char *folder : {"analyzer_gui", "disrc", "planner", "platform", "graph", "export", "lib_h", "motif_h",
                               "di_h", "h", "nevusrc", "nevuperfsrc", "ruzidoz", "rta_sun", "configure"}) {
        // The iterator throws when a folder does not exist, so a folder renamed or removed in the
        // source tree has to be changed in this list too.
        for (const auto &entry : fs::recursive_directory_iterator(source / folder)) {
            const std::string ext = entry.path().extension().string();
            if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
            const std::string text = vtest::ReadFile(entry.path().string());
            // The iterator refers to the characters of "text", which therefore has to be a named
            // variable that outlives the loop.
            for (std::sregex_iterator m(text.begin(), text.end(), quoted), end; m != end; ++m)
                if (keys.count((*m)[1])) raised.insert((*m)[1]);
        }
    }
    // Were nothing found, for instance after a change in how keys are written, the loop below
    // would pass without checking.
    ASSERT_FALSE(raised.empty());
    for (const std::string &key : raised) EXPECT_TRUE(topics.count(key)) << key << " has no help topic";
}

}  // namespace
