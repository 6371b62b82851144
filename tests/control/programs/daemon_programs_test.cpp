// The three daemons run as a user runs them: option handling, usage texts,
// settings files, status, and a started instance found and stopped.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include "../unit/control_fixture.h"
#include "daemon_rules.h"
#include "agent_client.h"
#include "rta_client.h"
#include "zkdu_start.h"

using ctest_support::HostName;
using ctest_support::InstallRoot;

// Runs the built tezo_ruzidoz, nevuagent and nevurta against throwaway install roots and checks
// their exit status, exact output, and settings and lock files. Commands that end by themselves go
// through RunIn or RunAt, which capture the output, while a daemon that must stay alive is held by
// a Started object. A test that starts a daemon first waits until its lock file holds a late key,
// and only then asks for -status or -stop. A global environment keeps a second set of daemons
// alive under another root throughout, and the last tests check that commands given for one root
// do not reach processes of another.
extern char **environ;

namespace {

// Must stay above the three banners further down: they are built from it, and namespace-scope
// strings in one source file are initialized from top to bottom.
const std::string kNotice = DAEMON_NOTICE;

std::string Program(const std::string &name) { return vtest::BuiltProgram(name); }

// The root reaches the program through VANTREL_LIBRARY alone, not as an argument. The arguments
// are taken by value because the program's path is inserted in front as argv[0], so a caller's
// list, such as the tables of cases below, stays usable for another run.
vtest::RunResult RunAt(const std::string &root, const std::string &program, std::vector<std::string> args) {
    args.insert(args.begin(), Program(program));
    return vtest::Run(args, {}, {"VANTREL_LIBRARY=" + root});
}

vtest::RunResult RunIn(const InstallRoot &root, const std::string &program, std::vector<std::string> args) {
    return RunAt(root.path(), program, std::move(args));
}

// A daemon started with -nofork in the background; stopped (and reaped)
// when the object goes.
class Started {
  public:
    // Leaves in_root at false, so the daemon inherits the working directory of the test program.
    Started(const InstallRoot &root, const std::string &program, std::vector<std::string> args)
        : Started(root.path(), program, std::move(args)) {}
    // With `in_root` the daemon works in its root, as a daemon that forked
    // does.
    Started(const std::string &root, const std::string &program, std::vector<std::string> args, bool in_root = false) {
        args.insert(args.begin(), Program(program));
        std::vector<std::string> env;
        // The test's own environment is passed on except for a VANTREL_LIBRARY it may already
        // hold. Two entries of that name would leave it open which root the daemon sees. The rfind
        // with position 0 matches at the start only, so it is a prefix test.
        for (char **e = environ; *e; ++e)
            if (std::string(*e).rfind("VANTREL_LIBRARY=", 0) != 0) env.emplace_back(*e);
        env.push_back("VANTREL_LIBRARY=" + root);
        // The pointers refer to the strings inside args and env, so both lists must be complete
        // before this point: a later push_back could move the strings and leave the pointers
        // dangling. Each array ends with the null pointer execve requires. All of this happens
        // before the fork, so the child has nothing to allocate.
        std::vector<char *> argv, envp;
        for (std::string &a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        for (std::string &e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        pid_ = fork();
        if (pid_ == 0) {
            // Only the child changes directory. It leaves with _exit, which runs no exit handlers
            // and does not flush the output buffers copied from the test program. Wait() reports
            // 126 when the directory could not be entered and 127 when the program could not be
            // executed.
            if (in_root && chdir(root.c_str()) != 0) _exit(126);
            // The daemon's output is dropped to keep it out of the test log; tests judge a Started
            // daemon by its lock file, its exit status and what other commands say about it.
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
            execve(argv[0], argv.data(), envp.data());
            _exit(127);
        }
    }
    ~Started() {
        // Both conditions protect other processes. kill() with -1, the value after a failed fork,
        // would signal every process this user may signal, and once a child is reaped its pid can
        // be given to a stranger.
        if (pid_ > 0 && !reaped_) {
            // SIGKILL cannot be caught, so the blocking waitpid after it returns, but the daemon
            // gets no chance to remove its lock file. Tests that expect the file gone stop the
            // daemon with -stop instead.
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    pid_t pid() const { return pid_; }
    // Still running (not ended, not reaped).
    bool Running() {
        if (pid_ <= 0 || reaped_) return false;
        int status = 0;
        // waitpid with WNOHANG returns 0 while the child lives and its pid once it has ended.
        // kill(pid, 0) would not do here, because it also succeeds for an ended child that nobody
        // has reaped. The exit status is thrown away at this point, so a test that needs it must
        // call Wait() before Running() notices the end.
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            reaped_ = true;
            return false;
        }
        return true;
    }
    // The exit status, or -1 when it has not ended within the time.
    int Wait(std::chrono::milliseconds limit = std::chrono::seconds(10)) {
        // The steady clock keeps the limit right when the system time is changed during the wait.
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                reaped_ = true;
                // Death by a signal is reported the way a shell does it: SIGTERM, 15, gives 143
                // and SIGKILL, 9, gives 137. A test expecting 0 therefore also proves that the
                // daemon ended by its own exit and not by the signal.
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        // The process is left running and unreaped, so the destructor still kills it.
        return -1;
    }

  private:
    // Keeps its value after the child is reaped, so pid() can still be used to compare with
    // printed messages.
    pid_t pid_ = -1;
    // Set by whichever of Running() and Wait() collects the child, after which the destructor must
    // not signal the pid.
    bool reaped_ = false;
};

bool WaitForFile(const std::string &path, bool present = true) {
    // 500 tries of 20 ms, so about 10 seconds before giving up. With present set to false it waits
    // for the file to disappear. Success says nothing about the contents: a stale file satisfies
    // it at once, and a new one may still be half written.
    for (int i = 0; i < 500; ++i) {
        if (vtest::FileExists(path) == present) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// Waits until the lock file is there and written up to its last key.
bool WaitForLockKey(const std::string &lock, const std::string &last_key) {
    // Both phases have their own limit of about 10 seconds, so a call can take about 20. The file
    // is read afresh on each try because the daemon may still be adding keys.
    if (!WaitForFile(lock)) return false;
    for (int i = 0; i < 500; ++i) {
        if (vtest::ReadFile(lock).find(last_key) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// A process id that no process holds now.
int DeadPid() {
    // The child ends at once and is reaped before its pid is returned. Without the waitpid it
    // would remain as a zombie, and a check with kill(pid, 0) would still find it.
    const pid_t child = fork();
    if (child == 0) _exit(0);
    waitpid(child, nullptr, 0);
    return child;
}

// Compared as a whole with the program's output, so each tab, blank and odd spelling counts, and a
// change to the program's text has to be made here as well.
const char *const kCollectorUsage =
    "\nUsage\t:\n\n"
    "tezo_ruzidoz -help | -status | -stop | [ [ -poll scan_interval ] \n"
    "\t[ -dump dump_interval ] [ -dir directory ] [ -logdir directory ] \n"
    "\t[ -peak peak_interval ] \n"
    "\t[ -collect metric ] [ -write_config ]\n"
    "\t[ -maxcpu limit ] [ -priority n ] [ -retain n ]\n"
    "\t[ -start DD-MMM-YYYY:HH:MM] [ -end DD-MMM-YYYY:HH:MM ] \n"
    "\t[ -[no]augment_process -[no]augment_network -[no]verbose ] \n\n"
    "Flags\t:\n"
    "\t-start DD-MMM-YYYY:HH:MM\n"
    "\t\tSpecifies the date and time when data collection is to\n\t\tbegin. The default is the current time.\n"
    "\t-end DD-MMM-YYYY:HH:MM\n"
    "\t\tSpecifies the date and time when data collection is to\n\t\tend.  The default is no end time.\n"
    "\t-status\tGives status of running data collector.\n"
    "\t-stop\tStops the data collector.\n"
    "\t-help\tShows the command line usage.\n"
    "\t-dump dump_interval\n"
    "\t\tSpecifies the time interval, in seconds, for writing records\n"
    "\t\tto disk. The default is 120 seconds.\n"
    "\t-poll scan_interval\n"
    "\t\tSpecifies the time interval, in milliseconds, for polling\n"
    "\t\tthe system new information. The default is 2000.\n"
    "\t-dir directory\n"
    "\t\tSpecifies the directory in which to create the output files\n"
    "\t-logdir directory\n"
    "\t\tSpecifies the directory in which to create any log files\n"
    "\t-collect all [no]cpu [no]disk [no]fs [no]process [no]net [no]vm \n"
    "\t\tComma separated list to specify which metric class to collect.\n\t\t The default is all. \n"
    "\t-priority  priority\n"
    "\t\tSpecifies an integer value for the priority of the process.\n\t\t Priority values range from -20 (highest) "
    "to 20 (lowest)\n"
    "\t-retain value\n\t\tNumber of days to retain data and log files (not including current day)\n"
    "\t-augment_network  use network statistics from netstat\n"
    "\t-augment_process  augment process statistics from ps\n"
    "\t-[no]mapdisk (default )\n"
    "\t\tMap disk names from Solaris format to BSD format.\n"
    "\t\tSolaris format is dad0, sd0, etc\n"
    "\t\tBSD format is /dev/dsk/c0t0d0s0, etc\n"
    "\n\t\t-mapdisk is not supported on Solaris 2.6\n\n"
    "\t-fs_exclude filesystem_type0,filesystem_type1\n"
    "\t\tSpecifiy filesystem types for exclusion.\n"
    "\t\tFor example -fs_exclude tmpfs,proc,lofs\n\n"
    "\t-[no]verbose (default is -noverbose )\n"
    "\t\tVerbose logging.\n"
    "\t-user\n"
    "\t\tSpecifiy a user account to run as.\n"
    "\t-rootdir\n"
    "\t\tSpecifiy the location of the tezo install directory\n"
    "\t-write_config\n"
    "\t\tWrite a configuration file to the settings directory\n"
    "\n\tThe precedence of the flags is  :  -help > -status > -stop >\n\tother flags\n\n";

// Expected directly after kAgentBanner, because the agent prints its banner before the usage even
// when the option is invalid.
const char *const kAgentUsage =
    "\nUsage\t:\n\n"
    "nevuagent [-start|-stop|-status|-[no]verbose|-version]|[-port n]\n"
    "[-logdir dir | -datadir dir | -nofork -nolock ]\n"
    "[-write_config ]\n\n"
    "Flags\t:\n"
    "\t-start\n\t\tStart NEVUagent \n"
    "\t-stop\n\t\tStop NEVUagent\n"
    "\t-status\n\t\tGet NEVUagent status\n"
    "\t-port [number]\n\t\tSet port number (default 1661) \n"
    "\t-priority\n\t\tSet nice level, from -20 (highest) to 20 (lowest).\n\t\tThe default is 0. \n"
    "\t-user\n\t\tUser account to run under.\n"
    "\t-rootdir\n\t\tSet installation directory.\n"
    "\t-datadir\n\t\tSet directory for ZKD data files.\n"
    "\t-appdatadir [path]\n\t\tSet directory for application data files.\n"
    "\t-compression [command]\n\t\tSet compression command for appdata transfers.\n"
    "\t\tsample command:  gzip -c * > *.gz \n"
    "\t-logdir\n\t\tSet directory for log files. \n"
    "\t-server\n\t\tNEVUserver IP address.\n"
    "\t-[no]fork\n\t\tRun without becoming a daemon process.\n"
    "\t-[no]lock\n\t\tRun without using/checking lock file.\n"
    "\t-keepperf\n\t\tDo not delete .PERF files. \n"
    "\t-version\n\t\tShow version\n"
    "\t-[no]verbose\n\t\tVerbose logging\n"
    "\t-write_config\n\t\tWrite a configuration file to the settings directory\n"
    "\n";

// Expected after kRtaBanner in the same way. The scan rate here is in seconds, while the
// collector's -poll takes milliseconds.
const char *const kRtaUsage =
    "\nUsage\t:\n\n"
    "nevurta [-start|-stop|-status|-[no]verbose|-version]|[-port n]\n"
    "[-logdir dir |  -nofork -nolock ]\n\n"
    "Flags\t:\n"
    "\t-start\n\t\tStart nevurta \n"
    "\t-stop\n\t\tStop nevurta\n"
    "\t-status\n\t\tGet nevurta status\n"
    "\t-port [number]\n\t\tSet port number (default 2101) \n"
    "\t-priority\n\t\tSet priority (default 0) \n"
    "\t-scan [number]\n\t\tSet scan rate (default 2 seconds) \n"
    "\t-logdir\n\t\tSet directory for log files. \n"
    "\t-nofork\n\t\tRun without becoming a daemon process\n"
    "\t-nolock\n\t\tRun without using/checking lock file\n"
    "\t-[no]collectproc\n\t\tCollect process data\n"
    "\t-[no]alert\n\t\tCollect alert data\n"
    "\t-version\n\t\tShow version\n"
    "\t-write_config\n\t\tWrite settings file\n"
    "\t-verbose\n\t\tVerbose logging\n"
    "\n";

// The blanks are part of the comparison: the collector has two after its name and two before the
// bracket, the other banners one in each place.
const std::string kCollectorBanner = "Tezo Performance Ruzidoz  " + kNotice + "\nBuild: V10.0-001  (Feb 23 2012)\n";
const std::string kAgentBanner = "NEVUagent " + kNotice + "\nBuild: V10.0-001 (Feb 23 2012)\n";
const std::string kRtaBanner = "nevurta " + kNotice + "\nBuild: V10.0-001 (Feb 23 2012)\n";

TEST(CollectorProgram, UsageAndInvalidOption) {
    InstallRoot root;
    auto r = RunIn(root, "tezo_ruzidoz", {"-help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, kCollectorBanner + kCollectorUsage);
    // With -silent the banner goes but the usage text stays on standard output; the reason for the
    // refusal is on standard error, so the two streams are checked apart.
    r = RunIn(root, "tezo_ruzidoz", {"-silent", "-bogus"});
    EXPECT_NE(r.status, 0);
    EXPECT_EQ(r.err, "Invalid option ---> -bogus\n");
    EXPECT_EQ(r.out, kCollectorUsage);
    // An option that lacks its value gets its own message and not the one for an invalid option.
    r = RunIn(root, "tezo_ruzidoz", {"-silent", "-dump"});
    EXPECT_NE(r.status, 0);
    EXPECT_EQ(r.err, "-dump option requires an argument\n");
    r = RunIn(root, "tezo_ruzidoz", {"-version"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, kCollectorBanner);
}

TEST(CollectorProgram, WriteConfigInTheFixedOrder) {
    InstallRoot root;
    // Naming classes with -collect switches off those not named: only COLLECT_CPU and COLLECT_DISK
    // are 1 in the file below. The 300 of -dump becomes WRITE_RATE.
    const auto r = RunIn(root, "tezo_ruzidoz", {"-silent", "-collect", "cpu,disk", "-dump", "300", "-write_config"});
    EXPECT_EQ(r.status, 0);
    const std::string path = root.at("settings/tezo_" + HostName() + ".config");
    EXPECT_EQ(r.out, "Writing config file " + path + " \n");
    EXPECT_EQ(vtest::ReadFile(path),
              "WRITE_RATE~300\nPEAK_RATE~0\nSCAN_RATE~2000\nRETAIN~30\nPRIORITY~0\nVERBOSE~0\nUSER~root\n"
              "COLLECT_CPU~1\nCOLLECT_DISK~1\nCOLLECT_PROCESS~0\nCOLLECT_MEMORY~0\nCOLLECT_NET~0\nCOLLECT_NIC~0\n"
              "COLLECT_HBA~0\nCOLLECT_LPAR~0\nCOLLECT_FILESYS~0\nCOLLECT_PROCESSOR~0\nMAX_CPU~101\n"
              "MAP_DISKNAMES~1\nFILESYS_EXCLUDE~tmpfs,devfs,mntfs,lofs,ctfs,fd,proc,objfs\n"
              "AUGMENT_NETWORK~0\nAUGMENT_PROCESS~0\n");
    // The settings file is read at the next start: -write_config again keeps it.
    const auto again = RunIn(root, "tezo_ruzidoz", {"-silent", "-write_config"});
    EXPECT_EQ(again.status, 0);
    // These two values differ from the defaults, 120 and 1, so they can only have come from the
    // file written by the first run.
    EXPECT_NE(vtest::ReadFile(path).find("WRITE_RATE~300\n"), std::string::npos);
    EXPECT_NE(vtest::ReadFile(path).find("COLLECT_MEMORY~0\n"), std::string::npos);
}

TEST(CollectorProgram, StatusOfAnInstanceThatIsNotRunning) {
    InstallRoot root;
    auto r = RunIn(root, "tezo_ruzidoz", {"-silent", "-status"});
    EXPECT_EQ(r.status, 0);
    // The exact text matters: -status answers with a full stop and no leading newline, while -stop
    // starts with a newline and has no full stop.
    EXPECT_EQ(r.out, "tezo_ruzidoz is not running.\n");
    EXPECT_EQ(r.err, "");

    // A lock file left by a process that is gone: not running, and the
    // status leaves the file for the next start.
    const std::string lock = root.at("tmp/" + HostName() + "_ruzidoz.lock");
    vtest::WriteFile(lock, "PID~" + std::to_string(DeadPid()) + "\n");
    r = RunIn(root, "tezo_ruzidoz", {"-silent", "-status"});
    EXPECT_EQ(r.out, "tezo_ruzidoz is not running.\n");
    EXPECT_TRUE(vtest::FileExists(lock));
    r = RunIn(root, "tezo_ruzidoz", {"-silent", "-stop"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "\ntezo_ruzidoz is not running\n");
}

TEST(CollectorProgram, StartedInstanceIsFoundAndStopped) {
    InstallRoot root;
    const std::string lock = root.at("tmp/" + HostName() + "_ruzidoz.lock");
    vtest::WriteFile(lock, "PID~" + std::to_string(DeadPid()) + "\n");   // stale: replaced at start
    // With -nofork the daemon stays the direct child of this test, so collector.pid() is the pid
    // that the commands print, and Wait() can collect its exit status.
    Started collector(root, "tezo_ruzidoz", {"-silent", "-nofork", "-dump", "300"});
    // The stale file already satisfies this check. The loop after it does the real waiting, up to
    // 250 times 20 ms or about 5 seconds, for a key that the stale text does not contain.
    ASSERT_TRUE(WaitForFile(lock));
    for (int i = 0; i < 250 && vtest::ReadFile(lock).find("CURRENT_DATA_FILE~") == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const std::string pid = std::to_string(collector.pid());
    // The lock file of a running collector begins with its pid and an @. Including the @ keeps pid
    // 123 from matching a file that begins with 1234.
    EXPECT_EQ(vtest::ReadFile(lock).rfind(pid + "@", 0), 0u);

    auto r = RunIn(root, "tezo_ruzidoz", {"-silent", "-status"});
    EXPECT_EQ(r.status, 1);   // the collector's status answers 1 while it runs
    EXPECT_EQ(r.out.rfind("\ntezo_ruzidoz is running (pid " + pid + ") \n\n", 0), 0u) << r.out;
    EXPECT_NE(r.out.find("Data dump interval\t\t:\t300 seconds.\n"), std::string::npos);
    EXPECT_NE(r.out.find("data-collection\n"), std::string::npos);

    // A second start finds the first and leaves it alone.
    r = RunIn(root, "tezo_ruzidoz", {"-silent", "-nofork"});
    // Finding an instance already running counts as success for the second start. Since it also
    // uses -nofork, it would not return if it went on to collect.
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("is running (pid " + pid + ")"), std::string::npos);
    EXPECT_EQ(vtest::ReadFile(lock).rfind(pid + "@", 0), 0u);

    r = RunIn(root, "tezo_ruzidoz", {"-silent", "-stop"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "\nStopping tezo_ruzidoz (pid " + pid + ")\n");
    // -stop exits with 0 even when nothing runs, so the collector's own exit and the missing lock
    // file are what show that the stop worked.
    EXPECT_EQ(collector.Wait(), 0);
    EXPECT_FALSE(vtest::FileExists(lock));
}

TEST(CollectorProgram, StartsAsADaemonProcess) {
    InstallRoot root;
    const std::string lock = root.at("tmp/" + HostName() + "_ruzidoz.lock");
    vtest::WriteFile(lock, "PID~" + std::to_string(DeadPid()) + "\n");
    // The starting process answers at once; the daemon lives on without it.
    auto r = RunIn(root, "tezo_ruzidoz", {"-silent"});
    // RunIn returns when the starting process ends. The daemon is not a child of this test, so its
    // pid has to come from the lock file and waitpid cannot be used on it.
    EXPECT_EQ(r.status, 0);
    ASSERT_TRUE(WaitForFile(lock));
    for (int i = 0; i < 250 && vtest::ReadFile(lock).find("CURRENT_DATA_FILE~") == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    dc_lock_record rec{};
    ASSERT_EQ(dc_read_lockfile(lock.c_str(), &rec), 1);
    // Must hold before the pid is given to kill(), where 0 means the test's own process group, -1
    // every process within reach, and 1 is the init process.
    ASSERT_GT(rec.PID, 1);
    // Signal 0 delivers nothing; it only asks whether the process exists.
    EXPECT_EQ(kill(rec.PID, 0), 0);
    r = RunIn(root, "tezo_ruzidoz", {"-silent", "-stop"});
    EXPECT_EQ(r.out, "\nStopping tezo_ruzidoz (pid " + std::to_string(rec.PID) + ")\n");
    // The removal of the lock file stands in for the exit status, which only the parent of a
    // process can collect.
    const bool ended = WaitForFile(lock, false);
    EXPECT_TRUE(ended);
    if (!ended) kill(rec.PID, SIGKILL);   // never leave a daemon behind
}

TEST(AgentProgram, UsageVersionAndSettings) {
    InstallRoot root;
    auto r = RunIn(root, "nevuagent", {"-bogus"});
    EXPECT_NE(r.status, 0);
    EXPECT_EQ(r.err, "Invalid option ---> -bogus\n");
    EXPECT_EQ(r.out, kAgentBanner + kAgentUsage);
    r = RunIn(root, "nevuagent", {"-version"});
    // The agent ends -version with 1, unlike the collector, which ends it with 0. Scripts that
    // test the status see this difference.
    EXPECT_EQ(r.status, 1);
    r = RunIn(root, "nevuagent", {"-port", "0"});
    EXPECT_NE(r.status, 0);
    r = RunIn(root, "nevuagent", {"-server", "10.0.0.5", "-write_config"});
    EXPECT_EQ(r.status, 0);
    const std::string path = root.at("settings/nevu_" + HostName() + ".config");
    EXPECT_EQ(r.out, kAgentBanner + "Writing config file " + path + " \n");
    // The whole file is compared, so the order of the keys is fixed too. Settings without a value
    // keep their key with nothing after the ~, as APP_DATA_DIR and COMPRESSION_COMMAND show.
    EXPECT_EQ(vtest::ReadFile(path),
              "PRIORITY~0\nVERBOSE~0\nUSER~root\nNEVUAGENT_PORT~1661\nNEVUSERVER~10.0.0.5\n"
              "KEEP_PERF~0\nAPP_DATA_DIR~\nCOMPRESSION_COMMAND~\nDATA_SOURCE~Tezo Ruzidoz\nCHECK_GROWTH~1\n"
              "GROWTH_INTERVAL~900\n");
    r = RunIn(root, "nevuagent", {"-status"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, kAgentBanner + "nevuagent is not running.\n");
}

TEST(AgentProgram, StaleLockFileAndAStartedInstance) {
    InstallRoot root;
    const std::string lock = root.at("tmp/" + HostName() + "_nevu.lock");
    vtest::WriteFile(lock, "PID~" + std::to_string(DeadPid()) + "\n");
    auto r = RunIn(root, "nevuagent", {"-status"});   // the lock setting deletes a stale file
    EXPECT_EQ(r.out, kAgentBanner + "nevuagent is not running.\n");
    // The collector's -status keeps such a file, so the two programs are tested for opposite
    // results. The stale file has to be written again below for the start.
    EXPECT_FALSE(vtest::FileExists(lock));

    // With a stale lock file the start checks its process id only, never
    // the names of other processes on this machine.
    vtest::WriteFile(lock, "PID~" + std::to_string(DeadPid()) + "\n");
    // A free port keeps this agent clear of the one that OtherInstallation runs at the same time,
    // and of any agent on the default port 1661.
    Started agent(root, "nevuagent", {"-nofork", "-port", std::to_string(vtest::FreeLoopbackPort())});
    ASSERT_TRUE(WaitForFile(lock));
    // The stale text holds only a PID~ line, so seeing USER~ means that the new agent has replaced
    // it.
    for (int i = 0; i < 250 && vtest::ReadFile(lock).find("USER~") == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const std::string pid = std::to_string(agent.pid());
    r = RunIn(root, "nevuagent", {"-status"});
    EXPECT_NE(r.out.find("Pid\t\t\t\t:\t" + pid + "\n"), std::string::npos) << r.out;
    r = RunIn(root, "nevuagent", {"-stop"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, kAgentBanner + "\nStopping nevuagent (pid " + pid + ")\n");
    EXPECT_EQ(agent.Wait(), 0);
    EXPECT_FALSE(vtest::FileExists(lock));   // a clean stop removes it
}

TEST(RealTimeAgentProgram, UsageUpdateAndSettings) {
    InstallRoot root;
    auto r = RunIn(root, "nevurta", {"-bogus"});
    EXPECT_NE(r.status, 0);
    EXPECT_EQ(r.out, kRtaBanner + kRtaUsage);
    r = RunIn(root, "nevurta", {"-scan", "5", "-write_config"});
    EXPECT_EQ(r.status, 0);
    const std::string path = root.at("settings/rta_" + HostName() + ".config");
    // nevurta announces the writing twice, first in a line of its own and then in the line with
    // the path that the other programs print too.
    EXPECT_EQ(r.out, kRtaBanner + "Writing config file...\nWriting config file " + path + " \n");
    EXPECT_EQ(vtest::ReadFile(path), "PRIORITY~-5\nVERBOSE~0\nUSER~root\nRTA_PORT~2101\nSCAN_RATE~5\nALERTS~1\n"
                                     "PROCESSES~0\n");
    // A root that does not exist must give status 1 and name the path; the next call shows that an
    // existing root is accepted.
    r = RunIn(root, "nevurta", {"-update", "/no/such/root"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "error updating paths for new root /no/such/root \n");
    r = RunIn(root, "nevurta", {"-update", root.path()});
    EXPECT_EQ(r.status, 0);
    r = RunIn(root, "nevurta", {"-status"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, kRtaBanner + "nevurta is not running.\n");
}

TEST(RealTimeAgentProgram, StartedInstanceIsFoundAndStopped) {
    InstallRoot root;
    const std::string lock = root.at("tmp/" + HostName() + "_rtdc.lock");
    vtest::WriteFile(lock, "PID~" + std::to_string(DeadPid()) + "\n");
    const std::string port = std::to_string(vtest::FreeLoopbackPort());
    // The settings written by default hold PROCESSES~0, so the line "Processes ... On" in the
    // status below can only come from this option.
    Started rta(root, "nevurta", {"-nofork", "-collectprocess", "-port", port});
    ASSERT_TRUE(WaitForFile(lock));
    for (int i = 0; i < 250 && vtest::ReadFile(lock).find("USER~") == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const std::string pid = std::to_string(rta.pid());
    // Checks the leading fields of the lock file together: the pid, then -1, then the port given
    // on the command line.
    EXPECT_EQ(vtest::ReadFile(lock).rfind(pid + "@-1@" + port + "@", 0), 0u);
    auto r = RunIn(root, "nevurta", {"-status"});
    EXPECT_NE(r.out.find("\nnevurta is running (pid " + pid + ") \n\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Processes\t\t\t:\tOn\n"), std::string::npos);
    r = RunIn(root, "nevurta", {"-stop"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, kRtaBanner + "\nStopping nevurta (pid " + pid + ")\n");
    EXPECT_EQ(rta.Wait(), 0);
    EXPECT_FALSE(vtest::FileExists(lock));
}

// ---- Beside another installation ----------------------------------------------------------

// Another install root's collector, agent and real-time agent run beside
// every test of this program: nothing a test does under its own root may
// see or stop them.
class OtherInstallation : public testing::Environment {
  public:
    void SetUp() override {
        // gtest calls SetUp before the first test and TearDown after the last, so these daemons
        // span the whole run. The root has to exist before the three daemons are started in it.
        root_ = std::make_unique<InstallRoot>();
        collector_ = std::make_unique<Started>(*root_, "tezo_ruzidoz", std::vector<std::string>{"-silent", "-nofork", "-dump", "300"});
        agent_ = std::make_unique<Started>(
            *root_, "nevuagent", std::vector<std::string>{"-nofork", "-port", std::to_string(vtest::FreeLoopbackPort())});
        rta_ = std::make_unique<Started>(
            *root_, "nevurta", std::vector<std::string>{"-nofork", "-port", std::to_string(vtest::FreeLoopbackPort())});
        // Evaluated left to right and given up at the first lock file that stays incomplete. A
        // failure is not reported here but makes Running() false, which stops the tests that
        // depend on it.
        ready_ = WaitForLock("_ruzidoz.lock", "CURRENT_DATA_FILE~") && WaitForLock("_nevu.lock", "USER~") &&
                 WaitForLock("_rtdc.lock", "USER~");
    }
    void TearDown() override {
        // Each reset kills and reaps its daemon. The root goes last, so that no daemon is still
        // using it.
        rta_.reset();
        agent_.reset();
        collector_.reset();
        root_.reset();
    }
    // All three started and still running.
    bool Running() const { return ready_ && collector_->Running() && agent_->Running() && rta_->Running(); }
    const InstallRoot &root() const { return *root_; }
    pid_t collector_pid() const { return collector_->pid(); }

  private:
    bool WaitForLock(const std::string &suffix, const std::string &last_key) const {
        return WaitForLockKey(root_->at("tmp/" + HostName() + suffix), last_key);
    }
    std::unique_ptr<InstallRoot> root_;
    std::unique_ptr<Started> collector_, agent_, rta_;
    // Tested first in Running(), which keeps it from following the pointers before SetUp has
    // filled them.
    bool ready_ = false;
};

// gtest owns the environment it is given.
OtherInstallation *const other_installation =
    static_cast<OtherInstallation *>(testing::AddGlobalTestEnvironment(new OtherInstallation));

TEST(BesideAnotherInstallation, StatusAndStopKeepToTheirOwnRoot) {
    // Without live daemons under the other root, the answers "not running" expected below would
    // prove nothing.
    ASSERT_TRUE(other_installation->Running());
    InstallRoot root;
    // Nothing runs under this root, whatever runs under the other one.
    struct Case {
        // not_running is the answer to -status and not_stopped the answer to -stop; they differ in
        // the leading newline and the full stop.
        const char *program;
        std::vector<std::string> status, stop;
        std::string not_running, not_stopped;
    } cases[] = {
        {"tezo_ruzidoz", {"-silent", "-status"}, {"-silent", "-stop"}, "tezo_ruzidoz is not running.\n",
         "\ntezo_ruzidoz is not running\n"},
        {"nevuagent", {"-status"}, {"-stop"}, kAgentBanner + "nevuagent is not running.\n",
         kAgentBanner + "\nnevuagent is not running\n"},
        {"nevurta", {"-status"}, {"-stop"}, kRtaBanner + "nevurta is not running.\n",
         kRtaBanner + "\nnevurta is not running\n"},
    };
    for (const Case &c : cases) {
        auto r = RunIn(root, c.program, c.status);
        EXPECT_EQ(r.status, 0) << c.program;
        EXPECT_EQ(r.out, c.not_running);
        r = RunIn(root, c.program, c.stop);
        EXPECT_EQ(r.status, 0) << c.program;
        EXPECT_EQ(r.out, c.not_stopped);
    }
    // Checked after all six commands and before this test starts a collector of its own, so a
    // daemon lost here is put down to the commands above.
    EXPECT_TRUE(other_installation->Running());

    // This root's collector starts beside the other one and is stopped
    // alone.
    const std::string lock = root.at("tmp/" + HostName() + "_ruzidoz.lock");
    Started collector(root, "tezo_ruzidoz", {"-silent", "-nofork", "-dump", "300"});
    ASSERT_TRUE(WaitForFile(lock));
    for (int i = 0; i < 250 && vtest::ReadFile(lock).find("CURRENT_DATA_FILE~") == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const auto r = RunIn(root, "tezo_ruzidoz", {"-silent", "-stop"});
    EXPECT_EQ(r.out, "\nStopping tezo_ruzidoz (pid " + std::to_string(collector.pid()) + ")\n");
    EXPECT_EQ(collector.Wait(), 0);
    EXPECT_TRUE(other_installation->Running());
    const auto theirs = RunIn(other_installation->root(), "tezo_ruzidoz", {"-silent", "-status"});
    // 1 is the collector's status while it runs. The pid compared next shows that it is still the
    // same process and not a restarted one.
    EXPECT_EQ(theirs.status, 1);
    EXPECT_EQ(theirs.out.rfind("\ntezo_ruzidoz is running (pid " + std::to_string(other_installation->collector_pid()) +
                                   ") \n\n",
                               0),
              0u)
        << theirs.out;
}

TEST(BesideAnotherInstallation, ACopiedRootLeavesTheOriginalRunning) {
    ASSERT_TRUE(other_installation->Running());
    // The other root copied while its three daemons run (as cp -a does):
    // the copy's lock files name the original's processes.
    InstallRoot copy;
    // The lock files are in tmp and the settings in their own folder, which is all these commands
    // need. overwrite_existing lets a file already present in the new root be replaced; without it
    // the copy would throw.
    for (const char *folder : {"tmp", "settings"})
        std::filesystem::copy(other_installation->root().at(folder), copy.at(folder),
                              std::filesystem::copy_options::recursive |
                                  std::filesystem::copy_options::overwrite_existing);
    struct Case {
        const char *program, *lock;
        std::vector<std::string> status, stop;
        std::string not_running, not_stopped;
    } cases[] = {
        {"tezo_ruzidoz", "_ruzidoz.lock", {"-silent", "-status"}, {"-silent", "-stop"}, "tezo_ruzidoz is not running.\n",
         "\ntezo_ruzidoz is not running\n"},
        {"nevuagent", "_nevu.lock", {"-status"}, {"-stop"}, kAgentBanner + "nevuagent is not running.\n",
         kAgentBanner + "\nnevuagent is not running\n"},
        {"nevurta", "_rtdc.lock", {"-status"}, {"-stop"}, kRtaBanner + "nevurta is not running.\n",
         kRtaBanner + "\nnevurta is not running\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.program);
        // If the copied lock file were absent, "not running" would be true for the wrong reason.
        ASSERT_TRUE(vtest::FileExists(copy.at("tmp/" + HostName() + c.lock)));
        const std::string says = "lockfile " + copy.at("tmp/" + HostName() + c.lock) +
                                 " belongs to the installation in " + other_installation->root().path();
        // -stop comes first, while no command has yet touched the copied lock file, so the message
        // on standard error is about that file. The program must name the owning root and still
        // exit with 0.
        auto r = RunIn(copy, c.program, c.stop);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, c.not_stopped);
        EXPECT_NE(r.err.find(says), std::string::npos) << r.err;
        r = RunIn(copy, c.program, c.status);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, c.not_running);
        // Asked after each program, so that a daemon stopped by mistake is reported under the
        // program whose commands did it.
        EXPECT_TRUE(other_installation->Running());
    }
    // The original's own commands still find their daemons.
    const auto theirs = RunIn(other_installation->root(), "nevurta", {"-status"});
    EXPECT_NE(theirs.out.find("nevurta is running (pid"), std::string::npos) << theirs.out;
}

TEST(BesideAnotherInstallation, CopiesByLinkOrBeforeAMoveLeaveTheOriginalRunning) {
    // A root of this test's own with its three daemons running.
    vtest::TempDir place;
    // The original and its copies B, C and A.old are neighbours in one temporary folder. Hard
    // links and a plain rename both need source and target on the same file system.
    const std::string original = place.path() + "/A";
    for (const char *sub : {"bin", "settings", "tmp", "logs", "data"})
        std::filesystem::create_directories(original + "/" + sub);
    std::filesystem::create_directory_symlink(vtest::StageRoot() + "/db", original + "/db");
    // Started with in_root set: a working directory follows its folder through a rename, so these
    // daemons still work in the root after it becomes A.old. They are declared after the temporary
    // folder and are therefore killed before it is removed, even when an assertion ends the test
    // early.
    Started collector(original, "tezo_ruzidoz", {"-silent", "-nofork", "-dump", "300"}, true);
    Started agent(original, "nevuagent", {"-nofork", "-port", std::to_string(vtest::FreeLoopbackPort())}, true);
    Started rta(original, "nevurta", {"-nofork", "-port", std::to_string(vtest::FreeLoopbackPort())}, true);
    struct Daemon {
        const char *program, *lock, *last_key;
        std::vector<std::string> status, stop;
        std::string not_running, not_stopped;
    } daemons[] = {
        {"tezo_ruzidoz", "_ruzidoz.lock", "CURRENT_DATA_FILE~", {"-silent", "-status"}, {"-silent", "-stop"},
         "tezo_ruzidoz is not running.\n", "\ntezo_ruzidoz is not running\n"},
        {"nevuagent", "_nevu.lock", "USER~", {"-status"}, {"-stop"}, kAgentBanner + "nevuagent is not running.\n",
         kAgentBanner + "\nnevuagent is not running\n"},
        {"nevurta", "_rtdc.lock", "USER~", {"-status"}, {"-stop"}, kRtaBanner + "nevurta is not running.\n",
         kRtaBanner + "\nnevurta is not running\n"},
    };
    // All three lock files must be complete before anything is copied, or a copy could hold one
    // that does not yet name its owner.
    for (const Daemon &d : daemons)
        ASSERT_TRUE(WaitForLockKey(original + "/tmp/" + HostName() + d.lock, d.last_key)) << d.program;
    const auto running = [&] { return collector.Running() && agent.Running() && rta.Running(); };
    ASSERT_TRUE(running());
    // Has to be taken before the rename below, because canonical() throws when the path does not
    // exist. It also resolves links in the path of the temporary folder, which could otherwise
    // make the text differ.
    const std::string owner = std::filesystem::canonical(original).string();   // as the daemons recorded it
    // A copy's commands find nothing running and signal nothing.
    const auto copy_finds_nothing = [&](const std::string &copy, const std::string &owner) {
        // Exit status 0 with the not-running text is expected from both commands, and the reason
        // only from -stop. Whether the original's daemons survived is left to the caller to check.
        for (const Daemon &d : daemons) {
            SCOPED_TRACE(copy + ": " + d.program);
            auto r = RunAt(copy, d.program, d.stop);
            EXPECT_EQ(r.status, 0);
            EXPECT_EQ(r.out, d.not_stopped);
            EXPECT_NE(r.err.find("belongs to the installation in " + owner), std::string::npos) << r.err;
            r = RunAt(copy, d.program, d.status);
            EXPECT_EQ(r.status, 0);
            EXPECT_EQ(r.out, d.not_running);
        }
    };
    // Linked: the copy's lock files are the original's very files.
    const std::string linked = place.path() + "/B";
    // With -l the files are hard links, so a command that wrote into the copy's lock file would
    // change the original's too, while removing it takes away only one of the two names.
    ASSERT_EQ(vtest::Run({"/bin/cp", "-al", original, linked}).status, 0);
    copy_finds_nothing(linked, owner);
    EXPECT_TRUE(running());
    for (const Daemon &d : daemons)
        EXPECT_TRUE(vtest::FileExists(original + "/tmp/" + HostName() + d.lock)) << "the original's lock file stays";
    // Copied, then the original moved away: no lock file of the original's
    // is left where it recorded to tell the copy apart by.
    const std::string copied = place.path() + "/C";
    ASSERT_EQ(vtest::Run({"/bin/cp", "-a", original, copied}).status, 0);
    // From here the path in owner no longer exists, yet the lock files in the copy still name it,
    // and the message must still do so.
    std::filesystem::rename(original, original + ".old");
    copy_finds_nothing(copied, owner);
    EXPECT_TRUE(running());
    // The moved original's own commands still find its daemons, which work
    // in it, and stop them.
    const std::string moved = original + ".old";
    EXPECT_NE(RunAt(moved, "nevurta", {"-status"}).out.find("nevurta is running (pid " + std::to_string(rta.pid())),
              std::string::npos);
    // Status 0 alone does not tell a daemon that was stopped from one that was not found. The
    // three Wait() calls that follow decide it: each must see its daemon exit with 0 within 10
    // seconds.
    for (const Daemon &d : daemons) EXPECT_EQ(RunAt(moved, d.program, d.stop).status, 0) << d.program;
    EXPECT_EQ(rta.Wait(), 0);
    EXPECT_EQ(agent.Wait(), 0);
    EXPECT_EQ(collector.Wait(), 0);
}

}  // namespace
