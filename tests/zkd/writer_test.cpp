// The record writer: framing, encodings, byte order, and what it does when a
// record cannot be written.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <string>

#include "test_support.h"
#include "zkd_samples.h"
#include "zkd_writer.h"

namespace {

// The writer's byte order is global state. The fixture sets it to little endian and puts the
// previous value back, so a test may change it without affecting others.
class WriterTest : public ::testing::Test {
  protected:
    void SetUp() override { old_ = ZkdSetWriteByteOrder(ZKD_LITTLE_ENDIAN); }
    void TearDown() override { ZkdSetWriteByteOrder(old_); }

    // Runs `write` on a fresh file and answers the file's bytes.
    template <typename F>
    std::string Written(F write) {
        // The file's name does not decide the byte order here. The writer uses the order last set,
        // which is why a big-endian test can write to this same name.
        const std::string path = dir_.file("wqhsx_node_2012Feb22.zkd-1");
        FILE *f = std::fopen(path.c_str(), "wb");
        // This must be EXPECT, because ASSERT cannot be used in a function that returns a value.
        EXPECT_NE(f, nullptr);
        write(f);
        // Closing flushes the stream, so the bytes have to be read back after it.
        std::fclose(f);
        return vtest::ReadFile(path);
    }

    vtest::TempDir dir_;
    ZkdByteOrder old_{};
};

// Decodes little endian on any host. There is no bounds check, so the caller must know that four
// bytes exist at the offset.
std::uint32_t le32(const std::string &b, std::size_t at) { return ZkdLoad32(reinterpret_cast<const unsigned char *>(b.data() + at), ZKD_LITTLE_ENDIAN); }
std::uint64_t le64(const std::string &b, std::size_t at) { return ZkdLoad64(reinterpret_cast<const unsigned char *>(b.data() + at), ZKD_LITTLE_ENDIAN); }

TEST_F(WriterTest, VersionRecordIsThirteenBytesWithLittleEndianLength) {
    VersionSample_UNIX v{};
    std::strcpy(v.version, "P730");
    const std::string b = Written([&](FILE *f) { EXPECT_EQ(WriteDataRecord(99, &v, VersionClass_UNIX, 0, f, 0), 1); });
    // The size is a 4-byte length, a 4-byte record type, one length byte for the text and its 4
    // characters. The stated length counts the whole record, itself included.
    ASSERT_EQ(b.size(), 13u);
    // The explicit count of 4 is needed, since a string built from the literal alone would end at
    // the first zero byte.
    EXPECT_EQ(std::string(b.data(), 4), std::string("\x0d\x00\x00\x00", 4));
    EXPECT_EQ(le32(b, 4), 99u);
    EXPECT_EQ(b[8], 4);
    EXPECT_EQ(b.substr(9), "P730");
}

TEST_F(WriterTest, HeaderAndScaleRecordsCarryTheRowsInTableOrder) {
    const std::string b = Written([](FILE *f) {
        EXPECT_EQ(WriteHeaderRecord(100, CPUClass_SUN, 0, f), 1);
        EXPECT_EQ(WriteScaleRecord(10, CPUClass_SUN, 0, f), 1);
        // This entry point takes the file first and the record type before the table, unlike the
        // two calls above.
        EXPECT_EQ(write_header_entry(f, 0, 400, ProcessClass_SUN), 1);
    });
    ASSERT_EQ(le32(b, 0), 64u);   // 8 + 14 x 4
    EXPECT_EQ(le32(b, 4), 100u);
    for (int i = 0; i < 14; ++i) EXPECT_EQ(le32(b, 8 + 4 * i), 101u + i);
    EXPECT_EQ(le32(b, 64), 64u);
    EXPECT_EQ(le32(b, 68), 10u);
    // Scale records have the same shape as header records, with each row's scale in place of its
    // id.
    for (int i = 0; i < 14; ++i) EXPECT_EQ(le32(b, 72 + 4 * i), 1u);
    // The process table is not in id order.
    EXPECT_EQ(le32(b, 128 + 4), 400u);
    EXPECT_EQ(le32(b, 128 + 8), 421u);
    EXPECT_EQ(le32(b, 128 + 12), 415u);
    // The process record starts at 128, after two records of 64 bytes, and has 23 rows of 4 bytes
    // behind its 8-byte head.
    EXPECT_EQ(le32(b, 128), 8u + 23 * 4);
}

TEST_F(WriterTest, MachineRecordWithEmptyTextsIs94Bytes) {
    MachineSample_SUN m{};
    m.cpuId = 3;
    m.user = 1234567890123LL;
    m.clockMhz = 1200;
    const std::string b = Written([&](FILE *f) { EXPECT_EQ(WriteDataRecord(6, &m, MachineClass_SUN, 0, f, 0), 1); });
    // The parts add up to 8 for the head, 8 for two int32 values, 2 for the length bytes of the
    // empty texts, 9 * 8 = 72 for the int64 rows and 4 for the last int32.
    ASSERT_EQ(b.size(), 94u);
    EXPECT_EQ(le32(b, 8), 3u);          // 601
    EXPECT_EQ(b[16], 0);                // 603 empty
    EXPECT_EQ(b[17], 0);                // 604 empty
    EXPECT_EQ(le64(b, 18), 1234567890123ULL);   // 605 comes first of the int64 rows
    EXPECT_EQ(le32(b, 90), 1200u);      // 614
}

TEST_F(WriterTest, SolarisTablesPointIntoTheCollectorSamples) {
    // Every row of the metric and network tables lands on its own field.
    MetricSample_SUN met{};
    met.swapIn = 339;
    met.swapOut = 340;
    // A counter's index is its id minus 303. Ids 339 and 340 have fields of their own in the
    // sample, yet in the file they follow the same spacing.
    met.counters[327 - 303] = 327;
    NetSample_SUN net{};
    // Each word holds its own field id, so a row pointing at the wrong place shows the id it
    // really read.
    for (int id = 801; id <= 920; ++id) net.words[ZkdNetSunWord(id)] = id;
    const std::string b = Written([&](FILE *f) {
        EXPECT_EQ(WriteDataRecord(3, &met, MetricClass_SUN, 0, f, 0), 1);
        EXPECT_EQ(WriteDataRecord(8, &net, NetClass_SUN, 0, f, 0), 1);
    });
    ASSERT_EQ(le32(b, 0), 8u + 2 * 4 + 39 * 8);
    EXPECT_EQ(le64(b, 16 + (327 - 303) * 8), 327u);
    EXPECT_EQ(le64(b, 16 + (339 - 303) * 8), 339u);
    EXPECT_EQ(le64(b, 16 + (340 - 303) * 8), 340u);
    // The second record begins where the first one's stated length ends, at 8 + 8 + 312 = 328.
    const std::size_t n = le32(b, 0);
    ASSERT_EQ(le32(b, n), 8u + 120 * 4);
    for (int i = 0; i < 120; ++i) EXPECT_EQ(le32(b, n + 8 + 4 * i), 801u + i);
}

TEST_F(WriterTest, RealsAreScaledAndTruncated) {
    // A row gives id, scale, byte offset, type code and width. The empty row ends the table,
    // because its field id is 0.
    ClassFieldDef table[] = {{1, 100, 0, ZKD_TYPE_REAL, 1}, {2, 1, 8, ZKD_TYPE_REAL, 1}, {3, 1, 16, ZKD_TYPE_REAL, 1}, {}};
    double sample[3] = {12.7, -0.9, 1e300};
    const std::string b = Written([&](FILE *f) { EXPECT_EQ(WriteDataRecord(1, sample, table, 0, f, 0), 1); });
    ASSERT_EQ(b.size(), 32u);
    // 12.7 with a scale of 100 is stored as 1270. Truncation goes toward zero, so -0.9 gives 0 and
    // not -1. 1e300 is clamped to the largest value, since converting it directly would be
    // undefined in C++.
    EXPECT_EQ(static_cast<std::int64_t>(le64(b, 8)), 1270);
    EXPECT_EQ(static_cast<std::int64_t>(le64(b, 16)), 0);
    EXPECT_EQ(static_cast<std::int64_t>(le64(b, 24)), INT64_MAX);
}

TEST_F(WriterTest, TextsAreClampedTo255AndToTheirWidth) {
    // A 300-character buffer whose text has no terminator within the field.
    ClassFieldDef table[] = {{1, 1, 0, ZKD_TYPE_TEXT, 300}, {2, 1, 300, ZKD_TYPE_TEXT, 4}, {}};
    char sample[310];
    // No zero byte is left anywhere in the buffer, so only the field widths can stop the writer
    // from reading on.
    std::memset(sample, 'a', sizeof sample);
    const std::string b = Written([&](FILE *f) { EXPECT_EQ(WriteDataRecord(1, sample, table, 0, f, 0), 1); });
    // Each text has one length byte in front, which is why 255 characters are the most it can
    // state. The second text therefore starts at 8 + 256 = 264.
    ASSERT_EQ(b.size(), 8u + 1 + 255 + 1 + 4);
    EXPECT_EQ(static_cast<unsigned char>(b[8]), 255);   // not 300 modulo 256
    EXPECT_EQ(static_cast<unsigned char>(b[8 + 256]), 4);
}

TEST_F(WriterTest, BigEndianOrderFollowsThePrefix) {
    // Only the path's text matters, and no such file is needed. The fixture's TearDown undoes the
    // change.
    ZkdSetWriteByteOrderForPath("/data/wqhs_node_2012Feb22.zkd-1");
    IntervalSample_SUN iv{0x01020304};
    const std::string b = Written([&](FILE *f) { EXPECT_EQ(WriteDataRecord(7, &iv, IntervalClass_SUN, 0, f, 0), 1); });
    // Length, record type and value all turn around together, so a reader needs just one order for
    // the whole file.
    EXPECT_EQ(b, std::string("\0\0\0\x0c\0\0\0\x07\x01\x02\x03\x04", 12));
}

TEST_F(WriterTest, UnknownTypeCodeContributesNothing) {
    // The second row is valid, which shows that an unknown type skips its own row and not the rest
    // of the record.
    ClassFieldDef table[] = {{1, 1, 0, 9, 1}, {2, 1, 0, ZKD_TYPE_INT32, 1}, {}};
    std::int32_t sample = 5;
    testing::internal::CaptureStdout();
    const std::string b = Written([&](FILE *f) { EXPECT_EQ(WriteDataRecord(1, &sample, table, 0, f, 0), 1); });
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "WriteDataBinRecord: unknown type 9\n");
    // The head and the one int32 make 8 + 4 = 12 bytes, and the stated length must fit that.
    EXPECT_EQ(b.size(), 12u);
}

TEST_F(WriterTest, RecordLargerThanTheBufferIsRefused) {
    char sample[256 * 5] = {};
    std::memset(sample, 'x', sizeof sample - 1);
    ClassFieldDef table[6];
    // Each text takes 255 characters and a length byte, so the record would need 8 + 5 * 256 =
    // 1288 bytes, above the limit of 1024.
    for (int i = 0; i < 5; ++i) table[i] = {i + 1, 1, 256 * i, ZKD_TYPE_TEXT, 256};
    table[5] = {};
    const std::string b = Written([&](FILE *f) {
        EXPECT_EQ(WriteDataRecord(1, sample, table, 0, f, 0), 0);
        EXPECT_NE(std::string(ZkdWriterLastError()).find("larger than 1024"), std::string::npos);
        // A refused record must leave nothing behind, neither in the file nor in the writer, so
        // the next call works normally.
        EXPECT_EQ(WriteDataRecord(7, sample, IntervalClass_SUN, 0, f, 0), 1);
    });
    EXPECT_EQ(b.size(), 12u);   // only the second record
}

TEST_F(WriterTest, FailedWriteLeavesTheFileAtTheRecordStart) {
    // In a child: limit the file size so the second record is cut short, then
    // write a third, smaller record after lifting the limit.
    const std::string path = dir_.file("wqhsx_node_2012Feb22.zkd-1");
    // The file size limit holds for a whole process. Setting it in a child keeps the test program
    // itself unaffected.
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // Going over the limit raises SIGXFSZ, which ends a process by default. With the signal
        // ignored, the write fails with an error that the writer can report.
        std::signal(SIGXFSZ, SIG_IGN);
        FILE *f = std::fopen(path.c_str(), "wb");
        IntervalSample_SUN iv{77};
        ProcessSample_SUN p{};
        std::memset(p.command, 'c', 255);
        int ok = WriteDataRecord(7, &iv, IntervalClass_SUN, 0, f, 0) == 1;
        rlimit lim{};
        getrlimit(RLIMIT_FSIZE, &lim);
        rlimit small = lim;
        // The first record takes 12 of the 100 bytes, and the 255-character command alone exceeds
        // the 88 left. Only the soft limit is lowered, so it can be raised again later.
        small.rlim_cur = 100;
        setrlimit(RLIMIT_FSIZE, &small);
        ok = ok && WriteDataRecord(4, &p, ProcessClass_SUN, 0, f, 0) == 0;
        ok = ok && std::strstr(ZkdWriterLastError(), "WriteHeader: fwrite failed:") != nullptr;
        setrlimit(RLIMIT_FSIZE, &lim);
        // This record must land at offset 12, directly behind the first, which requires the
        // partial bytes of the failed one to be gone.
        ok = ok && WriteDataRecord(7, &iv, IntervalClass_SUN, 0, f, 0) == 1;
        std::fclose(f);
        // Failed GoogleTest checks in the child would not reach the parent, so the result travels
        // as the exit code. _exit skips the exit handlers and buffers inherited from the parent.
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    const std::string b = vtest::ReadFile(path);
    ASSERT_EQ(b.size(), 24u);   // two interval records, nothing of the process record
    EXPECT_EQ(le32(b, 12), 12u);
    EXPECT_EQ(le32(b, 20), 77u);
}

TEST_F(WriterTest, WriteToAFullDeviceAnswersZero) {
    // On Linux, writes to this device fail for lack of space. Twelve bytes would fit into the
    // stream's buffer, so a result of 0 also requires that the data leave the buffer within the
    // call.
    FILE *f = std::fopen("/dev/full", "wb");
    if (!f) GTEST_SKIP() << "no /dev/full";
    IntervalSample_SUN iv{1};
    EXPECT_EQ(WriteDataRecord(7, &iv, IntervalClass_SUN, 0, f, 0), 0);
    EXPECT_EQ(WriteScaleRecord(70, IntervalClass_SUN, 0, f), 0);
    EXPECT_NE(std::string(ZkdWriterLastError()).find("WriteScaleRecord: fwrite failed:"), std::string::npos);
    std::fclose(f);
}

TEST(ZkdFormat, ByteOrderBelongsToThePrefixOfTheBaseName) {
    // The prefixes wqhs, wqhh and wqha mean big endian in either case of letters. Others, and
    // names without a known prefix, mean little endian. The last rows put a prefix in a directory
    // name, where it must not count.
    struct Case {
        const char *path;
        ZkdByteOrder order;
    } cases[] = {
        {"wqhs_node_2012Feb22.zkd-1", ZKD_BIG_ENDIAN},       {"WQHS_node_2012Feb22.zkd-1", ZKD_BIG_ENDIAN},
        {"/d/wqhsx_node_2012Feb22.zkd-1", ZKD_LITTLE_ENDIAN}, {"/d/WQHSX_n.zkd-1", ZKD_LITTLE_ENDIAN},
        {"wqhh_n.zkd-1", ZKD_BIG_ENDIAN},                     {"wqha_n.zkd-1", ZKD_BIG_ENDIAN},
        {"wqhl_n.zkd-1", ZKD_LITTLE_ENDIAN},                  {"wqhv_n.zkd-1", ZKD_LITTLE_ENDIAN},
        {"tru_n.zkd-1", ZKD_LITTLE_ENDIAN},                   {"/wqhs_dir/wqhsx_n.zkd-1", ZKD_LITTLE_ENDIAN},
        {"/wqhsx_dir/n.zkd-1", ZKD_LITTLE_ENDIAN},            {"/x/wqhs_dir/node.zkd-1", ZKD_LITTLE_ENDIAN},
    };
    for (const Case &c : cases) EXPECT_EQ(ZkdByteOrderOfPath(c.path), c.order) << c.path;
    EXPECT_EQ(test_byte_order(), ZkdHostByteOrder() == ZKD_BIG_ENDIAN ? 1 : 0);
}

TEST(ZkdFormat, TablesOfTheConverterLayTheirSamplesOut) {
    EXPECT_EQ(ZkdFieldCount(ConfigClass_HPUX), 15);
    EXPECT_EQ(ZkdFieldCount(NetClass_HPUX11), 100);
    EXPECT_EQ(ZkdFieldCount(NetClass_AIX), 97);
    EXPECT_EQ(ZkdFieldCount(ProcessClass_AIX), 18);
    EXPECT_EQ(ZkdFieldCount(MetricClass_HPUX), 28);
    // Fields of a converter sample do not overlap and sit at their alignment.
    for (const ClassFieldDef *t : {ConfigClass_HPUX, MetricClass_HPUX, ProcessClass_HPUX, ConfigClass_AIX, ProcessClass_AIX}) {
        std::size_t end = 0;
        for (const ClassFieldDef *r = t; r->fieldId; ++r) {
            // Rows must come in ascending order of place, each starting at or after the end of the
            // one before.
            EXPECT_GE(static_cast<std::size_t>(r->place), end) << r->fieldId;
            if (r->typeCode != ZKD_TYPE_TEXT) {
                // Numeric fields are held to a multiple of 4 only, the 8-byte ones included. Texts
                // may start anywhere.
                EXPECT_EQ(r->place % 4, 0) << r->fieldId;
            }
            end = static_cast<std::size_t>(r->place) + (r->typeCode == ZKD_TYPE_TEXT ? r->width : r->typeCode == ZKD_TYPE_INT32 ? 4 : 8);
        }
        // The sample ends with its last field, without padding, so the size can be used directly
        // for the buffer below.
        EXPECT_EQ(ZkdSampleSize(t), end);
    }
    std::vector<unsigned char> sample(ZkdSampleSize(ConfigClass_HPUX));
    EXPECT_EQ(ZkdSamplePutText(sample.data(), ConfigClass_HPUX, 505, "a-rather-long-platform-text"), 1);
    EXPECT_EQ(ZkdSamplePutInt(sample.data(), ConfigClass_HPUX, 503, 4096), 1);
    // A put by field id answers 0 when the type does not match or the id is not in the table.
    EXPECT_EQ(ZkdSamplePutInt(sample.data(), ConfigClass_HPUX, 505, 1), 0);   // a text field
    EXPECT_EQ(ZkdSamplePutInt(sample.data(), ConfigClass_HPUX, 999, 1), 0);
}

}  // namespace
