/*
 * Checks how the three daemons read their command lines: option prefixes, value ranges, implied
 * starts, derived paths and the exact messages. Shared rules for matching, paths, start times and
 * accounts are tested first, then each daemon through its own fixture. A fixture initialises the
 * command struct in SetUp, and Parse runs the daemon's parser on it and keeps both output streams.
 * Parses add to the same struct, so tests call SetUp again wherever an earlier result would
 * disturb the next.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <string>

#include "control_fixture.h"
#include "daemon_rules.h"
#include "nevu_start.h"
#include "rta_start.h"
#include "zkdu_start.h"

using ctest_support::Args;

namespace {

TEST(OptionMatch, MinimumInclusiveAndExclusive) {
    // The minimum counts characters with the dash. "-sta" has 4, so with a minimum of 4 the
    // inclusive form accepts it, while the exclusive form wants at least 5 and takes "-stat". A
    // minimum of 7 in the exclusive form therefore demands all 8 characters of "-rootdir". In both
    // forms the argument must be a prefix of the option, which rules out "-statusx", and an empty
    // argument never matches, even with a minimum of 0.
    struct Case {
        const char *argument, *option;
        int minimum, inclusive, exclusive;
    } cases[] = {
        {"-stat", "-status", 4, 1, 1},   {"-sta", "-status", 4, 1, 0},   {"-st", "-status", 4, 0, 0},
        {"-status", "-status", 4, 1, 1}, {"-statusx", "-status", 4, 0, 0}, {"-stop", "-status", 2, 0, 0},
        {"", "-status", 0, 0, 0},        {"-", "-collect", 1, 1, 0},     {"-rootdir", "-rootdir", 7, 1, 1},
        {"-rootdi", "-rootdir", 7, 1, 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(unix_option_compare_inclusive(c.argument, c.option, c.minimum), c.inclusive)
            << c.argument << " " << c.option;
        EXPECT_EQ(unix_option_compare_exclusive(c.argument, c.option, c.minimum), c.exclusive)
            << c.argument << " " << c.option;
    }
}

TEST(PathRule, AbsoluteRelativeDotsAndBackquote) {
    char cwd[PATH_MAX];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    // The small size matters for the last check: 100 characters do not fit into 64 bytes and are
    // refused with -1, not cut short.
    char out[64];
    EXPECT_EQ(daemon_path_value("/d", out, sizeof out), 1);
    EXPECT_STREQ(out, "/d");
    EXPECT_EQ(daemon_path_value("data2", out, sizeof out), 1);
    EXPECT_STREQ(out, "data2");
    // The working directory may be almost PATH_MAX long, and "/../data2" adds 9 characters, so
    // this case needs the wider buffer.
    char wide[PATH_MAX + 16];
    EXPECT_EQ(daemon_path_value("../data2", wide, sizeof wide), 1);
    EXPECT_EQ(std::string(wide), std::string(cwd) + "/../data2");
    // A backquote has its own code, -2, apart from the -1 for a value that is too long.
    EXPECT_EQ(daemon_path_value("`rm -rf /`", out, sizeof out), -2);
    EXPECT_EQ(daemon_path_value(std::string(100, 'a').c_str(), out, sizeof out), -1);
}

TEST(TimeText, ParsesDayMonthYearHourMinute) {
    struct tm when {};
    // struct tm counts years from 1900 and months from 0, so 2012 is stored as 112 and February as
    // 1.
    when.tm_year = 2012 - 1900;
    when.tm_mon = 1;
    when.tm_mday = 23;
    when.tm_hour = 10;
    when.tm_min = 5;
    // -1 leaves it to mktime to find out whether daylight saving applies on that day.
    when.tm_isdst = -1;
    EXPECT_EQ(get_timet("23-Feb-2012:10:05"), mktime(&when));
    // Each text breaks one rule: nothing at all, an unknown month, no time, a character after the
    // minutes, and another field order. The answer for all of them is 0.
    for (const char *bad : {"", "23-Foo-2012:10:05", "23-Feb-2012", "23-Feb-2012:10:05x", "2012-02-23 10:05"})
        EXPECT_EQ(get_timet(bad), 0) << bad;
}

TEST(Accounts, SwitchAndCheck) {
    EXPECT_EQ(tezo_relinquish_root("root"), 1);   // nothing to do
    testing::internal::CaptureStderr();
    // The order of these three calls matters: the checks below expect the agent's message at the
    // very start of the captured text and the other two on later lines.
    EXPECT_EQ(nevu_relinquish_root("no_such_account_xq"), 0);
    EXPECT_EQ(tezo_relinquish_root("no_such_account_xq"), 0);
    EXPECT_EQ(rta_relinquish_root("no_such_account_xq"), 0);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.rfind("account not found no_such_account_xq: ", 0), 0u);
    EXPECT_NE(err.find("\ntezo_ruzidoz, error switching to account no_such_account_xq, "), std::string::npos);
    EXPECT_NE(err.find("\nnevurta, unable to change account to  no_such_account_xq, "), std::string::npos);
    EXPECT_EQ(nevu_am_i_vantrel("no_such_account_xq"), 0);
    // The outcome depends on who runs the tests, so the expected value is taken from getuid.
    EXPECT_EQ(tezo_am_i_vantrel("root"), getuid() == 0 ? 1 : 0);
    EXPECT_EQ(rta_am_i_vantrel(nullptr), 0);
}

// ---- Collector -----------------------------------------------------------------

class CollectorOptions : public testing::Test {
  protected:
    // Tests also call this by hand to get back to the defaults. An ASSERT that fails then leaves
    // only SetUp, and the calling test goes on.
    void SetUp() override { ASSERT_EQ(dc_init_command_line(&cmd), 1); }
    // Both captures must be ended on each call, since Google Test allows one active capture per
    // stream. The texts stay in out and err until the next Parse.
    int Parse(Args args) {
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const int r = dc_parse_command_line(args.argv(), args.argc(), &cmd);
        out = testing::internal::GetCapturedStdout();
        err = testing::internal::GetCapturedStderr();
        return r;
    }
    dc_cmdline cmd{};
    std::string out, err;
};

TEST_F(CollectorOptions, Defaults) {
    EXPECT_EQ(cmd.scan_rate, 2000);
    EXPECT_EQ(cmd.write_rate, 120);
    EXPECT_EQ(cmd.peak_rate, 0);
    EXPECT_EQ(cmd.retain, 30);
    EXPECT_EQ(cmd.max_cpu, 101);
    // Four flags of 0 or 1 can add up to 4 only if each is set; the sums of flags in other tests
    // work the same way.
    EXPECT_EQ(cmd.lock + cmd.fork + cmd.collect_all + cmd.map_disknames, 4);
    EXPECT_STREQ(cmd.filesys_exclude, "tmpfs,devfs,mntfs,lofs,ctfs,fd,proc,objfs");
    EXPECT_STREQ(cmd.user, "root");
    const std::string root = cmd.install_dir;
    EXPECT_EQ(std::string(cmd.lockfile), root + "/tmp/" + ctest_support::HostName() + "_ruzidoz.lock");
    EXPECT_EQ(std::string(cmd.settings_file), root + "/settings/tezo_" + ctest_support::HostName() + ".config");
}

TEST_F(CollectorOptions, NoArgumentsStartsWithTheBanner) {
    EXPECT_EQ(Parse({}), 1);
    // No option at all means start, with the default selection: nine classes on, hba and lpar off.
    EXPECT_EQ(cmd.start, 1);
    EXPECT_EQ(out, "Tezo Performance Ruzidoz  " + std::string(DAEMON_NOTICE) + "\nBuild: V10.0-001  (Feb 23 2012)\n");
    EXPECT_EQ(cmd.cpu + cmd.disk + cmd.process + cmd.memory + cmd.network + cmd.filesys + cmd.nic + cmd.processor +
                  cmd.sysstat,
              9);
    EXPECT_EQ(cmd.hba + cmd.lpar, 0);
}

TEST_F(CollectorOptions, PrefixesFollowTheTableOrder) {
    // "-st" fits -stop, -start and -status alike, and the first match in the table wins. "-sta" no
    // longer fits -stop and gives -start, and "-stat" gives -status. The struct is not reset
    // between these parses, so each check looks at the flag that its own call sets.
    EXPECT_EQ(Parse({"-silent", "-st"}), 1);
    EXPECT_EQ(cmd.stop, 1);
    EXPECT_EQ(out, "");
    EXPECT_EQ(Parse({"-silent", "-stat"}), 1);
    EXPECT_EQ(cmd.status, 1);
    EXPECT_EQ(Parse({"-silent", "-sta", "23-Feb-2012:10:05"}), 1);
    EXPECT_EQ(cmd.start, 1);
    EXPECT_EQ(cmd.start_time_given, 1);
    EXPECT_EQ(Parse({"-silent", "-", "vm"}), 1);   // "-" alone is -collect
    // Naming a class switches collect_all off; otherwise the default selection would apply.
    EXPECT_EQ(cmd.collect_all, 0);
    EXPECT_EQ(cmd.memory, 1);
}

TEST_F(CollectorOptions, ShortVerboseSetsVerboseThenFails) {
    EXPECT_EQ(Parse({"-silent", "-ve"}), 0);
    // The flag stays set although the parse fails, so a caller has to look at the answer before
    // the fields. The complaint goes to stderr and the usage text to stdout.
    EXPECT_EQ(cmd.verbose, 1);
    EXPECT_EQ(err, "Invalid option ---> -ve\n");
    EXPECT_NE(out.find("\nUsage\t:\n\n"), std::string::npos);
}

TEST_F(CollectorOptions, ValueChecks) {
    // Rows sit on both sides of each limit: a poll of 99 is refused and 100 taken, a peak of 60000
    // taken and 60001 refused. Peak also takes 0, though 50 is too small. A value that begins with
    // '-' counts as a missing argument for -dir.
    struct Case {
        std::vector<std::string> args;
        int result;
        const char *message;
    } cases[] = {
        {{"-peak", "60000"}, 1, ""},
        {{"-peak", "0"}, 1, ""},
        {{"-peak", "60001"}, 0, "Invalid argument for peak interval: 60001\n"},
        {{"-peak", "50"}, 0, "Invalid argument for peak interval: 50\n"},   // below one tick
        {{"-poll", "0"}, 0, "Invalid argument for poll interval, 0\n"},
        {{"-poll", "99"}, 0, "Invalid argument for poll interval, 99\n"},
        {{"-poll", "100"}, 1, ""},
        {{"-dump", "0"}, 0, "Invalid argument for dump interval : 0\n"},
        {{"-dump"}, 0, "-dump option requires an argument\n"},
        {{"-maxcpu", "0"}, 0, "Invalid argument for maxcpu\n"},
        {{"-start", "tomorrow"}, 0, "Invalid format for start time. Valid format is DD-MMM-YYYY:HH:MM\n"},
        {{"-end"}, 0, "-end option requires an argument\n"},
        {{"-rootdir"}, 0, "-rootdi option requires an argument\n"},
        {{"-dir", "-k"}, 0, "-dir option requires an argument\n"},
        {{"-user", "-odd"}, 1, ""},   // -user values may begin with '-'
    };
    for (const Case &c : cases) {
        SetUp();
        std::vector<std::string> words{"-silent"};
        words.insert(words.end(), c.args.begin(), c.args.end());
        std::vector<char *> argv{const_cast<char *>("tezo_ruzidoz")};
        // The pointers refer to the strings inside words, so words must be complete before this
        // loop; a later insertion could move the strings.
        for (std::string &w : words) argv.push_back(w.data());
        argv.push_back(nullptr);
        testing::internal::CaptureStderr();
        testing::internal::CaptureStdout();
        // The closing null pointer is not counted: for -peak 60000 the vector holds 5 entries and
        // argc is 4.
        EXPECT_EQ(dc_parse_command_line(argv.data(), static_cast<int>(argv.size() - 1), &cmd), c.result)
            << c.args[0];
        testing::internal::GetCapturedStdout();
        // The whole text is compared, so a row with an empty message also demands that nothing is
        // written to stderr.
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message) << c.args[0];
    }
}

TEST_F(CollectorOptions, RetainOfZeroIsInfinite) {
    EXPECT_EQ(Parse({"-silent", "-retain", "0"}), 1);
    // Here 0 is a real value, and the notice appears in spite of -silent. The agent treats -retain
    // 0 differently and keeps its 30 days.
    EXPECT_EQ(cmd.retain, 0);
    EXPECT_EQ(out, "Data retention is infinate\n");
}

TEST_F(CollectorOptions, CollectWords) {
    EXPECT_EQ(Parse({"-silent", "-collect", "cpu,disk"}), 1);
    EXPECT_EQ(cmd.collect_all, 0);
    EXPECT_EQ(cmd.cpu + cmd.disk, 2);
    EXPECT_EQ(cmd.memory + cmd.process + cmd.network + cmd.filesys + cmd.nic, 0);

    SetUp();
    cmd.filesys = cmd.processor = 0;   // as a settings file may leave them
    EXPECT_EQ(Parse({"-silent", "-collect", "all"}), 1);
    // "all" is the default selection, file systems and processors included.
    EXPECT_EQ(cmd.cpu + cmd.disk + cmd.memory + cmd.process + cmd.sysstat + cmd.network + cmd.nic, 7);
    EXPECT_EQ(cmd.filesys + cmd.processor, 2);
    EXPECT_EQ(cmd.hba + cmd.lpar, 0);

    SetUp();
    // One unknown word fails the whole list, even after a valid one. A list holding just a comma
    // fails too.
    EXPECT_EQ(Parse({"-silent", "-collect", "cpu,bogus"}), 0);
    EXPECT_EQ(out, "Invalid argument for -collect option.\n");
    SetUp();
    EXPECT_EQ(Parse({"-silent", "-collect", ","}), 0);
    SetUp();
    EXPECT_EQ(Parse({"-silent", "-collect"}), 0);
    EXPECT_EQ(out, "-collect option requires argument\n");
}

TEST_F(CollectorOptions, DirectoryValues) {
    // An absolute -dir moves the data and the logs together; a "../" value, tried next, moves the
    // data only.
    EXPECT_EQ(Parse({"-silent", "-dir", "/d"}), 1);
    EXPECT_STREQ(cmd.data_dir, "/d");
    EXPECT_STREQ(cmd.log_dir, "/d");
    SetUp();
    // The log directory is copied before the parse, to show afterwards that it has not moved.
    const std::string logs = cmd.log_dir;
    EXPECT_EQ(Parse({"-silent", "-dir", "../d"}), 1);
    char cwd[PATH_MAX];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    EXPECT_EQ(std::string(cmd.data_dir), std::string(cwd) + "/../d");
    EXPECT_EQ(std::string(cmd.log_dir), logs);
    SetUp();
    EXPECT_EQ(Parse({"-silent", "-dir", "`reboot`"}), 0);
    EXPECT_NE(err.find("backquote"), std::string::npos);
    SetUp();
    // -rootdir derives the data, log and lock paths anew, and the -logdir after it replaces the
    // log path alone.
    EXPECT_EQ(Parse({"-silent", "-rootdir", "/r", "-logdir", "/l"}), 1);
    EXPECT_STREQ(cmd.data_dir, "/r/data");
    EXPECT_STREQ(cmd.log_dir, "/l");
    EXPECT_EQ(std::string(cmd.lockfile), "/r/tmp/" + ctest_support::HostName() + "_ruzidoz.lock");
}

TEST_F(CollectorOptions, EmptyHostNameIsRefused) {
    // The host name becomes part of file names such as the lock file's, so an empty one is not
    // accepted.
    EXPECT_EQ(Parse({"-silent", "-hostname", ""}), 0);
    EXPECT_NE(err.find("host name is empty"), std::string::npos);
}

// ---- Agent ---------------------------------------------------------------------

class AgentOptions : public testing::Test {
  protected:
    void SetUp() override { ASSERT_EQ(nevu_init_command_line(&cmd), 1); }
    // Works like the collector's Parse, but the answers mean something else: an unknown option
    // gives 1 with the usage flag set, so tests check cmd.usage as well.
    int Parse(Args args) {
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const int r = nevu_parse_command_line(args.argv(), args.argc(), &cmd);
        out = testing::internal::GetCapturedStdout();
        err = testing::internal::GetCapturedStderr();
        return r;
    }
    nevu_cmdline cmd{};
    std::string out, err;
};

TEST_F(AgentOptions, Defaults) {
    EXPECT_STREQ(cmd.nevuserver, "0.0.0.0");
    EXPECT_EQ(cmd.port, 1661);
    EXPECT_EQ(cmd.retain_days, 30);
    // Hour and minute are joined into one number: 1 * 100 + 15 is 115, which stands for 01:15.
    EXPECT_EQ(cmd.remote_hour * 100 + cmd.remote_minute, 115);
    EXPECT_EQ(cmd.growth_interval, 900);
    const std::string root = cmd.install_dir, host = ctest_support::HostName();
    EXPECT_EQ(std::string(cmd.rta_lockfile), root + "/tmp/" + host + "_rtdc.lock");
    EXPECT_EQ(std::string(cmd.memory_file), root + "/settings/nevu_" + host + ".memory");
    EXPECT_EQ(std::string(cmd.update_tmp_dir), root + "/tmp/update");
}

TEST_F(AgentOptions, PrefixesAndUsage) {
    EXPECT_EQ(Parse({"-stat"}), 1);
    EXPECT_EQ(cmd.status, 1);
    EXPECT_EQ(out.rfind("NEVUagent ", 0), 0u);
    SetUp();
    EXPECT_EQ(Parse({"-sta"}), 1);   // no agent option: the usage flag
    EXPECT_EQ(cmd.usage, 1);
    EXPECT_EQ(err, "Invalid option ---> -sta\n");
    SetUp();
    EXPECT_EQ(Parse({"-rootdi", "/x"}), 1);   // -rootdir must be written in full
    EXPECT_EQ(cmd.usage, 1);
    EXPECT_EQ(cmd.root_given, 0);
    SetUp();
    EXPECT_EQ(Parse({"-verbose"}), 1);
    // -verbose alone still implies a start, as -port does.
    EXPECT_EQ(cmd.start + cmd.verbose, 2);
}

TEST_F(AgentOptions, PortsSchedulesAndRetain) {
    EXPECT_EQ(Parse({"-port", "2000"}), 1);
    EXPECT_EQ(cmd.port, 2000);
    EXPECT_EQ(cmd.start, 1);
    // 0 and 65536 lie just outside the valid ports 1 to 65535. A refused port leaves the old one
    // in place and does not imply a start.
    for (const char *bad : {"0", "65536", "99999"}) {
        SetUp();
        EXPECT_EQ(Parse({"-port", bad}), 0) << bad;
        EXPECT_EQ(cmd.start, 0);
        EXPECT_EQ(cmd.port, 1661);
    }
    SetUp();
    EXPECT_EQ(Parse({"-remote", "-schedule", "24:00"}), 0);
    EXPECT_EQ(err, "-schedule option must be in format,  HH:MM \n HH is 0 - 23  and MM is 0 - 59  \n");
    SetUp();
    // The time itself is valid; the parse fails because -schedule has no meaning without -remote.
    EXPECT_EQ(Parse({"-schedule", "01:15"}), 0);
    EXPECT_EQ(err, "-schedule requires -remote qualifier\n");
    SetUp();
    EXPECT_EQ(Parse({"-remote", "-schedule", "23:59"}), 1);
    EXPECT_EQ(cmd.remote_hour * 100 + cmd.remote_minute, 2359);
    SetUp();
    // The parse succeeds, but 0 is not taken and the default of 30 days stays.
    EXPECT_EQ(Parse({"-retain", "0"}), 1);
    EXPECT_EQ(cmd.retain_days, 30);
    SetUp();
    EXPECT_EQ(Parse({"-retain"}), 0);
    EXPECT_EQ(err, "-retain option requires an argument\n");
}

// ---- Real-time agent -------------------------------------------------------------

class RtaOptions : public testing::Test {
  protected:
    void SetUp() override { ASSERT_EQ(rta_init_command_line(&cmd), 1); }
    // The real-time agent's counterpart of the two helpers above. Without -silent the banner comes
    // first in out, so tests search for their message in it.
    int Parse(Args args) {
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const int r = rta_parse_command_line(args.argv(), args.argc(), &cmd);
        out = testing::internal::GetCapturedStdout();
        err = testing::internal::GetCapturedStderr();
        return r;
    }
    rta_cmdline cmd{};
    std::string out, err;
};

TEST_F(RtaOptions, Defaults) {
    EXPECT_EQ(cmd.priority, -5);
    EXPECT_EQ(cmd.port, 2101);
    EXPECT_EQ(cmd.data_port, 2102);
    EXPECT_EQ(cmd.scan_rate, 2);
    EXPECT_EQ(cmd.alerts, 1);
    EXPECT_EQ(cmd.process, 0);
    const std::string logs = cmd.log_dir;
    EXPECT_EQ(std::string(cmd.logfile), logs + "/rta_" + ctest_support::HostName() + "_" + daemon_today() + ".log");
}

TEST_F(RtaOptions, CollectWords) {
    EXPECT_EQ(Parse({"-collect", "vm,fs"}), 1);
    SetUp();
    // "v" is too short to stand for vm, and the message names the refused word.
    EXPECT_EQ(Parse({"-collect", "v"}), 0);
    EXPECT_EQ(out.substr(out.find("Invalid")), "Invalid argument for -collect option: v\n");
    SetUp();
    // Words take effect from left to right: noall clears the selection, then cpu is switched on
    // alone.
    EXPECT_EQ(Parse({"-collect", "noall,cpu"}), 1);
    EXPECT_EQ(cmd.collect_all, 0);
    EXPECT_EQ(cmd.cpu, 1);
    EXPECT_EQ(cmd.disk + cmd.memory + cmd.process + cmd.network + cmd.filesys + cmd.processor, 0);
    SetUp();
    // "processo" is long enough to mean processor and not process, and "noproc" then switches off
    // process without touching processor.
    EXPECT_EQ(Parse({"-collect", "processo,noproc"}), 1);
    EXPECT_EQ(cmd.processor, 1);
    EXPECT_EQ(cmd.process, 0);
}

TEST_F(RtaOptions, PortsRootAndUsage) {
    EXPECT_EQ(Parse({"-port", "0"}), 0);
    EXPECT_EQ(cmd.start, 0);
    SetUp();
    // -port is a prefix of -port_rtdc, yet the longer option must reach its own field, data_port,
    // and not port.
    EXPECT_EQ(Parse({"-port_rtdc", "3000"}), 1);
    EXPECT_EQ(cmd.data_port, 3000);
    EXPECT_EQ(cmd.start, 1);
    SetUp();
    EXPECT_EQ(Parse({"-port"}), 0);
    EXPECT_EQ(err, "-port option requires an argument\n");
    SetUp();
    // "-root" is accepted here for -rootdir, and the lock and log paths follow the new root.
    EXPECT_EQ(Parse({"-root", "/r"}), 1);
    EXPECT_EQ(cmd.root_given, 1);
    EXPECT_EQ(std::string(cmd.lockfile), "/r/tmp/" + ctest_support::HostName() + "_rtdc.lock");
    EXPECT_EQ(std::string(cmd.logfile).rfind("/r/logs/rta_", 0), 0u);
    SetUp();
    EXPECT_EQ(Parse({"-rootdir"}), 0);
    // Here a missing value both fails the parse and sets the usage flag, while the agent answers 1
    // for its usage cases.
    EXPECT_EQ(cmd.usage, 1);
    EXPECT_EQ(err, "-rootdir option requires an argument\n");
    SetUp();
    EXPECT_EQ(Parse({"-scan", "0"}), 0);
}

}  // namespace
