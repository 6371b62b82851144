// A collector file of many read blocks: records that run over a block's end
// are read whole, and a file cut inside a record of a later block ends there
// with the torn-tail warning, as a small file does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zkd_reader_fixture.h"

namespace {

using vtest::SolarisLayout;
using vtest::ZkdFileBuilder;

constexpr vtest::ZkdReaderApi kBlockApi{zkdsolGetFileDataAll, zkdsolOpenDataContext, zkdsolReadDataContext,
                                        zkdsolCloseDataContext, zkdsolResetReader, "wqhsx_node_"};

constexpr int kBlockProcs = 4;
constexpr std::size_t kBlock = 256 * 1024;

// Process commands of changing lengths, so that record ends fall at every
// place of a block.
std::string BlockCommand(int dump, int k) {
    return "cmd-" + std::to_string(dump) + "-" + std::to_string(k) +
           std::string(static_cast<std::size_t>((dump * 7 + k * 13) % 180), 'x');
}

class BlockReadTest : public vtest::ZkdReaderTest<kBlockApi> {
  protected:
    // `dumps` one-minute dumps from 00:30:30: a CPU record whose user time
    // is 60 x (dump + 1) and four process records; the offset of each
    // dump's CPU record goes to `cpuAt`.
    static ZkdFileBuilder Day(int dumps, std::vector<std::size_t> *cpuAt) {
        ZkdFileBuilder f(ZKD_LITTLE_ENDIAN);
        vtest::SolarisHead(f);
        for (int i = 0; i < dumps; ++i) {
            f.Data(SolarisLayout(7), {{701, static_cast<std::int64_t>(At(0, 30 + i, 30))}});
            cpuAt->push_back(f.size());
            f.Data(SolarisLayout(1), {{101, 60 * (i + 1)}});
            for (int k = 0; k < kBlockProcs; ++k)
                f.Data(SolarisLayout(4), {{402, 1000 * i + k}, {415, BlockCommand(i, k)}, {421, "root"}});
        }
        return f;
    }

    struct Dump {
        double user = 0;
        std::vector<std::string> commands;   // in file order
    };

    // Every interval the reader delivers, and the last read's answer.
    std::vector<Dump> ReadDay(int *last) {
        std::vector<Dump> got;
        *last = ReadSeries(Path(), At(0, 0), At(23, 0), [&](const ZkdDataContext &ctx) {
            Dump d;
            if (ctx.cpuList) d.user = ctx.cpuList->userTime;
            for (const ZkdCtxProc *p = ctx.processList; p; p = p->next) d.commands.insert(d.commands.begin(), p->command);
            got.push_back(d);
        });
        return got;
    }
};

TEST_F(BlockReadTest, RecordsOverBlockEndsAreReadWhole) {
    std::vector<std::size_t> cpuAt;
    const ZkdFileBuilder f = Day(1200, &cpuAt);
    ASSERT_GT(f.size(), 3 * kBlock);
    f.Save(Path());
    testing::internal::CaptureStdout();
    int last = 0;
    const std::vector<Dump> got = ReadDay(&last);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(last, ZKD_END);
    // The first dump opens the first interval; each later one is delivered.
    ASSERT_EQ(got.size(), 1199u);
    for (std::size_t n = 0; n < got.size(); ++n) {
        const int i = static_cast<int>(n) + 1;
        SCOPED_TRACE(i);
        EXPECT_DOUBLE_EQ(got[n].user, i + 1);
        std::vector<std::string> want;
        for (int k = 0; k < kBlockProcs; ++k) want.push_back(BlockCommand(i, k));
        ASSERT_EQ(got[n].commands, want);
    }
}

// Cut inside the CPU record of a dump that lies in the third block: the
// dumps before it are delivered, the reading ends with the torn-tail
// warning and no damage.
TEST_F(BlockReadTest, ACutInALaterBlockIsATornTail) {
    std::vector<std::size_t> cpuAt;
    ZkdFileBuilder f = Day(1200, &cpuAt);
    int cutDump = 0;
    while (cpuAt[static_cast<std::size_t>(cutDump)] < 2 * kBlock + 1000) ++cutDump;
    const std::size_t torn = cpuAt[static_cast<std::size_t>(cutDump)];
    f.Truncate(torn + 10);
    f.Save(Path());
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    int last = 0;
    const std::vector<Dump> got = ReadDay(&last);
    testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(last, ZKD_END);
    // Dumps 1 to cutDump - 1 are whole; the cut one is left out.
    ASSERT_EQ(got.size(), static_cast<std::size_t>(cutDump - 1));
    EXPECT_DOUBLE_EQ(got.back().user, cutDump);
    EXPECT_EQ(got.back().commands.back(), BlockCommand(cutDump - 1, kBlockProcs - 1));
    EXPECT_NE(err.find("ends inside its last record (offset " + std::to_string(torn) + ")"), std::string::npos) << err;
    EXPECT_EQ(err.find("is damaged"), std::string::npos) << err;
}

}  // namespace
