/*
 * Checks the KEY~value settings files of the three daemons: what is written, how it is read back,
 * and which values are refused. Each fixture points its command struct at a settings file in a
 * temporary install root, and ReadFile stores a text there and runs the daemon's parser on it.
 * Values gather in the struct across calls, so tests call SetUp again when they need the defaults.
 * The collector tests also run the command-line parser after the file, because that step settles
 * the final selection and paths. Directory updates and soft links are covered as well.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "control_fixture.h"
#include "daemon_rules.h"
#include "nevu_start.h"
#include "rta_start.h"
#include "zkdu_start.h"

using ctest_support::Args;
using ctest_support::InstallRoot;

namespace {

// Ends the capture of the chosen stream and returns its text. A capture on that stream must be
// active, and tests that ignore the result call it just to end the capture.
std::string Captured(bool out_stream) {
    return out_stream ? testing::internal::GetCapturedStdout() : testing::internal::GetCapturedStderr();
}

class CollectorSettings : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(dc_init_command_line(&cmd), 1);
        // This step moves settings_file into the temporary root, so it has to come before anything
        // is written or read.
        ASSERT_EQ(dc_adjust_path_settings(&cmd, root.path().c_str()), 1);
    }
    // Answers the parser's own code: 1 when a known key was found, 0 when there was none. The
    // fields changed by one call are still there for the next.
    int ReadFile(const std::string &text) {
        vtest::WriteFile(cmd.settings_file, text);
        testing::internal::CaptureStderr();
        const int r = dc_parse_startup_file(&cmd);
        err = testing::internal::GetCapturedStderr();
        return r;
    }
    InstallRoot root;
    dc_cmdline cmd{};
    std::string err;
};

TEST_F(CollectorSettings, WrittenInTheFixedOrderAndReadBack) {
    cmd.write_rate = 300;
    // The separate class flags reach the file only while collect_all is 0; with it set, fixed
    // class lines are written, as the end of this test shows.
    cmd.collect_all = 0;
    cmd.cpu = cmd.disk = 1;
    testing::internal::CaptureStdout();
    ASSERT_EQ(dc_write_settings_file(&cmd), 1);
    EXPECT_EQ(Captured(true), "Writing config file " + std::string(cmd.settings_file) + " \n");
    // The whole file is compared, so a new key, another order or a changed default makes this
    // fail.
    EXPECT_EQ(vtest::ReadFile(cmd.settings_file),
              "WRITE_RATE~300\nPEAK_RATE~0\nSCAN_RATE~2000\nRETAIN~30\nPRIORITY~0\nVERBOSE~0\nUSER~root\n"
              "COLLECT_CPU~1\nCOLLECT_DISK~1\nCOLLECT_PROCESS~0\nCOLLECT_MEMORY~0\nCOLLECT_NET~0\nCOLLECT_NIC~0\n"
              "COLLECT_HBA~0\nCOLLECT_LPAR~0\nCOLLECT_FILESYS~0\nCOLLECT_PROCESSOR~0\nMAX_CPU~101\n"
              "MAP_DISKNAMES~1\nFILESYS_EXCLUDE~tmpfs,devfs,mntfs,lofs,ctfs,fd,proc,objfs\n"
              "AUGMENT_NETWORK~0\nAUGMENT_PROCESS~0\n");
    struct stat info {};
    ASSERT_EQ(stat(cmd.settings_file, &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644u);

    dc_cmdline back{};
    // The second struct gets its settings path from the same root, so it reads the file that was
    // just written.
    dc_init_command_line(&back);
    dc_adjust_path_settings(&back, root.path().c_str());
    ASSERT_EQ(dc_parse_startup_file(&back), 1);
    EXPECT_EQ(back.write_rate, 300);
    EXPECT_EQ(back.collect_all, 0);
    EXPECT_EQ(back.cpu + back.disk, 2);
    EXPECT_STREQ(back.filesys_exclude, "tmpfs,devfs,mntfs,lofs,ctfs,fd,proc,objfs");

    // With the default selection the ten class lines are fixed.
    cmd.collect_all = 1;
    testing::internal::CaptureStdout();
    // The second argument of 0 suppresses the "Writing config file" notice.
    dc_write_settings_file(&cmd, 0);
    EXPECT_EQ(Captured(true), "");
    const std::string text = vtest::ReadFile(cmd.settings_file);
    EXPECT_NE(text.find("COLLECT_HBA~1\nCOLLECT_LPAR~0\nCOLLECT_FILESYS~1\nCOLLECT_PROCESSOR~1\n"), std::string::npos);
}

TEST_F(CollectorSettings, ValuesAreTheRestOfTheLineLessItsLineEnd) {
    // The four lines end in four ways: blanks with CR LF, a plain LF, CR LF, and nothing at all.
    // None of these endings may become part of a value.
    ASSERT_EQ(ReadFile("USER~ nobody \t\r\nFOO_INSTALL_DIR~/a\nLOG_DIR~/logs/x\r\nFILESYS_EXCLUDE~nfs"), 1);
    EXPECT_STREQ(cmd.user, "nobody");
    EXPECT_STREQ(cmd.install_dir, "/a");   // found anywhere in the line
    // An INSTALL_DIR line counts as naming the root, just like an option would, so the flag is set
    // too.
    EXPECT_EQ(cmd.root_given, 1);
    EXPECT_STREQ(cmd.log_dir, "/logs/x");
    EXPECT_STREQ(cmd.filesys_exclude, "nfs");   // a last line without a line end keeps its text
}

TEST_F(CollectorSettings, ValuesGetTheOptionsChecks) {
    // Four of the five values are refused: a write rate of 0, a scan rate of 50 (the minimum is
    // 100), a peak rate of 60001 (the maximum is 60000) and a path with backquotes. Each field
    // keeps its earlier value, and reading goes on, so RETAIN on the last line still counts and
    // the answer is 1.
    ASSERT_EQ(ReadFile("WRITE_RATE~0\nSCAN_RATE~50\nPEAK_RATE~60001\nDATA_DIR~`reboot`\nRETAIN~7\n"), 1);
    EXPECT_EQ(cmd.write_rate, 120);
    EXPECT_EQ(cmd.scan_rate, 2000);
    EXPECT_EQ(cmd.peak_rate, 0);
    EXPECT_EQ(std::string(cmd.data_dir), root.path() + "/data");
    // The refused path must not be marked as given either, or later steps would take the default
    // for a chosen directory.
    EXPECT_EQ(cmd.data_dir_given, 0);
    EXPECT_EQ(cmd.retain, 7);
    EXPECT_NE(err.find("WRITE_RATE~0"), std::string::npos);
    EXPECT_NE(err.find("backquote"), std::string::npos);
}

// A class without a line in the file is collected as by default: the
// file's lines change the default selection. Flags after the command line,
// in the order cpu, disk, process, memory, network, filesys, nic, hba, lpar,
// processor, sysstat.
TEST_F(CollectorSettings, ClassesWithoutALineTakeTheDefaultSelection) {
    // In the third row COLLECT_CPU~0 switches collect_all off: cpu goes, hba comes, the classes
    // without a line stay on, and sysstat drops out. In the fourth row process and nic are not
    // among the keys that decide collect_all, so it stays 1 and the command-line step switches
    // both on again.
    struct Case {
        const char *file;
        int collect_all;
        std::vector<int> flags;
    };
    const Case cases[] = {
        {"VERBOSE~1\n", 1, {1, 1, 1, 1, 1, 1, 1, 0, 0, 1, 1}},
        {"# no classes named\nRETAIN~5\n", 1, {1, 1, 1, 1, 1, 1, 1, 0, 0, 1, 1}},
        {"COLLECT_CPU~0\nCOLLECT_HBA~1\n", 0, {0, 1, 1, 1, 1, 1, 1, 1, 0, 1, 0}},
        {"COLLECT_PROCESS~0\nCOLLECT_NIC~0\n", 1, {1, 1, 1, 1, 1, 1, 1, 0, 0, 1, 1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        // Each row must start from the defaults, or the flags of the row before would carry over.
        SetUp();
        ASSERT_EQ(ReadFile(c.file), 1);
        EXPECT_EQ(cmd.collect_all, c.collect_all);
        // A command line without -collect leaves the choice to the file, yet it must be parsed,
        // because this step turns collect_all into class flags.
        Args none({"-silent"});
        testing::internal::CaptureStdout();
        ASSERT_EQ(dc_parse_command_line(none.argv(), none.argc(), &cmd), 1);
        Captured(true);
        const std::vector<int> flags = {cmd.cpu, cmd.disk, cmd.process, cmd.memory,    cmd.network, cmd.filesys,
                                        cmd.nic, cmd.hba,  cmd.lpar,    cmd.processor, cmd.sysstat};
        EXPECT_EQ(flags, c.flags);
    }
    // Without a file nothing is read and the default selection stands.
    SetUp();
    // The last row left a file behind, so it has to be removed to reach the answer 0 for a missing
    // file.
    std::filesystem::remove(cmd.settings_file);
    EXPECT_EQ(dc_parse_startup_file(&cmd), 0);
    EXPECT_EQ(cmd.collect_all, 1);
}

// The rates and retention the central server changes are written into their
// own lines only: comments, other keys, line ends and the lack of a last line
// end stay byte for byte; a key without a line gets one at the end; the line
// a reader takes (the last of its key) is the one changed.
TEST_F(CollectorSettings, AnUpdateChangesOnlyTheLinesOfItsKeys) {
    // In the first row only RETAIN changes: WRITE_RATE stays 120 although the struct holds 300,
    // and the CR LF survives. In the second the last RETAIN line is changed, not the first; it had
    // no line end and gets one, because WRITE_RATE~300 is added after it.
    struct Case {
        const char *before;
        std::vector<const char *> keys;
        const char *after;
    };
    const Case cases[] = {
        {"# collector of db1\r\nRETAIN~30\r\nWRITE_RATE~120\r\n  # keep\n", {"RETAIN~"},
         "# collector of db1\r\nRETAIN~7\r\nWRITE_RATE~120\r\n  # keep\n"},
        {"RETAIN~30\nVERBOSE~1\nRETAIN~40", {"RETAIN~", "WRITE_RATE~"},
         "RETAIN~30\nVERBOSE~1\nRETAIN~7\nWRITE_RATE~300\n"},
        {"COLLECT_CPU~1\nPEAK_RATE~0\n", {"PEAK_RATE~", "RETAIN~"}, "COLLECT_CPU~1\nPEAK_RATE~1000\nRETAIN~7\n"},
        {"", {"RETAIN~"}, "RETAIN~7\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.before);
        SetUp();
        vtest::WriteFile(cmd.settings_file, c.before);
        // The same three values serve all rows; the list of keys alone decides which of them reach
        // the file.
        cmd.retain = 7;
        cmd.write_rate = 300;
        cmd.peak_rate = 1000;
        ASSERT_EQ(dc_update_settings_file(&cmd, c.keys), 1);
        EXPECT_EQ(vtest::ReadFile(cmd.settings_file), c.after);
    }
    // A key it does not update is refused and the file left alone.
    const std::vector<const char *> user = {"USER~"};
    testing::internal::CaptureStderr();
    EXPECT_EQ(dc_update_settings_file(&cmd, user), 0);
    EXPECT_NE(Captured(false).find("USER~"), std::string::npos);
    // This is the file the last row left behind, so a change to the rows above changes the text
    // expected here.
    EXPECT_EQ(vtest::ReadFile(cmd.settings_file), "RETAIN~7\n");
    // Without a file the whole file is written.
    std::filesystem::remove(cmd.settings_file);
    const std::vector<const char *> retain = {"RETAIN~"};
    ASSERT_EQ(dc_update_settings_file(&cmd, retain), 1);
    // Without a file the list of keys no longer limits what is written: SCAN_RATE appears although
    // just RETAIN was asked for. An empty file, as in the last row above, still counts as a file
    // and gets one line.
    EXPECT_NE(vtest::ReadFile(cmd.settings_file).find("WRITE_RATE~300\nPEAK_RATE~1000\nSCAN_RATE~2000\nRETAIN~7\n"),
              std::string::npos);
}

TEST_F(CollectorSettings, CollectAllFollowsTheSixClassKeys) {
    // Six keys at 1 bring collect_all back to 1, whatever their order: net, cpu, processor,
    // memory, filesys and disk. HBA~1 and PROCESS~0 are there to differ from the default
    // selection.
    ASSERT_EQ(ReadFile("COLLECT_NET~1\nCOLLECT_CPU~1\nCOLLECT_PROCESSOR~1\nCOLLECT_MEMORY~1\nCOLLECT_FILESYS~1\n"
                       "COLLECT_DISK~1\nCOLLECT_HBA~1\nCOLLECT_PROCESS~0\n"),
              1);
    EXPECT_EQ(cmd.collect_all, 1);
    Args none({"-silent"});
    testing::internal::CaptureStdout();
    ASSERT_EQ(dc_parse_command_line(none.argv(), none.argc(), &cmd), 1);
    Captured(true);
    // With collect_all set, the command-line step applies the default selection over both odd
    // lines: hba goes off and process on.
    EXPECT_EQ(cmd.hba, 0);
    EXPECT_EQ(cmd.process, 1);
    SetUp();
    EXPECT_EQ(ReadFile("NOTHING HERE\n"), 0);
}

TEST_F(CollectorSettings, RootFromTheCommandLineWinsOverTheSettingsFile) {
    InstallRoot other;
    vtest::WriteFile(other.at("settings/tezo_" + ctest_support::HostName() + ".config"), "INSTALL_DIR~/y\n");
    Args args({"-silent", "-rootdir", other.path()});
    // The three calls follow a fixed order. This one finds the root first, so that the settings
    // file is looked for under it; the file then replaces the root with /y; the full parse finally
    // puts the option's root back and derives the data path from it.
    ASSERT_EQ(dc_parse_cmdline_for_rootdir(args.argv(), args.argc(), &cmd), 1);
    ASSERT_EQ(dc_parse_startup_file(&cmd), 1);
    EXPECT_STREQ(cmd.install_dir, "/y");
    testing::internal::CaptureStdout();
    ASSERT_EQ(dc_parse_command_line(args.argv(), args.argc(), &cmd), 1);
    Captured(true);
    EXPECT_EQ(std::string(cmd.install_dir), other.path());
    EXPECT_EQ(std::string(cmd.data_dir), other.path() + "/data");
}

TEST_F(CollectorSettings, UpdatePathsFollowsSoftLinks) {
    InstallRoot fresh;
    vtest::TempDir elsewhere;
    // The empty data folder has to go first, since a link cannot be created over an existing name.
    std::filesystem::remove(fresh.at("data"));
    std::filesystem::create_directory_symlink(elsewhere.path(), fresh.at("data"));
    // The copy shows that an update to a missing root fails before it changes any field; it also
    // holds the old lock path for the last check.
    const dc_cmdline before = cmd;
    EXPECT_EQ(dc_update_paths(&cmd, "/no/such/root"), 0);
    EXPECT_EQ(std::memcmp(&before, &cmd, sizeof cmd), 0);
    ASSERT_EQ(dc_update_paths(&cmd, fresh.path().c_str()), 1);
    // The temporary folder's own path may run through a link, so the expected value is made
    // canonical too.
    EXPECT_EQ(std::string(cmd.data_dir), std::filesystem::canonical(elsewhere.path()).string());
    EXPECT_EQ(std::string(cmd.log_dir), fresh.path() + "/logs");
    EXPECT_STREQ(cmd.lockfile, before.lockfile);   // not moved
}

TEST(SoftLinks, ResolveAnswers) {
    vtest::TempDir dir;
    // Covers the three answers: 0 for a plain directory, 1 for a link that was resolved, and -1
    // for a link without a target or a missing path.
    const std::string target = dir.file("target"), link = dir.file("link"), dangling = dir.file("dangling");
    std::filesystem::create_directory(target);
    std::filesystem::create_directory_symlink(target, link);
    std::filesystem::create_directory_symlink(dir.file("gone"), dangling);
    char out[DC_PATH_SIZE];
    EXPECT_EQ(dc_resolve_softlink(target.c_str(), out, 0), 0);
    EXPECT_EQ(std::string(out), target);
    EXPECT_EQ(dc_resolve_softlink(link.c_str(), out, 0), 1);
    EXPECT_EQ(std::string(out), std::filesystem::canonical(target).string());
    EXPECT_EQ(dc_resolve_softlink(dangling.c_str(), out, 0), -1);
    // Even with -1 the buffer is filled: it holds the path of the link as it was passed in.
    EXPECT_EQ(std::string(out), dangling);
    EXPECT_EQ(dc_resolve_softlink(dir.file("none").c_str(), out, 0), -1);
    testing::internal::CaptureStdout();
    // A last argument of 1 prints the mapping; for a plain directory both sides show the same
    // path.
    nevu_resolve_softlink(target.c_str(), out, 1);
    EXPECT_EQ(Captured(true), target + " ->    " + target + " \n");
}

// ---- Agent ---------------------------------------------------------------------

class AgentSettings : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(nevu_init_command_line(&cmd), 1);
        ASSERT_EQ(nevu_update_paths(&cmd, root.path().c_str()), 1);
        // The settings path is set by hand after the update, which keeps the file inside the
        // temporary root under a name free of the host's.
        daemon_format(cmd.settings_file, sizeof cmd.settings_file, "%s/settings/nevu_x.config", root.path().c_str());
    }
    // Works like the collector's helper: the text replaces the file, while the fields of cmd keep
    // what earlier calls have set.
    int ReadFile(const std::string &text) {
        vtest::WriteFile(cmd.settings_file, text);
        testing::internal::CaptureStderr();
        const int r = nevu_parse_startup_file(&cmd);
        err = testing::internal::GetCapturedStderr();
        return r;
    }
    InstallRoot root;
    nevu_cmdline cmd{};
    std::string err;
};

TEST_F(AgentSettings, WrittenAndReadBack) {
    daemon_copy(cmd.nevuserver, sizeof cmd.nevuserver, "10.0.0.1");
    // The address alone is not enough: the writer leaves the NEVUSERVER line out unless this flag
    // is set.
    cmd.nevuserver_given = 1;
    cmd.mwa_source = 1;
    testing::internal::CaptureStdout();
    ASSERT_EQ(nevu_write_settings_file(&cmd), 1);
    EXPECT_EQ(Captured(true), "Writing config file " + std::string(cmd.settings_file) + " \n");
    EXPECT_EQ(vtest::ReadFile(cmd.settings_file),
              "PRIORITY~0\nVERBOSE~0\nUSER~root\nNEVUAGENT_PORT~1661\nNEVUSERVER~10.0.0.1\n"
              "KEEP_PERF~0\nAPP_DATA_DIR~\nCOMPRESSION_COMMAND~\nDATA_SOURCE~Measureware\nCHECK_GROWTH~1\n"
              "GROWTH_INTERVAL~900\n");
    nevu_cmdline back{};
    nevu_init_command_line(&back);
    // Both structs have the same field size, so the whole path buffer can be copied, terminator
    // included.
    std::memcpy(back.settings_file, cmd.settings_file, sizeof back.settings_file);
    ASSERT_EQ(nevu_parse_startup_file(&back), 1);
    EXPECT_STREQ(back.nevuserver, "10.0.0.1");
    EXPECT_EQ(back.mwa_source, 1);

    // Read back, the server stays in the file; never set, the built-in
    // "0.0.0.0" is not written (it would read as admitting every peer).
    testing::internal::CaptureStdout();
    ASSERT_EQ(nevu_write_settings_file(&back), 1);
    Captured(true);
    EXPECT_NE(vtest::ReadFile(cmd.settings_file).find("NEVUSERVER~10.0.0.1\n"), std::string::npos);
    nevu_cmdline fresh{};
    nevu_init_command_line(&fresh);
    // The third struct writes to the same file, so the absence of NEVUSERVER below also proves
    // that the earlier content was replaced.
    std::memcpy(fresh.settings_file, cmd.settings_file, sizeof fresh.settings_file);
    testing::internal::CaptureStdout();
    ASSERT_EQ(nevu_write_settings_file(&fresh), 1);
    Captured(true);
    EXPECT_EQ(vtest::ReadFile(cmd.settings_file).find("NEVUSERVER~"), std::string::npos);
    EXPECT_EQ(vtest::ReadFile(cmd.settings_file).find("SETTINGS_SERVER~"), std::string::npos);
    // A settings server written by an administrator stays.
    daemon_copy(fresh.settings_server, sizeof fresh.settings_server, "10.0.0.9");
    // The settings server follows the same rule as the server above: its line depends on the flag.
    fresh.settings_server_given = 1;
    testing::internal::CaptureStdout();
    ASSERT_EQ(nevu_write_settings_file(&fresh), 1);
    Captured(true);
    EXPECT_NE(vtest::ReadFile(cmd.settings_file).find("SETTINGS_SERVER~10.0.0.9\n"), std::string::npos);
}

TEST_F(AgentSettings, KeysAndTheirRules) {
    vtest::TempDir data;
    // GROWTH_INTERVAL~30 and port 70000 are out of range and leave 900 and 1661 in place. The
    // APP_DATA_DIR value contains "DATA_DIR~", which must not be read as a key of its own.
    ASSERT_EQ(ReadFile("CHECK_GROWTH~0\nGROWTH_INTERVAL~30\nAPP_DATA_DIR~/app/DATA_DIR~x\nLOG_DIR~/no/such/dir\n"
                       "DATA_DIR~" + data.path() + "\nNEVUAGENT_PORT~70000\n"),
              1);
    EXPECT_EQ(cmd.check_growth, 0);
    EXPECT_EQ(cmd.growth_interval, 900);
    EXPECT_STREQ(cmd.appdata_dir, "/app/DATA_DIR~x");   // not a DATA_DIR line
    // The directory exists, unlike the one on the LOG_DIR line, so it is taken and marked as
    // given.
    EXPECT_EQ(std::string(cmd.data_dir), data.path());
    EXPECT_EQ(cmd.data_dir_given, 1);
    EXPECT_EQ(cmd.log_dir_given, 0);                    // a missing directory is not taken
    EXPECT_EQ(cmd.port, 1661);
    EXPECT_NE(err.find("NEVUAGENT_PORT~70000"), std::string::npos);
}

TEST_F(AgentSettings, LimitsAreTakenWithinTheirRangeAndWrittenWhenSet) {
    // All three values are too small, so the built-in limits stay; the second read then changes
    // the same struct with values that fit.
    ASSERT_EQ(ReadFile("MAX_REQUESTS~0\nREQUEST_TIMEOUT~0\nLOG_LIMIT~8\n"), 1);
    EXPECT_EQ(cmd.max_requests, NEVU_MAX_REQUESTS);
    EXPECT_EQ(cmd.request_timeout, DAEMON_REQUEST_SECONDS);
    EXPECT_EQ(cmd.log_limit_kb, DAEMON_LOG_LIMIT_KB);
    for (const char *key : {"MAX_REQUESTS~0", "REQUEST_TIMEOUT~0", "LOG_LIMIT~8"})
        EXPECT_NE(err.find(key), std::string::npos) << key << " refused and said";
    ASSERT_EQ(ReadFile("MAX_REQUESTS~8\nREQUEST_TIMEOUT~5\nLOG_LIMIT~64\n"), 1);
    EXPECT_EQ(cmd.max_requests, 8);
    EXPECT_EQ(cmd.request_timeout, 5);
    EXPECT_EQ(cmd.log_limit_kb, 64);
    testing::internal::CaptureStdout();
    ASSERT_EQ(nevu_write_settings_file(&cmd), 1);
    Captured(true);
    // The three lines appear once the limits are set; the file with defaults in WrittenAndReadBack
    // has none of them.
    EXPECT_NE(vtest::ReadFile(cmd.settings_file).find("\nREQUEST_TIMEOUT~5\nLOG_LIMIT~64\nMAX_REQUESTS~8\n"),
              std::string::npos);
}

TEST_F(AgentSettings, KeepPerfFromTheEnvironmentOnlyWithKeys) {
    vtest::ScopedEnv keep("NEVU_KEEP_PERF", "1");
    // A file without a known key answers 0, and the variable is then ignored although it is set.
    // One valid key is enough for it to count.
    EXPECT_EQ(ReadFile("nothing\n"), 0);
    EXPECT_EQ(cmd.keep_perf, 0);
    EXPECT_EQ(ReadFile("VERBOSE~1\n"), 1);
    EXPECT_EQ(cmd.keep_perf, 1);
}

// ---- Real-time agent -----------------------------------------------------------

class RtaSettings : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(rta_init_command_line(&cmd), 1);
        // The path step moves the settings file as well, so it needs no setting by hand as the
        // agent's does.
        ASSERT_EQ(rta_adjust_path_settings(&cmd, root.path().c_str()), 1);
    }
    int ReadFile(const std::string &text) {
        vtest::WriteFile(cmd.settings_file, text);
        // Stdout is captured too, because this parser reports a wrong ALERTS value there and not
        // on stderr.
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const int r = rta_parse_startup_file(&cmd);
        out = testing::internal::GetCapturedStdout();
        err = testing::internal::GetCapturedStderr();
        return r;
    }
    InstallRoot root;
    rta_cmdline cmd{};
    std::string out, err;
};

TEST_F(RtaSettings, WrittenAndReadBack) {
    cmd.processes = 1;
    cmd.scan_rate = 5;
    testing::internal::CaptureStdout();
    ASSERT_EQ(rta_write_settings_file(&cmd), 1);
    Captured(true);
    EXPECT_EQ(vtest::ReadFile(cmd.settings_file),
              "PRIORITY~-5\nVERBOSE~0\nUSER~root\nRTA_PORT~2101\nSCAN_RATE~5\nALERTS~1\nPROCESSES~1\n");
    rta_cmdline back{};
    rta_init_command_line(&back);
    rta_adjust_path_settings(&back, root.path().c_str());
    ASSERT_EQ(rta_parse_startup_file(&back), 1);
    EXPECT_EQ(back.processes + back.process, 2);   // PROCESSES~ turns on the class too
    EXPECT_EQ(back.scan_rate, 5);
    // A PRIORITY line marks the value as given even when it equals the default of -5.
    EXPECT_EQ(back.priority_given, 1);
}

TEST_F(RtaSettings, AlertsAndInstallDir) {
    // Both paths are copied first, because an INSTALL_DIR line here changes install_dir alone and
    // does not derive the others again.
    const std::string lock = cmd.lockfile, data = cmd.data_dir;
    ASSERT_EQ(ReadFile("ALERTS~2\nINSTALL_DIR~/elsewhere\nRTA_PORT~0\nSCAN_RATE~0\n"), 1);
    EXPECT_EQ(cmd.alerts, 1);
    EXPECT_EQ(out, "ALERTS setting must be either 1 or 0 \n");
    EXPECT_STREQ(cmd.install_dir, "/elsewhere");
    EXPECT_EQ(std::string(cmd.lockfile), lock);   // paths stay
    EXPECT_EQ(std::string(cmd.data_dir), data);
    // Port 0 and scan rate 0 are refused without stopping the read, so the defaults 2101 and 2
    // remain.
    EXPECT_EQ(cmd.port, 2101);
    EXPECT_EQ(cmd.scan_rate, 2);
}

TEST_F(RtaSettings, LimitsAreTakenWithinTheirRangeAndWrittenWhenSet) {
    // 0 and 8 are below the allowed range, so both limits keep their built-in values until the
    // next read brings 5 and 64.
    ASSERT_EQ(ReadFile("REQUEST_TIMEOUT~0\nLOG_LIMIT~8\n"), 1);
    EXPECT_EQ(cmd.request_timeout, DAEMON_REQUEST_SECONDS);
    EXPECT_EQ(cmd.log_limit_kb, DAEMON_LOG_LIMIT_KB);
    ASSERT_EQ(ReadFile("REQUEST_TIMEOUT~5\nLOG_LIMIT~64\n"), 1);
    EXPECT_EQ(cmd.request_timeout, 5);
    EXPECT_EQ(cmd.log_limit_kb, 64);
    testing::internal::CaptureStdout();
    ASSERT_EQ(rta_write_settings_file(&cmd), 1);
    Captured(true);
    EXPECT_NE(vtest::ReadFile(cmd.settings_file).find("\nREQUEST_TIMEOUT~5\nLOG_LIMIT~64\n"), std::string::npos);
}

TEST_F(RtaSettings, UpdateMovesDataAndLogs) {
    InstallRoot fresh;
    // The new root holds the folders already; a root that does not exist is answered with 0, as
    // the last check shows.
    ASSERT_EQ(rta_update_paths(&cmd, fresh.path().c_str()), 1);
    EXPECT_EQ(std::string(cmd.data_dir), fresh.path() + "/data");
    EXPECT_EQ(std::string(cmd.log_dir), fresh.path() + "/logs");
    EXPECT_EQ(rta_update_paths(&cmd, "/no/such/root"), 0);
}

}  // namespace
