/*
 * Checks the lock files that the collector, the agent and the real-time agent write: their text,
 * their permission bits, and the codes that readers and writers answer for missing, empty or stale
 * files. The round-trip tests initialise a command-line struct, move its paths under a temporary
 * install root, write the lock file and read it back into a record. Initialisation has to come
 * first, because the path step replaces values it has set. The last test uses no lock file and
 * covers the free-space text and query.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "control_fixture.h"
#include "daemon_rules.h"
#include "instance_status.h"
#include "nevu_start.h"
#include "rta_start.h"
#include "sol_platform.h"
#include "zkdu_start.h"

using ctest_support::InstallRoot;

namespace {

// The lock writers look for a running instance by name among the
// processes; an empty process table keeps these tests to the files.
class LockFiles : public testing::Test {
  protected:
    // The proc folder must exist before the platform layer is pointed at its parent, so that a
    // process lookup finds an empty table and not the machine's own.
    void SetUp() override {
        std::filesystem::create_directories(procs.path() + "/proc");
        SolSetRoot(procs.path().c_str());
    }
    // The root is shared by the whole test binary, so it is put back here; later tests would
    // otherwise look for processes under this test's folder.
    void TearDown() override { SolSetRoot(""); }
    vtest::TempDir procs;
    InstallRoot root;
};

// The mask drops the file type bits, so a regular file of mode 0100644 gives "644". If stat fails,
// the zeroed struct gives "0", which fails the comparison.
std::string FileMode(const std::string &path) {
    struct stat info {};
    stat(path.c_str(), &info);
    char text[8];
    std::snprintf(text, sizeof text, "%o", info.st_mode & 0777);
    return text;
}

TEST_F(LockFiles, CollectorRoundTrip) {
    dc_cmdline cmd{};
    ASSERT_EQ(dc_init_command_line(&cmd), 1);
    dc_adjust_path_settings(&cmd, root.path().c_str());
    // The rates differ from the defaults of 120 and 0, so a reader that merely returned defaults
    // would be noticed.
    cmd.write_rate = 125;
    cmd.peak_rate = 500;
    cmd.hba = 1;
    daemon_copy(cmd.datafile, sizeof cmd.datafile, (root.path() + "/data/wqhsx_h_2012Feb23.zkd-1").c_str());
    // The text is read as local time and printed as local time, so the expected line does not
    // depend on the machine's zone.
    const time_t start = get_timet("23-Feb-2012:10:05");
    ASSERT_EQ(dc_write_lockfile(&cmd, start), 1);
    EXPECT_EQ(FileMode(cmd.lockfile), "644");
    const std::string text = vtest::ReadFile(cmd.lockfile);
    // Adding 1 keeps the line end, so the comparison also proves that nothing follows the last
    // field. Without any line end, npos + 1 wraps to 0 and the empty result fails.
    const std::string first = text.substr(0, text.find('\n') + 1);
    EXPECT_EQ(first, std::to_string(getpid()) + "@Thu Feb 23 10:05:00 2012@Not specified@" + root.path() +
                         "/data@200000@12\n");
    EXPECT_NE(text.find("\nSTART~Thu Feb 23 10:05:00 2012\nEND~Not specified\n"), std::string::npos);
    EXPECT_NE(text.find("\nIMAGE_BITS~64\nCURRENT_DATA_FILE~"), std::string::npos);

    dc_lock_record rec{};
    ASSERT_EQ(dc_read_lockfile(cmd.lockfile, &rec), 1);
    EXPECT_EQ(rec.PID, getpid());
    EXPECT_STREQ(rec.VERSION, "V10.0-001:Feb 23 2012");
    EXPECT_EQ(rec.SCAN_RATE, 2000);
    EXPECT_EQ(rec.WRITE_RATE, 125);
    EXPECT_EQ(rec.PEAK_RATE, 500);
    EXPECT_EQ(rec.COLLECT_HBA, 1);
    EXPECT_EQ(rec.IMAGE_BITS, 64);
    EXPECT_STREQ(rec.FILESYS_EXCLUDE, "tmpfs,devfs,mntfs,lofs,ctfs,fd,proc,objfs");
    EXPECT_STREQ(rec.CURRENT_DATA_FILE, cmd.datafile);
    EXPECT_EQ(dc_update_lockfile(cmd.lockfile), 1);
}

TEST_F(LockFiles, CurrentDataFileIsRewrittenWhole) {
    dc_cmdline cmd{};
    dc_init_command_line(&cmd);
    dc_adjust_path_settings(&cmd, root.path().c_str());
    daemon_copy(cmd.datafile, sizeof cmd.datafile, "/d/wqhsx_h_2012Feb23.zkd-10");
    ASSERT_EQ(dc_write_lockfile(&cmd, time(nullptr)), 1);
    const std::string before = vtest::ReadFile(cmd.lockfile);
    // The names are 26, 4 and 39 characters long after a first one of 27, so the line both shrinks
    // and grows. Writing "-1" over "-10" in place would leave old bytes behind.
    for (const char *name : {"/d/wqhsx_h_2012Feb23.zkd-1", "/d/x", "/d/a_much_longer_name_than_before.zkd-2"}) {
        ASSERT_EQ(dc_update_lckfile_with_name(cmd.lockfile, name), 1);
        const std::string text = vtest::ReadFile(cmd.lockfile);
        // 20 is the 18 characters of "CURRENT_DATA_FILE~" plus the line end before it and the one
        // after the name. For "/d/x" the last 24 characters are compared, which proves the file
        // ends there.
        EXPECT_EQ(text.substr(text.size() - std::strlen(name) - 20), std::string("\nCURRENT_DATA_FILE~") + name + "\n");
        EXPECT_EQ(text.substr(0, text.find("CURRENT_DATA_FILE~")), before.substr(0, before.find("CURRENT_DATA_FILE~")));
        char out[DC_PATH_SIZE] = {};
        ASSERT_EQ(dc_get_filename_from_lockfile(cmd.lockfile, out), 1);
        EXPECT_STREQ(out, name);
    }
    EXPECT_EQ(FileMode(cmd.lockfile), "644");
    // An update does not create a missing lock file; it answers 0, as the name reader does below.
    EXPECT_EQ(dc_update_lckfile_with_name(root.at("tmp/none.lock").c_str(), "x"), 0);
    char out[DC_PATH_SIZE] = {};
    EXPECT_EQ(dc_get_filename_from_lockfile(root.at("tmp/none.lock").c_str(), out), 0);
}

TEST_F(LockFiles, AgentRoundTrip) {
    nevu_cmdline cmd{};
    ASSERT_EQ(nevu_init_command_line(&cmd), 1);
    nevu_update_paths(&cmd, root.path().c_str());
    // The lock path is set by hand after the path update, so the test decides where the file
    // lands.
    daemon_format(cmd.nevu_lockfile, sizeof cmd.nevu_lockfile, "%s/tmp/h_nevu.lock", root.path().c_str());
    daemon_copy(cmd.settings_server, sizeof cmd.settings_server, "10.1.1.1");
    ASSERT_EQ(nevu_write_lockfile(&cmd), 1);
    EXPECT_EQ(FileMode(cmd.nevu_lockfile), "644");
    const std::string text = vtest::ReadFile(cmd.nevu_lockfile);
    // rfind with position 0 can match only at the start, so this is a "begins with" test.
    EXPECT_EQ(text.rfind("PID~" + std::to_string(getpid()) + "\nSTARTED~", 0), 0u);
    EXPECT_NE(text.find("\nDATA_SOURCE~Tezo Ruzidoz\nUSER~root\n"), std::string::npos);
    nevu_lock_record rec{};
    ASSERT_EQ(nevu_read_lockfile(cmd.nevu_lockfile, &rec), 1);
    EXPECT_EQ(rec.PID, getpid());
    EXPECT_EQ(rec.NEVUAGENT_PORT, 1661);
    EXPECT_STREQ(rec.SETTINGS_SERVER, "10.1.1.1");
    EXPECT_STREQ(rec.DATA_SOURCE, "Tezo Ruzidoz");
    EXPECT_STREQ(rec.USER, "root");
    EXPECT_EQ(std::string(rec.DATA_DIR), std::string(cmd.data_dir));
    EXPECT_EQ(std::string(rec.APP_DATA_DIR), "");

    // Its own lock file, left by a process that is gone: deleted, nothing new.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    // The file names this test's own PID, but the process table is empty, so the writer takes it
    // as stale. It answers 0 after the deletion, and a caller needs another call to get a lock
    // file.
    EXPECT_EQ(nevu_write_lockfile(&cmd), 0);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              std::string("NEVU-I-DELLOCK: Found old lockfile, deleting...\nNEVU-I-DELLOCK: rm  ") +
                  cmd.nevu_lockfile + "\n");
    EXPECT_FALSE(vtest::FileExists(cmd.nevu_lockfile));
}

TEST_F(LockFiles, RealTimeAgentRoundTripAndStaleFile) {
    rta_cmdline cmd{};
    ASSERT_EQ(rta_init_command_line(&cmd), 1);
    rta_adjust_path_settings(&cmd, root.path().c_str());
    cmd.processes = 1;
    ASSERT_EQ(rta_write_lockfile(&cmd), 1);
    const std::string text = vtest::ReadFile(cmd.lockfile);
    EXPECT_EQ(text.rfind(std::to_string(getpid()) + "@-1@2101@", 0), 0u);
    rta_lock_record rec{};
    ASSERT_EQ(rta_read_lockfile(cmd.lockfile, &rec), 1);
    EXPECT_EQ(rec.PID, getpid());
    EXPECT_EQ(rec.RTA_PORT, 2101);
    EXPECT_EQ(rec.PROCESSES, 1);
    EXPECT_EQ(rec.ALERTS, 1);
    EXPECT_EQ(rec.SCAN_RATE, 2);

    // A stale file is deleted and a new one made.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    // Unlike the agent's writer, this one deletes the stale file and writes its successor in the
    // same call, hence 1.
    EXPECT_EQ(rta_write_lockfile(&cmd), 1);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), " Found old lockfile, deleting...\n");
    EXPECT_TRUE(vtest::FileExists(cmd.lockfile));

    vtest::WriteFile(cmd.lockfile, "PID~7\nALERTS~5\nUSER~ nobody \n");
    rta_lock_record odd{};
    ASSERT_EQ(rta_read_lockfile(cmd.lockfile, &odd), 1);
    // An ALERTS value other than 0 or 1 reads as 0 here, while the settings file reader keeps its
    // default of 1.
    EXPECT_EQ(odd.ALERTS, 0);
    EXPECT_STREQ(odd.USER, "nobody");
}

// The three readers share their codes: -1 for a missing file, 0 for a file without a known key,
// which is also deleted, and 1 for a record that was read.
TEST_F(LockFiles, ReadersAnswerByCode) {
    const std::string path = root.at("tmp/x.lock");
    dc_lock_record dc{};
    nevu_lock_record nevu{};
    rta_lock_record rta{};
    EXPECT_EQ(dc_read_lockfile(path.c_str(), &dc), -1);
    EXPECT_EQ(nevu_read_lockfile(path.c_str(), &nevu), -1);
    EXPECT_EQ(rta_read_lockfile(path.c_str(), &rta), -1);
    // Each lambda has a type of its own; the unary plus turns them into plain function pointers,
    // so that one list can hold all three.
    for (int (*reader)(const char *) : {+[](const char *p) {
                                            dc_lock_record r{};
                                            return dc_read_lockfile(p, &r);
                                        },
                                        +[](const char *p) {
                                            nevu_lock_record r{};
                                            return nevu_read_lockfile(p, &r);
                                        },
                                        +[](const char *p) {
                                            rta_lock_record r{};
                                            return rta_read_lockfile(p, &r);
                                        }}) {
        vtest::WriteFile(path, "");   // no key: answered 0 and deleted
        EXPECT_EQ(reader(path.c_str()), 0);
        EXPECT_FALSE(vtest::FileExists(path));
        // A first line with @ fields is not enough; without a KEY~ line the file counts as
        // unusable.
        vtest::WriteFile(path, "1234@a@b@c@1@2\nno keys here\n");
        EXPECT_EQ(reader(path.c_str()), 0);
        EXPECT_FALSE(vtest::FileExists(path));
    }
    EXPECT_EQ(dc_update_lockfile(path.c_str()), 0);
    vtest::WriteFile(path, "x");
    EXPECT_EQ(dc_delete_existing_lockfile(path.c_str(), 0), 1);
    EXPECT_FALSE(vtest::FileExists(path));
}

TEST(FreeSpace, UnitsAndDecimals) {
    // Amounts are divided by 1024, but the unit changes by 1000: 999 stays in Kb, while 1000 /
    // 1024 gives 0.977 Mb. 1536000 / 1024 / 1024 gives 1.465 Gb. 2147483648 is one more than a
    // 32-bit int can hold, so the row with kb_only set shows that such a size is still printed
    // whole.
    struct Case {
        float kb;
        int kb_only;
        const char *amount;
    } cases[] = {
        {999, 0, "    999 Kb"},          {1000, 0, "  0.977 Mb"},       {1536000, 0, "  1.465 Gb"},
        {2147483648.0f, 0, "2048.000 Gb"}, {2147483648.0f, 1, "2147483648 Kb"}, {0, 0, "      0 Kb"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(daemon_free_space_text(c.kb, 12.5f, c.kb_only, false),
                  std::string("Free space on filesystem of\t:\t") + c.amount + " ( 12.50% free).\ndata-collection\n")
            << c.kb;
    }
    EXPECT_EQ(daemon_free_space_text(999, 1, 0, true).substr(0, 2), "\nF");
    // Both start at -1 so that a call which answers 1 without filling them fails the range checks.
    float kb = -1, percent = -1;
    vtest::TempDir dir;
    EXPECT_EQ(check_free(dir.path().c_str(), &kb, &percent), 1);
    EXPECT_GE(kb, 0);
    EXPECT_GE(percent, 0);
    EXPECT_LE(percent, 100);
    // A failed query sets the size to 0, so a figure from an earlier call cannot be mistaken for
    // the answer.
    EXPECT_EQ(check_free("/no/such/folder", &kb, &percent), 0);
    EXPECT_EQ(kb, 0);
}

}  // namespace
