// The MW binary log reader on fixture logs (records kept, section skips,
// damaged and foreign logs) and the reduction of the fixture log into the
// analysis model, with the figures worked out by hand.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "../integrator/integrator_fixture.h"
#include "di_cmdline.h"
#include "di_reduce.h"
#include "lib_dates.h"
#include "lib_memory.h"
#include "mw_log_fixture.h"
#include "mwa_binlog.h"

namespace {

// 2026-12-01 10:00:00 UTC; the tests run with TZ=UTC.
constexpr std::time_t kBase = 1796119200;

struct tm Utc(std::time_t t) {
    struct tm out {};
    gmtime_r(&t, &out);
    return out;
}

class MwLogTest : public IntegratorTest {
  protected:
    void TearDown() override {
        mwCloseMWDataContext();
        DiFreeCmdLine(&request_);
        IntegratorTest::TearDown();
    }

    std::string Log(const mwfix::LogWriter &w, const std::string &name = "node.mwlog") {
        const std::string path = dir_.file(name);
        w.Write(path);
        return path;
    }

    // One pass, its result and its messages.
    int Pass(const std::string &path, int mode, std::time_t begin = 0, std::time_t end = 0) {
        const struct tm b = Utc(begin), e = Utc(end);
        return Captured(
            [&] { return mwGetFileDataAll(path.c_str(), mode, mode == 1 ? nullptr : &b, mode == 1 ? nullptr : &e); },
            out_, err_);
    }

    int Reduce(const std::string &path, const char *begin = "01-Dec-2026:10:00",
               const char *end = "01-Dec-2026:10:20") {
        DiFreeCmdLine(&request_);
        request_.platform = 2;
        request_.mwa_path = Copy(path);
        request_.start_time_str = Copy(begin);
        request_.end_time_str = Copy(end);
        EXPECT_EQ(define_tm_time(&request_, LIB_TIME_DAY_MINUTES), 1);
        return Captured([&] { return mwProcessMWData(&request_); }, out_, err_);
    }

    vtest::TempDir dir_;
    DiCmdLine request_{};
    std::string out_, err_;
};

// --- Reader ---------------------------------------------------------------------------

TEST_F(MwLogTest, BasicPassLearnsNodeVersionAndFirstTime) {
    const std::string path = Log(mwfix::StandardLog(kBase));
    char node[8] = {};
    std::time_t first = 0;
    testing::internal::CaptureStderr();
    ASSERT_EQ(mwGetFileDataBasic(path.c_str(), node, sizeof node, &first), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_STREQ(node, "hpnode");
    EXPECT_EQ(first, kBase);
    const MwBasicData &b = mwGetBasicData();
    EXPECT_EQ(b.version, "UX B.02.02");
    EXPECT_EQ(b.gmt_offset, -18000);
    EXPECT_EQ(b.sections, 4);
    // The section ends follow from the first line and the section sizes.
    const std::string bytes = mwfix::StandardLog(kBase).Bytes();
    EXPECT_EQ(b.section_end[3], static_cast<std::int64_t>(bytes.size()));
    // A buffer too small for the name gets as much as fits.
    char small[4] = {};
    ASSERT_EQ(mwGetFileDataBasic(path.c_str(), small, sizeof small, &first), 1);
    EXPECT_STREQ(small, "hpn");
}

TEST_F(MwLogTest, FullPassKeepsTheRecordsOfTheWindow) {
    const std::string path = Log(mwfix::StandardLog(kBase));
    ASSERT_EQ(Pass(path, 1), 1);
    ASSERT_EQ(Pass(path, 0, kBase, kBase + 1200), 1) << err_;
    EXPECT_EQ(err_, "");
    const MwDataContext *ctx = mwGetDataContext();
    ASSERT_NE(ctx, nullptr);
    ASSERT_NE(ctx->node, nullptr);
    const MwNodeRecord &n = *ctx->node;
    EXPECT_EQ(n.host_name, "hpnode.example.com");
    EXPECT_EQ(n.version, "UX B.02.02");
    EXPECT_EQ(n.number, "7");
    EXPECT_EQ(n.os_name, "HP-UX");
    EXPECT_EQ(n.description, "B.11.11 U");
    EXPECT_EQ(n.os_text, "9000/800");
    EXPECT_EQ(n.cpu_count, 2);
    EXPECT_FLOAT_EQ(n.memory_size, 2048.0f);   // KB / 1000
    EXPECT_FLOAT_EQ(ctx->buffer_cache_avail, 204.8f);
    EXPECT_EQ(n.first_interval, kBase - 300);

    // Three GLOBAL, four DISK DEVICE, six PROCESS, one LVOLUME record; the
    // APPLICATION and NETIF records leave nothing.
    ASSERT_EQ(ctx->cpus.size(), 3u);
    EXPECT_DOUBLE_EQ(ctx->cpus[1].t10113, 150.0);   // 1500 at scale 10
    EXPECT_DOUBLE_EQ(ctx->cpus[1].t10111, 30.0);
    EXPECT_DOUBLE_EQ(ctx->cpus[2].t10123, 150.0);
    ASSERT_EQ(ctx->disks.size(), 4u);
    EXPECT_EQ(ctx->disks[0].name, "c0t1d0");   // HP-UX names
    EXPECT_EQ(ctx->disks[1].name, "c0t2d0");
    EXPECT_FLOAT_EQ(ctx->disks[0].r14224, 10.0f);   // 3000 over 300 seconds
    EXPECT_FLOAT_EQ(ctx->disks[1].r14255, 2.0f);
    ASSERT_EQ(ctx->processes.size(), 6u);
    EXPECT_EQ(ctx->processes[0].command, "dbserver");
    EXPECT_EQ(ctx->processes[0].user_name, "oracle");
    EXPECT_EQ(ctx->processes[0].t12014, "dba");
    EXPECT_EQ(ctx->processes[0].pid, 100);
    EXPECT_FLOAT_EQ(ctx->processes[0].f12316, 0.5f);   // scale 2
    EXPECT_EQ(ctx->processes[0].vss, 3000);
    ASSERT_EQ(ctx->lvols.size(), 1u);
    EXPECT_EQ(ctx->lvols[0].name, "/dev/vg00/lvol1");

    // The metric record is the last GLOBAL record's: M = 2048, B = 204.8.
    ASSERT_NE(ctx->metric, nullptr);
    EXPECT_EQ(ctx->metric->time, kBase + 600);
    EXPECT_NEAR(ctx->metric->m10320, (10 * 2048 - 204.8) / 100, 1e-3);
    EXPECT_NEAR(ctx->metric->buffer_cache, 2.048, 1e-4);
    EXPECT_NEAR(ctx->metric->m10310, 1024.0, 1e-3);
    EXPECT_NEAR(ctx->metric->m10321, 409.6, 1e-3);
    EXPECT_EQ(mwGetBasicData().earliest, kBase);
    EXPECT_EQ(mwGetBasicData().latest, kBase + 900);
}

TEST_F(MwLogTest, OtherNodesKeepTheirDiskNames) {
    mwfix::StandardOptions o;
    o.os_name = "SunOS";
    const std::string path = Log(mwfix::StandardLog(kBase, o));
    ASSERT_EQ(Pass(path, 1), 1);
    ASSERT_EQ(Pass(path, 0, kBase, kBase + 1200), 1);
    EXPECT_EQ(mwGetDataContext()->disks[0].name, "disk.1");
}

TEST_F(MwLogTest, RecordsPastTheWindowSkipTheRestOfTheirSection) {
    // The trap record after the last GLOBAL record is met only when the
    // reader does not seek past the rest of the section.
    mwfix::StandardOptions o;
    o.trap_after_global = true;
    const std::string path = Log(mwfix::StandardLog(kBase, o));
    ASSERT_EQ(Pass(path, 1), 1);
    ASSERT_EQ(Pass(path, 0, kBase, kBase + 420), 1) << err_;
    const MwDataContext *ctx = mwGetDataContext();
    EXPECT_EQ(ctx->cpus.size(), 2u);
    // The DISK DEVICE and PROCESS sections start with their own lists.
    EXPECT_EQ(ctx->disks.size(), 2u);
    EXPECT_EQ(ctx->processes.size(), 4u);
    EXPECT_EQ(mwGetBasicData().latest, kBase + 300);

    // Read through without a skip, the trap is found.
    ASSERT_EQ(Pass(path, 0, kBase, kBase + 3600), 0);
    EXPECT_NE(err_.find("DISK DEVICE (5)"), std::string::npos) << err_;
    EXPECT_EQ(mwGetDataContext(), nullptr);
}

TEST_F(MwLogTest, WindowsOutsideTheLogFail) {
    const std::string path = Log(mwfix::StandardLog(kBase));
    ASSERT_EQ(Pass(path, 1), 1);
    // After the data: read to the end, nothing counted.
    EXPECT_EQ(Pass(path, 0, kBase + 3600, kBase + 7200), 0);
    EXPECT_NE(err_.find("no data for the requested period"), std::string::npos) << err_;
    // Before it: the configuration record is the first one past the window.
    EXPECT_EQ(Pass(path, 0, kBase - 7200, kBase - 3600), 0);
    EXPECT_NE(err_.find("No CONFIGURATION records"), std::string::npos) << err_;
    EXPECT_EQ(mwGetDataContext(), nullptr);
}

TEST_F(MwLogTest, VersionsAreCheckedAgainstTheAcceptedOne) {
    struct Case {
        const char *version;
        int result;
    };
    for (const Case &c : {Case{"UX B.02.02", 1}, Case{"B.02", 1}, Case{"UX B.02.02 patch", 1}, Case{"UX C.03.00", 0}}) {
        mwfix::StandardOptions o;
        o.version = c.version;
        const std::string path = Log(mwfix::StandardLog(kBase, o));
        EXPECT_EQ(Pass(path, 1), c.result) << c.version;
        if (c.result == 0) {
            EXPECT_NE(err_.find(std::string("version ") + c.version + " in file " + path), std::string::npos) << err_;
        }
    }
}

TEST_F(MwLogTest, FieldsUnknownToTheirRecordTypeAreAVersionMismatch) {
    mwfix::StandardOptions o;
    o.extra_global_id = 12010;   // a PROCESS field in the GLOBAL list
    const std::string path = Log(mwfix::StandardLog(kBase, o));
    ASSERT_EQ(Pass(path, 1), 1);
    EXPECT_EQ(Pass(path, 0, kBase, kBase + 1200), 0);
    EXPECT_NE(err_.find("Unsupported collector data version UX B.02.02 in file " + path), std::string::npos) << err_;
    EXPECT_EQ(mwGetDataContext(), nullptr);
}

TEST_F(MwLogTest, ALogWithoutNodeNameHasNoBasicData) {
    // No node name in the title, and no configuration record.
    mwfix::LogWriter w;
    w.Section().Title(18000, 0, "", "UX B.02.02", kBase);
    w.IdList({10006}).ScaleList({0}).Record(1, kBase, {mwfix::Int(static_cast<std::int32_t>(kBase))});
    const std::string path = Log(w);
    EXPECT_EQ(Pass(path, 1), 0);
    EXPECT_NE(err_.find("Cannot read the basic data of collector file " + path), std::string::npos) << err_;
}

TEST_F(MwLogTest, MissingFilesAndPathsFail) {
    EXPECT_EQ(Pass(dir_.file("absent.mwlog"), 1), 0);
    EXPECT_NE(err_.find("Cannot open file " + dir_.file("absent.mwlog")), std::string::npos) << err_;
    EXPECT_EQ(Pass(dir_.file("absent.mwlog"), 0, kBase, kBase + 600), 0);
    EXPECT_NE(err_.find("Cannot open file"), std::string::npos);
    testing::internal::CaptureStderr();
    EXPECT_EQ(mwGetFileDataAll(nullptr, 1, nullptr, nullptr), 0);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Cannot read file"), std::string::npos);
    char node[16];
    EXPECT_EQ(mwGetFileDataBasic("x", nullptr, 16, nullptr), 0);
    EXPECT_EQ(mwGetFileDataBasic(nullptr, node, sizeof node, nullptr), 0);
}

// Damaged logs: each gives its message, a failure and no context, whatever
// the pass.
TEST_F(MwLogTest, DamagedLogsAreRefused) {
    const std::string good = mwfix::StandardLog(kBase).Bytes();
    struct Case {
        const char *name;
        std::string bytes;
        const char *message;
    };
    auto with_tail = [&](const std::string &tail) {
        mwfix::LogWriter w = mwfix::StandardLog(kBase);
        w.Raw(tail);
        return w.Bytes();
    };
    mwfix::LogWriter short_record = mwfix::StandardLog(kBase);
    short_record.Head(8, 1, kBase + 300);
    mwfix::LogWriter huge = mwfix::StandardLog(kBase);
    huge.Head(0x7fffffff, 1, kBase + 300);
    mwfix::LogWriter negative = mwfix::StandardLog(kBase);
    negative.Head(-40, 1, kBase + 300);
    mwfix::LogWriter bad_sizes = mwfix::StandardLog(kBase);
    bad_sizes.FirstLine("120~abc~7\n");
    mwfix::LogWriter far_section = mwfix::StandardLog(kBase);
    far_section.FirstLine("999999999999~5\n");
    const Case cases[] = {
        {"cut in a record", good.substr(0, good.size() - 5), "runs past the end of the file"},
        {"cut in a head", with_tail(std::string("\0\0\0", 3)), "is cut short"},
        {"length below the head", short_record.Bytes(), "has the length 8"},
        {"negative length", negative.Bytes(), "has the length -40"},
        {"length past the file", huge.Bytes(), "runs past the end of the file"},
        {"section size not a number", bad_sizes.Bytes(), "section size \"abc\""},
        {"section past the file", far_section.Bytes(), "is not a size"},
        {"first line without an end", std::string(1100, '7'), "no end within 1024 characters"},
        {"empty file", "", "the file is empty"},
    };
    for (const Case &c : cases) {
        const std::string path = dir_.file("damaged.mwlog");
        vtest::WriteFile(path, c.bytes);
        // Damage behind the basic data passes the basic pass; the full pass
        // then finds it.
        int result = Pass(path, 1);
        if (result == 1) result = Pass(path, 0, kBase, kBase + 1200);
        EXPECT_EQ(result, 0) << c.name;
        EXPECT_NE(err_.find("The MW binary log " + path + " is damaged"), std::string::npos) << c.name << ": " << err_;
        EXPECT_NE(err_.find(c.message), std::string::npos) << c.name << ": " << err_;
        EXPECT_EQ(mwGetDataContext(), nullptr) << c.name;
    }
}

// Cut at any point or with bytes changed anywhere, a log is read or refused
// with a message; the reduction of whatever was read does not fail silently.
TEST_F(MwLogTest, CutAndAlteredLogsNeverPassSilently) {
    const std::string good = mwfix::StandardLog(kBase).Bytes();
    const std::string path = dir_.file("altered.mwlog");
    auto check = [&](const std::string &bytes, const std::string &what, bool reduce) {
        vtest::WriteFile(path, bytes);
        int r = Pass(path, 1);
        if (r == 1) r = Pass(path, 0, kBase, kBase + 1200);
        ASSERT_TRUE(r == 0 || r == 1) << what;
        if (r == 0) {
            EXPECT_FALSE(err_.empty()) << what;
            EXPECT_EQ(mwGetDataContext(), nullptr) << what;
        }
        if (reduce) {
            initInfoDI(1);
            initDI();
            const int reduced = Reduce(path);
            if (reduced == 0) {
                EXPECT_FALSE(err_.empty()) << what;
            }
        }
    };
    for (std::size_t cut = 0; cut < good.size(); cut += 5)
        check(good.substr(0, cut), "cut at " + std::to_string(cut), false);
    std::uint32_t seed = 12345;
    auto next = [&] { return seed = seed * 1103515245u + 12345u; };
    for (int round = 0; round < 150; ++round) {
        std::string bytes = good;
        for (int k = 0; k < 3; ++k) bytes[(next() >> 8) % bytes.size()] = static_cast<char>(next() >> 16);
        check(bytes, "round " + std::to_string(round), true);
    }
}

TEST_F(MwLogTest, UnknownRecordTypesAreNamedByClass) {
    for (const auto &[type, text] : {std::pair<int, const char *>{5, "DISK DEVICE (5)"}, {999, "UNKNOWN (999)"}}) {
        mwfix::LogWriter w = mwfix::StandardLog(kBase);
        w.Record(type, kBase + 300, {mwfix::Int(1)});
        const std::string path = Log(w);
        ASSERT_EQ(Pass(path, 1), 1);
        EXPECT_EQ(Pass(path, 0, kBase, kBase + 1200), 0);
        EXPECT_NE(err_.find("The MW binary log " + path + " holds a record type"), std::string::npos) << err_;
        EXPECT_NE(err_.find(text), std::string::npos) << err_;
    }
}

TEST_F(MwLogTest, EmptyRecordsAreReadOver) {
    // A record with a head and no body holds no field; the records after
    // it are still read.
    mwfix::LogWriter w = mwfix::StandardLog(kBase);
    w.Section().Head(16, 1, kBase + 300);
    w.IdList({10006, 10111}).ScaleList({0, 1});
    w.Record(1, kBase + 600, {mwfix::Int(static_cast<std::int32_t>(kBase + 600)), mwfix::Int(42)});
    const std::string path = Log(w);
    ASSERT_EQ(Pass(path, 1), 1);
    ASSERT_EQ(Pass(path, 0, kBase, kBase + 1200), 1) << err_;
    ASSERT_EQ(mwGetDataContext()->cpus.size(), 4u);
    EXPECT_DOUBLE_EQ(mwGetDataContext()->cpus[3].t10111, 42.0);
}

// --- Interval stepping ----------------------------------------------------------------

TEST_F(MwLogTest, IntervalsRunBetweenTheStoredTimesOnFiveMinuteBounds) {
    // Records at 10:00:00 and 10:02:30 lie before the first interval, which
    // starts at the first bound after the earliest time; a latest time of
    // 11:03:20 ends the last interval at 11:00.
    mwfix::LogWriter w;
    w.Section().Title(0, 0, "n", "UX B.02.02", kBase);
    w.IdList({10006}).ScaleList({0});
    for (std::time_t t : {kBase, kBase + 150, kBase + 3800})
        w.Record(1, t, {mwfix::Int(static_cast<std::int32_t>(t))});
    const std::string path = Log(w);
    ASSERT_EQ(Pass(path, 1), 1);
    ASSERT_EQ(Pass(path, 0, kBase, kBase + 7200), 1) << err_;
    ASSERT_EQ(mwProcessMWDataGetNextInterval(1), 1);
    EXPECT_EQ(mwIntervalStart(), kBase + 300);
    EXPECT_EQ(mwIntervalEnd(), kBase + 600);
    EXPECT_EQ(mwProcessMWDataCheckInterval(kBase + 150), 0);
    EXPECT_EQ(mwProcessMWDataCheckInterval(kBase + 599), 1);
    EXPECT_EQ(mwProcessMWDataCheckInterval(kBase + 600), -1);
    int intervals = 1;
    std::time_t last_end = 0;
    while (mwProcessMWDataGetNextInterval(0) == 1) {
        ++intervals;
        last_end = mwIntervalEnd();
    }
    EXPECT_EQ(intervals, 11);
    EXPECT_EQ(last_end, kBase + 3600);
}

// --- Reduction --------------------------------------------------------------------------

TEST_F(MwLogTest, ReductionGivesTheFiguresOfTheLog) {
    const std::string path = Log(mwfix::StandardLog(kBase));
    ASSERT_EQ(Reduce(path), 1) << err_;
    EXPECT_EQ(err_, "");
    // Two kernel idle records in one interval: the second is reported.
    EXPECT_EQ(out_, "More than 1 Kernel Idle Process per Interval\n");
    EXPECT_EQ(mwGetDataContext(), nullptr);   // closed after the loop

    // Node: HP-UX pages of 4096 bytes; 2048 MB.
    const MergHostRec &h = merg_host_rec;
    EXPECT_STREQ(h.os_name, "HP-UX");
    EXPECT_EQ(h.os_code, DI_OS_HPUX);
    EXPECT_STREQ(merg_fid_rec.os_word, "HPUX");
    EXPECT_STREQ(h.os_version, "B.11.11 U");
    EXPECT_STREQ(merg_fid_rec.os_type_text, "9000/800");
    EXPECT_STREQ(h.node_name, "hpnode");
    EXPECT_DOUBLE_EQ(h.page_size, 4096);
    EXPECT_EQ(h.mem_pages, 500000);
    EXPECT_EQ(merg_fid_rec.n_cpu, 2);
    EXPECT_EQ(merg_fid_rec.n_dc, 1);
    EXPECT_EQ(merg_dc[0].samples, 2);   // two intervals: 10:05 and 10:10
    EXPECT_STREQ(merg_dc[0].collector_name, "UX B.02.02_7");
    EXPECT_EQ(std::string(merg_dc[0].data_file), path);
    EXPECT_EQ(merg_fid_rec.period_end - merg_fid_rec.period_start, 1200);

    // Memory of the last GLOBAL record (10:10, second interval), MB to pages.
    EXPECT_NEAR(h.mem_free, 409.6e6 / 4096, 0.01);
    EXPECT_NEAR(h.mem_active, 1024e6 / 4096, 0.01);
    EXPECT_NEAR(h.mem_buffer_cache, 2.048e6 / 4096, 0.01);
    EXPECT_NEAR(h.mem_kernel, 202.752e6 / 4096, 0.01);
    EXPECT_NEAR(h.mem_unknown, (2048 - 409.6 - 1024 - 2.048 - 202.752) * 1e6 / 4096, 0.01);
    EXPECT_DOUBLE_EQ(h.mem_inactive, 0);

    // Processors: both take the machine's percentages of the two intervals
    // (10 % and 20 % system, 50 % and 30 % user, 29 % and 50 % idle, 5 %
    // nice, 3 % interrupt), averaged and turned into seconds of the
    // 1200-second period.
    for (int i = 0; i < 2; ++i) {
        const MergCpuRec &c = merg_cpu_rec[i];
        EXPECT_EQ(c.cpu_id, i);
        EXPECT_NEAR(c.system, 15 * 12.0, 1e-6);
        EXPECT_NEAR(c.user, 40 * 12.0, 1e-6);
        EXPECT_NEAR(c.idle, 39.5 * 12.0, 1e-6);
        EXPECT_NEAR(c.nice, 2.5 * 12.0, 1e-6);
        EXPECT_NEAR(c.interrupt, 1.5 * 12.0, 1e-6);
        EXPECT_NEAR(c.context_switch, 2.0, 1e-6);
        EXPECT_NEAR(c.real, 1.0, 1e-6);
    }

    // Disks: c0t1d0 did 4500 (3000 reads) and 900 (600 reads) transfers;
    // c0t2d0 reported only a total rate of 2/s: 600 transfers, 90 % reads.
    MergDiskRec *d1 = Disk("c0t1d0");
    MergDiskRec *d2 = Disk("c0t2d0");
    ASSERT_TRUE(d1 && d2);
    EXPECT_DOUBLE_EQ(d1->io_total, 5400);
    EXPECT_DOUBLE_EQ(d1->reads_total, 3600);
    EXPECT_DOUBLE_EQ(d1->samples, 2);
    EXPECT_DOUBLE_EQ(d1->busy_sum, 30);      // (40 + 20) / 2
    EXPECT_DOUBLE_EQ(d1->service_sum, 6);    // (7 + 5) / 2
    EXPECT_DOUBLE_EQ(d2->io_total, 600);
    EXPECT_DOUBLE_EQ(d2->reads_total, 540);
    EXPECT_DOUBLE_EQ(d1->xfer_size, 4096);   // no byte counts: a page
    // Page-ins of the first interval (150) by the disks' read shares.
    EXPECT_NEAR(d1->pf_io, 150.0 * 3000 / 3540, 1e-3);
    EXPECT_NEAR(d2->pf_io, 150.0 * 540 / 3540, 1e-3);
    // One SCSI server and adapter for both disks, and the node's server.
    MergServerRec *scsi = nullptr;
    ASSERT_EQ(FindServer("hpnode$scsi0", &scsi, 0), LIB_TREE_OK);
    EXPECT_STREQ(scsi->server_type, "LDC");
    EXPECT_EQ(merg_fid_rec.n_adapter, 1);
    EXPECT_STREQ(merg_adapter[0].adapter_type, "SCSI");
    EXPECT_STREQ(merg_adapter[0].adapter_model, "53C94");
    EXPECT_EQ(scsi->adapter_number, 1);
    EXPECT_EQ(d1->server_number, scsi->server_number);
    EXPECT_EQ(d2->server_number, scsi->server_number);
    MergServerRec *node = nullptr;
    ASSERT_EQ(FindServer("hpnode", &node, 0), LIB_TREE_OK);
    EXPECT_STREQ(node->server_type, "9000/800");

    // Processes. dbserver: 900 transfers (600 reads), 150 page-ins and 450
    // faults in the first interval; in the second no process reported
    // transfers, so the disks' 600 reads and 300 writes are shared by system
    // CPU, 5 to 15: dbserver 150 reads and 225 transfers, httpd the rest.
    EXPECT_EQ(merg_fid_rec.n_process, 2);   // kernel idle is left out
    MergProcRec *db = Process(100);
    MergProcRec *web = Process(200);
    ASSERT_TRUE(db && web);
    EXPECT_STREQ(db->command, "dbserver");
    EXPECT_STREQ(db->user_name, "oracle");
    EXPECT_STREQ(db->group_name, "dba");
    EXPECT_EQ(db->ppid, 1);
    EXPECT_EQ(db->intervals, 2);
    EXPECT_FLOAT_EQ(db->priority_sum, 25);   // (20 + 30) / 2
    EXPECT_DOUBLE_EQ(db->user_cpu, 45);
    EXPECT_DOUBLE_EQ(db->sys_cpu, 15);
    EXPECT_DOUBLE_EQ(db->cpu_time, 60);
    EXPECT_DOUBLE_EQ(db->cpu_seconds, 60);
    EXPECT_DOUBLE_EQ(db->elapsed_ms, 600000);
    EXPECT_FLOAT_EQ(db->io_total, 1125);
    EXPECT_DOUBLE_EQ(db->reads, 750);
    EXPECT_FLOAT_EQ(db->pf_total, 150);
    EXPECT_DOUBLE_EQ(db->faults, 450);
    EXPECT_DOUBLE_EQ(db->rss, 2000.0 * 4096);   // pages to bytes
    EXPECT_DOUBLE_EQ(db->vss, 4000.0 * 4096);
    // httpd: the total CPU of 12 seconds counts as system time.
    EXPECT_DOUBLE_EQ(web->sys_cpu, 27);
    EXPECT_DOUBLE_EQ(web->user_cpu, 0);
    EXPECT_DOUBLE_EQ(web->cpu_time, 27);
    EXPECT_FLOAT_EQ(web->io_total, 675);
    EXPECT_DOUBLE_EQ(web->reads, 450);
    EXPECT_NEAR(db->cpu_fraction, 60.0 / 87, 1e-9);
    EXPECT_NEAR(web->cpu_fraction, 27.0 / 87, 1e-9);

    // dbserver's record of c0t1d0: reads 600 x 3000/3540 then 150; writes
    // those reads plus its 300 writes x 1500/1560, then 225.
    MergPpdRec *ppd = nullptr;
    ASSERT_EQ(FindDestDisk(db, "c0t1d0", &ppd, 0), LIB_TREE_OK);
    const double first_reads = 600.0 * 3000 / 3540;
    EXPECT_NEAR(ppd->reads, first_reads + 150, 1e-2);
    EXPECT_NEAR(ppd->writes, first_reads + 300.0 * 1500 / 1560 + 225, 1e-2);
    EXPECT_NEAR(ppd->pf_io, 150.0 * 3000 / 3540, 1e-3);

    // Hit ratios stay shares: the disks read more than the processes did.
    EXPECT_DOUBLE_EQ(h.read_hit_ratio, 0);
    EXPECT_DOUBLE_EQ(h.write_hit_ratio, 0);
    EXPECT_EQ(sorted_root, root);
}

TEST_F(MwLogTest, HitRatiosCompareTheProcessesWithTheDisks) {
    // One interval: the processes read 600 and wrote 300 blocks, the disk
    // read 300 and wrote 150. Half the reads and half the writes never
    // reached the disk.
    using mwfix::Int;
    using mwfix::Text;
    auto at = [](std::time_t t) { return Int(static_cast<std::int32_t>(t)); };
    mwfix::LogWriter w;
    w.Section().Title(0, 0, "sun1", "UX B.02.02", kBase);
    w.IdList({10006, 13010, 13013, 13017, 13301}).ScaleList({0, 0, 0, 0, 1});
    w.Record(4, kBase, {at(kBase), Text("sun1", 40), Text("SunOS", 12), Int(1), Int(1024000)});
    w.IdList({10006}).ScaleList({0});
    for (std::time_t t : {kBase, kBase + 300, kBase + 600}) w.Record(1, t, {at(t)});
    w.Section().IdList({10006, 14012, 14224, 14226}).ScaleList({0, 0, 1, 1});
    w.Record(7, kBase + 300, {at(kBase + 300), Text("sd0", 40), Int(300), Int(150)});
    w.Section().IdList({10006, 12012, 12010, 12007, 12113, 12230, 12232}).ScaleList({0, 0, 0, 1, 1, 1, 1});
    w.Record(3, kBase + 300, {at(kBase + 300), Text("cp", 16), Int(42), Int(300), Int(3), Int(2), Int(1)});
    ASSERT_EQ(Reduce(Log(w)), 1) << err_;
    EXPECT_DOUBLE_EQ(merg_host_rec.read_hit_ratio, 0.5);
    EXPECT_DOUBLE_EQ(merg_host_rec.write_hit_ratio, 0.5);
    MergProcRec *p = Process(42);
    ASSERT_NE(p, nullptr);
    EXPECT_DOUBLE_EQ(p->read_hits, 300);
    EXPECT_DOUBLE_EQ(p->read_misses, 300);
    // Its reads and writes all went to the one disk.
    MergPpdRec *ppd = nullptr;
    ASSERT_EQ(FindDestDisk(p, "sd0", &ppd, 0), LIB_TREE_OK);
    EXPECT_FLOAT_EQ(ppd->reads, 600);
    EXPECT_FLOAT_EQ(ppd->writes, 600 + 300);
}

TEST_F(MwLogTest, ReductionOfAnAixLogWithoutProcessors) {
    mwfix::StandardOptions o;
    o.os_name = "AIX";
    o.cpu_count = 0;
    const std::string path = Log(mwfix::StandardLog(kBase, o));
    ASSERT_EQ(Reduce(path), 1) << err_;
    EXPECT_EQ(merg_fid_rec.n_cpu, 1);
    EXPECT_EQ(merg_host_rec.os_code, DI_OS_IBMAIX);
    EXPECT_DOUBLE_EQ(merg_host_rec.page_size, 4096);
    ASSERT_NE(Disk("disk.1"), nullptr);
}

TEST_F(MwLogTest, ReductionOfASolarisLogUsesLargePages) {
    mwfix::StandardOptions o;
    o.os_name = "SunOS";
    const std::string path = Log(mwfix::StandardLog(kBase, o));
    ASSERT_EQ(Reduce(path), 1) << err_;
    EXPECT_DOUBLE_EQ(merg_host_rec.page_size, 8192);
    EXPECT_EQ(merg_host_rec.mem_pages, 250000);
    // Sizes stay as the log gives them.
    EXPECT_DOUBLE_EQ(Process(100)->rss, 2000.0);
}

TEST_F(MwLogTest, FailedReductionsLeaveTheModelAlone) {
    // Incomplete request.
    DiCmdLine empty{};
    EXPECT_EQ(mwProcessMWData(&empty), 0);
    EXPECT_EQ(mwProcessMWData(nullptr), 0);
    // A damaged log.
    const std::string good = mwfix::StandardLog(kBase).Bytes();
    const std::string path = dir_.file("cut.mwlog");
    vtest::WriteFile(path, good.substr(0, good.size() - 7));
    EXPECT_EQ(Reduce(path), 0);
    EXPECT_NE(err_.find("is damaged"), std::string::npos) << err_;
    // A period without data.
    EXPECT_EQ(Reduce(Log(mwfix::StandardLog(kBase)), "01-Dec-2026:12:00", "01-Dec-2026:13:00"), 0);
    EXPECT_NE(err_.find("no data for the requested period"), std::string::npos) << err_;
    // Data in one five-minute bucket only: no whole interval to reduce.
    mwfix::LogWriter one;
    one.Section().Title(0, 0, "n", "UX B.02.02", kBase);
    one.IdList({10006, 13010, 13017}).ScaleList({0, 0, 0});
    one.Record(4, kBase, {mwfix::Int(static_cast<std::int32_t>(kBase)), mwfix::Text("n", 40), mwfix::Int(1)});
    one.IdList({10006, 10111}).ScaleList({0, 1});
    one.Record(1, kBase + 60, {mwfix::Int(static_cast<std::int32_t>(kBase + 60)), mwfix::Int(5)});
    EXPECT_EQ(Reduce(Log(one, "one.mwlog")), 0);
    EXPECT_NE(err_.find("no data for the requested period"), std::string::npos) << err_;
    EXPECT_EQ(merg_fid_rec.n_process, 0);
    EXPECT_EQ(merg_fid_rec.n_disk, 0);
    EXPECT_EQ(merg_fid_rec.period_start, 0);
    EXPECT_EQ(merg_dc[0].samples, 0);
    EXPECT_EQ(root, nullptr);
}

TEST_F(MwLogTest, AnalyzerWindowsReduceTheLogAlreadyRead) {
    // Run from the analyzer windows, the reduction works on the log that an
    // earlier read left in the context.
    const std::string path = Log(mwfix::StandardLog(kBase));
    ASSERT_EQ(Pass(path, 1), 1);
    ASSERT_EQ(Pass(path, 0, kBase, kBase + 1200), 1);
    std::remove(path.c_str());
    DiFreeCmdLine(&request_);
    request_.flags = DI_FLAG_GUI;
    request_.mwa_path = Copy(path);
    request_.start_time_str = Copy("01-Dec-2026:10:00");
    request_.end_time_str = Copy("01-Dec-2026:10:20");
    ASSERT_EQ(define_tm_time(&request_, LIB_TIME_DAY_MINUTES), 1);
    testing::internal::CaptureStdout();
    EXPECT_EQ(mwProcessMWData(&request_), 1);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(merg_fid_rec.n_process, 2);
    EXPECT_EQ(mwGetDataContext(), nullptr);
}

}  // namespace
