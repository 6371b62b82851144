// The reader framework with another platform's rules plugged in: its own
// record numbering, exact version texts that do not end the program, and
// period bounds that include their ends.
#include <gtest/gtest.h>

#include <cstddef>
#include <ctime>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "test_support.h"
#include "zkd_fixture.h"
#include "zkd_reader.h"
#include "zkd_reader_framework.h"

namespace {

using vtest::ZkdField;
using vtest::ZkdFileBuilder;
using vtest::ZkdWidth;

// A small platform: CPU 1, configuration 5, interval 6 (field 601).
prm_info fw_cpu[] = {ZkdPrm(101, 8), ZkdPrm(102, 8), ZkdPrmEnd()};
prm_info fw_cfg[] = {ZkdPrm(501, 1), ZkdPrm(507, 1), ZkdPrm(508, 4), ZkdPrm(514, 4), ZkdPrmEnd()};
prm_info fw_intvl[] = {ZkdPrm(601, 4), ZkdPrmEnd()};
prm_info fw_hdr_cpu[] = {ZkdPrm(100, 4), ZkdPrmEnd()}, fw_hdr_cfg[] = {ZkdPrm(500, 4), ZkdPrmEnd()},
         fw_hdr_intvl[] = {ZkdPrm(600, 4), ZkdPrmEnd()};
prm_info fw_scl_cpu[] = {ZkdPrm(10, 4), ZkdPrmEnd()}, fw_scl_cfg[] = {ZkdPrm(50, 4), ZkdPrmEnd()},
         fw_scl_intvl[] = {ZkdPrm(60, 4), ZkdPrmEnd()};
rec_info fw_set[] = {{1, fw_cpu, 0},        {5, fw_cfg, 0},        {6, fw_intvl, 0},     {100, fw_hdr_cpu, 1},
                     {500, fw_hdr_cfg, 1},  {600, fw_hdr_intvl, 1}, {10, fw_scl_cpu, 1}, {50, fw_scl_cfg, 1},
                     {60, fw_scl_intvl, 1}, {ZKD_TABLE_END, nullptr, 0}};

const ZkdFieldMap fw_cpu_map[] = {
    {101, static_cast<std::uint32_t>(offsetof(ZkdCtxCpu, userTime)), ZKD_TO_F64, ZKD_CV_INTERVAL | ZKD_CV_SCALE, nullptr},
    {102, static_cast<std::uint32_t>(offsetof(ZkdCtxCpu, systemTime)), ZKD_TO_F64, ZKD_CV_INTERVAL | ZKD_CV_SCALE, nullptr},
    {},
};

int FwStoreCpu(ZkdReader &r, ZkdDataContext *ctx, int row) {
    ZkdCtxCpu *cpu = zkdAllocateIntoCtxList(&r.procFree, &r.guestFree, &ctx->cpuList, ZKD_KIND_MAC);
    ZkdStoreEnv env{r, ctx, false, {}, {}};
    return ZkdApplyFieldMap(env, cpu, r.set()[row].prm, fw_cpu_map) > 0;
}

const ZkdStoreRule fw_stores[] = {{1, FwStoreCpu}, {0, nullptr}};

// A CPU record's store that takes its map by the record's place in its dump
// (the records before it in the interval's list, five a dump): the user
// seconds alone (the type's first plan), the system seconds alone (a plan
// of its own) or both (fw_cpu_map, whose plan cannot store a record holding
// 102 before 101: the record is decoded after all).
const ZkdFieldMap fw_user_map[] = {fw_cpu_map[0], {}};
const ZkdFieldMap fw_system_map[] = {fw_cpu_map[1], {}};
constexpr int kFwRunRecords = 5;

int FwStoreCpuByPlace(ZkdReader &r, ZkdDataContext *ctx, int row) {
    int place = 0;
    for (const ZkdCtxCpu *c = ctx->cpuList; c; c = c->next) ++place;
    const ZkdFieldMap *maps[] = {fw_user_map, fw_system_map, fw_cpu_map};
    ZkdCtxCpu *cpu = zkdAllocateIntoCtxList(&r.procFree, &r.guestFree, &ctx->cpuList, ZKD_KIND_MAC);
    ZkdStoreEnv env{r, ctx, false, {}, {}};
    return ZkdApplyFieldMap(env, cpu, r.set()[row].prm, maps[place % kFwRunRecords % 3]) > 0;
}

const ZkdStoreRule fw_stores_by_place[] = {{1, FwStoreCpuByPlace}, {0, nullptr}};
const ZkdStoreRule fw_stores_by_place_map_only[] = {{1, FwStoreCpuByPlace, true}, {0, nullptr}};
const ZkdBasicField fw_basic[] = {
    {501, ZKD_BASIC_VERSION}, {507, ZKD_BASIC_NODE}, {508, ZKD_BASIC_GMT}, {514, ZKD_BASIC_INTERVAL},
    {0, ZKD_BASIC_VERSION}};
const ZkdVersionRule fw_versions[] = {{"T100", fw_set, 100, 0}, {nullptr, nullptr, 0, 0}};

const ZkdReaderTraits fw_traits = {
    "Test", 5, 6, 601, fw_basic, fw_versions,
    true,    // exact version texts
    false,   // an unknown version is printed and reading goes on
    fw_set, 100, 1, ZKD_FALLBACK_INTERVAL,
    true,    // the configuration's interval becomes the fallback
    true,
    true,    // an interval ending at the period end is read
    true,    // a file starting at the period end is opened
    true, nullptr, fw_stores,
};

const vtest::ZkdClassLayout kFwCfg{5, {{501, ZkdWidth::Text}, {507, ZkdWidth::Text}, {508, ZkdWidth::I32}, {514, ZkdWidth::I32}}};
const vtest::ZkdClassLayout kFwIntvl{6, {{601, ZkdWidth::I32}}};
const vtest::ZkdClassLayout kFwCpu{1, {{101, ZkdWidth::I64}}};

std::time_t At(int hour, int minute, int second = 0) { return vtest::LocalTime(2012, 2, 22, hour, minute, second); }

class ReaderFrameworkTest : public ::testing::Test {
  protected:
    void SetUp() override { zkdResetAllDataCtx(); }

    std::string Path(int n = 1) const { return dir_.file("wqhl_test_2012Feb22.zkd-" + std::to_string(n)); }

    void WriteDumps(int n, std::vector<std::time_t> times, const char *version = "T100", int interval = 60) {
        ZkdFileBuilder f(ZKD_LITTLE_ENDIAN);
        for (const auto *l : {&kFwCfg, &kFwIntvl, &kFwCpu}) f.Describe(*l);
        f.Data(kFwCfg, {{501, version}, {507, "test"}, {514, interval}});
        int i = 0;
        for (std::time_t t : times) {
            f.Data(kFwIntvl, {{601, t}});
            f.Data(kFwCpu, {{101, 60 * ++i}});
        }
        f.Save(Path(n));
    }

    // The basic read of Path() by `reader` (true when it reads), then the
    // context opened for the period from `from` to `to`.
    bool OpenPeriod(ZkdReader &reader, ZkdDataContext *ctx, std::time_t from, std::time_t to) const {
        const bool read = reader.GetFileDataAll(Path().c_str(), 1, nullptr, nullptr) == 1;
        ctx->intervalStart = from;
        ctx->intervalEnd = to;
        reader.OpenDataContext(ctx);
        return read;
    }

    // Start and end of every interval delivered, and the last answer.
    std::vector<std::pair<std::time_t, std::time_t>> ReadPeriod(std::time_t from, std::time_t to, int *last) {
        std::vector<std::pair<std::time_t, std::time_t>> got;
        testing::internal::CaptureStdout();
        ZkdDataContext ctx{};
        EXPECT_TRUE(OpenPeriod(reader_, &ctx, from, to));
        while ((*last = reader_.ReadDataContext(&ctx)) == 1 && got.size() < 1000)
            got.emplace_back(ctx.intervalStart, ctx.intervalEnd);
        reader_.CloseDataContext(&ctx);
        stdout_ = testing::internal::GetCapturedStdout();
        return got;
    }

    vtest::TempDir dir_;
    ZkdReader reader_{fw_traits};
    std::string stdout_;
};

TEST_F(ReaderFrameworkTest, IntervalEndingAtThePeriodEndIsRead) {
    std::vector<std::time_t> times;
    for (int i = 0; i < 10; ++i) times.push_back(At(10, i, 30));
    WriteDumps(1, times);
    int last = 0;
    const auto got = ReadPeriod(At(9, 0), At(10, 5), &last);
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.back(), std::make_pair(At(10, 4), At(10, 5)));
    EXPECT_EQ(last, ZKD_END);
}

TEST_F(ReaderFrameworkTest, FileStartingAtThePeriodEndIsOpenedAndPassedOver) {
    WriteDumps(1, {At(10, 0, 30), At(10, 1, 30)});
    int last = 0;
    const auto got = ReadPeriod(At(9, 0), At(10, 0, 30), &last);
    EXPECT_TRUE(got.empty());
    EXPECT_EQ(last, ZKD_END);   // not -1206
}

TEST_F(ReaderFrameworkTest, UnknownVersionIsPrintedAndReadingGoesOn) {
    WriteDumps(1, {At(10, 0, 30), At(10, 1, 30), At(10, 2, 30)}, "T100X");
    int last = 0;
    const auto got = ReadPeriod(At(9, 0), At(12, 0), &last);
    EXPECT_NE(stdout_.find("\nUnrecognized data collector version T100X\n"), std::string::npos) << stdout_;
    EXPECT_FALSE(got.empty());
}

TEST_F(ReaderFrameworkTest, ConfigurationIntervalBecomesTheFallback) {
    WriteDumps(1, {At(10, 0), At(10, 0), At(10, 5), At(10, 10), At(10, 15)}, "T100", 300);
    testing::internal::CaptureStdout();
    ASSERT_EQ(reader_.GetFileDataAll(Path().c_str(), 1, nullptr, nullptr), 1);
    testing::internal::GetCapturedStdout();
    ZkdDataContext ctx{};
    ctx.intervalStart = At(9, 0);
    ctx.intervalEnd = At(12, 0);
    ASSERT_EQ(reader_.OpenDataContext(&ctx), 1);
    ASSERT_EQ(reader_.ReadDataContext(&ctx), 1);
    EXPECT_EQ(reader_.basic().interval, 300);   // equal times: the configuration's 300, not 120
    // Dumps at 10:05 and 10:10 both lie in the first window, 10:05 to 10:10.
    ASSERT_NE(ctx.cpuList, nullptr);
    ASSERT_NE(ctx.cpuList->next, nullptr);
    EXPECT_DOUBLE_EQ(ctx.cpuList->userTime, 240.0 / 300);
    EXPECT_DOUBLE_EQ(ctx.cpuList->next->userTime, 180.0 / 300);
    reader_.CloseDataContext(&ctx);
}

// A collector that starts again mid-file sends its lists again, here with
// the CPU fields in the other order and another scale; a second file of the
// day keeps the new lists. Every dump is decoded by the lists before it.
TEST_F(ReaderFrameworkTest, ListsSentAgainChangeTheDecodingOfLaterDumps) {
    const vtest::ZkdClassLayout userFirst{1, {{101, ZkdWidth::I64}, {102, ZkdWidth::I64}}};
    const vtest::ZkdClassLayout systemFirst{1, {{102, ZkdWidth::I64}, {101, ZkdWidth::I64}}};
    // Group g: dumps at 10:3g:30 to 10:3g+2:30.
    auto dumps = [&](vtest::ZkdFileBuilder &f, const vtest::ZkdClassLayout &cpu, int scale, int group) {
        f.Describe(cpu, scale);
        for (int i = 0; i < 3; ++i) {
            f.Data(kFwIntvl, {{601, At(10, 3 * group + i, 30)}});
            f.Data(cpu, {{101, 600}, {102, 1200}});
        }
    };
    auto head = [&](vtest::ZkdFileBuilder &f) {
        for (const auto *l : {&kFwCfg, &kFwIntvl}) f.Describe(*l);
        f.Data(kFwCfg, {{501, "T100"}, {507, "test"}, {514, 60}});
    };
    ZkdFileBuilder first(ZKD_LITTLE_ENDIAN);
    head(first);
    dumps(first, userFirst, 1, 0);
    dumps(first, userFirst, 1, 1);     // the same lists again
    dumps(first, systemFirst, 2, 2);
    first.Save(Path(1));
    ZkdFileBuilder second(ZKD_LITTLE_ENDIAN);
    head(second);
    dumps(second, systemFirst, 4, 3);
    second.Save(Path(2));

    testing::internal::CaptureStdout();
    ZkdDataContext ctx{};
    ASSERT_TRUE(OpenPeriod(reader_, &ctx, At(9, 0), At(11, 0)));
    // Per group of dumps, the user and system seconds per second seen.
    std::map<int, std::set<std::pair<double, double>>> seen;
    for (int n = 0; reader_.ReadDataContext(&ctx) == 1 && n < 1000; ++n) {
        std::tm window{};
        localtime_r(&ctx.intervalStart, &window);
        for (const ZkdCtxCpu *c = ctx.cpuList; c; c = c->next) seen[window.tm_min / 3].emplace(c->userTime, c->systemTime);
    }
    reader_.CloseDataContext(&ctx);
    testing::internal::GetCapturedStdout();
    using Rates = std::set<std::pair<double, double>>;
    EXPECT_EQ(seen[0], (Rates{{10, 20}}));
    EXPECT_EQ(seen[1], (Rates{{10, 20}}));
    EXPECT_EQ(seen[2], (Rates{{5, 10}}));
    EXPECT_EQ(seen[3], (Rates{{2.5, 5}}));
}

// A dump's CPU records after its first are stored as a run when the rule is
// map-only. Within the run a record stored by another plan than the type's
// first, or decoded after all, leaves the next record of the run to be
// stored as any: every record holds what decoding it gives, as with a rule
// that decodes them all.
TEST_F(ReaderFrameworkTest, ARunsRecordsStoredByOtherPlansOrDecodedHoldWhatDecodingGives) {
    const vtest::ZkdClassLayout systemFirst{1, {{102, ZkdWidth::I64}, {101, ZkdWidth::I64}}};
    ZkdFileBuilder f(ZKD_LITTLE_ENDIAN);
    for (const auto *l : {&kFwCfg, &kFwIntvl, &systemFirst}) f.Describe(*l);
    f.Data(kFwCfg, {{501, "T100"}, {507, "test"}, {514, 60}});
    // The record at place k of its dump: 600 (k + 1) user and 1200 (k + 1)
    // system seconds, 10 (k + 1) and 20 (k + 1) a second.
    for (int i = 0; i < 6; ++i) {
        f.Data(kFwIntvl, {{601, At(10, i, 30)}});
        for (int k = 0; k < kFwRunRecords; ++k) f.Data(systemFirst, {{101, 600 * (k + 1)}, {102, 1200 * (k + 1)}});
    }
    f.Save(Path());
    for (const ZkdStoreRule *stores : {fw_stores_by_place, fw_stores_by_place_map_only}) {
        SCOPED_TRACE(stores[0].mapOnly ? "map-only" : "decoded");
        ZkdReaderTraits traits = fw_traits;
        traits.stores = stores;
        ZkdReader reader(traits);
        zkdResetAllDataCtx();
        testing::internal::CaptureStdout();
        ZkdDataContext ctx{};
        ASSERT_TRUE(OpenPeriod(reader, &ctx, At(9, 0), At(11, 0)));
        // Each interval's user and system seconds a second, in file order.
        std::vector<std::vector<std::pair<double, double>>> intervals;
        int last = 0;
        while ((last = reader.ReadDataContext(&ctx)) == 1 && intervals.size() < 100) {
            std::vector<std::pair<double, double>> &got = intervals.emplace_back();
            for (const ZkdCtxCpu *c = ctx.cpuList; c; c = c->next) got.emplace(got.begin(), c->userTime, c->systemTime);
        }
        reader.CloseDataContext(&ctx);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(last, ZKD_END);
        EXPECT_GE(intervals.size(), 4u);
        for (std::size_t n = 0; n < intervals.size(); ++n) {
            SCOPED_TRACE(n);
            const std::vector<std::pair<double, double>> &got = intervals[n];
            ASSERT_EQ(got.size() % kFwRunRecords, 0u);
            for (std::size_t place = 0; place < got.size(); ++place) {
                SCOPED_TRACE(place);
                const int k = static_cast<int>(place % kFwRunRecords);
                const double user = 10.0 * (k + 1), system = 20.0 * (k + 1);
                const std::pair<double, double> want[] = {{user, 0}, {0, system}, {user, system}};
                EXPECT_EQ(got[place], want[place % kFwRunRecords % 3]);
            }
        }
    }
}

}  // namespace
