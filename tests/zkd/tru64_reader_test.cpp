// The Tru64 reader: version texts and table sets, local interval times, the
// device-name mapping, what each record puts into the context, the period's
// bounds and damaged files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_support.h"
#include "zkd_fixture.h"
#include "zkd_fixture_unix.h"
#include "zkd_reader.h"
#include "zkd_reader_fixture.h"

namespace {

using vtest::Tru64Layout;
using vtest::ZkdFileBuilder;

// One table holds the entry points that the shared reader fixture calls. It is constexpr because
// it serves as a template argument, which has to be a constant expression.
constexpr vtest::ZkdReaderApi kTru64Api{zkdunixGetFileDataAll, zkdunixOpenDataContext, zkdunixReadDataContext,
                                       zkdunixCloseDataContext, zkdunixResetReader, "tnode_"};

// The shared fixture bound to the Tru64 entry points. Beyond the base class it looks after one
// piece of global state, the tru64_50 flag, which a read can raise and which outlives a reader
// reset.
class Tru64ReaderTest : public vtest::ZkdReaderTest<kTru64Api> {
  protected:
    void SetUp() override {
        ZkdReaderTest::SetUp();
        // Cleared before and after each test, so neither a value left by earlier code nor one
        // raised here can decide another test's result.
        tru64_50 = 0;
    }
    void TearDown() override {
        ZkdReaderTest::TearDown();
        tru64_50 = 0;
    }

    // A file head for the options, then `count` interval records from
    // `first`, each followed by what `body` writes.
    static ZkdFileBuilder File(const vtest::Tru64HeadOptions &o, std::time_t first, int count,
                               const vtest::ZkdDumpBody &body, int step = 60) {
        // Record i is stamped first + i * step seconds. With the default step, a file from 10:00
        // with count 3 has records at 10:00, 10:01 and 10:02.
        return vtest::Tru64Dumps(o, first, count, body, step);
    }
};

// ---- Versions ------------------------------------------------------------------

TEST_F(Tru64ReaderTest, VersionTextsChooseTheTableSet) {
    // The version text goes into the file head, and layoutVersion says which field layout the test
    // uses to encode the records.
    struct Case {
        const char *text;
        int layoutVersion;
        float userCpu;   // process field 407 = 3000000: microseconds from P720 on
    };
    // The text and the layout number need not agree: P300 is read with layout 530 and V505 with
    // layout 510. The raw value 3000000 becomes 3.0 seconds for P730 and XP720 and stays 3000000
    // for the older ones.
    const Case cases[] = {
        {"P730", 730, 3.0f},        {"XP720", 720, 3.0f}, {"P300", 530, 3000000.0f},
        {"V530", 530, 3000000.0f},  {"V510", 510, 3000000.0f}, {"V505", 510, 3000000.0f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // Each case opens a file of another version, so the reader has to forget the previous
        // case's state first.
        zkdunixResetReader();
        FirstInterval(File({.version = c.text, .layoutVersion = c.layoutVersion}, At(10, 0), 3,
                           [&](ZkdFileBuilder &f, int) {
                               // The record is encoded with the same layout that the version text
                               // should select. If the reader chose another table set, it could
                               // look for field 407 in the wrong place.
                               f.Data(Tru64Layout(4, c.layoutVersion), {{402, 12}, {407, 3000000}});
                           }),
                      [&](const ZkdDataContext &ctx) {
                          // ASSERT leaves only the enclosing function, here the lambda. That is
                          // enough to keep the next line from following a null pointer.
                          ASSERT_NE(ctx.processList, nullptr);
                          EXPECT_FLOAT_EQ(ctx.processList->userCpuSeconds, c.userCpu);
                      });
    }
}

TEST_F(Tru64ReaderTest, UnknownVersionEndsTheProgram) {
    // V5.1 is accepted elsewhere in these tests as an operating system release, but as a collector
    // version it matches no table set.
    File({.version = "V5.1"}, At(10, 0), 1, [](ZkdFileBuilder &, int) {}).Save(Path());
    const std::string path = Path();
    // The call runs in a child process, so its exit with code 1 does not stop the test program.
    // The last argument is a regular expression matched against the child's stderr.
    EXPECT_EXIT(zkdunixGetFileDataAll(path.c_str(), 1, nullptr, nullptr), testing::ExitedWithCode(1),
                "\nERROR : Unrecognized Data Collector Version V5.1\n");
}

TEST_F(Tru64ReaderTest, BasicDataOfAFile) {
    File({.node = "alpha", .gmtOffset = 3600}, At(10, 0), 3, [](ZkdFileBuilder &, int) {}).Save(Path());
    // The buffer starts as "x", so a call that left it untouched would fail the comparison below.
    char node[1025] = "x";
    std::int32_t first = 0;
    ASSERT_EQ(zkdunixGetFileDataBasic(Path().c_str(), node, &first), 1);
    EXPECT_STREQ(node, "alpha");
    EXPECT_EQ(first, static_cast<std::int32_t>(At(11, 0)));   // an hour east of this reader
    EXPECT_EQ(zkdunixBasicData()->interval, 60);
    // A null path is answered with 0, where a readable file gives 1.
    EXPECT_EQ(zkdunixGetFileDataBasic(nullptr, node, &first), 0);
}

// ---- Times ---------------------------------------------------------------------

TEST_F(Tru64ReaderTest, IntervalTimesAreLocalAndShiftedOnce) {
    // A collector an hour east of this reader (TZ=UTC): every time reads an
    // hour later, the window is compared with local times, and no record is
    // shifted twice.
    File({.gmtOffset = 3600}, At(10, 0), 8,
         [](ZkdFileBuilder &f, int i) {
             // The process id counts the records, 100 for the first and 107 for the eighth, so the
             // checks can tell which record an interval took its data from.
             f.Data(Tru64Layout(4, 720), {{402, 100 + i}});
             f.Data(Tru64Layout(7, 720), {{701, "dsk0"}, {702, "rz0"}});
         })
        .Save(Path());
    std::vector<std::time_t> starts;
    ReadSeries(Path(), At(11, 0), At(11, 5), [&](const ZkdDataContext &ctx) {
        starts.push_back(ctx.intervalStart);
        ASSERT_NE(ctx.processList, nullptr);
        EXPECT_EQ(ctx.processList->recordTime.seconds, ctx.intervalEnd);
        // An interval carries the data of the record that closes it. The one from 11:01 to 11:02
        // shows pid 102, written by the record stamped 10:02 collector time, 11:02 local.
        EXPECT_EQ(ctx.processList->pid, 100 + (ctx.intervalEnd - At(11, 0)) / 60);
        ASSERT_NE(ctx.config, nullptr);
        // The configuration keeps the time of the file's start, shifted by one hour. A second
        // shift would make it 12:00.
        EXPECT_EQ(ctx.config->recordTime.seconds, At(11, 0));
        ASSERT_NE(ctx.deviceList, nullptr);
        // A device record is written in each interval, yet the list's head keeps the time of the
        // first one.
        EXPECT_EQ(ctx.deviceList->recordTime.seconds, At(11, 0));
    });
    // The records run from 11:00 to 11:07 local time. The interval starting at 11:00 is not
    // delivered, and the last one delivered ends exactly on the bound, 11:05.
    const std::vector<std::time_t> want = {At(11, 1), At(11, 2), At(11, 3), At(11, 4)};
    EXPECT_EQ(starts, want);
}

TEST_F(Tru64ReaderTest, PeriodEndBoundsAreInclusive) {
    // Twelve records reach from 11:50 to 12:01, one minute past the period, so the end bound stops
    // the read and not the end of the file.
    File({}, At(11, 50), 12, [](ZkdFileBuilder &f, int) { f.Data(Tru64Layout(1, 720), {{104, 60}}); })
        .Save(Path());
    std::vector<std::pair<std::time_t, std::time_t>> got;
    EXPECT_EQ(ReadSeries(Path(), At(11, 50), At(12, 0),
                         [&](const ZkdDataContext &ctx) { got.emplace_back(ctx.intervalStart, ctx.intervalEnd); }),
              ZKD_END);
    // Calling back() on an empty vector is undefined, so this has to be an ASSERT.
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.back(), std::make_pair(At(11, 59), At(12, 0)));
}

// ---- Records -------------------------------------------------------------------

TEST_F(Tru64ReaderTest, DisksTakeTheirMappedNamesFromTheDeviceRecords) {
    FirstInterval(File({}, At(10, 0), 3,
                       [](ZkdFileBuilder &f, int) {
                           // Field 701 is the name that disk records use and 702 the name it maps
                           // to. Only dsk0 gets a mapping, so dsk1 below must end up with an empty
                           // mapped name.
                           f.Data(Tru64Layout(7, 720), {{701, "dsk0"}, {702, "rz0"}});
                           f.Data(Tru64Layout(2, 720),
                                  {{201, "dsk0"}, {202, 600}, {203, 6000}, {205, 3}, {206, 5}, {207, 9}});
                           f.Data(Tru64Layout(2, 720), {{201, "dsk1"}, {202, 0}, {205, 3}, {206, 5}});
                       }),
                  [](const ZkdDataContext &ctx) {
                      // The list is in reverse order of writing: dsk1, written last, is its head.
                      const ZkdCtxDsk *idle = ctx.diskList;
                      ASSERT_NE(idle, nullptr);
                      EXPECT_STREQ(idle->diskName, "dsk1");
                      EXPECT_STREQ(idle->mappedName, "");
                      // dsk1 has values in 205 and 206 but a 202 of 0. Without any operations all
                      // six figures must be exactly 0, the times included.
                      for (float v : {idle->ioRate, idle->serviceTime, idle->waitTime, idle->responseTime,
                                      idle->busyFraction, idle->queueLength})
                          EXPECT_EQ(v, 0.0f);
                      const ZkdCtxDsk *busy = idle->next;
                      ASSERT_NE(busy, nullptr);
                      EXPECT_STREQ(busy->mappedName, "rz0");
                      // Counts are divided by the 60-second interval: 600 / 60 = 10 operations and
                      // 6000 / 60 = 100 bytes a second. The response time is 205 plus 206, 3 + 5 =
                      // 8. The busy fraction is 10 * 5 / 1000 = 0.05 and the queue length 10 * 8 /
                      // 1000 = 0.08.
                      EXPECT_FLOAT_EQ(busy->ioRate, 10);
                      EXPECT_FLOAT_EQ(busy->bytesRate, 100);
                      EXPECT_FLOAT_EQ(busy->responseTime, 8);
                      EXPECT_FLOAT_EQ(busy->busyFraction, 0.05f);
                      EXPECT_FLOAT_EQ(busy->queueLength, 0.08f);
                      // Field 207 is passed on as it stands, not divided by the interval.
                      EXPECT_FLOAT_EQ(busy->tru64Disk207, 9);
                  });
}

TEST_F(Tru64ReaderTest, MachineCpuMetricAndNetwork) {
    FirstInterval(File({}, At(10, 0), 3,
                       [](ZkdFileBuilder &f, int) {
                           // Field 809 is the tick rate that turns ticks into seconds: 3000 / 100
                           // = 30 seconds of a 60-second interval is 50 percent user time, and
                           // 1200 / 100 = 12 seconds is 20 percent system time.
                           f.Data(Tru64Layout(8, 720), {{801, 2}, {804, 3000}, {806, 1200}, {809, 100}});
                           f.Data(Tru64Layout(8, 720), {{801, 3}, {804, 3000}, {809, 0}});   // no tick rate
                           f.Data(Tru64Layout(1, 720), {{104, 120}, {107, 600}});
                           // Fields 314 and 334 become rates, 120 / 60 = 2 and 60 / 60 = 1, while
                           // 301 keeps its value of 5.
                           f.Data(Tru64Layout(3, 720), {{301, 5}, {309, 8192}, {314, 120}, {334, 60}});
                           f.Data(Tru64Layout(11, 720), {{1101, 120}, {1135, 7}});
                       }),
                  [](const ZkdDataContext &ctx) {
                      const ZkdCtxMac *m = ctx.machineList;
                      ASSERT_NE(m, nullptr);
                      // The record without a tick rate is dropped.
                      for (const ZkdCtxMac *each = m; each; each = each->next) EXPECT_EQ(each->cpuId, 2);
                      EXPECT_DOUBLE_EQ(m->userTime, 50.0);
                      EXPECT_DOUBLE_EQ(m->systemTime, 20.0);
                      ASSERT_NE(ctx.cpuList, nullptr);
                      EXPECT_FLOAT_EQ(ctx.cpuList->readCallRate, 2);
                      EXPECT_FLOAT_EQ(ctx.cpuList->systemCallRate, 10);
                      ASSERT_NE(ctx.metric, nullptr);
                      EXPECT_DOUBLE_EQ(ctx.metric->swapUsed, 5);
                      EXPECT_FLOAT_EQ(ctx.metric->zfodRate, 2);
                      EXPECT_FLOAT_EQ(ctx.metric->pageInRate, 1);
                      ASSERT_NE(ctx.config, nullptr);
                      EXPECT_EQ(ctx.config->pageSize, 8192);
                      ASSERT_NE(ctx.net, nullptr);
                      // A slot's index is the field id minus 1101. Slot 0 is a rate, 120 / 60 = 2,
                      // but slot 34 holds the 7 of field 1135 undivided.
                      EXPECT_FLOAT_EQ(ctx.net->slots[0], 2);
                      EXPECT_FLOAT_EQ(ctx.net->slots[34], 7);
                  });
}

TEST_F(Tru64ReaderTest, ConfigurationFileSystemAndOsf50) {
    const std::string longName(40, 'f');
    struct Case {
        const char *release;
        int flag;
    };
    for (const Case &c : {Case{"V5.0A", 1}, Case{"V5.1", 0}}) {
        SCOPED_TRACE(c.release);
        zkdunixResetReader();
        // The flag needs clearing by hand, because resetting the reader leaves it alone, as the
        // end of this test shows. Otherwise the V5.1 case would still see the 1 from V5.0A.
        tru64_50 = 0;
        FirstInterval(File({.release = c.release, .interval = 0}, At(10, 0), 8,
                           [&](ZkdFileBuilder &f, int) {
                               f.Data(Tru64Layout(12, 720), {{1201, longName}, {1202, "/dev/rz0a"}, {1204, 900}});
                           }),
                      [&](const ZkdDataContext &ctx) {
                          ASSERT_NE(ctx.config, nullptr);
                          // The head states an interval of 0, yet the length must come out as 60,
                          // the distance between the records.
                          EXPECT_FLOAT_EQ(ctx.config->intervalLength, 60);
                          EXPECT_EQ(ctx.config->timeOffset, ctx.config->recordTime.seconds - 60);
                          EXPECT_STREQ(ctx.config->systemName, "OSF1");
                          ASSERT_NE(ctx.fileSysList, nullptr);
                          // The 40-character name is cut to its first 33 characters.
                          EXPECT_EQ(std::string(ctx.fileSysList->mountPoint), longName.substr(0, 33));
                          EXPECT_STREQ(ctx.fileSysList->fileSystemName, "/dev/rz0a");
                          EXPECT_EQ(ctx.fileSysList->totalBlocks, 900);
                      });
        EXPECT_EQ(tru64_50, c.flag);
    }
    // A later V5.1 configuration leaves the flag set.
    tru64_50 = 1;
    zkdunixResetReader();
    FirstInterval(File({.release = "V5.1"}, At(10, 0), 3,
                       [](ZkdFileBuilder &f, int) { f.Data(Tru64Layout(1, 720), {{104, 60}}); }),
                  [](const ZkdDataContext &ctx) { EXPECT_NE(ctx.config, nullptr); });
    EXPECT_EQ(tru64_50, 1);
}

TEST_F(Tru64ReaderTest, P730StatisticsAndPeaksAreNotStored) {
    FirstInterval(File({.version = "P730", .layoutVersion = 730}, At(10, 0), 3,
                       [](ZkdFileBuilder &f, int) {
                           f.Data(Tru64Layout(16, 730), {{1, 50}});
                           // Types 17 and 25 are written with field ids of the 100 and 1500
                           // ranges, the same ids that the ordinary records 1 and 15 use.
                           f.DataAs(17, Tru64Layout(17, 730), {{104, 60}});
                           f.DataAs(25, Tru64Layout(25, 730), {{1501, "tu0"}});
                           f.Data(Tru64Layout(15, 730), {{1501, "tu0"}, {1502, 600}});
                           f.Data(Tru64Layout(6, 730), {{601, "scsi0"}, {602, "x"}});
                       }),
                  [](const ZkdDataContext &ctx) {
                      EXPECT_EQ(ctx.sysStat, nullptr);
                      EXPECT_EQ(ctx.cpuPeakList, nullptr);
                      EXPECT_EQ(ctx.nicPeakList, nullptr);
                      EXPECT_EQ(ctx.controllerList, nullptr);
                      ASSERT_NE(ctx.nicList, nullptr);
                      // Only the type 15 record has a packet count, 600 / 60 = 10. A type 25
                      // record stored in this list by mistake would show up as an entry without
                      // that rate.
                      for (const ZkdCtxNIC *n = ctx.nicList; n; n = n->next) EXPECT_FLOAT_EQ(n->inPacketRate, 10);
                  });
}

// ---- Damaged files ---------------------------------------------------------------

TEST_F(Tru64ReaderTest, DamagedFilesEndWithAnError) {
    const ZkdFileBuilder good = File({}, At(10, 0), 4, [](ZkdFileBuilder &f, int) {
        f.Data(Tru64Layout(2, 720), {{201, "dsk0"}, {202, 60}});
        f.Data(Tru64Layout(4, 720), {{402, 1}, {411, "init"}});
    });
    // Steps of 7 bytes make the cuts fall at varied places, inside the head, a record's length or
    // its data. The status is not compared; the read only has to come back for each size.
    for (std::size_t size = 1; size < good.size(); size += 7) {
        zkdunixResetReader();
        // Truncate changes the builder, so each round cuts a fresh copy.
        ZkdFileBuilder cut = good;
        cut.Truncate(size);
        cut.Save(Path());
        // GoogleTest allows one stderr capture at a time, so each round must fetch its own before
        // the next one starts.
        testing::internal::CaptureStderr();
        ReadSeries(Path(), At(9, 0), At(12, 0), [](const ZkdDataContext &) {});
        testing::internal::GetCapturedStderr();
    }
    // A last record that states more bytes than the file holds is a torn
    // tail: read up to it, with a warning.
    zkdunixResetReader();
    ZkdFileBuilder lying = good;
    // The record states 4096 bytes but only a few follow, as if the collector had stopped while
    // writing it.
    lying.RecordWithLength(4096, 2, "dsk");
    lying.Save(Path());
    testing::internal::CaptureStderr();
    int last = 0;
    ReadSeries(Path(), At(9, 0), At(12, 0), [](const ZkdDataContext &) {});
    // The second read starts at the last complete record, 10:03, and must still end normally. The
    // capture spans both reads, so the warning may come from either.
    last = ReadSeries(Path(), At(10, 3), At(12, 0), [](const ZkdDataContext &) {});
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(last, ZKD_END);
    EXPECT_NE(err.find("ends inside its last record"), std::string::npos) << err;
    // A length no record can have is damage.
    zkdunixResetReader();
    ZkdFileBuilder huge = good;
    // Unlike 4096, this length of 2147483647 bytes is not taken for an interrupted write, and the
    // read has to answer with an error status.
    huge.RecordWithLength(0x7fffffff, 2, "dsk");
    huge.Save(Path());
    testing::internal::CaptureStderr();
    last = ReadSeries(Path(), At(9, 0), At(12, 0), [](const ZkdDataContext &) {});
    const std::string damaged = testing::internal::GetCapturedStderr();
    EXPECT_EQ(last, ZKD_ERR_DAMAGED);
    EXPECT_NE(damaged.find("is damaged"), std::string::npos) << damaged;
}

}  // namespace
