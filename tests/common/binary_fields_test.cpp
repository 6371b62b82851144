/*
 * Tests the decoding of binary record fields and the buffered reading of record files. The field
 * tests build byte strings by hand, describe a field with Field and let the library decode it into
 * the callback Store, which notes what it saw in the global seen for the test to compare. Another
 * test follows a descriptor's value through allocation, filling, copying and freeing. The
 * BinaryFile tests read a 200-byte file through the library's read buffer, whose state outlives a
 * single call and is therefore reset around each test.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "lib_binread.h"
#include "lib_memory.h"
#include "test_support.h"

namespace {

// unique_ptr does not call its deleter for a null pointer, so a failed fopen does not reach
// fclose.
struct FileCloser {
    void operator()(FILE *file) const { std::fclose(file); }
};
using File = std::unique_ptr<FILE, FileCloser>;

// Takes ints so that values such as 0xff can be listed without a narrowing error. Zero bytes are
// kept, since the string is built by length and not from a C string.
std::string Bytes(std::initializer_list<int> values) {
    std::string bytes;
    for (int v : values) bytes += static_cast<char>(v);
    return bytes;
}

// Reads the bytes in the host's own order, which gives the expected value for fields marked as
// native on little-endian and big-endian machines alike. The string must hold at least sizeof(T)
// bytes.
template <typename T>
T Native(const std::string &bytes) {
    T value;
    std::memcpy(&value, bytes.data(), sizeof(T));
    return value;
}

// What the store callback saw.
struct Seen {
    // Counts calls across one case; the tests assign a fresh Seen before a case, because Store
    // adds to the count and does not clear the text.
    int calls = 0;
    int first = 0, second = 0, length = 0;
    std::string text;
    std::vector<std::int64_t> numbers;
} seen;

// Copies what it is shown, because the value is gone from the descriptor once the library call
// returns. Length is in bytes, so the number of elements is length divided by element size: 12
// bytes of size 4 give three numbers. Text is read up to its terminating zero. The answer 1000 is
// far above the record sizes used, so a sum such as 1016 shows both the bytes consumed and that
// the callback's answer was added.
int Store(LibBinFileData *field, int first, int second) {
    ++seen.calls;
    seen.first = first;
    seen.second = second;
    seen.length = field->length;
    seen.numbers.clear();
    if (field->elementSize == 1 && field->value) seen.text = static_cast<const char *>(field->value);
    if (field->elementSize == 4)
        for (int i = 0; i < field->length / 4; ++i) seen.numbers.push_back(static_cast<std::int32_t *>(field->value)[i]);
    if (field->elementSize == 8)
        for (int i = 0; i < field->length / 8; ++i) seen.numbers.push_back(static_cast<std::int64_t *>(field->value)[i]);
    return 1000;
}

LibBinFileData Field(int native, int size, int length) {
    // Empty braces zero the descriptor, so it starts without a value.
    LibBinFileData field{};
    field.nativeOrder = native;
    field.elementSize = size;
    field.length = length;
    return field;
}

TEST(BinaryFields, IntegersBigEndianOrAsStored) {
    // Big-endian 0, 0, 1, 2 is 1 * 256 + 2 = 258. The functions answer the bytes consumed and
    // deliver the number through the last argument.
    const std::string be258 = Bytes({0, 0, 1, 2});
    std::int32_t i = 0;
    EXPECT_EQ(LibBinFileBytesToInt(0, be258.data(), &i), 4);
    EXPECT_EQ(i, 258);
    EXPECT_EQ(LibBinFileBytesToInt(1, be258.data(), &i), 4);
    EXPECT_EQ(i, Native<std::int32_t>(be258));
    const std::string minus2 = Bytes({0xff, 0xff, 0xff, 0xfe});
    EXPECT_EQ(LibBinFileBytesToInt(0, minus2.data(), &i), 4);
    EXPECT_EQ(i, -2);

    const std::string be_long = Bytes({0, 0, 0, 1, 0, 0, 1, 2});
    std::int64_t l = 0;
    EXPECT_EQ(LibBinFileBytesToLong(0, be_long.data(), &l), 8);
    // The 1 in the fourth of eight bytes stands for 2 to the power 32; the last two bytes add 258.
    EXPECT_EQ(l, (std::int64_t{1} << 32) + 258);
    EXPECT_EQ(LibBinFileBytesToLong(1, be_long.data(), &l), 8);
    EXPECT_EQ(l, Native<std::int64_t>(be_long));
    EXPECT_EQ(LibBinFileBytesToLong(0, Bytes({0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff}).data(), &l), 8);
    EXPECT_EQ(l, -1);

    // A null source consumes nothing, which the answer 0 tells.
    EXPECT_EQ(LibBinFileBytesToInt(0, nullptr, &i), 0);
    EXPECT_EQ(LibBinFileBytesToLong(0, nullptr, &l), 0);
}

TEST(BinaryFields, ProcessExtractsWithinTheRecord) {
    const std::string two_longs = Bytes({0, 0, 0, 0, 0, 0, 0, 7, 0, 0, 0, 1, 0, 0, 0, 0});
    const std::string three_ints = Bytes({0, 0, 1, 2, 0xff, 0xff, 0xff, 0xff, 0, 0, 0, 9});
    struct Case {
        std::string record;
        int remaining;
        LibBinFileData field;
        // Bytes consumed plus the 1000 from Store, or 0 when the field is refused. A length of 6
        // with 4-byte elements consumes 4 and delivers one number.
        int answer;
        int calls;
        std::vector<std::int64_t> numbers;
        std::string text;
    } cases[] = {
        {two_longs, 16, Field(0, 8, 16), 16 + 1000, 1, {7, std::int64_t{1} << 32}, ""},
        {three_ints, 12, Field(0, 4, 12), 12 + 1000, 1, {258, -1, 9}, ""},
        {three_ints, 12, Field(0, 4, 6), 4 + 1000, 1, {258}, ""},       // a part element is left alone
        {"ab  ", 4, Field(1, 1, 4), 4 + 1000, 1, {}, "ab"},
        {"ab\t\n", 4, Field(1, 1, 4), 4 + 1000, 1, {}, "ab"},
        // Fields that do not lie within what is left are never read.
        {three_ints, 8, Field(0, 4, 12), 0, 0, {}, ""},
        {"ab", 1, Field(1, 1, 2), 0, 0, {}, ""},
        {three_ints, 12, Field(0, 2, 4), 0, 0, {}, ""},
        {three_ints, 12, Field(0, 0, 4), 0, 0, {}, ""},
        {three_ints, 12, Field(0, 4, -4), 0, 0, {}, ""},
    };
    for (Case &c : cases) {
        // Clears the previous case, so that a refused field cannot pass on old numbers or text.
        seen = Seen{};
        // The record in a block of exactly its remaining length, so that a
        // read past it shows under the address sanitizer.
        std::vector<char> record(c.record.begin(), c.record.begin() + c.remaining);
        EXPECT_EQ(LibBinFileProcessData(record.data(), c.remaining, &c.field, Store, 3, 4), c.answer) << c.record;
        EXPECT_EQ(seen.calls, c.calls);
        EXPECT_EQ(seen.numbers, c.numbers);
        EXPECT_EQ(seen.text, c.text);
        if (c.calls) {
            EXPECT_EQ(seen.first, 3);
            EXPECT_EQ(seen.second, 4);
        }
        // Holds for accepted and refused fields: the descriptor keeps no value after the call, so
        // nothing is left to free here.
        EXPECT_EQ(c.field.value, nullptr);
    }
    LibBinFileData field = Field(0, 4, 4);
    EXPECT_EQ(LibBinFileProcessData(nullptr, 4, &field, Store, 0, 0), 0);
    EXPECT_EQ(LibBinFileProcessData("abcd", 4, nullptr, Store, 0, 0), 0);
    // Without a callback the field still counts as consumed, but nothing is added to the 4.
    EXPECT_EQ(LibBinFileProcessData(three_ints.data(), 4, &field, nullptr, 0, 0), 4);
}

TEST(BinaryFields, LengthPrefixedTexts) {
    struct Case {
        std::string record;
        int remaining;
        // Text length from the first byte plus the 1000 from Store; the length byte itself is not
        // counted. The prefix 3 before "abc" gives 1003.
        int answer;
        // Bytes used up including the length byte, so "abc" gives 4 and an empty text 1. It tells
        // how far to advance in the record, even when the answer is -1.
        int length_after;
        int calls;
        std::string text;
    } cases[] = {
        {Bytes({3}) + "abc", 4, 3 + 1000, 4, 1, "abc"},
        {Bytes({4}) + "ab  tail", 9, 4 + 1000, 5, 1, "ab"},
        {Bytes({0}) + "abc", 4, 0, 1, 0, ""},
        // A length byte that points past the record consumes what is left.
        {Bytes({5}) + "ab", 3, -1, 3, 0, ""},
        {Bytes({255}), 1, -1, 1, 0, ""},
    };
    for (const Case &c : cases) {
        seen = Seen{};
        std::vector<char> record(c.record.begin(), c.record.begin() + c.remaining);
        // The length starts at 0 because the record supplies it; the call writes it back into the
        // descriptor.
        LibBinFileData field = Field(1, 1, 0);
        EXPECT_EQ(LibBinFileProcessDataStr(record.data(), c.remaining, &field, Store, 1, 2), c.answer) << c.record;
        EXPECT_EQ(field.length, c.length_after) << c.record;
        EXPECT_EQ(seen.calls, c.calls) << c.record;
        EXPECT_EQ(seen.text, c.text);
        if (c.calls) {
            // The callback already sees the length that includes the prefix byte.
            EXPECT_EQ(seen.length, c.length_after);
        }
        EXPECT_EQ(field.value, nullptr);
    }
    seen = Seen{};
    LibBinFileData field = Field(1, 1, 0);
    char byte = 0;
    EXPECT_EQ(LibBinFileProcessDataStr(&byte, 0, &field, Store, 0, 0), 0) << "not even the length byte";
    field.length = 8;
    // The literal is split because a and b are hex digits and would otherwise become part of the
    // \x02 escape.
    EXPECT_EQ(LibBinFileProcessDataStr("\x02" "ab", 3, &field, Store, 0, 0), 0) << "descriptor longer than what is left";
    EXPECT_EQ(seen.calls, 0);
}

TEST(BinaryFields, DescriptorsOwnTheirValues) {
    LibBinFileData ints = Field(0, 4, 8);
    // Allocation comes first, sized by the descriptor's element size and length; LibBinFileGetData
    // then fills that memory.
    ASSERT_EQ(LibBinFileDataMemAlloc(&ints), 1);
    EXPECT_EQ(LibBinFileGetData(Bytes({0, 0, 0, 5, 0, 0, 0, 6}).data(), &ints), 8);
    LibBinFileData copy{};
    ASSERT_EQ(LibBinFileDataCopy(&ints, &copy), 1);
    // A deep copy: each descriptor has its own memory, so both are freed, and the copy stays
    // usable whatever happens to the source.
    EXPECT_NE(copy.value, ints.value);
    EXPECT_EQ(copy.length, 8);
    EXPECT_EQ(static_cast<std::int32_t *>(copy.value)[1], 6);
    EXPECT_EQ(LibBinFileDataMemFree(&ints), 1);
    EXPECT_EQ(ints.value, nullptr);
    EXPECT_EQ(LibBinFileDataMemFree(&copy), 1);

    LibBinFileData longs = Field(1, 8, 8);
    ASSERT_EQ(LibBinFileDataMemAlloc(&longs), 1);
    const std::string raw = Bytes({1, 2, 3, 4, 5, 6, 7, 8});
    EXPECT_EQ(LibBinFileGetData(raw.data(), &longs), 8);
    // The same copy descriptor is used again, which is possible because its earlier value was
    // freed; copying over a held value would lose it.
    ASSERT_EQ(LibBinFileDataCopy(&longs, &copy), 1);
    EXPECT_EQ(static_cast<std::int64_t *>(copy.value)[0], Native<std::int64_t>(raw));
    LibBinFileDataMemFree(&copy);
    LibBinFileDataMemFree(&longs);

    LibBinFileData text = Field(1, 1, 3);
    ASSERT_EQ(LibBinFileDataMemAlloc(&text), 1);
    EXPECT_EQ(LibBinFileGetData("xy ", &text), 3);
    ASSERT_EQ(LibBinFileDataCopy(&text, &copy), 1);
    // The trailing blank of "xy " is gone and the text is terminated.
    EXPECT_STREQ(static_cast<char *>(copy.value), "xy");
    LibBinFileDataMemFree(&copy);
    LibBinFileDataMemFree(&text);

    // Element size 2 is not among the supported sizes 1, 4 and 8, so allocating, freeing, copying
    // and reading all answer 0.
    LibBinFileData odd = Field(1, 2, 4);
    EXPECT_EQ(LibBinFileDataMemAlloc(&odd), 0);
    EXPECT_EQ(LibBinFileDataMemFree(&odd), 0);
    EXPECT_EQ(LibBinFileDataCopy(&odd, &copy), 0);
    EXPECT_EQ(LibBinFileGetData("abcd", &odd), 0);
    EXPECT_EQ(LibBinFileDataCopy(&text, &copy), 0) << "no value held";
    EXPECT_EQ(LibBinFileDataMemAlloc(nullptr), 0);

    // An arbitrary value, to show that the initialisation clears size and length but keeps the
    // byte order setting.
    odd.nativeOrder = 7;
    EXPECT_EQ(LibBinFileDataInit(&odd), 0);
    EXPECT_EQ(odd.elementSize, 0);
    EXPECT_EQ(odd.length, 0);
    EXPECT_EQ(odd.nativeOrder, 7);
}

class BinaryFile : public testing::Test {
  protected:
    void SetUp() override {
        // Drops the buffer state of an earlier test; the capacity checks count on starting from
        // nothing.
        LibBinReadReset();
        // Each byte equals its offset, 0 to 199, so a read from the wrong place shows up in the
        // comparison.
        for (int i = 0; i < 200; ++i) content_ += static_cast<char>(i);
        vtest::WriteFile(path_, content_);
        file_.reset(std::fopen(path_.c_str(), "rb"));
        ASSERT_TRUE(file_);
    }
    void TearDown() override { LibBinReadReset(); }
    // Declaration order matters: path_ is built from dir_, and file_ comes last so that it is
    // closed before the directory object is destroyed.
    vtest::TempDir dir_;
    std::string path_ = dir_.file("records.bin");
    std::string content_;
    File file_;
};

TEST_F(BinaryFile, ReadsIntoOneGrowingBuffer) {
    // The request holds buffer, size and offset. The buffer goes in as null and comes back
    // pointing at the bytes read.
    LibBinReadRequest request{nullptr, 100, 0};
    EXPECT_EQ(LibBinFileReadToBuf(file_.get(), &request), 100);
    EXPECT_EQ(std::string(request.buffer, 100), content_.substr(0, 100));
    EXPECT_EQ(LibBinReadBufferCapacity(), 100u);

    request = {nullptr, 50, 0};   // from the current position
    EXPECT_EQ(LibBinFileReadToBuf(file_.get(), &request), 50);
    EXPECT_EQ(std::string(request.buffer, 50), content_.substr(100, 50));
    // The smaller record fits the 100 bytes already there, so the capacity neither grows nor
    // shrinks.
    EXPECT_EQ(LibBinReadBufferCapacity(), 100u);

    // A non-zero offset is counted from the start of the file, although the position was 150.
    request = {nullptr, 4, 10};
    EXPECT_EQ(LibBinFileReadToBuf(file_.get(), &request), 4);
    EXPECT_EQ(std::string(request.buffer, 4), content_.substr(10, 4));

    // A short read: the count tells, and the rest of the record is zero,
    // not the bytes of an earlier record.
    request = {nullptr, 80, 150};
    // Only 200 - 150 = 50 bytes are left of the 80 wanted, so 30 must be zero.
    EXPECT_EQ(LibBinFileReadToBuf(file_.get(), &request), 50);
    EXPECT_EQ(std::string(request.buffer, 50), content_.substr(150, 50));
    EXPECT_EQ(std::string(request.buffer + 50, 30), std::string(30, '\0'));
}

TEST_F(BinaryFile, DamagedSizesDoNotGrowTheBuffer) {
    // Asks for about 2 GB with 10 bytes left in the file. The call reads those 10, and the
    // capacity must not follow the claimed size.
    LibBinReadRequest request{nullptr, 0x7fffffff, 190};
    EXPECT_EQ(LibBinFileReadToBuf(file_.get(), &request), 10);
    EXPECT_EQ(std::string(request.buffer, 10), content_.substr(190, 10));
    EXPECT_LE(LibBinReadBufferCapacity(), 100u);

    request = {nullptr, -1, 0};
    EXPECT_EQ(LibBinFileReadToBuf(file_.get(), &request), -1);
    request = {nullptr, 10, 0};
    EXPECT_EQ(LibBinFileReadToBuf(nullptr, &request), -1);
    EXPECT_EQ(LibBinFileReadToBuf(file_.get(), nullptr), -1);
    // Unlike a bad size or a null argument, this is no error: 0 bytes are read and not -1.
    request = {nullptr, 10, 1000};   // past the end
    EXPECT_EQ(LibBinFileReadToBuf(file_.get(), &request), 0);
}

TEST_F(BinaryFile, EndTestUsesTheSizeOfTheLastRefresh) {
    // A set flag asks for the file size to be fetched anew, and the call clears it. The answer is
    // 1 while data is left and 0 at the end.
    int refresh = 1;
    EXPECT_EQ(LibBinCheckEOF(path_.c_str(), file_.get(), &refresh), 1);
    EXPECT_EQ(refresh, 0);
    ASSERT_EQ(std::fseek(file_.get(), 199, SEEK_SET), 0);
    EXPECT_EQ(LibBinCheckEOF(path_.c_str(), file_.get(), &refresh), 1);
    ASSERT_EQ(std::fseek(file_.get(), 200, SEEK_SET), 0);
    EXPECT_EQ(LibBinCheckEOF(path_.c_str(), file_.get(), &refresh), 0);

    vtest::WriteFile(path_, content_ + "more");   // the file grows
    // The position is 200 and the remembered size still 200, so the four new bytes go unnoticed
    // until the flag is set again.
    EXPECT_EQ(LibBinCheckEOF(path_.c_str(), file_.get(), &refresh), 0);
    refresh = 1;
    EXPECT_EQ(LibBinCheckEOF(path_.c_str(), file_.get(), &refresh), 1);

    EXPECT_EQ(LibBinCheckEOF(nullptr, file_.get(), &refresh), 0);
    EXPECT_EQ(LibBinCheckEOF(path_.c_str(), nullptr, &refresh), 0);
}

TEST_F(BinaryFile, PercentRead) {
    int percent = -1;
    ASSERT_EQ(std::fseek(file_.get(), 50, SEEK_SET), 0);
    LibBinFilePercentRead(path_.c_str(), file_.get(), &percent);
    EXPECT_EQ(percent, 25);
    ASSERT_EQ(std::fseek(file_.get(), 199, SEEK_SET), 0);
    LibBinFilePercentRead(path_.c_str(), file_.get(), &percent);
    // 199 of 200 is 99.5 percent, cut to 99, so 100 is not reported before the end.
    EXPECT_EQ(percent, 99);

    const std::string empty = dir_.file("empty");
    vtest::WriteFile(empty, "");
    File empty_file(std::fopen(empty.c_str(), "rb"));
    // A value the calculation cannot give, so that an untouched result can be told from a written
    // one. An empty file has no size to divide by.
    percent = -1;
    LibBinFilePercentRead(empty.c_str(), empty_file.get(), &percent);
    EXPECT_EQ(percent, -1) << "nothing known of an empty file";
    LibBinFilePercentRead(nullptr, empty_file.get(), &percent);
    EXPECT_EQ(percent, -1);
}

}  // namespace
