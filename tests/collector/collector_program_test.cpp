#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <map>
#include <regex>
#include <string>
#include <thread>

#include "alert_listener.h"
#include "sol_platform.h"
#include "test_support.h"
#include "zkd_records.h"

namespace {

std::string HostName() {
    char host[256] = {};
    gethostname(host, sizeof host - 1);
    if (char *dot = std::strchr(host, '.')) *dot = '\0';
    return host;
}

std::string UserName() {
    const passwd *pw = getpwuid(getuid());
    return pw ? pw->pw_name : "root";
}

std::string Today() {
    char text[32] = {};
    const std::time_t now = std::time(nullptr);
    struct tm local {};
    localtime_r(&now, &local);
    std::strftime(text, sizeof text, "%Y%b%d", &local);
    return text;
}

struct CollectorRoot {
    vtest::TempDir root;
    CollectorRoot() {
        for (const char *d : {"data", "logs", "tmp", "settings", "bin"}) mkdir(root.file(d).c_str(), 0755);
    }
    std::string DataFile(int n) const {
        return root.file("data/wqhsx_" + HostName() + "_" + Today() + ".zkd-" + std::to_string(n));
    }
    std::string Lock() const { return root.file("tmp/" + HostName() + "_ruzidoz.lock"); }
    std::vector<std::string> Args(std::vector<std::string> extra) const {
        std::vector<std::string> args{vtest::BuiltProgram("tezo_ruzidoz"), "-rootdir", root.path()};
        args.insert(args.end(), extra.begin(), extra.end());
        return args;
    }
    std::vector<std::string> StartArgs() const {
        return Args({"-nofork", "-user", UserName(), "-dump", "1", "-peak", "500", "-retain", "0"});
    }
};

// Waits until the file holds at least `intervals` interval records.
bool WaitForIntervals(const std::string &path, std::size_t intervals, int seconds = 20) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < end) {
        if (vtest::FileExists(path)) {
            const auto types = ZkdTypes(ReadZkdRecords(path));
            if (static_cast<std::size_t>(std::count(types.begin(), types.end(), 7)) >= intervals) return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

TEST(CollectorDaemon, CollectsStatusStopsAndAlertsOnce) {
    CollectorRoot r;
    AlertListener rta;
    ASSERT_TRUE(rta.ok());
    vtest::WriteFile(r.root.file("settings/rta_" + HostName() + ".config"),
                     "RTA_PORT~" + std::to_string(rta.port()) + "\n");
    vtest::WriteFile(r.root.file("settings/eventdef_" + HostName() + ".dat"),
                     "gone::zz_not_running::>=::0::0::0::::PROCESS::DOWN\n");

    vtest::Background collector(r.StartArgs());
    ASSERT_TRUE(WaitForIntervals(r.DataFile(1), 3)) << collector.out() << collector.err();
    EXPECT_NE(collector.out().find("\ntezo_ruzidoz started (pid = " + std::to_string(collector.pid()) + ")\n"),
              std::string::npos);

    const auto status = vtest::Run(r.Args({"-status"}));
    EXPECT_EQ(status.status, 1);   // dc_status's answer: running
    EXPECT_NE(status.out.find("Data dump interval\t\t:\t1 seconds.\n"), std::string::npos) << status.out;
    EXPECT_NE(vtest::ReadFile(r.Lock()).find("CURRENT_DATA_FILE~" + r.DataFile(1)), std::string::npos);

    const auto stop = vtest::Run(r.Args({"-stop"}));
    EXPECT_EQ(stop.status, 0);
    EXPECT_EQ(collector.Wait(), 0);
    EXPECT_FALSE(vtest::FileExists(r.Lock()));

    // One alert, whatever the number of dumps that found the process gone.
    const auto messages = rta.WaitFor(1, 2);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(std::regex_match(messages[0], std::regex("<EVENT>\ngone::::::::\\d\\d-[A-Z][a-z][a-z]-\\d{4} "
                                                         "\\d\\d:\\d\\d::::PROCESS::DOWN\n")))
        << messages[0];

    const std::string bytes = vtest::ReadFile(r.DataFile(1));
    EXPECT_EQ(bytes.substr(0, 13), std::string("\x0d\0\0\0\x63\0\0\0\x04P730", 13));
    const auto records = ReadZkdRecords(r.DataFile(1));
    const auto head = ZkdHeadTypes();
    ASSERT_GT(records.size(), head.size() + 3);
    const auto types = ZkdTypes(records);
    EXPECT_EQ(std::vector<int>(types.begin(), types.begin() + static_cast<long>(head.size())), head);
    EXPECT_EQ(ZkdConfigRates(records[head.size() - 1]), (std::vector<int>{2000, 1, 500}));
    // Each dump after the first: the interval, then the classes' records in
    // dump order (metric, machine with its peak twins, disks, CPU, process,
    // network, file systems, adapters, interfaces), ending with the system
    // statistics and its peak twin.
    const std::map<int, int> rank = {{7, 0}, {3, 1},  {6, 2},  {23, 2},  {2, 3},   {1, 4},
                                     {4, 5}, {8, 6},  {12, 7}, {13, 8},  {15, 9},  {16, 10}, {26, 11}};
    std::vector<std::vector<int>> dumps;
    for (std::size_t i = head.size(); i < types.size(); ++i) {
        if (types[i] == 7) dumps.emplace_back();
        ASSERT_FALSE(dumps.empty());
        dumps.back().push_back(types[i]);
    }
    ASSERT_GE(dumps.size(), 3u);
    for (const auto &dump : dumps) {
        ASSERT_GE(dump.size(), 3u);
        EXPECT_EQ(dump[dump.size() - 2], 16);
        EXPECT_EQ(dump.back(), 26);   // the file ends with a whole dump
        for (std::size_t i = 1; i < dump.size(); ++i) {
            ASSERT_TRUE(rank.count(dump[i])) << dump[i];
            EXPECT_LE(rank.at(dump[i - 1]), rank.at(dump[i]));
        }
        EXPECT_EQ(std::count(dump.begin(), dump.end(), 1), 1);
        EXPECT_EQ(std::count(dump.begin(), dump.end(), 6), sol_sysconf(_SC_NPROCESSORS_ONLN));
    }
}

// A settings file of the site's own that names no class (a comment and a
// retention) leaves the default selection in place: CPU, memory, machine,
// processes and the system statistics in every dump.
TEST(CollectorDaemon, ASettingsFileWithoutClassLinesCollectsTheDefaultClasses) {
    CollectorRoot r;
    vtest::WriteFile(r.root.file("settings/tezo_" + HostName() + ".config"), "# the site's collector\nRETAIN~5\n");
    vtest::Background collector(r.Args({"-nofork", "-user", UserName(), "-dump", "1"}));
    ASSERT_TRUE(WaitForIntervals(r.DataFile(1), 3)) << collector.out() << collector.err();
    EXPECT_EQ(vtest::Run(r.Args({"-stop"})).status, 0);
    EXPECT_EQ(collector.Wait(), 0);
    const auto types = ZkdTypes(ReadZkdRecords(r.DataFile(1)));
    std::vector<std::vector<int>> dumps;
    for (std::size_t i = ZkdHeadTypes().size(); i < types.size(); ++i) {
        if (types[i] == 7) dumps.emplace_back();
        if (!dumps.empty()) dumps.back().push_back(types[i]);
    }
    ASSERT_GE(dumps.size(), 3u);
    for (std::size_t d = 1; d < dumps.size(); ++d) {
        SCOPED_TRACE(d);
        for (int type : {1, 3, 4, 6, 16})
            EXPECT_GT(std::count(dumps[d].begin(), dumps[d].end(), type), 0) << type;
    }
    EXPECT_EQ(vtest::ReadFile(r.root.file("settings/tezo_" + HostName() + ".config")),
              "# the site's collector\nRETAIN~5\n");
}

TEST(CollectorDaemon, SecondStartOfTheDayWritesTheNextFileAndEndsOnSigterm) {
    CollectorRoot r;
    {
        vtest::Background first(r.StartArgs());
        ASSERT_TRUE(WaitForIntervals(r.DataFile(1), 1)) << first.err();
        kill(first.pid(), SIGTERM);
        EXPECT_EQ(first.Wait(), 0);
        EXPECT_FALSE(vtest::FileExists(r.Lock()));
    }
    vtest::Background second(r.StartArgs());
    ASSERT_TRUE(WaitForIntervals(r.DataFile(2), 1)) << second.err();
    kill(second.pid(), SIGINT);
    EXPECT_EQ(second.Wait(), 0);
    EXPECT_FALSE(vtest::FileExists(r.Lock()));
    EXPECT_FALSE(vtest::FileExists(r.DataFile(3)));
}

// The dumps of a file: each the record types from its interval record on.
std::vector<std::vector<int>> DumpsOf(const std::vector<int> &types) {
    std::vector<std::vector<int>> dumps;
    for (const int type : types) {
        if (type == 7) dumps.emplace_back();
        if (!dumps.empty()) dumps.back().push_back(type);
    }
    return dumps;
}

int CountOf(const std::string &text, const std::string &what) {
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// A full disk (a file-size limit on the collector): the failure is logged
// once a dump at most, the collector goes on, and the file keeps the head
// and whole dumps only.
TEST(CollectorDaemon, FullDiskLosesWholeDumpsAndTheCollectorGoesOn) {
    // The sizes of the head and of a dump on this machine.
    std::size_t head = 0, dump = 0;
    {
        CollectorRoot sizes;
        vtest::Background collector(sizes.Args({"-nofork", "-user", UserName(), "-dump", "1", "-retain", "0"}));
        ASSERT_TRUE(WaitForIntervals(sizes.DataFile(1), 2)) << collector.err();
        kill(collector.pid(), SIGINT);
        EXPECT_EQ(collector.Wait(), 0);
        const auto records = ReadZkdRecords(sizes.DataFile(1));
        std::size_t at = 0;
        int intervals = 0;
        for (const auto &record : records) {
            if (record.type == 7 && ++intervals == 1) head = at;
            if (record.type == 7 && intervals == 2) dump = at - head;
            at += record.payload.size() + 8;
        }
        ASSERT_GT(head, 0u);
        ASSERT_GT(dump, 0u);
    }
    // Room for the head, two dumps and half of the next: a dump grows with
    // the processes of the machine, and on a busy one the next run's dumps
    // can be much larger than the measured one.
    CollectorRoot r;
    std::vector<std::string> args = r.Args({"-nofork", "-user", UserName(), "-dump", "1", "-retain", "0"});
    args.insert(args.begin(), {"/usr/bin/prlimit", "--fsize=" + std::to_string(head + dump * 5 / 2) + ":", "--"});
    const auto started = std::chrono::steady_clock::now();
    vtest::Background collector(args);
    const std::string log_path = r.root.file("logs/wqhsx_" + HostName() + "_" + Today() + ".log");
    const std::string goes_on = "this dump is left out of the data file, the collector goes on";
    for (int i = 0; i < 900 && CountOf(vtest::FileExists(log_path) ? vtest::ReadFile(log_path) : "", goes_on) < 3;
         ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const auto status = vtest::Run(r.Args({"-silent", "-status"}));
    EXPECT_EQ(status.status, 1) << status.out;   // still running
    EXPECT_EQ(vtest::Run(r.Args({"-silent", "-stop"})).status, 0);
    EXPECT_EQ(collector.Wait(), 0);
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - started).count();

    const std::string log = vtest::ReadFile(log_path);
    const int failures = CountOf(log, "fwrite failed");
    EXPECT_GE(CountOf(log, goes_on), 3) << log;
    EXPECT_EQ(failures, CountOf(log, goes_on)) << log;
    EXPECT_LE(failures, seconds + 1) << log;   // one line a dump at most, a dump a second
    EXPECT_EQ(collector.out().find("exiting"), std::string::npos);
    // The head and whole dumps, nothing of the lost ones.
    const auto records = ReadZkdRecords(r.DataFile(1));
    std::size_t bytes = 0;
    for (const auto &record : records) bytes += record.payload.size() + 8;
    EXPECT_EQ(bytes, vtest::ReadFile(r.DataFile(1)).size());
    const auto dumps = DumpsOf(ZkdTypes(records));
    ASSERT_GE(dumps.size(), 1u);
    for (const auto &d : dumps) EXPECT_EQ(d.back(), 16);   // each ends with the system statistics
}

TEST(CollectorDaemon, OnlyRootOrTheConfiguredUserMayStartOrStop) {
    CollectorRoot r;
    chmod(r.root.path().c_str(), 0755);
    // Run as an account that is neither root nor the configured user.
    std::vector<std::string> args = r.Args({"-nofork", "-user", "zz_somebody_else"});
    std::vector<std::string> stop = r.Args({"-stop", "-user", "zz_somebody_else"});
    if (getuid() == 0) {
        if (access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "no setpriv to leave root";
        const std::vector<std::string> as_nobody{"/usr/bin/setpriv", "--reuid=65534", "--regid=65534",
                                                 "--clear-groups"};
        args.insert(args.begin(), as_nobody.begin(), as_nobody.end());
        stop.insert(stop.begin(), as_nobody.begin(), as_nobody.end());
    }
    const std::string refused = "\ntezo_ruzidoz can be started or stopped only by an authorized account.\n"
                                "Type tezo_ruzidoz -help for command line options.\n";
    for (const auto &command : {args, stop}) {
        const auto result = vtest::Run(command);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err, refused);
    }
    EXPECT_FALSE(vtest::FileExists(r.Lock()));
}

}  // namespace

namespace {

// The build for systems without process privileges finds no kernel memory
// here: it says so in its log, leaves the network protocol class out and
// collects everything else.
TEST(CollectorDaemon, KernelMemoryBuildWithoutKernelMemoryLeavesTheProtocolsOut) {
    CollectorRoot r;
    std::vector<std::string> args = r.StartArgs();
    args[0] = vtest::BuiltProgram("tezo_ruzidoz_kmem");
    vtest::Background collector(args);
    ASSERT_TRUE(WaitForIntervals(r.DataFile(1), 2)) << collector.out() << collector.err();

    // It sees itself: -status says it runs, a second start is refused, and
    // -stop ends it (its kept name "tezo_ruzidoz_km" is not the plain build's).
    const std::string pid = std::to_string(collector.pid());
    std::vector<std::string> status = r.Args({"-silent", "-status"});
    status[0] = args[0];
    const auto shown = vtest::Run(status);
    EXPECT_EQ(shown.status, 1);
    EXPECT_EQ(shown.out.rfind("\ntezo_ruzidoz_kmem is running (pid " + pid + ") \n\n", 0), 0u) << shown.out;
    const auto plain = vtest::Run(r.Args({"-silent", "-status"}));
    EXPECT_EQ(plain.status, 1) << plain.out;
    const auto again = vtest::Run(args);
    EXPECT_EQ(again.status, 0);
    EXPECT_NE(again.out.find("tezo_ruzidoz_kmem is running (pid " + pid + ")"), std::string::npos) << again.out;
    EXPECT_EQ(vtest::ReadFile(r.Lock()).rfind(pid + "@", 0), 0u);
    std::vector<std::string> stop = r.Args({"-silent", "-stop"});
    stop[0] = args[0];
    const auto stopped = vtest::Run(stop);
    EXPECT_EQ(stopped.out, "\nStopping tezo_ruzidoz_kmem (pid " + pid + ")\n");
    EXPECT_EQ(collector.Wait(), 0);
    EXPECT_FALSE(vtest::FileExists(r.Lock()));

    const std::string log = vtest::ReadFile(r.root.file("logs/wqhsx_" + HostName() + "_" + Today() + ".log"));
    EXPECT_NE(log.find(",  Open /dev/kmem failed...\n"), std::string::npos) << log;
    const auto types = ZkdTypes(ReadZkdRecords(r.DataFile(1)));
    EXPECT_EQ(std::count(types.begin(), types.end(), 8), 0);    // network protocols
    EXPECT_GT(std::count(types.begin(), types.end(), 1), 0);    // the CPU class still runs
}

}  // namespace
