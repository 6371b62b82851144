// Records stored straight from the file through a field map's store plan give
// what decoding into the field table and storing from it gives, for every
// layout a header list can describe: in table order or not, with a field
// twice, a record that ends before its last fields, an unknown field; and
// process records with texts, unmapped and counted fields anywhere, scales,
// the special rows, read for the dump and for the model in either byte order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <string>
#include <tuple>
#include <utility>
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

// What a process record of the context holds, every member a store sets
// (the special rows' after the numbers: the status's two marks, the time
// lived, the storage rates and their mark, the start).
using PlanProc = std::tuple<int, int, int, int, std::string, std::string, std::string, float, float, float, float,
                            float, float, float, float, float, float, std::uint64_t, std::uint64_t, int, int, float,
                            float, float, int, double>;

PlanProc PlanProcOf(const ZkdCtxProc &p) {
    return {p.pid,           p.parentPid,     p.uid,          p.priority,         p.command,
            p.userName,      p.projectText,   p.userCpuSeconds, p.systemCpuSeconds, p.trapCpuSeconds,
            p.blockReadRate, p.blockWriteRate, p.minorFaultRate, p.majorFaultRate,   p.ioCharRate,
            p.systemCallRate, p.swapRate,     p.residentSizeKB, p.virtualSizeKB,    p.newSinceDump,
            p.endRecord,     p.livedSeconds,  p.readBytesRate, p.writeBytesRate,   p.storageMeasured,
            p.startTime};
}

struct ProcPlanCase {
    const char *name;
    std::vector<int> header;   // the process class's header list
    int rateScale;             // the scale of the counts that become rates
    int cpuScale;              // of the CPU times and sizes
};

// A process record's field: texts for the user and the command, an int32 or
// an int64 by the table, each number its own (negative ones too).
std::string PlanProcField(const ZkdFileBuilder &f, int id, int k) {
    if (id == 415) return ZkdFileBuilder::Text("/usr/bin/prog-" + std::to_string(k) + std::string(k * 5, 'x'));
    if (id == 421) return ZkdFileBuilder::Text(k % 2 ? "" : "user" + std::to_string(k));
    // The status: a process first seen since the dump before, or one seen at
    // or before it.
    if (id == 401) return f.I32(k % 2);
    if (id == 403) return f.I32(-1000 * k - 3);
    if (id <= 409 || id == 422 || id == 423) return f.I32(id == 406 ? -k : 1000 * k + id);
    // A size past the int64s: read unsigned.
    if (id == 426) return f.I64(static_cast<std::int64_t>((std::uint64_t{1} << 63) | (std::uint64_t{1000003} * k)));
    return f.I64(id == 417 || id == 411 ? -7 * k : std::int64_t{1000003} * k + id);
}

// The process layouts of the tests below.
std::vector<ProcPlanCase> ProcPlanCases() {
    const std::vector<int> all = {421, 415, 401, 402, 403, 404, 405, 406, 409, 423, 422, 410, 411,
                                  412, 413, 414, 416, 417, 418, 419, 420, 425, 426, 427, 428, 429, 430};
    return {
        {"the collector's order", all, 1, 1},
        {"an unmapped field first, scales", {405, 421, 415, 401, 402, 403, 404, 406, 409, 423, 422, 410, 411, 412,
                                             413, 414, 416, 417, 418, 419, 420, 425, 426}, 10, 1000},
        {"unmapped and counted fields between, none last", {421, 401, 409, 405, 402, 413, 425}, 3, 7},
        {"an unmapped field last", {415, 402, 406, 411, 405}, 1, 3},
        {"numbers only, the command last", {401, 402, 405, 410, 413, 414, 419, 426, 415}, 100, 1},
        {"special rows after the texts, pages", {421, 415, 402, 404, 407, 427, 428, 429, 430}, 1, 5},
        // Members one after the other in the model's record, given otherwise.
        {"the id and the user's id apart", {402, 405, 403, 425, 410, 426}, 1, 1},
        {"the id and the user's id and the sizes turned", {403, 402, 426, 425, 406}, 1, 1},
        {"the id, the user's id and the parent's id one after the other", {402, 403, 406, 423, 425, 426}, 1, 1},
        {"the sizes without a scale after ids", {402, 403, 425, 426, 423}, 1, 1},
    };
}

// Saves at `path` a file of the case's layout in `order`: intervals a
// minute apart from `first` (10:00:30), three process records in each of
// the second and third dumps, stored straight from the record; `decoded`:
// with an unmapped field twice more, so that they are decoded into the
// field table first.
void SavePlanProcFile(const std::string &path, ZkdByteOrder order, const ProcPlanCase &c, bool decoded,
                      std::time_t first) {
    std::vector<int> header = c.header;
    if (decoded) header.insert(header.end(), {405, 405});
    std::vector<int> scales;
    for (int id : header) scales.push_back(id >= 413 && id <= 420 ? c.rateScale : id >= 410 ? c.cpuScale : 1);
    ZkdFileBuilder f(order);
    vtest::SolarisHead(f);
    f.Header(400, header).Scale(40, scales);
    for (int minute = 0; minute < 4; ++minute) {
        f.Data(SolarisLayout(7), {{701, static_cast<std::int64_t>(first + 60 * minute)}});
        if (minute == 0 || minute == 3) continue;
        for (int k = 1; k <= 3; ++k) {
            std::string payload;
            for (int id : header) payload += PlanProcField(f, id, k + minute);
            f.Record(4, payload);
        }
    }
    f.Save(path);
}

TEST_F(StorePlanTest, ProcessRecordsStoreAsTheFieldTableDoes) {
    for (const ProcPlanCase &c : ProcPlanCases()) {
        SCOPED_TRACE(c.name);
        // The layout as given is stored straight from the record; with an
        // unmapped field twice more it is decoded into the field table first.
        std::vector<std::vector<PlanProc>> got;
        for (const bool decoded : {false, true}) {
            kPlanApi.reset();
            zkdResetAllDataCtx();
            SavePlanProcFile(Path(), ZKD_LITTLE_ENDIAN, c, decoded, At(10, 0, 30));
            got.emplace_back();
            testing::internal::CaptureStdout();
            ReadSeries(Path(), At(9, 0), At(12, 0), [&](const ZkdDataContext &ctx) {
                for (const ZkdCtxProc *p = ctx.processList; p; p = p->next) got.back().push_back(PlanProcOf(*p));
            });
            testing::internal::GetCapturedStdout();
        }
        ASSERT_EQ(got[0].size(), 6u);
        EXPECT_EQ(got[0], got[1]);
        // And what the fields say, in the first delivered process (the lists
        // are newest first).
        const PlanProc &p = got[0][2];
        const auto has = [&](int id) { return std::find(c.header.begin(), c.header.end(), id) != c.header.end(); };
        EXPECT_EQ(std::get<0>(p), has(402) ? 2402 : 0);
        EXPECT_EQ(std::get<4>(p), has(415) ? "/usr/bin/prog-2xxxxxxxxxx" : "");
        EXPECT_EQ(std::get<5>(p), has(421) ? "user2" : "");
        if (has(413)) {
            EXPECT_EQ(std::get<10>(p), static_cast<float>(static_cast<double>(2000006 + 413) / 60 / c.rateScale));
        }
        // CPU times are in nanoseconds in files of version P720 on.
        double cpu = (2000006 + 410) / 1e9;
        if (c.cpuScale > 1) cpu /= c.cpuScale;
        EXPECT_EQ(std::get<7>(p), has(410) ? static_cast<float>(cpu) : 0.0f);
        // A negative int64 time is read as unsigned, as every number that
        // goes to a real is.
        double system = static_cast<double>(static_cast<std::uint64_t>(std::int64_t{-14})) / 1e9;
        if (c.cpuScale > 1) system /= c.cpuScale;
        EXPECT_EQ(std::get<8>(p), has(411) ? static_cast<float>(system) : 0.0f);
        EXPECT_EQ(std::get<17>(p), has(425) ? std::uint64_t{2000006 + 425} / static_cast<std::uint64_t>(c.cpuScale) : 0u);
    }
}

// A read for the model stores into model process records what a read for
// the dump stores into context records, in files of either byte order, for
// records stored by the plan and decoded: in the host's order the plan moves
// fields stored as they stand together where they lie one after the other in
// the record and in the model's record, and only there.
TEST_F(StorePlanTest, ModelProcessRecordsStoreAsTheDumpsRecords) {
    const auto shared = [](const auto &p) {
        return std::make_tuple(p.pid, p.uid, p.parentPid, p.priority, std::string(p.command), std::string(p.userName),
                               p.userCpuSeconds, p.systemCpuSeconds, p.trapCpuSeconds, p.blockReadRate,
                               p.blockWriteRate, p.minorFaultRate, p.majorFaultRate, p.swapRate, p.residentSizeKB,
                               p.virtualSizeKB, static_cast<int>(p.newSinceDump), static_cast<int>(p.endRecord),
                               p.livedSeconds, p.readBytesRate, p.writeBytesRate,
                               static_cast<int>(p.storageMeasured), p.startTime, p.intervalSeconds);
    };
    using Shared = decltype(shared(std::declval<ZkdModelProc>()));
    for (const ProcPlanCase &c : ProcPlanCases()) {
        SCOPED_TRACE(c.name);
        for (const ZkdByteOrder order : {ZKD_LITTLE_ENDIAN, ZKD_BIG_ENDIAN}) {
            SCOPED_TRACE(order == ZKD_LITTLE_ENDIAN ? "little-endian" : "big-endian");
            // (A big-endian Solaris file is told by its name.)
            const std::string path = order == ZKD_LITTLE_ENDIAN ? Path() : SeriesFile("wqhs_node_2012Feb22", 1);
            // By the plan, then decoded (an unmapped field twice more); for
            // the dump, then for the model.
            std::vector<std::vector<Shared>> got;
            for (const bool decoded : {false, true}) {
                SavePlanProcFile(path, order, c, decoded, At(10, 0, 30));
                for (const bool forModel : {false, true}) {
                    kPlanApi.reset();
                    zkdResetAllDataCtx();
                    got.emplace_back();
                    testing::internal::CaptureStdout();
                    ReadSeries(
                        path, At(9, 0), At(12, 0),
                        [&](const ZkdDataContext &ctx) {
                            for (const ZkdCtxProc *p = ctx.processList; p; p = p->next) got.back().push_back(shared(*p));
                            for (const ZkdModelProc *p = ctx.modelProcessList; p; p = p->next)
                                got.back().push_back(shared(*p));
                        },
                        forModel);
                    testing::internal::GetCapturedStdout();
                }
            }
            ASSERT_EQ(got.size(), 4u);
            ASSERT_EQ(got[0].size(), 6u);
            for (std::size_t i = 1; i < got.size(); ++i) EXPECT_EQ(got[i], got[0]) << i;
            // The first delivered process's ids and sizes, as the fields give them.
            const Shared &p = got[1][2];
            const auto has = [&](int id) { return std::find(c.header.begin(), c.header.end(), id) != c.header.end(); };
            EXPECT_EQ(std::get<0>(p), has(402) ? 2402 : 0);
            EXPECT_EQ(std::get<1>(p), has(403) ? -2003 : 0);
            EXPECT_EQ(std::get<2>(p), has(406) ? -2 : 0);
            const auto size = [&](std::uint64_t v) { return v / static_cast<std::uint64_t>(c.cpuScale); };
            EXPECT_EQ(std::get<14>(p), has(425) ? size(2000006 + 425) : 0u);
            EXPECT_EQ(std::get<15>(p), has(426) ? size((std::uint64_t{1} << 63) | 2000006) : 0u);
        }
    }
}

}  // namespace
