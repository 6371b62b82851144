/*
 * Checks the allocation helpers: plain blocks, arrays of rows, flat three-way blocks and strings
 * that know their size. The growing calls are told the old extents by the caller, and new space
 * must read as zero while old contents stay. Blocks can move, so results are stored back into the
 * owner's pointer.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "lib_memory.h"

namespace {

TEST(Memory, VallocZeroFillsAndVfreeClearsOwner) {
    auto *p = static_cast<unsigned char *>(LibValloc(64));
    for (int i = 0; i < 64; ++i) ASSERT_EQ(p[i], 0);
    LibVfree(&p);
    EXPECT_EQ(p, nullptr);
    LibVfree(&p);  // a second call does nothing
    EXPECT_EQ(p, nullptr);
}

TEST(Memory, VreallocKeepsOldBytesAndZeroFillsTail) {
    auto *p = static_cast<char *>(LibValloc(10));
    std::memset(p, 'x', 10);
    p = static_cast<char *>(LibVrealloc(p, 20, 10));
    for (int i = 0; i < 10; ++i) EXPECT_EQ(p[i], 'x');
    for (int i = 10; i < 20; ++i) EXPECT_EQ(p[i], 0);
    EXPECT_EQ(LibVrealloc(p, 20, 20), p);  // same size answers the same block
    EXPECT_EQ(LibVrealloc(p, 5, 20), p);   // shrinking never moves
    LibVfree(&p);

    // With no old block the stated old size of 99 counts for nothing: all 16 bytes are new and
    // zero.
    auto *fresh = static_cast<char *>(LibVrealloc(nullptr, 16, 99));
    for (int i = 0; i < 16; ++i) EXPECT_EQ(fresh[i], 0);
    LibVfree(&fresh);
}

TEST(Memory, RowArraysGrowAndZeroFill) {
    double **rows = nullptr;
    LibDalloc(&rows, 2, 3, 0, 0);
    rows[1][2] = 7.5;
    // The new extents come first, then the old ones. Row 1 keeps its 7.5 and gains zeroed columns,
    // and rows 2 and 3 are new.
    LibDalloc(&rows, 4, 5, 2, 3);
    EXPECT_EQ(rows[1][2], 7.5);
    EXPECT_EQ(rows[1][4], 0.0);
    EXPECT_EQ(rows[3][4], 0.0);
    // Each row is a block of its own and has to be freed before the array that holds the row
    // pointers.
    for (int r = 0; r < 4; ++r) LibVfree(&rows[r]);
    LibVfree(&rows);

    char **blocks = nullptr;
    LibSalloc(&blocks, 3, 32, 0);
    EXPECT_EQ(blocks[2][31], 0);
    for (int r = 0; r < 3; ++r) LibVfree(&blocks[r]);
    LibVfree(&blocks);
}

TEST(Memory, DallocGrowsEveryOldRow) {
    // Fewer new rows than old ones: the old rows past the new count grow too.
    double **rows = nullptr;
    LibIalloc(&rows, 3, 2, 0, 0);
    LibIalloc(&rows, 1, 4, 3, 2);
    for (int r = 0; r < 3; ++r) {
        rows[r][3] = 1.0;  // inside every row
        EXPECT_EQ(rows[r][2], 0.0);
    }
    for (int r = 0; r < 3; ++r) LibVfree(&rows[r]);
    LibVfree(&rows);
}

TEST(Memory, Dalloc3GrowsFlatBlock) {
    double *flat = nullptr;
    EXPECT_EQ(LibDalloc3(&flat, 2, 0, 3, 0, 4, 0), flat);
    flat[23] = 1.0;
    // Each new extent is followed by its old one. The block grows from 2*3*4 = 24 to 3*3*4 = 36
    // values, so 23 is the last old index and 35 the last new one.
    LibDalloc3(&flat, 3, 2, 3, 3, 4, 4);
    EXPECT_EQ(flat[23], 1.0);
    EXPECT_EQ(flat[35], 0.0);
    LibVfree(&flat);
}

// Three extents near 2^31 multiply to about 2^93, beyond 64 bits; a wrapped product could ask for
// a small block and succeed.
TEST(MemoryDeathTest, OverflowingExtentsEndTheProgram) {
    double *flat = nullptr;
    const int big = std::numeric_limits<int>::max();
    EXPECT_EXIT(LibDalloc3(&flat, big, 0, big, 0, big, 0), testing::ExitedWithCode(1), "allocate");
}

TEST(Memory, GrowableStrings) {
    char *s = LibVStr(100);
    EXPECT_EQ(LibVStrSize(s), 100u);
    EXPECT_EQ(LibVStrSize(nullptr), 0u);
    const std::string long_text(150, 'a');
    s = LibVStrCpy(s, long_text.c_str());
    // 150 characters and the closing null need 151 bytes, more than the 100 reserved.
    EXPECT_EQ(LibVStrSize(s), 151u);
    EXPECT_EQ(std::string(s), long_text);

    s = LibVStrNCpy(s, "abc", 1);
    EXPECT_STREQ(s, "a");
    s = LibVStrNCat(s, "xyz", 2);
    EXPECT_STREQ(s, "axy");
    s = LibVStrCat(s, s);  // appending the buffer to itself
    EXPECT_STREQ(s, "axyaxy");
    LibVStrDelete(s);

    char *t = LibVStrNCpy(nullptr, "abc", 10);
    EXPECT_STREQ(t, "abc");
    // The size follows the text copied, 3 + 1 bytes, not the limit of 10.
    EXPECT_EQ(LibVStrSize(t), 4u);
    LibVStrDelete(t);
    LibVStrDelete(nullptr);
}

}  // namespace
