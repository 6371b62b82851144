// The data context: record creation, lists, recycling and the stores that
// every reader shares.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "zkd_context.h"
#include "zkd_tables.h"

namespace {

// Fresh context records for a test, freed at the end.
struct ContextFixture : ::testing::Test {
    ZkdDataContext ctx{};
    ZkdProcFreeList procs;
    void TearDown() override {
        zkdMemFreeDataContext(&ctx, 1);
        zkdFreeListFree(&procs, ZKD_KIND_PROC);
    }
};

TEST_F(ContextFixture, AllocateIntoAFullSlotLeavesItsRecord) {
    ASSERT_EQ(zkdAllocateCtxRecord(&ctx.config, ZKD_KIND_CFG), 1);
    ASSERT_NE(ctx.config, nullptr);
    ZkdCtxCfg *first = ctx.config;
    std::strcpy(first->nodeName, "alpha");
    EXPECT_EQ(zkdAllocateCtxRecord(&ctx.config, ZKD_KIND_CFG), 0);
    EXPECT_EQ(ctx.config, first);
    EXPECT_STREQ(ctx.config->nodeName, "alpha");
    // Every text field has its own buffer.
    for (char *t : {first->systemName, first->osRelease, first->hostName, first->ipAddress, first->spareName,
                    first->platform, first->collectorName, first->collectorVersion})
        ASSERT_NE(t, nullptr);
    // Kinds that create nothing leave the slot empty and still answer 1.
    ZkdCtxCtlr *ctlr = nullptr;
    EXPECT_EQ(zkdAllocateCtxRecord(&ctlr, ZKD_KIND_CTLR), 1);
    EXPECT_EQ(ctlr, nullptr);
    EXPECT_EQ(zkdAllocateIntoCtxList<ZkdCtxDsk>(nullptr, nullptr, nullptr, ZKD_KIND_DSK), nullptr);
}

TEST_F(ContextFixture, ListHeadAndTailOperations) {
    ZkdCtxDsk *c = zkdAllocateIntoCtxList(&procs, nullptr, &ctx.diskList, ZKD_KIND_DSK);
    ZkdCtxDsk *b = zkdAllocateIntoCtxList(&procs, nullptr, &ctx.diskList, ZKD_KIND_DSK);
    ZkdCtxDsk *a = zkdAllocateIntoCtxList(&procs, nullptr, &ctx.diskList, ZKD_KIND_DSK);
    ASSERT_EQ(ctx.diskList, a);
    ASSERT_EQ(a->next, b);
    int count = 0;
    // Mode 1 detaches the last record: A -> B with the count 3.
    EXPECT_EQ(zkdFindDataContext(&ctx.diskList, 1, static_cast<ZkdCtxDsk *>(nullptr), &count), c);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(b->next, nullptr);
    // Mode 0 appends it again.
    EXPECT_EQ(zkdFindDataContext(&ctx.diskList, 0, c, &count), b);
    EXPECT_EQ(b->next, c);
    // Unlinking the head of A -> B -> C leaves B as head; A is not freed.
    EXPECT_EQ(zkdAddContextAtHeader(&ctx.diskList, 1, static_cast<ZkdCtxDsk *>(nullptr)), nullptr);
    EXPECT_EQ(ctx.diskList, b);
    EXPECT_EQ(zkdAddContextAtHeader(&ctx.diskList, 0, a), a);
    EXPECT_EQ(ctx.diskList, a);
    // A one-record list empties both ways.
    ZkdCtxNIC *nic = zkdAllocateIntoCtxList(&procs, nullptr, &ctx.nicList, ZKD_KIND_NIC);
    EXPECT_EQ(zkdFindDataContext(&ctx.nicList, 1, static_cast<ZkdCtxNIC *>(nullptr), &count), nic);
    EXPECT_EQ(ctx.nicList, nullptr);
    zkdAddContextAtHeader(&ctx.nicList, 0, nic);
    zkdAddContextAtHeader(&ctx.nicList, 1, static_cast<ZkdCtxNIC *>(nullptr));
    EXPECT_EQ(ctx.nicList, nullptr);
    zkdFreeCtxRecord(&nic, ZKD_KIND_NIC);
    EXPECT_EQ(nic, nullptr);
    EXPECT_EQ(zkdFreeCtxRecord(&nic, ZKD_KIND_NIC), 0);
}

TEST_F(ContextFixture, RecycledProcessRecordsComeBackClean) {
    ZkdCtxProc *p = zkdAllocateIntoCtxList(&procs, nullptr, &ctx.processList, ZKD_KIND_PROC);
    std::strcpy(p->command, "/usr/bin/secret --token");
    p->pid = 42;
    p->userCpuSeconds = 3.5f;
    char *buffer = p->command;
    zkdAllocateIntoCtxList(&procs, nullptr, &ctx.processList, ZKD_KIND_PROC);
    ASSERT_EQ(zkdFreeListAdd(&ctx, &procs), 1);
    EXPECT_EQ(ctx.processList, nullptr);
    ASSERT_NE(procs.tail, nullptr);
    EXPECT_EQ(procs.tail->next, nullptr);
    // The head of the free list was the newest record; take both back.
    ZkdCtxProc *again = nullptr;
    for (int i = 0; i < 2; ++i) {
        ZkdCtxProc *r = zkdAllocateIntoCtxList(&procs, nullptr, &ctx.processList, ZKD_KIND_PROC);
        if (r->command == buffer) again = r;
    }
    ASSERT_NE(again, nullptr);   // the buffer was kept...
    EXPECT_EQ(again->pid, 0);    // ...but nothing of its last use
    EXPECT_EQ(again->userCpuSeconds, 0.0f);
    EXPECT_EQ(std::memcmp(again->command, std::vector<char>(ZKD_CTX_TEXT_SIZE, 0).data(), ZKD_CTX_TEXT_SIZE), 0);
    EXPECT_EQ(procs.head, nullptr);
    EXPECT_EQ(procs.tail, nullptr);
    EXPECT_EQ(zkdFreeListGetOne_PROC(&procs), nullptr);
}

// Every byte of a recycled process record comes back zero, its figures and
// each of its four texts to their last byte (a clear that stops short of
// the record's block leaves the tail of its last text), and its texts are
// buffers of their own.
TEST_F(ContextFixture, RecycledProcessRecordsComeBackZeroToTheirLastByte) {
    constexpr std::size_t kFigures = offsetof(ZkdCtxProc, virtualSizeKB);   // after the list and text links
    constexpr int kRecords = 3;
    const std::vector<char> zeros(ZKD_CTX_TEXT_SIZE, 0);
    std::vector<const ZkdCtxProc *> used;
    for (int i = 0; i < kRecords; ++i) {
        ZkdCtxProc *p = zkdAllocateIntoCtxList(&procs, nullptr, &ctx.processList, ZKD_KIND_PROC);
        ASSERT_NE(p, nullptr);
        std::memset(reinterpret_cast<unsigned char *>(p) + kFigures, 0x5a, sizeof(ZkdCtxProc) - kFigures);
        for (char *text : {p->command, p->userName, p->projectText, p->ttyName}) std::memset(text, 'x', ZKD_CTX_TEXT_SIZE);
        used.push_back(p);
    }
    ASSERT_EQ(zkdFreeListAdd(&ctx, &procs), 1);
    for (int i = 0; i < kRecords; ++i) {
        SCOPED_TRACE(i);
        ZkdCtxProc *p = zkdAllocateIntoCtxList(&procs, nullptr, &ctx.processList, ZKD_KIND_PROC);
        ASSERT_NE(std::find(used.begin(), used.end(), p), used.end());
        const auto *figures = reinterpret_cast<const unsigned char *>(p) + kFigures;
        EXPECT_TRUE(std::all_of(figures, figures + (sizeof(ZkdCtxProc) - kFigures), [](unsigned char b) { return b == 0; }));
        std::vector<const char *> texts = {p->command, p->userName, p->projectText, p->ttyName};
        for (const char *text : texts) {
            ASSERT_NE(text, nullptr);
            EXPECT_EQ(std::memcmp(text, zeros.data(), ZKD_CTX_TEXT_SIZE), 0);
        }
        // Apart from one another and from the record's figures.
        texts.push_back(reinterpret_cast<const char *>(p));
        std::sort(texts.begin(), texts.end());
        for (std::size_t t = 1; t < texts.size(); ++t) {
            const auto room = static_cast<std::size_t>(texts[t] - texts[t - 1]);
            EXPECT_GE(room, texts[t - 1] == reinterpret_cast<const char *>(p) ? sizeof(ZkdCtxProc) : ZKD_CTX_TEXT_SIZE);
        }
    }
    EXPECT_EQ(procs.head, nullptr);
}

// A recycled process record's texts are cleared up to where the texts of
// their last use ended, not to the buffer's end: what the last use put in a
// text (through the context's own copy, as the readers do, or by hand) comes
// back zero to the buffer's last byte wherever the text had one end, and
// reads empty whatever it held; a text with a NUL inside is cleared at least
// up to that NUL. The texts of one record differ in what they held, and the same
// records serve three rounds, each time with other lengths.
TEST_F(ContextFixture, RecycledProcessTextsAreClearedToWhereTheirTextsEnded) {
    struct Case {
        const char *name;
        std::size_t length;   // the text's length (a NUL after it but at the buffer's end)
    };
    const std::vector<Case> cases = {
        {"empty", 0},
        {"one character", 1},
        {"up to the end of the first step", 31},
        {"ending the first step", 32},
        {"one into the second step", 33},
        {"a command of the busy day", 22},
        {"the longest text", ZKD_TEXT_MAX},
        {"every byte but the last", ZKD_CTX_TEXT_SIZE - 1},
        {"to the last byte, without an end", ZKD_CTX_TEXT_SIZE},
    };
    const std::vector<char> zeros(ZKD_CTX_TEXT_SIZE, 0);
    const auto texts_of = [](ZkdCtxProc *p) {
        return std::vector<char *>{p->command, p->userName, p->projectText, p->ttyName};
    };
    for (std::size_t round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        // One record for each case, its texts the case's lengths turned by
        // the round and the text's place.
        std::vector<ZkdCtxProc *> used;
        for (std::size_t r = 0; r < cases.size(); ++r) {
            ZkdCtxProc *p = zkdAllocateIntoCtxList(&procs, nullptr, &ctx.processList, ZKD_KIND_PROC);
            ASSERT_NE(p, nullptr);
            p->pid = 7;
            p->recordTime.seconds = 9;
            const std::vector<char *> texts = texts_of(p);
            for (std::size_t t = 0; t < texts.size(); ++t) {
                const Case &c = cases[(r + t + round) % cases.size()];
                if (c.length >= ZKD_CTX_TEXT_SIZE - 1) {
                    std::memset(texts[t], 'q', c.length);
                    if (c.length < ZKD_CTX_TEXT_SIZE) texts[t][c.length] = '\0';
                } else {
                    zkdCopyCtxText(texts[t], std::string(c.length, 'q').c_str(), c.length);
                }
            }
            used.push_back(p);
        }
        // And one whose texts hold a NUL inside, the bytes after it left.
        ZkdCtxProc *inside = zkdAllocateIntoCtxList(&procs, nullptr, &ctx.processList, ZKD_KIND_PROC);
        for (char *text : texts_of(inside)) {
            zkdCopyCtxText(text, std::string(100, 'q').c_str(), 100);
            text[40] = '\0';
        }
        ASSERT_EQ(zkdFreeListAdd(&ctx, &procs), 1);
        for (std::size_t r = 0; r <= cases.size(); ++r) {
            ZkdCtxProc *p = zkdAllocateIntoCtxList(&procs, nullptr, &ctx.processList, ZKD_KIND_PROC);
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(p->pid, 0);
            EXPECT_EQ(p->recordTime.seconds, 0);
            const std::vector<char *> texts = texts_of(p);
            for (std::size_t t = 0; t < texts.size(); ++t) {
                EXPECT_EQ(texts[t][0], '\0');
                if (p == inside) {
                    // (What lies past that NUL may stay.)
                    EXPECT_EQ(std::memcmp(texts[t], zeros.data(), 41), 0) << t;
                    continue;
                }
                const auto at = std::find(used.begin(), used.end(), p);
                ASSERT_NE(at, used.end());
                const Case &c = cases[(static_cast<std::size_t>(at - used.begin()) + t + round) % cases.size()];
                EXPECT_EQ(std::memcmp(texts[t], zeros.data(), ZKD_CTX_TEXT_SIZE), 0) << c.name;
            }
        }
        // The next round takes them again, the one with a NUL inside too.
        for (char *text : texts_of(inside)) std::memset(text, 0, ZKD_CTX_TEXT_SIZE);
        ASSERT_EQ(zkdFreeListAdd(&ctx, &procs), 1);
    }
}

TEST_F(ContextFixture, RecordsOfAFreedListComeBackClean) {
    // A list freed at the end of an interval: its records' blocks serve the
    // next interval's records of the kind, with nothing of their last use.
    const std::vector<char> zeros(ZKD_CTX_TEXT_SIZE, 0);
    std::vector<const void *> blocks;
    for (int i = 0; i < 3; ++i) {
        ZkdCtxDsk *d = zkdAllocateIntoCtxList(&procs, nullptr, &ctx.diskList, ZKD_KIND_DSK);
        ASSERT_NE(d, nullptr);
        std::memset(d->diskName, 'x', ZKD_CTX_TEXT_SIZE);
        std::strcpy(d->mappedName, "c0t0d0");
        d->readRate = 3.5f;
        d->spaceUsed = 7;
        blocks.push_back(d);
    }
    zkdFreeCtxList(&ctx.diskList, ZKD_KIND_DSK);
    EXPECT_EQ(ctx.diskList, nullptr);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        ZkdCtxDsk *d = zkdAllocateIntoCtxList(&procs, nullptr, &ctx.diskList, ZKD_KIND_DSK);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->readRate, 0.0f);
        EXPECT_EQ(d->spaceUsed, 0);
        EXPECT_EQ(d->next, i == 0 ? nullptr : ctx.diskList->next);
        for (char *text : {d->diskName, d->diskName2, d->diskName3, d->diskName5, d->mappedName}) {
            ASSERT_NE(text, nullptr);
            EXPECT_EQ(std::memcmp(text, zeros.data(), ZKD_CTX_TEXT_SIZE), 0);
        }
        // Each text its own buffer within the record's block.
        EXPECT_NE(d->diskName, d->mappedName);
        if (i < 3) {
            EXPECT_NE(std::find(blocks.begin(), blocks.end(), d), blocks.end());
        }
    }
}

TEST(ContextText, CopiesEveryLengthWholeAndEndsIt) {
    // Every length a text can have and one longer than any: the text up to
    // the longest, its end, and nothing after it touched.
    std::string source;
    for (int i = 0; i < 300; ++i) source += static_cast<char>('a' + i % 26);
    for (std::size_t length = 0; length <= 300; ++length) {
        SCOPED_TRACE(length);
        std::vector<char> buffer(ZKD_CTX_TEXT_SIZE + 2, '#');
        zkdCopyCtxText(buffer.data(), source.data(), length);
        const std::size_t n = std::min<std::size_t>(length, ZKD_TEXT_MAX);
        EXPECT_EQ(std::string(buffer.data()), source.substr(0, n));
        for (std::size_t i = n + 1; i < buffer.size(); ++i) ASSERT_EQ(buffer[i], '#') << i;
    }
    std::vector<char> buffer(ZKD_CTX_TEXT_SIZE, '#');
    zkdCopyCtxText(buffer.data(), nullptr, 12);   // no text: an empty one
    EXPECT_EQ(buffer[0], '\0');
    EXPECT_EQ(buffer[1], '#');
}

TEST_F(ContextFixture, FreeWithoutTheFlagKeepsNamesAndConfiguration) {
    zkdResetAllDataCtx();
    ctx.intervalStart = 100;
    ctx.intervalEnd = 200;
    EXPECT_EQ(zkdAllDataCtx(&ctx), 1);   // the first call initialises
    EXPECT_EQ(ctx.gmtOffset, -18000);
    EXPECT_EQ(ctx.intervalStart, 100);
    ASSERT_NE(ctx.nodeName, nullptr);
    ASSERT_NE(ctx.dataPath, nullptr);
    std::strcpy(ctx.nodeName, "alpha");
    zkdAllocateCtxRecord(&ctx.config, ZKD_KIND_CFG);
    zkdAllocateIntoCtxList(&procs, nullptr, &ctx.deviceList, ZKD_KIND_DEV);
    zkdAllocateCtxRecord(&ctx.metric, ZKD_KIND_MET);
    zkdAllocateIntoCtxList(&procs, nullptr, &ctx.cpuList, ZKD_KIND_MAC);
    EXPECT_EQ(zkdAllDataCtx(&ctx), 1);   // later calls free the interval records
    EXPECT_EQ(ctx.metric, nullptr);
    EXPECT_EQ(ctx.cpuList, nullptr);
    EXPECT_NE(ctx.config, nullptr);
    EXPECT_NE(ctx.deviceList, nullptr);
    EXPECT_STREQ(ctx.nodeName, "alpha");
    EXPECT_EQ(zkdMemFreeDataContext(nullptr, 1), 0);
    EXPECT_EQ(zkdAllDataCtx(nullptr), 0);
}

TEST_F(ContextFixture, DiskTakesTheMappedNameOfItsDevice) {
    ZkdCtxDev *dev = zkdAllocateIntoCtxList(&procs, nullptr, &ctx.deviceList, ZKD_KIND_DEV);
    std::strcpy(dev->deviceName, "sd0");
    std::strcpy(dev->mappedName, "c0t0d0");
    ZkdCtxDsk *disk = zkdAllocateIntoCtxList(&procs, nullptr, &ctx.diskList, ZKD_KIND_DSK);
    std::strcpy(disk->diskName, "sd1");
    EXPECT_EQ(zkdStoreDataContextDskName(&ctx, disk), 0);
    std::strcpy(disk->diskName, "sd0");
    EXPECT_EQ(zkdStoreDataContextDskName(&ctx, disk), 1);
    EXPECT_STREQ(disk->mappedName, "c0t0d0");
}

// A system-statistics table set with the header list 1..8 already read.
struct SysStatSet {
    prm_info header[2] = {ZkdPrm(1600, 4), ZkdPrmEnd()};
    prm_info fields[9] = {ZkdPrm(1, 8), ZkdPrm(2, 8), ZkdPrm(3, 8), ZkdPrm(4, 8), ZkdPrm(5, 8),
                          ZkdPrm(6, 8), ZkdPrm(7, 8), ZkdPrm(8, 8), ZkdPrmEnd()};
    rec_info set[5] = {{1600, header, 1}, {16, fields, 0}, {26, fields, 0}, {2600, header, 1}, {ZKD_TABLE_END, nullptr, 0}};
    void Set(int id, std::int64_t v) {
        fields[id - 1].present = 1;
        fields[id - 1].value = v;
    }
};

TEST_F(ContextFixture, SystemStatisticsStore) {
    SysStatSet s;
    ZkdBasicData basic{};
    basic.interval = 60;
    s.Set(1, 30);
    s.Set(2, 120);
    s.Set(3, 250);
    s.Set(4, 600);
    EXPECT_EQ(zkdStoreSysStat(s.set, &basic, &ctx, 1), 1);
    ASSERT_NE(ctx.sysStat, nullptr);
    EXPECT_FLOAT_EQ(ctx.sysStat->cpuUtil, 25);
    EXPECT_FLOAT_EQ(ctx.sysStat->runQueue, 2.5);
    EXPECT_FLOAT_EQ(ctx.sysStat->ioRate, 10);
    EXPECT_EQ(zkdStoreSysStat(s.set, &basic, &ctx, 2), 1);   // peak: as stored
    ASSERT_NE(ctx.sysStatPeak, nullptr);
    EXPECT_FLOAT_EQ(ctx.sysStatPeak->ioRate, 600);
    s.Set(2, 0);
    zkdStoreSysStat(s.set, &basic, &ctx, 1);
    EXPECT_FLOAT_EQ(ctx.sysStat->cpuUtil, 0);
    // Memory use needs a configuration with a size.
    s.Set(7, 1000);
    zkdStoreSysStat(s.set, &basic, &ctx, 1);
    EXPECT_FLOAT_EQ(ctx.sysStat->memUtil, 0);
    zkdAllocateCtxRecord(&ctx.config, ZKD_KIND_CFG);
    ctx.config->pageSize = 8192;
    ctx.config->memorySize = 1000;
    zkdStoreSysStat(s.set, &basic, &ctx, 1);
    EXPECT_FLOAT_EQ(ctx.sysStat->memUtil, 99.21875f);
    // A zero interval gives 0, not a division by zero.
    basic.interval = 0;
    zkdStoreSysStat(s.set, &basic, &ctx, 1);
    EXPECT_FLOAT_EQ(ctx.sysStat->ioRate, 0);
    // No values: nothing stored.
    SysStatSet empty;
    EXPECT_EQ(zkdStoreSysStat(empty.set, &basic, &ctx, 1), 0);
    EXPECT_EQ(zkdStoreSysStat(empty.set, &basic, nullptr, 1), 0);
}

TEST(ZkdTables, LookupsAnswerNotFoundForWhatIsAbsent) {
    SysStatSet s;
    EXPECT_EQ(zkdProcDataFindListRecItem(s.set, 26), 2);
    EXPECT_EQ(zkdProcDataFindListRecItem(s.set, 17), ZKD_NOT_FOUND);
    EXPECT_EQ(zkdProcDataFindListPrmItem(s.set, 16, 7), 6);
    EXPECT_EQ(zkdProcDataFindListPrmItem(s.set, 16, 9), ZKD_NOT_FOUND);
    // No header list read yet.
    EXPECT_EQ(zkdProcDataGetListPrmItem(s.set, 16, 0), ZKD_NOT_FOUND);
    int ids[] = {8, 1, 5, ZKD_TABLE_END};
    int scales[] = {1, 100, 3, ZKD_TABLE_END};
    int shortScales[] = {1, ZKD_TABLE_END};
    s.header[0].list = ids;
    EXPECT_EQ(zkdProcDataGetListPrmItem(s.set, 16, 0), 7);
    EXPECT_EQ(zkdProcDataGetListItem(s.set, 0, 2, 2), 4);   // the peak's header row shares the list
    EXPECT_EQ(zkdProcDataGetListItem(s.set, 0, ZKD_NOT_FOUND, 2), ZKD_NOT_FOUND);
    EXPECT_EQ(zkdProcDataGetListPrmItem(s.set, 16, 3), ZKD_NOT_FOUND);
    EXPECT_EQ(zkdProcDataGetListPrmItem(s.set, 16, 7), ZKD_NOT_FOUND);
    EXPECT_EQ(zkdProcDataFindListScale(ids, scales, 1), 100);
    EXPECT_EQ(zkdProcDataFindListScale(ids, scales, 2), ZKD_NOT_FOUND);
    EXPECT_EQ(zkdProcDataFindListScale(ids, nullptr, 1), ZKD_NOT_FOUND);
    EXPECT_EQ(zkdProcDataFindListScale(ids, shortScales, 5), ZKD_NOT_FOUND);
    s.header[0].list = nullptr;
}

TEST(ZkdTables, VersionIsRecordedOnceUnlessUnknown) {
    ZkdBasicData b{};
    zkdProcDataVersion(&b, "P730");
    zkdProcDataVersion(&b, "P720");
    EXPECT_STREQ(b.version, "P730");
    b.status = ZKD_ERR_VERSION;
    zkdProcDataVersion(&b, "P720");
    EXPECT_STREQ(b.version, "P720");
}

}  // namespace
