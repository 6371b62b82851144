// Collector files that lie about their records: each way ends with a clear
// message and a failure result, never an over-read or a huge allocation.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "lib_memory.h"
#include "test_support.h"
#include "zkd_fixture.h"
#include "zkd_reader.h"

namespace {

using vtest::SolarisLayout;
using vtest::ZkdFileBuilder;

std::time_t At(int hour, int minute, int second = 0) { return vtest::LocalTime(2012, 2, 22, hour, minute, second); }

class DamagedFilesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        zkdsolResetReader();
        zkdResetAllDataCtx();
    }
    void TearDown() override { zkdsolResetReader(); }
    std::string Path() const { return dir_.file("wqhs_node_2012Feb22.zkd-1"); }
    vtest::TempDir dir_;
};

// A head whose damage lies before the basic data are complete.
struct BasicCase {
    const char *name;
    std::function<void(ZkdFileBuilder &)> lie;
};

TEST_F(DamagedFilesTest, BasicReadOfALyingHeadFails) {
    const std::vector<BasicCase> cases = {
        {"length of 2^31", [](ZkdFileBuilder &f) { f.RecordWithLength(0x80000000LL, 500, f.I32(501)); }},
        {"length past the end", [](ZkdFileBuilder &f) { f.RecordWithLength(0x7fffffff, 500, f.I32(501)); }},
        {"length below the head", [](ZkdFileBuilder &f) { f.RecordWithLength(4, 500, ""); }},
        {"text length past the record",
         [](ZkdFileBuilder &f) { f.Record(5, ZkdFileBuilder::Text("P730") + std::string(1, '\xc8') + "abc"); }},
        {"number past the record", [](ZkdFileBuilder &f) {
             f.Record(5, ZkdFileBuilder::Text("P730") + ZkdFileBuilder::Text("x") + f.I32(1));
         }},
        {"list of partial fields", [](ZkdFileBuilder &f) { f.Record(100, std::string(6, '\0')); }},
    };
    for (const BasicCase &c : cases) {
        SCOPED_TRACE(c.name);
        zkdsolResetReader();
        ZkdFileBuilder f(ZKD_BIG_ENDIAN);
        f.Version("P730").Describe(SolarisLayout(5));
        c.lie(f);
        f.Save(Path());
        testing::internal::CaptureStderr();
        testing::internal::CaptureStdout();
        EXPECT_EQ(zkdsolGetFileDataAll(Path().c_str(), 1, nullptr, nullptr), ZKD_ERR_DAMAGED);
        char node[1025];
        std::time_t first = 0;
        EXPECT_EQ(zkdsolGetFileDataBasic(Path().c_str(), node, &first), 0);
        testing::internal::GetCapturedStdout();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("VANTREL-ERROR"), std::string::npos) << err;
        EXPECT_NE(err.find("Collector file " + Path() + " is damaged: "), std::string::npos) << err;
    }
}

// A file whose head is cut short (a torn tail) is not damaged,
// but holds no basic data: the read fails with a warning naming the place.
TEST_F(DamagedFilesTest, BasicReadOfACutHeadFailsWithAWarning) {
    const std::vector<BasicCase> cases = {
        {"cut inside a record head", [](ZkdFileBuilder &f) { f.Bytes(f.I32(12) + std::string(1, '\0')); }},
        {"cut inside a record", [](ZkdFileBuilder &f) { f.Bytes(f.I32(400) + f.I32(5) + ZkdFileBuilder::Text("P730")); }},
    };
    for (const BasicCase &c : cases) {
        SCOPED_TRACE(c.name);
        zkdsolResetReader();
        ZkdFileBuilder f(ZKD_BIG_ENDIAN);
        f.Version("P730").Describe(SolarisLayout(5));
        const std::size_t at = f.size();
        c.lie(f);
        f.Save(Path());
        testing::internal::CaptureStderr();
        testing::internal::CaptureStdout();
        EXPECT_NE(zkdsolGetFileDataAll(Path().c_str(), 1, nullptr, nullptr), 1);
        testing::internal::GetCapturedStdout();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("Collector file " + Path() + " ends inside its last record (offset " + std::to_string(at) +
                           ")"),
                  std::string::npos)
            << err;
        EXPECT_EQ(err.find("is damaged"), std::string::npos) << err;
    }
}

// Five dumps; the file is cut inside the CPU record of the fourth: a torn
// tail. What came before is delivered, the cut dump is left
// out, and the reading ends with a warning, not an error.
TEST_F(DamagedFilesTest, SeriesCutMidRecordDeliversWhatCameBeforeWithAWarning) {
    ZkdFileBuilder f(ZKD_BIG_ENDIAN);
    vtest::SolarisHead(f);
    std::size_t cut = 0;
    for (int i = 0; i < 5; ++i) {
        f.Data(SolarisLayout(7), {{701, At(10, i, 30)}});
        if (i == 3) cut = f.size() + 20;
        f.Data(SolarisLayout(1), {{101, 60 * (i + 1)}});
    }
    f.Truncate(cut);
    f.Save(Path());

    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    ASSERT_EQ(zkdsolGetFileDataAll(Path().c_str(), 1, nullptr, nullptr), 1);
    ZkdDataContext ctx{};
    ctx.intervalStart = At(9, 0);
    ctx.intervalEnd = At(12, 0);
    ASSERT_EQ(zkdsolOpenDataContext(&ctx), 1);
    std::vector<double> users;
    int r;
    while ((r = zkdsolReadDataContext(&ctx)) == 1)
        for (const ZkdCtxCpu *c = ctx.cpuList; c; c = c->next) users.push_back(c->userTime);
    zkdsolCloseDataContext(&ctx);
    testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(users, (std::vector<double>{2, 3}));
    EXPECT_EQ(r, ZKD_END);
    EXPECT_NE(err.find("ends inside its last record"), std::string::npos) << err;
    EXPECT_EQ(err.find("is damaged"), std::string::npos) << err;
}

// A field id the reader does not know: its width is unknown, so decoding of
// that record stops there instead of reading the next fields from the wrong
// place.
TEST_F(DamagedFilesTest, UnknownHeaderIdStopsDecodingOfThatRecord) {
    ZkdFileBuilder f(ZKD_BIG_ENDIAN);
    vtest::SolarisHead(f);
    vtest::ZkdClassLayout odd{1, {{101, vtest::ZkdWidth::I64}, {999, vtest::ZkdWidth::I32}, {102, vtest::ZkdWidth::I64}}};
    f.Describe(odd);
    f.Data(SolarisLayout(7), {{701, At(10, 0, 30)}});
    f.Data(SolarisLayout(7), {{701, At(10, 1, 30)}});
    f.Data(odd, {{101, 600}, {999, -1}, {102, 300}});
    f.Data(SolarisLayout(7), {{701, At(10, 2, 30)}});
    f.Save(Path());
    testing::internal::CaptureStdout();
    ASSERT_EQ(zkdsolGetFileDataAll(Path().c_str(), 1, nullptr, nullptr), 1);
    ZkdDataContext ctx{};
    ctx.intervalStart = At(9, 0);
    ctx.intervalEnd = At(12, 0);
    ASSERT_EQ(zkdsolOpenDataContext(&ctx), 1);
    ASSERT_EQ(zkdsolReadDataContext(&ctx), 1);
    testing::internal::GetCapturedStdout();
    ASSERT_NE(ctx.cpuList, nullptr);
    EXPECT_DOUBLE_EQ(ctx.cpuList->userTime, 10);
    EXPECT_DOUBLE_EQ(ctx.cpuList->systemTime, 0);
    zkdsolCloseDataContext(&ctx);
}

}  // namespace

namespace {

struct FatalExit {
    int status;
};

[[noreturn]] void ThrowOnFatalExit(int status) { throw FatalExit{status}; }

// Every byte of a good file changed in turn: the reader ends every reading
// with an answer (or the fatal exit of an unknown version), within bounds.
TEST_F(DamagedFilesTest, EveryChangedByteEndsTheReadCleanly) {
    ZkdFileBuilder f(ZKD_BIG_ENDIAN);
    f.Version("P730");
    for (int type : {5, 7, 1, 2, 4}) f.Describe(SolarisLayout(type));
    f.Data(SolarisLayout(5), {{501, "P730"}, {506, "node"}, {514, 60}});
    for (int i = 0; i < 3; ++i) {
        f.Data(SolarisLayout(7), {{701, At(10, i, 30)}});
        f.Data(SolarisLayout(1), {{101, 600}});
        f.Data(SolarisLayout(2), {{201, "sd0"}, {204, 60}});
        f.Data(SolarisLayout(4), {{402, i}, {415, "cmd"}, {421, "root"}});
    }
    const std::string good = f.bytes();
    const LibExitHook old = LibSetExitHook(ThrowOnFatalExit);
    int delivered = 0, fatal = 0;
    for (std::size_t at = 0; at < good.size(); at += 3) {
        std::string bad = good;
        bad[at] = static_cast<char>(bad[at] ^ 0xa5);
        vtest::WriteFile(Path(), bad);
        zkdsolResetReader();
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        ZkdDataContext ctx{};
        try {
            if (zkdsolGetFileDataAll(Path().c_str(), 1, nullptr, nullptr) == 1) {
                ctx.intervalStart = At(9, 0);
                ctx.intervalEnd = At(12, 0);
                zkdsolOpenDataContext(&ctx);
                for (int n = 0; n < 500 && zkdsolReadDataContext(&ctx) == 1; ++n) ++delivered;
            }
        } catch (const FatalExit &e) {
            EXPECT_EQ(e.status, 1);
            ++fatal;
        }
        zkdsolCloseDataContext(&ctx);
        testing::internal::GetCapturedStdout();
        testing::internal::GetCapturedStderr();
    }
    LibSetExitHook(old);
    EXPECT_GT(delivered, 0);
    EXPECT_GT(fatal, 0);   // some changes hit the version text
}

}  // namespace
