// The AIX reader: basic data, version texts and their layouts, its window
// rules, and what each AIX record puts into the context.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "test_support.h"
#include "zkd_fixture.h"
#include "zkd_reader.h"
#include "zkd_reader_fixture.h"

namespace {

using vtest::AixLayout;
using vtest::ZkdFileBuilder;

// The reader's entry points as a constant, because the shared fixture takes them as a template
// argument.
constexpr vtest::ZkdReaderApi kAixApi{zkdaixGetFileDataAll, zkdaixOpenDataContext, zkdaixReadDataContext,
                                      zkdaixCloseDataContext, zkdaixResetReader, "wqha_node_"};

// A test writes a file with Write, walks a period with ReadPeriod or SecondInterval, and checks
// the context inside the callback. The dumps are 60 seconds apart unless a step is given, so a
// counter of 600 in the second interval is expected as a rate of 10.
class AixReaderTest : public vtest::ZkdReaderTest<kAixApi> {
  protected:
    // A file of `count` dumps `step` seconds apart; `dump` adds the records
    // of dump i after its interval record.
    static void Write(const std::string &path, std::time_t first, int count, vtest::UnixHeadOptions head = {},
                      const vtest::ZkdDumpBody &dump = {}, int step = 60) {
        vtest::AixDumps(path, first, count, head, dump, step);
    }

    // Opens the period and calls `each` after every interval read; answers
    // the last result. (A known version prints nothing.)
    int ReadPeriod(const std::string &path, std::time_t from, std::time_t to,
                   const std::function<void(const ZkdDataContext &)> &each, bool basic = true) {
        // The basic data has to be read before the context is opened. With basic false the caller
        // must have done that already.
        if (basic) {
            EXPECT_EQ(zkdaixGetFileDataAll(path.c_str(), 1, nullptr, nullptr), 1);
        }
        const vtest::ZkdPeriodRead got = ReadIntervals(from, to, 1000, each);
        EXPECT_EQ(got.closed, 1);
        return got.last;
    }

    // The records of the second interval read, the one that follows the
    // interval record of 10:03 (the first interval of a file takes the dumps of
    // 10:01 and 10:02).
    void SecondInterval(const std::string &path, const std::function<void(const ZkdDataContext &)> &check) {
        int seen = 0;
        // The period of 9:00 to 12:00 lies well around the test files, so its limits cut nothing
        // off. The second interval is used because it holds one dump and lasts 60 seconds, which
        // keeps the expected rates simple.
        ReadPeriod(path, At(9, 0), At(12, 0), [&](const ZkdDataContext &ctx) {
            if (++seen == 2) {
                EXPECT_EQ(ctx.intervalStart, At(10, 2));
                check(ctx);
            }
        });
        // Without this a file with too few intervals would pass, as check would not have run at
        // all.
        EXPECT_GE(seen, 2);
    }
};

TEST_F(AixReaderTest, BasicDataOfAFile) {
    Write(Path(), At(10, 0, 30), 3, {.node = "aixnode", .interval = 60});
    // Filled beforehand, so a call that leaves the name untouched is noticed.
    char node[1025] = "x";
    std::time_t first = 0;
    testing::internal::CaptureStdout();
    ASSERT_EQ(zkdaixGetFileDataBasic(Path().c_str(), node, &first), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");   // a known version is taken silently
    EXPECT_STREQ(node, "aixnode");
    EXPECT_EQ(first, At(10, 0, 30));
    const ZkdBasicData *b = zkdaixBasicData();
    EXPECT_STREQ(b->version, "P910");
    EXPECT_EQ(b->interval, 60);
    EXPECT_EQ(zkdaixIs64(), 0);
    EXPECT_EQ(zkdaixGetFileDataBasic(nullptr, node, &first), 0);
}

TEST_F(AixReaderTest, VersionTextsChooseTheirLayout) {
    struct Case {
        const char *version;
        int is64;
        bool known;
    };
    // The text must match exactly: a trailing X, a small p or an unlisted suffix makes it unknown.
    // The suffix _64 goes with the 64-bit answer, and "540" is known without a leading P.
    const Case cases[] = {
        {"P910_64", 1, true}, {"P910", 0, true},  {"P730_64", 1, true},  {"P730", 0, true},
        {"P720_64", 1, true}, {"P720", 0, true},  {"P300_64", 1, true},  {"P300", 0, true},
        {"540", 0, true},     {"P730X", 0, false}, {"p730", 0, false},   {"P720_32", 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.version);
        // An unknown version is read with the 32-bit P910 tables: write it so.
        const std::string layout = c.known ? c.version : "P910";
        ZkdFileBuilder f(ZKD_BIG_ENDIAN);
        if (c.known) {
            vtest::AixHead(f, {.version = layout, .node = "n"});
        } else {
            // The file is built by hand so that the odd text stands in field 501 while the records
            // keep the P910 layout the reader falls back on.
            f.Version(c.version);
            for (int type : vtest::AixTypes("P910")) f.DescribeAs(type, AixLayout(type, "P910"));
            f.Data(AixLayout(5, "P910"), {{501, c.version}, {507, "n"}, {514, 60}});
        }
        // Field 601 of the interval record carries its time, which must come back as firstTime.
        f.Data(AixLayout(6, layout), {{601, static_cast<std::int64_t>(At(10, 0))}});
        f.Save(Path());
        testing::internal::CaptureStdout();
        EXPECT_EQ(zkdaixGetFileDataAll(Path().c_str(), 1, nullptr, nullptr), 1);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(zkdaixIs64(), c.is64);
        EXPECT_EQ(zkdaixBasicData()->firstTime, At(10, 0));
        EXPECT_STREQ(zkdaixBasicData()->version, c.version);
        // The notice goes to standard output, starts with a line end and names the text as found.
        // The file is still read, so the answer above is 1 in both cases.
        EXPECT_EQ(out, c.known ? "" : std::string("\nUnrecognized data collector version ") + c.version + "\n");
    }
}

TEST_F(AixReaderTest, VersionTextIsKeptToElevenCharacters) {
    ZkdFileBuilder f(ZKD_BIG_ENDIAN);
    f.Describe(AixLayout(5)).Describe(AixLayout(6));
    // The 18 characters are cut to the 11 of "P910_64_EXT". The text starts with a known version
    // but is not equal to one, so it is reported as unknown, in its cut form.
    f.Data(AixLayout(5), {{501, "P910_64_EXTRA_LONG"}, {507, "n"}, {514, 60}});
    f.Data(AixLayout(6), {{601, static_cast<std::int64_t>(At(10, 0))}});
    f.Save(Path());
    testing::internal::CaptureStdout();
    EXPECT_EQ(zkdaixGetFileDataAll(Path().c_str(), 1, nullptr, nullptr), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "\nUnrecognized data collector version P910_64_EXT\n");
    EXPECT_STREQ(zkdaixBasicData()->version, "P910_64_EXT");
}

TEST_F(AixReaderTest, WideLayoutsAreReadWhole) {
    // 2^32 + 600 in the 8-byte fields: a cut to 32 bits would give 600.
    const std::int64_t big = (std::int64_t{1} << 32) + 600;
    for (const char *version : {"P910_64", "P730"}) {
        SCOPED_TRACE(version);
        const bool wide = std::strcmp(version, "P910_64") == 0;
        // 6 * 2^30 KB is more than 32 bits can hold and tests the wide memory field. P730 gets
        // 2^20 KB, which fits in 32 bits. The context shows the value divided by 1024, so 1024 for
        // P730.
        const std::int64_t memory = wide ? std::int64_t{6} << 30 : 1 << 20;
        Write(Path(), At(10, 0), 5, {.version = version, .memoryKB = memory},
              [&](ZkdFileBuilder &f, int) {
                  // Over 60 seconds field 102 gives 600 / 60 = 10. Field 101 gives about 71582798
                  // when read whole, but would also give 10 if its upper half were lost.
                  f.Data(AixLayout(1, version), {{101, big}, {102, 600}});
                  // Fields 802 and 803 are equal, so the user share is big / (2 * big) = 0.5.
                  f.Data(AixLayout(8, version), {{801, 0}, {802, big}, {803, big}});
              });
        SecondInterval(Path(), [&](const ZkdDataContext &ctx) {
            ASSERT_NE(ctx.cpuList, nullptr);
            // The expected value is rounded to float before the comparison, since the rate has
            // float precision and a plain double quotient would differ.
            EXPECT_DOUBLE_EQ(ctx.cpuList->userTime, static_cast<float>(static_cast<double>(big) / 60));
            EXPECT_DOUBLE_EQ(ctx.cpuList->systemTime, 10.0);
            ASSERT_NE(ctx.machineList, nullptr);
            EXPECT_DOUBLE_EQ(ctx.machineList->userTime, 0.5);   // shares of the four times
            ASSERT_NE(ctx.config, nullptr);
            EXPECT_FLOAT_EQ(ctx.config->memorySize, static_cast<float>(memory / 1024));   // KB over a scale of 1
        });
    }
}

TEST_F(AixReaderTest, PeriodEndingAtAnIntervalEndReadsIt) {
    Write(Path(), At(10, 0), 10);
    std::vector<std::time_t> ends;
    // The dumps run from 10:00 to 10:09. The first interval takes two of them and ends at 10:02;
    // the one ending exactly at 10:04 still belongs to the period, and the read after it answers
    // -1.
    const int last = ReadPeriod(Path(), At(10, 0), At(10, 4), [&](const ZkdDataContext &ctx) { ends.push_back(ctx.intervalEnd); });
    EXPECT_EQ(last, -1);
    EXPECT_EQ(ends, (std::vector<std::time_t>{At(10, 2), At(10, 3), At(10, 4)}));
}

TEST_F(AixReaderTest, FileStartingAtThePeriodEndIsPassedOver) {
    Write(Path(), At(10, 0), 3);
    // The first dump lies exactly on the end of the period, so no interval may be delivered; the
    // callback itself fails the test if it is called.
    const int last = ReadPeriod(Path(), At(9, 0), At(10, 0), [](const ZkdDataContext &) { ADD_FAILURE(); });
    EXPECT_EQ(last, -1);
}

TEST_F(AixReaderTest, UnopenableFileOfTheListAnswersOutsideAndTheNextGoesOn) {
    const auto cpu = [](ZkdFileBuilder &f, int) { f.Data(AixLayout(1), {{101, 60}}); };
    // Two files of one day, told apart by their number; Path() without arguments names the first.
    Write(Path("2012Feb22", 1), At(10, 0), 5, {}, cpu);
    Write(Path("2012Feb22", 2), At(11, 0), 5, {}, cpu);
    testing::internal::CaptureStdout();
    ASSERT_EQ(zkdaixGetFileDataAll(Path().c_str(), 1, nullptr, nullptr), 1);
    testing::internal::GetCapturedStdout();
    ZkdDataContext ctx{};
    // On the way in these two fields hold the wanted period. After a read the same fields hold the
    // interval that was read, as the check of 11:02 below shows.
    ctx.intervalStart = At(9, 0);
    ctx.intervalEnd = At(12, 0);
    ASSERT_EQ(zkdaixOpenDataContext(&ctx), 2);
    // The first file goes away after the list was made and its basic data read.
    std::filesystem::remove(Path());
    testing::internal::CaptureStderr();
    // Both reads are made before any check. The missing file costs one answer, ZKD_ERR_OUTSIDE
    // with a message on standard error; the same context must then go on with the second file.
    const int first = zkdaixReadDataContext(&ctx);
    const int second = zkdaixReadDataContext(&ctx);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(first, ZKD_ERR_OUTSIDE);
    EXPECT_EQ(second, 1);
    EXPECT_NE(err.find("Cannot open collector file " + Path() + ": No such file or directory"), std::string::npos)
        << err;
    EXPECT_EQ(ctx.intervalEnd, At(11, 2));   // the next file's first interval
    // This test opens the context itself, so it also has to close it.
    zkdaixCloseDataContext(&ctx);
}

TEST_F(AixReaderTest, ConfiguredIntervalIsTheFallback) {
    // Two interval records with one time: the configuration's 300 seconds.
    ZkdFileBuilder f(ZKD_BIG_ENDIAN);
    vtest::AixHead(f, {.interval = 300});
    // The doubled 10:05 gives a length of zero between two records, where the configured 300 must
    // stand in. The other steps are 300 seconds as well, so one expected value serves for all
    // intervals.
    for (std::time_t t : {At(10, 0), At(10, 5), At(10, 5), At(10, 10), At(10, 15)})
        f.Data(AixLayout(6), {{601, static_cast<std::int64_t>(t)}});
    f.Save(Path());
    std::vector<int> lengths;
    // The length is taken during the callback, because it belongs to the interval just read.
    ReadPeriod(Path(), At(9, 0), At(11, 0), [&](const ZkdDataContext &) { lengths.push_back(zkdaixBasicData()->interval); });
    // With no interval read, the loop below would check nothing and pass.
    ASSERT_FALSE(lengths.empty());
    for (int l : lengths) EXPECT_EQ(l, 300);
}

TEST_F(AixReaderTest, NothingOfOneFilesLayoutLeaksIntoTheNext) {
    // Chosen to differ from the second file in word size and interval, so anything carried over
    // would show.
    Write(Path(), At(10, 0), 2, {.version = "P910_64", .interval = 300});
    testing::internal::CaptureStdout();
    ASSERT_EQ(zkdaixGetFileDataAll(Path().c_str(), 1, nullptr, nullptr), 1);
    EXPECT_EQ(zkdaixIs64(), 1);
    // The next file: an unknown text, read with the 32-bit P910 tables.
    ZkdFileBuilder f(ZKD_BIG_ENDIAN);
    for (int type : vtest::AixTypes("P910")) f.DescribeAs(type, AixLayout(type, "P910"));
    f.Data(AixLayout(5, "P910"), {{501, "P999"}, {507, "n"}});
    f.Data(AixLayout(6, "P910"), {{601, static_cast<std::int64_t>(At(10, 0))}});
    f.Save(Path("2012Feb23"));
    EXPECT_EQ(zkdaixGetFileDataAll(Path("2012Feb23").c_str(), 1, nullptr, nullptr), 1);
    testing::internal::GetCapturedStdout();
    // The answer was 1 after the first file and must fall back to 0 by reading the next one; the
    // test does not reset the reader in between.
    EXPECT_EQ(zkdaixIs64(), 0);
    // The time is that of the record, At(10, 0), and is not taken from the 2012Feb23 in the file's
    // name.
    EXPECT_EQ(zkdaixBasicData()->firstTime, At(10, 0, 0, 22));
    // A configuration without an interval falls back to 120 seconds, not to
    // the other file's 300.
    EXPECT_EQ(zkdaixBasicData()->interval, 120);
}

TEST_F(AixReaderTest, FilesAreBigEndianByTheirName) {
    Write(Path(), At(10, 0), 2);
    // The big-endian file is accepted first. The one below has the same name and head, so its byte
    // order is what makes the reader refuse it.
    EXPECT_EQ(zkdaixGetFileDataAll(Path().c_str(), 1, nullptr, nullptr), 1);
    // The same records in little-endian order under the AIX name are refused.
    ZkdFileBuilder f(ZKD_LITTLE_ENDIAN);
    vtest::AixHead(f);
    f.Data(AixLayout(6), {{601, static_cast<std::int64_t>(At(10, 0))}});
    f.Save(Path());
    testing::internal::CaptureStderr();
    const int r = zkdaixGetFileDataAll(Path().c_str(), 1, nullptr, nullptr);
    testing::internal::GetCapturedStderr();
    EXPECT_NE(r, 1);
}

TEST_F(AixReaderTest, TruncatedFileEndsWithAWarning) {
    // The disk record comes after the interval record of its dump, so it is the last thing in the
    // file and the one that both cuts hit.
    Write(Path(), At(10, 0), 4, {}, [&](ZkdFileBuilder &f, int) {
        f.Data(AixLayout(2), {{201, "hdisk0"}, {202, 600}});
    });
    std::string bytes = vtest::ReadFile(Path());
    for (std::size_t cut : {bytes.size() - 3, bytes.size() - 11}) {
        SCOPED_TRACE(cut);
        // Both cuts start from the intact bytes, so the second is not made on top of the first.
        vtest::WriteFile(Path(), bytes.substr(0, cut));
        testing::internal::CaptureStderr();
        const int last = ReadPeriod(Path(), At(9, 0), At(12, 0), [](const ZkdDataContext &) {});
        const std::string err = testing::internal::GetCapturedStderr();
        // A torn tail: read up to the cut record.
        EXPECT_EQ(last, ZKD_END);
        EXPECT_NE(err.find("ends inside its last record"), std::string::npos) << err;
        // A cut tail must bring the mild warning and not the message for a damaged file.
        EXPECT_EQ(err.find("is damaged"), std::string::npos) << err;
        // Both rounds use the same path, so the reader is reset before the file is replaced.
        zkdaixResetReader();
    }
}

// ---- Stores ------------------------------------------------------------------------

TEST_F(AixReaderTest, MachineRecordsOfOneProcessorFillOneRecord) {
    Write(Path(), At(10, 0), 5, {}, [](ZkdFileBuilder &f, int) {
        // Both records name processor 3. The second one's times stand: 600 / (600 + 200 + 100 +
        // 100) = 0.6, where the first alone would give 0.5 and a sum of both about 0.58.
        f.Data(AixLayout(8), {{801, 3}, {802, 100}, {803, 100}});
        f.Data(AixLayout(8), {{801, 3}, {802, 600}, {803, 200}, {804, 100}, {805, 100}, {811, 7}, {812, 120}});
    });
    SecondInterval(Path(), [&](const ZkdDataContext &ctx) {
        const ZkdCtxMac *m = ctx.machineList;
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->next, nullptr);
        EXPECT_EQ(m->cpuId, 3);
        EXPECT_NEAR(m->userTime + m->systemTime + m->idleTime + m->waitTime, 1.0, 1e-9);
        EXPECT_NEAR(m->userTime, 0.6, 1e-6);
        // Field 811 is a level and is kept as 7, while 812 is a counter and becomes 120 / 60 = 2.
        EXPECT_FLOAT_EQ(m->runQueueRate, 7);
        EXPECT_FLOAT_EQ(m->cpuEventRate, 2);
        EXPECT_EQ(m->recordTime.seconds, At(10, 3));
    });
}

TEST_F(AixReaderTest, DiskRecords) {
    const std::int64_t big = std::int64_t{1} << 32;
    Write(Path(), At(10, 0), 5, {}, [&](ZkdFileBuilder &f, int) {
        // Totals over 60 seconds: 600 gives 10 operations a second, 6000 gives 100 and 1200 gives
        // 20. The busy time of 30000 ms in 60000 ms is a fraction of 0.5.
        f.Data(AixLayout(2), {{201, "hdisk0"}, {202, 600}, {203, 30000}, {204, 6000}, {205, 1200}});
        // This disk gives block counts instead of byte totals: 4 blocks of 512 bytes are 2048
        // bytes, or about 34.1 a second. The times are shared out over the 600 operations: 3000000
        // / 600 = 5000 appears as 0.05 and 600000 / 600 = 1000 as 0.01. The response time is the
        // sum of the two, 0.06.
        f.Data(AixLayout(2), {{201, "hdisk1"}, {209, 512}, {210, 600}, {211, 4}, {212, 2},
                              {214, 1000000}, {215, 2000000}, {218, 600000}});
        f.Data(AixLayout(2), {{201, "vscsi0"}, {202, 600}});
        // The 2^32 in field 207 counts as an overflow. It clears the operation rate too, although
        // field 202 holds a plain 600, but the disk stays in the list.
        f.Data(AixLayout(2), {{201, "hdisk2"}, {202, 600}, {207, big}});
    });
    SecondInterval(Path(), [&](const ZkdDataContext &ctx) {
        std::vector<const ZkdCtxDsk *> disks;
        for (const ZkdCtxDsk *d = ctx.diskList; d; d = d->next) disks.push_back(d);
        ASSERT_EQ(disks.size(), 3u);   // vscsi0 dropped
        // New records go to the front of the list, so the disks come out in the reverse of the
        // order written: hdisk2, hdisk1, hdisk0.
        const ZkdCtxDsk &overflow = *disks[0], &counts = *disks[1], &rates = *disks[2];
        EXPECT_STREQ(overflow.diskName, "hdisk2");
        EXPECT_FLOAT_EQ(overflow.ioRate, 0);
        EXPECT_EQ(overflow.spaceTotal, 0);
        EXPECT_STREQ(rates.diskName, "hdisk0");
        EXPECT_FLOAT_EQ(rates.ioRate, 10);
        EXPECT_FLOAT_EQ(rates.readBytesRate, 100);
        EXPECT_FLOAT_EQ(rates.writeBytesRate, 20);
        EXPECT_FLOAT_EQ(rates.busyFraction, 0.5);
        EXPECT_EQ(rates.recordTime.seconds, At(10, 3));
        EXPECT_FLOAT_EQ(counts.ioRate, 10);
        EXPECT_FLOAT_EQ(counts.readBytesRate, 512 * 4 / 60.0f);
        EXPECT_FLOAT_EQ(counts.serviceTime, 0.05f);
        EXPECT_FLOAT_EQ(counts.waitTime, 0.01f);
        EXPECT_FLOAT_EQ(counts.responseTime, 0.06f);
        // The rate times the service time in milliseconds, over 1000: 10 * 0.05 / 1000 = 0.0005.
        EXPECT_FLOAT_EQ(counts.busyFraction, 10 * 0.05f / 1000);
    });
}

TEST_F(AixReaderTest, ProcessConfigurationAndNetwork) {
    Write(Path(), At(10, 0), 5, {}, [&](ZkdFileBuilder &f, int) {
        // "wait" is the AIX idle process. Its processor time is idle time, so both CPU values must
        // be 0 although fields 407 and 408 are set; ksh has the same 12 in field 407 and keeps it.
        f.Data(AixLayout(4), {{402, 77}, {404, 5}, {407, 12}, {408, 3}, {409, 120}, {414, 2048},
                              {418, 60}, {419, "root"}, {420, "wait"}});
        f.Data(AixLayout(4), {{402, 78}, {407, 12}, {409, -120}, {420, "ksh"}});
        f.Data(AixLayout(7), {{701, 60}, {723, 120}, {724, 180}, {741, 240}, {797, 300}});
    });
    SecondInterval(Path(), [&](const ZkdDataContext &ctx) {
        // The record written last heads the list, so ksh comes before wait.
        const ZkdCtxProc *ksh = ctx.processList;
        ASSERT_NE(ksh, nullptr);
        const ZkdCtxProc *wait = ksh->next;
        ASSERT_NE(wait, nullptr);
        EXPECT_STREQ(wait->command, "wait");
        EXPECT_FLOAT_EQ(wait->userCpuSeconds, 0);
        EXPECT_FLOAT_EQ(wait->systemCpuSeconds, 0);
        // Field 409 is a counter: 120 / 60 = 2. The -120 of ksh is raised to 0 below.
        EXPECT_FLOAT_EQ(wait->blockReadRate, 2);
        EXPECT_EQ(wait->residentSizeKB, 2048u);
        EXPECT_STREQ(wait->projectText, "5");
        EXPECT_FLOAT_EQ(wait->intervalSeconds, 60);
        EXPECT_FLOAT_EQ(ksh->userCpuSeconds, 12);
        EXPECT_FLOAT_EQ(ksh->blockReadRate, 0);   // never negative

        ASSERT_NE(ctx.config, nullptr);
        EXPECT_STREQ(ctx.config->hostName, "node.example.com");   // 511 wins over 505
        EXPECT_STREQ(ctx.config->collectorVersion, "P910");

        ASSERT_NE(ctx.net, nullptr);
        // The slot is not simply the field number less a constant: 701 and 723 go to 0 and 22, 724
        // and 741 to 24 and 41, and 797 to 98. Slot 23 is passed over and stays 0. The values are
        // the counters divided by 60 seconds.
        EXPECT_FLOAT_EQ(ctx.net->slots[0], 1);
        EXPECT_FLOAT_EQ(ctx.net->slots[22], 2);
        EXPECT_FLOAT_EQ(ctx.net->slots[23], 0);
        EXPECT_FLOAT_EQ(ctx.net->slots[24], 3);
        EXPECT_FLOAT_EQ(ctx.net->slots[41], 4);
        EXPECT_FLOAT_EQ(ctx.net->slots[98], 5);
    });
}

TEST_F(AixReaderTest, MetricAndVirtualMemoryFillOneRecord) {
    Write(Path(), At(10, 0), 5, {}, [&](ZkdFileBuilder &f, int) {
        // Types 3 and 12 both fill ctx.metric, so neither may wipe what the other stored. Field
        // 301 is a level and stays 5000, 304 is a counter and becomes 600 / 60 = 10, and 310 ends
        // up as the page size in the configuration.
        f.Data(AixLayout(3), {{301, 5000}, {304, 600}, {310, 4096}});
        f.Data(AixLayout(12), {{1, 2560}, {10, 120}, {23, 9}});
        // Type 19 has the layout of type 3 but goes to metricPeak; the 7000 must not replace the
        // 5000 in metric.
        f.DataAs(19, AixLayout(3), {{301, 7000}});
    });
    SecondInterval(Path(), [&](const ZkdDataContext &ctx) {
        ASSERT_NE(ctx.metric, nullptr);
        EXPECT_DOUBLE_EQ(ctx.metric->freeMemory, 5000);
        EXPECT_FLOAT_EQ(ctx.metric->pageInRate, 10);
        // 2560 pages of 4096 bytes are 10 MB. Of the other two fields, 10 is a counter, 120 / 60 =
        // 2, and 23 is kept as 9.
        EXPECT_DOUBLE_EQ(ctx.metric->vmmSizeMb1, 10);
        EXPECT_DOUBLE_EQ(ctx.metric->vmmRate10, 2);
        EXPECT_DOUBLE_EQ(ctx.metric->vmmCount23, 9);
        EXPECT_EQ(ctx.metric->recordTime.seconds, At(10, 3));
        ASSERT_NE(ctx.metricPeak, nullptr);
        EXPECT_DOUBLE_EQ(ctx.metricPeak->freeMemory, 7000);
        ASSERT_NE(ctx.config, nullptr);
        EXPECT_EQ(ctx.config->pageSize, 4096);
    });
}

TEST_F(AixReaderTest, InterfacesAdaptersAndPartitions) {
    const std::int64_t cap = std::int64_t{1} << 32;
    Write(Path(), At(10, 0), 5, {}, [&](ZkdFileBuilder &f, int) {
        // The two sides of the 32-bit limit: 2^32 counts as an overflow and gives 0, while 2^32 -
        // 1 is still turned into a rate.
        f.Data(AixLayout(15), {{1501, "en0"}, {1502, cap}, {1503, cap - 1}, {1504, 600}});
        f.Data(AixLayout(13), {{1, "fcs0"}, {2, 60}, {7, 120}});
        // The fields have different scales: 60000000000 over 60 seconds and a factor of 10^9 gives
        // 1, 250 becomes 2.5, 5000 becomes 5, and 600 becomes a rate of 10. Field 50 keeps its
        // sign, so -5 is not raised to 0. Field 3 is stored in two places.
        f.Data(AixLayout(14), {{1, "lpar1"}, {3, 4}, {12, 60000000000}, {15, 250}, {32, 5000}, {47, 600}, {50, -5}});
        // Type 31 shares the layout of type 14. Taken for an ordinary partition record, it would
        // add a second entry named "peak" to the list.
        f.DataAs(31, AixLayout(14), {{1, "peak"}, {3, 9}});
    });
    SecondInterval(Path(), [&](const ZkdDataContext &ctx) {
        ASSERT_NE(ctx.nicList, nullptr);
        EXPECT_FLOAT_EQ(ctx.nicList->inPacketRate, 0);
        EXPECT_FLOAT_EQ(ctx.nicList->inByteRate, static_cast<float>((cap - 1) / 60.0));
        EXPECT_FLOAT_EQ(ctx.nicList->inErrorRate, 10);
        ASSERT_NE(ctx.hbaList, nullptr);
        EXPECT_FLOAT_EQ(ctx.hbaList->hbaValue1, 1);
        EXPECT_FLOAT_EQ(ctx.hbaList->hbaValue6, 2);
        const ZkdCtxLPAR *l = ctx.lparList;
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(l->next, nullptr);   // the peak record is stored nowhere
        EXPECT_STREQ(l->lparName, "lpar1");
        EXPECT_EQ(l->lparField3, 4);
        EXPECT_EQ(l->lparField3Copy, 4);
        EXPECT_DOUBLE_EQ(l->lparField12, 1);
        EXPECT_FLOAT_EQ(l->lparField15, 2.5);
        EXPECT_FLOAT_EQ(l->lparField32, 5);
        EXPECT_FLOAT_EQ(l->lparRate47, 10);
        EXPECT_EQ(l->lparField50, -5);
    });
}

}  // namespace
