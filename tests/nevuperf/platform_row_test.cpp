// A platform is one row of the platform table and its reader: a row added
// at run time is read by the analyzer's reduction and report and by the
// summary builder with no other change.
#include <unistd.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "di_cmdline.h"
#include "di_driver.h"
#include "di_model.h"
#include "di_readers.h"
#include "di_reduce.h"
#include "di_reports.h"
#include "lib_dates.h"
#include "lib_memory.h"
#include "perf_builder.h"
#include "perf_fixture.h"
#include "zkd_platform.h"
#include "zkd_reader.h"

namespace {

std::time_t At(int minute) { return vtest::LocalTime(2026, 12, 1, 10, minute, 0); }

std::vector<perftest::Interval> Dumps() {
    std::vector<perftest::Interval> ivs;
    for (int m : {1, 2, 3, 4, 5})
        ivs.push_back({At(m), 40, true, {{100, "/usr/bin/oracle -x", "ora", 6, 120, 60}, {200, "-sh", "root", 2}}});
    return ivs;
}

// A platform of its own: files named "wqhq_", in the order and the layout of
// our collector's Solaris files, read by that reader.
constexpr int kFakeId = 9;

class PlatformRow : public testing::Test {
  protected:
    void SetUp() override {
        ZkdPlatform row = *ZkdOwnCollectorPlatform();
        row.id = kFakeId;
        row.prefixes[0] = "wqhq_";
        row.name = "Fake";
        row.perfName = "FAKE";
        row.mwaCode = 0;
        row.ownCollector = false;
        ASSERT_NE(nullptr, ZkdAddPlatform(row));
    }
    void TearDown() override {
        ZkdRemovePlatform(kFakeId);
        initInfoDI(1);
        initDI();
    }

    // The summary of a series, built in this process as nevuperf builds it.
    static std::string Summary(const vtest::TempDir &dir, const std::string &data) {
        const std::string out = dir.file("out.perf");
        std::vector<std::string> args = {"nevuperf", "-zkdunix", data, "-begin", "01-Dec-2026:10:00",
                                         "-end",     "01-Dec-2026:10:59", "-perf", out};
        std::vector<char *> argv;
        for (std::string &a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        di_program_kind = DI_KIND_SUMMARY;
        DiCmdLine request{};
        ProcessCommandLine(static_cast<int>(args.size()), argv.data(), &request);
        testing::internal::CaptureStdout();
        const int done = CreatePerfFile(&request);
        testing::internal::GetCapturedStdout();
        DiFreeCmdLine(&request);
        zkdsolResetReader();
        EXPECT_EQ(1, done) << data;
        return vtest::FileExists(out) ? vtest::ReadFile(out) : "";
    }

    // The analyzer's reduction of a series through the driver, and its
    // tabular report.
    static std::string Reduce(const vtest::TempDir &dir, const std::string &data) {
        initInfoDI(1);
        initDI();
        DiRegisterReaders();
        DiRegisterReports();
        DiCmdLine request{};
        std::string path = data, begin = "01-Dec-2026:10:00", end = "01-Dec-2026:10:59";
        request.flags = DI_FLAG_ZKDUNIX;
        request.platform = 2;
        request.zkdunix_path = path.data();
        request.start_time_str = begin.data();
        request.end_time_str = end.data();
        EXPECT_EQ(1, define_tm_time(&request, LIB_TIME_DAY_MINUTES));
        testing::internal::CaptureStdout();
        const int reduced = UnixDriver(&request);
        testing::internal::GetCapturedStdout();
        zkdsolResetReader();
        EXPECT_EQ(1, reduced) << data;
        // The report, with its line of the time of writing left out.
        char old[4096];
        EXPECT_NE(nullptr, getcwd(old, sizeof old));
        EXPECT_EQ(0, chdir(dir.path().c_str()));
        request.tabrpt = 1;
        request.host = nullptr;
        EXPECT_EQ(1, ReportProc(&request));
        EXPECT_EQ(0, chdir(old));
        std::string report = request.tabular_path ? vtest::ReadFile(request.tabular_path) : "";
        LibVfree(&request.tabular_path);
        LibVfree(&request.start_time);
        LibVfree(&request.end_time);
        // The lines of the time of writing and of the data file left out.
        std::string kept;
        std::istringstream lines(report);
        int n = 0;
        for (std::string line; std::getline(lines, line);)
            if (++n != 2 && line.rfind("Data File(s)", 0) != 0) kept += line + "\n";
        return kept;
    }
};

TEST_F(PlatformRow, TheAnalyzerAndTheSummaryBuilderReadAnAddedPlatform) {
    vtest::TempDir dir;
    const std::string fake = perftest::WriteSolaris(dir, Dumps(), 60, "wqhq_alpha_2026Dec01.zkd-1");
    const std::string own = perftest::WriteSolaris(dir, Dumps(), 60, "wqhsx_alpha_2026Dec01.zkd-1");

    EXPECT_EQ(kFakeId, ZkdPlatformOfName(fake.c_str())->id);
    EXPECT_EQ(kFakeId, DiReaderForPath(fake.c_str()));
    EXPECT_EQ(PERF_SOLARIS, PerfPlatformOfName(fake));

    const std::string summary = Summary(dir, fake);
    ASSERT_NE("", summary);
    EXPECT_EQ(Summary(dir, own), summary);

    const std::string report = Reduce(dir, fake);
    EXPECT_EQ(kFakeId, di_platform->id);
    EXPECT_EQ(1, solaris);
    const std::int64_t cpus = merg_fid_rec.n_cpu;
    EXPECT_EQ(2, cpus);
    // The pages of the row's page set: Solaris memory rows.
    EXPECT_NE(std::string::npos, report.find("Unmapped            :")) << report;
    EXPECT_EQ(Reduce(dir, own), report);
}

TEST_F(PlatformRow, PrefixesOfTheTable) {
    // The row's prefix in lower or upper case; a mixed-case name has no row,
    // so its file is read and decoded as a Tru64 file, in one order.
    struct Case {
        const char *name;
        int id;
        ZkdByteOrder order;
    } cases[] = {
        {"/d/wqhq_a.zkd-1", kFakeId, ZKD_LITTLE_ENDIAN},   {"/d/WQHQ_a.zkd-1", kFakeId, ZKD_LITTLE_ENDIAN},
        {"/d/wqhs_a.zkd-1", ZKD_PLATFORM_SOLARIS, ZKD_BIG_ENDIAN},
        {"/d/WQHSX_a.zkd-1", ZKD_PLATFORM_SOLARIS, ZKD_LITTLE_ENDIAN},
        {"/d/Wqhs_x.zkd-1", ZKD_PLATFORM_TRU64, ZKD_LITTLE_ENDIAN},
        {"/d/wqhH_x.zkd-1", ZKD_PLATFORM_TRU64, ZKD_LITTLE_ENDIAN},
        {"/wqhh_d/x.zkd-1", ZKD_PLATFORM_TRU64, ZKD_LITTLE_ENDIAN},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.id, ZkdPlatformOfFile(c.name)->id) << c.name;
        EXPECT_EQ(c.order, ZkdByteOrderOfPath(c.name)) << c.name;
    }
    // Ids and prefixes are one row's each.
    ZkdPlatform again = *ZkdPlatformById(kFakeId);
    EXPECT_EQ(nullptr, ZkdAddPlatform(again));
    again.id = kFakeId + 1;
    EXPECT_EQ(nullptr, ZkdAddPlatform(again));
    again.prefixes[0] = "wqhr_";
    again.id = ZKD_PLATFORM_MAX;
    EXPECT_EQ(nullptr, ZkdAddPlatform(again));
}

}  // namespace
