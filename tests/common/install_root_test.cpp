/*
 * Checks how the install root is found from VANTREL_LIBRARY, in which forms it is handed back, and
 * what happens when it is unset or too long. The lookups share a cache that outlives a single
 * call, so the fixture clears it around each test and two tests clear it again midway. The version
 * and configuration file tests do without that fixture.
 */
#include <gtest/gtest.h>

#include <string>

#include "lib_root.h"
#include "test_support.h"

namespace {

class RootTest : public testing::Test {
  protected:
    void SetUp() override { LibResetRootCache(); }
    void TearDown() override { LibResetRootCache(); }
};

// Result 1 means the variable gave the root, 2 that the default was taken. A trailing slash is
// dropped, so "/" leaves nothing and ends as the default, just as an empty value does.
TEST_F(RootTest, RootFromVariable) {
    struct Case {
        const char *value;
        const char *root;
        int result;
    } cases[] = {
        {"/x/", "/x", 1}, {"/x", "/x", 1}, {"/", "/opt/vantrel", 2}, {"", "/opt/vantrel", 2}, {nullptr, "/opt/vantrel", 2},
    };
    for (const Case &c : cases) {
        vtest::ScopedEnv env("VANTREL_LIBRARY", c.value);
        char buffer[LIB_ROOT_SIZE];
        EXPECT_EQ(get_vantrel_root(buffer), c.result) << (c.value ? c.value : "(unset)");
        EXPECT_STREQ(buffer, c.root);
    }
}

TEST_F(RootTest, LibraryIsCachedWithSlash) {
    char buffer[LIB_ROOT_SIZE];
    {
        vtest::ScopedEnv env("VANTREL_LIBRARY", "/x");
        LibGetLibrary64(buffer);
        EXPECT_STREQ(buffer, "/x/");
    }
    vtest::ScopedEnv env("VANTREL_LIBRARY", "/y/");
    LibGetLibrary64(buffer);
    EXPECT_STREQ(buffer, "/x/");  // the first answer sticks
}

TEST_F(RootTest, DefaultsAndCompanionRoot) {
    vtest::ScopedEnv unset("VANTREL_LIBRARY", nullptr);
    char buffer[LIB_ROOT_SIZE];
    LibGetLibrary64(buffer);
    EXPECT_STREQ(buffer, "/opt/vantrel/");

    // Drops the default cached above, so that the companion lookup starts from its own variable,
    // GRUBEL_LIBRARY.
    LibResetRootCache();
    vtest::ScopedEnv grubel("GRUBEL_LIBRARY", "/g");
    LibGetLibrary64Unix(buffer, "grubel");
    EXPECT_STREQ(buffer, "/g/");
}

// The caller's buffer gets square brackets, while the cache in cp_library keeps the angle brackets
// as read.
TEST_F(RootTest, VmsFormKeepsTheRootAsFound) {
    vtest::ScopedEnv env("VANTREL_LIBRARY", "disk$user:<vantrel>");
    char buffer[LIB_ROOT_SIZE];
    EXPECT_EQ(LibGetLibrary64VMS(buffer, "sys$sysdevice:<x>"), 1);
    EXPECT_STREQ(buffer, "disk$user:[vantrel]");
    EXPECT_STREQ(cp_library, "disk$user:<vantrel>");
    LibGetLibrary64(buffer);  // the Unix lookup adds its slash to the cache
    EXPECT_STREQ(buffer, "disk$user:<vantrel>/");

    LibResetRootCache();
    vtest::ScopedEnv unset("VANTREL_LIBRARY", nullptr);
    // With the variable unset the second argument is the answer; above, the variable won over it.
    LibGetLibrary64VMS(buffer, "dka0:");
    EXPECT_STREQ(buffer, "dka0:");
}

TEST_F(RootTest, OverlongRootIsRefused) {
    const std::string long_root(600, 'a');
    vtest::ScopedEnv env("VANTREL_LIBRARY", long_root.c_str());
    char buffer[LIB_ROOT_SIZE];
    testing::internal::CaptureStderr();
    EXPECT_EQ(get_vantrel_root(buffer), 0);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("longer than"), std::string::npos);
    EXPECT_STREQ(buffer, "");
    // EXPECT_EXIT runs its statement in a child process, so the exit does not end the test run.
    EXPECT_EXIT(LibGetLibrary64(buffer), testing::ExitedWithCode(1), "longer than");
}

// The UI mode outlives the test, so 0 is put back at the end, the value the first check counts on.
TEST(Version, TextsAndUiMode) {
    EXPECT_EQ(LibGetUI(), 0);
    CpInitVersion();
    EXPECT_STREQ(sw_version, "V10.0-001");
    EXPECT_STREQ(di_full_name, "Tezo Rivovav and Tezo Reduce V10.0-001");
    EXPECT_STREQ(sw_full_name, "Tezo Plan V10.0-001");
    EXPECT_EQ(LibSetUI(2), 2);
    EXPECT_EQ(LibGetUI(), 2);
    LibSetUI(0);
}

TEST(EtcConf, ValuesAreTheRestOfTheLine) {
    vtest::TempDir dir;
    // ROOT stands twice and the later line wins, giving /r.
    vtest::WriteFile(dir.file("vantrel.conf"), "ROOT=/first\nDATA=/d\nROOT=/r\nLOG=/l");
    char root[LIB_ROOT_SIZE] = "", data[LIB_ROOT_SIZE] = "", log[LIB_ROOT_SIZE] = "";
    EXPECT_EQ(read_etc_conf_file(dir.file("vantrel.conf").c_str(), root, data, log), 1);
    EXPECT_STREQ(root, "/r");
    EXPECT_STREQ(data, "/d");
    EXPECT_STREQ(log, "/l");  // no line end to cut: nothing is lost
    EXPECT_EQ(read_etc_conf_file(dir.file("missing").c_str(), root, data, log), 0);
}

}  // namespace
