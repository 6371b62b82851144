/*
 * Drives the collector's data file handling and its dump loop from clocks that the tests move by
 * hand, inside a temporary directory tree. The fixture puts the shared globals (command line,
 * first-pass flag, interval count, current and peak samples) into a known state before each test
 * and releases them afterwards. A typical test opens a data file, stores values in the samples,
 * moves the clock, dumps, and reads the records back from disk. FirstPass stays 1 until a test
 * clears it, and interval records are expected only after that.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "sol_platform.h"
#include "test_support.h"
#include "zkd_records.h"
#include "zkdu_events.h"
#include "zkdu_file.h"
#include "zkdu_globals.h"
#include "zkdu_loop.h"
#include "zkdu_sysstat.h"

namespace {

std::time_t fake_now = 0;
std::time_t FakeClock() { return fake_now; }

// A monotonic clock on which each dump takes `fake_dump_ns`: once a dump
// has begun (ninterval moved on), the clock reads that much later.
std::int64_t fake_monotonic = 0;
std::int64_t fake_dump_ns = 0;
std::int32_t fake_dumps_seen = 0;
// The cost of a dump is charged once: with 700 ms a dump, the first call after ninterval goes from
// 0 to 1 adds 700,000,000 ns, and later calls return the same time until ninterval moves again.
// Reset fake_dumps_seen together with ninterval, or the next call charges a dump that did not
// happen.
std::int64_t FakeMonotonic() {
    if (ninterval != fake_dumps_seen) {
        fake_monotonic += fake_dump_ns;
        fake_dumps_seen = ninterval;
    }
    return fake_monotonic;
}

// 16-Dec-2026 23:59:50 and the next day, UTC.
constexpr std::time_t kLateEvening = 1797465590;
// 23:59:50 plus 30 s is 00:00:20 on 17 December, just past the change of day.
constexpr std::time_t kNextMorning = kLateEvening + 30;

struct CollectorFixture : ::testing::Test {
    vtest::TempDir root;
    char base[DC_PATH_SIZE] = {};
    void SetUp() override {
        cmdline = dc_cmdline{};
        dc_init_command_line(&cmdline);
        dc_adjust_path_settings(&cmdline, root.path().c_str());
        std::strcpy(cmdline.hostname, "testhost");
        for (const char *d : {"data", "logs", "tmp", "settings"}) mkdir(root.file(d).c_str(), 0755);
        cmdline.lock = 0;
        cmdline.retain = 0;
        cmdline.sysstat = 1;
        cmdline.write_rate = 120;
        cmdline.scan_rate = 2000;
        cmdline.peak_rate = 0;
        // Comes after the rates are set; a test that changes a rate calls it again.
        ZkduApplySettings(cmdline);
        fake_now = kLateEvening;
        ZkduSetClock(FakeClock);
        FirstPass = 1;
        ninterval = 0;
        current_sysstat = SysStatSample{};
        peak_sysstat = SysStatSample{};
        SysStatSetSource(nullptr);
        event_reset();
    }
    // The globals outlive the fixture object, so the file is closed and the clock handed back
    // here; otherwise the next test in this program would inherit them.
    void TearDown() override {
        CloseFile();
        ZkduSetClock(nullptr);
        event_reset();
        cmdline = dc_cmdline{};
    }
    std::string Data(const std::string &name) { return root.file("data/" + name); }
    // The day in the generated name comes from the fake clock, so set fake_now first. The function
    // returns void because ASSERT_EQ needs that; a failure leaves this helper, not the calling
    // test.
    void Open() {
        GenerateFilename(&cmdline, base);
        ASSERT_EQ(OpenFile(&cmdline, base), 1);
    }
};

TEST_F(CollectorFixture, HeadRecordsInOrder) {
    cmdline.peak_rate = 1000;
    ZkduApplySettings(cmdline);
    Open();
    EXPECT_STREQ(cmdline.datafile, Data("wqhsx_testhost_2026Dec16.zkd-1").c_str());
    EXPECT_STREQ(cmdline.logfile, root.file("logs/wqhsx_testhost_2026Dec16.log").c_str());
    CloseFile();
    const std::string bytes = vtest::ReadFile(cmdline.datafile);
    // The count of 13 is needed because the literal contains zero bytes and would otherwise end at
    // the first one. It covers two 4-byte numbers and a text with its length byte: 4 + 4 + 1 + 4 =
    // 13, which is also the value of the first number.
    EXPECT_EQ(bytes.substr(0, 13), std::string("\x0d\0\0\0\x63\0\0\0\x04P730", 13));
    const auto records = ReadZkdRecords(cmdline.datafile);
    EXPECT_EQ(ZkdTypes(records), ZkdHeadTypes());
    const ZkdRawRecord &config = records.back();
    EXPECT_EQ(ZkdConfigRates(config), (std::vector<int>{2000, 120, 1000}));
    // Two texts, each after its length byte: 1 + 4 + 1 + 24 = 30 bytes.
    EXPECT_EQ(config.payload.substr(0, 30), "\x04P730\x18Tezo Ruzidoz for Solaris");
}

// Without append, the lowest free number is taken: with 1 and 3 present the first open fills the
// gap at 2, and the second goes on to 4.
TEST_F(CollectorFixture, NextFreeFileOfTheDayOrAppend) {
    vtest::WriteFile(Data("wqhsx_testhost_2026Dec16.zkd-1"), "");
    vtest::WriteFile(Data("wqhsx_testhost_2026Dec16.zkd-3"), "");
    Open();
    EXPECT_STREQ(cmdline.datafile, Data("wqhsx_testhost_2026Dec16.zkd-2").c_str());
    CloseFile();
    Open();
    EXPECT_STREQ(cmdline.datafile, Data("wqhsx_testhost_2026Dec16.zkd-4").c_str());
    CloseFile();

    // With -append the day's last file is continued.
    cmdline.append = 1;
    vtest::WriteFile(Data("wqhsx_testhost_2026Dec16.zkd-4"), "OLD!");
    Open();
    CloseFile();
    EXPECT_STREQ(cmdline.datafile, Data("wqhsx_testhost_2026Dec16.zkd-4").c_str());
    const std::string bytes = vtest::ReadFile(Data("wqhsx_testhost_2026Dec16.zkd-4"));
    EXPECT_EQ(bytes.substr(0, 4), "OLD!");
    // The continued file gets a complete new head behind the old bytes, here at offset 4.
    EXPECT_EQ(bytes.substr(4, 13), std::string("\x0d\0\0\0\x63\0\0\0\x04P730", 13));
    EXPECT_FALSE(vtest::FileExists(Data("wqhsx_testhost_2026Dec16.zkd-5")));
}

TEST_F(CollectorFixture, AppendStartsTheDayWithTheFirstFile) {
    cmdline.append = 1;
    Open();
    EXPECT_STREQ(cmdline.datafile, Data("wqhsx_testhost_2026Dec16.zkd-1").c_str());
}

TEST_F(CollectorFixture, FirstDumpWritesNothingThenIntervalsAndANewFileAtTheChangeOfDay) {
    cmdline.peak_rate = 1000;
    ZkduApplySettings(cmdline);
    Open();
    const std::string first = cmdline.datafile;
    DumpData2file(fake_now);
    FirstPass = 0;
    EXPECT_EQ(ReadZkdRecords(first).size(), ZkdHeadTypes().size());

    SysStatRaisePeak(SYSSTAT_PROCESSES, 40);
    SysStatRaisePeak(SYSSTAT_PROCESSES, 30);   // not greater: kept at 40
    SysStatSet(SYSSTAT_PROCESSES, 35);
    fake_now += 5;
    DumpData2file(fake_now);
    auto records = ReadZkdRecords(first);
    ASSERT_EQ(records.size(), ZkdHeadTypes().size() + 3);
    // This refers into the vector, so it must not be used once records is assigned again below.
    const ZkdRawRecord &interval = records[records.size() - 3];
    EXPECT_EQ(interval.type, 7);
    EXPECT_EQ(interval.Int(0), static_cast<std::int32_t>(fake_now));
    EXPECT_EQ(records[records.size() - 2].type, 16);
    // Offset 56 is the eighth 64-bit value (7 x 8), the same slot as values[7] in the samples.
    EXPECT_EQ(records[records.size() - 2].Int64(56), 35);
    EXPECT_EQ(records.back().type, 26);
    EXPECT_EQ(records.back().Int64(56), 40);
    EXPECT_EQ(peak_sysstat.values[7], 0);   // cleared once written

    // After midnight the dump goes to the new day's first file.
    fake_now = kNextMorning;
    DumpData2file(fake_now);
    EXPECT_EQ(ReadZkdRecords(first).size(), ZkdHeadTypes().size() + 3);
    EXPECT_STREQ(cmdline.datafile, Data("wqhsx_testhost_2026Dec17.zkd-1").c_str());
    EXPECT_STREQ(cmdline.logfile, root.file("logs/wqhsx_testhost_2026Dec17.log").c_str());
    FlushData();
    records = ReadZkdRecords(cmdline.datafile);
    ASSERT_EQ(records.size(), ZkdHeadTypes().size() + 3);
    EXPECT_EQ(records[ZkdHeadTypes().size()].type, 7);
    EXPECT_EQ(records[ZkdHeadTypes().size()].Int(0), static_cast<std::int32_t>(kNextMorning));
}

TEST_F(CollectorFixture, AFailedOpenAtTheChangeOfDayIsRetriedAtTheNextDump) {
    Open();
    DumpData2file(fake_now);
    FirstPass = 0;
    // The data directory is gone when the day changes.
    std::snprintf(cmdline.data_dir, sizeof cmdline.data_dir, "%s", root.file("later").c_str());
    fake_now = kNextMorning;
    DumpData2file(fake_now);
    EXPECT_EQ(data_file, nullptr);
    EXPECT_NE(vtest::ReadFile(cmdline.logfile).find("Unable to open " + root.file("later") +
                                                    "/wqhsx_testhost_2026Dec17.zkd-1 \n"),
              std::string::npos);
    mkdir(root.file("later").c_str(), 0755);
    // Still 17 December: the retry happens because no file is open, not because the day changed
    // again.
    fake_now += 120;
    DumpData2file(fake_now);
    ASSERT_NE(data_file, nullptr);
    FlushData();
    const auto records = ReadZkdRecords(root.file("later/wqhsx_testhost_2026Dec17.zkd-1"));
    // Two records rather than three, since peak_rate is 0 here and no peak record is written. The
    // interval carries the time of the retry, so the dump that failed left nothing behind.
    ASSERT_EQ(records.size(), ZkdHeadTypes().size() + 2);
    EXPECT_EQ(records[ZkdHeadTypes().size()].Int(0), static_cast<std::int32_t>(fake_now));
}

TEST_F(CollectorFixture, SystemStatisticsSummaryInTheLog) {
    Open();
    FirstPass = 0;
    cmdline.verbose = verbose_flag = 1;
    SysStatSet(SYSSTAT_DISK_OPS, 240);
    SysStatSet(SYSSTAT_PROCESSES, 12);
    SysStatRaisePeak(SYSSTAT_BUSY_TICKS, 30);
    SysStatRaisePeak(SYSSTAT_TOTAL_TICKS, 60);
    SysStatRaisePeak(SYSSTAT_PROCESSES, 15);
    EXPECT_EQ(GetSysStatInfo(1, 0), 1);
    const std::string log = vtest::ReadFile(cmdline.logfile);
    EXPECT_NE(log.find("sysstat statistics...\n"), std::string::npos);
    // No total ticks in the interval: a utilisation of 0, not a division by 0.
    EXPECT_NE(log.find("SysStat CPU util  avg 0.000000    peak 50.000000\n"), std::string::npos) << log;
    // 240 operations over the write interval of 120 s give 2.0 a second.
    EXPECT_NE(log.find("SysStat IO rate   avg 2.000000    peak 0\n"), std::string::npos);
    EXPECT_NE(log.find("SysStat Process   avg 12    peak 15\n"), std::string::npos);
    // Without peak scans the peak record is neither written nor cleared.
    EXPECT_EQ(peak_sysstat.values[7], 15);
    FlushData();
    EXPECT_EQ(ZkdTypes(ReadZkdRecords(cmdline.datafile)).back(), 16);
}

// The dumps keep their deadlines on the monotonic clock: however long a dump
// takes and whatever else runs, the n-th dump falls n intervals after the
// start; a dump that overran its interval passes the deadline it missed.
TEST_F(CollectorFixture, DumpsKeepTheirDeadlines) {
    // No file open: the dumps only count; the scans find a machine without
    // processes.
    FirstPass = 0;
    ZkduSetMonotonicClock(FakeMonotonic);
    mkdir(root.file("proc").c_str(), 0755);
    // Points the platform layer at the empty proc directory made above, so the scans do not depend
    // on what runs on the host.
    SolSetRoot(root.path().c_str());
    struct Case {
        int scan_ms, write_s, peak_ms;
        std::int64_t dump_takes_ms;
        std::vector<std::int64_t> dumps_ms;   // the first three, after the start
    };
    // In the last case the dump at 12 s ends at 25 s, past the 24 s deadline, so the next falls at
    // 36 s; that one ends at 49 s, past 48 s, which leaves 60 s.
    const Case cases[] = {
        {2000, 12, 0, 700, {12000, 24000, 36000}},
        {200, 12, 1000, 3000, {12000, 24000, 36000}},   // peak scans take nothing off
        {2000, 12, 0, 13000, {12000, 36000, 60000}},    // every dump overruns the next deadline
    };
    for (const Case &c : cases) {
        cmdline.scan_rate = c.scan_ms;
        cmdline.write_rate = c.write_s;
        cmdline.peak_rate = c.peak_ms;
        ZkduApplySettings(cmdline);
        fake_monotonic = 5000000000LL;
        const std::int64_t start = fake_monotonic;
        // Called after the start time is set, because the deadlines count from the clock's reading
        // at this point.
        ZkduLoadDeadlines();
        ninterval = fake_dumps_seen = 0;
        fake_dump_ns = c.dump_takes_ms * 1000000;
        std::vector<std::int64_t> dumps_ms;
        // The limit of 100 s of fake time ends the loop even if dumps stop coming.
        while (dumps_ms.size() < 3 && fake_monotonic - start < 100000000000LL) {
            const int before = ninterval;
            // Taken before Scanner runs, since a dump moves the clock on by its own cost.
            const std::int64_t at = fake_monotonic;
            Scanner(0);
            if (ninterval != before) dumps_ms.push_back((at - start) / 1000000);
            // The dump costs are whole multiples of this step, so the clock lands exactly on each
            // deadline and the times can be compared for equality.
            fake_monotonic += 10000000;   // 10 ms to the next look
        }
        EXPECT_EQ(dumps_ms, c.dumps_ms) << c.peak_ms << " " << c.dump_takes_ms;
    }
    ZkduSetMonotonicClock(nullptr);
    SolSetRoot("");
}

TEST_F(CollectorFixture, AnEndTimeInThePastStopsAtTheFirstDump) {
    Open();
    end_time = fake_now - 1;
    EXPECT_FALSE(ZkduStopRequested());
    EXPECT_EQ(DumpData2file(fake_now), 0);
    EXPECT_TRUE(ZkduStopRequested());
    // The fixture resets neither the end time nor the stop request, so this test must do it or
    // later tests would start out stopped.
    end_time = 0;
    ZkduClearStop();
}

}  // namespace
