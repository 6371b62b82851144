/*
 * Checks event handling from the definition file to the alert: parsing and reloading definitions,
 * counting consecutive dumps, and judging processes, files, services, disks and metrics. The
 * fixture gives each test its own root directory and resets the process-wide event state around
 * it. A test usually writes definitions with Define, loads them with event_load_evntdef, then
 * drives dumps by hand with a dump number and a fixed time. Results are read from the definition
 * records, from the collector log, or from an AlertListener opened on the fixture's port.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <cstring>
#include <string>

#include "alert_listener.h"
#include "sol_platform.h"
#include "test_support.h"
#include "zkdu_events.h"
#include "zkdu_globals.h"

namespace {

constexpr std::time_t kNow = 1781530200;   // 15-Jun-2026 13:30 UTC

struct EventFixture : ::testing::Test {
    vtest::TempDir root;
    void SetUp() override {
        event_reset();
        cmdline = dc_cmdline{};
        std::snprintf(cmdline.install_dir, sizeof cmdline.install_dir, "%s", root.path().c_str());
        std::snprintf(cmdline.settings_dir, sizeof cmdline.settings_dir, "%s/settings", root.path().c_str());
        std::snprintf(cmdline.logfile, sizeof cmdline.logfile, "%s/collector.log", root.path().c_str());
        // The name must match the rta_testhost.config file written below, which carries the port
        // for alerts.
        std::strcpy(cmdline.hostname, "testhost");
        cmdline.write_rate = 120;
        dump_intvl = 1200;
        verbose_flag = 1;
        mkdir(cmdline.settings_dir, 0755);
        // The real-time agent of this root listens on a port of its own.
        rta_port = vtest::FreeLoopbackPort();
        // The port is only reserved by number here. Unless a test opens an AlertListener on it,
        // sending fails and the attempt can be seen only in the log.
        vtest::WriteFile(std::string(cmdline.settings_dir) + "/rta_testhost.config",
                         "RTA_PORT~" + std::to_string(rta_port) + "\n");
    }
    int rta_port = 0;
    void TearDown() override {
        // The definitions and cmdline are globals that outlive the fixture, while the directory
        // their paths point into does not, so both are cleared before the next test.
        event_reset();
        cmdline = dc_cmdline{};
        verbose_flag = 0;
    }
    // Only writes the file; the definitions in force change when the test calls a load or reload.
    void Define(const std::string &text) {
        vtest::WriteFile(event_definition_path(&cmdline), text);
    }
    // Walks the linked list to the given position and returns the list's own record, so later
    // changes such as sent show through the pointer. It returns null past the end or without a
    // list, so tests check the list count before they dereference.
    evntdef_record *Def(int index) {
        ListItem *item = Evntdef_list ? Evntdef_list->first : nullptr;
        for (int i = 0; item && i < index; ++i) item = item->next;
        return item ? static_cast<evntdef_record *>(item->data) : nullptr;
    }
    std::string Log() { return vtest::FileExists(cmdline.logfile) ? vtest::ReadFile(cmdline.logfile) : ""; }
    static int Count(const std::string &text, const std::string &what) {
        int n = 0;
        // The search resumes one character after each hit, so overlapping matches count too: "aa"
        // is found twice in "aaa".
        for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
        return n;
    }
};

TEST_F(EventFixture, DefinitionLinesAreSplitIntoFields) {
    Define("<EVENT_DEF>\n"
           "ping::sshd::>=::0::0::0::::PROCESS::DOWN\n"
           "hours::obj::>=::1::2::30\n"
           "fs::LogicalDisk->/export/home/->free::<::10::0::0::%::metric::\n"
           "deep::A->B->C->D::>=::1::0::0::KB::FILE::\n"
           "db::DBSERV.EXE::>=::0::0::0::::process::down\n"
           "mb::/tmp/f::>=::1::0::1::MB::FILE::\n"
           "gb::/tmp/g::>=::1::0::1::GB::FILE::\n"
           "ld::/export/::>=::0::0::0::::LOGICAL DISK::DOWN\n"
           "short::x::>=::1\n");
    event_load_evntdef(&cmdline);
    ASSERT_EQ(event_flag, 1);
    // Nine definition lines go in and eight come out: "short" has too few fields and is dropped,
    // as is the <EVENT_DEF> header. The indexes below follow the file order.
    ASSERT_EQ(GetListCount(Evntdef_list), 8);

    const evntdef_record *ping = Def(0);
    EXPECT_STREQ(ping->exp_name, "ping");
    EXPECT_STREQ(ping->object, "sshd");
    // A name without "->" serves as both object and counter, and leaves the instance empty.
    EXPECT_STREQ(ping->counter, "sshd");
    EXPECT_STREQ(ping->instance, "");
    EXPECT_STREQ(ping->unit, "");
    EXPECT_STREQ(ping->kind, "PROCESS");
    EXPECT_STREQ(ping->state, "DOWN");
    EXPECT_EQ(ping->duration, 0);
    EXPECT_EQ(ping->countdown, 0);
    EXPECT_EQ(ping->updown, 1);

    EXPECT_EQ(Def(1)->duration, 2 * 3600);   // five separators: the minutes are not read

    const evntdef_record *fs = Def(2);
    EXPECT_STREQ(fs->object, "LogicalDisk");
    // The trailing slash is cut from the instance, and the lower-case kind "metric" is stored in
    // capitals.
    EXPECT_STREQ(fs->instance, "/export/home");
    EXPECT_STREQ(fs->counter, "free");
    EXPECT_STREQ(fs->kind, "METRIC");
    EXPECT_EQ(fs->percent, 1);
    EXPECT_EQ(fs->countdown, 0);

    EXPECT_STREQ(Def(3)->object, "A");
    EXPECT_STREQ(Def(3)->instance, "B");
    // With more than three parts the first two become object and instance and the last becomes the
    // counter, so "C" is not kept in any of them.
    EXPECT_STREQ(Def(3)->counter, "D");
    EXPECT_EQ(Def(3)->file, 1);
    EXPECT_EQ(Def(3)->countdown, 0);

    // The last field of a line without a line end keeps all its characters.
    EXPECT_STREQ(Def(4)->object, "DBSERV");
    EXPECT_STREQ(Def(4)->state, "DOWN");

    // The factors are 1/1024 for MB and 1/1048576 for GB, rounded to nine decimals.
    EXPECT_FLOAT_EQ(Def(5)->unit_factor, 0.000976563f);
    // The fields after the limit are hours and minutes: 0 and 1 make 60 seconds, and the countdown
    // starts from that duration.
    EXPECT_EQ(Def(5)->countdown, 60);
    EXPECT_FLOAT_EQ(Def(6)->unit_factor, 0.000000954f);

    EXPECT_STREQ(Def(7)->object, "/export");
    EXPECT_EQ(Def(7)->updown, 1);
}

TEST_F(EventFixture, ReloadOnlyWhenTheFileIsNewer) {
    const std::string path = event_definition_path(&cmdline);
    Define("a::sshd::>=::0::0::0::::PROCESS::DOWN\n");
    // Writing the file stamps it with the real clock, so each step sets the modification time
    // itself to decide whether the copy counts as newer.
    utimbuf old{kNow - 100, kNow - 100};
    utime(path.c_str(), &old);
    event_load_evntdef(&cmdline);
    ASSERT_EQ(GetListCount(Evntdef_list), 1);

    Define("a::sshd::>=::0::0::0::::PROCESS::DOWN\nb::cron::>=::0::0::0::::PROCESS::DOWN\n");
    utimbuf older{kNow - 200, kNow - 200};
    utime(path.c_str(), &older);
    // The return value is 1 whether the file is older, newer or gone, so only the list count shows
    // if it was read again.
    EXPECT_EQ(event_reload_evntdef_file(&cmdline), 1);
    EXPECT_EQ(GetListCount(Evntdef_list), 1);   // an older copy is not read

    utimbuf later{kNow, kNow};
    utime(path.c_str(), &later);
    EXPECT_EQ(event_reload_evntdef_file(&cmdline), 1);
    EXPECT_EQ(GetListCount(Evntdef_list), 2);

    // A file that goes leaves the definitions in force.
    std::remove(path.c_str());
    EXPECT_EQ(event_reload_evntdef_file(&cmdline), 1);
    EXPECT_EQ(GetListCount(Evntdef_list), 2);
}

TEST_F(EventFixture, ExceptionListHoldsAtMost512Keys) {
    evntdef_record def{};
    std::strcpy(def.kind, "FILE");
    for (int i = 0; i < EVENT_MAX_EXCEPTIONS; ++i) {
        // The object name changes on each pass so that every call adds a new key instead of
        // meeting one already in the list.
        std::snprintf(def.object, sizeof def.object, "/f%d", i);
        ASSERT_NE(event_add_exception(&def, 0), nullptr);
    }
    std::strcpy(def.object, "/one-more");
    EXPECT_EQ(event_add_exception(&def, 0), nullptr);
    // With no room to track the exception, event_occured returns 0, where the duration test gets 1
    // for a recorded occurrence.
    EXPECT_EQ(event_occured(&def, 0, kNow, "MISSING"), 0);
}

TEST_F(EventFixture, AlertLinesInBothForms) {
    evntdef_record def{};
    std::strcpy(def.exp_name, "logsize");
    std::strcpy(def.condition, ">=");
    def.limit = 1000;
    def.measured_value = 2048;
    std::strcpy(def.unit, "KB");
    std::strcpy(def.kind, "FILE");
    // An empty state gives the threshold form, with condition, limit and measured value filled in.
    EXPECT_EQ(event_alert_line(&def, &def, kNow, ""), "logsize::>=::1000.00::2048.00::15-Jun-2026 13:30::KB::FILE::\n");
    std::strcpy(def.exp_name, "sshd-down");
    def.unit[0] = '\0';
    std::strcpy(def.kind, "PROCESS");
    // A state such as DOWN leaves condition, limit and value blank, although def still holds 1000
    // and 2048 from above.
    EXPECT_EQ(event_alert_line(&def, &def, kNow, "DOWN"), "sshd-down::::::::15-Jun-2026 13:30::::PROCESS::DOWN\n");
}

TEST_F(EventFixture, MissingProcessSendsOneAlertUntilItClears) {
    AlertListener rta(rta_port);
    ASSERT_TRUE(rta.ok());
    Define("nosuch::zz_no_such_prog::>=::0::0::0::::PROCESS::DOWN\n");
    event_load_evntdef(&cmdline);
    // All three dumps find the process missing, but once the first alert is delivered, sent is 1
    // and the later dumps stay quiet.
    for (int dump = 0; dump < 3; ++dump) event_checkEvents(dump, kNow + dump * 120);
    const auto messages = rta.WaitFor(1, 5);
    ASSERT_EQ(messages.size(), 1u);
    // The stamp is 120 s before the time passed in, one write interval: 13:30 becomes 13:28. The
    // third dump would have carried 13:32, so this also shows that the alert came from the first.
    EXPECT_EQ(messages[0], "<EVENT>\nnosuch::::::::15-Jun-2026 13:28::::PROCESS::DOWN\n");
    EXPECT_EQ(Def(0)->sent, 1);
}

TEST_F(EventFixture, DurationCountsConsecutiveDumpsAndAStaleRecordStartsAgain) {
    Define("slow::zz_no_such_prog::>=::0::0::5::::PROCESS::DOWN\n");
    event_load_evntdef(&cmdline);
    evntdef_record *def = Def(0);
    // 5 minutes at 120 s a dump: ready at the third consecutive dump.
    EXPECT_EQ(event_occured(def, 0, kNow, "DOWN"), 1);
    EXPECT_EQ(event_occured(def, 1, kNow, "DOWN"), 1);
    EXPECT_EQ(Count(Log(), "I-SEND_ALRT"), 0);
    // The process was back at dump 2: the count starts again at dump 3.
    EXPECT_EQ(event_occured(def, 3, kNow, "DOWN"), 1);
    EXPECT_EQ(event_occured(def, 4, kNow, "DOWN"), 1);
    EXPECT_EQ(Count(Log(), "I-SEND_ALRT"), 0);
    // Dumps 3, 4 and 5 are the first three in a row. Without the restart after the gap, the alert
    // would have come earlier than dump 5.
    EXPECT_EQ(event_occured(def, 5, kNow, "DOWN"), 1);
    EXPECT_EQ(Count(Log(), "I-SEND_ALRT"), 1);
    // Nobody listened: not sent, so the next ready step tries again.
    EXPECT_EQ(def->sent, 0);
    EXPECT_NE(Log().find("SendAlertToRta:  error connecting to nevurta\n"), std::string::npos);
    AlertListener rta(rta_port);
    ASSERT_TRUE(rta.ok());
    // Three more consecutive dumps are enough for a retry even if the full duration has to be
    // counted again, and exactly one message must arrive.
    for (int dump = 6; dump <= 8; ++dump) event_occured(def, dump, kNow, "DOWN");
    EXPECT_EQ(rta.WaitFor(1, 5).size(), 1u);
    EXPECT_EQ(def->sent, 1);
}

TEST_F(EventFixture, FileSizeAndMissingFile) {
    const std::string small = root.file("small"), exact = root.file("exact"), gone = root.file("gone");
    vtest::WriteFile(small, std::string(99, 'x'));
    vtest::WriteFile(exact, std::string(100, 'x'));
    // The first two files sit just under and exactly at the limit of 100, and the third does not
    // exist.
    Define("lt::" + small + "::<::100::0::0::KB::FILE::\n" + "ge::" + exact + "::>=::100::0::0::KB::FILE::\n" +
           "miss::" + gone + "::>=::100::0::0::KB::FILE::\n");
    event_load_evntdef(&cmdline);
    event_checkEvents(0, kNow);
    std::string log = Log();
    EXPECT_EQ(Count(log, "I-SEND_ALRT :event_Occured: SendAlertToRTA...: lt::<::100.00::99.00::"), 1) << log;
    // A file of exactly 100 bytes sends nothing, while 101 bytes does in the second check below.
    EXPECT_EQ(Count(log, "SendAlertToRTA...: ge::"), 0);
    // A file that is not there is reported as MISSING in the state form, even though its
    // definition asks for a size.
    EXPECT_EQ(Count(log, "SendAlertToRTA...: miss::::::::15-Jun-2026 13:28::KB::FILE::MISSING\n"), 1);
    vtest::WriteFile(exact, std::string(101, 'x'));
    event_checkEvents(1, kNow);
    EXPECT_EQ(Count(Log(), "SendAlertToRTA...: ge::>=::100.00::101.00::"), 1);
}

TEST_F(EventFixture, ServicesThroughTheStatusProgram) {
    mkdir(root.file("bin").c_str(), 0755);
    const std::string svcs = root.file("bin/svcs");
    vtest::WriteFile(svcs,
                     "#!/bin/sh\n"
                     "echo 'STATE          STIME    FMRI'\n"
                     "case \"$1\" in\n"
                     "  up) echo 'online 10:00:00 svc:/up:default' ;;\n"
                     "  broken) echo 'maintenance 10:00:00 svc:/broken:default' ;;\n"
                     "  *) echo 'svcs: Pattern does not match any instances' >&2 ;;\n"
                     "esac\n");
    chmod(svcs.c_str(), 0755);
    // The answers are 1 for online, 0 for a service in another state, -1 when no service matches
    // and -2 when nothing can be told.
    EXPECT_EQ(GetServiceStatus("up"), 1);
    EXPECT_EQ(GetServiceStatus("broken"), 0);
    EXPECT_EQ(GetServiceStatus("nothing"), -1);
    // The stub would answer "-a" with its no-match text, which gives -1. Getting -2 shows that a
    // name starting with a dash is not treated as a service to look up.
    EXPECT_EQ(GetServiceStatus("-a"), -2);

    Define("s1::up::>=::0::0::0::::SERVICE::DOWN\ns2::broken::>=::0::0::0::::SERVICE::DOWN\n"
           "s3::nothing::>=::0::0::0::::SERVICE::DOWN\ns4::-v::>=::0::0::0::::SERVICE::DOWN\n");
    event_load_evntdef(&cmdline);
    event_checkEvents(0, kNow);
    std::string log = Log();
    EXPECT_EQ(Count(log, "SendAlertToRTA...: s1"), 0);
    EXPECT_EQ(Count(log, "SendAlertToRTA...: s2::::::::15-Jun-2026 13:28::::SERVICE::DOWN"), 1) << log;
    // An unknown service is reported as MISSING although the definition says DOWN; s4, whose
    // answer is -2, causes no alert.
    EXPECT_EQ(Count(log, "SendAlertToRTA...: s3::::::::15-Jun-2026 13:28::::SERVICE::MISSING"), 1);
    EXPECT_EQ(Count(log, "SendAlertToRTA...: s4"), 0);

    // A status program that hangs is ended in time and tells nothing.
    vtest::WriteFile(svcs, "#!/bin/sh\nexec sleep 30\n");
    // One second is far below the stub's 30 second sleep. The limit is process-wide, so it is
    // raised again afterwards to keep it from cutting short later lookups.
    EventSetSvcsTimeout(1);
    EXPECT_EQ(GetServiceStatus("broken"), -2);
    EventSetSvcsTimeout(10);
    EXPECT_NE(Log().find(" did not answer in 1 seconds\n"), std::string::npos);

    // A status program that cannot be run tells nothing: no alert.
    std::remove(svcs.c_str());
    // Where the system has its own svcs, that program could answer in place of the removed stub,
    // so this part runs only without one.
    if (access("/usr/bin/svcs", X_OK) != 0) {
        EXPECT_EQ(GetServiceStatus("broken"), -2);
        event_checkEvents(1, kNow);
        // The log accumulates over the test, so a count of 1 is the alert from dump 0 and shows
        // that dump 1 added none.
        EXPECT_EQ(Count(Log(), "SendAlertToRTA...: s2"), 1);
    }
}

TEST_F(EventFixture, LogicalDisksMatchTheWholeMountPoint) {
    vtest::TempDir fixture;
    mkdir(fixture.file("etc").c_str(), 0755);
    vtest::WriteFile(fixture.file("etc/mnttab"),
                     "/dev/dsk/c0d0s0\t/\tufs\trw\t0\n/dev/dsk/c0d0s7\t/export/home\tufs\trw\t0\n"
                     "srv:/pub\t/net/pub\tnfs\tro\t0\n");
    // Points the mount lookup at the fixture's etc/mnttab instead of the machine's own table.
    SolSetRoot(fixture.path().c_str());
    EXPECT_EQ(event_FindLogicalDisk("/"), 1);
    EXPECT_EQ(event_FindLogicalDisk("/export/home"), 1);
    // "/export" is only a leading part of the mounted "/export/home", so it counts as not mounted
    // and gives -1.
    EXPECT_EQ(event_FindLogicalDisk("/export"), -1);
    EXPECT_EQ(event_FindLogicalDisk("/exp"), -1);

    Define("root::/::>=::0::0::0::::LOGICALDISK::DOWN\nexport::/export/::>=::0::0::0::::LOGICAL DISK::DOWN\n");
    event_load_evntdef(&cmdline);
    event_checkEvents(0, kNow);
    const std::string log = Log();
    EXPECT_EQ(Count(log, "SendAlertToRTA...: root"), 0);
    // The definition's "/export/" is cut to "/export", which is not in the table, so the disk is
    // reported as DOWN.
    EXPECT_EQ(Count(log, "SendAlertToRTA...: export::::::::15-Jun-2026 13:28::::LOGICAL DISK::DOWN"), 1) << log;

    SolSetRoot("/nonexistent-root");
    // An unreadable mount table gives 0, which keeps "cannot tell" apart from -1 for a disk that
    // is not mounted.
    EXPECT_EQ(event_FindLogicalDisk("/"), 0);
    SolSetRoot("");
}

TEST_F(EventFixture, FileSystemAndProcessThresholds) {
    Define("pct::LogicalDisk->/data->free::<::10::0::0::%::METRIC::\n"
           "kb::LogicalDisk->/data->free::>=::1000::0::0::KB::METRIC::\n"
           "cpu::Process->java->cpu::>=::50::0::0::%::METRIC::\n");
    event_load_evntdef(&cmdline);
    struct statvfs fs {};
    fs.f_blocks = 1000;
    fs.f_bavail = 50;   // 5 % free
    fs.f_frsize = 4096; // 200 KB free
    // 50 of 1000 blocks is 5 %, below the 10 % limit, so "pct" fires. The same 50 blocks of 4096
    // bytes are 200 KB, short of the 1000 KB that "kb" needs.
    Event_MatchFSAndSendExceptions("/data", &fs, 0, kNow);
    Event_MatchFSAndSendExceptions("/other", &fs, 0, kNow);
    // Shares of the machine's CPU: 0.75 is 75 %, at or above the rule's 50 %.
    Event_MatchMatricAndSendExceptions("/usr/bin/java", 0.75, 1, kNow);
    Event_MatchMatricAndSendExceptions("/usr/bin/perl", 0.99, 1, kNow);
    const std::string log = Log();
    EXPECT_EQ(Count(log, "SendAlertToRTA...: pct::<::10.00::5.00::"), 1) << log;
    EXPECT_EQ(Count(log, "SendAlertToRTA...: kb"), 0);
    EXPECT_EQ(Count(log, "SendAlertToRTA...: cpu::>=::50.00::75.00::"), 1);
    // The total of two also proves that "/other" and perl, which no definition names, sent
    // nothing.
    EXPECT_EQ(Count(log, "SendAlertToRTA...: "), 2);

    // No block available gives 0 %, whatever the total.
    fs.f_bavail = 0;
    // With zero blocks in total the share would be 0 / 0, so this pins the measured value to 0
    // rather than an undefined number.
    fs.f_blocks = 0;
    Event_MatchFSAndSendExceptions("/data", &fs, 1, kNow);
    EXPECT_FLOAT_EQ(Def(0)->measured_value, 0.0f);
}

}  // namespace
