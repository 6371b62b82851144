/*
 * Checks process lookup by pid and by name, and the status, stop and is-running calls built on top
 * of it, against a made-up process table. Each test starts with stat files written under a
 * temporary root, and SolSetRoot points the lookups there. The daemon tests also write a lock file
 * of KEY~value lines whose PID is looked up in that table, then compare the return value and the
 * printed text character for character. Root, hooks, release and program name outlive a single
 * test: the fixture resets the first two, and a test that changes the others sets them again at
 * its end.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "control_fixture.h"
#include "daemon_rules.h"
#include "findproc.h"
#include "nevu_start.h"
#include "rta_start.h"
#include "sol_platform.h"
#include "zkdu_start.h"

namespace {

// Lies outside the fixture because the log hook is a lambda without captures, which cannot reach a
// member of the test object. SetUp empties it, so the counts and back() checks see only the
// current test's lines.
std::vector<std::string> logged;

// A process table of fixture files; the real machine's processes never
// take part.
class FixtureProcesses : public testing::Test {
  protected:
    // Pids 100, 600 and 700 also serve as daemons of some other install root: tests whose lock
    // file is stale or absent expect them to be ignored. Only the log hook is set here; the two
    // privilege hooks stay null until LogsAndPrivileges supplies them.
    void SetUp() override {
        AddProcess(100, "tezo_ruzidoz");
        AddProcess(200, "tezo_mon");
        AddProcess(300, "a_name_of_twenty_chars");
        AddProcess(600, "nevuagent");
        AddProcess(700, "nevurta");
        SolSetRoot(dir.path().c_str());
        logged.clear();
        FindprocSetHooks({nullptr, nullptr, [](const char *text) { logged.emplace_back(text); }});
    }
    void TearDown() override {
        SolSetRoot("");
        FindprocSetHooks({nullptr, nullptr, nullptr});
    }
    // Cuts the name to 15 characters as the Linux kernel does in /proc/<pid>/stat, so
    // "a_name_of_twenty_chars" is stored as "a_name_of_twent". The state letter follows the
    // bracketed name; "Z" marks a process that has ended but is not reaped. A second call with the
    // same pid replaces its entry, which is how a test lets a running process end.
    void AddProcess(int pid, const std::string &name, const char *state = "S") {
        const std::string proc = dir.path() + "/proc/" + std::to_string(pid);
        std::filesystem::create_directories(proc);
        vtest::WriteFile(proc + "/stat", std::to_string(pid) + " (" + name.substr(0, 15) + ") " + state + " 1 1 1\n");
    }
    vtest::TempDir dir;
};

// findproc is given the full name and allows for the cut: the 22-character name matches pid 300
// through its first 15 characters. The match is not a prefix test, since "tezo_ruzidoz_extra"
// keeps "tezo_ruzidoz_ex" and so differs from "tezo_ruzidoz".
TEST_F(FixtureProcesses, FindprocMatchesTheKeptNameExactly) {
    struct Case {
        const char *name;
        int pid, result;
    } cases[] = {
        {"tezo_ruzidoz", 100, 1},
        {"tezo_mon", 100, 0},                 // the given name must be the program's
        {"tezo_ruzidoz_extra", 100, 0},       // a longer name is not the same program
        {"ruzidoz", 100, 0},
        {"tezo_ruzidoz", 999, 0},             // ended
        {"a_name_of_twenty_chars", 300, 1},   // compared as the system keeps it
    };
    for (const Case &c : cases) EXPECT_EQ(findproc(c.name, c.pid, 0), c.result) << c.name << " " << c.pid;
}

TEST_F(FixtureProcesses, FindByName) {
    // The second argument is a pid to leave out. With 100 left out nothing else bears the name
    // until 101 is added below, whereas findproc_nopid leaves out none and returns 100.
    EXPECT_EQ(find_process_by_name("tezo_ruzidoz", 100, 0), -1);   // never the caller itself
    EXPECT_EQ(findproc_nopid("tezo_ruzidoz", 0), 100);
    AddProcess(101, "tezo_ruzidoz");
    EXPECT_EQ(find_process_by_name("tezo_ruzidoz", 100, 0), 101);
    // Unlike findproc, the search by name does not shorten what it is given, so a caller must pass
    // the 15-character form to find pid 300.
    EXPECT_EQ(find_process_by_name("a_name_of_twenty_chars", 1, 0), -1);   // 16 or more never match
    EXPECT_EQ(find_process_by_name("a_name_of_twent", 1, 1), 300);
    ASSERT_FALSE(logged.empty());
    EXPECT_EQ(logged.back(), "findproc : found  a_name_of_twent:300\n");
}

// An ended process that its parent has not reaped yet still has a /proc
// entry; it is not a running instance.
TEST_F(FixtureProcesses, EndedProcessesAreNotRunning) {
    AddProcess(400, "nevurta_old", "Z");
    AddProcess(401, "nevurta_old");
    EXPECT_EQ(findproc("nevurta_old", 400, 0), 0);
    EXPECT_EQ(findproc("nevurta_old", 401, 0), 1);
    EXPECT_EQ(find_process_by_name("nevurta_old", 1, 0), 401);
    // The same pid turns from running to ended, so the earlier hit on 401 must now become -1.
    AddProcess(401, "nevurta_old", "Z");
    EXPECT_EQ(find_process_by_name("nevurta_old", 1, 0), -1);
}

TEST_F(FixtureProcesses, LogsAndPrivileges) {
    EXPECT_EQ(findproc("tezo_ruzidoz", 100, 1), 1);
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0], "findproc : match tezo_ruzidoz:100  to  tezo_ruzidoz:100\n");
    logged.clear();
    EXPECT_EQ(findproc("tezo_ruzidoz", 999, 1), 0);
    ASSERT_EQ(logged.size(), 1u);
    // rfind with position 0 tests for a prefix; the rest of the message is left unchecked.
    EXPECT_EQ(logged[0].rfind("findproc: failed to open /proc/999/psinfo : ", 0), 0u);

    // Static so that the captureless hooks below can count in them.
    static int raised = 0, lowered = 0;
    // The comma expression counts the call and then returns -1, so every attempt to raise
    // privileges is refused, while lowering succeeds. The log hook is dropped here as well.
    FindprocSetHooks({[] { return ++raised, -1; }, [] { return ++lowered, 0; }, nullptr});
    EXPECT_EQ(findproc("tezo_ruzidoz", 100, 0), 1);
    // A refusal matters only when nothing matched: pid 100 still gives 1, but the 0 that pid 999
    // gave above becomes -1, as the process might merely have been hidden. Both hooks run once per
    // call, so lowering follows even a refused raise.
    EXPECT_EQ(findproc("tezo_ruzidoz", 999, 0), -1);   // no match and privileges refused
    EXPECT_EQ(raised, 2);
    EXPECT_EQ(lowered, 2);
}

// A zone file holding 3 is what sets pid 800 apart; the entries without one are matched as usual.
// Pid 100 is removed before the searches by name, so that 800 is the sole bearer of the name and a
// hit could come only from the other zone.
TEST_F(FixtureProcesses, OtherZonesAreNeverMatched) {
    AddProcess(800, "tezo_ruzidoz");
    vtest::WriteFile(dir.path() + "/proc/800/zone", "3\n");
    EXPECT_EQ(findproc("tezo_ruzidoz", 800, 0), 0);
    std::filesystem::remove_all(dir.path() + "/proc/100");
    EXPECT_EQ(find_process_by_name("tezo_ruzidoz", 1, 0), -1);
    EXPECT_EQ(findproc_nopid("tezo_ruzidoz", 0), -1);
}

// findproc tells "cannot look" (-1) from "not running" (0). The two searches by name return -1 in
// both cases, so their callers cannot tell them apart.
TEST_F(FixtureProcesses, UnreadableProc) {
    SolSetRoot((dir.path() + "/nowhere").c_str());
    EXPECT_EQ(findproc("tezo_ruzidoz", 100, 0), -1);
    ASSERT_FALSE(logged.empty());
    EXPECT_EQ(logged.back().rfind("findproc: Unable to open /proc : ", 0), 0u);
    EXPECT_EQ(find_process_by_name("tezo_ruzidoz", 1, 0), -1);
    EXPECT_EQ(findproc_nopid("tezo_ruzidoz", 0), -1);
}

struct Output {
    int result;
    std::string out, err;
};

// Runs a call that returns int and collects what it prints. Both captures must start before the
// call, and reading each one also ends it, which lets the next Capture begin; googletest allows
// one capture per stream at a time, so calls must not be nested.
template <typename F>
Output Capture(F &&call) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    Output o;
    o.result = call();
    o.out = testing::internal::GetCapturedStdout();
    o.err = testing::internal::GetCapturedStderr();
    return o;
}

// Pid 100 is alive under the right name, so the table is printed from the lock file. Values are
// reshaped on the way: PEAK_RATE 2000 becomes 2 seconds while SCAN_RATE 2000 stays in
// milliseconds, RETAIN 0 reads "Not specified", the data file loses its folder, and the metrics
// recorded as 0 (HBA and LPAR) drop out of the list.
TEST_F(FixtureProcesses, CollectorStatusTable) {
    const std::string lock = dir.file("c.lock");
    vtest::WriteFile(lock,
                     "100@x@y@/d@200000@12\nPID~100\nVERSION~V10.0-001:Feb 23 2012\nSTART~Thu Feb 23 10:05:00 2012\n"
                     "END~Not specified\nDATA_DIR~/no/such/data\nLOG_DIR~/no/such/logs\nSCAN_RATE~2000\n"
                     "WRITE_RATE~120\nPEAK_RATE~2000\nRETAIN~0\nVERBOSE~1\nCOLLECT_CPU~1\nCOLLECT_DISK~1\n"
                     "COLLECT_PROCESS~1\nCOLLECT_MEMORY~1\nCOLLECT_NET~1\nCOLLECT_NIC~1\nCOLLECT_HBA~0\n"
                     "COLLECT_LPAR~0\nCOLLECT_FILESYS~1\nCOLLECT_PROCESSOR~1\nMAP_DISKNAMES~1\n"
                     "FILESYS_EXCLUDE~tmpfs,proc\nPRIORITY~-3\nAPPEND_DATA_FILES~0\nUSER~root\nIMAGE_BITS~64\n"
                     "CURRENT_DATA_FILE~/no/such/data/wqhsx_h_2012Feb23.zkd-1\n");
    const Output o = Capture([&] { return dc_status("/r", lock.c_str(), 1, 1, 0, 0); });
    EXPECT_EQ(o.result, 1);
    EXPECT_EQ(o.err, "");
    EXPECT_EQ(o.out,
              "\ntezo_ruzidoz is running (pid 100) \n\n"
              "DC Image Type\t\t\t:\t64bit\n"
              "Collecting metrics \t\t:\tCPU, Disk, Memory, File System\n"
              "\t\t \t\t:\tProcess, Processor, Network, Nic\n\n"
              "Data collection start time\t:\tThu Feb 23 10:05:00 2012 \n"
              "Data collection end time\t:\tNot specified\n"
              "Data file directory\t\t:\t/no/such/data\n"
              "Log file directory\t\t:\t/no/such/logs\n"
              "Data file\t\t\t:\twqhsx_h_2012Feb23.zkd-1\n"
              "Data retention\t\t\t:\tNot specified\n"
              "Data dump interval\t\t:\t120 seconds.\n"
              "Process scan interval\t\t:\t2000 milliseconds.\n"
              "Peak scan interval\t\t:\t2 seconds.\n"
              "Verbose logging\t\t\t:\tOn\n"
              "Network augment\t\t\t:\tOff\n"
              "Process augment\t\t\t:\tOff\n"
              "Descriptive disknames\t\t:\tOn\n"
              "Filesystem types excluded\t:\ttmpfs,proc\n"
              "Append datafiles\t\t:\tOff\n"
              "Priority\t\t\t:\t-3\n");
}

// An installation sees only its own daemons: without its lock file nothing
// runs, whatever runs under another install root, on every release.
TEST_F(FixtureProcesses, CollectorStatusOfStaleAndMissingLockFiles) {
    const std::string lock = dir.file("c.lock");
    vtest::WriteFile(lock, "PID~555\n");
    // Pid 555 has no process entry, so the lock file is stale. With these arguments the call
    // prints nothing, yet it still deletes the file, and the steps below rely on that.
    Output o = Capture([&] { return dc_status("/r", lock.c_str(), 2, 0, 1, 0); });
    EXPECT_EQ(o.result, 0);
    EXPECT_EQ(o.out + o.err, "");
    EXPECT_FALSE(vtest::FileExists(lock));

    // No lock file: another root's collector (pid 100) is not this one's.
    o = Capture([&] { return dc_status("/r", lock.c_str(), 1, 0, 0, 0); });
    EXPECT_EQ(o.result, 0);
    EXPECT_EQ(o.out, "tezo_ruzidoz is not running.\n");
    EXPECT_EQ(o.err, "");
    o = Capture([&] { return dc_stop(lock.c_str(), 1); });
    // dc_stop returns 1 when there is nothing to stop, unlike dc_status, which returns 0 for the
    // same state.
    EXPECT_EQ(o.result, 1);
    EXPECT_EQ(o.out, "\ntezo_ruzidoz is not running\n");
}

TEST_F(FixtureProcesses, IsRunningOnlyThroughTheOwnLockFile) {
    AddProcess(150, "tezo_ruzidoz_kmem");
    dc_cmdline cmd{};
    dc_init_command_line(&cmd);
    daemon_copy(cmd.lockfile, sizeof cmd.lockfile, dir.file("none.lock"));
    struct Case {
        const char *release;
        const char *lock;   // null: no lock file
        int result, pid;
    } cases[] = {
        {"5.10", nullptr, 0, -1},       {"5.8", nullptr, 0, -1},   // a collector runs, but not this root's
        {"5.10", "PID~100\n", 1, 100}, {"5.10", "PID~150\n", 1, 150},   // either collector build
        {"5.10", "PID~200\n", 0, -1},   // the recorded process runs another program
    };
    // The file of the previous row is removed first, so a row with a null lock really runs without
    // one. Starting pid at 0 shows that is_dc_running itself writes -1 when it finds nothing. Pid
    // 200 is alive but is tezo_mon, so a live pid alone is not enough.
    for (const Case &c : cases) {
        SolSetRelease(c.release);
        std::filesystem::remove(cmd.lockfile);
        if (c.lock) vtest::WriteFile(cmd.lockfile, c.lock);
        int pid = 0;
        EXPECT_EQ(is_dc_running(&cmd, &pid), c.result) << c.release << " " << (c.lock ? c.lock : "-");
        EXPECT_EQ(pid, c.pid);
    }
    // TearDown does not reset the release, so it is set here for the tests that follow.
    SolSetRelease("5.10");
}

// The memory-reading collector's kept name is "tezo_ruzidoz_km": each build
// finds it through the shared lock file and names it.
TEST_F(FixtureProcesses, EitherCollectorBuildIsFoundByTheOther) {
    AddProcess(150, "tezo_ruzidoz_kmem");
    const std::string lock = dir.file("c.lock");
    vtest::WriteFile(lock, "PID~150\nWRITE_RATE~120\n");
    for (const char *own : {"tezo_ruzidoz", "tezo_ruzidoz_kmem"}) {
        dc_set_program_name(own);
        const Output o = Capture([&] { return dc_status("/r", lock.c_str(), 1, 0, 0, 0); });
        EXPECT_EQ(o.result, 1) << own;
        EXPECT_EQ(o.out.rfind("\ntezo_ruzidoz_kmem is running (pid 150) \n\n", 0), 0u) << o.out;
    }
    // The lock file still names pid 150, but the process is gone. The message now uses the program
    // name set last in the loop, not one read from the process table.
    std::filesystem::remove_all(dir.path() + "/proc/150");
    const Output o = Capture([&] { return dc_status("/r", lock.c_str(), 1, 0, 0, 0); });
    EXPECT_EQ(o.out, "tezo_ruzidoz_kmem is not running.\n");
    // The name would otherwise carry over into other tests, which expect "tezo_ruzidoz is not
    // running".
    dc_set_program_name(nullptr);
}

TEST_F(FixtureProcesses, AgentStatusWithAStaleFileAndAnotherAgent) {
    const std::string lock = dir.file("a.lock");
    vtest::WriteFile(lock, "PID~555\nSTARTED~then\n");
    Output o = Capture([&] { return nevu_status("/r", lock.c_str(), 1, 0, 1); });
    EXPECT_EQ(o.result, 0);
    EXPECT_FALSE(vtest::FileExists(lock));
    EXPECT_EQ(o.out, "nevuagent is not running.\n");
    EXPECT_EQ(o.err, "");
    // Nor does a stop signal the other agent (pid 600) for its name.
    o = Capture([&] { return nevu_stop(lock.c_str(), 1); });
    EXPECT_EQ(o.out, "\nnevuagent is not running\n");
    // The lock file is already gone, deleted by nevu_status above. Pid 700 does run as nevurta,
    // yet neither rta_stop nor is_rta_running may take it for this root's agent.
    o = Capture([&] { return rta_stop(lock.c_str(), 0); });
    EXPECT_EQ(o.out, "\nnevurta is not running\n");
    rta_cmdline rta{};
    rta_init_command_line(&rta);
    daemon_copy(rta.lockfile, sizeof rta.lockfile, lock.c_str());
    int pid = 0;
    EXPECT_EQ(is_rta_running(&rta, &pid), 0);
}

TEST_F(FixtureProcesses, AgentAndRealTimeAgentTables) {
    // The lock files lie in the tmp folder of the root they record.
    const std::string root = dir.file("r");
    std::filesystem::create_directories(root + "/tmp");
    const std::string lock = root + "/tmp/a.lock";
    vtest::WriteFile(lock, "PID~600\nSTARTED~Thu Feb 23 10:05:00 2012\nINSTALL_DIR~" + root + "\nDATA_DIR~/no/data\n"
                           "LOG_DIR~/r/logs\nAPP_DATA_DIR~\nCOMPRESSION_COMMAND~gzip\nVERBOSE~0\n"
                           "NEVUAGENT_PORT~1661\nNEVUSERVER~10.0.0.1\nSETTINGS_SERVER~0.0.0.0:1\n"
                           "DATA_SOURCE~Tezo Ruzidoz\nUSER~root\n");
    // The install directory shown is the INSTALL_DIR of the lock file, not the "/r" passed in. The
    // empty APP_DATA_DIR still gets its line, with nothing after the tab.
    Output o = Capture([&] { return nevu_status("/r", lock.c_str(), 1, 0, 1); });
    EXPECT_EQ(o.result, 1);
    EXPECT_EQ(o.out,
              "\nStatus\t\t\t\t:\tRunning \nPid\t\t\t\t:\t600\nData source\t\t\t:\tTezo Ruzidoz \n"
              "Start time\t\t\t:\tThu Feb 23 10:05:00 2012 \nInstall directory\t\t:\t" +
                  root +
                  "\n"
                  "Log file directory\t\t:\t/r/logs\nNEVUServer\t\t\t:\t10.0.0.1\nPort\t\t\t\t:\t1661\n"
                  "Verbose logging\t\t\t:\tOff\n\nApp Data directory\t\t:\t\nCompression Command\t\t:\tgzip\n"
                  "Data directory\t\t\t:\t/no/data\n");

    // The real-time agent's table says whom it admits, when its lock file
    // records it.
    struct Case {
        const char *admitted;   // nullptr: not recorded
        const char *line;
    } cases[] = {
        {nullptr, ""},
        {"", "Admitted servers\t\t:\tloopback only\n"},
        {"10.0.0.1, 10.0.0.2", "Admitted servers\t\t:\tloopback and 10.0.0.1, 10.0.0.2\n"},
        {"10.0.0.1,0.0.0.0", "Admitted servers\t\t:\tany address\n"},
    };
    for (const Case &c : cases) {
        const std::string rta_lock = root + "/tmp/r.lock";
        vtest::WriteFile(rta_lock, "700@0@2101@then\nPID~700\nSTARTED~then\nINSTALL_DIR~" + root +
                                       "\nLOG_DIR~/r/logs\nVERBOSE~0\nRTA_PORT~2101\nALERTS~1\nPROCESSES~0\n"
                                       "SCAN_RATE~2\n" +
                                       (c.admitted ? "ADMITTED~" + std::string(c.admitted) + "\n" : std::string()));
        o = Capture([&] { return rta_status(rta_lock.c_str(), 1, 0, 1); });
        EXPECT_EQ(o.result, 1);
        EXPECT_EQ(o.out, "\nnevurta is running (pid 700) \n\nStart time\t\t\t:\tthen \nData port\t\t\t:\t2101\n"
                         "Scan rate (sec)\t\t\t:\t2 \nInstall directory\t\t:\t" +
                             root +
                             "\nLog file directory\t\t:\t/r/logs\n"
                             "Alerts\t\t\t\t:\tOn\nProcesses\t\t\t:\tOff\n" + c.line);
    }
}

}  // namespace
