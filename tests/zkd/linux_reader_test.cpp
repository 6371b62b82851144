// The Linux reader: version texts and table sets, the version record's choice
// of CPU and machine layouts, what each record puts into the context, the
// period's bounds and damaged files.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <string>
#include <vector>

#include "test_support.h"
#include "zkd_fixture.h"
#include "zkd_fixture_unix.h"
#include "zkd_reader.h"
#include "zkd_reader_fixture.h"

namespace {

using vtest::LinuxLayout;
using vtest::ZkdFileBuilder;

// The shared fixture reaches the reader through this table alone, so its helpers run the same
// steps for whichever reader is plugged in. Entries are matched by position, which means a change
// in their order has to follow the declaration of `ZkdReaderApi`.
constexpr vtest::ZkdReaderApi kLinuxApi{zkdlinuxGetFileDataAll, zkdlinuxOpenDataContext, zkdlinuxReadDataContext,
                                       zkdlinuxCloseDataContext, zkdlinuxResetReader, "wqhl_node_"};

// Tests follow one of two paths. Either they save a built file and call the reader's functions
// themselves, or they hand a builder to `FirstInterval` or a path to `ReadSeries` and check the
// context in a callback. The reader's state is global, so a test that reads several independent
// files resets it between them.
class LinuxReaderTest : public vtest::ZkdReaderTest<kLinuxApi> {
  protected:
    // A file head for the options, then `count` interval records from
    // `first`, each followed by what `body` writes.
    static ZkdFileBuilder File(const vtest::LinuxHeadOptions &o, std::time_t first, int count,
                               const vtest::ZkdDumpBody &body, int step = 60) {
        // `body` gets the builder and the interval's index, so it can vary its counters over time.
        // The default step of 60 seconds is what most expected rates rest on: a stored count of
        // 600 comes out as 10 per second.
        return vtest::LinuxDumps(o, first, count, body, step);
    }
};

// ---- Versions ------------------------------------------------------------------

struct VersionCase {
    const char *text;
    // The table set whose record layouts the file is written in. It need not equal the number in
    // the text: V540 files use the 300 layouts.
    int layoutVersion;
    bool is64;
};

// The texts are not reduced to their digits. XP730_64 selects the 64-bit 730 set, while XP730
// without the suffix is refused in the next test.
TEST_F(LinuxReaderTest, VersionTextsChooseTheTableSet) {
    const VersionCase cases[] = {
        {"P730", 730, false},     {"P730_64", 730, true}, {"XP730_64", 730, true}, {"P720", 720, false},
        {"P720_64", 720, true},   {"P300", 300, false},   {"V540", 300, false},    {"P300_64", 300, true},
    };
    for (const VersionCase &c : cases) {
        SCOPED_TRACE(c.text);
        // Version, word size and basic data are read back through functions that take no file
        // argument, so they belong to the reader as a whole. Without the reset a case could pass
        // on what the case before it left behind.
        zkdlinuxResetReader();
        // The interval record's time is 8 bytes in the 64-bit sets, 4 in the others.
        const vtest::LinuxHeadOptions o{.version = c.text, .versionRecord = c.text, .layoutVersion = c.layoutVersion,
                                        .is64 = c.is64};
        File(o, At(10, 0), 2, [](ZkdFileBuilder &, int) {}).Save(Path());
        testing::internal::CaptureStdout();
        EXPECT_EQ(zkdlinuxGetFileDataAll(Path().c_str(), 1, nullptr, nullptr), 1);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(out, "Reading data file " + Path() + " : Collector Version " + c.text + "\n");
        EXPECT_EQ(zkdlinuxIs64(), c.is64 ? 1 : 0);
        // The first time depends on the table set as well: the width of the time field follows
        // from the version, so this check covers the choice along with `zkdlinuxIs64`.
        EXPECT_EQ(zkdlinuxBasicData()->firstTime, At(10, 0));
        EXPECT_STREQ(zkdlinuxBasicData()->version, c.text);
    }
}

TEST_F(LinuxReaderTest, UnknownVersionEndsTheProgram) {
    for (const char *text : {"P740", "XP730"}) {
        zkdlinuxResetReader();
        // Only the configuration carries the unknown text here. The version record keeps the
        // default of the head options, so it is the configuration's version that ends the program.
        File({.version = text}, At(10, 0), 1, [](ZkdFileBuilder &, int) {}).Save(Path());
        const std::string path = Path();
        EXPECT_EXIT(
            {
                dup2(2, 1);
                zkdlinuxGetFileDataAll(path.c_str(), 1, nullptr, nullptr);
            },
            testing::ExitedWithCode(1), "Collector Version " + std::string(text) +
                                            "\n\nERROR : Unrecognized data collector version: " + text + "\n");
    }
}

TEST_F(LinuxReaderTest, LongVersionTextsAreCutTo31Characters) {
    // The text has 35 characters, so the cut falls after the "g" and drops "hijk". It also goes on
    // after "P730_64" and must still be recognized, since the read has to answer 1.
    const std::string longText = "P730_64-build-0123456789abcdefghijk";
    File({.version = longText, .versionRecord = longText, .is64 = true}, At(10, 0), 2,
         [](ZkdFileBuilder &, int) {})
        .Save(Path());
    testing::internal::CaptureStdout();
    EXPECT_EQ(zkdlinuxGetFileDataAll(Path().c_str(), 1, nullptr, nullptr), 1);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(std::string(zkdlinuxBasicData()->version), longText.substr(0, 31));
    // The configuration and the version record each keep a copy of the text, and the limit has to
    // hold for both.
    EXPECT_EQ(std::string(zkdlinuxVersionRecord()), longText.substr(0, 31));
}

TEST_F(LinuxReaderTest, BasicReadFailures) {
    // An interval record before the configuration record.
    ZkdFileBuilder early(ZKD_LITTLE_ENDIAN);
    // Until a configuration names the version, interval times are 8 bytes.
    early.Describe(LinuxLayout(9, 730, true)).Data(LinuxLayout(9, 730, true), {{901, At(10, 0)}});
    // The complete head comes after the interval record on purpose. A configuration that arrives
    // this late must not rescue the read.
    vtest::LinuxHead(early);
    early.Save(Path());
    // Header records only.
    ZkdFileBuilder bare(ZKD_LITTLE_ENDIAN);
    bare.Describe(LinuxLayout(1, 730, false)).Describe(LinuxLayout(9, 730, false));
    bare.Save(Path("2012Feb23"));

    testing::internal::CaptureStderr();
    EXPECT_EQ(zkdlinuxGetFileDataAll(Path().c_str(), 1, nullptr, nullptr), ZKD_ERR_BASIC);
    // There is no reset after the failed read above, so this also shows that the first file leaves
    // no version behind for the second.
    EXPECT_EQ(zkdlinuxGetFileDataAll(Path("2012Feb23").c_str(), 1, nullptr, nullptr), ZKD_ERR_VERSION);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Cannot read the basic data of collector file " + Path()), std::string::npos) << err;
    EXPECT_NE(err.find("Unsupported collector data version ??? in file " + Path("2012Feb23")), std::string::npos);
}

// ---- Records -------------------------------------------------------------------

TEST_F(LinuxReaderTest, VersionRecordChoosesTheCpuAndMachineLayouts) {
    struct Case {
        const char *record;   // version record ("" none)
        // The same counters are expected at two scales. 120000 over 60 seconds is 2000 in the old
        // layout, and the 720 and 730 layouts divide by a further 100, giving 20. Likewise 30000
        // becomes 500 or 5.
        double user, system;
    };
    // The configuration says P300 throughout; the version record decides.
    for (const Case &c : {Case{"P730", 20.0, 5.0}, Case{"P720", 20.0, 5.0}, Case{"P300", 2000.0, 500.0},
                          Case{"", 2000.0, 500.0}}) {
        SCOPED_TRACE(c.record);
        zkdlinuxResetReader();
        const vtest::LinuxHeadOptions o{.version = "P300", .versionRecord = c.record, .layoutVersion = 300};
        FirstInterval(File(o, At(10, 0), 3,
                           [&](ZkdFileBuilder &f, int) {
                               // The CPU data is written in the 300 layout in all the cases, with
                               // the same two values. A difference in the results can therefore
                               // come only from the version record.
                               f.Data(LinuxLayout(1, 300, false), {{101, 120000}, {103, 30000}});
                           }),
                      [&](const ZkdDataContext &ctx) {
                          ASSERT_NE(ctx.cpuList, nullptr);
                          EXPECT_DOUBLE_EQ(ctx.cpuList->userTime, c.user);
                          EXPECT_DOUBLE_EQ(ctx.cpuList->systemTime, c.system);
                      });
    }
}

TEST_F(LinuxReaderTest, CpuAndMachineOfTheNewLayout) {
    FirstInterval(File({}, At(10, 0), 3,
                       [](ZkdFileBuilder &f, int) {
                           f.Data(LinuxLayout(1, 730, false),
                                  {{101, 120000}, {103, 30000}, {106, 600}, {107, 300}, {109, 250}});
                           f.Data(LinuxLayout(8, 730, false), {{801, 1}, {802, 6000}});
                           // Type 23 is the peak counterpart of type 8 and uses the same field
                           // codes. Both records hold the same values, so the checks below show
                           // how differently the two are scaled.
                           f.DataAs(23, LinuxLayout(23, 730, false), {{801, 1}, {802, 6000}});
                       }),
                  [](const ZkdDataContext &ctx) {
                      ASSERT_NE(ctx.cpuList, nullptr);
                      EXPECT_DOUBLE_EQ(ctx.cpuList->userTime, 20.0);
                      EXPECT_DOUBLE_EQ(ctx.cpuList->systemTime, 5.0);
                      // Field 109 fills both this value and the run queue rate. It is a level and
                      // not a counter, so 250 is divided by 100 but not by the interval.
                      EXPECT_FLOAT_EQ(ctx.cpuList->loadAverage1, 2.5f);
                      EXPECT_FLOAT_EQ(ctx.cpuList->runQueueRate, 2.5f);
                      EXPECT_FLOAT_EQ(ctx.cpuList->auxRate1, 10.0f);
                      // The sum of fields 106 and 107 as rates: 600 / 60 + 300 / 60 = 15.
                      EXPECT_DOUBLE_EQ(ctx.cpuList->auxRateSum, 15.0);
                      ASSERT_NE(ctx.machineList, nullptr);
                      EXPECT_DOUBLE_EQ(ctx.machineList->userTime, 1.0);
                      EXPECT_EQ(ctx.machineList->cpuId, 1);
                      EXPECT_EQ(ctx.machineList->recordTime.seconds, ctx.intervalEnd);
                      ASSERT_NE(ctx.machinePeakList, nullptr);
                      // The peak is not divided by the interval: 6000 / 100 = 60, while the
                      // ordinary machine record above gives 6000 / 60 / 100 = 1.
                      EXPECT_DOUBLE_EQ(ctx.machinePeakList->userTime, 60.0);
                  });
}

TEST_F(LinuxReaderTest, DiskOfTheNewLayout) {
    FirstInterval(File({.version = "P720", .versionRecord = "P720", .layoutVersion = 720}, At(10, 0), 3,
                       [](ZkdFileBuilder &f, int) {
                           f.Data(LinuxLayout(2, 720, false), {{201, "sda"},
                                                               {206, 600},
                                                               {210, 300},
                                                               {208, 1200},
                                                               {209, 900},
                                                               {213, 900},
                                                               {215, 30000}});
                       }),
                  [](const ZkdDataContext &ctx) {
                      const ZkdCtxDsk *d = ctx.diskList;
                      ASSERT_NE(d, nullptr);
                      EXPECT_STREQ(d->diskName, "sda");
                      EXPECT_FLOAT_EQ(d->readRate, 10);
                      EXPECT_FLOAT_EQ(d->writeRate, 5);
                      EXPECT_FLOAT_EQ(d->ioRate, 15);
                      // Field 208 counts sectors of 512 bytes: 1200 * 512 / 60 = 10240 bytes per
                      // second.
                      EXPECT_FLOAT_EQ(d->readBytesRate, 10240);
                      // Field 215 is busy time in milliseconds, so 30000 of the interval's 60000
                      // make one half.
                      EXPECT_FLOAT_EQ(d->busyFraction, 0.5f);
                      // The average over both directions: (900 + 900) ms from fields 209 and 213,
                      // divided by 600 + 300 transfers.
                      EXPECT_FLOAT_EQ(d->waitTime, 2.0f);
                      EXPECT_NEAR(d->serviceTime, 0.333, 0.001);
                      EXPECT_STREQ(d->mappedName, "");   // the Linux reader keeps no device list
                  });
}

TEST_F(LinuxReaderTest, SignWidenedDiskCountersComeBackUnsigned) {
    // The smallest count that sets the top bit of a 32-bit word, and so the first one that sign
    // extension turns into a negative 64-bit number.
    constexpr std::int64_t two31 = std::int64_t{1} << 31;
    struct Case {
        // What decides is the upper half. If it is all ones, as in 0xffffffff80000010, only the
        // lower half counts and the result is 2^31 + 16. An upper half of 5 belongs to the number
        // and has to stay.
        std::int64_t stored;
        double reads;   // per second over 60 s
    };
    const Case cases[] = {
        {static_cast<std::int64_t>(0xffffffff00000000ULL | static_cast<std::uint64_t>(two31 + 16)),
         static_cast<double>(two31 + 16)},
        {two31, static_cast<double>(two31)},
        // A genuine 64-bit count is not inflated.
        {std::int64_t{5} << 32, static_cast<double>(std::int64_t{5} << 32)},
    };
    for (const Case &c : cases) {
        zkdlinuxResetReader();
        FirstInterval(File({.version = "P720", .versionRecord = "P720", .layoutVersion = 720}, At(10, 0), 3,
                           [&](ZkdFileBuilder &f, int) {
                               f.Data(LinuxLayout(2, 720, false), {{201, "sdb"}, {206, c.stored}});
                           }),
                      [&](const ZkdDataContext &ctx) {
                          ASSERT_NE(ctx.diskList, nullptr);
                          EXPECT_FLOAT_EQ(ctx.diskList->readRate, static_cast<float>(c.reads / 60));
                      });
    }
}

TEST_F(LinuxReaderTest, ProcessConfigurationMetricAndNetwork) {
    FirstInterval(File({}, At(10, 0), 3,
                       [](ZkdFileBuilder &f, int) {
                           f.Data(LinuxLayout(4, 730, false), {{402, 77},
                                                               {405, 1},
                                                               {407, 250},
                                                               {412, "sshd"},
                                                               {413, "root"},
                                                               {420, 1048576},
                                                               {421, 256}});
                           f.Data(LinuxLayout(3, 730, false), {{302, 1000}, {308, 600}});
                           f.Data(LinuxLayout(11, 730, false), {{1146, 42}, {1149, 120}, {1103, 60}});
                           f.Data(LinuxLayout(14, 730, false), {{1401, "/"}, {1402, "/dev/sda1"}, {1404, 900}});
                       }),
                  [](const ZkdDataContext &ctx) {
                      ASSERT_NE(ctx.config, nullptr);
                      EXPECT_FLOAT_EQ(ctx.config->intervalLength, 60.0f);
                      EXPECT_FLOAT_EQ(ctx.config->memorySize, 2097152.0f);   // scale 0: as stored
                      EXPECT_EQ(ctx.config->pageSize, 4096);
                      EXPECT_EQ(ctx.config->timeOffset, ctx.config->recordTime.seconds - 60);
                      EXPECT_STREQ(ctx.config->systemName, "Linux");
                      const ZkdCtxProc *p = ctx.processList;
                      ASSERT_NE(p, nullptr);
                      EXPECT_EQ(p->pid, 77);
                      EXPECT_STREQ(p->command, "sshd");
                      // CPU time is stored in hundredths of a second: 250 / 100.
                      EXPECT_FLOAT_EQ(p->userCpuSeconds, 2.5f);
                      EXPECT_EQ(p->virtualSizeKB, 1024u);
                      // Field 421 counts pages, unlike field 420, which is in bytes. 256 pages of
                      // 4096 bytes make 1024 KB, the same as 1048576 bytes.
                      EXPECT_EQ(p->residentSizeKB, 1024u);
                      EXPECT_FLOAT_EQ(p->intervalSeconds, 60.0f);
                      ASSERT_NE(ctx.metric, nullptr);
                      EXPECT_DOUBLE_EQ(ctx.metric->freeMemory, 1000);
                      EXPECT_FLOAT_EQ(ctx.metric->pageInRate, 10);
                      EXPECT_EQ(ctx.metric->recordTime.seconds, ctx.intervalEnd);
                      ASSERT_NE(ctx.net, nullptr);
                      // A slot's index is the field code less 1101, so 1146 lands in slot 45. This
                      // field is kept as stored, while the next two are counters divided by the 60
                      // seconds: 120 gives 2 and 60 gives 1.
                      EXPECT_FLOAT_EQ(ctx.net->slots[45], 42);
                      EXPECT_FLOAT_EQ(ctx.net->slots[48], 2);
                      EXPECT_FLOAT_EQ(ctx.net->slots[2], 1);
                      ASSERT_NE(ctx.fileSysList, nullptr);
                      EXPECT_STREQ(ctx.fileSysList->mountPoint, "/");
                      EXPECT_EQ(ctx.fileSysList->totalBlocks, 900);
                  });
}

TEST_F(LinuxReaderTest, ScaledMemoryAndAZeroInterval) {
    // Configuration memory with scale 1 is read as KB; an interval of 0 reads as 60.
    ZkdFileBuilder f(ZKD_LITTLE_ENDIAN);
    vtest::LinuxHeadOptions o;
    // The head is put together by hand because this test needs its own scale for type 5 and an
    // interval of 0 in field 513.
    f.Version(o.versionRecord);
    for (int t : {1, 3, 4, 9}) f.DescribeAs(t, LinuxLayout(t, 730, false), 0);
    f.DescribeAs(5, LinuxLayout(5, 730, false), 1);
    f.Data(LinuxLayout(5, 730, false), {{501, 2097152}, {504, "lnode"}, {505, "P730"}, {513, 0}});
    for (int i = 0; i < 3; ++i) {
        f.Data(LinuxLayout(9, 730, false), {{901, At(10, i)}});
        f.Data(LinuxLayout(4, 730, false), {{402, 5}, {421, 256}});
    }
    FirstInterval(f, [](const ZkdDataContext &ctx) {
        ASSERT_NE(ctx.config, nullptr);
        // 2097152 / 1024. With scale 0 the same stored number comes through unchanged, as the
        // configuration test above expects.
        EXPECT_FLOAT_EQ(ctx.config->memorySize, 2048.0f);
        EXPECT_FLOAT_EQ(ctx.config->intervalLength, 60.0f);
        ASSERT_NE(ctx.processList, nullptr);
        // The page count is converted as usual, 256 * 4 KB. The scale of the configuration record
        // does not carry over to process records.
        EXPECT_EQ(ctx.processList->residentSizeKB, 1024u);
    });
}

TEST_F(LinuxReaderTest, P730SystemStatisticsAndPeakRecordsReachTheContext) {
    FirstInterval(File({}, At(10, 0), 3,
                       [](ZkdFileBuilder &f, int) {
                           f.Data(LinuxLayout(16, 730, false), {{1, 55}});
                           // Peak CPU records reuse the field codes of type 1 and, unlike machine
                           // peaks, are divided by the interval: 6000 / 60 / 100 = 1.
                           f.DataAs(17, LinuxLayout(17, 730, false), {{101, 6000}});
                           f.DataAs(25, LinuxLayout(25, 730, false), {{1501, "eth0"}, {1502, 600}});
                           f.Data(LinuxLayout(13, 730, false), {{1, "host0"}, {2, 120}});
                       }),
                  [](const ZkdDataContext &ctx) {
                      EXPECT_NE(ctx.sysStat, nullptr);
                      ASSERT_NE(ctx.cpuPeakList, nullptr);
                      EXPECT_DOUBLE_EQ(ctx.cpuPeakList->userTime, 1.0);
                      ASSERT_NE(ctx.nicPeakList, nullptr);
                      EXPECT_FLOAT_EQ(ctx.nicPeakList->inPacketRate, 10);
                      ASSERT_NE(ctx.hbaList, nullptr);
                      EXPECT_FLOAT_EQ(ctx.hbaList->hbaValue1, 2);
                  });
}

TEST_F(LinuxReaderTest, PeakDisksOfBothP730SetsUseTheOldLayout) {
    for (bool is64 : {false, true}) {
        SCOPED_TRACE(is64);
        zkdlinuxResetReader();
        const char *v = is64 ? "P730_64" : "P730";
        FirstInterval(File({.version = v, .versionRecord = v, .is64 = is64}, At(10, 0), 3,
                           [&](ZkdFileBuilder &f, int) {
                               // In the old layout reads are in field 202 and written bytes in
                               // 205, where the new one has reads in 206. Field 205 already counts
                               // bytes, so 600 / 60 gives 10 with no factor of 512.
                               f.DataAs(18, LinuxLayout(18, 730, is64), {{201, "sda"}, {202, 120}, {205, 600}});
                           }),
                      [](const ZkdDataContext &ctx) {
                          ASSERT_NE(ctx.diskPeakList, nullptr);
                          EXPECT_STREQ(ctx.diskPeakList->diskName, "sda");
                          EXPECT_FLOAT_EQ(ctx.diskPeakList->readRate, 2);
                          EXPECT_FLOAT_EQ(ctx.diskPeakList->writeBytesRate, 10);
                          // Peak and ordinary disks share a structure but not a list. A type 18
                          // record must not show up among the interval's ordinary disks.
                          EXPECT_EQ(ctx.diskList, nullptr);
                      });
    }
}

TEST_F(LinuxReaderTest, SixtyFourBitCounters) {
    // 3 * 2^33 has 32 zero bits at its lower end, so a counter cut to 32 bits would read as 0 and
    // fail both checks. As a size it gives 3 * 2^23 = 25165824 KB.
    const std::int64_t big = std::int64_t{3} << 33;
    FirstInterval(File({.version = "P730_64", .versionRecord = "P730_64", .is64 = true}, At(10, 0), 3,
                       [&](ZkdFileBuilder &f, int) {
                           f.Data(LinuxLayout(3, 730, true), {{308, big}});
                           f.Data(LinuxLayout(4, 730, true), {{402, 9}, {420, big}});
                       }),
                  [&](const ZkdDataContext &ctx) {
                      ASSERT_NE(ctx.metric, nullptr);
                      EXPECT_FLOAT_EQ(ctx.metric->pageInRate, static_cast<float>(static_cast<double>(big) / 60));
                      ASSERT_NE(ctx.processList, nullptr);
                      EXPECT_EQ(ctx.processList->virtualSizeKB, static_cast<std::uint64_t>(big) >> 10);
                  });
}

// ---- The period ------------------------------------------------------------------

TEST_F(LinuxReaderTest, PeriodEndBoundsAreInclusive) {
    // The records run from 11:50 to 12:01, one minute past the end of the period, so the reader
    // has to stop by the period and not because the file is exhausted.
    File({}, At(11, 50), 12, [](ZkdFileBuilder &f, int i) {
        f.Data(LinuxLayout(1, 730, false), {{101, 6000 * (i + 1)}});
    }).Save(Path());
    std::vector<std::pair<std::time_t, std::time_t>> got;
    const int last = ReadSeries(Path(), At(11, 50), At(12, 0), [&](const ZkdDataContext &ctx) {
        got.emplace_back(ctx.intervalStart, ctx.intervalEnd);
    });
    EXPECT_EQ(last, ZKD_END);
    ASSERT_FALSE(got.empty());
    // The interval that ends exactly at the period's end is still delivered, and the one ending at
    // 12:01 is not.
    EXPECT_EQ(got.back(), std::make_pair(At(11, 59), At(12, 0)));

    // A file whose first interval time equals the period end is opened and
    // yields nothing; one starting after the period end answers -1206.
    zkdlinuxResetReader();
    File({}, At(12, 0, 0, 23), 3, [](ZkdFileBuilder &, int) {}).Save(Path("2012Feb23"));
    EXPECT_EQ(ReadSeries(Path("2012Feb23"), At(11, 0, 0, 23), At(12, 0, 0, 23), [](const ZkdDataContext &) {}),
              ZKD_END);
    zkdlinuxResetReader();
    File({}, At(12, 1, 0, 24), 3, [](ZkdFileBuilder &, int) {}).Save(Path("2012Feb24"));
    EXPECT_EQ(ReadSeries(Path("2012Feb24"), At(11, 0, 0, 24), At(12, 0, 0, 24), [](const ZkdDataContext &) {}),
              ZKD_ERR_OUTSIDE);
}

TEST_F(LinuxReaderTest, RepeatedIntervalTimesFallBackToTheConfiguredInterval) {
    // Two interval records with the same time: no division by a zero interval.
    ZkdFileBuilder f(ZKD_LITTLE_ENDIAN);
    vtest::LinuxHead(f, {.version = "P300", .versionRecord = "P300", .layoutVersion = 300});
    // The repeated 10:01 is an interval of length 0. With the configured 60 seconds in its place,
    // 600 gives 10 per second, the same as in the regular intervals, so one expected value serves
    // for all of them.
    for (std::time_t t : {At(10, 0), At(10, 1), At(10, 1), At(10, 2), At(10, 3)}) {
        f.Data(LinuxLayout(9, 300, false), {{901, static_cast<std::int64_t>(t)}});
        f.Data(LinuxLayout(1, 300, false), {{101, 600}});
    }
    f.Save(Path());
    int intervals = 0;
    ReadSeries(Path(), At(10, 0), At(10, 3), [&](const ZkdDataContext &ctx) {
        ++intervals;
        for (const ZkdCtxCpu *c = ctx.cpuList; c; c = c->next) {
            EXPECT_TRUE(std::isfinite(c->userTime));
            EXPECT_DOUBLE_EQ(c->userTime, 10.0);
        }
    });
    // The checks above sit inside the callback and would pass unnoticed if no interval were
    // delivered.
    EXPECT_GT(intervals, 0);
}

// ---- Damaged files ---------------------------------------------------------------

TEST_F(LinuxReaderTest, DamagedFilesEndWithAnError) {
    const ZkdFileBuilder good = File({}, At(10, 0), 4, [](ZkdFileBuilder &f, int) {
        f.Data(LinuxLayout(2, 730, false), {{201, "sda"}, {206, 60}});
        f.Data(LinuxLayout(4, 730, false), {{402, 1}, {412, "init"}});
    });
    // Every cut of the file ends cleanly.
    for (std::size_t size = 1; size < good.size(); size += 7) {
        zkdlinuxResetReader();
        // Truncating changes the builder, so each cut is made on a copy. The whole file is needed
        // again for the next size and for the version record case below.
        ZkdFileBuilder cut = good;
        cut.Truncate(size);
        cut.Save(Path());
        testing::internal::CaptureStderr();
        // The period reaches well beyond the file's intervals, so it is the cut and not the
        // period's end that stops the reader. The answer may differ with the place of the cut;
        // what counts is that the call returns.
        ReadSeries(Path(), At(9, 0), At(12, 0), [](const ZkdDataContext &) {});
        testing::internal::GetCapturedStderr();
    }
    // A version record that states a longer text than it holds.
    zkdlinuxResetReader();
    ZkdFileBuilder lying(ZKD_LITTLE_ENDIAN);
    // The leading byte announces 64 characters, but the record holds only the four of "P730".
    lying.Record(ZKD_VERSION_RECORD, std::string(1, '\x40') + "P730");
    // With a complete file behind the record, the missing 60 bytes do exist. Checking against the
    // end of the file would not notice the false length; it has to be compared with the record's
    // own size.
    lying.Bytes(good.bytes());
    lying.Save(Path());
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    EXPECT_EQ(zkdlinuxGetFileDataAll(Path().c_str(), 1, nullptr, nullptr), ZKD_ERR_DAMAGED);
    testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("is damaged"), std::string::npos) << err;
}

}  // namespace
