// Records stored straight from the file through a field map's store plan give
// what decoding into the field table and storing from it gives, for every
// layout a header list can describe: in table order or not, with a field
// twice, a record that ends before its last fields, an unknown field.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zkd_reader_fixture.h"

namespace {

using vtest::SolarisLayout;
using vtest::ZkdFileBuilder;

constexpr vtest::ZkdReaderApi kPlanApi{zkdsolGetFileDataAll, zkdsolOpenDataContext, zkdsolReadDataContext,
                                       zkdsolCloseDataContext, zkdsolResetReader, "wqhsx_node_"};

using StorePlanTest = vtest::ZkdReaderTest<kPlanApi>;

struct PlanCase {
    const char *name;
    std::vector<int> header;                 // the CPU class's header list (every field 8 bytes)
    std::vector<std::int64_t> values;        // the record's numbers in that order
    double user, system, idle;               // what the context's CPU record gets
};

TEST_F(StorePlanTest, EveryLayoutStoresAsTheFieldTableDoes) {
    // One-minute intervals: a CPU time of 600 is 10 per second.
    const std::vector<PlanCase> cases = {
        {"table order", {101, 102, 103}, {600, 300, 1200}, 10, 5, 20},
        {"other order", {103, 101, 102}, {1200, 600, 300}, 10, 5, 20},
        {"a field twice: the later value", {101, 102, 101}, {600, 300, 1800}, 30, 5, 0},
        {"a record that ends before its last field", {101, 102, 103}, {600, 300}, 10, 5, 0},
        {"an unknown field: the rest cannot be placed", {101, 999, 102}, {600, 1, 300}, 10, 0, 0},
    };
    for (const PlanCase &c : cases) {
        SCOPED_TRACE(c.name);
        kPlanApi.reset();
        zkdResetAllDataCtx();
        ZkdFileBuilder f(ZKD_LITTLE_ENDIAN);
        vtest::SolarisHead(f);
        f.Header(100, c.header).Scale(10, std::vector<int>(c.header.size(), 1));
        std::string payload;
        for (std::int64_t v : c.values) payload += f.I64(v);
        // Twice, so that the second record meets the plan the first made.
        for (int minute = 0; minute < 4; ++minute) {
            f.Data(SolarisLayout(7), {{701, static_cast<std::int64_t>(At(10, minute, 30))}});
            if (minute == 1 || minute == 2) f.Record(1, payload);
        }
        f.Save(Path());
        // What each interval's CPU records hold (user, system, idle).
        std::vector<std::vector<double>> got;
        testing::internal::CaptureStdout();
        ReadSeries(Path(), At(9, 0), At(12, 0), [&](const ZkdDataContext &ctx) {
            got.emplace_back();
            for (const ZkdCtxCpu *cpu = ctx.cpuList; cpu; cpu = cpu->next)
                got.back().insert(got.back().end(), {cpu->userTime, cpu->systemTime, cpu->idleTime});
        });
        testing::internal::GetCapturedStdout();
        const std::vector<double> want = {c.user, c.system, c.idle};
        EXPECT_EQ(got, (std::vector<std::vector<double>>{want, want}));
    }
}

}  // namespace
