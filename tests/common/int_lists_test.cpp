/*
 * Checks the rounding helpers and the lists of int, float and 64-bit values. A growing list is a
 * heap block closed by a sentinel that the caller chooses, so calls on one list have to agree on
 * that value. Adding and closing take the address of the caller's pointer, because the block may
 * be replaced, and a null pointer stands for an empty list.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "lib_intlist.h"
#include "lib_memory.h"

namespace {

// The expected values follow floor(x + 0.5): -2.5 gives floor(-2) = -2, and -2.7 gives floor(-2.2)
// = -3.
TEST(Rounding, HalvesGoUpward) {
    struct Case {
        double in;
        double out;
    } cases[] = {{2.5, 3}, {2.4999, 2}, {0.3, 0}, {-2.7, -3}, {-2.5, -2}, {-2.4, -2}, {-0.5, 0}, {0.5, 1}, {7, 7}};
    for (const Case &c : cases) {
        EXPECT_EQ(LibNint(c.in), c.out) << c.in;
        EXPECT_EQ(LibNintf(static_cast<float>(c.in)), static_cast<float>(c.out)) << c.in;
        EXPECT_EQ(LibNinti(static_cast<float>(c.in)), static_cast<int>(c.out)) << c.in;
    }
    // The float just below a half must not round up through float addition.
    EXPECT_EQ(LibNinti(0.49999997f), 0);
    // This float is 0.5 - 2^-25. Adding 0.5f gives 1 - 2^-25, which lies halfway between two
    // floats and rounds to 1.0f, so a floor taken after that would be 1.
    EXPECT_EQ(LibNintf(0.49999997f), 0.0f);
}

// Converting an out-of-range or NaN float to int is undefined in C++, so the int limits and 0 are
// the agreed answers.
TEST(Rounding, NintiStaysInRange) {
    EXPECT_EQ(LibNinti(1e20f), std::numeric_limits<int>::max());
    EXPECT_EQ(LibNinti(-1e20f), std::numeric_limits<int>::min());
    EXPECT_EQ(LibNinti(std::nanf("")), 0);
}

TEST(Rounding, Sign) {
    EXPECT_EQ(LibIntSign(-7), -1);
    EXPECT_EQ(LibIntSign(0), 0);
    EXPECT_EQ(LibIntSign(12), 1);
    EXPECT_EQ(LibIntSign(std::numeric_limits<int>::min()), -1);
}

TEST(IntList, AddWithOwnSentinelAndSize) {
    int *widths = nullptr;
    // Starts at -1 so that a 0 found later must have been written by the call.
    int count = -1;
    EXPECT_EQ(LibIntListSize(widths, &count, 0), 0);
    EXPECT_EQ(count, 0);
    LibIntListAdd(&widths, 12, 0);
    LibIntListAdd(&widths, 8, 0);
    ASSERT_NE(widths, nullptr);
    EXPECT_EQ(widths[0], 12);
    EXPECT_EQ(widths[1], 8);
    EXPECT_EQ(widths[2], 0);
    EXPECT_EQ(LibIntListSize(widths, &count, 0), 2);
    EXPECT_EQ(count, 2);
    LibIntListFree(&widths);
    EXPECT_EQ(widths, nullptr);
    LibIntListFree(&widths);  // a second call does nothing
}

TEST(IntList, AddToALoneSentinel) {
    // A list holding only its sentinel is replaced without losing the block.
    int *list = static_cast<int *>(LibValloc(sizeof(int)));
    list[0] = LIB_INTLIST_END;
    LibIntListAdd(&list, 5, LIB_INTLIST_END);
    LibIntListAdd(&list, 7, LIB_INTLIST_END);
    EXPECT_EQ(LibIntListFindItem(list, 7), 1);
    EXPECT_EQ(LibIntListFindItem(list, 5), 0);
    EXPECT_EQ(LibIntListFindItem(list, 9), LIB_INTLIST_ABSENT);
    LibIntListFree(&list);
    EXPECT_EQ(LibIntListFindItem(nullptr, 5), LIB_INTLIST_ABSENT);
}

TEST(IntList, TermAfterFilling) {
    int *empty = nullptr;
    EXPECT_EQ(LibIntListTerm(&empty, 0), 0);
    EXPECT_EQ(empty, nullptr);
    EXPECT_EQ(LibIntListTerm(nullptr, 3), 0);

    struct Case {
        int n;
    } cases[] = {{0}, {1}, {4}};
    for (const Case &c : cases) {
        int *list = static_cast<int *>(LibValloc(sizeof(int) * static_cast<std::size_t>(c.n)));
        for (int i = 0; i < c.n; ++i) list[i] = 10 * i + 1;
        // The block was sized for the n values alone, so closing it has to make room for one more
        // int, and the pointer may change.
        ASSERT_EQ(LibIntListTerm(&list, c.n), 1);
        EXPECT_EQ(list[c.n], LIB_INTLIST_END);
        int count = -1;
        EXPECT_EQ(LibIntListSize(list, &count, LIB_INTLIST_END), c.n);
        if (c.n > 0) {
            // For n = 4 the values are 1, 11, 21 and 31, so 31 must be found at index 3.
            EXPECT_EQ(LibIntListFindItem(list, 10 * (c.n - 1) + 1), c.n - 1);
        }
        LibIntListFree(&list);
    }
}

TEST(IntList, FloatListAdd) {
    float *list = nullptr;
    LibFloatListAdd(&list, 1.5f, -1.0f);
    LibFloatListAdd(&list, 2.5f, -1.0f);
    EXPECT_EQ(list[0], 1.5f);
    EXPECT_EQ(list[1], 2.5f);
    EXPECT_EQ(list[2], -1.0f);
    LibVfree(&list);
}

TEST(IntList, Copies) {
    const int ints[] = {3, -4, 5};
    int *copy = LibIntListCopy(ints, 3);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy[0], 3);
    EXPECT_EQ(copy[2], 5);
    LibVfree(&copy);
    EXPECT_EQ(LibIntListCopy(nullptr, 3), nullptr);

    // 1LL << 40 does not fit in 32 bits, so a copy made through int would lose it.
    const std::int64_t longs[] = {1LL << 40, -2};
    std::int64_t *lcopy = LibLongListCopy(longs, 2);
    ASSERT_NE(lcopy, nullptr);
    EXPECT_EQ(lcopy[0], 1LL << 40);
    EXPECT_EQ(lcopy[1], -2);
    LibVfree(&lcopy);
    EXPECT_EQ(LibLongListCopy(nullptr, 2), nullptr);
}

}  // namespace
