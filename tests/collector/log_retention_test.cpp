/*
 * Checks the collector's log lines, its settings summary and the purge of old files, with the log
 * going to a temporary file. Log output follows the global command line and verbose flag, which
 * the fixture resets around each test. Line stamps use a fixed clock, while the purge tests set
 * file times relative to the real one.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <cstring>
#include <ctime>
#include <string>

#include "test_support.h"
#include "zkdu_globals.h"
#include "zkdu_log.h"

namespace {

// Purge is given no host, so the tests must build file names from the same short name: the part
// before the first dot. The zeroed buffer and the size less one keep the text terminated even if
// the name is cut.
std::string MachineHost() {
    char host[256] = {};
    gethostname(host, sizeof host - 1);
    if (char *dot = std::strchr(host, '.')) *dot = '\0';
    return host;
}

// Must run after the file is written, because writing sets a new modification time. 31 days go
// back 2,678,400 s from the real clock.
void Age(const std::string &path, int days) {
    const std::time_t when = std::time(nullptr) - static_cast<std::time_t>(days) * 86400;
    utimbuf times{when, when};
    ASSERT_EQ(utime(path.c_str(), &times), 0) << path;
}

struct LogFixture : ::testing::Test {
    vtest::TempDir dir;
    void SetUp() override {
        cmdline = dc_cmdline{};
        std::snprintf(cmdline.logfile, sizeof cmdline.logfile, "%s/day.log", dir.path().c_str());
        verbose_flag = 0;
    }
    void TearDown() override {
        cmdline = dc_cmdline{};
        verbose_flag = 0;
        ZkduSetClock(nullptr);
    }
};

std::time_t FixedClock() { return 1781530200; }   // Mon Jun 15 13:30:00 2026 UTC

TEST_F(LogFixture, LinesAreStampedWithCtimeOrWrittenAsGiven) {
    ZkduSetClock(FixedClock);
    WriteToLog("first\n", 1);
    WriteToLog("second\n", 0);
    ZkduLog(1, "value %d\n", 7);
    // Leaves no line, because the fixture set verbose_flag to 0.
    ZkduVerbose(1, "hidden\n");
    EXPECT_EQ(vtest::ReadFile(cmdline.logfile),
              "Mon Jun 15 13:30:00 2026,  first\nsecond\nMon Jun 15 13:30:00 2026,  value 7\n");
}

TEST_F(LogFixture, SettingsSummaryOnlyWithVerbose) {
    dc_cmdline cmd{};
    std::strcpy(cmd.data_dir, "/d");
    std::strcpy(cmd.log_dir, "/l");
    cmd.scan_rate = 2000;
    cmd.write_rate = 120;
    EXPECT_EQ(write_log_header(&cmd), 0);
    EXPECT_FALSE(vtest::FileExists(cmdline.logfile));
    // The summary is switched on by the structure passed in; the global verbose_flag is still 0
    // here.
    cmd.verbose = 1;
    cmd.augment_process = 1;
    EXPECT_EQ(write_log_header(&cmd), 1);
    const std::string log = vtest::ReadFile(cmdline.logfile);
    EXPECT_NE(log.find("\nTezo Performance Ruzidoz "), std::string::npos);
    EXPECT_NE(log.find("Build: V10.0-001 ("), std::string::npos);
    EXPECT_NE(log.find("Data Directory   : /d \nLog Directory   :  /l \nScan Interval   :  2000\n"
                       "Dump Interval   :  120\nPeak Interval   :  0\nVerbose Logging :  On\n"
                       "Retain          :  infinate\nAugment process :  On\n"),
              std::string::npos)
        << log;
}

TEST_F(LogFixture, PurgeDeletesOnlyThisHostsOldFiles) {
    vtest::TempDir data, logs;
    const std::string host = MachineHost();
    struct Case {
        std::string dir, name;
        int age_days;
        bool kept;
    };
    // Ages of 31 and 29 days lie on either side of the 30 days used below. The expected result
    // follows the age set on the file, not the date in its name.
    const Case cases[] = {
        {data.path(), "wqhsx_" + host + "_2026Jan01.zkd-1", 31, false},
        {data.path(), "wqhsx_" + host + "_2026Jan03.zkd-1", 29, true},
        {data.path(), "wqhsx_" + host + "x_2026Jan01.zkd-1", 40, true},   // a host that extends this one
        {data.path(), "wqhsx_other_2026Jan01.zkd-1", 40, true},
        {data.path(), "notes.txt", 40, true},
        {logs.path(), "wqhsx_" + host + "_2026Jan01.log", 31, false},
        {logs.path(), "wqhsx_" + host + "_2026Feb01.log", 1, true},
    };
    for (const Case &c : cases) {
        vtest::WriteFile(c.dir + "/" + c.name, "x");
        Age(c.dir + "/" + c.name, c.age_days);
    }
    // Retention 0 keeps everything and logs nothing.
    verbose_flag = 1;
    // Runs first on the same files, so the deletions below can only come from the second call.
    EXPECT_EQ(Purge(data.path().c_str(), logs.path().c_str(), 0), 1);
    for (const Case &c : cases) EXPECT_TRUE(vtest::FileExists(c.dir + "/" + c.name)) << c.name;
    EXPECT_FALSE(vtest::FileExists(cmdline.logfile));

    EXPECT_EQ(Purge(data.path().c_str(), logs.path().c_str(), 30), 1);
    for (const Case &c : cases) EXPECT_EQ(vtest::FileExists(c.dir + "/" + c.name), c.kept) << c.name;
    const std::string log = vtest::ReadFile(cmdline.logfile);
    EXPECT_NE(log.find("Purge Data Files ...\n"), std::string::npos);
    EXPECT_NE(log.find("Deleting file wqhsx_" + host + "_2026Jan01.zkd-1\n"), std::string::npos);
}

TEST_F(LogFixture, PurgeOfAMissingLogDirectoryLeavesTheDataPurgeDone) {
    vtest::TempDir data;
    const std::string old = data.file("wqhsx_" + MachineHost() + "_2026Jan01.zkd-1");
    vtest::WriteFile(old, "x");
    Age(old, 40);
    // The result is 0 although the data directory was purged: it is handled before the log
    // directory, and the failure does not undo it.
    EXPECT_EQ(Purge(data.path().c_str(), "/nonexistent/logs", 30), 0);
    EXPECT_FALSE(vtest::FileExists(old));
    // Logged even though verbose_flag is 0 in this test.
    EXPECT_NE(vtest::ReadFile(cmdline.logfile).find("Purge Failed, Unable to change directory to /nonexistent/logs\n"),
              std::string::npos);
}

}  // namespace
