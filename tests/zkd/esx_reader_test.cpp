// The ESX reader: its version table and guest layouts, its record numbering,
// what each record puts into the context, rates by the configured interval,
// and damaged files.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "test_support.h"
#include "zkd_fixture.h"
#include "zkd_fixture_esx.h"
#include "zkd_reader.h"
#include "zkd_reader_fixture.h"

namespace {

using vtest::EsxLayout;
using vtest::ZkdFileBuilder;

constexpr std::int64_t kAllOnes = -1;   // eight bytes 0xff

// The fixture base takes this table as a template argument, so it must be a compile-time constant.
// Through it the shared reading code reaches the ESX functions: basic read, open, read, close and
// reset, in that order.
constexpr vtest::ZkdReaderApi kEsxApi{zkdesxGetFileDataAll, zkdesxOpenDataContext, zkdesxReadDataContext,
                                      zkdesxCloseDataContext, zkdesxResetReader, "wqhv_esx_"};

class EsxReaderTest : public vtest::ZkdReaderTest<kEsxApi> {
  protected:
    // The number picks a file of the series, so a test that needs several files side by side
    // passes 1, 2 and 3. The prefix changes just the start of the name.
    std::string Path(const char *prefix = "wqhv_", int n = 1) const {
        return SeriesFile(std::string(prefix) + "esx_2012Feb22", n);
    }

    // `count` dumps `step` seconds apart from 10:00; dump i carries a machine
    // record whose used count is 600 * (i + 1), a guest and a host record.
    static void WriteDumps(const std::string &path, int count, int step = 60, vtest::EsxHeadOptions head = {}) {
        ZkdFileBuilder f(ZKD_LITTLE_ENDIAN);
        vtest::EsxHead(f, head);
        const std::string &v = head.version;
        // The version is searched for inside the text because one test writes "ESX P920 build 7".
        // These three versions get guests named in field 1 and a host record. Any other text falls
        // to the old layout with the name in field 16, so a newer version has to be added here as
        // well.
        const bool fresh = v.find("P930") != std::string::npos || v.find("P920") != std::string::npos ||
                           v.find("P910") != std::string::npos;
        vtest::AppendDumps(f, EsxLayout(2, v), 1, At(10, 0), count, step, [&](ZkdFileBuilder &b, int i) {
            // The used count grows with the dump so that a rate tells which dump it came from:
            // 600, 1200 and 1800 for the first three.
            b.Data(EsxLayout(4, v), {{1, 0}, {2, 600 * (i + 1)}, {3, 1200}});
            if (fresh) {
                b.Data(EsxLayout(7, v), {{1, "vm-a"}, {2, 2500}});
                b.Data(EsxLayout(31, v), {{1, 5000}, {19, 10}, {23, 4}, {29, 3}});
            } else {
                b.Data(EsxLayout(7, v), {{1, 77}, {16, "vm-old"}});
            }
        });
        f.Save(path);
    }

    // Reads the period; calls `each` with the context of every interval.
    template <typename F>
    int ReadPeriod(const std::string &path, std::time_t from, std::time_t to, F each) {
        // Googletest allows one stdout capture at a time, so this one ends right after the basic
        // read, and a caller must not hold another around this method.
        testing::internal::CaptureStdout();
        // ReadIntervals gets no path: the reader itself remembers the file named here, so this
        // call has to come first.
        const int basic = zkdesxGetFileDataAll(path.c_str(), 1, nullptr, nullptr);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(basic, 1);
        // `each` sees 1000 intervals at the most.
        const vtest::ZkdPeriodRead got = ReadIntervals(from, to, 1001, each);
        EXPECT_EQ(got.closed, 1);
        // The result that stopped the reading goes back to the caller, who can then tell a normal
        // end from an error.
        return got.last;
    }
};

TEST_F(EsxReaderTest, BasicDataOfAFile) {
    WriteDumps(Path(), 3, 60, {.node = "esx7", .cpuCount = 16, .peakRate = 15000});
    // The buffer starts with "x" so that a read which leaves it untouched fails the name check
    // below.
    char node[1025] = "x";
    std::time_t first = 0;
    testing::internal::CaptureStdout();
    // An ASSERT, because the checks that follow make sense only once the node name and first time
    // have been filled in.
    ASSERT_EQ(zkdesxGetFileDataBasic(Path().c_str(), node, &first), 1);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_STREQ(node, "esx7");
    EXPECT_EQ(first, At(10, 0));
    EXPECT_EQ(out, "Reading data file " + Path() + " : Collector Version P930\n");
    const ZkdBasicData *b = zkdesxBasicData();
    EXPECT_EQ(b->cpuCount, 16);
    EXPECT_EQ(b->peakInterval, 15000);   // as stored
    EXPECT_STREQ(zkdesxVersionRecord(), "P930");
    // A null path answers 0 and not 1, so a caller can tell that nothing was read.
    EXPECT_EQ(zkdesxGetFileDataBasic(nullptr, node, &first), 0);
}

// The configuration's version chooses the table set, the version record the
// guest layout.
TEST_F(EsxReaderTest, VersionTableAndGuestLayouts) {
    struct Case {
        const char *version, *record;
        float layout;
        const char *guest;
        bool host;
    };
    // Each row gives the configuration's version, the version record, and the guest layout, guest
    // name and host presence expected from them. The P910 row with a P930 record covers two texts
    // that differ; the last row covers a version inside a longer text.
    const Case cases[] = {
        {"P930", "", 910, "vm-a", true},        {"P920", "", 910, "vm-a", true},
        {"P910", "", 910, "vm-a", true},        {"P820", "", 730, "vm-old", false},
        {"P730", "", 730, "vm-old", false},     {"P910", "P930", 910, "vm-a", true},
        {"ESX P920 build 7", "", 910, "vm-a", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.version) + "/" + c.record);
        // Each case writes to the same path, so the reader is reset first to keep the tables and
        // records of the previous version out of this one.
        zkdesxResetReader();
        WriteDumps(Path(), 3, 60, {.version = c.version, .versionRecord = c.record});
        // An ASSERT inside the callback leaves just the callback, and a read without intervals
        // would not run it at all. The flag limits the checks to the first interval and proves
        // afterwards that there was one.
        bool seen = false;
        ReadPeriod(Path(), At(9, 0), At(11, 0), [&](const ZkdDataContext &ctx) {
            if (seen) return;
            seen = true;
            ASSERT_NE(ctx.guestList, nullptr);
            EXPECT_EQ(ctx.guestList->layoutVersion, c.layout);
            EXPECT_STREQ(ctx.guestList->guestName, c.guest);
            EXPECT_EQ(ctx.vmwareHostList != nullptr, c.host);
            // Field 1 is a number in the old layout and the guest name in the newer one, so the 77
            // is checked for the old layout alone.
            if (c.layout < 910) {
                EXPECT_EQ(ctx.guestList->oldValue1, 77);
            }
        });
        EXPECT_TRUE(seen);
    }
}

TEST_F(EsxReaderTest, UnknownVersionEndsTheProgram) {
    WriteDumps(Path(), 2, 60, {.version = "P999"});
    // EXPECT_EXIT runs its statement in a child process. The exit therefore does not end the test
    // program, and the status 1 and the stderr text are both compared.
    const std::string path = Path();
    EXPECT_EXIT(zkdesxGetFileDataAll(path.c_str(), 1, nullptr, nullptr), testing::ExitedWithCode(1),
                "\n Unrecognized data collector version P999\n");
}

TEST_F(EsxReaderTest, RecordsOfAnInterval) {
    ZkdFileBuilder f(ZKD_LITTLE_ENDIAN);
    vtest::EsxHead(f, {.cpuCount = 8});
    // Both dumps carry the same records a minute apart, so the expected values hold whichever dump
    // supplies the interval, and the divisor for counts is 60.
    for (int i = 0; i < 2; ++i) {
        f.Data(EsxLayout(2), {{1, static_cast<std::int64_t>(At(10, i))}});
        // The count 3000 becomes 3000 / 60 = 50 per second. The 2500 is expected as 2.5 and the
        // 1000 as 1.0, so these are scaled by 1000 and not divided by the interval.
        f.Data(EsxLayout(3), {{1, 3000}, {2, 600}, {3, 2500}, {4, 1500}, {5, 1250}, {6, 1000}});
        f.Data(EsxLayout(4), {{1, 3}, {2, 1200}, {3, 1800}});
        f.Data(EsxLayout(5), {{1, 11}, {7, 77}});
        // Fields 2 and 4 are the two transfer counts: (600 + 1200) / 60 = 30 per second. Fields 3
        // and 5 are their bytes: (6000 + 12000) / 60 = 300. Fields 6 and 10 belong to the first
        // direction, 7 and 11 to the second.
        f.Data(EsxLayout(6), {{1, "vmhba0:0:1"}, {2, 600}, {3, 6000}, {4, 1200}, {5, 12000}, {6, 2}, {7, 4}, {10, 1}, {11, 2}});
        // The fields take different scales: 250 / 100 = 2.5, 120 / 60 = 2, 2048 / 1024 = 2 and 50
        // / 100 = 0.5, while the 7 is kept as it is. A change to one field's rule must leave the
        // others alone.
        f.Data(EsxLayout(7), {{1, "vm-b"}, {2, 250}, {3, 7}, {11, 120}, {19, 10}, {23, 14}, {29, kAllOnes},
                              {32, "1f"}, {34, 2048}, {47, 50}});
        // Record types 8, 9 and 11 fill different slots of the same network record. The 64 is kept
        // as a plain value, whereas 600 becomes 600 / 60 = 10.
        f.Data(EsxLayout(8), {{1, 64}, {3, 600}});
        // 4294967295 is 32 one bits and must come out as -1, the signed reading, without being
        // divided by 60. The 120 beside it is a count and gives 2.
        f.Data(EsxLayout(9), {{4, std::int64_t{4294967295LL}}, {5, 120}});
        f.Data(EsxLayout(11), {{1, 60}});
        f.Data(EsxLayout(15), {{1501, "vmnic0"}, {1502, 600}, {1503, 6000}});
        // Field 1 is divided by 100 (5000 gives 50), as is field 8 (300 gives 3), but field 37 by
        // 1000 (2000 gives 2).
        f.Data(EsxLayout(31), {{1, 5000}, {8, 300}, {19, 10}, {23, 8}, {29, 3}, {37, 2000}});
    }
    f.Save(Path());

    int n = 0;
    ReadPeriod(Path(), At(9, 0), At(11, 0), [&](const ZkdDataContext &ctx) {
        // The expected numbers are those of the first interval; later calls just raise the count
        // that is checked after the read.
        if (n++) return;
        EXPECT_EQ(ctx.processorCount, 8);
        ASSERT_NE(ctx.config, nullptr);
        EXPECT_EQ(ctx.config->pageSize, 4096);
        EXPECT_EQ(ctx.config->cpuCount, 8);
        ASSERT_NE(ctx.cpuList, nullptr);
        EXPECT_DOUBLE_EQ(ctx.cpuList->usedTime, 50.0);   // per second of the 60-second interval
        EXPECT_FLOAT_EQ(ctx.cpuList->runQueueRate, 2.5f);
        EXPECT_FLOAT_EQ(ctx.cpuList->loadAverage15, 1.0f);
        ASSERT_NE(ctx.machineList, nullptr);
        EXPECT_EQ(ctx.machineList->cpuId, 3);
        EXPECT_DOUBLE_EQ(ctx.machineList->usedTime, 20.0);
        EXPECT_DOUBLE_EQ(ctx.machineList->idleTime, 30.0);
        EXPECT_NE(ctx.machineList->recordTime.seconds, 0);
        ASSERT_NE(ctx.metric, nullptr);
        EXPECT_FLOAT_EQ(ctx.metric->esxMetric7, 77.0f);
        ASSERT_NE(ctx.diskList, nullptr);
        const ZkdCtxDsk &d = *ctx.diskList;
        EXPECT_STREQ(d.diskName, "vmhba0:0:1");
        EXPECT_FLOAT_EQ(d.layoutVersion, 910.0f);
        EXPECT_FLOAT_EQ(d.ioRate, 30.0f);
        EXPECT_FLOAT_EQ(d.bytesRate, 300.0f);
        // ((2 + 1) x 10 + (4 + 2) x 20) / 30 = 5 ms; queue 5 x 30 / 1000.
        EXPECT_FLOAT_EQ(d.responseTime, 5.0f);
        EXPECT_FLOAT_EQ(d.queueLength, 0.15f);
        ASSERT_NE(ctx.guestList, nullptr);
        const ZkdCtxGuest &g = *ctx.guestList;
        EXPECT_FLOAT_EQ(g.value2, 2.5f);
        EXPECT_FLOAT_EQ(g.value3, 7.0f);
        // Field 3 of the guest record feeds two members, so both must show the same 7.
        EXPECT_FLOAT_EQ(g.sharedValueA, 7.0f);
        EXPECT_FLOAT_EQ(g.value11, 2.0f);
        EXPECT_FLOAT_EQ(g.value29, -0.01f);   // all bits set: -1, then / 100
        EXPECT_FLOAT_EQ(g.value34, 2.0f);
        EXPECT_FLOAT_EQ(g.value47, 0.5f);
        // The dump writes no field 48, and the member must then be 0 and not a leftover.
        EXPECT_FLOAT_EQ(g.value48, 0.0f);
        EXPECT_FLOAT_EQ(g.value19Net, 0.0f);  // 10 - 14 is held at 0
        EXPECT_STREQ(g.guestIdText, "1f");
        EXPECT_FLOAT_EQ(g.intervalSeconds, 60.0f);
        ASSERT_NE(ctx.net, nullptr);
        EXPECT_FLOAT_EQ(ctx.net->slots[0], 64.0f);
        EXPECT_FLOAT_EQ(ctx.net->slots[2], 10.0f);
        EXPECT_FLOAT_EQ(ctx.net->slots[48], -1.0f);
        EXPECT_FLOAT_EQ(ctx.net->slots[49], 2.0f);
        EXPECT_FLOAT_EQ(ctx.net->slots[57], 1.0f);
        ASSERT_NE(ctx.nicList, nullptr);
        EXPECT_FLOAT_EQ(ctx.nicList->inPacketRate, 10.0f);
        EXPECT_FLOAT_EQ(ctx.nicList->inByteRate, 6000.0f);   // stored as it stands
        ASSERT_NE(ctx.vmwareHostList, nullptr);
        const ZkdCtxVMwareHost &h = *ctx.vmwareHostList;
        EXPECT_FLOAT_EQ(h.hostValue1, 50.0f);
        EXPECT_FLOAT_EQ(h.hostLayoutVersion, 910.0f);
        EXPECT_FLOAT_EQ(h.hostValue8, 3.0f);
        EXPECT_FLOAT_EQ(h.hostValue37, 2.0f);
        EXPECT_FLOAT_EQ(h.hostRemainder, 0.0f);   // 10 - 8 - 3 is held at 0
    });
    // Without this check a read that delivers no interval would pass, since the expectations above
    // sit in the callback.
    EXPECT_GE(n, 1);
}

TEST_F(EsxReaderTest, HostRemainderAndOldDiskLayout) {
    WriteDumps(Path(), 5);
    // The start value is negative, which a remainder held at 0 can't be, so an untouched variable
    // can't pass for a result.
    float remainder = -5;
    std::vector<int> guests;
    ReadPeriod(Path(), At(9, 0), At(11, 0), [&](const ZkdDataContext &ctx) {
        if (ctx.vmwareHostList) remainder = ctx.vmwareHostList->hostRemainder;
        // Guest records are the interval's own (recycled, not piled up).
        guests.push_back(0);
        for (const ZkdCtxGuest *g = ctx.guestList; g; g = g->next, ++guests.back())
            EXPECT_STREQ(g->guestName, "vm-a");
    });
    EXPECT_FLOAT_EQ(remainder, 3.0f);   // 10 - 4 - 3
    // With a single interval a count of one guest would say nothing about recycling, so at least
    // two are required before the last one is judged.
    ASSERT_GE(guests.size(), 2u);
    EXPECT_EQ(guests.back(), 1);

    zkdesxResetReader();
    ZkdFileBuilder f(ZKD_LITTLE_ENDIAN);
    vtest::EsxHead(f, {.version = "P820"});
    for (int i = 0; i < 2; ++i) {
        f.Data(EsxLayout(2, "P820"), {{1, static_cast<std::int64_t>(At(10, i))}});
        // The disk record of the older version is given transfer counts without times: (600 + 600)
        // / 60 = 20 per second, with response and queue expected to stay 0.
        f.Data(EsxLayout(6, "P820"), {{1, "sda"}, {2, 600}, {4, 600}});
    }
    f.Save(Path());
    int disks = 0;
    ReadPeriod(Path(), At(9, 0), At(11, 0), [&](const ZkdDataContext &ctx) {
        for (const ZkdCtxDsk *d = ctx.diskList; d; d = d->next, ++disks) {
            EXPECT_FLOAT_EQ(d->layoutVersion, 730.0f);
            EXPECT_FLOAT_EQ(d->ioRate, 20.0f);
            EXPECT_FLOAT_EQ(d->responseTime, 0.0f);
            EXPECT_FLOAT_EQ(d->queueLength, 0.0f);
        }
    });
    // The loop in the callback does nothing on an empty disk list, so the total shows that a disk
    // was really compared.
    EXPECT_GE(disks, 1);
}

// Rates divide by the configured interval; a configuration without one
// never divides by 0.
TEST_F(EsxReaderTest, RatesDivideByTheConfiguredInterval) {
    // The value 30 differs from the dump spacing of 60 seconds on purpose; otherwise the two
    // possible divisors would give the same rate.
    for (int configured : {30, 0}) {
        SCOPED_TRACE(configured);
        zkdesxResetReader();
        WriteDumps(Path(), 4, 60, {.interval = configured});
        std::vector<double> used;
        float length = 0;
        ReadPeriod(Path(), At(9, 0), At(11, 0), [&](const ZkdDataContext &ctx) {
            for (const ZkdCtxMac *m = ctx.machineList; m; m = m->next) used.push_back(m->usedTime);
            if (ctx.config) length = ctx.config->intervalLength;
        });
        ASSERT_FALSE(used.empty());
        for (double u : used) EXPECT_TRUE(std::isfinite(u));
        if (configured == 30) {
            // The first rate comes from the second dump, whose count is 1200. Dividing by the
            // configured 30 gives 40, whereas the spacing of the dumps would give 20.
            EXPECT_DOUBLE_EQ(used.front(), 1200.0 / 30);
        }
        // The machine record gives the configuration the spacing of the dumps.
        EXPECT_FLOAT_EQ(length, 60.0f);
    }
}

TEST_F(EsxReaderTest, IntervalEndingAtThePeriodEndIsRead) {
    WriteDumps(Path(), 6);
    std::vector<std::time_t> ends;
    ReadPeriod(Path(), At(10, 0), At(10, 3), [&](const ZkdDataContext &ctx) { ends.push_back(ctx.intervalEnd); });
    ASSERT_FALSE(ends.empty());
    // The dumps run on to 10:05, so this shows both that the interval ending exactly at the period
    // end is delivered and that nothing after it is.
    EXPECT_EQ(ends.back(), At(10, 3));
}

TEST_F(EsxReaderTest, FilesOfAnyNameAreLittleEndian) {
    WriteDumps(Path("esxhost_"), 2);
    char node[1025];
    std::time_t first = 0;
    testing::internal::CaptureStdout();
    EXPECT_EQ(zkdesxGetFileDataBasic(Path("esxhost_").c_str(), node, &first), 1);
    testing::internal::GetCapturedStdout();
    // The time is a multi-byte number, so it comes out right only if the byte order was taken as
    // little-endian in spite of the different file name.
    EXPECT_EQ(first, At(10, 0));
}

// Every cut of a file and a record that claims more than is left end the
// read with an error, never a crash or an over-read.
TEST_F(EsxReaderTest, DamagedFilesEndWithAnError) {
    WriteDumps(Path(), 3);
    const std::string whole = vtest::ReadFile(Path());
    ZkdFileBuilder head(ZKD_LITTLE_ENDIAN);
    vtest::EsxHead(head);
    // The cuts start just past the head, whose size is measured with a second builder. A step of 7
    // is odd, so successive cuts fall at different offsets within the records.
    for (std::size_t cut = head.size() + 4; cut < whole.size(); cut += 7) {
        SCOPED_TRACE(cut);
        zkdesxResetReader();
        vtest::WriteFile(Path(), whole.substr(0, cut));
        testing::internal::CaptureStderr();
        testing::internal::CaptureStdout();
        const int basic = zkdesxGetFileDataAll(Path().c_str(), 1, nullptr, nullptr);
        // If the basic read fails, its own code is what gets judged at the end of the round;
        // otherwise the loop overwrites it.
        int r = basic;
        if (basic == 1) {
            // The period must be in the context before the open. The other members start at zero,
            // so the reader finds no stray list pointers.
            ZkdDataContext ctx{};
            ctx.intervalStart = At(9, 0);
            ctx.intervalEnd = At(11, 0);
            zkdesxOpenDataContext(&ctx);
            // A result of 1 means another interval was delivered; any other value ends the loop,
            // and the close follows in either case.
            while ((r = zkdesxReadDataContext(&ctx)) == 1) {}
            zkdesxCloseDataContext(&ctx);
        }
        testing::internal::GetCapturedStdout();
        testing::internal::GetCapturedStderr();
        EXPECT_TRUE(r == ZKD_END || r == ZKD_ERR_DAMAGED || r == ZKD_ERR_BASIC || r == ZKD_HEAD_ONLY) << r;
    }
    // A last record longer than the file is a torn tail; a
    // length no record can have is damage.
    for (const std::int64_t length : {std::int64_t{4096}, std::int64_t{0x7fffffff}}) {
        ZkdFileBuilder lying(ZKD_LITTLE_ENDIAN);
        vtest::EsxHead(lying);
        lying.Data(EsxLayout(2), {{1, static_cast<std::int64_t>(At(10, 0))}});
        // The record claims the given length but carries three bytes of content.
        lying.RecordWithLength(length, 7, "abc");
        lying.Save(Path());
        zkdesxResetReader();
        testing::internal::CaptureStderr();
        testing::internal::CaptureStdout();
        // The head and the interval record come before the bad record, so the basic read still
        // succeeds and the fault shows up while reading the period.
        EXPECT_EQ(zkdesxGetFileDataAll(Path().c_str(), 1, nullptr, nullptr), 1);
        ZkdDataContext ctx{};
        ctx.intervalStart = At(9, 0);
        ctx.intervalEnd = At(11, 0);
        zkdesxOpenDataContext(&ctx);
        int r;
        while ((r = zkdesxReadDataContext(&ctx)) == 1) {}
        zkdesxCloseDataContext(&ctx);
        testing::internal::GetCapturedStdout();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(r, length == 4096 ? ZKD_END : ZKD_ERR_DAMAGED) << err;
        // Both endings must name the file on stderr, even the one that counts as a normal end.
        EXPECT_NE(err.find(Path()), std::string::npos) << err;
    }
}

}  // namespace

namespace {

// The class adds nothing; it gives the tests below a suite name of their own while they share the
// helpers above.
class EsxReaderMoreTest : public EsxReaderTest {};

// A file without a version text (headers only), and one whose interval
// record comes before the configuration: their basic reads fail with their messages.
TEST_F(EsxReaderMoreTest, BasicReadFailuresAndTheirMessages) {
    // The files get numbers 1 and 2 so that they exist side by side. Number 3 is left unwritten
    // for the failed open.
    ZkdFileBuilder bare(ZKD_LITTLE_ENDIAN);
    bare.Describe(EsxLayout(1)).Describe(EsxLayout(2));
    bare.Save(Path("wqhv_", 1));
    ZkdFileBuilder early(ZKD_LITTLE_ENDIAN);
    // This file has a version text, so it passes the version check and fails later, on the
    // interval record that arrives before the configuration.
    early.Version("P930").Describe(EsxLayout(2)).Data(EsxLayout(2), {{1, static_cast<std::int64_t>(At(10, 0))}});
    vtest::EsxHead(early);
    early.Save(Path("wqhv_", 2));

    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    EXPECT_EQ(zkdesxGetFileDataAll(Path("wqhv_", 1).c_str(), 1, nullptr, nullptr), ZKD_ERR_VERSION);
    EXPECT_EQ(zkdesxGetFileDataAll(Path("wqhv_", 2).c_str(), 1, nullptr, nullptr), ZKD_ERR_BASIC);
    EXPECT_EQ(zkdesxGetFileDataAll(Path("wqhv_", 3).c_str(), 1, nullptr, nullptr), ZKD_ERR_NOOPEN);
    testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Unsupported collector data version ??? in file " + Path("wqhv_", 1)), std::string::npos) << err;
    EXPECT_NE(err.find("Cannot read the basic data of collector file " + Path("wqhv_", 2)), std::string::npos) << err;
    EXPECT_NE(err.find("Cannot open collector file " + Path("wqhv_", 3) + ": No such file or directory"),
              std::string::npos)
        << err;
}

TEST_F(EsxReaderMoreTest, PeakRecordsGoToThePeakLists) {
    ZkdFileBuilder f(ZKD_LITTLE_ENDIAN);
    vtest::EsxHead(f);
    for (int i = 0; i < 2; ++i) {
        f.Data(EsxLayout(2), {{1, static_cast<std::int64_t>(At(10, i))}});
        // The ordinary machine count is 60 and the peak count 120, so the expected 2.0 can't have
        // come from the ordinary record, which would give 1.0.
        f.Data(EsxLayout(4), {{1, 0}, {2, 60}});
        f.DataAs(23, EsxLayout(23), {{1, 0}, {2, 120}});
        f.DataAs(21, EsxLayout(21), {{1, "vm-peak"}});
        f.DataAs(18, EsxLayout(18), {{1, "sdb"}, {2, 60}});
        f.DataAs(19, EsxLayout(19), {{1, 5}});
    }
    f.Save(Path());
    int n = 0;
    ReadPeriod(Path(), At(9, 0), At(11, 0), [&](const ZkdDataContext &ctx) {
        ++n;
        ASSERT_NE(ctx.machinePeakList, nullptr);
        EXPECT_DOUBLE_EQ(ctx.machinePeakList->usedTime, 2.0);
        EXPECT_NE(ctx.machinePeakList->recordTime.seconds, 0);   // peak machine records are stamped too
        ASSERT_NE(ctx.guestPeakList, nullptr);
        EXPECT_STREQ(ctx.guestPeakList->guestName, "vm-peak");
        // No ordinary guest or disk record is written, so these lists must stay null; a peak
        // record that also landed there would show here.
        EXPECT_EQ(ctx.guestList, nullptr);
        ASSERT_NE(ctx.diskPeakList, nullptr);
        EXPECT_EQ(ctx.diskList, nullptr);
        ASSERT_NE(ctx.metricPeak, nullptr);
        EXPECT_FLOAT_EQ(ctx.metricPeak->esxMetric1, 5.0f);
    });
    EXPECT_GE(n, 1);
}

// Interval records that do not rise step by the configured interval: the
// read ends, and every rate is a number.
TEST_F(EsxReaderMoreTest, IntervalTimesThatDoNotRise) {
    ZkdFileBuilder f(ZKD_LITTLE_ENDIAN);
    // With a configured interval of 0 and four equal times, neither source gives a usable length,
    // which is the hardest case for the rates.
    vtest::EsxHead(f, {.interval = 0});
    for (int i = 0; i < 4; ++i) {
        f.Data(EsxLayout(2), {{1, static_cast<std::int64_t>(At(10, 0))}});
        f.Data(EsxLayout(4), {{1, 0}, {2, 600}});
    }
    f.Save(Path());
    int n = 0;
    const int last = ReadPeriod(Path(), At(9, 0), At(11, 0), [&](const ZkdDataContext &ctx) {
        ++n;
        // Even with equal record times the interval must have a length above 0.
        EXPECT_GT(ctx.intervalEnd, ctx.intervalStart);
        for (const ZkdCtxMac *m = ctx.machineList; m; m = m->next) EXPECT_TRUE(std::isfinite(m->usedTime));
    });
    EXPECT_EQ(last, ZKD_END);
    // ReadPeriod stops after about 1000 intervals, so a smaller count shows that the reader came
    // to its end by itself.
    EXPECT_LT(n, 1000);
}

}  // namespace
