// The HP-UX reader: basic data, version texts and their table sets, its
// window rules, and what each HP-UX record puts into the context.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "test_support.h"
#include "zkd_fixture.h"
#include "zkd_reader.h"
#include "zkd_reader_fixture.h"

namespace {

using vtest::HpuxLayout;
using vtest::ZkdFileBuilder;

// The open, quietly.
int QuietOpen(ZkdDataContext *ctx) {
    // What the open prints is caught and dropped to keep the test output clear. For this reason a
    // test must not have a stdout capture of its own running when an interval read begins.
    testing::internal::CaptureStdout();
    const int r = zkdhpuxOpenDataContext(ctx);
    testing::internal::GetCapturedStdout();
    return r;
}

// QuietOpen stands in the place of the plain open, so the shared reading code opens files without
// printing. The other entries are the reader's own functions.
constexpr vtest::ZkdReaderApi kHpuxApi{zkdhpuxGetFileDataAll, QuietOpen, zkdhpuxReadDataContext,
                                       zkdhpuxCloseDataContext, zkdhpuxResetReader, "wqhh_node_"};

class HpuxReaderTest : public vtest::ZkdReaderTest<kHpuxApi> {
  protected:
    // A file of `count` dumps a minute apart; `dump` adds the records of dump
    // i after its interval record.
    static void Write(const std::string &path, std::time_t first, int count, vtest::UnixHeadOptions head = {},
                      const vtest::ZkdDumpBody &dump = {}, int step = 60) {
        vtest::HpuxDumps(path, first, count, head, dump, step);
    }

    // The basic read, quietly.
    int Basic(const std::string &path) {
        testing::internal::CaptureStdout();
        const int r = zkdhpuxGetFileDataAll(path.c_str(), 1, nullptr, nullptr);
        // The text is kept in a member rather than dropped, so that a test can compare it after
        // the call. Each basic read replaces it.
        stdout_ = testing::internal::GetCapturedStdout();
        return r;
    }

    // Reads the period and calls `each` after every interval; answers the
    // last result.
    int ReadPeriod(const std::string &path, std::time_t from, std::time_t to,
                   const std::function<void(const ZkdDataContext &)> &each) {
        // A failed basic read is reported here but does not stop the method. ReadIntervals takes
        // no path and depends on this call having named the file.
        EXPECT_EQ(Basic(path), 1);
        const vtest::ZkdPeriodRead got = ReadIntervals(from, to, 1000, each);
        EXPECT_EQ(got.closed, 1);
        return got.last;
    }

    // The records of the second interval read: those that follow the interval
    // record of 10:03 (the first interval of a file takes the dumps of 10:01
    // and 10:02).
    void SecondInterval(const std::string &path, const std::function<void(const ZkdDataContext &)> &check) {
        // Files for this helper need dumps up to 10:03 at least, which is why its callers write
        // five, from 10:00 to 10:04. Index 3 of the dump callback is the one checked.
        int seen = 0;
        ReadPeriod(path, At(9, 0), At(12, 0), [&](const ZkdDataContext &ctx) {
            if (++seen == 2) check(ctx);
        });
        // The check runs inside a callback, so a read that ends too early would otherwise pass
        // without comparing anything.
        EXPECT_GE(seen, 2);
    }

    std::string stdout_;
};

TEST_F(HpuxReaderTest, BasicDataOfAFile) {
    // The start has 30 seconds in it to show that the first time is kept to the second and not cut
    // to the minute.
    Write(Path(), At(10, 0, 30), 3, {.node = "hpnode", .interval = 60});
    char node[1025] = "x";
    std::time_t first = 0;
    testing::internal::CaptureStdout();
    ASSERT_EQ(zkdhpuxGetFileDataBasic(Path().c_str(), node, &first), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Reading data file:    " + Path() + "  \nReading data version: P730 \n");
    EXPECT_STREQ(node, "hpnode");
    EXPECT_EQ(first, At(10, 0, 30));
    const ZkdBasicData *b = zkdhpuxBasicData();
    EXPECT_EQ(b->interval, 60);
    EXPECT_EQ(b->peakInterval, 0);
    EXPECT_EQ(zkdhpuxGetFileDataBasic(nullptr, node, &first), 0);
}

TEST_F(HpuxReaderTest, VersionTextsChooseTheirTableSet) {
    struct Case {
        const char *version;
        const char *layout;   // the collector layout the version writes
        // These are the expected answers of the reader's two version queries: the 64-bit form, and
        // a version older than P720.
        int is64, before720;
    };
    const Case cases[] = {
        {"P730_64", "P730_64", 1, 0}, {"P730", "P730", 0, 0}, {"P720_64", "P720_64", 1, 0},
        {"P720", "P720", 0, 0},       {"P300_64", "P300_64", 1, 1}, {"P300", "P300", 0, 1},
        {"B.11.540", "P300", 0, 1},   {"V530", "V530", 0, 1},       {"V525", "V525", 0, 1},
        {"V520", "V520", 0, 1},       {"V510", "V510", 0, 1},
    };
    // The reader is not reset between the rows, so each version must replace the table set and
    // both flags left by the one before. The order of the rows therefore matters: 64-bit and plain
    // versions alternate at first.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.version);
        ZkdFileBuilder f(ZKD_BIG_ENDIAN);
        f.Version(c.version);
        for (int type : vtest::HpuxTypes(c.layout)) f.DescribeAs(type, HpuxLayout(type, c.layout));
        // Fields after the version text are decoded by the new table set.
        f.Data(HpuxLayout(5, c.layout), {{501, c.version}, {507, "hp"}, {508, 3600}, {514, 300}});
        // The interval record comes after the configuration, whose field 508 holds an offset of
        // 3600 seconds. The offset is added to the stored time, so 10:00 is reported as 11:00.
        f.Data(HpuxLayout(6, c.layout), {{601, static_cast<std::int64_t>(At(10, 0))}});
        f.Save(Path());
        EXPECT_EQ(Basic(Path()), 1);
        EXPECT_EQ(stdout_, "Reading data file:    " + Path() + "  \nReading data version: " + c.version + " \n");
        EXPECT_EQ(zkdhpuxIs64(), c.is64);
        EXPECT_EQ(zkdhpuxBefore720(), c.before720);
        const ZkdBasicData *b = zkdhpuxBasicData();
        EXPECT_STREQ(b->nodeName, "hp");
        EXPECT_EQ(b->gmtOffset, 3600);
        EXPECT_EQ(b->interval, 300);
        EXPECT_EQ(b->firstTime, At(11, 0));
    }
}

TEST_F(HpuxReaderTest, UnknownVersionEndsTheProgram) {
    // Each text differs from a known version by a single character: one in front, a lower-case
    // letter, and a trailing space. The comparison must be exact.
    for (const char *version : {"XP730", "p730", "P730 "}) {
        SCOPED_TRACE(version);
        Write(Path(), At(10, 0), 2, {.version = version});
        const std::string path = Path();
        // The exit happens in a child process of the test. The closing "$" in the pattern requires
        // that nothing follows the version text, which also makes the trailing space count.
        EXPECT_EXIT(zkdhpuxGetFileDataAll(path.c_str(), 1, nullptr, nullptr), testing::ExitedWithCode(1),
                    std::string("\nFatal, Unrecognized Data Collector Version ") + version + "$");
    }
}

TEST_F(HpuxReaderTest, FileWithoutVersionIsReported) {
    ZkdFileBuilder f(ZKD_BIG_ENDIAN);
    f.Describe(HpuxLayout(1)).Data(HpuxLayout(1), {{101, 5}});
    f.Save(Path());
    testing::internal::CaptureStderr();
    const int r = Basic(Path());
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(r, ZKD_ERR_VERSION);
    EXPECT_NE(err.find("Unsupported collector data version ??? in file " + Path()), std::string::npos) << err;
}

TEST_F(HpuxReaderTest, PeriodEndingAtAnIntervalEndReadsIt) {
    Write(Path(), At(10, 0), 10, {}, [](ZkdFileBuilder &f, int) { f.Data(HpuxLayout(1), {{101, 60}}); });
    std::vector<std::time_t> ends;
    const int last =
        ReadPeriod(Path(), At(10, 0), At(10, 4), [&](const ZkdDataContext &ctx) { ends.push_back(ctx.intervalEnd); });
    EXPECT_EQ(last, -1);
    // The first interval takes two dumps, so the ends begin at 10:02 and not 10:01. The last one
    // equals the end of the period and still counts, while the dumps from 10:05 on are left out.
    EXPECT_EQ(ends, (std::vector<std::time_t>{At(10, 2), At(10, 3), At(10, 4)}));
}

TEST_F(HpuxReaderTest, FileStartingAtThePeriodEndIsPassedOver) {
    Write(Path(), At(10, 0), 3);
    // The first dump lies exactly on the end of the period, so there is nothing to deliver and a
    // single call of the callback is a failure.
    EXPECT_EQ(ReadPeriod(Path(), At(9, 0), At(10, 0), [](const ZkdDataContext &) { ADD_FAILURE(); }), -1);
}

TEST_F(HpuxReaderTest, ConfiguredIntervalIsTheFallback) {
    ZkdFileBuilder f(ZKD_BIG_ENDIAN);
    vtest::HpuxHead(f, {.interval = 300});
    // The time 10:05 appears twice, which gives a spacing of 0. The configured 300 seconds must
    // then stand in; the other dumps are 300 seconds apart too, so one length is expected
    // throughout.
    for (std::time_t t : {At(10, 0), At(10, 5), At(10, 5), At(10, 10), At(10, 15)}) {
        f.Data(HpuxLayout(6), {{601, static_cast<std::int64_t>(t)}});
        f.Data(HpuxLayout(1), {{101, 60}});
    }
    f.Save(Path());
    std::vector<int> lengths;
    ReadPeriod(Path(), At(9, 0), At(11, 0), [&](const ZkdDataContext &) { lengths.push_back(zkdhpuxBasicData()->interval); });
    ASSERT_FALSE(lengths.empty());
    for (int l : lengths) EXPECT_EQ(l, 300);
}

TEST_F(HpuxReaderTest, FilesAreBigEndianByTheirName) {
    Write(Path(), At(10, 0), 2);
    EXPECT_EQ(Basic(Path()), 1);
    // The same path is written again in the other byte order. As the name alone decides how the
    // bytes are read, this file must fail where the first succeeded.
    ZkdFileBuilder f(ZKD_LITTLE_ENDIAN);
    vtest::HpuxHead(f);
    f.Data(HpuxLayout(6), {{601, static_cast<std::int64_t>(At(10, 0))}});
    f.Save(Path());
    testing::internal::CaptureStderr();
    const int r = Basic(Path());
    testing::internal::GetCapturedStderr();
    EXPECT_NE(r, 1);
}

TEST_F(HpuxReaderTest, TruncatedFileEndsWithAWarning) {
    Write(Path(), At(10, 0), 4, {}, [&](ZkdFileBuilder &f, int) {
        f.Data(HpuxLayout(2), {{201, "c0t0d0"}, {202, 600}});
    });
    const std::string bytes = vtest::ReadFile(Path());
    // Both cuts, 3 and 13 bytes from the end, must be treated as falling in the last record,
    // however much of it is left.
    for (std::size_t cut : {bytes.size() - 3, bytes.size() - 13}) {
        SCOPED_TRACE(cut);
        vtest::WriteFile(Path(), bytes.substr(0, cut));
        testing::internal::CaptureStderr();
        // Stderr may be captured around ReadPeriod because the helper itself captures just stdout.
        const int last = ReadPeriod(Path(), At(9, 0), At(12, 0), [](const ZkdDataContext &) {});
        const std::string err = testing::internal::GetCapturedStderr();
        // A torn tail: read up to the cut record.
        EXPECT_EQ(last, ZKD_END);
        EXPECT_NE(err.find("ends inside its last record"), std::string::npos) << err;
        EXPECT_EQ(err.find("is damaged"), std::string::npos) << err;
        // The next round puts a different cut under the same path, so the reader must let go of
        // this one first.
        zkdhpuxResetReader();
    }
}

// ---- Stores ------------------------------------------------------------------------

TEST_F(HpuxReaderTest, DiskTimesDerivedFromP720On) {
    struct Case {
        const char *version;
        // The times are in milliseconds; busy is a fraction of the interval and queue a mean
        // length.
        float busy, service, response, wait, queue;
    };
    // 202 = 600 transfers, 208 = 3000 busy hundredths, 206 = 36000000 total
    // time, a minute's interval.
    const Case cases[] = {
        {"P730", 0.5f, 50, 60, 10, 0.6f},
        {"P300", 0, 0, 0, 0, 0},
        {"P730_64", 0.5f, 50, 60, 10, 0.6f},   // after a P300 file: derived again
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.version);
        Write(Path(), At(10, 0), 5, {.version = c.version}, [&](ZkdFileBuilder &f, int) {
            f.Data(HpuxLayout(2, c.version), {{201, "c0t0d0"}, {202, 600}, {203, 100}, {206, 36000000}, {208, 3000}});
            // A total time below the busy time: the response is the service time.
            f.Data(HpuxLayout(2, c.version), {{201, "c0t1d0"}, {202, 600}, {206, 6000000}, {208, 3000}});
        });
        SecondInterval(Path(), [&](const ZkdDataContext &ctx) {
            // Records are put at the head of the list, so the disk written last comes first and
            // the one written first follows it.
            const ZkdCtxDsk *shortWait = ctx.diskList;
            ASSERT_NE(shortWait, nullptr);
            const ZkdCtxDsk *d = shortWait->next;
            ASSERT_NE(d, nullptr);
            EXPECT_STREQ(d->diskName, "c0t0d0");
            EXPECT_FLOAT_EQ(d->ioRate, 10);
            // Field 203 counts units of 64, so the 100 is multiplied before it is divided by the
            // 60 seconds.
            EXPECT_FLOAT_EQ(d->bytesRate, 100 * 64 / 60.0f);
            EXPECT_FLOAT_EQ(d->busyFraction, c.busy);
            EXPECT_FLOAT_EQ(d->serviceTime, c.service);
            EXPECT_FLOAT_EQ(d->responseTime, c.response);
            EXPECT_FLOAT_EQ(d->waitTime, c.wait);
            EXPECT_FLOAT_EQ(d->queueLength, c.queue);
            EXPECT_EQ(d->recordTime.seconds, At(10, 3));
            // Here the total time gives 6000000 / 600 = 10 ms, less than the 50 ms of service. The
            // response is raised to the service time, which keeps the wait from going negative.
            EXPECT_FLOAT_EQ(shortWait->responseTime, c.service);
            EXPECT_FLOAT_EQ(shortWait->waitTime, 0);
        });
    }
}

TEST_F(HpuxReaderTest, CpuAndMachineRecords) {
    Write(Path(), At(10, 0), 5, {}, [](ZkdFileBuilder &f, int) {
        f.Data(HpuxLayout(1), {{101, 600}, {104, 120}, {105, 60}, {106, 300}, {113, 7}, {114, 250}});
        // Field 812 is the tick rate: 3000 ticks / 60 seconds / 100 = 0.5, and 600 ticks give 0.1
        // in the same way.
        f.Data(HpuxLayout(8), {{801, 1}, {803, 3000}, {805, 600}, {812, 100}});
        // Without a tick rate the time can't be converted, and 0 is expected instead of a division
        // by 0.
        f.Data(HpuxLayout(8), {{801, 2}, {803, 3000}});   // no tick rate
        // The content is that of a type 8 record under the peak number 23. It goes to the peak
        // list, where the 3000 is expected unchanged: neither the interval nor the tick rate is
        // applied.
        f.DataAs(23, HpuxLayout(8), {{801, 1}, {803, 3000}, {812, 100}});
    });
    SecondInterval(Path(), [&](const ZkdDataContext &ctx) {
        const ZkdCtxCpu *c = ctx.cpuList;
        ASSERT_NE(c, nullptr);
        EXPECT_DOUBLE_EQ(c->userTime, 10);
        EXPECT_DOUBLE_EQ(c->waitTime, 2);
        EXPECT_DOUBLE_EQ(c->niceTime, 0);   // not measured by P730 collectors
        EXPECT_FLOAT_EQ(c->readCallRate, 5);
        EXPECT_FLOAT_EQ(c->runQueueRate, 0);   // whole processes: 7 / 60
        EXPECT_FLOAT_EQ(c->loadAverage1, 2.5);
        // The later record comes first in the list, so CPU 2 is the head and CPU 1 its successor.
        const ZkdCtxMac *noTicks = ctx.machineList;
        ASSERT_NE(noTicks, nullptr);
        const ZkdCtxMac *m = noTicks->next;
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->cpuId, 1);
        EXPECT_DOUBLE_EQ(m->userTime, 0.5);
        EXPECT_DOUBLE_EQ(m->systemTime, 0.1);
        EXPECT_EQ(m->recordTime.seconds, At(10, 3));
        EXPECT_EQ(noTicks->cpuId, 2);
        EXPECT_DOUBLE_EQ(noTicks->userTime, 0);
        ASSERT_NE(ctx.machinePeakList, nullptr);
        EXPECT_DOUBLE_EQ(ctx.machinePeakList->userTime, 3000);
    });
}

TEST_F(HpuxReaderTest, NiceTimeOfTheOlderCollectorsTakesItsScale) {
    ZkdFileBuilder f(ZKD_BIG_ENDIAN);
    vtest::HpuxHead(f, {.version = "V530"});
    std::vector<int> ids, scales;
    for (const auto &field : HpuxLayout(1, "V530").fields) {
        ids.push_back(field.id);
        // The scales run parallel to the field numbers, one entry for each field in the same
        // order. Field 105 gets 4 and the rest 0, which must leave their values unscaled.
        scales.push_back(field.id == 105 ? 4 : 0);
    }
    // The new header and its scales have to stand before the data records they apply to.
    f.Header(100, ids).Scale(10, scales);
    for (int i = 0; i < 5; ++i) {
        f.Data(HpuxLayout(6, "V530"), {{601, static_cast<std::int64_t>(At(10, i))}});
        // Field 105 gives 480 / 60 / 4 = 2 and field 104 gives 120 / 60 = 2, so a scale applied to
        // the wrong field would upset both results.
        f.Data(HpuxLayout(1, "V530"), {{104, 120}, {105, 480}});
    }
    f.Save(Path());
    SecondInterval(Path(), [&](const ZkdDataContext &ctx) {
        ASSERT_NE(ctx.cpuList, nullptr);
        EXPECT_DOUBLE_EQ(ctx.cpuList->niceTime, 2);
        EXPECT_DOUBLE_EQ(ctx.cpuList->waitTime, 2);
    });
}

TEST_F(HpuxReaderTest, MetricProcessAndConfiguration) {
    Write(Path(), At(10, 0), 5, {}, [](ZkdFileBuilder &f, int i) {
        // Dump 3 is the one of 10:03, which SecondInterval checks. Its order matters: process 9,
        // then the metric record with the page size in field 305, then process 7.
        if (i == 3) {   // the processes of this dump come before any page size
            f.Data(HpuxLayout(4), {{402, 9}, {408, 100}});
            f.Data(HpuxLayout(3), {{301, 5000}, {303, 70}, {305, 4096}, {306, 600}, {322, 8}});
        }
        // The negative count in field 406 must come out as 0 seconds, and the number 3 in field
        // 404 as the text "3".
        f.Data(HpuxLayout(4), {{402, 7}, {404, 3}, {406, -5}, {408, 100}, {409, 120}, {412, 16}, {416, 20},
                               {417, "sh"}, {418, "root"}});
    });
    SecondInterval(Path(), [&](const ZkdDataContext &ctx) {
        ASSERT_NE(ctx.metric, nullptr);
        EXPECT_DOUBLE_EQ(ctx.metric->freeMemory, 5000);
        EXPECT_DOUBLE_EQ(ctx.metric->hpuxMetric303, 70);
        EXPECT_FLOAT_EQ(ctx.metric->pageInRate, 10);
        EXPECT_FLOAT_EQ(ctx.metric->rawReads, 8);
        ASSERT_NE(ctx.config, nullptr);
        EXPECT_EQ(ctx.config->pageSize, 4096);
        EXPECT_FLOAT_EQ(ctx.config->intervalLength, 60);
        // The offset is the time of the first dump less one interval of 60 seconds.
        EXPECT_EQ(ctx.config->timeOffset, At(10, 0) - 60);
        EXPECT_STREQ(ctx.config->ipAddress, "192.0.2.9");
        const ZkdCtxProc *after = ctx.processList;
        ASSERT_NE(after, nullptr);
        ASSERT_NE(after->next, nullptr);
        const ZkdCtxProc *before = after->next;
        // The list is newest first, so process 7, written after the page size, is its head. Its
        // 100 pages make 100 x 4096 / 1024 = 400 KB.
        EXPECT_EQ(after->pid, 7);
        EXPECT_EQ(after->residentSizeKB, 400u);   // 100 pages of 4096 bytes
        EXPECT_EQ(before->pid, 9);
        EXPECT_EQ(before->residentSizeKB, 0u);    // 100 >> 10
        EXPECT_FLOAT_EQ(after->userCpuSeconds, 0);
        EXPECT_FLOAT_EQ(after->minorFaultRate, 2);
        EXPECT_EQ(after->textResidentSize, 16u);
        EXPECT_EQ(after->priority, 20);
        EXPECT_STREQ(after->projectText, "3");
        EXPECT_STREQ(after->command, "sh");
        EXPECT_STREQ(after->userName, "root");
    });
}

TEST_F(HpuxReaderTest, BothNetworkForms) {
    Write(Path(), At(10, 0), 5, {}, [](ZkdFileBuilder &f, int i) {
        // Odd dumps carry record type 7 and even ones type 11. Both fill the same network member,
        // so the reader must also note which form it holds.
        if (i % 2)
            f.Data(HpuxLayout(7), {{701, 60}, {752, 120}, {753, 999}, {754, 999}, {755, 180}, {764, 240}});
        else
            f.Data(HpuxLayout(11), {{1001, 60}, {1002, 77}, {1045, 120}, {1048, 180}, {1084, 240}, {1100, 300}});
        f.DataAs(24, HpuxLayout(9), {{901, "/"}, {904, 1000}});
        f.Data(HpuxLayout(15), {{1501, "lan0"}, {1504, 600}});
    });
    int seen = 0;
    ReadPeriod(Path(), At(9, 0), At(12, 0), [&](const ZkdDataContext &ctx) {
        ++seen;
        ASSERT_NE(ctx.net, nullptr);
        const ZkdCtxNet &n = *ctx.net;
        if (ZkdNet1020Form(&n) == 1) {   // the dump of 10:03
            EXPECT_FLOAT_EQ(n.slots[0], 1);
            EXPECT_FLOAT_EQ(n.slots[51], 2);
            // Fields 753 and 754 are written as 999, yet their slots must stay 0: this form does
            // not take them over.
            EXPECT_FLOAT_EQ(n.slots[52], 0);
            EXPECT_FLOAT_EQ(n.slots[53], 0);
            EXPECT_FLOAT_EQ(n.slots[54], 3);
            EXPECT_FLOAT_EQ(n.slots[63], 4);
        } else {
            EXPECT_EQ(ZkdNet1020Form(&n), 0);
            // In this form the slot does not follow from the field number by a fixed distance.
            // Field 1084 goes to slot 172, for example, but field 1100 to slot 171, so a change
            // must go by the mapping of each field.
            EXPECT_FLOAT_EQ(n.slots[67], 1);
            EXPECT_FLOAT_EQ(n.slots[68], 77);   // stored as it stands
            EXPECT_FLOAT_EQ(n.slots[115], 2);
            EXPECT_FLOAT_EQ(n.slots[116], 3);
            EXPECT_FLOAT_EQ(n.slots[172], 4);
            EXPECT_FLOAT_EQ(n.slots[171], 5);
        }
        // The file system record was written under the peak number 24, so the ordinary list must
        // stay empty.
        EXPECT_EQ(ctx.fileSysList, nullptr);
        ASSERT_NE(ctx.fileSysPeakList, nullptr);
        EXPECT_EQ(ctx.fileSysPeakList->totalBlocks, 1000);
        EXPECT_STREQ(ctx.fileSysPeakList->mountPoint, "/");
        ASSERT_NE(ctx.nicList, nullptr);
        EXPECT_FLOAT_EQ(ctx.nicList->inErrorRate, 10);
    });
    EXPECT_GE(seen, 2);
}

TEST_F(HpuxReaderTest, NetworkInterfaceRateIsDividedByItsScaleOnce) {
    ZkdFileBuilder f(ZKD_BIG_ENDIAN);
    vtest::HpuxHead(f);
    // Type 15 is described a second time after the head, now with a scale of 10, and the data that
    // follow are read by this later description.
    f.DescribeAs(15, HpuxLayout(15), 10);
    for (int i = 0; i < 5; ++i) {
        f.Data(HpuxLayout(6), {{601, static_cast<std::int64_t>(At(10, i))}});
        f.Data(HpuxLayout(15), {{1501, "lan0"}, {1504, 600}});
    }
    f.Save(Path());
    SecondInterval(Path(), [&](const ZkdDataContext &ctx) {
        ASSERT_NE(ctx.nicList, nullptr);
        // The result is 600 / 60 / 10 = 1. Leaving out the scale would give 10, and applying it
        // twice 0.1.
        EXPECT_FLOAT_EQ(ctx.nicList->inErrorRate, 1);
    });
}

}  // namespace
