// The request driver: reader choice, repeated requests, the order of the
// registered steps, and a request run end to end on a collector file.
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "di_driver.h"
#include "di_readers.h"
#include "di_reduce.h"
#include "di_wip.h"
#include "integrator_fixture.h"
#include "lib_dates.h"
#include "lib_memory.h"
#include "zkd_fixture.h"
#include "zkd_reader.h"

namespace {

// The stub hooks are lambdas without captures, so they cannot reach the fixture's members and log
// here instead. The tests compare the whole vector, which checks the order of the steps as well as
// their presence.
std::vector<std::string> driver_calls;

// Set to 3 when the stub reader opens a series and counted down at each step. The step tests the
// value before lowering it, so 3, 2 and 1 each give an interval and 0 ends the series.
int stub_intervals_left;

// Runs the driver inside the test process. The hooks, the reader table and the saved request are
// globals, so each test starts from known values and puts the hooks and readers back afterwards;
// otherwise a stub would leak into the next test.
class DriverTest : public IntegratorTest {
  protected:
    void SetUp() override {
        IntegratorTest::SetUp();
        saved_hooks_ = di_hooks;
        for (int i = 0; i < DI_READER_COUNT; ++i) saved_readers_[i] = di_readers[i];
        // No step is registered at the start of a test. One that needs steps calls StubHooks,
        // DiRegisterReaders or sets a hook itself, and must do so after this point.
        di_hooks = DiDriverHooks{};
        driver_calls.clear();
        // Without this, a GUI request could match the series and period saved by an earlier test
        // and skip its reduction.
        direq_info = DiReqInfo{};
    }
    void TearDown() override {
        di_hooks = saved_hooks_;
        for (int i = 0; i < DI_READER_COUNT; ++i) di_readers[i] = saved_readers_[i];
        DiFreeCmdLine(&request_);
        direq_info = DiReqInfo{};
        IntegratorTest::TearDown();
    }

    // A collector-file request for the period, as the Motif analyzer fills it.
    void Request(const std::string &path, const char *begin = "01-Dec-2026:00:00",
                 const char *end = "01-Dec-2026:23:59", std::uint64_t extra = 0) {
        // A test may build several requests in turn, so the strings copied for the previous one
        // are released before the pointers are overwritten.
        DiFreeCmdLine(&request_);
        request_.platform = 2;
        request_.flags = DI_FLAG_ZKDUNIX | extra;
        request_.zkdunix_path = Copy(path);
        request_.start_time_str = Copy(begin);
        request_.end_time_str = Copy(end);
        // A failed ASSERT leaves only this function, not the test that called it, so the test
        // would go on to its next statement.
        ASSERT_EQ(define_tm_time(&request_, LIB_TIME_DAY_MINUTES), 1);
    }

    int Run() { return Captured([&] { return runDI(&request_); }, out_, err_); }

    // Replaces the driver's steps with stubs that log a name and report success. A test that
    // overrides one of them calls this again to get the full set back.
    static void StubHooks() {
        di_hooks.reduce_unix = [](DiCmdLine *) {
            driver_calls.push_back("unix");
            MergDiskRec *disk = nullptr;
            // The 1 asks for the record to be added if absent. This one disk lets the tests see
            // the model: n_disk is 1 while it is kept, and disk_root is null once it is dropped.
            FindDisk("sd0", &disk, 1);
            return 1;
        };
        di_hooks.reduce_nt = [](DiCmdLine *) {
            driver_calls.push_back("nt");
            return 1;
        };
        di_hooks.write_merg = [](DiCmdLine *) {
            driver_calls.push_back("merg");
            return 1;
        };
        di_hooks.report = [](DiCmdLine *) {
            driver_calls.push_back("report");
            return 1;
        };
        di_hooks.csv = [](DiOptions *options, DiCmdLine *) {
            // The flags become part of the logged name, so the expected "csv2" also checks the
            // options the driver handed over.
            driver_calls.push_back("csv" + std::to_string(options->report_flags));
            return 1;
        };
        di_hooks.dump = [](DiCmdLine *, DiOptions *) {
            driver_calls.push_back("dump");
            return 1;
        };
        di_hooks.mwa_extract = [](const char *, char *zkd, const char *, const char *, const char *, const char *,
                                  char *, std::size_t, int) {
            driver_calls.push_back(std::string("mwa:") + zkd);
            return 1;
        };
    }

    DiCmdLine request_{};
    std::string out_, err_;
    DiDriverHooks saved_hooks_{};
    DiReaderOps saved_readers_[DI_READER_COUNT]{};
};

}  // namespace

// The platform comes from the start of the file name after the last slash, written all in lower or
// all in upper case. A wqhs in a directory name, further inside the file name or in mixed case
// does not count, and such names fall to Tru64.
TEST_F(DriverTest, ReaderAndReductionByTheFileName) {
    struct Case {
        const char *path;
        int reader;
    };
    const Case cases[] = {
        {"/data/wqhsx_alpha_2026Dec01.zkd-1", ZKD_PLATFORM_SOLARIS}, {"wqhs_alpha_2026Dec01.zkd-2", ZKD_PLATFORM_SOLARIS},
        {"/d/WQHSX_ALPHA_2026Dec01.zkd-1", ZKD_PLATFORM_SOLARIS},     {"wqhh_hp_2026Dec01.zkd-1", ZKD_PLATFORM_HPUX},
        {"WQHA_aix_2026Dec01.zkd-1", ZKD_PLATFORM_AIX},               {"wqhl_lin_2026Dec01.zkd-1", ZKD_PLATFORM_LINUX},
        {"/x/wqhv_esx_2026Dec01.zkd-1", ZKD_PLATFORM_ESX},            {"tru64_2026Dec01.zkd-1", ZKD_PLATFORM_TRU64},
        {"/data/wqhs_dir/tru64.zkd-1", ZKD_PLATFORM_TRU64},            {"/data/x_wqhsx_a.zkd-1", ZKD_PLATFORM_TRU64},
        {"Wqhs_mixed.zkd-1", ZKD_PLATFORM_TRU64},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(DiSetPlatformFlags(c.path), c.reader);
        // Both flags are checked for every row, so a flag left over from the row before is caught:
        // the Tru64 row after the ESX one needs is_esx back at 0.
        EXPECT_EQ(solaris, c.reader == ZKD_PLATFORM_SOLARIS);
        EXPECT_EQ(is_esx, c.reader == ZKD_PLATFORM_ESX);
    }
    // An NT data file ends in .zkd in either case, optionally followed by a semicolon and a
    // version. A "-1" suffix, a longer extension or a missing dot makes it a Unix name.
    for (const char *nt : {"a.zkd", "A.ZKD", "dir/a.zkd;3", "x.ZKD;1"}) EXPECT_EQ(DiIsNtDataFile(nt), 1) << nt;
    for (const char *unix_name : {"a.zkd-1", "zkd", "a.zkdx", ".zk"}) EXPECT_EQ(DiIsNtDataFile(unix_name), 0) << unix_name;

    StubHooks();
    Request("/data/node.zkd");
    EXPECT_EQ(Run(), 1);
    Request("/data/wqhsx_node_2026Dec01.zkd-1");
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(driver_calls, (std::vector<std::string>{"nt", "merg", "report", "unix", "merg", "report"}));
    EXPECT_NE(out_.find("Finished writing the data"), std::string::npos);
    EXPECT_GT(request_.start_seconds, 0);
}

// State 1 stands for a request that was reduced, 2 for one answered from the kept model. The first
// two paths differ only after their last underscore, so they count as one series.
TEST_F(DriverTest, GuiRequestForTheSameSeriesReusesTheModel) {
    StubHooks();
    Request("/data/wqhsx_node_2026Dec01.zkd-1", "01-Dec-2026:00:00", "01-Dec-2026:23:59", DI_FLAG_GUI);
    ASSERT_EQ(Run(), 1);
    EXPECT_EQ(direq_info.state, 1);
    EXPECT_EQ(out_.find("Finished writing the data"), std::string::npos);   // not for a GUI request
    // Another file of the same series and the same period: nothing is read again.
    Request("/data/wqhsx_node_2026Dec02.zkd-3", "01-Dec-2026:00:00", "01-Dec-2026:23:59", DI_FLAG_GUI);
    ASSERT_EQ(Run(), 1);
    EXPECT_EQ(direq_info.state, 2);
    EXPECT_EQ(request_.repeat_state, 2);
    EXPECT_EQ(merg_fid_rec.n_disk, 1);   // the kept model
    // Another period reduces again into a fresh model.
    Request("/data/wqhsx_node_2026Dec02.zkd-3", "02-Dec-2026:00:00", "02-Dec-2026:23:59", DI_FLAG_GUI);
    ASSERT_EQ(Run(), 1);
    EXPECT_EQ(direq_info.state, 1);
    EXPECT_EQ(merg_fid_rec.n_disk, 1);
    // The middle group has no "unix": a repeated request skips the reduction but still writes its
    // MERG file and report.
    EXPECT_EQ(driver_calls, (std::vector<std::string>{"unix", "merg", "report", "merg", "report", "unix", "merg",
                                                      "report"}));
    // Command-line requests never repeat.
    Request("/data/wqhsx_node_2026Dec02.zkd-3", "02-Dec-2026:00:00", "02-Dec-2026:23:59");
    // Path and period equal those of the last run, so only the missing GUI flag can make this a
    // new request.
    checkInfoDI(&request_);
    EXPECT_EQ(request_.repeat_state, 1);
}

TEST_F(DriverTest, SavedPathWithoutUnderscoreComparesTheDirectory) {
    Request("/data/plain.zkd-1", "01-Dec-2026:00:00", "01-Dec-2026:23:59", DI_FLAG_GUI);
    checkInfoDI(&request_);
    // Saves the request that later checks compare with. The second request is not saved, so the
    // third is still compared with /data/plain.zkd-1.
    copyInfoDI(&request_);
    Request("/data/other.zkd-1", "01-Dec-2026:00:00", "01-Dec-2026:23:59", DI_FLAG_GUI);
    checkInfoDI(&request_);
    EXPECT_EQ(request_.repeat_state, 2);
    Request("/elsewhere/plain.zkd-1", "01-Dec-2026:00:00", "01-Dec-2026:23:59", DI_FLAG_GUI);
    checkInfoDI(&request_);
    EXPECT_EQ(request_.repeat_state, 1);
}

TEST_F(DriverTest, TabularRequestSkipsTheMergFileAndFailuresDropTheModel) {
    StubHooks();
    Request("/data/wqhsx_node_2026Dec01.zkd-1");
    request_.tabrpt = 1;
    ASSERT_EQ(Run(), 1);
    EXPECT_EQ(driver_calls, (std::vector<std::string>{"unix", "report"}));
    di_hooks.report = [](DiCmdLine *) { return 0; };
    // The reduction stub adds its disk again in this run before the report fails, so the null
    // disk_root below shows that the driver discarded a filled model.
    ASSERT_EQ(Run(), 0);
    EXPECT_EQ(direq_info.state, 0);
    EXPECT_EQ(disk_root, nullptr);
    // A MERG file that cannot be written: the report is written all the
    // same, and the run fails.
    request_.tabrpt = 0;
    di_hooks.report = [](DiCmdLine *) {
        driver_calls.push_back("report");
        return 1;
    };
    di_hooks.write_merg = [](DiCmdLine *) {
        driver_calls.push_back("merg failed");
        return 0;
    };
    driver_calls.clear();
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(driver_calls, (std::vector<std::string>{"unix", "merg failed", "report"}));
    // No reduction registered: a failed run with a message.
    di_hooks.reduce_unix = nullptr;
    ASSERT_EQ(Run(), 0);
    EXPECT_NE(err_.find("No reduction is available"), std::string::npos);
    EXPECT_EQ(out_.find("Finished writing the data"), std::string::npos);   // only after a run that wrote all
}

TEST_F(DriverTest, OutputOnlyAndMeasureWareRequests) {
    StubHooks();
    // Asking only for CSV and dump output goes round the reduction, the MERG file and the report;
    // only the two output steps are logged.
    Request("/data/wqhsx_node_2026Dec01.zkd-1", "01-Dec-2026:00:00", "01-Dec-2026:23:59", DI_FLAG_CSV | DI_FLAG_DUMP);
    ASSERT_EQ(Run(), 1);
    EXPECT_EQ(driver_calls, (std::vector<std::string>{"csv2", "dump"}));
    EXPECT_NE(out_.find("Processing the request"), std::string::npos);
    // An output that fails (a dump file that cannot be opened) fails the run.
    di_hooks.dump = [](DiCmdLine *, DiOptions *) {
        driver_calls.push_back("dump failed");
        return 0;
    };
    driver_calls.clear();
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(driver_calls, (std::vector<std::string>{"csv2", "dump failed"}));
    StubHooks();
    driver_calls.clear();
    Request("/data/wqhsx_node_2026Dec01.zkd-1");
    // Assigned rather than added, which drops the DI_FLAG_ZKDUNIX set by Request. The collector
    // path stays in the request and is what the extraction receives as its zkd argument.
    request_.flags = DI_FLAG_MWA;
    request_.mwa_path = Copy("/mwa/export");
    ASSERT_EQ(Run(), 1);
    EXPECT_EQ(driver_calls, (std::vector<std::string>{"mwa:/data/wqhsx_node_2026Dec01.zkd-1"}));
    EXPECT_NE(out_.find("MWA driver... \n"), std::string::npos);
    EXPECT_NE(out_.find("convert to zkd from MWA \n"), std::string::npos);
    EXPECT_EQ(solaris, 1);
    // This request fails without calling a step and without an error message.
    request_.flags = DI_FLAG_ASI;
    driver_calls.clear();
    EXPECT_EQ(Run(), 0);
    EXPECT_TRUE(driver_calls.empty());
    EXPECT_EQ(err_, "");
}

TEST(WipTest, PercentOfThePeriod) {
    DiWipState state{};
    EXPECT_EQ(DiWipPercent(&state), 0.0);   // an empty period
    state.start = 1000;
    state.end = 2000;
    state.current = 1250;
    // (1250 - 1000) / (2000 - 1000) is 25 %. The next value, 5000, would give 400 % and is held at
    // 100.
    EXPECT_DOUBLE_EQ(DiWipPercent(&state), 25.0);
    state.current = 5000;
    EXPECT_DOUBLE_EQ(DiWipPercent(&state), 100.0);
    DiCreateWIP(&state);   // no dialog outside the Motif analyzer: nothing happens
    DiUpdateWIP(nullptr);
}

TEST_F(DriverTest, SeriesWalkThroughAStubReader) {
    // The entries are matched by position, so their order must follow the fields of DiReaderOps.
    di_readers[ZKD_PLATFORM_HPUX] = DiReaderOps{
        "stub",
        [](const char *path, int, std::tm *, std::tm *) { return std::strstr(path, "empty") ? 0 : 1; },
        [](const char *, std::int64_t start, std::int64_t end) {
            EXPECT_LT(start, end);
            // Refilled at each opening, so the later request walks three intervals again after the
            // cancelled one.
            stub_intervals_left = 3;
            auto *ctx = static_cast<ZkdDataContext *>(LibValloc(sizeof(ZkdDataContext)));
            auto *cfg = static_cast<ZkdCtxCfg *>(zkdNewCtxRecord(ZKD_KIND_CFG, nullptr, nullptr));
            zkdCopyCtxText(cfg->nodeName, "hp", 2);
            cfg->intervalLength = 60;
            ctx->config = cfg;
            return ctx;
        },
        [](ZkdDataContext *) { return 1; },
        [](ZkdDataContext *) { return stub_intervals_left-- > 0 ? 1 : 0; },
        [](ZkdDataContext *c) {
            if (c) zkdFreeCtxRecord(&c->config, ZKD_KIND_CFG);
            return 1;
        },
        [](ZkdDataContext *c) { LibVfree(&c); },
        nullptr,
        nullptr,
        nullptr,
    };
    // The real reduction, so the walk goes through the stub reader. No MERG or report step is
    // registered here, and the run still succeeds, unlike one without a reduction.
    di_hooks.reduce_unix = zkdunixProcessZKDUNIXData;
    // Inside the Motif analyzer the walk shows its progress, and a cancel stops it.
    static std::vector<int> wip;
    wip.clear();
    DiSetWipHooks([](DiWipState *s) { wip.push_back(-1); EXPECT_STREQ(s->label, "/data/wqhh_hp_2026Dec01.zkd-1"); },
                  [](DiWipState *s) {
                      wip.push_back(s->finished);
                      // The entries are -1 from the opening, then 0 for the first interval and 0
                      // for the second, which makes the size 3. The second interval still counts,
                      // giving 2 samples, and the third is not read.
                      if (wip.size() == 3) s->finished = 1;   // the user cancels at the second interval
                  });
    Request("/data/wqhh_hp_2026Dec01.zkd-1", "01-Dec-2026:00:00", "01-Dec-2026:23:59", DI_FLAG_GUI);
    ASSERT_EQ(Run(), 1) << err_;
    // These hooks are set apart from di_hooks, so TearDown does not remove them.
    DiSetWipHooks(nullptr, nullptr);
    EXPECT_EQ(wip, (std::vector<int>{-1, 0, 0}));   // closed by the cancel itself
    EXPECT_EQ(merg_dc[0].samples, 2);
    direq_info = DiReqInfo{};
    Request("/data/wqhh_hp_2026Dec01.zkd-1");
    ASSERT_EQ(Run(), 1) << err_;
    EXPECT_EQ(merg_dc[0].samples, 3);
    EXPECT_EQ(hpux, 1);
    // From 00:00 to 23:59 is 82800 + 3540 = 86340 seconds; the last minute of the day is not
    // added.
    EXPECT_EQ(merg_fid_rec.period_end - merg_fid_rec.period_start, 23 * 3600 + 59 * 60);
    EXPECT_EQ(merg_cpu_rec[127].cpu_id, DI_CPU_FREE);
    // The "empty" in the name makes the stub's first check return 0, which the driver reports as a
    // period without data.
    Request("/data/wqhh_empty_2026Dec01.zkd-1");
    EXPECT_EQ(Run(), 0);
    EXPECT_NE(err_.find("no data for the requested period"), std::string::npos);
    di_readers[ZKD_PLATFORM_AIX] = DiReaderOps{};   // a platform without a reader
    Request("/data/wqha_aix_2026Dec01.zkd-1");
    EXPECT_EQ(Run(), 0);
    EXPECT_NE(err_.find("No reader is available for the data file /data/wqha_aix_2026Dec01.zkd-1"), std::string::npos);
}

// --- End to end on a Solaris collector file -----------------------------------

namespace {

// Six dumps a minute apart from 10:00:30 on 1 Dec 2026.
std::string WriteSolarisFixture(const vtest::TempDir &dir) {
    vtest::ZkdFileBuilder f(ZKD_LITTLE_ENDIAN);
    vtest::SolarisHead(f, {.node = "alpha", .interval = 60, .cpuCount = 4});
    // The dumps run from 10:00:30 to 10:05:30, inside the 10:00 to 11:00 period the tests request.
    const std::time_t first = vtest::LocalTime(2026, 12, 1, 10, 0, 30);
    for (int i = 0; i < 6; ++i) {
        f.Data(vtest::SolarisLayout(7), {{701, static_cast<std::int64_t>(first + i * 60)}});
        f.Data(vtest::SolarisLayout(1), {{101, 60 * (i + 1)}});
    }
    const std::string path = dir.file("wqhsx_alpha_2026Dec01.zkd-1");
    f.Save(path);
    return path;
}

}  // namespace

TEST_F(DriverTest, SolarisFileReducedAsFarAsTheModel) {
    zkdsolResetReader();
    // Has to come after SetUp, which emptied the hooks; it registers the real reduction checked on
    // the next line.
    DiRegisterReaders();
    ASSERT_EQ(di_hooks.reduce_unix, &zkdunixProcessZKDUNIXData);
    vtest::TempDir dir;
    Request(WriteSolarisFixture(dir), "01-Dec-2026:10:00", "01-Dec-2026:11:00");
    ASSERT_EQ(Run(), 1) << err_;
    EXPECT_EQ(solaris, 1);
    // Six dumps were written; the range leaves room for how the reader turns them into samples.
    EXPECT_GE(merg_dc[0].samples, 4);
    EXPECT_LE(merg_dc[0].samples, 6);
    EXPECT_STREQ(merg_host_rec.node_name, "alpha");
    EXPECT_STREQ(merg_host_rec.os_name, "SunOS");
    EXPECT_EQ(merg_fid_rec.n_cpu, 4);
    EXPECT_EQ(merg_fid_rec.n_dc, 1);
    // The data file as the command line named it.
    EXPECT_EQ(std::string(merg_dc[0].data_file), dir.file("wqhsx_alpha_2026Dec01.zkd-1"));
    MergServerRec *server = nullptr;
    // The 0 looks the server up without adding it, so success means the reduction itself entered
    // the node.
    EXPECT_EQ(FindServer("alpha", &server, 0), LIB_TREE_OK);
    zkdsolResetReader();
}

TEST(AnalyzerProgram, RunsARequestOnASolarisFile) {
    vtest::TempDir dir;
    const std::string path = WriteSolarisFixture(dir);
    const std::string merg = dir.file("alpha.merg");
    auto run = vtest::Run({vtest::BuiltProgram("tezo_rivovav"), "-zkdunix", path, "-begin", "01-Dec-2026:10:00",
                           "-end", "01-Dec-2026:11:00", "-merg", merg});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("Finished writing the data"), std::string::npos);
    EXPECT_NE(run.out.find("Writing MERG data to " + merg), std::string::npos);
    const std::string text = vtest::ReadFile(merg);
    // Searching backwards from position 0 can match only at the start of the text, so this checks
    // how the file begins.
    EXPECT_EQ(text.rfind("10~5~4~alpha\n21~1~104~", 0), 0u) << text.substr(0, 200);
    EXPECT_NE(text.find("\n1~512~1~4~"), std::string::npos);   // one data collector, four processors
    // An empty period fails and leaves no MERG file behind.
    const std::string none = dir.file("none.merg");
    auto empty_run = vtest::Run({vtest::BuiltProgram("tezo_rivovav"), "-zkdunix", path, "-begin", "02-Dec-2026:10:00",
                                 "-end", "02-Dec-2026:11:00", "-merg", none});
    EXPECT_NE(empty_run.status, 0);
    EXPECT_FALSE(std::filesystem::exists(none));
    // The same empty period without a MERG file: the failure must not depend on the output asked
    // for.
    auto empty = vtest::Run({vtest::BuiltProgram("tezo_rivovav"), "-zkdunix", path, "-begin", "02-Dec-2026:10:00",
                             "-end", "02-Dec-2026:11:00"});
    EXPECT_NE(empty.status, 0);
    // The name has a valid Solaris prefix, so the failure comes from the absent file and not from
    // the choice of reader.
    auto missing = vtest::Run({vtest::BuiltProgram("tezo_rivovav"), "-zkdunix", dir.file("wqhsx_none_2026Dec01.zkd-1"),
                               "-begin", "01-Dec-2026:10:00", "-end", "01-Dec-2026:11:00"});
    EXPECT_NE(missing.status, 0);
    EXPECT_NE(missing.err, "");
}
